// The review of one subcontract (its contract, change orders, billings, retention and payments)
// and the review list's subcontracts with the manager rule that keeps a user to their jobs.
#include <map>

#include "twkap/setup/job_setup.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/status_work.h"

namespace twkap::subcontract_status {

using detail::clip;
using detail::eachInRange;
using detail::money;

namespace {

// A blank job ID answers false before any read, so a cost line without a job just leaves the job
// name empty in the review. The vendor and employee reads below treat a zero number the same way.
bool fetchJob(const std::string& id, JCHeaderRecord& out) {
  return !id.empty() && readRecord("JCHeader", JCHeaderRecord::KeyJobID, [&](JCHeaderRecord& b) { b.JobID = id; }, out);
}
bool fetchVendor(uint32_t id, APVendorRecord& out) {
  return id && readRecord("APVendor", APVendorRecord::KeyVendorID, [&](APVendorRecord& b) { b.VendorID = id; }, out);
}
bool fetchEmployee(uint32_t id, PREmpRecord& out) {
  return id && readRecord("PREmp", PREmpRecord::KeyEmployeeID, [&](PREmpRecord& b) { b.EmployeeID = id; }, out);
}

}  // namespace

// ---- the review ---------------------------------------------------------------------------------

Review reviewOf(const JCCostRecord& line) {
  // The line's job and its EntryMask, not its CostCode, are the pair that ties change orders,
  // invoices and invoice lines to this subcontract. CostCode serves just to look up the
  // description.
  Review r;
  r.job = clip(line.JobID.str());
  r.costCode = clip(line.EntryMask.str());
  r.vendor = line.VendorNo;
  r.original = money(line.OriginalContract);
  r.changeOrders = money(line.ChangeOrders);
  r.current = money(line.CurrentBudget);
  // the change orders still pending: not yet part of the current contract
  eachInRange<JCCODRecord>(
      "JCCOD", JCCODRecord::KeyJobCostCode, 2,
      [&](JCCODRecord& d) {
        d.JobID = r.job;
        d.CostCode = r.costCode;
      },
      [&](const JCCODRecord& d) {
        JCCOHRecord h;
        // The status belongs to the change order header while the amount sits on this line, so the
        // header is read for each line. A line whose header cannot be read adds nothing.
        if (readRecord("JCCOH", JCCOHRecord::KeyCOID, [&](JCCOHRecord& b) { b.COID = d.COID; }, h) &&
            setup::changeOrderStatus(h) == "Pending")
          r.pendingChangeOrders += money(d.Budget);
      });
  JCHeaderRecord job;
  if (fetchJob(r.job, job)) r.jobName = clip(job.JobName.str());
  {
    Local<JCCodeRecord> d("JCCode");
    d.buf.CostCode = clip(line.CostCode.str());
    if (d.acc.TryFetch(JCCodeRecord::KeyCostCode) == db::Level::Benign) r.costDescription = clip(d.buf.Description.str());
    // The code table's description comes first; the cost line's own text stands in when the code
    // is not on file or has a blank description.
    if (r.costDescription.empty()) r.costDescription = clip(line.Description.str());
  }
  APVendorRecord v;
  r.vendorName = fetchVendor(line.VendorNo, v) ? clip(v.VendorName.str()).substr(0, 35) : "Not yet assigned";
  // Keyed by invoice number so that the second pass can find a row already made, and so that the
  // finished list comes out in ascending invoice number.
  std::map<uint32_t, ReviewRow> rows;
  const auto rowOf = [](const APInvRecord& i) {
    ReviewRow row;
    row.record = i.InvoiceID;
    row.invoice = clip(i.InvoiceNo.str()).substr(0, 20);
    row.date = i.InvoiceDate;
    // The gross adds back what was taken off before approval: 900 approved with 50 backcharged and
    // 20 surcharge shows gross 970, backcharge 70 and net 900.
    row.gross = money(i.ApprovedAmount) + money(i.BackCharged) + money(i.WCSurchargeAmount);
    row.retention = money(i.Retention);
    row.backcharge = money(i.BackCharged) + money(i.WCSurchargeAmount);
    row.net = money(i.ApprovedAmount);
    row.payments = money(i.Payments);
    row.retentionReconciled = money(i.RetentionBillingsApplied);
    return row;
  };
  eachInRange<APInvRecord>(
      "APInv", APInvRecord::KeyJobCostCode, 2,
      [&](APInvRecord& i) {
        i.JobID = r.job;
        i.CostCode = r.costCode;
      },
      [&](const APInvRecord& i) {
        const std::string type = clip(i.Type.str());
        // Trade and untyped invoices can be spread over several jobs, so they are passed over here
        // and picked up from their detail lines below.
        if (type == "T" || type.empty()) return;
        if (type == "S") {
          // The net splits into three parts that add up to the total. With 1,000 approved, 100
          // retention, 400 paid and 200 pending, unpaid is 300, scheduled 200 and paid 400,
          // against a total of 900. A change to one of these formulas must keep that sum.
          r.unpaidNet += money(i.ApprovedAmount) - money(i.Retention) - money(i.Payments) - money(i.PendingPayments);
          r.scheduledNet += money(i.PendingPayments);
          r.paidNet += money(i.Payments);
          r.totalNet += money(i.ApprovedAmount) - money(i.Retention);
          r.unpaidRetention += money(i.Retention) - money(i.RetentionBillingsApplied);
          r.scheduledRetention += money(i.RetentionToBePosted);
          r.paidRetention += money(i.RetentionBillingsApplied);
          r.totalRetention += money(i.Retention);
          r.backcharges += money(i.BackCharged) + money(i.WCSurchargeAmount);
          r.withheldRet += money(i.Retention);
          r.billedRet += money(i.RetentionBillingsApplied);
          r.remainingRet += money(i.Retention) - money(i.RetentionBillingsApplied);
          r.grossBilled += money(i.ApprovedAmount) + money(i.BackCharged) + money(i.WCSurchargeAmount);
        } else if (type == "R") {
          // A retention invoice carries no retention of its own, so its approved amount is split
          // directly: 100 approved with 60 paid and 30 pending leaves 10 unpaid.
          r.unpaidRet += money(i.ApprovedAmount) - money(i.Payments) - money(i.PendingPayments);
          r.scheduledRet += money(i.PendingPayments);
          r.paidRet += money(i.Payments);
          r.totalRet += money(i.ApprovedAmount);
        }
        rows[i.InvoiceID] = rowOf(i);
      });
  // Trade invoices with lines on the job and cost code: listed once, with those lines' amounts
  // and what was paid on them.  The distribution line of a subcontract or retention invoice is
  // its own billing, already listed from the invoice.
  eachInRange<APDetailRecord>(
      "APDetail", APDetailRecord::KeyJobCodeType, 2,
      [&](APDetailRecord& d) {
        d.JobID = r.job;
        d.CostCode = r.costCode;
      },
      [&](const APDetailRecord& d) {
        Local<APInvRecord> i("APInv");
        i.buf.InvoiceID = d.InvoiceID;
        if (i.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return;
        const std::string type = clip(i.buf.Type.str());
        if (type == "S" || type == "R") return;
        auto it = rows.find(d.InvoiceID);
        if (it == rows.end()) {
          ReviewRow row = rowOf(i.buf.rec());
          // rowOf fills these two from the whole invoice. They restart at zero so that the row
          // gathers just the lines on this job and cost code; a second line of the same invoice
          // finds the row and adds to it.
          row.net = row.payments = 0;
          it = rows.emplace(d.InvoiceID, row).first;
        }
        it->second.net += money(d.Amount);
        eachInRange<APDetPmtRecord>("APDetPmt", APDetPmtRecord::KeyDetailID, 1, [&](APDetPmtRecord& p) { p.DetailID = d.DetailID; },
                                    [&](const APDetPmtRecord& p) { it->second.payments += money(p.AmountPaid); });
      });
  for (auto& [id, row] : rows) r.invoices.push_back(row);
  return r;
}

// A result with an empty code means no restriction: it comes back when the user is not on file,
// has no employee number, or is an employee with neither manager flag. Callers test the code, not
// a separate flag.
ReviewManager reviewManager(const std::string& userId) {
  ReviewManager m;
  Local<UserFileRecord> u("UserFile");
  u.buf.UserID = userId.substr(0, 3);
  if (u.acc.TryFetch(UserFileRecord::KeyUserID) != db::Level::Benign || !u.buf.EmployeeID) return m;
  PREmpRecord e;
  if (!fetchEmployee(u.buf.EmployeeID, e) || !(e.ProjectManager || e.Superintendent)) return m;
  m.code = detail::managerCode(e.EmployeeID);
  m.name = clip(e.Name.str());
  m.projectManager = e.ProjectManager;
  m.superintendent = e.Superintendent;
  // The twelfth character of the options is the right to untick. The padding keeps the index in
  // range when the stored text is shorter, and a missing character then reads as no right.
  m.mayUntick = (u.buf.Options.str() + std::string(20, ' '))[11] == '1';
  return m;
}

// A job counts when its list for a role holds the manager's code and the employee has that same
// role. A project manager named just in SuperList does not manage the job unless also flagged as
// superintendent.
bool managesJob(const ReviewManager& m, const JCHeaderRecord& job) {
  if (m.code.empty()) return true;
  const bool pm = job.PMList.str().find(m.code) != std::string::npos;
  const bool su = job.SuperList.str().find(m.code) != std::string::npos;
  return (m.projectManager && pm) || (m.superintendent && su);
}

std::vector<SubcontractLine> subcontractLines(const ReviewManager& m, bool managedOnly) {
  std::vector<SubcontractLine> out;
  std::map<std::string, JCHeaderRecord> jobs;
  std::map<uint32_t, std::string> vendors;   // a vendor's name read once, whatever its number of lines
  Local<JCCostRecord> c("JCCost");
  c.acc.SetFile();
  while (c.acc.TryNext() == db::Level::Benign) {
    if (clip(c.buf.CostType.str()).substr(0, 1) != "S") continue;
    const std::string job = clip(c.buf.JobID.str());
    // The job is read only when the restriction applies, and once per job, since its cost lines
    // can be many. With managedOnly off or an empty manager code, subcontract lines of all jobs
    // are returned.
    if (managedOnly && !m.code.empty()) {
      auto it = jobs.find(job);
      if (it == jobs.end()) {
        JCHeaderRecord rec;
        readJob(job, rec);
        it = jobs.emplace(job, rec).first;
      }
      if (!managesJob(m, it->second)) continue;
    }
    auto v = vendors.find(c.buf.VendorNo);
    if (v == vendors.end()) v = vendors.emplace(c.buf.VendorNo, vendorName(c.buf.VendorNo)).first;
    out.push_back({c.buf.rec(), v->second});
  }
  return out;
}

}  // namespace twkap::subcontract_status
