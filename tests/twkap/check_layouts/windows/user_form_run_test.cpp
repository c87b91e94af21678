// A check run printed on the company's designed form: the dispatcher runs the user-designed check
// form for the format "Sheetsmith" and cuts its pass into one PDF per check.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../../checks/fixture.h"
#include "command.h"
#include "designer/form.h"
#include "designer/runtime.h"
#include "pdf/document.h"
#include "report/layout.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/shared/globals.h"

namespace checks_test {
namespace {

class DesignedCheckRun : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("twk-designed-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Forms");
    twkap::DataPath = folder_.string();
    std::ofstream(folder_ / "Forms" / "Check.twkform") << "twkform 1\ntype \"PrintAPCheckFM\"\n"
        "band detail \"Check\" height=3000\n"
        "  field x=0 y=0 w=4000 h=200 value=\"APCP:VendorPrintName\"\n"
        "  field x=4500 y=0 w=2000 h=200 value=\"APCP:TotalNetAmount\" picture=\"@n$-15.2\" align=right\n"
        "  expression x=0 y=300 w=4000 h=200 value=\"'Check ' & CLIP(APCP:CheckNumber)\"\n"
        "end\n";
    const std::string form = (folder_ / "Forms" / "Check.twkform").string();
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
      s.CheckFormat = "Sheetsmith";
      s.CheckFormFile = form;
      s.DefaultCheckingAccount = "1000";
    });
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    CheckCompany::TearDown();
  }
  std::filesystem::path folder_;
};

TEST_F(DesignedCheckRun, EachCheckOfTheRunPrintsOnTheDesignedFormInItsOwnFile) {
  // The form's own order and filter are a report's: the checks of a run print in the run's order,
  // every one of them.
  std::ofstream(folder_ / "Forms" / "Check.twkform") << "twkform 1\ntype \"PrintAPCheckFM\"\n"
      "order \"-APCP:VendorPrintName\"\nfilter \"APCP:TotalNetAmount > 300\"\n"
      "band detail \"Check\" height=3000\n"
      "  field x=0 y=0 w=4000 h=200 value=\"APCP:VendorPrintName\"\n"
      "  field x=4500 y=0 w=2000 h=200 value=\"APCP:TotalNetAmount\" picture=\"@n$-15.2\" align=right\n"
      "  expression x=0 y=300 w=4000 h=200 value=\"'Check ' & CLIP(APCP:CheckNumber)\"\n"
      "end\n";
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25050}});
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  EXPECT_EQ(run.CheckFormat, "Sheetsmith");
  const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
  ASSERT_TRUE(r.completed) << r.problem;
  ASSERT_EQ(run.CheckPdfQueue.size(), 2u);
  const struct {
    const char* file;
    const char* payee;
    const char* amount;
    const char* other;
  } want[] = {{"Check #1001.pdf", "Vendor 1", "$400.00", "Vendor 2"}, {"Check #1002.pdf", "Vendor 2", "$250.50", "Vendor 1"}};
  for (const auto& w : want) {
    const std::string file = run.RunFolder + "/" + w.file;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(pdf::Document::open(file).pageCount(), 1);
    const std::string text = twk_test::pdfText(file);
    if (text.empty()) continue;  // pdftotext is not installed
    EXPECT_NE(text.find(w.payee), std::string::npos) << text;
    EXPECT_NE(text.find(w.amount), std::string::npos) << text;
    EXPECT_EQ(text.find(w.other), std::string::npos) << text;
  }
  deleteRunFiles(run);
}

