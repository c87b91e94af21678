// The line form of a stored PO: the budget warning only when the company asks for it, counting
// the line's own commitment only on the budget line it is stored on, asked before the price file;
// an item pricing the line at once; a line's tie to a change order following its cost code.
#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "ui/browse.h"
#include "twkap/setup/inventory_setup.h"
#include "twkap/setup/job_setup.h"

using namespace po_test;

namespace {

class LineWalk : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    po_ui::MOD().Reinsert = 0;
    // 600.00 spent on both budget lines of job 1001, 300.00 committed to each by another PO
    for (const char* code : {"010100L", "020200M"}) changeBudgetLine("1001", code, [](JCCostRecord& b) { b.CostToDate = dec("600"); });
    newPO({jobLine("1001", "010100L", "3", 100), jobLine("1001", "020200M", "3", 100)});
  }
  // The budget line of the job's cost code, changed in place by `fn` (nothing when `fn` is empty);
  // the line as it is afterwards.
  static JCCostRecord changeBudgetLine(const char* job, const char* code, const std::function<void(JCCostRecord&)>& fn = {}) {
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    a.Open();
    b.JobID = job;
    b.EntryMask = code;
    EXPECT_EQ(a.TryFetch(JCCostRecord::KeyJobCodeType), db::Level::Benign) << job << " " << code;
    if (fn) {
      fn(b);
      a.Update();
    }
    return b.rec();
  }
  void TearDown() override {
    po_ui::MOD().Reinsert = 1;
    Windows::TearDown();
  }
  // The first line of the PO changed in the line form (`fn`), the PO then cancelled (or saved by
  // `closeWith` "?OK").
  void changeLine(uint32_t id, std::function<void(ui::Screen&)> fn, const char* closeWith = "?Cancel") {
    ASSERT_TRUE(po::readPO(id, POM));
    drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
      drv.onOpen("Changing Purchase Order Detail", fn);
      f.select("?Lines", 1);
      f.press("?Change");
      f.press(closeWith);
    });
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePOMaster();
  }
};

TEST_F(LineWalk, TheBudgetTestCountsTheLinesOwnCommitmentOnlyOnItsOwnBudgetLine) {
  // budget 1,000.00: 600.00 spent, 300.00 committed by the other PO, the line's 100.00 stored on 010100L
  const struct {
    int warning;
    const char* code;
    const char* price;
    const char* total;   // "" when no warning opens
  } cases[] = {
      {1, "010100L", "100", ""},             // equal to what is left passes
      {1, "010100L", "100.01", "1,000.01"},  // the stored 100.00 is not counted twice
      {0, "010100L", "500", ""},             // the company does not ask for the warning
      {1, "020200M", "100", ""},
      {1, "020200M", "100.01", "1,000.01"},  // moved: that budget line's whole commitment counts
  };
  PODetailRecord line = jobLine("1001", "010100L", "1", 100);
  line.Description = "Forms";
  const uint32_t id = newPO({line});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.price);
    setSystems([&](SystemsRecord& s) { s.POBudgetWarning = uint8_t(c.warning); });
    bool warned = false;
    changeLine(id, [&](ui::Screen& l) {
      if (l.text("?POD:CostCode") != c.code) l.type("?POD:CostCode", c.code);
      l.type("?UnitPrice", c.price);
      if (*c.total)
        drv.onOpen("Over Budget!", [&](ui::Screen& w) {
          warned = true;
          EXPECT_NE(w.text("?Total").find(c.total), std::string::npos) << w.text("?Total");
          EXPECT_NE(w.text("?Committed").find("300.00"), std::string::npos) << w.text("?Committed");
          w.press("?Cancel");
        });
      l.press("?OK");
      if (!*c.total) return;
      ASSERT_TRUE(l.open()) << "Cancel in the warning sends the user back to the line";
      l.press("?Cancel");
    });
    EXPECT_EQ(warned, *c.total != 0);
  }
  EXPECT_EQ(stored(), expected()) << "the test writes nothing";
}

