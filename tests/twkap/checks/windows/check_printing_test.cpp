// The check run as a user prints it: the dispatcher cutting each pass into one PDF per check (whose
// text carries that check's payee, number and amount), the continuation pages, a layout that is not
// there or writes the wrong pages, and the "Check Printing" window from Print Checks to posting.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "pdf/document.h"
#include "test_layout.h"
#include "rt/ini.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/posting/ach_file.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "window_fixture.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace checks_test {
namespace {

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

class Printing : public CheckWindows {
 protected:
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
  // The invoice selected for payment by hand check `number` on account 1000, dated today unless said.
  void paidByHandCheck(uint32_t invoiceId, const char* number, int32_t date = kToday) {
    pay::PayValues values;
    values.kind = pay::HandCheck;
    values.handCheckNumber = number;
    values.handCheckAccount = "1000";
    values.handCheckDate = date;
    script.answers = {1};
    ASSERT_TRUE(pay::selectInvoice(script, invoiceId, values).done);
  }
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
  // the run's numbers are on file before its pages go out: a run ended at the printer spoils them
  EXPECT_EQ(nextCheckNumber(), 1003);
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
  const std::string folder = run.RunFolder;
  deleteRunFiles(run);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The run's folder deleted from outside between two printings (a cleaner of temporary files): the
// next printing makes a folder again and every check's file is in it.
TEST_F(Printing, ARunFolderDeletedFromOutsideIsMadeAgain) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25050}});
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  ASSERT_TRUE(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, blankVouchers()).completed);
  std::filesystem::remove_all(run.RunFolder);
  run.CheckPdfQueue.clear();
  const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, blankVouchers());
  ASSERT_TRUE(r.completed) << r.problem;
  ASSERT_EQ(run.CheckPdfQueue.size(), 2u);
  for (const CheckPdf& q : run.CheckPdfQueue) {
    ASSERT_TRUE(std::filesystem::exists(q.fileName)) << q.fileName;
    EXPECT_EQ(pagesOf(q.fileName), 1) << q.fileName;
  }
  deleteRunFiles(run);
}

// Three checks continue on a four-page sheet, a check that does not continue between them: 1001
// on page 1, 1003 on pages 2 and 3, 1004 on page 4; the voucher EFT5001 on page 5. Each check's
// and voucher's PDF gains its own pages only.
TEST_F(Printing, ContinuationPagesFollowTheirCheck) {
  TestLayouts layouts;
  registerCheckLayout("PrintAPCheckContinuation", [](const CheckLayoutCall& c) { return testContinuation(c, 3); });
  for (int k = 0; k < 17; ++k) selected({.vendor = 1}, {{1000 + k, "J1"}});   // 2 lines past the stub's 15
  selected({.vendor = 2}, {{5000, "J1"}});
  for (int k = 0; k < 20; ++k) selected({.vendor = 3}, {{2000 + k, "J1"}});   // 5 lines: two pages
  for (int k = 0; k < 16; ++k) selected({.vendor = 3}, {{3000 + k, "J2"}});   // 1 line
  for (int k = 0; k < 17; ++k) selected({.vendor = 2}, {{4000 + k, "J1"}}, pay::Eft);   // a voucher continues too
  CheckRunState& run = prepared({.byJob = true});
  chooseCheckFormat(run, "1000");
  ASSERT_TRUE(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, blankVouchers()).completed);
  ASSERT_EQ(run.ContinuationQueue.size(), 10u);
  // A sheet only shown, cancelled or failed adds nothing to the checks' PDFs, and says which it was;
  // printed afterwards, its pages are added once.
  const struct {
    const char* what;
    bool shown, cancelled;
    const char* problem;
  } notAdded[] = {{"shown", true, false, ""}, {"cancelled", false, true, ""}, {"failed", false, false, "The printer is out of paper."}};
  for (const auto& n : notAdded) {
    SCOPED_TRACE(n.what);
    registerCheckLayout("PrintAPCheckContinuation", [&](const CheckLayoutCall& call) {
      CheckLayoutResult r = testContinuation(call, 3);
      if (n.shown) {
        r.notPrinted = true;
        r.reachedOutput = false;
        return r;
      }
      std::filesystem::remove(call.pdfFile);   // a sheet cancelled or failed leaves no PDF
      r.cancelled = n.cancelled;
      r.problem = n.problem;
      return r;
    });
    const DispatchResult d = printContinuation(run, Output::Preview);
    EXPECT_EQ(d.completed, n.shown);
    EXPECT_EQ(d.notPrinted, n.shown);
    EXPECT_EQ(d.cancelled, n.cancelled);
    EXPECT_EQ(d.problem, n.problem);
    for (const char* file : {"Check #1001", "Check #1003", "Voucher #EFT5001"})
      EXPECT_EQ(pagesOf(run.RunFolder + "/" + file + ".pdf"), 1) << file;
  }
  registerCheckLayout("PrintAPCheckContinuation", [](const CheckLayoutCall& c) { return testContinuation(c, 3); });
  DispatchResult c = printContinuation(run, Output::PdfOnly);
  ASSERT_TRUE(c.completed) << c.problem;
  std::vector<std::pair<std::string, uint16_t>> starts;
  for (const auto& p : run.ContinuationPageQueue) starts.push_back({p.checkNo, p.pageNo});
  ASSERT_EQ(starts, (std::vector<std::pair<std::string, uint16_t>>{{"1001", 1}, {"1003", 2}, {"1004", 4}, {"EFT5001", 5}}));
  struct Want {
    const char* document;
    int pages;
    std::vector<std::string> heads;   // the continuation pages' headings, in order
  } want[] = {{"Check #1001", 2, {"Continued from Check 1001"}},
              {"Check #1002", 1, {}},
              {"Check #1003", 3, {"Continued from Check 1003", "Check 1003 continued"}},
              {"Check #1004", 2, {"Continued from Check 1004"}},
              {"Voucher #EFT5001", 2, {"Continued from Voucher EFT5001"}}};
  for (const Want& w : want) {
    const std::string file = run.RunFolder + "/" + w.document + ".pdf";
    EXPECT_EQ(pagesOf(file), w.pages) << file;
    std::vector<std::string> heads;
    const std::string text = pdfText(file);
    for (size_t at = 0; (at = text.find("ontinue", at)) != std::string::npos; ++at) {
      const size_t from = text.rfind('\n', at) + 1;
      heads.push_back(rt::clip(text.substr(from, text.find('\n', at) - from)));
    }
    for (auto& h : heads) h = h.substr(h.find_first_not_of(" \f"));
    EXPECT_EQ(heads, w.heads) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(run.RunFolder + "/Continuation.pdf"));
  deleteRunFiles(run);
}

