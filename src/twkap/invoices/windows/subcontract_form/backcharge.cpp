// Subcontract invoice entry: the backcharge and its account, job and cost code.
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

// ---- backcharges -------------------------------------------------------------------------------------
void SubcontractForm::showBackchargeFields() {
  // The type text alone decides what shows: "G/L Account" gives the account row, "Job" the job and
  // cost code rows, and either one the amount. With "None" or a blank type all four are hidden.
  // The texts must match the items of the type list in BackchargePart exactly.
  const std::string type = rt::clip(e_.inv.BackChargeAccountType.str());
  win["?BackChargeAccountRow"].hide(type != "G/L Account");
  win["?BackChargeJobRow"].hide(type != "Job");
  win["?BackChargeCostCodeRow"].hide(type != "Job");
  win["?APIB:BackCharged"].hide(type != "Job" && type != "G/L Account");
}

// The account goes to the invoice before the accept-all test, so it is also passed on while the
// whole form is being accepted; only the lookup is left out then. A blank account opens no list
// unless the button was used.
void SubcontractForm::backchargeAccount(bool lookup) {
  if (request == ui::ViewRecord) return;
  setBackchargeAccount(e_.inv, bc_);
  if (acceptingAll()) return;
  const std::string a = rt::clip(bc_.account);
  if (lookup || (!a.empty() && !ledgerAccountName(a))) {
    GLM.clear();
    GLM.Account = a;
    ReportFilter = "";
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    // When the list is cancelled the typed account stays, already handed on above, and the cursor
    // returns to it.
    if (ui::GlobalResponse != ui::RequestCompleted) return select("?BackChargeAccount");
    bc_.account = rt::clip(GLM.Account.str());
    setBackchargeAccount(e_.inv, bc_);
  }
  win.displayAll();
}

// Unlike the account, a job is not passed on at all while the whole form is being accepted. The
// button skips chooseJob and starts the list from the text in the field.
void SubcontractForm::backchargeJob(bool lookup) {
  if (acceptingAll() || request == ui::ViewRecord) return;
  std::string job = lookup ? rt::clip(bc_.job) : chooseJob(bc_.job);
  if (lookup || (!job.empty() && !jobOnFile(job))) {
    if (!lookupJob(job)) {
      win.displayAll();
      return select("?BackChargeJob");
    }
  }
  // A refused job is treated as a blank one: it is cleared here, stored blank, and the last line
  // sends the cursor back to the field.
  if (!job.empty() && !jobAllowed(job, "backcharge")) job.clear();
  bc_.job = job;
  setBackchargeAccount(e_.inv, bc_);
  win.displayAll();
  if (job.empty()) select("?BackChargeJob");
}

void SubcontractForm::backchargeCostCode(bool lookup) {
  if (acceptingAll() || request == ui::ViewRecord) return;
  std::string code = completeCostCodeOnFile(bc_.job, bc_.costCode,
                                            [](const std::string& t) { return completeSubcontractCode(t, CostCodeLen); });
  if (lookup || (!code.empty() && !budgetLine(bc_.job, code))) {
    JobField = bc_.job;
    ReportFilter = "";
    JCC.clear();
    JCC.JobID = bc_.job;
    JCC.EntryMask = code;
    ui::GlobalRequest = ui::SelectRecord;
    // The list gets a message only when it opens because the typed code has no budget line; opened
    // by the button it gets an empty text.
    BROWSEJCCOST(lookup ? std::string() : noSubcontractLine(bc_.job, code, CostCodeLen));
    if (ui::GlobalResponse != ui::RequestCompleted) {
      // The completed code stays in the field for correction, but setBackchargeAccount is not
      // reached with it.
      bc_.costCode = code;
      win.displayAll();
      return select("?BackChargeCostCode");
    }
    code = rt::clip(JCC.EntryMask.str());
  }
  bc_.costCode = code;
  // This has to come before named.backcharge, which takes the job and cost code from the invoice
  // and not from bc_.
  setBackchargeAccount(e_.inv, bc_);
  NamedRecords named;   // the backcharge's job and budget line as chosen here are the ones the invoice is saved with
  named.backcharge(e_.inv);
  readNamed(named, e_.read);
  win.displayAll();
}

// ---- header fields ---------------------------------------------------------------------------------
std::string SubcontractForm::checkingFilter() const {
  // The result is the list filter given to accountTyped, so PrePaid 1 offers "Checking Accounts",
  // 2 offers "CreditCardsOnly", and any other value sets no filter.
  return e_.inv.PrePaid == 1 ? "Checking Accounts" : e_.inv.PrePaid == 2 ? "CreditCardsOnly" : "";
}

}  // namespace twkap::subcontract_form
