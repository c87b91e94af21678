// Deleting a remit-to address from the vendor form's Remit To tab: an address the vendor pays by
// default (saved, or chosen on the form and not yet saved) or that unpaid invoices name stays, with
// the reason told; one nothing names goes.
#include <cstdlib>

#include "company_builder.h"
#include "form_fixture.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/driver.h"
#include "offscreen.h"

using namespace twkap;

namespace {

class RemitToDelete : public vendors_test::FormWindow {
 protected:
  // The vendor form's Add on the Remit To tab, as a person fills the form.
  void addRemitTo(ui::Screen& s, const char* name, const char* street) {
    d.onOpen("Adding a Remit To Address", [=](ui::Screen& f) {
      f.type("?ARS:Name", name).type("?ARS:Address1", street).type("?ARS:City", "Reno").press("?OK");
    });
    s.press("?Insert:5");
  }
  static uint32_t idOf(const char* name) {
    for (const auto& a : all<ARShipToRecord>("ARShipTo"))
      if (a.Name.str() == name) return a.RecordID;
    return 0;
  }
  // The row of the named address in the tab's list (from 1).
  static int rowOf(ui::Screen& s, const char* name) {
    const auto rows = s.rows("?List:5");
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][1] == name) return int(i) + 1;
    ADD_FAILURE() << name << " is not listed";
    return 1;
  }
  // Delete pressed on the named address; the refusal told, "" when none was.
  std::string deleteOn(ui::Screen& s, const char* name) {
    s.select("?List:5", rowOf(s, name));
    const size_t before = shown.size();
    d.answer("&Yes");  // sure to delete it
    s.press("?Delete:5");
    std::string told;
    for (size_t i = before; i < shown.size(); ++i)
      if (shown[i].title == "Remit-To Address in Use") told = shown[i].text;
    return told;
  }
};

TEST_F(RemitToDelete, AnAddressInUseStaysAndOneUnusedGoes) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  UserID = "ABC";
  ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Acme Supply"; v.Address = "1 Main St"; }));
  // two addresses, the lockbox the default
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 8);
    addRemitTo(s, "Lockbox", "PO Box 9");
    addRemitTo(s, "Branch", "7 Side St");
    addRemitTo(s, "Old Office", "3 Gone Rd");
    addRemitTo(s, "Yard", "9 Haul Rd");
    s.select("?List:5", rowOf(s, "Lockbox")).press("?RemitToDefault");
    s.press("?OK");
  });
  const uint32_t lockbox = idOf("Lockbox"), branch = idOf("Branch");
  ASSERT_NE(lockbox, 0u);
  ASSERT_EQ(storedVendor(1).DefaultRemitTo.str(), std::to_string(lockbox));
  // an invoice entered now is to be paid to the lockbox
  UserID = "ANN";
  auto e = built.entryOf(1, {twk_test::CompanyBuilder::line(12500)});
  e.inv.InvoiceNo = "INV-1";
  built.store(e);
  auto second = built.entryOf(1, {twk_test::CompanyBuilder::line(4000)});
  second.inv.InvoiceNo = "INV-2";
  built.store(second);
  ASSERT_TRUE(built.postBatch().posted);
  ASSERT_EQ(twk_test::CompanyBuilder::postedNo("INV-1").RemitTo, lockbox);
  UserID = "ABC";

  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 8);
    // the saved default
    EXPECT_NE(deleteOn(s, "Lockbox").find("This is the vendor's default remit-to address."), std::string::npos);
    // a default chosen on the form and not yet saved
    s.select("?List:5", rowOf(s, "Branch")).press("?RemitToDefault");
    EXPECT_NE(deleteOn(s, "Branch").find("This is the vendor's default remit-to address."), std::string::npos);
    // the saved default still, while the form shows another
    EXPECT_NE(deleteOn(s, "Lockbox").find("This is the vendor's default remit-to address."), std::string::npos);
    // the branch saved as the default, the unpaid invoice left to the lockbox
    answers.push_back(int(rt::Button::No));   // the unpaid invoices keep their address
    s.press("?OK");
  });
  ASSERT_EQ(storedVendor(1).DefaultRemitTo.str(), std::to_string(branch));
  ASSERT_EQ(twk_test::CompanyBuilder::postedNo("INV-1").RemitTo, lockbox);

  // an invoice entered to the yard and still in its batch
  UserID = "ANN";
  auto batched = built.entryOf(1, {twk_test::CompanyBuilder::line(700)});
  batched.inv.InvoiceNo = "INV-3";
  batched.inv.RemitTo = idOf("Yard");
  built.store(batched);
  UserID = "ABC";
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 8);
    const std::string yard = deleteOn(s, "Yard");
    EXPECT_NE(yard.find("Unpaid invoices of this vendor are to be paid to this address (invoice INV-3 (batch "), std::string::npos)
        << yard;
    const std::string told = deleteOn(s, "Lockbox");
    EXPECT_NE(told.find("Unpaid invoices of this vendor are to be paid to this address (invoice INV-1 and 1 more)"), std::string::npos)
        << told;
    EXPECT_EQ(deleteOn(s, "Old Office"), "") << "nothing names it";
    EXPECT_EQ(s.rows("?List:5").size(), 3u);
    s.press("?Cancel");
  });
  std::vector<std::string> left;
  for (const auto& a : all<ARShipToRecord>("ARShipTo")) left.push_back(a.Name.str());
  EXPECT_EQ(left, (std::vector<std::string>{"Lockbox", "Branch", "Yard"}));
  // whoever asks, the rule that deletes refuses the address in use
  ARShipToRecord held;
  for (const auto& a : all<ARShipToRecord>("ARShipTo"))
    if (a.RecordID == lockbox) held = a;
  EXPECT_NE(remitToInUse(held).find("INV-1"), std::string::npos);
}

}  // namespace
