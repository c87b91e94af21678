// The vendor windows driven as a person would use them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "company_builder.h"
#include "file_held_elsewhere.h"
#include "fixture.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "suite/textcase.h"
#include "suite/vendor_services/windows/desktop.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;

namespace {

class Windows : public vendors_test::Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::Form::clearHistory();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    twkap::GlobalRequest = twkap::GlobalResponse = 0;
    GLO.LogUserActivity = 2;
    IniPath = dirIni();
    UserFileRecord u;
    u.UserID = "ABC";
    u.ChangeVendors = 1;
    u.LienWaivers = 1;
    put("UserFile", u);
    u.UserID = "RO";
    u.ChangeVendors = 0;
    u.LienWaivers = 0;
    put("UserFile", u);
    UserID = "ABC";
    put("Systems", SystemsRecord{});
    put("APVendor", vendor(1, "Acme Supply", 1, "1 Main St"));
    put("APVendor", vendor(2, "Baker Bros", 0, "9 Elm Rd"));
    APV.clear();
  }
  void TearDown() override {
    for (auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(d.pendingHandlers(), 0) << "a window of the test never opened";
    GLO.LogUserActivity = 0;
    Company::TearDown();
  }
  std::string dirIni() const { return folder().string(); }  // each test's settings stay in its own folder
  bool shownTitle(const std::string& title) const {
    for (const auto& m : shown)
      if (m.title == title) return true;
    return false;
  }
  // The company's books in place of the blank settings, with 2024 open in the ledger, and invoices
  // of the vendors entered and posted, dated 1 March 2024.
  void invoicesOf(std::initializer_list<uint32_t> vendors) {
    {
      db::Buffer<SystemsRecord> b("Systems");
      db::Access<SystemsRecord> a(b);
      a.SetFile();
      ASSERT_EQ(a.TryNext(), db::Level::Benign);
      ASSERT_EQ(a.Delete(), db::Level::Benign);
    }
    books();   // ANN, who may post, signed on
    twk_test::openFiscalYear(3, 2024);
    twk_test::CompanyBuilder built;
    for (uint32_t v : vendors) {
      auto e = built.entryOf(v, {twk_test::CompanyBuilder::line(10000)});
      e.inv.InvoiceDate = rt::date(3, 1, 2024);
      built.store(e);
      const PostingResult r = built.postBatch();
      ASSERT_TRUE(r.posted) << r.problem;
    }
    twk_test::CompanyBuilder::booksAgree("the invoices");
    UserID = "ABC";
  }
  ui::Driver d;
};

TEST_F(Windows, LookupListsEveryVendorAndHandsBackTheChosenOne) {
  twkap::GlobalRequest = SelectRecord;
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?Select"));
    auto rows = s.rows("?Browse:1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][2], "Baker Bros");
    ui::Browse& b = s.browse("?Browse:1");
    EXPECT_EQ(b.rows()[1].cells[2].fg, kInactiveColor);
    EXPECT_EQ(b.rows()[1].cells[2].selFg, kInactiveSelectedColor);
    s.select("?Browse:1", 2);
    s.press("?Select");
  });
  BrowseAPVendor();
  EXPECT_EQ(twkap::GlobalResponse, RequestCompleted);
  EXPECT_EQ(APV.VendorName, "Baker Bros");

  twkap::GlobalRequest = SelectRecord;
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) { s.press("?Close"); });
  BrowseAPVendor();
  EXPECT_EQ(twkap::GlobalResponse, RequestCancelled);
}

TEST_F(Windows, AddAVendorThroughTheList) {
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    s.press("?Insert:2");
    auto rows = s.rows("?Browse:1");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][2], "Zed Lumber");
    s.press("?Close");
  });
  d.onOpen("Adding a Vendor  (New)", [](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?VendorPickList"));
    s.type("?APV:VendorName", "Zed Lumber").type("?APV:City", "Reno").press("?OK");
    EXPECT_EQ(s.text("?APV:VendorName"), "") << "ready for the next vendor";
    auto focusedOn = [&](const char* eq) { return s.control(eq).window().focused() == &s.control(eq); };
    EXPECT_TRUE(focusedOn("?APV:VendorName")) << "the next vendor's name is typed first";
    EXPECT_EQ(rt::clip(rt::left(s.text("?VendorPickList"))), "4") << "its number proposed";
    // "Higher": the number is typed; after the save the list of free numbers is back.
    s.choose("?VendorPickList", "Higher");
    EXPECT_FALSE(s.hidden("?APV:VendorID"));
    s.type("?APV:VendorID", "10").type("?APV:VendorName", "Yarrow Supply").press("?OK");
    EXPECT_TRUE(s.hidden("?APV:VendorID"));
    EXPECT_FALSE(s.hidden("?VendorPickList"));
    EXPECT_TRUE(focusedOn("?APV:VendorName"));
    s.press("?Cancel");
  });
  BrowseAPVendor();
  EXPECT_EQ(storedVendor(10).VendorName, "Yarrow Supply");
  APVendorRecord v = storedVendor(3);
  EXPECT_EQ(v.VendorName, "Zed Lumber");
  EXPECT_EQ(v.City, "Reno");
  EXPECT_EQ(v.Active, 1);
  auto log = all<UserLogRecord>("UserLog");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Description, "Added vendor (3) Zed Lumber");
}