TEST_F(Printing, AMissingOrWrongLayoutPrintsNothingAndCutsNothing) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{1000}});
  {
    unregisterCheckLayout("PrintAP9020");  // the stock's layout taken away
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
    // The folder for the run's files cannot be made (its place is a file): nothing prints or is cut.
    std::vector<std::string> printed;
    registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
      printed.push_back(call.pdfFile);
      return testLayout(call);
    });
    const std::string was = AppDataFolder.str();
    const std::filesystem::path blocked = std::filesystem::path(path()).parent_path() / "not-a-folder";
    std::ofstream(blocked) << "a file where the check folder would go";
    AppDataFolder = blocked.string();
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    AppDataFolder = was;
    unregisterCheckLayout("PrintAP9020");
    std::filesystem::remove(blocked);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.problem, "The folder for the check files could not be made.");
    EXPECT_TRUE(printed.empty()) << printed.front();
    EXPECT_TRUE(run.CheckPdfQueue.empty());
    deleteRunFiles(run);
  }
  {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9999"; });
    CheckRunState& run = prepared();
    chooseCheckFormat(run, "1000");
    // The refusal says what is wrong and where the format is chosen.
    EXPECT_EQ(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {}).problem,
              "Check format selection is invalid|The check format \"9999\" is not one this program prints for "
              "checking account 1000.|Choose the check format in Setup \u2192 Checking Accounts.");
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

// "Custom" prints through the custom layout, or through the alternative one when the installation
// is set up for it.
TEST_F(Printing, TheInstallationChoosesWhichCustomLayoutPrintsCustom) {
  const std::string savedIni = IniPath.str();
  const auto folder = std::filesystem::temp_directory_path() / ("twk-custom-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  IniPath = folder.string();
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.CheckFormat = "Custom"; });
  struct Case {
    const char* setting;
    const char* layout;
    int tradeLines;
  } cases[] = {{"0", "PrintAPCkCustom", 15}, {"1", "PrintAPCkCustomRM", 17}};
  for (const auto& c : cases) {
    rt::putIni(rt::iniPath("\\Tarnwick.ini", IniPath.str()), "Kelvro Tarnwick", "AlternativeCustomCheck", c.setting);
    TestLayouts layouts(c.layout);
    CheckRunState run;
    run.CheckingAccount = "1000";
    DispatchResult r = PRINTALIGNMENTAPCHECK(run, Output::PdfOnly, {});
    EXPECT_TRUE(r.completed) << c.setting << ": " << r.problem;
    EXPECT_EQ(run.TradeStubLines, c.tradeLines) << c.setting;
    deleteRunFiles(run);
  }
  IniPath = savedIni;
  std::filesystem::remove_all(folder);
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
  inv.ApprovedAmount = centsAmount(100000);
  inv.Discount = centsAmount(2000);
  inv.NotApproved = centsAmount(5000);
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });  // who may print instant checks
  EXPECT_EQ(printInstantCheck(inv, {}, "1000", 1, Output::PdfOnly), "");
  // With its line items on the stub: the form's lines, the totals unchanged.
  inv.LineItemCheckStub = 1;
  APDetailRecord a, b, other;
  a.DetailType = "G/L Account";
  a.ControlAccount = "5100";
  a.TotalAmount = centsAmount(60000);
  b.DetailType = "Job";
  b.JobID = "J1";
  b.CostCode = "100M";
  b.TotalAmount = centsAmount(40000);
  other.DetailType = "Other";
  EXPECT_EQ(printInstantCheck(inv, {a, b, other}, "1000", 1, Output::PdfOnly), "");
  unregisterCheckLayout("PrintAP9020");
  EXPECT_EQ(printed, (std::vector<std::string>{"300 980.00 All", "300 980.00 All"}));
  const auto kept = all<APCHistRecord>("APCHist");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(money(kept[0].TotalGross.value()), 105000);
  EXPECT_EQ(money(kept[0].TotalNotPaid.value()), 5000);
  EXPECT_EQ(money(kept[1].TotalGross.value()), 105000);
  EXPECT_EQ(stubSlot(kept[1], 2).description, "   (A 5100) Account 5100");
  EXPECT_EQ(money(stubSlot(kept[1], 3).gross), 40000);
  EXPECT_EQ(stubSlot(kept[1], 4).invoiceNo, "");

  // A subcontract's instant check: 10,000.00 approved, 1,000.00 retention held, 200.00 charged back
  // pays 9,000.00; with the summary on its stub it is a subcontract check and the retention held is
  // the summary's retainage.
  APInvRecord sub = inv;
  sub.InvoiceID = 79;
  sub.Type = "S";
  sub.InvoiceNo = "SUB-79";
  sub.JobID = "J9";
  sub.CostCode = "100M";
  sub.LineItemCheckStub = 0;
  sub.ApprovedAmount = centsAmount(1000000);
  sub.Discount = centsAmount(0);
  sub.NotApproved = centsAmount(0);
  sub.Retention = centsAmount(100000);
  sub.BackCharged = centsAmount(20000);
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "with the summary" : "without the summary");
    CheckRunState run;
    run.InstantInvoice = {sub};
    run.CheckingAccount = "1000";
    run.CheckDate = kToday;
    run.SeparateChecksBySub = summary;
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::Instant, sub.InvoiceID).ok);
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    const auto& r = run.PrintRecords[0];
    EXPECT_EQ(money(r.TotalNetAmount.value()), 900000);
    EXPECT_EQ(money(r.TotalGross.value()), 1020000);
    EXPECT_EQ(money(r.TotalRetained.value()), 100000);
    EXPECT_EQ(money(r.TotalBackcharge.value()), 20000);
    EXPECT_EQ(r.Type.str(), summary ? "S" : "");
    EXPECT_EQ(money(r.RetainageSummary.value()), summary ? 100000 : 0);
    EXPECT_EQ(money(r.BackchargeSummary.value()), summary ? 20000 : 0);
    EXPECT_EQ(r.AmountInWords.str(), "Nine Thousand and No/100 Dollars");
  }
}

// An instant check on the number the check of a ledger check group holds is refused before anything
// prints, naming the group; on a free number it prints.
TEST_F(Printing, AnInstantCheckNeverTakesALedgerGroupsCheckNumber) {
  TestLayouts layouts;
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  db::Buffer<GLTransGroupRecord> group("GLTransGroup");
  group.CheckingAccount = "1000";
  group.CheckNo = "1006";
  group.CheckDate = kToday;
  group.PayeeName = "Astoria Water District";
  ASSERT_EQ(twkap::setup::saveLedgerGroup(group, true), "");
  twkap::setup::setSetupRight(nullptr);
  APInvRecord inv;
  inv.InvoiceID = 78;
  inv.VendorID = 1;
  inv.Type = "T";
  inv.InvoiceNo = "INV-78";
  inv.CheckNo = "1006";
  inv.PaidDate = kToday;
  inv.ApprovedAmount = centsAmount(10000);
  const std::string refused = printInstantCheck(inv, {}, "1000", 1, Output::PdfOnly);
  EXPECT_EQ(refused.rfind("Check number 1006 of account 1000 is the check of ledger check group " + std::to_string(group.RecordID), 0), 0u)
      << refused;
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 0) << "nothing printed";
  inv.CheckNo = "1007";
  EXPECT_EQ(printInstantCheck(inv, {}, "1000", 1, Output::PdfOnly), "");
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 1);
}

