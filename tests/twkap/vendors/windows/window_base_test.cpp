// The furniture every module window takes from its base: help on F1 and on the Help button, sort
// headers, column auto-fit, the edit menu by characters, beeps, and a size that fits a common
// laptop screen.
#include <cstdlib>
#include <functional>
#include <string>

#include "form_fixture.h"
#include "suite/kits.h"
#include "suite/textcase.h"
#include "suite/windows/window_kits.h"
#include "twkap/frame/module.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/help.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;

namespace {

class WindowBase : public vendors_test::FormWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    FormWindow::SetUp();
    put("APVendor", vendor(1, "Zeta Tools", 1, "1 Main St"));
    put("APVendor", vendor(2, "Acme Supply", 1, "22 Elm Rd"));
    put("APVendor", vendor(3, "Mid Lumber", 0, "3 Oak Ave"));
    suite::HelpObject::SetOpener([this](const std::string& url) { return helpShown.push_back(url), true; });
    suite::HelpObject::SetNotice(
        [this](const std::string& text, const std::string&) { helpShown.push_back(text); });
    HelpName = dir_.string();
  }
  void TearDown() override {
    suite::HelpObject::SetOpener({});
    suite::HelpObject::SetNotice({});
    FormWindow::TearDown();
  }
  // Did a help page or notice name this topic?
  bool helpNamed(const std::string& topic) const {
    for (const auto& h : helpShown)
      if (h.find(topic) != std::string::npos) return true;
    return false;
  }
  void list(const std::function<void(ui::Screen&)>& drive) {
    APV.clear();
    twkap::GlobalRequest = 0;
    d.onOpen("Accounts Payable Vendors", drive);
    BrowseAPVendor();
  }
  std::vector<std::string> helpShown;
};

TEST_F(WindowBase, F1AndTheHelpButtonOpenTheWindowsHelp) {
  list([&](ui::Screen& s) {
    s.key("?Browse:1", ui::F1Key);
    EXPECT_TRUE(helpNamed("AP_Vendors.htm")) << "F1 on the vendor list";
    helpShown.clear();
    s.press("?Help");
    EXPECT_TRUE(helpNamed("AP_Vendors.htm")) << "the list's Help button";
    s.press("?Close");
  });
  helpShown.clear();
  change([&](ui::Screen& s) {
    s.key("?APV:VendorName", ui::F1Key);
    EXPECT_TRUE(helpNamed("ap_insert_or_change_a_vendor_entry_screen")) << "the form's topic as it opens";
    s.choose("?CurrentTab", 3);
    s.press("?Help");
    EXPECT_TRUE(helpNamed("ap_vendors_terms_tab")) << "the form's help follows the tab in front";
    s.press("?Cancel");
  });
}

// The Help button on every tab opens the vendor page at a part the page has.
TEST_F(WindowBase, EveryTabsHelpOpensAPartOfThePage) {
  change([&](ui::Screen& s) {
    for (int tab = 1; tab <= kVendorTabs; ++tab) {
      helpShown.clear();
      s.choose("?CurrentTab", tab);
      s.press("?Help");
      ASSERT_EQ(helpShown.size(), 1u) << "tab " << tab;
      const std::string& url = helpShown[0];
      const std::string anchor = vendorHelpTopic(tab).substr(vendorHelpTopic(tab).find('#') + 1);
      EXPECT_NE(url.find("#" + anchor), std::string::npos) << url;
      EXPECT_NE(ui::helpPage(url).find("id=\"" + anchor + "\""), std::string::npos) << "tab " << tab << ": " << url;
    }
    s.press("?Cancel");
  });
}

