// The batch list's Import and Export driven as a user drives them: a source made in the source form,
// a preview with its error list, the import of the good rows into the highlighted batch, and the
// export of the batch read back through the built-in source.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "../../invoices/windows/form_fixture.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/import_export/windows/invoice_import_windows.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/manager.h"

using namespace invoices_test;
namespace ie = twkap::import_export;

namespace {

class ImportWindows : public FormCompany {
 protected:
  void SetUp() override {
    FormCompany::SetUp();
    APVendorRecord v;
    v.VendorID = 1;
    v.VendorName = "Acme Supply";
    put("APVendor", v);
    GLMasterRecord g;
    g.Account = "5100";
    g.Description = "Materials";
    put("GLMaster", g);
    put("APBatch", batch(1, "Imports", 1));
    GNAME = "Tarnwick";
  }
  std::string file(const std::string& name, const std::string& text) {
    const std::string p = (dir() / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // The item dialog adds one field of that name.
  void addItem(ui::Screen& form, const char* list, const char* name) {
    drv.onOpen("Changing an Import Item", [=](ui::Screen& d) {
      EXPECT_TRUE(d.hidden("?FQLength")) << "the length belongs to fixed-position files";
      d.choose("?FQField", name);
      d.press("?OK");
    });
    form.press(list);
  }
  // A saved source whose file holds only a row of a vendor that is not on file.
  // A trade invoice of vendor 1 in batch 1 dated 6/1/2026, one line to account 5100, stored as the
  // invoice window stores it.
  void entered(const char* number, const char* amount) {
    twkap::invoices::TradeEntry e;
    e.inv.BatchNo = "1";
    e.inv.VendorID = 1;
    e.inv.Type = "T";
    e.inv.InvoiceNo = number;
    e.inv.InvoiceDate = d(6, 1, 2026);
    APDetBRecord l;
    l.DetailType = "G/L Account";
    l.ControlAccount = "5100";
    l.Amount = dec(amount);
    l.TotalAmount = dec(amount);
    e.lines.push_back(l);
    twkap::invoices::totalsFromLines(e);
    Script script;
    ASSERT_TRUE(twkap::invoices::storeTradeEntry(script, e));
  }
  void badSource() { delimitedSource(500, "Bad", file("bad.csv", "9,\"B-1\",6/1/2026,5,5100,\"x\"\r\n"), false); }
  // A saved source of one delimited file of rows of vendor, number, date, amount, account and
  // description, read as one invoice a row when `perRow`.
  void delimitedSource(uint32_t id, const char* title, const std::string& fileName, bool perRow = true) {
    JCLimitsRecord r;
    r.LimitID = id;
    r.Report = ie::kInvoiceFamily;
    r.ReportTitle = title;
    r.PrintOrder = "C";
    r.Skip = 2;
    r.TypeE = perRow ? 1 : 0;
    r.JobTo = "MM/DD/YYYY";
    r.NameFrom = fileName;
    r.FieldLayout = "V00#00D00A00G00N00###";
    put("JCLimits", r);
  }
  // A saved source "Portal" (`order` "F" fixed position, "C" delimited) of a header and a lines
  // file, placed in the source's buffer as its list places it.
  void portalSource(uint32_t id, const char* order, const char* head, const char* lines, const char* layout) {
    JCLimitsRecord r;
    r.LimitID = id;
    r.Report = ie::kInvoiceFamily;
    r.ReportTitle = "Portal";
    r.PrintOrder = order;
    r.Skip = 0;
    r.JobTo = "MM/DD/YYYY";
    r.NameFrom = head;
    r.NameTo = lines;
    r.FieldLayout = layout;
    put("JCLimits", r);
    twkap::JCL.clear();
    twkap::JCL.LimitID = id;
    ASSERT_EQ(twkap::Access_JCLimits.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
  }
  bool shownText(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // The source's row as stored now.
  static JCLimitsRecord storedSource(uint32_t id) {
    for (const auto& r : all<JCLimitsRecord>("JCLimits"))
      if (r.LimitID == id) return r;
    return {};
  }
  static std::vector<APInvBRecord> invoicesOf(uint16_t b) {
    std::vector<APInvBRecord> out;
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.BatchNo.str() == std::to_string(b)) out.push_back(i);
    return out;
  }
};

TEST_F(ImportWindows, ASourceIsMadePreviewedAndItsGoodRowsImported) {
  const std::string path = file("portal.csv", "1,\"A-1\",6/1/2026,12.50,5100,\"paint\"\r\n"
                                              "9,\"A-2\",6/1/2026,7,5100,\"no such vendor\"\r\n");
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      EXPECT_TRUE(w.disabled("?IMPORT")) << "nothing to import before a preview";
      ASSERT_EQ(w.rows("?LIST").size(), 1u);
      EXPECT_EQ(w.cell("?LIST", 1, 1), "*Invoices Exported from Tarnwick");
      // the built-in source cannot be deleted
      drv.answer(1);
      w.press("?DELETE");
      EXPECT_TRUE(showed("Cannot Delete"));
      drv.onOpen("Adding an AP Invoice Import Source  (New)", [&](ui::Screen& f) {
        f.type("?JCL:ReportTitle", "Portal");
        f.choose("?JCL:Skip", 3);   // One File, One Record
        EXPECT_FALSE(f.disabled("?JCL:TypeE"));
        f.choose("?JCL:TypeE", 1);  // One Invoice per Row
        f.type("?JCL:NameFrom", path);
        for (const char* n : {"Vendor ID", "Invoice Number", "Invoice Date", "Total Amount", "GL Account", "Description"})
          addItem(f, "?Insert:H", n);
        EXPECT_EQ(f.rows("?HeaderList").size(), 6u);
        EXPECT_EQ(f.cell("?HeaderList", 6, 2), "F");
        // a field moved and moved back; one added and deleted again
        f.select("?HeaderList", 2);
        f.press("?MoveTop");
        EXPECT_EQ(f.cell("?HeaderList", 1, 3), "Invoice Number");
        f.press("?MoveDown");
        EXPECT_EQ(f.cell("?HeaderList", 2, 3), "Invoice Number");
        addItem(f, "?Insert:H", "Unused");
        f.select("?HeaderList", 7);
        f.press("?Delete:H");
        EXPECT_EQ(f.rows("?HeaderList").size(), 6u);
        f.press("?OK");
      });
      w.press("?INSERT");
      ASSERT_EQ(w.rows("?LIST").size(), 2u);
      auto sources = ie::invoiceSources();
      ASSERT_EQ(sources.size(), 2u);
      const auto portal = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.title == "Portal"; });
      ASSERT_NE(portal, sources.end());
      EXPECT_EQ(portal->layout, "V00#00D00A00G00N00###");
      w.select("?LIST", w.cell("?LIST", 1, 1) == "Portal" ? 1 : 2);
      // the window's bar stands empty until a file is read, then says the reading is done
      EXPECT_EQ(w.control("?Progress:Thermometer").progress(), 0);
      EXPECT_EQ(w.text("?Progress:UserString"), "");
      // the error list names the line and the reason; Proceed keeps the good row
      drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) {
        EXPECT_EQ(w.control("?Progress:Thermometer").progress(), 100);
        EXPECT_EQ(w.text("?Progress:UserString"), "Process Complete");
        ASSERT_EQ(e.rows("?List").size(), 1u);
        EXPECT_EQ(e.cell("?List", 1, 1), "2");
        EXPECT_NE(e.cell("?List", 1, 2).find("Vendor ID: 9"), std::string::npos);
        e.press("?Proceed");
      });
      w.press("?PREVIEW");
      ASSERT_EQ(w.rows("?LIST1").size(), 1u);
      const auto previewed = w.rows("?LIST1")[0];
      EXPECT_NE(std::find(previewed.begin(), previewed.end(), "A-1"), previewed.end());
      EXPECT_FALSE(w.disabled("?IMPORT"));
      EXPECT_TRUE(w.disabled("?PREVIEW"));
      // Import follows the previewed source, whatever is highlighted now
      w.select("?LIST", w.cell("?LIST", 1, 1) == "Portal" ? 2 : 1);
      w.press("?IMPORT");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  const auto imported = invoicesOf(1);
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0].InvoiceNo.str(), "A-1");
  EXPECT_EQ(imported[0].ApprovedAmount.value(), dec("12.50"));
}

