#include "company.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <fstream>

#include <sqlite3.h>

#include "db/file.h"
#include "demo.h"
#include "twkap/posting/posting_control.h"
#include "password.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/vendors/vendor_logic.h"

namespace {

namespace fs = std::filesystem;

class CompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/twk-company-XXXXXX";
    root_ = mkdtemp(tmpl);
    folder_ = root_ + "/acme";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_, folder_;
};

TEST_F(CompanyTest, NewCompanyHasSettingsAndNoUsers) {
  host::Company c(folder_);
  EXPECT_TRUE(c.isNew());
  EXPECT_FALSE(c.hasUsers());
  EXPECT_EQ(c.name(), "New Company");
  struct stat st{};
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CompanyTest, LoginChecksThePassword) {
  // A company's being new is a property of its folder's database file.
  if (const char* server = std::getenv("TWK_TEST_SERVER"); server && *server) GTEST_SKIP();
  {
    host::Company c(folder_);
    c.addUser("ADM", "s3cret-pass", "Administrator", "");
  }
  host::Company c(folder_);  // reopened: the user persists
  EXPECT_FALSE(c.isNew());
  EXPECT_TRUE(c.hasUsers());
  EXPECT_TRUE(c.checkLogin("ADM", "s3cret-pass"));
  EXPECT_TRUE(c.checkLogin("adm", "s3cret-pass"));  // user ids ignore case
  EXPECT_FALSE(c.checkLogin("ADM", "s3cret-pas"));
  EXPECT_FALSE(c.checkLogin("BOB", "s3cret-pass"));
  EXPECT_FALSE(c.checkLogin("", ""));
}

TEST_F(CompanyTest, TheSystemPasswordIsKeptHashedAndIgnoresCase) {
  host::Company c(folder_);
  EXPECT_FALSE(c.hasSystemPassword());
  EXPECT_FALSE(c.checkSystemPassword(""));
  EXPECT_THROW(c.setSystemPassword("short"), std::invalid_argument);
  c.setSystemPassword("Open Sesame");
  EXPECT_FALSE(c.hasUsers()) << "the system password is no user";
  EXPECT_TRUE(c.hasSystemPassword());
  EXPECT_TRUE(c.checkSystemPassword("open sesame"));
  EXPECT_TRUE(c.checkSystemPassword("OPEN SESAME"));
  EXPECT_FALSE(c.checkSystemPassword("open sesam"));
  EXPECT_FALSE(c.checkLogin("*SP", "Open Sesame")) << "nobody logs in with it";
  c.setSystemPassword("another one");
  EXPECT_FALSE(c.checkSystemPassword("open sesame"));
  EXPECT_TRUE(c.checkSystemPassword("Another One"));
  // nothing of the password is kept in clear, in the database or its log
  for (const std::string& file : {c.databasePath(), c.databasePath() + "-wal"}) {
    std::ifstream db(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(db)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("ANOTHER ONE"), std::string::npos) << file;
    EXPECT_EQ(bytes.find("another one"), std::string::npos) << file;
  }
}

TEST_F(CompanyTest, FirstUserHoldsEveryRight) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "Ann", "Admin");
  twkap::USR.clear();
  twkap::USR.UserID = "ADM";
  ASSERT_EQ(twkap::Access_UserFile.TryFetch(twkap::USR.KeyUserID), db::Level::Benign);
  EXPECT_EQ(twkap::USR.ChangeVendors, 1);
  EXPECT_EQ(twkap::USR.PostAPInvoices, 1);
  EXPECT_EQ(twkap::USR.InstantChecks, 1);
  EXPECT_EQ(twkap::USR.ChangePONumbers, 1);
  EXPECT_EQ(twkap::USR.SeeCheckingBalance, 1);
  EXPECT_TRUE(twkap::USR.TabRights.empty());  // every tab
}

