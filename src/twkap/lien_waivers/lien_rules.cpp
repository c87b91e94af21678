/*
 * Reads, writes and deletes lien waiver records and the company's release settings, and turns a
 * waiver into the values and field texts of a statutory release. A window's edits start from
 * fetchWaiver, which hands out a read stamp, and return through saveWaiver, which refuses the
 * write when the stamp no longer fits; readSettings and saveSettings work the same way. The
 * writers here open a WorkUnit, test ok(), write and then commit, except takeBackWaivers, which
 * relies on its caller's unit. For printing, releaseValues gathers one waiver's values,
 * statutoryForm supplies the form's items, and fieldText or fillValue joins the two. The parsed
 * forms are the only changing state kept between calls, and a mutex guards them.
 */
#include "twkap/lien_waivers/lien_rules.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "suite/currency.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/company_settings.h"

namespace twkap::lien {

// One built-in form text. `name` is the data file's name without ".txt", spelled as formFileName
// gives it, and `text` holds the lines that parseForm splits.
struct FormText {
  const char* name;
  const char* text;
};
// `extern` is needed because a const array at namespace scope would otherwise be private to this
// source file. An entry with a null name ends the list; statutoryForm stops there, so an entry
// placed after it would not be found.
extern const FormText kFormTexts[];

namespace {

// rt::clip deals with the end of the text and the loop with the front. Only the space character is
// dropped at the front, so a leading tab stays.
std::string trimmed(std::string s) {
  s = rt::clip(s);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}


// The separator goes in only between parts that hold text, so a missing address line leaves no
// doubled comma: {"Mill", "", "Reno"} with ", " gives "Mill, Reno".
std::string joinNonBlank(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) {
    const std::string t = trimmed(p);
    if (t.empty()) continue;
    if (!out.empty()) out += sep;
    out += t;
  }
  return out;
}

}  // namespace

// ---- status ------------------------------------------------------------------------------------

std::string statusText(const APLienRecord& w) {
  // The signed date is tested first, so a waiver signed without a sent date still counts as
  // received.
  if (w.DateSigned) return "Signed waiver received";
  if (w.DateSent) return "Waiver sent";
  return "Not yet sent";
}

// The dates are tested in the same order as in statusText, so each waiver belongs to exactly one
// of the three boxes and the list agrees with the status it shows. Change the two together.
bool trackingShows(const APLienRecord& w, bool notYetSent, bool sentNotReceived, bool received) {
  if (w.DateSigned) return received;
  if (w.DateSent) return sentNotReceived;
  return notYetSent;
}

std::string releaseTypeName(ReleaseType t) {
  switch (t) {
    case ReleaseType::ConditionalFinal: return "Conditional Final";
    case ReleaseType::ConditionalProgress: return "Conditional Progress";
    case ReleaseType::UnconditionalFinal: return "Unconditional Final";
    case ReleaseType::UnconditionalProgress: return "Unconditional Progress";
  }
  // Reached only by a value outside the enum. With no default case, a compiler can warn when a new
  // type is added to the enum and not named here.
  return {};
}

// ---- settings ----------------------------------------------------------------------------------

namespace {
// The layout codes sit in fields with pay-status names. The array positions follow ReleaseType: 0
// conditional final in PayStatusPaid, 1 conditional progress in PayStatusOpen, 2 unconditional
// final in PayStatusAsOf, 3 unconditional progress in PayStatusReady. saveSettings writes them
// back in this order, so both must change together.
Settings settingsOf(const db::Buffer<APLimitsRecord>& r) {
  Settings s;
  s.read = stampOf(r);
  s.found = true;
  s.codes = {r.PayStatusPaid, r.PayStatusOpen, r.PayStatusAsOf, r.PayStatusReady};
  s.files = {rt::clip(r.LienCFFilename.str()), rt::clip(r.LienCPFilename.str()), rt::clip(r.LienUFFilename.str()),
             rt::clip(r.LienUPFilename.str())};
  return s;
}
}  // namespace

Settings readSettings(bool create, std::string* problem) {
  Local<APLimitsRecord> l("APLimits");
  l.buf.Report = kSettingsFamily;
  // The range narrows the walk by Report; the loop still compares the clipped family name, so a
  // record of another family is passed over.
  l.acc.SetRange(APLimitsRecord::KeyReport, 1);
  while (l.acc.TryNext() == db::Level::Benign)
    if (rt::clip(l.buf.Report.str()) == kSettingsFamily) return settingsOf(l.buf);
  Settings s;
  // The caller gets the defaults with `found` false and an untouched stamp, which saveSettings
  // takes to mean that there was no record when the window opened.
  if (!create) return s;
  WorkUnit unit({l.acc});
  // nothing is written outside a unit of work of its own (another station holding the file past
  // the wait): a write made then could not be taken back
  if (!unit.ok()) {
    if (problem) *problem = errorTail(" Inserting APLimits");
    return s;
  }
  // Clears what the search left in the buffer. It has to come before the priming, since clearing
  // afterwards would wipe the new id.
  l.buf.clear();
  if (l.acc.TryPrimeAutoInc() != db::Level::Benign) {
    if (problem) *problem = errorTail(" AutoIncrementing APLimits");
    return s;
  }
  l.buf.Report = kSettingsFamily;
  // The same default as Settings::codes, so a new record prints just as a missing one does.
  l.buf.PayStatusPaid = l.buf.PayStatusOpen = l.buf.PayStatusAsOf = l.buf.PayStatusReady = 1;
  // The commit counts as part of the insert: if either fails, the answer is the default settings
  // with `found` still false.
  if (l.acc.TryInsert() != db::Level::Benign || !unit.commit()) {
    if (problem) *problem = errorTail(" Inserting APLimits");
    return s;
  }
  return settingsOf(l.buf);
}

