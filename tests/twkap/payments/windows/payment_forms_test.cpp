// The forms of one invoice's payment ("Selecting an Invoice for Payment", its pending payment and
// line share forms, the co-payee dialog) and the limits form, driven as a user drives them.
#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <set>
#include "fixture.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/settings.h"
#include "suite/kits.h"
#include "suite/textcase.h"
#include "twkap/frame/module.h"
#include "twkap/frame/window_furniture.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/globals.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"
#include "offscreen.h"

namespace payments_test {
namespace {

class Forms : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    pay::PayMOD() = {};
    iniPath_ = IniPath.str();
    suite::HelpObject::SetOpener([this](const std::string& url) { return help.push_back(url), true; });
    suite::HelpObject::SetNotice([this](const std::string& text, const std::string&) { help.push_back(text); });
  }
  void TearDown() override {
    suite::HelpObject::SetOpener({});
    suite::HelpObject::SetNotice({});
    Module().autoEntry.SetStatus(false);
    IniPath = iniPath_;  // a test that points the settings at a folder of its own leaves no trace
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  std::string iniPath_;
  static std::string trim(std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // How many messages were shown with this title (and, when given, holding this text).
  int shownCount(const std::string& title, const std::string& text = {}) const {
    int n = 0;
    for (const auto& s : drv.shown())
      if (s.find("|" + title + "|") != std::string::npos && s.find(text) != std::string::npos) ++n;
    return n;
  }
  bool helpNamed(const std::string& topic) const {
    for (const auto& h : help)
      if (h.find(topic) != std::string::npos) return true;
    return false;
  }
  // A pending payment of the whole amount on a one-line invoice, as `fill` makes it.
  void savePayment(uint32_t invoice, long long amount, const std::function<void(APInvPmtRecord&)>& fill) {
    auto lines = pay::paymentLines(invoice, 0);
    pay::spreadInFull(lines, amount, true);
    APInvPmtRecord p;
    p.InvoiceID = invoice;
    p.AmountPaid = centsAmount(amount);
    fill(p);
    ASSERT_TRUE(pay::savePendingPayment(p, lines, nullptr));
  }
  // "Selecting an Invoice for Payment" (or "View Record") on the stored invoice.
  void selectItems(uint32_t invoice, int request, const std::function<void(ui::Screen&)>& drive) {
    API = stored(invoice);
    ui::GlobalRequest = request;
    drv.onOpen(request == ui::ViewRecord ? "View Record" : "Selecting an Invoice for Payment", drive);
    UpdateAPPaySelect();
  }
  ui::Driver drv;
  std::vector<std::string> help;
};

TEST_F(Forms, InsertAndDeleteRequestsAreRefusedWithTheErrorHandlersMessages) {
  const uint32_t a = posted({}, {{6000}});
  struct Case {
    int request;
    void (*procedure)();
    const char* text;
  };
  const Case cases[] = {
      {ui::InsertRecord, UpdateAPPaySelect, "inserts are not allowed"},
      {ui::DeleteRecord, UpdateAPPaySelect, "deletions are not allowed"},
      {ui::InsertRecord, UpdatePaymentDistribution, "inserts are not allowed"},
      {ui::DeleteRecord, UpdatePaymentDistribution, "deletions are not allowed"},
  };
  for (const Case& c : cases) {
    API = stored(a);
    shown.clear();
    ui::GlobalRequest = c.request;
    c.procedure();   // no window opens
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
    ASSERT_EQ(shown.size(), 1u) << c.text;
    EXPECT_EQ(shown[0].title, "Invalid Request");
    EXPECT_NE(shown[0].text.find(c.text), std::string::npos) << shown[0].text;
  }
  EXPECT_TRUE(pending(a).empty());
}

TEST_F(Forms, SelectItemsShowsTheInvoiceAndAddsPaymentsByButtonAndKeys) {
  const uint32_t a = posted({.discount = 300, .discountExpires = kToday - 5, .retention = 2000, .paid = 1000}, {{6000}, {4000}});
  pay::PayMOD().kind = pay::Card;
  help.clear();
  HelpName = "twk";
  selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
    // approved 100.00 less 10.00 paid, whatever the retention
    EXPECT_EQ(f.text("?AmountRemaining").substr(0, 17), "Amount Remaining:");
    EXPECT_EQ(trim(f.text("?AmountRemaining").substr(17)), "90.00");
    EXPECT_EQ(f.text("?RemitGroup"), "Remit To:");
    EXPECT_EQ(f.text("?LOC:RemitName"), "Same");
    EXPECT_EQ(f.text("?Insert"), "&Add");
    EXPECT_EQ(f.control("?API:Discount").fontColor(), 0xFF0000) << "blue: expired five days ago";
    f.key("?API:HoldPayment", ui::F1Key);
    EXPECT_TRUE(helpNamed("ap_partial_payments_and_more_options_button_screen"));
    // the Insert key, Alt+I and "&Add" each open a new pending payment
    int opened = 0;
    auto add = [&](ui::Screen& p) {
      ++opened;
      p.check("?PayInFull", false);
      p.type("?APIP:AmountPaid", "10.00");
      p.press("?Distribute");
      p.press("?OK");
    };
    drv.onOpen("Update Pending Payments", add);
    f.key("", ui::InsertKey);
    drv.onOpen("Update Pending Payments", add);
    f.key("", ui::AltKey | ui::letterKey('I'));
    drv.onOpen("Update Pending Payments", add);
    f.press("?Insert");
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(f.rows("?PendingList").size(), 3u);
    EXPECT_EQ(trim(f.text("?API:PendingPayments")).substr(0, 11), "To be Paid:");
    f.press("?OK");
  });
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(pay::PayMOD().kind, pay::CheckRun) << "no pending hand check: the next selection goes to the check run";
  EXPECT_EQ(pending(a).size(), 3u);
  EXPECT_EQ(raw(stored(a).PendingPayments.value()), 3000);
  EXPECT_EQ(stored(a).PartialPayment, 3);
}

// "Add" on an invoice already selected in full: the payment of nothing it would save (a check of
// 0.00) is refused with its reason, and the form stays for the user to cancel.
TEST_F(Forms, AddingAPaymentOfNothingToAnInvoiceSelectedInFullIsRefused) {
  const uint32_t a = posted({}, {{6000}});
  script.answers = {1};
  ASSERT_TRUE(pay::selectInvoice(script, a, {}).done);
  ASSERT_EQ(pending(a).size(), 1u);
  selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
    drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
      EXPECT_EQ(trim(p.text("?APIP:AmountPaid")), "0.00") << "nothing is left to pay";
      drv.answer(1);
      p.press("?OK");
      EXPECT_EQ(shownCount("Update Pending Payments",
                           "This payment pays nothing: the amount to be paid, the discount and the retention are all 0.00.|"
                           "The invoice is selected for payment in full already."),
                1)
          << ::testing::PrintToString(drv.shown());
      EXPECT_EQ(p.title(), "Update Pending Payments") << "the form stays";
      p.press("?Cancel");
    });
    f.press("?Insert");
    EXPECT_EQ(f.rows("?PendingList").size(), 1u);
    f.press("?Cancel");
  });
  EXPECT_EQ(pending(a).size(), 1u) << "no payment of 0.00 saved";
  EXPECT_EQ(raw(stored(a).PendingPayments.value()), 6000);
}

