// The payment selection window's actions on the highlighted invoice and on many invoices, and the
// small dialogs they open, driven as a user drives them.
#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include <filesystem>

#include "../fixture.h"
#include "rt/datetime.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "offscreen.h"

namespace payments_test {
namespace {

constexpr int kRef = 3;   // the "Rec" column of the selection list

class Actions : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    pay::PayMOD() = {};
    PaymentHoldReason().clear();
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  static int rowOf(ui::Screen& s, uint32_t invoiceId) {
    const auto rows = s.rows("?List");
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][size_t(kRef - 1)] == std::to_string(invoiceId)) return int(r) + 1;
    return 0;
  }
  static std::string trim(std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  ui::Driver drv;
};

// Select All and Deselect All over every row reach rows the list has not drawn yet (it loads a page
// at a time): one another station paid by hand check meanwhile is left as it saved it and named, the
// others are selected; Deselect All then clears every invoice Select All selected, drawn or not, and
// leaves the hand check.
TEST_F(Actions, EveryRowTakesARowNotDrawnYetAsShownOnlyWithNothingOnIt) {
  vendor(2, [](APVendorRecord& v) { v.VendorName = "Acme First"; });
  vendor(3, [](APVendorRecord& v) { v.VendorName = "Zeta Last"; });
  std::vector<uint32_t> many;
  for (int i = 0; i < 90; ++i) many.push_back(posted({.vendor = 2}, {{1000}}));
  const uint32_t far = posted({.vendor = 3}, {{5000}});   // listed last
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    ASSERT_NE(rowOf(s, many.front()), 0);
    ASSERT_EQ(rowOf(s, far), 0) << "the last row is not shown";
    // another station pays the last invoice by hand check
    pay::PayValues hand;
    hand.kind = pay::HandCheck;
    hand.handCheckNumber = "5001";
    hand.handCheckDate = kToday;
    hand.handCheckAccount = "1000";
    ASSERT_TRUE(pay::selectInvoice(script, far, hand).done);
    for (int i = 0; i < 10; ++i) drv.answer(1);
    size_t shownBefore = drv.shown().size();
    s.press("?SelectAll");
    std::string told;
    for (size_t i = shownBefore; i < drv.shown().size(); ++i) told += drv.shown()[i];
    EXPECT_NE(told.find("(record " + std::to_string(far) + ")"), std::string::npos) << told;
    EXPECT_NE(told.find("has not shown it yet"), std::string::npos) << told;
    // what it holds now, and nothing it never held (no hold released)
    EXPECT_NE(told.find("never shown here: it is now selected for payment by hand check 5001 ($50.00)."), std::string::npos) << told;
    ASSERT_EQ(pending(far).size(), 1u);
    EXPECT_EQ(trim(pending(far)[0].CheckNo.str()), "5001") << "the hand check is kept";
    for (uint32_t id : many) EXPECT_EQ(pending(id).size(), 1u) << "invoice " << id << " selected";
    shownBefore = drv.shown().size();
    s.press("?DeselectAll");
    for (uint32_t id : many) EXPECT_TRUE(pending(id).empty()) << "invoice " << id << " cleared";
    ASSERT_EQ(pending(far).size(), 1u) << "the hand check is kept";
    s.close();
  });
  APPaySelect();
}

// Select All goes down the list as it is shown: the vendors it passes over are named in the order
// of the rows (by name here), not in the order the invoices were entered.
TEST_F(Actions, SelectAllNamesTheVendorsItPassesOverInTheListsOrder) {
  vendor(3, [&](APVendorRecord& v) { v.LiabCompliance = "N"; });
  vendor(2, [&](APVendorRecord& v) {
    v.WarnInvoice = 1;
    v.WCompFile = 1;
    v.WCompExpire = kToday - 3;
  });
  const uint32_t third = posted({.vendor = 3}, {{5000}});    // entered first, listed second
  const uint32_t second = posted({.vendor = 2}, {{4000}});
  ASSERT_LT(third, second);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    ASSERT_LT(rowOf(s, second), rowOf(s, third));
    drv.answer(1);
    const size_t shownBefore = drv.shown().size();
    s.press("?SelectAll");
    std::string skipped;
    for (size_t i = shownBefore; i < drv.shown().size(); ++i)
      if (drv.shown()[i].find("Invoices Were Skipped") != std::string::npos) skipped = drv.shown()[i];
    const size_t two = skipped.find("Vendor 2"), three = skipped.find("Vendor 3");
    ASSERT_NE(two, std::string::npos) << skipped;
    ASSERT_NE(three, std::string::npos) << skipped;
    EXPECT_LT(two, three) << skipped;
    const auto icons = drv.messageIcons();   // the vendors passed over are a warning
    EXPECT_NE(std::find(icons.begin(), icons.end(), std::string("Invoices Were Skipped|Exclamation")), icons.end())
        << ::testing::PrintToString(icons);
    s.close();
  });
  APPaySelect();
}

