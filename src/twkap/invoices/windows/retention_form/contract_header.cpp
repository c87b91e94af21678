// Retention payment entry: the vendor group (the contract: job, cost code, change order and its
// subcontractor) and the invoice header (number, dates, paid by hand check, hold).
#include <QWidget>

#include "twkap/invoices/windows/retention_form/retention_form.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/vendors/windows/vendor_form_windows.h"

namespace twkap::retention_form {
namespace {

class ContractPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    auto& i = form.inv_;
    win.group("?VendorGroup", "Vendor Information");
    win.row("", "Job ID");
    win.prompt("?RequiredJob", "*");
    // the job and cost code entries keep their width whatever the header beside them shows
    win.entry("?APIB:JOBID", "", text(i.JobID)).upper().width(56);
    win.button("?CALLJOBLOOKUP", "...");
    win.string("?JobName", ui::use(jobName_, "@s35")).width(150);   // a job's name whole
    win.end();
    win.row("", "Cost Code");
    win.prompt("?RequiredCostCode", "*");
    win.entry("?APIB:COSTCODE", "", text(i.CostCode)).upper().width(60);
    win.button("?CALLCOSTCODELOOKUP", "...", "Select a cost code").width(16);
    win.string("?CostCodeDescription", ui::use(costCodeDescription_, "@s35")).width(150);
    win.end();
    win.row("?ChangeOrderRow", "Change Order");
    win.entry("?APIB:CHANGEORDER", "", text(i.ChangeOrder)).upper();
    win.button("?CALLLOOKUP:CHANGEORDER", "...", "Select a change order").width(16);
    win.string("?ChangeOrderDescription", ui::use(changeOrderDescription_, "@s40"));
    win.end();
    // the lookups are clicked: Tab goes on from the job to the cost code, as typed
    for (const char* lookup : {"?CALLJOBLOOKUP", "?CALLCOSTCODELOOKUP", "?CALLLOOKUP:CHANGEORDER"})
      win[lookup].widget()->setFocusPolicy(Qt::ClickFocus);
    win.row("", "Subcontractor #");
    win.string("?VendorName", ui::use(vendorName_, "@s40"));
    win.end();
    win.row();
    win.button("?VENDORINFO", "&More");
    win.button("?REMITTOADDRESS", "Remit To Location");
    win.button("?ENVELOPE", "Envelope / Label");
    win.end();
    win.end();
  }

  void Wire() override {
    auto& i = form.inv_;
    onAccepted("?VENDORINFO", [&i] {
      APVendorRecord v;
      if (!inv::readVendor(i.VendorID, v)) return;
      APV = v;
      ViewVendorInfo();
    });
    onAccepted("?REMITTOADDRESS", [this, &i] { inv::changeRemitTo(form, i); });
    onAccepted("?ENVELOPE", [&i] {
      if (APVendorRecord v; inv::readVendor(i.VendorID, v)) printVendorEnvelope(v);
    });
    onAccepted("?APIB:JOBID", [this] { jobAccepted(); });
    onAccepted("?CALLJOBLOOKUP", [this, &i] {
      GlobalRequest = ui::SelectRecord;
      BROWSEJCHEADER();
      if (GlobalResponse != ui::RequestCompleted) return;
      i.JobID = JCH.JobID;
      win.displayAll();
      press("?APIB:JOBID");
    });
    onAccepted("?APIB:COSTCODE", [this] { costCodeAccepted(); });
    onAccepted("?CALLCOSTCODELOOKUP", [this] {
      if (acceptingAll() || viewOnly() || !lookupCostCode()) return;
      costCodeAccepted();
    });
    onAccepted("?APIB:CHANGEORDER", [this, &i] {
      if (acceptingAll()) return;
      if (rt::clip(i.ChangeOrder.str()).empty()) {
        i.ChangeOrderID = 0;
      } else if (rt::clip(i.JobID.str()).empty()) {
        ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
        return;
      } else if (rt::clip(i.CostCode.str()).empty()) {
        lookupChangeOrder();   // no cost code to look in: the job's change orders are offered
        return;
      } else {
        i.ChangeOrderID = inv::changeOrderFor(form.prompts_, i.JobID.str(), i.CostCode.str(), i.ChangeOrder.str());
        if (!i.ChangeOrderID) i.ChangeOrder = "";
      }
      form.describe();   // the figures of the change order, or of the base contract
      form.rebuild();
    });
    onAccepted("?CALLLOOKUP:CHANGEORDER", [this] { lookupChangeOrder(); });
    // F2 in the job, cost code and change order opens their lists
    for (auto [field, button] : {std::pair{"?APIB:JOBID", "?CALLJOBLOOKUP"}, std::pair{"?APIB:COSTCODE", "?CALLCOSTCODELOOKUP"},
                                 std::pair{"?APIB:CHANGEORDER", "?CALLLOOKUP:CHANGEORDER"}}) {
      win[field].alert(ui::F2Key);
      const std::string b = button;
      onKey(field, ui::F2Key, [this, b] { press(b); });
    }
  }

