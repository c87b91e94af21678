// The logins of a company on a server with two real logins, its owner's and a clerk's, made on the
// test server's private cluster by its administrator (the login twk) as README's server section
// says: the clerk's program logs in, keeps users, passwords and locks through the company's
// functions, and the same clerk's login, used directly, reads no password hash and writes no login,
// user or setting; what only an administrator may change needs an administrator's session; a login
// attempt is counted before it is answered; owners' programs starting at once all start.
#include <gtest/gtest.h>

#include <chrono>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <functional>
#include <string>
#include <vector>

#include "company.h"
#include "db/file.h"
#include "host_files.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"

namespace {

std::string serverHost() {
  const char* server = std::getenv("TWK_TEST_SERVER");
  if (!server || !*server) return {};
  std::smatch m;
  const std::string s = server;
  return std::regex_search(s, m, std::regex("host=([^ ]+)")) ? m[1].str() : std::string();
}

// psql as `login` on `database`: true when the statement ran; its first line in `out`.
bool psql(const std::string& login, const std::string& database, const std::string& statement, std::string* out = nullptr) {
  const std::string file = std::filesystem::absolute("psql.sql").string();
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(statement.c_str(), f);
    std::fclose(f);
  }
  const std::string cmd = "psql -X -q -At -v ON_ERROR_STOP=1 -h '" + serverHost() + "' -U " + login + " -d " + database +
                          " -f '" + file + "' 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[512] = {};
  std::string first;
  if (std::fgets(line, sizeof line, p)) first = line;
  while (std::fgets(line, sizeof line, p)) {}
  const int rc = ::pclose(p);
  while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
  if (out) *out = first;
  return rc == 0;
}

class ServerLogins : public ::testing::Test {
 protected:
  void SetUp() override {
    if (serverHost().empty()) GTEST_SKIP() << "no test server (TWK_TEST_SERVER)";
    const std::string n = std::to_string(::getpid());
    db_ = "logins_" + n;
    owner_ = "logins_owner_" + n;
    clerk_ = "logins_clerk_" + n;
    ASSERT_TRUE(psql("twk", "postgres", "CREATE ROLE " + owner_ + " LOGIN"));
    ASSERT_TRUE(psql("twk", "postgres", "CREATE DATABASE " + db_ + " OWNER " + owner_));
    ASSERT_TRUE(psql("twk", "postgres", "CREATE ROLE " + db_ + "_clerks NOLOGIN"));
    ASSERT_TRUE(psql("twk", "postgres", "CREATE ROLE " + clerk_ + " LOGIN IN ROLE " + db_ + "_clerks"));
  }
  void TearDown() override {
    if (serverHost().empty()) return;
    psql("twk", "postgres", "DROP DATABASE IF EXISTS " + db_ + " WITH (FORCE)");
    psql("twk", "postgres", "DROP ROLE IF EXISTS " + clerk_);
    psql("twk", "postgres", "DROP ROLE IF EXISTS " + db_ + "_clerks");
    psql("twk", "postgres", "DROP ROLE IF EXISTS " + owner_);
  }
  std::string connection(const std::string& login) const {
    return "host=" + serverHost() + " dbname=" + db_ + " user=" + login;
  }
  static host::UserEntry entry(const std::string& id, bool administrator = false) {
    host::UserEntry e;
    e.userId = id;
    e.firstName = id + " first";
    e.changeVendors = true;
    e.administrator = administrator;
    return e;
  }
  std::string db_, owner_, clerk_;
};

