// The PO import and export windows driven as a user drives them: export from the PO list's tags and
// import the file back from its Import button, a file with errors listed and cancelled, a source made
// in the source form, and lines read into the PO form through its line Import.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "../../purchase_orders/windows/window_fixture.h"
#include "file_held_elsewhere.h"
#include "rt/settings.h"
#include "suite/textcase.h"
#include "twkap/frame/module.h"
#include "twkap/import_export/purchase_orders/po_import.h"
#include "twkap/import_export/purchase_orders/windows/po_import_windows.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "ui/browse.h"

using namespace po_test;
namespace pi = twkap::po_import;

namespace {

using POImportWindows = Windows;

std::string write(const std::string& name, const std::string& text) {
  const auto p = std::filesystem::path(DataPath.str()) / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// The headings of the preview's visible columns, and a row's text under one of them.
std::vector<std::string> headings(ui::Screen& w) {
  std::vector<std::string> out;
  ui::Browse& b = w.browse("?PreviewList");
  for (int c = 1; c <= int(b.columns().size()); ++c)
    if (b.columnWidth(c) > 0) out.push_back(b.headerText(c));
  return out;
}
std::string under(ui::Screen& w, int row, const std::string& heading) {
  ui::Browse& b = w.browse("?PreviewList");
  for (int c = 1; c <= int(b.columns().size()); ++c)
    if (b.columnWidth(c) > 0 && b.headerText(c) == heading) {
      const std::string s = w.cell("?PreviewList", row, c);
      return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
    }
  ADD_FAILURE() << "no column " << heading;
  return {};
}

TEST_F(POImportWindows, ExportFromTheListAndImportTheFileBack) {
  newPO({jobLine("1001", "010100L", "2", 50)});
  newPO({jobLine("1002", "020200M", "4", 25), jobLine("1001", "020200M", "1", 10)});
  const std::string file = (std::filesystem::path(DataPath.str()) / "pos.txt").string();
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.press("?TagAll");
    drv.onOpen("Purchase Order Export", [&](ui::Screen& e) {
      e.press("?Proceed");   // no file name: nothing happens, the cursor waits in the entry
      EXPECT_FALSE(std::filesystem::exists(file));
      e.type("?ExportFilename", file);
      e.check("?PreviewFile", false);
      {
        std::ofstream(file) << "kept\n";
        drv.answer(std::string("&No"));   // "Replace File": No leaves the file as it is
        e.press("?Proceed");
        std::ifstream in(file);
        const std::string was((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(was, "kept\n");
        std::filesystem::remove(file);
      }
      drv.answer(1);   // "Export Process Complete"
      e.press("?Proceed");
      EXPECT_TRUE(std::any_of(drv.shown().begin(), drv.shown().end(),
                              [](const std::string& m) { return m.find("Export Process Complete") != std::string::npos; }));
      e.press("?Cancel");
    });
    s.press("?Export");
    s.press("?Close");
  });
  BrowsePOMaster();
  ASSERT_TRUE(std::filesystem::exists(file));
  for (auto& h : all<POMasterRecord>("POMaster")) ASSERT_TRUE(po::deletePO(h.POID));

  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
      ASSERT_EQ(w.rows("?Sources").size(), 1u);
      EXPECT_EQ(w.cell("?Sources", 1, 1), "*Purchase Orders Exported from Tarnwick");
      EXPECT_TRUE(w.disabled("?Import"));
      w.select("?Sources", 1);
      drv.answer(std::string("&No"));   // "Select New Filename": No reads nothing and asks for no file
      w.press("?Preview");
      EXPECT_EQ(std::count(drv.shown().begin(), drv.shown().end(), std::string("file|Select An Import File")), 0);
      EXPECT_TRUE(w.disabled("?Import"));
      drv.answer(1);   // "Select New Filename": Yes
      drv.answerFile(file);
      w.press("?Preview");
      ASSERT_EQ(w.rows("?PreviewList").size(), 2u);
      // one column per item of the built-in source's header part, the running PO ID first
      EXPECT_EQ(headings(w), (std::vector<std::string>{
                                 "Line", "PO ID", "Vendor ID", "Prepared By", "Prep Date", "PO Number", "Issue Date",
                                 "Deliver After", "Delivery", "Deliver By", "Pre-tax Amount", "Tax Rate", "Tax Amount",
                                 "Total Amount", "Ship To Name", "Ship To Address 1", "Ship To Address 2", "Ship To City",
                                 "Ship To State", "Ship To Zip", "Ship To Contact", "Ship Via", "Shipping Instructions",
                                 "FOB", "Terms", "Status"}));
      EXPECT_EQ(under(w, 2, "PO ID"), "2");
      EXPECT_EQ(under(w, 2, "Total Amount"), "110.00");
      EXPECT_FALSE(w.disabled("?Import"));
      EXPECT_TRUE(w.disabled("?Preview"));
      w.press("?Import");
    });
    s.press("?Import");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u) << "the list shows the imported POs";
    s.press("?Close");
  });
  BrowsePOMaster();
  EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 2u);
  EXPECT_EQ(all<PODetailRecord>("PODetail").size(), 3u);
  EXPECT_EQ(stored(), expected());
  EXPECT_EQ(stored().committed["1002/020200M"], dec("100"));
  EXPECT_EQ(pi::sources(false)[0].NameFrom.str(), file) << "the file chosen is kept in the source";
}