TEST_F(LineWalk, ALineSentBackByTheWarningLeavesThePriceFileAlone) {
  setSystems([](SystemsRecord& s) { s.POBudgetWarning = 1; });
  PODetailRecord bolts = jobLine("1001", "010100L", "1", 100);
  bolts.ItemID = "BOLT";
  bolts.Description = "Anchor bolts";
  const uint32_t id = newPO({bolts});
  changeLine(id, [&](ui::Screen& l) {
    l.type("?UnitPrice", "150");
    drv.onOpen("Over Budget!", [&](ui::Screen& w) { w.close(); });   // the close box, as Cancel
    l.press("?OK");
    EXPECT_FALSE(showed("Save Unit Price?")) << "asked only once the line passes the budget";
    drv.onOpen("Over Budget!", [&](ui::Screen& w) { w.press("?Continue"); });
    drv.answer(2);   // "Save Unit Price?": No
    l.press("?OK");
  });
  EXPECT_TRUE(showed("Save Unit Price?"));
  EXPECT_TRUE(all<INVendorRecord>("INVendor").empty());
}

class ChangeOrders : public LineWalk {
 protected:
  void SetUp() override {
    LineWalk::SetUp();
    setSystems([](SystemsRecord& s) { s.POChangeOrders = 1; });
    JCCODRecord d = twk_test::changeOrder(5, "1001", "CO-9", 11, "010100L", "Extra footing");
    put("JCCOD", d);
  }
  // The job's first change order chosen from its list, by the button beside the number.
  void chooseFirstChangeOrder(ui::Screen& l) {
    drv.onOpen("Select a Change Order", [](ui::Screen& s) {
      s.select("?Browse:1", 1);
      s.press("?Select");
    });
    l.press("?LookupChangeOrder");
  }
  // The PO's one line as stored.
  static PODetailRecord storedLine(uint32_t id) {
    const auto lines = po::linesOf(id);
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? PODetailRecord() : lines.front();
  }
  // The PO's one line is stored tied to change-order line `tie` (0: none) of number `number`, on
  // cost code `code`.
  static void expectStored(uint32_t id, uint32_t tie, const char* number, const char* code) {
    const PODetailRecord line = storedLine(id);
    EXPECT_EQ(line.ChangeOrderDetailID, tie);
    EXPECT_EQ(rt::clip(line.ChangeOrder.str()), number);
    EXPECT_EQ(rt::clip(line.CostCode.str()), code);
  }
};

TEST_F(ChangeOrders, ALineTakesItsChangeOrdersCostCodeAndAnInactiveCodeEndsTheTie) {
  PODetailRecord tied = jobLine("1001", "020200M", "1", 10, 11);
  tied.Description = "Footing forms";
  const uint32_t id = newPO({tied});
  changeBudgetLine("1001", "020200M", [](JCCostRecord& b) { b.Inactive = 1; });
  changeLine(id, [&](ui::Screen& l) {
    EXPECT_EQ(l.text("?POD:CostCode"), "010100L") << "the change order's detail names the cost code";
    EXPECT_EQ(l.text("?POD:ChangeOrder"), "CO-9");
    drv.answer(1);
    l.type("?POD:CostCode", "020200M");
    EXPECT_TRUE(showed("Cannot Select Inactive Cost Code"));
    EXPECT_EQ(l.text("?POD:CostCode"), "");
    EXPECT_EQ(l.text("?POD:ChangeOrder"), "");
    EXPECT_EQ(l.text("?ChangeOrderDescription"), "");
    l.press("?Cancel");
  });
  // refused, then another code chosen from the job's list: the line is saved tied to no change order
  changeLine(
      id,
      [&](ui::Screen& l) {
        drv.answer(1);
        l.type("?POD:CostCode", "020200M");
        drv.onOpen("Select a Cost Code", [](ui::Screen& s) {
          s.select("?Browse:1", 1);
          s.press("?Select");
        });
        l.press("?LookupCostCode");
        EXPECT_EQ(l.text("?POD:CostCode"), "010100L");
        l.press("?OK");
      },
      "?OK");
  expectStored(id, 0, "", "010100L");
}

