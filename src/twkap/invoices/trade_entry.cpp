/*
 * Applies the rules for entering a vendor's invoice, working on a TradeEntry that holds the
 * invoice header, its lines and, when it bills one, a purchase order. A vendor is found from typed
 * text and its defaults go onto the header. Tax figures are then computed as header amounts, and
 * spreadOverLines divides them over the lines and rebuilds the totals, so it has to run after a
 * header amount or a line changes. checkBeforeSave comes last and asks its questions through
 * Prompts. Most file reads use their own local buffer; the exceptions are the shared address
 * buffer and a per-thread list of vendor names.
 */
#include "twkap/invoices/trade_entry.h"

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_spreading.h"
#include "twkap/shared/ar_files.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/terms_dates.h"

namespace twkap::invoices {

namespace {
// Anything but Benign counts as failure, so a scan written as while (ok(TryNext())) ends in the
// same way at the last record and on a read error.
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
const rt::Decimal kZero;
}  // namespace

VendorMatch resolveVendor(const std::string& typed) {
  VendorMatch m;
  std::string digits;
  bool name = false;
  // Blanks are dropped and one character that is not a digit turns the whole text into a name: "12
  // 34" is vendor 1234, while "12A" is looked up as a name.
  for (char c : typed) {
    if (c == ' ' || c == '\0') continue;
    if (c < '0' || c > '9') name = true;
    digits += c;
  }
  if (!name) {
    // Empty text gives vendor 0. A number too large for 32 bits is held at the top value, so
    // 5000000000 becomes 4294967295 instead of wrapping round to 705032704, which could be another
    // vendor's number.
    m.vendorId = digits.empty() ? 0 : uint32_t(std::min<unsigned long long>(std::stoull(digits), 0xFFFFFFFFull));
    return m;
  }
  const std::string start = rt::upper(clip(typed));
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.clear();
  v.buf.VendorName = start;
  // Reading starts at the typed prefix in name order and stops at the first name without it, so
  // only the matching stretch of the key is read. Inactive vendors are passed over without ending
  // the scan.
  v.acc.SetFrom(APVendorRecord::KeyVendorName);
  while (ok(v.acc.TryNext())) {
    const std::string n = rt::upper(v.buf.VendorName.str());
    if (n.compare(0, start.size(), start) != 0) break;
    if (!v.buf.Active) continue;
    // The first active match supplies the id and name. As the loop stops at the second, matches is
    // 0, 1 or 2, and 2 means "two or more".
    if (m.matches++ == 0) m.vendorId = v.buf.VendorID, m.name = clip(v.buf.VendorName.str());
    if (m.matches > 1) break;   // the list is opened for the user to choose: two are enough to know
  }
  if (!m.matches) m.vendorId = kNoSuchVendor;
  return m;
}

namespace {
// Holds one list together with the two flags it was read for; a request with other flags replaces
// it.
struct VendorNameCache {
  bool read = false, active = true, inactive = true;
  std::vector<VendorName> names;
};
VendorNameCache& vendorNameCache() {
  // Each thread has its own cache, so forgetVendorNames clears only that of the thread calling it.
  thread_local VendorNameCache c;
  return c;
}
}  // namespace

void forgetVendorNames() { vendorNameCache() = VendorNameCache{}; }

// The result refers to the cache itself. A later call that reads again, or forgetVendorNames,
// changes the list under a caller still holding the reference, so copy it if it must outlast such
// a call.
const std::vector<VendorName>& vendorNames(bool active, bool inactive, bool fresh) {
  using Cache = VendorNameCache;
  Cache& c = vendorNameCache();
  // The flags must match exactly: a kept list of active and inactive vendors is not filtered down
  // to serve a request for active ones, the file is read again.
  if (c.read && !fresh && c.active == active && c.inactive == inactive) return c.names;
  // The cache is marked as read before the scan, so a list that comes out empty is kept too, until
  // fresh is given, the flags change or the names are forgotten.
  c = Cache{true, active, inactive, {}};
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.acc.Set(APVendorRecord::KeyVendorName);
  while (ok(v.acc.TryNext())) {
    const bool on = v.buf.Active != 0;
    if ((on && active) || (!on && inactive)) c.names.push_back({clip(v.buf.VendorName.str()), v.buf.VendorID, on});
  }
  return c.names;
}

std::vector<VendorName> activeVendorsNamed(const std::string& typed, std::size_t most) {
  std::vector<VendorName> out;
  const std::string start = rt::upper(clip(typed));
  // Without this, an empty prefix would match every name and list vendors from the start of the
  // file.
  if (start.empty()) return out;
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.clear();
  v.buf.VendorName = start;
  v.acc.SetFrom(APVendorRecord::KeyVendorName);
  // The size is tested before the read, so no record is fetched once the limit is reached, and a
  // limit of 0 reads none.
  while (out.size() < most && ok(v.acc.TryNext())) {
    if (rt::upper(v.buf.VendorName.str()).compare(0, start.size(), start) != 0) break;
    if (v.buf.Active) out.push_back({clip(v.buf.VendorName.str()), v.buf.VendorID, true});
  }
  return out;
}

// Sets only the name and the three lines; the rates and the recalc flag in out keep their values.
void vendorLines(const APVendorRecord& v, bool showAddress, VendorShown& out) {
  out.name = clip(v.VendorName.str());
  if (showAddress) {
    out.line1 = clip(v.Address.str());
    out.line2 = clip(v.Address2.str());
    const std::string city = clip(v.City.str());
    out.line3 = (city.empty() ? "" : city + ", ") + clip(v.State.str()) + "  " + clip(v.Zip.str());
    // Closes the gap left by a blank second address line: "12 Main St", "", "Boise, ID  83702" is
    // shown as the street, then the city line, with line3 empty.
    if (out.line2.empty()) out.line2 = out.line3, out.line3.clear();
  } else {
    out.line1 = clip(v.Phone.str());
    out.line2 = clip(v.Fax.str());
    out.line3 = clip(v.Contact.str());
  }
}

void setDueDate(APInvBRecord& inv, const APVendorRecord& v) {
  const std::string k = clip(v.DueType.str());
  // A blank type is passed as a space, and only the first character of a longer one is used. When
  // termsDate yields no date, the due date already on the invoice stays.
  const Terms t{k.empty() ? ' ' : k[0], int(v.DueDays.value().toLongLong()), v.DueCutoff};
  if (auto d = termsDate(inv.InvoiceDate, t)) inv.DueDate = *d;
}

void setDiscountExpiry(APInvBRecord& inv, const APVendorRecord& v) {
  const std::string k = clip(v.DiscountType.str());
  const Terms t{k.empty() ? ' ' : k[0], int(v.DiscountDays.value().toLongLong()), v.DiscountCutoff};
  if (auto d = discountExpiry(inv.InvoiceDate, t)) inv.DiscountExpires = *d;
}

// Only the current account is checked against the ledger for type "V". The batch's and the
// vendor's cards are returned as they stand if not blank, and the ledger is scanned only when both
// are blank.
std::optional<std::string> cardAccountFor(const std::string& current, const std::string& batchCard,
                                          const std::string& vendorCard) {
  Local<GLMasterRecord> g("GLMaster");
  g.acc.Open();
  g.buf.clear();
  g.buf.Account = clip(current);
  if (!clip(current).empty() && ok(g.acc.TryFetch(GLMasterRecord::KeyAccount)) && clip(g.buf.Type.str()) == "V")
    return clip(current);
  if (!clip(batchCard).empty()) return clip(batchCard);
  if (!clip(vendorCard).empty()) return clip(vendorCard);
  // The buffer still holds the current account from the fetch above; clearing it makes the scan
  // begin at the start of the account key instead of at that account.
  g.buf.clear();
  if (g.acc.SetFrom(GLMasterRecord::KeyAccount) != db::Level::Benign) return std::nullopt;
  while (g.acc.TryNext() == db::Level::Benign)
    if (clip(g.buf.Type.str()) == "V") return clip(g.buf.Account.str());
  return std::nullopt;
}

uint32_t vendorRemitTo(const APVendorRecord& v) {
  // atol gives 0 for blank or non-numeric text, which falls through to the result 0. An address
  // that exists but belongs to another vendor is refused as well.
  if (const long id = std::atol(clip(v.RemitTo().str()).c_str()); id > 0) {
    Local<ARShipToRecord> s("ARShipTo");
    s.acc.Open();
    s.buf.clear();
    s.buf.RecordID = uint32_t(id);
    if (ok(s.acc.TryFetch(ARShipToRecord::KeyRecordID)) && s.buf.VendorID == v.VendorID) return s.buf.RecordID;
  }
  return 0;
}


bool placeRemitAddress(uint32_t recordId) {
  // The shared buffer is cleared before the lookup, so whatever record it held is gone even when
  // the result is false.
  ARS.clear();
  ARS.RecordID = recordId;
  return ok(Access_ARShipTo.TryFetch(ARShipToRecord::KeyRecordID));
}

// Reads the invoice date, province and amounts already on the header, so those must be set first.
// Hold, check stub, account, description and terms are overwritten even if the user had changed
// them.
void applyVendorDefaults(TradeEntry& e, const APVendorRecord& v, const SystemsRecord& sys, VendorShown& out) {
  APInvBRecord& inv = e.inv;
  inv.RemitTo = vendorRemitTo(v);
  out.discountRate = v.DiscountRate.value();
  out.retentionRate = v.RetentionRate.value();
  inv.HoldPayment = v.HoldPayment;
  inv.LineItemCheckStub = v.LineItemCheckStub;
  inv.APAccount = v.APAccount;
  // The vendor's customer account becomes the description only for AccountOnCheck 2 or 3; in the
  // other cases the description is blanked.
  inv.Description = !clip(v.CustomerAccount.str()).empty() && (v.AccountOnCheck == 2 || v.AccountOnCheck == 3)
                        ? v.CustomerAccount.str() : std::string();
  if (clip(inv.APAccount.str()).empty()) inv.APAccount = sys.APAccount;
  setDueDate(inv, v);
  setDiscountExpiry(inv, v);
  inv.Terms = v.DueTerms;
  // A GST rate of zero in the company settings skips this whole block, leaving the GST fields and
  // the province untouched.
  const rt::Decimal gst = sys.VATaxPercent.value();
  if (gst != kZero) {
    inv.VATaxRate = gst.toDouble();
    if (inv.ApprovedAmount.value() != kZero) {
      // A pre-tax amount of 200.00 at 5 percent gives 10.00. ApprovedAmount is not adjusted here;
      // recalc tells the caller that the totals must be computed again.
      inv.VATaxAmount = rt::round(inv.PreTaxAmount.value() * gst / rt::Decimal(100), *rt::Decimal::parse("0.01"));
      out.recalc = true;
    }
    if (clip(inv.PSTProvince.str()).empty() && isPSTProvince(v.State.str())) inv.PSTProvince = rt::upper(clip(v.State.str()));
  }
  // The vendor's codes map to the invoice's as 0 and 1 to 0, 2 to 1, and 3 to 2. An unlisted code
  // leaves PrePaid as it was.
  switch (v.DefaultPayType) {
    case 0: case 1: inv.PrePaid = 0; break;
    case 2: inv.PrePaid = 1; break;
    case 3: inv.PrePaid = 2; break;
    default: break;
  }
}

rt::Decimal invoiceTotal(const APInvBRecord& inv) { return inv.ApprovedAmount.value() + inv.NotApproved.value(); }

// With 1000.00 approved, 100.00 of it non-discountable and a rate of 2, the discount is 2 * 900 /
// 100 = 18.00.
rt::Decimal discountFromRate(const APInvBRecord& inv, const rt::Decimal& rate) {
  return rt::round(rate * (inv.ApprovedAmount.value() - inv.NonDiscountable.value()) / rt::Decimal(100),
                   *rt::Decimal::parse("0.01"));
}

// The reverse of discountFromRate: 18.00 on a base of 900.00 gives 2.000. Both round, so a
// discount of 17.99 gives 1.999. The zero base is tested first to avoid dividing by it.
rt::Decimal discountRateOf(const APInvBRecord& inv) {
  const rt::Decimal base = inv.ApprovedAmount.value() - inv.NonDiscountable.value();
  return base == rt::Decimal() ? rt::Decimal() : rt::round(inv.Discount.value() * rt::Decimal(100) / base, *rt::Decimal::parse("0.001"));
}

void respreadAfterLineChange(TradeEntry& e, bool canada) {
  if (!canada && e.inv.Tax.value() != rt::Decimal()) spreadOverLines(e, Spread::Tax);
  if (canada && e.inv.PSTAmount.value() != rt::Decimal()) spreadOverLines(e, Spread::PST);
  if (e.inv.Freight.value() != rt::Decimal()) spreadOverLines(e, Spread::Shipping);
  // Runs even when the header amounts are zero: the spread then clears the old tax or PST shares
  // and rebuilds the line and header totals, which the conditional calls above may all have
  // skipped.
  spreadOverLines(e, canada ? Spread::PST : Spread::Tax);
}

void totalsFromPOMarks(TradeEntry& e) {
  if (!e.po) return;
  const POTotals t = poTotals(*e.po);
  // Tax is replaced by the order's figure, while GST, PST and freight are kept from the header and
  // added in: 100.00 pre-tax, 8.00 tax and 5.00 freight make 113.00.
  e.inv.PreTaxAmount = t.preTax;
  e.inv.Tax = t.tax;
  e.inv.ApprovedAmount = t.preTax + t.tax + e.inv.VATaxAmount.value() + e.inv.PSTAmount.value() + e.inv.Freight.value();
}

std::pair<std::string, std::string> noQualifyingLines(Spread what) {
  switch (what) {
    case Spread::Tax: return {"No Taxable Line Items", "No Taxable Line Items Exist,|Tax will be reset to zero."};
    case Spread::PST: return {"No Taxable Line Items", "No PST Taxable Line Items Exist,|PST Tax will be reset to zero."};
    case Spread::Shipping:
      return {"No Line Items Found", "None of the line items is subject to shipping charges,|Shipping amount will be reset to zero."};
  }
  return {};
}

namespace {
// The spread of an invoice billing a purchase order: over the order's lines this invoice bills (their
// quantity this invoice not 0), each line's share in its "this invoice" field and its total for this
// invoice its pre-tax amount with its tax, PST and shipping. Spreading shipping makes every billed
// line whose shipping flag is not yet set a line subject to shipping.
bool spreadOverPOMarks(TradeEntry& e, Spread what) {
  APInvBRecord& inv = e.inv;
  // A reference into the invoice, so setting it to zero further down clears the amount on the
  // header itself.
  auto& header = what == Spread::Tax ? inv.Tax : what == Spread::PST ? inv.PSTAmount : inv.Freight;
  auto shareOf = [&](PODetailRecord& l) -> rt::Dec<15, 2>& {
    return what == Spread::Tax ? l.TaxThisInvoice : what == Spread::PST ? l.PSTThisInvoice : l.FreightThisInvoice;
  };
  auto billed = [](const PODetailRecord& l) { return !l.TextFlag && l.QtyThisInvoice.value() != kZero; };
  std::vector<SpreadLine> lines;
  for (PODetailRecord& l : e.po->lines) {
    // Must come before the test below, which then sees the new flag. With no shipping amount the
    // flags are left alone, and a flag that is neither 0 nor 1 keeps its line out.
    if (what == Spread::Shipping && header.value() != kZero && billed(l) && l.ApplyShipping == 0) l.ApplyShipping = 1;
    const bool q = billed(l) && (what == Spread::Tax   ? l.Taxable == 1
                                 : what == Spread::PST ? (l.Taxable == 1 || l.Taxable == 3)
                                                       : l.ApplyShipping == 1);
    // Lines that do not qualify are added too, so that shares[i] later belongs to the order's line
    // i.
    lines.push_back({l.PreTaxThisInvoice.value(), q});
  }
  bool found = true;
  std::optional<std::vector<rt::Decimal>> shares;
  // A zero header amount needs no qualifying line: shares stays empty, every line's share is
  // cleared below and the result is still true.
  if (header.value() != kZero) {
    shares = spreadShares(header.value(), lines);
    if (!shares) {
      found = false;
      header = kZero;
    }
  }
  rt::Decimal pre;
  for (size_t i = 0; i < e.po->lines.size(); ++i) {
    PODetailRecord& l = e.po->lines[i];
    shareOf(l) = shares ? (*shares)[i] : kZero;
    // The line total is built from all three shares, not just the one being spread, so the other
    // two must already be current on the line.
    l.TotalThisInvoice = l.PreTaxThisInvoice.value() + l.TaxThisInvoice.value() + l.PSTThisInvoice.value() + l.FreightThisInvoice.value();
    pre += l.PreTaxThisInvoice.value();
  }
  // The header totals come after the spread because the amount may have been set to zero above,
  // and the total must not include it then.
  inv.PreTaxAmount = pre;
  inv.ApprovedAmount = pre + inv.Tax.value() + inv.VATaxAmount.value() + inv.PSTAmount.value() + inv.Freight.value();
  return found;
}
}  // namespace

bool spreadOverLines(TradeEntry& e, Spread what) {
  // An entry with a purchase order is spread over the order's lines alone; e.lines is neither read
  // nor changed.
  if (e.po) return spreadOverPOMarks(e, what);
  APInvBRecord& inv = e.inv;
  auto amountOf = [&]() -> rt::Decimal {
    return what == Spread::Tax ? inv.Tax.value() : what == Spread::PST ? inv.PSTAmount.value() : inv.Freight.value();
  };
  auto shareOf = [&](APDetBRecord& l) -> rt::Dec<15, 2>& {
    return what == Spread::Tax ? l.TaxAmount : what == Spread::PST ? l.PSTAmount : l.FreightAmount;
  };
  std::vector<SpreadLine> lines;
  for (const APDetBRecord& l : e.lines) {
    // Code 1 takes sales tax and codes 1 and 3 take PST. Unlike the purchase order spread, a line
    // whose shipping flag is 0 is not switched on here.
    const bool q = what == Spread::Tax ? l.Taxable == 1 : what == Spread::PST ? (l.Taxable == 1 || l.Taxable == 3) : l.ApplyShipping == 1;
    lines.push_back({l.Amount.value(), q});
  }
  bool found = true;
  std::optional<std::vector<rt::Decimal>> shares;
  if (amountOf() != kZero) {
    shares = spreadShares(amountOf(), lines);
    if (!shares) {
      found = false;
      (what == Spread::Tax ? inv.Tax : what == Spread::PST ? inv.PSTAmount : inv.Freight) = kZero;
    }
  }
  // When shares is empty, because the amount was zero or no line qualified, the old shares are
  // cleared on every line, including the code 2 lines that are otherwise skipped.
  for (size_t i = 0; i < e.lines.size(); ++i) {
    APDetBRecord& l = e.lines[i];
    // a GST-only line keeps its PST as it is when PST is spread over other lines
    if (what == Spread::PST && shares && l.Taxable == 2) continue;
    shareOf(l) = shares ? (*shares)[i] : kZero;
    l.TotalAmount = l.Amount.value() + l.TaxAmount.value() + l.PSTAmount.value() + l.FreightAmount.value();
  }
  // Summed in a separate pass because the loop above may skip lines, and their amounts still
  // belong in the pre-tax total.
  rt::Decimal pre;
  for (const APDetBRecord& l : e.lines) pre += l.Amount.value();
  inv.PreTaxAmount = pre;
  inv.ApprovedAmount = pre + inv.Tax.value() + inv.VATaxAmount.value() + inv.PSTAmount.value() + inv.Freight.value();
  return found;
}

// Sets only header amounts. The shares on the lines and the approved total stay as they were until
// spreadOverLines is called.
bool calculateTax(TradeEntry& e, bool gstMode, const rt::Decimal& gstPercent, const rt::Decimal& pstPercent,
                  const rt::Decimal& vendorTaxPercent) {
  const rt::Decimal cent = *rt::Decimal::parse("0.01"), hundred(100);
  rt::Decimal gstBase, pstBase, salesBase;
  // With 100.00 under code 1, 50.00 under code 2 and 30.00 under code 3, the GST base is 150.00
  // and the PST base 130.00; at 5 and 7 percent that makes 7.50 and 9.10.
  auto add = [&](const rt::Decimal& amount, uint8_t code) {
    if (code == 1 || code == 2) gstBase += amount;
    if (code == 1 || code == 3) pstBase += amount;
  };
  if (gstMode && e.po) {
    for (const auto& l : e.po->lines) add(l.PreTaxThisInvoice.value(), l.Taxable);
  } else {
    for (const auto& l : e.lines) {
      add(l.Amount.value(), l.Taxable);
      if (l.Taxable) salesBase += l.Amount.value();
    }
  }
  if (gstMode) {
    // The test is on the sums, so taxable lines that cancel out, such as 50.00 and -50.00, also
    // give false. The header's tax amounts are then left unchanged.
    if (gstBase == kZero && pstBase == kZero) return false;
    e.inv.VATaxAmount = rt::round(gstBase * gstPercent / hundred, cent);
    e.inv.PSTAmount = rt::round(pstBase * pstPercent / hundred, cent);
    return true;
  }
  if (salesBase == kZero) return false;
  e.inv.Tax = rt::round(salesBase * vendorTaxPercent / hundred, cent);
  return true;
}

std::optional<DuplicateInvoice> duplicateInvoiceNumber(uint32_t vendorId, const std::string& number, uint32_t invoiceId,
                                                       bool postedToo) {
  // one number in any letter case, as the import compares them: "hos-100" is "HOS-100"
  const std::string no = rt::upper(clip(number));
  // A blank number or vendor 0 is never reported as a duplicate, so several invoices without a
  // number can stand side by side.
  if (no.empty() || !vendorId) return std::nullopt;
  if (postedToo) {
    Local<APInvRecord> p("APInv");
    p.acc.Open();
    p.buf.clear();
    p.buf.VendorID = vendorId;
    p.buf.InvoiceNo = clip(number);
    // An exact match is tried by key first; only if that fails are the vendor's posted invoices
    // read one by one to find a number differing in letter case.
    if (ok(p.acc.TryFetch(APInvRecord::KeyVendorInvoiceNo))) return DuplicateInvoice{true, p.buf.rec()};
    p.buf.clear();
    p.buf.VendorID = vendorId;
    p.acc.SetRange(APInvRecord::KeyVendorInvoiceNo, 1);
    while (ok(p.acc.TryNext()))
      if (rt::upper(clip(p.buf.InvoiceNo.str())) == no) return DuplicateInvoice{true, p.buf.rec()};
  }
  Local<APInvBRecord> b("APInvB");
  b.acc.Open();
  b.buf.clear();
  b.buf.VendorID = vendorId;
  // The loop does not test the vendor itself, so the range is what keeps other vendors' invoices
  // out. The invoice being edited is skipped by its id, otherwise it would be reported as its own
  // duplicate.
  b.acc.SetRange(APInvBRecord::KeyVendorID, 1);
  while (ok(b.acc.TryNext()))
    if (b.buf.InvoiceID != invoiceId && rt::upper(clip(b.buf.InvoiceNo.str())) == no) return DuplicateInvoice{false, b.buf.rec()};
  return std::nullopt;
}

std::string duplicateInvoiceText(const DuplicateInvoice& d) {
  // Shows the number as stored, which may differ in case from what was typed: "hos-100" can be
  // answered with "HOS-100".
  const std::string head = "Invoice Number " + clip(d.invoice.InvoiceNo.str()) + " from Vendor " + std::to_string(d.invoice.VendorID) + "|";
  const std::string dated = clip(rt::format(d.invoice.InvoiceDate, "@d01b"));
  if (d.posted)
    return head + "has already been entered.  The invoice was dated " + dated + ".||Would you like to keep this invoice number?";
  return head + "has already been entered in an existing unposted batch.|The invoice was dated " + dated +
         ".|Would you like to keep this invoice number?";
}

uint8_t askPurchaseOrder(Prompts& prompts) {
  // Only "N" and "A", in either case, settle the matter without a question; a blank or different
  // setting leads to asking. An answer other than the first button counts as no.
  const std::string q = rt::upper(clip(readCompanySettings().POQuestion.str()));
  if (q == "N") return 0;
  if (q == "A") return 1;
  return prompts.ask("Is there a Purchase Order associated with this Invoice?", "Purchase Order?", "&Yes|&No") == 1 ? 1 : 0;
}

bool stopPrepaidWarning(Prompts& prompts, APBatchRecord& batch) {
  // The caller's record changes before the write, so the warning is off for it even if storing
  // fails and the result is false.
  batch.WarnPrepaid = 0;
  Local<APBatchRecord> b("APBatch");
  WorkUnit unit({b.acc});
  b.buf.clear();
  b.buf.BatchID = batch.BatchID;
  // The stored batch is fetched afresh and one field changed, rather than writing the caller's
  // copy, which could hold other edits not meant to be saved yet.
  if (!unit.ok() || !ok(b.acc.TryFetch(APBatchRecord::KeyBatchID))) {
    prompts.tell(errorTail(" Saving APBatch"), "");
    return false;
  }
  b.buf.WarnPrepaid = 0;
  if (!ok(b.acc.TryUpdate()) || !unit.commit()) {
    prompts.tell(errorTail(" Saving APBatch"), "");
    return false;
  }
  return true;
}

bool stopAskingInvoiceNumber(Prompts& prompts, SystemsRecord& sys) {
  sys.AskInvoiceNumber = 0;
  Local<SystemsRecord> s("Systems");
  WorkUnit unit({s.acc});
  // No key is used: the settings are taken from the first record in file order.
  s.acc.SetFile();
  if (!unit.ok() || !ok(s.acc.TryNext())) {
    prompts.tell(errorTail(" Saving Systems"), "");
    return false;
  }
  s.buf.AskInvoiceNumber = 0;
  if (!ok(s.acc.TryUpdate()) || !unit.commit()) {
    prompts.tell(errorTail(" Saving Systems"), "");
    return false;
  }
  return true;
}

// May change the entry as well as check it. The order matters, since the first check that fails
// ends the call and later ones may use values filled in by earlier ones; after a correction the
// whole sequence runs again.
std::optional<std::string> checkBeforeSave(Prompts& prompts, TradeEntry& e, APBatchRecord& batch, bool reconcilePO,
                                           bool askInvoiceNumber) {
  APInvBRecord& inv = e.inv;
  SystemsRecord sys = readCompanySettings();
  if (inv.VendorID == 0 || inv.VendorID == kNoSuchVendor) return "?ENTEREDVENDOR";
  if (e.lines.empty() && !reconcilePO) {
    prompts.tell("This invoice cannot be saved with no line items entered.", "No Line Items Entered");
    return "?LineList";
  }
  // A printed instant check brings only a reminder and takes the place of the prepaid question;
  // saving goes on.
  if (inv.InstantChecksPrinted) {
    prompts.inform("An instant check has been printed for this invoice;|however, the check has not been posted.  This invoice|"
                 "must be posted in order for the check transaction to|be recorded in the General Ledger.",
                 "Remember to Post This Invoice!");
  } else if (inv.PrePaid && batch.WarnPrepaid) {
    const int a = prompts.ask("This invoice has been flagged as having been pre-paid.|Do you wish to proceed with saving the invoice?",
                              "Confirm Saving of Prepaid Invoice", "&Yes|&No|&Don't Ask", 2);
    if (a == 2) return "";
    // The outcome of storing this choice is not tested: the save continues even if the write
    // failed and the user was told so.
    if (a == 3) stopPrepaidWarning(prompts, batch);
  }
  if (askInvoiceNumber && clip(inv.InvoiceNo.str()).empty() && sys.AskInvoiceNumber) {
    const int a = prompts.ask("No invoice number has been entered.|Do you wish to enter one?", "Missing Invoice Number",
                              "&Yes|&No|&Don't Ask");
    if (a == 1) return "?APIB:InvoiceNo";
    if (a == 3) stopAskingInvoiceNumber(prompts, sys);
  }
  // Only code 1 requires a check number and a checking account; an invoice with PrePaid 2 passes
  // without them.
  if (inv.PrePaid == 1) {
    if (clip(inv.CheckNo.str()).empty()) return "?APIB:CheckNo";
    if (const std::string why = checkNumberProblem(inv.CheckNo.str()); !why.empty()) {
      prompts.tell(why, "Check Number");
      return "?APIB:CheckNo";
    }
    if (clip(inv.CheckingAccount.str()).empty()) return "?APIB:CheckingAccount";
  }
  if (invoiceTotal(inv) == kZero) {
    prompts.beep();
    if (prompts.ask("This invoice has a total invoice amount of zero.|If this is an error, press 'Cancel'.  Otherwise,|"
                    "press 'Continue' to save the invoice with a zero|total amount.",
                    "Save Zero Amount Invoice?", "Cancel|&Continue") != 2)
      return "";
    // A confirmed zero invoice is turned into a hand-paid one, with the default account and the
    // invoice date filled in where blank. These changes stay on the entry even if a later check
    // sends the user back.
    inv.PrePaid = 1;
    sys = readCompanySettings();
    if (clip(inv.CheckingAccount.str()).empty()) inv.CheckingAccount = sys.DefaultCheckingAccount;
    if (inv.PaidDate <= 0) inv.PaidDate = inv.InvoiceDate;
    // a hand-paid invoice is stored with the number of the check that paid it
    if (clip(inv.CheckNo.str()).empty()) {
      prompts.tell("Please enter the check number of the payment.", "Missing Check Number");
      return "?APIB:CheckNo";
    }
  }
  // the discount and the retention are parts of what the invoice bills, as on every invoice form
  if (const std::string why = discountProblem(inv.Discount.value(), inv.ApprovedAmount.value() - inv.NonDiscountable.value());
      !why.empty()) {
    prompts.tell(why, "Discount Too Large");
    return "?APIB:Discount";
  }
  if (const std::string why = retentionProblem(inv.Retention.value(), inv.ApprovedAmount.value()); !why.empty()) {
    prompts.tell(why, "Retention Too Large");
    return "?APIB:Retention";
  }
  if (inv.PSTAmount.value() != kZero && clip(inv.PSTProvince.str()).empty()) {
    prompts.tell("Please indicate a PST province.", "Missing Information");
    return "?APIB:PSTProvince";
  }
  // the province is one of the thirteen codes: one typed that is not, told as it was typed, is not saved
  if (const std::string p = clip(inv.PSTProvince.str()); gstMode(sys) && !p.empty() && !isPSTProvince(p)) {
    prompts.tell("\"" + p + "\" is not a province code.", "Missing Information");
    return "?APIB:PSTProvince";
  }
  // A maximum of 0 means no limit. Reaching the limit already asks: with 5000.00 set, a total of
  // 5000.00 brings the question and 4999.99 does not. The total includes the part not approved.
  if (sys.MaxInvoiceAmount.value() != kZero && invoiceTotal(inv) >= sys.MaxInvoiceAmount.value()) {
    const std::string amount = clip(rt::left(rt::format(invoiceTotal(inv), "@n14.2")));
    prompts.beep();
    if (prompts.ask("This invoice has a total invoice amount of " + amount + "|which exceeds the Maximum Invoice Amount designated|"
                    "in Setup > Accounting Options.  Press 'Continue' if |you wish to save the invoice with this high amount.",
                    "Amount Exceeds Maximum", "Cancel|&Continue") != 2)
      return "";
  }
  return std::nullopt;
}

}  // namespace twkap::invoices
