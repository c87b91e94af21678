// The vendor rules at their edges: rights where records are written, the values no vendor is saved
// with, the routing check digit, pre-notification, change-note lines of every field kind, duplicate
// addresses, the amount-paid search.
#include "company_builder.h"
#include "fixture.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"

using namespace twkap;
using vendors_test::Company;

namespace {

using VendorRights = Company;

// Every case changes one field on a copy of the same vendor and expects exactly one tab back, so a
// field that maps to no tab, to the wrong one or to two fails.
TEST_F(VendorRights, EachChangedFieldNeedsTheRightToItsTab) {
  struct Case {
    void (*change)(APVendorRecord&);
    int tab;
  };
  // The changes are kept small on purpose: fromScaled(1, 2) is 0.01, the smallest step of a rate
  // with two decimals, and it must still count as a change to tab 3.
  const Case cases[] = {
      {[](APVendorRecord& v) { v.VendorName = "Other"; }, 1},
      {[](APVendorRecord& v) { v.Email = "a@b.example"; }, 1},
      {[](APVendorRecord& v) { v.FederalID = "12-3456789"; }, 2},
      {[](APVendorRecord& v) { v.EFTAccount = "99887766"; }, 2},
      {[](APVendorRecord& v) { v.CreditLimit = 5; }, 2},
      {[](APVendorRecord& v) { v.DiscountRate = rt::Decimal::fromScaled(1, 2); }, 3},
      {[](APVendorRecord& v) { v.FloatDays = 2; }, 3},
      {[](APVendorRecord& v) { v.LiabExpire = 80000; }, 4},
      {[](APVendorRecord& v) { v.WarnAdvance = 1; }, 4},
      {[](APVendorRecord& v) { v.UD15 = "x"; }, 5},
      {[](APVendorRecord& v) { v.DefaultRemitTo = "4"; }, 8},
  };
  for (const Case& c : cases) {
    APVendorRecord before = vendor(7, "Acme", 1, "1 Main St"), after = before;
    c.change(after);
    EXPECT_EQ(vendorTabsChanged(before, after), std::vector<int>{c.tab}) << c.tab;
  }
  // The opposite direction: differences that must need no right at all, because they don't come
  // from the user typing something new.
  APVendorRecord same = vendor(7, "Acme");
  APVendorRecord kept = same;
  kept.CurrentBalance = 10;  // kept by the system: no tab
  kept.VendorName = "Acme   ";  // trailing blanks are no change
  EXPECT_TRUE(vendorTabsChanged(same, kept).empty());
}

TEST_F(VendorRights, TheSaveRefusesWhatTheUserMayNotChange) {
  // The mask has one character per tab. The zero in second place is tab 2, where the test above
  // puts FederalID and EFTAccount, so TAB is refused those two and may still change City.
  allowUser("TAB", "1011111111");  // the Miscellaneous tab is hidden
  // RO has a user record with no right set, which is a different case from the blank user, who has
  // no record. Both must end in the same refusal.
  UserFileRecord readOnly;
  readOnly.UserID = "RO";
  put("UserFile", readOnly);
  put("APVendor", vendor(3, "Acme", 1, "1 Main St"));
  db::Buffer<APVendorRecord> form("APVendor");
  db::Access<APVendorRecord> access(form);
  form.VendorID = 3;
  // The access object reads into the buffer it was built on, so after this fetch the form holds
  // the stored vendor. The cases below compare against that record, hence the hard stop if it
  // can't be read.
  ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  VendorSave how;
  how.request = 2;
  // The record as it was loaded. The save is given this image next to the edited form, and each
  // case starts again from it.
  how.before = form.rec();
  struct Case {
    const char* user;
    void (*change)(db::Buffer<APVendorRecord>&);
    SaveOutcome outcome;
  };
  // The case that saves stands last. how.before isn't refreshed after a save, so a case added
  // behind it would start from values that are no longer the stored ones.
  const Case cases[] = {
      {"", [](db::Buffer<APVendorRecord>& v) { v.City = "Reno"; }, SaveOutcome::Stopped},  // no user record
      {"RO", [](db::Buffer<APVendorRecord>& v) { v.City = "Reno"; }, SaveOutcome::Stopped},
      {"TAB", [](db::Buffer<APVendorRecord>& v) { v.FederalID = "12-3456789"; }, SaveOutcome::Stopped},
      {"TAB", [](db::Buffer<APVendorRecord>& v) { v.EFTAccount = "1234"; }, SaveOutcome::Stopped},
      {"TAB", [](db::Buffer<APVendorRecord>& v) { v.City = "Reno"; }, SaveOutcome::Saved},
  };
  for (const Case& c : cases) {
    shown.clear();
    // Puts the form back to the loaded values, so that an edit refused in one case isn't carried
    // into the next and charged to the wrong user.
    form = how.before;
    c.change(form);
    how.userId = c.user;
    SaveResult r = saveVendor(how, access);
    EXPECT_EQ(r.outcome, c.outcome) << c.user;
    if (c.outcome == SaveOutcome::Stopped) {
      EXPECT_EQ(r.stop, SaveStop::Rights);
      // Stops here if nothing was shown, since the next line reads the first message.
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown[0].title, "Access Denied");
    }
  }
  // City comes from the last case. The blank FederalID shows that the refused save under TAB left
  // nothing in the stored record.
  EXPECT_EQ(storedVendor(3).City, "Reno");
  EXPECT_EQ(storedVendor(3).FederalID, "");
}

