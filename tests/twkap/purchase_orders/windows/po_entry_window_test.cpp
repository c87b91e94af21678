// PO entry as the user meets it beyond the basics: vendors by name and from the name list, moving
// lines, the default job's tax rate and notes, the Alternate ship-to address, attachments dropped
// and previewed, and on the line form the item lookup by vendor, the minimum order and the
// priority vendors.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <dlfcn.h>
#include <sqlite3.h>

#include "budget_lines.h"
#include "company_builder.h"
#include "window_fixture.h"
#include "twkap/shared/drop_lists.h"
#include "twkap/setup/job_setup.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/vendors/vendor_logic.h"
#include "command.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "rt/datetime.h"
#include "rt/picture.h"

using namespace po_test;

namespace {

// Exercises the purchase-order form, its line form and the lists they open, by scripted input
// against company records on file. The fixture adds vendors 8 and 9 and the name of user ADM to
// what the Windows fixture provides. A test stores records, queues callbacks by window title and
// replies to questions, then opens a PO through insertPO, changePO or a menu procedure. Inner
// windows are scripted inside the callback of the window that opens them. Afterwards the saved
// records are checked, often with stored() against expected(). Settings such as Reinsert and
// ViewOnly are shared and outlive a form.
class Entry : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    // With Reinsert at 0 the form closes after one saved PO, and Insert adds a single line. Tests
    // about repeated entry set it to 1 themselves, and TearDown puts 1 back whatever a test left.
    po_ui::MOD().Reinsert = 0;
    // Vendor 8 is active and vendor 9 is not, so 9 raises the inactive-vendor question. "Acorn
    // Tools" shares its first two letters with vendor 7, "Acme Supply", which makes "ac"
    // ambiguous.
    for (auto [id, name, active] : {std::tuple{8u, "Acorn Tools", 1}, std::tuple{9u, "Zeta Inc", 0}}) {
      APVendorRecord v;
      v.VendorID = id;
      v.VendorName = name;
      v.Active = uint8_t(active);
      put("APVendor", v);
    }
    UserFileRecord u;
    u.UserID = "ADM";
    u.FirstName = "Dana";
    u.LastName = "Smith";
    put("UserFile", u);
  }
  void TearDown() override {
    po_ui::MOD().Reinsert = 1;
    Windows::TearDown();
  }
  uint32_t ids_ = 100;
  // Adds one vendor's price for an item. A lower priority number ranks higher: with 1 for vendor 8
  // and 2 for vendor 7, vendor 8 is the one offered as better. `min` is the minimum order that the
  // line form proposes as its quantity.
  void price(const char* item, uint32_t vendor, int priority, const char* p, const char* min) {
    INVendorRecord r;
    r.RecordID = ++ids_;
    r.ItemID = item;
    r.VendorID = vendor;
    r.Priority = uint8_t(priority);
    r.UnitName = "EA";
    r.Price = dec(p);
    r.MinimumOrder = dec(min);
    put("INVendor", r);
  }
};

TEST_F(Entry, TheVendorIsTypedByNameOrChosenFromTheNameList) {
  insertPO([&](ui::Screen& f) {
    f.press("?MoreVendorInfo");       // no vendor yet: nothing to tell
    f.type("?EnteredVendor", "acm");  // one name starts so: taken, the name list stays shut
    EXPECT_EQ(f.text("?LocalVendorName"), "Acme Supply");
    EXPECT_FALSE(f.control("?LocalVendorName").droppedDown());
    f.type("?EnteredVendor", "ac");   // Acme Supply and Acorn Tools: the first is taken
    EXPECT_EQ(f.text("?EnteredVendor"), "7");
    EXPECT_EQ(f.text("?LocalVendorName"), "Acme Supply");
    EXPECT_TRUE(f.control("?LocalVendorName").droppedDown()) << "the name list drops down to offer both";
    f.choose("?LocalVendorName", "Acorn Tools");
    EXPECT_EQ(f.text("?EnteredVendor"), "8");
    // No to the inactive vendor clears both the number and the name, so nothing is left of the
    // vendor chosen before it.
    drv.answer("&No");   // "Inactive Vendor Selected"
    f.type("?EnteredVendor", "9");
    EXPECT_TRUE(showed("Inactive Vendor Selected"));
    EXPECT_EQ(f.text("?EnteredVendor"), "");
    EXPECT_EQ(f.text("?LocalVendorName"), "");
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
    f.type("?EnteredVendor", "qq");   // no such name: the vendor list, cancelled
    EXPECT_EQ(f.text("?LocalVendorName"), "");
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) {
      l.select("?Browse:1", 1).press("?Select");
    });
    f.key("?EnteredVendor", ui::F2Key);   // F2 opens the vendor list
    EXPECT_EQ(f.text("?EnteredVendor"), "7");
    drv.answer(1);
    f.press("?MoreVendorInfo");
    bool told = false;
    // Messages are logged as kind, title and text joined by bars. The test is for the beginning of
    // the entry, so the details after the vendor's name may vary.
    for (const auto& m : drv.shown()) told = told || m.rfind("message|Additional Subcontractor Info|Acme Supply|", 0) == 0;
    EXPECT_TRUE(told) << "the vendor's details";
    // a name nobody has, the list closed: the order keeps its vendor and the terms typed
    f.type("?POM:Terms", "Net 10");
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
    f.type("?EnteredVendor", "qq");
    EXPECT_EQ(f.text("?EnteredVendor"), "qq") << "left as typed, to be mended";
    EXPECT_EQ(f.text("?LocalVendorName"), "Acme Supply");
    EXPECT_EQ(f.text("?POM:Terms"), "Net 10");
    // a number no vendor has opens the vendor list: closed, the vendor stays; a vendor chosen is taken
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
    // An unknown number and an unknown name end differently when the list is closed: "999" gives
    // way to the vendor kept, 7, while "qq" above stays in the field.
    f.type("?EnteredVendor", "999");
    EXPECT_EQ(f.text("?EnteredVendor"), "7");
    EXPECT_EQ(f.text("?LocalVendorName"), "Acme Supply");
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) {
      const auto rows = l.rows("?Browse:1");
      int at = 0;
      // Looks in all cells of a row, so the column order does not matter. `at` is 0 until the
      // first match and then holds the row counted from 1, which also ends the outer loop.
      for (size_t i = 0; i < rows.size() && !at; ++i)
        for (const auto& cell : rows[i]) at = !at && cell == "Acorn Tools" ? int(i) + 1 : at;
      ASSERT_NE(at, 0) << "Acorn Tools is not listed";
      l.select("?Browse:1", at).press("?Select");
    });
    f.type("?EnteredVendor", "999");
    EXPECT_EQ(f.text("?EnteredVendor"), "8");
    EXPECT_EQ(f.text("?LocalVendorName"), "Acorn Tools");
    f.press("?Cancel");
  });
}

TEST_F(Entry, LinesMoveToTheTopAndBottomAndKeepThatOrder) {
  // The four lines differ in quantity alone, so the quantities 1 to 4 serve as their names when
  // the order is checked at the end.
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 1), jobLine("1001", "010100L", "2", 1), jobLine("1001", "010100L", "3", 1),
                             jobLine("1001", "010100L", "4", 1)});
  changePO(id, [&](ui::Screen& f) {
    // Moving row 4 to the top gives 4, 1, 2, 3. Row 2 is then the line of quantity 1, and sending
    // it to the bottom gives 4, 2, 3, 1. The highlight follows the line moved.
    f.select("?Lines", 4).press("?MoveTop");
    EXPECT_EQ(f.browse("?Lines").selected(), 1);
    f.select("?Lines", 2).press("?MoveBottom");
    EXPECT_EQ(f.browse("?Lines").selected(), 4);
    drv.onOpen("Changing Purchase Order Detail", [&](ui::Screen& l) { l.press("?Cancel"); });
    f.key("?Lines", ui::TabKey);   // Tab opens the highlighted line
    f.select("?Lines", 1).press("?MoveUp");   // nothing above the first row
    drv.answer("&No");                        // "Assign Default Job ID?"
    f.press("?OK");
  });
  std::vector<std::string> order;
  // linesOf reads the lines as saved, so this checks that OK stored the new order. normalized()
  // drops trailing zeros, so the text is "4" whatever the scale.
  for (const auto& l : po::linesOf(id)) order.push_back(Decimal(l.QtyOrdered).normalized().toPlainString());
  EXPECT_EQ(order, (std::vector<std::string>{"4", "2", "3", "1"}));
  // Moving lines changes no quantity or amount, so the totals kept for items and cost codes must
  // still agree with those expected.
  EXPECT_EQ(stored(), expected());
}

// Lines are added one after another while the user asks for more, the one added highlighted; a
// change opens its one line; an invoiced line is not deleted; with no line, Change, Delete and the
// moves do nothing.
TEST_F(Entry, LinesAreAddedInTurnAndChangedOrDeletedByTheLineHighlighted) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10), jobLine("1001", "010100L", "2", 10)});
  // Invoices one unit of the first line, which ordered one. That is the line whose deletion is
  // refused further down.
  invoice(id, 0, "1");
  po_ui::MOD().Reinsert = 1;
  changePO(id, [&](ui::Screen& f) {
    ASSERT_EQ(f.rows("?Lines").size(), 2u);
    ASSERT_NE(f.cell("?Lines", 1, 3).find("1.0000"), std::string::npos) << "the invoiced line first";
    // Insert opens a new line form after each OK while Reinsert is 1. Two callbacks fill in lines
    // and the third cancels, which ends the run; without the third the chain would have no
    // scripted end.
    for (const char* text : {"Lumber", "Nails"}) {
      drv.onOpen("Adding Purchase Order Detail", [&, text](ui::Screen& l) {
        l.choose("?Type", "G/L Account");
        l.type("?POD:Account", "5000");
        l.type("?POD:Description", text);
        l.type("?UnitPrice", "12");
        l.press("?OK");
      });
    }
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) { l.press("?Cancel"); });
    f.press("?Insert");   // one line after another until the user cancels
    ASSERT_EQ(f.rows("?Lines").size(), 4u);
    EXPECT_EQ(f.cell("?Lines", 4, 2), "Nails");
    EXPECT_EQ(f.browse("?Lines").selected(), 4) << "the line added last is highlighted";
    drv.onOpen("Changing Purchase Order Detail", [&](ui::Screen& l) {
      l.type("?POD:Description", "Spikes");
      l.press("?OK");
    });
    // Reinsert is still 1 here, yet one callback is enough: a change does not go on to another
    // line.
    f.select("?Lines", 3).press("?Change");   // a change opens its own line, once
    EXPECT_EQ(f.cell("?Lines", 3, 2), "Spikes");
    EXPECT_EQ(f.browse("?Lines").selected(), 3);
    // One press of Delete asks twice here, first for confirmation and then to report the invoiced
    // line, so the two replies are queued in that order.
    drv.answer("&Yes");   // "Confirm Delete"
    drv.answer(1);        // "Line Invoiced"
    f.select("?Lines", 1).press("?Delete");
    EXPECT_TRUE(showed("Line Invoiced"));
    EXPECT_EQ(f.rows("?Lines").size(), 4u) << "the invoiced line stays";
    drv.answer("&Yes");   // "Confirm Delete"
    f.select("?Lines", 2).press("?Delete");
    EXPECT_EQ(f.rows("?Lines").size(), 3u);
    drv.answer("&No");   // "Assign Default Job ID?"
    f.press("?OK");
  });
  std::vector<std::string> kept;
  // The first line has no description, which leaves " 1" with its leading blank. No quantity was
  // typed for "Spikes" and "Nails", so they were saved with 1.
  for (const auto& l : po::linesOf(id)) kept.push_back(rt::clip(l.Description.str()) + " " + Decimal(l.QtyOrdered).normalized().toPlainString());
  EXPECT_EQ(kept, (std::vector<std::string>{" 1", "Spikes 1", "Nails 1"}));
  EXPECT_EQ(stored(), expected());
  insertPO([&](ui::Screen& f) {
    // Both logs grow through the whole test, so their sizes are noted first and compared after the
    // presses. Any window or message raised by a button on the empty list would change one of
    // them.
    const std::size_t windows = drv.opened().size(), said = drv.shown().size();
    for (const char* b : {"?Change", "?Delete", "?MoveUp", "?MoveDown", "?MoveTop", "?MoveBottom"}) f.press(b);
    EXPECT_EQ(drv.opened().size(), windows) << "no line to change";
    EXPECT_EQ(drv.shown().size(), said) << "no line to delete";
    EXPECT_TRUE(f.rows("?Lines").empty());
    f.press("?Cancel");
  });
}