// Tagged purchase orders deleted since they were tagged are named in a message of their own, in
// the singular or the plural; the others are written.
TEST_F(POImportWindows, TaggedOrdersNoLongerOnFileAreCountedInTheirOwnWords) {
  const struct {
    int deleted;
    const char* message;
  } cases[] = {{1, "message|Purchase Orders Not Found|1 tagged purchase order is no longer on file and was not exported."},
               {2, "message|Purchase Orders Not Found|2 tagged purchase orders are no longer on file and were not exported."}};
  for (const auto& c : cases) {
    std::vector<uint32_t> tagged;
    for (int i = 0; i <= c.deleted; ++i) tagged.push_back(newPO({jobLine("1001", "010100L", "1", 10)}));
    for (int i = 0; i < c.deleted; ++i) ASSERT_TRUE(po::deletePO(tagged[size_t(i)]));
    const std::string file = (std::filesystem::path(DataPath.str()) / ("gone" + std::to_string(c.deleted) + ".txt")).string();
    ui::Driver d;
    d.onOpen("Purchase Order Export", [&](ui::Screen& e) {
      e.type("?ExportFilename", file);
      e.check("?PreviewFile", false);
      d.answer(1);   // not found
      d.answer(1);   // "Export Process Complete"
      e.press("?Proceed");
      e.press("?Cancel");
    });
    EXPECT_TRUE(twkap::ExportPO(tagged));
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_NE(std::find(d.shown().begin(), d.shown().end(), c.message), d.shown().end()) << c.deleted;
    EXPECT_TRUE(std::filesystem::exists(file));
  }
}