  // The change order shows only where the company uses change orders.
  void Opened() override {
    for (const char* eq : {"?ChangeOrderRow", "?APIB:CHANGEORDER", "?CALLLOOKUP:CHANGEORDER", "?ChangeOrderDescription"})
      win[eq].hide(!form.sys_.UseChangeOrders);
  }

  void Describe() override {
    const auto& i = form.inv_;
    jobName_ = inv::jobName(i.JobID.str());
    // the cost code's description is the budget line's of the code on the form: none beside no code
    const auto line = inv::budgetLine(i.JobID.str(), i.CostCode.str());
    costCodeDescription_ = line ? line->Description.str() : std::string();
    const inv::ChangeOrderInfo co = inv::changeOrderInfo(i.ChangeOrderID);
    changeOrderDescription_ = i.ChangeOrderID && co.found ? co.description.substr(0, 40) : std::string();
    if (co.found && i.ChangeOrderID && rt::clip(i.ChangeOrder.str()).empty()) form.inv_.ChangeOrder = co.number;
    APVendorRecord v;
    vendorName_ = inv::readVendor(i.VendorID, v) ? "(" + std::to_string(i.VendorID) + ") " + v.VendorName.str() : std::string();
  }

 private:
  std::string jobName_, costCodeDescription_, vendorName_, changeOrderDescription_;

  // The invoice's job and budget line as the form shows them: the ones it is saved for (its batch and
  // backcharge stay as the form read them).
  void keepContractNamed() {
    NamedRecords named;
    named.job(form.inv_.JobID.str(), form.inv_.CostCode.str());
    readNamed(named, form.named_);
  }

  // The job's change orders: the one chosen gives the invoice its number and cost code.
  void lookupChangeOrder() {
    if (acceptingAll() || viewOnly()) return;
    auto& i = form.inv_;
    if (rt::clip(i.JobID.str()).empty()) {
      ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
      return;
    }
    Test = int32_t(i.ChangeOrderID);
    JobField = i.JobID;
    LOOKUPCHANGEORDER();
    if (Test) {
      i.ChangeOrderID = uint32_t(Test);
      i.ChangeOrder = JobField;
      i.CostCode = rt::clip(ReportFilter.str()).substr(0, 14);
      form.describe();
      form.rebuild();
    }
    win.displayAll();
    select("?APIB:CHANGEORDER");
  }

  void jobAccepted() {
    if (acceptingAll()) return;
    auto& i = form.inv_;
    std::string job = inv::jobOnFileOrPicked(i.JobID.str());
    i.JobID = job;
    if (job.empty()) {
      win.displayAll();
      select("?APIB:JOBID");
      return;
    }
    if (!inv::jobAccepted(form.prompts_, job, inv::JobUse::RetentionInvoice)) {
      i.JobID = job;
      form.describe();
      win.displayAll();
      select("?APIB:JOBID");
      return;
    }
    InvoiceMOD().LastSubJobID = i.JobID;
    keepContractNamed();   // the job as chosen here is the one the invoice is saved for
    inv::showImportantNotes(form.prompts_, inv::NoteKind::Job, rt::clip(job));
    form.describe();
    win.displayAll();
  }