// Here the functions that write are called directly, without going through saveVendor, so the
// refusal has to come from them. NONE never gets a user record.
TEST_F(VendorRights, EftAndChildRecordsCheckTheRightWhereTheyWrite) {
  allowUser("TAB", "1011111111");
  PRDDepRecord r;
  r.VendorID = 5;
  r.BankName = "First Bank";
  // A number that passes the check digit test further down, so the refusals below can't be put
  // down to bad routing.
  r.Routing = "111000025";
  r.Account = "123456789";
  EXPECT_EQ(saveVendorEft(r, true, "TAB", 0, {}), EftSave::Failed);
  EXPECT_EQ(saveVendorEft(r, true, "NONE", 0, {}), EftSave::Failed);
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());
  // The same user who was refused the bank record gets through for these two tabs: the right is
  // looked up by tab, not for the vendor as a whole.
  EXPECT_TRUE(requireVendorTabRights("TAB", {kRemitToTab, kNotesTab}));
  EXPECT_FALSE(requireVendorTabRights("NONE", {kNotesTab}));
}

// Deleting, deactivating, recalculating balances and holding payments ask for the vendor-change
// right where they write: a user without it (or without a user record) changes nothing.
TEST_F(VendorRights, WholeVendorActionsCheckTheRightWhereTheyWrite) {
  books();
  UserFileRecord viewer;
  viewer.UserID = "VIEW";
  put("UserFile", viewer);
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord& v) { v.VendorName = "Acme"; }));
  // Vendor 6 gets no invoices, unlike vendor 5, so that the delete at the end of the test can
  // succeed once the user has the right.
  put("APVendor", vendor(6, "Nothing On File"));
  // an open invoice of 40.00 and a held one, entered and posted; the hold placed by ANN
  const uint32_t open = built.enterAndPost(5, {4000});
  const uint32_t held = built.enterAndPost(5, {1500});
  // The hold must be in place before the cases run: releasing needs an invoice that is held, and
  // placing needs the other one free.
  ASSERT_TRUE(placeInvoiceHold(held, "Disputed", "ANN"));
  // Checked before the balance is altered by hand just below, while vendor and invoices should
  // still agree.
  twk_test::CompanyBuilder::booksAgree("the invoices");
  // the vendor's balance out of step with its invoices, so that a recalculation shows
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 5; },
                         [](APVendorRecord& v) { v.CurrentBalance = 7; });
  // The actions return different things, so each case folds its own result into one bool:
  // recalculation by ok(), deactivation by a count of exactly one vendor.
  struct Case {
    const char* what;
    std::function<bool(const char* user)> run;   // true when the action wrote
  };
  // Each action has its own target, so the same list can run twice: first refused throughout, then
  // once with the right. The lambdas refer to the two invoice numbers above, which outlive them.
  const Case cases[] = {
      {"place hold", [&](const char* u) { return placeInvoiceHold(open, "Late", u); }},
      {"release hold", [&](const char* u) { return releaseInvoiceHold(held, u); }},
      {"recalculate", [](const char* u) { return recalculateAllBalances(u).ok(); }},
      {"deactivate", [](const char* u) { return deactivateVendors({5}, u).deactivated == 1; }},
      {"delete", [](const char* u) { return deleteVendor(6, u, 0); }},
  };
  for (const Case& c : cases)
    for (const char* user : {"VIEW", "NONE"}) {
      // Cleared for each run, because exactly one message is expected: a refusal that is silent,
      // or that is reported twice, fails.
      shown.clear();
      EXPECT_FALSE(c.run(user)) << c.what << " by " << user;
      ASSERT_EQ(shown.size(), 1u) << c.what << " by " << user;
      EXPECT_EQ(shown[0].title, "Access Denied") << c.what;
    }
  // Each refused action would have left its own trace: vendor 6 gone, vendor 5 inactive, or the
  // balance moved away from the 7 set above, while the invoices come to 55.00.
  EXPECT_EQ(storedVendor(6).VendorID, 6u);
  const APVendorRecord stored = storedVendor(5);
  EXPECT_EQ(stored.VendorID, 5u);
  EXPECT_EQ(stored.Active, 1);
  EXPECT_EQ(stored.CurrentBalance.value(), rt::Decimal(7));
  // Covers both hold actions at once: the open invoice must not have become held, and the held one
  // must not have been released.
  for (const APInvRecord& i : all<APInvRecord>("APInv"))
    EXPECT_EQ(i.HoldPayment, i.InvoiceID == held ? 1 : 0) << i.InvoiceID;

  // Without this half the refusals could come from unsuitable data. The same calls on the same
  // records now succeed, so the missing right was the only obstacle.
  allowUser("ABC");   // with the right each of them writes
  for (const Case& c : cases) EXPECT_TRUE(c.run("ABC")) << c.what;
}

