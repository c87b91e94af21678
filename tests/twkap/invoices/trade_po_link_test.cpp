// A trade invoice billing a purchase order: marks, the save and the marks rebuilt on opening.
#include <set>

#include "fixture.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/trade_entry.h"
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
    // another order of the vendor, with a line of its own
    POMasterRecord other = po;
    other.POID = 78;
    other.PONumber = "1002";
    put("POMaster", other);
    PODetailRecord d;
    d.POID = 78;
    d.DetailID = 601;
    d.Description = "Another order's line";
    d.DetailType = "Job";
    d.JobID = "J1";
    d.QtyOrdered = dec("3");
    d.UnitPrice = 7;
    put("PODetail", d);
  }
  TradeEntry entryFor(uint32_t invoiceId) {
    TradeEntry e;
    if (invoiceId) {
      EXPECT_TRUE(loadTradeEntry(invoiceId, e));
    }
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
  ASSERT_EQ(l.size(), 3u) << "the order's own lines";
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
  std::set<uint32_t> lineIds;
  for (const auto& d : all<APDetBRecord>("APDetB")) lineIds.insert(d.DetailID);
  ASSERT_TRUE(storeTradeEntry(s, again));   // saved again: same line records, rows replaced
  std::set<uint32_t> idsAgain;
  for (const auto& d : all<APDetBRecord>("APDetB")) idsAgain.insert(d.DetailID);
  EXPECT_EQ(idsAgain, lineIds) << "the invoice's lines keep their numbers";
  EXPECT_EQ(all<PORecRecord>("PORec").size(), 3u) << "two invoice rows and the packing slip";

  // invoice B marks everything: only what invoice A does not already bill
  EXPECT_TRUE(otherInvoiceBillsPO(77, 0));
  TradeEntry b = entryFor(0);
  // the order list's quantity not received of each line: less what invoice A bills of that line
  // alone (the packing slip's row counts for nothing)
  const auto notReceived = qtyNotReceived(*b.po);
  EXPECT_EQ(notReceived.at(501), dec("0"));
  EXPECT_EQ(notReceived.at(502), dec("25"));
  EXPECT_EQ(notReceived.at(503), dec("50"));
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

  // invoice C bills 30 more of line 2, beyond what is open beside invoice A's 15: the next invoice
  // marking everything bills nothing of it (not a negative 5), and its tax goes to the other lines
  TradeEntry c = entryFor(0);
  c.po->lines[1].QtyThisInvoice = dec("30");
  c.po->lines[1].PriceThisInvoice = 5;
  c.po->lines[1].PreTaxThisInvoice = dec("150");
  c.po->lines[1].TotalThisInvoice = dec("150");
  ASSERT_TRUE(storeTradeEntry(s, c));
  TradeEntry d = entryFor(0);
  markAllReceived(*d.po, true, 0, dec("0"));
  EXPECT_EQ(d.po->lines[1].QtyThisInvoice.value(), dec("0"));
  EXPECT_EQ(d.po->lines[1].PreTaxThisInvoice.value(), dec("0"));
  EXPECT_EQ(d.po->lines[1].TotalThisInvoice.value(), dec("0"));
  EXPECT_EQ(d.po->lines[2].QtyThisInvoice.value(), dec("50"));
  EXPECT_EQ(poTotals(*d.po).total, dec("100"));
}

