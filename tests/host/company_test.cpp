#include "company.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <fstream>

#include "db/file.h"
#include "demo.h"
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
  EXPECT_EQ(twkap::Access_APVendor.Records(), 6);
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
  EXPECT_EQ(twkap::Access_APVendor.Records(), 6);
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
    EXPECT_EQ(twkap::Access_APVendor.Records(), 6) << "--demo fills it";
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
  EXPECT_EQ(names(folder_), (std::vector<std::string>{"company.db"}));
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
