// The rules of invoice batches: presence and in-use marks, tags, order, moving and copying
// invoices, repeating batches, date changes, deletion, header repair, the batch record's save and
// the steps of posting the tagged batches. No window code: what a rule asks the user goes through
// `Prompts`, which the batch list answers with message boxes and the tests with a script.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/prompts.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

// The rules' one way of asking the user (prompts.h).
using Prompts = twkap::Prompts;

// The batch id as its invoices hold it in APIB:BatchNo.
std::string batchNo(uint16_t batchId);
// A date moved by whole months; a day past the end of the resulting month becomes its last day
// (31 January + 1 month = 28 or 29 February). Months may be negative. 0 stays 0.
int32_t addMonths(int32_t date, int months);

// ---- presence -----------------------------------------------------------------------------------

// Marks this process as the current user's session in the current company: a NetUser row and the
// user's mark of presence in the company's store (db::Database::HoldPresence), held while the
// company stays open here and seen by every workstation, on a server as on a company file (so a
// session whose process died is seen as gone). Idempotent.
void joinCompany();
// Drops the session's mark and NetUser row (the next joinCompany takes them again).
void leaveCompany();
// True when the user has a NetUser row in the current company and a process anywhere holds the
// user's mark (or the store cannot tell).
bool userPresent(const std::string& userId);
// True when any other user is present in the current company.
bool othersPresent();

// ---- batches ------------------------------------------------------------------------------------

// The batch as stored (with the row it came from in `read`, when given); false when none is on file.
bool loadBatch(uint16_t batchId, APBatchRecord& out, ReadStamp* read = nullptr);
// The same into a buffer placed on the batch's row (the batch form saves over that row).
bool loadBatch(uint16_t batchId, db::Buffer<APBatchRecord>& buffer);
// A secure batch (APB:Secure 1 or 2) that belongs to another user than the current one.
bool othersSecureBatch(const APBatchRecord& batch);
// Writes APB:InUseBy; a failure shows the file error and " Saving APBatch". Marked for this user,
// this workstation holds the batch's mark of presence (batchPresenceMark) until it clears the mark
// or its program ends; cleared (""), it lets go of it.
bool markInUse(Prompts& prompts, uint16_t batchId, const std::string& userId);
// Whether this workstation holds the batch's mark (it marked the batch in use, or tagged it).
bool ownBatchMark(uint16_t batchId);
// Whether the batch's mark stands for another workstation at work: another user's who is present,
// or this user's at another workstation (which holds the batch's mark of presence). True when the
// store cannot tell (a question is asked rather than a workstation taken for gone).
bool inUseElsewhere(const APBatchRecord& batch);
// The in-use check before an invoice is added, changed or deleted and before a batch is tagged:
// true when the work may go on (no mark of another workstation at work, the batch tagged here, or
// "&Proceed" chosen).
bool inUseCheck(Prompts& prompts, const APBatchRecord& batch);
// The same question before an action takes what a batch holds (its posting, invoices moved out of
// it), asked even of a batch tagged here: a free batch tagged is not marked, so another workstation
// may have entered it since.
bool inUseCheckBeforeTaking(Prompts& prompts, const APBatchRecord& batch);
// The batch taken for an invoice form of this workstation (the batch list's Add and Change): the
// in-use check, then the batch marked in use by this user. After Proceed over another workstation at
// work its mark stays as it is, so that a third workstation is still asked. False on Cancel or when
// the batch is not on file; the batch as read in `read`.
bool takeBatchForEntry(Prompts& prompts, uint16_t batchId, APBatchRecord* read = nullptr);
// After the invoice form: the batch's mark cleared when this workstation set it and does not keep the
// batch tagged; another workstation's mark stays.
void leaveBatchEntry(Prompts& prompts, uint16_t batchId);

uint32_t invoiceCount(uint16_t batchId);
bool holdsInvoices(uint16_t batchId);
rt::Decimal batchTotal(uint16_t batchId);

// ---- tags (the ids in TagQue) -------------------------------------------------------------------

