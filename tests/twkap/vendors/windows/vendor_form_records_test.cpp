// The vendor form writes the vendor it opened and nothing else: whatever the windows it opens read,
// a form opened to view writes nothing, a deleted row of its lists is not reported missing, a note or
// remit-to address goes only when its deletion is confirmed, and the
// Miscellaneous tab's sales-tax rate and doing-business-as name are kept.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "company_builder.h"
#include "form_fixture.h"
#include "rt/datetime.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;

namespace {

class VendorFormRecords : public vendors_test::FormWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    FormWindow::SetUp();
  }
  // Invoices of vendors 1 and 2 posted through the company builder: each has one paid by hand check
  // and one open; vendor 2's check queued to be voided.  ABC may select invoices and void checks.
  void twoVendorsWithPayments() {
    booksInPlaceOfSettings();
    twk_test::CompanyBuilder built;
    ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Evergreen Office Supply"; v.City = "Salem"; }));
    ASSERT_TRUE(built.saveVendor(2, [](APVendorRecord& v) { v.VendorName = "Northwest Power & Light"; v.City = "Bend"; }));
    const uint32_t paid1 = built.enterAndPost(1, {10000});
    built.paidByHandCheck(paid1, 10000, "5001", rt::today());
    const uint32_t paid2 = built.enterAndPost(2, {20000});
    built.paidByHandCheck(paid2, 20000, "5002", rt::today());
    built.enterAndPost(1, {3000});
    built.enterAndPost(2, {4000});
    std::string why;
    for (const auto& c : payments::voidableChecks(2)) ASSERT_TRUE(payments::queueCheckVoid(c, &why)) << why;
    UserID = "ABC";
    USR.UserID = "ABC";
    ASSERT_EQ(Access_UserFile.Fetch(USR.KeyUserID), db::Level::Benign);
    USR.PaySelection = USR.VoidChecks = USR.VoidInvoices = USR.PostAPInvoices = 1;
    ASSERT_EQ(Access_UserFile.Update(), db::Level::Benign);
  }
  // The row of the list whose cells hold `text`, from 1; 0 when none.
  static int rowWith(ui::Screen& s, const char* list, const std::string& text) {
    const auto rows = s.rows(list);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const auto& cell : rows[r])
        if (cell == text) return int(r) + 1;
    return 0;
  }
  static int paidRow(ui::Screen& s) {
    const auto rows = s.rows("?Browse:2");
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const auto& cell : rows[r])
        if (cell == "P") return int(r) + 1;
    return 0;
  }
};

