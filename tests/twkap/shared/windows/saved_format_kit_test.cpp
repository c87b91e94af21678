// The saved-format kit, driven through every family's list and form: the list keeps its highlight
// on the format changed or left alone; another user's locked format can be looked at on every tab
// and not changed; a format saved at another station while the form was open is refused at OK;
// the favourites the lists add are opened, each on its one format, from "Favorite Reports".
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../analysis/fixture.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/saved_formats.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/vendor_lists/vendor_list_rules.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace saved_format_kit_test {
namespace {

using namespace analysis_test;
namespace sf = twkap::saved_formats;


// A family as the test drives it: its list, the titles of its list and form, and a format of its
// own written through the family's rules (a title, the owner and the lock given).
struct Family {
  const char* name;
  void (*list)();
  const char* listTitle;
  const char* formTitle;
  std::function<uint32_t(const std::string& title, const char* owner, uint8_t locked)> format;
  const char* lastTab = nullptr;   // a control on the form's last tab, for the forms with tabs
  int tabs = 0;
};

template <class R>
uint32_t written(const sf::Family& family, const std::function<void(R&)>& prime, const std::string& title, const char* owner,
                 uint8_t locked) {
  R f{};
  prime(f);
  f.ReportTitle = title;
  f.UserID = owner;
  f.Locked = locked;
  std::string error;
  EXPECT_TRUE(sf::save(family, f, nullptr, error)) << error;
  return f.LimitID;
}

std::vector<Family> families() {
  namespace an = twkap::analysis;
  namespace pr = twkap::proof;
  using AP = APLimitsRecord;
  auto ap = [](const sf::Family& fam, std::function<void(AP&)> prime) {
    return [&fam, prime](const std::string& t, const char* o, uint8_t l) { return written<AP>(fam, prime, t, o, l); };
  };
  return {
      {"aging", twkap::BrowseAPAgingLimits, "Posted Invoice Analysis", "Changing a Posted Invoice Analysis",
       ap(an::kAgingFormats, an::primeAgingFormat), "?APL:Orientation", 3},
      {"as of", twkap::BrowseAPAsOfLimits, "Accounts Payable Open AS OF Listing", "Changing an Open AS-OF Listing",
       ap(an::kAsOfFormats, an::primeAsOfFormat)},
      {"check register", twkap::BrowseAPCheckRegisterLimits, "Accounts Payable Check Register Listing",
       "Changing an AP Check Register Report",
       [](const std::string& t, const char* o, uint8_t l) {
         return written<GLLimitsRecord>(twkap::check_register::kFormats, twkap::check_register::PrimeFormat, t, o, l);
       }},
      {"vendor list", twkap::BrowseAPVendorListLimits, "Vendor Listings", "Changing a Vendor Listing",
       ap(twkap::vendor_lists::kVendorListFormats, twkap::vendor_lists::primeFormat)},
      {"subcontract", twkap::BrowseAPSubLimits, "Subcontract Report", "Changing a Subcontract Report",
       ap(twkap::subcontract_status::kFormats, twkap::subcontract_status::primeFormat), "?APL:Orientation", 2},
      {"PO listing", twkap::BrowsePOListLimits, "Purchase Order Listing", "Changing a Purchase Order Listing",
       [](const std::string& t, const char* o, uint8_t l) {
         return written<POLimitsRecord>(twkap::po_print::kListingFormats, twkap::po_print::primeListingFormat, t, o, l);
       }},
      {"proof", twkap::BrowseAPProofLimits, "Invoice Proof Listing", "Changing a Proof Listing",
       ap(pr::kProofListFormats, [](AP& f) { pr::primeFormat(f, pr::kProofFamily); }), "?APL:Orientation", 2},
      {"sales tax", twkap::BrowseAPTaxReportLimits, "Sales Tax Report by State", "Changing a Tax Report",
       ap(pr::kTaxFormats, [](AP& f) { pr::primeFormat(f, pr::kTaxFamily); }), "?APL:ColorBars", 2},
      {"GST/PST", twkap::BrowseGSTPSTLimits, "GST / PST Reporting", "Changing a GST / PST Report",
       ap(pr::kGstFormats, [](AP& f) { pr::primeFormat(f, pr::kGstFamily); }), "?APL:ColorBars", 2},
  };
}

class SavedFormatKit : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    GlobalReportLimit = 0;
    GlobalRequest = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    GlobalReportLimit = 0;
    AgingCompany::TearDown();
  }
  static std::string highlighted(ui::Screen& s) { return s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1); }
  static int rowOf(ui::Screen& s, const std::string& title) {
    const auto rows = s.rows("?Browse:1");
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i].empty() && rows[i][0] == title) return int(i) + 1;
    ADD_FAILURE() << title << " is not listed";
    return 1;
  }
  ui::Driver drv;
};

