#include "twkap/form1099/form1099_rules.h"

#include <algorithm>
#include <cctype>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/company_settings.h"

namespace twkap::form1099 {
namespace {
std::string money20(const rt::Decimal& d) {
  std::string s = rt::Picture("@n20.2").format(d);
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}
}  // namespace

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
    case Form::Nec: return box == 1 || box == 4 || (box == 3 && year >= 2025);   // box 3: excess golden parachute from 2025
    case Form::Int: return (box >= 1 && box <= 6) || (box >= 8 && box <= 11);
    case Form::Misc:
      if (year >= 2020)   // box 7 is the direct-sales check mark; box 11 (fish) from 2021; box 13 (golden
                          // parachute) on the 1099-NEC from 2025
        return (box >= 1 && box <= 6) || (box >= 8 && box <= 10) || (box == 11 && year >= 2021) || box == 12 ||
               (box == 13 && year < 2025) || box == 14;
      return (box >= 1 && box <= 8) || box == 10 || box == 13 || box == 14;   // box 9 is the check mark
    default: return false;
  }
}

bool keptBox(Form form, int year, int box) {
  if (box == 4) return true;   // federal income tax withheld
  if (form == Form::Nec) return box == 3 && year >= 2025;   // excess golden parachute: a part of box 1
  if (form == Form::Int) return box == 2 || box == 5 || box == 6 || box == 10 || box == 11;
  return false;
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
    return r;
  }
  // One box chosen: it reports the year's whole amount, and every other box that would report a part
  // of the payments 0, whatever the history row still holds there (amounts of an earlier allocation by
  // hand, or of another form). What is not a part of the payments (the federal income tax withheld,
  // the 1099-INT's penalty, expenses, foreign tax, market discount and bond premium) is reported as
  // stored.
  for (int b = 1; b <= 14; ++b)
    if (b != chosen && !keptBox(form, year, b)) r.box[size_t(b)] = rt::Decimal();
  if (formPlacesBox(form, year, chosen)) {
    r.box[size_t(chosen)] = h.Amount;
    r.placed = true;
  } else {
    r.box[size_t(chosen)] = rt::Decimal();
  }
  return r;
}

std::optional<rt::Decimal> handAllocationGap(const APVendorRecord& v, const APHistRecord& h, int year) {
  const Form form = Form(v.Print1099);
  if (v.Print1099Box != kHandAllocated || (form != Form::Misc && form != Form::Int)) return std::nullopt;
  rt::Decimal sum;
  for (int b : amountBoxes(form, year)) sum += allocatedBox(h, b);
  if (sum == h.Amount.value()) return std::nullopt;
  return h.Amount.value() - sum;
}

rt::Decimal allocatedBox(const APHistRecord& h, int box) {
  const rt::Decimal stored[15] = {rt::Decimal(), h.Box1, h.Box2, h.Box3, h.Box4, h.Box5, h.Box6, h.Box7,
                                  h.Box8, h.Box9, h.Box10, h.Box11, h.Box12, h.Box13, h.Box14};
  return box >= 1 && box <= 14 ? stored[box] : rt::Decimal();
}

std::string allocationProblem(const APVendorRecord& v, const APHistRecord& h, int year) {
  const std::string why = allocationReason(v, h, year);
  return why.empty() ? why : "Vendor " + std::to_string(v.VendorID) + " (" + rt::clip(v.VendorName.str()) + "): " + why;
}

std::string allocationReason(const APVendorRecord& v, const APHistRecord& h, int year) {
  const auto gap = handAllocationGap(v, h, year);
  if (!gap) return "";
  const rt::Decimal allocated = h.Amount.value() - *gap;
  const rt::Decimal diff = gap->sign() < 0 ? rt::Decimal() - *gap : *gap;
  return "the boxes allocated by hand add up to " +
         money20(allocated) + ", " + money20(diff) + (gap->sign() > 0 ? " less" : " more") + " than the " + money20(h.Amount.value()) +
         " paid in " + std::to_string(year) + ".  Allocate the amount again in the vendor's Preview 1099 (vendor form, Miscellaneous tab).";
}

