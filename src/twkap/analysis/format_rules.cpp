#include "twkap/analysis/format_rules.h"

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::analysis {

namespace {

constexpr const char* kLimitFile = "APLimits";

std::string clipped(std::string_view s) { return rt::clip(s); }
std::string upper(std::string_view s) { return rt::upper(rt::clip(s)); }

template <class R>
db::Level insertNumbered(Local<R>& l) {
  const db::Level n = l.acc.TryPrimeAutoInc();
  return n == db::Level::Benign ? l.acc.TryInsert() : n;
}

// Every picked-list row of a format, in key order.
std::vector<LimListRecord> rowsOf(uint32_t limitId) {
  std::vector<LimListRecord> out;
  Local<LimListRecord> l("LimList");
  l.buf.LimitFile = kLimitFile;
  l.buf.LimitID = limitId;
  if (l.acc.SetRange(LimListRecord::KeyLimit, 2) != db::Level::Benign) return out;
  while (l.acc.TryNext() == db::Level::Benign) out.push_back(l.buf.rec());
  return out;
}

bool deleteRows(Local<LimListRecord>& l, uint32_t limitId, std::string& error) {
  for (const auto& row : rowsOf(limitId)) {
    l.buf.RecordID = row.RecordID;
    if (l.acc.TryFetch(LimListRecord::KeyRecordID) != db::Level::Benign || l.acc.TryDelete() != db::Level::Benign) {
      error = errorTail(" Deleting LimList");
      return false;
    }
  }
  return true;
}

bool insertRow(Local<LimListRecord>& l, uint32_t limitId, const char* type, uint32_t number, const std::string& text,
               std::string& error) {
  l.buf.clear();
  l.buf.LimitFile = kLimitFile;
  l.buf.LimitID = limitId;
  l.buf.LimitType = type;
  l.buf.NumericValue = number;
  l.buf.StringValue = text;
  if (insertNumbered(l) == db::Level::Benign) return true;
  error = errorTail(" Inserting LimList");
  return false;
}

bool userOnFile(const std::string& id) {
  Local<UserFileRecord> u("UserFile");
  u.buf.UserID = id.substr(0, 3);
  return u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign;
}

// The stored format, when it is of this family.
bool fetchFormat(Local<APLimitsRecord>& g, uint32_t limitId) {
  g.buf.LimitID = limitId;
  return limitId && g.acc.TryFetch(APLimitsRecord::KeyLimitID) == db::Level::Benign;
}

}  // namespace

FormatLists readFormatLists(uint32_t limitId) {
  FormatLists out;
  if (!limitId) return out;
  for (const auto& r : rowsOf(limitId)) {
    const std::string type = clipped(r.LimitType.str());
    const std::string value = clipped(r.StringValue.str());
    if (type == "VendorID") out.vendors.push_back(r.NumericValue);
    else if (type == "JobID") out.jobs.push_back(value);
    else if (type == "APAccounts") out.accounts.push_back(value);
    else if (type == "APVendorUD") out.vendorTests.push_back(value);
    else if (type == "JCHeaderUD") out.jobTests.push_back(value);
  }
  return out;
}

void primeAgingFormat(APLimitsRecord& f) {
  f.Report = kAgingFamily;
  f.UserID = UserID.str();
  f.InvoiceType = "B";
  f.PayStatusOpen = f.PayStatusReady = 1;
  f.DateLimitType = "I";
  f.ReportFormat = "St";
  f.InvoicePrintOrder = "P";
  f.JobNonJob = "B";
  f.CostCodeTo = "A";
  f.LabelFormat = "User";
  f.PrintOrder = "B";
  f.BarColor = kDefaultBarColor;
  f.Orientation = "P";
}

void loadAgingDefaults(APLimitsRecord& f) {
  APLimitsRecord fresh;
  fresh.LimitID = f.LimitID;
  fresh.ReportTitle = f.ReportTitle.str();
  primeAgingFormat(fresh);
  f = fresh;
}

void fixAgingFormat(APLimitsRecord& f) {
  const std::string job = upper(f.JobNonJob.str());
  if (job != "J" && job != "N" && job != "B") f.JobNonJob = "B";
  const std::string order = upper(f.CostCodeTo.str());
  if (order != "A" && order != "N") f.CostCodeTo = "A";
  if (clipped(f.PrintOrder.str()).empty()) f.PrintOrder = "B";
  if (clipped(f.Orientation.str()).empty()) f.Orientation = "P";
  if (f.BarColor == 0) f.BarColor = kDefaultBarColor;
  if (clipped(f.UserID.str()).empty()) f.UserID = UserID.str();
}

bool lockedAgainstMe(const APLimitsRecord& f) {
  const std::string owner = upper(f.UserID.str());
  if (f.Locked != 1 || owner.empty() || owner == upper(UserID.str())) return false;
  return userOnFile(owner);
}

std::string lockedText(const APLimitsRecord& f) {
  return "This report is locked and can only be modified or deleted by user " + clipped(f.UserID.str()) + ".";
}

bool saveAgingFormat(APLimitsRecord& f, const FormatLists* lists, std::string& error) {
  Local<APLimitsRecord> g("APLimits");
  Local<LimListRecord> l("LimList");
  WorkUnit work({g.acc, l.acc});
  if (!work.ok()) {
    error = errorTail(" Saving APLimits");
    return false;
  }
  if (fetchFormat(g, f.LimitID)) {
    if (lockedAgainstMe(g.buf.rec())) {
      error = lockedText(g.buf.rec());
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
    if (!deleteRows(l, id, error)) return false;
    for (uint32_t v : lists->vendors)
      if (!insertRow(l, id, "VendorID", v, "", error)) return false;
    for (const auto& j : lists->jobs)
      if (!insertRow(l, id, "JobID", 0, rt::upper(j), error)) return false;
    for (const auto& a : lists->accounts)
      if (!insertRow(l, id, "APAccounts", 0, rt::upper(a), error)) return false;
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

bool deleteAgingFormat(uint32_t limitId, std::string& error) {
  Local<APLimitsRecord> g("APLimits");
  Local<LimListRecord> l("LimList");
  Local<MemLimitRecord> m("MemLimit");
  WorkUnit work({g.acc, l.acc, m.acc});
  if (!work.ok() || !fetchFormat(g, limitId)) {
    error = errorTail(" Deleting APLimits");
    return false;
  }
  if (lockedAgainstMe(g.buf.rec())) {
    error = lockedText(g.buf.rec());
    return false;
  }
  if (g.acc.TryDelete() != db::Level::Benign) {
    error = errorTail(" Deleting APLimits");
    return false;
  }
  if (!deleteRows(l, limitId, error)) return false;
  // the favourites that name the format go with it
  std::vector<uint32_t> favourites;
  m.acc.SetFile();
  while (m.acc.TryNext() == db::Level::Benign)
    if (m.buf.LimitID == limitId && clipped(m.buf.LimitFile.str()) == kLimitFile) favourites.push_back(m.buf.RecordID);
  for (uint32_t id : favourites) {
    m.buf.RecordID = id;
    if (m.acc.TryFetch(MemLimitRecord::KeyRecordID) != db::Level::Benign || m.acc.TryDelete() != db::Level::Benign) {
      error = errorTail(" Deleting MemLimit");
      return false;
    }
  }
  if (!work.commit()) {
    error = errorTail(" Deleting APLimits");
    return false;
  }
  return true;
}

uint32_t copyAgingFormat(uint32_t limitId, std::string& error) {
  Local<APLimitsRecord> g("APLimits");
  Local<LimListRecord> l("LimList");
  WorkUnit work({g.acc, l.acc});
  if (!work.ok() || !fetchFormat(g, limitId)) {
    error = errorTail(" Inserting APLimits");
    return 0;
  }
  const std::string title = "Copy of " + clipped(g.buf.ReportTitle.str());
  g.buf.LimitID = 0;
  g.buf.ReportTitle = title.substr(0, 40);
  g.buf.UserID = UserID.str();
  g.buf.ModifyDate = rt::today();
  g.buf.Locked = 0;
  if (insertNumbered(g) != db::Level::Benign) {
    error = errorTail(" Inserting APLimits");
    return 0;
  }
  const uint32_t id = g.buf.LimitID;
  for (LimListRecord row : rowsOf(limitId)) {
    l.buf = row;
    l.buf.RecordID = 0;
    l.buf.LimitID = id;
    if (insertNumbered(l) != db::Level::Benign) {
      error = errorTail(" Inserting LimList");
      return 0;
    }
  }
  if (!work.commit()) {
    error = errorTail(" Inserting APLimits");
    return 0;
  }
  return id;
}

Favourite addFavourite(const APLimitsRecord& f, const char* caption, std::string& error) {
  Local<MemLimitRecord> m("MemLimit");
  m.acc.SetFile();
  const std::string me = upper(UserID.str());
  while (m.acc.TryNext() == db::Level::Benign)
    if (m.buf.LimitID == f.LimitID && clipped(m.buf.LimitFile.str()) == kLimitFile && upper(m.buf.UserID.str()) == me)
      return Favourite::AlreadyThere;
  m.buf.clear();
  m.buf.LimitID = f.LimitID;
  m.buf.UserID = UserID.str();
  m.buf.LimitFile = kLimitFile;
  m.buf.Caption = caption;
  m.buf.ReportTitle = f.ReportTitle.str();
  if (insertNumbered(m) != db::Level::Benign) {
    error = errorTail(" Inserting MemLimit");
    return Favourite::Failed;
  }
  return Favourite::Added;
}

}  // namespace twkap::analysis
