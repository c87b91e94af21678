// A company with posted invoices to age: the posting company, its invoices entered and posted
// through the company builder, selected, paid, voided and released by the routines that do so in
// the program, and saved aging formats.
#pragma once

#include "../posting/fixture.h"
#include "company_builder.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/projection_rules.h"

namespace analysis_test {

using namespace posting_test;
namespace an = twkap::analysis;

// One invoice, in cents.
struct Inv {
  uint32_t vendor = 1;
  long long approved = 10000;
  // "O" open; "P" paid in full by a hand check when posted; "R" ready (written by hand, see below)
  const char* status = "O";
  int32_t due = 0;   // days from today
  const char* job = "";
  // selected for payment by payment selection once posted: an amount and retention to be paid
  long long pending = 0, retention = 0, retentionToPost = 0, discount = 0;
  int32_t discountExpires = 0;   // days from today (0: none)
  const char* type = "T";        // "T" trade, "S" a subcontract of job J1, cost code 100M
  uint8_t hold = 0;
  const char* number = nullptr;
  uint8_t posted = 1;            // 0: entered in a batch of its own and left there
  int32_t date = 0;              // the invoice date (0: 40 days ago), the posting's period
  long long secondLine = 0;      // a trade invoice entered as two lines, this the second's amount
  const char* secondJob = nullptr;   // the second line's job (else the invoice's)
  const char* prepaidBy = nullptr;   // entered as paid by this hand check, dated yesterday
  bool checkVoided = false;          // that check then voided through the check void list
  bool paidDateCleared = false;      // its paid date cleared on the form before it was saved
  const char* disputed = nullptr;    // the form's "Dispute Reason"
};

class AgingCompany : public PostingCompany, public twk_test::CompanyBuilder {
 public:
  // The batch invoices are entered in and left unposted.
  static constexpr uint16_t kUnpostedBatch = 91;

  // Entered as one line of its amount (of its job when it has one), or two, and stored.
  uint32_t entered(const Inv& s, const std::string& number) {
    if (*s.job) costCode(s.job);
    if (s.secondJob) costCode(s.secondJob);
    std::vector<APDetBRecord> lines;
    for (long long c : s.secondLine ? std::vector<long long>{s.approved - s.secondLine, s.secondLine}
                                    : std::vector<long long>{s.approved}) {
      const char* job = s.secondJob && !lines.empty() ? s.secondJob : s.job;
      APDetBRecord l = line(c, job);
      if (*job) l.CostCode = "100M";
      lines.push_back(l);
    }
    twkap::invoices::TradeEntry e = entryOf(s.vendor, lines);
    e.inv.InvoiceDate = s.date ? s.date : kToday - 40;
    e.inv.DueDate = kToday + s.due;
    e.inv.Retention = centsAmount(s.retention);
    e.inv.Discount = centsAmount(s.discount);
    e.inv.DiscountExpires = s.discountExpires ? kToday + s.discountExpires : 0;
    e.inv.HoldPayment = s.hold;
    e.inv.HoldReason = s.hold ? "Lien waiver" : "";
    if (s.disputed) e.inv.DisuptedReason = s.disputed;
    if (s.prepaidBy) {
      e.inv.PrePaid = 1;
      e.inv.CheckNo = s.prepaidBy;
      e.inv.CheckingAccount = "1000";
      e.inv.PaidDate = s.paidDateCleared ? 0 : kToday - 1;
    }
    if (!number.empty()) e.inv.InvoiceNo = number;
    if (number.empty()) return postNumbered(e, "A-", s.number ? s.number : "");
    return store(e);
  }
  // The invoice as the test describes it, made by the routines that make it; answers its posted id
  // (an unposted invoice: its batch id).
  uint32_t posted(const Inv& s) {
    if (std::string(s.status) == "R") return ready(s);
    if (!s.posted) {
      const uint16_t before = entryBatch();
      enterIn(kUnpostedBatch);
      const uint32_t id = entered(s, s.number ? s.number : "U-" + std::to_string(++unposted_));
      enterIn(before);
      return id;
    }
    uint32_t id = 0;
    if (std::string(s.type) == "S") {
      costCode("J1");
      id = subcontract(s.vendor, s.approved, s.retention, s.discount, s.date);
    } else {
      id = entered(s, "");
    }
    if (s.checkVoided) {
      const twkap::PostingResult v = voidChecks(s.vendor, s.prepaidBy);
      EXPECT_TRUE(v.posted) << v.problem;
    }
    if (std::string(s.status) == "P") paid(id, s.approved - s.retention - s.discount, ("H-" + std::to_string(id)).c_str(), 1, s.discount);
    if (s.pending || s.retentionToPost) pendingPayment(id, s.pending, 0, s.retentionToPost);
    booksAgree("invoice " + std::to_string(id) + " made");
    return id;
  }
  // A payment of a posted invoice by hand check `check` dated `daysAgo` days ago, saved as the
  // pending payment form saves it and posted as the check printing window posts hand checks; with
  // `posted` 0 it stays selected. A payment left selected is posted by the next payment made.
  void paid(uint32_t invoice, long long amount, const char* check, int32_t daysAgo, long long discount = 0,
            long long retention = 0, int32_t posted = 1) {
    if (posted) {
      paidByHandCheck(invoice, amount, check, kToday - daysAgo, discount, retention);
      booksAgree(std::string("check ") + check + " posted");
    } else {
      pendingPayment(invoice, amount, discount, retention, check, kToday - daysAgo);
    }
  }
  // The void pair of a posted invoice, voided through the invoice void list; answers the
  // reversing invoice's id.
  uint32_t voided(uint32_t invoice) {
    const twkap::PostingResult r = voidInvoice(invoice);
    EXPECT_TRUE(r.posted) << r.problem;
    booksAgree("invoice " + std::to_string(invoice) + " voided");
    return postedId(invoice).VoidInvoiceID;
  }

