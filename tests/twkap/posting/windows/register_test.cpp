// The posting register after a posting: reached from the host's menu, previewed to PDF.
#include "command.h"
#include "fixture.h"
#include "twkap/windows/exports.h"
#include "twkap/posting/windows/posting_register.h"
#include "twkap/posting/posting_register_rows.h"
#include "ui/driver.h"
#include "report/report.h"
#include "report/pagefile.h"
#include "rt/picture.h"
#include "rt/text.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace posting_test {
namespace {

TEST_F(PostingCompany, TheRegisterOfTheLastPostingIsOnTheReportsMenuAndPrints) {
  bool offered = false;
  for (const auto& p : exportedProcedures())
    offered |= p.group == "&Reports" && p.caption == "&Posting Register" && p.name == "PostingRegister";
  EXPECT_TRUE(offered);

  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 12345}});
  invoice(1, 2, {{"Job", "", 2500, "J1", "100M"}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  CompanyName = "Quarry Road Builders";
  DataPath = dir_.string();
  GLO.PrintPreview = 1;
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile((dir_ / "Register.pdf").string());
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("&No"));
  // the texts placed on the page, by their height and then their column
  std::map<int32_t, std::map<int32_t, std::string>> placed;
  report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
    placed.clear();
    EXPECT_EQ(files.size(), 1u);
    for (const auto& f : files)
      for (const auto& r : report::readPage(f).records)
        if (r.kind == report::RecordKind::Text && !rt::clip(r.text).empty()) placed[r.y][r.x] = rt::clip(rt::left(r.text));
  });
  PostingRegister();
  report::setPageObserver({});
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, 1);
  const std::string text = twk_test::pdfText((dir_ / "Register.pdf").string());
  for (const char* want : {"Posting Register", "Journal 100", "Posted invoice batches: 2 item(s)", "A/P invoice INV-1",
                           "5100", "5000", "2000", "123.45", "Total of journal 100: 4 lines", "148.45", "Page 1 of 1"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // landscape, its columns across the width: the page is wider than it is high
  std::istringstream info(twk_test::commandOutput("pdfinfo '" + (dir_ / "Register.pdf").string() + "'"));
  double width = 0, height = 0;
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
  EXPECT_GT(width, height) << width << " x " << height;
  // Each row of the journal on a line of its own, in the columns of its heading: the date, account,
  // source, vendor and description, the amount under Debit or Credit as the row is; the totals
  // under their columns.
  std::map<std::string, int32_t> at;   // each heading's place
  int32_t headings = 0;
  for (const auto& [y, line] : placed)
    for (const auto& [x, t] : line)
      if (t == "Account") headings = y;
  ASSERT_NE(headings, 0);
  for (const auto& [x, t] : placed[headings]) at[t] = x;
  using Line = std::map<int32_t, std::string>;   // by column
  const std::string day = rt::clip(rt::left(rt::format(static_cast<long long>(kToday), "@d2")));
  auto row = [&](const char* account, const char* vendor, const char* invoice, const char* debit, const char* credit) {
    Line l{{at["Date"], day}, {at["Account"], account}, {at["Src"], "A/P"}, {at["Vendor"], vendor}, {at["Description"], invoice}};
    l[at[*debit ? "Debit" : "Credit"]] = *debit ? debit : credit;
    return l;
  };
  const std::vector<Line> want = {
      row("5100", "1", "A/P invoice INV-1", "123.45", ""),
      row("2000", "1", "A/P invoice INV-1", "", "123.45"),
      row("5000", "2", "A/P invoice INV-2", "25.00", ""),
      row("2000", "2", "A/P invoice INV-2", "", "25.00"),
      {{at["Account"], "Total of journal 100: 4 lines"}, {at["Debit"], "148.45"}, {at["Credit"], "148.45"}},
  };
  std::vector<Line> printed;
  for (const auto& [y, line] : placed)
    if (y > headings && line.count(at["Account"])) printed.push_back(line);
  EXPECT_EQ(printed, want);
}

// The register of a journal holds that journal's rows alone, their totals and the trail of the
// posting that wrote it: with no journal named the company's last posting, with one named that
// journal, however many postings came after it.
TEST_F(PostingCompany, TheRegisterOfAJournalHoldsItsOwnRowsAndTrail) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 12345}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  batch(2);
  invoice(2, 2, {{"G/L Account", "5100", 2500}});
  invoice(2, 3, {{"G/L Account", "5100", 700}});
  TagQue.free();
  tag(2);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  struct Case {
    int32_t asked;                    // the journal named (0: none)
    int32_t journal;
    std::vector<std::string> rows;    // account, D/C and amount of each row, in order
    long long debits, credits;
    const char* trail;                // in the posting's log line
  };
  const Case cases[] = {
      {0, 101, {"5100 D 2500", "2000 C 2500", "5100 D 700", "2000 C 700"}, 3200, 3200, "Posted invoice batches: 2 item(s), journal 101,"},
      {101, 101, {"5100 D 2500", "2000 C 2500", "5100 D 700", "2000 C 700"}, 3200, 3200, "Posted invoice batches: 2 item(s), journal 101,"},
      {100, 100, {"5100 D 12345", "2000 C 12345"}, 12345, 12345, "Posted invoice batches: 1 item(s), journal 100,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    RegisterRows r(c.asked);
    EXPECT_EQ(r.journal(), c.journal);
    EXPECT_NE(r.logText().find(c.trail), std::string::npos) << r.logText();
    ASSERT_TRUE(r.open());
    std::vector<std::string> rows;
    RegisterRows::Read read;
    while ((read = r.next()) == RegisterRows::Read::Row)
      rows.push_back(rt::clip(r.row().Account.str()) + " " + r.row().DebitCredit.str() + " " + std::to_string(cents(r.row().Amount)));
    r.close();
    EXPECT_EQ(read, RegisterRows::Read::End);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(r.lines(), long(c.rows.size()));
    EXPECT_EQ(r.debits(), c.debits);
    EXPECT_EQ(r.credits(), c.credits);
  }
}

}  // namespace
}  // namespace posting_test
