// The list side of the window furniture: tagging by the space bar and the tag column, remembered
// entries of lists edited in place, and window sizing.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/file.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/module.h"
#include "twkap/frame/report_strings.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

struct Line {
  int64_t id = 0;
  bool tag = false;
  std::string description, account;
};

// A list whose tags are worked by a "Tag/Untag" button, with two cells edited in place.
class TagList : public ui::WindowManager {
 public:
  TagList() : ui::WindowManager("Tag List", "DeactivateVendors"), kit(*this, "DeactivateVendors") {
    for (int i = 1; i <= 4; ++i) rows.push_back({i, false, "Line " + std::to_string(i), ""});
    win.list("?List");
    win.button("?Tag", "Tag/Untag");
    src.field("ID", [](const Line& l) { return std::to_string(l.id); }).order("ID");
    src.identity([](const Line& l) { return l.id; });
    list = std::make_unique<ui::Browse>(*this, win["?List"], src);
    list->column("", "", ui::use([this] { return std::string(cur.tag ? "x" : ""); },
                                 [](const std::string&) { return true; }), 12);
    list->column("APID:Description", "Description", ui::use(cur.description), 80).editable = true;
    list->column("PRDD:Account", "Account", ui::use(cur.account), 60).editable = true;
    onAccepted("?Tag", [this] {
      if (!list->fetchSelected()) return;
      for (auto& r : rows)
        if (r.id == cur.id) r.tag = !r.tag;
      ++presses;
    });
    kit.TagByButton(*list, "?Tag");
  }
  ui::Level Init() override {
    const ui::Level l = ui::WindowManager::Init();
    Open();
    kit.Open();
    return l;
  }
  ui::Level TakeEvent() override {
    if (kit.TakeEvent()) return ui::Level::Notify;
    return ui::WindowManager::TakeEvent();
  }
  std::vector<bool> Tags() const {
    std::vector<bool> t;
    for (const auto& r : rows) t.push_back(r.tag);
    return t;
  }
  std::vector<Line> rows;
  Line cur;
  ui::VectorSource<Line> src{rows, cur};
  std::unique_ptr<ui::Browse> list;
  WindowFurnitureKit kit;
  int presses = 0;
};

class FurnitureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PrivateTempFolder()) / "furniture_lists";
    fs::create_directories(dir);
    ASSERT_EQ(company.Open((dir / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&company);
    Module().autoEntry.InitGlobals();
    Module().autoEntry.SetStatus(true);
  }
  void TearDown() override {
    db::Database::setCurrent(nullptr);
    company.Close();
    fs::remove_all(dir);
  }
  fs::path dir;
  db::Database company;
};

// A list on the window base with a column of its source and a column computed by the window.
class SortedList : public ModuleWindow<ui::WindowManager> {
 public:
  SortedList() : ModuleWindow("Sorted List", "BrowseAPVendor") {
    for (auto [id, name] : {std::pair{1, "Mid Lumber"}, {2, "Acme Supply"}, {3, "Zeta Tools"},
                            {4, "Consolidated Wholesale Building Materials"}})
      rows.push_back({id, false, name, ""});
    win.list("?List");
    win.button("?Close", "Close");
    src.field("APV:VendorID", [](const Line& l) { return std::to_string(l.id); }).order("APV:VENDORID");
    src.field("APV:VendorName", [](const Line& l) { return l.description; });
    src.identity([](const Line& l) { return l.id; });
    list = std::make_unique<ui::Browse>(*this, win["?List"], src);
    list->column("APV:VendorID", "ID", ui::use(cur.id), 20);
    list->column("APV:VendorName", "Vendor Name", ui::use(cur.description), 80);
    list->column("LOC:Shown", "Shown", ui::use([this] { return std::to_string(cur.id * 7 % 5); },
                                               [](const std::string&) { return true; }), 20);
    list->onRow([this](ui::Row& r) {
      if (bold)
        for (auto& c : r.cells) c.weight = 700;
    });
    cancelButton("?Close");
  }
  bool bold = false;  // every row in bold
  std::vector<Line> rows;
  Line cur;
  ui::VectorSource<Line> src{rows, cur};
  std::unique_ptr<ui::Browse> list;
};

TEST_F(FurnitureListTest, AColumnTheListCannotBeOrderedByChangesNothing) {
  ui::Driver driver;
  std::vector<std::string> marks, names;
  driver.onOpen("Sorted List", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    s.header("?List", 2);  // Vendor Name, ascending
    s.header("?List", 3);  // a column of the window's own: refused
    marks = {b.headerText(1), b.headerText(2), b.headerText(3)};
    for (const auto& r : s.rows("?List")) names.push_back(r.at(1));
    s.header("?List", 2);  // the name column is still the current one: it turns descending
    marks.push_back(b.headerText(2));
    s.press("?Close");
  });
  SortedList w;
  w.Run();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(marks, (std::vector<std::string>{"ID", "Vendor Name[+]", "Shown", "Vendor Name[-]"}));
  EXPECT_EQ(names, (std::vector<std::string>{"Acme Supply", "Consolidated Wholesale Building Materials",
                                              "Mid Lumber", "Zeta Tools"}));
}

