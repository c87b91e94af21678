/*
 * Turns a saved report format into the contents of the subcontract report, with its limit text,
 * accrual and export lines. select passes the cost lines through the format's tests and builds the
 * subcontractor, job and cost entries; costsOf then gives the cost entries of one job entry. For a
 * cost entry, invoiceLines works out the invoices and their payments, and figuresOf totals them
 * into billed and paid figures. Figures.add sums those upward without touching the balances, so
 * close has to follow the last add. Amounts are whole cents throughout, and percentages are worked
 * in hundredths.
 */
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/status_work.h"

#include <algorithm>
#include <map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/setup/job_setup.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"

namespace twkap::subcontract_status {

// The subcontract formats are records of APLimits like the aging formats; only rows of this family
// are ever written, deleted or copied through it.
const saved_formats::Family kFormats{"APLimits", kFamily, "A/P Subcontract Report", true, true};

using detail::clip;
using detail::eachInRange;
using detail::money;

namespace {

// The caller's record is written only on success. select relies on this: it keeps a blank record
// and a found flag side by side, and a missing vendor does not end the test of the line.
bool fetchVendor(uint32_t id, APVendorRecord& out) {
  if (!id) return false;
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = id;
  if (v.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return false;
  out = v.buf.rec();
  return true;
}

bool fetchJob(const std::string& id, JCHeaderRecord& out) {
  Local<JCHeaderRecord> j("JCHeader");
  j.buf.JobID = id;
  if (id.empty() || j.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) return false;
  out = j.buf.rec();
  return true;
}

bool fetchEmployee(uint32_t id, PREmpRecord& out) {
  if (!id) return false;
  Local<PREmpRecord> e("PREmp");
  e.buf.EmployeeID = id;
  if (e.acc.TryFetch(PREmpRecord::KeyEmployeeID) != db::Level::Benign) return false;
  out = e.buf.rec();
  return true;
}

std::string idText(uint64_t n) { return std::to_string(n); }

// Field numbers start at 1, so field 3 is f[2], which is UD3. A number outside 1 to 15 gives an
// empty string instead of reading past the array. The job version below keeps the same numbering.
std::string userField(const APVendorRecord& v, int n) {
  const rt::String<40>* f[] = {&v.UD1, &v.UD2, &v.UD3, &v.UD4, &v.UD5, &v.UD6, &v.UD7, &v.UD8,
                               &v.UD9, &v.UD10, &v.UD11, &v.UD12, &v.UD13, &v.UD14, &v.UD15};
  return n >= 1 && n <= 15 ? f[n - 1]->str() : std::string();
}
std::string userField(const JCHeaderRecord& j, int n) {
  const rt::String<40>* f[] = {&j.UD1, &j.UD2, &j.UD3, &j.UD4, &j.UD5, &j.UD6, &j.UD7, &j.UD8,
                               &j.UD9, &j.UD10, &j.UD11, &j.UD12, &j.UD13, &j.UD14, &j.UD15};
  return n >= 1 && n <= 15 ? f[n - 1]->str() : std::string();
}

// Whether the job's managers (its JCManager rows) name the employee in the role asked: a row names
// a manager of the job, and the employee's own project-manager or superintendent flag is the role
// the row stands for.
bool managesAs(const std::string& job, uint32_t employee, bool projectManager) {
  bool found = false;
  eachInRange<JCManagerRecord>(
      "JCManager", JCManagerRecord::KeyJobID, 1, [&](JCManagerRecord& m) { m.JobID = job; },
      [&](const JCManagerRecord& m) {
        if (found || m.EmployeeID != employee) return;
        PREmpRecord e;
        found = fetchEmployee(employee, e) && (projectManager ? e.ProjectManager : e.Superintendent);
      });
  return found;
}

}  // namespace

// ---- the saved formats -------------------------------------------------------------------------

void primeFormat(APLimitsRecord& f) {
  f = APLimitsRecord{};
  f.UserID = UserID.str();
  f.Report = kFamily;
  // select leaves out inactive subcontractors when this is 0, so a new format starts with them
  // included.
  f.SelectedRef = 1;
  // The first letter of NameTo picks the grouping, J by job and S by subcontractor. PrintOrder
  // sorts by name when it is A; other values, such as this N, sort by number.
  f.NameTo = "J";
  f.PrintOrder = "N";
  f.ReportFormat = "D";
  f.Orientation = "P";
}

// Brings a stored format into a usable state in place: blanks get the same values primeFormat
// gives, and a grouping other than J or S becomes J. The overpayments choice forces grouping by
// job whatever was stored, and without that choice DuplicateNumber is cleared.
void openRules(APLimitsRecord& f) {
  if (clip(f.PrintOrder.str()).empty()) f.PrintOrder = "N";
  const std::string p = clip(f.NameTo.str()).substr(0, 1);
  if (p != "J" && p != "S") f.NameTo = "J";
  if (clip(f.Orientation.str()).empty()) f.Orientation = "P";
  if (clip(f.UserID.str()).empty()) f.UserID = UserID.str();
  if (f.Overpayments) f.NameTo = "J";
  else f.DuplicateNumber = 0;
}

// Holds the tolerance to a whole number from -99999 to 99999, so 250000 becomes 99999. Both
// saveFormat and select go through here, so a format not yet saved is tested with the same
// tolerance it would have after saving.
rt::Decimal wholeTolerance(const rt::Decimal& typed) {
  long long whole = typed.toLongLong();
  whole = std::clamp(whole, -99999LL, 99999LL);
  return rt::Decimal(whole);
}

bool saveFormat(APLimitsRecord& f, const saved_formats::PickedLists* lists, std::string& error,
                const std::optional<saved_formats::ReadAt>& readAt) {
  // The family and the tolerance are set on the caller's record before the save, so they stay
  // changed even when the save fails. The family must be set, because it marks the row as one of
  // this report's formats.
  f.Report = kFamily;
  f.FPTo = wholeTolerance(f.FPTo.value());
  return saved_formats::save(kFormats, f, lists, error, readAt);
}

bool deleteFormat(uint32_t limitId, std::string& error) {
  return saved_formats::remove<APLimitsRecord>(kFormats, limitId, error);
}

// ---- the dispatcher ----------------------------------------------------------------------------

uint32_t managerRestriction(const std::string& userId, bool* notice) {
  return managedJobsEmployee(userId.substr(0, 3), notice);
}

std::string employeeName(uint32_t id) {
  PREmpRecord e;
  return fetchEmployee(id, e) ? clip(e.Name.str()) : "employee " + std::to_string(id) + " (not on file)";
}

// Builds one line of at most about 100 characters from a list. A line that reaches 100 is taken as
// cut and shortened at the first blank from position 89 on, so a blank at 92 gives 92 characters
// and the dots. With no blank in that stretch, the 100 characters are returned without dots.
std::string joinedLine(const std::string& start, const std::vector<std::string>& values) {
  std::string line = start;
  for (const auto& v : values) {
    line = clip(line) + " " + v;
    if (line.size() > 100) line.resize(100);
  }
  line = clip(line);
  if (line.size() == 100) {
    for (size_t i = 89; i < 100; ++i)
      if (line[i] == ' ') return line.substr(0, i) + "...";
  }
  return line;
}

std::vector<std::string> limitLines(const APLimitsRecord& f, uint32_t manager) {
  std::vector<std::string> out{"Accounts Payable > Reports > Subcontract Report", "Report Title: " + clip(f.ReportTitle.str())};
  const saved_formats::PickedLists picked = saved_formats::readPicked(kFormats, f.LimitID);
  if (f.SelectedJobs == 1) out.push_back("Jobs: " + clip(f.JobFrom.str()) + " TO " + clip(f.JobTo.str()));
  if (f.SelectedJobs == 2) out.push_back(joinedLine("Jobs:", picked.texts("JobID")));
  if (f.SelectedVendors == 1) out.push_back("Vendors: " + idText(f.VendorFrom) + " TO " + idText(f.VendorTo));
  if (f.SelectedVendors == 2) {
    std::vector<std::string> ids;
    for (uint32_t v : picked.numbers("VendorID")) ids.push_back(idText(v));
    out.push_back(joinedLine("Vendors:", ids));
  }
  if (f.SelectedCostCodes == 1) out.push_back("Cost Codes: " + clip(f.CostCodeFrom.str()) + " TO " + clip(f.CostCodeTo.str()));
  if (!clip(f.LabelFormat.str()).empty()) out.push_back("Group Code: " + clip(f.LabelFormat.str()));
  if (f.NonJob == 1)
    out.push_back(clip(f.NameTo.str()).substr(0, 1) == "S" ? "Print Only Subcontractors with Uncompleted Contracts"
                                                           : "Print Only Jobs with Uncompleted Contracts");
  // These two fields hold employee numbers in decimal form; zero means that no such manager was
  // asked for. select reads them the same way.
  const auto ref = [](const rt::Dec<15, 2>& d) { return uint32_t(d.value().toLongLong()); };
  if (ref(f.RefFrom)) out.push_back("Project Manager: " + employeeName(ref(f.RefFrom)));
  if (ref(f.RefTo)) out.push_back("Superintendent: " + employeeName(ref(f.RefTo)));
  if (f.PayStatusUnposted == 0) out.push_back("Inactive Jobs Excluded");
  if (f.SelectedRef == 0) out.push_back("Inactive Subcontractors Excluded");
  for (const char* kind : {"APVendorUD", "JCHeaderUD"}) {
    Local<UserDefRecord> u("UserDef");
    u.buf.File = std::string(kind) == "APVendorUD" ? "APVendor" : "JCHeader";
    // A missing label row is no failure: the numbered wording below takes over.
    const bool labels = u.acc.TryFetch(UserDefRecord::KeyFile) == db::Level::Benign;
    for (const auto& t : picked.texts(kind)) {
      std::string line = std::string(kind) == "APVendorUD" ? "Vendor User Defined:" : "Job User Defined:";
      const size_t eq = t.find('=');
      // A test is stored as field number, equals sign and value. With no label, "3=Yes" for a
      // vendor prints as "Vendor User Defined: Field 3 = Yes". Text without an equals sign gets
      // number 0 and prints the heading alone.
      const int n = eq == std::string::npos ? 0 : std::atoi(t.substr(0, eq).c_str());
      if (n >= 1 && n <= 15) {
        const rt::String<40>* l[] = {&u.buf.U1, &u.buf.U2, &u.buf.U3, &u.buf.U4, &u.buf.U5, &u.buf.U6, &u.buf.U7, &u.buf.U8,
                                     &u.buf.U9, &u.buf.U10, &u.buf.U11, &u.buf.U12, &u.buf.U13, &u.buf.U14, &u.buf.U15};
        const std::string label = labels ? clip(l[n - 1]->str()) : "";
        line += " " + (label.empty() ? "Field " + std::to_string(n) : label) + " = " + t.substr(eq + 1);
      }
      out.push_back(line);
    }
  }
  if (manager) out.push_back("Jobs managed by " + employeeName(manager) + " only");
  // This final cut is needed even for the joined lines, since the dots can carry one of them to
  // 102 characters.
  for (auto& l : out)
    if (l.size() > 100) l.resize(100);
  return out;
}

// ---- the selection -----------------------------------------------------------------------------

std::vector<const CostEntry*> Selection::costsOf(const JobEntry& j) const {
  // The result points into this selection's own costs, so it must not outlive the selection or be
  // kept across a change to that list. When grouping by job, the vendor is ignored and the job's
  // cost entries of all subcontractors are returned.
  std::vector<const CostEntry*> out;
  for (const auto& c : costs)
    if (c.job == j.job && (!bySub || c.vendor == j.vendor)) out.push_back(&c);
  return out;
}

namespace {

// The change orders of a job and cost code by status: approved, internal and pending lines, each
// status's lines in the order of their accept dates.  A change order of any other status, a blank
// one included, is not the contract's: its amount stays in "Other Contract Changes".  A line whose
// change order cannot be read is reported and passed over.
void addChangeOrders(CostEntry& c) {
  eachInRange<JCCODRecord>(
      "JCCOD", JCCODRecord::KeyJobCostCode, 2,
      [&](JCCODRecord& d) {
        d.JobID = c.job;
        d.CostCode = c.costCode;
      },
      [&](const JCCODRecord& d) {
        Local<JCCOHRecord> h("JCCOH");
        h.buf.COID = d.COID;
        if (h.acc.TryFetch(JCCOHRecord::KeyCOID) != db::Level::Benign) {
          notify(errorTail(" Getting JCCOH"));
          return;
        }
        ChangeOrderLine line;
        line.amount = money(d.Budget);
        const std::string number = clip(d.CONumber.str());
        const std::string status = clip(h.buf.Status.str());
        if (status == "Approved") line.status = 'A';
        else if (status == "Internal") line.status = 'I';
        else if (status == "Pending") line.status = 'P';
        else return;
        line.id = clip(h.buf.ChangeOrder.str());
        line.description = (number.empty() ? "" : "(" + number + ") ") + clip(h.buf.Description.str());
        // The accept date is worked out from the line and its header together, and it decides the
        // order within a status below.
        line.date = setup::acceptDate(d, h.buf.rec());
        (line.status == 'A' ? c.approved : line.status == 'I' ? c.internal : c.pending) += line.amount;
        c.orders.push_back(line);
      });
  // Plain letter order would put P last but says nothing of intent; the ranks fix approved,
  // internal, pending. The stable sort keeps lines of equal status and date in the order they were
  // read.
  const auto rank = [](char s) { return s == 'A' ? 0 : s == 'I' ? 1 : 2; };
  std::stable_sort(c.orders.begin(), c.orders.end(), [&](const ChangeOrderLine& a, const ChangeOrderLine& b) {
    return rank(a.status) != rank(b.status) ? rank(a.status) < rank(b.status) : a.date < b.date;
  });
  // What the change orders do not explain. With a current contract of 1,200, an original of 1,000,
  // 150 approved and 30 internal, 20 is left here. Pending amounts are not taken off, as they are
  // not in the current contract. The entry's original and current amounts must therefore be set
  // before this method is called.
  c.other = c.current - c.original - c.approved - c.internal;
}

struct Tests {
  std::vector<std::string> jobs, vendorTests, jobTests;
  std::vector<uint32_t> vendors;
};

}  // namespace

// Collects the cost lines, tests them one by one, and builds the entries from those that pass;
// then it sorts the lists and, if asked, marks completed contracts. A manager number other than
// zero limits the result to jobs that have a manager row for that employee.
Selection select(const APLimitsRecord& f, uint32_t manager) {
  Selection s;
  s.bySub = clip(f.NameTo.str()).substr(0, 1) == "S";
  s.materials = f.DuplicateAmount == 1;
  s.tolerance = cents(wholeTolerance(f.FPTo.value()));
  const saved_formats::PickedLists picked = saved_formats::readPicked(kFormats, f.LimitID);
  // The values must follow the order of the members in Tests. The first three are all lists of
  // text, so a swap would compile and apply vendor tests to jobs.
  Tests t{picked.texts("JobID"), picked.texts("APVendorUD"), picked.texts("JCHeaderUD"), picked.numbers("VendorID")};
  const uint32_t pm = uint32_t(f.RefFrom.value().toLongLong()), super = uint32_t(f.RefTo.value().toLongLong());
  const bool byName = clip(f.PrintOrder.str()) == "A";
  const std::string group = rt::upper(clip(f.LabelFormat.str()));

  std::vector<JCCostRecord> lines;
  {
    Local<JCCostRecord> c("JCCost");
    c.acc.SetFile();
    while (c.acc.TryNext() == db::Level::Benign) {
      const std::string type = clip(c.buf.CostType.str()).substr(0, 1);
      // Keeps types from M to S for now and drops blank ones. The loop below takes the first
      // letter without a check and depends on blanks being gone.
      if (type.empty() || type[0] < 'M' || type[0] > 'S') continue;
      lines.push_back(c.buf.rec());
    }
  }
  // cost type order within a job and cost code, as the key reads them
  std::stable_sort(lines.begin(), lines.end(), [](const JCCostRecord& a, const JCCostRecord& b) {
    return std::tie(a.JobID, a.EntryMask, a.CostType) < std::tie(b.JobID, b.EntryMask, b.CostType);
  });
  std::map<std::string, bool> managed, roles;
  for (const auto& l : lines) {
    const char type = clip(l.CostType.str())[0];
    // Subcontracts take the subcontract cost lines only, materials the material lines only: a
    // budget line of another kind never stands for a contract.
    if (s.materials ? type != 'M' : type != 'S') continue;
    // The group code is compared with the first three characters of the cost code, both in upper
    // case.
    if (!group.empty() && rt::upper(clip(l.CostCode.str())).substr(0, 3) != group) continue;
    JCHeaderRecord job;
    const bool jobFound = fetchJob(clip(l.JobID.str()), job);
    APVendorRecord vendor;
    const bool vendorFound = fetchVendor(l.VendorNo, vendor);
    // A vendor not on file is tested as if its user fields were blank, so whether the line stays
    // depends on the test. The job test next works alike.
    if (!t.vendorTests.empty() && !passesUserFieldTests(t.vendorTests, [&](int n) { return vendorFound ? userField(vendor, n) : ""; }))
      continue;
    if (!t.jobTests.empty() && !passesUserFieldTests(t.jobTests, [&](int n) { return jobFound ? userField(job, n) : ""; })) continue;
    // A job that is not on file counts as inactive here, and the same holds for the vendor in the
    // SelectedRef test further down.
    if (f.PayStatusUnposted == 0 && !(jobFound && job.Active)) continue;
    const std::string jobId = clip(l.JobID.str());
    if (pm || super) {
      auto it = roles.find(jobId);
      // When both a project manager and a superintendent are asked for, the job must have both; a
      // zero number counts as met. The answer is kept per job because finding it reads the manager
      // rows and the employee.
      if (it == roles.end()) it = roles.emplace(jobId, (!pm || managesAs(jobId, pm, true)) && (!super || managesAs(jobId, super, false))).first;
      if (!it->second) continue;
    }
    // Job and cost code ranges compare as text, not as numbers: job "100" sorts before "20" and so
    // falls outside a range from "20" to "30". Vendor ranges compare as numbers.
    if (f.SelectedJobs == 1 && (jobId < clip(f.JobFrom.str()) || jobId > clip(f.JobTo.str()))) continue;
    if (f.SelectedJobs == 2 && std::find(t.jobs.begin(), t.jobs.end(), jobId) == t.jobs.end()) continue;
    const std::string cc = clip(l.CostCode.str());
    if (f.SelectedCostCodes == 1 && (cc < clip(f.CostCodeFrom.str()) || cc > clip(f.CostCodeTo.str()))) continue;
    // A subcontract line needs a subcontractor, while a material line may have no vendor.
    if (!s.materials && l.VendorNo == 0) continue;
    if (f.SelectedVendors == 1 && (l.VendorNo < f.VendorFrom || l.VendorNo > f.VendorTo)) continue;
    if (f.SelectedVendors == 2 && std::find(t.vendors.begin(), t.vendors.end(), l.VendorNo) == t.vendors.end()) continue;
    if (f.SelectedRef == 0 && !(vendorFound && vendor.Active)) continue;
    if (f.NonJob == 1 && money(l.CurrentBudget) == 0 && money(l.CostToDate) == 0) continue;
    if (manager) {
      auto it = managed.find(jobId);
      if (it == managed.end()) {
        bool has = false;
        // Any row for this job and employee is enough. Unlike managesAs, no role is asked, so the
        // employee's manager flags are not read.
        eachInRange<JCManagerRecord>(
            "JCManager", JCManagerRecord::KeyJobEmployee, 2,
            [&](JCManagerRecord& m) {
              m.JobID = jobId;
              m.EmployeeID = manager;
            },
            [&](const JCManagerRecord&) { has = true; });
        it = managed.emplace(jobId, has).first;
      }
      if (!it->second) continue;
    }
    // Zero stands for no subcontractor when grouping by job, so a job gets one entry however many
    // vendors work on it. When grouping by subcontractor, the same job gets an entry under each of
    // its vendors.
    const uint32_t sub = s.bySub ? l.VendorNo : 0;
    const std::string vendorName = vendorFound ? clip(vendor.VendorName.str()).substr(0, 30) : "";
    if (s.bySub && std::none_of(s.subs.begin(), s.subs.end(), [&](const SubEntry& e) { return e.vendor == sub; }))
      s.subs.push_back({sub, vendorName, true});
    if (std::none_of(s.jobs.begin(), s.jobs.end(), [&](const JobEntry& e) { return e.job == jobId && e.vendor == sub; }))
      s.jobs.push_back({jobId, jobFound ? clip(job.JobName.str()).substr(0, 30) : "", vendorName, sub, true});
    const std::string mask = clip(l.EntryMask.str());
    // The first line of a job and cost code, in the order sorted above, supplies the entry, and
    // later ones add nothing. When grouping by subcontractor, the vendor is part of the match, so
    // two vendors on one cost code keep separate entries.
    if (std::any_of(s.costs.begin(), s.costs.end(),
                    [&](const CostEntry& e) { return e.job == jobId && e.costCode == mask && (!s.bySub || e.vendor == sub); }))
      continue;
    CostEntry c;
    c.job = jobId;
    c.costCode = mask;
    c.description = clip(l.Description.str()).substr(0, 30);
    c.vendor = l.VendorNo;
    c.original = money(l.OriginalContract);
    c.current = money(l.CurrentBudget);
    addChangeOrders(c);
    s.costs.push_back(std::move(c));
  }
  if (byName) {
    std::stable_sort(s.subs.begin(), s.subs.end(), [](const SubEntry& a, const SubEntry& b) { return rt::upper(a.name) < rt::upper(b.name); });
    std::stable_sort(s.jobs.begin(), s.jobs.end(), [&](const JobEntry& a, const JobEntry& b) {
      return s.bySub ? std::tie(a.subName, a.job) < std::tie(b.subName, b.job) : rt::upper(a.name) < rt::upper(b.name);
    });
  } else {
    std::stable_sort(s.subs.begin(), s.subs.end(), [](const SubEntry& a, const SubEntry& b) { return a.vendor < b.vendor; });
    // When grouping by job the vendor is zero in all entries, so this one comparison gives plain
    // job order there and vendor then job order otherwise.
    std::stable_sort(s.jobs.begin(), s.jobs.end(),
                     [](const JobEntry& a, const JobEntry& b) { return std::tie(a.vendor, a.job) < std::tie(b.vendor, b.job); });
  }
  std::stable_sort(s.costs.begin(), s.costs.end(), [](const CostEntry& a, const CostEntry& b) {
    return std::tie(a.job, a.costCode) < std::tie(b.job, b.costCode);
  });

  // Uncompleted contracts only: a job (or a subcontractor) whose billed and paid balances both lie
  // within the tolerance is completed and left out; its balances go to the differentials.
  if (f.NonJob == 1) {
    // Both ends count as within. With a tolerance of 500 cents, a billed balance of 500 passes and
    // a paid balance of 501 does not, and that job stays on the report.
    const auto within = [&](Cents b) { return b >= -s.tolerance && b <= s.tolerance; };
    if (!s.bySub) {
      for (auto& j : s.jobs) {
        Cents current = 0, net = 0, paidNet = 0;
        for (const CostEntry* c : s.costsOf(j)) {
          const TestBalance b = testBalance(*c);
          current += b.current;
          net += b.net;
          paidNet += b.paidNet;
        }
        const Cents billed = current - net, paid = current - paidNet;
        if (within(billed) && within(paid)) {
          j.uncompleted = false;
          s.billedDifferential += billed;
          s.paidDifferential += paid;
        }
      }
    } else {
      for (auto& sub : s.subs) {
        Cents current = 0, net = 0, paidNet = 0, back = 0, paidBack = 0;
        // Runs over the whole cost list instead of using costsOf, because a subcontractor is
        // judged on all its jobs together. Backcharges are gathered too, as this balance takes
        // them off.
        for (const auto& c : s.costs) {
          if (c.vendor != sub.vendor) continue;
          const TestBalance b = testBalance(c);
          current += b.current;
          net += b.net;
          paidNet += b.paidNet;
          back += b.backcharges;
          paidBack += b.paidBackcharges;
        }
        const Cents billed = current - net - back, paid = current - paidNet - paidBack;
        if (within(billed) && within(paid)) {
          sub.uncompleted = false;
          s.billedDifferential += billed;
          s.paidDifferential += paid;
        }
      }
    }
  }
  return s;
}

// ---- the figures -------------------------------------------------------------------------------

namespace {

std::string checkText(const std::string& check, int32_t date) {
  return clip(check) + " " + clip(rt::format(static_cast<long long>(date), "@d01b"));
}

// Retention paid and the posted payments of one invoice.
struct Payments {
  Cents retentionPaid = 0;
  std::vector<APInvPmtRecord> posted;
};
// A payment still waiting to be posted counts neither as retention paid nor as a payment, so it
// cannot turn an invoice into one with several checks.
Payments paymentsOf(uint32_t invoiceId) {
  Payments p;
  eachInRange<APInvPmtRecord>(
      "APInvPmt", APInvPmtRecord::KeyInvoiceID, 1, [&](APInvPmtRecord& r) { r.InvoiceID = invoiceId; },
      [&](const APInvPmtRecord& r) {
        if (r.Posted != 1) return;
        p.retentionPaid += money(r.RetentionPaid);
        p.posted.push_back(r);
      });
  return p;
}

// The matching lines of a trade invoice: their totals and what posted payments paid on them.
struct TradeShare {
  bool matches = false;
  Cents total = 0, paid = 0;
};
// An invoice with no line on this job and cost code comes back with matches false, which differs
// from one whose matching lines total zero: invoiceLines drops the first and lists the second.
TradeShare tradeShare(uint32_t invoiceId, const std::string& job, const std::string& costCode) {
  TradeShare t;
  eachInRange<APDetailRecord>(
      "APDetail", APDetailRecord::KeyInvoiceID, 1, [&](APDetailRecord& d) { d.InvoiceID = invoiceId; },
      [&](const APDetailRecord& d) {
        if (clip(d.JobID.str()) != job || clip(d.CostCode.str()) != costCode) return;
        t.matches = true;
        t.total += money(d.TotalAmount);
        eachInRange<APDetPmtRecord>(
            "APDetPmt", APDetPmtRecord::KeyDetailID, 1, [&](APDetPmtRecord& p) { p.DetailID = d.DetailID; },
            [&](const APDetPmtRecord& p) {
              // only what a posted payment paid: a payment still pending is not paid
              Local<APInvPmtRecord> ip("APInvPmt");
              ip.buf.RecordID = p.APIPID;
              if (ip.acc.TryFetch(APInvPmtRecord::KeyRecordID) == db::Level::Benign && ip.buf.Posted == 1) t.paid += money(p.AmountPaid);
            });
      });
  return t;
}

// The figures of a subcontract or retention invoice, before the surcharge is added to the gross.
struct SubFigures {
  Cents baseGross = 0, remaining = 0, net = 0, paymentAmount = 0;
  char status = ' ';
};
SubFigures subFigures(const APInvRecord& inv, Cents retentionPaid) {
  SubFigures s;
  const Cents approved = money(inv.ApprovedAmount), back = money(inv.BackCharged), retention = money(inv.Retention);
  const Cents applied = money(inv.RetentionBillingsApplied), payments = money(inv.Payments);
  // Retention already billed but not yet paid is taken out of the gross. With 900 approved, 50
  // backcharged and 100 retention, gross is 950 and net 800. Once the 100 is billed, gross is 850,
  // nothing remains and net stays 800; when it is also paid, gross returns to 950 and net is 900.
  s.baseGross = approved + back - (applied - retentionPaid);
  s.remaining = retention - applied;
  s.net = s.baseGross - s.remaining - back;
  const Cents paidBase = payments + back + retentionPaid;
  s.paymentAmount = payments ? payments + money(inv.DiscountTaken) + retentionPaid : 0;
  s.status = clip(inv.PayStatusFlag.str()).empty() ? ' ' : clip(inv.PayStatusFlag.str())[0];
  // Recognises an invoice paid in full apart from its retention. In the same example, a payment of
  // 800 with the 50 backcharge makes 850, short of 950 by exactly the 100 retention, so the status
  // becomes P. The amount shown is then the payments alone, without the discount.
  if (payments != 0 && paidBase != s.baseGross &&
      (s.baseGross - paidBase == retention || approved - retention == payments)) {
    s.status = 'P';
    s.paymentAmount = payments;
  }
  return s;
}

}  // namespace

std::vector<InvoiceLine> invoiceLines(const std::string& job, const std::string& costCode) {
  std::vector<InvoiceLine> out;
  std::vector<APInvRecord> invoices;
  // Invoices are read by job alone and narrowed in the loop: a subcontract or retention invoice by
  // its own cost code, a trade invoice by its detail lines, since it may cover several codes.
  eachInRange<APInvRecord>("APInv", APInvRecord::KeyJobID, 1, [&](APInvRecord& i) { i.JobID = job; },
                           [&](const APInvRecord& i) { invoices.push_back(i); });
  // Highest invoice number first. The payment lines of an invoice go in directly after it, so this
  // order must be settled before any line is built.
  std::sort(invoices.begin(), invoices.end(), [](const APInvRecord& a, const APInvRecord& b) { return a.InvoiceID > b.InvoiceID; });
  for (const auto& inv : invoices) {
    const std::string type = clip(inv.Type.str());
    const bool sub = type == "S" || type == "R";
    InvoiceLine l;
    l.reference = inv.InvoiceID;
    l.date = inv.InvoiceDate;
    l.type = type.empty() ? 'T' : type[0];
    l.invoiceNo = clip(inv.InvoiceNo.str()).substr(0, 10);
    std::vector<InvoiceLine> payments;
    if (sub) {
      if (clip(inv.CostCode.str()) != costCode) continue;
      const Payments p = paymentsOf(inv.InvoiceID);
      const SubFigures s = subFigures(inv, p.retentionPaid);
      l.wcHolding = money(inv.WCSurchargeAmount);
      // The surcharge goes into both the gross and the backcharge, so gross less remaining less
      // backcharge still equals the net: 970 less 100 less 70 is 800 with a surcharge of 20.
      l.gross = s.baseGross + l.wcHolding;
      l.withheld = money(inv.Retention);
      l.remaining = s.remaining;
      l.backcharged = money(inv.BackCharged) + l.wcHolding;
      l.net = s.net;
      l.status = s.status;
      // the check of the invoice: its own, or that of its one posted payment when the invoice
      // keeps none (a check run records its checks on the payments)
      std::string check = clip(inv.CheckNo.str());
      int32_t paidDate = inv.PaidDate;
      if (check.empty() && p.posted.size() == 1) check = clip(p.posted[0].CheckNo.str()), paidDate = p.posted[0].PaidDate;
      l.checkNo = money(inv.Payments) ? checkText(check, paidDate) : "(________)";
      // The prefix uses five of the ten characters, so invoice 1234567 shows as RETN-12345.
      if (type == "R") l.invoiceNo = ("RETN-" + clip(inv.InvoiceNo.str())).substr(0, 10);
      if (p.posted.size() < 2) {
        l.checkAmount = s.paymentAmount;
      } else {
        // With two or more posted payments the amounts move to the payment lines and the invoice
        // line shows zero. figuresOf adds up the check amounts of all lines, so keeping a total
        // here as well would count the payments twice.
        l.checkAmount = 0;
        l.checkNo = "Multiple...";
        for (const auto& pay : p.posted) {
          InvoiceLine pl;
          pl.payment = true;
          pl.reference = inv.InvoiceID;
          pl.checkNo = checkText(pay.CheckNo.str(), pay.PaidDate);
          pl.checkAmount = money(pay.AmountPaid) + money(pay.RetentionPaid);
          payments.push_back(pl);
        }
      }
    } else {
      const TradeShare t = tradeShare(inv.InvoiceID, job, costCode);
      // A trade invoice of this job that has no line on the cost code belongs to another cost
      // entry.
      if (!t.matches) continue;
      l.gross = t.total;
      l.net = t.paid;
      l.checkAmount = t.paid;
      l.status = clip(inv.PayStatusFlag.str()).empty() ? ' ' : clip(inv.PayStatusFlag.str())[0];
      l.checkNo = t.paid ? checkText(inv.CheckNo.str(), inv.PaidDate) : "(________)";
    }
    out.push_back(l);
    out.insert(out.end(), payments.begin(), payments.end());
  }
  return out;
}

void Figures::add(const Figures& o) {
  original += o.original;
  changeOrders += o.changeOrders;
  pending += o.pending;
  current += o.current;
  // Billed and paid have the same parts, so one loop serves both. The balances are left out on
  // purpose of the sum: close derives them from the totals.
  for (auto [to, from] : {std::pair{&billed, &o.billed}, std::pair{&paid, &o.paid}}) {
    to->gross += from->gross;
    to->withheld += from->withheld;
    to->remaining += from->remaining;
    to->backcharges += from->backcharges;
    to->net += from->net;
  }
}

// Works from the totals as they stand, so it can be called again after further adds. With a
// current contract of 1,000, billed net of 800 and backcharges of 50, the billed balance is 150.
void Figures::close() {
  billed.balance = current - billed.net - billed.backcharges;
  paid.balance = current - paid.net - paid.backcharges;
}

rt::Decimal Figures::percentComplete() const {
  if (current == 0) return rt::Decimal::fromScaled(0, 2);
  // Adding half of the contract before dividing rounds to the nearest hundredth of a percent: a
  // gross of 2 on a contract of 3 gives 20001 / 3 = 6667, or 66.67. A zero contract has been
  // answered above and cannot reach this division.
  const long long scaled = (billed.gross * 10000 + (billed.gross >= 0 ? current / 2 : -current / 2)) / current;
  return rt::Decimal::fromScaled(scaled, 2);
}

Figures figuresOf(const CostEntry& c, const std::vector<InvoiceLine>& lines) {
  Figures f;
  f.original = c.original;
  f.changeOrders = c.changeOrders();
  f.pending = c.pending;
  f.current = c.current;
  for (const auto& l : lines) {
    f.billed.gross += l.gross;
    f.billed.withheld += l.withheld;
    f.billed.remaining += l.remaining;
    f.billed.backcharges += l.backcharged;
    f.billed.net += l.net;
    f.paid.gross += l.checkAmount;
    f.paid.net += l.checkAmount;
    // Check amounts count as paid whatever the status, but withheld, remaining and backcharged
    // amounts join the paid side only for an invoice with status P.
    if (l.status == 'P') {
      f.paid.withheld += l.withheld;
      f.paid.remaining += l.remaining;
      f.paid.backcharges += l.backcharged;
    }
  }
  f.close();
  return f;
}

Figures figuresOf(const CostEntry& c) { return figuresOf(c, invoiceLines(c.job, c.costCode)); }

// Gives select the sums for its completed test without building report lines. It differs from
// figuresOf: unposted invoices are ignored, and the paid side takes the full net of invoices with
// status P instead of adding up checks.
TestBalance testBalance(const CostEntry& c) {
  TestBalance b;
  b.current = c.current;
  eachInRange<APInvRecord>(
      "APInv", APInvRecord::KeyJobCostCode, 2,
      [&](APInvRecord& i) {
        i.JobID = c.job;
        i.CostCode = c.costCode;
      },
      [&](const APInvRecord& inv) {
        if (!inv.Posted) return;
        const SubFigures s = subFigures(inv, paymentsOf(inv.InvoiceID).retentionPaid);
        const Cents back = money(inv.BackCharged) + money(inv.WCSurchargeAmount);
        b.net += s.net;
        b.backcharges += back;
        if (s.status == 'P') {
          b.paidNet += s.net;
          b.paidBackcharges += back;
        }
      });
  return b;
}

// ---- the accrual -------------------------------------------------------------------------------

Accrual accrualOf(const std::string& job) {
  // Takes the cost lines of all types on the job, not just subcontracts. For example, a contract
  // of 100,000 and an estimate of 80,000 give a profit of 20,000 and a rate of 20.00 percent. With
  // 50,000 billed the margin is 10,000, and with 35,000 cost to date 5,000 is left to accrue.
  Accrual a;
  JCHeaderRecord h;
  if (fetchJob(job, h)) {
    a.contract = money(h.CurrentContract);
    a.billed = money(h.Billed);
  }
  eachInRange<JCCostRecord>("JCCost", JCCostRecord::KeyJobID, 1, [&](JCCostRecord& c) { c.JobID = job; },
                            [&](const JCCostRecord& c) {
                              a.estimate += money(c.CurrentBudget);
                              a.costToDate += money(c.CostToDate);
                            });
  a.profit = a.contract - a.estimate;
  long long rate = 0;   // in hundredths of a percent
  if (a.contract != 0) rate = (a.profit * 10000 + (a.profit >= 0 ? a.contract / 2 : -a.contract / 2)) / a.contract;
  // A job estimated at a loss gets a rate of zero, so no margin is taken off its billings; the
  // upper end is 9999.99 percent. The profit itself keeps its sign.
  rate = std::clamp(rate, 0LL, 999999LL);
  a.rate = rt::Decimal::fromScaled(rate, 2);
  const long long m = a.billed * rate;
  // The rate is in hundredths of a percent, so the product is divided by 10000. Adding or taking
  // 5000 first rounds to the nearest cent, away from zero on a half.
  a.margin = (m + (m >= 0 ? 5000 : -5000)) / 10000;
  a.toAccrue = a.billed - a.costToDate - a.margin;
  std::string billed = rt::format(rt::Decimal::fromScaled(a.billed, 2), "@n15_.2");
  billed.erase(0, billed.find_first_not_of(' '));
  a.marginCaption = "(Subtract) Billed Margin (" + rt::format(a.rate, "@n7.2") + "% x " + clip(billed) + "):";
  return a;
}

// ---- export lines ------------------------------------------------------------------------------

std::string exported(Cents c) {
  std::string t = rt::format(rt::Decimal::fromScaled(c, 2), "@n-18.2");
  // The picture pads on the left, and an export column should hold the bare figure. Text of
  // nothing but blanks is erased whole.
  t.erase(0, t.find_first_not_of(' '));
  return clip(t);
}

// Tabs separate the columns, so a tab or line break inside a value becomes a blank; otherwise it
// would shift the columns or split the row. Empty columns at the end are dropped while inner ones
// stay: A, empty, B, empty gives A, two tabs and B.
std::string exportLine(const std::vector<std::string>& columns) {
  std::string out;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out += '\t';
    for (char ch : columns[i]) out += (ch == '\t' || ch == '\n' || ch == '\r') ? ' ' : ch;
  }
  while (!out.empty() && out.back() == '\t') out.pop_back();
  return out;
}

// ---- the format form ---------------------------------------------------------------------------

std::vector<JobMatch> jobsMatching(const std::string& typed) {
  // The typed text is looked for anywhere in the job number and name joined as one line, without
  // regard to case. Blank text matches all jobs.
  const std::string t = rt::upper(clip(typed));
  std::vector<JobMatch> found;
  Local<JCHeaderRecord> j("JCHeader");
  j.acc.SetFile();
  while (j.acc.TryNext() == db::Level::Benign) {
    const std::string line = clip(j.buf.JobID.str()) + " - " + clip(j.buf.JobName.str());
    if (rt::upper(line).find(t) != std::string::npos) found.push_back({clip(j.buf.JobID.str()), line});
  }
  return found;
}

Managers managersOnFile() {
  Managers out;
  Local<PREmpRecord> e("PREmp");
  e.acc.SetFile();
  while (e.acc.TryNext() == db::Level::Benign) {
    const std::string name = clip(e.buf.Name.str()).substr(0, 30);
    // The two flags are tested separately, so an employee with both roles appears in both lists.
    if (e.buf.ProjectManager) out.projectManagers.push_back({name, e.buf.EmployeeID});
    if (e.buf.Superintendent) out.superintendents.push_back({name, e.buf.EmployeeID});
  }
  return out;
}

std::vector<std::pair<std::string, int32_t>> documentExpiries(uint32_t vendorId) {
  std::vector<std::pair<std::string, int32_t>> out;
  Local<ExpireRecord> e("Expire");
  e.buf.VendorID = vendorId;
  // The key is limited to this vendor before reading. If that fails, the list is empty, which
  // looks the same to the caller as a vendor without documents. Documents with no expiry date are
  // left out as well.
  if (e.acc.SetRange(ExpireRecord::KeyVendorID, 1) != db::Level::Benign) return out;
  while (e.acc.TryNext() == db::Level::Benign)
    if (e.buf.ExpireDate) out.push_back({clip(e.buf.Document.str()), e.buf.ExpireDate});
  return out;
}

}  // namespace twkap::subcontract_status
