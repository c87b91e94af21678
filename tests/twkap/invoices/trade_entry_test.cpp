// The window-free rules of trade invoice entry.
#include <deque>
#include <optional>

#include "company_builder.h"
#include "company_setup.h"
#include "fixture.h"
#include "twkap/invoices/trade_entry.h"

using namespace invoices_test;
using namespace twkap::invoices;

namespace {

rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

APVendorRecord vendor(uint32_t id, const char* name, uint8_t active = 1) {
  APVendorRecord v;
  v.VendorID = id;
  v.VendorName = name;
  v.Active = active;
  return v;
}

using TradeEntryRules = Company;

TEST_F(TradeEntryRules, TheVendorFieldTakesANumberOrTheStartOfAName) {
  put("APVendor", vendor(3, "Smith Lumber"));
  put("APVendor", vendor(4, "smithers electric", 0));
  put("APVendor", vendor(5, "Smits Plumbing"));
  put("APVendor", vendor(6, "Acme"));
  struct Case {
    const char* typed;
    uint32_t id;
    int matches;
  } cases[] = {
      {"12 34", 1234, 0}, {"  7", 7, 0}, {"smi", 3, 2}, {"acme", 6, 1}, {"zzz", kNoSuchVendor, 0},
      // inactive vendors do not count: one active and one inactive match take the active one
      {"smith", 3, 1}, {"SMITHE", kNoSuchVendor, 0},
  };
  for (const Case& c : cases) {
    const VendorMatch m = resolveVendor(c.typed);
    EXPECT_EQ(m.vendorId, c.id) << c.typed;
    EXPECT_EQ(m.matches, c.matches) << c.typed;
  }
  // the name list: in name order, active and inactive ones as asked; the matches of a typed start
  auto ids = [](const std::vector<VendorName>& v) {
    std::vector<uint32_t> out;
    for (const auto& n : v) out.push_back(n.id);
    return out;
  };
  EXPECT_EQ(ids(vendorNames(true, true, true)), (std::vector<uint32_t>{6, 3, 4, 5}));
  EXPECT_EQ(ids(vendorNames(true, false)), (std::vector<uint32_t>{6, 3, 5}));
  EXPECT_EQ(ids(vendorNames(false, true)), (std::vector<uint32_t>{4}));
  EXPECT_EQ(ids(activeVendorsNamed("SMI", 10)), (std::vector<uint32_t>{3, 5}));
  EXPECT_EQ(ids(activeVendorsNamed("smi", 1)), (std::vector<uint32_t>{3}));
}

// Whether a new trade invoice bills a purchase order: 'N' never, 'A' always, anything else asks.
TEST_F(TradeEntryRules, ThePurchaseOrderQuestionFollowsTheCompanysSetting) {
  if (all<SystemsRecord>("Systems").empty()) put("Systems", SystemsRecord());
  const struct {
    const char* setting;
    int answer;
    uint8_t po;
    bool asked;
  } cases[] = {{"N", 1, 0, false}, {"A", 2, 1, false}, {"", 1, 1, true}, {"", 2, 0, true}, {"Y", 1, 1, true}};
  for (const auto& c : cases) {
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.POQuestion = c.setting; });
    script.answers = {c.answer};
    const size_t before = script.titles.size();
    EXPECT_EQ(askPurchaseOrder(script), c.po) << c.setting << " " << c.answer;
    EXPECT_EQ(script.titles.size() > before, c.asked) << c.setting;
    script.answers.clear();
  }
}

