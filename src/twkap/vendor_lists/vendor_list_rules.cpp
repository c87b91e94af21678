/*
 * Decides which vendors a "Vendor List" saved format prints, words that choice, and works out
 * where names and labels fall on a page. A format's settings sit in an APLimits record, its picked
 * vendors and user-field tests in lists kept beside it, and both are written through the shared
 * saved_formats code. selectVendors() reads the vendor file in key order and drops vendors by one
 * test after another; the job's vendors must have been gathered before it is called. Selection,
 * description and filter expression all read the insurance flags through insuranceWindow(). Label
 * stocks are parsed from text tables on first use and then kept.
 */
#include "twkap/vendor_lists/vendor_list_rules.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "db/dictionary.h"
#include "rt/evaluate.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"

namespace twkap::vendor_lists {

struct PageText {
  const char* name;
  const char* text;
};
// The table ends with an entry whose name is null. labelStock() stops only there, so a new entry
// has to go in before it.
extern const PageText kLabelPageTexts[];

namespace {

std::string clip(std::string_view s) { return rt::clip(s); }
std::string upper(std::string_view s) { return rt::upper(rt::clip(s)); }
std::string ltrim(const std::string& s) {
  const size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}
long long whole(const rt::Decimal& d) { return (long long)d.scaledTo(0); }

// The texts "VendorID" and "APVendorUD" are the keys the lists are stored under. readFormatLists()
// asks for the same two, so a change here without one there would lose the picks of saved formats.
saved_formats::PickedLists picked(const FormatLists& l) {
  saved_formats::PickedLists p;
  p.setNumbers("VendorID", l.vendors);
  p.setTexts("APVendorUD", l.tests);
  return p;
}

}  // namespace

// The header's extern declaration gives this constant external linkage, which a namespace-level
// const would not have by itself. The saved-format calls below pass it to say whose formats they
// mean.
const saved_formats::Family kVendorListFormats{"APLimits", kFamily, kCaption, true, true, false};

// ---- saved formats -----------------------------------------------------------------------------

FormatLists readFormatLists(uint32_t limitId) {
  const saved_formats::PickedLists p = saved_formats::readPicked(kVendorListFormats, limitId);
  FormatLists out;
  out.vendors = p.numbers("VendorID");
  out.tests = p.texts("APVendorUD");
  return out;
}

// Works as the callback of loadDefaults() too, so a value set here is also what an existing format
// goes back to when its defaults are loaded.
void primeFormat(APLimitsRecord& f) {
  f.Report = kFamily;
  f.UserID = UserID.str();
  f.PrintOrder = "I";
  f.ReportFormat = "Na";
  f.InvoiceType = "B";
  f.Orientation = "P";
}

void loadDefaults(APLimitsRecord& f) { saved_formats::loadDefaults(f, primeFormat); }

// Compares without regard to case or trailing blanks but rewrites only what it does not recognize:
// a stored "n" stays "n", while a blank or "X" order becomes "I". That is why the code below
// compares these fields through upper().
void fixFormat(APLimitsRecord& f) {
  if (clip(f.UserID.str()).empty()) f.UserID = UserID.str();
  if (upper(f.PrintOrder.str()) != "N") f.PrintOrder = "I";
  const std::string type = upper(f.InvoiceType.str());
  if (type != "V" && type != "S") f.InvoiceType = "B";
  if (upper(f.Orientation.str()) != "L") f.Orientation = "P";
  f.Report = kFamily;
}

bool lockedAgainstMe(const APLimitsRecord& f) { return saved_formats::lockedAgainstMe(kVendorListFormats, f); }

bool saveFormat(APLimitsRecord& f, const FormatLists* lists, std::string& error) {
  f.Report = kFamily;
  // Without lists a null pointer goes down instead of an empty set, which keeps "no lists given"
  // apart from "lists given but empty".
  if (!lists) return saved_formats::save(kVendorListFormats, f, nullptr, error);
  const saved_formats::PickedLists p = picked(*lists);
  return saved_formats::save(kVendorListFormats, f, &p, error);
}

bool deleteFormat(uint32_t limitId, std::string& error) {
  return saved_formats::remove<APLimitsRecord>(kVendorListFormats, limitId, error);
}

uint32_t copyFormat(uint32_t limitId, std::string& error) {
  return saved_formats::copy<APLimitsRecord>(kVendorListFormats, limitId, error);
}

// Reads into a local buffer first, so `f` keeps its old content when the format is not found.
bool fetchFormat(uint32_t limitId, APLimitsRecord& f) {
  Local<APLimitsRecord> g("APLimits");
  if (!saved_formats::detail::fetch(kVendorListFormats, g, limitId)) return false;
  f = g.buf.rec();
  return true;
}

// ---- insurance ---------------------------------------------------------------------------------

InsuranceWindow insuranceWindow(const APLimitsRecord& f, Coverage c) {
  // The conditions are kept in APLimits fields whose names speak of other things; this switch is
  // the map. Each row gives expired, next, non-compliant and days, in the member order of
  // InsuranceWindow, so reordering that struct would silently mix up the flags. For workers comp,
  // PayStatusOpen is "expired" and RefFrom holds the days.
  switch (c) {
    case WorkersComp: return {f.PayStatusOpen != 0, f.PayStatusUnposted != 0, f.DuplicateAmount != 0, whole(f.RefFrom.value())};
    case GeneralLiability: return {f.PayStatusReady != 0, f.PayStatusAsOf != 0, f.SelectedCostCodes != 0, whole(f.RefTo.value())};
    case ExcessLiability: return {f.PayStatusPaid != 0, f.SeparateByJob != 0, f.SelectedDates != 0, whole(f.FPFrom.value())};
    case AutoInsurance: return {f.VendorsWithNoInvoices != 0, f.RetentionInAging != 0, f.RetentionInApprovedAmount != 0, whole(f.FPTo.value())};
  }
  return {};
}

bool anyInsuranceCondition(const APLimitsRecord& f) {
  for (int c = 0; c < 4; ++c) {
    const InsuranceWindow w = insuranceWindow(f, Coverage(c));
    if (w.expired || w.next || w.nonCompliant) return true;
  }
  return false;
}

namespace {

struct VendorCoverage {
  uint8_t onFile;
  rt::Date expires;
  std::string compliance;
};
// Brings the four coverages of a vendor into one shape, so that meetsInsurance() can loop over
// them with the same index it gives insuranceWindow().
VendorCoverage coverageOf(const APVendorRecord& v, Coverage c) {
  switch (c) {
    case WorkersComp: return {v.WCompFile, v.WCompExpire, v.WCompCompliance.str()};
    case GeneralLiability: return {v.LiabFile, v.LiabExpire, v.LiabCompliance.str()};
    case ExcessLiability: return {v.ExLiabFile, v.ExLiabExpire, v.ExLiabCompliance.str()};
    case AutoInsurance: return {v.AutoFile, v.AutoExpire, v.AutoCompliance.str()};
  }
  return {};
}

}  // namespace

// The conditions are alternatives: the first one met, in any coverage, accepts the vendor. A
// format that asks for none accepts everyone, which has to be settled first because the loop would
// otherwise end in false.
bool meetsInsurance(const APLimitsRecord& f, const APVendorRecord& v, rt::Date today) {
  if (!anyInsuranceCondition(f)) return true;
  for (int c = 0; c < 4; ++c) {
    const InsuranceWindow w = insuranceWindow(f, Coverage(c));
    const VendorCoverage k = coverageOf(v, Coverage(c));
    // An expiry test needs the coverage on file and a date entered; without the date check a zero
    // date would count as long expired. The compliance test further down asks for neither.
    if ((w.expired || w.next) && k.onFile && k.expires != 0) {
      const long long t = today, x = k.expires, end = t + w.days;
      // Ordering the two ends lets one test serve both signs of `days`, both ends included. With
      // today as day 100, 30 days gives 100 to 130 and -10 days gives 90 to 100, so an expiry on
      // day 95 is in the second window only.
      const long long lo = std::min(t, end), hi = std::max(t, end);
      const bool inWindow = x >= lo && x <= hi;
      if (w.expired && w.next ? (x < t || inWindow) : w.expired ? x < t : inWindow) return true;
    }
    if (w.nonCompliant && upper(k.compliance) == "N") return true;
  }
  return false;
}

// ---- the job vendor list -----------------------------------------------------------------------

std::vector<uint32_t> jobVendors(const std::string& job) {
  std::vector<uint32_t> out;
  std::set<uint32_t> seen;
  // Zero means no vendor on the line and is passed over. The set catches repeats while the vector
  // keeps the order of first appearance, so cost line vendors stay ahead of those found only on
  // invoices.
  auto add = [&](uint32_t id) {
    if (id && seen.insert(id).second) out.push_back(id);
  };
  {
    Local<JCCostRecord> c("JCCost");
    c.buf.JobID = job;
    if (c.acc.SetRange(JCCostRecord::KeyJobID, 1) == db::Level::Benign)
      while (c.acc.TryNext() == db::Level::Benign) add(c.buf.VendorNo);
  }
  {
    Local<APInvRecord> i("APInv");
    i.buf.JobID = job;
    if (i.acc.SetRange(APInvRecord::KeyJobID, 1) == db::Level::Benign)
      while (i.acc.TryNext() == db::Level::Benign) add(i.buf.VendorID);
  }
  return out;
}

// One list for the whole program, handed out by reference: a rebuild changes what every holder of
// the reference sees.
std::vector<uint32_t>& JobVendorList() {
  static std::vector<uint32_t> list;
  return list;
}

void rebuildJobVendorList(const APLimitsRecord& f) {
  // Cleared before the job is looked at, so a format without a job cannot inherit the vendors of
  // the print before it.
  JobVendorList().clear();
  if (f.SelectedJobs) JobVendorList() = jobVendors(clip(f.JobFrom.str()));
}

// ---- the selection -----------------------------------------------------------------------------

std::vector<APVendorRecord> selectVendors(const APLimitsRecord& f, const std::vector<uint32_t>& jobList, SelectionRules rules,
                                          rt::Date today, std::string* readError) {
  if (readError) readError->clear();
  // Takes the file layer's text, or "error " and the code when there is no text, so that a failure
  // never leaves `readError` empty and looking like success.
  auto failed = [readError] {
    if (readError) *readError = db::errorText().empty() ? "error " + std::to_string(db::errorCode()) : db::errorText();
  };
  std::vector<APVendorRecord> out;
  const bool byId = upper(f.PrintOrder.str()) != "N";
  const bool range = f.SelectedVendors == 1;
  // Picks and tests are read from the stored lists of f.LimitID, while every other condition comes
  // from `f` as passed. A format changed in memory therefore needs its lists saved before they
  // count here.
  const FormatLists lists = readFormatLists(f.LimitID);
  // Sets make the lookup per vendor cheap. The order in which vendors were picked is lost, and the
  // result follows the reading key instead.
  const std::set<uint32_t> picked(lists.vendors.begin(), lists.vendors.end());
  const std::set<uint32_t> jobs(jobList.begin(), jobList.end());
  const std::string type = upper(f.InvoiceType.str());
  const std::string nameTo = upper(f.NameTo.str());

  Local<APVendorRecord> v("APVendor");
  db::Level set;
  // The key fields are filled before the file is positioned, since SetFrom starts from what the
  // buffer holds. A range thus begins at its lower end and needs no lower test in the loop;
  // without a range the whole key is read.
  if (byId) {
    v.buf.VendorID = range ? f.VendorFrom : 0;
    set = range ? v.acc.SetFrom(APVendorRecord::KeyVendorID) : v.acc.Set(APVendorRecord::KeyVendorID);
  } else {
    v.buf.VendorName = range ? f.NameFrom.str() : "";
    v.buf.VendorID = 0;
    set = range ? v.acc.SetFrom(APVendorRecord::KeyVendorName) : v.acc.Set(APVendorRecord::KeyVendorName);
  }
  if (set != db::Level::Benign) {
    failed();
    return out;
  }
  for (;;) {
    const db::Level r = v.acc.TryNext();
    if (r != db::Level::Benign) {
      // RecordNotAvailable is the normal end of the file. Any other code is reported, yet the
      // vendors read so far are still returned, so a caller has to look at `readError` to know
      // whether the list is complete.
      if (db::errorCode() != db::RecordNotAvailable) failed();
      break;
    }
    const APVendorRecord& x = v.buf.rec();
    // Leaves the loop instead of skipping, because in key order nothing after the upper end can
    // belong to the range. The upper end itself is included.
    if (range) {
      // the name key ignores letter case, so the end of a name range does too
      if (byId ? x.VendorID > f.VendorTo : upper(x.VendorName.str()) > nameTo) break;
    }
    // With picking chosen and nothing picked, no vendor passes. The job test below is the same: an
    // empty `jobList` with SelectedJobs set selects nobody.
    if (f.SelectedVendors == 2 && !picked.count(x.VendorID)) continue;
    // Only "V" and "S" restrict the type; with any other setting vendors of a blank or unknown
    // type come through as well.
    if ((type == "V" || type == "S") && upper(x.Type.str()) != type) continue;
    if (rules.skipBlankIdOrName && (x.VendorID == 0 || clip(x.VendorName.str()).empty())) continue;
    // In this family DuplicateNumber stands for "mailing list only" and Overpayments for "active
    // only". vendorFilterExpression() reads the two the same way, so they have to change together.
    if (f.DuplicateNumber && !x.MailingList) continue;
    if (f.Overpayments && !x.Active) continue;
    if (f.SelectedJobs && !jobs.count(x.VendorID)) continue;
    if (!meetsInsurance(f, x, today)) continue;
    if (!lists.tests.empty()) {
      const rt::String<40>* ud[15] = {&x.UD1, &x.UD2, &x.UD3, &x.UD4, &x.UD5, &x.UD6, &x.UD7, &x.UD8,
                                      &x.UD9, &x.UD10, &x.UD11, &x.UD12, &x.UD13, &x.UD14, &x.UD15};
      // Test numbers count from 1 and the array from 0. A number outside 1 to 15 is answered with
      // an empty text instead of a read past the array.
      if (!passesUserFieldTests(lists.tests, [&](int n) { return n >= 1 && n <= 15 ? ud[n - 1]->str() : std::string(); }))
        continue;
    }
    out.push_back(x);
  }
  return out;
}

// ---- description lines -------------------------------------------------------------------------

std::vector<std::string> vendorFieldCaptions() {
  // Sized up front so that callers can index all fifteen captions even when the record is not
  // found.
  std::vector<std::string> out(15);
  Local<UserDefRecord> u("UserDef");
  u.buf.File = "APVendor";
  if (u.acc.TryFetch(UserDefRecord::KeyFile) != db::Level::Benign) return out;
  const rt::String<40>* c[15] = {&u.buf.U1, &u.buf.U2, &u.buf.U3, &u.buf.U4, &u.buf.U5, &u.buf.U6, &u.buf.U7, &u.buf.U8,
                                 &u.buf.U9, &u.buf.U10, &u.buf.U11, &u.buf.U12, &u.buf.U13, &u.buf.U14, &u.buf.U15};
  for (int i = 0; i < 15; ++i) out[i] = clip(c[i]->str());
  return out;
}

std::vector<std::string> describe(const APLimitsRecord& f, const FormatLists& lists, const std::vector<std::string>& captions) {
  std::vector<std::string> out;
  // Every line goes through here and is cut to 100 characters.
  auto add = [&](std::string s) { out.push_back(s.substr(0, 100)); };
  add("Accounts Payable > Reports > Vendor Lists");
  add("Report Title: " + clip(f.ReportTitle.str()));
  const std::string type = upper(f.InvoiceType.str());
  if (type == "S") add("Subcontractors only");
  if (type == "V") add("Vendors only");
  if (upper(f.PrintOrder.str()) == "N") {
    add("Sort by Vendor Name");
    if (f.SelectedVendors == 1) add("Vendors: " + clip(f.NameFrom.str()) + " TO " + clip(f.NameTo.str()));
  } else {
    add("Sort by Vendor Number");
    if (f.SelectedVendors == 1) add("Vendors: " + std::to_string(f.VendorFrom) + " TO " + std::to_string(f.VendorTo));
  }
  if (f.SelectedVendors == 2) {
    std::string line = "Vendors:";
    for (uint32_t id : lists.vendors) line += " " + std::to_string(id);
    if (line.size() > 99) {
      // cut at the first blank in positions 90 to 100, after the last whole number that fits
      const size_t blank = line.find(' ', 89);
      if (blank != std::string::npos && blank < 100) line = line.substr(0, blank) + "...";
    }
    add(line);
  }
  if (f.SelectedJobs) add("Only vendors associated with Job " + clip(f.JobFrom.str()));

  struct Words {
    const char* expired;
    const char* last;
    const char* next;
    const char* today;
  };
  static const Words words[4] = {
      {"Workers Comp Has Expired", "Workers Comp Expired in the Last ", "Workers Comp Will Expire in Next ", "Workers Comp Expires Today"},
      {"Gen Liability Has Expired", "Gen Liability Expired in the Last ", "Gen Liability Will Expire in Next ", "Gen Liability Expires Today"},
      {"Excess Liability Has Expired", "Excess Liability Expired in the Last ", "Excess Liability Will Expire in Next ",
       "Excess Liability Expires Today"},
      {"Auto Insurance Has Expired", "Auto Insurance Expired in the Last ", "Auto Insurance Will Expire in Next ",
       "Auto Insurance Expires Today"}};
  static const char* nonCompliant[4] = {" Workers Comp is non-compliant", "Gen Liability is non-compliant",
                                        "Excess Liability is non-compliant", "Auto Insurance is non-compliant"};
  bool first = true;
  // The first insurance line stands alone and each later one starts with "OR ", matching
  // meetsInsurance(), where one condition is enough. The flag is shared by both loops below.
  auto insurance = [&](std::string s) {
    add(first ? s : "OR " + s);
    first = false;
  };
  for (int c = 0; c < 4; ++c) {
    const InsuranceWindow w = insuranceWindow(f, Coverage(c));
    const long long n = w.days;
    // The sign is dropped because the wording carries the direction: -15 days with only `next`
    // ticked gives "Workers Comp Expired in the Last 15 Days", and 30 gives "Workers Comp Will
    // Expire in Next 30 Days".
    const std::string days = std::to_string(n < 0 ? -n : n) + " Days";
    if (w.expired && w.next) {
      // with both boxes a past window adds nothing to "expired": it reads as expired or expiring today
      insurance(std::string(words[c].expired) + (n > 0 ? " Or Will Expire in the Next " + days : " Or Expires Today"));
    } else if (w.expired) {
      insurance(words[c].expired);
    } else if (w.next) {
      insurance(n < 0 ? words[c].last + days : n > 0 ? words[c].next + days : std::string(words[c].today));
    }
  }
  // A second loop, so that the compliance lines follow the expiry lines of all four coverages.
  for (int c = 0; c < 4; ++c)
    if (insuranceWindow(f, Coverage(c)).nonCompliant) insurance(nonCompliant[c]);
  for (const std::string& t : lists.tests) {
    // A test reads "n=text" and splits at the first '=', so the text may hold more of them.
    // "3=West" with a third caption of "Region" becomes "Vendor User Defined: Region = West".
    const size_t eq = t.find('=');
    int k = 0;
    try {
      k = eq == std::string::npos ? 0 : std::stoi(t.substr(0, eq));
    } catch (...) {
      k = 0;
    }
    // A test without '=' or without a usable number ends up with k = 0 and gets the bare heading.
    // Leaving here also means the substr(eq + 1) below runs only when an '=' was found.
    if (k < 1 || k > 15) {
      add("Vendor User Defined:");
      continue;
    }
    const std::string caption = k <= int(captions.size()) ? clip(captions[k - 1]) : "";
    add("Vendor User Defined: " + caption + " = " + t.substr(eq + 1));
  }
  return out;
}

// ---- the filter expression ---------------------------------------------------------------------

std::string vendorFilterExpression(const APLimitsRecord& f) {
  std::vector<std::string> clauses;
  const bool byId = upper(f.PrintOrder.str()) != "N";
  if (f.SelectedVendors == 1) {
    if (byId) clauses.push_back("APV:VendorID>=APL:VendorFrom AND APV:VendorID<=APL:VendorTo");
    else clauses.push_back("UPPER(APV:VendorName)>=UPPER(APL:NameFrom) AND UPPER(APV:VendorName)<=UPPER(APL:NameTo)");
  }
  if (f.Overpayments) clauses.push_back("APV:Active<>0");
  if (f.DuplicateNumber) clauses.push_back("APV:MailingList<>0");
  // Both tables follow the order of the Coverage enum, and the day fields are the ones
  // insuranceWindow() reads for the same coverage. A changed mapping there has to be repeated
  // here.
  static const char* files[4] = {"WComp", "Liab", "ExLiab", "Auto"};
  static const char* days[4] = {"APL:RefFrom", "APL:RefTo", "APL:FPFrom", "APL:FPTo"};
  std::vector<std::string> any;
  for (int c = 0; c < 4; ++c) {
    const InsuranceWindow w = insuranceWindow(f, Coverage(c));
    const std::string x = std::string("APV:") + files[c] + "Expire";
    const std::string end = std::string("TODAY()+") + days[c];
    // Says "between the earlier and the later of the two dates" without a minimum or maximum
    // function: being at or after either date means at or after the earlier one, and likewise for
    // the upper end. With -10 days this leaves today - 10 to today, as in meetsInsurance().
    const std::string window = "(" + x + ">=" + end + " OR " + x + ">=TODAY()) AND (" + x + "<=" + end + " OR " + x + "<=TODAY())";
    if (w.expired || w.next) {
      const std::string test = w.expired && w.next ? x + "<TODAY() OR (" + window + ")" : w.expired ? x + "<TODAY()" : window;
      any.push_back("(APV:" + std::string(files[c]) + "File<>0 AND " + x + "<>0 AND (" + test + "))");
    }
    if (w.nonCompliant) any.push_back("UPPER(APV:" + std::string(files[c]) + "Compliance)='N'");
  }
  if (!any.empty()) {
    std::string joined;
    for (const auto& a : any) joined += (joined.empty() ? "" : " OR ") + a;
    // The brackets keep the alternatives together; once joined by AND to the other clauses, a bare
    // OR would let a vendor through on insurance alone.
    clauses.push_back("(" + joined + ")");
  }
  const std::string type = upper(f.InvoiceType.str());
  // The type can go in as a literal because it is one of two fixed letters at this point; other
  // values are named, not copied.
  if (type == "V" || type == "S") clauses.push_back("UPPER(APV:Type)='" + type + "'");
  std::string out;
  for (const auto& c : clauses) out += (out.empty() ? "" : " AND ") + c;
  return out;
}

namespace {

// The bound functions keep raw pointers to the field definition and the record and read the value
// when the expression asks. The record must therefore outlive the bindings, as it does in
// filterAccepts().
void bindRecord(rt::Bindings& b, const char* file, const void* rec) {
  const db::FileDef& def = db::dictionary().get(file);
  for (const db::FieldDef& fd : def.fields) {
    // Leaves out fields without a name, those whose name starts with '-', and arrays, which have
    // no single value to give.
    if (fd.name.empty() || fd.name[0] == '-' || fd.count != 1) continue;
    const db::FieldDef* p = &fd;
    b.bind(def.prefix + ":" + fd.name, [p, rec]() { return readFieldValue(*p, rec); });
  }
}

}  // namespace

// A blank expression accepts every vendor, which fits vendorFilterExpression() returning an empty
// text when it has no clause.
bool filterAccepts(const std::string& expression, const APLimitsRecord& f, const APVendorRecord& v) {
  if (clip(expression).empty()) return true;
  rt::Bindings b;
  bindRecord(b, "APVendor", &v);
  bindRecord(b, "APLimits", &f);
  return rt::Expression::parse(expression, b).test();
}

// ---- layouts -----------------------------------------------------------------------------------

std::vector<Rows> columnPages(int n, int columns, int rowsPerPage) {
  std::vector<Rows> pages;
  const int per = columns * rowsPerPage;
  int s = 0, remaining = n;
  // Full pages run down each column: 2 columns of 3 rows give the rows 0 3, 1 4 and 2 5. The test
  // on `per` prevents an endless loop when rowsPerPage is zero, since nothing would ever be taken
  // off `remaining`.
  while (remaining >= per && per > 0) {
    Rows rows(rowsPerPage);
    for (int r = 0; r < rowsPerPage; ++r)
      for (int k = 0; k < columns; ++k) rows[r].push_back(s + r + k * rowsPerPage);
    pages.push_back(std::move(rows));
    s += per;
    remaining -= per;
  }
  if (remaining > 0) {
    // the short page: the columns as even as possible, the left ones taking the extra items
    std::vector<int> size(columns), start(columns);
    int at = 0;
    for (int k = 0; k < columns; ++k) {
      // Seven items in 3 columns get the sizes 3, 2, 2 and the starts 0, 3, 5, which gives the
      // rows 0 3 5, then 1 4 6, then 2. The first column is never shorter than the others, so its
      // size is the number of rows.
      size[k] = remaining / columns + (k < remaining % columns ? 1 : 0);
      start[k] = at;
      at += size[k];
    }
    Rows rows(size[0]);
    for (int r = 0; r < size[0]; ++r)
      for (int k = 0; k < columns; ++k)
        if (r < size[k]) rows[r].push_back(s + start[k] + r);
    pages.push_back(std::move(rows));
  }
  return pages;
}

// Only the first semicolon splits the name, and a name without one comes back unchanged and uncut.
// A turned name is held to 50 characters.
std::string turnedName(const std::string& name) {
  const size_t semi = name.find(';');
  if (semi == std::string::npos) return name;
  const std::string after = rt::clip(ltrim(name.substr(semi + 1)));
  const std::string before = rt::clip(ltrim(name.substr(0, semi)));
  return (after + " " + before).substr(0, 50);
}

// A blank city leaves out its comma too, so the line starts with the state. Two blanks go before
// the zip, and the whole is cut to 30 characters.
std::string labelCityLine(const std::string& city, const std::string& state, const std::string& zip) {
  std::string s = clip(city).empty() ? clip(state) : clip(city) + ", " + clip(state);
  s += "  " + clip(zip);
  return s.substr(0, 30);
}

std::vector<std::string> addressLines(const std::string& a1, const std::string& a2, const std::string& city,
                                      const std::string& state, const std::string& zip) {
  std::string cityLine = clip(city).empty() ? clip(state) + " " + clip(zip) : clip(city) + ", " + clip(state) + " " + clip(zip);
  cityLine = cityLine.substr(0, 40);
  const std::string one = clip(a1), two = clip(a2);
  // Always returns three entries, with blank ones at the end: a missing address line pulls the
  // city line up instead of leaving a gap.
  if (!one.empty() && !two.empty()) return {one.substr(0, 40), two.substr(0, 40), cityLine};
  if (!one.empty()) return {one.substr(0, 40), cityLine, ""};
  if (!two.empty()) return {two.substr(0, 40), cityLine, ""};
  return {cityLine, "", ""};
}

namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, '|')) out.push_back(part);
  return out;
}

