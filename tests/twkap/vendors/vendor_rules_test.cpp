#include <algorithm>

#include "db/store.h"   // the engine, to give a table the layout of an earlier record
#include "company_builder.h"
#include "fixture.h"
#include "twkap/shared/in_files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/sys_files.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"

using namespace twkap;
using vendors_test::Company;

namespace {

using OpenAmount = Company;

// The job's cost code the builder's subcontracts bill, kept by the job-cost ledger.
void jobCostCode() { twk_test::subcontractCostLine(); }

// The balance read from the posted invoices: amounts of every kind taken off an invoice, made by
// entry, posting and a posted hand check; an overpaid invoice, which no routine leaves, is written
// by hand.
TEST_F(OpenAmount, SumsTheVendorsInvoicesOnly) {
  books();
  twk_test::CompanyBuilder built;
  for (uint32_t id : {5u, 6u, 7u, 8u}) ASSERT_TRUE(built.saveVendor(id, [](APVendorRecord&) {}));
  // 1,000 less 200 paid, 50 of retention paid and 10 of discount taken: 740 open
  const uint32_t partly = built.enterAndPost(5, {100000}, 5000, 1000);
  built.paidByHandCheck(partly, 20000, "501", rt::today(), 1000, 5000);
  const uint32_t paid = built.enterAndPost(5, {30000});   // fully paid
  built.paidByHandCheck(paid, 30000, "502", rt::today());
  built.enterAndPost(6, {99900});                          // the next vendor
  twk_test::CompanyBuilder::booksAgree("the invoices and their payments");
  auto overpaid = [](uint32_t id, uint32_t vendorId, int approved, int payments) {
    APInvRecord i = Company::invoice(id, vendorId);
    i.ApprovedAmount = approved;
    i.Payments = payments;
    return i;
  };
  put("APInv", overpaid(900, 5, 100, 150));  // -50
  put("APInv", overpaid(901, 7, 10, 30));
  struct Case { uint32_t vendor; int expected; } cases[] = {{5, 690}, {6, 999}, {7, -20}, {8, 0}};
  for (auto c : cases) {
    EXPECT_EQ(CALCAPVALUES(c.vendor, 0), rt::Decimal(c.expected)) << c.vendor;
    EXPECT_EQ(CALCAPVALUES(c.vendor, 77), rt::Decimal(c.expected)) << "the second argument is ignored";
  }
}

// The vendor's invoice list and its search read the posted invoices as the balance does; cents of
// payments, retention billed and discounts taken meet on one invoice, made by the program's routines:
// an open invoice paid in part with its retention and a discount, one paid in full less its
// discount, and a subcontract whose retention was released in part (its release posted, open) and
// is waiting for the rest.
TEST_F(OpenAmount, TheBalanceTheInvoiceListAndItsSearchAgree) {
  books();
  jobCostCode();
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord&) {}));
  const uint32_t open = built.enterAndPost(5, {100010}, 5005, 1000);
  built.paidByHandCheck(open, 20000, "501", rt::today(), 1000, 5005);
  const uint32_t paid = built.enterAndPost(5, {30000}, 0, 600);
  built.paidByHandCheck(paid, 29400, "502", rt::today(), 600);
  const uint32_t waiting = built.subcontract(5, 7550, 3000);
  const uint32_t release = built.postRetentionRelease(waiting, 2500);
  built.enterRetentionRelease(waiting, 500);
  twk_test::CompanyBuilder::booksAgree("the invoices, payments and releases");
  const APInvRecord invoices[] = {twk_test::CompanyBuilder::postedId(open), twk_test::CompanyBuilder::postedId(paid),
                                  twk_test::CompanyBuilder::postedId(waiting), twk_test::CompanyBuilder::postedId(release)};
  EXPECT_EQ(invoices[0].PayStatusFlag.str(), "O");
  EXPECT_EQ(invoices[1].PayStatusFlag.str(), "P");
  EXPECT_EQ(invoices[2].PayStatusFlag.str(), "U");
  EXPECT_EQ(invoices[2].RetentionBillingsApplied.value(), *rt::Decimal::parse("25"));

  auto totals = invoiceTotals(5, HistoryTab::All, "");
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->remaining, CALCAPVALUES(5, 0)) << "the list's total owed is the vendor's balance";
  EXPECT_EQ(totals->remaining, *rt::Decimal::parse("815.55")) << "740.05, 50.50 and the release's 25";
  EXPECT_EQ(totals->paid, *rt::Decimal::parse("569.05"));
  for (const APInvRecord& i : invoices) {
    EXPECT_EQ(invoiceRowValues(i).openAmount, invoiceRemaining(i));
    EXPECT_EQ(invoiceRowValues(i).paidAmount, invoicePaid(i));
    // a search by the amounts the list shows finds the invoice, and the hit shows those amounts
    for (InvoiceSearchType type : {InvoiceSearchType::AmountRemaining, InvoiceSearchType::AmountPaid}) {
      InvoiceSearch s;
      s.type = type;
      s.amount = type == InvoiceSearchType::AmountPaid ? invoicePaid(i) : invoiceRemaining(i);
      if (s.amount.isZero()) continue;  // a search needs an amount
      EXPECT_TRUE(matchesListSearch(i, s)) << i.InvoiceID;
      auto hits = findInvoiceHits(5, s, HistoryTab::All, "");
      auto hit = std::find_if(hits.begin(), hits.end(), [&](const InvoiceHit& h) { return h.invoiceId == i.InvoiceID; });
      ASSERT_NE(hit, hits.end()) << i.InvoiceID;
      EXPECT_EQ(hit->amountRemaining, invoiceRemaining(i)) << i.InvoiceID;
      EXPECT_EQ(hit->amountPaid, invoicePaid(i)) << i.InvoiceID;
    }
  }
}

