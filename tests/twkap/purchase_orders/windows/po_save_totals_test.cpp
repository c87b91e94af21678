// The PO form's totals as the user types tax rates, tax amounts and shipping and ticks the Taxable
// box, and the questions of its save: the default job the lines suggest, and a PO only to be looked
// at that is printed but never written.
#include "window_fixture.h"
#include "sql_figures.h"   // every test of the program ends with the running figures read in SQL
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

using namespace po_test;

namespace {

class SaveAndTotals : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    po_ui::MOD().Reinsert = 0;
  }
  void TearDown() override {
    po_ui::MOD().Reinsert = 1;
    po_ui::MOD().ViewOnly = 0;
    Windows::TearDown();
  }
  // A ledger line of one unit at `amount`, taxed or not, added through the line form.
  void addLine(ui::Screen& f, const char* amount, bool taxable) {
    drv.onOpen("Adding Purchase Order Detail", [amount, taxable](ui::Screen& l) {
      l.choose("?Type", "G/L Account");
      l.type("?POD:Account", "5000");
      l.type("?POD:Description", "Lumber");
      l.type("?Quantity", "1");
      l.type("?UnitPrice", amount);
      l.check("?POD:Taxable", taxable);
      l.press("?OK");
    });
    f.press("?Insert");
  }
  static std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
  }
};

// Tax on the taxable lines at the PO's rate, shipping added; a typed tax amount gives the rate
// back; the Taxable box gives every line the PO's code and the tax follows at once.
TEST_F(SaveAndTotals, TaxOnTheTaxableLinesShippingAndTheTaxableBox) {
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    addLine(f, "100", true);
    addLine(f, "50", false);
    f.type("?TaxRate", "8.25");
    f.type("?POM:FreightAmount", "12");
    EXPECT_EQ(trimmed(f.text("?POM:PreTaxAmount")), "150.00");
    EXPECT_EQ(trimmed(f.text("?POM:TaxAmount")), "8.25");
    EXPECT_EQ(trimmed(f.text("?POM:POAmount")), "170.25");
    for (const auto& p : f.problems()) ADD_FAILURE() << p;
    // a tax amount typed: the rate is worked out from it over the taxable lines
    f.type("?POM:TaxAmount", "10");
    EXPECT_NE(f.text("?TaxRate").find("10.000"), std::string::npos) << f.text("?TaxRate");
    EXPECT_EQ(trimmed(f.text("?POM:POAmount")), "172.00");
    // the Taxable box cleared: no line is taxed, and the tax goes at once
    f.check("?POM:Taxable", false);
    EXPECT_EQ(trimmed(f.text("?POM:TaxAmount")), "");
    EXPECT_EQ(trimmed(f.text("?POM:POAmount")), "162.00");
    // a tax amount typed while nothing is taxable leaves no rate
    f.type("?POM:TaxAmount", "5");
    EXPECT_EQ(trimmed(f.text("?TaxRate")), "") << "rate 0 shows blank";
    f.check("?POM:Taxable", true);
    f.type("?TaxRate", "8.25");
    f.press("?OK");
  });
  const auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(Decimal(heads[0].PreTaxAmount), dec("150"));
  EXPECT_EQ(Decimal(heads[0].TaxAmount), dec("12.38")) << "8.25% of both lines, now both taxable";
  EXPECT_EQ(Decimal(heads[0].FreightAmount), dec("12"));
  EXPECT_EQ(Decimal(heads[0].POAmount), dec("174.38"));
  for (const auto& l : all<PODetailRecord>("PODetail")) EXPECT_EQ(l.Taxable, 1);

  // the box cleared is saved cleared
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    addLine(f, "100", true);
    f.check("?POM:Taxable", false);
    f.press("?OK");
  });
  const auto both = all<POMasterRecord>("POMaster");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].POID == heads[0].POID ? both[1].Taxable : both[0].Taxable, 0);
}