TEST_F(Printing, TheCheckPrintingWindowPrintsAndPostsARun) {
  TestLayouts layouts;
  // a payee whose check's caption runs past the 50 characters a caption keeps
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 1; },
                         [](APVendorRecord& v) { v.VendorName = "Wolverhampton Aggregate & Heavy Excavation Contractors"; });
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  // the folders of runs that could not store their checks, kept aside before this run (another
  // test's, left for the next program to remove)
  const std::filesystem::path kelvro =
      (AppDataFolder.empty() ? std::filesystem::current_path() : std::filesystem::path(AppDataFolder.str())) / "Kelvro";
  auto keptAside = [&] {
    std::set<std::string> kept;
    std::error_code ec;
    for (const auto& d : std::filesystem::directory_iterator(kelvro, ec))
      if (d.path().filename().string().rfind("Checks not stored", 0) == 0) kept.insert(d.path().string());
    return kept;
  };
  const std::set<std::string> before = keptAside();
  bool found = false;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Checks" && p.caption == "&Print Checks") found = true;
  EXPECT_TRUE(found);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?LIST1").size(), 2u);
    EXPECT_NE(s.text("?TOTALCHECKAMOUNTS").find("650.00"), std::string::npos) << s.text("?TOTALCHECKAMOUNTS");
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001");
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // "2 check(s) posted ..."
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1002"}));
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  // Each check's PDF is stored with its ledger entry.
  int stored = 0;
  for (const auto& i : all<ImagesRecord>("Images")) {
    if (i.Type.str() != "GLTrans") continue;
    ++stored;
    EXPECT_EQ(i.ImageType.str(), "PDF");
    EXPECT_TRUE(std::filesystem::exists(companyFilePath(i.FileName.str()))) << i.FileName.str();
    GLTransRecord t;
    for (const auto& g : all<GLTransRecord>("GLTrans"))
      if (g.RecordID == i.NumericID) t = g;
    std::string vendorName;
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == t.VendorID) vendorName = v.VendorName.str();
    EXPECT_EQ(t.Account.str(), "1000") << "the check's own entry, on the checking account";
    const std::string caption = "Check #" + t.CheckNo.str() + ", Vendor (" + std::to_string(t.VendorID) + ") " + vendorName;
    EXPECT_EQ(i.Caption.str(), rt::clip(caption.substr(0, 50)));
    if (t.VendorID == 1) {
      EXPECT_EQ(i.Caption.str(), "Check #1002, Vendor (1) Wolverhampton Aggregate &");
    }
    EXPECT_NE(pdfText(companyFilePath(i.FileName.str())).find("Check " + t.CheckNo.str()), std::string::npos);
  }
  EXPECT_EQ(stored, 2);
  // Every check stored with its entry: no copy of this run's files is kept aside.
  EXPECT_EQ(keptAside(), before);
  // The lock is released when the window closes.
  EXPECT_FALSE(PostingProtocol::lockHolder().has_value());
}

// A check whose PDF cannot be stored is kept where the message says, in a folder that is not taken
// for the folder of a run left behind, which the next run (of any later program) removes.
TEST_F(Printing, AChecksPdfThatCannotBeStoredStaysWhereTheUserIsTold) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  const std::string blocked = path() + ".blocked";   // a file where the attachment folder should be
  std::FILE* f = std::fopen(blocked.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.AttachmentFolder = blocked; });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // "The PDF of check 1001 could not be stored; it is kept as ..."
    drv.answer(1);   // "1 check(s) posted ..."
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001"}));
  std::string kept;
  for (const auto& m : drv.shown())
    if (const auto at = m.find("is kept as "); at != std::string::npos) kept = m.substr(at + 11, m.size() - at - 12);
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  EXPECT_NE(std::filesystem::path(kept).parent_path().filename().string().rfind("CheckRun-", 0), 0u) << kept;
}

// Continuing without reprinting posts every check printed, one moved to the reprint list too.
TEST_F(Printing, ContinuingWithoutReprintingPostsEveryPrintedCheck) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  for (uint32_t v : {1u, 2u, 3u}) selected({.vendor = v}, {{10000 * v}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(2);   // "Did all checks print properly?" No
    drv.onOpen("Reprint Checks", [](ui::Screen& r) {
      r.choose("?REPRINTTYPE", 2);   // individual checks
      r.select("?LIST1", 2);
      r.press("?ADD");
      EXPECT_EQ(r.rows("?LIST2").size(), 1u);
      r.press("?CONTINUE");
    });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // posted
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1002", "1003"}));
  EXPECT_EQ(nextCheckNumber(), 1004);
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

TEST_F(Printing, UndoingTheRunLeavesThePaymentsPending) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(2);   // "Did all checks print properly?" No
    drv.onOpen("Reprint Checks", [](ui::Screen& p) { p.press("?CANCEL"); });
    drv.answer(1);   // "Spoiled Checks": the printed check is destroyed, its number spent
    s.press("?OKBUTTON");
    EXPECT_EQ(s.rows("?LIST1").size(), 1u);   // grouped again
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, 0);
    EXPECT_EQ(p.CheckNo.str(), "");
  }
  // the check that reached paper is kept as spoiled, and its number is not printed again
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 1);
  EXPECT_EQ(nextCheckNumber(), 1002);
}

// A run that pays a vendor who prints lien waivers makes a waiver per job of the check, each cut off
// at the latest invoice date of its own job, and then asks whether to print them: Yes (the question's
// default) opens "Print Lien Waiver Forms" on every waiver of the run; No opens nothing.
TEST_F(Printing, ARunPayingALienWaiverVendorAsksToPrintItsWaivers) {
  struct Case {
    const char* name;
    int answer;     // "Do you wish to print lien waivers at this time?": 1 Yes, 2 No, 0 Enter
    bool opened;    // "Print Lien Waiver Forms" opened
  };
  const Case cases[] = {{"No", 2, false}, {"Yes", 1, true}, {"Enter", 0, true}};
  TestLayouts layouts;
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  const int32_t older = kToday - 20, newer = kToday - 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selected({.vendor = 1, .date = older}, {{40000, "J1"}});
    selected({.vendor = 1, .date = newer}, {{25000, "J2"}});
    openingBalances();
    const std::size_t before = drv.shown().size();
    bool opened = false;
    std::size_t listed = 0;
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(1);   // "1 check(s) posted ..."
      if (c.answer)
        drv.answer(c.answer);
      else
        drv.answerEnter();
      if (c.opened)
        drv.onOpen("Print Lien Waiver Forms", [&](ui::Screen& w) {
          opened = true;
          listed = w.rows("?List").size();
          w.press("?Close");
        });
      s.press("?OKBUTTON");
    });
    CheckOptions();
    bool asked = false;
    for (std::size_t k = before; k < drv.shown().size(); ++k)
      asked = asked || drv.shown()[k].rfind("message|Print Lien Waivers|Do you wish to print lien waivers at this time?", 0) == 0;
    EXPECT_TRUE(asked) << ::testing::PrintToString(drv.shown());
    EXPECT_EQ(opened, c.opened);
    if (c.opened) {
      EXPECT_EQ(listed, 2u) << "the run's waivers, of J1 and of J2";
    }
    std::map<std::string, int32_t> cutoff;   // the run's waivers, by job
    for (const auto& w : all<APLienRecord>("APLien"))
      if (w.CurrentRun == 1) cutoff[rt::clip(w.JobID.str())] = w.CutoffDate;
    EXPECT_EQ(cutoff, (std::map<std::string, int32_t>{{"J1", older}, {"J2", newer}})) << "each job cut off at its own invoice's date";
  }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