TEST_F(Entry, TheDefaultJobBringsItsTaxRateAndImportantNotes) {
  // Job 1003 has a tax rate of its own and no name; job 2001 has a name and no rate. The first is
  // for the rate and the notes, the second for finding a job by part of its name.
  JCHeaderRecord j;
  j.JobID = "1003";
  j.Active = 1;
  j.APTaxRate = dec("6.5");
  put("JCHeader", j);
  JCHeaderRecord harbor;
  harbor.JobID = "2001";
  harbor.JobName = "Harbor Tower";
  harbor.Active = 1;
  put("JCHeader", harbor);
  note("JCHeader", "", "1003", 4, "Gate code");
  note("JCHeader", "", "1003", 9, "Crane");
  note("JCHeader", "", "1003", 1, "Billing only");
  insertPO([&](ui::Screen& f) {
    // The box is cleared first so that the later check for "1" shows that taking the job with a
    // tax rate ticks it again.
    f.check("?POM:Taxable", false);
    // One reply for each of the two notes that appear. The third note, of type 1, must raise no
    // message.
    drv.answer(1).answer(1);
    f.type("?POM:DefaultJob", "1003");
    EXPECT_EQ(count("Important Job Note"), 2) << "remind types 4 and 9 only";
    EXPECT_EQ(f.text("?TaxRate"), "6.500%");
    EXPECT_EQ(f.control("?POM:Taxable").binding().get(), "1");
    f.type("?POM:DefaultJob", "harbor");   // part of a job's name
    EXPECT_EQ(f.text("?POM:DefaultJob"), "2001");
    f.press("?Cancel");
  });
  // the notes are shown as the job is typed, not again as OK saves the order
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.answer(1).answer(1);
    f.type("?POM:DefaultJob", "1003");
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
  });
  // The count runs over both orders: two notes in the cancelled one and two in the saved one.
  // Notes shown again by OK would make it 6.
  EXPECT_EQ(count("Important Job Note"), 4) << "twice for each order, on typing only";
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
}

TEST_F(Entry, ShipToAddressesOfCustomersJobsAndTypedByTheUser) {
  ARCustRecord c;
  c.CustomerID = 5;
  c.CustomerName = "Harbor Homes";
  c.City = "Reno";
  c.State = "NV";
  c.Zip = "89501";
  c.Contact = "Ann Lee";
  put("ARCust", c);
  uint32_t n = 0;
  // The ship-to addresses have ZIPs other than the customer's 89501, so the address line tells
  // whether the ZIP came from the ship-to or from the customer.
  for (const auto& [site, zip] : {std::pair{"Lot 12", "89431"}, std::pair{"Lot 40", "89436"}}) {
    ARShipToRecord a;
    a.RecordID = ++n;
    a.CustomerID = 5;
    a.Name = site;
    a.Address1 = "1 Main";
    a.City = "Sparks";
    a.State = "NV";
    a.Zip = zip;
    put("ARShipTo", a);
  }
  insertPO([&](ui::Screen& f) {
    f.choose("?POM:ShipToType", "Customer");
    EXPECT_FALSE(f.hidden("?Alternate"));
    // The reply is for the message raised because no customer is entered yet: Alternate lists a
    // customer's addresses and has none to list.
    drv.answer(1);
    f.press("?Alternate");
    EXPECT_TRUE(showed("No Customer Selected"));
    f.type("?POM:ShipToCustomer", "5");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Harbor Homes");
    drv.onOpen("Shipping Information", [&](ui::Screen& w) {
      EXPECT_EQ(w.text("?POM:ShipToContact"), "Ann Lee") << "the customer's contact";
      w.press("?OK");
    });
    f.press("?ShipToButton");
    drv.onOpen("Ship To Addresses", [&](ui::Screen& l) {
      ASSERT_EQ(l.rows("?Browse:1").size(), 2u);
      l.select("?Browse:1", 2).press("?Select");
    });
    f.press("?Alternate");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Lot 40");
    EXPECT_EQ(f.text("?CityStateZipString"), "Sparks, NV  89436") << "the ship-to's own ZIP, not the customer's";
    // the first address chosen; then the list closed keeps the address chosen
    drv.onOpen("Ship To Addresses", [&](ui::Screen& l) {
      // The row is checked by name before it is chosen, so a change in the list's order fails here
      // and not in the address checks below.
      const auto rows = l.rows("?Browse:1");
      ASSERT_FALSE(rows.empty());
      ASSERT_EQ(rows[0][0], "Lot 12");
      l.select("?Browse:1", 1).press("?Select");
    });
    f.press("?Alternate");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Lot 12");
    drv.onOpen("Ship To Addresses", [&](ui::Screen& l) { l.close(); });
    f.press("?Alternate");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Lot 12");
    f.choose("?POM:ShipToType", "Job");
    EXPECT_TRUE(f.hidden("?Alternate"));
    drv.onOpen("Select a Job", [&](ui::Screen& l) {
      l.select("?Browse:1", 2).press("?Select");
    });
    f.type("?POM:ShipToJob", "77");   // no such job: the job list
    EXPECT_EQ(f.text("?POM:ShipToJob"), "1002");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Job 1002");
    // a number that is no job and in no job's name is filled out with zeros to a whole job id
    struct Length {
      ~Length() { JobIDLen = 10; }
    } length;
    JobIDLen = 4;
    JCHeaderRecord yard;
    yard.JobID = "9000";
    yard.JobName = "North yard";
    yard.Active = 1;
    put("JCHeader", yard);
    // With a length of 4, "9" gets zeros on its right and becomes "9000". The name "North yard"
    // holds no 9, so the job can't have been found by its name.
    f.type("?POM:ShipToJob", "9");
    EXPECT_EQ(f.text("?POM:ShipToJob"), "9000");
    EXPECT_EQ(f.text("?POM:ShipToName"), "North yard");
    // Choosing "Other" opens the shipping window by itself, so its callback has to be queued
    // before the choice.
    drv.onOpen("Shipping Information", [&](ui::Screen& w) {
      w.type("?POM:ShipToName", "Dock 4");
      w.type("?POM:ShipVia", "UPS");
      w.press("?OK");
    });
    f.choose("?POM:ShipToType", "Other");   // typed by the user
    EXPECT_EQ(f.text("?POM:ShipToName"), "Dock 4");
    EXPECT_EQ(f.text("?POM:ShipVia"), "UPS");
    f.press("?Cancel");
  });
}

