// The rules behind PO entry that the form and line form use: moving lines, attachment captions,
// important notes, the vendor's items and units, customers' other ship-to addresses and the
// purchasing-agent list.
#include "fixture.h"
#include "twkap/purchase_orders/po_pricing.h"

using namespace po_test;

namespace {

using Entry = Company;

// moveRow reorders the vector in place and returns the index where the moved row ended up. The
// rows it passes over keep their own order: Top from index 3 turns 1 2 3 4 5 into 4 1 2 3 5.
TEST(MoveRow, ReordersTheLinesAndAnswersWhereTheLineWent) {
  struct Case {
    // The at and to fields are zero-based positions, while after holds the row labels 1 to 5. So
    // "row 2" in a case name is at index 1, and the last row is at index 4.
    const char* name;
    int at;
    po::Move move;
    std::vector<int> after;
    int to;
  };
  const std::vector<Case> cases = {
      {"up on the first row", 0, po::Move::Up, {1, 2, 3, 4, 5}, 0},
      {"down on the last row", 4, po::Move::Down, {1, 2, 3, 4, 5}, 4},
      {"to the top on the first row", 0, po::Move::Top, {1, 2, 3, 4, 5}, 0},
      {"to the bottom on the last row", 4, po::Move::Bottom, {1, 2, 3, 4, 5}, 4},
      {"up", 2, po::Move::Up, {1, 3, 2, 4, 5}, 1},
      {"down", 2, po::Move::Down, {1, 2, 4, 3, 5}, 3},
      {"to the top from row 2 is a move up", 1, po::Move::Top, {2, 1, 3, 4, 5}, 0},
      {"to the bottom from row N-1 is a move down", 3, po::Move::Bottom, {1, 2, 3, 5, 4}, 4},
      {"to the top from row 4", 3, po::Move::Top, {4, 1, 2, 3, 5}, 0},
      {"to the bottom from row 2", 1, po::Move::Bottom, {1, 3, 4, 5, 2}, 4},
  };
  for (const auto& c : cases) {
    // Each case needs its own list, because moveRow changes the one it is given and the next case
    // counts on starting from 1 2 3 4 5.
    std::vector<int> rows = {1, 2, 3, 4, 5};
    EXPECT_EQ(po::moveRow(rows, c.at, c.move), c.to) << c.name;
    EXPECT_EQ(rows, c.after) << c.name;
  }
  std::vector<int> none;
  // Index 0 is already out of range for an empty list, so the 0 answered here names no row. A
  // caller must check that the list has rows before using it as a position.
  EXPECT_EQ(po::moveRow(none, 0, po::Move::Top), 0) << "an empty list stays empty";
}

// The setting picks the caption: "F" gives the last part of the path, after either kind of slash,
// and "D" builds a text from the order's number and vendor.
TEST(POAttachmentCaption, ByFileNameOrByThePO) {
  struct Case {
    const char* path;
    const char* setting;
    const char* number;
    uint32_t vendor;
    const char* name;
    const char* caption;
  };
  // The folder Jobs.2021 has a dot in it and must not disturb the file name. With a blank number
  // the whole " #" part drops out, leaving no stray mark or double blank. The last case shows the
  // caption's limit of 50 characters: the text up to and including "(12) " takes 49, so a single
  // letter of the vendor's name is left.
  const std::vector<Case> cases = {
      {"C:\\Docs\\Quote.PDF", "F", "1050", 12, "Acme Supply", "Quote.PDF"},
      {"/home/ap/Jobs.2021/Plan.jpg", "F", "1050", 12, "Acme Supply", "Plan.jpg"},
      {"C:\\Docs\\Quote.PDF", "D", "1050", 12, "Acme Supply", "Purchase Order #1050 from Vendor (12) Acme Supply"},
      {"C:\\Docs\\Quote.PDF", "D", "", 12, "Acme Supply", "Purchase Order from Vendor (12) Acme Supply"},
      {"C:\\Docs\\Quote.PDF", "D", "123456789012345", 12, "Consolidated Building Materials Incorporated",
       "Purchase Order #123456789012345 from Vendor (12) C"},
  };
  for (const auto& c : cases) EXPECT_EQ(po::poAttachmentCaption(c.path, c.setting, c.number, c.vendor, c.name), c.caption) << c.path << " " << c.setting;
}

// The two kinds of line are shortened differently. A text of 31 characters becomes 27 and three
// dots, 30 in all, while an item's description simply stops at 30 with no sign of the cut.
TEST(LineShown, TextLinesAndItemLines) {
  struct Case {
    const char* name;
    bool text;
    std::string item, description, body, id, shown;
  };
  const std::string thirty(30, 't'), long31 = std::string(31, 'u'), longItem = "ABCDEFGHIJKLMNOPQRST";
  // The first case names an item on purpose: a text line shows "Text" in the item's place even
  // when its ItemID is filled. longItem has 20 letters, so the third case also goes past the 15
  // shown.
  const std::vector<Case> cases = {
      {"a text of 30 characters shows whole", true, "BOLT", "", thirty, "Text", thirty},
      {"one of 31 is cut to 27 and dots", true, "", "", long31, "Text", std::string(27, 'u') + "..."},
      {"an item line: 15 of the item, 30 of the description", false, longItem, long31, "", longItem.substr(0, 15), std::string(30, 'u')},
      {"a job line has no item", false, "", "Rebar", "", "", "Rebar"},
  };
  for (const auto& c : cases) {
    PODetailRecord l;
    l.TextFlag = c.text ? 1 : 0;
    l.ItemID = c.item;
    l.Description = c.description;
    l.Text = c.body;
    const auto s = po::lineShown(l);
    EXPECT_EQ(s.id, c.id) << c.name;
    EXPECT_EQ(s.description, c.shown) << c.name;
  }
}

// Curly quotes become straight ones, a bullet becomes an asterisk, and both the short and the long
// dash become one hyphen. The row with three bullets proves that each occurrence is replaced, not
// just the first.
TEST(PlainLineText, TypographicMarksBecomePlain) {
  const struct {
    std::string typed, stored;
  } cases[] = {
      {"\u201CFragile\u201D", "\"Fragile\""},
      {"\u2022 bolts \u2013 nuts \u2014 washers", "* bolts - nuts - washers"},
      {"\u2022 bolts \u2022 nuts \u2022 washers", "* bolts * nuts * washers"},
      {"plain 'text' stays", "plain 'text' stays"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(po::plainLineText(c.typed), c.stored) << c.typed;
}

// Which reminder types count depends on the kind of note. For a job, types 4 and 9 are shown and 1
// is not; for an item, type 1 is shown and 2 is not. Heading and text come back as one string,
// with a bar between them and at each line break.
TEST_F(Entry, ImportantNotesOfJobsAndItems) {
  uint32_t id = 0;
  // A job's note carries its key in JobID and leaves EntityID blank, and an item's note does the
  // reverse. The counter is captured by reference so that each note gets a RecordID of its own.
  auto note = [&id](const char* file, const char* entity, const char* job, uint8_t remind, const char* heading, const std::string& text) {
    NotesRecord n;
    n.FileName = file;
    n.EntityID = entity;
    n.JobID = job;
    n.RemindType = remind;
    n.Heading = heading;
    n.Note = text;
    n.RecordID = ++id;
    put("Notes", n);
  };
  // The first blank comes after 51 letters, just past the 50th character, so the break falls there
  // and a bar replaces the blank. Counting starts again after the break, which puts the second bar
  // after the 51 b's and leaves "tail" as the last piece.
  const std::string longText = std::string(51, 'a') + " " + std::string(51, 'b') + " tail";
  note("JCHeader", "", "1001", 4, "Gate", "North gate only");
  note("JCHeader", "", "1001", 9, "Long", longText);
  note("JCHeader", "", "1001", 1, "Other", "not for purchase orders");
  note("JCHeader", "", "1002", 4, "Elsewhere", "another job");
  note("INMaster", "BOLT", "", 1, "Bolts", "Check the thread");
  note("INMaster", "BOLT", "", 2, "Quiet", "not shown");
  // This note has the item's EntityID and a type that is shown for jobs, so only its FileName
  // keeps it out of the item's notes.
  note("APVendor", "BOLT", "", 9, "Vendor", "another file");

  const auto job = po::importantJobNotes("1001");
  ASSERT_EQ(job.size(), 2u);
  EXPECT_EQ(job[0], "Gate|North gate only");
  EXPECT_EQ(job[1], "Long|" + std::string(51, 'a') + "|" + std::string(51, 'b') + "|tail") << "broken at the first blank at or after every 50th character";
  const auto item = po::importantItemNotes("BOLT");
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(item[0], "Bolts|Check the thread");
  EXPECT_TRUE(po::importantJobNotes("").empty());
}

// The steps build on each other: prices added, lines repriced and items changed further down stay
// in the tables, so the counts checked early hold only before those changes. A new price record
// belongs after the checks that count them.
TEST_F(Entry, VendorItemsUnitsAndPrices) {
  uint32_t id = 0;
  auto price = [&id](const char* item, uint32_t vendor, int priority, const char* unit, const char* p, const char* min) {
    INVendorRecord r;
    r.ItemID = item;
    r.VendorID = vendor;
    r.Priority = uint8_t(priority);
    r.UnitName = unit;
    r.Price = dec(p);
    r.MinimumOrder = dec(min);
    r.RecordID = ++id;
    put("INVendor", r);
  };
  // PIPE is saved before BOLT so that the order of vendorItems cannot come from the order of
  // saving.
  price("PIPE", 7, 2, "EA", "4.125", "0");
  price("BOLT", 7, 2, "EA", "0.5", "100");
  price("BOLT", 7, 2, "BOX", "5.75", "2");
  price("BOLT", 9, 1, "EA", "0.45", "500");
  INCnvrtRecord c;
  c.ItemID = "BOLT";
  c.UnitName = "BOX";
  // One BOX is twelve of the item's stocking unit, which SetUp makes EA. The figures below follow
  // from it: 10 boxes are 120 and 2.5 boxes are 30.
  c.Conversion = 12;
  c.RecordID = 1;
  put("INCnvrt", c);

  const auto items = po::vendorItems(7);
  // There is one entry for each price record, not for each item: vendor 7 has BOLT by the EA and
  // by the BOX, and PIPE once.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].item, "BOLT");
  EXPECT_EQ(items[2].item, "PIPE");
  EXPECT_TRUE(po::vendorItems(0).empty());

  // The stocking unit comes first, from the item's own record; the BOX follows from its conversion
  // record, with the factor shown in brackets.
  const auto units = po::itemUnits("BOLT");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].unit, "EA");
  EXPECT_EQ(units[1].unit, "BOX");
  EXPECT_EQ(units[1].conversion, "(12)");
  EXPECT_TRUE(po::itemUnits("NOSUCH").empty());
  // a quantity ordered in a unit, in the item's stocking unit: by the unit's conversion, as it is
  // without one
  struct Stock {
    const char* item;
    const char* unit;
    const char* ordered;
    const char* stocked;
  } stock[] = {{"BOLT", "BOX", "10", "120"}, {"BOLT", "BOX", "2.5", "30"}, {"BOLT", "EA", "7", "7"},
               {"BOLT", "CASE", "3", "3"},      {"NOSUCH", "BOX", "4", "4"}};
  for (const Stock& k : stock) EXPECT_EQ(po::stockingUnits(k.item, k.unit, dec(k.ordered)), dec(k.stocked)) << k.item << " " << k.unit;

  Decimal p;
  ASSERT_TRUE(po::vendorUnitPrice("BOLT", 7, "BOX", p));
  EXPECT_EQ(p, dec("5.75"));
  // Vendor 7 does have a box price for this item, so the refusal shows that a price is never
  // borrowed from another vendor, nor worked out here from vendor 9's EA price.
  EXPECT_FALSE(po::vendorUnitPrice("BOLT", 9, "BOX", p)) << "vendor 9 has no box price";

  const auto prio = po::priorityVendors("BOLT");
  // A vendor is listed once per price record, so vendor 7 appears twice beside vendor 9. The
  // lowest number is the best priority: vendor 9 has 1 and vendor 7 has 2, which is why only
  // vendor 9 ranks above vendor 7 below.
  ASSERT_EQ(prio.size(), 3u);
  EXPECT_EQ(prio[0].vendor, 9u) << "best priority first";
  EXPECT_EQ(po::itemPriceString(prio[0].price, prio[0].unit), "$0.45 per EA");
  ASSERT_EQ(po::higherPriorityVendors("BOLT", 7).size(), 1u);
  EXPECT_TRUE(po::higherPriorityVendors("BOLT", 9).empty());

  // a vendor pricing the item in a unit of its own: the line takes that unit, and a PO repriced from
  // that vendor orders its quantity in it, stocked by the unit's conversion
  price("BOLT", 11, 3, "BOX", "5.5", "0");
  EXPECT_EQ(po::itemPricing("BOLT", 11).unit, "BOX");
  EXPECT_EQ(po::itemPricing("BOLT", 0).unit, "EA") << "without a vendor, the item's stocking unit";
  // a text line keeps the item it names, but it has no quantity or price: it is neither counted
  // for the question nor given the vendor's price
  PODetailRecord text;
  text.TextFlag = 1;
  text.ItemID = "BOLT";
  text.Text = "Bolts to be galvanised";
  std::vector<PODetailRecord> repriced = {itemLine("BOLT", "3", "3", 0.5), text};
  // itemLine fills in BOX, the very unit that vendor 11 prices in. Starting from EA makes the
  // change of unit visible.
  repriced[0].UnitName = "EA";
  EXPECT_EQ(po::repriceLines(repriced, 11, true), 1);
  EXPECT_EQ(repriced[0].UnitName.str(), "BOX");
  EXPECT_EQ(repriced[0].UnitPrice, 5.5);
  EXPECT_EQ(Decimal(repriced[0].TotalAmount), dec("16.5"));
  // The ordered figure stays 3 but now means boxes, so the stocking quantity goes from 3 to 3 x 12
  // = 36, and the total becomes 3 x 5.50 = 16.50.
  EXPECT_EQ(Decimal(repriced[0].INVQuantity), dec("36"));
  EXPECT_EQ(repriced[1].UnitName.str(), "");
  EXPECT_EQ(repriced[1].UnitPrice, 0.0);
  EXPECT_EQ(repriced[1].VendorCatalogID.str(), "");

  // an item chosen on a line: the vendor's price, unit and minimum; taxable only when the item is
  change<INMasterRecord>("INMaster", [](const INMasterRecord& r) { return r.ItemID.str() == "PIPE"; },
                         [](INMasterRecord& r) { r.Taxable = 1; });
  const auto bolt = po::itemPricing("BOLT", 9);
  EXPECT_TRUE(bolt.vendorPrice);
  EXPECT_EQ(bolt.price, dec("0.45"));
  EXPECT_EQ(bolt.minimum, dec("500"));
  EXPECT_EQ(bolt.taxable, 0) << "an item not taxable";
  EXPECT_EQ(po::itemPricing("PIPE", 7).taxable, 1);
  EXPECT_EQ(po::itemPricing("PIPE", 7).price, dec("4.125")) << "a price in tenths of a cent stays so";

  // a price saved for a vendor without one: a new record of the first priority in the line's unit;
  // saved again, the same record takes the new price
  ASSERT_TRUE(po::storeVendorPrice("PIPE", 9, "EA", dec("4.1")));
  ASSERT_TRUE(po::storeVendorPrice("PIPE", 9, "EA", dec("4.2")));
  std::vector<INVendorRecord> saved;
  // Vendor 7 also has a price for PIPE, so both the item and the vendor must match for the count
  // to show that the second save added no record.
  for (auto& r : all<INVendorRecord>("INVendor"))
    if (r.ItemID.str() == "PIPE" && r.VendorID == 9) saved.push_back(r);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].Priority, 1);
  EXPECT_EQ(saved[0].UnitName.str(), "EA");
  EXPECT_EQ(Decimal(saved[0].Price), dec("4.2"));
}

