/*
 * Drives the host's login, administrator, restore, company, user, password and mail windows with
 * nobody at the screen: fields are found by object name and filled, accept() or a button is
 * called, and the result, the message label and the stored data are checked. Tests that need a
 * company share a fixture that makes one in a temporary folder for each test. A call that opens a
 * modal box blocks until the box closes, so its answer is queued on a zero timer beforehand.
 * Windows opened by the suite's own procedures are handled by a ui::Driver whose handlers run
 * while the window is open. Several tests set process-wide globals and put them back at the end.
 */
#include "dialogs.h"
#include "twkap/windows/exports.h"

#include "admin_windows.h"
#include "company.h"
#include "report/mail.h"
#include "rt/ini.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/pr_files.h"
#include "twkap/shared/sys_files.h"
#include "ui/application.h"
#include "suite/windows/window_kits.h"
#include "ui/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <sys/stat.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The program's application object, made as the host makes it and, as the window layer does,
// never destroyed: the module's windows keep Qt objects for the life of the process.
QApplication& app() {
  // QApplication keeps references to argc and argv, so all three are static and live as long as
  // the application object.
  static int argc = 1;
  static char name[] = "host_ui_tests";
  static char* argv[] = {name, nullptr};
  // Qt allows one application object in a process, so one that another test already made is taken
  // over.
  static auto* a = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                            : new ui::Application(argc, argv);
  return *a;
}

// A missing field fails the test, but ASSERT_NE returns from this helper only; the calling test
// goes on.
void fill(QDialog& d, const char* field, const QString& text) {
  auto* e = d.findChild<QLineEdit*>(field);
  ASSERT_NE(e, nullptr) << field;
  e->setText(text);
}

QString message(QDialog& d) { return d.findChild<QLabel*>("message")->text(); }

TEST(LoginDialog, CountsDownTriesThenAccepts) {
  app();
  int calls = 0;
  host::LoginDialog login("Acme", [&](const std::string& u, const std::string& p) {
    // The count shows that each accept() asks the checker once. The checker knows only the
    // upper-case id, so accepting "adm" proves that the dialog raises the case before it asks.
    ++calls;
    return u == "ADM" && p == "right-password";
  }, 3);
  fill(login, "user", "adm");
  fill(login, "password", "wrong");
  login.accept();
  EXPECT_EQ(login.result(), QDialog::Rejected);
  EXPECT_TRUE(message(login).contains("2 tries left")) << message(login).toStdString();
  // A failed try clears the password but leaves the user id, which is why only the password is
  // filled again before the second accept().
  EXPECT_TRUE(login.findChild<QLineEdit*>("password")->text().isEmpty());
  fill(login, "password", "right-password");
  login.accept();
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(login.userId(), "ADM");
  EXPECT_EQ(calls, 2);
}

