// The laser layouts: the three page arrangements with the stub twice, the full face with its MICR
// line on blank check stock, the 9209 pay-to line, the laser print height, and the blank-laser
// stocks.
#include "fixture.h"
#include "report/micr.h"

namespace layouts_test {
namespace {

constexpr int kLeft = 250, kTop = 194, kSpace = 160;

struct LaserCase {
  const char* code;
  const char* layout;
  int faceTop;          // below the spacing
  int stubTops[2];
  int payeeX, payeeY;   // on the face
  int invoiceX, invoiceY;  // trade stub line 1
  int dateX, dateY;        // the check's date on the face
};

const LaserCase kCases[] = {
    {"9039", "PrintAPLaser", 3104, {0, 3104 + 3333 + 500}, 594, 2177, 104, 698, 5021, 1542},
    {"9085", "PrintAPLaser", 0, {3333, 3333 + 3104 + 500}, 687, 1562, 104, 698, 4729, 1198},
    {"9099", "PrintAPLaser", 3104 + 500 + 3104, {0, 3104 + 500}, 688, 2323, 104, 698, 4417, 1625},
    {"9039(b)", "PrintAPLaserBlank", 3104, {0, 3104 + 3333 + 500}, 594, 2177, 0, 313, 5167, 1542},
    {"9085(b)", "PrintAPLaserBlank", 0, {3333, 3333 + 3104 + 500}, 688, 1563, 0, 313, 4854, 1198},
    {"9099(b)", "PrintAPLaserBlank", 3104 + 500 + 3104 + 50, {0, 3104 + 500}, 688, 2323, 0, 313, 4510, 1625},
};

TEST_F(CheckCompany, LaserStocksPrintTheStubTwiceAndTheFaceWhereTheCodeSays) {
  PageRecords seen;
  for (const auto& c : kCases) {
    run_.CheckFormat = c.code;
    run_.PrintRecords = {check("501", "Acme Gravel", 120000), check("502", "Birch Supply", 9900)};
    const auto r = print(c.layout);
    ASSERT_TRUE(r.completed()) << c.code << ": " << r.problem;
    EXPECT_EQ(r.pages, 2) << c.code;
    ASSERT_EQ(seen.pages.size(), 2u) << c.code;
    const int top = kTop + 2 * kSpace;  // "Normal" height: two blank lines first
    EXPECT_NE(seen.findIn(1, "Acme Gravel", kLeft + c.payeeX, top + c.faceTop + c.payeeY), nullptr) << c.code;
    EXPECT_NE(seen.findIn(1, "06/15/2026", kLeft + c.dateX, top + c.faceTop + c.dateY), nullptr) << c.code << " date";
    for (int stubTop : c.stubTops)
      EXPECT_NE(seen.findIn(1, "INV-1", kLeft + c.invoiceX, top + stubTop + c.invoiceY), nullptr) << c.code << " stub at " << stubTop;
    EXPECT_NE(seen.find(1, "One Thousand Two Hundred Dollars and 00 Cents"), nullptr) << c.code;
    EXPECT_NE(seen.find(2, "Birch Supply"), nullptr) << c.code;
    EXPECT_EQ(pageCount(pdf_), 2) << c.code;
  }
}

TEST_F(CheckCompany, MagneticCodesPrintTheWholeFaceWithTheMicrLine) {
  PageRecords seen;
  struct M { const char* code; int faceTop; int micrY; const char* type = "T"; };
  // The MICR line stands in the check's clear band: its characters' bottom 3/16 in above the bottom
  // of the check's panel (a third of the sheet); a six-digit check number puts its left on-us symbol
  // at position 52, 1.437 in into the detail area.
  const std::string characters = report::micr::layoutCodeLine("C000777C A123456789A 987654321C").characters;
  for (M m : {M{"Magnetic-C", 3104, 7333 - 188 - 117 - kTop - 2 * kSpace - 3104}, M{"Magnetic", 0, 3667 - 188 - 117 - kTop - 2 * kSpace},
              M{"Magnetic-B", 3104 + 500 + 3104, 11000 - 188 - 117 - kTop - 2 * kSpace - (3104 + 500 + 3104)},
              // a subcontract's stub is lower: the face stands higher, its MICR line in the same clear band
              M{"Magnetic-C", 3083, 7333 - 188 - 117 - kTop - 2 * kSpace - 3083, "S"},
              M{"Magnetic-B", 3083 + 500 + 3083, 11000 - 188 - 117 - kTop - 2 * kSpace - (3083 + 500 + 3083), "S"}}) {
    run_.CheckFormat = m.code;
    SCOPED_TRACE(std::string(m.code) + " " + m.type);
    auto rec = check("000777", "Acme Gravel", 5000, 2, m.type);
    rec.BankLine1 = "First Granite Bank";
    run_.PrintRecords = {rec, check("000778", "Birch Supply", 0)};
    ASSERT_TRUE(print("PrintAPLaser").completed()) << m.code;
    const report::Record* micr = seen.find(1, characters, report::RecordKind::Micr);
    ASSERT_NE(micr, nullptr) << m.code;
    EXPECT_EQ(micr->x, kLeft + 1437) << m.code;
    EXPECT_EQ(micr->y, kTop + 2 * kSpace + m.faceTop + m.micrY) << m.code;
    EXPECT_NE(seen.find(1, "First Granite Bank"), nullptr) << m.code;
    EXPECT_NE(seen.find(1, "AUTHORIZED SIGNATURE"), nullptr) << m.code;
    EXPECT_NE(seen.find(1, "QUARRY ROAD BUILDERS"), nullptr) << m.code;
    // A void check carries no MICR line, a voucher neither.
    for (const auto& r : seen.pages.at(1).records) EXPECT_NE(r.kind, report::RecordKind::Micr) << m.code;
  }
  run_.CheckFormat = "9039";  // fields only: no MICR line on preprinted stock
  ASSERT_TRUE(print("PrintAPLaser").completed());
  for (const auto& r : seen.pages.at(0).records) EXPECT_NE(r.kind, report::RecordKind::Micr);
}

TEST_F(CheckCompany, The9209PayToLineJoinsPayeeAndCoPayee) {
  PageRecords seen;
  run_.CheckFormat = "9209";
  auto joint = check("900", "Acme Gravel", 5000);
  joint.Address1 = "AND TO: Birch Supply";
  run_.PrintRecords = {joint, check("901", "Cobalt Rental", 5000)};
  ASSERT_TRUE(print("PrintAPLaser").completed());
  EXPECT_NE(seen.findIn(1, "Acme Gravel AND Birch Supply", kLeft + 948, kTop + 2 * kSpace + 875), nullptr);
  EXPECT_NE(seen.findIn(2, "Cobalt Rental", kLeft + 948, kTop + 2 * kSpace + 875), nullptr);
  EXPECT_NE(seen.findIn(2, "Cobalt Rental", kLeft + 1000, kTop + 2 * kSpace + 1562), nullptr);  // payee moved to x 1000
  // The 9209 stock's own places for the words, the date, the number and the amount (no dollar sign),
  // on the check and on the void face.
  auto voided = check("902", "Dune Hauling", 0);
  run_.PrintRecords = {check("901", "Cobalt Rental", 5000), voided};
  ASSERT_TRUE(print("PrintAPLaser").completed());
  auto trimmed = [](const std::string& t) {
    const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  struct Place { int page; std::string text; int x, y; };
  const Place places[] = {
      {1, "One Thousand Two Hundred Dollars and 00 Cents", 396, 1198},
      {1, "06/15/2026", 6854, 375},
      {1, "901", 5573, 30},
      {1, "50.00", 5875, 875},
      {2, "06/15/2026", 6854, 375},
      {2, "0.00", 5875, 875},
  };
  for (const Place& p : places) {
    bool found = false;
    for (const auto& r : seen.pages.at(size_t(p.page - 1)).records)
      found |= r.kind == report::RecordKind::Text && trimmed(r.text) == p.text && r.x == kLeft + p.x && r.y == kTop + 2 * kSpace + p.y;
    EXPECT_TRUE(found) << "page " << p.page << ": \"" << p.text << "\" at " << p.x << ", " << p.y;
  }
}

// A voucher on preprinted laser stock: the 9039 and 9099 vouchers carry the company block only on
// blank paper with the address asked for; the 9085 voucher always carries it.
TEST_F(CheckCompany, LaserVouchersCarryTheCompanyBlockWhereTheStockHasNone) {
  PageRecords seen;
  // the company block the run makes: its name and its four lines (address, city, phone)
  checks::setCompanyBlock(run_, "Quarry Road Builders", "12 Stone Lane", "Suite 4", "Granite Falls", "MN", "56241", "320-555-0100");
  const char* const blockLines[] = {"12 STONE LANE", "SUITE 4", "GRANITE FALLS, MN  56241", "PHONE  320-555-0100"};
  struct C { const char* code; bool blankPaperWithAddress; bool shown; };
  for (C c : {C{"9039", false, false}, C{"9099", false, false}, C{"9085", false, true}, C{"9039", true, true}, C{"9099", true, true}}) {
    SCOPED_TRACE(std::string(c.code) + (c.blankPaperWithAddress ? " on blank paper" : ""));
    run_.CheckFormat = c.code;
    run_.PrintPass = "Vouchers";
    run_.VoucherMode = c.blankPaperWithAddress ? "EFT" : "";
    run_.VoucherCompanyAddress = c.blankPaperWithAddress;
    run_.PrintRecords = {check("EFT7", "Acme Gravel", 5000)};
    ASSERT_TRUE(print("PrintAPLaser", "Vouchers.pdf").completed());
    ASSERT_EQ(seen.pages.size(), 1u);
    EXPECT_TRUE(seen.find(1, "**** Non-Negotiable ****"));  // the voucher face
    const report::Record* above = seen.find(1, "QUARRY ROAD BUILDERS");
    EXPECT_EQ(above != nullptr, c.shown);
    // each line of the block below the one before it
    for (const char* line : blockLines) {
      const report::Record* at = seen.find(1, line);
      EXPECT_EQ(at != nullptr, c.shown) << line;
      if (at && above) {
        EXPECT_GT(at->y, above->y) << line;
      }
      above = at;
    }
  }
}

TEST_F(CheckCompany, LaserPrintHeightMovesEveryCheckDown) {
  PageRecords seen;
  run_.CheckFormat = "9085";
  run_.PrintRecords = {check("1", "Acme Gravel", 5000)};
  for (auto [height, lines] : {std::pair{3, 0}, {1, 1}, {0, 2}, {2, 3}, {4, 4}}) {
    CheckCompany::setSystemsHeight(height);
    ASSERT_TRUE(print("PrintAPLaser").completed());
    EXPECT_NE(seen.findIn(1, "Acme Gravel", kLeft + 687, kTop + lines * kSpace + 1562), nullptr) << height;
  }
}

TEST_F(CheckCompany, BlankLaserVoidFacesAndTheLastPage) {
  PageRecords seen;
  run_.CheckFormat = "9099(b)";
  run_.PrintRecords = {check("1", "Acme Gravel", 0)};
  ASSERT_TRUE(print("PrintAPLaserBlank").completed());
  ASSERT_EQ(seen.pages.size(), 1u);
  EXPECT_NE(seen.find(1, "VOID**VOID**VOID**VOID**"), nullptr);
  EXPECT_EQ(seen.find(1, "."), nullptr);  // no page break after the last check
  run_.CheckFormat = "9039(b)";
  run_.PrintRecords = {check("1", "Acme Gravel", 0), check("2", "Birch Supply", 100)};
  ASSERT_TRUE(print("PrintAPLaserBlank").completed());
  ASSERT_EQ(seen.pages.size(), 2u);
  EXPECT_NE(seen.find(1, "VOID**VOID**VOID**"), nullptr);
  EXPECT_NE(seen.find(1, "."), nullptr);
  EXPECT_EQ(seen.find(2, "."), nullptr);
}

TEST_F(CheckCompany, AnUnknownLaserCodePrintsNothing) {
  run_.CheckFormat = "9999";
  run_.PrintRecords = {check("1", "Acme Gravel", 100)};
  const auto r = print("PrintAPLaser");
  EXPECT_FALSE(r.completed());
  EXPECT_EQ(r.pages, 0);
}


TEST_F(CheckCompany, TheMicrLinePrintsTheRecordsCharactersInOrder) {
  PageRecords seen;
  run_.CheckFormat = "Magnetic";
  const char* lines[] = {"C000001C A021000021A 123456789C", "C12345C A111000025A 0012-3456C", "A322271627A 4400123C 100001C"};
  for (const char* micr : lines) {
    auto r = check("1", "Acme Gravel", 100);
    r.MICRLine = micr;
    run_.PrintRecords = {r};
    ASSERT_TRUE(print("PrintAPLaser").completed());
    const auto line = report::micr::layoutCodeLine(micr);
    ASSERT_EQ(line.problem, "") << micr;
    const report::Record* m = seen.find(1, line.characters, report::RecordKind::Micr);
    ASSERT_NE(m, nullptr) << micr;
    EXPECT_EQ(m->x, kLeft + 8500 - 250 - 313 - line.leftPosition * 125) << micr;
  }
}

}  // namespace
}  // namespace layouts_test
