// The logins of a company on a server with two real logins, its owner's and a clerk's, on the
// server the tests are given (TWK_TEST_SERVER, a superuser on a private cluster): the clerk's
// program logs in, keeps users, passwords and locks through the company's functions, and the same
// clerk's login, used directly, reads no password hash and writes no login, user or setting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "company.h"
#include "db/file.h"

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
  clerk.addUserEntry("ADM", entry("BOB"), "bobs-password");
  EXPECT_THROW(clerk.addUserEntry("ADM", entry("BOB"), "bobs-password"), std::invalid_argument) << "exists already";
  auto users = clerk.users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(users[1].changeVendors);
  EXPECT_FALSE(users[1].administrator);
  host::UserEntry bob = entry("BOB");
  bob.postAPInvoices = true;
  bob.options = "00000000000" "1";   // may switch the managed-jobs restriction off
  clerk.saveUser("ADM", bob);
  EXPECT_TRUE(clerk.users()[1].postAPInvoices);
  EXPECT_EQ(clerk.users()[1].options, bob.options) << "the server keeps the option characters";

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

}  // namespace
