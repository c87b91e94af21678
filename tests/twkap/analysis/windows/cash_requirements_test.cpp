// The cash requirements list: "Printing" prints the last projection from either Ok button, one of
// them closing it; CreateCashReq prints its header and footer over the invoices its filter selects,
// and nothing for a filter it cannot read, from a preview that offers no PDF, e-mail or export.
#include <algorithm>
#include <filesystem>

#include "../fixture.h"
#include "command.h"
#include "report/preview.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace analysis_test {
namespace {

class CashRequirements : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GlobalRequest = GlobalResponse = 0;
    an::ProjectionQueue().clear();
  }
};

TEST_F(CashRequirements, PrintingWindowPrintsFromBothButtons) {
  ui::Driver drv;
  int printed = 0;
  drv.onOpen("Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?ReadyText"), "Cash Requirements List is now ready to print!");
    // no projection built yet: nothing to print, and the window stays
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    s.press("?OkStay");
    ++printed;
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    s.press("?Ok");
    ++printed;
  });
  BrowseAPTemp();
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, 1);
  int nothing = 0;
  for (const auto& m : drv.shown()) nothing += m.find("Nothing to Print") != std::string::npos;
  EXPECT_EQ(nothing, printed);
}

TEST_F(CashRequirements, TheReportOverTheInvoicesItsFilterSelects) {
  posted({.vendor = 1, .approved = 12500});
  posted({.vendor = 2, .approved = 4000});
  struct Case {
    const char* filter;
    bool pages;
  };
  for (const Case& c : {Case{"", true}, Case{"API:VendorID = 2", true}, Case{"API:VendorID = 99", false},
                        Case{"API:VendorID = = 2", false}, Case{"API:NoSuchField = 1", false}}) {
    SCOPED_TRACE(c.filter);
    const std::string pdf = (dir_ / "cashreq.pdf").string();
    std::filesystem::remove(pdf);
    ReportFilter = c.filter;
    ui::Driver drv;
    drv.answer(std::string("&Yes"));   // preview
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    // the preview prints (here to a PDF file through its print dialog) and offers nothing else
    std::vector<std::string> captions;
    report::setPreviewHook([&](report::PreviewControl& p) {
      captions = p.buttonCaptions();
      p.choosePrinter("PDF:" + pdf, 1);
      p.press("Print");
    });
    if (!c.pages) drv.answer(1);
    CreateCashReq();
    report::setPreviewHook(nullptr);
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(std::filesystem::exists(pdf), c.pages);
    for (const char* offered : {"Email Report (pdf)", "Generate PDF File", "Export This Report"}) {
      EXPECT_EQ(std::count(captions.begin(), captions.end(), offered), 0) << offered;
    }
    if (c.pages) {
      EXPECT_FALSE(captions.empty());
      const std::string text = twk_test::pdfText(pdf);
      EXPECT_NE(text.find("Run:"), std::string::npos) << text;
      EXPECT_NE(text.find("Page: 1"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace analysis_test
