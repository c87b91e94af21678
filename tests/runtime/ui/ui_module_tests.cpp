// The module's list helpers on real lists of the window layer: header sort marks, column fitting,
// and the request/response pair the module and the layer share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "twkap/frame/windows/browse_sort_header.h"
#include "twkap/frame/windows/column_autofit.h"
#include "twkap/shared/globals.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

[[maybe_unused]] const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

struct Item { int64_t id; std::string name; };

// A vendor-like list with the sort header and the auto-fit, as the module's windows carry them.
struct Listing : ui::WindowManager {
  std::vector<Item> items{{3, "Birch Lumber"}, {1, "Acme Supply"}, {2, "Cobalt Electric and Plumbing Contractors Ltd"}};
  Item buf;
  ui::VectorSource<Item> src{items, buf};
  ui::Control& list = win.list("?List");
  ui::Browse brw{*this, list, src};
  twkap::BrowseSortHeader sort{brw};
  twkap::BrowseColumnAutoFit fit;
  Listing() : WindowManager("Listing", "") {
    src.field("Name", [](const Item& r) { return r.name; })
        .numericField("ID", [](const Item& r) { return double(r.id); })
        .identity([](const Item& r) { return r.id; })
        .order("ID");
    brw.column("Name", "Name", ui::use(buf.name, "@s50"), 30);
    brw.column("ID", "ID", ui::use(buf.id, "@n3"), 20);
    // a last column that takes the room the window has left, so that the others keep their widths
    brw.column("", "Note", ui::use([] { return std::string(); }, [](const std::string&) { return true; }), 20);
    sort.Init();
    fit.AddList(brw);
  }
  ui::Level TakeEvent() override {
    if (fit.TakeEvents(*this) || sort.TakeEvents(*this)) return ui::Level::Benign;
    return WindowManager::TakeEvent();
  }
  std::vector<std::string> names(ui::Screen& s) {
    std::vector<std::string> n;
    for (auto& r : s.rows("?List")) n.push_back(r[0]);
    return n;
  }
};

