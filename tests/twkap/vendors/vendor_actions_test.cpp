#include <functional>
#include <algorithm>
#include <map>

#include "company_builder.h"
#include "fixture.h"
#include "rt/datetime.h"
#include "twkap/checks/check_run.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/vendor_logic.h"

using namespace twkap;
using vendors_test::Company;

namespace {

std::map<uint32_t, APInvRecord> invoicesById() {
  std::map<uint32_t, APInvRecord> out;
  for (const auto& i : Company::all<APInvRecord>("APInv")) out[i.InvoiceID] = i;
  return out;
}

using Propagation = Company;

// The job's cost code the builder's subcontracts bill, kept by the job-cost ledger.
void jobCostCode() { twk_test::subcontractCostLine(); }

// The vendor's invoices in every pay status, made by the program's routines: open (posted), waiting
// for a retention release (a subcontract whose release is in a batch) and paid (by a posted hand
// check); "R" is written by hand, as no routine gives a posted invoice that status.
struct Statuses {
  uint32_t open = 0, waiting = 0, ready = 900, paid = 0, otherVendor = 0;
};
Statuses invoicesOfEveryStatus(twk_test::CompanyBuilder& built) {
  Statuses s;
  EXPECT_TRUE(built.saveVendor(5, [](APVendorRecord&) {}));
  EXPECT_TRUE(built.saveVendor(6, [](APVendorRecord&) {}));
  jobCostCode();
  s.open = built.enterAndPost(5, {10000});
  s.paid = built.enterAndPost(5, {4000});
  built.paidByHandCheck(s.paid, 4000, "501", rt::today());
  s.otherVendor = built.enterAndPost(6, {2500});
  s.waiting = built.subcontract(5, 30000, 3000);
  built.enterRetentionRelease(s.waiting, 3000);
  twk_test::CompanyBuilder::booksAgree("the invoices of every status");
  Company::put("APInv", Company::invoice(s.ready, 5, "R"));
  auto inv = invoicesById();
  EXPECT_EQ(inv[s.open].PayStatusFlag, "O");
  EXPECT_EQ(inv[s.waiting].PayStatusFlag, "U");
  EXPECT_EQ(inv[s.paid].PayStatusFlag, "P");
  EXPECT_EQ(inv[s.otherVendor].PayStatusFlag, "O");
  return s;
}

TEST_F(Propagation, HoldReachesTheVendorsOpenInvoicesOnly) {
  books();
  twk_test::CompanyBuilder built;
  const Statuses s = invoicesOfEveryStatus(built);
  allowUser("ABC");
  ASSERT_TRUE(placeInvoiceHold(s.open, "Disputed", "ABC"));   // held by itself before
  EXPECT_EQ(PropagateHoldFlag(5, 1), 1) << "an invoice held already is not written again";
  EXPECT_EQ(invoicesById()[s.open].HoldReason, "Disputed");
  auto inv = invoicesById();
  EXPECT_EQ(inv[s.open].HoldPayment, 1);
  EXPECT_EQ(inv[s.waiting].HoldPayment, 1) << "waiting for a retention release is open";
  EXPECT_EQ(inv[s.ready].HoldPayment, 0);
  EXPECT_EQ(inv[s.paid].HoldPayment, 0);
  EXPECT_EQ(inv[s.otherVendor].HoldPayment, 0) << "another vendor";
  EXPECT_EQ(PropagateHoldFlag(5, 0), 2);
  EXPECT_EQ(invoicesById()[s.open].HoldPayment, 0);
}

TEST_F(Propagation, RemitToAsksAndSkipsPaidInvoices) {
  books();
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord&) {}));
  const uint32_t open = built.enterAndPost(5, {10000});
  const uint32_t paid = built.enterAndPost(5, {4000});
  built.paidByHandCheck(paid, 4000, "501", rt::today());
  // written by hand: no routine gives a posted invoice the status "R"
  APInvRecord already = invoice(900, 5, "R");
  already.RemitTo = 42;
  put("APInv", already);
  shown.clear();
  EXPECT_EQ(PropagateRemitTo(5, "42", "42"), 0) << "unchanged default";
  EXPECT_TRUE(shown.empty());
  answers = {rt::Button::No};
  EXPECT_EQ(PropagateRemitTo(5, "42", ""), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Confirm Changing Remit-To Address");
  EXPECT_EQ(invoicesById()[open].RemitTo, 0u);
  answers = {rt::Button::Yes};
  EXPECT_EQ(PropagateRemitTo(5, "42", ""), 1);
  auto inv = invoicesById();
  EXPECT_EQ(inv[open].RemitTo, 42u);
  EXPECT_EQ(inv[paid].RemitTo, 0u) << "paid invoices keep their address";
  shown.clear();
  EXPECT_EQ(PropagateRemitTo(5, "42", ""), 0) << "nothing left to change: no question";
  EXPECT_TRUE(shown.empty());
  // a default that does not read as a number is the vendor's own address
  answers = {rt::Button::Yes};
  EXPECT_EQ(PropagateRemitTo(5, "4x", "42"), 2);
  EXPECT_EQ(invoicesById()[open].RemitTo, 0u);
}

TEST(ContactSplit, ByBlanks) {
  struct { const char* contact, *first, *middle, *last; } cases[] = {
      {"Cher", "Cher", "", ""},
      {"Ann Lee", "Ann", "", "Lee"},
      {"Ann Marie Lee", "Ann", "M", "Lee"},
      {"Ann Marie Jo Lee", "Ann", "M", "Lee"},
      {" Ann Lee", "", "A", "Lee"},
      {"Bartholomew-Fitzgerald-Smythe", "Bartholomew-Fitzgera", "", ""},
  };
  for (auto c : cases) {
    ContactName n = splitContact(c.contact);
    EXPECT_EQ(n.first, c.first) << c.contact;
    EXPECT_EQ(n.middle, c.middle) << c.contact;
    EXPECT_EQ(n.last, c.last) << c.contact;
  }
}

TEST_F(Propagation, ContactRecordIsKeptInStepButNeverCreated) {
  APVendorRecord v = vendor(5, "Acme");
  v.Contact = "Ann Marie Lee";
  EXPECT_FALSE(SyncContactRecord(v));
  EXPECT_TRUE(all<CMMasterRecord>("CMMaster").empty());
  CMMasterRecord cm;
  cm.EntityType = "V";
  cm.EntityID = "5";
  cm.Name = "Old";
  put("CMMaster", cm);
  EXPECT_TRUE(SyncContactRecord(v));
  auto rows = all<CMMasterRecord>("CMMaster");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "Acme");
  EXPECT_EQ(rows[0].FirstName, "Ann");
  EXPECT_EQ(rows[0].MiddleName, "M");
  EXPECT_EQ(rows[0].LastName, "Lee");
  EXPECT_FALSE(SyncContactRecord(v)) << "already in step";
}

