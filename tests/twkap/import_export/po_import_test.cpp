// Purchase-order import and export: layout strings, the export read back field for field through
// the built-in source, a table of malformed files (every reason listed with its line, nothing
// written), committed costs and totals of imported POs equal to what the rebuild gives, numbering,
// and lines imported into one PO.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "company_builder.h"
#include "planted_targets.h"
#include "po_import_fixture.h"
#include "rt/datetime.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/shared/drop_lists.h"

using namespace po_import_test;

namespace {

TEST(POLayout, EntriesPartsAndWidths) {
  struct Case {
    const char* layout;
    std::vector<std::string> header, detail;
  };
  const std::vector<Case> cases = {
      {"R100VI00####R200TF00", {"R1", "VI"}, {"R2", "TF"}},
      {"R100VI00", {"R1", "VI"}, {}},
      {"R100VI00PB", {"R1", "VI"}, {}},             // a trailing piece shorter than four is ignored
      {"0005ZZ05VI06", {"00", "ZZ", "VI"}, {}},
      {"D108####D108", {"D1"}, {"D1"}},
      {"VIx5PN05", {"VI", "PN"}, {}},   // a width that is not a number reads as 0
  };
  for (const auto& c : cases) {
    const auto l = pi::parseLayout(c.layout);
    std::vector<std::string> h, d;
    for (auto& i : l.header) h.push_back(i.code);
    for (auto& i : l.detail) d.push_back(i.code);
    EXPECT_EQ(h, c.header) << c.layout;
    EXPECT_EQ(d, c.detail) << c.layout;
  }
  EXPECT_EQ(pi::headerFieldName("D1"), "Issue Date");
  EXPECT_EQ(pi::detailFieldName("D1"), "Deliver After Date");
  EXPECT_EQ(pi::headerFieldName("ta"), "Detail Amount");
  EXPECT_EQ(pi::headerFieldName("TA"), "Tax Amount");
  EXPECT_EQ(pi::headerFieldName("ZZ"), "Unused");
  EXPECT_EQ(pi::headerCode("Detail Text"), "tx");
  EXPECT_EQ(pi::detailCode("Text"), "TX");
  // the built-in layout reads back as written
  std::string why;
  EXPECT_EQ(pi::writeLayout(pi::parseLayout(pi::kBuiltInLayout), why), pi::kBuiltInLayout);
  // widths above 99 and too many entries are refused rather than written out of shape
  pi::Layout wide;
  wide.header.push_back({"VI", 100});
  EXPECT_EQ(pi::writeLayout(wide, why), "");
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(pi::checkSource(JCLimitsRecord(), wide, false).title, "Invalid Field Layout") << "the source is refused, not saved without a layout";
  // widths of one and two digits, each written in two
  EXPECT_EQ(pi::writeLayout(pi::parseLayout("VI09PN10DE99####R200"), why), "VI09PN10DE99####R200");
  EXPECT_EQ(pi::parseLayout("VIx5PN05").header.front().width, 0);
  pi::Layout negative;
  negative.header.push_back({"VI", -1});
  EXPECT_EQ(pi::writeLayout(negative, why), "");
  pi::Layout many;
  many.header.assign(125, {"00", 1});
  EXPECT_EQ(pi::writeLayout(many, why), "");
  EXPECT_EQ(why, "A source holds at most 124 fields in all.");
  many.header.assign(100, {"00", 1});
  many.detail.assign(25, {"00", 1});
  EXPECT_EQ(pi::writeLayout(many, why), "") << "the fields of both parts count";
  many.header.assign(99, {"00", 1});
  EXPECT_EQ(pi::writeLayout(many, why).size(), 500u) << "124 fields and the separator fill the layout";
  pi::Layout none;
  EXPECT_EQ(pi::writeLayout(none, why), "####");
}

// The names each item dialog offers, in their order, for each file type, mode and job-cost setting.
TEST(POLayout, TheNamesOfferedForEachFileType) {
  const auto split = [](const std::string& bars) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t bar; (bar = bars.find('|', from)) != std::string::npos; from = bar + 1) out.push_back(bars.substr(from, bar - from));
    out.push_back(bars.substr(from));
    return out;
  };
  const std::string whole = "Vendor ID|External Vendor ID|Prepared By|Prepared Date|PO Number|Issue Date|Deliver After Date|Delivery Date|"
                            "Deadline Date|";
  const std::string shipTo = "Ship To Vendor|Ship To Customer|Ship To Name|Ship To Address 1|Ship To Address 2|Ship To City|"
                             "Ship To State|Ship To Zip|Ship To Contact|Ship Via|Ship To Instructions|FOB|Terms|";
  const std::string line = "Detail Item ID|Detail Description|Detail Qty Ordered|Detail Unit Price|Detail Unit Name|Detail Amount|"
                           "Detail Type|Detail Account|";
  struct Header { int type; bool detailOnly, generic; std::string names; };
  for (const Header& h : {
           Header{0, false, false, "POID|" + whole + "Pre Tax Amount|Tax Rate|Tax Amount|PO Amount|Ship To Type|Ship To Job|" + shipTo + "Unused"},
           Header{1, false, true, "Record Type (H)|" + whole + "Pre Tax Amount|Tax Rate|Tax Amount|PO Amount|Ship To Type|" + shipTo + "Unused"},
           Header{2, false, false, whole + "Tax Rate|Tax Amount|Ship To Type|Ship To Job|" + shipTo + line +
                                       "Detail Job ID|Detail Cost Code|Detail Equipment ID|Detail Cost Category|Unused"},
           Header{2, false, true, whole + "Tax Rate|Tax Amount|Ship To Type|" + shipTo + line + "Detail Equipment ID|Detail Cost Category|Unused"},
           Header{0, true, false, "Detail Text|" + line + "Detail Job ID|Detail Cost Code|Detail Equipment ID|Detail Cost Category|Unused"},
       })
    EXPECT_EQ(pi::headerNamesOffered(h.type, h.detailOnly, h.generic), split(h.names)) << h.type << h.detailOnly << h.generic;
  const std::string rest = "Text Flag|Text|Item ID|Description|Quantity Ordered|Unit Price|Unit Name|Total Amount|Detail Type|Account|";
  const std::string jobs = "Job ID|Cost Code|Equipment ID|Cost Category|";
  const std::string dates = "Deliver After Date|Delivery Date|Deadline Date|Unused";
  struct Detail { int type; bool generic; std::string names; };
  for (const Detail& d : {Detail{1, false, "Record Type (D)|PO Number|" + rest + jobs + dates},
                          Detail{1, true, "Record Type (D)|PO Number|" + rest + dates},
                          Detail{0, false, "POID|" + rest + jobs + dates}, Detail{2, false, "POID|" + rest + jobs + dates},
                          Detail{0, true, "POID|PO Number|" + rest + dates}, Detail{2, true, "POID|PO Number|" + rest + dates}})
    EXPECT_EQ(pi::detailNamesOffered(d.type, d.generic), split(d.names)) << d.type << d.generic;
}

using POImport = ImportCompany;

// Without job cost the built-in source is named after the product, cut to the title's 40
// characters, and is found again by that name: the window opened twice makes it once.
TEST_F(POImport, TheBuiltInSourceOfALongProductNameIsMadeOnce) {
  GNAME = "Northwest Contractors Payables Suite";
  twk_test::setCompanyModes(false, false);
  EXPECT_TRUE(pi::ensureBuiltInSource());
  EXPECT_TRUE(pi::ensureBuiltInSource());
  const auto s = pi::sources(false);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(rt::clip(s[0].ReportTitle.str()), "*Purchase Orders Exported from Northwest");
  EXPECT_TRUE(pi::isBuiltIn(s[0]));
  EXPECT_EQ(s[0].Skip, 1);
  EXPECT_EQ(rt::clip(s[0].PrintOrder.str()), "C");
  EXPECT_EQ(rt::clip(s[0].JobTo.str()), "MM/DD/YYYY");
  EXPECT_EQ(rt::clip(s[0].FieldLayout.str()), pi::kBuiltInLayout);
  EXPECT_EQ(s[0].ChangeOrderDetail + s[0].TypeB + s[0].TypeL, 0);
}

// The built-in source a company made while it ran without job cost under the product name Morvane
// cannot be deleted either, whatever the company's mode and product name are now.
TEST_F(POImport, TheBuiltInSourceOfTheOtherProductNameCannotBeDeleted) {
  const std::string name = rt::clip(GNAME.str());
  GNAME = "Morvane";
  twk_test::setCompanyModes(false, false);
  ASSERT_TRUE(pi::ensureBuiltInSource());
  twk_test::setCompanyModes(false, true);
  GNAME = name;
  const auto s = pi::sources(false);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(rt::clip(s[0].ReportTitle.str()), pi::kOtherBuiltInTitle);
  shown.clear();
  EXPECT_FALSE(pi::deleteSource(s[0]));
  EXPECT_EQ(shown.empty() ? "" : shown.back(), "Cannot Delete");
  EXPECT_EQ(pi::sources(false).size(), 1u);
  // the company's own built-in source is made beside it
  ASSERT_TRUE(pi::ensureBuiltInSource());
  bool made = false;
  for (const auto& each : pi::sources(false)) made = made || rt::clip(each.ReportTitle.str()) == pi::kBuiltInTitle;
  EXPECT_TRUE(made);
}

