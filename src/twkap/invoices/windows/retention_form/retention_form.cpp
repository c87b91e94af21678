// "Retention Payment Invoice Entry": a subcontractor bills the retention held on its posted
// invoices of one contract; the release lines spread the amount over those invoices.
#include <memory>
#include <set>
#include <tuple>
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/services.h"
#include "twkap/invoices/retention_notes.h"
#include "twkap/invoices/windows/invoice_form/invoice_frame.h"
#include "twkap/invoices/windows/retention_form/retention_form.h"

namespace twkap::retention_form {

RetentionForm::RetentionForm(int req) : ModuleWindow("Retention Payment Invoice Entry", "UpdateAPRetInvoice") {
  request = req;
  auto& i = inv_;
  win.row();
  win.group("?VendorGroup", "Vendor Information");
  win.row("", "Job ID");
  win.prompt("?RequiredJob", "*");
  win.entry("?APIB:JOBID", "", text(i.JobID)).upper();
  win.button("?CALLJOBLOOKUP", "...");
  win.string("?JobName", ui::use(jobName_, "@s35"));
  win.end();
  win.row("", "Cost Code");
  win.prompt("?RequiredCostCode", "*");
  win.entry("?APIB:COSTCODE", "", text(i.CostCode)).upper();
  win.button("?CALLCOSTCODELOOKUP", "...", "Select a cost code").width(16);
  win.string("?CostCodeDescription", ui::use(costCodeDescription_, "@s35"));
  win.end();
  win.entry("?APIB:CHANGEORDER", "Change Order", text(i.ChangeOrder)).upper();
  win.row("", "Subcontractor #");
  win.string("?VendorName", ui::use(vendorName_, "@s40"));
  win.end();
  win.row();
  win.button("?VENDORINFO", "&More");
  win.button("?REMITTOADDRESS", "Remit To Location");
  win.end();
  win.end();
  win.group("?HeaderGroup", "Invoice Header Information");
  win.row();
  win.entry("?APIB:INVOICENO", "Inv. Number", text(i.InvoiceNo));
  win.check("?APIB:PREPAID", "Paid by Hand Check", ui::use(i.PrePaid, "@n1"));
  win.end();
  inv::dateWithCalendar(win, "", "Invoice Date", "?APIB:INVOICEDATE", ui::use(i.InvoiceDate, "@d2b"), "?POPCALENDAR",
                       "?RequiredInvoiceDate");
  inv::dateWithCalendar(win, "?DueDateRow", "Due Date", "?APIB:DUEDATE", ui::use(i.DueDate, "@d2b"), "?POPCALENDAR:2");
  win.row("?PaidRow", "");
  win.entry("?APIB:CHECKNO", "Check No.", text(i.CheckNo));
  win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number");
  win.entry("?APIB:CHECKINGACCOUNT", "Checking Acct", text(i.CheckingAccount)).upper();
  win.entry("?APIB:PAIDDATE", "Paid Date", ui::use(i.PaidDate, "@d2b"));
  win.button("?POPCALENDAR:3", "...", "Select a date");
  win.end();
  win.row("?HoldRow", "");
  win.check("?APIB:HOLDPAYMENT", "Hold Payment", ui::use(i.HoldPayment, "@n1"));
  win.entry("?APIB:HOLDREASON", "Reason", text(i.HoldReason));
  win.end();
  win.entry("?APIB:DESCRIPTION", "Description", text(i.Description));
  win.end();
  win.end();
  win.sheet("?Sheet");
  win.tab("?Tab:Payment", "Retention &Payment");
  // the contract's figures: amount, percent and quantity columns
  auto figure = [this](const char* eq, rt::Decimal& v, int width) { win.entry(eq, "", ui::use(v, width > 40 ? "@n-15.2" : "@n-10.2")).width(width).readOnly(); };
  auto noPercent = [this] { win.prompt("", "").width(40); };
  win.row("", " ");
  win.prompt("?AmountHead", "Amount").width(62);
  win.prompt("?PercentHead", "Percent").width(40);
  win.prompt("?QuantityHead", "Quantity").width(62);
  win.end();
  const std::tuple<const char*, const char*, const char*, rt::Decimal*, rt::Decimal*, const char*, rt::Decimal*> rows[] = {
      {"?RowOriginalEstimate", "Original Estimate", "?OriginalBudget", &figures_.originalBudget, nullptr, "?OriginalUnitBudget", &figures_.originalUnitBudget},
      {"?RowOriginalContract", "Original Contract", "?OriginalContract", &figures_.originalContract, nullptr, "?OriginalQuantity", &figures_.originalQuantity},
      {"?RowChangeOrders", "Change Orders", "?ChangeOrders", &figures_.changeOrders, nullptr, "?ChangeOrderUnits", &figures_.changeOrderUnits},
      {"?RowCurrentContract", "Current Contract", "?CurrentBudget", &figures_.currentBudget, nullptr, "?CurrentUnitBudget", &figures_.currentUnitBudget},
      {"?RowPriorBillings", "Prior Billings", "?PriorBillingAmount", &figures_.priorBillingAmount, &figures_.priorBillingPercent, "?UnitsToDate", &figures_.unitsToDate}};
  for (const auto& [row, caption, amountEq, amountV, percentV, quantityEq, quantityV] : rows) {
    win.row(row, caption);
    figure(amountEq, *amountV, 62);
    if (percentV) figure("?PriorBillingPercent", *percentV, 40);
    else noPercent();
    figure(quantityEq, *quantityV, 62);
    win.end();
  }
  win.row();
  win.entry("?RetainedAmount", "Retained to Date", ui::use(retained_, "@n-15.2")).readOnly();
  win.button("?VIEWSUBCONTRACT", "View Subcontract Information");
  win.end();
  win.row("", "Retention to be Paid");
  win.prompt("?RequiredAmount", "*");
  win.entry("?THISINVOICEAMOUNT", "", ui::use(amount_, "@n-15.2"));
  win.end();
  win.end();
  win.tab("?Tab:Released", "&Reconcile");
  win.list("?LIST");
  win.row();
  win.entry("?TotalRec", "Total Reconciled:", ui::use(totalRec_, "@n-15.2")).readOnly();
  win.entry("?TotalRetentionRemaining", "Retention Remaining", ui::use(totalRemaining_, "@n-15.2")).readOnly();
  win.end();
  win.row();
  win.button("?RECONCILE", "&Reconcile Highlighted Invoice");
  win.button("?APPORTIONPERCENT", "Apportion by Percent");
  win.button("?APPORTIONDATE", "Apportion Oldest First");
  win.end();
  win.end();
  win.tab("?Tab:Backcharges", "&Backcharges");
  win.group("?StandardBackcharge", "Standard Backcharge");
  win.dropList("?APIB:BACKCHARGEACCOUNTTYPE", "Type", text(i.BackChargeAccountType)).items({"None", "Job", "G/L Account"});
  win.row("?BackchargeAccountRow", "Account");
  win.entry("?BACKCHARGEACCOUNT", "", ui::use(backchargeAccount_, "@s12")).upper();
  win.button("?CALLLOOKUP:2", "...", "Select an account");
  win.end();
  win.row("?BackchargeJobRow", "Job");
  win.entry("?BACKCHARGEJOB", "", ui::use(backchargeJob_, "@s10")).upper();
  win.button("?CALLLOOKUP:3", "...", "Select a job");
  win.end();
  win.row("?BackchargeCostCodeRow", "Cost Code");
  win.entry("?BACKCHARGECOSTCODE", "", ui::use(backchargeCostCode_, "@s14")).upper();
  win.button("?CALLLOOKUP:4", "...", "Select a cost code");
  win.end();
  win.entry("?APIB:BACKCHARGED", "Amount", ui::use(i.BackCharged, "@n-15.2"));
  win.end();
  win.group("?InsuranceSurcharge", "Insurance Surcharge");
  win.entry("?APIB:WCSURCHARGEAMOUNT", "Amount", ui::use(i.WCSurchargeAmount, "@n-15.2"));
  win.end();
  win.end();
  win.tab("?Tab:Discount", "&Discount");
  win.entry("?APIB:NONDISCOUNTABLE", "Not Discountable", ui::use(i.NonDiscountable, "@n-15.2"));
  win.entry("?DISCOUNTRATE", "Rate", ui::use(discountRate_, "@n7.3"));
  win.entry("?APIB:DISCOUNT", "Amount", ui::use(i.Discount, "@n-15.2"));
  win.entry("?APIB:DISCOUNTEXPIRES", "Expires", ui::use(i.DiscountExpires, "@d2b"));
  win.end();
  win.tab("?Tab:Insurance", "&Insurance");
  insurance_ = std::make_unique<inv::VendorInsurance>(*this, inv::VendorInsurance::Controls{"?WCompLine", "?LiabLine", "?List:2"});
  win.end();
  win.tab("?Tab:Attachments", "Attachments");
  inv::attachmentsTabContents(*this, "?IMAGE", false);
  win.end();
  win.tab("?Tab:Notes", "Notes");
  win.list("?NoteList");
  win.row();
  win.button("?SENDTO", "Send List Contents to...");
  win.button("?PRINTNOTES", "Print");
  win.button("?DASTAG", "&Tag");
  win.button("?DASTAGALL", "Tag &all");
  win.button("?DASUNTAGALL", "&Untag all");
  win.button("?INSERT", "&Add");
  win.button("?CHANGE", "&Change");
  win.button("?DELETE", "&Delete");
  win.end();
  win.end();
  win.end();
  win.group("?TotalsGroup", "Invoice Totals");
  win.row();
  win.entry("?GrossAmount", "Gross", ui::use(amount_, "@n-15.2")).readOnly();
  win.entry("?Backcharges", "(less) Backcharges", ui::use(backcharges_, "@n-15.2")).readOnly();
  win.entry("?ApprovedAmount", "Net Amount", ui::use(i.ApprovedAmount, "@n-15.2")).readOnly();
  win.entry("?APIB:DISCOUNT:2", "Discount", ui::use(i.Discount, "@n-15.2")).readOnly();
  win.end();
  win.end();
  inv::invoiceButtonRow(*this, wizard_, false, "&Cancel");
  src_.field("RecInvNumber", [](const inv::ReleaseLine& l) { return l.invoiceNo; })
      .order("RecInvNumber")
      .identity([](const inv::ReleaseLine& l) { return int64_t(l.recInvId); });
  brw_ = std::make_unique<ui::Browse>(*this, win["?LIST"], src_);
  auto shown = [](std::function<std::string()> get) { return ui::use(std::move(get), [](const std::string&) { return true; }); };
  brw_->column("", "Invoice #", shown([this] { return cur_.invoiceNo.substr(0, 15); }), 70);
  brw_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(cur_.date), "@d2b"); }), 50);
  brw_->column("", "Gross", shown([this] { return money(cur_.gross); }), 60, ui::Align::Right);
  brw_->column("", "Retention", shown([this] { return money(cur_.remaining); }), 60, ui::Align::Right);
  brw_->column("APDB:AmtRec", "Reconciled", shown([this] { return money(cur_.amount); }), 60, ui::Align::Right).editable = true;
  brw_->column("", "", shown([] { return std::string(); }), 8);   // a blank last column takes the rest of the width
  brw_->onEdit([this](int, const std::string& typed) {
    std::string plain;
    for (char c : typed)
      if (c != ',' && c != '$' && c != ' ') plain += c;
    const auto v = rt::Decimal::parse(plain.empty() ? "0" : plain);
    if (!v) return false;
    for (auto& l : lines_)
      if (l.recInvId == cur_.recInvId) l.amount = v->rounded(2);
    refresh();
    return true;
  });
  noteSrc_.field("NOTE:Date", [](const NotesRecord& n) { return std::to_string(n.Date); })
      .order("NOTE:Date")
      .identity([](const NotesRecord& n) { return int64_t(n.RecordID); });
  notes_ = std::make_unique<ui::Browse>(*this, win["?NoteList"], noteSrc_);
  notes_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
  notes_->icons({"~Checkoff.ico", "~Checkon.ico"});
  notes_->onRow([this](ui::Row& r) { r.cells[0].icon = taggedNotes_.count(note_.RecordID) ? 2 : 1; });
  notes_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(note_.Date), "@d2b"); }), 50);
  notes_->column("", "Subject", shown([this] { return note_.Heading.str(); }), 80);
  notes_->column("", "Note", shown([this] { return note_.Note.str(); }), 200);
  imageSrc_.field("IMG:Caption", [](const ImagesRecord& r) { return r.Caption.str(); })
      .order("IMG:Caption")
      .identity([](const ImagesRecord& r) { return int64_t(r.RecordID); });
  images_ = std::make_unique<ui::Browse>(*this, win["?ImageList"], imageSrc_);
  images_->column("", "Caption", shown([this] { return image_.Caption.str(); }), 137);
  images_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(image_.FileDate), "@d2b"); }), 45);
  images_->column("", "Type", shown([this] { return image_.ImageType.str(); }), 40);
  onAccepted("?INSERTIMAGE", [this] {
    if (request == ui::ViewRecord) return;
    attach(inv::filesToAttach({}));
  });
  onAccepted("?DELETEIMAGE", [this] {
    if (request == ui::ViewRecord || !images_->fetchSelected()) return;
    if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    removeVendorAttachment(image_.RecordID, attachmentFolder(readCompanySettings()));
    loadImages();
  });
  onAccepted("?OPENIMAGE", [this] {
    if (!images_->fetchSelected()) return;
    inv::openAttachedFile(image_.FileName.str());
  });
  onAccepted("?ATTACHMENTCLICKREGION", [this] { press("?OPENIMAGE"); });
  onNewSelection("?ImageList", [this] { preview(); });
  onAccepted("?DASTAG", [this] {
    if (!notes_->fetchSelected()) return;
    if (!taggedNotes_.erase(note_.RecordID)) taggedNotes_.insert(note_.RecordID);
    notes_->reset();
  });
  onAccepted("?DASTAGALL", [this] {
    for (const auto& n : noteRows_) taggedNotes_.insert(n.RecordID);
    notes_->reset();
  });
  onAccepted("?DASUNTAGALL", [this] {
    taggedNotes_.clear();
    notes_->reset();
  });
  onAccepted("?PRINTNOTES", [this] {
    if (noteRows_.empty()) return;
    std::vector<bool> tags;
    for (const auto& n : noteRows_) tags.push_back(taggedNotes_.count(n.RecordID) > 0);
    printNotes("Invoice Notes", notesHeading(), notesToPrint(noteRows_, tags));
    GlobalRequest = GlobalResponse = 0;
  });
  onAccepted("?SENDTO", [this] { sendListContents(*notes_, notesHeading(), false); });
  onAccepted("?VENDORINFO", [this] {
    APVendorRecord v;
    if (!inv::readVendor(inv_.VendorID, v)) return;
    APV = v;
    ViewVendorInfo();
  });
  onAccepted("?REMITTOADDRESS", [this] { inv::changeRemitTo(*this, inv_); });
  onAccepted("?APIB:CHECKINGACCOUNT", [this] {
    if (acceptingAll() || request == ui::ViewRecord) return;
    inv_.CheckingAccount = inv::EDITACCOUNTNUM(inv_.CheckingAccount.str());
    const std::string account = rt::clip(inv_.CheckingAccount.str());
    if (account.empty() || accountOnFile(account)) return win["?APIB:CHECKINGACCOUNT"].display();
    GLM.clear();
    GLM.Account = account;
    GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    if (GlobalResponse != ui::RequestCompleted) return select("?APIB:CHECKINGACCOUNT");
    inv_.CheckingAccount = GLM.Account;
    win["?APIB:CHECKINGACCOUNT"].display();
  });
  onAccepted("?CALLLOOKUP:CHECKNO", [this] { inv::assignNextCheckNumber(*this, inv_, "?APIB:CHECKNO"); });
  onAccepted("?DISCOUNTRATE", [this] {
    if (acceptingAll()) return;
    inv_.Discount = inv::discountFromRate(inv_, discountRate_);
    showDiscount();
  });
  onAccepted("?APIB:NONDISCOUNTABLE", [this] {
    if (acceptingAll()) return;
    inv_.Discount = inv::discountFromRate(inv_, discountRate_);
    showDiscount();
  });
  onAccepted("?APIB:DISCOUNT", [this] {
    if (acceptingAll()) return;
    discountRate_ = rateOf(inv_);
    showDiscount();
  });
  // the backcharge: a job and cost code, or a ledger account, by its type
  onAccepted("?APIB:BACKCHARGEACCOUNTTYPE", [this] {
    showBackchargeFields();
    storeBackcharge();
  });
  onAccepted("?BACKCHARGEACCOUNT", [this] { backchargeAccountAccepted(false); });
  onAccepted("?CALLLOOKUP:2", [this] { backchargeAccountAccepted(true); });
  onAccepted("?BACKCHARGEJOB", [this] { backchargeJobAccepted(false); });
  onAccepted("?CALLLOOKUP:3", [this] { backchargeJobAccepted(true); });
  onAccepted("?BACKCHARGECOSTCODE", [this] { backchargeCostCodeAccepted(false); });
  onAccepted("?CALLLOOKUP:4", [this] { backchargeCostCodeAccepted(true); });
  // the calendars: a picked date is stored as it is (the invoice date's own handling does not run)
  const std::pair<const char*, int32_t APInvBRecord::*> calendars[] = {
      {"?POPCALENDAR", &APInvBRecord::InvoiceDate}, {"?POPCALENDAR:2", &APInvBRecord::DueDate}, {"?POPCALENDAR:3", &APInvBRecord::PaidDate}};
  for (const auto& [button, date] : calendars)
    onAccepted(button, [this, date = date] {
      if (request == ui::ViewRecord) return;
      inv::pickDate(inv_.*date);
      win.displayAll();
    });
  onAccepted("?ENTRYWIZARD", [this] {
    if (!acceptingAll()) setWizardMode();
  });
  inv::wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
  onAccepted("?INSERT", [this] { editNote(true); });
  onAccepted("?CHANGE", [this] { editNote(false); });
  onAccepted("?DELETE", [this] {
    if (!notes_->fetchSelected()) return;
    if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    inv::deleteRetentionNote(note_.RecordID, prompts_);
    loadNotes();
  });
  cancelButton("?Cancel");
  onAccepted("?Cancel", [this] {
    if (request == ui::InsertRecord) {   // the notes and attachments of an invoice never saved go with it
      dropNotes();
      dropImages();
    }
  });
  onAccepted("?OK", [this] { ok(); });
  onAccepted("?VIEWSUBCONTRACT", [this] { viewSubcontractInformation(invoices::ContractForm::Retention, inv_); });
  onAccepted("?APIB:JOBID", [this] { jobAccepted(); });
  onAccepted("?CALLJOBLOOKUP", [this] {
    GlobalRequest = ui::SelectRecord;
    BROWSEJCHEADER();
    if (GlobalResponse != ui::RequestCompleted) return;
    inv_.JobID = JCH.JobID;
    win.displayAll();
    press("?APIB:JOBID");
  });
  onAccepted("?APIB:COSTCODE", [this] { costCodeAccepted(); });
  onAccepted("?CALLCOSTCODELOOKUP", [this] {
    if (acceptingAll() || request == ui::ViewRecord || !lookupCostCode()) return;
    costCodeAccepted();
  });
  onAccepted("?APIB:CHANGEORDER", [this] {
    if (acceptingAll()) return;
    if (inv_.ChangeOrder.str().empty()) {
      inv_.ChangeOrderID = 0;
    } else if (inv_.JobID.str().empty()) {
      ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
      return;
    } else {
      inv_.ChangeOrderID = inv::changeOrderFor(prompts_, inv_.JobID.str(), inv_.CostCode.str(), inv_.ChangeOrder.str());
      if (!inv_.ChangeOrderID) inv_.ChangeOrder = "";
    }
    describe();   // the figures of the change order, or of the base contract
    rebuild();
  });
  onAccepted("?THISINVOICEAMOUNT", [this] { amountAccepted(); });
  for (const char* amount : {"?APIB:BACKCHARGED", "?APIB:WCSURCHARGEAMOUNT"})
    onAccepted(amount, [this] {
      if (acceptingAll()) return;
      totals();
    });
  onAccepted("?APIB:PREPAID", [this] {
    if (acceptingAll()) return;
    paidFields();
    if (inv_.PrePaid == 1) {
      Local<SystemsRecord> sys("Systems");
      sys.acc.Open();
      sys.acc.SetFile();
      if (sys.acc.TryNext() == db::Level::Benign) inv_.CheckingAccount = sys.buf.DefaultCheckingAccount;
      inv_.PaidDate = inv_.InvoiceDate;
      inv_.HoldReason = "";
    } else {
      inv_.CheckingAccount = "";
      inv_.PaidDate = 0;
      inv_.CheckNo = "";
    }
    win.displayAll();
  });
  onAccepted("?APIB:HOLDPAYMENT", [this] { paidFields(); });
  onAccepted("?APIB:INVOICEDATE", [this] {
    if (acceptingAll()) return;
    InvoiceMOD().LastInvoiceDate = inv_.InvoiceDate;
    if (APVendorRecord v; inv::readVendor(inv_.VendorID, v)) {
      inv_.DueDate = inv::retentionDueDate(v, inv_.InvoiceDate);
      if (inv_.Discount.value() != rt::Decimal()) inv::setDiscountExpiry(inv_, v);
    }
    if (inv_.PrePaid) inv_.PaidDate = inv_.InvoiceDate;
    win.displayAll();
  });
  onAccepted("?APIB:INVOICENO", [this] {
    if (numberChecked_) return;
    if (!inv::invoiceNumberAccepted(prompts_, inv_)) {
      inv_.InvoiceNo = "";
      win["?APIB:INVOICENO"].display();
      select("?APIB:INVOICENO");
    }
  });
  onAccepted("?APIB:CHECKNO", [this] {
    if (acceptingAll()) return;
    if (!inv::checkNumberAccepted(prompts_, inv_.CheckNo.str())) {
      inv_.CheckNo = "";
      win["?APIB:CHECKNO"].display();
      select("?APIB:CHECKNO");
    }
  });
  // the release amount of the highlighted invoice, edited in its place in the list
  onAccepted("?RECONCILE", [this] {
    if (request == ui::ViewRecord || !brw_->selected()) return;
    brw_->editCell(brw_->selected(), kReconciledColumn);
  });
  onAccepted("?APPORTIONPERCENT", [this] {
    if (acceptingAll()) return;
    spread(1);
  });
  onAccepted("?APPORTIONDATE", [this] {
    if (acceptingAll()) return;
    spread(2);
  });
}