// Each name, address and contact field of the vendor reaches its own field of the vendor's contact
// record, alone changed; the record of another kind of owner under the same number is left alone.
TEST_F(Propagation, EachFieldReachesItsOwnContactField) {
  CMMasterRecord customer;
  customer.RecordID = 1;
  customer.EntityType = "C";
  customer.EntityID = "5";
  customer.Name = "Customer Five";
  put("CMMaster", customer);
  CMMasterRecord cm;
  cm.RecordID = 2;
  cm.EntityType = "V";
  cm.EntityID = "5";
  cm.Contact = "Ann Lee";
  cm.FirstName = "Annie";   // as the contact manager keeps it
  put("CMMaster", cm);
  APVendorRecord v = vendor(5, "Acme");
  v.Address = "1 Elm";
  v.Address2 = "Unit 1";
  v.City = "Reno";
  v.State = "NV";
  v.Zip = "89501";
  v.Phone = "775-555-0100";
  v.Fax = "775-555-0101";
  v.Email = "a@acme.test";
  v.WebSite = "acme.test";
  v.Contact = "Ann Lee";
  ASSERT_TRUE(SyncContactRecord(v));
  for (const auto& r : all<CMMasterRecord>("CMMaster"))
    if (r.EntityType == "V") {
      EXPECT_EQ(r.FirstName, "Annie") << "the contact unchanged: its names stay";
    }
  using Set = void (*)(APVendorRecord&);
  const Set changes[] = {
      [](APVendorRecord& r) { r.VendorName = "Acme West"; }, [](APVendorRecord& r) { r.Address = "2 Oak"; },
      [](APVendorRecord& r) { r.Address2 = "Unit 2"; },      [](APVendorRecord& r) { r.City = "Elko"; },
      [](APVendorRecord& r) { r.State = "CA"; },             [](APVendorRecord& r) { r.Zip = "89801"; },
      [](APVendorRecord& r) { r.Phone = "775-555-0199"; },   [](APVendorRecord& r) { r.Fax = "775-555-0198"; },
      [](APVendorRecord& r) { r.Email = "b@acme.test"; },    [](APVendorRecord& r) { r.WebSite = "acme.example"; },
      [](APVendorRecord& r) { r.Contact = "Bo Ray Dunn"; },
  };
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    changes[k](v);
    EXPECT_TRUE(SyncContactRecord(v)) << "change " << k;
    CMMasterRecord got;
    for (const auto& r : all<CMMasterRecord>("CMMaster"))
      if (r.EntityType == "V") got = r;
      else EXPECT_EQ(r.Name, "Customer Five") << "change " << k;
    EXPECT_EQ(got.Name.str(), v.VendorName.str()) << k;
    EXPECT_EQ(got.Address.str(), v.Address.str()) << k;
    EXPECT_EQ(got.Address2.str(), v.Address2.str()) << k;
    EXPECT_EQ(got.City.str(), v.City.str()) << k;
    EXPECT_EQ(got.State.str(), v.State.str()) << k;
    EXPECT_EQ(got.Zip.str(), v.Zip.str()) << k;
    EXPECT_EQ(got.Phone.str(), v.Phone.str()) << k;
    EXPECT_EQ(got.Fax.str(), v.Fax.str()) << k;
    EXPECT_EQ(got.Email.str(), v.Email.str()) << k;
    EXPECT_EQ(got.WebSite.str(), v.WebSite.str()) << k;
    EXPECT_EQ(got.Contact.str(), v.Contact.str()) << k;
  }
  const CMMasterRecord last = [&] {
    for (const auto& r : all<CMMasterRecord>("CMMaster"))
      if (r.EntityType == "V") return r;
    return CMMasterRecord{};
  }();
  EXPECT_EQ(last.FirstName, "Bo");
  EXPECT_EQ(last.MiddleName, "R");
  EXPECT_EQ(last.LastName, "Dunn");
}

TEST(VendorColors, KeptInStepWithTheSave) {
  clearVendorColors();
  UpdateVendorColor(Company::vendor(3, "Zeta"));
  EXPECT_TRUE(vendorColors().empty()) << "a list not loaded yet is left to its loader";
}

using VendorColorList = Company;

TEST_F(VendorColorList, LoadRenameAndDeactivate) {
  clearVendorColors();
  put("APVendor", vendor(1, "Beta"));
  put("APVendor", vendor(2, "Alpha", 0));
  loadVendorColors(true, true);
  auto q = vendorColors();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].VQVendorName, "Alpha");
  EXPECT_EQ(q[0].VQForegroundNormal, kInactiveColor);
  EXPECT_EQ(q[0].VQForegroundSelected, kInactiveSelectedColor);
  EXPECT_EQ(q[2].VQVendorID, 0u);
  UpdateVendorColor(vendor(1, "Gamma", 0));
  UpdateVendorColor(vendor(9, "Delta"));
  q = vendorColors();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[1].VQVendorName, "Delta");
  EXPECT_EQ(q[2].VQVendorName, "Gamma") << "a renamed vendor shows its new name";
  EXPECT_EQ(q[2].VQForegroundNormal, kInactiveColor);
  EXPECT_EQ(q[3].VQVendorID, 0u) << "the blank row stays last";
  clearVendorColors();
}

using YearToDate = Company;

