// Postings that fail at any step: every kind of posting, with each of its writes in turn throwing or
// refused by the store, leaves the company as it was, the posting lock free and the program saving;
// and a workstation whose posting failed stands in no other workstation's way.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "failures.h"
#include "fixture.h"

namespace posting_test {
namespace {

APInvRecord postedInvoice(const std::string& no) {
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceNo.str() == no) return i;
  return {};
}

// Posts through the whole protocol, as the posting windows do.
bool postThroughProtocol(uint8_t type) {
  Recorder r;
  PostingProtocol p(PostOperation(type), r);
  return p.begin() && p.handOff();
}

TEST_F(PostingCompany, EveryPostingFailingAtAnyStepLeavesTheCompanyAsItWas) {
  batch(1);
  const uint32_t a = invoice(1, 1, {{"G/L Account", "5100", 10000}});
  changeInvoice(a, [](APInvRecord& i) {   // the discount its payment takes
    i.Discount = centsAmount(200);
    i.DiscountExpires = kToday + 10;
  });
  invoice(1, 2, {{"Job", "", 25000, "J1", "100M"}, {"G/L Account", "5100", 5000}}, 0, 1500);
  uint32_t d = invoice(1, 1, {{"G/L Account", "5100", 8000}});
  prepaid(d, 8000, "1001", "1000");

  struct Kind {
    const char* name;
    uint8_t type;
    std::function<void()> prepare;   // the data, once
    std::function<void()> globals;   // what the window sets before each hand-off
    std::function<bool()> action = {};   // how its window posts it, when not through the protocol alone
  };
  checks::CheckRunState printed;   // the check run as printed, completed anew each time
  // The check run completed as the check printing window completes it, holding the posting lock.
  auto completePrinted = [&] {
    Recorder quiet;
    PostingProtocol lock(PostOperation::CheckRun, quiet);
    if (!lock.begin()) return false;
    checks::CheckRunState run = printed;
    return checks::completeCheckRun(run, run.PayQueue, false).posted;
  };
  const Kind kinds[] = {
      {"invoice batches", PostInvoiceBatches, [] {}, [&] {
         TagQue.free();
         tag(1);
       }},
      {"check run", PostCheckRun, [&] {
         pendingPaymentOf(postedInvoice("INV-1").InvoiceID, 9800, 200);
         bankAccount(2);   // vendor 2 is paid by EFT
         pendingPaymentOf(postedInvoice("INV-2").InvoiceID, 15000, 0, /*eft*/ true);
         printed = printedRun(2001);   // check 2001 and voucher EFT2002
       }, [] {}, completePrinted},
      // the prepaid invoice's check voided with the invoice: the invoice's own void is a step too
      {"check voids that void their invoices", PostCheckVoids, [&] { queueVoid(1, "1001", "V"); }, [] {}},
      {"check voids", PostCheckVoids, [&] { queueVoid(1, "2001", "R"); }, [] {}},
      {"invoice voids", PostInvoiceVoids, [] {}, [&] {
         TagQue.free();
         tag(postedInvoice("INV-1").InvoiceID);   // its check was voided
         GLTransDesc = "Entered twice";
       }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    k.prepare();
    auto post = [&] {
      k.globals();
      return k.action ? k.action() : postThroughProtocol(k.type);
    };
    twk_test::failAtEveryStep(k.name, path(), [&] { post(); });
    // and then it posts
    ASSERT_TRUE(post()) << (shown.empty() ? "" : shown.back().text);
    EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  }
}

// The failure the program met: a total wider than its field, thrown from inside the posting.
TEST_F(PostingCompany, APostingThatThrowsKeepsNothingAndTheNextSaveIsKept) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 10000}});
  invoice(1, 2, {{"G/L Account", "5100", 20000}});
  tag(1);
  const Counts before = Counts::now();
  bool thrown = false;
  db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char*) {
    if (file == "APVendor") throw std::overflow_error("The total 99999999999999.99 does not fit its field");
    return true;
  });
  try {
    postThroughProtocol(PostInvoiceBatches);
  } catch (const std::overflow_error&) {
    thrown = true;
    db::abandonWork();
    rt::runFaultCleanups();
  }
  db::setWriteProbe(was);
  ASSERT_TRUE(thrown);
  EXPECT_FALSE(db_.inTransaction());
  EXPECT_TRUE(Counts::now() == before);
  EXPECT_FALSE(PostingProtocol::lockHolder().has_value());
  for (const auto& n : all<NetUserRecord>("NetUser")) EXPECT_TRUE(n.Activity.empty());
  // The next posting in the same run posts its own batch alone, in a journal of its own.
  batch(2);
  invoice(2, 3, {{"G/L Account", "5100", 7000}});
  TagQue.free();
  tag(2);
  ASSERT_TRUE(postThroughProtocol(PostInvoiceBatches));
  EXPECT_EQ(count<APInvRecord>("APInv"), 1);
  EXPECT_EQ(count<APInvRecord>("APInvB"), 2);
  EXPECT_EQ(count<PostLogRecord>("PostLog"), 1);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

