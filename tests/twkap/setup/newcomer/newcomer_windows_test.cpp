// A company of one's own, from nothing, through the program's windows only: made by the host as a
// first start makes it (no demo), then every step chosen from the main window's menus as a new user
// would: Company Settings, the chart of accounts, a fiscal year, cost codes and a job, the checking
// account's bank, two vendors (one paid by EFT), an invoice batch entered and posted, payment
// selection, the check run (checks and voucher to PDF, the bank file), the check register to PDF, a
// check voided, the 1099 forms to PDF and the filing file; then a purchase order received in part and
// billed as received, a subcontract billed with retention and paid with its lien waiver printed, and
// its retention released and paid; at the end the purchase order printed from its list and the vendor
// list printed, each to PDF and read against the records. The books are read in SQL after every
// step, nothing reaching the Missing Accounts account unless the user was told first. Where the user types,
// the test types as the user does: a click into the entry and its keys, with the drop-downs of
// remembered entries (turned on in Company, Options) showing as they show to the user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "admin_windows.h"
#include "command.h"
#include "company.h"
#include "dialogs.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "host_company.h"
#include "sql_check.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/module.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "ui/fit.h"
#include "ui/help.h"
#include "twkap/frame/module.h"
#include "ui/manager.h"
#include "user_options.h"

namespace {

namespace fs = std::filesystem;
using namespace twkap;

// A laptop's screen of 1366x768 for the offscreen platform, its windows framed, set before the
// application is made.
const bool laptopScreen = [] {
  const std::string file = (fs::temp_directory_path() / "twk-newcomer-screen.json").string();
  std::ofstream(file) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,)"
                      << R"( "screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1) == 0;
}();

// What of the window does not fit the screen it opens on: the window with its frame off the screen,
// taller than a laptop's screen holds beside a desktop panel of 32 pixels with a title bar of 30 (the
// test's screen draws thinner frames and no panel), a button of it outside the window or cut at its edge.
std::vector<std::string> offScreen(ui::Screen& s) {
  std::vector<std::string> out;
  QWidget* w = s.manager().win.widget();
  const QScreen* sc = w->screen();
  if (!sc) return {"no screen"};
  const QRect room = sc->availableGeometry(), frame = w->frameGeometry();
  if (room.width() != 1366 || room.height() != 768) out.push_back("the screen is not 1366x768");
  if (!room.contains(frame))
    out.push_back("the window " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " at " +
                  std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " is off the screen");
  const int top = w->geometry().top() - frame.top(), bottom = frame.bottom() - w->geometry().bottom();
  if (w->height() + std::max(top, 30) + bottom + 32 > room.height())
    out.push_back("the window is " + std::to_string(w->height()) + " pixels tall: with a title bar and a desktop panel it is " +
                  std::to_string(w->height() + std::max(top, 30) + bottom + 32 - room.height()) + " pixels taller than the screen");
  for (auto* b : w->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(w)) continue;
    const QRect at(b->mapTo(w, QPoint(0, 0)), b->size());
    if (!w->rect().contains(at)) out.push_back("button \"" + b->text().toStdString() + "\" is outside the window");
  }
  return out;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class NewcomerWindows : public cycle_test::HostCompany {
 protected:
  NewcomerWindows() : HostCompany("twk-newcomer-windows-", "newcomer-pass-1") {}
  void SetUp() override {
    ASSERT_TRUE(laptopScreen);
    HostCompany::SetUp();
    host::setSuiteWindowSettings();   // the windows open as the program opens them: lists full height
    // every window the run opens fits the laptop's screen, its buttons within it, nothing of it cut
    drv_.everyWindow = [](ui::Screen& s) {
      for (const auto& p : offScreen(s)) ADD_FAILURE() << "\"" << s.title() << "\": " << p;
      for (const auto& p : s.problems()) ADD_FAILURE() << "\"" << s.title() << "\": " << p;
    };
  }

  // A form that stays open for the next record after its OK: left with Cancel.
  static void done(ui::Screen& f) {
    if (f.open()) f.press("?Cancel");
  }
  // A message whose text ends with `text` was shown.
  bool told(const std::string& text) const {
    for (const auto& m : drv_.shown())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  // Company, Options: the user's own options, as the user ticks them.
  void options(const std::function<void(QWidget&)> tickThem) {
    bool shown = false;
    QTimer::singleShot(0, main_.get(), [&] {
      auto* d = main_->findChild<QDialog*>("HostOptions");
      if (!d) return;
      shown = true;
      tickThem(*d);
      d->accept();
    });
    choose("HostOptions");
    ASSERT_TRUE(shown);
  }
  // The row of `list` with a cell that reads `text` (0: none).
  static int rowWith(ui::Screen& s, const std::string& list, const std::string& text) {
    const auto rows = s.rows(list);
    for (size_t r = 0; r < rows.size(); ++r)
      for (const auto& c : rows[r])
        if (c == text) return int(r) + 1;
    ADD_FAILURE() << text << " is not listed in " << list;
    return 1;
  }
  // Reports, Vendor Lists and Labels: the company's "Vendor Names" list printed to `pdf`.
  void printVendorNames(const std::string& pdf) {
    drv_.onOpen("Vendor Listings", [&](ui::Screen& s) {
      s.select("?Browse:1", rowWith(s, "?Browse:1", "Vendor Names"));
      drv_.onOpen("Generating Report", [](ui::Screen&) {});
      drv_.answer(std::string("Generate PDF File"));
      drv_.answerFile(pdf);
      drv_.answer(std::string("&No"));
      drv_.onOpen("Please Wait...", [](ui::Screen&) {});
      s.userClick("?Print");
      s.press("?Close");
    });
    choose("BrowseAPVendorListLimits");
  }
  // The window's size in pixels.
  static QSize sizeOf(ui::Screen& s) { return s.manager().win.widget()->size(); }

  // ---- the README's order ------------------------------------------------------------------------
  // The numbered steps of the README's "Starting your own company", each as one line of text.
  static std::map<int, std::string> readmeSteps() {
    std::map<int, std::string> steps;
    std::istringstream in(fileText(TWK_README));
    bool inSection = false;
    int at = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("## ", 0) == 0) {
        inSection = line == "## Starting your own company";
        continue;
      }
      if (!inSection) continue;
      const size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) {
        at = 0;
        continue;
      }
      const size_t dot = line.find(". ", first);
      if (first == 0 && dot != std::string::npos && dot > 0 &&
          line.find_first_not_of("0123456789") == dot) {
        at = std::stoi(line.substr(0, dot));
        steps[at] = line.substr(dot + 2);
      } else if (at && first > 0) {
        steps[at] += " " + line.substr(first);
      }
    }
    return steps;
  }
  // The run comes to the README's step `n` (0: a step of its own, not in the README's list), whose
  // text names `menu`: the time since the last step is the last step's.
  void readmeStep(int n, const std::string& menu) {
    if (readme_.empty()) readme_ = readmeSteps();
    const auto now = std::chrono::steady_clock::now();
    if (!times_.empty()) times_.back().seconds += std::chrono::duration<double>(now - mark_).count();
    mark_ = now;
    if (n) {
      ASSERT_TRUE(readme_.count(n)) << "the README has no step " << n;
      EXPECT_NE(readme_[n].find(menu), std::string::npos) << "README step " << n << " names " << menu << ": " << readme_[n];
      if (std::find_if(times_.begin(), times_.end(), [n](const StepTime& t) { return t.step == n; }) == times_.end()) {
        EXPECT_GT(n, firstVisits_) << "the run meets README step " << n << " after step " << firstVisits_ << ": out of order";
      }
      firstVisits_ = std::max(firstVisits_, n);
    }
    times_.push_back({n, menu, 0});
  }
  // The run's time step by step against the README's order, and every step of the README met.
  void readmeTimes() {
    readmeStep(0, "");
    times_.pop_back();
    std::map<int, double> by;
    double all = 0;
    for (const auto& t : times_) by[t.step] += t.seconds, all += t.seconds;
    std::ostringstream out;
    out << "The driven run in the README's order (seconds):\n";
    for (const auto& [n, secs] : by)
      out << "  " << (n ? "step " + std::to_string(n) : std::string("outside the list")) << ": " << secs
          << (n && readme_.count(n) ? "  " + readme_[n].substr(0, 60) : std::string()) << "\n";
    out << "  the whole run: " << all << "\n";
    std::cout << out.str();
    RecordProperty("seconds", std::to_string(all));
    for (const auto& [n, text] : readme_) EXPECT_TRUE(by.count(n)) << "the run never meets README step " << n << ": " << text;
  }
  struct StepTime {
    int step;
    std::string menu;
    double seconds;
  };
  std::map<int, std::string> readme_;
  std::vector<StepTime> times_;
  std::chrono::steady_clock::time_point mark_;
  int firstVisits_ = 0;
  std::string centre() const { return main_->findChild<QLabel*>("centre")->text().toStdString(); }

  // ---- the books, in SQL on the company's tables ------------------------------------------------
  static std::string net(const char* account, char side) {
    return std::string("SELECT COALESCE(SUM(CASE WHEN \"DebitCredit\"='") + side + "' THEN \"Amount\" ELSE -\"Amount\" END), 0) "
           "FROM \"GLTrans\" WHERE \"Account\" = '" + account + "'";
  }
  void booksAgree(const std::string& after) {
    SCOPED_TRACE("after " + after);
    for (const auto& r : sql_->rows("SELECT \"JournalNo\", SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) "
                                    "FROM \"GLTrans\" GROUP BY \"JournalNo\" "
                                    "HAVING SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) <> 0"))
      ADD_FAILURE() << "journal " << r[0] << " is out of balance by " << r[1];
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"GLTrans\" WHERE \"Account\" NOT IN (SELECT \"Account\" FROM \"GLMaster\")"), 0)
        << "every posting is to an account of the chart";
    // the payables account holds what the invoices owe but what they retain, the retention payable
    // account what they retain and no release has paid
    const long long control = number(net("2000", 'C'));
    const long long retained = number(net("2100", 'C'));
    const long long balances = number("SELECT COALESCE(SUM(\"CurrentBalance\"), 0) FROM \"APVendor\"");
    const long long open = number("SELECT COALESCE(SUM(\"ApprovedAmount\" - \"Payments\" - \"RetentionBillingsApplied\" - \"DiscountTaken\"), 0) "
                                  "FROM \"APInv\" WHERE \"Voided\" = 0");
    EXPECT_EQ(retained, number("SELECT COALESCE(SUM(\"Retention\" - \"RetentionBillingsApplied\"), 0) FROM \"APInv\""))
        << "the retention payable account against the retention held";
    EXPECT_EQ(control + retained, balances) << "the payables and retention accounts against the vendors' balances";
    EXPECT_EQ(balances, open) << "the vendors' balances against their open invoices";
    for (const auto& r : sql_->rows("SELECT v.\"VendorID\", v.\"CurrentBalance\", COALESCE((SELECT SUM(i.\"ApprovedAmount\" - i.\"Payments\" - "
                                    "i.\"RetentionBillingsApplied\" - i.\"DiscountTaken\") FROM \"APInv\" i WHERE i.\"VendorID\" = v.\"VendorID\" "
                                    "AND i.\"Voided\" = 0), 0) FROM \"APVendor\" v"))
      EXPECT_EQ(std::stoll(r[1]), std::stoll(r[2])) << "vendor " << r[0];
    // the cash account holds what its posted payments took out of it
    const long long cash = number(net("1010", 'D'));
    const long long paid = number("SELECT COALESCE(SUM(\"AmountPaid\"), 0) FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"CheckingAccount\" = '1010'");
    EXPECT_EQ(-cash, paid) << "the checking account against the payments drawn on it";
    // the job's costs are what its invoice lines cost it
    EXPECT_EQ(number(net("5000", 'D')), number("SELECT COALESCE(SUM(\"TotalAmount\"), 0) FROM \"APDetail\" WHERE \"JobID\" = 'J1001'"));
    // nothing reached the suspense account: the user of these runs is told before any posting that
    // would post there, and answers No
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"GLTrans\" WHERE \"Account\" = '9999'"), 0) << "posted to Missing Accounts unsaid";
  }
};

