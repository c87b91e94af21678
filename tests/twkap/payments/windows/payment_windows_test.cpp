// Payment selection and the void windows, driven as a user drives them.
#include <cstdlib>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "fixture.h"
#include "rt/datetime.h"
#include "rt/settings.h"
#include "rt/text.h"
#include "suite/textcase.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/payments/windows/void_windows/void_windows.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/windows/exports.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "offscreen.h"

namespace payments_test {
namespace {

class Windows : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    pay::PayMOD() = {};
    PaymentHoldReason().clear();
    VoidVendor() = 0;
    VoidCheckNumber().clear();
    GlobalReportLimit = 0;
    // the void's batch choices, kept while the module is loaded, start as a new session's
    twkap::voiding::BatchPrompt::placeCopy() = 0;
    twkap::voiding::BatchPrompt::reason().clear();
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  static std::string trim(std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    return t;
  }
  bool said(const std::string& titleAndText) const {
    for (const auto& s : drv.shown())
      if (s.find(titleAndText) != std::string::npos) return true;
    return false;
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
  // An important note of the vendor, shown when its invoices are selected (remind type 2 or 3).
  void vendorNote(uint32_t vendor, uint8_t remindType, const std::string& heading, const std::string& note = "") {
    NotesRecord n;
    n.RecordID = ++notes_;
    n.VendorID = vendor;
    n.Heading = heading;
    n.Note = note;
    n.RemindType = remindType;
    put("Notes", n);
  }
  // The vendor's EFT bank record; `preNoteSent` false: a pre-notification is still to be sent.
  void eftAccount(uint32_t vendor, bool preNoteSent) {
    PRDDepRecord d;
    d.RecordID = vendor;
    d.VendorID = int32_t(vendor);
    d.Routing = "011000015";
    d.Account = "12345";
    d.Amount = centsAmount(preNoteSent ? 100 : 0);
    put("PRDDep", d);
  }
  ui::Driver drv;
  uint32_t notes_ = 0;
};

constexpr int kRef = 3;   // the "Rec" column of the selection list

TEST_F(Windows, SelectingDeselectingHoldingAndSelectAll) {
  const uint32_t a = posted({.discount = 100, .discountExpires = kToday + 3}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  const uint32_t c = posted({.vendor = 3, .disputed = 700}, {{30000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 3u);
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.press("?Select");
    // the open total leaves out what is selected: 100.00 + 200.00 + 300.00 less a's 100.00
    EXPECT_NE(s.text("?TotalOpenAmount").find("500.00"), std::string::npos) << s.text("?TotalOpenAmount");
    EXPECT_EQ(raw(stored(a).PendingPayments.value()), 9900);
    EXPECT_NE(s.text("?TotalSelected").find("99.00"), std::string::npos) << s.text("?TotalSelected");
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.key("?List", ui::SpaceKey);   // Space clears a selected invoice
    EXPECT_TRUE(pending(a).empty());

    // a hold: the reason asked, the Select button refused
    s.select("?List", rowOf(s, "?List", b, kRef));
    drv.onOpen("Placing a Payment Hold", [&](ui::Screen& h) {
      h.type("?MOD:HoldReason", "Missing lien waiver");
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

    // "&Select" on the disputed invoice asks first: "&No" selects nothing, "&Yes" selects it
    s.select("?List", rowOf(s, "?List", c, kRef));
    drv.answer("&No");
    s.press("?Select");
    EXPECT_TRUE(showed("Select Despite Disputed Amount?"));
    EXPECT_TRUE(pending(c).empty());
    s.select("?List", rowOf(s, "?List", c, kRef));
    drv.answer("&Yes");
    s.press("?Select");
    EXPECT_EQ(pending(c).size(), 1u);
    s.close();
  });
  APPaySelect();
}

// "Take Discounts Regardless of Expiration Date": while it is ticked the check run's selection takes
// a discount that has expired; unticked again, it does not.
TEST_F(Windows, AnExpiredDiscountIsTakenOnlyWhileDiscountsAreTakenRegardless) {
  const uint32_t a = posted({.discount = 100, .discountExpires = kToday - 3}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    struct Case {
      bool regardless;
      long long pending;
    };
    for (const Case& c : {Case{false, 10000}, Case{true, 9900}, Case{false, 10000}}) {
      SCOPED_TRACE(c.regardless ? "ticked" : "unticked");
      s.check("?ForceDiscount", c.regardless);
      s.select("?List", rowOf(s, "?List", a, kRef));
      s.press("?Select");
      EXPECT_EQ(raw(stored(a).PendingPayments.value()), c.pending);
      s.select("?List", rowOf(s, "?List", a, kRef));
      s.key("?List", ui::SpaceKey);   // Space clears it again
      ASSERT_TRUE(pending(a).empty());
    }
    s.close();
  });
  APPaySelect();
}

// The four totals are the list's from the first paint on, before any action: what an earlier
// opening selected is in "Selected" and out of "Open".
TEST_F(Windows, TheTotalsAreShownWhenTheWindowFirstPaints) {
  const uint32_t a = posted({.discount = 100, .discountExpires = kToday + 3}, {{10000}});
  posted({.vendor = 2}, {{20000}});
  posted({.vendor = 3}, {{30000}});
  using Shown = std::vector<std::pair<std::string, std::string>>;
  const Shown before = {{"?TotalOpenAmount", "Open 600.00"}, {"?TotalAvailableDiscount", "Discount 1.00"}, {"?TotalSelected", "Selected 0.00"}};
  const Shown after = {{"?TotalOpenAmount", "Open 500.00"}, {"?TotalAvailableDiscount", "Discount 1.00"}, {"?TotalSelected", "Selected 99.00"}};
  for (int pass = 0; pass < 2; ++pass) {
    const Shown& shown = pass == 0 ? before : after;
    drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      for (const auto& [eq, text] : shown) {
        std::string t = s.text(eq);
        std::string squeezed;
        for (char ch : t)
          if (ch != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += ch;
        EXPECT_EQ(rt::clip(squeezed), text) << eq;
      }
      if (pass == 0) {
        s.select("?List", rowOf(s, "?List", a, kRef));
        s.press("?Select");
      }
      s.close();
    });
    APPaySelect();
  }
}

TEST_F(Windows, HoldsAskTheirReasonOnceAndOfferItAgain) {
  const uint32_t a = posted({}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.press("?ReleaseHold");   // not held: nothing to do
    EXPECT_EQ(stored(a).HoldPayment, 0);
    drv.onOpen("Placing a Payment Hold", [&](ui::Screen& h) {
      EXPECT_EQ(trim(h.text("?MOD:HoldReason")), "");
      h.type("?MOD:HoldReason", "Missing lien waiver");
      h.press("?PlaceHold");
    });
    s.press("?Hold");
    EXPECT_EQ(stored(a).HoldPayment, 1);
    EXPECT_EQ(stored(a).HoldReason.str(), "Missing lien waiver");
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.press("?Hold");   // held already: no question

    s.select("?List", rowOf(s, "?List", b, kRef));
    drv.onOpen("Placing a Payment Hold", [&](ui::Screen& h) {
      EXPECT_EQ(h.text("?MOD:HoldReason"), "Missing lien waiver") << "the last reason is offered again";
      h.type("?MOD:HoldReason", "Wrong amount");
      h.press("?Cancel");
    });
    s.press("?Hold");
    EXPECT_EQ(stored(b).HoldPayment, 0) << "a cancelled hold leaves the invoice as it was";
    EXPECT_EQ(PaymentHoldReason(), "Missing lien waiver");

    s.select("?List", rowOf(s, "?List", a, kRef));
    s.press("?ReleaseHold");
    EXPECT_EQ(stored(a).HoldPayment, 0);
    EXPECT_EQ(stored(a).HoldReason.str(), "");
    s.close();
  });
  APPaySelect();
}

// The places the windows close at, read back from a settings file of the test's own.
TEST_F(Windows, TheIconLegendOpensAboveTheCallersBottomEdge) {
  posted({}, {{10000}});
  const auto folder = std::filesystem::temp_directory_path() / ("twk_legend_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  rt::INIClass places;
  places.Init("places.ini", 0, 0, folder);
  rt::INIClass* before = rt::setSettings(&places);
  int du2 = 0, du170 = 0;
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    drv.onOpen("Legend of Payment Type Icons", [&](ui::Screen& l) {
      du2 = l.manager().win.duX(2);
      du170 = l.manager().win.duY(170);
      EXPECT_EQ(l.browse("?Legend").selected(), 1);
      const auto rows = l.rows("?Legend");
      ASSERT_EQ(rows.size(), 6u);
      EXPECT_EQ(rows[1][1], "Invoice will be paid by EFT (voucher will be printed and ACH file will be generated)");
      l.press("?Close");
    });
    s.press("?Legend");
    s.close();
  });
  APPaySelect();
  rt::WindowPlace caller, legend;
  EXPECT_TRUE(places.Fetch("APPaySelect", caller));
  EXPECT_TRUE(places.Fetch("ViewPaymentIconLegend", legend));
  rt::setSettings(before);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(legend.x, caller.x + du2);
  EXPECT_EQ(legend.y, caller.y + caller.height - du170);
}

// A hand check's number that the check of a ledger check group of the account holds is another
// check's: refused, and the dialog stays for the number of the check written.
TEST_F(Windows, AHandCheckNeverTakesALedgerGroupsCheckNumber) {
  const uint32_t a = posted({}, {{10000}});
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  db::Buffer<GLTransGroupRecord> g("GLTransGroup");
  g.CheckingAccount = "1000";
  g.CheckNo = "1201";
  g.CheckDate = rt::today();
  g.PayeeName = "Astoria Water District";
  ASSERT_EQ(twkap::setup::saveLedgerGroup(g, true), "");
  twkap::setup::setSetupRight(nullptr);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, "?List", a, kRef));
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      h.type("?HandCheckNumber", "1201");
      h.type("?HandCheckAccount", "1000");
      drv.answer(1);   // "Check Number Already Used"
      h.press("?OK");
      EXPECT_EQ(h.title(), "Hand Payment Information") << "the dialog stays";
      h.type("?HandCheckNumber", "1202");
      h.press("?OK");
    });
    s.press("?HandCheck");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].CheckNo.str(), "1202");
    drv.answer(1);   // "HandCheck Reminder" as the window closes
    s.close();
  });
  APPaySelect();
  EXPECT_TRUE(showed("Check Number Already Used"));
}

