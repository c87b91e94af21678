// Employees and the managers of a job, on a company made by the host (no demo), through the main
// window's menus: Setup, Employees; Setup, Jobs with the job's Managers; Company, Users linking the
// administrator to a project manager; then the subcontract report's project-manager filter, the
// subcontract review list and the aging keep to the jobs that manager manages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "admin_windows.h"
#include "command.h"
#include "company_builder.h"
#include "host_company.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/files.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "rt/text.h"
#include "ui/driver.h"

namespace {

using namespace twkap;

class ManagerWindows : public cycle_test::HostCompany {
 protected:
  ManagerWindows() : HostCompany("twk-managers-windows-", "managers-pass-1") {}

  bool told(const std::string& text) const {
    for (const auto& m : drv_.shown())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  std::string text(const std::string& sql) {
    const auto r = sql_->rows(sql);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
  }

  // A subcontractor, a cost code and two project managers, each made by its own routine: the
  // managers' employee ids, or none when one could not be saved.
  std::vector<uint32_t> vendorCodeAndTwoManagers(const char* vendor, const char* costCode, const char* description) {
    twk_test::CompanyBuilder builder;
    EXPECT_TRUE(builder.saveVendor(1, [vendor](APVendorRecord& v) { v.VendorName = vendor; }));
    db::Buffer<JCCodeRecord> code("JCCode");
    code.CostCode = costCode;
    code.Description = description;
    EXPECT_EQ(setup::saveCostCode(code, true), "");
    std::vector<uint32_t> managers;
    for (const char* name : {"Dana Whitfield", "Lee Ortega"}) {
      db::Buffer<PREmpRecord> e("PREmp");
      e.Name = name;
      e.ProjectManager = 1;
      if (setup::saveEmployee(e, true) != "") return {};
      managers.push_back(e.EmployeeID);
    }
    return managers;
  }

  // Company, Users: the highlighted user (the only one) linked to the employee of the drop list's
  // item `employee`, kept to that employee's jobs or not; saved as `actingUser` would save it.
  std::string linkUser(int employee, bool managedJobsOnly, bool notice = false) {
    std::string said = "the window never opened";
    QTimer::singleShot(0, main_.get(), [&] {
      auto* w = main_->findChild<host::UsersWindow*>();
      if (!w) return;
      w->findChild<QComboBox*>("employee")->setCurrentIndex(employee);
      w->findChild<QCheckBox*>("managedJobsOnly")->setChecked(managedJobsOnly);
      w->findChild<QCheckBox*>("managerNotice")->setChecked(notice);
      w->saveCurrent();
      said = w->findChild<QLabel*>("message")->text().toStdString();
      w->reject();
    });
    choose("HostUsers");
    return said;
  }

  // Setup, Jobs: a job with one subcontract line let to vendor 1, and the employees of the lookup's
  // rows `managers` as its managers.
  void addJob(const char* id, const char* name, const char* line, std::vector<int> managers) {
    drv_.onOpen("Jobs", [&](ui::Screen& s) {
      drv_.onOpen("Adding a Job", [&](ui::Screen& f) {
        f.type("?JCH:JobID", id);
        f.type("?JCH:JobName", name);
        f.choose("?Sheet", 2);
        drv_.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
          l.type("?JCC:EntryMask", "05000S");
          l.type("?JCC:Description", line);
          l.type("?JCC:OriginalBudget", "10000");
          l.type("?JCC:VendorNo", "1");
          l.type("?JCC:OriginalContract", "10000");
          l.press("?OK");
        });
        f.press("?InsertLine");
        f.choose("?Sheet", 4);
        for (int row : managers) {
          drv_.onOpen("Select an Employee", [row](ui::Screen& e) {
            e.select("?Browse:1", row);
            e.press("?Select");
          });
          f.press("?InsertManager");
        }
        EXPECT_EQ(f.rows("?Managers").size(), managers.size());
        for (const auto& p : f.problems()) ADD_FAILURE() << p;
        f.press("?OK");
      });
      s.press("?Insert");
      s.press("?Close");
    });
    choose("Jobs");
  }
};