// Alt and a letter opens one menu of the bar: no two menus share their letter, and each keeps its words.
TEST_F(NewcomerWindows, EachMenuOfTheBarOpensWithItsOwnAltLetter) {
  std::map<QChar, QString> byLetter;
  for (QAction* a : main_->menuBar()->actions()) {
    const QString caption = a->text();
    const int at = caption.indexOf('&');
    ASSERT_GE(at, 0) << caption.toStdString() << " has no Alt letter";
    const QChar letter = caption.at(at + 1).toLower();
    EXPECT_FALSE(byLetter.count(letter)) << "Alt+" << QString(letter).toStdString() << " opens both "
                                         << byLetter[letter].toStdString() << " and " << caption.toStdString();
    byLetter[letter] = caption;
  }
  EXPECT_TRUE(byLetter.count('c') && byLetter['c'].remove('&') == "Checks") << "the module's Checks menu keeps Alt+C";
  QStringList words;
  for (QAction* a : main_->menuBar()->actions()) words << QString(a->text()).remove('&');
  EXPECT_EQ(words, (QStringList{"File", "Company", "Vendors", "Invoices", "Payments", "Checks", "Purchase Orders", "Reports",
                                "Setup", "Help"}));
}

// Windows kept where the user left them are kept so per company: a second company of the same user
// opens the chart where the program places it, and the first company's place comes back with it. The
// chart keeps its place and size while the user types an account into it.
TEST_F(NewcomerWindows, WindowPlacesAreKeptPerCompany) {
  options([](QWidget& d) { d.findChild<QCheckBox*>("keepWindowPlaces")->setChecked(true); });
  ASSERT_EQ(twkap::PreserveWindowLocations, 1);
  const QPoint left(300, 200);
  QPoint opened;
  drv_.onOpen("Chart of Accounts", [&](ui::Screen& s) {
    opened = s.manager().win.widget()->pos();
    const QRect before = s.manager().win.widget()->geometry();
    drv_.onOpen("Adding an Account", [&](ui::Screen& f) {
      f.userType("?GLM:Account", "1010");
      f.userType("?GLM:Description", "Operating Checking");
      EXPECT_EQ(s.manager().win.widget()->geometry(), before) << "the list stays put while the user types";
      f.userClick("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.manager().win.widget()->geometry(), before);
    s.manager().win.widget()->move(left);
    s.press("?Close");
  });
  choose("ChartOfAccounts");
  ASSERT_NE(opened, left);
  auto placeOfChart = [&] {
    QPoint at;
    drv_.onOpen("Chart of Accounts", [&](ui::Screen& s) {
      at = s.manager().win.widget()->pos();
      s.press("?Close");
    });
    choose("ChartOfAccounts");
    return at;
  };
  EXPECT_EQ(placeOfChart(), left) << "kept where it was left";
  // another company of the same user, its settings made current as a login makes them
  const fs::path other = folder_.string() + "-other";
  fs::remove_all(other);
  {
    // made as the fixture makes its own: a company file, or on the test server from an empty folder
    std::unique_ptr<host::Company> made;
    const char* server = std::getenv("TWK_TEST_SERVER");
    if (!server || !*server) {
      host::Company::create(other.string(), {"ADM", "newcomer-pass-2", "Ann", "Admin"});
      made = std::make_unique<host::Company>(other.string());
    } else {
      made = std::make_unique<host::Company>(other.string());
      made->addUser("ADM", "newcomer-pass-2", "Ann", "Admin");
    }
    host::Company& second = *made;
    second.setGlobals("ADM", (folder_ / "settings").string());
    EXPECT_EQ(placeOfChart(), opened) << "the other company's chart opens where the program places it";
  }
  company_->setGlobals("ADM", (folder_ / "settings").string());
  EXPECT_EQ(placeOfChart(), left) << "the first company's place again";
  fs::remove_all(other);
}

// A Canadian company without job cost, so set in Company Settings: the batch form and the invoice
// line form offer no job, the line form asks for GST and PST in place of sales tax, and the posted
// invoice carries the company's GST.
// A new company's cost codes are of ten digits: the cost code's window, with its explanation of the
// digits, fits the laptop's screen (every window's check). A job's window opens with the keys in its
// first entry; a budget line's cost code typed short is filled as the cost code form fills it, the one
// code on file of those digits taken with its type; and Tab goes on from the entry to the next one,
// past the lookup button beside it, so that what is typed next lands there.
TEST_F(NewcomerWindows, CostCodesAndJobsOfTheCompanysDefaultLengthsTakeWhatIsTypedWhereItIsTyped) {
  ASSERT_EQ(CostCodeLen, 10) << "a new company's cost codes are of ten digits";
  drv_.onOpen("Cost Codes", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Cost Code", [&](ui::Screen& f) {
      f.userType("?JCD:CostCode", "08");
      f.choose("?CostType", "Subcontract");
      f.userType("?JCD:Description", "Glass and Glazing");
      f.userClick("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  choose("CostCodes");
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"JCCode\" WHERE \"CostCode\" = '0800000000S'"), 1);
  drv_.onOpen("Jobs", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Job", [&](ui::Screen& f) {
      f.userKeys("J1001");   // typed as the window opens
      EXPECT_EQ(f.text("?JCH:JobID"), "J1001") << "the job's window opens with the keys in its first entry";
      f.userType("?JCH:JobName", "Harbor Pier Warehouse");
      f.choose("?Sheet", 3);   // Budget Lines
      drv_.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
        l.userType("?JCC:EntryMask", "08").userKeys("\t");
        EXPECT_EQ(l.text("?JCC:EntryMask"), "0800000000S") << "the short code filled, the one code of its digits taken";
        EXPECT_EQ(l.text("?JCC:Description"), "Glass and Glazing");
        EXPECT_EQ(QApplication::focusWidget(), l.control("?JCC:Description").widget())
            << "Tab goes on from the cost code to the description, past the button beside it";
        l.userType("?JCC:OriginalContract", "120000").userKeys("\t");
        l.userClick("?OK");
      });
      f.press("?InsertLine");
      EXPECT_EQ(f.rows("?BudgetLines").size(), 1u);
      f.userClick("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  choose("Jobs");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"JCCost\" WHERE \"JobID\" = 'J1001' AND \"EntryMask\" = '0800000000S'"), 1);
}

TEST_F(NewcomerWindows, ACanadianCompanyWithoutJobCostEntersItsInvoicesSo) {
  companySettings([&](host::CompanyWindow& w) {
    type(w, "CompanyName", "Fraser Reach Contracting");
    tick(w, "NoJobCost", false);   // "Job cost is installed", cleared
    tick(w, "CanadaMode", true);
    // a Canadian address is a province and a postal code
    auto* form = w.findChild<QLineEdit*>("State")->parentWidget();
    bool province = false, postal = false;
    for (auto* l : form->findChildren<QLabel*>()) {
      province |= l->text() == "Province:";
      postal |= l->text() == "Postal code:";
    }
    EXPECT_TRUE(province && postal);
    type(w, "VATaxPercent", "5");
    type(w, "Province", "BC");
  });
  // a Business Number of fifteen characters is saved as its nine digits by the first OK, saying so
  drv_.answer(1);   // the OK of the note
  companySettings([&](host::CompanyWindow& w) { type(w, "FedTaxID", "123456789RT0001"); });
  {
    bool told = false;
    for (const std::string& m : drv_.shown())
      told |= m.find("The Business Number 123456789RT0001 is kept as its nine digits, 123456789") != std::string::npos;
    EXPECT_TRUE(told) << "the user is told the program account is not kept";
  }
  EXPECT_EQ(GENERIC, 1);
  EXPECT_TRUE(canadianTaxes());
  // the first steps say where a Canadian company's transfers come from, not an originator to set up
  EXPECT_NE(centre().find("only for transfers from an account at a US bank"), std::string::npos) << centre();
  EXPECT_EQ(centre().find("its bank and, on Company Settings' Banking tab, the ACH originator"), std::string::npos) << centre();
  EXPECT_EQ(centre().find("job's budget line"), std::string::npos) << "no jobs without job cost: " << centre();
  drv_.onOpen("Chart of Accounts", [&](ui::Screen& s) {
    for (const auto& [id, name] : {std::pair{"2000", "Accounts Payable"}, {"2200", "GST Paid"}, {"6100", "Office Supplies"}}) {
      drv_.onOpen("Adding an Account", [&](ui::Screen& f) {
        f.type("?GLM:Account", id);
        f.type("?GLM:Description", name);
        f.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  choose("ChartOfAccounts");
  companySettings([&](host::CompanyWindow& w) {
    type(w, "APAccount", "2000");
    type(w, "VATaxAccount", "2200");
  });
  drv_.onOpen("Fiscal Periods", [&](ui::Screen& s) {
    drv_.onOpen("New Fiscal Year", [&](ui::Screen& y) {
      y.choose("?FirstMonth", "January");
      y.type("?Year", std::to_string(rt::year(rt::today())));
      y.press("?OK");
    });
    s.press("?NewYear");
    s.press("?Close");
  });
  choose("FiscalPeriods");
  drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Vendor", [&](ui::Screen& f) {
      EXPECT_TRUE(f.hidden("?APV:RetentionRate")) << "no retention without job cost";
      for (const char* eq : {"?APV:City", "?APV:State", "?APV:Zip"})
        EXPECT_EQ(f.control(eq).promptText(), "City Province Postal Code") << eq << ": a Canadian company's address";
      f.type("?APV:VendorName", "Coastal Office Supply");
      f.type("?APV:City", "Vancouver");
      f.type("?APV:State", "BC");
      f.press("?OK");
      done(f);
    });
    s.press("?Insert:2");
    s.press("?Close");
  });
  choose("BrowseAPVendor");
  const std::string vendor = sql_->rows("SELECT \"VendorID\" FROM \"APVendor\"").at(0).at(0);

  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Batch", [&](ui::Screen& f) {
      EXPECT_TRUE(f.hidden("?JobGroup"));
      EXPECT_TRUE(f.disabled("?Type:Sub") && f.disabled("?Type:Ret")) << "subcontracts and retention need job cost";
      EXPECT_NE(f.control("?Type:Sub").tip().find("need job cost"), std::string::npos);
      EXPECT_EQ(f.control("?APB:DefaultDetailType").items(), (std::vector<std::string>{"G/L Account", "Equipment", "Inventory"}));
      EXPECT_EQ(f.text("?APB:DefaultDetailType"), "G/L Account");
      f.type("?APB:Description", "Office");
      f.press("?OK");
    });
    s.press("?INSERT:3");
    s.select("?BROWSE:1", 1);
    drv_.answer("&No");   // no purchase order; without job cost no subcontract, so no "Invoice Type" asked
    drv_.onNext([&](ui::Screen& f) {
      f.type("?ENTEREDVENDOR", vendor);
      f.type("?APIB:InvoiceNo", "CO-118");
      f.choose("?Sheet", 2);
      drv_.onOpen("Adding Invoice Detail", [&](ui::Screen& l) {
        EXPECT_EQ(l.control("?APDB:DetailType").items(), (std::vector<std::string>{"G/L Account", "Inventory", "Equipment"}));
        EXPECT_EQ(l.text("?APDB:DetailType"), "G/L Account");
        EXPECT_TRUE(l.hidden("?APDB:Taxable"));
        EXPECT_FALSE(l.hidden("?LOC:GST"));
        EXPECT_FALSE(l.hidden("?LOC:PST"));
        l.type("?APDB:ControlAccount", "6100");
        l.type("?APDB:Amount", "200.00");
        l.check("?LOC:GST", true);
        l.press("?OK");
        drv_.onOpen("Adding Invoice Detail", [](ui::Screen& next) { next.press("?Cancel"); });   // the next line: none
      });
      f.key("", ui::InsertKey);
      f.press("?CALCTAX");   // "Calculate GST at 5% ..."
      EXPECT_NE(f.text("?APIB:VATaxAmount").find("10.00"), std::string::npos) << f.text("?APIB:VATaxAmount");
      f.press("?OK");
      done(f);
    });
    s.press("?INSERT");
    drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
    drv_.answer(1);   // "Posting Complete"
    s.press("?POST");
    s.close();
  });
  choose("BrowseAPBatch");
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 1) << "posted";
  EXPECT_EQ(number("SELECT \"VATaxAmount\" FROM \"APInv\""), 1000) << "5 % GST on 200.00";
  EXPECT_EQ(number(net("2200", 'D')), 1000) << "the GST paid account";
  booksAgree("posting the Canadian invoice");
}


