// The rules of one invoice line: completing what the user types (jobs, cost codes), keeping
// quantity, unit cost and amount consistent, the checks made when a field is left and when the line
// is saved, and the one-line summary of its distribution. Purchase-order line reconciliation:
// the billing questions and the conversion of the billed quantity to the item's stock unit.
// No window code: questions go through `Prompts`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

// ---- completion ---------------------------------------------------------------------------------

// The cost code as it is stored: the digits, then one cost-type letter. Exactly codeLen characters
// get S for a subcontractor and M otherwise; a trailing keypad digit becomes its letter (1 L, 2 M,
// 3 S, '.' E, 6 G, 9 B); a shorter code is filled with '0' and given M. Anything else stays.
std::string completeCostCode(const std::string& typed, int codeLen, bool subcontractor);
// Enter in the cost-code field: exactly codeLen characters take M whatever the vendor.
std::string completeCostCodeOnEnter(const std::string& typed, int codeLen);
// A job number shorter than jobLen filled on the right with '0'.
std::string zeroFillJob(const std::string& job, int jobLen);
// The jobs a typed text names: the job itself when it is a job number, else every job whose name
// contains the text (case ignored), as "job - name" lines.
std::vector<std::string> jobsMatching(const std::string& typed);
// The job number of a chosen "job - name" line (at most jobLen characters).
std::string jobOfLine(const std::string& line, int jobLen);
// JCC:RecordID of a job's cost code: job (10), digits (blank-filled to 10), the cost-type letters.
std::string jobCostRecordId(const std::string& job, const std::string& costCode, int codeLen);

// ---- quantity, unit cost and amount -------------------------------------------------------------

struct LineMoney {
  rt::Decimal quantity, unitCost, amount;
};
// Quantity or unit cost accepted: with both non-zero the amount follows (rounded to the cent).
void quantityOrCostAccepted(LineMoney& m);
// Amount accepted: the unit cost (or, with no quantity, the quantity) follows the amount.
void amountAccepted(LineMoney& m);

// ---- checks when a field is left ----------------------------------------------------------------

// Closed and inactive jobs. False when the job was refused (and blanked). The questions name what
// the job is for: a line item, the invoice being entered, or a backcharge.
enum class JobUse { LineItem, Invoice, Backcharge, RetentionInvoice };
bool jobAccepted(Prompts& prompts, std::string& job, JobUse use = JobUse::LineItem);
// Inactive equipment. False when refused (and blanked).
bool equipmentAccepted(Prompts& prompts, std::string& equipment);
// Inactive cost codes (refused and blanked: false), then the vendor preference reminder and the
// unsigned-contract warning.
bool costCodeAccepted(Prompts& prompts, const std::string& job, std::string& costCode, uint32_t invoiceVendor);
void vendorPreferenceReminder(Prompts& prompts, const std::string& job, const std::string& costCode, uint32_t invoiceVendor);
// The account-number editor: the typed account trimmed and in capitals, written as the chart of
// accounts writes it when it names one account there without its separators ("1010100" is
// "1010-100"); otherwise as typed.
std::string EDITACCOUNTNUM(const std::string& typed);
// Control accounts warn; the current-earnings account is refused and blanked (false).
bool accountAccepted(Prompts& prompts, std::string& account);
// The change-order detail of the job's cost code with that change-order number; 0 after "Not Found".
uint32_t changeOrderFor(Prompts& prompts, const std::string& job, const std::string& costCode, const std::string& number);
// A serialized item takes a quantity of 1 or -1: "Invalid Quantity" sets 1 and answers false.
bool serialQuantityAccepted(Prompts& prompts, rt::Decimal& quantity);

// The important notes of a job (remind types 1 and 9), a job's cost code (1 and 4) or an item (2
// and 9), one message each, in key order: the heading, "|" and the text broken into lines.
enum class NoteKind { Job, CostCode, Item };
void showImportantNotes(Prompts& prompts, NoteKind kind, const std::string& job, const std::string& codeOrItem = {});
// A note's text broken for a message: from character 50 on, the first blank at or after each
// position becomes "|", and the next search starts 50 characters further.
std::string noteLines(const std::string& text);

// ---- the line's save ----------------------------------------------------------------------------

enum class LineField { None, DetailType, Account, Equipment, CostCategory, Item, Location, Area, Quantity, Job, CostCode, Amount, Serial };

