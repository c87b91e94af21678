// The rules of invoice batches over the record store.
#include "company_builder.h"
#include "company_setup.h"
#include "fixture.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "twkap/invoices/trade_po_link.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"

using namespace invoices_test;
namespace inv = twkap::invoices;

namespace {

using Rules = Company;

// A hand-check payment of an invoice (payment 1, check 1001) with its share on one line.
void putPayment(uint32_t invoiceId, uint32_t detailId) {
  APInvPmBRecord pm;
  pm.RecordID = 1;
  pm.InvoiceID = invoiceId;
  pm.CheckNo = "1001";
  Company::put("APInvPmB", pm);
  APDetPmBRecord dp;
  dp.RecordID = 1;
  dp.APIPID = 1;
  dp.DetailID = detailId;
  Company::put("APDetPmB", dp);
}

// The company's books, job J1's cost code 100M the builder's subcontracts bill, and vendors 1 and 2
// saved through the vendor rules by ADM, who may change vendors.
void booksAndVendors(twk_test::CompanyBuilder& built) {
  twk_test::writeBooks();
  Company::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                                  [](UserFileRecord& u) { u.ChangeVendors = 1; });
  twk_test::subcontractCostLine();
  for (uint32_t v : {1u, 2u}) EXPECT_TRUE(built.saveVendor(v, [](APVendorRecord&) {}));
}

// ---- dates ---------------------------------------------------------------------------------------

TEST(InvoiceDates, MonthsStopAtTheMonthsLastDay) {
  struct Case { int32_t from; int months; int32_t to; } cases[] = {
      {rt::date(1, 31, 2025), 1, rt::date(2, 28, 2025)},    // not 3 March
      {rt::date(1, 31, 2024), 1, rt::date(2, 29, 2024)},    // leap year
      {rt::date(3, 31, 2025), 1, rt::date(4, 30, 2025)},
      {rt::date(3, 15, 2025), 1, rt::date(4, 15, 2025)},
      {rt::date(11, 30, 2025), 2, rt::date(1, 30, 2026)},
      {rt::date(2, 29, 2024), 12, rt::date(2, 28, 2025)},
      {rt::date(3, 31, 2025), -1, rt::date(2, 28, 2025)},
      {rt::date(1, 15, 2025), -13, rt::date(12, 15, 2023)},
      {0, 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(inv::addMonths(c.from, c.months), c.to) << c.from << " + " << c.months;
}

TEST_F(Rules, RepeatingBatchesMoveOnByTheirFrequency) {
  auto days = batch(1, "Rent", 1);
  days.Repeating = 1;
  days.FrequencyType = 0;
  days.Frequency = rt::Decimal(30);
  auto months = batch(2, "Lease", 2);
  months.Repeating = 1;
  months.FrequencyType = 1;
  months.Frequency2 = 1;
  auto zero = batch(3, "No frequency", 3);   // by months, but its months are 0
  zero.Repeating = 1;
  zero.FrequencyType = 1;
  zero.Frequency = rt::Decimal(30);
  auto plain = batch(4, "Plain", 4);   // 30 days given, but not a repeating batch
  plain.FrequencyType = 0;
  plain.Frequency = rt::Decimal(30);
  for (auto& b : {days, months, zero, plain}) put("APBatch", b);
  auto i1 = invoice(1, 1, d(1, 15, 2025));
  i1.DueDate = d(2, 14, 2025);
  i1.DiscountExpires = d(1, 25, 2025);
  auto i2 = invoice(2, 2, d(1, 31, 2025));
  i2.DueDate = d(2, 28, 2025);
  i2.PrePaid = 1;
  i2.PaidDate = d(1, 31, 2025);
  put("APInvB", i1);
  put("APInvB", i2);
  put("APInvB", invoice(3, 3, d(1, 10, 2025)));
  put("APInvB", invoice(4, 4, d(1, 10, 2025)));
  EXPECT_EQ(inv::advanceRepeatingBatches(script, {1, 2, 3, 4, 99}), 2);
  EXPECT_EQ(storedInvoice(1).InvoiceDate, d(2, 14, 2025));
  EXPECT_EQ(storedInvoice(1).DueDate, d(3, 16, 2025));
  EXPECT_EQ(storedInvoice(1).DiscountExpires, d(2, 24, 2025)) << "the discount date moves on with the invoice";
  EXPECT_EQ(storedInvoice(1).PaidDate, 0);
  EXPECT_EQ(storedInvoice(2).DiscountExpires, 0) << "no discount date: none given";
  EXPECT_EQ(storedInvoice(2).InvoiceDate, d(2, 28, 2025));
  EXPECT_EQ(storedInvoice(2).DueDate, d(3, 28, 2025));
  EXPECT_EQ(storedInvoice(2).PaidDate, d(2, 28, 2025));
  EXPECT_EQ(storedInvoice(3).InvoiceDate, d(1, 10, 2025));
  EXPECT_EQ(storedInvoice(4).InvoiceDate, d(1, 10, 2025));
}

// A repeating invoice paid at entry: each month's posting dates the payment in that month, as the
// invoice, and the payables and bank accounts agree with the invoices after each posting.
TEST_F(Rules, ARepeatingInvoicePaidAtEntryIsPaidEachMonthOnItsNewDate) {
  twk_test::CompanyBuilder built;
  booksAndVendors(built);
  APBatchRecord b;
  inv::primeBatch(b, false);
  b.BatchID = 7;
  b.Description = "Monthly rent";
  b.Repeating = 1;
  b.FrequencyType = 1;
  b.Frequency2 = 1;
  ASSERT_TRUE(inv::saveBatch(built.answers, b, true, true)) << built.answers.text();
  built.enterIn(7);
  auto e = built.entryOf(1, {twk_test::CompanyBuilder::line(50000)});
  e.inv.InvoiceDate = d(10, 1, 2026);
  e.inv.PrePaid = 1;
  e.inv.CheckNo = "501";
  e.inv.CheckingAccount = "1000";
  e.inv.PaidDate = d(10, 1, 2026);
  const uint32_t id = built.store(e);
  for (const int32_t month : {d(10, 1, 2026), d(11, 1, 2026), d(12, 1, 2026)}) {
    EXPECT_EQ(storedInvoice(id).InvoiceDate, month);
    const auto rows = all<APInvPmBRecord>("APInvPmB");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PaidDate, month) << "the payment row moves with the invoice";
    const PostingResult r = built.postBatch();
    ASSERT_TRUE(r.posted) << r.problem;
    twk_test::CompanyBuilder::booksAgree("a month posted");
    EXPECT_EQ(inv::advanceRepeatingBatches(script, {7}), 1);
  }
  std::vector<int32_t> paid;
  for (const auto& p : all<APInvPmtRecord>("APInvPmt")) paid.push_back(p.PaidDate);
  EXPECT_EQ(paid, (std::vector<int32_t>{d(10, 1, 2026), d(11, 1, 2026), d(12, 1, 2026)}));
  // the bank account's credits are dated in their month
  std::vector<int32_t> bank;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.Account.str() == "1000") bank.push_back(g.TransDate);
  EXPECT_EQ(bank, paid);
}

TEST_F(Rules, DateChangeByDaysMonthsOrADate) {
  put("APBatch", batch(1, "Tagged"));
  put("APBatch", batch(2, "Not tagged"));
  auto base = invoice(1, 1, d(1, 15, 2025), 5);
  base.DueDate = d(2, 14, 2025);
  base.DiscountExpires = d(1, 25, 2025);
  base.PrePaid = 1;
  base.PaidDate = d(1, 15, 2025);
  struct Case { char type; int n; int32_t newDate; int32_t date, due, discount; } cases[] = {
      {'A', 30, 0, d(2, 14, 2025), d(3, 16, 2025), d(2, 24, 2025)},
      {'A', -10, 0, d(1, 5, 2025), d(2, 4, 2025), d(1, 15, 2025)},
      {'M', 1, 0, d(2, 15, 2025), d(3, 14, 2025), d(2, 25, 2025)},
      {'C', 0, d(3, 1, 2025), d(3, 1, 2025), d(3, 31, 2025), d(3, 11, 2025)},   // the distances stay
  };
  uint32_t id = 1;
  for (const auto& c : cases) {
    auto i = base;
    i.InvoiceID = id;
    put("APInvB", i);
    auto other = base;
    other.InvoiceID = id + 100;
    other.BatchNo = "2";
    put("APInvB", other);
    inv::DateChange how;
    how.type = c.type;
    how.days = c.n;
    how.newDate = c.newDate;
    EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), 1) << c.type;
    const auto got = storedInvoice(id);
    EXPECT_EQ(got.InvoiceDate, c.date) << c.type << c.n;
    EXPECT_EQ(got.DueDate, c.due) << c.type << c.n;
    EXPECT_EQ(got.DiscountExpires, c.discount) << c.type << c.n;
    EXPECT_EQ(got.PaidDate, d(1, 15, 2025)) << "the paid date never changes here";
    EXPECT_EQ(storedInvoice(id + 100).InvoiceDate, d(1, 15, 2025)) << "another batch's invoice";
    // the next case starts from the same invoice again
    db::Buffer<APInvBRecord> b("APInvB");
    db::Access<APInvBRecord> a(b);
    b.InvoiceID = id;
    ASSERT_EQ(a.Fetch(APInvBRecord::KeyInvoiceID), db::Level::Benign);
    a.Delete();
    ++id;
  }
  // an invoice with no date has no distance to keep: changed to a date, its due and discount dates stay
  auto undated = invoice(50, 1, 0, 5);
  undated.DueDate = d(2, 14, 2025);
  undated.DiscountExpires = d(1, 25, 2025);
  put("APInvB", undated);
  inv::DateChange to;
  to.type = 'C';
  to.newDate = d(3, 1, 2025);
  inv::changeInvoiceDates(script, {1}, to);
  EXPECT_EQ(storedInvoice(50).InvoiceDate, d(3, 1, 2025));
  EXPECT_EQ(storedInvoice(50).DueDate, d(2, 14, 2025));
  EXPECT_EQ(storedInvoice(50).DiscountExpires, d(1, 25, 2025));
}