TEST_F(TradeEntryRules, VendorDefaults) {
  APVendorRecord v = vendor(9, "Acme");
  v.DueType = "D";
  v.DueDays = 30;
  v.DiscountType = "N";
  v.DiscountDays = 10;
  v.CustomerAccount = "C-77";
  v.AccountOnCheck = 1;
  v.DefaultPayType = 3;
  v.State = "bc";
  v.APAccount = "";
  SystemsRecord sys;
  sys.APAccount = "2000";
  sys.VATaxPercent = dec("5");
  TradeEntry e;
  e.inv.InvoiceDate = rt::date(1, 15, 2021);
  e.inv.Description = "typed";
  // the distributed total holds the tax and shipping; the GST is of the amount before them
  e.inv.PreTaxAmount = dec("1000");
  e.inv.ApprovedAmount = dec("1087.50");
  VendorShown shown;
  applyVendorDefaults(e, v, sys, shown);
  EXPECT_EQ(e.inv.DueDate, rt::date(2, 28, 2021));
  EXPECT_EQ(e.inv.DiscountExpires, rt::date(1, 25, 2021));
  EXPECT_EQ(e.inv.Description.str(), "") << "the account prints on the check face only";
  EXPECT_EQ(e.inv.APAccount.str(), "2000");
  EXPECT_EQ(e.inv.PrePaid, 2);
  EXPECT_EQ(e.inv.VATaxAmount.value(), dec("50.00"));
  EXPECT_TRUE(shown.recalc);
  EXPECT_EQ(e.inv.PSTProvince.str(), "BC");

  v.AccountOnCheck = 3;
  TradeEntry f;
  f.inv.InvoiceDate = rt::date(1, 15, 2021);
  VendorShown s2;
  applyVendorDefaults(f, v, sys, s2);
  EXPECT_EQ(f.inv.Description.str(), "C-77");
  EXPECT_EQ(f.inv.VATaxAmount.value(), dec("0")) << "nothing distributed: the GST is left alone";
  EXPECT_FALSE(s2.recalc);

  // the vendor's own payables account stays; a province already on the invoice stays, a state that is
  // no province is not taken; a company without GST leaves the GST and the province alone
  const struct {
    const char *account, *state, *provinceBefore, *gst;
    const char *accountAfter, *provinceAfter, *gstAfter;
    bool recalc;
  } others[] = {
      {"2010", "BC", "", "5", "2010", "BC", "50.00", true},
      {"", "BC", "ON", "5", "2000", "ON", "50.00", true},
      {"", "WA", "", "5", "2000", "", "50.00", true},
      {"", "BC", "", "0", "2000", "", "12.34", false},
  };
  for (const auto& c : others) {
    v.AccountOnCheck = 1;
    v.APAccount = c.account;
    v.State = c.state;
    sys.VATaxPercent = dec(c.gst);
    TradeEntry o;
    o.inv.InvoiceDate = rt::date(1, 15, 2021);
    o.inv.PreTaxAmount = dec("1000");
    o.inv.ApprovedAmount = dec("1087.50");
    o.inv.VATaxAmount = dec("12.34");
    o.inv.PSTProvince = c.provinceBefore;
    VendorShown s5;
    applyVendorDefaults(o, v, sys, s5);
    const std::string what = std::string(c.account) + "/" + c.state + "/" + c.provinceBefore + "/" + c.gst;
    EXPECT_EQ(o.inv.APAccount.str(), c.accountAfter) << what;
    EXPECT_EQ(o.inv.PSTProvince.str(), c.provinceAfter) << what;
    EXPECT_EQ(o.inv.VATaxAmount.value(), dec(c.gstAfter)) << what;
    EXPECT_EQ(s5.recalc, c.recalc) << what;
  }
  v.APAccount = "";
  v.State = "bc";
  sys.VATaxPercent = dec("5");

  // the remit-to address: the vendor's default when it is one of the vendor's own, else the
  // vendor's own address (0)
  for (const uint32_t owner : {9u, 8u}) {
    ARShipToRecord address;
    address.RecordID = 40 + owner;
    address.VendorID = owner;
    address.Name = "Lockbox";
    put("ARShipTo", address);
    v.RemitTo() = std::to_string(40 + owner);
    TradeEntry r;
    r.inv.InvoiceDate = rt::date(1, 15, 2021);
    VendorShown s4;
    applyVendorDefaults(r, v, sys, s4);
    EXPECT_EQ(r.inv.RemitTo, owner == 9 ? 49u : 0u) << "an address of vendor " << owner;
  }

  // the vendor's pay type: none or open makes the invoice open, hand check and card pay it, any
  // other value leaves the invoice's own
  const struct {
    uint8_t vendorPays, before, after;
  } payTypes[] = {{0, 1, 0}, {1, 2, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 1}};
  for (const auto& c : payTypes) {
    v.DefaultPayType = c.vendorPays;
    TradeEntry p;
    p.inv.InvoiceDate = rt::date(1, 15, 2021);
    p.inv.PrePaid = c.before;
    VendorShown s3;
    applyVendorDefaults(p, v, sys, s3);
    EXPECT_EQ(p.inv.PrePaid, c.after) << "vendor's pay type " << int(c.vendorPays);
  }
}

// The due date of a trade invoice from its vendor's terms: net days, or a day of a following
// month held to that month's end, a month later when the invoice's day is past the cut-off.
// The account of a card payment: the one on the invoice when it is a card account, else the
// batch's card account, else the vendor's, else the first card account of the ledger.
TEST_F(TradeEntryRules, ACardPaymentsAccount) {
  const std::pair<const char*, const char*> ledger[] = {{"1000", "C"}, {"2110", "V"}, {"2120", "V"}};
  for (auto [account, type] : ledger) {
    GLMasterRecord g;
    g.Account = account;
    g.Type = type;
    put("GLMaster", g);
  }
  const struct {
    const char *current, *batchCard, *vendorCard, *taken;
  } cases[] = {{"2120", "2110", "2110", "2120"}, {"1000", "2130", "2140", "2130"}, {"1000", "", "2140", "2140"}, {"", "", "", "2110"}};
  for (const auto& c : cases) EXPECT_EQ(cardAccountFor(c.current, c.batchCard, c.vendorCard).value_or("none"), c.taken) << c.current;
}

