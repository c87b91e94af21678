// The sample vendor list and form, driven as a person would use them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "rt/datetime.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/sample.h"
#include "ui/services.h"

namespace {

using ui::sample::vendors;

// The driver is a member, so it is there before a procedure opens a window and still there in
// TearDown. A test registers its handlers first and then calls the procedure, because that call
// does not return until the window has closed.
class Sample : public ::testing::Test {
 protected:
  // The vendor table, the form's history and the two request globals outlive a test, so they are
  // set afresh here. After fill(30) the ids run from 1 to 30, and later checks count from that.
  void SetUp() override {
    ui::sample::fill(30);
    ui::Form::clearHistory();
    ui::GlobalRequest = ui::GlobalResponse = 0;
  }
  // A handler that was not called would leave its checks unrun and the test green, so one still
  // pending is a failure too. What the driver noted during the run is turned into test failures
  // here.
  void TearDown() override {
    for (auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(d.pendingHandlers(), 0) << "a window of the test never opened";
  }
  // Matches the whole name, case included, and gives null when there is none. The pointer leads
  // into the list itself, so look a vendor up again after an insert or a delete.
  const ui::sample::Vendor* find(const std::string& name) {
    for (auto& v : vendors())
      if (v.name == name) return &v;
    return nullptr;
  }
  ui::Driver d;
};

TEST_F(Sample, ListShowsVendorsByNameWithColours) {
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    auto rows = s.rows("?Browse:1");
    ASSERT_FALSE(rows.empty());
    // rows() counts from 0, while cell(), edit() and header() count from 1: index 2 here is column
    // 3 there. The shorter name sorts before the longer one that begins with it.
    EXPECT_EQ(rows[0][2], "Acme Supply");
    EXPECT_EQ(rows[1][2], "Acme Supply 11");
    ui::Browse& b = s.browse("?Browse:1");
    // vendor 4 is inactive: green text, bright green when selected; odd rows on the green bar
    for (auto& r : b.rows()) {
      // Among the thirty vendors these are ids 4, 8, 12 and so on up to 28.
      bool inactive = r.pos.id % 4 == 0;
      EXPECT_EQ(r.cells[2].fg, inactive ? ui::rgb(0, 128, 0) : ui::NoColor) << r.pos.id;
      EXPECT_EQ(r.cells[2].selFg, inactive ? ui::rgb(0, 255, 0) : ui::NoColor);
    }
    EXPECT_NE(b.rows()[0].cells[1].bg, ui::NoColor);
    EXPECT_EQ(b.rows()[1].cells[1].bg, ui::NoColor);
    EXPECT_TRUE(s.hidden("?Select"));  // not a lookup
    s.press("?Close");
  });
  ui::sample::BrowseSample();
  // Closing a plain list counts as completed. The same ?Close answers RequestCancelled when the
  // list was opened as a lookup.
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
}

TEST_F(Sample, LookupPicksByTypedName) {
  // The request is passed through the global, so it has to be set before the call. It turns the
  // list into a lookup, with ?Select shown.
  ui::GlobalRequest = ui::SelectRecord;
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?Select"));
    s.keys("?Browse:1", "zEn");  // incremental and case-insensitive
    EXPECT_EQ(s.text("?Locator"), "zEn");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 3), "Zenith Steel");
    s.press("?Select");
  });
  ui::sample::BrowseSample();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  // A lookup hands its pick back through the shared record buffer, which the caller reads once the
  // response says completed.
  EXPECT_EQ(ui::sample::buffer().name, "Zenith Steel");
}

TEST_F(Sample, LookupClosedAnswersCancelled) {
  ui::GlobalRequest = ui::SelectRecord;
  d.onOpen("Sample Vendors", [](ui::Screen& s) { s.press("?Close"); });
  ui::sample::BrowseSample();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
}

