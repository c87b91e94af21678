// The PO list, the PO form with its line form, the packing-slip windows and the lookup used by
// invoice entry, driven as a user drives them.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"

using namespace po_test;

namespace {

TEST_F(Windows, APurchaseOrderIsEnteredChangedAndDeletedFromTheMenu) {
  bool found = false;
  for (const auto& p : exportedProcedures())
    if (p.group == "&Purchase Orders" && p.name == "BrowsePOMaster") found = true;
  ASSERT_TRUE(found) << "the PO list is on the host's menu";

  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.check("?Reinsert", false);
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?POM:PONumber"), "1000");
      f.type("?EnteredVendor", "7");
      EXPECT_EQ(f.text("?LocalVendorName"), "Acme Supply");
      drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        l.choose("?Type", "Job");
        l.type("?POD:JobID", "1001");
        l.type("?POD:CostCode", "010100L");
        l.type("?POD:Description", "Rebar");
        l.type("?Quantity", "10");
        l.type("?UnitPrice", "12.5");
        EXPECT_EQ(l.text("?POD:TotalAmount"), "125.00");
        l.press("?OK");
      });
      f.press("?Insert");
      EXPECT_EQ(f.rows("?Lines").size(), 1u);
      f.type("?TaxRate", "8");
      f.type("?POM:FreightAmount", "5");
      EXPECT_NE(f.text("?POM:POAmount").find("140.00"), std::string::npos) << f.text("?POM:POAmount");
      // cancelling keeps nothing; the second time is saved
      EXPECT_EQ(stored().committed["1001/010100L"], dec("0")) << "nothing moves before OK";
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 4), "1000");
    EXPECT_EQ(s.cell("?Browse:1", 1, 6), "Acme Supply");
    EXPECT_EQ(stored().committed["1001/010100L"], dec("125"));
    EXPECT_EQ(po::proposedPONumber(), 1001u);

    // a change whose line is deleted and then cancelled leaves everything as it was
    drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
      f.select("?Lines", 1);
      drv.answer(1);   // "Confirm Delete": Yes
      f.press("?Delete");
      EXPECT_TRUE(f.rows("?Lines").empty());
      f.press("?Cancel");
    });
    s.select("?Browse:1", 1);
    s.press("?Change");
    EXPECT_EQ(all<PODetailRecord>("PODetail").size(), 1u);
    EXPECT_EQ(stored().committed["1001/010100L"], dec("125"));

    drv.answer(1);   // "Confirm Delete": Yes
    s.press("?Delete");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.press("?Close");
  });
  BrowsePOMaster();
  EXPECT_TRUE(all<PODetailRecord>("PODetail").empty());
  EXPECT_EQ(stored(), expected());
  EXPECT_EQ(stored().committed["1001/010100L"], dec("0"));
}

TEST_F(Windows, TheInvoiceLookupLeavesTheChosenPOInDecimalVariable) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?Select"));
    s.close();
  });
  ui::GlobalRequest = ui::SelectRecord;
  BrowsePOMaster();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(rt::Decimal(DecimalVariable), dec("99.99"));

  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Select");
  });
  ui::GlobalRequest = ui::SelectRecord;
  BrowsePOMaster();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(rt::Decimal(DecimalVariable), rt::Decimal(id));
  EXPECT_EQ(POM.POID, id);
}

TEST_F(Windows, ReconcileDuplicateAndNotYetAvailableButtons) {
  // issued 40 days ago, two of its other dates a week and two weeks after the issue, no deadline
  const int32_t issued = rt::today() - 40;
  POMasterRecord h = header();
  savedVendor(h.VendorID);
  h.IssueDate = issued;
  h.DeliverAfterDate = issued + 7;
  h.DeliveryDate = issued + 14;
  h.DeadlineDate = 0;
  std::vector<PODetailRecord> lines{jobLine("1001", "010100L", "2", 50), itemLine("BOLT", "1", "12", 3)};
  for (const auto& l : lines) h.POAmount = Decimal(h.POAmount) + Decimal(l.TotalAmount);
  ASSERT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
  const uint32_t id = h.POID;
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.answer(1);   // Yes: fully reconciled
    s.press("?Reconcile");
    EXPECT_TRUE(s.rows("?Browse:1").empty()) << "fully reconciled POs leave the open list";
    EXPECT_EQ(stored(), expected());
    s.check("?ShowFullyReconciled", true);
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    s.select("?Browse:1", 1);
    drv.answer(1);   // Yes: reopened
    s.press("?Reconcile");
    EXPECT_EQ(stored().committed["1001/010100L"], dec("100"));

    // the duplicate dialog cancelled: no copy
    drv.onOpen("Duplicate Purchase Order", [&](ui::Screen& d) { d.press("?Cancel"); });
    s.select("?Browse:1", 1);
    s.press("?Duplicate");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
    drv.onOpen("Duplicate Purchase Order", [&](ui::Screen& d) {
      EXPECT_EQ(d.text("?MOD:PONumber"), "1001");
      EXPECT_EQ(d.text("?PONumberOriginal"), "1000");
      EXPECT_EQ(d.text("?VendorLine"), "(7) Acme Supply");
      EXPECT_TRUE(d.hidden("?DeliveryDateRow")) << "a date the company does not use";
      d.press("?Proceed");
    });
    s.select("?Browse:1", 1);
    s.press("?Duplicate");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    EXPECT_EQ(stored().committed["1001/010100L"], dec("200"));
    EXPECT_EQ(stored(), expected());
    // the copy is issued today, its other dates as far from the issue as the original's; a date
    // the original has not stays blank
    for (const auto& copy : all<POMasterRecord>("POMaster")) {
      if (copy.POID == id) continue;
      EXPECT_EQ(copy.IssueDate, rt::today());
      EXPECT_EQ(copy.DeliverAfterDate, rt::today() + 7);
      EXPECT_EQ(copy.DeliveryDate, rt::today() + 14);
      EXPECT_EQ(copy.DeadlineDate, 0);
    }
    // without automatic numbering the copy is proposed as a copy of the original's number
    setSystems([](SystemsRecord& sys) { sys.AutoNumberPOs = 0; });
    drv.onOpen("Duplicate Purchase Order", [&](ui::Screen& d) {
      EXPECT_EQ(d.text("?MOD:PONumber"), "Copy of 1000");
      d.press("?Proceed");
    });
    s.select("?Browse:1", 1);
    s.press("?Duplicate");
    std::set<std::string> numbers;
    for (const auto& po : all<POMasterRecord>("POMaster")) numbers.insert(rt::clip(po.PONumber.str()));
    EXPECT_EQ(numbers, (std::set<std::string>{"1000", "1001", "Copy of 1000"}));

    drv.answer(std::string("&Cancel"));   // the highlighted PO, the limit screen, or nothing
    s.press("?Print");
    EXPECT_TRUE(showed("Select Printing Preference"));
    s.press("?Close");
  });
  BrowsePOMaster();
  (void)id;
}

