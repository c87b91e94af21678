// Subcontract invoice entry: the job, cost code and change order, and the contract figures they show.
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

// The rows of the base contract are hidden while a change order is billed.
void SubcontractForm::showChangeOrderRows() {
  // A ChangeOrderID of 0 stands for the base contract; any other value is the change order being
  // billed.
  const bool co = e_.inv.ChangeOrderID != 0;
  for (const char* r : {"?RowOriginalEstimate", "?RowOriginalContract", "?RowCurrentContract"}) win[r].hide(co);
  win["?RowChangeOrders"].text(co ? "This Change Order" : "Change Orders");
}

// The order matters: loadContract fills b_ for the contract named in the invoice,
// calcInvoiceTotals works from b_, and only then is the result shown. Once saveConfirmed_ is set
// the figures are left as they are.
void SubcontractForm::loadFigures() {
  if (saveConfirmed_) return;
  loadContract(b_, e_.inv);
  calcInvoiceTotals(b_, e_.inv);
  showChangeOrderRows();
  showDiscount();
}

// For changes to amounts only: the totals are worked out again from the contract figures already
// in b_. A change of cost code or change order needs loadFigures instead.
void SubcontractForm::recalc() {
  calcInvoiceTotals(b_, e_.inv);
  showDiscount();
}

// The discount line of the totals shows only when the discount is not zero. This also redraws the
// window, so handlers that end with it need no displayAll of their own.
void SubcontractForm::showDiscount() {
  const bool any = !isZero(e_.inv.Discount.value());
  win["?APIB:Discount:2"].hide(!any);
  Reset(false);
  win.displayAll();
}

// ---- job, cost code, change order ----------------------------------------------------------------
// The invoice's job and budget line as the form shows them: the ones it is saved with.
void SubcontractForm::keepContractNamed() {
  // The names are taken from the invoice, so a caller must store its new job or cost code there
  // first.
  NamedRecords named;
  named.job(e_.inv.JobID.str(), e_.inv.CostCode.str());
  readNamed(named, e_.read);
}

// A job from the job list; false when the list was cancelled.
bool SubcontractForm::lookupJob(std::string& job) {
  // JCH carries the starting job into the list and the chosen one out. The caller's job is written
  // only after a completed choice, so a cancelled list leaves it unchanged.
  JCH.clear();
  JCH.JobID = job;
  ui::GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  if (ui::GlobalResponse != ui::RequestCompleted) return false;
  job = rt::clip(JCH.JobID.str());
  return true;
}

// Closed jobs are refused, inactive ones asked about ("assign this invoice", "this backcharge").
bool SubcontractForm::jobAllowed(const std::string& job, const char* what) {
  // A job that cannot be read is let through here; the callers check that it is on file
  // beforehand. Closed is tested before Active, so a job that is both closed and inactive is
  // refused without a question.
  JCHeaderRecord j;
  if (!readJob(job, j)) return true;
  if (j.Closed == 1) {
    if (GLO.AudibleBeeps) ui::beep();
    ui::message("Job " + job + " is closed to new transactions, please select a different Job ID.", "Job is Closed",
                ui::Icon::Exclamation);
    return false;
  }
  if (j.Active != 0) return true;
  if (GLO.AudibleBeeps) ui::beep();
  // The message answers with the number of the button, so only 1, "Yes", lets the job through.
  return ui::message("Job " + job + " has been marked 'Inactive', are you sure you want to assign this " + what + " to this job",
                     "Assign to Inactive Job?", ui::Icon::Question, "&Yes|&No") == 1;
}

