// The standard aging report and its vendor-block formats: the amounts and age of an invoice, the
// report's lines, vendor and section totals, and the insurance block of a vendor.
#include "twkap/analysis/aging_rules.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "db/scan.h"

#include "twkap/analysis/aging_parts.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/pr_files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"
#include "twkap/shared/user_field_tests.h"


namespace twkap::analysis {

using parts::between;
using parts::date01;
using parts::rowOf;
using parts::trimmed;
using parts::udField;
using parts::up;

// ---- amounts and aging -----------------------------------------------------------------------------

AgingColumn agingColumn(int32_t due, int32_t today) {
  // A due date of today or later is Current, and each limit belongs to the nearer column: 30 days
  // past due is Days30, 31 days is Days60, 91 days is Over90. A due date of 0 also lands in
  // Over90.
  if (due >= today) return Current;
  if (due >= today - 30) return Days30;
  if (due >= today - 60) return Days60;
  if (due >= today - 90) return Days90;
  return Over90;
}

InvoiceAmounts amountsOf(const AgingInvoice& r, const APLimitsRecord& f, int32_t today) {
  InvoiceAmounts a;
  const Cents A = r.approved, R = r.retention, RB = r.retentionBillingsApplied, P = r.apipAmount,
              D = r.apipDiscount;
  a.gross = A - P - D - RB;
  a.retentionOpen = R - RB;
  a.aged = f.RetentionInAging ? A - P - D - RB : A - P - D - R;
  const bool expired = r.discountExpires < today;   // no expiry date counts as expired
  // The || binds tighter than the ?, so either condition alone leads to discountToBePosted: the
  // invoice has nothing open and nothing pending, or the discount has expired. Otherwise it is the
  // discount not yet taken by the payments read.
  a.availableDiscount = (a.gross == 0 && r.pendingPayments == 0) || expired ? r.discountToBePosted : r.discount - D;
  a.paid = r.payments + r.discountTaken + (f.RetentionInAging ? RB : 0);
  return a;
}

void AgingGroup::add(const AgingGroup& o) {
  grossDue += o.grossDue;
  totalPaid += o.totalPaid;
  totalDiscount += o.totalDiscount;
  totalRetainage += o.totalRetainage;
  netDue += o.netDue;
  // The comma keeps both additions inside the loop, so open and paid columns move together for all
  // five aging columns.
  for (int i = 0; i < 5; ++i) open[i] += o.open[i], paid[i] += o.paid[i];
}

// The open amount goes to the column of its age, but the paid amount goes whole to Current, since
// payments are not aged. totalPaid is summed from the payment records, while paid[] comes from the
// invoice's own payments figure, so the two can differ.
void AgingGroup::add(const AgingInvoice& r, const APLimitsRecord& f, int32_t today) {
  const InvoiceAmounts a = amountsOf(r, f, today);
  open[agingColumn(r.dueDate, today)] += a.aged;
  grossDue += a.gross;
  totalRetainage += a.retentionOpen;
  totalPaid += r.apipAmount + r.apipRetention + r.apipDiscount;
  totalDiscount += a.availableDiscount;
  // The available discount lowers the net due under SelectedCostCodes; invoiceLines takes a
  // discount off its line amount under the same limit.
  netDue += a.gross - a.retentionOpen - (f.SelectedCostCodes ? a.availableDiscount : 0);
  paid[Current] += a.paid;
}

// ---- the standard aging report ---------------------------------------------------------------------

std::string StandardVendor::totalText() const { return rt::clip(name) + " Totals:"; }

// A streamed report hands its vendors to the sink and keeps none in its sections, so the count of
// streamed vendors has to be tested first.
bool StandardReport::empty() const {
  if (vendorsStreamed) return false;
  for (const auto& s : sections)
    if (!s.vendors.empty()) return false;
  return true;
}

// "1234" gives "Ck#1234", while a word such as "WIRE" stays as it is. A number holding a colon
// gets the prefix too, and an empty number stays empty.
std::string checkText(const std::string& checkNo) {
  const std::string c = rt::clip(checkNo);
  const bool numeric = !c.empty() && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  return numeric || c.find(':') != std::string::npos ? "Ck#" + c : c;
}

std::string paidText(int32_t date, const std::string& checkNo) { return date01(date) + " " + checkText(checkNo); }

// Expects from to be no later than to. The divisions round down: 59 days is "59 days", 60 is "2
// months", 729 is "24 months" and 730 is "2 years", so one month or one year is never shown.
std::string ageText(int32_t from, int32_t to) {
  const int32_t days = to - from;
  auto unit = [](long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  if (days < 60) return unit(days, "day", "days");
  if (days < 730) return unit(days / 30, "month", "months");
  return unit(days / 365, "year", "years");
}

std::string daysText(const AgingInvoice& r, int32_t today) {
  if (r.payStatus == "P" || r.dueDate <= 0) return "";
  // said in words either way: a bare count (or a minus before it) leaves the reader to guess its side
  const std::string t = r.dueDate < today    ? "(" + ageText(r.dueDate, today) + " past due)"
                        : r.dueDate == today ? std::string("(due today)")
                                             : "(due in " + ageText(today, r.dueDate) + ")";
  // The longest month text, "(24 months past due)", is exactly 20 characters, so a longer wording
  // would lose its closing bracket here.
  return t.substr(0, 20);
}

namespace {

// The payment information of an invoice before its lines: void, hold, open or paid.
std::string firstPayInfo(const AgingInvoice& r, bool retentionOnly, std::string* voidLine) {
  // A void is told before the pay status is looked at. The voided field holds the number of the
  // other invoice: 480 on invoice 500 reads "Voids Ref #480", and 520 on it reads "Voided by Ref
  // #520". voidLine is left untouched when there is no reason.
  if (r.voided) {
    const std::string id = trimmed(rt::format((long long)r.voided, "@n_13"));
    if (!r.voidReason.empty()) *voidLine = "Reason: " + r.voidReason;
    return (r.voided < r.invoiceId ? "Voids Ref #" : "Voided by Ref #") + id;
  }
  std::string info;
  if (r.payStatus == "O" || r.payStatus == "U") {
    // When all but the retention is paid, the check that paid it is shown in place of the blank to
    // fill in. A hold then replaces either text.
    info = retentionOnly ? paidText(r.paidDate, r.checkNo) : "Open (Pay:_________)";
    if (r.hold) info = "HOLD - " + r.holdReason;
  } else if (r.payStatus == "P") {
    info = paidText(r.paidDate, r.checkNo);
  }
  return info;
}

std::string typeText(const std::string& t) {
  if (t == "R") return "Ret Pmt";
  if (t == "S") return "Sub";
  if (t == "T") return "Trade";
  return "";
}

// Adds the lines of one invoice to the vendor: one line for each check when paid invoices are
// reported, then a line for the balance unless the invoice is settled.
void invoiceLines(const APLimitsRecord& f, const AgingSelection& s, const AgingInvoice& r, int32_t today,
                  StandardVendor& v) {
  const Cents A = r.approved, R = r.retention, RB = r.retentionBillingsApplied, D = r.apipDiscount;
  // True when what is unpaid is just the retention and some of it is still unbilled: approved
  // 1000.00, payments 900.00, retention 100.00 and none billed.
  const bool retentionOnly = A - r.payments == R && R - RB != 0;
  std::string voidLine;
  const std::string first = firstPayInfo(r, retentionOnly, &voidLine);
  const std::string days = daysText(r, today);
  StandardLine base;
  base.invoiceId = r.invoiceId;
  base.invoiceNo = r.invoiceNo;
  base.job = s.multipleJobs(r.invoiceId) ? "Multiple" : r.jobId;
  base.invoiceDate = r.invoiceDate;
  base.fp = r.fpPosted;
  base.type = typeText(r.type);
  base.disputedReason = r.disputedReason;
  base.voidReason = voidLine;
  base.twoLines = (r.invoiceNo.size() > 15 && !r.jobId.empty()) || r.invoiceNo.size() > 26;
  // Every line passes through here, so the vendor's three column totals agree with the lines. They
  // are kept apart from v.group, which is summed per invoice.
  auto add = [&](StandardLine l) {
    v.amountTotal += l.amount;
    v.retentionTotal += l.retainage;
    v.discountTotal += l.discount;
    v.lines.push_back(std::move(l));
  };
  if (f.PayStatusPaid) {
    for (const CheckPayment* c : s.checksOf(r.invoiceId)) {
      StandardLine l = base;
      l.amount = c->amount;
      l.discount = c->discount;
      l.retainage = c->retention;
      l.expiry = c->discount != 0 ? "Taken" : "";
      l.duePaid = "Paid";
      l.payInfo = r.voided ? first : paidText(c->date, c->checkNo);
      add(std::move(l));
    }
  }
  // Retention billed elsewhere counts as settling: approved 1000.00 with 900.00 paid and 100.00 of
  // retention billed leaves no balance line. The test for a nonzero A lets an invoice of zero
  // still show one line. A settled invoice reported without its checks adds no line, though its
  // amounts still reach the vendor's group.
  const bool settled = r.apipAmount + D + RB == A && A != 0;
  if (settled) return;
  StandardLine l = base;
  // Retention is taken out of the amount because it has its own column on the same line.
  l.amount = A - R - r.apipAmount - D;
  l.discount = r.discount - D;
  l.retainage = R - RB;
  l.payInfo = first;
  // Selected for payment means a pending payment, or retention waiting to be posted on an invoice
  // whose status is not U. This case goes before the others, so a retention-only invoice that is
  // selected shows its pending payment and not its old check.
  const bool selected = r.pendingPayments != 0 || (r.retentionToBePosted != 0 && r.payStatus != "U");
  if (selected) {
    if (f.SelectedCostCodes) l.amount -= r.discountToBePosted;
    l.discount = r.discountToBePosted - D;
    // The sum is in cents; the scale of 2 puts the decimal point back before formatting.
    const std::string pay = trimmed(rt::format(rt::Decimal::fromScaled(r.pendingPayments + r.retentionToBePosted, 2), "@n-15_.2"));
    if (!r.voided) l.payInfo = "Selected (Pay: " + pay + ")";
    if (l.discount != 0) l.expiry = date01(r.discountExpires);
    l.duePaid = date01(r.dueDate);
  } else if (retentionOnly || r.prepaid) {
    // With only retention left, or on a prepaid invoice, the balance line shows the check already
    // written. A void keeps its own text here, as in the other two cases.
    if (!r.voided) l.payInfo = date01(r.paidDate) + " Ck#" + r.checkNo;
    if (l.discount != 0) l.expiry = "Taken";
    l.duePaid = "Paid";
  } else {
    if (f.SelectedCostCodes) l.amount -= r.discount;
    if (!r.voided) l.payInfo = r.hold ? "HOLD - " + r.holdReason : "Open (Pay:_________)";
    if (l.discount != 0) {
      // A missing expiry date gets no mark here, although amountsOf counts it as expired.
      if (r.discountExpires && r.discountExpires < today) l.expiredMark = "X";
      l.expiry = date01(r.discountExpires);
    }
    l.duePaid = date01(r.dueDate);
  }
  // A line with no amount but with retainage left gets the fixed text; a line with both at zero
  // still shows its date and age.
  if (l.amount != 0 || l.retainage == 0) l.duePaid = rt::clip(l.duePaid + " " + days);
  else l.duePaid = "Only retainage remaining";
  add(std::move(l));
}

}  // namespace

namespace {

// A job section's heading and totals caption.
StandardSection jobSection(const std::string& jobId, const AgingSelection::JobName& name) {
  // An empty job number stands for the entries without a job. The totals caption is cut to 30
  // characters for a job, while the title is left at full length.
  StandardSection sec;
  sec.byJob = true;
  sec.jobId = jobId;
  if (jobId.empty()) sec.title = "Non-Job Entries";
  else if (name.found) sec.title = "Job: " + jobId + "  " + name.name;
  else sec.title = "Job: " + jobId + "   Not Found";
  sec.totalsTitle = jobId.empty() ? "Non-Job Totals:" : ("Job: " + jobId + " Totals:").substr(0, 30);
  return sec;
}

// The fields of an invoice the vendor-block formats choose and sum by: those every run needs, and
// those only a limit of the format tests (invoiceChosen reads each only under its limit; the voids
// are never omitted by these formats).
std::vector<std::string> blockFields(const APLimitsRecord& f, bool byPaidDate) {
  // A test or figure added to the invoice pass in vendorBlocks needs its field listed here, under
  // the same limit that makes it read.
  std::vector<std::string> out = {"InvoiceID", "VendorID", "JobID", "PayStatusFlag", "Posted", "DueDate",
                                  "PendingPayments", "RetentionToBePosted", "ApprovedAmount", "Discount",
                                  "DiscountExpires", "DiscountToBePosted", "Payments", "Retention",
                                  "RetentionBillingsApplied"};
  if (f.DuplicateNumber == 1 || f.DuplicateNumber == 2) out.push_back("APAccount");
  if (f.SelectedRef) out.push_back("CheckNo");
  if (f.SelectedFP == 1) out.push_back("FPPosted");
  if (f.PayStatusUnposted) out.push_back("HoldPayment");
  if (f.SelectedDates) out.push_back("InvoiceDate");
  const std::string type = parts::up(f.InvoiceType.str());
  if (type == "T" || type == "S") out.push_back("Type");
  // Without the paid date limit the discount taken is summed from the payments, so the invoice's
  // own field is not needed.
  if (byPaidDate) out.push_back("DiscountTaken");
  return out;
}
const std::vector<std::string> kBlockPaymentFields = {"InvoiceID", "Posted", "PaidDate", "AmountPaid",
                                                      "RetentionPaid", "DiscountTaken"};

// The summary and totals formats: one pass over the invoices (only the fields above) beside their
// payments in invoice order, each chosen invoice added to its vendor's figures (by job section when
// the format separates by job); what is kept is a vendor's figures, never an invoice.
StandardReport vendorBlocks(const APLimitsRecord& f, const SelectionContext& c, const StandardSink& sink) {
  const PickedLists picked = readPicked(f.LimitID);
  const bool byPaidDate = f.SelectedDates && up(f.DateLimitType.str()) == "P";
  const bool numeric = up(f.CostCodeTo.str()) == "N";
  bool openStatus = f.PayStatusOpen || f.PayStatusReady, paidStatus = f.PayStatusPaid != 0;
  Local<APInvRecord> inv("APInv");
  Local<APInvPmtRecord> pmt("APInvPmt");
  Local<APVendorRecord> ven("APVendor");
  Local<JCManagerRecord> mgr("JCManager");
  Local<JCHeaderRecord> job("JCHeader");
  // References into this map stay good when it grows, so a vendor returned by vendorOf can be held
  // while others are looked up.
  std::unordered_map<uint32_t, APVendorRecord> vendors;
  // The vendors the format may report, read in one pass (only the fields the formats test and
  // print), rather than one keyed read each: a company's vendors cost the same at any number of
  // invoices.  A vendor not read here (one the invoices name but the vendor file lacks) is looked
  // up below and kept blank.
  {
    std::vector<std::string> fields = {"VendorName", "Phone", "Contact", "Type", "Active"};
    if (c.vendorTests)
      for (int n = 1; n <= 15; ++n) fields.push_back("UD" + std::to_string(n));
    ven.buf.clear();
    const db::Level vendorRead = db::ScanFields(ven.acc, APVendorRecord::KeyVendorID, 0, fields, [&] {
      const uint32_t id = ven.buf.VendorID;
      // Vendors come in number order, so one below the range is passed over and one above it ends
      // the read: with 100 to 200, number 50 goes on and 201 stops.
      if (f.SelectedVendors == 1 && (id < f.VendorFrom || id > f.VendorTo)) return id < f.VendorFrom;
      if (f.SelectedVendors == 2 && !picked.vendors.count(id)) return true;
      vendors.emplace(id, ven.buf.rec());
      return true;
    });
    (void)vendorRead;   // a failed read is reported by the store; the vendors missed are read one by one
  }
  auto vendorOf = [&](uint32_t id) -> const APVendorRecord& {
    auto it = vendors.find(id);
    if (it != vendors.end()) return it->second;
    ven.buf.clear();
    ven.buf.VendorID = id;
    if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      // The failed lookup may leave the buffer changed, so it is blanked again. The blank record
      // with its number is stored too, which spares a second lookup for the same vendor.
      ven.buf.clear();
      ven.buf.VendorID = id;
    }
    return vendors.emplace(id, ven.buf.rec()).first->second;
  };
  std::map<std::string, bool> jobOk;   // managed and passing the job tests
  // The answer for a job is kept, so its manager and job records are read once however many
  // invoices name it. Entries without a job pass the manager test unread.
  auto jobPasses = [&](const std::string& jobId) {
    auto it = jobOk.find(jobId);
    if (it != jobOk.end()) return it->second;
    bool ok = true;
    if (c.jobManager && !jobId.empty()) {
      mgr.buf.clear();
      mgr.buf.JobID = jobId;
      mgr.buf.EmployeeID = c.jobManager;
      ok = mgr.acc.TryFetch(JCManagerRecord::KeyJobEmployee) == db::Level::Benign;
    }
    if (ok && c.jobTests) {
      job.buf.clear();
      job.buf.JobID = jobId;
      // An empty or unknown job is tested as a blank record, so the result depends on how each
      // test treats blank fields.
      if (jobId.empty() || job.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) job.buf.clear();
      ok = passesUserFieldTests(picked.jobTests, [&](int n) { return udField(job.buf, n); });
    }
    return jobOk.emplace(jobId, ok).first->second;
  };
  struct Figures {
    AgingGroup group;
    Cents selected = 0;
  };
  std::map<std::pair<std::string, uint32_t>, Figures> figures;   // (job section, vendor)

  // the payments, read along with the invoices (both in invoice number order)
  pmt.buf.clear();
  // Puts the payment cursor on the first payment. From here it only moves forward: for each
  // invoice, payments of lower numbers are passed over and those of the same number summed. The
  // method holds only while both files are read in invoice number order.
  bool payHave = pmt.acc.Set(APInvPmtRecord::KeyInvoicePosted) == db::Level::Benign &&
                 pmt.acc.TryNext() == db::Level::Benign;
  APLimitsRecord withVoids = f;
  // The changed copy goes to invoiceChosen alone, so that voids are kept; the figures are still
  // worked out under f.
  withVoids.PayStatusAsOf = 0;
  inv.buf.clear();
  const db::Level read = db::ScanFields(inv.acc, APInvRecord::KeyInvoiceID, 0, blockFields(f, byPaidDate), [&] {
    const APInvRecord& i = inv.buf;
    AgingInvoice r;
    r.invoiceId = i.InvoiceID;
    while (payHave && pmt.buf.InvoiceID < i.InvoiceID) payHave = pmt.acc.TryNext() == db::Level::Benign;
    bool paidInRange = false;
    for (; payHave && pmt.buf.InvoiceID == i.InvoiceID; payHave = pmt.acc.TryNext() == db::Level::Benign) {
      const APInvPmtRecord& p = pmt.buf;
      // continue still runs the loop's step, so a payment passed over does not hold up the cursor.
      if (p.Posted != 1) continue;
      if (byPaidDate && (p.PaidDate < f.DateFrom || p.PaidDate > f.DateTo)) continue;
      paidInRange = true;
      r.apipAmount += cents(p.AmountPaid);
      r.apipRetention += cents(p.RetentionPaid);
      r.apipDiscount += cents(p.DiscountTaken);
    }
    const std::string status = rt::clip(i.PayStatusFlag.str());   // as the pay status key holds it
    // Returning true means go on to the next invoice; each test from here on drops the invoice
    // that way before anything is added.
    if (!((openStatus && (status == "O" || status == "U")) || (paidStatus && status == "P"))) return true;
    if (f.SelectedVendors == 2 && !picked.vendors.count(i.VendorID)) return true;
    const APVendorRecord& v = vendorOf(i.VendorID);
    // Under DuplicateAmount a vendor must have Active equal to 1, so one known only by a blank
    // record is dropped.
    if (f.DuplicateAmount && v.Active != 1) return true;
    if (!invoiceChosen(withVoids, picked, i, v, c.today)) return true;
    // Under a paid date limit an invoice needs at least one posted payment inside the dates,
    // whatever its other fields say.
    if (byPaidDate && !paidInRange) return true;
    const std::string jobId = rt::clip(i.JobID.str());
    if (!jobPasses(jobId)) return true;
    if (c.vendorTests && !passesUserFieldTests(picked.vendorTests, [&](int n) { return udField(v, n); })) return true;
    // only what the figures are made of: no texts
    AgingInvoice& row = r;
    row.payStatus = status;
    row.dueDate = i.DueDate;
    row.discountExpires = i.DiscountExpires;
    row.approved = cents(i.ApprovedAmount);
    row.pendingPayments = cents(i.PendingPayments);
    row.discountToBePosted = cents(i.DiscountToBePosted);
    row.payments = cents(i.Payments);
    row.retention = cents(i.Retention);
    row.discount = cents(i.Discount);
    // Under the paid date limit apipDiscount covers just the payments inside the dates, so the
    // invoice's full discount taken is used; otherwise all posted payments were summed and the two
    // sources stand for the same thing.
    row.discountTaken = byPaidDate ? cents(i.DiscountTaken) : row.apipDiscount;
    row.retentionBillingsApplied = cents(i.RetentionBillingsApplied);
    row.retentionToBePosted = cents(i.RetentionToBePosted);
    // Without job sections the key's job is empty for every invoice, which joins a vendor's jobs
    // into one block. A new key starts with zero figures.
    Figures& fig = figures[{f.SeparateByJob ? jobId : std::string(), i.VendorID}];
    fig.group.add(row, f, c.today);
    fig.selected += row.pendingPayments + (row.payStatus != "U" ? row.retentionToBePosted : 0);
    return true;
  });
  (void)read;   // a failed read is reported by the store; what was read is printed

  // report order: job section, then vendor name (unless by number), then vendor number
  struct Place {
    std::string jobId, sortName;
    uint32_t vendorId;
    const Figures* fig;
  };
  std::vector<Place> places;
  places.reserve(figures.size());
  // Each place points into figures, which must not be changed or destroyed until the places have
  // been printed.
  for (const auto& [key, fig] : figures)
    places.push_back({key.first, numeric ? std::string() : up(vendorOf(key.second).VendorName.str()), key.second, &fig});
  // Empty job numbers sort first, so the non-job section leads. By number, all sort names are
  // empty and the vendor number decides; by name, it settles vendors of the same name.
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.jobId, a.sortName, a.vendorId) < std::tie(b.jobId, b.sortName, b.vendorId);
  });
  StandardReport out;
  StandardSection* current = nullptr;
  size_t done = 0;
  for (const Place& p : places) {
    if (!current || current->jobId != p.jobId) {
      // The old section has to be closed before the new one is added, since adding may move the
      // sections in memory and leave current pointing at nothing. It is set again straight after.
      if (current && sink.sectionEnd) sink.sectionEnd(*current);
      if (f.SeparateByJob) {
        AgingSelection::JobName name;
        if (!p.jobId.empty()) {
          job.buf.clear();
          job.buf.JobID = p.jobId;
          name.found = job.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign;
          if (name.found) name.name = rt::clip(job.buf.JobName.str());
        }
        out.sections.push_back(jobSection(p.jobId, name));
      } else {
        out.sections.emplace_back();
      }
      current = &out.sections.back();
      if (sink.sectionStart) sink.sectionStart(*current);
    }
    StandardVendor v;
    const APVendorRecord& rec = vendorOf(p.vendorId);
    // A blank invoice is joined with the vendor just to get the name and phone texts made the same
    // way as for an invoice row.
    const AgingInvoice names = rowOf(APInvRecord{}, rec);
    v.vendorId = p.vendorId;
    v.name = "(" + std::to_string(p.vendorId) + ") " + names.plainName;
    v.plainName = names.plainName;
    v.phone = names.phone;
    v.phoneContact = names.phoneContact;
    v.group = p.fig->group;
    v.selected = p.fig->selected;
    current->totals.add(v.group);
    out.totals.add(v.group);
    out.selected += v.selected;
    ++out.vendorsStreamed;
    // No invoices are kept in this pass, so the sink gets an empty selection. The vendor is gone
    // after this turn of the loop; a sink must copy what it wants to keep.
    if (sink.vendor) sink.vendor(*current, v, AgingSelection{});
    if (c.progress) c.progress(++done, places.size());
  }
  if (current && sink.sectionEnd) sink.sectionEnd(*current);
  // A report without job sections has one section even when nothing was chosen, so its zero totals
  // have a place. The sink is not called for it.
  if (out.sections.empty() && !f.SeparateByJob) out.sections.emplace_back();
  return out;
}

}  // namespace

