// The windows the line form opens: the over-budget warning, the higher priority vendors and a
// vendor's price of an item.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class OverBudgetWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit OverBudgetWindow(const po::BudgetTest& t) : ModuleWindow("Over Budget!", "OverBudgetWarning"), t_(t) {
    win.string("?Text1", shown([] { return std::string("This Purchase Order Item will push the selected Cost Code Over Budget!"); }));
    win.row("", "Job:");
    win.string("?Job", shown([this] { return t_.job; }));
    win.end();
    win.row("", "Cost Code:");
    win.string("?CostCode", shown([this] { return t_.costCode; }));
    win.end();
    auto fig = [&](const char* eq, const char* prompt, const rt::Decimal& v, const char* pic) {
      win.row("", prompt);
      win.string(eq, shown([v, pic] { return money(v, pic); }));
      win.end();
    };
    fig("?Budget", "Current Budget:", t_.budget, "@n14.2");
    fig("?CostToDate", "Cost to Date:", t_.costToDate, "@n-14.2");
    fig("?Committed", "Committed Costs:", t_.committed, "@n-17.2");
    fig("?ThisPO", "This PO:", t_.line, "@n-13.2");
    win.image("?WarningMark", "~exclamation.ico");   // a mark only
    win.line("?TotalRule");
    fig("?Total", "Total:", t_.total, "@n-15.2");
    win.string("?Text2", shown([] {
      return std::string("Select Cancel to make changes to the line item.  Select Continue to ignore this warning and save the line item.");
    }));
    win.buttons();
    win.button("?Continue", "Continue");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?Continue", [this] {
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  po::BudgetTest t_;
};

// ---- "Higher Priority Vendors" -------------------------------------------------------------------

class PriorityWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PriorityWindow() : ModuleWindow("Higher Priority Vendors", "BrowsePriorityQ"), rows_(PriorityQ()) {
    win.icon("in.ico");
    win.list("?List");
    win.buttons();
    win.button("?Close", "Close");
    win.end();
    // the queue's rows in their order (by priority)
    src_.numericField("ROW", [](const po::PriorityVendor& v) { return double(v.priority); }).order("ROW");
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    brw_->column("", "Priority", shown([this] { return std::to_string(cur_.priority); }), 30, ui::Align::Right);
    brw_->column("", "Vendor", shown([this] { return std::to_string(cur_.vendor) + " " + cur_.name; }), 160);
    brw_->column("", "Price", shown([this] { return po::itemPriceString(cur_.price, cur_.unit); }), 90);
    brw_->column("", "Min. Order Qty.", shown([this] { return money(cur_.minimum, "@n13"); }), 50, ui::Align::Right);
    brw_->onPage(greenBar);
    cancelButton("?Close", ui::RequestCompleted);
  }
  ui::Level Init() override {
    if (request == ui::SelectRecord) cancelButton("?Close", ui::RequestCancelled);
    return ModuleWindow::Init();
  }

 private:
  std::vector<po::PriorityVendor> rows_;
  po::PriorityVendor cur_;
  ui::VectorSource<po::PriorityVendor> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// A vendor's price of an item ("Item Price"), stored on OK.
class PriceWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PriceWindow(INVendorRecord& r, bool add)
      : ModuleWindow(add ? "Adding an Item Price" : "Changing an Item Price", "UPDATEINVENDOR"), r_(r), add_(add) {
    price_ = rt::Decimal(r_.Price).rounded(5);
    win.string("?INV:ItemID", shown([this] { return "Item " + clip(r_.ItemID.str()); }));
    win.entry("?INV:VendorID", "Vendor", ui::use(r_.VendorID, "@n_6b"));
    win.entry("?INV:Priority", "Priority", ui::use(r_.Priority, "@n3"));
    win.entry("?INV:VendorCatalogID", "Vendor Catalog", text(r_.VendorCatalogID));
    win.entry("?INV:UnitName", "Unit", text(r_.UnitName));
    win.entry("?Price", "Price", ui::use(price_, "@n-15.5"));
    win.entry("?INV:MinimumOrder", "Minimum Order", decimal(r_.MinimumOrder, "@n-15.4"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      win.updateAll();
      if (vendorName(r_.VendorID).empty()) {
        select("?INV:VendorID");
        return;
      }
      r_.Price = price_;
      if (!po::storePriceRecord(r_, add_)) return;
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  INVendorRecord& r_;
  bool add_;
  rt::Decimal price_;
};

}  // namespace

bool OverBudgetContinue(const po::BudgetTest& t) {
  OverBudgetWindow w(t);
  return w.Run() == ui::RequestCompleted;
}

bool PriceDialog(INVendorRecord& r, bool add) {
  PriceWindow w(r, add);
  return w.Run() == ui::RequestCompleted;
}

}  // namespace twkap::po_form

namespace twkap {

// The vendors ranked before the PO's vendor for the item of the line last priced.
void BrowsePriorityQ() {
  const int req = takeRequest();
  po_form::PriorityWindow w;
  w.request = req;
  giveResponse(w.Run());
}

TWKAP_EXPORT("&Purchase Orders", 95, "&Higher Priority Vendors", BrowsePriorityQ);

}  // namespace twkap
