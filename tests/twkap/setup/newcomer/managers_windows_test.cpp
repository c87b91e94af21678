// Employees and the managers of a job, on a company made by the host (no demo), through the main
// window's menus: Setup, Employees; Setup, Jobs with the job's Managers; Company, Users linking the
// administrator to a project manager; then the subcontract report's project-manager filter and the
// subcontract review list keep to the jobs that manager manages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTimer>

#include <stdexcept>
#include <string>

#include "admin_windows.h"
#include "command.h"
#include "company_builder.h"
#include "host_company.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/job_setup.h"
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
  std::string linkUser(int employee, bool managedJobsOnly) {
    std::string said = "the window never opened";
    QTimer::singleShot(0, main_.get(), [&] {
      auto* w = main_->findChild<host::UsersWindow*>();
      if (!w) return;
      w->findChild<QComboBox*>("employee")->setCurrentIndex(employee);
      w->findChild<QCheckBox*>("managedJobsOnly")->setChecked(managedJobsOnly);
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
    s.select("?Browse:1", 1);
    s.press("?Change");
    s.select("?Browse:1", 1);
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
