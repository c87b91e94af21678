#include "twkap/setup/employee_setup.h"

#include <set>
#include <vector>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::setup {

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
bool ok(db::Level l) { return l == db::Level::Benign; }

std::optional<PREmpRecord> employeeOnFile(uint32_t id) {
  PREmpRecord e;
  if (!id || !readRecord("PREmp", PREmpRecord::KeyEmployeeID, [&](auto& b) { b.EmployeeID = id; }, e)) return std::nullopt;
  return e;
}

std::string named(uint32_t id) {
  const std::string name = employeeName(id);
  return "employee " + std::to_string(id) + (name.empty() ? "" : " " + name);
}

// The jobs that name the employee as a manager, each once.
std::vector<std::string> jobsManagedBy(uint32_t employee) {
  std::set<std::string> jobs;
  Local<JCManagerRecord> m("JCManager");
  m.acc.Open();
  m.acc.SetFile();
  while (m.acc.TryNext() == db::Level::Benign)
    if (m.buf.EmployeeID == employee) jobs.insert(clip(m.buf.JobID.str()));
  return {jobs.begin(), jobs.end()};
}

// Why the lists do not fit the job's row ("" when they do).
std::string listsProblem(const std::string& job, const ManagerLists& l) {
  if (!managerListsFit(l))
    return "Job " + job + " has more managers than its manager lists hold; delete one of its managers first (Setup, Jobs).";
  return "";
}

}  // namespace

// ---- employees ----------------------------------------------------------------------------------

std::string employeeProblem(const PREmpRecord& e) {
  if (clip(e.Name.str()).empty()) return "Please enter the employee's name.";
  if (clip(e.State.str()).size() == 1) return "A state is given by its two letters.";
  return "";
}

std::string employeeName(uint32_t employee) {
  const auto e = employeeOnFile(employee);
  return e ? clip(e->Name.str()) : std::string();
}

std::string saveEmployee(db::Buffer<PREmpRecord>& b, bool adding) {
  b.State = rt::upper(clip(b.State.str()));
  if (std::string p = employeeProblem(b.rec()); !p.empty()) return p;
  const uint32_t id = b.EmployeeID;
  bool flagsChanged = false;
  return writeRecord(
      b, adding, adding ? std::string("the employee") : "employee " + std::to_string(id),
      [&]() -> std::string {
        if (adding) return "";
        const auto stored = employeeOnFile(id);
        flagsChanged = !stored || bool(stored->ProjectManager) != bool(b.ProjectManager) ||
                       bool(stored->Superintendent) != bool(b.Superintendent);
        return "";
      },
      [&]() -> std::string {
        if (!flagsChanged) return "";
        for (const std::string& job : jobsManagedBy(id))
          if (std::string p = writeManagerLists(job); !p.empty()) return p;
        return "";
      });
}

std::string employeeUse(uint32_t employee) {
  if (!employee) return "";
  const auto jobs = jobsManagedBy(employee);
  if (!jobs.empty()) return "job " + jobs.front() + " names the employee as a manager (delete the manager on the job's Managers first)";
  return "";
}

std::string removeEmployee(db::Buffer<PREmpRecord>& b) {
  const uint32_t id = b.EmployeeID;
  const std::string what = named(id);
  return removeRecord(b, what, [id, what] {
    const std::string use = employeeUse(id);
    return use.empty() ? "" : capital(what) + " cannot be deleted: " + use + ".";
  });
}

// ---- the managers of a job --------------------------------------------------------------------------

bool managerListsFit(const ManagerLists& l) {
  constexpr std::size_t room = decltype(JCHeaderRecord::PMList)::capacity;
  return l.projectManagers.size() <= room && l.superintendents.size() <= room;
}

ManagerLists managerLists(const std::string& job) {
  ManagerLists l;
  std::set<uint32_t> seen;
  for (const JCManagerRecord& m : readRange<JCManagerRecord>("JCManager", JCManagerRecord::KeyJobID, 1,
                                                             [&](auto& b) { b.JobID = clip(job); })) {
    if (!seen.insert(m.EmployeeID).second) continue;
    const auto e = employeeOnFile(m.EmployeeID);
    if (!e) continue;
    const std::string code = "*" + std::to_string(m.EmployeeID) + "*";
    if (e->ProjectManager) l.projectManagers += code;
    if (e->Superintendent) l.superintendents += code;
  }
  return l;
}

