// The designer window driven as a user works it: add, move, resize, edit, undo, save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>

#include "designer/editor.h"
#include "sample.h"
#include "ui/driver.h"
#include "ui/services.h"

using namespace designer;

namespace {

EditorSetup setupFor(SampleFields& s, const std::string& file) {
  EditorSetup e;
  e.folder = "forms";
  e.fileName = file;
  e.fields = s.list;
  e.bindings = &s.bindings;
  e.blank.paper.height = 7000;
  e.blank.bands.push_back(Band{BandKind::Detail, "Check", 3000, std::nullopt, {}});
  return e;
}

// A drag with the left button from one point of the canvas to another (pixels of its frame).
void drag(ui::Screen& s, QPoint from, QPoint to) {
  QWidget* w = s.control("?Canvas").widget();
  auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();
}

}  // namespace

TEST(Designer, AddMoveResizeUndoAndSave) {
  std::filesystem::create_directories("forms");
  std::filesystem::remove("forms/check.twkform");   // a new form's name: none stands there
  SampleFields fields;
  ui::Driver d;
  Editor ed("Form Designer", "FormDesigner");
  ed.setup(setupFor(fields, ""));
  d.onOpen("Form Designer", [&](ui::Screen& s) {
    s.press("?AddText");
    ASSERT_EQ(ed.form().bands[0].items.size(), 1u);
    EXPECT_EQ(ed.selected(), 0);
    // the keyboard moves by the grid, Shift resizes
    s.key("?Canvas", ui::RightKey).key("?Canvas", ui::RightKey).key("?Canvas", ui::DownKey);
    s.key("?Canvas", ui::RightKey | ui::ShiftKey);
    const Item& t = ed.form().bands[0].items[0];
    EXPECT_EQ(t.x, 2 * kGrid);
    EXPECT_EQ(t.y, kGrid);
    EXPECT_EQ(t.width, 1000 + kGrid);
    // the property panel edits the selected item
    s.type("?Value", "PAY TO THE ORDER OF");
    EXPECT_EQ(ed.form().bands[0].items[0].value, "PAY TO THE ORDER OF");
    s.type("?X", "700");
    EXPECT_EQ(ed.form().bands[0].items[0].x, 700);
    s.type("?BandHeight", "3500");
    EXPECT_EQ(ed.form().bands[0].height, 3500);
    s.press("?Undo");
    EXPECT_EQ(ed.form().bands[0].height, 3000);

    // a field from the field list, by its highlighted row
    const auto rows = s.rows("?Fields");
    int vendorRow = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][2] == "S:VendorName") vendorRow = int(i) + 1;
    ASSERT_GT(vendorRow, 0);
    s.select("?Fields", vendorRow).press("?AddField");
    ASSERT_EQ(ed.form().bands[0].items.size(), 2u);
    EXPECT_EQ(ed.form().bands[0].items[1].kind, ItemKind::Field);
    EXPECT_EQ(ed.form().bands[0].items[1].value, "S:VendorName");
    EXPECT_EQ(ed.form().bands[0].items[1].picture, "@s50");

    // the mouse drags the field by 1 inch right and half an inch down, snapped to the grid
    const Editor::Box box = ed.itemBox(0, 1);
    const int inch = int(1000 * ed.scale());
    QWidget* frame = s.control("?Canvas").widget();
    const Item before = ed.form().bands[0].items[1];
    // the canvas lies inside the frame; find where its origin is
    QWidget* drawing = nullptr;
    for (QWidget* c : frame->findChildren<QWidget*>())
      if (c->testAttribute(Qt::WA_TransparentForMouseEvents) && c->minimumWidth() > 100) drawing = c;
    ASSERT_TRUE(drawing);
    const QPoint origin = drawing->mapTo(frame, QPoint(0, 0));
    const QPoint grab = origin + QPoint(box.x + 5, box.y + 3);
    drag(s, grab, grab + QPoint(inch, inch / 2));
    const Item& moved = ed.form().bands[0].items[1];
    EXPECT_EQ(moved.x, before.x + 1000);
    EXPECT_EQ(moved.y, before.y + 500);
    EXPECT_EQ(moved.width, before.width);

    // a bad expression is refused with its place, and the form keeps what it had
    s.press("?AddExpression");
    d.answer(ui::ButtonOk);
    s.type("?Value", "S:Amount * ");
    EXPECT_EQ(ed.form().bands[0].items[2].value, "''");
    ASSERT_FALSE(d.shown().empty());
    EXPECT_NE(d.shown().back().find("cannot be used"), std::string::npos) << d.shown().back();

    // undo: the expression, then the drag
    s.press("?Undo");
    ASSERT_EQ(ed.form().bands[0].items.size(), 2u);
    s.press("?Undo");
    EXPECT_EQ(ed.form().bands[0].items[1].x, before.x);
    EXPECT_EQ(ed.form().bands[0].items[1].y, before.y);

    // a field dragged from the list and dropped on the page lands where it was dropped
    int amountRow = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][2] == "S:Amount") amountRow = int(i) + 1;
    s.select("?Fields", amountRow);
    {
      QMimeData data;
      data.setData("application/x-twk-list-row", "designer-field");
      const QPoint at = origin + QPoint(int(2000 * ed.scale()) + 1, ed.itemBox(0, 0).y + int(1000 * ed.scale()) + 1);
      // as the drag manager delivers it: the frame takes the drag, then the drop
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(frame, &enter);
      ASSERT_TRUE(enter.isAccepted());
      QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(frame, &drop);
    }
    ASSERT_EQ(ed.form().bands[0].items.size(), 3u);
    EXPECT_EQ(ed.form().bands[0].items[2].value, "S:Amount");
    EXPECT_EQ(ed.form().bands[0].items[2].x, 2000);
    s.press("?Undo");

    // a page header band above the detail band
    d.answerMenu(1);
    s.press("?AddBand");
    ASSERT_EQ(ed.form().bands.size(), 2u);
    EXPECT_EQ(ed.form().bands[0].kind, BandKind::Header);
    EXPECT_EQ(ed.band(), 0);
    s.press("?AddText");
    EXPECT_EQ(ed.form().bands[0].items.size(), 1u);
    s.press("?Undo").press("?Undo");
    ASSERT_EQ(ed.form().bands.size(), 1u);
    // Delete without a selected item takes the band, after asking when it holds items
    d.answerMenu(3);
    s.press("?AddBand");
    ASSERT_EQ(ed.form().bands.size(), 2u);
    EXPECT_EQ(ed.form().bands[1].kind, BandKind::Footer);
    s.press("?Delete");
    ASSERT_EQ(ed.form().bands.size(), 1u);
    s.select("?Fields", amountRow).press("?AddField");
    ed.select(-1);
    d.answer(ui::ButtonNo);
    s.press("?Delete");
    ASSERT_EQ(ed.form().bands.size(), 1u);  // the only band stays
    s.press("?Undo");

    s.save("designer.png");
    s.type("?FileName", "check.twkform").press("?Save");
    EXPECT_FALSE(ed.dirty());
    s.close();
  });
  EXPECT_EQ(ed.Run(), ui::RequestCompleted);  // a form was saved
  EXPECT_TRUE(d.failures().empty());
  const Form saved = loadForm("forms/check.twkform");
  EXPECT_EQ(saved, ed.form());
  ASSERT_EQ(saved.bands[0].items.size(), 2u);
  EXPECT_EQ(saved.bands[0].items[0].value, "PAY TO THE ORDER OF");
  EXPECT_EQ(saved.reportType, "SampleForm");
}