TEST_F(POImport, BuiltInSourceMadeOnceAndProtected) {
  // the invoice import keeps its sources in the same file: none of them is listed here, nor taken for
  // this built-in source, even one the user named as it
  std::string problem;
  ASSERT_TRUE(twkap::import_export::ensureBuiltInSource(problem)) << problem;
  JCLimitsRecord invoices;
  invoices.Report = twkap::import_export::kInvoiceFamily;
  invoices.ReportTitle = pi::kBuiltInTitle;
  ASSERT_TRUE(twkap::import_export::saveInvoiceSource(invoices, true, 0, 0));
  EXPECT_TRUE(pi::ensureBuiltInSource());
  EXPECT_TRUE(pi::ensureBuiltInSource());
  auto s = pi::sources(false);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].ReportTitle.str(), pi::kBuiltInTitle);
  EXPECT_EQ(s[0].FieldLayout.str(), pi::kBuiltInLayout);
  EXPECT_TRUE(pi::sources(true).empty()) << "the built-in source serves the whole-PO import";
  EXPECT_FALSE(pi::deleteSource(s[0]));
  EXPECT_EQ(shown.back(), "Cannot Delete");
  // the reserved name, and a one-file layout that does not begin with the record type
  JCLimitsRecord n = source(1, "C", "VI00####", "");
  n.ReportTitle = pi::kReservedName;
  EXPECT_EQ(pi::checkSource(n, pi::parseLayout("R100VI00####"), true).title, "Duplicate Name");
  EXPECT_EQ(pi::checkSource(n, pi::parseLayout("R100VI00####"), false).title, "");
  n.ReportTitle = "Mine";
  EXPECT_EQ(pi::checkSource(n, pi::parseLayout("PO00VI00####"), true).title, "Invalid Field Contents");
  n.Skip = 0;
  EXPECT_EQ(pi::checkSource(n, pi::parseLayout("PO00VI00####"), true).title, "");
  // a user's source never takes the built-in source's name (it could not be deleted); the built-in
  // source saves under its own
  ASSERT_TRUE(pi::saveSource(n, true));
  JCLimitsRecord fresh = source(1, "C", "R100VI00####", "");
  const struct {
    const char* what;
    JCLimitsRecord* source;
    bool isNew, saved;
  } cases[] = {{"a new source", &fresh, true, false},
               {"a source renamed", &n, false, false},
               {"the built-in source", &s[0], false, true},
               {"the built-in source copied as a new one", &s[0], true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    JCLimitsRecord r = *c.source;
    r.ReportTitle = pi::kBuiltInTitle;
    EXPECT_EQ(pi::saveSource(r, c.isNew), c.saved);
    EXPECT_EQ(shown.empty() ? "" : shown.back(), c.saved ? "" : "Source Name");
  }
  bool kept = false;
  for (const auto& each : pi::sources(false)) {
    kept = kept || rt::clip(each.ReportTitle.str()) == "Mine";
    EXPECT_TRUE(!pi::deleteRefused(each) || each.LimitID == s[0].LimitID) << "a user's source under the built-in name";
  }
  EXPECT_TRUE(kept) << "the user's source lost its own name";
  // listed by name in any letter case; two sources of one name in the order they were made
  JCLimitsRecord same = source(0, "C", "PO00VI00####", "");
  same.ReportTitle = "MINE";
  ASSERT_TRUE(pi::saveSource(same, true));
  std::vector<std::string> titles;
  for (const auto& each : pi::sources(false)) titles.push_back(rt::clip(each.ReportTitle.str()));
  EXPECT_EQ(titles, (std::vector<std::string>{pi::kBuiltInTitle, "Mine", "MINE"}));
  // a user's source is deleted; one another station deleted meanwhile is neither read, saved over
  // nor deleted again, and the failure is told
  shown.clear();
  EXPECT_TRUE(pi::deleteSource(n));
  EXPECT_TRUE(shown.empty());
  JCLimitsRecord gone;
  EXPECT_FALSE(pi::readSource(n.LimitID, gone));
  n.ReportTitle = "Mine again";
  EXPECT_FALSE(pi::saveSource(n, false));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(pi::deleteSource(n));
  EXPECT_EQ(shown.size(), 2u);
  titles.clear();
  for (const auto& each : pi::sources(false)) titles.push_back(rt::clip(each.ReportTitle.str()));
  EXPECT_EQ(titles, (std::vector<std::string>{pi::kBuiltInTitle, "MINE"}));
}

// A source's owner: saved without one, a source becomes the signed-in user's; saved with one, it
// stays that user's whoever saves it; every user is offered every owner's source; and a source
// whose owner another station changed since the form read it is refused, not saved over.
TEST_F(POImport, ASourceKeepsItsOwnerAndEveryOwnersSourceIsOffered) {
  struct Case {
    const char* title;
    bool onFile;             // the source is on file, read by the form, before the save
    const char* owner;       // its owner before the save ("": none)
    const char* ownerSince;  // the owner another station saved since the form read it (nullptr: none)
    bool saved;
    const char* ownerAfter;  // on file after the save
  };
  const Case cases[] = {
      {"New, of no owner", false, "", nullptr, true, "ANN"},
      {"New, Bob's", false, "BOB", nullptr, true, "BOB"},
      {"Bob's", true, "BOB", nullptr, true, "BOB"},
      {"Of no owner", true, "", nullptr, true, "ANN"},
      {"Made Bob's meanwhile", true, "", "BOB", false, "BOB"},
  };
  const std::string signedIn = rt::clip(UserID.str());
  std::vector<std::string> titles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    titles.push_back(c.title);
    JCLimitsRecord s = source(0, "C", "PO00VI00####PO00II00", "");
    s.ReportTitle = c.title;
    s.UserID = c.owner;
    JCLimitsRecord asRead;
    if (c.onFile) {
      ASSERT_TRUE(pi::saveSource(s, true));
      twk_test::Records::change<JCLimitsRecord>("JCLimits", [&](const JCLimitsRecord& r) { return r.LimitID == s.LimitID; },
                                                [&](JCLimitsRecord& r) { r.UserID = c.owner; });
      ASSERT_TRUE(pi::readSource(s.LimitID, asRead));
      s = asRead;
      if (c.ownerSince)
        twk_test::Records::change<JCLimitsRecord>("JCLimits", [&](const JCLimitsRecord& r) { return r.LimitID == s.LimitID; },
                                                  [&](JCLimitsRecord& r) { r.UserID = c.ownerSince; });
    }
    UserID = "ANN";
    shown.clear();
    s.NameFrom = "orders.csv";
    EXPECT_EQ(pi::saveSource(s, !c.onFile, c.onFile ? &asRead : nullptr), c.saved);
    EXPECT_EQ(shown.empty() ? "" : shown.back(), c.saved ? "" : "Record Changed");
    UserID = signedIn;
    JCLimitsRecord after;
    ASSERT_TRUE(pi::readSource(s.LimitID, after));
    EXPECT_EQ(rt::clip(after.UserID.str()), c.ownerAfter);
    EXPECT_EQ(rt::clip(after.NameFrom.str()), c.saved ? "orders.csv" : "");
  }
  // another user is offered every source, whoever owns it
  UserID = "CAL";
  std::vector<std::string> offered;
  for (const auto& each : pi::sources(false)) offered.push_back(rt::clip(each.ReportTitle.str()));
  std::sort(titles.begin(), titles.end());
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, titles);
  EXPECT_TRUE(pi::sources(true).empty());
  UserID = signedIn;
}