// From vendor 1's form, each window that reads other vendors is opened, its highlight moved to
// vendor 2's row and closed; OK with nothing typed leaves vendor 2 as it was and vendor 1 its own.
TEST_F(VendorFormRecords, OkSavesTheFormsOwnVendorWhateverTheWindowsItOpenedRead) {
  twoVendorsWithPayments();
  const APVendorRecord other = storedVendor(2);
  struct Case {
    int tab;
    const char* button;
    const char* window;
    const char* list;  // the opened window's list
  };
  const Case cases[] = {{6, "?VoidCheck", "Automatic Check Voiding", "?BROWSE:1"},
                        {6, "?SelectForPayment", "Invoice Payment Selection", "?List"},
                        {2, "?CallLookup:3", "Select a Vendor", "?Browse:1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    bool seen = false;
    change([&](ui::Screen& s) {
      s.choose("?CurrentTab", c.tab);
      const bool voiding = std::string(c.button) == "?VoidCheck";
      if (c.tab == 6) {
        // the paid invoice for a check void, the open one for a payment selection
        const int paid = paidRow(s);
        ASSERT_GT(paid, 0);
        s.select("?Browse:2", voiding ? paid : (paid == 1 ? 2 : 1));
      }
      // the void form opened on the check is cancelled; the list's highlight goes to vendor 2's row
      if (voiding) d.onOpen("Adding a Voided Check", [](ui::Screen& f) { f.press("?Cancel"); });
      d.onOpen(c.window, [&](ui::Screen& w) {
        seen = true;
        const int theirs = rowWith(w, c.list, "Northwest Power & Light");
        EXPECT_GT(theirs, 0) << "vendor 2 is listed";
        if (theirs) w.select(c.list, theirs);
        if (voiding) d.answer("&Yes");   // "Voids Not Posted": vendor 2's void left waiting
        w.close();
      });
      s.press(c.button);
      s.press("?OK");
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(VoidVendor(), 0u) << "the void window's vendor is not left for the next one";
    EXPECT_EQ(VoidCheckNumber(), "");
    const APVendorRecord after = storedVendor(2);
    EXPECT_EQ(after.VendorName.str(), other.VendorName.str());
    EXPECT_EQ(after.City.str(), other.City.str());
    EXPECT_EQ(after.CurrentBalance.value(), other.CurrentBalance.value());
    EXPECT_EQ(storedVendor(1).VendorName.str(), "Evergreen Office Supply");
    EXPECT_EQ(storedVendor(1).City.str(), "Salem");
    for (const APInvRecord& i : all<APInvRecord>("APInv"))
      EXPECT_TRUE(i.VendorID == 1 || i.VendorID == 2) << i.InvoiceID;
  }
}

// A vendor opened to view writes nothing: the buttons that hold, select or void are disabled and
// pressing them from code does nothing.
TEST_F(VendorFormRecords, AVendorOpenedToViewPlacesNoHoldAndSelectsOrVoidsNothing) {
  twoVendorsWithPayments();
  APV.VendorID = 1;
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  const std::size_t payments = all<APInvPmtRecord>("APInvPmt").size();
  GlobalRequest = ViewRecord;
  d.onOpen("Viewing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    s.select("?Browse:2", 1);
    for (const char* eq : {"?PlaceHold", "?ReleaseHold", "?SelectForPayment", "?VoidCheck", "?VoidInvoice"}) {
      EXPECT_TRUE(s.disabled(eq)) << eq;
      s.manager().dispatch(ui::Event::Accepted, eq);  // as a key or a stray event would press it
    }
    s.press("?Cancel");
  });
  UpdateAPVendor();
  for (const APInvRecord& i : all<APInvRecord>("APInv")) EXPECT_EQ(i.HoldPayment, 0) << i.InvoiceID;
  EXPECT_EQ(all<APInvPmtRecord>("APInvPmt").size(), payments) << "nothing selected for payment";
  EXPECT_EQ(all<APVoidRecord>("APVoid").size(), 1u) << "only vendor 2's void, queued before";
}

// Deleting the top row of the notes, remit-to or phone list deletes it and reports nothing missing.
TEST_F(VendorFormRecords, DeletingTheTopRowOfAListIsNotReportedAsAFailure) {
  put("APVendor", vendor(1, "Acme Supply", 1, "1 Main St"));
  ASSERT_TRUE(addVendorNote(1, "First", "one", "ABC"));
  ASSERT_TRUE(addVendorNote(1, "Second", "two", "ABC"));
  for (uint32_t id : {40u, 41u}) {
    ARShipToRecord a;
    a.VendorID = 1;
    a.RecordID = id;
    a.Name = id == 40 ? "Lockbox" : "Yard";
    put("ARShipTo", a);
  }
  struct Case {
    int tab;
    const char *list, *del;
    const char* file;
  };
  const Case cases[] = {{10, "?List:4", "?Delete:4", "Notes"}, {8, "?List:5", "?Delete:5", "ARShipTo"}};
  change([&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      s.choose("?CurrentTab", c.tab);
      ASSERT_EQ(s.rows(c.list).size(), 2u);
      const std::string second = s.cell(c.list, 2, 2);
      shown.clear();
      d.answer("&Yes");
      s.select(c.list, 1).press(c.del);
      EXPECT_TRUE(shown.empty()) << shown.front().title << ": " << shown.front().text;
      ASSERT_EQ(s.rows(c.list).size(), 1u);
      EXPECT_EQ(s.cell(c.list, 1, 2), second) << "the next row is highlighted";
      EXPECT_EQ(s.browse(c.list).selected(), 1);
    }
    s.press("?Cancel");
  });
  EXPECT_EQ(all<NotesRecord>("Notes").size(), 1u);
  EXPECT_EQ(all<ARShipToRecord>("ARShipTo").size(), 1u);
}

// A note or a remit-to address is deleted only once the question is answered Yes, from the Delete
// button or the Delete key on the list alike; No leaves the row listed and on file.
TEST_F(VendorFormRecords, NotesAndRemitToAddressesAreDeletedOnlyWhenConfirmed) {
  put("APVendor", vendor(1, "Acme Supply", 1, "1 Main St"));
  ASSERT_TRUE(addVendorNote(1, "First", "one", "ABC"));
  ASSERT_TRUE(addVendorNote(1, "Second", "two", "ABC"));
  for (uint32_t id : {40u, 41u}) {
    ARShipToRecord a;
    a.VendorID = 1;
    a.RecordID = id;
    a.Name = id == 40 ? "Lockbox" : "Yard";
    a.Address1 = "PO Box 9";
    put("ARShipTo", a);
  }
  struct Case {
    int tab;
    const char *list, *del;
  };
  const Case cases[] = {{10, "?List:4", "?Delete:4"}, {8, "?List:5", "?Delete:5"}};
  const std::string question = "message|Confirm Delete|Are you sure you want to delete |the highlighted record?";
  auto asked = [&](size_t from) {
    const auto& all = d.shown();
    return std::count(all.begin() + std::ptrdiff_t(from), all.end(), question);
  };
  change([&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.list);
      s.choose("?CurrentTab", c.tab);
      ASSERT_EQ(s.rows(c.list).size(), 2u);
      size_t before = d.shown().size();
      d.answer("&No");
      s.select(c.list, 2).press(c.del);
      EXPECT_EQ(asked(before), 1);
      EXPECT_EQ(s.rows(c.list).size(), 2u) << "No keeps the row";
      before = d.shown().size();
      d.answer("&No");
      s.key(c.list, ui::DeleteKey);
      EXPECT_EQ(asked(before), 1) << "the Delete key asks too";
      EXPECT_EQ(s.rows(c.list).size(), 2u);
      before = d.shown().size();
      d.answer("&Yes");
      s.select(c.list, 2).press(c.del);
      EXPECT_EQ(asked(before), 1);
      EXPECT_EQ(s.rows(c.list).size(), 1u) << "Yes deletes it";
    }
    s.press("?Cancel");
  });
  EXPECT_EQ(all<NotesRecord>("Notes").size(), 1u);
  EXPECT_EQ(all<ARShipToRecord>("ARShipTo").size(), 1u);
}

