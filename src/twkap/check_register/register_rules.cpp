/*
 * Builds the check register of one checking account from the general ledger and turns it into
 * tab-separated export text. A GLLimitsRecord carries the filters: CollectChecks reads the ledger
 * with them into a sorted list of checks, BuildRegister looks up the payments and invoices behind
 * each check and adds up the totals, and the export and footer functions turn the lines and the
 * filters into text. The remaining functions keep the saved formats that hold those filters, with
 * their picked vendors and user-field tests as separate lists under the format's LimitID. Searches
 * work by filling a record buffer's key fields first and then fetching or setting a range.
 */
#include "twkap/check_register/register_rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"
#include "twkap/shared/company_settings.h"

namespace twkap::check_register {

// Handed to the saved_formats calls that save, copy, delete and keep picked lists. Its kLimitFile
// is also what vendorPicked searches under, so the two must stay the same or picked vendors would
// no longer be found.
const saved_formats::Family kFormats{kLimitFile, kFamily, "A/P Check Register", false};

namespace {

std::string clipped(std::string_view s) { return rt::clip(s); }

// An empty text is not a number. The lambda takes unsigned char because isdigit is undefined for
// negative char values.
bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The numeric value of a check number ("0" for one that is not a number).
rt::Decimal numberValue(const std::string& s) {
  // Blanks on both sides are ignored and leading zeros do not count: "  0123" gives 123, while
  // "12A" or a blank number gives 0.
  const std::string t = rt::clip(s);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const std::string d = t.substr(i);
  return allDigits(d) ? rt::Decimal::parse(d).value_or(rt::Decimal()) : rt::Decimal();
}

// Strips blanks the same way numberValue does, so a true answer means numberValue reads the digits
// and does not fall back to 0.
bool numeric(const std::string& s) {
  std::string t = rt::clip(s);
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  return allDigits(t);
}

// Leaves out untouched when the vendor is not found, so callers must look at the answer before
// using the record.
bool fetchVendor(uint32_t id, APVendorRecord& out) {
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = id;
  if (v.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return false;
  out = v.buf.rec();
  return true;
}

// Narrows the key to this format's picked vendors with exactly this number; one record in the
// range is enough for a yes.
bool vendorPicked(uint32_t limitId, uint32_t vendor) {
  Local<LimListRecord> l("LimList");
  l.buf.LimitFile = kLimitFile;
  l.buf.LimitID = limitId;
  l.buf.LimitType = "VendorID";
  l.buf.NumericValue = vendor;
  return l.acc.SetRange(LimListRecord::KeyNumeric, 4) == db::Level::Benign && l.acc.TryNext() == db::Level::Benign;
}

// A transaction must pass each filter that is in force, and a filter whose flag has another value
// is ignored. Range filters include both ends.
bool selected(const GLTransRecord& g, const GLLimitsRecord& f, bool userTests) {
  // the checks, and the voids that took them back (a debit with the check's number)
  const std::string source = rt::clip(g.SourceCode.str());
  if (source != kSourcePayables && source != kSourcePayablesVoid) return false;
  // Widening the id to 64 bits keeps a large unsigned id from turning negative in the comparison
  // with the range's bounds.
  if (f.SelectedRef == 1 && (int64_t(g.VendorID) < f.RefFrom || int64_t(g.VendorID) > f.RefTo)) return false;
  if (f.SelectedRef == 2 && !vendorPicked(f.LimitID, g.VendorID)) return false;
  // A transaction without a vendor, or with one that is no longer on file, is not put to the user
  // tests and stays in.
  if (g.VendorID && userTests) {
    APVendorRecord v;
    if (fetchVendor(g.VendorID, v) && !PassesUserTests(v, f.LimitID)) return false;
  }
  if (f.SelectedDates == 1 && (g.TransDate < f.DateFrom || g.TransDate > f.DateTo)) return false;
  if (f.SelectedChecks == 1) {
    const std::string from = clipped(f.CheckFrom.str()), to = clipped(f.CheckTo.str()), no = clipped(g.CheckNo.str());
    // Compared as numbers when both bounds are numbers: from 99 to 101 takes in check 100, which
    // as text would sort before "99". A check number that is not all digits then counts as 0. With
    // any other bound the comparison is by text.
    if (numeric(from) && numeric(to)) {
      const rt::Decimal v = numberValue(no);
      if (v < numberValue(from) || v > numberValue(to)) return false;
    } else if (no < from || no > to) {
      return false;
    }
  }
  return true;
}

std::string amountText(const rt::Decimal& d) {
  // The picture fills the text out with blanks on the left, which are taken off below so that the
  // export column holds just the amount.
  std::string s = rt::format(d, "@n-21.2");  // the largest amount whole (a narrower picture gives "#")
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return rt::clip(s);
}

std::string dateText(int32_t d, const char* pic) { return rt::clip(rt::format(static_cast<long long>(d), pic)); }

}  // namespace

// Reads the ledger in key order from the first possible record and stops at the first one past the
// account or the last period. The checks are then sorted by number, whatever order the ledger gave
// them in.
std::vector<CheckEntry> CollectChecks(const GLLimitsRecord& f) {
  std::vector<CheckEntry> out;
  // Asked once, before the loop, because it reads the saved list; when there are no tests,
  // selected need not fetch a vendor for every transaction.
  const bool userTests = UserTestsInForce(f.LimitID);
  Local<GLTransRecord> g("GLTrans");
  g.buf.Account = f.AccountFrom.str();
  db::Level l;
  // The key decides where reading starts and also when it may stop: only the account-and-period
  // key brings the periods in order, which the period break in the loop relies on.
  if (f.SelectedFP == 1) {
    g.buf.FiscalPeriod = f.FPFrom.value();
    l = g.acc.SetFrom(GLTransRecord::KeyAccountFP);
  } else {
    l = g.acc.SetFrom(GLTransRecord::KeyAccount);
  }
  if (l != db::Level::Benign) return out;
  const std::string account = clipped(f.AccountFrom.str());
  while (g.acc.TryNext() == db::Level::Benign) {
    const GLTransRecord& t = g.buf;
    // SetFrom sets a start but no end, so the loop itself has to notice the next account.
    if (clipped(t.Account.str()) != account) break;
    if (f.SelectedFP == 1 && t.FiscalPeriod.value() > f.FPTo.value()) break;
    if (!selected(t, f, userTests) || clipped(t.CheckNo.str()).empty()) continue;
    // The ledger record id identifies an entry, not the check number: a check and its void share a
    // number and both stay.
    if (std::any_of(out.begin(), out.end(), [&](const CheckEntry& e) { return e.ledgerId == t.RecordID; })) continue;
    CheckEntry e;
    e.number = clipped(t.CheckNo.str());
    e.ledgerId = t.RecordID;
    // A credit counts as positive and a debit as negative, so a check of 500.00 and its void of
    // -500.00 cancel out in the register's total.
    e.amount = t.DebitCredit.str() == "C" ? t.Amount.value() : -t.Amount.value();
    out.push_back(std::move(e));
  }
  // Zeros are put in front up to the longest number so that text order becomes number order: "99"
  // and "1001" sort as "0099" and "1001". The number itself stays as it was, since BuildRegister
  // searches the payments by it. The stable sort keeps entries with equal numbers in ledger order.
  size_t longest = 0;
  for (const auto& e : out) longest = std::max(longest, e.number.size());
  for (auto& e : out) e.padded = std::string(longest - e.number.size(), '0') + e.number;
  std::stable_sort(out.begin(), out.end(), [](const CheckEntry& a, const CheckEntry& b) { return a.padded < b.padded; });
  return out;
}

namespace {

// The retention an invoice still held when a payment of it was posted (in `journal`): what it holds
// now, with what later journals took off put back (retention paid by later payments, released by
// later retention invoices; a later void's reversal puts it back the other way). A register of a
// past period so reads the same whenever it is printed.
class RetentionAsOf {
 public:
  // For example, an invoice has 800.00 in Retention and 300.00 applied, so it holds 500.00 now. If
  // journal 25 paid 200.00 of retention and journal 30 released 300.00, a payment posted in
  // journal 20 gets 500.00 + 200.00 + 300.00 = 1,000.00.
  rt::Decimal held(const APInvRecord& inv, int32_t journal) {
    rt::Decimal held = inv.Retention.value() - inv.RetentionBillingsApplied.value();
    // a payment posted before journals were numbered. (Nothing released or paid of it now is no
    // sign that nothing was: a release or a retention check voided since gives it back.)
    if (journal <= 0) return held;
    Local<APInvPmtRecord> pay("APInvPmt");
    pay.buf.InvoiceID = inv.InvoiceID;
    pay.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
    // The comparison is strict, so what the payment's own journal took off is not put back: the
    // result is what was left after that posting.
    while (pay.acc.TryNext() == db::Level::Benign)
      if (pay.buf.Posted == 1 && pay.buf.PostedJournalNo > journal) held += pay.buf.RetentionPaid.value();
    for (const auto& [releasedIn, amount] : releasesOf(inv.InvoiceID))
      if (releasedIn > journal) held += amount;
    return held;
  }