std::string saveSettings(const Settings& s, std::string_view userId, const std::string& dataPath) {
  // The right, the codes and the form files are all checked before the unit of work opens, so a
  // refusal for any of them touches no record and holds up no other station.
  if (const std::string refusal = invoiceActionRefusal(userId, InvoiceAction::LienWaiver); !refusal.empty()) return refusal;
  for (ReleaseType t : kReleaseOrder) {
    const int i = int(t);
    // The codes are unsigned, so this one test keeps them within 0 to 3.
    if (s.codes[i] > 3) return releaseTypeName(t) + ": the layout is A, B, a designed form or none.";
    // For codes 0, 1 and 2 a leftover file name is not checked, because it is dropped when the
    // record is written below.
    if (s.codes[i] != 3) continue;
    const std::string file = rt::clip(s.files[i]);
    if (file.empty()) return releaseTypeName(t) + ": name the designed form's file, or choose another layout.";
    const check_layouts::CheckFormFile found =
        check_layouts::existingCheckFormFile(dataPath, file, "the " + releaseTypeName(t) + " release", "lien release form");
    if (!found.problem.empty()) return found.problem;
  }
  Local<APLimitsRecord> l("APLimits");
  WorkUnit unit({l.acc});
  if (!unit.ok()) return errorTail(" Saving the Lien Waivers settings");
  bool found = false;
  l.buf.Report = kSettingsFamily;
  l.acc.SetRange(APLimitsRecord::KeyReport, 1);
  while (!found && l.acc.TryNext() == db::Level::Benign) found = rt::clip(l.buf.Report.str()) == kSettingsFamily;
  // over the record as the window read it: settings saved, made or removed at another station since
  // are refused, never written over
  constexpr const char* kNotSaved = "|The settings were not saved; what you chose is still in the window.  Cancel it and "
                                    "open Lien Waiver Settings again to see them as they are now.";
  // Catches two cases: a record that appeared or vanished since the window read it, and a
  // different record now standing in its place. A change made within the same row shows only at
  // the update, through the revision set below.
  if (found != s.read.read() || (found && l.buf.rowId() != s.read.row)) {
    // No file call has failed at this point, so the error is set by hand for writeRefusal to
    // report.
    db::setError(db::RecordChanged, "APLimits");
    return writeRefusal(l.buf, " Saving") + kNotSaved;
  }
  // The buffer gets the row and revision the window read, not the ones just fetched. Otherwise the
  // update would compare the record with its own latest state and overwrite the other station's
  // change.
  if (found) l.buf.setRow(s.read.row, s.read.rev);
  if (!found) {
    l.buf.clear();
    if (l.acc.TryPrimeAutoInc() != db::Level::Benign) return errorTail(" AutoIncrementing APLimits");
    l.buf.Report = kSettingsFamily;
  }
  // Same field order as in settingsOf; a swap here would give one release type the layout of
  // another.
  l.buf.PayStatusPaid = s.codes[0];
  l.buf.PayStatusOpen = s.codes[1];
  l.buf.PayStatusAsOf = s.codes[2];
  l.buf.PayStatusReady = s.codes[3];
  // a file is kept only for a type printed on a designed form
  auto file = [&](int i) { return s.codes[size_t(i)] == 3 ? rt::clip(s.files[size_t(i)]) : std::string(); };
  l.buf.LienCFFilename = file(0);
  l.buf.LienCPFilename = file(1);
  l.buf.LienUFFilename = file(2);
  l.buf.LienUPFilename = file(3);
  const db::Level written = found ? l.acc.TryUpdate() : l.acc.TryInsert();
  // A change made by another station gets the longer message, which tells the user to reopen the
  // window; other failures fall through to the plain error text.
  if (written != db::Level::Benign && changedElsewhere()) return writeRefusal(l.buf, " Saving") + kNotSaved;
  if (written != db::Level::Benign || !unit.commit()) return errorTail(" Saving the Lien Waivers settings");
  return "";
}

// ---- rights and edits --------------------------------------------------------------------------

bool mayKeepWaivers(std::string_view userId) { return requireInvoiceActionRight(userId, InvoiceAction::LienWaiver); }

// Walks the waiver file once and looks up each vendor and job only at its first appearance. The
// two maps last for this call alone, so a name changed on file shows at the next call.
std::vector<WaiverRow> waiverRows() {
  std::vector<WaiverRow> rows;
  std::map<uint32_t, std::string> vendors;
  // The optional tells a job that is not on file (nullopt) from one whose name is blank. Both
  // answers are remembered, so a missing job is not looked up again for each of its waivers.
  std::map<std::string, std::optional<std::string>> jobs;
  Local<APLienRecord> w("APLien");
  w.acc.SetFile();
  while (w.acc.TryNext() == db::Level::Benign) {
    WaiverRow r;
    r.w = w.buf.rec();
    if (!vendors.count(r.w.VendorID)) vendors[r.w.VendorID] = vendorName(r.w.VendorID);
    r.vendorName = vendors[r.w.VendorID];
    const std::string job = rt::clip(r.w.JobID.str());
    if (!jobs.count(job)) {
      JCHeaderRecord h;
      jobs[job] = readJob(job, h) ? std::optional<std::string>(h.JobName.str()) : std::nullopt;
    }
    const auto& name = jobs[job];
    r.jobName = name.value_or("");
    r.jobText = job + (name ? "  " + *name : "  Job Not Found");
    r.status = statusText(r.w);
    rows.push_back(std::move(r));
  }
  return rows;
}

