// "Trade Invoice Entry": the form over one trade invoice of a batch. The invoice and its lines are
// held in the form while the user works; nothing reaches the batch files until OK stores them all
// in one unit of work, so Cancel leaves the batch exactly as it was.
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

namespace twkap {

namespace {

using namespace invoices;
using vendor_ui::shown;
using vendor_ui::text;

// The line forms opened from here check a line and hand it back without writing it: the form keeps
// it (and a serial number still to register) until its own save. Ends the mode however they close.
class HeldLine {
 public:
  explicit HeldLine(const std::string& serialNo, const std::vector<PODetSerRecord>* serialRows = nullptr) {
    LineFlags().HoldLine = 1;
    LineFlags().HeldSerialNo = serialNo;
    LineFlags().HeldSerialRowsGiven = serialRows != nullptr;
    LineFlags().HeldSerialRows = serialRows ? *serialRows : std::vector<PODetSerRecord>();
  }
  ~HeldLine() { LineFlags().HoldLine = 0; }
  HeldLine(const HeldLine&) = delete;
  HeldLine& operator=(const HeldLine&) = delete;
  std::string serialNo() const { return rt::clip(LineFlags().HeldSerialNo.str()); }
  // The serial rows of a multi-unit order line when the reconciliation worked on them.
  const std::vector<PODetSerRecord>* serialRows() const {
    return LineFlags().HeldSerialRowsGiven ? &LineFlags().HeldSerialRows : nullptr;
  }
};

// A number in a picture, without the picture's leading blanks.
std::string shownNumber(const rt::Decimal& d, const char* picture) {
  const std::string s = rt::format(d, picture);
  return rt::clip(s.substr(std::min(s.size(), s.find_first_not_of(' '))));
}
std::string money(const rt::Decimal& d) { return shownNumber(d, "@n-14.2"); }

class TradeInvoiceForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit TradeInvoiceForm(int req) : ModuleWindow("Trade Invoice Entry", "UpdateAPInv") {
    request = req;
    APInvBRecord& i = e_.inv;
    win.row();
    win.group("?VendorGroup", "Vendor Information");
    win.row("", "Vendor # (or name)");
    win.prompt("?RequiredVendor", "*");
    win.entry("?ENTEREDVENDOR", "", ui::use(enteredVendor_, "@s10"));
    win.button("?CALLLOOKUP", "...", "Select a vendor");
    win.dropList("?LOCALVENDORNAME", "", ui::use(pickedVendor_, "@s10")).width(150);
    win.button("?VENDORINFO", "More");
    win.end();
    win.row();
    win.string("?VLINE1", ui::use(shownVendor_.line1, "@s20"));
    win.string("?VLINE2", ui::use(shownVendor_.line2, "@s20"));
    win.string("?VLINE3", ui::use(shownVendor_.line3, "@s30"));
    win.end();
    win.row();
    win.entry("?APIB:Terms", "Terms", text(i.Terms));
    win.button("?REMITTO", "Remit To Location");
    win.button("?ENVELOPE", "Envelope / Label");
    win.end();
    win.end();

    win.group("?HeaderGroup", "Invoice Header Information");
    win.row();
    win.entry("?APIB:PurchaseOrderID", "PO Number", text(i.PurchaseOrderID)).upper();
    win.button("?CALLLOOKUP:4", "...", "Select a purchase order");
    win.entry("?APIB:InvoiceNo", "Inv. Number", text(i.InvoiceNo));
    win.end();
    win.row("?JOBGROUP");
    win.entry("?APIB:JobID", "Default Job", text(i.JobID)).upper();
    win.button("?CALLLOOKUP:JOB", "...", "Select a job");
    win.string("?LOC:JobName", ui::use(jobName_, "@s50"));
    win.end();
    win.row();
    win.entry("?APIB:APAccount", "AP Account", text(i.APAccount));
    win.button("?CALLLOOKUP:AP", "...", "Select an account");
    win.end();
    win.row();
    win.option("?APIB:PrePaid", "", ui::use(payType_, "@s1"));
    win.radio("?PayOpen", "Open", "0");
    win.radio("?PayHand", "Paid by Handcheck", "1");
    win.radio("?PayCard", "Paid by Credit Card", "2");
    win.end();
    win.group("?DateGroup", "");
    dateWithCalendar(win, "", "Invoice Date", "?APIB:InvoiceDate", ui::use(i.InvoiceDate, "@d2b"), "?POPCALENDAR",
                     "?RequiredInvoiceDate");
    dateWithCalendar(win, "", "Due Date", "?APIB:DueDate", ui::use(i.DueDate, "@d2b"), "?POPCALENDAR:2");
    dateWithCalendar(win, "?PaidDateRow", "Paid Date", "?APIB:PaidDate", ui::use(i.PaidDate, "@d2b"), "?POPCALENDAR:3");
    win.end();
    win.end();
    win.row();
    win.entry("?APIB:CheckNo", "Check No.", text(i.CheckNo));
    win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number");
    win.entry("?APIB:CheckingAccount", "Checking Acct", text(i.CheckingAccount));
    win.button("?CALLLOOKUP:3", "...", "Select an account");
    win.string("?LOC:AccountDesc", ui::use(accountDesc_, "@s30"));
    win.button("?PRINTCHECK", "Print Check");
    win.end();
    win.row();
    win.check("?APIB:HoldPayment", "Hold Payment", ui::use(i.HoldPayment, "@n1"));
    win.entry("?APIB:HoldReason", "", text(i.HoldReason));
    win.end();
    win.entry("?APIB:Description", "Description", text(i.Description));
    win.end();
    win.end();

    win.row();
    win.sheet("?Sheet");
    win.tab("?POTAB", "&Purchase Order Reconciliation");
    win.check("?MARK100PERCENT", "Mark as Fully Received", ui::use(markAll_, "@n1"));
    win.list("?POList");
    win.buttons();
    win.button("?SENDTO", "Send List Contents To...");
    win.button("?TRAINING", "", "Play training video").icon("training.ico");
    win.button("?ChangePOLine", "&Change");
    win.end();
    win.end();
    win.tab("?LINEITEMTAB", "&Line Item Detail");
    win.list("?LineList");
    win.buttons();
    win.button("?SENDTO:2", "Send List Contents To...");
    win.button("?RESETLIST", "Reset column widths");
    win.button("?AddLine", "&Add");
    win.button("?ChangeLine", "&Change");
    win.button("?DeleteLine", "&Delete");
    win.end();
    win.end();
    win.tab("?DISCOUNTTAB", "Di&scounts");
    win.entry("?APIB:NonDiscountable", "Non-Discountable Amount", ui::use(i.NonDiscountable, "@n-14.2"));
    win.entry("?DISCOUNTRATE", "Rate", ui::use(discountRate_, "@n7.3"));
    win.entry("?APIB:Discount", "Amount", ui::use(i.Discount, "@n-14.2"));
    dateWithCalendar(win, "", "Expires", "?APIB:DiscountExpires", ui::use(i.DiscountExpires, "@d1b"), "?POPCALENDAR:4");
    win.entry("?RETENTIONRATE", "Retention Rate", ui::use(retentionRate_, "@n7.2"));
    win.entry("?APIB:Retention", "Retention Amount", ui::use(i.Retention, "@n-14.2"));
    win.end();
    win.tab("?ATTACHMENTSTAB", "Attachments");
    attachmentsTabContents(*this, "?IMAGE");
    win.end();
    win.tab("?NOTESTAB", "Notes");
    win.list("?NoteList");
    win.buttons();
    win.button("?DASTAG", "&Tag");
    win.button("?DASTAGALL", "Tag &all");
    win.button("?DASUNTAGALL", "&Untag all");
    win.button("?PRINTNOTES", "Print");
    win.button("?SENDTO:3", "Send List Contents To...");
    win.button("?INSERT:NOTE", "&Add");
    win.button("?CHANGE:NOTE", "&Change");
    win.button("?DELETE:NOTE", "&Delete");
    win.end();
    win.end();
    win.end();