TEST(LoginDialog, ClosesAfterTheLastFailedTry) {
  app();
  // With two tries and a checker that refuses everything, the first accept() leaves one try and
  // the second uses up the last.
  host::LoginDialog login("Acme", [](const std::string&, const std::string&) { return false; }, 2);
  fill(login, "user", "ADM");
  login.accept();
  EXPECT_FALSE(login.exhausted());
  // The last failure shows a message box; close it as a person would.
  QTimer::singleShot(0, [] {
    // The timer fires inside the message box's own event loop. Without it the second accept()
    // would wait for an answer that never comes.
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  login.accept();
  EXPECT_TRUE(login.exhausted());
  EXPECT_EQ(login.result(), QDialog::Rejected);
}

TEST(NewAdministratorDialog, ChecksThePasswordTwice) {
  app();
  struct Case {
    const char* user;
    const char* password;
    const char* confirm;
    const char* expected;  // part of the message, or "" when accepted
  };
  // Each refused row breaks one rule only: "short" is typed alike in both fields, so nothing but
  // its five characters can refuse it. The last row also shows that "adm" comes back as "ADM".
  const Case cases[] = {
      {"", "long-enough-1", "long-enough-1", "Enter a user id."},
      {"ADM", "long-enough-1", "long-enough-2", "not the same"},
      {"ADM", "short", "short", "at least 8"},
      {"adm", "long-enough-1", "long-enough-1", ""},
  };
  for (const Case& c : cases) {
    // A new dialog for each row, so that a message left by one row cannot satisfy the next.
    host::NewAdministratorDialog d("/tmp/x");
    fill(d, "user", c.user);
    fill(d, "password", c.password);
    fill(d, "confirm", c.confirm);
    d.accept();
    if (*c.expected) {
      EXPECT_NE(d.result(), QDialog::Accepted) << c.expected;
      EXPECT_TRUE(message(d).contains(c.expected)) << message(d).toStdString();
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.userId(), "ADM");
    }
  }
}

TEST(MainWindow, ShowsCompanyAndUser) {
  app();
  host::MainWindow w("Acme Builders", "ADM");
  EXPECT_TRUE(w.windowTitle().contains("Acme Builders"));
  EXPECT_FALSE(w.menuBar()->actions().isEmpty());
}

// The menus follow the module's own order, whatever order its files were linked in.
TEST(MainWindow, MenusInTheModulesOrder) {
  app();
  // The Setup item is registered before the Vendors item, the reverse of the menu order expected
  // below. Both must be registered before the main window is made, since its menus are checked as
  // built, and nothing here removes them afterwards.
  twkap::registerProcedure({"&Setup", 5, "&Late Setup Item", "LateSetupItem", [] {}});
  twkap::registerProcedure({"&Vendors", 5, "&Early Vendor Item", "EarlyVendorItem", [] {}});
  host::MainWindow w("Acme Builders", "ADM");
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Vendors", "&Invoices", "&Payments", "&Checks", "Purchase &Orders", "&Reports",
                                "&Setup", "&Help"}));
  // Index 1 is the Vendors menu, straight after File in the order just checked.
  QStringList vendorItems;
  for (QAction* a : w.menuBar()->actions().at(1)->menu()->actions()) vendorItems << a->text();
  EXPECT_EQ(vendorItems, (QStringList{"&Early Vendor Item", "&Vendors"}));
}

TEST(RestoreDialog, ListsTheBackupsNewestFirstAndRestoresAfterConfirmation) {
  app();
  namespace fs = std::filesystem;
  const fs::path company = fs::absolute("restore-company");
  fs::create_directories(company / "backups");
  // Two names carry a date and time and must be listed; notes.txt must not be, so the list holds 2
  // rows. The single letter written into each file makes none of them a database, which the "Yes"
  // case relies on.
  for (const char* name : {"company-20261101-090000.db", "company-20261201-080000.db", "notes.txt"})
    std::ofstream(company / "backups" / name) << "x";
  host::RestoreDialog d("The company database is damaged.", company.string());
  auto* list = d.findChild<QListWidget*>("backups");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // The text is made from the file name: 20261201-080000 becomes 2026-12-01 08:00:00. It is the
  // later of the two, so it stands first and is already selected, and accept() needs no choice of
  // a row.
  EXPECT_EQ(list->item(0)->text(), "Backup of 2026-12-01 08:00:00");
  EXPECT_EQ(list->currentRow(), 0);
  // "No" at the confirmation: nothing happens
  QTimer::singleShot(0, [] {
    // The cast to QMessageBox is needed to reach the "No" button by its role; simply closing the
    // box would not test that answer.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::No)->click();
  });
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(company / "company.db"));
  // "Yes": the chosen copy is checked before it is put in place; this one is no database
  QTimer::singleShot(0, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Yes)->click();
  });
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(message(d).contains("cannot be restored")) << message(d).toStdString();
  // The refused copy must leave no company.db behind, not even a partial one.
  EXPECT_FALSE(fs::exists(company / "company.db"));
}

TEST(NewAdministratorDialog, AnIdTheCompanyRefusesKeepsTheDialogOpen) {
  app();
  int tries = 0;
  // The second argument is the company's own check of the id: an empty string accepts it, any
  // other text is shown as the message and keeps the dialog open.
  host::NewAdministratorDialog d("/tmp/x", [&](const std::string& user, const std::string&) -> std::string {
    ++tries;
    return user == "A1" ? "" : "A user id is one to three letters or digits.";
  });
  fill(d, "user", "a-1");
  fill(d, "password", "long-enough-1");
  fill(d, "confirm", "long-enough-1");
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(message(d).contains("one to three letters")) << message(d).toStdString();
  // Only the id is typed again, so the passwords must have survived the refusal. The checker
  // compares with "A1", so "a1" has to reach it in upper case.
  fill(d, "user", "a1");
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(tries, 2);
}

