/*
 * Keeps the chart of accounts and the fiscal periods: it tidies and tests what was typed, writes
 * it, and refuses a delete while a record that uses the account or period is found. The use
 * searches return their first hit as a phrase that completes the refusal message, or an empty text
 * when they find nothing. Periods may not overlap and their numbers must follow their dates, which
 * is tested against the file when one is saved or a fiscal year is made. The current period is
 * kept in the company settings as a number and a label.
 */
#include "twkap/setup/ledger_setup.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::setup {

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
// Two blanks count as the same, so a caller has to rule out an empty account first, as accountUse
// does.
bool same(const std::string& a, const std::string& b) { return rt::upper(rt::clip(a)) == rt::upper(rt::clip(b)); }
std::string shownDate(int32_t d) { return d ? rt::formatPicture(std::to_string(d), "@d2") : std::string("no date"); }
std::string vendorNamed(uint32_t id) {
  const std::string name = vendorName(id);
  return "vendor " + std::to_string(id) + (name.empty() ? "" : " (" + name + ")");
}
// "invoice 1234 of vendor 3 (Name)" for an invoice id of the posted or the batch invoices.
std::string invoiceNamed(const char* file, uint32_t id) {
  Local<APInvRecord> i(file);
  i.acc.Open();
  i.buf.InvoiceID = id;
  if (i.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return "invoice id " + std::to_string(id);
  return "invoice " + clip(i.buf.InvoiceNo.str()) + " of " + vendorNamed(i.buf.VendorID);
}

// The company's settings that name ledger accounts, by what the settings call them.
std::vector<std::pair<std::string, std::string>> settingsAccounts(const SystemsRecord& s) {
  // accountUse reports the first match, so the order decides which name is shown for an account
  // set in several places. A new settings field that names an account has to be added here to be
  // looked at before a delete.
  return {{s.APAccount.str(), "payables account"},
          {s.APControlAccount.str(), "payables control account"},
          {s.SPAccount.str(), "subcontracts payable account"},
          {s.SubcontractsPayableAccount.str(), "subcontracts payable account"},
          {s.RetentionPayableAccount.str(), "retention payable account"},
          {s.RetentionReceivableAccount.str(), "retention receivable account"},
          {s.ARControlAccount.str(), "receivables control account"},
          {s.CurrentEarningsAccount.str(), "current earnings account"},
          {s.DefaultCheckingAccount.str(), "default checking account"},
          {s.MissingAccountsAccount.str(), "missing accounts account"},
          {s.DefaultJobAccount.str(), "default job account"},
          {s.DefaultEquipmentAccount.str(), "default equipment account"},
          {s.VATaxAccount.str(), "sales tax account"},
          {s.DiscountsTakenAccount.str(), "discounts taken account"},
          {s.WIPLaborAccount.str(), "work-in-progress labor account"},
          {s.WIPMaterialAccount.str(), "work-in-progress material account"},
          {s.WIPSubcontractAccount.str(), "work-in-progress subcontract account"},
          {s.WIPEquipmentAccount.str(), "work-in-progress equipment account"},
          {s.WIPGeneralAccount.str(), "work-in-progress general account"},
          {s.WIPBurdenAccount.str(), "work-in-progress burden account"},
          {s.WIPIncomeAccount.str(), "work-in-progress income account"}};
}

// The two files must belong together, batch with batch or posted with posted, because a line found
// in `lines` is named through its invoice in `invoices`.
std::string invoiceAccountUse(const char* invoices, const char* lines, const std::string& a) {
  if (auto i = firstWhere<APInvRecord>(invoices, [&](const APInvRecord& r) {
        return same(r.CheckingAccount.str(), a) || same(r.PendingCheckingAccount.str(), a) || same(r.APAccount.str(), a) ||
               same(r.SPAccount.str(), a) || same(r.BackChargeAccount.str(), a) || same(r.WCSurchargeAccount.str(), a);
      }))
    return invoiceNamed(invoices, i->InvoiceID) + " names it";
  if (auto l = firstWhere<APDetailRecord>(lines, [&](const APDetailRecord& r) { return same(r.ControlAccount.str(), a); }))
    return "a line of " + invoiceNamed(invoices, l->InvoiceID) + " is distributed to it";
  return "";
}

}  // namespace

// ---- accounts ------------------------------------------------------------------------------------------