// A ship-to job, vendor or customer not on file opens its list; the list closed keeps none, and a
// blank entry opens nothing.
TEST_F(Entry, AShipToNotOnFileOpensItsListAndClosedKeepsNone) {
  // The type is also the end of the field's name: "Job" gives "?POM:ShipToJob". A new row must
  // keep to that pattern.
  struct Row {
    const char* type;
    const char* list;   // the list's title
  } rows[] = {
      {"Job", "Select a Job"},
      {"Vendor", "Accounts Payable Vendors"},
      {"Customer", "Select a Customer"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    insertPO([&](ui::Screen& f) {
      f.choose("?POM:ShipToType", r.type);
      const std::string field = std::string("?POM:ShipTo") + r.type;
      // onOpen alone proves nothing, as a queued callback may never run. The flag records that the
      // list was really opened.
      bool listed = false;
      drv.onOpen(r.list, [&](ui::Screen& l) {
        listed = true;
        l.close();
      });
      f.type(field, "777");
      EXPECT_TRUE(listed);
      EXPECT_EQ(f.text(field), "");
      // A rejected id must not end up in the field of another ship-to type either, so the two
      // fields not in use are checked as well.
      for (const char* other : {"?POM:ShipToJob", "?POM:ShipToVendor", "?POM:ShipToCustomer"}) {
        if (field != other) {
          EXPECT_EQ(f.text(other), "") << other;
        }
      }
      const std::size_t windows = drv.opened().size();
      f.type(field, "");
      EXPECT_EQ(drv.opened().size(), windows) << "a blank entry opens no list";
      f.press("?Cancel");
    });
  }
}

// A ship-to job, vendor or customer chosen from its list, by the button beside it or after an id not
// on file, is kept with its address; the list closed on another row keeps the one shown.
TEST_F(Entry, AShipToChosenFromItsListIsKeptWithItsAddress) {
  APVendorRecord v;
  v.VendorID = 12;
  v.VendorName = "Delta Rentals";
  v.City = "Elko";
  v.Active = 1;
  put("APVendor", v);
  ARCustRecord c;
  c.CustomerID = 5;
  c.CustomerName = "Harbor Homes";
  c.City = "Reno";
  put("ARCust", c);
  ARCustRecord other;
  other.CustomerID = 6;
  other.CustomerName = "Bay Builders";
  put("ARCust", other);
  // Each row has a record to choose and a second one to highlight without choosing. The type also
  // completes the names of the entry field and of its lookup button.
  struct Row {
    const char* type;
    const char* list;     // the list's title
    const char* name;     // the row chosen
    const char* id;       // the id it puts in the field
    const char* another;  // a row highlighted before the list is closed
  } rows[] = {
      {"Job", "Select a Job", "Job 1002", "1002", "Job 1001"},
      {"Vendor", "Accounts Payable Vendors", "Delta Rentals", "12", "Acme Supply"},
      {"Customer", "Select a Customer", "Harbor Homes", "5", "Bay Builders"},
  };
  // the row of the list showing `text` in one of its cells
  auto rowWith = [](ui::Screen& l, const std::string& text) {
    const auto all = l.rows("?Browse:1");
    for (std::size_t i = 0; i < all.size(); ++i)
      for (const auto& cell : all[i])
        if (cell == text) return int(i) + 1;
    ADD_FAILURE() << text << " is not listed";
    return 0;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    const std::string field = std::string("?POM:ShipTo") + r.type;
    const std::string name = r.name, another = r.another;
    insertPO([&](ui::Screen& f) {
      f.choose("?POM:ShipToType", r.type);
      drv.onOpen(r.list, [&](ui::Screen& l) { l.select("?Browse:1", rowWith(l, name)).press("?Select"); });
      f.press(std::string("?LookupShipTo") + r.type);
      EXPECT_EQ(f.text(field), r.id);
      EXPECT_EQ(f.text("?POM:ShipToName"), name);
      // the address typed over is kept when the list is closed
      drv.onOpen("Shipping Information", [&](ui::Screen& w) {
        // "Gate 2" is on no record. If closing the list read the address again, the record's own
        // name would replace it and the check further down would fail.
        w.type("?POM:ShipToName", "Gate 2");
        w.press("?OK");
      });
      f.press("?ShipToButton");
      EXPECT_EQ(f.text("?POM:ShipToName"), "Gate 2");
      drv.onOpen(r.list, [&](ui::Screen& l) {
        // Another row is highlighted before the list is closed, so a form that took the
        // highlighted row without a Select would show the wrong id.
        l.select("?Browse:1", rowWith(l, another));
        l.close();
      });
      f.press(std::string("?LookupShipTo") + r.type);
      EXPECT_EQ(f.text(field), r.id) << "closed, the list keeps the one shown";
      EXPECT_EQ(f.text("?POM:ShipToName"), "Gate 2") << "and the address as it was";
      drv.onOpen(r.list, [&](ui::Screen& l) { l.select("?Browse:1", rowWith(l, name)).press("?Select"); });
      // Choosing the same record again does read its address: the name goes from "Gate 2" back to
      // the one on file.
      f.type(field, "777");   // not on file: its list
      EXPECT_EQ(f.text(field), r.id);
      EXPECT_EQ(f.text("?POM:ShipToName"), name);
      f.press("?Cancel");
    });
  }
}

TEST_F(Entry, FilesDroppedOnTheAttachmentsTabAreAttachedAndPreviewed) {
  const uint32_t other = newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  const auto file = std::filesystem::path(DataPath.str()) / "quote.pdf";
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // it is dropped on the form.
  std::ofstream(file) << "PDF";
  IniPath = DataPath.str();   // the suite's setup file, with the caption setting
  // Attaching takes effect at once and not with OK: the form is left by Cancel, and the attachment
  // is still found at the end. It also gives the second PO something it must not show.
  changePO(other, [&](ui::Screen& f) {   // another PO's attachment
    f.choose("?Sheet", 3);
    drv.answer("&Yes");   // "Attach?"
    f.drop({file.string()});
    f.press("?Cancel");
  });
  changePO(id, [&](ui::Screen& f) {
    // No reply is queued for this drop. The form opens on the lines tab, where a dropped file is
    // ignored without a question.
    f.drop({file.string()});
    EXPECT_TRUE(f.rows("?Attachments").empty()) << "not on the lines tab, and not the other PO's";
    f.choose("?Sheet", 3);
    drv.answer("&No");   // "Attach?"
    f.drop({file.string()});
    EXPECT_TRUE(f.rows("?Attachments").empty()) << "No attaches nothing";
    drv.answer("&Yes");   // "Attach?"
    f.drop({file.string()});
    ASSERT_EQ(f.rows("?Attachments").size(), 1u);
    EXPECT_EQ(f.cell("?Attachments", 1, 1), "quote.pdf");
    EXPECT_EQ(f.control("?AttachTab").weight(), 700);
    EXPECT_FALSE(f.hidden("?Image")) << "the highlighted attachment is previewed";
    EXPECT_FALSE(f.hidden("?AttachmentClickRegion"));
    // The picture lies under a click region, so a user's click on it has to be passed on. One
    // opened document means that the click counted once.
    f.userClick("?Image");
    EXPECT_EQ(drv.openedDocuments().size(), 1u) << "a click on the preview's picture opens it";
    f.press("?Cancel");
  });
  ASSERT_EQ(po::attachmentsOf(id).size(), 1u);
  EXPECT_EQ(po::attachmentsOf(id)[0].ImageType.str(), "PDF");
  EXPECT_EQ(po::attachmentsOf(other).size(), 1u);
  // the header's mark: kept when the PO is saved again, none on a PO without attachments
  changePO(id, [&](ui::Screen& f) { f.press("?OK"); });
  POMasterRecord h;
  // Saving the PO again must keep the mark that says it has attachments. The PO made below has
  // none, and the same open-and-OK has to leave its mark at 0.
  ASSERT_TRUE(po::readPO(id, h));
  EXPECT_EQ(h.Attachments, 1);
  const uint32_t plain = newPO({jobLine("1001", "010100L", "1", 10)});
  changePO(plain, [&](ui::Screen& f) { f.press("?OK"); });
  ASSERT_TRUE(po::readPO(plain, h));
  EXPECT_EQ(h.Attachments, 0);
}

TEST_F(Entry, APOOpenedForViewingShowsItsVendorAndShipTo) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  {
    // Writes the ship-to straight into the record, so the viewing form has stored values to show.
    // TryFetch has to come first: it fills the buffer, and Update then writes the whole record
    // back.
    db::Buffer<POMasterRecord> b("POMaster");
    db::Access<POMasterRecord> a(b);
    a.Open();
    b.POID = id;
    ASSERT_EQ(a.TryFetch(POMasterRecord::KeyPOID), db::Level::Benign);
    b.ShipToType = "Other";
    b.ShipToName = "Dock 4";
    a.Update();
  }
  // UpdatePOMaster works on the record in the shared POM buffer, so the PO is read into it before
  // the call. GlobalRequest then tells the form to open for viewing.
  ASSERT_TRUE(po::readPO(id, POM));
  drv.onOpen("View Record", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?EnteredVendor"), "7");
    EXPECT_EQ(f.text("?LocalVendorName"), "Acme Supply");
    EXPECT_EQ(f.text("?POM:ShipToType"), "Other");
    EXPECT_FALSE(f.hidden("?POM:ShipToName"));
    EXPECT_EQ(f.text("?POM:ShipToName"), "Dock 4");
    EXPECT_TRUE(f.disabled("?OK"));
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::ViewRecord;
  UpdatePOMaster();
}

TEST_F(Entry, AFailedInsertOfTheUserAsAgentIsReportedAndThePOStillPrimed) {
  // The trigger is written with SQLite calls into a local file, and a server database has no such
  // file to open.
  if (db::Database::current()->isServer()) GTEST_SKIP() << "the refusal is made with a trigger in the company file";
  // the store refuses every new drop-list row (a trigger made through the store's own library)
  const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
  ASSERT_TRUE(open && exec && close);
  {
    // the table is made on first use
    db::Buffer<DropListRecord> b("DropList");
    db::Access<DropListRecord> a(b);
    a.Open();
    a.SetFile();
    // The result is ignored because an empty table gives no row. What counts is that the table
    // exists, since a trigger can't be created on a missing one.
    a.TryNext();
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(open(path().c_str(), &h), SQLITE_OK);
  // RAISE(ABORT) makes SQLite undo the insert and report an error, so each attempt to add a
  // drop-list row fails while reading still works.
  ASSERT_EQ(exec(h, "CREATE TRIGGER refuse BEFORE INSERT ON DropList BEGIN SELECT RAISE(ABORT, 'refused'); END", nullptr, nullptr, nullptr),
            SQLITE_OK);
  close(h);
  insertPO([&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:PreparedBy"), "Dana Smith") << "primed all the same";
    f.press("?Cancel");
  });
  ASSERT_EQ(shown.size(), 1u);
  // The text ends in " Inserting DropList", which is 19 characters, and what comes before it is
  // left open. The length is tested first because size() - 19 would wrap around on a shorter text.
  EXPECT_TRUE(shown[0].size() > 19 && shown[0].substr(shown[0].size() - 19) == " Inserting DropList") << shown[0];
  EXPECT_TRUE(all<DropListRecord>("DropList").empty());
  // the drop-list editor's save of a value the store refuses is no save either
  EXPECT_FALSE(saveDropListValue("POM Purchasing Agent", 0, "Lee Park", "ADM", rt::today()));
  EXPECT_TRUE(all<DropListRecord>("DropList").empty());
}

TEST_F(Entry, ANewPOTakesTheUserAsPurchasingAgent) {
  insertPO([&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:PreparedBy"), "Dana Smith");
    // No form was scripted for this: opening a new PO puts the user's name on the agents' list
    // without asking.
    EXPECT_EQ(f.control("?POM:PreparedBy").items(), std::vector<std::string>{"Dana Smith"});
    // an agent not on the list is offered to the list's editor for adding
    drv.onOpen("Adding a Drop List Value", [&](ui::Screen& d) {
      EXPECT_EQ(d.text("?DPL:StringVal"), "Lee Park");
      EXPECT_EQ(d.text("?ListName"), "POM Purchasing Agent");
      d.press("?Cancel");
    });
    f.type("?POM:PreparedBy", "Lee Park");
    EXPECT_EQ(f.control("?POM:PreparedBy").items().size(), 1u) << "declined: the list stays";
    EXPECT_EQ(f.text("?POM:PreparedBy"), "Lee Park");
    drv.onOpen("Adding a Drop List Value", [&](ui::Screen& d) { d.press("?OK"); });
    f.type("?POM:PreparedBy", "Kim Ortiz");
    EXPECT_EQ(f.control("?POM:PreparedBy").items(), (std::vector<std::string>{"Dana Smith", "Kim Ortiz"}))
        << "the new agent joins the list";
    f.type("?POM:PreparedBy", "dana smith");   // on the list whatever the case: nothing offered
    // F2 in the agent opens the list's editor, Kim Ortiz highlighted there and the list left by `button`
    const auto fromTheList = [&](const char* button) {
      drv.onOpen("Drop List: POM Purchasing Agent", [&, button](ui::Screen& l) {
        EXPECT_FALSE(l.hidden("?Select"));
        const auto rows = l.rows("?Browse:1");
        int at = 0;
        for (size_t i = 0; i < rows.size() && !at; ++i)
          if (!rows[i].empty() && rows[i][0] == "Kim Ortiz") at = int(i) + 1;
        ASSERT_NE(at, 0) << "Kim Ortiz is not listed";
        l.select("?Browse:1", at);
        l.press(button);
      });
      f.control("?POM:PreparedBy").focus();
      f.key("?POM:PreparedBy", ui::F2Key);
    };
    fromTheList("?Close");
    // "dana smith" was typed, and the field shows "Dana Smith": a match that ignores case takes
    // the spelling on the list.
    EXPECT_EQ(f.text("?POM:PreparedBy"), "Dana Smith") << "closed without a choice, the agent is kept";
    fromTheList("?Select");
    EXPECT_EQ(f.text("?POM:PreparedBy"), "Kim Ortiz") << "the agent chosen there becomes the PO's";
    f.press("?Cancel");
  });
  EXPECT_EQ(all<DropListRecord>("DropList").size(), 2u) << "the user once, and the agent added";

  // an agent declined for the list is offered as typed, not again as OK saves the order
  const auto offers = [&] {
    const auto o = drv.opened();
    return std::count(o.begin(), o.end(), std::string("Adding a Drop List Value"));
  };
  const auto before = offers();
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    f.type("?POM:PreparedBy", "");   // no agent: nothing offered
    drv.onOpen("Adding a Drop List Value", [&](ui::Screen& d) { d.press("?Cancel"); });
    f.type("?POM:PreparedBy", "Pat Lane");
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
  });
  EXPECT_EQ(offers(), before + 1);
  const auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(rt::clip(heads[0].PreparedBy.str()), "Pat Lane");
}