// Vendor numbers run to eight digits, shown and typed without separators: typed through
// "Higher", proposed after 999999 when the company keeps the next number, and named as a co-payee.
TEST_F(Windows, VendorNumbersOfSevenAndEightDigits) {
  put("APVendor", vendor(999999, "Six Nines Supply", 1, "6 Nine St"));
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& r) { r.KeepNextVendorID = 1; });
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    s.press("?Insert:2");
    s.press("?Close");
  });
  d.onOpen("Adding a Vendor  (New)", [](ui::Screen& s) {
    EXPECT_NE(s.text("?VendorPickList").find("1000000"), std::string::npos) << "the next number after the highest";
    s.type("?APV:VendorName", "Seven Digit Supply").press("?OK");
    s.choose("?VendorPickList", "Higher");
    s.type("?APV:VendorID", "12345678");
    EXPECT_EQ(s.text("?APV:VendorID"), "12345678") << "no thousands separators";
    s.type("?APV:VendorName", "Eight Digit Supply");
    s.choose("?CurrentTab", 2);
    s.type("?APV:CoPayeeVendorID", "1000000");
    EXPECT_EQ(s.text("?APV:CoPayeeVendorID"), "1000000");
    EXPECT_EQ(s.text("?CoPayeeName"), "Seven Digit Supply");
    s.press("?OK");
    s.press("?Cancel");
  });
  BrowseAPVendor();
  EXPECT_EQ(storedVendor(1000000).VendorName.str(), "Seven Digit Supply");
  EXPECT_EQ(storedVendor(12345678).VendorName.str(), "Eight Digit Supply");
  EXPECT_EQ(storedVendor(12345678).CoPayeeVendorID, 1000000u);
}

// After vendor 99999999 there is no next vendor id: the Available list offers no number past eight
// digits, a company that keeps the next vendor id is told so once, with the number proposed in its
// place and where to change the setting, and the new vendor is saved under that free number.
TEST_F(Windows, NoVendorNumberPastEightDigitsIsOffered) {
  put("APVendor", vendor(99999999, "Last Number Supply", 1, "9 Last St"));
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& r) { r.KeepNextVendorID = 1; });
  d.answer(1);   // "No Next Vendor ID"
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    s.press("?Insert:2");
    s.press("?Close");
  });
  d.onOpen("Adding a Vendor  (New)", [](ui::Screen& s) {
    const auto offered = s.control("?VendorPickList").items();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back(), "Higher");
    for (const auto& item : offered) {
      EXPECT_EQ(item.find("10000000"), std::string::npos) << "a number past eight digits: " << item;
      EXPECT_LE(rt::clip(item).size(), 8u) << item;
    }
    EXPECT_EQ(rt::clip(rt::left(s.text("?VendorPickList"))), "3") << "the lowest free number is proposed";
    s.type("?APV:VendorName", "Next Supply").press("?OK");
    EXPECT_EQ(rt::clip(rt::left(s.text("?VendorPickList"))), "4");
    s.press("?Cancel");
  });
  BrowseAPVendor();
  EXPECT_EQ(storedVendor(3).VendorName.str(), "Next Supply");
  int told = 0;
  for (const auto& m : d.shown())
    if (m.find("No Next Vendor ID") != std::string::npos) {
      ++told;
      EXPECT_NE(m.find("past 99999999"), std::string::npos) << m;
      EXPECT_NE(m.find("The lowest free number, 3, is proposed instead"), std::string::npos) << m;
      EXPECT_NE(m.find("\"Keep the next vendor id\" in Company Settings"), std::string::npos) << m;
    }
  EXPECT_EQ(told, 1) << "told once in the run";
}