// Called with false when the field is accepted and with true from its lookup button. A job goes
// through choice, lookup and the closed or inactive test before anything else on the form follows
// it.
void SubcontractForm::jobTyped(bool lookup) {
  if (acceptingAll() || request == ui::ViewRecord) return;
  std::string job = lookup ? rt::clip(e_.inv.JobID.str()) : chooseJob(e_.inv.JobID.str());
  if (!lookup && job.empty() && !rt::clip(e_.inv.JobID.str()).empty()) {   // the pick was cancelled
    e_.inv.JobID = "";
    win.displayAll();
    return select("?APIB:JobID");
  }
  // A blank typed job passes this test and the next one, and is stored as blank.
  if (lookup || (!job.empty() && !jobOnFile(job))) {
    if (!lookupJob(job)) {
      win.displayAll();
      return select("?APIB:JobID");
    }
  }
  e_.inv.JobID = job;
  // The job is already in the invoice at this point, so a refusal has to take it out again,
  // together with the name shown beside it. LastSubJobID is set further down and keeps its earlier
  // value.
  if (!job.empty() && !jobAllowed(job, "invoice")) {
    e_.inv.JobID = "";
    jobName_.clear();
    win.displayAll();
    return select("?APIB:JobID");
  }
  InvoiceMOD().LastSubJobID = e_.inv.JobID;
  keepContractNamed();   // the job as chosen here is the one the invoice is saved for
  jobName_ = jobName(job);
  if (!job.empty()) showImportantNotes(prompts_, NoteKind::Job, job);
  Reset(true);
  win.displayAll();
}

void SubcontractForm::costCodeTyped(bool lookup) {
  if (acceptingAll() || request == ui::ViewRecord) return;
  APInvBRecord& i = e_.inv;
  const std::string job = rt::clip(i.JobID.str());
  // The completed code is written back at once, so it remains in the field even when the list
  // below is cancelled.
  std::string code = completeCostCodeOnFile(job, i.CostCode.str(),
                                            [](const std::string& t) { return completeSubcontractCode(t, CostCodeLen); });
  i.CostCode = code;
  // A blank typed code ends here: only the description is cleared, and the change order,
  // subcontractor and figures stay as they were.
  if (code.empty() && !lookup) {
    costCodeDesc_.clear();
    win.displayAll();
    return;
  }
  if (lookup || !budgetLine(job, code)) {
    JobField = job;
    ReportFilter = "UpdateAPSubInv";
    // BROWSEJCCOST hands a chosen change order back in Test, so it is zeroed first; otherwise a
    // value left by an earlier lookup would be taken for a choice.
    Test = 0;
    JCC.clear();
    JCC.JobID = job;
    JCC.EntryMask = code;
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEJCCOST(lookup ? std::string() : noSubcontractLine(job, code, CostCodeLen));
    if (ui::GlobalResponse != ui::RequestCompleted) {
      win.displayAll();
      return select("?APIB:CostCode");
    }
    code = rt::clip(JCC.EntryMask.str());
    i.CostCode = code;
    if (i.JobID.str().empty()) i.JobID = JCC.JobID;
    // A Test of 27 bills change order 27; zero or a negative value means the base contract.
    i.ChangeOrderID = Test > 0 ? uint32_t(Test) : 0;
    // The old number must be blanked first, because takeChangeOrder fills in the number only when
    // the field is empty.
    i.ChangeOrder = "";
    if (i.ChangeOrderID) takeChangeOrder();
  }
  // a change order of another cost code is not this contract's
  if (i.ChangeOrderID && rt::clip(changeOrderInfo(i.ChangeOrderID).detail.CostCode.str()) != code) {
    i.ChangeOrderID = 0;
    i.ChangeOrder = "";
    changeOrderDesc_.clear();
  }
  const auto line = budgetLine(rt::clip(i.JobID.str()), code);
  // A copy is handed over, so code keeps its value for the steps below whatever the check does
  // with its argument.
  std::string checked = code;
  // A refused code is blanked and the method leaves before the subcontractor and the figures are
  // touched.
  if (!costCodeAccepted(prompts_, rt::clip(i.JobID.str()), checked, 0)) {
    i.CostCode = "";
    costCodeDesc_.clear();
    win.displayAll();
    return select("?APIB:CostCode");
  }
  // Cut to 35 characters, the width of the picture the description is shown with.
  costCodeDesc_ = line ? rt::clip(line->Description.str()).substr(0, 35) : "";
  keepContractNamed();   // the budget line as chosen here is the one the invoice is saved for
  if (line && rt::clip(i.JobID.str()).empty()) i.JobID = line->JobID;
  // the subcontractor of the budget line
  if (line) {
    // A budget line without a vendor clears the number, the typed text and the name together, and
    // moves the cursor there. If the line has a vendor whose record cannot be read, the invoice's
    // present vendor stays.
    if (line->VendorNo == 0) {
      i.VendorID = 0;
      enteredVendor_.clear();
      localVendorName_.clear();
      select("?APIB:VendorID");
    } else if (APVendorRecord v; readVendor(line->VendorNo, v)) {
      takeVendor(v);
    }
  }
  // This waits until job, cost code and change order are settled, since the contract is loaded
  // from those invoice fields.
  loadFigures();
  if (line) showImportantNotes(prompts_, NoteKind::CostCode, rt::clip(i.JobID.str()), code);
  Reset(false);
  win.displayAll();
}

