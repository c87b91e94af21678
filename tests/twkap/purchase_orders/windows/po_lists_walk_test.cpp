// The PO lists' tags and keys: the sortable list's tag pictures and the tags it keeps or drops,
// its send-to picture and its answer to a caller that asked for a choice; the lookup that tags
// nothing and has no search.
#include <algorithm>
#include <map>

#include "window_fixture.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/keys.h"

using namespace po_test;

namespace {

class ListWalk : public Windows {
 protected:
  static int tagIcon(ui::Screen& s, int row) { return s.browse("?Browse:1").rows()[std::size_t(row - 1)].cells[0].icon; }
  static std::vector<int> tagIcons(ui::Screen& s) {
    std::vector<int> out;
    for (const auto& r : s.browse("?Browse:1").rows()) out.push_back(r.cells[0].icon);
    return out;
  }
  int times(const std::string& title) const {
    const auto& all = drv.shown();
    return int(std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.find("|" + title + "|") != std::string::npos; }));
  }
  static uint8_t reconciled(uint32_t id) {
    POMasterRecord h;
    EXPECT_TRUE(po::readPO(id, h));
    return h.Reconciled;
  }
};

// The sortable list: a row built from the file shows no tag picture until the user tags or untags
// it; tagged rows stay tagged through Reconcile/Unreconcile and are dropped when the rows are built
// again for the check box.
TEST_F(ListWalk, TheSortableListsTagsLiveInItsRows) {
  const uint32_t a = newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t b = newPO({jobLine("1002", "010100L", "2", 10)});
  newPO({jobLine("1001", "020200M", "3", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    EXPECT_EQ(tagIcons(s), (std::vector<int>{0, 0, 0})) << "rows from the file carry no tag picture";
    // Space tags and moves down; the next Space tags that row too
    s.select("?Browse:1", 1);
    s.key("?Browse:1", ui::SpaceKey);
    s.key("?Browse:1", ui::SpaceKey);
    EXPECT_EQ(tagIcons(s), (std::vector<int>{5, 5, 0}));
    s.select("?Browse:1", 2);
    s.press("?Tag");   // untagged by the user: the empty box
    EXPECT_EQ(tagIcons(s), (std::vector<int>{5, 4, 0}));
    s.press("?Tag");
    s.press("?UntagAll");
    EXPECT_EQ(tagIcons(s), (std::vector<int>{4, 4, 0})) << "Untag All leaves the empty box on the rows it untagged";
    s.select("?Browse:1", 1);
    s.press("?Tag");
    s.select("?Browse:1", 2);
    s.press("?Tag");

    drv.answer(2);   // "Highlighted or Tagged": Tagged
    drv.answer(1);   // "Reconcile Tagged Purchase Orders?": Yes
    s.press("?Reconcile");
    EXPECT_TRUE(showed("Reconcile Tagged Purchase Orders?"));
    EXPECT_EQ(reconciled(a), 2);
    EXPECT_EQ(reconciled(b), 2);

    s.press("?ShowFullyReconciled");
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    EXPECT_EQ(tagIcons(s), (std::vector<int>{0, 0, 0})) << "the rows built again are untagged";

    // nothing tagged now: the highlighted PO alone is reopened, without the Highlighted|Tagged question
    s.select("?Browse:1", 1);
    drv.answer(1);   // "Un-Reconcile Purchase Order?": Yes
    s.press("?Reconcile");
    EXPECT_EQ(times("Highlighted or Tagged"), 1) << "asked for the tagged reconciliation only";
    EXPECT_EQ(reconciled(a), 0);
    s.press("?Close");
  });
  BrowsePOMasterNew();
  EXPECT_EQ(stored(), expected());
}

// After a tagged Reconcile/Unreconcile, declined here, the sortable list's rows stay tagged while the
// plain list empties its tags.
TEST_F(ListWalk, AfterATaggedReconciliationTheSortableListKeepsItsTagsThePlainListDoesNot) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  newPO({jobLine("1002", "010100L", "2", 10)});
  struct Case {
    void (*run)();
    std::vector<int> after;
  };
  for (const Case& c : {Case{BrowsePOMasterNew, {5, 5}}, Case{BrowsePOMaster, {4, 4}}}) {
    drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
      s.check("?ShowFullyReconciled", true);
      ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
      s.press("?TagAll");
      drv.answer(2);   // "Highlighted or Tagged": Tagged
      drv.answer(2);   // "Reconcile Tagged Purchase Orders?" (or "Un-Reconcile ..."): No
      s.press("?Reconcile");
      EXPECT_EQ(tagIcons(s), c.after);
      s.press("?Close");
    });
    c.run();
  }
  EXPECT_EQ(stored(), expected());
}

