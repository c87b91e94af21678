// A small company for posting: settings, accounts, two fiscal periods (this year open, last year
// closed), three users, three vendors, a job cost code, and helpers that fill invoice batches.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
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
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-posting-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

  void batch(uint16_t id, uint8_t repeating = 0) {
    APBatchRecord b;
    b.BatchID = id;
    b.Description = "Batch " + std::to_string(id);
    b.Repeating = repeating;
    put("APBatch", b);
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
  // A payment row of a batch invoice (paid by hand check or card when entered).
  void prepaid(uint32_t invoiceId, long long amount, const char* check, const char* account) {
    APInvPmtRecord p;
    p.RecordID = nextPay_++;
    p.InvoiceID = invoiceId;
    p.CheckNo = check;
    p.CheckingAccount = account;
    p.AmountPaid = centsAmount(amount);
    p.PaidDate = kToday;
    p.HandCheck = 1;
    put("APInvPmB", p);
    changeInvoice(invoiceId, [](APInvRecord& i) { i.PrePaid = 1; });
  }
  // A selected payment of a posted invoice, as the check run leaves it (mark 2 = printed). No step of
  // the check run leaves this state on file: grouping marks the payments with their check's group,
  // printing writes only the print records, and the completion gives the payments mark 2 and posts
  // them (post type 6) in one unit of work, which a failed posting takes back to the group marks.
  // The posting tests write it by hand to post it on its own.
  void payment(uint32_t postedInvoiceId, long long amount, long long discount, const char* check, int32_t mark = 2) {
    APInvPmtRecord p;
    p.RecordID = 900000 + nextPay_++;
    p.InvoiceID = postedInvoiceId;
    p.CheckNo = check;
    p.CheckingAccount = "1000";
    p.AmountPaid = centsAmount(amount);
    p.DiscountTaken = centsAmount(discount);
    p.Posted = mark;
    put("APInvPmt", p);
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
  uint32_t nextInvoice_ = 1, nextLine_ = 1, nextPay_ = 1;
};

}  // namespace posting_test