// Tags or untags a batch (the "&Tag" button); false when nothing changed (Cancel on "Batch In Use",
// or another user's secure batch).
bool toggleBatchTag(Prompts& prompts, uint16_t batchId);
// Tags every batch listed (in list order); false after "Cannot Tag All".
bool tagAllBatches(Prompts& prompts, const std::vector<uint16_t>& listed);
void untagAllBatches(Prompts& prompts);
// The in-use marks of the tagged batches cleared, each only where this workstation set it (the list's
// Close); another workstation's mark stays.
void clearTaggedInUse(Prompts& prompts);
std::vector<uint16_t> taggedBatches();

// ---- order --------------------------------------------------------------------------------------

enum class MoveCode { Up = 1, Down = 2, Top = 3, Bottom = 4, DragUp = 7, DragDown = 8 };
// Moves a batch in the list order by permuting the existing APB:SortID values of the batches
// concerned, in one transaction. For a drag, dropOn is the batch on whose row it was dropped (the
// dragged batch lands directly below it). False when nothing moved.
bool moveBatch(Prompts& prompts, uint16_t batchId, MoveCode code, uint16_t dropOn = 0);
// The next APB:SortID: one past the highest.
uint32_t nextSortId();
// Every batch in the list order (APB:SortID).
std::vector<uint16_t> batchesInOrder();
// The id of a new invoice of the batches, taken from the invoices' counter at once (another station
// is never offered it); 0 when the counter cannot be read.
uint32_t newInvoiceId();

// ---- moving and copying invoices ----------------------------------------------------------------

struct MoveCopyResult {
  int done = 0;       // invoices moved or copied
  int refused = 0;    // invoices left where they were
  bool ok = false;    // false: nothing was written
};
MoveCopyResult moveCopyInvoices(Prompts& prompts, bool copy, const std::vector<uint32_t>& invoiceIds,
                                uint16_t targetBatch);

// ---- repeating batches and date changes ---------------------------------------------------------

// Moves the dates of the invoices of the repeating batches among `batches` on by their frequency,
// in one transaction; answers the number of invoices changed (-1: nothing written after an error).
int advanceRepeatingBatches(Prompts& prompts, const std::vector<uint16_t>& batches);

struct DateChange {
  bool selectVendors = false;
  std::string firstVendor, lastVendor;   // vendor ids as typed
  bool selectDates = false;
  int32_t firstDate = 0, lastDate = 0;
  char type = 'A';                       // 'A' days, 'M' months, 'C' a specific date
  int days = 30;                         // days or months
  int32_t newDate = 0;
};
// Changes the invoice dates of the batches given, in one transaction; answers the number of
// invoices changed, -1 when nothing was written.
int changeInvoiceDates(Prompts& prompts, const std::vector<uint16_t>& batches, const DateChange& how);

// ---- deletion -----------------------------------------------------------------------------------

// The co-payee of the last instant check printed from an invoice form since the program started
// (0: none); one for the whole process, so that every window and thread names the same one.
std::atomic<uint32_t>& instantCheckCoPayee();
// " AND (id)name" of a co-payee on file for the posting-log lines of instant checks; "" for 0 or a
// vendor that is not on file.
std::string coPayeeLogText(uint32_t coPayee);

