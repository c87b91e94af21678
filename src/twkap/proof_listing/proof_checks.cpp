/*
 * Supplies the checks and text pieces that the proof listing prints beside an invoice: messages on
 * repeated invoice numbers or amounts, the excess on a subcontract cost line, hash-total numbers
 * and ages. The functions keep no state between calls; the two checks read the files through Local
 * records of their own and write nothing. An empty list or nullopt means there is nothing to
 * report, so a caller needs no separate status.
 */
#include <algorithm>
#include <cctype>

#include "rt/picture.h"
#include "rt/text.h"
#include "suite/currency.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::proof {

namespace {

std::string clip(std::string_view s) { return rt::clip(s); }

}  // namespace

// The amount as the suite's currency editor writes it, at most 32 characters.
std::string currencyText(Cents amount) { return suite::EDITCURRENCY(centsAmount(amount), "", "Amount").substr(0, 32); }

// One invoice can yield two messages, the number first, and matches in the batches come before the
// posted ones. A blank number matches nothing, while an amount matches on equal cents, zero
// included.
std::vector<std::string> duplicateMessages(const DuplicateSubject& s, bool numbers, bool amounts) {
  std::vector<std::string> out;
  if (!numbers && !amounts) return out;
  const std::string number = clip(s.number);
  auto sameNumber = [&](const std::string& other) { return numbers && !number.empty() && clip(other) == number; };
  auto sameAmount = [&](const rt::Decimal& other) { return amounts && cents(other) == s.amount; };

  // Batch invoices of every batch, the vendor's whole range (not positioned at the number).
  Local<APInvRecord> b("APInvB");
  b.buf.VendorID = s.vendor;
  if (b.acc.SetRange(APInvRecord::KeyVendorID, 1) == db::Level::Benign) {
    while (b.acc.TryNext() == db::Level::Benign) {
      const APInvRecord& r = b.buf;
      // The invoice under check sits in APInvB too when the listing asks, and without this skip it
      // would be reported as a duplicate of itself.
      if (r.InvoiceID == s.reference) continue;
      const std::string id = std::to_string(r.InvoiceID);
      const std::string where = r.Posted ? " at Reference# " + id + ", FP " + std::to_string(r.FPPosted)
                                         : " in Batch# " + clip(r.BatchNo.str()) + " at Reference# " + id;
      if (sameNumber(r.InvoiceNo.str())) out.push_back("Duplicate invoice number" + where);
      if (sameAmount(r.ApprovedAmount.value()))
        out.push_back("Duplicate invoice amount" + where + (r.Posted ? ", in the Amount of " : " in the Amount of ") +
                      currencyText(cents(r.ApprovedAmount.value())));
    }
  }
  // Posted invoices of the vendor.
  Local<APInvRecord> p("APInv");
  p.buf.VendorID = s.vendor;
  if (p.acc.SetRange(APInvRecord::KeyVendorID, 1) == db::Level::Benign) {
    while (p.acc.TryNext() == db::Level::Benign) {
      const APInvRecord& r = p.buf;
      const std::string where = " at Reference# " + std::to_string(r.InvoiceID) + ", FP " + std::to_string(r.FPPosted);
      if (sameNumber(r.InvoiceNo.str())) out.push_back("Duplicate invoice number" + where);
      if (sameAmount(r.ApprovedAmount.value()))
        out.push_back("Duplicate invoice amount" + where + ", in the Amount of " + currencyText(cents(r.ApprovedAmount.value())));
    }
  }
  return out;
}

std::optional<Cents> subcontractOverpayment(const std::string& job, const std::string& costCode, Cents amount) {
  const std::string code = clip(costCode);
  if (clip(job).empty() || code.empty()) return std::nullopt;
  // the cost type follows the cost code proper: a subcontract line has "S" there
  const size_t from = CostCodeLen > 0 ? size_t(CostCodeLen) - 1 : 0;
  // The search for the S is case-sensitive and runs from this index to the end: with a CostCodeLen
  // of 9 it starts at index 8, the ninth character.
  if (code.size() <= from || code.find('S', from) == std::string::npos) return std::nullopt;
  std::optional<Cents> excess;
  Local<JCCostRecord> c("JCCost");
  c.buf.JobID = job;
  if (c.acc.SetRange(JCCostRecord::KeyJobID, 1) != db::Level::Benign) return std::nullopt;
  while (c.acc.TryNext() == db::Level::Benign) {
    if (clip(c.buf.EntryMask.str()) != code) continue;
    // With 900.00 to date, 200.00 more and a budget of 1000.00 the excess is 100.00; landing
    // exactly on the budget reports nothing.
    const Cents over = cents(c.buf.CostToDate.value()) + amount - cents(c.buf.CurrentBudget.value());
    if (over > 0) excess = over;
  }
  return excess;
}

std::string overpaymentText(Cents excess) { return "Subcontract overpaid by " + currencyText(excess); }

// Turns "007-120" into 7120: other characters drop out first, then the leading zeros. Text with no
// digit but zeros gives zero, so a blank id leaves a hash total unchanged.
rt::Decimal hashNumber(const std::string& text) {
  std::string digits;
  for (char ch : text)
    if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return {};
  if (digits.size() > 30) digits.erase(0, digits.size() - 30);   // a text of more digits than any id keeps its last 30
  return rt::Decimal::parse(digits).value_or(rt::Decimal());
}

std::string ageText(int32_t days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

}  // namespace twkap::proof
