/*
 * Checks, writes and deletes the groups of ledger transactions that one check pays, and the lines
 * under them. The save and delete calls hand their tests and extra deletes to writeRecord and
 * removeRecord as callbacks; an empty string from them means success, other text is the message to
 * show. A line hangs on its group by GroupID, so the group has to be on file before its first
 * line. The number offered for a new group is only a proposal, tested again when the group is
 * saved.
 */
#include "twkap/setup/ledger_checks.h"

#include <algorithm>
#include <vector>

#include "rt/text.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"

namespace twkap::setup {

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
// An empty text fails too, so a blank check number is refused by the same test as one with letters
// in it.
bool digitsOnly(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
std::string groupNamed(uint32_t id) { return id ? "ledger check group " + std::to_string(id) : "the ledger check group"; }

}  // namespace

std::string ledgerGroupProblem(const GLTransGroupRecord& g) {
  const std::string number = clip(g.CheckNo.str()), account = clip(g.CheckingAccount.str());
  if (!digitsOnly(number)) return "Please enter the check number of the group (digits only).";
  if (!g.CheckDate) return "Please enter the date of the group's check.";
  if (clip(g.PayeeName.str()).empty()) return "Please enter the payee of the group's check.";
  if (account.empty()) return "Please choose the checking account the group's check is drawn on.";
  const auto cash = cashAccounts();
  if (std::find(cash.begin(), cash.end(), account) == cash.end())
    return "Account " + account + " is not a checking account (Setup, Chart of Accounts and Setup, Checking Accounts).";
  // Asked before checkNumberUsed, so that a clash with another group is reported by that group's
  // id and not as a payment's.
  if (const uint32_t other = groupCarryingNumber(account, number, g.RecordID))
    return "Check number " + number + " on account " + account + " is already the check of " + groupNamed(other) + ".";
  if (checkNumberUsed(account, number, g.RecordID))
    return "Check number " + number + " is already used on account " + account + ": a payment carries it.";
  return "";
}

std::string saveLedgerGroup(db::Buffer<GLTransGroupRecord>& b, bool adding) {
  if (std::string why = checkNumberProblem(b.CheckNo.str()); !why.empty()) return why;
  b.CheckNo = checkNumberText(b.CheckNo.str());
  b.CheckingAccount = typedId(b.CheckingAccount.str());
  // Copied only after the number and the account are put in their stored form, so that the test
  // sees what will be written.
  const GLTransGroupRecord typed = b.rec();
  // Checked inside the unit of work, against what is on file then.
  return writeRecord(b, adding, adding ? "ledger check group" : groupNamed(b.RecordID),
                     [typed] { return ledgerGroupProblem(typed); });
}

std::string removeLedgerGroup(db::Buffer<GLTransGroupRecord>& b) {
  const uint32_t id = b.RecordID;
  return removeRecord(b, groupNamed(id), {}, [id]() -> std::string {
    Local<GLTransBRecord> l("GLTransB");
    l.acc.Open();
    l.buf.GroupID = id;
    l.acc.SetRange(GLTransBRecord::KeyGroupID, 1);
    // The range holds the walk to this group's lines; the first delete that fails ends it and
    // hands its message to removeRecord.
    while (l.acc.TryNext() == db::Level::Benign)
      if (l.acc.TryDelete() != db::Level::Benign) return writeFailure("line of " + groupNamed(id), false);
    return "";
  });
}

std::string ledgerLineProblem(const GLTransBRecord& l) {
  GLTransGroupRecord group;
  // A zero group id is refused without a read.
  if (!l.GroupID || !readRecord("GLTransGroup", GLTransGroupRecord::KeyRecordID, [&](auto& g) { g.RecordID = l.GroupID; }, group))
    return "The line's ledger check group is not on file.";
  if (!l.TransDate) return "Please enter the date of the line.";
  if (clip(l.Description.str()).empty()) return "Please enter the description of the line.";
  return "";
}

std::string saveLedgerLine(db::Buffer<GLTransBRecord>& b, bool adding) {
  const GLTransBRecord typed = b.rec();
  return writeRecord(b, adding, "line of " + groupNamed(b.GroupID), [typed] { return ledgerLineProblem(typed); });
}

std::string removeLedgerLine(db::Buffer<GLTransBRecord>& b) {
  return removeRecord(b, "line of " + groupNamed(b.GroupID), {});
}

std::string offeredGroupCheckNumber(const std::string& account) {
  const std::string a = clip(account);
  if (a.empty()) return "";
  // The free-number rule steps over the checks of the groups on file as over every other check.
  const int64_t number = nextFreeCheckNumber(a);
  return number > 0 ? std::to_string(number) : "";
}

int64_t ledgerGroupCheckCents(uint32_t groupId) {
  int64_t total = 0;
  // Lines of 100.00 and 25.50 without a reference and one of 40.00 with a reference give 12550.
  for (const GLTransBRecord& l : readRange<GLTransBRecord>("GLTransB", GLTransBRecord::KeyGroupID, 1, [&](auto& r) { r.GroupID = groupId; }))
    if (clip(l.Reference.str()).empty()) total += cents(l.Amount);
  return total;
}

}  // namespace twkap::setup
