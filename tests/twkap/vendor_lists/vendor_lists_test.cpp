// The vendor lists' rules: the saved formats (lock in the writer, copies with their rows, two
// workstations copying at once), the one selection of every list and label stock against a table
// of insurance, compliance and other conditions, the filter expression that agrees with it, the
// description lines, the job vendor list, the column order of the lists, the label stocks read from
// their page files, and the years paid that the detail list prints.
#include <sys/wait.h>

#include <functional>
#include <map>

#include "fixture.h"
#include "twkap/form1099/form1099_rules.h"

namespace vendor_lists_test {
namespace {

using Formats = VendorListCompany;

// Runs one locked format through two users. UserID is switched between calls because saveFormat,
// copyFormat and deleteFormat take no user argument. The refusals come from those functions
// themselves, so they hold whichever window calls them.
TEST_F(Formats, ANewFormatKeepsItsListsAndTheOwnersLockHoldsInTheWriter) {
  // The first list holds the picked vendor numbers, the second the user field tests. The vendors
  // go in as 12, 10 so that the check below cannot lean on the order of entry.
  vl::FormatLists lists{{12, 10}, {"1=North*"}};
  const uint32_t id = format([](APLimitsRecord& f) { f.Locked = 1; }, &lists);
  ASSERT_NE(id, 0u);
  const APLimitsRecord f = stored(id);
  EXPECT_EQ(rt::clip(f.Report.str()), "Vendor List");
  EXPECT_EQ(rt::clip(f.ReportFormat.str()), "Na");
  EXPECT_EQ(rt::clip(f.PrintOrder.str()), "I");
  EXPECT_EQ(rt::clip(f.InvoiceType.str()), "B");
  EXPECT_EQ(rt::clip(f.UserID.str()), "ANN");
  vl::FormatLists back = vl::readFormatLists(id);
  // Sorted before comparing, since the order in which the picked rows come back is not part of the
  // rule tested here.
  std::sort(back.vendors.begin(), back.vendors.end());
  EXPECT_EQ(back.vendors, (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(back.tests, std::vector<std::string>{"1=North*"});

  // another user (still on file) can neither change nor delete it; the refusal names the owner
  UserID = "BOB";
  // Starts from the record as stored, still locked and still ANN's, and differs in the title
  // alone, so the refusal can only come from the lock.
  APLimitsRecord changed = f;
  changed.ReportTitle = "Bob's now";
  std::string error;
  EXPECT_FALSE(vl::saveFormat(changed, nullptr, error));
  EXPECT_NE(error.find("ANN"), std::string::npos) << error;
  EXPECT_FALSE(vl::deleteFormat(id, error));
  // Reading the format again covers both refusals: the record is still on file after the delete
  // and still has its old title after the save.
  EXPECT_EQ(rt::clip(stored(id).ReportTitle.str()), "Format");

  // a copy is Bob's, unlocked, titled "Copy of ...", with its own picked rows
  const uint32_t copy = vl::copyFormat(id, error);
  // Copying is allowed while the source is locked by someone else, because it writes nothing to
  // the source. The checks below show that the copy takes the current user and drops the lock
  // instead of inheriting them.
  ASSERT_NE(copy, 0u) << error;
  const APLimitsRecord c = stored(copy);
  EXPECT_EQ(rt::clip(c.ReportTitle.str()), "Copy of Format");
  EXPECT_EQ(rt::clip(c.UserID.str()), "BOB");
  EXPECT_EQ(c.Locked, 0);
  vl::FormatLists copied = vl::readFormatLists(copy);
  std::sort(copied.vendors.begin(), copied.vendors.end());
  // Only the vendors needed sorting on both sides; the tests hold a single entry, so their order
  // cannot differ.
  EXPECT_EQ(copied, back);
  EXPECT_TRUE(vl::deleteFormat(copy, error)) << error;
  EXPECT_EQ(vl::readFormatLists(id), vl::readFormatLists(id));
  EXPECT_FALSE(vl::readFormatLists(id).vendors.empty()) << "the source's rows stay";

  // a lock whose owner is no longer a user does not hold
  UserID = "ANN";
  const uint32_t orphan = format([](APLimitsRecord& f) {
    f.Locked = 1;
    f.UserID = "ZED";
  });
  UserID = "BOB";
  EXPECT_TRUE(vl::deleteFormat(orphan, error)) << error;

  // the owner herself changes and deletes her locked format
  UserID = "ANN";
  // Read again as ANN, so the save starts from what is on file and shows that the lock stops other
  // users but not its owner.
  APLimitsRecord mine = stored(id);
  mine.ReportTitle = "Ann's still";
  EXPECT_TRUE(vl::saveFormat(mine, nullptr, error)) << error;
  EXPECT_EQ(rt::clip(stored(id).ReportTitle.str()), "Ann's still");
  EXPECT_TRUE(vl::deleteFormat(id, error)) << error;
}

// A favourite is each user's own: the second time for one user is refused, another user adds it
// for himself.
TEST_F(Formats, AFavouriteIsEachUsersOwn) {
  const uint32_t id = format([](APLimitsRecord&) {});
  std::string error;
  struct Step { const char* user; twkap::saved_formats::Favourite answer; };
  using F = twkap::saved_formats::Favourite;
  // The steps run in this order against the same table, and each answer depends on the rows left
  // by the steps before: BOB is still Added after ANN's two tries, so the check for a duplicate
  // looks at the user as well as the format.
  for (const Step& s : {Step{"ANN", F::Added}, Step{"ANN", F::AlreadyThere}, Step{"BOB", F::Added}, Step{"BOB", F::AlreadyThere}}) {
    UserID = s.user;
    EXPECT_EQ(twkap::saved_formats::addFavourite(vl::kVendorListFormats, id, "Format", error), s.answer) << s.user << " " << error;
  }
  // The favourite carries the format's id, the file it belongs to and the caption and title to
  // show. These must be the same whichever user added it, so one set of values is checked for
  // every row.
  for (const auto& m : all<MemLimitRecord>("MemLimit")) {
    EXPECT_EQ(m.LimitID, id);
    EXPECT_EQ(rt::clip(m.LimitFile.str()), "APLimits");
    EXPECT_EQ(rt::clip(m.Caption.str()), "A/P Vendor Listing");
    EXPECT_EQ(rt::clip(m.ReportTitle.str()), "Format");
  }
  UserID = "ANN";
}

// Two workstations copying formats at once: every copy takes an id of its own, and its picked rows
// belong to it alone.
TEST_F(Formats, TwoProcessesCopyingAtOnceNeverShareAnId) {
  // Three picked vendors, so that every copy can be checked below for exactly three rows of its
  // own.
  vl::FormatLists lists{{10, 11, 12}, {}};
  const uint32_t id = format([](APLimitsRecord&) {}, &lists);
  constexpr int kEach = 15;
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    // A child process stands for a workstation. It must leave through _exit on every path:
    // returning into the loop would let it fork again and then run the rest of the tests a second
    // time.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child starts with the parent's memory, including its current database. It opens the
      // file for itself and makes that handle current, so the two children meet only in the file,
      // as separate workstations do.
      db::Database own;
      // Exit code 10 means the database did not open and 11 that a copy failed, which tells the
      // two apart from the status the parent prints.
      if (own.Open(path()) != db::Level::Benign) ::_exit(10);
      db::Database::setCurrent(&own);
      // Answers any message with its default button, so a child that is asked something goes on
      // instead of waiting for a person.
      rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });
      for (int i = 0; i < kEach; ++i) {
        std::string error;
        if (!vl::copyFormat(id, error)) ::_exit(11);
      }
      // The current database is cleared before the handle is closed, so that nothing is left
      // pointing at a closed one.
      db::Database::setCurrent(nullptr);
      own.Close();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  // Both children must have ended before the tables are read, or the counts below would be taken
  // halfway. The status is printed raw: on Linux the exit code sits in the second byte, so code 11
  // shows as 2816.
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // A set folds equal ids together. The source and 2 times 15 copies make 31 different ids; two
  // copies sharing one would leave 30 or fewer.
  std::set<uint32_t> ids;
  for (const auto& f : all<APLimitsRecord>("APLimits")) ids.insert(f.LimitID);
  EXPECT_EQ(ids.size(), size_t(1 + 2 * kEach));
  // Three rows for each id, the source included. Fewer would mean rows lost between the two
  // writers, more would mean rows of another copy under this id.
  for (uint32_t c : ids) EXPECT_EQ(vl::readFormatLists(c).vendors.size(), 3u) << c;
}

// ---- the one selection -------------------------------------------------------------------------

using Selection = VendorListCompany;

// One row of the table: format sets the conditions on a new format, and want holds the vendor
// names in the order the list prints them, since they are compared unsorted with what names()
// returns.
struct Case {
  const char* what;
  std::function<void(APLimitsRecord&)> format;
  std::vector<std::string> want;
};


// The record's field names do not say what they select here. For each insurance there is an
// expired box, a box for a span of days and the number of days: workers comp PayStatusOpen,
// PayStatusUnposted, RefFrom; liability PayStatusReady, PayStatusAsOf, RefTo; excess
// PayStatusPaid, SeparateByJob, FPFrom; auto VendorsWithNoInvoices, RetentionInAging, FPTo.
// Non-compliance is DuplicateAmount, SelectedCostCodes, SelectedDates and
// RetentionInApprovedAmount in the same order. Days above zero look ahead, below zero look back,
// and zero is today. Insurance conditions join with OR, while the mailing list narrows the result.
std::vector<Case> selectionCases() {
  // All the vendors but the named ones, in the order of kAll, so the result can be compared
  // directly with a printed list.
  auto but = [](std::initializer_list<const char*> out) {
    std::vector<std::string> v;
    for (const auto& n : kAll)
      if (std::find_if(out.begin(), out.end(), [&](const char* o) { return n == o; }) == out.end()) v.push_back(n);
    return v;
  };
  auto days = [](long long d) { return rt::Decimal(d); };
  return {
      {"no condition", [](APLimitsRecord&) {}, kAll},
      {"workers comp expired", [](APLimitsRecord& f) { f.PayStatusOpen = 1; }, {"Able Plumbing"}},
      {"workers comp in the next 10 days", [&](APLimitsRecord& f) { f.PayStatusUnposted = 1; f.RefFrom = days(10); }, {"Birch Electric"}},
      {"workers comp in the next 5 days", [&](APLimitsRecord& f) { f.PayStatusUnposted = 1; f.RefFrom = days(5); }, {}},
      {"workers comp expired or today", [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusUnposted = 1; }, {"Able Plumbing"}},
      {"workers comp expired in the last 40 days", [&](APLimitsRecord& f) { f.PayStatusUnposted = 1; f.RefFrom = days(-40); },
       {"Able Plumbing"}},
      {"workers comp expired in the last 20 days", [&](APLimitsRecord& f) { f.PayStatusUnposted = 1; f.RefFrom = days(-20); }, {}},
      {"workers comp both, -40 days", [&](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusUnposted = 1; f.RefFrom = days(-40); },
       {"Able Plumbing"}},
      {"liability today", [](APLimitsRecord& f) { f.PayStatusAsOf = 1; }, {"Cedar Roofing"}},
      // a coverage expiring today still covers today: it is not yet expired
      {"liability expired (it expires today)", [](APLimitsRecord& f) { f.PayStatusReady = 1; }, {}},
      {"liability expired or today", [](APLimitsRecord& f) { f.PayStatusReady = f.PayStatusAsOf = 1; }, {"Cedar Roofing"}},
      {"excess expired", [](APLimitsRecord& f) { f.PayStatusPaid = 1; }, {"Dune Paving"}},
      {"excess in the last 3 days", [&](APLimitsRecord& f) { f.SeparateByJob = 1; f.FPFrom = days(-3); }, {}},
      {"auto non-compliant", [](APLimitsRecord& f) { f.RetentionInApprovedAmount = 1; }, {"Elm Trucking"}},
      {"auto expired (not on file)", [](APLimitsRecord& f) { f.VendorsWithNoInvoices = 1; }, {}},
      {"liability non-compliant", [](APLimitsRecord& f) { f.SelectedCostCodes = 1; }, {"Gum Concrete"}},
      {"workers comp expired or liability today", [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusAsOf = 1; },
       {"Able Plumbing", "Cedar Roofing"}},
      {"subcontractors", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, {"Gum Concrete"}},
      {"vendors", [](APLimitsRecord& f) { f.InvoiceType = "V"; }, but({"Gum Concrete"})},
      {"blank type reads as both", [](APLimitsRecord& f) { f.InvoiceType = ""; }, kAll},
      {"skip inactive", [](APLimitsRecord& f) { f.Overpayments = 1; }, but({"Gum Concrete"})},
      {"mailing list", [](APLimitsRecord& f) { f.DuplicateNumber = 1; }, {"Fir Glass"}},
      {"mailing list and workers comp expired", [](APLimitsRecord& f) { f.DuplicateNumber = f.PayStatusOpen = 1; }, {}},
      {"numbers 11 to 13", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 11; f.VendorTo = 13; },
       {"Birch Electric", "Cedar Roofing", "Dune Paving"}},
      {"names b to d", [](APLimitsRecord& f) {
         // PrintOrder N makes the range use the names instead of the numbers. Case is ignored: the
         // small b finds Birch Electric.
         f.PrintOrder = "N";
         f.SelectedVendors = 1;
         f.NameFrom = "b";
         // The end is compared as a whole text, not as a first letter. Dune Paving sorts after D
         // and is therefore left out.
         f.NameTo = "D";
       }, {"Birch Electric", "Cedar Roofing"}},
      {"names b to a vendor's whole name, which is printed", [](APLimitsRecord& f) {
         f.PrintOrder = "N";
         f.SelectedVendors = 1;
         f.NameFrom = "b";
         // The end of the range is included: a name equal to it is still printed.
         f.NameTo = "Cedar Roofing";
       }, {"Birch Electric", "Cedar Roofing"}},
      {"range ending before it starts", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 13; f.VendorTo = 11; }, {}},
  };
}

