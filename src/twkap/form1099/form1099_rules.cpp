#include "twkap/form1099/form1099_rules.h"

#include <algorithm>
#include <cctype>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::form1099 {

Shared1099& MOD() {
  static Shared1099 shared;
  return shared;
}

int defaultTaxYear(int32_t today) {
  const int y = int(rt::year(today));
  return rt::month(today) <= 2 ? y - 1 : y;
}

std::string formName(uint8_t print1099) {
  switch (print1099) {
    case 1: return "MISC";
    case 2: return "INT";
    case 3: return "NEC";
    default: return "None";
  }
}

bool formPlacesBox(Form form, int year, int box) {
  switch (form) {
    case Form::Nec: return box == 1 || box == 4;
    case Form::Int: return (box >= 1 && box <= 6) || (box >= 8 && box <= 11);
    case Form::Misc:
      if (year >= 2020)   // box 7 is the direct-sales check mark; box 11 (fish) from 2021
        return (box >= 1 && box <= 6) || (box >= 8 && box <= 10) || (box == 11 && year >= 2021) || (box >= 12 && box <= 14);
      return (box >= 1 && box <= 8) || box == 10 || box == 13 || box == 14;   // box 9 is the check mark
    default: return false;
  }
}

Reported reportedBoxes(const APVendorRecord& v, const APHistRecord& h, int year) {
  Reported r;
  const rt::Decimal stored[15] = {rt::Decimal(), h.Box1, h.Box2, h.Box3, h.Box4, h.Box5, h.Box6, h.Box7,
                                  h.Box8, h.Box9, h.Box10, h.Box11, h.Box12, h.Box13, h.Box14};
  const Form form = Form(v.Print1099);
  for (int b = 1; b <= 14; ++b) r.box[size_t(b)] = stored[b];
  if (form == Form::Misc) {
    const int mark = year >= 2020 ? 7 : 9;
    r.directSales = !stored[mark].isZero();
    r.box[size_t(mark)] = rt::Decimal();
  }
  if (form == Form::Int) {
    r.foreignCountry = rt::clip(h.Box7String.str());
    r.box[7] = rt::Decimal();
  }
  const int chosen = form == Form::Nec ? 1 : int(v.Print1099Box);
  if (chosen == kHandAllocated) {
    r.placed = true;
  } else if (formPlacesBox(form, year, chosen)) {
    r.box[size_t(chosen)] = h.Amount;
    r.placed = true;
  }
  return r;
}

rt::Decimal formTotal(Form form, int year, const Reported& r) {
  rt::Decimal t;
  for (int b = 1; b <= 14; ++b)
    if (b != 4 && formPlacesBox(form, year, b)) t += r.box[size_t(b)];
  return t;
}

std::string maskTin(const std::string& tin) {
  std::string out = rt::clip(tin);
  int keep = 4;
  for (auto it = out.rbegin(); it != out.rend(); ++it)
    if (std::isdigit(static_cast<unsigned char>(*it))) {
      if (keep > 0) --keep;
      else *it = 'X';
    }
  return out;
}

// ---- the options record --------------------------------------------------------------------------

std::string fetchOptions(APLimitsRecord& rec, int64_t* row, int64_t* revision) {
  Local<APLimitsRecord> lim("APLimits");
  lim.buf.clear();
  lim.buf.Report = kOptionsFamily;
  lim.acc.SetRange(APLimitsRecord::KeyReport, 1);
  if (lim.acc.TryNext() != db::Level::Benign) {
    if (!endedCleanly()) return errorTail(" Reading APLimits");
    Local<SystemsRecord> sys("Systems");
    sys.acc.SetFile();
    if (sys.acc.TryNext() != db::Level::Benign) sys.buf.clear();
    WorkUnit unit({lim.acc});
    if (!unit.ok()) return errorTail(" Inserting APLimits");
    if (lim.acc.PrimeRecord() != db::Level::Benign) return errorTail(" Autoincrementing APLimits");
    lim.buf.Report = kOptionsFamily;
    lim.buf.ReportTitle = kOptionsTitle;
    lim.buf.LabelFormat = "Normal";
    lim.buf.JobFrom = "Normal";
    lim.buf.JobTo = "Normal";
    lim.buf.NameTo = "Normal";
    lim.buf.InvoicePrintOrder = "A";
    const std::string state = rt::clip(sys.buf.DefaultState.str());
    // the payroll state file is keyed by number here, not by the state's letters: the state tax id
    // is left for the user to enter
    if (!state.empty()) lim.buf.ReportFormat = state;
    if (lim.acc.TryInsert() != db::Level::Benign) return errorTail(" Inserting APLimits");
    if (!unit.commit()) return errorTail(" Inserting APLimits");
  }
  if (rt::clip(lim.buf.NameTo.str()).empty()) lim.buf.NameTo = "Normal";
  rec = lim.buf.rec();
  if (row) *row = lim.buf.rowId();
  if (revision) *revision = lim.buf.revision();
  return "";
}

