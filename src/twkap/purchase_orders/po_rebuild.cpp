// The company-wide rebuild of the committed cost and quantities from the open PO lines.
#include "twkap/purchase_orders/po_rules.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_work.h"

namespace twkap::po {

using namespace work;

RebuildResult rebuildCommitted(const std::function<void(int)>& progress) {
  RebuildResult r;
  Files f;
  if (!ok(f.begin())) {
    notify(errorTail(" Saving JCCost Record"));
    return r;
  }
  // What the open lines say, gathered in one pass over the lines in file order.
  std::unordered_map<uint32_t, uint8_t> reconciled;
  std::unordered_map<uint32_t, std::pair<rt::Decimal, rt::Decimal>> totals;
  reconciled.reserve(std::size_t(std::max(0L, f.pom.acc.Records())));
  totals.reserve(reconciled.bucket_count());
  // the headers once: their state, and where and what their reconciled totals are now
  struct Head {
    db::Position at;
    rt::Decimal quantity, amount;
  };
  std::vector<std::pair<uint32_t, Head>> stored;
  f.pom.acc.SetFile();
  while (ok(f.pom.acc.TryNext())) {
    reconciled[f.pom.buf.POID] = f.pom.buf.Reconciled;
    stored.push_back({f.pom.buf.POID, {f.pom.acc.position(), f.pom.buf.QuantityReconciled, f.pom.buf.AmountReconciled}});
  }
  Moves want;
  const long all = std::max(1L, f.pod.acc.Records());
  f.pod.acc.SetFile();
  while (ok(f.pod.acc.TryNext())) {
    const auto it = reconciled.find(f.pod.buf.POID);
    if (it == reconciled.end()) continue;   // a line without its PO holds nothing
    want.add(commitmentOf(f.pod.buf), +1);
    auto& t = totals[f.pod.buf.POID];
    t.first += rt::Decimal(f.pod.buf.QtyInvoiced);
    t.second += rt::Decimal(f.pod.buf.AmountInvoiced);
    if (progress && ++r.lines % 10000 == 0) progress(int(std::min(99L, r.lines * 100 / all)));
  }
  // Every figure set to what the lines say; records already right are not written.
  f.jcc.acc.SetFile();
  std::vector<std::pair<db::Position, std::pair<rt::Decimal, rt::Decimal>>> jobs;
  while (ok(f.jcc.acc.TryNext())) {
    auto w = want.jobs.find({clip(f.jcc.buf.JobID.str()), clip(f.jcc.buf.EntryMask.str())});
    std::pair<rt::Decimal, rt::Decimal> v;
    if (w != want.jobs.end()) {
      v = w->second;
      want.jobs.erase(w);   // the first budget line of a job and cost code holds it, as the upkeep does
    }
    if (!(rt::Decimal(f.jcc.buf.CommittedCost) == v.first) || !(rt::Decimal(f.jcc.buf.COCommittedCost) == v.second))
      jobs.push_back({f.jcc.acc.position(), v});
  }
  for (auto& [p, v] : jobs) {
    if (!ok(f.jcc.acc.Reget(p))) return f.finish(f.failed(" Saving JCCost Record")), r;
    f.jcc.buf.CommittedCost = v.first;
    f.jcc.buf.COCommittedCost = v.second;
    if (!ok(f.jcc.acc.TryUpdate())) return f.finish(f.failed(" Saving JCCost Record")), r;
  }
  std::vector<std::pair<db::Position, rt::Decimal>> cods;
  f.cod.acc.SetFile();
  while (ok(f.cod.acc.TryNext())) {
    auto w = want.changeOrders.find(f.cod.buf.CODID);
    const rt::Decimal v = w == want.changeOrders.end() ? rt::Decimal() : w->second;
    if (!(rt::Decimal(f.cod.buf.CommittedCost) == v)) cods.push_back({f.cod.acc.position(), v});
  }
  for (auto& [p, v] : cods) {
    if (!ok(f.cod.acc.Reget(p))) return f.finish(f.failed(" Saving JCCOD Record")), r;
    f.cod.buf.CommittedCost = v;
    if (!ok(f.cod.acc.TryUpdate())) return f.finish(f.failed(" Saving JCCOD Record")), r;
  }
  std::vector<std::pair<db::Position, rt::Decimal>> items;
  f.inm.acc.SetFile();
  while (ok(f.inm.acc.TryNext())) {
    auto w = want.items.find(clip(f.inm.buf.ItemID.str()));
    const rt::Decimal v = w == want.items.end() ? rt::Decimal() : w->second;
    if (!(rt::Decimal(f.inm.buf.QtyOnOrder) == v)) items.push_back({f.inm.acc.position(), v});
  }
  for (auto& [p, v] : items) {
    if (!ok(f.inm.acc.Reget(p))) return f.finish(f.failed(" Saving INMaster")), r;
    f.inm.buf.QtyOnOrder = v;
    if (!ok(f.inm.acc.TryUpdate())) return f.finish(f.failed(" Saving INMaster")), r;
  }
  std::vector<std::pair<db::Position, std::pair<rt::Decimal, rt::Decimal>>> heads;
  for (const auto& [id, h] : stored) {
    const auto t = totals[id];
    if (!(h.quantity == t.first.rounded(2)) || !(h.amount == t.second.rounded(2))) heads.push_back({h.at, t});
  }
  for (auto& [p, t] : heads) {
    if (!ok(f.pom.acc.Reget(p))) return f.finish(f.failed(" Saving POMaster")), r;
    f.pom.buf.QuantityReconciled = t.first.rounded(2);
    f.pom.buf.AmountReconciled = t.second.rounded(2);
    if (!ok(f.pom.acc.TryUpdate())) return f.finish(f.failed(" Saving POMaster")), r;
  }
  r.ok = f.finish(true);
  if (progress) progress(100);
  return r;
}

}  // namespace twkap::po