TEST_F(Windows, TheSortableListDeletesTheTaggedPOs) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  newPO({jobLine("1002", "010100L", "2", 10)});
  newPO({jobLine("1001", "020200M", "3", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    EXPECT_TRUE(s.hidden("?Select"));
    EXPECT_FALSE(s.hidden("?TotalsRow"));
    s.select("?Browse:1", 1);
    s.key("?Browse:1", ui::SpaceKey);   // tags the first and moves on
    s.key("?Browse:1", ui::SpaceKey);   // tags the second
    drv.answer(1);                      // "Confirm Delete": Yes
    s.press("?Delete");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?Close");
  });
  BrowsePOMasterNew();
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
  EXPECT_EQ(stored(), expected());
  EXPECT_EQ(stored().committed["1001/020200M"], dec("30"));
}

TEST_F(Windows, TheSortableListSortsByOneHeaderAtATime) {
  APVendorRecord v;
  v.VendorID = 8;
  v.VendorName = "Bolt Co";
  v.Active = 1;
  put("APVendor", v);
  // PO 1000: vendor 8, second day; 1001: vendor 7, third day; 1002: vendor 8, first day
  for (auto [vendor, day] : {std::pair<uint32_t, int32_t>{8, 2}, {7, 3}, {8, 1}}) {
    POMasterRecord h = header(vendor);
    h.IssueDate = 80000 + day;
    std::vector<PODetailRecord> lines{jobLine("1001", "010100L", "1", 10)};
    h.POAmount = Decimal(lines[0].TotalAmount);
    ASSERT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
  }
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    const ui::Browse& b = s.browse("?Browse:1");
    auto numbers = [&] {
      std::vector<std::string> n;
      for (size_t r = 1; r <= s.rows("?Browse:1").size(); ++r) n.push_back(s.cell("?Browse:1", int(r), 4));
      return n;
    };
    auto marks = [&] {
      std::vector<std::string> m;
      for (int c : {4, 5, 6, 7, 9}) m.push_back(b.headerText(c));
      return m;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(marks(), (V{"PO Number[+]", "ID", "Vendor Name", "Issue Date", "Amount"})) << "marked from the start";
    EXPECT_EQ(numbers(), (V{"1000", "1001", "1002"}));
    s.select("?Browse:1", 2);   // PO 1001 stays highlighted through the sorts
    const struct { int column, mods; V marks, numbers; } clicks[] = {
        {5, 0, {"PO Number", "ID[+]", "Vendor Name", "Issue Date", "Amount"}, {"1001", "1002", "1000"}},
        {5, 0, {"PO Number", "ID[-]", "Vendor Name", "Issue Date", "Amount"}, {"1002", "1000", "1001"}},
        // Ctrl adds no second column: the click sorts by that column alone
        {6, ui::CtrlKey, {"PO Number", "ID", "Vendor Name[+]", "Issue Date", "Amount"}, {"1001", "1002", "1000"}},
        {7, 0, {"PO Number", "ID", "Vendor Name", "Issue Date[+]", "Amount"}, {"1002", "1000", "1001"}},
        {7, 0, {"PO Number", "ID", "Vendor Name", "Issue Date[-]", "Amount"}, {"1001", "1000", "1002"}},
        // Shift takes every mark away and gives back the order by PO number
        {9, ui::ShiftKey, {"PO Number", "ID", "Vendor Name", "Issue Date", "Amount"}, {"1000", "1001", "1002"}},
    };
    for (const auto& c : clicks) {
      s.header("?Browse:1", c.column, c.mods);
      EXPECT_EQ(marks(), c.marks) << c.column;
      EXPECT_EQ(numbers(), c.numbers) << c.column;
      const int at = b.selected();
      EXPECT_TRUE(at > 0 && s.cell("?Browse:1", at, 4) == "1001") << c.column << ": the highlighted PO";
    }
    s.press("?Close");
  });
  BrowsePOMasterNew();
}

// Remaining (amount less what is reconciled, never below 0.00) sorts in the file, a page at a time:
// over-reconciled POs count 0.00, ties stay in the order the POs were made.
TEST_F(Windows, TheSortableListSortsByRemaining) {
  struct { long long amount, reconciled; } pos[] = {{5000, 0}, {3000, 4000}, {2000, 0}, {1000, 1000}, {5000, 0}};
  for (auto p : pos) {
    POMasterRecord h = header(7);
    std::vector<PODetailRecord> lines{jobLine("1001", "010100L", "1", 10)};
    h.POAmount = Decimal(lines[0].TotalAmount);
    ASSERT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
    db::Buffer<POMasterRecord> b("POMaster");
    db::Access<POMasterRecord> a(b);
    b.PONumber = h.PONumber;
    ASSERT_EQ(a.Fetch(POMasterRecord::KeyPONumber), db::Level::Benign);
    b.POAmount = Decimal::fromScaled(p.amount, 2);
    b.AmountReconciled = Decimal::fromScaled(p.reconciled, 2);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    const ui::Browse& b = s.browse("?Browse:1");
    auto column = [&](int c) {
      std::vector<std::string> n;
      for (size_t r = 1; r <= s.rows("?Browse:1").size(); ++r) {
        std::string t = s.cell("?Browse:1", int(r), c);
        n.push_back(t.erase(0, t.find_first_not_of(' ')));
      }
      return n;
    };
    using V = std::vector<std::string>;
    s.header("?Browse:1", 10);
    EXPECT_EQ(b.headerText(10), "Remaining[+]");
    EXPECT_EQ(b.headerText(4), "PO Number");
    EXPECT_EQ(column(4), (V{"1001", "1003", "1002", "1000", "1004"}));
    EXPECT_EQ(column(10), (V{"0.00", "0.00", "20.00", "50.00", "50.00"}));
    s.header("?Browse:1", 10);
    EXPECT_EQ(b.headerText(10), "Remaining[-]");
    EXPECT_EQ(column(4), (V{"1000", "1004", "1002", "1001", "1003"}));
    s.press("?Close");
  });
  BrowsePOMasterNew();
}