// After Change and OK the format changed stays highlighted, after Cancel the one that was; a format
// added is highlighted; so the next Print, Duplicate or Delete acts on it.
TEST_F(SavedFormatKit, EveryListKeepsItsHighlightOnTheFormatChangedOrLeftAlone) {
  for (const Family& fam : families()) {
    SCOPED_TRACE(fam.name);
    for (const char* t : {"Alpha", "Bravo", "Charlie", "Delta"}) fam.format(t, "ANN", 0);
    struct Case {
      const char* title;
      const char* button;
    };
    const Case cases[] = {{"Bravo", "?OK"}, {"Charlie", "?Cancel"}, {"Alpha", "?OK"}, {"Delta", "?Cancel"}};
    drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        s.select("?Browse:1", rowOf(s, c.title));
        drv.onOpen(fam.formTitle, [&](ui::Screen& f) { f.press(c.button); });
        s.press("?Change");
        EXPECT_EQ(highlighted(s), c.title);
      }
      s.press("?Close");
    });
    fam.list();
  }
}

// Another user's locked format opens on every tab of its form, every entry kept from editing; OK
// closes it unchanged.
TEST_F(SavedFormatKit, AnotherUsersLockedFormatIsLookedAtOnEveryTabAndNotChanged) {
  for (const Family& fam : families()) {
    SCOPED_TRACE(fam.name);
    const uint32_t id = fam.format("Bob's", "BOB", 1);
    drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
      s.select("?Browse:1", rowOf(s, "Bob's"));
      drv.onOpen(fam.formTitle, [&](ui::Screen& f) {
        EXPECT_TRUE(f.disabled(std::string("?") + (std::string(fam.name) == "PO listing" ? "POL" : std::string(fam.name) == "check register" ? "GLL" : "APL") +
                               ":ReportTitle"));
        EXPECT_TRUE(f.disabled("?LoadDefaults"));
        for (int tab = 1; tab <= fam.tabs; ++tab) {
          f.choose("?Sheet", tab);
          EXPECT_FALSE(f.disabled("?Sheet")) << tab;
        }
        if (fam.lastTab) {
          EXPECT_TRUE(f.disabled(fam.lastTab));
        }
        f.press("?OK");
      });
      s.press("?Change");
      s.press("?Close");
    });
    fam.list();
    const auto stored = sf::readHeld<APLimitsRecord>("APLimits", id);
    if (stored && std::string(fam.name) != "PO listing" && std::string(fam.name) != "check register") {
      EXPECT_EQ(rt::clip(stored->first.UserID.str()), "BOB");
    }
  }
}

// Two stations on one format: the one that saves last is refused with "Record Changed By Another
// Station" and the other's save stays.
TEST_F(SavedFormatKit, TheLaterOkOfTwoStationsOnOneFormatIsRefused) {
  for (const Family& fam : families()) {
    SCOPED_TRACE(fam.name);
    const std::string title = std::string("Shared ") + fam.name;
    const uint32_t id = fam.format(title, "ANN", 0);
    drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
      s.select("?Browse:1", rowOf(s, title));
      drv.onOpen(fam.formTitle, [&](ui::Screen& f) {
        const std::string prefix = std::string(fam.name) == "PO listing" ? "POL" : std::string(fam.name) == "check register" ? "GLL" : "APL";
        f.type("?" + prefix + ":ReportTitle", "Mine");
        // the other station saves the same format meanwhile, in a process of its own
        const pid_t pid = ::fork();
        if (pid == 0) {
          db::Database own;
          if (own.Open(path()) != db::Level::Benign) ::_exit(10);
          db::Database::setCurrent(&own);
          UserID = "BOB";
          std::string error;
          bool saved = false;
          if (prefix == "POL") {
            auto g = sf::readHeld<POLimitsRecord>("POLimits", id);
            if (g) g->first.ReportTitle = "Theirs", saved = sf::save(twkap::po_print::kListingFormats, g->first, nullptr, error);
          } else if (prefix == "GLL") {
            auto g = sf::readHeld<GLLimitsRecord>("GLLimits", id);
            if (g) g->first.ReportTitle = "Theirs", saved = sf::save(twkap::check_register::kFormats, g->first, nullptr, error);
          } else {
            auto g = sf::readHeld<APLimitsRecord>("APLimits", id);
            if (g) g->first.ReportTitle = "Theirs", saved = sf::save(twkap::analysis::kAgingFormats, g->first, nullptr, error);
          }
          db::Database::setCurrent(nullptr);
          own.Close();
          ::_exit(saved ? 0 : 11);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const size_t before = drv.shown().size();
        drv.answer(1);
        f.press("?OK");
        bool refused = false;
        for (size_t i = before; i < drv.shown().size(); ++i)
          refused |= drv.shown()[i].find("Record Changed By Another Station") != std::string::npos;
        EXPECT_TRUE(refused);
        f.press("?Cancel");
      });
      s.press("?Change");
      s.press("?Close");
    });
    fam.list();
    std::string stored;
    if (auto g = sf::readHeld<APLimitsRecord>("APLimits", id); g && rt::clip(g->first.ReportTitle.str()) == "Theirs") stored = "Theirs";
    if (auto g = sf::readHeld<POLimitsRecord>("POLimits", id); g && rt::clip(g->first.ReportTitle.str()) == "Theirs") stored = "Theirs";
    if (auto g = sf::readHeld<GLLimitsRecord>("GLLimits", id); g && rt::clip(g->first.ReportTitle.str()) == "Theirs") stored = "Theirs";
    EXPECT_EQ(stored, "Theirs") << "the other station's save stays";
  }
}

