/*
 * Lists the payments made out jointly to a co-payee, grouped by co-payee, and words the limits for
 * the footer. streamCoPayees first gathers the co-payees that have a payment and puts them in
 * report order, then reads each one's payments, looks up the invoice paid, applies the tests and
 * hands the surviving rows to the sink one co-payee at a time. collectCoPayees uses the same
 * stream to build a single list. Both the selection and coPayeeLimitLines load the picked lists by
 * the format's LimitID.
 */
#include "twkap/analysis/copayee_rules.h"

#include <algorithm>

#include "rt/picture.h"
#include "twkap/analysis/aging_parts.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"

namespace twkap::analysis {

namespace {

using parts::between;
using parts::udField;
using parts::up;
// The tests of the invoice a co-payee payment paid.
bool chosen(const APLimitsRecord& f, const PickedLists& p, const APInvRecord& inv, const APInvPmtRecord& pay) {
  // Each limit can only reject, and a limit that is not switched on tests nothing. The period is
  // that of the invoice's posting, not of the payment.
  if (f.SelectedFP == 1) {
    const long long fp = inv.FPPosted;
    if (fp < (long long)f.FPFrom.value().scaledTo(0) || fp > (long long)f.FPTo.value().scaledTo(0)) return false;
  }
  if (f.SelectedVendors == 2 && !p.vendors.count(inv.VendorID)) return false;
  const std::string job = up(inv.JobID.str());
  const std::string jobKind = up(f.JobNonJob.str());
  // The job range and list apply only to invoices that carry a job. One without a job passes them
  // and is refused only when the format asks for job invoices.
  if (!job.empty()) {
    if (jobKind == "N") return false;
    if (f.SelectedJobs == 1 && !between(job, f.JobFrom.str(), f.JobTo.str())) return false;
    if (f.SelectedJobs == 2 && !p.jobs.count(job)) return false;
  } else if (jobKind == "J") {
    return false;
  }
  // With PayStatusUnposted set, only invoices on hold pass.
  if (f.PayStatusUnposted && !inv.HoldPayment) return false;
  const std::string type = up(f.InvoiceType.str());
  if (type == "T" && up(inv.Type.str()) != "T") return false;
  // "S" refuses type T and lets every other type through.
  if (type == "S" && up(inv.Type.str()) == "T") return false;
  if (f.SelectedRef && !between(up(inv.CheckNo.str()), f.NameFrom.str(), f.NameTo.str())) return false;
  if (f.SelectedDates == 1) {
    const std::string kind = up(f.DateLimitType.str());
    if (kind == "I" && (inv.InvoiceDate < f.DateFrom || inv.InvoiceDate > f.DateTo)) return false;
    // The paid date belongs to the payment, so two payments of one invoice can fare differently. A
    // DateLimitType other than "I" or "P" tests no date.
    if (kind == "P" && (pay.PaidDate < f.DateFrom || pay.PaidDate > f.DateTo)) return false;
  }
  // the range and the list test the same account: the invoice's payables account
  const std::string account = up(inv.APAccount.str());
  if (f.DuplicateNumber == 1 && !between(account, f.LienCPFilename.str(), f.LienUPFilename.str())) return false;
  if (f.DuplicateNumber == 2 && !p.accounts.count(account)) return false;
  return true;
}

std::string number(long long n) { return std::to_string(n); }

std::string periodLabel(long long period) {
  Local<GLFiscalRecord> g("GLFiscal");
  g.buf.FiscalPeriod = rt::Decimal(period);
  return g.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign ? rt::clip(g.buf.Description.str()) : "";
}

// A list line of at most 100 characters: cut at a blank from position 90 on, with "...".
std::string listLine(std::string line) {
  if (line.size() < 100) return line;
  // Searching from index 89 finds the first blank in the last stretch: one at 93 gives 93
  // characters plus the dots. If the first blank found lies at 100 or beyond, the line is cut flat
  // at 100 without dots.
  const size_t blank = line.find(' ', 89);
  if (blank != std::string::npos && blank < 100) return line.substr(0, blank) + "...";
  return line.substr(0, 100);
}

}  // namespace

void streamCoPayees(const APLimitsRecord& f, const CoPayeeContext& c, const CoPayeeSink& each) {
  const PickedLists picked = readPicked(f.LimitID);
  Local<APVendorRecord> ven("APVendor");
  Local<APVendorRecord> own("APVendor");
  Local<APInvPmtRecord> pmt("APInvPmt");
  Local<APInvRecord> inv("APInv");
  Local<JCManagerRecord> mgr("JCManager");
  Local<JCHeaderRecord> job("JCHeader");
  // The co-payees to read: the format's vendors with at least one payment made out to them, by
  // number or by name (their numbers and names only).
  struct CoPayee {
    std::string sortName;
    uint32_t id = 0;
    std::string name, phone;
  };
  std::vector<CoPayee> coPayees;
  if (f.SelectedVendors == 1) {
    ven.buf.VendorID = f.VendorFrom;
    // If the file cannot be positioned the function ends without calling the sink.
    if (ven.acc.SetFrom(APVendorRecord::KeyVendorID) != db::Level::Benign) return;
  } else if (ven.acc.Set(APVendorRecord::KeyVendorID) != db::Level::Benign) {
    return;
  }
  while (ven.acc.TryNext() == db::Level::Benign) {
    const APVendorRecord& co = ven.buf;
    // Vendors are read by number from VendorFrom, so the first one past VendorTo ends the reading.
    if (f.SelectedVendors == 1 && co.VendorID > f.VendorTo) break;
    if (f.DuplicateAmount && co.Active != 1) continue;
    pmt.buf.clear();
    pmt.buf.CoPayee = co.VendorID;
    if (pmt.acc.SetRange(APInvPmtRecord::KeyCoPayee, 1) != db::Level::Benign) continue;
    // One payment is enough to list the vendor. Whether any of its payments passes the tests is
    // settled in the second pass, so a listed co-payee may still yield no rows.
    if (pmt.acc.TryNext() != db::Level::Benign) continue;
    coPayees.push_back({up(co.VendorName.str()), co.VendorID, rt::clip(co.VendorName.str()),
                        rt::clip(co.Phone.str()).substr(0, 14)});
  }
  // With "N" the list keeps the number order it was read in. By name, the number decides between
  // equal names so that the order is fixed.
  if (up(f.CostCodeTo.str()) != "N")
    std::stable_sort(coPayees.begin(), coPayees.end(), [](const CoPayee& a, const CoPayee& b) {
      if (a.sortName != b.sortName) return a.sortName < b.sortName;
      return a.id < b.id;
    });

  std::vector<CoPayeeRow> rows;
  for (size_t n = 0; n < coPayees.size(); ++n) {
    const CoPayee& co = coPayees[n];
    rows.clear();
    pmt.buf.clear();
    pmt.buf.CoPayee = co.id;
    if (pmt.acc.SetRange(APInvPmtRecord::KeyCoPayee, 1) != db::Level::Benign) continue;
    while (pmt.acc.TryNext() == db::Level::Benign) {
      // A reference into the payment buffer, not a copy. The lookups in this loop use their own
      // accessors, since moving pmt would change the payment in hand and lose the place in the
      // range.
      const APInvPmtRecord& p = pmt.buf;
      inv.buf.clear();
      inv.buf.InvoiceID = p.InvoiceID;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
      const APInvRecord& i = inv.buf;
      if (!chosen(f, picked, i, p)) continue;
      const std::string jobId = rt::clip(i.JobID.str());
      // With a manager given, the invoice's job needs a JCManager record for that employee.
      // Invoices without a job are not held to this.
      if (c.jobManager && !jobId.empty()) {
        mgr.buf.clear();
        mgr.buf.JobID = jobId;
        mgr.buf.EmployeeID = c.jobManager;
        if (mgr.acc.TryFetch(JCManagerRecord::KeyJobEmployee) != db::Level::Benign) continue;
      }
      own.buf.clear();
      own.buf.VendorID = i.VendorID;
      if (own.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
        // The buffer still holds the vendor of an earlier payment, so it is cleared: the row then
        // shows the number with a blank name, and the vendor tests see blank fields.
        own.buf.clear();
        own.buf.VendorID = i.VendorID;
      }
      // the user-defined tests: the invoice's own vendor and the invoice's job
      if (c.vendorTests && !passesUserFieldTests(picked.vendorTests, [&](int k) { return udField(own.buf, k); })) continue;
      if (c.jobTests) {
        job.buf.clear();
        job.buf.JobID = jobId;
        // A blank or unknown job is tested with blank fields, not with those of the job fetched
        // before.
        if (jobId.empty() || job.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) job.buf.clear();
        if (!passesUserFieldTests(picked.jobTests, [&](int k) { return udField(job.buf, k); })) continue;
      }
      CoPayeeRow r;
      r.coPayee = co.id;
      r.name = co.name;
      r.sortName = co.sortName;
      r.phone = co.phone;
      r.invoiceNo = rt::clip(i.InvoiceNo.str());
      r.invoiceDate = i.InvoiceDate;
      r.checkNo = rt::clip(p.CheckNo.str());
      r.checkDate = p.PaidDate;
      // The amount is everything this payment paid: 500.00 plus 50.00 of retention shows as
      // 550.00. A discount is not part of it.
      r.amount = cents(p.AmountPaid) + cents(p.RetentionPaid);
      r.originalVendor = "(" + std::to_string(i.VendorID) + ") " + rt::clip(own.buf.VendorName.str());
      r.jobId = rt::clip(p.JobID.str());
      rows.push_back(std::move(r));
    }
    // A sink that returns false stops the whole run. It must copy the rows it wants to keep,
    // because the vector is reused for the next co-payee. Co-payees without rows are not reported,
    // so the position can jump and need not reach the total.
    if (!rows.empty() && !each(rows, n + 1, coPayees.size())) return;
  }
}

std::vector<CoPayeeRow> collectCoPayees(const APLimitsRecord& f, const CoPayeeContext& c) {
  std::vector<CoPayeeRow> out;
  streamCoPayees(f, c, [&](const std::vector<CoPayeeRow>& rows, size_t, size_t) {
    out.insert(out.end(), rows.begin(), rows.end());
    // Returning true keeps the stream going to its end; the position and total are not needed
    // here.
    return true;
  });
  return out;
}

std::vector<std::string> coPayeeLimitLines(const APLimitsRecord& f, const std::string& managerName) {
  std::vector<std::string> out;
  out.push_back("Report Title: " + rt::clip(f.ReportTitle.str()));
  if (f.SelectedFP == 1) {
    const long long from = (long long)f.FPFrom.value().scaledTo(0), to = (long long)f.FPTo.value().scaledTo(0);
    // Equal limits are told as one period. A period not on file still shows its number, with
    // nothing after the bracket.
    if (from == to) out.push_back("Fiscal Period (" + number(from) + ")" + periodLabel(from));
    else
      out.push_back("Fiscal Periods from (" + number(from) + ")" + periodLabel(from) + " to (" + number(to) + ")" +
                    periodLabel(to));
  }
  const PickedLists p = readPicked(f.LimitID);
  if (f.SelectedVendors == 1) out.push_back("Vendors from " + number(f.VendorFrom) + " to " + number(f.VendorTo));
  if (f.SelectedVendors == 2) {
    std::string line = "Vendors:";
    for (uint32_t v : p.vendors) line += " " + number(v);
    out.push_back(listLine(line));
  }
  if (f.DuplicateAmount) out.push_back("Active Vendors Only");
  if (f.SelectedJobs == 1) out.push_back("Jobs from " + rt::clip(f.JobFrom.str()) + " to " + rt::clip(f.JobTo.str()));
  if (f.SelectedJobs == 2) {
    std::string line = "Jobs:";
    for (const auto& j : p.jobs) line += " " + j;
    out.push_back(listLine(line));
  }
  if (f.SelectedRef) out.push_back("Reference Numbers from " + rt::clip(f.NameFrom.str()) + " to " + rt::clip(f.NameTo.str()));
  const std::string type = up(f.InvoiceType.str());
  if (type == "T") out.push_back("Subcontractor invoices are excluded");
  if (type == "S") out.push_back("Trade invoices are excluded");
  const std::string jobKind = up(f.JobNonJob.str());
  if (jobKind == "J") out.push_back("Job invoices only");
  if (jobKind == "N") out.push_back("Non-Job invoices only");
  if (f.SelectedDates == 1) {
    const std::string kind = up(f.DateLimitType.str());
    const std::string range = rt::clip(rt::format((long long)f.DateFrom, "@d01")) + " to " +
                              rt::clip(rt::format((long long)f.DateTo, "@d01"));
    if (kind == "I") out.push_back("Invoice Dates: " + range);
    if (kind == "P") out.push_back("Paid Dates: " + range);
  }
  // The name only words this line; the filtering by manager goes by CoPayeeContext.jobManager in
  // streamCoPayees.
  if (!managerName.empty()) out.push_back("Jobs managed by " + managerName + " only");
  // This last cut holds all lines to 100 characters, including long titles and list lines that
  // were cut at a late blank: one cut at 98 is 101 long with its dots.
  for (auto& l : out) l = l.substr(0, 100);
  return out;
}

}  // namespace twkap::analysis