// The sortable list's send-to button is a picture, enabled on an empty list; asked for a choice it
// answers Close as cancelled, as the plain list does, and in maintenance as completed.
TEST_F(ListWalk, TheSortableListsSendToAndItsAnswerOnClose) {
  struct Case {
    int request, response;
  };
  for (const Case& c : {Case{ui::SelectRecord, ui::RequestCancelled}, Case{0, ui::RequestCompleted}}) {
    drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
      EXPECT_TRUE(s.rows("?Browse:1").empty());
      EXPECT_EQ(s.text("?SendTo"), "");
      EXPECT_EQ(s.control("?SendTo").tip(), "Send List Contents To...");
      EXPECT_FALSE(s.disabled("?SendTo"));
      EXPECT_TRUE(s.hidden("?Select"));
      s.press("?Close");
    });
    ui::GlobalRequest = uint8_t(c.request);
    BrowsePOMasterNew();
    EXPECT_EQ(ui::GlobalResponse, c.response) << c.request;
  }
}

// The lookup tags nothing: Space on a row and then Delete asks only about the highlighted PO; F2
// opens no search there.
TEST_F(ListWalk, TheLookupTagsNothingAndHasNoSearch) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  newPO({jobLine("1002", "010100L", "2", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    s.select("?Browse:1", 1);
    s.key("?Browse:1", ui::SpaceKey);
    s.key("", ui::F2Key);   // no "Search the Purchase Order File" opens
    s.select("?Browse:1", 1);
    drv.answer(1);   // "Confirm Delete": Yes
    s.press("?Delete");
    EXPECT_FALSE(showed("Delete Which Purchase Orders?"));
    EXPECT_TRUE(showed("Confirm Delete"));
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?Close");
  });
  PickPOMaster();
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

// A double-click or Enter on a row: the PO form in the PO lists, the PO chosen when the list was
// opened for a choice, the packing slip in the list of POs awaiting reconciliation.
TEST_F(ListWalk, ADoubleClickOrEnterOnARowOpensIt) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  struct Case {
    const char* name;
    void (*run)();
    int request;
    const char* opens;   // the window the row opens, or null when the list closes with the choice
  };
  const Case cases[] = {
      {"BrowsePOMaster", BrowsePOMaster, 0, "Changing a Purchase Order"},
      {"BrowsePOMasterNew", BrowsePOMasterNew, 0, "Changing a Purchase Order"},
      {"PickPOMaster", PickPOMaster, 0, "Changing a Purchase Order"},
      {"BrowsePOMaster", BrowsePOMaster, ui::SelectRecord, nullptr},
      {"PickPOMaster", PickPOMaster, ui::SelectRecord, nullptr},
      {"BrowsePOReconcile", BrowsePOReconcile, 0, "Reconciling a Purchase Order"},
  };
  for (const Case& c : cases) {
    for (bool enter : {false, true}) {
      const std::string what = std::string(c.name) + (enter ? " Enter" : " double-click");
      int opened = 0;
      const char* title = std::string(c.name) == "BrowsePOReconcile" ? "Reconcile Purchase Orders with Packing Slip" : "Purchase Orders";
      drv.onOpen(title, [&](ui::Screen& s) {
        ASSERT_EQ(s.rows("?Browse:1").size(), 1u) << what;
        if (c.opens)
          drv.onOpen(c.opens, [&](ui::Screen& f) {
            ++opened;
            f.close();
          });
        if (enter) {
          s.select("?Browse:1", 1);
          s.key("?Browse:1", ui::EnterKey);
        } else {
          s.doubleClick("?Browse:1", 1);
        }
        if (c.opens) s.press("?Close");
      });
      ui::GlobalRequest = uint8_t(c.request);
      c.run();
      if (c.opens) {
        EXPECT_EQ(opened, 1) << what;
      } else {
        EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << what;
        EXPECT_EQ(POM.POID, all<POMasterRecord>("POMaster").at(0).POID) << what;
      }
    }
  }
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

// Choosing another order in the lookup hands the focus to the list.
TEST_F(ListWalk, TheLookupsTabsHandTheFocusToTheList) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.manager().select("?Close");
    s.choose("?OrderTabs", 2);
    ASSERT_NE(s.manager().win.focused(), nullptr);
    EXPECT_EQ(s.manager().win.focused()->equate(), "?Browse:1");
    s.press("?Close");
  });
  PickPOMaster();
}

}  // namespace

