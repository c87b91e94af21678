// Trade invoice entry: the distribution lines held in the form.
#include <map>
#include <memory>
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"

namespace twkap::trade_invoice_form {

const APDetBRecord& TradeInvoiceForm::line() const { return lineAt(cur_); }

const APDetBRecord& TradeInvoiceForm::lineAt(const LineRow& r) const {
  static const APDetBRecord none;
  return r.at < e_.lines.size() ? e_.lines[r.at] : none;
}

void TradeInvoiceForm::reloadLines() {
  rows_.clear();
  for (uint32_t n = 0; n < e_.lines.size(); ++n) rows_.push_back({n});
  src_.reset();
  lines_->reset();
  win["?SENDTO:2"].disable(e_.lines.empty());
  win["?LINEITEMTAB"].weight(e_.lines.empty() ? 400 : 700);
  win["?DISCOUNTTAB"].weight(e_.inv.Discount.value() == rt::Decimal() ? 400 : 700);
}

// ---- lines: edited through the line form on the APDB buffer, kept here until OK
void TradeInvoiceForm::editLine(int req) {
  if (request == ui::ViewRecord) return;
  int at = -1;
  if (req != ui::InsertRecord) {
    if (!lines_->fetchSelected() || cur_.at >= e_.lines.size()) return;
    at = int(cur_.at);
    APDB = e_.lines[size_t(at)];
  } else {
    APDB.clear();
    APDB.InvoiceID = e_.inv.InvoiceID;
    APDB.DetailType = batch_.DefaultDetailType;
    APDB.JobID = e_.inv.JobID;
  }
  APIB = e_.inv;
  GlobalRequest = uint8_t(req);
  e_.lineSerials.resize(e_.lines.size());
  HeldLine hold(at < 0 ? std::string() : e_.lineSerials[size_t(at)]);
  UpdateAPDetail();
  if (GlobalResponse != ui::RequestCompleted) return;
  if (at < 0) {
    e_.lines.push_back(APDB.rec());
    e_.lineSerials.push_back(hold.serialNo());
  } else {
    e_.lines[size_t(at)] = APDB.rec();
    e_.lineSerials[size_t(at)] = hold.serialNo();
  }
  afterLinesChanged();
}

void TradeInvoiceForm::deleteLine() {
  if (request == ui::ViewRecord || !lines_->fetchSelected() || cur_.at >= e_.lines.size()) return;
  if (ui::message("Are you sure you want to delete the highlighted line?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
    return;
  if (cur_.at < e_.lineSerials.size()) e_.lineSerials.erase(e_.lineSerials.begin() + cur_.at);
  e_.lines.erase(e_.lines.begin() + cur_.at);
  afterLinesChanged();
}

void TradeInvoiceForm::afterLinesChanged() {
  const bool canada = rt::clip(Country.str()) == "Canada";
  if (!canada && e_.inv.Tax.value() != rt::Decimal()) spreadOverLines(e_, Spread::Tax);
  if (canada && e_.inv.PSTAmount.value() != rt::Decimal()) spreadOverLines(e_, Spread::PST);
  if (e_.inv.Freight.value() != rt::Decimal()) spreadOverLines(e_, Spread::Shipping);
  spreadOverLines(e_, canada ? Spread::PST : Spread::Tax);
  refresh();
}

}  // namespace twkap::trade_invoice_form
