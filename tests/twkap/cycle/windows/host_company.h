// A company of one's own open in the host's main window, made by the host as a first start makes it
// (no demo), on a company file or, with TWK_TEST_SERVER set, on the test server; the user logged in
// as its administrator. Its windows are reached only through the main window's menus; its settings
// changed through Company, Company Settings, as a user changes them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "admin_windows.h"
#include "company.h"
#include "dialogs.h"
#include "starter_formats.h"
#include "rt/errors.h"
#include "sql_check.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/module.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace cycle_test {

inline const bool hostOffscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

// The row of a list of saved formats (its first column the title) that holds the format of that
// title (a new company starts with formats of its own).
inline int rowTitled(ui::Screen& list, const std::string& title) {
  const auto rows = list.rows("?Browse:1");
  for (size_t r = 0; r < rows.size(); ++r)
    if (!rows[r].empty() && rows[r][0] == title) return int(r) + 1;
  ADD_FAILURE() << "no format \"" << title << "\" in the list";
  return 1;
}

class HostCompany : public ::testing::Test {
 protected:
  // `prefix` names the company's temporary folder; `password` is its administrator's.
  HostCompany(std::string prefix, std::string password) : prefix_(std::move(prefix)), password_(std::move(password)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    ASSERT_TRUE(hostOffscreen);
    folder_ = fs::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    const char* server = std::getenv("TWK_TEST_SERVER");
    if (!server || !*server) {
      host::Company::create(folder_.string(), {"ADM", password_, "Ann", "Admin"});
      company_ = std::make_unique<host::Company>(folder_.string());
    } else {   // the company's tables on the test server, as an empty folder opens them there
      company_ = std::make_unique<host::Company>(folder_.string());
      company_->addUser("ADM", password_, "Ann", "Admin");
      db::Database::setCurrent(&company_->database());
      host::writeStarterFormats();
    }
    db::Database::setCurrent(&company_->database());
    fs::create_directories(folder_ / "settings");
    // as the program does once the user is logged in
    company_->setGlobals("ADM", (folder_ / "settings").string());
    twkap::invoices::joinCompany();
    auto admin = [this](const std::string& u) { return company_->isAdministrator(u); };
    twkap::check_layouts::setCheckSetupRight(admin);
    twkap::setup::setSetupRight(admin);
    twkap::INIT(&errors_, nullptr);
    for (const auto& p : twkap::exportedProcedures()) ui::registerProcedure(p.name, p.run);
    ui::GlobalRequest = ui::GlobalResponse = 0;
    twkap::PreserveWindowLocations = 0;
    main_ = std::make_unique<host::MainWindow>(QString::fromStdString(company_->name()), "ADM", company_.get());
    sql_ = std::make_unique<Sql>(company_->databasePath());
  }
  void TearDown() override {
    for (const auto& f : drv_.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv_.pendingHandlers(), 0) << "a window of the test never opened";
    main_.reset();
    twkap::KILL();
    twkap::invoices::leaveCompany();
    twkap::setup::setSetupRight(nullptr);
    twkap::check_layouts::setCheckSetupRight(nullptr);
    sql_.reset();
    db::Database::setCurrent(nullptr);
    company_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The main window's menu entry of that procedure, chosen.
  void choose(const char* procedure) {
    QAction* entry = main_->findChild<QAction*>(procedure);
    ASSERT_NE(entry, nullptr) << procedure << " is not on the main window's menus";
    ui::GlobalRequest = ui::GlobalResponse = 0;
    entry->trigger();
    QApplication::processEvents();
  }
  // Company, Company Settings: `fill` types into the window, then OK; the window must take it.
  void companySettings(const std::function<void(host::CompanyWindow&)>& fill) {
    std::string refused = "the window never opened";
    QTimer::singleShot(0, main_.get(), [&] {
      auto* w = main_->findChild<host::CompanyWindow*>();
      if (!w) return;
      fill(*w);
      w->accept();
      refused = w->result() == QDialog::Accepted ? "" : "OK left the window open: " + w->findChild<QLabel*>("message")->text().toStdString();
      if (!refused.empty()) {
        drv_.answer("&Yes");   // Cancel drops what was typed
        w->reject();
      }
    });
    choose("HostCompanySettings");
    ASSERT_EQ(refused, "");
  }
  static void type(QWidget& w, const char* name, const std::string& text) {
    auto* e = w.findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(QString::fromStdString(text));
  }
  static void tick(QWidget& w, const char* name, bool on) {
    auto* b = w.findChild<QCheckBox*>(name);
    ASSERT_NE(b, nullptr) << name;
    b->setChecked(on);
  }
  long long number(const std::string& sql) { return sql_->number(sql); }

  std::filesystem::path folder_;
  rt::ErrorClass errors_;
  std::unique_ptr<host::Company> company_;
  std::unique_ptr<host::MainWindow> main_;
  std::unique_ptr<Sql> sql_;
  ui::Driver drv_;

 private:
  std::string prefix_, password_;
};

}  // namespace cycle_test