// Each line of the text is a keyword and its values parted by '|', and both the keyword and the
// number of parts must fit. Blank lines and lines starting with '#' are skipped but still counted,
// so a message gives the true line number.
LabelStock parseStock(const std::string& name, const std::string& text) {
  LabelStock s;
  std::stringstream in(text);
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& why) {
    throw std::invalid_argument("label page file " + name + ", line " + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> p = split(line);
    try {
      if (p[0] == "stock" && p.size() == 3) {
        s.code = p[1];
        s.procedure = p[2];
      } else if (p[0] == "sheet" && p.size() == 3) {
        s.sheetWidth = std::stoi(p[1]);
        s.sheetHeight = std::stoi(p[2]);
      } else if (p[0] == "labels" && p.size() == 9) {
        s.left = std::stoi(p[1]);
        s.top = std::stoi(p[2]);
        s.labelWidth = std::stoi(p[3]);
        s.labelHeight = std::stoi(p[4]);
        s.across = std::stoi(p[5]);
        s.down = std::stoi(p[6]);
        s.pitchX = std::stoi(p[7]);
        s.pitchY = std::stoi(p[8]);
      } else if (p[0] == "line" && (p.size() == 6 || p.size() == 7)) {
        LabelLine l;
        l.name = p[1];
        l.x = std::stoi(p[2]);
        l.y = std::stoi(p[3]);
        l.width = std::stoi(p[4]);
        l.chars = std::stoi(p[5]);
        // The seventh part is optional and holds one word, so a line is bold or right-aligned but
        // not both. The height is not read and stays at the default of LabelLine.
        if (p.size() == 7) {
          l.bold = p[6] == "bold";
          l.right = p[6] == "right";
        }
        s.lines.push_back(l);
      } else {
        bad("not understood");
      }
    } catch (const std::invalid_argument&) {
      throw;
    } catch (...) {
      bad("a number is missing or out of range");
    }
  }
  if (s.code.empty() || s.labelWidth <= 0 || s.across <= 0 || s.down <= 0) bad("the stock is not complete");
  return s;
}

}  // namespace

