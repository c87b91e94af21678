// The PO lists' tagging, deletion around POs that invoices are reconciling, their menus, and what
// the sortable list says differently.
#include <algorithm>

#include "company_builder.h"
#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"

using namespace po_test;

namespace {

class Lists : public Windows {
 protected:
  // An invoice still in a batch reconciles the PO: entered against its first line through trade
  // entry, billing one of it at its price, and not posted.
  void reconcileInBatch(uint32_t poid) { twk_test::CompanyBuilder().reconcileInBatch(poid, 7); }
  bool said(const std::string& text) const {
    const auto& all = drv.shown();
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  int tagIcon(ui::Screen& s, int row) { return s.browse("?Browse:1").rows()[std::size_t(row - 1)].cells[0].icon; }
};

TEST_F(Lists, TagsByTheFirstColumnAndDeletesAllButThePOInUse) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t inUse = newPO({jobLine("1002", "010100L", "2", 10)});
  newPO({jobLine("1001", "020200M", "3", 10)});
  reconcileInBatch(inUse);
  // a header left with id 0 goes before a PO is added
  POMasterRecord stray;
  stray.POID = 0;
  stray.PONumber = "STRAY";
  put("POMaster", stray);
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    for (const char* eq : {"?LegendPartialSlip", "?LegendFullSlip", "?LegendPartialInvoice", "?LegendFullInvoice"})
      EXPECT_FALSE(s.hidden(eq)) << eq;
    EXPECT_EQ(s.text("?LegendPartialSlip"), "Partial with Packing Slip");
    EXPECT_EQ(s.text("?LegendFullInvoice"), "Full with Invoice");
    EXPECT_EQ(s.text("?LegendCaption"), "Reconciliation|Status Icons:");
    const int rows = int(s.rows("?Browse:1").size());
    ASSERT_EQ(rows, 4);
    EXPECT_EQ(tagIcon(s, 2), 4);
    s.click("?Browse:1", 3, 16);   // the tag cell of the first PO row
    const int first = s.browse("?Browse:1").selected();
    EXPECT_EQ(tagIcon(s, first), 5) << "a click on the tag cell tags";
    s.press("?TagAll");
    for (int r = 1; r <= rows; ++r) EXPECT_EQ(tagIcon(s, r), 5);

    // Cancel asks nothing more and deletes nothing
    drv.answer(3);   // "Delete Which Purchase Orders?": Cancel
    s.press("?Delete");
    EXPECT_FALSE(showed("Confirm Delete"));
    EXPECT_EQ(int(s.rows("?Browse:1").size()), rows);
    // No to the confirmation deletes nothing, highlighted or tagged
    for (int which : {1, 2}) {
      drv.answer(which);   // "Delete Which Purchase Orders?": Highlighted, Tagged
      drv.answer(2);       // "Confirm Delete": No
      s.press("?Delete");
      EXPECT_EQ(int(s.rows("?Browse:1").size()), rows) << which;
    }
    drv.answer(2);   // "Delete Which Purchase Orders?": Tagged
    drv.answer(1);   // "Confirm Delete": Yes
    drv.answer(1);   // "Purchase Order Cannot Be Deleted": OK
    s.press("?Delete");
    EXPECT_TRUE(showed("Purchase Order Cannot Be Deleted"));
    EXPECT_TRUE(said("Purchase Order #1001 is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be deleted"));
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u) << "the PO in use stays";
    EXPECT_EQ(s.cell("?Browse:1", 1, 4), "1001");

    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOMaster();
  const auto left = all<POMasterRecord>("POMaster");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].POID, inUse);
  EXPECT_EQ(stored(), expected());
  EXPECT_EQ(stored().committed["1002/010100L"], dec("20"));
  EXPECT_EQ(stored().committed["1001/010100L"], dec("0"));
}

TEST_F(Lists, MenusOfTheListAndOfGeneratePOs) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.answerMenu(1);              // "SendTo"
    drv.answer("&Clipboard");
    s.click("?Browse:1", 60, 16, ui::MouseRight);
    EXPECT_TRUE(said("popup|SendTo"));
    EXPECT_NE(ui::clipboard().find("Acme Supply"), std::string::npos) << "the list went to the clipboard";

    drv.answerMenu(2);   // "Print Report Directly to Default Printer"
    drv.answer(std::string("&Cancel"));   // "Select Printing Preference": nothing printed
    s.click("?Print", 4, 4, ui::MouseRight);
    EXPECT_TRUE(said("popup|[~preview.ico]&Preview the Report to Screen|[~print.ico]Print Report Directly to Default Printer|[~cross.ico]Cancel"));
    EXPECT_TRUE(showed("Select Printing Preference"));
    EXPECT_EQ(GLO.PrintPreview, 1) << "printing directly holds for one run";
    s.press("?Close");
  });
  BrowsePOMaster();
}

