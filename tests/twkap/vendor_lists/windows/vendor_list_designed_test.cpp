// The user-designed vendor list: the built-in form until the company draws its own, the company's
// form with its order and filter, and a form of another report refused.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../fixture.h"
#include "command.h"
#include "designed_forms.h"
#include "designer/form.h"
#include "pdf/document.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/vendor_lists/vendor_list_fields.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace vendor_lists_test {
namespace {

namespace fs = std::filesystem;

class DesignedList : public VendorListCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    VendorListCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    twkap::check_layouts::setCheckSetupRight(nullptr);
    VendorListCompany::TearDown();
  }
  void saveForm(const std::string& type, const std::string& filter, const std::string& order) {
    designer::Form f;
    f.reportType = type;
    f.name = "Our vendors";
    f.filter = filter;
    f.order = order;
    f.bands.push_back(twk_test::fieldBand("Vendor", 220, {"APV:VendorName", "APV:UD15", "CompanyName"}, 2400, 2500));
    twk_test::saveCompanyForm(f, DataPath.str(), vl::kDefaultVendorListForm);
  }
  std::string printed(const std::string& name) {
    const std::string pdf = (dir_ / name).string();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    twkap::PrintVendorListFM();
    return twk_test::pdfText(pdf);
  }
  bool said(const std::string& text) const {
    for (const auto& m : drv.shown())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  ui::Driver drv;
};

TEST_F(DesignedList, TheBuiltInFormThenTheCompanysOwnThenAFormOfAnotherReport) {
  vendor(10, "Zenith Concrete", [](APVendorRecord& v) {
    v.City = "Truro";
    v.Contact = "Pat Lee";
    v.Phone = "555-0101";
  });
  vendor(11, "Acme Lumber", [](APVendorRecord& v) { v.UD15 = "Fifteenth"; });
  const std::string built = printed("built.pdf");
  for (const char* want : {"Vendor List", "Quarry Road Builders", "Zenith Concrete", "Truro", "Acme Lumber", "Pat Lee", "555-0101"})
    EXPECT_NE(built.find(want), std::string::npos) << want << "\n" << built;
  EXPECT_LT(built.find("Acme Lumber"), built.find("Zenith Concrete")) << "by name";
  // each of a vendor's details begins where its heading begins
  const std::vector<twk_test::PdfWord> words = twk_test::pdfWords((dir_ / "built.pdf").string());
  auto word = [&](const std::string& text, const twk_test::PdfWord* line) -> const twk_test::PdfWord* {
    for (const auto& w : words)
      if (w.text == text && (!line || (w.page == line->page && std::abs(w.y0 - line->y0) < 2))) return &w;
    return nullptr;
  };
  const twk_test::PdfWord* headings = word("Contact", nullptr);
  const twk_test::PdfWord* zenith = word("Zenith", nullptr);
  ASSERT_TRUE(headings && zenith) << built;
  for (const auto& [heading, value] : {std::pair{"Vendor", "10"}, {"Name", "Zenith"}, {"City", "Truro"}, {"Phone", "555-0101"},
                                       {"Contact", "Pat"}}) {
    const twk_test::PdfWord* h = word(heading, headings);
    const twk_test::PdfWord* v = word(value, zenith);
    ASSERT_TRUE(h && v) << heading << "\n" << built;
    EXPECT_NEAR(v->x0, h->x0, 1) << value << " under " << heading;
  }
  const pdf::Document made = pdf::Document::open((dir_ / "built.pdf").string());
  EXPECT_EQ(made.info().title, "Vendor List");
  EXPECT_EQ(made.info().creator, "Kelvro Tarnwick");

  saveForm(vl::kVendorListFormReport, "APV:VendorID >= 10", "APV:VendorName");
  const std::string own = printed("own.pdf");
  EXPECT_NE(own.find("Fifteenth"), std::string::npos) << own;
  EXPECT_EQ(own.find("Vendor 1"), std::string::npos) << "the filter leaves vendors 1 to 3 out\n" << own;

  // a filter no vendor passes: the form's name and "No records found!", and no preview
  saveForm(vl::kVendorListFormReport, "APV:VendorID > 99", "APV:VendorName");
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  twkap::PrintVendorListFM();
  EXPECT_TRUE(said("message|Report|Our vendors||No records found!"));

  saveForm("PrintPOListFM", "", "");
  drv.answer(1);
  twkap::PrintVendorListFM();
  EXPECT_TRUE(said("message|Different report type|"));
  EXPECT_TRUE(said("VendorList.twkform File contain report of type \"PrintPOListFM\". Required report type: \"PrintVendorListFM\"!"));

  // a form that cannot be read: named, with where to mend it, and nothing printed
  std::ofstream((fs::path(twkap::check_layouts::checkFormFolder(DataPath.str())) / vl::kDefaultVendorListForm).string(),
                std::ios::trunc) << "not a form";
  GlobalResponse = 0;
  drv.answer(1);
  twkap::PrintVendorListFM();
  EXPECT_TRUE(said("Mend the form in the Vendor List Designer (menu Reports)."));
  EXPECT_TRUE(said("message|Vendor List|"));
  EXPECT_EQ(GlobalResponse, 2);
}