TEST_F(Windows, ChangesNeedTheVendorRight) {
  UserID = "RO";
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    s.press("?Insert:2");
    s.press("?Recalc");
    s.press("?Deactivate");
    s.select("?Browse:1", 1);
    s.press("?Delete:2");   // refused before it is asked about
    s.press("?Close");
  });
  BrowseAPVendor();
  EXPECT_TRUE(shownTitle("Access Denied"));
  EXPECT_EQ(d.opened().size(), 1u) << "no form opened";
  EXPECT_EQ(storedVendor(1).VendorID, 1u) << "not deleted";
  for (const auto& m : d.shown()) EXPECT_EQ(m.find("Confirm Delete"), std::string::npos) << m;

  twkap::GlobalRequest = ChangeRecord;
  APV.VendorID = 1;
  UpdateAPVendor();
  EXPECT_EQ(twkap::GlobalResponse, RequestCancelled);

  // the deactivation opened from the menu is refused as well: no window, no vendor changed
  DeactivateVendors();
  EXPECT_EQ(twkap::GlobalResponse, RequestCancelled);
  EXPECT_EQ(d.opened().size(), 1u) << "no window opened";

  // viewing a vendor needs no right
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  twkap::GlobalRequest = ViewRecord;
  d.onOpen("Viewing a Vendor", [](ui::Screen& s) { s.press("?Cancel"); });
  UpdateAPVendor();
  EXPECT_EQ(d.opened().size(), 2u);
}

TEST_F(Windows, DeleteRemovesTheVendorAndItsAttachmentsAfterConfirmation) {
  ImagesRecord img;
  img.Type = "APVendor";
  img.NumericID = 1;
  img.RecordID = 1;
  put("Images", img);
  d.onOpen("Accounts Payable Vendors", [this](ui::Screen& s) {
    s.select("?Browse:1", 1);
    d.answer("&No");
    s.press("?Delete:2");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    d.answer("&Yes");
    s.press("?Delete:2");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?Close");
  });
  BrowseAPVendor();
  EXPECT_EQ(storedVendor(1).VendorID, 0u);
  EXPECT_TRUE(all<ImagesRecord>("Images").empty());
  auto log = all<UserLogRecord>("UserLog");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Description, "Deleted vendor (1) Acme Supply");
}

TEST_F(Windows, ViewModeSavesNothing) {
  APV.VendorID = 1;
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  twkap::GlobalRequest = ViewRecord;
  d.onOpen("Viewing a Vendor", [this](ui::Screen& s) {
    s.choose("?CurrentTab", 4);
    s.press("?PrintLienWaiver");   // no invoice highlighted: nothing to do
    s.press("?OK");
  });
  UpdateAPVendor();
  EXPECT_EQ(twkap::GlobalResponse, RequestCancelled);
  EXPECT_TRUE(all<UserLogRecord>("UserLog").empty());
}

TEST_F(Windows, SearchHandsBackTheChosenVendor) {
  VendorMOD() = {1, 1, 0};
  d.onOpen("Search the Vendor File", [](ui::Screen& s) {
    EXPECT_EQ(s.rows("?List1").size(), 2u);
    s.type("?SearchText", "ELM").press("?Search");
    auto rows = s.rows("?List1");
    ASSERT_EQ(rows.size(), 1u);
    s.select("?List1", 1);
    s.press("?OK");
  });
  SearchAPVendor();
  EXPECT_EQ(VendorMOD().SearchVendorID, 2u);

  VendorMOD() = {1, 1, 0};
  d.onOpen("Search the Vendor File", [](ui::Screen& s) {
    s.type("?SearchText", "nothing like it").press("?Search");
    s.press("?OK");
  });
  SearchAPVendor();
  EXPECT_EQ(VendorMOD().SearchVendorID, 0u) << "an empty result hands back no vendor";

  VendorMOD() = {1, 0, 0};  // active vendors only
  d.onOpen("Search the Vendor File", [](ui::Screen& s) {
    auto rows = s.rows("?List1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Acme Supply");
    s.click("?List1", 40, 2, ui::MouseLeft2);  // a double-click on a result is OK
  });
  SearchAPVendor();
  EXPECT_EQ(VendorMOD().SearchVendorID, 1u);

  VendorMOD() = {1, 1, 0};
  d.onOpen("Search the Vendor File", [](ui::Screen& s) {
    s.type("?SearchText", "elm").press("?Search");
    s.select("?List1", 1);
    s.post(ui::Event::Selected, "?OK");  // Tab from the list onto OK
  });
  SearchAPVendor();
  EXPECT_EQ(VendorMOD().SearchVendorID, 2u);
}