  // A vendor changed as the vendor form saves it, by the fixture's user given the right to change
  // vendors (a 1099 vendor is saved with its Federal ID).
  void vendorChanged(uint32_t id, const std::function<void(APVendorRecord&)>& change) {
    {
      db::Buffer<UserFileRecord> b("UserFile");
      db::Access<UserFileRecord> a(b);
      b.UserID = UserID.str();
      ASSERT_EQ(a.TryFetch(UserFileRecord::KeyUserID), db::Level::Benign);
      if (!b.ChangeVendors) {
        b.ChangeVendors = 1;
        ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
      }
    }
    EXPECT_TRUE(saveVendor(id, [&](APVendorRecord& v) {
      if (v.Print1099 && v.FederalID.empty()) v.FederalID = "12-3456789";
      change(v);
    })) << answers.text() << (shown.empty() ? std::string() : shown.back().title + ": " + shown.back().text);
  }
  // A saved aging format: everything open, ready and fully paid of every vendor and job.
  static APLimitsRecord format() {
    APLimitsRecord f;
    f.LimitID = 0;
    f.Report = an::kAgingFamily;
    f.ReportTitle = "All payables";
    f.PayStatusOpen = f.PayStatusReady = f.PayStatusPaid = 1;
    f.ReportFormat = "St";
    f.InvoicePrintOrder = "P";
    f.JobNonJob = "B";
    f.InvoiceType = "B";
    f.PrintOrder = "B";
    f.CostCodeTo = "N";
    return f;
  }
  uint32_t save(APLimitsRecord f) {
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    b = f;
    EXPECT_EQ(a.PrimeAutoInc(), db::Level::Benign);
    const uint32_t id = b.LimitID;
    b = f;
    b.LimitID = id;
    EXPECT_EQ(a.Insert(), db::Level::Benign) << db::errorText();
    return id;
  }
  void pick(uint32_t limitId, const char* type, uint32_t number, const char* text = "") {
    LimListRecord l;
    l.RecordID = nextPick_++;
    l.LimitFile = "APLimits";
    l.LimitID = limitId;
    l.LimitType = type;
    l.NumericValue = number;
    l.StringValue = text;
    put("LimList", l);
  }
  an::AgingSelection select(const APLimitsRecord& f, uint32_t manager = 0) {
    an::SelectionContext c;
    c.today = kToday;
    c.jobManager = manager;
    return an::selectAging(f, c);
  }

 private:
  // No routine of the module gives an invoice the pay status "R" (selection leaves an invoice open
  // with its pending payments); the aging and projection still read the status, so the invoice is
  // entered and posted and only its status written by hand.
  uint32_t ready(Inv s) {
    s.status = "O";
    const uint32_t id = posted(s);
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    b.InvoiceID = id;
    EXPECT_EQ(a.TryFetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
    b.PayStatusFlag = "R";
    EXPECT_EQ(a.TryUpdate(), db::Level::Benign);
    return id;
  }

  uint32_t nextPick_ = 1;
  int unposted_ = 0;
};

inline long long raw(const rt::Decimal& d) { return (long long)d.scaledTo(2); }

}  // namespace analysis_test