// With no page installed for the window, F1 and the Help button say so in a message box (as the
// program runs: no notice or opener of a test's own).
TEST_F(WindowBase, AMissingHelpPageIsSaidInAMessageBox) {
  suite::HelpObject::SetNotice({});
  // an installation without the help book (taken away once the window has set it up), and no page
  // in the help folder
  struct Book {
    ~Book() { suite::HelpObject::SetBook(ui::helpUrl, ui::showHelp); }
  } restored;
  // the message box of the runtime's presenter (recorded in `shown`)
  auto said = [&] {
    int n = 0;
    for (const auto& m : shown)
      n += m.title == "Help" && m.icon == rt::Icon::Information &&
           m.text.rfind("The help page for this window (html/AP_Vendors.htm", 0) == 0 && m.text.find("is not installed.") != std::string::npos;
    return n;
  };
  list([&](ui::Screen& s) {
    suite::HelpObject::SetBook({}, {});
    s.key("?Browse:1", ui::F1Key);
    EXPECT_EQ(said(), 1) << "F1 on the vendor list";
    s.press("?Help");
    EXPECT_EQ(said(), 2) << "the list's Help button";
    s.press("?Close");
  });
  EXPECT_TRUE(helpShown.empty()) << "no page was opened";
}

TEST_F(WindowBase, EntriesOfferWhatWasTypedBefore) {
  Module().autoEntry.InitGlobals();
  Module().autoEntry.SetStatus(true);
  list([&](ui::Screen& s) {  // a list remembers its locator as it is left
    s.type("?VendorLocator", "Acme");
    s.press("?Close");
  });
  list([&](ui::Screen& s) {
    EXPECT_EQ(s.control("?VendorLocator").suggestions(), std::vector<std::string>{"Acme"});
    s.press("?Close");
  });
  change([&](ui::Screen& s) {  // a form remembers its entries when OK is pressed
    s.type("?APV:City", "Springfield");
    s.press("?OK");
  });
  change([&](ui::Screen& s) {
    EXPECT_EQ(s.control("?APV:City").suggestions(), std::vector<std::string>{"Springfield"});
    EXPECT_TRUE(s.control("?APV:FederalID").suggestions().empty());  // never a tax number
    s.press("?Cancel");
  });
  Module().autoEntry.SetStatus(false);
}

TEST_F(WindowBase, SortHeadersMarkTheColumnsAndOrderTheList) {
  list([&](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    auto names = [&] {
      std::vector<std::string> out;
      for (const auto& r : s.rows("?Browse:1")) out.push_back(r.at(2));
      return out;
    };
    s.header("?Browse:1", 3);  // Vendor Name
    EXPECT_EQ(b.headerText(3), "Vendor Name[+]");
    EXPECT_EQ(names(), (std::vector<std::string>{"Acme Supply", "Mid Lumber", "Zeta Tools"}));
    s.header("?Browse:1", 3);
    EXPECT_EQ(b.headerText(3), "Vendor Name[-]");
    EXPECT_EQ(names(), (std::vector<std::string>{"Zeta Tools", "Mid Lumber", "Acme Supply"}));
    s.header("?Browse:1", 2, ui::CtrlKey);  // Ctrl+click adds the ID column
    EXPECT_EQ(b.headerText(3), "Vendor Name[-1]");
    EXPECT_EQ(b.headerText(2), "ID[+2]");
    s.header("?Browse:1", 2, ui::ShiftKey);  // Shift+click: the list's own order, no marks
    EXPECT_EQ(b.headerText(3), "Vendor Name");
    EXPECT_EQ(b.headerText(2), "ID");
    EXPECT_EQ(names(), (std::vector<std::string>{"Acme Supply", "Mid Lumber", "Zeta Tools"}));
    s.header("?Browse:1", 4);  // a column without a field of the file: nothing changes
    EXPECT_EQ(b.headerText(4), "");
    s.press("?Close");
  });
}

TEST_F(WindowBase, ATabOfOrdersEndsTheHeaderSort) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    ui::Browse& b = s.browse("?Browse:2");
    s.header("?Browse:2", 3);
    EXPECT_EQ(b.headerText(3), "Invoice #[+]");
    s.choose("?Sheet2", 2);
    EXPECT_EQ(b.headerText(3), "Invoice #");
    s.press("?Cancel");
  });
}

