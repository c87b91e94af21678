// Company Settings driven as a user drives it: every entry of every tab typed, saved and read back in
// SQL; refusals named in the window, with the record as it was; the user's Options.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <map>

#include "admin_windows.h"
#include "company.h"
#include "company_setup.h"
#include "db/dictionary.h"
#include "dialogs.h"
#include "user_options.h"
#include "rt/decimal.h"
#include "rt/ini.h"
#include "twkap/frame/module.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"
#include "ui/application.h"
#include "ui/driver.h"

namespace {

namespace fs = std::filesystem;

QApplication& app() {
  static int argc = 1;
  static char name[] = "host_ui_tests";
  static char* argv[] = {name, nullptr};
  static auto* a = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                            : new ui::Application(argc, argv);
  return *a;
}

class CompanySettingsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    char tmpl[] = "/tmp/twk-setupwin-XXXXXX";
    root_ = mkdtemp(tmpl);
    company_ = std::make_unique<host::Company>(root_ + "/co");
    company_->addUser("ADM", "s3cret-pass", "Ann", "Admin");
    host::UserEntry bob;
    bob.userId = "BOB";
    bob.firstName = "Bob";
    company_->addUserEntry("ADM", bob, "clerks-pass-1");
    // The chart is kept by another subsystem's window; its rows stand in here.
    for (const char* a : {"1000", "2000", "2100", "4900", "5100", "6000"}) {
      db::Buffer<twkap::GLMasterRecord> b("GLMaster");
      db::Access<twkap::GLMasterRecord> acc(b);
      acc.Open();
      b.Account = a;
      ASSERT_EQ(acc.Insert(), db::Level::Benign);
    }
  }
  void TearDown() override {
    company_.reset();
    fs::remove_all(root_);
    twkap::applyCompanyModes(twkap::SystemsRecord{});
  }
  std::string stored(const std::string& table, const std::string& column, const std::string& where = "1") {
    sqlite3* db = nullptr;
    std::string out = "?";
    if (sqlite3_open_v2(company_->databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = "SELECT \"" + column + "\" FROM \"" + table + "\" WHERE " + where;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  static QString message(QDialog& d) { return d.findChild<QLabel*>("message")->text(); }
  static void type(QDialog& d, const char* name, const QString& text) {
    auto* e = d.findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
  }
  std::string root_;
  std::unique_ptr<host::Company> company_;
};

// A value of each kind, as typed, and as the SQL column then holds it.
struct Typed {
  std::string typed, stored;
};

Typed valueFor(const host::SettingEntry& e, const std::string& folder) {
  using K = host::SettingKind;
  const std::string f = e.field;
  switch (e.kind) {
    case K::Required: return {"Harbor Builders", "Harbor Builders"};
    case K::Text: {   // as long as the field holds: the window takes no more
      const db::FileDef& def = db::dictionary().get("Systems");
      const std::string text = ("T" + f + std::string(250, 'x')).substr(0, def.fields[size_t(def.fieldIndex(f))].size);
      return {text, text};
    }
    case K::State: return {"wa", "WA"};
    case K::Province: return {"bc", "BC"};
    case K::Folder: return {folder, folder};
    case K::FormName: return {"po.twkform", "po.twkform"};
    case K::Account: return {f.find("Retention") != std::string::npos ? "2100" : "5100",
                             f.find("Retention") != std::string::npos ? "2100" : "5100"};
    case K::Flag: return {"", "1"};     // ticked
    case K::NotFlag: return {"", "1"};  // "Job cost is installed" cleared: no job cost
    case K::Whole: return {"7", "7"};
    case K::Amount: return {"1250.5", "1250.5"};
    case K::Percent: return {"5.25", "5.25"};
    case K::Choice: {
      const auto choices = host::settingChoices(e);
      return {choices.back().first, choices.back().first};
    }
    case K::Routing: return {"123000220", "123000220"};
    case K::Code: return {"1931234567", "1931234567"};
  }
  return {};
}

// What the SQL column of a settings field holds for a value: a decimal is its scaled whole number.
std::string inSql(const std::string& field, const std::string& value) {
  const db::FileDef& def = db::dictionary().get("Systems");
  const db::FieldDef& f = def.fields[size_t(def.fieldIndex(field))];
  if (f.kind != db::Kind::Decimal) return value;
  const auto d = rt::Decimal::parse(value);
  return d ? std::to_string((long long)d->scaledTo(f.places)) : value;
}

// Stored numbers compare as numbers ("5.25" and 5.25, "1250.5" and 1250.50).
bool sameValue(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  return !a.empty() && !b.empty() && *ea == 0 && *eb == 0 && x == y;
}

TEST_F(CompanySettingsWindow, EveryEntryOfEveryTabIsSavedAsTyped) {
  host::CompanyWindow w(*company_, "ADM");
  EXPECT_LE(w.sizeHint().height(), 740) << "fits a 1366x768 screen";
  EXPECT_LE(w.sizeHint().width(), 1366);
  auto* tabs = w.findChild<QTabWidget*>("tabs");
  ASSERT_NE(tabs, nullptr);
  QStringList names;
  for (int t = 0; t < tabs->count(); ++t) names << tabs->tabText(t);
  EXPECT_EQ(names.join(","), "Company,Defaults,Purchasing,Ledger Accounts,Job Cost,Canada,Check Printing,Banking,Posting");
  std::map<std::string, Typed> typed;
  for (const host::SettingEntry& e : host::companySetupEntries()) {
    Typed v = valueFor(e, root_);
    v.stored = inSql(e.field, v.stored);
    typed[e.field] = v;
    QWidget* entry = w.findChild<QWidget*>(e.field);
    ASSERT_NE(entry, nullptr) << e.field;
    if (auto* b = qobject_cast<QCheckBox*>(entry)) b->setChecked(e.kind == host::SettingKind::Flag);
    else if (auto* c = qobject_cast<QComboBox*>(entry)) c->setCurrentIndex(c->findData(QString::fromStdString(v.typed)));
    else if (auto* l = qobject_cast<QLineEdit*>(entry)) l->setText(QString::fromStdString(v.typed));
  }
  w.findChild<QSpinBox*>("jobIdLength")->setValue(6);
  w.findChild<QSpinBox*>("costCodeLength")->setValue(4);
  auto* pst = w.findChild<QTableWidget*>("pstRates");
  ASSERT_NE(pst, nullptr);
  for (int r = 0; r < pst->rowCount(); ++r)
    if (pst->item(r, 0)->text() == "BC") pst->item(r, 1)->setText("7.5");
  type(w, "reportFooter", "Thank you");
  w.accept();
  ASSERT_EQ(w.result(), QDialog::Accepted) << message(w).toStdString();
  for (const auto& [field, v] : typed)
    EXPECT_TRUE(sameValue(stored("Systems", field), v.stored)) << field << ": " << stored("Systems", field) << " not " << v.stored;
  EXPECT_TRUE(sameValue(stored("Systems", "GSTRate"), "5.25")) << "the purchase orders' GST rate is the company's";
  EXPECT_EQ(stored("Control", "CompanyName"), "Harbor Builders");
  EXPECT_EQ(stored("JCSetup", "JobIDLen"), "6");
  EXPECT_EQ(stored("JCSetup", "CostCodeLen"), "4");
  EXPECT_EQ(stored("PSTRate", "Percent", "Province = 'BC'"), "7500") << "7.500 %";
  EXPECT_EQ(stored("HostSetting", "Value", "Name = 'ReportFooterMessage'"), "Thank you");
  // the modes every subsystem reads follow at once
  EXPECT_TRUE(twkap::canadianTaxes());
  EXPECT_EQ(twkap::GENERIC, 1);
  EXPECT_EQ(twkap::JobIDLen, 6);

  // Opened again, the window shows what was saved.
  host::CompanyWindow again(*company_, "ADM");
  EXPECT_EQ(again.findChild<QLineEdit*>("APAccount")->text(), "5100");
  EXPECT_FALSE(again.findChild<QCheckBox*>("NoJobCost")->isChecked()) << "job cost is not installed";
  // without job cost its accounts are not offered; installed again, they are
  for (const char* field : {"RetentionPayableAccount", "DefaultJobAccount", "WIPLaborAccount", "WIPIncomeAccount"})
    EXPECT_TRUE(again.findChild<QLineEdit*>(field)->isHidden()) << field;
  EXPECT_FALSE(again.findChild<QLineEdit*>("APAccount")->isHidden());
  again.findChild<QCheckBox*>("NoJobCost")->setChecked(true);
  for (const char* field : {"RetentionPayableAccount", "DefaultJobAccount", "WIPLaborAccount", "WIPIncomeAccount"})
    EXPECT_FALSE(again.findChild<QLineEdit*>(field)->isHidden()) << field;
  EXPECT_TRUE(again.findChild<QCheckBox*>("ConfirmPrinting")->isChecked());
  EXPECT_EQ(again.findChild<QComboBox*>("POQuestion")->currentData().toString(), "N");
}

// Cancel, Escape and the close box after typed changes ask first, as the record forms do: No keeps the
// window open with what was typed, Yes closes it; either way nothing is saved. Untouched, the window
// closes without a question.
TEST_F(CompanySettingsWindow, LeavingWithTypedChangesAsksFirst) {
  enum How { CancelButton, EscapeKey, CloseBox };
  struct Case {
    How how;
    const char* entry;   // what is changed: a text, a number, a box; nullptr: nothing
    const char* answer;
    bool closes;
  } cases[] = {
      {CancelButton, "CompanyName", "&No", false}, {CancelButton, "CompanyName", "&Yes", true},
      {EscapeKey, "jobIdLength", "&No", false},    {CloseBox, "CompanyName", "&No", false},
      {CloseBox, "ConfirmPrinting", "&Yes", true}, {CancelButton, nullptr, nullptr, true},
      {CloseBox, nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.how)) + " " + (c.entry ? c.entry : "untouched") + " " + (c.answer ? c.answer : ""));
    ui::Driver drv;
    host::CompanyWindow w(*company_, "ADM");
    w.show();
    const std::string entry = c.entry ? c.entry : "";
    if (entry == "CompanyName") type(w, "CompanyName", "Typed Name");
    if (entry == "jobIdLength") w.findChild<QSpinBox*>("jobIdLength")->setValue(4);
    if (entry == "ConfirmPrinting") w.findChild<QCheckBox*>("ConfirmPrinting")->toggle();
    if (c.answer) drv.answer(c.answer);
    switch (c.how) {
      case CancelButton: w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); break;
      case EscapeKey: {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
        break;
      }
      case CloseBox: w.close(); break;
    }
    bool asked = false;
    for (const std::string& s : drv.shown())
      asked |= s.find("Company Settings") != std::string::npos &&
               s.find("The company setup has been changed.|Do you want to cancel without saving the changes?") != std::string::npos;
    EXPECT_EQ(asked, c.entry != nullptr);
    EXPECT_EQ(w.isVisible(), !c.closes);
    if (entry == "CompanyName" && !c.closes) {
      EXPECT_EQ(w.findChild<QLineEdit*>("CompanyName")->text(), "Typed Name");
    }
    EXPECT_EQ(stored("Systems", "CompanyName"), "New Company");
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    if (w.isVisible()) {
      drv.answer("&Yes");
      w.reject();
    }
  }
}

