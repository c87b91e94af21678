// Two processes on one company: in-use marks, "Batch In Use" and secure batches hold between them,
// and the mark of a process that died locks nothing.
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "fixture.h"
#include "server_clerk.h"
#include "twkap/shared/presence.h"

using namespace invoices_test;
namespace inv = twkap::invoices;

namespace {

using TwoUsers = Company;

// Bob's workstation in a process of its own, with its own connection and session: `work` runs
// there and its answer is the process's exit code.
pid_t startBob(const std::string& path, const std::function<int()>& work) {
  const pid_t bob = ::fork();
  if (bob != 0) return bob;
  db::Database own;
  if (own.Open(path) != db::Level::Benign) ::_exit(10);
  db::Database::setCurrent(&own);
  UserID = "BOB";
  inv::joinCompany();
  ::_exit(work());
}

TEST_F(TwoUsers, MarksAndSecureBatchesHoldBetweenProcessesAndDieWithTheirProcess) {
  put("APBatch", batch(1, "Bob's secure", 1, "BOB", 1));
  put("APBatch", batch(2, "Shared", 2, "ADM", 0));
  put("APInvB", invoice(1, 2));

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // Bob adds an invoice in batch 2: his mark stands on it
  const pid_t bob = startBob(path(), [&] {
    Script quiet;
    if (!inv::markInUse(quiet, 2, "BOB")) return 11;
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) return 12;
    for (;;) ::pause();
  });
  ASSERT_GE(bob, 0);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);

  EXPECT_TRUE(inv::userPresent("BOB"));
  // on a company file the sessions' folder is owner-only, as the lock files in it (a server keeps
  // the marks itself)
  if (!db::Database::current()->isServer()) {
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(rt::clip(DataPath.str())) / ".sessions").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }
  const auto shared = storedBatch(2);
  EXPECT_EQ(shared.InUseBy.str(), "BOB");
  script.answers = {1};   // "&Cancel"
  EXPECT_FALSE(inv::inUseCheck(script, shared));
  EXPECT_TRUE(script.saw("Batch In Use"));
  script.answers = {1};
  EXPECT_FALSE(inv::toggleBatchTag(script, 2));
  EXPECT_FALSE(inv::tagAllBatches(script, {1, 2}));
  EXPECT_TRUE(script.saw("Cannot Tag All"));
  script.answers = {1};
  EXPECT_FALSE(inv::deleteInvoice(script, 2, 1));
  EXPECT_EQ(storedInvoice(1).InvoiceID, 1u);

  // Bob's secure batch refuses this user whatever the mark
  EXPECT_FALSE(inv::moveCopyInvoices(script, false, {1}, 1).ok);
  EXPECT_TRUE(script.saw("Secure Batch"));
  EXPECT_FALSE(inv::deleteBatch(script, 1));
  EXPECT_TRUE(script.saw("Unable to Delete Batch"));
  auto theirs = storedBatch(1);
  theirs.Secure = 0;
  EXPECT_FALSE(inv::saveBatch(script, theirs, false, false));
  EXPECT_EQ(storedBatch(1).Secure, 1);
  EXPECT_FALSE(inv::repairInvoiceHeaders().ran) << "never while another user is at work";

  // Bob's process dies without clearing anything
  ::kill(bob, SIGKILL);
  int status = 0;
  ::waitpid(bob, &status, 0);
  EXPECT_EQ(storedBatch(2).InUseBy.str(), "BOB");
  // a server ends the dead process's session (and its marks) once it notices: wait for that
  const std::string bobsMark = twkap::userPresenceMark("BOB", rt::clip(CompanyID.str()));
  EXPECT_EQ(db::Database::current()->AwaitAbsence(bobsMark, 60), db::Presence::Absent);
  EXPECT_FALSE(inv::userPresent("BOB"));
  script.titles.clear();
  EXPECT_TRUE(inv::inUseCheck(script, storedBatch(2)));
  EXPECT_TRUE(inv::toggleBatchTag(script, 2));
  EXPECT_EQ(storedBatch(2).InUseBy.str(), "ADM") << "the dead process's mark is taken over";
  EXPECT_TRUE(script.titles.empty());
  // untagged again: the batch's mark goes, and this workstation holds nothing of it any more
  EXPECT_TRUE(inv::toggleBatchTag(script, 2));
  EXPECT_EQ(storedBatch(2).InUseBy.str(), "");
  EXPECT_FALSE(inv::ownBatchMark(2));
}

