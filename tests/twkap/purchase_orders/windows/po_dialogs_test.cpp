// The small windows of purchase-order entry driven as a user drives them: the PO search, the
// duplicate dialog and the purchasing agents' drop-list editor.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "rt/datetime.h"
#include "ui/keys.h"
#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/drop_lists.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"

using namespace po_test;

namespace {

// Runs the purchase-order search, the duplicate dialog and the agents' drop-list editor with
// scripted input. A test queues a callback under a window's title with drv.onOpen, then calls the
// window's procedure, which runs the callback while the window is up. Replies to message boxes and
// calendars are queued before the action that raises them. Results are read from shared state:
// MOD().SearchPOID for the search, number_ and dates_ for the duplicate dialog, and the DropList
// rows for the editor.
class Search : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    APVendorRecord abc;
    abc.VendorID = 8;
    abc.VendorName = "ABC Supply";
    abc.Active = 1;
    put("APVendor", abc);
    // number, vendor, fully reconciled
    po(1, "PO-ABC-1", 7, false);
    po(2, "12", 7, false);
    po(3, "500", 8, false);
    po(4, "600", 7, true);
  }
  // Saved through the PO rules under the number typed, and marked fully reconciled by them.
  void po(uint32_t id, const char* number, uint32_t vendor, bool reconciled) {
    // savePO fills in h.POID, and the check against `id` ties the numbers used later (3 for "500",
    // 4 for "600") to the order of the calls in SetUp. Adding or reordering a PO there shifts
    // those ids. An ASSERT in this helper returns from the helper, not from SetUp.
    POMasterRecord h;
    h.PONumber = number;
    h.VendorID = vendor;
    std::vector<PODetailRecord> none;
    ASSERT_TRUE(po::savePO(h, none, true, 0).ok) << number;
    ASSERT_EQ(h.POID, id) << number;
    if (reconciled) {
      ASSERT_TRUE(po::markFullyReconciled(id)) << number;
    }
  }
  // The PO numbers listed, in order.
  static std::vector<std::string> numbers(ui::Screen& f) {
    std::vector<std::string> out;
    for (const auto& r : f.rows("?List1")) out.push_back(r[0]);
    return out;
  }
  // SearchPOID is set to 0 before each search, so a PO id found in it afterwards was put there by
  // this search and not left by an earlier one.
  void search(bool all, std::function<void(ui::Screen&)> fn) {
    po_ui::MOD().SearchAll = all ? 1 : 0;
    po_ui::MOD().SearchPOID = 0;
    drv.onOpen("Search the Purchase Order File", std::move(fn));
    SearchPOMaster();
  }
};

TEST_F(Search, OpensWithEveryOfferedPOAndFiltersOnGo) {
  using V = std::vector<std::string>;
  search(false, [&](ui::Screen& f) {
    EXPECT_EQ(f.control("?OK").text(), "OK");
    EXPECT_EQ(f.control("?Go").text(), "Go");
    // PO numbers sort as text: "12", "500", "PO-ABC-1" have the ids 2, 3 and 1. "600" is missing
    // because it is fully reconciled and SearchAll is 0.
    EXPECT_EQ(numbers(f), (V{"12", "500", "PO-ABC-1"})) << "every open PO at once, in PO number order";
    EXPECT_EQ(f.rows("?List1")[1], (V{"500", "ABC Supply"})) << "each PO with its vendor";
    const auto& rows = f.browse("?List1").rows();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].cells[0].bg, i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor) << "alternate rows shaded, row " << i + 1;
    struct Case {
      const char* text;
      V found;
    };
    // The text is matched anywhere in the PO number or the vendor's name, ignoring case: "abc"
    // finds "500" through ABC Supply and "PO-ABC-1" through its own number. A leading blank counts
    // as part of the text, so " 12" finds nothing, while an empty text brings all three back.
    for (const Case& c : {Case{"abc", {"500", "PO-ABC-1"}}, Case{"ACME", {"12", "PO-ABC-1"}}, Case{" 12", {}},
                          Case{"12", {"12"}}, Case{"", {"12", "500", "PO-ABC-1"}}, Case{"zz", {}}}) {
      f.type("?SearchText", c.text);   // accepting the text is Go
      EXPECT_EQ(numbers(f), c.found) << "\"" << c.text << "\"";
      EXPECT_EQ(f.control("?List1").window().focused(), &f.control("?List1")) << "the list takes the focus";
      // Selection counts from 1, and 0 means that no row is selected, which is the state of an
      // empty list.
      EXPECT_EQ(f.browse("?List1").selected(), c.found.empty() ? 0 : 1) << "its first row selected";
    }
    f.type("?SearchText", "500");
    f.press("?Go");
    f.press("?OK");
  });
  // The id handed back is 3, the POID of PO "500", which was the sole row left by the filter.
  EXPECT_EQ(po_ui::MOD().SearchPOID, 3u);
}

