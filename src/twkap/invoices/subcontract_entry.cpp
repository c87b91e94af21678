/*
 * Works out what a subcontract invoice bills, checks it and stores it, then handles the follow-up
 * of a check written at entry. Each grid entry updates a SubcontractBilling and the invoice record
 * together: one figure is typed, the others are derived from it, and the totals come last. On OK,
 * checkSubcontractForSave asks its questions against those figures, and storeSubcontractEntry
 * repeats the essential checks, rebuilds the distribution line and writes inside one unit of work.
 * The grid must therefore be current before the checks run, because they read gross, backcharges
 * and billed to date from it and not from the files.
 */
#include "twkap/invoices/subcontract_entry.h"

#include <algorithm>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/shared/payables_account.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/terms_dates.h"

namespace twkap::invoices {

namespace {

// Any level other than Benign counts as failure. In the loops over TryNext the same test ends the
// reading, so the end of a range and a read error look alike there.
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
const rt::Decimal kZero;

std::string currency(const rt::Decimal& v) { return clip(rt::left(rt::Picture("@n$-15.2").format(v))); }

// The insurance surcharge rate an amount is of the gross, to every place of the quotient: the
// surcharge is computed again from its rate, and a rate cut to fewer places would not give back
// every cent of an amount on a gross of millions (1.00 of 3,000,000.00 would come back as 0.99).
rt::Decimal surchargeRate(const rt::Decimal& amount, const rt::Decimal& gross) {
  // Without a gross there is nothing to divide by, so the rate is zero. surchargeAmountEntered has
  // to treat this case separately, because a zero rate cannot give the amount back.
  if (gross == kZero) return {};
  return amount * rt::Decimal(100) / gross;
}

// Fills the retention only while it is still zero, so an amount already on the invoice survives
// later changes to the billing. It reads this invoice's amount, which must be set before the call.
void retentionFill(SubcontractBilling& b, APInvBRecord& inv) {
  if (b.retentionRate != kZero && inv.Retention.value() == kZero) inv.Retention = percentAmount(b.retentionRate, b.thisInvoice());
}
void percentages(SubcontractBilling& b) {
  const rt::Decimal base = b.contract.contractAmount();
  b.billedToDatePercent = percentOf(b.billedToDate, base);
  b.thisInvoicePercent = percentOf(b.thisInvoice(), base);
}
// A quantity billed: priced by the budget line's unit price, when it has one.
void priceQuantity(SubcontractBilling& b, APInvBRecord& inv) {
  // Without a unit price the amounts, percents and totals all stay as they were. The caller has
  // already changed the quantities, and nothing else follows from them.
  if (b.contract.unitPrice == kZero) return;
  // The product is rounded to cents before anything is derived from it: 12.5 units at 3.333 make
  // 41.6625, billed as 41.66. Billed to date, the percents, the retention and the totals all build
  // on this rounded amount, which is why it comes first.
  b.thisInvoice() = (inv.Quantity.value() * b.contract.unitPrice).rounded(2);
  b.billedToDate = b.thisInvoice() + b.contract.priorBillingAmount;
  percentages(b);
  retentionFill(b, inv);
  calcInvoiceTotals(b, inv);
}

}  // namespace

// The one place where the grid's totals are recalculated, so that each caller uses the subcontract
// form of the shared billing rules.
void calcInvoiceTotals(SubcontractBilling& b, APInvBRecord& inv) { calcBillingTotals(ContractForm::Subcontract, inv, b.totals); }

// The figure typed is the source and the others are derived from it. With 4,000.00 billed before
// on a contract of 10,000.00, typing 6,500.00 billed to date gives 2,500.00 for this invoice;
// typing 2,500.00 for this invoice gives 6,500.00 to date. The typed value must already be in `b`
// or `inv` when this is called, since only the kind of entry is passed.
void billingEntered(BillingEntry entry, SubcontractBilling& b, APInvBRecord& inv) {
  const rt::Decimal prior = b.contract.priorBillingAmount, base = b.contract.contractAmount();
  switch (entry) {
    case BillingEntry::BilledToDateAmount:
      b.thisInvoice() = b.billedToDate - prior;
      percentages(b);
      retentionFill(b, inv);
      break;
    case BillingEntry::BilledToDatePercent:
      // Only the other percent is derived in this case. Calling percentages() here would also
      // overwrite the percent just typed with one worked back from the amount.
      b.billedToDate = percentAmount(b.billedToDatePercent, base);
      b.thisInvoice() = b.billedToDate - prior;
      b.thisInvoicePercent = percentOf(b.thisInvoice(), base);
      retentionFill(b, inv);
      break;
    case BillingEntry::BilledToDateQuantity:
      // The grid shows units to date while the invoice stores only its own: 120 to date with 80
      // billed before leaves 40 on the invoice. The return skips the recalculation at the end of
      // this method, because priceQuantity does its own when there is a unit price.
      inv.Quantity = b.billedToDateQuantity - b.contract.unitsToDate;
      return priceQuantity(b, inv);
    case BillingEntry::ThisInvoiceAmount:
      b.billedToDate = b.thisInvoice() + prior;
      percentages(b);
      // An amount typed for this invoice recalculates the retention even when one is already
      // there, unlike the entries that use retentionFill. At 10 percent, changing 1,000.00 to
      // 2,000.00 moves the retention from 100.00 to 200.00. With a zero rate the retention on the
      // invoice is left alone.
      if (b.retentionRate != kZero) inv.Retention = percentAmount(b.retentionRate, b.thisInvoice());
      break;
    case BillingEntry::ThisInvoicePercent:
      b.thisInvoice() = percentAmount(b.thisInvoicePercent, base);
      b.billedToDate = b.thisInvoice() + prior;
      b.billedToDatePercent = percentOf(b.billedToDate, base);
      retentionFill(b, inv);
      break;
    case BillingEntry::ThisInvoiceQuantity:
      b.billedToDateQuantity = inv.Quantity.value() + b.contract.unitsToDate;
      return priceQuantity(b, inv);
    case BillingEntry::RetentionAmount:
      b.retentionRate = percentOf(inv.Retention.value(), b.thisInvoice());
      // Money held back earns no discount by default, so the retention becomes the
      // non-discountable amount, but only while that is zero. Once set it no longer follows:
      // raising the retention from 100.00 to 150.00 leaves 100.00 here.
      if (inv.NonDiscountable.value() == kZero) inv.NonDiscountable = inv.Retention.value();
      break;
    case BillingEntry::RetentionRate:
      inv.Retention = percentAmount(b.retentionRate, b.thisInvoice());
      if (inv.NonDiscountable.value() == kZero) inv.NonDiscountable = inv.Retention.value();
      break;
  }
  calcInvoiceTotals(b, inv);
}

// Expects this invoice's amount and quantity to be set already, since both to-date figures are
// built by adding them to what was billed before. It refreshes the contract side of the grid only;
// the totals are not recalculated, so a caller that needs amounts to follow a changed retention
// rate must do that itself.
void loadContract(SubcontractBilling& b, const APInvBRecord& inv) {
  b.contract = contractFigures(ContractForm::Subcontract, inv, b.thisInvoice());
  // the budget line's rate; a line without one keeps the rate the subcontractor gave
  if (b.contract.changeOrder || b.contract.retentionRate != kZero) b.retentionRate = b.contract.retentionRate;
  b.retained = retainedAmount(ContractForm::Subcontract, inv.JobID.str(), inv.CostCode.str());
  b.billedToDate = b.thisInvoice() + b.contract.priorBillingAmount;
  b.billedToDateQuantity = b.contract.unitsToDate + inv.Quantity.value();
  percentages(b);
}

// Works backwards from the stored amounts. An invoice with 900.00 approved, 60.00 charged back,
// 40.00 surcharge and 90.00 retention opens with backcharges of 100.00, a gross of 1,000.00 and a
// net of 810.00. The invoice record is const, so opening an invoice cannot alter its stored
// amounts.
void openingFigures(SubcontractBilling& b, const APInvBRecord& inv) {
  InvoiceTotals& t = b.totals;
  t.backcharges = inv.BackCharged.value() + inv.WCSurchargeAmount.value();
  t.gross = inv.ApprovedAmount.value() + t.backcharges;
  t.net = t.gross - t.backcharges - inv.Retention.value();
  // Must be set before loadContract, which takes this amount to find the contract figures and to
  // work out billed to date.
  t.thisInvoiceAmount = t.gross;
  loadContract(b, inv);
  // Comes after loadContract, which may have put the budget line's rate here. The rate shown has
  // to be the one the stored retention represents, so it is derived from that amount over the
  // gross, 90.00 of 1,000.00 in the example above.
  b.retentionRate = percentOf(inv.Retention.value(), inv.ApprovedAmount.value() + t.backcharges);
  t.discountRate = percentOf(inv.Discount.value(), inv.ApprovedAmount.value() - inv.NonDiscountable.value());
  t.insuranceRate = surchargeRate(inv.WCSurchargeAmount.value(), t.thisInvoiceAmount);
}

void surchargeAmountEntered(SubcontractBilling& b, APInvBRecord& inv) {
  b.totals.insuranceRate = surchargeRate(inv.WCSurchargeAmount.value(), b.totals.gross);
  if (b.totals.gross == kZero) {
    // no gross to take a rate of: the amount typed is kept, not wiped by the recalculation
    const rt::Decimal typed = inv.WCSurchargeAmount.value();
    calcInvoiceTotals(b, inv);
    // The recalculation worked with a zero rate, so the typed surcharge is put back and whatever
    // depends on it is derived again. With nothing billed or charged back and 50.00 typed,
    // backcharges become 50.00 and the approved amount -50.00. The discount comes last because it
    // is a percent of the approved amount just changed.
    inv.WCSurchargeAmount = typed;
    b.totals.backcharges = typed + inv.BackCharged.value();
    inv.ApprovedAmount = b.thisInvoice() - b.totals.backcharges;
    b.totals.net = b.totals.gross - b.totals.backcharges - inv.Retention.value();
    inv.Discount = percentAmount(b.totals.discountRate, inv.ApprovedAmount.value() - inv.NonDiscountable.value());
    return;
  }
  calcInvoiceTotals(b, inv);
}

void discountAmountEntered(SubcontractBilling& b, const APInvBRecord& inv) {
  b.totals.discountRate = percentOf(inv.Discount.value(), inv.ApprovedAmount.value() - inv.NonDiscountable.value());
}
void discountRateEntered(const SubcontractBilling& b, APInvBRecord& inv) {
  inv.Discount = percentAmount(b.totals.discountRate, inv.ApprovedAmount.value() - inv.NonDiscountable.value());
}

APInvBRecord primeSubcontractInvoice(const APBatchRecord& batch, const std::string& lastJob, uint8_t lastPayType,
                                     int32_t lastInvoiceDate) {
  APInvBRecord i;
  i.Type = "S";
  i.PayStatusFlag = "O";
  i.BackChargeAccountType = "None";
  i.JobID = lastJob;
  i.BatchNo = batchNo(batch.BatchID);
  i.PrePaid = lastPayType;
  // Zero or a negative value means that no earlier invoice date is remembered, and today's date is
  // used instead.
  i.InvoiceDate = lastInvoiceDate > 0 ? lastInvoiceDate : rt::today();
  return i;
}

// With a code length of 10, 2200000000 becomes 2200000000S and 22000000001 becomes 2200000000L. An
// empty code stays empty, a code longer than eleven characters is returned as typed, and so is one
// of eleven whose last character is not in the table. The short form is handled first and always
// ends in S.
std::string completeSubcontractCode(const std::string& typed, int codeLen) {
  const std::string code = clip(typed);
  if (!code.empty() && int(code.size()) < codeLen) return code + std::string(size_t(codeLen) - code.size(), '0') + "S";
  std::string c = code;
  if (int(c.size()) == codeLen) return c + "S";
  if (int(c.size()) == codeLen + 1) {
    static const std::pair<char, char> letters[] = {{'1', 'L'}, {'2', 'M'}, {'3', 'S'}, {'.', 'E'}, {'6', 'G'}, {'9', 'B'}};
    for (auto [digit, letter] : letters)
      if (c.back() == digit) c.back() = letter;
  }
  return c;
}

// The code is completed again here so that the message names the budget line that was looked for
// and not the shortcut typed.
std::string noSubcontractLine(const std::string& job, const std::string& typed, int codeLen) {
  return "Job " + rt::clip(job) + " has no budget line " + rt::clip(completeSubcontractCode(typed, codeLen)) +
         ": choose its cost code here.";
}

std::string subcontractsPayable(const APVendorRecord& v, const SystemsRecord& sys) { return subcontractsPayableAccount(v, sys); }

// Needs the invoice date to be set. When the vendor gives no discount, or the terms yield no date,
// the expiry already on the invoice stays as it is. A blank discount type is passed on as a space,
// since reading the first character of an empty string would give no usable type.
void setSubcontractDiscountExpiry(APInvBRecord& inv, const APVendorRecord& v) {
  if (v.DiscountRate.value() <= kZero) return;
  const std::string k = clip(v.DiscountType.str());
  const Terms t{k.empty() ? ' ' : k[0], int(v.DiscountDays.value().toLongLong()), v.DiscountCutoff};
  if (auto d = termsDate(inv.InvoiceDate, t)) inv.DiscountExpires = *d;
}

// The discount rate and, on a new invoice, the retention rate are taken from the vendor only while
// they are zero, so rates from the budget line or the user win. The due date is likewise kept once
// set. Hold, payables account and remit-to address are replaced each time. Only rates change in
// the grid; calcInvoiceTotals is not called, so the amounts do not follow until the caller
// recalculates.
bool takeSubcontractor(APInvBRecord& inv, SubcontractBilling& b, const APVendorRecord& v, const SystemsRecord& sys, bool insert) {
  inv.VendorID = v.VendorID;
  if (b.totals.discountRate == kZero) b.totals.discountRate = v.DiscountRate.value();
  if (insert && b.retentionRate == kZero) b.retentionRate = v.RetentionRate.value();
  inv.HoldPayment = v.HoldPayment;
  inv.SPAccount = subcontractsPayable(v, sys);
  inv.RemitTo = vendorRemitTo(v);
  if (inv.DueDate <= 0) setDueDate(inv, v);
  setSubcontractDiscountExpiry(inv, v);
  const uint8_t before = inv.PrePaid;
  // The vendor's preference is numbered one above the invoice's pay type: 2 is stored as 1 and 3
  // as 2, while 0 and 1 both give 0. Any other value leaves the pay type alone, and the method
  // then answers false.
  switch (v.DefaultPayType) {
    case 0:
    case 1: inv.PrePaid = 0; break;
    case 2: inv.PrePaid = 1; break;
    case 3: inv.PrePaid = 2; break;
    default: break;
  }
  return before != inv.PrePaid;
}

namespace {
// A rate as the messages write it: a plain number without trailing zeros ("2.5", "3").
std::string plainRate(const rt::Decimal& r) {
  std::string t = clip(r.toString());
  // Zeros are cut only behind a decimal point; otherwise a rate of 10 would be shown as 1. The
  // point goes too when nothing follows it, so 3.00 becomes 3.
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}
std::string dateText(int32_t d, const char* picture) { return clip(rt::format(static_cast<long long>(d), picture)); }
}  // namespace

// Builds one list of the four insurances and the vendor's other documents, then asks about each in
// that order. Rates accepted are added up: saying yes to 2.5 and to 3 gives 5.5, and declining all
// gives zero. Nothing is written to the invoice or the grid here; the caller applies the sum.
rt::Decimal insuranceSurchargeRate(Prompts& prompts, const APVendorRecord& v, const std::vector<ExpireRecord>& documents,
                                   rt::Date today) {
  // Each insurance with the texts of its messages: the words naming it after "This
  // subcontractor's ", how its expiry offer and its expiry message are worded.
  struct Insurance {
    std::string name;
    bool onFile;
    int32_t expires;
    rt::Decimal rate;
    std::string compliance;
    std::string expiredOffer, expiredMessage;   // full texts, the rate appended to the offer
  };
  const std::string id = std::to_string(v.VendorID), name = clip(v.VendorName.str());
  const std::string dashHead = "Vendor " + id + " - " + name, head = "Vendor " + id + "  " + name;
  auto kind = [&](const std::string& what, bool onFile, int32_t expires, const rt::Dec<5, 2>& rate, const rt::String<1>& compliance,
                  const std::string& offerHead, const std::string& offerTail, const std::string& messageWords) {
    const std::string date = dateText(expires, "@d01");
    return Insurance{what, onFile != 0, expires, rate.value(), clip(compliance.str()),
                     offerHead + "|This subcontractor's " + what + " insurance expired " + date + ".||" + offerTail,
                     head + "|This subcontractor's " + what + " insurance " + messageWords + date + ".||"};
  };
  const std::string apply = "Apply Insurance Surcharge rate of ", applyShort = "|Apply surcharge rate of ";
  std::vector<Insurance> all = {
      kind("workers comp", v.WCompFile, v.WCompExpire, v.WCompSurcharge, v.WCompCompliance, dashHead, apply, "has expired "),
      kind("general liability", v.LiabFile, v.LiabExpire, v.LiabSurcharge, v.LiabCompliance, head, "|" + apply, "expired "),
      kind("excess liability", v.ExLiabFile, v.ExLiabExpire, v.ExLiabSurcharge, v.ExLiabCompliance, head, "|" + apply, "expired "),
      kind("auto", v.AutoFile, v.AutoExpire, v.AutoSurcharge, v.AutoCompliance, head, applyShort, "expired "),
  };
  // Added only after the expiry texts were built, because those already contain the word
  // insurance. The non-compliance question uses the bare name and needs it. This must also run
  // before the documents are appended, since they go by their own names.
  for (Insurance& i : all) i.name += " insurance";
  for (const ExpireRecord& d : documents) {
    const std::string doc = clip(d.Document.str()), date = dateText(d.ExpireDate, "@d02");
    all.push_back({doc, d.Certificate != 0, d.ExpireDate, d.Surcharge.value(), clip(d.Compliance.str()),
                   head + "|This subcontractor's " + doc + " expired " + date + "!||" + applyShort,
                   head + "|This subcontractor's " + doc + " expired " + date + "!||"});
  }
  rt::Decimal rate;
  for (const Insurance& i : all) {
    const std::string question = plainRate(i.rate) + "% to this invoice?";
    // Non-compliance is tested first, so such an insurance gets one question, whatever its rate or
    // expiry date. The expiry test applies only when the compliance mark is blank; any other mark
    // silences it. An insurance whose expiry date is today does not count as expired, and neither
    // does one without a date.
    if (i.compliance == "N") {
      if (prompts.ask(dashHead + "|This subcontractor's " + i.name + " is non-compliant.||" + apply + question,
                      "Non Compliance Warning!", "&Yes|&No", 2) == 1)
        rate += i.rate;
    } else if (i.compliance.empty() && i.onFile && i.expires > 0 && i.expires < today) {
      if (i.rate > kZero) {
        if (GLO.AudibleBeeps) prompts.beep();
        if (prompts.ask(i.expiredOffer + question, "Expiration Warning!", "&Yes|&No", 2) == 1) rate += i.rate;
      } else if (v.WarnInvoice == 1) {
        if (GLO.AudibleBeeps) prompts.beep();
        prompts.tell(i.expiredMessage, "Expiration Warning!");
      }
    }
  }
  return rate;
}

std::string reassignVendorText(uint32_t newVendor, uint32_t oldVendor) {
  const std::string n = std::to_string(newVendor), o = std::to_string(oldVendor);
  return "You are attempting to assign Vendor " + n + " to this subcontract code.  Vendor " + o +
         " has previously been assigned to this subcontract cost code.  If invoices from Vendor " + o +
         " have been posted to this code, a new vendor should not be assigned at this time.||Do you wish to assign the new "
         "vendor anyway?";
}

namespace {
// What a subcontract invoice bills before anything is held back or charged back.
rt::Decimal grossBilled(const APInvBRecord& inv) {
  return inv.ApprovedAmount.value() + inv.BackCharged.value() + inv.WCSurchargeAmount.value();
}
bool subcontractorOnFile(uint32_t vendorId) {
  // Zero stands for no vendor chosen and is answered without reading the file.
  if (!vendorId) return false;
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = vendorId;
  return ok(v.acc.TryFetch(APVendorRecord::KeyVendorID));
}
}  // namespace

// The checks run in order and the first refusal ends them, so the returned field is where the user
// should continue. Missing input, such as an empty job or cost code, is refused without a message,
// while wrong input is explained first. The invoice and the grid are const: apart from the two
// switches for repeated questions, this method changes nothing.
SaveRefusal checkSubcontractForSave(Prompts& prompts, const APInvBRecord& inv, const SubcontractBilling& b,
                                    APBatchRecord& batch, SystemsRecord& sys, bool askInvoiceNumber) {
  const std::string job = clip(inv.JobID.str()), code = clip(inv.CostCode.str());
  if (job.empty()) return {SubcontractField::Job, 1};
  Local<JCHeaderRecord> j("JCHeader");
  j.acc.Open();
  j.buf.clear();
  j.buf.JobID = job;
  if (!ok(j.acc.TryFetch(JCHeaderRecord::KeyJobID))) {
    prompts.tell("Job " + job + " is not a valid job.", "Invalid Job ID");
    return {SubcontractField::Job, 1};
  }
  if (askInvoiceNumber && clip(inv.InvoiceNo.str()).empty() && sys.AskInvoiceNumber) {
    const int a = prompts.ask("No invoice number has been entered.  Do you wish to enter one?", "Missing Invoice Number",
                              "&Yes|&No|&Don't Ask");
    if (a == 1) return {SubcontractField::InvoiceNo, 2};
    if (a == 3) stopAskingInvoiceNumber(prompts, sys);
  }
  if (code.empty()) return {SubcontractField::CostCode, 1};
  if (!budgetLine(job, code)) {
    prompts.tell("Cost Code " + code + " is not budgeted|on Job " + job + ".", "Invalid Cost Code");
    return {SubcontractField::CostCode, 1};
  }
  if (!subcontractorOnFile(inv.VendorID)) {
    prompts.tell("A subcontract invoice needs its subcontractor: choose the vendor who billed it.", "No Subcontractor");
    return {SubcontractField::Subcontractor, 1};
  }
  // Refused only when all three are zero. An invoice with a gross of 500.00 that is wholly charged
  // back has nothing approved but still passes, because its backcharges must be recorded.
  if (inv.ApprovedAmount.value() == kZero && inv.Retention.value() == kZero && b.totals.backcharges == kZero)
    return {SubcontractField::ThisInvoice, 3};
  if (const std::string why = retentionProblem(inv.Retention.value(), grossBilled(inv)); !why.empty()) {
    prompts.tell(why, "Retention Too Large");
    return {SubcontractField::Retention, 3};
  }
  if (const std::string why = backchargeProblem(inv); !why.empty()) {
    prompts.tell(why, "Invalid Backcharge");
    return {SubcontractField::Backcharge, 3};
  }
  // A printed check only brings a reminder and never stops the save. It also takes the place of
  // the prepaid question, which would be pointless once the check exists.
  if (inv.InstantChecksPrinted) {
    prompts.inform("An instant check has been printed for this invoice;|however, the check has not been posted.  This invoice|"
                 "must be posted in order for the check transaction to|be recorded in the General Ledger.",
                 "Remember to Post This Invoice!");
  } else if (inv.PrePaid && batch.WarnPrepaid) {
    const int a = prompts.ask("This invoice has been flagged as having been pre-paid.  |Do you wish to proceed with saving the invoice?",
                              "Confirm Saving of Prepaid Invoice", "&Yes|&No|&Don't Ask", 2);
    if (a == 2) return {SubcontractField::PayType, 2};
    if (a == 3) stopPrepaidWarning(prompts, batch);
  }
  const rt::Decimal max = sys.MaxInvoiceAmount.value();
  // A maximum of zero means no limit is set. A gross equal to the maximum is asked about too. Mind
  // the button order: answer 1 is Cancel here, whereas in the overbilling question below answer 1
  // is the one that saves.
  if (max != kZero && b.totals.gross >= max) {
    if (GLO.AudibleBeeps) prompts.beep();
    if (prompts.ask("This invoice has a total invoice amount of " + clip(rt::left(rt::Picture("@n14.2").format(b.totals.gross))) +
                        "|which exceeds the Maximum Invoice Amount designated|in Setup > Accounting Options.  Press 'Continue' if |"
                        "you wish to save the invoice with this high amount.",
                    "Amount Exceeds Maximum", "Cancel|&Continue") == 1)
      return {SubcontractField::Stay, 0};
  }
  const rt::Decimal limit = b.contract.contractAmount();
  // Billing the contract exactly to its limit passes without a question: 10,000.00 to date on
  // 10,000.00 is accepted, 10,000.01 asks. The limit is the one loaded into the grid, so
  // loadContract must have run for the job, cost code and change order now on the invoice.
  if (b.billedToDate > limit) {
    if (GLO.AudibleBeeps) prompts.beep();
    if (prompts.ask("The Billed to Date amount of " + currency(b.billedToDate) + " on this invoice|" +
                        (inv.ChangeOrderID ? "exceeds the Change Order amount of " : "exceeds the Current Contract amount of ") +
                        currency(limit) + ".||Do you wish to save the invoice anyway?",
                    "Confirm OverBilling", "&Yes|&No") != 1)
      return {SubcontractField::Stay, 0};
  }
  return {};
}

bool loadSubcontractEntry(uint32_t invoiceId, TradeEntry& out) { return loadTradeEntry(invoiceId, out); }

std::string subcontractLogText(const APInvBRecord& inv, const std::string& vendorName, bool insert) {
  std::string t = insert ? "Added invoice" : "Changed invoice";
  if (!clip(inv.InvoiceNo.str()).empty()) t += " #" + clip(inv.InvoiceNo.str());
  t += " from vendor (" + std::to_string(inv.VendorID) + ") " + clip(vendorName) + " for " +
       clip(rt::left(rt::Picture("@n$-18.2").format(inv.ApprovedAmount.value())));
  return t.substr(0, 100);
}

bool storeSubcontractEntry(Prompts& prompts, TradeEntry& e, const SystemsRecord& sys,
                           const std::optional<BudgetLineAssignment>& assign, const std::function<bool(const char*)>& failAt) {
  // The rule holds whoever stores: no subcontract invoice without its subcontractor.
  if (!subcontractorOnFile(e.inv.VendorID)) {
    prompts.tell("A subcontract invoice needs its subcontractor: choose the vendor who billed it. The invoice was not saved.",
                 "No Subcontractor");
    return false;
  }
  // nor a retention above what it bills, nor a backcharge to a job, cost code or account not on file
  for (const std::string& why : {retentionProblem(e.inv.Retention.value(), grossBilled(e.inv)), backchargeProblem(e.inv)})
    if (!why.empty()) {
      prompts.tell(why + "|The invoice was not saved.", "Invoice Not Saved");
      return false;
    }
  // All changes go to a copy. Should a step fail, the caller's entry is as the user left it, and a
  // new invoice still has no number, so a second attempt is again treated as an insert.
  TradeEntry work = e;
  APInvBRecord& inv = work.inv;
  const bool insert = inv.InvoiceID == 0;
  inv.Type = "S";
  // the insurance surcharge is credited to the company's surcharge account
  if (!inv.WCSurchargeAmount.value().isZero() && clip(inv.WCSurchargeAccount.str()).empty())
    inv.WCSurchargeAccount = sys.WCSurchargeAccount;
  // the payables account the invoice posts to is its subcontracts payable account
  settlePayablesAccount(inv);
  // its distribution: the contract billed, at the gross (what the approved amount holds plus what is held back)
  APDetBRecord l;
  // The row id of the first existing line is carried over and zero marks a new one. Everything
  // else in the line is rebuilt from the invoice, so details held only in the old line are lost.
  l.DetailID = e.lines.empty() ? 0 : e.lines.front().DetailID;
  l.DetailType = "Job";
  l.JobID = inv.JobID;
  l.CostCode = inv.CostCode;
  l.ChangeOrder = inv.ChangeOrder;
  l.ChangeOrderID = inv.ChangeOrderID;
  // With 900.00 approved, 60.00 charged back and 40.00 surcharge the line carries 1,000.00.
  // Retention is not added, because the approved amount still contains it.
  const rt::Decimal gross = inv.ApprovedAmount.value() + inv.BackCharged.value() + inv.WCSurchargeAmount.value();
  l.Amount = gross;
  l.TotalAmount = gross;
  l.Quantity = inv.Quantity.value();
  l.Description = inv.Description.str();
  l.ControlAccount = sys.WIPSubcontractAccount;
  l.AccountDisplay = (clip(inv.JobID.str()) + " " + clip(inv.CostCode.str()) +
                      (clip(inv.ChangeOrder.str()).empty() ? std::string() : " CO " + clip(inv.ChangeOrder.str())));
  work.lines = {l};
  work.lineSerials.clear();
  work.po.reset();

  Local<APVendorRecord> v("APVendor");
  Local<JCCostRecord> cost("JCCost");
  Local<UserLogRecord> log("UserLog");
  Local<APInvBRecord> ib("APInvB");
  Local<APDetBRecord> det("APDetB");
  Local<APInvPmBRecord> pm("APInvPmB");
  Local<APDetPmBRecord> dpm("APDetPmB");
  Local<NotesRecord> notes("Notes");
  for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&v.acc, &cost.acc, &log.acc, &ib.acc, &det.acc, &pm.acc, &dpm.acc, &notes.acc})
    a->Open();
  // One unit spans the budget line, the invoice and the log, so they are kept or dropped together.
  // The vendor file is left out because it is only read. Leaving this method before commit() keeps
  // none of the writes.
  WorkUnit unit({cost.acc, log.acc, ib.acc, det.acc, pm.acc, dpm.acc, notes.acc});
  if (!unit.ok()) {
    prompts.tell("The batch files are in use by another task. The invoice was not saved; please try again.", "Invoice Not Saved");
    return false;
  }
  auto refused = [&](const std::string& why) {
    prompts.tell(why + "|The invoice was not saved; the batch is as it was.", "Invoice Not Saved");
    return false;
  };

  if (failAt && failAt("budget line")) return refused("The save failed at step budget line.");
  // A vendor number of zero leaves the budget line with the one it has. A line that cannot be read
  // refuses the whole save, and one that already names this vendor is not written again.
  if (assign && assign->vendorId) {
    cost.buf.clear();
    cost.buf.JobID = clip(assign->job);
    cost.buf.EntryMask = clip(assign->costCode);
    cost.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
    if (!ok(cost.acc.TryNext())) return refused(errorTail(" Reading JCCost"));
    if (cost.buf.VendorNo != assign->vendorId) {
      cost.buf.VendorNo = assign->vendorId;
      if (!ok(cost.acc.TryUpdate())) return refused(errorTail(" Saving JCCost"));
    }
  }

  // the invoice as stored before: a change is logged only when it changed the invoice
  std::optional<APInvBRecord> before;
  // Has to be read before storeTradeEntry overwrites the row, or there would be nothing to compare
  // with. If the old row cannot be read, `before` stays empty and the change is logged anyway.
  if (!insert) {
    ib.buf.clear();
    ib.buf.InvoiceID = inv.InvoiceID;
    if (ok(ib.acc.TryFetch(APInvBRecord::KeyInvoiceID))) before = ib.buf.rec();
  }
  if (!storeTradeEntry(prompts, work, failAt)) return false;   // told; the unit is rolled back

  if (failAt && failAt("log")) return refused("The save failed at step log.");
  v.buf.clear();
  v.buf.VendorID = inv.VendorID;
  const std::string name = ok(v.acc.TryFetch(APVendorRecord::KeyVendorID)) ? clip(v.buf.VendorName.str()) : std::string();
  if (insert || !before || invoiceChanged(*before, inv)) logActivity(subcontractLogText(inv, name, insert));

  if (!unit.commit()) return refused(errorTail(" Committing the invoice"));
  // The caller's entry takes over the stored state only once the commit has succeeded.
  e = std::move(work);
  return true;
}

