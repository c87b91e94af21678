// The check of a general-ledger transaction group: the group's header (GLTransGroup) gives the check
// number, date, payee and account text; its lines (GLTransB) without a reference give the stub, one
// line each, oldest first. The record is written by the check-run builder's own writer, and the lines
// past the stub go to the continuation sheet as a run's do.
#include <algorithm>

#include "rt/text.h"
#include "twkap/checks/check_builder.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::checks::check_build {

namespace {

// The payee's number: the first of the group's three payee ids that is not zero, from the last.
uint32_t payeeNumber(const GLTransGroupRecord& g) {
  for (uint32_t id : {g.PayeeID3, g.PayeeID2, g.PayeeID1})
    if (id != 0) return id;
  return 0;
}

}  // namespace

BuildResult Builder::ledgerGroup(uint32_t groupId) {
  Local<GLTransGroupRecord> group("GLTransGroup");
  group.buf.RecordID = groupId;
  if (group.acc.TryFetch(GLTransGroupRecord::KeyRecordID) != db::Level::Benign) {
    // Told, and the check is still built from what there is: the caller asked for one record.
    notify(errorTail(" Getting Instant Check Record"), "", rt::Icon::Exclamation);
    group.buf.clear();
    group.buf.RecordID = groupId;
  }
  const GLTransGroupRecord g = group.buf.rec();

  Work w;   // printed, not a voucher; every working value blank
  w.checkNumber = w.plainNumber = cut(g.CheckNo.str(), 15);
  w.printName = g.PayeeName.str();
  const uint32_t payee = payeeNumber(g);
  w.vendorText = payee ? "(" + std::to_string(payee) + ") " + rt::clip(w.printName) : w.printName;
  w.address[0] = g.Address1.str();
  w.address[1] = g.Address2.str();
  w.address[2] = g.Address3.str();
  w.accountString = w.accountStringFace = g.AccountText.str();

  // One stub line per line of the group without a reference.
  Local<GLTransBRecord> lines("GLTransB");
  lines.buf.GroupID = groupId;
  lines.acc.SetRange(GLTransBRecord::KeyGroupID, 1);
  while (lines.acc.TryNext() == db::Level::Benign) {
    if (!rt::clip(lines.buf.Reference.str()).empty()) continue;
    Line l;
    l.invoiceNo = "n/a";
    l.date = lines.buf.TransDate;
    l.description = lines.buf.Description.str();
    l.net = cents(lines.buf.Amount);
    l.checkNumber = w.checkNumber;
    w.lines.push_back(l);
  }
  // Sorted before the stub is cut, so that the stub holds the oldest lines and the continuation
  // sheet exactly the rest.
  std::stable_sort(w.lines.begin(), w.lines.end(), [](const Line& a, const Line& b) { return a.date < b.date; });
  for (const auto& l : w.lines) w.totalNet += l.net;
  if (w.totalNet < 0)
    return {false, "The check of ledger transaction group " + std::to_string(groupId) + " comes to " +
                       money(w.totalNet).toPlainString() + ": a check cannot be written for less than zero.|"
                       "Mend the amounts of the group's lines (Setup, Ledger Check Groups)."};
  queueContinuation(w, run_.TradeStubLines);

  w.checkDate = g.CheckDate;
  w.words = amountInWordsByLanguage(money(w.totalNet), language_, sys_.buf.NoDollars != 0);
  w.type = ' ';
  w.keepNotices = true;
  if (write(w)) run_.PrintRecords.back().Type = std::string();
  return done();
}

}  // namespace twkap::checks::check_build
