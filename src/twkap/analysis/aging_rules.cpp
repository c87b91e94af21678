/*
 * Settles a saved format's dates and mode, decides from it whether an invoice is reported, words
 * its limits for the footer and flattens a chosen invoice into a report row. The date preset and
 * the company's mode have to be settled first, because the choice and the footer read the format's
 * fields as they stand. The selection finds vendors through the reads kept here, tests each
 * invoice together with its vendor, then builds a row from those that pass. The choice, the footer
 * and the row work on records already read.
 */
#include "twkap/analysis/aging_rules.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"

#include <set>
#include <unordered_map>

#include "twkap/analysis/aging_parts.h"
#include "twkap/analysis/aging_reads.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/globals.h"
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

AgingModule& Aging() {
  // Held per thread: a jobManager set on one thread is still 0 on another, so a run moved to a
  // worker thread needs the value passed to it.
  static thread_local AgingModule m;
  return m;
}

uint32_t managedJobsEmployee(const std::string& userId, bool* forceMessage) {
  // The qualified name reaches the function of the enclosing namespace; unqualified, the call
  // would find this one again and recurse without end.
  const uint32_t id = twkap::managedJobsEmployee(userId, forceMessage);
  // the report's footer names the employee from the file's buffer
  PRE.clear();
  // An id of 0 and a failed fetch both leave the buffer blank, so the footer cannot name an
  // employee left from an earlier run. After a failed fetch the id is still answered.
  if (id) {
    PRE.EmployeeID = id;
    if (Access_PREmp.TryFetch(PREmpRecord::KeyEmployeeID) != db::Level::Benign) PRE.clear();
  }
  return id;
}

// ---- the saved format ----------------------------------------------------------------------------

bool applyDuePreset(APLimitsRecord& f, int32_t today) {
  if (rt::upper(rt::clip(f.DateLimitType.str())) != "D") return false;
  const std::string preset = rt::clip(f.LabelFormat.str());
  int32_t from = f.DateFrom, to = f.DateTo;
  // With today at 1000, "1-30" gives 970 to 999, "31-60" gives 940 to 969 and "121+" ends at 879:
  // the windows meet without sharing a day, and an invoice due today is in none. invoiceChosen
  // works out the same windows by itself, so the two must change together. A preset not listed,
  // such as "User", keeps the stored dates.
  if (preset == "1-30") from = today - 30, to = today - 1;
  else if (preset == "31-60") from = today - 60, to = today - 31;
  else if (preset == "61-90") from = today - 90, to = today - 61;
  else if (preset == "91-120") from = today - 120, to = today - 91;
  else if (preset == "121+") from = 0, to = today - 121;
  // Unchanged dates answer false, which spares applyAndSaveDuePreset a second write on the same
  // day.
  if (from == f.DateFrom && to == f.DateTo) return false;
  f.DateFrom = from;
  f.DateTo = to;
  return true;
}

bool applyAndSaveDuePreset(APLimitsRecord& f, int32_t today, std::string* error) {
  if (!applyDuePreset(f, today)) return true;
  Local<APLimitsRecord> l("APLimits");
  l.buf.LimitID = f.LimitID;
  // The stored record is fetched again inside the work unit and just its two dates are changed.
  // Other differences between f and the file, such as the values agingFormatAsOffered puts in, are
  // therefore not written back.
  WorkUnit unit({l.acc});
  if (!unit.ok() || l.acc.TryFetch(APLimitsRecord::KeyLimitID) != db::Level::Benign) {
    if (error) *error = errorTail(" Saving APLimits");
    return false;
  }
  l.buf.DateFrom = f.DateFrom;
  l.buf.DateTo = f.DateTo;
  if (l.acc.TryUpdate() != db::Level::Benign || !unit.commit()) {
    if (error) *error = errorTail(" Saving APLimits");
    return false;
  }
  return true;
}

APLimitsRecord agingFormatAsOffered(const APLimitsRecord& stored) {
  APLimitsRecord f = stored;
  if (!GENERIC) return f;
  // "B" is none of the letters invoiceChosen tests for (N or J, T or S, V or S), so these three
  // limits refuse nothing. A stored "J" left here would drop the invoices without a job.
  f.JobNonJob = f.InvoiceType = f.PrintOrder = "B";
  f.SelectedJobs = 0;
  f.SeparateByJob = f.RetentionInAging = 0;
  return f;
}

