// The demo company's subcontract status: saved formats of the subcontract report (detail with the
// accrual, summary, totals by subcontractor), and the managers of the first job, so that both
// reports, the review list's manager box and the review of a subcontract have something to show.
#include <tuple>

#include "demo_work.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/pr_files.h"
#include "twkap/subcontract_status/status_rules.h"

namespace host::demo {

void writeSubcontractStatus() {
  namespace ss = twkap::subcontract_status;
  struct Format {
    const char* title;
    const char* format;
    const char* pagination;
    uint8_t accrual;
  };
  for (const Format& d : {Format{"Subcontracts by job, with accrual", "D", "J", 1}, Format{"Subcontract summary", "S", "J", 0},
                          Format{"Subcontract totals by subcontractor", "T", "S", 0}}) {
    APLimitsRecord f;
    ss::primeFormat(f);
    f.ReportTitle = d.title;
    f.ReportFormat = d.format;
    f.NameTo = d.pagination;
    f.Overpayments = d.accrual;
    f.PayStatusUnposted = 1;
    std::string why;
    if (!ss::saveFormat(f, nullptr, why)) fail("subcontract report format", why);
  }
  // The first job's project manager and superintendent (records of the payroll and job-cost
  // modules, like the jobs).
  Local<PREmpRecord> emp("PREmp");
  Local<JCHeaderRecord> job("JCHeader");
  Local<JCManagerRecord> mgr("JCManager");
  WorkUnit unit({emp.acc, job.acc, mgr.acc}, 10);
  if (!unit.ok()) fail("job managers", db::errorText());
  uint32_t row = 0;
  for (const auto& [id, name, pm] : std::array<std::tuple<uint32_t, const char*, bool>, 2>{
           {{101, "Maria Santos", true}, {102, "Glen Porter", false}}}) {
    emp.buf.clear();
    emp.buf.EmployeeID = id;
    emp.buf.Name = name;
    emp.buf.ProjectManager = pm;
    emp.buf.Superintendent = !pm;
    if (emp.acc.TryInsert() != db::Level::Benign) fail("PREmp", db::errorText());
    mgr.buf.clear();
    mgr.buf.RecordID = ++row;
    mgr.buf.JobID = "J1001";
    mgr.buf.EmployeeID = id;
    if (mgr.acc.TryInsert() != db::Level::Benign) fail("JCManager", db::errorText());
  }
  job.buf.JobID = "J1001";
  if (job.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign) {
    job.buf.PMList = "*101*";
    job.buf.SuperList = "*102*";
    if (job.acc.TryUpdate() != db::Level::Benign) fail("JCHeader", db::errorText());
  }
  if (!unit.commit()) fail("job managers", db::errorText());
}

}  // namespace host::demo