// Each order line the invoice bills, by quantity, by amount or both, is one reconciliation row of the
// invoice with what it bills; a line billed nothing has none. Deleting the invoice takes its rows.
TEST_F(POLinkTest, TheInvoicesReconciliationRowsAreTheLinesItBills) {
  const struct {
    const char* what;
    const char *qty, *preTax, *tax, *total;
    double price;
    bool row;
  } cases[] = {
      {"quantity and amount", "15", "75", "7.50", "82.50", 5, true},
      {"an amount alone", "0", "40", "4", "44", 0, true},
      {"a quantity alone, at no price", "3", "0", "0", "0", 0, true},
      {"a credit", "-2", "-10", "-1", "-11", 5, true},
      {"nothing", "0", "0", "0", "0", 5, false},
  };
  for (const auto& c : cases) {
    Script s;
    TradeEntry e = entryFor(0);
    PODetailRecord& l = e.po->lines[1];
    l.QtyThisInvoice = dec(c.qty);
    l.PriceThisInvoice = c.price;
    l.PreTaxThisInvoice = dec(c.preTax);
    l.TaxThisInvoice = dec(c.tax);
    l.TotalThisInvoice = dec(c.total);
    ASSERT_TRUE(storeTradeEntry(s, e)) << c.what;
    std::vector<PORecRecord> rows;
    for (const auto& r : all<PORecRecord>("PORec"))
      if (r.InvoiceID == e.inv.InvoiceID) rows.push_back(r);
    ASSERT_EQ(rows.size(), c.row ? 1u : 0u) << c.what;
    if (c.row) {
      const PORecRecord& r = rows.front();
      EXPECT_EQ(r.DetailID, 502u) << c.what;
      EXPECT_EQ(r.RecType.str(), "I") << c.what;
      EXPECT_EQ(r.QtyReconciled.value(), dec(c.qty)) << c.what;
      EXPECT_EQ(r.UnitPrice, c.price) << c.what;
      EXPECT_EQ(r.PreTaxAmount.value(), dec(c.preTax)) << c.what;
      EXPECT_EQ(r.TaxAmount.value(), dec(c.tax)) << c.what;
      EXPECT_EQ(r.TotalAmount.value(), dec(c.total)) << c.what;
      // opened again, the line shows what it bills
      const TradeEntry again = entryFor(e.inv.InvoiceID);
      EXPECT_EQ(again.po->lines[1].QtyThisInvoice.value(), dec(c.qty)) << c.what;
      EXPECT_EQ(again.po->lines[1].PreTaxThisInvoice.value(), dec(c.preTax)) << c.what;
    }
    s.answers = {1};
    ASSERT_TRUE(deleteInvoice(s, 1, e.inv.InvoiceID)) << c.what;
    EXPECT_TRUE(all<PORecRecord>("PORec").empty()) << c.what << ": the invoice's rows go with it";
  }
  // another vendor's invoice never bills the order
  Script s;
  TradeEntry e = entryFor(0);
  e.inv.VendorID = 8;
  e.po->lines[1].QtyThisInvoice = dec("1");
  e.po->lines[1].PreTaxThisInvoice = dec("5");
  e.po->lines[1].TotalThisInvoice = dec("5");
  EXPECT_FALSE(storeTradeEntry(s, e));
  EXPECT_TRUE(s.saw("Invoice Not Saved"));
  EXPECT_NE(s.texts.back().find("Purchase order 1001 belongs to vendor 7, not to vendor 8. Choose the order's vendor on the invoice."),
            std::string::npos) << s.texts.back();
  EXPECT_TRUE(all<APInvBRecord>("APInvB").empty());
  EXPECT_TRUE(all<PORecRecord>("PORec").empty());
}

TEST_F(POLinkTest, TheOrdersTaxIsNotExceeded) {
  TradeEntry e = entryFor(0);
  markAllReceived(*e.po, true, 0, dec("40"));
  // 10 % of 100 and of 200 would be 30; the order's tax is 25
  EXPECT_EQ(e.po->lines[0].TaxThisInvoice.value(), dec("10"));
  EXPECT_EQ(e.po->lines[1].TaxThisInvoice.value(), dec("15"));
  EXPECT_EQ(poTotals(*e.po).freight, dec("40")) << "shipping spread over the marked lines";
  EXPECT_EQ(poTotals(*e.po).total, dec("465")) << "400.00, the tax and the shipping";

  // another invoice of the batch bills 20 of line 2 and all of line 3: the shipping is shared by the
  // two lines billed (the rounding's cent to the last of them), none by the line left with nothing
  Script s;
  TradeEntry other = entryFor(0);
  other.po->lines[1].QtyThisInvoice = dec("20");
  other.po->lines[1].PreTaxThisInvoice = dec("100");
  other.po->lines[1].TotalThisInvoice = dec("100");
  other.po->lines[2].QtyThisInvoice = dec("50");
  other.po->lines[2].PreTaxThisInvoice = dec("100");
  other.po->lines[2].TotalThisInvoice = dec("100");
  ASSERT_TRUE(storeTradeEntry(s, other));
  TradeEntry rest = entryFor(0);
  markAllReceived(*rest.po, true, 0, dec("10.05"));
  const auto& r = rest.po->lines;
  EXPECT_EQ(r[0].PreTaxThisInvoice.value(), dec("100"));
  EXPECT_EQ(r[1].PreTaxThisInvoice.value(), dec("100"));
  EXPECT_EQ(r[2].QtyThisInvoice.value(), dec("0"));
  EXPECT_EQ(r[2].FreightThisInvoice.value(), dec("0"));
  EXPECT_EQ(r[2].TotalThisInvoice.value(), dec("0"));
  EXPECT_EQ(r[0].FreightThisInvoice.value() + r[1].FreightThisInvoice.value(), dec("10.05"));
}