// Pending payments that pay more than remains keep the form open whichever way its user leaves it
// (Cancel, Escape, the close box), with the text Cancel has for it; nothing is written.
TEST_F(Forms, LeavingWithPendingPaymentsAboveWhatRemainsIsRefused) {
  const uint32_t a = posted({}, {{100000}});
  // a pending payment that pays more than is open, written by hand: every routine that saves a
  // pending payment refuses one
  APInvPmtRecord over;
  over.RecordID = 900;
  over.InvoiceID = a;
  over.AmountPaid = centsAmount(100001);
  put("APInvPmt", over);
  const APInvRecord before = stored(a);
  selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Cancel", [&] { f.press("?Cancel"); }}, {"Escape", [&] { f.key("", ui::EscKey); }}, {"the close box", [&] { f.close(); }}};
    for (const auto& [way, leave] : ways) {
      drv.answer(1);
      leave();
      EXPECT_TRUE(f.manager().isOpen() && !f.manager().closing()) << way;
    }
    EXPECT_EQ(shownCount("Pending Payment Total Too High!",
                         "Your pending payments are higher than the remaining invoice amount, please reduce the amount of your pending payments."),
              3);
    f.manager().close(ui::RequestCancelled);
  });
  EXPECT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(raw(stored(a).PendingPayments.value()), raw(before.PendingPayments.value())) << "nothing written";
}

TEST_F(Forms, TheDiscountIsColouredByItsExpiry) {
  struct Case {
    int32_t expires;
    int32_t colour;   // packed with red in the low byte
  };
  const Case cases[] = {{kToday, 0x008000}, {kToday - 10, 0xFF0000}, {kToday - 11, 0x0000FF}};
  for (const Case& c : cases) {
    const uint32_t a = posted({.discount = 100, .discountExpires = c.expires}, {{5000}});
    selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
      EXPECT_EQ(f.control("?API:Discount").fontColor(), c.colour) << c.expires - kToday;
      f.press("?Cancel");
    });
  }
}

TEST_F(Forms, TheHoldReasonKeepsItsCaseAndIsOfferedAgain) {
  const uint32_t a = posted({}, {{5000}});
  Module().autoEntry.InitGlobals();
  Module().autoEntry.SetStatus(true);
  const std::string storedCase = suite::GETCASE("000API:HoldReason");
  selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
    f.check("?API:HoldPayment", true);
    drv.answerMenu(3);   // ALL CAPS
    f.key("?API:HoldReason", ui::CtrlKey | ui::MouseLeft);
    EXPECT_TRUE(f.control("?API:HoldReason").isUpper());
    f.type("?API:HoldReason", "lien waiver");
    f.press("?OK");
  });
  EXPECT_EQ(suite::GETCASE("000API:HoldReason"), "UPR");
  EXPECT_EQ(stored(a).HoldReason.str(), "LIEN WAIVER");
  selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
    EXPECT_TRUE(f.control("?API:HoldReason").isUpper()) << "the stored case applies at opening";
    EXPECT_EQ(f.control("?API:HoldReason").suggestions(), std::vector<std::string>{"LIEN WAIVER"});
    f.press("?Cancel");
  });
  rt::settings().Update("TextCase", "API:HoldReason", storedCase);
}

// The invoice's options in Selecting an Invoice for Payment: the hold (with its reason) and the line
// detail on the check stub, each saved to its own field, and kept as they stand by an OK that
// changes nothing; a payment's separate check taken only when its form is saved; a co-payee
// unticked on the payment's form leaves the check to the vendor alone.
TEST_F(Forms, EachOptionOfTheInvoiceAndItsPaymentIsSavedToItsOwnField) {
  const uint32_t a = posted({}, {{5000}});
  const struct {
    bool hold, stub;
  } steps[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.hold ? "held" : "not held") + (s.stub ? ", stub detail" : ", no stub detail"));
    selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) {
      f.check("?API:HoldPayment", s.hold);
      if (s.hold) f.type("?API:HoldReason", "lien waiver");
      f.check("?API:LineItemCheckStub", s.stub);
      f.press("?OK");
    });
    EXPECT_EQ(stored(a).HoldPayment, s.hold ? 1 : 0);
    EXPECT_EQ(stored(a).LineItemCheckStub, s.stub ? 1 : 0);
  }
  selectItems(a, ui::ChangeRecord, [&](ui::Screen& f) { f.press("?OK"); });
  EXPECT_EQ(stored(a).HoldPayment, 1);
  EXPECT_EQ(stored(a).LineItemCheckStub, 1);
  EXPECT_EQ(stored(a).OneCheck, 0);

  const uint32_t b = posted({}, {{5000}});
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "the payment saved" : "the payment cancelled");
    selectItems(b, ui::ChangeRecord, [&](ui::Screen& f) {
      drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        p.check("?API:OneCheck", true);
        p.press(save ? "?OK" : "?Cancel");
      });
      f.press("?Insert");
      f.press("?OK");
    });
    EXPECT_EQ(stored(b).OneCheck, save ? 1 : 0);
    EXPECT_EQ(pending(b).size(), save ? 1u : 0u);
  }

  const uint32_t c = posted({}, {{5000}});
  savePayment(c, 5000, [](APInvPmtRecord& p) { p.CoPayee = 2; });
  selectItems(c, ui::ChangeRecord, [&](ui::Screen& f) {
    drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
      EXPECT_EQ(p.control("?CoPayeeFlag").value(), "1");
      p.check("?CoPayeeFlag", false);
      p.press("?OK");
    });
    f.select("?PendingList", 1);
    f.press("?Change");
    f.press("?OK");
  });
  ASSERT_EQ(pending(c).size(), 1u);
  EXPECT_EQ(pending(c)[0].CoPayee, 0u);
  EXPECT_EQ(stored(c).PendingCoPayee, 0u);
}

TEST_F(Forms, AHandCheckPendingMakesTheNextSelectionAHandCheckAndViewChangesNothing) {
  const uint32_t a = posted({}, {{5000}});
  savePayment(a, 5000, [](APInvPmtRecord& p) {
    p.HandCheck = 1;
    p.CheckNo = "771";
    p.PaidDate = kToday;
    p.CheckingAccount = "1000";
  });
  selectItems(a, ui::ViewRecord, [&](ui::Screen& f) {
    for (const char* eq : {"?Insert", "?Change", "?Delete", "?ChangeRemit", "?API:HoldPayment"}) EXPECT_TRUE(f.disabled(eq)) << eq;
    f.key("", ui::InsertKey);   // nothing opens
    f.doubleClick("?PendingList", 1);
    f.press("?OK");
  });
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(pay::PayMOD().kind, pay::HandCheck);
  EXPECT_EQ(pending(a).size(), 1u);
}

