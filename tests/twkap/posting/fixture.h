// A small company for posting: settings, accounts, two fiscal periods (this year open, last year
// closed), three users, three vendors, a job cost code, helpers that fill invoice batches, and the
// module's own routines to pay posted invoices: the pending payment form, and the check run printed
// and completed as the check printing window drives it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/checks/check_build.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "company_builder.h"
#include "company_setup.h"

namespace posting_test {

using namespace twkap;


template <class R>
void put(const char* file, const R& rec) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  b = rec;
  ASSERT_EQ(a.Insert(), db::Level::Benign) << file << ": " << db::errorText();
}
template <class R>
std::vector<R> all(const char* file) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  std::vector<R> out;
  a.Open();
  a.SetFile();
  while (a.TryNext() == db::Level::Benign) out.push_back(b.rec());
  return out;
}
template <class R>
long count(const char* file) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  a.Open();
  return a.Records();
}

// Records the messages shown and answers the default button.
struct Recorder : Prompts {
  std::vector<std::string> texts, titles;
  int ask(const std::string&, const std::string&, const std::string&, int defaultButton) override { return defaultButton; }
  void tell(const std::string& text, const std::string& title) override {
    texts.push_back(text);
    titles.push_back(title);
  }
};

// The sizes of the files a posting writes, to compare before and after.
struct Counts {
  long batchInvoices, batchLines, batchPays, invoices, lines, pays, journal, log;
  static Counts now() {
    return {count<APInvRecord>("APInvB"), count<APDetailRecord>("APDetB"), count<APInvPmtRecord>("APInvPmB"),
            count<APInvRecord>("APInv"),  count<APDetailRecord>("APDetail"), count<APInvPmtRecord>("APInvPmt"),
            count<GLTransRecord>("GLTrans"), count<PostLogRecord>("PostLog")};
  }
  bool operator==(const Counts&) const = default;
};

class PostingCompany : public ::testing::Test {
 protected:
  static inline const int32_t kToday = rt::date(6, 15, 2026);