std::string accountTypeName(const std::string& type) {
  const std::string t = clip(type);
  return t == kCheckingType ? "Checking" : t == kCardType ? "Credit Card" : "General";
}

std::string accountProblem(const GLMasterRecord& a) {
  const std::string id = typedId(a.Account.str());
  if (std::string p = idProblem(id, "account number", kAccountLength); !p.empty()) return p;
  if (clip(a.Description.str()).empty()) return "Please enter the description of account " + id + ".";
  const std::string type = clip(a.Type.str());
  if (type != "" && type != kCheckingType && type != kCardType) return "The account type \"" + type + "\" is not one the ledger knows.";
  if (a.NextCheckNumber.value() < rt::Decimal() || a.NextVoucherNumber.value() < rt::Decimal())
    return "A next check or voucher number cannot be below zero.";
  // Both numbers must be zero on a general or credit card account, so turning a checking account
  // into one of these means clearing them first.
  if (type != kCheckingType && (!a.NextCheckNumber.isZero() || !a.NextVoucherNumber.isZero()))
    return "Only a checking account has check and voucher numbers: make account " + id + " a checking account or clear them.";
  return "";
}

std::string saveAccount(db::Buffer<GLMasterRecord>& b, bool adding) {
  b.Account = typedId(b.Account.str());
  // A checking account starts at check 1, not 0; the voucher number may stay zero.
  if (clip(b.Type.str()) == kCheckingType && b.NextCheckNumber.isZero()) b.NextCheckNumber = rt::Decimal(1);
  if (std::string p = accountProblem(b.rec()); !p.empty()) return p;
  return writeRecord(b, adding, "account " + clip(b.Account.str()));
}

std::string accountUse(const std::string& account) {
  const std::string a = clip(account);
  // Without this a blank account would match the first record with a blank account field, since
  // same() takes two blanks as equal.
  if (a.empty()) return "";
  if (SystemsRecord s; readCompanySettings(s))
    for (const auto& [value, name] : settingsAccounts(s))
      if (same(value, a)) return "it is the company's " + name + " (Company Settings)";
  if (firstInRange<GLBankRecord>("GLBank", GLBankRecord::KeyAccount, 1, [&](auto& b) { b.Account = a; }))
    return "it has a bank record (Setup, Checking Accounts)";
  if (firstInRange<GLTransRecord>("GLTrans", GLTransRecord::KeyAccount, 1, [&](auto& b) { b.Account = a; }))
    return "the ledger holds postings to it";
  if (firstInRange<GLBalRecord>("GLBal", GLBalRecord::KeyAccountFP, 1, [&](auto& b) { b.Account = a; }))
    return "the ledger holds balances of it";
  if (auto v = firstWhere<APVendorRecord>("APVendor", [&](const APVendorRecord& r) {
        return same(r.DefaultAccount.str(), a) || same(r.DefaultCreditCard.str(), a) || same(r.APAccount.str(), a) ||
               same(r.SPAccount.str(), a);
      }))
    return vendorNamed(v->VendorID) + " names it on its form";
  for (const auto& [invoices, lines] : {std::pair{"APInvB", "APDetB"}, std::pair{"APInv", "APDetail"}})
    if (std::string use = invoiceAccountUse(invoices, lines, a); !use.empty()) return use;
  // A payment's invoice is looked up on the payment's own side, posted or batch. The file name is
  // compared as a std::string because two char pointers would be compared by address, not by text.
  for (const char* payments : {"APInvPmB", "APInvPmt"})
    if (auto p = firstWhere<APInvPmtRecord>(payments, [&](const APInvPmtRecord& r) {
          return same(r.CheckingAccount.str(), a) || same(r.APAccount.str(), a);
        }))
      return "payment " + clip(p->CheckNo.str()) + " of " + invoiceNamed(payments == std::string("APInvPmt") ? "APInv" : "APInvB", p->InvoiceID) +
             " names it";
  if (auto b = firstWhere<APBatchRecord>("APBatch", [&](const APBatchRecord& r) {
        return same(r.CheckingAccount.str(), a) || same(r.CreditCardAccount.str(), a);
      }))
    return "invoice batch " + std::to_string(b->BatchID) + " names it";
  if (auto l = firstWhere<PODetailRecord>("PODetail", [&](const PODetailRecord& r) { return same(r.Account.str(), a); })) {
    POMasterRecord po;
    const bool found = readRecord("POMaster", POMasterRecord::KeyPOID, [&](auto& b) { b.POID = l->POID; }, po);
    return "a line of purchase order " + (found ? clip(po.PONumber.str()) : std::to_string(l->POID)) + " is charged to it";
  }
  if (auto c = firstWhere<EQCostRecord>("EQCost", [&](const EQCostRecord& r) { return same(r.Account.str(), a); }))
    return "equipment " + clip(c->EquipmentID.str()) + " charges its cost category " + clip(c->CostCategory.str()) + " to it";
  return "";
}