TEST_F(Windows, SearchFindsByNumberOrVendorName) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t second = newPO({jobLine("1001", "010100L", "1", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    drv.onOpen("Search the Purchase Order File", [&](ui::Screen& f) {
      f.type("?SearchText", "acme");
      EXPECT_EQ(f.rows("?List1").size(), 2u);
      f.type("?SearchText", "1001");
      ASSERT_EQ(f.rows("?List1").size(), 1u);
      f.select("?List1", 1);
      f.press("?OK");
    });
    s.press("?Search");
    EXPECT_EQ(s.browse("?Browse:1").selected(), 2);
    s.press("?Close");
  });
  BrowsePOMaster();
  EXPECT_EQ(po_ui::MOD().SearchPOID, second);
}

TEST_F(Windows, ClosedJobsAndDuplicateNumbersAreCaughtAtEntry) {
  JCHeaderRecord j;
  j.JobID = "9000";
  j.Closed = 1;
  put("JCHeader", j);
  {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.Open();
    a.SetFile();
    a.TryNext();
    b.WarnDuplicatePONumbers = 1;
    a.Update();
  }
  newPO({});
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    drv.answer(1);
    f.type("?POM:DefaultJob", "9000");
    EXPECT_TRUE(showed("Job is Closed"));
    EXPECT_EQ(f.text("?POM:DefaultJob"), "");
    drv.answer(1);   // "Duplicate PO Number Warning": Yes, re-enter
    f.type("?POM:PONumber", "1000");
    EXPECT_EQ(f.text("?POM:PONumber"), "");
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePOMaster();
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
}

// A PO number typed: the same number as another PO's is warned of only when the company asks for
// it (Yes empties the number to type again, No keeps it); a number written with leading zeros is
// read as the number; one that is not one number is refused and kept to be mended.
TEST_F(Windows, APONumberTypedIsReadWarnedOfOrRefused) {
  newPO({});   // PO 1000
  struct Row {
    const char* what;
    uint8_t warn;          // the company's "warn of duplicate PO numbers"
    const char* typed;
    int answer;            // to the message shown, 0: none shown, -1: Enter
    const char* title;     // the message shown, "" none
    const char* shown;     // the number afterwards
    bool ok;               // OK pressed then: refused, said beside the number (no message), nothing saved
  } rows[] = {
      {"another PO's number, warned, re-entered", 1, "1000", 1, "Duplicate PO Number Warning", "", false},
      {"another PO's number, warned, kept", 1, "1000", 2, "Duplicate PO Number Warning", "1000", false},
      {"another PO's number, warned, Enter re-enters", 1, "1000", -1, "Duplicate PO Number Warning", "", false},
      {"with leading zeros, warned", 1, "01000", 2, "Duplicate PO Number Warning", "1000", false},
      {"a new number, warned of nothing", 1, "2000", 0, "", "2000", false},
      {"another PO's number, not warned", 0, "1000", 0, "", "1000", false},
      {"not one number", 1, "1.5", 1, "PO Number", "1.5", false},
      {"left blank, OK refused", 1, "", 0, "", "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    setSystems([&](SystemsRecord& s) { s.WarnDuplicatePONumbers = r.warn; });
    const size_t before = drv.shown().size();
    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      if (r.answer > 0) drv.answer(r.answer);
      if (r.answer < 0) drv.answerEnter();
      f.type("?POM:PONumber", r.typed);
      EXPECT_EQ(f.text("?POM:PONumber"), r.shown);
      if (r.ok) {
        f.press("?OK");
        EXPECT_NE(f.note("?POM:PONumber").find("Type the PO number"), std::string::npos) << f.note("?POM:PONumber");
        EXPECT_TRUE(f.open()) << "the form stays open on the number";
      }
      f.press("?Cancel");
    });
    ui::GlobalRequest = ui::InsertRecord;
    UpdatePOMaster();
    std::string titles;
    for (size_t i = before; i < drv.shown().size(); ++i)
      if (drv.shown()[i].rfind("message|", 0) == 0) titles += drv.shown()[i].substr(8, drv.shown()[i].find('|', 8) - 8) + ";";
    EXPECT_EQ(titles, *r.title ? std::string(r.title) + ";" : std::string());
  }
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
}