TEST_F(Entry, TheLineFormLimitsItemsByVendorConfirmsTheMinimumAndAssignsAPriorityVendor) {
  // The line form shows its list of priority vendors when this setting is on, so it has to be
  // stored before the form opens.
  setSystems([](SystemsRecord& s) { s.POShowPriorityVendors = 1; });
  // Both vendors supply the bolts, vendor 7 at 0.50 from 100 up and vendor 8 at 0.45 from 500 up.
  // The pipe comes from vendor 8 alone, which later leads the PO to change vendor.
  price("BOLT", 7, 2, "0.5", "100");
  price("BOLT", 8, 1, "0.45", "500");
  price("PIPE", 8, 1, "4", "10");
  note("INMaster", "BOLT", "", 1, "Thread");
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Inventory");
      // The replies are used in turn: first the question about limiting the list, then the item's
      // note. The list in between has one row, since vendor 7 supplies no pipe.
      drv.answer("&Vendor Only");   // "Limit by Vendor?"
      drv.onOpen("Items Supplied by Vendor 7", [&](ui::Screen& p) {
        ASSERT_EQ(p.rows("?Browse:1").size(), 1u);
        p.select("?Browse:1", 1).press("?Select");
      });
      drv.answer(1);   // "Important Item Note"
      l.press("?LookupItem");
      EXPECT_EQ(count("Important Item Note"), 1);
      EXPECT_EQ(l.text("?POD:ItemID"), "BOLT");
      EXPECT_EQ(l.text("?Quantity"), "100.0000") << "the vendor's minimum order";
      EXPECT_EQ(l.rows("?PriorityList").size(), 2u);
      l.type("?Quantity", "100");
      // 150 bolts at 0.50 make 75.00. The 100 typed just before equals the minimum, and an order
      // of exactly the minimum raises no question.
      l.type("?Quantity", "150");
      EXPECT_FALSE(showed("Confirm Quantity")) << "the minimum itself is not below it";
      EXPECT_EQ(l.text("?POD:TotalAmount"), "75.00");
      // 3 is below the minimum of 100. Re-enter puts 100 back, and the amount follows: 100 at 0.50
      // is 50.00 and not the 1.50 of the refused entry.
      drv.answer("&Re-enter");   // "Confirm Quantity"
      l.type("?Quantity", "3");
      EXPECT_TRUE(showed("Confirm Quantity"));
      EXPECT_EQ(l.text("?Quantity"), "100.0000");
      EXPECT_EQ(l.text("?POD:TotalAmount"), "50.00") << "re-entered from the minimum, priced at it";
      drv.answer("&Re-enter");   // "Negative Quantity"
      l.type("?Quantity", "-5");
      EXPECT_EQ(l.text("?Quantity"), "100.0000") << "re-entered again: back to the minimum taken";
      // Continue accepts a quantity below the minimum: 50 at 0.50 is 25.00. The line is saved with
      // these 50, which are priced again when the vendor changes.
      drv.answer("&Continue");
      l.type("?Quantity", "50");
      EXPECT_EQ(l.text("?POD:TotalAmount"), "25.00");
      l.press("?OK");
    });
    f.press("?Insert");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Inventory");
      l.type("?POD:ItemID", "PIPE");
      ASSERT_EQ(l.rows("?PriorityList").size(), 1u);
      l.select("?PriorityList", 1);
      // Yes makes vendor 8 the vendor of the PO. The line takes that vendor's minimum of 10 and
      // its price of 4, hence 40.00.
      drv.answer("&Yes");   // "Assign New Vendor?"
      l.press("?SelectVendor");
      EXPECT_EQ(l.text("?Quantity"), "10.0000");
      EXPECT_EQ(l.text("?POD:TotalAmount"), "40.00");
      // The question has been asked before in this test, so its count is noted and compared;
      // showed() would already be true.
      const int asked = count("Confirm Quantity");
      l.type("?Quantity", "3");
      EXPECT_EQ(count("Confirm Quantity"), asked) << "no price of the PO's vendor applied: the chosen vendor's minimum is not checked";
      l.type("?Quantity", "10");
      EXPECT_EQ(l.text("?POD:TotalAmount"), "40.00");
      l.press("?OK");
    });
    // This question comes after the second line form is accepted, because the line already on the
    // PO was priced for vendor 7. At vendor 8's 0.45 the 50 bolts come to 22.50.
    drv.answer("&Yes");   // "Confirm Price Change": the bolts at vendor 8's price
    f.press("?Insert");
    EXPECT_TRUE(showed("Assign New Vendor?"));
    EXPECT_FALSE(showed("Save Unit Price?")) << "the new vendor's own price";
    EXPECT_EQ(f.text("?EnteredVendor"), "8");
    EXPECT_EQ(f.text("?LocalVendorName"), "Acorn Tools");
    EXPECT_NE(f.cell("?Lines", 1, 5).find("22.50"), std::string::npos) << f.cell("?Lines", 1, 5);
    f.press("?OK");
  });
  const auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].VendorID, 8u);
  // The on-order quantities are 50 and 10, those accepted in the end; the 100, 150 and 3 typed on
  // the way must leave no trace.
  EXPECT_EQ(stored().onOrder["BOLT"], dec("50"));
  EXPECT_EQ(stored().onOrder["PIPE"], dec("10"));
  EXPECT_EQ(stored(), expected());
}

TEST_F(Entry, HigherPriorityVendorsOfTheLineLastPricedFromTheMenu) {
  // Vendor 8 ranks above vendor 7 with priority 1 against 2, so for a bolt ordered from vendor 7
  // it is the one better vendor to list.
  price("BOLT", 7, 2, "0.5", "1");
  price("BOLT", 8, 1, "0.45", "1");
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Inventory");
      l.type("?POD:ItemID", "BOLT");
      // Both the line and the PO are cancelled, yet the list still opens with the item's vendors:
      // it is kept from the moment the item was entered and does not depend on anything saved.
      l.press("?Cancel");
    });
    f.press("?Insert");
    f.press("?Cancel");
  });
  bool onMenu = false;
  for (const auto& p : exportedProcedures()) onMenu = onMenu || p.name == "BrowsePriorityQ";
  EXPECT_TRUE(onMenu);
  drv.onOpen("Higher Priority Vendors", [&](ui::Screen& w) {
    ASSERT_EQ(w.rows("?List").size(), 1u);
    EXPECT_NE(w.cell("?List", 1, 2).find("Acorn Tools"), std::string::npos);
    w.press("?Close");
  });
  BrowsePriorityQ();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
}

}  // namespace

namespace {

TEST_F(Entry, TextLinesAndTheInvoicesThatReconcileThePO) {
  // An invoice billing both lines of the order (2.5 of the first for 25.00, 1 of the second for
  // 10.00) entered against it through trade entry, one invoice line per order line, and posted:
  // the list adds up the invoice's two lines.
  setSystems([](SystemsRecord& s) {
    // Posting an invoice needs these accounts and a journal number, an open fiscal year and a user
    // with the right to post, all set up before postBatch runs.
    s.APAccount = "2000";
    s.DefaultJobAccount = "5000";
    s.NextJournalNo = 100;
  });
  GLMasterRecord payables;
  payables.Account = "2000";
  payables.Description = "Accounts Payable";
  put("GLMaster", payables);
  twk_test::openFiscalYear(1, rt::year(rt::today()));
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                         [](UserFileRecord& u) { u.PostAPInvoices = 1; });
  const uint32_t id = newPO({jobLine("1001", "010100L", "5", 10), jobLine("1001", "020200M", "1", 10)});
  twk_test::CompanyBuilder built;
  auto e = built.newEntry(7, "INV-41");
  e.inv.DueDate = rt::today() + 30;   // due a month on: the list shows the invoice's own date
  e.po = invoices::loadPOLink(*invoices::findPO(id), 0);
  ASSERT_EQ(e.po->lines.size(), 2u);
  // Bills 2.5 units of the first line and 1 of the second, each at 10, so the amounts are 25 and
  // 10. The first line ordered 5 and stays half open.
  for (auto [line, qty, total] : {std::tuple{0, "2.5", "25"}, std::tuple{1, "1", "10"}}) {
    PODetailRecord& l = e.po->lines[std::size_t(line)];
    l.QtyThisInvoice = dec(qty);
    l.PriceThisInvoice = 10;
    l.PreTaxThisInvoice = dec(total);
    l.TotalThisInvoice = dec(total);
  }
  // The entry has to be stored before postBatch, which posts what is on file. `problem` carries
  // the reason into the failure text if the posting is refused.
  built.store(e);
  const PostingResult posted = built.postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  twk_test::CompanyBuilder::booksAgree("the invoice of the order");
  POMasterRecord head;
  ASSERT_TRUE(po::readPO(id, head));
  // The PO counts as reconciled by an invoice although 2.5 units of its first line are still open.
  // It is not fully reconciled, so it can still be opened for changes.
  ASSERT_EQ(head.Reconciled, 1);
  changePO(id, [&](ui::Screen& f) {
    // a PO an invoice reconciles keeps its vendor; the rest of it can still be changed
    for (const char* eq : {"?EnteredVendor", "?LocalVendorName", "?LookupVendor"}) EXPECT_TRUE(f.disabled(eq)) << eq;
    for (const char* eq : {"?POM:Terms", "?POM:ShipToType", "?POM:FOB", "?OK"}) EXPECT_FALSE(f.disabled(eq)) << eq;
    EXPECT_EQ(f.control("?ReconTab").weight(), 700);
    ASSERT_EQ(f.rows("?Invoices").size(), 1u);
    EXPECT_EQ(f.cell("?Invoices", 1, 1), "INV-41");
    EXPECT_EQ(f.cell("?Invoices", 1, 2), rt::Picture("@d1").format(static_cast<long long>(rt::today())));
    // The invoice's two lines are added up into one row: 2.5 and 1 give 3.50, and 25 and 10 give
    // 35.00.
    EXPECT_EQ(f.cell("?Invoices", 1, 3), "3.50");
    EXPECT_EQ(f.cell("?Invoices", 1, 4), "35.00");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.check("?POD:TextFlag", true);
      EXPECT_TRUE(l.hidden("?POD:Description"));
      l.type("?POD:Text", "Deliver between 7 and 9 in the morning, gate B");
      l.press("?OK");
    });
    f.press("?Insert");
    ASSERT_EQ(f.rows("?Lines").size(), 3u);
    EXPECT_EQ(f.cell("?Lines", 3, 1), "Text");
    // The list shows the first 27 characters and three dots, 30 in all. The shortening is for
    // display: the saved line below has the whole text.
    EXPECT_EQ(f.cell("?Lines", 3, 2), "Deliver between 7 and 9 in ...");
    EXPECT_EQ(f.cell("?Lines", 3, 5), "") << "a text line has no total";
    drv.answer("&No");   // "Assign Default Job ID?"
    f.press("?OK");
  });
  const auto lines = po::linesOf(id);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].Text.str(), "Deliver between 7 and 9 in the morning, gate B");
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