long waiverCount() { return recordCount<APLienRecord>("APLien"); }

std::optional<APLienRecord> fetchWaiver(uint32_t id, ReadStamp* read) {
  Local<APLienRecord> w("APLien");
  w.buf.RecordID = id;
  // Id 0 answers nullopt without a search. `read` is filled only on success, so on failure the
  // caller's stamp stays as it was.
  if (!id || w.acc.TryFetch(APLienRecord::KeyRecordID) != db::Level::Benign) return std::nullopt;
  if (read) *read = stampOf(w.buf);
  return w.buf.rec();
}

// Fetches the record as it stands now and copies only the editable fields onto it, so a different
// vendor or job in `edited` has no effect. `read` must come from the same fetch that `edited` was
// built from, or the check for other stations' changes compares the wrong revisions.
bool saveWaiver(const APLienRecord& edited, std::string_view userId, std::string& problem, ReadStamp read) {
  if (!mayKeepWaivers(userId)) {
    problem = "You are not allowed to change lien waivers.";
    return false;
  }
  Local<APLienRecord> w("APLien");
  WorkUnit unit({w.acc});
  if (!unit.ok()) {   // written outside it, a save would be kept while reported as not saved
    problem = errorTail(" Saving APLien");
    return false;
  }
  w.buf.RecordID = edited.RecordID;
  if (w.acc.TryFetch(APLienRecord::KeyRecordID) != db::Level::Benign) {
    problem = "The lien waiver is no longer on file; another user may have deleted it.";
    return false;
  }
  // The fields the forms edit; vendor, job, cost code and co-payee stay as the waiver was made.
  w.buf.CheckNumber = edited.CheckNumber.str();
  w.buf.CheckDate = edited.CheckDate;
  w.buf.Amount = edited.Amount;
  w.buf.CutoffDate = edited.CutoffDate;
  w.buf.Disputed = edited.Disputed;
  w.buf.DateSent = edited.DateSent;
  w.buf.DateSigned = edited.DateSigned;
  w.buf.Comments = edited.Comments.str();
  // over the waiver as it was read: another station's change since is refused, never written over
  if (w.buf.rowId() != read.row) db::setError(db::RecordChanged, "APLien");
  else w.buf.setRow(read.row, read.rev);
  // The row test is repeated because the branch above only sets the error and does not return. A
  // mismatch must skip TryUpdate, and changedElsewhere then finds RecordChanged and picks the
  // longer message.
  if (w.buf.rowId() != read.row || w.acc.TryUpdate() != db::Level::Benign) {
    problem = changedElsewhere() ? writeRefusal(w.buf, " Saving") +
                                       "|The lien waiver was not saved; what you typed is still in the form.  Cancel it and open "
                                       "the waiver again to see it as it is now."
                                 : errorTail(" Saving APLien");
    return false;
  }
  if (!unit.commit()) {
    problem = errorTail(" Saving APLien");
    return false;
  }
  return true;
}

bool addWaiver(APLienRecord& typed, std::string_view userId, std::string& problem) {
  if (const std::string refusal = invoiceActionRefusal(userId, InvoiceAction::LienWaiver); !refusal.empty()) {
    problem = refusal;
    return false;
  }
  Local<APLienRecord> w("APLien");
  WorkUnit unit({w.acc});
  if (!unit.ok()) {   // written outside it, a waiver would be added while reported as not added
    problem = errorTail(" Inserting APLien");
    return false;
  }
  w.buf.clear();
  if (w.acc.TryPrimeAutoInc() != db::Level::Benign) {
    problem = errorTail(" Autoincrementing APLien");
    return false;
  }
  // Set aside because the next line copies the whole typed record over the buffer, its RecordID
  // included.
  const uint32_t id = w.buf.RecordID;
  w.buf = typed;
  w.buf.RecordID = id;
  if (w.acc.TryInsert() != db::Level::Benign || !unit.commit()) {
    problem = errorTail(" Inserting APLien");
    return false;
  }
  // Set only after the commit, so after a failure `typed` still holds the id it came with and can
  // be tried again.
  typed.RecordID = id;
  return true;
}