TEST_F(CompanyTest, RefusesBadUsers) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "A", "");
  EXPECT_THROW(c.addUser("ADM", "other-pass", "A", ""), std::invalid_argument);
  EXPECT_THROW(c.addUser("TOOLONG", "s3cret-pass", "A", ""), std::invalid_argument);
  EXPECT_THROW(c.addUser("A B", "s3cret-pass", "A", ""), std::invalid_argument);
  EXPECT_THROW(c.addUser("BOB", "short", "A", ""), std::invalid_argument);
}

TEST_F(CompanyTest, NoPasswordIsStoredInClear) {
  {
    host::Company c(folder_);
    c.addUser("ADM", "findable-secret", "A", "");
  }
  std::string bytes;
  for (const auto& e : fs::directory_iterator(folder_)) {
    std::ifstream in(e.path(), std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(bytes.find("findable-secret"), std::string::npos);
}

// The demo company with added vendors (as a benchmark makes a large one): the added vendors and
// their open invoices join the demo's own, the ledgers agree with the invoices, and a batch the
// demo left ready posts.
TEST_F(CompanyTest, DemoCompanyTakesAddedVendorsAndItsBatchesPost) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "Ann", "Admin");
  c.setGlobals("ADM", folder_);
  host::DemoSize size;
  size.vendors = 30;
  size.invoicesPerVendor = 4;
  host::generateDemoCompany(c, size);
  EXPECT_EQ(c.name(), "Demo Construction Co.");
  long added = 0, addedInvoices = 0, own = 0;
  twkap::Access_APVendor.SetFile();
  while (twkap::Access_APVendor.TryNext() == db::Level::Benign)
    ++(twkap::APV.VendorName.str().find("Demo") == std::string::npos && twkap::APV.Phone.str().rfind("(555)", 0) == 0 ? added : own);
  EXPECT_EQ(added, 30);
  EXPECT_GT(own, 10);
  twkap::Access_APInv.SetFile();
  while (twkap::Access_APInv.TryNext() == db::Level::Benign) addedInvoices += twkap::API.InvoiceNo.str().rfind("INV-", 0) == 0;
  EXPECT_EQ(addedInvoices, 120);
  // Its ledgers agree with its invoices, so that the first posting starts from a sound company.
  EXPECT_EQ(twkap::ledgerProblems(), std::vector<std::string>{});

  // The demo's batch of this week's invoices posts as it is.
  c.setGlobals("ADM", folder_);
  twkap::TagQue.free();
  twkap::Access_APBatch.SetFile();
  while (twkap::Access_APBatch.TryNext() == db::Level::Benign)
    if (rt::clip(twkap::APB.Description.str()) == "This week's invoices") twkap::tagId(twkap::TagQue, twkap::APB.BatchID);
  ASSERT_EQ(twkap::TagQue.records(), 1u);
  twkap::PostingResult r = twkap::postNow(twkap::PostInvoiceBatches);
  EXPECT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(r.invoices, 3);
  EXPECT_EQ(twkap::ledgerProblems(), std::vector<std::string>{});
  twkap::TagQue.free();
}

// A company with a user and enough rows to span many pages, closed again.
void makeCompany(const std::string& folder) {
  host::Company c(folder);
  c.addUser("ADM", "s3cret-pass", "Administrator", "");
  host::DemoSize size;
  size.vendors = 60;
  size.invoicesPerVendor = 3;
  host::generateDemoCompany(c, size);
}

void overwrite(const std::string& path, long offset, std::size_t bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f << std::string(bytes, '\x5a');
}