TEST_F(FurnitureListTest, ABorderDoubleClickFitsBoldRowsInTheirWeight) {
  int fitted[2] = {0, 0};
  for (bool bold : {false, true}) {
    ui::Driver driver;
    driver.onOpen("Sorted List", [&](ui::Screen& s) {
      s.headerBorder("?List", 2);
      fitted[bold] = s.browse("?List").columnWidth(2);
      s.press("?Close");
    });
    SortedList w;
    w.bold = bold;
    w.Run();
    for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  }
  EXPECT_NE(fitted[0], 80) << "the column was fitted";
  EXPECT_GT(fitted[1], fitted[0]) << "bold text is wider";
}

TEST_F(FurnitureListTest, SpaceAndTagColumnWorkTheButton) {
  ui::Driver driver;
  std::vector<std::vector<bool>> seen;
  int highlighted = 0, pressesWhileDisabled = -1;
  driver.onOpen("Tag List", [&](ui::Screen& s) {
    auto& w = static_cast<TagList&>(s.manager());
    s.select("?List", 1);
    s.key("?List", ui::SpaceKey);  // tags row 1, the highlight moves on
    highlighted = w.list->selected();
    seen.push_back(w.Tags());
    s.click("?List", 40, 2);  // row 1, description column: highlights only
    seen.push_back(w.Tags());
    s.click("?List", 3, 2);  // row 1, tag column: untags
    seen.push_back(w.Tags());
    s.select("?List", 4);
    s.key("?List", ui::SpaceKey);  // the last row: tagged, the highlight stays
    seen.push_back(w.Tags());
    w.win["?Tag"].disable();
    const int before = w.presses;
    s.key("?List", ui::SpaceKey);
    pressesWhileDisabled = w.presses - before;
    s.close();
  });
  TagList w;
  w.Run();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(highlighted, 2);
  const std::vector<std::vector<bool>> expected = {{true, false, false, false},
                                                   {true, false, false, false},
                                                   {false, false, false, false},
                                                   {false, false, false, true}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(pressesWhileDisabled, 0);
}

TEST_F(FurnitureListTest, InPlaceEntriesAreRememberedWhileTheEditorRuns) {
  ui::Driver driver;
  TagList w;
  ui::Browse& list = *w.list;
  EXPECT_EQ(w.kit.InPlaceName(list, 2), "");
  w.kit.StartInPlace(list);
  EXPECT_EQ(w.kit.InPlaceName(list, 2), "EIP:APID:Description");
  EXPECT_EQ(w.kit.InPlaceName(list, 1), "");  // not edited in place
  EXPECT_EQ(w.kit.InPlaceName(list, 3), "");  // an account number is never remembered
  struct Edit {
    InPlaceAction action;
    const char* value;
  };
  const Edit edits[] = {{InPlaceAction::Complete, "Lumber"}, {InPlaceAction::Forward, "Nails"},
                        {InPlaceAction::Cancel, "Cancelled"}, {InPlaceAction::Next, "Lath  "},
                        {InPlaceAction::None, "Nothing"}};
  for (const auto& e : edits) w.kit.CommitInPlace(list, 2, e.action, e.value);
  w.kit.CommitInPlace(list, 3, InPlaceAction::Complete, "123456789");
  EXPECT_EQ(w.kit.OfferInPlace(list, 2), (std::vector<std::string>{"Lath", "Nails", "Lumber"}));
  EXPECT_EQ(w.kit.OfferInPlace(list, 2, "l"), (std::vector<std::string>{"Lath", "Lumber"}));
  EXPECT_TRUE(w.kit.OfferInPlace(list, 3).empty());
  w.kit.StopInPlace(list);
  EXPECT_EQ(w.kit.InPlaceName(list, 2), "");
  EXPECT_TRUE(w.kit.OfferInPlace(list, 2).empty());
  // Started again, the column offers what was remembered before.
  w.kit.StartInPlace(list);
  EXPECT_EQ(w.kit.OfferInPlace(list, 2).size(), 3u);
}

TEST(WindowSizing, ByTheWindowsResizeMode) {
  struct Case {
    const char* procedure;
    int w, h;
    WindowSizing expected;
  };
  const Case cases[] = {
      {"BrowseAPBatch", 300, 200, {true, 300, 200, 2000, 1000}},   // its own maximum width
      {"BrowseAPVendor", 300, 200, {true, 300, 200, 300, 1000}},   // the designed width
      {"BrowseAPProofLimits", 300, 200, {true, 300, 200, 0, 0}},   // no maximum
      {"AttachCheckPDFs", 250, 120, {false, 250, 120, 250, 120}},  // no resizer: fixed
      {"NoSuchWindow", 250, 120, {true, 0, 0, 0, 0}},
      {"BrowseAPVendor", 0, 0, {true, 0, 0, 0, 1000}},             // size left to the layout
  };
  for (const auto& c : cases) {
    const WindowSizing z = SizingFor(FurnitureFor(c.procedure), c.w, c.h);
    EXPECT_EQ(z.resizable, c.expected.resizable) << c.procedure;
    EXPECT_EQ(z.minWidth, c.expected.minWidth) << c.procedure;
    EXPECT_EQ(z.minHeight, c.expected.minHeight) << c.procedure;
    EXPECT_EQ(z.maxWidth, c.expected.maxWidth) << c.procedure;
    EXPECT_EQ(z.maxHeight, c.expected.maxHeight) << c.procedure;
  }
}

}  // namespace
}  // namespace twkap