// Gives each test a new company whose first user, ADM, is the administrator. ADM is therefore
// entry 0 of users() and row 0 of the users window, and a user added by a test is number 1.
class AdminWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/twk-admin-XXXXXX";
    root_ = mkdtemp(tmpl);
    // The company gets a subfolder, which leaves the rest of the temporary folder free for
    // settings and mail files.
    company_ = std::make_unique<host::Company>(root_ + "/co");
    company_->addUser("ADM", "s3cret-pass", "Ann", "Admin");
  }
  void TearDown() override {
    // The company is closed before its folder is deleted, so that no open database is left on
    // removed files.
    company_.reset();
    std::filesystem::remove_all(root_);
  }
  void check(QDialog& d, const char* box, bool on) {
    auto* b = d.findChild<QCheckBox*>(box);
    ASSERT_NE(b, nullptr) << box;
    b->setChecked(on);
  }
  std::string root_;
  std::unique_ptr<host::Company> company_;
};

TEST_F(AdminWindows, CompanyWindowSavesTheNameAndTheActivityLog) {
  host::CompanyWindow w(*company_, "ADM");
  EXPECT_LE(w.sizeHint().height(), 768);  // fits the screen with its posting-advice choice
  fill(w, "CompanyName", "");
  w.accept();
  EXPECT_NE(w.result(), QDialog::Accepted);
  EXPECT_EQ(message(w), "Enter the company's name.");
  fill(w, "CompanyName", "Harbor Builders");
  fill(w, "Address1", "1 Dock Road");
  check(w, "logUserActivity", true);
  w.accept();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(company_->name(), "Harbor Builders");
  EXPECT_TRUE(company_->details().logUserActivity);
}

TEST_F(AdminWindows, UsersWindowAddsAUserWithRights) {
  host::UsersWindow w(*company_, "ADM");
  w.newUser();
  fill(w, "user", "bob");
  fill(w, "firstName", "Bob");
  fill(w, "password", "bobs-password");
  // The last letter differs on purpose: the first save must be refused and leave ADM as the only
  // user, and correcting this field alone must make the second save succeed.
  fill(w, "confirm", "bobs-passwort");
  check(w, "changeVendors", true);
  check(w, "seeCheckingBalance", true);
  // The vendor form's tabs by name: a new user sees them all until a box is cleared.
  auto* terms = w.findChild<QCheckBox*>("vendorTab3");
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->text(), "Terms");
  EXPECT_EQ(w.findChild<QCheckBox*>("vendorTab10")->text(), "Notes");
  for (int t = 1; t <= 10; ++t) EXPECT_TRUE(w.findChild<QCheckBox*>(QString("vendorTab%1").arg(t))->isChecked()) << t;
  check(w, "vendorTab3", false);
  EXPECT_LE(w.sizeHint().height(), 740) << "fits the screen with its tab boxes";
  w.saveCurrent();
  EXPECT_EQ(message(w), "The two passwords are not the same.");
  EXPECT_EQ(company_->users().size(), 1u);
  fill(w, "confirm", "bobs-password");
  w.saveCurrent();
  EXPECT_EQ(message(w), "The user BOB is saved.");
  const auto users = company_->users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(users[1].changeVendors);
  EXPECT_TRUE(users[1].seeCheckingBalance);
  EXPECT_FALSE(users[1].postAPInvoices);
  // One character for each tab in order, 1 for shown: clearing tab 3 of 10 turns the third
  // character into 0.
  EXPECT_EQ(users[1].tabRights, "1101111111");
  {  // shown again as boxes: a user whose rights name fewer tabs sees the others
    host::UsersWindow again(*company_, "ADM");
    auto* list = again.findChild<QTableWidget*>("users");
    // Making row 1 current loads BOB into the boxes, so they now show what was stored rather than
    // what was clicked.
    list->setCurrentCell(1, 0);
    EXPECT_FALSE(again.findChild<QCheckBox*>("vendorTab3")->isChecked());
    EXPECT_TRUE(again.findChild<QCheckBox*>("vendorTab4")->isChecked());
  }
  EXPECT_TRUE(company_->checkLogin("BOB", "bobs-password"));

  host::UsersWindow asBob(*company_, "BOB");  // not an administrator: told at once, refused on save
  EXPECT_TRUE(message(asBob).contains("Only an administrator"));
  asBob.saveCurrent();
  EXPECT_TRUE(message(asBob).contains("Only an administrator"));
}

