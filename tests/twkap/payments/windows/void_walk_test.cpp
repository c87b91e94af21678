// The check void form when the vendor number changes to one that is not on file, the buttons of the
// check voiding list and its batch prompt, and the pop-up menu of the invoice voiding list.
#include <algorithm>
#include <cstdlib>

#include "../fixture.h"
#include "suite/posting_services.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "offscreen.h"

namespace payments_test {
namespace {

class VoidWalk : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    VoidVendor() = 0;
    VoidCheckNumber().clear();
    GlobalReportLimit = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  // Another user of the company busy posting: a posting meets the lock and writes nothing.
  void otherUserPosting() {
    NetUserRecord bob;
    bob.UserID = "BOB";
    bob.CompanyID = CompanyID.str();
    bob.Activity = "posting A/P Checks";
    put("NetUser", bob);
  }
  // Vendor 1's hand check `check` paying an invoice of its own, posted.
  void paid(const char* check) { paidByCheck(uint16_t(11 + nextCheck_++), 1, 10000, check); }
  int nextCheck_ = 0;
  int messagesTitled(const std::string& title) const {
    return int(std::count_if(drv.shown().begin(), drv.shown().end(),
                             [&](const std::string& m) { return m.rfind("message|" + title + "|", 0) == 0; }));
  }
  bool opened(const std::string& title) const { return timesOpened(title) > 0; }
  long timesOpened(const std::string& title) const {
    const auto o = drv.opened();
    return long(std::count(o.begin(), o.end(), title));
  }
  ui::Driver drv;
};

int backups = 0;

// With nothing queued "Post Voided Checks" does nothing at all, not even the lock's scan; the
// send list waits for a row; the backup and the training video run on demand.
TEST_F(VoidWalk, AnEmptyQueuePostsNothingAndTheOtherButtonsRunOnDemand) {
  otherUserPosting();
  suite::PostingServices counting = suite::registerPostingServices({});
  const suite::PostingServices real = counting;
  counting.backup = [] { ++backups; };
  suite::registerPostingServices(counting);
  backups = 0;
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    EXPECT_TRUE(s.disabled("?SENDTO"));
    const size_t before = drv.shown().size();
    s.press("?POST");
    EXPECT_EQ(drv.shown().size(), before) << "nothing asked, nothing told";
    s.press("?BACKUP");
    EXPECT_EQ(backups, 1);
    drv.answer(1);
    s.press("?TRAINING");
    EXPECT_EQ(messagesTitled("Training"), 1);
    s.close();
  });
  BrowseAPVoid();
  suite::registerPostingServices(real);
  bool trainingNamed = false;
  for (const auto& m : drv.shown()) trainingNamed |= m.find("\"APCkVoid\"") != std::string::npos;
  EXPECT_TRUE(trainingNamed);
}

// Voids that reset or void their invoices post without the batch prompt; a void that places its
// invoices in a batch asks for the batch: the first batch is proposed, a known number is taken
// without a lookup, an unknown one opens the lookup and, cancelled, keeps the focus on the number.
TEST_F(VoidWalk, OnlyABatchVoidAsksTheBatchAndTheBatchNumberIsLookedUpWhenUnknown) {
  openBatch(4);
  openBatch(7);
  {
    APBatchRecord nameless;   // a batch saved without a description
    twkap::invoices::primeBatch(nameless, false);
    nameless.BatchID = 5;
    EXPECT_TRUE(twkap::invoices::saveBatch(answers, nameless, true, true)) << answers.text();
  }
  for (const char* check : {"7001", "7002", "7003"}) paid(check);
  otherUserPosting();
  queueListedVoid(1, "7001", "R");
  queueListedVoid(1, "7002", "V");
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.answer(1);   // "Please Wait ..."
    s.press("?POST");
    EXPECT_FALSE(opened("Supply Batch Number"));
    EXPECT_EQ(messagesTitled("Please Wait ..."), 1);
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  BrowseAPVoid();

  queueListedVoid(1, "7003", "B");
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Supply Batch Number", [&](ui::Screen& b) {
      EXPECT_EQ(b.text("?APBATCHID"), "4");
      drv.onOpen("Select an Invoice Batch", [&](ui::Screen& l) { l.close(); });
      b.type("?APBATCHID", "9");
      EXPECT_EQ(timesOpened("Select an Invoice Batch"), 1);
      EXPECT_EQ(b.text("?APBATCHID"), "9") << "the number typed stays, for the user to mend";
      b.type("?APBATCHID", "7");
      EXPECT_EQ(timesOpened("Select an Invoice Batch"), 1) << "a batch on file is taken without the lookup";
      EXPECT_NE(b.text("?APB:DESCRIPTION").find("Batch 7"), std::string::npos);
      b.type("?APBATCHID", "5");
      EXPECT_EQ(timesOpened("Select an Invoice Batch"), 1) << "a batch on file without a description is taken too";
      EXPECT_EQ(b.text("?APBATCHID"), "5");
      b.press("?OK");
    });
    drv.answer(1);   // "Please Wait ..."
    s.press("?POST");
    EXPECT_EQ(messagesTitled("Please Wait ..."), 2);
    drv.answer("&Yes");   // "Voids Not Posted": left waiting
    s.close();
  });
  BrowseAPVoid();
  for (const auto& v : all<APVoidRecord>("APVoid")) EXPECT_EQ(v.Posted, 0) << v.CheckNumber.str();
}

