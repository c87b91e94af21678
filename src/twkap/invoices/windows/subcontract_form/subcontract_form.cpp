// "Subcontract Invoice Entry": the form over one subcontract invoice of a batch. The invoice, its
// notes and the files to attach are held in the form while the user works; nothing reaches the
// batch files until OK stores them in one unit of work, so Cancel leaves the batch as it was.
#include "twkap/shared/job_ids.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include <algorithm>
#include <memory>
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/keys.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/invoices/windows/subcontract_form/subcontract_form.h"

namespace twkap::subcontract_form {

SubcontractForm::SubcontractForm(int req) : InvoiceFrame("Subcontract Invoice Entry", "UpdateAPSubInvoice", req, "APSubInvEntryWizard") {
  attachmentsTab_ = kAttachmentsTab;
  add(makeHeldAttachmentsPart(*this, "?AttachmentsTab", "&Attachments",
                              HeldAttachments::Controls{"?ImageList", "?AttachmentsTab", "?Image", "?ATTACHMENTCLICKREGION", "?Sheet",
                                                        "?INSERTIMAGE", "?DELETEIMAGE", "?OPENIMAGE"}));
  add(makeHeldNotesPart(
      *this, "?NotesTab", "&Notes",
      HeldNotes::Controls{"?NoteList", "?NotesTab", "?SENDTO:NOTE", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE", "?TAG:NOTE",
                          "?TAGALL:NOTE", "?UNTAGALL:NOTE", "?PRINT:NOTE", "Heading", 38, 255},
      [this] {
        win.buttons();
        win.button("?INSERT:NOTE", "&Add");
        win.button("?CHANGE:NOTE", "&Change");
        win.button("?DELETE:NOTE", "&Delete");
        win.button("?TAG:NOTE", "&Tag");
        win.button("?TAGALL:NOTE", "tag &All");
        win.button("?UNTAGALL:NOTE", "&Untag all");
        win.button("?PRINT:NOTE", "Print");
        win.button("?SENDTO:NOTE", "Send To", "Send List Contents to...");
        win.end();
      },
      [this] {
        return "Notes for Invoice " + rt::clip(e_.inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(e_.inv.VendorID) + ") " +
               localVendorName_;
      },
      "?TAG:NOTE", 1));
  APInvBRecord& i = e_.inv;
  auto& t = b_.totals;
  win.row();
  win.group("?VendorGroup", "Vendor Information");
  win.row("", "Job ID");
  win.prompt("?RequiredJob", "*");
  win.entry("?APIB:JobID", "", text(i.JobID)).upper();
  win.button("?CALLLOOKUP:JOB", "...", "Select a job").width(16);
  win.string("?TempJobName", ui::use(jobName_, "@s35"));
  win.end();
  win.row("", "Cost Code");
  win.prompt("?RequiredCostCode", "*");
  win.entry("?APIB:CostCode", "", text(i.CostCode)).upper();
  win.button("?CALLLOOKUP:COST", "...", "Select a cost code").width(16);
  win.string("?TempCostCodeDesc", ui::use(costCodeDesc_, "@s35"));
  win.end();
  win.row("?ChangeOrderRow", "Change Order");
  win.entry("?APIB:ChangeOrder", "", text(i.ChangeOrder)).upper();
  win.button("?CALLLOOKUP:CO", "...", "Select a change order").width(16);
  win.string("?ChangeOrderDescription", ui::use(changeOrderDesc_, "@s30"));
  win.end();
  win.row("", "Subcontractor");
  win.prompt("?RequiredVendor", "*");
  win.entry("?APIB:VendorID", "", ui::use(enteredVendor_, "@s10"));
  win.button("?CALLLOOKUP:VENDOR", "...", "Select a vendor").width(16);
  win.dropList("?LocalVendorName", "", ui::use(localVendorName_, "@s50"));
  win.end();
  win.row();
  win.button("?VENDORINFO", "&More Info");
  win.button("?REMITTO", "Remit To Location");
  win.button("?ENVELOPE", "Envelope / Label");
  win.end();
  win.end();

  win.group("?HeaderGroup", "Invoice Header Information");
  win.row();
  win.entry("?APIB:PurchaseOrderID", "PO Number", text(i.PurchaseOrderID)).upper();
  win.entry("?APIB:InvoiceNo", "Inv. Number", text(i.InvoiceNo));
  win.end();
  win.row("", "SP Account");
  win.entry("?APIB:SPAccount", "", text(i.SPAccount)).tip("Subcontracts Payable Account");
  win.button("?CALLLOOKUP:SP", "...", "Select an account").width(16);
  win.end();
  win.row();
  win.prompt("?RequiredInvoiceDate", "*");
  win.entry("?APIB:InvoiceDate", "Invoice Date", ui::use(i.InvoiceDate, "@d2b"));
  win.entry("?APIB:DueDate", "Due Date", ui::use(i.DueDate, "@d2b"));
  win.entry("?APIB:PaidDate", "Paid Date", ui::use(i.PaidDate, "@d2b"));
  win.end();
  win.option("?APIB:PrePaid", "", ui::use(payType_, "@s1"));
  win.radio("?PayOpen", "Open", "0");
  win.radio("?PayHand", "Paid by Handcheck", "1");
  win.radio("?PayCard", "Paid by Credit Card", "2");
  win.end();
  win.row();
  win.entry("?APIB:CheckNo", "Check No.", text(i.CheckNo));
  win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number").width(16);
  win.button("?PRINTCHECK", "Print Check");
  win.end();
  win.row();
  win.entry("?APIB:CheckingAccount", "Checking Acct", text(i.CheckingAccount));
  win.button("?CALLLOOKUP:CHECKING", "...", "Select an account").width(16);
  win.string("?LOC:AccountDesc", ui::use(accountDesc_, "@s30"));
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
  win.tab("?BillingTab", "&Billing Info");
  // the grid: amount, percent and quantity columns
  auto amount = [this](const char* eq, rt::Decimal& v, bool readOnly) {
    ui::Control& c = win.entry(eq, "", ui::use(v, "@n-15.2")).width(62);
    if (readOnly) c.readOnly();
  };
  auto percent = [this](const char* eq, rt::Decimal& v, bool readOnly) {
    ui::Control& c = win.entry(eq, "", ui::use(v, "@n-10.2")).width(40);
    if (readOnly) c.readOnly();
  };
  auto noPercent = [this] { win.prompt("", "").width(40); };
  win.row("", " ");
  win.prompt("?AmountHead", "Amount").width(62);
  win.prompt("?PercentHead", "Percent").width(40);
  win.prompt("?QuantityHead", "Quantity").width(62);
  win.end();
  win.row("?RowOriginalEstimate", "Original Estimate");
  amount("?OriginalBudget", b_.contract.originalBudget, true);
  noPercent();
  amount("?OriginalUnitBudget", b_.contract.originalUnitBudget, true);
  win.end();
  win.row("?RowOriginalContract", "Original Contract");
  amount("?OriginalContract", b_.contract.originalContract, true);
  noPercent();
  amount("?OriginalQuantity", b_.contract.originalQuantity, true);
  win.end();
  win.row("?RowChangeOrders", "Change Orders");
  amount("?ChangeOrders", b_.contract.changeOrders, true);
  noPercent();
  amount("?ChangeOrderUnits", b_.contract.changeOrderUnits, true);
  win.end();
  win.row("?RowCurrentContract", "Current Contract");
  amount("?CurrentBudget", b_.contract.currentBudget, true);
  noPercent();
  amount("?CurrentUnitBudget", b_.contract.currentUnitBudget, true);
  win.end();
  win.row("", "Billed To Date");
  amount("?BilledToDate", b_.billedToDate, false);
  percent("?BilledToDatePercent", b_.billedToDatePercent, false);
  amount("?BilledToDateQuantity", b_.billedToDateQuantity, false);
  win.end();
  win.row("", "Prior Billings");
  amount("?PriorBillingAmount", b_.contract.priorBillingAmount, true);
  percent("?PriorBillingPercent", b_.contract.priorBillingPercent, true);
  amount("?UnitsToDate", b_.contract.unitsToDate, true);
  win.end();
  win.row("", "This Invoice");
  amount("?ThisInvoiceAmount", t.thisInvoiceAmount, false);
  percent("?ThisInvoicePercent", b_.thisInvoicePercent, false);
  win.entry("?APIB:Quantity", "", ui::use(i.Quantity, "@n-15.2")).width(62);
  win.end();
  win.row("", "(less) Retention");
  win.entry("?APIB:Retention", "", ui::use(i.Retention, "@n-15.2")).width(62);
  percent("?RetentionRate", b_.retentionRate, false);
  win.end();
  win.row("", "Retained to-Date:");
  amount("?RetainedAmount", b_.retained, true);
  win.button("?VIEWSUBCONTRACT", "View Subcontract Information");
  win.end();
  win.end();
  win.tab("?BackchargeTab", "B&ackcharges");
  win.group("?StandardBackcharge", "Standard Backcharge");
  win.dropList("?APIB:BackChargeAccountType", "Type", text(i.BackChargeAccountType)).items({"None", "Job", "G/L Account"});
  win.row("?BackChargeAccountRow", "Account");
  win.entry("?BackChargeAccount", "", ui::use(bc_.account, "@s12"));
  win.button("?CALLLOOKUP:BCACCOUNT", "...", "Select an account").width(16);
  win.end();
  win.row("?BackChargeJobRow", "Job");
  win.entry("?BackChargeJob", "", ui::use(bc_.job, "@s10")).upper();
  win.button("?CALLLOOKUP:BCJOB", "...", "Select a job").width(16);
  win.end();
  win.row("?BackChargeCostCodeRow", "Cost Code");
  win.entry("?BackChargeCostCode", "", ui::use(bc_.costCode, "@s14")).upper();
  win.button("?CALLLOOKUP:BCCOST", "...", "Select a cost code").width(16);
  win.end();
  win.entry("?APIB:BackCharged", "Amount", ui::use(i.BackCharged, "@n-15.2"));
  win.end();
  win.group("?InsuranceSurcharge", "Insurance Surcharge");
  win.entry("?InsBackchargeRate", "Rate", ui::use(t.insuranceRate, "@n-10.2"));
  win.entry("?APIB:WCSurchargeAmount", "Amount", ui::use(i.WCSurchargeAmount, "@n-15.2"));
  win.end();
  win.end();
  win.tab("?DiscountTab", "&Discount");
  win.entry("?APIB:NonDiscountable", "Not Discountable", ui::use(i.NonDiscountable, "@n-15.2"));
  win.entry("?DiscountRate", "Rate", ui::use(t.discountRate, "@n-10.3"));
  win.entry("?APIB:Discount", "Amount", ui::use(i.Discount, "@n-15.2"));
  win.entry("?APIB:DiscountExpires", "Expires", ui::use(i.DiscountExpires, "@d2b"));
  win.end();
  win.tab("?InsuranceTab", "&Insurance");
  insurance_ = std::make_unique<VendorInsurance>(*this, VendorInsurance::Controls{"?WCompLine", "?LiabLine", "?InsuranceList"});
  win.end();
  build(0, parts());
  win.end();

  win.group("?TotalsGroup", "Invoice Totals");
  win.entry("?GrossAmount", "Gross", ui::use(t.gross, "@n-15.2")).readOnly().width(62);
  win.entry("?APIB:Retention:2", "(less) Retention", ui::use(i.Retention, "@n-15.2")).readOnly().width(62);
  win.entry("?Backcharges", "(less) Backcharges", ui::use(t.backcharges, "@n-15.2")).readOnly().width(62);
  win.entry("?NetAmount", "Net Amount", ui::use(t.net, "@n-15.2")).readOnly().width(62);
  win.entry("?APIB:Discount:2", "Discount", ui::use(i.Discount, "@n-15.2")).readOnly().width(62);
  win.end();
  win.end();

  win.row();
  win.check("?APIB:OneCheck", "During Check Printing, Print a Separate Check for This Invoice", ui::use(i.OneCheck, "@n1"));
  win.end();
  invoiceButtonRow(*this, wizard_, true, "&Cancel");

  lists();
  connect();
  wire();
}

ui::Level SubcontractForm::Init() {
  if (!openInvoice(loadSubcontractEntry)) return ui::Level::Notify;
  const bool insert = request == ui::InsertRecord;
  if (insert) {
    prime();
  } else {
    APVendorRecord v;
    if (readVendor(e_.inv.VendorID, v)) {
      localVendorName_ = rt::clip(v.VendorName.str());
      rememberVendor(v.VendorID, localVendorName_);
    }
    enteredVendor_ = e_.inv.VendorID ? std::to_string(e_.inv.VendorID) : "";
    bc_ = splitBackchargeAccount(e_.inv, JobIDLen, CostCodeLen);
    openingFigures(b_, e_.inv);
  }
  describe();
  payType_ = std::to_string(e_.inv.PrePaid);
  win.title(std::string(insert ? "Adding a Subcontract Invoice" : request == ui::ChangeRecord ? "Changing a Subcontract Invoice"
                                                                                               : "View Record") +
            " in Batch (" + std::to_string(batch_.BatchID) + ") " + rt::clip(batch_.Description.str()));
  showProofReference();
  ReportFilter = "Invoice Entry";
  const ui::Level l = InvoiceFrame::Init();
  for (const char* f : {"?APIB:JobID", "?APIB:CostCode", "?APIB:ChangeOrder", "?APIB:VendorID", "?APIB:CheckingAccount",
                        "?APIB:CheckNo", "?BackChargeAccount", "?BackChargeJob", "?BackChargeCostCode"})
    win[f].alert(ui::F2Key);
  win.alert(ui::F10Key);
  win["?APIB:BackChargeAccountType"].alert(kKeypad9).alert(kKeypad6);
  win["?ChangeOrderRow"].hide(!sys_.UseChangeOrders && !e_.inv.ChangeOrderID);
  showPayFields();
  showBackchargeFields();
  showChangeOrderRows();
  win["?APIB:Discount:2"].hide(isZero(e_.inv.Discount.value()));
  loadVendorChoices();
  reloadInsurance();
  derive();
  Reset(false);
  wizard_ = wizardSetting("APSubInvEntryWizard");
  step_ = 1;
  setWizardMode();
  win.displayAll();
  return l;
}

// F10 is OK.
ui::Level SubcontractForm::TakeWindowEvent() {
  if (event() == ui::Event::AlertKey && keyCode() == ui::F10Key) {
    press("?OK");
    return ui::Level::Notify;
  }
  return InvoiceFrame::TakeWindowEvent();
}

// A field gets the focus: the defaults it proposes.
ui::Level SubcontractForm::TakeSelected() {
  APInvBRecord& i = e_.inv;
  if (request != ui::ViewRecord) {
    if (field("?APIB:CostCode")) {
      if (rt::clip(i.JobID.str()).empty()) select("?APIB:JobID");
      JobField = i.JobID.str();
      ReportFilter = "UpdateAPSubInv";
    } else if (field("?APIB:InvoiceDate")) {
      if (i.InvoiceDate <= 0) i.InvoiceDate = rt::today();
      if (APVendorRecord v; readVendor(i.VendorID, v)) setDiscountExpiry(i, v);
      win.displayAll();
    } else if (field("?APIB:DueDate")) {
      if (APVendorRecord v; i.DueDate <= 0 && readVendor(i.VendorID, v)) setDueDate(i, v);
      win.displayAll();
    } else if (field("?APIB:PaidDate")) {
      if (i.PaidDate <= 0) i.PaidDate = rt::today();
      win.displayAll();
    } else if (field("?APIB:CheckingAccount")) {
      if (rt::clip(i.CheckingAccount.str()).empty()) i.CheckingAccount = sys_.DefaultCheckingAccount;
      win.displayAll();
    } else if (field("?BackChargeCostCode")) {
      if (rt::clip(bc_.job).empty()) select("?BackChargeJob");
    }
  }
  return InvoiceFrame::TakeSelected();
}

// The captions of the tabs that hold something are bold.
void SubcontractForm::Reset(bool force) {
  if (acceptingAll()) return;
  InvoiceFrame::Reset(force);
  const APInvBRecord& i = e_.inv;
  win["?BackchargeTab"].weight(!isZero(i.BackCharged.value()) || !isZero(i.WCSurchargeAmount.value()) ? 700 : 400);
  win["?DiscountTab"].weight(!isZero(i.Discount.value()) ? 700 : 400);
  win["?InsuranceTab"].weight(insurance_->surcharged() ? 700 : 400);
  win["?AttachmentsTab"].weight(atts_ && !atts_->empty() ? 700 : 400);
  win["?NotesTab"].weight(e_.notes.empty() ? 400 : 700);
}

ui::Level SubcontractForm::Kill() {
  InvoiceMOD().LastSubJobID = "";
  TagQue2.free();
  return InvoiceFrame::Kill();
}

void SubcontractForm::reloadInsurance() { insurance_->reload(e_.inv.VendorID); }

// ---- the controls' actions -----------------------------------------------------------------------
void SubcontractForm::connect() {
  cancelButton("?Cancel");
  onAccepted("?OK", [this] { ok(); });
  onAccepted("?Help", [this] { furniture().help().Show(); });
  onAccepted("?ENTRYWIZARD", [this] { setWizardMode(); });
  wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
  // the contract
  onAccepted("?APIB:JobID", [this] { jobTyped(false); });
  onAccepted("?CALLLOOKUP:JOB", [this] { jobTyped(true); });
  onAccepted("?APIB:CostCode", [this] { costCodeTyped(false); });
  onAccepted("?CALLLOOKUP:COST", [this] { costCodeTyped(true); });
  onAccepted("?APIB:ChangeOrder", [this] { changeOrderTyped(); });
  onAccepted("?CALLLOOKUP:CO", [this] { lookupChangeOrder(); });
  onAccepted("?APIB:VendorID", [this] { vendorTyped(false); });
  onAccepted("?CALLLOOKUP:VENDOR", [this] { vendorTyped(true); });
  onAccepted("?LocalVendorName", [this] { vendorChosen(); });
  onAccepted("?VENDORINFO", [this] {
    if (readVendor(e_.inv.VendorID, APV)) ViewVendorInfo();
  });
  onAccepted("?REMITTO", [this] { changeRemitTo(*this, e_.inv); });
  onAccepted("?ENVELOPE", [this] {
    if (APVendorRecord v; readVendor(e_.inv.VendorID, v)) printVendorEnvelope(v);
  });
  // billing
  const std::pair<const char*, BillingEntry> entries[] = {
      {"?BilledToDate", BillingEntry::BilledToDateAmount},      {"?BilledToDatePercent", BillingEntry::BilledToDatePercent},
      {"?BilledToDateQuantity", BillingEntry::BilledToDateQuantity}, {"?ThisInvoiceAmount", BillingEntry::ThisInvoiceAmount},
      {"?ThisInvoicePercent", BillingEntry::ThisInvoicePercent}, {"?APIB:Quantity", BillingEntry::ThisInvoiceQuantity},
      {"?APIB:Retention", BillingEntry::RetentionAmount},        {"?RetentionRate", BillingEntry::RetentionRate},
  };
  for (auto [eq, entry] : entries)
    onAccepted(eq, [this, entry] {
      if (acceptingAll() || request == ui::ViewRecord) return;
      billingEntered(entry, b_, e_.inv);
      showDiscount();
    });
  onAccepted("?VIEWSUBCONTRACT", [this] { viewSubcontract(); });
  // backcharges, surcharge, discount
  onAccepted("?APIB:BackChargeAccountType", [this] {
    showBackchargeFields();
    if (rt::clip(e_.inv.BackChargeAccountType.str()) == "None") e_.inv.BackCharged = 0;
    setBackchargeAccount(e_.inv, bc_);
    if (!acceptingAll()) recalc();
  });
  onAccepted("?BackChargeAccount", [this] { backchargeAccount(false); });
  onAccepted("?CALLLOOKUP:BCACCOUNT", [this] { backchargeAccount(true); });
  onAccepted("?BackChargeJob", [this] { backchargeJob(false); });
  onAccepted("?CALLLOOKUP:BCJOB", [this] { backchargeJob(true); });
  onAccepted("?BackChargeCostCode", [this] { backchargeCostCode(false); });
  onAccepted("?CALLLOOKUP:BCCOST", [this] { backchargeCostCode(true); });
  onAccepted("?APIB:BackCharged", [this] {
    if (!acceptingAll()) recalc();
  });
  onAccepted("?APIB:WCSurchargeAmount", [this] {
    if (acceptingAll()) return;
    surchargeAmountEntered(b_, e_.inv);
    showDiscount();
  });
  onAccepted("?InsBackchargeRate", [this] {
    if (!acceptingAll()) recalc();
  });
  onAccepted("?DiscountRate", [this] {
    if (acceptingAll()) return;
    discountRateEntered(b_, e_.inv);
    showDiscount();
  });
  onAccepted("?APIB:Discount", [this] {
    if (acceptingAll()) return;
    discountAmountEntered(b_, e_.inv);
    showDiscount();
  });
  // header
  onAccepted("?APIB:InvoiceNo", [this] { invoiceNumberTyped(); });
  onAccepted("?APIB:SPAccount", [this] { accountTyped(e_.inv.SPAccount, "?APIB:SPAccount", "Subcontracts Payable", false); });
  onAccepted("?CALLLOOKUP:SP", [this] { accountTyped(e_.inv.SPAccount, "?APIB:SPAccount", "Subcontracts Payable", true); });
  onAccepted("?APIB:CheckingAccount", [this] { accountTyped(e_.inv.CheckingAccount, "?APIB:CheckingAccount", checkingFilter(), false); });
  onAccepted("?CALLLOOKUP:CHECKING", [this] { accountTyped(e_.inv.CheckingAccount, "?APIB:CheckingAccount", checkingFilter(), true); });
  onAccepted("?APIB:InvoiceDate", [this] { invoiceDateChanged(); });
  onAccepted("?APIB:HoldPayment", [this] { showPayFields(); });
  for (const char* p : {"?PayOpen", "?PayHand", "?PayCard", "?APIB:PrePaid"}) onAccepted(p, [this] { payTypeChanged(); });
  onAccepted("?APIB:CheckNo", [this] {
    if (!acceptingAll() && e_.inv.PrePaid == 1) refusePostedCheckNumber(*this, e_.inv, "?APIB:CheckNo");
  });
  onAccepted("?CALLLOOKUP:CHECKNO", [this] { assignNextCheckNumber(*this, e_.inv, "?APIB:CheckNo"); });
  onAccepted("?PRINTCHECK", [this] { printCheck(); });
  // F2 presses the field's lookup
  const std::pair<const char*, const char*> lookups[] = {
      {"?APIB:JobID", "?CALLLOOKUP:JOB"},       {"?APIB:CostCode", "?CALLLOOKUP:COST"},
      {"?APIB:ChangeOrder", "?CALLLOOKUP:CO"},  {"?APIB:VendorID", "?CALLLOOKUP:VENDOR"},
      {"?APIB:CheckingAccount", "?CALLLOOKUP:CHECKING"}, {"?APIB:CheckNo", "?CALLLOOKUP:CHECKNO"},
      {"?BackChargeAccount", "?CALLLOOKUP:BCACCOUNT"}, {"?BackChargeJob", "?CALLLOOKUP:BCJOB"},
      {"?BackChargeCostCode", "?CALLLOOKUP:BCCOST"},
  };
  for (auto [f, b] : lookups) onKey(f, ui::F2Key, [this, b = std::string(b)] { press(b); });
  // keypad 9 and 6 on the backcharge type choose "Job" and "G/L Account"
  for (auto [key, type] : {std::pair<int, const char*>{kKeypad9, "Job"}, {kKeypad6, "G/L Account"}})
    onKey("?APIB:BackChargeAccountType", key, [this, type] {
      e_.inv.BackChargeAccountType = type;
      win.displayAll();
      press("?APIB:BackChargeAccountType");
    });
}

// ---- a new invoice -------------------------------------------------------------------------------
void SubcontractForm::prime() {
  auto& m = InvoiceMOD();
  e_ = TradeEntry();
  e_.inv = primeSubcontractInvoice(batch_, m.LastSubJobID.str(), m.LastPayType, m.LastInvoiceDate);
  b_ = SubcontractBilling();
  bc_ = BackchargeTarget();
  assign_.reset();
  enteredVendor_.clear();
  localVendorName_.clear();
  accountDesc_.clear();
  if (notes_) notes_->clearTags();
  if (e_.inv.PrePaid) applyPayDefaults();
}

void SubcontractForm::describe() {
  jobName_ = jobName(e_.inv.JobID.str());
  const auto line = budgetLine(e_.inv.JobID.str(), e_.inv.CostCode.str());
  costCodeDesc_ = line ? rt::clip(line->Description.str()).substr(0, 35) : "";
  const ChangeOrderInfo co = changeOrderInfo(e_.inv.ChangeOrderID);
  changeOrderDesc_ = co.found ? co.description.substr(0, 30) : "";
  accountDesc_ = e_.inv.PrePaid ? ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("") : "";
}

// ---- wizard ------------------------------------------------------------------------------------------
void SubcontractForm::setWizardMode() {
  const bool on = wizard_ != 0;
  showWizardButtons(*this, on);
  for (const char* m : {"?RequiredJob", "?RequiredCostCode", "?RequiredVendor", "?RequiredInvoiceDate"}) win[m].hide(!on);
  if (on) return showWizardStep();
  for (const char* g : {"?OK", "?VendorGroup", "?HeaderGroup", "?Sheet", "?TotalsGroup"}) win[g].enable();
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TotalsGroup"}) win[g].weight(400);
  lockForView();
}

// A viewed invoice is shown, not changed: its lists still browse.
void SubcontractForm::lockForView() {
  if (request != ui::ViewRecord) return;
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?BillingTab", "?BackchargeTab", "?DiscountTab", "?OK",
                        "?INSERTIMAGE", "?DELETEIMAGE", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE"})
    win[g].disable();
  win["?OK"].hide();
}

void SubcontractForm::showWizardStep() {
  showWizardAreas(*this, {"?VendorGroup", "?HeaderGroup", "?Sheet", "?TotalsGroup"}, step_, "?Sheet");
  enableWizardButtons(*this, step_, kLastStep, request != ui::ViewRecord);
  select(step_ == 1 ? "?APIB:JobID" : step_ == 2 ? "?APIB:InvoiceNo" : step_ == 3 ? "?Sheet" : "?GrossAmount");
  lockForView();
}

void SubcontractForm::toStep(int step, const char* field) {
  if (wizard_ && step) {
    step_ = step;
    showWizardStep();
  }
  if (step == 3) win["?Sheet"].choose(kBillingTab);
  select(field);
}

// ---- OK ----------------------------------------------------------------------------------------------
void SubcontractForm::ok() {
  if (request == ui::ViewRecord) {
    close(ui::RequestCancelled);
    return;
  }
  if (!save()) return;
  if (request == ui::InsertRecord && batch_.Reinsert) {   // a batch insert goes on with the next invoice
    sayInvoiceSaved(*this, e_.inv, localVendorName_);
    prime();
    saveConfirmed_ = false;
    payType_ = std::to_string(e_.inv.PrePaid);
    describe();
    showPayFields();
    showBackchargeFields();
    showChangeOrderRows();
    derive();
    reloadInsurance();
    showProofReference();
    win["?APIB:Discount:2"].hide();
    if (wizard_) {
      step_ = 1;
      showWizardStep();
    }
    win.displayAll();
    select("?APIB:JobID");
    return;
  }
  close(ui::RequestCompleted);
}

// Every control accepted again, the checks of OK, then the invoice stored; false when refused.
bool SubcontractForm::save() {
  if (!acceptAll()) return false;
  e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
  setBackchargeAccount(e_.inv, bc_);
  const SaveRefusal r = checkSubcontractForSave(prompts_, e_.inv, b_, batch_, sys_);
  switch (r.field) {
    case SubcontractField::Job: toStep(r.wizardStep, "?APIB:JobID"); return false;
    case SubcontractField::InvoiceNo: toStep(r.wizardStep, "?APIB:InvoiceNo"); return false;
    case SubcontractField::CostCode: toStep(r.wizardStep, "?APIB:CostCode"); return false;
    case SubcontractField::Subcontractor: toStep(r.wizardStep, "?APIB:VendorID"); return false;
    case SubcontractField::ThisInvoice: toStep(r.wizardStep, "?ThisInvoiceAmount"); return false;
    case SubcontractField::PayType: toStep(r.wizardStep, "?APIB:PrePaid"); return false;
    case SubcontractField::Stay: return false;
    case SubcontractField::None: break;
  }
  // the budget line's subcontractor as agreed for this contract and this vendor
  std::optional<BudgetLineAssignment> assign;
  if (assign_ && assign_->vendorId == e_.inv.VendorID && assign_->job == rt::clip(e_.inv.JobID.str()) &&
      assign_->costCode == rt::clip(e_.inv.CostCode.str()))
    assign = assign_;
  if (!storeSubcontractEntry(prompts_, e_, sys_, assign)) return false;
  assign_.reset();
  saveConfirmed_ = true;
  if (!e_.attach.empty() || !e_.detach.empty()) {
    applyAttachments(e_, localVendorName_, attachmentFolder(sys_), attachmentCaptionSetting());
    atts_->reload();
  }
  auto& m = InvoiceMOD();
  APVendorRecord v;
  if (request == ui::InsertRecord && m.RepeatPayType && readVendor(e_.inv.VendorID, v) && v.DefaultPayType == 0)
    m.LastPayType = e_.inv.PrePaid;
  m.LastInvoiceDate = e_.inv.InvoiceDate;
  APIB = e_.inv;
  furniture().RememberSaved();
  return true;
}

}  // namespace twkap::subcontract_form

namespace twkap {

void UpdateAPSubInvoice() {
  subcontract_form::SubcontractForm form(GlobalRequest);
  form.Run();
  GlobalResponse = form.response;
}

}  // namespace twkap
