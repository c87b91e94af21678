/*
 * Resolves which journal to list, then reads its ledger lines one at a time. The constructor
 * settles the number and log text, open() sets the range, and each successful next() moves to one
 * row and adds it to the totals, which are complete only once next() returns End.
 */
#include "twkap/posting/posting_register_rows.h"

#include "twkap/shared/files.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

RegisterRows::RegisterRows(int32_t journal) : journal_(journal) {
  if (journal_ == 0) {
    // NextJournalNo 58 gives journal 57; at 1 or less the number stays 0, which open() refuses.
    const SystemsRecord sys = readCompanySettings();
    if (sys.NextJournalNo > 1) journal_ = sys.NextJournalNo - 1;
  }
  // The trail of the posting that wrote the journal.
  db::Buffer<PostLogRecord> log("PostLog");
  db::Access<PostLogRecord> logFile(log);
  logFile.Set(PostLogRecord::KeyRecordID);
  // The comma keeps journal 12 from matching "journal 123,".
  std::string mark = "journal " + std::to_string(journal_) + ",";
  while (logFile.TryPrevious() == db::Level::Benign)
    if (log.Text.str().find(mark) != std::string::npos) {
      log_ = log.Text.str();
      break;
    }
}

long RegisterRows::count() {
  if (counted_ >= 0) return counted_;
  // Counts through its own buffer, so the position of file_ is not disturbed.
  db::Buffer<GLTransRecord> g("GLTrans");
  db::Access<GLTransRecord> f(g);
  g.JournalNo = journal_;
  counted_ = 0;
  if (f.SetRange(GLTransRecord::KeyJournalNo, 1) != db::Level::Benign) return counted_;
  while (f.TryNext() == db::Level::Benign) ++counted_;
  return counted_;
}

bool RegisterRows::open() {
  gl_.clear();
  gl_.JournalNo = journal_;
  return journal_ > 0 && file_.SetRange(GLTransRecord::KeyJournalNo, 1) == db::Level::Benign;
}

RegisterRows::Read RegisterRows::next() {
  db::Level l = file_.TryNext();
  if (l != db::Level::Benign) return db::errorCode() == db::RecordNotAvailable ? Read::End : Read::Error;
  ++lines_;
  ((gl_.DebitCredit == "D") ? debits_ : credits_) += (long long)gl_.Amount.raw();
  return Read::Row;
}

}  // namespace twkap