// The invoice of an order takes its pre-tax amount and tax from the order's marks, and its
// distributed amount adds GST, PST and shipping typed on the invoice.
TEST_F(POLinkTest, TheInvoiceTakesItsAmountsFromTheMarks) {
  TradeEntry none;
  none.inv.ApprovedAmount = dec("5");
  totalsFromPOMarks(none);
  EXPECT_EQ(none.inv.ApprovedAmount.value(), dec("5")) << "no order, nothing changes";
  TradeEntry e = entryFor(0);
  markAllReceived(*e.po, true, 0, dec("40"));
  e.inv.VATaxAmount = dec("1.50");
  e.inv.PSTAmount = dec("2.25");
  e.inv.Freight = dec("40");
  totalsFromPOMarks(e);
  const POTotals t = poTotals(*e.po);
  EXPECT_EQ(e.inv.PreTaxAmount.value(), t.preTax);
  EXPECT_EQ(e.inv.Tax.value(), dec("25"));
  EXPECT_EQ(e.inv.ApprovedAmount.value(), t.preTax + dec("25") + dec("1.50") + dec("2.25") + dec("40"));
}

// "Mark as Fully Received" by the company's mode: outside Canada the order's sales tax; in Canada
// the order's GST on the invoice and the PST of the lines taxed by PST (held to the order's PST, the
// rest to the first such line), part of their totals, and no sales tax.
TEST_F(POLinkTest, MarkingEverythingTakesTheOrdersTaxesByMode) {
  struct Case {
    const char* what;
    bool canada;
    std::vector<uint8_t> taxable;   // the three lines' tax codes
    const char* gst;                // the order's GST (POM:DiscountAmount) and PST (POM:OtherCharges)
    const char* pst;
    const char* invoiceGst, *invoicePst, *salesTax;
    std::vector<const char*> linePst, lineTotal;
    const char* thirdOrdered = "50";   // the third line's quantity ordered (2.00 each): below 0, a credit
    std::vector<const char*> lineTax = {};   // the lines' sales tax, when checked
  } cases[] = {
      {"outside Canada", false, {1, 1, 0}, "0", "0", "0", "0", "25", {"0", "0", "0"}, {"110", "215", "100"}},
      {"Canada, both taxes on the first two lines", true, {1, 1, 0}, "15", "21", "15", "21", "0", {"7", "14", "0"},
       {"107", "214", "100"}},
      {"Canada, GST only and PST only", true, {2, 3, 0}, "5", "14", "5", "14", "0", {"0", "14", "0"}, {"100", "214", "100"}},
      {"Canada, PST held to the order's", true, {3, 3, 3}, "0", "20", "0", "20", "0", {"7", "13", "0"}, {"107", "213", "100"}},
      {"Canada, the PST left over to the first line taxed by PST", true, {2, 3, 0}, "5", "20", "5", "20", "0", {"0", "20", "0"},
       {"100", "220", "100"}},
      // an order holding GST and PST figures (entered in Canada mode) marked outside it: neither is taken
      {"outside Canada, the order's GST and PST left", false, {1, 1, 0}, "15", "21", "0", "0", "25", {"0", "0", "0"},
       {"110", "215", "100"}},
      // a credit line (10 returned at 2.00) is billed with its credit and its own share of the tax, the
      // order's tax left over going to the first taxed line
      {"outside Canada, a credit line", false, {1, 1, 1}, "0", "0", "0", "0", "25", {"0", "0", "0"}, {"112", "215", "-22"}, "-10",
       {"12", "15", "-2"}},
      {"Canada, a credit line taxed by PST", true, {1, 1, 3}, "15", "21", "15", "21", "0", {"8.40", "14", "-1.40"},
       {"108.40", "214", "-21.40"}, "-10"},
  };
  for (const auto& c : cases) {
    TradeEntry e = entryFor(0);
    e.po->po.DiscountAmount = dec(c.gst);
    e.po->po.OtherCharges = dec(c.pst);
    for (size_t n = 0; n < 3; ++n) e.po->lines[n].Taxable = c.taxable[n];
    e.po->lines[2].QtyOrdered = dec(c.thirdOrdered);
    const MarkedTaxes t = markAllReceived(*e.po, true, 0, dec("0"), c.canada, dec("7"));
    EXPECT_EQ(e.po->lines[2].QtyThisInvoice.value(), dec(c.thirdOrdered)) << c.what;
    for (size_t n = 0; n < c.lineTax.size(); ++n)
      EXPECT_EQ(e.po->lines[n].TaxThisInvoice.value(), dec(c.lineTax[n])) << c.what << " line " << n + 1;
    EXPECT_EQ(t.gst, dec(c.invoiceGst)) << c.what;
    EXPECT_EQ(t.pst, dec(c.invoicePst)) << c.what;
    EXPECT_EQ(t.tax, dec(c.salesTax)) << c.what;
    for (size_t n = 0; n < 3; ++n) {
      EXPECT_EQ(e.po->lines[n].PSTThisInvoice.value(), dec(c.linePst[n])) << c.what << " line " << n + 1;
      EXPECT_EQ(e.po->lines[n].TotalThisInvoice.value(), dec(c.lineTotal[n])) << c.what << " line " << n + 1;
    }
    // unmarked: nothing billed and no taxes
    const MarkedTaxes none = markAllReceived(*e.po, false, 0, dec("0"), c.canada, dec("7"));
    EXPECT_EQ(none.gst + none.pst + none.tax, dec("0")) << c.what;
    EXPECT_EQ(poTotals(*e.po).total, dec("0")) << c.what;
  }
  // a line billed in full already (by a posted invoice) is left as it is, marked or unmarked: the
  // marks this invoice holds on it stay, and it is not made subject to shipping
  TradeEntry e = entryFor(0);
  PODetailRecord& done = e.po->lines[2];
  done.QtyInvoiced = done.QtyOrdered.value();
  done.ApplyShipping = 0;
  done.QtyThisInvoice = dec("5");
  done.PriceThisInvoice = 2;
  done.PreTaxThisInvoice = dec("10");
  done.TotalThisInvoice = dec("10");
  for (const bool on : {true, false}) {
    markAllReceived(*e.po, on, 0, dec("0"));
    EXPECT_EQ(done.QtyThisInvoice.value(), dec("5")) << on;
    EXPECT_EQ(done.PreTaxThisInvoice.value(), dec("10")) << on;
    EXPECT_EQ(done.TotalThisInvoice.value(), dec("10")) << on;
    EXPECT_EQ(done.ApplyShipping, 0) << on;
  }
}