TEST_F(TradeEntryRules, DueDatesFollowTheVendorsTerms) {
  const struct {
    const char* what;
    const char* type;
    int days, cutoff;
    rt::Date invoice, due;
    rt::Date before = 0;  // the due date the invoice held before
  } cases[] = {
      {"net 30", "N", 30, 0, rt::date(1, 15, 2021), rt::date(2, 14, 2021)},
      {"day 30 of a short month", "D", 30, 0, rt::date(1, 15, 2021), rt::date(2, 28, 2021)},
      {"day 31 of a short month", "D", 31, 0, rt::date(1, 15, 2021), rt::date(2, 28, 2021)},
      {"day 10", "D", 10, 0, rt::date(1, 15, 2021), rt::date(2, 10, 2021)},
      {"day 10 past the cut-off 10", "D", 10, 10, rt::date(1, 15, 2021), rt::date(3, 10, 2021)},
      {"day 10 before the cut-off 15", "D", 10, 15, rt::date(1, 12, 2021), rt::date(2, 10, 2021)},
      {"into the next year", "D", 5, 0, rt::date(12, 10, 2021), rt::date(1, 5, 2022)},
      {"past the cut-off in November", "D", 10, 15, rt::date(11, 20, 2021), rt::date(1, 10, 2022)},
      {"day 29 in a leap year", "D", 29, 0, rt::date(1, 31, 2024), rt::date(2, 29, 2024)},
      {"a blank type is a day of the month", "", 10, 0, rt::date(1, 15, 2021), rt::date(2, 10, 2021)},
      // terms that give no date leave the one the invoice holds
      {"a day of the month without a day", "D", 0, 0, rt::date(1, 15, 2021), rt::date(3, 1, 2021), rt::date(3, 1, 2021)},
      {"no invoice date", "N", 30, 0, 0, rt::date(3, 1, 2021), rt::date(3, 1, 2021)},
  };
  for (const auto& c : cases) {
    APVendorRecord v = vendor(9, "Acme");
    v.DueType = c.type;
    v.DueDays = c.days;
    v.DueCutoff = uint8_t(c.cutoff);
    APInvBRecord i;
    i.InvoiceDate = c.invoice;
    i.DueDate = c.before;
    setDueDate(i, v);
    EXPECT_EQ(i.DueDate, c.due) << c.what;
  }

  // the discount's last day by the vendor's discount terms, never by its due terms: only net days or
  // a day of the month give one; any other terms leave the date the invoice holds
  const rt::Date held = rt::date(1, 20, 2021);
  const struct {
    const char* what;
    const char* type;
    int days, cutoff;
    rt::Date invoice, expires;
  } discounts[] = {
      {"net 10", "N", 10, 0, rt::date(1, 15, 2021), rt::date(1, 25, 2021)},
      {"day 5", "D", 5, 0, rt::date(1, 15, 2021), rt::date(2, 5, 2021)},
      {"day 5 past the cut-off 10", "D", 5, 10, rt::date(1, 15, 2021), rt::date(3, 5, 2021)},
      {"day 5 before the cut-off 20", "D", 5, 20, rt::date(1, 15, 2021), rt::date(2, 5, 2021)},
      {"no discount days", "N", 0, 0, rt::date(1, 15, 2021), held},
      {"a blank type", "", 10, 0, rt::date(1, 15, 2021), held},
      {"another type", "M", 10, 0, rt::date(1, 15, 2021), held},
      {"no invoice date", "N", 10, 0, 0, held},
  };
  for (const auto& c : discounts) {
    APVendorRecord v = vendor(9, "Acme");
    v.DiscountType = c.type;
    v.DiscountDays = c.days;
    v.DiscountCutoff = uint8_t(c.cutoff);
    v.DueType = "D";  // due terms unlike the discount's: day 28, cut-off 1
    v.DueDays = 28;
    v.DueCutoff = 1;
    APInvBRecord i;
    i.InvoiceDate = c.invoice;
    i.DiscountExpires = held;
    setDiscountExpiry(i, v);
    EXPECT_EQ(i.DiscountExpires, c.expires) << c.what;
  }
}