TEST_F(Entry, NotesAreAddedByInsertChangedAndTagged) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  const std::string sent = (std::filesystem::path(DataPath.str()) / "po-notes-sent.pdf").string();
  std::string sentHeader;
  ASSERT_TRUE(po::addPONote(id, "Call", "Call before delivery"));
  // A note belongs to its owner's file and number together. If the form went by the number alone,
  // this one would show up as a third row.
  note("APVendor", std::to_string(id).c_str(), "", 0, "Vendor's");   // another owner's note under the same number
  changePO(id, [&](ui::Screen& f) {
    f.choose("?Sheet", 4);
    EXPECT_FALSE(f.disabled("?SendTo")) << "the PO has a note to send";
    drv.onOpen("Purchase Order Note", [&](ui::Screen& n) {
      n.type("?Heading", "Gate");
      n.type("?Note", "North gate");
      n.press("?OK");
    });
    // The key goes to the form and not to a control, so the tab in front decides what Insert adds.
    f.key("", ui::InsertKey);   // Insert on the Notes tab adds a note
    ASSERT_EQ(f.rows("?Notes").size(), 2u);
    f.select("?Notes", 1).key("?Notes", ui::SpaceKey);
    EXPECT_EQ(f.cell("?Notes", 1, 1), "*");
    EXPECT_EQ(f.cell("?Notes", 2, 1), "");
    // This refers to the list's own rows, counted from 0, while cell() and select() count from 1:
    // shownRows[0] is the note tagged as row 1.
    const auto& shownRows = f.browse("?Notes").rows();
    EXPECT_EQ(shownRows[0].cells[0].icon, 2) << "a tagged note shows ~checkon.ico";
    EXPECT_EQ(shownRows[1].cells[0].icon, 1) << "an untagged one ~checkoff.ico";
    EXPECT_NE(shownRows[0].cells[0].bg, shownRows[1].cells[0].bg) << "the stripes stay";
    // Tagging works as a switch, so the button takes off the tag that the space bar put on the
    // same note.
    f.press("?TagNote");   // the same note again: untagged
    EXPECT_EQ(f.cell("?Notes", 1, 1), "");
    // Row 2 is highlighted first, because tagging all goes through the rows and must not leave the
    // highlight on another one.
    f.select("?Notes", 2).press("?TagAll");
    EXPECT_EQ(f.cell("?Notes", 1, 1), "*");
    EXPECT_EQ(f.cell("?Notes", 2, 1), "*");
    EXPECT_EQ(f.browse("?Notes").selected(), 2) << "the note highlighted stays so";
    f.press("?UntagAll");
    EXPECT_EQ(f.cell("?Notes", 2, 1), "");
    EXPECT_EQ(f.browse("?Notes").selected(), 2);
    // a click on a note's box tags it; a click beside the box only highlights the note
    f.click("?Notes", 60, 4);
    EXPECT_EQ(f.cell("?Notes", 1, 1), "");
    f.click("?Notes", 3, 4);
    EXPECT_EQ(f.cell("?Notes", 1, 1), "*");
    EXPECT_EQ(f.cell("?Notes", 2, 1), "");
    drv.onOpen("Purchase Order Note", [&](ui::Screen& n) {
      n.type("?Heading", "Phone");
      n.press("?OK");
    });
    f.select("?Notes", 1).press("?ChangeNote");
    drv.onOpen("Purchase Order Note", [&](ui::Screen& n) {
      n.type("?Heading", "Fax");
      n.press("?Cancel");
    });
    f.select("?Notes", 1).press("?ChangeNote");   // cancelled: the note as it was
    EXPECT_EQ(f.cell("?Notes", 1, 3), "Phone");
    // the notes sent on: headed by the PO and its vendor
    const std::string po = f.text("?POM:PONumber");
    drv.answer("P&DF File").answerFile(sent);
    f.press("?SendTo");
    sentHeader = "Notes for PO " + po + " to Vendor (7) Acme Supply";
    // Delete asks first: No keeps the note, Yes deletes the one highlighted
    ASSERT_EQ(f.cell("?Notes", 2, 3), "Gate");
    drv.answer("&No");
    f.select("?Notes", 2).press("?DeleteNote");
    EXPECT_EQ(f.rows("?Notes").size(), 2u);
    drv.answer("&Yes");
    f.select("?Notes", 2).press("?DeleteNote");
    ASSERT_EQ(f.rows("?Notes").size(), 1u);
    EXPECT_EQ(f.cell("?Notes", 1, 3), "Phone");
    f.press("?Cancel");
  });
  // Both presses of Delete asked, the one answered No as well as the one answered Yes.
  EXPECT_EQ(count("Confirm Delete"), 2);
  const auto notes = po::notesOf(id);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].Heading.str(), "Phone");
  // The tags are kept in a queue outside the form, so they would still be there for the next PO if
  // closing did not empty it.
  EXPECT_EQ(TagQue2.records(), 0u) << "the tags go when the form closes";
  EXPECT_TRUE(std::filesystem::exists(sent)) << "the notes sent to a PDF file";
  // pdfText may return nothing; the contents are then left unchecked, and the test rests on the
  // file's existence.
  if (const std::string text = twk_test::pdfText(sent); !text.empty()) {
    EXPECT_NE(text.find(sentHeader), std::string::npos) << text;
    EXPECT_NE(text.find("North gate"), std::string::npos) << text;
  }
  // a stored PO without notes: nothing to change or delete
  changePO(newPO({jobLine("1001", "010100L", "1", 10)}), [&](ui::Screen& f) {
    f.choose("?Sheet", 4);
    const std::size_t windows = drv.opened().size(), said = drv.shown().size();
    f.press("?ChangeNote");
    f.press("?DeleteNote");
    EXPECT_EQ(drv.opened().size(), windows);
    EXPECT_EQ(drv.shown().size(), said);
    f.press("?Cancel");
  });
  // a new PO takes notes once it is saved: nothing to add, print or tag before
  insertPO([&](ui::Screen& f) {
    f.choose("?Sheet", 4);
    EXPECT_TRUE(f.disabled("?AddNote"));
    const std::size_t windows = drv.opened().size(), said = drv.shown().size();
    f.press("?PrintNotes");
    f.press("?TagNote");
    EXPECT_EQ(drv.opened().size(), windows);
    EXPECT_EQ(drv.shown().size(), said);
    EXPECT_EQ(TagQue2.records(), 0u);
    f.press("?Cancel");
  });
}

}  // namespace

namespace {

TEST_F(Entry, CanadaModeTaxesByGSTAndPSTBoxes) {
  // Puts the provincial rates on file before a form opens, as the form works out PST for Ontario
  // from them.
  ASSERT_TRUE(ensurePSTRates());
  setSystems([](SystemsRecord& s) {
    s.CanadaMode = 1;
    s.GSTRate = 5;
    s.Province = "ON";
  });
  insertPO([&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?POM:Taxable"));
    EXPECT_FALSE(f.hidden("?LOC:GST"));
    EXPECT_EQ(f.text("?POM:CheckNo"), "ON") << "the company's province";
    f.type("?EnteredVendor", "7");
    // Scripts one line and presses Insert. The amount is copied into the callback, and the tax on
    // the line follows the PO's GST and PST boxes as they stand at that press.
    auto line = [&](const char* amount) {
      drv.onOpen("Adding Purchase Order Detail", [&, amount](ui::Screen& l) {
        l.choose("?Type", "G/L Account");
        l.type("?POD:Account", "5000");
        l.type("?POD:Description", "Lumber");
        l.type("?Quantity", "1");
        l.type("?UnitPrice", amount);
        l.press("?OK");
      });
      f.press("?Insert");
    };
    line("200");                  // subject to GST and PST
    f.check("?LOC:PST", false);   // the next line GST only
    line("100");
    f.check("?LOC:PST", true);
    // Under Canadian taxes these two fields hold GST and PST. GST is 5% of 300, or 15.00; PST is
    // 16.00, on the first line's 200 alone. With the 300 of goods the PO comes to 331.00.
    EXPECT_EQ(f.text("?POM:DiscountAmount"), "15.00");
    EXPECT_EQ(f.text("?POM:OtherCharges"), "16.00");
    EXPECT_NE(f.text("?POM:POAmount").find("331.00"), std::string::npos) << f.text("?POM:POAmount");
    // The typed 20 replaces 15.00 and lifts the total to 336.00 on screen. OK works the tax out
    // again from the rate, so the PO is saved at 331.
    f.type("?POM:DiscountAmount", "20");   // a typed GST counts until the rate's amount comes back
    EXPECT_NE(f.text("?POM:POAmount").find("336.00"), std::string::npos) << f.text("?POM:POAmount");
    f.press("?OK");
  });
  const auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  // 1 is the code for both taxes. It comes from the PO's boxes as they were left, although one of
  // its lines has GST alone.
  EXPECT_EQ(heads[0].Taxable, 1);
  EXPECT_EQ(Decimal(heads[0].POAmount), dec("331"));
}

// A PO taxed by one of the two taxes keeps that choice when it is saved, opened again and given a
// new line: the hidden "Taxable" box never turns it into both.
TEST_F(Entry, CanadaModeKeepsAPOTaxedByOneTax) {
  ASSERT_TRUE(ensurePSTRates());
  setSystems([](SystemsRecord& s) {
    s.CanadaMode = 1;
    s.GSTRate = 5;
    s.Province = "ON";
  });
  // `code` is the value stored in Taxable: 2 for GST alone, 3 for PST alone and 0 for neither.
  struct Case {
    const char* what;
    bool gst, pst;
    uint8_t code;
  } cases[] = {{"GST only", true, false, 2}, {"PST only", false, true, 3}, {"neither", false, false, 0}};
  for (const auto& c : cases) {
    // Removes the PO of the round before, so that front() and the count of one refer to the PO of
    // this round.
    for (const auto& h : all<POMasterRecord>("POMaster")) ASSERT_TRUE(po::deletePO(h.POID));
    insertPO([&](ui::Screen& f) {
      f.type("?EnteredVendor", "7");
      f.check("?LOC:GST", c.gst);
      f.check("?LOC:PST", c.pst);
      drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        // The line form has to start with the PO's choice, since it is from there that a new line
        // gets its tax code.
        EXPECT_EQ(l.control("?LOC:GST").value() == "1", c.gst) << c.what;
        l.choose("?Type", "G/L Account");
        l.type("?POD:Account", "5000");
        l.type("?POD:Description", "Lumber");
        l.type("?Quantity", "1");
        l.type("?UnitPrice", "100");
        l.press("?OK");
      });
      f.press("?Insert");
      f.press("?OK");
    });
    const auto heads = all<POMasterRecord>("POMaster");
    ASSERT_EQ(heads.size(), 1u) << c.what;
    EXPECT_EQ(heads[0].Taxable, c.code) << c.what;
    for (const auto& l : all<PODetailRecord>("PODetail")) EXPECT_EQ(l.Taxable, c.code) << c.what;
    // opened again: the boxes as saved; saved again unchanged: the code as it was
    changePO(heads[0].POID, [&](ui::Screen& f) {
      EXPECT_EQ(f.control("?LOC:GST").value() == "1", c.gst) << c.what;
      EXPECT_EQ(f.control("?LOC:PST").value() == "1", c.pst) << c.what;
      f.press("?OK");
    });
    EXPECT_EQ(all<POMasterRecord>("POMaster").front().Taxable, c.code) << c.what;
  }
}

// A new PO starts taxable at the company's tax rate, with the user as its agent (cut to the
// agent's 20 characters); a stored PO without an issue date opens dated today and is saved so.
TEST_F(Entry, ANewPOStartsAtTheCompanysTaxRateAndAnUndatedPOOpensDatedToday) {
  setSystems([](SystemsRecord& s) {
    s.DefaultTaxRate = 7.5;
    // The state is set so that the empty CheckNo checked further down means it was not copied;
    // with no state on file the check would prove nothing.
    s.State = "WA";
  });
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; }, [](UserFileRecord& u) {
    u.FirstName = "Christopher";
    u.LastName = "Montgomery";
  });
  insertPO([&](ui::Screen& f) {
    EXPECT_NE(f.text("?TaxRate").find("7.500"), std::string::npos) << f.text("?TaxRate");
    // The full name has 22 characters. Cut to 20 it ends in "Montgome".
    EXPECT_EQ(f.text("?POM:PreparedBy"), "Christopher Montgome");
    f.type("?EnteredVendor", "7");
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
  });
  auto heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_DOUBLE_EQ(heads[0].TaxRate, 7.5);
  EXPECT_EQ(heads[0].Taxable, 1);
  EXPECT_EQ(rt::clip(heads[0].CheckNo.str()), "") << "the company's state or province is kept only under Canadian taxes";
  const uint32_t id = heads[0].POID;
  // The date is cleared straight in the record, because the form fills in today's date by itself
  // and could not leave a PO without one.
  change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; }, [](POMasterRecord& r) { r.IssueDate = 0; });
  changePO(id, [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:IssueDate"), rt::Picture("@d1b").format(static_cast<long long>(rt::today())));
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
  });
  heads = all<POMasterRecord>("POMaster");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].IssueDate, rt::today());
}

