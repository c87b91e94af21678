// The purchase order listing: what each saved format lists agrees with the PO file read in SQL, the
// formats' locks hold in the code that writes, and the report runs through the report frame.
#include "fixture.h"

#include <fstream>
#include <sstream>

#include "command.h"
#include "rt/picture.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

#include "../../cycle/windows/sql_check.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "offscreen.h"

namespace po_print_test {
namespace {

using Listing = PrintCompany;


// The company's POs in several states, every one made through the PO rules: job and non-job lines,
// text lines, tax, a PO of another vendor and job, one partly billed and one closed.
struct Orders {
  // These are the ids that order() returned. lineless is a PO without lines, kept so that the
  // tests can show that such a PO is never listed.
  uint32_t plain, taxed, otherVendor, otherJob, billed, closed, lineless;
};

Orders makeOrders(PrintCompany& c) {
  Orders o{};
  o.plain = c.order(7, {PrintCompany::line("2", 10.0), PrintCompany::textLine("Deliver to the north gate")});
  // Quantities come first and prices second, so the second line is 4 at 2.25, or 9.00, on cost
  // code 020200. Only one of the two lines lies in that code, which lets the tests tell whole POs
  // from lines within limits.
  o.taxed = c.order(7, {PrintCompany::line("3", 12.5), Company::jobLine("1001", "020200M", "4", 2.25)}, 6.0);
  o.otherVendor = c.order(8, {PrintCompany::line("1", 99.99)}, 5.0);
  {
    // The line's job and the header's default job are set apart from each other: whole-PO job
    // limits look at DefaultJob, line limits at the line's JobID. Giving both 1002 makes this PO
    // turn up under either kind of limit.
    PODetailRecord l = Company::jobLine("1002", "020200M", "5", 20.0);
    o.otherJob = c.order(8, {l});
    POMasterRecord h = PrintCompany::stored(o.otherJob);
    // savePO takes the header together with its lines, so the stored lines are read first and
    // handed back unchanged along with the new default job.
    auto lines = po::linesOf(o.otherJob);
    h.DefaultJob = "1002";
    EXPECT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  o.billed = c.order(7, {PrintCompany::line("10", 3.0), PrintCompany::line("2", 7.0)}, 8.0);
  {
    // The first line, 10 at 3.00, is invoiced in full for 30.00. The second, 2 at 7.00, stays
    // open, so the PO still owes 14.00 plus its tax. Only the changed line goes to changeLines.
    auto lines = po::linesOf(o.billed);
    lines[0].QtyInvoiced = dec("10");
    lines[0].AmountInvoiced = dec("30.00");
    EXPECT_TRUE(po::changeLines(o.billed, {lines[0]}));
  }
  o.closed = c.order(8, {PrintCompany::line("1", 40.0)}, 7.0);
  // A fully reconciled PO has Reconciled at 2, the value for which the SQL below counts an open
  // amount of 0, whatever its lines say.
  EXPECT_TRUE(po::markFullyReconciled(o.closed));
  o.lineless = c.order(7, {});
  return o;
}

// The grand totals of the POs a predicate on POMaster (m) and PODetail (d) lets through, worked out
// in SQL on the company's tables: the original amounts, and the open amounts (the listed lines'
// totals less what was invoiced, plus the whole tax; 0 for a closed PO, never below 0).
struct Totals {
  // Both amounts are whole cents, the unit of the listing's grand totals, so they can be compared
  // exactly without rounding.
  long long original = 0, open = 0;
  bool operator==(const Totals&) const = default;
};
// Lets a failed EXPECT_EQ show both pairs of totals as original/open instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Totals& t) { return os << t.original << "/" << t.open; }

Totals sqlTotals(cycle_test::Sql& q, const std::string& poTest, const std::string& lineTest) {
  // For the billed PO with all lines let through this gives 30.00 + 14.00 - 30.00 = 14.00, before
  // tax. The subquery is tied to the outer row by POID, so it has to be used inside a query on
  // POMaster m.
  const std::string sub = "(SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\") FROM \"PODetail\" d WHERE d.\"POID\" = m.\"POID\" AND " +
                          lineTest + ")";
  // A PO counts only if at least one of its lines passes the line test. Without this a PO with no
  // lines would still add its POAmount to the original total, although the listing leaves it out.
  const std::string listed = "EXISTS (SELECT 1 FROM \"PODetail\" d WHERE d.\"POID\" = m.\"POID\" AND " + lineTest + ")";
  const std::string where = " FROM \"POMaster\" m WHERE " + poTest + " AND " + listed;
  Totals t;
  // The original total takes the PO's whole POAmount even if the line test lets through just some
  // of its lines. The open total below narrows to the passing lines but still adds the whole tax.
  t.original = q.number("SELECT SUM(m.\"POAmount\")" + where);
  // The order of the branches matters: a closed PO gives 0 before its lines are looked at, then a
  // negative sum is raised to 0. A PO of 10.00 invoiced for 25.00 therefore adds 0 and does not
  // lower the total by 15.00.
  t.open = q.number("SELECT SUM(CASE WHEN m.\"Reconciled\" = 2 THEN 0 WHEN " + sub + " + m.\"TaxAmount\" < 0 THEN 0 ELSE " + sub +
                    " + m.\"TaxAmount\" END)" + where);
  return t;
}

TEST_F(Listing, EachFormatsTotalsEqualThePOFilesForItsSelection) {
  const Orders o = makeOrders(*this);
  // The connection is opened here but queried only in the loop at the end, so the two extra POs
  // made below are part of both sides of the comparison.
  cycle_test::Sql q(path());
  // a PO whose lines all pass: none of its lines is outside the cost-code range and so on
  const std::string all = "1 = 1";
  // A case states one selection twice: set puts it into the format and its picked lists, while
  // poTest (on m) and lineTest (on d) say the same in SQL. Change one side and the other has to
  // follow.
  struct Case {
    const char* name;
    std::function<void(POLimitsRecord&, pp::ListingLists&)> set;
    std::string poTest, lineTest;
  };
  // a PO with an equipment line, for the equipment range
  PODetailRecord tool = PrintCompany::line("2", 15.0);
  // A job line is turned into an equipment line by changing its type and blanking the job and cost
  // code. The second line of this PO has no equipment, so an equipment limit must list one line
  // and drop the other.
  tool.DetailType = "Equipment";
  tool.JobID = "";
  tool.CostCode = "";
  tool.EquipmentID = "EQ5";
  order(7, {tool, PrintCompany::line("1", 4.0)});
  // a PO without a default job, for the job rules
  {
    const uint32_t plain = order(8, {PrintCompany::line("3", 6.0)});
    POMasterRecord h = PrintCompany::stored(plain);
    auto lines = po::linesOf(plain);
    h.DefaultJob = "";
    // and its dates apart: delivery after in 5 days, by 10, deadline in 15, approved 5 days ago
    h.DeliverAfterDate = rt::today() + 5;
    // With the window of tomorrow to 12 days ahead used below, the dates at 5 and 10 days fall
    // inside and those at 15 days ahead and 5 days back fall outside. A format that looked at the
    // wrong date column would therefore gain or lose this PO.
    h.DeliveryDate = rt::today() + 10;
    h.DeadlineDate = rt::today() + 15;
    h.ApprovedDate = rt::today() - 5;
    EXPECT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  const std::string noJob = "TRIM(COALESCE(m.\"DefaultJob\", '')) = ''";
  const std::string today = std::to_string(rt::today());
  // Being static, this lambda can be called from the case lambdas that capture nothing; as a plain
  // local object it would need a capture in them.
  static const auto nextDays = [](POLimitsRecord& f, const char* type) {
    f.SelectedDates = 1;
    f.DateLimitType = type;
    f.DateFrom = rt::today() + 1;
    f.DateTo = rt::today() + 12;
  };
  // The SQL twin of nextDays: BETWEEN takes both ends, and the offsets 1 and 12 have to stay equal
  // to those set in the format, or the date cases would compare different windows.
  const auto within = [](const char* column) {
    return "m.\"" + std::string(column) + "\" BETWEEN " + std::to_string(rt::today() + 1) + " AND " + std::to_string(rt::today() + 12);
  };
  // Without the lines-within-limits option a PO is listed whole or not at all, so the test asks
  // that no line lies outside the code. Stored codes carry a letter after the six characters, as
  // in 020200M, hence the comparison of the first six only.
  const std::string whole010 =
      "NOT EXISTS (SELECT 1 FROM \"PODetail\" x WHERE x.\"POID\" = m.\"POID\" AND SUBSTR(x.\"CostCode\", 1, 6) <> '010100')";
  const Case cases[] = {
      {"every PO", [](POLimitsRecord&, pp::ListingLists&) {}, all, all},
      {"one vendor by range",
       [](POLimitsRecord& f, pp::ListingLists&) {
         // The Selected fields share one scheme for vendors, jobs, cost codes and PO numbers: 1
         // applies the From and To range, 2 applies the picked list in ListingLists.
         f.SelectedVendors = 1;
         f.VendorFrom = f.VendorTo = 7;
       },
       "m.\"VendorID\" = 7", all},
      {"vendors from 8 on (open upper bound)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SelectedVendors = 1;
         // VendorTo is left unset, which must read as no upper bound. Taken literally, 8 to 0
         // would be an empty range and list nothing.
         f.VendorFrom = 8;
       },
       "m.\"VendorID\" >= 8", all},
      {"unreconciled only",
       [](POLimitsRecord& f, pp::ListingLists&) { f.PartiallyReconciled = f.FullyReconciled = 0; }, "m.\"Reconciled\" = 0", all},
      {"partly and fully reconciled",
       [](POLimitsRecord& f, pp::ListingLists&) { f.Unreconciled = 0; }, "m.\"Reconciled\" IN (1, 2)", all},
      {"a picked job, whole POs",
       [](POLimitsRecord& f, pp::ListingLists& l) {
         // Picked jobs are matched against the PO's default job here, so only the PO whose header
         // was moved to 1002 qualifies, and it is listed with all its lines.
         f.SelectedJobs = 2;
         l.jobs = {"1002"};
       },
       "m.\"DefaultJob\" = '1002'", all},
      {"a cost-code range, lines within limits",
       [](POLimitsRecord& f, pp::ListingLists&) {
         // "L" in SortDetail limits line by line: a PO appears as soon as one line passes, and
         // only the passing lines count. The PO with 3 at 12.50 and 4 at 2.25 then shows just the
         // second.
         f.SortDetail = "L";
         f.SelectedCostCodes = 1;
         f.CostCodeFrom = f.CostCodeTo = "020200";
       },
       all, "SUBSTR(d.\"CostCode\", 1, 6) = '020200'"},
      {"a cost-code range, whole POs (a text line rejects its PO)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         // SortDetail is left as primed, so one line outside the code rejects the PO. The PO with
         // a line of 010100 and a text line drops out, since the text line has no cost code, while
         // a PO with a single 010100 line stays.
         f.SelectedCostCodes = 1;
         f.CostCodeFrom = f.CostCodeTo = "010100";
       },
       whole010, all},
      {"an equipment range ending at a line's equipment, lines within limits",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SortDetail = "L";
         f.SelectedEquipment = 1;
         f.EQFrom = "EQ1";
         // The upper end equals the equipment of the only equipment line, so the case fails if the
         // end is left out. Because EQ5 is the sole equipment in the data, the SQL can test for
         // equality in place of the range. Lines without equipment do not pass.
         f.EQTo = "EQ5";
       },
       all, "TRIM(d.\"EquipmentID\") = 'EQ5'"},
      {"jobs 1001 to 1001, whole POs (a PO without a job passes)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         // Unlike equipment, a job range lets a blank job through: a PO without a default job is
         // listed beside those of job 1001, which is why the SQL has the extra noJob branch.
         f.SelectedJobs = 1;
         f.JobFrom = "1001";
         f.JobTo = "1001";
       },
       "(" + noJob + " OR m.\"DefaultJob\" = '1001')", all},
      {"jobs from 1002 on (open upper bound)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SelectedJobs = 1;
         f.JobFrom = "1002";
       },
       "(" + noJob + " OR m.\"DefaultJob\" >= '1002')", all},
      {"jobs 1001 to 1001, job POs only (read by job)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SelectedJobs = 1;
         f.JobFrom = "1001";
         f.JobTo = "1001";
         // Asking for job POs only takes away the pass a blank job gets from the range, so the
         // expected test shrinks to plain equality with 1001.
         f.SelectedRef = 1;
       },
       "m.\"DefaultJob\" = '1001'", all},
      {"a picked vendor",
       [](POLimitsRecord& f, pp::ListingLists& l) {
         f.SelectedVendors = 2;
         l.vendors = {8};
       },
       "m.\"VendorID\" = 8", all},
      {"job POs only", [](POLimitsRecord& f, pp::ListingLists&) { f.SelectedRef = 1; }, "NOT " + noJob, all},
      {"non-job POs only", [](POLimitsRecord& f, pp::ListingLists&) { f.SelectedRef = 2; }, noJob, all},
      {"issued from today (open upper bound)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SelectedDates = 1;
         f.DateLimitType = "I";
         // DateTo stays at zero and must mean no upper bound, so a PO issued today is listed.
         f.DateFrom = rt::today();
       },
       "m.\"IssueDate\" >= " + today, all},
      {"issued through yesterday",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SelectedDates = 1;
         f.DateLimitType = "I";
         // The SQL tests only that the issue date lies before today. The two agree as long as no
         // PO of the test was issued more than 30 days ago.
         f.DateFrom = rt::today() - 30;
         f.DateTo = rt::today() - 1;
       },
       "m.\"IssueDate\" < " + today, all},
      // each date type limits its own date: a window from tomorrow for 12 days
      {"delivery-after dates", [](POLimitsRecord& f, pp::ListingLists&) { nextDays(f, "A"); }, within("DeliverAfterDate"), all},
      {"delivery dates", [](POLimitsRecord& f, pp::ListingLists&) { nextDays(f, "E"); }, within("DeliveryDate"), all},
      {"deadline dates", [](POLimitsRecord& f, pp::ListingLists&) { nextDays(f, "D"); }, within("DeadlineDate"), all},
      {"approval dates", [](POLimitsRecord& f, pp::ListingLists&) { nextDays(f, "P"); }, within("ApprovedDate"), all},
      {"issue dates", [](POLimitsRecord& f, pp::ListingLists&) { nextDays(f, "I"); }, within("IssueDate"), all},
      {"delivery dates of one day, both ends taken",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SelectedDates = 1;
         f.DateLimitType = "E";
         // From and To on the same day must still find a PO delivered that day; a range leaving
         // out either end would be empty.
         f.DateFrom = f.DateTo = rt::today() + 10;
       },
       "m.\"DeliveryDate\" = " + std::to_string(rt::today() + 10), all},
      {"dates selected without a date type limit nothing",
       [](POLimitsRecord& f, pp::ListingLists&) {
         nextDays(f, "I");
         // SelectedDates stays 1 and the window stays filled in, so this shows that the blank date
         // type alone switches the limit off.
         f.DateLimitType = "";
       },
       all, all},
      {"cost codes from 020200 on (open upper bound), lines within limits",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SortDetail = "L";
         f.SelectedCostCodes = 1;
         // Comparing whole stored codes works for a lower bound: 020200M is longer than 020200 and
         // sorts after it, while blank codes and 010100L sort before it.
         f.CostCodeFrom = "020200";
       },
       all, "d.\"CostCode\" >= '020200'"},
      {"an equipment range ending before a line's equipment, lines within limits",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SortDetail = "L";
         f.SelectedEquipment = 1;
         f.EQFrom = "EQ1";
         // EQ5 lies just past EQ4, so no line passes and no PO is listed. The listing's totals
         // must come out as the SQL's do over an empty set of rows.
         f.EQTo = "EQ4";
       },
       all, "1 = 0"},
      {"equipment from EQ5 on (open upper bound), lines within limits",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SortDetail = "L";
         f.SelectedEquipment = 1;
         f.EQFrom = "EQ5";
       },
       all, "TRIM(d.\"EquipmentID\") = 'EQ5'"},
      {"a picked vendor, a range kept from before limits nothing",
       [](POLimitsRecord& f, pp::ListingLists& l) {
         f.SelectedVendors = 2;
         // The kept range contradicts the pick: if its upper end of 7 were still applied, vendor 8
         // would be lost and the listing empty. The next case turns the two round, so that a
         // leftover lower end of 8 would lose vendor 7.
         f.VendorFrom = f.VendorTo = 7;
         l.vendors = {8};
       },
       "m.\"VendorID\" = 8", all},
      {"a picked vendor below a range kept from before",
       [](POLimitsRecord& f, pp::ListingLists& l) {
         f.SelectedVendors = 2;
         f.VendorFrom = f.VendorTo = 8;
         l.vendors = {7};
       },
       "m.\"VendorID\" = 7", all},
      {"jobs 1002 to 1002, lines within limits (a line without a job passes)",
       [](POLimitsRecord& f, pp::ListingLists&) {
         f.SortDetail = "L";
         f.SelectedJobs = 1;
         // The rule that a blank job passes holds for lines as well. Text and equipment lines of
         // other POs are therefore listed, together with those of job 1002.
         f.JobFrom = f.JobTo = "1002";
       },
       all, "(TRIM(COALESCE(d.\"JobID\", '')) = '' OR d.\"JobID\" = '1002')"},
      {"a picked cost code, lines within limits",
       [](POLimitsRecord& f, pp::ListingLists& l) {
         f.SortDetail = "L";
         f.SelectedCostCodes = 2;
         l.costCodes = {"020200"};
       },
       all, "SUBSTR(d.\"CostCode\", 1, 6) = '020200'"},
      {"picked POs",
       [&](POLimitsRecord& f, pp::ListingLists& l) {
         f.SelectedPONumbers = 2;
         // Picked POs are held by internal id, not by PO number. One open and one closed PO are
         // taken, so the closed one adds to the original total and nothing to the open one.
         l.pos = {o.taxed, o.closed};
       },
       "m.\"POID\" IN (" + std::to_string(o.taxed) + ", " + std::to_string(o.closed) + ")", all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Format and lists are built anew for each case and primed before set runs, so no limit
    // carries over from the case before and a case names only what differs from a new format.
    POLimitsRecord f;
    pp::primeListingFormat(f);
    pp::ListingLists lists;
    c.set(f, lists);
    const pp::Listing got = pp::selectListing(f, lists);
    EXPECT_EQ((Totals{got.grandOriginal, got.grandOpen}), sqlTotals(q, c.poTest, c.lineTest));
    for (const auto& p : got.pos) EXPECT_NE(p.poid, o.lineless) << "a PO without a listed line prints nothing";
  }
}