TEST_F(TradeEntryRules, SpreadingOverTheEntrysLines) {
  TradeEntry e;
  auto add = [&](const char* amount, uint8_t taxable, uint8_t shipping) {
    APDetBRecord l;
    l.Amount = dec(amount);
    l.TotalAmount = dec(amount);
    l.Taxable = taxable;
    l.ApplyShipping = shipping;
    e.lines.push_back(l);
  };
  add("100", 1, 1);
  add("50", 2, 0);
  add("100", 3, 1);
  e.lines[1].PSTAmount = dec("1.11");
  e.inv.PSTAmount = dec("7.00");
  EXPECT_TRUE(spreadOverLines(e, Spread::PST));
  EXPECT_EQ(e.lines[0].PSTAmount.value(), dec("3.50"));
  EXPECT_EQ(e.lines[1].PSTAmount.value(), dec("1.11")) << "a GST-only line keeps its PST";
  EXPECT_EQ(e.lines[2].PSTAmount.value(), dec("3.50"));
  e.inv.Freight = dec("20");
  EXPECT_TRUE(spreadOverLines(e, Spread::Shipping));
  EXPECT_EQ(e.lines[0].FreightAmount.value() + e.lines[2].FreightAmount.value(), dec("20"));
  EXPECT_EQ(e.lines[0].TotalAmount.value(), dec("113.50"));
  EXPECT_EQ(e.inv.PreTaxAmount.value(), dec("250"));
  EXPECT_EQ(e.inv.ApprovedAmount.value(), dec("277.00"));

  for (auto& l : e.lines) l.ApplyShipping = 0;
  EXPECT_FALSE(spreadOverLines(e, Spread::Shipping)) << "no line is subject to shipping";
  EXPECT_EQ(e.inv.Freight.value(), dec("0"));
  for (auto& l : e.lines) EXPECT_EQ(l.FreightAmount.value(), dec("0"));
  EXPECT_EQ(noQualifyingLines(Spread::Shipping).first, "No Line Items Found");

  // the sales tax goes to the taxed lines alone (not a GST-only or a PST-only line)
  e.inv.Tax = dec("5.00");
  EXPECT_TRUE(spreadOverLines(e, Spread::Tax));
  EXPECT_EQ(e.lines[0].TaxAmount.value(), dec("5.00"));
  EXPECT_EQ(e.lines[1].TaxAmount.value(), dec("0"));
  EXPECT_EQ(e.lines[2].TaxAmount.value(), dec("0"));
  EXPECT_EQ(e.lines[0].TotalAmount.value(), dec("108.50")) << "100.00 with its tax 5.00 and PST 3.50";
  // the invoice's total: what is distributed and what is disputed
  e.inv.NotApproved = dec("12.34");
  EXPECT_EQ(e.inv.ApprovedAmount.value(), dec("262.00"));
  EXPECT_EQ(invoiceTotal(e.inv), dec("274.34"));
  // the PST taken off: every line's PST goes, the GST-only line's too, and nothing is told
  e.inv.PSTAmount = dec("0");
  EXPECT_TRUE(spreadOverLines(e, Spread::PST)) << "a zero amount needs no qualifying line";
  for (const auto& l : e.lines) EXPECT_EQ(l.PSTAmount.value(), dec("0"));
  EXPECT_EQ(e.lines[1].TotalAmount.value(), dec("50")) << "the GST-only line without the PST it held";
  for (auto& l : e.lines) l.Taxable = 0;
  EXPECT_TRUE(spreadOverLines(e, Spread::PST)) << "no PST to spread over no PST-taxed line: nothing to tell";

  // billed from a purchase order: the sales tax goes to the taxed lines billed this time
  TradeEntry p;
  p.po.emplace();
  auto bill = [&](const char* amount, uint8_t taxable) {
    PODetailRecord l;
    l.QtyThisInvoice = dec("1");
    l.PreTaxThisInvoice = dec(amount);
    l.Taxable = taxable;
    p.po->lines.push_back(l);
  };
  bill("100", 1);
  bill("100", 3);
  bill("100", 2);
  p.inv.Tax = dec("8.00");
  EXPECT_TRUE(spreadOverLines(p, Spread::Tax));
  EXPECT_EQ(p.po->lines[0].TaxThisInvoice.value(), dec("8.00"));
  EXPECT_EQ(p.po->lines[1].TaxThisInvoice.value(), dec("0"));
  EXPECT_EQ(p.po->lines[2].TaxThisInvoice.value(), dec("0"));

  // an order line not billed this time (quantity 0) and a text line take no share, though the first
  // counts in the pre-tax amount; the PST goes to the lines taxed 1 or 3; shipping makes every billed
  // line not yet marked a line subject to shipping, and only when there is shipping to spread
  TradeEntry o;
  o.po.emplace();
  auto mark = [&](const char* qty, const char* amount, uint8_t taxable, uint8_t shipping, uint8_t text = 0) {
    PODetailRecord l;
    l.QtyThisInvoice = dec(qty);
    l.PreTaxThisInvoice = dec(amount);
    l.Taxable = taxable;
    l.ApplyShipping = shipping;
    l.TextFlag = text;
    o.po->lines.push_back(l);
  };
  mark("1", "100", 1, 0);
  mark("1", "100", 3, 0);
  mark("1", "100", 2, 2);      // not subject to shipping
  mark("0", "50", 1, 0);       // on the order, not on this invoice
  mark("1", "0", 1, 0, 1);     // a text line
  o.inv.Tax = dec("8.00");
  ASSERT_TRUE(spreadOverLines(o, Spread::Tax));
  o.inv.PSTAmount = dec("7.00");
  ASSERT_TRUE(spreadOverLines(o, Spread::PST));
  ASSERT_TRUE(spreadOverLines(o, Spread::Shipping)) << "no shipping: nothing to tell";
  for (const auto& l : o.po->lines) EXPECT_NE(l.ApplyShipping, 1) << "no shipping marks no line";
  o.inv.Freight = dec("10.00");
  ASSERT_TRUE(spreadOverLines(o, Spread::Shipping));
  const struct {
    const char *tax, *pst, *freight, *total;
    uint8_t shipping;
  } want[] = {{"8.00", "3.50", "5.00", "116.50", 1},
              {"0", "3.50", "5.00", "108.50", 1},
              {"0", "0", "0", "100.00", 2},
              {"0", "0", "0", "50.00", 0},
              {"0", "0", "0", "0", 0}};
  for (size_t n = 0; n < std::size(want); ++n) {
    const PODetailRecord& l = o.po->lines[n];
    EXPECT_EQ(l.TaxThisInvoice.value(), dec(want[n].tax)) << "order line " << n + 1;
    EXPECT_EQ(l.PSTThisInvoice.value(), dec(want[n].pst)) << "order line " << n + 1;
    EXPECT_EQ(l.FreightThisInvoice.value(), dec(want[n].freight)) << "order line " << n + 1;
    EXPECT_EQ(l.TotalThisInvoice.value(), dec(want[n].total)) << "order line " << n + 1;
    EXPECT_EQ(l.ApplyShipping, want[n].shipping) << "order line " << n + 1;
  }
  EXPECT_EQ(o.inv.PreTaxAmount.value(), dec("350.00")) << "every order line's pre-tax amount";
  EXPECT_EQ(o.inv.ApprovedAmount.value(), dec("375.00")) << "350.00 with 8.00 tax, 7.00 PST and 10.00 shipping";
  // no billed line takes the tax: it is told, and the tax goes; a zero tax is never told
  TradeEntry untaxed;
  untaxed.po.emplace();
  PODetailRecord plain;
  plain.QtyThisInvoice = dec("1");
  plain.PreTaxThisInvoice = dec("40");
  untaxed.po->lines.push_back(plain);
  EXPECT_TRUE(spreadOverLines(untaxed, Spread::Tax));
  untaxed.inv.Tax = dec("3.00");
  EXPECT_FALSE(spreadOverLines(untaxed, Spread::Tax));
  EXPECT_EQ(untaxed.inv.Tax.value(), dec("0"));
  EXPECT_EQ(untaxed.inv.ApprovedAmount.value(), dec("40.00"));
}