TEST_F(ManagerWindows, AJobsManagersMadeInTheWindowsKeepTheReportsToTheirJobs) {
  companySettings([&](host::CompanyWindow& w) {
    w.findChild<QSpinBox*>("jobIdLength")->setValue(5);
    w.findChild<QSpinBox*>("costCodeLength")->setValue(5);
  });
  twk_test::CompanyBuilder builder;   // the subcontractor, saved by the vendor rules
  ASSERT_TRUE(builder.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Granite Steel"; }));
  db::Buffer<JCCodeRecord> code("JCCode");
  code.CostCode = "05000S";
  code.Description = "Structural Steel";
  ASSERT_EQ(setup::saveCostCode(code, true), "");

  // 1. Setup, Employees: a project manager and a superintendent; a nameless one refused.
  drv_.onOpen("Employees", [&](ui::Screen& s) {
    for (const auto& [name, pm] : {std::pair{"Dana Whitfield", true}, {"Lee Ortega", false}}) {
      drv_.onOpen("Adding an Employee", [&](ui::Screen& f) {
        f.type("?PRE:Name", name);
        f.check("?PRE:ProjectManager", pm);
        f.check("?PRE:Superintendent", !pm);
        for (const auto& p : f.problems()) ADD_FAILURE() << p;
        f.press("?OK");
      });
      s.press("?Insert");
    }
    drv_.onOpen("Adding an Employee", [&](ui::Screen& f) {
      drv_.answer(1);
      f.press("?OK");
      EXPECT_TRUE(told("Please enter the employee's name.")) << ::testing::PrintToString(drv_.shown());
      f.press("?Cancel");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Dana Whitfield");
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "Project Manager");
    s.press("?Close");
  });
  choose("Employees");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"PREmp\""), 2);

  // 2. Setup, Jobs: J1 managed by both, J2 by nobody.
  addJob("J1", "Harbor Library", "Library steel", {1, 2});
  addJob("J2", "Harbor Annex", "Annex steel", {});
  const long long dana = number("SELECT \"EmployeeID\" FROM \"PREmp\" WHERE \"Name\" = 'Dana Whitfield'");
  const long long lee = number("SELECT \"EmployeeID\" FROM \"PREmp\" WHERE \"Name\" = 'Lee Ortega'");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"JCManager\" WHERE \"JobID\" = 'J1'"), 2);
  EXPECT_EQ(text("SELECT \"PMList\" FROM \"JCHeader\" WHERE \"JobID\" = 'J1'"), "*" + std::to_string(dana) + "*");
  EXPECT_EQ(text("SELECT \"SuperList\" FROM \"JCHeader\" WHERE \"JobID\" = 'J1'"), "*" + std::to_string(lee) + "*");

  // an employee a job names is not deleted
  drv_.onOpen("Employees", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv_.answer(1);   // delete? yes
    drv_.answer(1);   // the refusal
    s.press("?Delete");
    EXPECT_TRUE(told("cannot be deleted: job J1 names the employee as a manager")) << ::testing::PrintToString(drv_.shown());
    s.press("?Close");
  });
  choose("Employees");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"PREmp\""), 2);

  // 3. The subcontract report's project-manager filter: Dana's job only.
  const std::string pdf = (folder_ / "managed.pdf").string();
  drv_.onOpen("Subcontract Report", [&](ui::Screen& s) {
    drv_.onOpen("Inserting a Subcontract Report", [](ui::Screen& f) {
      f.type("?APL:ReportTitle", "Managed jobs");
      f.press("?OK");
    });
    s.press("?Insert");
    drv_.onOpen("Changing a Subcontract Report", [](ui::Screen& f) {
      f.choose("?PM", 2);   // "All" first
      f.press("?OK");
    });
    s.select("?Browse:1", cycle_test::rowTitled(s, "Managed jobs"));
    s.press("?Change");
    s.select("?Browse:1", cycle_test::rowTitled(s, "Managed jobs"));
    drv_.onOpen("Progress...", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(pdf);
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    drv_.answer(std::string("&No"));
    s.press("?Print");
    s.press("?Close");
  });
  choose("BrowseAPSubLimits");
  const std::string printed = twk_test::pdfText(pdf);
  EXPECT_NE(printed.find("Project Manager: Dana Whitfield"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Library steel"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Annex steel"), std::string::npos) << printed;

  // 4. Company, Users: the administrator is Dana, kept to her jobs; the review list shows J1 only.
  EXPECT_EQ(linkUser(1, true), "The user ADM is saved.");
  EXPECT_EQ(number("SELECT \"EmployeeID\" FROM \"UserFile\" WHERE \"UserID\" = 'ADM'"), dana);
  EXPECT_EQ(text("SELECT substr(\"Options\", 12, 1) FROM \"UserFile\" WHERE \"UserID\" = 'ADM'"), "0");
  EXPECT_EQ(analysis::managedJobsEmployee("ADM", nullptr), uint32_t(dana)) << "the aging keeps the user to Dana's jobs";
  drv_.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?LOC:FilterByManager"));
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "J1");
    s.press("?Close");
  });
  choose("BrowseAPSubRev");
  // not linked: every job's subcontracts
  EXPECT_EQ(linkUser(0, true), "The user ADM is saved.");
  drv_.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?LOC:FilterByManager"));
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?Close");
  });
  choose("BrowseAPSubRev");
}

