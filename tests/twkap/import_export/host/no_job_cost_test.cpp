// A company of one's own without job cost, so set in Company Settings, imports and exports its
// invoices and purchase orders from the host's menus: the built-in sources of that mode, the field
// names the source forms offer without job and cost code, the files the exports write, and the files
// read back through the built-in sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "company_builder.h"
#include "host_company.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "ui/browse.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/import_export/purchase_orders/po_import.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"

namespace {

namespace fs = std::filesystem;
namespace ie = twkap::import_export;
using namespace twkap;

std::vector<std::string> split(const std::string& s, char by = '|') {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) out.push_back(part);
  return out;
}
// The file's lines, without their line ends.
std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}
// The fields of a line of the exports (no field of these tests holds a comma).
std::vector<std::string> fieldsOf(const std::string& line) {
  auto out = split(line, ',');
  if (!line.empty() && line.back() == ',') out.push_back("");
  return out;
}

class NoJobCost : public cycle_test::HostCompany {
 protected:
  NoJobCost() : HostCompany("twk-import-no-job-cost-", "no-job-cost-pass-1") {}
  void SetUp() override {
    HostCompany::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [id, description] : {std::pair{"2000", "Accounts Payable"}, {"5100", "Materials"}}) {
      db::Buffer<GLMasterRecord> b("GLMaster");
      b.Account = id;
      b.Description = description;
      ASSERT_EQ(setup::saveAccount(b, true), "") << id;
    }
    companySettings([&](host::CompanyWindow& w) {
      type(w, "CompanyName", "Larch Street Office Supply");
      type(w, "APAccount", "2000");
      tick(w, "NoJobCost", false);   // "Job cost is installed", cleared
    });
    ASSERT_EQ(GENERIC, 1) << "the company's setting makes the mode";
    ASSERT_TRUE(builder_.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Larch Paper Co"; }));
  }
  void TearDown() override {
    HostCompany::TearDown();
    // the modes the company set are not left for the next test
    GENERIC = 0;
    Country = "";
  }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  // The names the item dialog opened by `button` offers.
  std::vector<std::string> offered(ui::Screen& form, const char* button) {
    std::vector<std::string> items;
    drv_.onOpen("Changing an Import Item", [&](ui::Screen& d) {
      items = d.control("?FQField").items();
      d.press("?Cancel");
    });
    form.press(button);
    return items;
  }
  // The visible column of the list under that heading: its text in the row, and whether it stands
  // at the right.
  static std::pair<std::string, bool> under(ui::Screen& w, const char* list, int row, const std::string& heading) {
    ui::Browse& b = w.browse(list);
    for (int c = 1; c <= int(b.columns().size()); ++c)
      if (b.columnWidth(c) > 0 && b.headerText(c) == heading)
        return {w.cell(list, row, c), b.columns()[std::size_t(c - 1)].align == ui::Align::Right};
    ADD_FAILURE() << "no column " << heading;
    return {};
  }
  static std::vector<std::string> names(ui::Screen& f, const char* list) {
    std::vector<std::string> out;
    for (const auto& row : f.rows(list)) out.push_back(row.at(2));
    return out;
  }

  twk_test::CompanyBuilder builder_;
};