    win.group("?TOTALGROUP", "Invoice Totals");
    win.entry("?APIB:PreTaxAmount", "Pre Tax Amount", ui::use(i.PreTaxAmount, "@n-14.2")).readOnly();
    // The GST line: the company's abbreviation and percent beside the amount (GST mode only).
    win.row("?GSTLINE");
    win.prompt("?VATABBREVIATION", "GST");
    win.string("?VATAXPERCENT", ui::use(gstPercentShown_, "@s10"));
    win.entry("?APIB:VATaxAmount", "", ui::use(i.VATaxAmount, "@n-14.2"));
    win.end();
    win.row("?PSTPROVINCELINE", "PST Province");
    win.entry("?APIB:PSTProvince", "", text(i.PSTProvince)).upper();
    win.string("?PSTPROVINCEPERCENT", ui::use(pstPercentShown_, "@s10"));
    win.end();
    win.entry("?APIB:PSTAmount", "PST", ui::use(i.PSTAmount, "@n-14.2"));
    win.entry("?APIB:Tax", "Sales Tax", ui::use(i.Tax, "@n-14.2"));
    win.entry("?APIB:Freight", "Shipping", ui::use(i.Freight, "@n-14.2"));
    win.entry("?APIB:ApprovedAmount", "Distributed", ui::use(i.ApprovedAmount, "@n-14.2")).readOnly();
    win.entry("?APIB:NotApproved", "Disputed", ui::use(i.NotApproved, "@n-14.2"));
    win.entry("?APIB:DisuptedReason", "Dispute Reason", text(i.DisuptedReason));
    win.entry("?INVOICETOTAL", "Total", shown([this] { return money(invoiceTotal(e_.inv)); })).readOnly();
    win.entry("?APIB:Discount:2", "Discount", ui::use(i.Discount, "@n-14.2")).readOnly();
    win.button("?CALCTAX", "Calculate Tax");
    win.end();
    win.end();

    win.check("?APIB:OneCheck", "Print Separate Check for This Invoice", ui::use(i.OneCheck, "@n1"));
    win.check("?APIB:LineItemCheckStub", "Print Line Item Detail on Check Stub", ui::use(i.LineItemCheckStub, "@n1"));
    win.buttons();
    win.check("?ENTRYWIZARD", "Wizard", ui::use(wizard_, "@n1"));
    win.prompt("?RequiredLegend", "* Required Entry");
    win.prompt("?SAVEDNOTE", "");   // says which invoice was saved when the form goes on with the next
    win.button("?BACK", "< &Back");
    win.button("?NEXT", "&Next >>");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();

    // the invoice's lines: their cost distribution, amount, tax and shipping, and total
    src_.identity([](const LineRow& r) { return int64_t(r.at); }).numericField("at", [](const LineRow& r) { return double(r.at); });
    src_.field("APDB:AccountDisplay", [this](const LineRow& r) { return lineAt(r).AccountDisplay.str(); });
    src_.numericField("APDB:Amount", [this](const LineRow& r) { return lineAt(r).Amount.value().toDouble(); });
    src_.numericField("LOC:TaxShipping", [this](const LineRow& r) { return taxShipping(lineAt(r)).toDouble(); });
    src_.numericField("APDB:TotalAmount", [this](const LineRow& r) { return lineAt(r).TotalAmount.value().toDouble(); });
    src_.order("at");
    lines_ = std::make_unique<ui::Browse>(*this, win["?LineList"], src_);
    lines_->column("APDB:AccountDisplay", "Cost Distribution", shown([this] { return line().AccountDisplay.str(); }), 160);
    lines_->column("APDB:Amount", "Amount", shown([this] { return shownNumber(line().Amount.value(), "@n-21.2"); }), 60, ui::Align::Right);
    lines_->column("LOC:TaxShipping", "Tax/Shipping", shown([this] { return shownNumber(taxShipping(line()), "@n-21.2"); }), 60,
                   ui::Align::Right);
    lines_->column("APDB:TotalAmount", "Total", shown([this] { return shownNumber(line().TotalAmount.value(), "@n-21.2"); }), 60,
                   ui::Align::Right);
    lines_->onPage(vendor_ui::greenBar);

    atts_ = std::make_unique<HeldAttachments>(*this, e_,
        HeldAttachments::Controls{"?ImageList", "?ATTACHMENTSTAB", "?IMAGE", "?ATTACHMENTCLICKREGION", "?Sheet", "?INSERTIMAGE",
                                  "?DELETEIMAGE", "?OPENIMAGE", "Description"});
    atts_->list().onPage(vendor_ui::greenBar);

    // the order's lines (text lines are not listed): what is not yet received, what this invoice
    // bills of them and at what cost, and their totals with tax and shipping
    poSrc_.identity([](const LineRow& r) { return int64_t(r.at); }).numericField("at", [](const LineRow& r) { return double(r.at); });
    poSrc_.field("POD:Description", [this](const LineRow& r) { return poLineAt(r).Description.str(); });
    poSrc_.numericField("QtyNotReceived", [this](const LineRow& r) { return notReceived(poLineAt(r)).toDouble(); });
    poSrc_.numericField("POD:QtyThisInvoice", [this](const LineRow& r) { return poLineAt(r).QtyThisInvoice.value().toDouble(); });
    poSrc_.numericField("POD:PriceThisInvoice", [this](const LineRow& r) { return poLineAt(r).PriceThisInvoice; });
    poSrc_.numericField("POD:PreTaxThisInvoice", [this](const LineRow& r) { return poLineAt(r).PreTaxThisInvoice.value().toDouble(); });
    poSrc_.numericField("POD:TotalThisInvoice", [this](const LineRow& r) { return poLineAt(r).TotalThisInvoice.value().toDouble(); });
    poSrc_.order("at");
    poList_ = std::make_unique<ui::Browse>(*this, win["?POList"], poSrc_);
    poList_->column("LOC:PODescription", "Description", shown([this] { return poDescription(poLine()); }), 150);
    poList_->column("QtyNotReceived", "Not Rec'd", shown([this] { return shownNumber(notReceived(poLine()), "@n-17.4"); }), 50,
                    ui::Align::Right);
    poList_->column("POD:QtyThisInvoice", "This Inv.", shown([this] { return shownNumber(poLine().QtyThisInvoice.value(), "@n-21.4"); }),
                    50, ui::Align::Right);
    poList_->column("POD:PriceThisInvoice", "Unit Cost",
                    shown([this] { return shownNumber(rt::Decimal::fromDouble(poLine().PriceThisInvoice, 6), "@n-20.3"); }), 50,
                    ui::Align::Right);
    poList_->column("POD:PreTaxThisInvoice", "Ext. Cost", shown([this] { return shownNumber(poLine().PreTaxThisInvoice.value(), "@n-21.2"); }),
                    55, ui::Align::Right);
    poList_->column("POD:TotalThisInvoice", "Tax & Shipping",
                    shown([this] { return shownNumber(poLine().TotalThisInvoice.value(), "@n-21.2"); }), 60, ui::Align::Right);
    poList_->group("Quantity", 2, 2).group("Rec'd", 3, 3).group("Total Including", 6, 6);
    poList_->onPage(vendor_ui::greenBar);

