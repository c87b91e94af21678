// Subcontract invoice entry: the pay type and the instant check.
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

// Drives the payment side of the form from PrePaid, where 0 is an open invoice, 1 a check and 2 a
// card. A change of pay type is written to the held invoice, then the matching controls are shown,
// the defaults filled in and the window repainted. The instant check passes a row of refusals
// first, then hands the print flow callbacks that store the invoice through save() and refresh the
// window. All of it works on the invoice held in e_, so nothing here reaches the batch files until
// one of those callbacks stores it.
void SubcontractForm::showPayFields() {
  const uint8_t p = e_.inv.PrePaid;
  const bool paid = p == 1 || p == 2;
  for (const char* c : {"?APIB:PaidDate", "?POPCALENDAR:3", "?APIB:CheckNo", "?APIB:CheckingAccount", "?CALLLOOKUP:CHECKING", "?LOC:AccountDesc"})
    win[c].hide(!paid);
  // The check lookup and the print button belong to pay type 1 alone; the button also needs the
  // user's instant check right, which printCheck() tests again.
  win["?CALLLOOKUP:CHECKNO"].hide(p != 1);
  win["?CheckNoPanel"].hide(!paid);
  win["?PRINTCHECK"].hide(p != 1 || !instantCheckRight());
  setEntryPrompt(*this, "?APIB:CheckNo", p == 2 ? "Pay Type" : "Check No.");
  setEntryPrompt(*this, "?APIB:CheckingAccount", p == 2 ? "Card Acct" : "Checking Acct");
  win["?APIB:DueDate"].hide(paid);
  win["?POPCALENDAR:2"].hide(paid);
  win["?APIB:HoldPayment"].hide(paid);
  // The reason needs both an unpaid invoice and the hold itself, so it stays hidden while
  // HoldPayment is off.
  win["?APIB:HoldReason"].hide(paid || !e_.inv.HoldPayment);
}

// The payment fields a pay type brings: the batch's (or company's) checking account, or a card
// account and "Card"; an open invoice clears them.
void SubcontractForm::applyPayDefaults() {
  APInvBRecord& i = e_.inv;
  if (i.PrePaid == 0) {
    i.CheckingAccount = "";
    i.PaidDate = 0;
    i.CheckNo = "";
  } else if (i.PrePaid == 1) {
    // "Card" in CheckNo marks an invoice that was on a card until now, so its account is a card
    // account and must be replaced. Otherwise an account already entered is kept: CheckNo "1042"
    // with a filled account passes through untouched.
    if (rt::clip(i.CheckNo.str()) == "Card" || rt::clip(i.CheckingAccount.str()).empty()) {
      i.CheckingAccount = rt::clip(batch_.CheckingAccount.str()).empty() ? sys_.DefaultCheckingAccount : batch_.CheckingAccount;
      if (rt::clip(i.CheckNo.str()) == "Card") i.CheckNo = "";
    }
    // Only an unset date is filled, so a paid date the user typed survives a change of pay type.
    if (i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
  } else if (i.PrePaid == 2) {
    // Once CheckNo says "Card" the account is left alone, so running this again does not overwrite
    // a card account the user picked.
    if (rt::clip(i.CheckNo.str()) != "Card") {
      APVendorRecord v;
      const std::string vendorCard = readVendor(i.VendorID, v) ? v.DefaultCreditCard.str() : std::string();
      // A vendor that cannot be read counts as having no card of its own. When no card account is
      // found, the current account stays as it is.
      if (auto card = cardAccountFor(i.CheckingAccount.str(), batch_.CreditCardAccount.str(), vendorCard)) i.CheckingAccount = *card;
      i.CheckNo = "Card";
    }
    if (i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
  }
  accountDesc_ = i.PrePaid ? ledgerAccountName(rt::clip(i.CheckingAccount.str())).value_or("") : "";
}

void SubcontractForm::payTypeChanged() {
  // While save() accepts every control again the defaults must not be applied anew; save() copies
  // payType_ into the record itself.
  if (acceptingAll() || request == ui::ViewRecord) return;
  // The control holds text: "2" becomes 2, and blank or non-numeric text becomes 0, an open
  // invoice.
  e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
  showPayFields();
  applyPayDefaults();
  Reset(false);
  win.displayAll();
}

// The checks before an instant check.
void SubcontractForm::printCheck() {
  if (request == ui::ViewRecord) return;
  APInvBRecord& i = e_.inv;
  if (!instantCheckRight()) {
    ui::message("This user is not allowed to print instant checks.", "Access Denied", ui::Icon::Exclamation);
    return;
  }
  if (rt::clip(i.JobID.str()).empty() || rt::clip(i.CostCode.str()).empty()) return select("?APIB:JobID");
  // Yes goes back to the field and ends the attempt. No carries on without a number, and Don't Ask
  // does the same after turning the question off.
  if (rt::clip(i.InvoiceNo.str()).empty() && sys_.AskInvoiceNumber) {
    const int a = ui::message("No invoice number has been entered.|Do you wish to enter one?", "Missing Invoice Number",
                              ui::Icon::Question, "&Yes|&No|&Don't Ask");
    if (a == 1) return select("?APIB:InvoiceNo");
    WindowPrompts prompts;
    if (a == 3) stopAskingInvoiceNumber(prompts, sys_);
  }
  if (rt::clip(i.CheckNo.str()).empty()) return select("?APIB:CheckNo");
  if (rt::clip(i.CheckingAccount.str()).empty()) return select("?APIB:CheckingAccount");
  // Negative amounts are refused along with zero.
  if (amountPaidAtEntry(i) <= rt::Decimal()) {
    if (GLO.AudibleBeeps) ui::beep();
    ui::message("This invoice has a total invoice amount of zero.  |A check cannot printed for zero dollars", "No Amount Entered",
                ui::Icon::Exclamation);
    return;
  }
  const int printed = i.InstantChecksPrinted;
  const bool yes =
      printed == 0
          ? ui::message("This will print a check in the amount shown at the |bottom of the screen.  Before printing the check,|"
                        "make sure all information on the screen is correct.||Are you sure you wish to print the check now?",
                        "Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1
          : ui::message("This check has already been generated " + timesInWords(printed) + ".  |" +
                            "If you choose to reprint this check, be sure to|void the existing check.  Are you sure you wish |" +
                            "to reprint the check?",
                        "Re-Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1;
  if (!yes) return;
  InstantCheckForm form;
  form.subcontract = true;
  form.vendorName = localVendorName_;
  // After a successful store the record exists, so the request becomes a change. Without that, a
  // later OK would treat the invoice as a new one again and, in a reinserting batch, go on to the
  // next invoice.
  form.store = [this] {
    if (!save(false)) return false;   // the missing invoice number was asked about above
    request = ui::ChangeRecord;
    return true;
  };
  // Stores the entry directly, without the field checks of save() and with no budget line
  // assignment.
  form.storeCount = [this] { storeSubcontractEntry(prompts_, e_, sys_, std::nullopt); };
  form.shown = [this] {
    showProofReference();
    win.displayAll();
  };
  runInstantCheck(prompts_, e_.inv, form);
}

}  // namespace twkap::subcontract_form