// The batch list's Export writes the header line without job, cost code and retention and the
// detail line without job, cost code, equipment and cost category; the import window makes the
// built-in source of this mode, whose layout reads that file back; the source form offers the names
// of this mode for every file type.
TEST_F(NoJobCost, InvoicesGoOutAndComeBackWithoutJobCost) {
  builder_.openBatch(1);
  auto e = builder_.newEntry(1, "LP-204");
  e.inv.Description = "Copier paper";
  e.inv.Discount = builder_.amountOf(250);
  e.inv.DiscountExpires = rt::today() + 10;
  APDetBRecord l = builder_.line(12500);
  l.Description = "Ten cases";
  e.lines = {l};
  invoices::totalsFromLines(e);
  const uint32_t id = builder_.store(e);
  ASSERT_NE(id, 0u);
  const std::string file = path("batch1.txt");

  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv_.onOpen("Accounts Payable Invoice Export", [&](ui::Screen& x) {
      x.type("?ExportFilename", file);
      x.check("?PreviewFile", false);
      drv_.answer(1);   // "Export Process Complete"
      x.press("?Proceed");
      x.press("?Cancel");
    });
    list.press("?EXPORT");

    drv_.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      ASSERT_EQ(w.rows("?LIST").size(), 1u);
      EXPECT_EQ(w.cell("?LIST", 1, 1), "*Invoices from Tarnwick");
      // the built-in source: its lists are those of this mode's layout
      w.select("?LIST", 1);
      drv_.onOpen("Changing an AP Invoice Import Source  (*Invoices from Tarnwick)", [&](ui::Screen& f) {
        EXPECT_EQ(names(f, "?HeaderList"),
                  split("Record Type (H)|Vendor ID|Invoice Number|Invoice Date|Due Date|Invoice Type|Description|Quantity|"
                        "Tax Amount|Discount Amount|Discount Expires|Purchase Order|Total Amount|Paid Date|Check Number|"
                        "Checking Account"));
        EXPECT_EQ(names(f, "?DetailList"), split("Record Type (D)|Quantity|Unit Cost|Amount|GL Account|Description"));
        // only its file's name and the header-record box can be changed
        for (const char* c : {"?JCL:ReportTitle", "?Format:C", "?Type:0", "?JCL:JobTo", "?HeaderList", "?Insert:H", "?DetailTab"})
          EXPECT_TRUE(f.disabled(c)) << c;
        for (const char* c : {"?JCL:NameFrom", "?JCL:TypeB", "?OK"}) EXPECT_FALSE(f.disabled(c)) << c;
        f.press("?Cancel");
      });
      w.press("?CHANGE");
      drv_.answer(1);
      w.press("?DELETE");
      EXPECT_EQ(w.rows("?LIST").size(), 1u) << "the built-in source cannot be deleted";
      EXPECT_TRUE(std::any_of(drv_.shown().begin(), drv_.shown().end(),
                              [](const std::string& m) { return m.find("This Import Type cannot be deleted.") != std::string::npos; }));
      // a new source: the names offered for each file type, without job and cost code
      drv_.onOpen("Adding an AP Invoice Import Source  (New)", [&](ui::Screen& f) {
        const struct {
          int radio;
          const char *header, *detail;
        } cases[] = {
            {1,
             "Invoice ID|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|Invoice Type|"
             "Description|Quantity|Tax Amount|Discount Amount|Discount Expires|Retention Amount|Purchase Order|Total Amount|Unused",
             "Invoice ID|Quantity|Unit Cost|Amount|GL Account|Equipment ID|Cost Category|Description|Unused"},
            {2,
             "Record Type (H)|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|"
             "Invoice Type|Description|Quantity|Tax Amount|Discount Amount|Discount Expires|Retention Amount|Purchase Order|"
             "Total Amount|Unused",
             "Record Type (D)|Quantity|Unit Cost|Amount|GL Account|Equipment ID|Cost Category|Description|Unused"},
            {3,
             "Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|Invoice Type|Description|"
             "Tax Amount|Discount Amount|Discount Expires|Purchase Order|Total Amount|Quantity|Unit Cost|Equipment ID|"
             "Cost Category|GL Account|Unused",
             nullptr},
        };
        for (const auto& c : cases) {
          SCOPED_TRACE("file type radio " + std::to_string(c.radio));
          f.choose("?JCL:Skip", c.radio);
          f.choose("?Sheet", 1);
          EXPECT_EQ(offered(f, "?Insert:H"), split(c.header));
          if (!c.detail) continue;
          f.choose("?Sheet", 2);
          EXPECT_EQ(offered(f, "?Insert:D"), split(c.detail));
        }
        f.press("?Cancel");
      });
      w.press("?INSERT");
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  choose("BrowseAPBatch");

  const auto sources = ie::invoiceSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].layout, "*00V00#00D00U00T00N00Q00X00S00E00P00A00p00k00a00###*00Q00U00A00G00D00");

  // the file: 13 fields and the card payment's three on the H line, 6 on the D line
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  const auto h = fieldsOf(lines[0]);
  ASSERT_EQ(h.size(), 16u) << lines[0];
  const std::string today = ie::exportDate(rt::today());
  EXPECT_EQ(h[0], "H");
  EXPECT_EQ(h[1], "1");
  EXPECT_EQ(h[2], "\"LP-204\"");
  EXPECT_EQ(h[3], today);
  EXPECT_EQ(h[5], "T");
  EXPECT_EQ(h[6], "\"Copier paper\"");
  EXPECT_EQ(h[8], "0") << "the tax";
  EXPECT_EQ(h[9], "2.5") << "the discount, where the job stood in a company with job cost";
  EXPECT_EQ(h[10], ie::exportDate(rt::today() + 10));
  EXPECT_EQ(h[11], "\"\"") << "the purchase order, where the retention stood";
  EXPECT_EQ(h[12], "125");
  EXPECT_EQ(lines[1], "D,1,0,125,\"5100\",\"Ten cases\"");

  // read back through the built-in source into the emptied batch
  builder_.answers.answers = {1};
  ASSERT_TRUE(invoices::deleteInvoice(builder_.answers, 1, id));
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv_.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", 1);
      drv_.answer(1);   // "Select New Filename": Yes
      drv_.answerFile(file);
      w.press("?PREVIEW");
      ASSERT_EQ(w.rows("?LIST1").size(), 1u);
      // amounts, ids and dates in their pictures, at the right of their columns; texts at the left
      const std::string dated = rt::Picture("@d01").format(rt::Decimal(rt::today()));
      const struct {
        const char* heading;
        std::string text;
        bool right;
      } columns[] = {{"HD", "H", false},           {"Vendor ID", "1", true},    {"Invoice Number", "LP-204", false},
                     {"Inv. Date", dated, true},   {"Type", "T", false},        {"Description", "Copier paper", false},
                     {"Discount", "2.50", true},   {"Tax", "0.00", true},       {"Total Amount", "125.00", true},
                     {"Paid Date", "", true}};
      for (const auto& c : columns) EXPECT_EQ(under(w, "?LIST1", 1, c.heading), std::make_pair(c.text, c.right)) << c.heading;
      w.press("?IMPORT");
    });
    list.press("?IMPORT");
    list.close();
  });
  choose("BrowseAPBatch");
  const auto back = sql_->rows("SELECT \"InvoiceNo\", \"Description\", \"ApprovedAmount\", \"Discount\", \"JobID\" FROM \"APInvB\"");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], (std::vector<std::string>{"LP-204", "Copier paper", "12500", "250", ""}));
  const auto detail = sql_->rows("SELECT \"DetailType\", \"ControlAccount\", \"Amount\", \"Description\", \"JobID\", \"CostCode\" FROM \"APDetB\"");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0], (std::vector<std::string>{"G/L Account", "5100", "12500", "Ten cases", "", ""}));
}