TEST_F(OpenAmount, RecalculationWritesEveryBalanceInOneRun) {
  books();
  put("APVendor", vendor(1, "Able"));
  put("APVendor", vendor(2, "Baker"));
  put("APVendor", vendor(3, "Charlie"));
  twk_test::CompanyBuilder built;
  built.enterAndPost(1, {12000});
  built.enterAndPost(2, {8000});
  // the vendor records this test is about, changed by hand: Baker made inactive after its invoice,
  // and every balance out of step with the invoices
  auto vendorNo = [](uint32_t id) { return [id](const APVendorRecord& v) { return v.VendorID == id; }; };
  change<APVendorRecord>("APVendor", vendorNo(1), [](APVendorRecord& v) { v.CurrentBalance = 7; });
  change<APVendorRecord>("APVendor", vendorNo(2), [](APVendorRecord& v) {
    v.Active = 0;
    v.CurrentBalance = 0;
  });
  change<APVendorRecord>("APVendor", vendorNo(3), [](APVendorRecord& v) { v.CurrentBalance = 55; });  // no invoices: the balance is 0
  allowUser("ABC");
  std::vector<int> progress;
  RecalcResult r = recalculateAllBalances("ABC", [&](int p) { progress.push_back(p); });
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(storedVendor(1).CurrentBalance.value(), rt::Decimal(120));
  EXPECT_EQ(storedVendor(2).CurrentBalance.value(), rt::Decimal(80)) << "inactive vendors too";
  EXPECT_TRUE(storedVendor(3).CurrentBalance.isZero());
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
}

using NewVendor = Company;