// The Miscellaneous tab: the default sales-tax rate, and the doing-business-as line showing the words
// and the vendor's name, whose second entry changes the one name.
TEST_F(VendorFormRecords, TheSalesTaxRateAndTheNameDoingBusinessAsAreSaved) {
  put("APVendor", vendor(1, "Acme Supply", 1, "1 Main St"));
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    EXPECT_EQ(s.control("?APV:VendorName:2").promptText(), "doing business as");
    EXPECT_EQ(s.text("?APV:VendorName:2"), "Acme Supply");
    s.type("?APV:DefaultTax", "7.125");
    s.check("?APV:DBA", true).type("?APV:DBAName", "John Smith").type("?APV:VendorName:2", "Smith Plumbing");
    EXPECT_EQ(s.text("?APV:VendorName"), "Smith Plumbing") << "the General tab's entry shows the same name";
    d.answer(ui::ButtonOk);
    s.type("?APV:DefaultTax", "7.1x");  // refused, and OK stops on it
    s.press("?OK");
    EXPECT_NE(d.shown().back().find("Default Sales Tax Rate: Only a number can be typed here."), std::string::npos)
        << d.shown().back();
    EXPECT_EQ(storedVendor(1).VendorName.str(), "Acme Supply") << "nothing saved";
    s.choose("?InvoiceType", "Subcontract Invoice");
    s.choose("?PayType", "Paid by Handwritten Check");
    s.type("?APV:DefaultTax", "7.125").press("?OK");
  });
  const APVendorRecord v = storedVendor(1);
  EXPECT_EQ(v.DefaultInvoiceType, 2);
  EXPECT_EQ(v.DefaultPayType, 2);
  EXPECT_DOUBLE_EQ(v.DefaultTax, 7.125);
  EXPECT_EQ(v.DBA, 1);
  EXPECT_EQ(v.DBAName.str(), "John Smith");
  EXPECT_EQ(v.VendorName.str(), "Smith Plumbing");
}

}  // namespace
