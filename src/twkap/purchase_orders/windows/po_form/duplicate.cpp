// "Duplicate Purchase Order": the original PO beside the new number and dates.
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
#include "twkap/shared/company_settings.h"

namespace twkap::po_form {
namespace {

class DuplicateWindow : public ModuleWindow<ui::WindowManager> {
 public:
  DuplicateWindow(const POMasterRecord& o, std::string& number, po::DuplicateDates& d)
      : ModuleWindow("Duplicate Purchase Order", "DuplicatePO"), o_(o), number_(number), d_(d) {
    win.string("?Text", shown([] {
      return std::string("This will create a new, unreconciled purchase order that is an exact duplicate of the highlighted purchase order.");
    }));
    win.row("", "Vendor:");
    win.string("?VendorLine", shown([this] { return "(" + std::to_string(o_.VendorID) + ") " + vendorName(o_.VendorID); }));
    win.end();
    // the two headings over their columns: what the original PO holds, and the new PO's entries
    constexpr int kOriginalColumn = 100;
    win.row("", " ");
    win.prompt("?OriginalHeading", "Original Purchase Order").width(kOriginalColumn);
    win.prompt("?NewHeading", "New Purchase Order");
    win.end();
    // a row: its prompt and what the original PO holds
    auto original = [&](const std::string& row, const char* prompt, const std::string& shownText) {
      win.row(row + "Row", prompt);
      win.string(row + "Original", shown([shownText] { return shownText; })).width(kOriginalColumn);
    };
    original("?PONumber", "PO Number", clip(o_.PONumber.str()));
    win.entry("?MOD:PONumber", "", ui::use(number_, "@s15"));
    win.end();
    // each new date with its calendar button
    auto date = [&](const char* row, const char* prompt, int32_t was, const char* entry, const char* button, int32_t& now) {
      original(row, prompt, rt::Picture("@d1b").format(static_cast<long long>(was)));
      win.entry(entry, "", ui::use(now, "@d1b"));
      calendarButton(*this, entry, button, now);
      win.end();
    };
    date("?IssueDate", "Issue Date", o_.IssueDate, "?MOD:IssueDate", "?IssueCalendar", d_.issue);
    date("?AcceptDate", "Accept Date", o_.DeliverAfterDate, "?MOD:DeliverAfterDate", "?AcceptCalendar", d_.deliverAfter);
    date("?DeliveryDate", "Delivery Date", o_.DeliveryDate, "?MOD:DeliveryDate", "?DeliveryCalendar", d_.delivery);
    date("?DeadlineDate", "Deadline Date", o_.DeadlineDate, "?MOD:DeadlineDate", "?DeadlineCalendar", d_.deadline);
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?Proceed", [this] {
      win.updateAll();
      // The copy is found by its number (the open POs are listed and searched by it) and no two
      // POs share one: a blank number is refused.
      if (rt::clip(number_).empty()) {
        ui::message("Please provide a PO Number.", "No PO Number Provided", ui::Icon::Information);
        select("?MOD:PONumber");
        return;
      }
      response = ui::RequestCompleted;
      close();
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    // the dates the company does not use are left out
    const SystemsRecord sys = readCompanySettings();
    win["?AcceptDateRow"].hide(sys.POShowAcceptDate != 1);
    win["?DeliveryDateRow"].hide(sys.POShowDeliveryDate != 1);
    win["?DeadlineDateRow"].hide(sys.POShowDeadlineDate != 1);
    return l;
  }

 private:
  POMasterRecord o_;
  std::string& number_;
  po::DuplicateDates& d_;
};

}  // namespace
}  // namespace twkap::po_form

namespace twkap {

bool DuplicatePO(const POMasterRecord& original, std::string& number, po::DuplicateDates& dates) {
  po_form::DuplicateWindow w(original, number, dates);
  return w.Run() == ui::RequestCompleted;
}

}  // namespace twkap
