// The PO list "Purchase Orders" as its user meets it beyond entry: the status icon of each row,
// fully reconciled POs in grey, the Remaining of an over-invoiced PO, reconciling and reopening the
// highlighted or the tagged POs, and exporting without tags.
#include <algorithm>

#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"

using namespace po_test;

namespace {

class BrowseWalk : public Windows {
 protected:
  static std::string number(uint32_t id) {
    POMasterRecord h;
    return po::readPO(id, h) ? rt::clip(h.PONumber.str()) : std::string();
  }
  // The row of a PO by its number (from 1), 0 when not listed.
  static int rowOf(ui::Screen& s, const std::string& po) {
    const auto rows = s.rows("?Browse:1");
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rt::clip(rows[i][3]) == po) return int(i) + 1;
    return 0;
  }
  static uint8_t reconciled(uint32_t id) {
    POMasterRecord h;
    return po::readPO(id, h) ? h.Reconciled : 99;
  }
};

TEST_F(BrowseWalk, StatusIconsGreyRowsAndTheRemainingOfAnOverInvoicedPO) {
  const uint32_t nothing = newPO({itemLine("BOLT", "5", "5", 2)});
  const uint32_t partReceived = newPO({itemLine("BOLT", "5", "5", 2)});
  ASSERT_TRUE(po::receiveLine(po::linesOf(partReceived)[0].DetailID, dec("2"), "MAIN", "A1", {}));
  const uint32_t allReceived = newPO({itemLine("BOLT", "5", "5", 2)});
  ASSERT_TRUE(po::receiveLine(po::linesOf(allReceived)[0].DetailID, dec("5"), "MAIN", "A1", {}));
  const uint32_t partInvoiced = newPO({jobLine("1001", "010100L", "4", 10)});
  invoice(partInvoiced, 0, "1");
  const uint32_t closed = newPO({jobLine("1001", "010100L", "4", 10)});
  ASSERT_TRUE(po::markFullyReconciled(closed));
  // one line billed five times over, the other not at all: 20.00 ordered, 50.00 invoiced
  const uint32_t over = newPO({jobLine("1002", "010100L", "1", 10), jobLine("1002", "020200M", "1", 10)});
  invoice(over, 0, "5");
  struct Case {
    uint32_t po;
    const char* icon;
  } cases[] = {{nothing, "~checkoff.ico"}, {partReceived, "~partialg.ico"}, {allReceived, "~Fullg.ico"},
               {partInvoiced, "~Partial.ico"}, {closed, "~Full.ico"},            {over, "~Partial.ico"}};
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    EXPECT_TRUE(s.browse("?Browse:1").columnsFit()) << "the list opens wide enough for every column, Remaining included";
    for (const auto& p : s.problems()) ADD_FAILURE() << p;
    EXPECT_EQ(rowOf(s, number(closed)), 0) << "fully reconciled POs only when asked for";
    EXPECT_EQ(s.cell("?Browse:1", rowOf(s, number(over)), 10).find('-'), std::string::npos) << "Remaining below zero shows 0.00";
    EXPECT_NE(s.cell("?Browse:1", rowOf(s, number(over)), 10).find("0.00"), std::string::npos);
    s.check("?RemainingNegative", true);
    EXPECT_NE(s.cell("?Browse:1", rowOf(s, number(over)), 10).find("-30.00"), std::string::npos)
        << s.cell("?Browse:1", rowOf(s, number(over)), 10);
    s.check("?ShowFullyReconciled", true);
    auto& b = s.browse("?Browse:1");
    for (const auto& c : cases) {
      const int row = rowOf(s, number(c.po));
      ASSERT_GT(row, 0) << c.icon;
      const ui::Row& r = b.rows()[std::size_t(row - 1)];
      EXPECT_EQ(b.iconShown(r.cells[1].icon), c.icon) << "PO " << number(c.po);
      const bool grey = c.po == closed;
      for (const auto& cell : r.cells) {
        EXPECT_EQ(cell.fg, grey ? 8421504 : ui::NoColor) << "PO " << number(c.po);
        EXPECT_EQ(cell.selFg, grey ? 12632256 : ui::NoColor) << "PO " << number(c.po);
      }
    }
    s.press("?Close");
  });
  BrowsePOMaster();
}

