// The trade invoice form's purchase order tab: the order the invoice reconciles (one per invoice),
// its lines with what is not yet received and what this invoice bills of them, "Mark as Fully
// Received", and the line reconciliation.  The invoice's amounts follow the marks.
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/vendors/windows/vendor_windows.h"

namespace twkap::trade_invoice_form {
namespace {

class PurchaseOrderPart : public TradePart {
 public:
  using TradePart::TradePart;

  void Build() override {
    win.tab("?POTAB", "&Purchase Order Reconciliation");
    win.check("?MARK100PERCENT", "Mark as Fully Received", ui::use(markAll_, "@n1"));
    win.list("?POList");
    // the list's "Rec'd" is the order's lines billed by invoices, not what the packing slips received
    win.prompt("?POLISTNOTE", "\"Not Rec'd\" is what is ordered and not yet billed by an invoice. Highlight a line and press "
                              "Change to bill it: it says what the packing slips received.");
    win.buttons();
    win.button("?SENDTO", "Send List Contents To...");
    win.button("?TRAINING", "", "Play training video").icon("training.ico");
    win.button("?ChangePOLine", "&Change");
    win.end();
    win.end();
  }

  // the order's lines (text lines are not listed): what is not yet received, what this invoice
  // bills of them and at what cost, and their totals with tax and shipping
  void Lists() override {
    poSrc_.identity([](const LineRow& r) { return int64_t(r.at); }).numericField("at", [](const LineRow& r) { return double(r.at); });
    poSrc_.field("POD:Description", [this](const LineRow& r) { return poLineAt(r).Description.str(); });
    poSrc_.numericField("QtyNotReceived", [this](const LineRow& r) { return notReceived(poLineAt(r)).toDouble(); });
    poSrc_.numericField("POD:QtyThisInvoice", [this](const LineRow& r) { return poLineAt(r).QtyThisInvoice.value().toDouble(); });
    poSrc_.numericField("POD:PriceThisInvoice", [this](const LineRow& r) { return poLineAt(r).PriceThisInvoice; });
    poSrc_.numericField("POD:PreTaxThisInvoice", [this](const LineRow& r) { return poLineAt(r).PreTaxThisInvoice.value().toDouble(); });
    poSrc_.numericField("POD:TotalThisInvoice", [this](const LineRow& r) { return poLineAt(r).TotalThisInvoice.value().toDouble(); });
    poSrc_.order("at");
    poList_ = std::make_unique<ui::Browse>(form, win["?POList"], poSrc_);
    poList_->column("LOC:PODescription", "Description", shown([this] { return poDescription(poLine()); }), 150);
    poList_->column("QtyNotReceived", "Not Rec'd", shown([this] { return shownNumber(notReceived(poLine()), "@n-17.4"); }), 50,
                    ui::Align::Right);
    poList_->column("POD:QtyThisInvoice", "This Inv.",
                    shown([this] { return shownNumber(poLine().QtyThisInvoice.value(), "@n-21.4"); }), 50, ui::Align::Right);
    poList_->column("POD:PriceThisInvoice", "Unit Cost",
                    shown([this] { return shownNumber(rt::Decimal::fromDouble(poLine().PriceThisInvoice, 6), "@n-20.3"); }), 50,
                    ui::Align::Right);
    poList_->column("POD:PreTaxThisInvoice", "Ext. Cost",
                    shown([this] { return shownNumber(poLine().PreTaxThisInvoice.value(), "@n-21.2"); }), 55, ui::Align::Right);
    poList_->column("POD:TotalThisInvoice", "Tax & Shipping",
                    shown([this] { return shownNumber(poLine().TotalThisInvoice.value(), "@n-21.2"); }), 60, ui::Align::Right);
    poList_->group("Quantity", 2, 2).group("Rec'd", 3, 3).group("Total Including", 6, 6);
    poList_->onPage(vendor_ui::greenBar);
  }

  void Wire() override {
    form.hooks.poLines = [this] { reloadPOLines(); };
    onAccepted("?SENDTO", [this] {
      sendListContents(*poList_, "Purchase Order Detail for PO " + rt::clip(form.e_.inv.PurchaseOrderID.str()), false);
    });
    onAccepted("?APIB:PurchaseOrderID", [this] { poNumberTyped(); });
    onAccepted("?CALLLOOKUP:4", [this] { lookupPO(); });
    onAccepted("?MARK100PERCENT", [this] { markAllLines(); });
    onAccepted("?ChangePOLine", [this] { changePOLine(); });
    onAccepted("?TRAINING", [this] {
      playTraining("PORec");
      select("?ChangePOLine");   // the focus moves on, as a Tab would
    });
  }

  void Open() override { arrangePOMode(); }

  // the order's lines sort by their description, not by the item put before it
  void Opened() override {
    if (BrowseSortHeader* h = form.sortHeader(*poList_)) h->sortKeys("LOC:PODescription", {"UPPER(POD:Description)"});
  }

  void Derive() override { reloadPOLines(); }

 private:
  const PODetailRecord& poLine() const { return poLineAt(poCur_); }