// The detail list offers "PO Number" only where a detail record cannot name its order by POID (a
// file of header and detail records, with job cost); a fixed-position field may be 0 wide, as a new
// one starts.
TEST_F(POImportWindows, TheDetailNamesFollowTheFileTypeAndAFieldMayBeZeroWide) {
  drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
    drv.onOpen("Adding a Purchase Order Import Source  (New)", [&](ui::Screen& f) {
      f.type("?JCL:ReportTitle", "Fixed");
      f.choose("?JCL:PrintOrder", 3);   // Fixed Position
      // with job cost the header's fields take the ship-to job
      drv.onOpen("Changing an Import Item", [&](ui::Screen& d) {
        const auto items = d.control("?FQField").items();
        EXPECT_NE(std::find(items.begin(), items.end(), "Ship To Job"), items.end());
        d.press("?Cancel");
      });
      f.press("?HeaderInsert");
      // an empty list offers nothing to change, delete or move
      f.choose("?Sheet", 2);
      for (const char* button : {"?DetailChange", "?DetailDelete", "?DetailUp", "?DetailDown", "?DetailTop", "?DetailBottom"}) {
        f.press(button);
        EXPECT_TRUE(f.rows("?DetailList").empty()) << button;
      }
      const struct {
        int type;   // the radio: two files, one file
        bool poNumber;
      } cases[] = {{1, false}, {2, true}};
      for (const auto& c : cases) {
        f.choose("?JCL:Skip", c.type);
        f.choose("?Sheet", 2);
        drv.onOpen("Changing an Import Item", [&](ui::Screen& d) {
          const auto items = d.control("?FQField").items();
          EXPECT_EQ(std::find(items.begin(), items.end(), "PO Number") != items.end(), c.poNumber) << "file type " << c.type;
          d.press("?Cancel");
        });
        f.press("?DetailInsert");
      }
      f.choose("?JCL:Skip", 1);
      drv.onOpen("Changing an Import Item", [&](ui::Screen& d) {
        d.choose("?FQField", "POID");
        d.type("?FQLength", "0");
        d.press("?OK");
      });
      f.press("?DetailInsert");
      ASSERT_EQ(f.rows("?DetailList").size(), 1u);
      EXPECT_EQ(f.cell("?DetailList", 1, 4), "0");
      EXPECT_FALSE(showed("Invalid Field Length"));
      // the widest field, 99, is taken; one wider is refused and the dialog stays open
      struct Width { const char* typed; bool taken; };
      for (const Width& c : {Width{"100", false}, Width{"99", true}}) {
        bool open = false;
        drv.onOpen("Changing an Import Item", [&](ui::Screen& d) {
          d.type("?FQLength", c.typed);
          if (!c.taken) drv.answer(1);   // "Invalid Field Length"
          d.press("?OK");
          open = d.open();
          if (open) d.press("?Cancel");
        });
        f.select("?DetailList", 1);
        f.press("?DetailChange");
        EXPECT_EQ(open, !c.taken) << c.typed;
        EXPECT_TRUE(showed("Invalid Field Length")) << c.typed;
        EXPECT_EQ(f.cell("?DetailList", 1, 4), c.taken ? "99" : "0") << c.typed;
      }
      // Cancel applies nothing to the row changed
      const auto before = f.rows("?DetailList");
      drv.onOpen("Changing an Import Item", [&](ui::Screen& d) {
        d.choose("?FQField", "Description");
        d.type("?FQLength", "7");
        d.press("?Cancel");
      });
      f.select("?DetailList", 1);
      f.press("?DetailChange");
      EXPECT_EQ(f.rows("?DetailList"), before);
      // Delete takes the row highlighted, the first as the last
      for (const char* name : {"Description", "Unit Price"}) {
        drv.onOpen("Changing an Import Item", [&, name](ui::Screen& d) {
          d.choose("?FQField", name);
          d.press("?OK");
        });
        f.press("?DetailInsert");
      }
      ASSERT_EQ(f.rows("?DetailList").size(), 3u);
      f.select("?DetailList", 1);
      f.press("?DetailDelete");
      ASSERT_EQ(f.rows("?DetailList").size(), 2u);
      EXPECT_EQ(f.cell("?DetailList", 1, 3), "Description");
      f.select("?DetailList", 2);
      f.press("?DetailDelete");
      ASSERT_EQ(f.rows("?DetailList").size(), 1u);
      EXPECT_EQ(f.cell("?DetailList", 1, 3), "Description");
      // the file type decides what of the detail file shows: two files its name, one file of
      // header and detail records its fields only, one record a line no detail tab
      struct Shown { int radio; bool nameHidden, tabHidden; const char* headerTab; };
      for (const Shown& c : {Shown{2, true, false, "Purchase Order Header File"}, Shown{3, false, true, "Purchase Order File"},
                             Shown{1, false, false, "Purchase Order Header File"}}) {
        f.choose("?JCL:Skip", c.radio);
        EXPECT_EQ(f.text("?HeaderTab"), c.headerTab) << "file type radio " << c.radio;
        if (!c.tabHidden) {
          EXPECT_EQ(f.hidden("?DetailFileGroup"), c.nameHidden) << "file type radio " << c.radio;
        }
        EXPECT_EQ(f.hidden("?DetailTab"), c.tabHidden) << "file type radio " << c.radio;
      }
      f.press("?Cancel");
    });
    w.press("?Insert");
    w.press("?Close");
  });
  twkap::ImportPOMaster();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
}