TEST(Designer, ClosingWithChangesAsksAndAFileOutsideTheFolderIsRefused) {
  std::filesystem::create_directories("forms");
  SampleFields fields;
  {
    ui::Driver d;
    Editor ed("Form Designer", "FormDesigner");
    ed.setup(setupFor(fields, ""));
    d.onOpen("Form Designer", [&](ui::Screen& s) {
      s.press("?AddBox");
      s.type("?FileName", "../escape.twkform");
      d.answer(ui::ButtonOk);
      s.press("?Save");
      EXPECT_TRUE(ed.dirty());
      // another form of the folder opened over the unsaved changes, after the question
      Form other = ed.form();
      other.name = "Other";
      other.bands[0].items.clear();
      saveForm(other, "forms/other.twkform");
      s.type("?FileName", "other.twkform");
      d.answer(ui::ButtonNo);  // do not save the changes
      s.press("?Open");
      EXPECT_EQ(ed.form(), other);
      EXPECT_FALSE(ed.dirty());
      s.press("?Undo");  // nothing to undo in a form just opened
      EXPECT_EQ(ed.form(), other);
      // Close with a change: Cancel keeps the window, No closes without saving
      s.press("?AddLine");
      d.answer(ui::ButtonCancel);
      s.press("?Close");
      EXPECT_TRUE(s.open());
      d.answer(ui::ButtonNo);
      s.press("?Close");
    });
    ed.Run();
    EXPECT_TRUE(d.failures().empty());
    EXPECT_FALSE(std::filesystem::exists("escape.twkform"));
    ASSERT_GE(d.shown().size(), 2u);
    EXPECT_NE(d.shown()[0].find("not inside the form folder"), std::string::npos) << d.shown()[0];
    EXPECT_NE(d.shown()[1].find("Save the changes"), std::string::npos);
    EXPECT_EQ(d.shown().size(), 4u);
  }
  Editor ed("Form Designer", "FormDesigner");
  EXPECT_THROW(ed.setup(setupFor(fields, "/etc/passwd")), FormError);
}