TEST_F(Windows, HoldPaymentConfirmsWithTheReason) {
  struct Case {
    const char* button;  // "": the window closed
    const char *confirmed, *reason;
  };
  const Case cases[] = {
      {"?PlaceHold", "1", "Disputed"},
      {"", "0", ""},
      {"?Cancel", "0", ""},  // a reason typed and then Cancel: no hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.button ? c.button : "closed");
    HoldConfirmed() = "0";
    HoldReason() = "";
    d.onOpen("Placing a Payment Hold", [&](ui::Screen& s) {
      s.type("?HoldReason", "Disputed");
      if (*c.button) s.press(c.button);
      else s.close();
    });
    HoldPayment();
    EXPECT_EQ(HoldConfirmed(), c.confirmed);
    EXPECT_EQ(HoldReason(), c.reason);
  }
}

TEST_F(Windows, HoldReasonHasItsTextCaseMenu) {
  HoldConfirmed() = "0";
  HoldReason() = "";
  d.onOpen("Placing a Payment Hold", [&](ui::Screen& s) {
    d.answerMenu(3);  // "ALL CAPS"
    s.click("?HoldReason", 4, 4, ui::CtrlKey | ui::MouseLeft);
    s.type("?HoldReason", "disputed").press("?PlaceHold");
  });
  HoldPayment();
  EXPECT_EQ(HoldReason(), "DISPUTED");
  EXPECT_EQ(suite::GETCASE("000API:HoldReason"), "UPR") << "the choice is kept for the next time";
  suite::GETCASE("CAPAPI:HoldReason");
}

TEST_F(Windows, DeactivateTaggedVendors) {
  put("APVendor", vendor(3, "Cobalt"));
  d.onOpen("Deactivate Vendors", [this](ui::Screen& s) {
    auto rows = s.rows("?List");
    ASSERT_EQ(rows.size(), 2u);  // active vendors only
    EXPECT_EQ(rows[0][3], "No Activity");
    s.select("?List", 2);
    s.press("?Tag");
    d.answer(ui::ButtonOk);
    s.press("?Deactivate");
  });
  // opened from the vendor list's button, as the user opens it
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    s.press("?Deactivate");
    s.press("?Close");
  });
  BrowseAPVendor();
  EXPECT_EQ(storedVendor(3).Active, 0);
  EXPECT_EQ(storedVendor(1).Active, 1);
  EXPECT_NE(d.shown().back().find("|Process Complete|Vendors have been deactivated."), std::string::npos) << d.shown().back();

  // a tagged vendor deleted at another station while the list shows it: said, never taken for done
  put("APVendor", vendor(4, "Dune"));
  d.onOpen("Deactivate Vendors", [this](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 2u);   // Acme Supply and Dune
    s.press("?TagAll");
    ASSERT_TRUE(deleteVendor(4, "ABC", 0));
    d.answer(ui::ButtonOk);
    s.press("?Deactivate");
  });
  DeactivateVendors();
  EXPECT_EQ(storedVendor(1).Active, 0);
  EXPECT_NE(d.shown().back().find("|Process Complete|1 vendor(s) deactivated; 1 could not be changed."), std::string::npos)
      << d.shown().back();

  // another station (a process of its own) holds the company's file longer than the deactivation
  // waits: nothing is changed, and the window says so (a property of the company file: on the server
  // the other station's unit holds rows, not the file)
  if (db::Database::current()->isServer()) return;
  put("APVendor", vendor(5, "Eagle"));
  twk_test::FileHeldElsewhere other((folder() / "company.db").string());
  ASSERT_TRUE(other.held());
  d.onOpen("Deactivate Vendors", [this](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 1u);   // Eagle
    s.press("?TagAll");
    d.answer(ui::ButtonOk);
    s.press("?Deactivate");
  });
  DeactivateVendors();
  EXPECT_TRUE(other.release()) << "the other station";
  EXPECT_EQ(storedVendor(5).Active, 1);
  EXPECT_NE(d.shown().back().find("|Process Complete|0 vendor(s) deactivated; 1 could not be changed."), std::string::npos)
      << d.shown().back();
}

