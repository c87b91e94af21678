// The posting lock and the hand-off, in one process and between real processes: two workstations
// posting the same company at once, and postings killed at random moments.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "fixture.h"
#include "rt/ini.h"
#include "twkap/posting/posting_services.h"
#include "twkap/posting/process_owner.h"
#include "twkap/shared/presence.h"
#include "suite/posting_services.h"

namespace posting_test {
namespace {

void netUser(const char* user, const char* company, const char* activity, const std::string& host, long pid,
             const std::string& start = {}) {
  NetUserRecord n;
  n.UserID = user;
  n.CompanyID = company;
  n.Activity = activity;
  n.Host = host;
  n.ProcessID = int32_t(pid);
  n.ProcessStart = start;
  put("NetUser", n);
}
NetUserRecord netUserOf(const char* user) {
  for (const auto& n : all<NetUserRecord>("NetUser"))
    if (n.UserID == user) return n;
  return {};
}
// The id of a process that has ended (and was collected).
long endedProcess() {
  pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  ::waitpid(p, nullptr, 0);
  return p;
}

TEST_F(PostingCompany, TheLockIsAnyActivityOfAnotherLiveProcessOfTheCompany) {
  ProcessOwner me = ProcessOwner::self();
  // a process on another workstation at work in the company: its mark held on a connection of its own
  db::Database far;
  ASSERT_EQ(far.Open(path()), db::Level::Benign);
  ASSERT_EQ(far.HoldPresence(ProcessOwner{"far-away", 4242, ""}.presenceMark()), db::Level::Benign);
  // a process of another workstation that no longer holds its mark (its connection to the server
  // gone, its lock file's lock dropped with it) is seen as gone, on a server as on a company file
  const bool server = db_.isServer();
  struct Case {
    const char* name;
    std::function<void()> rows;
    PostOperation op;
    const char* message;   // blank: the posting may begin
  };
  const Case cases[] = {
      {"another user posting", [&] { netUser("BOB", "C1", "posting A/P Checks", me.host, me.pid, me.start); },
       PostOperation::InvoiceBatches, "Right now Bob C. is posting A/P Checks.|You may post when they are finished."},
      {"any activity locks", [&] { netUser("BOB", "C1", "printing checks", me.host, me.pid, me.start); },
       PostOperation::CheckRun, "Right now Bob C. is printing checks.|You may print checks when they are finished."},
      {"the same user on another workstation", [&] { netUser("ANN", "C1", "voiding A/P Invoices", "far-away", 4242); },
       PostOperation::CheckVoid, "Right now Ann B. is voiding A/P Invoices.|You may post when they are finished."},
      {"the same user on another workstation, its process not named",
       [&] { netUser("ANN", "C1", "voiding A/P Invoices", "far-away", 0); }, PostOperation::InvoiceBatches,
       "Right now Ann B. is voiding A/P Invoices.|You may post when they are finished."},
      {"another workstation's process that has ended",
       [&] { netUser("BOB", "C1", "posting A/P Invoices", "far-away", 4343); }, PostOperation::InvoiceBatches, ""},
      {"a row written before owners were kept", [&] { netUser("BOB", "C1", "posting A/P Invoices", "", 0); },
       PostOperation::InvoiceVoid, "Right now Bob C. is posting A/P Invoices.|You may post when they are finished."},
      // a workstation named without its process: nothing tells that posting ended
      {"a row naming a workstation but no process", [&] { netUser("BOB", "C1", "posting A/P Invoices", "far-away", 0); },
       PostOperation::InvoiceBatches, "Right now Bob C. is posting A/P Invoices.|You may post when they are finished."},
      {"a user without a last name", [&] {
         UserFileRecord u;
         u.UserID = "ADM";
         u.FirstName = "Administrator";
         put("UserFile", u);
         netUser("ADM", "C1", "posting A/P Checks", me.host, me.pid, me.start);
       },
       PostOperation::InvoiceBatches, "Right now Administrator is posting A/P Checks.|You may post when they are finished."},
      {"another company", [&] { netUser("BOB", "C2", "posting A/P Invoices", me.host, me.pid, me.start); },
       PostOperation::InvoiceBatches, ""},
      {"another company's process that has ended",
       [&] { netUser("BOB", "C2", "posting A/P Invoices", me.host, endedProcess(), "1"); }, PostOperation::InvoiceBatches, ""},
      // a user the company no longer keeps is named by the user's id
      {"a user not on file", [&] { netUser("ZED", "C1", "posting A/P Checks", me.host, me.pid, me.start); },
       PostOperation::InvoiceBatches, "Right now ZED is posting A/P Checks.|You may post when they are finished."},
      // this user's own rows: one no posting wrote, and one this very process wrote
      {"this user's row written by no posting", [&] { netUser("ANN", "C1", "posting A/P Invoices", "", 0); },
       PostOperation::InvoiceBatches, ""},
      {"this process's own row", [&] { netUser("ANN", "C1", "posting A/P Checks", me.host, me.pid, me.start); },
       PostOperation::InvoiceBatches, ""},
      {"a blank activity", [&] { netUser("BOB", "C1", "", me.host, me.pid, me.start); }, PostOperation::InvoiceBatches, ""},
      {"a process that has ended", [&] { netUser("BOB", "C1", "posting A/P Invoices", me.host, endedProcess(), "1"); },
       PostOperation::InvoiceBatches, ""},
      {"a process id taken over by another process",
       [&] { netUser("BOB", "C1", "posting A/P Invoices", me.host, me.pid, me.start + "0"); }, PostOperation::InvoiceBatches, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db_.RemoveFile("NetUser");
    c.rows();
    Recorder r;
    std::vector<std::string> said;   // what the protocol said before it ended
    {
      PostingProtocol p(c.op, r);
      bool began = p.begin();
      EXPECT_EQ(began, !*c.message);
      if (*c.message) {
        ASSERT_EQ(r.texts.size(), 1u);
        // on a server the login that holds the posting's mark of presence is named on a line of its own
        std::string said = r.texts[0];
        const std::string login = "|On the company's server that posting is held by login ";
        const auto at = said.find(login);
        if (at != std::string::npos) said.erase(at, said.find('|', at + 1) - at);
        EXPECT_EQ(said, c.message);
        EXPECT_EQ(at != std::string::npos, server && std::string(c.name) == "the same user on another workstation") << r.texts[0];
        EXPECT_EQ(r.titles[0], "Please Wait ...");
        EXPECT_EQ(netUserOf("ANN").Activity.str(), std::string(c.name).starts_with("the same user on another workstation")
                                                       ? "voiding A/P Invoices" : "");
      } else {
        EXPECT_TRUE(r.texts.empty());
        EXPECT_EQ(netUserOf("ANN").Activity.str(), PostingProtocol::activity(c.op));
        EXPECT_EQ(netUserOf("ANN").ProcessID, me.pid);
        EXPECT_TRUE(markHeld(me.presenceMark())) << "the mark that tells other workstations the posting is alive";
        EXPECT_EQ(rt::getIni(dir_ / "NetNotify.ini", "C1", "Posting Alert", "x"), "0");
      }
      said = r.texts;
    }
    EXPECT_EQ(r.texts, said) << "the end of the posting says nothing";
    if (*c.message) {
      // a posting that never began leaves every row as it found it, this user's on another
      // workstation too
      EXPECT_EQ(netUserOf("ANN").Activity.str(), std::string(c.name).starts_with("the same user on another workstation")
                                                     ? "voiding A/P Invoices" : "");
    }
    if (!*c.message) {
      EXPECT_EQ(netUserOf("ANN").Activity.str(), "");   // cleared by the end of the posting
      EXPECT_EQ(netUserOf("ANN").Status, 0);
      EXPECT_EQ(netUserOf("ANN").Host.str(), "");   // at rest: no owner
      EXPECT_EQ(netUserOf("ANN").ProcessID, 0);
    }
    if (std::string(c.name).starts_with("a process") || std::string(c.name).starts_with("another workstation's")) {
      EXPECT_EQ(netUserOf("BOB").Activity.str(), "");
    }
    if (std::string(c.name).starts_with("another company")) {
      EXPECT_EQ(netUserOf("BOB").Activity.str(), "posting A/P Invoices") << "another company's posting is left as it is";
    }
  }
  // A company without a folder for the suite's notices has no posting alert to turn off: nothing is
  // written in the folder the program was started in.
  const std::string control = ControlPath.str();
  const std::filesystem::path started = std::filesystem::current_path(), elsewhere = dir_ / "started-here";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::current_path(elsewhere);
  ControlPath = "";
  db_.RemoveFile("NetUser");
  {
    Recorder r;
    PostingProtocol p(PostOperation::InvoiceBatches, r);
    EXPECT_TRUE(p.begin());
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  ControlPath = control;
  std::filesystem::current_path(started);
}

TEST_F(PostingCompany, TheRightToPostIsCheckedByEveryOperation) {
  UserID = "NOP";
  for (auto op : {PostOperation::CheckRun, PostOperation::InvoiceBatches, PostOperation::CheckVoid, PostOperation::InvoiceVoid}) {
    Recorder r;
    PostingProtocol p(op, r);
    EXPECT_FALSE(p.checkRight());
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.titles[0], "Access Denied");
    EXPECT_EQ(r.texts[0], op == PostOperation::InvoiceVoid ? "This user is not allowed to post Accounts Payable Invoices."
                                                           : "This user is not allowed to post Accounts Payable invoices.");
  }
  UserID = "ANN";
  Recorder r;
  EXPECT_TRUE(PostingProtocol(PostOperation::InvoiceBatches, r).checkRight());
  // Where the posting is written as well: every posting needs the right to post, and a void the
  // voiding right of its own besides; a user lacking one of them posts nothing and is told which.
  struct Case {
    const char* name;
    uint8_t type;
    std::function<void(UserFileRecord&)> take;   // the right taken from Ann
    const char* says;                             // "": the rights let it by (nothing waits to be posted)
  };
  const Case cases[] = {
      {"invoice batches without the right to post", PostInvoiceBatches, [](UserFileRecord& u) { u.PostAPInvoices = 0; },
       "This user is not allowed to post Accounts Payable invoices."},
      {"check voids without the right to post", PostCheckVoids, [](UserFileRecord& u) { u.PostAPInvoices = 0; },
       "This user is not allowed to post Accounts Payable invoices."},
      {"check voids without the right to void checks", PostCheckVoids, [](UserFileRecord& u) { u.VoidChecks = 0; },
       "This user is not allowed to void Accounts Payable checks."},
      {"check voids without the right to void invoices", PostCheckVoids, [](UserFileRecord& u) { u.VoidInvoices = 0; }, ""},
      {"invoice voids without the right to void invoices", PostInvoiceVoids, [](UserFileRecord& u) { u.VoidInvoices = 0; },
       "This user is not allowed to void Accounts Payable invoices."},
      {"invoice voids without the right to void checks", PostInvoiceVoids, [](UserFileRecord& u) { u.VoidChecks = 0; }, ""},
      {"a check run without the right to void checks", PostCheckRun, [](UserFileRecord& u) { u.VoidChecks = 0; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID == "ANN"; }, c.take);
    const Counts before = Counts::now();
    const PostingResult res = post(c.type);
    EXPECT_FALSE(res.posted);
    if (*c.says) {
      EXPECT_EQ(res.problem, c.says);
    } else {
      EXPECT_EQ(res.problem.find("not allowed"), std::string::npos) << res.problem;
    }
    EXPECT_TRUE(Counts::now() == before);
    twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID == "ANN"; },
                                              [](UserFileRecord& u) { u.PostAPInvoices = u.VoidChecks = u.VoidInvoices = 1; });
  }
}

// A company kept on a server is backed up on the server: "Back up before posting" says so in words,
// and the posting goes on.
TEST_F(PostingCompany, ABackupBeforePostingOnAServerSaysTheServerKeepsIt) {
  if (!db::Database::current()->isServer()) GTEST_SKIP() << "a company on a server";
  std::vector<std::string> shown;
  const rt::Presenter before = rt::setPresenter([&](const rt::Message& m) {
    shown.push_back(m.title + ": " + m.text);
    return m.defaultButton;
  });
  suite::twkmisc::PREPOSTBACKUP();
  rt::setPresenter(before);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string("Backup: ") + twkap::kServerBackupText);
  EXPECT_NE(shown[0].find("backed up on the server"), std::string::npos);
  std::string why;
  EXPECT_EQ(twkap::prePostingBackup(why), "");
  EXPECT_EQ(why, twkap::kServerBackupText);
}