    notes_ = std::make_unique<HeldNotes>(*this, e_,
        HeldNotes::Controls{"?NoteList", "?NOTESTAB", "?SENDTO:3", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE", "?DASTAG",
                            "?DASTAGALL", "?DASUNTAGALL", "?PRINTNOTES", "Heading", 40, 255},
        [this] { return notesHeading(); });
    notes_->list().onPage(vendor_ui::greenBar);
    onAccepted("?SENDTO", [this] {
      sendListContents(*poList_, "Purchase Order Detail for PO " + rt::clip(e_.inv.PurchaseOrderID.str()), false);
    });
    onAccepted("?SENDTO:2", [this] {
      sendListContents(*lines_, "Line Item Detail for AP Invoice Number " + rt::clip(e_.inv.InvoiceNo.str()), false);
    });
    onAccepted("?RESETLIST", [this] { applyListFormat(*lines_, designedFormat_); });

    cancelButton("?Cancel");
    onAccepted("?APIB:PurchaseOrderID", [this] { poNumberTyped(); });
    onAccepted("?CALLLOOKUP:4", [this] { lookupPO(); });
    onAccepted("?MARK100PERCENT", [this] { markAllLines(); });
    onAccepted("?ChangePOLine", [this] { changePOLine(); });
    onAccepted("?TRAINING", [this] {
      playTraining("PORec");
      select("?ChangePOLine");   // the focus moves on, as a Tab would
    });
    onAccepted("?VENDORINFO", [this] { moreInfo(); });
    onAccepted("?ENTRYWIZARD", [this] {
      if (!acceptingAll()) setWizardMode();
    });
    onAccepted("?APIB:InvoiceNo", [this] { invoiceNumberTyped(); });
    wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
    onAccepted("?APIB:JobID", [this] { jobTyped(false); });
    onAccepted("?CALLLOOKUP:JOB", [this] { jobTyped(true); });
    onAccepted("?APIB:APAccount", [this] { accountTyped(e_.inv.APAccount, "?APIB:APAccount", false); });
    onAccepted("?CALLLOOKUP:AP", [this] { accountTyped(e_.inv.APAccount, "?APIB:APAccount", true); });
    onAccepted("?APIB:CheckingAccount", [this] { accountTyped(e_.inv.CheckingAccount, "?APIB:CheckingAccount", false); });
    onAccepted("?CALLLOOKUP:3", [this] { accountTyped(e_.inv.CheckingAccount, "?APIB:CheckingAccount", true); });
    for (const char* f : {"?APIB:JobID", "?APIB:APAccount", "?APIB:CheckingAccount"}) onKey(f, ui::F2Key, [this, f] {
      press(std::string(f) == "?APIB:JobID" ? "?CALLLOOKUP:JOB" : std::string(f) == "?APIB:APAccount" ? "?CALLLOOKUP:AP" : "?CALLLOOKUP:3");
    });
    onKey("?ENTEREDVENDOR", ui::F2Key, [this] { press("?CALLLOOKUP"); });
    // F10 is OK; Insert (or Alt+I) on the Line Item Detail tab adds a line
    onKey("", ui::F10Key, [this] { press("?OK"); });
    for (int k : {int(ui::InsertKey), ui::AltKey | 'I'})
      onKey("", k, [this] {
        if (win["?Sheet"].choice() == kLinesTab && !InvoiceMOD().ReconcilePO) press("?AddLine");
      });
    onAccepted("?REMITTO", [this] { changeRemitTo(*this, e_.inv); });
    onAccepted("?ENVELOPE", [this] {
      APVendorRecord v;
      if (readVendor(e_.inv.VendorID, v)) printVendorEnvelope(v);
    });
    onAccepted("?APIB:Description", [this] { descriptionChanged(); });
    // the calendars; a date picked for the invoice date runs that date's handling
    const std::pair<const char*, int32_t APInvBRecord::*> calendars[] = {{"?POPCALENDAR", &APInvBRecord::InvoiceDate},
                                                                         {"?POPCALENDAR:2", &APInvBRecord::DueDate},
                                                                         {"?POPCALENDAR:3", &APInvBRecord::PaidDate},
                                                                         {"?POPCALENDAR:4", &APInvBRecord::DiscountExpires}};
    for (const auto& [button, date] : calendars)
      onAccepted(button, [this, b = std::string(button), date = date] {
        if (request == ui::ViewRecord || !pickDate(e_.inv.*date)) return;
        win.displayAll();
        if (b == "?POPCALENDAR") press("?APIB:InvoiceDate");
      });
    onAccepted("?Help", [this] { furniture().help().Show(); });
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?ENTEREDVENDOR", [this] { vendorTyped(); });
    onAccepted("?CALLLOOKUP", [this] { lookupVendor(); });
    onAccepted("?LOCALVENDORNAME", [this] { vendorPicked(); });
    onAccepted("?PayOpen", [this] { payTypeChanged(); });
    onAccepted("?PayHand", [this] { payTypeChanged(); });
    onAccepted("?PayCard", [this] { payTypeChanged(); });
    onAccepted("?APIB:PrePaid", [this] { payTypeChanged(); });
    onAccepted("?APIB:InvoiceDate", [this] { invoiceDateChanged(); });
    onAccepted("?APIB:HoldPayment", [this] { showPayFields(); });
    onAccepted("?APIB:Tax", [this] { salesTaxTyped(); });
    onAccepted("?CALCTAX", [this] { calcTax(); });
    onAccepted("?APIB:Discount", [this] { rateFromDiscount(); });
    onAccepted("?APIB:NonDiscountable", [this] { discountFromRateTyped(); });
    onAccepted("?APIB:PSTAmount", [this] { spread(Spread::PST); });
    onAccepted("?APIB:PSTProvince", [this] { provinceChanged(); });
    onAccepted("?APIB:Freight", [this] { spread(Spread::Shipping); });
    onAccepted("?APIB:NotApproved", [this] { refresh(); });
    onAccepted("?DISCOUNTRATE", [this] { discountFromRateTyped(); });
    onAccepted("?AddLine", [this] { editLine(ui::InsertRecord); });
    onAccepted("?ChangeLine", [this] { editLine(ui::ChangeRecord); });
    onAccepted("?DeleteLine", [this] { deleteLine(); });
    onAccepted("?PRINTCHECK", [this] { printCheck(); });
    onAccepted("?CALLLOOKUP:CHECKNO", [this] { assignNextCheckNumber(*this, e_.inv, "?APIB:CheckNo"); });
    onAccepted("?APIB:CheckNo", [this] {
      if (!acceptingAll()) refusePostedCheckNumber(*this, e_.inv, "?APIB:CheckNo");
    });
  }