// Fetches the waiver with a new stamp, changes one field and leaves the right check and the write
// to saveWaiver. Only a change made between this fetch and the save is therefore refused, not one
// made since the list was drawn.
bool editWaiverCell(uint32_t id, int cell, const std::string& typed, std::string_view userId, std::string& problem,
                    APLienRecord* saved) {
  // the one cell typed, written at once over the waiver as it is now
  ReadStamp read;
  std::optional<APLienRecord> w = fetchWaiver(id, &read);
  if (!w) {
    problem = "The lien waiver is no longer on file; another user may have deleted it.";
    return false;
  }
  std::string plain;
  if (cell == 1) {
    if (!rt::deformatPicture(typed, "@d2b", plain)) {
      problem = "Please enter the cutoff date as month/day/year.";
      return false;
    }
    // `plain` holds the date as a number in text form. An emptied cell gives 0, which clears the
    // cutoff date.
    w->CutoffDate = plain.empty() ? 0 : int32_t(std::strtol(plain.c_str(), nullptr, 10));
  } else {
    // A text that does not fit the picture and one that does not parse both end as nullopt and
    // share one message. An emptied cell counts as 0.
    auto amount = rt::deformatPicture(typed, "@n-21.2", plain) ? rt::Decimal::parse(plain.empty() ? "0" : plain) : std::nullopt;
    if (!amount) {
      problem = "Please enter an amount such as 1,234.56.";
      return false;
    }
    // A number that parses may still not fit the field, and the assignment then throws. `w` is
    // only a copy of the record, so nothing has been written by then.
    try {
      // Cell 1 was dealt with above, so any cell other than 0 lands in the disputed amount.
      if (cell == 0)
        w->Amount = *amount;
      else
        w->Disputed = *amount;
    } catch (const rt::DecimalOverflow&) {
      problem = "The amount is too large.";
      return false;
    }
  }
  if (!saveWaiver(*w, userId, problem, read)) return false;
  if (saved) *saved = *w;
  return true;
}

// ---- deleting ----------------------------------------------------------------------------------

bool inDeleteRange(const APLienRecord& w, const DeleteRange& r) {
  // These two tests hold whatever ranges are chosen. With none of the three switches on, every
  // vendor waiver whose run mark is 0 passes, so a default DeleteRange means all of them.
  if (!w.VendorID || w.CurrentRun != 0) return false;
  if (r.dates) {
    // Any date type other than 'U' means the check date. Both ends belong to the range, and a
    // waiver without a date counts as 0, so it falls out of a range that starts above 0.
    const int32_t d = r.dateType == 'U' ? w.CutoffDate : w.CheckDate;
    if (d < r.dateFrom || d > r.dateTo) return false;
  }
  if (r.vendors && (w.VendorID < r.vendorFrom || w.VendorID > r.vendorTo)) return false;
  if (r.jobs) {
    const std::string job = rt::clip(w.JobID.str());
    // Job ids compare as text, not as numbers: a range from "100" to "200" takes in job "1500",
    // because "15" sorts after "10" and '1' before '2'.
    if (job < rt::clip(r.jobFrom) || job > rt::clip(r.jobTo)) return false;
  }
  return true;
}

namespace {
// The common body of deleteTagged and deleteRange. Exactly one of `ids` and `range` is given;
// `range` is used without a test when `ids` is null.
DeleteResult deleteWhere(const std::vector<uint32_t>* ids, const DeleteRange* range, std::string_view userId) {
  DeleteResult out;
  if (!mayKeepWaivers(userId)) {
    out.problem = "You are not allowed to delete lien waivers.";
    return out;
  }
  Local<APLienRecord> w("APLien");
  WorkUnit unit({w.acc}, 5);
  if (!unit.ok()) {
    out.problem = "The lien waivers are being changed by another user; try again in a moment.";
    return out;
  }
  // The ids are collected before the first delete, so the walk through the file does not run over
  // records that are vanishing beneath it.
  std::vector<uint32_t> targets;
  if (ids) {
    targets = *ids;
  } else {
    w.buf.CurrentRun = 0;
    w.acc.SetRange(APLienRecord::KeyCurrentRun, 1);
    while (w.acc.TryNext() == db::Level::Benign)
      if (inDeleteRange(w.buf.rec(), *range)) targets.push_back(w.buf.RecordID);
  }
  for (uint32_t id : targets) {
    w.buf.clear();
    w.buf.RecordID = id;
    // A waiver that cannot be fetched is not deleted (never the record the buffer held before).
    if (w.acc.TryFetch(APLienRecord::KeyRecordID) != db::Level::Benign) {
      // An id tagged twice also ends here the second time: it counts once as deleted and once as
      // missing. A missing waiver does not stop the others.
      ++out.missing;
      continue;
    }
    if (w.acc.TryDelete() != db::Level::Benign) {
      // The message is built before the rollback, while the failed delete's error is still the
      // latest one.
      out.problem = errorTail(" Deleting APLien");
      unit.rollback();
      // The rollback brings back the waivers deleted so far, so the count and the id list must not
      // report them. `missing` keeps its value.
      out.deleted = 0;
      out.deletedIds.clear();
      return out;
    }
    ++out.deleted;
    out.deletedIds.push_back(id);
  }
  if (!unit.commit()) {
    out.problem = errorTail(" Deleting APLien");
    out.deleted = 0;
    out.deletedIds.clear();
    return out;
  }
  out.done = true;
  return out;
}
}  // namespace

DeleteResult deleteTagged(const std::vector<uint32_t>& ids, std::string_view userId) {
  return deleteWhere(&ids, nullptr, userId);
}
DeleteResult deleteRange(const DeleteRange& r, std::string_view userId) { return deleteWhere(nullptr, &r, userId); }

// ---- a voided check ---------------------------------------------------------------------------

