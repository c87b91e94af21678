// The limits of the payment selection list: which open invoices each saved limit keeps, as one
// table, and the one "Payment Selection" record that the form and "Clear Limits" work on.
#include "fixture.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/shared/company_settings.h"

namespace payments_test {
namespace {

// Adds no set-up to PayCompany, so a test that changes the company modes has to put them back
// itself, as the job cost test below does.
class Limits : public PayCompany {};

// An invoice held in memory and never stored, since passes() takes the record itself. The helpers
// below take one by value and return the changed copy, so the table can nest them.
APInvRecord openInvoice(uint32_t vendor, const char* job, const char* type, int32_t date, int32_t due) {
  APInvRecord i;
  i.VendorID = vendor;
  i.JobID = job;
  i.Type = type;
  i.InvoiceDate = date;
  i.DueDate = due;
  // 100.00 in cents, with nothing paid. The retention rows count on this figure for what is left
  // to pay.
  i.ApprovedAmount = centsAmount(10000);
  return i;
}

// Sets the date and no discount amount, so the rows that use it show that the discount date range
// goes by the date alone.
APInvRecord discountUntil(APInvRecord i, int32_t expires) {
  i.DiscountExpires = expires;
  return i;
}

// Amounts in cents. A discount of 200 with 150 taken leaves 50 available, so the invoice is kept;
// with 200 taken nothing is left and it is not.
APInvRecord discountTaken(APInvRecord i, int64_t discount, int64_t taken, int32_t expires) {
  i.Discount = centsAmount(discount);
  i.DiscountTaken = centsAmount(taken);
  i.DiscountExpires = expires;
  return i;
}

// Against the 10000 approved, 9000 paid leaves 1000, just the retention, so "retention only" keeps
// the invoice. With 4000 paid, 6000 is left, more than the retention, and it is dropped.
APInvRecord retentionHeld(APInvRecord i, int64_t retention, int64_t paid) {
  i.Retention = centsAmount(retention);
  i.Payments = centsAmount(paid);
  return i;
}

// Each row sets its limit on a fresh in-memory PayLimits and asks passes() about one invoice, so
// nothing here depends on what is saved or on the order of the rows.
TEST_F(Limits, EachLimitKeepsItsInvoices) {
  const int32_t d = kToday;
  struct Case {
    const char* name;
    // Runs after the loop has set the two "B" choices, so a row can narrow them to "J", "N" or
    // "S".
    std::function<void(pay::PayLimits&)> limit;
    APInvRecord inv;
    bool kept;
  };
  // Gives each row's lambda the one std::function type the Case field has. The lambdas capture
  // nothing, so they name kToday where the invoices use the local d.
  auto set = [](auto f) { return std::function<void(pay::PayLimits&)>(f); };
  // Several record fields hold something other than their names say. DueDate and DiscountDate are
  // the From and To of the due date range, RefFrom and RefTo hold the discount date range as
  // decimals, DuplicateNumber is the "with available discount" switch and RetentionInAging the
  // "retention only" one. SelectedVendors and SelectedJobs are 1 for a range and 2 for a picked
  // list. A vendor or job range without a To means that one value, while a date range without a
  // From or a To is open on that side.
  const Case cases[] = {
      {"nothing limited", set([](pay::PayLimits&) {}), openInvoice(7, "", "T", d, d), true},
      {"vendor range", set([](pay::PayLimits& l) { l.rec.SelectedVendors = 1, l.rec.VendorFrom = 5, l.rec.VendorTo = 9; }),
       openInvoice(7, "", "T", d, d), true},
      {"vendor range, outside", set([](pay::PayLimits& l) { l.rec.SelectedVendors = 1, l.rec.VendorFrom = 8, l.rec.VendorTo = 9; }),
       openInvoice(7, "", "T", d, d), false},
      {"one vendor: no To", set([](pay::PayLimits& l) { l.rec.SelectedVendors = 1, l.rec.VendorFrom = 7; }), openInvoice(7, "", "T", d, d),
       true},
      {"vendor list", set([](pay::PayLimits& l) { l.rec.SelectedVendors = 2, l.vendors = {3, 7}; }), openInvoice(7, "", "T", d, d), true},
      {"empty vendor list keeps nothing", set([](pay::PayLimits& l) { l.rec.SelectedVendors = 2; }), openInvoice(7, "", "T", d, d), false},
      {"job range without regard to case", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "a100", l.rec.JobTo = "A200"; }),
       openInvoice(7, "A150", "T", d, d), true},
      {"job range, on its first job", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "A150", l.rec.JobTo = "A200"; }),
       openInvoice(7, "a150", "T", d, d), true},
      {"job range, on its last job", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "A100", l.rec.JobTo = "A150"; }),
       openInvoice(7, "A150", "T", d, d), true},
      {"job range, before it", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "A151", l.rec.JobTo = "A200"; }),
       openInvoice(7, "A150", "T", d, d), false},
      {"job range, after it", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "A100", l.rec.JobTo = "A149"; }),
       openInvoice(7, "A150", "T", d, d), false},
      {"one job: no To", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "A150"; }), openInvoice(7, "A150", "T", d, d), true},
      {"one job: no To, another job", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 1, l.rec.JobFrom = "A150"; }),
       openInvoice(7, "A151", "T", d, d), false},
      {"a job with a quote is only a job", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 2, l.jobs = {"O'NEIL"}; }),
       openInvoice(7, "O'Neil", "T", d, d), true},
      {"job list, another job", set([](pay::PayLimits& l) { l.rec.SelectedJobs = 2, l.jobs = {"O'NEIL"}; }), openInvoice(7, "X' OR 1=1", "T", d, d),
       false},
      {"job invoices only", set([](pay::PayLimits& l) { l.rec.JobNonJob = "J"; }), openInvoice(7, "", "T", d, d), false},
      {"non-job invoices only", set([](pay::PayLimits& l) { l.rec.JobNonJob = "N"; }), openInvoice(7, "", "T", d, d), true},
      {"job invoices only, a job's invoice", set([](pay::PayLimits& l) { l.rec.JobNonJob = "J"; }), openInvoice(7, "A150", "T", d, d), true},
      {"non-job invoices only, a job's invoice", set([](pay::PayLimits& l) { l.rec.JobNonJob = "N"; }), openInvoice(7, "A150", "T", d, d), false},
      {"subcontract only, a subcontract invoice", set([](pay::PayLimits& l) { l.rec.InvoiceType = "S"; }), openInvoice(7, "", "S", d, d), true},
      {"subcontract only", set([](pay::PayLimits& l) { l.rec.InvoiceType = "S"; }), openInvoice(7, "", "T", d, d), false},
      {"invoice From date alone is open-ended", set([](pay::PayLimits& l) { l.rec.DateFrom = kToday - 5; }), openInvoice(7, "", "T", d, d), true},
      {"invoice From date alone, before it", set([](pay::PayLimits& l) { l.rec.DateFrom = kToday + 1; }), openInvoice(7, "", "T", d, d), false},
      {"invoice date range is the invoice's date, not its due date",
       set([](pay::PayLimits& l) { l.rec.DateFrom = kToday - 35, l.rec.DateTo = kToday - 25; }), openInvoice(7, "", "T", d - 30, d), true},
      {"invoice date range, before it", set([](pay::PayLimits& l) { l.rec.DateFrom = kToday + 1, l.rec.DateTo = kToday + 9; }),
       openInvoice(7, "", "T", d, d), false},
      {"invoice date range, on its first day", set([](pay::PayLimits& l) { l.rec.DateFrom = kToday, l.rec.DateTo = kToday + 9; }),
       openInvoice(7, "", "T", d, d), true},
      {"invoice date range, on its last day", set([](pay::PayLimits& l) { l.rec.DateFrom = kToday - 9, l.rec.DateTo = kToday; }),
       openInvoice(7, "", "T", d, d), true},
      {"due To date alone", set([](pay::PayLimits& l) { l.rec.DiscountDate = kToday - 1; }), openInvoice(7, "", "T", d, d), false},
      {"due date range is the due date, not the invoice's date",
       set([](pay::PayLimits& l) { l.rec.DueDate = kToday - 5, l.rec.DiscountDate = kToday + 5; }), openInvoice(7, "", "T", d - 30, d), true},
      {"due From date alone, after the invoice's due date", set([](pay::PayLimits& l) { l.rec.DueDate = kToday + 1; }),
       openInvoice(7, "", "T", d - 30, d), false},
      {"with available discount, none", set([](pay::PayLimits& l) { l.rec.DuplicateNumber = 1; }), openInvoice(7, "", "T", d, d), false},
      {"discount date range, inside",
       set([](pay::PayLimits& l) { l.rec.RefFrom = rt::Decimal(kToday - 1), l.rec.RefTo = rt::Decimal(kToday + 1); }),
       discountUntil(openInvoice(7, "", "T", d, d), kToday), true},
      {"with available discount, all of it taken", set([](pay::PayLimits& l) { l.rec.DuplicateNumber = 1; }),
       discountTaken(openInvoice(7, "", "T", d, d), 200, 200, kToday), false},
      {"with available discount, part of it taken", set([](pay::PayLimits& l) { l.rec.DuplicateNumber = 1; }),
       discountTaken(openInvoice(7, "", "T", d, d), 200, 150, kToday), true},
      {"discount date range is the discount's date, not the due date",
       set([](pay::PayLimits& l) { l.rec.RefFrom = rt::Decimal(kToday - 1), l.rec.RefTo = rt::Decimal(kToday + 1); }),
       discountUntil(openInvoice(7, "", "T", d - 30, d + 30), kToday), true},
      {"retention only, all but the retention paid", set([](pay::PayLimits& l) { l.rec.RetentionInAging = 1; }),
       retentionHeld(openInvoice(7, "", "S", d, d), 1000, 9000), true},
      {"retention only, more than the retention left to pay", set([](pay::PayLimits& l) { l.rec.RetentionInAging = 1; }),
       retentionHeld(openInvoice(7, "", "S", d, d), 1000, 4000), false},
      {"discount From date alone, after the discount's date", set([](pay::PayLimits& l) { l.rec.RefFrom = rt::Decimal(kToday + 1); }),
       discountUntil(openInvoice(7, "", "T", d, d), kToday), false},
      {"discount date range, after it",
       set([](pay::PayLimits& l) { l.rec.RefFrom = rt::Decimal(kToday + 1), l.rec.RefTo = rt::Decimal(kToday + 5); }),
       discountUntil(openInvoice(7, "", "T", d, d), kToday), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pay::PayLimits l;
    // Set by hand because these limits are not read from the store; readPayLimits leaves it false
    // when nothing is saved.
    l.found = true;
    // "B" takes both kinds, and is also what Clear Limits writes back into these two fields.
    l.rec.JobNonJob = "B";
    l.rec.InvoiceType = "B";
    c.limit(l);
    // The second argument is the day the selection is made for, against which a discount's expiry
    // is judged.
    EXPECT_EQ(l.passes(c.inv, d), c.kept);
  }
}