TEST_F(ChangeOrders, ATypedCostCodeEndsTheTieToAChangeOrder) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10, 11)});
  changeLine(id, [&](ui::Screen& l) {
    EXPECT_EQ(l.text("?POD:ChangeOrder"), "CO-9") << "the number follows the tie";
    EXPECT_EQ(l.text("?ChangeOrderDescription"), "Extra footing");
    // the same code typed again keeps nothing of the tie either
    for (const char* code : {"010100L", "020200M"}) {
      l.type("?POD:ChangeOrder", "CO-9");
      EXPECT_EQ(l.text("?ChangeOrderDescription"), "Extra footing");
      l.type("?POD:CostCode", code);
      EXPECT_EQ(l.text("?POD:ChangeOrder"), "") << code;
      EXPECT_EQ(l.text("?ChangeOrderDescription"), "") << code;
    }
    l.press("?Cancel");
  });
}

// The change order's number emptied, or a change order typed with no job, keeps no tie: the line is
// saved on its cost code alone.
TEST_F(ChangeOrders, AChangeOrderNumberEmptiedEndsTheTie) {
  PODetailRecord tied = jobLine("1001", "010100L", "1", 10, 11);
  tied.Description = "Footing forms";
  const uint32_t id = newPO({tied});
  changeLine(
      id,
      [&](ui::Screen& l) {
        EXPECT_EQ(l.text("?POD:ChangeOrder"), "CO-9");
        l.type("?POD:ChangeOrder", "");
        EXPECT_EQ(l.text("?ChangeOrderDescription"), "");
        l.press("?OK");
      },
      "?OK");
  expectStored(id, 0, "", "010100L");
}

// The job's change orders (the button beside the number): the one chosen ties the line and brings
// its cost code; the list closed changes nothing; with no job the list does not open.
TEST_F(ChangeOrders, AChangeOrderChosenFromTheJobsListIsSavedWithItsCostCode) {
  struct Row {
    const char* what;
    const char* job;
    bool choose;
    uint32_t tie;
    const char *number, *code;
  } rows[] = {
      {"chosen", "1001", true, 11, "CO-9", "010100L"},
      {"the list closed", "1001", false, 0, "", "020200M"},
      {"no job", "", false, 0, "", "020200M"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PODetailRecord line = jobLine(r.job, "020200M", "1", 10);
    line.Description = "Footing forms";
    const uint32_t id = newPO({line});
    bool listed = false;
    changeLine(
        id,
        [&](ui::Screen& l) {
          if (*r.job)
            drv.onOpen("Select a Change Order", [&](ui::Screen& s) {
              listed = true;
              if (r.choose) {
                s.select("?Browse:1", 1);
                s.press("?Select");
              } else {
                s.press("?Close");
              }
            });
          else
            drv.answer(1);   // "No Job Selected"; a list opened would fail the test
          l.press("?LookupChangeOrder");
          EXPECT_EQ(l.text("?POD:ChangeOrder"), r.number);
          EXPECT_EQ(l.text("?POD:CostCode"), r.code);
          l.press("?Cancel");
        });
    EXPECT_EQ(listed, *r.job != 0) << "the list opens only for a job";
    EXPECT_EQ(showed("No Job Selected"), *r.job == 0);
    if (r.choose) {
      changeLine(
          id,
          [&](ui::Screen& l) {
            chooseFirstChangeOrder(l);
            l.press("?OK");
          },
          "?OK");
      expectStored(id, r.tie, r.number, r.code);
      // chosen, then a cost code typed: the tie ends with it, nothing of the list's choice kept
      changeLine(
          id,
          [&](ui::Screen& l) {
            chooseFirstChangeOrder(l);
            l.type("?POD:CostCode", "010100L");
            l.type("?POD:CostCode", "020200M");   // a second code typed keeps no tie either
            l.press("?OK");
          },
          "?OK");
      expectStored(id, 0, "", "020200M");
    }
  }
}

// A change order typed before its cost code opens the job's change orders; the one chosen brings
// its cost code.
TEST_F(ChangeOrders, AChangeOrderTypedBeforeTheCostCodeOpensTheJobsList) {
  PODetailRecord line = jobLine("1001", "", "1", 10);
  line.Description = "Footing forms";
  const uint32_t id = newPO({line});
  bool listed = false;
  changeLine(id, [&](ui::Screen& l) {
    drv.onOpen("Select a Change Order", [&](ui::Screen& s) {
      listed = true;
      s.select("?Browse:1", 1);
      s.press("?Select");
    });
    l.type("?POD:ChangeOrder", "CO-9");
    EXPECT_EQ(l.text("?POD:CostCode"), "010100L");
    EXPECT_EQ(l.text("?ChangeOrderDescription"), "Extra footing");
    l.press("?Cancel");
  });
  EXPECT_TRUE(listed);
}

}  // namespace