struct LineContext {
  bool warnOverBudget = false;     // the batch's "Warn of Over Budget Line Items"
  bool canada = false;
  bool gst = false, pst = false;   // the Canadian tax boxes
  std::string serialNo;            // the serial number typed or picked for a serialized item
};

// Clears the fields of the detail types the line is not: a line changed from a job to an account
// carries no job, cost code or change order any more (they would show in the list and be posted),
// and no equipment or item fields unless it is an equipment or inventory line. The line's account
// stays: a line billed from a purchase order carries its order line's account whatever its type.
void keepDetailTypeFields(APDetBRecord& line);
// The checks of OK in their order; answers the field to go back to (None: the line may be saved).
// Sets the Canadian tax code and the line's summary.
LineField checkLineForSave(Prompts& prompts, APDetBRecord& line, const LineContext& ctx);
// The one-line summary of the distribution shown in the invoice's line list.
std::string accountDisplay(const APDetBRecord& line, const std::string& serialNo = {});
// Writes the line (insert or update) and, for a serialized item, registers its serial number, in
// one transaction: a failed save leaves no serial record behind. False after a reported failure.
// `named`: the line's job and budget line as its form took them (readNamed): each the form read must
// still be that record, on file (one deleted and its number given to another since is refused, named,
// and nothing is written).
bool saveLine(Prompts& prompts, APDetBRecord& line, bool insert, const std::string& serialNo, const AsRead* named = nullptr);
// Deletes a stored invoice line in one unit of work. False after a reported failure.
bool deleteLine(Prompts& prompts, uint32_t detailId);
bool itemSerialized(const std::string& itemId);
// The Canadian tax code of the two boxes: neither 0, both 1, GST only 2, PST only 3; and back.
uint8_t canadianTaxCode(bool gst, bool pst);
void canadianTaxBoxes(uint8_t code, bool& gst, bool& pst);

// ---- purchase-order line reconciliation ---------------------------------------------------------

enum class ReconcileField { None, Location, Quantity, PreTax, Price };
// The billing questions of OK: received against billed, unreconciled units, amount-only billing,
// unit price. Answers the field to go back to when the user says No.
ReconcileField reconcileQuestions(Prompts& prompts, const PODetailRecord& line);
// The billed quantity in the item's stock unit (the conversion factor of the line's unit), kept at
// four places like every quantity. Answers `quantity` when the units are the same or no factor
// exists.
rt::Decimal convertedQuantity(const std::string& itemId, const std::string& lineUnit, const rt::Decimal& quantity);
// "Due to a conversion factor ..." when the converted quantity differs; blank otherwise.
std::string conversionNote(const rt::Decimal& converted, const rt::Decimal& quantity);
// "Invoiced to Date": the posted invoicing of the line plus what the other invoices still in the
// batches reconcile of it (four places, like every quantity).
rt::Decimal invoicedToDate(const PODetailRecord& line, uint32_t invoiceId);
// The serial checks of OK for a serialised stock line: the number of serial rows against the units,
// or the single serial number (registered by key). False after a message.
// With `registerNow` false a single serial number is only looked up (SerialID 0 when new): the
// caller registers it when it saves.
bool serialsComplete(Prompts& prompts, PODetailRecord& line, const rt::Decimal& units, size_t rows, const std::string& serialNo,
                     bool registerNow = true);
// This invoice's figures after a quantity or price change: pre-tax, tax (taxable lines) and total.
void reconcileFigures(PODetailRecord& line, double taxRate);

// ---- the order line's serial rows, written at once ---------------------------------------------
// When the invoice form does not hold the reconciliation for its own save, the serial numbers of
// an order line (PODetSer) and the order line itself are written as the user changes them, each
// change in one unit of work. Each answers false after a reported failure, with nothing written.

// Deletes one serial row.
bool deleteLineSerial(Prompts& prompts, uint32_t recordId);
// Deletes every serial row of an order line; `first` gets the first of them (none when it had none).
bool dropLineSerials(Prompts& prompts, uint32_t detailId, std::optional<PODetSerRecord>* first);
// Writes a serial number: a new row of the order line when `recordId` is 0, else over that row.
bool writeLineSerial(Prompts& prompts, uint32_t detailId, uint32_t recordId, const std::string& number);
// Writes the reconciled order line over its stored row as it was read (`read`: the row and its
// change counter then, the new ones once written): a line another station changed or deleted since
// is refused and told, with nothing written.
bool saveReconciledLine(Prompts& prompts, const PODetailRecord& line, ReadStamp& read);

}  // namespace twkap::invoices