// The caller's selection in ReportFilter comes back whole from the hand payment dialog, after its
// account lookup too (it is not cut to its first 50 characters).
TEST_F(Actions, TheHandPaymentDialogGivesTheCallersSelectionBackWhole) {
  const std::string selection(120, 'x');
  ReportFilter = selection;
  drv.onOpen("Hand Payment Information", [&](ui::Screen& d) {
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) { l.close(); });
    d.press("?CallLookup");
    d.press("?Cancel");
  });
  GetHandcheckInfo();
  EXPECT_EQ(trim(ReportFilter.str()), selection);
  EXPECT_EQ(HandCancelled(), 1);
  ReportFilter = "";
}

// The hand payment dialog left without "OK" records nothing, whether by "Cancel" or by its close
// box, from one invoice and from Select All alike; what was typed stays for the next opening.
// Select All's question ("Select for Payment or Handcheck") cancelled selects nothing either.
TEST_F(Actions, HandPaymentDialogLeftWithoutOkRecordsNothing) {
  const uint32_t a = posted({}, {{10000}});
  const uint32_t b = posted({}, {{5000}});
  struct Case {
    const char* what;
    bool selectAll;
    bool closeBox;
    bool questionCancelled = false;   // Select All's question answered "Cancel": no dialog
  };
  const Case cases[] = {
      {"one invoice, close box", false, true},
      {"one invoice, Cancel", false, false},
      {"Select All, close box", true, true},
      {"Select All, Cancel", true, false},
      {"Select All, its question cancelled", true, false, true},
  };
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      s.select("?List", rowOf(s, a));
      if (c.selectAll) drv.answer(c.questionCancelled ? "&Cancel" : "&Handcheck/Card");   // "Select for Payment or Handcheck"
      if (!c.questionCancelled)
        drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
          h.type("?HandCheckNumber", "2001");
          h.type("?HandCheckAccount", "1000");
          if (c.closeBox) h.close();
          else h.press("?Cancel");
        });
      s.press(c.selectAll ? "?SelectAll" : "?HandCheck");
      EXPECT_TRUE(pending(a).empty());
      EXPECT_TRUE(pending(b).empty());
      EXPECT_EQ(HandCancelled(), 1);   // set by the dialog cancelled before; a cancelled question leaves it
      EXPECT_EQ(pay::PayMOD().kind, pay::CheckRun);
    }
    s.close();
  });
  APPaySelect();

  // called on its own: the typed values stay in the payment module with the cancel flag set
  pay::PayMOD() = {};
  drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
    h.type("?HandCheckNumber", "3001");
    h.type("?HandCheckDate", "06/01/2026");
    h.press("?Cancel");
  });
  GetHandcheckInfo();
  EXPECT_EQ(HandCancelled(), 1);
  EXPECT_EQ(pay::PayMOD().handCheckNumber, "3001");
  EXPECT_EQ(pay::PayMOD().handCheckDate, rt::validDate(6, 1, 2026));
  drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
    EXPECT_EQ(trim(h.text("?HandCheckNumber")), "3001") << "the number typed last is offered again";
    h.press("?Cancel");
  });
  GetHandcheckInfo();
}

// A hand check typed in the window on the number of a check already posted (for another vendor) is
// refused, naming the number and the check that holds it; nothing is selected.
TEST_F(Actions, AHandCheckOnAPostedChecksNumberIsRefused) {
  paidByCheck(1, 2, 12500, "10246");
  const uint32_t a = posted({}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, a));
    drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
      h.type("?HandCheckNumber", "10246");
      h.type("?HandCheckAccount", "1000");
      h.press("?OK");
    });
    drv.answer(1);   // the refusal
    const size_t shownBefore = drv.shown().size();
    s.press("?HandCheck");
    bool named = false;
    for (size_t i = shownBefore; i < drv.shown().size(); ++i)
      named |= drv.shown()[i].find("Check number 10246 of account 1000 is already used by the check posted for vendor 2 (") !=
               std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(drv.shown());
    EXPECT_TRUE(pending(a).empty()) << "nothing selected";
    s.close();
  });
  APPaySelect();
}