TEST_F(NewcomerWindows, ACompanyMadeFromNothingRunsTheWholeCycleThroughItsWindows) {
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"GLMaster\""), 0) << "a new company has no accounts";
  EXPECT_NE(centre().find("no ledger accounts yet"), std::string::npos) << "the main window says what to set up first";
  // Each report prints from its list at once: the new company has a format of each.
  for (const char* family : {"Posted Invoice Analysis", "Open As Of", "Invoice Proof Listing", "Vendor List", "Subcontract Report"})
    EXPECT_GE(number(std::string("SELECT COUNT(*) FROM \"APLimits\" WHERE \"Report\" = '") + family + "'"), 1) << family;
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"POLimits\" WHERE \"Report\" = 'PO Listing'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"GLLimits\""), 0) << "the check register waits for a checking account";

  // The set-up order the main window shows, as the run follows it: the vendors before the jobs, whose
  // subcontracts name them.
  {
    const std::string steps = centre();
    ASSERT_NE(steps.find("5. Vendors"), std::string::npos) << steps;
    EXPECT_LT(steps.find("5. Vendors"), steps.find("6. Setup \u25b8 Cost Codes and Jobs")) << steps;
    // the help's "Setting Up a Company" numbers the same six steps, in the same order
    const std::string help = ui::helpPage("html/TWK_Setting_Up.htm");
    ASSERT_FALSE(help.empty()) << "the help book holds the page";
    size_t last = 0;
    for (const char* step : {"1. Company Settings", "2. Chart of Accounts", "3. Fiscal Periods", "4. The checking account",
                             "5. Vendors", "6. Cost Codes and Jobs"}) {
      const size_t at = help.find(std::string("\">") + step);
      EXPECT_NE(at, std::string::npos) << step;
      if (at != std::string::npos) {
        EXPECT_GT(at, last) << step << " out of order";
      }
      last = at == std::string::npos ? last : at;
    }
    EXPECT_EQ(help.find("\">7. "), std::string::npos) << "the help numbers a step the main window does not";
  }

  // 0. Company, Options: remembered entries, off until the user asks for them, on from then on.
  EXPECT_FALSE(twkap::Module().autoEntry.Status()) << "the user's option (none yet) holds from the log-in";
  options([](QWidget& d) { d.findChild<QCheckBox*>("rememberEntries")->setChecked(true); });
  EXPECT_TRUE(twkap::Module().autoEntry.Status());

  // 1. Company Settings: the company's name, address and tax id, the folder every station keeps
  //    attachments (and stored checks) in; job ids of five characters and cost codes of five digits
  //    and a letter.
  readmeStep(1, "Company ▸ Company Settings");
  const std::string attachments = (folder_ / "attachments").string();
  fs::create_directories(attachments);
  companySettings([&](host::CompanyWindow& w) {
    type(w, "CompanyName", "Harbor Line Builders");
    type(w, "Address1", "400 Water St");
    type(w, "City", "Astoria");
    type(w, "State", "OR");
    type(w, "Zip", "97103");
    type(w, "Phone", "503-555-0142");
    type(w, "FedTaxID", "93-1234567");
    type(w, "MinimumAmount1099", "600");
    type(w, "AttachmentFolder", attachments.c_str());
    w.findChild<QSpinBox*>("jobIdLength")->setValue(5);
    w.findChild<QSpinBox*>("costCodeLength")->setValue(5);
  });
  EXPECT_EQ(company_->name(), "Harbor Line Builders");
  EXPECT_EQ(CostCodeLen, 5);

  // 2. Setup, Chart of Accounts.
  readmeStep(2, "Setup ▸ Chart of Accounts");
  drv_.onOpen("Chart of Accounts", [&](ui::Screen& s) {
    struct {
      const char *id, *name, *type;
    } chart[] = {{"1010", "Operating Checking", "Checking"}, {"2000", "Accounts Payable", "General"},
                 {"2100", "Retention Payable", "General"},   {"4900", "Discounts Taken", "General"},
                 {"5000", "Job Costs", "General"},           {"6100", "Office Supplies", "General"},
                 {"9999", "Missing Accounts", "General"}};
    auto saved = [&](const char* id) {
      return number(std::string("SELECT COUNT(*) FROM \"GLMaster\" WHERE \"Account\" = '") + id + "'") == 1;
    };
    for (const auto& a : chart) {
      drv_.onOpen("Adding an Account", [&](ui::Screen& f) {
        f.type("?GLM:Account", a.id);
        f.choose("?GLM:Type", a.type);
        if (std::string(a.type) != "Checking") {
          // typed through with Enter: the description, the type, and Enter on OK
          f.userType("?GLM:Description", a.name).userKeys("\n");
          EXPECT_EQ(QApplication::focusWidget(), f.control("?GLM:Type").widget()) << "Enter moves on to the type";
          f.userKeys("\n\n");
          if (!saved(a.id)) {
            ADD_FAILURE() << "Enter on the type and on OK left the account unsaved";
            f.press("?OK");
          }
          return;
        }
        f.type("?GLM:Description", a.name);
        // the checking account as a typist ends it: Enter past the numbers to OK, and Enter on OK
        f.userType("?GLM:NextCheckNumber", "1001").userKeys("\n\n\n");
        if (!saved(a.id)) {
          ADD_FAILURE() << "Enter past the numbers and on OK left the account unsaved";
          f.press("?OK");
        }
      });
      s.press("?Insert");
    }
    EXPECT_EQ(s.rows("?Browse:1").size(), 7u);
    s.press("?Close");
  });
  choose("ChartOfAccounts");
  // The main window's list of first steps stays while steps are left, each step marked as it is done.
  auto stepDone = [&](int step) {
    const std::string steps = centre();
    const size_t at = steps.find("\n" + std::to_string(step) + ". ");
    if (at == std::string::npos) return false;
    return steps.substr(at + 1, steps.find('\n', at + 1) - at - 1).find("\u2014 done") != std::string::npos;
  };
  EXPECT_TRUE(stepDone(1) && stepDone(2)) << "the set-up shows at once:\n" << centre();
  for (int step : {3, 4, 5, 6}) EXPECT_FALSE(stepDone(step)) << step << " is still to do:\n" << centre();
  EXPECT_EQ(centre().find("no ledger accounts yet"), std::string::npos) << centre();
  booksAgree("the chart of accounts");

  // 3. Company Settings again: the ledger accounts now on the chart, and the ACH originator.
  readmeStep(2, "the \"Ledger Accounts\" tab of Company Settings");
  companySettings([&](host::CompanyWindow& w) {
    type(w, "APAccount", "2000");
    type(w, "RetentionPayableAccount", "2100");
    type(w, "DiscountsTakenAccount", "4900");
    type(w, "MissingAccountsAccount", "9999");   // the default job account left blank, as a newcomer may
    type(w, "DefaultCheckingAccount", "1010");
    EXPECT_NE(w.findChild<QLabel*>("jobCostAccounts")->text().toStdString().find("Default job account"), std::string::npos)
        << "the Ledger Accounts tab says which accounts job cost needs";
    type(w, "ACHCompanyID", "1931234567");
    type(w, "ACHOriginRouting", "123000220");
    type(w, "ACHOriginName", "Columbia Valley Bank");
    // Check Printing: the vendor's trade name before its own, the amount in words without "Dollars"
    tick(w, "PrintDBA", true);
    tick(w, "NoDollars", true);
  });
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"GLLimits\" WHERE \"AccountFrom\" = '1010'"), 1)
      << "the checking account named, the check register has its format";

  // 4. Setup, Fiscal Periods: this year, made in one step.
  readmeStep(3, "Setup ▸ Fiscal Periods");
  const int year = int(rt::year(rt::today()));
  drv_.onOpen("Fiscal Periods", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv_.onOpen("New Fiscal Year", [&](ui::Screen& y) {
      y.choose("?FirstMonth", "January");
      y.type("?Year", std::to_string(year));
      y.press("?OK");
    });
    s.press("?NewYear");
    EXPECT_EQ(s.rows("?Browse:1").size(), 12u);
    {   // the first period's days as dates are written, month and day of two digits each
      const auto first = s.rows("?Browse:1").at(0);
      EXPECT_NE(std::find(first.begin(), first.end(), "01/01/" + std::to_string(year)), first.end());
      EXPECT_NE(std::find(first.begin(), first.end(), "01/31/" + std::to_string(year)), first.end());
    }
    // the period holding today is the company's current one, and the list says so at once
    const int month = int(rt::month(rt::today()));
    EXPECT_EQ(s.rows("?Browse:1").at(month - 1).back(), "Current");
    EXPECT_EQ(s.rows("?Browse:1").at(month == 1 ? 1 : 0).back(), "Open");
    s.press("?Close");
  });
  choose("FiscalPeriods");
  EXPECT_TRUE(stepDone(3)) << centre();

  // 4b. Setup, Checking Accounts: the account's check format and bank.
  readmeStep(4, "Setup ▸ Checking Accounts");
  drv_.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?ACCOUNT"), "1010  Operating Checking") << "opened on the company's checking account";
    EXPECT_FALSE(s.disabled("?BANKLINE1")) << "its bank is typed at once";
    s.choose("?CHECKFORMAT", "9020 - preprinted check");
    s.type("?BANKLINE1", "Columbia Valley Bank");
    s.type("?BANKLINE2", "Astoria, Oregon");
    s.type("?ABAROUTING", "123000220");
    s.type("?BANKACCOUNT", "4471902216");
    drv_.answer(1);   // saved
    s.press("?SAVE");
    EXPECT_TRUE(told("is saved"));
    s.press("?CLOSE");
  });
  choose("CheckingAccountSetup");
  EXPECT_TRUE(stepDone(4)) << centre();
  booksAgree("the set-up");

  // 5. Vendors, before the jobs (a subcontract's budget line names its vendor): a concrete supplier
  //    paid by check (its 1099-NEC kept, a check for each invoice) and
  //    an electrician paid by EFT, its bank account entered in EFT Settings.
  readmeStep(5, "Vendors ▸ Vendors");
  drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Vendor", [&](ui::Screen& f) {
      f.userType("?APV:VendorName", "Granite Ready-Mix Concrete");
      f.userType("?APV:Address", "88 Quarry Rd");
      f.userType("?APV:City", "Warrenton");
      f.userType("?APV:State", "OR");
      f.userType("?APV:Zip", "97146");
      f.choose("?CurrentTab", 2);
      f.type("?APV:FederalID", "91-7654321");
      f.choose("?APV:Print1099", "1099-NEC");
      f.check("?APV:SeparateChecks", true);
      f.check("?APV:DBA", true);
      f.type("?APV:DBAName", "Granite Supply");
      f.userClick("?OK");
      done(f);
    });
    s.press("?Insert:2");
    // the electrician's bank entered as it is added: EFT Settings saves the new vendor first, asking
    drv_.onOpen("Adding a Vendor", [&](ui::Screen& f) {
      f.userType("?APV:VendorName", "Tideline Electric");
      f.userType("?APV:Address", "12 Marine Dr");
      f.userType("?APV:City", "Astoria");
      f.userType("?APV:State", "OR");
      f.userType("?APV:Zip", "97103");
      f.choose("?CurrentTab", 2);
      drv_.answer("&Yes");   // "Save the vendor now?"
      drv_.onOpen("EFT Settings", [](ui::Screen& e) {
        e.type("?PRDD:BankName", "Valley Credit Union");
        e.type("?PRDD:Routing", "011000015");
        e.type("?PRDD:Account", "4455667788");
        e.check("?PreNote", false);
        e.press("?OK");
      });
      f.userClick("?EFT");
      EXPECT_TRUE(told("The vendor is not saved yet: it is saved before setting up its electronic funds transfer."));
      EXPECT_EQ(f.title().rfind("Changing a Vendor", 0), 0u) << f.title();
      f.userClick("?OK");
      done(f);
    });
    s.press("?Insert:2");
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    // A glazier in the electrician's town: its city is offered as it is typed, and with the offer
    // showing, the next click and the keys typed after it go where the user put them.
    drv_.onOpen("Adding a Vendor", [&](ui::Screen& f) {
      f.userType("?APV:VendorName", "Cannon Beach Glass");
      f.userType("?APV:City", "Ast");
      EXPECT_TRUE(f.dropDownShows("?APV:City")) << "the city typed before is offered";
      EXPECT_EQ(f.dropDownValues("?APV:City"), std::vector<std::string>{"Astoria"});
      f.userKeys("oria");
      f.userClick("?APV:State").userKeys("OR");
      f.userClick("?APV:Zip").userKeys("97103");
      f.choose("?CurrentTab", 2);
      f.userClick("?APV:PrintLienWaiver");   // a subcontractor signs a waiver for each payment
      f.userType("?APV:RetentionRate", "10");   // its subcontracts retain 10 % unless a line says otherwise
      f.userClick("?OK");
      done(f);
    });
    s.press("?Insert:2");
    s.press("?Close");
  });
  choose("BrowseAPVendor");
  EXPECT_TRUE(stepDone(5) && !stepDone(6)) << centre();
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APVendor\""), 3);
  EXPECT_EQ(sql_->rows("SELECT \"City\", \"State\", \"Zip\" FROM \"APVendor\" WHERE \"VendorName\" = 'Cannon Beach Glass'").at(0),
            (std::vector<std::string>{"Astoria", "OR", "97103"}))
      << "every entry took what was typed in it";
  const std::string granite = sql_->rows("SELECT \"VendorID\" FROM \"APVendor\" WHERE \"VendorName\" = 'Granite Ready-Mix Concrete'").at(0).at(0);
  const std::string tideline = sql_->rows("SELECT \"VendorID\" FROM \"APVendor\" WHERE \"VendorName\" = 'Tideline Electric'").at(0).at(0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"PRDDep\" WHERE \"VendorID\" = " + tideline), 1) << "the EFT vendor's bank account";
  booksAgree("the vendors");

  // 6. Setup, Cost Codes and Setup, Jobs: one job with a budget line on each of two codes.
  readmeStep(6, "Setup ▸ Cost Codes and Setup ▸ Jobs");
  drv_.onOpen("Cost Codes", [&](ui::Screen& s) {
    // the digits typed and the cost type chosen beside them; or the letter typed onto the digits
    for (const auto& [code, type, name] : {std::tuple{"01000", "Labor", "General Conditions - Labor"},
                                           {"03000M", "", "Concrete - Materials"},
                                           {"08000", "Subcontract", "Glass and Glazing"}}) {
      drv_.onOpen("Adding a Cost Code", [&](ui::Screen& f) {
        f.userType("?JCD:CostCode", code);
        if (*type) f.choose("?CostType", type);
        f.userType("?JCD:Description", name);
        f.userClick("?OK");
      });
      s.press("?Insert");
    }
    // a code typed short of the company's five digits is filled with zeros, as an invoice line fills
    // it, where the user sees it; the entry says so beside it
    drv_.onOpen("Adding a Cost Code", [&](ui::Screen& f) {
      EXPECT_NE(f.text("?CodeForm").find("Fewer digits are filled with zeros"), std::string::npos) << f.text("?CodeForm");
      f.userType("?JCD:CostCode", "3300");
      f.choose("?CostType", "Material");
      f.userType("?JCD:Description", "Doors and Frames");
      EXPECT_EQ(f.text("?JCD:CostCode"), "33000");
      f.userClick("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.rows("?Browse:1").size(), 4u);
    s.press("?Close");
  });
  choose("CostCodes");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"JCCode\" WHERE \"CostCode\" IN ('01000L', '03000M', '08000S', '33000M')"), 4);
  drv_.onOpen("Jobs", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Job", [&](ui::Screen& f) {
      const QSize opened = sizeOf(f);
      f.userType("?JCH:JobID", "J1001");
      f.userType("?JCH:JobName", "Riverton Public Library Renovation");
      f.userType("?JCH:Address", "1200 Riverton Avenue, North Building Annex");
      f.userType("?JCH:Address2", "Loading Dock B");   // the job's location on its lien waivers
      f.userType("?JCH:OriginalContract", "1850000");
      EXPECT_EQ(f.text("?JCH:CurrentContract"), "1,850,000.00") << "the current contract follows the original key by key";
      f.userClick("?JCH:CurrentContract");
      EXPECT_EQ(f.text("?JCH:CurrentContract"), "1,850,000.00") << "and keeps it once the original is left";
      EXPECT_EQ(sizeOf(f), opened) << "the window keeps its size while the user types";
      f.choose("?Sheet", 2);   // Owner
      f.userType("?JCH:OwnerName", "City of Riverton");
      f.choose("?Sheet", 3);   // Budget Lines
      for (const auto& [code, budget] : {std::pair{"01000L", "86000"}, {"03000M", "118000"}}) {
        drv_.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
          l.type("?JCC:EntryMask", code);
          l.type("?JCC:OriginalBudget", budget);
          l.press("?OK");
        });
        f.press("?InsertLine");
      }
      EXPECT_EQ(f.rows("?BudgetLines").size(), 2u);
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?Close");
  });
  choose("Jobs");
  EXPECT_EQ(centre(), "Choose a procedure from the menus.") << "every first step is done";
  EXPECT_EQ(sql_->rows("SELECT \"OwnerName\" FROM \"JCHeader\" WHERE \"JobID\" = 'J1001'").at(0).at(0), "City of Riverton")
      << "the owner its lien waivers name";

  // 8. Invoices, Invoice Batches: a batch of three invoices, then posted.
  auto invoice = [&](ui::Screen& list, const std::string& vendor, const char* number, const char* detailType, const char* where,
                     const char* code, const char* amount) {
    drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Trade"); });
    drv_.answer("&No");   // no purchase order
    drv_.onNext([&, vendor, number, detailType, where, code, amount](ui::Screen& f) {
      EXPECT_EQ(f.title().rfind("Adding a Trade Invoice", 0), 0u) << f.title();
      f.type("?ENTEREDVENDOR", vendor);
      f.type("?APIB:InvoiceNo", number);
      f.choose("?Sheet", 2);
      drv_.onOpen("Adding Invoice Detail", [this, detailType, where, code, amount](ui::Screen& l) {
        const std::string type = detailType;
        if (type == "job typed as an account") {
          // a job's id typed where the account goes makes the line the job's
          // (typed as a bookkeeper types: the id, Tab, the cost code)
          l.choose("?APDB:DetailType", "G/L Account");
          l.userType("?APDB:ControlAccount", where).userKeys("\t");
          ASSERT_TRUE(l.open()) << "the line goes on as the job's";
          EXPECT_EQ(l.text("?APDB:DetailType"), "Job");
          EXPECT_EQ(l.text("?APDB:JobID"), where);
          EXPECT_EQ(QApplication::focusWidget(), l.control("?APDB:CostCode").widget()) << "Tab goes on to the cost code";
          l.userKeys(std::string(code) + "\t");
          EXPECT_EQ(l.text("?APDB:CostCode"), code);
        } else if (type == "Job") {
          // the job, Tab, the cost code: the lookup between is clicked, Tab goes past it
          l.choose("?APDB:DetailType", detailType);
          l.userType("?APDB:JobID", where).userKeys("\t");
          ASSERT_TRUE(l.open());
          EXPECT_EQ(QApplication::focusWidget(), l.control("?APDB:CostCode").widget()) << "Tab goes on to the cost code";
          l.userKeys(std::string(code) + "\t");
          EXPECT_EQ(l.text("?APDB:CostCode"), code);
        } else {
          l.choose("?APDB:DetailType", detailType);
          l.type("?APDB:ControlAccount", where);
        }
        l.type("?APDB:Amount", amount);
        l.press("?OK");
        drv_.onOpen("Adding Invoice Detail", [](ui::Screen& next) { next.press("?Cancel"); });   // the next line: none
      });
      const bool defaultJob = std::string(number) == "GR-4471";
      if (defaultJob) {   // the job the invoice's lines default to, its name beside it
        f.type("?APIB:JobID", "J1001");
        EXPECT_EQ(f.text("?LOC:JobName"), "Riverton Public Library Renovation");
      }
      f.key("", ui::InsertKey);
      EXPECT_EQ(f.rows("?LineList").size(), 1u) << number;
      f.press("?OK");
      if (defaultJob && f.open()) {   // the next invoice: no default job, and no job's name beside it
        EXPECT_EQ(f.text("?APIB:JobID"), "");
        EXPECT_EQ(f.text("?LOC:JobName"), "");
      }
      done(f);
    });
    list.press("?INSERT");
  };
  readmeStep(7, "Invoices ▸ Invoice Batches");
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    const QSize opened = sizeOf(s);
    drv_.onOpen("Adding a Batch", [&](ui::Screen& f) {
      // the batch id takes digits only: a letter typed there is refused as it is typed, where the
      // user sees it, and the next field clicked takes the next keys (none lands in the batch id)
      f.userType("?APB:BatchID", "DEC1");
      EXPECT_EQ(f.text("?APB:BatchID"), "1") << "only the digit is taken";
      EXPECT_EQ(f.note("?APB:BatchID"), "Only digits are taken here.");
      f.userType("?APB:Description", "December invoices");
      EXPECT_EQ(f.text("?APB:Description"), "December invoices") << "the click on the next field takes the keys";
      EXPECT_EQ(f.text("?APB:BatchID"), "1");
      EXPECT_EQ(f.note("?APB:BatchID"), "Only digits are taken here.") << "still told, after the entry was left";
      EXPECT_FALSE(f.control("?APB:BatchID").refusedNow()) << "the 1 taken does not stop OK";
      // typed in again, the reason goes; a number as the entry itself shows it (grouped) is digits too
      f.userType("?APB:BatchID", "1201").userKey(ui::TabKey);
      EXPECT_EQ(f.note("?APB:BatchID"), "") << "shown as " << f.text("?APB:BatchID");
      EXPECT_FALSE(f.control("?APB:BatchID").refusedNow()) << "OK takes " << f.text("?APB:BatchID");
      f.userType("?APB:BatchID", "1");
      EXPECT_EQ(f.note("?APB:BatchID"), "");
      EXPECT_EQ(number("SELECT COUNT(*) FROM \"APBatch\""), 0);
      f.userType("?APB:Description", "First week");
      f.userClick("?OK");
    });
    s.press("?INSERT:3");
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 1u);
    EXPECT_EQ(sql_->rows("SELECT \"Description\" FROM \"APBatch\"").at(0).at(0), "First week");
    EXPECT_EQ(number("SELECT \"BatchID\" FROM \"APBatch\""), 1);
    s.select("?BROWSE:1", 1);
    invoice(s, granite, "GR-4471", "Job", "J1001", "03000M", "1250.00");
    invoice(s, granite, "GR-4502", "G/L Account", "6100", "", "300.00");
    invoice(s, tideline, "TE-2210", "job typed as an account", "J1001", "01000L", "800.00");
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvB\""), 3);
    EXPECT_EQ(sizeOf(s), opened) << "the list keeps its size as invoices come in";
    for (const auto& p : s.problems()) ADD_FAILURE() << "the invoices in the list: " << p;
    // The default job account is blank: the job lines would go to Missing Accounts. The user is
    // told which, and why, before anything is posted, and declines.
    drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
    drv_.answer("&No");
    s.press("?POST");
    EXPECT_TRUE(told("These entries name no ledger account ($2,050.00 in all)"));
    EXPECT_TRUE(told("Invoice GR-4471 of Granite Ready-Mix Concrete (batch 1), $1,250.00: line 1 (job J1001 03000M): a job line "
                     "posts to the job's cost account, and the \"Default job account\" account on the Ledger Accounts tab of "
                     "Company Settings is blank."));
    EXPECT_TRUE(told("Post them to the Missing Accounts account 9999"));
    s.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 0) << "nothing posted";
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"GLTrans\""), 0);
  // The account named on the Ledger Accounts tab, the batch posts with no question.
  companySettings([&](host::CompanyWindow& w) { type(w, "DefaultJobAccount", "5000"); });
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 1);
    drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
    drv_.answer(1);   // "Posting Complete"
    s.press("?POST");
    s.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"GLTrans\" WHERE \"Account\" = '9999'"), 0);
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 3) << "the batch is posted";
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvB\""), 0);
  EXPECT_EQ(number(net("2000", 'C')), 235000);
  booksAgree("posting the batch");

  // 9. Payments, Invoice Payment Selection: the supplier's two invoices by check, the electrician's by EFT.
  readmeStep(8, "Payments ▸ Invoice Payment Selection");
  auto idOf = [&](const char* number) {
    return sql_->rows(std::string("SELECT \"InvoiceID\" FROM \"APInv\" WHERE \"InvoiceNo\" = '") + number + "'").at(0).at(0);
  };
  const std::string gr4471 = idOf("GR-4471"), gr4502 = idOf("GR-4502"), te2210 = idOf("TE-2210");
  drv_.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    auto rowOf = [&](const std::string& id) {
      const auto rows = s.rows("?List");
      for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() > 2 && rows[r][2] == id) return int(r) + 1;
      ADD_FAILURE() << "invoice " << id << " is not listed";
      return 1;
    };
    s.select("?List", rowOf(gr4471));
    s.press("?Select");
    s.select("?List", rowOf(gr4502));
    s.press("?Select");
    s.select("?List", rowOf(te2210));
    drv_.answer(1);   // "Select Highlighted or All?": the highlighted invoice
    s.press("?EFT");
    s.close();
  });
  choose("APPaySelect");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" <> 1"), 3);
  booksAgree("payment selection");

  // 10. Checks, Print Checks: two checks and an EFT voucher, each a PDF kept with its ledger entry
  //     (the checks as Company Settings asks: the trade name first, no "Dollars"), and the bank file.
  readmeStep(9, "Checks ▸ Print Checks");
  drv_.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001");
    drv_.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv_.onOpen("Generating Report", [](ui::Screen&) {});   // the checks
    drv_.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) {
      // blank paper shows the voucher number: the window keeps its height, Continue under the mouse
      QWidget* window = v.manager().win.widget();
      auto continueAt = [&] { return QRect(v.control("?CONTINUE").widget()->mapTo(window, QPoint(0, 0)), v.control("?CONTINUE").widget()->size()); };
      const QSize size = window->size();
      const QRect at = continueAt();
      v.choose("?VOUCHERPAPER", 2);
      EXPECT_FALSE(v.hidden("?VOUCHERNUMBER")) << "blank paper asks for the voucher number";
      EXPECT_EQ(window->size(), size);
      EXPECT_EQ(continueAt(), at);
      v.choose("?VOUCHERPAPER", 1);
      EXPECT_TRUE(v.hidden("?VOUCHERNUMBER"));
      EXPECT_EQ(continueAt(), at);
      v.press("?CONTINUE");
    });
    drv_.onOpen("Generating Report", [](ui::Screen&) {});   // the EFT voucher
    drv_.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv_.answer("&Yes");   // "Overdraft Warning": the new account holds nothing yet
    // the checks and then the voucher previewed, as the user's options ask, and each printed to a PDF file
    drv_.answer(std::string("Print")).answerPrintToFile((folder_ / "checks printed.pdf").string());
    drv_.answer(std::string("Print")).answerPrintToFile((folder_ / "voucher printed.pdf").string());
    drv_.answer(1);             // "3 check(s) posted ..."
    s.press("?OKBUTTON");
  });
  choose("CheckOptions");
  {   // the voucher's print dialog proposes a file of its own, never the checks' just written
    std::vector<std::string> proposed;
    for (const auto& m : drv_.shown())
      if (m.rfind("printer|Print|", 0) == 0) proposed.push_back(m.substr(14));
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_NE(proposed[1], proposed[0]);
    EXPECT_NE(proposed[1].find("Vouchers"), std::string::npos) << proposed[1];
    EXPECT_NE(twk_test::pdfText((folder_ / "voucher printed.pdf").string()).find("Tideline Electric"), std::string::npos);
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" = 1"), 3) << "the run is posted";
  std::map<std::string, std::string> checks;
  for (const auto& r : sql_->rows("SELECT \"InvoiceID\", \"CheckNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1")) checks[r[0]] = r[1];
  EXPECT_EQ((std::set<std::string>{checks[gr4471], checks[gr4502]}), (std::set<std::string>{"1001", "1002"}))
      << "a check for each of the supplier's invoices";
  const std::string voided = checks[gr4502];
  EXPECT_EQ(checks[te2210].rfind("EFT", 0), 0u) << checks[te2210];
  for (const auto& r : sql_->rows("SELECT \"FileName\", \"Caption\" FROM \"Images\" WHERE \"Type\" = 'GLTrans' AND \"ImageType\" = 'PDF'")) {
    const std::string text = twk_test::pdfText(twkap::companyFilePath(r[0]));
    const bool eft = r[1].find("EFT") != std::string::npos;
    EXPECT_NE(text.find(eft ? "Tideline Electric" : "Granite Supply dba Granite Ready-Mix Concrete"), std::string::npos)
        << r[1] << ":\n" << text;
    if (!eft) {
      EXPECT_EQ(text.find("Dollars"), std::string::npos) << r[1] << ":\n" << text;
    }
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"Images\" WHERE \"Type\" = 'GLTrans' AND \"ImageType\" = 'PDF'"), 3);
  bool bankFile = false;
  if (fs::exists(folder_ / "Bank Files"))
    for (const auto& f : fs::directory_iterator(folder_ / "Bank Files"))
      bankFile |= fileText(f.path().string()).find("4455667788") != std::string::npos;
  EXPECT_TRUE(bankFile) << "the bank file pays the electrician's account";
  booksAgree("the check run");

  // 11. Reports, Check Register: a format added and printed to PDF.
  readmeStep(10, "Reports ▸ Check Register");
  {   // the register's help names the stub's column of a backcharge as the stub heads it
    const std::string page = ui::helpPage("html/AP_Check_Register_Listing.htm");
    EXPECT_EQ(page.find("in its own column"), std::string::npos);
    EXPECT_NE(page.find("under \"Disc/Bkchg\" on the stub of a subcontract check"), std::string::npos) << page;
    // and where it stands under "Not Paid": the voucher of an electronic payment, as the run prints it
    EXPECT_NE(page.find("on the stub of an electronic payment's voucher"), std::string::npos) << page;
  }
  const std::string register_pdf = (folder_ / "register.pdf").string();
  drv_.onOpen("Accounts Payable Check Register Listing", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u) << "the company's own format, printed at once";
    s.select("?Browse:1", 1);
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(register_pdf);
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    drv_.answer(std::string("&No"));
    s.press("?Print");
    s.press("?Close");
  });
  GLO.PrintPreview = 1;
  choose("BrowseAPCheckRegisterLimits");
  {
    const std::string text = twk_test::pdfText(register_pdf);
    for (const char* want : {"Harbor Line Builders", "1001", "1002", "Granite Ready-Mix", "Tideline Electric", "1,250.00", "300.00", "800.00"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  }

  // 12. Payments, Automatic Check Voiding: the check of the 300.00 invoice voided, the invoice open again.
  readmeStep(11, "Payments ▸ Automatic Check Voiding");
  drv_.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
      f.type("?APVD:VendorID", granite);
      const auto rows = f.rows("?AVQCheckNo");
      int at = 0;
      for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty() && rows[r][0].find(voided) != std::string::npos) at = int(r) + 1;
      ASSERT_NE(at, 0) << "check " << voided << " is offered";
      f.select("?AVQCheckNo", at);
      f.choose("?APVD:VoidMethod", 2);   // the invoice open again
      f.type("?APVD:VoidReason", "Lost in the mail");
      f.press("?OK");
    });
    s.press("?INSERT:2");
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 1u);
    for (const auto& p : s.problems()) ADD_FAILURE() << "the void list with its check: " << p;
    drv_.answer(1);   // "1 check void(s) posted": the posting tells its outcome once
    s.press("?POST");
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    s.close();
  });
  choose("BrowseAPVoid");
  EXPECT_EQ(number("SELECT CASE WHEN \"PayStatusFlag\" = 'O' THEN 1 ELSE 0 END FROM \"APInv\" WHERE \"InvoiceID\" = " + gr4502), 1) << "open again";
  EXPECT_EQ(number(net("2000", 'C')), 30000);
  booksAgree("the void");

  // 12b. Reports, Posted Invoice Analysis (Aging): the company's own aging format, printed at once: the
  //     invoice open again is on it.
  readmeStep(12, "Reports ▸ Posted Invoice Analysis (Aging)");
  const std::string aging_pdf = (folder_ / "aging.pdf").string();
  drv_.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Aging");
    s.select("?Browse:1", 1);
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(aging_pdf);
    drv_.answer(std::string("&No"));
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    s.press("?Print");
    s.press("?Close");
  });
  {
    QAction* aging = main_->findChild<QAction*>("BrowseAPAgingLimits");
    ASSERT_NE(aging, nullptr);
    EXPECT_NE(aging->text().toStdString().find("Aging"), std::string::npos) << "the menu says aging";
  }
  choose("BrowseAPAgingLimits");
  {
    const std::string text = twk_test::pdfText(aging_pdf);
    for (const char* want : {"Harbor Line Builders", "Granite Ready-Mix", "GR-4502", "300.00"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    EXPECT_EQ(text.find("(-"), std::string::npos) << "days past due said in words, no minus: " << text;
  }

  // 12c. Reports, Vendor Lists and Labels: the list of names the company started with, printed at once.
  readmeStep(0, "Reports, Vendor Lists and Labels");
  const std::string names_pdf = (folder_ / "names.pdf").string();
  printVendorNames(names_pdf);
  {
    const std::string text = twk_test::pdfText(names_pdf);
    for (const char* want : {"Harbor Line Builders", "Granite Ready-Mix Concrete", "Tideline Electric", "Cannon Beach Glass"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  }

  // 13. Reports, 1099 Forms: recalculated, the filing file written and the 1099-NEC printed to PDF.
  readmeStep(13, "Reports ▸ 1099 Forms");
  const std::string nec = (folder_ / "nec.pdf").string();
  drv_.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    drv_.answer(std::string("&Proceed"));
    drv_.answer(1);
    s.press("?Recalc");
    const auto rows = s.rows("?Browse:1");
    ASSERT_EQ(rows.size(), 1u) << "the supplier has a 1099";
    EXPECT_EQ(rows[0][4], "1,250.00") << "the voided check is not counted";
    s.press("?TagAll");
    {   // the tax year's spin box takes a number: a letter typed there is refused where the user sees it
      const std::string shown = s.text("?MOD:Year");
      s.userClick("?MOD:Year").userKeys("y");
      EXPECT_EQ(s.note("?MOD:Year"), "Only a number can be typed here.");
      EXPECT_EQ(s.text("?MOD:Year"), shown);
    }
    // the 1096's contact, typed on its tab, is the filing's contact proposed
    s.choose("?Sheet", 2);
    s.type("?APL:LienCPFilename", "Dana Whitcomb");
    s.choose("?Sheet", 1);
    drv_.onOpen("Electronic 1099", [&](ui::Screen& e) {
      EXPECT_EQ(e.text("?ContactName"), "Dana Whitcomb");
      e.type("?TransmitterCode", "AB12C");
      // the code's five characters show whole in their box, the widest capitals too
      EXPECT_TRUE(ui::showsWhole(e.control("?TransmitterCode"), "WMWMW")) << "the Transmitter Control Code's box cuts the code";
      e.type("?MOD:TargetFilename", "irstax.txt");
      e.type("?MOD:TargetFolder", folder_.string());
      drv_.onOpen("Generating 1099", [](ui::Screen&) {});
      drv_.answer(1);
      EXPECT_TRUE(e.hidden("?FileMade"));
      e.press("?Generate");
      // the window says the file is made, and that Cancel keeps it
      EXPECT_FALSE(e.hidden("?FileMade"));
      EXPECT_NE(e.text("?FileMade").find("The file is made: "), std::string::npos) << e.text("?FileMade");
      EXPECT_NE(e.text("?FileMade").find("Cancel closes this window and keeps the file"), std::string::npos);
      e.press("?Cancel");
    });
    s.press("?Electronic");
    s.choose("?APL:Overpayments", 2);      // on blank paper
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(1);   // load blank paper
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(nec);
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    drv_.answer(std::string("&No"));
    // printed with no form type ticked: Print ticks the form the tagged vendor needs, its 1099-NEC,
    // where the user sees it, and prints it
    s.press("?Print");
    EXPECT_FALSE(told("No form type is ticked"));
    s.choose("?Sheet", 2);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(s.control("?APL:PayStatusOpen").widget())->isChecked()) << "the 1099-NEC ticked";
    EXPECT_FALSE(qobject_cast<QCheckBox*>(s.control("?APL:PayStatusReady").widget())->isChecked()) << "no 1099-MISC";
    s.choose("?Sheet", 1);
    s.press("?Close");
  });
  choose("Print1099Setup");
  {
    const std::string filing = fileText((folder_ / "irstax.txt").string());
    EXPECT_EQ(filing.size() % 750, 0u);
    EXPECT_NE(filing.find("917654321"), std::string::npos) << "the supplier's tax id";
    EXPECT_NE(filing.find("HARBOR LINE BUILDERS"), std::string::npos);
    const std::string printed = twk_test::pdfText(nec);
    for (const char* want : {"1099-NEC", "Granite Ready-Mix Concrete", "1,250.00", "Harbor Line Builders"})
      EXPECT_NE(printed.find(want), std::string::npos) << want << " in\n" << printed;
  }
  booksAgree("the 1099s");

  // 14. Setup, Jobs: the glazier's subcontract on the job, a budget line of the subcontract code with
  //     the glazier as its subcontractor, 10 % retained.
  readmeStep(6, "Setup ▸ Jobs");
  const std::string glazier = sql_->rows("SELECT \"VendorID\" FROM \"APVendor\" WHERE \"VendorName\" = 'Cannon Beach Glass'").at(0).at(0);
  drv_.onOpen("Jobs", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv_.onOpen("Changing a Job", [&](ui::Screen& f) {
      f.choose("?Sheet", 3);   // Budget Lines
      drv_.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
        l.userType("?JCC:EntryMask", "08000S");
        // the estimate above the contract let: the line is billed against the contract
        l.userType("?JCC:OriginalBudget", "48000").userKeys("\t");
        EXPECT_EQ(l.text("?ChangeOrders"), "Change orders 0.00,  current budget 48,000.00") << "the budget typed shows at once";
        // the subcontractor chosen from the vendors with the button beside its entry
        drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& v) {
          v.select("?Browse:1", rowWith(v, "?Browse:1", "Cannon Beach Glass"));
          v.press("?Select");
        });
        l.userClick("?LookupVendor");
        EXPECT_EQ(l.text("?JCC:VendorNo"), glazier);
        l.userType("?JCC:OriginalContract", "40000").userKeys("\t");
        EXPECT_EQ(l.text("?ChangeOrders"), "Change orders 0.00,  current contract 40,000.00");
        for (const auto& p : l.problems()) ADD_FAILURE() << "the subcontract's budget line: " << p;
        // which rate the line's invoices retain is said beside it: the glazier's default while the
        // line has none, the line's own once typed
        EXPECT_EQ(l.text("?RetentionRule"), "Invoices retain the subcontractor's default, 10.00 %");
        l.userType("?JCC:RetentionRate", "10").userKeys("\t");
        EXPECT_EQ(l.text("?RetentionRule"), "Invoices retain this line's 10.00 %");
        l.userClick("?OK");
      });
      f.press("?InsertLine");
      EXPECT_EQ(f.rows("?BudgetLines").size(), 3u);
      f.userClick("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  choose("Jobs");
  EXPECT_EQ(number("SELECT \"VendorNo\" FROM \"JCCost\" WHERE \"JobID\" = 'J1001' AND \"EntryMask\" = '08000S'"), std::stoll(glazier));
  for (const auto& [figure, cents] : {std::pair{"OriginalBudget", 4800000}, {"OriginalContract", 4000000}, {"ChangeOrders", 0},
                                       {"CurrentBudget", 4000000}})
    EXPECT_EQ(number(std::string("SELECT \"") + figure + "\" FROM \"JCCost\" WHERE \"JobID\" = 'J1001' AND \"EntryMask\" = '08000S'"), cents)
        << figure << ": the subcontract line's current budget is its contract, no change order made";
  booksAgree("the subcontract's budget line");

  // 15. Purchase Orders: 100 cubic yards of concrete for the job at 12.50, committed to its budget line.
  readmeStep(7, "Purchase Orders ▸ Purchase Orders");
  drv_.onOpen("Purchase Orders", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      f.userType("?EnteredVendor", granite);
      drv_.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        l.choose("?Type", "Job");
        l.userType("?POD:JobID", "J1001");
        // the cost code typed short: filled as an invoice line fills it
        l.userType("?POD:CostCode", "03").userKey(ui::TabKey);
        EXPECT_EQ(l.text("?POD:CostCode"), "03000M");
        l.userType("?POD:Description", "Ready-mix concrete, 4000 psi (CY)");
        l.userType("?Quantity", "100");
        l.userType("?UnitPrice", "12.50");
        l.userClick("?OK");
        drv_.onOpen("Adding Purchase Order Detail", [](ui::Screen& next) { next.press("?Cancel"); });   // the next line: none
      });
      f.press("?Insert");
      EXPECT_EQ(f.rows("?Lines").size(), 1u);
      // a new company numbers its purchase orders: the first is proposed as 1
      ASSERT_EQ(f.text("?POM:PONumber"), "1");
      f.userClick("?OK");
      done(f);
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?Close");
  });
  choose("BrowsePOMaster");
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"POMaster\""), 1);
  const std::string poNumber = sql_->rows("SELECT \"PONumber\" FROM \"POMaster\"").at(0).at(0);
  EXPECT_EQ(number("SELECT \"CommittedCost\" FROM \"JCCost\" WHERE \"JobID\" = 'J1001' AND \"EntryMask\" = '03000M'"), 125000)
      << "the order is committed to the job";
  booksAgree("the purchase order");

  // 16. Purchase Orders, POs Awaiting Reconciliation: 60 of the 100 yards come on the packing slip.
  readmeStep(7, "Purchase Orders ▸ POs Awaiting Reconciliation");
  drv_.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) {
    drv_.onOpen("Reconciling a Purchase Order", [&](ui::Screen& r) {
      drv_.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
        d.userType("?POD:QtyThisPackSlip", "60");
        d.userClick("?OK");
      });
      r.select("?Lines", 1).press("?Change");
      r.userClick("?OK");
    });
    s.select("?Browse:1", 1).press("?Reconcile");
    s.press("?Close");
  });
  choose("BrowsePOReconcile");
  EXPECT_EQ(number("SELECT \"QtyRcvdNotInvoiced\" FROM \"PODetail\""), 600000) << "60 received, not yet billed";
  booksAgree("the packing slip");

  // 17. Invoices: the concrete billed as received (the line proposes the 100 ordered and not yet
  //     billed, and says the 60 received beside it), and the glazier's first progress billing.
  readmeStep(7, "Invoices ▸ Invoice Batches");
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Batch", [&](ui::Screen& f) {
      // one Tab from the batch id goes to the description: the user id beside them only shows
      f.userClick("?APB:BatchID").userKeys("\tSecond week");
      EXPECT_EQ(f.text("?APB:Description"), "Second week");
      EXPECT_EQ(f.text("?APB:UserID"), "ADM");
      f.userClick("?OK");
    });
    s.press("?INSERT:3");
    s.select("?BROWSE:1", rowWith(s, "?BROWSE:1", "Second week"));
    drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Trade"); });
    drv_.answer("&Yes");   // "Is there a Purchase Order associated with this Invoice?"
    drv_.onNext([&](ui::Screen& f) {
      EXPECT_EQ(f.title().rfind("Adding a Trade Invoice", 0), 0u) << f.title();
      f.userType("?APIB:PurchaseOrderID", poNumber);
      f.userType("?APIB:InvoiceNo", "GR-4630");
      // the list's "Not Rec'd" is said under it: billed, not the packing slips' receipts
      EXPECT_FALSE(f.hidden("?POLISTNOTE"));
      EXPECT_NE(f.text("?POLISTNOTE").find("ordered and not yet billed by an invoice"), std::string::npos) << f.text("?POLISTNOTE");
      EXPECT_EQ(f.cell("?POList", 1, 2), "100.0000") << "60 received by the packing slip, none billed";
      f.select("?POList", 1);
      drv_.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& r) {
        EXPECT_EQ(r.text("?POD:QtyThisInvoice"), "100.0000") << "ordered and not yet billed";
        EXPECT_EQ(r.text("?Distribution2"), "Cost Code 03000M (Concrete - Materials)");
        EXPECT_EQ(r.note("?POD:QtyThisInvoice"), "60.0000 received by packing slip and not yet billed; this invoice bills 100.0000.");
        r.userType("?POD:QtyThisInvoice", "60").userKeys("\t");
        EXPECT_EQ(r.text("?POD:PreTaxThisInvoice"), "750.00");
        r.userClick("?OK");
      });
      f.press("?ChangePOLine");
      EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "750.00");
      // the invoice's totals come from its lines: the pre-tax amount is no entry to type in and
      // looks it; a click on it takes the focus there, and the keys typed after it change nothing,
      // neither it nor the entry the user was in before the click
      f.userType("?APIB:InvoiceNo", "GR-4630");
      f.userClick("?APIB:PreTaxAmount").userKeys("4800");
      EXPECT_EQ(f.text("?APIB:PreTaxAmount"), "750.00");
      EXPECT_EQ(f.text("?APIB:InvoiceNo"), "GR-4630") << "the keys went into the entry left before the click";
      {
        const QPalette look = f.control("?APIB:PreTaxAmount").widget()->palette();
        EXPECT_EQ(look.color(QPalette::Base), look.color(QPalette::Window)) << "a box that takes no input looks so";
        const QPalette entry = f.control("?APIB:InvoiceNo").widget()->palette();
        EXPECT_NE(entry.color(QPalette::Base), entry.color(QPalette::Window)) << "an entry looks like one";
      }
      f.userClick("?OK");
      done(f);
    });
    s.press("?INSERT");
    drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Subcontract"); });
    drv_.onNext([&](ui::Screen& f) {
      EXPECT_EQ(f.title().rfind("Adding a Subcontract Invoice", 0), 0u) << f.title();
      // typed as a bookkeeper types: the job, Tab, the cost code (the lookups between are clicked)
      f.userType("?APIB:JobID", "J1001").userKeys("\t");
      EXPECT_EQ(QApplication::focusWidget(), f.control("?APIB:CostCode").widget()) << "Tab goes on to the cost code";
      f.userKeys("08000S\t");
      EXPECT_EQ(f.text("?APIB:CostCode"), "08000S");
      EXPECT_EQ(f.text("?APIB:VendorID"), glazier) << "the budget line's subcontractor";
      // the contract as typed on the budget line: no change orders, 10,000 a quarter of it
      EXPECT_EQ(f.text("?OriginalBudget"), "48,000.00");
      EXPECT_EQ(f.text("?OriginalContract"), "40,000.00");
      EXPECT_EQ(f.text("?ChangeOrders"), "0.00");
      EXPECT_EQ(f.text("?CurrentBudget"), "40,000.00");
      f.userType("?ThisInvoiceAmount", "10000").userKeys("\t");
      EXPECT_EQ(f.text("?ThisInvoicePercent"), "25.00");
      EXPECT_EQ(f.text("?APIB:Retention"), "1,000.00");
      EXPECT_EQ(f.text("?NetAmount"), "9,000.00");
      f.userType("?APIB:InvoiceNo", "CBG-1");
      f.userClick("?OK");
      if (f.open()) {   // the next, blank invoice: no cost code, and no description beside it
        EXPECT_EQ(f.text("?APIB:CostCode"), "");
        EXPECT_EQ(f.text("?TempCostCodeDesc"), "");
      }
      done(f);
    });
    s.press("?INSERT");
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvB\""), 2);
    for (const auto& p : s.problems()) ADD_FAILURE() << "the second week's invoices in the list: " << p;
    drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
    drv_.answer(1);   // "Posting Complete"
    s.press("?POST");
    s.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(number("SELECT \"ApprovedAmount\" FROM \"APInv\" WHERE \"InvoiceNo\" = 'GR-4630'"), 75000) << "billed as received";
  EXPECT_EQ(number("SELECT \"QtyRcvdNotInvoiced\" FROM \"PODetail\""), 0);
  EXPECT_EQ(number("SELECT \"CommittedCost\" FROM \"JCCost\" WHERE \"JobID\" = 'J1001' AND \"EntryMask\" = '03000M'"), 50000)
      << "what is left on order";
  EXPECT_EQ(number("SELECT \"Retention\" FROM \"APInv\" WHERE \"InvoiceNo\" = 'CBG-1'"), 100000);
  EXPECT_EQ(number(net("2100", 'C')), 100000) << "the retention held";
  booksAgree("the order billed and the subcontract");

  // 18. Payment selection and a check run: the concrete and the glazier's billing; the glazier's
  //     lien waiver printed at the run's end, its owner the job's.
  readmeStep(8, "Payments ▸ Invoice Payment Selection");
  const std::string gr4630 = idOf("GR-4630"), cbg1 = idOf("CBG-1");
  auto selectForPayment = [&](const std::vector<std::string>& ids) {
    drv_.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      for (const auto& id : ids) {
        const auto rows = s.rows("?List");
        int at = 0;
        for (size_t r = 0; r < rows.size(); ++r)
          if (rows[r].size() > 2 && rows[r][2] == id) at = int(r) + 1;
        ASSERT_NE(at, 0) << "invoice " << id << " is listed";
        s.select("?List", at);
        s.press("?Select");
      }
      s.close();
    });
    choose("APPaySelect");
  };
  selectForPayment({gr4630, cbg1});
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" <> 1"), 2);
  const std::string waiver_pdf = (folder_ / "waiver.pdf").string();
  auto checkRun = [&](bool waivers) {
    drv_.onOpen("Check Printing", [&](ui::Screen& s) {
      drv_.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv_.onOpen("Generating Report", [](ui::Screen&) {});
      drv_.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv_.answer("&Yes");   // "Overdraft Warning"
      drv_.answer(1);        // the checks, previewed
      drv_.answer(1);        // "The checks were shown but not sent to a printer or a file."
      drv_.answer("&Yes");   // "Did all checks print properly?"
      drv_.answer(1);        // "2 check(s) posted ..."
      if (waivers) {
        drv_.answer("&Yes");   // "Do you wish to print lien waivers at this time?"
        drv_.onOpen("Print Lien Waiver Forms", [&](ui::Screen& w) {
          EXPECT_EQ(w.rows("?List").size(), 1u) << "the glazier's waiver for the job";
          w.press("?TagAll");
          w.check("?ConditionalProgress", true);
          drv_.onOpen("Generating Report", [](ui::Screen&) {});
          drv_.answer(std::string("Generate PDF File"));
          drv_.answerFile(waiver_pdf);
          drv_.onOpen("Please Wait...", [](ui::Screen&) {});
          drv_.answer(std::string("&No"));
          w.press("?Print");
          w.close();
        });
      }   // without a vendor that signs waivers, no question of them
      s.press("?OKBUTTON");
    });
    choose("CheckOptions");
  };
  readmeStep(9, "Checks ▸ Print Checks");
  checkRun(true);
  // the overdrawn balance as money is written, its sign before the dollar sign
  EXPECT_TRUE(told("your account balance is only -$2,050.00.")) << "the account paid 1,250.00 and 800.00";
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" <> 1"), 0) << "the run is posted";
  EXPECT_EQ(number("SELECT \"AmountPaid\" FROM \"APInvPmt\" WHERE \"InvoiceID\" = " + cbg1), 900000) << "the billing less its retention";
  {
    const std::string text = twk_test::pdfText(waiver_pdf);
    for (const char* want : {"CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", "Cannon Beach Glass", "Harbor Line Builders", "Owner:",
                             "City of Riverton", "9,000.00"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    // the job's second address line, typed on the job's form, in its location (a long line wraps)
    std::string words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words += w + " ";
    EXPECT_NE(words.find("North Building Annex, Loading Dock B"), std::string::npos) << text;
  }
  booksAgree("the second check run");

  // 19. The retention released: a retention payment invoice of the glazier's contract, posted and
  //     paid by a check run.
  readmeStep(14, "Retention Payment Invoice");
  {   // Payment Selection's help says how retention is released and paid
    const std::string page = ui::helpPage("html/AP_Select_Invoices.htm");
    EXPECT_NE(page.find("Releasing and paying retention"), std::string::npos) << page;
    EXPECT_NE(page.find("Retention Payment"), std::string::npos) << page;
  }
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", rowWith(s, "?BROWSE:1", "Second week"));
    drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Retention"); });
    drv_.onNext([&](ui::Screen& f) {
      EXPECT_EQ(f.title().rfind("Adding a Retention Payment Invoice", 0), 0u) << f.title();
      f.userType("?APIB:JOBID", "J1001").userKeys("\t");
      EXPECT_EQ(QApplication::focusWidget(), f.control("?APIB:COSTCODE").widget()) << "Tab goes on to the cost code";
      // the code's digits typed short, as on the subcontract invoice: filled, a subcontract's code
      f.userKeys("08\t");
      EXPECT_EQ(f.text("?APIB:COSTCODE"), "08000S") << "the short code filled as the subcontract invoice fills it";
      EXPECT_EQ(f.text("?RetainedAmount"), "1,000.00");
      f.userType("?THISINVOICEAMOUNT", "1000");
      f.userType("?APIB:INVOICENO", "CBG-RET-1");
      f.userClick("?OK");
      if (f.open()) {   // the next, blank invoice: no cost code, and no description beside it
        EXPECT_EQ(f.text("?APIB:COSTCODE"), "");
        EXPECT_EQ(f.text("?CostCodeDescription"), "");
      }
      done(f);
    });
    s.press("?INSERT");
    drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
    drv_.answer(1);   // "Posting Complete"
    s.press("?POST");
    s.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInv\" WHERE \"InvoiceNo\" = 'CBG-RET-1' AND \"Type\" = 'R'"), 1);
  booksAgree("the retention payment invoice");
  readmeStep(8, "Payments ▸ Invoice Payment Selection");
  selectForPayment({idOf("CBG-RET-1")});
  readmeStep(9, "Checks ▸ Print Checks");
  checkRun(true);
  EXPECT_EQ(number(net("2100", 'C')), 0) << "the retention paid out";
  EXPECT_EQ(number("SELECT \"RetentionBillingsApplied\" FROM \"APInv\" WHERE \"InvoiceNo\" = 'CBG-1'"), 100000);
  booksAgree("the retention released");

  // 20. Purchase Orders: the concrete's order printed from the list, the highlighted PO to PDF; its
  //     number, vendor and total as the PO's records hold them.
  readmeStep(0, "Purchase Orders, the order printed");
  const std::string po_pdf = (folder_ / "po.pdf").string();
  drv_.onOpen("Purchase Orders", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    s.select("?Browse:1", 1);
    drv_.answer(std::string("&Highlighted"));   // "Select Printing Preference"
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(po_pdf);
    drv_.answer(std::string("&No"));   // "View PDF?"
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    s.userClick("?Print");
    s.press("?Close");
  });
  choose("BrowsePOMaster");
  {
    const auto po = sql_->rows("SELECT p.\"PONumber\", v.\"VendorName\", p.\"POAmount\" FROM \"POMaster\" p "
                               "JOIN \"APVendor\" v ON v.\"VendorID\" = p.\"VendorID\"").at(0);
    const long long cents = number("SELECT \"POAmount\" FROM \"POMaster\"");
    EXPECT_EQ(cents, 125000) << "100 yards at 12.50";
    std::string total = std::to_string(cents / 100);
    for (int at = int(total.size()) - 3; at > 0; at -= 3) total.insert(size_t(at), ",");
    total += "." + std::string(cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    const std::string text = twk_test::pdfText(po_pdf);
    EXPECT_NE(text.find("NUMBER: " + po[0]), std::string::npos) << text;
    EXPECT_EQ(po[0], poNumber);
    EXPECT_NE(text.find(po[1]), std::string::npos) << po[1] << " in\n" << text;
    // the figure placed on the row of "TOTAL SUM OF", right of it, is the PO's total
    const auto words = twk_test::pdfWords(po_pdf);
    std::string printedTotal = "(no TOTAL on the page)";
    for (const auto& w : words) {
      if (w.text != "TOTAL") continue;
      const twk_test::PdfWord* amount = nullptr;
      for (const auto& a : words)
        if (a.page == w.page && a.x0 > w.x1 && std::abs(a.y0 - w.y0) < 3 && (!amount || a.x0 > amount->x0)) amount = &a;
      if (amount) printedTotal = amount->text;
    }
    EXPECT_EQ(printedTotal, total) << text;
  }

  // 20b. The invoice the void opened paid again: nothing is open, and the aging says so, not that the
  //      format's limits (there are none) left everything out.
  readmeStep(8, "Payments ▸ Invoice Payment Selection");
  selectForPayment({gr4502});
  checkRun(false);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInv\" WHERE \"PayStatusFlag\" = 'O'"), 0) << "every invoice paid";
  booksAgree("the last invoice paid");
  drv_.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(1);   // "Nothing to Print..."
    s.press("?Print");
    s.press("?Close");
  });
  choose("BrowseAPAgingLimits");
  {
    const long long posted = number("SELECT COUNT(*) FROM \"APInv\"");
    EXPECT_TRUE(told("No invoice is open: every one of the " + std::to_string(posted) +
                     " posted invoices is paid or voided, so the aging has nothing to list."));
  }

  // 21. Reports, Vendor Lists and Labels: every vendor the run made is on the list.
  readmeStep(0, "Reports, Vendor Lists and Labels");
  const std::string vendors_pdf = (folder_ / "vendors.pdf").string();
  printVendorNames(vendors_pdf);
  {
    const auto vendors = sql_->rows("SELECT \"VendorID\", \"VendorName\" FROM \"APVendor\" ORDER BY \"VendorName\"");
    EXPECT_EQ(vendors.size(), 3u) << "the three vendors of the run";
    const std::string text = twk_test::pdfText(vendors_pdf);
    const auto words = twk_test::pdfWords(vendors_pdf);
    for (const auto& v : vendors) {
      EXPECT_NE(text.find(v.at(1)), std::string::npos) << v.at(1) << " in\n" << text;
      // the vendor's id placed just left of its name, on its row
      const std::string first = v.at(1).substr(0, v.at(1).find(' '));
      bool idBeside = false;
      for (const auto& w : words)
        if (w.text == first)
          for (const auto& id : words)
            idBeside |= id.page == w.page && id.text == v.at(0) && id.x1 <= w.x0 && w.x0 - id.x1 < 30 && std::abs(id.y0 - w.y0) < 3;
      EXPECT_TRUE(idBeside) << "vendor " << v.at(0) << " beside " << v.at(1) << " in\n" << text;
    }
  }
  readmeTimes();
}

}  // namespace