ui::Level RetentionForm::Init() {
  if (request == ui::InsertRecord) {
    Local<APInvBRecord> n("APInvB");
    n.acc.Open();
    n.buf.clear();
    if (n.acc.TryPrimeAutoInc() != db::Level::Benign) {
      prompts_.tell("Error Incrementing APInvB", "");
      return ui::Level::Notify;
    }
    inv_ = APInvBRecord();
    inv_.InvoiceID = n.buf.InvoiceID;
    inv_.BatchNo = std::to_string(APB.BatchID);
    inv_.Type = "R";
    inv_.PayStatusFlag = "O";
    inv_.InvoiceDate = InvoiceMOD().LastInvoiceDate ? InvoiceMOD().LastInvoiceDate : rt::today();
    inv_.JobID = InvoiceMOD().LastSubJobID;
  } else {
    inv_ = APIB.rec();
    opening_ = inv::storedReleaseLines(inv_.InvoiceID);
    lines_ = opening_;
    amount_ = inv::releasedAmount(inv_);
  }
  win.title(request == ui::InsertRecord   ? "Adding a Retention Payment Invoice"
            : request == ui::ChangeRecord ? "Changing a Retention Payment Invoice"
                                          : "View Record");
  if (request == ui::ViewRecord)
    for (const auto& c : win.controls())
      if (c->equate() != "?Cancel" && c->equate() != "?Help" && c->equate() != "?Sheet" && c->kind() != ui::Kind::Tab) c->disable();
  const ui::Level l = ModuleWindow::Init();
  if (l != ui::Level::Benign) return l;
  Open();
  furniture().TagByButton(*notes_, "?DASTAG");   // the space bar and a click in the tag column
  furniture().SetCalendarButton("?APIB:INVOICEDATE", "?POPCALENDAR");
  furniture().SetCalendarButton("?APIB:DUEDATE", "?POPCALENDAR:2");
  furniture().SetCalendarButton("?APIB:PAIDDATE", "?POPCALENDAR:3");
  paidFields();
  discountRate_ = rateOf(inv_);
  showDiscount();
  splitBackcharge();
  showAccountFields(false);
  showJobFields(false);
  showBackchargeFields();
  loadNotes();
  loadImages();
  describe();
  retained_ = inv::sumRemaining(lines_.empty() && !inv_.JobID.str().empty() ? inv::buildReleaseLines(contract(), opening_) : lines_);
  refresh();
  select("?APIB:JOBID");
  wizard_ = inv::wizardSetting("APRetInvEntryWizard");
  setWizardMode();
  return l;
}

