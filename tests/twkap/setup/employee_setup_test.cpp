// Employees and the managers of a job as the set-up rules keep them: the manager rows and the job's
// project-manager and superintendent lists always say the same.
#include "setup_fixture.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/job_setup.h"

using namespace setup_test;
namespace su = twkap::setup;

namespace {

// The helpers write through the set-up rules and read the stored records back, so a test compares
// what was filed and not what its own buffer still holds. A rule answers with the text of its
// refusal, and an empty text means the record was written.
class Managers : public Company {
 protected:
  // The number returned is the one saveEmployee puts into the buffer as it adds the record. The
  // check inside is an EXPECT because an ASSERT cannot be used in a function that returns a value;
  // after a refusal the helper still returns what the buffer holds.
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
  // The result of the read is not checked here, so a test adds the job before it asks for its
  // lists.
  static JCHeaderRecord job(const std::string& id) {
    JCHeaderRecord j;
    readRecord("JCHeader", JCHeaderRecord::KeyJobID, [&](auto& b) { b.JobID = id; }, j);
    return j;
  }
  static std::string pm(const std::string& id) { return rt::clip(job(id).PMList.str()); }
  static std::string super(const std::string& id) { return rt::clip(job(id).SuperList.str()); }
  // A list is these codes one after another with nothing between them: employees 12 and 15 give
  // "*12**15*". The star on each side keeps employee 1 from being found within 12.
  static std::string code(uint32_t e) { return "*" + std::to_string(e) + "*"; }
  // Job and employee together are the key. On success b holds the stored row, which is what
  // removeJobManager is then given; the clear drops what an earlier use left in the buffer.
  static bool fetchManager(db::Buffer<JCManagerRecord>& b, const std::string& job, uint32_t e) {
    db::Access<JCManagerRecord> a(b);
    b.clear();
    b.JobID = job;
    b.EmployeeID = e;
    return a.TryFetch(JCManagerRecord::KeyJobEmployee) == db::Level::Benign;
  }
  // Every job's stored lists are those its manager rows and the employees' flags give.
  static void listsAgree() {
    // The expected lists are worked out afresh by managerLists for each job on file, so a job
    // whose lists were missed by a change shows up even if the test never names it.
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
  b.Name = "Ann Reyes";
  b.State = "o";
  // One letter is refused as a state. The name is filled in by now, so this refusal can only come
  // from the state, and the count of 0 below shows that neither refused save left a record.
  EXPECT_EQ(su::saveEmployee(b, true), "A state is given by its two letters.");
  EXPECT_EQ(count<PREmpRecord>("PREmp"), 0);
  const uint32_t ann = addEmployee("Ann Reyes", true, false), bo = addEmployee("Bo Lind", false, true);
  EXPECT_NE(ann, 0u);
  EXPECT_NE(ann, bo);
  // The rest of the test runs as this user, so the employees who must be accepted are added before
  // it. Cy has a name and would pass the other rules; the count stays at 2.
  UserID = "BOB";
  db::Buffer<PREmpRecord> c("PREmp");
  c.Name = "Cy";
  EXPECT_EQ(su::saveEmployee(c, true), su::kSetupDenied);
  EXPECT_EQ(count<PREmpRecord>("PREmp"), 2);
}

TEST_F(Managers, TheRowsAndTheListsAreWrittenTogether) {
  ASSERT_EQ(addJob("J1"), "");
  ASSERT_EQ(addJob("J2"), "");
  // The four cover each pair of flags: Ann goes on the first list, Bo on the second, Cy on both,
  // and Di on neither, which is why Di is refused below.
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
  // Three rows of J1 and one of J2; the four refusals added none.
  EXPECT_EQ(count<JCManagerRecord>("JCManager"), 4);

  db::Buffer<JCManagerRecord> m("JCManager");
  ASSERT_TRUE(fetchManager(m, "J1", bo));
  EXPECT_EQ(su::removeJobManager(m), "");
  EXPECT_EQ(super("J1"), code(cy));
  EXPECT_EQ(super("J2"), code(bo)) << "another job's managers stay";

  // a change of an employee's flags is written to every job that names the employee
  db::Buffer<PREmpRecord> e("PREmp");
  // The buffer keeps the record after the temporary Access is gone, so the flags can be changed in
  // it and saved as a change of the record read.
  e.EmployeeID = ann;
  ASSERT_EQ(db::Access<PREmpRecord>(e).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  e.ProjectManager = 0;
  e.Superintendent = 1;
  ASSERT_EQ(su::saveEmployee(e, false), "");
  EXPECT_EQ(pm("J1"), code(cy));
  EXPECT_EQ(super("J1"), code(ann) + code(cy));
  listsAgree();

  // one flag changed alone, of an employee who manages two jobs: both jobs' lists are written
  ASSERT_EQ(su::addJobManager("J2", cy), "");
  // The rows build on each other. Cy loses the second flag, which leaves Ann alone on that list of
  // J1 and Bo alone on that of J2. Bo was removed from J1 above, so Bo's new flag changes only J2,
  // whose first list goes from Cy to Bo and Cy.
  const struct {
    uint32_t employee;
    bool pm, super;
    const char *pmJ1, *superJ1, *pmJ2, *superJ2;
  } changes[] = {
      {cy, true, false, "cy", "ann", "cy", "bo"},      // no longer a superintendent
      {bo, true, true, "cy", "ann", "bo cy", "bo"},    // a project manager too
  };
  // Turns names such as "bo cy" into list text, in the fixed order Ann, Bo, Cy, which is also the
  // order in which each job was given its managers. The search by substring works because none of
  // the three names is part of another.
  auto codes = [&](const std::string& names) {
    std::string out;
    for (const auto& [name, id] : {std::pair{"ann", ann}, {"bo", bo}, {"cy", cy}})
      if (names.find(name) != std::string::npos) out += code(id);
    return out;
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.employee);
    e.clear();
    e.EmployeeID = c.employee;
    ASSERT_EQ(db::Access<PREmpRecord>(e).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
    e.ProjectManager = c.pm;
    e.Superintendent = c.super;
    ASSERT_EQ(su::saveEmployee(e, false), "");
    EXPECT_EQ(pm("J1"), codes(c.pmJ1));
    EXPECT_EQ(super("J1"), codes(c.superJ1));
    EXPECT_EQ(pm("J2"), codes(c.pmJ2));
    EXPECT_EQ(super("J2"), codes(c.superJ2));
    listsAgree();
  }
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
  // An edit of the list in the old copy. Were the save let through, this code would replace the
  // stored list, and listsAgree at the end would find it.
  stale.PMList = "*77*";
  EXPECT_NE(su::saveJob(stale, false), "") << "the job changed since it was read";
  EXPECT_EQ(job("J1").JobName.str(), "Renamed");
  // a manager added from the form of the old copy: the form takes nothing, and stays refused
  const uint32_t cy = addEmployee("Cy", true, true);
  ASSERT_EQ(su::addJobManager("J1", cy, &stale), "");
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
  db::Buffer<PREmpRecord> other("PREmp");   // no job names Bo
  other.EmployeeID = addEmployee("Bo", false, true);
  ASSERT_EQ(db::Access<PREmpRecord>(other).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  EXPECT_EQ(su::removeEmployee(other), "") << "another employee's job does not keep Bo";
  db::Buffer<JCHeaderRecord> j("JCHeader");
  j.JobID = "J1";
  ASSERT_EQ(db::Access<JCHeaderRecord>(j).TryFetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
  ASSERT_EQ(su::removeJob(j), "");
  EXPECT_EQ(count<JCManagerRecord>("JCManager"), 0);
  // The employee is read again by the number still in the buffer. With J1 gone and its manager
  // rows with it, the same deletion that was refused above goes through.
  ASSERT_EQ(db::Access<PREmpRecord>(e).TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  EXPECT_EQ(su::removeEmployee(e), "");
}

// Each list fills the job's row up to its last character: a manager who would not fit is refused,
// and fits once a manager is deleted to make room.
TEST_F(Managers, AManagerTheListsCannotHoldIsRefused) {
  const struct {
    const char* job;
    bool pm;   // project managers, or superintendents
  } lists[] = {{"J1", true}, {"J2", false}};
  // Counted over both jobs, because the count of manager rows it is compared with covers the whole
  // file.
  long added = 0;
  for (const auto& c : lists) {
    SCOPED_TRACE(c.job);
    ASSERT_EQ(addJob(c.job), "");
    auto list = [&] { return c.pm ? pm(c.job) : super(c.job); };
    std::string refusal;
    std::vector<uint32_t> managers;
    uint32_t last = 0;
    // The loop ends at the first refusal, and 40 only bounds it. Codes of four characters, such as
    // "*36*", fill 128 characters with 32 managers; with numbers from 1, nine codes of three and
    // 25 of four take 127, so the 35th manager is refused.
    for (int n = 0; n < 40 && refusal.empty(); ++n) {
      last = addEmployee("Manager " + std::to_string(n), c.pm, !c.pm);
      refusal = su::addJobManager(c.job, last);
      if (refusal.empty()) {
        ++added;
        managers.push_back(last);
      }
    }
    EXPECT_EQ(refusal, std::string("Job ") + c.job +
                           " has more managers than its manager lists hold; delete one of its managers first (Setup, Jobs).");
    EXPECT_EQ(count<JCManagerRecord>("JCManager"), added);
    EXPECT_LE(list().size(), 128u);
    // Taking the front of an empty vector is undefined, so the test stops here if not even one
    // manager was accepted.
    ASSERT_FALSE(managers.empty());
    db::Buffer<JCManagerRecord> m("JCManager");
    ASSERT_TRUE(fetchManager(m, c.job, managers.front()));
    ASSERT_EQ(su::removeJobManager(m), "");
    EXPECT_EQ(su::addJobManager(c.job, last), "") << "room made by the manager deleted";
    // The refused manager takes the place of the first one. In the case of 127 characters, a code
    // of three goes and one of four comes: 127 - 3 + 4 = 128, the full width.
    EXPECT_EQ(list().size(), 128u) << list();
    listsAgree();
  }
}

}  // namespace