// The aging of a user Company, Users keeps to a project manager's jobs: the invoices of another
// manager's job are left out.  The books, jobs and managers are made by Setup's routines, the
// invoices entered and posted by the module's own.
TEST_F(ManagerWindows, TheAgingOfAUserKeptToAManagersJobsLeavesOutAnotherManagersJobs) {
  for (const auto& [id, name, kind] : {std::tuple{"1010", "Operating Checking", setup::kCheckingType}, {"2000", "Accounts Payable", ""},
                                       {"2100", "Retention Payable", ""}, {"4900", "Discounts Taken", ""}, {"5100", "Job Costs", ""}}) {
    db::Buffer<GLMasterRecord> a("GLMaster");
    a.Account = id;
    a.Description = name;
    a.Type = kind;
    ASSERT_EQ(setup::saveAccount(a, true), "") << id;
  }
  companySettings([&](host::CompanyWindow& w) {
    w.findChild<QSpinBox*>("jobIdLength")->setValue(5);
    w.findChild<QSpinBox*>("costCodeLength")->setValue(5);
    type(w, "APAccount", "2000");
    type(w, "RetentionPayableAccount", "2100");
    type(w, "DiscountsTakenAccount", "4900");
    type(w, "DefaultJobAccount", "5100");
    type(w, "DefaultCheckingAccount", "1010");
  });
  ASSERT_EQ(setup::makeFiscalYear(1, int(rt::year(rt::today())), setup::nextPeriodNumber()), "");
  const std::vector<uint32_t> managers = vendorCodeAndTwoManagers("Granite Ready-Mix", "03000M", "Concrete");
  ASSERT_EQ(managers.size(), 2u);
  twk_test::CompanyBuilder builder;
  for (const auto& [job, manager] : {std::pair{"J1", managers[0]}, {"J2", managers[1]}}) {
    db::Buffer<JCHeaderRecord> j("JCHeader");
    j.JobID = job;
    j.JobName = std::string("Job ") + job;
    j.Active = 1;
    ASSERT_EQ(setup::saveJob(j, true), "");
    db::Buffer<JCCostRecord> l("JCCost");
    l.JobID = job;
    l.EntryMask = "03000M";
    l.Description = "Concrete";
    l.OriginalBudget = rt::Decimal(50000);
    ASSERT_EQ(setup::saveBudgetLine(l, true), "");
    ASSERT_EQ(setup::addJobManager(job, manager), "");
  }
  for (const auto& [job, number] : {std::pair{"J1", "MINE-1"}, {"J2", "THEIRS-2"}}) {
    APDetBRecord l = twk_test::CompanyBuilder::line(125000, job);
    l.CostCode = "03000M";
    twkap::invoices::TradeEntry e = builder.entryOf(1, {l});
    builder.postNumbered(e, "", number);
  }
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 2);

  // Dana, the first of the employees by name; the user is told that the report keeps to her jobs
  EXPECT_EQ(linkUser(1, true, true), "The user ADM is saved.");
  APLimitsRecord f;
  f.Report = analysis::kAgingFamily;
  f.ReportTitle = "All payables";
  f.PayStatusOpen = f.PayStatusReady = f.PayStatusPaid = 1;
  f.ReportFormat = "St";
  f.InvoicePrintOrder = "P";
  f.JobNonJob = "B";
  f.InvoiceType = "B";
  f.PrintOrder = "B";
  f.CostCodeTo = "N";
  std::string error;
  ASSERT_TRUE(analysis::saveAgingFormat(f, nullptr, error)) << error;
  const std::string pdf = (folder_ / "aging.pdf").string();
  drv_.answer(1);   // the notice that the report keeps to the user's jobs
  drv_.onOpen("Generating Report", [](ui::Screen&) {});
  drv_.answer(std::string("Generate PDF File"));
  drv_.answerFile(pdf);
  drv_.answer(std::string("&No"));
  drv_.onOpen("Please Wait...", [](ui::Screen&) {});
  APL = f;
  PRINTAPAGINGSERVER();
  const std::string printed = twk_test::pdfText(pdf);
  EXPECT_NE(printed.find("MINE-1"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Jobs managed by Dana Whitfield only"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("THEIRS-2"), std::string::npos) << printed;
  EXPECT_TRUE(told("|Job Manager|This report includes only the invoices of the jobs you manage")) << ::testing::PrintToString(drv_.shown());
  EXPECT_EQ(text("SELECT substr(\"Options\", 12, 2) FROM \"UserFile\" WHERE \"UserID\" = 'ADM'"), "01");
}

// The subcontract status detail and summary of a user Company, Users keeps to a project manager's
// jobs, with the notice asked for or not and a report font of the user's own: each print tells the
// user once when asked and not at all when not, lists the subcontract of the manager's job (its
// contract as the job's budget line holds it) and not another manager's, and prints it in the
// user's font and size.
TEST_F(ManagerWindows, TheSubcontractStatusReportsOfARestrictedUserKeepToTheJobsAndTheUsersFont) {
  companySettings([&](host::CompanyWindow& w) {
    w.findChild<QSpinBox*>("jobIdLength")->setValue(5);
    w.findChild<QSpinBox*>("costCodeLength")->setValue(5);
  });
  const std::vector<uint32_t> managers = vendorCodeAndTwoManagers("Granite Steel", "05000S", "Structural Steel");
  ASSERT_EQ(managers.size(), 2u);
  for (const auto& [job, manager, contract] : {std::tuple{"J1", managers[0], 1234500}, {"J2", managers[1], 6789000}}) {
    db::Buffer<JCHeaderRecord> j("JCHeader");
    j.JobID = job;
    j.JobName = std::string("Job ") + job;
    j.Active = 1;
    ASSERT_EQ(setup::saveJob(j, true), "");
    db::Buffer<JCCostRecord> l("JCCost");
    l.JobID = job;
    l.EntryMask = "05000S";
    l.Description = std::string("Steel of ") + job;
    l.OriginalBudget = rt::Decimal::fromScaled(contract, 2);
    l.VendorNo = 1;
    l.OriginalContract = rt::Decimal::fromScaled(contract, 2);
    ASSERT_EQ(setup::saveBudgetLine(l, true), "");
    ASSERT_EQ(setup::addJobManager(job, manager), "");
  }
  // Dana's, told or not, in a font of the user's own
  auto keepToDana = [&](bool notice) {
    std::string said;
    QTimer::singleShot(0, main_.get(), [&] {
      auto* w = main_->findChild<host::UsersWindow*>();
      if (!w) return;
      auto* employee = w->findChild<QComboBox*>("employee");
      employee->setCurrentIndex(employee->findData(QVariant::fromValue(managers[0])));
      w->findChild<QCheckBox*>("managedJobsOnly")->setChecked(true);
      w->findChild<QCheckBox*>("managerNotice")->setChecked(notice);
      w->findChild<QComboBox*>("reportFont")->setCurrentText("Liberation Mono");
      auto* size = w->findChild<QComboBox*>("reportFontSize");
      size->setCurrentIndex(size->findData(7));
      w->saveCurrent();
      said = w->findChild<QLabel*>("message")->text().toStdString();
      w->reject();
    });
    choose("HostUsers");
    return said;
  };
  // the contracts of the jobs Dana manages, and of the others, as the records hold them
  auto contracts = [&](bool managed) {
    std::vector<std::string> out;
    for (const auto& row : sql_->rows("SELECT c.\"OriginalContract\" FROM \"JCCost\" c WHERE c.\"VendorNo\" = 1 AND " +
                                      std::string(managed ? "" : "NOT ") + "EXISTS (SELECT 1 FROM \"JCManager\" m WHERE m.\"JobID\" = "
                                      "c.\"JobID\" AND m.\"EmployeeID\" = " + std::to_string(managers[0]) + ")")) {
      const long long cents = std::stoll(row.at(0));
      std::string t = std::to_string(cents / 100);
      for (int at = int(t.size()) - 3; at > 0; at -= 3) t.insert(size_t(at), ",");
      out.push_back(t + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100));
    }
    return out;
  };
  const std::vector<std::string> mine = contracts(true), others = contracts(false);
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(others.size(), 1u);
  struct Case {
    const char* format;
    bool told;
  } cases[] = {{"D", true}, {"S", true}, {"D", false}};
  for (const Case& c : cases) {
    const char* format = c.format;
    SCOPED_TRACE(std::string(format) + (c.told ? " told" : " not told"));
    ASSERT_EQ(keepToDana(c.told), "The user ADM is saved.");
    APLimitsRecord f;
    subcontract_status::primeFormat(f);
    f.ReportTitle = std::string("Status ") + format + (c.told ? "" : " quiet");
    f.ReportFormat = format;
    std::string error;
    ASSERT_TRUE(subcontract_status::saveFormat(f, nullptr, error)) << error;
    std::vector<report::Page> pages;
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      for (const auto& file : files) pages.push_back(report::readPage(file));
    });
    const size_t before = drv_.shown().size();
    if (c.told) drv_.answer(1);   // the notice
    drv_.onOpen(std::string(format) == "D" ? "Progress..." : "Calculating Totals", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile((folder_ / (std::string("status-") + format + (c.told ? "" : "-quiet") + ".pdf")).string());
    drv_.answer(std::string("&No"));
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    APL = f;
    ReportFilter = std::to_string(f.LimitID);
    PRINTAPSUBSTATSERVER();
    report::setPageObserver(nullptr);
    const std::vector<std::string> shown(drv_.shown().begin() + long(before), drv_.shown().end());
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& m) { return m.rfind("message|Jobs Managed by You|This report shows only the jobs you manage.", 0) == 0; }),
              c.told ? 1 : 0)
        << ::testing::PrintToString(shown);
    ASSERT_FALSE(pages.empty());
    std::vector<report::FontSpec> mineAt, companyAt;
    bool other = false, managedLine = false;   // managedLine: the limits name the restriction
    for (const auto& page : pages)
      for (const auto& r : page.records) {
        if (r.kind != report::RecordKind::Text) continue;
        managedLine = managedLine || rt::clip(r.text).rfind("Jobs managed by ", 0) == 0;
        if (rt::clip(r.text) == mine[0]) mineAt.push_back(page.fonts.at(r.font));
        if (rt::clip(r.text) == rt::clip(CompanyName.str())) companyAt.push_back(page.fonts.at(r.font));
        other = other || rt::clip(r.text) == others[0];
      }
    ASSERT_FALSE(mineAt.empty()) << "the contract of Dana's job, " << mine[0];
    EXPECT_TRUE(managedLine) << "the limits' line of the restriction";
    EXPECT_FALSE(other) << "another manager's job: " << others[0];
    for (const auto& font : mineAt) {
      EXPECT_EQ(font.name, "Liberation Mono");
      EXPECT_EQ(font.centiPoints, 700u) << "the user's size in place of the designed 8 points";
    }
    // the company's name heading the page, designed larger than 8 points, keeps its size in the
    // user's font
    ASSERT_FALSE(rt::clip(CompanyName.str()).empty());
    ASSERT_FALSE(companyAt.empty()) << "the company's name " << CompanyName.str();
    for (const auto& font : companyAt) {
      EXPECT_EQ(font.name, "Liberation Mono");
      EXPECT_EQ(font.centiPoints, 1600u) << "the heading's own size";
    }
  }
}

