// Trade invoice entry: the pay type and the instant check.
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

bool TradeInvoiceForm::instantCheckRight() {
  db::Buffer<UserFileRecord> b("UserFile");
  db::Access<UserFileRecord> a(b);
  a.Open();
  b.UserID = rt::clip(UserID.str());
  return a.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && b.InstantChecks != 0;
}

// ---- check numbers and the instant check
// The checks and the confirmation of an instant check; the steps after it are the subcontract
// form's too.
void TradeInvoiceForm::printCheck() {
  if (request == ui::ViewRecord) return;
  if (e_.inv.VendorID == 0 || e_.inv.VendorID == kNoSuchVendor) return select("?ENTEREDVENDOR");
  SystemsRecord sys = readSystems();
  if (rt::clip(e_.inv.InvoiceNo.str()).empty() && sys.AskInvoiceNumber) {
    const int a = ui::message("No invoice number has been entered.  Do you wish to enter one?", "Missing Invoice Number",
                              ui::Icon::Question, "&Yes|&No|&Don't Ask");
    if (a == 1) return select("?APIB:InvoiceNo");
    WindowPrompts prompts;
    if (a == 3) stopAskingInvoiceNumber(prompts, sys);
  }
  if (rt::clip(e_.inv.CheckNo.str()).empty()) return select("?APIB:CheckNo");
  if (rt::clip(e_.inv.CheckingAccount.str()).empty()) return select("?APIB:CheckingAccount");
  std::string title;
  const std::string refusal =
      instantCheckRefusal(e_.inv, !e_.lines.empty(), InvoiceMOD().ReconcilePO != 0, instantCheckRight(), title);
  if (!refusal.empty()) {
    if (GLO.AudibleBeeps && title == "No Amount Entered") ui::beep();   // the one refusal that beeps
    ui::message(refusal, title, ui::Icon::Exclamation);
    return;
  }
  const int printed = e_.inv.InstantChecksPrinted;
  const bool yes =
      printed == 0
          ? ui::message("This will print a check in the amount shown at|the bottom of the screen.  Before printing the|"
                        "check, make sure all information on the screen|is correct.||Are you sure you wish to print the check now?",
                        "Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1
          : ui::message("This check has already been generated " + timesInWords(printed) + ".|" +
                            "If you choose to reprint this check, be sure to |void the existing check.||" +
                            "Are you sure you wish to reprint the check?",
                        "Re-Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1;
  if (!yes) return;
  WindowPrompts prompts;
  InstantCheckForm form;
  form.vendorName = shownVendor_.name;
  form.store = [this] {
    if (!store()) return false;
    request = ui::ChangeRecord;
    return true;
  };
  form.storeCount = [this, &prompts] { storeTradeEntry(prompts, e_); };
  form.shown = [this] {
    win["?HeaderGroup"].text("Invoice Header Information     (Proof Reference #" + std::to_string(e_.inv.InvoiceID) + ")");
    win.displayAll();
  };
  runInstantCheck(prompts, e_.inv, form);
}

// ---- header fields
void TradeInvoiceForm::payTypeChanged() {
  e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
  if (!acceptingAll()) applyPayDefaults();
  showPayFields();
  win.displayAll();
}

// The payment fields a pay type brings: an open invoice has no account, check number or paid
// date; a hand check the batch's (or company's) checking account in place of a card; a card
// payment a card account and "Card".
void TradeInvoiceForm::applyPayDefaults() {
  APInvBRecord& i = e_.inv;
  if (i.PrePaid == 0) {
    i.CheckingAccount = "";
    i.CheckNo = "";
    i.PaidDate = 0;
  } else if (i.PrePaid == 1) {
    if (rt::clip(i.CheckNo.str()) == "Card" || rt::clip(i.CheckingAccount.str()).empty()) {
      i.CheckingAccount = rt::clip(batch_.CheckingAccount.str()).empty() ? sys_.DefaultCheckingAccount : batch_.CheckingAccount;
      if (rt::clip(i.CheckNo.str()) == "Card") i.CheckNo = "";
    }
  } else if (i.PrePaid == 2 && rt::clip(i.CheckNo.str()) != "Card") {
    APVendorRecord v;
    const std::string vendorCard = readVendor(i.VendorID, v) ? v.DefaultCreditCard.str() : std::string();
    i.CheckingAccount = cardAccountFor(i.CheckingAccount.str(), batch_.CreditCardAccount.str(), vendorCard).value_or("");
    i.CheckNo = "Card";
  }
  if (i.PrePaid && i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
  accountDesc_ = i.PrePaid ? ledgerAccountName(rt::clip(i.CheckingAccount.str())).value_or("") : "";
}

void TradeInvoiceForm::showPayFields() {
  const bool paid = e_.inv.PrePaid != 0;
  for (const char* c : {"?PaidDateRow", "?APIB:PaidDate", "?POPCALENDAR:3", "?APIB:CheckNo", "?APIB:CheckingAccount",
                        "?CALLLOOKUP:CHECKNO", "?CALLLOOKUP:3", "?LOC:AccountDesc"})
    paid ? win[c].unhide() : win[c].hide();
  if (e_.inv.PrePaid == 2) win["?CALLLOOKUP:CHECKNO"].hide();   // a card payment has no check number to take
  setEntryPrompt(*this, "?APIB:CheckNo", e_.inv.PrePaid == 2 ? "Pay Type" : "Check No.");
  setEntryPrompt(*this, "?APIB:CheckingAccount", e_.inv.PrePaid == 2 ? "Card Acct" : "Checking Acct");
  e_.inv.HoldPayment ? win["?APIB:HoldReason"].unhide() : win["?APIB:HoldReason"].hide();
  if (!instantCheckRight() || e_.inv.PrePaid != 1) win["?PRINTCHECK"].hide();
  else win["?PRINTCHECK"].unhide();
}

}  // namespace twkap::trade_invoice_form