std::string writeManagerLists(const std::string& job, db::Buffer<JCHeaderRecord>* form) {
  if (!maySetUp()) return kSetupDenied;
  const std::string j = clip(job);
  Local<JCHeaderRecord> h("JCHeader");
  h.acc.Open();
  WorkUnit unit({h.acc});
  if (!unit.ok()) return errorTail((" Saving the managers of job " + j).c_str());
  h.buf.JobID = j;
  if (!ok(h.acc.TryFetch(JCHeaderRecord::KeyJobID))) return "Job " + j + " is not on file (Setup, Jobs).";
  const ManagerLists l = managerLists(j);
  if (std::string p = listsProblem(j, l); !p.empty()) return p;
  if (clip(h.buf.PMList.str()) == l.projectManagers && clip(h.buf.SuperList.str()) == l.superintendents)
    return unit.commit() ? "" : errorTail((" Saving the managers of job " + j).c_str());
  const int64_t before = h.buf.revision();
  h.buf.PMList = l.projectManagers;
  h.buf.SuperList = l.superintendents;
  if (!ok(h.acc.TryUpdate())) return writeFailure("job " + j, false);
  if (!unit.commit()) return errorTail((" Saving the managers of job " + j).c_str());
  if (form && form->rowId() == h.buf.rowId() && form->revision() == before) {
    form->setRow(h.buf.rowId(), h.buf.revision());
    form->PMList = l.projectManagers;
    form->SuperList = l.superintendents;
  }
  return "";
}

std::string addJobManager(const std::string& job, uint32_t employee, db::Buffer<JCHeaderRecord>* form) {
  const std::string j = clip(job);
  Local<JCManagerRecord> m("JCManager");
  m.buf.JobID = j;
  m.buf.EmployeeID = employee;
  return writeRecord(
      m.buf, true, "the manager of job " + j,
      [&]() -> std::string {
        if (!jobOnFile(j)) return "Job " + j + " is not on file (Setup, Jobs).";
        const auto e = employeeOnFile(employee);
        if (!e) return "Employee " + std::to_string(employee) + " is not on file (Setup, Employees).";
        if (!e->ProjectManager && !e->Superintendent)
          return capital(named(employee)) + " is neither a project manager nor a superintendent (Setup, Employees).";
        if (firstInRange<JCManagerRecord>("JCManager", JCManagerRecord::KeyJobEmployee, 2, [&](auto& b) {
              b.JobID = j;
              b.EmployeeID = employee;
            }))
          return capital(named(employee)) + " is a manager of job " + j + " already.";
        ManagerLists l = managerLists(j);
        const std::string code = "*" + std::to_string(employee) + "*";
        if (e->ProjectManager) l.projectManagers += code;
        if (e->Superintendent) l.superintendents += code;
        return listsProblem(j, l);
      },
      [&] { return writeManagerLists(j, form); });
}

std::string removeJobManager(db::Buffer<JCManagerRecord>& b, db::Buffer<JCHeaderRecord>* form) {
  const std::string j = clip(b.JobID.str());
  return removeRecord(b, "manager " + std::to_string(b.EmployeeID) + " of job " + j, {},
                      [j, form] { return writeManagerLists(j, form); });
}

std::string removeJobManagers(const std::string& job) {
  Local<JCManagerRecord> m("JCManager");
  m.acc.Open();
  m.buf.JobID = clip(job);
  if (m.acc.SetRange(JCManagerRecord::KeyJobID, 1) != db::Level::Benign) return "";
  while (m.acc.TryNext() == db::Level::Benign)
    if (m.acc.TryDelete() != db::Level::Benign) return writeFailure("manager of job " + clip(job), false);
  return endedCleanly() ? "" : errorTail(" Deleting the job's managers");
}

}  // namespace twkap::setup