// The PO's default job, typed or chosen from the job list by its button: a job on file or named by a
// part of its name is taken; one not on file opens the list, and the list closed keeps no job not on
// file; a short id is kept as typed, not filled out to a job's id.  The job taken shows its important
// notes once; a job without a purchase tax rate leaves the Taxable box as it was.
TEST_F(Windows, ADefaultJobIsTypedOrChosenFromTheJobList) {
  JCHeaderRecord yard;
  yard.JobID = "3000000000";
  yard.JobName = "Yard";
  yard.Active = 1;
  put("JCHeader", yard);
  note("JCHeader", "", "1002", 4, "Gate code");   // reminded of when the job is taken
  struct Row {
    const char* what;
    const char* typed;     // typed into the default job first ("" nothing)
    bool button;           // then the list opened by its button
    int listRow;           // the list that opens: 1 the job shown chosen, -1 closed, 0 none opens
    const char* shown;
    int notes;             // the job's important notes shown, times
  } rows[] = {
      {"a job on file", "1002", false, 0, "1002", 1},
      {"a part of one job's name", "job 1002", false, 0, "1002", 1},
      {"a job not on file, chosen from the list", "9999", false, 1, "1002", 1},
      {"a job not on file, the list closed", "9999", false, -1, "", 0},
      {"a short id, the list closed", "30", false, -1, "", 0},
      {"a blank", " ", false, 0, "", 0},
      {"the button, a job chosen", "", true, 1, "1001", 0},
      {"the button, the list closed on a job on file", "1002", true, -1, "1002", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    bool listed = false;
    const int notesBefore = count("Important Job Note");
    insertPO([&](ui::Screen& f) {
      f.check("?POM:Taxable", false);
      if (r.notes) drv.answer(1);
      if (r.listRow)
        drv.onOpen("Select a Job", [&](ui::Screen& list) {
          listed = true;
          if (r.listRow < 0) {
            list.close();
            return;
          }
          // the row of the job, as the user reads the list
          const auto shown = list.rows("?Browse:1");
          int at = 0;
          for (size_t i = 0; i < shown.size() && !at; ++i)
            if (!shown[i].empty() && shown[i][0] == r.shown) at = int(i) + 1;
          ASSERT_NE(at, 0) << r.shown << " is not listed";
          list.select("?Browse:1", at).press("?Select");
        });
      if (*r.typed) f.type("?POM:DefaultJob", r.typed);
      if (r.button) f.press("?LookupDefaultJob");
      EXPECT_EQ(f.text("?POM:DefaultJob"), r.shown);
      EXPECT_EQ(f.control("?POM:Taxable").binding().get(), "0") << "the jobs have no purchase tax rate";
      f.press("?Cancel");
    });
    EXPECT_EQ(listed, r.listRow != 0);
    EXPECT_EQ(count("Important Job Note") - notesBefore, r.notes);
  }
  EXPECT_TRUE(all<POMasterRecord>("POMaster").empty());
}

TEST_F(Windows, AJobLineOverBudgetIsWarnedOf) {
  setSystems([](SystemsRecord& s) { s.POBudgetWarning = 1; });
  newPO({jobLine("1001", "010100L", "8", 100)});   // 800.00 of the budget of 1,000.00 committed
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Job");   // the company names no default type
      l.type("?POD:JobID", "1001");
      l.type("?POD:CostCode", "010100L");
      l.type("?POD:Description", "Forms");
      l.type("?Quantity", "3");
      l.type("?UnitPrice", "100");
      drv.onOpen("Over Budget!", [&](ui::Screen& w) {
        EXPECT_NE(w.text("?Committed").find("800.00"), std::string::npos) << w.text("?Committed");
        EXPECT_NE(w.text("?Total").find("1,100.00"), std::string::npos) << w.text("?Total");
        w.press("?Cancel");
      });
      l.press("?OK");
      ASSERT_TRUE(l.open()) << "Cancel in the warning sends the user back to the line";
      l.type("?Quantity", "2");
      l.press("?OK");   // 1,000.00 is within the budget
      EXPECT_FALSE(l.open());
    });
    f.press("?Insert");
    // the line taken as changed after the warning: 2 at 100.00
    EXPECT_EQ(f.cell("?Lines", 1, 5), "200.00");
    f.press("?OK");
  });
  po_ui::MOD().Reinsert = 0;
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePOMaster();
  EXPECT_EQ(stored().committed["1001/010100L"], dec("1000"));
}

TEST_F(Windows, NotesOfAStoredPO) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  ASSERT_TRUE(po::readPO(id, POM));
  drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
    EXPECT_EQ(f.control("?NotesTab").weight(), 400);
    EXPECT_EQ(f.control("?LineTab").weight(), 700) << "the PO has a line";
    drv.onOpen("Purchase Order Note", [&](ui::Screen& n) {
      n.type("?Heading", "Call");
      // a note without its text is refused: the dialog stays on the text
      for (const char* blank : {"", "   "}) {
        n.type("?Note", blank);
        n.press("?OK");
        ASSERT_TRUE(n.open()) << "\"" << blank << "\"";
        EXPECT_EQ(n.control("?Note").window().focused(), &n.control("?Note"));
      }
      n.type("?Note", "Deliver to the north gate");
      n.press("?OK");
    });
    f.press("?AddNote");
    EXPECT_EQ(f.rows("?Notes").size(), 1u);
    EXPECT_EQ(f.control("?NotesTab").weight(), 700) << "a tab with rows shows its caption in bold";
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOMaster();
  ASSERT_EQ(po::notesOf(id).size(), 1u);
  EXPECT_EQ(po::notesOf(id)[0].Note.str(), "Deliver to the north gate");
  ASSERT_TRUE(po::deletePO(id));
  EXPECT_TRUE(all<NotesRecord>("Notes").empty()) << "a PO's notes go with it";
}

TEST_F(Windows, ShipToAndRepricingFromTheVendor) {
  INVendorRecord price;
  price.ItemID = "BOLT";
  price.VendorID = 7;
  price.Price = dec("2.5");
  price.UnitName = "EA";
  price.VendorCatalogID = "B-100";
  put("INVendor", price);
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Inventory");
      l.type("?POD:ItemID", "BOLT");
      l.type("?Quantity", "4");
      l.type("?UnitPrice", "9");
      l.press("?OK");
    });
    f.press("?Insert");
    EXPECT_FALSE(showed("Save Unit Price?")) << "no vendor yet";
    drv.answer(1);   // "Confirm Price Change": Yes
    f.type("?EnteredVendor", "7");
    EXPECT_TRUE(showed("Confirm Price Change"));
    EXPECT_NE(f.cell("?Lines", 1, 5).find("10.00"), std::string::npos) << f.cell("?Lines", 1, 5);
    f.choose("?POM:ShipToType", "Vendor");
    EXPECT_FALSE(f.hidden("?POM:ShipToVendor"));
    f.type("?POM:ShipToVendor", "7");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Acme Supply");
    f.press("?OK");
  });
  po_ui::MOD().Reinsert = 0;
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePOMaster();
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].VendorCatalogID.str(), "B-100");
  EXPECT_EQ(Decimal(lines[0].TotalAmount), dec("10"));
  EXPECT_EQ(stored().onOrder["BOLT"], dec("4"));

  // a new price typed for the vendor goes to its price record when the user agrees
  POM = all<POMasterRecord>("POMaster")[0];
  drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
    drv.onOpen("Changing Purchase Order Detail", [&](ui::Screen& l) {
      l.type("?UnitPrice", "3");
      drv.answer(1).answer(1);   // "Save Unit Price?": Yes; "Success"
      l.press("?OK");
    });
    f.select("?Lines", 1);
    f.press("?Change");
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOMaster();
  EXPECT_TRUE(showed("Save Unit Price?"));
  EXPECT_EQ(Decimal(all<INVendorRecord>("INVendor")[0].Price), dec("3"));
  EXPECT_EQ(Decimal(all<PODetailRecord>("PODetail")[0].TotalAmount), dec("12"));
}