TEST_F(Sample, SortOrdersByTabAndHeader) {
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    // The second tab orders by id, which is column 2, so the first two rows read 1 and 2.
    s.choose("?CurrentTab", 2);
    EXPECT_EQ(s.cell("?Browse:1", 1, 2), "1");
    EXPECT_EQ(s.cell("?Browse:1", 2, 2), "2");
    // Index 3 is the City column, the same one that header() below calls 4.
    auto cities = [&] {
      std::vector<std::string> v;
      for (auto& r : s.rows("?Browse:1")) v.push_back(r[3]);
      return v;
    };
    s.header("?Browse:1", 4);  // City, ascending, staying on the highlighted vendor
    auto up = cities();
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    // Vendor 1 was at the top before the click. Its row number may have changed with the new
    // order, so the check goes through selected() and not through a fixed row.
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 2), "1");
    s.header("?Browse:1", 4);  // and descending
    auto down = cities();
    // Reading the list from the back in ascending order proves it descends from the front, with
    // equal cities allowed.
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    EXPECT_TRUE(s.browse("?Browse:1").setOrderText("+UPPER(SV:NAME)"));
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "Acme Supply");
    // An order naming an unknown field is refused with false, where the known one above was taken
    // and applied.
    EXPECT_FALSE(s.browse("?Browse:1").setOrderText("+UPPER(SV:Nothing)"));
    s.close();
  });
  ui::sample::BrowseSample();
}

TEST_F(Sample, CheckBoxesFilterTheList) {
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    s.check("?ShowActive", false);
    // With active vendors filtered out, the ids left are multiples of 4, by the same rule the
    // colours follow.
    for (auto& r : s.browse("?Browse:1").rows()) EXPECT_EQ(r.pos.id % 4, 0);
    // With both boxes off neither kind passes the filter, so the list is empty rather than
    // unfiltered.
    s.check("?ShowInactive", false);
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.check("?ShowActive", true);
    EXPECT_FALSE(s.rows("?Browse:1").empty());
    s.close();
  });
  ui::sample::BrowseSample();
}

TEST_F(Sample, TaggingBySpaceAndMenu) {
  d.onOpen("Sample Vendors", [this](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    s.select("?Browse:1", 1).key("?Browse:1", ui::SpaceKey);
    EXPECT_TRUE(b.rows()[0].tagged);
    EXPECT_EQ(b.selected(), 2);  // space moves on
    // Scripted answers are queued before the key that opens the menu, since the menu takes its
    // answer as it opens, inside the key() call.
    d.answerMenu(3);             // "Tag All" from the list's pop-up menu
    s.key("?Browse:1", ui::MouseRight);
    // The count is taken against the vendor list, so tagging has to reach rows outside the current
    // page as well.
    EXPECT_EQ(b.taggedIds().size(), vendors().size());
    d.answerMenu(4);
    s.key("?Browse:1", ui::MouseRight);
    EXPECT_TRUE(b.taggedIds().empty());
    s.close();
  });
  ui::sample::BrowseSample();
}

TEST_F(Sample, EditInPlaceWritesTheRecord) {
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    // Column 5 is the balance. The text goes in with its comma and is stored as a plain number, so
    // 1,234.50 ends up as 1234.5.
    s.edit("?Browse:1", 1, 5, "1,234.50");
    EXPECT_EQ(s.cell("?Browse:1", 1, 5), "1,234.50");
    EXPECT_THROW(s.edit("?Browse:1", 1, 3, "New Name"), std::runtime_error);  // not editable
    s.close();
  });
  ui::sample::BrowseSample();
  EXPECT_EQ(find("Acme Supply")->balance.toPlainString(), "1234.5");
}

TEST_F(Sample, AddTwoVendorsThenCancel) {
  // press("?Insert:2") runs the form inside the call, so the list is closed after the form has
  // ended. The form's handler must therefore be registered before BrowseSample starts.
  d.onOpen("Sample Vendors", [](ui::Screen& s) { s.press("?Insert:2"); s.close(); });
  d.onOpen("Adding a Vendor  (New)", [](ui::Screen& s) {
    s.type("?SV:Name", "new vendor one").type("?SV:City", "dover").press("?OK");
    EXPECT_EQ(s.text("?SV:Name"), "");  // insert-another: a fresh record
    s.type("?SV:Name", "Second New").press("?OK");
    // The form is now on a third, untouched record, so Cancel asks nothing and the two saved
    // vendors stay: 30 + 2 = 32.
    s.press("?Cancel");
  });
  ui::sample::BrowseSample();
  ASSERT_NE(find("New Vendor One"), nullptr);  // capitalised
  EXPECT_EQ(find("New Vendor One")->city, "DOVER");
  // The new id follows the highest one in the filled table, 30.
  EXPECT_EQ(find("New Vendor One")->id, 31);
  EXPECT_NE(find("Second New"), nullptr);
  EXPECT_EQ(vendors().size(), 32u);
}

