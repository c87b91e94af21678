// The void list over the check voids a selection picks out: blank, posted, by check number, a
// selection that cannot be read, an empty file, and the menu's list of the checks waiting to be
// voided.
#include <cmath>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "command.h"
#include "fixture.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/driver.h"
#include "offscreen.h"
#include "rt/picture.h"

namespace payments_test {
namespace {

class VoidList : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    ReportFilter = "";
    // hand checks 7002, 7001 and 8001 of vendor 1, posted, queued for voiding in that order through
    // the check void rules; the void of 7002 posted before the others are queued; 8001 written three
    // days before the others
    const struct {
      const char* check;
      long long amount;
      int32_t date;
    } checks[] = {{"7002", 20000, kToday}, {"7001", 10000, kToday}, {"8001", 30000, kToday - 3}};
    for (size_t k = 0; k < std::size(checks); ++k) paidByCheck(uint16_t(k + 1), 1, checks[k].amount, checks[k].check, checks[k].date);
    queue("7002");
    const PostingResult posted = pay::postCheckVoids(script, 0);
    ASSERT_TRUE(posted.posted) << posted.problem;
    queue("7001");
    queue("8001");
  }
  static void queue(const std::string& check) {
    for (pay::CheckVoid v : pay::voidableChecks(1))
      if (v.checkNumber == check) {
        v.method = "V";
        std::string why;
        EXPECT_TRUE(pay::queueCheckVoid(v, &why)) << why;
        return;
      }
    ADD_FAILURE() << "check " << check << " cannot be voided";
  }
  // Runs the list and exports what it printed: the check numbers in printed order; "" when
  // nothing was printed (the nothing-to-print note is answered).
  std::string run(void (*list)(), bool printsSomething = true) {
    const std::string file = (dir_ / "voids.txt").string();
    std::filesystem::remove(file);
    ui::Driver drv;
    drv.answer(std::string("&Yes"));   // "Do you wish to PREVIEW this Report?"
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    if (printsSomething) drv.answer(std::string("Export This Report")).answerFile(file);
    else drv.answer(1);
    list();
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    noted_ = drv.shown();
    std::ifstream in(file);
    std::string line, checks;
    total_.clear();
    exported_.clear();
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      exported_.push_back(line);
      if (line.find(" check(s) listed") != std::string::npos) total_ = line;
      for (const char* c : {"7001", "7002", "8001"})
        if (line.rfind(c, 0) == 0) checks += (checks.empty() ? "" : " ") + std::string(c);
    }
    return checks;
  }
  bool noted(const std::string& part) const {
    for (const auto& s : noted_)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
  bool warned(const std::string& title) const {
    for (const auto& m : shown)
      if (m.title == title) return true;
    return false;
  }
  std::vector<std::string> noted_;
  std::string total_;   // the exported line of the count and the total, as printed
  std::vector<std::string> exported_;   // every exported line
};

TEST_F(VoidList, TheSelectionPicksTheVoidsPrinted) {
  struct Case {
    const char* filter;
    const char* printed;   // check numbers in record order; "" nothing printed
    bool refused;          // warning 36: the selection is ignored
  };
  for (const Case& c : {Case{"", "7002 7001 8001", false},
                        Case{"APVD:Posted = 1", "7002", false},
                        Case{"APVD:CheckNumber = '8001'", "8001", false},
                        Case{"APVD:Posted = 0 AND APVD:CheckNumber >= '8000'", "8001", false},
                        Case{"APVD:CheckNumber = '9999'", "", false},
                        Case{"APVD:Posted = = 1", "7002 7001 8001", true},
                        Case{"APVD:NoSuchField = 1", "7002 7001 8001", true}}) {
    SCOPED_TRACE(c.filter);
    shown.clear();
    ReportFilter = c.filter;
    ui::GlobalResponse = 0;
    EXPECT_EQ(run(PostAPVoid, *c.printed), c.printed);
    EXPECT_EQ(ui::GlobalResponse, *c.printed ? 1 : 2);
    // with nothing to list, the report texts' own note
    EXPECT_EQ(noted("Nothing to Preview."), !*c.printed);
    EXPECT_FALSE(noted("Your Limits have excluded"));
    EXPECT_TRUE(noted("message|Preview|Do you wish to PREVIEW this Report?"));
    EXPECT_EQ(warned("View Open Error"), c.refused);
    EXPECT_FALSE(warned("Record Retrieval Error"));
  }
}

