#include "twkap/invoices/windows/instant_check_flow.h"

#include <algorithm>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/services.h"
#include "twkap/lien_waivers/windows/lien_windows.h"

namespace twkap::invoices {

namespace {

checks::Output checkOutput() { return PreviewChecks ? checks::Output::Preview : checks::Output::Printer; }

// The stored invoice's check, `copies` times, through the account's layout (with the subcontract
// summary on the stub when asked); its kept copies go to the check history. "" when printed. A
// check only previewed (the preview closed without printing or saving it) is not printed: nothing
// is kept, and `previewedOnly` says so.
std::string printStoredCheck(uint32_t invoiceId, const std::string& account, int copies, bool summary, bool& previewedOnly) {
  checks::CheckRunState run;   // a run of its own: an open check run of this thread is not disturbed
  run.CheckingAccount = account;
  run.CheckDate = rt::today();
  run.SeparateChecksBySub = summary;
  std::string problem;
  bool reached = false;
  for (int c = 0; c < std::max(copies, 1) && problem.empty(); ++c) {
    const checks::DispatchResult r = checks::PRINTAPCHECKS(run, checks::BuildMode::Instant, invoiceId, checkOutput(), {});
    if (!r.completed) problem = r.cancelled ? "The instant check was cancelled." : r.problem;
    else reached = reached || r.reachedOutput;
  }
  previewedOnly = problem.empty() && !reached;
  if (problem.empty() && !previewedOnly && !checks::keepHistory(run)) problem = "The kept copy of the instant check could not be written.";
  checks::deleteRunFiles(run);
  return problem;
}

// The alignment sample of the account's layout, between its own paper prompts.
void printAlignment(const std::string& account) {
  checks::CheckRunState run;
  checks::chooseCheckFormat(run, account);
  const checks::DispatchResult r = checks::PRINTALIGNMENTAPCHECK(run, checkOutput(), checks::standardDialogs());
  checks::deleteRunFiles(run);
  if (!r.completed && !r.cancelled) ui::message(r.problem, "Print Check?", ui::Icon::Exclamation);
}

}  // namespace

uint32_t chooseInstantCheckCoPayee(const APVendorRecord& vendor) {
  const APVendorRecord saved = APV.rec();
  APV = vendor;   // the dialog refuses the vendor being paid as its own co-payee
  CoPayee() = 0;
  SelectedVendorName().clear();
  GetCoPayee();
  APV = saved;
  return CoPayee();
}

bool runInstantCheck(Prompts& prompts, APInvBRecord& inv, const InstantCheckForm& form) {
  APVendorRecord vendor;
  const bool vendorOnFile = readVendor(inv.VendorID, vendor);
  instantCheckCoPayee() = 0;
  if (vendorOnFile && vendor.CoPayeeRequired &&
      ui::message("Do you wish to add a co-payee to this check?", "Add Co-Payee?", ui::Icon::Question, "&Yes|&No", 2) == 1)
    instantCheckCoPayee() = chooseInstantCheckCoPayee(vendor);
  const int copies = ui::message("How many copies of the check would you like to print?", "Indicate Number of Copies",
                                 ui::Icon::Question, "&1 Copy|&2 Copies|&3 Copies|&Alignment|&Cancel");
  if (copies == 5 || copies == 0) return false;
  if (copies == 4) {
    printAlignment(rt::clip(inv.CheckingAccount.str()));
    return false;
  }
  bool summary = false;
  if (form.subcontract) {
    const int a = ui::message("Would you like the check stub to include a|Subcontract Summary?", "Include Subcontract Summary",
                              ui::Icon::Question, "&Yes|&No|&Cancel");
    if (a == 3 || a == 0) return false;
    summary = a == 1;
  }
  // A printed check always has its invoice in the batch: the invoice is stored first, with every
  // check of OK, and the form stays open on it.
  const int printed = inv.InstantChecksPrinted;
  if (!form.store()) return false;
  const std::string account = rt::clip(inv.CheckingAccount.str());
  InvoiceMOD().PaperCode = 'C';
  SwapPaperWindowAP();
  bool previewedOnly = false;
  const std::string problem = printStoredCheck(inv.InvoiceID, account, copies, summary, previewedOnly);
  InvoiceMOD().PaperCode = 'P';
  SwapPaperWindowAP();
  if (!problem.empty()) {
    // the invoice is stored all the same: the form shows the record it now stands on
    if (form.shown) form.shown();
    ui::message(problem, "Print Check?", ui::Icon::Exclamation);
    return false;
  }
  if (previewedOnly) {   // looked at, not printed: not counted, logged or kept
    if (form.shown) form.shown();
    return false;
  }
  inv.InstantChecksPrinted = uint8_t(std::min(printed + 1, 255));
  form.storeCount();
  if (!logInstantCheck(inv, form.vendorName, !form.subcontract)) prompts.tell(errorTail(" Inserting PostLog"), "");
  if (const auto next = checkNumberAfter(inv.CheckNo.str(), account);
      next && ui::message("Do you want the system to remember that " + *next +
                              (form.subcontract ? "|is the next available Accounts Payable check number?"
                                                : " is the|next available Accounts Payable check number?"),
                          "Remember Check Number?", ui::Icon::Question, "&Yes|&No") == 1 &&
      !rememberNextCheckNumber(account, *next))
    prompts.tell(errorTail(" Saving GLMaster"), "");
  if (vendorOnFile && vendor.PrintLienWaiver == 1 && !rt::clip(inv.JobID.str()).empty()) {
    std::string trouble;
    if (makeInstantCheckWaiver(inv, trouble)) {
      if (ui::message("Do you wish to print a lien waiver at this time?", "Print Lien Waiver?", ui::Icon::Question, "&Yes|&No") == 1)
      {
        GlobalReportLimit = 0;
        LimitLienWaivers();
      }
    } else if (!trouble.empty()) {
      prompts.tell(trouble, "");
    }
  }
  if (form.shown) form.shown();
  return true;
}

}  // namespace twkap::invoices