// A posting that fails inside a caller's unit of work takes back its own writes only: the caller's
// work stays open and its own, and its later writes reach the disk only through its own commit.
TEST_F(PostingCompany, APostingFailingInsideACallersWorkLeavesThatWorkToTheCaller) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 10000}});
  tag(1);
  const Counts before = Counts::now();
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "the caller commits" : "the caller rolls back");
    db::Buffer<NotesRecord> note("Notes");
    db::Access<NotesRecord> notes(note);
    {
      db::Transaction caller(5, {notes});
      ASSERT_TRUE(caller.owner());
      note.clear();
      note.RecordID = 1;
      note.EntityID = "before";
      ASSERT_EQ(notes.TryInsert(), db::Level::Benign);
      db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char*) { return file != "GLTrans"; });
      const PostingResult r = post(PostInvoiceBatches);
      db::setWriteProbe(was);
      EXPECT_FALSE(r.posted);
      EXPECT_TRUE(db_.inTransaction()) << "the posting ended its caller's transaction";
      EXPECT_FALSE(db_.transactionFailed());
      note.clear();
      note.RecordID = 2;
      note.EntityID = "after";
      ASSERT_EQ(notes.TryInsert(), db::Level::Benign);
      if (commit) {
        ASSERT_EQ(caller.Commit(), db::Level::Benign);
      }
    }
    EXPECT_TRUE(Counts::now() == before);
    EXPECT_EQ(count<NotesRecord>("Notes"), commit ? 2 : 0);
  }
}

// A posting that finds another station's write still holding the company once its wait is over
// says so in words, and posts nothing: no bare file error.
TEST_F(PostingCompany, APostingThatFindsAnotherStationWritingSaysSo) {
  if (db_.isServer()) GTEST_SKIP() << "the write lock of a company file";
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 10000}});
  tag(1);
  const Counts before = Counts::now();
  db::Database other;   // another station's connection, in a unit of work of its own
  ASSERT_EQ(other.OpenFile(path(), false), db::Level::Benign);
  {
    WorkUnit theirs(&other, 5);
    ASSERT_TRUE(theirs.owner());
    WorkUnit work(&db_, 0, db::Durability::Full);   // its wait over at once (the program's: 30 seconds)
    PostType = PostInvoiceBatches;
    const PostingResult r = twkap::post(postingRequestFromGlobals(PostInvoiceBatches), work);
    EXPECT_FALSE(r.posted);
    EXPECT_NE(r.problem.find("Another station is posting or saving in this company"), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find("nothing was posted"), std::string::npos) << r.problem;
  }
  other.Close();
  db::Database::setCurrent(&db_);
  EXPECT_TRUE(Counts::now() == before);
  EXPECT_TRUE(post(PostInvoiceBatches).posted) << "the posting goes through once the other station is done";
}

class PostingFailureProcesses : public PostingCompany {
 protected:
  static int exitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// A process whose posting threw saves afterwards and ends: the save is on disk, the posting is not.
TEST_F(PostingFailureProcesses, ASaveAfterAFailedPostingIsOnDiskWhenTheProcessHasEnded) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 10000}});
  const Counts before = Counts::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    db::Database mine;
    if (mine.Open(path()) != db::Level::Benign) ::_exit(3);
    db::Database::setCurrent(&mine);
    TagQue.free();
    tag(1);
    db::setWriteProbe([](const std::string& file, const char*) {
      if (file == "GLTrans") throw std::runtime_error("injected failure");
      return true;
    });
    try {
      postThroughProtocol(PostInvoiceBatches);
      ::_exit(4);
    } catch (const std::runtime_error&) {
      db::abandonWork();
      rt::runFaultCleanups();
    }
    db::setWriteProbe({});
    db::Buffer<NotesRecord> note("Notes");
    db::Access<NotesRecord> notes(note);
    db::Transaction save(5, {notes});
    note.EntityID = "after-failure";
    if (!save.ok() || notes.TryInsert() != db::Level::Benign || save.Commit() != db::Level::Benign) ::_exit(5);
    ::_exit(0);   // no clean-up of any kind
  }
  ASSERT_EQ(exitCode(pid), 0);
  EXPECT_TRUE(Counts::now() == before);
  ASSERT_EQ(count<NotesRecord>("Notes"), 1);
  EXPECT_EQ(all<NotesRecord>("Notes").front().EntityID.str(), "after-failure");
  EXPECT_FALSE(PostingProtocol::lockHolder().has_value());
}

// Station A's posting fails and A stays at work; station B posts meanwhile, undisturbed.
TEST_F(PostingFailureProcesses, AStationWhosePostingFailedDoesNotHoldUpAnotherStationsPosting) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 10000}});
  batch(2);
  invoice(2, 2, {{"G/L Account", "5100", 20000}});
  int failed[2], done[2];
  ASSERT_EQ(::pipe(failed), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t a = ::fork();
  if (a == 0) {
    db::Database mine;
    if (mine.Open(path()) != db::Level::Benign) ::_exit(3);
    db::Database::setCurrent(&mine);
    TagQue.free();
    tag(1);
    db::setWriteProbe([](const std::string& file, const char*) { return file != "APVendor"; });   // the disk refuses
    const bool posted = postThroughProtocol(PostInvoiceBatches);
    db::setWriteProbe({});
    char byte = posted ? 'p' : 'f';
    if (::write(failed[1], &byte, 1) != 1) ::_exit(4);
    if (::read(done[0], &byte, 1) != 1) ::_exit(5);   // still at work while B posts
    ::_exit(posted ? 1 : 0);
  }
  char byte = 0;
  ASSERT_EQ(::read(failed[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'f');
  TagQue.free();
  tag(2);
  UserID = "BOB";
  EXPECT_TRUE(postThroughProtocol(PostInvoiceBatches)) << (shown.empty() ? "" : shown.back().text);
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  EXPECT_EQ(exitCode(a), 0);
  for (int fd : {failed[0], failed[1], done[0], done[1]}) ::close(fd);
  // B's batch alone was posted, in one journal; A's waits in its batch, whole.
  ASSERT_EQ(count<APInvRecord>("APInv"), 1);
  EXPECT_EQ(all<APInvRecord>("APInv").front().VendorID, 2u);
  EXPECT_EQ(count<APInvRecord>("APInvB"), 1);
  EXPECT_EQ(count<APDetailRecord>("APDetB"), 1);
  EXPECT_EQ(count<PostLogRecord>("PostLog"), 1);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace posting_test
