// A trade invoice billing a purchase order: marks, the save and the marks rebuilt on opening.
#include "fixture.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"

using namespace invoices_test;
using namespace twkap::invoices;

namespace {

rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

class POLinkTest : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    put("APBatch", batch(1, "B"));
    POMasterRecord po;
    po.POID = 77;
    po.PONumber = "1001";
    po.VendorID = 7;
    po.TaxRate = 10;
    po.TaxAmount = dec("25");   // less than the lines' 10 %: the later taxable line gets what is left
    po.PreTaxAmount = dec("400");
    put("POMaster", po);
    const char* prices[] = {"10", "5", "2"};
    const char* ordered[] = {"10", "40", "50"};
    for (uint32_t n = 0; n < 3; ++n) {
      PODetailRecord d;
      d.POID = 77;
      d.DetailID = 501 + n;
      d.Description = "Line " + std::to_string(n + 1);
      d.DetailType = "Job";
      d.JobID = "J1";
      d.QtyOrdered = dec(ordered[n]);
      d.UnitPrice = std::atof(prices[n]);
      d.Taxable = n < 2;
      put("PODetail", d);
    }
  }
  TradeEntry entryFor(uint32_t invoiceId) {
    TradeEntry e;
    if (invoiceId) EXPECT_TRUE(loadTradeEntry(invoiceId, e));
    else e.inv = invoice(0, 1, rt::date(3, 1, 2026), 7);
    e.po = loadPOLink(*findPO(77), e.inv.InvoiceID);
    return e;
  }
};

TEST_F(POLinkTest, PartialReceiptsRoundTrip) {
  Script s;
  // invoice A bills line 1 whole and 15 of line 2's 40
  TradeEntry a = entryFor(0);
  auto& l = a.po->lines;
  l[0].QtyThisInvoice = dec("10");
  l[0].PriceThisInvoice = 10;
  l[0].PreTaxThisInvoice = dec("100");
  l[0].TaxThisInvoice = dec("10");
  l[0].TotalThisInvoice = dec("110");
  l[1].QtyThisInvoice = dec("15");
  l[1].PriceThisInvoice = 5;
  l[1].PreTaxThisInvoice = dec("75");
  l[1].TotalThisInvoice = dec("75");
  ASSERT_TRUE(storeTradeEntry(s, a));
  const uint32_t idA = a.inv.InvoiceID;
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 2u);
  EXPECT_EQ(all<PORecRecord>("PORec").size(), 2u);
  EXPECT_EQ(storedInvoice(idA).ApprovedAmount.value(), dec("185"));
  EXPECT_EQ(storedInvoice(idA).POID, 77u);
  for (const auto& d : all<PODetailRecord>("PODetail")) EXPECT_EQ(d.QtyThisInvoice.value(), dec("0")) << "no marks left on file";

  // opened again: the marks come back from the reconciliation rows; a packing slip row does not count
  PORecRecord slip;
  slip.RecordID = 900;
  slip.DetailID = 503;
  slip.InvoiceID = idA;
  slip.RecType = "P";
  slip.QtyReconciled = dec("50");
  put("PORec", slip);
  TradeEntry again = entryFor(idA);
  EXPECT_EQ(again.po->lines[0].QtyThisInvoice.value(), dec("10"));
  EXPECT_EQ(again.po->lines[1].QtyThisInvoice.value(), dec("15"));
  EXPECT_EQ(again.po->lines[2].QtyThisInvoice.value(), dec("0"));
  ASSERT_TRUE(storeTradeEntry(s, again));   // saved again: same line records, rows replaced
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 2u);
  EXPECT_EQ(all<PORecRecord>("PORec").size(), 3u) << "two invoice rows and the packing slip";

  // invoice B marks everything: only what invoice A does not already bill
  EXPECT_TRUE(otherInvoiceBillsPO(77, 0));
  TradeEntry b = entryFor(0);
  markAllReceived(*b.po, true, 0, dec("0"));
  EXPECT_EQ(b.po->lines[0].QtyThisInvoice.value(), dec("0"));
  EXPECT_EQ(b.po->lines[1].QtyThisInvoice.value(), dec("25"));
  EXPECT_EQ(b.po->lines[2].QtyThisInvoice.value(), dec("50"));
  EXPECT_EQ(b.po->lines[1].PreTaxThisInvoice.value(), dec("125"));
  EXPECT_EQ(b.po->lines[1].TaxThisInvoice.value(), dec("25.00")) << "12.50 and the order tax left over";
  const POTotals t = poTotals(*b.po);
  EXPECT_EQ(t.preTax, dec("225"));
  markAllReceived(*b.po, false, 0, dec("0"));
  EXPECT_EQ(poTotals(*b.po).total, dec("0"));
}

TEST_F(POLinkTest, TheOrdersTaxIsNotExceeded) {
  TradeEntry e = entryFor(0);
  markAllReceived(*e.po, true, 0, dec("40"));
  // 10 % of 100 and of 200 would be 30; the order's tax is 25
  EXPECT_EQ(e.po->lines[0].TaxThisInvoice.value(), dec("10"));
  EXPECT_EQ(e.po->lines[1].TaxThisInvoice.value(), dec("15"));
  EXPECT_EQ(poTotals(*e.po).freight, dec("40")) << "shipping spread over the marked lines";
}

}  // namespace