TEST_F(Printing, SelectedVendorsAreMovedBetweenTheLists) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 3}, {{1000}});
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?USERGROUP"));
    s.check("?SELECTVENDOR", true);
    EXPECT_FALSE(s.hidden("?USERGROUP"));
    s.doubleClick("?LIST1", 1);
    s.select("?LIST1", 1);
    s.press("?ADD");
    EXPECT_EQ(s.rows("?LIST1").size(), 1u);
    EXPECT_EQ(s.rows("?LIST2").size(), 2u);
    EXPECT_NE(s.text("?TOTALCHECKAMOUNTS2").find("650.00"), std::string::npos) << s.text("?TOTALCHECKAMOUNTS2");
    EXPECT_NE(s.text("?TOTALCHECKS").find("2"), std::string::npos);
    s.drag("?LIST2", 1, "?LIST1", 1);
    EXPECT_EQ(s.rows("?LIST2").size(), 1u);
    s.doubleClick("?LIST2", 1);   // back to the first list, alone
    EXPECT_TRUE(s.rows("?LIST2").empty());
    EXPECT_EQ(s.rows("?LIST1").size(), 3u);
    // A drag moves the row dragged, whichever row of its list is highlighted.
    auto names = [&s](const char* list) {
      std::vector<std::string> out;
      for (int r = 1; r <= int(s.rows(list).size()); ++r) out.push_back(s.cell(list, r, 2));
      return out;
    };
    ASSERT_EQ(names("?LIST1"), (std::vector<std::string>{"Vendor 1", "Vendor 2", "Vendor 3"}));
    s.select("?LIST1", 1);
    s.drag("?LIST1", 3, "?LIST2", 1);
    EXPECT_EQ(names("?LIST2"), (std::vector<std::string>{"Vendor 3"}));
    s.select("?LIST1", 2);
    s.drag("?LIST1", 1, "?LIST2", 1);
    EXPECT_EQ(names("?LIST1"), (std::vector<std::string>{"Vendor 2"}));
    ASSERT_EQ(names("?LIST2"), (std::vector<std::string>{"Vendor 1", "Vendor 3"}));
    s.select("?LIST2", 1);
    s.drag("?LIST2", 2, "?LIST1", 1);
    EXPECT_EQ(names("?LIST2"), (std::vector<std::string>{"Vendor 1"}));
    EXPECT_EQ(names("?LIST1"), (std::vector<std::string>{"Vendor 2", "Vendor 3"}));
    s.doubleClick("?LIST2", 1);
    EXPECT_EQ(s.rows("?LIST1").size(), 3u);
    // Unticking moves every check back.
    s.check("?SELECTVENDOR", false);
    EXPECT_EQ(s.rows("?LIST1").size(), 3u);
    EXPECT_NE(s.text("?TOTALCHECKAMOUNTS").find("660.00"), std::string::npos) << s.text("?TOTALCHECKAMOUNTS");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
}

// The longest payee and co-payee names the lists hold (35 and 30 characters) are shown whole.
TEST_F(Printing, TheListsShowTheLongestPayeeAndCoPayeeWhole) {
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 1 || v.VendorID == 3; }, [](APVendorRecord& v) {
    v.VendorName = v.VendorID == 1 ? "Wolverhampton Aggregate & Heavy Excavation Contractors" : "Saint-Jean-sur-Richelieu Mechanical Ltd";
  });
  pendingPayment(posted({.vendor = 1}, {{99999999}}), 99999999, 0, 0, "", 0, /*co-payee*/ 3);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?LIST1").size(), 1u);
    EXPECT_EQ(s.cell("?LIST1", 1, 2), "Wolverhampton Aggregate & Heavy Exc");
    EXPECT_EQ(s.cell("?LIST1", 1, 4), "(3) Saint-Jean-sur-Richelieu M");
    ui::Browse& list = s.browse("?LIST1");
    const int padding = 2 * list.cellPadding();
    for (int c : {1, 2, 3, 4, 6})
      EXPECT_GE(list.columnWidth(c), list.textWidth(s.cell("?LIST1", 1, c)) + padding) << "column " << c;
    s.check("?SELECTVENDOR", true);
    s.select("?LIST1", 1);
    s.press("?ADD");
    ui::Browse& chosen = s.browse("?LIST2");
    for (int c : {1, 2, 3, 4, 6})
      EXPECT_GE(chosen.columnWidth(c), chosen.textWidth(s.cell("?LIST2", 1, c)) + padding) << "column " << c;
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
}

TEST_F(Printing, ASelectedRunPrintsOnlyItsChecks) {
  TestLayouts layouts;
  const uint32_t first = selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    s.check("?SELECTVENDOR", true);
    s.select("?LIST1", 1);   // Vendor 1
    s.press("?ADD");
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, p.InvoiceID == first ? 1 : 0) << p.InvoiceID;
    EXPECT_EQ(p.CheckNo.str(), p.InvoiceID == first ? "1001" : "") << p.InvoiceID;
  }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

TEST_F(Printing, HandPaymentsPostWithoutChecks) {
  const uint32_t id = posted({.vendor = 2}, {{12345678}});
  paidByHandCheck(id, "777");
  // a second invoice paid by the same hand check, and another hand check
  paidByHandCheck(posted({.vendor = 2}, {{10000}}), "777");
  // the other dated on the first day of the period the run posts to: within it, nothing is asked
  int32_t periodStart = 0;
  const rt::Decimal current = all<SystemsRecord>("Systems").at(0).CurrentFP.value();
  for (const auto& f : all<GLFiscalRecord>("GLFiscal"))
    if (f.FiscalPeriod.value() == current) periodStart = f.StartDate;
  ASSERT_GT(periodStart, 0);
  paidByHandCheck(posted({.vendor = 2}, {{5000}}), "555", periodStart);
  openingBalances();
  // the account's routing number, which no hand payment prints, fails its check digit: nothing is refused
  update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) { b.ABARouting = "021000022"; });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?HANDCHECKLIST"));
    EXPECT_FALSE(s.hidden("?HANDPROMPT"));
    EXPECT_EQ(s.text("?OKBUTTON"), "&Post Hand Payments");
    // with no check to print, nothing of the checks can be chosen
    for (const char* eq : {"?SEPARATECHECKSBYJOB", "?SEPARATECHECKSBYSUB", "?ACCOUNTFIELD", "?CHECKDATE", "?FIRSTCHECK", "?VOUCHERNUMBER",
                           "?SELECTVENDOR"})
      EXPECT_TRUE(s.disabled(eq)) << eq;
    // one row per hand check, by check number, with the sum of its payments
    ASSERT_EQ(s.rows("?HANDCHECKLIST").size(), 2u);
    EXPECT_EQ(s.cell("?HANDCHECKLIST", 1, 3), "Ck #555");
    EXPECT_EQ(s.cell("?HANDCHECKLIST", 2, 3), "Ck #777");
    // every value is shown whole, the largest amount too
    ui::Browse& hands = s.browse("?HANDCHECKLIST");
    EXPECT_NE(s.cell("?HANDCHECKLIST", 2, 4).find("123,556.78"), std::string::npos);
    const int padding = 2 * hands.cellPadding();
    for (int c = 1; c <= 6; ++c)
      EXPECT_GE(hands.columnWidth(c), hands.textWidth(s.cell("?HANDCHECKLIST", 2, c)) + padding) << "column " << c;
    EXPECT_GE(hands.columnWidth(4), hands.textWidth("-999,999,999.99") + padding);
    // a check of a ledger group takes the number shown as the first meanwhile: a run that prints no
    // check is not refused for it
    EXPECT_EQ(ledgerGroupCheck(s.text("?FIRSTCHECK").c_str(), kToday), "");
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 1);
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// The run numbers its checks in the order "Sort by" shows: by vendor name, or by vendor id.
TEST_F(Printing, ChecksAreNumberedInTheOrderOfSortBy) {
  TestLayouts layouts;
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID <= 2; },
                         [](APVendorRecord& v) { v.VendorName = v.VendorID == 1 ? "Zenith Supply" : "Alder Paving"; });
  struct Case {
    int sort;            // 1 "Vendor Name", 2 "Vendor ID"
    uint32_t first;      // the vendor of check 1001
  };
  const Case cases[] = {{1, 2}, {2, 1}};
  openingBalances();
  for (const Case& c : cases) {
    selected({.vendor = 1}, {{40000}});
    selected({.vendor = 2}, {{25000}});
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      s.choose("?LOC:VENDORSORT", c.sort);
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(1);   // posted
      s.press("?OKBUTTON");
    });
    CheckOptions();
    const std::string first = std::to_string(nextCheckNumber() - 2);   // the run's first check
    uint32_t payee = 0;
    for (const auto& p : payments())
      if (p.CheckNo.str() == first)
        for (const auto& i : all<APInvRecord>("APInv"))
          if (i.InvoiceID == p.InvoiceID) payee = i.VendorID;
    EXPECT_EQ(payee, c.first) << "check " << first << ", sort " << c.sort;
  }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// Checks moved one at a time between the two lists, the lower rows first, are listed again in the