// The batch prompt closed by its frame posts nothing; answered, the void puts the unposted copy of
// its invoice in the batch it ends with, not in the one proposed.
TEST_F(VoidWalk, ABatchVoidPlacesItsCopyInTheBatchChosen) {
  openBatch(4);
  openBatch(7);
  const uint32_t id = paidByCheck(11, 1, 10000, "7001");
  queueListedVoid(1, "7001", "B");
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Supply Batch Number", [&](ui::Screen& b) { b.close(); });
    s.press("?POST");
    EXPECT_EQ(s.rows("?BROWSE:1").size(), 1u) << "nothing posted";
    drv.onOpen("Supply Batch Number", [&](ui::Screen& b) {
      EXPECT_EQ(b.text("?APBATCHID"), "4");
      b.type("?APBATCHID", "7");
      b.press("?OK");
    });
    drv.answer(1);   // "Posting Complete"
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& l) { l.close(); });
    s.press("?POST");
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    s.close();
  });
  BrowseAPVoid();
  const APInvRecord voided = stored(id);
  EXPECT_EQ(voided.Voided, 1);
  std::vector<std::string> copiedTo;
  for (const auto& c : all<APInvBRecord>("APInvB"))
    if (c.InvoiceNo.str() == voided.InvoiceNo.str()) copiedTo.push_back(rt::clip(c.BatchNo.str()));
  EXPECT_EQ(copiedTo, std::vector<std::string>{"7"});
}

// A void posting tells its outcome once: a refusal ("Posting Not Done") and a posting ("Posting
// Complete") each in one message.
TEST_F(VoidWalk, AVoidPostingTellsItsOutcomeOnce) {
  paid("7001");
  queueListedVoid(1, "7001", "R");
  auto told = [&](const std::string& title) {
    int n = messagesTitled(title);
    for (const auto& m : shown) n += m.title == title;
    return n;
  };
  firstPeriodOpen(false);   // this year's period closed in the ledger
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?POST");
    s.close();
  });
  BrowseAPVoid();
  EXPECT_EQ(told("Posting Not Done"), 1);
  firstPeriodOpen(true);
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?POST");
    s.close();
  });
  BrowseAPVoid();
  EXPECT_EQ(told("Posting Complete"), 1);
  EXPECT_EQ(told("Check Voiding"), 0) << "no second message of the same posting";
  for (const auto& v : all<APVoidRecord>("APVoid")) EXPECT_EQ(v.Posted, 1);
}

// A void of a check is queued as its form shows it: the method first offered is the one that voids
// the invoice too, and the line under the methods says, for the method chosen, what the posting does
// to the invoice. Closing the list with the void not posted says the void waits; Payment Selection's
// search names the waiting void as why the invoice is not offered.
TEST_F(VoidWalk, TheVoidFormSaysWhatEachMethodDoesAndAWaitingVoidIsNamedOnClose) {
  const uint32_t id = paidByCheck(11, 1, 10000, "7001");
  const std::string invoiceNo = rt::clip(stored(id).InvoiceNo.str());
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
      f.type("?APVD:VendorID", "1");
      f.select("?AVQCheckNo", 1);
      ASSERT_EQ(f.rows("?LIST3").size(), 1u);
      struct Case {
        int choice;
        const char* says;
      };
      for (const Case& c : {Case{1, "The invoice the check paid is voided too: no longer owed, never offered for payment again."},
                            Case{3, "is voided and copied, unposted, into the batch you name when posting"},
                            Case{2, "is open again: still owed, offered in Payment Selection for a new check once the void is posted."}}) {
        if (c.choice != 1) f.choose("?APVD:VoidMethod", c.choice);
        EXPECT_NE(f.text("?MethodNote").find(c.says), std::string::npos) << c.choice << ": " << f.text("?MethodNote");
      }
      for (const auto& p : f.problems())   // (this program's screen is smaller than the laptop's)
        if (p.find("does not lie within the screen") == std::string::npos) ADD_FAILURE() << p;
      f.press("?OK");
    });
    s.press("?INSERT:2");
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 1u);
    drv.answer("&No");   // "Voids Not Posted": the list stays
    s.press("?CLOSE");
    EXPECT_TRUE(s.open());
    drv.answerEnter();   // Enter answers the default, "Yes": the list closes, the void left waiting
    s.close();
  });
  BrowseAPVoid();
  EXPECT_EQ(messagesTitled("Voids Not Posted"), 2);
  bool told = false;
  for (const auto& m : drv.shown())
    told |= m.rfind("message|Voids Not Posted|1 check void waits to be posted.", 0) == 0 &&
            m.find("Payment Selection does not offer them") != std::string::npos;
  EXPECT_TRUE(told);
  const auto voids = all<APVoidRecord>("APVoid");
  ASSERT_EQ(voids.size(), 1u);
  EXPECT_EQ(voids[0].VoidMethod.str(), "R");
  EXPECT_EQ(voids[0].Posted, 0);
  // the invoice is still paid: Payment Selection's search for it says why it is not listed
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.choose("?SearchType", "Invoice Number");
    drv.answer(1);
    s.type("?StringSearchField", invoiceNo);
    s.close();
  });
  APPaySelect();
  bool named = false;
  for (const auto& m : drv.shown())
    named |= m.rfind("message|Invoice Not Offered|Invoice " + invoiceNo + " (record " + std::to_string(id) + ") of vendor 1 is not offered for payment: check 7001", 0) == 0;
  EXPECT_TRUE(named);
}