TEST_F(Listing, OpenAmountsFollowReconciliationAndTheTaxOfTheWholePO) {
  const Orders o = makeOrders(*this);
  POLimitsRecord f;
  pp::primeListingFormat(f);
  f.SortDetail = "L";
  f.SelectedCostCodes = 1;
  f.CostCodeFrom = f.CostCodeTo = "020200";
  pp::Listing got = pp::selectListing(f, {});
  // This points into got.pos, so it is good only until got is assigned again further down; the
  // checks on it have to come before that. The search by id is needed because another PO also has
  // a line of code 020200.
  const pp::ListedPO* taxed = nullptr;
  for (const auto& p : got.pos)
    if (p.poid == o.taxed) taxed = &p;
  ASSERT_NE(taxed, nullptr);
  EXPECT_EQ(taxed->subTotal, 900) << "only the 020200 line: 4 at 2.25";
  EXPECT_EQ(taxed->poAmount, 900 + taxed->taxAmount) << "the PO's whole tax although one line is listed";
  EXPECT_GT(taxed->taxAmount, 0);

  // The assignment inside the call clears the record first. Priming alone is not relied on to
  // remove the cost-code limit and the "L" set above.
  pp::primeListingFormat(f = POLimitsRecord());
  got = pp::selectListing(f, {});
  for (const auto& p : got.pos) {
    if (p.poid == o.closed) {
      EXPECT_EQ(p.poAmount, 0) << "a closed PO owes nothing";
    }
    if (p.poid == o.billed) {
      // The lines come to 30.00 + 14.00, less 30.00 invoiced, which leaves 14.00 or 1400 cents.
      EXPECT_EQ(p.subTotal, 1400) << "30.00 of the first line was invoiced";
      EXPECT_GT(p.taxAmount, 0);
      EXPECT_EQ(p.poAmount, 1400 + p.taxAmount) << "a partly invoiced PO still owes its open lines and its tax";
    }
  }
  for (const auto& l : got.lines) {
    if (l.poRef == o.billed && l.sequenceNo == 1) {
      EXPECT_EQ(l.received, dec("10")) << "what was invoiced counts as received";
    }
  }
  // the billed line's reconciliation rows: none by pack slip, the line reconciled by invoice amount
  ASSERT_FALSE(got.pos.empty());
  // a PO invoiced beyond its lines owes nothing, but where the format colours the open amounts its
  // negative open amount shows
  const uint32_t over = order(7, {PrintCompany::line("1", 10.0)});
  auto lines = po::linesOf(over);
  lines[0].QtyInvoiced = dec("1");
  // Invoiced 25.00 on a line of 10.00 leaves -15.00. There is no tax on this PO, so the open
  // amount is exactly -1500 cents when shown and 0 when held at zero.
  lines[0].AmountInvoiced = dec("25.00");
  ASSERT_TRUE(po::changeLines(over, {lines[0]}));
  for (const uint8_t colour : {0, 1}) {
    SCOPED_TRACE(colour ? "colour coded" : "plain");
    pp::primeListingFormat(f = POLimitsRecord());
    f.ColorCoding = colour;
    got = pp::selectListing(f, {});
    const auto it = std::find_if(got.pos.begin(), got.pos.end(), [&](const pp::ListedPO& p) { return p.poid == over; });
    ASSERT_NE(it, got.pos.end());
    EXPECT_EQ(it->poAmount, colour ? -1500 : 0);
  }
  // a partly reconciled PO owes its lines' open part and its whole tax
  const uint32_t part = order(7, {PrintCompany::line("10", 3.0), PrintCompany::line("2", 7.0)}, 8.0);
  lines = po::linesOf(part);
  lines[0].QtyInvoiced = dec("4");
  lines[0].AmountInvoiced = dec("12.00");
  // Unlike the billed PO above, this line carries its own reconciliation state. The assertion
  // after the change makes sure the header has followed to partly reconciled, since otherwise the
  // amounts below would test another case.
  lines[0].Reconciliation = 1;
  ASSERT_TRUE(po::changeLines(part, {lines[0]}));
  ASSERT_EQ(PrintCompany::stored(part).Reconciled, 1);
  pp::primeListingFormat(f = POLimitsRecord());
  got = pp::selectListing(f, {});
  const auto partly = std::find_if(got.pos.begin(), got.pos.end(), [&](const pp::ListedPO& p) { return p.poid == part; });
  ASSERT_NE(partly, got.pos.end());
  EXPECT_GT(partly->taxAmount, 0);
  // The first line is 30.00 less 12.00, the second an untouched 14.00: 18.00 + 14.00 = 32.00, or
  // 3200 cents, before tax.
  EXPECT_EQ(partly->poAmount, 3200 + partly->taxAmount) << "18.00 and 14.00 still open";
  // a Canadian company's PO owes its GST and its PST beside its lines
  twk_test::setCompanyModes(true);
  const uint32_t canadian = order(7, {PrintCompany::line("4", 250.0)}, 0, "0", true, "ON");
  const POMasterRecord ch = stored(canadian);
  // For a Canadian company the PO's two taxes are read from DiscountAmount and OtherCharges,
  // whatever the names suggest. Both must be above zero here, or a listing that added only one of
  // them could still pass.
  ASSERT_GT(rt::Decimal(ch.DiscountAmount), rt::Decimal());
  ASSERT_GT(rt::Decimal(ch.OtherCharges), rt::Decimal());
  pp::primeListingFormat(f = POLimitsRecord());
  got = pp::selectListing(f, {});
  const auto it = std::find_if(got.pos.begin(), got.pos.end(), [&](const pp::ListedPO& p) { return p.poid == canadian; });
  ASSERT_NE(it, got.pos.end());
  EXPECT_EQ(it->taxAmount, twkap::cents(rt::Decimal(ch.DiscountAmount) + rt::Decimal(ch.OtherCharges)));
  // 4 at 250.00 is 1000.00, or 100000 cents, with both taxes on top.
  EXPECT_EQ(it->poAmount, 100000 + it->taxAmount);
  twk_test::setCompanyModes(false);
}