rt::Decimal companyMinimum() {
  Local<SystemsRecord> sys("Systems");
  sys.acc.SetFile();
  if (sys.acc.TryNext() != db::Level::Benign) return rt::Decimal();
  return sys.buf.MinimumAmount1099;
}

std::string saveOptions(const APLimitsRecord& rec, const rt::Decimal& minimum) {
  Local<APLimitsRecord> lim("APLimits");
  Local<SystemsRecord> sys("Systems");
  WorkUnit unit({lim.acc, sys.acc});
  if (!unit.ok()) return errorTail(" Saving APLimits");
  lim.buf.LimitID = rec.LimitID;
  if (lim.acc.TryFetch(APLimitsRecord::KeyLimitID) != db::Level::Benign) return errorTail(" Saving APLimits");
  const int64_t row = lim.buf.rowId(), rev = lim.buf.revision();
  lim.buf = rec;
  lim.buf.setRow(row, rev);
  if (lim.acc.TryUpdate() != db::Level::Benign) return errorTail(" Saving APLimits");
  // only the 1099 minimum of the company record, read afresh, so another user's changes stay
  sys.acc.SetFile();
  if (sys.acc.TryNext() == db::Level::Benign && !(sys.buf.MinimumAmount1099.value() == minimum)) {
    sys.buf.MinimumAmount1099 = minimum;
    if (sys.acc.TryUpdate() != db::Level::Benign) return errorTail(" Saving Systems");
  }
  if (!unit.commit()) return errorTail(" Saving APLimits");
  return "";
}

// ---- history ---------------------------------------------------------------------------------------

std::vector<HistRow> historyOfYear(int year) {
  std::vector<HistRow> out;
  Local<APHistRecord> hist("APHist");
  Local<APVendorRecord> ven("APVendor");
  hist.acc.SetFile();
  while (hist.acc.TryNext() == db::Level::Benign) {
    if (hist.buf.Year != year) continue;
    ven.buf.VendorID = hist.buf.VendorID;
    if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign || ven.buf.Print1099 == 0) continue;
    out.push_back({hist.buf.rec(), ven.buf.rec()});
  }
  std::stable_sort(out.begin(), out.end(), [](const HistRow& a, const HistRow& b) {
    const std::string na = rt::upper(rt::clip(a.vendor.VendorName.str())), nb = rt::upper(rt::clip(b.vendor.VendorName.str()));
    return na != nb ? na < nb : a.vendor.VendorID < b.vendor.VendorID;
  });
  return out;
}

std::optional<APHistRecord> historyOf(uint32_t vendorId, int year) {
  Local<APHistRecord> hist("APHist");
  hist.buf.VendorID = vendorId;
  hist.buf.Year = int16_t(year);
  if (hist.acc.TryFetch(APHistRecord::KeyVendorYear) != db::Level::Benign) return std::nullopt;
  return hist.buf.rec();
}

// ---- balance recalculation ---------------------------------------------------------------------

BalanceRecalc recalculateBalances(int32_t today, const std::function<void(int, int)>& progress) {
  BalanceRecalc r;
  if (!readUserRights(UserID.str()).changeVendors) {
    r.problem = "This user is not allowed to make changes|to Vendor records.";
    return r;
  }
  std::vector<uint32_t> ids;
  {
    Local<APVendorRecord> ven("APVendor");
    ven.acc.SetFile();
    while (ven.acc.TryNext() == db::Level::Benign) ids.push_back(ven.buf.VendorID);
    if (!endedCleanly()) {
      r.problem = errorTail(" Reading APVendor");
      return r;
    }
  }
  const int total = int(ids.size());
  for (uint32_t id : ids) {
    db::Buffer<APVendorRecord> v("APVendor");
    v.VendorID = id;
    switch (rebuildYearToDate(v, today)) {
      case YtdResult::Done: ++r.vendors; break;
      case YtdResult::NotOnFile: break;   // deleted meanwhile
      case YtdResult::Failed:
        r.problem = "The 1099 amounts of vendor " + std::to_string(id) + " could not be rebuilt (" +
                    errorTail("") + "); the vendors before it are done.  Run the recalculation again.";
        return r;
    }
    if (progress) progress(r.vendors, total);
  }
  r.done = true;
  return r;
}

}  // namespace twkap::form1099