PickedLists readPicked(uint32_t limitId) {
  PickedLists p;
  const bool jobs = !GENERIC;
  Local<LimListRecord> l("LimList");
  l.buf.LimitFile = "APLimits";
  l.buf.LimitID = limitId;
  // The range fixes the file name and the limit id, so another format's entries are not met. If it
  // fails the lists stay empty, and a limit set to picked values then matches no invoice.
  if (l.acc.SetRange(LimListRecord::KeyLimit, 2) != db::Level::Benign) return p;
  while (l.acc.TryNext() == db::Level::Benign) {
    const std::string type = rt::clip(l.buf.LimitType.str());
    // Jobs and accounts pass through the same up() that invoiceChosen applies to the invoice's
    // values; changing one side alone would break the matches. Entry types not named here are
    // passed over.
    if (type == "VendorID") p.vendors.insert(l.buf.NumericValue);
    else if (type == "JobID" && jobs) p.jobs.insert(up(l.buf.StringValue.str()));
    else if (type == "APAccounts") p.accounts.insert(up(l.buf.StringValue.str()));
    else if (type == "APVendorUD") p.vendorTests.push_back(rt::clip(l.buf.StringValue.str()));
    else if (type == "JCHeaderUD" && jobs) p.jobTests.push_back(rt::clip(l.buf.StringValue.str()));
  }
  return p;
}

// Each test can only refuse, so the limits combine as "and". Several fields carry something their
// names do not tell: LabelFormat the due-date preset, NameFrom and NameTo the check numbers,
// LienCPFilename and LienUPFilename the AP accounts, PrintOrder the vendor type. In the vendor,
// job and DuplicateNumber selectors 1 means a range and 2 a picked list.
bool invoiceChosen(const APLimitsRecord& f, const PickedLists& p, const APInvRecord& inv,
                   const APVendorRecord& vendor, int32_t today) {
  if (!inv.Posted) return false;
  // vendors
  if (f.SelectedVendors == 1 && (inv.VendorID < f.VendorFrom || inv.VendorID > f.VendorTo)) return false;
  if (f.SelectedVendors == 2 && !p.vendors.count(inv.VendorID)) return false;
  // jobs
  const std::string job = up(inv.JobID.str());
  const std::string jobKind = up(f.JobNonJob.str());
  // "N" skips the job range and the picked jobs, which no invoice without a job could be expected
  // to meet.
  if (jobKind == "N") {
    if (!job.empty()) return false;
  } else {
    if (jobKind == "J" && job.empty()) return false;
    if (f.SelectedJobs == 1 && !between(job, f.JobFrom.str(), f.JobTo.str())) return false;
    // Under "B" an invoice with no job is looked up here too, and is refused unless a blank job
    // was picked.
    if (f.SelectedJobs == 2 && !p.jobs.count(job)) return false;
  }
  // fiscal periods
  if (f.SelectedFP == 1) {
    const long long fp = inv.FPPosted;
    if (fp < (long long)f.FPFrom.value().scaledTo(0) || fp > (long long)f.FPTo.value().scaledTo(0)) return false;
  }
  // pay status
  const std::string status = up(inv.PayStatusFlag.str());
  const bool open = status == "O" || status == "U";
  // Splits the open invoices in two: with 50.00 in PendingPayments an invoice passes under
  // PayStatusReady but not under PayStatusOpen alone. With both flags set the amounts do not
  // matter.
  const bool selected = cents(inv.PendingPayments) != 0 || cents(inv.RetentionToBePosted) != 0;
  // Stays false for a status other than O, U or P, so such an invoice is refused whatever the
  // flags say.
  bool statusOk = false;
  if (open) {
    if (f.PayStatusOpen && f.PayStatusReady) statusOk = true;
    else if (f.PayStatusOpen) statusOk = !selected;
    else if (f.PayStatusReady) statusOk = selected;
  } else if (status == "P") {
    statusOk = f.PayStatusPaid != 0;
  }
  if (!statusOk) return false;
  // invoice type, held, check numbers
  const std::string type = up(f.InvoiceType.str());
  if ((type == "T" || type == "S") && up(inv.Type.str()) != type) return false;
  if (f.PayStatusUnposted && !inv.HoldPayment) return false;
  if (f.SelectedRef) {
    // Check numbers compare as text, character by character: "1000" comes before "999".
    const std::string check = rt::clip(inv.CheckNo.str());
    if (check < rt::clip(f.NameFrom.str()) || check > rt::clip(f.NameTo.str())) return false;
  }
  // dates
  if (f.SelectedDates) {
    const std::string kind = up(f.DateLimitType.str());
    if (kind == "I" && (inv.InvoiceDate < f.DateFrom || inv.InvoiceDate > f.DateTo)) return false;
    if (kind == "D") {
      const std::string preset = rt::clip(f.LabelFormat.str());
      const int32_t due = inv.DueDate;
      // The start of the window in days before today; -1 means no such preset, since 0 is a real
      // value. With today at 1000, "31-60" sets 30 and keeps due dates 940 to 969. These presets
      // go by today and not by the stored dates, which count for "User" alone.
      int d = -1;
      if (preset == "1-30") d = 0;
      else if (preset == "31-60") d = 30;
      else if (preset == "61-90") d = 60;
      else if (preset == "91-120") d = 90;
      if (preset == "User" && (due < f.DateFrom || due > f.DateTo)) return false;
      if (d >= 0 && (due < today - 30 - d || due >= today - d)) return false;
      if (preset == "121+" && due >= today - 120) return false;
    }
  }
  // AP accounts: both ends of a range included
  const std::string account = up(inv.APAccount.str());
  if (f.DuplicateNumber == 1 && !between(account, f.LienCPFilename.str(), f.LienUPFilename.str())) return false;
  if (f.DuplicateNumber == 2 && !p.accounts.count(account)) return false;
  // vendor type, voided
  const std::string vendorType = up(f.PrintOrder.str());
  if ((vendorType == "V" || vendorType == "S") && up(vendor.Type.str()) != vendorType) return false;
  // Either mark is enough, so a voided invoice and its reversal leave together. For the runs that
  // keep voids, AgingReader::take clears PayStatusAsOf on a copy of the format before calling.
  if (f.PayStatusAsOf && (inv.Voided || inv.VoidInvoiceID)) return false;
  return true;
}