TEST_F(Windows, DeactivateTagsBySpaceAndTagColumnAndF2OpensTheCalendar) {
  put("APVendor", vendor(3, "Cobalt"));
  put("APVendor", vendor(4, "Dune"));
  d.onOpen("Deactivate Vendors", [this](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 3u);
    s.select("?List", 1);
    s.key("?List", ui::SpaceKey);  // tags row 1, the highlight moves on
    EXPECT_EQ(s.browse("?List").selected(), 2);
    s.click("?List", 3, 2);  // row 1, tag column: untags
    s.click("?List", 3, 14);  // row 2, tag column: tags
    EXPECT_EQ(s.browse("?List").rows()[1].cells[0].icon, 2);
    d.answerDate(0);  // F2: the calendar, cancelled; the list is filled again all the same
    s.key("?LOC:Date", ui::F2Key);
    EXPECT_EQ(s.browse("?List").rows()[1].cells[0].icon, 1) << "filled again: the tags are dropped";
    EXPECT_EQ(s.text("?LOC:Date"), "");
    s.select("?List", 2);
    s.press("?TagAll");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(s.browse("?List").rows()[r].cells[0].icon, 2) << "Tag All: row " << r + 1;
    s.press("?UntagAll");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(s.browse("?List").rows()[r].cells[0].icon, 1) << "Untag All: row " << r + 1;
    s.click("?List", 3, 14);  // row 2 tagged again
    d.answer(ui::ButtonOk);
    s.press("?Deactivate");
  });
  DeactivateVendors();
  EXPECT_EQ(storedVendor(1).Active, 1);
  EXPECT_EQ(storedVendor(3).Active, 0) << "row 2: tagged by its tag column";
  EXPECT_EQ(storedVendor(4).Active, 1);
  bool calendar = false;
  for (const auto& m : d.shown()) calendar = calendar || m.find("calendar") != std::string::npos;
  EXPECT_TRUE(calendar) << "F2 on the date opened the calendar";
}

// A new date rebuilds the list from the invoices (strictly later counts as activity) and drops
// every tag.
TEST_F(Windows, DeactivateListFollowsTheDateAndDropsTags) {
  put("APVendor", vendor(3, "Cobalt"));
  invoicesOf({3});
  d.onOpen("Deactivate Vendors", [](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 1u) << "Cobalt has an invoice after day 0";
    s.press("?TagAll");
    EXPECT_EQ(s.browse("?List").rows()[0].cells[0].icon, 2);
    struct Case {
      const char* date;
      std::vector<std::string> names, shown;
    };
    const Case cases[] = {
        {"02/29/2024", {"Acme Supply"}, {"No Activity"}},
        {"03/01/2024", {"Acme Supply", "Cobalt"}, {"No Activity", "03/01/24"}},
    };
    for (const Case& c : cases) {
      s.type("?LOC:Date", c.date);
      EXPECT_EQ(s.text("?LOC:Date"), c.date) << "month and day in two digits each";
      auto rows = s.rows("?List");
      ASSERT_EQ(rows.size(), c.names.size()) << c.date;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r][2], c.names[r]) << c.date;
        EXPECT_EQ(rows[r][3], c.shown[r]) << c.date;
        EXPECT_EQ(s.browse("?List").rows()[r].cells[0].icon, 1) << c.date << ": tags dropped";
      }
    }
    s.press("?Close");
  });
  DeactivateVendors();
  EXPECT_EQ(storedVendor(1).Active, 1);
  EXPECT_EQ(storedVendor(3).Active, 1);
}

// Tab goes from the date to the buttons that end the window, then to the calendar, the list and
// its tag buttons.
TEST_F(Windows, DeactivateWindowOrder) {
  put("APVendor", vendor(3, "Cobalt"));
  d.onOpen("Deactivate Vendors", [](ui::Screen& s) {
    s.userClick("?LOC:Date");
    auto focused = [&] {
      const ui::Control* c = s.control("?LOC:Date").window().focused();
      return c ? c->equate() : std::string();
    };
    std::vector<std::string> order{focused()};
    for (int i = 0; i < 7; ++i) {
      s.userKey(ui::TabKey);
      order.push_back(focused());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"?LOC:Date", "?Deactivate", "?Close", "?Calendar", "?List", "?Tag",
                                               "?TagAll", "?UntagAll"}));
    s.press("?Close");
  });
  DeactivateVendors();
}

