// The preprinted stocks: one page per print record, and the face and stub fields where each stock
// has them (checked on the pass PDF against the stock's measurements).
#include <cstring>

#include "fixture.h"

namespace layouts_test {
namespace {

struct StockPlaces {
  const char* layout;
  int faceTop, stubTop;  // where the face and the stub bands begin, below the detail area's top
  int dateX, dateY;
  int wordsX, wordsY;
  int payeeX, payeeY;
  int invoiceX, invoiceY;  // first trade stub line
};

// From the stocks' measurements: the page's detail area starts 250 from the left and 10 down.
const StockPlaces kStocks[] = {
    {"PrintAP9020", 3333, 0, 4031, 1583, 698, 1229, 698, 1927, 0, 552},
    {"PrintAP9021", 3333, 0, 4219, 1354, 854, 1521, 854, 1927, 646, 458},
    {"PrintAP9022", 0, 3698, 4802, 1417, 750, 1219, 750, 1781, 0, 313},
    {"PrintAP9022W", 0, 3302, 5600, 458, 750, 1031, 750, 1781, 0, 313},
    {"PrintAP9024", 3333, 0, 4896, 1448, 490, 1188, 490, 1875, 208, 313},
    {"PrintAP9025", 0, 3698, 5000, 1354, 750, 1063, 750, 1625, 0, 313},
};

void expectAt(const std::vector<Word>& words, int page, const std::string& text, int x, int y, const char* layout) {
  const Word* w = nearestWord(words, page, text, 250 + x, 10 + y);
  ASSERT_NE(w, nullptr) << layout << ": no \"" << text << "\" on page " << page;
  EXPECT_NEAR(w->x, 250 + x, 25) << layout << " " << text;
  EXPECT_NEAR(w->y, 10 + y, 60) << layout << " " << text;
}

TEST_F(CheckCompany, EveryStockPutsTheFaceAndStubFieldsWhereTheStockHasThem) {
  for (const auto& s : kStocks) {
    run_.PrintRecords = {check("1001", "Acme Gravel", 120000), check("1002", "Birch Supply", 5000), check("1003", "Cobalt Rental", 7500)};
    const auto r = print(s.layout);
    ASSERT_TRUE(r.completed()) << s.layout << ": " << r.problem;
    EXPECT_EQ(r.pages, 3) << s.layout;
    EXPECT_EQ(pageCount(pdf_), 3) << s.layout;
    const auto words = pdfWords(pdf_);
    expectAt(words, 1, "06/15/26", s.dateX, s.faceTop + s.dateY, s.layout);
    expectAt(words, 1, "One", s.wordsX, s.faceTop + s.wordsY, s.layout);
    expectAt(words, 1, "Acme", s.payeeX, s.faceTop + s.payeeY, s.layout);
    // the payee's address lines under the name, in their order, one above the other
    const Word* payee = nearestWord(words, 1, "Acme", 250 + s.payeeX, 10 + s.faceTop + s.payeeY);
    const Word* street = nearestWord(words, 1, "400", 250 + s.payeeX, 10 + s.faceTop + s.payeeY);
    const Word* city = nearestWord(words, 1, "Granite", 250 + s.payeeX, 10 + s.faceTop + s.payeeY);
    ASSERT_TRUE(payee && street && city) << s.layout;
    EXPECT_GT(street->y, payee->y) << s.layout;
    EXPECT_GT(city->y, street->y) << s.layout;
    EXPECT_NEAR(city->x, street->x, 5) << s.layout;
    expectAt(words, 1, "INV-1", s.invoiceX, s.stubTop + s.invoiceY, s.layout);
    // Page n is record n.
    EXPECT_TRUE(onPage(words, 2, "Birch")) << s.layout;
    EXPECT_TRUE(onPage(words, 3, "Cobalt")) << s.layout;
    EXPECT_TRUE(onPage(words, 1, "$1,200.00")) << s.layout;
    // the face's account string is the face's own ("Account 1000"), never the stub's ("Checking 1000")
    EXPECT_TRUE(onPage(words, 1, "Account")) << s.layout;
  }
}

TEST_F(CheckCompany, ZeroAmountPrintsTheVoidFaceAndAVoucherPassTheVoucherFace) {
  run_.PrintRecords = {check("1001", "Acme Gravel", 0), check("1002", "Birch Supply", -2500)};
  ASSERT_TRUE(print("PrintAP9020").completed());
  auto words = pdfWords(pdf_);
  for (int page : {1, 2}) {
    EXPECT_TRUE(onPage(words, page, "VOID**VOID**VOID**VOID**")) << page;
    EXPECT_FALSE(onPage(words, page, "One")) << page;
  }
  EXPECT_TRUE(onPage(words, 1, "0.00"));
  EXPECT_TRUE(onPage(words, 2, "-25.00"));

  run_.PrintPass = "Vouchers";
  run_.PrintRecords = {check("EFT7", "Acme Gravel", 0)};
  ASSERT_TRUE(print("PrintAP9020", "Vouchers.pdf").completed());
  words = pdfWords(pdf_);
  EXPECT_TRUE(onPage(words, 1, "Non-Negotiable"));
  EXPECT_FALSE(onPage(words, 1, "VOID**VOID**VOID**VOID**"));
  // On check stock the company block stays off the voucher; on blank paper with the address asked
  // for, it prints.
  EXPECT_FALSE(onPage(words, 1, "QUARRY"));
  run_.VoucherMode = "EFT";
  run_.VoucherCompanyAddress = true;
  ASSERT_TRUE(print("PrintAP9020", "Vouchers.pdf").completed());
  EXPECT_TRUE(onPage(pdfWords(pdf_), 1, "QUARRY"));
}

TEST_F(CheckCompany, ThePrintCheckNumberSettingHidesTheNumbersEachStockNames) {
  setSystems([](SystemsRecord& s) { s.PrintCheckNumber = 0; });
  run_.PrintRecords = {check("4711", "Acme Gravel", 1000), check("4712", "Birch Supply", 0)};
  ASSERT_TRUE(print("PrintAP9020").completed());
  auto words = pdfWords(pdf_);
  EXPECT_FALSE(onPage(words, 1, "4711"));  // check face
  EXPECT_TRUE(onPage(words, 2, "4712"));   // void face keeps it
  run_.PrintPass = "Vouchers";
  ASSERT_TRUE(print("PrintAP9020", "Vouchers.pdf").completed());
  EXPECT_FALSE(onPage(pdfWords(pdf_), 1, "4711"));  // voucher face
  run_.PrintPass = "All";
  ASSERT_TRUE(print("PrintAP9022").completed());
  words = pdfWords(pdf_);
  EXPECT_TRUE(onPage(words, 1, "4711"));  // 9022: the check face keeps it, the trade stub not
  int count = 0;
  for (const auto& w : words) count += w.page == 1 && w.text == "4711";
  EXPECT_EQ(count, 1);
  // the custom layout: hidden on the check face and in the trade stub's header; the subcontract
  // stub's header keeps it
  run_.PrintRecords = {check("4711", "Acme Gravel", 1000), check("4713", "Cobalt Rental", 1000, 2, "S")};
  ASSERT_TRUE(print("PrintAPCkCustom").completed());
  words = pdfWords(pdf_);
  int onTrade = 0, onSub = 0;
  for (const auto& w : words) {
    onTrade += w.page == 1 && w.text == "4711";
    onSub += w.page == 2 && w.text == "4713";
  }
  EXPECT_EQ(onTrade, 0);
  EXPECT_EQ(onSub, 1);
}

TEST_F(CheckCompany, SubcontractStubPrintsTheContractSummary) {
  auto r = check("2001", "Delta Framing", 90000, 3, "S");
  r.OriginalBudget = money(5000000);
  r.CurrentContract = money(5250000);
  r.JobString = "J-100 Library";
  run_.PrintRecords = {r};
  ASSERT_TRUE(print("PrintAP9025").completed());
  const auto words = pdfWords(pdf_);
  const Word* original = findWord(words, 1, "ORIGINAL");
  ASSERT_NE(original, nullptr);
  EXPECT_NEAR(original->y, 10 + 3698 + 2323, 60);
  EXPECT_TRUE(onPage(words, 1, "$50,000.00"));
  EXPECT_TRUE(onPage(words, 1, "$52,500.00"));
  EXPECT_TRUE(onPage(words, 1, "J-100"));
}

TEST_F(CheckCompany, NoRecordsGiveNoPagesAndNoPdf) {
  run_.PrintRecords.clear();
  const auto r = print("PrintAP9020");
  EXPECT_FALSE(r.completed());
  EXPECT_EQ(r.pages, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}


// The money columns of the 9020 stubs, each amount under its own heading on its own line: on the
// trade stub the not-paid share and the discount with the retention; on the subcontract stub the
// discount with the backcharge, the retention, and the contract summary's figures beside their
// captions. Every amount differs, so a column that shows another's figure or stands in another's
// place is seen. (Amounts are right-aligned in their fields: a field's text starts at its place.)
TEST_F(CheckCompany, The9020StubsPrintEveryAmountInItsOwnColumn) {
  PageRecords seen;
  auto trade = check("3001", "Acme Gravel", 10000, 1);
  {
    checks::StubLine l = checks::stubSlot(trade, 1);
    l.notPaid = money(111);
    l.discount = money(222);
    l.retained = money(330);
    checks::setStubSlot(trade, 1, l);
    // the last slot a print record holds, on the stubs that print it
    checks::StubLine last = checks::stubSlot(trade, checks::kStubSlots);
    last.notPaid = money(1717);
    last.discount = money(1800);
    checks::setStubSlot(trade, checks::kStubSlots, last);
  }
  trade.TotalNotPaid = money(1110);
  trade.TotalDiscount = money(2000);
  trade.TotalRetained = money(3003);
  auto sub = check("3002", "Delta Framing", 10000, 1, "S");
  {
    checks::StubLine l = checks::stubSlot(sub, 1);
    l.discount = money(222);
    l.backcharge = money(440);
    l.retained = money(330);
    checks::setStubSlot(sub, 1, l);
  }
  sub.TotalDiscount = money(2000);
  sub.TotalBackcharge = money(4004);
  sub.TotalRetained = money(3003);
  sub.PaymentSummary = money(6606);
  sub.DiscountTakenSummary = money(6707);
  sub.RetainageSummary = money(7770);
  sub.BackchargeSummary = money(8880);
  sub.TotalSummary = money(9990);
  sub.OriginalBudget = money(123400);
  sub.ChangeOrders = money(5600);
  sub.CurrentContract = money(129000);
  run_.PrintRecords = {trade, sub};
  ASSERT_TRUE(print("PrintAP9020").completed());
  ASSERT_EQ(seen.pages.size(), 2u);
  struct Case { int page; const char* amount; int x, y; };
  const Case cases[] = {
      {1, "1.11", 4292, 552},     // trade line 1: not paid
      {1, "5.52", 5260, 552},     // trade line 1: discount + retention
      {1, "06/15/26", 208, 2771}, // trade totals line: the run's check date
      {1, "11.10", 4292, 2771},   // trade totals: not paid
      {1, "50.03", 5260, 2771},   // trade totals: discount + retention
      {2, "6.62", 4292, 646},     // subcontract line 1: discount + backcharge
      {2, "3.30", 5260, 646},     // subcontract line 1: retained
      {2, "60.04", 4573, 2771},   // subcontract totals: discount + backcharge
      {2, "30.03", 5542, 2771},   // subcontract totals: retained
      {2, "66.06", 4438, 1813},   // PAYMENTS:
      {2, "67.07", 4438, 1948},   // DISC. TAKEN:
      {2, "77.70", 4438, 2083},   // RETAINED:
      {2, "88.80", 4438, 2219},   // BACKCHARGED:
      {2, "99.90", 4438, 2396},   // TOTAL:
      {2, "1,234.00", 1427, 2083},  // ORIGINAL CONTRACT:
      {2, "56.00", 1427, 2219},     // CHANGE ORDERS:
      {2, "1,290.00", 1427, 2396},  // CURRENT CONTRACT:
  };
  for (const Case& c : cases) {
    const report::Record* at = nullptr;
    for (const auto& r : seen.pages[size_t(c.page - 1)].records) {
      if (r.kind != report::RecordKind::Text || r.text.size() < std::strlen(c.amount)) continue;
      const std::string t = r.text.substr(r.text.find_first_not_of(' ') == std::string::npos ? 0 : r.text.find_first_not_of(' '));
      if ((t == c.amount || t == std::string("$") + c.amount) && r.x == 250 + c.x && r.y == 10 + c.y) at = &r;
    }
    EXPECT_NE(at, nullptr) << "page " << c.page << ": " << c.amount << " at " << c.x << ", " << c.y;
  }
  // The other stocks with these columns, and both laser stubs: each amount of line 1 printed, in
  // its column's order from left to right (not paid before disc / ret; disc / bkchg before retained).
  struct Stock { const char* layout; const char* code; bool lastSlot = false; };  // lastSlot: its trade stub prints line 17
  for (const Stock s : {Stock{"PrintAP9022", ""}, {"PrintAP9022W", ""}, {"PrintAP9024", "", true}, {"PrintAP9025", ""},
                        {"PrintAPLaser", "9039"}, {"PrintAPLaserBlank", "9039(b)"}}) {
    SCOPED_TRACE(s.layout);
    run_.CheckFormat = s.code;
    run_.PrintRecords = {trade, sub};
    ASSERT_TRUE(print(s.layout).completed());
    ASSERT_EQ(seen.pages.size(), 2u);
    auto leftmost = [&](int page, const std::string& amount) {
      int x = -1;
      for (const auto& r : seen.pages[size_t(page - 1)].records) {
        if (r.kind != report::RecordKind::Text) continue;
        std::string t = r.text.substr(r.text.find_first_not_of(' ') == std::string::npos ? 0 : r.text.find_first_not_of(' '));
        if (!t.empty() && t[0] == '$') t.erase(0, 1);
        if (t == amount && (x < 0 || r.x < x)) x = r.x;
      }
      return x;
    };
    const int notPaid = leftmost(1, "1.11"), discRet = leftmost(1, "5.52");
    EXPECT_GE(notPaid, 0) << "trade line 1: not paid";
    EXPECT_GE(discRet, 0) << "trade line 1: discount + retention";
    EXPECT_LT(notPaid, discRet);
    const int discBk = leftmost(2, "6.62"), retained = leftmost(2, "3.30");
    EXPECT_GE(discBk, 0) << "subcontract line 1: discount + backcharge";
    EXPECT_GE(retained, 0) << "subcontract line 1: retained";
    EXPECT_LT(discBk, retained);
    if (s.lastSlot) {
      const int lastNotPaid = leftmost(1, "17.17"), lastDiscRet = leftmost(1, "18.00");
      EXPECT_GE(lastNotPaid, 0) << "trade line 17: not paid";
      EXPECT_GE(lastDiscRet, 0) << "trade line 17: discount + retention";
      EXPECT_LT(lastNotPaid, lastDiscRet);
    }
  }
}

// The places of the face's fields on the page files, exactly: the amount (right-aligned in its
// field, so its field starts there) and the check number.
struct FaceFields {
  const char* layout;
  int faceTop;
  int amountX, amountY;
  int numberX, numberY;
  bool isVoid = false;  // a check of a negative amount: the void face, its amount with its sign
};

const FaceFields kFaceFields[] = {
    {"PrintAP9020", 3333, 5771, 1583, 6167, 792}, {"PrintAP9021", 3333, 5427, 1344, 6167, 781},
    {"PrintAP9022", 0, 6208, 1417, 6219, 458},    {"PrintAP9022W", 0, 5729, 875, 6615, 458},
    {"PrintAP9024", 3333, 5823, 1448, 6167, 656}, {"PrintAP9025", 0, 5865, 1354, 6167, 563},
    {"PrintAP9020", 3333, 5771, 1583, 6167, 792, true}, {"PrintAP9021", 3333, 5427, 1344, 6167, 781, true},
    {"PrintAP9022", 0, 6208, 875, 6219, 458, true},     {"PrintAP9022W", 0, 5729, 875, 6615, 458, true},
    {"PrintAP9024", 3333, 5719, 1448, 6167, 646, true}, {"PrintAP9025", 0, 5865, 1354, 6167, 563, true},
};

TEST_F(CheckCompany, EveryStockPutsTheAmountAndNumberOnItsFace) {
  PageRecords seen;
  for (const auto& s : kFaceFields) {
    SCOPED_TRACE(std::string(s.layout) + (s.isVoid ? " void" : ""));
    APCPrintRecord face = check("4242", "Acme Gravel", s.isVoid ? -120000 : 120000);
    // a discount taken: the face prints what the check pays, never its gross
    face.TotalDiscount = money(3300);
    face.TotalGross = money((s.isVoid ? -120000 : 120000) + 3300);
    run_.PrintRecords = {face};
    ASSERT_TRUE(print(s.layout).completed()) << s.layout;
    const report::Record* amount = nullptr;
    for (const auto& r : seen.pages[0].records)
      if (r.kind == report::RecordKind::Text && r.text.find("1,200.00") != std::string::npos && r.y == 10 + s.faceTop + s.amountY)
        amount = &r;
    ASSERT_NE(amount, nullptr) << s.layout;
    EXPECT_EQ(amount->x, 250 + s.amountX) << s.layout;
    EXPECT_EQ(amount->align, 2) << s.layout;  // right-aligned
    EXPECT_NE(seen.findIn(1, "4242", 250 + s.numberX, 10 + s.faceTop + s.numberY), nullptr) << s.layout;
  }
}

}  // namespace
}  // namespace layouts_test