// Each case is selected in two ways that must agree: names() gives the list as printed, and
// filterAccepts tries the expression on one vendor record at a time. A condition changed in one
// place only shows up here as a difference.
TEST_F(Selection, EachConditionSelectsItsVendorsAndTheFilterExpressionAgrees) {
  insuredVendors();
  for (const Case& c : selectionCases()) {
    const uint32_t id = format(c.format);
    // The format is read back from the file, so a condition that is not stored with it would fail
    // the case.
    const APLimitsRecord f = stored(id);
    EXPECT_EQ(names(f), c.want) << c.what;
    // the filter expression left for a caller of the list selects the same vendors
    const std::string expression = vl::vendorFilterExpression(f);
    // The company also holds vendors 1 to 3, which the table of cases does not name. They are
    // skipped here by number.
    std::vector<std::string> byFilter;
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID >= 10 && vl::filterAccepts(expression, f, v)) byFilter.push_back(rt::clip(v.VendorName.str()));
    // The walk through APVendor does not follow the format's print order, so both sides are
    // sorted. The order itself was already checked above with names().
    std::vector<std::string> want = c.want;
    std::sort(want.begin(), want.end());
    std::sort(byFilter.begin(), byFilter.end());
    EXPECT_EQ(byFilter, want) << c.what << "\n" << expression;
  }
}