// Saved twice in a row, a user keeps its employee, and with it the jobs the user is kept to.
TEST_F(AdminWindows, AUserSavedTwiceKeepsItsEmployee) {
  // the employee as Setup adds it
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  db::Buffer<twkap::PREmpRecord> employee("PREmp");
  employee.Name = "Dana Whitfield";
  employee.ProjectManager = 1;
  ASSERT_EQ(twkap::setup::saveEmployee(employee, true), "");
  // The right was granted for the whole process, so it is taken back before the window is used.
  twkap::setup::setSetupRight(nullptr);
  host::UserEntry bob;
  bob.userId = "BOB";
  bob.firstName = "Bob";
  bob.employeeId = employee.EmployeeID;
  company_->addUserEntry("ADM", bob, "bobs-password");
  host::UsersWindow w(*company_, "ADM");
  w.findChild<QTableWidget*>("users")->setCurrentCell(1, 0);
  // The second save works on what the window holds after the first one. An employee lost in that
  // refresh would show only at save 2.
  for (int save = 1; save <= 2; ++save) {
    w.saveCurrent();
    EXPECT_EQ(message(w), "The user BOB is saved.");
    ASSERT_EQ(company_->users().size(), 2u);
    EXPECT_EQ(company_->users()[1].employeeId, bob.employeeId) << "save " << save;
  }
}

// Every failed login is recorded with its workstation; five in a row lock the login (even the right
// password is then refused) until an administrator unlocks it in the users window.
TEST_F(AdminWindows, FailedLoginsAreRecordedAndLockUntilAnAdministratorUnlocks) {
  company_->addUserEntry("ADM", [] {
    host::UserEntry e;
    e.userId = "BOB";
    e.firstName = "Bob";
    return e;
  }(), "bobs-password");
  // An id that no user has is refused like a wrong password, and is recorded too.
  EXPECT_EQ(company_->login("NOB", "whatever-pass"), host::LoginResult::Refused);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(company_->login("BOB", "wrong-password"), host::LoginResult::Refused) << i;
  EXPECT_EQ(company_->login("bob", "bobs-password"), host::LoginResult::Accepted) << "a good login starts the count again";
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(company_->login("BOB", "wrong-password"), host::LoginResult::Refused) << i;
  EXPECT_EQ(company_->login("BOB", "wrong-password"), host::LoginResult::Locked);
  EXPECT_EQ(company_->login("BOB", "bobs-password"), host::LoginResult::Locked) << "locked: the right password is refused too";
  EXPECT_FALSE(company_->checkLogin("BOB", "bobs-password"));

  const auto failures = company_->loginFailures();
  // The sum: 1 for NOB, 4 before the good login, 4 after it, the fifth that locks, the right
  // password refused while locked, and the checkLogin call, which makes 12.
  ASSERT_EQ(failures.size(), 12u) << "every refusal, those of the locked login too";
  // The list runs from the newest failure to the oldest, so NOB, the first to fail, is at the
  // back.
  EXPECT_EQ(failures.back().userId, "NOB");
  EXPECT_EQ(failures.front().userId, "BOB");
  EXPECT_NE(failures.front().station.find('@'), std::string::npos) << failures.front().station;
  EXPECT_GT(failures.front().date, 0);

  host::UsersWindow asBob(*company_, "BOB");   // only an administrator unlocks
  EXPECT_THROW(company_->unlockUser("BOB", "BOB"), std::invalid_argument);
  host::UsersWindow w(*company_, "ADM");
  auto* list = w.findChild<QTableWidget*>("users");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 2);
  // Column 3 tells whether the login is locked: "Yes" here, blank once the button below has
  // unlocked it.
  EXPECT_EQ(list->item(1, 3)->text(), "Yes");
  {
    host::LoginFailuresDialog shown(*company_, &w);
    auto* rows = shown.findChild<QTableWidget*>("failures");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rowCount(), 12);
    EXPECT_EQ(rows->item(0, 0)->text(), "BOB");
    EXPECT_LE(shown.sizeHint().height(), 768);
  }
  list->setCurrentCell(1, 0);
  w.findChild<QPushButton*>("unlock")->click();
  EXPECT_EQ(message(w), "The user BOB may log in again.");
  EXPECT_EQ(list->item(1, 3)->text(), "");
  EXPECT_EQ(company_->login("BOB", "bobs-password"), host::LoginResult::Accepted);
}