TEST_F(ServerLogins, AClerksLoginKeepsUsersOnlyThroughTheCompanysFunctions) {
  {  // the owner's program makes the company, its functions and the first administrator
    host::Company owner("owner", connection(owner_));
    owner.addUser("ADM", "adm-password", "Ann", "Admin");
  }
  host::Company clerk("clerk", connection(clerk_));
  EXPECT_TRUE(clerk.hasUsers());
  EXPECT_EQ(clerk.login("ADM", "wrong-password"), host::LoginResult::Refused);
  ASSERT_EQ(clerk.login("adm", "adm-password"), host::LoginResult::Accepted);
  {  // the server keeps its own files: Check Company File runs nothing and says so
    const auto checked = clerk.checkFile();
    EXPECT_TRUE(checked.sound);
    EXPECT_NE(checked.message.find("kept on its database server"), std::string::npos) << checked.message;
  }
  clerk.addUserEntry("ADM", entry("BOB"), "bobs-password");
  EXPECT_THROW(clerk.addUserEntry("ADM", entry("BOB"), "bobs-password"), std::invalid_argument) << "exists already";
  auto users = clerk.users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(users[1].changeVendors);
  EXPECT_FALSE(users[1].administrator);
  host::UserEntry bob = entry("BOB");
  bob.postAPInvoices = true;
  bob.options = "00000000000" "1" "1";   // may switch the managed-jobs restriction off; told of it
  bob.middleInitial = "Q";
  bob.emailText = "Attached: the \"weekly\" report.";
  bob.emailSignature = "Bob\nQuarry Road Builders";
  bob.reportFont = "Liberation Mono";
  bob.reportFontSize = 7;
  clerk.saveUser("ADM", bob);
  EXPECT_TRUE(clerk.users()[1].postAPInvoices);
  EXPECT_EQ(clerk.users()[1].options, bob.options) << "the server keeps the option characters";
  // the values of the users window's other tabs, through the company's function
  const host::UserEntry kept = clerk.users()[1];
  EXPECT_EQ(kept.middleInitial, "Q");
  EXPECT_EQ(kept.emailText, bob.emailText);
  EXPECT_EQ(kept.emailSignature, bob.emailSignature);
  EXPECT_EQ(kept.reportFont, "Liberation Mono");
  EXPECT_EQ(kept.reportFontSize, 7);

  // BOB logs in on the same login: not an administrator, so no user, right or setting is his to change
  ASSERT_EQ(clerk.login("BOB", "bobs-password"), host::LoginResult::Accepted);
  bob.administrator = true;
  EXPECT_THROW(clerk.saveUser("BOB", bob), std::invalid_argument);
  EXPECT_THROW(clerk.saveUser("ADM", bob), std::invalid_argument) << "the session is BOB's, whatever the caller says";
  EXPECT_FALSE(clerk.users()[1].administrator);
  EXPECT_THROW(clerk.setPassword("BOB", "BOB", "not-his-password", "bobs-new-password"), std::invalid_argument);
  clerk.setPassword("BOB", "BOB", "bobs-password", "bobs-new-password");
  EXPECT_EQ(clerk.login("BOB", "bobs-new-password"), host::LoginResult::Accepted);
  EXPECT_THROW(clerk.setPassword("ADM", "ADM", "", "taken-over-pass"), std::invalid_argument)
      << "a password of another user needs an administrator's session";
  EXPECT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Accepted);

  // five failures in a row lock BOB; the administrator's session unlocks him
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(clerk.login("BOB", "wrong-password"), host::LoginResult::Refused) << i;
  EXPECT_EQ(clerk.login("BOB", "wrong-password"), host::LoginResult::Locked);
  EXPECT_EQ(clerk.login("BOB", "bobs-new-password"), host::LoginResult::Locked);
  ASSERT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Accepted);
  EXPECT_TRUE(clerk.users()[1].locked);
  const auto failures = clerk.loginFailures();
  ASSERT_GE(failures.size(), 7u);
  EXPECT_EQ(failures.front().userId, "BOB");
  EXPECT_EQ(failures.front().login, clerk_);
  clerk.unlockUser("ADM", "BOB");
  EXPECT_EQ(clerk.login("BOB", "bobs-new-password"), host::LoginResult::Accepted);

  // the same clerk's login, used directly: no hash read, no login, user or setting written
  std::string out;
  EXPECT_FALSE(psql(clerk_, db_, "SELECT \"PasswordHash\" FROM twkap.\"HostLogin\""));
  EXPECT_FALSE(psql(clerk_, db_, "UPDATE twkap.\"HostLogin\" SET \"PasswordHash\" = 'x'"));
  EXPECT_FALSE(psql(clerk_, db_, "UPDATE twkap.\"UserFile\" SET \"PostAPInvoices\" = 1"));
  EXPECT_FALSE(psql(clerk_, db_, "UPDATE twkap.\"HostSetting\" SET \"Value\" = '1'"));
  EXPECT_FALSE(psql(clerk_, db_, "SELECT \"Token\" FROM twkap.\"HostSession\""));
  ASSERT_TRUE(psql(clerk_, db_, "SELECT twkap.twk_login_params('ADM')", &out));
  EXPECT_EQ(out.rfind("$argon2id$", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '$'), 4) << "the costs and salt, never the hash: " << out;
  EXPECT_TRUE(psql(clerk_, db_, "SELECT count(*) FROM twkap.\"UserFile\"", &out));
  EXPECT_EQ(out, "2");
}

