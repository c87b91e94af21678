#include "twkap/analysis/projection_rules.h"

#include <algorithm>
#include <map>

#include "rt/text.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"

namespace twkap::analysis {

namespace {

// Rows 35 to 81 are weeks: row 35 ends 37 days ahead, each later row a week after.
constexpr int kFirstWeekRow = 35, kLastWeekRow = 81, kFutureRow = 82;

}  // namespace

std::vector<ProjectionRow> projectionRows(int32_t today) {
  std::vector<ProjectionRow> rows(kProjectionRows);
  for (int n = 1; n <= kProjectionRows; ++n) {
    ProjectionRow& r = rows[size_t(n - 1)];
    r.recordId = uint32_t(n);
    if (n == 1) r.date = today - 90;
    else if (n == 2) r.date = today - 60;
    else if (n == 3) r.date = today - 30;
    else if (n == 4) r.date = today;
    else if (n < kFirstWeekRow) r.date = today + n - 4;
    else r.date = today + 37 + 7 * (n - kFirstWeekRow);
  }
  return rows;
}

int projectionRow(int32_t d, int32_t today) {
  if (d < today - 90) return 1;
  if (d < today - 60) return 2;
  if (d < today - 30) return 3;
  if (d < today) return 4;
  if (d < today + 31) return d - today + 4;
  const int week = (d - today - 31) / 7 + kFirstWeekRow;
  // every date after the last week is counted in the "future" row, not dropped
  return week <= kLastWeekRow ? week : kFutureRow;
}

bool projectionCounts(const APLimitsRecord& f, const PickedLists& p, const APInvRecord& inv) {
  if (f.SelectedVendors == 1 && (inv.VendorID < f.VendorFrom || inv.VendorID > f.VendorTo)) return false;
  if (f.SelectedVendors == 2 && !p.vendors.count(inv.VendorID)) return false;
  const std::string job = rt::upper(rt::clip(inv.JobID.str()));
  if (f.SelectedJobs == 1 &&
      (job < rt::upper(rt::clip(f.JobFrom.str())) || job > rt::upper(rt::clip(f.JobTo.str()))))
    return false;
  if (f.SelectedJobs == 2 && !p.jobs.count(job)) return false;
  return inv.Posted != 0 && inv.PayStatusFlag.str() != "P";
}

void placeInvoice(std::vector<ProjectionRow>& rows, const APInvRecord& inv, int floatDays, int32_t today) {
  // What is still to be paid: payments made (and the discounts they took) are not needed again and
  // the retention still held is not due yet; payments pending for the next check run are still to
  // be paid, so they stay in.
  const Cents amount = payableCents(inv);
  auto place = [&](int32_t date, Cents value, Cents ProjectionRow::*column) {
    const int n = projectionRow(date, today);
    if (n >= 1 && n <= int(rows.size())) rows[size_t(n - 1)].*column += value;
  };
  place(inv.DueDate, amount, &ProjectionRow::byDue);
  // a discount that has expired can no longer be taken: the full amount falls on the due date
  const int32_t discountDate = inv.DiscountExpires < today ? inv.DueDate : inv.DiscountExpires;
  place(discountDate, amount - discountAvailableCents(inv, today), &ProjectionRow::byDiscount);
  place(inv.DueDate + floatDays, amount, &ProjectionRow::byFloat);
}

void runningTotals(std::vector<ProjectionRow>& rows) {
  Cents due = 0, discount = 0, flt = 0;
  for (ProjectionRow& r : rows) {
    r.byDueRunning = due += r.byDue;
    r.byDiscountRunning = discount += r.byDiscount;
    r.byFloatRunning = flt += r.byFloat;
  }
}

std::vector<ProjectionRow> buildProjection(const APLimitsRecord& stored, int32_t today,
                                           const std::function<void(int)>& progress) {
  const APLimitsRecord f = agingFormatAsOffered(stored);
  std::vector<ProjectionRow> rows = projectionRows(today);
  const PickedLists picked = readPicked(f.LimitID);
  Local<APInvRecord> inv("APInv");
  Local<APVendorRecord> ven("APVendor");
  std::map<uint32_t, int> floatDays;
  const long total = std::max(0L, inv.acc.Records());
  long count = 0;
  if (progress) progress(0);
  if (inv.acc.SetFile() == db::Level::Benign) {
    while (inv.acc.TryNext() == db::Level::Benign) {
      ++count;
      if (progress && total) progress(int(std::min(100L, count * 100 / total)));
      if (!projectionCounts(f, picked, inv.buf)) continue;
      auto it = floatDays.find(inv.buf.VendorID);
      if (it == floatDays.end()) {
        ven.buf.clear();
        ven.buf.VendorID = inv.buf.VendorID;
        const int days = ven.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? ven.buf.FloatDays : 0;
        it = floatDays.emplace(inv.buf.VendorID, days).first;
      }
      placeInvoice(rows, inv.buf, it->second, today);
    }
  }
  runningTotals(rows);
  return rows;
}

std::vector<ProjectionRow>& ProjectionQueue() {
  static thread_local std::vector<ProjectionRow> q;
  return q;
}

}  // namespace twkap::analysis