// An inventory line of the order without a location takes its item's default location and bin, and
// the invoice line it becomes has them.
TEST_F(POLinkTest, AnInventoryLineTakesItsItemsLocationAndBin) {
  INMasterRecord item;
  item.ItemID = "PIPE";
  item.Description = "Pipe";
  item.StockUnit = "EA";
  item.DefaultLocation = "YARD";
  item.DefaultBin = "B1";
  put("INMaster", item);
  TradeEntry e = entryFor(0);
  e.po->lines[2].DetailType = "Inventory";
  e.po->lines[2].ItemID = "PIPE";
  e.po->lines[1].DetailType = "Inventory";
  e.po->lines[1].ItemID = "PIPE";
  e.po->lines[1].LocationID = "SHOP";   // a line's own location stays, with its own (blank) bin
  e.po->lines[0].ItemID = "PIPE";   // a job line naming the item is no stock: it takes no place
  markAllReceived(*e.po, true, 0, dec("0"));
  EXPECT_EQ(e.po->lines[0].LocationID.str(), "");
  EXPECT_EQ(e.po->lines[0].BinID.str(), "");
  EXPECT_EQ(e.po->lines[2].LocationID.str(), "YARD");
  EXPECT_EQ(e.po->lines[2].BinID.str(), "B1");
  EXPECT_EQ(e.po->lines[1].LocationID.str(), "SHOP");
  EXPECT_EQ(e.po->lines[1].BinID.str(), "");
  const auto lines = invoiceLinesFromPO(*e.po, e.inv);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].LocationID.str(), "YARD");
  EXPECT_EQ(lines[2].BinID.str(), "B1");
  // a line with a bin of its own but no location takes the item's location and keeps its bin
  TradeEntry binned = entryFor(0);
  binned.po->lines[2].DetailType = "Inventory";
  binned.po->lines[2].ItemID = "PIPE";
  binned.po->lines[2].BinID = "B9";
  markAllReceived(*binned.po, true, 0, dec("0"));
  EXPECT_EQ(binned.po->lines[2].LocationID.str(), "YARD");
  EXPECT_EQ(binned.po->lines[2].BinID.str(), "B9");
}