TEST_F(YearToDate, RebuiltFromPostedPaymentsKeepingHandEnteredBoxes) {
  books();
  CompanyID = "C1";   // the company signed on, whose settings the check void reads
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord& v) { v.VendorName = "Acme"; }));
  jobCostCode();
  // last year's checks post into 2025, opened in the ledger for them
  change<GLFiscalRecord>("GLFiscal", [](const GLFiscalRecord& f) { return f.Label.str() == "2025"; },
                         [](GLFiscalRecord& f) { f.Status = "O"; });
  // a subcontract paid by hand checks over two years, its retention in part, and a payment selected
  // for the next check run (not posted)
  const uint32_t paid = built.subcontract(5, 200000, 2000, 0, rt::date(5, 1, 2025));
  built.paidByHandCheck(paid, 10000, "501", rt::date(6, 1, 2025), 0, 1000);
  built.paidByHandCheck(paid, 5000, "502", rt::date(6, 2, 2025));
  built.paidByHandCheck(paid, 2000, "503", rt::date(2, 1, 2026));
  // an invoice whose hand check was voided: no payments, its payment rows are not counted
  const uint32_t unpaid = built.enterAndPost(5, {77700});
  built.paidByHandCheck(unpaid, 77700, "504", rt::date(2, 2, 2026));
  {
    std::string why;
    bool queued = false;
    for (const auto& c : payments::voidableChecks(5))
      if (c.checkNumber == "504") queued = payments::queueCheckVoid(c, &why);
    ASSERT_TRUE(queued) << why;
    const PostingResult voided = payments::postCheckVoids(built.answers, 0);
    ASSERT_TRUE(voided.posted) << voided.problem;
  }
  // another vendor paid the same year: none of it is this vendor's
  ASSERT_TRUE(built.saveVendor(6, [](APVendorRecord& v) { v.VendorName = "Baker"; }));
  const uint32_t othersInvoice = built.enterAndPost(6, {30000});
  built.paidByHandCheck(othersInvoice, 30000, "601", rt::date(7, 1, 2025));
  built.pendingPayment(paid, 99900);
  // grouped into a check of a run not yet printed: the payment carries its check's group mark
  EXPECT_TRUE(checks::groupPaymentsIntoChecks({}).problems.empty());
  twk_test::CompanyBuilder::booksAgree("the payments and the void");
  ASSERT_TRUE(twk_test::CompanyBuilder::postedId(unpaid).Payments.isZero());
  // years of the vendor's 1099 history typed on the 1099 history form and saved by it
  auto typed = [](int16_t y, int amount, int box7) {
    db::Buffer<APHistRecord> h("APHist");
    h.VendorID = 5;
    h.Year = y;
    h.Amount = amount;
    h.Box7 = box7;
    db::Buffer<APVendorRecord> vendor("APVendor");   // the vendor as the form reads it
    EXPECT_TRUE(placeVendor(vendor, 5));
    EXPECT_EQ(form1099::saveHistoryForm(h, vendor, true, "", "ANN"), "") << y;
  };
  typed(2025, 1, 140);   // boxes allocated by hand
  typed(2019, 300, 0);   // a year without payments and nothing by hand
  typed(2018, 300, 75);  // a year without payments, box by hand
  {  // the other vendor's year, typed the same way: not this vendor's to rebuild
    db::Buffer<APHistRecord> h("APHist");
    h.VendorID = 6;
    h.Year = 2019;
    h.Amount = 250;
    db::Buffer<APVendorRecord> vendor("APVendor");
    EXPECT_TRUE(placeVendor(vendor, 6));
    EXPECT_EQ(form1099::saveHistoryForm(h, vendor, true, "", "ANN"), "");
  }

  db::Buffer<APVendorRecord> form("APVendor");
  form.VendorID = 5;
  ASSERT_EQ(db::Access<APVendorRecord>(form).Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  form.City = "unsaved edit";
  ASSERT_EQ(rebuildYearToDate(form, rt::date(3, 1, 2026)), YtdResult::Done);

  std::map<int, APHistRecord> years;
  std::vector<APHistRecord> others;
  for (const auto& h : all<APHistRecord>("APHist"))
    if (h.VendorID == 5) years[h.Year] = h;
    else others.push_back(h);
  ASSERT_EQ(years.size(), 3u);
  ASSERT_EQ(others.size(), 1u) << "the other vendor's history stays as typed";
  EXPECT_EQ(others[0].Year, 2019);
  EXPECT_EQ(others[0].Amount.value(), rt::Decimal(250));
  EXPECT_EQ(years[2025].Amount.value(), rt::Decimal(160));
  EXPECT_EQ(years[2025].Box7.value(), rt::Decimal(140));
  EXPECT_EQ(years[2026].Amount.value(), rt::Decimal(20));
  EXPECT_TRUE(years[2018].Amount.isZero());
  EXPECT_EQ(years[2018].Box7.value(), rt::Decimal(75));

  EXPECT_EQ(form.PaidThisYear.value(), rt::Decimal(20));
  EXPECT_EQ(form.PaidLastYear.value(), rt::Decimal(160));
  APVendorRecord stored = storedVendor(5);
  EXPECT_EQ(stored.PaidThisYear.value(), rt::Decimal(20));
  EXPECT_EQ(stored.PaidLastYear.value(), rt::Decimal(160));
  EXPECT_EQ(stored.City, "") << "the form's unsaved edits are not written";
  EXPECT_EQ(db::Access<APVendorRecord>(form).TryUpdate(), db::Level::Benign) << "the form can still save";
  // a year later the figures move on a year: this year's become last year's
  ASSERT_EQ(db::Access<APVendorRecord>(form).Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  ASSERT_EQ(rebuildYearToDate(form, rt::date(3, 1, 2027)), YtdResult::Done);
  stored = storedVendor(5);
  EXPECT_TRUE(stored.PaidThisYear.isZero());
  EXPECT_EQ(stored.PaidLastYear.value(), rt::Decimal(20));
  // a form read before another station's change keeps its stamp: its save is refused, not written over
  {
    db::Buffer<APVendorRecord> other("APVendor");
    db::Access<APVendorRecord> a(other);
    other.VendorID = 5;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    other.Phone = "555-0100";
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  ASSERT_EQ(rebuildYearToDate(form, rt::date(3, 1, 2027)), YtdResult::Done);
  form.City = "stale copy";
  EXPECT_NE(db::Access<APVendorRecord>(form).TryUpdate(), db::Level::Benign) << "the form's copy was read before the change";
  EXPECT_EQ(storedVendor(5).Phone, "555-0100");

  db::Buffer<APVendorRecord> fresh("APVendor");
  fresh.VendorID = 7;
  EXPECT_EQ(rebuildYearToDate(fresh, rt::date(3, 1, 2026)), YtdResult::NotOnFile);
}

TEST(Eft, RoutingCheckDigit) {
  struct { const char* routing; RoutingCheck expected; } cases[] = {
      {"111000025", RoutingCheck::Ok},       {"111000026", RoutingCheck::BadCheckDigit},
      {"000000000", RoutingCheck::Ok},       {"", RoutingCheck::Blank},
      {"   ", RoutingCheck::Blank},          {"11100002", RoutingCheck::BadLength},
      {"1110000.2", RoutingCheck::BadLength}, {" 11100002", RoutingCheck::BadLength},
      {"-11000025", RoutingCheck::BadLength}, {"1110000250", RoutingCheck::BadLength},
  };
  for (auto c : cases) EXPECT_EQ(checkAbaRouting(c.routing), c.expected) << "'" << c.routing << "'";
  EXPECT_EQ(routingMessage(RoutingCheck::BadCheckDigit), "The ABA Routing Number is invalid.");
  EXPECT_EQ(routingMessage(RoutingCheck::BadLength), "The ABA Routing Number must be 9 numeric digits in length");
  EXPECT_EQ(maskAccount("123456789"), "*****6789");
}

TEST(Eft, PreNotificationMarker) {
  PRDDepRecord live;
  live.Routing = "111000025";
  live.Account = "1234";
  live.Amount = 1;
  struct { bool box; int amountBefore; const char* account; int expected; } cases[] = {
      {true, 0, "1234", 0}, {false, 0, "1234", 1}, {true, 1, "1234", 0}, {false, 1, "1234", 1},
      {false, 1, "9999", 0},  // a new account number needs a pre-notification again
      {false, 2, "1234", 2},  // a live account's marker is left as it is
  };
  for (auto c : cases) {
    PRDDepRecord r = live;
    r.Amount = c.amountBefore;
    r.Account = c.account;
    applyPreNote(r, c.box, &live);
    EXPECT_EQ(r.Amount.value(), rt::Decimal(c.expected)) << c.box << " " << c.amountBefore << " " << c.account;
  }
}

using EftRecord = Company;

// The vendor's EFT record as a form reads it.
EftRead storedEft(uint32_t vendorId) {
  db::Buffer<PRDDepRecord> b("PRDDep");
  db::Access<PRDDepRecord> a(b);
  b.VendorID = int32_t(vendorId);
  if (a.TryFetch(PRDDepRecord::KeyVendorID) != db::Level::Benign) return {};
  return {b.rowId(), b.revision()};
}

// Vendor 5's bank record as the EFT window fills it.
PRDDepRecord bankRecord(const char* routing) {
  PRDDepRecord r;
  r.VendorID = 5;
  r.BankName = "First Bank";
  r.Routing = routing;
  r.Account = "123456789";
  r.Type = "C";
  return r;
}

TEST_F(EftRecord, SavedWithATraceRefusedWhenInvalidRemovedWhenBlank) {
  allowUser("ABC");
  PRDDepRecord none;  // nothing entered for a vendor without an account: nothing to do, nothing said
  none.VendorID = 5;
  EXPECT_EQ(saveVendorEft(none, true, "ABC", 2, {}), EftSave::Saved);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());
  EXPECT_TRUE(all<NotesRecord>("Notes").empty());

  PRDDepRecord r = bankRecord("111000026");
  EXPECT_EQ(saveVendorEft(r, true, "ABC", 2, {}), EftSave::BadRouting);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Invalid Number");
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());

  r.Routing = "111000025";
  EXPECT_EQ(saveVendorEft(r, true, "ABC", 2, {}), EftSave::Saved);
  r.Account = "987654321";
  EXPECT_EQ(saveVendorEft(r, false, "ABC", 2, storedEft(5)), EftSave::Saved);
  auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].Account, "987654321");
  EXPECT_TRUE(deps[0].Amount.isZero()) << "a changed account is due for pre-notification";
  auto notes = all<NotesRecord>("Notes");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].Heading, "EFT Account Changed");
  EXPECT_EQ(notes[0].Note.str(),
            "> EFT Bank Name changed from '' to 'First Bank'\r\n"
            "> EFT Routing Number changed from '' to '111000025'\r\n"
            "> EFT Account Number changed from '' to '*****6789'\r\n"
            "> EFT Account Type changed to 'Checking'\r\n");
  EXPECT_EQ(notes[1].Note.str(), "> EFT Account Number changed from '*****6789' to '*****4321'\r\n");
  EXPECT_NE(notes[1].Note.str().find("'*****4321'"), std::string::npos);
  EXPECT_EQ(notes[1].Note.str().find("987654321"), std::string::npos) << "the account number is not kept in clear";
  EXPECT_EQ(all<UserLogRecord>("UserLog").size(), 2u);
  // saved again as it stands: no change to tell, so no note and no log line
  EXPECT_EQ(saveVendorEft(r, false, "ABC", 2, storedEft(5)), EftSave::Saved);
  EXPECT_EQ(all<NotesRecord>("Notes").size(), 2u);
  EXPECT_EQ(all<UserLogRecord>("UserLog").size(), 2u);

  // the bank's name cleared: the two numbers are still an account to pay, kept as they are
  r.BankName = "";
  EXPECT_EQ(saveVendorEft(r, false, "ABC", 2, storedEft(5)), EftSave::Saved);
  deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u) << "an account without its bank's name is not removed";
  EXPECT_EQ(deps[0].Routing, "111000025");
  EXPECT_EQ(deps[0].Account, "987654321");
  EXPECT_EQ(all<NotesRecord>("Notes").back().Note.str(), "> EFT Bank Name changed from 'First Bank' to ''\r\n");

  // one of the two numbers cleared: refused, the account kept as it was
  struct { const char* routing; const char* account; EftSave result; } incomplete[] = {
      {"", "987654321", EftSave::BadRouting}, {"111000025", "", EftSave::MissingAccount}};
  for (const auto& c : incomplete) {
    PRDDepRecord half = r;
    half.Routing = c.routing;
    half.Account = c.account;
    shown.clear();
    EXPECT_EQ(saveVendorEft(half, false, "ABC", 2, storedEft(5)), c.result) << "'" << c.routing << "' '" << c.account << "'";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Incomplete EFT Settings");
    deps = all<PRDDepRecord>("PRDDep");
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(deps[0].Routing, "111000025");
    EXPECT_EQ(deps[0].Account, "987654321");
  }

  // another bank's routing number and a savings account
  r.Routing = "021000021";
  r.Type = "S";
  EXPECT_EQ(saveVendorEft(r, false, "ABC", 2, storedEft(5)), EftSave::Saved);
  EXPECT_EQ(all<NotesRecord>("Notes").back().Note.str(),
            "> EFT Routing Number changed from '111000025' to '021000021'\r\n"
            "> EFT Account Type changed to 'Savings'\r\n");

  PRDDepRecord blank;
  blank.VendorID = 5;
  EXPECT_EQ(saveVendorEft(blank, true, "ABC", 0, storedEft(5)), EftSave::Saved);
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());
  EXPECT_NE(all<NotesRecord>("Notes").back().Note.str().find("EFT account removed"), std::string::npos);
}

