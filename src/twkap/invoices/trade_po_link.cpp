/*
 * Carries one purchase order through an invoice: find the order, load its lines with this
 * invoice's marks, bill everything open in one go, total the marks and turn them into invoice
 * lines. The marks are the this-invoice fields of the `PODetailRecord`s in a `POLink`, changed in
 * memory and left for the save to store. `PORec` rows connect order lines to invoices; which of
 * them still count as unposted is decided by whether their invoice is in `APInvB`. A link has to
 * be loaded before it is marked, and marked before it is totalled or turned into lines, since
 * those last two steps only read the marks.
 */
#include "twkap/invoices/trade_po_link.h"
#include "twkap/shared/on_file.h"

#include <set>

#include "rt/text.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/trade_spreading.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
const rt::Decimal kZero;
// Amounts are rounded to cents as soon as they are computed, so later sums and remainders work on
// the figures the lines really carry.
rt::Decimal toCent(const rt::Decimal& d) { return rt::round(d, *rt::Decimal::parse("0.01")); }

// An order line billing nothing on this invoice.
void clearMarks(PODetailRecord& l) {
  // Only price, quantity and amounts go; location, bin, serial and ApplyShipping stay as the line
  // has them.
  l.QtyThisInvoice = kZero;
  l.PriceThisInvoice = 0;
  l.PreTaxThisInvoice = kZero;
  l.TaxThisInvoice = kZero;
  l.PSTThisInvoice = kZero;
  l.FreightThisInvoice = kZero;
  l.TotalThisInvoice = kZero;
}

// Collects the ids of the invoices now in `APInvB` by reading the whole file. Callers test
// reconciliation rows against the set, so rows of invoices outside the batches drop out.
std::set<uint32_t> batchInvoiceIds() {
  Local<APInvBRecord> i("APInvB");
  i.acc.Open();
  i.acc.SetFile();
  std::set<uint32_t> ids;
  while (ok(i.acc.TryNext())) ids.insert(i.buf.InvoiceID);
  return ids;
}
}  // namespace

std::optional<POMasterRecord> findPO(uint32_t poId) {
  Local<POMasterRecord> p("POMaster");
  p.acc.Open();
  p.buf.clear();
  p.buf.POID = poId;
  // A zero id is refused before any read, so an invoice without an order finds none.
  if (!poId || !ok(p.acc.TryFetch(POMasterRecord::KeyPOID))) return std::nullopt;
  return p.buf.rec();
}

std::optional<POMasterRecord> findPONumber(const std::string& number) {
  Local<POMasterRecord> p("POMaster");
  p.acc.Open();
  p.buf.clear();
  p.buf.PONumber = clip(number);
  // The number is compared after clipping; a blank one finds nothing instead of matching an order
  // with a blank number.
  if (clip(number).empty() || !ok(p.acc.TryFetch(POMasterRecord::KeyPONumber))) return std::nullopt;
  return p.buf.rec();
}

// Reads the order's lines first, then clears whatever marks the file holds and refills them from
// the invoice's `PORec` rows. An invoice id of 0 gives the lines with no marks.
POLink loadPOLink(const POMasterRecord& po, uint32_t invoiceId) {
  POLink link{po, {}};
  Local<PODetailRecord> d("PODetail");
  d.acc.Open();
  d.buf.clear();
  d.buf.POID = po.POID;
  d.acc.SetRange(PODetailRecord::KeyPOID, 1);
  while (ok(d.acc.TryNext())) link.lines.push_back(d.buf.rec());
  Local<PORecRecord> r("PORec");
  r.acc.Open();
  for (PODetailRecord& l : link.lines) {
    clearMarks(l);
    if (!invoiceId) continue;
    r.buf.clear();
    r.buf.InvoiceID = invoiceId;
    r.buf.DetailID = l.DetailID;
    r.acc.SetRange(PORecRecord::KeyInvoiceDetail, 2);
    while (ok(r.acc.TryNext())) {
      if (clip(r.buf.RecType.str()) == "P") continue;
      // Values are assigned, not added, which fits the single non-packing-slip row per line that
      // the save writes. That row has no separate PST or freight, so both marks stay zero while
      // the total read back may include them.
      l.QtyThisInvoice = r.buf.QtyReconciled.value();
      l.PriceThisInvoice = r.buf.UnitPrice;
      l.PreTaxThisInvoice = r.buf.PreTaxAmount.value();
      l.TaxThisInvoice = r.buf.TaxAmount.value();
      l.TotalThisInvoice = r.buf.TotalAmount.value();
      // Location, bin and serial follow the reconciliation row, replacing the order line's own,
      // because they may have been chosen for this invoice.
      l.LocationID = r.buf.LocationID;
      l.BinID = r.buf.BinID;
      l.SerialID = r.buf.SerialID;
    }
  }
  return link;
}

bool poReceivedLineByLine(const POLink& link) {
  Local<INMasterRecord> m("INMaster");
  m.acc.Open();
  for (const PODetailRecord& l : link.lines) {
    // The line type alone settles it here; other lines need their item on file and flagged as
    // serialized.
    if (clip(l.DetailType.str()) == "Inventory") return true;
    if (clip(l.ItemID.str()).empty()) continue;
    m.buf.clear();
    m.buf.ItemID = l.ItemID.str();
    if (ok(m.acc.TryFetch(INMasterRecord::KeyItemID)) && m.buf.Serialized == 1) return true;
  }
  return false;
}

// Starts from each line's open quantity and subtracts the matching batch rows. The invoice being
// edited is not left out, unlike in `reconciledByOtherBatchInvoices`, and the result can fall
// below zero.
std::map<uint32_t, rt::Decimal> qtyNotReceived(const POLink& link) {
  std::map<uint32_t, rt::Decimal> out;
  if (link.lines.empty()) return out;
  // Read once for all lines, since each call goes through the whole invoice file.
  const std::set<uint32_t> batch = batchInvoiceIds();
  Local<PORecRecord> r("PORec");
  r.acc.Open();
  for (const PODetailRecord& l : link.lines) {
    rt::Decimal open = poLineOpenQuantity(l);
    r.buf.clear();
    r.buf.DetailID = l.DetailID;
    r.acc.SetRange(PORecRecord::KeyDetailID, 1);
    while (ok(r.acc.TryNext()))
      if (clip(r.buf.RecType.str()) != "P" && batch.count(r.buf.InvoiceID)) open -= r.buf.QtyReconciled.value();
    out[l.DetailID] = open;
  }
  return out;
}

// Sums the line's rows whose invoice is in a batch and is not `invoiceId`. Leaving out the
// invoice's own rows lets it be marked again without its earlier marks counting against it.
rt::Decimal reconciledByOtherBatchInvoices(uint32_t detailId, uint32_t invoiceId) {
  const std::set<uint32_t> batch = batchInvoiceIds();
  Local<PORecRecord> r("PORec");
  r.acc.Open();
  r.buf.clear();
  r.buf.DetailID = detailId;
  r.acc.SetRange(PORecRecord::KeyDetailID, 1);
  rt::Decimal sum;
  while (ok(r.acc.TryNext()))
    if (r.buf.InvoiceID != invoiceId && clip(r.buf.RecType.str()) != "P" && batch.count(r.buf.InvoiceID))
      sum += r.buf.QtyReconciled.value();
  return sum;
}

bool otherInvoiceBillsPO(uint32_t poId, uint32_t invoiceId) {
  Local<APInvBRecord> i("APInvB");
  i.acc.Open();
  i.acc.SetFile();
  while (ok(i.acc.TryNext()))
    if (i.buf.POID == poId && i.buf.InvoiceID != invoiceId) return true;
  return false;
}

// Works in passes that depend on their order: each line's quantity, price and tax, then the tax
// left over, then the freight, and last the sums handed back. Each later pass adds to
// TotalThisInvoice, so the first one must set it.
MarkedTaxes markAllReceived(POLink& link, bool on, uint32_t invoiceId, const rt::Decimal& freight, bool canada,
                            const rt::Decimal& pstPercent) {
  const POMasterRecord& po = link.po;
  MarkedTaxes out;
  // What may still be charged of the order's tax; each line's tax is taken off it as the lines are
  // marked.
  rt::Decimal remainingTax = po.TaxAmount.value();
  rt::Decimal remainingPST = po.OtherCharges.value();   // the order's PST in Canada
  // For PST only the values 1 and 3 count as taxed, while sales tax outside Canada applies to any
  // nonzero value.
  auto pstTaxed = [](const PODetailRecord& l) { return l.Taxable == 1 || l.Taxable == 3; };
  for (PODetailRecord& l : link.lines) {
    const rt::Decimal open = poLineOpenQuantity(l);
    if (open == kZero) continue;
    if (!on) {
      clearMarks(l);
      continue;
    }
    // what the batch's other invoices do not bill yet, never past nothing: a credit line (a quantity
    // returned, ordered below 0) bills its credit, a line they bill beyond its order bills nothing
    rt::Decimal qty = open - reconciledByOtherBatchInvoices(l.DetailID, invoiceId);
    // With 10 open and 12 billed elsewhere, -2 becomes 0. For a credit line with -3 open and -1
    // billed elsewhere, -2 stands, but with -5 billed elsewhere the result 2 becomes 0.
    if (open > kZero ? qty < kZero : qty > kZero) qty = kZero;
    l.QtyThisInvoice = qty;
    l.PriceThisInvoice = l.UnitPrice;
    l.PreTaxThisInvoice = toCent(qty * rt::Decimal::fromDouble(l.UnitPrice, 6));
    rt::Decimal tax, pst;
    // With an order tax of 8.00 at 8.25 percent, a line of 60.00 takes 4.95; the next, of 40.00,
    // would take 3.30 but gets the 3.05 that remains.
    if (!canada && l.Taxable) {
      // a credit line's tax is a credit too; what it gives back goes with the rest left over
      tax = std::min(toCent(l.PreTaxThisInvoice.value() * rt::Decimal::fromDouble(po.TaxRate, 6) / rt::Decimal(100)), remainingTax);
      remainingTax -= tax;
    }
    if (canada && pstTaxed(l)) {
      pst = std::min(toCent(l.PreTaxThisInvoice.value() * pstPercent / rt::Decimal(100)), remainingPST);
      remainingPST -= pst;
    }
    l.TaxThisInvoice = tax;
    l.PSTThisInvoice = pst;
    // Only 0 is turned into 1; any other value is kept, and a line whose value is not 1 gets no
    // share of the freight below.
    if (l.ApplyShipping == 0) l.ApplyShipping = 1;
    l.FreightThisInvoice = kZero;   // spread below, over every line marked
    // The line's PST is part of its cost, as on a line entered by hand; the GST is the invoice's.
    l.TotalThisInvoice = l.PreTaxThisInvoice.value() + tax + pst;
    if (clip(l.DetailType.str()) == "Inventory") {
      Local<INMasterRecord> item("INMaster");
      item.buf.ItemID = l.ItemID.str();
      if (ok(item.acc.TryFetch(INMasterRecord::KeyItemID)) && !clip(item.buf.DefaultLocation.str()).empty() &&
          clip(l.LocationID.str()).empty()) {
        // The item's location fills in only where the line names none, so a choice already made is
        // kept. The default bin is considered only along with that default location, so it is not
        // paired with a location chosen by hand.
        l.LocationID = item.buf.DefaultLocation;
        if (!clip(item.buf.DefaultBin.str()).empty() && clip(l.BinID.str()).empty()) l.BinID = item.buf.DefaultBin;
      }
    }
  }
  // Whatever the rate did not use up goes whole to the first taxable line that bills a quantity.
  // If the order's tax is 8.30 and the lines took 4.95 and 3.30, that line goes to 5.00. With no
  // such line the rest is not charged.
  if (on && !canada && remainingTax > kZero)
    for (PODetailRecord& l : link.lines)
      if (l.Taxable && l.QtyThisInvoice.value() != kZero) {
        l.TaxThisInvoice = l.TaxThisInvoice.value() + remainingTax;
        l.TotalThisInvoice = l.TotalThisInvoice.value() + remainingTax;
        break;
      }
  // The same for PST: the first PST-taxed line billing a quantity takes the rest, in its total as
  // well.
  if (on && canada && remainingPST > kZero)
    for (PODetailRecord& l : link.lines)
      if (pstTaxed(l) && l.QtyThisInvoice.value() != kZero) {
        l.PSTThisInvoice = l.PSTThisInvoice.value() + remainingPST;
        l.TotalThisInvoice = l.TotalThisInvoice.value() + remainingPST;
        break;
      }
  // Unmarking ends here with zero taxes, so the GST is not handed back either.
  if (!on) return out;
  // the shipping in proportion to what each line subject to it bills, the last one taking what the
  // rounding leaves, so that the lines carry all of it
  if (freight != kZero) {
    std::vector<SpreadLine> shipping;
    // Every line gets an entry, even one that takes no shipping, because the shares are matched to
    // the lines by index below.
    for (const PODetailRecord& l : link.lines) shipping.push_back({l.PreTaxThisInvoice.value(), l.QtyThisInvoice.value() != kZero && l.ApplyShipping == 1});
    if (const auto shares = spreadShares(freight, shipping))
      for (size_t i = 0; i < link.lines.size(); ++i) {
        PODetailRecord& l = link.lines[i];
        l.FreightThisInvoice = (*shares)[i];
        l.TotalThisInvoice = l.TotalThisInvoice.value() + (*shares)[i];
      }
  }
  // Summed from the finished lines, so the leftover tax added above is included and the invoice
  // agrees with its lines.
  for (const PODetailRecord& l : link.lines) {
    out.tax += l.TaxThisInvoice.value();
    out.pst += l.PSTThisInvoice.value();
  }
  // GST is taken whole from the order and is in no line's mark or total.
  if (canada) out.gst = po.DiscountAmount.value();   // the order's GST
  return out;
}

POTotals poTotals(const POLink& link) {
  POTotals t;
  for (const PODetailRecord& l : link.lines) {
    t.preTax += l.PreTaxThisInvoice.value();
    t.tax += l.TaxThisInvoice.value();
    t.freight += l.FreightThisInvoice.value();
    t.total += l.TotalThisInvoice.value();
  }
  return t;
}

// Returns nothing for a line without an item or with an item not on file; the caller then treats
// the line as not serialized.
std::optional<POLineItem> poLineItem(const PODetailRecord& l) {
  if (clip(l.ItemID.str()).empty()) return std::nullopt;
  Local<INMasterRecord> m("INMaster");
  m.acc.Open();
  m.buf.clear();
  m.buf.ItemID = l.ItemID.str();
  if (!ok(m.acc.TryFetch(INMasterRecord::KeyItemID))) return std::nullopt;
  POLineItem item;
  item.serialized = m.buf.Serialized != 0;
  item.description = clip(m.buf.Description.str());
  item.stockUnit = clip(m.buf.StockUnit.str());
  // The conversion is looked up only when the units differ. Without one on file the factor stays
  // empty and the quantity stays in the order's unit.
  if (clip(l.UnitName.str()) != clip(m.buf.StockUnit.str())) {
    Local<INCnvrtRecord> c("INCnvrt");
    c.acc.Open();
    c.buf.clear();
    c.buf.ItemID = l.ItemID.str();
    c.buf.UnitName = l.UnitName.str();
    if (ok(c.acc.TryFetch(INCnvrtRecord::KeyItemUnit))) item.factor = rt::Decimal::fromDouble(c.buf.Factor, 6);
  }
  return item;
}

// Settles quantity, unit and number of lines first, fills the fields all the lines share, then
// either copies the marks onto one line or splits them over several.
std::vector<APDetBRecord> invoiceLinesFromPOLine(const PODetailRecord& l, const APInvBRecord& inv,
                                                 const std::optional<POLineItem>& item,
                                                 const std::vector<PODetSerRecord>& serials) {
  std::vector<APDetBRecord> out;
  // Both must be zero to skip the line: an amount billed with no quantity still makes an invoice
  // line.
  if (l.QtyThisInvoice.value() == kZero && l.PreTaxThisInvoice.value() == kZero) return out;
  std::string unit = l.UnitName.str();
  rt::Decimal quantity = toCent(l.QtyThisInvoice.value());
  const bool serialized = item && item->serialized;
  size_t n = 1;
  if (serialized) {
    // Two boxes at a factor of 12 become 24 stock units, and so 24 lines below.
    if (item->factor) {
      quantity = toCent(l.QtyThisInvoice.value() * *item->factor);
      unit = item->stockUnit;
    }
    const long long whole = quantity.toLongLong();
    // One unit, a fraction of one or a credit stays a single line, so the division into parts
    // below never meets zero.
    n = whole > 1 ? size_t(whole) : 1;
  }
  APDetBRecord d;
  d.InvoiceID = inv.InvoiceID;
  d.ControlAccount = l.Account;
  d.DetailType = l.DetailType;
  d.JobID = l.JobID;
  d.CostCode = l.CostCode;
  d.EquipmentID = l.EquipmentID;
  d.CostCategory = l.CostCategory;
  d.ItemID = l.ItemID;
  // The first text that is not blank wins: the order line's, cut to 100 characters, then the
  // item's, then the invoice's.
  d.Description = !clip(l.Description.str()).empty() ? l.Description.str().substr(0, 100)
                  : item && !item->description.empty() ? item->description
                                                        : inv.Description.str();
  d.LocationID = l.LocationID;
  d.BinID = l.BinID;
  d.Taxable = l.Taxable;
  d.ApplyShipping = l.ApplyShipping == 1;
  d.UnitName = unit;
  // the invoice line in the order's unit takes its conversion; a serialized line is counted in the stock unit
  d.ConversionID = unitConversionOf(l.ItemID.str(), unit);
  const std::string type = clip(l.DetailType.str());
  // The line type is tested before the item, so a job line shows its job even when it names an
  // item. The serial number is looked up by id only when no text was passed.
  auto display = [&](uint32_t serialId, const std::string& serialNo) -> std::string {
    if (type == "G/L Account") return "Account: " + clip(l.Account.str());
    if (type == "Job") return "Job: " + clip(l.JobID.str()) + " " + clip(l.CostCode.str());
    if (type == "Equipment") return "Equipment: " + clip(l.EquipmentID.str()) + " " + clip(l.CostCategory.str());
    if (!serialized) return clip(l.ItemID.str());
    return clip(l.ItemID.str()) + "  SN: " + clip(serialNo.empty() && serialId ? serialNumberOf(serialId) : serialNo);
  };
  // Must run after Amount and Quantity are set. A zero quantity gives a zero unit cost instead of
  // a division by zero.
  auto finish = [](APDetBRecord& x) {
    x.UnitCost = x.Quantity.value() == kZero ? kZero : x.Amount.value() / x.Quantity.value();
  };
  // the shipping of a line is its spread share of this invoice's shipping, as the marks total it
  if (n == 1) {
    // A single line takes the serial id held on the order line itself; `serials` is used only when
    // the line is split.
    d.SerialID = l.SerialID;
    d.AccountDisplay = display(d.SerialID, "");
    d.Amount = l.PreTaxThisInvoice.value();
    d.TaxAmount = l.TaxThisInvoice.value();
    d.PSTAmount = l.PSTThisInvoice.value();
    d.FreightAmount = l.FreightThisInvoice.value();
    d.TotalAmount = l.TotalThisInvoice.value();
    d.Quantity = quantity;
    finish(d);
    out.push_back(d);
    return out;
  }
  const rt::Decimal parts(static_cast<long long>(n));
  rt::Decimal preTax = l.PreTaxThisInvoice.value(), tax = l.TaxThisInvoice.value(), pst = l.PSTThisInvoice.value(),
              freight = l.FreightThisInvoice.value(), total = l.TotalThisInvoice.value(), qty = quantity;
  // A pre-tax of 100.00 over 3 lines gives 33.33 each. If the total is 106.00 and tax, PST and
  // freight are zero, the other 6.00 adds 2.00 to each, so a line totals 35.33.
  const rt::Decimal preTaxEach = toCent(preTax / parts), taxEach = toCent(tax / parts), pstEach = toCent(pst / parts),
                    freightEach = toCent(freight / parts),
                    // each line's total is its own parts (and its share of whatever the order line's
                    // total holds beyond them), so every line adds up and the lines add up to the mark
                    totalEach = preTaxEach + taxEach + pstEach + freightEach + toCent((total - preTax - tax - pst - freight) / parts),
                    qtyEach = rt::round(qty / parts, *rt::Decimal::parse("0.0001"));
  for (size_t k = 0; k < n; ++k) {
    APDetBRecord x = d;
    const bool last = k + 1 == n;
    x.Amount = last ? preTax : preTaxEach;
    x.TaxAmount = last ? tax : taxEach;
    x.PSTAmount = last ? pst : pstEach;
    x.FreightAmount = last ? freight : freightEach;
    x.TotalAmount = last ? total : totalEach;
    x.Quantity = last ? qty : qtyEach;
    // The variables hold what is not yet handed out, so the last line gets the exact rest: 33.34
    // of the 100.00 and 35.34 of the 106.00 above.
    if (!last) preTax -= preTaxEach, tax -= taxEach, pst -= pstEach, freight -= freightEach, total -= totalEach, qty -= qtyEach;
    // Units beyond the serial rows get id 0 and no number; serial rows beyond the units are not
    // used.
    x.SerialID = k < serials.size() ? serials[k].SerialID : 0;
    x.AccountDisplay = display(x.SerialID, k < serials.size() ? serials[k].SerialNo.str() : std::string());
    finish(x);
    out.push_back(x);
  }
  return out;
}

// Keeps the order of `link.lines`. The save gives stored detail ids to these lines by position, so
// another order would change which stored record each line overwrites.
std::vector<APDetBRecord> invoiceLinesFromPO(const POLink& link, const APInvBRecord& inv,
                                             const std::map<uint32_t, std::vector<PODetSerRecord>>& serials) {
  // Gives the choice below a lasting empty list to refer to, so the serial rows are passed without
  // a copy.
  static const std::vector<PODetSerRecord> none;
  std::vector<APDetBRecord> out;
  for (const PODetailRecord& l : link.lines) {
    // The same test as in `invoiceLinesFromPOLine`, made here first so that no item is read for a
    // line that bills nothing.
    if (l.QtyThisInvoice.value() == kZero && l.PreTaxThisInvoice.value() == kZero) continue;
    const auto s = serials.find(l.DetailID);
    for (auto& d : invoiceLinesFromPOLine(l, inv, poLineItem(l), s == serials.end() ? none : s->second)) out.push_back(d);
  }
  return out;
}

}  // namespace twkap::invoices