// Each order line billed becomes an invoice line of its own kind: its summary by detail type, its
// description (its own, else its item's, else the invoice's), its shipping flag and its unit cost; a
// line billed by amount alone or by quantity alone is billed too, one billing neither is not.
TEST_F(POLinkTest, EachOrderLineBecomesAnInvoiceLineOfItsKind) {
  for (const char* id : {"PIPE", "BOLT"}) {
    INMasterRecord item;
    item.ItemID = id;
    item.Description = std::string(id) == "PIPE" ? "Pipe" : "";
    item.StockUnit = "EA";
    put("INMaster", item);
  }
  struct Case {
    const char* what;
    const char* type;
    const char* itemId;
    const char* description;
    const char* qty;
    const char* preTax;
    uint8_t shipping;   // the order line's
    const char* display;
    const char* descriptionWanted;
    const char* unitCost;
    bool shippingWanted;
  } cases[] = {
      {"an account line", "G/L Account", "", "Office rent", "4", "40.00", 1, "Account: 5000", "Office rent", "10", true},
      {"a job line without a description", "Job", "", "", "1", "12.00", 0, "Job: J1 100", "Invoice text", "12", false},
      {"an equipment line billed by amount alone", "Equipment", "", "Fuel", "0", "50.00", 1, "Equipment: E1 R", "Fuel", "0", true},
      {"an item at no price", "Inventory", "PIPE", "", "5", "0", 0, "PIPE", "Pipe", "0", false},
      {"an item without a description", "Inventory", "BOLT", "", "2", "3.00", 1, "BOLT", "Invoice text", "1.5", true},
  };
  POLink link{*findPO(77), {}};
  uint32_t detail = 700;
  for (const Case& c : cases) {
    PODetailRecord l;
    l.POID = 77;
    l.DetailID = ++detail;
    l.DetailType = c.type;
    l.ItemID = c.itemId;
    l.Description = c.description;
    l.Account = "5000";
    l.JobID = "J1";
    l.CostCode = "100";
    l.EquipmentID = "E1";
    l.CostCategory = "R";
    l.ApplyShipping = c.shipping;
    l.QtyThisInvoice = dec(c.qty);
    l.PreTaxThisInvoice = dec(c.preTax);
    l.TotalThisInvoice = dec(c.preTax);
    link.lines.push_back(l);
    PODetailRecord none = l;   // on the order, billing nothing this time
    none.DetailID = ++detail;
    none.QtyThisInvoice = dec("0");
    none.PreTaxThisInvoice = dec("0");
    none.TotalThisInvoice = dec("0");
    link.lines.push_back(none);
    EXPECT_TRUE(invoiceLinesFromPOLine(none, invoice(9, 1, 0, 7), poLineItem(none), {}).empty()) << c.what;
  }
  APInvBRecord inv = invoice(9, 1, rt::date(3, 1, 2026), 7);
  inv.Description = "Invoice text";
  const auto lines = invoiceLinesFromPO(link, inv);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t n = 0; n < lines.size(); ++n) {
    const Case& c = cases[n];
    EXPECT_EQ(lines[n].AccountDisplay.str(), c.display) << c.what;
    EXPECT_EQ(lines[n].Description.str(), c.descriptionWanted) << c.what;
    EXPECT_EQ(lines[n].Quantity.value(), dec(c.qty)) << c.what;
    EXPECT_EQ(lines[n].Amount.value(), dec(c.preTax)) << c.what;
    EXPECT_EQ(lines[n].UnitCost.value(), dec(c.unitCost)) << c.what;
    EXPECT_EQ(lines[n].ApplyShipping != 0, c.shippingWanted) << c.what;
  }
}

// An order line of a serialized item, counted in boxes of three, billed on one invoice.
PODetailRecord boxLine(const char* qty, const char* preTax, const char* tax, const char* freight) {
  PODetailRecord l;
  l.POID = 77;
  l.DetailID = 504;
  l.DetailType = "Inventory";
  l.ItemID = "WIDGET";
  l.UnitName = "BOX";
  l.QtyThisInvoice = dec(qty);
  l.PreTaxThisInvoice = dec(preTax);
  l.TaxThisInvoice = dec(tax);
  l.FreightThisInvoice = dec(freight);
  l.TotalThisInvoice = dec(preTax) + dec(tax) + dec(freight);
  return l;
}