  ui::Level Init() override {
    sys_ = readSystems();
    batch_ = APB;
    const bool insert = request == ui::InsertRecord;
    if (insert) {
      prime();
    } else if (!loadTradeEntry(APIB.InvoiceID, e_)) {
      ui::message("The invoice is no longer in the batch.", "Invoice Not Found", ui::Icon::Exclamation);
      return ui::Level::Notify;
    } else {
      enteredVendor_ = e_.inv.VendorID ? std::to_string(e_.inv.VendorID) : "";
      APVendorRecord v;
      if (readVendor(e_.inv.VendorID, v)) vendorLines(v, false, shownVendor_);
      showVendorName();
      const rt::Decimal base = e_.inv.ApprovedAmount.value() - e_.inv.NonDiscountable.value();
      discountRate_ = base == rt::Decimal() ? rt::Decimal() : rt::round(e_.inv.Discount.value() * rt::Decimal(100) / base, *rt::Decimal::parse("0.001"));
    }
    savedDescription_ = e_.inv.Description.str();
    if (!insert) InvoiceMOD().ReconcilePO = e_.inv.POID ? 1 : 0;
    if (e_.inv.POID)
      if (auto po = findPO(e_.inv.POID)) e_.po = loadPOLink(*po, e_.inv.InvoiceID);
    arrangePOMode();
    payType_ = std::to_string(e_.inv.PrePaid);
    jobName_ = jobName(rt::clip(e_.inv.JobID.str()));
    accountDesc_ = ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("");
    win.title(insert ? "Trade Invoice Entry" : request == ui::ViewRecord ? "Trade Invoice Entry (View)" : "Trade Invoice Entry");
    win["?HeaderGroup"].text("Invoice Header Information     (Proof Reference #" +
                             (e_.inv.InvoiceID ? std::to_string(e_.inv.InvoiceID) : std::string("new")) + ")");
    if (GENERIC) win["?JOBGROUP"].hide();
    if (!instantCheckRight()) win["?PRINTCHECK"].hide();
    if (request == ui::ViewRecord)
      for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TOTALGROUP", "?AddLine", "?ChangeLine", "?DeleteLine"}) win[g].disable();
    ReportFilter = "Invoice Entry";
    const ui::Level l = ModuleWindow::Init();
    // in Canada the lines show their cost distribution and amount only
    if (rt::clip(Country.str()) == "Canada") lines_->setColumnWidth(1, 210).setColumnWidth(3, 0).setColumnWidth(4, 0);
    // the order's lines sort by their description, not by the item put before it
    if (BrowseSortHeader* h = sortHeader(*poList_)) h->sortKeys("LOC:PODescription", {"UPPER(POD:Description)"});
    for (const char* f : {"?APIB:JobID", "?APIB:APAccount", "?APIB:CheckingAccount", "?ENTEREDVENDOR"}) win[f].alert(ui::F2Key);
    for (int k : {int(ui::F10Key), int(ui::InsertKey), ui::AltKey | 'I'}) win.alert(k);
    furniture().SetCalendarButton("?APIB:InvoiceDate", "?POPCALENDAR");
    furniture().SetCalendarButton("?APIB:DueDate", "?POPCALENDAR:2");
    furniture().SetCalendarButton("?APIB:PaidDate", "?POPCALENDAR:3");
    furniture().SetCalendarButton("?APIB:DiscountExpires", "?POPCALENDAR:4");
    // the space bar on the notes and a click in their tag column work "&Tag"
    furniture().TagByButton(notes_->list(), "?DASTAG");
    showPayFields();
    arrangeTaxFields();
    e_.inv.Discount.value() != rt::Decimal() ? win["?APIB:Discount:2"].unhide() : win["?APIB:Discount:2"].hide();
    reloadLines();
    reloadPOLines();
    atts_->reload();
    notes_->reload();
    if (InvoiceMOD().ReconcilePO) win["?Sheet"].choose(1);
    else win["?Sheet"].choose(2);
    wizard_ = wizardSetting("APTradeInvEntryWizard");
    step_ = InvoiceMOD().ReconcilePO ? 2 : 1;
    setWizardMode();
    return l;
  }