// An empty list says why it is empty and what to do: no date, or a date before every vendor's
// last activity.
TEST_F(Windows, AnEmptyDeactivateListExplainsItself) {
  put("APVendor", vendor(3, "Cobalt"));
  invoicesOf({1, 3});
  d.onOpen("Deactivate Vendors", [](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?List").empty());
    EXPECT_FALSE(s.hidden("?EmptyNote"));
    EXPECT_EQ(s.text("?EmptyNote").rfind("Every active vendor has an invoice or a payment on file.", 0), 0u) << s.text("?EmptyNote");
    s.type("?LOC:Date", "02/29/2024");
    EXPECT_TRUE(s.rows("?List").empty());
    EXPECT_NE(s.text("?EmptyNote").find("since 02/29/24. Enter a later date"), std::string::npos) << s.text("?EmptyNote");
    s.type("?LOC:Date", "03/01/2024");
    EXPECT_EQ(s.rows("?List").size(), 2u);
    EXPECT_TRUE(s.hidden("?EmptyNote")) << "a list with vendors needs no note";
    s.press("?Close");
  });
  DeactivateVendors();
}

TEST_F(Windows, RemitToBelongsToTheVendorGivenAndTheLimitIsCleared) {
  put("APVendor", vendor(17, "Lockbox Supply"));
  GlobalReportLimit = 17;
  twkap::GlobalRequest = InsertRecord;
  d.onOpen("Adding a Remit To Address", [](ui::Screen& s) {
    s.type("?ARS:Name", "Lockbox").press("?OK");  // no address: refused, the form stays
    s.type("?ARS:Address1", "PO Box 9").press("?OK");
  });
  UpdateRemitTo();
  EXPECT_TRUE(shownTitle("Remit-To Address"));
  EXPECT_EQ(GlobalReportLimit, 0);
  auto rows = all<ARShipToRecord>("ARShipTo");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].VendorID, 17u);
  EXPECT_EQ(rows[0].CustomerID, 0);
  EXPECT_EQ(rows[0].Name, "Lockbox");

  // a vendor not on file (never saved, or deleted at another station) takes no address
  GlobalReportLimit = 18;
  twkap::GlobalRequest = InsertRecord;
  d.onOpen("Adding a Remit To Address", [this](ui::Screen& s) {
    s.type("?ARS:Name", "Orphan").type("?ARS:Address1", "PO Box 1").press("?OK");   // refused, the form stays
    d.answer("&Yes");   // cancel without saving
    s.press("?Cancel");
  });
  UpdateRemitTo();
  EXPECT_TRUE(shownTitle("Vendor Not Saved"));
  EXPECT_EQ(all<ARShipToRecord>("ARShipTo").size(), 1u) << "nothing added";
}

TEST_F(Windows, RemitToShowsItsMapFormatsThePhoneAndPrintsTheEnvelope) {
  put("APVendor", vendor(17, "Lockbox Supply"));
  std::vector<std::string> opened;
  suite::setUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  GlobalReportLimit = 17;
  twkap::GlobalRequest = InsertRecord;
  d.onOpen("Adding a Remit To Address", [&](ui::Screen& s) {
    s.press("?Map");  // no address yet: nothing to show
    EXPECT_TRUE(opened.empty());
    s.type("?ARS:Name", "Lockbox").type("?ARS:Address1", "PO Box 9").type("?ARS:City", "Reno");
    s.press("?Map");
    s.type("?ARS:Phone", "7755551234");
    EXPECT_EQ(s.text("?ARS:Phone"), "(775) 555-1234");
    d.answer("Close");
    s.press("?PrintEnvelope");
    EXPECT_EQ(ReportFilter.str().substr(0, 10), "ARShipTo  ");
    s.press("?OK");
  });
  UpdateRemitTo();
  suite::setUrlOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("PO%20Box%209"), std::string::npos) << opened[0];
  EXPECT_EQ(JobField.str(), "ShipTo");
  bool previewed = false;
  for (const auto& m : d.shown()) previewed = previewed || m == "message|Preview|1 pages";
  EXPECT_TRUE(previewed);
  auto rows = all<ARShipToRecord>("ARShipTo");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Phone, "(775) 555-1234");
  ReportFilter = "";
  JobField = "";
}