// order of "Sort by" in the list they reach: the checks before the transfers, then the vendor's name
// or id, then the job, then the co-payee.
TEST_F(Printing, ChecksMovedEitherWayKeepTheOrderOfSortBy) {
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID <= 3; }, [](APVendorRecord& v) {
    v.VendorName = v.VendorID == 1 ? "Zenith Supply" : v.VendorID == 2 ? "Alder Paving" : "Mill Hardware";
  });
  selected({.vendor = 1}, {{30000, "J1"}});
  selected({.vendor = 1}, {{40000, "J2"}});
  pendingPayment(posted({.vendor = 1, .job = "J1"}, {{12000, "J1"}}), 12000, 0, 0, "", 0, /*co-payee*/ 3);
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 2}, {{8000}}, pay::Eft);
  struct Case {
    int sort;                         // 1 "Vendor Name", 2 "Vendor ID"
    std::vector<std::string> order;   // each listed check's vendor, job, co-payee and amount
  };
  const Case cases[] = {
      {1, {"2 Alder Paving///250.00", "1 Zenith Supply/J1//300.00", "1 Zenith Supply/J1/(3) Mill Hardware/120.00",
           "1 Zenith Supply/J2//400.00", "2 Alder Paving///80.00"}},
      {2, {"1 Zenith Supply/J1//300.00", "1 Zenith Supply/J1/(3) Mill Hardware/120.00", "1 Zenith Supply/J2//400.00",
           "2 Alder Paving///250.00", "2 Alder Paving///80.00"}},
  };
  // the rows the list shows (the second list shows four)
  auto listed = [](ui::Screen& s, const char* list) {
    std::vector<std::string> out;
    for (int r = 1; r <= int(s.rows(list).size()); ++r) {
      std::string amount = s.cell(list, r, 6);
      amount.erase(0, amount.find_first_not_of(' '));
      out.push_back(s.cell(list, r, 1) + " " + s.cell(list, r, 2) + "/" + s.cell(list, r, 3) + "/" + s.cell(list, r, 4) + "/" + amount);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      s.choose("?LOC:VENDORSORT", c.sort);
      s.check("?SEPARATECHECKSBYJOB", true);
      s.check("?SELECTVENDOR", true);
      EXPECT_EQ(listed(s, "?LIST1"), c.order);
      for (int n = int(s.rows("?LIST1").size()); n >= 1; --n) s.select("?LIST1", n).press("?ADD");
      EXPECT_TRUE(s.rows("?LIST1").empty());
      EXPECT_EQ(listed(s, "?LIST2"), std::vector<std::string>(c.order.begin(), c.order.begin() + 4)) << "chosen";
      for (int k = 0; k < int(c.order.size()) && !s.rows("?LIST2").empty(); ++k)
        s.select("?LIST2", int(s.rows("?LIST2").size())).press("?DELETE");
      EXPECT_TRUE(s.rows("?LIST2").empty());
      EXPECT_EQ(listed(s, "?LIST1"), c.order) << "given back";
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
  }
}

// The hand payments are listed by check number, and by vendor name or id once "Sort by" is chosen;
// a number of digits only, a 0 and a 9 among them, is shown as a check's ("Ck #609"), one with a
// letter as it was typed.
TEST_F(Printing, HandPaymentsFollowTheVendorSortOnceItIsChosen) {
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID <= 3; }, [](APVendorRecord& v) {
    v.VendorName = v.VendorID == 1 ? "Mill Hardware" : v.VendorID == 2 ? "Alder Paving" : "Zenith Supply";
  });
  const std::pair<uint32_t, const char*> checks[] = {{1, "609"}, {2, "777"}, {3, "555"}, {2, "D80"}};
  for (const auto& [vendor, number] : checks) paidByHandCheck(posted({.vendor = vendor}, {{10000}}), number);
  auto paidBy = [](ui::Screen& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= int(s.rows("?HANDCHECKLIST").size()); ++r) out.push_back(s.cell("?HANDCHECKLIST", r, 3));
    return out;
  };
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(paidBy(s), (std::vector<std::string>{"Ck #555", "Ck #609", "Ck #777", "D80"}));
    s.choose("?LOC:VENDORSORT", 2);   // "Vendor ID"
    EXPECT_EQ(paidBy(s), (std::vector<std::string>{"Ck #609", "Ck #777", "D80", "Ck #555"}));
    s.choose("?LOC:VENDORSORT", 1);   // "Vendor Name"
    EXPECT_EQ(paidBy(s), (std::vector<std::string>{"Ck #777", "D80", "Ck #609", "Ck #555"}));
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
}

// Hand checks 1001 and 1002 posted from the window: the next run is offered 1003, and a run whose
// numbers would reach a hand check still waiting (1004) stops before anything prints.
TEST_F(Printing, NumbersUsedByHandChecksAreNeverOfferedAgain) {
  TestLayouts layouts;
  auto handCheck = [&](const char* number) { paidByHandCheck(posted({.vendor = 2}, {{30000}}), number); };
  handCheck("1001");
  handCheck("1002");
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?OKBUTTON"), "&Post Hand Payments");
    drv.answer(1);   // "The hand payments were posted ..."
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1002"}));
  EXPECT_EQ(nextCheckNumber(), 1001) << "hand checks leave the account's stored number where it was";

  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 3}, {{25000}});
  handCheck("1004");
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1003");
    EXPECT_EQ(s.text("?HIGHESTNUMBER"), "Highest Check Number Needed: 1004");
    drv.answer(1);   // "Check Number Already Used"
    s.press("?OKBUTTON");
    EXPECT_EQ(s.title(), "Check Printing") << "nothing printed: the window stays";
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("message|Check Number Already Used|Check number 1004 of account 1000 is already used"));
  EXPECT_TRUE(all<APCHistRecord>("APCHist").empty());
}