namespace {

// The POs awaiting reconciliation: only those not fully reconciled, each with its amount and what
// invoices have not reconciled of it yet; a PO reopened is listed again.
TEST_F(ListWalk, TheAwaitingListShowsTheOpenPOsAndWhatRemainsOfThem) {
  const uint32_t open = newPO({jobLine("1001", "010100L", "4", 10)});   // 40.00
  const uint32_t part = newPO({jobLine("1001", "020200M", "4", 10)});
  invoice(part, 0, "1");   // 10.00 of it reconciled
  const uint32_t closed = newPO({jobLine("1002", "010100L", "2", 10)});
  ASSERT_TRUE(po::markFullyReconciled(closed));
  auto numberOf = [](uint32_t id) {
    POMasterRecord h;
    EXPECT_TRUE(po::readPO(id, h));
    return rt::clip(h.PONumber.str());
  };
  auto listed = [&](ui::Screen& s) {
    std::map<std::string, std::string> out;   // PO number -> Remaining as shown
    for (int r = 1; r <= int(s.rows("?Browse:1").size()); ++r)
      out[rt::clip(s.cell("?Browse:1", r, 3))] = rt::clip(rt::left(s.cell("?Browse:1", r, 7)));
    return out;
  };
  drv.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) {
    EXPECT_EQ(listed(s), (std::map<std::string, std::string>{{numberOf(open), "40.00"}, {numberOf(part), "30.00"}}));
    s.press("?Close");
  });
  BrowsePOReconcile();
  ASSERT_TRUE(po::unreconcile(closed));
  drv.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) {
    EXPECT_EQ(listed(s).count(numberOf(closed)), 1u) << "reopened";
    s.press("?Close");
  });
  BrowsePOReconcile();
  EXPECT_EQ(stored(), expected());
}

// Typing on the list of POs awaiting reconciliation, and on the lookup by PO number, finds the PO
// number beginning with the text, upper or lower case alike.
TEST_F(ListWalk, TheAwaitingListAndTheLookupLocateWithoutRegardToCase) {
  for (const char* number : {"AB-100", "kx-200", "ZZ-300"}) {
    POMasterRecord h = header();
    h.PONumber = number;
    std::vector<PODetailRecord> lines{jobLine("1001", "010100L", "1", 10)};
    h.POAmount = Decimal(lines[0].TotalAmount);
    ASSERT_TRUE(po::savePO(h, lines, true, 0).ok);
  }
  struct Case {
    void (*run)();
    const char* title;
    int numberColumn;
  };
  for (const Case& c : {Case{BrowsePOReconcile, "Reconcile Purchase Orders with Packing Slip", 3}, Case{PickPOMaster, "Purchase Orders", 3}}) {
    drv.onOpen(c.title, [&](ui::Screen& s) {
      ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
      EXPECT_EQ(s.cell("?Browse:1", 2, c.numberColumn), "kx-200") << "in order without regard to case";
      for (const char* typed : {"KX", "zz"}) {
        s.select("?Browse:1", 1);
        s.keys("?Browse:1", typed);
        const int at = s.browse("?Browse:1").selected();
        EXPECT_EQ(rt::upper(s.cell("?Browse:1", at, c.numberColumn)).substr(0, 2), rt::upper(typed)) << c.title << " " << typed;
      }
      s.press("?Close");
    });
    c.run();
  }
}

}  // namespace