// Rows must come grouped by vendor: a new block starts whenever the vendor number differs from the
// last row taken, so vendors 5, 5, 7, 5 would give three blocks, with 5 split in two.
StandardReport buildStandard(const APLimitsRecord& f, const AgingSelection& s, int32_t today, bool withLines) {
  StandardReport out;
  auto build = [&](StandardSection& sec, const std::function<bool(const AgingInvoice&)>& in) {
    StandardVendor* v = nullptr;
    for (const AgingInvoice& r : s.rows) {
      if (!in(r)) continue;
      if (!v || v->vendorId != r.vendorId) {
        sec.vendors.push_back({});
        v = &sec.vendors.back();
        v->vendorId = r.vendorId;
        v->name = r.vendorName;
        v->plainName = r.plainName;
        v->phone = r.phone;
        v->phoneContact = r.phoneContact;
      }
      v->group.add(r, f, today);
      if (withLines) invoiceLines(f, s, r, today, *v);
      v->selected += r.pendingPayments + (r.payStatus != "U" ? r.retentionToBePosted : 0);
    }
    // Totals are taken once the vendors are complete; adding them inside the row loop would count
    // unfinished groups.
    for (const auto& vend : sec.vendors) {
      sec.totals.add(vend.group);
      out.totals.add(vend.group);
      out.selected += vend.selected;
    }
  };
  if (!f.SeparateByJob) {
    StandardSection sec;
    build(sec, [](const AgingInvoice&) { return true; });
    out.sections.push_back(std::move(sec));
    return out;
  }
  // Sections follow the order of jobNames, and a row whose job is not in it reaches no section or
  // total.
  for (const auto& [jobId, name] : s.jobNames) {
    StandardSection sec = jobSection(jobId, name);
    // A plain copy is made because a lambda could not capture a structured binding before C++20.
    const std::string id = jobId;
    build(sec, [&id](const AgingInvoice& r) { return r.jobId == id; });
    if (!sec.vendors.empty()) out.sections.push_back(std::move(sec));
  }
  return out;
}