namespace {

TEST_F(LineWalk, AnItemPricesTheLineAtOnceItsStockUnitHasNoMinimumAndATextLineNoDetailType) {
  setSystems([](SystemsRecord& s) { s.POShowPriorityVendors = 1; });
  INVendorRecord r;
  r.RecordID = 1;
  r.ItemID = "BOLT";
  r.VendorID = 7;
  r.Priority = 1;
  r.UnitName = "BOX";
  r.Price = dec("2.5");
  put("INVendor", r);   // no minimum order
  r.RecordID = 2;
  r.VendorID = 8;
  r.Priority = 2;
  r.MinimumOrder = dec("10");
  put("INVendor", r);
  r.RecordID = 3;
  r.VendorID = 7;
  r.Priority = 3;
  r.UnitName = "CASE";
  r.Price = dec("30");
  r.MinimumOrder = dec("0");
  put("INVendor", r);
  PODetailRecord line = jobLine("1001", "010100L", "5", 10);
  line.Description = "Forms";
  const uint32_t id = newPO({line});
  changeLine(id, [&](ui::Screen& l) {
    EXPECT_EQ(l.text("?POD:TotalAmount"), "50.00");
    l.type("?POD:ItemID", "BOLT");
    EXPECT_EQ(l.text("?Quantity"), "0.0000") << "the vendor's minimum order";
    EXPECT_EQ(l.text("?POD:TotalAmount"), "0.00") << "the line is priced at once";
    // another vendor's minimum, then the stock unit, bought without it
    l.select("?PriorityList", 2);
    drv.answer(1);   // "Assign New Vendor?": Yes
    l.press("?SelectVendor");
    EXPECT_EQ(l.text("?Quantity"), "10.0000");
    l.type("?POD:UnitName", "EA");
    l.type("?Quantity", "3");
    EXPECT_FALSE(showed("Confirm Quantity"));
    // another unit of the item: the vendor's price in it, the quantity next
    l.type("?POD:UnitName", "CASE");
    EXPECT_EQ(l.text("?POD:TotalAmount"), "90.00");
    EXPECT_EQ(l.manager().win.focused(), &l.control("?Quantity"));
    // the list in order of priority, the vendor's two units apart
    const auto rows = l.rows("?PriorityList");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1].substr(0, 2), "8 ") << "priority 2 before vendor 7's priority 3";
    l.select("?PriorityList", 3).press("?SelectVendor");
    EXPECT_EQ(l.text("?POD:UnitName"), "CASE");
    l.check("?POD:TextFlag", true);
    EXPECT_TRUE(l.hidden("?Type"));
    l.check("?POD:TextFlag", false);
    EXPECT_EQ(l.text("?Type"), "") << "ticking the box left the line without a detail type";
    EXPECT_TRUE(l.hidden("?POD:JobID"));
    l.press("?Cancel");
  });
}

}  // namespace