TEST_F(WindowBase, SpaceBarTagsAndMovesOnInATagList) {
  d.onOpen("Deactivate Vendors", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 2u);  // the active vendors
    s.select("?List", 1);
    s.key("?List", ui::SpaceKey);
    EXPECT_EQ(s.browse("?List").rows()[0].cells[0].icon, 2) << "tagged";
    EXPECT_EQ(s.browse("?List").selected(), 2) << "the highlight moved on";
    d.answer(ui::ButtonOk);
    s.press("?Deactivate");
  });
  DeactivateVendors();
  EXPECT_EQ(storedVendor(2).Active, 0);  // Acme Supply, first by name
  EXPECT_EQ(storedVendor(1).Active, 1);
}

TEST_F(WindowBase, HoldReasonTakesItsCaseFromTheMenu) {
  d.answerMenu(3);  // ALL CAPS
  d.onOpen("Placing a Payment Hold", [&](ui::Screen& s) {
    EXPECT_TRUE(s.control("?HoldReason").isCapitalised()) << "the setup file's case, CAP when none";
    s.key("?HoldReason", ui::CtrlKey | ui::MouseLeft);
    EXPECT_TRUE(s.control("?HoldReason").isUpper());
    s.press("?Cancel");
  });
  HoldPayment();
  EXPECT_EQ(suite::GETCASE("000API:HoldReason"), "UPR");
}

TEST_F(WindowBase, TheFormsOwnHistoryKeyCopiesFromTheLastSave) {
  change([&](ui::Screen& s) {
    s.type("?APV:City", "Springfield");
    s.press("?OK");
  });
  twkap::GlobalRequest = InsertRecord;
  d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    EXPECT_FALSE(s.control("?APV:City").alerted(ui::HistoryKey)) << "Ctrl+' is not this form's key";
    s.key("?APV:City", ui::HistoryKey2);  // Ctrl+`
    EXPECT_EQ(s.text("?APV:City"), "Springfield");
    d.answer("&Yes");  // the copied city is thrown away
    s.press("?Cancel");
  });
  UpdateAPVendor();
}

TEST_F(WindowBase, BorderDoubleClickFitsTheColumn) {
  list([&](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    b.setColumnWidth(3, 200);
    s.headerBorder("?Browse:1", 3);
    const int fitted = b.columnWidth(3);
    EXPECT_LT(fitted, 200);
    EXPECT_GE(fitted, b.textWidth("Acme Supply"));
    s.press("?Close");
  });
}

TEST_F(WindowBase, EditMenuCopiesCharactersNotBytes) {
  change([&](ui::Screen& s) {
    s.type("?APV:Address2", "Café Noir");
    s.control("?APV:Address2").focus().select(6, 9);
    d.answerMenu(1);  // Copy
    s.click("?APV:Address2", 4, 4, ui::MouseRight);
    EXPECT_EQ(ui::clipboard(), "Noir");
    s.control("?APV:Address2").select(1, 5);
    d.answerMenu(2);  // Cut
    s.click("?APV:Address2", 4, 4, ui::MouseRight);
    EXPECT_EQ(ui::clipboard(), "Café");
    EXPECT_EQ(s.text("?APV:Address2"), "Noir");
    d.answer("&Yes");  // the edits are thrown away
    s.press("?Cancel");
  });
}

TEST_F(WindowBase, SavedPlaceComesBackOnlyWhenTheSettingSaysSo) {
  for (int preserve : {0, 1}) {
    PreserveWindowLocations = preserve;
    list([&](ui::Screen& s) {
      EXPECT_EQ(s.manager().win.restoresPlace(), preserve != 0);
      s.press("?Close");
    });
  }
  PreserveWindowLocations = 0;
}