// The vendor and date ranges of the date change take in the invoices on either end of them.
TEST_F(Rules, DateChangeRangesTakeInTheirEnds) {
  put("APBatch", batch(1, "B"));
  const int32_t dated = d(1, 15, 2025);
  put("APInvB", invoice(1, 1, dated, 5));
  struct Case {
    const char* what;
    const char* firstVendor;
    const char* lastVendor;
    int32_t firstDate, lastDate;
    int changed;
  } cases[] = {
      {"vendors ending on the invoice's", "1", "5", 0, 0, 1},
      {"vendors starting on the invoice's", "5", "9", 0, 0, 1},
      {"vendors below the invoice's", "1", "4", 0, 0, 0},
      {"vendors above the invoice's", "6", "9", 0, 0, 0},
      {"dates ending on the invoice's", nullptr, nullptr, dated - 10, dated, 1},
      {"dates starting on the invoice's", nullptr, nullptr, dated, dated + 10, 1},
      {"dates before the invoice's", nullptr, nullptr, dated - 10, dated - 1, 0},
      {"dates after the invoice's", nullptr, nullptr, dated + 1, dated + 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inv::DateChange how;
    how.type = 'A';
    how.days = 1;
    how.selectVendors = c.firstVendor != nullptr;
    if (c.firstVendor) {
      how.firstVendor = c.firstVendor;
      how.lastVendor = c.lastVendor;
    }
    how.selectDates = c.firstDate != 0;
    how.firstDate = c.firstDate;
    how.lastDate = c.lastDate;
    EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), c.changed);
    EXPECT_EQ(storedInvoice(1).InvoiceDate, dated + c.changed);
    // the next case starts from the invoice's own date again
    if (c.changed) {
      how = inv::DateChange();
      how.type = 'A';
      how.days = -1;
      ASSERT_EQ(inv::changeInvoiceDates(script, {1}, how), 1);
    }
  }
}

TEST_F(Rules, DateChangeSelectionsAndAnEmptyNewDate) {
  put("APBatch", batch(1, "B"));
  put("APInvB", invoice(1, 1, d(1, 15, 2025), 5));
  inv::DateChange how;
  how.selectVendors = true;
  how.firstVendor = "1";   // "to" left blank: nothing matches
  EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), 0);
  how.lastVendor = "9";
  how.selectDates = true;
  how.firstDate = d(2, 1, 2025);
  how.lastDate = d(2, 28, 2025);
  EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), 0);
  how.firstDate = d(1, 1, 2025);
  EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), 1);
  how = inv::DateChange();
  how.type = 'C';
  EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), -1);
  EXPECT_TRUE(script.saw("Missing Date"));
  EXPECT_EQ(storedInvoice(1).InvoiceDate, d(2, 14, 2025)) << "an empty new date blanks nothing";
  // while a window's unfinished work holds the company's data (a question of it open), the change is
  // refused as a whole, in its own words, before any invoice is touched
  how = inv::DateChange();
  how.type = 'A';
  how.days = 1;
  {
    db::Transaction held(nullptr, 1);
    ASSERT_TRUE(held.ok());
    script.texts.clear();
    {
      db::CallChain question;
      EXPECT_EQ(inv::changeInvoiceDates(script, {1}, how), -1);
    }
    ASSERT_FALSE(script.texts.empty());
    EXPECT_EQ(script.texts.front().rfind("The invoices cannot be changed now: ", 0), 0u) << script.texts.front();
    EXPECT_NE(script.texts.front().find("|Nothing was changed."), std::string::npos) << script.texts.front();
    EXPECT_EQ(held.Commit(), db::Level::Benign) << "the window's own work is left whole";
  }
  EXPECT_EQ(storedInvoice(1).InvoiceDate, d(2, 14, 2025));
}

// ---- order ---------------------------------------------------------------------------------------

std::string order() {
  db::Buffer<APBatchRecord> b("APBatch");
  db::Access<APBatchRecord> a(b);
  a.Open();
  a.Set(APBatchRecord::KeySortID);
  std::string s;
  while (a.TryNext() == db::Level::Benign) s += b.Description.str();
  return s;
}

// The batches' places, smallest first.
std::vector<uint32_t> places() {
  std::vector<uint32_t> v;
  for (const auto& b : Company::all<APBatchRecord>("APBatch")) v.push_back(b.SortID);
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(Rules, BatchOrderByButtonsAndByDrag) {
  struct Case { uint16_t batch; inv::MoveCode code; uint16_t dropOn; const char* expect; bool moved; } cases[] = {
      {3, inv::MoveCode::Up, 0, "ACBDE", true},
      {4, inv::MoveCode::Top, 0, "DABCE", true},
      {2, inv::MoveCode::Down, 0, "ACBDE", true},
      {2, inv::MoveCode::Bottom, 0, "ACDEB", true},
      {5, inv::MoveCode::DragUp, 2, "ABECD", true},     // E dropped on B's row
      {1, inv::MoveCode::DragDown, 4, "BCDAE", true},   // A dropped on D's row
      {1, inv::MoveCode::Up, 0, "ABCDE", false},
      {1, inv::MoveCode::Top, 0, "ABCDE", false},
      {5, inv::MoveCode::Down, 0, "ABCDE", false},
      {5, inv::MoveCode::Bottom, 0, "ABCDE", false},
      {3, inv::MoveCode::DragUp, 3, "ABCDE", false},    // on its own row
      {9, inv::MoveCode::Up, 0, "ABCDE", false},        // a batch deleted since the list showed it
      {9, inv::MoveCode::Bottom, 0, "ABCDE", false},
  };
  // sort ids with gaps, as after deletions: placement follows the rows, not the numbers
  for (uint32_t gaps : {1u, 10u}) {
    for (const auto& c : cases) {
      {
        db::Buffer<APBatchRecord> b("APBatch");
        db::Access<APBatchRecord> a(b);
        a.Open();
        a.SetFile();
        std::vector<uint16_t> ids;
        while (a.TryNext() == db::Level::Benign) ids.push_back(b.BatchID);
        for (auto id : ids) {
          b.BatchID = id;
          a.Fetch(APBatchRecord::KeyBatchID);
          a.Delete();
        }
      }
      const char* names[] = {"A", "B", "C", "D", "E"};
      for (uint16_t i = 1; i <= 5; ++i) put("APBatch", batch(i, names[i - 1], 7 + i * gaps));
      const auto before = places();
      EXPECT_EQ(inv::moveBatch(script, c.batch, c.code, c.dropOn), c.moved) << c.expect;
      EXPECT_EQ(order(), c.expect) << "gap " << gaps;
      EXPECT_EQ(places(), before) << c.expect << ": the batches exchange their places, none is numbered anew";
    }
  }
  EXPECT_TRUE(script.titles.empty());

  // a write refused half-way (the third batch shifted): nothing moves, and the move is not done
  int updates = 0;
  db::WriteProbe was = db::setWriteProbe([&](const std::string& file, const char* op) {
    return !(file == "APBatch" && std::string(op) == "Update" && ++updates == 3);
  });
  EXPECT_FALSE(inv::moveBatch(script, 4, inv::MoveCode::Top));
  db::setWriteProbe(was);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(order(), "ABCDE");
  EXPECT_TRUE(script.saw("Error!"));
  // while a window's unfinished work holds the company's data, the reorder is refused whole, in its words
  {
    db::Transaction held(nullptr, 1);
    ASSERT_TRUE(held.ok());
    script.texts.clear();
    {
      db::CallChain question;
      EXPECT_FALSE(inv::moveBatch(script, 4, inv::MoveCode::Top));
    }
    ASSERT_FALSE(script.texts.empty());
    EXPECT_EQ(script.texts.front().rfind("The batches cannot be reordered now: ", 0), 0u) << script.texts.front();
    EXPECT_EQ(held.Commit(), db::Level::Benign) << "the window's own work is left whole";
  }
  EXPECT_EQ(order(), "ABCDE");
}

TEST_F(Rules, BatchesSharingAPlaceAreNumberedAnew) {
  put("APBatch", batch(1, "A", 5));
  put("APBatch", batch(2, "B", 5));
  put("APBatch", batch(3, "C", 5));
  EXPECT_TRUE(inv::moveBatch(script, 3, inv::MoveCode::Top));
  EXPECT_EQ(order(), "CAB");
  EXPECT_TRUE(inv::moveBatch(script, 1, inv::MoveCode::Bottom));
  EXPECT_EQ(order(), "CBA");
}

// ---- moving and copying ----------------------------------------------------------------------------

TEST_F(Rules, MovingChangesTheBatchOnly) {
  put("APBatch", batch(1, "From"));
  put("APBatch", batch(2, "To"));
  put("APInvB", invoice(1, 1));
  auto po = invoice(2, 1);
  po.POID = 7;
  put("APInvB", po);
  put("APDetB", line(1, 1));
  put("APInvB", invoice(3, 2));   // in the target batch already: not moved again
  auto r = inv::moveCopyInvoices(script, false, {1, 2, 3, 999}, 2);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(storedInvoice(1).BatchNo.str(), "2");
  EXPECT_EQ(storedInvoice(2).BatchNo.str(), "2") << "a purchase-order invoice may be moved";
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
  EXPECT_TRUE(script.titles.empty()) << "nothing to tell of batches open to all";

  // a write refused half-way: the invoices moved before it go back too
  put("APInvB", invoice(4, 1));
  put("APInvB", invoice(5, 1));
  int updates = 0;
  db::WriteProbe was = db::setWriteProbe([&](const std::string& file, const char* op) {
    return !(file == "APInvB" && std::string(op) == "Update" && ++updates == 2);
  });
  r = inv::moveCopyInvoices(script, false, {4, 5}, 2);
  db::setWriteProbe(was);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(storedInvoice(4).BatchNo.str(), "1");
  EXPECT_EQ(storedInvoice(5).BatchNo.str(), "1");

  // while a window's unfinished work holds the data, the move is refused whole, in its own words
  {
    db::Transaction held(nullptr, 1);
    ASSERT_TRUE(held.ok());
    script.texts.clear();
    {
      db::CallChain question;
      r = inv::moveCopyInvoices(script, false, {4, 5}, 2);
    }
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(script.texts.empty());
    EXPECT_EQ(script.texts.back().rfind("The invoices cannot be moved now: ", 0), 0u) << script.texts.back();
    EXPECT_EQ(held.Commit(), db::Level::Benign);
  }
  EXPECT_EQ(storedInvoice(4).BatchNo.str(), "1");

  // a move takes the invoices out of their batch: another user at work in it is asked about first,
  // and "&Cancel" leaves them there
  auto inUse = batch(6, "In use");
  inUse.InUseBy = "BOB";
  put("APBatch", inUse);
  present("BOB");
  put("APInvB", invoice(6, 6));
  script.titles.clear();
  script.answers = {1};   // "&Cancel"
  r = inv::moveCopyInvoices(script, false, {6}, 2);
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(storedInvoice(6).BatchNo.str(), "6");
  // copied, the invoices stay where they are: nothing is asked of their batch
  script.titles.clear();
  r = inv::moveCopyInvoices(script, true, {6}, 2);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.done, 1);
  EXPECT_FALSE(script.saw("Batch In Use"));
  // nor of the target's own invoices moved within it
  script.titles.clear();
  inUse.BatchID = 7;
  inUse.SortID = 7;
  put("APBatch", inUse);
  put("APInvB", invoice(20, 7));
  script.answers = {2};   // "&Proceed" into the target batch BOB is in
  r = inv::moveCopyInvoices(script, false, {20}, 7);
  EXPECT_EQ(std::count(script.titles.begin(), script.titles.end(), "Batch In Use"), 1) << "the target's question only";
}