// A subcontract whose signed contract has not come back is warned of whichever way the invoice is
// selected for its open amount: by the check run, by hand check or card, by EFT, or by Select All.
TEST_F(Actions, AnUnsignedSubcontractIsWarnedOfForEveryKindOfPayment) {
  {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.SetFile();
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    b.WarnUnsignedContracts = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  {  // the subcontract's contract line (job J1, cost code 100M): sent a month ago, not signed back
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    b.RecordID = "J1-100M";
    ASSERT_EQ(a.Fetch(JCCostRecord::KeyRecordID), db::Level::Benign);
    b.ContractDate = kToday - 30;
    b.ContractReceived = 0;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  PRDDepRecord eft;   // the vendor is set up for EFT, its pre-notification sent
  eft.RecordID = 1;
  eft.VendorID = 1;
  eft.Routing = "011000015";
  eft.Account = "12345";
  eft.Amount = centsAmount(100);
  put("PRDDep", eft);
  const uint32_t a = posted({.type = "S"}, {{10000}});   // entered on that contract
  const uint32_t other = posted({.vendor = 2}, {{5000}});
  const std::string warning =
      "message|Unsigned Contract Warning|The signed contract form for the subcontract|on Job J1, Cost Code 100M has not been|received "
      "from the following subcontractor:|(1) ";
  struct Case {
    const char* button;
    uint8_t handCheck;   // APIP:HandCheck of the payment recorded
  };
  const Case cases[] = {{"?Select", 0}, {"?HandCheck", 1}, {"?EFT", 3}};
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button);
      s.select("?List", rowOf(s, a));
      const std::string button = c.button;
      if (button == "?HandCheck") {
        if (!stored(a).PendingPayments.isZero()) drv.answer("&Yes");   // "Select for Payment by Handcheck?"
        drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
          h.type("?HandCheckNumber", "2001");
          h.type("?HandCheckAccount", "1000");
          h.press("?OK");
        });
      }
      if (button == "?EFT") {
        s.press("?Deselect");   // a hand check is cleared before an EFT selection
        drv.answer("&Highlighted");   // "Select Highlighted or All?"
        s.select("?List", rowOf(s, a));
      }
      drv.answer(1);   // the warning
      const size_t shownBefore = drv.shown().size();
      s.press(c.button);
      ASSERT_EQ(pending(a).size(), 1u);
      EXPECT_EQ(pending(a)[0].HandCheck, c.handCheck);
      size_t warned = 0;
      for (size_t i = shownBefore; i < drv.shown().size(); ++i)
        if (drv.shown()[i].rfind(warning, 0) == 0) ++warned;
      EXPECT_EQ(warned, 1u);
    }
    // Select All over two vendors' invoices: warned once, for the subcontract
    s.press("?DeselectAll");
    drv.answer(1);
    const size_t shownBefore = drv.shown().size();
    s.press("?SelectAll");
    EXPECT_EQ(pending(a).size(), 1u);
    EXPECT_EQ(pending(other).size(), 1u);
    size_t warned = 0;
    for (size_t i = shownBefore; i < drv.shown().size(); ++i)
      if (drv.shown()[i].rfind(warning, 0) == 0) ++warned;
    EXPECT_EQ(warned, 1u);
    s.close();
  });
  APPaySelect();
}

// After the check run the list is read again in the order the user chose; the invoice highlighted
// before stays highlighted while it is still open, and the first row is highlighted once it is paid.
TEST_F(Actions, TheCheckRunKeepsTheOrderAndTheHighlightedInvoice) {
  const uint32_t ids[] = {posted({}, {{10000}}), posted({}, {{20000}}), posted({}, {{30000}})};
  const std::string savedIni = IniPath.str();   // the check run reads the installation's settings
  const auto folder = std::filesystem::temp_directory_path() / ("twk-payrun-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  IniPath = folder.string();
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.header("?List", kRef);   // by record number
    s.header("?List", kRef);   // and again: descending
    ASSERT_EQ(rowOf(s, ids[2]), 1);
    struct Case {
      uint32_t highlighted;
      bool paidMeanwhile;
      uint32_t highlightedAfter;
    };
    const Case cases[] = {{ids[1], false, ids[1]}, {ids[1], true, ids[2]}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.paidMeanwhile ? "paid by the run" : "still open");
      s.select("?List", rowOf(s, c.highlighted));
      // paid meanwhile at another station: a hand check of all it owes, posted
      if (c.paidMeanwhile) paidByHandCheck(c.highlighted, pay::openToPay(stored(c.highlighted)), "H-" + std::to_string(c.highlighted), kToday);
      drv.onOpen("Check Printing", [&](ui::Screen& run) { run.close(); });
      s.press("?PrintChecks");
      const auto rows = s.rows("?List");
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0][size_t(kRef - 1)], std::to_string(ids[2])) << "still in descending record order";
      const int sel = s.browse("?List").selected();
      ASSERT_GT(sel, 0);
      EXPECT_EQ(rows[size_t(sel - 1)][size_t(kRef - 1)], std::to_string(c.highlightedAfter));
    }
    s.close();
  });
  APPaySelect();
  IniPath = savedIni;
  std::filesystem::remove_all(folder);
}