TEST_F(ImportWindows, ClosingTheErrorListImportsNothing) {
  badSource();
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", w.cell("?LIST", 1, 1) == "Bad" ? 1 : 2);
      drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) { e.close(); });
      w.press("?PREVIEW");
      EXPECT_TRUE(w.rows("?LIST1").empty());
      EXPECT_TRUE(w.disabled("?IMPORT"));
      EXPECT_FALSE(w.disabled("?PREVIEW"));
      drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) { e.press("?Cancel"); });
      w.press("?PREVIEW");
      EXPECT_TRUE(w.disabled("?IMPORT"));
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  EXPECT_TRUE(invoicesOf(1).empty());
}

// Closing or cancelling the error list of a file that also holds a good row previews nothing:
// Import stays off and the good row is not written.
TEST_F(ImportWindows, CancellingTheErrorListLeavesTheGoodRowsOut) {
  delimitedSource(510, "Mixed", file("mixed.csv", "1,\"G-1\",6/1/2026,5,5100,\"good\"\r\n9,\"B-1\",6/1/2026,5,5100,\"no such vendor\"\r\n"));
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", w.cell("?LIST", 1, 1) == "Mixed" ? 1 : 2);
      for (const char* way : {"close box", "?Cancel"}) {
        SCOPED_TRACE(way);
        drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) {
          if (std::string(way) == "close box")
            e.close();
          else
            e.press(way);
        });
        w.press("?PREVIEW");
        EXPECT_TRUE(w.rows("?LIST1").empty());
        EXPECT_TRUE(w.disabled("?IMPORT"));
      }
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  EXPECT_TRUE(invoicesOf(1).empty());
}

// An import refused when it writes (the invoice's number stored by another user since the preview)
// says why and writes nothing; the window stays open with the rows for another try, and Preview may
// read the file again.
TEST_F(ImportWindows, AnImportRefusedWhenItWritesSaysSoAndKeepsTheRows) {
  delimitedSource(520, "Late", file("late.csv", "1,\"L-1\",6/1/2026,5,5100,\"late\"\r\n"));
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", w.cell("?LIST", 1, 1) == "Late" ? 1 : 2);
      w.press("?PREVIEW");
      ASSERT_EQ(w.rows("?LIST1").size(), 1u);
      // meanwhile another user enters L-1 into the batch
      ASSERT_NO_FATAL_FAILURE(entered("L-1", "7.00"));
      const std::size_t before = drv.shown().size();
      drv.answer(1);
      w.press("?IMPORT");
      ASSERT_EQ(drv.shown().size(), before + 1);
      EXPECT_NE(drv.shown().back().find("Invoice No: L-1 of vendor 1 is already in batch 1"), std::string::npos)
          << drv.shown().back();
      EXPECT_TRUE(w.open());
      EXPECT_EQ(w.rows("?LIST1").size(), 1u) << "the rows stay for another try";
      EXPECT_FALSE(w.disabled("?PREVIEW"));
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  const auto stored = invoicesOf(1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].ApprovedAmount.value(), dec("7.00")) << "the one entered, not the file's";
}