// Reconcile/Unreconcile: the highlighted PO closed or reopened after its question; a PO all of
// whose quantities are invoiced cannot be reopened; tagged POs are classed first, the open ones
// closed and only those closed before reopened.
TEST_F(BrowseWalk, ReconcilingAndReopeningTheHighlightedOrTheTaggedPOs) {
  const uint32_t open = newPO({jobLine("1001", "010100L", "2", 10)});
  const uint32_t closedBefore = newPO({jobLine("1001", "020200M", "2", 10)});
  ASSERT_TRUE(po::markFullyReconciled(closedBefore));
  const uint32_t billed = newPO({jobLine("1002", "010100L", "2", 10)});
  invoice(billed, 0, "2");
  ASSERT_EQ(reconciled(billed), 2) << "every quantity invoiced";
  const uint32_t partBilled = newPO({jobLine("1002", "020200M", "2", 10)});
  invoice(partBilled, 0, "1");
  ASSERT_EQ(reconciled(partBilled), 1);
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.check("?ShowFullyReconciled", true);
    // the highlighted PO: all its quantities invoiced, so it cannot be reopened
    s.select("?Browse:1", rowOf(s, number(billed)));
    drv.answer(1);   // "Unable to Un-Reconcile Highlighted Purchase Order?": OK
    s.press("?Reconcile");
    EXPECT_EQ(count("Unable to Un-Reconcile Highlighted Purchase Order?"), 1);
    EXPECT_EQ(reconciled(billed), 2);
    // Cancel of changing a fully reconciled PO opens nothing
    const std::size_t opened = drv.opened().size();
    s.select("?Browse:1", rowOf(s, number(closedBefore)));
    drv.answer(std::string("&Cancel"));   // "Purchase Order Partially Reconciled": View Only, Edit or Cancel
    s.press("?Change");
    EXPECT_EQ(drv.opened().size(), opened);
    // View Only opens it to be looked at, Edit to be changed
    s.select("?Browse:1", rowOf(s, number(closedBefore)));
    drv.answer(std::string("&View Only"));
    drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
      EXPECT_TRUE(f.disabled("?OK")) << "only to be looked at";
      f.press("?Cancel");
    });
    s.press("?Change");
    s.select("?Browse:1", rowOf(s, number(closedBefore)));
    drv.answer(std::string("&Edit"));
    drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
      EXPECT_FALSE(f.disabled("?OK")) << "to be changed";
      f.press("?Cancel");
    });
    s.press("?Change");
    // No to changing a partly invoiced PO opens nothing
    const std::size_t before = drv.opened().size();
    s.select("?Browse:1", rowOf(s, number(partBilled)));
    drv.answer(std::string("&No"));   // "Purchase Order Partially Reconciled"
    s.press("?Change");
    EXPECT_EQ(drv.opened().size(), before);
    // the highlighted open PO: No changes nothing, Yes closes it
    s.select("?Browse:1", rowOf(s, number(open)));
    drv.answer(std::string("&No"));
    s.press("?Reconcile");
    EXPECT_EQ(count("Reconcile Highlighted Purchase Order?"), 1);
    EXPECT_EQ(reconciled(open), 0);
    drv.answer(std::string("&Yes"));
    s.press("?Reconcile");
    EXPECT_EQ(reconciled(open), 2);
    EXPECT_EQ(stored(), expected());
    // reopened again, then both it and the PO closed before are tagged
    s.select("?Browse:1", rowOf(s, number(open)));
    drv.answer(std::string("&No"));   // "Un-Reconcile Purchase Order?"
    s.press("?Reconcile");
    EXPECT_EQ(reconciled(open), 2) << "No leaves it closed";
    drv.answer(std::string("&Yes"));   // "Un-Reconcile Purchase Order?"
    s.press("?Reconcile");
    EXPECT_EQ(reconciled(open), 0);
    for (uint32_t t : {open, closedBefore}) s.select("?Browse:1", rowOf(s, number(t))).press("?Tag");
    // Cancel asks nothing more
    auto highlightedAsked = [&] {
      return count("Un-Reconcile Purchase Order?") + count("Reconcile Highlighted Purchase Order?") +
             count("Unable to Un-Reconcile Highlighted Purchase Order?");
    };
    const int asked = highlightedAsked();
    drv.answer(std::string("&Cancel"));   // "Highlighted or Tagged"
    s.press("?Reconcile");
    EXPECT_EQ(highlightedAsked(), asked);
    EXPECT_EQ(count("Reconcile Tagged Purchase Orders?"), 0);
    // Highlighted asks of the highlighted PO alone, not of the tagged ones
    s.select("?Browse:1", rowOf(s, number(partBilled)));
    drv.answer(std::string("&Highlighted"));   // "Highlighted or Tagged"
    drv.answer(std::string("&No"));            // "Reconcile Highlighted Purchase Order?"
    s.press("?Reconcile");
    EXPECT_EQ(count("Reconcile Tagged Purchase Orders?"), 0);
    EXPECT_EQ(count("Un-Reconcile Purchase Order(s)?"), 0);
    EXPECT_EQ(reconciled(partBilled), 1);
    // No to both questions changes neither PO
    drv.answer(std::string("&Tagged"));   // "Highlighted or Tagged"
    drv.answer(std::string("&No"));       // "Reconcile Tagged Purchase Orders?"
    drv.answer(std::string("&No"));       // "Un-Reconcile Purchase Order(s)?"
    s.press("?Reconcile");
    EXPECT_EQ(reconciled(open), 0);
    EXPECT_EQ(reconciled(closedBefore), 2);
    // the list's tags are cleared after the questions: tagged again
    for (uint32_t t : {open, closedBefore}) s.select("?Browse:1", rowOf(s, number(t))).press("?Tag");
    drv.answer(std::string("&Tagged"));   // "Highlighted or Tagged"
    drv.answer(std::string("&Yes"));      // "Reconcile Tagged Purchase Orders?"
    drv.answer(std::string("&Yes"));      // "Un-Reconcile Purchase Order(s)?"
    s.press("?Reconcile");
    EXPECT_EQ(count("Reconcile Tagged Purchase Orders?"), 2);
    EXPECT_EQ(count("Un-Reconcile Purchase Order(s)?"), 2);
    EXPECT_EQ(reconciled(open), 2) << "the open PO closed";
    EXPECT_EQ(reconciled(closedBefore), 0) << "only the PO closed before is reopened";
    EXPECT_EQ(stored(), expected());
    // the tags are gone: Export asks for some
    drv.answer(1);   // "No Tagged POs": OK
    s.press("?Export");
    EXPECT_EQ(count("No Tagged POs"), 1);
    s.press("?Close");
  });
  BrowsePOMaster();
}

}  // namespace