namespace {

// The activity log of a deleted PO names its vendor, or "Unknown Vendor" for one not on file.
TEST_F(ListWalk, TheDeletionLogNamesAnUnknownVendor) {
  newPO({jobLine("1001", "010100L", "1", 10)});
  POMasterRecord h = header(99);   // no vendor 99 on file
  h.PONumber = "X-1";
  std::vector<PODetailRecord> lines{jobLine("1002", "010100L", "1", 10)};
  h.POAmount = Decimal(lines[0].TotalAmount);
  ASSERT_TRUE(po::savePO(h, lines, true, 0).ok);
  const std::string first = rt::clip(all<POMasterRecord>("POMaster").at(0).PONumber.str());
  GLO.LogUserActivity = 2;
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?TagAll");
    drv.answer(1);   // "Confirm Delete": Yes
    s.press("?Delete");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.press("?Close");
  });
  BrowsePOMasterNew();
  GLO.LogUserActivity = 0;
  std::vector<std::string> logged;
  for (const auto& r : all<UserLogRecord>("UserLog"))
    if (rt::clip(r.Area.str()) == "PO Enter Purchase Orders") logged.push_back(rt::clip(r.Description.str()));
  std::sort(logged.begin(), logged.end());
  EXPECT_EQ(logged, (std::vector<std::string>{"Deleted Purchase Order #" + first + " for Vendor (7) Acme Supply",
                                              "Deleted Purchase Order #X-1 for Vendor (99) Unknown Vendor"}));
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

// The sortable list's totals under the list: 0.00 on an empty file; an over-reconciled PO adds its
// amount and nothing to the open total.
TEST_F(ListWalk, TheSortableListsTotals) {
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.post(ui::Event::Timer);
    EXPECT_EQ(rt::clip(rt::left(s.text("?TotalAmount"))), "0.00");
    EXPECT_EQ(rt::clip(rt::left(s.text("?TotalOpenAmount"))), "0.00");
    s.press("?Close");
  });
  BrowsePOMasterNew();
  const uint32_t over = newPO({jobLine("1001", "010100L", "10", 10)});   // 100.00
  newPO({jobLine("1002", "010100L", "2", 10)});                          // 20.00
  db::Buffer<POMasterRecord> b("POMaster");
  db::Access<POMasterRecord> a(b);
  a.Open();
  b.POID = over;
  ASSERT_EQ(a.TryFetch(POMasterRecord::KeyPOID), db::Level::Benign);
  b.AmountReconciled = dec("130");
  a.Update();
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.post(ui::Event::Timer);
    EXPECT_EQ(rt::clip(rt::left(s.text("?TotalAmount"))), "120.00");
    EXPECT_EQ(rt::clip(rt::left(s.text("?TotalOpenAmount"))), "20.00");
    s.press("?Close");
  });
  BrowsePOMasterNew();
  // a fully reconciled PO counts only while the list shows it
  ASSERT_TRUE(po::markFullyReconciled(over));
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.post(ui::Event::Timer);
    EXPECT_EQ(rt::clip(rt::left(s.text("?TotalAmount"))), "20.00");
    s.press("?ShowFullyReconciled");
    EXPECT_EQ(rt::clip(rt::left(s.text("?TotalAmount"))), "120.00");
    s.press("?Close");
  });
  BrowsePOMasterNew();
  EXPECT_EQ(stored(), expected());
}

}  // namespace