// The rate shown beside a discount typed as an amount, of what may be discounted.
TEST_F(TradeEntryRules, TheDiscountsRateOfWhatMayBeDiscounted) {
  struct Case {
    const char *distributed, *nonDiscountable, *discount, *rate;
  } cases[] = {
      {"200", "0", "4", "2"},         {"250", "50", "3", "1.5"},   {"300", "0", "1", "0.333"},
      {"100", "100", "5", "0"},       {"0", "0", "0", "0"},        {"-200", "0", "-4", "2"},
  };
  for (const auto& c : cases) {
    APInvBRecord inv;
    inv.ApprovedAmount = dec(c.distributed);
    inv.NonDiscountable = dec(c.nonDiscountable);
    inv.Discount = dec(c.discount);
    EXPECT_EQ(discountRateOf(inv), dec(c.rate)) << c.distributed << " less " << c.nonDiscountable << ", discount " << c.discount;
    if (dec(c.rate) != dec("0") && c.rate != std::string("0.333")) {
      EXPECT_EQ(discountFromRate(inv, discountRateOf(inv)), dec(c.discount)) << "the rate gives the discount back";
    }
  }
}

// A line added or changed: the sales tax (or in Canada the PST) and the shipping on the header are
// spread over the lines again, to the cent, and the totals follow.
TEST_F(TradeEntryRules, TheHeadersTaxAndShippingFollowChangedLines) {
  for (const bool canada : {false, true}) {
    TradeEntry e;
    auto add = [&](const char* amount) {
      APDetBRecord l;
      l.Amount = dec(amount);
      l.TotalAmount = dec(amount);
      l.Taxable = 1;
      l.ApplyShipping = 1;
      e.lines.push_back(l);
    };
    add("100");
    add("200");
    (canada ? e.inv.PSTAmount : e.inv.Tax) = dec("9");
    e.inv.Freight = dec("3");
    respreadAfterLineChange(e, canada);
    add("100");   // a third line: the same header amounts now over three
    respreadAfterLineChange(e, canada);
    rt::Decimal tax, freight;
    for (const auto& l : e.lines) tax += canada ? l.PSTAmount.value() : l.TaxAmount.value(), freight += l.FreightAmount.value();
    EXPECT_EQ(tax, dec("9")) << (canada ? "PST" : "sales tax") << " shares sum to the header's";
    EXPECT_EQ(freight, dec("3")) << "shipping shares sum to the header's";
    EXPECT_EQ(e.inv.PreTaxAmount.value(), dec("400"));
    EXPECT_EQ(e.inv.ApprovedAmount.value(), dec("412")) << (canada ? "Canada" : "sales tax");
  }
}