TEST_F(Windows, TheOlderFormTotalsItsShipping) {
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "G/L Account");
      l.type("?POD:Account", "5000");
      l.type("?POD:Description", "Lumber");
      l.type("?Quantity", "2");
      l.type("?UnitPrice", "10");
      l.press("?OK");
    });
    f.press("?Insert");
    f.type("?POM:FreightAmount", "7.5");
    EXPECT_THROW(f.control("?POM:ShipToProvince"), std::out_of_range) << "the older form has no Project";
    f.press("?OK");
  });
  po_ui::MOD().Reinsert = 0;
  UpdatePOMasterSaved();
  auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(Decimal(heads[0].FreightAmount), dec("7.5"));
  EXPECT_EQ(Decimal(heads[0].POAmount), dec("27.5"));
  // a Project the older form does not show is kept when it saves a change
  const uint32_t id = heads[0].POID;
  change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; },
                         [](POMasterRecord& r) { r.ShipToProvince = "Mill Lane"; });
  ASSERT_TRUE(po::readPO(id, POM));
  drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
    f.type("?POM:FOB", "Yard");
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOMasterSaved();
  heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(rt::clip(heads[0].FOB.str()), "Yard");
  EXPECT_EQ(rt::clip(heads[0].ShipToProvince.str()), "Mill Lane");
}

TEST_F(Windows, APackingSlipReceivesStock) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30)});
  // the PO's tax and freight: the tax shown as it stands, both in the total
  change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; }, [](POMasterRecord& r) {
    r.TaxAmount = dec("4.80");
    r.FreightAmount = dec("7");
  });
  INLocRecord loc;
  loc.LocationID = "YARD";
  loc.Description = "Back yard";
  put("INLoc", loc);
  INBinRecord bin;
  bin.LocationID = "YARD";
  bin.BinID = "B1";
  put("INBin", bin);
  drv.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 2).rfind("Acme Supply", 0), 0u) << "the PO's vendor: " << s.cell("?Browse:1", 1, 2);
    drv.onOpen("Reconciling a Purchase Order", [&](ui::Screen& r) {
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
        EXPECT_EQ(d.text("?POD:LocationID"), "MAIN") << "the item's default location";
        EXPECT_TRUE(d.hidden("?DistributionRow"));
        d.type("?POD:LocationID", "YARD");
        EXPECT_EQ(d.text("?LocDescription"), "Back yard");
        d.type("?POD:BinID", "B1");
        d.type("?POD:QtyThisPackSlip", "3");
        d.press("?OK");
        EXPECT_EQ(shown.back(), "PO Over Reconciled") << "over-receipt refused";
        d.type("?POD:QtyThisPackSlip", "1");
        d.press("?OK");
      });
      EXPECT_NE(r.text("?POM:PreTaxAmount").find("60.00"), std::string::npos);
      auto figure = [&r](const char* eq) {
        const std::string t = rt::clip(r.text(eq));
        return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
      };
      EXPECT_EQ(figure("?POM:TaxAmount"), "4.80") << "the tax, not the freight";
      EXPECT_EQ(figure("?POM:POAmount"), "71.80") << "the subtotal with the tax and the freight";
      EXPECT_TRUE(r.hidden("?POM:DeliveryDateRow")) << "a date the company does not use";
      // "&More": the vendor's address block, its blank lines left out; the fax line ends without a
      // line break, so a contact follows after one empty line
      struct More {
        const char *address2, *phone, *fax, *contact, *text;
      } more[] = {{"Unit 4", "555-0100", "555-0101", "Pat Lee",
                   "Acme Supply|12 Mill Rd|Unit 4|Riverton, ON  K0K 1A0||Phone: 555-0100|Fax:      555-0101||Contact: Pat Lee"},
                  {"", "", "", "", "Acme Supply|12 Mill Rd|Riverton, ON  K0K 1A0||"},
                  {"", "", "555-0101", "Pat Lee", "Acme Supply|12 Mill Rd|Riverton, ON  K0K 1A0||Fax:      555-0101||Contact: Pat Lee"},
                  {"", "555-0100", "", "Pat Lee", "Acme Supply|12 Mill Rd|Riverton, ON  K0K 1A0||Phone: 555-0100|||Contact: Pat Lee"}};
      for (const More& m : more) {
        change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; }, [&](APVendorRecord& v) {
          v.Address = "12 Mill Rd";
          v.Address2 = m.address2;
          v.City = "Riverton";
          v.State = "ON";
          v.Zip = "K0K 1A0";
          v.Phone = m.phone;
          v.Fax = m.fax;
          v.Contact = m.contact;
        });
        drv.answer(1);
        r.press("?More");
        EXPECT_EQ(drv.shown().back(), std::string("message|Additional Vendor Info|") + m.text);
      }
      r.select("?Lines", 1);
      r.press("?Change");
      EXPECT_NE(r.cell("?Lines", 1, 6).find("1.00"), std::string::npos) << "this packing slip";
      EXPECT_NE(r.cell("?Lines", 1, 4).find("0.00"), std::string::npos) << "nothing invoiced shows as 0.00";
      r.press("?OK");
    });
    s.select("?Browse:1", 1);
    s.press("?Reconcile");
    s.press("?Close");
  });
  BrowsePOReconcile();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(onHand("BOLT"), dec("12"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B1"), dec("12"));
  EXPECT_EQ(stored().onOrder["BOLT"], dec("12"));
  POMasterRecord saved;
  ASSERT_TRUE(po::readPO(id, saved));
  EXPECT_EQ(Decimal(saved.POAmount), dec("71.80")) << "OK stores the total the window showed";
  // the receipt: 12 bolts, priced as the line prices them, 30.00 a box
  const auto receipts = all<INPurchRecord>("INPurch");
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(rt::Decimal(receipts[0].Quantity), dec("12"));
  EXPECT_EQ(receipts[0].UnitName.str(), "BOX");
  EXPECT_EQ(receipts[0].UnitPrice, 30.0);
  EXPECT_EQ(rt::Decimal(receipts[0].Cost), dec("30"));
}

// The line reopened while the packing slip is open shows what this slip brought, and lowering it
// takes the difference back out.
TEST_F(Windows, APackingSlipLineIsCorrectedWhileTheSlipIsOpen) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30)});
  drv.onOpen("Reconciling a Purchase Order", [&](ui::Screen& r) {
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
      d.type("?POD:QtyThisPackSlip", "2");
      d.press("?OK");
    });
    r.select("?Lines", 1).press("?Change");
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
      EXPECT_EQ(d.text("?POD:QtyThisPackSlip"), "2.0000");
      EXPECT_NE(d.text("?POD:QtyRcvdNotInvoiced").find(" 0.00"), std::string::npos) << "nothing from earlier packing slips";
      d.type("?POD:QtyThisPackSlip", "1.5");
      d.press("?OK");
    });
    r.select("?Lines", 1).press("?Change");
    EXPECT_NE(r.cell("?Lines", 1, 6).find("1.50"), std::string::npos) << "this packing slip";
    r.press("?OK");
  });
  POM.POID = id;
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOReconcile();
  EXPECT_EQ(onHand("BOLT"), dec("18"));
  EXPECT_EQ(stored().onOrder["BOLT"], dec("6"));
  EXPECT_EQ(stored(), expected());
  // The close box keeps what was received but leaves the PO's header unwritten; OK writes it.
  auto headerRevision = [id] {
    db::Buffer<POMasterRecord> b("POMaster");
    db::Access<POMasterRecord> a(b);
    a.Open();
    b.POID = id;
    EXPECT_EQ(a.Fetch(POMasterRecord::KeyPOID), db::Level::Benign);
    return b.revision();
  };
  for (const bool ok : {false, true}) {
    int64_t before = 0;
    drv.onOpen("Reconciling a Purchase Order", [&](ui::Screen& r) {
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
        d.type("?POD:QtyThisPackSlip", "0.25");
        d.press("?OK");
      });
      r.select("?Lines", 1).press("?Change");
      before = headerRevision();   // the receipt is stored
      ok ? r.press("?OK") : r.close();
    });
    POM.POID = id;
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePOReconcile();
    EXPECT_EQ(ui::GlobalResponse, ok ? ui::RequestCompleted : ui::RequestCancelled) << ok;
    EXPECT_EQ(headerRevision() != before, ok) << (ok ? "OK stores the header" : "the close box stores nothing of the header");
  }
  EXPECT_EQ(onHand("BOLT"), dec("24")) << "each packing slip's receipt is kept";
}