  const PODetailRecord& poLineAt(const LineRow& r) const {
    static const PODetailRecord none;
    return form.e_.po && r.at < form.e_.po->lines.size() ? form.e_.po->lines[r.at] : none;
  }

  // The item id in parentheses before the description, cut to 60 characters.
  static std::string poDescription(const PODetailRecord& l) {
    const std::string item = rt::clip(l.ItemID.str());
    return rt::cutChars(item.empty() ? l.Description.str() : "(" + item + ") " + l.Description.str(), 60);
  }

  rt::Decimal notReceived(const PODetailRecord& l) const {
    const auto it = notReceived_.find(l.DetailID);
    return it == notReceived_.end() ? poLineOpenQuantity(l) : it->second;
  }

  void arrangePOMode() {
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
  void showMarkAll() {
    win["?MARK100PERCENT"].hide(form.e_.po && poReceivedLineByLine(*form.e_.po));
  }

  void reloadPOLines() {
    poRows_.clear();
    notReceived_.clear();
    if (form.e_.po) {
      notReceived_ = qtyNotReceived(*form.e_.po);
      for (uint32_t n = 0; n < form.e_.po->lines.size(); ++n)
        if (!form.e_.po->lines[n].TextFlag) poRows_.push_back({n});
    }
    poSrc_.reset();
    poList_->reset();
    win["?SENDTO"].disable(poRows_.empty());
  }

  // The invoice's amounts from the marks of the order's lines.
  void totalsFromPO() {
    if (!form.e_.po) return;
    totalsFromPOMarks(form.e_);
    reloadPOLines();
    win.displayAll();
  }

  // The order the invoice reconciles now (the number kept when the PO number was last entered).
  std::string savedPONumber() const { return form.e_.po ? rt::clip(form.e_.po->po.PONumber.str()) : std::string(); }

  // Only one order per invoice: switching drops this invoice's reconciliation with the one it had.
  bool switchAgreed(const std::string& caption) {
    const std::string saved = savedPONumber();
    if (saved.empty()) return true;
    if (GLO.AudibleBeeps) ui::beep();
    if (ui::message("Only one purchase order can be reconciled per invoice.|If you wish to change to a different purchase order at|"
                    "this time, all reconciliations between this invoice and|Purchase Order Number " +
                        saved + " will be deleted.||Are you sure you wish to proceed?",
                    caption, ui::Icon::Question, "&Yes|&No") == 1)
      return true;
    form.e_.inv.PurchaseOrderID = saved;
    win.displayAll();
    return false;
  }

  void poNumberTyped() {
    if (acceptingAll() || viewOnly()) return;
    if (!InvoiceMOD().ReconcilePO) return tellOrderNotBilled();
    const std::string typed = rt::clip(form.e_.inv.PurchaseOrderID.str());
    if (form.e_.po && rt::clip(form.e_.po->po.PONumber.str()) == typed) return;
    const auto po = findPONumber(typed);
    if (!po) return press("?CALLLOOKUP:4");   // a number no order has: the order list opens
    if (!switchAgreed("Switch to Different Purchase Order?")) return select("?APIB:PurchaseOrderID");
    choosePO(*po);
  }

  // An invoice entered without its order keeps the PO number typed as a reference only: an order on
  // file of that number is said, with how its lines are billed.
  void tellOrderNotBilled() {
    const std::string typed = rt::clip(form.e_.inv.PurchaseOrderID.str());
    const auto po = typed.empty() ? std::nullopt : findPONumber(typed);
    win["?APIB:PurchaseOrderID"].remark(
        po && po->Reconciled != 2 ? "PO " + typed + " is kept as a reference only: its lines are billed by Add, answering Yes to the purchase order question."
                                  : std::string());
  }

  void lookupPO() {
    if (viewOnly()) return;
    // asked before the list opens: switching drops the reconciliation with the order the invoice has
    if (!switchAgreed("Switch to Different PO?")) return;
    DecimalVariable = *rt::Decimal::parse("99.99");
    ui::GlobalRequest = ui::SelectRecord;
    BrowsePOMaster();
    if (DecimalVariable.value() == *rt::Decimal::parse("99.99")) {
      form.e_.inv.PurchaseOrderID = form.e_.po ? form.e_.po->po.PONumber : rt::String<15>();
      win.displayAll();
      return;
    }
    if (auto po = findPO(uint32_t(DecimalVariable.value().toLongLong()))) choosePO(*po);
  }

  void refusePO() {
    form.e_.inv.PurchaseOrderID = form.e_.po ? form.e_.po->po.PONumber : rt::String<15>();
    win.displayAll();
    select("?APIB:PurchaseOrderID");
  }

  // The order chosen (the switch agreed to already): refused when fully reconciled, asked about
  // when another invoice reconciles it, else taken over.
  void choosePO(const POMasterRecord& po) {
    if (po.Reconciled == 2) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message("This purchase order has already been fully reconciled.|Please select another purchase order.",
                  "PO Already Reconciled", ui::Icon::Exclamation);
      return refusePO();
    }
    if (otherInvoiceBillsPO(po.POID, form.e_.inv.InvoiceID) &&
        ui::message("This purchase order is currently being reconciled|by another invoice.  You may wish to post that invoice|"
                    "before continuing to reconcile this purchase order.||Are you certain you wish to reconcile this purchase order|"
                    "at this time?", "Reconcile Purchase Order?", ui::Icon::Question, "&Yes|&No", 2) != 1)
      return refusePO();
    // the order's marks of this invoice; the invoice takes the order's vendor, job, terms and shipping
    form.e_.po = loadPOLink(po, form.e_.inv.InvoiceID);
    form.e_.poSerials.clear();
    form.e_.poSerialRows.clear();
    for (auto& l : form.e_.po->lines) l.PriceThisInvoice = l.UnitPrice;
    form.e_.inv.POID = po.POID;
    {   // the order as chosen here is the one the invoice bills
      NamedRecords named;
      named.po = po.POID;
      readNamed(named, form.e_.read);
    }
    form.e_.inv.PurchaseOrderID = po.PONumber;
    form.e_.inv.VendorID = po.VendorID;
    form.enteredVendor_ = std::to_string(po.VendorID);
    form.e_.inv.JobID = po.DefaultJob;
    form.jobName_ = jobName(rt::clip(po.DefaultJob.str()));
    form.e_.inv.Terms = po.Terms.str().substr(0, 15);
    form.e_.inv.Freight = po.FreightAmount.value();
    markAll_ = 0;
    showMarkAll();
    form.takeVendorDefaults(true);
    totalsFromPO();
  }