TEST_F(NewVendor, StartsWithFixedAndCompanyDefaults) {
  SystemsRecord s;
  s.DefaultDueTerms = "Net 30 days from the invoice";
  s.DefaultDueType = "N";
  s.DefaultDueDays = 30;
  s.DefaultDiscountTerms = "2% 10 days after invoice";
  s.DefaultDiscountType = "D";
  s.DefaultDiscountDays = 10;
  s.DefaultDiscountRate = rt::Decimal::fromScaled(250, 2);
  s.DefaultTaxRate = 7.25;
  s.APAccount = "2000";
  s.SPAccount = "2100";
  s.LineItemCheckStub = 1;
  put("Systems", s);
  APVendorRecord v;
  primeNewVendor(v, readCompanySettings());
  // each value the new vendor starts with, as the vendor holds it, and what it should be
  struct Case {
    const char* what;
    std::string has, expected;
  } cases[] = {
      {"type", v.Type.str(), "V"},
      {"active", std::to_string(v.Active), "1"},
      {"no 1099 kind", std::to_string(v.Print1099), "0"},
      {"1099 box", std::to_string(v.Print1099Box), "1"},
      {"mailing list", std::to_string(v.MailingList), "1"},
      {"expirations on stub", std::to_string(v.ExpirationsOnStub), "1"},
      {"expirations on subcontract stub", std::to_string(v.ExpirationsOnSubStub), "1"},
      {"due terms, first 15 characters", v.DueTerms.str(), "Net 30 days fro"},
      {"due type", v.DueType.str(), "N"},
      {"due days", v.DueDays.value().toString(), "30"},
      {"discount terms, first 15 characters", v.DiscountTerms.str(), "2% 10 days afte"},
      {"discount type", v.DiscountType.str(), "D"},
      {"discount days", v.DiscountDays.value().toString(), "10"},
      {"discount rate", v.DiscountRate.value().toString(), "2.50"},
      {"default sales tax rate", std::to_string(v.DefaultTax), std::to_string(7.25)},
      {"accounts payable account", v.APAccount.str(), "2000"},
      {"subcontracts payable account", v.SPAccount.str(), "2100"},
      {"line items on the check stub", std::to_string(v.LineItemCheckStub), "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::clip(c.has), c.expected) << c.what;
}

std::vector<uint32_t> ids(const VendorNumberList& l) {
  std::vector<uint32_t> out;
  for (const auto& r : l.rows()) out.push_back(r.id);
  return out;
}

TEST_F(NewVendor, ProposesTheLowestFreeNumber) {
  VendorNumberList empty;
  empty.build();
  EXPECT_EQ(ids(empty), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(empty.rows().back().display, "Higher");
  EXPECT_EQ(empty.proposal(false), 1u);

  for (uint32_t id : {1, 2, 4, 7}) put("APVendor", vendor(id, "V"));
  VendorNumberList list;
  list.build();
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{3, 5, 6, 8, 0}));
  EXPECT_EQ(list.rows()[0].display, "       3");
  EXPECT_EQ(list.proposal(false), 3u);
  EXPECT_EQ(list.proposal(true), 8u) << "the company keeps the next number";

  list.saved(3);
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{5, 6, 8, 0}));
  EXPECT_EQ(list.proposal(false), 5u);
  list.saved(8);
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{5, 6, 9, 0}));
}

TEST_F(NewVendor, FreeNumberListIsBoundedWhateverTheHighestNumber) {
  put("APVendor", vendor(99999998, "Far"));
  VendorNumberList list(50);
  list.build();
  ASSERT_EQ(list.rows().size(), 52u);  // 50 free numbers, the next number, "Higher"
  EXPECT_EQ(list.rows()[0].id, 1u);
  EXPECT_EQ(list.rows()[49].id, 50u);
  EXPECT_EQ(list.rows()[50].id, 99999999u);
  EXPECT_EQ(list.rows()[50].display, "99999999");
  EXPECT_EQ(list.nextNumber(), 99999999u);
}

// Vendor numbers have eight digits: after vendor 99999999 there is no next number (100000000 could
// be neither shown in the list nor typed in the number's entry), whether the list is built after it
// or the vendor is saved in the run; the proposal is then the lowest free number, kept or not.
TEST_F(NewVendor, NoNumberPastEightDigitsIsOffered) {
  put("APVendor", vendor(99999999, "Far"));
  VendorNumberList list(50);
  list.build();
  ASSERT_EQ(list.rows().size(), 51u);  // 50 free numbers and "Higher"
  EXPECT_EQ(list.rows()[49].id, 50u);
  EXPECT_EQ(list.rows()[50].display, "Higher");
  EXPECT_EQ(list.nextNumber(), 0u);
  EXPECT_EQ(list.proposal(false), 1u);
  EXPECT_EQ(list.proposal(true), 1u) << "no next number to keep";
  for (const auto& r : list.rows()) EXPECT_LE(r.display.size(), 8u) << r.display;

  database().RemoveFile("APVendor");
  put("APVendor", vendor(1, "Near"));
  put("APVendor", vendor(99999998, "Far"));
  VendorNumberList run(50);
  run.build();
  EXPECT_EQ(run.proposal(true), 99999999u);
  run.saved(99999999);
  EXPECT_EQ(run.nextNumber(), 0u);
  EXPECT_EQ(run.rowOf(100000000), -1);
  EXPECT_EQ(run.proposal(true), 2u);
  EXPECT_EQ(run.rows().back().display, "Higher");

  database().RemoveFile("APVendor");
  for (uint32_t id : {1u, 2u, 99999999u}) put("APVendor", vendor(id, "Full"));
  VendorNumberList none(2, 2);   // reads two numbers in use: nothing free among them
  none.build();
  EXPECT_EQ(none.proposal(true), 0u) << "neither a free nor a next number: nothing is proposed";
}