namespace {

// A typed amount prices the line: by its quantity, or without one, gives the quantity at the price.
TEST_F(LineWalk, ATypedAmountSetsThePriceOrTheQuantity) {
  struct Case {
    const char *qty, *price, *amount, *wantQty, *wantPrice;
    const char* wantAmount = "250.00";   // nullptr: not looked at
  } cases[] = {{"4", "10", "250", "4.0000", "62.5"},
               {"0", "12.5", "250", "20.0000", "12.5"},
               {"4", "10", "0", "4.0000", "10.0", nullptr},      // an amount of nothing changes neither
               {"0", "0", "250", "0.0000", "0.0", nullptr}};     // nor without a quantity or a price
  PODetailRecord line = jobLine("1001", "010100L", "1", 10);
  line.Description = "Forms";
  const uint32_t id = newPO({line});
  for (const Case& c : cases) {
    changeLine(id, [&](ui::Screen& l) {
      l.type("?Quantity", c.qty);
      l.type("?UnitPrice", c.price);
      l.type("?POD:TotalAmount", c.amount);
      EXPECT_EQ(l.text("?Quantity"), c.wantQty) << c.qty;
      EXPECT_NE(l.text("?UnitPrice").find(c.wantPrice), std::string::npos) << l.text("?UnitPrice");
      if (c.wantAmount) {
        EXPECT_EQ(l.text("?POD:TotalAmount"), c.wantAmount) << c.qty;
      }
      l.press("?Cancel");
    });
  }
  // OK takes the typed amount as it is: the price it set is not multiplied back (3000 at 0.03333
  // would be 99.99)
  changeLine(
      id,
      [&](ui::Screen& l) {
        l.type("?Quantity", "3000");
        l.type("?POD:TotalAmount", "100");
        EXPECT_NE(l.text("?UnitPrice").find("0.03333"), std::string::npos) << l.text("?UnitPrice");
        l.press("?OK");
      },
      "?OK");
  const auto lines = po::linesOf(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Decimal(lines[0].TotalAmount), dec("100"));
  EXPECT_EQ(Decimal(lines[0].QtyOrdered), dec("3000"));
  EXPECT_EQ(stored(), expected());
}

// OK on a line gives it the state its quantities say: a line billed in full whose quantity is raised
// is partly billed again; a line closed by hand keeps its state while its quantity stays.
TEST_F(LineWalk, OKGivesTheLineTheStateItsQuantitiesSay) {
  PODetailRecord forms = jobLine("1001", "010100L", "2", 10), rebar = jobLine("1001", "020200M", "1", 10);
  forms.Description = "Forms";
  rebar.Description = "Rebar";
  const uint32_t billed = newPO({forms, rebar});
  invoice(billed, 0, "2");
  ASSERT_EQ(po::linesOf(billed)[0].Reconciliation, 2);
  const uint32_t closed = newPO({forms});
  ASSERT_TRUE(po::markFullyReconciled(closed));
  for (uint32_t id : {billed, closed})
    change<POMasterRecord>("POMaster", [id](const POMasterRecord& h) { return h.POID == id; }, [](POMasterRecord& h) { h.DefaultJob = "1001"; });
  const struct {
    const char* what;
    uint32_t po;
    const char *qty, *description;
    uint8_t state;
  } cases[] = {{"billed in full, raised", billed, "4", nullptr, 1}, {"closed by hand, renamed", closed, nullptr, "Forms, oiled", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(po::readPO(c.po, POM));
    drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
      drv.onOpen("Changing Purchase Order Detail", [&](ui::Screen& l) {
        if (c.qty) l.type("?Quantity", c.qty);
        if (c.description) l.type("?POD:Description", c.description);
        l.press("?OK");
      });
      f.select("?Lines", 1);
      f.press("?Change");
      f.press("?OK");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePOMaster();
    EXPECT_EQ(po::linesOf(c.po)[0].Reconciliation, c.state);
  }
  EXPECT_EQ(stored(), expected());
}

// OK on a stock line states its quantity in the item's stocking unit and names the unit it is
// bought in; the item's quantity on order follows. A line of another kind names no unit of an item,
// so a unit no stock line buys in can still be deleted.
TEST_F(LineWalk, OKStatesAnInventoryLinesQuantityInTheItemsStockingUnit) {
  INCnvrtRecord c;
  c.ItemID = "BOLT";
  c.UnitName = "CASE";
  c.Conversion = c.Factor = 100;
  c.RecordID = 1;
  put("INCnvrt", c);
  c.UnitName = "BOX";
  c.Conversion = c.Factor = 12;
  c.RecordID = 2;
  put("INCnvrt", c);
  PODetailRecord boxes = itemLine("BOLT", "2", "24", 5.75), each = itemLine("BOLT", "3", "3", 0.5), forms = jobLine("1001", "010100L", "2", 10);
  boxes.Description = each.Description = "Anchor bolts";
  each.UnitName = "EA";
  forms.UnitName = "EA";
  forms.Description = "Forms";
  const struct {
    const char* what;
    PODetailRecord line;
    const char* qty;
    const char* stocking;
    uint32_t conversion;
    const char* onOrder;   // the item's, after the line (all the rows' lines so far)
  } cases[] = {{"in boxes of 12, 2 raised to 5", boxes, "5", "60", 2, "60"},
               {"in the item's own unit, 3 raised to 4", each, "4", "4", 0, "64"},
               {"a job line", forms, "6", "0", 0, "64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t id = newPO({c.line});
    if (c.line.DetailType.str() == "Inventory") drv.answer("&No");   // "Save Unit Price?"
    changeLine(
        id,
        [&](ui::Screen& l) {
          l.type("?Quantity", c.qty);
          l.press("?OK");
        },
        "?OK");
    const auto lines = po::linesOf(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Decimal(lines[0].QtyOrdered), dec(c.qty));
    EXPECT_EQ(Decimal(lines[0].INVQuantity), dec(c.stocking));
    EXPECT_EQ(lines[0].ConversionID, c.conversion);
    EXPECT_EQ(stored().onOrder["BOLT"], dec(c.onOrder));
    EXPECT_EQ(stored(), expected());
  }
  db::Buffer<INCnvrtRecord> u("INCnvrt");
  u.ItemID = "BOLT";
  u.UnitName = "CASE";
  db::Access<INCnvrtRecord> a(u);
  a.Open();
  ASSERT_EQ(a.TryFetch(INCnvrtRecord::KeyItemUnit), db::Level::Benign);
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  EXPECT_EQ(twkap::setup::removeUnit(u), "") << "no line buys in cases";
  twkap::setup::setSetupRight(nullptr);
}

TEST_F(LineWalk, OKCompletesACostCodeLeftWithoutItsTypeLetter) {
  PODetailRecord line = jobLine("1001", "010100L", "1", 10);
  line.Description = "Forms";
  const uint32_t id = newPO({line});
  changeLine(
      id,
      [&](ui::Screen& l) {
        l.control("?POD:CostCode").text("020200");   // typed, not yet left
        l.press("?OK");
      },
      "?OK");
  const auto lines = po::linesOf(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].CostCode.str(), "020200M");
  EXPECT_EQ(stored(), expected());
}

// A subcontract cost code typed on a line: one tied to another vendor is reminded of, one tied to
// the PO's vendor says nothing, one tied to none offers the PO's vendor as its subcontractor (Yes the
// default, as Enter answers it); an inactive one is refused and nothing more said.  The job's list
// of cost codes opened and closed afterwards says nothing again.
TEST_F(LineWalk, ASubcontractCostCodeIsRemindedOfOrTiedToThePOsVendor) {
  struct Row {
    const char* what;
    uint32_t tiedTo;
    uint8_t inactive;
    const char* answer;   // to the message shown; nullptr none shown, "" Enter
    const char* titles;   // the messages shown, in order
    uint32_t tiedAfter;
  } rows[] = {
      {"tied to another vendor", 8, 0, "&OK", "Vendor Preference Reminder;", 8},
      {"tied to the PO's vendor", 7, 0, nullptr, "", 7},
      {"tied to none, Enter", 0, 0, "", "Assign Subcontractor to Cost Code?;", 7},
      {"tied to none, No", 0, 0, "&No", "Assign Subcontractor to Cost Code?;", 0},
      {"inactive, tied to another vendor", 8, 1, "&OK", "Cannot Select Inactive Cost Code;", 8},
      {"inactive, tied to none", 0, 1, "&OK", "Cannot Select Inactive Cost Code;", 0},
  };
  JCCostRecord c;
  c.JobID = "1001";
  c.EntryMask = "030300S";
  c.CostType = "S";
  c.CurrentBudget = dec("1000");
  c.RecordID = "1001|030300S";
  put("JCCost", c);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    changeBudgetLine("1001", "030300S", [&](JCCostRecord& b) {
      b.VendorNo = r.tiedTo;
      b.Inactive = r.inactive;
    });
    PODetailRecord line = jobLine("1001", "010100L", "1", 10);
    line.Description = "Forms";
    const uint32_t id = newPO({line});
    const size_t before = drv.shown().size();
    changeLine(id, [&](ui::Screen& l) {
      if (r.answer && *r.answer) drv.answer(std::string(r.answer));
      if (r.answer && !*r.answer) drv.answerEnter();
      l.type("?POD:CostCode", "030300S");
      drv.onOpen("Select a Cost Code", [](ui::Screen& list) { list.close(); });
      l.press("?LookupCostCode");
      l.press("?Cancel");
    });
    std::string titles;
    for (size_t i = before; i < drv.shown().size(); ++i)
      if (drv.shown()[i].rfind("message|", 0) == 0) titles += drv.shown()[i].substr(8, drv.shown()[i].find('|', 8) - 8) + ";";
    EXPECT_EQ(titles, r.titles);
    EXPECT_EQ(changeBudgetLine("1001", "030300S").VendorNo, r.tiedAfter);
  }
}

// A job typed on a line is taken only when it takes transactions: a closed one is refused, an
// inactive one asked about, one not on file chosen from the job list; a cost code not budgeted on
// the job opens the job's cost codes, and an item's default cost code is proposed only where the job
// has a budget line for it.
TEST_F(LineWalk, AJobOrCostCodeTypedOnALineIsTakenOnlyAsTheJobAllows) {
  setup::setSetupRight([](const std::string&) { return true; });
  for (auto [id, closed, active] : {std::tuple{"1003", 1, 1}, std::tuple{"1004", 0, 0}, std::tuple{"3000000000", 0, 1}}) {
    db::Buffer<JCHeaderRecord> j("JCHeader");
    j.JobID = id;
    j.JobName = std::string(id).size() == 10 ? std::string("Yard") : std::string("Job ") + id;
    j.Closed = closed;
    j.Active = active;
    EXPECT_EQ(setup::saveJob(j, true), "") << id;
  }
  setup::setSetupRight(nullptr);
  db::Buffer<INMasterRecord> item("INMaster");
  {
    db::Access<INMasterRecord> a(item);
    a.Open();
    item.ItemID = "BOLT";
    ASSERT_EQ(a.TryFetch(INMasterRecord::KeyItemID), db::Level::Benign);
    item.DefaultCostCode = "020200M";   // budgeted on 1001 and 1002 alike
    a.Update();
    item.clear();
    item.ItemID = "PIPE";
    ASSERT_EQ(a.TryFetch(INMasterRecord::KeyItemID), db::Level::Benign);
    item.DefaultCostCode = "030300M";   // budgeted on no job
    a.Update();
  }
  struct Row {
    const char* what;
    const char* item;      // the line's item
    const char* field;     // typed into
    const char* typed;
    int answer;            // to the message shown, 0: none shown
    int listRow;           // the list that opens: the row chosen, -1 closed, 0 none opens
    const char* title;     // the message shown, "" none
    const char *job, *code;   // the line saved
  } rows[] = {
      {"a closed job", "", "?POD:JobID", "1003", 1, 0, "Job is Closed", "", "010100L"},
      {"an inactive job, No", "", "?POD:JobID", "1004", 2, 0, "Assign to Inactive Job?", "", "010100L"},
      {"an inactive job, Yes", "", "?POD:JobID", "1004", 1, 0, "Assign to Inactive Job?", "1004", "010100L"},
      {"a job not on file, chosen from the list", "", "?POD:JobID", "9999", 0, 2, "", "1002", "010100L"},
      {"a budgeted default cost code", "BOLT", "?POD:JobID", "1002", 0, 0, "", "1002", "020200M"},
      {"a default cost code not budgeted", "PIPE", "?POD:JobID", "1002", 1, 0, "Cost Code Not Found", "1002", "010100L"},
      {"a cost code not budgeted, chosen from the list", "", "?POD:CostCode", "030300M", 0, 2, "", "1001", "020200M"},
      {"a cost code not budgeted, the list closed", "", "?POD:CostCode", "030300M", 0, -1, "", "1001", "030300M"},
      {"the job emptied", "", "?POD:JobID", "", 0, 0, "", "", "010100L"},
      {"the cost code emptied", "", "?POD:CostCode", "", 0, 0, "", "1001", ""},
      {"a part of one job's name", "", "?POD:JobID", "job 1002", 0, 0, "", "1002", "010100L"},
      // a short id is kept as typed, not filled out to a job's id: it opens the list
      {"a short id, the list closed", "", "?POD:JobID", "30", 0, -1, "", "30", "010100L"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PODetailRecord line = jobLine("1001", "010100L", "1", 10);
    line.Description = "Forms";
    line.ItemID = r.item;
    const uint32_t id = newPO({line});
    const size_t before = drv.shown().size();
    bool listed = false;
    std::string saw;
    changeLine(
        id,
        [&](ui::Screen& l) {
          if (r.listRow)
            drv.onOpen(std::string(r.field) == "?POD:JobID" ? "Select a Job" : "Select a Cost Code", [&](ui::Screen& s) {
              listed = true;
              if (r.listRow < 0) {
                s.close();
                return;
              }
              s.select("?Browse:1", r.listRow);
              s.press("?Select");
            });
          if (r.answer) drv.answer(r.answer);
          l.type(r.field, r.typed);
          saw = l.text("?POD:JobID") + "|" + l.text("?POD:CostCode");
          l.press("?Cancel");
        });
    EXPECT_EQ(listed, r.listRow != 0);
    std::string titles;
    for (size_t i = before; i < drv.shown().size(); ++i) titles += drv.shown()[i] + ";";
    if (*r.title)
      EXPECT_NE(titles.find("|" + std::string(r.title) + "|"), std::string::npos) << titles;
    else
      EXPECT_EQ(titles.find("message|"), std::string::npos) << titles;
    EXPECT_EQ(saw, std::string(r.job) + "|" + r.code);
  }
}

}  // namespace

namespace {

TEST_F(LineWalk, HigherPriorityVendorsInOrderOfPriorityShadedAndClosedAsCancelWhenSelecting) {
  for (auto [vendor, priority] : {std::pair{7u, 4}, std::pair{8u, 3}, std::pair{9u, 1}, std::pair{10u, 2}}) {
    INVendorRecord r;
    r.RecordID = vendor;
    r.ItemID = "BOLT";
    r.VendorID = vendor;
    r.Priority = uint8_t(priority);
    r.UnitName = "EA";
    r.Price = dec("1");
    put("INVendor", r);
  }
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.type("?POD:ItemID", "BOLT");
      l.press("?Cancel");
    });
    f.press("?Insert");
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePOMaster();
  drv.onOpen("Higher Priority Vendors", [&](ui::Screen& w) {
    const auto& rows = w.browse("?List").rows();
    ASSERT_EQ(rows.size(), 3u);
    const char* vendors[] = {"9 ", "10 ", "8 "};
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(w.cell("?List", int(i) + 1, 2).rfind(vendors[i], 0), 0u) << w.cell("?List", int(i) + 1, 2);
      EXPECT_EQ(rows[i].cells[0].bg, i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor) << "row " << i + 1;
    }
    w.press("?Close");
  });
  ui::GlobalRequest = ui::SelectRecord;
  BrowsePriorityQ();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << "nothing is chosen from the list";
}

}  // namespace

namespace {

TEST_F(LineWalk, TheAmountFollowsWhenTheUnitOrTaxableBoxIsReached) {
  PODetailRecord line = jobLine("1001", "010100L", "1", 10);
  line.Description = "Forms";
  const uint32_t id = newPO({line});
  changeLine(id, [&](ui::Screen& l) {
    // a quantity of nothing leaves the amount as it was
    for (auto [typed, reached, amount] : {std::tuple{"4", "?POD:UnitName", "40.00"}, std::tuple{"6", "?POD:Taxable", "60.00"},
                                          std::tuple{"0", "?POD:UnitName", "60.00"}}) {
      l.control("?Quantity").text(typed);   // typed, not yet left
      l.post(ui::Event::Selected, reached);
      EXPECT_EQ(l.text("?POD:TotalAmount"), amount) << reached;
    }
    l.press("?Cancel");
  });
}

}  // namespace