TEST_F(EftRecord, AChangeOfAnotherStationIsNeverOverwritten) {
  allowUser("ABC");
  allowUser("XYZ");
  const PRDDepRecord r = bankRecord("111000025");
  ASSERT_EQ(saveVendorEft(r, true, "ABC", 0, {}), EftSave::Saved);
  const EftRead mine = storedEft(5);

  PRDDepRecord theirs = r;  // another station changes the account meanwhile
  theirs.Account = "555555555";
  ASSERT_EQ(saveVendorEft(theirs, true, "XYZ", 0, storedEft(5)), EftSave::Saved);

  struct Case {
    const char* what;
    PRDDepRecord record;
    EftRead read;
  } cases[] = {
      {"change", r, mine},
      {"removal", PRDDepRecord{}, mine},
      {"a new record over theirs", r, EftRead{}},
  };
  cases[1].record.VendorID = 5;
  for (auto& c : cases) {
    c.record.Account = c.what[0] == 'r' ? "" : "999999999";
    shown.clear();
    EXPECT_EQ(saveVendorEft(c.record, true, "ABC", 0, c.read), EftSave::Failed) << c.what;
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_NE(shown[0].text.find("Changed By Another Station"), std::string::npos) << shown[0].text;
    auto deps = all<PRDDepRecord>("PRDDep");
    ASSERT_EQ(deps.size(), 1u) << c.what;
    EXPECT_EQ(deps[0].Account, "555555555") << c.what;
  }

  // removed by the other station: a save from the old reading does not bring it back
  PRDDepRecord none;
  none.VendorID = 5;
  ASSERT_EQ(saveVendorEft(none, true, "XYZ", 0, storedEft(5)), EftSave::Saved);
  shown.clear();
  EXPECT_EQ(saveVendorEft(r, true, "ABC", 0, mine), EftSave::Failed);
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());
}

using Deactivate = Company;