TEST_F(NewVendor, FreeNumbersAreLookedForAmongABoundedNumberOfVendors) {
  for (uint32_t id = 1; id <= 12; ++id) put("APVendor", vendor(id, "V"));
  put("APVendor", vendor(20, "V"));
  VendorNumberList list(50, 10);  // reads at most 10 vendor numbers
  list.build();
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{21, 0})) << "13 to 19 lie past the numbers read";
  EXPECT_EQ(list.proposal(false), 21u);
}

TEST_F(NewVendor, ANumberWithRecordsOfADeletedVendorIsNeverProposed) {
  for (uint32_t id : {1, 2, 4, 5}) put("APVendor", vendor(id, "V"));
  NotesRecord note;  // left by vendor 3, deleted long ago
  note.RecordID = 1;
  note.VendorID = 3;
  put("Notes", note);
  // and an invoice of vendor 6, whose record is gone: written by hand, as the vendor rules forbid
  // deleting a vendor with invoices and no routine leaves one behind
  put("APInv", invoice(9, 6));
  VendorNumberList list;
  list.build();
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{7, 0}));
  EXPECT_EQ(list.proposal(false), 7u);
  EXPECT_EQ(list.nextNumber(), 7u);
}

using SaveChecks = Company;

TEST_F(SaveChecks, StopOrGoOn) {
  put("APVendor", vendor(1, "ACME Supply", 1, "1 Main St"));
  put("APVendor", vendor(2, "Other Co", 0, "9 Elm Rd"));
  put("APVendor", vendor(3, "Harbor Fuel", 1, "100 Harbor Rd"));
  auto v = [](const char* name, const char* address = "", uint8_t print1099 = 0, const char* fed = "") {
    APVendorRecord r = Company::vendor(10, name, 1, address);
    r.Print1099 = print1099;
    r.FederalID = fed;
    return r;
  };
  const int Yes = rt::Button::Yes, No = rt::Button::No;
  struct Case {
    const char* what;
    APVendorRecord vendor;
    std::vector<int> answers;
    SaveStop expected;
    std::string firstTitle;
  } cases[] = {
      {"blank name", v("   "), {}, SaveStop::Name, "Required Field"},
      {"1099 without id, Yes", v("New", "", 1, " "), {Yes}, SaveStop::FederalID, "Missing Federal ID"},
      {"1099 without id, No", v("New", "", 2), {No}, SaveStop::None, "Missing Federal ID"},
      {"no 1099, no question", v("New"), {}, SaveStop::None, ""},
      {"name in other case, No", v("acme supply"), {No}, SaveStop::DuplicateName, "Duplicate Vendor Name Found"},
      {"name duplicate, Yes", v("ACME SUPPLY", "1 MAIN ST"), {Yes}, SaveStop::None, "Duplicate Vendor Name Found"},
      {"leading blank differs", v(" ACME Supply"), {}, SaveStop::None, ""},
      {"inactive address, No", v("New", "9 elm rd"), {No}, SaveStop::DuplicateAddress, "Duplicate Vendor Address Found"},
      {"blank address", v("New", ""), {}, SaveStop::None, ""},
      {"an address that another one holds within it", v("New", "00 Harbor Rd"), {}, SaveStop::None, ""},
  };
  for (auto& c : cases) {
    shown.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(runVendorSaveChecks(c.vendor, true), c.expected) << c.what;
    EXPECT_EQ(shown.empty() ? "" : shown[0].title, c.firstTitle) << c.what;
    EXPECT_EQ(shown.size(), c.answers.size() + (c.expected == SaveStop::Name ? 1 : 0)) << c.what;
  }
  shown.clear();
  EXPECT_EQ(runVendorSaveChecks(v("acme supply"), false), SaveStop::None) << "duplicate scan off";
  EXPECT_TRUE(shown.empty());
}