// Backcharges and surcharge are not subtracted, as the approved amount is already without them:
// 900.00 approved less 90.00 retention and 18.00 discount pays 792.00.
rt::Decimal amountPaidAtEntry(const APInvBRecord& inv) {
  return inv.ApprovedAmount.value() - inv.Retention.value() - inv.Discount.value();
}

std::string instantCheckLogText(const APInvBRecord& inv, const std::string& vendorName, bool trade) {
  const auto amount = [](const rt::Decimal& a) { return clip(rt::left(rt::Picture("@n$-15.2").format(a))); };
  const std::string payee = "  Payee: (" + std::to_string(inv.VendorID) + ")" + clip(vendorName);
  const std::string paid = rt::format(static_cast<long long>(inv.PaidDate), "@d01");
  // the amount the check pays, on either form: the invoice less its discount and the retention it holds
  std::string t = trade ? "InstantCheck(AP)  Amt: " + amount(amountPaidAtEntry(inv)) + payee +
                              coPayeeLogText(instantCheckCoPayee()) + "  Check#: " + clip(inv.CheckNo.str()) +
                              "  Date: " + paid + "  Account: " + clip(inv.CheckingAccount.str())
                        : "InstantCheck(AP)  Amount: " + amount(amountPaidAtEntry(inv)) + payee +
                              "  Check No: " + clip(inv.CheckNo.str()) + "  Check Date: " + paid +
                              "  GL Account: " + clip(inv.CheckingAccount.str());
  if (!clip(inv.InvoiceNo.str()).empty()) t += "  Inv #: " + clip(inv.InvoiceNo.str());
  if (!clip(inv.Description.str()).empty()) t += "  Inv Desc: " + clip(inv.Description.str());
  // The invoice number and description are placed last so that the cut at 256 characters normally
  // costs the end of the description and not the amount or check number.
  return t.substr(0, 256);
}