// The PO list's Import makes the built-in PO source, whose layout is that of either mode; the source
// form offers the names without job and cost code; the export writes every field of either mode, and
// the file comes back through the built-in source.
TEST_F(NoJobCost, PurchaseOrdersGoOutAndComeBackWithoutJobCost) {
  PODetailRecord l;
  l.DetailType = "G/L Account";
  l.Account = "5100";
  l.Description = "Toner";
  l.QtyOrdered = builder_.quantityOf("4");
  l.UnitPrice = 20;
  l.PreTaxAmount = builder_.quantityOf("80");
  l.TotalAmount = builder_.quantityOf("80");
  const uint32_t poid = builder_.order(1, {l});
  ASSERT_NE(poid, 0u);
  const std::string file = path("orders.txt");

  drv_.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.press("?TagAll");
    drv_.onOpen("Purchase Order Export", [&](ui::Screen& e) {
      e.type("?ExportFilename", file);
      e.check("?PreviewFile", false);
      drv_.answer(1);   // "Export Process Complete"
      e.press("?Proceed");
      e.press("?Cancel");
    });
    s.press("?Export");
    drv_.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
      ASSERT_EQ(w.rows("?Sources").size(), 1u);
      EXPECT_EQ(w.cell("?Sources", 1, 1), "*Purchase Orders Exported from Tarnwick");
      // the built-in source: only its file's name and heading box can be changed
      w.select("?Sources", 1);
      drv_.onOpen("Changing a Purchase Order Import Source  (*Purchase Orders Exported from Tarnwick)", [&](ui::Screen& f) {
        for (const char* c : {"?JCL:ReportTitle", "?JCL:Skip", "?JCL:PrintOrder", "?JCL:JobTo", "?HeaderGroup", "?DetailTab"})
          EXPECT_TRUE(f.disabled(c)) << c;
        for (const char* c : {"?JCL:NameFrom", "?JCL:TypeB", "?OK"}) EXPECT_FALSE(f.disabled(c)) << c;
        f.press("?Cancel");
      });
      w.press("?Change");
      drv_.answer(1);
      w.press("?Delete");
      EXPECT_EQ(w.rows("?Sources").size(), 1u) << "the built-in source cannot be deleted";
      drv_.onOpen("Adding a Purchase Order Import Source  (New)", [&](ui::Screen& f) {
        f.type("?JCL:ReportTitle", "Supplier");
        const std::string shipTo = "Ship To Type|Ship To Vendor|Ship To Customer|Ship To Name|Ship To Address 1|Ship To Address 2|"
                                   "Ship To City|Ship To State|Ship To Zip|Ship To Contact|Ship Via|Ship To Instructions|FOB|Terms";
        const std::string dates = "Vendor ID|External Vendor ID|Prepared By|Prepared Date|PO Number|Issue Date|Deliver After Date|"
                                  "Delivery Date|Deadline Date";
        const std::string lineNames = "Text Flag|Text|Item ID|Description|Quantity Ordered|Unit Price|Unit Name|Total Amount|"
                                      "Detail Type|Account|Deliver After Date|Delivery Date|Deadline Date|Unused";
        const struct {
          int radio;
          std::string header, detail;
        } cases[] = {
            {1, "POID|" + dates + "|Pre Tax Amount|Tax Rate|Tax Amount|PO Amount|" + shipTo + "|Unused", "POID|PO Number|" + lineNames},
            {2, "Record Type (H)|" + dates + "|Pre Tax Amount|Tax Rate|Tax Amount|PO Amount|" + shipTo + "|Unused",
             "Record Type (D)|PO Number|" + lineNames},
            {3,
             dates + "|Tax Rate|Tax Amount|" + shipTo +
                 "|Detail Item ID|Detail Description|Detail Qty Ordered|Detail Unit Price|Detail Unit Name|Detail Amount|"
                 "Detail Type|Detail Account|Detail Equipment ID|Detail Cost Category|Unused",
             ""},
        };
        for (const auto& c : cases) {
          SCOPED_TRACE("file type radio " + std::to_string(c.radio));
          f.choose("?JCL:Skip", c.radio);
          f.choose("?Sheet", 1);
          EXPECT_EQ(offered(f, "?HeaderInsert"), split(c.header));
          if (c.detail.empty()) continue;
          f.choose("?Sheet", 2);
          EXPECT_EQ(offered(f, "?DetailInsert"), split(c.detail));
        }
        f.press("?Cancel");
      });
      w.press("?Insert");
      w.press("?Close");
    });
    s.press("?Import");
    s.press("?Close");
  });
  choose("BrowsePOMaster");

  // the same file in either mode: 24 fields on the H line (the terms last), 18 on the D line
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(fieldsOf(lines[0]).size(), 24u) << lines[0];
  const auto d = fieldsOf(lines[1]);
  ASSERT_EQ(d.size(), 18u) << lines[1];
  EXPECT_EQ(d[11], "\"\"") << "no job";
  EXPECT_EQ(d[12], "\"\"") << "no cost code";

  ASSERT_TRUE(po::deletePO(poid));
  drv_.onOpen("Purchase Orders", [&](ui::Screen& s) {
    drv_.onOpen("Import Purchase Orders", [&](ui::Screen& w) {
      w.select("?Sources", 1);
      drv_.answer(1);   // "Select New Filename": Yes
      drv_.answerFile(file);
      w.press("?Preview");
      ASSERT_EQ(w.rows("?PreviewList").size(), 1u);
      w.press("?Import");
    });
    s.press("?Import");
    s.press("?Close");
  });
  choose("BrowsePOMaster");
  const auto back = sql_->rows("SELECT \"DetailType\", \"Account\", \"JobID\", \"CostCode\", \"TotalAmount\" FROM \"PODetail\"");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], (std::vector<std::string>{"G/L Account", "5100", "", "", "8000"}));
}

}  // namespace

