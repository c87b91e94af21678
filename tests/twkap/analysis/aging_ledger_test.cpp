// The aging against the ledger: invoices entered and posted through entry and posting; every aging
// format's totals, and the as-of listing's at the current period, equal what the payables accounts
// hold for them, to the cent; and a format limited by invoice date keeps exactly the invoices dated
// in its range.
#include "fixture.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/designed_aging.h"

namespace analysis_test {
namespace {

class AgingLedger : public AgingCompany {
 protected:
  // What the ledger's payables accounts hold (credits less debits) for these invoices' accounts.
  static Cents payablesBalance(const std::set<std::string>& accounts) {
    Cents c = 0;
    for (const GLTransRecord& g : all<GLTransRecord>("GLTrans")) {
      if (!accounts.count(rt::clip(g.Account.str()))) continue;
      const Cents a = cents(g.Amount.value());
      c += rt::clip(g.DebitCredit.str()) == "C" ? a : -a;
    }
    return c;
  }
  static std::set<std::string> payablesAccounts() {
    std::set<std::string> out;
    for (const APInvRecord& i : all<APInvRecord>("APInv")) {
      out.insert(rt::clip(i.APAccount.str()));
      if (!rt::clip(i.SPAccount.str()).empty()) out.insert(rt::clip(i.SPAccount.str()));
    }
    return out;
  }
};

TEST_F(AgingLedger, EveryFormatsTotalsEqualThePayablesAccounts) {
  posted({.vendor = 1, .approved = 123456, .due = -45});
  posted({.vendor = 2, .approved = 98765, .due = 10, .job = "J1"});
  posted({.vendor = 3, .approved = 5001, .due = -100});
  posted({.vendor = 1, .approved = 777, .due = -70});
  const Cents ledger = payablesBalance(payablesAccounts());
  ASSERT_NE(ledger, 0);
  APLimitsRecord f = format();
  const an::StandardReport standard = an::buildStandard(f, select(f), kToday);
  an::SelectionContext blocks;
  blocks.today = kToday;
  blocks.vendorBlocks = true;
  const an::StandardReport summary = an::buildStandard(f, an::selectAging(f, blocks), kToday, false);
  const auto& t = standard.totals;
  EXPECT_EQ(t.grossDue, ledger);
  EXPECT_EQ(t.open[0] + t.open[1] + t.open[2] + t.open[3] + t.open[4], ledger);
  EXPECT_EQ(summary.totals.grossDue, ledger);
  // the as-of listing at the current period
  APLimitsRecord asOf;
  an::primeAsOfFormat(asOf);
  asOf.RefFrom = rt::Decimal(99);
  an::AsOfTotals at;
  const an::OpenAsOf s = an::selectOpenAsOf(asOf, false);
  for (const auto& i : s.items) at.add(i, kToday);
  EXPECT_EQ(at.gross, ledger);
  EXPECT_EQ(s.items.size(), 4u);
}

TEST_F(AgingLedger, LimitedByInvoiceDate) {
  const int32_t dates[] = {kToday - 90, kToday - 40, kToday - 10, kToday};
  std::vector<uint32_t> ids;
  for (int32_t d : dates) {
    ids.push_back(posted({.vendor = 1, .approved = 1000, .date = d}));
  }
  struct Case {
    int32_t from, to;
    std::vector<size_t> kept;   // indexes into `dates`
  };
  for (const Case& c : {Case{kToday - 40, kToday - 10, {1, 2}}, Case{kToday - 90, kToday - 90, {0}},
                        Case{kToday - 9, kToday - 1, {}}, Case{kToday - 365, kToday, {0, 1, 2, 3}}}) {
    APLimitsRecord f = format();
    f.SelectedDates = 1;
    f.DateLimitType = "I";
    f.DateFrom = c.from;
    f.DateTo = c.to;
    std::vector<uint32_t> got, want;
    for (const auto& r : select(f).rows) got.push_back(r.invoiceId);
    for (size_t k : c.kept) want.push_back(ids[k]);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << c.from - kToday << ".." << c.to - kToday;
    const an::StandardReport rep = an::buildStandard(f, select(f), kToday);
    EXPECT_EQ(rep.totals.grossDue, Cents(1000) * Cents(want.size()));
  }
}

// The designed posted invoice analysis: its rows carry each open invoice's figures once (on the
// invoice's first line), so that they add up to the standard aging's totals per bucket and per
// vendor and to what the payables accounts hold; every offered name is bound to a field its file
// declares, and the vendor's tax id is not offered.
TEST_F(AgingLedger, TheDesignedReportsFiguresEqualTheStandardAgingAndTheLedger) {
  // two lines on the first invoice: still one set of figures for the invoice
  const uint32_t two = posted({.vendor = 1, .approved = 123456, .due = -45, .secondLine = 23456});
  posted({.vendor = 2, .approved = 98765, .due = 10, .job = "J1"});
  posted({.vendor = 3, .approved = 5001, .due = -100});
  posted({.vendor = 1, .approved = 777, .due = -70});
  posted({.vendor = 2, .approved = 5000, .status = "P", .due = -20});   // paid: not open, not aged
  posted({.vendor = 3, .approved = 20000, .due = 5, .retention = 2000, .discount = 300, .discountExpires = 10});
  const Cents ledger = payablesBalance(payablesAccounts());
  const an::AgingFormRows rows = an::agingFormRows(kToday);
  APLimitsRecord f = format();
  f.PayStatusPaid = 0;
  const an::StandardReport standard = an::buildStandard(f, select(f), kToday);
  an::AgingFigures summed;
  std::map<uint32_t, an::AgingFigures> byVendor;
  size_t firsts = 0, ofTwo = 0;
  an::AgingFormData data;
  for (const an::AgingFormRow& r : rows.rows) {
    an::AgingFigures one;
    for (int k = 0; k < 5; ++k) one.open[k] = r.figures.open[k];
    one.grossDue = r.figures.grossDue;
    one.retention = r.figures.retention;
    one.netDue = r.figures.netDue;
    one.discount = r.figures.discount;
    summed.grossDue += one.grossDue;
    for (int k = 0; k < 5; ++k) summed.open[k] += one.open[k];
    byVendor[r.vendorId].grossDue += one.grossDue;
    firsts += r.first;
    ofTwo += r.invoiceId == two;
    // the row as a form reads it
    data.load(r, rows);
    EXPECT_EQ(rt::Expression::parse("FirstLine", data.bindings()).evaluate().toInteger(), r.first ? 1 : 0);
    EXPECT_EQ(rt::clip(rt::Expression::parse("API:InvoiceNo", data.bindings()).evaluate().toText()),
              rt::clip(data.invoice.InvoiceNo.str()));
  }
  EXPECT_EQ(firsts, 5u) << "one first row per open invoice";
  EXPECT_EQ(ofTwo, 2u) << "one row per line";
  // the paid invoice, written straight into the file, is not on the ledger; the retention held is
  // owed on the retention payable account
  EXPECT_EQ(summed.grossDue - rows.totals.retention, ledger);
  EXPECT_EQ(summed.grossDue, standard.totals.grossDue);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(summed.open[k], standard.totals.open[k]) << "bucket " << k;
  EXPECT_EQ(rows.totals.grossDue, standard.totals.grossDue);
  for (const auto& section : standard.sections)
    for (const auto& v : section.vendors) {
      EXPECT_EQ(byVendor[v.vendorId].grossDue, v.group.grossDue) << "vendor " << v.vendorId;
      const an::AgingFigures& mine = rows.vendors.at(v.vendorId);
      EXPECT_EQ(mine.grossDue, v.group.grossDue) << "vendor " << v.vendorId;
      EXPECT_EQ(mine.retention, v.group.totalRetainage) << "vendor " << v.vendorId;
      EXPECT_EQ(mine.discount, v.group.totalDiscount) << "vendor " << v.vendorId;
      EXPECT_EQ(mine.netDue, v.group.netDue) << "vendor " << v.vendorId;
    }
  EXPECT_EQ(rows.totals.retention, 2000);
  EXPECT_EQ(rows.totals.discount, 300);
  EXPECT_EQ(rows.totals.netDue, standard.totals.netDue);
  // the fields offered
  std::set<std::string> names;
  for (const auto& field : an::agingFormFields()) names.insert(field.name);
  EXPECT_EQ(an::agingFormFields().front().name, "APV:VendorID");
  EXPECT_EQ(an::agingFormFields().front().picture, "@n6_");
  for (const char* offered : {"APV:Aging120", "API:Terms", "APD:UnitName", "JCC:Description", "CompanyName", "ReportOver90"})
    EXPECT_TRUE(names.count(offered)) << offered;
  EXPECT_FALSE(names.count("APV:FederalID"));
  struct Case {
    const char* name;
    const char* caption;
  } captions[] = {{"APV:VendorName", "Vendor Name"}, {"APV:DBAName", "DBAN ame"},   {"APV:WCompFile", "WC omp File"},
                  {"APV:Aging30", "Aging 30"},       {"API:PrePaid", "Type"},       {"APD:ItemID", "Item ID Number"},
                  {"JCC:ChangeOrders", "Change Order Total"}, {"APV:UD7", "User Defined Field 7"}};
  for (const auto& c : captions) EXPECT_EQ(an::agingFormCaption(c.name), c.caption) << c.name;
  // each name prints through its own picture: amounts with their cents, dates as dates, numbers whole
  std::map<std::string, std::string> pictureOf;
  for (const auto& field : an::agingFormFields()) pictureOf[field.name] = field.picture;
  struct Shown {
    const char* name;
    const char* picture;
  } pictures[] = {{"API:InvoiceID", "@n_6"},         {"API:VendorID", "@n_5"},        {"API:InvoiceNo", "@s30"},
                  {"API:InvoiceDate", "@d17"},       {"API:DueDate", "@d17"},         {"API:Retention", "@n-21.2"},
                  {"API:Discount", "@n-21.2"},       {"API:Payments", "@n-21.2"},     {"API:ApprovedAmount", "@n-21.2"},
                  {"API:Tax", "@n14.2"},             {"API:CheckNo", "@s15"},         {"API:JobID", "@s10"},
                  {"API:Description", "@s50"},       {"APV:VendorName", "@s50"},      {"APV:Phone", "@s20"},
                  {"APV:WCompExpire", "@d1"},        {"APV:LiabCoverage", "@n-21.2"}, {"APV:RetentionRate", "@n6.2"},
                  {"APD:Amount", "@n-21.2"},         {"APD:TotalAmount", "@n-21.2"},  {"APD:DetailID", "@n13"},
                  {"APD:InvoiceID", "@n10"},         {"APD:Quantity", "@n-20.4"},     {"APD:UnitCost", "@n10.3"},
                  {"APD:Description", "@s100"},      {"JCC:CostToDate", "@n-14.2"},   {"JCC:CurrentBudget", "@n14.2"},
                  {"JCC:Description", "@s100"},      {"CompanyName", "@s50"},         {"AsOfDate", "@d1"},
                  {"FirstLine", "@n1"},              {"InvoiceGrossDue", "@n-15.2"},  {"ReportNetDue", "@n-15.2"}};
  for (const auto& p : pictures) EXPECT_EQ(pictureOf[p.name], p.picture) << p.name;
}

// Each name of the designed form reads its own figure or field: an invoice's nine figures on its
// first row (zero on its others), its vendor's nine and the report's nine on every row, each under
// its own name; the row's own vendor, invoice and line; the budget line of the line's job and code
// of the line's cost type, or the code's first when the code has no line of that type; the run's day.
TEST_F(AgingLedger, EachNameOfTheDesignedFormReadsItsOwnFigureAndRecord) {
  // the job's budget lines: another code first on the key, then the code's lines of no type (the
  // company's own, named here), labour and material
  {
    db::Buffer<twkap::JCCostRecord> b("JCCost");
    db::Access<twkap::JCCostRecord> a(b);
    b.RecordID = "J1-100M";
    ASSERT_EQ(a.TryFetch(twkap::JCCostRecord::KeyRecordID), db::Level::Benign);
    ASSERT_EQ(rt::clip(b.CostType.str()), "");
    b.Description = "General";
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  for (const auto& [code, type, description] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"050L", "L", "Survey"}, {"100M", "L", "Labour"}, {"100M", "M", "Material"}}) {
    twkap::JCCostRecord c;
    c.RecordID = "J1-" + code + "-" + type;
    c.JobID = "J1";
    c.EntryMask = c.CostCode = code;
    c.CostType = type;
    c.Description = description;
    put("JCCost", c);
  }
  posted({.vendor = 1, .approved = 123456, .due = -45, .secondLine = 23456});
  const uint32_t untyped = posted({.vendor = 2, .approved = 98765, .due = -75, .job = "J1"});
  // a line of each cost type: one the code has a budget line of, one it has none of
  std::map<std::string, uint32_t> typed;
  for (const char* type : {"M", "X"}) {
    APDetBRecord l = line(4000, "J1");
    l.CostCode = "100M";
    l.CostCategory = type;
    twkap::invoices::TradeEntry e = entryOf(2, {l});
    e.inv.DueDate = kToday - 10;
    typed[type] = postNumbered(e, "A-", std::string("TYPED-") + type);
  }
  posted({.vendor = 3, .approved = 20000, .due = -100, .retention = 2000, .discount = 300, .discountExpires = 10});
  posted({.vendor = 3, .approved = 5001, .due = 5});
  // an invoice of two jobs: its second line reads the budget of its own job, not the first line's
  const uint32_t twoJobs = posted({.vendor = 1, .approved = 5000, .due = -20, .job = "J1", .secondLine = 2000, .secondJob = "J2"});
  {
    db::Buffer<twkap::JCCostRecord> b("JCCost");
    db::Access<twkap::JCCostRecord> a(b);
    b.RecordID = "J2-100M";
    ASSERT_EQ(a.TryFetch(twkap::JCCostRecord::KeyRecordID), db::Level::Benign);
    b.Description = "Second job";
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  const an::AgingFormRows rows = an::agingFormRows(kToday);
  struct Company {
    std::string was = CompanyName.str();
    Company() { CompanyName = "Harbor Lane Contractors"; }
    ~Company() { CompanyName = was; }
  } company;
  an::AgingFormData data;
  auto value = [&](const std::string& name) { return rt::Expression::parse(name, data.bindings()).evaluate(); };
  auto figures = [&](const std::string& level) {
    an::AgingFigures f;
    for (int k = 0; k < 5; ++k) f.open[k] = cents(value(level + an::kAgingFigureNames[k]).toDecimal());
    f.grossDue = cents(value(level + "GrossDue").toDecimal());
    f.retention = cents(value(level + "Retention").toDecimal());
    f.netDue = cents(value(level + "NetDue").toDecimal());
    f.discount = cents(value(level + "Discount").toDecimal());
    return f;
  };
  const an::AgingFigures& t = rows.totals;
  ASSERT_EQ((std::set<Cents>{t.open[0], t.open[1], t.open[2], t.open[3], t.open[4], t.grossDue, t.retention, t.netDue,
                             t.discount}).size(), 9u)
      << "the report's nine figures differ, so one under another's name shows";
  std::map<uint32_t, std::string> budgetLine;
  for (const an::AgingFormRow& r : rows.rows) {
    SCOPED_TRACE("invoice " + std::to_string(r.invoiceId) + " line " + std::to_string(r.detailId));
    data.load(r, rows);
    EXPECT_EQ(figures("Invoice"), r.first ? r.figures : an::AgingFigures{});
    EXPECT_EQ(figures("Vendor"), rows.vendors.at(r.vendorId));
    EXPECT_EQ(figures("Report"), rows.totals);
    EXPECT_EQ(value("APV:VendorID").toInteger(), r.vendorId);
    EXPECT_EQ(rt::clip(value("APV:VendorName").toText()), "Vendor " + std::to_string(r.vendorId));
    EXPECT_EQ(value("API:InvoiceID").toInteger(), r.invoiceId);
    EXPECT_EQ(value("API:VendorID").toInteger(), r.vendorId);
    EXPECT_EQ(value("APD:DetailID").toInteger(), r.detailId);
    EXPECT_EQ(value("APD:InvoiceID").toInteger(), r.invoiceId);
    EXPECT_EQ(value("AsOfDate").toInteger(), kToday);
    EXPECT_EQ(rt::clip(value("CompanyName").toText()), "Harbor Lane Contractors");
    EXPECT_EQ(value("FirstLine").toInteger(), r.first ? 1 : 0);
    budgetLine[r.invoiceId] += rt::clip(value("JCC:Description").toText());
  }
  EXPECT_EQ(budgetLine[untyped], "General");
  EXPECT_EQ(budgetLine[typed["M"]], "Material");
  EXPECT_EQ(budgetLine[typed["X"]], "General");
  EXPECT_EQ(budgetLine[twoJobs], "GeneralSecond job");
  size_t withBudget = 0;
  for (const auto& [id, text] : budgetLine) withBudget += !text.empty();
  EXPECT_EQ(withBudget, 4u) << "only the job's lines read a budget line";
}

}  // namespace
}  // namespace analysis_test