TEST_F(Deactivate, CandidatesAndTheDeactivation) {
  books();
  allowUser("ABC");
  const int32_t since = rt::date(3, 1, 2026);
  twk_test::CompanyBuilder built;
  const std::pair<uint32_t, const char*> vendors[] = {{1, "Dormant"}, {2, "Busy"}, {3, "Paid Late"}, {4, "Already Off"}, {5, "Exactly On"}};
  for (const auto& [id, name] : vendors)
    ASSERT_TRUE(built.saveVendor(id, [&, id = id, name = name](APVendorRecord& v) {
      v.VendorName = name;
      v.Active = id == 4 ? 0 : 1;
    }));
  // invoices entered and posted with their dates, one paid by a hand check after the date
  auto posted = [&](uint32_t vendor, int32_t date) {
    auto e = built.entryOf(vendor, {twk_test::CompanyBuilder::line(10000)});
    e.inv.InvoiceDate = date;
    built.store(e);
    const PostingResult r = built.postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return twk_test::CompanyBuilder::postedNo(e.inv.InvoiceNo.str()).InvoiceID;
  };
  posted(2, since + 1);
  built.paidByHandCheck(posted(3, since - 10), 10000, "601", since + 3);
  posted(5, since);
  twk_test::CompanyBuilder::booksAgree("the invoices and the payment");
  auto list = inactiveCandidates(since);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Dormant");
  EXPECT_EQ(list[0].display(), "No Activity");
  EXPECT_EQ(list[1].name, "Exactly On");
  EXPECT_EQ(list[1].display(), "03/01/26");

  DeactivateResult r = deactivateVendors({1, 5, 77}, "ABC");
  EXPECT_EQ(r.deactivated, 2);
  EXPECT_EQ(r.missing, 1);
  EXPECT_EQ(storedVendor(1).Active, 0);
  EXPECT_EQ(storedVendor(5).Active, 0);
  EXPECT_EQ(storedVendor(2).Active, 1);
}

using Hold = Company;

TEST_F(Hold, PlacedOnceWithItsReason) {
  books();
  allowUser("ABC");
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord&) {}));
  const uint32_t id = built.enterAndPost(5, {10000});
  EXPECT_TRUE(placeInvoiceHold(id, "Disputed", "ABC"));
  EXPECT_FALSE(placeInvoiceHold(id, "Again", "ABC")) << "already held";
  EXPECT_FALSE(placeInvoiceHold(id + 1, "Missing", "ABC"));
  auto inv = invoicesById();
  EXPECT_EQ(inv[id].HoldPayment, 1);
  EXPECT_EQ(inv[id].HoldReason, "Disputed");
  // a list's hold acts on the invoice as the list showed it: refused once another station changed it
  ShownInvoice shown;
  {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    b.InvoiceID = id;
    ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
    shown.rec = b.rec();
    shown.read = stampOf(b);
  }
  ASSERT_TRUE(releaseInvoiceHold(id, "ABC"));   // another station releases it meanwhile
  std::string why;
  EXPECT_FALSE(placeInvoiceHold(shown, "Listed", "ABC", &why));
  EXPECT_NE(why.find("The hold was not placed."), std::string::npos) << why;
  EXPECT_EQ(invoicesById()[id].HoldPayment, 0);
}

using Search = Company;

TEST_F(Search, CaseInsensitiveSubstringOfNameAndAddress) {
  APVendorRecord a = vendor(1, "ACME Supply", 1, "");
  a.City = "Reno";
  a.State = "NV";
  a.Zip = "89501";
  put("APVendor", a);
  APVendorRecord b = vendor(2, "Baker's Dozen", 0, "12 Main St");
  b.Address2 = "Suite 'A'";
  put("APVendor", b);
  put("APVendor", vendor(0, "Stray Zero"));
  EXPECT_EQ(oneLineAddress(a), ", Reno, NV 89501");
  EXPECT_EQ(oneLineAddress(b), "12 Main St, Suite 'A' ");

  VendorSearchFilter s;
  auto found = [&](const char* text) {
    s.setText(text);
    std::vector<uint32_t> ids;
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (s.matches(v)) ids.push_back(v.VendorID);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(found(""), (std::vector<uint32_t>{1, 2})) << "vendor 0 is never listed";
  EXPECT_EQ(found("acme"), (std::vector<uint32_t>{1}));
  EXPECT_EQ(found("ren"), (std::vector<uint32_t>{1}));
  EXPECT_EQ(found("'a' OR 1=1"), (std::vector<uint32_t>{}));
  EXPECT_EQ(found("suite 'a'"), (std::vector<uint32_t>{2})) << "quotes are plain characters";
  EXPECT_EQ(found(" main"), (std::vector<uint32_t>{2}));
  EXPECT_EQ(found(" upply"), (std::vector<uint32_t>{}));
  s.showInactive = false;
  EXPECT_EQ(found(""), (std::vector<uint32_t>{1}));
  s.showActive = false;
  EXPECT_TRUE(found("").empty());
}

}  // namespace

namespace {

using SaveUnit = Company;

// The company keeps vendor change notes.
void keepChangeNotes() {
  Company::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.VendorChangeNotes = 1; });
}

TEST_F(SaveUnit, InsertAndChangeWriteEverythingTogether) {
  books();
  keepChangeNotes();
  allowUser("ABC");
  db::Buffer<APVendorRecord> form("APVendor");
  db::Access<APVendorRecord> access(form);
  form = vendor(3, "Acme", 1, "1 Main St");
  VendorSave how;
  how.request = 1;
  how.userId = "ABC";
  how.logSetting = 2;
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Saved);
  EXPECT_EQ(storedVendor(3).VendorName, "Acme");

  twk_test::CompanyBuilder built;
  const uint32_t open = built.enterAndPost(3, {10000});
  // the form opened again on the vendor, whose balance the posting changed
  ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  CMMasterRecord cm;
  cm.EntityType = "V";
  cm.EntityID = "3";
  put("CMMaster", cm);
  how.request = 2;
  how.before = form.rec();
  form.HoldPayment = 1;
  form.City = "Reno";
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Saved);
  EXPECT_EQ(invoicesById()[open].HoldPayment, 1);
  EXPECT_EQ(all<CMMasterRecord>("CMMaster")[0].City, "Reno");
  ASSERT_EQ(all<NotesRecord>("Notes").size(), 1u);
  auto log = all<UserLogRecord>("UserLog");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Description, "Added vendor (3) Acme");
  EXPECT_EQ(log[1].Description, "Changed vendor (3) Acme");
  EXPECT_EQ(storedVendor(3).City, "Reno");

  // the remit-to address of the unpaid invoices follows the vendor's only as answered
  auto change = [&](uint32_t id, const std::function<void(APVendorRecord&)>& edit, std::vector<int> answered) {
    form.VendorID = id;
    EXPECT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    how.request = 2;
    how.before = form.rec();
    edit(form);
    shown.clear();
    answers.assign(answered.begin(), answered.end());
    return saveVendor(how, access).outcome;
  };
  EXPECT_EQ(change(3, [](APVendorRecord& v) { v.DefaultRemitTo = "42"; }, {rt::Button::No}), SaveOutcome::Saved);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(invoicesById()[open].RemitTo, 0u) << "answered No";
  EXPECT_EQ(storedVendor(3).DefaultRemitTo, "42");
  EXPECT_EQ(change(3, [](APVendorRecord& v) { v.DefaultRemitTo = "43"; v.HoldPayment = 0; }, {rt::Button::Yes}), SaveOutcome::Saved);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(invoicesById()[open].RemitTo, 43u) << "answered Yes";
  EXPECT_EQ(invoicesById()[open].HoldPayment, 0);
  // another station gave the unpaid invoices the same remit-to while the question was open: nothing
  // is left to change, and the vendor is saved all the same
  const rt::Presenter fixture = rt::setPresenter([&](const rt::Message& m) {
    shown.push_back(m);
    EXPECT_EQ(applyRemitToChange(3, "45"), 1) << "the other station";
    return int(rt::Button::Yes);
  });
  EXPECT_EQ(change(3, [](APVendorRecord& v) { v.DefaultRemitTo = "45"; }, {}), SaveOutcome::Saved);
  rt::setPresenter(fixture);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(storedVendor(3).DefaultRemitTo, "45");
  EXPECT_EQ(invoicesById()[open].RemitTo, 45u);
  // a vendor without invoices: nothing to ask about, and a hold that reaches no invoice saves all the same
  form = vendor(4, "Baker");
  form.DefaultRemitTo = "44";
  how.request = 1;
  how.before = APVendorRecord{};
  shown.clear();
  answers.clear();
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Saved);
  EXPECT_TRUE(shown.empty()) << "no invoice to change: no question";
  EXPECT_EQ(change(4, [](APVendorRecord& v) { v.HoldPayment = 1; }, {}), SaveOutcome::Saved);
  EXPECT_EQ(storedVendor(4).HoldPayment, 1);
  // saved again as it stands: no log line
  const std::size_t lines = all<UserLogRecord>("UserLog").size();
  EXPECT_EQ(change(4, [](APVendorRecord&) {}, {}), SaveOutcome::Saved);
  EXPECT_EQ(all<UserLogRecord>("UserLog").size(), lines) << "nothing changed, nothing logged";
}