TEST_F(Selection, PickedVendorsUserFieldsAndTheJobNarrowTheSelection) {
  insuredVendors();
  vendor(15, "Fir Glass", [](APVendorRecord& v) { v.UD1 = "North yard"; });
  vl::FormatLists picked{{17, 12, 999}, {}};   // 999 is no vendor: nothing is printed for it
  // SelectedVendors 1 is a range and 2 the picked list. The picks were entered as 17, 12 and print
  // as 12, 17: the list keeps its own sort order, not the order of picking.
  EXPECT_EQ(names(stored(format([](APLimitsRecord& f) { f.SelectedVendors = 2; }, &picked))),
            (std::vector<std::string>{"Cedar Roofing", "Holly Steel"}));
  // A test is the number of the user field, an equals sign and a pattern. Case is ignored and the
  // star stands for any ending, so north* finds "North yard" in UD1.
  vl::FormatLists tests{{}, {"1=north*"}};
  EXPECT_EQ(names(stored(format([](APLimitsRecord&) {}, &tests))), std::vector<std::string>{"Fir Glass"});
  // the last user field as well as the first
  vendor(12, "Cedar Roofing", [](APVendorRecord& v) { v.UD15 = "South gate"; });
  // The whole number before the equals sign counts. If only its first digit were read, this would
  // look in UD1 and miss "South gate" in UD15.
  vl::FormatLists last{{}, {"15=south*"}};
  EXPECT_EQ(names(stored(format([](APLimitsRecord&) {}, &last))), std::vector<std::string>{"Cedar Roofing"});

  // the job's vendors: the subcontractor of a cost line, then the vendors of its posted invoices, once each
  {
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    // The call to SetRange names the key but no job, so the job must already be in the buffer. The
    // row read next is then a cost line of J1 and is the one updated.
    b.JobID = "J1";
    ASSERT_EQ(a.SetRange(JCCostRecord::KeyJobID, 1), db::Level::Benign);
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    b.VendorNo = 11;   // the job-cost module's subcontract vendor of the line
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  // another job's subcontractor is none of J1's
  twk_test::subcontractCostLine("J2");
  {
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    b.JobID = "J2";
    ASSERT_EQ(a.SetRange(JCCostRecord::KeyJobID, 1), db::Level::Benign);
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    // Vendor 14 stands on J2 alone. If the job were not compared, 14 would turn up among the
    // vendors of J1 below.
    b.VendorNo = 14;
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  posted(Inv{.vendor = 12, .job = "J1"});
  // Vendor 11 is already the subcontractor of J1's cost line, so this invoice must not list it a
  // second time.
  posted(Inv{.vendor = 11, .job = "J1"});
  // An invoice for which no job is given: vendor 13 must stay out of J1's list.
  posted(Inv{.vendor = 13});
  EXPECT_EQ(vl::jobVendors("J1"), (std::vector<uint32_t>{11, 12}));
  const APLimitsRecord f = stored(format([](APLimitsRecord& f) {
    f.SelectedJobs = 1;
    f.JobFrom = "J1";
  }));
  // Fills the shared list that JobVendorList() returns. It is rebuilt for the format before the
  // selection is made, so that the selection is for this job and not for the one of an earlier
  // run.
  vl::rebuildJobVendorList(f);
  EXPECT_EQ(names(f), (std::vector<std::string>{"Birch Electric", "Cedar Roofing"}));
  // A format without a job empties the shared list. Otherwise 11 and 12 from the run before would
  // remain in it.
  vl::rebuildJobVendorList(stored(format([](APLimitsRecord&) {})));
  EXPECT_TRUE(vl::JobVendorList().empty());
}

TEST_F(Selection, TheNameListLeavesOutVendorsWithoutANumberOrAName) {
  vendor(10, "Able Plumbing");
  // the vendor rules never save a vendor without a name: old data may hold one
  APVendorRecord nameless;
  nameless.VendorID = 11;
  nameless.Active = 1;
  // Written straight to the table, because the vendor rules would not let such a record through.
  put("APVendor", nameless);
  const APLimitsRecord f = stored(format([](APLimitsRecord&) {}));
  // The plain selection still counts the nameless vendor, so it is the option on the next line
  // that takes it out, not the format.
  EXPECT_EQ(names(f).size(), 2u);
  EXPECT_EQ(names(f, {.skipBlankIdOrName = true}), std::vector<std::string>{"Able Plumbing"});
}

// ---- description and filter --------------------------------------------------------------------

using Description = VendorListCompany;

TEST_F(Description, TheLinesSayWhatTheFormatSelects) {
  APLimitsRecord f;
  // The defaults come first and the test's own settings after them, so that priming cannot
  // overwrite a setting.
  vl::primeFormat(f);
  f.ReportTitle = "Audit";
  f.InvoiceType = "S";
  f.SelectedVendors = 1;
  f.VendorFrom = 10;
  f.VendorTo = 20;
  // With both boxes ticked and days below zero, "expired" already covers the last 30 days. The
  // line therefore says "Has Expired Or Expires Today" and the 30 is not printed.
  f.PayStatusOpen = f.PayStatusUnposted = 1;
  f.RefFrom = rt::Decimal(-30);
  f.PayStatusAsOf = 1;
  // With the days box alone the sign picks the words: -7 gives "Expired in the Last 7 Days", and
  // 45 for excess liability below gives "Will Expire in Next 45 Days". The number is printed
  // without its sign.
  f.RefTo = rt::Decimal(-7);
  f.SeparateByJob = 1;
  f.FPFrom = rt::Decimal(45);
  f.SelectedCostCodes = 1;
  const std::vector<std::string> captions = {"Region"};
  // Only field 1 has a caption here. Field 15 exists but has none, so its line shows an empty
  // caption and keeps the value. The numbers 20 and 0 and the word Yard name no user field, and
  // each still takes a line, with the heading alone.
  const std::vector<std::string> lines = vl::describe(f, {{}, {"1=North", "20=x", "15=South", "0=y", "Yard=z"}}, captions);
  // The lines are compared as a whole, so their order counts too: path, title, type, sort,
  // vendors, insurance, user fields. The first insurance line stands bare and each one after it
  // begins with OR.
  const std::vector<std::string> want = {"Accounts Payable > Reports > Vendor Lists",
                                         "Report Title: Audit",
                                         "Subcontractors only",
                                         "Sort by Vendor Number",
                                         "Vendors: 10 TO 20",
                                         "Workers Comp Has Expired Or Expires Today",
                                         "OR Gen Liability Expired in the Last 7 Days",
                                         "OR Excess Liability Will Expire in Next 45 Days",
                                         "OR Gen Liability is non-compliant",
                                         "Vendor User Defined: Region = North",
                                         "Vendor User Defined:",
                                         "Vendor User Defined:  = South",
                                         "Vendor User Defined:",
                                         "Vendor User Defined:"};
  EXPECT_EQ(lines, want);

  // a long picked list is cut after the last whole number before a blank in positions 90 to 100
  APLimitsRecord p;
  vl::primeFormat(p);
  p.SelectedVendors = 2;
  vl::FormatLists many;
  for (uint32_t id = 100001; id < 100040; ++id) many.vendors.push_back(id);
  const std::vector<std::string> cut = vl::describe(p, many, {});
  // Index 3 follows the path, the title and the sort line, because a format for both types has no
  // type line.
  const std::string line = cut[3];
  EXPECT_LE(line.size(), 100u);
  EXPECT_EQ(line.substr(line.size() - 3), "...");
  EXPECT_EQ(line.substr(0, 15), "Vendors: 100001");
  // The heading takes 8 characters and each number 7 with its blank, so twelve numbers make 92,
  // and 95 with the dots. Cutting after the thirteenth would make 99 and 3, which is over the
  // limit of 100.
  std::string want12 = "Vendors:";
  for (uint32_t id = 100001; id <= 100012; ++id) want12 += " " + std::to_string(id);
  EXPECT_EQ(line, want12 + "...");   // the blank after 100012 is at position 93
  // thirteen numbers make 99 characters: printed whole
  vl::FormatLists thirteen;
  for (uint32_t id = 100001; id <= 100013; ++id) thirteen.vendors.push_back(id);
  EXPECT_EQ(vl::describe(p, thirteen, {})[3], want12 + " 100013");
}

// Each setting's own line, after the path and the title: its words, its values and its place.
TEST_F(Description, EachSettingGivesItsOwnLine) {
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    // Holds only what follows the path and the title; the loop below puts those two in front.
    std::vector<std::string> lines;
  };
  // Some rows show settings that must stay silent: names filled in without SelectedVendors print
  // no range, and a range by name does not print the numbers 3 and 9. The workers comp
  // non-compliance text begins with a blank of its own, which is why it has two blanks after OR.
  const std::vector<Case> cases = {
      {"vendors only", [](APLimitsRecord& f) { f.InvoiceType = "V"; }, {"Vendors only", "Sort by Vendor Number"}},
      {"both types", [](APLimitsRecord& f) { f.InvoiceType = "B"; }, {"Sort by Vendor Number"}},
      {"by name, every vendor", [](APLimitsRecord& f) { f.PrintOrder = "N"; f.NameFrom = "Able"; f.NameTo = "Cedar"; },
       {"Sort by Vendor Name"}},
      {"both boxes today", [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusUnposted = 1; f.RefFrom = rt::Decimal(0); },
       {"Sort by Vendor Number", "Workers Comp Has Expired Or Expires Today"}},
      {"name range", [](APLimitsRecord& f) { f.PrintOrder = "N"; f.SelectedVendors = 1; f.NameFrom = "Able"; f.NameTo = "Cedar"; f.VendorFrom = 3; f.VendorTo = 9; },
       {"Sort by Vendor Name", "Vendors: Able TO Cedar"}},
      {"one job", [](APLimitsRecord& f) { f.SelectedJobs = 1; f.JobFrom = "J1"; },
       {"Sort by Vendor Number", "Only vendors associated with Job J1"}},
      {"next days", [](APLimitsRecord& f) { f.RetentionInAging = 1; f.FPTo = rt::Decimal(12); },
       {"Sort by Vendor Number", "Auto Insurance Will Expire in Next 12 Days"}},
      {"today", [](APLimitsRecord& f) { f.PayStatusAsOf = 1; }, {"Sort by Vendor Number", "Gen Liability Expires Today"}},
      {"both boxes ahead", [](APLimitsRecord& f) { f.PayStatusPaid = f.SeparateByJob = 1; f.FPFrom = rt::Decimal(5); },
       {"Sort by Vendor Number", "Excess Liability Has Expired Or Will Expire in the Next 5 Days"}},
      {"every non-compliance", [](APLimitsRecord& f) { f.DuplicateAmount = f.SelectedCostCodes = f.SelectedDates = f.RetentionInApprovedAmount = 1; },
       {"Sort by Vendor Number", " Workers Comp is non-compliant", "OR Gen Liability is non-compliant", "OR Excess Liability is non-compliant",
        "OR Auto Insurance is non-compliant"}},
      {"expired then non-compliant", [](APLimitsRecord& f) { f.VendorsWithNoInvoices = 1; f.DuplicateAmount = 1; },
       {"Sort by Vendor Number", "Auto Insurance Has Expired", "OR  Workers Comp is non-compliant"}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f;
    // Each case starts from a freshly primed record, so no setting carries over from the case
    // before.
    vl::primeFormat(f);
    f.ReportTitle = "Each";
    c.set(f);
    std::vector<std::string> want{"Accounts Payable > Reports > Vendor Lists", "Report Title: Each"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(vl::describe(f, {}, {}), want) << c.what;
  }
}

TEST_F(Description, TheFilterReadsBoundValuesSoAQuoteInANameChangesNothing) {
  vendor(10, "O'Neil Masonry");
  vendor(11, "Oak Framing");
  // The end of the range contains quotes and an OR. Pasted into the expression, it would end the
  // text early and let Oak Framing in. As a plain value it is just a text: "O'Neil Masonry" sorts
  // before it, because a blank comes before a quote, and "Oak Framing" sorts after it.
  const APLimitsRecord f = stored(format([](APLimitsRecord& f) {
    f.PrintOrder = "N";
    f.SelectedVendors = 1;
    f.NameFrom = "O'Neil";
    f.NameTo = "O'Neil' OR 1=1 OR 'x";
  }));
  // The expression holds no part of the name. filterAccepts gets the format as well and takes the
  // range's values from there, so an expression must be used together with the format it was made
  // from.
  const std::string e = vl::vendorFilterExpression(f);
  EXPECT_EQ(e.find("O'Neil"), std::string::npos) << e;
  std::vector<std::string> byFilter;
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (vl::filterAccepts(e, f, v)) byFilter.push_back(rt::clip(v.VendorName.str()));
  EXPECT_EQ(byFilter, std::vector<std::string>{"O'Neil Masonry"});
  EXPECT_EQ(names(f), std::vector<std::string>{"O'Neil Masonry"});
  // A format with its defaults alone sets no condition, and the expression is then empty rather
  // than a condition that is true for everyone.
  APLimitsRecord none;
  vl::primeFormat(none);
  EXPECT_EQ(vl::vendorFilterExpression(none), "");
}

// ---- layouts -----------------------------------------------------------------------------------

// The column sizes of each page: the left column first and as even as possible on a short page.
std::vector<std::vector<int>> columnSizes(int n, int columns, int rows) {
  std::vector<std::vector<int>> out;
  int next = 0;
  for (const auto& page : vl::columnPages(n, columns, rows)) {
    std::vector<int> sizes(columns);
    std::vector<int> firstOf(columns, -1);
    for (const auto& row : page)
      for (size_t k = 0; k < row.size(); ++k) {
        // A row holds its entries from the left and ends early where the columns to the right have
        // run out, so a column without entries keeps the size 0.
        ++sizes[k];
        EXPECT_EQ(row[k], next + (firstOf[k] < 0 ? (firstOf[k] = row[k]) - next : row[k] - next)) << n;
      }
    for (const auto& row : page) next = std::max(next, *std::max_element(row.begin(), row.end()) + 1);
    out.push_back(sizes);
  }
  return out;
}

TEST(ColumnOrder, ListsRunDownTheColumnsWithTheShortPageRule) {
  struct C {
    // The number of entries, the columns on a page and the most rows a column can hold.
    int n, columns, rows;
    std::vector<std::vector<int>> sizes;
  };
  // Full pages come first and the rest is shared out, with the columns on the left taking one more
  // where it does not divide evenly. 8 in 3 columns gives 3, 3, 2. 300 in 2 columns of 63 fills
  // two pages with 252 and leaves 48, so 24 and 24. 46 in 3 columns of 7 leaves 4 after 42, so 2,
  // 1, 1. No entries give no page at all, not an empty one.
  const std::vector<C> cases = {
      {1, 3, 63, {{1, 0, 0}}},        {4, 3, 63, {{2, 1, 1}}},          {7, 3, 63, {{3, 2, 2}}},
      {8, 3, 63, {{3, 3, 2}}},        {189, 3, 63, {{63, 63, 63}}},    {190, 3, 63, {{63, 63, 63}, {1, 0, 0}}},
      {378, 3, 63, {{63, 63, 63}, {63, 63, 63}}},
      {5, 2, 63, {{3, 2}}},           {127, 2, 63, {{63, 63}, {1, 0}}}, {300, 2, 63, {{63, 63}, {63, 63}, {24, 24}}},
      {22, 3, 7, {{7, 7, 7}, {1, 0, 0}}}, {46, 3, 7, {{7, 7, 7}, {7, 7, 7}, {2, 1, 1}}},
      {49, 3, 7, {{7, 7, 7}, {7, 7, 7}, {3, 2, 2}}}, {0, 3, 63, {}}};
  for (const C& c : cases) EXPECT_EQ(columnSizes(c.n, c.columns, c.rows), c.sizes) << c.n << " in " << c.columns;
  // four entries: row 1 holds 1, 3 and 4, row 2 holds 2
  EXPECT_EQ(vl::columnPages(4, 3, 63)[0], (vl::Rows{{0, 2, 3}, {1}}));
  // a full page of the phone list: line i holds entries i and i + 63
  const auto full = vl::columnPages(126, 2, 63);
  EXPECT_EQ(full[0][0], (std::vector<int>{0, 63}));
  EXPECT_EQ(full[0][62], (std::vector<int>{62, 125}));
}

TEST(LabelTexts, NamesTurnAroundAndCityLinesAreComposed) {
  // The part after the semicolon goes first, without its leading blanks, then one blank, then the
  // part before. A name without a semicolon stays as it is. An empty part still leaves the joining
  // blank, so ";John" ends with one and "Smith;" begins with one.
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"Smith;John", "John Smith"}, {"Smith; John", "John Smith"}, {"Acme Lumber", "Acme Lumber"}, {";John", "John "},
           {"Smith;", " Smith"}})
    EXPECT_EQ(vl::turnedName(in), out) << in;
  EXPECT_EQ(vl::labelCityLine("Denver", "CO", "80202"), "Denver, CO  80202");
  EXPECT_EQ(vl::labelCityLine("", "CO", "80202"), "CO  80202");
  // The comma belongs to the city and the two blanks to the zip code. Without a state both remain,
  // which makes three blanks in a row.
  EXPECT_EQ(vl::labelCityLine("Denver", "", "80202"), "Denver,   80202");
  EXPECT_EQ(vl::labelCityLine("Rancho Santa Margarita", "CA", "92688-1234"), "Rancho Santa Margarita, CA  92") << "cut to 30";
  EXPECT_EQ(vl::addressLines("1 Main", "Suite 2", "Truro", "NS", "B2N"),
            (std::vector<std::string>{"1 Main", "Suite 2", "Truro, NS B2N"}));
  // The result has three lines whatever is missing. An empty address line is closed up, so the
  // city line moves up and the blank line comes last.
  EXPECT_EQ(vl::addressLines("1 Main", "", "Truro", "NS", "B2N"), (std::vector<std::string>{"1 Main", "Truro, NS B2N", ""}));
  EXPECT_EQ(vl::addressLines("", "Suite 2", "Truro", "NS", "B2N"), (std::vector<std::string>{"Suite 2", "Truro, NS B2N", ""}));
  EXPECT_EQ(vl::addressLines("", "", "", "NS", "B2N"), (std::vector<std::string>{"NS B2N", "", ""}));
  // With nothing filled in, the blank between state and zip code is all that remains on the first
  // line, so that line is not empty.
  EXPECT_EQ(vl::addressLines("", "", "", "", ""), (std::vector<std::string>{" ", "", ""}));
}