// Opened to look only, the lists and forms of the packing slip change nothing; the line form takes
// no insert or delete request.
TEST_F(Windows, APackingSlipOpenedToLookOnly) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30)});
  newPO({itemLine("BOLT", "1", "12", 30)});
  POMasterRecord named = header();
  named.PONumber = "PO-ABC";
  std::vector<PODetailRecord> lines{itemLine("BOLT", "1", "12", 30)};
  ASSERT_TRUE(po::savePO(named, lines, true, 0).ok);
  drv.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) {
    s.keys("?Browse:1", "po");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 3), "PO-ABC") << "located whatever the case";
    EXPECT_EQ(s.text("?POLocator"), "po");
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "1000");
    s.header("?Browse:1", 3);
    s.header("?Browse:1", 3);
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "PO-ABC") << "the PO numbers sorted by their header, downwards";
    s.select("?Browse:1", 1);
    s.press("?Reconcile");
    s.press("?Close");
  });
  ui::GlobalRequest = ui::ViewRecord;
  BrowsePOReconcile();
  drv.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) { s.press("?Close"); });
  ui::GlobalRequest = ui::SelectRecord;
  BrowsePOReconcile();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << "Close of a lookup answers cancelled";

  // a subtotal out of step with the lines shows whether OK wrote the header's totals
  auto subtotal = [id](const char* value) {
    change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; },
                           [value](POMasterRecord& r) { r.PreTaxAmount = dec(value); });
  };
  subtotal("50");
  drv.onOpen("View Record", [&](ui::Screen& r) {
    r.select("?Lines", 1);
    r.press("?Change");   // opens nothing
    r.press("?OK");
  });
  POM.POID = id;
  ui::GlobalRequest = ui::ViewRecord;
  UpdatePOReconcile();
  POMasterRecord looked;
  ASSERT_TRUE(po::readPO(id, looked));
  EXPECT_EQ(Decimal(looked.PreTaxAmount), dec("50")) << "OK of a PO opened to look writes nothing";
  subtotal("60");

  POD = po::linesOf(id)[0];
  for (int req : {ui::InsertRecord, ui::DeleteRecord}) {
    drv.answer(1);
    ui::GlobalRequest = uint8_t(req);
    ReconcilePODetail1();
    EXPECT_EQ(shown.back(), "Invalid Request");
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  }
  EXPECT_EQ(onHand("BOLT"), dec("0"));
}