// Changes a record of the company open now through the store, as the program's forms write: the
// first one of `file`, as `edit` changes it; the store's answer.
template <class R>
db::Level changeFirst(const char* file, const std::function<void(R&)>& edit) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  a.SetFile();
  if (a.TryNext() != db::Level::Benign) return db::Level::Notify;
  edit(b);
  return a.TryUpdate();
}

TEST_F(ServerLogins, WhatOnlyAnAdministratorChangesNeedsAnAdministratorsSessionAndTheLogsOnlyGrow) {
  {
    host::Company owner("owner", connection(owner_));
    owner.addUser("ADM", "adm-password", "Ann", "Admin");
    twkap::GLBankRecord bank;
    bank.Account = "1000";
    bank.ABARouting = "021000021";
    bank.BankAccount = "12345678";
    db::Buffer<twkap::GLBankRecord> b("GLBank");
    db::Access<twkap::GLBankRecord> a(b);
    b = bank;
    ASSERT_EQ(a.Insert(), db::Level::Benign) << db::driverErrorText();
  }
  host::Company clerk("clerk", connection(clerk_));
  ASSERT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Accepted);
  clerk.addUserEntry("ADM", entry("BOB"), "bobs-password");

  // BOB, no administrator: the company's numbers move on, its settings and banks stay as they are
  ASSERT_EQ(clerk.login("BOB", "bobs-password"), host::LoginResult::Accepted);
  EXPECT_EQ(changeFirst<twkap::SystemsRecord>("Systems", [](auto& s) { s.NextJournalNo = s.NextJournalNo + 1; }),
            db::Level::Benign)
      << db::driverErrorText();
  EXPECT_NE(changeFirst<twkap::SystemsRecord>("Systems", [](auto& s) { s.CompanyName = "Taken Over Inc"; }), db::Level::Benign);
  EXPECT_NE(std::string(db::driverErrorText()).find("Only an administrator may change the company's settings"), std::string::npos)
      << db::driverErrorText();
  EXPECT_NE(changeFirst<twkap::GLBankRecord>("GLBank", [](auto& b) { b.BankAccount = "99999999"; }), db::Level::Benign);
  // ADM, an administrator, on the same clerk's login
  ASSERT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Accepted);
  EXPECT_EQ(changeFirst<twkap::GLBankRecord>("GLBank", [](auto& b) { b.BankAccount = "87654321"; }), db::Level::Benign)
      << db::driverErrorText();
  EXPECT_EQ(changeFirst<twkap::SystemsRecord>("Systems", [](auto& s) { s.CompanyName = "Renamed Builders"; }), db::Level::Benign)
      << db::driverErrorText();

  // the same clerk's login with psql: no session, so none of what only an administrator (or a user
  // who may change vendors) changes, and the logs only added to
  for (const char* sql : {
           "UPDATE twkap.\"GLBank\" SET \"ABARouting\" = '011000015'",
           "UPDATE twkap.\"Systems\" SET \"ConfirmPrinting\" = 0, \"CompanyName\" = 'Mine'",
           "INSERT INTO twkap.\"GLBank\" (\"Account\") VALUES ('2000')",
           "DELETE FROM twkap.\"GLBank\"",
           "INSERT INTO twkap.\"PRDDep\" (\"VendorID\", \"Routing\", \"Account\") VALUES (1, '011000015', '42')",
           "DELETE FROM twkap.\"UserLog\"",
           "UPDATE twkap.\"UserLog\" SET \"UserID\" = 'X'",
           "DELETE FROM twkap.\"PostLog\"",
           "SELECT set_config('twk.session', 'guessed', false); UPDATE twkap.\"GLBank\" SET \"BankAccount\" = '1'",
       })
    EXPECT_FALSE(psql(clerk_, db_, sql)) << sql;
  std::string out;
  EXPECT_TRUE(psql(clerk_, db_, "UPDATE twkap.\"Systems\" SET \"NextJournalNo\" = \"NextJournalNo\" + 1"));
  // the settings, which every station reads at its start, are never locked whole against readers;
  // their row is locked as any row the login changes, and a file of the module it may remove rows
  // from it may lock whole (README: what a clerk's login can hold)
  for (const char* mode : {"SHARE", "EXCLUSIVE", "ACCESS EXCLUSIVE"})
    EXPECT_FALSE(psql(clerk_, db_, std::string("BEGIN; LOCK TABLE twkap.\"Systems\" IN ") + mode + " MODE; COMMIT;")) << mode;
  EXPECT_TRUE(psql(clerk_, db_, "BEGIN; SELECT 1 FROM twkap.\"Systems\" FOR UPDATE; COMMIT;"));
  EXPECT_TRUE(psql(clerk_, db_, "BEGIN; LOCK TABLE twkap.\"APVendor\" IN ACCESS EXCLUSIVE MODE; COMMIT;"));
  EXPECT_TRUE(psql(clerk_, db_, "INSERT INTO twkap.\"UserLog\" (\"UserID\") VALUES ('BOB')"));
  ASSERT_TRUE(psql(owner_, db_, "SELECT \"BankAccount\" || ' ' || \"ABARouting\" FROM twkap.\"GLBank\"", &out));
  EXPECT_EQ(out, "87654321 021000021");
}