TEST_F(Entry, CustomerShipTosAndPurchasingAgents) {
  uint32_t id = 0;
  // Customer 5 gets two addresses and customer 6 one, so the counts show that the list is kept to
  // the customer asked for.
  for (int customer : {5, 5, 6}) {
    ARShipToRecord a;
    a.RecordID = ++id;
    a.CustomerID = customer;
    a.Name = "Site " + std::to_string(customer);
    a.City = "Reno";
    put("ARShipTo", a);
  }
  EXPECT_EQ(po::customerShipTos(5).size(), 2u);
  EXPECT_EQ(po::customerShipTos(6)[0].name, "Site 6");
  EXPECT_TRUE(po::customerShipTos(0).empty());

  UserFileRecord u;
  u.UserID = "ADM";
  u.FirstName = "Dana";
  u.LastName = "Whitfield-Montgomery";
  put("UserFile", u);
  const std::string agent = po::purchasingAgentOf("ADM");
  // First and last name are joined by a blank before the cut: "Dana " takes 5 of the 20
  // characters, which leaves 15 for "Whitfield-Montg".
  EXPECT_EQ(agent, "Dana Whitfield-Montg") << "cut to 20 characters";
  EXPECT_EQ(po::purchasingAgentOf("XYZ"), "");
  po::ensurePurchasingAgent(agent, "ADM", 80000);
  // The same name in capitals must find the entry just added. The list then still holds the first
  // spelling, as the next check shows.
  po::ensurePurchasingAgent("DANA WHITFIELD-MONTG", "ADM", 80000);
  EXPECT_EQ(po::purchasingAgents(), std::vector<std::string>{agent}) << "added once, case ignored";
  EXPECT_TRUE(po::isPurchasingAgent("dana whitfield-montg"));
  EXPECT_FALSE(po::isPurchasingAgent("Lee Park"));
}

