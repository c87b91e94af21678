/*
 * Keeps the limits that decide which invoices are offered for payment, and tests invoices against
 * them. The limits are one APLimits row found by its Report value, plus LimList rows for
 * hand-picked vendors and jobs. readPayLimits loads both into a PayLimits, whose passes then
 * judges invoices without reading the limits again. For editing, ensurePayLimits finds or makes
 * the row and hands out a ReadStamp, which savePayLimits needs to refuse a save over another
 * station's change. The ready-to-pay listing format is a separate row of the same file.
 */
#include "twkap/payments/pay_limits.h"

#include <algorithm>
#include <cctype>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"

namespace twkap::payments {
namespace {

// Job numbers are compared only after passing through here on both sides, so case and clipped
// blanks make no difference.
std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return rt::clip(s);
}
// Reads a day number held in a two-decimal amount: 80000.00 is 8000000 cents, which gives day
// 80000.
int32_t dayOf(const rt::Dec<15, 2>& d) { return int32_t(cents(d) / 100); }

// A range applies when either end is set; an end left empty leaves that side open.
bool inRange(int32_t v, int32_t from, int32_t to) {
  if (!from && !to) return true;
  return (!from || v >= from) && (!to || v <= to);
}

// On true the row is in l.buf. On false, failed tells a read error from a row that is simply not
// there; callers passing nullptr treat the two alike.
bool readByReport(Local<APLimitsRecord>& l, const char* report, bool* failed) {
  l.buf.clear();
  l.buf.Report = report;
  l.acc.SetRange(APLimitsRecord::KeyReport, 1);
  const db::Level r = l.acc.TryNext();
  if (r == db::Level::Benign) return true;
  if (failed) *failed = !endedCleanly();
  return false;
}

}  // namespace

bool PayLimits::active() const {
  if (!found) return false;
  const APLimitsRecord& l = rec;
  // A from or to value for vendors or jobs does not count by itself; the SelectedVendors or
  // SelectedJobs choice switches it on. For JobNonJob and InvoiceType, "B" is the value that
  // limits nothing.
  return l.SelectedVendors != 0 || l.SelectedJobs != 0 || l.DueDate || l.DiscountDate || l.DateFrom || l.DateTo ||
         cents(l.RefFrom) != 0 || cents(l.RefTo) != 0 || rt::clip(l.JobNonJob.str()) != "B" ||
         rt::clip(l.InvoiceType.str()) != "B" || l.Overpayments || l.RetentionInAging || l.DuplicateNumber;
}

// An invoice must meet every limit that is set; the first one it misses rejects it. today matters
// only to the discount test at the end.
bool PayLimits::passes(const APInvRecord& inv, int32_t today) const {
  if (!active()) return true;
  const APLimitsRecord& l = rec;
  if (!inRange(inv.InvoiceDate, l.DateFrom, l.DateTo)) return false;
  // The field names mislead here: DueDate and DiscountDate are the two ends of the due date range,
  // and RefFrom and RefTo are the ends of the discount expiry range, stored as day numbers. An
  // invoice with no date counts as day 0, so it fails once a from date is set.
  if (!inRange(inv.DueDate, l.DueDate, l.DiscountDate)) return false;
  if (!inRange(inv.DiscountExpires, dayOf(l.RefFrom), dayOf(l.RefTo))) return false;
  if (l.RetentionInAging) {
    // retention is all that is left: nothing else to select, some retention not yet selected
    if (leftToSelectCents(inv) != 0 || retentionLeftCents(inv) == 0) return false;
  }
  if (l.SelectedVendors == 1) {
    // An empty VendorTo means one vendor: from 12 with to 0 passes only vendor 12. An empty JobTo
    // below works the same way.
    const uint32_t from = l.VendorFrom, to = l.VendorTo ? l.VendorTo : l.VendorFrom;
    if (inv.VendorID < from || inv.VendorID > to) return false;
  } else if (l.SelectedVendors == 2) {
    // Needs the list sorted, as readPayLimits leaves it. With picking chosen and nothing picked,
    // no invoice passes.
    if (!std::binary_search(vendors.begin(), vendors.end(), inv.VendorID)) return false;
  }
  const std::string job = upper(inv.JobID.str());
  if (l.SelectedJobs == 1) {
    const std::string from = upper(l.JobFrom.str()), to = upper(l.JobTo.str()).empty() ? from : upper(l.JobTo.str());
    // Compared as text, not as numbers: "A10" lies between "A1" and "A2", and "100" comes before
    // "20".
    if (job < from || job > to) return false;
  } else if (l.SelectedJobs == 2) {
    if (!std::binary_search(jobs.begin(), jobs.end(), job)) return false;
  }
  const std::string jobNonJob = rt::clip(l.JobNonJob.str());
  // "J" wants invoices with a job and "N" those without; other values let both through.
  if (jobNonJob == "J" && job.empty()) return false;
  if (jobNonJob == "N" && !job.empty()) return false;
  const std::string type = rt::clip(l.InvoiceType.str());
  if (!type.empty() && type != "B" && rt::clip(inv.Type.str()) != type) return false;
  // Despite its name, DuplicateNumber keeps only invoices with discount still to take that has not
  // expired. One expiring today still passes.
  if (l.DuplicateNumber && ((inv.Discount.value() - inv.DiscountTaken.value()).isZero() || inv.DiscountExpires < today)) return false;
  return true;
}