// The PO counter is one of the numbers every user's work moves: on a clerk's login a user who is no
// administrator gives a new purchase order the next number, and prints a blank form with it, each
// taking it from the company's counter.
TEST_F(ServerLogins, AClerksLoginGivesPurchaseOrdersTheNextNumber) {
  {
    host::Company owner("owner", connection(owner_));
    owner.addUser("ADM", "adm-password", "Ann", "Admin");
    ASSERT_EQ(changeFirst<twkap::SystemsRecord>("Systems", [](auto& s) {
                s.AutoNumberPOs = 1;
                s.NextPONumber = 700;
              }),
              db::Level::Benign)
        << db::driverErrorText();
  }
  host::Company clerk("clerk", connection(clerk_));
  ASSERT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Accepted);
  clerk.addUserEntry("ADM", entry("BOB"), "bobs-password");
  ASSERT_EQ(clerk.login("BOB", "bobs-password"), host::LoginResult::Accepted);
  twkap::UserID = "BOB";
  auto counter = [&] {
    std::string out;
    EXPECT_TRUE(psql(owner_, db_, "SELECT \"NextPONumber\" FROM twkap.\"Systems\"", &out));
    return out;
  };

  // a new purchase order that keeps the number offered takes it from the counter
  const uint32_t offered = twkap::po::proposedPONumber();
  EXPECT_EQ(offered, 700u);
  twkap::POMasterRecord head;
  head.VendorID = 1;
  head.PONumber = std::to_string(offered);
  std::vector<twkap::PODetailRecord> none;
  ASSERT_TRUE(twkap::po::savePO(head, none, true, offered).ok) << db::driverErrorText();
  EXPECT_EQ(head.PONumber.str(), "700");
  EXPECT_EQ(counter(), "701");

  // a blank form printed with the next PO number takes it too
  namespace pp = twkap::po_print;
  pp::state().blankChoice = 0;
  pp::state().blankNumber.clear();
  twkap::DecimalVariable = *rt::Decimal::parse("0.99");
  ASSERT_EQ(pp::CREATEPOPRINT(), 1) << db::driverErrorText();
  const auto printed = pp::userRecords();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(rt::clip(printed[0].PONumber.str()), "701");
  EXPECT_EQ(counter(), "702");
  EXPECT_EQ(twkap::po::proposedPONumber(), 702u);

  // a batch printed with numbers for the POs that have none numbers them from the printing limits'
  // counter, stepping over the numbers on file and on blank forms
  twkap::POMasterRecord unnumbered;
  unnumbered.VendorID = 1;
  ASSERT_TRUE(twkap::po::savePO(unnumbered, none, true, 0).ok) << db::driverErrorText();
  ASSERT_EQ(rt::clip(unnumbered.PONumber.str()), "");
  pp::state().printCondition = "U";
  pp::state().assignPONumber = "B";
  pp::state().poNumberRead = pp::generateRecord().RefFrom;
  pp::state().poNumber = 700;
  twkap::DecimalVariable = rt::Decimal(0);
  ASSERT_EQ(pp::CREATEPOPRINT(), 2) << db::driverErrorText();
  twkap::POMasterRecord numbered;
  ASSERT_TRUE(twkap::po::readPO(unnumbered.POID, numbered));
  EXPECT_EQ(rt::clip(numbered.PONumber.str()), "702") << "700 is a PO's, 701 a blank form's";
  EXPECT_EQ(pp::generateRecord().RefFrom, 703u);
}