 private:
  // The posted release lines of retention invoices that release the invoice's retention, with the
  // journal that posted them; read by the key of the invoice released, once per invoice. A voided
  // release counts as it was posted, and its void's lines (the amounts taken back) by the void's
  // journal: a release voided after a check leaves what the invoice held at that check.
  const std::vector<std::pair<int32_t, rt::Decimal>>& releasesOf(uint32_t invoiceId) {
    // The empty list goes into the map before anything is read, so an invoice without releases is
    // remembered too and not searched again. References into a std::map stay valid when other
    // invoices are added.
    auto [it, added] = releases_.try_emplace(invoiceId);
    if (!added) return it->second;
    Local<APDetailRecord> d("APDetail");
    Local<APInvRecord> owner("APInv");
    d.buf.RecInvID = invoiceId;
    if (d.acc.SetRange(APDetailRecord::KeyRecInvID, 1) != db::Level::Benign) return it->second;
    while (d.acc.TryNext() == db::Level::Benign) {
      if (d.buf.AmtRec.value().sign() == 0) continue;
      // The journal number stands on the invoice that owns the line, not on the line itself, so
      // the owner has to be fetched. A line whose owner is not on file is left out.
      owner.buf.clear();
      owner.buf.InvoiceID = d.buf.InvoiceID;
      if (owner.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
      // Journal numbers of 0 need no test here, because held counts only releases above a journal
      // that is itself above 0.
      it->second.emplace_back(owner.buf.PostedJournalNo, d.buf.AmtRec.value());
    }
    return it->second;
  }
  // Keyed by the invoice whose retention is released; each pair is the releasing journal and the
  // amount. It lives as long as one BuildRegister run.
  std::map<uint32_t, std::vector<std::pair<int32_t, rt::Decimal>>> releases_;
};

}  // namespace

// Each check gives one Check line with its first payment and a Further line for every other
// payment, or a single NoDetail line when no payment matches. The Totals line always comes last,
// even when there are no checks.
Register BuildRegister(const GLLimitsRecord& f) {
  Register r;
  Local<GLTransRecord> gl("GLTrans");
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  RetentionAsOf retentionAsOf;
  for (const CheckEntry& c : CollectChecks(f)) {
    gl.buf.clear();
    gl.buf.RecordID = c.ledgerId;
    // If the ledger record can no longer be fetched, the check gets no line at all and is not
    // counted in the totals.
    const bool ledger = gl.acc.TryFetch(GLTransRecord::KeyRecordID) == db::Level::Benign;
    const GLTransRecord t = gl.buf.rec();
    int paid = 0;
    pay.buf.clear();
    pay.buf.CheckNo = c.number;
    if (ledger && pay.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1) == db::Level::Benign) {
      while (pay.acc.TryNext() == db::Level::Benign) {
        const APInvPmtRecord& p = pay.buf;
        // The range holds every payment with this check number, so the ledger record id picks out
        // those that belong to this particular check or void.
        if (p.Posted != 1 || p.GLTID != c.ledgerId) continue;
        // A payment posted in another journal than the ledger record is kept only if its amount
        // equals the ledger amount. Payments without a journal number are not put to this test.
        if (p.PostedJournalNo > 0 && p.PostedJournalNo != t.JournalNo && p.AmountPaid.value() != t.Amount.value()) continue;
        inv.buf.clear();
        inv.buf.InvoiceID = p.InvoiceID;
        // Clearing the buffer again keeps a missing invoice from showing leftover data; the
        // payment still gets its line and its amounts still count.
        if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) inv.buf.clear();
        const APInvRecord& i = inv.buf;
        RegisterLine line;
        APVendorRecord v;
        std::string name = fetchVendor(i.VendorID, v) ? clipped(v.VendorName.str()) : std::string();
        line.description = "(" + std::to_string(i.VendorID) + ") " + name;
        if (p.CoPayee) {
          APVendorRecord co;
          line.description += " AND " + (fetchVendor(p.CoPayee, co) ? clipped(co.VendorName.str()) : std::string());
        }
        // The cut comes after the co-payee is added, so with long names it is the end of the
        // co-payee's name that is lost.
        line.description = line.description.substr(0, 50);
        const std::string type = i.Type.str();
        // These two types fill the gross and retention columns, all others the trade and discount
        // columns. Paid 900.00 with 100.00 still held gives gross 1,000.00, retention 100.00 and
        // net 900.00; another type paid 980.00 with 20.00 discount gives trade 1,000.00, discount
        // 20.00 and net 980.00.
        if (type == "S" || type == "R") {
          line.retention = retentionAsOf.held(i, p.PostedJournalNo);
          line.gross = p.AmountPaid.value() + p.RetentionPaid.value() + line.retention;
          r.totalRetention += line.retention;
          r.totalGross += line.gross;
        } else {
          line.trade = p.AmountPaid.value() + p.DiscountTaken.value();
          line.discount = p.DiscountTaken.value();
          r.totalTrade += line.trade;
          r.totalDiscount += line.discount;
        }
        line.net = p.AmountPaid.value() + p.RetentionPaid.value();
        line.invoiceDate = i.InvoiceDate;
        line.invoiceNo = clipped(i.InvoiceNo.str());
        line.checkNo = clipped(t.CheckNo.str());
        line.checkDate = t.TransDate;
        // Only the first payment line carries the check's amount, so a check that pays three
        // invoices is still counted once in the total.
        if (paid++ == 0) {
          line.kind = RegisterLine::Check;
          line.checkAmount = c.amount;
          r.totalCheck += c.amount;
        } else {
          line.kind = RegisterLine::Further;
        }
        r.lines.push_back(std::move(line));
      }
    }
    // A check without matching payments still gets a line and counts in the total, so the total
    // covers the ledger's checks and not only those with detail.
    if (paid == 0 && ledger) {
      RegisterLine line;
      line.kind = RegisterLine::NoDetail;
      line.checkNo = clipped(t.CheckNo.str());
      line.checkDate = t.TransDate;
      if (t.VendorID) {
        APVendorRecord v;
        line.description = "(" + std::to_string(t.VendorID) + ") " +
                           (fetchVendor(t.VendorID, v) ? clipped(v.VendorName.str()) : std::string("Invalid Vendor ID in GLTrans."));
      } else {
        line.description = clipped(t.Description.str());
      }
      line.description = line.description.substr(0, 50);
      line.checkAmount = c.amount;
      r.totalCheck += c.amount;
      r.lines.push_back(std::move(line));
    }
  }
  RegisterLine totals;
  totals.kind = RegisterLine::Totals;
  totals.trade = r.totalTrade;
  totals.discount = r.totalDiscount;
  totals.gross = r.totalGross;
  totals.retention = r.totalRetention;
  totals.checkAmount = r.totalCheck;
  r.lines.push_back(totals);
  return r;
}

// The last entry names the columns, eleven in all or nine when generic leaves out Gross and
// Retention. ExportLine must put its tabs to match.
std::vector<std::string> ExportHeading(const std::string& companyName, bool generic) {
  return {clipped(companyName.substr(0, std::min<size_t>(40, companyName.size()))),
          kTitle,
          "",
          std::string("\t\t\t\tChecks to Vendors\t") + (generic ? "" : "\tChecks to Subcontractors"),
          std::string("Check #\tDate\tVendor\tInv Date\tInv No\tInvoice Amount\tDisc. Taken") +
              (generic ? "" : "\tGross\tRetention") + "\tNet\tCheck Amount"};
}

// Every kind of line fills the same columns as the heading, with bare tabs for the empty ones, so
// that the check amount lands in the last column with or without the two generic leaves out.
std::string ExportLine(const RegisterLine& l, bool generic) {
  const std::string g = generic ? "" : "\t" + amountText(l.gross) + "\t" + amountText(l.retention);
  switch (l.kind) {
    case RegisterLine::Check:
      return l.checkNo + "\t" + dateText(l.checkDate, "@d01b") + "\t" + l.description + "\t" + dateText(l.invoiceDate, "@d01") +
             "\t" + l.invoiceNo + "\t" + amountText(l.trade) + "\t" + amountText(l.discount) + g + "\t" + amountText(l.net) +
             "\t" + amountText(l.checkAmount);
    case RegisterLine::Further:
      return "\t\t\t" + dateText(l.invoiceDate, "@d01") + "\t" + l.invoiceNo + "\t" + amountText(l.trade) + "\t" +
             amountText(l.discount) + g + "\t" + amountText(l.net) + "\t";
    // The check amount also stands in the Invoice Amount column, and the extra tabs move the note
    // and the last amount past Gross and Retention when those are present.
    case RegisterLine::NoDetail:
      return l.checkNo + "\t" + dateText(l.checkDate, "@d01b") + "\t" + l.description + "\t\t\t" + amountText(l.checkAmount) +
             (generic ? "" : "\t\t") + "\tNo transaction detail available\t\t" + amountText(l.checkAmount);
    case RegisterLine::Totals:
      return "\t\t\t\t\t" + amountText(l.trade) + "\t" + amountText(l.discount) +
             (generic ? "" : "\t" + amountText(l.gross) + "\t" + amountText(l.retention)) + "\t\t" + amountText(l.checkAmount);
  }
  return {};
}

// Answers an empty text when no vendor filter is in force, and FooterLines then adds no line for
// it.
std::string VendorFooterLine(const GLLimitsRecord& f) {
  if (f.SelectedRef == 1) return "Vendors from " + std::to_string(f.RefFrom) + " to " + std::to_string(f.RefTo);
  if (f.SelectedRef != 2) return {};
  std::string line = "Vendors:";
  for (uint32_t v : PickedVendors(f.LimitID)) line += " " + std::to_string(v);
  if (line.size() > 99) {
    // cut before the first blank from position 90 on, so that no vendor id is cut in two
    const size_t blank = line.find(' ', 89);
    // Up to 99 characters are kept before the dots are added.
    if (blank != std::string::npos && blank <= 99) line = line.substr(0, blank) + "...";
    else line = line.substr(0, 96) + "...";
  }
  return line;
}

// The order matters because the list is cut to 14 lines from the end: the vendor line goes first,
// then the last user tests, while the format, account and ranges stay.
std::vector<std::string> FooterLines(const GLLimitsRecord& f) {
  std::vector<std::string> lines;
  auto date = [](int32_t d) { return d ? dateText(d, "@d2") : std::string("(none)"); };
  if (!clipped(f.ReportTitle.str()).empty()) lines.push_back("Format: " + clipped(f.ReportTitle.str()));
  lines.push_back("Checking account: " + clipped(f.AccountFrom.str()));
  if (f.SelectedFP == 1)
    lines.push_back("Fiscal periods from " + f.FPFrom.value().toString() + " to " + f.FPTo.value().toString());
  if (f.SelectedDates == 1) lines.push_back("Check dates from " + date(f.DateFrom) + " to " + date(f.DateTo));
  if (f.SelectedChecks == 1)
    lines.push_back("Check numbers from " + clipped(f.CheckFrom.str()) + " to " + clipped(f.CheckTo.str()));
  const auto tests = UserTests(f.LimitID);
  for (const auto& t : tests) lines.push_back("Vendor user field " + t);
  const std::string v = VendorFooterLine(f);
  if (!v.empty()) lines.push_back(v);
  if (lines.size() > 14) lines.resize(14);
  return lines;
}

// ---- user-defined vendor tests ------------------------------------------------------------------

bool UserTestsInForce(uint32_t limitId) { return !UserTests(limitId).empty(); }

bool PassesUserTests(const APVendorRecord& v, uint32_t limitId) {
  // The tests number the fields from 1, hence n - 1; the table must keep the fields in order and n
  // must lie between 1 and 15.
  const rt::String<40>* fields[] = {&v.UD1, &v.UD2,  &v.UD3,  &v.UD4,  &v.UD5,  &v.UD6,  &v.UD7, &v.UD8,
                                    &v.UD9, &v.UD10, &v.UD11, &v.UD12, &v.UD13, &v.UD14, &v.UD15};
  return passesUserFieldTests(UserTests(limitId), [&](int n) { return fields[n - 1]->str(); });
}

// ---- saved formats ------------------------------------------------------------------------------

void PrimeFormat(GLLimitsRecord& f) {
  f.Report = kFamily;
  f.UserID = UserID.str();
  f.BarColor = kDefaultBarColor;
  f.Orientation = "P";
  SystemsRecord s;
  // When the company settings cannot be read, the account stays as it was.
  if (readCompanySettings(s)) f.AccountFrom = s.DefaultCheckingAccount.str();
}

void LoadDefaults(GLLimitsRecord& f) { saved_formats::loadDefaults(f, PrimeFormat); }

bool MayChange(const GLLimitsRecord& f) { return !saved_formats::lockedAgainstMe(kFormats, f); }

std::string LockedText(const GLLimitsRecord& f) { return saved_formats::lockedText(f); }

uint32_t CopyFormat(const GLLimitsRecord& f, std::string& error) {
  return saved_formats::copy<GLLimitsRecord>(kFormats, f.LimitID, error);
}

bool DeleteFormat(const GLLimitsRecord& f, std::string& error) {
  return saved_formats::remove<GLLimitsRecord>(kFormats, f.LimitID, error);
}

bool SaveFormat(GLLimitsRecord& f, std::string& error) { return saved_formats::save(kFormats, f, nullptr, error); }

Favourite AddFavourite(const GLLimitsRecord& f, std::string& error) {
  return saved_formats::addFavourite(kFormats, f.LimitID, f.ReportTitle.str(), error);
}

std::vector<uint32_t> PickedVendors(uint32_t limitId) {
  // Sorted so that the footer names the vendors in ascending order.
  std::vector<uint32_t> out = saved_formats::readPicked(kFormats, limitId, "VendorID").numbers("VendorID");
  std::sort(out.begin(), out.end());
  return out;
}

bool SetPickedVendors(uint32_t limitId, const std::vector<uint32_t>& vendors, std::string& error) {
  saved_formats::PickedLists p;
  // The list is kept under the type "VendorID", the same text that vendorPicked and PickedVendors
  // look for; the user tests have a type of their own and are replaced separately.
  p.setNumbers("VendorID", vendors);
  return saved_formats::replacePicked(kFormats, limitId, "VendorID", p, error);
}

std::vector<std::string> UserTests(uint32_t limitId) {
  return saved_formats::readPicked(kFormats, limitId, "APVendorUD").texts("APVendorUD");
}

bool SetUserTests(uint32_t limitId, const std::vector<std::string>& tests, std::string& error) {
  saved_formats::PickedLists p;
  p.setTexts("APVendorUD", tests);
  return saved_formats::replacePicked(kFormats, limitId, "APVendorUD", p, error);
}

// Answers an empty text for a period that is not on file, so the caller can tell it from one that
// is merely locked or closed.
std::string PeriodText(int period) {
  Local<GLFiscalRecord> p("GLFiscal");
  p.buf.FiscalPeriod = rt::Decimal(period);
  if (p.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp) != db::Level::Benign) return {};
  std::string t = clipped(p.buf.Description.str());
  if (p.buf.Status.str() == "L") t += " (LOCKED)";
  else if (p.buf.Status.str() == "C") t += " (CLOSED)";
  return t;
}

std::string AccountText(const std::string& account) {
  Local<GLMasterRecord> g("GLMaster");
  g.buf.Account = account;
  if (g.acc.SetFrom(GLMasterRecord::KeyAccount) != db::Level::Benign || g.acc.TryNext() != db::Level::Benign) return {};
  return clipped(g.buf.Description.str()).substr(0, 35);
}

// Fetches by the whole key, so the beginning of an account number alone is not enough for a yes.
bool AccountExists(const std::string& account) {
  Local<GLMasterRecord> g("GLMaster");
  g.buf.Account = account;
  return g.acc.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign;
}

}  // namespace twkap::check_register