// With no default job, the job lines suggest one when the PO is saved: asked about when there are
// several job lines or other lines beside the one, taken without a question when the only line is a
// job line.
TEST_F(SaveAndTotals, TheDefaultJobTheLinesSuggest) {
  PODetailRecord ledger;
  ledger.DetailType = "G/L Account";
  ledger.Account = "5000";
  ledger.QtyOrdered = dec("1");
  ledger.UnitPrice = 5;
  ledger.TotalAmount = dec("5");
  struct Case {
    const char* what;
    std::vector<PODetailRecord> lines;
    const char* answer;     // nullptr: no question
    const char* asked;      // the words that tell the two questions apart
    const char* job;        // the default job saved
  } cases[] = {
      {"two job lines on one job", {jobLine("1002", "010100L", "1", 10), jobLine("1002", "020200M", "1", 10)}, "&Yes", "assigned to multiple jobs", "1002"},
      {"two job lines, answered No", {jobLine("1001", "010100L", "1", 10), jobLine("1002", "010100L", "1", 10)}, "&No", "assigned to multiple jobs", ""},
      {"two jobs, answered Yes: the first line's", {jobLine("1002", "010100L", "1", 10), jobLine("1001", "010100L", "1", 10)}, "&Yes", "assigned to multiple jobs", "1002"},
      {"the only line a job line", {jobLine("1002", "010100L", "1", 10)}, nullptr, nullptr, "1002"},
      {"one job line beside a ledger line", {jobLine("1001", "010100L", "1", 10), ledger}, "&Yes", "one of the line |items has been assigned", "1001"},
      {"no job line", {ledger}, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t id = newPO(c.lines);
    const int before = count("Assign Default Job ID?");
    if (c.answer) drv.answer(std::string(c.answer));
    changePO(id, [&](ui::Screen& f) { f.press("?OK"); });
    EXPECT_EQ(count("Assign Default Job ID?") - before, c.answer ? 1 : 0);
    if (c.asked) {
      bool found = false;
      for (const auto& s : drv.shown()) found = found || (s.find("Assign Default Job ID?") != std::string::npos && s.find(c.asked) != std::string::npos);
      EXPECT_TRUE(found) << c.asked;
    }
    POMasterRecord h;
    ASSERT_TRUE(po::readPO(id, h));
    EXPECT_EQ(rt::clip(h.DefaultJob.str()), c.job);
  }
}

// A PO with no vendor is saved only when the user agrees, and then without the question about
// lines; a PO with a vendor and no lines likewise.
TEST_F(SaveAndTotals, NoVendorAndNoLinesAreAskedAbout) {
  insertPO([&](ui::Screen& f) {
    drv.answer(std::string("&No"));   // "Save with No Vendor Specified"
    f.press("?OK");
    EXPECT_TRUE(all<POMasterRecord>("POMaster").empty()) << "No keeps the form open, nothing saved";
    drv.answer(std::string("&Yes"));
    f.press("?OK");
  });
  EXPECT_EQ(count("Save with No Vendor Specified"), 2);
  EXPECT_EQ(count("Save with No Line Items"), 0) << "the line question is not asked without a vendor";
  ASSERT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
  EXPECT_EQ(all<POMasterRecord>("POMaster")[0].VendorID, 0u);

  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.answer(std::string("&No"));   // "Save with No Line Items"
    f.press("?OK");
    f.press("?Cancel");
  });
  EXPECT_EQ(count("Save with No Line Items"), 1);
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);

  // Enter answers either question with its default, Yes: the PO is saved and the form closes
  for (const bool vendor : {false, true}) {
    SCOPED_TRACE(vendor ? "no lines" : "no vendor");
    insertPO([&](ui::Screen& f) {
      if (vendor) f.type("?EnteredVendor", "7");
      drv.answerEnter();
      f.press("?OK");
      if (f.open()) {
        ADD_FAILURE() << "Enter did not save the PO";
        f.press("?Cancel");
      }
    });
  }
}

// A PO opened only to be looked at is printed as it is stored: Print writes nothing, asks none of
// the save's questions and leaves the running figures alone.
TEST_F(SaveAndTotals, PrintingAPOOnlyToBeLookedAtWritesNothing) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "2", 10), jobLine("1002", "010100L", "1", 10)});
  POMasterRecord before;
  ASSERT_TRUE(po::readPO(id, before));
  const auto figures = stored();
  po_ui::MOD().ViewOnly = 1;
  bool printed = false;
  changePO(id, [&](ui::Screen& f) {
    EXPECT_FALSE(f.disabled("?Print"));
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Close"));   // the preview looked at and closed
    f.press("?Print");
    printed = true;
    f.press("?Cancel");
  });
  EXPECT_TRUE(printed);
  EXPECT_EQ(count("Assign Default Job ID?"), 0) << "no save question";
  POMasterRecord after;
  ASSERT_TRUE(po::readPO(id, after));
  db::Buffer<POMasterRecord> a("POMaster");
  a = after;
  EXPECT_TRUE(a.sameAs(before));
  EXPECT_EQ(stored(), figures);
}

// The activity log of PO entry, when the company logs activity: an added PO, and a changed PO only
// when something of its header changed, each with its number and vendor.
TEST_F(SaveAndTotals, TheActivityLogNamesTheAddedAndTheChangedPO) {
  GLO.LogUserActivity = 2;
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    addLine(f, "100", true);
    f.press("?OK");
  });
  const auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  changePO(heads[0].POID, [&](ui::Screen& f) { f.press("?OK"); });   // nothing changed
  changePO(heads[0].POID, [&](ui::Screen& f) {
    f.type("?POM:FOB", "Destination");
    f.press("?OK");
  });
  GLO.LogUserActivity = 0;
  std::vector<std::string> logged;
  for (const auto& r : all<UserLogRecord>("UserLog")) {
    EXPECT_EQ(rt::clip(r.Area.str()), "PO Enter Purchase Orders");
    EXPECT_EQ(rt::clip(r.UserID.str()), "ADM");
    logged.push_back(rt::clip(r.Description.str()));
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"Added Purchase Order #1000 for Vendor (7) Acme Supply",
                                              "Changed Purchase Order #1000 for Vendor (7) Acme Supply"}));
}

}  // namespace
