// The custom layouts and the stub continuation sheet.
#include "fixture.h"
#include "twkap/checks/check_formats.h"

#include <algorithm>
#include <set>

#include "report/output.h"

namespace layouts_test {
namespace {

TEST_F(CheckCompany, CustomLayoutsPrintTheFaceAboveTheStub) {
  PageRecords seen;
  // descriptionX: where the stub prints a line's description, whole (-1: not printed)
  struct C { const char* layout; int left, top, payeeX, payeeY, invoiceX, invoiceY, stubTop, descriptionX; };
  for (C c : {C{"PrintAPCkCustom", 250, 354, 688, 1656, 0, 313, 3333, 1542}, C{"PrintAPCkCustomRM", 250, 10, 958, 1875, 292, 771, 3333, -1}}) {
    APCPrintRecord first = check("1", "Acme Gravel", 5000);
    checks::StubLine line1 = checks::stubSlot(first, 1);
    line1.description = "Gravel load 1 from the north pit";
    checks::setStubSlot(first, 1, line1);
    // the longest description the print record holds, 60 characters
    const std::string longest = "Crushed granite base course 3/4 in delivered to north pit 12";
    checks::StubLine line2 = checks::stubSlot(first, 2);
    line2.description = longest;
    checks::setStubSlot(first, 2, line2);
    run_.PrintRecords = {first, check("2", "Birch Supply", 0)};
    const auto r = print(c.layout);
    ASSERT_TRUE(r.completed()) << c.layout << r.problem;
    ASSERT_EQ(seen.pages.size(), 2u) << c.layout;
    EXPECT_NE(seen.findIn(1, "Acme Gravel", c.left + c.payeeX, c.top + c.payeeY), nullptr) << c.layout;
    // the payee's address lines under the name, in their order
    const report::Record* street = seen.find(1, "400 Quarry Road");
    const report::Record* city = seen.find(1, "Granite Falls, MN 56241");
    ASSERT_NE(street, nullptr) << c.layout;
    ASSERT_NE(city, nullptr) << c.layout;
    EXPECT_EQ(street->x, c.left + c.payeeX) << c.layout;
    EXPECT_EQ(city->x, c.left + c.payeeX) << c.layout;
    EXPECT_GT(street->y, c.top + c.payeeY) << c.layout;
    EXPECT_GT(city->y, street->y) << c.layout;
    EXPECT_NE(seen.findIn(1, "INV-1", c.left + c.invoiceX, c.top + c.stubTop + c.invoiceY), nullptr) << c.layout;
    if (c.descriptionX >= 0) {
      // on the invoice's line, where the column begins (in a smaller font where it is wider than its cell)
      const report::Record* d = seen.find(1, "Gravel load 1 from the north pit");
      ASSERT_NE(d, nullptr) << c.layout;
      EXPECT_EQ(d->x, c.left + c.descriptionX) << c.layout;
      EXPECT_NEAR(d->y, c.top + c.stubTop + c.invoiceY, 40) << c.layout;
      // shrunk only as far as its cell (25 characters: 1900) needs, 9.8 pt, not to where the gross
      // amount's box begins (about 7 pt)
      EXPECT_EQ(d->w, 1900) << c.layout;
      EXPECT_GE(seen.pages[0].fonts.at(d->font).centiPoints, 950u) << c.layout;
      EXPECT_NE(seen.find(1, longest), nullptr) << c.layout << ": printed whole";
    } else {
      EXPECT_EQ(seen.find(1, "Gravel load 1 from the north pit"), nullptr) << c.layout;
    }
    EXPECT_NE(seen.find(2, std::string(c.layout) == "PrintAPCkCustom" ? "VOID**VOID**VOID**" : "VOID**VOID**VOID**VOID**"), nullptr);
  }
}

// The stub totals of the custom layouts, each under its own column, and line 1's amounts under theirs.
TEST_F(CheckCompany, CustomStubTotalsStandUnderTheirColumns) {
  PageRecords seen;
  auto trimmed = [](const std::string& t) {
    const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  struct C { const char* layout; const char* type; const char* amount; int x, y; };
  // the face fills the page's first 3333, the stub follows it; a trade stub's "NOT PAID" total holds the backcharge too
  for (C c : {C{"PrintAPCkCustom", "T", "$51.14", 4083, 354 + 3333 + 2760}, C{"PrintAPCkCustom", "T", "$20.00", 5146, 354 + 3333 + 2760},
              C{"PrintAPCkCustom", "S", "$60.04", 4083, 354 + 3333 + 2760}, C{"PrintAPCkCustom", "S", "$30.03", 5146, 354 + 3333 + 2760},
              C{"PrintAPCkCustomRM", "T", "$20.00", 2313, 10 + 3333 + 2563}, C{"PrintAPCkCustomRM", "S", "$60.04", 2313, 10 + 3333 + 2563},
              C{"PrintAPCkCustomRM", "S", "$30.03", 4625, 10 + 3333 + 2563},
              // line 1: discount 7.07, retained 8.08 (a trade stub's "DISCOUNT", a subcontract stub's
              // "DISC/BKCHG" and "RETAINED")
              C{"PrintAPCkCustom", "T", "$7.07", 5146, 354 + 3333 + 313}, C{"PrintAPCkCustom", "S", "$7.07", 4083, 354 + 3333 + 313},
              C{"PrintAPCkCustom", "S", "$8.08", 5146, 354 + 3333 + 313}}) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.type + " " + c.amount);
    auto r = check("1", "Acme Gravel", 5000, 1, c.type);
    r.TotalNotPaid = money(1110);
    r.TotalDiscount = money(2000);
    r.TotalBackcharge = money(4004);
    r.TotalDiscountBackcharge = money(6004);
    r.TotalRetained = money(3003);
    checks::StubLine first = checks::stubSlot(r, 1);
    first.discount = money(707);
    first.retained = money(808);
    checks::setStubSlot(r, 1, first);
    run_.PrintRecords = {r};
    ASSERT_TRUE(print(c.layout).completed());
    ASSERT_EQ(seen.pages.size(), 1u);
    bool found = false;
    for (const auto& rec : seen.pages[0].records)
      found |= rec.kind == report::RecordKind::Text && trimmed(rec.text) == c.amount && rec.x == 250 + c.x && rec.y == c.y;
    EXPECT_TRUE(found);
  }
}

TEST_F(CheckCompany, TheAlternativeCustomStubPutsLinesElevenToSeventeenInTheRightColumn) {
  PageRecords seen;
  run_.PrintRecords = {check("1", "Acme Gravel", 170000, 17)};
  ASSERT_TRUE(print("PrintAPCkCustomRM").completed());
  EXPECT_NE(seen.findIn(1, "INV-10", 250 + 292, 10 + 3333 + 771 + 9 * 156 + 1), nullptr);
  EXPECT_NE(seen.findIn(1, "INV-11", 250 + 3052, 10 + 3333 + 771), nullptr);
  EXPECT_NE(seen.findIn(1, "INV-17", 250 + 3052, 10 + 3333 + 771 + 6 * 156 + 1), nullptr);
}

checks::ContinuationLine line(const std::string& checkNo, uint32_t vendor, const std::string& invoice, const char* type = "Check") {
  checks::ContinuationLine l;
  l.checkNo = checkNo;
  l.type = type;
  l.vendor = vendor;
  l.invoiceNo = invoice;
  l.date = rt::date(4, 1, 2026);
  l.description = "Continued " + invoice;
  l.gross = l.netAmount = money(2500);
  return l;
}

// The sheet opens the saved formats and the vendors through the file-open check before it prints:
// a company whose formats file was never made gets it, and the sheet prints.
TEST_F(CheckCompany, ContinuationSheetOpensItsFilesThroughTheFileOpenCheck) {
  db::Database& company = *db::Database::current();
  company.RemoveFile("APLimits");   // on the tests' server a new company may have its tables made
  ASSERT_FALSE(company.fileExists("APLimits")) << "the test wants a company without saved formats";
  run_.ContinuationQueue.clear();
  run_.ContinuationQueue.push_back(line("101", 1, "A-1"));
  const auto r = print(checks::kContinuationLayout, "Continuation.pdf");
  ASSERT_TRUE(r.completed()) << r.problem;
  EXPECT_TRUE(company.fileExists("APLimits"));
  EXPECT_TRUE(company.fileExists("APVendor"));
}

TEST_F(CheckCompany, ContinuationSheetHeadsEachCheckOnANewPageAndRecordsItsFirstPage) {
  for (auto [id, name, city] : {std::tuple{1u, "Acme Gravel", "Granite Falls"}, {2u, "Birch Supply", ""}, {3u, "Cobalt Rental", "Ely"}}) {
    APVendorRecord v;
    v.VendorID = id;
    v.VendorName = name;
    v.City = city;
    v.State = "MN";
    v.Zip = "56241";
    if (id == 1) {
      v.Address = "400 Quarry Road";
      v.Address2 = "Suite 5";
    }
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    b = v;
    ASSERT_EQ(a.Insert(), db::Level::Benign);
  }
  // Check 101 has so many lines that they run over a second page.
  run_.ContinuationQueue.clear();
  run_.ContinuationQueue.push_back(line("101", 1, "A-1"));
  for (int i = 2; i <= 60; ++i) run_.ContinuationQueue.push_back(line("", 1, "A-" + std::to_string(i)));
  run_.ContinuationQueue.push_back(line("102", 2, "B-1"));
  auto shortPaid = line("", 2, "B-2");  // each money column its own figure
  shortPaid.gross = money(2833);
  shortPaid.notPaid = money(111);
  shortPaid.discount = money(222);
  run_.ContinuationQueue.push_back(shortPaid);
  run_.ContinuationQueue.push_back(line("103", 2, "D-1"));  // a second check to the same vendor
  run_.ContinuationQueue.push_back(line("EFT12", 3, "C-1", "Voucher"));
  PageRecords seen;
  const auto r = print(checks::kContinuationLayout, "Continuation.pdf");
  ASSERT_TRUE(r.completed()) << r.problem;
  ASSERT_EQ(seen.pages.size(), 5u);
  ASSERT_EQ(run_.ContinuationPageQueue.size(), 4u);
  EXPECT_EQ(run_.ContinuationPageQueue[0].checkNo, "101");
  EXPECT_EQ(run_.ContinuationPageQueue[0].pageNo, 1);
  EXPECT_EQ(run_.ContinuationPageQueue[1].checkNo, "102");
  EXPECT_EQ(run_.ContinuationPageQueue[1].pageNo, 3);
  EXPECT_EQ(run_.ContinuationPageQueue[2].checkNo, "103");
  EXPECT_EQ(run_.ContinuationPageQueue[2].pageNo, 4);
  EXPECT_EQ(run_.ContinuationPageQueue[3].checkNo, "EFT12");
  EXPECT_EQ(run_.ContinuationPageQueue[3].pageNo, 5);
  EXPECT_EQ(run_.ContinuationPageQueue[3].type, "Voucher");
  EXPECT_NE(seen.find(1, "Check 101 Stub Continuation Sheet"), nullptr);
  EXPECT_NE(seen.find(2, "Check 101 Stub Continuation Sheet"), nullptr);
  EXPECT_NE(seen.find(3, "Check 102 Stub Continuation Sheet"), nullptr);
  EXPECT_NE(seen.find(4, "Check 103 Stub Continuation Sheet"), nullptr);
  EXPECT_NE(seen.find(4, "Continued D-1"), nullptr);
  EXPECT_NE(seen.find(5, "Voucher EFT12 Stub Continuation Sheet"), nullptr);
  // Every line printed once: nothing lost, nothing repeated.
  int lines = 0;
  for (const auto& p : seen.pages)
    for (const auto& rec : p.records)
      if (rec.kind == report::RecordKind::Text && rec.text.rfind("Continued ", 0) == 0) ++lines;
  EXPECT_EQ(lines, 64);
  // B-2's figures under their headings: gross, not paid, discount, net.
  auto trimmed = [](const std::string& t) {
    const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  const report::Record* b2 = nullptr;
  for (const auto& rec : seen.pages[2].records)
    if (rec.kind == report::RecordKind::Text && rec.text == "Continued B-2") b2 = &rec;
  ASSERT_NE(b2, nullptr);
  struct Column { const char* amount; int x; };
  for (Column c : {Column{"28.33", 3333}, {"1.11", 4219}, {"2.22", 5083}, {"25.00", 5979}}) {
    bool found = false;
    for (const auto& rec : seen.pages[2].records)
      found |= rec.kind == report::RecordKind::Text && trimmed(rec.text) == c.amount && rec.x == 500 + c.x && rec.y == b2->y;
    EXPECT_TRUE(found) << c.amount << " at " << c.x;
  }
  // Each check's heading names its own vendor, whose address lines follow in their order; the
  // block closes up: without address lines the city line comes first.
  EXPECT_NE(seen.findIn(1, "Acme Gravel", 500 + 3802, 500), nullptr);
  EXPECT_NE(seen.findIn(1, "400 Quarry Road", 500 + 3802, 500 + 156), nullptr);
  EXPECT_NE(seen.findIn(1, "Suite 5", 500 + 3802, 500 + 312), nullptr);
  EXPECT_NE(seen.findIn(1, "Granite Falls, MN 56241", 500 + 3802, 500 + 469), nullptr);
  EXPECT_NE(seen.findIn(3, "Birch Supply", 500 + 3802, 500), nullptr);
  EXPECT_NE(seen.findIn(3, "MN 56241", 500 + 3802, 500 + 156), nullptr);
  EXPECT_NE(seen.findIn(5, "Cobalt Rental", 500 + 3802, 500), nullptr);
  EXPECT_NE(seen.findIn(5, "Ely, MN 56241", 500 + 3802, 500 + 156), nullptr);
  // A second print of the sheet keeps the pages of the first.
  run_.ContinuationPageQueue[1].pageNo = 9;
  ASSERT_TRUE(print(checks::kContinuationLayout, "Continuation.pdf").completed());
  EXPECT_EQ(run_.ContinuationPageQueue.size(), 4u);
  EXPECT_EQ(run_.ContinuationPageQueue[1].pageNo, 9);
}

TEST_F(CheckCompany, AnEmptyContinuationQueuePrintsNothing) {
  run_.ContinuationQueue.clear();
  const auto r = print(checks::kContinuationLayout, "Continuation.pdf");
  EXPECT_FALSE(r.completed());
  EXPECT_EQ(r.pages, 0);
}

}  // namespace
}  // namespace layouts_test