// A line charged to a job shows where; a serial-numbered item takes one serial number for one unit.
TEST_F(Windows, TheReceivingFormShowsTheChargeAndTheSerialNumbers) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "2", 50), itemLine("PIPE", "2", "2", 40)});
  const auto lines = po::linesOf(id);
  EQHeaderRecord loader;
  loader.EquipmentID = "EQ1";
  loader.Description = "Loader";
  put("EQHeader", loader);
  EQCodeRecord fuel;
  fuel.CategoryID = "FUEL";
  fuel.Description = "Fuel";
  put("EQCode", fuel);
  // where a line is charged: both texts blank when its account, budget line or cost category is not on file
  auto charged = [](const char* type, const char* id, const char* code) {
    PODetailRecord l;
    l.DetailType = type;
    if (std::string(type) == "Job") {
      l.JobID = id;
      l.CostCode = code;
    } else if (std::string(type) == "Equipment") {
      l.EquipmentID = id;
      l.CostCategory = code;
    } else {
      l.Account = id;
    }
    l.QtyOrdered = dec("1");
    return l;
  };
  const struct {
    PODetailRecord line;
    const char *first, *second;
  } charges[] = {
      {lines[0], "Job 1001 (Job 1001)", "Cost Code 010100L ("},
      {charged("Job", "1001", "999999L"), "", ""},
      {charged("G/L Account", "5000", ""), "Account 5000 (Materials)", ""},
      {charged("G/L Account", "5999", ""), "", ""},
      {charged("Equipment", "EQ1", "FUEL"), "Equipment EQ1 (Loader)", "Cost Category FUEL (Fuel)"},
      {charged("Equipment", "EQ1", "OIL"), "", ""},
  };
  for (const auto& c : charges) {
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
      EXPECT_EQ(d.text("?Distribution1"), c.first);
      EXPECT_EQ(d.text("?Distribution2").rfind(c.second, 0), 0u) << d.text("?Distribution2");
      EXPECT_EQ(d.text("?Distribution2").empty(), !*c.second) << d.text("?Distribution2");
      EXPECT_FALSE(d.hidden("?DistributionRow"));
      EXPECT_TRUE(d.hidden("?LocationRow"));
      EXPECT_TRUE(d.hidden("?SerialGroup")) << "a line not of stock takes no serial numbers";
      d.press("?Cancel");
    });
    POD = c.line;
    ui::GlobalRequest = ui::ChangeRecord;
    ReconcilePODetail1();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << c.first;
  }

  // more units than one take a list; an empty entry adds nothing; back to one unit, the first listed
  // number stays in the entry and the list is emptied
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
    d.type("?POD:QtyThisPackSlip", "2");
    EXPECT_FALSE(d.hidden("?SerialList")) << "two units, a list of serial numbers";
    d.press("?AddSerial");
    EXPECT_TRUE(d.rows("?SerialList").empty()) << "nothing typed, nothing added";
    d.type("?LOC:SerialNo", "x-1").press("?ChangeSerial");
    EXPECT_TRUE(d.rows("?SerialList").empty()) << "nothing listed, nothing changed";
    d.type("?LOC:SerialNo", "a-1").press("?AddSerial");
    d.type("?LOC:SerialNo", "a-2").press("?AddSerial");
    ASSERT_EQ(d.rows("?SerialList").size(), 2u);
    d.type("?POD:QtyThisPackSlip", "3");
    EXPECT_EQ(d.rows("?SerialList").size(), 2u) << "more units keep the numbers listed";
    d.select("?SerialList", 2);
    d.type("?POD:QtyThisPackSlip", "1");
    EXPECT_TRUE(d.hidden("?SerialList"));
    EXPECT_EQ(d.text("?LOC:SerialNo"), "A-2") << "the highlighted number stays in the entry";
    d.type("?POD:QtyThisPackSlip", "2");
    EXPECT_TRUE(d.rows("?SerialList").empty()) << "the list was emptied";
    d.press("?Cancel");
  });
  POD = lines[1];
  ui::GlobalRequest = ui::ChangeRecord;
  ReconcilePODetail1();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  // with the entry left blank, the first number listed goes into it
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
    d.type("?POD:QtyThisPackSlip", "2");
    d.type("?LOC:SerialNo", "b-1").press("?AddSerial");
    d.type("?LOC:SerialNo", "b-2").press("?AddSerial");
    d.type("?LOC:SerialNo", "");
    d.type("?POD:QtyThisPackSlip", "1");
    EXPECT_EQ(d.text("?LOC:SerialNo"), "B-1");
    d.press("?Cancel");
  });
  POD = lines[1];
  ui::GlobalRequest = ui::ChangeRecord;
  ReconcilePODetail1();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);

  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
    d.type("?POD:QtyThisPackSlip", "1");
    EXPECT_TRUE(d.hidden("?SerialList")) << "one unit, one serial number entry";
    EXPECT_FALSE(d.hidden("?LOC:SerialNo"));
    d.press("?OK");
    EXPECT_EQ(shown.back(), "No Serial Number");
    d.type("?LOC:SerialNo", "sn-1");
    d.press("?OK");
  });
  POD = lines[1];
  ui::GlobalRequest = ui::ChangeRecord;
  ReconcilePODetail1();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto serials = all<INSerialRecord>("INSerial");
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(serials[0].SerialNo.str(), "SN-1");
  EXPECT_EQ(onHand("PIPE"), dec("1"));

  // reopened while the slip is open: one unit more than the slip brought takes one entry
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
    EXPECT_TRUE(d.hidden("?SerialList")) << "nothing more yet";
    d.type("?POD:QtyThisPackSlip", "2");
    EXPECT_TRUE(d.hidden("?SerialList")) << "one unit more, one serial number entry";
    EXPECT_FALSE(d.hidden("?LOC:SerialNo"));
    d.type("?LOC:SerialNo", "sn-2");
    d.press("?OK");
  });
  POD = po::linesOf(id)[1];
  POD.QtyThisPackSlip = dec("1");
  ui::GlobalRequest = ui::ChangeRecord;
  ReconcilePODetail1();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(all<INSerialRecord>("INSerial").size(), 2u);
  EXPECT_EQ(onHand("PIPE"), dec("2"));
}

// A location or area typed that is not on file opens its list: without a choice the typed one
// stays to be corrected; the one chosen is where the stock goes, the area one of the location's own.
TEST_F(Windows, ALocationOrAreaNotOnFileIsChosenFromItsList) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30)});
  uint32_t record = 100;
  for (const char* where : {"YARD|B1", "YARD|B2", "MAIN|B2"}) {
    const std::string w(where);
    INBinRecord bin;
    bin.LocationID = w.substr(0, 4);
    bin.BinID = w.substr(5);
    bin.RecordID = ++record;
    put("INBin", bin);
  }
  INLocRecord yard;
  yard.LocationID = "YARD";
  yard.Description = "Back yard";
  put("INLoc", yard);
  auto pick = [](ui::Screen& list, const std::string& id) {
    const auto rows = list.rows("?Browse:1");
    for (size_t i = 0; i < rows.size(); ++i)
      if (rt::clip(rows[i][0]) == id) list.select("?Browse:1", int(i + 1));
    list.press("?Select");
  };
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
    drv.onOpen("Select a Location", [](ui::Screen& l) { l.press("?Close"); });
    d.type("?POD:LocationID", "nope");
    EXPECT_EQ(d.text("?POD:LocationID"), "NOPE") << "no choice: the typed location stays";
    drv.onOpen("Select a Location", [&](ui::Screen& l) { pick(l, "YARD"); });
    d.type("?POD:LocationID", "nope2");
    EXPECT_EQ(d.text("?POD:LocationID"), "YARD");
    EXPECT_EQ(d.text("?LocDescription"), "Back yard");
    drv.onOpen("Select an Area", [&](ui::Screen& b) {
      std::vector<std::string> areas;
      for (const auto& r : b.rows("?Browse:1")) areas.push_back(rt::clip(r[0]));
      EXPECT_EQ(areas, (std::vector<std::string>{"B1", "B2"})) << "the areas of the location";
      pick(b, "B2");
    });
    d.type("?POD:BinID", "nope");
    EXPECT_EQ(d.text("?POD:BinID"), "B2");
    d.type("?POD:QtyThisPackSlip", "1");
    d.press("?OK");
  });
  POD = po::linesOf(id)[0];
  ui::GlobalRequest = ui::ChangeRecord;
  ReconcilePODetail1();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(binStock("BOLT", "YARD", "B2"), dec("12"));
  EXPECT_EQ(binStock("BOLT", "MAIN", "B2"), dec("0"));
}

