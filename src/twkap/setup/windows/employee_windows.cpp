// Employees: the people the company's jobs name as their project managers and superintendents.
#include <string>

#include "twkap/setup/employee_setup.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/files.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {
namespace {

namespace su = setup;
using setup_ui::ListPlan;

std::string roles(const PREmpRecord& e) {
  if (e.ProjectManager && e.Superintendent) return "Project Manager, Superintendent";
  if (e.ProjectManager) return "Project Manager";
  if (e.Superintendent) return "Superintendent";
  return "";
}

class EmployeeForm : public setup_ui::SetupForm<PREmpRecord> {
 public:
  EmployeeForm() : SetupForm("UpdatePREmp", "Employee", PRE, su::saveEmployee) {
    auto& r = rec();
    win.string("?Number", setup_ui::shown([this] {
      return rec().EmployeeID ? "Employee " + std::to_string(rec().EmployeeID) : std::string("The employee is numbered when saved.");
    }));
    win.entry("?PRE:Name", "Name:", ui::use(r.Name, "@s50"));
    win.row("", "Last, First, Middle:");
    win.entry("?PRE:LastName", "", ui::use(r.LastName, "@s20"));
    win.entry("?PRE:FirstName", "", ui::use(r.FirstName, "@s20"));
    win.entry("?PRE:MiddleName", "", ui::use(r.MiddleName, "@s20"));
    win.end();
    win.entry("?PRE:Suffix", "Suffix:", ui::use(r.Suffix, "@s8"));
    win.entry("?PRE:Address", "Address:", ui::use(r.Address, "@s40"));
    win.entry("?PRE:Address2", "", ui::use(r.Address2, "@s40"));
    win.row("", "City, State, Zip:");
    win.entry("?PRE:City", "", ui::use(r.City, "@s25"));
    win.entry("?PRE:State", "", ui::use(r.State, "@s2")).upper();
    win.entry("?PRE:Zip", "", ui::use(r.Zip, "@s10"));
    win.end();
    win.row("", "Phone, Fax:");
    win.entry("?PRE:Phone", "", ui::use(r.Phone, "@s20"));
    win.entry("?PRE:Fax", "", ui::use(r.Fax, "@s20"));
    win.end();
    win.entry("?PRE:Email", "Email:", ui::use(r.Email, "@s60"));
    win.group("?RoleGroup", "Manages Jobs As");
    win.check("?PRE:ProjectManager", "Project Manager", ui::use(r.ProjectManager, "@n1"));
    win.check("?PRE:Superintendent", "Superintendent", ui::use(r.Superintendent, "@n1"));
    win.end();
    setup_ui::okCancelHelp(*this);
    describedBy([](const PREmpRecord& e) { return std::to_string(e.EmployeeID) + " " + rt::clip(e.Name.str()); });
  }
};

ListPlan employeeList() {
  ListPlan p;
  p.title = "Employees";
  p.selectTitle = "Select an Employee";
  p.procedure = "Employees";
  p.file = &Access_PREmp;
  p.columns = {{"PRE:Name", "Name", [] { return PRE.Name.str(); }, 160},
               {"PRE:EmployeeID", "Number", [] { return std::to_string(PRE.EmployeeID); }, 40},
               {"", "Manages Jobs As", [] { return roles(PRE); }, 120}};
  p.order = {"UPPER(PRE:Name)", "PRE:EmployeeID"};
  p.locate = [](const std::string& t) {
    PRE.clear();
    PRE.Name = t;
  };
  p.form = [] { UpdatePREmp(); };
  p.remove = [] { return su::removeEmployee(PRE); };
  p.deleteQuestion = [] { return "Delete employee " + std::to_string(PRE.EmployeeID) + " " + rt::clip(PRE.Name.str()) + "?"; };
  p.width = 340;
  return p;
}

}  // namespace

void UpdatePREmp() { setup_ui::runForm<EmployeeForm>(); }
void Employees() { giveResponse(setup_ui::runList(employeeList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 18, "&Employees", Employees);
TWKAP_EXPORT("", 0, "", UpdatePREmp);

}  // namespace twkap