std::string removeAccount(db::Buffer<GLMasterRecord>& b) {
  const std::string a = clip(b.Account.str());
  return removeRecord(b, "account " + a, [a] {
    const std::string use = accountUse(a);
    return use.empty() ? "" : "Account " + a + " cannot be deleted: " + use + ".";
  });
}

std::string accountOnFileProblem(const std::string& account, const std::string& whose) {
  const std::string a = clip(account);
  // A blank account passes: a caller that needs one must ask for it itself.
  if (a.empty() || accountOnFile(a)) return "";
  return "Account " + a + " of " + whose + " is not in the chart of accounts (Setup, Chart of Accounts).";
}

// ---- fiscal periods -------------------------------------------------------------------------------------

std::string periodLabel(int32_t start) {
  if (!start) return "";
  // A start in January 2027 gives 01/27, five characters and the end mark in a buffer of 8. The
  // century is dropped, so 1927 would give the same label.
  char label[8];
  std::snprintf(label, sizeof label, "%02ld/%02ld", rt::month(start), rt::year(start) % 100);
  return label;
}

namespace {
int periodNumber(const GLFiscalRecord& p) { return int(p.FiscalPeriod.raw()); }
std::string periodNamed(const GLFiscalRecord& p) {
  return "period " + std::to_string(periodNumber(p)) + " (" + clip(p.Label.str()) + ", " + shownDate(p.StartDate) + " to " +
         shownDate(p.EndDate) + ")";
}
// The period against the periods on file, the row `ownRow` left out.
std::string againstOthers(const GLFiscalRecord& p, int64_t ownRow) {
  Local<GLFiscalRecord> f("GLFiscal");
  f.acc.Open();
  f.acc.Set(GLFiscalRecord::KeyFiscalPeriodUp);
  const int n = periodNumber(p);
  while (f.acc.TryNext() == db::Level::Benign) {
    // A changed period would otherwise clash with its own stored record; callers pass 0 for a new
    // one, which has none yet.
    if (f.buf.rowId() == ownRow) continue;
    const GLFiscalRecord& o = f.buf.rec();
    if (periodNumber(o) == n) return "There is already a period " + std::to_string(n) + " on file: " + periodNamed(o) + ".";
    // Both end days belong to a period: one ending on January 31 overlaps one that begins that
    // day, but not one that begins on February 1.
    if (o.StartDate <= p.EndDate && p.StartDate <= o.EndDate)
      return "The dates " + shownDate(p.StartDate) + " to " + shownDate(p.EndDate) + " overlap those of " + periodNamed(o) + ".";
    // With overlap ruled out, the other period lies wholly before or wholly after this one, and
    // the lower number has to go with the earlier dates. Take period 5 in March against period 6
    // in February: 6 < 5 is false, but February ending before March begins is true, so the two
    // differ and period 5 is refused as dated after period 6. Gaps between periods are allowed.
    if ((periodNumber(o) < n) != (o.EndDate < p.StartDate))
      return "Periods are numbered in the order of their dates: period " + std::to_string(n) + " cannot " +
             (periodNumber(o) < n ? "be dated before " : "be dated after ") + periodNamed(o) + ".";
  }
  return "";
}
}  // namespace

namespace {
std::string periodOwnProblem(const GLFiscalRecord& p) {
  const int n = periodNumber(p);
  if (n < 1 || n > kLastPeriod) return "A fiscal period is numbered from 1 to " + std::to_string(kLastPeriod) + ".";
  if (!p.StartDate || !p.EndDate) return "Please enter the first and the last day of period " + std::to_string(n) + ".";
  if (p.EndDate < p.StartDate) return "Period " + std::to_string(n) + " cannot end before it begins.";
  if (clip(p.Label.str()).empty()) return "Please enter the label of period " + std::to_string(n) + " (such as 01/27).";
  const std::string status = clip(p.Status.str());
  if (status != "O" && status != "C" && status != "L") return "A period is open (O), closed (C) or locked (L).";
  return "";
}
}  // namespace