TEST_F(SaveUnit, AFailedVendorWriteLeavesNothingBehind) {
  books();
  keepChangeNotes();
  put("APVendor", vendor(3, "Acme"));
  twk_test::CompanyBuilder built;
  const uint32_t open = built.enterAndPost(3, {10000});
  db::Buffer<APVendorRecord> form("APVendor");
  db::Access<APVendorRecord> access(form);
  form.VendorID = 3;
  ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  {  // another station changes the vendor meanwhile
    db::Buffer<APVendorRecord> other("APVendor");
    db::Access<APVendorRecord> a(other);
    other.VendorID = 3;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    other.Phone = "555";
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  allowUser("ABC");
  VendorSave how;
  how.request = 2;
  how.before = form.rec();
  how.userId = "ABC";
  how.logSetting = 2;
  form.HoldPayment = 1;
  const SaveResult conflict = saveVendor(how, access);
  EXPECT_EQ(conflict.outcome, SaveOutcome::Failed);
  EXPECT_EQ(conflict.stop, SaveStop::ChangedElsewhere) << "the form is told the vendor changed elsewhere";
  EXPECT_EQ(invoicesById()[open].HoldPayment, 0);
  EXPECT_TRUE(all<NotesRecord>("Notes").empty());
  EXPECT_TRUE(all<UserLogRecord>("UserLog").empty());
  {  // the store refuses the vendor's write, as a full disk would: a failure, never a change made elsewhere
    ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    how.before = form.rec();
    form.HoldPayment = 1;
    const db::WriteProbe was = db::setWriteProbe(
        [](const std::string& file, const char* op) { return !(file == "APVendor" && std::string_view(op) == "Update"); });
    const SaveResult refused = saveVendor(how, access);
    db::setWriteProbe(was);
    EXPECT_EQ(refused.outcome, SaveOutcome::Failed);
    EXPECT_EQ(refused.stop, SaveStop::None) << "the form is not told of a change elsewhere";
    EXPECT_EQ(storedVendor(3).HoldPayment, 0);
    EXPECT_EQ(storedVendor(3).Phone, "555");
    EXPECT_EQ(invoicesById()[open].HoldPayment, 0);
    EXPECT_TRUE(all<NotesRecord>("Notes").empty());
    EXPECT_TRUE(all<UserLogRecord>("UserLog").empty());
  }

  form = vendor(3, "Second Acme");  // a number already taken
  how.request = 1;
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Stopped);
  EXPECT_TRUE(all<UserLogRecord>("UserLog").empty()) << "no \"Added vendor\" line for an insert that failed";

  how.request = 6;
  form = vendor(4, "Viewed");
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Failed);
  EXPECT_EQ(storedVendor(4).VendorID, 0u) << "view mode writes nothing";
  form.VendorID = 3;
  ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  form.City = "Viewed edit";
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Failed);
  EXPECT_EQ(storedVendor(3).City, "") << "view mode writes nothing to a vendor on file";
  // a check that stops the save stops every write
  how.request = 2;
  ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  how.before = form.rec();
  form.CreditLimit = -1;
  form.HoldPayment = 1;
  EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Stopped);
  EXPECT_EQ(storedVendor(3).HoldPayment, 0);
  EXPECT_EQ(invoicesById()[open].HoldPayment, 0);
}

// The change note follows the company's option: never, always, or asked on every change, where only
// Yes makes one. The change itself is saved whatever the answer.
TEST_F(SaveUnit, TheChangeNoteFollowsTheOptionAndTheAnswer) {
  books();
  allowUser("ABC");
  struct Case {
    const char* what;
    uint8_t option;
    std::vector<int> answered;
    std::size_t asked;
    bool noted;
  } cases[] = {
      {"never", 0, {}, 0, false},
      {"always", 1, {}, 0, true},
      {"asked, Yes", 2, {rt::Button::Yes}, 1, true},
      {"asked, No", 2, {rt::Button::No}, 1, false},
  };
  uint32_t id = 10;
  for (const Case& c : cases) {
    Company::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                   [&](SystemsRecord& s) { s.VendorChangeNotes = c.option; });
    put("APVendor", vendor(++id, "Acme"));
    db::Buffer<APVendorRecord> form("APVendor");
    db::Access<APVendorRecord> access(form);
    form.VendorID = id;
    ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign) << c.what;
    VendorSave how;
    how.request = 2;
    how.userId = "ABC";
    how.before = form.rec();
    form.City = "Reno";
    shown.clear();
    answers.assign(c.answered.begin(), c.answered.end());
    EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Saved) << c.what;
    EXPECT_EQ(shown.size(), c.asked) << c.what;
    std::size_t notes = 0;
    for (const NotesRecord& n : all<NotesRecord>("Notes")) notes += uint32_t(n.VendorID) == id;
    EXPECT_EQ(notes, c.noted ? 1u : 0u) << c.what;
    EXPECT_EQ(storedVendor(id).City, "Reno") << c.what;
  }
}

