// Every entry of the host's menus chosen on the demo company, as a newcomer would on the first day:
// each window it opens shows data in its lists, each report it runs has pages. A window or report
// that shows nothing is named with the menu entry that opened it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "dialogs.h"
#include "report/preview.h"
#include "rt/errors.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/module.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace {

using demo_test::DemoCompany;

// What one menu entry showed.
struct Shown {
  std::vector<std::string> emptyLists;  // "window: list" of every list without a row
  int lists = 0;                        // lists seen, with rows or without
  int reportPages = -1;                 // pages of the report previewed; -1 none was
  std::vector<std::string> windows;     // titles of the windows that opened
};

class MenuWalk : public DemoCompany {
 protected:
  void SetUp() override {
    DemoCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    twkap::PreserveWindowLocations = 0;
    twkap::GLO.PrintPreview = 1;  // reports are looked at in their previewer, not printed
    twkap::GLO.PreviewZoom = 0;
  }
  void TearDown() override {
    report::setPreviewHook({});
    DemoCompany::TearDown();
  }
};

std::string withoutMarks(std::string s) {
  std::erase(s, '&');
  return s;
}

// Every list of the window: rows loaded, or named as empty.
void lookAt(ui::Screen& s, Shown& shown) {
  ui::WindowManager& m = s.manager();
  shown.windows.push_back(m.win.title());
  // a form for a new record starts empty
  if (m.request == ui::InsertRecord || m.win.title().rfind("Adding ", 0) == 0) return;
  std::vector<std::string> empty;
  for (ui::Browse* b : m.browses()) {
    ++shown.lists;
    if (b->loaded().empty()) empty.push_back(b->list().equate());
  }
  // a window shows data when any of its lists has rows (a second list may wait for a choice)
  if (!m.browses().empty() && empty.size() == m.browses().size())
    for (const std::string& e : empty) shown.emptyLists.push_back(m.win.title() + ": list " + e);
}

// Closes the window as its Cancel or Close button would, else by its close box.
void leave(ui::Screen& s) {
  for (const char* b : {"?Cancel", "?CancelButton", "?Close", "?Exit"})
    if (ui::Control* c = s.manager().win.find(b); c && !c->hidden() && !c->disabled()) {
      s.press(b);
      if (!s.open()) return;
    }
  if (s.open()) s.close();
}

TEST_F(MenuWalk, EveryMenuEntryShowsData) {
  rt::ErrorClass errors;
  twkap::INIT(&errors, nullptr);
  for (const auto& p : twkap::exportedProcedures()) ui::registerProcedure(p.name, p.run);
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return company().isAdministrator(u); });
  host::MainWindow main("Demo Construction Co.", "ADM", &company());

  // A report's first window (its limits or its progress) is taken as it comes: its Print or OK
  // runs the report, whose previewer counts its pages.
  std::map<std::string, Shown> seen;
  for (const auto& p : twkap::exportedProcedures()) {
    if (p.group.empty()) continue;
    // The vendors of the PO line priced last in this session: empty until a line is priced.
    if (p.name == "BrowsePriorityQ") continue;
    // A repair lists what it would remove: nothing on the demo's sound books.
    if (p.name == "FixAPDetail") continue;
    QAction* entry = main.findChild<QAction*>(QString::fromStdString(p.name));
    ASSERT_NE(entry, nullptr) << p.name << " is not on the host's menus";
    const std::string name = withoutMarks(p.group) + " \u2192 " + withoutMarks(p.caption);
    Shown& shown = seen[name];
    report::setPreviewHook([&shown](report::PreviewControl& c) {
      shown.reportPages = std::max(shown.reportPages, c.pageCount());
      c.press("Close");
    });
    ui::Driver d;
    d.onNext([&](ui::Screen& s) {
      lookAt(s, shown);
      // a report's own window runs it; a window of lists is only looked at
      if (s.manager().browses().empty())
        for (const char* run : {"?Print", "?OK", "?Ok", "?Preview"})
          if (ui::Control* c = s.manager().win.find(run); c && !c->hidden() && !c->disabled()) {
            d.onNext([&](ui::Screen& inner) { lookAt(inner, shown); });
            s.press(run);
            break;
          }
      if (s.open()) leave(s);
    });
    entry->trigger();
    QApplication::processEvents();
    if (shown.windows.empty() && shown.reportPages < 0)
      ADD_FAILURE() << name << " (" << p.name << ") opened nothing";
    for (const std::string& empty : shown.emptyLists) ADD_FAILURE() << name << " shows an empty list: " << empty;
    if (shown.lists == 0 && shown.reportPages == 0) ADD_FAILURE() << name << " printed a report without pages";
    for (const std::string& f : d.failures())
      if (f.rfind("unexpected message", 0) != 0) ADD_FAILURE() << name << ": " << f;
    for (const std::string& said : d.shown())
      if (said.find("Nothing to") != std::string::npos || said.find("No records") != std::string::npos)
        ADD_FAILURE() << name << " says: " << said;
  }
  report::setPreviewHook({});
  twkap::check_layouts::setCheckSetupRight(nullptr);
  twkap::KILL();
}

}  // namespace
