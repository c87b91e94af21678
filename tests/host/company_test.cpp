#include "company.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "db/file.h"
#include "demo.h"
#include "password.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/sys_files.h"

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

TEST_F(CompanyTest, DemoCompanyHasVendorsAndInvoices) {
  host::Company c(folder_);
  host::DemoSize size;
  size.vendors = 30;
  size.invoicesPerVendor = 4;
  host::generateDemoCompany(c, size);
  EXPECT_EQ(c.name(), "Demo Construction Co.");
  EXPECT_EQ(twkap::Access_APVendor.Records(), 30);
  EXPECT_EQ(twkap::Access_APInv.Records(), 120);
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

TEST_F(CompanyTest, DamagedOrLostDatabaseIsRefusedNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string& db)> damage;
  } cases[] = {
      {"missing", [](const std::string& db) { fs::remove(db); }},
      {"empty", [](const std::string& db) { fs::resize_file(db, 0); }},
      {"cut short", [](const std::string& db) { fs::resize_file(db, 60); }},
      {"damaged in the middle", [](const std::string& db) { overwrite(db, long(fs::file_size(db) / 2 / 4096 * 4096), 4096); }},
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
  EXPECT_EQ(twkap::Access_APVendor.Records(), 60);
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

TEST_F(CompanyTest, FolderThatIsAFileIsRefused) {
  std::ofstream(root_ + "/plain") << "x";
  EXPECT_THROW(host::Company(root_ + "/plain"), std::runtime_error);
}

}  // namespace