// An EFT payment from an account whose bank is not complete: the message names the window where
// the bank is completed (Setup, Checking Accounts), which is on the menu; nothing prints.
TEST_F(Printing, AnIncompleteBankForEftNamesTheWindowThatCompletesIt) {
  TestLayouts layouts;
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  bool named = false;
  for (const auto& m : drv.shown())
    named |= m.rfind("message|Incomplete Checking Account Setup|Account 1000 has not been set up for|", 0) == 0 &&
             m.find("Complete the EFT setup through Setup, Checking|Accounts") != std::string::npos &&
             m.find("GL Account") == std::string::npos;
  EXPECT_TRUE(named);
  bool onMenu = false;
  for (const auto& p : twkap::exportedProcedures()) onMenu |= p.group == "&Setup" && p.caption == "&Checking Accounts";
  EXPECT_TRUE(onMenu);
  EXPECT_TRUE(all<APCHistRecord>("APCHist").empty());
}

// An EFT payment while the company has no ACH company id: refused before anything prints, naming
// where the id is entered, instead of at posting after the vouchers printed.
TEST_F(Printing, AnEftRunWithoutTheCompanysAchIdIsRefusedBeforePrinting) {
  TestLayouts layouts;
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ACHCompanyID = ""; });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?OKBUTTON");
    EXPECT_EQ(s.title(), "Check Printing") << "nothing printed: the window stays";
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(shownWith({"message|Incomplete ACH Setup|The company's ACH originator is not set up", "Company Settings, Banking tab"}))
      << ::testing::PrintToString(drv.shown());
  EXPECT_TRUE(all<APCHistRecord>("APCHist").empty());
}

// A transfer larger than the bank file's entry holds stops the run in the window before anything
// is asked or printed, naming the vendor and the amount: no paper prompt, nothing kept or posted.
TEST_F(Printing, ATransferTooLargeForTheBankFileStopsTheRunBeforeItPrints) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 3}, {{twkap::kAchEntryLimitCents + 1}}, pay::Eft);
  openingBalances();
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  const size_t ledger = all<GLTransRecord>("GLTrans").size();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?OKBUTTON");
    EXPECT_EQ(s.title(), "Check Printing") << "nothing printed: the window stays";
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  ASSERT_FALSE(drv.shown().empty());
  EXPECT_NE(drv.shown().front().find("The transfer of 100,000,000.00 to vendor 3 ("), std::string::npos)
      << "the first thing said: " << ::testing::PrintToString(drv.shown());
  EXPECT_TRUE(shownWith({"is larger than a bank file's entry holds (99,999,999.99 at most)"})) << ::testing::PrintToString(drv.shown());
  for (const auto& w : drv.opened()) EXPECT_EQ(w.find("Switch to"), std::string::npos) << "asked for paper: " << w;
  EXPECT_TRUE(all<APCHistRecord>("APCHist").empty()) << "no form kept as printed";
  EXPECT_EQ(all<GLTransRecord>("GLTrans").size(), ledger) << "nothing posted";
  for (const auto& p : payments()) EXPECT_NE(p.Posted, 1);
}

TEST_F(Printing, VouchersOnBlankPaperTakeTheirOwnNumbers) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) {
      EXPECT_TRUE(v.hidden("?VOUCHERNUMBER"));
      // blank paper shows the number and the address choice, check stock hides them again
      for (int paper : {2, 1, 2})
        for (const char* eq : {"?VOUCHERNUMBER", "?VOUCHERCOMPANYADDRESS"}) {
          v.choose("?VOUCHERPAPER", paper);
          EXPECT_EQ(v.hidden(eq), paper == 1) << eq << " paper " << paper;
        }
      v.type("?VOUCHERNUMBER", "0");
      v.press("?CONTINUE");   // a number is needed: the window stays
      EXPECT_EQ(v.title(), "Electronic Funds Transfer Vouchers");
      v.type("?VOUCHERNUMBER", "5001");
      EXPECT_FALSE(v.hidden("?VOUCHERCOMPANYADDRESS"));
      v.check("?VOUCHERCOMPANYADDRESS", true);
      v.press("?CONTINUE");
    });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(CheckRun().VoucherCompanyAddress) << "the vouchers print the company's address";
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "EFT5001"}));
  // each stored under its own kind and number
  std::set<std::string> captions;
  for (const auto& i : all<ImagesRecord>("Images")) captions.insert(i.Caption.str().substr(0, i.Caption.str().find(')') + 1));
  EXPECT_EQ(captions, (std::set<std::string>{"Check #1001, Vendor (1)", "Voucher #EFT5001, Vendor (3)"}));
  const auto accounts = all<GLMasterRecord>("GLMaster");
  for (const auto& g : accounts)
    if (g.Account.str() == "1000") {
      EXPECT_EQ(g.NextCheckNumber.value(), rt::Decimal(1002));
      EXPECT_EQ(g.NextVoucherNumber.value(), rt::Decimal(5002));
    }
  // The next run's vouchers are asked for anew: the window opens on check stock, whatever the last
  // run chose, and vouchers on check stock continue the check numbers. Vouchers printed on check
  // stock ask for plain paper again afterwards, though the run prints no check.
  selected({.vendor = 2}, {{3000}}, pay::Eft);
  const std::size_t opened = drv.opened().size();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) {
      EXPECT_EQ(v.control("?VOUCHERPAPER").value(), "Check");
      EXPECT_TRUE(v.hidden("?VOUCHERNUMBER"));
      v.press("?CONTINUE");
    });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  const auto titles = drv.opened();
  EXPECT_EQ(std::count(titles.begin() + long(opened), titles.end(), std::string("Switch to Plain Paper!")), 1)
      << "the vouchers on check stock: back to plain paper";
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "EFT5001", "EFT1002"}));
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

TEST_F(Printing, TheLaserPrintHeightIsKeptForLaserStocks) {
  selected({.vendor = 1}, {{40000}});
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.CheckFormat = "Magnetic"; });
  // each height chosen is stored by its code and shown again by its word the next time
  struct Height {
    const char* word;
    uint8_t code;
  };
  const Height heights[] = {{"Highest", 3}, {"Lower", 2}, {"Higher", 1}, {"Lowest", 4}, {"Normal", 0}};
  std::string shownBefore = "Normal";
  for (const Height& h : heights) {
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_FALSE(s.hidden("?PRINTHEIGHT"));
      EXPECT_EQ(s.text("?PRINTHEIGHT"), shownBefore);
      s.choose("?PRINTHEIGHT", h.word);
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    EXPECT_EQ(all<SystemsRecord>("Systems")[0].LaserPrintHeight, h.code) << h.word;
    shownBefore = h.word;
  }
  // a code on file that is none of the five heights shows the window's own "Normal"
  for (const uint8_t unknown : {uint8_t(5), uint8_t(200)}) {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.LaserPrintHeight = unknown; });
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_EQ(s.text("?PRINTHEIGHT"), "Normal") << int(unknown);
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
  }
  // the height belongs to the laser stocks; "Custom" prints no subcontract summary
  struct Format {
    const char* code;
    bool height, summary;
  };
  const Format formats[] = {{"9039L", true, true}, {"Magnetic-B", true, true}, {"9085", true, true},   {"9099(b)", true, true},
                            {"9209", true, true},   {"9020", false, true},       {"Custom", false, false}};
  for (const Format& f : formats) {
    update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [&](GLBankRecord& b) { b.CheckFormat = f.code; });
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_EQ(s.hidden("?PRINTHEIGHT"), !f.height) << f.code;
      EXPECT_EQ(s.disabled("?SEPARATECHECKSBYSUB"), !f.summary) << f.code;
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
  }
}