// The conditions follow those of invoiceChosen, so a limit changed there needs its line changed
// here or the footer misdescribes the report.
std::vector<std::string> agingLimitLines(const APLimitsRecord& f, const PickedLists& p) {
  std::vector<std::string> out;
  auto dateText = [](int32_t d) { return d ? date01(d) : std::string("(none)"); };
  auto picked = [](const char* what, size_t n) { return std::string(what) + ": " + std::to_string(n) + " picked"; };
  if (!rt::clip(f.ReportTitle.str()).empty()) out.push_back("Format: " + rt::clip(f.ReportTitle.str()));
  if (f.SelectedVendors == 1)
    out.push_back("Vendors from " + std::to_string(f.VendorFrom) + " to " + std::to_string(f.VendorTo));
  if (f.SelectedVendors == 2) out.push_back(picked("Vendors", p.vendors.size()));
  std::string status;
  // The first entry is written out as a std::pair to give the list its element type; the other two
  // are converted to it.
  for (auto [on, name] : {std::pair{f.PayStatusOpen, "Open"}, {f.PayStatusReady, "Ready"}, {f.PayStatusPaid, "Fully Paid"}})
    if (on) status += (status.empty() ? "" : ", ") + std::string(name);
  out.push_back("Pay status: " + (status.empty() ? std::string("(none)") : status));
  const std::string jobKind = up(f.JobNonJob.str());
  if (jobKind == "N") out.push_back("Non-job invoices only");
  else {
    if (jobKind == "J") out.push_back("Job invoices only");
    if (f.SelectedJobs == 1) out.push_back("Jobs from " + rt::clip(f.JobFrom.str()) + " to " + rt::clip(f.JobTo.str()));
    if (f.SelectedJobs == 2) out.push_back(picked("Jobs", p.jobs.size()));
  }
  if (f.SelectedFP == 1)
    out.push_back("Fiscal periods from " + f.FPFrom.value().toString() + " to " + f.FPTo.value().toString());
  if (f.SelectedDates) {
    const std::string kind = up(f.DateLimitType.str());
    const char* what = kind == "D" ? "Due dates" : kind == "P" ? "Paid dates" : "Invoice dates";
    // Prints the format's own dates, so a preset has to be applied to f beforehand. The "121+"
    // preset starts at 0 and reads "from (none)".
    out.push_back(std::string(what) + " from " + dateText(f.DateFrom) + " to " + dateText(f.DateTo));
  }
  if (f.DuplicateNumber == 1)
    out.push_back("AP accounts from " + rt::clip(f.LienCPFilename.str()) + " to " + rt::clip(f.LienUPFilename.str()));
  if (f.DuplicateNumber == 2) out.push_back(picked("AP accounts", p.accounts.size()));
  if (f.SelectedRef) out.push_back("Check numbers from " + rt::clip(f.NameFrom.str()) + " to " + rt::clip(f.NameTo.str()));
  const std::string type = up(f.InvoiceType.str());
  if (type == "T") out.push_back("Trade invoices only");
  if (type == "S") out.push_back("Subcontract invoices only");
  const std::string vendorType = up(f.PrintOrder.str());
  if (vendorType == "V") out.push_back("Vendors only, no subcontractors");
  if (vendorType == "S") out.push_back("Subcontractors only");
  if (f.PayStatusUnposted) out.push_back("Held invoices only");
  if (f.PayStatusAsOf) out.push_back("Voided invoices omitted");
  if (f.RetentionInAging) out.push_back("Retention included in aging");
  // SelectedCostCodes chooses no invoices: it changes amounts, as in AgingReader::take, where it
  // keeps the discount out of a check's amount.
  if (f.SelectedCostCodes) out.push_back("Discounts subtracted from gross");
  // Listed whenever the format holds them; whether a run applies them is decided by
  // SelectionContext.
  for (const auto& t : p.vendorTests) out.push_back("Vendor user field " + t);
  for (const auto& t : p.jobTests) out.push_back("Job user field " + t);
  return out;
}

