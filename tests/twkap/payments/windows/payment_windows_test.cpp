// Payment selection and the void windows, driven as a user drives them.
#include <cstdlib>

#include "fixture.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace payments_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class Windows : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    pay::PayMOD() = {};
    VoidVendor() = 0;
    VoidCheckNumber().clear();
    GlobalReportLimit = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  bool showed(const std::string& title) const {
    for (const auto& s : drv.shown())
      if (s.find("|" + title + "|") != std::string::npos) return true;
    return false;
  }
  int rowOf(ui::Screen& s, const std::string& list, uint32_t invoiceId, int refColumn) {
    const auto rows = s.rows(list);
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][size_t(refColumn - 1)] == std::to_string(invoiceId)) return int(r) + 1;
    return 0;
  }
  ui::Driver drv;
};

constexpr int kRef = 12;   // the Ref # column of the selection list

TEST_F(Windows, SelectingDeselectingHoldingAndSelectAll) {
  const uint32_t a = posted({.discount = 100, .discountExpires = kToday + 3}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  const uint32_t c = posted({.vendor = 3, .disputed = 700}, {{30000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 3u);
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.press("?Select");
    EXPECT_NE(s.text("?TotalOpenAmount").find("600.00"), std::string::npos) << s.text("?TotalOpenAmount");
    EXPECT_EQ(raw(stored(a).PendingPayments.value()), 9900);
    EXPECT_NE(s.text("?TotalSelected").find("99.00"), std::string::npos) << s.text("?TotalSelected");
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.key("?List", ui::SpaceKey);   // Space clears a selected invoice
    EXPECT_TRUE(pending(a).empty());

    // a hold: the reason asked, the Select button refused
    s.select("?List", rowOf(s, "?List", b, kRef));
    drv.onOpen("Placing a Payment Hold", [&](ui::Screen& h) {
      h.type("?HoldReason", "Missing lien waiver");
      h.press("?PlaceHold");
    });
    s.press("?Hold");
    EXPECT_EQ(stored(b).HoldPayment, 1);
    drv.answer(1);
    s.select("?List", rowOf(s, "?List", b, kRef));
    s.press("?Select");
    EXPECT_TRUE(showed("Invoice Held!"));
    EXPECT_TRUE(pending(b).empty());

    // Select All: the held and the disputed invoices are skipped and reported
    drv.answer(1);   // "Invoice With Disputed Amount Was Skipped"
    s.press("?SelectAll");
    EXPECT_TRUE(showed("Invoice With Disputed Amount Was Skipped"));
    EXPECT_EQ(raw(stored(a).PendingPayments.value()), 9900);
    EXPECT_TRUE(pending(b).empty());
    EXPECT_TRUE(pending(c).empty());

    s.press("?DeselectAll");
    EXPECT_TRUE(pending(a).empty());
    s.close();
  });
  APPaySelect();
}

TEST_F(Windows, HandCheckAndCardPayments) {
  const uint32_t a = posted({}, {{10000}});
  GLMasterRecord card;
  card.Account = "2300";
  card.Description = "Company card";
  card.Type = "V";
  put("GLMaster", card);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", 1);
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      h.type("?HandCheckAccount", "");
      h.press("?OK");   // no number: the dialog stays open
      h.type("?HandCheckNumber", "1201");
      h.type("?HandCheckAccount", "1000");
      h.press("?OK");
    });
    s.press("?HandCheck");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].HandCheck, 1);
    EXPECT_EQ(pending(a)[0].CheckNo.str(), "1201");
    EXPECT_EQ(pending(a)[0].CheckingAccount.str(), "1000");
    EXPECT_EQ(s.browse("?List").rows()[0].cells[0].icon, 5);

    drv.answer(1);   // change the hand check selection: yes
    s.select("?List", 1);
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      h.choose("?HandPaymentType", 2);
      EXPECT_EQ(h.text("?HandCheckNumber"), "Card");
      EXPECT_EQ(h.text("?HandCheckAccount"), "2300");
      h.press("?OK");
    });
    s.press("?HandCheck");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].HandCheck, 2);
    EXPECT_EQ(pending(a)[0].CheckNo.str(), "Card");
    s.close();
  });
  APPaySelect();
}