TEST_F(Entry, UnusedDatesAreHiddenAndPONumbersNeedTheRight) {
  // This PO takes number 1000, so the counter proposes 1001 to the next one.
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  setSystems([](SystemsRecord& s) { s.POShowDeliveryDate = 1; });
  changePO(id, [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?POM:DeliverAfterDate"));
    EXPECT_FALSE(f.hidden("?POM:DeliveryDate"));
    EXPECT_TRUE(f.hidden("?POM:DeadlineDate"));
    EXPECT_TRUE(f.disabled("?POM:PONumber")) << "the user may not change PO numbers";
    f.press("?Cancel");
  });
  insertPO([&](ui::Screen& f) {
    EXPECT_FALSE(f.disabled("?POM:PONumber")) << "a new PO's number can be typed";
    EXPECT_EQ(f.text("?POM:PONumber"), "1001") << "the counter's next number";
    f.press("?Cancel");
  });
  // the number proposed, taken by another station before OK: the PO is saved under the next one,
  // and the user is told
  insertPO([&](ui::Screen& f) {
    // The same number as in the form cancelled before: proposing a number does not use it up.
    EXPECT_EQ(f.text("?POM:PONumber"), "1001");
    // Runs while the form is open with 1001 proposed. OK then finds the number taken, and the PO
    // is saved as 1002.
    newPO({});   // another station's PO takes 1001
    f.type("?EnteredVendor", "7");
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
  });
  // Searches the titles from a given position on. The title stays in the log after the first
  // renumbering, so the later check starts behind it.
  const auto told = [this](size_t from) { return std::find(shown.begin() + long(from), shown.end(), "Purchase Order Number Change") != shown.end(); };
  EXPECT_TRUE(told(0));
  bool renumbered = false;
  for (const auto& h : all<POMasterRecord>("POMaster")) renumbered = renumbered || rt::clip(h.PONumber.str()) == "1002";
  EXPECT_TRUE(renumbered);
  const size_t toldBefore = shown.size();
  // without automatic numbering the counter proposes nothing
  setSystems([](SystemsRecord& s) { s.AutoNumberPOs = 0; });
  insertPO([&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:PONumber"), "") << "numbered by hand";
    f.press("?Cancel");
  });
  setSystems([](SystemsRecord& s) { s.AutoNumberPOs = 1; });
  // a counter still at 0 proposes no number: the user types one, and the counter stays
  setSystems([](SystemsRecord& s) { s.NextPONumber = 0; });
  insertPO([&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:PONumber"), "");
    f.type("?EnteredVendor", "7");
    f.type("?POM:PONumber", "A-7");
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
  });
  EXPECT_EQ(readCompanySettings().NextPONumber, 0u);
  bool typed = false;
  for (const auto& h : all<POMasterRecord>("POMaster")) typed = typed || rt::clip(h.PONumber.str()) == "A-7";
  EXPECT_TRUE(typed);
  EXPECT_FALSE(told(toldBefore)) << "a number typed is not spoken of";
  // Without job cost the form ships to no job and asks for a Project in the Default Job's place.
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false, true); }
  } restore;
  for (const bool jobCost : {false, true}) {
    SCOPED_TRACE(jobCost ? "job cost" : "no job cost");
    twk_test::setCompanyModes(false, jobCost);
    changePO(id, [&](ui::Screen& f) {
      const std::vector<std::string> types =
          jobCost ? std::vector<std::string>{"Job", "Vendor", "Customer", "Company", "Other"} : std::vector<std::string>{"Vendor", "Customer", "Company", "Other"};
      EXPECT_EQ(f.control("?POM:ShipToType").items(), types);
      EXPECT_EQ(f.hidden("?POM:DefaultJob"), !jobCost);
      EXPECT_EQ(f.hidden("?LookupDefaultJob"), !jobCost);
      // The province field is used for the Project, so it shows when job cost is off and gives way
      // to the Default Job when it is on.
      EXPECT_EQ(f.hidden("?POM:ShipToProvince"), jobCost) << "the Project";
      f.press("?Cancel");
    });
  }
}

}  // namespace

namespace {

// The records a PO names are the ones its form chose: a line's budget line deleted at another station
// after the line was taken and made again under its number, or the PO's vendor deleted at another
// station after it was chosen: OK is refused, naming it, and no PO is saved.
TEST_F(Entry, OkRefusesALinesBudgetLineMadeAgainSinceTheLineWasTaken) {
  JCCodeRecord code;
  code.CostCode = "050500M";
  code.Description = "Lumber";
  put("JCCode", code);
  db::Buffer<JCCostRecord> line("JCCost");
  line.JobID = "1001";
  line.EntryMask = "050500M";
  line.Description = "Lumber";
  // Saving a budget line asks whether the user may do it. The check is made to agree for this one
  // call and is then taken away again, so it does not affect the rest of the test.
  setup::setSetupRight([](const std::string&) { return true; });
  ASSERT_EQ(setup::saveBudgetLine(line, true), "");
  setup::setSetupRight(nullptr);
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                         [](UserFileRecord& u) { u.ChangeVendors = 1; });   // who deletes the vendor at the other station
  // `elsewhere` is what the other station does and `told` is part of the message expected. The
  // vendor case has to come last, since both rounds begin by typing vendor 7 and it deletes that
  // vendor.
  const struct {
    const char* what;
    std::function<void()> elsewhere;
    const char* told;
  } cases[] = {
      {"the line's budget line made again", [] { ASSERT_EQ(twk_test::remakeBudgetLine("1001", "050500M"), ""); },
       "Cost code 050500M of job 1001 is not the budget line chosen here"},
      {"the vendor deleted", [] { ASSERT_TRUE(deleteVendor(7, "ADM", 0)); },
       "Vendor 7 is not on file: another station deleted it after it was chosen here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t orders = all<POMasterRecord>("POMaster").size();
    insertPO([&](ui::Screen& f) {
      f.type("?EnteredVendor", "7");
      drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        l.choose("?Type", "Job");
        l.type("?POD:JobID", "1001");
        l.type("?POD:CostCode", "050500M");
        l.type("?Quantity", "2");
        l.type("?UnitPrice", "50");
        l.type("?POD:Description", "Studs");
        l.press("?OK");
      });
      f.press("?Insert");
      // Runs after the line was accepted and before OK. Done earlier, the form would simply pick
      // up the new state, and there would be nothing to refuse.
      c.elsewhere();   // at another station
      drv.answer(1);
      f.press("?OK");
      std::string told;
      // A message may be in either of the two logs, so both are joined into one text. The cast
      // gives the two pointers the same type, which the braced list needs.
      for (const std::vector<std::string>* list : {&drv.shown(), static_cast<const std::vector<std::string>*>(&shown)})
        for (const auto& t : *list) told += t;
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
      ASSERT_TRUE(f.open()) << "the form stays open with what was typed";
      drv.answer(1);
      f.press("?Cancel");
    });
    EXPECT_EQ(all<POMasterRecord>("POMaster").size(), orders) << "no PO was saved";
  }
}

TEST_F(Entry, CostCodesAreCompletedCheckedAndTiedToTheSubcontractor) {
  uint32_t n = 0;
  // The first code is active and of type S, with no subcontractor yet. The second is inactive and
  // must be refused. The record id joins the job and the code with a bar.
  for (auto [code, type, inactive] : {std::tuple{"030300S", "S", 0}, std::tuple{"040400M", "M", 1}}) {
    JCCostRecord c;
    c.JobID = "1001";
    c.EntryMask = code;
    c.CostType = type;
    c.Inactive = uint8_t(inactive);
    c.CurrentBudget = dec("1000");
    c.Description = "Line " + std::to_string(++n);
    c.RecordID = std::string("1001|") + code;
    put("JCCost", c);
  }
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Job");   // the company names no default type
      l.type("?POD:JobID", "1001");
      // A code typed without its last letter is completed: "020200" becomes "020200M".
      l.type("?POD:CostCode", "020200");   // six digits: M
      EXPECT_EQ(l.text("?POD:CostCode"), "020200M");
      drv.answer(1);
      l.type("?POD:CostCode", "040400M");
      EXPECT_TRUE(showed("Cannot Select Inactive Cost Code"));
      EXPECT_EQ(l.text("?POD:CostCode"), "");
      drv.answer("&Yes");   // "Assign Subcontractor to Cost Code?"
      // After six digits a 3 stands for S, so "0303003" becomes "030300S". Being a subcontract
      // code without a vendor, it raises the question answered here.
      l.type("?POD:CostCode", "0303003");   // keypad 3: S
      EXPECT_EQ(l.text("?POD:CostCode"), "030300S");
      l.type("?Quantity", "2");
      l.type("?UnitPrice", "50");
      // OK does not close the form while the description is missing. It puts the focus on that
      // field, and the second OK goes through.
      drv.answer(1);
      l.press("?OK");   // no description: stays open on it, saying so
      EXPECT_EQ(l.manager().win.focused()->equate(), "?POD:Description");
      EXPECT_TRUE(showed("Line Not Taken"));
      EXPECT_NE(drv.shown().back().find("Description: this entry is required."), std::string::npos) << drv.shown().back();
      l.type("?POD:Description", "Framing");
      l.press("?OK");
    });
    f.press("?Insert");
    EXPECT_TRUE(showed("Assign Subcontractor to Cost Code?"));
    f.press("?OK");
  });
  for (const auto& c : all<JCCostRecord>("JCCost"))
    if (c.EntryMask.str() == "030300S") {
      EXPECT_EQ(c.VendorNo, 7u) << "the PO's vendor is the subcontractor now";
      // 2 units at 50 are committed to the cost code, 100 in all.
      EXPECT_EQ(Decimal(c.CommittedCost), dec("100"));
    }
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

TEST_F(Entry, ALineTakesTheDefaultDetailTypeDistributionNamesAndAChangeOrder) {
  setSystems([](SystemsRecord& s) {
    s.POChangeOrders = 1;
    s.POShowDeliveryDate = 1;
    s.PODefaultDetailType = "G/L Account";
  });
  {
    // The default account is written into the vendor's record before the PO is opened, as the line
    // form takes it from there when a G/L line begins.
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    a.Open();
    b.VendorID = 7;
    ASSERT_EQ(a.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    b.DefaultAccount = "5000";
    a.Update();
  }
  JCCODRecord d = twk_test::changeOrder(5, "1001", "CO-9", 11, "010100L", "Extra footing");
  put("JCCOD", d);
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      EXPECT_EQ(l.text("?Type"), "G/L Account");
      EXPECT_EQ(l.text("?POD:Account"), "5000") << "the vendor's default account";
      EXPECT_EQ(l.text("?Distribution1"), "Materials");
      EXPECT_TRUE(l.hidden("?POD:DeliverAfterDate"));
      EXPECT_FALSE(l.hidden("?POD:DeliveryDate"));
      // the keypad chooses a type by its first letter; the other types' fields are emptied
      const struct { int key; const char* type; const char* shown; } pad[] = {
          {ui::DecimalPadKey, "Equipment", "?POD:EquipmentID"},
          {ui::Pad0Key + 3, "Inventory", ""},
          {ui::Pad0Key + 6, "G/L Account", "?POD:Account"},
          {ui::Pad0Key + 5, "Job", "?POD:JobID"},
      };
      for (const auto& k : pad) {
        l.key("?Type", k.key);
        EXPECT_EQ(l.text("?Type"), k.type);
        for (const char* eq : {"?POD:EquipmentID", "?POD:Account", "?POD:JobID"})
          EXPECT_EQ(l.hidden(eq), std::string(eq) != k.shown) << k.type << " " << eq;
        // Going back to G/L does not bring 5000 back: the default account is filled in when the
        // form opens, and changing the type empties it.
        EXPECT_EQ(l.text("?POD:Account"), "") << k.type;
      }
      l.type("?POD:JobID", "1001");
      EXPECT_EQ(l.text("?Distribution1"), "Job 1001");
      l.type("?POD:CostCode", "010100L");
      drv.answer(1);   // "Not Found"
      // CO-1 is not on file, so the entry is refused and cleared. CO-9 belongs to job 1001 and
      // cost code 010100L, the ones entered on this line.
      l.type("?POD:ChangeOrder", "CO-1");
      EXPECT_TRUE(showed("Not Found"));
      EXPECT_EQ(l.text("?POD:ChangeOrder"), "");
      l.type("?POD:ChangeOrder", "CO-9");
      EXPECT_EQ(l.text("?ChangeOrderDescription"), "Extra footing");
      l.type("?POD:Description", "Footing forms");
      l.type("?Quantity", "2");
      l.type("?UnitPrice", "40");
      l.type("?POD:DeliveryDate", "3/15/2027");
      l.press("?OK");
    });
    f.press("?Insert");
    f.press("?OK");
  });
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  // The line keeps the id of the change order's detail, 11, as well as its number.
  EXPECT_EQ(lines[0].ChangeOrderDetailID, 11u);
  EXPECT_EQ(lines[0].ChangeOrder.str(), "CO-9");
  EXPECT_NE(lines[0].DeliveryDate, 0);
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