ui::Level RetentionForm::Kill() {
  inv::keepWizardSetting("APRetInvEntryWizard", wizard_ != 0);
  return ModuleWindow::Kill();
}

const std::vector<inv::ReleaseLine>& RetentionForm::lines() const { return lines_; }

// Files dropped on the window are attached while the Attachments tab shows; the preview follows
// the window's size.
ui::Level RetentionForm::TakeWindowEvent() {
  if (event() == ui::Event::Dropped) {
    if (win["?Sheet"].choice() == kAttachmentsTab && !droppedFiles().empty() && request != ui::ViewRecord)
      attach(inv::filesToAttach(droppedFiles()));
    return ui::Level::Notify;
  }
  if (event() == ui::Event::Sized) preview_.fit();
  return ModuleWindow::TakeWindowEvent();
}

ui::Level RetentionForm::TakeNewSelection() {
  const ui::Level l = ModuleWindow::TakeNewSelection();
  if (field("?Sheet")) win.acceptDrops(win["?Sheet"].choice() == kAttachmentsTab);
  return l;
}

inv::Contract RetentionForm::contract() const { return {inv_.JobID.str(), inv_.CostCode.str(), inv_.ChangeOrderID, inv_.VendorID}; }

void RetentionForm::describe() {
  jobName_ = inv::jobName(inv_.JobID.str());
  APVendorRecord v;
  vendorName_ = inv::readVendor(inv_.VendorID, v) ? "(" + std::to_string(inv_.VendorID) + ") " + v.VendorName.str() : std::string();
  figures_ = inv::contractFigures(inv::ContractForm::Retention, inv_);
  win["?RowChangeOrders"].text(figures_.changeOrder ? "This Change Order" : "Change Orders");
  insurance_->reload(inv_.VendorID);
  win["?Tab:Insurance"].weight(insurance_->surcharged() ? 700 : 400);
}