// Each PO's row carries the ship-to block only where the PO names a ship-to, and its default job's
// texts only where job cost is kept.
TEST_F(Listing, EachPORowCarriesItsShipToAndItsJob) {
  const uint32_t shipped = order(7, {line("1", 5.0)}), plain = order(8, {line("1", 6.0)});
  {
    POMasterRecord h = stored(shipped);
    auto lines = po::linesOf(shipped);
    h.ShipToName = "North Yard";
    h.ShipToAddress1 = "12 Gate Rd";
    // The blank second address line must leave no gap: the city line moves up and is expected
    // directly below 12 Gate Rd.
    h.ShipToAddress2 = "";
    h.ShipToCity = "Dover";
    h.ShipToState = "DE";
    h.ShipToZip = "19901";
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  {
    POMasterRecord h = stored(plain);
    auto lines = po::linesOf(plain);
    // The address is filled in while the name is blank, so the empty block expected below can only
    // come from the missing name. The blank default job covers the case of empty job texts too.
    h.ShipToName = "";
    h.ShipToAddress1 = "7 Side St";
    h.DefaultJob = "";
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  const struct {
    const char* name;
    uint32_t poid;
    uint8_t generic;
    std::string shipTo, shipToName, shipToLine1, shipToLine2, job1, job2, job3;
  } cases[] = {
      {"a named ship-to and a job on file", shipped, 0, "Ship To:", "North Yard", "12 Gate Rd", "Dover, DE  19901",
       "Default Job: 1001", "Job 1001", "(1001) Job 1001"},
      {"an address without a ship-to name, no job", plain, 0, "", "", "", "", "", "", ""},
      {"without job cost the job is printed nowhere", shipped, 1, "Ship To:", "North Yard", "12 Gate Rd",
       "Dover, DE  19901", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // GENERIC is a global switch, so it is set just for the selection and put back before the
    // assertions. An ASSERT that fails returns from the test at once and would otherwise leave it
    // set.
    GENERIC = c.generic;
    POLimitsRecord f;
    pp::primeListingFormat(f);
    const pp::Listing got = pp::selectListing(f, {});
    GENERIC = 0;
    const auto it = std::find_if(got.pos.begin(), got.pos.end(), [&](const pp::ListedPO& p) { return p.poid == c.poid; });
    ASSERT_NE(it, got.pos.end());
    EXPECT_EQ(it->shipToString, c.shipTo);
    EXPECT_EQ(it->shipToName, c.shipToName);
    EXPECT_EQ(it->shipToLines[0], c.shipToLine1);
    EXPECT_EQ(it->shipToLines[1], c.shipToLine2);
    EXPECT_EQ(it->jobString1, c.job1);
    EXPECT_EQ(it->jobString2, c.job2);
    EXPECT_EQ(it->jobString3, c.job3);
  }
}

// Each listed line: a text line marked as one, the subsidiary by the line's type, what was received
// (on packing slips and invoiced) and a packing slip's reconciliation.
TEST_F(Listing, EachListedLineCarriesItsTypeSubsidiaryAndReceipts) {
  PODetailRecord gl = line("1", 3.0);
  gl.DetailType = "G/L Account";
  gl.JobID = gl.CostCode = "";
  gl.Account = "5000";
  PODetailRecord eq = line("1", 4.0);
  eq.DetailType = "Equipment";
  eq.JobID = eq.CostCode = "";
  eq.EquipmentID = "EQ5";
  eq.CostCategory = "R";
  // The four lines get the sequence numbers 1 to 4 in this order, and the cases below find them by
  // those numbers.
  const uint32_t id = order(7, {line("3", 10.0), gl, eq, textLine("Deliver to the north gate")});
  auto lines = po::linesOf(id);
  // One received on a packing slip and one invoiced make the 2 expected as received. The packing
  // slip part alone produces the row "Reconciled by Pack Slip".
  lines[0].QtyRcvdNotInvoiced = dec("1");
  lines[0].QtyInvoiced = dec("1");
  lines[0].AmountInvoiced = dec("10.00");
  ASSERT_TRUE(po::changeLines(id, {lines[0]}));
  // another PO's line billed by a posted invoice and by one still in its batch
  const uint32_t billed = order(7, {line("4", 5.0)});
  po_test::postingBooks();
  const twkap::PostingResult posted = bill(billed, 7, "1", "5.00");
  ASSERT_TRUE(posted.posted) << posted.problem;
  // The invoice still in its batch adds a second reconciliation row, but the quantity expected as
  // received stays at 1, from the posted invoice.
  reconcileInBatch(billed, 7);
  const std::string today = rt::clip(rt::format((long long)rt::today(), "@d01b"));
  POLimitsRecord f;
  pp::primeListingFormat(f);
  const pp::Listing got = pp::selectListing(f, {});
  const struct {
    // A line is looked up by PO and sequence number together, as sequence 1 occurs in both POs.
    uint32_t po, sequence;
    bool text;
    std::string subsidiary, received;
    std::vector<std::string> reconciliations;
  } cases[] = {
      {id, 1, false, "1001 010100L", "2", {"Reconciled by Pack Slip"}},
      {id, 2, false, "5000A", "0", {}},
      {id, 3, false, "EQ5 R", "0", {}},
      {id, 4, true, "", "0", {}},
      {billed, 1, false, "1001 010100L", "1",
       {"Reconciled by Invoice #PI-1 (" + today + ")", "Reconciled by Invoice #B-" + std::to_string(billed) + " (" + today + ")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.po) + "/" + std::to_string(c.sequence));
    const auto it = std::find_if(got.lines.begin(), got.lines.end(),
                                 [&](const pp::ListedLine& l) { return l.poRef == c.po && l.sequenceNo == c.sequence; });
    ASSERT_NE(it, got.lines.end());
    EXPECT_EQ(it->textLine, c.text);
    EXPECT_EQ(it->subsidiary, c.subsidiary);
    EXPECT_EQ(it->received, dec(c.received.c_str()));
    std::vector<std::string> recs;
    // The listing keeps the reconciliations of all lines in one flat list, so those of this line
    // are gathered by detailId. Their order counts in the comparison: the posted invoice is
    // expected before the one in the batch.
    for (const auto& r : got.reconciliations)
      if (r.detailId == it->detailId) recs.push_back(r.description);
    EXPECT_EQ(recs, c.reconciliations);
  }
}

TEST_F(Listing, PONumbersSortAsTextAndCompareByTheirKeysInARange) {
  // Keys are 15 characters long. A plain number is filled with zeros on the left; anything else,
  // the empty number included, starts with A and then the zeros. As digits sort before letters,
  // numbers such as 99999 come before A1, and among numbers text order equals numeric order.
  EXPECT_EQ(pp::poSortKey("900"), "000000000000900");
  EXPECT_EQ(pp::poSortKey("A-12"), "A0000000000A-12");
  EXPECT_EQ(pp::poSortKey(""), "A00000000000000");
  EXPECT_LT(pp::poSortKey("99999"), pp::poSortKey("A1"));
  const uint32_t a = order(7, {line("1", 1.0)}), b = order(7, {line("1", 1.0)}), c = order(8, {line("1", 1.0)});
  // ASSERT_TRUE returns from the function it stands in, so a failure here ends the lambda and not
  // the test. The fixed default job of 1001 applies to the two POs that do not name another one.
  auto renumber = [](uint32_t id, const char* n, const char* job = "1001") {
    POMasterRecord h = stored(id);
    auto lines = po::linesOf(id);
    h.PONumber = n;
    h.DefaultJob = job;
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  };
  renumber(a, "900", "1002");
  renumber(b, "1000");
  renumber(c, "99");
  POLimitsRecord f;
  pp::primeListingFormat(f);
  // From here on the name hides the fixture's order(), so the POs have to be made above this
  // point.
  std::vector<std::string> order;
  for (const auto& p : pp::selectListing(f, {}).pos) order.push_back(p.poNumber);
  EXPECT_EQ(order, (std::vector<std::string>{"1000", "900", "99"})) << "by PO number as text";
  // the other print orders: as entered; by default job then PO number; by default job, vendor name
  // ("Other Vendor" before "Smith; John") then PO number
  const struct {
    // The codes "j" and "J" differ only in case, so they must be compared exactly. Job 1001 has
    // 1000 and 99, job 1002 has 900. "j" sorts the first two as text, giving 1000, 99; "J" puts
    // Other Vendor's 99 before Smith's 1000.
    const char* sequence;
    std::vector<std::string> order;
  } sequences[] = {{"R", {"900", "1000", "99"}}, {"j", {"1000", "99", "900"}}, {"J", {"99", "1000", "900"}}};
  for (const auto& q : sequences) {
    POLimitsRecord by = f;
    by.Sequence = q.sequence;
    order.clear();
    for (const auto& p : pp::selectListing(by, {}).pos) order.push_back(p.poNumber);
    EXPECT_EQ(order, q.order) << q.sequence;
  }
  f.SelectedPONumbers = 1;
  f.POFrom = "100";
  // As text 900 lies after 1000 and would be lost; by key it lies between the ends. 99 is below
  // 100 either way it is padded and stays out. The result is still printed in text order, so the
  // range and the sort use different comparisons.
  f.POTo = "1000";
  order.clear();
  for (const auto& p : pp::selectListing(f, {}).pos) order.push_back(p.poNumber);
  EXPECT_EQ(order, (std::vector<std::string>{"1000", "900"})) << "900 lies between 100 and 1000 by key";
  f.POFrom = "900";
  f.POTo = "950";
  // The lower end belongs to the range. 99 sorts after 900 as text, but its key is smaller, so it
  // must not slip in between 900 and 950.
  order.clear();
  for (const auto& p : pp::selectListing(f, {}).pos) order.push_back(p.poNumber);
  EXPECT_EQ(order, (std::vector<std::string>{"900"})) << "900 from its own number; 1000 lies above 950 by key";
}

TEST_F(Listing, LocksHoldInTheCodeThatWritesAndCopiesKeepTheirLists) {
  UserID = "BOB";
  POLimitsRecord f;
  pp::primeListingFormat(f);
  f.ReportTitle = "Bob's open POs";
  f.Locked = 1;
  std::string error;
  const pp::ListingLists lists{{}, {7, 8}, {"1001"}, {"010100"}};
  ASSERT_TRUE(pp::saveListingFormat(f, &lists, error)) << error;
  // Saving a new format writes the id it was given back into f, and later calls refer to the
  // stored format by it.
  const uint32_t id = f.LimitID;

  UserID = "ADM";
  // The copy keeps the LimitID but claims another owner and no lock. The refusal shows that the
  // lock is judged by the record as stored, not by what the caller passes in.
  POLimitsRecord mine = f;
  mine.ReportTitle = "Taken over";
  mine.UserID = "ADM";
  mine.Locked = 0;
  EXPECT_FALSE(pp::saveListingFormat(mine, nullptr, error));
  EXPECT_EQ(error, "This report is locked and can only be modified or deleted by user BOB.");
  EXPECT_FALSE(pp::deleteListingFormat(id, error));
  EXPECT_EQ(pp::readListingLists(id), lists) << "nothing of the refused writes stays";

  // A lock forbids changing and deleting, not copying. The copy belongs to the user who made it,
  // starts unlocked with today's date and has its own picked lists; an id of 0 would mean that
  // copying failed.
  const uint32_t copy = pp::copyListingFormat(id, error);
  ASSERT_NE(copy, 0u) << error;
  POLimitsRecord c;
  for (const auto& r : twk_test::Records::all<POLimitsRecord>("POLimits"))
    if (r.LimitID == copy) c = r;
  EXPECT_EQ(rt::clip(c.ReportTitle.str()), "Copy of Bob's open POs");
  EXPECT_EQ(rt::clip(c.UserID.str()), "ADM");
  EXPECT_EQ(c.Locked, 0);
  EXPECT_EQ(c.ModifyDate, rt::today());
  EXPECT_EQ(pp::readListingLists(copy), lists);
  EXPECT_EQ(pp::readListingLists(id), lists);

  // Adding the same format twice is no error: the second call reports that the favourite exists
  // already.
  EXPECT_EQ(pp::addListingFavourite(c, error), pp::Favourite::Added);
  EXPECT_EQ(pp::addListingFavourite(c, error), pp::Favourite::AlreadyThere);

  // the owner gone from the user file: anybody may delete the format
  twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return rt::clip(u.UserID.str()) == "BOB"; },
                                  [](UserFileRecord& u) { u.UserID = "ZZZ"; });
  EXPECT_TRUE(pp::deleteListingFormat(id, error)) << error;
  EXPECT_TRUE(pp::readListingLists(id).vendors.empty());
}

TEST_F(Listing, TheGenerateRecordIsNoFormatAndALockedFormatKeepsItsOwner) {
  std::string error;
  const POLimitsRecord generate = pp::generateRecord();
  ASSERT_NE(generate.LimitID, 0u);
  // Reads the report name fresh from the table and gives an empty string if the record is gone, so
  // the check below notices both an overwritten and a deleted record.
  auto storedReport = [](uint32_t id) {
    for (const auto& r : twk_test::Records::all<POLimitsRecord>("POLimits"))
      if (r.LimitID == id) return rt::clip(r.Report.str());
    return std::string();
  };

  // the printing run's record is neither deleted, copied nor overwritten through the listing
  EXPECT_FALSE(pp::deleteListingFormat(generate.LimitID, error));
  EXPECT_EQ(pp::copyListingFormat(generate.LimitID, error), 0u);
  POLimitsRecord f;
  pp::primeListingFormat(f);
  // The format is given the id of the printing run's record. The save must succeed all the same,
  // but under a new id, and leave the run's record with its own report name.
  f.LimitID = generate.LimitID;
  f.ReportTitle = "Over the run's record";
  ASSERT_TRUE(pp::saveListingFormat(f, nullptr, error)) << error;
  EXPECT_NE(f.LimitID, generate.LimitID) << "saved as a new format";
  EXPECT_EQ(storedReport(generate.LimitID), pp::kGenerateReport);

  // a format locked by an owner since removed: anybody may edit it, nobody may take it over
  UserID = "BOB";
  POLimitsRecord locked;
  pp::primeListingFormat(locked);
  locked.Locked = 1;
  ASSERT_TRUE(pp::saveListingFormat(locked, nullptr, error)) << error;
  twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return rt::clip(u.UserID.str()) == "BOB"; },
                                  [](UserFileRecord& u) { u.UserID = "ZZZ"; });
  UserID = "ADM";
  locked.ReportTitle = "edited";
  EXPECT_TRUE(pp::saveListingFormat(locked, nullptr, error)) << error;
  // Editing is accepted while the stored owner is kept. Changing UserID alone, with the same user
  // at work, is refused, although the owner is no longer on file.
  locked.UserID = "ADM";
  EXPECT_FALSE(pp::saveListingFormat(locked, nullptr, error));
  EXPECT_EQ(error, "This report is locked and can only be modified or deleted by user BOB.");
}

TEST_F(Listing, TheLimitsDescribeTheFormatAsStored) {
  POLimitsRecord f;
  pp::primeListingFormat(f);
  f.ReportTitle = "Open";
  f.SelectedVendors = 1;
  f.VendorFrom = 7;
  f.SelectedJobs = 1;
  // Open upper ends appear as they are stored: a blank after TO for the job, which is text, and 0
  // for the vendor, which is a number. What is not set here, such as the inactive and closed jobs,
  // is described from the primed values.
  f.JobFrom = "1001";
  f.Sequence = "R";
  f.Unreconciled = 0;
  const auto lines = pp::listingLimitLines(f, {});
  const std::vector<std::string> want = {"Purchase Order > Reports > Purchase Order Listing",
                                         "Report Title: Open",
                                         "Jobs: 1001 TO ",
                                         "Excludes Inactive Jobs",
                                         "Excludes Closed Jobs",
                                         "Vendors: 7 TO 0",
                                         "Sort by Reference Number",
                                         "Reconciled Status: Partially and Fully Reconciled POs",
                                         "Whole POs Only",
                                         "Overreconciled POs show a Zero Open Amount"};
  EXPECT_EQ(lines, want);
}

// The form's date list: each caption limits its own date of the PO, and a stored format shows the
// caption of the date it limits.
TEST_F(Listing, TheDateListNamesTheDateAFormatLimits) {
  struct Case {
    const char* caption;
    const char* letter;
    uint8_t limited;
  } cases[] = {{"No Date Limit", "", 0},         {"Issue Date", "I", 1},    {"Acceptance Date", "A", 1},
               {"Expected Delivery Date", "E", 1}, {"Deadline Date", "D", 1}, {"Approval Date", "P", 1}};
  for (const auto& c : cases) {
    POLimitsRecord f;
    pp::primeListingFormat(f);
    // The caption is turned into letter and switch, then back again below, so both directions have
    // to agree. The letter "A" for the acceptance date is the one that limits DeliverAfterDate
    // when the listing is selected.
    pp::setDateChoice(f, c.caption);
    EXPECT_EQ(rt::clip(f.DateLimitType.str()), c.letter) << c.caption;
    EXPECT_EQ(f.SelectedDates, c.limited) << c.caption;
    EXPECT_EQ(pp::dateChoiceOf(f), c.caption);
  }
}

// The listing from the Purchase Orders menu: a format added in its form, printed from the list to
// PDF, exported, and another user's locked format refused at Delete.
class ListingWindows : public PrintCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PrintCompany::SetUp();
    // Preview is switched on so that a print ends in the choice of what to do with the report,
    // which the tests answer with a PDF or an export.
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    GlobalReportLimit = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    // The driver gathers failures while windows are running; they become failures of the test only
    // here. A handler still pending means that an expected window was never reached, so its checks
    // never ran.
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PrintCompany::TearDown();
  }
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  ui::Driver drv;
};