// POs entered through the PO rules with every line type and awkward texts.
std::vector<uint32_t> enterPOs(ImportCompany& c) {
  auto gl = [](const char* desc, const char* acc, const char* amount) {
    PODetailRecord l;
    l.DetailType = "G/L Account";
    l.Description = desc;
    l.Account = acc;
    l.QtyOrdered = dec("1");
    l.UnitPrice = std::stod(amount);
    l.TotalAmount = dec(amount);
    l.Taxable = 1;
    return l;
  };
  PODetailRecord job = ImportCompany::jobLine("1001", "010100L", "10", 12.5);
  job.Description = "Rebar, #5 \"grade 60\" " + std::string(179, 'r');   // a description at its longest
  job.Taxable = 1;
  PODetailRecord eq;
  eq.DetailType = "Equipment";
  eq.EquipmentID = "DOZER";
  eq.CostCategory = "FUEL";
  eq.Description = "Diesel";
  eq.QtyOrdered = dec("120.5");
  eq.UnitPrice = 3.4567;
  eq.TotalAmount = dec("416.53");
  eq.Taxable = 1;
  eq.DeliveryDate = rt::date(3, 5, 2024);
  PODetailRecord item = ImportCompany::itemLine("BOLT", "2", "2", 30);
  item.UnitName = "EA";
  item.Description = "Anchor bolts";
  item.Taxable = 1;
  PODetailRecord text;
  text.TextFlag = 1;
  text.Text = "Deliver to the north gate,\nask for \"Sam\"; " + std::string(958, 'x');   // a text at its longest
  std::vector<uint32_t> ids;
  auto save = [&](uint32_t vendor, const char* number, std::vector<PODetailRecord> lines, double rate) {
    POMasterRecord h;
    h.VendorID = vendor;
    h.PONumber = number;
    h.PreparedBy = "Dana O'Neil, \"PM\"";
    h.PreparedDate = rt::date(12, 25, 2024);
    h.IssueDate = rt::date(1, 2, 2025);
    h.ShipToName = "Site \"B\", Lot 4";
    h.ShipToAddress1 = std::string(50, 'a');
    h.ShipToCity = "Fort Worth";
    h.ShipToState = "T";
    h.ShipVia = "Truck";
    h.FOB = "Origin";
    h.Terms = "Net 30";
    if (vendor == 7) {   // every text of the header at its longest
      h.PreparedBy = "Dana O'Neil, \"PM\" " + std::string(3, 'p');
      h.ShipToName = "Site \"B\", Lot 4 " + std::string(34, 'n');
      h.ShipToAddress2 = std::string(50, 'b');
      h.ShipToCity = "Fort Worth " + std::string(19, 'y');
      h.ShipToZip = "76102-1234";
      h.ShipToContact = std::string(40, 'c');
      h.ShipVia = "Truck " + std::string(14, 'v');
      h.ShipToInstructions = "Gate 4, \"north\" " + std::string(33, 'i');
      h.FOB = "Origin " + std::string(13, 'f');
      h.Terms = "Net 30 " + std::string(13, 't');
    }
    h.Taxable = 1;
    h.TaxRate = rate;
    po::applyTotals(h, po::totalsOf(h, lines, false, 0), false);
    EXPECT_TRUE(po::savePO(h, lines, true, 0).ok) << c.shown.size();
    ids.push_back(h.POID);
  };
  save(7, "A-100", {job, gl("Permits, fees", "5400-01", "250"), eq, item, text}, 8.25);
  save(8, "A-101", {gl("Rental", "5200", "99.99")}, 0);
  save(8, "A-102", {}, 0);
  return ids;
}

// The fields the export carries, of a PO and its lines, as text.
std::string shape(uint32_t poid) {
  POMasterRecord h;
  EXPECT_TRUE(po::readPO(poid, h));
  std::ostringstream o;
  o << h.VendorID << "|" << h.PreparedBy.str() << "|" << h.PreparedDate << "|" << h.PONumber.str() << "|" << h.IssueDate << "|"
    << h.DeliverAfterDate << "|" << h.DeliveryDate << "|" << h.DeadlineDate << "|" << rt::Decimal(h.PreTaxAmount).toString() << "|"
    << rt::realToChars(h.TaxRate, std::chars_format::general, 12) << "|" << rt::Decimal(h.TaxAmount).toString() << "|"
    << rt::Decimal(h.POAmount).toString() << "|" << h.ShipToName.str() << "|" << h.ShipToAddress1.str() << "|" << h.ShipToAddress2.str()
    << "|" << h.ShipToCity.str() << "|" << h.ShipToState.str() << "|" << h.ShipToZip.str() << "|" << h.ShipToContact.str() << "|"
    << h.ShipVia.str() << "|" << h.ShipToInstructions.str() << "|" << h.FOB.str() << "|" << h.Terms.str() << "\n";
  for (const auto& l : po::linesOf(poid))
    o << int(l.TextFlag) << "|" << l.Text.str() << "|" << l.ItemID.str() << "|" << l.Description.str() << "|"
      << rt::Decimal(l.QtyOrdered).toString() << "|" << rt::realToChars(l.UnitPrice, std::chars_format::general, 15) << "|"
      << l.UnitName.str() << "|" << rt::Decimal(l.TotalAmount).toString() << "|" << l.DetailType.str() << "|" << l.Account.str() << "|"
      << l.JobID.str() << "|" << l.CostCode.str() << "|" << l.EquipmentID.str() << "|" << l.CostCategory.str() << "|"
      << l.DeliverAfterDate << "|" << l.DeliveryDate << "|" << l.DeadlineDate << "|" << rt::Decimal(l.INVQuantity).toString() << "\n";
  return o.str();
}

TEST_F(POImport, ExportReadsBackFieldForFieldThroughTheBuiltInSource) {
  const auto ids = enterPOs(*this);
  std::vector<std::string> before;
  for (auto id : ids) before.push_back(shape(id));
  const std::string out = file("export.txt", "");
  const auto r = pi::exportPOs(ids, out);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.reconciled, 0);
  for (auto id : ids) ASSERT_TRUE(po::deletePO(id));

  ASSERT_TRUE(pi::ensureBuiltInSource());
  JCLimitsRecord src = pi::sources(false).at(0);
  src.NameFrom = out;
  const auto read = pi::readSourceFiles(src);
  EXPECT_TRUE(read.findings.empty()) << ::testing::PrintToString(texts(read));
  ASSERT_EQ(read.headers.size(), 3u);
  std::vector<uint32_t> written;
  ASSERT_TRUE(pi::importRows(read, &written));
  ASSERT_EQ(written.size(), 3u);
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(shape(written[i]), before[i]) << "PO " << i;
  EXPECT_TRUE(stored() == expected()) << show(stored()) << "\n" << show(expected());
  // exported again, the file is the same
  const std::string again = file("again.txt", "");
  ASSERT_TRUE(pi::exportPOs(written, again).ok);
  std::ifstream a(out), b(again);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

// The export writes through the one file-writing routine: a planted link, a device, the company's
// database or its backup is refused with the reason and left as it was.
TEST_F(POImport, TheExportRefusesLinksDevicesAndTheCompanysFiles) {
  const auto ids = enterPOs(*this);
  twk_test::PlantedTargets planted(std::filesystem::path(file("x", "")).parent_path() / "planted");
  for (const auto& t : planted.targets()) {
    const auto r = pi::exportPOs(ids, t.path);
    EXPECT_FALSE(r.ok) << t.what;
    EXPECT_NE(r.error, "") << t.what;
    EXPECT_EQ(planted.changed(), "") << t.what;
  }
}

TEST_F(POImport, ExportWritesTheShapeTheSourceReads) {
  const auto ids = enterPOs(*this);
  po::markFullyReconciled(ids[1]);
  const std::string out = file("export.txt", "");
  const auto r = pi::exportPOs({ids[1], ids[2], 999}, out);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reconciled, 1);
  EXPECT_EQ(r.missing, std::vector<uint32_t>{999}) << "a PO no longer on file is named, not written";
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text,
            "H,8,\"Dana O'Neil, \"\"PM\"\"\",12/25/2024,\"A-101\", 1/ 2/2025,,,,99.99,0,0,99.99,\"Site \"\"B\"\", Lot 4\",\"" +
                std::string(50, 'a') +
                "\",\"\",\"Fort Worth\",\"T \",\"\",\"\",\"Truck\",\"\",\"Origin\",\"Net 30\"\r\n"
                "D,0,\"\",\"\",\"Rental\",1,99.99,\"\",99.99,\"G/L Account\",\"5200\",\"\",\"\",\"\",\"\",,,\r\n"
                "H,8,\"Dana O'Neil, \"\"PM\"\"\",12/25/2024,\"A-102\", 1/ 2/2025,,,,0,0,0,0,\"Site \"\"B\"\", Lot 4\",\"" +
                std::string(50, 'a') + "\",\"\",\"Fort Worth\",\"T \",\"\",\"\",\"Truck\",\"\",\"Origin\",\"Net 30\"\r\n");
  EXPECT_EQ(pi::reconciledMessage(2).second, "Reconciled POs Exported As Open");
  EXPECT_EQ(pi::reconciledMessage(1).second, "Reconciled PO Exported As Open");
  EXPECT_EQ(pi::reconciledMessage(0).first, "") << "no reconciled PO exported: nothing to tell";
}