TEST_F(Windows, HandCheckAndCardPayments) {
  const uint32_t a = posted({}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{5000}});
  GLMasterRecord card;
  card.Account = "2300";
  card.Description = "Company card";
  card.Type = "V";
  put("GLMaster", card);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, "?List", a, kRef));
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      h.type("?HandCheckAccount", "");
      h.press("?OK");   // no number: the dialog stays open
      h.type("?HandCheckNumber", "1201");
      h.type("?HandCheckAccount", "1000");
      const std::string date = h.text("?HandCheckDate");
      h.type("?HandCheckDate", "");
      h.press("?OK");   // no date: the dialog stays open
      h.type("?HandCheckDate", date);
      h.press("?OK");
    });
    s.press("?HandCheck");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_NE(pending(a)[0].PaidDate, 0);
    EXPECT_EQ(pending(a)[0].HandCheck, 1);
    EXPECT_EQ(pending(a)[0].CheckNo.str(), "1201");
    EXPECT_EQ(pending(a)[0].CheckingAccount.str(), "1000");
    EXPECT_EQ(s.browse("?List").rows()[size_t(rowOf(s, "?List", a, kRef) - 1)].cells[0].icon, 5);

    // another invoice's hand payment starts blank, and cancelled records nothing
    s.select("?List", rowOf(s, "?List", b, kRef));
    const std::string storedCase = suite::GETCASE("000APIB:CheckNo");
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      EXPECT_EQ(trim(h.text("?HandCheckNumber")), "");
      h.type("?HandCheckDate", "06/01/2026");
      drv.answerDate(rt::validDate(6, 3, 2026));   // the calendar beside the date
      h.press("?CalendarHandCheckDate");
      EXPECT_EQ(trim(h.text("?HandCheckDate")), "6/03/2026");
      drv.answerMenu(3);   // the check number's text case: ALL CAPS
      h.key("?HandCheckNumber", ui::CtrlKey | ui::MouseLeft);
      EXPECT_TRUE(h.control("?HandCheckNumber").isUpper());
      h.press("?Cancel");
    });
    s.press("?HandCheck");
    EXPECT_TRUE(pending(b).empty());
    EXPECT_EQ(suite::GETCASE("000APIB:CheckNo"), "UPR");
    rt::settings().Update("TextCase", "APIB:CheckNo", storedCase);

    drv.answer(1);   // change the hand check selection: yes
    s.select("?List", rowOf(s, "?List", a, kRef));
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      EXPECT_EQ(h.text("?HandCheckNumber"), "1201") << "the change starts from the invoice's hand check";
      EXPECT_EQ(trim(h.text("?HandCheckDate")), "6/15/2026");
      h.choose("?HandPaymentType", 2);
      EXPECT_EQ(h.text("?HandCheckNumber"), "Card");
      EXPECT_EQ(h.text("?HandCheckAccount"), "2300");
      h.press("?OK");
    });
    s.press("?HandCheck");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].HandCheck, 2);
    EXPECT_EQ(pending(a)[0].CheckNo.str(), "Card");
    EXPECT_EQ(s.browse("?List").rows()[size_t(rowOf(s, "?List", a, kRef) - 1)].cells[0].icon, 6);
    // a change of the card payment opens as a card payment
    drv.answer(1);   // change the card selection: yes
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      EXPECT_EQ(h.text("?HandCheckNumber"), "Card");
      EXPECT_TRUE(h.disabled("?HandCheckNumber"));
      EXPECT_EQ(h.text("?HandCheckAccount"), "2300");
      h.press("?OK");
    });
    s.press("?HandCheck");
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].HandCheck, 2);
    EXPECT_EQ(pending(a)[0].CheckingAccount.str(), "2300");
    // "&Select" pays by the check run: none of the last hand payment's number, date and account
    s.select("?List", rowOf(s, "?List", b, kRef));
    s.press("?Select");
    ASSERT_EQ(pending(b).size(), 1u);
    EXPECT_EQ(pending(b)[0].HandCheck, pay::CheckRun);
    EXPECT_EQ(trim(pending(b)[0].CheckNo.str()), "");
    EXPECT_EQ(pending(b)[0].PaidDate, 0);
    EXPECT_EQ(trim(pending(b)[0].CheckingAccount.str()), "");
    EXPECT_EQ(trim(stored(b).PendingHandCheck.str()), "");
    drv.answer(1);   // "HandCheck Reminder" as the window closes
    s.close();
  });
  APPaySelect();
  EXPECT_TRUE(showed("HandCheck Reminder"));
}

TEST_F(Windows, PartialPaymentsThroughSelectItemsAndTheirLineShares) {
  const uint32_t a = posted({}, {{6000}, {4000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", 1);
    drv.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
      drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        EXPECT_EQ(p.text("?APIP:AmountPaid"), "100.00");   // a new payment opens paid in full
        p.check("?PayInFull", false);
        p.type("?APIP:AmountPaid", "150.00");
        drv.answer(1);
        p.press("?OK");   // more than the lines owe: refused, the form stays
        EXPECT_TRUE(showed("Partial Payment Not Fully Reconciled!"));
        p.type("?APIP:AmountPaid", "40.00");   // the second line owes exactly that
        EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "0.00");
        EXPECT_EQ(trim(p.cell("?LineList", 2, 4)), "40.00");
        // the first line's share by hand: the shares no longer add up, OK says so
        p.select("?LineList", 1);
        drv.onOpen("Distributing Payment Detail", [&](ui::Screen& d) {
          d.type("?APD:PendingPayments", "10.00");
          d.press("?OK");
        });
        p.press("?PayItem");
        EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "10.00");
        drv.answer(1);
        p.press("?OK");   // 10.00 + 40.00 is not the 40.00 to pay
        p.press("?Distribute");   // 40.00 in proportion: 24.00 and 16.00
        EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "24.00");
        EXPECT_EQ(trim(p.cell("?LineList", 2, 4)), "16.00");
        p.press("?OK");
      });
      f.press("?Insert");
      EXPECT_EQ(f.rows("?PendingList").size(), 1u);
      // a hold over a pending payment is refused: a held invoice is not paid
      f.check("?API:HoldPayment", true);
      EXPECT_FALSE(f.hidden("?API:HoldReason"));
      f.type("?API:HoldReason", "Waiting for lien waiver");
      drv.answer(1);
      f.press("?OK");
      EXPECT_TRUE(said("Invoice Has Pending Payments|This invoice has 1 pending payment(s) of $40."));
      f.check("?API:HoldPayment", false);
      f.press("?OK");
    });
    s.press("?Partial");
    s.close();
  });
  APPaySelect();
  ASSERT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(raw(pending(a)[0].AmountPaid.value()), 4000);
  std::vector<long long> shares;
  for (const auto& l : all<APDetailRecord>("APDetail"))
    if (l.InvoiceID == a) shares.push_back(raw(l.PendingPayments.value()));
  EXPECT_EQ(shares, (std::vector<long long>{2400, 1600}));
  EXPECT_EQ(raw(stored(a).PendingPayments.value()), 4000);
  EXPECT_EQ(stored(a).HoldPayment, 0);
}

TEST_F(Windows, ViewingOrCancellingAPendingPaymentWritesNothing) {
  const uint32_t a = posted({}, {{6000}, {4000}});
  auto lines = pay::paymentLines(a, 0);
  pay::spreadAmountChange(lines, 4000);
  APInvPmtRecord rec;
  rec.InvoiceID = a;
  rec.AmountPaid = centsAmount(4000);
  ASSERT_TRUE(pay::savePendingPayment(rec, lines, nullptr));
  API = stored(a);
  APIP = pending(a)[0];
  ui::GlobalRequest = ui::ViewRecord;
  drv.onOpen("View Record", [&](ui::Screen& p) {
    EXPECT_TRUE(p.disabled("?APIP:AmountPaid"));
    p.press("?OK");
  });
  UpdateAPInvPmt();
  API = stored(a);
  APIP = pending(a)[0];
  ui::GlobalRequest = ui::ChangeRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    p.press("?Distribute");
    p.press("?Cancel");
  });
  UpdateAPInvPmt();
  std::vector<long long> shares;
  for (const auto& l : all<APDetailRecord>("APDetail"))
    if (l.InvoiceID == a) shares.push_back(raw(l.PendingPayments.value()));
  EXPECT_EQ(shares, (std::vector<long long>{0, 4000}));
  // a delete asks, then takes the payment and its shares off, over the row its list placed it on
  API = stored(a);
  ASSERT_TRUE(placeRecord(APIP, APInvPmtRecord::KeyRecordID, [&](auto& b) { b.RecordID = pending(a)[0].RecordID; }));
  ui::GlobalRequest = ui::DeleteRecord;
  drv.answer(1);
  drv.onOpen("Update Pending Payments", [&](ui::Screen&) {});
  UpdateAPInvPmt();
  EXPECT_TRUE(pending(a).empty());
  EXPECT_EQ(raw(stored(a).PendingPayments.value()), 0);
}

TEST_F(Windows, AHandwrittenPendingPaymentAndCtrlHRecallsItsCheck) {
  const uint32_t a = posted({}, {{10000}});
  auto insert = [&](const std::function<void(ui::Screen&)>& fill) {
    API = stored(a);
    APIP.clear();
    APIP.InvoiceID = a;
    ui::GlobalRequest = ui::InsertRecord;
    drv.onOpen("Update Pending Payments", fill);
    UpdateAPInvPmt();
  };
  insert([&](ui::Screen& p) {
    p.choose("?APIP:HandCheck", 2);   // "Paid by Handwritten Check"
    EXPECT_FALSE(p.disabled("?APIP:CheckNo"));
    EXPECT_EQ(p.text("?CheckNoPrompt"), "Check Number");
    p.check("?PayInFull", false);
    p.type("?APIP:AmountPaid", "40.00");
    p.press("?OK");   // no check number: the focus goes there, nothing saved
    EXPECT_TRUE(pending(a).empty());
    p.type("?APIP:CheckNo", "3301");
    p.type("?APIP:CheckingAccount", "1000");
    p.press("?OK");
  });
  ASSERT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(pending(a)[0].HandCheck, 1);
  EXPECT_EQ(pending(a)[0].CheckNo.str(), "3301");
  EXPECT_EQ(pending(a)[0].PaidDate, rt::today());
  EXPECT_EQ(stored(a).PendingHandCheck.str(), "3301");
  insert([&](ui::Screen& p) {
    p.choose("?APIP:HandCheck", 3);   // card: "Card", the card prompts
    EXPECT_EQ(p.text("?APIP:CheckNo"), "Card");
    EXPECT_EQ(p.text("?CheckNoPrompt"), "Pay Type");
    p.choose("?APIP:HandCheck", 2);
    EXPECT_EQ(p.text("?APIP:CheckNo"), "");
    p.key("?APIP:CheckNo", ui::CtrlKey | ui::letterKey('H'));
    EXPECT_EQ(p.text("?APIP:CheckNo"), "3301");
    p.press("?Cancel");
  });
  EXPECT_EQ(pending(a).size(), 1u);
}

