// The posting controller: what reaches the ledgers when invoice batches (post type 9), a check run
// (6), check voids (10) or invoice voids (14) are posted. Window-free; the suite's POSTINGCONTROL
// runs it (posting_services.cpp installs it).
//
// One posting is one durable transaction: the posted files, the general-ledger journal, job cost,
// purchase-order commitments, vendor balances, year-to-date and 1099 amounts, the journal number and
// the PostLog trail are all written, or nothing is and the reason is given. The bank file of a check
// run's electronic payments is written only after the commit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twkap {

struct APInvRecord;

struct PostingResult {
  bool posted = false;
  std::string problem;        // why nothing was posted (a sentence for the user)
  int32_t journalNo = 0;      // the journal the posting wrote
  long invoices = 0;          // invoices (or voids, or payments) posted
  long long debitCents = 0, creditCents = 0;   // the journal's totals
  std::string achFile;        // the check run's bank file, when it had electronic payments
};

// Runs the posting of `postType` with the globals of the current thread (TagQue, DecimalVariable,
// BadType, GLTransDesc, GlobalDate, SelectedFiscalPeriod, AccountField) on the current database.
// The current user's right to post is checked here too.
PostingResult postNow(uint8_t postType);

// The entry the suite's POSTINGCONTROL calls: PostType 99 exactly when posted (after the commit);
// otherwise the user is told why.
void postingControl();

// What a successful posting of `postType` says: "Posted 12 invoice(s) in journal 57.|Debits
// $1,234.00, credits $1,234.00."
std::string postedText(uint8_t postType, const PostingResult& result);

// The check run's bank file after the unit of work it was written in has ended: on a commit it takes
// its final name (without ".part"), otherwise it is removed. A posting that owns its unit of work
// settles its own file; inside a caller's unit the caller settles it after its commit.
void settleAchFile(PostingResult& result, bool committed);

// The last posting's outcome on this thread (the register shows it).
const PostingResult& lastPosting();

// What the ledger invariants say about the company now; empty when they hold. Checked after
// postings (DATAINTEGRITYPROGRESS) and by the tests:
//  - each journal's debits equal its credits;
//  - the payables accounts' balance equals the open amount of the posted invoices;
//  - each vendor's current balance equals the open amount of its posted invoices.
std::vector<std::string> ledgerProblems();

// The open amount of a posted invoice in cents: what is still owed to the vendor.
long long openCents(const APInvRecord& invoice);

}  // namespace twkap