std::vector<int> amountBoxes(Form form, int year) {
  std::vector<int> out;
  for (int b = 1; b <= 14; ++b)
    if (formPlacesBox(form, year, b)) out.push_back(b);
  return out;
}

rt::Decimal formTotal(Form form, int year, const Reported& r) {
  rt::Decimal t;
  for (int b = 1; b <= 14; ++b)
    if (inFormTotal(form, year, b)) t += r.box[size_t(b)];
  return t;
}

bool inFormTotal(Form form, int year, int box) {
  if (box == 4 || !formPlacesBox(form, year, box)) return false;   // the withholding has a 1096 box of its own
  // the 1099-INT's total is the interest: not the penalty, the investment expenses or the foreign tax
  return !(form == Form::Int && (box == 2 || box == 5 || box == 6));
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

namespace {
constexpr const char* kOptionsNotSaved =
    "|The 1099 printing options were not saved; what you typed is still in the window.  Leave it with Esc and open it "
    "again to see the options as they are now.";
}  // namespace

std::string fetchOptions(APLimitsRecord& rec, int64_t* row, int64_t* revision) {
  Local<APLimitsRecord> lim("APLimits");
  lim.buf.clear();
  lim.buf.Report = kOptionsFamily;
  lim.acc.SetRange(APLimitsRecord::KeyReport, 1);
  if (lim.acc.TryNext() != db::Level::Benign) {
    if (!endedCleanly()) return errorTail(" Reading APLimits");
    const SystemsRecord sys = readCompanySettings();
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
    const std::string state = rt::clip(sys.DefaultState.str());
    if (!state.empty()) {
      lim.buf.ReportFormat = state;
      // the payer's state tax id: the company's number in that state, as the payroll states keep it
      Local<PRStateRecord> payroll("PRState");
      payroll.buf.clear();
      payroll.buf.State = state;
      if (payroll.acc.TryFetch(PRStateRecord::KeyState) == db::Level::Benign)
        lim.buf.NameFrom = rt::clip(payroll.buf.StateTaxID.str());
    }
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
  return readCompanySettings().MinimumAmount1099;
}

bool companyUsesCurrencyToken() {
  return readCompanySettings().UseCurrencyToken != 0;
}

std::string saveOptions(const APLimitsRecord& rec, ReadStamp& read, const rt::Decimal& minimum, const rt::Decimal& minimumRead) {
  Local<APLimitsRecord> lim("APLimits");
  Local<SystemsRecord> sys("Systems");
  WorkUnit unit({lim.acc, sys.acc});
  if (!unit.ok()) return errorTail(" Saving APLimits");
  if (writeAsRead(lim, rec, read) != db::Level::Benign) return writeRefusal(lim.buf, " Saving") + kOptionsNotSaved;
  // the 1099 minimum of the company record only, and only when the user changed it: a minimum
  // another station saved since the window read it is never written over
  if (!(minimum == minimumRead)) {
    sys.acc.SetFile();
    if (sys.acc.TryNext() != db::Level::Benign) return errorTail(" Saving Systems");
    const rt::Decimal stored = sys.buf.MinimumAmount1099.value();
    if (!(stored == minimumRead) && !(stored == minimum)) {
      db::setError(db::RecordChanged, "Systems");
      return writeRefusal(sys.buf, " Saving") + kOptionsNotSaved;
    }
    if (!(stored == minimum)) {
      sys.buf.MinimumAmount1099 = minimum;
      if (sys.acc.TryUpdate() != db::Level::Benign) return writeRefusal(sys.buf, " Saving") + kOptionsNotSaved;
    }
  }
  if (!unit.commit()) return errorTail(" Saving APLimits");
  read = stampOf(lim.buf);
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

bool placeHistory(db::Buffer<APHistRecord>& buffer, uint32_t recordId) {
  return placeRecord(buffer, APHistRecord::KeyRecordID, [&](APHistRecord& r) { r.RecordID = recordId; });
}

std::string historyNoteText(const HistoryKept& b, const HistoryKept& a, int year) {
  std::vector<std::string> lines;
  if (!(b.amount == a.amount))
    lines.push_back("> Amount paid in " + std::to_string(year) + " was changed from " + money20(b.amount) + " to " + money20(a.amount) + ".");
  const std::string of = rt::clip(b.federalId), nf = rt::clip(a.federalId);
  if (of != nf) {
    if (of.empty()) lines.push_back("> Federal ID of '" + nf + "' was added.");
    else if (nf.empty()) lines.push_back("> Federal ID of '" + of + "' was removed.");
    else lines.push_back("> Federal ID was changed from '" + of + "' to '" + nf + "'.");
  }
  if (b.type != a.type) {
    static const char* kTypes[] = {"> 1099 Printing turned off", "> 1099 Type switched to 1099-MISC", "> 1099 Type switched to 1099-INT",
                                   "> 1099 Type switched to 1099-NEC"};
    if (a.type <= 3) lines.push_back(kTypes[a.type]);
  }
  if (b.box != a.box) lines.push_back("> 1099 Box changed from " + std::to_string(b.box) + " to " + std::to_string(a.box));
  if (lines.empty()) return "";
  std::string text = lines.size() == 1 ? "The following change was made to this Vendor record:\r\n"
                                       : "The following " + std::to_string(lines.size()) + " changes were made to this Vendor record:\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  return rt::cutChars(text, 1000);
}

std::string saveHistoryForm(db::Buffer<APHistRecord>& hist, db::Buffer<APVendorRecord>& vendor, bool insert, const std::string& note,
                            std::string_view userId) {
  if (!readUserRights(userId).changeVendors) return "This user is not allowed to make changes|to Vendor records.";
  static constexpr const char* kNotSaved =
      "|The 1099 history was not saved; what you typed is still in the form.  Cancel it and open the row again to see "
      "the vendor as it is now.";
  Local<APVendorRecord> ven("APVendor");
  Local<APHistRecord> other("APHist");
  db::Access<APHistRecord> rows(hist);
  WorkUnit unit({ven.acc, other.acc, rows});
  if (!unit.ok()) return "The 1099 history cannot be saved now (" + errorTail("") + "); try again.";
  ven.buf.VendorID = hist.VendorID;
  if (vendor.VendorID != hist.VendorID || ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign)
    return "Vendor " + std::to_string(hist.VendorID) + " is not on file; choose a vendor with the lookup button.";
  if (insert) {
    other.buf.VendorID = hist.VendorID;
    other.buf.Year = hist.Year;
    if (other.acc.TryFetch(APHistRecord::KeyVendorYear) == db::Level::Benign)
      return "Vendor " + std::to_string(hist.VendorID) + " already has a 1099 row for " + std::to_string(hist.Year) +
             "; change that row in the list instead.";
  }
  if (vendor.Print1099Box == kHandAllocated && vendor.Print1099 != ven.buf.Print1099 && ven.buf.Print1099 != 0)
    return "The boxes of vendor " + std::to_string(hist.VendorID) + " were allocated by hand for the 1099-" +
           formName(ven.buf.Print1099) + "; they are not reported on the 1099-" + formName(vendor.Print1099) +
           ".  Enter the box that receives the amount, or allocate it again in the vendor's Preview 1099.";
  // the three fields the form edits, written over the vendor as the form read it
  ven.buf.Print1099 = vendor.Print1099;
  ven.buf.Print1099Box = vendor.Print1099 == 3 ? uint8_t(1) : vendor.Print1099Box;
  ven.buf.FederalID = vendor.FederalID.str();
  if (ven.buf.rowId() != vendor.rowId()) db::setError(db::RecordChanged, "APVendor");
  else ven.buf.setRow(vendor.rowId(), vendor.revision());
  if (ven.buf.rowId() != vendor.rowId() || ven.acc.TryUpdate() != db::Level::Benign) return writeRefusal(ven.buf, " Saving") + kNotSaved;
  if (insert) {
    const APHistRecord wanted = hist.rec();
    if (rows.PrimeRecord() != db::Level::Benign) return errorTail(" Autoincrementing APHist");
    const uint32_t id = hist.RecordID;
    hist = wanted;
    hist.RecordID = id;
    if (rows.TryInsert() != db::Level::Benign) return errorTail(" Inserting APHist");
  } else if (rows.TryUpdate() != db::Level::Benign) {
    return writeRefusal(hist, " Saving") + kNotSaved;
  }
  if (!note.empty() && !addVendorNote(hist.VendorID, "Changes to Vendor", note, userId)) return errorTail(" Adding Note");
  if (!unit.commit()) return "The 1099 history could not be saved (" + errorTail("") + ").";
  const APVendorRecord written = ven.buf.rec();
  vendor = written;
  vendor.setRow(ven.buf.rowId(), ven.buf.revision());
  return "";
}

std::string saveHistoryBoxes(db::Buffer<APHistRecord>& hist, std::string_view userId) {
  if (!readUserRights(userId).changeVendors) return "This user is not allowed to make changes|to Vendor records.";
  db::Access<APHistRecord> rows(hist);
  WorkUnit unit({rows});
  if (!unit.ok()) return "The 1099 history cannot be saved now (" + errorTail("") + "); try again.";
  if (rows.TryUpdate() != db::Level::Benign) return errorTail(" Saving APHist");
  if (!unit.commit()) return "The 1099 history could not be saved (" + errorTail("") + ").";
  return "";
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

// ---- paper forms -----------------------------------------------------------------------------------

std::vector<Queued> formQueue(Form form, int year, const std::vector<uint32_t>& tagged, const std::string& order) {
  std::vector<Queued> out;
  const rt::Decimal minimum = companyMinimum();
  Local<APVendorRecord> ven("APVendor");
  for (uint32_t id : tagged) {
    ven.buf.VendorID = id;
    if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign || Form(ven.buf.Print1099) != form) continue;
    const auto h = historyOf(id, year);
    if (!h || (!minimum.isZero() && h->Amount.value() < minimum)) continue;
    // an allocation by hand that no longer adds up is never printed as if it did (the print run
    // refuses it before printing)
    if (!allocationReason(ven.buf.rec(), *h, year).empty()) continue;
    out.push_back({id, rt::clip(ven.buf.VendorName.str())});
  }
  if (order == "N")
    std::stable_sort(out.begin(), out.end(), [](const Queued& a, const Queued& b) { return a.vendorId < b.vendorId; });
  else
    std::stable_sort(out.begin(), out.end(), [](const Queued& a, const Queued& b) { return rt::upper(a.name) < rt::upper(b.name); });
  return out;
}

std::vector<std::string> allocationProblems(const std::vector<uint32_t>& tagged, int year, const std::vector<Form>& forms) {
  std::vector<std::string> out;
  const rt::Decimal minimum = companyMinimum();
  Local<APVendorRecord> ven("APVendor");
  for (uint32_t id : tagged) {
    ven.buf.VendorID = id;
    if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) continue;
    if (std::find(forms.begin(), forms.end(), Form(ven.buf.Print1099)) == forms.end()) continue;
    const auto h = historyOf(id, year);
    if (!h || (!minimum.isZero() && h->Amount.value() < minimum)) continue;
    if (std::string p = allocationProblem(ven.buf.rec(), *h, year); !p.empty()) out.push_back(std::move(p));
  }
  return out;
}

std::string reversedName(const std::string& name) {
  const size_t p = name.find(';');
  if (p == std::string::npos || p == 0) return rt::clip(name);
  std::string after = name.substr(p + 1);
  while (!after.empty() && after.front() == ' ') after.erase(0, 1);
  return rt::clip(after) + " " + rt::clip(name.substr(0, p));
}

int preprintedPages(int forms) { return (forms + 1) / 2; }

std::optional<PrintedForm> printedForm(Form form, uint32_t vendorId, int year, const APLimitsRecord& options) {
  PrintedForm f;
  f.year = year;
  const std::string state = rt::clip(options.ReportFormat.str()), stateId = rt::clip(options.NameFrom.str());
  if (vendorId == 0) {   // alignment sample
    f.payerName = "Company Name";
    f.payerOne = "Company Address 1";
    f.payerTwo = "Company Address 2";
    f.payerThree = "Company City, ST  99999-9999";
    f.payerPhone = "(999) 999-9999";
    f.payerTin = f.recipientTin = "99-9999999";
    f.name = "Vendor Name";
    f.dba = "Vendor DBA Name";
    f.address1 = "Vendor Address 1";
    f.address2 = "Vendor Address 2";
    f.cityLine = "Vendor City, ST  99999-9999";
    f.recipientOne = f.dba;
    f.recipientTwo = f.address1 + " " + f.address2;
    // the payer's own state and number where the options give them
    f.state = state.empty() ? "ST" : state;
    f.stateId = stateId.empty() ? "99999999" : stateId;
    f.stateLine = f.state + "/" + f.stateId;
    // every amount box of the form filled, at the widest a box holds
    for (int box = 1; box < int(f.boxes.box.size()); ++box)
      if (formPlacesBox(form, year, box)) f.boxes.box[size_t(box)] = *rt::Decimal::parse("99999.99");
    f.boxes.box[1] = *rt::Decimal::parse("99999.99");
    if (form == Form::Int) f.boxes.foreignCountry = "Foreign Country";
    f.boxes.placed = true;
    f.total = formTotal(form, year, f.boxes);
    return f;
  }
  const SystemsRecord sys = readCompanySettings();
  Local<APVendorRecord> ven("APVendor");
  ven.buf.VendorID = vendorId;
  if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return std::nullopt;
  const auto h = historyOf(vendorId, year);
  const rt::Decimal minimum = sys.MinimumAmount1099;
  if (!h || (!minimum.isZero() && h->Amount.value() < minimum)) return std::nullopt;
  const APVendorRecord& v = ven.buf.rec();
  if (!allocationReason(v, *h, year).empty()) return std::nullopt;

  f.payerName = rt::clip(sys.CompanyName.str());
  const std::string a1 = rt::clip(sys.Address1.str()), a2 = rt::clip(sys.Address2.str());
  const std::string city = rt::clip(sys.City.str()) + ", " + rt::clip(sys.State.str()) + " " + rt::clip(sys.Zip.str());
  if (!a1.empty() && !a2.empty()) f.payerOne = a1, f.payerTwo = a2, f.payerThree = city;
  else if (!a1.empty() || !a2.empty()) f.payerOne = a1.empty() ? a2 : a1, f.payerTwo = city;
  else f.payerOne = city;
  f.payerPhone = rt::clip(sys.Phone.str());
  f.payerTin = rt::clip(sys.FedTaxID.str());
  f.recipientTin = options.PayStatusUnposted ? maskTin(v.FederalID.str()) : rt::clip(v.FederalID.str());

  const std::string name = reversedName(v.VendorName.str());
  if (v.DBA) {
    f.name = rt::clip(v.DBAName.str());
    f.dba = "dba " + name;
  } else {
    f.name = name;
  }
  f.address1 = rt::clip(v.Address.str());
  f.address2 = rt::clip(v.Address2.str());
  f.cityLine = rt::clip(v.City.str()) + ", " + rt::clip(v.State.str()) + " " + rt::clip(v.Zip.str());
  if (!f.dba.empty()) {
    f.recipientOne = f.dba;
    f.recipientTwo = f.address2.empty() ? f.address1 : f.address1 + " " + f.address2;
  } else {
    f.recipientOne = f.address1;
    f.recipientTwo = f.address2;
  }
  f.account = rt::clip(v.CustomerAccount.str());
  f.stateLine = state.empty() || stateId.empty() ? state + stateId : state + "/" + stateId;
  f.state = state;
  f.stateId = stateId;
  f.boxes = reportedBoxes(v, *h, year);
  f.box16a = h->Box16a;
  f.box16b = h->Box16b;
  f.box18a = h->Box18a;
  f.box18b = h->Box18b;
  f.box17a = rt::clip(h->Box17a.str());
  f.box17b = rt::clip(h->Box17b.str());
  f.total = formTotal(form, year, f.boxes);
  return f;
}

}  // namespace twkap::form1099
