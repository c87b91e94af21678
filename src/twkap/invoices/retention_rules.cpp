#include "twkap/invoices/retention_rules.h"

#include <algorithm>
#include <numeric>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

rt::Decimal outstandingRetention(const APInvRecord& inv) {
  return rt::Decimal(inv.Retention) - rt::Decimal(inv.RetentionBillingsApplied);
}

std::vector<APInvRecord> invoicesHoldingRetention(const Contract& c) {
  Local<APInvRecord> inv("APInv");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.JobID = c.jobId;
  inv.buf.CostCode = c.costCode;
  inv.acc.SetRange(APInvRecord::KeyJobCostCode, 2);
  std::vector<APInvRecord> out;
  while (inv.acc.TryNext() == db::Level::Benign) {
    const APInvRecord& r = inv.buf;
    if (r.ChangeOrderID != c.changeOrderId || r.Posted != 1) continue;
    if (c.vendorId && r.VendorID != c.vendorId) continue;
    if (outstandingRetention(r).isZero()) continue;
    out.push_back(r);
  }
  return out;
}

rt::Decimal retainedToDate(const Contract& c) {
  rt::Decimal sum;
  for (const auto& r : invoicesHoldingRetention(c)) sum += outstandingRetention(r);
  return sum;
}

rt::Decimal releasedAmount(const APInvRecord& retentionInvoice) {
  return rt::Decimal(retentionInvoice.ApprovedAmount) + rt::Decimal(retentionInvoice.BackCharged);
}

std::vector<rt::Decimal> apportionByPercent(const std::vector<rt::Decimal>& outstanding, const rt::Decimal& amount) {
  std::vector<rt::Decimal> out(outstanding.size());
  if (out.empty()) return out;
  const rt::Decimal total = std::accumulate(outstanding.begin(), outstanding.end(), rt::Decimal());
  rt::Decimal remaining = amount;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    out[i] = total.isZero() ? rt::Decimal() : (outstanding[i] * amount / total).rounded(2);
    remaining -= out[i];
  }
  out.back() = remaining;
  return out;
}

std::vector<rt::Decimal> apportionOldestFirst(const std::vector<DatedRetention>& lines, const rt::Decimal& amount) {
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a].date < lines[b].date; });
  std::vector<rt::Decimal> out(lines.size());
  rt::Decimal remaining = amount;
  for (size_t i : order) {
    if (remaining >= lines[i].outstanding) {
      out[i] = lines[i].outstanding;
      remaining -= lines[i].outstanding;
    } else {
      out[i] = remaining;
      remaining = rt::Decimal();
    }
  }
  return out;
}

}  // namespace twkap::invoices
