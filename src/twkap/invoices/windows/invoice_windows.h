// The invoice batch windows.
#pragma once

#include <optional>
#include <string>

#include "twkap/frame/windows/furniture.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/misc_files.h"
#include "ui/bind.h"
#include "ui/manager.h"

namespace ui {
class Browse;
class Window;
}

namespace twkap {

void BrowseAPBatch();     // "Accounts Payable Invoices": the batch list and its invoices
void UpdateAPBatch();     // the batch form (APB buffer; GlobalRequest 1, 2, 3, 6)
void LookupAPBatch();     // "Select an Invoice Batch" (select: the batch in the APB buffer)
void SelectTradeSub();    // "Invoice Type": answers InvoiceMOD().InvoiceType
void UpdateAPInv();       // "Trade Invoice Entry" (APB, APIB buffers; GlobalRequest 1, 2, 6)
void ChangeRemitToLocation();   // "Remit To Location": APIB:RemitTo (API:RemitTo when DecimalVariable is not 0)
void ViewVendorInfo();          // "Additional Vendor Information" of the vendor in the APV buffer
void SwapPaperWindowAP();       // "Swap Paper" by InvoiceMOD().PaperCode ('C' check stock, 'P' plain paper)
void DateChangeLimits();  // "Invoice Date Change" over the tagged batches
void UpdateAPRetInvoice(); // "Retention Payment Invoice Entry" (APIB buffer; GlobalRequest 1, 2, 6)

namespace invoices {

// "Note": one note of an invoice edited in place; false when cancelled.
bool editInvoiceNote(NotesRecord& note);

// A date entry of an invoice form with its calendar button beside it, on one row under the prompt;
// `marker` names the required-entry "*" put before the entry (shown while the entry wizard is on).
void dateWithCalendar(ui::Window& w, const std::string& row, const std::string& prompt, const std::string& entry,
                      ui::Use date, const std::string& button, const std::string& marker = "");
// "Select a Date" on the date (today when it has none): true, with the date changed, when one was picked.
bool pickDate(int32_t& date);

// A list's column widths as kept per user in `LBFmt` ("w1,w2,..."), and put back.
std::string listFormat(ui::Browse& list);
void applyListFormat(ui::Browse& list, const std::string& format);

// "Assign Next Available Check Number?" for the checking account: on Yes the account's next check
// number, taken (the account moves on past it); nullopt when the account has none or on No.
std::optional<std::string> askNextCheckNumber(const std::string& account);

// The job a typed text names: the job number itself, the one job whose number or name holds the
// text, or the one picked from the matching jobs; the text as typed when nothing matches, blank when
// the pick was cancelled. Filled with '0' to the job number's length (JobIDLen) when that names a
// job on file, unless zeroFill is false.
std::string chooseJob(const std::string& typed, bool zeroFill = true);
// A job typed into a form, made one on file: the job chosen or completed by chooseJob, else the one
// picked from the job list opened at it; blank when nothing on file was picked, so that a form never
// keeps a job that is not on file.
std::string jobOnFileOrPicked(const std::string& typed);

// The rules' questions as message boxes of the window layer.
class WindowPrompts : public Prompts {
 public:
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton = 1) override;
  void tell(const std::string& text, const std::string& title) override;
  void inform(const std::string& text, const std::string& title) override;
  void beep() override;
  void busy(bool on) override;
};
}  // namespace invoices

}  // namespace twkap