// Rows added past the file's end and left in the log, then a checkpoint on a disk that is full once
// the file would grow: the checkpoint writes the new header (the first page) and fails on the pages
// past the end, as it does on a full disk, and the log keeps every committed page.
void checkpointOnAFullDisk(const std::string& db) {
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) std::_Exit(10);
    if (sqlite3_exec(h,
                     "PRAGMA wal_autocheckpoint=0; CREATE TABLE filler (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                     "SELECT i + 1 FROM n WHERE i < 400) INSERT INTO filler SELECT zeroblob(3000) FROM n;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      std::_Exit(11);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit full{rlim_t(fs::file_size(db)), rlim_t(fs::file_size(db))};
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) std::_Exit(12);
    if (sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK) std::_Exit(13);
    sqlite3_close(h);   // its checkpoint fails too: the log stays
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // the header counts pages the file does not hold
  std::ifstream f(db, std::ios::binary);
  unsigned char head[32] = {};
  f.read(reinterpret_cast<char*>(head), sizeof head);
  const auto pages = uint32_t(head[28]) << 24 | uint32_t(head[29]) << 16 | uint32_t(head[30]) << 8 | head[31];
  ASSERT_GT(uintmax_t(pages) * 4096, fs::file_size(db));
  ASSERT_GT(fs::file_size(db + "-wal"), 300u * 4096);
}