using VendorValues = Company;

TEST_F(VendorValues, RefusedAtTheirBoundaries) {
  // Amounts are given as whole hundredths to hit the edges exactly: 10000 becomes 100.00 and is
  // accepted, 10001 becomes 100.01 and is refused, and -1 becomes -0.01.
  struct Case {
    uint32_t id;
    long creditCents, retentionHundredths;
    SaveStop stop;
  };
  const Case cases[] = {
      {0, 0, 0, SaveStop::VendorID},
      {1, 0, 0, SaveStop::None},
      {1, -1, 0, SaveStop::CreditLimit},
      {1, 1, 0, SaveStop::None},
      {1, 0, 10000, SaveStop::None},  // 100 %
      {1, 0, 10001, SaveStop::RetentionRate},
      {1, 0, 15000, SaveStop::RetentionRate},
      {1, 0, -1, SaveStop::RetentionRate},
  };
  for (const Case& c : cases) {
    APVendorRecord v = vendor(c.id, "Acme");
    v.CreditLimit = rt::Decimal::fromScaled(c.creditCents, 2);
    v.RetentionRate = rt::Decimal::fromScaled(c.retentionHundredths, 2);
    EXPECT_EQ(checkVendorValues(v), c.stop) << c.id << " " << c.creditCents << " " << c.retentionHundredths;
    // The full run of save checks must give the same reason as the value check alone, so no other
    // check may answer first for these vendors.
    EXPECT_EQ(runVendorSaveChecks(v, false), c.stop);
  }
}

