// The window layer's own sizing: entries as wide as their pictures, buttons that never show as
// blank boxes, lists of a few rows, and list columns wide enough for their headers and rows.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/queue_source.h"
#include "ui/window.h"

namespace {

TEST(UiLayout, EntryWidthFollowsThePicture) {
  struct Case { const char* picture; int chars; bool digits; };
  const std::vector<Case> cases = {
      {"@s50", 50, false}, {"@s255", 60, false}, {"@s2", 3, false}, {"@s1", 3, false},
      {"@n-15.2", 15, true}, {"@d2", 10, true}, {"", 0, false}, {"@q!", 0, false}};
  for (const Case& c : cases) {
    bool digits = !c.digits;
    EXPECT_EQ(ui::entryChars(c.picture, &digits), c.chars) << c.picture;
    EXPECT_EQ(digits, c.digits) << c.picture;
  }

  ui::Window w("Sizes");
  std::string longText, state, given;
  ui::Control& wide = w.entry("?Long", "Long", ui::use(longText, "@s50"));
  ui::Control& narrow = w.entry("?State", "State", ui::use(state, "@s2"));
  ui::Control& fixed = w.entry("?Given", "Given", ui::use(given, "@s50"));
  fixed.width(40);
  const QWidget* l = wide.widget();
  EXPECT_GT(l->sizeHint().width(), 2 * narrow.widget()->sizeHint().width() + w.duX(60));
  EXPECT_LT(narrow.widget()->sizeHint().width(), w.duX(40));
  EXPECT_EQ(fixed.widget()->width(), w.duX(40));  // a width the window gives wins
}

TEST(UiLayout, ButtonWithoutPictureShowsAWord) {
  ui::Window w("Buttons");
  ui::Control& search = w.button("?Search", "", "Search the Vendor File");
  search.icon("~no-such-picture.ico");
  EXPECT_EQ(search.text(), "");  // the stand-in is not the caption
  EXPECT_NE(search.widget()->property("twkFiller"), QVariant());
  ui::Control& bare = w.button("?Bare", "");
  ui::Control& named = w.button("?Named", "Copy From...");
  named.icon("~no-such-picture.ico");
  EXPECT_EQ(named.text(), "Copy From...");
  bare.text("Go");
  EXPECT_EQ(bare.text(), "Go");
  bare.text("");
  EXPECT_EQ(bare.text(), "");
  EXPECT_TRUE(bare.widget()->property("twkFiller").toBool());
}

struct Item { int64_t id = 0; std::string name, phone; };

class Lists : public ui::WindowManager {
 public:
  Lists() : WindowManager("Lists", "TestLists") { win.list("?List"); }
};

TEST(UiLayout, ListsAskForAFewRowsAndColumnsFitTheirRows) {
  std::vector<Item> rows = {{1, "Acme Glass and Window Company of the North", "(555) 796-8681"}, {2, "B", "1"}};
  Item buf;
  ui::VectorSource<Item> src(rows, buf);
  src.field("ID", [](const Item& i) { return std::to_string(i.id); }).order("ID").identity([](const Item& i) { return i.id; });
  Lists m;
  ui::Browse b(m, m.win["?List"], src);
  b.column("", "Name", ui::use([&buf] { return buf.name; }, [](const std::string&) { return true; }));
  b.column("", "External ID", ui::use([&buf] { return buf.phone; }, [](const std::string&) { return true; }), 8);
  b.column("", "Phone", ui::use([&buf] { return buf.phone; }, [](const std::string&) { return true; }));
  const int hint = m.win["?List"].widget()->sizeHint().height();
  EXPECT_GT(hint, m.win.duY(8 * 8));
  EXPECT_LT(hint, m.win.duY(8 * 14));
  b.resetFromStart();
  EXPECT_GE(b.columnWidth(1), b.textWidth(rows[0].name));
  EXPECT_GE(b.columnWidth(2), b.textWidth("External ID"));  // a given width still shows its header
  EXPECT_GE(b.columnWidth(3), b.textWidth("(555) 796-8681"));
}

}  // namespace