// ADM was added without naming any rights, so every box ticked here comes from being the
// administrator.
TEST_F(AdminWindows, UsersWindowShowsTheAdministratorsRights) {
  host::UsersWindow w(*company_, "ADM");
  for (const char* box : {"changeVendors", "postAPInvoices", "instantChecks", "changePONumbers", "paySelection",
                          "voidChecks", "lienWaivers", "voidInvoices", "seeCheckingBalance", "administrator"}) {
    auto* b = w.findChild<QCheckBox*>(box);
    ASSERT_NE(b, nullptr) << box;
    EXPECT_TRUE(b->isChecked()) << box;
  }
}

// The posting advice chosen in the company window reaches the suite's global at login, and the
// check printing window then tells the company's other users.
TEST_F(AdminWindows, PostingAdviceChosenInTheCompanyWindowReachesTheCheckRun) {
  {
    host::CompanyWindow w(*company_, "ADM");
    auto* advice = w.findChild<QComboBox*>("advisePosting");
    ASSERT_NE(advice, nullptr);
    EXPECT_EQ(advice->currentIndex(), 0);
    advice->setCurrentIndex(1);
    w.accept();
    ASSERT_EQ(w.result(), QDialog::Accepted) << message(w).toStdString();
  }
  EXPECT_EQ(host::CompanyWindow(*company_, "ADM").findChild<QComboBox*>("advisePosting")->currentIndex(), 1);
  // Cleared first, so that the 1 expected below can only have come from setGlobals reading the
  // company's stored choice.
  twkap::AdvisePosting = 0;
  company_->setGlobals("ADM", root_);
  EXPECT_EQ(twkap::AdvisePosting, 1);

  twkap::invoices::joinCompany();
  // BOB's row stands for a second user in the company; the advice is meant for the others, so
  // there has to be one to receive it.
  twkap::NetUserRecord bob;
  bob.UserID = "BOB";
  bob.CompanyID = twkap::CompanyID.str();
  db::Buffer<twkap::NetUserRecord> row("NetUser");
  db::Access<twkap::NetUserRecord> netUser(row);
  // The file may already be open in this process, which is as good as opening it here.
  ASSERT_TRUE(netUser.Open() == db::Level::Benign || db::errorCode() == db::FileAlreadyOpen);
  row = bob;
  ASSERT_EQ(netUser.TryInsert(), db::Level::Benign);
  // Fetches the row anew on each call, so that the test sees what the check window wrote and not
  // an older copy. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
  auto rowOf = [&](const char* user) {
    row.clear();
    row.UserID = user;
    row.CompanyID = twkap::CompanyID.str();
    EXPECT_EQ(netUser.TryFetch(twkap::NetUserRecord::KeyUserCompany), db::Level::Benign) << user;
    return row.rec();
  };
  // The default is blank, so a missing entry matches neither the "1" expected while the window is
  // open nor the "0" after it.
  auto alert = [&] {
    return rt::getIni((std::filesystem::path(twkap::ControlPath.str()) / "NetNotify.ini").string(),
                      twkap::CompanyID.str(), "Posting Alert", "");
  };
  ui::Driver drv;
  bool opened = false;
  // These checks must run while the window is open: ADM's status and the alert are set only for
  // that time, and both are 0 again once CheckOptions returns.
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    opened = true;
    EXPECT_EQ(rowOf("ADM").Status, 1);
    EXPECT_EQ(rowOf("ADM").Activity.str(), "posting A/P Checks");
    EXPECT_EQ(rowOf("BOB").AdviceNotice, 1);
    EXPECT_EQ(alert(), "1");
    s.press("?CANCELBUTTON");
  });
  twkap::checks::CheckOptions();
  // The driver only collects its failures; they have to be handed to the test here or they would
  // pass unnoticed.
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  // Had the window never opened, the checks in its handler would have been skipped without a word.
  EXPECT_TRUE(opened);
  EXPECT_EQ(rowOf("ADM").Status, 0);
  EXPECT_EQ(alert(), "0");
  twkap::invoices::leaveCompany();
  twkap::AdvisePosting = 0;
}