// Without a stored row found stays false, and passes then lets every invoice through.
PayLimits readPayLimits() {
  PayLimits out;
  Local<APLimitsRecord> l("APLimits");
  if (!readByReport(l, kPayLimits, nullptr)) return out;
  out.found = true;
  out.rec = l.buf.rec();
  for (const auto& r : pickedList(out.rec.LimitID, "VendorID")) out.vendors.push_back(r.NumericValue);
  // Upper-cased here because passes looks up the invoice's job in upper case.
  for (const auto& r : pickedList(out.rec.LimitID, "JobID")) out.jobs.push_back(upper(r.StringValue.str()));
  if (GENERIC) {
    // Without job cost the limits window shows no jobs, job or non-job invoices, invoice types or
    // the miscellaneous choices: what was saved of them while job cost was installed limits nothing
    // (and comes back if it is installed again).
    out.rec.SelectedJobs = 0;
    out.rec.JobNonJob = "B";
    out.rec.InvoiceType = "B";
    out.rec.DuplicateNumber = 0;
    out.rec.RetentionInAging = 0;
    out.jobs.clear();
  }
  // passes searches both lists with binary_search, which gives wrong answers on unsorted data.
  std::sort(out.vendors.begin(), out.vendors.end());
  std::sort(out.jobs.begin(), out.jobs.end());
  return out;
}

// Reads first and opens a work unit only when the row has to be made. The stamp given back belongs
// to the row in out, and should go to savePayLimits with it. created becomes true only when this
// call inserted the row.
bool ensurePayLimits(APLimitsRecord& out, bool* created, std::string* error, ReadStamp* read) {
  if (created) *created = false;
  Local<APLimitsRecord> l("APLimits");
  bool failed = false;
  if (readByReport(l, kPayLimits, &failed)) {
    out = l.buf.rec();
    if (read) *read = stampOf(l.buf);
    return true;
  }
  // A read error must stop here: taking it for a missing row would go on to insert a second one.
  if (failed) {
    if (error) *error = errorTail(" Reading APLimits");
    return false;
  }
  WorkUnit unit({l.acc});
  if (!unit.ok()) {
    if (error) *error = "Error Incrementing APLimits";
    return false;
  }
  // another station may have made it meanwhile
  if (readByReport(l, kPayLimits, nullptr)) {
    out = l.buf.rec();
    if (read) *read = stampOf(l.buf);
    return true;
  }
  l.buf.clear();
  if (l.acc.TryPrimeAutoInc() != db::Level::Benign) {
    if (error) *error = "Error Incrementing APLimits";
    return false;
  }
  l.buf.Report = kPayLimits;
  l.buf.JobNonJob = "B";
  l.buf.InvoiceType = "B";
  if (l.acc.TryInsert() != db::Level::Benign || !unit.commit()) {
    if (error) *error = "Error Inserting APLimits Record";
    return false;
  }
  out = l.buf.rec();
  if (read) *read = stampOf(l.buf);
  if (created) *created = true;
  return true;
}

// read works both ways: it carries the stamp of the row the caller started from, and after a
// successful save the stamp of the row now stored.
bool savePayLimits(const APLimitsRecord& rec, std::string* error, ReadStamp& read) {
  Local<APLimitsRecord> l("APLimits");
  WorkUnit unit({l.acc});
  if (!unit.ok()) {
    if (error) *error = errorTail(" Saving APLimits");
    return false;
  }
  APLimitsRecord row = rec;
  // Set again whatever the caller passed, since readByReport finds the row by this value alone.
  row.Report = kPayLimits;
  // over the limits as the window read them: another station's save since is refused
  if (writeAsRead(l, row, read) != db::Level::Benign) {
    if (error)
      *error = writeRefusal(l.buf, " Saving") + (changedElsewhere() ? "|The limits were not saved; what you typed is still in the "
                                                                     "window.  Cancel it and open it again to see the limits as "
                                                                     "they are now."
                                                                   : "");
    return false;
  }
  if (!unit.commit()) {
    if (error) *error = errorTail(" Saving APLimits");
    return false;
  }
  // Moved on only after the commit, so the same window can save again; a refused or failed save
  // leaves the caller's stamp as it was.
  read = stampOf(l.buf);
  return true;
}