TEST_F(CompanyTest, DamagedOrLostDatabaseIsRefusedNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string& db)> damage;
  } cases[] = {
      {"missing", [](const std::string& db) { fs::remove(db); }},
      {"empty", [](const std::string& db) { fs::resize_file(db, 0); }},
      {"cut short", [](const std::string& db) { fs::resize_file(db, 60); }},
      {"a page missing at the end", [](const std::string& db) { fs::resize_file(db, fs::file_size(db) - 4096); }},
      {"ending inside a page", [](const std::string& db) { fs::resize_file(db, fs::file_size(db) + 100); }},
      {"pages past the end lost with the log after a full disk",
       [](const std::string& db) {
         checkpointOnAFullDisk(db);
         fs::remove(db + "-wal");
         fs::remove(db + "-shm");
       }},
      {"damaged page headers",
       [](const std::string& db) {
         for (long page = 1; page < long(fs::file_size(db) / 4096); page += 3) overwrite(db, page * 4096, 16);
       }},
  };
  for (const auto& c : cases) {
    const std::string folder = root_ + "/" + c.what;
    makeCompany(folder);
    const std::string db = folder + "/company.db";
    c.damage(db);
    const auto before = fs::exists(db) ? fs::file_size(db) : 0;
    try {
      host::Company opened(folder);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const host::DamagedCompany& e) {
      EXPECT_EQ(e.folder, folder);
      EXPECT_NE(std::string(e.what()).find("not opened"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::exists(db) ? fs::file_size(db) : 0, before) << c.what << ": the file was written";
  }
}

// A start checks what it can in time independent of the file's size (the header against the
// file's length, the schema, the last page of every table): a page damaged inside the file is
// found where the whole file is read. A backup reads it first and refuses to copy a damaged file;
// a start after a program that stopped without closing the company reads it too.
TEST_F(CompanyTest, DamageInsideTheFileIsFoundBeforeABackupAndAfterAStopWithoutClosing) {
  // A page of rows inside a table of 400 pages, away from its last page (the one a start reads).
  auto damageMiddle = [](const std::string& db) {
    const auto before = fs::file_size(db);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TABLE filler (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO filler SELECT zeroblob(3000) FROM n; PRAGMA wal_checkpoint(TRUNCATE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
    const auto after = fs::file_size(db);
    ASSERT_GT(after, before + 300 * 4096);
    overwrite(db, long((before + (after - before) / 2) / 4096 * 4096), 4096);
  };
  {
    const std::string folder = root_ + "/backup";
    makeCompany(folder);
    const std::string db = folder + "/company.db";
    damageMiddle(db);
    host::Company c(folder);
    try {
      c.backup();
      ADD_FAILURE() << "a damaged file was backed up";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be backed up"), std::string::npos) << e.what();
    }
  }
  {
    const std::string folder = root_ + "/stopped";
    makeCompany(folder);
    const std::string db = folder + "/company.db";
    const pid_t child = fork();
    if (child == 0) {
      host::Company c(folder);
      std::_Exit(0);   // as a crash or a power cut: the company is never closed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    damageMiddle(db);
    try {
      host::Company opened(folder);
      ADD_FAILURE() << "opened after a stop without closing";
    } catch (const host::DamagedCompany& e) {
      EXPECT_NE(std::string(e.what()).find("not opened"), std::string::npos) << e.what();
    }
  }
  {
    // closed in order, the next start reads no more than its own checks: the file opens
    const std::string folder = root_ + "/closed";
    makeCompany(folder);
    { host::Company c(folder); }
    bool wholeFile = true;
    db::Database d;
    ASSERT_EQ(d.Open(folder + "/company.db", false), db::Level::Benign);
    EXPECT_EQ(d.StartCheck(&wholeFile), db::Level::Benign);
    EXPECT_FALSE(wholeFile);
  }
}

// A full disk stops a checkpoint half way: the file's header already counts the pages that only the
// log holds. The company is whole, and the next start opens it with all it held.
TEST_F(CompanyTest, AStartAfterAFullDiskOpensWhatTheLogHolds) {
  makeCompany(folder_);
  const std::string db = folder_ + "/company.db";
  checkpointOnAFullDisk(db);
  {
    host::Company c(folder_);
    EXPECT_TRUE(c.checkLogin("ADM", "s3cret-pass"));
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT (SELECT count(*) FROM filler), (SELECT quick_check FROM pragma_quick_check)", -1, &st,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 400);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(h);
}

TEST_F(CompanyTest, FolderWithOtherFilesGetsNoNewCompany) {
  fs::create_directories(folder_);
  std::ofstream(folder_ + "/ledger.txt") << "x";
  EXPECT_THROW(host::Company{folder_}, host::DamagedCompany);
  EXPECT_FALSE(fs::exists(folder_ + "/company.db"));
  const std::string empty = root_ + "/empty";
  fs::create_directories(empty);
  EXPECT_TRUE(host::Company(empty).isNew());  // an empty folder is a place for a new company
}

TEST_F(CompanyTest, RestoresADamagedCompanyFromItsBackup) {
  std::string copy;
  {
    makeCompany(folder_);
    host::Company c(folder_);
    copy = c.backup();
  }
  struct stat st {};
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string db = folder_ + "/company.db";
  fs::resize_file(db, 0);
  EXPECT_THROW(host::Company{folder_}, host::DamagedCompany);
  const auto backups = host::companyBackups(folder_);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].path, copy);
  EXPECT_THROW(host::restoreCompany(folder_, root_ + "/elsewhere.db"), std::runtime_error);
  host::restoreCompany(folder_, copy);
  host::Company c(folder_);
  EXPECT_FALSE(c.isNew());
  EXPECT_TRUE(c.checkLogin("ADM", "s3cret-pass"));
  EXPECT_GE(twkap::Access_APVendor.Records(), 60 + 10) << "the demo's own vendors and the sixty added";
  bool kept = false;  // the replaced file stays beside the database
  for (const auto& e : fs::directory_iterator(folder_))
    kept = kept || e.path().filename().string().rfind("company.db.damaged-", 0) == 0;
  EXPECT_TRUE(kept);
}

TEST_F(CompanyTest, OwnerOnlyModesAreEnforcedAtEveryOpen) {
  { host::Company c(folder_); }
  const std::string db = folder_ + "/company.db";
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(db.c_str(), 0644), 0);
  host::Company c(folder_);
  struct stat st {};
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CompanyTest, UnknownUserCostsWhatAWrongPasswordCosts) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "A", "");
  c.checkLogin("ADM", "warm-up");
  c.checkLogin("NOB", "warm-up");   // the stand-in hash of unknown users is made once per process
  auto cost = [&](const char* user) {
    const host::PasswordWork before = host::passwordWork();
    EXPECT_FALSE(c.checkLogin(user, "wrong-password"));
    const host::PasswordWork after = host::passwordWork();
    return std::pair{after.hashes - before.hashes, after.checks - before.checks};
  };
  const auto known = cost("ADM");
  EXPECT_EQ(known, (std::pair{0L, 1L}));
  for (const char* user : {"BOB", "TOOLONG", ""}) EXPECT_EQ(cost(user), known) << user;
}