TEST_F(ImportWindows, TheExportedBatchImportsBackThroughTheBuiltInSource) {
  twkap::invoices::TradeEntry e;
  e.inv.BatchNo = "1";
  e.inv.VendorID = 1;
  e.inv.Type = "T";
  e.inv.InvoiceNo = "Q-1";
  e.inv.InvoiceDate = d(6, 1, 2026);
  e.inv.Description = "Say \"when\", twice";
  APDetBRecord l;
  l.DetailType = "G/L Account";
  l.ControlAccount = "5100";
  l.Amount = dec("40.00");
  l.TotalAmount = dec("40.00");
  l.Description = "lumber, nails";
  e.lines.push_back(l);
  twkap::invoices::totalsFromLines(e);
  Script script;
  ASSERT_TRUE(twkap::invoices::storeTradeEntry(script, e));
  const std::string path = (dir() / "out.csv").string();
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Accounts Payable Invoice Export", [&](ui::Screen& x) {
      x.press("?Proceed");   // no file name: nothing written
      EXPECT_FALSE(std::filesystem::exists(path));
      x.type("?ExportFilename", path);
      x.check("?PreviewFile", false);
      drv.answer(1);
      x.press("?Proceed");
      EXPECT_TRUE(shownText("Export Process Complete"));
      x.press("?Cancel");
    });
    list.press("?EXPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  ASSERT_TRUE(std::filesystem::exists(path));
  // the batch emptied, the file comes back through the built-in source
  for (const auto& i : invoicesOf(1)) {
    script.answers = {1};
    ASSERT_TRUE(twkap::invoices::deleteInvoice(script, 1, i.InvoiceID));
  }
  ie::InvoiceSource s;
  s.fileType = 1;
  s.layout = ie::builtInLayout(false);
  s.headerFile = path;
  ie::Preview p = ie::previewInvoices(s, 1);
  ASSERT_TRUE(p.errors.empty()) << p.errors[0].text;
  ASSERT_TRUE(ie::importInvoices(script, p, false).written);
  const auto back = invoicesOf(1);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Description.str(), "Say \"when\", twice");
  EXPECT_EQ(back[0].ApprovedAmount.value(), dec("40.00"));
}

// The row of the source list that shows `title` (0 when none).
int rowOf(ui::Screen& w, const std::string& title) {
  const auto rows = w.rows("?LIST");
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i][0] == title) return int(i + 1);
  return 0;
}

TEST_F(ImportWindows, TheBuiltInAndTheReservedSourceOpenWithTheirLocks) {
  JCLimitsRecord r;
  r.LimitID = 600;
  r.Report = ie::kInvoiceFamily;
  r.ReportTitle = ie::kLockedSourceName;
  r.PrintOrder = "C";
  r.Skip = 0;
  r.JobTo = "MM/DD/YYYY";
  r.FieldLayout = "I00V00#00###I00A00G00";
  put("JCLimits", r);
  const std::string moved = file("moved.csv", "");
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      // the built-in source: only the header file's name (with its lookup) and its header-record box
      w.select("?LIST", rowOf(w, ie::kBuiltInSourceName));
      drv.onOpen("Changing an AP Invoice Import Source  (*Invoices Exported from Tarnwick)", [&](ui::Screen& f) {
        for (const char* c : {"?JCL:ReportTitle", "?Format:C", "?Type:0", "?JCL:JobTo", "?JCL:TypeE", "?HeaderList", "?Insert:H",
                              "?Change:H", "?Delete:H", "?DetailTab", "?MoveTop", "?MoveUp", "?MoveDown", "?MoveBottom"})
          EXPECT_TRUE(f.disabled(c)) << c;
        for (const char* c : {"?JCL:NameFrom", "?LookupFrom", "?JCL:TypeB", "?OK", "?Cancel"}) EXPECT_FALSE(f.disabled(c)) << c;
        f.type("?JCL:NameFrom", moved);
        f.check("?JCL:TypeB", true);
        f.press("?OK");
      });
      w.press("?CHANGE");
      // "Import from Tarnwick": its name, format and both lists are locked, its file type is not
      w.select("?LIST", rowOf(w, ie::kLockedSourceName));
      drv.onOpen("Changing an AP Invoice Import Source  (Import from Tarnwick)", [&](ui::Screen& f) {
        for (const char* c : {"?JCL:ReportTitle", "?Format:C", "?Format:F", "?HeaderList", "?Insert:H", "?Change:H", "?Delete:H",
                              "?DetailList", "?Insert:D", "?Change:D", "?Delete:D", "?MoveTop", "?MoveBottom"})
          EXPECT_TRUE(f.disabled(c)) << c;
        for (const char* c : {"?Type:0", "?Type:1", "?JCL:JobTo", "?JCL:NameFrom", "?JCL:NameTo"}) EXPECT_FALSE(f.disabled(c)) << c;
        f.choose("?Sheet", 2);
        f.type("?JCL:NameTo", "lines.csv");
        f.press("?OK");
      });
      w.press("?CHANGE");
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  const auto sources = ie::invoiceSources();
  const auto builtIn = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.title == ie::kBuiltInSourceName; });
  ASSERT_NE(builtIn, sources.end());
  EXPECT_EQ(builtIn->headerFile, moved);
  EXPECT_EQ(builtIn->layout, ie::builtInLayout(false)) << "the built-in layout stays as it was";
  const JCLimitsRecord reserved = storedSource(600);
  EXPECT_EQ(reserved.NameTo.str(), "lines.csv");
  EXPECT_EQ(reserved.FieldLayout.str(), "I00V00#00###I00A00G00");
}

