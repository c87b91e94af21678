#include "rt/text.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::proof {

namespace {

template <class R>
db::Level insertNumbered(Local<R>& l) {
  const db::Level n = l.acc.TryPrimeAutoInc();
  return n == db::Level::Benign ? l.acc.TryInsert() : n;
}

bool insertRow(Local<LimListRecord>& l, uint32_t limitId, const char* type, uint32_t number, const std::string& text,
               std::string& error) {
  l.buf.clear();
  l.buf.LimitFile = "APLimits";
  l.buf.LimitID = limitId;
  l.buf.LimitType = type;
  l.buf.NumericValue = number;
  l.buf.StringValue = text;
  if (insertNumbered(l) == db::Level::Benign) return true;
  error = errorTail(" Inserting LimList");
  return false;
}

}  // namespace

PickedLists readPickedLists(uint32_t limitId) {
  PickedLists p;
  p.vendors = pickedNumbers(limitId, "VendorID");
  p.customers = pickedNumbers(limitId, "CustomerID");
  p.jobs = pickedTexts(limitId, "JobID");
  p.vendorTests = pickedTexts(limitId, "APVendorUD");
  p.jobTests = pickedTexts(limitId, "JCHeaderUD");
  return p;
}

bool saveFormat(APLimitsRecord& f, const PickedLists* lists, std::string& error) {
  Local<APLimitsRecord> g("APLimits");
  Local<LimListRecord> l("LimList");
  WorkUnit work({g.acc, l.acc});
  if (!work.ok()) {
    error = errorTail(" Saving APLimits");
    return false;
  }
  g.buf.LimitID = f.LimitID;
  if (f.LimitID && g.acc.TryFetch(APLimitsRecord::KeyLimitID) == db::Level::Benign) {
    if (analysis::lockedAgainstMe(g.buf.rec())) {
      error = analysis::lockedText(g.buf.rec());
      return false;
    }
    const int64_t row = g.buf.rowId(), rev = g.buf.revision();
    g.buf = f;
    g.buf.setRow(row, rev);
    if (g.acc.TryUpdate() != db::Level::Benign) {
      error = errorTail(" Saving APLimits");
      return false;
    }
  } else {
    g.buf = f;
    g.buf.LimitID = 0;
    if (insertNumbered(g) != db::Level::Benign) {
      error = errorTail(" Inserting APLimits");
      return false;
    }
  }
  const uint32_t id = g.buf.LimitID;
  if (lists) {
    // the format's rows go, then the lists as edited
    std::vector<uint32_t> rows;
    l.buf.clear();
    l.buf.LimitFile = "APLimits";
    l.buf.LimitID = id;
    if (l.acc.SetRange(LimListRecord::KeyLimit, 2) == db::Level::Benign)
      while (l.acc.TryNext() == db::Level::Benign) rows.push_back(l.buf.RecordID);
    for (uint32_t r : rows) {
      l.buf.RecordID = r;
      if (l.acc.TryFetch(LimListRecord::KeyRecordID) != db::Level::Benign || l.acc.TryDelete() != db::Level::Benign) {
        error = errorTail(" Deleting LimList");
        return false;
      }
    }
    for (uint32_t v : lists->vendors)
      if (!insertRow(l, id, "VendorID", v, "", error)) return false;
    for (uint32_t c : lists->customers)
      if (!insertRow(l, id, "CustomerID", c, "", error)) return false;
    for (const auto& j : lists->jobs)
      if (!insertRow(l, id, "JobID", 0, rt::upper(j), error)) return false;
    for (const auto& t : lists->vendorTests)
      if (!insertRow(l, id, "APVendorUD", 0, t, error)) return false;
    for (const auto& t : lists->jobTests)
      if (!insertRow(l, id, "JCHeaderUD", 0, t, error)) return false;
  }
  if (!work.commit()) {
    error = errorTail(" Saving APLimits");
    return false;
  }
  f.LimitID = id;
  return true;
}

bool numberFormat(APLimitsRecord& f, std::string& error) {
  if (f.LimitID) return true;
  // a format stored with id 0 is found by its family and title, then given the next number
  Local<APLimitsRecord> g("APLimits");
  WorkUnit work({g.acc});
  g.buf.LimitID = 0;
  if (!work.ok() || g.acc.TryFetch(APLimitsRecord::KeyLimitID) != db::Level::Benign) {
    error = errorTail(" Autoincrementing APLimits");
    return false;
  }
  const int64_t row = g.buf.rowId(), rev = g.buf.revision();
  Local<APLimitsRecord> n("APLimits");
  if (n.acc.TryPrimeAutoInc() != db::Level::Benign) {
    error = errorTail(" Autoincrementing APLimits");
    return false;
  }
  const uint32_t id = n.buf.LimitID;
  g.buf = f;
  g.buf.LimitID = id;
  g.buf.setRow(row, rev);
  if (g.acc.TryUpdate() != db::Level::Benign || !work.commit()) {
    error = errorTail(" Saving APLimits");
    return false;
  }
  f.LimitID = id;
  return true;
}

}  // namespace twkap::proof
