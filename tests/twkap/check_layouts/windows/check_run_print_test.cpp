// A check run printed through the stocks' real layouts by the dispatcher: one PDF per check with
// its own payee, number, amount and amount in words; the continuation sheet's pages follow their
// check; every stock's pass has one page per check.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../../checks/fixture.h"
#include "command.h"
#include "pdf/document.h"
#include "twkap/checks/windows/check_dispatch.h"

namespace checks_test {
namespace {

int pagesOf(const std::string& file) { return pdf::Document::open(file).pageCount(); }

class RealLayouts : public CheckCompany {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CheckCompany::SetUp();
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
      s.CheckFormat = "9020";
      s.DefaultCheckingAccount = "1000";
      s.PrintCheckNumber = 1;
    });
  }
};

TEST_F(RealLayouts, EachStockPrintsOnePagePerCheckAndEachCheckFileCarriesItsCheck) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25050}});
  for (const char* code : {"9020", "9021", "9022", "9022W", "9024", "9025", "9039", "Magnetic", "9099(b)", "Custom"}) {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [code](SystemsRecord& s) { s.CheckFormat = code; });
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    ASSERT_TRUE(r.completed) << code << ": " << r.problem;
    ASSERT_EQ(run.CheckPdfQueue.size(), 2u) << code;
    const std::string first = twk_test::pdfText(run.RunFolder + "/Check #1001.pdf");
    const std::string second = twk_test::pdfText(run.RunFolder + "/Check #1002.pdf");
    EXPECT_EQ(pagesOf(run.RunFolder + "/Check #1001.pdf"), 1) << code;
    EXPECT_NE(first.find("400.00"), std::string::npos) << code << "\n" << first;
    EXPECT_NE(first.find("Four Hundred"), std::string::npos) << code << "\n" << first;
    EXPECT_NE(second.find("250.50"), std::string::npos) << code << "\n" << second;
    EXPECT_EQ(first.find("250.50"), std::string::npos) << code;
    deleteRunFiles(run);  // (the payments are grouped again for the next stock)
  }
}

TEST_F(RealLayouts, StubLinesOverTheStubGoOnTheContinuationSheetOfTheirCheck) {
  // the invoices of job J1, whose stub lines name the job: a description of 45 characters, of which
  // the sheet prints the first 40
  JCHeaderRecord job;
  job.JobID = "J1";
  job.JobName = "Riverton Public Library Renovation";
  job.Active = 1;
  put("JCHeader", job);
  for (int k = 0; k < 18; ++k) selected({.vendor = 1, .job = "J1"}, {{1000 + k}});
  selected({.vendor = 2}, {{5000}});
  CheckRunState& run = prepared();
  run.IncludeJobInfo = true;
  chooseCheckFormat(run, "1000");
  ASSERT_TRUE(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {}).completed);
  ASSERT_EQ(run.ContinuationQueue.size(), 3u);  // 18 invoices on a 15-line stub
  DispatchResult c = printContinuation(run, Output::PdfOnly);
  ASSERT_TRUE(c.completed) << c.problem;
  EXPECT_EQ(pagesOf(run.RunFolder + "/Check #1001.pdf"), 2);
  EXPECT_EQ(pagesOf(run.RunFolder + "/Check #1002.pdf"), 1);
  const std::string text = twk_test::pdfText(run.RunFolder + "/Check #1001.pdf");
  EXPECT_NE(text.find("Check 1001 Stub Continuation Sheet"), std::string::npos) << text;
  // the sheet (the check's second page) prints each line's description to its 40th character
  const std::string sheet = twk_test::commandOutput("pdftotext -f 2 -l 2 -layout '" + run.RunFolder + "/Check #1001.pdf' -");
  size_t lines = 0;
  for (size_t at = 0; (at = sheet.find("(Job J1 - Riverton Public Library Renova", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 3u) << sheet;
  EXPECT_EQ(sheet.find("Renovation"), std::string::npos) << sheet;
  deleteRunFiles(run);
}

}  // namespace
}  // namespace checks_test
