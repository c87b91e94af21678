// Retention payment entry: the backcharge and its account, job and cost code.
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

// ---- the backcharge's destination: APIB:BackChargeAccount holds the job (its first JobIDLen
// characters) and the cost code (the next CostCodeLen + 4), or the account (12)
void RetentionForm::splitBackcharge() {
  const std::string type = rt::clip(inv_.BackChargeAccountType.str()), all = inv_.BackChargeAccount.str();
  auto part = [&](size_t from, size_t n) { return from < all.size() ? rt::clip(all.substr(from, n)) : std::string(); };
  backchargeAccount_ = type == "G/L Account" ? part(0, 12) : std::string();
  backchargeJob_ = type == "Job" ? part(0, size_t(JobIDLen)) : std::string();
  backchargeCostCode_ = type == "Job" ? part(size_t(JobIDLen), size_t(CostCodeLen) + 4) : std::string();
}

void RetentionForm::storeBackcharge() {
  const std::string type = rt::clip(inv_.BackChargeAccountType.str());
  if (type == "Job") inv_.BackChargeAccount = rt::clip(backchargeJob_) + rt::clip(backchargeCostCode_);
  else if (type == "G/L Account") inv_.BackChargeAccount = rt::clip(backchargeAccount_);
  win.displayAll();
}

// "G/L Account" shows the account, "Job" the job and cost code; "None" leaves them as they are.
void RetentionForm::showBackchargeFields() {
  const std::string type = rt::clip(inv_.BackChargeAccountType.str());
  if (type != "Job" && type != "G/L Account") return;
  const bool gl = type == "G/L Account";
  showAccountFields(gl);
  showJobFields(!gl);
}

void RetentionForm::showAccountFields(bool on) {
  for (const char* c : {"?BackchargeAccountRow", "?BACKCHARGEACCOUNT", "?CALLLOOKUP:2"}) win[c].hide(!on);
}

void RetentionForm::showJobFields(bool on) {
  for (const char* c : {"?BackchargeJobRow", "?BACKCHARGEJOB", "?CALLLOOKUP:3", "?BackchargeCostCodeRow", "?BACKCHARGECOSTCODE",
                        "?CALLLOOKUP:4"})
    win[c].hide(!on);
}

void RetentionForm::backchargeAccountAccepted(bool button) {
  if (acceptingAll() || request == ui::ViewRecord) return storeBackcharge();
  backchargeAccount_ = inv::EDITACCOUNTNUM(backchargeAccount_);
  const std::string account = rt::clip(backchargeAccount_);
  if (button || (!account.empty() && !accountOnFile(account))) {
    GLM.clear();
    GLM.Account = account;
    GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    if (GlobalResponse != ui::RequestCompleted) return select("?BACKCHARGEACCOUNT");
    backchargeAccount_ = rt::clip(GLM.Account.str());
  }
  storeBackcharge();
}

void RetentionForm::backchargeJobAccepted(bool button) {
  if (acceptingAll() || request == ui::ViewRecord) return storeBackcharge();
  if (!button && rt::clip(backchargeJob_).empty()) return storeBackcharge();
  std::string job = button ? rt::clip(backchargeJob_) : inv::chooseJob(backchargeJob_);
  if (!button && job.empty()) return select("?BACKCHARGEJOB");
  if (button || !jobOnFile(job)) {
    JCH.clear();
    JCH.JobID = job;
    GlobalRequest = ui::SelectRecord;
    BROWSEJCHEADER();
    if (GlobalResponse != ui::RequestCompleted) {
      if (!jobOnFile(backchargeJob_)) backchargeJob_.clear(), storeBackcharge();   // nothing not on file is kept
      win.displayAll();
      return select("?BACKCHARGEJOB");
    }
    job = rt::clip(JCH.JobID.str());
  }
  if (!inv::jobAccepted(prompts_, job, inv::JobUse::Backcharge)) {
    backchargeJob_ = job;
    storeBackcharge();
    return select("?BACKCHARGEJOB");
  }
  backchargeJob_ = job;
  storeBackcharge();
}

void RetentionForm::backchargeCostCodeAccepted(bool button) {
  if (acceptingAll() || request == ui::ViewRecord) return storeBackcharge();
  JobField = backchargeJob_;
  ReportFilter = "";
  if (!button && rt::clip(backchargeCostCode_).empty()) return storeBackcharge();
  std::string code = completeCostCodeOnFile(backchargeJob_, backchargeCostCode_,
                                            [](const std::string& t) { return inv::completeCostCode(t, CostCodeLen, true); });
  if (button || !costOnFile(backchargeJob_, code)) {
    GlobalRequest = ui::SelectRecord;
    BROWSEJCCOST();
    if (GlobalResponse != ui::RequestCompleted) return select("?BACKCHARGECOSTCODE");
    code = rt::clip(JCC.CostCode.str());
  }
  backchargeCostCode_ = code;
  storeBackcharge();
}

}  // namespace twkap::retention_form