namespace {

// A file read through the built-in source of this mode: an invoice dated on the calendar's last
// day, whose due date by the vendor's terms would fall past it, and a subcontract invoice, which needs
// job cost, are refused at the preview with their lines, their lines with them; Proceed imports the
// other invoice.
TEST_F(NoJobCost, RefusedInvoicesAreNamedAtTheirLinesAndTheOthersImported) {
  ASSERT_TRUE(builder_.saveVendor(1, [](APVendorRecord& v) {
    v.DueType = "N";
    v.DueDays = rt::Decimal(30);
  }));
  builder_.openBatch(1);
  const std::string today = ie::exportDate(rt::today());
  const std::string file = path("end.csv");
  std::ofstream(file, std::ios::binary) << "H,1,\"END-1\",12/31/9999,,T,\"\",0,0,0,,\"\",10,,\"\",\"\"\r\n"
                                           "D,1,10,10,\"5100\",\"x\"\r\n"
                                           "H,1,\"OK-1\"," + today + ",,T,\"\",0,0,0,,\"\",20,,\"\",\"\"\r\n"
                                           "D,1,20,20,\"5100\",\"y\"\r\n"
                                           "H,1,\"SUB-1\"," + today + ",,S,\"\",0,0,0,,\"\",5,,\"\",\"\"\r\n"
                                           "D,1,5,5,\"5100\",\"z\"\r\n";
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv_.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      w.select("?LIST", 1);
      drv_.answer(1);   // "Select New Filename": Yes
      drv_.answerFile(file);
      drv_.onOpen("Errors Were Encountered", [&](ui::Screen& e) {
        EXPECT_EQ(e.rows("?List"),
                  (std::vector<std::vector<std::string>>{
                      {"1", "Invoice Date: 12/31/9999 gives a due date past the calendar's last day (12/31/9999) by the vendor's "
                            "terms; correct the date or give the due date in the file."},
                      {"2", "Line of the refused invoice on line 1."},
                      {"5", "Invoice Type: S (subcontract) needs job cost, which this company does not keep (Company Settings); "
                            "import it as type T or leave the type empty."},
                      {"6", "Line of the refused invoice on line 5."}}));
        e.press("?Proceed");
      });
      w.press("?PREVIEW");
      ASSERT_EQ(w.rows("?LIST1").size(), 1u);
      w.press("?IMPORT");
    });
    list.press("?IMPORT");
    list.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(sql_->rows("SELECT \"InvoiceNo\", \"ApprovedAmount\" FROM \"APInvB\""), (std::vector<std::vector<std::string>>{{"OK-1", "2000"}}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APDetB\""), 1);
}