// A payment in full opens spread over every line that owes something or less than nothing: a credit
// line after a positive one takes its own amount, so the lines keep nothing unpaid.
TEST_F(Forms, APaymentInFullOpensWithTheCreditLineTakingItsPart) {
  const uint32_t a = posted({}, {{100000}, {-10000}});
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    EXPECT_TRUE(p.disabled("?APIP:AmountPaid")) << "paid in full";
    EXPECT_EQ(p.cell("?LineList", 1, 4), "1,000.00");
    EXPECT_EQ(p.cell("?LineList", 2, 4), "-100.00");
    p.press("?OK");
  });
  UpdateAPInvPmt();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  std::vector<long long> shares;
  for (const auto& d : all<APDetPmtRecord>("APDetPmt")) shares.push_back(raw(d.AmountPaid.value()));
  EXPECT_EQ(shares, (std::vector<long long>{100000, -10000}));
  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;
  for (const auto& d : all<APDetailRecord>("APDetail"))
    if (d.InvoiceID == a) {
      EXPECT_EQ(cents(d.TotalAmount), cents(d.Payments)) << "every line paid what it owed";
    }
  booksAgree("the check run");
}

// The line list shows its amounts whole, the largest a line holds included, and all four columns
// side by side in the list without scrolling.
TEST_F(Forms, PendingPaymentLineListShowsItsAmountsWhole) {
  const uint32_t a = posted({}, {{987654321, "", 0}, {12345, "", 0}});
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    ui::Browse& b = p.browse("?LineList");
    ASSERT_EQ(b.columns().size(), 4u);
    int total = 0;
    for (int c = 1; c <= 4; ++c) {
      SCOPED_TRACE(b.columns()[size_t(c - 1)].header);
      EXPECT_GE(b.columnWidth(c), b.textWidth(b.columns()[size_t(c - 1)].header) + 2 * b.headerPadding());
      for (int r = 1; r <= 2; ++r)
        EXPECT_GE(b.columnWidth(c), b.textWidth(p.cell("?LineList", r, c)) + 2 * b.cellPadding()) << "as drawn: " << p.cell("?LineList", r, c);
      total += b.columnWidth(c);
    }
    EXPECT_EQ(p.cell("?LineList", 1, 2), "9,876,543.21");
    // measured in pixels: the widths in dialog units are rounded each on its own
    EXPECT_TRUE(b.columnsFit()) << "the columns fit inside the list's frame (" << total << " of " << b.list().pos().w << ")";
    p.press("?Cancel");
  });
  UpdateAPInvPmt();
}

TEST_F(Forms, PendingPaymentDateAccountAndCoPayeeLookupsByButtonAndF2) {
  const uint32_t a = posted({}, {{6000}, {4000}});
  GLMasterRecord g;
  g.Account = "1010-100";
  g.Description = "Payroll checking";
  put("GLMaster", g);
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    p.choose("?APIP:HandCheck", 2);   // "Paid by Handwritten Check"
    p.type("?APIP:CheckNo", "5120");
    drv.answerDate(kToday - 3);
    p.press("?CallCalendar");
    EXPECT_EQ(trim(p.text("?APIP:PaidDate")), trim(rt::format(kToday - 3, "@d2b")));
    drv.answerDate(kToday - 4);
    p.key("?APIP:PaidDate", ui::F2Key);   // F2 presses the calendar button
    EXPECT_EQ(trim(p.text("?APIP:PaidDate")), trim(rt::format(kToday - 4, "@d2b")));
    p.type("?APIP:CheckingAccount", "1010100");   // written as the chart writes it
    EXPECT_EQ(p.text("?APIP:CheckingAccount"), "1010-100");
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) { l.close(); });
    p.key("?APIP:CheckingAccount", ui::F2Key);
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
    p.check("?CoPayeeFlag", true);
    p.key("?APIP:CoPayee", ui::F2Key);
    p.press("?OK");
  });
  UpdateAPInvPmt();
  ASSERT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(pending(a)[0].PaidDate, kToday - 4);
  EXPECT_EQ(pending(a)[0].CheckingAccount.str(), "1010-100");
}

TEST_F(Forms, DistributingAsksAboutTheLinesOwnCoPayeesAndAZeroAmountClearsThem) {
  const uint32_t a = posted({}, {{6000}, {4000}});
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    p.check("?PayInFull", false);
    p.type("?APIP:AmountPaid", "50.00");
    p.press("?Distribute");   // 30.00 and 20.00, no co-payee anywhere: no question
    EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "30.00");
    p.select("?LineList", 2);
    drv.onOpen("Distributing Payment Detail", [&](ui::Screen& d) {
      d.type("?APD:CoPayee", "2");
      d.press("?OK");
    });
    p.press("?PayItem");
    drv.answer(2);   // "&Keep"
    p.press("?Distribute");
    EXPECT_EQ(trim(p.cell("?LineList", 2, 4)), "20.00");
    p.type("?APIP:AmountPaid", "0.00");
    p.press("?Distribute");   // nothing to pay: shares cleared
    EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "0.00");
    EXPECT_EQ(trim(p.cell("?LineList", 2, 4)), "0.00");
    p.type("?APIP:AmountPaid", "50.00");
    p.press("?Distribute");   // the line's co-payee went with its share: no question now
    p.select("?LineList", 1);
    drv.onOpen("Distributing Payment Detail", [&](ui::Screen& d) {
      d.type("?APD:PendingPayments", "10.50");
      d.press("?OK");
    });
    p.press("?PayItem");
    drv.answer(1);
    p.press("?OK");   // 50 to pay, 30.50 on the lines
    p.press("?Cancel");
  });
  UpdateAPInvPmt();
  EXPECT_EQ(shownCount("Override Co-Payees?"), 1);
  EXPECT_EQ(shownCount("Partial Payment Not Fully Reconciled!",
                       "Amount Selected for Payment: $50|    Amount Reconciled to Line Items: $30.5|"),
            1);
  EXPECT_TRUE(pending(a).empty());
}

// The lines of one invoice are listed in their own order, by their ids as numbers: line 3 before
// line 13 (compared as text, "13" came before "3").
TEST_F(Forms, TheLinesOfAnInvoiceAreListedInTheirNumericOrder) {
  std::vector<Line> lines;
  for (int k = 1; k <= 13; ++k) lines.push_back({k * 100LL});
  const uint32_t a = posted({}, lines);
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    for (int row = 1; row <= 13; ++row) {
      std::string total = trim(p.cell("?LineList", row, 2));
      total.erase(std::remove(total.begin(), total.end(), ','), total.end());
      EXPECT_EQ(total, std::to_string(row) + ".00") << row;   // line k is k dollars
    }
    p.press("?Cancel");
  });
  UpdateAPInvPmt();
}