TEST_F(PostingCompany, HandOffPostsAndBackupKeepsDatedCopies) {
  if (db::Database::current()->isServer()) GTEST_SKIP() << "a server company is backed up on its server";
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 1000}});
  tag(1);
  // Before the lock is held a hand-off posts nothing; a user without "Back up before posting" is
  // copied nothing.
  {
    const Counts before = Counts::now();
    Recorder r;
    PostingProtocol p(PostOperation::InvoiceBatches, r);
    EXPECT_FALSE(p.handOff()) << "no posting before the lock is held";
    EXPECT_TRUE(Counts::now() == before);
    ASSERT_TRUE(p.begin());
    p.backup();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "backups"));
  }
  // the folder's other files are no copies of the posting's: kept, and never counted
  std::filesystem::create_directories(dir_ / "backups");
  std::ofstream(dir_ / "backups" / "archive.db") << "kept by hand";
  std::ofstream(dir_ / "backups" / "company-notes.txt") << "kept by hand";
  {
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = "ANN";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.BackupBeforePosting = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
    db::Buffer<SystemsRecord> s("Systems");
    db::Access<SystemsRecord> sa(s);
    sa.SetFile();
    ASSERT_EQ(sa.Next(), db::Level::Benign);
    s.PostingBackupsKept = 2;
    ASSERT_EQ(sa.Update(), db::Level::Benign);
  }
  Recorder r;
  PostingProtocol p(PostOperation::InvoiceBatches, r);
  ASSERT_TRUE(p.checkRight());
  ASSERT_TRUE(p.begin());
  for (int i = 0; i < 3; ++i) {
    rt::setTestClock(kToday, rt::time(10, 0, i));
    p.backup();
  }
  EXPECT_TRUE(p.handOff());
  EXPECT_EQ(PostType, PostDone);
  p.end();
  // ended, the protocol claims the lock anew when it begins again
  ASSERT_TRUE(p.begin());
  EXPECT_EQ(netUserOf("ANN").Activity.str(), "posting A/P Invoices");
  p.end();
  EXPECT_EQ(netUserOf("ANN").Activity.str(), "");
  std::vector<std::string> copies;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "backups")) copies.push_back(e.path().filename());
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"archive.db", "company-20260615-10000100.db", "company-20260615-10000200.db",
                                              "company-notes.txt"}));
  EXPECT_EQ(std::filesystem::status(dir_ / "backups" / "company-20260615-10000100.db").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The copy holds the batch as it was before the posting.
  db::Database copy;
  ASSERT_EQ(copy.Open((dir_ / "backups" / "company-20260615-10000200.db").string(), false), db::Level::Benign);
  db::Buffer<APInvRecord> b("APInvB");
  db::Access<APInvRecord> a(b, &copy);
  EXPECT_EQ(a.Records(), 1);
  EXPECT_EQ(count<APInvRecord>("APInvB"), 0);
  // A copy that cannot take its name (a folder in its way) is no copy: the user is told why.
  rt::setTestClock(kToday, rt::time(11, 0, 0));
  std::filesystem::create_directories(dir_ / "backups" / "company-20260615-11000000.db" / "in the way");
  std::string why;
  EXPECT_EQ(twkap::prePostingBackup(why), "");
  EXPECT_FALSE(why.empty());
  // With no company open nothing is copied, and the user is told why.
  db::Database::setCurrent(nullptr);
  why.clear();
  EXPECT_EQ(twkap::prePostingBackup(why), "");
  db::Database::setCurrent(&db_);
  EXPECT_EQ(why, "No company is open.");
}