// The vendor list and the invoice batch list, chosen from the main window's menus, open as tall as
// the screen allows; the vendor list's locator hands the focus back to the list.
TEST_F(AdminWindows, ListsChosenFromTheMenuOpenFullHeight) {
  company_->setGlobals("ADM", root_);
  twkap::PreserveWindowLocations = 0;
  host::setSuiteWindowSettings();
  host::MainWindow main("Acme Builders", "ADM", company_.get());
  const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
  ui::Driver drv;
  int opened = 0;
  auto fullHeight = [&](ui::Screen& s) {
    ++opened;
    // the whole window, its frame with it, takes the screen's height but for the room of a title bar
    // of 30 pixels (the test's screen draws a thinner one) and of a desktop panel the screen does not
    // report (32 pixels)
    QWidget* w = s.manager().win.widget();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int top = w->geometry().top() - w->frameGeometry().top();
    // When the available area equals the whole screen, no panel is reported and 32 pixels are
    // reckoned for one; otherwise the available height already leaves it out.
    const int panel = screen->availableGeometry() == screen->geometry() ? 32 : 0;
    // For example, on an 800 pixel screen with no panel reported and a title bar of 20, the frame
    // must be 800 - 32 - 10 = 758 high.
    EXPECT_EQ(w->frameGeometry().height() + (std::max(top, 30) - top) + panel, screenHeight) << s.title();
  };
  drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    fullHeight(s);
    // Qt gives the keyboard focus only within the active window, so the window is made active
    // before the locator is tried.
    QApplication::setActiveWindow(s.manager().win.widget()->window());
    s.control("?VendorLocator").focus();
    EXPECT_EQ(s.control("?Browse:1").window().focused(), &s.control("?Browse:1")) << "the locator gives the focus back";
    s.press("?Close");
  });
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    fullHeight(s);
    s.press("?CLOSE");
  });
  for (const char* procedure : {"BrowseAPVendor", "BrowseAPBatch"}) {
    auto* action = main.findChild<QAction*>(procedure);
    ASSERT_NE(action, nullptr) << procedure;
    action->trigger();
  }
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(opened, 2);
  suite::OpenMax = 0;
}