// A new vendor whose number another vendor took before the save: a number the form offered gives
// way to the next free one (past one left with a deleted vendor's records) and the user is told; a
// typed one is refused. The vendor holding the number keeps it as it was.
TEST_F(SaveUnit, ANewVendorsNumberTakenBeforeTheSave) {
  books();
  allowUser("ABC");
  for (uint32_t id : {3u, 4u}) put("APVendor", vendor(id, "Taken"));
  NotesRecord note;   // left by vendor 5, deleted long ago
  note.RecordID = 1;
  note.VendorID = 5;
  put("Notes", note);
  struct Case {
    const char* what;
    uint32_t proposed;
    SaveOutcome outcome;
    uint32_t savedAs;
    std::string message;
  } cases[] = {
      {"Offered", 3, SaveOutcome::Saved, 6, "Vendor ID Change|The automatically assigned Vendor ID will be changed |from 3 to 6."},
      {"Typed", 0, SaveOutcome::Stopped, 0, "Vendor ID In Use|Vendor ID 3 is already used by another vendor.|Choose another number."},
  };
  for (const Case& c : cases) {
    db::Buffer<APVendorRecord> form("APVendor");
    db::Access<APVendorRecord> access(form);
    form = vendor(3, c.what);
    VendorSave how;
    how.request = 1;
    how.userId = "ABC";
    how.proposed = c.proposed;
    shown.clear();
    const SaveResult r = saveVendor(how, access);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(r.numberChangedFrom, c.savedAs ? 3u : 0u) << c.what;
    EXPECT_EQ(uint32_t(form.VendorID), c.savedAs ? c.savedAs : 3u) << c.what;
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].title + "|" + shown[0].text, c.message) << c.what;
    if (c.savedAs) {
      EXPECT_EQ(storedVendor(c.savedAs).VendorName, c.what);
    }
    EXPECT_EQ(storedVendor(3).VendorName, "Taken") << c.what;
  }
  EXPECT_EQ(all<APVendorRecord>("APVendor").size(), 3u) << "only the offered number's vendor was added";

  // At the top of the numbers: the largest is offered in its turn, and past it there is none.
  put("APVendor", vendor(99999998, "Taken"));
  for (const auto& [what, savedAs] : {std::pair{"Top", 99999999u}, std::pair{"Past the top", 0u}}) {
    db::Buffer<APVendorRecord> form("APVendor");
    db::Access<APVendorRecord> access(form);
    form = vendor(99999998, what);
    VendorSave how;
    how.request = 1;
    how.userId = "ABC";
    how.proposed = 99999998;
    shown.clear();
    const SaveResult r = saveVendor(how, access);
    EXPECT_EQ(r.outcome, savedAs ? SaveOutcome::Saved : SaveOutcome::Stopped) << what;
    EXPECT_EQ(uint32_t(form.VendorID), savedAs ? savedAs : 99999998u) << what;
    if (savedAs) {
      EXPECT_EQ(storedVendor(savedAs).VendorName, what);
    }
  }
  EXPECT_EQ(all<APVendorRecord>("APVendor").size(), 5u) << "no number past the largest";
}

}  // namespace

namespace {

using VendorDelete = Company;

// One record of each kind that points at the vendor, numbered apart.
template <class R>
void own(const char* file, uint32_t recordId, uint32_t vendorId) {
  R r;
  r.RecordID = recordId;
  r.VendorID = decltype(r.VendorID)(vendorId);
  Company::put(file, r);
}

void ownDetails(uint32_t vendorId, uint32_t recordId) {
  own<NotesRecord>("Notes", recordId, vendorId);
  own<ContactRecord>("Contact", recordId, vendorId);
  own<PhoneRecord>("Phone", recordId, vendorId);
  own<ExpireRecord>("Expire", recordId, vendorId);
  own<ARShipToRecord>("ARShipTo", recordId, vendorId);
  own<PRDDepRecord>("PRDDep", recordId, vendorId);
}

template <class R>
std::size_t countOf(const char* file, uint32_t vendorId) {
  std::size_t n = 0;
  for (const R& r : Company::all<R>(file)) n += uint32_t(r.VendorID) == vendorId;
  return n;
}

std::size_t detailsOf(uint32_t vendorId) {
  return countOf<NotesRecord>("Notes", vendorId) + countOf<ContactRecord>("Contact", vendorId) +
         countOf<PhoneRecord>("Phone", vendorId) + countOf<ExpireRecord>("Expire", vendorId) +
         countOf<ARShipToRecord>("ARShipTo", vendorId) + countOf<PRDDepRecord>("PRDDep", vendorId);
}

TEST_F(VendorDelete, DetailsGoWithTheVendorAndDealingsForbidTheDelete) {
  books();
  allowUser("ABC");
  twk_test::CompanyBuilder built;
  put("APVendor", vendor(5, "Plain"));
  put("APVendor", vendor(6, "Other"));
  ownDetails(5, 1);
  ownDetails(6, 2);
  // attachments: two of the vendor deleted, one of the other
  auto attach = [](uint32_t recordId, uint32_t vendorId) {
    ImagesRecord img;
    img.RecordID = recordId;
    img.Type = "APVendor";
    img.NumericID = vendorId;
    img.FileName = "cert" + std::to_string(recordId) + ".pdf";
    Company::put("Images", img);
  };
  attach(1, 5);
  attach(2, 5);
  attach(3, 6);
  // a check of another vendor, with no co-payee, does not stop the delete
  built.pendingPayment(built.enterAndPost(6, {10000}), 10000);
  ASSERT_TRUE(deleteVendor(5, "ABC", 0));
  EXPECT_EQ(storedVendor(5).VendorID, 0u);
  EXPECT_EQ(detailsOf(5), 0u);
  EXPECT_EQ(detailsOf(6), 6u) << "another vendor's details stay";
  const auto images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 1u) << "the vendor's attachments go with it";
  EXPECT_EQ(images[0].NumericID, 6u);

  struct Dealing {
    const char* what;
    std::function<void(uint32_t)> add;
    const char* says = nullptr;   // the dealings the refusal names, when not `what`
  } dealings[] = {
      {"invoices", [&](uint32_t v) { built.enterAndPost(v, {10000}); }},
      // the invoice a posted check paid stays on file with the vendor: the check's void always
      // finds the vendor it was paid to
      {"a check posted to it",
       [&](uint32_t v) {
         EXPECT_TRUE(built.select(built.enterAndPost(v, {10000})).done);
         EXPECT_TRUE(built.checkRun().posted);
       },
       "invoices"},
      {"purchase orders", [&](uint32_t v) { built.order(v, {twk_test::CompanyBuilder::jobLine("1", "100")}); }},
      {"1099 history", [](uint32_t v) { own<APHistRecord>("APHist", 300 + v, v); }},
      // a vendor given the number later would become the co-payee of the vendor, or of the checks
      {"the co-payee of vendor (", [&](uint32_t v) { EXPECT_TRUE(built.saveVendor(200 + v, [&](APVendorRecord& r) { r.CoPayeeVendorID = v; })); }},
      {"checks paid to it as co-payee", [&](uint32_t v) { built.pendingPayment(built.enterAndPost(6, {10000}), 10000, 0, 0, "", 0, v); }},
  };
  uint32_t id = 10;
  for (const auto& d : dealings) {
    put("APVendor", vendor(id, "Traded"));
    ownDetails(id, id);
    d.add(id);
    shown.clear();
    EXPECT_FALSE(deleteVendor(id, "ABC", 0)) << d.what;
    EXPECT_EQ(storedVendor(id).VendorID, id) << d.what;
    EXPECT_EQ(detailsOf(id), 6u) << d.what << ": nothing is removed when the delete is refused";
    ASSERT_EQ(shown.size(), 1u) << d.what;
    EXPECT_EQ(shown[0].title, "Vendor Not Deleted");
    EXPECT_NE(shown[0].text.find(d.says ? d.says : d.what), std::string::npos) << shown[0].text;
    ++id;
  }
}