std::string periodProblem(const GLFiscalRecord& p, int64_t ownRow) {
  // The period's own test goes first because againstOthers relies on a start that is not after the
  // end.
  if (std::string own = periodOwnProblem(p); !own.empty()) return own;
  return againstOthers(p, ownRow);
}

std::string periodUse(int period) {
  // Zero stands for no period; the guard also keeps a negative number from wrapping round in the
  // cast to uint16_t below.
  if (period <= 0) return "";
  if (auto i = firstInRange<APInvRecord>("APInv", APInvRecord::KeyFPPosted, 1, [&](auto& b) { b.FPPosted = uint16_t(period); }))
    return "invoice " + clip(i->InvoiceNo.str()) + " of " + vendorNamed(i->VendorID) + " was posted in it";
  if (auto p = firstWhere<APInvPmtRecord>("APInvPmt", [&](const APInvPmtRecord& r) { return r.FPPosted == period; }))
    return "payment " + clip(p->CheckNo.str()) + " was posted in it";
  if (firstWhere<GLTransRecord>("GLTrans", [&](const GLTransRecord& r) { return int(r.FiscalPeriod.raw()) == period; }))
    return "the ledger holds postings in it";
  if (firstWhere<GLBalRecord>("GLBal", [&](const GLBalRecord& r) { return int(r.FiscalPeriod.raw()) == period; }))
    return "the ledger holds balances of it";
  if (firstWhere<APVoidRecord>("APVoid", [&](const APVoidRecord& r) { return r.FiscalPeriod == period; }))
    return "a void is posted to it";
  return "";
}

std::string savePeriod(db::Buffer<GLFiscalRecord>& b, bool adding) {
  b.Status = rt::upper(clip(b.Status.str()));
  // Filled in before the test, which refuses a blank label. Without a start date the label stays
  // blank, but the missing date is then reported first.
  if (clip(b.Label.str()).empty()) b.Label = periodLabel(b.StartDate);
  if (std::string p = periodOwnProblem(b.rec()); !p.empty()) return p;
  const int n = periodNumber(b.rec());
  const int64_t row = adding ? 0 : b.rowId();
  const GLFiscalRecord typed = b.rec();
  return writeRecord(b, adding, "period " + std::to_string(n), [row, typed, n]() -> std::string {
    if (row) {
      // the dates of a period that holds postings stay as they are: its postings are dated in them
      Local<GLFiscalRecord> was("GLFiscal");
      was.acc.Open();
      // The stored record is read back because `typed` holds only the new dates. The dates are
      // compared before periodUse is asked, so a change of label or status alone does not start
      // its search through the files.
      was.buf.FiscalPeriod = typed.FiscalPeriod.value();
      if (was.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign && was.buf.rowId() == row &&
          (was.buf.StartDate != typed.StartDate || was.buf.EndDate != typed.EndDate))
        if (const std::string use = periodUse(n); !use.empty())
          return "The dates of period " + std::to_string(n) + " cannot change: " + use + ".";
    }
    return againstOthers(typed, row);
  });
}

std::string setPeriodOpen(db::Buffer<GLFiscalRecord>& b, bool open) {
  // The earlier status is not looked at, so a locked period also becomes open or closed.
  b.Status = open ? "O" : "C";
  return writeRecord(b, false, "period " + std::to_string(periodNumber(b.rec())));
}

std::string removePeriod(db::Buffer<GLFiscalRecord>& b) {
  const int n = periodNumber(b.rec());
  return removeRecord(b, "period " + std::to_string(n), [n] {
    const std::string use = periodUse(n);
    return use.empty() ? "" : "Period " + std::to_string(n) + " cannot be deleted: " + use + ".";
  });
}