TEST_F(POImportWindows, AFileWithErrorsIsListedAndCancellingWritesNothing) {
  JCLimitsRecord s = pi::newSource(false);
  s.ReportTitle = "Portal";
  s.Skip = 1;
  s.FieldLayout = "R100VI00PN00####R200DE00AM00DT00AC00";
  s.NameFrom = write("portal.csv", "H,7,P-1\nD,Pipe,10,G,5000\nH,99,P-2\nD,Valve,5,G,9999\n");
  ASSERT_TRUE(pi::saveSource(s, true));
  drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
    w.select("?Sources", 2);
    ASSERT_EQ(w.cell("?Sources", 2, 1), "Portal");
    // the columns follow the highlighted source: its items, the PO ID of a one-file source and the
    // total its layout does not give
    EXPECT_EQ(headings(w), (std::vector<std::string>{"Line", "PO ID", "Vendor ID", "PO Number", "Total Amount", "Status"}));
    w.select("?Sources", 1);
    EXPECT_EQ(headings(w).size(), 26u) << "the built-in source's columns";
    w.select("?Sources", 2);
    EXPECT_EQ(headings(w).size(), 6u);
    drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) {
      const auto rows = e.rows("?List");
      ASSERT_EQ(rows.size(), 3u);
      EXPECT_EQ(rows[0], (std::vector<std::string>{"3", "Vendor ID: 99"}));
      EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "A line of this purchase order is refused (line 4)"}));
      EXPECT_EQ(rows[2], (std::vector<std::string>{"4", "Bad Account#: 9999"}));
      EXPECT_FALSE(e.disabled("?Proceed"));
      e.close();   // closing the list cancels
    });
    w.press("?Preview");
    EXPECT_TRUE(w.disabled("?Import"));
    EXPECT_TRUE(w.rows("?PreviewList").empty());
    // this time the good PO goes on
    drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) { e.press("?Proceed"); });
    w.press("?Preview");
    ASSERT_EQ(w.rows("?PreviewList").size(), 2u);
    EXPECT_EQ(under(w, 1, "PO Number"), "P-1");
    EXPECT_EQ(under(w, 1, "Total Amount"), "10.00");
    EXPECT_EQ(under(w, 2, "Status"), "Not imported");
    // after a preview another source's columns show over the rows read, which Import still writes
    w.select("?Sources", 1);
    EXPECT_EQ(headings(w).size(), 26u);
    EXPECT_EQ(w.rows("?PreviewList").size(), 2u);
    EXPECT_EQ(under(w, 1, "PO Number"), "P-1");
    // an import that fails after its preview says why, writes nothing and leaves the window open
    // with the rows read, to import once the cause is gone
    const auto said = [&](const std::string& part) {
      return std::count_if(shown.begin(), shown.end(), [&](const std::string& m) { return m.find(part) != std::string::npos; });
    };
    if (twk_test::FileHeldElsewhere::possible()) {
      {
        // another station (a process of its own) holds the company file past the import's wait
        twk_test::FileHeldElsewhere other(path());
        ASSERT_TRUE(other.held());
        w.press("?Import");
        EXPECT_TRUE(other.release()) << "the other station";
      }
      EXPECT_EQ(said("Importing Purchase Orders"), 1);
      EXPECT_TRUE(all<POMasterRecord>("POMaster").empty());
      EXPECT_FALSE(w.disabled("?Import"));
      EXPECT_EQ(w.rows("?PreviewList").size(), 2u);
    }
    // a PO saved meanwhile under the file's number: the import is refused as a whole
    POMasterRecord theirs = header();
    theirs.PONumber = "P-1";
    std::vector<PODetailRecord> none;
    ASSERT_TRUE(po::savePO(theirs, none, true, 0).ok);
    w.press("?Import");
    EXPECT_EQ(said("Duplicate PO Number"), 1);
    EXPECT_EQ(all<POMasterRecord>("POMaster").size(), 1u);
    EXPECT_FALSE(w.disabled("?Import"));
    ASSERT_TRUE(po::deletePO(theirs.POID));
    w.press("?Import");
  });
  twkap::ImportPOMaster();
  const auto pos = all<POMasterRecord>("POMaster");
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0].PONumber.str(), "P-1");
  EXPECT_EQ(stored(), expected());
}