// The legal amount is never printed cut: a check whose words are wider than the form's Amount In
// Words field, or longer than its picture holds, is refused by its number and nothing prints; every
// check of the run is measured, not only the first (check 1001 pays 1.00, check 1002 1,234,567.89).
TEST_F(DesignedCheckRun, WordsThatDoNotFitTheFormsFieldRefuseTheCheckByNumber) {
  // A field exactly as wide as the widest check's words holds them. Form widths are whole mils, so
  // the field's band takes the first font size (in tenths of a point) at which those words measure a
  // whole number of mils.
  const std::string words = rt::clip(amountInWordsByLanguage(rt::Decimal::fromScaled(123456789, 2), checkLanguage(), false));
  std::string exact, narrow, exactFont;
  for (int tenths = 60; tenths <= 400 && exact.empty(); ++tenths) {
    const std::string size = " size=" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    const designer::Form f = designer::parseForm("twkform 1\ntype \"PrintAPCheckFM\"\nband header \"Top\" height=300" + size +
                                                 "\n  field x=0 y=0 w=7500 h=200 value=\"APCP:AmountInWords\"\nend\n");
    const double wide = report::textWidth(designer::printFont(f, f.bands[0], f.bands[0].items[0]), words);
    if (wide != std::floor(wide)) continue;
    exact = "field x=0 y=0 w=" + std::to_string(int(wide)) + " h=200 value=\"APCP:AmountInWords\"";
    narrow = "field x=0 y=0 w=" + std::to_string(int(wide) - 1) + " h=200 value=\"APCP:AmountInWords\"";
    exactFont = size;
  }
  ASSERT_FALSE(exact.empty()) << "no font size measures \"" << words << "\" in whole mils";
  const struct {
    std::string item;
    bool prints;
    const char* band = "detail";   // the band that holds the item
    const char* named = "1002";    // the check refused: the first whose words do not fit
    const char* bandFont = "";     // the holding band's own font
    const char* names = "the Amount In Words field of";  // the item the refusal names
  } cases[] = {
      {"field x=0 y=600 w=7500 h=200 value=\"APCP:AmountInWords\"", true},
      {exact, true, "header", "1002", exactFont.c_str()},
      {narrow, false, "header", "1002", exactFont.c_str()},  // one mil short of the words: their last letter cut
      {"field x=0 y=0 w=1500 h=200 value=\"APCP:AmountInWords\"", false, "header"},
      {"field x=0 y=600 w=1500 h=200 value=\"APCP:AmountInWords\"", false},
      {"field x=0 y=600 w=7500 h=200 value=\"APCP:AmountInWords\" picture=\"@s20\"", false, "detail", "1001"},
      {"field x=0 y=600 w=7500 h=200 value=\"APCP:AmountInWords\" picture=\"@s40\"", false},
      {"field x=0 y=0 w=7500 h=200 value=\"APCP:AmountInWords\"", false, "header", "1002", " size=24"},
      // An expression that carries the words is worked out for each check and measured as they are.
      {"expression x=0 y=600 w=7500 h=200 value=\"'*** ' & APCP:AmountInWords\"", true},
      {"expression x=0 y=600 w=2000 h=200 value=\"'*** ' & APCP:AmountInWords\"", false, "detail", "1002", "",
       "the expression \"'*** ' & APCP:AmountInWords\" of"},
      {"expression x=0 y=600 w=7500 h=200 value=\"'*** ' & APCP:AmountInWords\" picture=\"@s24\"", false, "detail", "1001",
       "", "the expression \"'*** ' & APCP:AmountInWords\" of"},
      {"expression x=0 y=0 w=1500 h=200 value=\"CLIP(apcp:amountinwords)\"", false, "header", "1002", "",
       "the expression \"CLIP(apcp:amountinwords)\" of"},
      // the name only quoted: no words printed, nothing measured
      {"expression x=0 y=600 w=300 h=200 value=\"'Words: APCP:AmountInWords ' & CLIP(APCP:CheckNumber)\"", true},
  };
  selected({.vendor = 1}, {{100}});
  selected({.vendor = 2}, {{123456789}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item + c.bandFont);
    const bool detail = std::string(c.band) == "detail";
    const std::string other = "band " + std::string(c.band) + " \"Top\" height=300" + c.bandFont + "\n  " + c.item + "\nend\n";
    std::ofstream(folder_ / "Forms" / "Check.twkform")
        << "twkform 1\ntype \"PrintAPCheckFM\"\n" << (detail ? "" : other)
        << "band detail \"Check\" height=3000\n"
           "  field x=0 y=0 w=4000 h=200 value=\"APCP:VendorPrintName\"\n  "
        << (detail ? c.item : "") << "\nend\n";
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    if (c.prints) {
      EXPECT_TRUE(r.completed) << r.problem;
      EXPECT_EQ(run.CheckPdfQueue.size(), 2u);
    } else {
      EXPECT_FALSE(r.completed);
      const std::string refused =
          std::string("Check ") + c.named + " is not printed: its amount in words does not fit " + c.names + " the check form";
      EXPECT_NE(r.problem.find(refused), std::string::npos) << r.problem;
      EXPECT_TRUE(run.CheckPdfQueue.empty());
    }
    deleteRunFiles(run);
  }
}

// A trade check on the designed form holds on its stub the company's number of stub lines for
// designed checks; the lines past them go to the continuation sheet. One check pays three invoices.
TEST_F(DesignedCheckRun, TheStubHoldsTheCompanysLineCountForDesignedChecks) {
  for (long long cents : {10000, 20000, 30000}) selected({.vendor = 1}, {{cents}});
  const struct {
    uint8_t stubLines;
    size_t continued;
  } cases[] = {{2, 1}, {3, 0}, {17, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.stubLines));
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.UserStubLines = c.stubLines; });
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    ASSERT_TRUE(r.completed) << r.problem;
    EXPECT_EQ(run.TradeStubLines, c.stubLines);
    EXPECT_EQ(run.ContinuationQueue.size(), c.continued);
    deleteRunFiles(run);
  }
}

TEST_F(DesignedCheckRun, AFormThatDoesNotParsePrintsNoCheck) {
  std::ofstream(folder_ / "Forms" / "Check.twkform") << "twkform 1\ntype \"PrintAPCheckFM\"\n"
      "band detail \"Check\" height=3000\n  expression x=0 y=0 w=100 h=100 value=\"APCP:Nothing + 1\"\nend\n";
  selected({.vendor = 1}, {{40000}});
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
  EXPECT_FALSE(r.completed);
  EXPECT_NE(r.problem.find("Line 4"), std::string::npos) << r.problem;
  EXPECT_TRUE(run.CheckPdfQueue.empty());
  deleteRunFiles(run);
}

TEST_F(DesignedCheckRun, TheFormFileIsANameInTheFormFolderOrAFullPathInsideIt) {
  const struct {
    std::string file;
    const char* says;  // nullptr: the run prints
  } cases[] = {
      {"Check.twkform", nullptr},
      {(folder_ / "Forms" / "Check.twkform").string(), nullptr},
      {"", "No check form file is set for checking account 1000"},
      {"Gone.twkform", "Sheetsmith filename: Gone.twkform does not exist.|It is the check form file of checking account 1000."},
      {(folder_ / "Check.twkform").string(), "is not inside the company's form folder"},
  };
  selected({.vendor = 1}, {{40000}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.CheckFormFile = c.file; });
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    run.CheckingAccount = "1000";
    const int64_t next = nextCheckNumber();
    const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    if (!c.says) {
      EXPECT_TRUE(r.completed) << r.problem;
      EXPECT_EQ(run.CheckPdfQueue.size(), 1u);
    } else {
      EXPECT_FALSE(r.completed);
      EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
      EXPECT_TRUE(run.CheckPdfQueue.empty());
      EXPECT_EQ(nextCheckNumber(), next) << "a refused run spoils no check number";
    }
    deleteRunFiles(run);
  }
}

}  // namespace
}  // namespace checks_test