int takeBackWaivers(std::string_view checkNo, uint32_t vendorId) {
  const std::string check = rt::clip(std::string(checkNo));
  // A blank check number would otherwise match the vendor's waivers that carry no number, so
  // nothing is deleted for it.
  if (check.empty() || !vendorId) return 0;
  Local<APLienRecord> w("APLien");
  // As in deleteWhere, the ids are gathered first and the deletes follow in a loop of their own.
  std::vector<uint32_t> ids;
  w.buf.CheckNumber = check;
  w.acc.SetRange(APLienRecord::KeyCheck, 1);
  while (w.acc.TryNext() == db::Level::Benign)
    if (w.buf.VendorID == vendorId) ids.push_back(w.buf.RecordID);
  int deleted = 0;
  for (uint32_t id : ids) {
    w.buf.clear();
    w.buf.RecordID = id;
    if (w.acc.TryFetch(APLienRecord::KeyRecordID) != db::Level::Benign) continue;
    // Stops at the first failed delete, with earlier ones already made; the caller has to undo its
    // unit of work on -1. A waiver that can no longer be fetched is passed over and not counted.
    if (w.acc.TryDelete() != db::Level::Benign) return -1;
    ++deleted;
  }
  return deleted;
}

// ---- previous payments -------------------------------------------------------------------------

std::vector<PreviousPayment> previousPayments(int32_t since, int32_t before) {
  std::vector<PreviousPayment> rows;
  // the checks that already have a waiver, per vendor
  std::set<std::pair<uint32_t, std::string>> waived;
  {
    Local<APLienRecord> w("APLien");
    w.acc.SetFile();
    while (w.acc.TryNext() == db::Level::Benign) waived.insert({w.buf.VendorID, rt::clip(w.buf.CheckNumber.str())});
  }
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  Local<APVendorRecord> ven("APVendor");
  Local<JCHeaderRecord> job("JCHeader");
  std::map<uint32_t, std::string> names;
  // Within this function the lambda hides the vendorName function that waiverRows calls. It works
  // through the vendor file opened above and remembers each name; a vendor not on file is
  // remembered as "".
  auto vendorName = [&](uint32_t id) -> std::string {
    auto it = names.find(id);
    if (it != names.end()) return it->second;
    ven.buf.clear();
    ven.buf.VendorID = id;
    std::string n = ven.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? ven.buf.VendorName.str() : "";
    names[id] = n;
    return n;
  };
  pay.acc.SetFile();
  uint32_t row = 0;
  while (pay.acc.TryNext() == db::Level::Benign) {
    const APInvPmtRecord& p = pay.buf.rec();
    if (rt::clip(p.JobID.str()).empty() || p.PaidDate < since || p.PaidDate >= before) continue;
    inv.buf.clear();
    inv.buf.InvoiceID = p.InvoiceID;
    // The vendor, cost code and cutoff date come from the invoice, so a payment whose invoice
    // cannot be fetched is left out.
    if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
    const std::string check = rt::clip(p.CheckNo.str());
    // Card payments share the text "Card" in place of a number, so a waiver under it cannot be
    // tied to one payment and must not hide the rest.
    if (check != "Card" && waived.count({inv.buf.VendorID, check})) continue;
    PreviousPayment r;
    // Counted after the filters, so the rows run 1, 2, 3 without gaps. The number belongs to this
    // list only and is no record id.
    r.rowId = ++row;
    r.vendorId = inv.buf.VendorID;
    r.vendorName = vendorName(r.vendorId);
    r.checkNo = check;
    r.date = p.PaidDate;
    r.amountCents = cents(p.AmountPaid);
    r.jobId = rt::clip(p.JobID.str());
    job.buf.clear();
    job.buf.JobID = r.jobId;
    if (job.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign) r.jobName = job.buf.JobName.str();
    r.costCode = inv.buf.CostCode.str();
    if (p.CoPayee) r.coPayee = vendorName(p.CoPayee);
    r.cutoffDate = inv.buf.InvoiceDate;
    rows.push_back(std::move(r));
  }
  return rows;
}

uint32_t createFromPayment(const PreviousPayment& p, std::string_view userId, std::string& problem) {
  if (!mayKeepWaivers(userId)) {
    problem = "You are not allowed to create lien waivers.";
    return 0;
  }
  Local<APLienRecord> w("APLien");
  WorkUnit unit({w.acc});
  if (!unit.ok()) {
    problem = errorTail(" Inserting APLien");
    return 0;
  }
  w.buf.clear();
  if (w.acc.TryPrimeAutoInc() != db::Level::Benign) {
    problem = errorTail(" Autoincrementing APLien");
    return 0;
  }
  w.buf.VendorID = p.vendorId;
  w.buf.CheckNumber = p.checkNo;
  // Whole cents become a decimal with two places: 123456 gives 1234.56.
  w.buf.Amount = rt::Decimal::fromScaled(p.amountCents, 2);
  w.buf.CheckDate = p.date;
  w.buf.CutoffDate = p.cutoffDate;
  w.buf.JobID = p.jobId;
  w.buf.CostCode = p.costCode;
  // Run mark 0 puts the waiver within reach of deleteRange, and releaseValues then prints it only
  // under run filter 0.
  w.buf.CurrentRun = 0;
  w.buf.CoPayee = p.coPayee;
  if (w.acc.TryInsert() != db::Level::Benign || !unit.commit()) {
    problem = errorTail(" Inserting APLien");
    return 0;
  }
  return w.buf.RecordID;
}

// ---- release values ----------------------------------------------------------------------------

