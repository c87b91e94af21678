// Employees and the managers of a job, on a company made by the host (no demo), through the main
// window's menus: Setup, Employees; Setup, Jobs with the job's Managers; Company, Users linking the
// administrator to a project manager; then the subcontract report's project-manager filter, the
// subcontract review list and the aging keep to the jobs that manager manages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTimer>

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
  twk_test::CompanyBuilder builder;
  ASSERT_TRUE(builder.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Granite Ready-Mix"; }));
  db::Buffer<JCCodeRecord> code("JCCode");
  code.CostCode = "03000M";
  code.Description = "Concrete";
  ASSERT_EQ(setup::saveCostCode(code, true), "");
  std::vector<uint32_t> managers;
  for (const char* name : {"Dana Whitfield", "Lee Ortega"}) {
    db::Buffer<PREmpRecord> e("PREmp");
    e.Name = name;
    e.ProjectManager = 1;
    ASSERT_EQ(setup::saveEmployee(e, true), "");
    managers.push_back(e.EmployeeID);
  }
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