// A company that opened the import window while it kept job cost, then turned job cost off: the
// built-in source keeps its name and reads what the export writes now, so the batch comes back.
TEST_F(NoJobCost, TheBuiltInSourceOfACompanyThatTurnedJobCostOffReadsItsExport) {
  companySettings([&](host::CompanyWindow& w) { tick(w, "NoJobCost", true); });
  ASSERT_EQ(GENERIC, 0);
  builder_.openBatch(1);
  auto e = builder_.newEntry(1, "SW-1");
  e.inv.Description = "Binders";
  e.lines = {builder_.line(4200)};
  invoices::totalsFromLines(e);
  const uint32_t id = builder_.store(e);
  ASSERT_NE(id, 0u);
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    drv_.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      EXPECT_EQ(w.cell("?LIST", 1, 1), "*Invoices Exported from Tarnwick");
      w.press("?CLOSE");
    });
    list.press("?IMPORT");
    list.close();
  });
  choose("BrowseAPBatch");
  companySettings([&](host::CompanyWindow& w) { tick(w, "NoJobCost", false); });
  ASSERT_EQ(GENERIC, 1);

  const std::string file = path("switched.txt");
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv_.onOpen("Accounts Payable Invoice Export", [&](ui::Screen& x) {
      x.type("?ExportFilename", file);
      x.check("?PreviewFile", false);
      drv_.answer(1);   // "Export Process Complete"
      x.press("?Proceed");
      x.press("?Cancel");
    });
    list.press("?EXPORT");
    list.close();
  });
  choose("BrowseAPBatch");
  ASSERT_EQ(fieldsOf(linesOf(file).at(0)).size(), 16u) << "the H line of a company without job cost";
  builder_.answers.answers = {1};
  ASSERT_TRUE(invoices::deleteInvoice(builder_.answers, 1, id));

  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv_.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      ASSERT_EQ(w.rows("?LIST").size(), 1u) << "no second built-in source";
      EXPECT_EQ(w.cell("?LIST", 1, 1), "*Invoices Exported from Tarnwick");
      w.select("?LIST", 1);
      drv_.answer(1);   // "Select New Filename": Yes
      drv_.answerFile(file);
      w.press("?PREVIEW");   // no error list: the file reads as written
      ASSERT_EQ(w.rows("?LIST1").size(), 1u);
      w.press("?IMPORT");
    });
    list.press("?IMPORT");
    list.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(sql_->rows("SELECT \"InvoiceNo\", \"Description\", \"ApprovedAmount\" FROM \"APInvB\""),
            (std::vector<std::vector<std::string>>{{"SW-1", "Binders", "4200"}}));
  EXPECT_EQ(sql_->rows("SELECT \"ControlAccount\", \"Amount\" FROM \"APDetB\""), (std::vector<std::vector<std::string>>{{"5100", "4200"}}));
}