// A payment in full, as the form opens it or with "Pay In Full" unticked and ticked again, leaves
// its lines adding up to it: the lines the ticked spread passes over hold nothing, and a discount
// is held off the lines in proportion.
TEST_F(Forms, APaymentInFullLeavesItsLinesAddingUpToIt) {
  struct Case {
    const char* what;
    Wanted inv;
    std::vector<Line> lines;
    bool tickedAgain;
    std::vector<long long> shares;
  };
  const std::vector<Case> cases = {
      {"an invoice with a credit line, ticked again", {}, {{10000}, {-2000}}, true, {8000, 0}},
      {"a credit with a line owing, ticked again", {}, {{3000}, {-8000}}, true, {0, -5000}},
      {"an invoice with a discount, as it opens", {.discount = 300, .discountExpires = kToday + 10}, {{6000}, {4000}}, false, {5820, 3880}},
  };
  for (const Case& c : cases) {
    const uint32_t a = posted(c.inv, c.lines);
    API = stored(a);
    APIP.clear();
    APIP.InvoiceID = a;
    ui::GlobalRequest = ui::InsertRecord;
    const int refusedBefore = shownCount("Update Pending Payments", "not fully reconciled");
    drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
      if (c.tickedAgain) {
        p.check("?PayInFull", false);
        p.check("?PayInFull", true);
      }
      p.press("?OK");
      if (shownCount("Update Pending Payments", "not fully reconciled") > refusedBefore) {
        p.press("?Cancel");
      }
    });
    UpdateAPInvPmt();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << c.what << ": " << ::testing::PrintToString(drv.shown());
    const auto saved = pending(a);
    ASSERT_EQ(saved.size(), 1u) << c.what;
    std::vector<long long> shares;
    for (const auto& l : pay::paymentLines(a, saved[0].RecordID)) shares.push_back(l.share);
    EXPECT_EQ(shares, c.shares) << c.what;
    EXPECT_EQ(cents(saved[0].AmountPaid), c.shares[0] + c.shares[1]) << c.what << ": the lines add up to the payment";
  }
}

// An amount that no single line matches is spread over every line as "Distribute" spreads it,
// with the question about the lines' own co-payees; an amount one line matches goes to that line.
TEST_F(Forms, AnAmountNoLineMatchesAsksAboutTheLinesOwnCoPayees) {
  const uint32_t a = posted({}, {{6000}, {4000}});
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    p.check("?PayInFull", false);
    p.type("?APIP:AmountPaid", "50.00");
    p.press("?Distribute");
    p.select("?LineList", 2);
    drv.onOpen("Distributing Payment Detail", [&](ui::Screen& d) {
      d.type("?APD:CoPayee", "2");
      d.press("?OK");
    });
    p.press("?PayItem");
    p.type("?APIP:AmountPaid", "60.00");   // the first line's own amount: no question
    EXPECT_EQ(shownCount("Override Co-Payees?"), 0);
    EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "60.00");
    EXPECT_EQ(trim(p.cell("?LineList", 2, 4)), "0.00");
    drv.answer(2);   // "&Keep"
    p.type("?APIP:AmountPaid", "80.00");   // no line's own amount: 48.00 and 32.00
    EXPECT_EQ(shownCount("Override Co-Payees?"), 1);
    EXPECT_EQ(trim(p.cell("?LineList", 1, 4)), "48.00");
    EXPECT_EQ(trim(p.cell("?LineList", 2, 4)), "32.00");
    p.press("?Cancel");
  });
  UpdateAPInvPmt();
  EXPECT_TRUE(pending(a).empty());
}

TEST_F(Forms, LimitsTakeDatesFromTheCalendarJobsByPartOfTheirNamesAndOneVendorRanges) {
  for (auto [id, name] : {std::pair{"100", "Harbor Bridge"}, {"200", "Mill Street Lofts"}, {"300", "Millbrook School"}}) {
    JCHeaderRecord j;
    j.JobID = id;
    j.JobName = name;
    put("JCHeader", j);
  }
  ui::GlobalRequest = 0;
  ReportFilter = "the caller's filter";
  drv.onOpen("Payment Selection Limits", [&](ui::Screen& l) {
    l.choose("?APL:SelectedVendors", 3);   // List
    drv.onOpen("Edit Vendor List", [&](ui::Screen& e) { e.press("?Close"); });
    l.press("?EditVendorList");
    EXPECT_EQ(ReportFilter.str(), "the caller's filter");
    EXPECT_EQ(JobField.str(), "APLimits");
    l.choose("?APL:SelectedVendors", 2);   // Range
    l.type("?APL:VendorFrom", "2");
    l.post(ui::Event::Selected, "?APL:VendorTo");   // entering an empty "To" takes the "From"
    EXPECT_EQ(trim(l.text("?APL:VendorTo")), "2");
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& v) { v.close(); });
    l.key("?APL:VendorFrom", ui::F2Key);
    drv.answerDate(kToday - 30);
    l.press("?CalendarDateFrom");
    drv.answerDate(kToday + 7);
    l.key("?APL:RefTo", ui::F2Key);   // F2 in a date presses its calendar button
    l.choose("?APL:SelectedJobs", 2);   // Range
    l.type("?APL:JobFrom", "harbor");   // one job holds it: taken without a question
    EXPECT_EQ(trim(l.text("?APL:JobFrom")), "100");
    drv.answerMenu(2);   // two jobs hold "mill": the second is chosen
    l.type("?APL:JobTo", "MILL");
    EXPECT_EQ(trim(l.text("?APL:JobTo")), "300");
    // each option of the form to its own field
    l.check("?APL:Overpayments", true);   // EFT vendors only
    l.check("?APL:DuplicateNumber", true);   // with available discount
    l.check("?APL:RetentionInAging", false);   // where retention is all that remains
    l.choose("?APL:JobNonJob", 2);   // Non-Job Invoices Only
    l.choose("?APL:InvoiceType", 2);   // Subcontract Only
    l.press("?OK");
  });
  UpdateAPPaymentLimits();
  const auto limits = twkap::payments::readPayLimits();
  EXPECT_EQ(limits.rec.VendorFrom, 2u);
  EXPECT_EQ(limits.rec.VendorTo, 2u);
  EXPECT_EQ(limits.rec.DateFrom, kToday - 30);
  EXPECT_EQ((long long)limits.rec.RefTo.value().scaledTo(0), kToday + 7);
  EXPECT_TRUE(limits.rec.RefFrom.isZero()) << "the discount dates' From, left empty, took another date";
  EXPECT_EQ(limits.rec.JobFrom.str(), "100");
  EXPECT_EQ(limits.rec.JobTo.str(), "300");
  EXPECT_EQ(limits.rec.Overpayments, 1);
  EXPECT_EQ(limits.rec.DuplicateNumber, 1);
  EXPECT_EQ(limits.rec.RetentionInAging, 0);
  EXPECT_EQ(limits.rec.JobNonJob.str(), "N");
  EXPECT_EQ(limits.rec.InvoiceType.str(), "S");
  // the history key gives an entry what the last save held
  drv.onOpen("Payment Selection Limits", [&](ui::Screen& l) {
    const std::string saved = l.text("?APL:DateFrom");
    l.type("?APL:DateFrom", "");
    l.key("?APL:DateFrom", ui::HistoryKey);
    EXPECT_EQ(l.text("?APL:DateFrom"), saved);
    l.press("?Cancel");
  });
  UpdateAPPaymentLimits();
}