// Company, Users after Save shows the user as the file has it; Save again with nothing changed, in
// the same window and in the window opened anew, changes nothing of the user's row.
TEST_F(ManagerWindows, TheUsersWindowShowsTheSavedUserAndASecondSaveChangesNothing) {
  for (const char* name : {"Dana Whitfield", "Lee Ortega"}) {
    db::Buffer<PREmpRecord> e("PREmp");
    e.Name = name;
    e.ProjectManager = 1;
    ASSERT_EQ(setup::saveEmployee(e, true), "");
  }
  const long long dana = number("SELECT \"EmployeeID\" FROM \"PREmp\" WHERE \"Name\" = 'Dana Whitfield'");
  const std::string row = "SELECT \"EmployeeID\" || '|' || \"Options\" || '|' || \"TabRights\" || '|' || \"ReportFont\" || '|' || "
                          "\"ReportFontSize\" || '|' || \"MiddleInitial\" FROM \"UserFile\" WHERE \"UserID\" = 'ADM'";
  struct Shown {
    long long employee = -1;
    bool kept = false, told = false;
    std::string said;
  };
  auto seen = [](host::UsersWindow& w) {
    Shown s;
    s.employee = w.findChild<QComboBox*>("employee")->currentData().toLongLong();
    s.kept = w.findChild<QCheckBox*>("managedJobsOnly")->isChecked();
    s.told = w.findChild<QCheckBox*>("managerNotice")->isChecked();
    s.said = w.findChild<QLabel*>("message")->text().toStdString();
    return s;
  };
  std::vector<Shown> shown;
  std::vector<std::string> rows;
  QTimer::singleShot(0, main_.get(), [&] {
    auto* w = main_->findChild<host::UsersWindow*>();
    if (!w) return;
    auto* employee = w->findChild<QComboBox*>("employee");
    employee->setCurrentIndex(employee->findData(QVariant::fromValue(uint32_t(dana))));
    w->findChild<QCheckBox*>("managedJobsOnly")->setChecked(true);
    w->findChild<QCheckBox*>("managerNotice")->setChecked(true);
    w->saveCurrent();
    shown.push_back(seen(*w));
    rows.push_back(text(row));
    w->saveCurrent();   // nothing changed
    shown.push_back(seen(*w));
    rows.push_back(text(row));
    w->reject();
  });
  choose("HostUsers");
  QTimer::singleShot(0, main_.get(), [&] {
    auto* w = main_->findChild<host::UsersWindow*>();
    if (!w) return;
    shown.push_back(seen(*w));
    w->saveCurrent();
    rows.push_back(text(row));
    w->reject();
  });
  choose("HostUsers");
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(number("SELECT \"EmployeeID\" FROM \"UserFile\" WHERE \"UserID\" = 'ADM'"), dana);
  EXPECT_EQ(text("SELECT substr(\"Options\", 12, 2) FROM \"UserFile\" WHERE \"UserID\" = 'ADM'"), "01");
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].employee, dana) << "the employee on file";
    EXPECT_TRUE(shown[i].kept);
    EXPECT_TRUE(shown[i].told);
    EXPECT_EQ(rows[i], rows[0]) << "the user's row as the first save left it";
  }
  EXPECT_EQ(shown[0].said, "The user ADM is saved.");
}

// Only an administrator saves a user's linked employee.
TEST_F(ManagerWindows, OnlyAnAdministratorLinksAUserToAnEmployee) {
  db::Buffer<PREmpRecord> e("PREmp");
  e.Name = "Dana Whitfield";
  e.ProjectManager = 1;
  ASSERT_EQ(setup::saveEmployee(e, true), "");
  company_->addUser("BOB", "bob-pass-12345", "Bob", "Clerk");
  host::UsersWindow w(*company_, "BOB");
  w.findChild<QComboBox*>("employee")->setCurrentIndex(1);
  w.saveCurrent();
  EXPECT_EQ(w.findChild<QLabel*>("message")->text().toStdString(), "Only an administrator may change users.");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"UserFile\" WHERE \"EmployeeID\" <> 0"), 0);
  host::UserEntry adm = company_->users()[0];
  adm.employeeId = 99;
  try {
    company_->saveUser("ADM", adm);
    ADD_FAILURE() << "an employee not on file was linked";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "Employee 99 is not on file; add the employee in Setup, Employees.");
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"UserFile\" WHERE \"EmployeeID\" <> 0"), 0);
}

}  // namespace