TEST_F(ListingWindows, AFormatAddedInTheFormPrintsAndExportsItsTotals) {
  const Orders o = makeOrders(*this);
  bool onMenu = false;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Purchase Orders" && p.name == "BrowsePOListLimits") onMenu = true;
  EXPECT_TRUE(onMenu);
  const std::string pdf = DataPath.str() + "/listing.pdf", exported = DataPath.str() + "/listing.txt";
  // Handlers and answers are queued before the action that needs them, because a press returns
  // only after the windows it opened are done. BrowsePOListLimits at the end starts the whole
  // chain.
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?Print");   // no format yet
    drv.onOpen("Adding a Purchase Order Listing", [](ui::Screen& f) {
      f.type("?POL:ReportTitle", "Summary of all");
      f.press("?Format:2");
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Summary of all");
    s.select("?Browse:1", 1);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    // The answers are used up in order: the kind of output, its file name, then the question that
    // follows. The second print has no such question and no waiting window, so nothing may be
    // queued for them there.
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    s.press("?Print");
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(exported);
    s.press("?Print");
    s.press("?Close");
  });
  BrowsePOListLimits();
  EXPECT_TRUE(showed("This report cannot be printed without first creating"));
  // A freshly primed format serves as the expected result because the form was given only a title
  // and a layout. If the test set a limit in the form, the same limit would be needed here.
  POLimitsRecord f;
  pp::primeListingFormat(f);
  const pp::Listing listing = pp::selectListing(f, {});
  // The picture fills the amount with blanks on the left to a fixed width; they are cut off so
  // that the text can be found as a word in the PDF.
  auto money = [](pp::Cents c) {
    std::string t = rt::Picture("@n-15.2").format(rt::Decimal::fromScaled(c, 2));
    return t.substr(t.find_first_not_of(' '));
  };
  const std::string text = twk_test::pdfText(pdf);
  for (const std::string& want : {std::string("Purchase Order Listing"), std::string("Report Totals:"), money(listing.grandOpen),
                                  money(listing.grandOriginal), std::string("Report Title: Summary of all")})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // each PO's row: its amount as ordered under "PO Amount", what is still open under "Open Amount"
  // (the partly billed PO's two differ)
  const auto words = twk_test::pdfWords(pdf);
  // the heading's last word: the nearest above the row
  auto headingEnd = [&](const twk_test::PdfWord& row, const char* first) -> const twk_test::PdfWord* {
    const twk_test::PdfWord* found = nullptr;
    // Starts at 1 because the word before is looked at as well. Positions grow down the page, so
    // the largest y0 still above the row is the nearest heading, which matters when headings
    // repeat on a page.
    for (size_t i = 1; i < words.size(); ++i)
      if (words[i].page == row.page && words[i].y0 < row.y0 && words[i].text == "Amount" && words[i - 1].text == first &&
          (!found || words[i].y0 > found->y0))
        found = &words[i];
    return found;
  };
  // Figures are matched by their right edge, within 2 units of the heading's, since amounts of
  // different lengths share only that edge. A missing heading gives an empty string and so fails
  // the comparison with the amount.
  auto under = [&](const twk_test::PdfWord& row, const twk_test::PdfWord* head) {
    std::string out;
    for (const auto& w : words)
      if (head && w.page == row.page && std::abs(w.y0 - row.y0) < 2 && std::abs(w.x1 - head->x1) < 2) out += w.text;
    return out;
  };
  bool billedListed = false;
  for (const pp::ListedPO& po : listing.pos) {
    SCOPED_TRACE(po.poNumber);
    // A reference number is a short number that may occur elsewhere on the page, so it is accepted
    // only with the PO number on the same line to its right. The first such match is kept.
    const twk_test::PdfWord* row = nullptr;
    for (const auto& ref : words)
      for (const auto& number : words)
        if (!row && ref.text == std::to_string(po.poid) && number.text == po.poNumber && number.page == ref.page &&
            std::abs(number.y0 - ref.y0) < 2 && number.x0 > ref.x1)
          row = &ref;
    ASSERT_NE(row, nullptr) << text;
    EXPECT_EQ(under(*row, headingEnd(*row, "PO")), money(po.originalAmount));
    EXPECT_EQ(under(*row, headingEnd(*row, "Open")), money(po.poAmount));
    if (po.poid == o.billed) {
      billedListed = true;
      // If the two amounts were equal, a report with its columns swapped would pass. The flag
      // checked after the loop makes sure that this PO was met at all.
      EXPECT_NE(po.originalAmount, po.poAmount);
    }
  }
  EXPECT_TRUE(billedListed);
  std::ifstream in(exported);
  std::stringstream all;
  all << in.rdbuf();
  const std::string ex = all.str();
  for (const std::string& want : {std::string("Ref #\tPO #\tIssue Date"), std::string("Report Totals\t"),
                                  rt::Decimal::fromScaled(listing.grandOpen, 2).toString(), std::string("Report Parameters:")})
    EXPECT_NE(ex.find(want), std::string::npos) << want << "\n" << ex;
}

// The detailed format exported: after each PO's lines its sales tax when it has one and its open
// amount, and the grand total open at the end.
TEST_F(ListingWindows, TheDetailedFormatGivesEachPOsTaxAndOpenAmount) {
  makeOrders(*this);
  const std::string exported = DataPath.str() + "/detailed.txt";
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    drv.onOpen("Adding a Purchase Order Listing", [](ui::Screen& f) {
      f.type("?POL:ReportTitle", "Detailed");
      f.press("?Format:0");
      f.press("?OK");
    });
    s.press("?Insert");
    s.select("?Browse:1", 1);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(exported);
    s.press("?Print");
    s.press("?Close");
  });
  BrowsePOListLimits();
  POLimitsRecord f;
  pp::primeListingFormat(f);
  const pp::Listing listing = pp::selectListing(f, {});
  auto amount = [](pp::Cents c) {
    const std::string t = rt::format(rt::Decimal::fromScaled(c, 2), "@n-18.2");
    return rt::clip(t.substr(t.find_first_not_of(' ')));
  };
  std::ifstream in(exported);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // getline stops at the line feed only, so a carriage return would stay at the end and spoil
    // the comparisons that include the line's end.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  ASSERT_FALSE(listing.pos.empty());
  for (const pp::ListedPO& po : listing.pos) {
    SCOPED_TRACE(po.poNumber);
    // The tab after the id belongs to the match, so that id 1 is not found at the start of a row
    // for id 12.
    const std::string head = std::to_string(po.poid) + "\t" + po.poNumber + "\t";
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
    ASSERT_LT(at, lines.size());
    std::string block;
    for (; at < lines.size() && lines[at].rfind("=====", 0) != 0; ++at) block += lines[at] + "\n";
    // The tax row must be there when the PO has tax and missing when it has none; comparing the
    // two truth values tests both directions at once.
    EXPECT_EQ(block.find("Sales Tax:\t" + amount(po.taxAmount) + "\n") != std::string::npos, po.taxAmount != 0) << block;
    EXPECT_NE(block.find("Open Amount:\t" + amount(po.poAmount) + "\n"), std::string::npos) << block;
  }
  bool grand = false;
  for (const auto& l : lines) grand |= l.find("Grand Total Open:\t" + amount(listing.grandOpen)) != std::string::npos;
  EXPECT_TRUE(grand);
}