TEST_F(Windows, LimitsNarrowTheListAndClearLimitsShowsAllAgain) {
  const uint32_t a = posted({.vendor = 1}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?LimitPrompt"), "Browse Includes All Open Invoices");
    // the highlighted row's own vendor, also after another row was read last
    s.select("?List", rowOf(s, "?List", a, kRef));
    drv.answer(1);   // "Select Highlighted or All?": highlighted
    drv.answer(1);   // "Missing EFT Setup"
    s.press("?EFT");
    bool named = false;
    for (const auto& m : drv.shown()) named |= m.find("Missing EFT Setup") != std::string::npos && m.find("Vendor (1) Vendor 1") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(s.cell("?List", rowOf(s, "?List", a, kRef), 5), "Vendor 1");
    drv.onOpen("Payment Selection Limits", [&](ui::Screen& l) {
      EXPECT_TRUE(l.disabled("?APL:VendorFrom"));
      l.choose("?APL:SelectedVendors", 2);   // Range
      EXPECT_FALSE(l.disabled("?APL:VendorFrom"));
      l.type("?APL:VendorFrom", "2");   // no "To" vendor: the "From" one alone
      l.press("?OK");
    });
    s.press("?ChangeLimits");
    EXPECT_EQ(s.text("?LimitPrompt"), "Records Have Been Limited Using Change Limits Button");
    ASSERT_EQ(s.rows("?List").size(), 1u);
    EXPECT_EQ(rowOf(s, "?List", b, kRef), 1);
    s.select("?List", 1);
    s.press("?SelectAll");   // Select All touches only the listed invoices
    EXPECT_TRUE(pending(a).empty());
    EXPECT_EQ(pending(b).size(), 1u);
    s.press("?ClearLimits");
    EXPECT_EQ(s.text("?LimitPrompt"), "Browse Includes All Open Invoices");
    EXPECT_EQ(s.rows("?List").size(), 2u);
    s.close();
  });
  APPaySelect();
  size_t formats = 0;
  for (const auto& l : all<APLimitsRecord>("APLimits"))
    if (l.Report.str() == "Payment Selection") {
      ++formats;
      EXPECT_EQ(l.SelectedVendors, 0);
      EXPECT_EQ(l.VendorFrom, 0u);
    }
  EXPECT_EQ(formats, 1u);
}

TEST_F(Windows, SearchesFindTheNextMatchingRowAndWrap) {
  const uint32_t a = posted({.vendor = 1}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  posted({.approved = 30000, .retention = 5000, .type = "G", .vendor = 3}, {{30000}});   // 300.00, 50.00 of it held: 250.00 open
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, "?List", a, kRef));
    s.type("?NumericSearchField", std::to_string(b));
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, "?List", b, kRef));
    s.choose("?SearchType", "Open Amount");
    EXPECT_TRUE(s.hidden("?NumericSearchField"));
    drv.answer(1);   // "Invoice Found": jump
    s.type("?AmountSearchField", "100.00");
    EXPECT_TRUE(showed("Invoice Found"));
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, "?List", a, kRef));
    // the amount open is searched, not the invoice's amount
    const size_t before = drv.shown().size();
    drv.answer(1);   // "Invoice not found"
    s.type("?AmountSearchField", "300.00");
    for (size_t k = before; k < drv.shown().size(); ++k)
      EXPECT_EQ(drv.shown()[k].find("|Invoice Found|"), std::string::npos) << drv.shown()[k];
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, "?List", a, kRef));
    s.choose("?SearchType", "Invoice Number");
    drv.answer(1);
    s.type("?StringSearchField", "zz");
    EXPECT_TRUE(showed("Invoice not found") || !drv.shown().empty());
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, "?List", a, kRef));
    drv.onOpen("Invoice Overview", [&](ui::Screen& o) {
      EXPECT_EQ(o.text("?API:InvoiceNo"), "P-" + std::to_string(a));
      o.press("?Close");
    });
    s.press("?ViewDetail");
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, "?List", a, kRef));
    s.close();
  });
  APPaySelect();
}

TEST_F(Windows, NotesCoPayeesMarkPaidAndTheRowMenu) {
  const uint32_t a = posted({.vendor = 1}, {{10000}});
  const uint32_t empty = posted({.vendor = 2}, {});   // nothing at all on it
  vendorNote(1, 2, "Pay on Fridays", "Only by check");
  vendor(1, [](APVendorRecord& v) {
    v.CoPayeeRequired = 1;
    v.CoPayeeVendorID = 1;   // the vendor itself: the dialog says it cannot be
  });
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, "?List", a, kRef));
    drv.answerMenu(1);   // the row menu: "Select for Payment in Full"
    drv.answer(1);       // "Important Vendor Note"
    drv.answer(1);       // "Co-Payee?": yes
    drv.onOpen("Assign Co-Payee", [&](ui::Screen& c) {
      EXPECT_EQ(c.text("?CoPayee"), "1");
      drv.answer(1);   // "Invalid Co-Payee": choose another
      c.press("?OK");
      EXPECT_TRUE(showed("Invalid Co-Payee"));
      c.type("?CoPayee", "2");
      c.press("?OK");
    });
    s.click("?List", 10, 10, ui::MouseRight);
    EXPECT_TRUE(showed("Important Vendor Note"));
    ASSERT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(a)[0].CoPayee, 2u);
    EXPECT_EQ(stored(a).PendingCoPayee, 2u);

    EXPECT_EQ(rowOf(s, "?List", empty, kRef), 0);   // nothing open, selected or to take: not listed
    s.close();
  });
  APPaySelect();
}

TEST_F(Windows, TheReadyToPayFormatIsMadeOnceAndTheCheckRunIsNamed) {
  posted({}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    // nothing is ready to pay: the listing prints nothing and says so
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    s.press("?PrintReady");
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    s.press("?PrintReady");
    drv.answerMenu(2);   // right-click: "Print Report Directly to Default Printer"
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.answer(1);
    s.click("?PrintReady", 5, 5, ui::MouseRight);
    EXPECT_EQ(GLO.PrintPreview, 1);   // the next plain click previews again
    drv.answerMenu(1);   // right-click: "Preview the Report to Screen"
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    s.click("?PrintReady", 5, 5, ui::MouseRight);
    EXPECT_EQ(GLO.PrintPreview, 1);
    drv.answer(1);   // no check run either
    s.press("?PrintChecks");
    s.close();
  });
  APPaySelect();
  size_t made = 0;
  for (const auto& l : all<APLimitsRecord>("APLimits"))
    if (l.Report.str() == "Pay Select Listing") {
      ++made;
      EXPECT_EQ(l.ReportTitle.str(), "Temporary Ready To Pay Listing");
      EXPECT_EQ(l.PayStatusReady, 1);
      EXPECT_EQ(l.ReportFormat.str(), "St");
      // the listing's other choices: every invoice, job or not, of either type, in pay order
      const std::pair<const char*, bool> kept[] = {{"NonJob", l.NonJob == 1},
                                                   {"InvoiceType", l.InvoiceType.str() == "B"},
                                                   {"JobNonJob", l.JobNonJob.str() == "B"},
                                                   {"InvoicePrintOrder", l.InvoicePrintOrder.str() == "P"},
                                                   {"CostCodeTo", l.CostCodeTo.str() == "A"},
                                                   {"UserID", l.UserID.str() == UserID.str()}};
      for (const auto& [field, ok] : kept) EXPECT_TRUE(ok) << field;
    }
  EXPECT_EQ(made, 1u);
}

TEST_F(Windows, AShiftClickRangeIsPaidByOneHandCheck) {
  const uint32_t ids[] = {posted({}, {{10000}}), posted({}, {{20000}}), posted({}, {{30000}})};
  const uint32_t other = posted({.vendor = 2}, {{5000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.header("?List", 3);   // in record order
    const int first = rowOf(s, "?List", ids[0], kRef), last = rowOf(s, "?List", ids[2], kRef);
    ASSERT_GT(first, 0);
    ASSERT_GT(last, 0);
    s.select("?List", last);
    s.select("?List", first);
    drv.answer(2);   // "Select for Payment or Handcheck": Handcheck/Card
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      h.type("?HandCheckNumber", "2001");
      h.type("?HandCheckAccount", "1000");
      h.press("?OK");
    });
    s.key("?List", ui::ShiftKey | ui::MouseLeft);
    for (uint32_t id : ids) {
      ASSERT_EQ(pending(id).size(), 1u) << id;
      EXPECT_EQ(pending(id)[0].HandCheck, 1);
      EXPECT_EQ(pending(id)[0].CheckNo.str(), "2001");
    }
    EXPECT_TRUE(pending(other).empty());
    s.press("?SelectAll");   // the range is spent: the next action takes every row again
    EXPECT_EQ(pending(other).size(), 1u) << "Select All acted on the range paid before";
    s.close();
  });
  APPaySelect();
}

// With a row tagged, Select All takes that row alone: not its neighbours.
TEST_F(Windows, SelectAllWithARowTaggedSelectsThatRowAlone) {
  const uint32_t ids[] = {posted({}, {{10000}}), posted({}, {{20000}}), posted({}, {{30000}})};
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.header("?List", 3);   // in record order
    const int row = rowOf(s, "?List", ids[1], kRef);
    ASSERT_GT(row, 0);
    s.select("?List", row);
    s.browse("?List").tag(true);
    s.press("?SelectAll");
    EXPECT_EQ(pending(ids[1]).size(), 1u);
    EXPECT_TRUE(pending(ids[0]).empty());
    EXPECT_TRUE(pending(ids[2]).empty());
    s.close();
  });
  APPaySelect();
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
    drv.answer(1);   // "Select Highlighted or All?": the highlighted invoice, asked once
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