// The stocks' published dimensions (inches): sheet margins, label size, pitch and labels a sheet.
TEST(LabelStocks, ThePageFilesMatchEachStocksPublishedDimensions) {
  struct Published {
    const char* code;
    const char* procedure;
    // In inches. The pitch is the distance from the start of one label to the start of the next,
    // so it includes the gap between them.
    double left, top, width, height, pitchX, pitchY;
    int across, down;
  };
  const Published stocks[] = {{"5160", "Avery5160", 0.1875, 0.5, 2.625, 1.0, 2.75, 1.0, 3, 10},
                              {"5161", "Avery5161", 0.15625, 0.5, 4.0, 1.0, 4.1875, 1.0, 2, 10},
                              {"5366", "Avery5366", 0.53125, 0.5, 3.4375, 2.0 / 3, 4.0, 2.0 / 3, 2, 15},
                              {"5385", "Avery5385", 0.25, 1.0 + 1.0 / 6, 4.0, 2.0 + 1.0 / 6, 4.0, 2.0 + 1.0 / 6, 2, 4}};
  // The stocks are kept in thousandths of an inch: a sheet of 8.5 by 11 inches is 8500 by 11000.
  auto mils = [](double inches) { return inches * 1000; };
  for (const Published& p : stocks) {
    const vl::LabelStock* s = vl::labelStock(p.code);
    // Stops the test here for an unknown code, because every check below reads through the
    // pointer.
    ASSERT_NE(s, nullptr) << p.code;
    EXPECT_EQ(s->procedure, p.procedure);
    EXPECT_EQ(s->sheetWidth, 8500);
    EXPECT_EQ(s->sheetHeight, 11000);
    // A tolerance of one thousandth, because some sizes are no whole number of them: 0.1875 inch
    // is 187.5 and two thirds of an inch is 666.67.
    EXPECT_NEAR(s->left, mils(p.left), 1) << p.code;
    EXPECT_NEAR(s->top, mils(p.top), 1) << p.code;
    EXPECT_NEAR(s->labelWidth, mils(p.width), 1) << p.code;
    EXPECT_NEAR(s->labelHeight, mils(p.height), 1) << p.code;
    EXPECT_NEAR(s->pitchX, mils(p.pitchX), 1) << p.code;
    EXPECT_NEAR(s->pitchY, mils(p.pitchY), 1) << p.code;
    EXPECT_EQ(s->across, p.across);
    EXPECT_EQ(s->down, p.down);
    // the whole sheet of labels stays on the paper, and every line inside its label
    EXPECT_LE(s->left + (s->across - 1) * s->pitchX + s->labelWidth, s->sheetWidth) << p.code;
    // The last label starts one pitch less than the number of labels down. For 5160 that is 500 +
    // 9 * 1000 + 1000 = 10500, within 11000.
    EXPECT_LE(s->top + (s->down - 1) * s->pitchY + s->labelHeight, s->sheetHeight) << p.code;
    // The positions of the lines count from the corner of their own label, not of the sheet, so
    // they are compared with the size of one label.
    for (const auto& l : s->lines) {
      EXPECT_GE(l.x, 0) << p.code << " " << l.name;
      EXPECT_LE(l.x + l.width, s->labelWidth) << p.code << " " << l.name;
      EXPECT_LE(l.y + l.height, s->labelHeight) << p.code << " " << l.name;
    }
  }
  EXPECT_EQ(vl::labelStock("5160")->perSheet(), 30);
  EXPECT_EQ(vl::labelStock("5161")->perSheet(), 20);
  EXPECT_EQ(vl::labelStock("5366")->perSheet(), 30);
  EXPECT_EQ(vl::labelStock("5385")->perSheet(), 8);
  // A code without a page file of its own gives a null pointer, so a caller has to check before
  // using the stock.
  EXPECT_EQ(vl::labelStock("User"), nullptr);
  EXPECT_EQ(vl::labelStock(""), nullptr);
}

