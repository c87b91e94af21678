// Employees (PREmp) as the payables module reads them, and the managers of a job (JCManager).
//
// An employee is numbered by the program when added and needs a name; the project-manager and
// superintendent flags say in which role the employee manages the jobs that name the employee as a
// manager.  A job's managers are its JCManager rows, one per employee; the job's project-manager and
// superintendent lists (JCH:PMList, JCH:SuperList: "*" id "*" for each employee) are written from
// those rows and the employees' flags by writeManagerLists alone, whenever a manager is added or
// deleted, a job is saved, or an employee's flags change, so the rows and the lists always agree.
#pragma once

#include <cstdint>
#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/pr_files.h"

namespace twkap::setup {

// ---- employees ----------------------------------------------------------------------------------
std::string employeeProblem(const PREmpRecord& e);
// Adds (numbered) or changes the employee; a change of the flags rewrites the lists of the jobs the
// employee manages in the same unit of work.
std::string saveEmployee(db::Buffer<PREmpRecord>& b, bool adding);
std::string employeeUse(uint32_t employee);
// Deletes the employee, unless a job names the employee as a manager.
std::string removeEmployee(db::Buffer<PREmpRecord>& b);
std::string employeeName(uint32_t employee);   // "" when not on file

// ---- the managers of a job --------------------------------------------------------------------------
struct ManagerLists {
  std::string projectManagers, superintendents;   // "*7**12*"
};
// The job's lists as its manager rows and the employees' flags give them.
ManagerLists managerLists(const std::string& job);
bool managerListsFit(const ManagerLists& l);   // whether both lists fit the job's row
// Writes the lists on the job's row (in the caller's unit of work, or one of its own).  `form`, the
// buffer of a job form open on the job, takes the new lists and the row's new revision when it had
// read the row as it was, so that its OK does not count the write as another station's.
std::string writeManagerLists(const std::string& job, db::Buffer<JCHeaderRecord>* form = nullptr);
// Adds the employee as a manager of the job on file, or deletes the manager row in `b`; either
// writes the job's lists in the same unit of work.
std::string addJobManager(const std::string& job, uint32_t employee, db::Buffer<JCHeaderRecord>* form = nullptr);
std::string removeJobManager(db::Buffer<JCManagerRecord>& b, db::Buffer<JCHeaderRecord>* form = nullptr);
// Deletes every manager row of the job (the job going), in the caller's unit of work.
std::string removeJobManagers(const std::string& job);

}  // namespace twkap::setup
