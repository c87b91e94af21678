// The rules behind the vendor form's smaller tab lists.
#include "twkap/vendors/vendor_tab_lists.h"

#include <algorithm>
#include <cctype>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace twkap {

namespace {

// Each row of the vendor's amounts paid by year, read in the vendor-year order.
template <class Fn>
void eachPaidYear(uint32_t vendorId, Fn fn) {
  Local<APHistRecord> h("APHist");
  h.buf.VendorID = vendorId;
  if (h.acc.SetRange(APHistRecord::KeyVendorYear, 1) != db::Level::Benign) return;
  while (h.acc.TryNext() == db::Level::Benign) fn(h.buf.rec());
}

bool yearTaken(uint32_t vendorId, int16_t year, uint32_t exceptRecord) {
  bool taken = false;
  eachPaidYear(vendorId, [&](const APHistRecord& r) { taken = taken || (r.Year == year && r.RecordID != exceptRecord); });
  return taken;
}

}  // namespace

std::string contactFullName(std::string_view first, std::string_view middle, std::string_view last) {
  const std::string m = rt::clip(middle);
  return rt::clip(first) + " " + (m.empty() ? "" : m + ". ") + rt::clip(last);
}

std::string surchargeText(const rt::Decimal& rate) { return rt::formatPicture(rate.toString(), "@n-7.2") + "%"; }

// ---- amounts paid by year --------------------------------------------------------------------------

int16_t nextPaidYear(uint32_t vendorId, int32_t today) {
  const auto thisYear = int16_t(rt::year(today));
  int16_t latest = 0;
  bool hasThisYear = false;
  eachPaidYear(vendorId, [&](const APHistRecord& r) {
    latest = std::max(latest, r.Year);
    hasThisYear = hasThisYear || r.Year == thisYear;
  });
  return hasThisYear ? int16_t(latest + 1) : thisYear;
}

bool addPaidYear(uint32_t vendorId, int16_t year, APHistRecord& added) {
  if (!mayWriteVendorChild(kMiscellaneousTab)) return false;
  Local<APHistRecord> h("APHist");
  if (h.acc.PrimeRecord() != db::Level::Benign) {
    notify(errorTail(" Autoincrementing APHist"));
    return false;
  }
  h.buf.VendorID = vendorId;
  h.buf.Year = year;
  if (h.acc.TryInsert() != db::Level::Benign) {
    h.acc.CancelAutoInc();
    notify(errorTail(" Adding APHist"));
    return false;
  }
  added = h.buf.rec();
  return true;
}

namespace {

// The edit applied to the row in `h`; the refusal's text and caption when the typed text is not taken.
std::pair<std::string, std::string> applyPaidYearEdit(Local<APHistRecord>& h, uint32_t recordId, int column,
                                                      const std::string& text) {
  std::string plain;
  if (column == 1) {
    const long year = rt::deformatPicture(text, "@n_6", plain) && !plain.empty() ? std::strtol(plain.c_str(), nullptr, 10) : 0;
    if (year < 1900 || year > 2999) return {"Please enter a year from 1900 to 2999.", "Amount Paid"};
    if (yearTaken(h.buf.VendorID, int16_t(year), recordId))
      return {"The vendor already has amounts paid for " + std::to_string(year) + ".", "Amount Paid"};
    h.buf.Year = int16_t(year);
    return {};
  }
  auto amount = rt::deformatPicture(text, "@n-21.2", plain) ? rt::Decimal::parse(plain.empty() ? "0" : plain) : std::nullopt;
  try {
    if (!amount) throw rt::DecimalOverflow("not a number");
    h.buf.Amount = *amount;
  } catch (const rt::DecimalOverflow&) {
    return {"Please enter an amount.", "Amount Paid"};
  }
  return {};
}

}  // namespace

bool editPaidYear(uint32_t recordId, int column, const std::string& text,
                  const std::function<bool(const APHistRecord&)>& asShown) {
  if (!mayWriteVendorChild(kMiscellaneousTab)) return false;
  if (column != 1 && column != 2) return false;
  // the row looked at and written in one unit, so another station's change cannot come between;
  // what is refused is told once the unit has ended
  std::pair<std::string, std::string> refused;
  {
    Local<APHistRecord> h("APHist");
    WorkUnit unit(db::Database::current(), 5);
    h.buf.RecordID = recordId;
    if (!unit.ok()) {
      refused = {errorTail(" Saving APHist"), ""};
    } else if (h.acc.TryFetch(APHistRecord::KeyRecordID) != db::Level::Benign) {
      refused = {errorTail(" Getting APHist"), ""};
    } else if (asShown && !asShown(h.buf.rec())) {
      db::setError(db::RecordChanged, "APHist");   // refused as the store refuses a row changed since it was read
      refused = {writeRefusal(h.buf, " Saving") + "|The amount paid was not changed; the list now shows it as saved there.",
                 "Amount Paid"};
    } else if (refused = applyPaidYearEdit(h, recordId, column, text); refused.first.empty()) {
      if (h.acc.TryUpdate() != db::Level::Benign || !unit.commit()) refused = {errorTail(" Saving APHist"), ""};
    }
  }
  if (refused.first.empty()) return true;
  if (refused.second.empty()) notify(refused.first);
  else notify(refused.first, refused.second, rt::Icon::Exclamation);
  return false;
}

// ---- classification list -----------------------------------------------------------------------------

std::vector<std::string> classifications() { return dropListValues(kClassificationList); }

std::vector<std::string> dropListValues(std::string_view list) {
  std::vector<std::string> out;
  Local<DropListRecord> d("DropList");
  d.buf.FieldName = std::string(list);
  if (d.acc.SetRange(DropListRecord::KeyFieldValue, 1) != db::Level::Benign) return out;
  while (d.acc.TryNext() == db::Level::Benign) out.push_back(rt::clip(d.buf.StringVal.str()));
  return out;
}

bool isClassification(std::string_view value) {
  const std::string want = rt::upper(rt::clip(value));
  for (const auto& c : classifications())
    if (rt::upper(rt::clip(c)) == want) return true;
  return false;
}

bool addDropListValue(std::string_view list, std::string_view value, std::string_view userId, int32_t today,
                      const char* insertTail) {
  Local<DropListRecord> d("DropList");
  if (d.acc.PrimeRecord() != db::Level::Benign) {
    notify(errorTail(" Autoincrementing DropList"));
    return false;
  }
  d.buf.FieldName = std::string(list);
  d.buf.StringVal = rt::clip(value);
  d.buf.UserID = std::string(userId);
  d.buf.Date = today;
  if (d.acc.TryInsert() != db::Level::Benign) {
    d.acc.CancelAutoInc();
    notify(errorTail(insertTail));
    return false;
  }
  return true;
}

}  // namespace twkap