TEST_F(SaveChecks, MessagesNameTheOtherVendorAndSkipItself) {
  put("APVendor", vendor(4, "Stone Works", 1, "5 Quarry Ln"));
  APVendorRecord self = vendor(4, "Stone Works", 1, "5 Quarry Ln");
  EXPECT_EQ(scanDuplicateVendors(self), SaveStop::None);
  EXPECT_TRUE(shown.empty()) << "re-saving a vendor never finds itself";
  answers = {rt::Button::No};
  EXPECT_EQ(scanDuplicateVendors(vendor(9, "New Name", 1, "5 QUARRY LN")), SaveStop::DuplicateAddress);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "Vendor (4) Stone Works has already been entered with this address.|Do you still want to save this vendor?");
  answers = {rt::Button::No};
  shown.clear();
  scanDuplicateVendors(vendor(9, "stone works"));
  EXPECT_EQ(shown[0].text,
            "A vendor named stone works has already been entered (Vendor ID 4).|Do you still want to save this vendor?");
  EXPECT_EQ(shown[0].icon, rt::Icon::Question);
}

TEST(DerivedFields, CodesFromTheFormsChoices) {
  EXPECT_EQ(accountOnCheck(false, false), 0);
  EXPECT_EQ(accountOnCheck(true, false), 1);
  EXPECT_EQ(accountOnCheck(false, true), 2);
  EXPECT_EQ(accountOnCheck(true, true), 3);
  struct { const char* text; char code; } compliance[] = {
      {"Compliant", 'C'}, {"Compliant with minor deficiencies", 'M'}, {"Compliant with waiver(s) applied", 'W'},
      {"Non compliant", 'N'}, {"Not Used", ' '}, {"anything", ' '}};
  for (auto c : compliance) EXPECT_EQ(complianceCode(c.text), c.code) << c.text;
  EXPECT_EQ(complianceText("X"), "Not Used");
  EXPECT_EQ(complianceText("W"), "Compliant with waiver(s) applied");
  EXPECT_EQ(invoiceTypeFromText("Subcontract Invoice"), 2);
  EXPECT_EQ(invoiceTypeFromText("Other"), std::nullopt);
  EXPECT_EQ(payTypeFromText("Paid by Credit Card"), 3);
  EXPECT_EQ(payTypeFromText("Open"), 1);
  EXPECT_EQ(payTypeFromText("Paid by Handwritten Check"), 2);
  EXPECT_EQ(payTypeFromText("No Preference"), 0);
  EXPECT_EQ(invoiceTypeFromText("Trade Invoice"), 1);
  EXPECT_EQ(invoiceTypeFromText("No Preference"), 0);
  EXPECT_EQ(payTypeFromText("Other"), std::nullopt);
}

using Rights = Company;

TEST_F(Rights, FromTheUserRecordAndDeniedWithoutIt) {
  UserFileRecord u;
  u.UserID = "ABC";
  u.ChangeVendors = 1;
  u.TabRights = "1101111111";
  put("UserFile", u);
  u.UserID = "RO";
  u.ChangeVendors = 0;
  put("UserFile", u);

  UserRights abc = readUserRights("abc");
  EXPECT_TRUE(abc.changeVendors);
  EXPECT_TRUE(abc.tabVisible(1));
  EXPECT_FALSE(abc.tabVisible(3));
  int beeps = 0;  // the rule beeps through the runtime; the window layer's beeper is not loaded here
  const rt::Beeper previous = rt::setBeeper([&] { ++beeps; });
  EXPECT_TRUE(requireVendorChangeRight(abc));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(beeps, 0);

  for (const char* user : {"RO", "NOBODY"}) {
    shown.clear();
    beeps = 0;
    EXPECT_FALSE(requireVendorChangeRight(readUserRights(user))) << user;
    EXPECT_EQ(beeps, 1) << user;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Access Denied");
    EXPECT_EQ(shown[0].text, "Your user access level is insufficient to make changes to the Vendor File.");
  }
  rt::setBeeper(previous);
}