TEST_F(Rules, ACopyIsANewOpenInvoiceWithItsLinesNotesAndAttachments) {
  put("APBatch", batch(1, "From"));
  put("APBatch", batch(2, "To"));
  auto paid = invoice(1, 1);
  paid.PrePaid = 1;
  paid.CheckNo = "1001";
  paid.CheckingAccount = "1010";
  paid.PayStatusFlag = "P";
  paid.InstantChecksPrinted = 1;
  paid.Payments = rt::Decimal(100);
  paid.DiscountToBePosted = rt::Decimal(2);   // the discount its payment took
  paid.ApprovedAmount = rt::Decimal(100);
  paid.InvoiceDate = d(1, 15, 2025);
  paid.PaidDate = d(1, 20, 2025);
  // a payment selected and a retention release reserved since: the source's alone too
  paid.PendingPayments = rt::Decimal(40);
  paid.PendingCoPayee = 2;
  paid.PendingHandCheck = "1002";
  paid.PendingHandCheckDate = d(1, 25, 2025);
  paid.PendingCheckingAccount = "1020";
  paid.RetentionToBePosted = rt::Decimal(5);
  paid.RetentionBillingsApplied = rt::Decimal(3);
  put("APInvB", paid);
  auto l = line(1, 1);
  l.Payments = rt::Decimal(100);
  l.PendingPayments = rt::Decimal(40);
  l.TotalAmount = rt::Decimal(100);
  put("APDetB", l);
  putPayment(1, 1);
  NotesRecord n;
  n.RecordID = 1;
  n.FileName = "APInvB";
  n.EntityID = "1";
  n.Note = "call first";
  put("Notes", n);
  NotesRecord order;   // an order's note under the same number: not the invoice's
  order.RecordID = 2;
  order.FileName = "POMaster";
  order.EntityID = "1";
  order.Note = "order note";
  put("Notes", order);
  const auto stored = dir() / "scan.pdf";
  { std::ofstream(stored) << "%PDF"; }
  ImagesRecord im;
  im.RecordID = 1;
  im.Type = "APInvB";
  im.NumericID = 1;
  im.FileName = stored.string();
  put("Images", im);
  auto po = invoice(2, 1);
  po.POID = 3;
  put("APInvB", po);
  auto ret = invoice(3, 1);
  ret.Type = "R";
  put("APInvB", ret);
  put("APInvB", invoice(4, 1));   // a plain one
  auto upb = invoice(5, 1);        // made by a receivables unit-price billing
  upb.UPBInvoiceID = 9;
  put("APInvB", upb);

  auto r = inv::moveCopyInvoices(script, true, {2, 1, 3, 4, 5}, 2);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.refused, 3);
  EXPECT_EQ(std::count(script.titles.begin(), script.titles.end(), "Unable to Copy Invoice"), 3);
  EXPECT_TRUE(std::count(script.texts.begin(), script.texts.end(),
                         "This is a Subcontract Invoice which was created by an A/R Unit Price Billing.  It cannot be copied to another batch."));
  APInvBRecord copy;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.BatchNo.str() == "2" && i.InvoiceNo.str() == "N1") copy = i;
  ASSERT_GT(copy.InvoiceID, 3u);
  EXPECT_EQ(copy.InvoiceNo.str(), "N1");
  EXPECT_EQ(copy.ApprovedAmount.value(), rt::Decimal(100));
  EXPECT_EQ(copy.PrePaid, 0) << "the source's payment is not paid twice";
  EXPECT_EQ(copy.PayStatusFlag.str(), "O");
  EXPECT_EQ(copy.CheckNo.str(), "");
  EXPECT_EQ(copy.InstantChecksPrinted, 0);
  EXPECT_EQ(copy.Payments.raw(), 0);
  EXPECT_EQ(copy.DiscountToBePosted.raw(), 0) << "the source's discount is not taken twice";
  EXPECT_EQ(copy.CheckingAccount.str(), "");
  EXPECT_EQ(copy.PaidDate, 0);
  EXPECT_EQ(copy.InvoiceDate, d(1, 15, 2025));
  EXPECT_EQ(copy.PendingPayments.raw(), 0);
  EXPECT_EQ(copy.PendingCoPayee, 0u);
  EXPECT_EQ(copy.PendingHandCheck.str(), "");
  EXPECT_EQ(copy.PendingHandCheckDate, 0);
  EXPECT_EQ(copy.PendingCheckingAccount.str(), "");
  EXPECT_EQ(copy.RetentionToBePosted.raw(), 0);
  EXPECT_EQ(copy.RetentionBillingsApplied.raw(), 0);
  const auto source = storedInvoice(1);
  EXPECT_EQ(source.BatchNo.str(), "1") << "the source stays where it was, as it was";
  EXPECT_EQ(source.CheckNo.str(), "1001");
  EXPECT_EQ(source.PendingPayments.value(), rt::Decimal(40));
  EXPECT_EQ(source.RetentionToBePosted.value(), rt::Decimal(5));
  EXPECT_EQ(all<APInvPmBRecord>("APInvPmB").size(), 1u);
  EXPECT_EQ(all<APDetPmBRecord>("APDetPmB").size(), 1u);
  int copiedLines = 0;
  for (const auto& x : all<APDetBRecord>("APDetB"))
    if (x.InvoiceID == copy.InvoiceID) {
      ++copiedLines;
      EXPECT_NE(x.DetailID, 1u);
      EXPECT_EQ(x.TotalAmount.value(), rt::Decimal(100));
      EXPECT_EQ(x.Payments.raw(), 0);
      EXPECT_EQ(x.PendingPayments.raw(), 0);
    }
  EXPECT_EQ(copiedLines, 1);
  auto notes = all<NotesRecord>("Notes");
  ASSERT_EQ(notes.size(), 3u) << "the invoice's note copied, the order's not";
  EXPECT_EQ(notes[2].EntityID.str(), std::to_string(copy.InvoiceID));
  EXPECT_EQ(notes[2].Note.str(), "call first");
  EXPECT_EQ(notes[2].FileName.str(), "APInvB");
  auto images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].NumericID, copy.InvoiceID);
  EXPECT_NE(images[1].FileName.str(), stored.string()) << "each attachment keeps its own stored file";
  EXPECT_TRUE(std::filesystem::exists(companyFilePath(images[1].FileName.str())));
}

TEST_F(Rules, ACopiedAttachmentIsStoredByTheAttachmentRoutine) {
  // the record names a file outside the attachment folder, with links planted beside it where a
  // copy made beside the file would go
  namespace fs = std::filesystem;
  put("APBatch", batch(1, "From"));
  put("APBatch", batch(2, "To"));
  put("APInvB", invoice(1, 1));
  fs::create_directories(dir() / "elsewhere");
  const auto source = dir() / "elsewhere" / "scan.pdf";
  { std::ofstream(source) << "%PDF"; }
  const auto victim = dir() / "victim.txt";
  for (int id = 1; id <= 6; ++id) fs::create_symlink(victim, dir() / "elsewhere" / ("scan-" + std::to_string(id) + ".pdf"));
  ImagesRecord im;
  im.RecordID = 1;
  im.Type = "APInvB";
  im.NumericID = 1;
  im.FileName = source.string();
  put("Images", im);

  ASSERT_TRUE(inv::moveCopyInvoices(script, true, {1}, 2).ok);
  EXPECT_FALSE(fs::exists(victim)) << "nothing is written through a link";
  auto images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 2u);
  const fs::path copied = companyFilePath(images[1].FileName.str());
  EXPECT_EQ(copied.parent_path(), fs::path(attachmentFolder(readCompanySettings())));
  EXPECT_EQ(copied.filename().string(), "APInvB-" + std::to_string(images[1].NumericID) + "-" + std::to_string(images[1].RecordID) + "-scan.pdf");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copied)));
  EXPECT_EQ(images[0].FileName.str(), source.string());

  // a copy that fails after its attachment was stored keeps nothing: no record, no stored file
  put("APInvB", invoice(10, 1));
  put("APDetB", line(5, 10));
  im.RecordID = 10;
  im.NumericID = 10;
  put("Images", im);
  const auto filesBefore = std::distance(fs::directory_iterator(copied.parent_path()), fs::directory_iterator());
  db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char* op) {
    return !(file == "Images" && std::string(op) == "Insert");
  });
  const auto r = inv::moveCopyInvoices(script, true, {10}, 2);
  db::setWriteProbe(was);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 3u);
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(copied.parent_path()), fs::directory_iterator()), filesBefore);
  // the copy's invoice refused by the store: none of its lines, notes or attachments are kept either
  was = db::setWriteProbe([](const std::string& file, const char* op) { return !(file == "APInvB" && std::string(op) == "Insert"); });
  const auto noHeader = inv::moveCopyInvoices(script, true, {10}, 2);
  db::setWriteProbe(was);
  EXPECT_FALSE(noHeader.ok);
  EXPECT_EQ(noHeader.done, 0);
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 3u);
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
  EXPECT_EQ(all<ImagesRecord>("Images").size(), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(copied.parent_path()), fs::directory_iterator()), filesBefore);
  // an attachment that cannot be stored (a file stands where the attachment folder should be): the
  // copy is not kept, and the user is told
  fs::remove_all(copied.parent_path());
  { std::ofstream(copied.parent_path()) << "not a folder"; }
  script.titles.clear();
  const auto unstored = inv::moveCopyInvoices(script, true, {10}, 2);
  EXPECT_FALSE(unstored.ok);
  EXPECT_EQ(unstored.done, 0);
  EXPECT_TRUE(script.saw("Error"));
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 3u);
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
  EXPECT_EQ(all<ImagesRecord>("Images").size(), 3u);
  // an attachment whose file is gone is copied as a record naming no file, and the copy is kept
  put("APInvB", invoice(20, 1));
  im.RecordID = 20;
  im.NumericID = 20;
  im.FileName = (dir() / "gone.pdf").string();
  put("Images", im);
  script.titles.clear();
  const auto gone = inv::moveCopyInvoices(script, true, {20}, 2);
  EXPECT_TRUE(gone.ok);
  EXPECT_EQ(gone.done, 1);
  EXPECT_FALSE(script.saw("Error"));
  images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 5u);
  EXPECT_GT(images[4].NumericID, 20u);
  EXPECT_EQ(images[4].FileName.str(), "");
}

TEST_F(Rules, SecureTargetBatches) {
  put("APBatch", batch(1, "From"));
  put("APBatch", batch(2, "Theirs", 2, "BOB", 1));
  put("APBatch", batch(3, "Mine", 3, "ADM", 2));
  put("APInvB", invoice(1, 1));
  EXPECT_FALSE(inv::moveCopyInvoices(script, false, {1}, 2).ok);
  EXPECT_TRUE(script.saw("Secure Batch"));
  EXPECT_EQ(storedInvoice(1).BatchNo.str(), "1");
  EXPECT_TRUE(inv::moveCopyInvoices(script, false, {1}, 3).ok);
  EXPECT_EQ(storedInvoice(1).BatchNo.str(), "3");
  // nor do another user's secure batches give their invoices away
  put("APInvB", invoice(2, 2));
  script.titles.clear();
  auto r = inv::moveCopyInvoices(script, false, {2}, 1);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.refused, 1);
  EXPECT_TRUE(script.saw("Secure Batch"));
  EXPECT_EQ(storedInvoice(2).BatchNo.str(), "2");
}