TEST_F(ServerLogins, ALoginAttemptIsCountedBeforeItIsAnsweredWhateverTheCallerRollsBack) {
  {
    host::Company owner("owner", connection(owner_));
    owner.addUser("ADM", "adm-password", "Ann", "Admin");
  }
  std::string params, out;
  ASSERT_TRUE(psql(clerk_, db_, "SELECT twkap.twk_login_params('ADM')", &params));
  const std::string right = host::detail::hashWithParameters(params, "adm-password");
  auto failures = [&] {
    std::string n;
    EXPECT_TRUE(psql(owner_, db_, "SELECT count(*) || ' ' || max(h.\"Failures\") FROM twkap.\"HostLoginFailure\" f, "
                                  "twkap.\"HostLogin\" h WHERE f.\"UserID\" = 'ADM' AND h.\"UserID\" = 'ADM'", &n));
    return n;
  };
  // no answer inside the attempt's own transaction, not even to the right password
  ASSERT_TRUE(psql(clerk_, db_, "SELECT twkap.twk_login_answer(twkap.twk_login('ADM', '" + right + "', 'psql'))", &out));
  EXPECT_EQ(out, "no");
  ASSERT_TRUE(psql(clerk_, db_, "BEGIN; SELECT twkap.twk_login('ADM', '" + right + "', 'psql') \\gset\n"
                                "SELECT twkap.twk_login_answer(:'twk_login'); ROLLBACK;", &out));
  EXPECT_EQ(out, "no");
  // guesses whose answers are rolled back are counted all the same, and lock the login after five
  const std::string guess = "SELECT twkap.twk_login('ADM', '$argon2id$guess', 'psql') \\gset\n"
                            "BEGIN; SELECT twkap.twk_login_answer(:'twk_login'); ROLLBACK;";
  for (const char* expected : {"no", "no", "no", "no", "locked", "locked"}) {
    ASSERT_TRUE(psql(clerk_, db_, guess, &out));
    EXPECT_EQ(out, expected);
  }
  EXPECT_EQ(failures(), "7 5") << "the attempt answered in its own transaction stays a failure";
  // the right password now finds the login locked, in psql and in the program
  ASSERT_TRUE(psql(clerk_, db_, "SELECT twkap.twk_login('ADM', '" + right + "', 'psql') \\gset\n"
                                "SELECT twkap.twk_login_answer(:'twk_login');", &out));
  EXPECT_EQ(out, "locked");
  host::Company clerk("clerk", connection(clerk_));
  EXPECT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Locked);
}