// A vendor number is given to a new vendor only when nothing on file still belongs to it: records a
// deleted or renumbered vendor left under it (its bank record, attachments), another vendor naming
// it as co-payee, a check paid to it as co-payee (references a company may hold from before a
// co-payee could no longer be deleted). Such a number is not offered in the Available list (a
// co-payee reference of a vendor is looked for only at the save); typed, it is refused; offered and
// found so at the save, the next free number is taken.
TEST_F(VendorDelete, NothingLeftUnderANumberGoesToANewVendor) {
  books();
  allowUser("ABC");
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord&) {}));
  ASSERT_TRUE(built.saveVendor(100, [](APVendorRecord&) {}));   // the highest number: the others are free numbers below it
  jobCostCode();
  struct Case {
    const char* what;
    uint32_t number;
    bool listed;   // still offered in the Available list
    std::function<void(uint32_t)> leave;
  } cases[] = {
      {"a bank record left under the number", 20, false, [](uint32_t n) { own<PRDDepRecord>("PRDDep", 1, n); }},
      {"an attachment left under the number", 30, false,
       [](uint32_t n) {
         ImagesRecord img;
         img.RecordID = 1;
         img.Type = "APVendor";
         img.NumericID = n;
         img.FileName = "cert.pdf";
         Company::put("Images", img);
       }},
      {"another vendor's co-payee", 40, true,
       [&](uint32_t n) { ASSERT_TRUE(built.saveVendor(2, [&](APVendorRecord& v) { v.CoPayeeVendorID = n; })); }},
      {"the co-payee of a check", 50, false,
       [&](uint32_t n) { built.pendingPayment(built.enterAndPost(1, {10000}), 10000, 0, 0, "", 0, n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.leave(c.number));
    ASSERT_EQ(storedVendor(c.number).VendorID, 0u) << "no vendor holds the number";
    VendorNumberList list;
    list.build();
    EXPECT_EQ(list.rowOf(c.number) >= 0, c.listed) << "offered in the Available list";
    EXPECT_GE(list.rowOf(c.number + 1), 0);
    for (uint32_t proposed : {0u, c.number}) {   // typed after "Higher", then offered
      db::Buffer<APVendorRecord> form("APVendor");
      db::Access<APVendorRecord> access(form);
      form = vendor(c.number, "Unrelated Supply");
      VendorSave how;
      how.request = 1;
      how.userId = "ABC";
      how.proposed = proposed;
      shown.clear();
      const SaveResult r = saveVendor(how, access);
      if (proposed == 0) {
        EXPECT_EQ(r.outcome, SaveOutcome::Stopped) << "typed";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title + "|" + shown[0].text, "Vendor ID In Use|Vendor ID " + std::to_string(c.number) +
                                                            " still has records of an earlier vendor on file.|Choose another number.");
      } else {
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << "offered";
        EXPECT_EQ(r.numberChangedFrom, c.number);
        EXPECT_EQ(uint32_t(form.VendorID), c.number + 1);
      }
      EXPECT_EQ(storedVendor(c.number).VendorID, 0u) << "the new vendor took the number";
    }
  }
}

using LienWaivers = Company;

// The waivers of a paid invoice's checks are written only for a user with the lien-waiver right,
// whoever asks for them.
TEST_F(LienWaivers, WrittenOnlyWithTheRight) {
  UserFileRecord u;
  u.UserID = "ABC";
  u.FirstName = "Ann";
  u.LastName = "Lee";
  put("UserFile", u);
  books();
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord&) {}));
  // paid by hand check 2002 as it was entered, and posted
  auto e = built.entryOf(1, {twk_test::CompanyBuilder::line(20000)});
  e.inv.PrePaid = 1;
  e.inv.CheckNo = "2002";
  e.inv.PaidDate = rt::today();
  e.inv.CheckingAccount = "1000";
  built.store(e);
  const PostingResult posted = built.postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  twk_test::CompanyBuilder::booksAgree("the invoice paid at entry");
  const APInvRecord paid = twk_test::CompanyBuilder::postedNo(e.inv.InvoiceNo.str());
  ASSERT_EQ(paid.PayStatusFlag.str(), "P");
  ASSERT_EQ(paid.CheckNo.str(), "2002");
  shown.clear();

  EXPECT_EQ(createLienWaivers(paid, "ABC"), std::nullopt);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Insufficient Access Level");
  EXPECT_NE(shown[0].text.find("Lien Waiver Printing."), std::string::npos) << shown[0].text;
  EXPECT_TRUE(all<APLienRecord>("APLien").empty());
  EXPECT_EQ(createLienWaivers(paid, "ZZZ"), std::nullopt) << "a user not on file has no rights";
  EXPECT_TRUE(all<APLienRecord>("APLien").empty());

  change<UserFileRecord>("UserFile", [](const UserFileRecord&) { return true; },
                         [](UserFileRecord& r) { r.LienWaivers = 1; });
  const auto made = createLienWaivers(paid, "ABC");
  ASSERT_TRUE(made.has_value());
  EXPECT_NE(*made, 0u);
  EXPECT_EQ(all<APLienRecord>("APLien").size(), 1u);
}

// An invoice paid in full by a check posted later (a hand check selected in payment selection, or a
// check run) carries that check's number as one paid at entry does: its lien waiver is offered and
// made for it.
TEST_F(LienWaivers, AnInvoicePaidByAPostedCheckCarriesItsNumber) {
  books();
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord&) {}));
  const uint32_t byHand = built.enterAndPost(1, {20000});
  built.paidByHandCheck(byHand, 20000, "2002", rt::today());
  const uint32_t byRun = built.enterAndPost(1, {30000});
  ASSERT_TRUE(built.select(byRun).done);
  ASSERT_TRUE(built.checkRun().posted);
  twk_test::CompanyBuilder::booksAgree("the checks");
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(byHand).CheckNo.str(), "2002");
  EXPECT_FALSE(twk_test::CompanyBuilder::postedId(byRun).CheckNo.empty());
  EXPECT_TRUE(createLienWaivers(twk_test::CompanyBuilder::postedId(byHand), "ANN").has_value());
  // the rest taken as a discount by a payment of nothing more: the invoice keeps the check that paid it
  const uint32_t discounted = built.enterAndPost(1, {10000}, 0, 200);
  built.paidByHandCheck(discounted, 9800, "2003", rt::today());
  built.paidByHandCheck(discounted, 0, "2004", rt::today(), 200);
  EXPECT_EQ(cents(twk_test::CompanyBuilder::postedId(discounted).DiscountTaken), 200);
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(discounted).CheckNo.str(), "2003");
}

}  // namespace