TEST_F(Search, FullyReconciledPOsOnlyWhenTheListShowsThem) {
  search(true, [&](ui::Screen& f) {
    EXPECT_EQ(numbers(f), (std::vector<std::string>{"12", "500", "600", "PO-ABC-1"}));
    f.type("?SearchText", "600");
    f.control("?OK").focus();   // the focus landing on OK takes the highlighted PO
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 4u);
  // The same text now finds nothing, since with SearchAll at 0 the filter works on the open POs
  // alone. OK on an empty list must leave the 0 that search() stored.
  search(false, [&](ui::Screen& f) {
    f.type("?SearchText", "600");
    EXPECT_TRUE(f.rows("?List1").empty());
    f.press("?OK");   // nothing found: nothing handed back
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 0u);
}

TEST_F(Search, CancelAndDoubleClick) {
  search(false, [&](ui::Screen& f) {
    // Row 2 is "500", id 3. Highlighting it is not a choice: Cancel leaves 0, while the
    // double-click below on the same row hands back 3.
    f.select("?List1", 2);
    f.press("?Cancel");
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 0u) << "Cancel leaves the caller's 0";
  search(false, [&](ui::Screen& f) { f.doubleClick("?List1", 2); });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 3u);
}

class Duplicate : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    original_.POID = 1;
    original_.VendorID = 7;
    original_.PONumber = "PO-7";
    original_.IssueDate = rt::date(3, 1, 2026);
    original_.DeliveryDate = rt::date(3, 15, 2026);
  }
  // SetFile and TryNext read the first Systems row into the buffer, so the update rewrites that
  // row with its other fields as they were. This has to run before the dialog opens, which decides
  // then which date rows to show.
  void companyShowsDates(uint8_t accept, uint8_t delivery, uint8_t deadline) {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.Open();
    a.SetFile();
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    b.POShowAcceptDate = accept;
    b.POShowDeliveryDate = delivery;
    b.POShowDeadlineDate = deadline;
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  // True means the dialog was left by Proceed, false by Cancel or by closing. The entries land in
  // number_ and dates_ while the dialog is still up, so a callback can check them straight after a
  // key or button.
  bool run(std::function<void(ui::Screen&)> fn) {
    drv.onOpen("Duplicate Purchase Order", std::move(fn));
    return DuplicatePO(original_, number_, dates_);
  }
  POMasterRecord original_;
  std::string number_ = "Copy of PO-7";
  po::DuplicateDates dates_{rt::date(4, 1, 2026), 0, rt::date(4, 15, 2026), 0};
};

TEST_F(Duplicate, NewDatesTakeTheCalendarAndTheDateKeys) {
  companyShowsDates(1, 1, 0);
  const int32_t april1 = rt::date(4, 1, 2026), may2 = rt::date(5, 2, 2026);
  EXPECT_TRUE(run([&](ui::Screen& d) {
    EXPECT_EQ(d.text("?PONumberOriginal"), "PO-7");
    // each heading stands over its column: the original's figures and the new PO's entries
    const std::pair<const char*, const char*> columns[] = {
        {"?PONumberOriginal", "?MOD:PONumber"}, {"?IssueDateOriginal", "?MOD:IssueDate"}, {"?AcceptDateOriginal", "?MOD:DeliverAfterDate"}};
    for (const auto& [original, entry] : columns) {
      EXPECT_EQ(d.control("?OriginalHeading").pos().x, d.control(original).pos().x) << original;
      EXPECT_EQ(d.control("?NewHeading").pos().x, d.control(entry).pos().x) << entry;
    }
    EXPECT_EQ(d.text("?MOD:PONumber"), "Copy of PO-7");
    EXPECT_FALSE(d.hidden("?AcceptDateRow"));
    EXPECT_TRUE(d.hidden("?DeadlineDateRow")) << "a date the company does not use";
    for (const char* b : {"?IssueCalendar", "?AcceptCalendar", "?DeliveryCalendar", "?DeadlineCalendar"})
      EXPECT_EQ(d.control(b).tip(), "Select a Date") << b;
    // each row's calendar button and F2 in its new date: a date picked replaces it, no pick leaves it
    drv.answerDate(may2);
    d.press("?AcceptCalendar");
    EXPECT_EQ(dates_.deliverAfter, may2);
    drv.answerDate(0);
    d.press("?AcceptCalendar");
    EXPECT_EQ(dates_.deliverAfter, may2);
    d.control("?MOD:DeliveryDate").focus();
    drv.answerDate(may2 + 1);
    d.key("?MOD:DeliveryDate", ui::F2Key);
    EXPECT_EQ(dates_.delivery, may2 + 1);
    // the date keys: a week on, a month back
    d.control("?MOD:IssueDate").focus();
    d.key("?MOD:IssueDate", ui::QuoteKey);
    // From April 1 the quote key adds seven days, giving April 8, and the left bracket then goes
    // back one month to March 8.
    EXPECT_EQ(dates_.issue, april1 + 7);
    d.key("?MOD:IssueDate", ui::LBracketKey);
    EXPECT_EQ(dates_.issue, rt::date(3, 8, 2026));
    int calendars = 0;
    // Each comparison adds 1 when the entry begins with the calendar's title. The three are the
    // two button presses and the F2 key; the date keys change the date without opening a calendar.
    for (const auto& s : drv.shown()) calendars += s.rfind("calendar|Select a Date", 0) == 0;
    EXPECT_EQ(calendars, 3);
    d.press("?Proceed");
  }));
  EXPECT_EQ(dates_.deadline, 0) << "a hidden row goes back as it came";
  // each new date shows by its own setting
  for (const auto& [accept, delivery, deadline] : {std::tuple{1, 0, 0}, std::tuple{0, 1, 0}, std::tuple{0, 0, 1}}) {
    companyShowsDates(uint8_t(accept), uint8_t(delivery), uint8_t(deadline));
    EXPECT_FALSE(run([&](ui::Screen& d) {
      EXPECT_EQ(d.hidden("?AcceptDateRow"), !accept);
      EXPECT_EQ(d.hidden("?DeliveryDateRow"), !delivery);
      EXPECT_EQ(d.hidden("?DeadlineDateRow"), !deadline);
      d.press("?Cancel");
    }));
  }
}

TEST_F(Duplicate, ABlankNumberIsRefusedAndCancelConfirmsNothing) {
  EXPECT_TRUE(run([&](ui::Screen& d) {
    d.type("?MOD:PONumber", "");
    // The reply has to be waiting before Proceed, because the blank number raises a message box
    // there. After it the same dialog is still up, and a second Proceed with "PO-8" is accepted.
    drv.answer(1);
    d.press("?Proceed");
    EXPECT_TRUE(showed("No PO Number Provided"));
    EXPECT_EQ(d.title(), "Duplicate Purchase Order") << "the dialog stays open";
    d.type("?MOD:PONumber", "PO-8");
    d.press("?Proceed");
  }));
  EXPECT_EQ(number_, "PO-8");
  EXPECT_FALSE(run([&](ui::Screen& d) { d.press("?Cancel"); }));
  EXPECT_FALSE(run([&](ui::Screen& d) { d.close(); }));
}

class Agents : public Windows {
 protected:
  static std::vector<std::string> values(ui::Screen& l) {
    std::vector<std::string> out;
    for (const auto& r : l.rows("?Browse:1")) out.push_back(r[0]);
    return out;
  }
  // Adds or changes a value through the value form.
  void form(ui::Screen& l, const char* button, const char* title, const std::string& value, bool refused = false) {
    // The callback holds `title` by reference, so it must run before form() returns; the press
    // below sees to that. A refused value leaves the form up, and it then has to be left by Cancel
    // for the press to return.
    drv.onOpen(title, [&, value, refused](ui::Screen& d) {
      d.type("?DPL:StringVal", value);
      d.press("?OK");
      if (!refused) return;
      EXPECT_EQ(d.title(), title) << "a refused value keeps the form open";
      d.press("?Cancel");
    });
    l.press(button);
  }
};

TEST_F(Agents, TheListIsKeptFromTheMenuInItsEditor) {
  bool onMenu = false;
  for (const auto& p : exportedProcedures())
    if (p.group == "&Purchase Orders" && p.name == "PurchasingAgents") onMenu = true;
  ASSERT_TRUE(onMenu) << "the purchasing agents are on the host's menu";
  using V = std::vector<std::string>;
  // This value in a different list is there for the last check: nothing done in the agents' editor
  // may change it.
  ASSERT_TRUE(addDropListValue("APV Classification", "Electrical", "ADM", 1));   // another list
  drv.onOpen("Drop List: POM Purchasing Agent", [&](ui::Screen& l) {
    EXPECT_TRUE(l.hidden("?Select")) << "kept, not looked up";
    EXPECT_TRUE(values(l).empty());
    EXPECT_TRUE(l.disabled("?Change") && l.disabled("?Delete"));
    form(l, "?Insert", "Adding a Drop List Value", "Lee Park");
    form(l, "?Insert", "Adding a Drop List Value", "dana smith");
    // Comparing plain characters would put "Lee Park" first, since capitals come before small
    // letters; ignoring case puts "dana smith" on top.
    EXPECT_EQ(values(l), (V{"dana smith", "Lee Park"})) << "in value order, case ignored";
    // refusals: a value already there (case ignored) and a blank one
    form(l, "?Insert", "Adding a Drop List Value", "LEE PARK", true);
    form(l, "?Insert", "Adding a Drop List Value", "", true);
    EXPECT_EQ(shown, (V{"Drop List", "Drop List"}));
    l.select("?Browse:1", 1);
    // The new text differs from the old by case alone. A value is not refused as a duplicate of
    // itself, though "LEE PARK" was refused against another row.
    form(l, "?Change", "Changing a Drop List Value", "Dana Smith");
    EXPECT_EQ(values(l), (V{"Dana Smith", "Lee Park"}));
    EXPECT_EQ(l.browse("?Browse:1").selected(), 1) << "on the value changed";
    l.select("?Browse:1", 2);
    drv.answer("&No");
    l.press("?Delete");
    EXPECT_EQ(values(l).size(), 2u) << "No keeps it";
    drv.answer("&Yes");
    l.press("?Delete");
    EXPECT_EQ(values(l), V{"Dana Smith"});
    // the value deleted at another station while its form is open: OK tells it and keeps the form
    const auto agents = [] { return dropListRows("POM Purchasing Agent"); };
    // The deletion happens inside the callback, after Change has opened the form and before OK,
    // which is the moment another station could do it.
    drv.onOpen("Changing a Drop List Value", [&](ui::Screen& d) {
      ASSERT_TRUE(removeDropListValue(agents().at(0).RecordID));
      d.type("?DPL:StringVal", "Dana Smyth");
      d.press("?OK");
      EXPECT_EQ(d.title(), "Changing a Drop List Value") << "the form stays open";
      d.press("?Cancel");
    });
    l.press("?Change");
    EXPECT_TRUE(agents().empty()) << "nothing written in its place";
    // the value shown deleted (and typed again) at another station: Change tells it and shows the
    // list as it is now, no form opened on what is gone
    ASSERT_TRUE(addDropListValue("POM Purchasing Agent", "Dana Smith", "ADM", 1));
    l.select("?Browse:1", 1);
    drv.answer(1);
    l.press("?Change");
    ASSERT_FALSE(drv.shown().empty());
    EXPECT_EQ(drv.shown().back(), "message|Drop List|This value is no longer in the list.");
    // The third title comes from the OK on the deleted value. The message answered through
    // drv.answer is looked for in drv.shown(), which also holds its text.
    EXPECT_EQ(shown, (V{"Drop List", "Drop List", "Drop List"}));
    EXPECT_EQ(values(l), V{"Dana Smith"});
    // and a value shown that is gone when Delete is answered Yes: the delete is told as failed
    ASSERT_TRUE(removeDropListValue(agents().at(0).RecordID));
    ASSERT_TRUE(addDropListValue("POM Purchasing Agent", "Dana Smith", "ADM", 1));
    l.select("?Browse:1", 1);
    drv.answer("&Yes");
    l.press("?Delete");
    EXPECT_EQ(shown, (V{"Drop List", "Drop List", "Drop List", "Record Not Found Deleting DropList"}));
    // the first of three deleted, then the last: the row shown goes, never its neighbour
    form(l, "?Insert", "Adding a Drop List Value", "Avery Lane");
    form(l, "?Insert", "Adding a Drop List Value", "Zed Young");
    ASSERT_EQ(values(l), (V{"Avery Lane", "Dana Smith", "Zed Young"}));
    for (const char* doomed : {"Avery Lane", "Zed Young"}) {
      const V now = values(l);
      // The row is worked out anew each time: "Avery Lane" is row 1 of three, and "Zed Young" is
      // row 2 once Avery is gone. find counts from 0 and the list from 1, hence the added 1.
      l.select("?Browse:1", int(std::find(now.begin(), now.end(), doomed) - now.begin()) + 1);
      drv.answer("&Yes");
      l.press("?Delete");
    }
    EXPECT_EQ(values(l), V{"Dana Smith"});
    l.press("?Close");
  });
  PurchasingAgents();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(dropListValues("POM Purchasing Agent"), std::vector<std::string>{"Dana Smith"});
  EXPECT_EQ(dropListValues("APV Classification"), std::vector<std::string>{"Electrical"}) << "other lists untouched";
}

}  // namespace