  void markAllLines() {
    if (acceptingAll() || !form.e_.po || viewOnly()) return;
    const bool canada = canadianTaxes();
    const std::string province = rt::clip(form.e_.inv.PSTProvince.str());
    const rt::Decimal pst = province.empty() ? rt::Decimal() : pstPercent(province).value_or(rt::Decimal());
    const MarkedTaxes taxes = markAllReceived(*form.e_.po, markAll_ != 0, form.e_.inv.InvoiceID, form.e_.inv.Freight.value(), canada, pst);
    if (canada) {
      form.e_.inv.VATaxAmount = taxes.gst;
      form.e_.inv.PSTAmount = taxes.pst;
    }
    totalsFromPO();
    form.takeLineWork(true);
  }

  void changePOLine() {
    if (viewOnly() || !form.e_.po || !poList_->fetchSelected() || poCur_.at >= form.e_.po->lines.size()) return;
    PODetailRecord& line = form.e_.po->lines[poCur_.at];
    if (notReceived(line) == rt::Decimal() && line.QtyThisInvoice.value() == rt::Decimal()) {
      ui::message("This line item has already been fully reconciled.", "Cannot Reconcile", ui::Icon::Information);
      return;
    }
    LineFlags().RemainingPOTax = remainingOrderTax(poCur_.at);
    POD = line;
    POM = form.e_.po->po;
    APIB = form.e_.inv;
    ui::GlobalRequest = ui::ChangeRecord;
    const auto held = form.e_.poSerials.find(line.DetailID);
    const auto heldRows = form.e_.poSerialRows.find(line.DetailID);
    HeldLine hold(held == form.e_.poSerials.end() ? std::string() : held->second,
                  heldRows == form.e_.poSerialRows.end() ? nullptr : &heldRows->second);
    ReconcilePODetail();
    if (ui::GlobalResponse != ui::RequestCompleted) return;
    line = POD.rec();
    form.e_.poSerials[line.DetailID] = hold.serialNo();
    if (const auto* rows = hold.serialRows()) form.e_.poSerialRows[line.DetailID] = *rows;
    totalsFromPO();
    form.takeLineWork(true);
    reloadPOLines();
  }

  // Outside Canada, on an order not yet reconciled at all: when every other taxable line already
  // has its tax on this invoice, the order's tax less theirs, which the last taxable line takes so
  // that the lines' taxes make the order's; otherwise 0 (the line's tax follows the order's rate).
  rt::Decimal remainingOrderTax(size_t at) const {
    const POLink& link = *form.e_.po;
    if (canadianTaxes() || link.po.Reconciled != 0 || !link.lines[at].Taxable) return rt::Decimal();
    rt::Decimal left = link.po.TaxAmount.value();
    for (size_t i = 0; i < link.lines.size(); ++i) {
      const PODetailRecord& l = link.lines[i];
      if (i == at || !l.Taxable) continue;
      if (l.TaxThisInvoice.value() == rt::Decimal()) return rt::Decimal();
      left -= l.TaxThisInvoice.value();
    }
    return left;
  }

  uint8_t markAll_ = 0;
  std::map<uint32_t, rt::Decimal> notReceived_;   // of the order's lines, by DetailID
  std::vector<LineRow> poRows_;
  LineRow poCur_;
  ui::VectorSource<LineRow> poSrc_{poRows_, poCur_};
  std::unique_ptr<ui::Browse> poList_;
};

}  // namespace

std::unique_ptr<FramePart> makePurchaseOrderPart(TradeInvoiceForm& f) { return std::make_unique<PurchaseOrderPart>(f); }

}  // namespace twkap::trade_invoice_form