// The settings record is the one SetUp saved. It has to be read before its fields are changed,
// because Update writes back the record that TryNext fetched; the assertion stops the test if
// there was none.
TEST_F(Entry, TheCompanyShipToTakesFortyCharactersAndATwentyCharacterCity) {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  ASSERT_EQ(a.TryNext(), db::Level::Benign);
  b.CompanyName = std::string(45, 'N');
  b.Address1 = "12 Quarry Road";
  b.City = std::string(25, 'C');
  b.State = "NV";
  a.Update();
  const auto s = po::shipToOf("Company", "");
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.name, std::string(40, 'N'));
  EXPECT_EQ(s.address1, "12 Quarry Road");
  EXPECT_EQ(s.city, std::string(20, 'C'));
  EXPECT_EQ(s.state, "NV");
}

// SetUp gives its jobs budget lines but no JCHeader record, so the test saves a header itself. The
// contact is 21 characters long, one more than fits, so just its last letter is lost.
TEST_F(Entry, AShipToJobBringsItsAddressAndCustomerContact) {
  JCHeaderRecord j;
  j.JobID = "2040";
  j.JobName = "Canal Street Lofts";
  j.Address = "40 Canal Street";
  j.City = "Reno";
  j.State = "NV";
  j.Zip = "89501";
  j.CustomerContact = "Morgan Ellis-Whitaker";
  put("JCHeader", j);
  const auto s = po::shipToOf("Job", "2040");
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.name, "Canal Street Lofts");
  EXPECT_EQ(s.address1, "40 Canal Street");
  EXPECT_EQ(s.contact, "Morgan Ellis-Whitake") << "the contact takes twenty characters";
  EXPECT_FALSE(po::shipToOf("Job", "9999").found);
}

}  // namespace