void RetentionForm::refresh() {
  totalRec_ = inv::sumReleased(lines_);
  totalRemaining_ = inv::sumRemaining(lines_);
  src_.reset();
  brw_->resetFromStart();
  totals();
}

void RetentionForm::totals() {
  inv::approveRelease(inv_, amount_);
  backcharges_ = inv::retentionBackcharges(inv_);
  win["?Tab:Backcharges"].weight(rt::Decimal(inv_.BackCharged).isZero() && rt::Decimal(inv_.WCSurchargeAmount).isZero() ? 400 : 700);
  if (discountRate_ != rt::Decimal()) inv_.Discount = inv::discountFromRate(inv_, discountRate_);
  showDiscount();
}

// The discount's rate of what the invoice may be discounted on; 0 when that is nothing.
rt::Decimal RetentionForm::rateOf(const APInvBRecord& i) {
  const rt::Decimal base = i.ApprovedAmount.value() - i.NonDiscountable.value();
  return base == rt::Decimal() ? rt::Decimal() : rt::round(i.Discount.value() * rt::Decimal(100) / base, *rt::Decimal::parse("0.001"));
}

void RetentionForm::showDiscount() {
  const bool any = inv_.Discount.value() != rt::Decimal();
  win["?APIB:DISCOUNT:2"].hide(!any);
  win["?Tab:Discount"].weight(any ? 700 : 400);
  win.displayAll();
}