TEST(ModuleLists, HeaderClicksSortAndShowMarks) {
  ui::Driver d;
  Listing w;
  d.onOpen("Listing", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    const std::vector<std::string> byName{"Acme Supply", "Birch Lumber", "Cobalt Electric and Plumbing Contractors Ltd"};
    s.header("?List", 1);
    EXPECT_EQ(b.headerText(1), "Name[+]");
    EXPECT_EQ(w.names(s), byName);
    s.header("?List", 1);  // again: turned round
    EXPECT_EQ(b.headerText(1), "Name[-]");
    EXPECT_EQ(w.names(s), std::vector<std::string>(byName.rbegin(), byName.rend()));
    s.header("?List", 2, ui::CtrlKey);  // Ctrl adds a column to the order: numbered marks
    EXPECT_EQ(b.headerText(1), "Name[-1]");
    EXPECT_EQ(b.headerText(2), "ID[+2]");
    s.header("?List", 2, ui::ShiftKey);  // Shift: back to the list's own order, plain headers
    EXPECT_EQ(b.headerText(1), "Name");
    EXPECT_EQ(b.headerText(2), "ID");
    EXPECT_EQ(s.cell("?List", 1, 2), "1");
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(ModuleLists, BorderDoubleClickFitsTheWidestCell) {
  ui::Driver d;
  Listing w;
  d.onOpen("Listing", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    const std::string widest = "Cobalt Electric and Plumbing Contractors Ltd";
    const int needed = b.textWidth(widest) + 2 * b.cellPadding();
    EXPECT_GE(b.columnWidth(1), needed) << "the first page's widest name shows whole";
    b.setColumnWidth(1, 30);  // narrowed by the user
    s.header("?List", 1);  // a plain click sorts and fits nothing
    EXPECT_EQ(b.columnWidth(1), 30);
    s.headerBorder("?List", 1);
    const int fitted = b.columnWidth(1);
    EXPECT_GE(fitted, needed);
    EXPECT_LE(fitted, needed + 4);
    EXPECT_EQ(b.headerText(1), "Name[+]");  // the double-click is no sort click
    s.headerBorder("?List", 2);  // the ID column shrinks to its header
    EXPECT_LT(b.columnWidth(2), 20);
    EXPECT_GE(b.columnWidth(2), b.textWidth("ID"));
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

// A list whose first column shows only an icon (attachments), as the vendor list has it.
struct IconListing : ui::WindowManager {
  std::vector<Item> items{{1, "Acme Supply"}, {2, "Birch Lumber"}};
  Item buf;
  ui::VectorSource<Item> src{items, buf};
  ui::Control& list = win.list("?List");
  ui::Browse brw{*this, list, src};
  twkap::BrowseColumnAutoFit fit;
  IconListing() : WindowManager("IconListing", "") {
    src.field("Name", [](const Item& r) { return r.name; })
        .numericField("ID", [](const Item& r) { return double(r.id); })
        .identity([](const Item& r) { return r.id; })
        .order("ID");
    brw.column("", "", ui::use([] { return std::string(); }, nullptr), 10).iconOnly = true;
    brw.column("Name", "Name", ui::use(buf.name, "@s50"), 30);
    brw.icons({"~attach.ico"});
    brw.onRow([](ui::Row& row) {
      if (!row.cells.empty()) row.cells[0].icon = 1;
    });
    fit.AddList(brw);
  }
  ui::Level TakeEvent() override {
    if (fit.TakeEvents(*this)) return ui::Level::Benign;
    return WindowManager::TakeEvent();
  }
};

TEST(ModuleLists, AnIconOnlyColumnFitsItsIcon) {
  ui::Driver d;
  IconListing w;
  d.onOpen("IconListing", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    ASSERT_GT(b.iconWidth(1), 0);
    s.headerBorder("?List", 1);
    EXPECT_GE(b.columnWidth(1), b.iconWidth(1)) << "the icons stay in sight";
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(ModuleLists, HiddenOrMissingColumnsAreNotFitted) {
  ui::Driver d;
  Listing w;
  d.onOpen("Listing", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    b.setColumnWidth(2, 0);
    EXPECT_FALSE(twkap::BrowseColumnAutoFit::Fit(b, 2));
    EXPECT_EQ(b.columnWidth(2), 0);
    EXPECT_FALSE(twkap::BrowseColumnAutoFit::Fit(b, 9));
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(ModuleLists, OneRequestResponsePairPerThread) {
  EXPECT_EQ(&twkap::GlobalRequest, &ui::GlobalRequest);
  EXPECT_EQ(&twkap::GlobalResponse, &ui::GlobalResponse);
  twkap::GlobalRequest = twkap::ChangeRecord;
  EXPECT_EQ(ui::GlobalRequest, ui::ChangeRecord);
  ui::GlobalResponse = ui::RequestCompleted;
  EXPECT_EQ(twkap::GlobalResponse, twkap::RequestCompleted);
  int other = -1;
  std::thread([&] { other = twkap::GlobalRequest; }).join();
  EXPECT_EQ(other, 0);  // another thread has its own pair
  ui::GlobalRequest = ui::GlobalResponse = 0;
}

}  // namespace

#include "twkap/frame/windows/furniture.h"

namespace {

// The frame's furniture sizes a window by the size its layout gives it.
struct Furnished : ui::WindowManager {
  std::string name;
  twkap::WindowFurnitureKit kit;
  explicit Furnished(const char* procedure) : WindowManager("Furnished", procedure), kit(*this, procedure) {
    win.entry("?Name", "Name:", ui::use(name, "@s30"));
    win.button("?OK", "&OK");
    kit.Prepare();
  }
};

TEST(ModuleWindows, FurnitureSizesByTheDesignedSize) {
  struct Case { const char* procedure; bool fixed, restores; };
  const Case cases[] = {
      {"AttachCheckPDFs", true, false}, // no resizer: its designed size
      {"BrowseAPVendor", false, false}, // resizer, no wider than designed
      {"BrowseErrQue", true, true},     // restores its place whatever the setting
  };
  twkap::PreserveWindowLocations = 0;
  for (const auto& c : cases) {
    ui::Driver d;
    Furnished w(c.procedure);
    ui::Rect designed, least, most;
    d.onOpen("Furnished", [&](ui::Screen& s) {
      designed = w.win.designedSize();
      least = w.win.minimumSize();
      most = w.win.maximumSize();
      s.close();
    });
    w.Run();
    EXPECT_EQ(w.win.isFixedSize(), c.fixed) << c.procedure;
    EXPECT_EQ(w.win.restoresPlace(), c.restores) << c.procedure;
    EXPECT_EQ(least.w, designed.w) << c.procedure;
    EXPECT_EQ(least.h, designed.h) << c.procedure;
    EXPECT_EQ(most.w, designed.w) << c.procedure;
    if (!c.fixed) {
      EXPECT_NEAR(most.h, twkap::kFurnitureMaxHeight, 1) << c.procedure;
    }
  }
  twkap::PreserveWindowLocations = 1;
  Furnished w("BrowseAPVendor");
  EXPECT_TRUE(w.win.restoresPlace());
  twkap::PreserveWindowLocations = 0;
}

}  // namespace