TEST_F(Sample, FormAnswersByRequest) {
  struct Case { int request; const char* press; int response; };
  // OK on a viewed record still answers cancelled, because nothing was written.
  const Case cases[] = {{ui::InsertRecord, "?Cancel", ui::RequestCancelled},
                        {ui::ChangeRecord, "?OK", ui::RequestCompleted},
                        {ui::ViewRecord, "?OK", ui::RequestCancelled}};
  for (auto& c : cases) {
    // The form works on the shared buffer, so the record is put there before the request is set
    // and the form called.
    ui::sample::buffer() = vendors()[1];
    ui::GlobalRequest = c.request;
    // The title differs with the request, so this handler takes whichever window opens next
    // instead of naming one.
    d.onNext([&](ui::Screen& s) { s.press(c.press); });
    ui::sample::UpdateSample();
    EXPECT_EQ(ui::GlobalResponse, c.response) << c.request;
    // The form takes the request and clears it, so it cannot leak into the next procedure called.
    EXPECT_EQ(ui::GlobalRequest, 0);
  }
  EXPECT_EQ(vendors().size(), 30u);
}

TEST_F(Sample, ChangeShowsTheRecordInTheTitle) {
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    s.keys("?Browse:1", "zen");
    s.press("?Change:2");
    s.close();
  });
  // The handler is matched by the start of the title; the full title goes on with the record's id
  // and name.
  d.onOpen("Changing a Vendor", [](ui::Screen& s) {
    EXPECT_EQ(s.title(), "Changing a Vendor  (2  Zenith Steel)");
    EXPECT_TRUE(s.disabled("?SV:ID"));
    // 700 is bold and 400 regular: the tab stands out when it holds something, here a balance.
    EXPECT_EQ(s.control("?Tab:2").weight(), 700);  // the vendor has a balance
    EXPECT_EQ(s.control("?Tab:1").weight(), 400);
    s.choose("?CurrentTab", "&Other");
    s.type("?SV:Balance", "99.99").choose("?SV:Type", 2).press("?OK");
  });
  ui::sample::BrowseSample();
  EXPECT_EQ(find("Zenith Steel")->balance.toPlainString(), "99.99");
  // The second choice in the list is stored as its code, S, not as the text shown.
  EXPECT_EQ(find("Zenith Steel")->type, "S");
}

TEST_F(Sample, ViewWritesNothing) {
  ui::sample::buffer() = vendors()[0];
  ui::GlobalRequest = ui::ViewRecord;
  d.onOpen("Viewing a Vendor", [](ui::Screen& s) {
    EXPECT_THROW(s.type("?SV:Name", "Changed"), std::runtime_error);  // read-only
    s.press("?OK");
  });
  ui::sample::UpdateSample();
  EXPECT_EQ(vendors()[0].name, "Acme Supply");
}

TEST_F(Sample, ViewModeListHasNoUpdates) {
  ui::GlobalRequest = ui::ViewRecord;
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    EXPECT_TRUE(s.disabled("?Insert:2"));
    // ask() goes straight to the update, without a button, and is turned down as well, so the mode
    // is not kept by the disabled buttons alone.
    EXPECT_EQ(s.browse("?Browse:1").ask(ui::ChangeRecord), ui::RequestCancelled);
    s.close();
  });
  ui::sample::BrowseSample();
}

TEST_F(Sample, DeleteAsksFirst) {
  d.onOpen("Sample Vendors", [this](ui::Screen& s) {
    s.keys("?Browse:1", "birch");
    // Answers are taken in the order queued: No leaves 30 vendors, then Yes on the same row brings
    // them to 29.
    d.answer("&No");
    s.press("?Delete:2");
    EXPECT_EQ(vendors().size(), 30u);
    d.answer("&Yes");
    s.press("?Delete:2");
    EXPECT_EQ(vendors().size(), 29u);
    // rfind(text, 0) == 0 means "starts with". The highlight moves on to a neighbour whose longer
    // name begins the same way.
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 3).rfind("Birch Lumber", 0), 0u);
    s.close();
  });
  ui::sample::BrowseSample();
  EXPECT_EQ(find("Birch Lumber"), nullptr);
  EXPECT_EQ(d.shown().front(), "message|Confirm Delete|Are you sure you want to delete the highlighted vendor?");
}