TEST_F(Entry, PriceRecordsAreAddedAndChangedFromTheLineForm) {
  setSystems([](SystemsRecord& s) { s.POShowPriorityVendors = 1; });
  price("BOLT", 7, 1, "0.5", "0");
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Inventory");
      l.type("?POD:ItemID", "BOLT");
      ASSERT_EQ(l.rows("?PriorityList").size(), 1u);
      drv.onOpen("Adding an Item Price", [&](ui::Screen& p) {
        p.type("?INV:VendorID", "8");
        p.type("?INV:Priority", "2");
        p.type("?Price", "0.4");
        p.type("?INV:UnitName", "EA");
        p.press("?OK");
      });
      // The new price appears in the list behind the form without the item being entered again:
      // one row before, two after.
      l.press("?AddPrice");
      ASSERT_EQ(l.rows("?PriorityList").size(), 2u);
      drv.onOpen("Changing an Item Price", [&](ui::Screen& p) {
        p.type("?Price", "0.55");
        p.press("?OK");
      });
      // Row 1 is vendor 7 with priority 1; the price just added has priority 2 and stands below
      // it.
      l.select("?PriorityList", 1).press("?ChangePrice");
      EXPECT_NE(l.cell("?PriorityList", 1, 3).find("$0.55 per EA"), std::string::npos) << l.cell("?PriorityList", 1, 3);
      l.press("?Cancel");
    });
    f.press("?Insert");
    f.press("?Cancel");
  });
  std::map<uint32_t, Decimal> prices;
  // Line and PO were both cancelled, but prices are saved by their own form, so both changes are
  // on file.
  for (const auto& r : all<INVendorRecord>("INVendor")) prices[r.VendorID] = Decimal(r.Price);
  EXPECT_EQ(prices[7], dec("0.55"));
  EXPECT_EQ(prices[8], dec("0.4"));
}

}  // namespace

namespace {

TEST_F(Entry, AJobLineForAnItemTakesItsDefaultCostCode) {
  {
    db::Buffer<INMasterRecord> b("INMaster");
    db::Access<INMasterRecord> a(b);
    a.Open();
    b.ItemID = "BOLT";
    ASSERT_EQ(a.TryFetch(INMasterRecord::KeyItemID), db::Level::Benign);
    // The item gets a cost code and a cost of 2 of its own. The form should use the first for the
    // code and the second for the price, as neither is typed below.
    b.DefaultCostCode = "020200M";
    b.Cost = 2;
    a.Update();
  }
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "Job");   // the company names no default type
      l.type("?POD:JobID", "1001");
      l.type("?POD:ItemID", "BOLT");
      EXPECT_EQ(l.text("?POD:CostCode"), "020200M");
      EXPECT_EQ(l.text("?POD:Description"), "Anchor bolts");
      l.type("?Quantity", "5");
      // The price came from the item and not from the vendor's price record, so OK offers to save
      // it for vendor 7. No leaves the prices as they are.
      drv.answer("&No");   // "Save Unit Price?" for vendor 7
      l.press("?OK");
    });
    f.press("?Insert");
    EXPECT_TRUE(showed("Save Unit Price?")) << "any line of a stock item offers its price";
    f.press("?OK");
  });
  // 5 units at the item's cost of 2 make 10, charged to the code the item brought along.
  EXPECT_EQ(stored().committed["1001/020200M"], dec("10"));
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

TEST_F(Entry, ThePONotesArePrintedTaggedOrAll) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  ASSERT_TRUE(po::addPONote(id, "Gate", "North gate only"));
  ASSERT_TRUE(po::addPONote(id, "Crane", "Crane on site Monday"));
  CompanyName = "Harbour Builders Ltd";
  GLO.PrintPreview = 1;
  const auto pdf = std::filesystem::path(DataPath.str()) / "po-notes.pdf";
  changePO(id, [&](ui::Screen& f) {
    f.choose("?Sheet", 4);
    // Tagging one of two notes limits the printout to it. "Crane" is row 2, so "North gate" must
    // be missing from the PDF.
    f.select("?Notes", 2).press("?TagNote");
    // The replies follow the printing steps: the report is made, saving as PDF is chosen, the file
    // is named, and the offer to view it is declined.
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf.string());
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.answer(std::string("&No"));   // "View PDF?"
    f.press("?PrintNotes");
    f.press("?Cancel");
  });
  const std::string text = twk_test::pdfText(pdf.string());
  EXPECT_NE(text.find("Purchase Order Notes"), std::string::npos) << text;
  EXPECT_NE(text.find("Purchase Order 1000"), std::string::npos) << text;
  EXPECT_NE(text.find("Crane on site Monday"), std::string::npos) << text;
  EXPECT_EQ(text.find("North gate"), std::string::npos) << "only the tagged note\n" << text;
}

}  // namespace

namespace {

TEST_F(Entry, ThePickListOfPOsRefusesReconciledOnesAndHandsTheChoiceBack) {
  // Two POs that differ in state: `open` is listed from the start, `done` when reconciled POs are
  // shown too.
  const uint32_t open = newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t done = newPO({jobLine("1001", "010100L", "2", 10)});
  ASSERT_TRUE(po::markFullyReconciled(done));
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?Select"));
    EXPECT_TRUE(s.hidden("?Duplicate"));
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u) << "open POs only";
    s.check("?ShowFullyReconciled", true);
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    s.choose("?OrderTabs", 2);   // by vendor
    // By vendor both POs belong to vendor 7, and row 2 is the reconciled one. Change is refused
    // with a message, which the queued reply closes.
    s.select("?Browse:1", 2);
    drv.answer(1);
    s.press("?Change");
    EXPECT_TRUE(showed("Cannot Edit Reconciled Purchase Order"));
    s.select("?Browse:1", 1).press("?Select");
  });
  // SelectRecord makes the window a pick list: Select is offered and Duplicate is hidden. It has
  // to be set right before the call.
  ui::GlobalRequest = ui::SelectRecord;
  PickPOMaster();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  // The choice is handed back as the record left in the shared POM buffer, not as a return value.
  EXPECT_EQ(POM.POID, open);
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

TEST_F(Entry, SerialNumbersOfAReceivedLineAreListedOnePerUnit) {
  newPO({itemLine("PIPE", "2", "2", 5)});
  // Three windows are nested, and each callback is queued inside the one before it. The innermost
  // has to be in place before Change is pressed on the line.
  drv.onOpen("Reconcile Purchase Orders with Packing Slip", [&](ui::Screen& s) {
    drv.onOpen("Reconciling a Purchase Order", [&](ui::Screen& r) {
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& d) {
        EXPECT_FALSE(d.hidden("?SerialGroup"));
        // Receiving 2 units calls for two serial numbers, and exactly two are entered.
        d.type("?POD:QtyThisPackSlip", "2");
        d.type("?LOC:SerialNo", "p-100");
        d.press("?AddSerial");
        d.type("?LOC:SerialNo", "P-101");
        d.press("?AddSerial");
        ASSERT_EQ(d.rows("?SerialList").size(), 2u);
        EXPECT_EQ(d.cell("?SerialList", 1, 1), "P-100") << "serial numbers in capitals";
        d.select("?SerialList", 2);
        // Selecting a row copies its number into the entry field, and ChangeSerial then writes the
        // field back to that row.
        EXPECT_EQ(d.text("?LOC:SerialNo"), "P-101") << "the highlighted number to change";
        d.type("?LOC:SerialNo", "P-102");
        d.press("?ChangeSerial");
        EXPECT_EQ(d.cell("?SerialList", 2, 1), "P-102");
        d.press("?OK");
      });
      r.select("?Lines", 1).press("?Change");
      r.press("?OK");
    });
    s.select("?Browse:1", 1).press("?Reconcile");
    s.press("?Close");
  });
  BrowsePOReconcile();
  std::vector<std::string> serials;
  for (const auto& x : all<INSerialRecord>("INSerial")) serials.push_back(x.SerialNo.str());
  // Records are read in an order that is not part of this test, so the numbers are sorted before
  // they are compared.
  std::sort(serials.begin(), serials.end());
  EXPECT_EQ(serials, (std::vector<std::string>{"P-100", "P-102"}));
  EXPECT_EQ(onHand("PIPE"), dec("2"));
}

}  // namespace

namespace {

TEST_F(Entry, ARepeatedInsertStartsWithTheLastVendor) {
  // With Reinsert at 1, OK saves the PO and the same form goes on with a new one. `f` therefore
  // shows the second PO after the press.
  po_ui::MOD().Reinsert = 1;
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "8");
    drv.answer("&Yes");   // "Save with No Line Items"
    f.press("?OK");
    EXPECT_EQ(f.text("?EnteredVendor"), "8") << "the next PO keeps the vendor";
    EXPECT_EQ(f.text("?LocalVendorName"), "Acorn Tools");
    EXPECT_EQ(f.text("?POM:PONumber"), "1001");
    f.press("?Cancel");
  });
  // The second PO was cancelled, so its proposed number and vendor leave no record behind.
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
}

}  // namespace

namespace {

// The row of a list whose first cell begins with `text` (from 1; 0 when none).
int rowOf(ui::Screen& s, const std::string& list, const std::string& text) {
  // rfind with position 0 tests whether the cell begins with the text, so a first cell that goes
  // on after the id still matches.
  const auto rows = s.rows(list);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].empty() && rows[i][0].rfind(text, 0) == 0) return int(i + 1);
  return 0;
}

TEST_F(Entry, TheLineFormsListsOpenFromTheirButtonsAndF2AndCategoriesBelongToTheEquipment) {
  // The equipment has one cost category, FUEL. Its description comes from a separate code record,
  // which is where "Fuel" on the line form is read.
  EQHeaderRecord e;
  e.EquipmentID = "EQ1";
  e.Description = "Loader";
  put("EQHeader", e);
  EQCostRecord c;
  c.EquipmentID = "EQ1";
  c.CostCategory = "FUEL";
  c.RecordID = "EQ1|FUEL";
  put("EQCost", c);
  EQCodeRecord k;
  k.CategoryID = "FUEL";
  k.Description = "Fuel";
  put("EQCode", k);
  // A subcontract line without a vendor. Choosing its code from the list is what brings up the
  // question about the subcontractor.
  JCCostRecord s;
  s.JobID = "1001";
  s.EntryMask = "030300S";
  s.CostCode = "030300S";
  s.CostType = "S";
  s.CurrentBudget = dec("1000");
  s.Description = "Subcontract";
  s.RecordID = "1001|030300S";
  put("JCCost", s);
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      // an account and equipment chosen from their lists are described beside them
      l.choose("?Type", "G/L Account");
      drv.onOpen("Select a General Ledger Account", [&](ui::Screen& list) {
        list.select("?Browse:1", rowOf(list, "?Browse:1", "5000")).press("?Select");
      });
      l.press("?LookupAccount");
      EXPECT_EQ(l.text("?POD:Account"), "5000");
      EXPECT_EQ(l.text("?Distribution1"), "Materials");
      l.choose("?Type", "Equipment");
      EXPECT_FALSE(l.hidden("?LookupEquipment"));
      EXPECT_TRUE(l.hidden("?LookupJob"));
      drv.onOpen("Select Equipment", [&](ui::Screen& list) { list.select("?Browse:1", 1).press("?Select"); });
      l.press("?LookupEquipment");
      EXPECT_EQ(l.text("?POD:EquipmentID"), "EQ1");
      EXPECT_EQ(l.text("?Distribution1"), "Loader");
      l.type("?POD:EquipmentID", "EQ1");
      EXPECT_EQ(l.text("?Distribution1"), "Loader");
      // a category the equipment does not have opens the equipment's categories
      drv.onOpen("Select a Cost Category", [&](ui::Screen& list) {
        // One row shows that the list is limited to the equipment's own categories.
        ASSERT_EQ(list.rows("?Browse:1").size(), 1u);
        list.select("?Browse:1", 1).press("?Select");
      });
      l.type("?POD:CostCategory", "OIL");
      EXPECT_EQ(l.text("?POD:CostCategory"), "FUEL");
      EXPECT_EQ(l.text("?Distribution2"), "Fuel");
      drv.onOpen("Select a Cost Category", [&](ui::Screen& list) { list.close(); });
      l.key("?POD:CostCategory", ui::F2Key);   // F2 opens the list; cancelled, the category stays
      EXPECT_EQ(l.text("?POD:CostCategory"), "FUEL");
      l.choose("?Type", "Job");
      // The first choice is by F2 and the second by the button. They pick different jobs, so the
      // second check can't pass on what the first left.
      drv.onOpen("Select a Job", [&](ui::Screen& list) { list.select("?Browse:1", rowOf(list, "?Browse:1", "1002")).press("?Select"); });
      l.key("?POD:JobID", ui::F2Key);
      EXPECT_EQ(l.text("?POD:JobID"), "1002");
      EXPECT_EQ(l.text("?Distribution1"), "Job 1002");
      drv.onOpen("Select a Job", [&](ui::Screen& list) { list.select("?Browse:1", rowOf(list, "?Browse:1", "1001")).press("?Select"); });
      l.press("?LookupJob");
      EXPECT_EQ(l.text("?POD:JobID"), "1001");
      // the cost code chosen from its list: the PO's vendor offered as its subcontractor
      drv.onOpen("Select a Cost Code", [&](ui::Screen& list) {
        list.select("?Browse:1", rowOf(list, "?Browse:1", "030300S")).press("?Select");
      });
      drv.answer("&No");
      l.press("?LookupCostCode");
      EXPECT_EQ(l.text("?POD:CostCode"), "030300S");
      bool asked = false;
      for (const auto& m : drv.shown())
        asked = asked || m.rfind("message|Assign Subcontractor to Cost Code?|A subcontractor has not yet been assigned to Cost |Code 030300S", 0) == 0;
      EXPECT_TRUE(asked) << "the list's wording of the question";
      l.press("?Cancel");
    });
    f.key("", ui::AltKey | 'I');   // Alt+I adds a line on the lines tab
    f.press("?Cancel");
  });
  EXPECT_TRUE(all<PODetailRecord>("PODetail").empty());
}