// The three apip sums stay 0 here; AgingReader::take adds the posted payments to them afterwards.
AgingInvoice parts::rowOf(const APInvRecord& i, const APVendorRecord& v) {
  AgingInvoice r;
  r.invoiceId = i.InvoiceID;
  r.vendorId = i.VendorID;
  r.plainName = rt::clip(v.VendorName.str());
  // The number comes from the invoice, so a vendor not on file, whose record is blank, still shows
  // as "(12) ".
  r.vendorName = "(" + std::to_string(i.VendorID) + ") " + r.plainName;
  r.phone = rt::clip(v.Phone.str()).substr(0, 14);
  // AgingReader sorts rows by this text and places vendors by up() of the same name; both must be
  // formed alike or the vendor blocks and the rows would follow different orders.
  r.sortName = up(v.VendorName.str());
  r.contact = rt::clip(v.Contact.str()).substr(0, 30);
  // At most 14 + 2 + 30 = 46 characters, so the cut at 50 does not shorten it.
  r.phoneContact = (r.phone + "  " + r.contact).substr(0, 50);
  r.batchNo = rt::clip(i.BatchNo.str());
  r.invoiceNo = rt::clip(i.InvoiceNo.str());
  r.jobId = rt::clip(i.JobID.str());
  r.type = up(i.Type.str());
  r.payStatus = up(i.PayStatusFlag.str());
  r.checkNo = rt::clip(i.CheckNo.str());
  r.holdReason = rt::clip(i.HoldReason.str());
  r.disputedReason = rt::clip(i.DisuptedReason.str());
  r.invoiceDate = i.InvoiceDate;
  r.paidDate = i.PaidDate;
  r.dueDate = i.DueDate;
  r.discountExpires = i.DiscountExpires;
  r.fpPosted = i.FPPosted;
  r.approved = cents(i.ApprovedAmount);
  r.notApproved = cents(i.NotApproved);
  r.pendingPayments = cents(i.PendingPayments);
  r.discountToBePosted = cents(i.DiscountToBePosted);
  r.payments = cents(i.Payments);
  r.retention = cents(i.Retention);
  r.discount = cents(i.Discount);
  // The stored figure survives only in a run limited by paid date; otherwise take() replaces it
  // with the sum from the payments.
  r.discountTaken = cents(i.DiscountTaken);
  r.retentionBillingsApplied = cents(i.RetentionBillingsApplied);
  r.retentionToBePosted = cents(i.RetentionToBePosted);
  r.hold = i.HoldPayment != 0;
  // Paid at entry while that payment stands: a void of its check leaves the invoice owed again with
  // no paid date (PrePaid still tells how it was entered), and it ages as open.
  r.prepaid = i.PrePaid != 0 && i.PaidDate != 0;
  r.voided = i.VoidInvoiceID;
  r.voidReason = rt::clip(i.VoidReason.str());
  r.costCode = rt::clip(i.CostCode.str());
  r.backChargeAccount = i.BackChargeAccount.str();
  r.backChargeType = rt::clip(i.BackChargeAccountType.str());
  r.purchaseOrderId = rt::clip(i.PurchaseOrderID.str());
  r.backCharged = cents(i.BackCharged);
  return r;
}