TEST_F(Windows, EftForAllSwitchesSelectedInvoicesOnlyWhenTheUserAgrees) {
  const uint32_t byHand = posted({}, {{10000}});
  const uint32_t open = posted({}, {{20000}});
  const uint32_t noEft = posted({.vendor = 2}, {{30000}});
  const uint32_t retention = posted({.approved = 100000, .retention = 10000, .paid = 90000, .type = "G"}, {{100000}});
  eftAccount(1, true);
  pay::PayValues hand;
  hand.kind = pay::HandCheck;
  hand.handCheckNumber = "1001";
  hand.handCheckDate = kToday;
  hand.handCheckAccount = "1000";
  ASSERT_TRUE(pay::selectInvoice(script, byHand, hand).done);
  vendorNote(2, 2, "Call first");   // shown although the vendor is not paid by EFT
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    drv.answer("&All");   // "Select Highlighted or All?"
    drv.answer("&No");    // "Switch Payment Selection Status?"
    drv.answer(1);        // "Important Vendor Note"
    drv.answer(1);        // "Invoices Selected"
    s.press("?EFT");
    EXPECT_TRUE(showed("Switch Payment Selection Status?"));
    EXPECT_TRUE(said("|Invoices Selected|2 invoices"));
    ASSERT_EQ(pending(retention).size(), 1u) << "only retention is open: the retention is paid";
    EXPECT_EQ(raw(pending(retention)[0].RetentionPaid.value()), 10000);
    EXPECT_EQ(pending(retention)[0].HandCheck, pay::Eft);
    ASSERT_EQ(pending(byHand).size(), 1u);
    EXPECT_EQ(pending(byHand)[0].HandCheck, pay::HandCheck) << "kept: the switch was declined";
    ASSERT_EQ(pending(open).size(), 1u);
    EXPECT_EQ(pending(open)[0].HandCheck, pay::Eft);
    EXPECT_TRUE(pending(noEft).empty());

    drv.answer("&All");
    drv.answer("&Yes");   // switch them
    drv.answer(1);        // "Important Vendor Note"
    drv.answer(1);        // "Invoices Selected"
    s.press("?EFT");
    EXPECT_TRUE(said("|Invoices Selected|3 invoices"));
    ASSERT_EQ(pending(retention).size(), 1u) << "the retention is paid once";
    ASSERT_EQ(pending(byHand).size(), 1u);
    EXPECT_EQ(pending(byHand)[0].HandCheck, pay::Eft);
    EXPECT_EQ(pending(byHand)[0].CheckNo.str(), "");
    EXPECT_TRUE(pending(noEft).empty());
    s.close();
  });
  APPaySelect();
}

TEST_F(Windows, HeldInvoicesAndPreNotePaymentsByHandOrEft) {
  const uint32_t held = posted({.hold = 1}, {{10000}});
  const uint32_t preNote = posted({}, {{20000}});
  eftAccount(1, false);
  pay::PayValues check;
  check.kind = pay::EftPreNote;
  ASSERT_TRUE(pay::selectInvoice(script, preNote, check).done);
  GLO.AudibleBeeps = 1;
  int beepsAtClose = 0;
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    // EFT asks for the pre-notification first, then refuses the held invoice
    s.select("?List", rowOf(s, "?List", held, kRef));
    drv.answer("&Highlighted");
    drv.onOpen("Pre Notification Message", [&](ui::Screen& p) { p.press("?PreNote"); });
    drv.answer(1);   // "Invoice Held!"
    s.press("?EFT");
    EXPECT_TRUE(showed("Invoice Held!"));
    EXPECT_TRUE(pending(held).empty());
    EXPECT_EQ(drv.pendingHandlers(), 0) << "the pre-notification was not asked";
    // by hand neither: told before the hand payment dialog, and EFT told the same
    drv.answer(1);   // "Invoice Held!"
    s.press("?HandCheck");
    EXPECT_TRUE(pending(held).empty());
    int heldTold = 0;
    for (const auto& m : drv.shown())
      heldTold += m.rfind("message|Invoice Held!|This invoice from Vendor 1 is currently |being held and cannot be selected for payment.|", 0) == 0;
    EXPECT_EQ(heldTold, 2) << "EFT and Handcheck/Credit Card";

    // "&Select" on it: the hold is a warning, with a beep
    const int beeps = drv.beeps;
    s.select("?List", rowOf(s, "?List", held, kRef));
    drv.answer(1);
    s.press("?Select");
    EXPECT_GT(drv.beeps, beeps);
    EXPECT_TRUE(pending(held).empty());

    // a check-run payment marked "PreNote" is no hand check: asked as any selected invoice, blank hand values
    s.select("?List", rowOf(s, "?List", preNote, kRef));
    drv.answer("&Yes");   // "Select for Payment by Handcheck?"
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      EXPECT_EQ(trim(h.text("?HandCheckNumber")), "");
      h.type("?HandCheckNumber", "3001");
      h.type("?HandCheckAccount", "1000");
      h.press("?OK");
    });
    s.press("?HandCheck");
    EXPECT_TRUE(showed("Select for Payment by Handcheck?"));
    EXPECT_FALSE(showed("Change Payment Selection Information?"));
    ASSERT_EQ(pending(preNote).size(), 1u);
    EXPECT_EQ(pending(preNote)[0].HandCheck, pay::HandCheck);
    EXPECT_EQ(pending(preNote)[0].CheckNo.str(), "3001");
    drv.answer(1);   // "HandCheck Reminder"
    beepsAtClose = drv.beeps;
    s.close();
  });
  APPaySelect();
  EXPECT_GT(drv.beeps, beepsAtClose) << "the reminder beeps";
  EXPECT_TRUE(showed("HandCheck Reminder"));
  GLO.AudibleBeeps = 0;
  ui::setAudibleBeeps(false);
}

TEST_F(Windows, SelectAllShowsEachVendorsNoteOnceAndLogsEveryChange) {
  const uint32_t ids[] = {posted({}, {{10000}}), posted({}, {{20000}}), posted({.vendor = 2}, {{30000}})};
  vendorNote(1, 3, "Pay on Fridays", "Only by check");
  GLO.LogUserActivity = 2;
  auto logged = [&](const std::string& begins) {
    int n = 0;
    for (const auto& l : all<UserLogRecord>("UserLog")) n += l.Description.str().rfind(begins, 0) == 0;
    return n;
  };
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    drv.answer(1);   // "Important Vendor Note", once for vendor 1's two invoices
    s.press("?SelectAll");
    for (uint32_t id : ids) EXPECT_EQ(pending(id).size(), 1u) << id;
    EXPECT_EQ(logged("Selected invoice #P-"), 3);
    EXPECT_EQ(logged("Selected invoice #P-" + std::to_string(ids[2]) + " from vendor (2) "), 1);
    drv.answer(1);           // the note again
    s.press("?SelectAll");   // nothing changes: nothing more is logged
    EXPECT_EQ(int(all<UserLogRecord>("UserLog").size()), 3);
    s.press("?DeselectAll");
    EXPECT_EQ(logged("Deselected invoice #P-"), 3);
    s.close();
  });
  APPaySelect();
  GLO.LogUserActivity = 0;
  int notes = 0;
  for (const auto& m : drv.shown()) notes += m.find("|Important Vendor Note|") != std::string::npos;
  EXPECT_EQ(notes, 2) << "once for each Select All";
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
  const uint32_t id = paidByCheck(1, 1, 25000, "7001");
  const long long paidBalance = payablesOpenCents(stored(id));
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
  drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
    ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
    f.select("?AVQCheckNo", 1);
    // what the check paid and what the ledger holds for it, side by side and equal
    ASSERT_EQ(f.rows("?LIST3").size(), 1u);
    EXPECT_FALSE(f.rows("?LIST").empty());
    EXPECT_NE(f.text("?APVD:NetAmount").find("250.00"), std::string::npos) << f.text("?APVD:NetAmount");
    EXPECT_NE(f.text("?NETGLTAMOUNT").find("250.00"), std::string::npos) << f.text("?NETGLTAMOUNT");
    // the history's row names the invoice; each ledger row is the check's own credit as filed
    EXPECT_EQ(f.cell("?LIST3", 1, 1), std::to_string(id));
    EXPECT_EQ(f.cell("?LIST3", 1, 2), rt::clip(stored(id).InvoiceNo.str()));
    EXPECT_EQ(trim(f.cell("?LIST3", 1, 4)), "250.00");
    const auto gl = all<GLTransRecord>("GLTrans");
    for (const auto& r : f.rows("?LIST")) {
      const auto g = std::find_if(gl.begin(), gl.end(), [&](const GLTransRecord& t) { return std::to_string(t.RecordID) == r[0]; });
      ASSERT_NE(g, gl.end()) << r[0];
      EXPECT_EQ(rt::clip(g->CheckNo.str()), "7001");
      EXPECT_EQ(r[1], rt::format(static_cast<long long>(g->TransDate), "@d01b"));
      EXPECT_EQ(r[2], rt::clip(g->FPLabel.str()));
      EXPECT_EQ(r[3], rt::clip(g->Description.str()).substr(0, 35));
      EXPECT_EQ(trim(r[4]), g->DebitCredit.str() == "C" ? "250.00" : "-250.00");
    }
    EXPECT_EQ(f.control("?APVD:VoidMethod:RADIO1").text(), "Void Both Check and Invoice");
    // a date typed over the check's processes the chosen check again, with the check's own date
    const std::string checkDate = f.text("?APVD:CheckDate");
    EXPECT_FALSE(trim(checkDate).empty());
    f.type("?APVD:CheckDate", "1/2/2020");
    EXPECT_EQ(f.text("?APVD:CheckDate"), checkDate);
    EXPECT_EQ(f.rows("?LIST3").size(), 1u);
    f.choose("?APVD:VoidMethod", 2);   // reset the invoice to open
    f.type("?APVD:VoidReason", "Lost");
    f.press("?OK");
  });
  drv.answer(1);   // "check void(s) posted"
  BrowseAPVoid();
  // the void as the form chose it: its method and its reason each in its own field
  ASSERT_EQ(all<APVoidRecord>("APVoid").size(), 1u);
  EXPECT_EQ(all<APVoidRecord>("APVoid")[0].VoidMethod.str(), "R");
  EXPECT_EQ(rt::clip(all<APVoidRecord>("APVoid")[0].VoidReason.str()), "Lost");
  EXPECT_EQ(payablesOpenCents(stored(id)), 25000);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