// The two "Include only invoices" boxes each save to their own flag: ticked on, then off again in the
// next opening while the other is ticked on, the saved limits read back as the boxes were left.
TEST_F(Forms, TheDiscountAndRetentionBoxesEachSaveTheirOwnFlag) {
  struct Case {
    const char* what;
    bool discount, retention;
  };
  for (const Case& c : {Case{"retention ticked on, discount left off", false, true},
                        Case{"retention ticked off, discount ticked on", true, false},
                        Case{"both ticked on", true, true}, Case{"both ticked off", false, false}}) {
    SCOPED_TRACE(c.what);
    ui::GlobalRequest = 0;
    drv.onOpen("Payment Selection Limits", [&](ui::Screen& l) {
      l.check("?APL:DuplicateNumber", c.discount);   // with available discount
      l.check("?APL:RetentionInAging", c.retention);   // where retention is all that remains
      l.press("?OK");
    });
    UpdateAPPaymentLimits();
    const auto limits = twkap::payments::readPayLimits();
    EXPECT_EQ(limits.rec.DuplicateNumber, c.discount ? 1 : 0);
    EXPECT_EQ(limits.rec.RetentionInAging, c.retention ? 1 : 0);
  }
}

// A vendor or job of a range that is not on file opens its list; left without a pick, "OK" saves
// nothing and the window stays open; "Cancel" then leaves the limits as they were.
TEST_F(Forms, LimitsWithARangeEndNotOnFileAreNotSaved) {
  struct Case {
    const char *what, *choice, *entry, *typed, *list;
  };
  for (const Case& c : {Case{"a vendor", "?APL:SelectedVendors", "?APL:VendorFrom", "999", "Accounts Payable Vendors"},
                        Case{"a job", "?APL:SelectedJobs", "?APL:JobFrom", "ZZZ", "Select a Job"}}) {
    SCOPED_TRACE(c.what);
    ui::GlobalRequest = 0;
    drv.onOpen("Payment Selection Limits", [&](ui::Screen& l) {
      l.choose(c.choice, 2);   // Range
      drv.onOpen(c.list, [&](ui::Screen& v) { v.close(); });
      l.type(c.entry, c.typed);
      drv.onOpen(c.list, [&](ui::Screen& v) { v.close(); });
      l.press("?OK");
      ASSERT_TRUE(l.open()) << "OK closed the window over a range end not on file";
      l.press("?Cancel");
    });
    UpdateAPPaymentLimits();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
    const auto limits = twkap::payments::readPayLimits();
    EXPECT_FALSE(limits.active());
    EXPECT_EQ(limits.rec.VendorFrom, 0u);
    EXPECT_EQ(trim(limits.rec.JobFrom.str()), "");
  }
}

TEST_F(Forms, APendingPaymentWhoseCoPayeeIsGoneSaysSoAsItOpens) {
  const uint32_t a = posted({}, {{5000}});
  savePayment(a, 5000, [](APInvPmtRecord& p) { p.CoPayee = 99; });
  API = stored(a);
  APIP = pending(a)[0];
  ui::GlobalRequest = ui::ViewRecord;
  drv.answer(1);
  drv.onOpen("View Record", [&](ui::Screen& f) {
    EXPECT_EQ(trim(f.text("?PendingCoPayeeName")), "");
    f.press("?OK");
  });
  UpdateAPInvPmt();
  bool said = false;
  for (const auto& m : drv.shown()) said |= m.find(" Reading APVendor Record") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(Forms, TheRemitToBlockClosesUpItsBlankLines) {
  struct Case {
    const char *ad1, *ad2, *city, *state, *zip;
    std::vector<std::string> shown;   // the three address lines
  };
  const Case cases[] = {
      {"PO Box 1", "Suite 2", "Springfield", "IL", "62701", {"PO Box 1", "Suite 2", "Springfield, IL  62701"}},
      {"PO Box 1", "Suite 2", "", "", "62701", {"PO Box 1", "Suite 2", "62701"}},
      {"PO Box 1", "", "", "", "62701", {"PO Box 1", "62701", ""}},
      {"", "", "", "IL", "62701", {"IL  62701", "", ""}},
  };
  uint32_t id = 500;
  for (const Case& c : cases) {
    ARShipToRecord r;
    r.RecordID = ++id;
    r.Name = "Acme Remittance";
    r.Address1 = c.ad1;
    r.Address2 = c.ad2;
    r.City = c.city;
    r.State = c.state;
    r.Zip = c.zip;
    put("ARShipTo", r);
    const uint32_t a = posted({.remitTo = id}, {{5000}});
    ASSERT_EQ(stored(a).RemitTo, id);
    selectItems(a, ui::ViewRecord, [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?LOC:RemitName"), "Acme Remittance");
      EXPECT_EQ((std::vector<std::string>{f.text("?LOC:RemitAd1"), f.text("?LOC:RemitAd2"), f.text("?LOC:RemitAd3")}), c.shown);
      f.press("?OK");
    });
  }
}

TEST_F(Forms, AHandCheckNumberOpensAsAHandCheckWithItsAccountAndDateFilledIn) {
  const uint32_t a = posted({}, {{5000}});
  savePayment(a, 5000, [](APInvPmtRecord& p) {
    p.CheckNo = "881";   // kind, account and date left empty
  });
  {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> acc(b);
    acc.SetFile();
    ASSERT_EQ(acc.TryNext(), db::Level::Benign);
    b.DefaultCheckingAccount = "1010";
    ASSERT_EQ(acc.Update(), db::Level::Benign);
  }
  API = stored(a);
  // the payment placed as the list that opens the form places it
  ASSERT_TRUE(placeRecord(APIP, APInvPmtRecord::KeyRecordID, [&](auto& b) { b.RecordID = pending(a)[0].RecordID; }));
  ui::GlobalRequest = ui::ChangeRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& f) {
    EXPECT_FALSE(f.disabled("?APIP:CheckNo"));
    EXPECT_EQ(f.text("?APIP:CheckingAccount"), "1010");
    f.press("?OK");
    if (f.open()) f.press("?Cancel");
  });
  UpdateAPInvPmt();
  ASSERT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(pending(a)[0].HandCheck, 1);
  EXPECT_EQ(pending(a)[0].CheckingAccount.str(), "1010");
  EXPECT_EQ(pending(a)[0].PaidDate, kToday);
}