TEST_F(VendorValues, ListsOfAnUnsavedVendorTakeNoRecords) {
  put("APVendor", vendor(4, "Acme"));
  EXPECT_TRUE(requireSavedVendor(4, "a note"));
  EXPECT_FALSE(requireSavedVendor(5, "a note"));
  EXPECT_FALSE(requireSavedVendor(0, "a note"));
  // Two messages for three calls: the saved vendor passes silently, while the unknown number and
  // zero are each reported.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Save the vendor before adding a note.");
  ARShipToRecord a;
  EXPECT_FALSE(checkRemitToAddress(a));
  // One filled line is enough, even when it isn't the first address line.
  a.Address2 = "Suite 4";
  EXPECT_TRUE(checkRemitToAddress(a));
}

// The weighted sum must be a multiple of ten. For 111000025 it is 3 + 7 + 1 + 0 + 0 + 0 + 0 + 14 +
// 5 = 30. Raising the first digit of 111111118 (sum 40) to 2 gives 43, which fails.
TEST(RoutingNumber, CheckDigitWeighsEveryPosition) {
  // 3 7 1 repeated: a valid number stays valid only when each digit carries its own weight.
  struct Case {
    const char* routing;
    RoutingCheck result;
  };
  // When adding a swap, avoid neighbouring digits that are five apart: weights of neighbours
  // differ by 4, 6 or 2, so such a swap moves the sum by a multiple of ten and still passes.
  // Swapping 1 and 2 at the front moves it by only 4. A letter among nine characters is reported
  // as a bad length, and an empty number has a result of its own.
  const Case cases[] = {
      {"111000025", RoutingCheck::Ok},        {"123456780", RoutingCheck::Ok},
      {"987654320", RoutingCheck::Ok},        {"322271627", RoutingCheck::Ok},
      {"111111118", RoutingCheck::Ok},        {"222222226", RoutingCheck::Ok},  // no zero anywhere
      {"111111119", RoutingCheck::BadCheckDigit}, {"111111117", RoutingCheck::BadCheckDigit},
      {"021000021", RoutingCheck::Ok},        {"123456789", RoutingCheck::BadCheckDigit},
      {"213456780", RoutingCheck::BadCheckDigit},  // first two swapped (weights 3 and 7)
      {"132456780", RoutingCheck::BadCheckDigit},  // second and third swapped (7 and 1)
      {"124356780", RoutingCheck::BadCheckDigit},  // weights 1 and 3
      {"123456708", RoutingCheck::BadCheckDigit},  // last two swapped
      {"987654321", RoutingCheck::BadCheckDigit},  // check digit one off
      {"211111118", RoutingCheck::BadCheckDigit}, {"121111118", RoutingCheck::BadCheckDigit},
      {"112111118", RoutingCheck::BadCheckDigit}, {"111211118", RoutingCheck::BadCheckDigit},
      {"111121118", RoutingCheck::BadCheckDigit}, {"111112118", RoutingCheck::BadCheckDigit},
      {"111111218", RoutingCheck::BadCheckDigit}, {"111111128", RoutingCheck::BadCheckDigit},
      {"12345678", RoutingCheck::BadLength},  {"1234567800", RoutingCheck::BadLength},
      {"12345678a", RoutingCheck::BadLength}, {"", RoutingCheck::Blank},
  };
  for (const Case& c : cases) EXPECT_EQ(checkAbaRouting(c.routing), c.result) << c.routing;
}

TEST(PreNotification, DueAgainWhenTheRoutingOrAccountChanges) {
  PRDDepRecord before;
  before.Routing = "111000025";
  before.Account = "1234";
  // In this record an Amount of 1 stands for a confirmed account, and 0 means that the
  // pre-notification is due again.
  before.Amount = 1;
  struct Case {
    const char* routing;
    const char* account;
    bool preNote;
    int expected;
  };
  const Case cases[] = {
      {"111000025", "1234", false, 1},  // nothing moved: stays confirmed
      {"021000021", "1234", false, 0},  // only the routing number changed
      {"111000025", "5678", false, 0},  // only the account changed
      {"111000025", "1234", true, 0},   // asked for
  };
  for (const Case& c : cases) {
    // Starts from the confirmed record, so a 0 at the end can only have been set by applyPreNote.
    PRDDepRecord r = before;
    r.Routing = c.routing;
    r.Account = c.account;
    applyPreNote(r, c.preNote, &before);
    EXPECT_EQ(r.Amount.value(), rt::Decimal(c.expected)) << c.routing << " " << c.account;
  }
}