  // The vendor-name list is read (once a session) when it is first dropped down.
  ui::Level TakeEvent() override {
    if (event() == ui::Event::DroppedDown && field("?LOCALVENDORNAME") && vendorList_ != VendorList::All) {
      win.busy(true);
      const auto& all = vendorNames(InvoiceMOD().ListActiveVendors != 0, InvoiceMOD().ListInactiveVendors != 0);
      fillVendorList(all, VendorList::All);
      win.busy(false);
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeEvent();
  }

  ui::Level TakeWindowEvent() override {
    // the lines list's column widths are kept per user when the suite keeps window places
    if (event() == ui::Event::OpenWindow) {
      designedFormat_ = listFormat(*lines_);
      if (PreserveWindowLocations) {
        const std::string saved = savedListFormat("UpdateAPInv");
        if (!saved.empty() && saved != designedFormat_) applyListFormat(*lines_, saved);
      } else {
        win["?RESETLIST"].hide();
      }
    }
    if (event() == ui::Event::OpenWindow && request == ui::ChangeRecord) showVendorNotes(e_.inv.VendorID);
    if (const auto taken = atts_->takeWindowEvent(kAttachmentsTab)) return *taken;
    return ModuleWindow::TakeWindowEvent();
  }
  ui::Level TakeNewSelection() override {
    const ui::Level l = ModuleWindow::TakeNewSelection();
    if (field("?Sheet")) {
      win.acceptDrops(win["?Sheet"].choice() == kAttachmentsTab);
      if (win["?Sheet"].choice() == kDiscountsTab && !acceptingAll()) {
        e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
        win.displayAll();
      }
    }
    return l;
  }

  ui::Level Kill() override {
    if (PreserveWindowLocations && isOpen()) saveListFormat("UpdateAPInv", listFormat(*lines_));
    keepWizardSetting("APTradeInvEntryWizard", wizard_ != 0);
    ReportFilter = "";
    return ModuleWindow::Kill();
  }

 private:
  struct LineRow {
    uint32_t at = 0;
  };
  static constexpr int kLinesTab = 2, kDiscountsTab = 3, kAttachmentsTab = 4;
  const APDetBRecord& line() const { return lineAt(cur_); }
  const APDetBRecord& lineAt(const LineRow& r) const {
    static const APDetBRecord none;
    return r.at < e_.lines.size() ? e_.lines[r.at] : none;
  }
  static rt::Decimal taxShipping(const APDetBRecord& l) { return l.TaxAmount.value() + l.FreightAmount.value(); }

  bool instantCheckRight() {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    a.Open();
    b.UserID = rt::clip(UserID.str());
    return a.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && b.InstantChecks != 0;
  }

  // ---- a new invoice's defaults
  void prime() {
    auto& m = InvoiceMOD();
    APInvBRecord& i = e_.inv;
    i = APInvBRecord();
    i.Type = "T";
    i.PayStatusFlag = "O";
    i.BatchNo = std::to_string(batch_.BatchID);
    i.JobID = m.LastJobID;
    i.PrePaid = m.LastPayType;
    i.InvoiceDate = m.LastInvoiceDate > 0 ? m.LastInvoiceDate : rt::today();
    i.DueDate = 0;
    if (sys_.VATaxPercent.value() != rt::Decimal()) i.PSTProvince = sys_.Province;
    if (m.LastVendorID) {
      enteredVendor_ = std::to_string(m.LastVendorID);
      i.VendorID = m.LastVendorID;
      takeVendorDefaults(false);
    } else {
      enteredVendor_.clear();
      i.VendorID = 0;
    }
    if (m.RepeatPayType && m.LastPayType) i.PrePaid = m.LastPayType;
    payType_ = std::to_string(i.PrePaid);
    if (i.PrePaid) applyPayDefaults();   // a paid invoice starts with its account and paid date
  }

  // ---- the vendor
  void vendorTyped() {
    if (acceptingAll()) return;
    const VendorMatch m = resolveVendor(enteredVendor_);
    if (m.matches > 1) {
      // several active vendors' names start so: the first is taken, and the name list offers them all
      const auto named = activeVendorsNamed(enteredVendor_, kMostMatches);
      e_.inv.VendorID = m.vendorId;
      enteredVendor_ = std::to_string(m.vendorId);
      takeVendorDefaults(false);
      fillVendorList(named, VendorList::Matches);
      select("?LOCALVENDORNAME");
      return;
    }
    e_.inv.VendorID = m.vendorId;
    APVendorRecord v;
    if (!readVendor(m.vendorId, v)) {
      ui::message("No vendor was found for \"" + rt::clip(enteredVendor_) + "\".", "Vendor Not Found", ui::Icon::Exclamation);
      e_.inv.VendorID = 0;
      shownVendor_ = VendorShown();
      showVendorName();
      select("?ENTEREDVENDOR");
      win.displayAll();
      return;
    }
    enteredVendor_ = std::to_string(v.VendorID);
    takeVendorDefaults(true);
  }

  // ---- the vendor-name list: the invoice's vendor, the vendors a typed name matches, or them all
  enum class VendorList { Current, Matches, All };
  static constexpr std::size_t kMostMatches = 500;
  void fillVendorList(const std::vector<VendorName>& names, VendorList kind) {
    std::vector<std::string> shownNames, ids;
    shownNames.reserve(names.size());
    ids.reserve(names.size());
    int at = 0;
    for (const auto& n : names) {
      shownNames.push_back(n.name);
      ids.push_back(std::to_string(n.id));
      if (n.id == e_.inv.VendorID && !at) at = int(ids.size());
    }
    ui::Control& list = win["?LOCALVENDORNAME"];
    list.items(shownNames, ids);
    for (size_t k = 0; k < names.size(); ++k)
      if (!names[k].active) list.itemColor(int(k + 1), kInactiveColor);   // inactive vendors in green
    vendorList_ = kind;
    pickedVendor_ = at ? ids[size_t(at - 1)] : std::string();
    list.choose(at);
  }
  // The list shows the invoice's vendor (the whole list is read only when it is dropped down).
  void showVendorName() {
    if (vendorList_ == VendorList::All) {
      pickedVendor_ = std::to_string(e_.inv.VendorID);
      win["?LOCALVENDORNAME"].display();
      return;
    }
    std::vector<VendorName> one;
    if (e_.inv.VendorID && e_.inv.VendorID != kNoSuchVendor && !shownVendor_.name.empty())
      one.push_back({shownVendor_.name, e_.inv.VendorID, true});
    fillVendorList(one, VendorList::Current);
  }
  void vendorPicked() {
    if (acceptingAll() || request == ui::ViewRecord) return;
    const uint32_t id = uint32_t(std::strtoul(pickedVendor_.c_str(), nullptr, 10));
    if (!id) return;
    const bool again = id == e_.inv.VendorID && vendorList_ != VendorList::Matches;
    e_.inv.VendorID = id;
    enteredVendor_ = std::to_string(id);
    if (vendorList_ == VendorList::Matches) vendorList_ = VendorList::Current;
    if (!again) takeVendorDefaults(true);
  }

  void lookupVendor() {
    if (request == ui::ViewRecord) return;
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    const int answer = GlobalResponse;
    // the vendor list's active and inactive options are those of the name list too
    const std::string flags = rt::clip(rt::getIni(rt::iniPath("Tarnwick.ini", IniPath.str()).string(), "Kelvro Tarnwick", "APVendors"));
    auto& mod = InvoiceMOD();
    const uint8_t active = flags.empty() || flags[0] == '1', inactive = flags.empty() || (flags.size() > 1 && flags[1] == '1');
    if (active != mod.ListActiveVendors || inactive != mod.ListInactiveVendors) {
      mod.ListActiveVendors = active;
      mod.ListInactiveVendors = inactive;
      if (vendorList_ == VendorList::All) vendorList_ = VendorList::Current;
    }
    if (answer != ui::RequestCompleted) return;
    e_.inv.VendorID = APV.VendorID;
    enteredVendor_ = std::to_string(APV.VendorID);
    takeVendorDefaults(true);
  }

  // The vendor's defaults; asked about a vendor who prefers subcontract invoices.
  void takeVendorDefaults(bool interactive) {
    APVendorRecord v;
    if (!readVendor(e_.inv.VendorID, v)) return;
    if (v.DefaultInvoiceType == 2 && interactive &&
        ui::message("The preferred invoice type for this vendor is a Subcontract Invoice. |Are you sure you want to enter a "
                    "Trade Invoice for this vendor?", "Preferred Invoice Type Warning", ui::Icon::Question, "&Yes|&No", 2) != 1) {
      enteredVendor_.clear();
      shownVendor_ = VendorShown();
      e_.inv.VendorID = 0;
      showVendorName();
      select("?ENTEREDVENDOR");
      win.displayAll();
      return;
    }
    if (!v.Active && e_.inv.POID == 0 && interactive)
      ui::message(rt::clip(v.VendorName.str()) + " has been marked inactive!", "Inactive Vendor Selected", ui::Icon::Information);
    vendorLines(v, false, shownVendor_);
    showVendorName();
    const uint8_t pay = e_.inv.PrePaid;
    applyVendorDefaults(e_, v, sys_, shownVendor_);
    discountRate_ = shownVendor_.discountRate;
    retentionRate_ = shownVendor_.retentionRate;
    payType_ = std::to_string(e_.inv.PrePaid);
    if (pay != e_.inv.PrePaid) showPayFields();
    if (shownVendor_.recalc) refresh();
    if (interactive) {
      warnInsurance(v);
      showVendorNotes(e_.inv.VendorID);
    }
    arrangeTaxFields();
    win.displayAll();
  }

  void warnInsurance(const APVendorRecord& v) {
    const auto documents = vendorDocuments(v.VendorID);
    for (const auto& t : insuranceExpiring(v, documents, rt::today())) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
    }
    for (const auto& t : insuranceExpired(v, documents, rt::today())) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
    }
  }
  void moreInfo() {
    if (!readVendor(e_.inv.VendorID, APV)) return;
    ViewVendorInfo();
  }
  // A changed description goes to the lines that still carry the one it replaces.
  void descriptionChanged() {
    if (acceptingAll()) return;
    const std::string now = e_.inv.Description.str();
    if (now == savedDescription_) return;
    bool any = false;
    for (auto& l : e_.lines)
      if (l.Description.str() == savedDescription_) l.Description = now, any = true;
    savedDescription_ = now;
    if (any) refresh();
  }

  // ---- the vendor's invoice number, warned when the vendor has it already
  void invoiceNumberTyped() {
    if (acceptingAll() || request == ui::ViewRecord || !readSystems().CheckDuplicateInvoices) return;
    const auto d = duplicateInvoiceNumber(e_.inv.VendorID, e_.inv.InvoiceNo.str(), e_.inv.InvoiceID);
    if (!d) return;
    if (GLO.AudibleBeeps) ui::beep();
    const int a = ui::message(duplicateInvoiceText(*d), "Duplicate Invoice Warning", ui::Icon::Exclamation,
                              d->posted ? "&Yes|&No|&View" : "&Yes|&No");
    if (a == 1) return select("?APIB:JobID");
    if (a == 3) {
      API = d->invoice;
      DecimalVariable = int(d->invoice.InvoiceID);
      OVVIEWAPINV();
    }
    select("?APIB:InvoiceNo");
  }