// ---- deletion ------------------------------------------------------------------------------------

TEST_F(Rules, DeletingAPurchaseOrderInvoiceResetsOnlyItsOwnLines) {
  put("APBatch", batch(1, "B"));
  auto i = invoice(1, 1);
  i.POID = 50;
  put("APInvB", i);
  put("APDetB", line(1, 1));
  putPayment(1, 1);
  for (uint32_t detail : {10u, 11u}) {
    PODetailRecord pod;
    pod.POID = 50;
    pod.DetailID = detail;
    pod.QtyThisInvoice = rt::Decimal(3);
    pod.PriceThisInvoice = 9.5;
    pod.PreTaxThisInvoice = *rt::Decimal::parse("28.50");
    pod.TaxThisInvoice = *rt::Decimal::parse("1.50");
    pod.TotalThisInvoice = rt::Decimal(30);
    put("PODetail", pod);
    PODetSerRecord s;
    s.RecordID = detail;
    s.DetailID = detail;
    put("PODetSer", s);
  }
  PORecRecord mine;
  mine.RecordID = 1;
  mine.InvoiceID = 1;
  mine.DetailID = 10;
  put("PORec", mine);
  PORecRecord kept = mine;
  kept.RecordID = 2;
  kept.Protected = 1;
  put("PORec", kept);
  PORecRecord other = mine;
  other.RecordID = 3;
  other.InvoiceID = 2;   // another unposted invoice reconciles line 11
  other.DetailID = 11;
  put("PORec", other);

  script.answers = {2};   // "&No" first: nothing changes
  EXPECT_FALSE(inv::deleteInvoice(script, 1, 1));
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
  EXPECT_EQ(all<PORecRecord>("PORec").size(), 3u);

  script.answers = {1};
  EXPECT_TRUE(inv::deleteInvoice(script, 1, 1));
  EXPECT_TRUE(all<APInvBRecord>("APInvB").empty());
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
  EXPECT_TRUE(all<APInvPmBRecord>("APInvPmB").empty());
  EXPECT_TRUE(all<APDetPmBRecord>("APDetPmB").empty()) << "the payment's line shares go with it";
  std::map<uint32_t, PODetailRecord> pods;
  for (const auto& p : all<PODetailRecord>("PODetail")) pods[p.DetailID] = p;
  EXPECT_EQ(pods[10].QtyThisInvoice.raw(), 0);
  EXPECT_EQ(pods[10].TotalThisInvoice.raw(), 0);
  EXPECT_EQ(pods[10].PriceThisInvoice, 0.0);
  EXPECT_EQ(pods[10].PreTaxThisInvoice.raw(), 0);
  EXPECT_EQ(pods[10].TaxThisInvoice.raw(), 0);
  EXPECT_EQ(pods[11].PriceThisInvoice, 9.5);
  EXPECT_EQ(pods[11].TaxThisInvoice.value(), *rt::Decimal::parse("1.50"));
  EXPECT_EQ(pods[11].QtyThisInvoice.value(), rt::Decimal(3)) << "another invoice's marks stay";
  auto serials = all<PODetSerRecord>("PODetSer");
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(serials[0].DetailID, 11u);
  auto recs = all<PORecRecord>("PORec");
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].RecordID, 2u) << "protected rows stay";
  EXPECT_EQ(recs[1].RecordID, 3u);
}

// An order's invoices wait in batch 91 while a later invoice of batch 90 posts first: the order's
// invoices then post under the next numbers, and their reconciliation rows carry them. The invoices
// the batches take next keep clear of those rows, saved or deleted.
TEST_F(Rules, APostedInvoicesReconciliationRowsStayWhateverTheBatchesDo) {
  twk_test::CompanyBuilder built;
  booksAndVendors(built);
  using Builder = twk_test::CompanyBuilder;
  const uint32_t first = built.order(1, {Builder::jobLine("10", "100.00")});
  const uint32_t second = built.order(1, {Builder::jobLine("5", "50.00")});
  auto bill = [&](uint32_t poid, const char* number, const char* qty, const char* total) {
    inv::TradeEntry e = built.newEntry(1, number);
    e.po = inv::loadPOLink(*inv::findPO(poid), 0);
    auto& l = e.po->lines.front();
    l.QtyThisInvoice = Builder::quantityOf(qty);
    l.PriceThisInvoice = 10;
    l.PreTaxThisInvoice = Builder::quantityOf(total);
    l.TotalThisInvoice = Builder::quantityOf(total);
    return built.store(e);
  };
  built.enterIn(91);
  ASSERT_NE(bill(first, "PI-1", "4", "40.00"), 0u);
  ASSERT_NE(bill(first, "PI-2", "3", "30.00"), 0u);
  built.enterIn(90);
  built.enterAndPost(1, {5000});
  // an invoice of the other order entered meanwhile waits in batch 92, numbered above every posted one
  built.enterIn(92);
  const uint32_t waiting = bill(second, "PI-W", "1", "10.00");
  ASSERT_NE(waiting, 0u);
  built.enterIn(91);
  ASSERT_TRUE(built.postBatch().posted);
  const std::set<uint32_t> posted = {Builder::postedNo("PI-1").InvoiceID, Builder::postedNo("PI-2").InvoiceID};
  auto postedRows = [&] {
    std::map<uint32_t, rt::Decimal> out;   // each posted invoice's quantity reconciled
    for (const auto& r : all<PORecRecord>("PORec"))
      if (posted.count(r.InvoiceID)) out[r.InvoiceID] += r.QtyReconciled.value();
    return out;
  };
  const auto was = postedRows();
  ASSERT_EQ(was.size(), 2u);
  EXPECT_EQ(posted.count(waiting), 0u) << "a posted invoice numbered as an invoice still in a batch";
  // the waiting invoice saved again
  {
    inv::TradeEntry again;
    ASSERT_TRUE(inv::loadTradeEntry(waiting, again));
    again.po = inv::loadPOLink(*inv::findPO(second), waiting);   // as the invoice form opens it
    ASSERT_EQ(again.po->lines.front().QtyThisInvoice.value(), Builder::quantityOf("1"));
    ASSERT_TRUE(built.store(again) != 0);
  }
  EXPECT_EQ(postedRows(), was) << "the waiting invoice saved again";
  built.enterIn(90);
  // a plain invoice, deleted
  const uint32_t plain = built.enter(1, {2500});
  ASSERT_NE(plain, 0u);
  script.answers = {1};
  ASSERT_TRUE(inv::deleteInvoice(script, 90, plain));
  EXPECT_EQ(postedRows(), was) << "a plain invoice deleted (invoice " << plain << ")";
  // an invoice of the other order, saved and deleted
  const uint32_t other = bill(second, "PI-3", "2", "20.00");
  ASSERT_NE(other, 0u);
  EXPECT_EQ(postedRows(), was) << "another order's invoice saved (invoice " << other << ")";
  script.answers = {1};
  ASSERT_TRUE(inv::deleteInvoice(script, 90, other));
  EXPECT_EQ(postedRows(), was) << "another order's invoice deleted";
  twk_test::CompanyBuilder::booksAgree("the batch invoices deleted");
}