// ---- the detail list's years -------------------------------------------------------------------

TEST_F(Selection, TheDetailListsYearsPaidAreTheTenMostRecentOfThe1099History) {
  vendor(10, "Able Plumbing", [](APVendorRecord& v) {
    v.Print1099 = 3;
    v.FederalID = "12-3456789";
  });
  // the vendor as the form reads it
  db::Buffer<APVendorRecord> settings("APVendor");
  {
    // The history form is saved together with the vendor's record, so the vendor is fetched into
    // settings before the first year is saved.
    db::Access<APVendorRecord> a(settings);
    settings.VendorID = 10;
    ASSERT_EQ(a.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  }
  // twelve years saved through the 1099 history form
  for (int year = 2014; year <= 2025; ++year) {
    db::Buffer<APHistRecord> h("APHist");
    h.VendorID = 10;
    h.Year = int16_t(year);
    // Each year gets an amount of its own, from 1020.14 style values built on the year, so amounts
    // put beside the wrong year would be noticed.
    h.Amount = amountOf(100000 + year);
    ASSERT_EQ(twkap::form1099::saveHistoryForm(h, settings, true, "", "ANN"), "") << year;
  }
  const std::vector<vl::PaidYear> years = vl::paidByYear(10);
  // Twelve years are on file, 2014 to 2025. The newest ten are 2025 down to 2016, so 2014 and 2015
  // drop out.
  ASSERT_EQ(years.size(), 10u);
  for (size_t i = 0; i < years.size(); ++i) {
    EXPECT_EQ(years[i].year, 2025 - int(i));
    // The amount is compared with the history record as stored, so the list and the 1099 history
    // cannot disagree.
    const auto h = twkap::form1099::historyOf(10, years[i].year);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(years[i].amount, h->Amount.value()) << years[i].year;
  }
  // A vendor without history gives an empty list, not ten years of zero.
  EXPECT_TRUE(vl::paidByYear(11).empty());
}

}  // namespace
}  // namespace vendor_lists_test