namespace {

// A fifth digit typed after the four of the code is turned into a type letter, such as 1 into L or
// 3 into S, and a closing period into E. Without either, M is added, after a short code is filled
// with zeros: 123 becomes 1230M. A digit with no letter, like the 7, leaves the code as typed, as
// does a letter already there.
TEST(CompletePOCostCode, TypeLettersFromTheKeypad) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // CostCodeLen 4, as the line form completes it (digits short of the length filled as an invoice
  // line fills them)
  const std::vector<Case> cases = {{"1234", "1234M"}, {"1234.", "1234E"}, {"12349", "1234B"}, {"12341", "1234L"}, {"12343", "1234S"},
                                   {"12346", "1234G"}, {"12342", "1234M"}, {"12347", "12347"}, {"123", "1230M"},    {"", ""},
                                   {"1234L", "1234L"}};
  for (const auto& c : cases) EXPECT_EQ(po::completePOCostCode(c.typed, 4), c.stored) << c.typed;
}

// checkPOLine answers with the field that needs attention and, for some refusals, a message title.
// Both are empty when the line passes. A zero price answers "=" in place of a field name.
TEST_F(Entry, TheChecksOfALineAtOK) {
  GLMasterRecord g;
  g.Account = "5000";
  put("GLMaster", g);
  // Job 1001 has budget lines from SetUp but no header, and the check of the job looks for it on
  // file. Without this record the cost code cases would stop at the job.
  JCHeaderRecord j;
  j.JobID = "1001";
  put("JCHeader", j);
  INMasterRecord exempt;
  exempt.ItemID = "LABEL";
  exempt.NoQuantityTracking = 1;
  put("INMaster", exempt);
  // The helper fills just what every kind of line needs, so each case below fails for the one
  // thing it leaves out or gets wrong.
  auto line = [](const char* type, const char* description, double price) {
    PODetailRecord l;
    l.DetailType = type;
    l.Description = description;
    l.UnitPrice = price;
    return l;
  };
  struct Case {
    const char* name;
    PODetailRecord line;
    const char* field;
    const char* title;
  };
  std::vector<Case> cases;
  cases.push_back({"no description", line("Job", "", 1), "?POD:Description", ""});
  cases.push_back({"a zero price stays put", line("Job", "Rebar", 0), "=", ""});
  cases.push_back({"no detail type", line("", "Rebar", 1), "?Type", ""});
  // One line is reused as it is completed. Each push_back stores a copy, so changing the account
  // afterwards does not alter the case already added.
  auto gl = line("G/L Account", "Rent", 1);
  gl.Account = "9999";
  cases.push_back({"an account not on file", gl, "?POD:Account", ""});
  gl.Account = "5000";
  cases.push_back({"an account on file", gl, "", ""});
  auto job = line("Job", "Rebar", 1);
  job.JobID = "7777";
  cases.push_back({"a job not on file", job, "?POD:JobID", ""});
  job.JobID = "1001";
  job.CostCode = "999999M";
  cases.push_back({"a cost code the job has no budget for", job, "?POD:CostCode", ""});
  job.CostCode = "010100L";
  cases.push_back({"a budgeted cost code", job, "", ""});
  auto eq = line("Equipment", "Fuel", 1);
  cases.push_back({"no equipment", eq, "?POD:EquipmentID", ""});
  eq.EquipmentID = "CRANE";
  cases.push_back({"no cost category", eq, "?POD:CostCategory", ""});
  // No record for CRANE or FUEL is saved in this test, yet the line passes: these cases cover only
  // that both are filled in.
  eq.CostCategory = "FUEL";
  cases.push_back({"equipment and its cost category", eq, "", ""});
  auto inv = line("Inventory", "Bolts", 1);
  cases.push_back({"no item", inv, "?POD:ItemID", ""});
  inv.ItemID = "NOSUCH";
  cases.push_back({"an item not on file", inv, "?POD:ItemID", "Invalid Item"});
  // LABEL is on file, so it gets past the item check. The refusal points at the type instead,
  // since such an item cannot go on an Inventory line at all.
  inv.ItemID = "LABEL";
  cases.push_back({"an item exempt from quantity tracking", inv, "?Type", "Exempt Item"});
  inv.ItemID = "BOLT";
  cases.push_back({"a stock item", inv, "", ""});
  // With neither type, description nor price, this line would fail the first cases above; TextFlag
  // alone exempts it.
  auto text = line("", "", 0);
  text.TextFlag = 1;
  cases.push_back({"a text line", text, "", ""});
  for (const auto& c : cases) {
    const auto r = po::checkPOLine(c.line);
    EXPECT_EQ(r.field, c.field) << c.name;
    EXPECT_EQ(r.title, c.title) << c.name;
  }
}