// Files that must not be imported as they stand: each finding with its line, every reason listed.
TEST_F(POImport, MalformedFilesListEveryReasonAndWriteNothing) {
  const char* oneFile = "R100VI00PN00D100PT00TA00PA00####R200TF00DE00QO00UP00AM00DT00AC00JB00CC00II00";
  struct Case {
    const char* name;
    int type;
    const char* format;
    const char* layout;
    std::string header, detail;
    std::vector<std::string> findings;
  };
  const std::vector<Case> cases = {
      {"too many columns", 1, "C", oneFile, "H,7,P1,01/02/2025,100,0,100,extra\nD,0,Pipe,1,100,100,G,5200,,,,x\n", "",
       {"1: The record holds 8 fields; its layout reads 7.", "1: A line of this purchase order is refused (line 2)",
        "2: The record holds 12 fields; its layout reads 11."}},
      {"bad dates and amounts", 1, "C", oneFile, "H,7,P1,02/30/2025,1x0,0,100\nD,0,Pipe,one,100,100,G,5200,,,\n", "",
       {"1: Issue Date: \"02/30/2025\" is not a day of the calendar (read as MM/DD/YYYY).", "1: Pre Tax Amount: \"1x0\" is not a number.",
        "1: A line of this purchase order is refused (line 2)", "2: Quantity Ordered: \"one\" is not a number."}},
      {"unknown vendor, job, cost code, account, item", 1, "C", oneFile,
       "H,99,P1,01/02/2025,0,0,0\nD,0,A,1,1,1,J,,9999,,\nD,0,B,1,1,1,J,,1001,999,\nD,0,C,1,1,1,G,7777,,,\nD,0,D,1,1,1,I,,,,NOPE\n", "",
       {"1: Vendor ID: 99", "1: A line of this purchase order is refused (line 2)", "1: A line of this purchase order is refused (line 3)",
        "1: A line of this purchase order is refused (line 4)", "1: A line of this purchase order is refused (line 5)", "2: Job ID: 9999",
        "3: Cost Code: 1001 999", "4: Bad Account#: 7777", "5: Item ID: NOPE"}},
      {"unknown equipment and cost category", 1, "C", "R100VI00PN00####R200DE00AM00DT00AC00EQ00CT00",
       "H,7,P1\nD,Fuel,1,E,,NOPE,FUEL\nD,Oil,1,E,,DOZER,OIL\nD,Gas,1,E,,DOZER,\n", "",
       {"1: A line of this purchase order is refused (line 2)", "1: A line of this purchase order is refused (line 3)",
        "1: A line of this purchase order is refused (line 4)", "2: Equipment ID: NOPE", "3: Cost Category: DOZER OIL",
        "4: Cost Category: DOZER "}},
      {"a line typed J that names no job", 1, "C", oneFile, "H,7,P1,,0,0,0\nD,0,Pipe,1,1,1,J,5200,,,\n", "",
       {"1: A line of this purchase order is refused (line 2)", "2: Job ID: "}},
      {"a line of no type with a cost code but no job is a G/L line", 1, "C", oneFile,
       "H,7,P1,,0,0,0\nD,0,Pipe,1,1,1,,7777,,010100L,\n", "",
       {"1: A line of this purchase order is refused (line 2)", "2: Bad Account#: 7777"}},
      {"an account not on file on an inventory line, and a G/L line without one", 1, "C", oneFile,
       "H,7,P1,,0,0,0\nD,0,Bolts,1,1,1,I,7777,,,BOLT\nD,0,Cap,1,1,1,G,,,,\n", "",
       {"1: A line of this purchase order is refused (line 2)", "1: A line of this purchase order is refused (line 3)",
        "2: Bad Account#: 7777", "3: Bad Account#: "}},
      {"a quantity too large for its field", 1, "C", oneFile, "H,7,P1,,0,0,0\nD,0,Pipe,123456789012,1,1,G,5200,,,\n", "",
       {"1: A line of this purchase order is refused (line 2)",
        "2: Quantity Ordered: \"123456789012\" is too large (11 digits before the point at most)."}},
      {"a text flag other than 0 or 1", 1, "C", oneFile, "H,7,P1,,0,0,0\nD,2,Pipe,1,1,1,G,5200,,,\n", "",
       {"1: A line of this purchase order is refused (line 2)", "2: Text Flag is not 0 or 1: 2"}},
      {"a line's date of the calendar's last year", 1, "C", "R100VI00PN00####R200DE00AM00AC00D200", "H,7,P1\nD,Pipe,5,5200,12/31/9999\n", "",
       {"1: A line of this purchase order is refused (line 2)",
        "2: Delivery Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow it; "
        "correct the date in the file."}},
      {"a POID column of a one-file line is not read: the line belongs to the header above it", 1, "C",
       "R100VI00PN00####R200PO00DE00AM00AC00", "H,7,P1\nD,9,Pipe,5,5200\n", "", {}},
      {"missing vendor", 1, "C", oneFile, "H,0,P1,01/02/2025,0,0,0\n", "", {"1: Missing Vendor ID"}},
      {"an external vendor id not on file", 1, "C", "R100EV00PN00####R200TF00DE00", "H,NOPE,P1\n", "", {"1: Vendor ID: NOPE"}},
      {"a date of the calendar's last year", 1, "C", oneFile, "H,7,P1,12/31/9999,0,0,0\n", "",
       {"1: Issue Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow it; "
        "correct the date in the file."}},
      {"one field in two columns, each a date of the calendar's last year: named once", 1, "C", "R100VI00D100D100####R200DE00",
       "H,7,12/31/9999,12/31/9999\n", "",
       {"1: Issue Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow it; "
        "correct the date in the file."}},
      {"a one-record file's first field a date of the calendar's last year", 2, "C", "D100VI00PN00de00ac00", "12/31/9999,7,P9,Pipe,5200\n", "",
       {"1: Issue Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow it; "
        "correct the date in the file."}},
      {"duplicates within the file and on file", 1, "C", oneFile, "H,7,P1,,0,0,0\nH,7,P1,,0,0,0\nH,8,OLD-1,,0,0,0\n", "",
       {"2: Duplicate PO Number: P1 (also on line 1)", "3: Purchase Order Alredy Exists: OLD-1"}},
      {"a duplicate named by the line of the first, after a PO with a line", 1, "C", oneFile,
       "H,7,P0,,0,0,0\nD,0,Pipe,1,1,1,G,5200,,,\nH,7,P1,,0,0,0\nH,7,P1,,0,0,0\n", "",
       {"4: Duplicate PO Number: P1 (also on line 3)"}},
      {"a line without the PO number its neighbours carry belongs to the PO above it", 1, "C",
       "R100VI00PN00D100PT00TA00PA00####R200DN00TF00DE00QO00UP00AM00DT00AC00JB00CC00II00",
       "H,7,P1,,0,0,0\nD,P1,0,Pipe,1,1,1,G,5200,,,\nD,,0,Cap,one,1,1,G,5200,,,\n", "",
       {"1: A line of this purchase order is refused (line 3)", "3: Quantity Ordered: \"one\" is not a number."}},
      {"line before any header", 1, "C", oneFile, "D,0,Pipe,1,1,1,G,5200,,,\nH,7,P1,,0,0,0\n", "",
       {"1: Detail with no Purchase Order Header: 0"}},
      {"unclosed quote", 1, "C", oneFile, "H,7,\"P1,01/02/2025,0,0,0\nD,0,Pipe,1,1,1,G,5200,,,\n", "",
       {"1: Line 1: a field opens a double quote that is never closed."}},
      {"stray quote", 1, "C", oneFile, "H,7,P\"1,01/02/2025,0,0,0\n", "",
       {"1: Line 1: a double quote stands inside a field that is not in quotes, or text follows a closing quote; double the quotes inside a quoted field."}},
      {"text too long for its field", 1, "C", oneFile, "H,7," + std::string(16, '9') + ",,0,0,0\n", "",
       {"1: PO Number is 16 characters long; it holds 15 at most."}},
      {"a NUL byte in a text", 1, "C", oneFile, std::string("H,7,NUL\0BYTE,,0,0,0\n", 20), "",
       {"1: PO Number holds a NUL character (byte 0) after \"NUL\"; a field cannot keep it. Remove it from the file."}},
      {"a NUL byte in a line's text", 1, "C", oneFile, "H,7,P1,,0,0,0\n" + std::string("D,0,Pi\0pe,1,0,0,G,5200,,,\n", 26), "",
       {"1: A line of this purchase order is refused (line 2)",
        "2: Description holds a NUL character (byte 0) after \"Pi\"; a field cannot keep it. Remove it from the file."}},
      {"totals that do not match the lines", 1, "C", oneFile, "H,7,P1,,100,5,105\nD,0,Pipe,1,90,90,G,5200,,,\n", "",
       {"1: Totals don't match on POID: 1"}},
      {"no pre-tax amount: the PO amount stands for it against the lines", 1, "C", oneFile, "H,7,P1,,0,5,105\nD,0,Pipe,1,90,90,G,5200,,,\n", "",
       {"1: Totals don't match on POID: 1"}},
      {"lines tied by PO number", 0, "T", "PO00VI00PN00####DN00DE00AM00AC00", "1\t7\tP-9\n2\t7\tP-8\n",
       "P-9\tPipe\t5\t5200\nP-7\tValve\t7\t5200\n", {"2: Detail with no Purchase Order Header: P-7"}},
      {"two files with a missing detail file", 0, "C", "PO00VI00####PO00DE00AM00", "1,7\n", "/nonexistent/detail.txt",
       {"0: The detail file /nonexistent/detail.txt does not exist."}},
      {"two files: a line that names no purchase order", 0, "T", "PO00VI00####DE00AM00AC00", "1\t7\n", "Pipe\t5\t5200\n",
       {"1: Detail with no Purchase Order Header: 0"}},
      {"two files: a line of no header, a duplicate POID", 0, "T", "PO00VI00####PO00DE00AM00AC00", "1\t7\n1\t8\n",
       "1\tPipe\t5\t5200\n2\tValve\t7\t5200\n",
       {"2: Duplicate POID: 1", "2: Detail with no Purchase Order Header: 2"}},
  };
  POMasterRecord old;
  old.VendorID = 8;
  old.PONumber = "OLD-1";
  std::vector<PODetailRecord> none;
  ASSERT_TRUE(po::savePO(old, none, true, 0).ok);
  const auto posBefore = all<POMasterRecord>("POMaster").size();
  for (const auto& c : cases) {
    const std::string h = file("h.txt", c.header);
    const std::string d = c.detail.rfind("/nonexistent", 0) == 0 ? c.detail : file("d.txt", c.detail);
    const auto read = pi::readSourceFiles(source(c.type, c.format, c.layout, h, d));
    EXPECT_EQ(texts(read), c.findings) << c.name;
    // only the good rows would be written, if the user chose to
    if (read.acceptedCount() > 0) continue;
    EXPECT_TRUE(pi::importRows(read)) << c.name;
    EXPECT_EQ(all<POMasterRecord>("POMaster").size(), posBefore) << c.name;
  }
}

