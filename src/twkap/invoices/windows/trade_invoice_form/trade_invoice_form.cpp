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
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"

namespace twkap::trade_invoice_form {

TradeInvoiceForm::TradeInvoiceForm(int req) : ModuleWindow("Trade Invoice Entry", "UpdateAPInv") {
  request = req;
  APInvBRecord& i = e_.inv;
  win.row();
  win.group("?VendorGroup", "Vendor Information");
  win.row("", "Vendor # (or name)");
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
  dateWithCalendar(win, "", "Invoice Date", "?APIB:InvoiceDate", ui::use(i.InvoiceDate, "@d2b"), "?POPCALENDAR");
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

ui::Level TradeInvoiceForm::Init() {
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
ui::Level TradeInvoiceForm::TakeEvent() {
  if (event() == ui::Event::DroppedDown && field("?LOCALVENDORNAME") && vendorList_ != VendorList::All) {
    win.busy(true);
    const auto& all = vendorNames(InvoiceMOD().ListActiveVendors != 0, InvoiceMOD().ListInactiveVendors != 0);
    fillVendorList(all, VendorList::All);
    win.busy(false);
    return ui::Level::Notify;
  }
  return ModuleWindow::TakeEvent();
}

ui::Level TradeInvoiceForm::TakeWindowEvent() {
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

ui::Level TradeInvoiceForm::TakeNewSelection() {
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

ui::Level TradeInvoiceForm::Kill() {
  if (PreserveWindowLocations && isOpen()) saveListFormat("UpdateAPInv", listFormat(*lines_));
  keepWizardSetting("APTradeInvEntryWizard", wizard_ != 0);
  ReportFilter = "";
  return ModuleWindow::Kill();
}

rt::Decimal TradeInvoiceForm::taxShipping(const APDetBRecord& l) { return l.TaxAmount.value() + l.FreightAmount.value(); }

// ---- a new invoice's defaults
void TradeInvoiceForm::prime() {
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

void TradeInvoiceForm::setWizardMode() {
  const bool on = wizard_ != 0;
  showWizardButtons(*this, on);
  if (on) return showWizardStep();
  for (const char* g : {"?OK", "?VendorGroup", "?HeaderGroup", "?Sheet", "?TOTALGROUP"}) win[g].enable();
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TOTALGROUP"}) win[g].weight(400);
}

void TradeInvoiceForm::showWizardStep() {
  const auto areas = {"?VendorGroup", "?HeaderGroup", "?Sheet", "?TOTALGROUP"};
  showWizardAreas(*this, areas, step_, "?Sheet");
  if (request == ui::ViewRecord || InvoiceMOD().ReconcilePO) win["?VendorGroup"].disable();
  enableWizardButtons(*this, step_, kLastStep, true);
  select(step_ == 1 ? "?ENTEREDVENDOR" : step_ == 2 ? "?APIB:InvoiceNo" : step_ == 3 ? "?Sheet" : "?APIB:Tax");
  // the first line of a new invoice is asked for when its tab comes up empty
  if (step_ == 3 && !InvoiceMOD().ReconcilePO && e_.lines.empty() && request != ui::ViewRecord) press("?AddLine");
}

// ---- notes, kept in the entry until the invoice is saved
std::string TradeInvoiceForm::notesHeading() const {
  return "Notes for Invoice " + rt::clip(e_.inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(e_.inv.VendorID) + ") " +
         shownVendor_.name;
}

void TradeInvoiceForm::refresh() {
  reloadLines();
  win.displayAll();
}

// ---- OK
// The invoice stored with every check of OK (OK and Print Check); false leaves the form as it is.
bool TradeInvoiceForm::store() {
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

void TradeInvoiceForm::ok() {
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

}  // namespace twkap::trade_invoice_form

namespace twkap {

void UpdateAPInv() {
  trade_invoice_form::TradeInvoiceForm form(GlobalRequest);
  form.Run();
  GlobalResponse = form.response;
  InvoiceMOD().LastVendorID = 0;   // the next run of the form starts with no vendor
}

}  // namespace twkap
