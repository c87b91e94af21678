// The preprinted stocks: one page per print record, and the face and stub fields where each stock
// has them (checked on the pass PDF against the stock's measurements).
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
    expectAt(words, 1, "INV-1", s.invoiceX, s.stubTop + s.invoiceY, s.layout);
    // Page n is record n.
    EXPECT_TRUE(onPage(words, 2, "Birch")) << s.layout;
    EXPECT_TRUE(onPage(words, 3, "Cobalt")) << s.layout;
    EXPECT_TRUE(onPage(words, 1, "$1,200.00")) << s.layout;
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
  ASSERT_TRUE(print("PrintAP9022").completed());
  words = pdfWords(pdf_);
  EXPECT_TRUE(onPage(words, 1, "4711"));  // 9022: the check face keeps it, the trade stub not
  int count = 0;
  for (const auto& w : words) count += w.page == 1 && w.text == "4711";
  EXPECT_EQ(count, 1);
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


// The places of the face's fields on the page files, exactly: the amount (right-aligned in its
// field, so its field starts there) and the check number.
struct FaceFields {
  const char* layout;
  int faceTop;
  int amountX, amountY;
  int numberX, numberY;
};

const FaceFields kFaceFields[] = {
    {"PrintAP9020", 3333, 5771, 1583, 6167, 792}, {"PrintAP9021", 3333, 5427, 1344, 6167, 781},
    {"PrintAP9022", 0, 6208, 1417, 6219, 458},    {"PrintAP9022W", 0, 5729, 875, 6615, 458},
    {"PrintAP9024", 3333, 5823, 1448, 6167, 656}, {"PrintAP9025", 0, 5865, 1354, 6167, 563},
};

TEST_F(CheckCompany, EveryStockPutsTheAmountAndNumberOnItsFace) {
  PageRecords seen;
  for (const auto& s : kFaceFields) {
    run_.PrintRecords = {check("4242", "Acme Gravel", 120000)};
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
