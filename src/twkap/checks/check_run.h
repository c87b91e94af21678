// The check run's rules without windows: grouping the pending payments into checks, the hand
// payments that post with the run, the run's file folder, and the completion that writes the
// printed checks and hands them to posting in one transaction.
//
// Run marks of a payment (APIP:Posted): 0 pending, 11 and up the group of a proposed check, 2
// printed and handed to posting, 1 posted. Only the holder of the company's posting lock (the open
// check printing window) groups payments, so a grouping never touches another station's run.
// Printing changes no payment: the check numbers, paid date and checking account reach the payments
// together with mark 2 in the transaction that posts the run. A cancelled, failed or killed run
// therefore leaves every payment as it was. The numbers a pass is about to print are recorded first,
// in a unit of work of their own committed before its pages go to the printer or the PDF: the kept
// copies of its records (APCHist) with the run's mark, and the checking account's next check and
// voucher numbers moved past them. Posting or cancelling the run takes the mark off; a run none of
// whose checks reached paper withdraws them; a run that ended otherwise (its process killed at a
// paper prompt) leaves them as spoiled checks, which the next run tells and starts past.
#pragma once

#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/checks/check_run_state.h"

namespace twkap::checks {

struct GroupOptions {
  bool byJob = false;     // "Print Separate Checks by Job"
  bool bySub = false;     // "Print Subcontract Summary on Check Stub"
  int vendorSort = 1;     // 1 "Vendor Name", 2 "Vendor ID"
};

struct NegativeCheck {
  std::string vendor;
  rt::Decimal amount;
};

struct Grouping {
  std::vector<PayEntry> available;        // "Checks That Can Be Printed This Session"
  std::vector<NegativeCheck> negative;    // checks below zero, set aside
  rt::Decimal total;                      // "Total Amount for All Checks:"
  std::vector<std::string> problems;      // writes that failed (each already a sentence)
};

// Groups the pending payments into proposed checks and marks each payment with its check's group
// number (11, 12, ...), releasing the marks an unfinished grouping left, in one transaction.
Grouping groupPaymentsIntoChecks(const GroupOptions& options);

// A hand or card payment that posts with the run (mark 0 and a check number or card reference).
struct HandPayment {
  uint32_t paymentId = 0, invoiceId = 0, vendorId = 0;
  std::string vendorName, checkNo, account;
  int32_t paidDate = 0;
  rt::Decimal amount;
  uint8_t kind = 0;       // 1 hand check, 2 credit card
};
std::vector<HandPayment> handPayments();

// The folder of this run's PDF files ("Checks.pdf", "Check #1001.pdf" ...): a folder of its own
// under the application-data folder, made owner-only, so two runs never share a file.
std::string runFolder();
// A check or voucher number that may become part of a file name (letters and digits only).
bool safeFileNumber(const std::string& number);
// Deletes the run's PDF files (the run folder and what it holds).
void deleteRunFiles(CheckRunState& run);
// A posted run's PDFs that could not be stored stay for the user: the run's folder becomes a folder
// of kept checks ("Checks not stored, journal N"), which no later run removes as a run left behind,
// and the texts naming the files name them there. Answers the folder (empty when the run had none).
std::string keepRunFiles(CheckRunState& run, int32_t journal, std::vector<std::string>& texts);

struct RunCompletion {
  bool posted = false;
  std::string problem;                 // why nothing was posted
  int32_t journalNo = 0;
  std::string achFile;                 // the bank file of the run's electronic payments, when it had any
  int storedPdfs = 0;
  std::vector<std::string> afterProblems; // after posting: PDFs not stored (their files are kept), lien-waiver writes
  bool lienWaiverVendors = false;      // a check of a job paid a vendor who prints lien waivers
  int lienWaivers = 0;                 // lien-waiver records made
};

// Writes the printed checks (`printed`: PayQueue and the checks confirmed during reprints), hands
// the run to posting (post type 6), stores each check's PDF with its ledger entry and makes the
// lien-waiver records, all in one unit of work (a PDF that cannot be copied is kept where it is and
// named in afterProblems). `preview` is the Preview button's run. Every check must
// still own exactly the payments it was built from, and no other payment of the checking account
// may carry one of its numbers; otherwise nothing is written and `problem` says why.
RunCompletion completeCheckRun(CheckRunState& run, const std::vector<PayEntry>& printed, bool preview);

// The checks of a run that reached paper but is not posted (cancelled, or refused at posting) are
// spoiled: their print records are kept (APCHist, the run's mark taken off those recorded before
// printing) and the checking account's next check and voucher
// numbers move past them, in one unit of work, so that no number reaches paper twice. Answers the
// problem ("" when kept).
std::string keepSpoiledChecks(CheckRunState& run, const std::vector<PayEntry>& printed);

// Records the numbers of the run's records not recorded yet (the pass about to print): their kept
// copies (APCHist) with the run's mark, and the checking account's next check and voucher numbers
// moved past the numbers of PayQueue, in one unit of work of its own, committed (refused inside a
// caller's). Answers the problem ("" when recorded); nothing may print then.
std::string reserveRunNumbers(CheckRunState& run);
// A run none of whose checks reached paper: the copies recorded before printing go again, and the
// account's next numbers go back to what they were unless another check has moved them since, in one
// unit of work. Answers the problem ("" when withdrawn; the copies then stay as spoiled).
std::string withdrawRunNumbers(CheckRunState& run);

// The checks of runs that ended (their process killed at the printer or at a paper prompt) after
// recording their numbers: still under a run's mark, they become spoiled checks as a cancelled
// run's are (the mark taken off, in one unit of work; the account's numbers were moved when they
// were recorded). Only the holder of the company's posting lock for a check run calls it (the check
// printing window, when it opens), so no run still under way has records on file; while another
// station's posting holds the lock nothing is touched. Answers the check texts, in the order
// printed, or why they could not be kept.
struct StoppedRunChecks {
  std::vector<std::string> numbers;
  std::string problem;
};
StoppedRunChecks keepStoppedRunChecks();

// The kept copies of a single check printed outside a run (the check of a ledger check group) and
// the checking account's next check number moved past `number`, in one unit of work, so that
// neither a run nor invoice entry offers the number again. Answers the problem ("" when kept).
std::string keepSingleCheck(CheckRunState& run, const std::string& number);

// Writes run.History into the kept copies (APCHist) and empties it; false when a write failed
// (nothing is kept then). The check run writes its history in its own posting transaction.
bool keepHistory(CheckRunState& run);

// The payment's check text: "EFT" + number for an EFT payment, else the number.
std::string checkText(const PayEntry& e);

// Why a check may not pay the invoice ("void", "held", "paid already"; "" when it may).
std::string unpaidReason(const APInvRecord& inv);

}  // namespace twkap::checks

namespace twkap::checks {

// The reprint of a range: the checks numbered up to `lastGood` printed properly (and vouchers on blank
// paper, which are on no check form); the others print again with no number (numbered from the next
// blank form). Both lists keep check-number order.
struct ReprintSplit {
  std::vector<PayEntry> good, again;
};
ReprintSplit reprintRange(std::vector<PayEntry> printed, int64_t lastGood);
// Check-number order of printed checks (numbers compared as numbers).
void sortByCheckNumber(std::vector<PayEntry>& checks);

// Moves the check of `which` (same group and number) from one list to the other; false when it is
// not in `from`.
bool moveCheck(std::vector<PayEntry>& from, std::vector<PayEntry>& to, const PayEntry& which);
// Takes the continuation lines of these checks out of the run's queue (they print again).
void dropContinuation(CheckRunState& run, const std::vector<PayEntry>& checks);
// Moves every check of `from` to the end of `to`.
void moveChecks(std::vector<PayEntry>& from, std::vector<PayEntry>& to);

// The payments of these proposed checks go back to mark 0 (the window closes without printing
// them), in one transaction; false when it could not be written.
bool releaseChecks(const std::vector<PayEntry>& checks);

}  // namespace twkap::checks