// What "Update Pending Payments" enables, shows and ticks as it opens, by the payment and its invoice.
TEST_F(Forms, APendingPaymentOpensWithItsControlsAsThePaymentStands) {
  struct Case {
    const char* what;
    Wanted inv;
    std::vector<Line> lines;
    long long saved;    // 0: a new payment; else a saved payment of this amount
    uint32_t coPayee;   // of the saved payment
    bool inFull, amountOn, linesOn, distributeOn, expiredShown, discountOn, retentionShown, coPayeeOn;
    // another pending payment of the invoice (of 10.00, -10.00 on a credit) taking this much of its
    // discount, saved before the form opens; the discount and amount the form proposes
    long long otherDiscount = 0;
    const char* discount = nullptr;
    const char* amount = nullptr;
  };
  const Case cases[] = {
      {"new, two lines", {}, {{6000}, {4000}}, 0, 0, true, false, false, false, false, true, false, false},
      {"part of one line", {}, {{5000}}, 2000, 0, false, true, true, false, false, true, false, false},
      {"part of two lines", {}, {{6000}, {4000}}, 5000, 0, false, true, true, true, false, true, false, false},
      {"subcontract", {.type = "S"}, {{5000}}, 0, 0, true, false, false, false, false, true, false, false},
      // an expired discount is not proposed
      {"discount expired", {.discount = 300, .discountExpires = kToday - 5}, {{5000}}, 0, 0, true, false, false, false, true, false,
       false, false, 0, "0.00", "50.00"},
      {"retention held", {.retention = 2000}, {{5000}}, 0, 0, true, false, false, false, false, true, true, false},
      {"with a co-payee", {}, {{5000}}, 5000, 2, true, false, false, false, false, true, false, true},
      {"new, beside a payment taking part of the discount", {.discount = 500, .discountExpires = kToday + 5}, {{10000}}, 0, 0, true, false,
       false, false, false, true, false, false, 200, "3.00", "85.00"},
      {"new on a credit, beside a payment taking part of its discount", {.discount = -500, .discountExpires = kToday + 5}, {{-10000}}, 0, 0,
       true, false, false, false, false, true, false, false, -200, "-3.00", "-85.00"},
      // a saved payment keeps the discount it took (none), whatever the invoice still offers
      {"part of one line, its invoice offering a discount", {.discount = 500, .discountExpires = kToday + 5}, {{10000}}, 2000, 0, false,
       true, true, false, false, true, false, false, 0, "0.00", "20.00"},
  };
  for (const Case& c : cases) {
    const uint32_t a = posted(c.inv, c.lines);
    if (c.otherDiscount) {
      const long long other = c.otherDiscount < 0 ? -1000 : 1000;
      auto lines = pay::paymentLines(a, 0);
      pay::spreadAmountChange(lines, other);
      APInvPmtRecord p;
      p.InvoiceID = a;
      p.AmountPaid = centsAmount(other);
      p.DiscountTaken = centsAmount(c.otherDiscount);
      std::string why;
      ASSERT_TRUE(pay::savePendingPayment(p, lines, &why)) << c.what << ": " << why;
    }
    if (c.saved) {
      auto lines = pay::paymentLines(a, 0);
      pay::spreadProportional(lines, c.saved);
      APInvPmtRecord p;
      p.InvoiceID = a;
      p.AmountPaid = centsAmount(c.saved);
      p.CoPayee = c.coPayee;
      ASSERT_TRUE(pay::savePendingPayment(p, lines, nullptr)) << c.what;
    }
    API = stored(a);
    APIP.clear();
    APIP.InvoiceID = a;
    if (c.saved) APIP = pending(a)[0];
    ui::GlobalRequest = c.saved ? ui::ChangeRecord : ui::InsertRecord;
    drv.onOpen("Update Pending Payments", [&](ui::Screen& f) {
      EXPECT_EQ(f.control("?PayInFull").value() == "1", c.inFull) << c.what;
      EXPECT_EQ(!f.disabled("?APIP:AmountPaid"), c.amountOn) << c.what;
      EXPECT_FALSE(f.hidden("?LineGroup")) << c.what << ": the line group is shown, greyed when it does not apply";
      EXPECT_EQ(!f.disabled("?LineList"), c.linesOn) << c.what;
      EXPECT_EQ(!f.disabled("?Distribute"), c.distributeOn) << c.what;
      EXPECT_EQ(!f.hidden("?TakeExpiredDiscount"), c.expiredShown) << c.what;
      if (c.expiredShown) {
        EXPECT_EQ(f.text("?TakeExpiredDiscount"), "Take Expired Discount (3.00)");
        EXPECT_EQ(f.control("?TakeExpiredDiscount").value(), "0") << "shown unticked";
      }
      EXPECT_EQ(!f.disabled("?APIP:DiscountTaken"), c.discountOn) << c.what;
      if (c.discount) {
        EXPECT_EQ(trim(f.text("?APIP:DiscountTaken")), c.discount) << c.what << ": the discount proposed";
        EXPECT_EQ(trim(f.text("?APIP:AmountPaid")), c.amount) << c.what << ": the amount proposed";
      }
      EXPECT_EQ(!f.hidden("?RetentionRow"), c.retentionShown) << c.what;
      EXPECT_EQ(!f.disabled("?APIP:CoPayee"), c.coPayeeOn) << c.what;
      EXPECT_EQ(f.control("?CoPayeeFlag").value() == "1", c.coPayeeOn) << c.what;
      EXPECT_TRUE(f.disabled("?APIP:CheckNo")) << c.what << ": no special payment type";
      EXPECT_FALSE(f.hidden("?SeparateNote")) << c.what;
      f.press("?Cancel");
    });
    UpdateAPInvPmt();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << c.what;
  }
}

// Ctrl+H on the payment type brings back the type of the payment saved last, as if it were chosen;
// in view it changes nothing.
TEST_F(Forms, TheHistoryKeyOnThePaymentTypeBringsBackTheLastSavedType) {
  const int historyKey = ui::CtrlKey | ui::letterKey('H');
  GLMasterRecord g;
  g.Account = "1010-100";
  g.Description = "Payroll checking";
  put("GLMaster", g);
  const uint32_t a = posted({}, {{5000}}), b = posted({}, {{4000}});
  API = stored(a);
  APIP.clear();
  APIP.InvoiceID = a;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    p.choose("?APIP:HandCheck", 2);   // "Paid by Handwritten Check"
    p.type("?APIP:CheckNo", "5120");
    p.type("?APIP:CheckingAccount", "1010-100");
    p.press("?OK");
  });
  UpdateAPInvPmt();
  ASSERT_EQ(pending(a).size(), 1u);
  ASSERT_EQ(pending(a)[0].HandCheck, 1);

  API = stored(b);
  APIP.clear();
  APIP.InvoiceID = b;
  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
    EXPECT_EQ(p.control("?APIP:HandCheck").choice(), 1);
    p.key("?APIP:HandCheck:1", historyKey);
    EXPECT_EQ(p.control("?APIP:HandCheck").choice(), 2) << "a handwritten check again";
    EXPECT_FALSE(p.disabled("?APIP:CheckNo"));
    EXPECT_FALSE(trim(p.text("?APIP:PaidDate")).empty()) << "the date of a hand check taken as it is chosen";
    p.key("?APIP:CheckNo", historyKey);
    EXPECT_EQ(trim(p.text("?APIP:CheckNo")), "5120");
    p.type("?APIP:CheckingAccount", "1010-100");
    p.press("?OK");
  });
  UpdateAPInvPmt();
  ASSERT_EQ(pending(b).size(), 1u);
  EXPECT_EQ(pending(b)[0].HandCheck, 1);
  EXPECT_EQ(pending(b)[0].CheckNo.str(), "5120");

  API = stored(b);
  APIP = pending(b)[0];
  APIP.CheckNo = "";
  APIP.HandCheck = 3;
  ui::GlobalRequest = ui::ViewRecord;
  drv.onOpen("View Record", [&](ui::Screen& p) {
    p.key("?APIP:HandCheck:3", historyKey);
    EXPECT_EQ(p.control("?APIP:HandCheck").choice(), 4) << "view changes nothing";
    p.press("?OK");
  });
  UpdateAPInvPmt();
}