// The form's rules: the dates wait for a date type, the equipment for its box, "Non-Jobs Only" takes
// the job and cost code choices back to All and shuts them; OK stores the date type. "Load Defaults"
// on the owner's locked landscape format unlocks it, blanks the orientation and keeps its picked
// vendors.
TEST_F(ListingWindows, TheFormsIncludeDateAndEquipmentRulesAndLoadDefaultsKeepsTheLists) {
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    drv.onOpen("Adding a Purchase Order Listing", [](ui::Screen& f) {
      f.type("?POL:ReportTitle", "Non-job orders");
      EXPECT_TRUE(f.disabled("?DateFromRow")) << "No Date Limit";
      EXPECT_TRUE(f.disabled("?EquipmentFromRow"));
      // Positions in these lists count from 1 and are stored from 0: the second entry is a range,
      // stored as 1, and the third a list, stored as 2. Both are chosen first so that resetting
      // them to All is a real change.
      f.choose("?POL:SelectedJobs", 2);
      f.choose("?POL:SelectedCostCodes", 3);
      EXPECT_FALSE(f.disabled("?JobFromRow"));
      EXPECT_FALSE(f.disabled("?EditCostCodeList"));
      // Here the stored value equals the position: 2 is stored as 2, and Load Defaults later
      // brings back 3.
      f.choose("?POL:SelectedRef", 2);   // Non-Jobs Only
      EXPECT_TRUE(f.disabled("?JobGroup"));
      EXPECT_TRUE(f.disabled("?CostCodeGroup"));
      f.choose("?DateChoice", "Deadline Date");
      EXPECT_FALSE(f.disabled("?DateFromRow"));
      f.check("?POL:SelectedEquipment", true);
      EXPECT_FALSE(f.disabled("?EquipmentFromRow"));
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOListLimits();
  auto formats = twk_test::Records::all<POLimitsRecord>("POLimits");
  POLimitsRecord f;
  for (const auto& r : formats)
    if (rt::clip(r.ReportTitle.str()) == "Non-job orders") f = r;
  ASSERT_NE(f.LimitID, 0u);
  EXPECT_EQ(f.SelectedRef, 2);
  EXPECT_EQ(f.SelectedJobs, 0) << "Non-Jobs Only leaves no job choice";
  EXPECT_EQ(f.SelectedCostCodes, 0);
  EXPECT_EQ(f.SelectedDates, 1);
  EXPECT_EQ(rt::clip(f.DateLimitType.str()), "D");
  EXPECT_EQ(f.SelectedEquipment, 1);

  f.Locked = 1;
  f.Orientation = "L";
  pp::ListingLists lists;
  // The vendor list is saved although the format is not set to use picked vendors. It gives Load
  // Defaults something it could lose, which the last check on the lists looks at.
  lists.vendors = {7};
  std::string error;
  ASSERT_TRUE(pp::saveListingFormat(f, &lists, error)) << error;
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.onOpen("Changing a Purchase Order Listing", [&](ui::Screen& w) {
      // The confirmation has to be answered before the button is pressed. The defaults are stored
      // only by the OK that follows, and the title is not among the fields they replace.
      drv.answer(std::string("&Yes"));
      w.press("?LoadDefaults");
      w.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  BrowsePOListLimits();
  formats = twk_test::Records::all<POLimitsRecord>("POLimits");
  for (const auto& r : formats)
    if (r.LimitID == f.LimitID) f = r;
  EXPECT_EQ(rt::clip(f.ReportTitle.str()), "Non-job orders");
  EXPECT_EQ(f.Locked, 0);
  EXPECT_EQ(rt::clip(f.Orientation.str()), "");
  EXPECT_EQ(f.SelectedRef, 3);
  EXPECT_EQ(pp::readListingLists(f.LimitID).vendors, std::vector<uint32_t>{7}) << "the picked lists stay";
  EXPECT_TRUE(showed("Are you sure you want to replace the displayed|limits with default limits?"));
}

// Each box of the format form is stored in its own field: turned alone in a new format, OK stores
// that field turned and every other box's field as a new format has it.
TEST_F(ListingWindows, EachBoxOfTheFormIsStoredInItsOwnField) {
  struct Box {
    const char* eq;
    // The fields behind the boxes differ in kind: some are numbers, while the boxes for inactive
    // and closed jobs are kept as text in CatFrom and CatTo, where blank means not ticked.
    bool (*ticked)(const POLimitsRecord&);
  };
  const Box boxes[] = {
      {"?POL:Unreconciled", [](const POLimitsRecord& f) { return f.Unreconciled != 0; }},
      {"?POL:PartiallyReconciled", [](const POLimitsRecord& f) { return f.PartiallyReconciled != 0; }},
      {"?POL:FullyReconciled", [](const POLimitsRecord& f) { return f.FullyReconciled != 0; }},
      {"?POL:RefFrom", [](const POLimitsRecord& f) { return f.RefFrom != 0; }},
      {"?POL:ColorCoding", [](const POLimitsRecord& f) { return f.ColorCoding != 0; }},
      {"?POL:RefTo", [](const POLimitsRecord& f) { return f.RefTo != 0; }},
      {"?InactiveJobs", [](const POLimitsRecord& f) { return !rt::clip(f.CatFrom.str()).empty(); }},
      {"?ClosedJobs", [](const POLimitsRecord& f) { return !rt::clip(f.CatTo.str()).empty(); }},
  };
  POLimitsRecord primed;
  pp::primeListingFormat(primed);
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.eq);
    drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
      drv.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
        // The box's own name serves as the title, so the record can be found again among the
        // formats left by earlier rounds.
        f.type("?POL:ReportTitle", box.eq);
        // The box is set to the opposite of its primed state, since setting it to what a new
        // format already has would prove nothing.
        f.check(box.eq, !box.ticked(primed));
        f.press("?OK");
      });
      s.press("?Insert");
      s.press("?Close");
    });
    BrowsePOListLimits();
    POLimitsRecord stored;
    for (const auto& r : twk_test::Records::all<POLimitsRecord>("POLimits"))
      if (rt::clip(r.ReportTitle.str()) == box.eq) stored = r;
    ASSERT_NE(stored.LimitID, 0u);
    // The inequality works as an exclusive or: the box that was turned must differ from its primed
    // state and the others must match it. Two boxes stored in each other's fields would fail here.
    for (const Box& b : boxes) EXPECT_EQ(b.ticked(stored), b.ticked(primed) != (&b == &box)) << b.eq;
  }
}