using ActivityLog = Company;

TEST_F(ActivityLog, WrittenOnlyWhenTheSettingIsTwo) {
  EXPECT_FALSE(logUserActivity(0, "ABC", kVendorArea, "x"));
  EXPECT_FALSE(logUserActivity(1, "ABC", kVendorArea, "x"));
  EXPECT_TRUE(all<UserLogRecord>("UserLog").empty());
  std::string name(50, 'N');
  EXPECT_TRUE(logUserActivity(2, "ABC", kVendorArea, vendorLogText("Deleted", 4294967295u, name)));
  auto rows = all<UserLogRecord>("UserLog");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Area, "AP Vendors");
  EXPECT_EQ(rows[0].UserID, "ABC");
  EXPECT_EQ(rows[0].Description.str(), "Deleted vendor (4294967295) " + name);
  EXPECT_NE(rows[0].RecordID, 0u);
}


// The vendor form's lien waivers of a paid invoice: one per check that paid it, for what the check
// paid; a check that was voided (its payment taken back by the void) paid nothing and gets none.
using VendorLienWaivers = Company;
TEST_F(VendorLienWaivers, AVoidedCheckGetsNoWaiver) {
  books();
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.LienWaivers = 1; });
  // the posting of the void keeps its alert under the company's name
  struct Restore {
    std::string was = CompanyID.str();
    ~Restore() { CompanyID = was; }
  } restore;
  CompanyID = "VND";
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord&) {}));
  const uint32_t id = built.enterAndPost(5, {30000});
  built.paidByHandCheck(id, 30000, "2002", rt::date(6, 1, 2026));
  ASSERT_TRUE(built.voidChecks(5).posted);
  built.paidByHandCheck(id, 30000, "2004", rt::date(6, 10, 2026));
  twk_test::CompanyBuilder::booksAgree("the invoice paid, voided and paid again");
  const APInvRecord paid = twk_test::CompanyBuilder::postedId(id);
  ASSERT_EQ(paid.PayStatusFlag.str(), "P");
  ASSERT_TRUE(createLienWaivers(paid, "ANN").has_value());
  std::vector<std::string> made;
  for (const auto& w : all<APLienRecord>("APLien")) made.push_back(rt::clip(w.CheckNumber.str()) + " " + w.Amount.toString());
  EXPECT_EQ(made, std::vector<std::string>{"2004 300.00"});
}

}  // namespace

TEST(EmployeeVendorName, LastNameSuffixFirstAndMiddle) {
  struct Case {
    const char *last, *suffix, *first, *middle, *name, *expected;
  };
  const Case cases[] = {
      {"SMITH", "JR", "JOHN", "A", "", "SMITH, JR; JOHN A"},
      {"SMITH", "", "JOHN", "A", "", "SMITH; JOHN A"},
      {"SMITH", "", "JOHN", "", "", "SMITH; JOHN"},
      {"", "", "", "", "John Smith", "John Smith"},  // name parts not kept: the whole name
  };
  for (const Case& c : cases) {
    twkap::PREmpRecord e;
    e.LastName = c.last;
    e.Suffix = c.suffix;
    e.FirstName = c.first;
    e.MiddleName = c.middle;
    e.Name = c.name;
    EXPECT_EQ(twkap::employeeVendorName(e), c.expected);
  }
}