TEST_F(POImport, FileFormatsDatesAndNumbers) {
  // fixed position, day-first two-digit years, a number written with a currency sign and commas
  JCLimitsRecord fixed =
      source(2, "F", "VI06PN10D108ta12de10ac06", file("f.txt", std::string("000007") + "PO-1      " + "150325  " + "   $1,250.00" + "Cement    " + "5200  \n"));
  fixed.JobTo = "DDMMYY";
  auto r = pi::readSourceFiles(fixed);
  ASSERT_TRUE(r.findings.empty()) << ::testing::PrintToString(texts(r));
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].head.VendorID, 7u);
  EXPECT_EQ(r.headers[0].head.PONumber.str(), "PO-1");
  EXPECT_EQ(r.headers[0].head.IssueDate, rt::date(3, 15, 2025));
  EXPECT_EQ(rt::Decimal(r.headers[0].item.TotalAmount), dec("1250"));
  EXPECT_EQ(r.headers[0].item.DetailType.str(), "G/L Account");
  EXPECT_EQ(rt::Decimal(r.headers[0].head.POAmount), dec("1250"));

  // tab delimited with a heading line, an external vendor id, text in the code page of the company
  JCLimitsRecord tab = source(2, "T", "EV00PN00PB00ta00qt00de00ac00", file("t.txt", "Vendor\tPO\tBy\nACME01\t\"PO-2\"\tJos\xE9\t100\t3.125\tCaf\xE9\t5200\n"));
  tab.TypeB = 1;
  r = pi::readSourceFiles(tab);
  ASSERT_TRUE(r.findings.empty()) << ::testing::PrintToString(texts(r));
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].line, 2);
  EXPECT_EQ(r.headers[0].head.VendorID, 7u) << "found by its external id";
  EXPECT_EQ(r.headers[0].head.PreparedBy.str(), "Jos\u00e9");
  EXPECT_EQ(rt::Decimal(r.headers[0].item.QtyOrdered), dec("3.125")) << "a quantity keeps its places";
  EXPECT_EQ(r.headers[0].item.UnitPrice, 32.0) << "price from amount and quantity";
  EXPECT_EQ(r.headers[0].item.Description.str(), "Caf\u00e9");

  // the ship-to type, job, vendor and customer, the ship-via and the line's type each from its own code
  r = pi::readSourceFiles(
      source(2, "C", "VI00ST00SJ00SV00SC00VA00ta00ac00id00dt00", file("s.csv", "7,Job,1001,8,12,Truck,100,5200,BOLT,I\n")));
  ASSERT_TRUE(r.findings.empty()) << ::testing::PrintToString(texts(r));
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].item.DetailType.str(), "Inventory");
  EXPECT_EQ(r.headers[0].head.ShipToType.str(), "Job");
  EXPECT_EQ(r.headers[0].head.ShipToJob.str(), "1001");
  EXPECT_EQ(r.headers[0].head.ShipToVendor, 8u);
  EXPECT_EQ(r.headers[0].head.ShipToCustomer, 12u);
  EXPECT_EQ(r.headers[0].head.ShipVia.str(), "Truck");

  // two files, the detail file alone with a heading line, its lines tied by PO number to POs whose
  // ids are not their line numbers: each line is written with its own PO
  JCLimitsRecord two = source(0, "C", "PO00VI00PN00####DN00DE00AM00AC00", file("th.csv", "10,7,P-9\n20,8,P-8\n"),
                              file("td.csv", "PO Number,Description,Amount,Account\nP-8,Valve,7,5200\nP-9,Pipe,5,5200\n"));
  two.TypeL = 1;
  r = pi::readSourceFiles(two);
  ASSERT_TRUE(r.findings.empty()) << ::testing::PrintToString(texts(r));
  std::vector<uint32_t> ids;
  ASSERT_TRUE(pi::importRows(r, &ids));
  ASSERT_EQ(ids.size(), 2u);
  const std::pair<const char*, const char*> tied[] = {{"Pipe", "5"}, {"Valve", "7"}};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto lines = po::linesOf(ids[i]);
    ASSERT_EQ(lines.size(), 1u) << tied[i].first;
    EXPECT_EQ(lines[0].Description.str(), tied[i].first);
    POMasterRecord h;
    ASSERT_TRUE(po::readPO(ids[i], h));
    EXPECT_EQ(rt::Decimal(h.POAmount), dec(tied[i].second)) << tied[i].first;
  }

  // a line refused for a PO number no header carries is written to no PO, whatever its POID column says
  r = pi::readSourceFiles(source(0, "C", "PO00VI00PN00####PO00DN00DE00AM00AC00", file("nh.csv", "40,7,P-40\n"),
                                 file("nd.csv", "40,P-40,Pipe,5,5200\n40,P-41,Valve,7,5200\n")));
  EXPECT_EQ(texts(r), std::vector<std::string>{"2: Detail with no Purchase Order Header: P-41"});
  ids.clear();
  ASSERT_TRUE(pi::importRows(r, &ids));
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_EQ(po::linesOf(ids[0]).size(), 1u);
  EXPECT_EQ(po::linesOf(ids[0])[0].Description.str(), "Pipe");

  // a detail file that is a folder is never opened, and nothing of the header file is written
  const auto before = all<POMasterRecord>("POMaster").size();
  two.NameFrom = file("th2.csv", "30,7,P-30\n");
  two.NameTo = std::filesystem::path(path()).parent_path().string();
  r = pi::readSourceFiles(two);
  ASSERT_EQ(r.findings.size(), 1u) << ::testing::PrintToString(texts(r));
  EXPECT_FALSE(pi::importRows(r));
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), before);

  // an empty file reads nothing, and says so
  r = pi::readSourceFiles(source(1, "C", pi::kBuiltInLayout, file("e.txt", "")));
  EXPECT_TRUE(r.headers.empty());
  EXPECT_EQ(texts(r), std::vector<std::string>{"0: The file holds no records."});
}

// A column is read into its own field only: in a file of H and D records a line's field in the
// header record's layout is read into no line, and an unused column after a line's dates leaves them;
// a line's quantity keeps its places.
TEST_F(POImport, AColumnIsReadIntoItsOwnFieldOnly) {
  const auto r = pi::readSourceFiles(source(1, "C", "R100VI00PN00de00ta00####R200DE00QO00AM00AC00D3000000",
                                            file("hl.csv", "H,7,P1,Header words,99\nD,Pipe,2.125,5,5200,03/31/2025,x\n")));
  ASSERT_TRUE(r.findings.empty()) << ::testing::PrintToString(texts(r));
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].item.Description.str(), "");
  EXPECT_EQ(rt::Decimal(r.headers[0].item.TotalAmount), rt::Decimal());
  EXPECT_EQ(r.headers[0].detailTotal, dec("5"));
  ASSERT_EQ(r.details.size(), 1u);
  EXPECT_EQ(r.details[0].rec.DeadlineDate, rt::date(3, 31, 2025));
  EXPECT_EQ(rt::Decimal(r.details[0].rec.QtyOrdered), dec("2.125")) << "a line's quantity keeps its places";
}