// Deleting a user's source asks first: No keeps it, Yes deletes it; the built-in source is never
// deleted.
TEST_F(ImportWindows, DeletingASourceAsksFirstAndNoKeepsIt) {
  portalSource(790, "C", "head.csv", "lines.csv", "I00V00#00###I00A00");
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      struct Case {
        const char* source;
        const char* answer;
        const char* shown;   // the message's title
        bool kept;
      } cases[] = {
          {"Portal", "&No", "Confirm Delete", true},
          {ie::kBuiltInSourceName, "&OK", "Cannot Delete", true},
          {"Portal", "&Yes", "Confirm Delete", false},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.answer);
        const std::size_t before = drv.shown().size();
        w.select("?LIST", rowOf(w, c.source));
        drv.answer(c.answer);
        w.press("?DELETE");
        ASSERT_EQ(drv.shown().size(), before + 1);
        EXPECT_NE(drv.shown().back().find(std::string("|") + c.shown + "|"), std::string::npos) << drv.shown().back();
        EXPECT_EQ(rowOf(w, c.source) != 0, c.kept);
        const auto sources = ie::invoiceSources();
        EXPECT_EQ(std::count_if(sources.begin(), sources.end(), [&](const auto& s) { return s.title == c.source; }), c.kept ? 1 : 0);
      }
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  // the source's procedure asked to delete one deletes it, opening no form
  delimitedSource(900, "Gone", "gone.csv");
  twkap::JCL.clear();
  twkap::JCL.LimitID = 900;
  ASSERT_EQ(twkap::Access_JCLimits.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
  ui::GlobalRequest = ui::DeleteRecord;
  twkap::UpdateAPInvImport();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(storedSource(900).LimitID, 0u);
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
}

// The error list marks a warning (an invoice kept though its total differs from its lines) apart
// from a refusal, each on its own line.
TEST_F(ImportWindows, TheErrorListMarksAWarningApartFromARefusal) {
  portalSource(530, "C", file("warned.csv", "1,1,\"W-1\",6/1/2026,10.00\r\n2,9,\"R-1\",6/1/2026,5.00\r\n").c_str(),
               file("warned_lines.csv", "1,7.00,5100\r\n2,5.00,5100\r\n").c_str(), "I00V00#00D00A00###I00A00G00");
  bool listed = false;
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", rowOf(w, "Portal"));
      drv.onOpen("Errors Were Encountered", [&](ui::Screen& e) {
        bool warned = false, refused = false;
        for (const auto& row : e.rows("?List")) {
          ASSERT_EQ(row.size(), 2u);
          if (row[1].find("Totals don't match on InvoiceID: 1") != std::string::npos) {
            warned = true;
            EXPECT_EQ(row[0], "1");
            EXPECT_EQ(row[1].rfind("Warning: Totals don't match", 0), 0u) << row[1];
          }
          if (row[1].find("Vendor ID: 9") != std::string::npos) {
            refused = true;
            EXPECT_EQ(row[0], "2");
            EXPECT_EQ(row[1].find("Warning"), std::string::npos) << row[1];
          }
        }
        EXPECT_TRUE(warned);
        EXPECT_TRUE(refused);
        listed = true;
        e.press("?Cancel");
      });
      w.press("?PREVIEW");
      EXPECT_TRUE(w.disabled("?IMPORT"));
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(invoicesOf(1).empty());
}

// A source whose file is not there: No, or a file dialog cancelled, previews nothing and keeps the
// name the source holds; Yes with a file chosen keeps the new name in the source and previews it.
TEST_F(ImportWindows, ASourcesMissingFileIsReplacedOnlyWhenAnotherIsChosen) {
  delimitedSource(795, "Portal", (dir() / "gone.csv").string());
  const std::string gone = (dir() / "gone.csv").string();
  const std::string found = file("found.csv", "1,\"F-1\",6/1/2026,12.50,5100,\"paint\"\r\n");
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", rowOf(w, "Portal"));
      struct Case {
        const char* name;
        const char* answer;
        const char* chosen;   // nullptr: no file dialog
        const std::string& kept;
        std::size_t rows;
      } cases[] = {
          {"No", "&No", nullptr, gone, 0},
          {"the file dialog cancelled", "&Yes", "", gone, 0},
          {"another file chosen", "&Yes", found.c_str(), found, 1},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = drv.shown().size();
        drv.answer(c.answer);
        if (c.chosen) drv.answerFile(c.chosen);
        w.press("?PREVIEW");
        ASSERT_GT(drv.shown().size(), before);
        EXPECT_NE(drv.shown()[before].find("|Select New Filename|"), std::string::npos) << drv.shown()[before];
        EXPECT_EQ(storedSource(795).NameFrom.str(), c.kept);
        EXPECT_EQ(w.rows("?LIST1").size(), c.rows);
        EXPECT_EQ(w.disabled("?IMPORT"), c.rows == 0);
      }
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  EXPECT_TRUE(invoicesOf(1).empty()) << "previewed, never imported";
}

