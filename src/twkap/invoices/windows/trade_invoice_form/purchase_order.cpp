// Trade invoice entry: the purchase order the invoice bills and its lines.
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

// ---- the purchase order billed
const PODetailRecord& TradeInvoiceForm::poLine() const { return poLineAt(poCur_); }

const PODetailRecord& TradeInvoiceForm::poLineAt(const LineRow& r) const {
  static const PODetailRecord none;
  return e_.po && r.at < e_.po->lines.size() ? e_.po->lines[r.at] : none;
}

// The item id in parentheses before the description, cut to 60 characters.
std::string TradeInvoiceForm::poDescription(const PODetailRecord& l) {
  const std::string item = rt::clip(l.ItemID.str());
  return rt::cutChars(item.empty() ? l.Description.str() : "(" + item + ") " + l.Description.str(), 60);
}

rt::Decimal TradeInvoiceForm::notReceived(const PODetailRecord& l) const {
  const auto it = notReceived_.find(l.DetailID);
  return it == notReceived_.end() ? l.QtyOrdered.value() - l.QtyInvoiced.value() : it->second;
}

void TradeInvoiceForm::arrangePOMode() {
  const bool po = InvoiceMOD().ReconcilePO != 0;
  po ? win["?POTAB"].unhide() : win["?POTAB"].hide();
  win["?TRAINING"].hide(!po);
  showMarkAll();
  po ? win["?LINEITEMTAB"].hide() : win["?LINEITEMTAB"].unhide();
  po ? win["?CALLLOOKUP:4"].unhide() : win["?CALLLOOKUP:4"].hide();
  // an invoice of a purchase order is the order's vendor's: no vendor can be picked in PO mode
  for (const char* c : {"?ENTEREDVENDOR", "?LOCALVENDORNAME", "?CALLLOOKUP", "?APIB:JobID", "?CALLLOOKUP:JOB"})
    po ? win[c].disable() : win[c].enable();
}

// "Mark as Fully Received" is offered only for an order without inventory or serialised items:
// those lines are received one by one, with their places and serial numbers.
void TradeInvoiceForm::showMarkAll() {
  win["?MARK100PERCENT"].hide(e_.po && poReceivedLineByLine(*e_.po));
}

void TradeInvoiceForm::reloadPOLines() {
  poRows_.clear();
  notReceived_.clear();
  if (e_.po) {
    notReceived_ = qtyNotReceived(*e_.po);
    for (uint32_t n = 0; n < e_.po->lines.size(); ++n)
      if (!e_.po->lines[n].TextFlag) poRows_.push_back({n});
  }
  poSrc_.reset();
  poList_->reset();
  win["?SENDTO"].disable(poRows_.empty());
}

// The invoice's amounts from the marks of the order's lines.
void TradeInvoiceForm::totalsFromPO() {
  if (!e_.po) return;
  const POTotals t = poTotals(*e_.po);
  e_.inv.PreTaxAmount = t.preTax;
  e_.inv.Tax = t.tax;
  e_.inv.ApprovedAmount = t.preTax + t.tax + e_.inv.VATaxAmount.value() + e_.inv.PSTAmount.value() + e_.inv.Freight.value();
  reloadPOLines();
  win.displayAll();
}

// The order the invoice reconciles now (the number kept when the PO number was last entered).
std::string TradeInvoiceForm::savedPONumber() const { return e_.po ? rt::clip(e_.po->po.PONumber.str()) : std::string(); }

// Only one order per invoice: switching drops this invoice's reconciliation with the one it had.
bool TradeInvoiceForm::switchAgreed(const std::string& caption) {
  const std::string saved = savedPONumber();
  if (saved.empty()) return true;
  if (GLO.AudibleBeeps) ui::beep();
  if (ui::message("Only one purchase order can be reconciled per invoice.|If you wish to change to a different purchase order at|"
                  "this time, all reconciliations between this invoice and|Purchase Order Number " +
                      saved + " will be deleted.||Are you sure you wish to proceed?",
                  caption, ui::Icon::Question, "&Yes|&No") == 1)
    return true;
  e_.inv.PurchaseOrderID = saved;
  win.displayAll();
  return false;
}

void TradeInvoiceForm::poNumberTyped() {
  if (acceptingAll() || !InvoiceMOD().ReconcilePO || request == ui::ViewRecord) return;
  const std::string typed = rt::clip(e_.inv.PurchaseOrderID.str());
  if (e_.po && rt::clip(e_.po->po.PONumber.str()) == typed) return;
  const auto po = findPONumber(typed);
  if (!po) return press("?CALLLOOKUP:4");   // a number no order has: the order list opens
  if (!switchAgreed("Switch to Different Purchase Order?")) return select("?APIB:PurchaseOrderID");
  choosePO(*po);
}

