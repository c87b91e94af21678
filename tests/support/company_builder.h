// A company made only through the module's own routines: vendors saved through the vendor rules,
// invoices entered through trade or subcontract entry and posted, payments selected by payment
// selection, checks printed and posted by a check run, checks and invoices voided by the void
// routines, purchase orders saved and received through the PO rules. A test that needs another
// subsystem's records makes them here, so that what it reads is what that subsystem really writes.
//
// The builder works on the company made current (db::Database::current()) whose settings, ledger
// accounts, fiscal periods and users the test's fixture has written; it writes nothing by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "twkap/checks/check_build.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"

namespace twk_test {

using namespace twkap;   // the company's records

// The answers of every routine the builder drives: the buttons pressed in order (the default
// button when none are left), and what was asked and told.
struct BuilderAnswers : twkap::Prompts {
  std::vector<int> answers;
  std::vector<std::string> asked, told;
  uint32_t coPayeeAnswer = 0;
  int ask(const std::string& text, const std::string& title, const std::string&, int defaultButton) override {
    asked.push_back(title + ": " + text);
    if (answers.empty()) return defaultButton;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void tell(const std::string& text, const std::string& title) override { told.push_back(title + ": " + text); }
  uint32_t coPayee(uint32_t, uint32_t suggested) override { return coPayeeAnswer ? coPayeeAnswer : suggested; }
  bool saw(const std::string& title) const {
    for (const auto& v : {asked, told})
      for (const auto& t : v)
        if (t.rfind(title + ":", 0) == 0) return true;
    return false;
  }
  std::string text() const {
    std::string t;
    for (const auto& s : told) t += s + "\n";
    return t;
  }
};

class CompanyBuilder {
 public:
  static rt::Decimal amountOf(long long cents) { return rt::Decimal::fromScaled(cents, 2); }
  static rt::Decimal quantityOf(const char* text) { return *rt::Decimal::parse(text); }

  // ---- vendors ------------------------------------------------------------------------------------

  // A vendor saved as the vendor form saves it (a new one, or the stored one changed); false when
  // the vendor rules refused it.
  bool saveVendor(uint32_t id, const std::function<void(APVendorRecord&)>& change) {
    db::Buffer<APVendorRecord> form("APVendor");
    db::Access<APVendorRecord> access(form);
    twkap::VendorSave how;
    how.userId = UserID.str();
    form.VendorID = id;
    if (access.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) {
      how.request = 2;
      how.before = form.rec();
    } else {
      APVendorRecord fresh;
      twkap::primeNewVendor(fresh, twkap::readCompanySettings());
      fresh.VendorID = id;
      fresh.VendorName = "Vendor " + std::to_string(id);
      fresh.Active = 1;
      form = fresh;
      form.forgetRow();
      how.request = 1;
    }
    change(form);
    return twkap::saveVendor(how, access).outcome == twkap::SaveOutcome::Saved;
  }
  // The vendor's bank record saved through the vendor rules (EFT Settings); with neither routing
  // nor account, the bank record cleared as the form removes it.
  void bankRecord(uint32_t vendor, const char* routing, const char* account, const char* type = "C") {
    PRDDepRecord r;
    r.VendorID = int32_t(vendor);
    r.BankName = *routing || *account ? "Second Bank" : "";
    r.Routing = routing;
    r.Account = account;
    r.Type = type;
    twkap::EftRead read;
    db::Buffer<PRDDepRecord> b("PRDDep");
    db::Access<PRDDepRecord> a(b);
    b.VendorID = int32_t(vendor);
    if (a.TryFetch(PRDDepRecord::KeyVendorID) == db::Level::Benign) read = {b.rowId(), b.revision()};
    EXPECT_EQ(twkap::saveVendorEft(r, false, UserID.str(), 0, read), twkap::EftSave::Saved);
  }

  // ---- invoices -----------------------------------------------------------------------------------