// A check chosen for vendor 1, then a vendor number no vendor has and the lookup cancelled: the
// form holds no check of vendor 1 any more, and OK queues nothing.
TEST_F(VoidWalk, AnUnknownVendorLeavesNoCheckOfTheVendorBefore) {
  paidByCheck(1, 1, 25000, "7001");
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
      f.type("?APVD:VendorID", "1");
      ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
      f.select("?AVQCheckNo", 1);
      ASSERT_EQ(f.rows("?LIST3").size(), 1u);
      drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
      f.type("?APVD:VendorID", "99");
      EXPECT_TRUE(f.rows("?AVQCheckNo").empty());
      EXPECT_TRUE(f.rows("?LIST3").empty());
      EXPECT_TRUE(f.rows("?LIST").empty());
      EXPECT_NE(f.text("?APVD:VendorID").find("99"), std::string::npos) << "the number typed stays, for the user to mend";
      f.press("?OK");   // no check chosen: the form stays and saves nothing
      // a vendor picked in the lookup instead: its checks are listed, the newest chosen
      drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) {
        const auto rows = l.rows("?Browse:1");
        for (size_t r = 0; r < rows.size(); ++r)
          if (rows[r][1] == "1") l.select("?Browse:1", int(r) + 1);
        l.press("?Select");
      });
      f.type("?APVD:VendorID", "98");
      std::string typed = f.text("?APVD:VendorID");
      typed.erase(0, typed.find_first_not_of(' '));
      EXPECT_EQ(rt::clip(typed), "1") << "the vendor picked";
      ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
      EXPECT_EQ(f.rows("?LIST3").size(), 1u);
      f.press("?Cancel");
    });
    s.press("?INSERT:2");
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    s.close();
  });
  BrowseAPVoid();
  EXPECT_TRUE(all<APVoidRecord>("APVoid").empty());
}

// Every row shows its tag box: empty on an untagged invoice, ticked on a tagged one.
TEST_F(VoidWalk, TheInvoiceVoidingListShowsAnEmptyBoxOnUntaggedRows) {
  posted({.vendor = 2}, {{12300}});
  posted({.vendor = 2}, {{4500}});
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    s.select("?Browse:1", 1).press("?Tag");
    ui::Browse& b = s.browse("?Browse:1");
    ASSERT_EQ(b.rows().size(), 2u);
    EXPECT_EQ(b.iconShown(b.rows()[0].cells[0].icon), "~checkon.ico");
    EXPECT_EQ(b.iconShown(b.rows()[1].cells[0].icon), "~checkoff.ico");
    for (const auto& p : s.problems())   // (this program's screen is smaller than the laptop's)
      if (p.find("does not lie within the screen") == std::string::npos) ADD_FAILURE() << p;
    s.close();
  });
  BrowseAPInvoiceVoid();
}

// The list's pop-up menu offers the send list after a separator, while the list has rows.
TEST_F(VoidWalk, TheInvoiceVoidingMenuSendsTheListAfterASeparator) {
  const uint32_t id = posted({.vendor = 2}, {{12300}});
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    drv.answerMenu(1).answer("&Clipboard");
    s.key("?Browse:1", ui::MouseRight);
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(), "popup|-|SendTo"), drv.shown().end());
    EXPECT_NE(ui::clipboard().find("P-" + std::to_string(id)), std::string::npos);
    s.close();
  });
  BrowseAPInvoiceVoid();
}

}  // namespace
}  // namespace payments_test
