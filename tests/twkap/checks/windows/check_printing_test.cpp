// The check run as a user prints it: the dispatcher cutting each pass into one PDF per check (whose
// text carries that check's payee, number and amount), the continuation pages, a layout that is not
// there or writes the wrong pages, and the "Check Printing" window from Print Checks to posting.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../fixture.h"
#include "pdf/document.h"
#include "test_layout.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace checks_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

std::string pdfText(const std::string& file) {
  std::string cmd = "pdftotext -layout '" + file + "' - 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}
int pagesOf(const std::string& file) { return pdf::Document::open(file).pageCount(); }

class Printing : public CheckCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    CheckCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    IniPath = std::filesystem::current_path().string();
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
      s.CheckFormat = "9020";
      s.DefaultCheckingAccount = "1000";
    });
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    CheckCompany::TearDown();
  }
  static DispatchDialogs blankVouchers() {
    DispatchDialogs d;
    d.voucherPaper = [](CheckRunState& run) {
      run.VoucherPaper = "Blank";
      run.VoucherMode = "EFT";
      run.FirstCheck = 5001;
      return true;
    };
    return d;
  }
  ui::Driver drv;
};

TEST_F(Printing, EachCheckGetsItsOwnPdfWithItsPayeeNumberAndAmount) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25050}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, blankVouchers());
  ASSERT_TRUE(r.completed) << r.problem;
  ASSERT_EQ(run.CheckPdfQueue.size(), 3u);
  struct Want {
    const char* file;
    const char* number;
    const char* payee;
    const char* amount;
  } want[] = {{"Check #1001.pdf", "Check 1001", "Vendor 1", "400.00"},
              {"Check #1002.pdf", "Check 1002", "Vendor 2", "250.50"},
              {"Voucher #EFT5001.pdf", "Voucher EFT5001", "Vendor 3", "70.00"}};
  for (const auto& w : want) {
    const std::string file = run.RunFolder + "/" + w.file;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(pagesOf(file), 1) << file;
    const std::string text = pdfText(file);
    EXPECT_NE(text.find(w.number), std::string::npos) << text;
    EXPECT_NE(text.find(w.payee), std::string::npos) << text;
    EXPECT_NE(text.find(w.amount), std::string::npos) << text;
  }
  // No other check's payee is in a check's file.
  EXPECT_EQ(pdfText(run.RunFolder + "/Check #1001.pdf").find("Vendor 2"), std::string::npos);
  EXPECT_EQ(run.PrintPass, "Vouchers");
  deleteRunFiles(run);
  EXPECT_FALSE(std::filesystem::exists(run.RunFolder));
}

TEST_F(Printing, ContinuationPagesFollowTheirCheck) {
  TestLayouts layouts;
  for (int k = 0; k < 18; ++k) selected({.vendor = 1}, {{1000 + k}});
  selected({.vendor = 2}, {{5000}});
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  ASSERT_TRUE(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {}).completed);
  ASSERT_EQ(run.ContinuationQueue.size(), 3u);   // lines 16 to 18 of the 9020 stub
  DispatchResult c = printContinuation(run, Output::PdfOnly);
  ASSERT_TRUE(c.completed) << c.problem;
  EXPECT_EQ(pagesOf(run.RunFolder + "/Check #1001.pdf"), 2);
  EXPECT_EQ(pagesOf(run.RunFolder + "/Check #1002.pdf"), 1);
  EXPECT_NE(pdfText(run.RunFolder + "/Check #1001.pdf").find("Continued from Check 1001"), std::string::npos);
  deleteRunFiles(run);
}

TEST_F(Printing, AMissingOrWrongLayoutPrintsNothingAndCutsNothing) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{1000}});
  {
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.problem, "The check layout PrintAP9020 is not available.");
    EXPECT_TRUE(run.CheckPdfQueue.empty());
    deleteRunFiles(run);
  }
  {
    // A layout that drops a page: the pages cannot be matched to the checks.
    registerCheckLayout("PrintAP9020", [](const CheckLayoutCall& call) {
      CheckRunState one = call.run;
      one.PrintRecords.resize(1);
      return testLayout({one, call.output, call.pdfFile});
    });
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    unregisterCheckLayout("PrintAP9020");
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.problem.find("wrote 1 page(s) for 2 check(s)"), std::string::npos) << r.problem;
    EXPECT_TRUE(run.CheckPdfQueue.empty());
    deleteRunFiles(run);
  }
  {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9999"; });
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    EXPECT_EQ(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {}).problem, "Check format selection is invalid");
  }
  // The bank account's blank format became "Default".
  EXPECT_EQ(all<GLBankRecord>("GLBank")[0].CheckFormat.str(), "Default");
}

