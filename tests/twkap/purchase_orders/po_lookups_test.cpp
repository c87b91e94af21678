// What the PO windows ask of the purchase orders: a PO by its number and its number by its id, the
// POs the list shows with their totals, whether a header was changed, and the company's logo image
// for the printed form.
#include "fixture.h"

#include "twkap/purchase_orders/printing/po_print_records.h"

using namespace po_test;

namespace {

using Lookups = Company;

TEST_F(Lookups, APOByItsNumberAndItsNumberByItsId) {
  const uint32_t first = newPO({jobLine("1001", "010100L", "1", 10)});
  setSystems([](SystemsRecord& s) { s.AutoNumberPOs = 0; });
  POMasterRecord h = header();
  h.PONumber = "ORDER-123456789";   // fifteen characters, the field's width
  std::vector<PODetailRecord> lines{jobLine("1002", "020200M", "1", 5)};
  ASSERT_TRUE(po::savePO(h, lines, true, 0).ok);
  const struct {
    const char* number;
    uint32_t id;
  } cases[] = {
      {"1000", first},
      {"1000   ", first},                 // trailing blanks do not count
      {"ORDER-123456789", h.POID},
      {"ORDER-1234567890", h.POID},       // cut to the field's width
      {"1001", 0},
      {"", 0},
      {"   ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(po::poIdOfNumber(c.number), c.id) << "'" << c.number << "'";

  EXPECT_EQ(po::poNumberOf(first), "1000");
  EXPECT_EQ(po::poNumberOf(h.POID), "ORDER-123456789");
  EXPECT_EQ(po::poNumberOf(h.POID + 1), "");
  EXPECT_EQ(po::poNumberOf(0), "");
}

// A PO placed in the PO file's record buffer is there for the caller of a list or form; one not on
// file leaves nothing of another PO there.
TEST_F(Lookups, APOIsPlacedInTheRecordBufferForItsCaller) {
  const uint32_t first = newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t second = newPO({jobLine("1002", "020200M", "1", 5)});
  const struct {
    uint32_t id;
    bool onFile;
    const char* number;
  } cases[] = {{second, true, "1001"}, {first, true, "1000"}, {second + 1, false, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(po::placePO(c.id), c.onFile) << c.id;
    EXPECT_EQ(POM.POID, c.id);
    EXPECT_EQ(POM.PONumber.str(), c.number) << c.id;
  }
}

// The list's totals count each PO's amount, and of what is open only what is not overbilled; the
// fully reconciled POs count while the list shows them.
TEST_F(Lookups, TheListsPOsAndTheirTotals) {
  EXPECT_TRUE(po::listedPOs(true).empty());
  const uint32_t open = newPO({jobLine("1001", "010100L", "10", 12.5)});   // 125.00
  invoice(open, 0, "4");                                                      // 50.00 billed
  const uint32_t closed = newPO({jobLine("1001", "020200M", "1", 5)});       // 5.00
  ASSERT_TRUE(po::markFullyReconciled(closed));
  const uint32_t over = newPO({jobLine("1002", "010100L", "1", 10), jobLine("1002", "020200M", "1", 1)});   // 11.00
  invoice(over, 0, "3");   // 30.00 billed on its first line: overbilled, its second line still open

  EXPECT_EQ(po::listedPOs(false), (std::vector<uint32_t>{open, over}));
  EXPECT_EQ(po::listedPOs(true), (std::vector<uint32_t>{open, closed, over}));
  const struct {
    bool withReconciled;
    const char *amount, *open;
  } cases[] = {
      {false, "136.00", "75.00"},
      {true, "141.00", "80.00"},
  };
  for (const auto& c : cases) {
    const po::ListTotals t = po::listTotals(c.withReconciled);
    EXPECT_EQ(t.amount, dec(c.amount)) << c.withReconciled;
    EXPECT_EQ(t.open, dec(c.open)) << c.withReconciled;
  }
  EXPECT_EQ(po::poCount(), 3);
}

TEST_F(Lookups, AHeaderIsChangedByAnyFieldButNotByTrailingBlanks) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  POMasterRecord opened;
  ASSERT_TRUE(po::readPO(id, opened));
  const struct {
    const char* what;
    void (*edit)(POMasterRecord&);
    bool changed;
  } cases[] = {
      {"nothing", [](POMasterRecord&) {}, false},
      {"trailing blanks", [](POMasterRecord& h) { h.PONumber = h.PONumber.str() + "   "; }, false},
      {"the vendor", [](POMasterRecord& h) { h.VendorID = 8; }, true},
      {"the amount", [](POMasterRecord& h) { h.POAmount = dec("10.01"); }, true},
      {"the number", [](POMasterRecord& h) { h.PONumber = "1000A"; }, true},
  };
  for (const auto& c : cases) {
    POMasterRecord now = opened;
    c.edit(now);
    EXPECT_EQ(po::headerChanged(opened, now), c.changed) << c.what;
  }
}

// The logo is the image without a caption of the company's one logo or of its PO logo.
TEST_F(Lookups, TheCompanysLogoImage) {
  EXPECT_FALSE(po_print::companyLogoImage(false));
  EXPECT_FALSE(po_print::companyLogoImage(true));
  const struct {
    uint32_t id;
    const char *type, *caption, *file;
    uint32_t numericId;
  } images[] = {
      {1, "POLogo", "Old letterhead", "old.png", 1},
      {2, "POLogo", "", "po.png", 1},
      {3, "UniversalLogo", "", "all.png", 2},   // not the company's
      {4, "UniversalLogo", "", "company.png", 1},
  };
  for (const auto& i : images) {
    ImagesRecord r;
    r.RecordID = i.id;
    r.Type = i.type;
    r.Caption = i.caption;
    r.FileName = i.file;
    r.NumericID = i.numericId;
    put("Images", r);
  }
  const auto po = po_print::companyLogoImage(false);
  ASSERT_TRUE(po);
  EXPECT_EQ(po->FileName.str(), "po.png");
  const auto universal = po_print::companyLogoImage(true);
  ASSERT_TRUE(universal);
  EXPECT_EQ(universal->FileName.str(), "company.png");
}

}  // namespace