// An invoice posted keeps its batch number when that is above every posted one; a void's reversing
// invoice takes a number no batch invoice is given later. And in a company whose posted invoices an
// earlier version numbered past the batch file's numbering (its numbering row knows nothing of
// them), a batch invoice numbered below them posts under a new number, and no invoice entered
// afterwards is given a posted invoice's number.
TEST_F(Rules, NoBatchInvoiceIsGivenAPostedInvoicesNumberAfterAnEarlierVersionsPostings) {
  twk_test::CompanyBuilder built;
  booksAndVendors(built);
  using Builder = twk_test::CompanyBuilder;
  built.enterIn(90);
  std::vector<uint32_t> batchIds;
  for (long long c : {1000, 2000, 3000}) batchIds.push_back(built.enter(1, {c}));
  ASSERT_TRUE(built.postBatch().posted);
  for (std::size_t n = 0; n < batchIds.size(); ++n)
    EXPECT_EQ(Builder::postedNo("T-" + std::to_string(n + 1)).InvoiceID, batchIds[n]) << "an invoice posted keeps its batch number";
  auto postedIds = [] {
    std::set<uint32_t> ids;
    for (const auto& i : all<APInvRecord>("APInv")) ids.insert(i.InvoiceID);
    return ids;
  };
  // a void's reversing invoice is numbered as no invoice entered afterwards
  ASSERT_TRUE(built.voidInvoice(batchIds.front()).posted);
  const uint32_t afterVoid = built.enter(1, {1500});
  ASSERT_NE(afterVoid, 0u);
  EXPECT_FALSE(postedIds().count(afterVoid)) << "batch invoice " << afterVoid << " is numbered as the void's reversing invoice";
  script.answers = {1};
  ASSERT_TRUE(inv::deleteInvoice(script, 90, afterVoid));
  // the batch invoices' numbering row as an earlier version left it: none (a company file of the
  // desktop store; the server's numbering after an earlier version is the payments' open totals test's)
  if (db::Database::current()->isServer()) return;
  const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  const auto changes = reinterpret_cast<decltype(&sqlite3_changes)>(::dlsym(RTLD_DEFAULT, "sqlite3_changes"));
  const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
  ASSERT_TRUE(open && exec && changes && close) << "the store's library is not loaded";
  sqlite3* h = nullptr;
  ASSERT_EQ(open(path().c_str(), &h), SQLITE_OK);
  EXPECT_EQ(exec(h, "DELETE FROM twk_autonum WHERE file='APInvB'", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_GT(changes(h), 0) << "the numbering row was not there to forget";
  close(h);
  const uint32_t below = built.enter(1, {4000});
  ASSERT_NE(below, 0u);
  ASSERT_TRUE(postedIds().count(below)) << "the fixture's batch invoice is numbered as a posted one";
  ASSERT_TRUE(built.postBatch().posted);
  const std::set<uint32_t> posted = postedIds();
  ASSERT_EQ(posted.size(), 5u) << "three posted, a void's reversing invoice, one posted below them";
  EXPECT_GT(Builder::postedNo("T-5").InvoiceID, batchIds.back() + 1) << "posted above every posted number";
  for (long long c : {500, 600}) {
    const uint32_t next = built.enter(1, {c});
    ASSERT_NE(next, 0u);
    EXPECT_FALSE(posted.count(next)) << "batch invoice " << next << " is numbered as a posted invoice";
  }
  twk_test::CompanyBuilder::booksAgree("an earlier version's numbering");
}

TEST_F(Rules, DeletingARetentionInvoiceGivesBackOnlyWhatItReleased) {
  twk_test::CompanyBuilder built;
  booksAndVendors(built);
  // two subcontracts of the job's cost code, each holding 50.00 reserved by releases in the batch:
  // one release of the first, two of the second (20.00 and the 30.00 left)
  const uint32_t mine = built.subcontract(1, 50000, 5000), theirs = built.subcontract(2, 50000, 5000);
  const uint32_t release = built.enterRetentionRelease(mine, 5000);
  const uint32_t part = built.enterRetentionRelease(theirs, 2000);
  built.enterRetentionRelease(theirs, 3000);
  for (uint32_t id : {mine, theirs}) ASSERT_EQ(twk_test::CompanyBuilder::postedId(id).PayStatusFlag.str(), "U") << id;
  script.answers = {1};
  ASSERT_TRUE(inv::deleteInvoice(script, built.entryBatch(), release));
  std::map<uint32_t, APInvRecord> posted;
  for (const auto& p : all<APInvRecord>("APInv")) posted[p.InvoiceID] = p;
  EXPECT_EQ(posted[mine].RetentionToBePosted.raw(), 0);
  EXPECT_EQ(posted[mine].PayStatusFlag.str(), "O");
  EXPECT_EQ(posted[theirs].RetentionToBePosted.value(), rt::Decimal(50)) << "another invoice's reservation";
  EXPECT_EQ(posted[theirs].PayStatusFlag.str(), "U");
  twk_test::CompanyBuilder::booksAgree("the release deleted");
  // one of the two releases of the same invoice deleted: the other one's reservation stays
  script.answers = {1};
  ASSERT_TRUE(inv::deleteInvoice(script, built.entryBatch(), part));
  const APInvRecord left = twk_test::CompanyBuilder::postedId(theirs);
  EXPECT_EQ(left.RetentionToBePosted.value(), rt::Decimal(30)) << "the other release of the invoice";
  EXPECT_EQ(left.PayStatusFlag.str(), "U");
  twk_test::CompanyBuilder::booksAgree("one of two releases deleted");
}

TEST_F(Rules, ProtectedInvoicesAndTheInstantCheckLog) {
  put("APBatch", batch(1, "B"));
  auto upb = invoice(1, 1);
  upb.UPBInvoiceID = 9;
  put("APInvB", upb);
  EXPECT_FALSE(inv::deleteInvoice(script, 1, 1));
  EXPECT_TRUE(script.saw("Cannot Delete Batch"));
  script.titles.clear();
  EXPECT_FALSE(inv::deleteBatch(script, 1));
  EXPECT_TRUE(script.saw("Cannot Delete Batch"));
  // an invoice of a batch no longer on file (deleted at another station) is not deleted from here
  put("APInvB", invoice(77, 5));
  script.answers = {1};
  EXPECT_FALSE(inv::deleteInvoice(script, 5, 77));
  EXPECT_EQ(storedInvoice(77).InvoiceID, 77u);
  // nor an invoice of another user's secure batch, whatever would be answered
  put("APBatch", batch(6, "Theirs", 6, "BOB", 1));
  put("APInvB", invoice(78, 6));
  script.answers = {1, 1};
  EXPECT_FALSE(inv::deleteInvoice(script, 6, 78));
  EXPECT_TRUE(script.saw("Secure Batch"));
  EXPECT_EQ(storedInvoice(78).InvoiceID, 78u);
  // nor, after "&Cancel" to "Batch In Use", an invoice of a batch another user at work is in
  auto inUse = batch(7, "In use");
  inUse.InUseBy = "BOB";
  put("APBatch", inUse);
  present("BOB");
  put("APInvB", invoice(79, 7));
  script.answers = {1, 1};   // "&Cancel", then "&Yes" were the delete confirmed anyway
  EXPECT_FALSE(inv::deleteInvoice(script, 7, 79));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_EQ(storedInvoice(79).InvoiceID, 79u);
  script.answers.clear();

  put("APBatch", batch(2, "C"));
  auto checked = invoice(2, 2);
  checked.PrePaid = 1;
  checked.InstantChecksPrinted = 1;
  checked.CheckNo = "1234";
  checked.PaidDate = d(1, 5, 2025);
  checked.ApprovedAmount = rt::Decimal(12);
  put("APInvB", checked);
  script.titles.clear();
  EXPECT_FALSE(inv::deleteBatch(script, 2)) << "an instant check blocks the batch's deletion";
  EXPECT_TRUE(script.saw("Cannot Delete Batch"));
  // "&No" to the instant check's warning leaves the invoice, and nothing is logged
  script.texts.clear();
  script.answers = {2};
  EXPECT_FALSE(inv::deleteInvoice(script, 2, 2));
  EXPECT_EQ(storedInvoice(2).InvoiceID, 2u);
  ASSERT_FALSE(script.texts.empty());
  EXPECT_EQ(script.texts.back().rfind("An 'Instant Check' has been printed for this invoice.", 0), 0u) << script.texts.back();
  EXPECT_TRUE(all<PostLogRecord>("PostLog").empty());
  script.answers = {1};
  EXPECT_TRUE(inv::deleteInvoice(script, 2, 2));
  auto log = all<PostLogRecord>("PostLog");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, 'D');
  EXPECT_NE(log[0].Text.str().find("Without Posting! Amt: $12.00  Payee: ("), std::string::npos) << "the amount without its padding: " << log[0].Text.str();
  EXPECT_NE(log[0].Text.str().find("Check#: 1234  Date: 01/05/25"), std::string::npos) << log[0].Text.str();
  EXPECT_EQ(log[0].Text.str().find(" AND ("), std::string::npos) << "no co-payee was chosen";
  // a hand check with no instant check printed: the plain question, and no log line
  auto hand = invoice(80, 2);
  hand.PrePaid = 1;
  hand.CheckNo = "1235";
  put("APInvB", hand);
  script.texts.clear();
  script.answers = {1};
  EXPECT_TRUE(inv::deleteInvoice(script, 2, 80));
  ASSERT_FALSE(script.texts.empty());
  EXPECT_EQ(script.texts.back(), "Are you sure you wish to delete the highlighted record?");
  EXPECT_EQ(all<PostLogRecord>("PostLog").size(), 1u);

  // the co-payee of the last instant check is named after the payee, when it is on file
  APVendorRecord bank;
  bank.VendorID = 9;
  bank.VendorName = "First Lenders";
  put("APVendor", bank);
  struct Case {
    uint32_t coPayee;
    const char* named;
  };
  uint32_t next = 3;
  for (const Case& c : {Case{9, " AND (9)First Lenders  Check#: 1234"}, Case{77, "  Check#: 1234"}}) {
    auto again = checked;
    again.InvoiceID = next;
    put("APInvB", again);
    inv::instantCheckCoPayee() = c.coPayee;
    script.answers = {1};
    ASSERT_TRUE(inv::deleteInvoice(script, 2, next));
    const std::string text = all<PostLogRecord>("PostLog").back().Text.str();
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
    EXPECT_EQ(text.find(" AND (") != std::string::npos, c.coPayee == 9) << text;
    ++next;
  }
  inv::instantCheckCoPayee() = 0;
  // an invoice saved at another station since the list showed it: nothing of it goes
  {
    inv::TradeEntry e;
    e.inv = invoice(0, 1);
    e.inv.InvoiceNo = "SHOWN";
    e.lines.push_back(APDetBRecord{});
    e.lines.back().ControlAccount = "5100";
    e.lines.back().Amount = rt::Decimal(10);
    e.lines.back().TotalAmount = rt::Decimal(10);
    e.notes.push_back(NotesRecord{});
    e.notes.back().Note = "kept with the invoice";
    inv::totalsFromLines(e);
    ASSERT_TRUE(inv::storeTradeEntry(script, e));
    APInvBRecord shown;
    twkap::ReadStamp read;
    ASSERT_TRUE(twkap::readRecord("APInvB", APInvBRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = e.inv.InvoiceID; }, shown, &read));
    inv::TradeEntry there;
    ASSERT_TRUE(inv::loadTradeEntry(e.inv.InvoiceID, there));
    there.inv.Description = "changed there";
    ASSERT_TRUE(inv::storeTradeEntry(script, there));
    script.titles.clear();
    script.answers = {1};
    EXPECT_FALSE(inv::deleteInvoice(script, 1, shown, read));
    EXPECT_TRUE(script.saw("Invoice Not Deleted"));
    EXPECT_EQ(storedInvoice(e.inv.InvoiceID).Description.str(), "changed there");
    size_t lines = 0, notes = 0;
    for (const auto& l : all<APDetBRecord>("APDetB")) lines += l.InvoiceID == e.inv.InvoiceID;
    for (const auto& n : all<NotesRecord>("Notes")) notes += n.EntityID.str() == std::to_string(e.inv.InvoiceID);
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(notes, 1u) << "its note stays";
  }
}

// Batches payroll timesheet posting fills can be emptied, never deleted: named by the company, by a
// state, or by the first employee deduction that names them (when it belongs to an employee).
TEST_F(Rules, PayrollTargetBatchesAreOnlyEmptied) {
  for (uint16_t id = 1; id <= 5; ++id) put("APBatch", batch(id, ("B" + std::to_string(id)).c_str()));
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.TimesheetBatch3 = 1;
  put("Systems", sys);
  PRStateRecord st;
  st.StateID = 1;
  st.TargetBatch5 = 2;
  put("PRState", st);
  PREmpDRecord ded;
  ded.RecordID = 1;
  ded.EmployeeID = 44;
  ded.APBatchID = 3;
  put("PREmpD", ded);
  ded.RecordID = 2;
  ded.EmployeeID = 0;   // belongs to no employee: does not count
  ded.APBatchID = 4;
  put("PREmpD", ded);
  const struct {
    uint16_t batch;
    bool target;
  } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {0, false}};
  for (const auto& c : cases) EXPECT_EQ(inv::payrollTargetBatch(c.batch), c.target) << c.batch;
  put("APInvB", invoice(1, 3));
  script.answers = {1};   // "&Yes": the invoices only
  bool gone = true;
  EXPECT_TRUE(inv::deleteBatch(script, 3, &gone));
  EXPECT_FALSE(gone);
  EXPECT_EQ(storedBatch(3).BatchID, 3) << "the batch stays";
  EXPECT_TRUE(all<APInvBRecord>("APInvB").empty());
  ASSERT_FALSE(script.texts.empty());
  EXPECT_NE(script.texts.back().find("cannot delete the batch itself"), std::string::npos) << script.texts.back();
  script.answers = {2};   // "&No"
  EXPECT_FALSE(inv::deleteBatch(script, 1));
  EXPECT_EQ(storedBatch(1).BatchID, 1);
}