TEST_F(Windows, APartialPaymentFromItsForm) {
  const uint32_t a = posted({}, {{6000}, {4000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", 1);
    drv.onOpen("Update Pending Payments", [&](ui::Screen& f) {
      f.check("?PayInFull", false);
      f.type("?APIP:AmountPaid", "150.00");
      drv.answer(1);
      f.press("?OK");   // more than is open: refused, the form stays
      f.type("?APIP:AmountPaid", "50.00");
      f.press("?OK");
    });
    s.press("?Partial");
    EXPECT_TRUE(showed("Update Pending Payments"));
    s.close();
  });
  APPaySelect();
  ASSERT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(raw(pending(a)[0].AmountPaid.value()), 5000);
  long long shares = 0;
  for (const auto& l : all<APDetailRecord>("APDetail"))
    if (l.InvoiceID == a) shares += raw(l.PendingPayments.value());
  EXPECT_EQ(shares, 5000);
}

TEST_F(Windows, EftWaitsForThePreNotificationChoice) {
  const uint32_t a = posted({}, {{10000}});
  PRDDepRecord d;
  d.VendorID = 1;
  d.Routing = "011000015";
  d.Account = "12345";
  d.RecordID = 1;
  put("PRDDep", d);   // Amount 0: the pre-notification has not been sent
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", 1);
    drv.onOpen("Pre Notification Message", [&](ui::Screen& p) { p.press("?Cancel"); });
    s.press("?EFT");
    EXPECT_TRUE(pending(a).empty());
    drv.onOpen("Pre Notification Message", [&](ui::Screen& p) { p.press("?PreNote"); });
    s.press("?EFT");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].CheckNo.str(), "PreNote");
    EXPECT_EQ(pending(a)[0].HandCheck, 0);
    s.close();
  });
  APPaySelect();
}

TEST_F(Windows, TheVendorFormsInvoiceIsSelectedAtOpening) {
  const uint32_t a = posted({}, {{10000}});
  posted({}, {{5000}});
  DecimalVariable = rt::Decimal::fromScaled((long long)a * 100 + 12, 2);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(raw(stored(a).PendingPayments.value()), 10000);
    s.close();
  });
  APPaySelect();
  EXPECT_EQ(raw(DecimalVariable.value()), 0);
}

TEST_F(Windows, ACheckIsQueuedPrintedAndVoided) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 25000}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  TagQue.free();
  const uint32_t id = all<APInvRecord>("APInv").front().InvoiceID;
  payment(id, 25000, 0, "7001");
  GlobalDate = kToday;
  ASSERT_TRUE(post(PostCheckRun).posted);
  const long long paidBalance = openCents(stored(id));
  EXPECT_EQ(paidBalance, 0);

  VoidVendor() = 1;
  VoidCheckNumber() = "7001";   // as the vendor form opens it
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 1u);   // the form opened at once and queued the check
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 1), "7001");
    s.press("?POST");
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    s.close();
  });
  drv.onOpen("Update the APVoid File", [&](ui::Screen& f) {
    ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
    f.select("?AVQCheckNo", 1);
    f.choose("?APVD:VoidMethod", 2);   // reset the invoice to open
    f.type("?APVD:VoidReason", "Lost");
    f.press("?OK");
  });
  drv.answer(1);   // "check void(s) posted"
  BrowseAPVoid();
  EXPECT_EQ(openCents(stored(id)), 25000);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

TEST_F(Windows, AnInvoiceIsVoidedWithItsReason) {
  batch(1);
  invoice(1, 2, {{"G/L Account", "5100", 12000}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  TagQue.free();
  const uint32_t id = all<APInvRecord>("APInv").front().InvoiceID;
  ASSERT_EQ(pay::voidableInvoices(0).size(), 1u);
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    s.select("?Browse:1", 1);
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      o.type("?GLTransDesc", "Duplicate");
      o.press("?OK");
    });
    drv.answer(1);
    s.press("?Void");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.close();
  });
  BrowseAPInvoiceVoid();
  EXPECT_EQ(stored(id).Voided, 1);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace payments_test