TEST_F(POImportWindows, ASourceMadeInTheSourceForm) {
  drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
    // the built-in source reads the export file: only its file name and heading box can change
    ASSERT_EQ(w.rows("?Sources").size(), 1u);
    w.select("?Sources", 1);
    drv.onOpen("Changing a Purchase Order Import Source", [&](ui::Screen& f) {
      for (const char* c : {"?JCL:ReportTitle", "?JCL:Skip", "?JCL:PrintOrder", "?JCL:JobTo", "?HeaderGroup", "?DetailTab"})
        EXPECT_TRUE(f.disabled(c)) << c;
      EXPECT_FALSE(f.disabled("?JCL:NameFrom"));
      f.press("?Cancel");
    });
    w.press("?Change");
    drv.onOpen("Adding a Purchase Order Import Source  (New)", [&](ui::Screen& f) {
      f.type("?JCL:ReportTitle", "Import from Tarnwick");
      f.choose("?JCL:Skip", 2);   // One File
      auto item = [&](const char* list, const char* name, int width) {
        drv.onOpen("Changing an Import Item", [&, name, width](ui::Screen& d) {
          d.choose("?FQField", name);
          if (width) d.type("?FQLength", std::to_string(width));
          d.press("?OK");
        });
        f.press(list);
      };
      item("?HeaderInsert", "Vendor ID", 0);
      drv.answer(1);   // "Invalid Field Contents"
      drv.answer(1);   // "Duplicate Name"
      f.press("?OK");
      EXPECT_TRUE(showed("Duplicate Name"));
      EXPECT_EQ(f.text("?JCL:ReportTitle"), "") << "the reserved name is taken away";
      f.type("?JCL:ReportTitle", "Portal");
      f.press("?OK");
      EXPECT_TRUE(showed("Invalid Field Contents")) << "a one-file source starts with the record type";
      item("?HeaderInsert", "Record Type (H)", 0);
      f.select("?HeaderList", 2);
      f.press("?HeaderTop");
      EXPECT_EQ(f.cell("?HeaderList", 1, 3), "Record Type (H)");
      // the highlight goes with the field moved: pressed again, the same field moves on, and back
      f.press("?HeaderBottom");
      EXPECT_EQ(f.cell("?HeaderList", 2, 3), "Record Type (H)");
      f.press("?HeaderUp");
      EXPECT_EQ(f.cell("?HeaderList", 1, 3), "Record Type (H)");
      f.choose("?Sheet", 2);
      item("?DetailInsert", "Record Type (D)", 0);
      item("?DetailInsert", "Description", 0);
      f.press("?OK");
    });
    w.press("?Insert");
    ASSERT_EQ(w.rows("?Sources").size(), 2u);
    // No to "Confirm Delete" keeps the source
    for (int k = 1; k <= 2; ++k)
      if (w.cell("?Sources", k, 1) == "Portal") w.select("?Sources", k);
    drv.answer(std::string("&No"));
    w.press("?Delete");
    EXPECT_TRUE(showed("Confirm Delete"));
    ASSERT_EQ(w.rows("?Sources").size(), 2u);
    w.press("?Close");
  });
  twkap::ImportPOMaster();
  const auto s = pi::sources(false);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].ReportTitle.str(), "Portal");
  EXPECT_EQ(s[1].FieldLayout.str(), "R100VI00####R200DE00");
  EXPECT_EQ(s[1].Skip, 1);
}

