// Two processes on one company: in-use marks, "Batch In Use" and secure batches hold between them,
// and the mark of a process that died locks nothing.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "fixture.h"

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
  // the sessions' folder is owner-only, as the lock files in it
  EXPECT_EQ(std::filesystem::status(std::filesystem::path(rt::clip(DataPath.str())) / ".sessions").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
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
  EXPECT_FALSE(inv::userPresent("BOB"));
  script.titles.clear();
  EXPECT_TRUE(inv::inUseCheck(script, storedBatch(2)));
  EXPECT_TRUE(inv::toggleBatchTag(script, 2));
  EXPECT_EQ(storedBatch(2).InUseBy.str(), "ADM") << "the dead process's mark is taken over";
  EXPECT_TRUE(script.titles.empty());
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