// A workstation's own home and data folder: on a server each workstation keeps a local folder of
// its own; on a company file every workstation works in the company's folder.
struct Station {
  std::filesystem::path home, data;
};
Station station(const TwoUsers& t, const char* name) {
  const auto root = t.dir() / name;
  Station s{root / "home", db::Database::current()->isServer() ? root / "data" : t.dir()};
  std::filesystem::create_directories(s.home);
  std::filesystem::create_directories(s.data);
  return s;
}
void workAt(const Station& s) {
  ::setenv("HOME", s.home.c_str(), 1);
  DataPath = s.data.string();
  IniPath = s.home.string();
  AppDataFolder = s.home.string();
}

struct NoPosting : inv::PostingSteps {
  std::vector<std::string> calls;
  bool begin() override { calls.push_back("begin"); return true; }
  void backup() override { calls.push_back("backup"); }
  bool handOff() override { calls.push_back("handOff"); return true; }
  void end() override { calls.push_back("end"); }
};

// Two workstations, each a process of its own with its own home, data folder and login (on a
// server the owner's at the first, a clerk's at the second): ADM has an invoice of batch 2 open
// for change at the first; at the second CLK's Add, Tag, Tag All and Post with nothing tagged meet
// "Batch In Use" and leave the mark, and Delete is refused; copying an invoice into the batch and
// deleting the batch ask too. In batch 1, which ADM has marked as well, Delete answered with
// Proceed deletes and releases ADM's mark. Once ADM has left the company, CLK may.
TEST_F(TwoUsers, InUseMarksHoldBetweenWorkstations) {
  put("APBatch", batch(1, "Other", 1, "ADM", 0));
  put("APBatch", batch(2, "Shared", 2, "ADM", 0));
  put("APInvB", invoice(1, 2));
  put("APInvB", invoice(2, 1));
  put("APInvB", invoice(3, 1));
  UserFileRecord clk;
  clk.UserID = "CLK";
  clk.PostAPInvoices = 1;
  put("UserFile", clk);
  const std::string homeBefore = std::getenv("HOME") ? std::getenv("HOME") : "";
  const Station first = station(*this, "station-1"), second = station(*this, "station-2");
  if (db::Database::current()->isServer()) {
    ASSERT_TRUE(twk_test::workAsClerk(*db::Database::current(), 1));
  }

  int ready[2], leave[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(leave), 0);
  const std::string file = path();
  const pid_t adm = ::fork();
  if (adm == 0) {
    workAt(first);
    db::Database own;   // the owner's login on a server
    if (own.Open(file) != db::Level::Benign) ::_exit(10);
    db::Database::setCurrent(&own);
    UserID = "ADM";
    inv::joinCompany();
    Script quiet;
    APBatchRecord b;
    // the batch list opening invoice 1 for change: the batch asked about, then marked
    if (!inv::loadBatch(2, b) || !inv::inUseCheck(quiet, b) || !inv::markInUse(quiet, 2, "ADM")) ::_exit(11);
    if (!inv::markInUse(quiet, 1, "ADM")) ::_exit(14);   // and an invoice of batch 1 before
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) ::_exit(12);
    if (::read(leave[0], &c, 1) != 1) ::_exit(13);
    inv::leaveCompany();
    own.Close();
    ::_exit(0);
  }
  ASSERT_GE(adm, 0);
  workAt(second);
  UserID = "CLK";
  inv::joinCompany();
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  EXPECT_TRUE(inv::userPresent("ADM")) << "ADM is at work at the other workstation";
  EXPECT_TRUE(inv::othersPresent());
  // Add (and Change): asked, and Cancel keeps out
  script.answers = {1};
  EXPECT_FALSE(inv::inUseCheck(script, storedBatch(2)));
  EXPECT_TRUE(script.saw("Batch In Use"));
  // Tag
  script.titles.clear();
  script.answers = {1};
  EXPECT_FALSE(inv::toggleBatchTag(script, 2));
  EXPECT_TRUE(script.saw("Batch In Use"));
  // Tag All
  script.titles.clear();
  EXPECT_FALSE(inv::tagAllBatches(script, {1, 2}));
  EXPECT_TRUE(script.saw("Cannot Tag All"));
  // Post with nothing tagged: the highlighted batch is asked about and skipped
  script.titles.clear();
  script.answers = {1};
  NoPosting steps;
  EXPECT_FALSE(inv::postTaggedBatches(script, steps, 2));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_TRUE(steps.calls.empty()) << "nothing was posted";
  EXPECT_EQ(TagQue.records(), 0u);
  // Delete
  script.titles.clear();
  script.answers = {1};
  EXPECT_FALSE(inv::deleteInvoice(script, 2, 1));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_EQ(storedInvoice(1).InvoiceID, 1u) << "the invoice ADM has open stays";
  EXPECT_EQ(rt::clip(storedBatch(2).InUseBy.str()), "ADM") << "ADM's mark stands";
  // Copying an invoice into the batch: asked, and Cancel copies nothing
  script.titles.clear();
  script.answers = {1};
  EXPECT_FALSE(inv::moveCopyInvoices(script, true, {2}, 2).ok);
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_EQ(inv::invoiceCount(2), 1u) << "nothing was copied into ADM's batch";
  // Deleting the batch: asked, and Cancel deletes nothing
  script.titles.clear();
  script.answers = {1};
  EXPECT_FALSE(inv::deleteBatch(script, 2));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_FALSE(script.saw("Confirm Invoice Batch Delete"));
  EXPECT_EQ(storedBatch(2).BatchID, 2);
  EXPECT_EQ(inv::invoiceCount(2), 1u);
  // Delete answered with Proceed, then confirmed: the invoice goes and ADM's mark stands (ADM is
  // still at work in the batch), neither cleared nor taken
  script.titles.clear();
  script.answers = {2, 1};   // "&Proceed", then "Confirm Delete": yes
  EXPECT_TRUE(inv::deleteInvoice(script, 1, 3));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_EQ(storedInvoice(3).InvoiceID, 0u);
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "ADM") << "the mark of a workstation at work is kept";
  // Entering batch 1 for an invoice: Cancel keeps out; Proceed enters beside ADM, whose mark stands,
  // and leaving while ADM is still in leaves it standing
  script.titles.clear();
  script.answers = {1};   // "&Cancel"
  APBatchRecord entered;
  EXPECT_FALSE(inv::takeBatchForEntry(script, 1, &entered));
  EXPECT_TRUE(script.saw("Batch In Use"));
  script.titles.clear();
  script.answers = {2};   // "&Proceed"
  ASSERT_TRUE(inv::takeBatchForEntry(script, 1, &entered));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_EQ(entered.BatchID, 1) << "the batch as read";
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "ADM") << "entered beside ADM, the mark not taken";
  inv::leaveBatchEntry(script, 1);
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "ADM") << "left while ADM is still in";
  // entered over the mark again, and left only after ADM has gone (below)
  script.answers = {2};
  ASSERT_TRUE(inv::takeBatchForEntry(script, 1));

  // ADM leaves the company
  ASSERT_EQ(::write(leave[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(adm, &status, 0), adm);
  for (int fd : {ready[0], ready[1], leave[0], leave[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first workstation: " << status;
  EXPECT_FALSE(inv::userPresent("ADM"));
  // the last workstation out of batch 1 clears the mark it entered over
  inv::leaveBatchEntry(script, 1);
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "") << "the last one out clears the mark";
  // entered again with nobody else in: the mark is this workstation's, and Delete there asks nothing
  ASSERT_TRUE(inv::takeBatchForEntry(script, 1));
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "CLK");
  script.titles.clear();
  script.answers = {1};   // "Confirm Delete": yes
  EXPECT_TRUE(inv::deleteInvoice(script, 1, 2));
  EXPECT_FALSE(script.saw("Batch In Use")) << "its own mark";
  // tagged while in it: leaving keeps the mark the tag holds; untagged, the mark goes
  ASSERT_TRUE(inv::toggleBatchTag(script, 1));
  inv::leaveBatchEntry(script, 1);
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "CLK") << "the tag keeps the mark";
  ASSERT_TRUE(inv::toggleBatchTag(script, 1));
  EXPECT_EQ(rt::clip(storedBatch(1).InUseBy.str()), "");
  // a batch no longer on file is not entered
  EXPECT_FALSE(inv::takeBatchForEntry(script, 9));
  script.titles.clear();
  EXPECT_TRUE(inv::inUseCheck(script, storedBatch(2)));
  EXPECT_TRUE(inv::toggleBatchTag(script, 2));
  EXPECT_EQ(rt::clip(storedBatch(2).InUseBy.str()), "CLK") << "the mark of a user gone is taken over";
  script.answers = {1};   // "Confirm Delete": yes
  EXPECT_TRUE(inv::deleteInvoice(script, 2, 1));
  EXPECT_EQ(storedInvoice(1).InvoiceID, 0u);
  EXPECT_FALSE(script.saw("Batch In Use"));
  if (homeBefore.empty()) ::unsetenv("HOME");
  else ::setenv("HOME", homeBefore.c_str(), 1);
}

TEST_F(TwoUsers, ASessionEndsWithItsProcess) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t bob = startBob(path(), [&] {
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) return 12;
    char x;
    (void)::read(done[0], &x, 1);   // until the parent says so
    inv::leaveCompany();
    return 0;
  });
  ASSERT_GE(bob, 0);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_TRUE(inv::userPresent("BOB"));
  EXPECT_TRUE(inv::othersPresent());
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ::waitpid(bob, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(inv::userPresent("BOB"));
  EXPECT_FALSE(inv::othersPresent());
}

}  // namespace
