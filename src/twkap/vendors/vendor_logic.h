// Vendor maintenance: the rules of the vendor file, apart from its windows.
//
// Messages go through rt::present (the window layer shows them as message boxes; tests answer them
// from a script).  Every function works on its own record buffers, so the caller's buffers (APV,
// APVA, API, API1 ...) keep what they hold.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/company_settings.h"   // readCompanySettings: a new vendor's defaults
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/shown_invoice.h"

namespace twkap {

inline constexpr const char* kVendorArea = "AP Vendors";

// ---- rights ------------------------------------------------------------------------------------

struct UserRights {
  bool found = false;          // the user's record could be read
  bool changeVendors = false;  // the vendor-change right
  std::string tabRights;       // one character per vendor-form tab; '0' hides the tab
  std::string userName;        // first and last name as the user record holds them
  // the actions on a vendor's posted invoices
  bool paySelection = false, voidChecks = false, lienWaivers = false, voidInvoices = false;
  bool tabVisible(int tab) const;  // tab 1..10
};
// The guarded actions on a vendor's posted invoices.
enum class InvoiceAction { PaySelection, VoidCheck, LienWaiver, VoidInvoice };
// Reads the current user's record afresh; without the action's right shows "Insufficient Access
// Level" naming the user and the area.  Answers the right.
bool requireInvoiceActionRight(std::string_view userId, InvoiceAction action);
// The same test without a message, for the rules that write: "" when the user's record (read
// afresh) gives the right, else the refusal ("User Ann Baker is not allowed to access |Automatic
// Check Voiding.").
std::string invoiceActionRefusal(std::string_view userId, InvoiceAction action);
// Reads the user's rights from UserFile.  A user whose record cannot be read has no rights.
UserRights readUserRights(std::string_view userId);
// Shows "Access Denied" (with the warning beep) when the right is missing; answers the right.
bool requireVendorChangeRight(const UserRights& rights);
// The vendor name made from an employee: last name, ", " and the suffix when there is one, then "; ",
// the first and the middle name ("SMITH, JR; JOHN A").  An employee whose name parts are blank gives
// the whole name as the employee record holds it.
std::string employeeVendorName(const PREmpRecord& e);
// The vendor-form tabs (1..10) whose fields differ between the two records.
std::vector<int> vendorTabsChanged(const APVendorRecord& before, const APVendorRecord& after);
// The checks made where a vendor's records are written: the vendor-change right and, for each tab
// touched, the right to see that tab.  Shows "Access Denied" and answers false when one is missing.
bool requireVendorTabRights(std::string_view userId, const std::vector<int>& tabs);

// ---- activity log ------------------------------------------------------------------------------

// Writes one UserLog record when `setting` (GLO:LogUserActivity) is 2.  Answers true when written.
bool logUserActivity(int setting, std::string_view userId, std::string_view area, std::string_view text);
std::string vendorLogText(std::string_view verb, uint32_t vendorId, std::string_view name);  // "Added vendor (7) Acme"

// ---- open amount -------------------------------------------------------------------------------

// The vendor's open amount on posted invoices: Σ(approved − payments − retention billed − discount).
// nullopt when the invoices cannot be read to the end (the error stays in db::errorCode()).
std::optional<rt::Decimal> vendorOpenAmount(uint32_t vendorId);
// The exported form: the second argument is ignored; an unreadable file gives 0.
rt::Decimal CALCAPVALUES(uint32_t vendorId, uint16_t unused = 0);

struct RecalcResult {
  long vendors = 0;   // balances written
  long skipped = 0;   // vendors whose open amount could not be read (balance left as it was)
  long failed = 0;    // writes that failed
  bool ok() const { return skipped == 0 && failed == 0; }
};
// "Recalculate Balances": every vendor's CurrentBalance, in one transaction.  progress(percent).
// Needs the user's vendor-change right (refused: nothing written, failed = 1).
RecalcResult recalculateAllBalances(std::string_view userId, const std::function<void(int)>& progress = {});

// ---- new vendor --------------------------------------------------------------------------------

// Fixed defaults and the company's defaults of a new vendor.
void primeNewVendor(APVendorRecord& vendor, const SystemsRecord& company);

// The largest vendor number: the number is eight digits wherever it is typed, listed or printed.
constexpr uint32_t kLargestVendorID = 99'999'999;

// The "Available" list of vendor numbers: free numbers below the next number (at most `limit`,
// lowest first), the next number, and "Higher".  Bounded in time and memory by `limit`, whatever
// the highest number on file.  Past vendor 99999999 there is no next number: the list holds the
// free numbers and "Higher" only, and nextNumber() is 0.
class VendorNumberList {
 public:
  struct Row {
    uint32_t id = 0;      // 0 in the "Higher" row
    std::string display;  // right-aligned in 8, or "Higher"
  };
  // limit: free numbers listed at most; scanLimit: vendor numbers in use read at most to find them.
  explicit VendorNumberList(std::size_t limit = 200, std::size_t scanLimit = 20'000)
      : limit_(limit), scanLimit_(scanLimit) {}
  void build();                        // reads the numbers in use; the next number is highest + 1
  void saved(uint32_t id);             // a vendor was saved with this number: it leaves the list
  uint32_t nextNumber() const { return next_; }   // 0 once the numbers are used up to the largest
  // The lowest free number, or the next number when `keepNext` (the company keeps the next vendor
  // id) or no number is free below it; the lowest free number when there is no next number; 0 when
  // there is neither.
  uint32_t proposal(bool keepNext) const;
  const std::vector<Row>& rows() const { return rows_; }
  int rowOf(uint32_t id) const;             // index or -1

 private:
  void add(uint32_t id);
  std::size_t limit_, scanLimit_;
  uint32_t next_ = 1;
  std::vector<Row> rows_;
};
bool vendorIdInUse(uint32_t id);
// Whether records that would belong to a vendor numbered `id` are on file: the children of the
// vendor file's relations (notes, contacts, phones, expirations, remit-to addresses, the bank
// record, invoices ...), attachments, another vendor naming it as co-payee, or checks paid to it
// as co-payee.  The co-payee references of the vendor file are read once, when it is made (a read
// of every vendor), and only when `coPayees`.
class VendorNumberRecords {
 public:
  explicit VendorNumberRecords(bool coPayees = true);
  bool has(uint32_t id);