// The source form's entries as every form of the module has them: the name's text case chosen on
// Ctrl+click and kept for the next source, the name and both file names remembered, and F7 checking
// the spelling of the name.
TEST_F(POImportWindows, TheSourceFormsNameCaseRememberedEntriesAndSpelling) {
  Module().autoEntry.InitGlobals();
  Module().autoEntry.SetStatus(true);
  const std::string storedCase = suite::GETCASE("000ReportTitle");
  const std::string header = write("orders.csv", ""), detail = write("lines.csv", "");
  std::string spelled;
  drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
    drv.onOpen("Adding a Purchase Order Import Source  (New)", [&](ui::Screen& f) {
      f.type("?JCL:ReportTitle", "recieved orders");
      drv.answerMenu(2);   // the first suggestion for "recieved" (1 is Ignore)
      drv.answer(1);       // "The spelling check is complete."
      f.key("?JCL:ReportTitle", ui::F7Key);
      spelled = f.text("?JCL:ReportTitle");
      drv.answerMenu(3);   // the text-case menu: ALL CAPS
      f.click("?JCL:ReportTitle", 2, 2, ui::CtrlKey | ui::MouseLeft);
      EXPECT_TRUE(f.control("?JCL:ReportTitle").isUpper());
      f.type("?JCL:ReportTitle", "portal orders");
      EXPECT_EQ(f.text("?JCL:ReportTitle"), "PORTAL ORDERS");
      // "Length" and "Start Position" show only for a fixed-position file
      auto lengthShown = [&] { return f.browse("?HeaderList").columnWidth(4) > 0 && f.browse("?HeaderList").columnWidth(5) > 0; };
      EXPECT_FALSE(lengthShown());
      f.choose("?JCL:PrintOrder", 3);   // Fixed Position
      EXPECT_TRUE(lengthShown());
      for (const auto& cut : f.problems()) ADD_FAILURE() << cut;
      EXPECT_GT(f.browse("?DetailList").columnWidth(5), 0);
      f.choose("?JCL:PrintOrder", 1);   // Comma Delimited
      EXPECT_FALSE(lengthShown());
      // a field added without a choice of name is "Not Used", written "00"
      drv.onOpen("Changing an Import Item", [](ui::Screen& d) { d.press("?OK"); });
      f.press("?HeaderInsert");
      EXPECT_EQ(f.cell("?HeaderList", 1, 3), "Not Used");
      f.type("?JCL:NameFrom", header);
      f.choose("?Sheet", 2);
      f.type("?JCL:NameTo", detail);
      f.press("?OK");
    });
    w.press("?Insert");
    drv.onOpen("Adding a Purchase Order Import Source  (New)", [&](ui::Screen& f) {
      EXPECT_TRUE(f.control("?JCL:ReportTitle").isUpper()) << "the chosen case holds for the next source";
      EXPECT_EQ(f.control("?JCL:ReportTitle").suggestions(), std::vector<std::string>{"PORTAL ORDERS"});
      EXPECT_EQ(f.control("?JCL:NameFrom").suggestions(), std::vector<std::string>{header});
      EXPECT_EQ(f.control("?JCL:NameTo").suggestions(), std::vector<std::string>{detail});
      f.press("?Cancel");
    });
    w.key("?Sources", ui::InsertKey);   // the Insert key presses Add
    w.press("?Close");
  });
  twkap::ImportPOMaster();
  EXPECT_EQ(spelled, "received orders");
  EXPECT_TRUE(showed("Spelling")) << "the check ends saying it is complete";
  EXPECT_EQ(suite::GETCASE("000ReportTitle"), "UPR");
  bool saved = false;
  for (const auto& src : pi::sources(false))
    if (src.ReportTitle.str() == "PORTAL ORDERS") {
      saved = true;
      EXPECT_EQ(src.FieldLayout.str(), "0000####");
    }
  EXPECT_TRUE(saved);
  rt::settings().Update("TextCase", "ReportTitle", storedCase);
  Module().autoEntry.SetStatus(false);
}