std::array<std::string, 3> addressLines(const std::string& address1, const std::string& address2, const std::string& city,
                                        const std::string& state, const std::string& zip) {
  std::string cityLine;
  // State and zip are used only when there is a city: "Reno", "NV" and "89501" give "Reno, NV
  // 89501". The clip below drops the blanks left at the end when the zip is missing.
  if (!trimmed(city).empty()) cityLine = trimmed(city) + ", " + trimmed(state) + "  " + trimmed(zip);
  cityLine = rt::clip(cityLine);
  const std::string a1 = rt::clip(address1), a2 = rt::clip(address2);
  if (!a1.empty() && !a2.empty()) return {a1, a2, cityLine};
  // Whichever of the two address lines is filled moves to the top and the city line follows it, so
  // no blank line prints between them.
  if (!a1.empty() || !a2.empty()) return {a1.empty() ? a2 : a1, cityLine, ""};
  return {cityLine, "", ""};
}

std::string stateName(std::string_view code) {
  static const std::map<std::string, std::string> kNames = {
      {"AL", "Alabama"}, {"AK", "Alaska"}, {"AZ", "Arizona"}, {"AR", "Arkansas"}, {"CA", "California"},
      {"CO", "Colorado"}, {"CT", "Connecticut"}, {"DE", "Delaware"}, {"FL", "Florida"}, {"GA", "Georgia"},
      {"HI", "Hawaii"}, {"ID", "Idaho"}, {"IL", "Illinois"}, {"IN", "Indiana"}, {"IA", "Iowa"},
      {"KS", "Kansas"}, {"KY", "Kentucky"}, {"LA", "Louisiana"}, {"ME", "Maine"}, {"MD", "Maryland"},
      {"MA", "Massachusetts"}, {"MI", "Michigan"}, {"MN", "Minnesota"}, {"MS", "Mississippi"}, {"MO", "Missouri"},
      {"MT", "Montana"}, {"NE", "Nebraska"}, {"NV", "Nevada"}, {"NH", "New Hampshire"}, {"NJ", "New Jersey"},
      {"NM", "New Mexico"}, {"NY", "New York"}, {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},
      {"OK", "Oklahoma"}, {"OR", "Oregon"}, {"PA", "Pennsylvania"}, {"RI", "Rhode Island"}, {"SC", "South Carolina"},
      {"SD", "South Dakota"}, {"TN", "Tennessee"}, {"TX", "Texas"}, {"UT", "Utah"}, {"VT", "Vermont"},
      {"VA", "Virginia"}, {"WA", "Washington"}, {"WV", "West Virginia"}, {"WI", "Wisconsin"}, {"WY", "Wyoming"},
      {"DC", "District of Columbia"}, {"PR", "Puerto Rico"}, {"OS", "Overseas"}, {"AB", "Alberta"},
      {"BC", "British Columbia"}, {"MB", "Manitoba"}, {"NB", "New Brunswick"}, {"NL", "Newfoundland"},
      {"NT", "Northwest Terr."}, {"NS", "Nova Scotia"}, {"NU", "Nunavut"}, {"ON", "Ontario"},
      {"PE", "Prince Edward Island"}, {"QC", "Quebec"}, {"SK", "Saskatchewan"}, {"YT", "Yukon"}};
  // Apart from blanks at either end the match is exact, so "ca" in lower case is not found and
  // comes back as typed.
  auto it = kNames.find(trimmed(std::string(code)));
  return it == kNames.end() ? trimmed(std::string(code)) : it->second;
}

int64_t checkAmountCents(const APLienRecord& w) {
  const int64_t waiver = cents(w.Amount.value());
  const std::string check = rt::clip(w.CheckNumber.str());
  // Without a vendor or a real check number there is nothing to match payments by, so the waiver's
  // own amount stands.
  if (!w.VendorID || check.empty() || check == "Card") return waiver;
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  pay.buf.CheckNo = check;
  pay.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
  // One check can pay several invoices: payments of 500.00 and 250.00 add up to 75000 cents, even
  // if the waiver covers only the 500.00.
  int64_t paid = 0;
  bool found = false;
  while (pay.acc.TryNext() == db::Level::Benign) {
    // The date keeps apart payments that carry the same number on different days. A waiver without
    // a check date takes payments of any date.
    if (w.CheckDate && pay.buf.PaidDate != w.CheckDate) continue;
    inv.buf.clear();
    inv.buf.InvoiceID = pay.buf.InvoiceID;
    // The vendor is checked through the payment's invoice, and a payment whose invoice is gone is
    // not added.
    if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign || inv.buf.VendorID != w.VendorID) continue;
    paid += cents(pay.buf.AmountPaid.value());
    found = true;
  }
  // `found` decides, not the sum, so payments that cancel out answer 0 and not the waiver's
  // amount.
  return found ? paid : waiver;
}

