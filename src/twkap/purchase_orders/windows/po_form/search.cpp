// "Search the Purchase Order File": the POs whose number or vendor holds the text typed.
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

class SearchWindow : public SearchDialog {
 public:
  SearchWindow() : SearchDialog("Search the Purchase Order File", "SearchPOMaster") {
    win.row();
    win.entry("?SearchText", "Search for", ui::use(find_, "@s20"));
    win.button("?Go", "Go");
    win.end();
    win.list("?List1").width(300);
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    src_.field("FQNUMBER", [](const po::SearchHit& h) { return h.number; }).identity([](const po::SearchHit& h) { return int64_t(h.id); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List1"], src_);
    brw_->column("", "PO Number", shown([this] { return cur_.number; }), 46);
    brw_->column("", "Vendor Name", shown([this] { return cur_.vendor; }), 240);
    brw_->onPage(greenBar);
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?Go", [this] { go(); });
    onAccepted("?SearchText", [this] { go(); });
    onAccepted("?OK", [this] {
      if (!firstChoice()) return;
      // nothing highlighted (no PO found): no PO is handed back
      po_ui::MOD().SearchPOID = brw_->fetchSelected() ? cur_.id : 0;
      response = ui::RequestCompleted;
      close();
    });
  }
  ui::Level Init() override {
    // the list shows every offered PO until the first search: the rows are read once, not copied
    hits_ = po::searchablePOs(po_ui::MOD().SearchAll != 0);
    allShown_ = true;
    return SearchDialog::Init();
  }

 private:
  // The offered POs that hold the text; the list takes the focus on its first row.
  void go() {
    win["?SearchText"].update();
    if (allShown_) offered_ = std::move(hits_);
    allShown_ = false;
    hits_ = po::matchingPOs(offered_, find_);
    src_.reset();
    brw_->resetFromStart();
    select("?List1");
    if (!hits_.empty()) brw_->selectRow(1);
  }

  std::string find_;
  std::vector<po::SearchHit> offered_, hits_;   // every offered PO (once searched), the POs listed
  bool allShown_ = false;                        // the list holds every offered PO (offered_ is empty)
  po::SearchHit cur_;
  ui::VectorSource<po::SearchHit> src_{hits_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace
}  // namespace twkap::po_form

namespace twkap {

void SearchPOMaster() {
  takeRequest();
  po_form::SearchWindow w;
  giveResponse(w.Run());
}

}  // namespace twkap