// The form's purchase order list: the lookup closed adds nothing, a PO selected in it adds its
// number, a number typed is taken too; OK keeps the POs by their internal ids.
TEST_F(ListingWindows, ThePurchaseOrderListKeepsThePOsPickedAndTypedByTheirIds) {
  const Orders o = makeOrders(*this);
  const std::string typed = rt::clip(stored(o.otherJob).PONumber.str());
  std::string afterClose, afterSelect;
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    drv.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
      f.type("?POL:ReportTitle", "Picked orders");
      f.choose("?POL:SelectedPONumbers", 3);   // List
      drv.onOpen("Purchase Order List", [&](ui::Screen& l) {
        // The inner handlers are used one per opening: the first lookup is closed without a
        // choice, and the one for the second is queued only after the text has been read in
        // between.
        drv.onOpen("Purchase Orders", [](ui::Screen& b) { b.press("?Close"); });
        l.press("?AddValue");
        afterClose = l.text("?Values");
        drv.onOpen("Purchase Orders", [](ui::Screen& b) {
          b.select("?Browse:1", 1);
          b.press("?Select");
        });
        l.press("?AddValue");
        afterSelect = l.text("?Values");
        // The list takes one PO number per line, so the typed number goes on a new line below the
        // picked one.
        l.type("?Values", afterSelect + "\n" + typed);
        l.press("?OK");
      });
      f.press("?EditPOList");
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOListLimits();
  EXPECT_EQ(afterClose, "") << "the lookup closed adds nothing";
  const uint32_t picked = po::poIdOfNumber(rt::clip(afterSelect));
  ASSERT_NE(picked, 0u) << afterSelect;
  // Were the first row of the lookup the same PO as the typed one, the list would name it twice
  // and the check on two separate ids would mean nothing.
  ASSERT_NE(picked, o.otherJob);
  POLimitsRecord f;
  for (const auto& r : twk_test::Records::all<POLimitsRecord>("POLimits"))
    if (rt::clip(r.ReportTitle.str()) == "Picked orders") f = r;
  ASSERT_NE(f.LimitID, 0u);
  EXPECT_EQ(f.SelectedPONumbers, 2);
  EXPECT_EQ(pp::readListingLists(f.LimitID).pos, (std::vector<uint32_t>{picked, o.otherJob}));
}

// A format printed from its form straight to the printer (the user's option to preview reports
// off): the listing reaches the printer, and the next report previews again.
TEST_F(ListingWindows, SaveAndPrintStraightToThePrinterHoldsForThatPrintOnly) {
  makeOrders(*this);
  const std::string printed = DataPath.str() + "/printed.pdf";
  GLO.PrintPreview = 0;
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    drv.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
      f.type("?POL:ReportTitle", "Straight to the printer");
      drv.onOpen("Printing Report", [](ui::Screen&) {});
      // The printer named here writes to a PDF file, so what was printed can be read back as text.
      drv.answerPrinter("PDF:" + printed);
      // Save and print leaves the form open, so OK is still needed to close it before the list can
      // go on.
      f.press("?SaveAndPrint");
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOListLimits();
  EXPECT_NE(twk_test::pdfText(printed).find("Report Title: Straight to the printer"), std::string::npos) << twk_test::pdfText(printed);
  EXPECT_EQ(GLO.PrintPreview, 1) << "printing straight to the printer holds for one print";
}