TEST_F(Windows, ListTrainingAltIAndAMissingUserRecord) {
  DataPath = folder().string();
  UserID = "ZZZ";  // no user record: told at opening, and no vendor-change right
  d.answer("OK");
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    d.answer("OK");
    s.press("?Training");  // no video installed: told so
    d.answer("OK");
    s.key("", ui::AltKey | ui::letterKey('I'));  // Add: refused without the right
    s.close();
  });
  BrowseAPVendor();
  auto shownWith = [&](const std::string& part) {
    for (const auto& m : d.shown())
      if (m.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shownWith("Getting User Record"));
  EXPECT_TRUE(shownWith("The training video \"APVEnt\" is not installed."));
  EXPECT_TRUE(shownTitle("Access Denied")) << "Alt+I pressed Add";

  // With the video in the data folder it is opened, and Alt+I opens the new vendor's form.
  UserID = "ABC";
  std::filesystem::create_directories(folder() / "Training");
  std::ofstream(folder() / "Training" / "APVEnt.mp4") << "video";
  std::vector<std::string> opened;
  SetDocumentOpener([&](const std::string& p) { return opened.push_back(p), true; }, {});
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    s.press("?Training");
    s.key("", ui::AltKey | ui::letterKey('I'));
    s.close();
  });
  d.onOpen("Adding a Vendor  (New)", [](ui::Screen& s) { s.press("?Cancel"); });
  BrowseAPVendor();
  SetDocumentOpener({}, {});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("APVEnt.mp4"), std::string::npos);
  DataPath = "";
}

// "Recalculate Balances" asks first, writes every vendor's balance (inactive ones too) and says it
// has finished; the e-mail button refuses an address without "@".
TEST_F(Windows, RecalculateBalancesAndMailWithoutAnAddress) {
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 2; },
                         [](APVendorRecord& v) { v.CurrentBalance = 55; });  // no invoices: the balance is 0
  d.onOpen("Accounts Payable Vendors", [this](ui::Screen& s) {
    // the buttons' captions and tips
    const std::vector<std::tuple<const char*, const char*, const char*>> buttons{
        {"?Insert:2", "&Add", "Add a New Vendor"},
        {"?Change:2", "&Change", "Make Changes to Highlighted Vendor"},
        {"?Delete:2", "&Delete", "Delete Highlighted Vendor"},
        {"?Training", "", "Play training video"},
        {"?SendTo", "Send List Contents To...", ""},
        {"?PrintEnvelope", "Print Envelope/Label", ""},
        {"?SendEmail", "Send an Email Message to Highlighted Vendor", ""},
        {"?Deactivate", "Deactivate Vendors", ""},
        {"?Recalc", "Recalculate Balances", ""}};
    for (const auto& [eq, caption, tip] : buttons) {
      EXPECT_EQ(s.control(eq).text(), caption) << eq;
      if (*tip) {
        EXPECT_EQ(s.control(eq).tip(), tip) << eq;
      }
    }
    EXPECT_TRUE(s.hidden("?PercentComplete"));
    d.answer("&No");
    s.press("?Recalc");
    EXPECT_FALSE(storedVendor(2).CurrentBalance.value().isZero()) << "No: nothing written";
    d.answer("&Yes");
    d.answer("OK");
    s.press("?Recalc");
    EXPECT_TRUE(s.hidden("?PercentComplete")) << "the bar shows only while it runs";
    s.select("?Browse:1", 1);  // Acme Supply has no e-mail address
    d.answer("OK");
    s.press("?SendEmail");
    s.press("?Close");
  });
  BrowseAPVendor();
  EXPECT_TRUE(storedVendor(2).CurrentBalance.value().isZero());
  auto shown = [&](const std::string& part) {
    for (const auto& m : d.shown())
      if (m.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown("|Confirm Recalculation|This process will recalculate the current balance for|all vendors.|Do you wish to proceed?"));
  EXPECT_TRUE(shown("|Finished|The recalculation process has been completed."));
  EXPECT_FALSE(shown("could not be recalculated")) << "every balance was recalculated";
  EXPECT_TRUE(shown("|Unable to Send Email|Please enter a valid email address."));
  EXPECT_FALSE(shown("Select Email Program")) << "no program is offered without an address";
}