TEST_F(WindowBase, WarningBeepsOnlyWhenTheUserWantsThem) {
  for (int audible : {0, 1}) {
    GLO.AudibleBeeps = uint8_t(audible);
    const int before = d.beeps;
    WarningBeep();
    EXPECT_EQ(d.beeps - before, audible);
  }
  GLO.AudibleBeeps = 0;
}

// Every window of the module opens no larger than a 1366x768 screen.
TEST_F(WindowBase, EveryWindowFitsALaptopScreen) {
  constexpr int kScreenW = 1366, kScreenH = 768;
  const char* pictures = std::getenv("TWK_SCREENSHOTS");
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"BrowseAPVendor", [] { twkap::GlobalRequest = 0; BrowseAPVendor(); }},
      {"BrowseAPVendorAlias", [] { twkap::GlobalRequest = SelectRecord; BrowseAPVendorAlias(); }},
      {"SearchAPVendor", [] { SearchAPVendor(); }},
      {"UpdateAPVendor (change)", [] {
         APV.VendorID = 1;
         Access_APVendor.Fetch(APVendorRecord::KeyVendorID);
         twkap::GlobalRequest = ChangeRecord;
         UpdateAPVendor();
       }},
      {"UpdateAPVendor (add)", [] { twkap::GlobalRequest = InsertRecord; UpdateAPVendor(); }},
      {"UpdateRemitTo", [] {
         GlobalReportLimit = 1;
         twkap::GlobalRequest = InsertRecord;
         UpdateRemitTo();
       }},
      {"DeactivateVendors", [] { DeactivateVendors(); }},
      {"HoldPayment", [] { HoldPayment(); }},
      {"UpdatePRDDepVendor", [] {
         PRDD.clear();
         PRDD.VendorID = 1;
         twkap::GlobalRequest = InsertRecord;
         UpdatePRDDepVendor();
       }},
      {"UpdateVendorNote", [] { NOTE.clear(); NOTE.VendorID = 1; twkap::GlobalRequest = InsertRecord; UpdateVendorNote(); }},
      {"UPDATEPHONE", [] { PHO.clear(); twkap::GlobalRequest = InsertRecord; UPDATEPHONE(); }},
      {"UPDATECONTACT", [] { CON.clear(); twkap::GlobalRequest = InsertRecord; UPDATECONTACT(); }},
      {"UPDATEEXPIRE", [] { EXP.clear(); twkap::GlobalRequest = InsertRecord; UPDATEEXPIRE(); }},
      {"BROWSEGLMASTER", [] { twkap::GlobalRequest = SelectRecord; BROWSEGLMASTER(); }},
  };
  for (const auto& c : cases) {
    bool seen = false;
    d.onNext([&](ui::Screen& s) {
      seen = true;
      ui::Window& w = s.manager().win;
      // in pixels: the least size the window can take, and the size it opened with
      const ui::Rect least = w.minimumSize(), now = w.size();
      EXPECT_LE(w.duX(least.w), kScreenW) << c.name;
      EXPECT_LE(w.duY(least.h), kScreenH) << c.name;
      EXPECT_LE(w.duX(now.w), kScreenW) << c.name;
      EXPECT_LE(w.duY(now.h), kScreenH) << c.name;
      if (pictures) s.save(std::string(pictures) + "/" + c.name + ".png");
      if (s.manager().win.find("?CurrentTab"))  // every tab of a form with tabs fits as well
        for (int t = 2; t <= kVendorTabs; ++t) {
          s.choose("?CurrentTab", t);
          EXPECT_LE(w.duY(w.size().h), kScreenH) << c.name << " tab " << t;
          if (pictures) s.save(std::string(pictures) + "/" + c.name + " tab " + std::to_string(t) + ".png");
        }
      s.close();
    });
    c.open();
    EXPECT_TRUE(seen) << c.name;
    twkap::GlobalRequest = twkap::GlobalResponse = 0;
    GlobalReportLimit = 0;
  }
}

}  // namespace