const LabelStock* labelStock(const std::string& code) {
  // Parsed once, on the first call. If a page text is rejected the exception leaves through
  // labelStock() and the next call tries again. The vector does not change afterwards, so the
  // returned pointers stay valid for the rest of the run.
  static const std::vector<LabelStock> stocks = [] {
    std::vector<LabelStock> out;
    for (const PageText* p = kLabelPageTexts; p->name; ++p) out.push_back(parseStock(p->name, p->text));
    return out;
  }();
  // Only the first four characters count, so "5160 Laser" finds "5160", and a stock with a longer
  // code would never be found.
  const std::string c = clip(code).substr(0, 4);
  for (const LabelStock& s : stocks)
    if (s.code == c) return &s;
  return nullptr;
}

// ---- the detail list ---------------------------------------------------------------------------

std::vector<PaidYear> paidByYear(uint32_t vendorId) {
  std::vector<PaidYear> out;
  Local<APHistRecord> h("APHist");
  h.buf.VendorID = vendorId;
  if (h.acc.SetRange(APHistRecord::KeyVendorID, 1) == db::Level::Benign)
    while (h.acc.TryNext() == db::Level::Benign) out.push_back({h.buf.Year, h.buf.Amount.value()});
  // Sorted before the cut, so that the ten kept are the latest. Records are not added together:
  // two of the same year stay two rows, in the order they were read.
  std::stable_sort(out.begin(), out.end(), [](const PaidYear& a, const PaidYear& b) { return a.year > b.year; });
  if (out.size() > 10) out.resize(10);
  return out;
}

}  // namespace twkap::vendor_lists