StandardReport streamStandard(const APLimitsRecord& f, const SelectionContext& c, bool withLines,
                              const StandardSink& sink) {
  // The quick pass is taken when neither invoice lines nor rows are wanted, since it keeps figures
  // per vendor and has no invoices to hand on.
  if (c.vendorBlocks && !withLines && !sink.rows) return vendorBlocks(f, c, sink);
  StandardReport out;
  StandardSection* current = nullptr;
  // Each block is built as a small report of its own and its vendors are then folded into the
  // running one, so memory holds one block's invoices at a time on this side.
  streamAging(f, c, [&](AgingSelection& block) {
    StandardReport part = buildStandard(f, block, c.today, withLines);
    for (StandardSection& sec : part.sections)
      for (const StandardVendor& v : sec.vendors) {
        // A job that goes on into the next block keeps its open section. This needs blocks to
        // arrive in section order; a job coming back later would get a second section.
        if (!current || current->jobId != sec.jobId || current->byJob != sec.byJob) {
          if (current && sink.sectionEnd) sink.sectionEnd(*current);
          StandardSection next = sec;
          next.vendors.clear();
          // The copied heading carries the part's totals, which must be cleared because each
          // vendor is added again below; left in, they would count twice.
          next.totals = {};
          out.sections.push_back(std::move(next));
          current = &out.sections.back();
          if (sink.sectionStart) sink.sectionStart(*current);
        }
        current->totals.add(v.group);
        out.totals.add(v.group);
        out.selected += v.selected;
        ++out.vendorsStreamed;
        if (sink.vendor) sink.vendor(*current, v, block);
      }
    return true;
  });
  if (current && sink.sectionEnd) sink.sectionEnd(*current);
  if (out.sections.empty() && !f.SeparateByJob) out.sections.emplace_back();
  return out;
}