// "Add to Favorite Reports" of a list is offered in "Favorite Reports", which opens the family's
// list on that one format (no Add, Delete or favourites) and takes a favourite off again.
TEST_F(SavedFormatKit, AFavouriteOpensItsListOnItsOneFormat) {
  const std::vector<Family> all = families();
  for (const Family& fam : all) {
    if (std::string(fam.name) == "proof" || std::string(fam.name) == "GST/PST") continue;   // lists without favourites
    SCOPED_TRACE(fam.name);
    fam.format("Other", "ANN", 0);
    const std::string title = std::string("Liked ") + fam.name;
    fam.format(title, "ANN", 0);
    drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
      s.select("?Browse:1", rowOf(s, title));
      drv.answer(1);
      s.press("?Favorite");
      s.press("?Close");
    });
    fam.list();
    auto favourite = [&](ui::Screen& s) {
      const auto rows = s.rows("?Browse:1");
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].size() > 1 && rows[i][1] == title) return int(i) + 1;
      ADD_FAILURE() << title << " is not among the favourites";
      return 1;
    };
    drv.onOpen("Favorite Reports", [&](ui::Screen& s) {
      s.select("?Browse:1", favourite(s));
      drv.onOpen(fam.listTitle, [&](ui::Screen& l) {
        EXPECT_EQ(l.rows("?Browse:1").size(), 1u);
        EXPECT_EQ(l.cell("?Browse:1", 1, 1), title);
        for (const char* b : {"?Insert", "?Delete", "?Favorite"}) EXPECT_TRUE(l.hidden(b)) << b;
        l.press("?Close");
      });
      s.press("?Open");
      s.select("?Browse:1", favourite(s));
      s.press("?Remove");
      for (const auto& r : s.rows("?Browse:1")) EXPECT_NE(r[1], title);
      s.press("?Close");
    });
    twkap::BrowseFavoriteReports();
    EXPECT_EQ(GlobalReportLimit, 0);
  }
}

// The owners a format's form offers: every user on file once, and after them the format's own owner
// when he is no longer a user on file; chosen away and back, OK keeps the owner.
TEST_F(SavedFormatKit, TheOwnersOfferedAreTheUsersOnFileAndAnOwnerNoLongerOnFile) {
  const std::vector<std::string> users = twkap::userIds();
  ASSERT_NE(std::find(users.begin(), users.end(), "ANN"), users.end()) << "ANN is a user on file";
  ASSERT_EQ(std::find(users.begin(), users.end(), "ZED"), users.end()) << "ZED is no user on file";
  struct Case {
    const char* owner;
    const char* other;
    std::vector<std::string> offered;
  };
  std::vector<std::string> withZed = users;
  withZed.push_back("ZED");
  const Case cases[] = {{"ZED", "ANN", withZed}, {"ANN", "ZED", users}};
  for (const Family& fam : families()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fam.name) + " " + c.owner);
      const std::string title = std::string(c.owner) + "'s " + fam.name;
      fam.format(title, c.owner, 0);
      const std::string owner = std::string("?") +
                                (std::string(fam.name) == "PO listing" ? "POL" : std::string(fam.name) == "check register" ? "GLL" : "APL") +
                                ":UserID";
      drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
        s.select("?Browse:1", rowOf(s, title));
        drv.onOpen(fam.formTitle, [&](ui::Screen& f) {
          EXPECT_EQ(f.control(owner).items(), c.offered);
          if (std::find(c.offered.begin(), c.offered.end(), c.other) != c.offered.end()) f.choose(owner, c.other);
          f.choose(owner, c.owner);
          f.press("?OK");
        });
        s.press("?Change");
        EXPECT_EQ(rt::clip(s.cell("?Browse:1", rowOf(s, title), 2)), c.owner);
        s.press("?Close");
      });
      fam.list();
    }
  }
}