// A filter written "=expression" is worked out first and its text is the filter; a text that is no
// filter is named with the reason, and then nothing is selected.
TEST_F(DesignedList, AnEqualsFilterMakesTheFilterOrSelectsNothing) {
  vendor(10, "Zenith Concrete");
  vendor(11, "Acme Lumber");
  saveForm(vl::kVendorListFormReport, "='APV:VendorID >= ' & '11'", "APV:VendorName");
  const std::string made = printed("made.pdf");
  EXPECT_NE(made.find("Acme Lumber"), std::string::npos) << made;
  EXPECT_EQ(made.find("Zenith Concrete"), std::string::npos) << "the made filter leaves vendor 10 out\n" << made;

  saveForm(vl::kVendorListFormReport, "='APV:VendorID >= 10 OR ' & 'DROP TABLE APVendor'", "APV:VendorName");
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1).answer(1);
  twkap::PrintVendorListFM();
  EXPECT_TRUE(said(":|APV:VendorID >= 10 OR DROP TABLE APVendor"));
  EXPECT_TRUE(said("Our vendors||No records found!"));
  for (const auto& m : drv.shown())
    EXPECT_EQ(m.find("Nothing to"), std::string::npos) << "the run that found no vendor says so once: " << m;
  EXPECT_EQ(twk_test::Records::all<APVendorRecord>("APVendor").size(), 5u) << "vendors 1 to 3, 10 and 11 stay";
}

// The EFT fields print the vendor's bank record, which EFT Settings keeps and the ACH file pays,
// never the vendor record's older fields of the same names.
TEST_F(DesignedList, BankDetailsComeFromTheBankRecord) {
  vendor(10, "Zenith Concrete", [](APVendorRecord& v) {   // bank details of an earlier version, on the vendor
    v.EFTBankName = "Old Bank";
    v.EFTRouting = "011000015";
    v.EFTAccount = "OLD-111";
  });
  vendor(11, "Acme Lumber");
  vendor(12, "Birch Supply");
  bankRecord(10, "021000021", "NEW-222", "S");
  bankRecord(12, "026009593", "NEXT-33", "C");
  designer::Form f;
  f.reportType = vl::kVendorListFormReport;
  f.name = "Banks";
  f.filter = "APV:VendorID >= 10";
  f.order = "APV:VendorID";
  f.bands.push_back(twk_test::fieldBand(
      "Vendor", 220, {"APV:VendorName", "APV:EFTBankName", "APV:EFTRouting", "APV:EFTAccount", "APV:EFTType"}, 1500, 1550));
  twk_test::saveCompanyForm(f, DataPath.str(), vl::kDefaultVendorListForm);
  const std::string text = printed("banks.pdf");
  for (const char* want : {"Second Bank", "021000021", "NEW-222"}) EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  for (const char* old : {"Old Bank", "011000015", "OLD-111"}) EXPECT_EQ(text.find(old), std::string::npos) << old << "\n" << text;
  EXPECT_NE(text.find("NEW-222   S"), std::string::npos) << "savings" << text;
  EXPECT_NE(text.find("Acme Lumber"), std::string::npos) << "a vendor without a bank record prints blank bank details\n" << text;
  // each vendor its own bank, never the one of the vendor printed before it
  const size_t acme = text.find("Acme Lumber"), birch = text.find("Birch Supply");
  ASSERT_TRUE(acme != std::string::npos && birch != std::string::npos && acme < birch) << text;
  EXPECT_EQ(text.substr(acme, birch - acme).find("NEW-222"), std::string::npos) << text;
  EXPECT_NE(text.substr(birch).find("NEXT-33"), std::string::npos) << text;

  bankRecord(10, "", "");   // the bank record removed in EFT Settings: nothing is printed
  const std::string cleared = printed("cleared.pdf");
  EXPECT_EQ(cleared.find("NEW-222"), std::string::npos) << cleared;
  EXPECT_EQ(cleared.find("OLD-111"), std::string::npos) << cleared;
}

// The list's designer opens only for a user the host lets change how forms print; another user is
// told why, and nothing opens.
TEST_F(DesignedList, TheDesignerOpensOnlyForAnAdministrator) {
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "BOB"; });
  UserID = "ANN";
  drv.answer(1);
  twkap::DesignVendorListForm();
  EXPECT_TRUE(said("Only an administrator may change how the vendor list is printed."));
  UserID = "BOB";
  drv.onOpen("Vendor List Designer", [](ui::Screen& s) { s.close(); });
  twkap::DesignVendorListForm();
  EXPECT_EQ(drv.pendingHandlers(), 0) << "the designer did not open";
}

TEST(DesignedListFields, OffersEveryUserFieldAndTheCompanyName) {
  std::set<std::string> names;
  for (const auto& f : vl::vendorListFields()) names.insert(f.name);
  for (int i = 1; i <= 15; ++i) EXPECT_TRUE(names.count("APV:UD" + std::to_string(i))) << i;
  EXPECT_TRUE(names.count("CompanyName"));
  EXPECT_EQ(vl::vendorListFields().size(), 94u);
}

}  // namespace
}  // namespace vendor_lists_test
