// Retention payment entry: the job and cost code, and the release spread over the contract's invoices.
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
#include "twkap/invoices/windows/retention_form/retention_form.h"

namespace twkap::retention_form {

// Paid by hand check: the paid date, check number and account instead of the due date and hold.
void RetentionForm::paidFields() {
  const bool paid = inv_.PrePaid == 1;
  win["?PaidRow"].hide(!paid);
  win["?APIB:DUEDATE"].hide(paid);
  win["?DueDateRow"].hide(paid);
  win["?POPCALENDAR:2"].hide(paid);
  win["?HoldRow"].hide(paid);
  win["?APIB:HOLDREASON"].hide(paid || !inv_.HoldPayment);
}

void RetentionForm::jobAccepted() {
  if (acceptingAll()) return;
  std::string job = inv::jobOnFileOrPicked(inv_.JobID.str());
  inv_.JobID = job;
  if (job.empty()) {
    win.displayAll();
    select("?APIB:JOBID");
    return;
  }
  if (!inv::jobAccepted(prompts_, job)) {
    inv_.JobID = job;
    select("?APIB:JOBID");
  }
  InvoiceMOD().LastSubJobID = inv_.JobID;
  describe();
  win.displayAll();
}

void RetentionForm::costCodeAccepted() {
  if (acceptingAll()) return;   // the change order chosen stays at save
  std::string code = completeCostCodeOnFile(inv_.JobID.str(), inv_.CostCode.str(),
                                            [](const std::string& t) { return inv::completeCostCode(t, CostCodeLen, true); });
  inv_.CostCode = code;
  if (!inv::costCodeAccepted(prompts_, inv_.JobID.str(), code, 0)) {
    inv_.CostCode = code;
    win.displayAll();
    select("?APIB:COSTCODE");
    return;
  }
  inv_.ChangeOrderID = 0;
  inv_.ChangeOrder = "";
  if (inv::otherRetentionInvoice(contract(), inv_.InvoiceID)) {
    prompts_.beep();
    prompts_.tell("A Retention Payment Invoice for this job and cost code has been entered but not yet posted.  In order to enter "
                  "another retention payment invoice for this contract, you must first either post or delete the existing invoice.",
                  "Invoice Already Exists!");
    inv_.CostCode = "";
    win.displayAll();
    select("?APIB:COSTCODE");
    return;
  }
  // a code that is no budget line of the job is chosen from the job's cost codes
  if (!rt::clip(inv_.CostCode.str()).empty() && !costOnFile(inv_.JobID.str(), inv_.CostCode.str())) {
    if (!lookupCostCode()) {
      win.displayAll();
      select("?APIB:COSTCODE");
      return;
    }
    return costCodeAccepted();
  }
  Local<JCCostRecord> c("JCCost");
  c.acc.Open();
  c.buf.JobID = inv_.JobID;
  c.buf.EntryMask = inv_.CostCode;
  c.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
  if (c.acc.TryNext() == db::Level::Benign) {
    costCodeDescription_ = c.buf.Description.str();
    if (!c.buf.VendorNo)
      prompts_.tell("A Subcontractor has not yet been assigned to this cost code.  This can only be done through Job Setup or "
                    "Subcontract Invoice Entry.",
                    "No Subcontractor Assigned");
    else
      inv_.VendorID = c.buf.VendorNo;
  }
  describe();
  rebuild();
}

// The job's cost codes to choose from; the code chosen goes into the invoice. False when none is.
bool RetentionForm::lookupCostCode() {
  JobField = inv_.JobID;
  ReportFilter = "UpdateAPSubInv";
  JCC.clear();
  JCC.JobID = inv_.JobID;
  JCC.EntryMask = inv_.CostCode;
  GlobalRequest = ui::SelectRecord;
  BROWSEJCCOST();
  if (GlobalResponse != ui::RequestCompleted) return false;
  inv_.CostCode = rt::clip(JCC.EntryMask.str());
  win.displayAll();
  return costOnFile(inv_.JobID.str(), inv_.CostCode.str());
}

void RetentionForm::rebuild() {
  lines_ = inv::buildReleaseLines(contract(), opening_);
  retained_ = inv::sumRemaining(lines_);
  amount_ = retained_;
  refresh();
}

void RetentionForm::amountAccepted() {
  if (acceptingAll()) return;
  if (amount_ > retained_) {
    prompts_.beep();
    prompts_.tell("You cannot select more retention for reconciliation than has been actually retained.",
                  "Retention Payment Amount Too High");
    amount_ = retained_;
    win.displayAll();
    return;
  }
  if (amount_ < retained_ && lines_.size() > 1) {
    const int method = ui::message("Please select the method for apportioning this retention payment to the invoices with "
                                   "outstanding retention.",
                                   "Select Method for Apportioning Payment", ui::Icon::Information, "&Percentage|&Oldest First", 1);
    inv::spreadRelease(lines_, amount_, method);
  } else {
    inv::spreadRelease(lines_, amount_, 0);
  }
  refresh();
}

void RetentionForm::spread(int method) {
  std::vector<rt::Decimal> remaining;
  if (method == 1) {
    std::vector<rt::Decimal> r;
    for (const auto& l : lines_) r.push_back(l.remaining);
    const auto shares = inv::apportionByPercent(r, amount_);
    for (size_t i = 0; i < lines_.size(); ++i) lines_[i].amount = shares[i];
  } else {
    std::vector<inv::DatedRetention> dated;
    for (const auto& l : lines_) dated.push_back({l.date, l.remaining});
    const auto shares = inv::apportionOldestFirst(dated, amount_);
    for (size_t i = 0; i < lines_.size(); ++i) lines_[i].amount = shares[i];
  }
  refresh();
}

bool RetentionForm::accountOnFile(const std::string& account) { return inv::ledgerAccountName(account).has_value(); }

bool RetentionForm::costOnFile(const std::string& job, const std::string& code) {
  Local<JCCostRecord> c("JCCost");
  c.acc.Open();
  c.buf.JobID = job;
  c.buf.EntryMask = code;
  c.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
  return c.acc.TryNext() == db::Level::Benign;
}

}  // namespace twkap::retention_form