// File, Check Company File reads the whole file: a sound one is said sound; a page damaged inside it
// (where a start does not read) is named with what to do, and the starts that follow refuse the
// file, offering its backups, until one is restored.
TEST_F(AdminWindows, CheckCompanyFileFindsDamageInsideTheFileAndTheNextStartRefusesIt) {
  namespace fs = std::filesystem;
  const std::string folder = root_ + "/co", db = folder + "/company.db";
  // Taken while the file is still sound; it is what the company is restored from at the end.
  const std::string backup = company_->backup();
  // Makes a main window on the company as it is now, runs the menu item and returns the box's
  // text, with its icon in the argument. The text stays empty when no box appears, so the
  // comparisons then fail.
  auto checkFromTheMenu = [&](QMessageBox::Icon& icon) {
    host::MainWindow main("Acme Builders", "ADM", company_.get());
    auto* action = main.findChild<QAction*>("HostCheckFile");
    EXPECT_NE(action, nullptr);
    if (!action) return QString();
    EXPECT_EQ(action->text(), "&Check Company File...");
    QString said;
    // Capturing locals by reference works because the timer fires inside trigger(), while they
    // still exist.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        said = box->text();
        icon = box->icon();
        box->accept();
      }
    });
    action->trigger();
    return said;
  };
  QMessageBox::Icon icon{};
  EXPECT_EQ(checkFromTheMenu(icon), "The company file was checked: no damage found.");
  EXPECT_EQ(icon, QMessageBox::Information);

  // A page of rows in the middle of a table of 400 pages, far from the last page a start reads.
  company_.reset();
  const auto before = fs::file_size(db);
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    // Each row of 3000 bytes fills a 4096 byte page of its own, as two do not fit, so 400 rows
    // give about 400 pages. The checkpoint moves them from the write-ahead log into the file,
    // where the file size and the raw write below can reach them.
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TABLE filler (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 400) INSERT INTO filler SELECT zeroblob(3000) FROM n; PRAGMA wal_checkpoint(TRUNCATE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
  }
  const auto after = fs::file_size(db);
  ASSERT_GT(after, before + 300 * 4096);
  {
    std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
    // Rounds the middle of the added part down to the start of a page. With 100 pages before and
    // 401 added, the middle is page 300.5 and the write starts at 300 * 4096, so exactly one page
    // is overwritten.
    f.seekp(std::streamoff((before + (after - before) / 2) / 4096 * 4096));
    const std::string junk(4096, '\x5a');
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  company_ = std::make_unique<host::Company>(folder);   // a start reads no more than what does not grow
  const QString damaged = checkFromTheMenu(icon);
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_TRUE(damaged.startsWith("The company file is damaged: ")) << damaged.toStdString();
  EXPECT_TRUE(damaged.contains("restore the latest one")) << damaged.toStdString();
  EXPECT_TRUE(damaged.contains(QString::fromStdString(host::backupFolder(folder)))) << damaged.toStdString();

  company_.reset();
  // Two starts, because the first refusal must not use up the finding: the file stays refused
  // until a backup is restored.
  for (int start = 0; start < 2; ++start) {
    try {
      host::Company again(folder);
      ADD_FAILURE() << "a file found damaged opened at start " << start;
    } catch (const host::DamagedCompany& e) {
      EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
    }
  }
  host::restoreCompany(folder, backup);
  company_ = std::make_unique<host::Company>(folder);
  EXPECT_TRUE(company_->checkLogin("ADM", "s3cret-pass"));
  EXPECT_EQ(checkFromTheMenu(icon), "The company file was checked: no damage found.");
  // Closed first on its own line, since make_unique would otherwise open the new company before
  // the assignment released the old one.
  company_.reset();
  company_ = std::make_unique<host::Company>(folder);   // and the next start opens it at once again
}

TEST_F(AdminWindows, PasswordDialogNeedsTheOldPassword) {
  host::PasswordDialog d(*company_, "ADM");
  fill(d, "old", "wrong-pass");
  fill(d, "password", "new-password-1");
  fill(d, "confirm", "new-password-1");
  d.accept();
  EXPECT_EQ(message(d), "The old password is not correct.");
  fill(d, "old", "s3cret-pass");
  // The confirmation is not typed again, so it must have been kept when the wrong old password was
  // refused.
  fill(d, "password", "new-password-1");
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(company_->checkLogin("ADM", "new-password-1"));
}

TEST_F(AdminWindows, MailSettingsAreWrittenForTheOwnerOnly) {
  // Only the temporary folder and the company's subfolder exist so far, so saving has to make
  // config/twkap as well.
  const std::string file = root_ + "/config/twkap/mail.conf";
  {
    host::MailSettingsDialog d(file);
    fill(d, "server", "smtp.harbor.example");
    fill(d, "from", "not an address");
    fill(d, "password", "s3cret");
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(message(d).contains("is not an e-mail address")) << message(d).toStdString();
    fill(d, "from", "ap@harbor.example");
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask leaves the permission bits alone; 0600 is read and write for the owner and nothing
  // for group or others, as the file holds the mail password.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(report::mail::loadSettings(file).password, "s3cret");
  host::MailSettingsDialog again(file);  // shows what was saved
  EXPECT_EQ(again.findChild<QLineEdit*>("server")->text(), "smtp.harbor.example");
  auto* where = again.findChild<QLabel*>("where");
  ASSERT_NE(where, nullptr);
  EXPECT_FALSE(where->text().contains(QString::fromStdString(root_))) << "the file's path is not shown";
}

}  // namespace