// Resets the row but leaves the picked vendors and jobs in LimList; with both selections at 0,
// passes no longer looks at them. Fields not named here keep their values.
bool clearPayLimits(std::string* error) {
  Local<APLimitsRecord> l("APLimits");
  if (!readByReport(l, kPayLimits, nullptr)) return true;   // nothing to clear
  APLimitsRecord r = l.buf.rec();
  r.DateFrom = r.DateTo = r.DueDate = r.DiscountDate = 0;
  r.RefFrom = rt::Decimal(0);
  r.RefTo = rt::Decimal(0);
  r.SelectedVendors = 0;
  r.VendorFrom = r.VendorTo = 0;
  r.SelectedJobs = 0;
  r.JobFrom = "";
  r.JobTo = "";
  r.JobNonJob = "B";
  r.InvoiceType = "B";
  r.Overpayments = r.RetentionInAging = r.DuplicateNumber = 0;
  // Taken from the row as read, not from the emptied copy, so that savePayLimits can still notice
  // a change made in between.
  ReadStamp read = stampOf(l.buf);
  return savePayLimits(r, error, read);
}

std::vector<LimListRecord> pickedList(uint32_t limitId, const std::string& type) {
  Local<LimListRecord> ll("LimList");
  std::vector<LimListRecord> out;
  // The three fields are filled before SetRange, which limits the reading to rows that match them.
  // Jobs are read by the text key, other types by the numeric key.
  ll.buf.LimitFile = "APLimits";
  ll.buf.LimitID = limitId;
  ll.buf.LimitType = type;
  ll.acc.SetRange(type == "JobID" ? LimListRecord::KeyString : LimListRecord::KeyNumeric, 3);
  while (ll.acc.TryNext() == db::Level::Benign) out.push_back(ll.buf.rec());
  return out;
}

// Adding something already on the list counts as success and stores nothing. Jobs are matched by
// text without regard to case, other types by number; the text itself is stored as given.
bool addPicked(uint32_t limitId, const std::string& type, uint32_t number, const std::string& text, std::string* error) {
  for (const auto& r : pickedList(limitId, type))
    if (type == "JobID" ? upper(r.StringValue.str()) == upper(text) : r.NumericValue == number) return true;   // already there
  Local<LimListRecord> ll("LimList");
  WorkUnit unit({ll.acc});
  ll.buf.clear();
  if (!unit.ok() || ll.acc.TryPrimeAutoInc() != db::Level::Benign) {
    if (error) *error = "Error Incrementing LimList";
    return false;
  }
  ll.buf.LimitFile = "APLimits";
  ll.buf.LimitID = limitId;
  ll.buf.LimitType = type;
  ll.buf.NumericValue = number;
  ll.buf.StringValue = text;
  if (ll.acc.TryInsert() != db::Level::Benign || !unit.commit()) {
    if (error) *error = errorTail(" Inserting LimList");
    return false;
  }
  return true;
}

// False covers both a record that is no longer there and a delete that failed.
bool removePicked(uint32_t recordId) {
  Local<LimListRecord> ll("LimList");
  ll.buf.RecordID = recordId;
  return ll.acc.TryFetch(LimListRecord::KeyRecordID) == db::Level::Benign && ll.acc.TryDelete() == db::Level::Benign;
}

// An existing format is returned as it stands. When false comes back after a failed store, out
// still holds the default format, so the listing can run from it.
bool ensureReadyToPayFormat(APLimitsRecord& out, std::string* error) {
  Local<APLimitsRecord> l("APLimits");
  if (readByReport(l, kReadyToPay, nullptr)) {
    out = l.buf.rec();
    return true;
  }
  WorkUnit unit({l.acc});
  l.buf.clear();
  // A failure is only noted at this point, because out has to be filled below before the function
  // may return.
  const bool primed = unit.ok() && l.acc.TryPrimeAutoInc() == db::Level::Benign;
  // the format is handed to the listing from the buffer even when it could not be stored
  l.buf.Report = kReadyToPay;
  l.buf.ReportTitle = "Temporary Ready To Pay Listing";
  l.buf.UserID = UserID.str();
  l.buf.InvoiceType = "B";
  l.buf.NonJob = 1;
  l.buf.PayStatusReady = 1;
  l.buf.ReportFormat = "St";
  l.buf.InvoicePrintOrder = "P";
  l.buf.JobNonJob = "B";
  l.buf.CostCodeTo = "A";
  out = l.buf.rec();
  if (!primed) {
    if (error) *error = errorTail(" Autoincrementing APLimits");
    return false;
  }
  if (l.acc.TryInsert() != db::Level::Benign || !unit.commit()) {
    if (error) *error = errorTail(" Inserting APLimits");
    return false;
  }
  out = l.buf.rec();
  return true;
}

}  // namespace twkap::payments