TEST_F(POImportWindows, LinesReadIntoThePOFormAreSavedWithIt) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 100)});
  JCLimitsRecord s = pi::newSource(true);
  s.ReportTitle = "Takeoff";
  s.FieldLayout = "jb00co00de00qt00up00####";
  s.NameFrom = write("takeoff.csv", "1002,020200M,Formwork,3,20\n1001,999999,Bad,1,1\n");
  ASSERT_TRUE(pi::saveSource(s, true));
  ASSERT_TRUE(po::readPO(id, POM));
  drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
    drv.onOpen("Import Purchase Order Details", [&](ui::Screen& w) {
      ASSERT_EQ(w.rows("?Sources").size(), 1u) << "only the detail sources";
      // a new source here is a detail source, and its form says so
      bool named = false;
      drv.onOpen("Adding a Purchase Order Detail Import Source (New)", [&](ui::Screen& a) {
        named = true;
        // its lines go to one purchase order: no file type and no detail file
        EXPECT_TRUE(a.hidden("?JCL:Skip"));
        EXPECT_TRUE(a.hidden("?DetailTab"));
        a.press("?Cancel");
      });
      w.press("?Insert");
      EXPECT_TRUE(named);
      ASSERT_EQ(w.rows("?Sources").size(), 1u) << "cancelled";
      w.select("?Sources", 1);
      drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) { e.press("?Proceed"); });
      w.press("?Preview");
      ASSERT_EQ(w.rows("?PreviewList").size(), 2u);
      // a detail source's columns are its line items, without PO number or total
      EXPECT_EQ(headings(w), (std::vector<std::string>{"Line", "Job ID", "Cost Code", "Description", "Quantity", "Unit Price", "Status"}));
      EXPECT_EQ(under(w, 1, "Description"), "Formwork");
      EXPECT_EQ(under(w, 1, "Unit Price"), "20.00");
      w.press("?Import");
    });
    f.press("?Import");
    EXPECT_EQ(f.rows("?Lines").size(), 2u);
    EXPECT_TRUE(po::linesOf(id).size() == 1) << "nothing written before the PO is saved";
    drv.answer(1);   // "Assign Default Job ID?": Yes
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOMaster();
  const auto lines = po::linesOf(id);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].JobID.str(), "1002");
  EXPECT_EQ(rt::Decimal(lines[1].TotalAmount), dec("60"));
  EXPECT_EQ(stored(), expected());
  EXPECT_EQ(stored().committed["1002/020200M"], dec("60"));
}