TEST_F(POImport, ImportedPOsCommitTheirCostAndNumberFromTheCounter) {
  const std::string f = file("one.csv",
                             "H,7,,01/02/2025,0,0,0\n"
                             "D,0,Pipe,10,0,125,J,,1001,010100L,\n"
                             "D,0,Bolts,2,,,I,,,,BOLT\n"
                             "H,8,,,0,0,0\n"
                             "D,0,Fuel,4,2.5,,E,,,,\n"
                             "H,7,,,0,0,0\n"
                             "H,8,,,100,8.25,108.25\n"
                             "D,0,Rental,1,100,100,G,5200,,,\n"
                             "H,7,,,100,8.25,0\n"
                             "H,8,,,100,8.25,114.45\n"
                             "H,7,,,100,8.25,100\n");
  JCLimitsRecord src = source(1, "C", "R100VI00PN00D100PT00TA00PA00####R200TF00DE00QO00UP00AM00DT00AC00JB00CC00II00", f);
  auto r = pi::readSourceFiles(src);
  // the equipment line names no equipment: its PO is held back, the others may go
  ASSERT_EQ(texts(r), (std::vector<std::string>{"4: A line of this purchase order is refused (line 5)", "5: Equipment ID: "}));
  ASSERT_EQ(r.acceptedCount(), 6);
  setSystems([](SystemsRecord& s) { s.NextPONumber = 500; });
  std::vector<uint32_t> ids;
  ASSERT_TRUE(pi::importRows(r, &ids));
  ASSERT_EQ(ids.size(), 6u);
  POMasterRecord a, b, taxed, unstated, shipped, under;
  ASSERT_TRUE(po::readPO(ids[0], a));
  ASSERT_TRUE(po::readPO(ids[1], b));
  ASSERT_TRUE(po::readPO(ids[2], taxed));
  ASSERT_TRUE(po::readPO(ids[3], unstated));
  ASSERT_TRUE(po::readPO(ids[4], shipped));
  ASSERT_TRUE(po::readPO(ids[5], under));
  EXPECT_EQ(a.PONumber.str(), "500");
  EXPECT_EQ(b.PONumber.str(), "501");
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, 506u);
  EXPECT_DOUBLE_EQ(taxed.TaxRate, 8.25) << "a file without a rate: its tax over its pre-tax amount";
  EXPECT_EQ(rt::Decimal(unstated.POAmount), dec("108.25")) << "a PO amount left 0 in the file: pre-tax and tax";
  EXPECT_EQ(rt::Decimal(unstated.FreightAmount), rt::Decimal());
  // what the file's PO amount holds above pre-tax and tax is shipping; below them, none
  EXPECT_EQ(rt::Decimal(shipped.FreightAmount), dec("6.20"));
  EXPECT_EQ(rt::Decimal(shipped.POAmount), dec("114.45"));
  EXPECT_EQ(rt::Decimal(under.FreightAmount), rt::Decimal()) << "no negative shipping";
  EXPECT_EQ(a.DefaultJob.str(), "1001");
  const auto lines = po::linesOf(ids[0]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].UnitPrice, 12.5);
  EXPECT_EQ(lines[1].DetailType.str(), "Inventory");
  EXPECT_EQ(rt::Decimal(a.POAmount), rt::Decimal(lines[0].TotalAmount) + rt::Decimal(lines[1].TotalAmount)) << "totals from the lines";
  // the running figures equal what the lines say, and the rebuild changes nothing
  EXPECT_TRUE(stored() == expected()) << show(stored()) << "\n" << show(expected());
  EXPECT_EQ(rt::Decimal(all<JCCostRecord>("JCCost")[0].CommittedCost), dec("125"));
  const auto before = stored();
  ASSERT_TRUE(po::rebuildCommitted().ok);
  EXPECT_TRUE(stored() == before) << show(stored());

  // A file that gives a tax rate: the rate is the file's when it gives the file's tax back on the
  // pre-tax amount, else the tax over the pre-tax amount; a tax without a pre-tax amount gives none.
  // The counter's next number, 506, is one a later PO of the file names: the first PO, without a
  // number, takes the one after it. A PO numbered 1 in a company that numbers its POs keeps its
  // number. A PO's default job is its first line's. Every imported PO is taxable.
  setSystems([](SystemsRecord& s) { s.AutoNumberPOs = 1; });
  const std::string rated = file("rates.csv",
                                 "H,7,,10/10/2025,11/01/2025,11/15/2025,100,7,8.25,0\n"
                                 "H,7,506,,,,100,8.254,8.25,0\n"
                                 "H,7,,,,,0,6,5,0\n"
                                 "H,7,,,,,0,0,0,0\n"
                                 "D,0,Pipe,10,0,125,J,,1001,010100L,,03/01/2025,03/15/2025,03/31/2025\n"
                                 "D,0,Extra,1,10,10,G,5200,1002,,,,,\n"
                                 "D,0,Studs,,25,100,G,5200,,,,,,\n"
                                 "D,0,Bolts,3,33.33,100,G,5200,,,,,,\n"
                                 "D,0,Lump sum,,,75,G,5200,,,,,,\n"
                                 "H,7,1,,,,0,0,0,0\n");
  auto rr = pi::readSourceFiles(source(1, "C", "R100VI00PN00D100D200D300PT00TR00TA00PA00####R200TF00DE00QO00UP00AM00DT00AC00JB00CC00II00D100D200D300", rated));
  ASSERT_TRUE(rr.findings.empty()) << ::testing::PrintToString(texts(rr));
  std::vector<uint32_t> rates;
  ASSERT_TRUE(pi::importRows(rr, &rates));
  ASSERT_EQ(rates.size(), 5u);
  struct Rate {
    const char* what;
    double rate;
    const char* number;
  } const wantRates[] = {{"a rate that does not give the file's tax: the tax over the pre-tax amount", 8.25, "507"},
                         {"a rate that gives the file's tax: the file's", 8.254, "506"},
                         {"a tax without a pre-tax amount", 0, "508"},
                         {"two lines of two jobs", -1, "509"},
                         {"numbered 1", -1, "1"}};
  for (std::size_t i = 0; i < rates.size(); ++i) {
    POMasterRecord h;
    ASSERT_TRUE(po::readPO(rates[i], h));
    if (wantRates[i].rate >= 0) {
      EXPECT_DOUBLE_EQ(h.TaxRate, wantRates[i].rate) << wantRates[i].what;
    }
    EXPECT_EQ(h.PONumber.str(), wantRates[i].number) << wantRates[i].what;
    EXPECT_EQ(h.Taxable, 1) << wantRates[i].what;
    if (i == 3) {
      EXPECT_EQ(h.DefaultJob.str(), "1001") << "the first line's job";
    }
    if (i == 3) {   // the line's three dates, each in its own field
      const auto lines = po::linesOf(rates[i]);
      ASSERT_EQ(lines.size(), 5u);
      // an amount and a price give the quantity; the file's amount is kept beside its quantity and price
      EXPECT_EQ(rt::Decimal(lines[2].QtyOrdered), dec("4"));
      EXPECT_EQ(rt::Decimal(lines[3].TotalAmount), dec("100"));
      EXPECT_EQ(rt::Decimal(lines[4].QtyOrdered), dec("1")) << "an amount alone: one at that price";
      EXPECT_EQ(lines[4].UnitPrice, 75.0);
      EXPECT_EQ(lines[0].DeliverAfterDate, rt::date(3, 1, 2025));
      EXPECT_EQ(lines[0].DeliveryDate, rt::date(3, 15, 2025));
      EXPECT_EQ(lines[0].DeadlineDate, rt::date(3, 31, 2025));
    }
  }
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, 510u);
  // exported: its dates each in its own column (a two-digit month or day without a blank), then
  // its pre-tax amount, rate, tax and PO amount
  const std::string dated = file("dated.txt", "");
  ASSERT_TRUE(pi::exportPOs({rates[0]}, dated).ok);
  std::ifstream datedIn(dated, std::ios::binary);
  const std::string datedText((std::istreambuf_iterator<char>(datedIn)), {});
  EXPECT_NE(datedText.find("\"507\",10/10/2025,11/ 1/2025,11/15/2025,,100,8.25,8.25,108.25,"), std::string::npos) << datedText;

  // A line naming an item on file takes, where the file leaves them blank, the item's description and
  // unit and, for a quantity without a price or an amount, the vendor's price (its price record made
  // as the line form keeps it); a line that gives them keeps its own; an item the vendor has no price
  // record for gives no price, whatever the item costs; no quantity, no price.
  ASSERT_TRUE(po::storeVendorPrice("BOLT", 7, "", dec("5.75")));
  ASSERT_TRUE(po::storeVendorPrice("PIPE", 7, "FT", dec("4.125")));
  {
    INMasterRecord wire;
    wire.ItemID = "WIRE";
    wire.UnitName = "RL";
    wire.Description = "Tie wire";
    wire.Cost = dec("9.5");
    put("INMaster", wire);
  }
  const std::string itemFile = file("items.csv",
                                    "H,7,,0,0,0\n"
                                    "D,0,,3,,,I,,,,BOLT,\n"
                                    "D,0,Own pipe,2,4,,I,,,,PIPE,M\n"
                                    "D,0,,5,,,I,,,,WIRE,\n"
                                    "D,0,,,,,I,,,,BOLT,\n");
  auto ir = pi::readSourceFiles(source(1, "C", "R100VI00PN00PT00TA00PA00####R200TF00DE00QO00UP00AM00DT00AC00JB00CC00II00UN00", itemFile));
  ASSERT_TRUE(ir.findings.empty()) << ::testing::PrintToString(texts(ir));
  std::vector<uint32_t> itemPOs;
  ASSERT_TRUE(pi::importRows(ir, &itemPOs));
  ASSERT_EQ(itemPOs.size(), 1u);
  const auto itemLines = po::linesOf(itemPOs[0]);
  ASSERT_EQ(itemLines.size(), 4u);
  struct ItemRow {
    const char* what;
    const char* description;
    const char* unit;
    double price;
    const char* amount;
  } const wantItems[] = {{"blank: the item's description and unit, the vendor's price", "Anchor bolts", "EA", 5.75, "17.25"},
                         {"given: its own", "Own pipe", "M", 4, "8"},
                         {"no price record of the vendor's", "Tie wire", "RL", 0, "0"},
                         {"no quantity", "Anchor bolts", "EA", 0, "0"}};
  for (std::size_t i = 0; i < itemLines.size(); ++i) {
    EXPECT_EQ(itemLines[i].Description.str(), wantItems[i].description) << wantItems[i].what;
    EXPECT_EQ(itemLines[i].UnitName.str(), wantItems[i].unit) << wantItems[i].what;
    EXPECT_EQ(itemLines[i].UnitPrice, wantItems[i].price) << wantItems[i].what;
    EXPECT_EQ(rt::Decimal(itemLines[i].TotalAmount), dec(wantItems[i].amount)) << wantItems[i].what;
  }

  // a text line keeps its text only, whatever else its record carries: no amount, account or
  // description of its own, nothing committed
  const auto noted = pi::readSourceFiles(source(1, "C", "R100VI00PN00####R200TF00TX00DE00AM00DT00AC00",
                                                file("noted.csv", "H,7,TX-1\nD,0,,Pipe,100,G,5200\nD,1,Call first,Left over,50,G,5200\n")));
  ASSERT_TRUE(noted.findings.empty()) << ::testing::PrintToString(texts(noted));
  std::vector<uint32_t> notedIds;
  ASSERT_TRUE(pi::importRows(noted, &notedIds));
  ASSERT_EQ(notedIds.size(), 1u);
  const auto notedLines = po::linesOf(notedIds[0]);
  ASSERT_EQ(notedLines.size(), 2u);
  EXPECT_EQ(notedLines[1].TextFlag, 1);
  EXPECT_EQ(notedLines[1].Text.str(), "Call first");
  EXPECT_EQ(notedLines[1].Description.str(), "");
  EXPECT_EQ(notedLines[1].Account.str(), "");
  EXPECT_EQ(rt::Decimal(notedLines[1].TotalAmount), dec("0"));
  POMasterRecord notedPO;
  ASSERT_TRUE(po::readPO(notedIds[0], notedPO));
  EXPECT_EQ(rt::Decimal(notedPO.POAmount), dec("100"));
  EXPECT_TRUE(stored() == expected()) << show(stored()) << "\n" << show(expected());
}