std::vector<PODetSerRecord> serialRowsOf(std::initializer_list<const char*> numbers) {
  std::vector<PODetSerRecord> out;
  uint32_t id = 40;
  for (const char* n : numbers) {
    PODetSerRecord r;
    r.DetailID = 504;
    r.SerialNo = n;
    r.SerialID = ++id;
    out.push_back(r);
  }
  return out;
}

TEST_F(POLinkTest, SerializedLinesAreConvertedAndSplitToTheCent) {
  struct Case {
    const char* name;
    bool serialized;
    const char* factor;   // nullptr: the order's unit is the stock unit
    const char* qty;
    const char* preTax;
    const char* tax;
    const char* freight;
    std::vector<const char*> amounts, taxes, freights, quantities;
    const char* unit;
    const char* pst = "0";   // the line's PST (in Canada, part of its cost)
    size_t serialRows = 7;   // the serial numbers received for the line
  };
  const Case cases[] = {
      {"one box of three, converted and split", true, "3", "1", "100.00", "7.00", "10.00",
       {"33.33", "33.33", "33.34"}, {"2.33", "2.33", "2.34"}, {"3.33", "3.33", "3.34"}, {"1", "1", "1"}, "EA"},
      {"seven units in stock units", true, nullptr, "7", "10.00", "0.01", "0", {"1.43", "1.43", "1.43", "1.43", "1.43", "1.43", "1.42"},
       {"0", "0", "0", "0", "0", "0", "0.01"}, {"0", "0", "0", "0", "0", "0", "0"}, {"1", "1", "1", "1", "1", "1", "1"}, "BOX"},
      {"a negative credit of two", true, nullptr, "-2", "-5.01", "0", "0", {"-5.01"}, {"0"}, {"0"}, {"-2"}, "BOX"},
      {"two and a half units: two lines, the fraction on the last", true, nullptr, "2.5", "25.00", "0", "0",
       {"12.50", "12.50"}, {"0", "0"}, {"0", "0"}, {"1.25", "1.25"}, "BOX"},
      {"not serialized: never converted nor split", false, "3", "4", "40.00", "0", "0", {"40.00"}, {"0"}, {"0"}, {"4"}, "BOX"},
      {"one line with its PST", false, nullptr, "2", "20.00", "0", "0", {"20.00"}, {"0"}, {"0"}, {"2"}, "BOX", "1.40"},
      {"three units with their PST, split", true, nullptr, "3", "30.00", "0", "0", {"10.00", "10.00", "10.00"}, {"0", "0", "0"},
       {"0", "0", "0"}, {"1", "1", "1"}, "BOX", "2.10"},
      {"three units, two serial numbers received: the third line names none", true, nullptr, "3", "30.00", "0", "0",
       {"10.00", "10.00", "10.00"}, {"0", "0", "0"}, {"0", "0", "0"}, {"1", "1", "1"}, "BOX", "0", 2},
  };
  put("INMaster", [] {
    INMasterRecord m;
    m.ItemID = "WIDGET";
    m.StockUnit = "EA";
    m.Serialized = 1;
    return m;
  }());
  const APInvBRecord inv = invoice(9, 1, rt::date(3, 1, 2026), 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    POLineItem item;
    item.serialized = c.serialized;
    item.stockUnit = "EA";
    if (c.factor) item.factor = dec(c.factor);
    auto serials = serialRowsOf({"A1", "A2", "A3", "A4", "A5", "A6", "A7"});
    serials.resize(c.serialRows);
    serials.shrink_to_fit();
    PODetailRecord l = boxLine(c.qty, c.preTax, c.tax, c.freight);
    l.SerialID = 40;   // the serial number the order line names: a single line's own
    l.PSTThisInvoice = dec(c.pst);
    l.TotalThisInvoice = l.TotalThisInvoice.value() + dec(c.pst);
    const auto lines = invoiceLinesFromPOLine(l, inv, item, serials);
    ASSERT_EQ(lines.size(), c.amounts.size());
    rt::Decimal amount, tax, pst, freight, total, qty;
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].Amount.value(), dec(c.amounts[k])) << k;
      EXPECT_EQ(lines[k].TaxAmount.value(), dec(c.taxes[k])) << k;
      EXPECT_EQ(lines[k].FreightAmount.value(), dec(c.freights[k])) << k;
      EXPECT_EQ(lines[k].Quantity.value(), dec(c.quantities[k])) << k;
      EXPECT_EQ(lines[k].UnitName.str(), c.unit);
      amount += lines[k].Amount.value();
      tax += lines[k].TaxAmount.value();
      pst += lines[k].PSTAmount.value();
      freight += lines[k].FreightAmount.value();
      total += lines[k].TotalAmount.value();
      qty += lines[k].Quantity.value();
      EXPECT_EQ(lines[k].TotalAmount.value(),
                lines[k].Amount.value() + lines[k].TaxAmount.value() + lines[k].PSTAmount.value() + lines[k].FreightAmount.value())
          << "each line adds up";
      if (lines.size() > 1) {
        EXPECT_EQ(lines[k].SerialID, k < serials.size() ? serials[k].SerialID : 0u);
        EXPECT_EQ(lines[k].AccountDisplay.str(), k < serials.size() ? "WIDGET  SN: " + serials[k].SerialNo.str() : std::string("WIDGET  SN:"));
      } else {
        EXPECT_EQ(lines[k].SerialID, 40u);
      }
    }
    EXPECT_EQ(amount, l.PreTaxThisInvoice.value()) << "no cent lost or made";
    EXPECT_EQ(tax, l.TaxThisInvoice.value());
    EXPECT_EQ(pst, l.PSTThisInvoice.value());
    EXPECT_EQ(freight, l.FreightThisInvoice.value());
    EXPECT_EQ(total, l.TotalThisInvoice.value());
  }
}