TEST(Designer, GroupBandsBreakOnAFieldAndTheirFieldsAddUp) {
  std::filesystem::create_directories("forms");
  SampleFields fields;
  ui::Driver d;
  Editor ed("Form Designer", "FormDesigner");
  ed.setup(setupFor(fields, ""));
  d.onOpen("Form Designer", [&](ui::Screen& s) {
    // a group header goes above the detail band, a group footer below it
    d.answerMenu(4);
    s.press("?AddBand");
    ASSERT_EQ(ed.form().bands.size(), 2u);
    EXPECT_EQ(ed.form().bands[0].kind, BandKind::GroupHeader);
    EXPECT_EQ(ed.band(), 0);
    EXPECT_TRUE(ed.form().bands[0].on.empty());  // the whole report until a field is named
    s.type("?BreakOn", "Vendor Name");           // by the caption the list shows
    EXPECT_EQ(ed.form().bands[0].on, "S:VendorName");
    d.answer(ui::ButtonOk);
    s.type("?BreakOn", "S:Nothing");  // not offered: refused, the band keeps its field
    EXPECT_EQ(ed.form().bands[0].on, "S:VendorName");
    ASSERT_FALSE(d.shown().empty());
    EXPECT_NE(d.shown().back().find("does not offer"), std::string::npos) << d.shown().back();

    d.answerMenu(5);
    s.press("?AddBand");
    ASSERT_EQ(ed.form().bands.size(), 3u);
    EXPECT_EQ(ed.form().bands[2].kind, BandKind::GroupFooter);
    s.type("?BreakOn", "S:VendorName");
    const auto rows = s.rows("?Fields");
    int amountRow = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][2] == "S:Amount") amountRow = int(i) + 1;
    s.select("?Fields", amountRow).press("?AddField");
    s.choose("?Total", "Sum");
    EXPECT_EQ(ed.form().bands[2].items[0].total, Total::Sum);
    s.press("?Undo");
    EXPECT_EQ(ed.form().bands[2].items[0].total, Total::None);
    s.choose("?Total", "Sum");

    // a total in a detail band is not offered; a detail band may print the record before
    ed.chooseBand(1);
    s.press("?AddField");
    EXPECT_TRUE(s.control("?Total").widget()->isEnabled() == false);
    s.check("?Previous", true);
    EXPECT_TRUE(ed.form().bands[1].previous);
    s.save("designer-groups.png");
    s.type("?FileName", "groups.twkform").press("?Save");
    s.close();
  });
  EXPECT_EQ(ed.Run(), ui::RequestCompleted);
  EXPECT_TRUE(d.failures().empty());
  // saved and opened again as drawn
  const Form saved = loadForm("forms/groups.twkform");
  EXPECT_EQ(saved, ed.form());
  Editor again("Form Designer", "FormDesigner");
  again.setup(setupFor(fields, "groups.twkform"));
  EXPECT_EQ(again.form(), saved);
  EXPECT_EQ(saved.bands[2].on, "S:VendorName");
  EXPECT_EQ(saved.bands[2].items[0].total, Total::Sum);
}
