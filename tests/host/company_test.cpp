#include "company.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace
