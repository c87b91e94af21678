#include "twkap/invoices/trade_po_link.h"

#include <set>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
const rt::Decimal kZero;
rt::Decimal cents(const rt::Decimal& d) { return rt::round(d, *rt::Decimal::parse("0.01")); }

// An order line billing nothing on this invoice.
void clearMarks(PODetailRecord& l) {
  l.QtyThisInvoice = kZero;
  l.PriceThisInvoice = 0;
  l.PreTaxThisInvoice = kZero;
  l.TaxThisInvoice = kZero;
  l.PSTThisInvoice = kZero;
  l.FreightThisInvoice = kZero;
  l.TotalThisInvoice = kZero;
}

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
  if (!poId || !ok(p.acc.TryFetch(POMasterRecord::KeyPOID))) return std::nullopt;
  return p.buf.rec();
}

std::optional<POMasterRecord> findPONumber(const std::string& number) {
  Local<POMasterRecord> p("POMaster");
  p.acc.Open();
  p.buf.clear();
  p.buf.PONumber = clip(number);
  if (clip(number).empty() || !ok(p.acc.TryFetch(POMasterRecord::KeyPONumber))) return std::nullopt;
  return p.buf.rec();
}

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
      l.QtyThisInvoice = r.buf.QtyReconciled.value();
      l.PriceThisInvoice = r.buf.UnitPrice;
      l.PreTaxThisInvoice = r.buf.PreTaxAmount.value();
      l.TaxThisInvoice = r.buf.TaxAmount.value();
      l.TotalThisInvoice = r.buf.TotalAmount.value();
      l.LocationID = r.buf.LocationID;
      l.BinID = r.buf.BinID;
      l.SerialID = r.buf.SerialID;
    }
  }
  return link;
}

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

void markAllReceived(POLink& link, bool on, uint32_t invoiceId, const rt::Decimal& freight) {
  const POMasterRecord& po = link.po;
  rt::Decimal remainingTax = po.TaxAmount.value();
  rt::Decimal remainingFreight = freight;
  const rt::Decimal base = po.PreTaxAmount.value();
  for (PODetailRecord& l : link.lines) {
    const rt::Decimal open = l.QtyOrdered.value() - l.QtyInvoiced.value();
    if (open == kZero) continue;
    if (!on) {
      clearMarks(l);
      continue;
    }
    rt::Decimal qty = open - reconciledByOtherBatchInvoices(l.DetailID, invoiceId);
    if (qty < kZero) qty = kZero;
    l.QtyThisInvoice = qty;
    l.PriceThisInvoice = l.UnitPrice;
    l.PreTaxThisInvoice = cents(qty * rt::Decimal::fromDouble(l.UnitPrice, 6));
    rt::Decimal tax;
    if (l.Taxable) {
      tax = std::min(cents(l.PreTaxThisInvoice.value() * rt::Decimal::fromDouble(po.TaxRate, 6) / rt::Decimal(100)), remainingTax);
      if (tax < kZero) tax = kZero;
      remainingTax -= tax;
    }
    l.TaxThisInvoice = tax;
    if (l.ApplyShipping == 0) l.ApplyShipping = 1;
    rt::Decimal share;
    if (freight != kZero && base != kZero && l.ApplyShipping == 1) {
      share = std::min(cents(l.PreTaxThisInvoice.value() * freight / base), remainingFreight);
      remainingFreight -= share;
    }
    l.FreightThisInvoice = share;
    l.TotalThisInvoice = l.PreTaxThisInvoice.value() + tax + share;
  }
  if (on && remainingTax > kZero)
    for (PODetailRecord& l : link.lines)
      if (l.Taxable && l.QtyThisInvoice.value() != kZero) {
        l.TaxThisInvoice = l.TaxThisInvoice.value() + remainingTax;
        l.TotalThisInvoice = l.TotalThisInvoice.value() + remainingTax;
        break;
      }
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

std::vector<APDetBRecord> invoiceLinesFromPO(const POLink& link, const APInvBRecord& inv) {
  std::vector<APDetBRecord> out;
  for (const PODetailRecord& l : link.lines) {
    if (l.QtyThisInvoice.value() == kZero && l.PreTaxThisInvoice.value() == kZero) continue;
    APDetBRecord d;
    d.InvoiceID = inv.InvoiceID;
    d.ControlAccount = l.Account;
    d.DetailType = l.DetailType;
    d.JobID = l.JobID;
    d.CostCode = l.CostCode;
    d.ItemID = l.ItemID;
    d.Description = clip(l.Description.str()).empty() ? inv.Description.str() : l.Description.str().substr(0, 100);
    d.LocationID = l.LocationID;
    d.BinID = l.BinID;
    d.SerialID = l.SerialID;
    const std::string type = clip(l.DetailType.str());
    d.AccountDisplay = type == "G/L Account" ? "Account: " + clip(l.Account.str())
                       : type == "Job"       ? "Job: " + clip(l.JobID.str()) + " " + clip(l.CostCode.str())
                                             : clip(l.ItemID.str());
    d.Amount = l.PreTaxThisInvoice.value();
    d.TaxAmount = l.TaxThisInvoice.value();
    d.PSTAmount = l.PSTThisInvoice.value();
    d.FreightAmount = l.FreightThisInvoice.value();
    d.TotalAmount = l.TotalThisInvoice.value();
    d.Quantity = rt::round(l.QtyThisInvoice.value(), *rt::Decimal::parse("0.01"));
    d.UnitCost = d.Quantity.value() == kZero ? kZero : d.Amount.value() / d.Quantity.value();
    d.Taxable = l.Taxable;
    d.ApplyShipping = l.ApplyShipping == 1;
    d.UnitName = l.UnitName;
    out.push_back(d);
  }
  return out;
}

}  // namespace twkap::invoices