TEST_F(POImportWindows, TwoUsersChangingOneSourceDoNotOverwriteEachOther) {
  JCLimitsRecord s = pi::newSource(false);
  s.ReportTitle = "Portal";
  s.Skip = 2;
  s.FieldLayout = "VI00PN00de00ta00####";
  s.NameFrom = "a.csv";
  ASSERT_TRUE(pi::saveSource(s, true));
  drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
    w.select("?Sources", w.cell("?Sources", 1, 1) == "Portal" ? 1 : 2);
    drv.onOpen("Changing a Purchase Order Import Source  (Portal)", [&](ui::Screen& f) {
      // another station saves the source while this form is open
      JCLimitsRecord other;
      ASSERT_TRUE(pi::readSource(s.LimitID, other));
      other.NameFrom = "b.csv";
      ASSERT_TRUE(pi::saveSource(other, false));
      f.type("?JCL:ReportTitle", "Portal 2");
      f.press("?OK");
      EXPECT_NE(std::find(shown.begin(), shown.end(), "Record Changed"), shown.end())
          << "the other station's change is named, not overwritten";
      EXPECT_EQ(f.title(), "Changing a Purchase Order Import Source  (Portal)") << "the form stays open";
      f.press("?Cancel");
    });
    w.press("?Change");
    // opened again, the form starts from the other station's change and saves over it
    drv.onOpen("Changing a Purchase Order Import Source  (Portal)", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?JCL:NameFrom"), "b.csv");
      f.type("?JCL:ReportTitle", "Portal 2");
      f.press("?OK");
    });
    w.press("?Change");
    JCLimitsRecord saved;
    ASSERT_TRUE(pi::readSource(s.LimitID, saved));
    EXPECT_EQ(saved.ReportTitle.str(), "Portal 2");
    // the source's file, chosen anew to preview it from the list, is kept only over the source as
    // the list read it: another station's save since is named, not overwritten
    saved.ReportTitle = "Portal 3";
    ASSERT_TRUE(pi::saveSource(saved, false));
    const auto told = std::count(shown.begin(), shown.end(), "Record Changed");
    w.select("?Sources", w.cell("?Sources", 1, 1) == "Portal 2" ? 1 : 2);
    drv.answer(1);   // "Select New Filename": Yes
    drv.answerFile(write("c.csv", "x\n"));
    w.press("?Preview");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Record Changed"), told + 1) << "the other station's save is not named";
    w.press("?Close");
  });
  twkap::ImportPOMaster();
  JCLimitsRecord after;
  ASSERT_TRUE(pi::readSource(s.LimitID, after));
  EXPECT_EQ(after.ReportTitle.str(), "Portal 3");
  EXPECT_EQ(after.NameFrom.str(), "b.csv");
}

// The fields' column names run on past Z as a spreadsheet's: AA after Z, BA after AZ.
TEST_F(POImportWindows, TheColumnNamesOfTheFieldsRunOnPastZ) {
  JCLimitsRecord s = pi::newSource(false);
  s.ReportTitle = "Wide";
  std::string layout;
  for (int i = 0; i < 53; ++i) layout += "00" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
  s.FieldLayout = layout + "####DE00";
  s.NameFrom = "wide.csv";
  ASSERT_TRUE(pi::saveSource(s, true));
  std::map<std::string, std::string> columnOf;
  drv.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
    w.select("?Sources", w.cell("?Sources", 1, 1) == "Wide" ? 1 : 2);
    drv.onOpen("Changing a Purchase Order Import Source  (Wide)", [&](ui::Screen& f) {
      for (int page = 0; page < 20 && !columnOf.count("53"); ++page) {
        for (const auto& row : f.rows("?HeaderList")) columnOf[row.at(0)] = row.at(1);
        f.key("?HeaderList", ui::PgDnKey);
      }
      EXPECT_EQ(f.cell("?DetailList", 1, 2), "A") << "each list names its own columns";
      f.press("?Cancel");
    });
    w.press("?Change");
    w.press("?Close");
  });
  twkap::ImportPOMaster();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  struct Column { const char* field; const char* name; };
  for (const Column& c : {Column{"1", "A"}, Column{"2", "B"}, Column{"26", "Z"}, Column{"27", "AA"}, Column{"52", "AZ"}, Column{"53", "BA"}})
    EXPECT_EQ(columnOf[c.field], c.name) << "field " << c.field;
}

}  // namespace