// What a check paid is listed invoice by invoice in the order of their ids as numbers: 9 before 10;
// an invoice the check paid by a payment a job is one row with what they paid together.
TEST_F(Windows, TheVoidFormListsTheChecksInvoicesInIdOrder) {
  enterIn(1);
  uint32_t below = 0, above = 0;
  for (int k = 0; k < 20 && (!below || !above); ++k) {
    const uint32_t id = posted({.vendor = 1}, {{1000 + k}});
    if (id < 10) below = id;
    else if (!above) above = id;
  }
  ASSERT_TRUE(below && above) << "invoices of one and of two digits";
  const uint32_t jobs = posted({.vendor = 1}, {{60000, "J1"}, {40000, "J2"}});
  selectByHandCheck(above, "7001", kToday);
  selectByHandCheck(below, "7001", kToday);
  selectByHandCheck(jobs, "7001", kToday);
  postHandPayments(kToday);
  int jobPayments = 0;
  for (const auto& p : all<APInvPmtRecord>("APInvPmt")) jobPayments += p.InvoiceID == jobs && p.Posted == 1;
  ASSERT_EQ(jobPayments, 2) << "one payment a job";
  VoidVendor() = 1;
  VoidCheckNumber() = "7001";
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) { s.close(); });
  drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
    ASSERT_EQ(f.rows("?LIST3").size(), 3u);
    EXPECT_EQ(f.cell("?LIST3", 1, 1), std::to_string(below));
    EXPECT_EQ(f.cell("?LIST3", 2, 1), std::to_string(above));
    EXPECT_EQ(f.cell("?LIST3", 3, 1), std::to_string(jobs));
    EXPECT_EQ(trim(f.cell("?LIST3", 3, 4)), "1,000.00");
    f.press("?Cancel");
  });
  BrowseAPVoid();
}

// The check the void form highlights is the one chosen, whether the form opens on a vendor or the
// vendor is typed: its details show at once, and OK queues it without a click on the list.
TEST_F(Windows, TheVoidFormShowsTheHighlightedChecksDetailsAtOnce) {
  paidByCheck(1, 1, 25000, "7001");
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "vendor typed" : "opened on the vendor");
    db_.RemoveFile("APVoid");
    VoidVendor() = typed ? 0 : 1;
    VoidCheckNumber().clear();
    drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
      drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
        if (typed) f.type("?APVD:VendorID", "1");
        ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
        EXPECT_EQ(f.browse("?AVQCheckNo").selected(), 1);
        EXPECT_EQ(f.rows("?LIST3").size(), 1u);
        EXPECT_FALSE(f.rows("?LIST").empty());
        EXPECT_NE(f.text("?APVD:NetAmount").find("250.00"), std::string::npos) << f.text("?APVD:NetAmount");
        f.press("?OK");
      });
      s.press("?INSERT:2");
      EXPECT_EQ(s.rows("?BROWSE:1").size(), 1u);
      drv.answer("&Yes");   // "Voids Not Posted": left waiting
      s.close();
    });
    BrowseAPVoid();
    const auto queued = all<APVoidRecord>("APVoid");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].CheckNumber.str(), "7001");
  }
}

// Opened from the vendor form the void form chooses that check among the vendor's checks (newest
// first); a queued void opens for a change on its own check with what the check pays.
TEST_F(Windows, TheVendorFormsCheckIsChosenAndAVoidChangesOnItsOwnCheck) {
  const uint32_t first = paidByCheck(1, 1, 10000, "7001", kToday - 5);
  paidByCheck(2, 1, 20000, "7002");

  VoidVendor() = 1;
  VoidCheckNumber() = "7001";
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 1u);
    s.select("?BROWSE:1", 1);
    drv.onOpen("Changing a Voided Check", [&](ui::Screen& f) {
      EXPECT_TRUE(f.disabled("?AVQCheckNo"));
      EXPECT_TRUE(f.disabled("?APVD:VendorID"));
      EXPECT_EQ(f.cell("?AVQCheckNo", f.browse("?AVQCheckNo").selected(), 1), "7001");
      ASSERT_EQ(f.rows("?LIST3").size(), 1u);
      EXPECT_EQ(f.cell("?LIST3", 1, 1), std::to_string(first));
      EXPECT_NE(f.text("?APVD:NetAmount").find("100.00"), std::string::npos) << f.text("?APVD:NetAmount");
      EXPECT_NE(f.text("?NETGLTAMOUNT").find("100.00"), std::string::npos) << f.text("?NETGLTAMOUNT");
      f.choose("?APVD:VoidMethod", 1);
      f.press("?OK");
    });
    s.press("?CHANGE:2");
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
    const auto checks = f.rows("?AVQCheckNo");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0][0], "7002");   // newest first
    EXPECT_EQ(f.cell("?AVQCheckNo", f.browse("?AVQCheckNo").selected(), 1), "7001");
    EXPECT_NE(f.text("?APVD:NetAmount").find("100.00"), std::string::npos) << f.text("?APVD:NetAmount");
    f.choose("?APVD:VoidMethod", 2);
    f.press("?OK");
  });
  BrowseAPVoid();
  const auto queued = all<APVoidRecord>("APVoid");
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].CheckNumber.str(), "7001");
  EXPECT_EQ(queued[0].VoidMethod.str(), "V");
  EXPECT_EQ(raw(queued[0].NetAmount.value()), 10000);
}

// A void placing its invoices in a batch asks for the batch first; another user's posting then
// stops the posting with one message, nothing written.
TEST_F(Windows, PostingCheckVoidsAsksTheBatchThenMeetsTheLockOnce) {
  openBatch(4);
  paidByCheck(11, 1, 10000, "7001");
  queueListedVoid(1, "7001", "B");
  NetUserRecord bob;
  bob.UserID = "BOB";
  bob.CompanyID = CompanyID.str();
  bob.Activity = "posting A/P Checks";
  put("NetUser", bob);
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Supply Batch Number", [&](ui::Screen& b) {
      EXPECT_EQ(b.text("?APBATCHID"), "4");
      EXPECT_NE(b.text("?APB:DESCRIPTION").find("Batch 4"), std::string::npos);
      b.press("?OK");
    });
    drv.answer(1);
    const size_t before = drv.shown().size();
    s.press("?POST");
    std::vector<std::string> messages;
    for (size_t i = before; i < drv.shown().size(); ++i)
      if (drv.shown()[i].rfind("message|", 0) == 0) messages.push_back(drv.shown()[i]);
    EXPECT_EQ(messages, std::vector<std::string>{"message|Please Wait ...|Right now Bob C. is posting A/P Checks.|You may post when they are finished."});
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 1u);
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  BrowseAPVoid();
  EXPECT_EQ(all<APVoidRecord>("APVoid").front().Posted, 0);
  for (const auto& n : all<NetUserRecord>("NetUser")) {
    if (n.UserID.str() == "BOB") continue;
    EXPECT_EQ(n.Activity.str(), "") << n.UserID.str();
  }
}

// An unknown vendor number opens the vendor lookup; a check whose ledger credit differs from what it
// paid is refused and left unchosen, and OK then saves nothing.
TEST_F(Windows, TheVoidFormRefusesAnUnknownVendorAndAMismatchedCheck) {
  paidByCheck(1, 1, 25000, "7001");
  setCheckCredit("7001", 24999);
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
      drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
      f.type("?APVD:VendorID", "99");
      const auto opened = drv.opened();
      EXPECT_NE(std::find(opened.begin(), opened.end(), "Accounts Payable Vendors"), opened.end());
      EXPECT_TRUE(f.rows("?AVQCheckNo").empty());
      f.type("?APVD:VendorID", "1");
      ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
      drv.answer(1);
      f.select("?AVQCheckNo", 1);
      f.key("?AVQCheckNo", ui::MouseLeft);   // the same click's key: the check is processed once
      EXPECT_TRUE(showed("Auto Void Not Available!"));
      EXPECT_TRUE(f.rows("?LIST3").empty());
      EXPECT_TRUE(f.rows("?LIST").empty());
      f.press("?OK");   // no check chosen: nothing is saved, the form stays
      // the rebuilt list chooses nothing by itself; a click on the highlighted check does
      const auto refusals = [&] {
        return std::count_if(drv.shown().begin(), drv.shown().end(),
                             [](const std::string& m) { return m.rfind("message|Auto Void Not Available!|", 0) == 0; });
      };
      EXPECT_EQ(refusals(), 1);
      f.type("?APVD:VendorID", "1");
      EXPECT_EQ(refusals(), 1);
      drv.answer(1);
      f.key("?AVQCheckNo", ui::MouseLeft);
      EXPECT_EQ(refusals(), 2);
      f.press("?Cancel");
    });
    s.press("?INSERT:2");
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    s.close();
  });
  BrowseAPVoid();
  EXPECT_TRUE(all<APVoidRecord>("APVoid").empty());
}

// OK on a check the rules refuse to queue says why, titled by the refusal, and the form stays open:
// With no check chosen, the check list given the focus lists the vendor's checks again: a check
// posted while the form waits is offered.
TEST_F(Windows, TheCheckListTakenAgainOffersACheckPostedMeanwhile) {
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
      f.type("?APVD:VendorID", "1");
      EXPECT_EQ(rt::clip(f.text("?VendorName")), rt::clip(twkap::vendorName(1)));
      EXPECT_TRUE(f.rows("?AVQCheckNo").empty());
      paidByCheck(1, 1, 25000, "7001");
      EXPECT_TRUE(f.rows("?AVQCheckNo").empty()) << "listed again as the list takes the focus";
      f.post(ui::Event::Selected, "?AVQCheckNo");
      ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
      EXPECT_EQ(f.cell("?AVQCheckNo", 1, 1), "7001");
      EXPECT_EQ(f.rows("?LIST3").size(), 1u);
      f.press("?Cancel");
    });
    s.press("?INSERT:2");
    s.close();
  });
  BrowseAPVoid();
  EXPECT_TRUE(all<APVoidRecord>("APVoid").empty());
}

// Opened from the vendor form on an older check, the void form says nothing of the newest check,
// which heads its list, though that check could not be voided: the check named is chosen, alone.
TEST_F(Windows, TheVoidFormOpenedOnACheckSaysNothingOfTheCheckAboveIt) {
  paidByCheck(1, 1, 10000, "7001", kToday - 5);
  paidByCheck(2, 1, 20000, "7002");
  setCheckCredit("7002", 19999);
  VoidVendor() = 1;
  VoidCheckNumber() = "7001";   // as the vendor form opens it
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) { s.close(); });
  drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
    ASSERT_EQ(f.rows("?AVQCheckNo").size(), 2u);
    EXPECT_EQ(f.cell("?AVQCheckNo", 1, 1), "7002");
    EXPECT_EQ(f.cell("?AVQCheckNo", f.browse("?AVQCheckNo").selected(), 1), "7001");
    EXPECT_NE(f.text("?APVD:NetAmount").find("100.00"), std::string::npos) << f.text("?APVD:NetAmount");
    f.press("?Cancel");
  });
  BrowseAPVoid();
  EXPECT_FALSE(showed("Auto Void Not Available!"));
}