std::optional<ReleaseValues> releaseValues(uint32_t id, int runFilter, std::string& why) {
  why.clear();
  std::optional<APLienRecord> found = fetchWaiver(id);
  if (!found) {
    why = "Lien waiver " + std::to_string(id) + " is no longer on file.";
    return std::nullopt;
  }
  const APLienRecord& w = *found;
  // Tested before any vendor, customer or job is read, so a waiver of another run raises no
  // complaint about a missing record. `why` was cleared at the top and stays empty here.
  if (w.VendorID && w.CurrentRun != runFilter) return std::nullopt;
  if (!w.VendorID && !w.CustomerID) {
    why = "Lien waiver " + std::to_string(id) + " names neither a vendor nor a customer.";
    return std::nullopt;
  }
  const SystemsRecord company = readCompanySettings();
  ReleaseValues v;
  v.recordId = w.RecordID;
  v.currencyToken = company.UseCurrencyToken != 0;
  // When a waiver names both a vendor and a customer, the vendor decides who claims and who pays.
  if (w.VendorID) {
    Local<APVendorRecord> ven("APVendor");
    ven.buf.VendorID = w.VendorID;
    if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      why = "Lien waiver " + std::to_string(id) + ": vendor " + std::to_string(w.VendorID) + " is not on file.";
      return std::nullopt;
    }
    v.claimant = rt::clip(ven.buf.VendorName.str());
    v.payee = v.claimant;
    if (!rt::clip(w.CoPayee.str()).empty()) v.payee += " AND " + rt::clip(w.CoPayee.str());
    v.payer = rt::clip(company.CompanyName.str());
    v.payerLines = addressLines(company.Address1.str(), company.Address2.str(), company.City.str(), company.State.str(),
                                company.Zip.str());
  } else {
    Local<ARCustRecord> cust("ARCust");
    cust.buf.CustomerID = w.CustomerID;
    if (cust.acc.TryFetch(ARCustRecord::KeyCustomerID) != db::Level::Benign) {
      why = "Lien waiver " + std::to_string(id) + ": customer " + std::to_string(w.CustomerID) + " is not on file.";
      return std::nullopt;
    }
    v.claimant = v.payee = rt::clip(company.CompanyName.str());
    v.payer = rt::clip(cust.buf.CustomerName.str());
    v.payerLines = addressLines(cust.buf.Address.str(), cust.buf.Address2.str(), cust.buf.City.str(), cust.buf.State.str(),
                                cust.buf.Zip.str());
  }
  v.jobId = rt::clip(w.JobID.str());
  // A blank job id is accepted and leaves the job and owner values empty; a job id that is not on
  // file refuses the release.
  if (!v.jobId.empty()) {
    Local<JCHeaderRecord> job("JCHeader");
    job.buf.JobID = v.jobId;
    if (job.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) {
      why = "Lien waiver " + std::to_string(id) + ": job " + v.jobId + " is not on file.";
      return std::nullopt;
    }
    const JCHeaderRecord& j = job.buf.rec();
    v.jobName = rt::clip(j.JobName.str());
    v.jobLines = addressLines(j.Address.str(), j.Address2.str(), j.City.str(), j.State.str(), j.Zip.str());
    v.jobLocation = joinNonBlank({v.jobName, v.jobLines[0], v.jobLines[1], v.jobLines[2]}, ", ");
    // With the second address blank at most two lines are filled, which is why the third is not
    // used for the owner.
    const auto ownerLines = addressLines(j.OwnerAddress.str(), "", j.OwnerCity.str(), j.OwnerState.str(), j.OwnerZip.str());
    if (!trimmed(j.OwnerName.str()).empty())
      v.owner = joinNonBlank({j.OwnerName.str(), ownerLines[0], ownerLines[1]}, ", ");
  }
  v.checkNumber = rt::clip(w.CheckNumber.str());
  v.checkDate = w.CheckDate;
  v.cutoffDate = w.CutoffDate;
  v.amountCents = cents(w.Amount.value());
  v.disputedCents = cents(w.Disputed.value());
  v.checkAmountCents = checkAmountCents(w);
  return v;
}

// The suite's currency editor writes the amount; a release keeps its first 32 characters.
std::string releaseMoney(int64_t cents) { return suite::EDITCURRENCY(rt::Decimal::fromScaled(cents, 2), "", "Amount").substr(0, 32); }

// ---- statutory texts ---------------------------------------------------------------------------

namespace {
// Each name must equal a FormText name exactly, or statutoryForm throws for that type.
const char* formFileName(ReleaseType t) {
  switch (t) {
    case ReleaseType::ConditionalFinal: return "conditional_final";
    case ReleaseType::ConditionalProgress: return "conditional_progress";
    case ReleaseType::UnconditionalFinal: return "unconditional_final";
    case ReleaseType::UnconditionalProgress: return "unconditional_progress";
  }
  return "";
}

// Reads one item per line in the shape kind|text and keeps the items in the order of the text.
// Blank lines and lines starting with '#' are skipped, and the "source" line goes to the form
// itself and not into its items. An unknown kind throws, so a misspelled line cannot drop out of a
// release unnoticed.
StatutoryForm parseForm(const std::string& name, const char* text) {
  StatutoryForm f;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before any line is skipped, so the number in an error message is the line's place in
    // the text.
    ++number;
    // A carriage return left by Windows line ends is dropped first; otherwise a blank line would
    // look filled and fail for want of a bar.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only the first bar divides kind from text, so later bars stay part of the text, except in a
    // field, which is split once more.
    const size_t bar = line.find('|');
    if (bar == std::string::npos)
      throw std::runtime_error("The release form text " + name + ".txt has no \"|\" on line " + std::to_string(number) + ".");
    const std::string kind = line.substr(0, bar), rest = line.substr(bar + 1);
    FormItem item;
    if (kind == "source") {
      f.source = rest;
      continue;
    } else if (kind == "title") {
      item.kind = FormItem::Title;
    } else if (kind == "notice") {
      item.kind = FormItem::Notice;
    } else if (kind == "heading") {
      item.kind = FormItem::Heading;
    } else if (kind == "text") {
      item.kind = FormItem::Text;
    } else if (kind == "field") {
      item.kind = FormItem::Field;
      // "field|Claimant|{claimant}" gives the label "Claimant" and the value "{claimant}". Without
      // a second bar the whole rest is the label and the value stays blank.
      const size_t bar2 = rest.find('|');
      item.text = rest.substr(0, bar2);
      item.value = bar2 == std::string::npos ? "" : rest.substr(bar2 + 1);
      f.items.push_back(std::move(item));
      continue;
    } else {
      throw std::runtime_error("The release form text " + name + ".txt has an unknown item \"" + kind + "\" on line " +
                               std::to_string(number) + ".");
    }
    item.text = rest;
    f.items.push_back(std::move(item));
  }
  return f;
}
}  // namespace