TEST_F(Sample, SaveChecksEveryFieldAgain) {
  ui::GlobalRequest = ui::InsertRecord;
  d.onOpen("Adding a Vendor", [this](ui::Screen& s) {
    d.answer(ui::ButtonOk);
    s.press("?OK");  // no name: refused, the form stays
    EXPECT_EQ(vendors().size(), 30u);
    // type() enters and accepts a text, while text() on the control merely shows it, which leaves
    // the bad date for OK to find.
    s.type("?SV:Name", "Named").control("?SV:Since").text("13/45/2024");  // shown, never accepted
    d.answer(ui::ButtonOk);
    s.press("?OK");  // the accept-all pass refuses the bad date, and says which and why
    EXPECT_EQ(vendors().size(), 30u);
    EXPECT_EQ(d.shown().back().rfind("message|Adding a Vendor  (New)|Vendor Since: This is not a date. Type a date such as ", 0), 0u)
        << d.shown().back();
    EXPECT_FALSE(s.control("?SV:Since").refusal().empty());
    // With the date mended OK saves, and the form moves on to a blank record that Cancel can leave
    // without a question.
    s.type("?SV:Since", "01/02/2024").press("?OK");
    s.press("?Cancel");
  });
  ui::sample::UpdateSample();
  // Cancel was the last button, yet the response is completed because a vendor had been saved
  // before it.
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(d.shown().front(), "message|Required Entry|Vendor name is required.");
  ASSERT_NE(find("Named"), nullptr);
  EXPECT_EQ(find("Named")->since, rt::validDate(1, 2, 2024));
}

TEST_F(Sample, HistoryKeyCopiesAFieldOfTheLastSave) {
  ui::GlobalRequest = ui::InsertRecord;
  d.onOpen("Adding a Vendor", [this](ui::Screen& s) {
    s.type("?SV:Name", "First").type("?SV:City", "ROME").press("?OK");
    // The key copies the field it is pressed on and no other, so the name of the new record stays
    // empty.
    s.key("?SV:City", ui::HistoryKey);
    EXPECT_EQ(s.text("?SV:City"), "ROME");
    EXPECT_EQ(s.text("?SV:Name"), "");
    d.answer("&Yes");  // the copied city is a change
    s.press("?Cancel");
  });
  ui::sample::UpdateSample();
}

TEST_F(Sample, CalendarFillsTheDate) {
  ui::GlobalRequest = ui::InsertRecord;
  d.onOpen("Adding a Vendor", [this](ui::Screen& s) {
    // The date is queued first, because F2 opens the calendar and takes the answer within the
    // key() call.
    d.answerDate(rt::validDate(7, 4, 2025));
    s.key("?SV:Since", ui::F2Key);
    EXPECT_EQ(s.text("?SV:Since"), "7/04/2025");
    // A date filled in by the calendar counts as a change, so Cancel asks before dropping the
    // record.
    d.answer("&Yes");
    s.press("?Cancel");
  });
  ui::sample::UpdateSample();
}

TEST_F(Sample, ScenarioFileReplays) {
  // The script opens procedures by name, so they must be registered before it runs.
  ui::sample::registerSamples();
  std::string path = std::string(TWK_UI_OUT_DIR) + "/scenario.txt";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before runScript reads it.
  std::ofstream(path) << R"(# add a vendor, find it, pick it
window "Sample Vendors"
  press ?Insert:2
  keys ?Browse:1 tar
  expectselected ?Browse:1 3 "Tarn Works"
  answer &Yes
  press ?Select
end
window "Adding a Vendor"
  expecttitle Adding a Vendor  (New)
  type ?SV:Name tarn works
  press ?OK
  press ?Cancel
end
request 4
open BrowseSample
expectresponse 1
)";
  auto errors = ui::runScript(path);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(ui::sample::buffer().name, "Tarn Works");

  std::ofstream(path) << "window \"Sample Vendors\"\n  expect ?Locator something\n  close\nend\nopen BrowseSample\n"
                         "open NoSuchProcedure\n";
  errors = ui::runScript(path);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("line 2"), std::string::npos);
  EXPECT_NE(errors[1].find("NoSuchProcedure"), std::string::npos);
}