TEST(VendorChangeNote, OldAndNewValuesOfEveryFieldKind) {
  // The first function prepares the old record and the second edits a copy of it. Where a type
  // decides the wording, both set the type, so that only the days differ: 10 to 15 reads as a
  // number of days under N, but as a day of the month under D.
  struct Case {
    void (*before)(APVendorRecord&);
    void (*after)(APVendorRecord&);
    const char* line;
  };
  // Rates are padded to six characters before the percent sign, so 2.50 has two blanks in front
  // and 10.00 has one. Some lines give the old and new values, others only the new one; the
  // expected text must match blank for blank.
  const Case cases[] = {
      {[](APVendorRecord& v) { v.DiscountRate = rt::Decimal::fromScaled(250, 2); },
       [](APVendorRecord& v) { v.DiscountRate = rt::Decimal::fromScaled(1000, 2); },
       "> Discount Rate changed from   2.50% to  10.00%"},
      {[](APVendorRecord& v) { v.DiscountType = "N"; },
       [](APVendorRecord& v) { v.DiscountType = "D"; }, "> Discount Type changed to 'Day of Month'"},
      {[](APVendorRecord& v) { v.DiscountType = "D"; },
       [](APVendorRecord& v) { v.DiscountType = "N"; }, "> Discount Type changed to 'Number of Days from Invoice Date'"},
      {[](APVendorRecord& v) { v.DiscountType = "N"; v.DiscountDays = 10; },
       [](APVendorRecord& v) { v.DiscountType = "N"; v.DiscountDays = 15; },
       "> Number of Days until Discount Expires changed to 15"},
      {[](APVendorRecord& v) { v.DiscountType = "D"; v.DiscountDays = 10; },
       [](APVendorRecord& v) { v.DiscountType = "D"; v.DiscountDays = 25; }, "> Discount Expires Day of Month changed to 25"},
      {[](APVendorRecord& v) { v.DueType = "N"; v.DueDays = 30; },
       [](APVendorRecord& v) { v.DueType = "N"; v.DueDays = 45; }, "> Number of Days until Due changed to 45"},
      {[](APVendorRecord& v) { v.DueType = "D"; v.DueDays = 1; },
       [](APVendorRecord& v) { v.DueType = "D"; v.DueDays = 10; }, "> Due Day of Month changed to 10"},
      {[](APVendorRecord& v) { v.FloatDays = 2; }, [](APVendorRecord& v) { v.FloatDays = 10; },
       "> The number of Float Days was changed from 2 to 10"},
      {[](APVendorRecord& v) { v.Print1099Box = 7; }, [](APVendorRecord& v) { v.Print1099Box = 1; },
       "> 1099 Box changed from 7 to 1"},
      {[](APVendorRecord& v) { v.Print1099 = 1; }, [](APVendorRecord& v) { v.Print1099 = 3; },
       "> 1099 Type switched to 1099-NEC"},
      {[](APVendorRecord& v) { v.Print1099 = 1; }, [](APVendorRecord& v) { v.Print1099 = 0; },
       "> 1099 Printing turned off"},
      {[](APVendorRecord& v) { v.DefaultInvoiceType = 0; }, [](APVendorRecord& v) { v.DefaultInvoiceType = 2; },
       "> Default Invoice Type set to 'Subcontract Invoice'"},
      {[](APVendorRecord& v) { v.DefaultInvoiceType = 2; }, [](APVendorRecord& v) { v.DefaultInvoiceType = 1; },
       "> Default Invoice Type set to 'Trade Invoice'"},
      {[](APVendorRecord& v) { v.DefaultPayType = 0; }, [](APVendorRecord& v) { v.DefaultPayType = 3; },
       "> Default Invoice Pay Type set to 'Paid by Credit Card'"},
      {[](APVendorRecord& v) { v.DefaultPayType = 3; }, [](APVendorRecord& v) { v.DefaultPayType = 2; },
       "> Default Invoice Pay Type set to 'Paid by Handwritten Check'"},
      {[](APVendorRecord& v) { v.DueTerms = "Net 30"; }, [](APVendorRecord& v) { v.DueTerms = "Net 45"; },
       "> Due Terms changed from Net 30 to Net 45"},
      {[](APVendorRecord& v) { v.DBAName = "Acme"; }, [](APVendorRecord& v) { v.DBAName = "Acme West"; },
       "> The DBA Name was changed from Acme to Acme West"},
  };
  for (const Case& c : cases) {
    APVendorRecord before, after;
    c.before(before);
    after = before;
    c.after(after);
    const std::string note = vendorChangeNote(before, after, UserDefRecord{});
    // The line end is part of the search. Without it, an expected "changed to 1" would also be
    // found in a note that says "changed to 15".
    EXPECT_NE(note.find(std::string(c.line) + "\r\n"), std::string::npos) << c.line << "\n" << note;
    EXPECT_NE(note.find("The following change was made to this Vendor record:"), std::string::npos) << note;
  }
}

