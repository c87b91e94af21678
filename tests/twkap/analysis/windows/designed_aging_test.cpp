// The designed posted invoice analysis from the Reports menu: the built-in form until the company
// draws its own, the company's form through its filter, a form of another report refused, a filter
// that lets nothing through, and the designer for an administrator only.
#include <filesystem>

#include "../fixture.h"
#include "command.h"
#include "designed_forms.h"
#include "designer/form.h"
#include "twkap/analysis/designed_aging.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace analysis_test {
namespace {

namespace fs = std::filesystem;
const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class DesignedAging : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
    posted({.vendor = 1, .approved = 123456, .due = -45, .number = "INV-ONE"});
    posted({.vendor = 2, .approved = 98765, .due = 10, .number = "INV-TWO"});
    posted({.vendor = 3, .approved = 5001, .due = -100, .number = "INV-THREE"});
  }
  void TearDown() override {
    twkap::check_layouts::setCheckSetupRight(nullptr);
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    AgingCompany::TearDown();
  }
  // The company's form: one line per row with the invoice number and its gross due.
  void saveForm(const std::string& type, const std::string& filter) {
    designer::Form f;
    f.reportType = type;
    f.name = "Monday aging";
    f.filter = filter;
    f.order = "API:InvoiceNo";
    f.bands.push_back(twk_test::fieldBand("Line", 220, {"API:InvoiceNo", "InvoiceGrossDue", "CompanyName"}, 2400, 2500));
    twk_test::saveCompanyForm(f, DataPath.str(), an::kAgingFormFile);
  }
  std::string printToPdf(const std::string& name) {
    const std::string pdf = (dir_ / name).string();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    twkap::PrintAPAgingFM();
    return twk_test::pdfText(pdf);
  }
  bool said(const std::string& what) const {
    for (const auto& m : drv.shown())
      if (m.find(what) != std::string::npos) return true;
    return false;
  }
  ui::Driver drv;
};

TEST_F(DesignedAging, OnTheReportsMenuWithItsDesigner) {
  std::set<std::string> offered;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Reports") offered.insert(p.name);
  EXPECT_TRUE(offered.count("PrintAPAgingFM"));
  EXPECT_TRUE(offered.count("DesignAPAgingForm"));
}

TEST_F(DesignedAging, TheBuiltInFormPrintsEveryOpenInvoiceAndTheStandardTotals) {
  const std::string text = printToPdf("aging.pdf");
  for (const char* want : {"AP Posted Invoice Analysis", "Quarry Road Builders", "INV-ONE", "INV-TWO", "INV-THREE",
                           "Report Totals:", "2,272.22", "1,234.56", "987.65", "50.01"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(DesignedAging, TheCompanysFormThroughItsFilter) {
  saveForm(an::kAgingFormReport, "API:VendorID = 2");
  const std::string text = printToPdf("filtered.pdf");
  EXPECT_NE(text.find("INV-TWO"), std::string::npos) << text;
  EXPECT_NE(text.find("987.65"), std::string::npos) << text;
  EXPECT_EQ(text.find("INV-ONE"), std::string::npos) << text;
  EXPECT_EQ(text.find("INV-THREE"), std::string::npos) << text;
}

TEST_F(DesignedAging, AnotherReportsFormOrAFilterOfNothingPrintsNothing) {
  saveForm("PrintPOListFM", "");
  drv.answer(1);
  twkap::PrintAPAgingFM();
  EXPECT_TRUE(said("File contain report of type \"PrintPOListFM\". Required report type: \"PrintAPAgingFM\"!"));
  EXPECT_TRUE(said("Different report type"));
  EXPECT_EQ(GlobalResponse, RequestCancelled);
  saveForm(an::kAgingFormReport, "API:VendorID = 99");
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  twkap::PrintAPAgingFM();
  EXPECT_TRUE(said("Monday aging||No records found!"));
  EXPECT_FALSE(fs::exists(dir_ / an::kAgingFormPdf));
}

TEST_F(DesignedAging, TheDesignerOpensOnlyForAnAdministrator) {
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "BOB"; });
  drv.answer(1);
  twkap::DesignAPAgingForm();
  EXPECT_TRUE(said("Only an administrator may change the posted invoice analysis form."));
  UserID = "BOB";
  drv.onOpen("Posted Invoice Analysis Designer", [](ui::Screen& s) { s.close(); });
  twkap::DesignAPAgingForm();
}

}  // namespace
}  // namespace analysis_test