// The states are 0 for nothing invoiced, 1 for a part, and 2 for all or more than was ordered. A
// line with nothing ordered and nothing invoiced is 0, although its invoiced quantity does equal
// the ordered one.
TEST(LineReconciliation, ByTheQuantityInvoiced) {
  struct Case {
    const char* ordered;
    const char* invoiced;
    uint8_t state;
  };
  for (const Case& c : std::vector<Case>{{"10", "0", 0}, {"10", "4", 1}, {"10", "10", 2}, {"10", "12", 2}, {"0", "0", 0}}) {
    PODetailRecord l;
    l.QtyOrdered = dec(c.ordered);
    l.QtyInvoiced = dec(c.invoiced);
    EXPECT_EQ(po::lineReconciliation(l), c.state) << c.ordered << "/" << c.invoiced;
  }
}

}  // namespace

namespace {

// A tax amount typed on a PO is kept as typed at any size while the rate is the one worked out from
// it over the same lines; when the lines change, the tax follows the rate again.
TEST(POTotals, ATypedTaxAmountIsKeptAtAnySize) {
  // typed tax, taxable lines (the last: the rate's ten places give back a cent more, within half a cent)
  const std::pair<const char*, const char*> cases[] = {
      {"814814814906.49", "9876543210987.65"}, {"123456789012.34", "9876543210987.65"},
      {"999999999999.99", "9876543210987.65"}, {"0.07", "1.00"}, {"118703216.05", "22504125731.73"}};
  for (const auto& [typed, taxable] : cases) {
    PODetailRecord line;
    line.DetailType = "Job";
    line.Taxable = 1;
    line.TotalAmount = *rt::Decimal::parse(taxable);
    POMasterRecord head;
    head.TaxAmount = *rt::Decimal::parse(typed);
    // Ten places are not always enough to get the typed tax back. On 9876543210987.65, half a unit
    // in the tenth place of the rate is worth about 4.94 of tax, so totalsOf has to recognise the
    // typed amount rather than recompute it.
    const rt::Decimal rate = (rt::Decimal(head.TaxAmount) * rt::Decimal(100) / rt::Decimal(line.TotalAmount)).rounded(10);
    head.TaxRate = rate.toDouble();
    const po::Totals t = po::totalsOf(head, {line}, false, 0);
    EXPECT_EQ(t.tax, *rt::Decimal::parse(typed)) << typed;
    EXPECT_EQ(t.total, rt::Decimal(line.TotalAmount) + *rt::Decimal::parse(typed)) << typed;
    // another line: the rate applies to the new taxable amount
    PODetailRecord more = line;
    // The copied line is taxable too, so the taxable amount grows by 100000 and the typed tax no
    // longer fits. For the typed 0.07 on 1.00 the rate is 7, and the tax becomes 7% of 100001.00,
    // or 7000.07.
    more.TotalAmount = rt::Decimal(100000);
    const po::Totals after = po::totalsOf(head, {line, more}, false, 0);
    EXPECT_EQ(after.tax, (rt::Decimal::fromDouble(head.TaxRate, 10) * (rt::Decimal(line.TotalAmount) + rt::Decimal(100000)) /
                          rt::Decimal(100)).rounded(2))
        << typed;
  }
}

// A text line adds nothing to the subtotal or the tax, whatever total it holds; shipping is added.
TEST(POTotals, ATextLineAddsNothing) {
  PODetailRecord item;
  item.DetailType = "Job";
  item.Taxable = 1;
  item.TotalAmount = rt::Decimal(100);
  // The text line is copied from a taxable one, so only TextFlag keeps its 500 out. Were it
  // counted, the subtotal would be 600 and the tax 60 instead of 100 and 10.
  PODetailRecord text = item;
  text.TextFlag = 1;
  text.TotalAmount = rt::Decimal(500);
  POMasterRecord head;
  head.TaxRate = 10;
  head.FreightAmount = rt::Decimal(12);
  const po::Totals t = po::totalsOf(head, {item, text}, false, 0);
  EXPECT_EQ(t.preTax, rt::Decimal(100));
  EXPECT_EQ(t.tax, rt::Decimal(10));
  EXPECT_EQ(t.total, rt::Decimal(122));
}

// Outside Canada the tax falls on the lines coded taxable (1) only, at the PO's rate, and the
// shipping is added; a line coded for GST or PST alone (left from Canada mode) bears no tax here.
// In Canada GST falls on the lines coded 1 or 2 at the company's rate, and no shipping is added.
TEST(POTotals, TaxFallsOnTheTaxableLinesAndShippingIsAdded) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, uint8_t>> lines;   // total, taxable code
    double rate;
    const char* freight;
    const char *preTax, *tax, *total;
    double gstRate = 0;   // in Canada: the company's GST rate
    const char* gst = "0";
  };
  // In the first case, 8.25% of the taxable 100.00 is 8.25, and 150.00 + 8.25 + 12.00 gives
  // 170.25. In the Canadian case, 5% of 100.00 + 40.00 is 7.00, and 230.00 + 7.00 gives 237.00;
  // the PO's own rate of 8 and the freight of 12.00 are set there to show that neither enters the
  // result.
  const std::vector<Case> cases = {
      {"one taxable line and one not", {{"100.00", 1}, {"50.00", 0}}, 8.25, "12.00", "150.00", "8.25", "170.25"},
      {"lines coded for GST or PST alone", {{"100.00", 1}, {"40.00", 2}, {"60.00", 3}}, 10, "0", "200.00", "10.00", "210.00"},
      {"no taxable line", {{"80.00", 0}}, 7, "5.00", "80.00", "0", "85.00"},
      {"in Canada, GST on the lines coded for both taxes or GST alone",
       {{"100.00", 1}, {"40.00", 2}, {"60.00", 3}, {"30.00", 0}}, 8, "12.00", "230.00", "0", "237.00", 5, "7.00"},
  };
  for (const auto& c : cases) {
    std::vector<PODetailRecord> lines;
    for (const auto& [total, code] : c.lines) {
      PODetailRecord l;
      l.DetailType = "Job";
      l.Taxable = code;
      l.TotalAmount = *rt::Decimal::parse(total);
      lines.push_back(l);
    }
    POMasterRecord head;
    head.TaxRate = c.rate;
    head.FreightAmount = *rt::Decimal::parse(c.freight);
    // A GST rate other than zero is what marks a case as Canadian, so a Canadian case with a zero
    // rate cannot be written in this table.
    const bool canada = c.gstRate != 0;
    const po::Totals t = po::totalsOf(head, lines, canada, c.gstRate);
    EXPECT_EQ(t.preTax, *rt::Decimal::parse(c.preTax)) << c.name;
    EXPECT_EQ(t.tax, *rt::Decimal::parse(c.tax)) << c.name;
    EXPECT_EQ(t.gst, *rt::Decimal::parse(c.gst)) << c.name;
    EXPECT_EQ(t.total, *rt::Decimal::parse(c.total)) << c.name;
  }
}

}  // namespace