  void costCodeAccepted() {
    if (acceptingAll()) return;   // the change order chosen stays at save
    auto& i = form.inv_;
    std::string code = completeCostCodeOnFile(i.JobID.str(), i.CostCode.str(),
                                              [](const std::string& t) { return inv::completeSubcontractCode(t, CostCodeLen); });
    i.CostCode = code;
    if (!inv::costCodeAccepted(form.prompts_, i.JobID.str(), code, 0)) {
      i.CostCode = code;
      win.displayAll();
      select("?APIB:COSTCODE");
      return;
    }
    i.ChangeOrderID = 0;
    i.ChangeOrder = "";
    if (inv::otherRetentionInvoice(form.contract(), i.InvoiceID)) {
      form.prompts_.beep();
      form.prompts_.tell("A Retention Payment Invoice for this job and cost code has been entered but not yet posted.  In order to enter "
                         "another retention payment invoice for this contract, you must first either post or delete the existing invoice.",
                         "Invoice Already Exists!");
      i.CostCode = "";
      win.displayAll();
      select("?APIB:COSTCODE");
      return;
    }
    // a code that is no budget line of the job is chosen from the job's cost codes
    if (!rt::clip(i.CostCode.str()).empty() && !costCodeOnFile(i.JobID.str(), i.CostCode.str())) {
      if (!lookupCostCode()) {
        win.displayAll();
        select("?APIB:COSTCODE");
        return;
      }
      return costCodeAccepted();
    }
    const auto line = inv::budgetLine(i.JobID.str(), i.CostCode.str());
    if (line) {
      keepContractNamed();   // the budget line as chosen here is the one the invoice is saved for
      costCodeDescription_ = line->Description.str();
      APVendorRecord v;
      if (!line->VendorNo) {
        form.prompts_.tell("A Subcontractor has not yet been assigned to this cost code.  This can only be done through Job Setup or "
                           "Subcontract Invoice Entry.",
                           "No Subcontractor Assigned");
      } else if (inv::readVendor(line->VendorNo, v)) {
        // the subcontractor's defaults; a pay type changed shows its fields as when it is ticked
        form.discountRate_ = v.DiscountRate.value();
        if (inv::takeRetentionSubcontractor(i, v)) press("?APIB:PREPAID");
      } else {
        i.VendorID = line->VendorNo;
      }
    }
    form.describe();
    form.rebuild();
    win.displayAll();
    inv::showVendorNotes(i.VendorID);
    if (line) inv::showImportantNotes(form.prompts_, inv::NoteKind::CostCode, rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()));
  }

  // The job's cost codes to choose from; the code chosen goes into the invoice. False when none is.
  bool lookupCostCode() {
    auto& i = form.inv_;
    JobField = i.JobID;
    ReportFilter = "UpdateAPSubInv";
    JCC.clear();
    JCC.JobID = i.JobID;
    JCC.EntryMask = i.CostCode;
    GlobalRequest = ui::SelectRecord;
    BROWSEJCCOST();
    if (GlobalResponse != ui::RequestCompleted) return false;
    i.CostCode = rt::clip(JCC.EntryMask.str());
    win.displayAll();
    return costCodeOnFile(i.JobID.str(), i.CostCode.str());
  }
};

class HeaderPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    auto& i = form.inv_;
    win.group("?HeaderGroup", "Invoice Header Information");
    win.entry("?APIB:PURCHASEORDERID", "PO Number", text(i.PurchaseOrderID)).upper();
    win.row();
    win.entry("?APIB:INVOICENO", "Inv. Number", text(i.InvoiceNo));
    win.check("?APIB:PREPAID", "Paid by Hand Check", ui::use(i.PrePaid, "@n1"));
    win.end();
    inv::dateWithCalendar(win, "", "Invoice Date", "?APIB:INVOICEDATE", ui::use(i.InvoiceDate, "@d2b"), "?POPCALENDAR",
                          "?RequiredInvoiceDate");
    inv::dateWithCalendar(win, "?DueDateRow", "Due Date", "?APIB:DUEDATE", ui::use(i.DueDate, "@d2b"), "?POPCALENDAR:2");
    win.row("?PaidRow", "");
    // each entry wide enough for what it holds: a check number, an account, a date
    win.entry("?APIB:CHECKNO", "Check No.", text(i.CheckNo)).width(60);
    win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number");
    win.entry("?APIB:CHECKINGACCOUNT", "Checking Acct", text(i.CheckingAccount)).upper().width(56);
    win.button("?CALLLOOKUP", "...", "Select a checking account");
    win.end();
    // the paid date in the due date's place, so that the header keeps its width
    inv::dateWithCalendar(win, "?PaidDateRow", "Paid Date", "?APIB:PAIDDATE", ui::use(i.PaidDate, "@d2b"), "?POPCALENDAR:3");
    win.row("?HoldRow", "");
    win.check("?APIB:HOLDPAYMENT", "Hold Payment", ui::use(i.HoldPayment, "@n1"));
    win.entry("?APIB:HOLDREASON", "Reason", text(i.HoldReason));
    win.end();
    win.entry("?APIB:DESCRIPTION", "Description", text(i.Description));
    win.end();
  }

  void Wire() override {
    auto& i = form.inv_;
    onAccepted("?APIB:CHECKINGACCOUNT", [this, &i] {
      if (acceptingAll() || viewOnly()) return;
      i.CheckingAccount = inv::EDITACCOUNTNUM(i.CheckingAccount.str());
      const std::string account = rt::clip(i.CheckingAccount.str());
      if (account.empty() || accountOnFile(account)) return win["?APIB:CHECKINGACCOUNT"].display();
      GLM.clear();
      GLM.Account = account;
      GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (GlobalResponse != ui::RequestCompleted) return select("?APIB:CHECKINGACCOUNT");
      i.CheckingAccount = GLM.Account;
      win["?APIB:CHECKINGACCOUNT"].display();
    });
    onAccepted("?CALLLOOKUP", [this, &i] {
      if (viewOnly()) return;
      GLM.clear();
      GLM.Account = i.CheckingAccount;
      ReportFilter = "Checking Accounts";
      GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (GlobalResponse != ui::RequestCompleted) return select("?APIB:CHECKINGACCOUNT");
      i.CheckingAccount = GLM.Account;
      win["?APIB:CHECKINGACCOUNT"].display();
      select("?APIB:CHECKINGACCOUNT");
    });
    onAccepted("?CALLLOOKUP:CHECKNO", [this, &i] { inv::assignNextCheckNumber(form, i, "?APIB:CHECKNO"); });
    // F2 in the checking account opens the accounts; in the check number it offers the next number
    for (auto [field, button] : {std::pair{"?APIB:CHECKINGACCOUNT", "?CALLLOOKUP"}, std::pair{"?APIB:CHECKNO", "?CALLLOOKUP:CHECKNO"}}) {
      win[field].alert(ui::F2Key);
      const std::string b = button;
      onKey(field, ui::F2Key, [this, b] { press(b); });
    }
    // the calendars: a picked date is stored as it is (the invoice date's own handling does not run)
    const std::pair<const char*, int32_t APInvBRecord::*> calendars[] = {
        {"?POPCALENDAR", &APInvBRecord::InvoiceDate}, {"?POPCALENDAR:2", &APInvBRecord::DueDate}, {"?POPCALENDAR:3", &APInvBRecord::PaidDate}};
    for (const auto& [button, date] : calendars)
      onAccepted(button, [this, &i, date = date] {
        if (viewOnly()) return;
        inv::pickDate(i.*date);
        win.displayAll();
      });
    onAccepted("?APIB:PREPAID", [this, &i] {
      if (acceptingAll()) return;
      paidFields();
      if (i.PrePaid == 1) {
        i.CheckingAccount = form.sys_.DefaultCheckingAccount;
        i.PaidDate = i.InvoiceDate;
        i.HoldReason = "";
      } else {
        i.CheckingAccount = "";
        i.PaidDate = 0;
        i.CheckNo = "";
      }
      win.displayAll();
    });
    onAccepted("?APIB:HOLDPAYMENT", [this] { paidFields(); });
    onAccepted("?APIB:INVOICEDATE", [this, &i] {
      if (acceptingAll()) return;
      InvoiceMOD().LastInvoiceDate = i.InvoiceDate;
      if (APVendorRecord v; inv::readVendor(i.VendorID, v)) {
        if (const int32_t due = inv::retentionDueDate(v, i.InvoiceDate)) i.DueDate = due;
        if (i.Discount.value() != rt::Decimal()) inv::setDiscountExpiry(i, v);
      }
      if (i.PrePaid) i.PaidDate = i.InvoiceDate;
      win.displayAll();
    });
    onAccepted("?APIB:INVOICENO", [this, &i] {
      if (form.numberChecked_) return;
      const auto view = [](const APInvRecord& posted) {
        API = posted;
        DecimalVariable = int(posted.InvoiceID);
        OVVIEWAPINV();
      };
      if (!inv::invoiceNumberAccepted(form.prompts_, i, view)) {
        i.InvoiceNo = "";
        win["?APIB:INVOICENO"].display();
        select("?APIB:INVOICENO");
      }
    });
    onAccepted("?APIB:CHECKNO", [this, &i] {
      if (acceptingAll()) return;
      if (!inv::checkNumberAccepted(form.prompts_, i.CheckNo.str())) {
        i.CheckNo = "";
        win["?APIB:CHECKNO"].display();
        select("?APIB:CHECKNO");
      }
    });
  }

  void Opened() override {
    form.furniture().SetCalendarButton("?APIB:INVOICEDATE", "?POPCALENDAR");
    form.furniture().SetCalendarButton("?APIB:DUEDATE", "?POPCALENDAR:2");
    form.furniture().SetCalendarButton("?APIB:PAIDDATE", "?POPCALENDAR:3");
  }

  // An invoice opens with its paid fields when it is paid by hand check, beside the due date and the
  // hold, which only the box's own handling takes away.
  void Derive() override {
    const auto& i = form.inv_;
    win["?PaidRow"].hide(i.PrePaid != 1);
    win["?PaidDateRow"].hide(i.PrePaid != 1);
    for (const char* c : {"?APIB:DUEDATE", "?DueDateRow", "?POPCALENDAR:2", "?HoldRow"}) win[c].unhide();
    win["?APIB:HOLDREASON"].hide(!i.HoldPayment);
  }

 private:
  // Paid by hand check: the paid date, check number and account instead of the due date and hold.
  void paidFields() {
    const auto& i = form.inv_;
    const bool paid = i.PrePaid == 1;
    win["?PaidRow"].hide(!paid);
    win["?PaidDateRow"].hide(!paid);
    win["?APIB:DUEDATE"].hide(paid);
    win["?DueDateRow"].hide(paid);
    win["?POPCALENDAR:2"].hide(paid);
    win["?HoldRow"].hide(paid);
    win["?APIB:HOLDREASON"].hide(paid || !i.HoldPayment);
  }
};

}  // namespace

std::unique_ptr<RetentionPart> makeContractPart(RetentionForm& f) { return std::make_unique<ContractPart>(f); }
std::unique_ptr<RetentionPart> makeHeaderPart(RetentionForm& f) { return std::make_unique<HeaderPart>(f); }

}  // namespace twkap::retention_form
