#include "company.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "db/file.h"
#include "demo.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"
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
  // Every vendor's balance is its open amount, as the list shows it from the start.
  int withBalance = 0;
  twkap::Access_APVendor.Set(twkap::APV.KeyVendorID);
  while (twkap::Access_APVendor.TryNext() == db::Level::Benign) {
    const uint32_t id = twkap::APV.VendorID;
    const rt::Decimal balance = twkap::APV.CurrentBalance.value();
    EXPECT_EQ(balance, twkap::CALCAPVALUES(id)) << id;
    if (balance != rt::Decimal()) ++withBalance;
  }
  EXPECT_GT(withBalance, 0);
}

TEST_F(CompanyTest, CompanyDetailsReachTheRecordsAndGlobalsTheModuleReads) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "Ann", "Admin");
  host::CompanyDetails d = c.details();
  EXPECT_EQ(d.name, "New Company");
  EXPECT_FALSE(d.logUserActivity);
  d.name = "Harbor Builders";
  d.address1 = "1 Dock Road";
  d.city = "Salem";
  d.state = "or";
  d.zip = "97301";
  d.logUserActivity = true;
  d.checkDuplicateVendors = true;
  c.saveDetails("ADM", d);
  c.setGlobals("ADM", root_);
  EXPECT_EQ(twkap::GLO.LogUserActivity, 2);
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
      {[](host::CompanyDetails& x) { x.state = "O1"; }, "The state is two letters."},
      {[](host::CompanyDetails& x) { x.attachmentFolder = "/no/such/folder"; }, "does not exist"},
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
  d.logUserActivity = false;
  c.saveDetails("ADM", d);
  c.setGlobals("ADM", root_);
  EXPECT_EQ(twkap::GLO.LogUserActivity, 0);
}

TEST_F(CompanyTest, UsersRightsAndPasswordsAreChangedOnlyByThoseAllowed) {
  host::Company c(folder_);
  c.addUser("ADM", "s3cret-pass", "Ann", "Admin");
  host::UserEntry bob;
  bob.userId = "bob";
  bob.firstName = "Bob";
  bob.changeVendors = true;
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
  EXPECT_EQ(users[1].tabRights, "1101111111");

  // A user who is not an administrator changes nothing but his own password.
  host::UserEntry self = users[1];
  self.postAPInvoices = true;
  EXPECT_THROW(c.saveUser("BOB", self), std::invalid_argument);
  EXPECT_THROW(c.addUserEntry("BOB", host::UserEntry{"CAT", "Cat"}, "cats-password"), std::invalid_argument);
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
  c.saveUser("ADM", self);
  EXPECT_TRUE(c.users()[1].postAPInvoices);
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

}  // namespace