// One PayLimits serves the whole test and is changed step by step, so each expectation depends on
// the switches set before it.
TEST_F(Limits, RetentionOnlyAndDiscountLimits) {
  pay::PayLimits l;
  l.found = true;
  l.rec.JobNonJob = "B";
  l.rec.InvoiceType = "B";
  l.rec.RetentionInAging = 1;
  APInvRecord retentionLeft = openInvoice(7, "", "S", kToday, kToday);
  retentionLeft.Retention = centsAmount(1000);
  // 10000 approved less 9000 paid leaves 1000, equal to the retention, so only retention is still
  // to be paid.
  retentionLeft.Payments = centsAmount(9000);
  EXPECT_TRUE(l.passes(retentionLeft, kToday));
  retentionLeft.RetentionToBePosted = centsAmount(1000);   // selected already
  // The 1000 still owed is now wholly covered by the retention waiting to be posted, so the
  // invoice must not be offered a second time.
  EXPECT_FALSE(l.passes(retentionLeft, kToday));
  // Switched off so that the discount limit is judged by itself on the next invoice, which has no
  // retention.
  l.rec.RetentionInAging = 0;
  l.rec.DuplicateNumber = 1;
  APInvRecord discount = openInvoice(7, "", "T", kToday, kToday);
  discount.Discount = centsAmount(200);
  // A discount is still available on the day it expires; the day after, as tried below, it is not.
  discount.DiscountExpires = kToday;
  EXPECT_TRUE(l.passes(discount, kToday));
  discount.DiscountExpires = kToday - 1;
  EXPECT_FALSE(l.passes(discount, kToday));
}