// A source of more fields than a layout holds is refused when saved: the form says so and stays
// open, and Cancel leaves the stored source as it was.
TEST_F(ImportWindows, ASourceOfTooManyFieldsIsNotSaved) {
  std::string layout;
  for (int i = 0; i < 164; ++i) layout += "N00";
  layout += "###A00";   // 166 items with the separator: as many as a layout holds
  portalSource(796, "C", "head.csv", "lines.csv", layout.c_str());
  drv.onOpen("Changing an AP Invoice Import Source", [&](ui::Screen& f) {
    // past the 26th field the column names take two letters, as a spreadsheet's (read page by page)
    std::map<std::string, std::string> columnOf;
    for (int page = 0; page < 40 && !columnOf.count("164"); ++page) {
      for (const auto& row : f.rows("?HeaderList")) columnOf[row.at(0)] = row.at(1);
      f.key("?HeaderList", ui::PgDnKey);
    }
    struct Column { const char* field; const char* name; };
    for (const Column& c : {Column{"1", "A"}, Column{"26", "Z"}, Column{"27", "AA"}, Column{"52", "AZ"}, Column{"53", "BA"},
                            Column{"164", "FH"}})
      EXPECT_EQ(columnOf[c.field], c.name) << "field " << c.field;
    addItem(f, "?Insert:H", "Unused");
    const std::size_t before = drv.shown().size();
    drv.answer(1);
    f.press("?OK");
    ASSERT_EQ(drv.shown().size(), before + 1);
    EXPECT_NE(drv.shown().back().find("|Too Many Fields|"), std::string::npos) << drv.shown().back();
    EXPECT_TRUE(f.open()) << "the form stays open";
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPInvImport();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(storedSource(796).FieldLayout.str(), layout);
}

TEST_F(ImportWindows, ASourceOpenedForViewingShowsItAndSavesNothing) {
  portalSource(700, "F", "head.txt", "", "I05V04#10###I05A09");
  drv.onOpen("View Record", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?JCL:ReportTitle"), "Portal");
    for (const char* c : {"?UpperGroup", "?Sheet", "?MoveTop", "?MoveUp", "?MoveDown", "?MoveBottom"}) EXPECT_TRUE(f.disabled(c)) << c;
    ASSERT_EQ(f.rows("?HeaderList").size(), 3u);
    // fixed position: the widths and start positions show
    EXPECT_EQ(f.rows("?HeaderList")[2], (std::vector<std::string>{"3", "C", "Invoice Number", "10", "10"}));
    // each field starts where the widths before it end
    struct Place { int row; const char* length; const char* start; };
    for (const Place& p : {Place{1, "5", "1"}, Place{2, "4", "6"}, Place{3, "10", "10"}}) {
      EXPECT_EQ(f.cell("?HeaderList", p.row, 4), p.length) << p.row;
      EXPECT_EQ(f.cell("?HeaderList", p.row, 5), p.start) << p.row;
    }
    // another user moves the source's file while it is viewed: OK keeps their change
    EXPECT_EQ(ie::setInvoiceSourceFile(700, "moved.txt"), "");
    f.press("?OK");
  });
  const std::size_t shown = drv.shown().size();
  ui::GlobalRequest = ui::ViewRecord;
  twkap::UpdateAPInvImport();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(drv.shown().size(), shown) << "nothing to say: nothing was saved";
  const JCLimitsRecord after = storedSource(700);
  EXPECT_EQ(after.NameFrom.str(), "moved.txt");
  EXPECT_EQ(after.FieldLayout.str(), "I05V04#10###I05A09");
  EXPECT_EQ(after.ReportTitle.str(), "Portal");
  // viewed again with no change meanwhile: OK writes nothing, the stored row keeps its revision
  twkap::JCL.clear();
  twkap::JCL.LimitID = 700;
  ASSERT_EQ(twkap::Access_JCLimits.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
  const int64_t revision = twkap::JCL.revision();
  drv.onOpen("View Record", [&](ui::Screen& f) { f.press("?OK"); });
  ui::GlobalRequest = ui::ViewRecord;
  twkap::UpdateAPInvImport();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  twkap::JCL.clear();
  twkap::JCL.LimitID = 700;
  ASSERT_EQ(twkap::Access_JCLimits.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
  EXPECT_EQ(twkap::JCL.revision(), revision) << "nothing written";
  EXPECT_EQ(twkap::JCL.NameFrom.str(), "moved.txt");
}

// With the detail file's tab showing, the move buttons and Insert work on the detail list and leave
// the header list as it was.
TEST_F(ImportWindows, TheMoveButtonsAndInsertWorkOnTheListOfTheTabShowing) {
  portalSource(750, "C", "head.csv", "lines.csv", "I00V00#00###I00A00G00");
  const auto names = [](ui::Screen& f, const char* list) {
    std::vector<std::string> out;
    for (const auto& row : f.rows(list)) out.push_back(row.at(2));
    return out;
  };
  drv.onOpen("Changing an AP Invoice Import Source", [&](ui::Screen& f) {
    const std::vector<std::string> header = names(f, "?HeaderList"), detail = names(f, "?DetailList");
    ASSERT_EQ(header.size(), 3u);
    ASSERT_EQ(detail.size(), 3u);
    f.choose("?Sheet", 2);
    f.select("?DetailList", 2);
    f.press("?MoveUp");
    EXPECT_EQ(names(f, "?HeaderList"), header) << "the header list stays as it was";
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[1], detail[0], detail[2]}));
    f.select("?DetailList", 1);
    f.press("?MoveBottom");
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[0], detail[2], detail[1]}));
    // Move Up from the last row goes one up, not to the top; Move Down on the last row stays
    f.select("?DetailList", 3);
    f.press("?MoveUp");
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[0], detail[1], detail[2]}));
    f.select("?DetailList", 3);
    f.press("?MoveDown");
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[0], detail[1], detail[2]}));
    f.select("?DetailList", 1);
    f.press("?MoveDown");
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[1], detail[0], detail[2]}));
    // the highlight goes with the field moved: pressed again, the same field moves on, and back
    f.press("?MoveDown");
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[1], detail[2], detail[0]}));
    f.press("?MoveUp");
    EXPECT_EQ(names(f, "?DetailList"), (std::vector<std::string>{detail[1], detail[0], detail[2]}));
    drv.onOpen("Changing an Import Item", [](ui::Screen& d) {
      d.choose("?FQField", "Unused");
      d.press("?OK");
    });
    f.key("", ui::InsertKey);
    EXPECT_EQ(f.rows("?DetailList").size(), 4u) << "Insert adds to the detail list";
    EXPECT_EQ(names(f, "?HeaderList"), header);
    // back on the header tab, the buttons work on the header list again
    f.choose("?Sheet", 1);
    f.select("?HeaderList", 2);
    f.press("?MoveTop");
    EXPECT_EQ(names(f, "?HeaderList"), (std::vector<std::string>{header[1], header[0], header[2]}));
    EXPECT_EQ(f.rows("?DetailList").size(), 4u);
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPInvImport();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(storedSource(750).FieldLayout.str(), "V00I00#00###A00I00G00000");
}

