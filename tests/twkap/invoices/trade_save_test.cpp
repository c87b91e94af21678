// Storing a trade invoice: all of it or nothing of it.
#include "failures.h"
#include "fixture.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/shared/pst_rates.h"

using namespace invoices_test;
using namespace twkap::invoices;

namespace {

rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

class TradeSave : public Company {
 protected:
  TradeEntry entry(uint8_t prePaid, std::initializer_list<const char*> amounts) {
    TradeEntry e;
    e.inv = invoice(0, 1, rt::date(3, 1, 2026), 7);
    e.inv.PrePaid = prePaid;
    e.inv.CheckNo = prePaid ? "501" : "";
    e.inv.CheckingAccount = prePaid ? "1000" : "";
    for (const char* a : amounts) {
      APDetBRecord l = line(0, 0);
      l.JobID = "J1";
      l.Amount = dec(a);
      l.TotalAmount = dec(a);
      e.lines.push_back(l);
    }
    totalsFromLines(e);
    return e;
  }
  struct Snapshot {
    size_t inv, det, pm, dpm, notes;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {all<APInvBRecord>("APInvB").size(), all<APDetBRecord>("APDetB").size(), all<APInvPmBRecord>("APInvPmB").size(),
            all<APDetPmBRecord>("APDetPmB").size(), all<NotesRecord>("Notes").size()};
  }
};

TEST_F(TradeSave, AFailureAtAnyStepLeavesTheBatchAsItWas) {
  put("APBatch", batch(1, "B"));
  Script s;
  TradeEntry first = entry(1, {"10", "20"});
  ASSERT_TRUE(storeTradeEntry(s, first));
  const Snapshot before = snapshot();
  const APInvBRecord stored = storedInvoice(first.inv.InvoiceID);
  for (const char* at : {"number", "lines", "notes", "payments", "invoice", "commit"}) {
    for (bool change : {false, true}) {
      TradeEntry e = change ? first : entry(1, {"5", "6", "7"});
      if (change) {
        e.lines.pop_back();
        e.lines.push_back(line(0, 0));
        e.inv.PrePaid = 0;
        e.inv.Description = "changed";
      }
      NotesRecord note;
      note.Heading = "Call back";
      e.notes.push_back(note);
      const TradeEntry asGiven = e;
      Script failing;
      EXPECT_FALSE(storeTradeEntry(failing, e, [&](const char* step) { return std::string(step) == at; })) << at;
      EXPECT_TRUE(failing.saw("Invoice Not Saved")) << at;
      EXPECT_EQ(snapshot(), before) << at << (change ? " (change)" : " (new)");
      EXPECT_EQ(storedInvoice(first.inv.InvoiceID).Description.str(), stored.Description.str()) << at;
      EXPECT_EQ(e.inv.InvoiceID, asGiven.inv.InvoiceID) << "the entry is kept as it was";
    }
  }
  // and the store failing any of its writes (refused, or an exception)
  for (bool change : {false, true}) {
    twk_test::failAtEveryStep(change ? "changed trade invoice" : "new trade invoice", path(), [&] {
      TradeEntry e = change ? first : entry(1, {"5", "6", "7"});
      if (change) e.inv.Description = "changed";
      NotesRecord note;
      note.Heading = "Call back";
      e.notes.push_back(note);
      Script quiet;
      storeTradeEntry(quiet, e);
    });
  }
}

// An invoice belongs to a batch on file: one of a batch that is not there (deleted by another
// station, or a number typed by hand) would sit in no listed batch and never be posted.
TEST_F(TradeSave, AnInvoiceOfABatchNotOnFileIsNotSaved) {
  put("APBatch", batch(1, "B"));
  const Snapshot before = snapshot();
  Script s;
  TradeEntry e = entry(0, {"10"});
  e.inv.BatchNo = "7";
  EXPECT_FALSE(storeTradeEntry(s, e));
  EXPECT_TRUE(s.saw("Invoice Not Saved"));
  ASSERT_FALSE(s.texts.empty());
  EXPECT_NE(s.texts.back().find("Batch 7 is not on file"), std::string::npos) << s.texts.back();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(e.inv.InvoiceID, 0u) << "the entry is kept as it was";
}

// A note of another record filed under the invoice's number (a purchase order's) is not the
// invoice's: the invoice read and stored again with its own notes leaves it alone.
TEST_F(TradeSave, TheInvoicesNotesAreOnlyItsOwn) {
  put("APBatch", batch(1, "B"));
  Script s;
  TradeEntry e = entry(0, {"10"});
  NotesRecord mine;
  mine.Heading = "Invoice note";
  e.notes.push_back(mine);
  ASSERT_TRUE(storeTradeEntry(s, e));
  NotesRecord other;
  other.RecordID = 900;
  other.FileName = "POMaster";
  other.EntityID = std::to_string(e.inv.InvoiceID);
  other.Heading = "Order note";
  put("Notes", other);
  TradeEntry again;
  ASSERT_TRUE(loadTradeEntry(e.inv.InvoiceID, again));
  EXPECT_TRUE(storeTradeEntry(s, again));
  std::vector<std::string> notes;
  for (const auto& n : all<NotesRecord>("Notes")) notes.push_back(n.FileName.str() + " " + n.Heading.str());
  EXPECT_EQ(notes, (std::vector<std::string>{"APInvB Invoice note", "POMaster Order note"}));
  // the invoice's last note removed in the entry and the invoice saved: the note is gone
  again.notes.clear();
  EXPECT_TRUE(storeTradeEntry(s, again));
  notes.clear();
  for (const auto& n : all<NotesRecord>("Notes")) notes.push_back(n.FileName.str() + " " + n.Heading.str());
  EXPECT_EQ(notes, (std::vector<std::string>{"POMaster Order note"}));
}

TEST_F(TradeSave, PaidAndOpenInvoicesKeepOnePaymentRowAndItsDistribution) {
  put("APBatch", batch(1, "B"));
  Script s;
  TradeEntry e = entry(1, {"60", "40"});
  e.lines[0].TaxAmount = dec("6");   // the first line with its tax: 66.00 in all
  e.lines[0].TotalAmount = dec("66");
  totalsFromLines(e);
  e.inv.Retention = dec("10");
  e.inv.Discount = dec("3");
  e.inv.DiscountExpires = rt::date(3, 11, 2026);
  e.inv.PaidDate = rt::date(3, 4, 2026);
  e.inv.HoldPayment = 1;
  e.inv.HoldReason = "Price query";
  e.inv.APAccount = "2000";
  e.inv.CheckNo = "#0501";   // check 501, however typed
  ASSERT_TRUE(storeTradeEntry(s, e));
  EXPECT_EQ(e.inv.CheckNo.str(), "501");
  ASSERT_TRUE(storeTradeEntry(s, e));   // a second save replaces the payment rows
  EXPECT_EQ(all<APInvPmBRecord>("APInvPmB").size(), 1u);
  EXPECT_EQ(all<APDetPmBRecord>("APDetPmB").size(), 2u);
  APInvBRecord inv = storedInvoice(e.inv.InvoiceID);
  EXPECT_EQ(inv.ApprovedAmount.value(), dec("106"));
  EXPECT_EQ(inv.Payments.value(), dec("93")) << "106.00 less the retention and the discount";
  EXPECT_EQ(inv.DiscountToBePosted.value(), dec("3"));
  EXPECT_EQ(inv.DiscountExpires, rt::date(3, 11, 2026)) << "a discount keeps its expiry";
  EXPECT_EQ(inv.DueDate, 0);
  EXPECT_EQ(inv.HoldPayment, 0) << "a paid invoice is never held";
  EXPECT_EQ(inv.PayStatusFlag.str(), "O") << "retention is still owed";
  EXPECT_EQ(inv.JobID.str(), "J1") << "the one job of the lines";
  // the payment row: what the hand check paid, from which account, on which date
  const APInvPmBRecord pay = all<APInvPmBRecord>("APInvPmB").front();
  EXPECT_EQ(pay.InvoiceID, inv.InvoiceID);
  EXPECT_EQ(pay.AmountPaid.value(), dec("93"));
  EXPECT_EQ(pay.DiscountTaken.value(), dec("3"));
  EXPECT_EQ(pay.PaidDate, rt::date(3, 4, 2026));
  EXPECT_EQ(pay.CheckNo.str(), "501");
  EXPECT_EQ(pay.CheckingAccount.str(), "1000");
  EXPECT_EQ(pay.APAccount.str(), "2000");
  EXPECT_EQ(pay.Posted, 0);
  // each line paid in full, its tax with it, and its share of the payment so
  for (const auto& l : all<APDetBRecord>("APDetB")) EXPECT_EQ(l.Payments.value(), l.TotalAmount.value()) << l.DetailID;
  rt::Decimal distributed;
  for (const auto& d : all<APDetPmBRecord>("APDetPmB")) {
    distributed += d.AmountPaid.value();
    EXPECT_EQ(d.APIPID, pay.RecordID);
    EXPECT_EQ(d.CheckNo.str(), "501");
  }
  EXPECT_EQ(distributed, inv.ApprovedAmount.value());

  e.inv.PrePaid = 0;
  e.inv.Discount = dec("0");
  e.lines.pop_back();
  totalsFromLines(e);
  ASSERT_TRUE(storeTradeEntry(s, e));
  inv = storedInvoice(e.inv.InvoiceID);
  EXPECT_EQ(all<APInvPmBRecord>("APInvPmB").size(), 0u);
  EXPECT_EQ(all<APDetPmBRecord>("APDetPmB").size(), 0u);
  ASSERT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
  EXPECT_EQ(all<APDetBRecord>("APDetB").front().Payments.raw(), 0);
  EXPECT_EQ(inv.CheckNo.str(), "");
  EXPECT_EQ(inv.PaidDate, 0);
  EXPECT_EQ(inv.DiscountToBePosted.raw(), 0);
  EXPECT_EQ(inv.DiscountExpires, 0) << "no discount, no expiry";
  EXPECT_EQ(inv.ApprovedAmount.value(), dec("66"));
}

TEST_F(TradeSave, TheInvoicesGSTStaysInItsTotal) {
  TradeEntry e = entry(0, {"100", "50"});
  e.inv.VATaxAmount = dec("7.50");
  totalsFromLines(e);
  EXPECT_EQ(e.inv.PreTaxAmount.value(), dec("150"));
  EXPECT_EQ(e.inv.ApprovedAmount.value(), dec("157.50"));
  // the lines' tax alone differs from the header's (the total already agrees): the header takes it
  TradeEntry t = entry(0, {"100", "50"});
  t.lines[0].TaxAmount = dec("5");
  t.lines[0].TotalAmount = dec("105");
  t.inv.ApprovedAmount = dec("155");
  totalsFromLines(t);
  EXPECT_EQ(t.inv.Tax.value(), dec("5"));
  EXPECT_EQ(t.inv.ApprovedAmount.value(), dec("155"));
  // the pre-tax amount alone differs (the tax, shipping and total agree): the header takes it too
  TradeEntry p = entry(0, {"100", "50"});
  p.inv.PreTaxAmount = dec("140");
  p.inv.ApprovedAmount = dec("150");
  totalsFromLines(p);
  EXPECT_EQ(p.inv.PreTaxAmount.value(), dec("150"));
  EXPECT_EQ(p.inv.ApprovedAmount.value(), dec("150"));
}

// The invoice's job from its lines: the one job all its job lines name; lines of two jobs, or no job
// line, leave the invoice's job as it was.
TEST(TradeTotals, TheOneJobOfTheLinesBecomesTheInvoicesJob) {
  const struct {
    std::vector<std::pair<const char*, const char*>> lines;   // detail type, job
    const char* before;
    const char* after;
  } cases[] = {
      {{{"Job", "J1"}, {"Job", "J1"}}, "", "J1"},
      {{{"Job", "J1"}, {"G/L Account", ""}}, "J9", "J1"},
      {{{"Job", "J1"}, {"Job", "J2"}}, "J9", "J9"},
      {{{"G/L Account", ""}, {"Equipment", ""}}, "J9", "J9"},
  };
  for (const auto& c : cases) {
    TradeEntry e;
    e.inv.JobID = c.before;
    for (const auto& [type, job] : c.lines) {
      APDetBRecord l;
      l.DetailType = type;
      l.JobID = job;
      l.Amount = dec("10");
      l.TotalAmount = dec("10");
      e.lines.push_back(l);
    }
    totalsFromLines(e);
    EXPECT_EQ(e.inv.JobID.str(), c.after) << c.before;
    EXPECT_EQ(e.inv.ApprovedAmount.value(), dec("20"));
  }
}

// An attachment's caption: its file name when "AttachmentCaption" is "F" (the default), else a
// description of the invoice; both at most 50 characters.
TEST(AttachmentCaptions, TheFileNameOrTheInvoice) {
  APInvBRecord inv;
  inv.VendorID = 1042;
  inv.InvoiceNo = "A-17";
  APInvBRecord unnumbered;
  unnumbered.VendorID = 1042;
  const std::string longFile = "/scans/" + std::string(60, 'x') + ".pdf";
  const struct {
    const APInvBRecord* inv;
    const char* vendor;
    const char* setting;
    std::string file, caption;
  } cases[] = {
      {&inv, "Acme Supply", "F", "/scans/Scan.2024.pdf", "Scan.2024.pdf"},
      {&inv, "Acme Supply", "F", longFile, std::string(50, 'x')},
      {&inv, "Acme Supply", "I", "/scans/Scan.2024.pdf", "Invoice #A-17 from Vendor (1042) Acme Supply"},
      {&unnumbered, "Acme Supply", "I", "/scans/Scan.2024.pdf", "Invoice from Vendor (1042) Acme Supply"},
      {&inv, "Acme Supply and Equipment Rental", "I", "/a.pdf", "Invoice #A-17 from Vendor (1042) Acme Supply and E"},
  };
  for (const auto& c : cases) EXPECT_EQ(invoiceAttachmentCaption(*c.inv, c.vendor, c.setting, c.file), c.caption) << c.file;
}

TEST_F(TradeSave, PSTRatesAreTheCompanysData) {
  EXPECT_EQ(pstPercent("QC"), dec("9.975"));
  EXPECT_EQ(all<PSTRateRecord>("PSTRate").size(), 13u);
  // the company changes a rate: the new rate holds, and the standard rates are not written again
  db::Buffer<PSTRateRecord> b("PSTRate");
  db::Access<PSTRateRecord> a(b);
  a.Open();
  b.Province = "ON";
  ASSERT_EQ(a.TryFetch(PSTRateRecord::KeyProvince), db::Level::Benign);
  b.Percent = dec("13");
  ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  EXPECT_EQ(pstPercent("on"), dec("13"));
  EXPECT_FALSE(pstPercent("XX"));
  EXPECT_TRUE(isPSTProvince("yt"));
  EXPECT_FALSE(isPSTProvince("CA"));
}


}  // namespace