// Called on its own, the pending payment form hands back the saved payment and the separate-check
// choice in the buffers; a cancelled one leaves the invoice's buffer as it was.
TEST_F(Forms, APendingPaymentSavedOnItsOwnComesBackInTheBuffers) {
  const uint32_t a = posted({}, {{5000}});
  for (const bool save : {false, true}) {
    API = stored(a);
    APIP.clear();
    APIP.InvoiceID = a;
    ui::GlobalRequest = ui::InsertRecord;
    drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
      p.check("?API:OneCheck", true);
      p.press(save ? "?OK" : "?Cancel");
    });
    UpdateAPInvPmt();
    EXPECT_EQ(API.OneCheck, save ? 1 : 0);
  }
  ASSERT_EQ(pending(a).size(), 1u);
  EXPECT_EQ(APIP.RecordID, pending(a)[0].RecordID);
  EXPECT_EQ(raw(APIP.AmountPaid.value()), 5000);
}

// "Assign Co-Payee" has no Enter-key navigation of its own, yet Enter typed in the co-payee moves on
// as Tab, as in every window: the co-payee is taken and the keys go on to the next control, past the
// lookup button beside the entry (Enter would press it and open the list unasked), to OK.
TEST_F(Forms, EnterMovesOnInTheCoPayeeDialogAsInEveryWindow) {
  CoPayee() = 0;
  SelectedVendorName().clear();
  APV.VendorID = 2;   // the vendor being paid; vendor 1 is its co-payee
  drv.onOpen("Assign Co-Payee", [&](ui::Screen& d) {
    EXPECT_FALSE(d.control("?CoPayee").alerted(ui::EnterKey));
    d.userType("?CoPayee", "1").userKeys("\n");
    EXPECT_EQ(trim(d.text("?SelectedVendorName")), "Vendor 1");
    EXPECT_TRUE(d.open()) << "Enter in the entry is no OK";
    EXPECT_EQ(d.manager().win.focused(), &d.control("?OK")) << "Enter went on past the lookup to OK";
    d.userKeys("\n");   // and Enter there presses OK
  });
  GetCoPayee();
  EXPECT_EQ(CoPayee(), 1u) << "OK took the co-payee; no vendor list was opened on the way";
}

// "Distributing Payment Detail": a line's co-payee not on file, its lookup closed without a choice,
// keeps OK from handing the line back; Cancel then leaves the line's share and co-payee as they were.
TEST_F(Forms, ALinesCoPayeeNotOnFileIsNotHandedBack) {
  CurrentLineShare() = {};
  CurrentLineShare().share = 2000;
  CurrentLineShare().distribution = "5000 Materials";
  ui::GlobalRequest = ui::ChangeRecord;
  drv.onOpen("Distributing Payment Detail", [&](ui::Screen& d) {
    drv.onNext([](ui::Screen& l) { l.close(); });   // the vendor lookup
    d.type("?APD:CoPayee", "77");
    drv.onNext([](ui::Screen& l) { l.close(); });
    d.press("?OK");
    ASSERT_TRUE(d.open()) << "OK took a co-payee that is not on file";
    d.press("?Cancel");
  });
  UpdatePaymentDistribution();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(CurrentLineShare().coPayee, 0u);
  EXPECT_EQ(CurrentLineShare().share, 2000);
}

// "Assign Co-Payee": the vendor being paid refused and answered No, an unknown id whose lookup is
// closed, and the frame's close box that ends the dialog without its test.
TEST_F(Forms, TheCoPayeeDialogRefusesThePrimaryVendorAndKeepsAnUnknownIdOpen) {
  CoPayee() = 0;
  SelectedVendorName().clear();
  APV.VendorID = 1;
  drv.onOpen("Assign Co-Payee", [&](ui::Screen& d) {
    drv.onOpen("Select a Vendor", [&](ui::Screen& l) { l.close(); });
    d.type("?CoPayee", "77");   // not on file: the lookup opens, closed without a choice
    EXPECT_TRUE(d.open());
    EXPECT_EQ(trim(d.text("?CoPayee")), "77");
    drv.onOpen("Select a Vendor", [&](ui::Screen& l) { l.close(); });
    d.press("?OK");   // OK with it opens the lookup again, and closed again the dialog stays
    ASSERT_TRUE(d.open()) << "OK took a co-payee that is not on file";
    EXPECT_EQ(d.manager().win.focused(), &d.control("?CoPayee"));
    // a vendor chosen in the lookup, after an unknown id and from the lookup button, is the co-payee
    auto choose = [&](const char* name) {
      drv.onOpen("Select a Vendor", [&, name](ui::Screen& l) {
        const auto rows = l.rows("?Browse:1");
        for (std::size_t r = 0; r < rows.size(); ++r)
          if (trim(rows[r][1]) == name) l.select("?Browse:1", int(r) + 1);
        l.press("?Select:2");
      });
    };
    choose("Vendor 2");
    d.type("?CoPayee", "78");
    EXPECT_EQ(trim(d.text("?CoPayee")), "2");
    EXPECT_EQ(trim(d.text("?SelectedVendorName")), "Vendor 2");
    choose("Vendor 1");
    d.press("?CallLookup");
    EXPECT_EQ(trim(d.text("?CoPayee")), "1");
    EXPECT_EQ(trim(d.text("?SelectedVendorName")), "Vendor 1");
    d.type("?CoPayee", "1");
    EXPECT_EQ(trim(d.text("?SelectedVendorName")), "Vendor 1");
    drv.answer(2);   // "Invalid Co-Payee": No
    d.press("?OK");
  });
  GetCoPayee();
  EXPECT_EQ(shownCount("Invalid Co-Payee"), 1);
  EXPECT_EQ(CoPayee(), 0u);
  EXPECT_EQ(SelectedVendorName(), "Vendor 1");

  drv.onOpen("Assign Co-Payee", [&](ui::Screen& d) {
    d.type("?CoPayee", "1");
    d.close();   // no question
  });
  GetCoPayee();
  EXPECT_EQ(shownCount("Invalid Co-Payee"), 1);
  EXPECT_EQ(CoPayee(), 1u);
}

// The pending list names each payment's co-payee in the 35 characters its name column holds.
TEST_F(Forms, ThePendingListNamesTheCoPayee) {
  vendor(2, [](APVendorRecord& v) { v.VendorName = "Northern Consolidated Steel Erectors of the Valley"; });
  const uint32_t a = posted({}, {{5000}});
  savePayment(a, 5000, [](APInvPmtRecord& p) { p.CoPayee = 2; });
  selectItems(a, ui::ViewRecord, [&](ui::Screen& f) {
    EXPECT_EQ(trim(f.cell("?PendingList", 1, 4)), "2");
    EXPECT_EQ(trim(f.cell("?PendingList", 1, 5)), "Northern Consolidated Steel Erector");
    f.press("?OK");
  });
}