std::string RetentionForm::notesHeading() const {
  return "Notes for Invoice " + rt::clip(inv_.InvoiceNo.str()) + " from Vendor (" + std::to_string(inv_.VendorID) + ") " +
         rt::clip(vendorNameOnly());
}

std::string RetentionForm::vendorNameOnly() const {
  APVendorRecord v;
  return inv::readVendor(inv_.VendorID, v) ? v.VendorName.str() : std::string();
}

void RetentionForm::ok() {
  if (request == ui::ViewRecord) {
    close(ui::RequestCancelled);
    return;
  }
  totals();
  switch (inv::checkRetentionForSave(prompts_, inv_, amount_, inv::sumReleased(lines_))) {
    case inv::RetentionField::List: select("?LIST"); return;
    case inv::RetentionField::Job: select("?APIB:JOBID"); return;
    case inv::RetentionField::CostCode: select("?APIB:COSTCODE"); return;
    case inv::RetentionField::InvoiceNo: select("?APIB:INVOICENO"); return;
    case inv::RetentionField::PrePaid: select("?APIB:PREPAID"); return;
    case inv::RetentionField::Amount: return;
    case inv::RetentionField::None: break;
  }
  numberChecked_ = true;   // not asked again while this record stays open
  if (!acceptAll()) return;
  if (request == ui::InsertRecord && InvoiceMOD().RepeatPayType) InvoiceMOD().LastPayType = inv_.PrePaid;
  if (!inv::saveRetentionInvoice(prompts_, inv_, request == ui::InsertRecord, opening_, lines_)) return;
  APIB = inv_;
  close(ui::RequestCompleted);
}