// The steps build on one another: nothing on file, a new record, every limit set, picks added and
// removed, then cleared. Moving a step changes what the later expectations should be.
TEST_F(Limits, OneRecordIsMadeClearedAndKeepsItsPickedLists) {
  APLimitsRecord rec;
  bool created = false;
  std::string error;
  // Handed to ensurePayLimits along with rec and then to savePayLimits, which ties the save to
  // that reading of the record.
  twkap::ReadStamp read;
  ASSERT_TRUE(pay::clearPayLimits(&error)) << "nothing saved yet: nothing to clear, and nothing wrong";
  // Clearing with nothing saved must not make a record as a side effect.
  EXPECT_FALSE(pay::readPayLimits().found);
  ASSERT_TRUE(pay::ensurePayLimits(rec, &created, &error, &read)) << error;
  EXPECT_TRUE(created);
  // A newly made record limits nothing, so opening the form does not by itself narrow the
  // selection.
  EXPECT_FALSE(pay::readPayLimits().active());
  // every limit set; Clear Limits takes each of them off
  rec.SelectedVendors = 2;
  // The vendor mode is a list, so this range is not in use, but it is filled so that the clearing
  // has something to reset.
  rec.VendorFrom = 1;
  rec.VendorTo = 3;
  rec.DateFrom = kToday - 30;
  rec.DateTo = kToday;
  rec.DueDate = kToday;
  rec.DiscountDate = kToday;
  // Any value but zero would do for these two, as no invoice is tried against them here.
  rec.RefFrom = rt::Decimal(5);
  rec.RefTo = rt::Decimal(50);
  rec.SelectedJobs = 1;
  rec.JobFrom = "J1";
  rec.JobTo = "J9";
  rec.JobNonJob = "J";
  rec.InvoiceType = "S";
  rec.Overpayments = 1;
  rec.RetentionInAging = 1;
  rec.DuplicateNumber = 1;
  ASSERT_TRUE(pay::savePayLimits(rec, &error, read)) << error;
  // The field name says which list the pick joins. A vendor is passed as the number with empty
  // text, a job as the text with a number of 0.
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "VendorID", 2, "", &error)) << error;
  // Picking a vendor again reports success but adds no second entry, as the one-vendor list read
  // below proves.
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "VendorID", 2, "", &error));   // once only
  EXPECT_TRUE(pay::readPayLimits().active());
  // SelectedJobs is 1, a range, yet the pick is stored and read back: the lists are kept whichever
  // mode is chosen.
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "JobID", 0, "j9", &error)) << error;
  EXPECT_EQ(pay::readPayLimits().vendors, std::vector<uint32_t>{2});
  EXPECT_EQ(pay::readPayLimits().jobs, std::vector<std::string>{"J9"});   // each list its own picks, jobs in upper case
  // another vendor and another job are picks of their own; a job typed again in another case is not
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "VendorID", 5, "", &error)) << error;
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "JobID", 0, "J1", &error)) << error;
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "JobID", 0, "J9", &error)) << error;
  EXPECT_EQ(pay::readPayLimits().vendors, (std::vector<uint32_t>{2, 5}));
  // J9 was picked before J1, so the list is expected in job order and not in the order of picking.
  EXPECT_EQ(pay::readPayLimits().jobs, (std::vector<std::string>{"J1", "J9"}));
  // a pick taken off the list is gone from it
  for (const auto& r : pay::pickedList(rec.LimitID, "VendorID"))
    if (r.NumericValue == 5) {
      // Takes the RecordID of the pick, not the vendor number, which is why the list is searched
      // first.
      EXPECT_TRUE(pay::removePicked(r.RecordID));
    }
  for (const auto& r : pay::pickedList(rec.LimitID, "JobID"))
    if (r.StringValue.str() == "J1") {
      EXPECT_TRUE(pay::removePicked(r.RecordID));
    }
  EXPECT_EQ(pay::readPayLimits().vendors, std::vector<uint32_t>{2});
  EXPECT_EQ(pay::readPayLimits().jobs, std::vector<std::string>{"J9"});
  // created still holds true from the first call, so finding it false shows that the call writes
  // it when the record exists already. The stamp may be left out when no save follows.
  ASSERT_TRUE(pay::ensurePayLimits(rec, &created, &error));
  EXPECT_FALSE(created);
  ASSERT_TRUE(pay::clearPayLimits(&error)) << error;
  const pay::PayLimits after = pay::readPayLimits();
  EXPECT_FALSE(after.active());
  EXPECT_EQ(after.vendors, std::vector<uint32_t>{2});   // the picked lists stay
  EXPECT_EQ(after.jobs, std::vector<std::string>{"J9"});
  // Reads the stored records directly, since active() alone could not tell which field was left
  // set.
  for (const auto& r : all<APLimitsRecord>("APLimits")) {
    // APLimits holds records of other reports too, told apart by Report.
    if (r.Report.str() != "Payment Selection") continue;
    // Pairs each field's name with its outcome so that a failure names the field. The two choice
    // fields go back to "B", not to blank.
    const std::pair<const char*, bool> cleared[] = {
        {"SelectedVendors", r.SelectedVendors == 0}, {"VendorFrom", r.VendorFrom == 0}, {"VendorTo", r.VendorTo == 0},
        {"DateFrom", r.DateFrom == 0}, {"DateTo", r.DateTo == 0}, {"DueDate", r.DueDate == 0},
        {"DiscountDate", r.DiscountDate == 0}, {"RefFrom", r.RefFrom.isZero()}, {"RefTo", r.RefTo.isZero()},
        {"SelectedJobs", r.SelectedJobs == 0}, {"JobFrom", rt::clip(r.JobFrom.str()).empty()},
        {"JobTo", rt::clip(r.JobTo.str()).empty()}, {"JobNonJob", r.JobNonJob.str() == "B"}, {"InvoiceType", r.InvoiceType.str() == "B"},
        {"Overpayments", r.Overpayments == 0}, {"RetentionInAging", r.RetentionInAging == 0},
        {"DuplicateNumber", r.DuplicateNumber == 0}};
    for (const auto& [field, ok] : cleared) EXPECT_TRUE(ok) << field << " left as it was";
  }
  size_t records = 0;
  // Adds 1 for each matching record. Two calls of ensurePayLimits, a save and two clears must
  // leave a single one.
  for (const auto& r : all<APLimitsRecord>("APLimits")) records += r.Report.str() == "Payment Selection";
  EXPECT_EQ(records, 1u);
}