TEST_F(CompanyTest, CompanyDetailsReachTheRecordsAndGlobalsTheModuleReads) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "Ann", "Admin");
  host::CompanyDetails d = c.details();
  EXPECT_EQ(d.name, "New Company");
  EXPECT_FALSE(d.logUserActivity);
  EXPECT_EQ(d.advisePosting, 0);
  d.name = "Harbor Builders";
  d.address1 = "1 Dock Road";
  d.city = "Salem";
  d.state = "or";
  d.zip = "97301";
  d.logUserActivity = true;
  d.checkDuplicateVendors = true;
  d.advisePosting = 2;
  c.saveDetails("ADM", d);
  c.setGlobals("ADM", root_);
  EXPECT_EQ(twkap::GLO.LogUserActivity, 2);
  EXPECT_EQ(c.details().advisePosting, 2);
  EXPECT_EQ(twkap::AdvisePosting, 2);
  EXPECT_EQ(twkap::CompanyName.str(), "Harbor Builders");
  ASSERT_EQ(twkap::Access_Systems.Set(twkap::SYS.KeyRecordID), db::Level::Benign);
  ASSERT_EQ(twkap::Access_Systems.Next(), db::Level::Benign);
  EXPECT_EQ(twkap::SYS.Address1.str(), "1 Dock Road");
  EXPECT_EQ(twkap::SYS.State.str(), "OR");
  EXPECT_EQ(twkap::SYS.CheckDuplicateVendors, 1);
  ASSERT_EQ(twkap::Access_Control.Set(twkap::CTRL.KeyRecordID), db::Level::Benign);
  ASSERT_EQ(twkap::Access_Control.Next(), db::Level::Benign);
  EXPECT_EQ(twkap::CTRL.CompanyName.str(), "Harbor Builders");

  struct Case {
    void (*change)(host::CompanyDetails&);
    const char* message;
  };
  const Case refused[] = {
      {[](host::CompanyDetails& x) { x.name = "  "; }, "Enter the company's name."},
      {[](host::CompanyDetails& x) { x.state = "O1"; }, "The state is two letters (Company tab)."},
      {[](host::CompanyDetails& x) { x.attachmentFolder = "/no/such/folder"; }, "does not exist"},
      {[](host::CompanyDetails& x) { x.advisePosting = 3; }, "Advise Other Users Before Posting is 0"},
  };
  for (const Case& r : refused) {
    host::CompanyDetails bad = c.details();
    r.change(bad);
    try {
      c.saveDetails("ADM", bad);
      ADD_FAILURE() << r.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(c.name(), "Harbor Builders");  // nothing of a refused save was written
  EXPECT_EQ(c.details().advisePosting, 2);
  d.logUserActivity = false;
  d.advisePosting = 0;
  c.saveDetails("ADM", d);
  c.setGlobals("ADM", root_);
  EXPECT_EQ(twkap::GLO.LogUserActivity, 0);
  EXPECT_EQ(twkap::AdvisePosting, 0);
}

TEST_F(CompanyTest, UsersRightsAndPasswordsAreChangedOnlyByThoseAllowed) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "Ann", "Admin");
  host::UserEntry bob;
  bob.userId = "bob";
  bob.firstName = "Bob";
  bob.changeVendors = true;
  bob.voidChecks = true;
  bob.tabRights = "1101111111";
  c.addUserEntry("ADM", bob, "bobs-password");
  EXPECT_TRUE(c.checkLogin("BOB", "bobs-password"));
  EXPECT_TRUE(c.isAdministrator("ADM"));
  EXPECT_FALSE(c.isAdministrator("BOB"));
  const auto users = c.users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[1].userId, "BOB");
  EXPECT_TRUE(users[1].changeVendors);
  EXPECT_FALSE(users[1].postAPInvoices);  // the first user's full rights are not handed on
  EXPECT_TRUE(users[1].voidChecks);
  EXPECT_FALSE(users[1].voidInvoices || users[1].paySelection || users[1].lienWaivers || users[1].seeCheckingBalance);
  EXPECT_TRUE(users[0].paySelection && users[0].voidChecks && users[0].lienWaivers && users[0].voidInvoices &&
              users[0].seeCheckingBalance)
      << "the administrator holds the invoice-action rights and sees the checking balance";
  EXPECT_EQ(users[1].tabRights, "1101111111");

  // A user who is not an administrator changes nothing but his own password.
  host::UserEntry self = users[1];
  self.postAPInvoices = true;
  EXPECT_THROW(c.saveUser("BOB", self), std::invalid_argument);
  host::UserEntry cat;
  cat.userId = "CAT";
  cat.firstName = "Cat";
  EXPECT_THROW(c.addUserEntry("BOB", cat, "cats-password"), std::invalid_argument);
  EXPECT_THROW(c.setPassword("BOB", "ADM", "", "taken-over-1"), std::invalid_argument);
  host::CompanyDetails d = c.details();
  d.name = "Bob's Company";
  EXPECT_THROW(c.saveDetails("BOB", d), std::invalid_argument);
  EXPECT_EQ(c.name(), "New Company");

  EXPECT_THROW(c.setPassword("BOB", "BOB", "wrong-old", "new-password-1"), std::invalid_argument);
  EXPECT_THROW(c.setPassword("BOB", "BOB", "bobs-password", "short"), std::invalid_argument);
  c.setPassword("BOB", "BOB", "bobs-password", "new-password-1");
  EXPECT_TRUE(c.checkLogin("BOB", "new-password-1"));
  c.setPassword("ADM", "BOB", "", "reset-password-1");  // the administrator needs no old password
  EXPECT_TRUE(c.checkLogin("BOB", "reset-password-1"));

  self.postAPInvoices = true;
  self.seeCheckingBalance = true;
  c.saveUser("ADM", self);
  EXPECT_TRUE(c.users()[1].postAPInvoices);
  EXPECT_TRUE(c.users()[1].seeCheckingBalance);
  host::UserEntry adm = c.users()[0];
  adm.administrator = false;
  EXPECT_THROW(c.saveUser("ADM", adm), std::invalid_argument);  // would leave himself locked out
  self.tabRights = "12";
  EXPECT_THROW(c.saveUser("ADM", self), std::invalid_argument);
}

