#include "dialogs.h"
#include "twkap/windows/exports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "host_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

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
    ++calls;
    return u == "ADM" && p == "right-password";
  }, 3);
  fill(login, "user", "adm");
  fill(login, "password", "wrong");
  login.accept();
  EXPECT_EQ(login.result(), QDialog::Rejected);
  EXPECT_TRUE(message(login).contains("2 tries left")) << message(login).toStdString();
  EXPECT_TRUE(login.findChild<QLineEdit*>("password")->text().isEmpty());
  fill(login, "password", "right-password");
  login.accept();
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(login.userId(), "ADM");
  EXPECT_EQ(calls, 2);
}

TEST(LoginDialog, ClosesAfterTheLastFailedTry) {
  app();
  host::LoginDialog login("Acme", [](const std::string&, const std::string&) { return false; }, 2);
  fill(login, "user", "ADM");
  login.accept();
  EXPECT_FALSE(login.exhausted());
  // The last failure shows a message box; close it as a person would.
  QTimer::singleShot(0, [] {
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
  const Case cases[] = {
      {"", "long-enough-1", "long-enough-1", "Enter a user id."},
      {"ADM", "long-enough-1", "long-enough-2", "not the same"},
      {"ADM", "short", "short", "at least 8"},
      {"adm", "long-enough-1", "long-enough-1", ""},
  };
  for (const Case& c : cases) {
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
  twkap::registerProcedure({"&Setup", 5, "&Late Setup Item", "LateSetupItem", [] {}});
  twkap::registerProcedure({"&Vendors", 5, "&Early Vendor Item", "EarlyVendorItem", [] {}});
  host::MainWindow w("Acme Builders", "ADM");
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Vendors", "&Invoices", "&Purchase Orders", "&Reports", "&Setup", "&Help"}));
  QStringList vendorItems;
  for (QAction* a : w.menuBar()->actions().at(1)->menu()->actions()) vendorItems << a->text();
  EXPECT_EQ(vendorItems, (QStringList{"&Early Vendor Item", "&Vendors"}));
}

}  // namespace