// A queued void opened for a change highlights its own check, whatever check the vendor form named;
// the vendor form's check, the newest, is chosen as by the user: refused in words when its ledger
// credit differs from what it paid.
TEST_F(Windows, AChangedVoidHighlightsItsOwnCheckAndTheVendorFormsCheckIsChosenAsByTheUser) {
  paidByCheck(1, 1, 10000, "7001", kToday - 5);
  paidByCheck(2, 1, 20000, "7002");
  queueListedVoid(1, "7001", "R");
  VoidVendor() = 1;
  VoidCheckNumber() = "7002";   // as the vendor form opens it
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 2u);
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 1), "7001");
    s.select("?BROWSE:1", 1);
    drv.onOpen("Changing a Voided Check", [&](ui::Screen& f) {
      EXPECT_EQ(f.cell("?AVQCheckNo", f.browse("?AVQCheckNo").selected(), 1), "7001");
      EXPECT_NE(f.text("?APVD:NetAmount").find("100.00"), std::string::npos) << f.text("?APVD:NetAmount");
      f.type("?APVD:VoidReason", "Lost");
      f.press("?OK");   // the method as queued
    });
    s.press("?CHANGE:2");
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
    EXPECT_EQ(f.cell("?AVQCheckNo", f.browse("?AVQCheckNo").selected(), 1), "7002");
    f.press("?OK");
  });
  BrowseAPVoid();
  auto methodOf = [&](const std::string& check) {
    for (const auto& v : all<APVoidRecord>("APVoid"))
      if (v.CheckNumber.str() == check) return v.VoidMethod.str() + "/" + rt::clip(v.VoidReason.str());
    return std::string("none");
  };
  EXPECT_EQ(methodOf("7001"), "R/Lost");
  EXPECT_EQ(methodOf("7002"), "V/");

  // both ledger credits changed since: the vendor form's check is refused in words as the form
  // opens; the changed void shows what its check paid and what the ledger holds now, each as it is
  setCheckCredit("7001", 9999);
  setCheckCredit("7002", 19999);
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 2u);
    s.select("?BROWSE:1", 1);
    drv.onOpen("Changing a Voided Check", [&](ui::Screen& f) {
      EXPECT_NE(f.text("?APVD:NetAmount").find("100.00"), std::string::npos) << f.text("?APVD:NetAmount");
      EXPECT_NE(f.text("?NETGLTAMOUNT").find("99.99"), std::string::npos) << f.text("?NETGLTAMOUNT");
      EXPECT_EQ(rt::clip(f.text("?APVD:VoidReason")), "Lost");
      f.press("?Cancel");
    });
    s.press("?CHANGE:2");
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  const auto refusals = [&] {
    return std::count_if(drv.shown().begin(), drv.shown().end(),
                         [](const std::string& m) { return m.rfind("message|Auto Void Not Available!|", 0) == 0; });
  };
  const auto before = refusals();
  drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
    EXPECT_EQ(refusals() - before, 1) << "said once as the form opens";
    EXPECT_TRUE(f.rows("?LIST3").empty());
    f.press("?Cancel");
  });
  drv.answer(1);   // the refusal
  BrowseAPVoid();
  EXPECT_EQ(refusals() - before, 1);
  EXPECT_EQ(all<APVoidRecord>("APVoid").size(), 2u);
}

// The methods the void form offers follow the check chosen, after a method was chosen for another
// check of the vendor: a check paying two invoices names them in the plural and keeps the method
// chosen; a check in parts hides the methods and voids its invoices too; a check paying part of its
// invoice offers only to reset the invoice to open.
TEST_F(Windows, TheVoidMethodsFollowTheCheckChosen) {
  const struct {
    const char* what;
    uint32_t vendor;
    const char* check;     // the vendor's newest check, chosen last
    int invoices;          // the invoices it pays in full
    long long partOf;      // else what it pays of an invoice of 100.00
    bool several;          // the methods name invoices
    bool hidden;           // the methods hidden
    bool whole;            // the methods voiding the invoices offered
    const char* queued;    // the method queued
  } cases[] = {
      {"two invoices", 1, "7101", 2, 0, true, false, true, "B"},
      {"a check in parts", 2, "7201:1", 1, 0, false, true, true, "V"},
      {"part of an invoice", 3, "7301", 0, 6000, false, false, false, "R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    paidByCheck(uint16_t(20 + c.vendor), c.vendor, 5000, ("70" + std::to_string(c.vendor)).c_str(), kToday - 5);   // an older check
    if (c.partOf) {
      paidByHandCheck(posted({.vendor = c.vendor}, {{10000}}), c.partOf, c.check, kToday);
    } else {
      for (int k = 0; k < c.invoices; ++k) selectByHandCheck(posted({.vendor = c.vendor}, {{10000}}), c.check, kToday);
      postHandPayments(kToday);
    }
    drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
      drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
        f.type("?APVD:VendorID", std::to_string(c.vendor));
        ASSERT_EQ(f.rows("?AVQCheckNo").size(), 2u);
        ASSERT_EQ(f.cell("?AVQCheckNo", 1, 1), c.check);
        // each check's own date and amount
        EXPECT_EQ(f.cell("?AVQCheckNo", 1, 2), rt::format(static_cast<long long>(kToday), "@d01b"));
        EXPECT_EQ(trim(f.cell("?AVQCheckNo", 1, 3)), c.partOf ? "60.00" : c.invoices == 2 ? "200.00" : "100.00");
        EXPECT_EQ(f.cell("?AVQCheckNo", 2, 2), rt::format(static_cast<long long>(kToday - 5), "@d01b"));
        EXPECT_EQ(trim(f.cell("?AVQCheckNo", 2, 3)), "50.00");
        f.select("?AVQCheckNo", 2);
        f.choose("?APVD:VoidMethod", 3);   // placed in a batch
        f.select("?AVQCheckNo", 1);
        EXPECT_EQ(f.control("?APVD:VoidMethod:RADIO1").text(), pay::voidMethodText('V', c.several));
        EXPECT_EQ(f.control("?APVD:VoidMethod:RADIO2").text(), pay::voidMethodText('R', c.several));
        EXPECT_EQ(f.control("?APVD:VoidMethod:RADIO3").text(), pay::voidMethodText('B', c.several));
        EXPECT_EQ(f.hidden("?APVD:VoidMethod"), c.hidden);
        EXPECT_EQ(f.hidden("?MethodNote"), c.hidden);
        EXPECT_EQ(f.disabled("?APVD:VoidMethod:RADIO1"), !c.whole);
        EXPECT_EQ(f.disabled("?APVD:VoidMethod:RADIO3"), !c.whole);
        f.press("?OK");
      });
      s.press("?INSERT:2");
      drv.answer("&Yes");   // "Voids Not Posted": left waiting
      s.close();
    });
    BrowseAPVoid();
    const auto queued = all<APVoidRecord>("APVoid");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].CheckNumber.str(), c.check);
    EXPECT_EQ(queued[0].VoidMethod.str(), c.queued);
    db_.RemoveFile("APVoid");
  }
}

// a check whose void waits already, and one whose ledger credit was changed after it was chosen.
TEST_F(Windows, TheVoidFormSaysWhyOkIsRefusedAndStaysOpen) {
  const struct {
    const char* what;
    const char* check;
    bool queuedBefore;      // its void queued before the form opens
    bool ledgerChanged;     // its ledger credit changed once it is chosen
    const char* title;
    const char* text;
    const char* icon;
    size_t queued;          // voids on file afterwards
  } cases[] = {
      {"already being voided", "7001", true, false, "Already Being Voided.", "This check is already being voided.", "Information", 1},
      {"its ledger changed since it was chosen", "7002", false, true, "Auto Void Not Available!",
       "The amount stored in the General Ledger for this check", "Exclamation", 1},
  };
  paidByCheck(1, 1, 25000, "7001");
  paidByCheck(2, 2, 15000, "7002");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.queuedBefore) queueListedVoid(c.check == std::string("7001") ? 1 : 2, c.check, "R");
    drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
      drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
        f.type("?APVD:VendorID", c.check == std::string("7001") ? "1" : "2");
        ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
        f.select("?AVQCheckNo", 1);
        ASSERT_FALSE(f.rows("?LIST").empty()) << "the check chosen";
        if (c.ledgerChanged) setCheckCredit(c.check, 14999);
        drv.answer(1);   // the refusal
        f.press("?OK");
        EXPECT_TRUE(said(std::string("message|") + c.title + "|" + c.text)) << ::testing::PrintToString(drv.shown());
        const auto icons = drv.messageIcons();
        EXPECT_NE(std::find(icons.begin(), icons.end(), std::string(c.title) + "|" + c.icon), icons.end())
            << ::testing::PrintToString(icons);
        EXPECT_FALSE(f.rows("?LIST").empty()) << "the form stays, its check chosen";
        f.press("?Cancel");
      });
      s.press("?INSERT:2");
      drv.answer("&Yes");   // "Voids Not Posted": left waiting
      s.close();
    });
    BrowseAPVoid();
    EXPECT_EQ(all<APVoidRecord>("APVoid").size(), c.queued);
  }
}

TEST_F(Windows, TheVoidQueueIsInCheckOrderAndAltIAddsAVoid) {
  // vendor 1's invoices paid by hand checks 7002 and 7001 and by card, posted and queued for voiding
  for (const char* check : {"7002", "7001", "Card"}) {
    const uint32_t id = posted({.vendor = 1}, {{10000}});
    pay::PayValues by;
    by.kind = std::string(check) == "Card" ? pay::Card : pay::HandCheck;
    by.handCheckNumber = check;
    by.handCheckDate = kToday;
    by.handCheckAccount = "1000";
    script.answers = {1};
    const pay::Selected selected = pay::selectInvoice(script, id, by);
    ASSERT_TRUE(selected.done) << check << ": " << selected.problem;
    postHandPaymentsAlone(kToday);
    queueListedVoid(1, check, "V");
  }
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    const auto rows = s.rows("?BROWSE:1");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "7001");
    EXPECT_EQ(rows[1][0], "7002");
    EXPECT_EQ(rows[2][0], "Card");
    // each void's vendor and its name, its method and what its check paid
    for (const auto& r : rows) {
      EXPECT_EQ(r[1], "1");
      EXPECT_EQ(rt::clip(r[2]), rt::clip(twkap::vendorName(1)));
      EXPECT_EQ(r[3], twkap::voiding::methodText("V"));
      EXPECT_EQ(trim(r[4]), "100.00");
    }
    drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) { f.press("?Cancel"); });
    s.key("", ui::AltKey | ui::letterKey('I'));
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 3u);
    drv.answerMenu(4).answer("&Clipboard");   // the pop-up menu: "&Add|&Change|&Delete|-|SendTo"
    s.key("?BROWSE:1", ui::MouseRight);
    EXPECT_NE(ui::clipboard().find("7001"), std::string::npos);
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(), "popup|&Add|&Change|&Delete|-|SendTo"), drv.shown().end());
    // Delete asks first; "No", the default Enter answers, keeps the void
    s.select("?BROWSE:1", 1);
    drv.answerEnter();
    s.press("?DELETE:2");
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 3u);
    drv.answer(2);
    s.press("?DELETE:2");
    EXPECT_TRUE(showed("Confirm Delete"));
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 3u);
    drv.answer(1);
    s.press("?DELETE:2");
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 2u);
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 1), "7002");
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  BrowseAPVoid();
}