  // ---- wizard: vendor, header, tabs and totals one step at a time
  static constexpr int kLastStep = 4;
  void setWizardMode() {
    const bool on = wizard_ != 0;
    showWizardButtons(*this, on);
    if (on) return showWizardStep();
    for (const char* g : {"?OK", "?VendorGroup", "?HeaderGroup", "?Sheet", "?TOTALGROUP"}) win[g].enable();
    for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TOTALGROUP"}) win[g].weight(400);
  }
  void showWizardStep() {
    const auto areas = {"?VendorGroup", "?HeaderGroup", "?Sheet", "?TOTALGROUP"};
    showWizardAreas(*this, areas, step_, "?Sheet");
    if (request == ui::ViewRecord || InvoiceMOD().ReconcilePO) win["?VendorGroup"].disable();
    enableWizardButtons(*this, step_, kLastStep, true);
    select(step_ == 1 ? "?ENTEREDVENDOR" : step_ == 2 ? "?APIB:InvoiceNo" : step_ == 3 ? "?Sheet" : "?APIB:Tax");
    // the first line of a new invoice is asked for when its tab comes up empty
    if (step_ == 3 && !InvoiceMOD().ReconcilePO && e_.lines.empty() && request != ui::ViewRecord) press("?AddLine");
  }

  // ---- notes, kept in the entry until the invoice is saved
  std::string notesHeading() const {
    return "Notes for Invoice " + rt::clip(e_.inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(e_.inv.VendorID) + ") " +
           shownVendor_.name;
  }

  // ---- the purchase order billed
  const PODetailRecord& poLine() const { return poLineAt(poCur_); }
  const PODetailRecord& poLineAt(const LineRow& r) const {
    static const PODetailRecord none;
    return e_.po && r.at < e_.po->lines.size() ? e_.po->lines[r.at] : none;
  }
  // The item id in parentheses before the description, cut to 60 characters.
  static std::string poDescription(const PODetailRecord& l) {
    const std::string item = rt::clip(l.ItemID.str());
    return rt::cutChars(item.empty() ? l.Description.str() : "(" + item + ") " + l.Description.str(), 60);
  }
  rt::Decimal notReceived(const PODetailRecord& l) const {
    const auto it = notReceived_.find(l.DetailID);
    return it == notReceived_.end() ? l.QtyOrdered.value() - l.QtyInvoiced.value() : it->second;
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
    win["?MARK100PERCENT"].hide(e_.po && poReceivedLineByLine(*e_.po));
  }
  void reloadPOLines() {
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
  void totalsFromPO() {
    if (!e_.po) return;
    const POTotals t = poTotals(*e_.po);
    e_.inv.PreTaxAmount = t.preTax;
    e_.inv.Tax = t.tax;
    e_.inv.ApprovedAmount = t.preTax + t.tax + e_.inv.VATaxAmount.value() + e_.inv.PSTAmount.value() + e_.inv.Freight.value();
    reloadPOLines();
    win.displayAll();
  }
  // The order the invoice reconciles now (the number kept when the PO number was last entered).
  std::string savedPONumber() const { return e_.po ? rt::clip(e_.po->po.PONumber.str()) : std::string(); }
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
    e_.inv.PurchaseOrderID = saved;
    win.displayAll();
    return false;
  }
  void poNumberTyped() {
    if (acceptingAll() || !InvoiceMOD().ReconcilePO || request == ui::ViewRecord) return;
    const std::string typed = rt::clip(e_.inv.PurchaseOrderID.str());
    if (e_.po && rt::clip(e_.po->po.PONumber.str()) == typed) return;
    const auto po = findPONumber(typed);
    if (!po) return press("?CALLLOOKUP:4");   // a number no order has: the order list opens
    if (!switchAgreed("Switch to Different Purchase Order?")) return select("?APIB:PurchaseOrderID");
    choosePO(*po);
  }
  void lookupPO() {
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
  void refusePO() {
    e_.inv.PurchaseOrderID = e_.po ? e_.po->po.PONumber : rt::String<15>();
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
  void markAllLines() {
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
  void changePOLine() {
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

  // ---- check numbers and the instant check
  // The checks and the confirmation of an instant check; the steps after it are the subcontract
  // form's too.
  void printCheck() {
    if (request == ui::ViewRecord) return;
    if (e_.inv.VendorID == 0 || e_.inv.VendorID == kNoSuchVendor) return select("?ENTEREDVENDOR");
    SystemsRecord sys = readSystems();
    if (rt::clip(e_.inv.InvoiceNo.str()).empty() && sys.AskInvoiceNumber) {
      const int a = ui::message("No invoice number has been entered.  Do you wish to enter one?", "Missing Invoice Number",
                                ui::Icon::Question, "&Yes|&No|&Don't Ask");
      if (a == 1) return select("?APIB:InvoiceNo");
      WindowPrompts prompts;
      if (a == 3) stopAskingInvoiceNumber(prompts, sys);
    }
    if (rt::clip(e_.inv.CheckNo.str()).empty()) return select("?APIB:CheckNo");
    if (rt::clip(e_.inv.CheckingAccount.str()).empty()) return select("?APIB:CheckingAccount");
    std::string title;
    const std::string refusal =
        instantCheckRefusal(e_.inv, !e_.lines.empty(), InvoiceMOD().ReconcilePO != 0, instantCheckRight(), title);
    if (!refusal.empty()) {
      if (GLO.AudibleBeeps && title == "No Amount Entered") ui::beep();   // the one refusal that beeps
      ui::message(refusal, title, ui::Icon::Exclamation);
      return;
    }
    const int printed = e_.inv.InstantChecksPrinted;
    const bool yes =
        printed == 0
            ? ui::message("This will print a check in the amount shown at|the bottom of the screen.  Before printing the|"
                          "check, make sure all information on the screen|is correct.||Are you sure you wish to print the check now?",
                          "Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1
            : ui::message("This check has already been generated " + timesInWords(printed) + ".|" +
                              "If you choose to reprint this check, be sure to |void the existing check.||" +
                              "Are you sure you wish to reprint the check?",
                          "Re-Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1;
    if (!yes) return;
    WindowPrompts prompts;
    InstantCheckForm form;
    form.vendorName = shownVendor_.name;
    form.store = [this] {
      if (!store()) return false;
      request = ui::ChangeRecord;
      return true;
    };
    form.storeCount = [this, &prompts] { storeTradeEntry(prompts, e_); };
    form.shown = [this] {
      win["?HeaderGroup"].text("Invoice Header Information     (Proof Reference #" + std::to_string(e_.inv.InvoiceID) + ")");
      win.displayAll();
    };
    runInstantCheck(prompts, e_.inv, form);
  }

  // ---- job and accounts: a value not on file opens its lookup
  void jobTyped(bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    std::string job = rt::clip(e_.inv.JobID.str());
    if (!lookup && job.empty()) {
      jobName_.clear();
      win.displayAll();
      return;
    }
    if (!lookup) {
      // a job number, or part of a job's name: the one job that matches, or the one picked
      job = chooseJob(job);
      if (job.empty()) {
        select("?APIB:JobID");
        return;
      }
      e_.inv.JobID = job;
    }
    jobName_ = jobName(job);
    if (lookup || !jobOnFile(job)) {
      JCH.clear();
      JCH.JobID = job;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEJCHEADER();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        if (!jobOnFile(e_.inv.JobID.str())) e_.inv.JobID = std::string(), jobName_.clear();   // nothing not on file is kept
        select("?APIB:JobID");
        win.displayAll();
        return;
      }
      e_.inv.JobID = JCH.JobID;
      jobName_ = rt::clip(JCH.JobName.str());
    }
    // closed and inactive jobs are refused; the job's important notes pop up
    std::string checked = e_.inv.JobID.str();
    WindowPrompts prompts;
    if (!jobAccepted(prompts, checked, JobUse::Invoice)) {
      e_.inv.JobID = checked;
      jobName_.clear();
      win.displayAll();
      select("?APIB:JobID");
      return;
    }
    invoices::showImportantNotes(prompts, NoteKind::Job, checked);
    win.displayAll();
  }
  template <std::size_t N>
  void accountTyped(rt::String<N>& field, const char* eq, bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    field = EDITACCOUNTNUM(field.str());   // as the chart of accounts writes it
    const std::string account = rt::clip(field.str());
    auto name = ledgerAccountName(account);
    if (lookup || (!account.empty() && !name)) {
      GLM.clear();
      GLM.Account = account;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        select(eq);
        return;
      }
      field = GLM.Account;
      name = ledgerAccountName(rt::clip(GLM.Account.str()));
    }
    if (std::string(eq) == "?APIB:CheckingAccount") accountDesc_ = name.value_or("");
    win.displayAll();
  }

  // ---- header fields
  void payTypeChanged() {
    e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
    if (!acceptingAll()) applyPayDefaults();
    showPayFields();
    win.displayAll();
  }
  // The payment fields a pay type brings: an open invoice has no account, check number or paid
  // date; a hand check the batch's (or company's) checking account in place of a card; a card
  // payment a card account and "Card".
  void applyPayDefaults() {
    APInvBRecord& i = e_.inv;
    if (i.PrePaid == 0) {
      i.CheckingAccount = "";
      i.CheckNo = "";
      i.PaidDate = 0;
    } else if (i.PrePaid == 1) {
      if (rt::clip(i.CheckNo.str()) == "Card" || rt::clip(i.CheckingAccount.str()).empty()) {
        i.CheckingAccount = rt::clip(batch_.CheckingAccount.str()).empty() ? sys_.DefaultCheckingAccount : batch_.CheckingAccount;
        if (rt::clip(i.CheckNo.str()) == "Card") i.CheckNo = "";
      }
    } else if (i.PrePaid == 2 && rt::clip(i.CheckNo.str()) != "Card") {
      APVendorRecord v;
      const std::string vendorCard = readVendor(i.VendorID, v) ? v.DefaultCreditCard.str() : std::string();
      i.CheckingAccount = cardAccountFor(i.CheckingAccount.str(), batch_.CreditCardAccount.str(), vendorCard).value_or("");
      i.CheckNo = "Card";
    }
    if (i.PrePaid && i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
    accountDesc_ = i.PrePaid ? ledgerAccountName(rt::clip(i.CheckingAccount.str())).value_or("") : "";
  }
  void showPayFields() {
    const bool paid = e_.inv.PrePaid != 0;
    for (const char* c : {"?PaidDateRow", "?APIB:PaidDate", "?POPCALENDAR:3", "?APIB:CheckNo", "?APIB:CheckingAccount",
                          "?CALLLOOKUP:CHECKNO", "?CALLLOOKUP:3", "?LOC:AccountDesc"})
      paid ? win[c].unhide() : win[c].hide();
    if (e_.inv.PrePaid == 2) win["?CALLLOOKUP:CHECKNO"].hide();   // a card payment has no check number to take
    setEntryPrompt(*this, "?APIB:CheckNo", e_.inv.PrePaid == 2 ? "Pay Type" : "Check No.");
    setEntryPrompt(*this, "?APIB:CheckingAccount", e_.inv.PrePaid == 2 ? "Card Acct" : "Checking Acct");
    e_.inv.HoldPayment ? win["?APIB:HoldReason"].unhide() : win["?APIB:HoldReason"].hide();
    if (!instantCheckRight() || e_.inv.PrePaid != 1) win["?PRINTCHECK"].hide();
    else win["?PRINTCHECK"].unhide();
  }
  void invoiceDateChanged() {
    if (acceptingAll()) return;
    if (e_.inv.InvoiceDate <= 0) e_.inv.InvoiceDate = rt::today();
    APVendorRecord v;
    if (readVendor(e_.inv.VendorID, v)) {
      setDueDate(e_.inv, v);
      setDiscountExpiry(e_.inv, v);
    }
    win.displayAll();
  }
  void provinceChanged() {
    if (acceptingAll()) return;
    const std::string p = rt::clip(e_.inv.PSTProvince.str());
    if (!p.empty() && !isPSTProvince(p)) {
      ui::message("\"" + p + "\" is not a province code.", "Missing Information", ui::Icon::Exclamation);
      select("?APIB:PSTProvince");
      return;
    }
    showProvincePercent();
    spread(Spread::PST);
  }
  // The tax fields by the company's mode: in GST mode the GST line, the PST province, its percent
  // and the PST amount; otherwise the sales tax alone. The tax button shows with what it would
  // compute: GST and PST in Canada, the vendor's sales tax rate elsewhere, or whenever the company
  // has a GST percent.
  void arrangeTaxFields() {
    const bool gst = gstMode();
    win["?GSTLINE"].hide(!gst);
    win["?PSTPROVINCELINE"].hide(!gst);
    win["?APIB:PSTAmount"].hide(!gst);
    win["?APIB:Tax"].hide(gst);
    auto percent = [](const rt::Decimal& p) { return rt::clip(rt::left(rt::format(p, "@n10.3"))) + "%"; };
    APVendorRecord v;
    const bool vendor = readVendor(e_.inv.VendorID, v);
    if (gst) {
      const std::string abbreviation = rt::clip(sys_.VATAbbreviation.str());
      win["?VATABBREVIATION"].text(abbreviation.empty() ? "GST" : abbreviation);
      gstPercentShown_ = percent(sys_.VATaxPercent.value());
      if (vendor && isPSTProvince(rt::upper(rt::clip(v.State.str())))) e_.inv.PSTProvince = rt::upper(rt::clip(v.State.str()));
    }
    showProvincePercent();
    const rt::Decimal vendorRate = vendor ? rt::Decimal::fromDouble(v.DefaultTax, 3) : rt::Decimal();
    bool button = sys_.VATaxPercent.value() != rt::Decimal();
    if (rt::clip(Country.str()) == "Canada") {
      const std::string p = rt::clip(e_.inv.PSTProvince.str());
      const rt::Decimal pst = p.empty() ? rt::Decimal() : pstPercent(p).value_or(rt::Decimal());
      win["?CALCTAX"].tip("Calculate GST at " + percent(sys_.VATaxPercent.value()) + "\nand PST at " + percent(pst));
      button = true;
    } else if (vendorRate != rt::Decimal()) {
      win["?CALCTAX"].tip("Calculate sales \ntax at " + percent(vendorRate));
      button = true;
    }
    win["?CALCTAX"].hide(!button);
    win.displayAll();
  }
  void showProvincePercent() {
    const std::string p = rt::clip(e_.inv.PSTProvince.str());
    auto pct = p.empty() ? std::nullopt : pstPercent(p);
    pstPercentShown_ = pct ? rt::clip(rt::format(*pct, "@n7.3")) + "%" : "";
  }
  void discountFromRateTyped() {
    if (acceptingAll()) return;
    e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
    showDiscount();
  }
  void rateFromDiscount() {
    if (acceptingAll()) return;
    const rt::Decimal base = e_.inv.ApprovedAmount.value() - e_.inv.NonDiscountable.value();
    discountRate_ = base == rt::Decimal() ? rt::Decimal()
                                          : rt::round(e_.inv.Discount.value() * rt::Decimal(100) / base, *rt::Decimal::parse("0.001"));
    showDiscount();
  }
  void showDiscount() {
    const bool any = e_.inv.Discount.value() != rt::Decimal();
    any ? win["?APIB:Discount:2"].unhide() : win["?APIB:Discount:2"].hide();
    win["?DISCOUNTTAB"].weight(any ? 700 : 400);
    win.displayAll();
  }
  bool gstMode() const { return sys_.VATaxPercent.value() != rt::Decimal() || rt::clip(Country.str()) == "Canada"; }
  void salesTaxTyped() {
    if (acceptingAll()) return;
    if (e_.inv.NonDiscountable.value() == rt::Decimal()) e_.inv.NonDiscountable = e_.inv.Tax.value();
    if (!gstMode()) spread(Spread::Tax);
    e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
    showDiscount();
  }
  void calcTax() {
    if (request == ui::ViewRecord) return;
    APVendorRecord v;
    readVendor(e_.inv.VendorID, v);
    const std::string p = rt::clip(e_.inv.PSTProvince.str());
    const rt::Decimal pst = p.empty() ? rt::Decimal() : pstPercent(p).value_or(rt::Decimal());
    if (!calculateTax(e_, gstMode(), sys_.VATaxPercent.value(), pst, rt::Decimal::fromDouble(v.DefaultTax, 3))) {
      ui::message("There are no taxable line items entered, so |no tax amount can be calculated.", "No Taxable Line Items",
                  ui::Icon::Information);
      return;
    }
    if (gstMode()) {
      spread(Spread::PST);
      select("?APIB:PSTAmount");
    } else {
      salesTaxTyped();
      select("?APIB:Tax");
    }
  }

  // ---- amounts
  void spread(Spread what) {
    if (acceptingAll()) return;
    if (!spreadOverLines(e_, what)) {
      auto [title, textShown] = noQualifyingLines(what);
      ui::message(textShown, title, ui::Icon::Information);
    }
    refresh();
  }
  void refresh() {
    reloadLines();
    win.displayAll();
  }
  void reloadLines() {
    rows_.clear();
    for (uint32_t n = 0; n < e_.lines.size(); ++n) rows_.push_back({n});
    src_.reset();
    lines_->reset();
    win["?SENDTO:2"].disable(e_.lines.empty());
    win["?LINEITEMTAB"].weight(e_.lines.empty() ? 400 : 700);
    win["?DISCOUNTTAB"].weight(e_.inv.Discount.value() == rt::Decimal() ? 400 : 700);
  }

  // ---- lines: edited through the line form on the APDB buffer, kept here until OK
  void editLine(int req) {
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
  void deleteLine() {
    if (request == ui::ViewRecord || !lines_->fetchSelected() || cur_.at >= e_.lines.size()) return;
    if (ui::message("Are you sure you want to delete the highlighted line?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    if (cur_.at < e_.lineSerials.size()) e_.lineSerials.erase(e_.lineSerials.begin() + cur_.at);
    e_.lines.erase(e_.lines.begin() + cur_.at);
    afterLinesChanged();
  }
  void afterLinesChanged() {
    const bool canada = rt::clip(Country.str()) == "Canada";
    if (!canada && e_.inv.Tax.value() != rt::Decimal()) spreadOverLines(e_, Spread::Tax);
    if (canada && e_.inv.PSTAmount.value() != rt::Decimal()) spreadOverLines(e_, Spread::PST);
    if (e_.inv.Freight.value() != rt::Decimal()) spreadOverLines(e_, Spread::Shipping);
    spreadOverLines(e_, canada ? Spread::PST : Spread::Tax);
    refresh();
  }

  // ---- OK
  // The invoice stored with every check of OK (OK and Print Check); false leaves the form as it is.
  bool store() {
    if (!acceptAll()) return false;
    e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
    WindowPrompts prompts;
    if (auto back = checkBeforeSave(prompts, e_, batch_, InvoiceMOD().ReconcilePO != 0)) {
      if (!back->empty()) select(*back);
      win.displayAll();
      return false;
    }
    if (!e_.po) totalsFromLines(e_);
    if (!storeTradeEntry(prompts, e_)) return false;
    if (!e_.attach.empty() || !e_.detach.empty())
      applyAttachments(e_, shownVendor_.name, attachmentFolder(sys_),
                       attachmentCaptionSetting());
    return true;
  }
  void ok() {
    if (request == ui::ViewRecord) {
      close(ui::RequestCompleted);
      return;
    }
    if (!store()) return;
    auto& m = InvoiceMOD();
    m.LastVendorID = e_.inv.VendorID;
    m.LastVendorName = shownVendor_.name;
    if (m.RememberJob) m.LastJobID = e_.inv.JobID, m.LastJobName = "";
    else m.LastJobID = "", m.LastJobName = "";
    APVendorRecord v;
    if (m.RepeatPayType && readVendor(e_.inv.VendorID, v) && v.DefaultPayType == 0) m.LastPayType = e_.inv.PrePaid;
    m.LastInvoiceDate = e_.inv.InvoiceDate;
    APIB = e_.inv;
    furniture().RememberSaved();
    if (request == ui::InsertRecord && batch_.Reinsert) {   // a batch insert goes on with the next invoice
      sayInvoiceSaved(*this, e_.inv, shownVendor_.name);
      e_ = TradeEntry();
      notes_->clearTags();
      prime();
      savedDescription_ = e_.inv.Description.str();
      reloadLines();
      atts_->reload();
      notes_->reload();
      win.displayAll();
      select("?ENTEREDVENDOR");
      saved_ = true;
      return;
    }
    close(ui::RequestCompleted);
  }

  TradeEntry e_;
  SystemsRecord sys_;
  APBatchRecord batch_;
  VendorShown shownVendor_;
  std::string enteredVendor_, payType_, pstPercentShown_, gstPercentShown_, jobName_, accountDesc_;
  rt::Decimal discountRate_, retentionRate_;
  bool saved_ = false;
  uint8_t wizard_ = 0;
  std::string pickedVendor_, savedDescription_, designedFormat_;
  VendorList vendorList_ = VendorList::Current;
  int step_ = 1;
  std::unique_ptr<HeldAttachments> atts_;
  uint8_t markAll_ = 0;
  std::unique_ptr<HeldNotes> notes_;
  std::map<uint32_t, rt::Decimal> notReceived_;   // of the order's lines, by DetailID
  std::vector<LineRow> poRows_;
  LineRow poCur_;
  ui::VectorSource<LineRow> poSrc_{poRows_, poCur_};
  std::unique_ptr<ui::Browse> poList_;
  std::vector<LineRow> rows_;
  LineRow cur_;
  ui::VectorSource<LineRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> lines_;
};

}  // namespace

void UpdateAPInv() {
  TradeInvoiceForm form(GlobalRequest);
  form.Run();
  GlobalResponse = form.response;
  InvoiceMOD().LastVendorID = 0;   // the next run of the form starts with no vendor
}

}  // namespace twkap