TEST_F(Printing, SpoiledChecksPrintAgainOnTheNextBlankForms) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  for (uint32_t v : {1u, 2u, 3u}) selected({.vendor = v}, {{10000 * v}});
  openingBalances();
  printWithReprint([&](ui::Screen& r) {
    EXPECT_EQ(r.rows("?LIST1").size(), 3u);
    // each number missing in turn: said, and the window stays
    for (const char* next : {"", "1010"}) {
      r.type("?NEXTBLANKCHECK", next);
      drv.answer(1);
      r.press("?REPRINT");
      EXPECT_EQ(r.title(), "Reprint Checks") << "next blank form \"" << next << "\"";
      ASSERT_FALSE(drv.shown().empty());
      EXPECT_EQ(drv.shown().back().rfind("message|Cannot Continue|In order to reprint a range of checks, you must enter both the number "
                                         "of the last check that printed properly and the number of the next available check in the "
                                         "printer.",
                                         0),
                0u)
          << drv.shown().back();
    }
    r.type("?LASTGOODCHECK", "1001");
    r.press("?REPRINT");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1010", "1011"}));
  EXPECT_EQ(nextCheckNumber(), 1012);
  // The check that printed properly the first time is stored too, with its own page.
  std::set<std::string> stored;
  for (const auto& i : all<ImagesRecord>("Images")) stored.insert(i.Caption.str().substr(0, i.Caption.str().find(',')));
  EXPECT_EQ(stored, (std::set<std::string>{"Check #1001", "Check #1010", "Check #1011"}));
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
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
    // a preview is asked nothing that only a run to be posted is asked: a check date outside the period
    s.type("?CHECKDATE", "1/01/2001");
    s.press("?PREVIEW");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
  EXPECT_EQ(nextCheckNumber(), 1001) << "a preview spends no number";
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 0) << "a preview keeps no copy";
}

// The choices ticked in the window are the ones the checks print with: separate checks by job, the
// subcontract summary on the stub, the job's number and name on a job invoice's line.
TEST_F(Printing, TheChecksPrintWithTheChoicesTicked) {
  const struct {
    bool byJob, bySub, jobInfo;
  } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
  selected({.vendor = 1}, {{40000}});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.byJob) + std::to_string(c.bySub) + std::to_string(c.jobInfo));
    TestLayouts layouts;
    bool printed = false;
    registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
      printed = true;
      EXPECT_EQ(call.run.SeparateChecksByJob, c.byJob);
      EXPECT_EQ(call.run.SeparateChecksBySub, c.bySub);
      EXPECT_EQ(call.run.IncludeJobInfo, c.jobInfo);
      return testLayout(call);
    });
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      s.check("?SEPARATECHECKSBYJOB", c.byJob);
      s.check("?SEPARATECHECKSBYSUB", c.bySub);
      s.check("?INCLUDEJOBINFO", c.jobInfo);
      drv.answer(1);   // "The checks were previewed ..."
      s.press("?PREVIEW");
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    EXPECT_TRUE(printed) << "the preview printed the run";
  }
}

TEST_F(Printing, AUserWithoutThePostingRightPrintsNothing) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  UserID = "NOP";
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);   // "Access Denied"
    s.press("?OKBUTTON");
    // A second window of the same program is refused; the first stays as it is.
    drv.answer(1);
    CheckOptions();
    EXPECT_EQ(s.rows("?LIST1").size(), 1u);
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("Access Denied"));
  EXPECT_TRUE(wasShown("already open"));
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
}

TEST_F(Printing, ACompanyWhoseLedgersDisagreePrintsNoChecks) {
  std::vector<std::string> printed;
  registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
    printed.push_back(call.pdfFile);
    return testLayout(call);
  });
  // written by hand: the invoice's posting keeps the vendor's balance and ledger with it, so no
  // routine leaves a vendor whose balance says nothing is owed
  selected({.vendor = 1, .byHand = true}, {{40000}});
  bool toldOnPreview = true;
  std::size_t previewed = 0;
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);         // "The checks were previewed"
    s.press("?PREVIEW");   // a preview is no run: the ledgers are checked when the run prints
    previewed = printed.size();
    toldOnPreview = false;
    for (const auto& m : shown) toldOnPreview |= m.title == "Data Integrity";
    s.press("?OKBUTTON");   // the suite's integrity check tells the user
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  unregisterCheckLayout("PrintAP9020");
  EXPECT_EQ(previewed, 1u);
  EXPECT_EQ(printed.size(), previewed) << "nothing printed";
  bool told = false;
  for (const auto& m : shown) told |= m.title == "Data Integrity";
  EXPECT_TRUE(told);
  EXPECT_FALSE(toldOnPreview);
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
}

TEST_F(Printing, AFuturePeriodMayBecomeTheCurrentOne) {
  TestLayouts layouts;
  GLFiscalRecord next;
  next.FiscalPeriod = 3;
  next.Label = "2027";
  next.Status = "O";
  next.StartDate = rt::date(1, 1, 2026);   // the check date lies in it
  next.EndDate = rt::date(12, 31, 2027);
  put("GLFiscal", next);
  // the company's current period is made where its periods are kept: Setup, Fiscal Periods
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  drv.onOpen("Fiscal Periods", [&](ui::Screen& s) {
    const auto rows = s.rows("?Browse:1");
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r][0] == "1") s.select("?Browse:1", int(r) + 1);
    s.press("?MakeCurrent");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 6), "Current");
    s.press("?Close");
  });
  twkap::FiscalPeriods();
  twkap::setup::setSetupRight(nullptr);
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].CurrentFP.value(), rt::Decimal(1));
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?POSTINGFP"), "1");
    s.type("?POSTINGFP", "3");
    s.type("?CHECKDATE", "1/01/2026");   // the new period's first day: within it, nothing is asked
    drv.answer(1);   // "Future Fiscal Period": Yes
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  const SystemsRecord sys = all<SystemsRecord>("Systems")[0];
  EXPECT_EQ(sys.CurrentFP.value(), rt::Decimal(3));
  EXPECT_EQ(sys.CurrentFPLabel.str(), "2027");
  for (const auto& p : payments()) EXPECT_EQ(p.FPPosted, 3);
  // the next opening offers the new current period, not the first on file
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?POSTINGFP"), "3");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
}