// A source of one invoice per row made while the company kept job cost names a job and cost code:
// without job cost they are not read, on the invoice as on its line, and the row comes in as a
// ledger line.
TEST_F(NoJobCost, ASourceThatNamesJobsReadsNoJobWithoutJobCost) {
  builder_.openBatch(1);
  const std::string file = path("rows.csv");
  std::ofstream(file, std::ios::binary) << "1,\"R-1\"," + ie::exportDate(rt::today()) + ",30,J1001,0100,5100,\"tape\"\r\n";
  JCLimitsRecord r;
  r.Report = ie::kInvoiceFamily;
  r.ReportTitle = "Rows";
  r.PrintOrder = "C";
  r.Skip = 2;
  r.TypeE = 1;
  r.JobTo = "MM/DD/YYYY";
  r.NameFrom = file;
  r.FieldLayout = "V00#00D00A00J00C00G00N00###";
  ASSERT_TRUE(ie::saveInvoiceSource(r, true, 0, 0));
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& list) {
    list.select("?BROWSE:1", 1);
    drv_.onOpen("Import AP Invoices", [&](ui::Screen& w) {
      ASSERT_EQ(w.rows("?LIST").size(), 2u);
      w.select("?LIST", w.cell("?LIST", 1, 1) == "Rows" ? 1 : 2);
      w.press("?PREVIEW");   // no error list
      ASSERT_EQ(w.rows("?LIST1").size(), 1u);
      w.press("?IMPORT");
    });
    list.press("?IMPORT");
    list.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(sql_->rows("SELECT \"InvoiceNo\", \"JobID\", \"CostCode\", \"ApprovedAmount\" FROM \"APInvB\""),
            (std::vector<std::vector<std::string>>{{"R-1", "", "", "3000"}}));
  EXPECT_EQ(sql_->rows("SELECT \"DetailType\", \"ControlAccount\", \"JobID\", \"CostCode\" FROM \"APDetB\""),
            (std::vector<std::vector<std::string>>{{"G/L Account", "5100", "", ""}}));
}

}  // namespace