// A failed action lets go of this process's own posting lock, though the window that holds it is
// still open; this user's posting on another workstation, a unit of work still under way and a
// program with no company open are left alone. A posting whose row was taken away meanwhile says so
// once when it ends.
TEST_F(PostingCompany, AFaultLetsGoOfThisProcesssOwnLockOnly) {
  const ProcessOwner me = ProcessOwner::self();
  struct Case {
    const char* name;
    std::function<void()> rows;
    bool inWork;        // the fault met inside a unit of work
    bool open;          // a company open
    const char* left;   // Ann's activity afterwards
  };
  const Case cases[] = {
      {"this process's posting", [&] { netUser("ANN", "C1", "posting A/P Invoices", me.host, me.pid, me.start); }, false, true, ""},
      {"this user's posting on another workstation", [&] { netUser("ANN", "C1", "posting A/P Invoices", "far-away", 4242); }, false,
       true, "posting A/P Invoices"},
      {"inside a unit of work", [&] { netUser("ANN", "C1", "posting A/P Invoices", me.host, me.pid, me.start); }, true, true,
       "posting A/P Invoices"},
      {"no company open", [&] { netUser("ANN", "C1", "posting A/P Invoices", me.host, me.pid, me.start); }, false, false,
       "posting A/P Invoices"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db_.RemoveFile("NetUser");
    c.rows();
    if (c.inWork) {
      WorkUnit work(&db_, 5);
      ASSERT_TRUE(work.ok());
      rt::runFaultCleanups();
      EXPECT_EQ(netUserOf("ANN").Activity.str(), c.left);
      work.rollback();
    } else if (!c.open) {
      db::Database::setCurrent(nullptr);
      rt::runFaultCleanups();
      db::Database::setCurrent(&db_);
    } else {
      rt::runFaultCleanups();
    }
    const NetUserRecord ann = netUserOf("ANN");
    EXPECT_EQ(ann.Activity.str(), c.left);
    EXPECT_EQ(ann.ProcessID, *c.left ? (std::string(c.name).starts_with("this user's") ? 4242 : me.pid) : 0);
  }
  Recorder r;
  {
    PostingProtocol p(PostOperation::InvoiceBatches, r);
    ASSERT_TRUE(p.begin());
    db_.RemoveFile("NetUser");
  }
  ASSERT_FALSE(r.texts.empty());
  EXPECT_NE(r.texts[0].find(" Getting NetUser"), std::string::npos) << r.texts[0];
  for (std::size_t i = 1; i < r.texts.size(); ++i) ADD_FAILURE() << "said again: " << r.texts[i];
}

// ---- two processes ----------------------------------------------------------------------------------

constexpr int kLargeBatch = 1500;

class PostingProcesses : public PostingCompany {
 protected:
  void fill(uint16_t batchId) {
    db::Transaction work(&db_, 10);
    ASSERT_TRUE(work.ok());
    for (int i = 0; i < kLargeBatch; ++i)
      invoice(batchId, uint32_t(1 + i % 3),
              {{"G/L Account", "5100", 1000 + i},
               {"Job", "", 500, "J1", "100M"},
               {"G/L Account", "5100", 200},
               {"G/L Account", "5100", 300},
               {"Job", "", 400, "J1", "100M"}});
    ASSERT_EQ(work.Commit(), db::Level::Benign);
  }

  // Posts the batch through the whole protocol in a child process; the child waits for a byte on
  // `go` first. Exit 0 posted, 1 not posted, 2 stopped by the lock; its first message goes to a file.
  pid_t child(const char* user, uint16_t batchId, int go) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    db::Database mine;
    if (mine.Open(path()) != db::Level::Benign) ::_exit(3);
    db::Database::setCurrent(&mine);
    UserID = user;
    TagQue.free();
    tagId(TagQue, batchId);
    char byte;
    if (go >= 0 && ::read(go, &byte, 1) != 1) ::_exit(4);
    Recorder r;
    int code = 1;
    {
      PostingProtocol p(PostOperation::InvoiceBatches, r);
      if (!p.begin())
        code = 2;
      else if (p.handOff())
        code = 0;
    }
    std::ofstream((dir_ / (std::string("said-") + user)).string()) << (r.texts.empty() ? "" : r.texts[0]);
    ::_exit(code);
  }
  std::string said(const char* user) {
    std::ifstream f((dir_ / (std::string("said-") + user)).string());
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static int exitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(PostingProcesses, TwoWorkstationsPostTheSameBatchAtOnceAndOnlyOnePosts) {
  batch(1);
  fill(1);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t ann = child("ANN", 1, pipeFds[0]);
  pid_t bob = child("BOB", 1, pipeFds[0]);
  ASSERT_EQ(::write(pipeFds[1], "gg", 2), 2);
  int a = exitCode(ann), b = exitCode(bob);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  // One posts. The other is stopped by the lock while the posting runs or, when it came only after
  // the posting ended (a loaded machine), finds nothing left to post.
  ASSERT_TRUE((a == 0 && (b == 2 || b == 1)) || ((a == 2 || a == 1) && b == 0))
      << a << " " << b << " " << said("ANN") << said("BOB");
  if (a == 2 || b == 2) {
    std::string lockMessage = a == 2 ? said("ANN") : said("BOB");
    // on a server the login whose session holds the other posting is named: the other station's
    const std::string login = "|On the company's server that posting is held by login ";
    const auto at = lockMessage.find(login);
    EXPECT_EQ(at != std::string::npos, db_.isServer()) << lockMessage;
    if (at != std::string::npos) {
      EXPECT_NE(lockMessage.find("(the program, ", at), std::string::npos) << lockMessage;
      lockMessage.erase(at, lockMessage.find('|', at + 1) - at);
    }
    EXPECT_EQ(lockMessage, a == 2 ? "Right now Bob C. is posting A/P Invoices.|You may post when they are finished."
                                  : "Right now Ann B. is posting A/P Invoices.|You may post when they are finished.");
  }
  EXPECT_EQ(count<APInvRecord>("APInv"), kLargeBatch);
  EXPECT_EQ(count<APInvRecord>("APInvB"), 0);
  EXPECT_EQ(count<PostLogRecord>("PostLog"), 1);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

// The kills in three parts, each with its own moments, so that the parts run side by side in the
// program's shares.
class PostingKilled : public PostingProcesses, public ::testing::WithParamInterface<int> {};

TEST_P(PostingKilled, APostingKilledAtAnyMomentLeavesAllOrNothing) {
  batch(1);
  fill(1);
  // How long a whole posting takes here, to spread the kills over it.
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(exitCode(child("ANN", 1, -1)), 0);
  long full = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  long postings = 1;
  std::mt19937 random(20261215 + GetParam());
  int killedMidway = 0;
  // On a database server each posting takes many round trips: fewer kills keep the run short, and
  // the company file takes the full count (30 in all, 9 on a server).
  const int rounds = db::Database::current()->isServer() ? 3 : 10;
  for (int round = 0; round < rounds; ++round) {
    if (count<APInvRecord>("APInvB") == 0) fill(1);
    pid_t pid = child("ANN", 1, -1);
    // the first kill of a part comes in the posting's first half, the others anywhere up to a
    // moment after it ended
    const long latest = round == 0 ? full / 2 : full + full / 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<long>(0, latest)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long waiting = count<APInvRecord>("APInvB");
    ASSERT_TRUE(waiting == 0 || waiting == kLargeBatch) << waiting;
    if (waiting == 0) ++postings;
    else ++killedMidway;
    ASSERT_EQ(count<APInvRecord>("APInv"), postings * kLargeBatch);
    ASSERT_EQ(count<APDetailRecord>("APDetail"), postings * kLargeBatch * 5);
    ASSERT_EQ(count<PostLogRecord>("PostLog"), postings);
    ASSERT_EQ(ledgerProblems(), std::vector<std::string>{});
  }
  EXPECT_GT(killedMidway, 0);
  // The killed processes' lock does not stand in the way: the batch posts again.
  if (count<APInvRecord>("APInvB") == 0) fill(1);
  tag(1);
  Recorder r;
  PostingProtocol p(PostOperation::InvoiceBatches, r);
  ASSERT_TRUE(p.begin()) << (r.texts.empty() ? "" : r.texts[0]);
  EXPECT_TRUE(p.handOff());
  p.end();
  EXPECT_EQ(count<APInvRecord>("APInv"), (postings + 1) * kLargeBatch);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Parts, PostingKilled, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace posting_test