TEST_F(TradeEntryRules, TheTaxButtonByTaxCode) {
  TradeEntry e;
  const char* amounts[] = {"100", "50", "200", "70"};
  for (uint8_t code = 0; code < 4; ++code) {
    APDetBRecord l;
    l.Amount = dec(amounts[code]);
    l.Taxable = code;
    e.lines.push_back(l);
  }
  ASSERT_TRUE(calculateTax(e, true, dec("5"), dec("7"), dec("0")));
  EXPECT_EQ(e.inv.VATaxAmount.value(), dec("12.50")) << "codes 1 and 2: 250 at 5 %";
  EXPECT_EQ(e.inv.PSTAmount.value(), dec("8.40")) << "codes 1 and 3: 120 at 7 %";
  ASSERT_TRUE(calculateTax(e, false, dec("0"), dec("0"), dec("8.25")));
  EXPECT_EQ(e.inv.Tax.value(), dec("26.40")) << "every taxed line at the vendor's rate: 320 at 8.25 %";
  // one tax with a base is enough: a GST-only invoice gets its GST (and no PST), a PST-only its PST
  const struct {
    uint8_t code;
    const char *gst, *pst;
  } alone[] = {{2, "5.00", "0"}, {3, "0", "7.00"}};
  for (const auto& a : alone) {
    TradeEntry one;
    APDetBRecord l;
    l.Amount = dec("100");
    l.Taxable = a.code;
    one.lines.push_back(l);
    ASSERT_TRUE(calculateTax(one, true, dec("5"), dec("7"), dec("0"))) << "code " << int(a.code);
    EXPECT_EQ(one.inv.VATaxAmount.value(), dec(a.gst)) << "code " << int(a.code);
    EXPECT_EQ(one.inv.PSTAmount.value(), dec(a.pst)) << "code " << int(a.code);
  }
  TradeEntry none;
  none.lines.push_back(APDetBRecord());
  EXPECT_FALSE(calculateTax(none, false, dec("0"), dec("0"), dec("8")));
  EXPECT_FALSE(calculateTax(none, true, dec("5"), dec("7"), dec("0")));

  // an invoice billing a purchase order: the sales tax is of the invoice's own lines, never of the
  // order's marks; the GST and PST are of the marks
  TradeEntry billing;
  billing.po.emplace();
  PODetailRecord mark;
  mark.QtyThisInvoice = dec("1");
  mark.PreTaxThisInvoice = dec("400");
  mark.Taxable = 1;
  billing.po->lines.push_back(mark);
  EXPECT_FALSE(calculateTax(billing, false, dec("0"), dec("0"), dec("8")))
      << "the order's marks alone, no line saved yet: nothing taxable";
  APDetBRecord saved;
  saved.Amount = dec("100");
  saved.Taxable = 1;
  billing.lines.push_back(saved);
  ASSERT_TRUE(calculateTax(billing, false, dec("0"), dec("0"), dec("8")));
  EXPECT_EQ(billing.inv.Tax.value(), dec("8.00")) << "100 of the invoice's lines at 8 %";
  ASSERT_TRUE(calculateTax(billing, true, dec("5"), dec("7"), dec("0")));
  EXPECT_EQ(billing.inv.VATaxAmount.value(), dec("20.00")) << "the order's 400 at 5 %";
  EXPECT_EQ(billing.inv.PSTAmount.value(), dec("28.00")) << "the order's 400 at 7 %";
}

TEST_F(TradeEntryRules, DuplicateInvoiceNumbersOfTheSameVendor) {
  // invoice A-17 of vendor 7, dated 5 January, entered and posted
  twk_test::writeBooks();
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                         [](UserFileRecord& u) { u.ChangeVendors = 1; });
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(7, [](APVendorRecord&) {}));
  auto posted = built.entryOf(7, {twk_test::CompanyBuilder::line(10000)});
  posted.inv.InvoiceNo = "A-17";
  posted.inv.InvoiceDate = rt::date(1, 5, 2026);
  built.store(posted);
  const twkap::PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  put("APBatch", batch(1, "B"));
  APInvBRecord other = invoice(41, 1, rt::date(2, 5, 2026), 7);
  other.InvoiceNo = "B-2";
  put("APInvB", other);
  APInvBRecord blank = invoice(42, 1, rt::date(2, 6, 2026), 7);   // entered without a number
  blank.InvoiceNo = "";
  put("APInvB", blank);
  // the number in any letter case; a posted one only when asked for; an unposted one of another batch
  // invoice, never the invoice itself, another vendor's or a blank one
  const struct {
    const char* what;
    uint32_t vendor;
    const char* number;
    uint32_t invoiceId;
    bool postedToo;
    std::optional<std::string> told;   // the warning's text, when a duplicate is found
  } cases[] = {
      {"posted", 7, "A-17", 0, true,
       "Invoice Number A-17 from Vendor 7|has already been entered.  The invoice was dated 01/05/26.||"
       "Would you like to keep this invoice number?"},
      {"posted, typed in small letters", 7, "a-17", 0, true,
       "Invoice Number A-17 from Vendor 7|has already been entered.  The invoice was dated 01/05/26.||"
       "Would you like to keep this invoice number?"},
      {"posted, not asked for", 7, "A-17", 0, false, std::nullopt},
      {"unposted", 7, "B-2", 0, true,
       "Invoice Number B-2 from Vendor 7|has already been entered in an existing unposted batch.|"
       "The invoice was dated 02/05/26.|Would you like to keep this invoice number?"},
      {"unposted, typed in small letters, posted not asked for", 7, "b-2", 0, false,
       "Invoice Number B-2 from Vendor 7|has already been entered in an existing unposted batch.|"
       "The invoice was dated 02/05/26.|Would you like to keep this invoice number?"},
      {"the invoice itself", 7, "B-2", 41, true, std::nullopt},
      {"another vendor's posted number", 8, "A-17", 0, true, std::nullopt},
      {"another vendor's unposted number", 8, "B-2", 0, true, std::nullopt},
      {"exactly the same number only", 7, "B-20", 0, true, std::nullopt},
      {"no number typed", 7, "", 0, true, std::nullopt},
      {"no number typed, posted not asked for", 7, "  ", 0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto d = duplicateInvoiceNumber(c.vendor, c.number, c.invoiceId, c.postedToo);
    EXPECT_EQ(d ? std::optional<std::string>(duplicateInvoiceText(*d)) : std::nullopt, c.told) << c.what;
  }
}

