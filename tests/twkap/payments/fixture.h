// A company with posted invoices to pay: the posting company, its invoices entered through trade,
// subcontract or retention entry and posted by the posting (the company builder), what is already
// paid of them paid by a posted hand check, and a scripted answer for every question. An invoice no
// entry makes (lines that do not add up to the amount approved or to what was paid of them) is
// still written straight into the posted files; so is one a test asks for by hand (a company whose
// ledgers disagree with its invoices).
#pragma once

#include "../posting/fixture.h"
#include "company_builder.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/setup/setup_rules.h"

#include <set>

namespace payments_test {

using namespace posting_test;
namespace pay = twkap::payments;

// The scripted answers of payment selection and posting: the company builder's.
using Script = twk_test::BuilderAnswers;

class PayCompany : public PostingCompany, public twk_test::CompanyBuilder {
 public:
  struct Line {
    long long total;
    const char* job = "";
    long long paid = 0;
  };
  struct Wanted {
    long long approved = 0;   // 0: the lines' total
    long long discount = 0;
    int32_t discountExpires = 0;
    long long retention = 0;
    long long paid = 0;
    const char* type = "T";
    uint32_t vendor = 1;
    uint8_t hold = 0;
    long long disputed = 0;
    bool byHand = false;      // written straight into the posted files even where entry could make it
    // a trade or general ledger invoice as its entry form takes them: its number (else "P-<id>"),
    // date and due date (else today and the vendor's terms), the job of its header and the vendor's
    // remit-to address
    const char* number = nullptr;
    int32_t date = 0, due = 0;
    const char* job = "";
    uint32_t remitTo = 0;
    const char* description = "";   // a trade invoice's, as typed
  };
  // Whether an entry makes the invoice as described: a trade or general ledger invoice of G/L and
  // job lines approved for the lines' total, a subcontract or a retention release of one line;
  // what is paid of it a hand check pays (the lines' payments, where the test names them, adding up
  // to the invoice's).
  static bool enterable(const Wanted& s, const std::vector<Line>& lines) {
    if (s.byHand) return false;
    const std::string type = s.type;
    if (type == "S") return subcontractable(s, lines);
    if (type == "R") return releasable(s, lines);
    if (type != "T" && type != "G") return false;
    long long total = 0, linesPaid = 0;
    for (const auto& l : lines) {
      total += l.total;
      linesPaid += l.paid;
    }
    if (linesPaid && linesPaid != s.paid) return false;
    return !s.approved || s.approved == total;
  }
  // Whether subcontract entry makes it: one amount (the contract is its job, J1 when it names
  // none, cost code 100M), approved in full, a discount offered for the ten days the entry form
  // gives one.
  static bool subcontractable(const Wanted& s, const std::vector<Line>& lines) {
    return lines.size() == 1 && !lines[0].paid && (!s.approved || s.approved == lines[0].total) &&
           (s.discount ? s.discountExpires == rt::today() + 10 : !s.discountExpires);
  }
  // Whether the retention form makes it: one amount released of a subcontract of its job (J1 when
  // it names none, cost code 100M), approved in full, holding no retention of its own and offering
  // no discount; nothing of it disputed.
  static bool releasable(const Wanted& s, const std::vector<Line>& lines) {
    return lines.size() == 1 && !lines[0].paid && (!s.approved || s.approved == lines[0].total) && !s.retention &&
           !s.discount && !s.discountExpires && !s.disputed;
  }
  // A posted invoice entered through trade entry (a subcontract through subcontract entry, a
  // retention release through the retention form, releasing the whole retention of a subcontract
  // entered for it) and posted, a trade invoice numbered "P-<posted id>" as those written by hand
  // are; what is already paid of it paid by hand check from account 1000 dated today and posted,
  // then held when the test holds it; answers its id.
  uint32_t enteredAndPosted(const Wanted& s, const std::vector<Line>& lines) {
    const std::string type = s.type;
    if (type == "S" || type == "R") {
      const char* job = *lines[0].job ? lines[0].job : "J1";
      costCode(job);
      Subcontract o{.vendor = s.vendor, .approved = lines[0].total, .retention = s.retention, .discount = s.discount, .job = job};
      if (type == "S") {
        o.hold = s.paid ? 0 : s.hold;   // a held invoice is paid by no one: held after its payment
        o.disputed = s.disputed;
      } else {
        o.retention = lines[0].total;
      }
      uint32_t id = subcontract(o);
      byEntry_.insert(id);
      if (type == "R") {
        id = postRetentionRelease(id, lines[0].total);
        byEntry_.insert(id);
        if (s.hold && !s.paid) {
          EXPECT_TRUE(pay::setHold(id, true, "held")) << "invoice " << id;
        }
      }
      if (s.paid) {
        paidBefore(id, s.paid, lines);
        if (s.hold) {
          EXPECT_TRUE(pay::setHold(id, true, "held")) << "invoice " << id;
        }
      }
      return id;
    }
    std::vector<APDetBRecord> rows;
    for (const auto& l : lines) {
      rows.push_back(line(l.total, l.job));
      if (*l.job) {
        rows.back().CostCode = "100M";
        costCode(l.job);
      }
    }
    twkap::invoices::TradeEntry e = entryOf(s.vendor, rows, s.type);
    e.inv.Discount = centsAmount(s.discount);
    e.inv.DiscountExpires = s.discountExpires;
    e.inv.Retention = centsAmount(s.retention);
    e.inv.HoldPayment = s.paid ? 0 : s.hold;   // a held invoice is paid by no one: held after its payment
    e.inv.NotApproved = centsAmount(s.disputed);
    if (s.date) e.inv.InvoiceDate = s.date;
    if (s.due) e.inv.DueDate = s.due;
    e.inv.JobID = s.job;
    e.inv.RemitTo = s.remitTo;
    if (*s.description) e.inv.Description = s.description;
    uint32_t id = postNumbered(e, "P-", s.number ? s.number : "");
    if (s.number)   // the vendor's invoices may repeat a number: the one just posted is the newest
      for (const auto& i : all<APInvRecord>("APInv"))
        if (i.InvoiceNo.str() == s.number && i.VendorID == s.vendor) id = std::max(id, uint32_t(i.InvoiceID));
    byEntry_.insert(id);
    if (s.paid) {
      paidBefore(id, s.paid, lines);
      if (s.hold) {
        EXPECT_TRUE(pay::setHold(id, true, "held")) << "invoice " << id;
      }
    }
    return id;
  }
  // `cents` of the posted invoice paid by hand check "H<id>" and posted as the check printing
  // window posts hand payments; spread over its lines as `lines` name their payments, else as a
  // typed amount is.
  void paidBefore(uint32_t id, long long cents, const std::vector<Line>& lines) {
    auto shares = pay::paymentLines(id, 0);
    bool named = false;
    for (const auto& l : lines) named = named || l.paid;
    if (named && shares.size() == lines.size()) {
      for (size_t k = 0; k < shares.size(); ++k) shares[k].share = lines[k].paid;
    } else {
      EXPECT_FALSE(named) << "invoice " << id << ": its lines are not those entered";
      pay::spreadAmountChange(shares, cents);
    }
    APInvPmtRecord p;
    p.InvoiceID = id;
    p.AmountPaid = centsAmount(cents);
    p.HandCheck = 1;
    p.CheckNo = "H" + std::to_string(id);
    p.PaidDate = kToday;
    p.CheckingAccount = "1000";
    std::string why;
    EXPECT_TRUE(pay::savePendingPayment(p, shares, &why)) << why;
    postHandPaymentsAlone(kToday);
  }
  // The hand payments posted as the check printing window posts them, with no check of the run
  // printed: what a test selected for the check run stays selected. Answers the posting (expected
  // to post unless `refusal` says it is to be refused).
  static twkap::checks::RunCompletion postHandPaymentsAlone(int32_t date, bool refusal = false) {
    using namespace twkap::checks;
    CheckRunState& run = CheckRun();
    run = CheckRunState{};
    run.CheckingAccount = "1000";
    run.CheckDate = date;
    run.CheckOrder = "N";
    const RunCompletion done = completeCheckRun(run, {}, false);
    if (!refusal) {
      EXPECT_TRUE(done.posted) << done.problem;
    }
    run = CheckRunState{};
    return done;
  }
  // A posted, open invoice with its lines.
  uint32_t posted(const Wanted& s, const std::vector<Line>& lines) {
    if (enterable(s, lines)) return enteredAndPosted(s, lines);
    // Written by hand, with no journal of its posting: what no entry makes (lines apart from the
    // amount approved or from what was paid of them, which every entry form and the posting refuse)
    // or what the test asks for by hand (books that disagree with the invoices).
    // ids past those the posting gave the invoices it posted
    for (const auto& p : all<APInvRecord>("APInv")) nextPosted_ = std::max(nextPosted_, p.InvoiceID + 1);
    for (const auto& d : all<APDetailRecord>("APDetail")) nextPostedLine_ = std::max(nextPostedLine_, d.DetailID + 1);
    APInvRecord i;
    i.InvoiceID = nextPosted_++;
    i.VendorID = s.vendor;
    i.Type = s.type;
    i.InvoiceNo = "P-" + std::to_string(i.InvoiceID);
    i.InvoiceDate = kToday;
    i.PayStatusFlag = "O";
    i.Posted = 1;
    long long total = 0;
    for (const auto& l : lines) {
      APDetailRecord d;
      d.DetailID = nextPostedLine_++;
      d.InvoiceID = i.InvoiceID;
      d.DetailType = *l.job ? "Job" : "G/L Account";
      d.ControlAccount = "5100";
      d.JobID = l.job;
      d.Amount = centsAmount(l.total);
      d.TotalAmount = centsAmount(l.total);
      d.Payments = centsAmount(l.paid);
      put("APDetail", d);
      total += l.total;
    }
    i.ApprovedAmount = centsAmount(s.approved ? s.approved : total);
    i.PreTaxAmount = i.ApprovedAmount;
    i.Discount = centsAmount(s.discount);
    i.DiscountExpires = s.discountExpires;
    i.Retention = centsAmount(s.retention);
    i.Payments = centsAmount(s.paid);
    i.HoldPayment = s.hold;
    i.NotApproved = centsAmount(s.disputed);
    put("APInv", i);
    return i.InvoiceID;
  }
  // The vendor's posted check `check` as the check void list offers it, queued for voiding by
  // `method` through the check void rules.
  static void queueListedVoid(uint32_t vendor, const std::string& check, const char* method) {
    for (pay::CheckVoid v : pay::voidableChecks(vendor))
      if (v.checkNumber == check) {
        v.method = method;
        std::string why;
        EXPECT_TRUE(pay::queueCheckVoid(v, &why)) << why;
        return;
      }
    ADD_FAILURE() << "check " << check << " cannot be voided";
  }
  static APInvRecord stored(uint32_t id) {
    for (const auto& i : all<APInvRecord>("APInv"))
      if (i.InvoiceID == id) return i;
    return {};
  }
  static std::vector<APInvPmtRecord> pending(uint32_t id) {
    std::vector<APInvPmtRecord> out;
    for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
      if (p.InvoiceID == id && p.Posted != 1) out.push_back(p);
    return out;
  }
  void vendor(uint32_t id, const std::function<void(APVendorRecord&)>& change) {
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    b.VendorID = id;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    change(b);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }

  // A posted invoice of the vendor (entered in batch `batchId` and posted), paid in full by hand
  // check `check` from account 1000 dated `date`, posted with a check run.
  uint32_t paidByCheck(uint16_t batchId, uint32_t vendorId, long long amount, const char* check, int32_t date = kToday) {
    enterIn(batchId);
    const uint32_t id = posted({.vendor = vendorId}, {{amount}});
    selectByHandCheck(id, check, date);
    postHandPayments(date);
    return id;
  }
  // The ledger's credit of a check to the checking account "1000", changed by hand: the ledger no
  // longer agrees with what the check paid.
  static void setCheckCredit(const char* check, long long amount) {
    db::Buffer<GLTransRecord> g("GLTrans");
    db::Access<GLTransRecord> a(g);
    g.CheckNo = check;
    a.SetRange(GLTransRecord::KeyCheckNo, 1);
    while (a.TryNext() == db::Level::Benign)
      if (g.Account.str() == "1000") {
        g.Amount = centsAmount(amount);
        EXPECT_EQ(a.Update(), db::Level::Benign);
        return;
      }
    ADD_FAILURE() << "check " << check << " has no credit to 1000";
  }

  // The ledger's fiscal period 1 opened or closed as the ledger's periods window does it.
  static void firstPeriodOpen(bool open) {
    db::Buffer<GLFiscalRecord> b("GLFiscal");
    db::Access<GLFiscalRecord> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (b.FiscalPeriod.value() == rt::Decimal(1)) {
        twkap::setup::setSetupRight([](const std::string&) { return true; });
        const std::string why = twkap::setup::setPeriodOpen(b, open);
        twkap::setup::setSetupRight(nullptr);
        ASSERT_EQ(why, "");
        return;
      }
    ADD_FAILURE() << "no fiscal period 1";
  }

  Script script;

 protected:
  std::set<uint32_t> byEntry_;   // the posted invoices made by entry and posting

 private:
  uint32_t nextPosted_ = 5000, nextPostedLine_ = 5000;
};

inline long long raw(const rt::Decimal& d) { return (long long)d.scaledTo(2); }

}  // namespace payments_test