TEST_F(CompanyTest, FolderThatIsAFileIsRefused) {
  std::ofstream(root_ + "/plain") << "x";
  EXPECT_THROW(host::Company(root_ + "/plain"), std::runtime_error);
}

// ---- making a company: one step, nothing half-made ---------------------------------------------

// What is in a folder, by name (the root's own leftovers show as ".acme.new-…" and ".acme.old-…").
std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

const host::FirstUser kAdmin{"ADM", "s3cret-pass", "Administrator", ""};

void demo(host::Company& c) {
  host::DemoSize size;
  size.vendors = 6;
  size.invoicesPerVendor = 2;
  host::generateDemoCompany(c, size);
}

TEST_F(CompanyTest, CreateMakesTheCompanyItsAdministratorAndItsDemoDataTogether) {
  host::Company::create(folder_, kAdmin, demo);
  EXPECT_EQ(names(root_), std::vector<std::string>{"acme"}) << "nothing is left beside it";
  EXPECT_TRUE(host::Company::complete(folder_));
  host::Company c(folder_);
  EXPECT_TRUE(c.checkLogin("ADM", "s3cret-pass"));
  EXPECT_EQ(c.name(), "Demo Construction Co.");
  EXPECT_GE(twkap::Access_APVendor.Records(), 6 + 10) << "the demo's own vendors and the six added";
  struct stat st{};
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CompanyTest, AFailedOrRefusedCreationLeavesNoCompany) {
  struct Case {
    const char* what;
    host::FirstUser user;
    std::function<void(host::Company&)> fill;
  } cases[] = {
      {"the demo data fails half-way", kAdmin,
       [](host::Company& c) {
         demo(c);
         throw std::runtime_error("Demo data could not be written: disk full");
       }},
      {"the password is refused", {"ADM", "short", "Administrator", ""}, nullptr},
      {"the user id is refused", {"A B", "s3cret-pass", "Administrator", ""}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_ANY_THROW(host::Company::create(folder_, c.user, c.fill)) << c.what;
    EXPECT_TRUE(names(root_).empty()) << c.what;
    EXPECT_FALSE(host::Company::complete(folder_)) << c.what;
    EXPECT_TRUE(names(root_).empty()) << c.what << ": asking opens nothing";
  }
  // the next start makes the whole company
  host::Company::create(folder_, kAdmin, demo);
  host::Company c(folder_);
  EXPECT_GE(twkap::Access_APVendor.Records(), 6 + 10) << "the demo's own vendors and the six added";
}

TEST_F(CompanyTest, AStartInterruptedByTheOldWayIsMadeWholeAndAnEmptyFolderTaken) {
  {
    host::Company leftover(folder_);  // a database made before its administrator was chosen
  }
  EXPECT_FALSE(host::Company::complete(folder_));
  host::Company::create(folder_, kAdmin, demo);
  EXPECT_EQ(names(root_), std::vector<std::string>{"acme"});
  {
    host::Company c(folder_);
    EXPECT_TRUE(c.hasUsers());
    EXPECT_GE(twkap::Access_APVendor.Records(), 6 + 10) << "--demo fills it";
  }
  const std::string empty = root_ + "/empty";
  fs::create_directories(empty);
  host::Company::create(empty, kAdmin);
  EXPECT_TRUE(host::Company::complete(empty));
}

TEST_F(CompanyTest, AStartKilledWhileMakingTheCompanyLeavesNoneAndTheNextCleansUp) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      host::Company::create(folder_, kAdmin, [&](host::Company& c) {
        demo(c);
        (void)!::write(ready[1], "x", 1);  // half-way: the demo data is being written
        ::pause();
      });
    } catch (...) {
    }
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_FALSE(host::Company::complete(folder_));
  ASSERT_EQ(names(root_).size(), 1u) << "the killed start's unfinished folder";

  host::Company::create(folder_, kAdmin, demo);
  EXPECT_EQ(names(root_), std::vector<std::string>{"acme"}) << "the unfinished folder is removed";
  // the company, the posting notices its demo postings wrote (the company folder is its control
  // folder) and the marks of presence its postings held (".sessions"), the folder of bank files its
  // electronic payments made (the demo's own scratch files are removed), the two files its PO import
  // sources read and the purchasing portal's invoice file that the demo's invoice import source reads
  EXPECT_EQ(names(folder_), (std::vector<std::string>{".sessions", "Bank Files", "NetNotify.ini", "NetNotify.ini.lock", "Portal invoices.csv",
                                                      "Purchasing Portal POs.csv", "Takeoff Lines.csv", "company.db",
                                                      "company.info"}));
}

