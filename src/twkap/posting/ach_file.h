// The bank file of a check run's electronic payments: a standard ACH file (94-character records:
// file header, one batch of credits per checking account, entry details, batch and file controls,
// blocked to ten records) for the run's EFT payments and pre-notifications.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twkap {

struct SystemsRecord;

struct AchPayment {
  uint32_t vendorId = 0;
  std::string checkNo;     // "EFT…" or "PreNote"
  long long cents = 0;     // 0 for a pre-notification
  bool preNote = false;
  std::string checking;    // the checking account paid from
  // The vendor's bank account the payment goes to, when it is known (kept with a posted payment);
  // otherwise the file takes the one the vendor's EFT Settings name.
  bool bankKept = false;
  std::string routing{}, account{};
  bool savings = false;
};

// What one entry of the file needs (the vendor's bank settings already read).
struct AchEntry {
  std::string routing;     // 9 digits
  std::string account;     // up to 17 characters
  bool savings = false;
  long long cents = 0;
  bool preNote = false;
  std::string id;          // the individual id: the vendor number
  std::string name;
};
struct AchBatch {
  std::string originRouting;   // the bank that sends the file (9 digits; its first 8 are the ODFI)
  std::string bankName;
  std::vector<AchEntry> entries;
};
struct AchHeader {
  std::string immediateOrigin;   // the originating bank's routing number (blank: the first batch's bank's)
  std::string companyId;         // 10 characters
  std::string companyName;       // the paying company's name (16 characters in each batch header)
  int32_t date = 0;              // the effective entry date
  int32_t time = 0;
  std::string originName{};      // the originating bank's name (blank: the first batch's bank's)
};

// True for 9 digits with a correct check digit.
bool validRouting(const std::string& routing);
// The largest amounts, in cents, the file's fields hold: an entry's amount has 10 digits, a batch's
// and the file's total credit 12. A bank reads only those digits, so a figure larger is never cut
// to fit: the file is not made.
inline constexpr long long kAchEntryLimitCents = 9'999'999'999LL;
inline constexpr long long kAchTotalLimitCents = 999'999'999'999LL;
// Why the batches' amounts do not fit the file, or blank: the first transfer larger than an entry
// holds (naming its vendor and amount), else the first batch (named by its checking account in
// `accounts`, when given) or the file whose total is larger than a total holds.
std::string achAmountProblem(const std::vector<AchBatch>& batches, const std::vector<std::string>& accounts = {});
// The file's text, records ending in "\n"; `why` says what is missing when it cannot be made. The file
// header names the bank the file goes to (immediate destination, " " and 9 digits, and its name) and
// the originating bank (immediate origin, " " and 9 digits, and its name); each batch header names
// the paying company (its name and id).
std::string achText(const AchHeader& header, const std::vector<AchBatch>& batches, std::string& why);
// The company's folder of bank files: "Bank Files" in the company's folder, or for a company known
// only by its server, "<company name>/Bank Files" under the user's data folder. Never taken from the
// connection setting.
std::string bankFileFolder();
// Why no bank file can be sent from the checking account, as a clause ("a bank file is an ACH file,
// which only a US bank takes, and the routing number 000400010 of checking account 1000 is not a US
// bank's (ABA) routing number but a Canadian bank's institution and transit"); blank when one can.
// The check window and the run's builder ask it before anything prints; the writer refuses by it.
std::string achSendingProblem(const std::string& checkingAccount);
// The refusal of a run's EFT payments from that checking account, when no bank file can be sent from
// it: what stands in the way and how to pay the vendors instead; blank when a file can be sent.
std::string achTransfersRefusal(const std::string& checkingAccount);
// Reads the vendors' bank records (vendor_bank.h) and the checking accounts' bank settings and
// writes the file, owner-only, into the company's folder of bank files as
// "ACH-<date>-<time>.txt.part"; returns that path, or blank with `why` set. The caller renames it
// without ".part" once the payments are posted. Account numbers are never logged. `written`, when
// given, receives the file's entries in its order, each with the bank account it pays.
std::string writeAchFile(const std::vector<AchPayment>& payments, const SystemsRecord& sys, std::string& why,
                         std::vector<AchPayment>* written = nullptr);