 private:
  std::set<uint32_t> coPayees_;
  Local<APVendorRecord> probe_{"APVendor"};
  db::Relate<APVendorRecord> related_{probe_.acc};
  Local<ImagesRecord> images_{"Images"};
  Local<APInvPmtRecord> payments_{"APInvPmt"};
};

// ---- save checks -------------------------------------------------------------------------------

// ChangedElsewhere: another station saved the vendor after the form read it (nothing was written).
enum class SaveStop { None, Name, FederalID, DuplicateName, DuplicateAddress, VendorID, CreditLimit, RetentionRate, Rights,
                      ChangedElsewhere, CoPayee };
// The checks run when a vendor is saved: name, Federal ID question, duplicate scan (when
// checkDuplicates).  Questions go through rt::present.  None = the save may go on.
SaveStop runVendorSaveChecks(const APVendorRecord& vendor, bool checkDuplicates);
SaveStop scanDuplicateVendors(const APVendorRecord& vendor);
// Values no vendor may be saved with: number 0, a negative credit limit, a retention rate outside
// 0 to 100 %.  Shows the message and answers the stop; None when the values are acceptable.
SaveStop checkVendorValues(const APVendorRecord& vendor);
// A record of a vendor's own lists (remit-to address, note, phone ...) needs a vendor that is saved:
// false, with its message, when `vendorId` is 0 or names no stored vendor.
bool requireSavedVendor(uint32_t vendorId, std::string_view what);
// A remit-to address names at least one address line; false, with its message, when it does not.
bool checkRemitToAddress(const ARShipToRecord& address);

uint8_t accountOnCheck(bool onCheckFace, bool inDescription);
char complianceCode(std::string_view text);          // ' ' for "Not Used" and anything unknown
std::string complianceText(std::string_view code);
std::optional<uint8_t> invoiceTypeFromText(std::string_view text);
std::optional<uint8_t> payTypeFromText(std::string_view text);

// ---- change note -------------------------------------------------------------------------------

// The name of a default remit-to address for the change note (ARS:Name, or the vendor's name).
using RemitToName = std::function<std::string(std::string_view remitTo)>;
std::string remitToName(std::string_view remitTo, std::string_view vendorName);

// The text of the change note (header and one line per changed field, at most 1000 characters);
// empty when nothing changed.
std::string vendorChangeNote(const APVendorRecord& before, const APVendorRecord& after,
                             const UserDefRecord& prompts, const RemitToName& remitName = {});
// Change mode: compares, asks when the setting says so, writes the Notes record.  Answers true
// when a note was written.
bool WriteVendorChangeNote(const APVendorRecord& before, const APVendorRecord& after,
                           const UserDefRecord& prompts, std::string_view userId);
// Adds a note to the vendor (a clean record); false (with its message) when it cannot be written.
bool addVendorNote(uint32_t vendorId, std::string_view heading, const std::string& text, std::string_view userId);
std::string formatMoney(const rt::Decimal& v);    // "$1,234.56" right-aligned in 15
std::string formatPercent(const rt::Decimal& v);  // "12.50%" right-aligned in 7
std::string formatShortDate(int32_t date);        // "03/07/24"

// ---- save propagation --------------------------------------------------------------------------

// The vendor's open invoices (pay status 'O' and 'U') take the vendor's hold flag.
int PropagateHoldFlag(uint32_t vendorId, uint8_t hold);
// Keeps an existing contact-manager record in step with the vendor (never creates one).
bool SyncContactRecord(const APVendorRecord& vendor);
struct ContactName {
  std::string first, middle, last;
};
ContactName splitContact(std::string_view contact);
// Unpaid invoices of the vendor whose remit-to differs from the default.
int countRemitToChanges(uint32_t vendorId, std::string_view defaultRemitTo);
// Asks, then sets the remit-to of the vendor's unpaid invoices.  Answers the invoices written.
int PropagateRemitTo(uint32_t vendorId, std::string_view defaultRemitTo, std::string_view before);
bool askRemitToChange();
int applyRemitToChange(uint32_t vendorId, std::string_view defaultRemitTo);  // -1 on failure

struct VendorColorRow {
  std::string VQVendorName;
  int32_t VQForegroundNormal = -1, VQBackgroundNormal = -1, VQForegroundSelected = -1,
          VQBackgroundSelected = -1;
  uint32_t VQVendorID = 0;
};
inline constexpr int32_t kInactiveColor = 0x008000, kInactiveSelectedColor = 0x00FF00;
// The module-wide list behind the vendor drop-down lists (copies; the list is locked inside).
std::vector<VendorColorRow> vendorColors();
void loadVendorColors(bool showActive, bool showInactive);  // only when empty
void clearVendorColors();
void UpdateVendorColor(const APVendorRecord& vendor);

// ---- the whole save ----------------------------------------------------------------------------

struct VendorSave {
  int request = 0;               // 1 insert, 2 change
  APVendorRecord before;         // the record as the form opened it (change)
  UserDefRecord prompts;         // names of the user-defined fields, for the change note
  std::string userId;
  int logSetting = 0;            // GLO:LogUserActivity
  bool checkDuplicates = false;  // SYS:CheckDuplicateVendors
  // insert: the number the form offered (proposed or picked from its free numbers), 0 for one typed
  uint32_t proposed = 0;
  // the co-payee as the form showed or chose it (its row, under "APVendor"): the vendor is saved
  // only with that co-payee still on file under its number
  AsRead named;
};
enum class SaveOutcome { Saved, Stopped, Failed };
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  SaveStop stop = SaveStop::None;   // which check stopped the save, or the conflict that failed it
  uint32_t numberChangedFrom = 0;   // the offered number, when another station had saved a vendor under it
};
// The save of the vendor form: checks and questions first, then every write (hold flags, contact
// record, change note, remit-to addresses, the vendor itself, the log line) in one transaction, so
// that a failed save leaves nothing behind; the colour list last.  `vendor` is the form's buffer.
// A new vendor under the number the form offered, which another station took meanwhile, is saved
// under the next free number (set in the buffer), and the user is told; one under a typed number
// another vendor holds is refused (stop VendorID).
SaveResult saveVendor(const VendorSave& how, db::Access<APVendorRecord>& vendor);

// Deletes a vendor, then its attachments, then logs "Deleted vendor (...)", in one transaction;
// the stored attachment files are removed once the deletion is committed.  Needs the user's
// vendor-change right.  The vendor is deleted as it was read (`asRead`, `read`): one another station
// changed or deleted since is refused, named, and nothing is deleted.
bool deleteVendor(const APVendorRecord& asRead, ReadStamp read, std::string_view userId, int logSetting);
// The vendor numbered `vendorId`, as stored now, deleted so.
bool deleteVendor(uint32_t vendorId, std::string_view userId, int logSetting);
// The message when records of `childFile` forbid deleting a vendor.
std::string vendorKeptText(std::string_view childFile);

// ---- year-to-date rebuild ----------------------------------------------------------------------

enum class YtdResult { Done, NotOnFile, Failed };
// Rebuilds the vendor's APHist amounts from its posted payments and sets PaidThisYear and
// PaidLastYear (of `vendor` and of the stored record) for the year of `today`.  Box amounts entered
// by hand stay.  All or nothing.  Only the two amounts are written, over the vendor as stored now;
// `vendor` (a form's copy) takes the stamp of that write only when it was read as the vendor stood
// before it, so that a form read before another station's change is still refused at its save.
YtdResult rebuildYearToDate(db::Buffer<APVendorRecord>& vendor, int32_t today);
// The vendor form's "Recalculate Amount Paid": the rebuild for a user who may change the vendor's
// Miscellaneous tab; nothing (after the refusal is told) for any other.
std::optional<YtdResult> recalcVendorPaid(db::Buffer<APVendorRecord>& vendor, int32_t today, std::string_view userId);

// ---- EFT bank record ---------------------------------------------------------------------------

enum class RoutingCheck { Ok, Blank, BadLength, BadCheckDigit };
RoutingCheck checkAbaRouting(std::string_view routing);
std::string routingMessage(RoutingCheck result);   // "" for Ok and Blank
std::string maskAccount(std::string_view account);  // "****6789"
// Lines describing what changed between two EFT records (accounts masked); empty when nothing.
std::string eftChangeText(const PRDDepRecord& before, const PRDDepRecord& after);
// Pre-notification marker after OK: on → 0; off → 1 unless already live.  A changed routing or
// account number makes the record due for pre-notification again.
void applyPreNote(PRDDepRecord& record, bool preNote, const PRDDepRecord* before);
enum class EftSave { Saved, BadRouting, MissingAccount, Failed };
// The stored EFT record as the form read it: its row and change counter (both 0 when there was none).
struct EftRead {
  int64_t row = 0, revision = 0;
};
// Saves the vendor's EFT record (insert or update), checking that it has both a valid routing
// number and an account number (told to the user; nothing is written otherwise), and leaves a
// trace: a note on the vendor and an activity-log line.  A record whose bank, routing and account
// are all blank is removed.  A record another station changed, removed or added since `read` is
// not written: error 89 "Record Changed By Another Station".
EftSave saveVendorEft(PRDDepRecord record, bool preNote, std::string_view userId, int logSetting, EftRead read);

// ---- deactivation ------------------------------------------------------------------------------

struct InactiveCandidate {
  uint32_t vendorId = 0;
  std::string name;
  int32_t lastActivity = 0;
  std::string display() const;   // "01/05/21" or "No Activity"
};
std::vector<InactiveCandidate> inactiveCandidates(int32_t since);
struct DeactivateResult {
  int deactivated = 0, missing = 0, failed = 0;
};
// Makes the vendors inactive; needs the user's vendor-change right (refused: every id failed).
DeactivateResult deactivateVendors(const std::vector<uint32_t>& ids, std::string_view userId);

// ---- lien waivers of an invoice's checks --------------------------------------------------------

// The vendor's first lien waiver (in record order) for a check number, trailing blanks ignored; 0
// when it has none.
uint32_t lienWaiverOfCheck(uint32_t vendorId, std::string_view checkNo);
// Waivers for the checks that paid an invoice: one for each payment whose check has no waiver of the
// vendor yet, written in one transaction.  Answers the id of the last one made (0 when none was
// needed); nullopt when they could not be written (nothing is kept; the error is shown) or when the
// user lacks the lien-waiver right (refused with "Insufficient Access Level"; nothing written).
std::optional<uint32_t> createLienWaivers(const APInvRecord& invoice, std::string_view userId);

// ---- payment hold ------------------------------------------------------------------------------

// The dialog's exchange, one per thread.
std::string& HoldReason();
std::string& HoldConfirmed();
// Places a hold on a posted invoice that is not held yet.  Both need the user's vendor-change right.
bool placeInvoiceHold(uint32_t invoiceId, std::string_view reason, std::string_view userId);
// Releases the hold of a posted invoice that is held; its reason stays.
bool releaseInvoiceHold(uint32_t invoiceId, std::string_view userId);
// The same on the invoice as the vendor form's list showed it: one another station changed or deleted
// since is refused inside the unit of work that writes, and `why` names it and what changed.
bool placeInvoiceHold(const ShownInvoice& shown, std::string_view reason, std::string_view userId, std::string* why);
bool releaseInvoiceHold(const ShownInvoice& shown, std::string_view userId, std::string* why);

// ---- search ------------------------------------------------------------------------------------

std::string oneLineAddress(const APVendorRecord& vendor);
// The line the vendor search looks in: the name without trailing blanks, one blank and the one-line
// address, upper-cased.  The store keeps it with each vendor, indexed for any part of it.
std::string vendorSearchLine(const APVendorRecord& vendor);
void declareVendorSearchLine(db::Dictionary& dictionary);
// The vendor search: a vendor is found when it is of a kind shown, is not numbered 0, and its name
// and one-line address hold the search text in any letter case (a blank text finds every vendor).
struct VendorSearchFilter {
  bool showActive = true, showInactive = true;
  std::string needle;  // the search text upper-cased, trailing blanks removed
  void setText(std::string_view text);
  bool matches(const APVendorRecord& vendor) const;
};

}  // namespace twkap
