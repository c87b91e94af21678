// Employees and the managers of a job as the set-up rules keep them: the manager rows and the job's
// project-manager and superintendent lists always say the same.
#include "setup_fixture.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/job_setup.h"

using namespace setup_test;
namespace su = twkap::setup;

namespace {

class Managers : public Company {
 protected:
  static uint32_t addEmployee(const std::string& name, bool pm, bool super) {
    db::Buffer<PREmpRecord> b("PREmp");
    b.Name = name;
    b.ProjectManager = pm;
    b.Superintendent = super;
    EXPECT_EQ(su::saveEmployee(b, true), "");
    return b.EmployeeID;
  }
  static std::string addJob(const std::string& id) {
    db::Buffer<JCHeaderRecord> b("JCHeader");
    b.JobID = id;
    b.JobName = "Job " + id;
    b.Active = 1;
    return su::saveJob(b, true);
  }
  static JCHeaderRecord job(const std::string& id) {
    JCHeaderRecord j;
    readRecord("JCHeader", JCHeaderRecord::KeyJobID, [&](auto& b) { b.JobID = id; }, j);
    return j;
  }
  static std::string pm(const std::string& id) { return rt::clip(job(id).PMList.str()); }
  static std::string super(const std::string& id) { return rt::clip(job(id).SuperList.str()); }
  static std::string code(uint32_t e) { return "*" + std::to_string(e) + "*"; }
  static bool fetchManager(db::Buffer<JCManagerRecord>& b, const std::string& job, uint32_t e) {
    db::Access<JCManagerRecord> a(b);
    b.clear();
    b.JobID = job;
    b.EmployeeID = e;
    return a.TryFetch(JCManagerRecord::KeyJobEmployee) == db::Level::Benign;
  }
  // Every job's stored lists are those its manager rows and the employees' flags give.
  static void listsAgree() {
    for (const JCHeaderRecord& j : all<JCHeaderRecord>("JCHeader")) {
      const su::ManagerLists l = su::managerLists(j.JobID.str());
      EXPECT_EQ(rt::clip(j.PMList.str()), l.projectManagers) << j.JobID.str();
      EXPECT_EQ(rt::clip(j.SuperList.str()), l.superintendents) << j.JobID.str();
    }
  }
};

TEST_F(Managers, AnEmployeeNeedsANameAndIsNumberedByTheProgram) {
  db::Buffer<PREmpRecord> b("PREmp");
  EXPECT_EQ(su::saveEmployee(b, true), "Please enter the employee's name.");
  EXPECT_EQ(count<PREmpRecord>("PREmp"), 0);
  const uint32_t ann = addEmployee("Ann Reyes", true, false), bo = addEmployee("Bo Lind", false, true);
  EXPECT_NE(ann, 0u);
  EXPECT_NE(ann, bo);
  UserID = "BOB";
  db::Buffer<PREmpRecord> c("PREmp");
  c.Name = "Cy";
  EXPECT_EQ(su::saveEmployee(c, true), su::kSetupDenied);
  EXPECT_EQ(count<PREmpRecord>("PREmp"), 2);
}

TEST_F(Managers, TheRowsAndTheListsAreWrittenTogether) {
  ASSERT_EQ(addJob("J1"), "");
  ASSERT_EQ(addJob("J2"), "");
  const uint32_t ann = addEmployee("Ann", true, false), bo = addEmployee("Bo", false, true), cy = addEmployee("Cy", true, true),
                 di = addEmployee("Di", false, false);
  for (uint32_t e : {ann, bo, cy}) EXPECT_EQ(su::addJobManager("J1", e), "");
  EXPECT_EQ(su::addJobManager("J2", bo), "");
  EXPECT_EQ(pm("J1"), code(ann) + code(cy));
  EXPECT_EQ(super("J1"), code(bo) + code(cy));
  EXPECT_EQ(super("J2"), code(bo));

  const struct {
    const char* job;
    uint32_t employee;
    std::string refusal;
  } refused[] = {
      {"J1", ann, "Employee " + std::to_string(ann) + " Ann is a manager of job J1 already."},
      {"J1", di, "Employee " + std::to_string(di) + " Di is neither a project manager nor a superintendent (Setup, Employees)."},
      {"J1", 999, "Employee 999 is not on file (Setup, Employees)."},
      {"NOJOB", ann, "Job NOJOB is not on file (Setup, Jobs)."},
  };
  for (const auto& c : refused) EXPECT_EQ(su::addJobManager(c.job, c.employee), c.refusal) << c.job << " " << c.employee;
  EXPECT_EQ(count<JCManagerRecord>("JCManager"), 4);

  db::Buffer<JCManagerRecord> m("JCManager");
  ASSERT_TRUE(fetchManager(m, "J1", bo));
  EXPECT_EQ(su::removeJobManager(m), "");
  EXPECT_EQ(super("J1"), code(cy));
  EXPECT_EQ(super("J2"), code(bo)) << "another job's managers stay";

  // a change of an employee's flags is written to every job that names the employee
  db::Buffer<PREmpRecord> e("PREmp");
  e.EmployeeID = ann;
  ASSERT_EQ(db::Access<PREmpRecord>(e).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  e.ProjectManager = 0;
  e.Superintendent = 1;
  ASSERT_EQ(su::saveEmployee(e, false), "");
  EXPECT_EQ(pm("J1"), code(cy));
  EXPECT_EQ(super("J1"), code(ann) + code(cy));
  listsAgree();
}

TEST_F(Managers, AJobSavedFromAnOldCopyKeepsItsManagerLists) {
  ASSERT_EQ(addJob("J1"), "");
  const uint32_t ann = addEmployee("Ann", true, false), bo = addEmployee("Bo", false, true);
  db::Buffer<JCHeaderRecord> form("JCHeader");   // a job form open on the job
  form.JobID = "J1";
  ASSERT_EQ(db::Access<JCHeaderRecord>(form).TryFetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
  ASSERT_EQ(su::addJobManager("J1", ann, &form), "");
  EXPECT_EQ(rt::clip(form.PMList.str()), code(ann)) << "the form takes the lists it wrote";
  form.JobName = "Renamed";
  EXPECT_EQ(su::saveJob(form, false), "") << "the form's own write of the lists is not another station's change";

  db::Buffer<JCHeaderRecord> stale("JCHeader");   // read before a manager was added elsewhere
  stale.JobID = "J1";
  ASSERT_EQ(db::Access<JCHeaderRecord>(stale).TryFetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
  ASSERT_EQ(su::addJobManager("J1", bo), "");
  stale.PMList = "*77*";
  EXPECT_NE(su::saveJob(stale, false), "") << "the job changed since it was read";
  EXPECT_EQ(job("J1").JobName.str(), "Renamed");
  listsAgree();
}

TEST_F(Managers, AnEmployeeAJobNamesIsNotDeletedAndAJobTakesItsManagersAlong) {
  ASSERT_EQ(addJob("J1"), "");
  const uint32_t ann = addEmployee("Ann", true, false);
  ASSERT_EQ(su::addJobManager("J1", ann), "");
  db::Buffer<PREmpRecord> e("PREmp");
  e.EmployeeID = ann;
  ASSERT_EQ(db::Access<PREmpRecord>(e).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  EXPECT_EQ(su::removeEmployee(e), "Employee " + std::to_string(ann) +
                                       " Ann cannot be deleted: job J1 names the employee as a manager (delete the manager on the job's "
                                       "Managers first).");
  db::Buffer<JCHeaderRecord> j("JCHeader");
  j.JobID = "J1";
  ASSERT_EQ(db::Access<JCHeaderRecord>(j).TryFetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
  ASSERT_EQ(su::removeJob(j), "");
  EXPECT_EQ(count<JCManagerRecord>("JCManager"), 0);
  ASSERT_EQ(db::Access<PREmpRecord>(e).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  EXPECT_EQ(su::removeEmployee(e), "");
}

TEST_F(Managers, AManagerTheListsCannotHoldIsRefused) {
  ASSERT_EQ(addJob("J1"), "");
  std::string refusal;
  long added = 0;
  for (int n = 0; n < 40 && refusal.empty(); ++n) {
    refusal = su::addJobManager("J1", addEmployee("PM " + std::to_string(n), true, false));
    if (refusal.empty()) ++added;
  }
  EXPECT_EQ(refusal, "Job J1 has more managers than its manager lists hold; delete one of its managers first (Setup, Jobs).");
  EXPECT_EQ(count<JCManagerRecord>("JCManager"), added);
  EXPECT_LE(pm("J1").size(), 128u);
  listsAgree();
}

}  // namespace