TEST_F(POLinkTest, TheSaveSplitsASerializedLineAndRegistersItsSerials) {
  INMasterRecord m;
  m.ItemID = "WIDGET";
  m.StockUnit = "EA";
  m.Serialized = 1;
  put("INMaster", m);
  INCnvrtRecord c;
  c.RecordID = 1;
  c.ItemID = "WIDGET";
  c.UnitName = "BOX";
  c.Factor = 3;
  put("INCnvrt", c);
  PODetailRecord l = boxLine("0", "0", "0", "0");
  l.Description = "Widgets";
  l.QtyOrdered = dec("2");
  put("PODetail", l);
  for (auto r : serialRowsOf({"S-1", "S-2", "S-3"})) {
    r.RecordID = r.SerialID;
    r.SerialID = 0;   // received, not yet registered
    put("PODetSer", r);
  }
  // a second box line received but not billed: its serials wait, unregistered, for its invoice
  PODetailRecord waiting = l;
  waiting.DetailID = 505;
  put("PODetail", waiting);
  PODetSerRecord unbilled;
  unbilled.RecordID = 90;
  unbilled.DetailID = 505;
  unbilled.SerialNo = "S-9";
  put("PODetSer", unbilled);
  Script s;
  TradeEntry e = entryFor(0);
  PODetailRecord& mark = e.po->lines[3];
  ASSERT_EQ(mark.DetailID, 504u);
  mark.QtyThisInvoice = dec("1");
  mark.PriceThisInvoice = 50;
  mark.PreTaxThisInvoice = dec("50.00");
  mark.TotalThisInvoice = dec("50.00");
  ASSERT_TRUE(storeTradeEntry(s, e));
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 3u) << "one box of three serialized units: three lines";
  rt::Decimal sum;
  std::set<uint32_t> ids;
  for (const auto& d : lines) {
    sum += d.Amount.value();
    EXPECT_EQ(d.Quantity.value(), dec("1"));
    EXPECT_EQ(d.UnitName.str(), "EA");
    EXPECT_NE(d.SerialID, 0u);
    ids.insert(d.SerialID);
  }
  EXPECT_EQ(sum, dec("50.00"));
  EXPECT_EQ(ids.size(), 3u) << "each line its own serial";
  EXPECT_EQ(all<INSerialRecord>("INSerial").size(), 3u);
  for (const auto& r : all<PODetSerRecord>("PODetSer"))
    if (r.DetailID == 504) {
      EXPECT_TRUE(ids.count(r.SerialID)) << "the serial rows carry the ids";
    }
    else EXPECT_EQ(r.SerialID, 0u) << "the line not billed keeps its serial unregistered";
  EXPECT_EQ(storedInvoice(e.inv.InvoiceID).ApprovedAmount.value(), dec("50.00"));

  // more serialized lines of the order, each billed by an invoice of its own
  struct Case {
    const char* name;
    const char* unit;
    const char* qty;
    const char* preTax;
    std::vector<const char*> received;   // the serial rows on file ("": a unit received without its number)
    std::vector<const char*> held;       // the serial rows the invoice form holds for the line
    const char* typed;                   // the serial number typed for the line on the invoice
    std::vector<const char*> lineSerials;   // each invoice line's serial number, in order ("": none)
  };
  const Case cases[] = {
      {"a box billed by its quantity alone, at no price", "BOX", "1", "0", {"Q-1", "Q-2", "Q-3"}, {}, "", {"Q-1", "Q-2", "Q-3"}},
      {"a box with a unit received without its number", "BOX", "1", "30.00", {"B-1", "", "B-3"}, {}, "", {"B-1", "", "B-3"}},
      {"one unit, its serial number typed on the invoice", "EA", "1", "20.00", {}, {}, "T-1", {"T-1"}},
      {"a box whose serial numbers the invoice form holds", "BOX", "1", "30.00", {}, {"H-1", "H-2", "H-3"}, "", {"H-1", "H-2", "H-3"}},
  };
  uint32_t detail = 510, serialRecord = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PODetailRecord line = l;
    line.DetailID = ++detail;
    line.UnitName = c.unit;
    put("PODetail", line);
    auto serialRow = [&](const char* number) {
      PODetSerRecord r;
      r.RecordID = ++serialRecord;
      r.DetailID = detail;
      r.SerialNo = number;
      return r;
    };
    for (const char* n : c.received) put("PODetSer", serialRow(n));
    TradeEntry bill = entryFor(0);
    auto marked = std::find_if(bill.po->lines.begin(), bill.po->lines.end(), [&](const PODetailRecord& d) { return d.DetailID == detail; });
    ASSERT_NE(marked, bill.po->lines.end());
    marked->QtyThisInvoice = dec(c.qty);
    marked->PreTaxThisInvoice = dec(c.preTax);
    marked->TotalThisInvoice = dec(c.preTax);
    marked->PriceThisInvoice = std::atof(c.preTax);
    if (*c.typed) bill.poSerials[detail] = c.typed;
    if (!c.held.empty()) {
      auto& rows = bill.poSerialRows[detail];
      for (const char* n : c.held) {
        PODetSerRecord r;
        r.DetailID = detail;
        r.SerialNo = n;
        rows.push_back(r);
      }
    }
    ASSERT_TRUE(storeTradeEntry(s, bill)) << (s.texts.empty() ? std::string() : s.texts.back());
    std::map<uint32_t, std::string> numberOf;
    for (const auto& r : all<INSerialRecord>("INSerial")) numberOf[r.SerialID] = r.SerialNo.str();
    EXPECT_EQ(numberOf.count(0), 0u);
    std::set<std::string> registered;
    for (const auto& [id, number] : numberOf) {
      EXPECT_FALSE(number.empty()) << "no blank serial number registered";
      registered.insert(number);
    }
    std::vector<std::string> got;
    for (const auto& d : all<APDetBRecord>("APDetB"))
      if (d.InvoiceID == bill.inv.InvoiceID) got.push_back(d.SerialID ? numberOf[d.SerialID] : std::string());
    EXPECT_EQ(got, std::vector<std::string>(c.lineSerials.begin(), c.lineSerials.end()));
    for (const char* n : c.lineSerials)
      if (*n) {
        EXPECT_TRUE(registered.count(n)) << n;
      }
    // the line's serial rows on file carry the registered numbers
    size_t rows = 0;
    for (const auto& r : all<PODetSerRecord>("PODetSer"))
      if (r.DetailID == detail) {
        ++rows;
        EXPECT_EQ(r.SerialID ? numberOf[r.SerialID] : std::string(), r.SerialNo.str()) << "row " << r.RecordID;
      }
    EXPECT_EQ(rows, c.received.size() + c.held.size());
    if (!c.received.empty() || !c.held.empty()) continue;
    // a single unit: its reconciliation row names the serial number too
    for (const auto& r : all<PORecRecord>("PORec"))
      if (r.DetailID == detail) {
        EXPECT_EQ(numberOf[r.SerialID], c.typed);
      }
  }
}

}  // namespace