const StatutoryForm& statutoryForm(ReleaseType t) {
  static std::mutex lock;
  // Entries of a std::map do not move when others are added, so the references handed out stay
  // good. Erasing or replacing an entry would break callers that still hold one.
  static std::map<int, StatutoryForm> forms;
  // Held while the text is parsed, so two threads asking for the same form do not parse it twice.
  // If the parse throws, nothing is stored and the next call tries again.
  std::lock_guard<std::mutex> hold(lock);
  auto it = forms.find(int(t));
  if (it != forms.end()) return it->second;
  const std::string name = formFileName(t);
  for (const FormText* f = kFormTexts; f->name; ++f)
    if (name == f->name) return forms.emplace(int(t), parseForm(name, f->text)).first->second;
  throw std::runtime_error("The release form text " + name + ".txt is missing from the program.");
}

namespace {
// The amount a money placeholder prints; null for a placeholder that is not money.
const int64_t* moneyOf(const std::string& placeholder, const ReleaseValues& v) {
  // The pointer leads into `v` and is good only while `v` lives. Null means "not money", which
  // keeps an amount of 0 apart from a placeholder of another kind.
  if (placeholder == "{amount}") return &v.amountCents;
  if (placeholder == "{checkAmount}") return &v.checkAmountCents;
  if (placeholder == "{disputed}") return &v.disputedCents;
  return nullptr;
}
}  // namespace

// Money comes from releaseMoney with its "$" cut out: "$1,234.56" loses its first character and
// becomes "1,234.56", while "-$12.00" loses its second and becomes "-12.00".
std::string fillValue(const std::string& placeholder, const ReleaseValues& v) {
  if (placeholder == "{claimant}") return v.claimant;
  if (placeholder == "{customer}" || placeholder == "{maker}") return v.payer;
  if (placeholder == "{jobLocation}") return v.jobLocation;
  if (placeholder == "{owner}") return v.owner;
  // A cutoff date of 0 means none was entered and prints as a blank.
  if (placeholder == "{throughDate}") return v.cutoffDate ? rt::Picture("@d02").format(static_cast<long long>(v.cutoffDate)) : "";
  // the label carries the "$"; a negative amount keeps its sign
  if (const int64_t* cents = moneyOf(placeholder, v)) return releaseMoney(*cents).erase(*cents < 0 ? 1 : 0, 1);
  if (placeholder == "{payableTo}") return v.payee;
  return {};
}

std::pair<std::string, std::string> fieldText(const FormItem& item, const ReleaseValues& v) {
  const int64_t* cents = moneyOf(item.value, v);
  // Text fields, and money when the company shows no token, keep the label as written and take
  // their value from fillValue. A field without a placeholder gets an empty value, left to be
  // filled in by hand.
  if (!cents || !v.currencyToken) return {item.text, item.value.empty() ? "" : fillValue(item.value, v)};
  const int64_t c = *cents;
  // The editor is called here only for its picture, hence the empty amount; the real amount is
  // formatted with that picture below.
  const std::string picture = suite::EDITCURRENCY(rt::Decimal(), "@n-21.2", "Token");
  std::string label = rt::clip(item.text);
  // The "$" leaves the label so that it does not print twice: "Amount of Check: $" becomes "Amount
  // of Check: ", with one blank before the amount.
  if (!label.empty() && label.back() == '$') label = rt::clip(label.substr(0, label.size() - 1)) + " ";
  return {label, trimmed(rt::Picture(picture).format(rt::Decimal::fromScaled(c, 2)))};
}

std::vector<std::string> jobsMatching(const std::string& typed) {
  std::vector<std::string> out;
  const std::string want = rt::upper(rt::clip(typed));
  // An empty text is contained in every string, so without this test a blank entry would list all
  // the jobs.
  if (want.empty()) return out;
  Local<JCHeaderRecord> j("JCHeader");
  j.acc.Set(JCHeaderRecord::KeyJobID);
  while (j.acc.TryNext() == db::Level::Benign) {
    const std::string id = rt::clip(j.buf.JobID.str()), name = rt::clip(j.buf.JobName.str());
    // Id and name are searched as one text joined by a blank, so "45 mi" finds job "1045" named
    // "Mill". The listed line uses " - " instead, which the search does not see.
    if (rt::upper(id + " " + name).find(want) != std::string::npos) out.push_back(id + " - " + name);
  }
  return out;
}

std::string paddedJobId(const std::string& typed, size_t length) {
  std::string t = rt::clip(typed);
  // With a length of 7, "1234" becomes "1234000". A blank entry stays blank, and an id already
  // long enough is neither padded nor cut.
  if (!t.empty() && t.size() < length) t.append(length - t.size(), '0');
  return t;
}

}  // namespace twkap::lien