// Limits saved while job cost was installed, the company's job cost then taken off in its settings:
// the window hides the job, invoice-type and miscellaneous choices, and none of them limits.
TEST_F(Limits, WithoutJobCostTheChoicesTheWindowHidesLimitNothing) {
  APLimitsRecord rec;
  std::string error;
  twkap::ReadStamp read;
  // A null created is accepted when the caller does not need to know whether the record is new.
  ASSERT_TRUE(pay::ensurePayLimits(rec, nullptr, &error, &read)) << error;
  // Each of these five choices would by itself drop the plain invoice below: it has no job, is of
  // type "T", has no discount and owes more than its retention.
  rec.SelectedJobs = 2;
  rec.JobNonJob = "J";
  rec.InvoiceType = "S";
  rec.DuplicateNumber = 1;
  rec.RetentionInAging = 1;
  ASSERT_TRUE(pay::savePayLimits(rec, &error, read)) << error;
  ASSERT_TRUE(pay::addPicked(rec.LimitID, "JobID", 0, "J1", &error)) << error;
  const APInvRecord plain = openInvoice(7, "", "T", kToday, kToday);
  // Without this check the later expectations would prove nothing, as the invoice might have
  // passed all along.
  ASSERT_FALSE(pay::readPayLimits().passes(plain, kToday)) << "with job cost the choices limit";

  struct Modes {   // the next test finds job cost installed, whatever happens here
    // Runs however the test is left. The modes are not part of the test's own objects, so they
    // would otherwise carry over.
    ~Modes() { applyCompanyModes(SystemsRecord{}); }
  } restore;
  // Starts from the current settings so that NoJobCost is the one mode that changes. The changed
  // copy is applied but not saved here.
  SystemsRecord company = readCompanySettings();
  company.NoJobCost = 1;
  applyCompanyModes(company);   // as Company Settings does when its set-up is saved
  // Read anew after each change of mode, so the limits tested are those a form opened at that
  // point would get.
  const pay::PayLimits without = pay::readPayLimits();
  EXPECT_TRUE(without.passes(plain, kToday));
  EXPECT_FALSE(without.active());
  company.NoJobCost = 0;
  applyCompanyModes(company);
  EXPECT_FALSE(pay::readPayLimits().passes(plain, kToday)) << "the saved choices come back with job cost";
}