// Pictures of the sample pair, for a look by eye: build/tests/runtime/ui/*.png
TEST_F(Sample, Screenshots) {
  std::string dir = TWK_UI_OUT_DIR;
  d.onOpen("Sample Vendors", [&](ui::Screen& s) {
    // Row 4 is highlighted so that the picture shows the selection, and it is the vendor the form
    // then opens on.
    s.select("?Browse:1", 4);
    EXPECT_TRUE(s.save(dir + "/sample_list.png"));
    s.press("?Change:2");
    s.close();
  });
  d.onOpen("Changing a Vendor", [&](ui::Screen& s) {
    EXPECT_TRUE(s.save(dir + "/sample_form.png"));
    s.choose("?CurrentTab", 2);
    EXPECT_TRUE(s.save(dir + "/sample_form_other.png"));
    s.press("?Cancel");
  });
  ui::sample::BrowseSample();
}

}  // namespace

namespace {

// Enter, a double-click and Delete act on the highlighted row; Insert adds.
TEST_F(Sample, ListKeysActOnTheHighlightedRow) {
  int changing = 0, adding = 0;
  d.onOpen("Sample Vendors", [&](ui::Screen& s) {
    s.keys("?Browse:1", "birch");
    d.answer("&Yes");
    s.key("?Browse:1", ui::DeleteKey);
    EXPECT_EQ(vendors().size(), 29u);
    // Both Change forms have the same title, so a handler is registered just before each key or
    // click that needs one. Closing an unchanged form asks nothing.
    d.onOpen("Changing a Vendor", [&](ui::Screen& f) { ++changing; f.close(); });
    s.key("?Browse:1", ui::EnterKey);
    d.onOpen("Changing a Vendor", [&](ui::Screen& f) { ++changing; f.close(); });
    s.doubleClick("?Browse:1", 2);
    d.onOpen("Adding a Vendor", [&](ui::Screen& f) { ++adding; f.close(); });
    s.key("?Browse:1", ui::InsertKey);
    s.close();
  });
  ui::sample::BrowseSample();
  EXPECT_EQ(find("Birch Lumber"), nullptr);
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(adding, 1);
}

// Esc (the close box) and Cancel on a form with changes ask first; No keeps the form and the typing.
TEST_F(Sample, CancellingChangesAsksFirst) {
  ui::GlobalRequest = ui::InsertRecord;
  d.onOpen("Adding a Vendor", [this](ui::Screen& s) {
    s.close();  // nothing changed: no question
  });
  ui::sample::UpdateSample();
  EXPECT_TRUE(d.shown().empty());

  ui::GlobalRequest = ui::InsertRecord;
  d.onOpen("Adding a Vendor", [this](ui::Screen& s) {
    // Text that is typed but not yet accepted has to count as a change too.
    s.control("?SV:Name").text("Half Typed");  // typed, not yet accepted
    d.answer("&No");
    // An empty equate sends the key to the window rather than to one control.
    s.key("", ui::EscKey);
    EXPECT_EQ(s.text("?SV:Name"), "Half Typed");
    d.answer("&No");
    s.press("?Cancel");
    EXPECT_EQ(s.text("?SV:Name"), "Half Typed");
    d.answer("&Yes");
    s.press("?Cancel");
  });
  ui::sample::UpdateSample();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(find("Half Typed"), nullptr);
  // One question for Esc and one for each of the two Cancels. The first form asked none, so these
  // are the only entries.
  ASSERT_EQ(d.shown().size(), 3u);
  EXPECT_EQ(d.shown()[0], "message|Adding a Vendor  (New)|The vendor has been changed.|Do you want to cancel without saving the changes?");
}

}  // namespace

namespace {

// Typing into the locator box finds as the user types, before the box is left.
TEST_F(Sample, LocatorBoxFindsAsTheUserTypes) {
  d.onOpen("Sample Vendors", [](ui::Screen& s) {
    // The keys go straight to the Qt widget, past the driver's type(), which would also accept the
    // field. The cast relies on the locator being a QLineEdit.
    auto* e = static_cast<QLineEdit*>(s.control("?Locator").widget());
    e->setFocus();
    QTest::keyClicks(e, "z");
    ui::Browse& b = s.browse("?Browse:1");
    // One letter is enough to move the highlight, while the box still has the focus.
    EXPECT_EQ(s.cell("?Browse:1", b.selected(), 3).rfind("Z", 0), 0u) << s.cell("?Browse:1", b.selected(), 3);
    QTest::keyClicks(e, "en");
    EXPECT_EQ(s.cell("?Browse:1", b.selected(), 3).rfind("Zen", 0), 0u);
    EXPECT_EQ(e->text(), "zen");
    s.close();
  });
  ui::sample::BrowseSample();
}

}  // namespace