TEST_F(Printing, AnAccountsOwnFormatWins) {
  TestLayouts layouts("PrintAPLaser");
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.CheckFormat = "Magnetic"; });
  CheckRunState run;
  run.CheckingAccount = "1000";
  DispatchResult r = PRINTALIGNMENTAPCHECK(run, Output::PdfOnly, {});
  ASSERT_TRUE(r.completed) << r.problem;
  EXPECT_EQ(run.CheckFormat, "Magnetic");
  EXPECT_EQ(run.TradeStubLines, 14);
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 1);
}

TEST_F(Printing, AnInstantCheckPrintsThroughTheAccountsLayout) {
  std::vector<std::string> printed;
  registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
    for (const auto& r : call.run.PrintRecords)
      printed.push_back(r.CheckNumber.str() + " " + rt::Decimal(r.TotalNetAmount).toString() + " " + call.run.PrintPass);
    return testLayout(call);
  });
  APInvRecord inv;
  inv.InvoiceID = 77;
  inv.VendorID = 1;
  inv.Type = "T";
  inv.InvoiceNo = "INV-77";
  inv.CheckNo = "300";
  inv.PaidDate = kToday;
  inv.ApprovedAmount = cents(100000);
  inv.Discount = cents(2000);
  inv.NotApproved = cents(5000);
  EXPECT_EQ(printInstantCheck(inv, "1000", 1, Output::PdfOnly), "");
  unregisterCheckLayout("PrintAP9020");
  EXPECT_EQ(printed, (std::vector<std::string>{"300 980.00 All"}));
  const auto kept = all<APCHistRecord>("APCHist");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(money(kept[0].TotalGross.value()), 105000);
  EXPECT_EQ(money(kept[0].TotalNotPaid.value()), 5000);
}

TEST_F(Printing, TheCheckPrintingWindowPrintsAndPostsARun) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  bool found = false;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Checks" && p.caption == "&Print Checks") found = true;
  EXPECT_TRUE(found);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?LIST1").size(), 2u);
    EXPECT_NE(s.text("?TOTALCHECKAMOUNTS").find("650.00"), std::string::npos) << s.text("?TOTALCHECKAMOUNTS");
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001");
    if (getenv("TWK_SHOT")) s.save("/tmp/check_window.png");
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // "2 check(s) posted ..."
    s.press("?OKBUTTON");
  });
  CheckOptions();
  std::set<std::string> numbers;
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, 1);
    numbers.insert(p.CheckNo.str());
  }
  EXPECT_EQ(numbers, (std::set<std::string>{"1001", "1002"}));
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  // Each check's PDF is stored with its ledger entry.
  int stored = 0;
  for (const auto& i : all<ImagesRecord>("Images")) {
    if (i.Type.str() != "GLTrans") continue;
    ++stored;
    EXPECT_EQ(i.ImageType.str(), "PDF");
    EXPECT_TRUE(std::filesystem::exists(i.FileName.str())) << i.FileName.str();
    GLTransRecord t;
    for (const auto& g : all<GLTransRecord>("GLTrans"))
      if (g.RecordID == i.NumericID) t = g;
    EXPECT_NE(i.Caption.str().find(t.CheckNo.str()), std::string::npos);
    EXPECT_NE(pdfText(i.FileName.str()).find("Check " + t.CheckNo.str()), std::string::npos);
  }
  EXPECT_EQ(stored, 2);
  // The lock is released when the window closes.
  EXPECT_FALSE(PostingProtocol::lockHolder().has_value());
}

TEST_F(Printing, UndoingTheRunLeavesThePaymentsPending) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  selected({.vendor = 1}, {{40000}});
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(2);   // "Did all checks print properly?" No
    drv.onOpen("Reprint Checks", [](ui::Screen& p) { p.press("?CANCEL"); });
    s.press("?OKBUTTON");
    EXPECT_EQ(s.rows("?LIST1").size(), 1u);   // grouped again
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, 0);
    EXPECT_EQ(p.CheckNo.str(), "");
  }
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 0);
  EXPECT_EQ(nextCheckNumber(), 1001);
}

TEST_F(Printing, PreviewPostsNothing) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    registerCheckLayout("PrintAP9020", [](const CheckLayoutCall& call) {
      EXPECT_EQ(call.output, Output::Preview);
      return testLayout(call);
    });
    s.press("?PREVIEW");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
}

TEST_F(Printing, ASecondUserCannotOpenAnotherCheckRun) {
  Recorder other;
  UserID = "BOB";
  PostingProtocol bob(PostOperation::CheckRun, other);
  ASSERT_TRUE(bob.begin());
  UserID = "ANN";
  // Bob's lock is his own process's here; a lock of this process by another user still refuses.
  drv.answer(1);
  CheckOptions();
  bool refused = false;
  for (const auto& s : drv.shown()) refused |= s.find("Please Wait") != std::string::npos;
  EXPECT_TRUE(refused);
  bob.end();
}

}  // namespace
}  // namespace checks_test