// The sortable list prints its tagged POs each once, in the order its rows show them.
TEST_F(Lists, TheSortableListPrintsItsTaggedPOsInItsOwnOrder) {
  const uint32_t small = newPO({jobLine("1001", "010100L", "1", 10)});   // 10.00
  const uint32_t large = newPO({jobLine("1002", "010100L", "5", 10)});   // 50.00
  newPO({jobLine("1001", "020200M", "2", 10)});                          // not tagged
  std::vector<uint32_t> printed;
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.header("?Browse:1", 9, 0);   // "Amount[+]"
    s.header("?Browse:1", 9, 0);   // "Amount[-]": the larger PO first
    for (uint32_t id : {small, large}) {
      POMasterRecord h;
      ASSERT_TRUE(po::readPO(id, h));
      for (int r = 1; r <= int(s.rows("?Browse:1").size()); ++r)
        if (s.cell("?Browse:1", r, 4) == rt::clip(h.PONumber.str())) s.select("?Browse:1", r).press("?Tag");
    }
    drv.answer(std::string("&Tagged"));   // "Select Printing Preference"
    for (int n = 0; n < 2; ++n) {
      drv.onOpen("Generating Report", [&](ui::Screen&) { printed.push_back(uint32_t(rt::Decimal(DecimalVariable).toDouble())); });
      drv.answer(std::string("Close"));   // the preview, closed
    }
    s.press("?Print");
    s.press("?Close");
  });
  BrowsePOMasterNew();
  EXPECT_EQ(printed, (std::vector<uint32_t>{large, small}));
}

TEST_F(Lists, TheSortableListBreaksItsMessagesAndNamesUnknownVendors) {
  const uint32_t inUse = newPO({jobLine("1001", "010100L", "1", 10)});
  reconcileInBatch(inUse);
  POMasterRecord h = header(99);   // a vendor not on file
  std::vector<PODetailRecord> lines{jobLine("1002", "010100L", "1", 10)};
  h.POAmount = Decimal(lines[0].TotalAmount);
  ASSERT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?TagAll"), "Tag &All");
    EXPECT_EQ(s.text("?UntagAll"), "&Untag All");
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    EXPECT_EQ(s.cell("?Browse:1", 2, 6), "Unknown Vendor");
    EXPECT_EQ(s.cell("?Browse:1", 1, 6), "Acme Supply");

    s.select("?Browse:1", 1);
    drv.answer(1);   // "Purchase Order Being Reconciled": OK
    drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
      EXPECT_TRUE(f.disabled("?OK")) << "viewed only";
      f.press("?Cancel");
    });
    s.press("?Change");
    EXPECT_TRUE(said("This Purchase Order is currently being reconciled by an |unposted A/P Invoice.  The Purchase Order can be viewed, |"));

    s.select("?Browse:1", 1);
    drv.answer(1);   // "Confirm Delete": Yes
    drv.answer(1);   // "Purchase Order Being Reconciled": OK
    s.press("?Delete");
    EXPECT_TRUE(said("Are you sure you want to delete the highlighted |Purchase Order?"));
    EXPECT_TRUE(said("This Purchase Order is currently being reconciled |by an unposted A/P Invoice.  The Purchase Order |cannot be deleted"));
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?Close");
  });
  BrowsePOMasterNew();
  EXPECT_EQ(stored(), expected());
}

// Without job cost both PO lists hide the Job column (width 0), the sortable list giving its room to
// the vendor name; with job cost it is shown. Either way every column, Remaining last,
// shows whole in the window as it opens.
TEST_F(Lists, WithoutJobCostTheJobColumnIsHidden) {
  // more orders than the list shows at once: its scroll bar takes room from the columns
  for (int i = 0; i < 30; ++i) newPO({jobLine("1001", "010100L", "1", 8250.75 + i * 1000)});
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false, true); }
  } restore;
  for (const bool jobCost : {true, false}) {
    twk_test::setCompanyModes(false, jobCost);
    for (const bool sortable : {false, true}) {
      SCOPED_TRACE(std::string(jobCost ? "job cost" : "no job cost") + (sortable ? ", sortable" : ", plain"));
      drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
        ui::Browse& b = s.browse("?Browse:1");
        EXPECT_EQ(b.headerText(8), "Job");
        if (jobCost) {
          EXPECT_GT(b.columnWidth(8), 0);
        } else {
          EXPECT_EQ(b.columnWidth(8), 0) << "the Job column is hidden";
          if (sortable) {
            EXPECT_GE(b.columnWidth(6), 125 + 54) << "the vendor name takes the job's room";
          }
        }
        EXPECT_TRUE(b.columnsFit());
        for (const auto& p : s.problems()) ADD_FAILURE() << p;
        s.press("?Close");
      });
      if (sortable) {
        BrowsePOMasterNew();
      } else {
        BrowsePOMaster();
      }
    }
  }
}