TEST_F(Rules, DeletingABatchWithOrWithoutItself) {
  put("APBatch", batch(1, "B"));
  put("APBatch", batch(2, "Theirs", 2, "BOB", 1));
  put("APBatch", batch(3, "Empty"));
  auto handPaid = invoice(1, 1);   // paid by a hand check, no instant check printed: no bar to the deletion
  handPaid.PrePaid = 1;
  handPaid.CheckNo = "1001";
  put("APInvB", handPaid);
  put("APDetB", line(1, 1));
  for (uint32_t id : {1u, 2u}) {
    GLAmortRecord am;
    am.RecordID = id;
    am.InvoiceID = 1;
    am.DetailLink = 1;
    am.Posted = id == 2;   // a posted schedule keeps its link
    put("GLAmort", am);
  }
  // the invoice's note, and a vendor's note that happens to carry the same number
  NotesRecord own, vendors;
  own.RecordID = 1;
  own.FileName = "APInvB";
  own.EntityID = "1";
  own.Note = "call first";
  put("Notes", own);
  vendors.RecordID = 2;
  vendors.FileName = "APVendor";
  vendors.EntityID = "1";
  vendors.Note = "closed Fridays";
  put("Notes", vendors);
  // the invoice's attachment, and a vendor's of the same number
  for (const char* type : {"APInvB", "APVendor"}) {
    ImagesRecord im;
    im.RecordID = type[2] == 'I' ? 1 : 2;
    im.Type = type;
    im.NumericID = 1;
    put("Images", im);
  }
  GLO.LogUserActivity = 2;
  script.answers = {1};   // "&Invoices"
  bool gone = true;
  EXPECT_TRUE(inv::deleteBatch(script, 1, &gone));
  EXPECT_FALSE(gone);
  EXPECT_TRUE(all<APInvBRecord>("APInvB").empty());
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
  EXPECT_EQ(storedBatch(1).BatchID, 1);
  auto amorts = all<GLAmortRecord>("GLAmort");
  EXPECT_EQ(amorts[0].InvoiceID, 0u);
  EXPECT_EQ(amorts[0].DetailLink, 0u);
  EXPECT_EQ(amorts[1].InvoiceID, 1u);
  const auto notes = all<NotesRecord>("Notes");
  ASSERT_EQ(notes.size(), 1u) << "the invoice's note goes with it";
  const auto attachments = all<ImagesRecord>("Images");
  ASSERT_EQ(attachments.size(), 1u) << "the invoice's attachment goes with it";
  EXPECT_EQ(attachments[0].Type.str(), "APVendor");
  EXPECT_EQ(notes[0].FileName.str(), "APVendor") << "another file's note of the same number stays";
  script.answers = {2};   // "&Batch"
  EXPECT_TRUE(inv::deleteBatch(script, 3, &gone));
  EXPECT_TRUE(gone);
  EXPECT_EQ(storedBatch(3).BatchID, 0);
  script.answers = {3};   // "&Cancel"
  EXPECT_FALSE(inv::deleteBatch(script, 1));
  EXPECT_FALSE(inv::deleteBatch(script, 2));
  EXPECT_TRUE(script.saw("Unable to Delete Batch"));
  auto log = all<UserLogRecord>("UserLog");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Description.str().rfind("Deleted invoice #N1 from vendor (1)", 0), 0u) << log[0].Description.str();
  EXPECT_EQ(log[1].Description.str(), "Deleted invoice batch (3) Empty");
  // a batch the list showed that another station deleted since, or deleted and made again, is not
  // deleted: the failure is said, never reported as done
  auto removeBatch = [](uint16_t id) {
    db::Buffer<APBatchRecord> b("APBatch");
    db::Access<APBatchRecord> a(b);
    b.BatchID = id;
    ASSERT_EQ(a.Fetch(APBatchRecord::KeyBatchID), db::Level::Benign);
    a.Delete();
  };
  put("APBatch", batch(4, "Shown"));
  put("APInvB", invoice(40, 4));
  inv::BatchShown shown;
  ASSERT_TRUE(inv::readBatchShown(4, shown));
  removeBatch(4);
  script.titles.clear();
  script.answers = {1};
  EXPECT_FALSE(inv::deleteBatch(script, shown));
  EXPECT_TRUE(script.saw("Unable to Delete Batch"));
  put("APBatch", batch(5, "Between"));
  put("APBatch", batch(4, "Shown"));   // made again, alike: another record
  script.titles.clear();
  script.answers = {1};   // "&Invoices"
  EXPECT_FALSE(inv::deleteBatch(script, shown));
  EXPECT_TRUE(script.saw("Batch Not Deleted"));
  EXPECT_EQ(storedInvoice(40).InvoiceID, 40u);
  // an invoice changed at another station since the list showed the batch: nothing of the batch is
  // deleted, not even the invoices before it
  put("APBatch", batch(6, "Changed"));
  put("APInvB", invoice(60, 6));
  put("APInvB", invoice(61, 6));
  ASSERT_TRUE(inv::readBatchShown(6, shown));
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 61; },
                       [](APInvBRecord& i) { i.Description = "changed elsewhere"; });
  script.answers = {1};   // "&Invoices"
  EXPECT_FALSE(inv::deleteBatch(script, shown));
  EXPECT_EQ(storedInvoice(60).InvoiceID, 60u);
  EXPECT_EQ(storedInvoice(61).InvoiceID, 61u);
  // an invoice added since: the ones shown go, it is kept and said, and so is the batch that holds it
  put("APBatch", batch(7, "Added to"));
  put("APInvB", invoice(70, 7));
  ASSERT_TRUE(inv::readBatchShown(7, shown));
  put("APInvB", invoice(71, 7));
  script.titles.clear();
  script.answers = {2};   // "&Batch"
  bool batchGone = true;
  EXPECT_TRUE(inv::deleteBatch(script, shown, &batchGone));
  EXPECT_FALSE(batchGone);
  EXPECT_TRUE(script.saw("Invoices Kept"));
  EXPECT_EQ(storedInvoice(70).InvoiceID, 0u);
  EXPECT_EQ(storedInvoice(71).InvoiceID, 71u);
  EXPECT_EQ(storedBatch(7).BatchID, 7);
  script.answers.clear();
}

// ---- tags and in-use marks -----------------------------------------------------------------------

TEST_F(Rules, TagsAndInUseMarks) {
  auto free = batch(1, "Free");
  auto byAbsent = batch(2, "Left behind");
  byAbsent.InUseBy = "OLD";
  auto byPresent = batch(3, "In use");
  byPresent.InUseBy = "BOB";
  for (auto& b : {free, byAbsent, byPresent}) put("APBatch", b);
  leftBehind("OLD");
  present("BOB");

  EXPECT_TRUE(inv::toggleBatchTag(script, 1));
  EXPECT_EQ(storedBatch(1).InUseBy.str(), "") << "tagging a free batch does not mark it";
  EXPECT_TRUE(inv::toggleBatchTag(script, 2));
  EXPECT_EQ(storedBatch(2).InUseBy.str(), "ADM") << "a mark left by a process that ended is taken over";
  EXPECT_TRUE(script.titles.empty());

  script.answers = {1};   // "&Cancel"
  EXPECT_FALSE(inv::toggleBatchTag(script, 3));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_FALSE(isTagged(TagQue, 3));
  EXPECT_EQ(storedBatch(3).InUseBy.str(), "BOB");

  EXPECT_FALSE(inv::tagAllBatches(script, {1, 2, 3}));
  EXPECT_TRUE(script.saw("Cannot Tag All"));
  EXPECT_EQ(storedBatch(1).InUseBy.str(), "");

  script.answers = {2};   // "&Proceed": tagged, BOB (at work) keeps the mark
  EXPECT_TRUE(inv::toggleBatchTag(script, 3));
  EXPECT_TRUE(isTagged(TagQue, 3));
  EXPECT_EQ(storedBatch(3).InUseBy.str(), "BOB");
  EXPECT_TRUE(inv::tagAllBatches(script, {1, 2, 3}));
  EXPECT_EQ(storedBatch(1).InUseBy.str(), "ADM");
  EXPECT_EQ(storedBatch(3).InUseBy.str(), "BOB");

  // the marks this workstation set are cleared; BOB's stays while BOB is at work
  inv::untagAllBatches(script);
  EXPECT_EQ(TagQue.records(), 0u);
  for (uint16_t id : {1, 2}) EXPECT_EQ(storedBatch(id).InUseBy.str(), "") << id;
  EXPECT_EQ(storedBatch(3).InUseBy.str(), "BOB");
}