std::string makeCurrentPeriod(const GLFiscalRecord& p) {
  if (!maySetUp()) return kSetupDenied;
  const int n = periodNumber(p);
  // The status tested is the one in the record passed in, so the caller has to hand over the
  // period as it now stands on file.
  if (rt::clip(p.Status.str()) != "O")
    return "Period " + std::to_string(n) + " is " + (rt::clip(p.Status.str()) == "L" ? "locked" : "closed") +
           ": open it before making it the current period.";
  Local<SystemsRecord> sys("Systems");
  WorkUnit unit({sys.acc});
  if (!unit.ok()) return errorTail(" Saving Systems");
  // Read inside the unit, so that the update below starts from the settings as they are then and
  // changes just the two period fields.
  if (!readCompanySettings(sys)) return "The company settings cannot be read: save them once in Company Settings.";
  sys.buf.CurrentFP = rt::Decimal(n);
  sys.buf.CurrentFPLabel = rt::clip(p.Label.str());
  if (sys.acc.TryUpdate() != db::Level::Benign || !unit.commit()) return errorTail(" Saving Systems");
  return "";
}

int currentPeriod() {
  SystemsRecord sys;
  // Zero also comes back when the settings cannot be read, the same value as when no current
  // period has been set.
  return readCompanySettings(sys) ? int(sys.CurrentFP.raw()) : 0;
}

// The upper limit is not applied here: periodOwnProblem refuses a number past kLastPeriod on
// saving.
int nextPeriodNumber() { return int(highestPeriod()) + 1; }

std::string makeFiscalYear(int firstMonth, int year, int firstPeriod) {
  if (!maySetUp()) return kSetupDenied;
  if (firstMonth < 1 || firstMonth > 12) return "The first month of a fiscal year is a month from 1 to 12.";
  if (year < 1900 || year > 2999) return "Please enter the year the fiscal year begins in.";
  if (firstPeriod < 1 || firstPeriod + 11 > kLastPeriod)
    return "The twelve periods are numbered from 1 to " + std::to_string(kLastPeriod) + ": choose a first period from 1 to " +
           std::to_string(kLastPeriod - 11) + ".";
  Local<GLFiscalRecord> f("GLFiscal");
  f.acc.Open();
  Local<SystemsRecord> sys("Systems");
  // The twelve periods and the settings share one unit with a single commit at the end. Each early
  // return on the way leaves without it, so that a year is not left half made.
  WorkUnit unit({f.acc, sys.acc});
  if (!unit.ok()) return errorTail(" Making the fiscal year");
  int current = firstPeriod;
  std::string currentLabel;
  for (int m = 0; m < 12; ++m) {
    // For first month 10 of 2026, m = 0 gives month 9 % 12 + 1 = 10 and year 2026 + 9 / 12 = 2026;
    // m = 3 gives month 12 % 12 + 1 = 1 and year 2026 + 12 / 12 = 2027.
    const long month = (firstMonth - 1 + m) % 12 + 1, y = year + (firstMonth - 1 + m) / 12;
    f.buf.clear();
    f.buf.FiscalPeriod = rt::Decimal(firstPeriod + m);
    f.buf.StartDate = rt::date(month, 1, y);
    // The last day is the day before the next month's first, which gets leap years right: March 1,
    // 2028 less one is February 29. December takes January 1 of the following year.
    f.buf.EndDate = rt::date(month == 12 ? 1 : month + 1, 1, month == 12 ? y + 1 : y) - 1;
    f.buf.Label = periodLabel(f.buf.StartDate);
    f.buf.Description = periodLabel(f.buf.StartDate);
    f.buf.Status = "O";
    // checked against what is on file and the months already made in this unit
    if (std::string p = againstOthers(f.buf.rec(), 0); !p.empty()) return p;
    if (f.acc.TryInsert() != db::Level::Benign) return writeFailure("period " + std::to_string(firstPeriod + m), true);
    // the period holding today, else the year's first
    if (m == 0 || (f.buf.StartDate <= rt::today() && rt::today() <= f.buf.EndDate)) {
      // With first period 13 and a year starting in October 2026, a run on January 15, 2027 sets
      // 13 at m = 0 and 16 at m = 3. If today lies outside the year, 13 stays.
      current = firstPeriod + m;
      currentLabel = clip(f.buf.Label.str());
    }
  }
  // a company's first fiscal year gives it its current period, the one its runs post to
  if (readCompanySettings(sys) && sys.buf.CurrentFP.raw() == 0) {
    // Reached only while the current period is still 0, so making a later year does not move it.
    sys.buf.CurrentFP = rt::Decimal(current);
    sys.buf.CurrentFPLabel = currentLabel;
    if (sys.acc.TryUpdate() != db::Level::Benign) return errorTail(" Saving Systems");
  }
  if (!unit.commit()) return errorTail(" Making the fiscal year");
  return "";
}

}  // namespace twkap::setup