  // The batch the builder enters its invoices in, saved through the batch rules (an entry opens
  // batch 90 when none is open, apart from the low numbers a test may give its own batches).
  static constexpr uint16_t kBatch = 90;
  void openBatch(uint16_t id = 1) {
    APBatchRecord b;
    twkap::invoices::primeBatch(b, false);
    b.BatchID = id;
    b.Description = "Batch " + std::to_string(id);
    EXPECT_TRUE(twkap::invoices::saveBatch(answers, b, true, true)) << answers.text();
    batch_ = id;
  }
  // Enters the next invoices in that batch (opened first when it is not on file).
  void enterIn(uint16_t id) {
    APBatchRecord stored;
    if (!twkap::invoices::loadBatch(id, stored)) openBatch(id);
    batch_ = id;
  }
  uint16_t entryBatch() {
    enterIn(batch_ ? batch_ : kBatch);   // another builder of the company may have opened it
    return batch_;
  }
  // A new invoice of the builder's batch as an entry form starts it.
  twkap::invoices::TradeEntry newEntry(uint32_t vendor, const std::string& number, const char* type = "T") {
    entryBatch();
    twkap::invoices::TradeEntry e;
    e.inv.BatchNo = std::to_string(batch_);
    e.inv.VendorID = vendor;
    e.inv.Type = type;
    e.inv.InvoiceNo = number;
    e.inv.InvoiceDate = rt::today();
    e.inv.PayStatusFlag = "O";
    // the vendor taken as the form takes it: its payables account, terms, hold and remit-to
    db::Buffer<APVendorRecord> vb("APVendor");
    db::Access<APVendorRecord> va(vb);
    vb.VendorID = vendor;
    if (va.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) {
      twkap::invoices::VendorShown shown;
      twkap::invoices::applyVendorDefaults(e, vb.rec(), twkap::readCompanySettings(), shown);
    }
    return e;
  }
  // A line of account 5100 (of the job when one is named) as trade entry adds it.
  static APDetBRecord line(long long cents, const char* job = "") {
    APDetBRecord l;
    l.DetailType = *job ? "Job" : "G/L Account";
    l.ControlAccount = "5100";
    l.JobID = job;
    l.Amount = amountOf(cents);
    l.TotalAmount = amountOf(cents);
    l.Quantity = 1;
    return l;
  }
  // A new invoice of those lines, its totals taken from them as the form takes them.
  twkap::invoices::TradeEntry entryOf(uint32_t vendor, const std::vector<APDetBRecord>& lines, const char* type = "T") {
    twkap::invoices::TradeEntry e = newEntry(vendor, "T-" + std::to_string(++entered_), type);
    e.lines = lines;
    twkap::invoices::totalsFromLines(e);
    return e;
  }
  // Stored through trade entry; answers its batch id (0 when entry refused it).
  uint32_t store(twkap::invoices::TradeEntry& e) {
    EXPECT_TRUE(twkap::invoices::storeTradeEntry(answers, e)) << answers.text();
    return e.inv.InvoiceID;
  }
  // A trade invoice of G/L lines (account 5100) entered through trade entry; answers its batch id.
  uint32_t enter(uint32_t vendor, const std::vector<long long>& lineCents, long long retention = 0, long long discount = 0) {
    std::vector<APDetBRecord> lines;
    for (long long c : lineCents) lines.push_back(line(c));
    twkap::invoices::TradeEntry e = entryOf(vendor, lines);
    e.inv.Discount = amountOf(discount);
    e.inv.DiscountExpires = discount ? rt::today() + 10 : 0;
    e.inv.Retention = amountOf(retention);
    return store(e);
  }
  // A batch invoice given another number, stored again through trade entry as its form would.
  void renumber(uint32_t batchId, const std::string& number) {
    twkap::invoices::TradeEntry e;
    ASSERT_TRUE(twkap::invoices::loadTradeEntry(batchId, e)) << "batch invoice " << batchId;
    e.inv.InvoiceNo = number;
    EXPECT_TRUE(twkap::invoices::storeTradeEntry(answers, e)) << answers.text();
  }
  // Stored through trade entry and posted under the number `number`, or when that is empty under
  // `prefix` followed by the id the posting gives it (the batch id when that is above every posted
  // id, else the next one); answers its posted id.
  uint32_t postNumbered(twkap::invoices::TradeEntry& e, const std::string& prefix, const std::string& number = "") {
    const uint32_t batchId = store(e);
    uint32_t largest = 0;
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign) largest = std::max(largest, uint32_t(b.InvoiceID));
    const uint32_t id = std::max(batchId, largest + 1);
    const std::string as = number.empty() ? prefix + std::to_string(id) : number;
    renumber(batchId, as);
    twkap::PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    const uint32_t posted = postedNo(as).InvoiceID;
    EXPECT_TRUE(!number.empty() || posted == id) << as << " was posted as " << posted;
    return posted;
  }
  // The same, posted; answers its posted id.
  uint32_t enterAndPost(uint32_t vendor, const std::vector<long long>& lineCents, long long retention = 0, long long discount = 0) {
    enter(vendor, lineCents, retention, discount);
    const std::string number = "T-" + std::to_string(entered_);
    twkap::PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return postedNo(number).InvoiceID;
  }
  // A subcontract invoice entered through subcontract entry and posted: `approved` billed against
  // the job's cost code (its change order when given), `retention` held, a discount offered for ten
  // days, held or partly disputed as the entry form saves those.
  struct Subcontract {
    uint32_t vendor = 1;
    long long approved = 0, retention = 0, discount = 0;
    int32_t date = 0;   // 0: today
    const char* job = "J1";
    const char* costCode = "100M";
    uint32_t changeOrder = 0;
    uint8_t hold = 0;
    long long disputed = 0;
    long long backcharge = 0;             // charged back to the sub, credited to account 6000
    const char* description = "";
    // an insurance surcharge typed on the backcharge tab once the billing is in: a part of the gross
    // billed (approved plus backcharge), held back, the approved amount what is left of the gross
    long long surcharge = 0;
  };
  uint32_t subcontract(const Subcontract& o) {
    twkap::invoices::TradeEntry e = newEntry(o.vendor, "S-" + std::to_string(++entered_), "S");
    if (o.date) e.inv.InvoiceDate = o.date;
    e.inv.JobID = o.job;
    e.inv.CostCode = o.costCode;
    e.inv.ChangeOrderID = o.changeOrder;
    e.inv.ApprovedAmount = amountOf(o.approved);
    e.inv.PreTaxAmount = amountOf(o.approved);
    e.inv.Retention = amountOf(o.retention);
    e.inv.Discount = amountOf(o.discount);
    e.inv.DiscountExpires = o.discount ? rt::today() + 10 : 0;
    e.inv.HoldPayment = o.hold;
    e.inv.NotApproved = amountOf(o.disputed);
    if (o.backcharge) {
      e.inv.BackCharged = amountOf(o.backcharge);
      e.inv.BackChargeAccountType = "G/L Account";
      e.inv.BackChargeAccount = "6000";
    }
    if (*o.description) e.inv.Description = o.description;
    if (o.surcharge) {
      // as the form takes it: its figures opened, then the surcharge amount typed
      twkap::invoices::SubcontractBilling b;
      twkap::invoices::openingFigures(b, e.inv);
      e.inv.WCSurchargeAmount = amountOf(o.surcharge);
      twkap::invoices::surchargeAmountEntered(b, e.inv);
      e.inv.PreTaxAmount = e.inv.ApprovedAmount;
    }
    EXPECT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    twkap::PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return postedNo(e.inv.InvoiceNo.str()).InvoiceID;
  }
  // The same of job J1, cost code 100M.
  uint32_t subcontract(uint32_t vendor, long long approved, long long retention, long long discount = 0, int32_t date = 0) {
    return subcontract(Subcontract{.vendor = vendor, .approved = approved, .retention = retention, .discount = discount, .date = date});
  }
  // A retention payment invoice of the posted subcontract's contract releasing `cents` of what its
  // invoices hold, saved as the retention form saves it (the release spread by percent) in the
  // builder's batch; answers its batch id. Until the batch posts, the release is reserved on the
  // invoices it releases (retention to be posted); posted, it is billed (`postRetentionRelease`).
  uint32_t enterRetentionRelease(uint32_t subcontractId, long long cents, int32_t date = rt::today()) {
    const APInvRecord held = postedId(subcontractId);
    Release r;
    r.cents = cents;
    r.date = date;
    return enterRelease({held.JobID.str(), held.CostCode.str(), held.ChangeOrderID, held.VendorID}, r);
  }
  // A release of a contract's retention as the retention form makes it: `cents` released, spread by
  // `method` (the form's choice), less a backcharge and an insurance surcharge to their accounts.
  struct Release {
    long long cents = 0;
    int32_t date = rt::today();
    int method = 1;
    long long backcharge = 0, surcharge = 0;
    const char* backchargeAccount = "6000";
    const char* surchargeAccount = "";   // as the forms save it: the company's surcharge account
  };
  // Saved in the builder's batch as the retention form saves it (checked first, as the form's OK
  // does); answers its id in the batch, numbered "R-<n>".
  uint32_t enterRelease(const twkap::invoices::Contract& c, const Release& o) {
    entryBatch();
    db::Buffer<APInvBRecord> nb("APInvB");
    db::Access<APInvBRecord> na(nb);
    na.Open();
    EXPECT_EQ(na.TryPrimeAutoInc(), db::Level::Benign);
    APInvBRecord r;
    r.InvoiceID = nb.InvoiceID;
    r.BatchNo = std::to_string(batch_);
    r.Type = "R";
    r.PayStatusFlag = "O";
    r.InvoiceDate = o.date;
    r.InvoiceNo = "R-" + std::to_string(++entered_);
    r.JobID = c.jobId;
    r.CostCode = c.costCode;
    r.ChangeOrderID = c.changeOrderId;
    db::Buffer<APVendorRecord> vb("APVendor");
    db::Access<APVendorRecord> va(vb);
    vb.VendorID = c.vendorId;
    EXPECT_EQ(va.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    twkap::invoices::takeRetentionSubcontractor(r, vb.rec());
    if (o.backcharge) {
      r.BackCharged = amountOf(o.backcharge);
      r.BackChargeAccount = o.backchargeAccount;
    }
    if (o.surcharge) {
      r.WCSurchargeAmount = amountOf(o.surcharge);
      r.WCSurchargeAccount = o.surchargeAccount;
    }
    std::vector<twkap::invoices::ReleaseLine> lines = twkap::invoices::buildReleaseLines(c, {});
    const rt::Decimal amount = amountOf(o.cents);
    twkap::invoices::spreadRelease(lines, amount, o.method);
    twkap::invoices::approveRelease(r, amount);
    EXPECT_EQ(twkap::invoices::checkRetentionForSave(answers, r, amount, twkap::invoices::sumReleased(lines)),
              twkap::invoices::RetentionField::None)
        << answers.text();
    EXPECT_TRUE(twkap::invoices::saveRetentionInvoice(answers, r, true, {}, lines)) << answers.text();
    return r.InvoiceID;
  }
  // The number the last release entered was given.
  std::string lastReleaseNumber() const { return "R-" + std::to_string(entered_); }
  // The same, posted: the release billed on the invoices it releases; answers its posted id.
  uint32_t postRetentionRelease(uint32_t subcontractId, long long cents, int32_t date = rt::today()) {
    enterRetentionRelease(subcontractId, cents, date);
    const std::string number = "R-" + std::to_string(entered_);
    twkap::PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return postedNo(number).InvoiceID;
  }
  // Posts the builder's batch (invoice batches); answers the posting.
  twkap::PostingResult postBatch() {
    TagQue.free();
    twkap::tagId(TagQue, entryBatch());
    PostType = twkap::PostInvoiceBatches;
    twkap::PostingResult r = twkap::postNow(twkap::PostInvoiceBatches);
    TagQue.free();
    return r;
  }
  // The posted invoice of that number.
  static APInvRecord postedNo(const std::string& number) {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (b.InvoiceNo.str() == number) return b.rec();
    return {};
  }

  // The posted invoice of that id.
  static APInvRecord postedId(uint32_t id) {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    b.InvoiceID = id;
    EXPECT_EQ(a.TryFetch(APInvRecord::KeyInvoiceID), db::Level::Benign) << "posted invoice " << id;
    return b.rec();
  }

  // ---- payments and checks ------------------------------------------------------------------------

  // Selected for payment (all that is open) by payment selection.
  twkap::payments::Selected select(uint32_t invoiceId, uint8_t kind = twkap::payments::CheckRun) {
    twkap::payments::PayValues v;
    v.kind = kind;
    answers.answers = {1};
    return twkap::payments::selectInvoice(answers, invoiceId, v);
  }
  // Its retention selected for payment.
  twkap::payments::Selected selectRetention(uint32_t invoiceId) {
    twkap::payments::PayValues v;
    answers.answers = {1};
    return twkap::payments::selectRetention(answers, invoiceId, v);
  }
  // Selected for payment (all that is open) by hand check `number` from `account`, dated `date`.
  twkap::payments::Selected selectByHandCheck(uint32_t invoiceId, const std::string& number, int32_t date,
                                              const std::string& account = "1000") {
    twkap::payments::PayValues v;
    v.kind = twkap::payments::HandCheck;
    v.handCheckNumber = number;
    v.handCheckDate = date;
    v.handCheckAccount = account;
    answers.answers = {1};
    const twkap::payments::Selected s = twkap::payments::selectInvoice(answers, invoiceId, v);
    EXPECT_TRUE(s.done) << s.problem;
    return s;
  }
  // A pending payment of the posted invoice saved as the pending payment form saves it: `cents` paid
  // (spread over a trade invoice's lines as a typed amount is), the discount and retention taken, by
  // hand check `check` dated `date` from account 1000 (no check: paid by the next check run), made
  // out jointly to the co-payee when one is named.
  // Answers the payment's record id.
  uint32_t pendingPayment(uint32_t invoiceId, long long cents, long long discount = 0, long long retention = 0,
                          const std::string& check = "", int32_t date = 0, uint32_t coPayee = 0) {
    APInvPmtRecord p;
    p.CoPayee = coPayee;
    p.InvoiceID = invoiceId;
    p.AmountPaid = amountOf(cents);
    p.DiscountTaken = amountOf(discount);
    p.RetentionPaid = amountOf(retention);
    if (!check.empty()) {
      p.HandCheck = 1;
      p.CheckNo = check;
      p.PaidDate = date;
      p.CheckingAccount = "1000";
    }
    return savePending(p);
  }
  // The payment saved as the pending payment form saves it: its amount spread over the invoice's
  // lines as a typed amount is, each line's co-payee the payment's; answers its record id.
  static uint32_t savePending(APInvPmtRecord p) {
    auto lines = twkap::payments::paymentLines(p.InvoiceID, 0);
    twkap::payments::spreadAmountChange(lines, twkap::cents(p.AmountPaid));
    for (auto& l : lines) l.coPayee = p.CoPayee;
    std::string why;
    EXPECT_TRUE(twkap::payments::savePendingPayment(p, lines, &why)) << why;
    return p.RecordID;
  }
  // The same by hand check, posted as the check printing window posts hand payments.
  void paidByHandCheck(uint32_t invoiceId, long long cents, const std::string& check, int32_t date, long long discount = 0,
                       long long retention = 0) {
    pendingPayment(invoiceId, cents, discount, retention, check, date);
    postHandPayments(date);
  }
  // The hand payments selected posted as the check printing window posts them: a check run dated
  // `date` that prints no checks of its own.
  twkap::checks::RunCompletion postHandPayments(int32_t date = rt::today()) {
    using namespace twkap::checks;
    CheckRunState& run = CheckRun();
    run = CheckRunState{};
    Grouping g = groupPaymentsIntoChecks({});
    EXPECT_TRUE(g.problems.empty());
    EXPECT_TRUE(g.available.empty()) << "payments of the check run are selected as well";
    run.CheckingAccount = "1000";
    run.CheckDate = date;
    run.CheckOrder = "N";
    RunCompletion done = completeCheckRun(run, {}, false);
    EXPECT_TRUE(done.posted) << done.problem;
    return done;
  }
  // A check run from checking account 1000 over everything selected: grouped, printed (checks, then
  // vouchers) and posted. A print failure leaves its reason in `printProblem`.
  twkap::checks::RunCompletion checkRun(std::string* printProblem = nullptr, const twkap::checks::GroupOptions& o = {}) {
    using namespace twkap::checks;
    CheckRunState& run = CheckRun();
    run = CheckRunState{};
    Grouping g = groupPaymentsIntoChecks(o);
    EXPECT_TRUE(g.problems.empty());
    run.PayQueue = g.available;
    run.CheckingAccount = "1000";
    run.CheckDate = rt::today();
    run.FirstCheck = std::max<int64_t>(1001, nextCheck());
    run.CheckOrder = "N";
    run.SeparateChecksBySub = o.bySub;
    run.SeparateChecksByJob = o.byJob;
    for (const char* pass : {"Checks", "Vouchers"}) {
      run.PrintPass = pass;
      BuildResult b = CREATEAPCPRINT(run, BuildMode::CheckRun);
      if (!b.ok) {
        if (printProblem) *printProblem = b.problem;
        return {};
      }
    }
    return completeCheckRun(run, run.PayQueue, false);
  }
  // Each posted check of the vendor (or only the one numbered `only`) voided through the check void
  // list and posted.
  twkap::PostingResult voidChecks(uint32_t vendor, const std::string& only = "") {
    auto checks = twkap::payments::voidableChecks(vendor);
    if (!only.empty()) std::erase_if(checks, [&](const auto& c) { return c.checkNumber != only; });
    EXPECT_FALSE(checks.empty()) << "vendor " << vendor << " has no check " << only << " to void";
    std::string why;
    for (const auto& c : checks) EXPECT_TRUE(twkap::payments::queueCheckVoid(c, &why)) << why;
    return twkap::payments::postCheckVoids(answers, 0);
  }
  // Posted invoices voided through the invoice void list.
  twkap::PostingResult voidInvoice(uint32_t postedId, const std::string& reason = "entered twice") {
    return twkap::payments::voidInvoices(answers, {postedId}, reason, 0);
  }

  // ---- the books --------------------------------------------------------------------------------

  // The ledger's invariants (each journal balances, the payables accounts and each vendor's balance
  // equal what the posted invoices owe), checked after the state `after` was made.
  static void booksAgree(const std::string& after) {
    for (const auto& p : twkap::ledgerProblems()) ADD_FAILURE() << "after " << after << ": " << p;
  }

  // ---- purchase orders ----------------------------------------------------------------------------

  // A new purchase order of the vendor saved through the PO rules, its header as `more` sets it
  // besides; answers its id.
  uint32_t order(uint32_t vendor, std::vector<PODetailRecord> lines, const std::function<void(POMasterRecord&)>& more = {}) {
    POMasterRecord h;
    h.PONumber = "P" + std::to_string(++orders_);
    h.VendorID = vendor;
    h.IssueDate = rt::today();
    if (more) more(h);
    rt::Decimal total;
    for (const auto& l : lines) total += l.TotalAmount.value();
    h.POAmount = total;
    h.PreTaxAmount = total;
    EXPECT_TRUE(twkap::po::savePO(h, lines, true, 0).ok) << answers.text();
    return h.POID;
  }
  static PODetailRecord jobLine(const char* quantity, const char* total) {
    PODetailRecord l;
    l.DetailType = "Job";
    l.JobID = "J1";
    l.CostCode = "100M";
    l.QtyOrdered = quantityOf(quantity);
    l.UnitPrice = std::atof(total) / std::atof(quantity);
    l.PreTaxAmount = quantityOf(total);
    l.TotalAmount = quantityOf(total);
    return l;
  }
  static PODetailRecord itemLine(const char* quantity, const char* stock, const char* total) {
    PODetailRecord l;
    l.DetailType = "Inventory";
    l.ItemID = "BOLT";
    l.Account = "5100";
    l.QtyOrdered = quantityOf(quantity);
    l.INVQuantity = quantityOf(stock);
    l.UnitPrice = std::atof(total) / std::atof(quantity);
    l.PreTaxAmount = quantityOf(total);
    l.TotalAmount = quantityOf(total);
    return l;
  }
  // The order's lines, in their stored order.
  static std::vector<PODetailRecord> orderLines(uint32_t poid) {
    db::Buffer<PODetailRecord> b("PODetail");
    db::Access<PODetailRecord> a(b);
    std::vector<PODetailRecord> out;
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (b.POID == poid) out.push_back(b.rec());
    return out;
  }
  // Received through the PO rules.
  static bool receive(uint32_t detailId, const char* quantity) { return twkap::po::receiveLine(detailId, quantityOf(quantity), "", "", {}); }
  // An invoice of the order billing `quantity` for `total` of its first line, entered and posted.
  twkap::PostingResult bill(uint32_t poid, uint32_t vendor, const char* quantity, const char* total) {
    twkap::invoices::TradeEntry e = newEntry(vendor, "PI-" + std::to_string(++bills_));
    e.po = twkap::invoices::loadPOLink(*twkap::invoices::findPO(poid), 0);
    auto& l = e.po->lines.front();
    l.QtyThisInvoice = quantityOf(quantity);
    l.PriceThisInvoice = std::atof(total) / std::atof(quantity);
    l.PreTaxThisInvoice = quantityOf(total);
    l.TotalThisInvoice = quantityOf(total);
    if (!twkap::invoices::storeTradeEntry(answers, e)) {
      twkap::PostingResult refused;
      refused.problem = answers.text();
      return refused;
    }
    return postBatch();
  }
  // An invoice of `vendor` still in its batch reconciling the order: one of its first line billed at
  // its price, entered through trade entry and not posted.
  void reconcileInBatch(uint32_t poid, uint32_t vendor) {
    auto e = newEntry(vendor, "B-" + std::to_string(poid));
    e.po = twkap::invoices::loadPOLink(*twkap::invoices::findPO(poid), 0);
    PODetailRecord& l = e.po->lines.front();
    l.QtyThisInvoice = quantityOf("1");
    l.PriceThisInvoice = l.UnitPrice;
    l.PreTaxThisInvoice = rt::Decimal::fromDouble(l.UnitPrice, 2);
    l.TotalThisInvoice = rt::Decimal::fromDouble(l.UnitPrice, 2);
    store(e);
  }

  BuilderAnswers answers;

 private:
  static int64_t nextCheck() {
    db::Buffer<GLMasterRecord> b("GLMaster");
    db::Access<GLMasterRecord> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (b.Account.str() == "1000") return int64_t(b.NextCheckNumber.raw() / 1);
    return 0;
  }

  uint16_t batch_ = 0;
  int entered_ = 0, orders_ = 0, bills_ = 0;
};

}  // namespace twk_test