TEST_F(Entry, DatesHaveCalendarButtonsAndPrintOffersPreviewOrPrinter) {
  // Ten days ahead, so the date picked can't be mistaken for the issue date a new PO starts with.
  const int day = rt::today() + 10;
  insertPO([&](ui::Screen& f) {
    drv.answerDate(day);
    f.press("?IssueCalendar");
    EXPECT_EQ(f.text("?POM:IssueDate"), rt::Picture("@d1b").format(static_cast<long long>(day)));
    drv.answerDate(day + 1);
    f.key("?POM:IssueDate", ui::F2Key);   // F2 in the date presses its calendar button
    EXPECT_EQ(f.text("?POM:IssueDate"), rt::Picture("@d1b").format(static_cast<long long>(day + 1)));
    EXPECT_TRUE(f.hidden("?AcceptCalendar")) << "a date the company does not use has no button";
    EXPECT_TRUE(f.disabled("?SendTo")) << "no notes to send";
    // "Print Report Directly to Default Printer"; Print saves first, and this PO (no vendor yet)
    // is not saved: nothing prints
    drv.answerMenu(2).answer(std::string("&No"));
    f.key("?Print", ui::MouseRight);
    EXPECT_TRUE(showed("Save with No Vendor Specified"));
    EXPECT_EQ(GLO.PrintPreview, 1) << "the printer choice lasts one print";
    bool offered = false;
    for (const auto& m : drv.shown()) offered = offered || m.rfind("popup|[~preview.ico]&Preview the Report to Screen|[~print.ico]Print Report Directly to Default Printer|[~cross.ico]Cancel", 0) == 0;
    EXPECT_TRUE(offered);
    // Cancel on the menu neither saves nor prints
    const size_t asked = drv.shown().size();
    drv.answerMenu(3);
    f.key("?Print", ui::MouseRight);
    // No message box may appear after the Cancel on the menu; the menu itself is logged as a
    // popup, so the entries are told apart by their first word.
    for (size_t i = asked; i < drv.shown().size(); ++i) EXPECT_EQ(drv.shown()[i].rfind("message|", 0), std::string::npos) << drv.shown()[i];
    // a PO Print saves is printed once: previewed, or (the menu's second item) sent to the printer;
    // an OK afterwards saves the next PO without printing it
    po_ui::MOD().Reinsert = 1;
    bool previewed = false, printed = false;
    drv.answerMenu(1).answer(std::string("&Yes"));
    drv.onOpen("Generating Report", [&](ui::Screen&) { previewed = true; });
    drv.answer(std::string("Close"));
    f.key("?Print", ui::MouseRight);
    EXPECT_TRUE(previewed);
    drv.answerMenu(2).answer(std::string("&Yes"));
    drv.onOpen("Printing Report", [&](ui::Screen&) { printed = true; });
    drv.answerPrinter("");   // the print dialog cancelled
    f.key("?Print", ui::MouseRight);
    EXPECT_TRUE(printed);
    EXPECT_EQ(GLO.PrintPreview, 1);
    // From here on any window opened would mean that OK printed as well, so each later entry in
    // the log is reported as a failure.
    const size_t opened = drv.opened().size();
    drv.answer(std::string("&Yes"));
    f.press("?OK");
    for (size_t i = opened; i < drv.opened().size(); ++i) ADD_FAILURE() << "opened after OK: " << drv.opened()[i];
    // Set back to 0 while the form is still up, before Cancel ends it.
    po_ui::MOD().Reinsert = 0;
    f.press("?Cancel");
  });
}

}  // namespace

namespace {

TEST_F(Entry, APOOnlyToBeLookedAtShowsItsLinesWithoutOK) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "2", 10)});
  // ViewOnly is shared and is read by both forms, so it must be set before the PO opens and
  // cleared after it closes; otherwise the next test would open its PO for viewing.
  po_ui::MOD().ViewOnly = 1;
  changePO(id, [&](ui::Screen& f) {
    EXPECT_TRUE(f.disabled("?OK"));
    EXPECT_TRUE(f.disabled("?Insert"));
    EXPECT_TRUE(f.disabled("?Delete"));
    drv.onOpen("Changing Purchase Order Detail", [&](ui::Screen& l) {
      EXPECT_TRUE(l.disabled("?OK")) << "the line can be looked at, not changed";
      EXPECT_EQ(l.text("?POD:JobID"), "1001");
      l.press("?Cancel");
    });
    // Change stays usable because it is also the way to look at a line. The protection lies in the
    // line form, whose OK is disabled.
    f.select("?Lines", 1).press("?Change");
    f.press("?Cancel");
  });
  po_ui::MOD().ViewOnly = 0;
  EXPECT_EQ(stored(), expected());
}

// A PO only looked at takes no default job and no agent: a job typed there brings neither its notes
// nor its tax rate, and neither the job list's button nor F2 in the agent opens a list.
TEST_F(Entry, APOOnlyLookedAtTakesNoDefaultJobOrAgent) {
  JCHeaderRecord j;
  j.JobID = "1003";
  j.Active = 1;
  // The job has a rate and a note, which a PO open for changes would take on. Without them, the
  // checks that nothing happens would pass by themselves.
  j.APTaxRate = dec("6.5");
  put("JCHeader", j);
  note("JCHeader", "", "1003", 4, "Gate code");
  const uint32_t id = newPO({jobLine("1001", "010100L", "2", 10)});
  setSystems([](SystemsRecord& s) { s.CompanyName = "Harbour Builders Ltd"; });
  po_ui::MOD().ViewOnly = 1;
  changePO(id, [&](ui::Screen& f) {
    const std::string rate = f.text("?TaxRate");
    // Taken once and compared after each step. No callback is queued in this test, so a count that
    // grows points to the step just before the check.
    const std::size_t windows = drv.opened().size();
    f.type("?POM:DefaultJob", "1003");
    EXPECT_EQ(count("Important Job Note"), 0);
    EXPECT_EQ(f.text("?TaxRate"), rate);
    f.press("?LookupDefaultJob");
    EXPECT_EQ(drv.opened().size(), windows) << "no job list";
    f.control("?POM:PreparedBy").focus();
    f.key("?POM:PreparedBy", ui::F2Key);
    EXPECT_EQ(drv.opened().size(), windows) << "no agents' list";
    f.type("?POM:PreparedBy", "Lee Park");
    EXPECT_EQ(drv.opened().size(), windows) << "an agent not on the list is not offered for adding";
    f.type("?EnteredVendor", "qq");
    EXPECT_EQ(drv.opened().size(), windows) << "a vendor name nobody has opens no vendor list";
    f.choose("?POM:ShipToType", "Customer");
    f.press("?Alternate");   // no customer: nothing said, no list
    f.press("?LookupShipToCustomer");
    f.press("?ShipToButton");
    EXPECT_EQ(drv.opened().size(), windows) << "no customers' list, no shipping information";
    f.type("?POM:ShipToCustomer", "777");
    EXPECT_EQ(drv.opened().size(), windows) << "a customer not on file opens no list";
    EXPECT_EQ(f.text("?POM:ShipToCustomer"), "") << "and is not kept";
    // The name is noted before the type changes to "Company". The company's name is on file, so a
    // changed text would mean its address was taken.
    const std::string shipTo = f.text("?POM:ShipToName");
    f.choose("?POM:ShipToType", "Company");
    EXPECT_EQ(f.text("?POM:ShipToName"), shipTo) << "the company's address not taken";
    f.press("?Cancel");
  });
  po_ui::MOD().ViewOnly = 0;
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {

TEST_F(Entry, TheHistoryKeyPutsBackWhatThePOAndTheLineLastSavedHeld) {
  const int history = ui::CtrlKey | ui::QuoteKey;
  insertPO([&](ui::Screen& f) {
    f.type("?EnteredVendor", "7");
    f.type("?POM:FOB", "Destination");
    f.choose("?POM:ShipToType", "Company");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      l.choose("?Type", "G/L Account");
      l.type("?POD:Account", "5000");
      l.type("?POD:Description", "Lumber");
      l.type("?UnitPrice", "12");
      l.press("?OK");
    });
    f.press("?Insert");
    drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
      // The second line form belongs to the same PO, which is not saved yet. The line's history
      // therefore starts when a line is accepted, not when the PO is stored.
      l.key("?POD:Description", history);
      EXPECT_EQ(l.text("?POD:Description"), "Lumber") << "the line last taken";
      l.press("?Cancel");
    });
    f.press("?Insert");
    f.press("?OK");
  });
  insertPO([&](ui::Screen& f) {
    // The field starts empty and is filled by the key alone, so "Destination" can't be a value
    // carried over to the new PO.
    EXPECT_EQ(f.text("?POM:FOB"), "");
    f.key("?POM:FOB", history);
    EXPECT_EQ(f.text("?POM:FOB"), "Destination") << "the PO last saved";
    f.key("?POM:ShipToType", history);
    EXPECT_EQ(f.text("?POM:ShipToType"), "Company") << "drop lists too";
    f.press("?Cancel");
  });
}

}  // namespace

namespace {

TEST_F(Entry, CtrlClickChoosesTheTextCaseOfTheTerms) {
  insertPO([&](ui::Screen& f) {
    // The choice works on what is typed afterwards: "net 30" becomes "NET 30" on entry.
    drv.answerMenu(3);   // "ALL CAPS"
    f.key("?POM:Terms", ui::CtrlKey | ui::MouseLeft);
    f.type("?POM:Terms", "net 30");
    EXPECT_EQ(f.text("?POM:Terms"), "NET 30");
    f.press("?Cancel");
  });
  insertPO([&](ui::Screen& f) {   // the case is kept for the next PO
    f.type("?POM:Terms", "due now");
    EXPECT_EQ(f.text("?POM:Terms"), "DUE NOW");
    // The choice outlives the form, so it is changed again here; capitals left on would apply to
    // the terms typed in later POs.
    drv.answerMenu(1);   // "small text"
    f.key("?POM:Terms", ui::CtrlKey | ui::MouseLeft);
    f.press("?Cancel");
  });
}

}  // namespace