// The change order in the invoice: its number and description, and the cost code it belongs to.
void SubcontractForm::takeChangeOrder() {
  // The number is filled in only when blank, so a typed one stays, while the cost code is
  // overwritten when it differs from the order's. If the order is not found, only the description
  // is cleared.
  const ChangeOrderInfo co = changeOrderInfo(e_.inv.ChangeOrderID);
  changeOrderDesc_ = co.found ? co.description.substr(0, 30) : "";
  if (co.found && rt::clip(e_.inv.ChangeOrder.str()).empty()) e_.inv.ChangeOrder = co.number;
  if (co.found && rt::clip(co.detail.CostCode.str()) != rt::clip(e_.inv.CostCode.str())) e_.inv.CostCode = co.detail.CostCode;
}

void SubcontractForm::changeOrderTyped() {
  if (acceptingAll() || request == ui::ViewRecord) return;
  APInvBRecord& i = e_.inv;
  if (!rt::clip(i.ChangeOrder.str()).empty()) {
    if (rt::clip(i.JobID.str()).empty()) {
      ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
      return;
    }
    // Without a cost code the typed number is not looked up; the press hands over to
    // lookupChangeOrder, which can bring the cost code back with the order.
    if (rt::clip(i.CostCode.str()).empty()) return press("?CALLLOOKUP:CO");
    i.ChangeOrderID = changeOrderFor(prompts_, rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()), rt::clip(i.ChangeOrder.str()));
    // An ID of 0 means no order was settled on, so the typed number is removed as well and the
    // invoice bills the base contract.
    if (!i.ChangeOrderID) i.ChangeOrder = "";
  } else {
    // Blanking the number returns the invoice to the base contract; loadFigures below then brings
    // its hidden rows back.
    i.ChangeOrderID = 0;
    changeOrderDesc_.clear();
  }
  takeChangeOrder();
  loadFigures();
  win.displayAll();
}

void SubcontractForm::lookupChangeOrder() {
  if (request == ui::ViewRecord) return;
  APInvBRecord& i = e_.inv;
  if (rt::clip(i.JobID.str()).empty()) {
    ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
    return;
  }
  // The globals work both ways in this call. Test takes in the present order and returns the
  // chosen one, or 0 for none; JobField takes in the job but returns the order's number;
  // ReportFilter returns the cost code. JobField must not be read as a job afterwards.
  Test = int32_t(i.ChangeOrderID);
  JobField = i.JobID.str();
  AccountField = "SubOnly";
  LOOKUPCHANGEORDER();
  if (Test == 0) return;
  i.ChangeOrderID = uint32_t(Test);
  i.ChangeOrder = JobField.str();
  const std::string code = rt::clip(ReportFilter.str()).substr(0, 14);
  // An empty answer leaves the present cost code, which takeChangeOrder can still replace with the
  // order's own.
  if (!code.empty()) i.CostCode = code;
  takeChangeOrder();
  loadFigures();
  win.displayAll();
  select("?APIB:ChangeOrder");
}

void SubcontractForm::viewSubcontract() { viewSubcontractInformation(invoices::ContractForm::Subcontract, e_.inv); }

}  // namespace twkap::subcontract_form
