// What a check run killed part way leaves is finished or removed at the next start, and said.
#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "company_builder.h"
#include "rt/datetime.h"
#include "fixture.h"
#include "twkap/checks/check_run_sweep.h"
#include "twkap/posting/ach_file.h"
#include "twkap/posting/process_owner.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace posting_test {
namespace {

namespace fs = std::filesystem;

APInvRecord postedInvoice(const std::string& no) {
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceNo.str() == no) return i;
  return {};
}

// The company's data folder made empty and used while it lives, so that the bank files and
// attachments of a test are its own; the folder before is given back after.
struct OwnCompanyFolder {
  explicit OwnCompanyFolder(const char* name) : path(fs::absolute(name)), was(DataPath.str()) {
    fs::remove_all(path);
    fs::create_directories(path);
    DataPath = path.string();
  }
  ~OwnCompanyFolder() { DataPath = was; }
  OwnCompanyFolder(const OwnCompanyFolder&) = delete;
  OwnCompanyFolder& operator=(const OwnCompanyFolder&) = delete;
  const fs::path path;
  const std::string was;
};

TEST_F(PostingCompany, AKilledCheckRunsBankFileAndStoredChecksAreSettledAtTheNextStart) {
  const OwnCompanyFolder own("leftovers-company");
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
  // What is not a killed run's stays, however old: a finished bank file, a ".part" file that is not a
  // bank file's, an attachment of another owner or of another kind named like a check, and a check's
  // copy the ledger names (stored by a posted run).
  const fs::path finished = folder / "ACH-20261213-090000.txt";
  const fs::path notBank = folder / "notes.txt.part";
  const fs::path vendorCheck = attachments / "APVendor-2-5-Check #4011.pdf";
  const fs::path notPdf = attachments / "GLTrans-79-93-Check #4012.txt";
  std::vector<fs::path> kept = {finished, notBank, vendorCheck, notPdf};
  for (const auto& p : kept) std::ofstream(p) << "kept";
  {
    const fs::path source = fs::absolute("leftovers-source") / "Check #4013.pdf";
    fs::create_directories(source.parent_path());
    std::ofstream(source) << "%PDF";
    std::string why, copy;
    ASSERT_TRUE(attachFileQuietly("GLTrans", 501, source.string(), attachments.string(), "Check #4013", rt::today(), rt::clock(), why,
                                  copy))
        << why;
    kept.push_back(attachments / fs::path(copy).filename());
  }
  for (const auto& p : kept) ASSERT_EQ(::utime(p.c_str(), &old), 0) << p;
  // a link named like a check's copy is not a file the run stored
  const fs::path link = attachments / "GLTrans-80-94-Check #4014.pdf";
  fs::create_symlink(other, link);
  const struct timeval oldLink[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::lutimes(link.c_str(), oldLink), 0);

  const auto said = checks::sweepCheckRunLeftovers();
  ASSERT_EQ(said.size(), 3u) << ::testing::PrintToString(said);
  EXPECT_NE(said[0].find("has been finished"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("not posted has been removed"), std::string::npos) << said[1];
  EXPECT_EQ(said[2], "1 copy of a printed check stored by a check run that was not posted has been removed from " +
                        attachments.string() + ".");
  ASSERT_TRUE(fs::exists(done.achFile));
  std::ifstream again(done.achFile);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bankText);
  EXPECT_FALSE(fs::exists(done.achFile + ".part"));
  EXPECT_FALSE(fs::exists(unposted));
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_TRUE(fs::exists(fresh)) << "a copy just stored may belong to a run under way elsewhere";
  EXPECT_TRUE(fs::exists(other)) << "another attachment is not a check run's";
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(checks::sweepCheckRunLeftovers().empty()) << "nothing is left to say at the start after";
}

// While another station posts or prints checks of the company, what its run may still be writing is
// its own: nothing is finished, removed or said.
TEST_F(PostingCompany, ACheckRunUnderWayElsewhereKeepsItsFilesAtAStart) {
  const OwnCompanyFolder own("leftovers-elsewhere");
  const fs::path folder = bankFileFolder();
  fs::create_directories(folder);
  const fs::path part = folder / "ACH-20261214-010203.txt.part";
  std::ofstream(part) << "101 under way";
  const fs::path attachments = attachmentFolder(readCompanySettings());
  fs::create_directories(attachments);
  const fs::path copy = attachments / "GLTrans-77-91-Check #4009.pdf";
  std::ofstream(copy) << "%PDF";
  const struct utimbuf old{std::time(nullptr) - 7200, std::time(nullptr) - 7200};
  ASSERT_EQ(::utime(copy.c_str(), &old), 0);
  const ProcessOwner me = ProcessOwner::self();
  NetUserRecord bob;
  bob.UserID = "BOB";
  bob.CompanyID = CompanyID.str();
  bob.Activity = "posting A/P Checks";
  bob.Host = me.host;
  bob.ProcessID = int32_t(me.pid);
  bob.ProcessStart = me.start;
  put("NetUser", bob);
  EXPECT_TRUE(checks::sweepCheckRunLeftovers().empty());
  EXPECT_TRUE(fs::exists(part));
  EXPECT_TRUE(fs::exists(copy));
}

}  // namespace
}  // namespace posting_test