// With window positions kept, the list opens with the user's column widths, "Reset column widths"
// gives back the designed ones, and the widths at closing are kept for the user.
TEST_F(Lists, TheUsersColumnWidthsAreKept) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  PreserveWindowLocations = 1;
  LBFmtRecord f;
  f.UserID = UserID.str();
  f.ListBox = "BrowsePOMaster";
  f.Format = "10,10,10,99,27,125,41,54,52,88";
  put("LBFmt", f);
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    EXPECT_EQ(s.browse("?Browse:1").columnWidth(4), 99) << "the user's width";
    EXPECT_FALSE(s.hidden("?ResetList"));
    s.press("?ResetList");
    EXPECT_EQ(s.browse("?Browse:1").columnWidth(4), 80) << "the designed width";
    s.press("?Close");
  });
  BrowsePOMaster();
  PreserveWindowLocations = 0;
  const auto kept = all<LBFmtRecord>("LBFmt");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].Format.str().find(",80,27,"), std::string::npos) << kept[0].Format.str();
}

// A layout kept while job cost was on does not bring the Job column back once job cost is off: the
// user's widths are kept, the Job column is hidden after them, the sortable list's vendor name takes
// the job's kept room, and Remaining shows whole.
TEST_F(Lists, AKeptLayoutDoesNotBringTheJobColumnBack) {
  for (int i = 0; i < 3; ++i) newPO({jobLine("1001", "010100L", "1", 1250.75 + i * 1000)});
  struct Restore {
    ~Restore() {
      twk_test::setCompanyModes(false, true);
      PreserveWindowLocations = 0;
    }
  } restore;
  PreserveWindowLocations = 1;
  for (const bool sortable : {false, true}) {
    SCOPED_TRACE(sortable ? "sortable" : "plain");
    auto open = [&] {
      if (sortable) {
        BrowsePOMasterNew();
      } else {
        BrowsePOMaster();
      }
    };
    twk_test::setCompanyModes(false, true);
    int vendor = 0, job = 0;
    drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
      ui::Browse& b = s.browse("?Browse:1");
      b.setColumnWidth(4, 70);   // the user narrows the PO number
      vendor = b.columnWidth(6);
      job = b.columnWidth(8);
      EXPECT_GT(job, 0);
      s.press("?Close");
    });
    open();
    twk_test::setCompanyModes(false, false);
    drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
      ui::Browse& b = s.browse("?Browse:1");
      EXPECT_EQ(b.columnWidth(4), 70) << "the user's width";
      EXPECT_EQ(b.columnWidth(8), 0) << "the Job column is hidden";
      if (sortable) {
        EXPECT_EQ(b.columnWidth(6), vendor + job) << "the vendor name takes the job's room";
      } else {
        EXPECT_EQ(b.columnWidth(6), vendor);
      }
      EXPECT_TRUE(b.columnsFit()) << "Remaining shows whole";
      s.press("?Close");
    });
    open();
  }
}

// The PO lookup of the printing range is on the host's menu as a maintenance list; with the view
// request its Change and Delete do nothing at all.
TEST_F(Lists, TheLookupFromTheMenuAndToLookOnly) {
  bool onMenu = false;
  for (const auto& p : exportedProcedures())
    if (p.group == "&Purchase Orders" && p.name == "PickPOMaster") onMenu = true;
  EXPECT_TRUE(onMenu);
  const uint32_t id = newPO({jobLine("1001", "010100L", "2", 10)});
  invoice(id, 0, "1");   // partly invoiced: to look only, Change asks nothing about it either
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?Select"));
    // the vendor's id and name first, under one "Vendor" heading, then number, date, job, amount
    const ui::Browse& b = s.browse("?Browse:1");
    const std::vector<std::string> headers = {"", "", "PO Number", "Issue Date", "Job", "Amount"};
    ASSERT_EQ(b.columns().size(), headers.size());
    for (size_t c = 0; c < headers.size(); ++c) EXPECT_EQ(b.headerText(int(c + 1)), headers[c]) << c;
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    const POMasterRecord po = all<POMasterRecord>("POMaster").at(0);
    EXPECT_EQ(s.rows("?Browse:1")[0][0], std::to_string(po.VendorID));
    EXPECT_EQ(s.rows("?Browse:1")[0][2], rt::clip(po.PONumber.str()));
    s.press("?Close");
  });
  PickPOMaster();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);

  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Delete");   // asks nothing and deletes nothing
    s.press("?Change");   // opens nothing
    s.press("?Close");
  });
  ui::GlobalRequest = ui::ViewRecord;
  PickPOMaster();
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
  EXPECT_EQ(stored(), expected());

  // the list itself opened to look only: Reconcile and Duplicate ask nothing and change nothing
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Reconcile");
    s.press("?Duplicate");
    s.press("?Close");
  });
  ui::GlobalRequest = ui::ViewRecord;
  BrowsePOMaster();
  ASSERT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
  EXPECT_EQ(all<POMasterRecord>("POMaster").at(0).Reconciled, 1) << "still partly invoiced, not closed";
  EXPECT_EQ(stored(), expected());
}

}  // namespace