TEST_F(Rules, OtherUsersSecureBatchesAreNeitherTaggedNorMarked) {
  put("APBatch", batch(1, "Mine"));
  put("APBatch", batch(2, "Theirs", 2, "BOB", 1));
  put("APBatch", batch(3, "Open", 3, "BOB", 0));
  EXPECT_FALSE(inv::toggleBatchTag(script, 2));
  EXPECT_TRUE(script.saw("Unable to Tag Batch"));
  EXPECT_TRUE(inv::tagAllBatches(script, {1, 2, 3}));
  EXPECT_EQ(inv::taggedBatches(), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(storedBatch(2).InUseBy.str(), "");
}

TEST_F(Rules, InUseCheckBeforeInvoiceWork) {
  auto b = batch(1, "B");
  b.InUseBy = "BOB";
  put("APBatch", b);
  EXPECT_TRUE(inv::inUseCheck(script, b)) << "BOB is not at work in the company";
  present("BOB");
  script.answers = {1};
  EXPECT_FALSE(inv::inUseCheck(script, b));
  script.answers = {2};
  EXPECT_TRUE(inv::inUseCheck(script, b));
  tagId(TagQue, 1);
  EXPECT_TRUE(inv::inUseCheck(script, b)) << "a batch this user tagged";
  EXPECT_EQ(script.titles.size(), 2u);
}

// ---- header repair -------------------------------------------------------------------------------

TEST_F(Rules, HeaderRepair) {
  put("APBatch", batch(4, "First", 9));
  put("APBatch", batch(2, "Second", 1));
  put("APInvB", invoice(1, 2));
  put("APDetB", line(1, 1));
  put("APDetB", line(2, 0));    // a line of no invoice
  put("APDetB", line(3, 7));    // orphans of invoice 7
  put("APDetB", line(4, 7));
  auto zero = invoice(0, 2);
  zero.VendorID = 0;
  put("APInvB", zero);
  inv::joinCompany();   // at work here, as the program is from its start: no other user is
  auto r = inv::repairInvoiceHeaders();
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.linesRemoved, 1);
  EXPECT_EQ(r.headersReused, 1) << "one header of id 0 and one missing id: the header is reused";
  EXPECT_EQ(storedInvoice(7).BatchNo.str(), "2");

  put("APDetB", line(5, 8));
  put("APDetB", line(6, 9));
  r = inv::repairInvoiceHeaders();
  EXPECT_EQ(r.headersAdded, 2);
  EXPECT_EQ(storedInvoice(8).BatchNo.str(), "4") << "the first batch in file order";
  EXPECT_EQ(storedInvoice(8).VendorID, 0u);
  EXPECT_EQ(storedInvoice(9).Type.str(), "T");
  EXPECT_FALSE(inv::headerRepairNeeded());
  EXPECT_FALSE(inv::repairInvoiceHeaders().ran) << "nothing to repair: no line is read";

  // a header of id 0 and two missing ids: the header goes, and each id gets a header of its own
  put("APInvB", zero);
  put("APDetB", line(8, 11));
  put("APDetB", line(9, 12));
  r = inv::repairInvoiceHeaders();
  EXPECT_EQ(r.headersReused, 0);
  EXPECT_EQ(r.headersRemoved, 1);
  EXPECT_EQ(r.headersAdded, 2);
  EXPECT_EQ(storedInvoice(11).InvoiceID, 11u);
  EXPECT_EQ(storedInvoice(12).InvoiceID, 12u);
  EXPECT_FALSE(inv::headerRepairNeeded()) << "no line is left without its invoice";
  // a header of id 0 alone, every line with its invoice: the header goes
  put("APInvB", zero);
  EXPECT_TRUE(inv::headerRepairNeeded());
  r = inv::repairInvoiceHeaders();
  EXPECT_EQ(r.headersRemoved, 1);
  EXPECT_EQ(r.headersAdded, 0);
  EXPECT_FALSE(inv::headerRepairNeeded());
  // a line whose invoice is missing between invoices on file
  put("APInvB", invoice(20, 2));
  put("APDetB", line(11, 15));
  r = inv::repairInvoiceHeaders();
  EXPECT_EQ(r.headersAdded, 1);
  EXPECT_EQ(storedInvoice(15).InvoiceID, 15u);
  EXPECT_FALSE(inv::headerRepairNeeded());
  // while a window's unfinished work holds the company's data, the repair waits for another time
  put("APDetB", line(10, 13));
  {
    db::Transaction held(nullptr, 1);
    ASSERT_TRUE(held.ok());
    {
      db::CallChain question;
      EXPECT_FALSE(inv::repairInvoiceHeaders().ran);
    }
    EXPECT_EQ(held.Commit(), db::Level::Benign) << "the window's own work is left whole";
  }
  EXPECT_EQ(storedInvoice(13).InvoiceID, 0u);
  EXPECT_TRUE(inv::headerRepairNeeded());

  put("APDetB", line(7, 10));
  present("BOB");   // someone may be entering invoice 10 right now
  r = inv::repairInvoiceHeaders();
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(storedInvoice(10).InvoiceID, 0u);
}

// ---- the batch record ----------------------------------------------------------------------------

TEST_F(Rules, SavingABatchKeepsItsOwnerAndSecurity) {
  put("APBatch", batch(1, "First", 5));
  APBatchRecord b;
  inv::primeBatch(b, false);
  EXPECT_EQ(b.DefaultDetailType.str(), "Job");
  EXPECT_EQ(b.DefaultInvoiceType.str(), "T");
  EXPECT_EQ(b.WarnPrepaid + b.WarnOverBudget + b.Reinsert + b.FilterCostCodes, 4);
  b.Description = "New";
  b.UserID = "XYZ";
  ASSERT_TRUE(inv::saveBatch(script, b, true, false));
  EXPECT_EQ(b.BatchID, 2);
  EXPECT_EQ(storedBatch(2).UserID.str(), "ADM") << "a new batch is the maker's";
  EXPECT_EQ(storedBatch(2).SortID, 6u) << "a new batch goes to the bottom";

  put("APBatch", batch(3, "Theirs", 7, "BOB", 1));
  auto theirs = storedBatch(3);
  theirs.Secure = 0;
  theirs.UserID = "ADM";
  EXPECT_FALSE(inv::saveBatch(script, theirs, false, false));
  EXPECT_TRUE(script.saw("Secure Batch"));
  EXPECT_EQ(storedBatch(3).Secure, 1);
  // another user's secure batch, its security left as it is: still only its owner changes it
  {
    APBatchRecord described;
    ReadStamp describedRead;
    ASSERT_TRUE(inv::loadBatch(3, described, &describedRead));
    described.Description = "Mine now";
    script.texts.clear();
    EXPECT_FALSE(inv::saveBatch(script, described, false, false, 0, describedRead));
    ASSERT_FALSE(script.texts.empty());
    EXPECT_EQ(script.texts.back(), "This batch can only be changed by user BOB.");
    EXPECT_EQ(storedBatch(3).Description.str(), "Theirs");
  }
  // a new batch numbered as one on file is refused, and the one on file stays
  {
    APBatchRecord twin;
    inv::primeBatch(twin, false);
    twin.BatchID = 1;
    twin.Description = "Twin";
    script.texts.clear();
    EXPECT_FALSE(inv::saveBatch(script, twin, true, false));
    ASSERT_FALSE(script.texts.empty());
    EXPECT_EQ(script.texts.back(), "A batch numbered 1 exists already.");
    EXPECT_EQ(storedBatch(1).Description.str(), "First");
  }
  put("APBatch", batch(4, "Open to all", 8, "BOB", 0));
  APBatchRecord open;
  ReadStamp openRead, theirsRead;
  ASSERT_TRUE(inv::loadBatch(4, open, &openRead));
  open.Secure = 2;
  EXPECT_FALSE(inv::saveBatch(script, open, false, false, 0, openRead)) << "only the owner sets the security";
  open.Secure = 0;
  open.Description = "Still open";
  // the batch as the form read it: another station's save since is refused, and kept
  APBatchRecord other = open;
  other.Description = "Saved elsewhere";
  ASSERT_TRUE(inv::saveBatch(script, other, false, false, 0, openRead));
  script.texts.clear();
  EXPECT_FALSE(inv::saveBatch(script, open, false, false, 0, openRead)) << "saved over another station's save";
  ASSERT_FALSE(script.texts.empty());
  EXPECT_EQ(script.texts.back(), "This batch was changed by another user meanwhile. Please open it again.");
  EXPECT_EQ(storedBatch(4).Description.str(), "Saved elsewhere");
  ASSERT_TRUE(inv::loadBatch(4, other, &openRead));
  EXPECT_TRUE(inv::saveBatch(script, open, false, false, 0, openRead));
  EXPECT_EQ(storedBatch(4).Description.str(), "Still open");
  ASSERT_TRUE(inv::loadBatch(3, other, &theirsRead));
  EXPECT_TRUE(inv::saveBatch(script, theirs, false, true, 0, theirsRead)) << "unlocked with the system password";
  EXPECT_EQ(storedBatch(3).Secure, 0);
  EXPECT_EQ(storedBatch(3).UserID.str(), "BOB") << "the owner never changes on the form";

  // a batch's number changes only while it holds no invoice: its invoices hold the number
  put("APInvB", invoice(1, 1));
  APBatchRecord first, empty;
  ReadStamp firstRead, emptyRead;
  ASSERT_TRUE(inv::loadBatch(1, first, &firstRead));
  first.BatchID = 11;
  first.Description = "First, renamed";
  EXPECT_TRUE(inv::saveBatch(script, first, false, false, 1, firstRead));
  EXPECT_EQ(storedBatch(1).Description.str(), "First, renamed") << "the batch keeps its number";
  EXPECT_EQ(storedBatch(11).BatchID, 0);
  ASSERT_TRUE(inv::loadBatch(2, empty, &emptyRead));
  empty.BatchID = 12;
  EXPECT_TRUE(inv::saveBatch(script, empty, false, false, 2, emptyRead));
  EXPECT_EQ(storedBatch(12).BatchID, 12) << "an empty batch takes its new number";

  // OK on a batch left as it was saves (nothing to write) and is done
  APBatchRecord unchanged;
  ReadStamp unchangedRead;
  ASSERT_TRUE(inv::loadBatch(12, unchanged, &unchangedRead));
  script.texts.clear();
  GLO.LogUserActivity = 2;
  EXPECT_TRUE(inv::saveBatch(script, unchanged, false, false, 0, unchangedRead));
  EXPECT_TRUE(script.texts.empty());
  EXPECT_TRUE(all<UserLogRecord>("UserLog").empty()) << "no change is logged where nothing changed";
  GLO.LogUserActivity = 0;
  // an empty batch renumbered as one on file is refused, and neither changes
  unchanged.BatchID = 1;
  unchanged.Description = "Renumbered";
  EXPECT_FALSE(inv::saveBatch(script, unchanged, false, false, 12, unchangedRead));
  ASSERT_FALSE(script.texts.empty());
  EXPECT_EQ(script.texts.back(), "A batch numbered 1 exists already.");
  EXPECT_EQ(storedBatch(1).Description.str(), "First, renamed");
  EXPECT_EQ(storedBatch(12).BatchID, 12);
  // a batch another station deleted since the form read it is not saved, nor made again
  APBatchRecord gone;
  ReadStamp goneRead;
  ASSERT_TRUE(inv::loadBatch(4, gone, &goneRead));
  {
    db::Buffer<APBatchRecord> b("APBatch");
    db::Access<APBatchRecord> a(b);
    a.Open();
    b.BatchID = 4;
    a.Fetch(APBatchRecord::KeyBatchID);
    a.Delete();
  }
  gone.Description = "Saved after its deletion";
  script.texts.clear();
  EXPECT_FALSE(inv::saveBatch(script, gone, false, false, 0, goneRead));
  ASSERT_FALSE(script.texts.empty());
  EXPECT_EQ(script.texts.back(), "This batch was deleted by another user.");
  EXPECT_EQ(storedBatch(4).BatchID, 0);
}

TEST_F(Rules, SystemPasswordThroughTheVerifier) {
  inv::setSystemPasswordVerifier({});
  EXPECT_FALSE(inv::systemPasswordSet());
  EXPECT_FALSE(inv::checkSystemPassword("anything"));
  std::vector<std::string> asked;
  inv::setSystemPasswordVerifier([&](const std::string& p) {
    asked.push_back(p);
    return p == "OPEN SESAME";
  });
  EXPECT_TRUE(inv::checkSystemPassword("open sesame"));
  EXPECT_TRUE(inv::checkSystemPassword("OPEN SESAME"));
  EXPECT_FALSE(inv::checkSystemPassword("open"));
  EXPECT_FALSE(inv::checkSystemPassword(""));
  EXPECT_EQ(asked.size(), 3u);
  inv::setSystemPasswordVerifier({});
}

// ---- posting -------------------------------------------------------------------------------------

struct FakeSteps : inv::PostingSteps {
  bool lock = true, posts = true;
  std::vector<std::string> calls;
  std::function<void()> duringHandOff;
  bool begin() override { calls.push_back("begin"); return lock; }
  void backup() override { calls.push_back("backup"); }
  bool handOff() override {
    calls.push_back("handOff:" + std::to_string(TagQue.records()));
    if (duringHandOff) duringHandOff();
    if (posts) PostType = PostDone;   // as the controller leaves it when it posted
    return posts;
  }
  void end() override { calls.push_back("end"); }
};