// Fails only when the log row cannot be numbered or inserted. A missing company record just leaves
// its text blank. The row is written outside any unit of work opened here.
bool logInstantCheck(const APInvBRecord& inv, const std::string& vendorName, bool trade) {
  Local<PostLogRecord> plg("PostLog");
  plg.acc.Open();
  plg.buf.clear();
  if (!ok(plg.acc.TryPrimeAutoInc())) return false;
  plg.buf.Kind = 'C';
  plg.buf.Text = instantCheckLogText(inv, vendorName, trade);
  plg.buf.UserID = clip(UserID.str());
  plg.buf.Date = rt::today();
  plg.buf.Time = rt::clock();
  Local<ControlRecord> c("Control");
  c.acc.Open();
  c.acc.SetFile();
  if (ok(c.acc.TryNext())) plg.buf.ControlText = clip(c.buf.CompanyName.str()).substr(0, 20);
  Local<NetUserRecord> net("NetUser");
  net.acc.Open();
  // The count is held within 0 to 255 before it is narrowed to one byte; 300 would otherwise wrap
  // round to 44.
  plg.buf.Users = uint8_t(std::min<long>(255, std::max<long>(0, long(net.acc.Records()))));
  return ok(plg.acc.TryInsert());
}

// False has two meanings: with `problem` filled a write failed, with `problem` empty the vendor
// already had a waiver for this check. `problem` is not cleared here, so pass it in empty. The
// earlier waivers are unmarked and committed in the second case as well.
bool makeInstantCheckWaiver(const APInvBRecord& inv, std::string& problem) {
  Local<APLienRecord> lien("APLien");
  lien.acc.Open();
  WorkUnit unit({lien.acc});
  if (!unit.ok()) {
    problem = "The lien waivers are in use by another task.";
    return false;
  }
  // The rows are collected before any is changed. Updating them while reading would alter
  // CurrentRun, the very key the loop is walking along, and could upset its position.
  std::vector<Held<APLienRecord>> current;
  lien.buf.clear();
  lien.buf.CurrentRun = 1;
  lien.acc.SetRange(APLienRecord::KeyCurrentRun, 1);
  while (ok(lien.acc.TryNext())) current.push_back(holdRow(lien.buf));
  for (const auto& h : current) {
    restoreRow(lien.buf, h);
    lien.buf.CurrentRun = 0;
    if (!ok(lien.acc.TryUpdate())) {
      problem = errorTail(" Saving APLien");
      return false;
    }
  }
  // the vendor's waiver of this check number (another vendor's check of the same number is another check)
  bool exists = false;
  lien.buf.clear();
  lien.buf.CheckNumber = clip(inv.CheckNo.str());
  lien.acc.SetRange(APLienRecord::KeyCheck, 1);
  while (!exists && ok(lien.acc.TryNext())) exists = lien.buf.VendorID == inv.VendorID;
  if (!exists) {
    lien.buf.clear();
    if (!ok(lien.acc.TryPrimeAutoInc())) {
      problem = errorTail(" Autoincrementing APLien");
      return false;
    }
    lien.buf.VendorID = inv.VendorID;
    lien.buf.CheckNumber = clip(inv.CheckNo.str());
    lien.buf.Amount = amountPaidAtEntry(inv);
    lien.buf.CheckDate = inv.PaidDate;
    lien.buf.CutoffDate = inv.PaidDate;
    lien.buf.JobID = inv.JobID;
    lien.buf.CostCode = inv.CostCode;
    lien.buf.CurrentRun = 1;
    if (!ok(lien.acc.TryInsert())) {
      problem = errorTail(" Inserting APLien");
      return false;
    }
  }
  if (!unit.commit()) {
    problem = errorTail(" Saving APLien");
    return false;
  }
  return !exists;
}