const std::vector<const char*>& RetentionForm::wizardArea(int step) {
  static const std::vector<std::vector<const char*>> areas = {
      {"?APIB:JOBID", "?CALLJOBLOOKUP", "?APIB:COSTCODE", "?APIB:CHANGEORDER", "?VENDORINFO", "?REMITTOADDRESS"},
      {"?APIB:INVOICENO", "?APIB:INVOICEDATE", "?POPCALENDAR", "?APIB:DUEDATE", "?POPCALENDAR:2", "?POPCALENDAR:3", "?APIB:HOLDPAYMENT", "?APIB:HOLDREASON", "?APIB:DESCRIPTION",
       "?APIB:PREPAID", "?APIB:CHECKNO", "?CALLLOOKUP:CHECKNO", "?APIB:CHECKINGACCOUNT", "?APIB:PAIDDATE"},
      {"?THISINVOICEAMOUNT", "?APIB:BACKCHARGED", "?APIB:WCSURCHARGEAMOUNT", "?APIB:BACKCHARGEACCOUNTTYPE", "?BACKCHARGEACCOUNT", "?CALLLOOKUP:2",
       "?BACKCHARGEJOB", "?CALLLOOKUP:3", "?BACKCHARGECOSTCODE", "?CALLLOOKUP:4", "?LIST",
       "?RECONCILE", "?APPORTIONPERCENT", "?APPORTIONDATE", "?APIB:NONDISCOUNTABLE", "?DISCOUNTRATE", "?APIB:DISCOUNT",
       "?APIB:DISCOUNTEXPIRES"},
      {"?ApprovedAmount", "?APIB:DISCOUNT:2"}};
  return areas[size_t(step - 1)];
}

void RetentionForm::setWizardMode() {
  const bool on = wizard_ != 0;
  inv::showWizardButtons(*this, on);
  if (on) {
    step_ = 1;
    return showWizardStep();
  }
  win["?OK"].enable();
  if (request != ui::ViewRecord)
    for (int n = 1; n <= kLastStep; ++n)
      for (const char* c : wizardArea(n)) win[c].enable();
}

void RetentionForm::showWizardStep() {
  if (request != ui::ViewRecord)
    for (int n = 1; n <= kLastStep; ++n)
      for (const char* c : wizardArea(n)) win[c].disable(n != step_);
  inv::enableWizardButtons(*this, step_, kLastStep, true);
  if (step_ == 3) win["?Sheet"].choose(1);
  select(step_ == 1 ? "?APIB:JOBID" : step_ == 2 ? "?APIB:INVOICENO" : step_ == 3 ? "?THISINVOICEAMOUNT" : "?OK");
}

}  // namespace twkap::retention_form

namespace twkap {

void UpdateAPRetInvoice() {
  const int req = takeRequest();
  retention_form::RetentionForm f(req);
  giveResponse(f.Run());
}

}  // namespace twkap