// Keeps what a posting's bank file paid under its journal (APBankPaid): line 0 its totals (entries and
// amount; none for a posting without transfers), lines 1 and up its entries as `written` gives them.
// Written inside the posting's unit of work; false with `why` when a line cannot be added (one of
// the journal is there already).
bool keepBankPaid(int32_t journalNo, const std::vector<AchPayment>& written, std::string& why);
// Whether the journal is a check run's the ledger holds: the record of what its bank file paid is
// kept with its entries (keepBankPaid) and the ledger holds the posting's own rows under it. Only such a journal's
// bank file is offered and made again.
bool checkRunInLedger(int32_t journalNo);
// The largest journal of which a bank file's record is kept; 0 when none is.
int32_t largestKeptJournal();
// Adds a payment to the file's list: payments of one check to one vendor from one account make one entry.
void addAchPayment(std::vector<AchPayment>& payments, const AchPayment& p);
// Makes the bank file of a posted check run (its journal) again under a new name, from what the run
// paid as its posting kept it (keepBankPaid); returns its path, or blank with `why` set. The ledger
// must hold the run's posting under the journal, the record one line an entry, none less than
// nothing, each check's transfers what the journal's ledger rows drew on the bank for it, and the
// journal's posted EFT payments and pre-notifications must still pay exactly that: otherwise no
// file is made and `why` names every entry that differs with the payments behind it. A payment
// voided since the run (its reversing payment posted, and the void's rows of its check in the
// ledger under the void's journal) is not paid again: it is left out and named in `leftOut`
// ("EFT1003 of vendor 2, invoice 7, 250.00 (voided)"). The file made is recorded in the posting log beside the run's own.
std::string remakeAchFile(int32_t journalNo, std::string& why, std::vector<std::string>* leftOut = nullptr);
// The bank files made of a posted check run's journal so far (the run's own and every one made
// again), each named in the company's folder of bank files as it is today (the log keeps the path a
// file had when written; the company folder may have moved since).
std::vector<std::string> bankFilesOfJournal(int32_t journalNo);
// The same with who made each file, when, and on which workstation (blank for a file logged before
// workstations were recorded): on a server each workstation keeps its bank files in a folder of its
// own, so a file made elsewhere is in that workstation's folder, not in this one's.
struct BankFileMade {
  std::string path, userId, station;
  int32_t date = 0, time = 0;
};
std::vector<BankFileMade> bankFilesMadeOfJournal(int32_t journalNo);
// This station as the posting log records it beside a bank file made here: the machine's name and,
// after '~', a mark of the folder of bank files it writes to, so that two stations on one machine
// (each its own data folder) are told apart ("WS2~3fa2c9d1").
std::string bankFileStation();
// Who made a file, when and on which workstation ("made by ADM on 12/15/2026 at 2:05PM on workstation
// WS2"); a file not in this station's folder is said to be in the folder of the workstation (or of
// the other station of this machine) that made it (on a server each keeps its own), or no longer in
// the folder when made here.
std::string bankFileMadeText(const BankFileMade& f);
// A bank file as the posting log names it: its name alone when it lies in the company's folder of
// bank files, so that the log's line holds it whatever the length of the folder's path.
std::string loggedBankFile(const std::string& path);
// The vendors of a posted check run's EFT payments whose bank account differs from the one the run
// paid, each as a sentence naming the vendor and both accounts by their last four digits (or saying
// the run kept none: the file then pays the account on file now). Empty when the file pays what
// the run paid.
std::vector<std::string> changedBankAccounts(int32_t journalNo);
// The journal number of a posting log line of a check run (", journal N,") or of a bank file made
// again ("... journal N: "); 0 when the line names none.
int32_t journalOfLogLine(const std::string& text);

}  // namespace twkap