  void SetUp() override {
    declareDictionary();
    // by test name and a short mark of its suite: two suites' tests of one name in one process keep
    // companies of their own (on a server the company is named after its folder)
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    char suite[8];
    std::snprintf(suite, sizeof suite, "%04zx", std::hash<std::string>{}(test->test_suite_name()) & 0xffff);
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-posting-" + std::to_string(::getpid()) + "-" + test->name() + "-" + suite);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open(path()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m);
      return m.defaultButton;
    });
    rt::setTestClock(kToday, rt::time(10, 0));
    UserID = "ANN";
    CompanyID = "C1";
    ControlPath = dir_.string();
    TagQue.free();
    PostType = 0;
    BadType = "";
    GlobalDate = 0;
    DecimalVariable = 0;
    SelectedFiscalPeriod = 0;
    makeCompany();
  }
  void TearDown() override {
    rt::setPresenter(previous_);
    rt::clearTestClock();
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }

 public:
  std::string path() const { return (dir_ / "company.db").string(); }

  void makeCompany() {
    twk_test::writeBooks();
    for (uint32_t id : {1u, 2u, 3u}) {
      APVendorRecord v;
      v.VendorID = id;
      v.VendorName = "Vendor " + std::to_string(id);
      v.Active = 1;
      v.Print1099 = id == 2;
      v.EFTRouting = "011000015";
      v.EFTAccount = "987654321";
      v.EFTType = "C";
      put("APVendor", v);
    }
    JCCostRecord c;
    c.RecordID = "J1-100M";
    c.JobID = "J1";
    c.EntryMask = "100M";
    c.CostCode = "100M";
    c.CommittedCost = centsAmount(50000);
    put("JCCost", c);
    GLBankRecord b;
    b.Account = "1000";
    b.ABARouting = "021000021";
    b.BankLine1 = "First Quarry Bank";
    put("GLBank", b);
  }

  // The job's cost code 100M in the job-cost ledger, which the company's jobs keep and the posting
  // charges (the job-cost module is not this one's: its records are the company's setup).
  static void costCode(const std::string& job) {
    for (const auto& c : all<JCCostRecord>("JCCost"))
      if (c.JobID.str() == job && c.CostCode.str() == "100M") return;
    JCCostRecord c;
    c.RecordID = job + "-100M";
    c.JobID = job;
    c.EntryMask = "100M";
    c.CostCode = "100M";
    put("JCCost", c);
  }
  // The vendor's bank record for electronic payments (as its EFT Settings keep it), the
  // pre-notification sent.
  static void bankAccount(uint32_t vendor, const char* account = "12345") {
    PRDDepRecord d;
    d.RecordID = 200 + vendor;
    d.VendorID = int32_t(vendor);
    d.Routing = "011000015";
    d.Account = account;
    d.Amount = centsAmount(100);
    put("PRDDep", d);
  }

  // A batch saved as the batch form saves a new one (repeating: posted again and again).
  void batch(uint16_t id, uint8_t repeating = 0) {
    APBatchRecord b;
    invoices::primeBatch(b, false);
    b.BatchID = id;
    b.Description = "Batch " + std::to_string(id);
    b.Repeating = repeating;
    Recorder told;
    ASSERT_TRUE(invoices::saveBatch(told, b, true, true)) << (told.texts.empty() ? "" : told.texts.back());
  }

  struct LineSpec {
    const char* type;
    const char* account;
    long long total;
    const char* job = "";
    const char* cost = "";
  };
  // An invoice in a batch with its lines; ApprovedAmount is the lines' total plus the GST.
  uint32_t invoice(uint16_t batchId, uint32_t vendor, const std::vector<LineSpec>& lines, int32_t date = 0,
                   long long gst = 0) {
    APInvRecord i;
    i.InvoiceID = nextInvoice_++;
    i.BatchNo = std::to_string(batchId);
    i.VendorID = vendor;
    i.Type = "T";
    i.InvoiceNo = "INV-" + std::to_string(i.InvoiceID);
    i.InvoiceDate = date ? date : kToday;
    i.PayStatusFlag = "O";
    long long total = gst;
    for (const auto& l : lines) {
      APDetailRecord d;
      d.DetailID = nextLine_++;
      d.InvoiceID = i.InvoiceID;
      d.DetailType = l.type;
      d.ControlAccount = l.account;
      d.JobID = l.job;
      d.CostCode = l.cost;
      d.Amount = centsAmount(l.total);
      d.TotalAmount = centsAmount(l.total);
      d.Quantity = 1;
      put("APDetB", d);
      total += l.total;
    }
    i.VATaxAmount = centsAmount(gst);
    i.ApprovedAmount = centsAmount(total);
    i.PreTaxAmount = centsAmount(total - gst);
    put("APInvB", i);
    return i.InvoiceID;
  }
  void changeInvoice(uint32_t id, const std::function<void(APInvRecord&)>& change) {
    db::Buffer<APInvRecord> b("APInvB");
    db::Access<APInvRecord> a(b);
    b.InvoiceID = id;
    ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
    change(b);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  // The batch invoice paid by hand check (or card) `check` of `account` when entered, stored again
  // through trade entry as its form stores it: the payment row of the batch is entry's; `amount` is
  // what it pays.
  void prepaid(uint32_t invoiceId, long long amount, const char* check, const char* account) {
    invoices::TradeEntry e;
    ASSERT_TRUE(invoices::loadTradeEntry(invoiceId, e)) << "batch invoice " << invoiceId;
    e.inv.PrePaid = 1;
    e.inv.CheckNo = check;
    e.inv.CheckingAccount = account;
    e.inv.PaidDate = kToday;
    Recorder told;
    ASSERT_TRUE(invoices::storeTradeEntry(told, e)) << (told.texts.empty() ? "" : told.texts.back());
    long long paid = 0;
    for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
      if (p.InvoiceID == invoiceId) paid += (long long)p.AmountPaid.raw();
    EXPECT_EQ(paid, amount) << "batch invoice " << invoiceId;
  }
  // A pending payment of the posted invoice saved as the pending payment form saves it: `amount`
  // paid (spread over its lines as a typed amount is) and `discount` taken, by the check run or,
  // `eft`, as an electronic payment. Answers its record id.
  uint32_t pendingPaymentOf(uint32_t postedInvoiceId, long long amount, long long discount, bool eft = false) {
    APInvPmtRecord p;
    p.InvoiceID = postedInvoiceId;
    p.AmountPaid = centsAmount(amount);
    p.DiscountTaken = centsAmount(discount);
    p.HandCheck = eft ? payments::Eft : payments::CheckRun;
    return twk_test::CompanyBuilder::savePending(p);
  }
  // The check run of the check printing window from checking account 1000 up to its printing: the
  // pending payments grouped into checks, the paper checks of the vendors `leftOut` taken out of the
  // run, the others printed from number `firstCheck` (checks, then vouchers). The window then
  // completes the run (`completeRun`).
  checks::CheckRunState& printedRun(int64_t firstCheck, const std::vector<uint32_t>& leftOut = {}) {
    checks::CheckRunState& run = checks::CheckRun();
    run = checks::CheckRunState{};
    checks::Grouping g = checks::groupPaymentsIntoChecks({});
    EXPECT_TRUE(g.problems.empty());
    leftOut_.clear();
    for (const auto& e : g.available) {
      const bool out = e.eft == 0 && std::find(leftOut.begin(), leftOut.end(), e.vendorId) != leftOut.end();
      (out ? leftOut_ : run.PayQueue).push_back(e);
    }
    run.CheckingAccount = "1000";
    run.CheckDate = kToday;
    run.FirstCheck = firstCheck;
    run.CheckOrder = "N";
    for (const char* pass : {"Checks", "Vouchers"}) {
      run.PrintPass = pass;
      const checks::BuildResult b = checks::CREATEAPCPRINT(run, checks::BuildMode::CheckRun);
      EXPECT_TRUE(b.ok) << b.problem;
    }
    return run;
  }
  // The printed run completed as the window completes it (its payments marked printed and posted in
  // one unit of work), the checks left out released again as the window does when it closes.
  checks::RunCompletion completeRun(checks::CheckRunState& run) {
    checks::RunCompletion done = checks::completeCheckRun(run, run.PayQueue, false);
    EXPECT_TRUE(done.posted) << done.problem;
    EXPECT_TRUE(checks::releaseChecks(leftOut_));
    leftOut_.clear();
    return done;
  }

  // The posted check queued for voiding as the check void list queues it (method 'R', 'V' or 'B').
  void queueVoid(uint32_t vendor, const char* check, const char* method) {
    payments::CheckVoid v;
    v.vendorId = vendor;
    v.checkNumber = check;
    v.method = method;
    std::string why;
    ASSERT_TRUE(payments::queueCheckVoid(v, &why)) << why;
  }

  PostingResult post(uint8_t type) {
    PostType = type;
    return postNow(type);
  }
  void tag(uint32_t id) { tagId(TagQue, id); }

  std::vector<rt::Message> shown;

 protected:
  std::filesystem::path dir_;
  db::Database db_;
  rt::Presenter previous_;
  uint32_t nextInvoice_ = 1, nextLine_ = 1;
  std::vector<checks::PayEntry> leftOut_;   // the checks of the printed run taken out of it
};

}  // namespace posting_test