TEST_F(TradeEntryRules, ChecksBeforeTheInvoiceIsStored) {
  Script s;
  TradeEntry e;
  APBatchRecord b = batch(1, "B");
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?ENTEREDVENDOR");
  e.inv.VendorID = 9;
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?LineList");
  EXPECT_TRUE(s.saw("No Line Items Entered"));
  e.lines.push_back(line(0, 0));
  // a zero total is saved only after Continue, as paid by hand check, and only with a check number
  s.answers = {1};
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "");
  s.answers = {2};
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?APIB:CheckNo");
  EXPECT_EQ(e.inv.PrePaid, 1);
  e.inv.CheckNo = "100-";   // number marks that write no one number
  e.inv.CheckingAccount = "1000";
  s.answers = {2};
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?APIB:CheckNo");
  EXPECT_TRUE(s.saw("Check Number"));
  e.inv.CheckNo = "100";
  s.answers = {2};
  EXPECT_EQ(checkBeforeSave(s, e, b, false), std::nullopt);
  e.inv.PSTAmount = dec("1");
  e.inv.ApprovedAmount = dec("1");
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?APIB:PSTProvince");
  // the discount and the retention are parts of what a 100.00 invoice bills, of its sign
  e.inv.PSTAmount = dec("0");
  e.inv.ApprovedAmount = dec("100");
  const struct {
    const char *discount, *retention;
    std::optional<std::string> sentTo;
    const char* nonDiscountable = "0";
  } figures[] = {{"500", "0", "?APIB:Discount"}, {"-5", "0", "?APIB:Discount"}, {"0", "-5", "?APIB:Retention"},
                 {"0", "100.01", "?APIB:Retention"}, {"100.01", "0", "?APIB:Discount"},
                 {"100", "100", std::nullopt},
                 // 10.00 of the 100.00 not discountable: at most 90.00 of discount
                 {"90.01", "0", "?APIB:Discount", "10"}, {"90", "0", std::nullopt, "10"}};
  for (const auto& f : figures) {
    SCOPED_TRACE(std::string("discount ") + f.discount + ", retention " + f.retention + ", not discountable " +
                 f.nonDiscountable);
    e.inv.Discount = dec(f.discount);
    e.inv.Retention = dec(f.retention);
    e.inv.NonDiscountable = dec(f.nonDiscountable);
    s.answers = {2};
    EXPECT_EQ(checkBeforeSave(s, e, b, false), f.sentTo);
  }
  e.inv.NonDiscountable = dec("0");
  // a hand check is stored with the account it is drawn on, and with its number
  e.inv.PrePaid = 1;
  e.inv.CheckNo = "100";
  e.inv.CheckingAccount = "";
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?APIB:CheckingAccount");
  e.inv.CheckNo = "";
  e.inv.CheckingAccount = "1000";
  EXPECT_EQ(checkBeforeSave(s, e, b, false), "?APIB:CheckNo");
  // the check number and account are asked of a hand check alone: a card payment carries no check
  e.inv.PrePaid = 2;
  e.inv.CheckNo = "";
  e.inv.CheckingAccount = "";
  EXPECT_EQ(checkBeforeSave(s, e, b, false), std::nullopt);
  // a zero total continued is paid on the invoice's date, unless a paid date is given, from the
  // company's checking account unless one is given
  SystemsRecord company;
  company.RecordID = 1;
  company.DefaultCheckingAccount = "1010";
  put("Systems", company);
  for (const int32_t paid : {int32_t(0), int32_t(rt::date(3, 9, 2026))})
    for (const char* account : {"", "1000"}) {
      TradeEntry z;
      z.inv.VendorID = 9;
      z.inv.InvoiceDate = rt::date(3, 2, 2026);
      z.inv.PaidDate = paid;
      z.inv.CheckNo = "100";
      z.inv.CheckingAccount = account;
      z.lines.push_back(line(0, 0));
      s.answers = {2};
      EXPECT_EQ(checkBeforeSave(s, z, b, false), std::nullopt);
      EXPECT_EQ(z.inv.PaidDate, paid ? paid : rt::date(3, 2, 2026)) << "paid date given: " << paid;
      EXPECT_EQ(z.inv.CheckingAccount.str(), *account ? account : "1010") << "account given: " << account;
    }
  // where the company keeps GST a PST province is one of the thirteen codes, in either letter case: one
  // that is not is told as it was typed and stops OK; without GST the field is not asked to be one
  const struct {
    const char* typed;
    bool gst;
    std::optional<std::string> sentTo;
    const char* told;  // the words, under "Missing Information"
  } provinces[] = {
      {"xy", true, "?APIB:PSTProvince", "\"xy\" is not a province code."},
      {"on", true, std::nullopt, nullptr},
      {"", true, std::nullopt, nullptr},
      {"xy", false, std::nullopt, nullptr},
  };
  for (const auto& p : provinces) {
    SCOPED_TRACE(std::string("province \"") + p.typed + "\", GST " + (p.gst ? "kept" : "not kept"));
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                          [&](SystemsRecord& c) { c.VATaxPercent = dec(p.gst ? "5" : "0"); });
    Script told;
    TradeEntry v;
    v.inv.VendorID = 9;
    v.inv.ApprovedAmount = dec("100");
    v.inv.PSTProvince = p.typed;
    v.lines.push_back(line(0, 0));
    EXPECT_EQ(checkBeforeSave(told, v, b, false), p.sentTo);
    EXPECT_EQ(told.texts, p.told ? std::vector<std::string>{p.told} : std::vector<std::string>{});
    EXPECT_EQ(told.titles, p.told ? std::vector<std::string>{"Missing Information"} : std::vector<std::string>{});
  }
}