// A write the store refuses (as a full disk would) is reported as a failure and leaves the limits as
// they were: the record made as the form first opens, the limits saved, Clear Limits, a pick added
// to a list or taken off it, and the ready-to-pay listing's format.
TEST_F(Limits, AWriteTheStoreRefusesIsReportedAndLeavesTheLimitsAsTheyWere) {
  struct Case {
    const char* what;
    const char* file;
    const char* op;                                    // the write refused
    std::function<void()> before;                      // what is on file first
    std::function<bool(std::string*)> run;             // the operation, true when it says it is done
    std::function<void()> after;                       // the limits as they were
    // False for removePicked, which takes no error string and can report a failure by its result
    // alone.
    bool explains = true;                              // the operation gives its error
  };
  // Leaves vendors 2 to 3 as the range and vendor 2 as the one pick, the values the after checks
  // look for. A failed ASSERT here leaves the lambda, not the test.
  auto saved = [] {
    APLimitsRecord rec;
    std::string error;
    twkap::ReadStamp read;
    ASSERT_TRUE(pay::ensurePayLimits(rec, nullptr, &error, &read)) << error;
    rec.SelectedVendors = 1;
    rec.VendorFrom = 2;
    rec.VendorTo = 3;
    ASSERT_TRUE(pay::savePayLimits(rec, &error, read)) << error;
    ASSERT_TRUE(pay::addPicked(rec.LimitID, "VendorID", 2, "", &error)) << error;
  };
  auto records = [](const char* report) {
    size_t n = 0;
    for (const auto& r : all<APLimitsRecord>("APLimits")) n += r.Report.str() == report;
    return n;
  };
  // Looked up when the operation runs, because the record is deleted and made again for each case
  // and its number is not known when the table is built.
  auto limitId = [] {
    for (const auto& r : all<APLimitsRecord>("APLimits"))
      if (r.Report.str() == "Payment Selection") return r.LimitID;
    // Written 0u because both returns of the lambda must have the same type.
    return 0u;
  };
  const Case cases[] = {
      {"the record made as the form first opens", "APLimits", "Insert", [] {},
       [](std::string* error) {
         APLimitsRecord rec;
         bool created = false;
         twkap::ReadStamp read;
         return pay::ensurePayLimits(rec, &created, error, &read);
       },
       [&] { EXPECT_EQ(records("Payment Selection"), 0u); }},
      {"the limits saved", "APLimits", "Update", [] {},
       [](std::string* error) {
         APLimitsRecord rec;
         twkap::ReadStamp read;
         // The Insert that makes the record is let through, since this case refuses Update; a
         // fresh record that limits nothing is what stays on file.
         if (!pay::ensurePayLimits(rec, nullptr, error, &read)) return false;
         rec.SelectedVendors = 1;
         rec.VendorFrom = 2;
         rec.VendorTo = 3;
         return pay::savePayLimits(rec, error, read);
       },
       [] { EXPECT_FALSE(pay::readPayLimits().active()); }},
      {"Clear Limits", "APLimits", "Update", saved, [](std::string* error) { return pay::clearPayLimits(error); },
       [] {
         // Still active with the range from saved, so a refused clearing has not taken off part of
         // the limits.
         const pay::PayLimits now = pay::readPayLimits();
         EXPECT_TRUE(now.active());
         EXPECT_EQ(now.rec.SelectedVendors, 1);
         EXPECT_EQ(now.rec.VendorTo, 3u);
       }},
      {"a vendor added to the list", "LimList", "Insert", saved,
       [&](std::string* error) { return pay::addPicked(limitId(), "VendorID", 3, "", error); },
       [] { EXPECT_EQ(pay::readPayLimits().vendors, std::vector<uint32_t>{2}); }},
      {"a vendor taken off the list", "LimList", "Delete", saved,
       [&](std::string*) { return pay::removePicked(pay::pickedList(limitId(), "VendorID").at(0).RecordID); },
       [] { EXPECT_EQ(pay::readPayLimits().vendors, std::vector<uint32_t>{2}); }, false},
      {"the ready-to-pay listing's format", "APLimits", "Insert", [] {},
       [](std::string* error) {
         // The listing's format lives in APLimits too, under its own Report name, so a refused
         // Insert must leave no record of that name.
         APLimitsRecord format;
         return pay::ensureReadyToPayFormat(format, error);
       },
       [&] { EXPECT_EQ(records("Pay Select Listing"), 0u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& r : all<APLimitsRecord>("APLimits")) {
      db::Buffer<APLimitsRecord> b("APLimits");
      db::Access<APLimitsRecord> a(b);
      // The key goes into the buffer first; Fetch then finds the record by it, and Delete removes
      // the record fetched.
      b.LimitID = r.LimitID;
      ASSERT_EQ(a.Fetch(APLimitsRecord::KeyLimitID), db::Level::Benign);
      ASSERT_EQ(a.Delete(), db::Level::Benign);
    }
    // The picks are in a file of their own and are removed separately, so that a case's list holds
    // just what its own before step adds.
    for (const auto& r : all<LimListRecord>("LimList")) ASSERT_TRUE(pay::removePicked(r.RecordID));
    c.before();
    // As std::string, op is compared with the probe's const char* by its text; two plain pointers
    // would be compared by address.
    const std::string file = c.file, op = c.op;
    // The probe returns true to let a write through and false to refuse it. For "APLimits" and
    // "Update", an Insert into APLimits or an Update of LimList still goes through. It is set
    // after before(), whose own writes must succeed.
    db::WriteProbe was = db::setWriteProbe([&](const std::string& f, const char* o) { return !(f == file && op == o); });
    std::string error;
    const bool done = c.run(&error);
    // Puts the former probe back before anything is checked; otherwise the refusal of Delete on
    // LimList would also stop the next round's emptying.
    db::setWriteProbe(was);
    EXPECT_FALSE(done);
    if (c.explains) {
      EXPECT_NE(error, "");
    }
    // Runs with writes allowed again and reads the store afresh, so it sees what was really kept
    // and not what the operation held in memory.
    c.after();
  }
}

}  // namespace
}  // namespace payments_test