std::optional<std::string> checkNumberAfter(const std::string& checkNo, const std::string& account) {
  const std::string n = clip(checkNo);
  // The limit of 15 digits keeps the number well within a 64-bit integer, also after adding one.
  // Letters, signs or inner spaces make it a number that cannot be counted on from.
  if (n.empty() || n.size() > 15 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // the first number after it that no payment of the account carries yet
  const rt::Decimal next(static_cast<long long>(firstFreeNumber(clip(account), (*rt::Decimal::parse(n)).toLongLong() + 1)));
  Local<GLMasterRecord> g("GLMaster");
  g.acc.Open();
  g.buf.clear();
  g.buf.Account = clip(account);
  // For check 1041 the search starts at 1042, and gives 1043 if a payment already carries 1042.
  // When the account's next number is already 1043 or higher, or the account is not on file, there
  // is nothing to remember.
  if (!ok(g.acc.TryFetch(GLMasterRecord::KeyAccount)) || g.buf.NextCheckNumber.value() >= next) return std::nullopt;
  return next.toString();
}

// The account is read again inside the unit of work, because its number may have moved since
// checkNumberAfter looked. The number is only ever raised: with 1050 stored and 1043 passed, the
// method answers true and writes nothing.
bool rememberNextCheckNumber(const std::string& account, const std::string& next) {
  const auto n = rt::Decimal::parse(next);
  if (!n) return false;
  Local<GLMasterRecord> g("GLMaster");
  g.acc.Open();
  WorkUnit unit({g.acc});
  g.buf.clear();
  g.buf.Account = clip(account);
  if (!unit.ok() || !ok(g.acc.TryFetch(GLMasterRecord::KeyAccount))) return false;
  if (g.buf.NextCheckNumber.value() >= *n) return true;   // another user moved it on meanwhile
  g.buf.NextCheckNumber = *n;
  return ok(g.acc.TryUpdate()) && unit.commit();
}

}  // namespace twkap::invoices