// A company with no current period yet (its periods kept by another program): the period the run
// posts to is offered as the current one.
TEST_F(Printing, WithNoCurrentPeriodTheChosenPeriodMayBecomeTheCurrentOne) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.CurrentFP = 0;
    s.CurrentFPLabel = "";
  });
  ASSERT_EQ(all<SystemsRecord>("Systems").size(), 1u);
  ASSERT_EQ(all<SystemsRecord>("Systems")[0].CurrentFP.value(), rt::Decimal());
  // the company's periods (made by the fixture) described
  update<GLFiscalRecord>("GLFiscal", [](GLFiscalRecord&) { return true; }, [](GLFiscalRecord& f) {
    f.Description = "Period " + std::to_string((long long)f.FiscalPeriod.value().scaledTo(0)) + " of the books";
  });
  // the period proposed is the one the check date falls in, shown with its own description
  std::string held, description;
  for (const auto& f : all<GLFiscalRecord>("GLFiscal"))
    if (f.StartDate <= rt::today() && rt::today() <= f.EndDate) {
      held = std::to_string((long long)f.FiscalPeriod.value().scaledTo(0));
      description = rt::clip(f.Description.str());
    }
  ASSERT_FALSE(held.empty());
  ASSERT_FALSE(description.empty());
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(rt::clip(rt::left(s.text("?POSTINGFP"))), held);
    EXPECT_EQ(s.text("?POSTINGFPDESC"), description);
    s.type("?POSTINGFP", "1");
    drv.answerEnter();   // "Future Fiscal Period": Yes, its default
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("A future Fiscal Period (1 - 2026) was selected."));
  const SystemsRecord sys = all<SystemsRecord>("Systems")[0];
  EXPECT_EQ(sys.CurrentFP.value(), rt::Decimal(1));
  EXPECT_EQ(sys.CurrentFPLabel.str(), "2026");
  for (const auto& p : payments()) EXPECT_EQ(p.FPPosted, 1);
}

// Without a current period the window offers the period the check date falls in, else the first
// period on file, each with its own description.
TEST_F(Printing, WithNoCurrentPeriodThePeriodOfTheCheckDateElseTheFirstIsOffered) {
  selected({.vendor = 1}, {{40000}});
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.CurrentFP = 0;
    s.CurrentFPLabel = "";
  });
  const struct {
    long long holdsToday;   // the period the check date falls in; 0: none
    const char* offered;
  } cases[] = {{2, "2"}, {0, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holdsToday);
    update<GLFiscalRecord>("GLFiscal", [](GLFiscalRecord&) { return true; }, [&](GLFiscalRecord& f) {
      const long long n = f.FiscalPeriod.value().scaledTo(0);
      f.StartDate = n == c.holdsToday ? rt::today() - 10 : rt::date(1, 1, int(2000 + n));
      f.EndDate = n == c.holdsToday ? rt::today() + 10 : rt::date(12, 31, int(2000 + n));
      f.Description = "Period " + std::to_string(n);
    });
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_EQ(rt::clip(rt::left(s.text("?POSTINGFP"))), c.offered);
      EXPECT_EQ(s.text("?POSTINGFPDESC").rfind(std::string("Period ") + c.offered, 0), 0u)
          << "the number and its description one period's: " << s.text("?POSTINGFPDESC");
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
  }
}

TEST_F(Printing, APostedCheckNumberIsQuestioned) {
  paidByCheck(1, 2, 5000, "1001");   // hand check 1001 of account 1000, posted
  selected({.vendor = 1}, {{40000}});
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(2);   // "Duplicate Check Number Warning": No
    s.type("?FIRSTCHECK", "1001");
    EXPECT_EQ(s.text("?FIRSTCHECK"), "0");
    drv.answer(1);   // Yes
    s.type("?FIRSTCHECK", "1001");
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001");
    s.type("?FIRSTCHECK", "1002");   // not posted: no question
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(shownWith({"Duplicate Check Number Warning"}), 2);
}

// On blank check stock a check number too long for the MICR line's check number field is refused
// before anything prints: the message names the check and where to mend it, and the run is undone
// (the payments stay pending, nothing is posted).
TEST_F(Printing, ACheckNumberTooLongForTheMicrLineIsRefusedBeforePrinting) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "Magnetic"; });
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    s.type("?FIRSTCHECK", "12345678901");
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // the refusal
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(shownWith({"Check 12345678901 is not printed", "at most 10 digits"}), 1);
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, 0);
    EXPECT_EQ(p.CheckNo.str(), "");
  }
  EXPECT_EQ(nextCheckNumber(), 1001);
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

// "Make Bank File Again" as the user works it, each row after the last on one posted run of two
// transfers: a journal that is no number is refused; a journal without a posted run says why no
// file was made; a second file of the journal and a bank account changed since are each asked about
// first, and No makes nothing; a transfer voided since is named and left out of the file made.
TEST_F(Printing, MakeBankFileAgainAsksBeforeItMakesASecondFile) {
  RunCompletion run;
  ASSERT_NO_FATAL_FAILURE(postTransfers(run));
  ASSERT_FALSE(run.achFile.empty());
  const std::string j = std::to_string(run.journalNo), none = std::to_string(run.journalNo + 50);
  struct Case {
    const char* name;
    std::function<void()> since;   // what changed since the run
    std::string typed;             // the journal typed ("": the one proposed)
    std::vector<int> answers;      // every message's answer, in order
    bool made;                     // a file of the journal made
    std::string says;              // how the last message begins
  };
  const Case cases[] = {
      {"a journal that is no number", [] {}, "0", {1}, false,
       "message|Make Bank File Again|Type the journal number of a posted check run (the posting register lists it)."},
      {"a journal without a posted run", [] {}, none, {1}, false,
       "message|Make Bank File Again|The bank file of journal " + none + " could not be made: "},
      {"a file made before, No", [] {}, "", {2}, false,
       "message|Bank File Made Before|A bank file of journal " + j + " was made before:|    " + run.achFile},
      {"a transfer voided since, Yes",
       [&] {
         queueListedVoid(2, pay::voidableChecks(2).at(0).checkNumber, "R");
         ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
       },
       "", {1, 1}, true, "message|Make Bank File Again|The bank file of journal " + j + " is "},
      {"an account changed since, No",
       [&] { update<PRDDepRecord>("PRDDep", [](PRDDepRecord& d) { return d.VendorID == 3; }, [](PRDDepRecord& d) { d.Account = "99887766"; }); },
       "", {1, 2}, false,
       "message|Bank Account Changed|The bank accounts of journal " + j + " are not all as the vendors' EFT Settings name them now:|    Vendor 3 ("},
      {"an account changed since, Yes", [] {}, "", {1, 1, 1}, true, "message|Make Bank File Again|The bank file of journal " + j + " is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.since();
    const std::vector<std::string> before = twkap::bankFilesOfJournal(run.journalNo);
    drv.onOpen("Make Bank File Again", [&](ui::Screen& s) {
      EXPECT_EQ(s.text("?Journal"), j) << "the last run with a bank file is proposed";
      if (!c.typed.empty()) s.type("?Journal", c.typed);
      for (const int a : c.answers) drv.answer(a);
      s.press("?OK");
      EXPECT_EQ(s.open(), !c.made) << "a file made closes the window";
      if (s.open()) s.press("?Cancel");
    });
    APRemakeBankFile();
    ASSERT_FALSE(drv.shown().empty());
    const std::string said = drv.shown().back();
    EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
    const std::vector<std::string> after = twkap::bankFilesOfJournal(run.journalNo);
    if (c.made) {
      // the file made, named, and the transfer voided since named as left out of it
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(said.rfind(c.says + after.back() + ".||These payments were voided since the run and are not in the file:|    ", 0), 0u)
          << said;
      EXPECT_NE(said.find("of vendor 2"), std::string::npos) << said;
    } else {
      EXPECT_EQ(after, before) << "no file made";
    }
  }
}

}  // namespace
}  // namespace checks_test
