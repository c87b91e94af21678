// Stock texts kept from the Setup menu and picked into a PO text line from the line form.
#include "../../purchase_orders/windows/window_fixture.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/windows/exports.h"

using namespace po_test;

namespace {

// Drives the stock text list and its form through the screen driver, first from the Setup menu and
// then as a lookup from a purchase order line. A handler is queued under a window's title before
// the press or call that opens that window, and it works the window while that call is still
// running, which is why the handlers nest as the windows do. The file and the purchase order are
// checked once the windows have closed.
class StockTextWindows : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    twkap::po_ui::MOD().Reinsert = 0;   // one line per Insert
    // notes that are not the PO lines' stock texts stay out of the list
    put("Notes", note(90, "Vendor", "PODetail", "Vendor note", "Not a stock text"));
    // Each of the two notes misses on one field only: 90 has the right entity under another file
    // name, 91 the right file name with another entity. A list that filtered on just one of them
    // would show a row too many.
    put("Notes", note(91, "StockText", "Other", "Other kind", "A stock text of another kind"));
  }
  void TearDown() override {
    // The flag is shared state that outlives the fixture, so it is set back to 1 for the tests
    // that follow.
    twkap::po_ui::MOD().Reinsert = 1;
    Windows::TearDown();
  }
  static NotesRecord note(uint32_t id, const char* file, const char* entity, const char* heading, const char* text) {
    NotesRecord n;
    n.RecordID = id;
    n.FileName = file;
    n.EntityID = entity;
    n.Heading = heading;
    n.Note = text;
    return n;
  }
  void addText(ui::Screen& list, const char* heading, const char* text) {
    drv.onOpen("Adding a Stock Text", [=](ui::Screen& f) {
      f.type("?NOTE:Heading", heading);
      f.type("?NOTE:Note", text);
      f.press("?OK");
    });
    list.press("?Insert");
  }
  // The Setup menu's "Stock Texts".
  void maintain(std::function<void(ui::Screen&)> fn) {
    // Queued first, because running the menu entry opens the list. The loop returns at the
    // matching entry, so the failure below is reached only when the menu has none.
    drv.onOpen("Stock Texts", std::move(fn));
    for (const auto& p : twkap::exportedProcedures())
      if (p.group == "&Setup" && p.caption == "Stock &Texts") return p.run();
    ADD_FAILURE() << "Stock Texts is not on the Setup menu";
  }
  std::vector<std::string> headings(ui::Screen& list) {
    std::vector<std::string> out;
    for (const auto& r : list.rows("?Browse:1")) out.push_back(r[0]);
    return out;
  }
};

TEST_F(StockTextWindows, AddedTextsArePickedIntoATextLine) {
  maintain([&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?Select")) << "Select belongs to a lookup";
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    // a text without a heading, then without a text, is refused with the reason
    drv.onOpen("Adding a Stock Text", [&](ui::Screen& f) {
      // The answer is queued before OK because the message comes up during the press. The form
      // stays open after a refusal, so the typing goes on in it.
      drv.answer(1);
      f.press("?OK");
      EXPECT_TRUE(showed("Stock Text"));
      f.type("?NOTE:Heading", "Gate");
      drv.answer(1);
      f.press("?OK");
      f.type("?NOTE:Note", "Deliver to gate B between 7 and 9 in the morning.");
      f.press("?OK");
    });
    s.press("?Insert");
    addText(s, "Call ahead", "Call the site office an hour before delivery.");
    // Listed by heading and not in the order added, which makes Gate row 2 for the pick further
    // down.
    EXPECT_EQ(headings(s), (std::vector<std::string>{"Call ahead", "Gate"}));
    s.press("?Close");
  });
  int refused = 0;
  for (const auto& m : drv.shown())
    refused += m == "message|Stock Text|Please enter a heading for the stock text." ||
               m == "message|Stock Text|Please enter the text of the stock text.";
  // The first OK found both entries blank yet gave one message, the heading's; the second gave the
  // text's.
  EXPECT_EQ(refused, 2);

  const uint32_t id = newPO({jobLine("1001", "010100L", "5", 10)});
  ASSERT_TRUE(po::readPO(id, POM));
  // A marker value: the lookup puts its kind, PODetail, in this shared filter while it is open,
  // and the marker must be back afterwards.
  ReportFilter = "kept";
  drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      EXPECT_TRUE(l.hidden("?LookupText"));
      l.check("?POD:TextFlag", true);
      EXPECT_FALSE(l.hidden("?LookupText"));
      for (const char* eq : {"?POD:JobID", "?POD:CostCode", "?POD:ChangeOrder"}) EXPECT_TRUE(l.hidden(eq)) << eq << " on a text line";
      drv.onOpen("Select a Stock Text", [&](ui::Screen& pick) {
        EXPECT_EQ(ReportFilter.str(), "PODetail");
        EXPECT_EQ(headings(pick), (std::vector<std::string>{"Call ahead", "Gate"}));
        pick.select("?Browse:1", 2).press("?Select");
      });
      l.key("?POD:Text", ui::F2Key);
      EXPECT_EQ(l.text("?POD:Text"), "Deliver to gate B between 7 and 9 in the morning.");
      // cancelling the list leaves the text as it is
      drv.onOpen("Select a Stock Text", [&](ui::Screen& pick) { pick.press("?Close"); });
      // The button opens the same list as F2 did above.
      l.press("?LookupText");
      EXPECT_EQ(l.text("?POD:Text"), "Deliver to gate B between 7 and 9 in the morning.");
      l.press("?OK");
    });
    f.press("?Insert");
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdatePOMaster();
  EXPECT_EQ(ReportFilter.str(), "kept") << "the caller's selection is given back";
  const auto lines = po::linesOf(id);
  // The job line the order was made with, then the text line inserted here at index 1.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].TextFlag, 1);
  EXPECT_EQ(lines[1].Text.str(), "Deliver to gate B between 7 and 9 in the morning.");
}

TEST_F(StockTextWindows, TextsAreChangedAndDeletedAfterAQuestion) {
  maintain([&](ui::Screen& s) {
    addText(s, "Gate", "Deliver to gate B.");
    addText(s, "Call ahead", "Call the site office.");
    // Row 2 is Gate, since Call ahead sorts before it.
    s.select("?Browse:1", 2);
    drv.onOpen("Changing a Stock Text", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?NOTE:Note"), "Deliver to gate B.");
      f.type("?NOTE:Note", "Deliver to gate C.");
      f.press("?OK");
    });
    s.press("?Change");
    EXPECT_EQ(s.cell("?Browse:1", 2, 2), "Deliver to gate C.");
    s.select("?Browse:1", 1);
    drv.answer("&No");
    s.press("?Delete");
    EXPECT_EQ(headings(s).size(), 2u);
    // No row is selected again: the highlight stayed on Call ahead after No, so Yes deletes that
    // one and Gate remains.
    drv.answer("&Yes");
    s.press("?Delete");
    EXPECT_EQ(headings(s), std::vector<std::string>{"Gate"});
    s.press("?Close");
  });
  EXPECT_TRUE(showed("Confirm Delete"));
  // the other notes are untouched
  db::Buffer<NotesRecord> b("Notes");
  db::Access<NotesRecord> a(b);
  a.Open();
  // Notes 90 and 91 from SetUp, and Gate.
  EXPECT_EQ(a.Records(), 3);
}

}  // namespace