// The questions of OK as the user meets them: each one's title, buttons and default, the beep that
// comes before the two amount questions only, and "Don't Ask" kept in the batch or the company.
TEST_F(TradeEntryRules, TheQuestionsOfOkAreAskedAndRememberedAsTheUserExpects) {
  struct Heard : Script {
    std::vector<std::string> heard;   // "beep" and "title|buttons|default", in order
    int ask(const std::string& text, const std::string& title, const std::string& buttons, int def) override {
      heard.push_back(title + "|" + buttons + "|" + std::to_string(def));
      return Script::ask(text, title, buttons, def);
    }
    void tell(const std::string& text, const std::string& title) override {
      heard.push_back(title);
      Script::tell(text, title);
    }
    void beep() override { heard.push_back("beep"); }
  };
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.AskInvoiceNumber = 1;
  sys.MaxInvoiceAmount = dec("1000");
  sys.DefaultCheckingAccount = "1000";
  put("Systems", sys);
  APBatchRecord stored = batch(1, "B");
  stored.WarnPrepaid = 1;
  put("APBatch", stored);
  struct Case {
    const char* what;
    const char* number;
    uint8_t prePaid;
    const char* total;
    std::deque<int> answers;
    std::vector<std::string> heard;
    std::optional<std::string> back;
    uint8_t instantChecks = 0;
    uint8_t batchAsksAfter = 1, companyAsksAfter = 1;   // the stored "Don't Ask" flags after OK
  } cases[] = {
      {"prepaid, No by default", "A-1", 1, "10", {},
       {"Confirm Saving of Prepaid Invoice|&Yes|&No|&Don't Ask|2"}, ""},
      {"missing number: Yes goes to it", "", 0, "10", {1}, {"Missing Invoice Number|&Yes|&No|&Don't Ask|1"}, "?APIB:InvoiceNo"},
      {"a zero total: a beep first", "A-1", 0, "0", {1}, {"beep", "Save Zero Amount Invoice?|Cancel|&Continue|1"}, ""},
      {"at the maximum: a beep first", "A-1", 0, "1000", {1}, {"beep", "Amount Exceeds Maximum|Cancel|&Continue|1"}, ""},
      {"no lines: a refusal without a beep", "A-1", 0, "10", {}, {"No Line Items Entered"}, "?LineList"},
      // answered Yes (prepaid) or No (number): saved, and the question is asked again next time
      {"prepaid, Yes", "A-1", 1, "10", {1}, {"Confirm Saving of Prepaid Invoice|&Yes|&No|&Don't Ask|2"}, std::nullopt},
      {"missing number, No", "", 0, "10", {2}, {"Missing Invoice Number|&Yes|&No|&Don't Ask|1"}, std::nullopt},
      // an instant check printed: a reminder to post in place of the prepaid question, then saved
      {"an instant check printed", "A-1", 1, "10", {}, {"Remember to Post This Invoice!"}, std::nullopt, 1},
      // "Don't Ask" on both: stored, and the invoice goes on to be saved
      {"Don't Ask", "", 1, "10", {3, 3}, {"Confirm Saving of Prepaid Invoice|&Yes|&No|&Don't Ask|2",
                                          "Missing Invoice Number|&Yes|&No|&Don't Ask|1"}, std::nullopt, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Heard h;
    h.answers = c.answers;
    TradeEntry e;
    e.inv.VendorID = 9;
    e.inv.InvoiceNo = c.number;
    e.inv.PrePaid = c.prePaid;
    e.inv.CheckNo = "100";
    e.inv.CheckingAccount = "1000";
    e.inv.ApprovedAmount = dec(c.total);
    e.inv.InstantChecksPrinted = c.instantChecks;
    if (std::string(c.what).rfind("no lines", 0) != 0) e.lines.push_back(line(0, 0));
    APBatchRecord b = all<APBatchRecord>("APBatch").front();
    EXPECT_EQ(checkBeforeSave(h, e, b, false), c.back) << c.what;
    EXPECT_EQ(h.heard, c.heard) << c.what;
    EXPECT_EQ(b.WarnPrepaid, c.batchAsksAfter) << c.what << ": the batch the form holds";
    EXPECT_EQ(all<APBatchRecord>("APBatch").front().WarnPrepaid, c.batchAsksAfter) << c.what;
    EXPECT_EQ(all<SystemsRecord>("Systems").front().AskInvoiceNumber, c.companyAsksAfter) << c.what;
  }
  EXPECT_EQ(all<APBatchRecord>("APBatch").front().WarnPrepaid, 0) << "the batch asks no more";
  EXPECT_EQ(all<SystemsRecord>("Systems").front().AskInvoiceNumber, 0) << "the company asks no more";
  // the records a form holds, read before "Don't Ask", ask no more either (the subcontract form's
  // check button asks from its own)
  Heard h;
  SystemsRecord held = sys;
  EXPECT_TRUE(stopAskingInvoiceNumber(h, held));
  EXPECT_EQ(held.AskInvoiceNumber, 0);
  APBatchRecord heldBatch = stored;
  EXPECT_TRUE(stopPrepaidWarning(h, heldBatch));
  EXPECT_EQ(heldBatch.WarnPrepaid, 0);
  EXPECT_TRUE(h.heard.empty()) << "nothing to tell";
}

}  // namespace