// Each choice and entry of the format form is stored in its own field with its own value: set alone
// in a new format, OK stores that field so.
TEST_F(ListingWindows, EachChoiceAndEntryOfTheFormIsStoredInItsOwnField) {
  const Orders o = makeOrders(*this);
  const std::string first = rt::clip(stored(o.plain).PONumber.str()), last = rt::clip(stored(o.closed).PONumber.str());
  struct Row {
    const char* name;
    // set works the form's controls and stored judges the record read back afterwards, so a row
    // passes only if the choice survived both the form and the save.
    std::function<void(ui::Screen&)> set;
    std::function<bool(const POLimitsRecord&)> stored;
  };
  const Row rows[] = {
      {"lines within limits", [](ui::Screen& f) { f.press("?SortDetail:L"); },
       [](const POLimitsRecord& r) { return rt::clip(r.SortDetail.str()) == "L"; }},
      {"by reference number", [](ui::Screen& f) { f.press("?Sequence:R"); },
       [](const POLimitsRecord& r) { return rt::clip(r.Sequence.str()) == "R"; }},
      {"by job then vendor", [](ui::Screen& f) { f.press("?Sequence:J"); },
       [](const POLimitsRecord& r) { return rt::clip(r.Sequence.str()) == "J"; }},
      {"by job then PO number", [](ui::Screen& f) { f.press("?Sequence:j"); },
       [](const POLimitsRecord& r) { return rt::clip(r.Sequence.str()) == "j"; }},
      {"omit line items", [](ui::Screen& f) { f.press("?Format:1"); }, [](const POLimitsRecord& r) { return r.SelectedCat == 1; }},
      {"jobs only", [](ui::Screen& f) { f.press("?Include:1"); }, [](const POLimitsRecord& r) { return r.SelectedRef == 1; }},
      {"a range of POs",
       [&](ui::Screen& f) {
         // The second entry, the range, is stored as 1. From and To are given different PO numbers
         // so that swapped fields would be noticed.
         f.choose("?POL:SelectedPONumbers", 2);
         f.type("?POL:POFrom", first);
         f.type("?POL:POTo", last);
       },
       [&](const POLimitsRecord& r) {
         return r.SelectedPONumbers == 1 && rt::clip(r.POFrom.str()) == first && rt::clip(r.POTo.str()) == last;
       }},
      {"acceptance dates",
       [](ui::Screen& f) {
         f.choose("?DateChoice", "Acceptance Date");
         f.type("?POL:DateFrom", "03/01/2026");
         f.type("?POL:DateTo", "03/31/2026");
       },
       [](const POLimitsRecord& r) {
         return r.SelectedDates == 1 && rt::clip(r.DateLimitType.str()) == "A" && r.DateFrom == rt::date(3, 1, 2026) &&
                r.DateTo == rt::date(3, 31, 2026);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
      drv.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
        f.type("?POL:ReportTitle", row.name);
        row.set(f);
        f.press("?OK");
      });
      s.press("?Insert");
      s.press("?Close");
    });
    BrowsePOListLimits();
    POLimitsRecord r;
    for (const auto& each : twk_test::Records::all<POLimitsRecord>("POLimits"))
      if (rt::clip(each.ReportTitle.str()) == row.name) r = each;
    ASSERT_NE(r.LimitID, 0u);
    EXPECT_TRUE(row.stored(r));
  }
}

// A stored format opens in its form as it is stored (its include boxes and its date type) and OK
// with nothing changed stores it as it was.
TEST_F(ListingWindows, AStoredFormatOpensAsStoredAndOKKeepsIt) {
  struct Row {
    const char* inactive;
    const char* closed;
    const char* dateType;
    const char* dateChoice;
  };
  // The two rows set the boxes in opposite ways, one ticked and the other not, so that a form
  // mixing up the two fields fails in both.
  for (const Row& row : {Row{"1", "", "E", "Expected Delivery Date"}, Row{"", "1", "P", "Approval Date"}}) {
    SCOPED_TRACE(row.dateChoice);
    POLimitsRecord f;
    pp::primeListingFormat(f);
    f.ReportTitle = row.dateChoice;
    f.CatFrom = row.inactive;
    f.CatTo = row.closed;
    f.SelectedDates = 1;
    f.DateLimitType = row.dateType;
    std::string error;
    ASSERT_TRUE(pp::saveListingFormat(f, nullptr, error)) << error;
    std::string inactive, closed, choice;
    drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
      // Rows count from 1. The format is sought by title because in the second round the list also
      // holds the format of the first.
      for (size_t i = 1; i <= s.rows("?Browse:1").size(); ++i)
        if (s.cell("?Browse:1", int(i), 1) == row.dateChoice) s.select("?Browse:1", int(i));
      drv.onOpen("Changing a Purchase Order Listing", [&](ui::Screen& w) {
        inactive = w.control("?InactiveJobs").value();
        closed = w.control("?ClosedJobs").value();
        choice = w.text("?DateChoice");
        w.press("?OK");
      });
      s.press("?Change");
      s.press("?Close");
    });
    BrowsePOListLimits();
    // This looks at the first character of the stored text: an empty string begins with the
    // terminating zero, so it counts as not ticked.
    EXPECT_EQ(inactive, *row.inactive ? "1" : "0");
    EXPECT_EQ(closed, *row.closed ? "1" : "0");
    EXPECT_EQ(choice, row.dateChoice);
    POLimitsRecord r;
    for (const auto& each : twk_test::Records::all<POLimitsRecord>("POLimits"))
      if (each.LimitID == f.LimitID) r = each;
    ASSERT_NE(r.LimitID, 0u);
    EXPECT_EQ(rt::clip(r.CatFrom.str()), row.inactive);
    EXPECT_EQ(rt::clip(r.CatTo.str()), row.closed);
    EXPECT_EQ(r.SelectedDates, 1);
    EXPECT_EQ(rt::clip(r.DateLimitType.str()), row.dateType);
  }
}

TEST_F(ListingWindows, AnotherUsersLockedFormatIsReadOnlyAndCannotBeDeleted) {
  UserID = "BOB";
  POLimitsRecord f;
  pp::primeListingFormat(f);
  f.ReportTitle = "Bob's";
  f.Locked = 1;
  std::string error;
  ASSERT_TRUE(pp::saveListingFormat(f, nullptr, error)) << error;
  UserID = "ADM";
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    // The refusal is a message that has to be answered, so its answer is queued before Delete is
    // pressed. The counts at the end show that the format is still there.
    drv.answer(1);
    s.press("?Delete");
    // Change still opens the form for another user, but with its controls disabled; OK then merely
    // closes it.
    drv.onOpen("Changing a Purchase Order Listing", [](ui::Screen& form) {
      EXPECT_TRUE(form.disabled("?POL:ReportTitle"));
      EXPECT_TRUE(form.disabled("?POL:Sequence"));
      EXPECT_TRUE(form.disabled("?LoadDefaults"));
      form.press("?OK");
    });
    s.press("?Change");
    s.select("?Browse:1", 1);
    // Copying another user's locked format is allowed, so the list goes from one row to two.
    s.press("?Copy");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?Close");
  });
  BrowsePOListLimits();
  EXPECT_TRUE(showed("This report is locked and can only be modified or deleted by user BOB."));
  EXPECT_EQ(twk_test::Records::all<POLimitsRecord>("POLimits").size(), 2u);
}

}  // namespace
}  // namespace po_print_test

namespace po_print_test {
namespace {

// The format form's job and cost code entries: a part of a job's name takes the one job it finds
// or offers the several in a pop-up; a cost code not on file, the "..." button and F2 open the cost
// code lookup; a lookup cancelled puts the cursor back and leaves the entry as typed.
TEST_F(ListingWindows, JobEntriesFindByNameAndCostCodesHaveTheirLookup) {
  // Only these two codes are put on file, so in the lookup row 1 is 010100 and row 2 is 020200,
  // the rows the handlers below choose.
  for (const char* code : {"010100", "020200"}) {
    JCCodeRecord c;
    c.CostCode = code;
    c.Description = std::string("Code ") + code;
    put("JCCode", c);
  }
  std::string several, one, typedCode, buttonCode, cancelled;
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
  drv.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
    f.choose("?POL:SelectedJobs", 2);     // Range
    drv.answerMenu(2);                   // the second of "1001 - Job 1001" and "1002 - Job 1002"
    // The text matches the names of both jobs, without regard to case, so the pop-up opens and its
    // queued answer picks the second job.
    f.type("?POL:JobFrom", "job");
    several = f.text("?POL:JobFrom");
    f.type("?POL:JobTo", "1001");
    one = f.text("?POL:JobTo");
    f.choose("?POL:SelectedCostCodes", 2);
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      l.select("?Browse:1", 2);
      l.press("?Select");
    });
    // 99 is not on file, so leaving the entry opens the lookup, and the code chosen there replaces
    // what was typed.
    f.type("?POL:CostCodeFrom", "99");
    typedCode = f.text("?POL:CostCodeFrom");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.press("?LookupCostCodeTo");
    buttonCode = f.text("?POL:CostCodeTo");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) { l.press("?Close"); });
    f.key("?POL:CostCodeTo", ui::F2Key);
    // The entry holds 010100 from the button's lookup, so reading the same code again shows that
    // closing the F2 lookup did not clear or change it.
    cancelled = f.text("?POL:CostCodeTo");
    f.press("?Cancel");
  });
  s.press("?Insert");
  s.press("?Close");
  });
  twkap::BrowsePOListLimits();
  EXPECT_EQ(several, "1002");
  EXPECT_EQ(one, "1001");
  EXPECT_EQ(typedCode, "020200");
  EXPECT_EQ(buttonCode, "010100");
  EXPECT_EQ(cancelled, "010100");
  bool offered = false;
  // Pop-up menus are recorded among the shown texts with a leading "popup|". Asking for that
  // prefix at position 0 keeps an ordinary message that happens to name the job from counting.
  for (const auto& s : drv.shown()) offered = offered || (s.find("popup|") == 0 && s.find("1002 - Job 1002") != std::string::npos);
  EXPECT_TRUE(offered);
}

}  // namespace
}  // namespace po_print_test