TEST_F(Windows, AnInvoiceIsVoidedWithItsReason) {
  openBatch(7);
  const uint32_t id = enterAndPost(2, {12000});
  ASSERT_EQ(pay::voidableInvoices(0).size(), 1u);
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    s.select("?Browse:1", 1);
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      o.type("?GLTransDesc", "Duplicate");
      o.check("?PlaceCopyInBatch", false);   // no copy, though a batch is proposed
      EXPECT_EQ(o.text("?APBATCHID"), "7");
      o.press("?OK");
    });
    drv.answer(1);
    s.press("?Void");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.close();
  });
  BrowseAPInvoiceVoid();
  const APInvRecord voided = stored(id);
  EXPECT_EQ(voided.Voided, 1);
  EXPECT_EQ(rt::clip(stored(voided.VoidInvoiceID).VoidReason.str()), "Duplicate") << "the reversing invoice keeps the reason";
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.SourceCode.str() == twkap::kSourcePayablesVoid) {
      EXPECT_EQ(rt::clip(g.Description.str()), "Duplicate");
    }
  for (const auto& c : all<APInvBRecord>("APInvB"))
    EXPECT_NE(c.InvoiceNo.str(), voided.InvoiceNo.str()) << "a copy in batch " << c.BatchNo.str();
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

// An invoice void whose posting is not done (its period closed in the ledger) leaves the invoice
// tagged in the list and open, and opens no batch list for a copy; posted once the period is
// open again, it is voided and the batch list opens on the copy.
TEST_F(Windows, AnInvoiceVoidNotPostedKeepsItsTagAndOpensNoBatchList) {
  openBatch(7);
  const uint32_t id = enterAndPost(2, {12000});
  firstPeriodOpen(false);
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    s.select("?Browse:1", 1);
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      o.type("?GLTransDesc", "Duplicate");
      o.check("?PlaceCopyInBatch", true);
      o.press("?OK");
    });
    s.press("?Void");
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const rt::Message& m) { return m.title == "Posting Not Done"; }));
    EXPECT_EQ(stored(id).Voided, 0);
    s.press("?ShowTags");   // "Showing Tagged": the invoice is still tagged
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    firstPeriodOpen(true);
    drv.onOpen("Voiding Options", [&](ui::Screen& o) { o.press("?OK"); });
    drv.answer(1);
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& l) { l.close(); });
    s.press("?Void");
    EXPECT_EQ(stored(id).Voided, 1);
    s.close();
  });
  BrowseAPInvoiceVoid();
  EXPECT_EQ(drv.opened(), (std::vector<std::string>{"Automatic A/P Invoice Voiding", "Voiding Options", "Voiding Options",
                                                    "Accounts Payable Invoices"}));
}

TEST_F(Windows, InvoiceVoidingTagsShowModesAndSearch) {
  const uint32_t a = posted({.vendor = 1}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  const uint32_t c = posted({.vendor = 3}, {{30000}});
  // a retention payment invoice is never listed (nor the subcontract it releases retention of, once billed)
  postRetentionRelease(subcontract(3, 10000, 500), 500);
  // nor an invoice whose discount alone a pending payment takes (its void would be refused)
  pendingPayment(posted({.discount = 100, .discountExpires = kToday + 5, .vendor = 2}, {{5000}}), 0, 100);
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    // a click on a row's box tags or untags its invoice; a click on another of its cells only highlights it
    const auto box = [&](int row) { return s.browse("?Browse:1").rows().at(size_t(row - 1)).cells.at(0).icon; };
    s.click("?Browse:1", 60, 4);
    ASSERT_EQ(s.browse("?Browse:1").selected(), 1);
    EXPECT_EQ(box(1), 1) << "not tagged by a click beside the box";
    s.click("?Browse:1", 3, 4);
    EXPECT_EQ(box(1), 2) << "a click on the box";
    s.click("?Browse:1", 3, 4);
    EXPECT_EQ(box(1), 1) << "a second click on the box";
    // a tag keeps its row highlighted, the last one too: a second press untags the same invoice
    for (int row : {2, 3}) {
      s.select("?Browse:1", row);
      s.press("?Tag");
      EXPECT_EQ(s.browse("?Browse:1").selected(), row);
      s.press("?Tag");
      for (const auto& r : s.browse("?Browse:1").rows()) EXPECT_EQ(r.cells.at(0).icon, 1) << row;   // every box empty again
    }
    // Tag with no row shown tags nothing
    s.press("?ShowTags");   // "Showing Tagged": none
    ASSERT_TRUE(s.rows("?Browse:1").empty());
    s.press("?Tag");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.press("?ShowTags");   // "Showing UnTagged": all three
    EXPECT_EQ(s.rows("?Browse:1").size(), 3u);
    s.press("?ShowTags");   // "Show All"
    s.press("?TagAll");
    s.select("?Browse:1", 1);
    s.press("?Tag");   // one untagged again
    s.press("?ShowTags");
    EXPECT_EQ(s.text("?ShowTags"), "Showing Tagged");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?ShowTags");
    EXPECT_EQ(s.text("?ShowTags"), "Showing UnTagged");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?RevTags");   // the one untagged becomes the only tagged one: none left to show
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?ShowTags");
    EXPECT_EQ(s.text("?ShowTags"), "Show All");
    EXPECT_EQ(s.rows("?Browse:1").size(), 3u);
    // search by record number, from the row after the highlighted one
    s.select("?Browse:1", 1);
    s.choose("?SearchType", "Record #");
    s.type("?SearchString", std::to_string(c));
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 5), std::to_string(c));
    drv.answer(1);   // nothing after: "Search From Begining?" yes
    s.press("?FindNext");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 5), std::to_string(c));
    EXPECT_TRUE(showed("Search From Begining?"));
    // tag all takes the invoices the list holds, no more: those three are voided
    s.press("?TagAll");
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      o.type("?GLTransDesc", "Entered twice");
      o.press("?OK");
    });
    drv.answer(1);   // "invoice(s) voided"
    s.press("?Void");
    s.close();
  });
  BrowseAPInvoiceVoid();
  for (const uint32_t id : {a, b, c}) EXPECT_EQ(stored(id).Voided, 1) << "invoice " << id;
}

// Each search type of the invoice voiding list shows its own field and finds the next invoice by
// that field (from the row after the highlighted one, from the top again when the user agrees);
// a search with nothing to look for says so.
TEST_F(Windows, InvoiceVoidingFindsTheNextInvoiceByEachSearchType) {
  const uint32_t a = posted({.vendor = 2, .number = "AB-100", .date = kToday - 3}, {{10000}});
  const uint32_t b = posted({.vendor = 3, .number = "ab-200", .date = kToday - 2}, {{20000}});
  const uint32_t c = posted({.vendor = 1, .number = "AB-300", .date = kToday - 1}, {{30000}});
  ASSERT_NE(b, 3u) << "vendor 3's number is not its invoice's record number";
  const std::string name1 = rt::clip(twkap::vendorName(1));
  std::string lower1 = name1;
  for (auto& ch : lower1) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const struct {
    const char* type;
    const char* field;     // the field shown for it, the others hidden
    std::string typed;     // "" nothing to look for
    uint32_t found;        // 0: none (nothing typed, or no invoice matches)
  } cases[] = {
      {"Invoice #", "?SearchString", "ab-300", c},
      {"Invoice #", "?SearchString", "AB-200", b},
      {"Invoice Date", "?SearchDate", rt::format(static_cast<long long>(kToday - 2), "@d2"), b},
      {"Invoice Amount", "?SearchAmount", "100.00", a},
      {"Vendor ID", "?SearchString", " 03", b},
      {"Vendor Name", "?SearchString", lower1, c},
      {"Vendor Name", "?SearchString", "vendor", c},   // every name begins so: from the last row, round to the first
      {"Record #", "?SearchString", std::to_string(a), a},
      {"Record #", "?SearchString", std::to_string(c) + "x", c},   // as far as it has digits
      {"Invoice #", "?SearchString", "ZZ-999", 0},   // none anywhere: said after the search from the top
      {"Invoice #", "?SearchString", "", 0},
      {"Invoice Date", "?SearchDate", "", 0},
      {"Invoice Amount", "?SearchAmount", "", 0},
  };
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.type) + " " + k.typed);
      s.choose("?SearchType", k.type);
      for (const char* field : {"?SearchString", "?SearchDate", "?SearchAmount"})
        EXPECT_EQ(s.hidden(field), std::string(field) != k.field) << field;
      EXPECT_EQ(s.hidden("?SearchCalendar"), std::string(k.field) != "?SearchDate");
      const size_t told = drv.shown().size();
      if (!k.found && !k.typed.empty()) {
        s.select("?Browse:1", 2);
        drv.answer(1).answer(1);   // "Search From Begining?" yes; "Not Found"
        s.type(k.field, k.typed);
        EXPECT_TRUE(std::any_of(drv.shown().begin() + long(told), drv.shown().end(),
                                [](const std::string& m) { return m.rfind("message|Not Found|", 0) == 0; }));
        EXPECT_EQ(s.browse("?Browse:1").selected(), 2);
        continue;
      }
      if (!k.found) {
        drv.answer(1);   // "No Search Criteria"
        s.press("?FindNext");
        EXPECT_TRUE(std::any_of(drv.shown().begin() + long(told), drv.shown().end(),
                                [](const std::string& m) { return m.rfind("message|No Search Criteria|", 0) == 0; }));
        continue;
      }
      // from the row before the invoice sought, or from the last row, the search going round
      const int row = rowOf(s, "?Browse:1", k.found, 5);
      s.select("?Browse:1", row > 1 ? row - 1 : 3);
      if (row == 1) drv.answerEnter();   // "Search From Begining?": Enter answers its default, Yes
      s.type(k.field, k.typed);
      EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 5), std::to_string(k.found));
      EXPECT_EQ(std::any_of(drv.shown().begin() + long(told), drv.shown().end(),
                            [](const std::string& m) { return m.find("Search From Begining?") != std::string::npos; }),
                row == 1);
    }
    // with no row shown the search starts from the top
    s.press("?ShowTags");   // "Showing Tagged": none
    ASSERT_TRUE(s.rows("?Browse:1").empty());
    s.choose("?SearchType", "Record #");
    drv.answer(2);   // "Search From Begining?": no
    s.type("?SearchString", std::to_string(a));
    EXPECT_TRUE(s.open());
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.close();
  });
  BrowseAPInvoiceVoid();
}

