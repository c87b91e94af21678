// The rules of one invoice line: completion, arithmetic, the field and save checks, serial numbers
// and the purchase-order line's billing questions.
#include "fixture.h"

#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/serial_rules.h"

using namespace invoices_test;
namespace inv = twkap::invoices;
using rt::Decimal;

namespace {

// A company with a job, its budget, a change order, equipment, an item and control accounts.
class Lines : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    job("100", "Library extension");
    JCHeaderRecord j;
    j.JobID = "200";
    j.JobName = "Library extension";
    j.Closed = 1;
    j.Active = 0;
    put("JCHeader", j);
    j.JobID = "300";
    j.Closed = 0;
    put("JCHeader", j);
    JCCostRecord c = costLine("100", "10", "S", "Concrete");
    c.CurrentBudget = dec("1000.00");
    c.CostToDate = dec("900.00");
    c.VendorNo = 7;
    c.ContractDate = d(1, 5, 2025);
    put("JCCost", c);
    c.RecordID = "100       20        M";
    c.EntryMask = "20M";
    c.Description = "Steel";
    c.CurrentBudget = Decimal();
    c.VendorNo = 0;
    c.CostType = "M";
    put("JCCost", c);
    c.RecordID = "100       30        M";
    c.EntryMask = "30M";
    c.Description = "Old code";
    c.Inactive = 1;
    put("JCCost", c);
    JCCODRecord cod = changeOrder(1, "100", "CO1", 11, "10S");
    cod.Budget = dec("500.00");
    cod.CostToDate = dec("450.00");
    put("JCCOD", cod);
    JCCODRecord unbudgeted = changeOrder(2, "100", "CO2", 12, "10S");   // a change order without a budget of its own
    unbudgeted.CostToDate = dec("450.00");
    put("JCCOD", unbudgeted);
    APVendorRecord v;
    v.VendorID = 7;
    v.VendorName = "Stone Masons";
    put("APVendor", v);
    SystemsRecord s;
    s.RecordID = 1;
    s.APControlAccount = "2000";
    s.RetentionReceivableAccount = "1250";
    s.WIPMaterialAccount = "1420";
    s.CurrentEarningsAccount = "3900";
    s.WarnUnsignedContracts = 1;
    put("Systems", s);
    account("6100", "Repairs");
    EQHeaderRecord e;
    e.EquipmentID = "EX1";
    e.Description = "Excavator";
    e.Active = 0;
    put("EQHeader", e);
    EQCostRecord ec;
    ec.RecordID = "EX1       FUEL";
    ec.EquipmentID = "EX1";
    ec.CostCategory = "FUEL";
    put("EQCost", ec);
    INMasterRecord m;
    m.ItemID = "PUMP";
    m.Description = "Sump pump";
    m.Serialized = 1;
    m.StockUnit = "EA";
    put("INMaster", m);
    m.ItemID = "PIPE";
    m.Description = "Pipe";
    m.Serialized = 0;
    m.StockUnit = "FT";
    put("INMaster", m);
    INCnvrtRecord cv;
    cv.RecordID = 1;
    cv.ItemID = "PIPE";
    cv.UnitName = "BUNDLE";
    cv.Factor = 20.5;
    put("INCnvrt", cv);
  }
  static APDetBRecord jobLine(const char* job, const char* code, const char* amount) {
    APDetBRecord l;
    l.DetailType = "Job";
    l.JobID = job;
    l.CostCode = code;
    l.Amount = dec(amount);
    return l;
  }
  static APDetBRecord itemLine(const char* item, const char* qty) {
    APDetBRecord l;
    l.DetailType = "Inventory";
    l.ItemID = item;
    l.LocationID = "MAIN";
    l.BinID = "A1";
    l.Quantity = dec(qty);
    return l;
  }
};