// ---- the store's reads -----------------------------------------------------------------------------

namespace reads {

std::vector<uint32_t> vendorsWithInvoices(const std::vector<std::string>& statuses, const APLimitsRecord& f,
                                          const PickedLists& picked) {
  // A set, because a vendor may have invoices under several statuses. It also gives ascending
  // numbers, which vendorOrder relies on when the format orders by number.
  std::set<uint32_t> ids;
  Local<APInvRecord> inv("APInv");
  auto wanted = [&](uint32_t id) {
    if (f.SelectedVendors == 1 && (id < f.VendorFrom || id > f.VendorTo)) return false;
    return f.SelectedVendors != 2 || picked.vendors.count(id) != 0;
  };
  for (const std::string& status : statuses) {
    inv.buf.clear();
    inv.buf.PayStatusFlag = status;
    const db::Level read = inv.acc.GroupSums(APInvRecord::KeyPayStatusFlag, 1, {"VendorID"}, {},
                                             [&](const std::vector<std::string>& group, int64_t, const std::vector<int64_t>&) {
                                               const uint32_t id = uint32_t(std::strtoul(group[0].c_str(), nullptr, 10));
                                               // Vendors added before a grouped read fails do no
                                               // harm, as the fallback below adds them to the same
                                               // set again.
                                               if (wanted(id)) ids.insert(id);
                                             });
    if (read == db::Level::Benign) continue;
    // the store could not group them (reported): one keyed read per vendor, each finding the first
    // invoice past the vendor before
    uint32_t from = f.SelectedVendors == 1 ? f.VendorFrom : 0;
    while (true) {
      // Each row read overwrites the buffer, so the whole key is set anew. With invoices of
      // vendors 3, 3 and 7, the search from 0 finds 3, from 4 finds 7, and from 8 leaves the
      // status.
      inv.buf.clear();
      inv.buf.PayStatusFlag = status;
      inv.buf.VendorID = from;
      if (inv.acc.SetFrom(APInvRecord::KeyPayStatusFlag) != db::Level::Benign) break;
      // The search can land on the next status's rows, which ends the loop. The row's status is
      // put in capitals first, so the statuses passed in must be capitals.
      if (inv.acc.TryNext() != db::Level::Benign || up(inv.buf.PayStatusFlag.str()) != status) break;
      const uint32_t id = inv.buf.VendorID;
      if (f.SelectedVendors == 1 && id > f.VendorTo) break;
      if (wanted(id)) ids.insert(id);
      // One more would wrap to 0 and start the walk over without end.
      if (id == UINT32_MAX) break;
      from = id + 1;
    }
  }
  return {ids.begin(), ids.end()};
}

bool vendorNames(std::unordered_map<uint32_t, std::string>& names) {
  Local<APVendorRecord> ven("APVendor");
  ven.buf.clear();
  // On false the map may already hold some names; vendorOrder then ignores it and reads each
  // vendor by number.
  return ven.acc.GroupSums(APVendorRecord::KeyVendorID, 0, {"VendorID", "VendorName"}, {},
                           [&](const std::vector<std::string>& group, int64_t, const std::vector<int64_t>&) {
                             // Kept as the store gives it; vendorOrder passes it through a
                             // record's VendorName field before sorting, so it compares like a
                             // name read from a record.
                             names[uint32_t(std::strtoul(group[0].c_str(), nullptr, 10))] = group[1];
                           }) == db::Level::Benign;
}

}  // namespace reads

// ---- the reports' look-ups -------------------------------------------------------------------------

std::string costCodeText(const std::string& job, const std::string& code) {
  // A missing line and a line with a blank description both answer blank, so callers cannot tell
  // them apart.
  const std::optional<JCCostRecord> line = budgetLineOnFile(job, code);
  return line ? rt::clip(line->Description.str()) : "";
}

std::string periodLabel(uint16_t period) {
  Local<GLFiscalRecord> g("GLFiscal");
  g.buf.FiscalPeriod = rt::Decimal(period);
  return g.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign ? rt::clip(g.buf.Label.str()) : "";
}

}  // namespace twkap::analysis