// The vendor change note is written never, always, or after asking the user each time: the third
// is a choice of its own, stored as the vendor form reads it (any value but 0 and 1 asks).
TEST_F(CompanySettingsWindow, TheVendorChangeNoteMayBeAskedForEachTime) {
  {
    host::CompanyWindow w(*company_, "ADM");
    auto* notes = w.findChild<QComboBox*>("VendorChangeNotes");
    ASSERT_NE(notes, nullptr) << "a choice, not a box";
    QStringList shown;
    for (int i = 0; i < notes->count(); ++i) shown << notes->itemText(i);
    EXPECT_EQ(shown.join(","), "Never,Always,Ask the user each time");
    notes->setCurrentIndex(notes->findText("Ask the user each time"));
    w.accept();
    ASSERT_EQ(w.result(), QDialog::Accepted) << message(w).toStdString();
  }
  EXPECT_EQ(stored("Systems", "VendorChangeNotes"), "2");
  EXPECT_EQ(twkap::readCompanySettings().VendorChangeNotes, 2);
  host::CompanyWindow again(*company_, "ADM");
  EXPECT_EQ(again.findChild<QComboBox*>("VendorChangeNotes")->currentText(), "Ask the user each time");
}

// Each refusal names the entry, brings its tab to the front and saves nothing.
TEST_F(CompanySettingsWindow, ARefusedEntryStopsOkAndSavesNothing) {
  struct Case {
    const char* field;
    const char* typed;
    const char* tab;
    const char* says;
  } cases[] = {
      {"APAccount", "5999", "Ledger Accounts", "Account 5999 is not a valid General Ledger account number"},
      {"ACHOriginRouting", "123000221", "Banking", "is not a routing number"},
      {"NextPONumber", "99999999999", "Purchasing", "whole number from 0 to 4294967295"},
      {"PostingBackupsKept", "300", "Posting", "whole number from 0 to 255"},
  };
  for (const Case& c : cases) {
    host::CompanyWindow w(*company_, "ADM");
    type(w, "CompanyName", "Changed Name");
    type(w, c.field, c.typed);
    w.accept();
    EXPECT_NE(w.result(), QDialog::Accepted) << c.field;
    EXPECT_TRUE(message(w).contains(c.says)) << message(w).toStdString();
    auto* tabs = w.findChild<QTabWidget*>("tabs");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), c.tab);
    EXPECT_EQ(stored("Systems", "CompanyName"), "New Company") << c.field;
    // as the new company started them
    EXPECT_EQ(stored("Systems", c.field), c.field == std::string("NextPONumber")         ? "1"
                                          : c.field == std::string("PostingBackupsKept") ? "0"
                                                                                         : "");
  }
  host::CompanyWindow byClerk(*company_, "BOB");
  EXPECT_TRUE(message(byClerk).contains("Only an administrator")) << "told at once";
  type(byClerk, "CompanyName", "Bob's Company");
  byClerk.accept();
  EXPECT_NE(byClerk.result(), QDialog::Accepted);
  EXPECT_EQ(stored("Systems", "CompanyName"), "New Company");
}