void TradeInvoiceForm::lookupPO() {
  if (request == ui::ViewRecord) return;
  // asked before the list opens: switching drops the reconciliation with the order the invoice has
  if (!switchAgreed("Switch to Different PO?")) return;
  DecimalVariable = *rt::Decimal::parse("99.99");
  ui::GlobalRequest = ui::SelectRecord;
  BrowsePOMaster();
  if (DecimalVariable.value() == *rt::Decimal::parse("99.99")) {
    e_.inv.PurchaseOrderID = e_.po ? e_.po->po.PONumber : rt::String<15>();
    win.displayAll();
    return;
  }
  if (auto po = findPO(uint32_t(DecimalVariable.value().toLongLong()))) choosePO(*po);
}

void TradeInvoiceForm::refusePO() {
  e_.inv.PurchaseOrderID = e_.po ? e_.po->po.PONumber : rt::String<15>();
  win.displayAll();
  select("?APIB:PurchaseOrderID");
}

// The order chosen (the switch agreed to already): refused when fully reconciled, asked about
// when another invoice reconciles it, else taken over.
void TradeInvoiceForm::choosePO(const POMasterRecord& po) {
  if (po.Reconciled == 2) {
    if (GLO.AudibleBeeps) ui::beep();
    ui::message("This purchase order has already been fully reconciled.|Please select another purchase order.",
                "PO Already Reconciled", ui::Icon::Exclamation);
    return refusePO();
  }
  if (otherInvoiceBillsPO(po.POID, e_.inv.InvoiceID) &&
      ui::message("This purchase order is currently being reconciled|by another invoice.  You may wish to post that invoice|"
                  "before continuing to reconcile this purchase order.||Are you certain you wish to reconcile this purchase order|"
                  "at this time?", "Reconcile Purchase Order?", ui::Icon::Question, "&Yes|&No", 2) != 1)
    return refusePO();
  // the order's marks of this invoice; the invoice takes the order's vendor, job, terms and shipping
  e_.po = loadPOLink(po, e_.inv.InvoiceID);
  e_.poSerials.clear();
  e_.poSerialRows.clear();
  for (auto& l : e_.po->lines) l.PriceThisInvoice = l.UnitPrice;
  e_.inv.POID = po.POID;
  e_.inv.PurchaseOrderID = po.PONumber;
  e_.inv.VendorID = po.VendorID;
  enteredVendor_ = std::to_string(po.VendorID);
  e_.inv.JobID = po.DefaultJob;
  jobName_ = jobName(rt::clip(po.DefaultJob.str()));
  e_.inv.Terms = po.Terms.str().substr(0, 15);
  e_.inv.Freight = po.FreightAmount.value();
  markAll_ = 0;
  showMarkAll();
  takeVendorDefaults(true);
  totalsFromPO();
}

void TradeInvoiceForm::markAllLines() {
  if (acceptingAll() || !e_.po || request == ui::ViewRecord) return;
  const bool canada = rt::clip(Country.str()) == "Canada";
  const std::string province = rt::clip(e_.inv.PSTProvince.str());
  const rt::Decimal pst = province.empty() ? rt::Decimal() : pstPercent(province).value_or(rt::Decimal());
  const MarkedTaxes taxes = markAllReceived(*e_.po, markAll_ != 0, e_.inv.InvoiceID, e_.inv.Freight.value(), canada, pst);
  if (canada) {
    e_.inv.VATaxAmount = taxes.gst;
    e_.inv.PSTAmount = taxes.pst;
  }
  totalsFromPO();
}

void TradeInvoiceForm::changePOLine() {
  if (request == ui::ViewRecord || !e_.po || !poList_->fetchSelected() || poCur_.at >= e_.po->lines.size()) return;
  PODetailRecord& line = e_.po->lines[poCur_.at];
  if (notReceived(line) == rt::Decimal() && line.QtyThisInvoice.value() == rt::Decimal()) {
    ui::message("This line item has already been fully reconciled.", "Cannot Reconcile", ui::Icon::Information);
    return;
  }
  POD = line;
  POM = e_.po->po;
  APIB = e_.inv;
  ui::GlobalRequest = ui::ChangeRecord;
  const auto held = e_.poSerials.find(line.DetailID);
  const auto heldRows = e_.poSerialRows.find(line.DetailID);
  HeldLine hold(held == e_.poSerials.end() ? std::string() : held->second,
                heldRows == e_.poSerialRows.end() ? nullptr : &heldRows->second);
  ReconcilePODetail();
  if (ui::GlobalResponse != ui::RequestCompleted) return;
  line = POD.rec();
  e_.poSerials[line.DetailID] = hold.serialNo();
  if (const auto* rows = hold.serialRows()) e_.poSerialRows[line.DetailID] = *rows;
  totalsFromPO();
}

}  // namespace twkap::trade_invoice_form
