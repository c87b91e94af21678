// Browses over a view of the record store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "db/file.h"
#include "db/view.h"
#include "rt/errors.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/view_source.h"
#include "ui/window_p.h"
#include "ui/services.h"

namespace {

[[maybe_unused]] const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

struct PickRec {
  uint32_t ID = 0;
  rt::String<30> Name;
  static inline const db::Key KeyID{"KeyID"};
  static inline const db::Key KeyName{"KeyName"};
};

db::Buffer<PickRec> UP{"UIPick"};
db::Access<PickRec> Access_UIPick{UP};

// A file joined to the picks: some picks have an owner.
struct OwnerRec {
  uint32_t PickID = 0;
  rt::String<30> Owner;
  static inline const db::Key KeyPick{"KeyPick"};
};

db::Buffer<OwnerRec> UO{"UIOwner"};
db::Access<OwnerRec> Access_UIOwner{UO};

class ViewBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool declared = [] {
      db::dictionary().add(db::FileDecl<PickRec>("UIPick", "UP")
                               .field("ID", &PickRec::ID)
                               .field("Name", &PickRec::Name)
                               .key("KeyID", {"ID"}, db::Unique | db::Primary)
                               .key("KeyName", {"Name"}, db::Dup | db::NoCase));
      return true;
    }();
    (void)declared;
    char tmpl[] = "/tmp/twkuiXXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_EQ(company.Open(dir + "/company.db"), db::Level::Benign);
    db::Database::setCurrent(&company);
    ASSERT_EQ(Access_UIPick.Open(), db::Level::Benign);
    for (uint32_t i = 1; i <= 300; ++i) {
      UP.clear();
      UP.ID = i;
      char name[32];
      std::snprintf(name, sizeof name, "Vendor %03u", i);
      UP.Name = name;
      ASSERT_EQ(Access_UIPick.Insert(), db::Level::Benign);
    }
  }
  void TearDown() override {
    Access_UIPick.Close();
    db::Database::setCurrent(nullptr);
    company.Close();
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  db::Database company;
};

struct PickList : ui::WindowManager {
  db::View view{Access_UIPick};
  ui::ViewSource src{view, Access_UIPick};
  ui::Control& list = win.list("?List");
  ui::Browse brw{*this, list, src};
  explicit PickList(bool owners = false) : WindowManager("Pick", "") {
    if (owners) view.join(Access_UIOwner, OwnerRec::KeyPick, {"UP:ID"});
    src.order({"UPPER(UP:Name)"}).order({"-UP:ID"}).locator([](const std::string& t) {
      UP.clear();
      UP.Name = t;
    });
    brw.column("UP:ID", "ID", ui::use(UP.ID, "@n6"));
    brw.column("UP:Name", "Name", ui::use(UP.Name));
    if (owners) brw.column("UO:Owner", "Owner", ui::use(UO.Owner));
    brw.locator(nullptr);
    brw.setPageSize(10);
  }
};

