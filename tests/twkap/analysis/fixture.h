// A company with posted invoices to age: the posting company, its open invoices entered and posted
// through the company builder, and saved aging formats. What no entry and posting leave as the test
// describes it (a payment selected or made, a void's reversal, retention billed, a paid or unposted
// invoice) is written straight into the posted files.
#pragma once

#include "../posting/fixture.h"
#include "company_builder.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/projection_rules.h"

namespace analysis_test {

using namespace posting_test;
namespace an = twkap::analysis;

// One posted invoice, in cents.
struct Inv {
  uint32_t vendor = 1;
  long long approved = 10000;
  const char* status = "O";
  int32_t due = 0;   // days from today
  const char* job = "";
  long long pending = 0, retention = 0, retentionBilled = 0, retentionToPost = 0, discount = 0, paid = 0;
  int32_t discountExpires = 0;   // days from today (0: none)
  const char* type = "T";
  uint8_t hold = 0;
  uint32_t voidRef = 0;
  const char* number = nullptr;
  uint8_t posted = 1;
};

class AgingCompany : public PostingCompany, public twk_test::CompanyBuilder {
 public:
  // Whether entry and posting make the invoice as described: an open trade invoice with nothing
  // selected, paid, billed or voided.
  static bool enterable(const Inv& s) {
    return s.posted == 1 && std::string(s.status) == "O" && std::string(s.type) == "T" && !s.pending && !s.paid &&
           !s.retentionBilled && !s.retentionToPost && !s.voidRef && s.approved > 0;
  }
  // Entered as one line of its amount (of its job when it has one) and posted.
  uint32_t enteredAndPosted(const Inv& s) {
    if (*s.job) costCode(s.job);
    APDetBRecord l = line(s.approved, s.job);
    if (*s.job) l.CostCode = "100M";
    twkap::invoices::TradeEntry e = entryOf(s.vendor, {l});
    e.inv.InvoiceDate = kToday - 40;
    e.inv.DueDate = kToday + s.due;
    e.inv.Retention = centsAmount(s.retention);
    e.inv.Discount = centsAmount(s.discount);
    e.inv.DiscountExpires = s.discountExpires ? kToday + s.discountExpires : 0;
    e.inv.HoldPayment = s.hold;
    e.inv.HoldReason = s.hold ? "Lien waiver" : "";
    return postNumbered(e, "A-", s.number ? s.number : "");
  }
  uint32_t posted(const Inv& s) {
    if (enterable(s)) return enteredAndPosted(s);
    for (const auto& p : all<APInvRecord>("APInv")) next_ = std::max(next_, p.InvoiceID + 1);
    APInvRecord i;
    i.InvoiceID = next_++;
    i.VendorID = s.vendor;
    i.Type = s.type;
    i.InvoiceNo = s.number ? std::string(s.number) : "A-" + std::to_string(i.InvoiceID);
    i.InvoiceDate = kToday - 40;
    i.DueDate = kToday + s.due;
    i.JobID = s.job;
    i.PayStatusFlag = s.status;
    i.Posted = s.posted;
    i.FPPosted = 1;
    i.APAccount = "2000";
    i.ApprovedAmount = centsAmount(s.approved);
    i.PendingPayments = centsAmount(s.pending);
    i.Retention = centsAmount(s.retention);
    i.RetentionBillingsApplied = centsAmount(s.retentionBilled);
    i.RetentionToBePosted = centsAmount(s.retentionToPost);
    i.Discount = centsAmount(s.discount);
    i.DiscountExpires = s.discountExpires ? kToday + s.discountExpires : 0;
    i.Payments = centsAmount(s.paid);
    i.HoldPayment = s.hold;
    i.HoldReason = s.hold ? "Lien waiver" : "";
    i.Voided = s.voidRef ? 1 : 0;
    i.VoidInvoiceID = s.voidRef;
    put("APInv", i);
    return i.InvoiceID;
  }
  // A payment of a posted invoice: posted (1) or selected and not yet posted (0).
  void paid(uint32_t invoice, long long amount, const char* check, int32_t daysAgo, long long discount = 0,
            long long retention = 0, int32_t posted = 1) {
    APInvPmtRecord p;
    p.RecordID = nextPay_++;
    p.InvoiceID = invoice;
    p.CheckNo = check;
    p.AmountPaid = centsAmount(amount);
    p.DiscountTaken = centsAmount(discount);
    p.RetentionPaid = centsAmount(retention);
    p.PaidDate = kToday - daysAgo;
    p.FPPosted = posted ? 1 : 0;
    p.Posted = posted;
    put("APInvPmt", p);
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
  uint32_t next_ = 7000, nextPay_ = 1, nextPick_ = 1;
};

inline long long raw(const rt::Decimal& d) { return (long long)d.scaledTo(2); }

}  // namespace analysis_test
