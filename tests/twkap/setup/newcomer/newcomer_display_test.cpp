// The keys go to the window in front, on a display with a window manager and on one without: the
// program gives its active window the keyboard focus itself. Run twice: on a bare X server with no
// window manager (nothing but the program moves the focus there), and on the offscreen platform,
// which activates a window as it is shown, as a window manager does. The keys are delivered as the
// display delivers them: to the window that has the keyboard focus, or to none.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>

#include "host_company.h"

// The window system's entry for a key event (the platform's own are delivered through it).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);

namespace {

class KeysOnADisplay : public cycle_test::HostCompany {
 protected:
  KeysOnADisplay() : HostCompany("twk-newcomer-display-", "newcomer-pass-1") {}

  // The events handled until `state` holds; false when it does not within ten seconds (a failure,
  // never a wait for a time: the state is looked at as the events come).
  static bool until(const std::function<bool()>& state) {
    if (state()) return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
      if (state()) loop.quit();
    });
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(10);
    stop.start(10000);
    loop.exec();
    return state();
  }
  // The window that has the keyboard focus is `w`'s.
  static bool hasKeys(QWidget* w) {
    QWindow* f = QGuiApplication::focusWindow();
    return f && w && w->window()->windowHandle() == f;
  }
  // F1, delivered as the display delivers a key: to the window with the keyboard focus. The help
  // pages opened since are answered.
  std::vector<std::string> pressF1() {
    const size_t before = drv_.shown().size();
    if (QWindow* w = QGuiApplication::focusWindow()) {
      qt_handleKeyEvent(w, QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), false, 1);
      qt_handleKeyEvent(w, QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, QString(), false, 1);
      QApplication::processEvents();
    }
    std::vector<std::string> pages;
    for (size_t i = before; i < drv_.shown().size(); ++i)
      if (drv_.shown()[i].rfind("help|", 0) == 0) pages.push_back(drv_.shown()[i]);
    return pages;
  }
  static bool opens(const std::vector<std::string>& pages, const std::string& topic) {
    return pages.size() == 1 && pages[0].find(topic) != std::string::npos;
  }
};

// The main window shown, the company's first message over it and closed, a list chosen from the
// menus and closed: each time the window in front has the keys, and F1 opens its help.
TEST_F(KeysOnADisplay, TheWindowInFrontHasTheKeysAndF1OpensItsHelp) {
  SCOPED_TRACE("platform " + QGuiApplication::platformName().toStdString());
  main_->show();
  EXPECT_TRUE(until([&] { return hasKeys(main_.get()); })) << "the main window, shown, has the keys";
  EXPECT_TRUE(opens(pressF1(), "TWK_Host.htm#main_window")) << "F1 in the main window";

  // the first message a new company shows, over the main window: it has the keys, then the main
  // window again once it is closed
  bool messageHadKeys = false;
  QTimer::singleShot(0, main_.get(), [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    messageHadKeys = until([&] { return hasKeys(box); });
    box->accept();
  });
  QMessageBox::information(main_.get(), "Setting Up the Company", "Set up the company first.");
  EXPECT_TRUE(messageHadKeys) << "the message in front has the keys";
  EXPECT_TRUE(until([&] { return hasKeys(main_.get()); })) << "the main window has the keys back after the message";
  EXPECT_TRUE(opens(pressF1(), "TWK_Host.htm#main_window")) << "F1 after the first dialog";

  // a list of the module's, chosen from the menus: it has the keys and its own help; once it is
  // closed the main window has them back
  bool listHadKeys = false;
  std::vector<std::string> listHelp;
  drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    listHadKeys = until([&] { return hasKeys(s.manager().win.widget()); });
    listHelp = pressF1();
    s.press("?Close");
  });
  choose("BrowseAPVendor");
  EXPECT_TRUE(listHadKeys) << "the vendor list has the keys";
  ASSERT_EQ(listHelp.size(), 1u) << "F1 in the vendor list";
  EXPECT_EQ(listHelp[0].find("TWK_Host.htm"), std::string::npos) << "the list's own page: " << listHelp[0];
  EXPECT_TRUE(until([&] { return hasKeys(main_.get()); })) << "the main window has the keys back after the list";
  EXPECT_TRUE(opens(pressF1(), "TWK_Host.htm#main_window")) << "F1 after the list";

  // a window opened from the menus starts in the main window's working area, below its menus (where
  // no desktop places it)
  QRect setup;
  const QRect menus(main_->menuBar()->mapToGlobal(QPoint(0, 0)), main_->menuBar()->size());
  drv_.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
    setup = s.manager().win.widget()->frameGeometry();
    s.press("?CLOSE");
  });
  choose("CheckingAccountSetup");
  EXPECT_FALSE(setup.intersects(menus)) << "the window over the main window's menus";
  EXPECT_EQ(setup.topLeft(), main_->centralWidget()->mapToGlobal(QPoint(0, 0))) << "at the main window's working area";
  // a window without a place of its own opens over the middle of the window it comes from
  QRect list, form;
  drv_.onOpen("Chart of Accounts", [&](ui::Screen& s) {
    list = s.manager().win.widget()->frameGeometry();
    drv_.onOpen("Adding an Account", [&](ui::Screen& f) {
      form = f.manager().win.widget()->frameGeometry();
      f.press("?Cancel");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  choose("ChartOfAccounts");
  EXPECT_LE((form.center() - list.center()).manhattanLength(), 8) << "the form over the middle of its list (its size settles as it shows)";
}

}  // namespace