// A line received goes to its own location and area, or the item's default for what it leaves
// blank; a quantity below zero is refused and nothing is received; a line lowered to nothing on
// the packing slip that brought it gives the stock back.
TEST_F(Windows, TheReceivedQuantityAndWhereTheStockGoes) {
  const struct {
    const char *what, *location, *bin, *before, *typed, *refusal, *goesTo, *goesToBin, *received;
  } cases[] = {
      {"the line's location, the item's area", "YARD", "", "", "1", "", "YARD", "A1", "12"},
      {"the line's location and area", "YARD", "B1", "", "1", "", "YARD", "B1", "12"},
      {"the item's location and area", "", "", "", "1", "", "MAIN", "A1", "12"},
      {"below zero", "", "", "", "-1", "Invalid Quantity", "MAIN", "A1", "0"},
      {"lowered to nothing", "", "", "1", "0", "", "MAIN", "A1", "0"},
      // what an earlier packing slip brought is not taken back by this one's quantity below zero
      {"below zero after an earlier slip", "", "", "1 earlier", "-1", "Invalid Quantity", "MAIN", "A1", "12"},
  };
  for (const auto& c : cases) {
    PODetailRecord line = itemLine("BOLT", "2", "24", 30);
    line.LocationID = c.location;
    line.BinID = c.bin;
    const uint32_t id = newPO({line});
    const Decimal held = binStock("BOLT", c.goesTo, c.goesToBin), onHandBefore = onHand("BOLT");
    auto receive = [&](const char* before, const char* typed, const char* refusal) {
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
        EXPECT_TRUE(d.hidden("?SerialGroup")) << "an item without serial numbers";
        EXPECT_EQ(d.text("?POD:QtyInvoiced").find("2.00"), std::string::npos) << "nothing invoiced of the 2 ordered";
        const size_t told = drv.shown().size();
        d.type("?POD:QtyThisPackSlip", typed);
        if (*refusal) drv.answer(1);
        d.press("?OK");
        if (*refusal) {
          ASSERT_EQ(drv.shown().size(), told + 1) << c.what;
          EXPECT_EQ(drv.shown().back().rfind(std::string("message|") + refusal + "|", 0), 0u) << drv.shown().back();
          d.press("?Cancel");
        } else {
          EXPECT_EQ(drv.shown().size(), told) << c.what;
        }
      });
      POD = po::linesOf(id)[0];
      POD.QtyThisPackSlip = dec(before);
      ui::GlobalRequest = ui::ChangeRecord;
      ReconcilePODetail1();
      EXPECT_EQ(ui::GlobalResponse, *refusal ? ui::RequestCancelled : ui::RequestCompleted) << c.what;
    };
    const std::string before = std::string(c.before).substr(0, std::string(c.before).find(' '));
    const bool thisSlip = std::string(c.before).find("earlier") == std::string::npos;
    if (!before.empty()) receive("0", before.c_str(), "");
    receive(thisSlip && !before.empty() ? before.c_str() : "0", c.typed, c.refusal);
    EXPECT_EQ(binStock("BOLT", c.goesTo, c.goesToBin) - held, dec(c.received)) << c.what;
    EXPECT_EQ(onHand("BOLT") - onHandBefore, dec(c.received)) << c.what;
  }
  EXPECT_EQ(stored(), expected());
}

// What this packing slip brought is counted on the line received, not on the PO's other lines,
// whatever they brought on earlier slips; a text line is not received.
TEST_F(Windows, ThisPackSlipCountsOnlyTheLineReceived) {
  PODetailRecord text;
  text.TextFlag = 1;
  text.Description = "Deliver to the back gate";
  PODetailRecord first = itemLine("BOLT", "2", "24", 30);
  first.Description = "Anchor bolts, hot-dip galvanised, 5/8 x 10";   // longer than half the column's room
  const uint32_t id = newPO({first, itemLine("BOLT", "3", "36", 30), text});
  // an earlier packing slip brought one box of the second line
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
    d.type("?POD:QtyThisPackSlip", "1");
    d.press("?OK");
  });
  POD = po::linesOf(id)[1];
  ui::GlobalRequest = ui::ChangeRecord;
  ReconcilePODetail1();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);

  drv.onOpen("Reconciling a Purchase Order", [&](ui::Screen& r) {
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
      d.type("?POD:QtyThisPackSlip", "2");
      d.press("?OK");
    });
    r.select("?Lines", 1).press("?Change");
    const size_t opened = drv.opened().size();
    r.select("?Lines", 3).press("?Change");
    EXPECT_EQ(drv.opened().size(), opened) << "a text line opens nothing";
    const struct {
      int row;
      const char *prior, *thisSlip;
    } rows[] = {{1, "0.00", "2.00"}, {2, "1.00", "0.00"}};
    auto figure = [&r](int row, int column) {
      const std::string t = r.cell("?Lines", row, column);
      const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
      return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    EXPECT_EQ(figure(1, 2), "Anchor bolts, hot-dip galvanised, 5/8 x 10");
    for (const auto& row : rows) {
      EXPECT_EQ(figure(row.row, 5), row.prior) << row.row;
      EXPECT_EQ(figure(row.row, 6), row.thisSlip) << row.row;
    }
    r.press("?OK");
  });
  POM.POID = id;
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOReconcile();
  EXPECT_EQ(onHand("BOLT"), dec("36"));
  EXPECT_EQ(stored(), expected());
}

}  // namespace