// The widest texts: the method of voids that put their invoices in a batch, a long vendor name, the
// largest amounts. Each prints whole in its own column; no word runs over another.
TEST_F(VoidList, TheWidestMethodNameAndAmountPrintWholeInTheirColumns) {
  vendor(1, [](APVendorRecord& v) { v.VendorName = "Wolverhampton Aggregate & Heavy Excavation Contractors"; });
  // the longest check number, paid and queued; every waiting void changed to put its invoices in a
  // batch
  paidByCheck(4, 1, 40000, "123456789012345");
  queue("123456789012345");
  for (const auto& q : all<APVoidRecord>("APVoid")) {
    if (q.Posted) continue;
    std::string why;
    EXPECT_TRUE(pay::changeCheckVoid(q.RecordID, "B", q.VoidReason.str(), &why)) << why;
    // The largest amount the void file holds, written by hand: no posting carries a check that
    // large (the vendor's payment totals would pass what they hold).
    db::Buffer<APVoidRecord> b("APVoid");
    db::Access<APVoidRecord> a(b);
    b.RecordID = q.RecordID;
    ASSERT_EQ(a.Fetch(APVoidRecord::KeyRecordID), db::Level::Benign);
    b.NetAmount = rt::Decimal::fromScaled(999999999999999LL, 2);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  const std::string pdf = (dir_ / "voids.pdf").string();
  ui::Driver drv;
  drv.answer(std::string("&Yes"));
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Generate PDF File")).answerFile(pdf);
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.answer(std::string("&No"));   // "View PDF?"
  PostAPVoid();
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  const auto words = twk_test::pdfWords(pdf);
  ASSERT_FALSE(words.empty());
  for (const auto& o : twk_test::overprintedWords(words)) ADD_FAILURE() << o;
  std::string all;
  for (const auto& w : words) all += w.text + " ";
  for (const char* want : {"9,999,999,999,999.99", "123456789012345", "Place Unposted Invoices in Batch", "Excavation"})
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
}

TEST_F(VoidList, TheMenuListsTheChecksWaitingToBeVoided) {
  ReportFilter = "APVD:Posted = 1";   // another procedure's selection is neither used nor lost
  EXPECT_EQ(run(PrintVoidList), "7001 8001");
  EXPECT_EQ(ReportFilter.str(), "APVD:Posted = 1");
  // their count and what they paid together: 100.00 and 300.00
  EXPECT_EQ(total_.substr(0, total_.find('\t')), "2 check(s) listed");
  std::string total = rt::clip(total_.substr(total_.rfind('\t') + 1));
  total.erase(0, total.find_first_not_of(' '));
  EXPECT_EQ(total, "400.00") << total_;
  // each check's exported line: its vendor, date, method and amount in their own columns
  bool exported = false;
  for (const std::string& line : exported_) {
    if (line.rfind("7001\t", 0) != 0) continue;
    exported = true;
    std::vector<std::string> cells;
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      cells.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    ASSERT_EQ(cells.size(), 5u) << line;
    EXPECT_EQ(cells[1].rfind("(1) ", 0), 0u) << line;
    EXPECT_EQ(cells[2], rt::Picture("@d01").format(static_cast<long long>(kToday))) << line;
    EXPECT_EQ(cells[3], "Void Both Check and Invoices") << line;
    EXPECT_EQ(rt::clip(cells[4].substr(cells[4].find_first_not_of(' '))), "100.00") << line;
  }
  EXPECT_TRUE(exported);
  // the page: each check's own vendor, date, method and amount on its row, under their headings;
  // 8001 changed to reset its invoice to open
  for (const auto& q : all<APVoidRecord>("APVoid"))
    if (rt::clip(q.CheckNumber.str()) == "8001") {
      std::string why;
      EXPECT_TRUE(pay::changeCheckVoid(q.RecordID, "R", q.VoidReason.str(), &why)) << why;
    }
  const std::string pdf = (dir_ / "waiting.pdf").string();
  {
    ui::Driver drv;
    drv.answer(std::string("&Yes"));
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File")).answerFile(pdf);
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.answer(std::string("&No"));   // "View PDF?"
    PrintVoidList();
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  }
  const auto words = twk_test::pdfWords(pdf);
  auto wordAt = [&](const std::string& text) -> const twk_test::PdfWord* {
    for (const auto& w : words)
      if (w.text == text) return &w;
    return nullptr;
  };
  // the words of the row of `check` under the heading `head` (up to the next heading's start)
  auto under = [&](const std::string& check, const std::string& head, const std::string& next) {
    const twk_test::PdfWord *row = wordAt(check), *h = wordAt(head), *n = next.empty() ? nullptr : wordAt(next);
    std::string out;
    if (!row || !h) return out;
    for (const auto& w : words)
      if (w.page == row->page && std::abs(w.y0 - row->y0) < 2 && w.x1 > h->x0 - 1 && (!n || w.x0 < n->x0 - 1))
        out += (out.empty() ? "" : " ") + w.text;
    for (size_t at; (at = out.find("&apos;")) != std::string::npos;) out.replace(at, 6, "'");
    return out;
  };
  struct Row {
    const char *check, *vendor, *method, *amount;
    int32_t date;
  } rows[] = {{"7001", "(1)", "Void Both Check and Invoices", "100.00", kToday},
              {"8001", "(1)", "Void Check and Reset Invoices to 'Open'", "300.00", kToday - 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.check);
    EXPECT_EQ(under(r.check, "Vendor", "Date").rfind(r.vendor, 0), 0u) << under(r.check, "Vendor", "Date");
    EXPECT_EQ(under(r.check, "Date", "Method"), rt::Picture("@d01").format(static_cast<long long>(r.date)));
    EXPECT_EQ(under(r.check, "Method", "Net"), r.method);
    EXPECT_EQ(under(r.check, "Amount", ""), r.amount);
  }
  // the total row: their count under the vendors, what they paid together under the amounts
  EXPECT_EQ(under("listed", "Vendor", "Net"), "2 check(s) listed");
  EXPECT_EQ(under("listed", "Amount", ""), "400.00");
  EXPECT_EQ(wordAt("7002"), nullptr) << "a posted void is not waiting";
  // the footer numbers the page among all the pages
  std::string text;
  for (const auto& w : words) text += w.text + " ";
  EXPECT_NE(text.find("Page 1 of 1 "), std::string::npos) << text;
}

TEST_F(VoidList, CancelAtThePreviewQuestionEndsTheRun) {
  ui::Driver drv;
  drv.answer(std::string("&Cancel"));
  PostAPVoid();
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(ui::GlobalResponse, 2);
  EXPECT_EQ(drv.opened(), std::vector<std::string>{}) << "no progress window, no preview";
}

TEST_F(VoidList, AnEmptyVoidFilePrintsNothing) {
  db_.RemoveFile("APVoid");
  EXPECT_EQ(run(PostAPVoid, false), "");
  EXPECT_TRUE(noted("Nothing to Preview."));   // the report texts' note
  EXPECT_FALSE(warned("View Open Error"));
  EXPECT_EQ(ui::GlobalResponse, 2);
}

}  // namespace
}  // namespace payments_test