// The user's own options are written where the module reads them, and hold at once.
TEST_F(CompanySettingsWindow, OptionsAreWrittenWhereTheModuleReadsThem) {
  const std::string folder = root_ + "/settings";
  fs::create_directories(folder);
  {
    host::OptionsDialog d(folder);
    d.findChild<QCheckBox*>("previewReports")->setChecked(false);
    d.findChild<QCheckBox*>("rememberEntries")->setChecked(true);
    d.findChild<QCheckBox*>("captionByFileName")->setChecked(false);
    auto* language = d.findChild<QComboBox*>("checkLanguage");
    language->setCurrentIndex(language->findData("French"));
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(twkap::GLO.PrintPreview, 0);
  EXPECT_EQ(twkap::GLO.EasyAutoEntry, 1);
  const auto setup = rt::iniPath("\\TKSetup.ini", folder);
  EXPECT_EQ(rt::getIni(setup, "Kelvro Tarnwick", "Check Language", ""), "French");
  EXPECT_NE(rt::getIni(setup, "Kelvro Tarnwick", "AttachmentCaption", "F"), "F");
  host::OptionsDialog again(folder);
  EXPECT_FALSE(again.findChild<QCheckBox*>("previewReports")->isChecked());
  EXPECT_EQ(again.findChild<QComboBox*>("checkLanguage")->currentData().toString(), "French");
  twkap::GLO.PrintPreview = 1;
  twkap::GLO.EasyAutoEntry = 0;
}

// Remembered entries follow the option the user saved, from the log-in on: the option is read when
// the user logs in and applied before the first window opens, whatever a previous session left on.
TEST_F(CompanySettingsWindow, RememberedEntriesFollowTheUsersOptionFromTheLogIn) {
  const std::string folder = root_ + "/settings";
  fs::create_directories(folder);
  for (const bool remember : {false, true, false}) {
    SCOPED_TRACE(remember ? "remembered entries asked for" : "remembered entries not asked for");
    host::UserOptions o;
    o.rememberEntries = remember;
    host::saveUserOptions(folder, o);
    twkap::Module().autoEntry.SetStatus(!remember);   // as the session before left the kit
    // the log-in: the user's options read, then the main window
    company_->setGlobals("ADM", folder);
    host::MainWindow main("Co", "ADM", company_.get());
    EXPECT_EQ(twkap::Module().autoEntry.Status(), remember);
    EXPECT_EQ(twkap::Module().autoEntry.StoreFile(), "EasyAutoEntry") << "the memory of the company's database";
  }
  twkap::GLO.EasyAutoEntry = 0;
}

// A new company says in its main window what to set up first, until each step is done.
TEST_F(CompanySettingsWindow, ANewCompanySaysWhatToSetUpFirst) {
  host::Company fresh(root_ + "/fresh");
  EXPECT_FALSE(fresh.hasAccounts());
  EXPECT_TRUE(fresh.firstStepsNoticeDue());
  EXPECT_FALSE(fresh.firstStepsNoticeDue()) << "said once";
  host::MainWindow main("New Company", "ADM", &fresh);
  auto* centre = main.findChild<QLabel*>("centre");
  ASSERT_NE(centre, nullptr);
  EXPECT_TRUE(centre->text().contains("Chart of Accounts")) << centre->text().toStdString();
  EXPECT_TRUE(centre->text().contains("Company Settings"));
  // a company with a chart of accounts (and steps still to do): the list stays, the chart marked done
  host::MainWindow set("Co", "ADM", company_.get());
  const QString rest = set.findChild<QLabel*>("centre")->text();
  EXPECT_FALSE(rest.contains("no ledger accounts yet")) << rest.toStdString();
  EXPECT_TRUE(rest.contains(QString::fromUtf8("Settings  \u2014 done\n"))) << rest.toStdString();
}

}  // namespace