// ---- insurance block of a vendor -------------------------------------------------------------------

std::string complianceText(const std::string& code) {
  const std::string c = up(code);
  if (c == "C") return "Compliant";
  if (c == "M") return "Compliant with minor deficiencies";
  if (c == "W") return "Compliant with waiver(s) applied";
  if (c == "N") return "Non compliant";
  return "";
}

// Gives the four policies held in the vendor record, in fixed order, followed by the certificates
// in the Expire file. A policy whose file flag is off is left out, even if its other fields are
// filled.
std::vector<InsuranceLine> insuranceOf(const APVendorRecord& v) {
  std::vector<InsuranceLine> out;
  auto add = [&](bool on, const char* type, const auto& carrier, const auto& policy, int32_t expires,
                 const auto& coverage, const auto& surcharge, const auto& compliance) {
    if (!on) return;
    InsuranceLine l;
    l.type = type;
    l.carrier = rt::clip(carrier.str());
    l.policy = rt::clip(policy.str());
    l.expires = expires;
    l.coverage = cents(coverage);
    l.surcharge = cents(surcharge);
    l.compliance = complianceText(compliance.str());
    out.push_back(std::move(l));
  };
  add(v.LiabFile, "General Liability", v.LiabCarrier, v.LiabPolicy, v.LiabExpire, v.LiabCoverage, v.LiabSurcharge,
      v.LiabCompliance);
  add(v.AutoFile, "Auto", v.AutoCarrier, v.AutoPolicy, v.AutoExpire, v.AutoCoverage, v.AutoSurcharge, v.AutoCompliance);
  add(v.ExLiabFile, "Excess Liability", v.ExLiabCarrier, v.ExLiabPolicy, v.ExLiabExpire, v.ExLiabCoverage,
      v.ExLiabSurcharge, v.ExLiabCompliance);
  add(v.WCompFile, "Workers Compensation", v.WCompCarrier, v.WCompPolicy, v.WCompExpire, v.WCompCoverage,
      v.WCompSurcharge, v.WCompCompliance);
  Local<ExpireRecord> e("Expire");
  // The vendor number must be in the buffer before the range is set, as the range is taken from
  // it. If the range cannot be set, the result is just the vendor record's own policies.
  e.buf.VendorID = v.VendorID;
  if (e.acc.SetRange(ExpireRecord::KeyVendorID, 1) == db::Level::Benign)
    while (e.acc.TryNext() == db::Level::Benign) {
      // Other documents tracked for the vendor are passed over; the document's name serves as the
      // insurance type.
      if (!e.buf.Certificate) continue;
      InsuranceLine l;
      l.type = rt::clip(e.buf.Document.str());
      l.carrier = rt::clip(e.buf.Carrier.str());
      l.policy = rt::clip(e.buf.PolicyNumber.str());
      l.expires = e.buf.ExpireDate;
      l.coverage = cents(e.buf.Coverage);
      l.surcharge = cents(e.buf.Surcharge);
      l.compliance = complianceText(e.buf.Compliance.str());
      out.push_back(std::move(l));
    }
  return out;
}

}  // namespace twkap::analysis
