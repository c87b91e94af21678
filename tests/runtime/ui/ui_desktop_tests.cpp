// Opening web and mail addresses on the desktop; window sizes; cell editors of lists.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QMainWindow>

#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/queue_source.h"
#include "ui/services.h"

namespace {

// Runs before main, so Qt finds the platform setting when the first application object is made and
// needs no display. The final 0 leaves a value already present in the environment alone.
[[maybe_unused]] const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

TEST(OpenUrl, TakesOnlyEncodedWebAndMailAddresses) {
  struct Case { const char* url; bool taken; };
  const Case cases[] = {
      {"https://www.openstreetmap.org/search?query=1%20Main%20St", true},
      {"HTTP://example.com/", true},
      {"mailto:pat%40example.com?subject=Hi%20there", true},
      {"mailto:", false},                          // nobody to write to
      {"https://", false},                         // no host
      {"http:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"/usr/bin/xterm", false},
      {"", false},
      {"https://a.b/x y", false},                  // unencoded space
      {"https://a.b/x\ty", false},                 // control characters
      {"https://a.b/x\n", false},
      {"https://a.b/\"x", false},
      {"https://a.b/<script>", false},
      {"https://a.b/caf\xC3\xA9", false},          // unencoded UTF-8
      {"https://a.b/%zz", false},                  // a broken escape
      {" https://a.b/", false},
  };
  std::vector<std::string> opened;
  // The opener outlives this call and holds opened by reference, so it must be cleared before the
  // vector goes out of scope. It always answers true, which leaves the address check alone to
  // decide what openUrl returns.
  ui::setUrlOpener([&](const std::string& u) { opened.push_back(u); return true; });
  std::vector<std::string> want;
  for (const auto& c : cases) {
    EXPECT_EQ(ui::isOpenableUrl(c.url), c.taken) << c.url;
    EXPECT_EQ(ui::openUrl(c.url), c.taken) << c.url;
    if (c.taken) want.push_back(c.url);
  }
  ui::setUrlOpener({});
  EXPECT_EQ(opened, want);  // what is refused never reaches the opener
}

TEST(OpenUrl, OpenerAnswersAndTheDriverRecordsTheRest) {
  // The opener's answer is passed on: a well-formed address still fails when nothing could open
  // it.
  ui::setUrlOpener([](const std::string&) { return false; });  // the desktop had no program for it
  EXPECT_FALSE(ui::openUrl("https://example.com/"));
  ui::setUrlOpener({});
  ui::Driver d;
  // With no opener set, the living driver takes the address and records it; the raw angle brackets
  // below are refused before they get that far.
  EXPECT_TRUE(ui::openUrl("https://example.com/?q=%3Cb%3E"));
  EXPECT_FALSE(ui::openUrl("https://example.com/?q=<b>"));
  EXPECT_EQ(d.openedUrls(), std::vector<std::string>{"https://example.com/?q=%3Cb%3E"});
  EXPECT_TRUE(d.openedDocuments().empty());
}

// A small dialog whose size comes from its layout.
struct Sized : ui::WindowManager {
  std::string name;
  // The procedure name is the key the window's place is saved under, so two windows given the same
  // name share one place.
  explicit Sized(const std::string& procedure = "") : WindowManager("Sized", procedure) {
    win.entry("?Name", "Name:", ui::use(name, "@s30"));
    win.button("?OK", "&OK");
  }
};

TEST(WindowSize, FixedOrLimitedByTheDesignedSize) {
  // In the limits, Designed stands for the designed size and 0 for no limit. growW and growH are
  // what is left of a request for 100 by 50 more: 0 where a maximum holds.
  struct Case { const char* what; int minW, minH, maxW, maxH; bool fixed; int growW, growH; };
  const Case cases[] = {
      {"fixed", 0, 0, 0, 0, true, 0, 0},
      {"not smaller", ui::Designed, ui::Designed, 0, 0, false, 100, 50},
      {"not wider", ui::Designed, ui::Designed, ui::Designed, 0, false, 0, 50},
  };
  for (const auto& c : cases) {
    ui::Driver d;
    Sized w;
    if (c.fixed) w.win.fixedSize();
    else w.win.limits(c.minW, c.minH, c.maxW, c.maxH);
    ui::Rect designed, grown, shrunk;
    // The sizes are taken while the window is open, so this handler must be registered before Run;
    // closing the window lets Run return.
    d.onOpen("Sized", [&](ui::Screen& s) {
      designed = w.win.designedSize();
      w.win.size(designed.w + 100, designed.h + 50);
      grown = w.win.size();
      w.win.size(10, 10);
      shrunk = w.win.size();
      s.close();
    });
    w.Run();
    EXPECT_TRUE(d.failures().empty()) << c.what;
    EXPECT_GT(designed.w, 10) << c.what;
    EXPECT_NEAR(grown.w, designed.w + c.growW, 1) << c.what;
    EXPECT_NEAR(grown.h, designed.h + c.growH, 1) << c.what;
    EXPECT_EQ(shrunk.w, designed.w) << c.what;
    EXPECT_EQ(shrunk.h, designed.h) << c.what;
  }
}

TEST(WindowSize, SavedPlaceRestoredOnlyWhenAsked) {
  ui::Driver d;
  ui::Rect designed, bigger;
  {
    // The block ends this window before the next is made; closing it stores the bigger size under
    // SizedPlace.
    Sized w("SizedPlace");
    d.onOpen("Sized", [&](ui::Screen& s) {
      designed = w.win.designedSize();
      w.win.size(designed.w + 60, designed.h + 30);
      bigger = w.win.size();
      s.close();
    });
    w.Run();
  }
  // true comes first: it reopens at the bigger size and stores that again, so in the second round
  // a stored place exists and is ignored.
  for (bool restore : {true, false}) {  // (each saves its place again as it closes)
    Sized w("SizedPlace");
    w.win.restorePlace(restore);
    ui::Rect opened;
    d.onOpen("Sized", [&](ui::Screen& s) { opened = w.win.size(); s.close(); });
    w.Run();
    EXPECT_EQ(opened.w, restore ? bigger.w : designed.w) << restore;
    EXPECT_EQ(opened.h, restore ? bigger.h : designed.h) << restore;
  }
  EXPECT_TRUE(d.failures().empty());
}

// A window without a place of its own, opened from the main window's menu, opens over the main
// window at the same place each time, whichever window was active before it (another top-level
// window, none at all).
TEST(WindowSize, AWindowWithoutAPlaceOpensAtTheSamePlaceEachTime) {
  ui::Driver d;
  QMainWindow main;
  main.setGeometry(40, 60, 900, 600);
  main.show();
  QWidget other;
  other.setGeometry(700, 400, 300, 200);
  other.show();
  std::vector<QPoint> places;
  // main comes up twice, so a place that drifts from one opening to the next would show as well.
  for (QWidget* active : std::vector<QWidget*>{&main, &other, nullptr, &main}) {
    QApplication::setActiveWindow(active);
    Sized w;
    w.win.restorePlace(false);
    d.onOpen("Sized", [&](ui::Screen& s) {
      places.push_back(w.win.widget()->pos());
      s.close();
    });
    w.Run();
  }
  // Stops here if an opening was missed, since front() below needs an element.
  ASSERT_EQ(places.size(), 4u);
  for (const QPoint& p : places) EXPECT_EQ(p, places.front()) << "opened at " << p.x() << "," << p.y();
  EXPECT_TRUE(main.geometry().contains(places.front())) << "over the main window";
  EXPECT_TRUE(d.failures().empty());
}

TEST(WindowSize, FullHeightTakesItsMaximum) {
  ui::Driver d;
  Sized w;
  // The second argument caps the height, which makes the expected value independent of a taller
  // screen.
  w.win.fullHeight(true, 120);
  ui::Rect opened;
  d.onOpen("Sized", [&](ui::Screen& s) { opened = w.win.size(); s.close(); });
  w.Run();
  EXPECT_NEAR(opened.h, 120, 1);
}

// A list of lines edited in place: two editable columns between read-only ones.
struct Line { int64_t id; std::string item, qty, note; };
// Members are initialised in the order declared, and that order matters: src is built on rows and
// buf, and brw on list and src.
struct Lines : ui::WindowManager {
  std::vector<Line> rows{{1, "Nails", "10", "a"}, {2, "Lath", "20", "b"}, {3, "Lumber", "30", "c"}};
  Line buf;
  ui::VectorSource<Line> src{rows, buf};
  ui::Control& list = win.list("?Lines");
  ui::Browse brw{*this, list, src};
  std::vector<std::string> log;
  // What the onEditEnd handler returns: true tells the browse that the window decides what
  // follows, so no next cell is opened.
  bool takeOver = false;
  Lines() : WindowManager("Lines", "") {
    src.numericField("ID", [](const Line& r) { return double(r.id); }).identity([](const Line& r) { return r.id; }).order("ID");
    // Columns are numbered from 1 in this order: Item 1, Qty 2, Note 3. Without editable set, as
    // for Note, editCell refuses the cell.
    brw.column("Item", "Item", ui::use(buf.item, "@s20"), 40).editable = true;
    brw.column("Qty", "Qty", ui::use(buf.qty, "@n5"), 20).editable = true;
    brw.column("Note", "Note", ui::use(buf.note, "@s5"), 20);
    brw.onEditStart([this](int r, int c) { log.push_back("start " + std::to_string(r) + "," + std::to_string(c)); });
    brw.onEditEnd([this](int r, int c, ui::EditEnd how) {
      log.push_back("end " + std::to_string(r) + "," + std::to_string(c) + " " + std::to_string(int(how)));
      return takeOver;
    });
  }
};

TEST(CellEditor, KeysEndTheEditAndMoveOn) {
  ui::Driver d;
  Lines w;
  d.onOpen("Lines", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?Lines");
    EXPECT_FALSE(b.editCell(1, 3));            // not editable
    ASSERT_TRUE(b.editCell(1, 1));
    EXPECT_EQ(b.editorText(), "Nails");
    s.typeCell("?Lines", "Spikes").key("?Lines", ui::TabKey);        // taken; on to Qty
    EXPECT_EQ(b.editRow(), 1);
    EXPECT_EQ(b.editColumn(), 2);
    // Note is skipped because it cannot be edited, so Tab goes from Qty to Item of the next row.
    s.typeCell("?Lines", "12").key("?Lines", ui::TabKey);            // past the last: next row
    EXPECT_EQ(b.editRow(), 2);
    EXPECT_EQ(b.editColumn(), 1);
    s.key("?Lines", ui::TabKey | ui::ShiftKey);                       // back to row 1, Qty
    EXPECT_EQ(b.editRow(), 1);
    EXPECT_EQ(b.editColumn(), 2);
    s.key("?Lines", ui::DownKey);                                     // same column, next row
    EXPECT_EQ(b.editRow(), 2);
    s.typeCell("?Lines", "99").key("?Lines", ui::EscKey);             // cancelled: not taken
    EXPECT_FALSE(b.editing());
    ASSERT_TRUE(b.editCell(3, 2));
    s.key("?Lines", ui::UpKey);
    EXPECT_EQ(b.editRow(), 2);
    s.typeCell("?Lines", "25").key("?Lines", ui::EnterKey);           // taken; editing ends
    EXPECT_FALSE(b.editing());
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
  EXPECT_EQ(w.rows[0].item, "Spikes");
  EXPECT_EQ(w.rows[0].qty, "12");
  EXPECT_EQ(w.rows[1].qty, "25");
  // Each end entry closes with the EditEnd number: 1 Tab, 2 Shift+Tab, 3 Enter, 4 Esc, 5 Down, 6
  // Up. An end is logged before the start of the cell that follows, Esc is reported like the
  // others, and the refused editCell(1, 3) leaves no trace.
  const std::vector<std::string> log{"start 1,1", "end 1,1 1", "start 1,2", "end 1,2 1", "start 2,1", "end 2,1 2",
                                     "start 1,2", "end 1,2 5", "start 2,2", "end 2,2 4", "start 3,2", "end 3,2 6",
                                     "start 2,2", "end 2,2 3"};
  EXPECT_EQ(w.log, log);
}

TEST(CellEditor, RefusedValueKeepsTheEditorAndTheWindowCanTakeOver) {
  ui::Driver d;
  Lines w;
  w.takeOver = true;
  d.onOpen("Lines", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?Lines");
    ASSERT_TRUE(b.editCell(2, 2));
    s.typeCell("?Lines", "12x").key("?Lines", ui::TabKey);           // not a number: refused
    EXPECT_TRUE(b.editing());
    EXPECT_EQ(b.editColumn(), 2);
    EXPECT_EQ(b.editorText(), "12x");
    s.typeCell("?Lines", "7").key("?Lines", ui::TabKey);             // the window decides: nothing opens
    EXPECT_FALSE(b.editing());
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
  // The value is stored even though the window takes over the move.
  EXPECT_EQ(w.rows[1].qty, "7");
  // No start entry follows the last end, so no further cell was opened.
  EXPECT_EQ(w.log.back(), "end 2,2 1");
}

}  // namespace