TEST_F(POImport, PreparersJoinTheirDropListOnce) {
  // a name in another letter case is the same preparer: the drop list holds it once, as first written
  const std::string f = file("p.csv", "H,7,Kim\nH,8,Kim\nH,8,kim\nH,7,Lee\nH,7,LEE\n");
  ASSERT_TRUE(saveDropListValue("POM Purchasing Agent", 0, "Lee", "ADM", rt::today()));
  auto r = pi::readSourceFiles(source(1, "C", "R100VI00PB00####", f));
  ASSERT_TRUE(r.findings.empty());
  ASSERT_TRUE(pi::importRows(r));
  std::vector<std::string> names;
  for (auto& d : dropListRows("POM Purchasing Agent")) names.push_back(d.StringVal.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Kim", "Lee"}));
}

TEST_F(POImport, LinesForOnePOAreCheckedAndSavedWithIt) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 100)});
  change<POMasterRecord>("POMaster", [&](const POMasterRecord& h) { return h.POID == id; }, [](POMasterRecord& h) {
    h.DefaultJob = "1002";
    h.Taxable = 0;
    h.DeliverAfterDate = rt::date(4, 1, 2025);
    h.DeliveryDate = rt::date(4, 15, 2025);
    h.DeadlineDate = rt::date(4, 30, 2025);
  });
  POMasterRecord head;
  ASSERT_TRUE(po::readPO(id, head));
  const std::string f = file("lines.csv", "010100L,Formwork,2,50,\n,,,,Call before delivery\n999999,Bad,1,1,\n");
  JCLimitsRecord src = source(0, "C", "co00de00qt00up00tx00", f, "", true);
  auto r = pi::readSourceFiles(src, &head);
  EXPECT_EQ(texts(r), std::vector<std::string>{"3: Cost Code: 1002 999999"});
  EXPECT_FALSE(pi::importRows(r)) << "lines go to the PO form, not straight to the file";
  const auto lines = pi::acceptedLines(r);
  ASSERT_EQ(lines.size(), 2u) << "the refused row is left out";
  EXPECT_EQ(lines[0].JobID.str(), "1002") << "a line without a job takes the PO's default job";
  EXPECT_EQ(rt::Decimal(lines[0].TotalAmount), dec("100"));
  EXPECT_EQ(lines[1].TextFlag, 1);
  EXPECT_EQ(lines[0].Taxable, 0) << "a line is taxed as its PO is";
  // every line, a text line too, takes the PO's three dates, each into its own field
  for (const auto& l : lines) {
    EXPECT_EQ(l.DeliverAfterDate, rt::date(4, 1, 2025));
    EXPECT_EQ(l.DeliveryDate, rt::date(4, 15, 2025));
    EXPECT_EQ(l.DeadlineDate, rt::date(4, 30, 2025));
  }
  // saved with the PO as its form saves it, the lines commit their cost
  auto all = po::linesOf(id);
  const auto opened = all;
  all.insert(all.end(), lines.begin(), lines.end());
  po::applyTotals(head, po::totalsOf(head, all, false, 0), false);
  ASSERT_TRUE(po::savePO(head, all, false, 0, &opened).ok);
  EXPECT_EQ(po::linesOf(id).size(), 3u);
  EXPECT_TRUE(stored() == expected()) << show(stored()) << "\n" << show(expected());
  EXPECT_EQ(stored().committed["1002/010100L"], dec("100"));

  // a PO closed meanwhile takes no lines
  ASSERT_TRUE(po::markFullyReconciled(id));
  ASSERT_TRUE(po::readPO(id, head));
  r = pi::readSourceFiles(src, &head);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(pi::acceptedLines(r).empty());
  EXPECT_EQ(texts(r), std::vector<std::string>{"0: Purchase Order " + head.PONumber.str() + " is fully reconciled; no lines can be added."});

  // nor does a PO an invoice still in its batch is reconciling (entered through trade entry against
  // its first line, not posted), nor a read without a PO to take the lines
  const uint32_t other = newPO({jobLine("1001", "020200M", "1", 10)});
  twk_test::CompanyBuilder().reconcileInBatch(other, 7);
  POMasterRecord reconciling;
  ASSERT_TRUE(po::readPO(other, reconciling));
  r = pi::readSourceFiles(src, &reconciling);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(pi::acceptedLines(r).empty());
  EXPECT_EQ(texts(r), std::vector<std::string>{"0: Purchase Order " + reconciling.PONumber.str() +
                                               " is being reconciled by an unposted invoice."});
  r = pi::readSourceFiles(src, nullptr);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(pi::acceptedLines(r).empty());
  EXPECT_EQ(texts(r), std::vector<std::string>{"0: There is no purchase order to add lines to."});
}

}  // namespace