// The invoice list's Delete: the in-use check, the refusals and the questions, then the invoice with
// its dependants in one transaction. True when the invoice was deleted. The invoice is deleted as
// the list read it (`invoice`, `read`): one another station changed or deleted since is refused,
// named, and nothing is deleted.
bool deleteInvoice(Prompts& prompts, uint16_t batchId, const APInvBRecord& invoice, ReadStamp read);
// The invoice numbered `invoiceId`, as stored now, deleted so.
bool deleteInvoice(Prompts& prompts, uint16_t batchId, uint32_t invoiceId);
// A batch as the batch list shows it: the batch and the invoices it holds, each with the row it
// was read from (read when the list shows the batch, with the total it shows).
struct BatchShown {
  APBatchRecord batch;
  ReadStamp batchRead;
  std::vector<APInvBRecord> invoices;
  AsRead read;   // the invoices' rows, by InvoiceID
};
// False when the batch is not on file.
bool readBatchShown(uint16_t batchId, BatchShown& out);
// The batch list's Delete, of the batch as the list showed it: the invoices it showed are deleted as
// they were read (one another station changed or deleted since refuses the whole deletion, named),
// an invoice another station added since is kept and named to the user (and the batch then stays,
// holding it), and a batch record another station changed since (its in-use mark aside) refuses the
// deletion. True when something was deleted; batchDeleted says whether the batch went.
bool deleteBatch(Prompts& prompts, const BatchShown& shown, bool* batchDeleted = nullptr);
// The batch numbered `batchId`, as stored now, deleted so.
bool deleteBatch(Prompts& prompts, uint16_t batchId, bool* batchDeleted = nullptr);
// Payroll timesheet posting's target batches cannot be deleted (only emptied).
bool payrollTargetBatch(uint16_t batchId);

// ---- repair of invoice headers ------------------------------------------------------------------

struct RepairResult {
  int linesRemoved = 0, headersReused = 0, headersAdded = 0, headersRemoved = 0;
  bool ran = false;
};
// Gives invoice lines whose header is missing a header again. Runs only when no other user is at
// work in the company (an invoice being entered elsewhere is never taken), in one transaction, and
// reads the lines only when the database's counts show something to repair: the batch list runs it
// at every opening.
RepairResult repairInvoiceHeaders();
// Lines with no invoice, or a header numbered 0: found by the database's counts, no line is read.
bool headerRepairNeeded();

// ---- batch record -------------------------------------------------------------------------------

// Primes a new batch: current user, trade invoices, detail type, the four options on.
void primeBatch(APBatchRecord& b, bool generic);
// Saves the batch of the batch form (insert or change). The owner of a stored batch never
// changes here, and another user's secure batch is saved only when unlocked. False when refused
// or not written (the reason shown).
// originalId: the batch id the form opened with (the id may be changed while the batch is empty).
// A change is written over the batch as the form read it (`read`): one another station saved since
// is refused, and nothing is written.
bool saveBatch(Prompts& prompts, APBatchRecord& b, bool insert, bool unlocked, uint16_t originalId = 0,
               ReadStamp read = {});
// The system password check of the batch form's override, through the verifier the host installs.
void setSystemPasswordVerifier(std::function<bool(const std::string&)> verify);
bool systemPasswordSet();
bool checkSystemPassword(const std::string& entered);
inline constexpr int kPasswordTries = 3;

// An activity-log row in the area "AP Invoices" when the suite's logging is 2.
void logActivity(const std::string& text);

// ---- saved list formats (LBFmt) -----------------------------------------------------------------

std::string savedListFormat(const std::string& list);
void saveListFormat(const std::string& list, const std::string& format);

// ---- posting the tagged batches -----------------------------------------------------------------

// The shared posting protocol as the batch posting uses it; the batch list runs it over
// PostingProtocol, a test over its own fake.
class PostingSteps {
 public:
  virtual ~PostingSteps() = default;
  virtual bool begin() = 0;      // the company's posting lock and the user's activity
  virtual void backup() = 0;     // the pre-posting backup
  virtual bool handOff() = 0;    // true exactly when the controller posted
  virtual void end() = 0;        // clears the activity
};
// "&Post Tagged Batches": the right, the tag of the highlighted batch when nothing is tagged, the
// duplicate check numbers, then the protocol; after a posting the repeating batches move on and
// every batch is untagged. True when posted.
bool postTaggedBatches(Prompts& prompts, PostingSteps& steps, uint16_t highlighted);
// The question asked before the highlighted batch is posted with none tagged: "Post batch 1 (1
// invoice, 4,000.00)?", after the line that says none is tagged.
std::string postHighlightedQuestion(uint16_t batchId);

}  // namespace twkap::invoices