TEST_F(Rules, PostingTheTaggedBatches) {
  auto rep = batch(1, "Repeating");
  rep.Repeating = 1;
  rep.FrequencyType = 1;
  rep.Frequency2 = 1;
  put("APBatch", rep);
  put("APBatch", batch(2, "Other"));
  {
    auto i = invoice(1, 1, d(1, 31, 2025));
    i.ApprovedAmount = *rt::Decimal::parse("4000.00");
    put("APInvB", i);
  }
  {
    // nothing tagged: the highlighted batch is posted only when the user says so, told what it holds;
    // Enter (No) posts nothing and leaves it untagged
    FakeSteps steps;
    EXPECT_FALSE(inv::postTaggedBatches(script, steps, 1));
    ASSERT_FALSE(script.texts.empty());
    EXPECT_EQ(script.titles.back(), "Post Batch");
    EXPECT_EQ(script.texts.back(), "No batch is tagged: the highlighted batch is posted alone.|Post batch 1 (1 invoice, 4,000.00)?");
    EXPECT_TRUE(steps.calls.empty());
    EXPECT_EQ(TagQue.records(), 0u);
  }
  {
    // answered Yes, the highlighted batch goes alone
    FakeSteps steps;
    script.answers = {1};
    EXPECT_TRUE(inv::postTaggedBatches(script, steps, 1));
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"begin", "handOff:1", "end"}));
    EXPECT_NE(PostType, PostDone) << "the posting's answer taken here: the batch list does not untag again the batches tagged after";
    EXPECT_EQ(TagQue.records(), 0u) << "a posting untags every batch";
    EXPECT_EQ(storedInvoice(1).InvoiceDate, d(2, 28, 2025));
  }
  {
    // the controller did not post: tags stay, dates stay, the activity is still cleared
    FakeSteps steps;
    steps.posts = false;
    tagId(TagQue, 1);
    EXPECT_FALSE(inv::postTaggedBatches(script, steps, 2));
    EXPECT_EQ(steps.calls.back(), "end");
    EXPECT_EQ(TagQue.records(), 1u);
    EXPECT_EQ(storedInvoice(1).InvoiceDate, d(2, 28, 2025));
  }
  {
    // another user's lock: nothing handed off
    FakeSteps steps;
    steps.lock = false;
    EXPECT_FALSE(inv::postTaggedBatches(script, steps, 2));
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"begin", "end"}));
  }
  {
    // a user who asks for a backup before posting gets one, after the lock and before the hand-off
    Company::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                                    [](UserFileRecord& u) { u.BackupBeforePosting = 1; });
    FakeSteps steps;
    EXPECT_TRUE(inv::postTaggedBatches(script, steps, 2));
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"begin", "backup", "handOff:1", "end"}));
  }
}

TEST_F(Rules, PostingRefusals) {
  twk_test::CompanyBuilder built;
  booksAndVendors(built);   // the vendors first: their invoices are entered after
  put("APBatch", batch(1, "B"));
  put("APBatch", batch(2, "Theirs", 2, "BOB", 1));
  auto i = invoice(1, 1);
  i.PrePaid = 1;
  i.CheckNo = "2001";
  i.CheckingAccount = "1010";
  put("APInvB", i);
  auto lettered = invoice(2, 1);
  lettered.PrePaid = 1;
  lettered.CheckNo = "V2001";
  lettered.CheckingAccount = "1010";
  put("APInvB", lettered);
  auto otherAccount = invoice(3, 1);   // the same number on another account is another check
  otherAccount.PrePaid = 1;
  otherAccount.CheckNo = "2001";
  otherAccount.CheckingAccount = "1020";
  put("APInvB", otherAccount);
  auto card = invoice(4, 1);   // a card payment's text is no check number
  card.PrePaid = 2;
  card.CheckNo = "2001";
  card.CheckingAccount = "1010";
  put("APInvB", card);
  auto zero = invoice(5, 1);   // stored with a leading zero (as typed before numbers were read): check 2001 too
  zero.PrePaid = 1;
  zero.CheckNo = "02001";
  zero.CheckingAccount = "1010";
  put("APInvB", zero);
  {  // hand checks 2001 and V2001 from account 1010, paying posted invoices, posted
    for (const char* check : {"2001", "V2001"}) {
      const uint32_t paid = built.enterAndPost(1, {10000});
      built.selectByHandCheck(paid, check, rt::today(), "1010");
      built.postHandPayments();
    }
    twk_test::CompanyBuilder::booksAgree("the hand checks");
    UserID = "ADM";
  }
  // a check of its own number on the same account is no duplicate, and an invoice of a batch not
  // tagged is not posted now: neither is asked about
  auto fresh = invoice(90, 1);
  fresh.PrePaid = 1;
  fresh.CheckNo = "3001";
  fresh.CheckingAccount = "1010";
  put("APInvB", fresh);
  put("APBatch", batch(3, "Not tagged"));
  auto untagged = invoice(91, 3);
  untagged.PrePaid = 1;
  untagged.CheckNo = "2001";
  untagged.CheckingAccount = "1010";
  put("APInvB", untagged);

  FakeSteps steps;
  EXPECT_FALSE(inv::postTaggedBatches(script, steps, 2));
  EXPECT_TRUE(script.saw("Unable to Tag Batch"));
  EXPECT_TRUE(steps.calls.empty());

  // the tagged batch marked by BOB, at work in it: "&Cancel" to "Batch In Use" posts nothing
  auto markBatch = [](const char* by) {
    db::Buffer<APBatchRecord> b("APBatch");
    db::Access<APBatchRecord> a(b);
    b.BatchID = 1;
    ASSERT_EQ(a.Fetch(APBatchRecord::KeyBatchID), db::Level::Benign);
    b.InUseBy = by;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  };
  present("BOB");
  markBatch("BOB");
  tagId(TagQue, 1);
  script.answers = {1};   // "&Cancel"
  EXPECT_FALSE(inv::postTaggedBatches(script, steps, 1));
  EXPECT_TRUE(script.saw("Batch In Use"));
  EXPECT_TRUE(steps.calls.empty());
  markBatch("");

  script.answers = {2};   // "&No" to the duplicate check number
  EXPECT_FALSE(inv::postTaggedBatches(script, steps, 1));
  EXPECT_EQ(std::count(script.titles.begin(), script.titles.end(), "Confirm Duplicate Check Number"), 1)
      << "a check number starting with a letter is never a duplicate";
  EXPECT_TRUE(steps.calls.empty());

  script.answers = {1, 1};   // "&Yes" to check 2001 of account 1010, typed "2001" and "02001"; 2001 of 1020 and the card are not asked about
  EXPECT_TRUE(inv::postTaggedBatches(script, steps, 1));
  EXPECT_EQ(std::count(script.titles.begin(), script.titles.end(), "Confirm Duplicate Check Number"), 3);

  // an inventory line naming no account, the company's Missing Accounts account 6000: "&No" to posting
  // it there posts nothing; "&Yes" posts
  Company::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                 [](SystemsRecord& s) { s.MissingAccountsAccount = "6000"; });
  auto unnamed = invoice(6, 1);
  unnamed.ApprovedAmount = *rt::Decimal::parse("50.00");
  put("APInvB", unnamed);
  auto stock = line(60, 6);
  stock.DetailType = "Inventory";
  stock.TotalAmount = *rt::Decimal::parse("50.00");
  put("APDetB", stock);
  tagId(TagQue, 1);
  {
    FakeSteps refused;
    script.answers = {1, 1, 2};   // "&Yes" to both duplicate check numbers, "&No" to the accounts missing
    EXPECT_FALSE(inv::postTaggedBatches(script, refused, 1));
    EXPECT_EQ(std::count(script.titles.begin(), script.titles.end(), "Accounts Missing"), 1);
    EXPECT_TRUE(refused.calls.empty());
    EXPECT_EQ(TagQue.records(), 1u);
    FakeSteps agreed;
    script.answers = {1, 1, 1};
    EXPECT_TRUE(inv::postTaggedBatches(script, agreed, 1));
    EXPECT_EQ(std::count(script.titles.begin(), script.titles.end(), "Accounts Missing"), 2);
    EXPECT_EQ(agreed.calls, (std::vector<std::string>{"begin", "handOff:1", "end"}));
  }

  UserFileRecord u;
  u.UserID = "ADM";
  db::Buffer<UserFileRecord> b("UserFile");
  db::Access<UserFileRecord> a(b);
  b.UserID = "ADM";
  ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
  b.PostAPInvoices = 0;
  a.Update();
  FakeSteps none;
  EXPECT_FALSE(inv::postTaggedBatches(script, none, 1));
  EXPECT_TRUE(script.saw("Access Denied"));
  EXPECT_TRUE(none.calls.empty());
}

// ---- list formats and counts ---------------------------------------------------------------------

TEST_F(Rules, ListFormatsPerUserAndInvoiceCounts) {
  EXPECT_EQ(inv::savedListFormat("BrowseAPBatch"), "");
  inv::saveListFormat("BrowseAPBatch", "12,30,90");
  inv::saveListFormat("BrowseAPBatch", "12,40,90");
  UserID = "BOB";
  EXPECT_EQ(inv::savedListFormat("BrowseAPBatch"), "");
  UserID = "ADM";
  EXPECT_EQ(inv::savedListFormat("BrowseAPBatch"), "12,40,90");
  EXPECT_EQ(all<LBFmtRecord>("LBFmt").size(), 1u);

  put("APBatch", batch(1, "B"));
  put("APBatch", batch(12, "C"));
  for (uint32_t id = 1; id <= 3; ++id) put("APInvB", invoice(id, 1));
  put("APInvB", invoice(4, 12));
  EXPECT_EQ(inv::invoiceCount(1), 3u);
  EXPECT_EQ(inv::invoiceCount(12), 1u);
  EXPECT_EQ(inv::invoiceCount(2), 0u);
  // the batch total: the distributed amounts of the batch's invoices, of no other batch
  const char* amounts[] = {"100.25", "50.50", "-20.00"};
  for (uint32_t id = 11; id <= 13; ++id) {
    auto i = invoice(id, 1);
    i.ApprovedAmount = *rt::Decimal::parse(amounts[id - 11]);
    put("APInvB", i);
  }
  auto other = invoice(14, 12);
  other.ApprovedAmount = rt::Decimal(999);
  put("APInvB", other);
  EXPECT_EQ(inv::batchTotal(1), *rt::Decimal::parse("130.75"));
  EXPECT_EQ(inv::batchTotal(12), rt::Decimal(999));
  EXPECT_EQ(inv::batchTotal(2), rt::Decimal());
  EXPECT_TRUE(inv::holdsInvoices(12));
  EXPECT_FALSE(inv::holdsInvoices(2));
}

}  // namespace