// "Recalculate Balances" while another station holds the company's vendors (a file company: its
// writes wait for one another): the save fails and the window says so, never that the
// recalculation completed.
TEST_F(Windows, RecalculatingWhileAnotherStationHoldsTheVendorsSaysItWasNotDone) {
  // a balance that disagrees with the posted invoices (none): the state a recalculation mends, which
  // no routine of the module leaves, written by hand
  db::Buffer<APVendorRecord> b("APVendor");
  db::Access<APVendorRecord> a(b);
  b.VendorID = 2;
  ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  b.CurrentBalance = rt::Decimal(125);
  ASSERT_EQ(a.Update(), db::Level::Benign);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const std::string file = (folder() / "company.db").string();
  const pid_t bob = ::fork();
  if (bob == 0) {
    // Bob's station holds the vendors in a unit of work of its own longer than a save waits
    db::Database own;
    if (own.Open(file) != db::Level::Benign) ::_exit(10);
    db::Database::setCurrent(&own);
    Local<APVendorRecord> v("APVendor");
    WorkUnit unit({v.acc});
    if (!unit.ok()) ::_exit(11);
    v.buf.VendorID = 2;
    if (v.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) ::_exit(12);
    v.buf.Contact = "Bob";
    if (v.acc.TryUpdate() != db::Level::Benign) ::_exit(13);
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) ::_exit(14);
    if (::read(done[0], &c, 1) != 1) ::_exit(16);   // held until the recalculation has answered
    ::_exit(unit.commit() ? 0 : 15);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    d.answer("&Yes");
    d.answer("OK");   // what the recalculation says
    s.press("?Recalc");
    s.press("?Close");
  });
  BrowseAPVendor();
  ::write(done[1], &c, 1);
  int status = 0;
  ::waitpid(bob, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  bool completed = false, refused = false;
  for (const auto& m : d.shown()) {
    completed |= m.find("|Finished|The recalculation process has been completed.") != std::string::npos;
    refused |= m.find("|Recalculate Balances|The balances were not recalculated") != std::string::npos;
  }
  EXPECT_FALSE(storedVendor(2).CurrentBalance.value().isZero()) << "the other station held the vendors throughout";
  EXPECT_FALSE(completed) << "nothing was written, yet the window said it was";
  EXPECT_TRUE(refused);
}

// Opened from invoice entry: a changed choice of active and inactive vendors fills the vendor colour
// list of the invoice forms; closing leaves the report filter blank; 1492 in the report limit is
// cleared at opening.
TEST_F(Windows, ClosingFromInvoiceEntryFillsTheVendorColours) {
  struct Case {
    bool untick;
    std::size_t colourRows;  // 0: not filled
  };
  for (const Case& c : {Case{false, 0}, Case{true, 2}}) {
    clearVendorColors();
    ReportFilter = "Invoice Entry";
    GlobalReportLimit = 1492;
    d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
      EXPECT_EQ(GlobalReportLimit, 0);
      if (c.untick) s.check("?ShowInactive", false);
      s.press("?Close");
    });
    BrowseAPVendor();
    EXPECT_EQ(ReportFilter.str(), "");
    EXPECT_EQ(vendorColors().size(), c.colourRows) << "the active vendor and the closing blank row";
  }
  clearVendorColors();
}

// The vendor's own small forms (a note, a phone number, a contact, an expiration) take no record of a
// vendor not on file (never saved, or deleted at another station): OK is refused, the form stays.
TEST_F(Windows, TheVendorsSmallFormsTakeNoRecordOfAVendorNotOnFile) {
  const struct {
    const char* what;
    std::function<void()> run;   // the form opened to add a record of vendor 18
    const char* field;
    std::function<size_t()> records;
  } cases[] = {
      {"a note", [] { NOTE.clear(); NOTE.VendorID = 18; UpdateVendorNote(); }, "?NOTE:Heading",
       [] { return all<NotesRecord>("Notes").size(); }},
      {"a phone number", [] { PHO.clear(); PHO.VendorID = 18; UPDATEPHONE(); }, "?PHO:Number",
       [] { return all<PhoneRecord>("Phone").size(); }},
      {"a contact", [] { CON.clear(); CON.VendorID = 18; UPDATECONTACT(); }, "?CON:LastName",
       [] { return all<ContactRecord>("Contact").size(); }},
      {"an expiration", [] { EXP.clear(); EXP.VendorID = 18; UPDATEEXPIRE(); }, "?EXP:Document",
       [] { return all<ExpireRecord>("Expire").size(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    twkap::GlobalRequest = InsertRecord;
    d.onNext([&](ui::Screen& s) {
      s.type(c.field, "Typed").press("?OK");   // refused, the form stays
      d.answer("&Yes");                        // cancel without saving
      s.press("?Cancel");
    });
    c.run();
    EXPECT_TRUE(shownTitle("Vendor Not Saved"));
    EXPECT_EQ(c.records(), 0u) << "nothing added";
  }
}

}  // namespace