// The file type decides what of the detail file shows: two files show its name, one file of header
// and detail records hides the name but keeps the detail list, one record a line hides the detail
// tab and offers "One Invoice per Row".
TEST_F(ImportWindows, TheFileTypeShowsTheDetailFileItNeeds) {
  portalSource(770, "C", "head.csv", "lines.csv", "I00V00#00###I00A00");
  drv.onOpen("Changing an AP Invoice Import Source", [&](ui::Screen& f) {
    struct Case { int radio; bool nameHidden, tabHidden, perRow; };
    for (const Case& c : {Case{2, true, false, false}, Case{1, false, false, false}, Case{3, false, true, true},
                          Case{1, false, false, false}}) {
      f.choose("?JCL:Skip", c.radio);
      if (!c.tabHidden) {
        EXPECT_EQ(f.hidden("?DetailFileGroup"), c.nameHidden) << "file type radio " << c.radio;
      }
      EXPECT_EQ(f.hidden("?DetailTab"), c.tabHidden) << "file type radio " << c.radio;
      EXPECT_EQ(!f.disabled("?JCL:TypeE"), c.perRow) << "file type radio " << c.radio;
    }
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPInvImport();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(storedSource(770).Skip, 0) << "cancelled";
}

// Each header-record box, the choice of one invoice per row and each file's name are kept where
// they belong: saved by the form into the source's own fields, read from them into the settings a
// preview runs with, and shown again as saved when the source is opened once more.
TEST_F(ImportWindows, TheHeadingBoxesAndTheRowsChoiceAreKeptApart) {
  struct Case {
    const char* name;
    int fileTypeRadio;    // 1 two files, 3 one record a row
    bool headerHeading, detailHeading;
    int perRowRadio;      // 1 one invoice per row, 2 one per vendor; 0 not chosen
  } cases[] = {
      {"the header file's heading only", 1, true, false, 0},
      {"the detail file's heading only", 1, false, true, 0},
      {"one invoice per row without a heading", 3, false, false, 1},
      {"one invoice per vendor under a heading", 3, true, false, 2},
  };
  uint32_t id = 780;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portalSource(++id, "C", "head.csv", "lines.csv", "I00V00#00###I00A00");
    drv.onOpen("Changing an AP Invoice Import Source", [&](ui::Screen& f) {
      f.choose("?JCL:Skip", c.fileTypeRadio);
      if (c.perRowRadio) f.choose("?JCL:TypeE", c.perRowRadio);
      f.check("?JCL:TypeB", c.headerHeading);
      if (c.fileTypeRadio == 1) {
        f.choose("?Sheet", 2);
        f.check("?JCL:TypeL", c.detailHeading);
      }
      f.press("?OK");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    twkap::UpdateAPInvImport();
    ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
    const bool perRow = c.perRowRadio == 1;
    const JCLimitsRecord saved = storedSource(id);
    EXPECT_EQ(saved.TypeB, c.headerHeading ? 1 : 0);
    EXPECT_EQ(saved.TypeL, c.detailHeading ? 1 : 0);
    EXPECT_EQ(saved.TypeE, perRow ? 1 : 0);
    const auto sources = ie::invoiceSources();
    const auto s = std::find_if(sources.begin(), sources.end(), [&](const auto& x) { return x.limitId == id; });
    ASSERT_NE(s, sources.end());
    EXPECT_EQ(s->headerHeading, c.headerHeading);
    EXPECT_EQ(s->detailHeading, c.detailHeading);
    EXPECT_EQ(s->onePerRow, perRow);
    EXPECT_EQ(std::filesystem::path(s->headerFile).filename().string(), "head.csv");
    EXPECT_EQ(std::filesystem::path(s->detailFile).filename().string(), "lines.csv");
    // opened again and saved as it shows: the same fields
    twkap::JCL.clear();
    twkap::JCL.LimitID = id;
    ASSERT_EQ(twkap::Access_JCLimits.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
    drv.onOpen("Changing an AP Invoice Import Source", [&](ui::Screen& f) { f.press("?OK"); });
    ui::GlobalRequest = ui::ChangeRecord;
    twkap::UpdateAPInvImport();
    const JCLimitsRecord again = storedSource(id);
    EXPECT_EQ(again.TypeB, saved.TypeB);
    EXPECT_EQ(again.TypeL, saved.TypeL);
    EXPECT_EQ(again.TypeE, saved.TypeE);
    EXPECT_EQ(again.Skip, saved.Skip);
  }
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
}

// The item dialog's Cancel applies nothing, to a changed row or to a new one; its OK applies to the
// first and the last row too and takes 99 characters at most; Delete takes the row selected, and an
// empty list offers nothing to change or delete. Leaving "Fixed Position" hides the widths but keeps
// them in the layout.
TEST_F(ImportWindows, ACancelledItemChangesNothingAndWidthsOutliveTheFixedFormat) {
  portalSource(760, "F", "head.txt", "lines.txt", "I05V04#10###I05A09");
  drv.onOpen("Changing an AP Invoice Import Source", [&](ui::Screen& f) {
    const auto before = f.rows("?HeaderList");
    ASSERT_EQ(before.size(), 3u);
    ASSERT_GT(f.browse("?HeaderList").columnWidth(4), 0) << "fixed position: the length shows";
    for (const char* button : {"?Change:H", "?Insert:H"}) {
      drv.onOpen("Changing an Import Item", [](ui::Screen& d) {
        d.choose("?FQField", "Unused");
        d.type("?FQLength", "7");
        d.press("?Cancel");
      });
      f.select("?HeaderList", 2);
      f.press(button);
      EXPECT_EQ(f.rows("?HeaderList"), before) << button;
    }
    // a field of 99 characters, the widest, is taken; one wider is refused and the dialog stays
    struct Width { const char* typed; bool taken; };
    for (const Width& c : {Width{"100", false}, Width{"99", true}}) {
      bool open = true;
      drv.onOpen("Changing an Import Item", [&](ui::Screen& d) {
        d.type("?FQLength", c.typed);
        if (!c.taken) drv.answer(1);   // "Field Length"
        d.press("?OK");
        open = d.open();
        if (open) d.press("?Cancel");
      });
      f.select("?HeaderList", 2);
      f.press("?Change:H");
      EXPECT_EQ(open, !c.taken) << c.typed;
      EXPECT_EQ(f.cell("?HeaderList", 2, 4), c.taken ? "99" : "4") << c.typed;
    }
    // Change applies to the first and the last row as to any other
    for (int at : {1, 3}) {
      drv.onOpen("Changing an Import Item", [](ui::Screen& d) {
        d.type("?FQLength", "6");
        d.press("?OK");
      });
      f.select("?HeaderList", at);
      f.press("?Change:H");
      EXPECT_EQ(f.cell("?HeaderList", at, 4), "6") << at;
    }
    // Delete takes the row selected; with the list emptied, Change and Delete do nothing
    f.select("?DetailList", 1);
    f.press("?Delete:D");
    ASSERT_EQ(f.rows("?DetailList").size(), 1u);
    EXPECT_EQ(f.cell("?DetailList", 1, 3), "Amount");
    f.select("?DetailList", 1);
    f.press("?Delete:D");
    ASSERT_TRUE(f.rows("?DetailList").empty());
    f.press("?Change:D");
    f.press("?Delete:D");
    // nor do the move buttons on the emptied detail list, and the header's rows stay where they are
    const auto headerRows = f.rows("?HeaderList");
    f.choose("?Sheet", 2);
    for (const char* button : {"?MoveTop", "?MoveUp", "?MoveDown", "?MoveBottom"}) f.press(button);
    EXPECT_TRUE(f.rows("?DetailList").empty());
    EXPECT_EQ(f.rows("?HeaderList"), headerRows);
    f.choose("?Sheet", 1);
    f.choose("?JCL:PrintOrder", 1);   // "Comma Delimited"
    EXPECT_EQ(f.browse("?HeaderList").columnWidth(4), 0) << "comma delimited: no length";
    EXPECT_EQ(f.browse("?HeaderList").columnWidth(5), 0) << "nor start position";
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPInvImport();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
  const JCLimitsRecord after = storedSource(760);
  EXPECT_EQ(after.PrintOrder.str(), "C");
  EXPECT_EQ(after.FieldLayout.str(), "I06V99#06###");
}

TEST_F(ImportWindows, TwoUsersChangingOneSourceDoNotOverwriteEachOther) {
  JCLimitsRecord r;
  r.LimitID = 800;
  r.Report = ie::kInvoiceFamily;
  r.ReportTitle = "Portal";
  r.PrintOrder = "C";
  r.JobTo = "MM/DD/YYYY";
  r.NameFrom = "a.csv";
  r.FieldLayout = "V00#00A00###";
  put("JCLimits", r);
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", rowOf(w, "Portal"));
      drv.onOpen("Changing an AP Invoice Import Source  (Portal)", [&](ui::Screen& f) {
        // another station saves the source while this form is open
        {
          db::Buffer<JCLimitsRecord> buf("JCLimits");
          db::Access<JCLimitsRecord> acc(buf);
          acc.Open();
          buf.LimitID = 800;
          ASSERT_EQ(acc.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
          buf.NameFrom = "b.csv";
          ASSERT_EQ(acc.TryUpdate(), db::Level::Benign);
        }
        f.type("?JCL:ReportTitle", "Portal 2");
        f.press("?OK");
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Record Changed (UpdateAPInvImport)"), shown.end())
            << "the other station's change is named, not overwritten: " << ::testing::PrintToString(shown);
        EXPECT_EQ(f.title(), "Changing an AP Invoice Import Source  (Portal)") << "the form stays open";
        f.press("?Cancel");
      });
      w.press("?CHANGE");
      // opened again, the form shows the other station's change and saves over it
      drv.onOpen("Changing an AP Invoice Import Source  (Portal)", [&](ui::Screen& f) {
        EXPECT_EQ(f.text("?JCL:NameFrom"), "b.csv");
        f.type("?JCL:ReportTitle", "Portal 2");
        f.press("?OK");
      });
      w.press("?CHANGE");
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  const JCLimitsRecord after = storedSource(800);
  EXPECT_EQ(after.ReportTitle.str(), "Portal 2");
  EXPECT_EQ(after.NameFrom.str(), "b.csv");
}

// An invoice paid by check is imported with its payment; the batch's export leaves it out and says so.
// A file of that name exists: No to "Replace File" leaves it as it was and exports nothing; Yes
// replaces it with the batch.
TEST_F(ImportWindows, NoToReplacingAnExistingFileLeavesItAsItWas) {
  ASSERT_NO_FATAL_FAILURE(entered("R-1", "12.00"));
  const std::string path = file("there.csv", "kept as it was\r\n");
  const auto text = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Accounts Payable Invoice Export", [&](ui::Screen& x) {
      x.type("?ExportFilename", path);
      x.check("?PreviewFile", false);
      struct Case {
        const char* answer;
        bool replaced;
      } cases[] = {{"&No", false}, {"&Yes", true}};
      for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::size_t before = drv.shown().size();
        drv.answer(c.answer);
        if (c.replaced) drv.answer(1);   // "Export Process Complete"
        x.press("?Proceed");
        ASSERT_GT(drv.shown().size(), before);
        EXPECT_NE(drv.shown()[before].find("|Replace File|"), std::string::npos) << drv.shown()[before];
        EXPECT_EQ(text() == "kept as it was\r\n", !c.replaced) << text();
        EXPECT_EQ(text().find("R-1") != std::string::npos, c.replaced) << text();
        EXPECT_EQ(shownText("Export Process Complete"), c.replaced);
      }
      x.press("?Cancel");
    });
    list.press("?EXPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
}

TEST_F(ImportWindows, TheExportLeavesOutAnInvoicePaidByCheckAndSaysSo) {
  checkingAccount("1010", "Operating", 100);
  ie::InvoiceSource s;
  s.fileType = 2;
  s.onePerRow = true;
  s.layout = "V00#00D00A00G00N00p00k00a00###";
  Script script;
  // the rows imported into the batch, as the import writes them
  auto imported = [&](uint16_t batchNo, const char* name, const char* rows, size_t count) {
    s.headerFile = file(name, rows);
    ie::Preview p = ie::previewInvoices(s, batchNo);
    ASSERT_TRUE(p.errors.empty()) << p.errors[0].text;
    ASSERT_TRUE(ie::importInvoices(script, p, false).written);
    ASSERT_EQ(invoicesOf(batchNo).size(), count);
  };
  // the batch exported from the batch list, each text said; the file written
  auto exported = [&](int row, const char* name, const std::vector<std::string>& said) {
    const std::string path = (dir() / name).string();
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
      list.select("?BROWSE:1", row);
      drv.onOpen("Accounts Payable Invoice Export", [&](ui::Screen& x) {
        x.type("?ExportFilename", path);
        x.check("?PreviewFile", false);
        drv.answer(1).answer(1);
        x.press("?Proceed");
        for (const std::string& t : said) EXPECT_TRUE(shownText(t)) << t;
        x.press("?Cancel");
      });
      list.press("?EXPORT");
      list.close();
    });
    twkap::BrowseAPBatch();
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  imported(1, "paid.csv",
           "1,\"P-1\",6/1/2026,20,5100,\"paid\",6/2/2026,\"501\",\"1010\"\r\n"
           "1,\"O-1\",6/1/2026,30,5100,\"open\",,,\r\n",
           2u);
  const std::string text = exported(1, "out.csv",
                                    {"message|Invoice Skipped|The export program skipped 1 invoice that was marked as pre-paid.",
                                     "Export Process Complete"});
  EXPECT_NE(text.find("O-1"), std::string::npos) << text;
  EXPECT_EQ(text.find("P-1"), std::string::npos) << text;

  // two paid in a batch of their own: both left out, and said as two
  put("APBatch", batch(2, "Paid", 1));
  imported(2, "paid2.csv",
           "1,\"P-2\",6/1/2026,20,5100,\"paid\",6/2/2026,\"502\",\"1010\"\r\n"
           "1,\"P-3\",6/1/2026,25,5100,\"paid\",6/2/2026,\"503\",\"1010\"\r\n"
           "1,\"O-2\",6/1/2026,30,5100,\"open\",,,\r\n",
           3u);
  const std::string text2 =
      exported(2, "out2.csv", {"message|Invoices Skipped|The export program skipped 2 invoices that were marked as pre-paid."});
  EXPECT_NE(text2.find("O-2"), std::string::npos) << text2;
  EXPECT_EQ(text2.find("P-2"), std::string::npos) << text2;
  EXPECT_EQ(text2.find("P-3"), std::string::npos) << text2;
}

// A link as the export's file is refused before anything is asked and what it points to is left as
// it was; a file that cannot be written is told as a failure; the file written with "Preview File"
// checked is opened, not announced.
TEST_F(ImportWindows, TheExportRefusesALinkAndOpensTheFileItWrites) {
  ASSERT_NO_FATAL_FAILURE(entered("R-1", "12.00"));
  const std::string target = file("target.csv", "kept as it was\r\n");
  const std::string link = (dir() / "link.csv").string();
  std::filesystem::create_symlink(target, link);
  const std::string path = (dir() / "out.csv").string();
  const auto text = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv.onOpen("Accounts Payable Invoice Export", [&](ui::Screen& x) {
      x.type("?ExportFilename", link);
      drv.answer(1);   // "Export Failed"
      x.press("?Proceed");
      EXPECT_TRUE(shownText("|Export Failed|"));
      EXPECT_FALSE(shownText("|Replace File|")) << "refused before anything is asked";
      EXPECT_EQ(text(target), "kept as it was\r\n");
      EXPECT_TRUE(drv.openedDocuments().empty());
      // a file that cannot be written (its folder is not there) is told as a failure, nothing opened
      x.type("?ExportFilename", (dir() / "no such folder" / "out.csv").string());
      const std::size_t before = drv.shown().size();
      drv.answer(1);   // "Export Failed"
      x.press("?Proceed");
      ASSERT_EQ(drv.shown().size(), before + 1);
      EXPECT_NE(drv.shown()[before].find("|Export Failed|"), std::string::npos) << drv.shown()[before];
      EXPECT_TRUE(drv.openedDocuments().empty());
      x.type("?ExportFilename", path);   // "Preview File" left checked
      x.press("?Proceed");
      EXPECT_EQ(drv.openedDocuments(), std::vector<std::string>{path});
      EXPECT_FALSE(shownText("Export Process Complete"));
      EXPECT_NE(text(path).find("R-1"), std::string::npos) << text(path);
      x.press("?Cancel");
    });
    list.press("?EXPORT");
    list.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& fl : drv.failures()) ADD_FAILURE() << fl;
}

}  // namespace
