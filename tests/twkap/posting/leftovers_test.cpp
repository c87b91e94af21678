// What a check run killed part way leaves is finished or removed at the next start, and said.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "company_builder.h"
#include "fixture.h"
#include "twkap/checks/check_run_sweep.h"
#include "twkap/posting/ach_file.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace posting_test {
namespace {

namespace fs = std::filesystem;

APInvRecord postedInvoice(const std::string& no) {
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceNo.str() == no) return i;
  return {};
}

TEST_F(PostingCompany, AKilledCheckRunsBankFileAndStoredChecksAreSettledAtTheNextStart) {
  // the company's own folder, so that its bank files and attachments are this test's alone
  const fs::path companyFolder = fs::absolute("leftovers-company");
  fs::remove_all(companyFolder);
  fs::create_directories(companyFolder);
  const std::string wasPath = DataPath.str();
  DataPath = companyFolder.string();
  struct Restore {
    std::string path;
    ~Restore() { DataPath = path; }
  } restore{wasPath};
  {   // the clerk may change vendors
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = "ANN";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.ChangeVendors = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  twk_test::CompanyBuilder vendors;
  vendors.bankRecord(2, "011000015", "987654321");
  batch(1);
  invoice(1, 2, {{"G/L Account", "5100", 5000}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  Recorder told;
  payments::PayValues eft;
  eft.kind = payments::Eft;
  ASSERT_TRUE(payments::selectInvoice(told, postedInvoice("INV-1").InvoiceID, eft).done);
  const checks::RunCompletion done = completeRun(printedRun(4001));
  ASSERT_TRUE(done.posted) << done.problem;
  ASSERT_TRUE(done.achFile.ends_with(".txt")) << done.achFile;
  std::ifstream in(done.achFile);
  const std::string bankText((std::istreambuf_iterator<char>(in)), {});

  // A process killed between the run's commit and the bank file's rename leaves the file under its
  // ".part" name while the posting log names the final one; one killed before its commit leaves a
  // ".part" no log names, and copies of its checks in the attachment folder that no record names.
  // No routine leaves these (the run settles them), so they are made here as the kill leaves them.
  fs::rename(done.achFile, done.achFile + ".part");
  const fs::path folder = bankFileFolder();
  const fs::path unposted = folder / "ACH-20261214-010203.txt.part";
  std::ofstream(unposted) << "101 unposted";
  const fs::path attachments = attachmentFolder(readCompanySettings());
  fs::create_directories(attachments);
  const fs::path stray = attachments / "GLTrans-77-91-Check #4009.pdf";
  const fs::path fresh = attachments / "GLTrans-78-92-Check #4010.pdf";
  const fs::path other = attachments / "APVendor-2-5-contract.pdf";
  for (const auto& p : {stray, fresh, other}) std::ofstream(p) << "%PDF";
  const struct utimbuf old{std::time(nullptr) - 7200, std::time(nullptr) - 7200};
  ASSERT_EQ(::utime(stray.c_str(), &old), 0);
  ASSERT_EQ(::utime(other.c_str(), &old), 0);

  const auto said = checks::sweepCheckRunLeftovers();
  ASSERT_EQ(said.size(), 3u) << ::testing::PrintToString(said);
  EXPECT_NE(said[0].find("has been finished"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("not posted has been removed"), std::string::npos) << said[1];
  EXPECT_NE(said[2].find("1 copy of a printed check"), std::string::npos) << said[2];
  ASSERT_TRUE(fs::exists(done.achFile));
  std::ifstream again(done.achFile);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bankText);
  EXPECT_FALSE(fs::exists(done.achFile + ".part"));
  EXPECT_FALSE(fs::exists(unposted));
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_TRUE(fs::exists(fresh)) << "a copy just stored may belong to a run under way elsewhere";
  EXPECT_TRUE(fs::exists(other)) << "another attachment is not a check run's";
  EXPECT_TRUE(checks::sweepCheckRunLeftovers().empty()) << "nothing is left to say at the start after";
}

}  // namespace
}  // namespace posting_test