namespace {

// A record the reader leaves out of a file of H and D lines takes along what belongs to it: a header
// its lines (never given to the PO before it, nor their cost to its job lines), a line its PO. The
// good rows imported, each PO is written as the file gives it.
TEST_F(POImport, ARecordLeftOutTakesItsLinesAlong) {
  const char* oneFile = "R100VI00PN00D100PT00TA00PA00####R200TF00DE00QO00UP00AM00DT00AC00JB00CC00II00";
  const std::string p1 = "H,7,P1,,100,0,100\nD,0,Pipe,1,100,100,G,5200,,,\n";
  const std::string lineOfP2 = "D,0,Valve,1,50,50,G,5200,,,\n";
  const std::string p3 = "H,8,P3,,40,0,40\nD,0,Wire,1,40,40,G,5200,,,\n";
  const std::string stray = "3: Line 3: a double quote stands inside a field that is not in quotes, or text follows a closing quote; "
                            "double the quotes inside a quoted field.";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> findings;
    std::vector<std::string> written;   // the POs written, by number
  };
  const std::vector<Case> cases = {
      {"a stray quote", p1 + "H,8,P\"2,,50,0,50\n" + lineOfP2 + p3,
       {stray, "4: Line of the purchase order on line 3, which could not be read"}, {"P1", "P3"}},
      {"a byte outside the code page", p1 + "H,8,P2\x81,,50,0,50\n" + lineOfP2 + p3,
       {"3: Line 3 holds a byte that is no character of the company's code page (Windows-1252).",
        "4: Line of the purchase order on line 3, which could not be read"},
       {"P1", "P3"}},
      {"an unknown record type", p1 + "X,8,P2,,50,0,50\n" + lineOfP2 + p3,
       {"3: Line 3: the record type \"X\" is not H or D.", "4: Line of the purchase order on line 3, which could not be read"},
       {"P1", "P3"}},
      {"a line of P1 left out", p1 + "D,0,Val\"ve,1,50,50,G,5200,,,\n" + p3,
       {stray, "1: A line of this purchase order could not be read (line 3)"}, {"P3"}},
      {"a refused PO's number is free for one the file leaves unnumbered",
       "H,8,1000,,50,0,50\nD,0,Val\"ve,1,50,50,G,5200,,,\n" + p3.substr(0, 4) + p3.substr(6),
       {"2: Line 2: a double quote stands inside a field that is not in quotes, or text follows a closing quote; "
        "double the quotes inside a quoted field.",
        "1: A line of this purchase order could not be read (line 2)"},
       {"1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& po : all<POMasterRecord>("POMaster")) ASSERT_TRUE(po::deletePO(po.POID));
    const auto read = pi::readSourceFiles(source(1, "C", oneFile, file("h.txt", c.text)));
    EXPECT_EQ(texts(read), c.findings);
    std::vector<uint32_t> ids;
    ASSERT_TRUE(pi::importRows(read, &ids));
    std::vector<std::string> written;
    for (uint32_t id : ids) {
      POMasterRecord h;
      ASSERT_TRUE(po::readPO(id, h));
      written.push_back(h.PONumber.str());
      rt::Decimal lines;
      for (const auto& l : po::linesOf(id)) lines += rt::Decimal(l.TotalAmount);
      EXPECT_EQ(lines, rt::Decimal(h.POAmount)) << h.PONumber.str();
      EXPECT_EQ(po::linesOf(id).size(), 1u) << h.PONumber.str();
    }
    EXPECT_EQ(written, c.written);
    EXPECT_TRUE(stored() == expected()) << show(stored()) << "\n" << show(expected());
  }
}

}  // namespace

namespace {

// A source of one record a purchase order writes each as a PO of one line: a line not yet invoiced
// (reconciliation 0, which in this program means "not billed"; 1 would mark it partly invoiced), with
// the header's three dates, and no default job of the PO's own.
TEST_F(POImport, OneRecordAPOWritesAPOOfOneLineNotYetInvoiced) {
  // the second record an equipment line with its item and unit, taxed at the file's 5 %
  const std::string f = file("one.csv",
                             "7,R-1,01/10/2025,01/20/2025,01/31/2025,125,Rebar,,1001,010100L,,,,,\n"
                             "8,R-2,,,,40,Fuel oil,,,,DOZER,FUEL,DSL-1,gal,5\n");
  const auto read = pi::readSourceFiles(source(2, "C", "VI00PN00D200D300D400ta00de00ac00jb00co00eq00ca00id00un00TR00", f));
  ASSERT_TRUE(read.findings.empty()) << ::testing::PrintToString(texts(read));
  std::vector<uint32_t> ids;
  ASSERT_TRUE(pi::importRows(read, &ids));
  ASSERT_EQ(ids.size(), 2u);
  {
    const auto fuel = po::linesOf(ids[1]);
    ASSERT_EQ(fuel.size(), 1u);
    EXPECT_EQ(fuel[0].DetailType.str(), "Equipment");
    EXPECT_EQ(fuel[0].EquipmentID.str(), "DOZER");
    EXPECT_EQ(fuel[0].CostCategory.str(), "FUEL");
    EXPECT_EQ(fuel[0].ItemID.str(), "DSL-1");
    EXPECT_EQ(fuel[0].UnitName.str(), "gal");
    EXPECT_EQ(fuel[0].Description.str(), "Fuel oil");
    EXPECT_EQ(rt::Decimal(fuel[0].TotalAmount), dec("40"));
    POMasterRecord taxed;
    ASSERT_TRUE(po::readPO(ids[1], taxed));
    EXPECT_EQ(rt::Decimal(taxed.TaxAmount), dec("2")) << "5 % of the line's 40.00";
    EXPECT_EQ(rt::Decimal(taxed.POAmount), dec("42"));
  }
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(ids[0], h));
  EXPECT_EQ(h.PONumber.str(), "R-1");
  EXPECT_EQ(h.DefaultJob.str(), "");
  const auto lines = po::linesOf(ids[0]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Reconciliation, 0);
  EXPECT_EQ(lines[0].DeliverAfterDate, rt::date(1, 10, 2025));
  EXPECT_EQ(lines[0].DeliveryDate, rt::date(1, 20, 2025));
  EXPECT_EQ(lines[0].DeadlineDate, rt::date(1, 31, 2025));
  EXPECT_EQ(lines[0].JobID.str(), "1001");
  EXPECT_EQ(rt::Decimal(lines[0].TotalAmount), dec("125"));
  EXPECT_EQ(rt::Decimal(h.POAmount), dec("125"));
  EXPECT_TRUE(stored() == expected()) << show(stored()) << "\n" << show(expected());

  // a layout with both the rate and the tax: the file's tax kept over the rate's (5 % of 40.00 is
  // 2.00), and the PO amount read, as the import window shows it, the line's 40.00 and that tax
  const auto both = pi::readSourceFiles(source(2, "C", "VI00PN00ta00de00ac00TR00TA00", file("both.csv", "8,R-3,40,Fuel oil,5200,5,3\n")));
  ASSERT_TRUE(both.findings.empty()) << ::testing::PrintToString(texts(both));
  ASSERT_EQ(both.headers.size(), 1u);
  EXPECT_EQ(rt::Decimal(both.headers[0].head.TaxAmount), dec("3"));
  EXPECT_EQ(rt::Decimal(both.headers[0].head.POAmount), dec("43")) << "read: the line's amount and the file's tax";
  std::vector<uint32_t> bothIds;
  ASSERT_TRUE(pi::importRows(both, &bothIds));
  ASSERT_EQ(bothIds.size(), 1u);
  POMasterRecord bothPO;
  ASSERT_TRUE(po::readPO(bothIds[0], bothPO));
  EXPECT_EQ(rt::Decimal(bothPO.TaxAmount), dec("3"));
  EXPECT_EQ(rt::Decimal(bothPO.POAmount), dec("43"));

  // a record's text is its line's description when the record gives none, never over one it gives;
  // the line keeps no text of its own; an unused column is no text
  const auto textRead = pi::readSourceFiles(source(2, "C", "VI00PN00ta00de00tx00ac000000",
                                                   file("text.csv", "7,R-5,10,,Call before delivery,5200,\n7,R-6,10,Gravel,Haul in,5200,\n"
                                                                    "7,R-7,10,,,5200,Left over\n")));
  ASSERT_TRUE(textRead.findings.empty()) << ::testing::PrintToString(texts(textRead));
  std::vector<uint32_t> textIds;
  ASSERT_TRUE(pi::importRows(textRead, &textIds));
  ASSERT_EQ(textIds.size(), 3u);
  const std::pair<const char*, const char*> described[] = {
      {"the text alone", "Call before delivery"}, {"a description and a text", "Gravel"}, {"an unused column's words", ""}};
  for (std::size_t i = 0; i < std::size(described); ++i) {
    const auto l = po::linesOf(textIds[i]);
    ASSERT_EQ(l.size(), 1u) << described[i].first;
    EXPECT_EQ(l[0].Description.str(), described[i].second) << described[i].first;
    EXPECT_EQ(l[0].TextFlag, 0) << described[i].first;
    EXPECT_EQ(l[0].Text.str(), "") << described[i].first;
  }
}

}  // namespace