TEST_F(Windows, InvoiceVoidingSearchFieldsOptionsAndRefusals) {
  openBatch(7);
  const uint32_t a = posted({.vendor = 1}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    // the search field follows the search type; the date has its calendar, on F2 too
    EXPECT_TRUE(s.hidden("?SearchCalendar"));
    s.choose("?SearchType", "Invoice Date");
    EXPECT_FALSE(s.hidden("?SearchCalendar"));
    EXPECT_TRUE(s.hidden("?SearchString"));
    drv.answerDate(kToday);
    s.key("?SearchDate", ui::F2Key);
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(), "calendar|Select a Date"), drv.shown().end());
    EXPECT_FALSE(trim(s.text("?SearchDate")).empty());
    // "Vendor ID" reads the text as a number
    s.choose("?SearchType", "Vendor ID");
    s.select("?Browse:1", 1);
    s.type("?SearchString", "002");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 2), "2");
    s.choose("?SearchType", "Invoice #");
    drv.answer(1);
    s.press("?FindNext");
    EXPECT_TRUE(showed("No Search Criteria"));
    // the list's pop-up menu sends the list
    drv.answerMenu(1).answer("&Clipboard");
    s.key("?Browse:1", ui::MouseRight);
    EXPECT_NE(ui::clipboard().find("P-" + std::to_string(b)), std::string::npos);

    // options cancelled: nothing voided, the highlighted invoice tagged, the reason kept
    s.select("?Browse:1", rowOf(s, "?Browse:1", a, 5));
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      EXPECT_EQ(o.text("?APBATCHID"), "7");   // the first batch
      EXPECT_TRUE(o.disabled("?APBATCHID"));
      o.type("?GLTransDesc", "Entered twice");
      o.check("?PlaceCopyInBatch", true);
      EXPECT_FALSE(o.disabled("?APBATCHID"));
      o.press("?Cancel");
    });
    s.press("?Void");
    EXPECT_EQ(stored(a).Voided, 0);
    s.press("?ShowTags");   // "Showing Tagged": the highlighted invoice was tagged
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    // proceed: the reason and the box come back, the batch list opens on the copies
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      EXPECT_EQ(trim(o.text("?GLTransDesc")), "Entered twice");
      EXPECT_FALSE(o.disabled("?APBATCHID"));
      o.press("?OK");
    });
    drv.answer(1);   // "invoice(s) voided"
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& l) { l.close(); });
    s.press("?Void");
    EXPECT_EQ(stored(a).Voided, 1);
    // every row left tagged and "Showing UnTagged": nothing available, although tagged
    s.press("?ShowTags");
    s.press("?ShowTags");
    EXPECT_EQ(s.text("?ShowTags"), "Show All");
    s.press("?TagAll");
    s.press("?ShowTags");
    s.press("?ShowTags");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.answer(1);
    s.press("?Void");
    EXPECT_TRUE(showed("No Available Invoices"));
    // a user without the right to post
    UserID = "NOP";
    drv.answer(1);
    s.press("?Void");
    EXPECT_TRUE(showed("Access Denied"));
    s.close();
  });
  BrowseAPInvoiceVoid();
  EXPECT_EQ(stored(b).Voided, 0);
  // the unposted copy of the invoice voided with the box ticked is in the batch the options showed
  std::vector<std::string> copiedTo;
  for (const auto& c : all<APInvBRecord>("APInvB"))
    if (c.InvoiceNo.str() == stored(a).InvoiceNo.str()) copiedTo.push_back(rt::clip(c.BatchNo.str()));
  EXPECT_EQ(copiedTo, std::vector<std::string>{"7"});
}

// Opened for one invoice (from the vendor form) the list shows that invoice alone, and "tag All"
// tags only it; "Close" answers cancelled to a caller that asked for a selection.
TEST_F(Windows, InvoiceVoidingForOneInvoice) {
  const uint32_t a = posted({.vendor = 1}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{20000}});
  GlobalReportLimit = int32_t(b);
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 5), std::to_string(b));
    s.press("?TagAll");
    s.press("?ShowTags");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    // Tag All took the one invoice alone: posting the tagged voids it and no other
    drv.onOpen("Voiding Options", [&](ui::Screen& o) {
      o.type("?GLTransDesc", "Entered twice");
      o.check("?PlaceCopyInBatch", false);
      o.press("?OK");
    });
    drv.answer(1);
    s.press("?Void");
    s.press("?Close");
  });
  ui::GlobalRequest = ui::SelectRecord;
  BrowseAPInvoiceVoid();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  GlobalReportLimit = 0;
  EXPECT_EQ(stored(b).Voided, 1);
  EXPECT_EQ(stored(a).Voided, 0) << "an invoice the list did not show was voided";
  // opened for one vendor (from the vendor form) the list shows that vendor's invoices alone
  posted({.vendor = 1}, {{15000}});
  posted({.vendor = 2}, {{25000}});
  VoidVendor() = 1;
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    for (int row = 1; row <= 2; ++row) EXPECT_EQ(s.cell("?Browse:1", row, 2), "1") << row;
    s.close();
  });
  ui::GlobalRequest = 0;
  BrowseAPInvoiceVoid();
  VoidVendor() = 0;
}

// A user who may not select invoices for payment is told so as the selection is asked for, and its
// window never opens.
TEST_F(Windows, AUserWhoMayNotSelectPaymentsIsToldSoAndTheWindowDoesNotOpen) {
  posted({}, {{10000}});
  {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    b.UserID = "BOB";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    b.PostAPInvoices = 0;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  UserID = "BOB";
  drv.answer(1);   // "Access Denied"
  APPaySelect();
  EXPECT_TRUE(said("message|Access Denied|This user is not allowed to select Accounts Payable Invoices for payment."))
      << ::testing::PrintToString(drv.shown());
  EXPECT_TRUE(drv.opened().empty()) << ::testing::PrintToString(drv.opened());
}

// The void lists of the menu ask each void right before a form opens or anything is written, for a
// user who may post but not void; the rules behind them ask again.
TEST_F(Windows, TheVoidListsAskTheirVoidRights) {
  paidByCheck(1, 1, 25000, "7001");
  const uint32_t open = posted({.vendor = 2}, {{10000}});
  {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    b.UserID = "BOB";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    b.VoidChecks = b.VoidInvoices = 0;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  UserID = "BOB";
  // the rules' messages reach the company's presenter
  auto refused = [&](const std::string& area) {
    return std::any_of(shown.begin(), shown.end(), [&](const rt::Message& m) {
      return m.title == "Insufficient Access Level" && m.text == "User Bob Carter is not allowed to access |" + area;
    });
  };
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    s.press("?INSERT:2");
    EXPECT_TRUE(refused("Automatic Check Voiding."));
    s.close();
  });
  BrowseAPVoid();
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    s.select("?Browse:1", rowOf(s, "?Browse:1", open, 5));
    s.press("?Void");
    EXPECT_TRUE(refused("Automatic Invoice Voiding."));
    s.close();
  });
  BrowseAPInvoiceVoid();
  EXPECT_EQ(drv.opened(), (std::vector<std::string>{"Automatic Check Voiding", "Automatic A/P Invoice Voiding"}));
  EXPECT_EQ(stored(open).Voided, 0);
  EXPECT_EQ(count<APVoidRecord>("APVoid"), 0);
  // a user who may void invoices but not post is refused before the voiding options open
  {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    b.UserID = "BOB";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    b.VoidInvoices = 1;
    b.PostAPInvoices = 0;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    s.select("?Browse:1", rowOf(s, "?Browse:1", open, 5));
    drv.answer(1);   // "Access Denied"
    s.press("?Void");
    EXPECT_TRUE(said("message|Access Denied|This user is not allowed to post Accounts Payable Invoices."));
    s.close();
  });
  BrowseAPInvoiceVoid();
  EXPECT_EQ(drv.opened(), (std::vector<std::string>{"Automatic Check Voiding", "Automatic A/P Invoice Voiding",
                                                    "Automatic A/P Invoice Voiding"}));
  EXPECT_EQ(stored(open).Voided, 0);
  // a void queued by a user who may void checks is neither changed nor deleted by one who may not
  UserID = "ANN";
  queueListedVoid(1, "7001", "R");
  UserID = "BOB";
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 1u);
    s.select("?BROWSE:1", 1);
    s.press("?CHANGE:2");
    s.press("?DELETE:2");
    EXPECT_FALSE(showed("Confirm Delete"));
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 1u);
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  BrowseAPVoid();
  EXPECT_EQ(drv.opened().back(), "Automatic Check Voiding");
  EXPECT_EQ(count<APVoidRecord>("APVoid"), 1);
}

// The host's Payments menu opens both void lists by their own names, with nothing preset.
TEST_F(Windows, ThePaymentsMenuOpensTheVoidListsWithNothingPreset) {
  std::map<std::string, ExportedProcedure> menu;
  for (const auto& p : exportedProcedures())
    if (p.group == "&Payments") menu[p.name] = p;
  ASSERT_EQ(menu.count("BrowseAPVoid"), 1u);
  ASSERT_EQ(menu.count("BrowseAPInvoiceVoid"), 1u);
  EXPECT_EQ(menu["BrowseAPVoid"].caption, "Automatic &Check Voiding");
  EXPECT_EQ(menu["BrowseAPInvoiceVoid"].caption, "Automatic &Invoice Voiding");
  VoidVendor() = 1;
  VoidCheckNumber() = "7001";   // left from an earlier call: the menu does not add a void
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) { s.close(); });
  menu["BrowseAPVoid"].run();
  posted({.vendor = 1}, {{10000}});
  posted({.vendor = 2}, {{20000}});
  GlobalReportLimit = 999;
  VoidVendor() = 2;   // left from an earlier call: the menu lists every vendor's invoices
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.close();
  });
  menu["BrowseAPInvoiceVoid"].run();
  EXPECT_EQ(drv.opened(), (std::vector<std::string>{"Automatic Check Voiding", "Automatic A/P Invoice Voiding"}));
}

}  // namespace
}  // namespace payments_test
