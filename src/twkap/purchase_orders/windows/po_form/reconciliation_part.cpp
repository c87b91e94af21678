// The PO form's Reconciliation tab: the posted invoices that reconcile the PO.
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

class ReconciliationPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.tab("?ReconTab", "Reconciliation");
    win.list("?Invoices");
    win.end();
  }

  void Lists() override {
    invSrc_.field("ID", [](const po::ReconcilingInvoice& r) { return std::to_string(1000000000 + r.inv.InvoiceID); }).order("ID").identity([](const po::ReconcilingInvoice& r) {
      return int64_t(r.inv.InvoiceID);
    });
    inv_ = std::make_unique<ui::Browse>(form, win["?Invoices"], invSrc_);
    inv_->column("", "Invoice #", shown([this] { return invCur_.inv.InvoiceNo.str(); }), 100);
    inv_->column("", "Date", shown([this] { return rt::Picture("@d1").format(static_cast<long long>(invCur_.inv.InvoiceDate)); }), 45);
    inv_->column("", "Quantity Reconciled", shown([this] { return money(invCur_.quantity, "@n-13.2"); }), 70, ui::Align::Right);
    inv_->column("", "Amount Reconciled", shown([this] { return money(invCur_.amount, "@n-15.2"); }), 70, ui::Align::Right);
    inv_->onPage(greenBar);
  }

  void Reload() override {
    invoices_ = po::invoicesOf(form.h_.POID);
    invSrc_.reset();
    inv_->resetFromStart();
  }

 private:
  std::vector<po::ReconcilingInvoice>& invoices_ = form.invoices_;
  po::ReconcilingInvoice invCur_;
  ui::VectorSource<po::ReconcilingInvoice> invSrc_{invoices_, invCur_};
  std::unique_ptr<ui::Browse> inv_;
};

}  // namespace

std::unique_ptr<POFormPart> makeReconciliationPart(POForm& f) { return std::make_unique<ReconciliationPart>(f); }

}  // namespace twkap::po_form