using DuplicateAddress = Company;

TEST_F(DuplicateAddress, BlankAddressesAreNeverDuplicates) {
  // A stored vendor with a blank address is needed here: if blanks were compared like other text,
  // Charlie's blank address would match this one.
  put("APVendor", vendor(1, "Able", 1, ""));
  put("APVendor", vendor(2, "Baker", 1, "1 Main St"));
  struct Case {
    const char* name;
    const char* address;
    SaveStop stop;
    std::size_t questions;
  };
  // Names and addresses match regardless of case, but punctuation counts: "1 main st" meets
  // Baker's address, and the added full stop keeps "1 Main St." apart.
  const Case cases[] = {
      {"Charlie", "", SaveStop::None, 0},           // blank: whatever the others hold
      {"Charlie", " ", SaveStop::None, 0},          // blanks only count as blank
      {"Charlie", "1 main st", SaveStop::DuplicateAddress, 1},
      {"Charlie", "1 Main St.", SaveStop::None, 0},
      {"able", "", SaveStop::DuplicateName, 1},     // the name still counts
  };
  for (const Case& c : cases) {
    shown.clear();
    // No is the answer that turns a reported duplicate into a stop. Cases that expect no question
    // must pass without using it, which the count of messages confirms.
    answers = {rt::Button::No};
    EXPECT_EQ(scanDuplicateVendors(vendor(9, c.name, 1, c.address)), c.stop) << c.name << "/" << c.address;
    EXPECT_EQ(shown.size(), c.questions) << c.name << "/" << c.address;
  }
}

// The paid figure is payments plus applied retention billings, 100 + 20 = 120. The approved 500
// plays no part, and neither 100 nor 20 alone may be found.
TEST(InvoiceSearch, AmountPaidSearchesWhatTheColumnShows) {
  APInvRecord inv;
  inv.ApprovedAmount = 500;
  inv.Payments = 100;
  inv.RetentionBillingsApplied = 20;
  ASSERT_EQ(invoiceRowValues(inv).paidAmount, rt::Decimal(120));
  struct Case {
    int amount;
    bool found;
  };
  for (Case c : {Case{120, true}, Case{-120, true}, Case{100, false}, Case{20, false}}) {
    InvoiceSearch s;
    s.type = InvoiceSearchType::AmountPaid;
    s.amount = c.amount;
    EXPECT_EQ(matchesListSearch(inv, s), c.found) << c.amount;
    // The two searches differ on sign: the list search finds the invoice for -120 as well as 120,
    // while the file search finds it only for the positive amount.
    EXPECT_EQ(matchesFileSearch(inv, s), c.found && c.amount > 0) << c.amount;
  }
}

}  // namespace