TEST(LineCompletion, CostCodesTakeTheirTypeLetter) {
  struct Case { const char* typed; bool sub; bool enter; const char* want; } cases[] = {
      {"1", false, false, "10M"},  {"12", true, false, "12S"}, {"12", false, false, "12M"},
      {"12", true, true, "12M"},   {"123", false, false, "12S"}, {"12.", false, false, "12E"},
      {"121", false, false, "12L"}, {"126", false, false, "12G"}, {"129", false, false, "12B"},
      {"127", false, false, "127"}, {"", false, false, ""},      {"12345", false, false, "12345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.enter ? inv::completeCostCodeOnEnter(c.typed, 2) : inv::completeCostCode(c.typed, 2, c.sub), c.want) << c.typed;
  EXPECT_EQ(inv::zeroFillJob("2", 3), "200");
  EXPECT_EQ(inv::zeroFillJob("", 3), "");
  EXPECT_EQ(inv::jobCostRecordId("100", "10S", 2), "100       10        S");
}

TEST(LineArithmetic, AmountQuantityAndUnitCostStayConsistent) {
  struct Case { const char *q, *u, *a, *wantQ, *wantU; } cases[] = {
      {"4", "0", "100.00", "4", "25"},
      {"0", "20", "100.00", "5", "20"},
      {"4", "20", "100.00", "4", "25"},
      {"4", "25", "100.00", "4", "25"},
      {"0", "0", "100.00", "0", "0"},
      {"3", "0", "100.00", "3", "33.333333333333333333"},  // unit cost keeps its places
      {"0", "3", "100.00", "33.3333", "3"},               // a quantity keeps four places
  };
  for (const auto& c : cases) {
    inv::LineMoney m{dec(c.q), dec(c.u), dec(c.a)};
    inv::amountAccepted(m);
    EXPECT_EQ(m.quantity, dec(c.wantQ)) << c.q << " " << c.u;
    EXPECT_EQ(m.unitCost.rounded(15), dec(c.wantU).rounded(15)) << c.q << " " << c.u;
  }
  // a quantity or unit cost accepted prices the line only when both are there
  struct Priced { const char *q, *u, *a, *want; } priced[] = {
      {"2.5", "3.333", "0", "8.33"},
      {"0", "3.333", "5.00", "5.00"},
      {"2.5", "0", "5.00", "5.00"},
  };
  for (const auto& c : priced) {
    inv::LineMoney m{dec(c.q), dec(c.u), dec(c.a)};
    inv::quantityOrCostAccepted(m);
    EXPECT_EQ(m.amount, dec(c.want)) << c.q << " " << c.u;
  }
}

// The account editor writes a typed account as the chart of accounts writes it.
TEST_F(Lines, TheAccountEditorFollowsTheChartOfAccounts) {
  for (const char* a : {"1010-100", "2000", "4000.10", "4000-10"}) {
    GLMasterRecord g;
    g.Account = a;
    put("GLMaster", g);
  }
  const struct {
    const char* typed;
    const char* edited;
  } cases[] = {{"1010100", "1010-100"}, {" 1010-100 ", "1010-100"}, {"2000", "2000"}, {"400010", "400010"} /* two read so */,
               {"abc", "ABC"}, {"", ""}, {"9999", "9999"}};
  for (const auto& c : cases) EXPECT_EQ(inv::EDITACCOUNTNUM(c.typed), c.edited) << c.typed;
}

TEST_F(Lines, FieldChecksWarnAndRefuse) {
  std::string job = "200";
  EXPECT_FALSE(inv::jobAccepted(script, job));   // closed and inactive: only "Job is Closed"
  EXPECT_EQ(job, "");
  EXPECT_EQ(script.titles, std::vector<std::string>{"Job is Closed"});
  script.titles.clear();
  job = "300";
  script.answers = {2};
  EXPECT_FALSE(inv::jobAccepted(script, job));
  EXPECT_EQ(script.titles, std::vector<std::string>{"Assign to Inactive Job?"});
  script.titles.clear();
  std::string eq = "EX1";
  script.answers = {2};
  EXPECT_FALSE(inv::equipmentAccepted(script, eq));
  EXPECT_EQ(eq, "");
  EXPECT_TRUE(script.saw("Assign to Inactive Equipment?"));
  script.titles.clear();

  std::string code = "30M";
  EXPECT_FALSE(inv::costCodeAccepted(script, "100", code, 9));
  EXPECT_EQ(code, "");
  EXPECT_EQ(script.texts.back(), "Cost Code 30M - Old code|has been marked inactive.");
  script.titles.clear();
  code = "10S";
  EXPECT_TRUE(inv::costCodeAccepted(script, "100", code, 9));
  EXPECT_EQ(script.titles, (std::vector<std::string>{"Vendor Preference Reminder", "Unsigned Contract Warning"}));
  script.titles.clear();
  EXPECT_TRUE(inv::costCodeAccepted(script, "100", code, 7));   // the preferred vendor itself
  EXPECT_EQ(script.titles, std::vector<std::string>{"Unsigned Contract Warning"});
  script.titles.clear();

  std::string account = "1250";
  EXPECT_TRUE(inv::accountAccepted(script, account));
  EXPECT_EQ(script.titles, std::vector<std::string>{"Control Account Entered"});
  EXPECT_NE(script.texts.back().find("for Retention Receivable."), std::string::npos);
  EXPECT_NE(script.texts.back().find("Accounts Receivable Ledger!"), std::string::npos);
  script.titles.clear();
  account = "3900";
  EXPECT_FALSE(inv::accountAccepted(script, account));
  EXPECT_EQ(account, "");
  EXPECT_EQ(script.titles, std::vector<std::string>{"Current Earnings Account Entered"});
  script.titles.clear();

  EXPECT_EQ(inv::changeOrderFor(script, "100", "10S", "CO1"), 11u);
  EXPECT_EQ(inv::changeOrderFor(script, "100", "20M", "CO1"), 0u);
  EXPECT_EQ(script.texts.back(), "No change orders were found for cost code 20M.");
}

TEST_F(Lines, EveryCheckOfTheSaveNamesItsField) {
  using F = inv::LineField;
  struct Case { APDetBRecord line; F field; const char* title; const char* text; } cases[] = {
      {[] { APDetBRecord l; l.DetailType = "G/L Account"; return l; }(), F::Account, nullptr, nullptr},
      {[] { APDetBRecord l; l.DetailType = "G/L Account"; l.ControlAccount = "9999"; return l; }(), F::Account, "Invalid Account",
       "Account 9999 is not a valid |General Ledger account number."},
      {[] { APDetBRecord l; l.DetailType = "Equipment"; l.EquipmentID = "BX"; return l; }(), F::Equipment, "Invalid Equipment ID",
       "Equipment BX is not a valid Equipment ID."},
      {[] { APDetBRecord l; l.DetailType = "Equipment"; l.EquipmentID = "EX1"; return l; }(), F::CostCategory, nullptr, nullptr},
      {[] { APDetBRecord l; l.DetailType = "Equipment"; l.EquipmentID = "EX1"; l.CostCategory = "TIRES"; return l; }(), F::CostCategory,
       "Invalid Cost Category", "Cost Category TIRES is not set up|on Equipment EX1."},
      {itemLine("NOPE", "1"), F::Item, "Invalid Item ID", "Item NOPE is not a valid Item ID."},
      {[] { auto l = itemLine("PIPE", "1"); l.BinID = ""; return l; }(), F::Area, nullptr, nullptr},
      {itemLine("PUMP", "2"), F::Quantity, "Invalid Quantity", "Quantity must be '1' for Serialized Inventory."},
      {itemLine("PUMP", "1"), F::Serial, "No Serial Number", "You must supply a serial number for serialized inventory"},
      {jobLine("999", "10S", "1"), F::Job, "Invalid Job ID", "Job 999 is not a valid job."},
      {jobLine("100", "40M", "1"), F::CostCode, "Invalid Cost Code", "Cost Code 40M is not budgeted|on Job 100."},
      {jobLine("100", "10S", "100.01"), F::Amount, "Confirm Over-Budget",
       "Applying this cost of $100.01 to cost code 10S on|job 100 will cause the cost code to go over budget.|"
       "The current budget is $1,000.00.|The current cost to date is $900.00.|Do you wish to continue to save this line item?"},
      {[] { auto l = jobLine("100", "10S", "60.00"); l.ChangeOrder = "CO1"; l.ChangeOrderID = 11; return l; }(), F::Amount,
       "Confirm Over-Budget",
       "Applying this cost of $60.00 to change order CO1|on cost code 10S on job 100 will cause the change |order to go over budget.|"
       "The change order budget is $500.00.|The current cost to date is $450.00.|Do you wish to continue to save this line item?"},
      {jobLine("100", "10S", "100.00"), F::None, nullptr, nullptr},   // equal to the budget is not over
      {[] { auto l = jobLine("100", "10S", "50.00"); l.ChangeOrder = "CO1"; l.ChangeOrderID = 11; return l; }(), F::None, nullptr,
       nullptr},   // nor equal to the change order's budget
      // a change order without a budget never warns, nor falls back on its cost code's budget
      {[] { auto l = jobLine("100", "10S", "5000.00"); l.ChangeOrder = "CO2"; l.ChangeOrderID = 12; return l; }(), F::None, nullptr,
       nullptr},
      // the cost weighed is the line's amount before tax and shipping
      {[] { auto l = jobLine("100", "10S", "100.00"); l.TotalAmount = dec("108.00"); return l; }(), F::None, nullptr, nullptr},
      {jobLine("100", "20M", "99999.00"), F::None, nullptr, nullptr}, // no budget never warns
      // a field left blank sends the user back to it without a message
      {[] { APDetBRecord l; l.DetailType = "Equipment"; return l; }(), F::Equipment, nullptr, nullptr},
      {itemLine("", "1"), F::Item, nullptr, nullptr},
      {[] { auto l = itemLine("PIPE", "1"); l.LocationID = ""; return l; }(), F::Location, nullptr, nullptr},
      {jobLine("", "10S", "1"), F::Job, nullptr, nullptr},
      {jobLine("100", "", "1"), F::CostCode, nullptr, nullptr},
  };
  inv::LineContext ctx;
  ctx.warnOverBudget = true;
  for (auto& c : cases) {
    script.titles.clear();
    script.texts.clear();
    script.answers = {2};
    EXPECT_EQ(inv::checkLineForSave(script, c.line, ctx), c.field) << c.line.DetailType.str() << " " << (c.title ? c.title : "");
    if (c.title) {
      ASSERT_EQ(script.titles.size(), 1u) << c.title;
      EXPECT_EQ(script.titles[0], c.title);
      EXPECT_EQ(script.texts[0], c.text);
    } else {
      EXPECT_TRUE(script.titles.empty()) << script.titles[0];
    }
  }
  // Enter at either question takes its default, Yes: the line over the budget is saved.
  for (auto line : {jobLine("100", "10S", "100.01"), [] {
                      auto l = jobLine("100", "10S", "60.00");
                      l.ChangeOrder = "CO1";
                      l.ChangeOrderID = 11;
                      return l;
                    }()}) {
    script.titles.clear();
    script.answers.clear();
    EXPECT_EQ(inv::checkLineForSave(script, line, ctx), F::None) << line.ChangeOrder.str();
    EXPECT_TRUE(script.saw("Confirm Over-Budget"));
  }
  // A stock line in another unit than the item's keeps that unit's conversion; in the item's own
  // unit it keeps none.
  for (const auto& [unit, conversion] : {std::pair{"BUNDLE", 1u}, std::pair{"FT", 0u}}) {
    auto l = itemLine("PIPE", "1");
    l.UnitName = unit;
    l.ConversionID = 7;
    EXPECT_EQ(inv::checkLineForSave(script, l, ctx), F::None) << unit;
    EXPECT_EQ(uint32_t(l.ConversionID), conversion) << unit;
  }
  // Without the batch's warning an over-budget line goes through.
  auto over = jobLine("100", "10S", "5000.00");
  script.titles.clear();
  EXPECT_EQ(inv::checkLineForSave(script, over, inv::LineContext{}), F::None);
  EXPECT_TRUE(script.titles.empty());
  EXPECT_EQ(over.AccountDisplay.str(), "Job   100   Library ex     10S   Concrete");
}

TEST_F(Lines, SerialNumbersAreRegisteredOnceAndSavedWithTheLine) {
  inv::LineContext ctx;
  ctx.serialNo = "SN-1";
  auto a = itemLine("PUMP", "1");
  a.InvoiceID = 5;
  ASSERT_EQ(inv::checkLineForSave(script, a, ctx), inv::LineField::None);
  ASSERT_TRUE(inv::saveLine(script, a, true, ctx.serialNo));
  auto b = itemLine("PUMP", "-1");
  b.InvoiceID = 5;
  ASSERT_TRUE(inv::saveLine(script, b, true, ctx.serialNo));
  const auto serials = all<INSerialRecord>("INSerial");
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(a.SerialID, serials[0].SerialID);
  EXPECT_EQ(b.SerialID, serials[0].SerialID);
  EXPECT_EQ(inv::serialNumberOf(a.SerialID), "SN-1");
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 2u);
  EXPECT_EQ(all<APDetBRecord>("APDetB")[0].AccountDisplay.str(), "Inventory   PUMP   Sump pump     SN: SN-1");
  // A save that fails leaves no serial record behind.
  auto c = itemLine("PUMP", "1");
  c.DetailID = a.DetailID;   // the same line id again: the insert fails
  EXPECT_FALSE(inv::saveLine(script, c, true, "SN-NEW"));
  EXPECT_EQ(inv::findSerial("SN-NEW"), 0u);
}

// What a line's save writes: a line saved again is changed in its place; an inventory line of an
// item without serial numbers needs none; a serialized item's line without its serial number, a
// line deleted before it is saved again, and a line whose budget line is gone since its form read
// it, are refused and write nothing.
TEST_F(Lines, ALineIsSavedOnlyAsItMayBe) {
  auto dropBudgetLine = [] {
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    a.Open();
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (b.rec().JobID.str() == "100" && b.rec().EntryMask.str() == "10S") {
        ASSERT_EQ(a.Delete(), db::Level::Benign);
        return;
      }
    ADD_FAILURE() << "no budget line 100 10S";
  };
  struct Case {
    const char* what;
    std::function<APDetBRecord()> line;   // the line as its form saves it
    bool insert, gone;                    // gone: the budget line deleted after the form read it
    std::vector<const char*> stored;      // the invoice's amounts on file after the save
    const char* told;
  } cases[] = {
      {"saved again, changed in its place",
       [&] {
         auto l = jobLine("100", "10S", "100.00");
         l.InvoiceID = 11;
         EXPECT_TRUE(inv::saveLine(script, l, true, ""));
         l.Amount = dec("150.00");
         return l;
       },
       false, false, {"150.00"}, nullptr},
      {"an item without serial numbers", [] { auto l = itemLine("PIPE", "2"); l.Amount = dec("30.00"); return l; }, true, false,
       {"30.00"}, nullptr},
      {"a serialized item without its serial number", [] { return itemLine("PUMP", "1"); }, true, false, {}, nullptr},
      {"saved again after it was deleted",
       [&] {
         auto l = jobLine("100", "10S", "80.00");
         l.InvoiceID = 15;
         EXPECT_TRUE(inv::saveLine(script, l, true, ""));
         EXPECT_TRUE(inv::deleteLine(script, l.DetailID));
         EXPECT_FALSE(inv::deleteLine(script, l.DetailID)) << "nothing left to delete";
         return l;
       },
       false, false, {}, nullptr},
      {"its budget line gone since read", [] { return jobLine("100", "10S", "70.00"); }, true, true, {}, "Line Not Saved"},
  };
  uint32_t invoice = 10;
  for (const Case& c : cases) {
    ++invoice;
    auto l = c.line();
    l.InvoiceID = invoice;
    twkap::NamedRecords names;
    names.job(l.JobID.str(), l.CostCode.str());
    twkap::AsRead named;
    twkap::readNamed(names, named);
    if (c.gone) dropBudgetLine();
    script.titles.clear();
    EXPECT_EQ(inv::saveLine(script, l, c.insert, "", &named), !c.stored.empty()) << c.what;
    std::vector<std::string> stored;
    for (const auto& r : all<APDetBRecord>("APDetB"))
      if (r.InvoiceID == invoice) stored.push_back(rt::Decimal(r.Amount).toString());
    EXPECT_EQ(stored, std::vector<std::string>(c.stored.begin(), c.stored.end())) << c.what;
    if (c.told) {
      EXPECT_TRUE(script.saw(c.told)) << c.what;
    }
    EXPECT_TRUE(all<INSerialRecord>("INSerial").empty()) << c.what;
  }
}

TEST_F(Lines, StockSerialsAreTheItemsUnusedOnesOnceEach) {
  struct P { uint32_t id; const char* item; uint32_t serial; const char* used; } purchases[] = {
      {1, "PUMP", 0, "0"}, {2, "PUMP", 0, "0"}, {3, "PUMP", 0, "1"}, {4, "PIPE", 0, "0"}, {5, "PUMP", 0, "0"}, {6, "PUMP", 0, "0"},
  };
  const char* numbers[] = {"B-2", "A-1", "C-3", "D-4", "A-1", ""};
  for (size_t i = 0; i < std::size(purchases); ++i) {
    if (*numbers[i]) purchases[i].serial = inv::registerSerial(script, numbers[i]);
    INPurchRecord p;
    p.RecordID = purchases[i].id;
    p.ItemID = purchases[i].item;
    p.SerialID = purchases[i].serial;
    p.QuantityUsed = dec(purchases[i].used);
    put("INPurch", p);
  }
  const auto s = inv::stockSerials("PUMP");
  ASSERT_EQ(s.size(), 2u);   // C-3 used, D-4 another item's, A-1 once, the last has no serial
  EXPECT_EQ(s[0].serialNo, "A-1");
  EXPECT_EQ(s[1].serialNo, "B-2");
  EXPECT_EQ(s[1].purchaseId, 1u);
}

TEST_F(Lines, ReconciliationAsksAboutOverAndUnderBilling) {
  using R = inv::ReconcileField;
  auto po = [](const char* ordered, const char* invoiced, const char* received, const char* billed, double price, double orderPrice) {
    PODetailRecord l;
    l.DetailType = "Job";
    l.QtyOrdered = dec(ordered);
    l.QtyInvoiced = dec(invoiced);
    l.QtyRcvdNotInvoiced = dec(received);
    l.QtyThisInvoice = dec(billed);
    l.PriceThisInvoice = price;
    l.UnitPrice = orderPrice;
    l.TotalAmount = dec("100.00");
    return l;
  };
  struct Case { PODetailRecord line; std::vector<int> answers; R want; std::vector<std::string> titles; } cases[] = {
      {po("10", "0", "10", "12", 5, 5), {1, 2}, R::Quantity, {"Possible Overbilling!", "Possible Overbilling!"}},
      {po("10", "0", "10", "12", 5, 5), {2}, R::Quantity, {"Possible Overbilling!"}},
      {po("10", "0", "10", "8", 5, 5), {2}, R::Quantity, {"Possible Underbilling!"}},
      {po("10", "0", "0", "8", 5, 5), {}, R::None, {}},                       // nothing received: no packing-slip question
      {po("10", "4", "0", "5", 5, 5), {}, R::None, {}},                       // 5 of 6 unreconciled
      {po("10", "4", "0", "7", 5, 5), {2}, R::Quantity, {"Possible Overbilling!"}},
      {po("10", "0", "0", "5", 6, 5), {2}, R::Price, {"Possible Overbilling!"}},
      {po("10", "0", "0", "5", 4, 5), {2}, R::Price, {"Unit Price Mismatch"}},
      {[&] { auto l = po("10", "0", "0", "0", 9, 5); l.PreTaxThisInvoice = dec("120.00"); return l; }(), {2}, R::PreTax,
       {"Possible Overbilling!"}},
      {[&] { auto l = po("10", "0", "0", "0", 9, 5); l.PreTaxThisInvoice = dec("90.00"); return l; }(), {}, R::None, {}},
      {po("10", "0", "10", "10", 5, 5), {}, R::None, {}},                     // billed what was received
      {po("10", "4", "0", "6", 5, 5), {}, R::None, {}},                       // all 6 unreconciled
      // the order's amount billed whole, without a quantity
      {[&] { auto l = po("10", "0", "0", "0", 9, 5); l.PreTaxThisInvoice = dec("100.00"); return l; }(), {}, R::None, {}},
      // with a quantity the price is weighed, not the amount
      {[&] { auto l = po("10", "0", "0", "5", 6, 5); l.PreTaxThisInvoice = dec("30.00"); return l; }(), {2}, R::Price,
       {"Possible Overbilling!"}},
      // a stock line needs both its location and its area
      {[&] { auto l = po("10", "0", "0", "5", 5, 5); l.DetailType = "Inventory"; l.LocationID = "MAIN"; return l; }(), {},
       R::Location, {}},
      // Enter at each question takes its default, Yes
      {po("10", "0", "10", "12", 5, 5), {}, R::None, {"Possible Overbilling!", "Possible Overbilling!"}},
      // nothing billed yet: the price is still weighed
      {po("10", "0", "0", "0", 6, 5), {2}, R::Price, {"Possible Overbilling!"}},
      // the rest of the line after 4 invoiced, at a lower price, closes it: No keeps it open by the quantity
      {po("10", "4", "0", "6", 4, 5), {2}, R::Quantity, {"Unit Price Mismatch"}},
      // a line of no quantity ordered never closes by its quantity
      {po("0", "0", "0", "5", 4, 5), {1, 2}, R::Price, {"Possible Overbilling!", "Unit Price Mismatch"}},
  };
  for (auto& c : cases) {
    script.titles.clear();
    script.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(inv::reconcileQuestions(script, c.line), c.want);
    EXPECT_EQ(script.titles, c.titles);
  }
  script.texts.clear();
  script.answers = {2};
  inv::reconcileQuestions(script, po("10", "0", "10", "12.5", 5, 5));
  EXPECT_EQ(script.texts[0],
            "The invoiced quantity (12.5) is more than|the number of units received on packing slips |(10).  "
            "This may indicate an overvbilling.||Are you sure you wish to continue?");
}

// A serialised order line reconciled needs one serial number per unit: several units by the rows of
// its list, one unit by the number typed (registered at once, or only looked up while the invoice
// form holds the line), none clears it.
TEST_F(Lines, AReconciledSerialisedLineNeedsOneSerialNumberPerUnit) {
  const uint32_t known = inv::registerSerial(script, "K-1");
  struct Case {
    const char* what;
    const char* units;
    size_t rows;
    const char* serialNo;
    bool registerNow, want;
    uint32_t serialId;   // the line's serial after, 99: the new one registered
    std::vector<std::string> titles;
  } cases[] = {
      {"two units, two rows", "2", 2, "", true, true, 7, {}},   // the rows hold the numbers
      {"two units, one row", "2", 1, "", true, false, 7, {"Not Enough Serial Numbers"}},
      {"two units, three rows", "2", 3, "", true, false, 7, {"Too Many Serial Numbers"}},
      {"1.5 units, two rows", "1.5", 2, "", true, false, 7, {"Too Many Serial Numbers"}},
      {"one unit without a number", "1", 0, " ", true, false, 7, {"No Serial Number"}},
      {"one unit, a number on file", "1", 0, "K-1", true, true, known, {}},
      {"one unit, a new number", "1", 0, "N-1", true, true, 99, {}},
      {"one unit on a held line: looked up only", "1", 0, "H-1", false, true, 0, {}},
      {"one unit on a held line, a number on file", "1", 0, "K-1", false, true, known, {}},
      {"no unit", "0", 0, "", true, true, 0, {}},
  };
  for (const auto& c : cases) {
    script.titles.clear();
    PODetailRecord l;
    l.SerialID = 7;
    EXPECT_EQ(inv::serialsComplete(script, l, dec(c.units), c.rows, c.serialNo, c.registerNow), c.want) << c.what;
    EXPECT_EQ(script.titles, c.titles) << c.what;
    EXPECT_EQ(l.SerialID, c.serialId == 99 ? inv::findSerial("N-1") : c.serialId) << c.what;
    if (c.serialId == 99) {
      EXPECT_NE(l.SerialID, 0u) << c.what;
    }
    EXPECT_EQ(inv::findSerial("H-1"), 0u) << c.what << ": a held line's number is registered when its invoice is saved";
  }
}

// A quantity or price billed prices the order line again; a line not taxed keeps the tax it has.
TEST(Reconciliation, QuantityAndPriceBilledGiveTheLinesAmounts) {
  struct Case { uint8_t taxable; const char *tax, *preTax, *wantTax, *total; } cases[] = {
      {1, "0", "16.50", "1.32", "17.82"},
      {0, "2.00", "16.50", "2.00", "18.50"},
  };
  for (const auto& c : cases) {
    PODetailRecord l;
    l.QtyThisInvoice = dec("3");
    l.PriceThisInvoice = 5.5;
    l.Taxable = c.taxable;
    l.TaxThisInvoice = dec(c.tax);
    inv::reconcileFigures(l, 8.0);
    EXPECT_EQ(Decimal(l.PreTaxThisInvoice), dec(c.preTax)) << int(c.taxable);
    EXPECT_EQ(Decimal(l.TaxThisInvoice), dec(c.wantTax)) << int(c.taxable);
    EXPECT_EQ(Decimal(l.TotalThisInvoice), dec(c.total)) << int(c.taxable);
  }
}

TEST_F(Lines, BilledQuantitiesConvertToTheStockUnitAtFourPlaces) {
  struct Case { const char *item, *unit, *qty, *want; } cases[] = {
      {"PIPE", "BUNDLE", "3", "61.5"},
      {"PIPE", "BUNDLE", "0.0125", "0.2563"},   // not cut to two places
      {"PIPE", "FT", "7", "7"},
      {"PIPE", "ROLL", "7", "7"},               // no factor: unconverted
  };
  for (const auto& c : cases) EXPECT_EQ(inv::convertedQuantity(c.item, c.unit, dec(c.qty)), dec(c.want)) << c.unit << " " << c.qty;
  EXPECT_EQ(inv::conversionNote(dec("61.5"), dec("3")),
            "Due to a conversion factor for this vendor, a quantity of 61.5 will be added to inventory.");
  EXPECT_EQ(inv::conversionNote(dec("3"), dec("3")), "");
  EXPECT_EQ(inv::canadianTaxCode(true, false), 2);
  EXPECT_EQ(inv::canadianTaxCode(true, true), 1);
}

// In Canada a line's tax code and its two boxes: 0 neither, 1 GST and PST, 2 GST only, 3 PST only.
TEST(CanadianTax, TheTaxCodeAndItsTwoBoxes) {
  const struct {
    uint8_t code;
    bool gst, pst;
  } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}};
  for (const auto& c : cases) {
    bool gst = !c.gst, pst = !c.pst;
    inv::canadianTaxBoxes(c.code, gst, pst);
    EXPECT_EQ(std::pair(gst, pst), std::pair(c.gst, c.pst)) << int(c.code);
    EXPECT_EQ(inv::canadianTaxCode(c.gst, c.pst), c.code);
  }
}

}  // namespace

namespace {

TEST(LineNotes, LongNotesBreakAtBlanksEveryFiftyCharacters) {
  std::string text(120, 'x');
  text[49] = ' ';
  text[99] = ' ';
  const std::string shown = twkap::invoices::noteLines(text);
  EXPECT_EQ(shown[49], '|');
  EXPECT_EQ(shown[99], '|');
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '|'), 2);
  EXPECT_EQ(twkap::invoices::noteLines("short note"), "short note");
}

}  // namespace