namespace layouts_test {

// The subcontract summary's captions stand one under the other: on every stock a column's captions
// print at one size (none squeezed smaller than the others), and where the stock places them by
// their lengths (blank laser, custom, the 9020 and 9022 families) they end together before the amounts.
TEST_F(CheckCompany, TheSummaryCaptionsOfAColumnPrintAtOneSizeAndEndTogether) {
  PageRecords seen;
  struct Stock {
    const char* layout;
    const char* code;
    std::vector<std::string> left, right;
    bool endTogether = true;  // placed by their lengths; else all at one x
  };
  const std::vector<std::string> upperLeft = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const std::vector<std::string> upperRight = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const std::vector<std::string> laserLeft = {"Original Contract:", "Change Orders:", "Current Contract:"};
  const std::vector<std::string> laserRight = {"Payments:", "Discount Taken:", "Retained:", "Backcharged:", "Total:"};
  const Stock stocks[] = {{"PrintAPLaser", "9039", laserLeft, laserRight, false},{"PrintAPCkCustom", "Custom", upperLeft, upperRight},
                          {"PrintAPCkCustomRM", "Custom", upperLeft, upperRight},
                          {"PrintAPLaserBlank", "9085(b)", upperLeft, upperRight},
                          {"PrintAP9020", "9020", upperLeft, upperRight},
                          {"PrintAP9021", "9021", upperLeft, upperRight},
                          {"PrintAP9022", "9022", upperLeft, upperRight},
                          {"PrintAP9022W", "9022W", upperLeft, upperRight},
                          {"PrintAP9024", "9024", upperLeft, upperRight},
                          {"PrintAP9025", "9025", upperLeft, upperRight}};
  for (const Stock& s : stocks) {
    SCOPED_TRACE(s.layout);
    run_.CheckFormat = s.code;
    auto r = check("001002", "Beacon Glass", 1234567, 3, "S");
    r.PaymentSummary = money(2000000);
    r.TotalSummary = money(2000000);
    run_.PrintRecords = {r};
    ASSERT_TRUE(print(s.layout).completed());
    ASSERT_EQ(seen.pages.size(), 1u);
    const report::Page& page = seen.pages[0];
    for (const auto& column : {s.left, s.right}) {
      std::set<uint32_t> sizes;
      std::vector<double> ends;
      for (const std::string& caption : column) {
        const report::Record* c = seen.find(1, caption);
        ASSERT_NE(c, nullptr) << caption;
        sizes.insert(page.fonts[c->font].centiPoints);
        ends.push_back(report::drawnText(page, *c).right);
      }
      EXPECT_EQ(sizes.size(), 1u) << column.front();
      EXPECT_GE(*sizes.begin(), 550u) << column.front() << " printed too small to read";
      if (s.endTogether) {
        EXPECT_LT(*std::max_element(ends.begin(), ends.end()) - *std::min_element(ends.begin(), ends.end()), 20) << column.front();
      }
    }
  }
}

}  // namespace layouts_test