// Each form opens no larger than a 1366x768 screen.
TEST_F(Forms, TheFormsFitALaptopScreen) {
  constexpr int kScreenW = 1366, kScreenH = 768, kTitleBar = 30;
  const uint32_t a = posted({.discount = 300, .discountExpires = kToday - 5, .retention = 2000}, {{6000}, {4000}});
  const std::vector<std::pair<const char*, std::function<void()>>> forms = {
      {"UpdateAPPaySelect", [&] { API = stored(a); ui::GlobalRequest = ui::ChangeRecord; UpdateAPPaySelect(); }},
      {"UpdateAPInvPmt", [&] { API = stored(a); APIP.clear(); APIP.InvoiceID = a; ui::GlobalRequest = ui::InsertRecord; UpdateAPInvPmt(); }},
      {"UpdatePaymentDistribution", [&] { ui::GlobalRequest = ui::ChangeRecord; UpdatePaymentDistribution(); }},
      {"GetCoPayee", [&] { GetCoPayee(); }},
      {"UpdateAPPaymentLimits", [&] { ui::GlobalRequest = 0; UpdateAPPaymentLimits(); }},
  };
  for (const auto& [name, open] : forms) {
    bool seen = false;
    drv.onNext([&](ui::Screen& s) {
      seen = true;
      ui::Window& w = s.manager().win;
      EXPECT_LE(w.duX(w.size().w), kScreenW) << name;
      EXPECT_LE(w.duY(w.size().h), kScreenH) << name;
      // with its title bar, every row shown (the pending payment form with the retention row)
      EXPECT_LE(w.duY(w.size().h) + kTitleBar, kScreenH) << name;
      s.close();
    });
    open();
    EXPECT_TRUE(seen) << name;
  }
}

// Payment selection's search entry remembers the searches made; typing one again drops them down.
// Return, Enter, Escape and a click in that drop-down each leave the window working: the search is
// made (or not, after Escape) and the list goes on. Return there used to end the program.
TEST_F(Forms, ReturnEnterEscapeAndAClickInTheDropDownOfPastSearches) {
  const uint32_t first = posted({.vendor = 1}, {{5000}});
  const uint32_t second = posted({.vendor = 2}, {{7000}});
  const std::string firstNo = "P-" + std::to_string(first), secondNo = "P-" + std::to_string(second);
  Module().autoEntry.InitGlobals();
  Module().autoEntry.SetStatus(true);
  // Both searched for before, the second most recently.
  Module().autoEntry.Store()->remember("APPaySelect", "?StringSearchField", firstNo);
  Module().autoEntry.Store()->remember("APPaySelect", "?StringSearchField", secondNo);
  struct Case {
    const char* name;
    int key;      // pressed in the drop-down; 0: a click on its first value, then Tab
    bool keypad;  // the keypad's Enter
    int searched;  // the invoice found and highlighted: 1 the first, 2 the second; 0: no search made
  };
  const Case cases[] = {
      {"Return", ui::EnterKey, false, 2},
      {"Enter", ui::EnterKey, true, 2},
      {"Escape", ui::EscKey, false, 0},
      {"a click", 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      s.choose("?SearchType", "Invoice Number");
      const int before = s.browse("?List").selected();
      s.typeIn("?StringSearchField", "p-");
      ASSERT_EQ(s.dropDownValues("?StringSearchField"), (std::vector<std::string>{secondNo, firstNo})) << "the past searches, newest first";
      if (c.key) {
        if (c.key != ui::EscKey) s.dropDownKey("?StringSearchField", ui::DownKey);  // the newest search highlighted
        s.dropDownKey("?StringSearchField", c.key, c.keypad);
      } else {
        s.dropDownClick("?StringSearchField", 1);
        s.typeIn("?StringSearchField", "\t");
      }
      EXPECT_TRUE(s.dropDownValues("?StringSearchField").empty()) << "the drop-down is closed";
      const int row = s.browse("?List").selected();
      if (c.searched) {
        const std::string& no = c.searched == 1 ? firstNo : secondNo;
        EXPECT_EQ(s.text("?StringSearchField"), no);
        ASSERT_GT(row, 0);
        EXPECT_EQ(s.cell("?List", row, 7), no) << "the invoice searched for is highlighted";
      } else {
        EXPECT_EQ(s.text("?StringSearchField"), "p-");
        EXPECT_EQ(row, before);
      }
      s.close();
    });
    APPaySelect();
  }
}


// Every entry that remembers its values, in every window the menus open: typing a value made before
// drops the values down, and Return, Enter, Escape or a click there leaves the window working,
// whatever the entry then sets off (windows it opens are closed).
TEST_F(Forms, EveryRememberedEntryOfTheMenusWindowsTakesEveryWayOutOfItsDropDown) {
  const uint32_t invoice = posted({.vendor = 1}, {{5000}});
  pay::PayValues values;
  values.kind = pay::CheckRun;
  script.answers = {1};
  ASSERT_TRUE(pay::selectInvoice(script, invoice, values).done);  // a check to print: the check window's entries work
  IniPath = std::filesystem::current_path().string();  // the check window's settings file
  Module().autoEntry.InitGlobals();
  Module().autoEntry.SetStatus(true);
  struct Way {
    const char* name;
    int key;  // 0: a click on the value
    bool keypad;
  };
  const Way ways[] = {{"Return", ui::EnterKey, false}, {"Enter", ui::EnterKey, true}, {"Escape", ui::EscKey, false}, {"a click", 0, false}};
  std::set<std::string> tried;
  for (const auto& p : exportedProcedures()) {
    const WindowFurniture* f = p.group.empty() ? nullptr : FurnitureFor(p.name);
    if (!f || !f->remembersEntries) continue;
    for (std::string_view entry : f->rememberedEntries) {
      const std::string eq(entry);
      if (suite::IsSensitiveEntry(eq)) continue;
      Module().autoEntry.Store()->remember(p.name, eq, "ZQ REMEMBERED");
      for (const Way& w : ways) {
        SCOPED_TRACE(p.name + " " + eq + " " + w.name);
        ui::Driver d;
        bool dropped = false;
        d.onNext([&](ui::Screen& s) {
          // an entry's remembered values (a drop combo offers its own list instead)
          if (s.manager().win.find(eq) && !s.hidden(eq) && !s.disabled(eq) && s.control(eq).kind() == ui::Kind::Entry) {
            s.control(eq).text("");
            s.typeIn(eq, "ZQ");
            dropped = !s.dropDownValues(eq).empty();
            for (int k = 0; k < 4; ++k) d.onNext([](ui::Screen& o) { o.close(); });  // what the entry opens
            if (dropped && w.key) s.dropDownKey(eq, w.key, w.keypad);
            if (dropped && !w.key) s.dropDownClick(eq, 1);
            if (s.open()) {
              EXPECT_TRUE(s.dropDownValues(eq).empty()) << "the drop-down is closed";
            }
          }
          if (s.open()) s.close();
        });
        p.run();
        // what a list's search says of a value found nowhere is no concern here; any other failure is
        for (const std::string& failure : d.failures())
          if (failure.rfind("unexpected message", 0) != 0) ADD_FAILURE() << failure;
        if (dropped) tried.insert(p.name + " " + eq);
      }
    }
  }
  // Each of these dropped its values down and was left each way. (Payment selection's search entry
  // shows with its search type: a test of its own above.)
  for (const char* want : {"BrowseAPVendor ?VendorLocator", "BrowsePOMaster ?POLocator", "BrowsePOMasterNew ?POLocator",
                           "PickPOMaster ?POLocator", "BrowsePOReconcile ?POLocator", "BrowseAPCheckRegisterLimits ?LOC:Locator",
                           "CheckOptions ?AccountField", "UpdatePOMasterSaved ?POM:FOB", "UpdatePOMasterSaved ?POM:Terms"})
    EXPECT_TRUE(tried.count(want)) << want;
}

}  // namespace
}  // namespace payments_test
