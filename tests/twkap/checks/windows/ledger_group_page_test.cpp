// The printed check of a ledger transaction group on the 9020 stock: payee, amount, amount in words
// and the stub's lines where the stock has them, read back from the check's own PDF; the lines past
// the stub on its continuation page.
#include <filesystem>
#include <cmath>
#include <functional>
#include <regex>
#include <sstream>

#include "command.h"
#include "rt/datetime.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/checks/windows/ledger_group_print.h"
#include "twkap/setup/ledger_checks.h"
#include "ui/services.h"
#include "window_fixture.h"

namespace checks_test {
namespace {

struct Word {
  int page;
  double x, y;   // top-left corner, mils from the page's top-left corner
  std::string text;
};

std::vector<Word> pdfWords(const std::string& pdf) {
  const std::string html = twk_test::commandOutput("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> out;
  int page = 0;
  std::regex pageRe("<page "), wordRe(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  std::istringstream in(html);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, pageRe)) ++page;
    std::smatch m;
    if (std::regex_search(line, m, wordRe)) out.push_back({page, std::stod(m[1]) * 1000 / 72, std::stod(m[2]) * 1000 / 72, m[3]});
  }
  return out;
}

std::vector<const Word*> wordsOf(const std::vector<Word>& words, int page, const std::string& text) {
  std::vector<const Word*> out;
  for (const auto& w : words)
    if (w.page == page && w.text == text) out.push_back(&w);
  return out;
}

// The real 9020 layout as the library registered it, taken before any test runs: a test of this
// program may stand its own layout in for it.
CheckLayout realLayout(const char* name) {
  const CheckLayout* real = findCheckLayout(name);
  return real ? *real : CheckLayout{};
}
const CheckLayout kReal9020 = realLayout("PrintAP9020"), kRealSheet = realLayout("PrintAPCheckContinuation");

class LedgerGroupPage : public CheckWindows {
 protected:
  void SetUp() override {
    CheckWindows::SetUp();
    ASSERT_TRUE(kReal9020 && kRealSheet);
    registerCheckLayout("PrintAP9020", kReal9020);
    registerCheckLayout("PrintAPCheckContinuation", kRealSheet);
    twkap::setup::setSetupRight([](const std::string& u) { return u == "ANN"; });
  }
  void TearDown() override {
    twkap::setup::setSetupRight(nullptr);
    CheckWindows::TearDown();
  }
  // Check 7001 of account 1000 to Hill Water Board, with `count` lines of 10.00 to 10.00 + count-1
  // cents, the oldest first ("Item 1" ...), and one line of the ledger's own (with a reference).
  uint32_t group(int count, const char* number = "7001") {
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.CheckingAccount = "1000";
    g.CheckNo = number;
    g.CheckDate = kToday;
    g.PayeeName = "Hill Water Board";
    g.Address1 = "12 Reservoir Road";
    g.PayeeID3 = 33;
    EXPECT_EQ(twkap::setup::saveLedgerGroup(g, true), "");
    for (int k = 1; k <= count + 1; ++k) {
      db::Buffer<GLTransBRecord> b("GLTransB");
      b.GroupID = g.RecordID;
      b.TransDate = kToday - 40 + k;
      b.Reference = k > count ? "JE-1" : "";
      b.Description = k > count ? "Ledger" : "Item " + std::to_string(k);
      b.Amount = centsAmount(k > count ? 500000 : 1000 + k - 1);
      EXPECT_EQ(twkap::setup::saveLedgerLine(b, true), "");
    }
    return g.RecordID;
  }
};

TEST_F(LedgerGroupPage, TheCheckPrintsPayeeAmountWordsAndStubLinesWhereTheStockHasThem) {
  const uint32_t id = group(2);   // 10.00 + 10.01
  CheckRunState run;
  run.CheckingAccount = "1000";
  run.CheckDate = kToday;
  const DispatchResult r = PRINTAPCHECKS(run, BuildMode::LedgerGroup, id, Output::PdfOnly, {});
  ASSERT_TRUE(r.completed) << r.problem;
  ASSERT_EQ(run.CheckPdfQueue.size(), 1u);
  EXPECT_EQ(run.CheckPdfQueue[0].checkNo, "7001");
  const auto words = pdfWords(run.CheckPdfQueue[0].fileName);
  // The 9020 stock: the stub at the top, the face 3333 down; the detail area starts at (250, 10).
  auto expectAt = [&](const std::string& text, double x, double y) {
    const auto found = wordsOf(words, 1, text);
    ASSERT_FALSE(found.empty()) << "no \"" << text << "\" on the check";
    const Word* best = *std::min_element(found.begin(), found.end(), [&](const Word* a, const Word* b) {
      return std::hypot(a->x - x, a->y - y) < std::hypot(b->x - x, b->y - y);
    });
    EXPECT_NEAR(best->x, x, 25) << text;
    EXPECT_NEAR(best->y, y, 60) << text;
  };
  expectAt("Hill", 250 + 698, 10 + 3333 + 1927);    // the payee
  expectAt("Twenty", 250 + 698, 10 + 3333 + 1229);  // the amount in words
  EXPECT_FALSE(wordsOf(words, 1, "$20.01").empty() && wordsOf(words, 1, "*****20.01").empty()) << "the amount on the face";
  // Two stub lines, "n/a" in the invoice column, one under the other, each with its description
  // and amount on its own row.
  const auto na = wordsOf(words, 1, "n/a");
  ASSERT_EQ(na.size(), 2u);
  expectAt("n/a", 250, 10 + 552);
  EXPECT_GT(na[1]->y - na[0]->y, 100) << "each line on a row of its own";
  for (int k = 0; k < 2; ++k) {
    const auto item = wordsOf(words, 1, std::to_string(k + 1));
    bool onRow = false;
    for (const Word* w : item) onRow = onRow || std::fabs(w->y - na[size_t(k)]->y) < 40;
    EXPECT_TRUE(onRow) << "Item " << k + 1 << " on the row of its n/a";
    const auto amount = wordsOf(words, 1, k == 0 ? "$10.00" : "$10.01");
    ASSERT_FALSE(amount.empty()) << k << [&] {
      std::string d;
      for (const auto& w : words)
        if (w.page == 1 && std::fabs(w.y - na[size_t(k)]->y) < 40) d += " [" + w.text + "]";
      return d;
    }();
    EXPECT_NEAR(amount.back()->y, na[size_t(k)]->y, 40) << k;
  }
  EXPECT_TRUE(wordsOf(words, 1, "Ledger").empty()) << "the ledger's own line is not on the check";
  deleteRunFiles(run);
}

// A check number written with leading zeros names its file without them.
TEST_F(LedgerGroupPage, ACheckNumberWithLeadingZerosNamesItsFileWithoutThem) {
  const uint32_t id = group(1, "007001");
  CheckRunState run;
  run.CheckingAccount = "1000";
  run.CheckDate = kToday;
  const DispatchResult r = PRINTAPCHECKS(run, BuildMode::LedgerGroup, id, Output::PdfOnly, {});
  ASSERT_TRUE(r.completed) << r.problem;
  ASSERT_EQ(run.CheckPdfQueue.size(), 1u);
  EXPECT_EQ(std::filesystem::path(run.CheckPdfQueue[0].fileName).filename().string(), "Check #7001.pdf");
  EXPECT_TRUE(std::filesystem::exists(run.CheckPdfQueue[0].fileName));
  deleteRunFiles(run);
}

TEST_F(LedgerGroupPage, TheLinesPastTheStubPrintOnTheContinuationPageOfTheCheck) {
  const uint32_t id = group(18);   // the 9020 stub holds 15
  CheckRunState run;
  run.CheckingAccount = "1000";
  run.CheckDate = kToday;
  ASSERT_TRUE(PRINTAPCHECKS(run, BuildMode::LedgerGroup, id, Output::PdfOnly, {}).completed);
  ASSERT_EQ(run.ContinuationQueue.size(), 3u);
  ASSERT_TRUE(printContinuation(run, Output::PdfOnly).completed);
  const auto words = pdfWords(run.CheckPdfQueue.at(0).fileName);
  EXPECT_EQ(wordsOf(words, 1, "n/a").size(), 15u);
  int onSheet = 0;
  for (const auto& w : words) onSheet += w.page == 2 && (w.text == "16" || w.text == "17" || w.text == "18");
  EXPECT_EQ(onSheet, 3) << "lines 16 to 18 on the check's continuation page";
  deleteRunFiles(run);
}

// A single check whose print dialog the user cancels says so, and nothing of it is kept: no kept
// copy, no check number spent. Printed on the account's real layout, as a check
// of a ledger check group and as an instant check; a group's check with lines past its stub whose
// continuation sheet is cancelled is not kept either; and PRINTAPCHECKS by name tells the user, and
// prints only the ledger group's check.
TEST_F(LedgerGroupPage, ACheckWhosePrintDialogIsCancelledIsToldCancelledAndNothingIsKept) {
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });  // who may print instant checks
  const uint32_t id = group(1), longId = group(18, "7002");   // the 9020 stub holds 15
  APInvRecord inv;
  inv.InvoiceID = 77;
  inv.VendorID = 1;
  inv.Type = "T";
  inv.InvoiceNo = "INV-77";
  inv.CheckNo = "300";
  inv.PaidDate = kToday;
  inv.ApprovedAmount = centsAmount(10000);
  const std::string sheetPdf = (std::filesystem::temp_directory_path() / ("twk-group-sheet-" + std::to_string(::getpid()) + ".pdf")).string();
  // PRINTAPCHECKS by name as the ledger's window calls it: what it told the user ("" when nothing)
  auto byName = [&](int mode, uint32_t group) {
    AccountField = "1000";
    DecimalVariable = rt::Decimal(mode);
    ReportFilter = std::to_string(group);
    const uint8_t preview = PreviewChecks;
    PreviewChecks = 0;   // to the printer, through its print dialog
    const size_t before = drv.shown().size();
    twkap::PRINTAPCHECKS();
    PreviewChecks = preview;
    std::string said;
    for (size_t k = before; k < drv.shown().size(); ++k)
      if (drv.shown()[k].rfind("message|Print Check|", 0) == 0) said = drv.shown()[k].substr(std::string("message|Print Check|").size());
    return said;
  };
  const struct {
    const char* name;
    std::function<std::string()> print;
    const char* says;
    std::vector<std::string> printers = {""};   // the print dialogs' answers, in order ("": cancelled)
    bool paperPrompts = false;                  // the check stock and plain paper asked for
    bool told = false;                          // the user is told in a message
  } cases[] = {
      {"a ledger group's check", [&] { return printLedgerGroupCheck(id, "1000", Output::Printer, {}); }, "The check was cancelled."},
      {"an instant check", [&] { return printInstantCheck(inv, {}, "1000", 1, Output::Printer); }, "The instant check was cancelled."},
      // the check stock not put in: nothing printed (to a file either)
      {"a ledger group's check, the check stock not put in",
       [&] {
         DispatchDialogs d;
         d.swapPaper = [](CheckRunState&) { return false; };
         return printLedgerGroupCheck(id, "1000", Output::PdfOnly, d);
       },
       "The check was cancelled.", {}},
      // a check cancelled asks nothing of its continuation sheet
      {"a ledger group's check with lines past the stub", [&] { return printLedgerGroupCheck(longId, "1000", Output::Printer, {}); },
       "The check was cancelled."},
      {"a ledger group's check printed, its continuation sheet cancelled",
       [&] { return printLedgerGroupCheck(longId, "1000", Output::Printer, {}); }, "The continuation sheet was cancelled.",
       {"PDF:" + sheetPdf, ""}},
      {"a ledger group's check by name", [&] { return byName(2, id); }, "The check was cancelled.", {""}, true, true},
      // the check run, the alignment sample and the instant check print from their own windows
      {"another kind of check by name", [&] { return byName(1, id); }, "", {}},
  };
  const std::string printer = ui::currentPrinter();
  ui::setCurrentPrinter("");   // the print dialog asks where the check goes
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t next = nextCheckNumber();
    if (c.paperPrompts) drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    for (const std::string& answer : c.printers) {
      drv.onOpen("Printing Report", [](ui::Screen&) {});   // the pass's progress window
      drv.answerPrinter(answer);
      if (!answer.empty()) drv.onOpen("Generating Report", [](ui::Screen&) {});   // the printed pages
    }
    if (c.paperPrompts) drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    if (c.told) drv.answer(1);
    EXPECT_EQ(c.print(), c.says);
    EXPECT_EQ(count<APCHistRecord>("APCHist"), 0) << "no kept copy";
    EXPECT_EQ(nextCheckNumber(), next) << "no check number spent";
  }
  ui::setCurrentPrinter(printer);
  std::filesystem::remove(sheetPdf);
  AccountField = "";
  DecimalVariable = rt::Decimal();
  ReportFilter = "";
}

}  // namespace
}  // namespace checks_test