TEST_F(CompanyTest, CreateNeverReplacesACompanyOrTheUsersFiles) {
  host::Company::create(folder_, kAdmin);
  EXPECT_THROW(host::Company::create(folder_, {"BOB", "s3cret-pass", "Bob", ""}, demo), std::runtime_error);
  {
    host::Company c(folder_);
    EXPECT_TRUE(c.checkLogin("ADM", "s3cret-pass"));
    EXPECT_FALSE(c.checkLogin("BOB", "s3cret-pass"));
    EXPECT_EQ(twkap::Access_APVendor.Records(), 0);
  }
  const std::string other = root_ + "/papers";
  fs::create_directories(other);
  std::ofstream(other + "/letter.txt") << "keep me";
  EXPECT_THROW(host::Company::checkNewFolder(other), std::runtime_error) << "said before anything is asked";
  EXPECT_THROW(host::Company::create(other, kAdmin), std::runtime_error);
  EXPECT_EQ(names(other), std::vector<std::string>{"letter.txt"});
  std::ofstream(root_ + "/plain") << "x";
  EXPECT_THROW(host::Company::checkNewFolder(root_ + "/plain"), std::runtime_error);
  EXPECT_NO_THROW(host::Company::checkNewFolder(root_ + "/none/yet"));
}

}  // namespace