namespace {

using UpgradedCompany = vendors_test::Company;

// A company whose user file was made before the rights of the invoice actions existed: the users
// are kept, and each may do what the invoice-posting right let it do before.
TEST_F(UpgradedCompany, UsersKeepTheirRightsWhenTheInvoiceActionRightsAreAdded) {
  using namespace twkap;
  struct User { const char* id; uint8_t post, change; } users[] = {{"PST", 1, 1}, {"VEW", 0, 0}, {"CHG", 0, 1}};
  for (const User& u : users) {
    UserFileRecord r;
    r.UserID = u.id;
    r.FirstName = u.id;
    r.PostAPInvoices = u.post;
    r.ChangeVendors = u.change;
    r.TabRights = "1111111111";
    put("UserFile", r);
  }
  // the table as the earlier layout had it, on this engine
  for (const db::FieldDef& f : db::dictionary().get("UserFile").fields)
    if (!f.addedFrom.empty()) {
      ASSERT_EQ(database().impl().exec("ALTER TABLE \"UserFile\" DROP COLUMN \"" + f.name + "\""), 0) << f.name;
    }
  reopen();

  for (const User& u : users) {
    const UserRights r = readUserRights(u.id);
    ASSERT_TRUE(r.found) << u.id;
    EXPECT_EQ(r.changeVendors, u.change != 0) << u.id;
    EXPECT_EQ(r.tabRights, "1111111111") << u.id;
    for (bool right : {r.paySelection, r.voidChecks, r.lienWaivers, r.voidInvoices}) EXPECT_EQ(right, u.post != 0) << u.id;
  }
  // the rights are the users' own from now on
  db::Buffer<UserFileRecord> b("UserFile");
  db::Access<UserFileRecord> a(b);
  b.UserID = "VEW";
  ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
  b.LienWaivers = 1;
  ASSERT_EQ(a.Update(), db::Level::Benign) << db::errorText();
  EXPECT_TRUE(readUserRights("VEW").lienWaivers);
  EXPECT_FALSE(readUserRights("VEW").paySelection);
}

// A company made before the user record had a middle initial, and before a phone's type, a contact
// manager's web site and an item's description held their full length: the users and rows are kept,
// the initial starts blank, and the longer values are kept whole from then on.
TEST_F(UpgradedCompany, AFileOfTheEarlierLayoutTakesTheInitialAndTheLongerTexts) {
  using namespace twkap;
  UserFileRecord u;
  u.UserID = "PAT";
  u.FirstName = "Pat";
  u.LastName = "Lee";
  put("UserFile", u);
  PhoneRecord p;
  p.RecordID = 1;
  p.VendorID = 1;
  p.Type = "C";
  p.Number = "555-0100";
  put("Phone", p);
  ASSERT_EQ(database().impl().exec("ALTER TABLE \"UserFile\" DROP COLUMN \"MiddleInitial\""), 0);
  reopen();
  const auto users = all<UserFileRecord>("UserFile");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].LastName.str(), "Lee");
  EXPECT_EQ(users[0].MiddleInitial.str(), "");
  change<UserFileRecord>("UserFile", [](const UserFileRecord& r) { return r.UserID.str() == "PAT"; },
                         [](UserFileRecord& r) { r.MiddleInitial = "Q"; });
  EXPECT_EQ(all<UserFileRecord>("UserFile")[0].MiddleInitial.str(), "Q");
  EXPECT_EQ(all<PhoneRecord>("Phone").at(0).Type.str(), "C") << "the stored type is kept";
  // the full lengths, stored and read back whole on this engine
  change<PhoneRecord>("Phone", [](const PhoneRecord&) { return true; }, [](PhoneRecord& r) { r.Type = "Answering1"; });
  EXPECT_EQ(all<PhoneRecord>("Phone").at(0).Type.str(), "Answering1");
  CMMasterRecord c;
  c.RecordID = 1;
  c.EntityType = "V";
  c.EntityID = "1";
  c.WebSite = std::string(50, 'w');
  put("CMMaster", c);
  EXPECT_EQ(all<CMMasterRecord>("CMMaster").at(0).WebSite.str(), std::string(50, 'w'));
  INMasterRecord i;
  i.ItemID = "BOLT";
  i.Description = std::string(60, 'd');
  put("INMaster", i);
  EXPECT_EQ(all<INMasterRecord>("INMaster").at(0).Description.str(), std::string(60, 'd'));
}

}  // namespace