// A favourite of a report that no list of the program keeps is not opened: Open says so.
TEST_F(SavedFormatKit, AFavouriteOfAReportNoListKeepsIsNotOpened) {
  const sf::Family retired{"APLimits", "Retired Listing", "A/P Retired Listing"};
  std::string error;
  ASSERT_EQ(sf::addFavourite(retired, 77, "Old favourite", error), sf::Favourite::Added) << error;
  drv.onOpen("Favorite Reports", [&](ui::Screen& s) {
    const auto rows = s.rows("?Browse:1");
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].size() > 1 && rows[i][1] == "Old favourite") s.select("?Browse:1", int(i) + 1);
    drv.answer(1);
    s.press("?Open");
    ASSERT_FALSE(drv.shown().empty());
    EXPECT_EQ(drv.shown().back(), "message|Favorite Reports|No report of this program prints \"A/P Retired Listing\" formats.");
    s.press("?Close");
  });
  twkap::BrowseFavoriteReports();
}
// Delete asks first: No keeps the format, highlighted as it was; Yes deletes it and nothing else.
TEST_F(SavedFormatKit, DeleteAsksFirstAndNoKeepsTheFormat) {
  for (const Family& fam : families()) {
    SCOPED_TRACE(fam.name);
    const std::string doomed = std::string("Doomed ") + fam.name, kept = std::string("Alpha ") + fam.name;
    fam.format(kept, "ANN", 0);
    fam.format(doomed, "ANN", 0);
    drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
      struct Step {
        const char* answer;
        bool listed;
      };
      for (const Step& step : {Step{"&No", true}, Step{"&Yes", false}}) {
        SCOPED_TRACE(step.answer);
        s.select("?Browse:1", rowOf(s, doomed));
        const size_t before = drv.shown().size();
        drv.answer(std::string(step.answer));
        drv.onNext([](ui::Screen&) {});   // the form opened to delete asks, then closes itself
        s.press("?Delete");
        ASSERT_EQ(drv.shown().size(), before + 1);
        EXPECT_NE(drv.shown().back().find("Are you sure you want to delete the highlighted record?"), std::string::npos);
        bool listed = false, other = false;
        for (const auto& r : s.rows("?Browse:1")) {
          listed |= !r.empty() && r[0] == doomed;
          other |= !r.empty() && r[0] == kept;
        }
        EXPECT_EQ(listed, step.listed);
        EXPECT_TRUE(other);
        if (step.listed) {
          EXPECT_EQ(highlighted(s), doomed);
        }
      }
      s.press("?Close");
    });
    fam.list();
  }
}


// A format added from the list is the current user's, whoever owns the format highlighted when Add
// was pressed.
TEST_F(SavedFormatKit, AFormatAddedIsTheCurrentUsersWhateverFormatIsHighlighted) {
  const std::string me = rt::clip(UserID.str());
  ASSERT_FALSE(me.empty());
  ASSERT_NE(me, "BOB");
  for (const Family& fam : families()) {
    SCOPED_TRACE(fam.name);
    const std::string bobs = std::string("Bob's ") + fam.name, mine = std::string("New ") + fam.name;
    fam.format(bobs, "BOB", 0);
    const std::string prefix = std::string("?") +
                               (std::string(fam.name) == "PO listing" ? "POL" : std::string(fam.name) == "check register" ? "GLL" : "APL");
    drv.onOpen(fam.listTitle, [&](ui::Screen& s) {
      s.select("?Browse:1", rowOf(s, bobs));
      drv.onNext([&](ui::Screen& f) {
        f.type(prefix + ":ReportTitle", mine);
        f.press("?OK");
      });
      s.press("?Insert");
      EXPECT_EQ(rt::clip(s.cell("?Browse:1", rowOf(s, mine), 2)), me);
      EXPECT_EQ(rt::clip(s.cell("?Browse:1", rowOf(s, bobs), 2)), "BOB");
      s.press("?Close");
    });
    fam.list();
  }
}

}  // namespace
}  // namespace saved_format_kit_test