TEST_F(ServerLogins, OwnersProgramsStartingAtTheSameMomentAllStart) {
  {
    host::Company owner("owner", connection(owner_));
    owner.addUser("ADM", "adm-password", "Ann", "Admin");
  }
  for (int round = 0; round < 2; ++round) {
    std::vector<pid_t> started;
    for (int i = 0; i < 6; ++i) {
      const pid_t p = ::fork();
      if (p == 0) {
        try {
          host::Company again("owner" + std::to_string(i), connection(owner_));
          _exit(again.hasUsers() ? 0 : 2);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "owner %d: %s\n", i, e.what());
          _exit(1);
        }
      }
      started.push_back(p);
    }
    for (pid_t p : started) {
      int status = 0;
      ::waitpid(p, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
  }
}

// Two workstations started as the program starts (the company opened on the server, the login, the
// globals, the user joining the company), each a process with its own home and local folder: the
// owner's ADM at the first is seen at work at the second, on a clerk's login, until ADM's program
// ends; the clerk's CLK is seen at the first alike.
TEST_F(ServerLogins, WorkstationsSeeEachOthersUsersAtWork) {
  {
    host::Company owner("owner", connection(owner_));
    owner.addUser("ADM", "adm-password", "Ann", "Admin");
  }
  {
    host::Company clerk("clerk", connection(clerk_));
    ASSERT_EQ(clerk.login("ADM", "adm-password"), host::LoginResult::Accepted);
    clerk.addUserEntry("ADM", entry("CLK"), "clk-password");
  }
  const std::filesystem::path root = std::filesystem::absolute("stations-" + std::to_string(::getpid()));
  for (const char* s : {"one/home", "one/data", "two/home", "two/data"}) std::filesystem::create_directories(root / s);
  const char* homeBefore = std::getenv("HOME");
  const std::string savedHome = homeBefore ? homeBefore : "";
  int ready[2], leave[2], seen[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(leave), 0);
  ASSERT_EQ(::pipe(seen), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    try {
      ::setenv("HOME", (root / "one/home").c_str(), 1);
      host::Company c((root / "one/data").string(), connection(owner_));
      if (c.login("ADM", "adm-password") != host::LoginResult::Accepted) _exit(2);
      c.setGlobals("ADM", (root / "one/home").string());
      twkap::invoices::joinCompany();
      char b = 'r';
      if (::write(ready[1], &b, 1) != 1) _exit(3);
      if (::read(seen[0], &b, 1) != 1) _exit(4);   // the second workstation is at work now
      const int clk = twkap::invoices::userPresent("CLK") ? 0 : 5;
      if (::read(leave[0], &b, 1) != 1) _exit(6);
      _exit(clk);   // the program ends without leaving
    } catch (const std::exception& e) {
      std::fprintf(stderr, "first workstation: %s\n", e.what());
      _exit(1);
    }
  }
  ASSERT_GT(first, 0);
  char b = 0;
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  ::setenv("HOME", (root / "two/home").c_str(), 1);
  {
    host::Company c((root / "two/data").string(), connection(clerk_));
    ASSERT_EQ(c.login("CLK", "clk-password"), host::LoginResult::Accepted);
    c.setGlobals("CLK", (root / "two/home").string());
    twkap::invoices::joinCompany();
    EXPECT_TRUE(twkap::invoices::userPresent("ADM")) << "ADM at work at the first workstation";
    EXPECT_TRUE(twkap::invoices::othersPresent());
    ASSERT_EQ(::write(seen[1], &b, 1), 1);
    ASSERT_EQ(::write(leave[1], &b, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first workstation (5: CLK not seen): " << status;
    // the server lets go of an ended session's marks a moment after it ends
    bool gone = false;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2); !gone && std::chrono::steady_clock::now() < until;)
      if (!(gone = !twkap::invoices::userPresent("ADM"))) ::usleep(10'000);
    EXPECT_TRUE(gone) << "ADM's program has ended";
    twkap::invoices::leaveCompany();
  }
  for (int* p : {ready, leave, seen}) ::close(p[0]), ::close(p[1]);
  if (savedHome.empty()) ::unsetenv("HOME");
  else ::setenv("HOME", savedHome.c_str(), 1);
  std::filesystem::remove_all(root);
}

}  // namespace