TEST_F(ViewBrowse, PagesLocatesAndFetches) {
  ui::Driver d;
  PickList w;
  d.onOpen("Pick", [](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    b.setPageSize(10);
    b.home();
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 001");
    b.pageDown();
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 011");
    EXPECT_EQ(s.cell("?List", 10, 2), "Vendor 020");
    b.pageUp();
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 001");
    b.last();
    EXPECT_EQ(s.cell("?List", 10, 2), "Vendor 300");
    b.pageUp();
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 281");
    EXPECT_TRUE(b.locate("vendor 15"));
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 150");
    s.select("?List", 3);
    ASSERT_TRUE(b.fetchSelected());
    EXPECT_EQ(UP.Name.str(), "Vendor 152");
    b.setOrder(2);  // stays on the highlighted row
    EXPECT_EQ(s.cell("?List", b.selected(), 2), "Vendor 152");
    EXPECT_EQ(s.cell("?List", b.selected() + 1, 2), "Vendor 151");
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST_F(ViewBrowse, ScrollThumbFollowsThePosition) {
  ui::Driver d;
  PickList w;
  d.onOpen("Pick", [](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    b.setPageSize(10);
    b.home();
    EXPECT_DOUBLE_EQ(b.thumb(), 0.0);
    b.pageDown();  // counted on from the first row
    EXPECT_NEAR(b.thumb(), 10.0 / 299, 0.002);
    b.last();
    EXPECT_DOUBLE_EQ(b.thumb(), 1.0);
    b.pageUp();  // counted back from the last row: the highlight stays on the page's last row
    EXPECT_NEAR(b.thumb(), 289.0 / 299, 0.002);
    ASSERT_TRUE(b.locate("vendor 15"));  // reached by its value: an estimate between the ends
    double located = b.thumb();
    EXPECT_GT(located, 0.1);
    EXPECT_LT(located, 0.9);
    b.pageDown();  // and paging on from there keeps counting
    EXPECT_GT(b.thumb(), located);
    b.locate("vendor 15");
    s.select("?List", 3);
    b.setOrder(2);  // by number, descending: 152 stands about half way
    EXPECT_EQ(s.cell("?List", b.selected(), 2), "Vendor 152");
    EXPECT_NEAR(b.thumb(), 148.0 / 299, 0.01);
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

// A list over a view with a joined file: every row's own joined record, or none.
class JoinedViewBrowse : public ViewBrowse {
 protected:
  void SetUp() override {
    static const bool declared = [] {
      db::dictionary().add(db::FileDecl<OwnerRec>("UIOwner", "UO")
                               .field("PickID", &OwnerRec::PickID)
                               .field("Owner", &OwnerRec::Owner)
                               .key("KeyPick", {"PickID"}, db::Unique | db::Primary));
      return true;
    }();
    (void)declared;
    ViewBrowse::SetUp();
    ASSERT_EQ(Access_UIOwner.Open(), db::Level::Benign);
    for (uint32_t i = 1; i <= 300; i += 2) {  // the even picks have no owner
      UO.clear();
      UO.PickID = i;
      UO.Owner = "Owner of " + std::to_string(i);
      ASSERT_EQ(Access_UIOwner.Insert(), db::Level::Benign);
    }
  }
  void TearDown() override {
    Access_UIOwner.Close();
    ViewBrowse::TearDown();
  }
};

TEST_F(JoinedViewBrowse, TheHighlightedRowBringsItsOwnJoinedRecord) {
  ui::Driver d;
  PickList w(true);
  d.onOpen("Pick", [](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    b.setPageSize(10);
    b.home();  // the page read leaves the buffers on its last row
    struct Case { int row; uint32_t id; const char* owner; };
    for (const Case& c : {Case{1, 1, "Owner of 1"}, Case{2, 2, ""}, Case{3, 3, "Owner of 3"}, Case{1, 1, "Owner of 1"}}) {
      s.select("?List", c.row);
      ASSERT_TRUE(b.fetchSelected());
      EXPECT_EQ(UP.ID, c.id);
      EXPECT_EQ(UO.Owner.str(), c.owner) << "row " << c.row;
      EXPECT_EQ(UO.PickID, c.owner[0] ? c.id : 0u) << "a row without an owner clears the buffer";
    }
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

}  // namespace

// Another process sees whether this one still holds its locks on the store: fcntl shows a
// process the locks of others only.
bool lockedByAnother(const std::string& file) {
  pid_t child = fork();
  if (child == 0) {
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) _exit(2);
    struct flock l{};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;  // the whole file
    if (fcntl(fd, F_GETLK, &l) != 0) _exit(3);
    _exit(l.l_type == F_UNLCK ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file dialog that shows the company's folder draws every file there; it must do so from the
// names alone.  Opening and closing the store's files would end this process's locks on them,
// and another session closing the company would then remove the journal in use.
TEST_F(ViewBrowse, FileDialogLeavesTheStoresLocksAlone) {
  if (company.isServer()) GTEST_SKIP() << "a property of the company file";
  const std::string shm = dir + "/company.db-shm";
  ASSERT_TRUE(std::filesystem::exists(shm));
  ASSERT_TRUE(lockedByAnother(shm)) << "the open store holds its shared-memory lock";

  std::unique_ptr<QFileDialog> dlg(ui::makeFileDialog("PDF File Name and Location", dir + "/Vendors.pdf",
                                                       "PDF Files|*.pdf|All Files|*.*", ui::FileSave));
  EXPECT_EQ(dlg->directory().absolutePath(), ui::documentsFolder()) << "it starts in the documents folder";
  EXPECT_EQ(dlg->selectedFiles().value(0).section('/', -1), "Vendors.pdf");

  // the user goes to the company's folder anyway and looks at it, as a list and in detail
  dlg->setNameFilter("All Files (*)");
  dlg->show();
  bool loaded = false;
  QObject::connect(dlg.get(), &QFileDialog::directoryEntered, [&] { loaded = false; });
  auto* model = dlg->findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString&) { loaded = true; });
  dlg->setDirectory(QString::fromStdString(dir));
  for (QFileDialog::ViewMode mode : {QFileDialog::List, QFileDialog::Detail}) {
    dlg->setViewMode(mode);
    EXPECT_TRUE(QTest::qWaitFor([&loaded] { return loaded; }, 120'000));
    QTest::qWait(300);  // icons and kinds are gathered on a thread of their own
    dlg->repaint();
  }
  EXPECT_TRUE(loaded);
  dlg->close();
  dlg.reset();
  QApplication::processEvents();

  EXPECT_TRUE(lockedByAnother(shm)) << "the dialog ended the store's lock";
  UP.clear();
  UP.ID = 999;
  UP.Name = "After the dialog";
  EXPECT_EQ(Access_UIPick.Insert(), db::Level::Benign);
}

// Another station (a second process) changes the record while a form has it open: the save is
// refused once, the form offers to load the saved record, shows what the user typed beside the
// field, and the next OK saves.
struct PickForm : ui::Form {
  db::View view{Access_UIPick};
  ui::ViewSource src{view, Access_UIPick};
  PickForm() : Form("Pick", "PickForm", "Pick") {
    win.entry("?UP:Name", "Name:", ui::use(UP.Name));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.end();
    updateFile(src);
  }
};

void renameElsewhere(const std::string& path, uint32_t id, const std::string& name) {
  pid_t child = fork();
  if (child == 0) {
    db::Database other;
    if (other.Open(path) != db::Level::Benign) _exit(2);
    db::Database::setCurrent(&other);
    if (Access_UIPick.Open() != db::Level::Benign) _exit(3);
    UP.clear();
    UP.ID = id;
    if (Access_UIPick.TryFetch(PickRec::KeyID) != db::Level::Benign) _exit(4);
    UP.Name = name;
    _exit(Access_UIPick.TryUpdate() == db::Level::Benign ? 0 : 5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station's save";
}

TEST_F(ViewBrowse, ChangedElsewhereOffersToReloadKeepingTheTyping) {
  UP.clear();
  UP.ID = 5;
  ASSERT_EQ(Access_UIPick.TryFetch(PickRec::KeyID), db::Level::Benign);
  ui::Driver d;
  PickForm f;
  ui::GlobalRequest = ui::ChangeRecord;
  d.onOpen("Changing a Pick", [&](ui::Screen& s) {
    renameElsewhere(dir + "/company.db", 5, "Changed Elsewhere");
    s.type("?UP:Name", "Mine");
    d.answer(ui::ButtonOk);   // the store's own "Record Changed By Another Station"
    d.answer("&Load Saved");
    s.press("?OK");
    EXPECT_EQ(s.text("?UP:Name"), "Changed Elsewhere");
    EXPECT_EQ(s.control("?UP:Name").remarked(), "You typed: Mine");
    s.type("?UP:Name", "Mine Again");
    EXPECT_EQ(s.control("?UP:Name").remarked(), "");
    s.press("?OK");
  });
  EXPECT_EQ(f.Run(), ui::RequestCompleted);
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  bool offered = false;
  for (const auto& m : d.shown()) offered = offered || m.find("was changed at another station") != std::string::npos;
  EXPECT_TRUE(offered);
  UP.clear();
  UP.ID = 5;
  ASSERT_EQ(Access_UIPick.TryFetch(PickRec::KeyID), db::Level::Benign);
  EXPECT_EQ(UP.Name.str(), "Mine Again");
}

// Dragging the scroll bar's thumb over a view moves the list there, in either order.
TEST_F(ViewBrowse, DraggingTheThumbMovesTheList) {
  ui::Driver d;
  PickList w;
  d.onOpen("Pick", [](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    auto* bar = s.control("?List").widget()->parentWidget()->findChild<QScrollBar*>("twkBar");
    ASSERT_NE(bar, nullptr);
    auto drag = [&](int to) {
      bar->setSliderDown(true);
      bar->setSliderPosition(to);  // sliderMoved while it is held
      bar->setSliderDown(false);   // sliderReleased
      QApplication::processEvents();
      EXPECT_TRUE(b.fetchSelected());
      return int(UP.ID);
    };
    struct Case { int order, at; uint32_t lo, hi; };
    // by name the place is estimated from the names' letters; by number it is exact
    for (const Case& c : {Case{1, 500, 100, 250}, Case{1, 1000, 300, 300}, Case{1, 0, 1, 1},
                          Case{2, 250, 220, 230}, Case{2, 1000, 1, 1}}) {
      b.setOrder(c.order);
      const int id = drag(c.at);
      EXPECT_GE(id, int(c.lo)) << c.order << " at " << c.at;
      EXPECT_LE(id, int(c.hi)) << c.order << " at " << c.at;
      EXPECT_NEAR(b.thumb(), c.at / 1000.0, 0.05) << "the thumb stays where it was let go";
    }
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

namespace {

// A window whose action fails with its work still open (a unit kept beyond its scope), and one that
// saves.
struct Saving : ui::WindowManager {
  std::optional<db::Transaction> held;
  Saving() : WindowManager("Saving", "") {
    win.button("?Fail", "&Fail");
    win.button("?Save", "&Save");
    onAccepted("?Fail", [this] {
      held.emplace(5, db::FileList{Access_UIPick});
      UP.clear();
      UP.ID = 1001;
      UP.Name = "Half done";
      if (Access_UIPick.Insert() != db::Level::Benign) return;
      throw std::overflow_error("the total does not fit its field");
    });
    onAccepted("?Save", [] {
      db::Transaction save(5, {Access_UIPick});
      UP.clear();
      UP.ID = 1002;
      UP.Name = "Saved after";
      if (Access_UIPick.Insert() == db::Level::Benign) save.Commit();
    });
  }
};

}  // namespace

// The barrier of the window layer: an action stopped by an error keeps nothing of its unfinished work,
// lets go of what it held, and says so; the next action saves on its own.
TEST_F(ViewBrowse, AFailedActionKeepsNothingLetsGoOfWhatItHeldAndSaysSo) {
  static int released = 0;
  static const bool registered = [] {
    rt::addFaultCleanup([] { ++released; });
    return true;
  }();
  (void)registered;
  const int before = released;
  ui::Driver d;
  Saving w;
  d.onOpen("Saving", [&](ui::Screen& s) {
    d.answer("&OK");
    s.press("?Fail");
    EXPECT_FALSE(company.inTransaction()) << "the failed action's work is still open";
    s.press("?Save");
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(released, before + 1);
  bool said = false;
  for (const auto& m : d.shown())
    said = said || (m.rfind("message|Unexpected Error|", 0) == 0 &&
                    m.find("nothing of its unfinished work was kept") != std::string::npos &&
                    m.find("the total does not fit its field") != std::string::npos);
  EXPECT_TRUE(said);
  EXPECT_EQ(w.held->Commit(), db::Level::Notify);   // ended by the barrier: nothing to commit
  db::Database other;
  ASSERT_EQ(other.Open(dir + "/company.db"), db::Level::Benign);
  db::Buffer<PickRec> row{"UIPick"};
  db::Access<PickRec> rows{row, &other};
  row.ID = 1001;
  EXPECT_EQ(rows.TryFetch(PickRec::KeyID), db::Level::Notify) << "the half-done write was kept";
  row.ID = 1002;
  EXPECT_EQ(rows.TryFetch(PickRec::KeyID), db::Level::Benign) << "the save after the failure is not on disk";
}

namespace {

// A list whose update procedure works on a buffer of its own, and meanwhile reads another row into
// the list's buffer (as a window it opens would).
struct UpdatedList : PickList {
  ui::Control& ins = win.button("?Insert", "&Insert");
  ui::Control& chg = win.button("?Change", "&Change");
  ui::Control& del = win.button("?Delete", "&Delete");
  std::string rename;  // the change's new name; empty: the change is cancelled
  UpdatedList() {
    brw.updateButtons(&ins, &chg, &del, 1);
    runProcedure(1, [this] {
      db::Buffer<PickRec> own("UIPick");
      db::Access<PickRec> acc(own);
      own.ID = UP.ID;
      const int req = ui::GlobalRequest;
      ui::GlobalResponse = ui::RequestCancelled;
      if (acc.TryFetch(PickRec::KeyID) != db::Level::Benign) return;
      UP.clear();
      UP.ID = 7;
      Access_UIPick.TryFetch(PickRec::KeyID);  // another row read into the list's buffer
      if (req == ui::DeleteRecord && acc.TryDelete() == db::Level::Benign) ui::GlobalResponse = ui::RequestCompleted;
      if (req == ui::ChangeRecord && !rename.empty()) {
        own.Name = rename;
        if (acc.TryUpdate() == db::Level::Benign) ui::GlobalResponse = ui::RequestCompleted;
      }
    });
  }
};

}  // namespace

// After its update procedure the list highlights the record changed, the same row after a cancel,
// and after deleting the top row the row that followed it, with nothing reported missing.
TEST_F(ViewBrowse, TheListHighlightsTheRecordChangedAndDeletesItsTopRowQuietly) {
  ui::Driver d;
  UpdatedList w;
  d.onOpen("Pick", [&](ui::Screen& s) {
    s.browse("?List").home();
    s.select("?List", 3);
    w.rename = "Vendor 003 Renamed";
    s.press("?Change");
    EXPECT_EQ(s.cell("?List", s.browse("?List").selected(), 2), "Vendor 003 Renamed");
    s.select("?List", 4);
    const std::string fourth = s.cell("?List", 4, 2);
    w.rename.clear();
    s.press("?Change");
    EXPECT_EQ(s.cell("?List", s.browse("?List").selected(), 2), fourth) << "a cancel leaves the highlight";
    s.browse("?List").home();
    s.select("?List", 1);
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 001");
    s.press("?Delete");
    EXPECT_EQ(s.cell("?List", 1, 2), "Vendor 002");
    EXPECT_EQ(s.browse("?List").selected(), 1);
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
  for (const auto& m : d.shown()) EXPECT_EQ(m.find("Not Available"), std::string::npos) << m;
  UP.clear();
  UP.ID = 1;
  EXPECT_NE(Access_UIPick.TryFetch(PickRec::KeyID), db::Level::Benign) << "the top row was deleted";
}