// "E&FT" on the highlighted invoice: the pre-notification choices, and an invoice selected before.
TEST_F(Actions, EftOfTheHighlightedInvoice) {
  enum Before { Nothing, ByCheckRun, ByHandCheck };
  struct Case {
    const char* name;
    bool preNoteSent;
    const char* preNoteButton;   // "Pre Notification Message" ("" when not shown)
    Before before;
    const char* answer;          // "Select for Payment by EFT?" ("" when not asked)
    int handCheckAfter;          // APIP:HandCheck of the payment afterwards; -1 none
    bool preNoteSentAfter;
    const char* told;            // a message shown ("" none)
  };
  const Case cases[] = {
      {"pre-notification turned off: a live EFT payment", false, "?Live", Nothing, "", 3, true, ""},
      {"pre-notification window cancelled: nothing", false, "?Cancel", Nothing, "", -1, false, ""},
      {"selected by hand check: deselect it first", true, "", ByHandCheck, "", 1, true, "Already Selected"},
      {"selected by the check run, not switched", true, "", ByCheckRun, "&No", 0, true, ""},
      {"selected by the check run, switched to EFT", true, "", ByCheckRun, "&Yes", 3, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_.RemoveFile("PRDDep");
    PRDDepRecord eft;
    eft.RecordID = 1;
    eft.VendorID = 1;
    eft.Routing = "011000015";
    eft.Account = "12345";
    eft.Amount = centsAmount(c.preNoteSent ? 100 : 0);
    put("PRDDep", eft);
    const uint32_t a = posted({}, {{10000}});
    if (c.before != Nothing) {
      pay::PayValues v;
      v.kind = c.before == ByHandCheck ? pay::HandCheck : pay::CheckRun;
      if (c.before == ByHandCheck) {
        v.handCheckNumber = "1001";
        v.handCheckDate = kToday;
        v.handCheckAccount = "1000";
      }
      ASSERT_TRUE(pay::selectInvoice(script, a, v).done);
    }
    drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      s.select("?List", rowOf(s, a));
      drv.answer("&Highlighted");
      if (*c.preNoteButton) drv.onOpen("Pre Notification Message", [&](ui::Screen& p) { p.press(c.preNoteButton); });
      if (*c.answer) drv.answer(c.answer);
      if (*c.told) drv.answer(1);
      s.press("?EFT");
      if (c.handCheckAfter < 0) {
        EXPECT_TRUE(pending(a).empty());
      } else {
        ASSERT_EQ(pending(a).size(), 1u);
        EXPECT_EQ(pending(a)[0].HandCheck, c.handCheckAfter);
      }
      if (*c.told) {
        bool shown = false;
        for (const auto& m : drv.shown()) shown |= m.rfind(std::string("message|") + c.told + "|", 0) == 0;
        EXPECT_TRUE(shown);
      }
      if (c.before == ByHandCheck) drv.answer(1);   // "HandCheck Reminder"
      s.close();
    });
    APPaySelect();
    const auto deps = all<PRDDepRecord>("PRDDep");
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(!deps[0].Amount.isZero(), c.preNoteSentAfter);
    pay::deselectInvoice(a);
  }
}

// "&Select" on an invoice on which only retention is open asks before it selects the retention.
// One whose open amount is selected in full already is selected anew, its retention not asked about.
TEST_F(Actions, SelectAsksBeforePayingOpenRetention) {
  const uint32_t retention = posted({.approved = 100000, .retention = 10000, .paid = 90000, .type = "G"}, {{100000}});
  const uint32_t open = posted({.approved = 100000, .retention = 10000, .type = "G"}, {{100000}});
  auto asked = [&] {
    for (const auto& m : drv.shown())
      if (m.rfind("message|Select Retention for Payment?|", 0) == 0) return true;
    return false;
  };
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, open));
    s.press("?Select");
    s.press("?Select");
    EXPECT_FALSE(asked());
    ASSERT_EQ(pending(open).size(), 1u);
    EXPECT_EQ(raw(pending(open)[0].AmountPaid.value()), 90000);
    EXPECT_EQ(raw(stored(open).RetentionToBePosted.value()), 0);
    ASSERT_GT(rowOf(s, retention), 0);
    s.select("?List", rowOf(s, retention));
    drv.answer("&No");   // "Select Retention for Payment?"
    s.press("?Select");
    EXPECT_TRUE(pending(retention).empty());
    drv.answer("&Yes");
    s.press("?Select");
    ASSERT_EQ(pending(retention).size(), 1u);
    EXPECT_EQ(raw(pending(retention)[0].RetentionPaid.value()), 10000);
    EXPECT_EQ(raw(stored(retention).PendingPayments.value()), 0);
    s.close();
  });
  APPaySelect();
  EXPECT_TRUE(asked());
}

}  // namespace
}  // namespace payments_test