namespace {

// A line billed: its invoiced quantity and amount grow, what was waiting on packing slips is
// billed first, and its state follows the quantity, but a line closed by hand stays closed while it
// is billed further (a quantity, or an amount alone) or billed nothing; only a void opens it again.
TEST(BillLine, TheLinesStateAndWhatWasWaiting) {
  struct Case {
    const char* name;
    const char *invoiced, *waiting;
    uint8_t before;
    const char* billed;
    uint8_t after;
    const char* waitingAfter;
    const char* amount = nullptr;   // the amount billed, when not the quantity's
    const char* ordered = "10";
  };
  // The sign of the quantity decides between billing and voiding, and the amount decides only when
  // the quantity is 0: -2 at an amount of 10 is a void, while 2 at -10 is a bill. After a void the
  // state is worked out afresh, so 4 invoiced less 4 gives 0 and less 2 gives 1. Waiting goods
  // stop at zero: 3 billed against 5 leaves 2, against 2 leaves 0, and a void puts nothing back.
  const Case cases[] = {
      {"part of an open line", "0", "0", 0, "4", 1, "0"},
      {"the rest of a line", "4", "0", 1, "6", 2, "0"},
      {"a line closed by hand, billed further", "4", "0", 2, "2", 2, "0"},
      {"a line closed by hand, its bill voided", "4", "0", 2, "-4", 0, "0"},
      {"a line billed in full, part voided", "10", "0", 2, "-3", 1, "0"},
      {"goods waiting on a packing slip, billed in part", "0", "5", 0, "3", 1, "2"},
      {"more billed than was waiting", "0", "2", 0, "3", 1, "0"},
      {"a line closed by hand, billed an amount alone", "4", "0", 2, "0", 2, "0", "50"},
      {"a line closed by hand, an amount alone voided", "4", "0", 2, "0", 1, "0", "-50"},
      {"an open line billed an amount alone", "4", "0", 1, "0", 1, "0", "50"},
      {"a line ordered by amount, closed by hand, billed further", "0", "0", 2, "0", 2, "0", "3", "0"},
      {"a line ordered by amount, closed by hand, its bill voided", "0", "0", 2, "0", 1, "0", "-3", "0"},
      {"a line closed by hand, billed nothing", "4", "0", 2, "0", 2, "0", "0"},
      {"an open line billed nothing", "4", "0", 1, "0", 1, "0", "0"},
      {"a line closed by hand, a quantity voided at a price below 0", "4", "0", 2, "-2", 1, "0", "10"},
      {"a line closed by hand, billed a quantity at a price below 0", "4", "0", 2, "2", 2, "0", "-10"},
  };
  for (const Case& c : cases) {
    PODetailRecord l;
    l.QtyOrdered = dec(c.ordered);
    l.QtyInvoiced = dec(c.invoiced);
    // An ordinary line is invoiced at a price of 1, so its amount equals its quantity. A line
    // ordered by amount has no quantity to go by and starts with 6 of its 10 invoiced; voiding 3
    // leaves 3, which is why it reopens as partly invoiced.
    l.AmountInvoiced = dec(c.ordered) == dec("0") ? dec("6") : dec(c.invoiced);
    l.TotalAmount = dec("10");
    l.QtyRcvdNotInvoiced = dec(c.waiting);
    l.Reconciliation = c.before;
    // A case without an amount of its own bills its quantity at a price of 1.
    po::billLine(l, dec(c.billed), dec(c.amount ? c.amount : c.billed));
    EXPECT_EQ(Decimal(l.QtyInvoiced), dec(c.invoiced) + dec(c.billed)) << c.name;
    EXPECT_EQ(l.Reconciliation, c.after) << c.name;
    EXPECT_EQ(Decimal(l.QtyRcvdNotInvoiced), dec(c.waitingAfter)) << c.name;
  }
}

}  // namespace
