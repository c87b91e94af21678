// "Accounts Payable Open AS OF Listing" from the Reports menu: a format added in its form and
// printed to PDF from the list, Load Defaults keeping the picked lists, another user's locked format;
// a format's landscape pages, readability bars, insurance block, export columns and user-defined
// limit lines.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "../fixture.h"
#include "twkap/frame/windows/report_look.h"
#include "command.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace analysis_test {
namespace {

namespace sf = twkap::saved_formats;

class AsOfWindows : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    AgingCompany::TearDown();
  }
  static std::vector<APLimitsRecord> formats() {
    std::vector<APLimitsRecord> out;
    for (const auto& f : all<APLimitsRecord>("APLimits"))
      if (rt::clip(f.Report.str()) == an::kAsOfFamily) out.push_back(f);
    return out;
  }
  // The listing of the format in ReportFilter exported to `file`, as its Export button does; its text.
  std::string exported(const std::string& file) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(file);
    PrintAPOpenAsOf();
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  ui::Driver drv;
};

// The pixels of a PDF's first page (rendered at 20 dots an inch) that are of the colour `rgb`.
size_t pixelsOf(const std::string& pdf, uint32_t rgb, const std::string& work) {
  twk_test::commandOutput("pdftoppm -r 20 -f 1 -l 1 -singlefile '" + pdf + "' '" + work + "'");
  std::ifstream in(work + ".ppm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  size_t n = 0;
  for (int i = 0; i < w * h && in; ++i) {
    const int r = in.get(), g = in.get(), b = in.get();
    n += uint32_t((r << 16) | (g << 8) | b) == rgb;
  }
  return n;
}

TEST_F(AsOfWindows, LandscapeBarsInsuranceExportAndUserDefinedLimits) {
  posted({.vendor = 1, .approved = 12500, .due = -50, .number = "INV-1"});
  posted({.vendor = 1, .approved = 700, .due = 5, .number = "INV-3"});
  posted({.vendor = 2, .approved = 4000, .number = "INV-2"});
  twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 1; }, [](APVendorRecord& v) {
    v.UD2 = "BLUE";
    v.LiabFile = 1;
    v.LiabCarrier = "Harbor Mutual";
    v.LiabPolicy = "GL-778";
  });
  UserDefRecord labels;
  labels.File = "APVendor";
  labels.U2 = "Region";
  put("UserDef", labels);
  APLimitsRecord f;
  an::primeAsOfFormat(f);
  f.ReportTitle = "For the bank";
  f.RefFrom = rt::Decimal(1);
  f.ReportFormat = "St";
  f.RetentionInAging = 1;
  f.Orientation = "L";
  f.ColorBars = 1;
  f.BarColor = 0x00FF00;
  f.SelectedInvoices = 1;   // the vendors' insurance
  const uint32_t id = save(f);
  pick(id, "APVendorUD", 0, "2=BLUE");
  pick(id, "JCHeaderUD", 0, "22=X");   // no such field: the prefix alone
  ReportFilter = std::to_string(id);
  GlobalReportLimit = 0;

  const std::string pdf = (dir_ / "bank.pdf").string();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Generate PDF File"));
  drv.answerFile(pdf);
  drv.answer(std::string("&No"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  PrintAPOpenAsOf();
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"INV-1", "INV-3", "General Liability", "Harbor Mutual", "GL-778", "Vendor User Defined: Region = BLUE",
                           "Job User Defined:", "Report Title: For the bank", "Current", "91 +"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("INV-2"), std::string::npos) << "vendor 2 has no BLUE region\n" << text;
  EXPECT_EQ(text.find("2=BLUE"), std::string::npos) << text;
  // landscape: the page is wider than it is high
  std::istringstream info(twk_test::commandOutput("pdfinfo '" + pdf + "'"));
  double width = 0, height = 0;
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
  EXPECT_GT(width, height) << width << " x " << height;
  // readability bars in the format's colour
  EXPECT_GT(pixelsOf(pdf, ReportRgb(f.BarColor) & 0xFFFFFF, (dir_ / "page").string()), 50u);

  // the export: the column captions, one line per invoice with its aging columns (aged at the end of
  // the fiscal period, the whole year of 2026 here), the parameters
  const std::string file = (dir_ / "bank.txt").string();
  const std::string lines = exported(file);
  for (const char* want : {"Number\tRef#\tJob\tPeriod\tDate\tDue\tGross\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to 90\tOver 90",
                           "INV-1\t", "\t125.00\t0.00\t0.00\t0.00\t0.00\t0.00\t125.00", "Vendor Totals:\t132.00",
                           "Report Parameters:", "Vendor User Defined: Region = BLUE"})
    EXPECT_NE(lines.find(want), std::string::npos) << want << "\n" << lines;
}

// The totals' rows: a retention payment invoice counts with the subcontracts, not the trade invoices.
TEST_F(AsOfWindows, RetentionPaymentInvoicesCountWithTheSubcontracts) {
  posted({.vendor = 1, .approved = 4000, .number = "TRADE-1"});
  costCode("J1");
  const uint32_t sub = subcontract(3, 20000, 3000);
  postRetentionRelease(sub, 1000);
  APLimitsRecord f;
  an::primeAsOfFormat(f);
  f.ReportFormat = "St";
  ReportFilter = std::to_string(save(f));
  GlobalReportLimit = 0;
  const std::string file = (dir_ / "types.txt").string();
  const std::string lines = exported(file);
  // the gross of each row: the trade invoice alone; the subcontract invoice and its release
  const auto grossOf = [&](const std::string& label) {
    const size_t at = lines.find("\t" + label + "\t");
    return at == std::string::npos ? std::string() : lines.substr(at + label.size() + 2, lines.find('\t', at + label.size() + 2) - at - label.size() - 2);
  };
  EXPECT_EQ(grossOf("Trade:"), "40.00") << lines;
  EXPECT_EQ(grossOf("Subcontract:"), "200.00") << "190.00 still open on the subcontract invoice, 10.00 released\n" << lines;
}

TEST_F(AsOfWindows, TheListIsOnTheReportsMenu) {
  bool offered = false;
  for (const auto& p : exportedProcedures()) offered |= p.group == "&Reports" && p.name == "BrowseAPAsOfLimits";
  EXPECT_TRUE(offered);
}

TEST_F(AsOfWindows, AddAFormatThenPrintItsAgingToPdf) {
  posted({.vendor = 1, .approved = 12500, .due = -50, .number = "INV-1"});
  posted({.vendor = 2, .approved = 4000, .retention = 400, .number = "INV-2"});
  const std::string pdf = (dir_ / "asof.pdf").string();
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.onOpen("Inserting an Open AS-OF Listing", [](ui::Screen& f) {
      EXPECT_EQ(f.text("?APL:UserID"), "ANN");
      EXPECT_EQ(f.text("?APL:RefFrom"), "1");   // the period that holds today
      EXPECT_EQ(f.text("?PeriodName"), "");
      EXPECT_TRUE(f.hidden("?VendorFromRow"));
      f.choose("?APL:SelectedVendors", 3);       // Range
      EXPECT_FALSE(f.hidden("?VendorFromRow"));
      f.type("?APL:VendorFrom", "1");
      f.type("?APL:VendorTo", "2");
      f.type("?APL:ReportTitle", "Year end");
      f.check("?APL:RetentionInAging", true);
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Year end");
    s.select("?Browse:1", 1);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  ASSERT_EQ(formats().size(), 1u);
  const APLimitsRecord f = formats()[0];
  EXPECT_EQ(f.ModifyDate, kToday);
  EXPECT_EQ(f.RetentionInAging, 1);
  EXPECT_EQ(rt::clip(f.Orientation.str()), "P");
  // the values of a new format its form has no control for
  EXPECT_EQ(f.PayStatusAsOf, 1);
  EXPECT_EQ(rt::clip(f.LabelFormat.str()), "User");
  EXPECT_EQ(rt::clip(f.JobNonJob.str()), "B");
  EXPECT_EQ(f.SelectedInvoices, 0);
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Payables Open As Of Fiscal Period 1, 2026 - Standard", "INV-1", "INV-2", "Report Totals :",
                           "165.00", "Vendors from 1 to 2", "Report Title: Year end", "91 +"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// Each box of the form stores its own flag: ticked alone in a new format and OK, the stored format
// holds that flag and none of the others.
TEST_F(AsOfWindows, EachBoxStoresItsOwnFlag) {
  struct Case {
    const char *box, *title;
    uint8_t APLimitsRecord::*flag;
  };
  const Case cases[] = {
      {"?APL:Overpayments", "New Page for Each Vendor", &APLimitsRecord::Overpayments},
      {"?APL:PayStatusUnposted", "Skip Inactive Vendors", &APLimitsRecord::PayStatusUnposted},
      {"?APL:RetentionInAging", "Print Aging", &APLimitsRecord::RetentionInAging},
  };
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      drv.onOpen("Inserting an Open AS-OF Listing", [&](ui::Screen& f) {
        f.type("?APL:ReportTitle", c.title);
        EXPECT_EQ(f.text(c.box), c.title);
        f.check(c.box, true);
        f.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  std::map<std::string, APLimitsRecord> saved;
  for (const auto& f : formats()) saved[rt::clip(f.ReportTitle.str())] = f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(saved.count(c.title));
    for (const Case& other : cases) EXPECT_EQ(saved[c.title].*other.flag, &other == &c ? 1 : 0) << other.title;
  }
}

// Each choice of the form, made alone in a new format, is stored in its own field: the format's
// other choices keep what a new format starts with.
TEST_F(AsOfWindows, EachChoiceStoresItsOwnValue) {
  using Get = std::string (*)(const APLimitsRecord&);
  const std::map<std::string, Get> fields = {
      {"ReportFormat", [](const APLimitsRecord& f) { return rt::clip(f.ReportFormat.str()); }},
      {"CostCodeTo", [](const APLimitsRecord& f) { return rt::clip(f.CostCodeTo.str()); }},
      {"InvoicePrintOrder", [](const APLimitsRecord& f) { return rt::clip(f.InvoicePrintOrder.str()); }},
      {"InvoiceType", [](const APLimitsRecord& f) { return rt::clip(f.InvoiceType.str()); }},
      {"JobNonJob", [](const APLimitsRecord& f) { return rt::clip(f.JobNonJob.str()); }},
      {"Orientation", [](const APLimitsRecord& f) { return rt::clip(f.Orientation.str()); }},
  };
  struct Case {
    const char *title, *radio, *field, *value;
  };
  const Case cases[] = {
      {"summary", "?Format:Su", "ReportFormat", "Su"},
      {"numeric", "?VendorOrder:N", "CostCodeTo", "N"},
      {"invoice date", "?Order:D", "InvoicePrintOrder", "D"},
      {"invoice number", "?Order:N", "InvoicePrintOrder", "N"},
      {"trade", "?InvoiceType:T", "InvoiceType", "T"},
      {"subcontract", "?InvoiceType:S", "InvoiceType", "S"},
      {"landscape", "?Orientation:L", "Orientation", "L"},
  };
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      drv.onOpen("Inserting an Open AS-OF Listing", [&](ui::Screen& f) {
        f.type("?APL:ReportTitle", c.title);
        f.press(c.radio);
        f.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  APLimitsRecord fresh;
  an::primeAsOfFormat(fresh);
  auto expectEachOwnValue = [&] {
    std::map<std::string, APLimitsRecord> saved;
    for (const auto& f : formats()) saved[rt::clip(f.ReportTitle.str())] = f;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      ASSERT_TRUE(saved.count(c.title));
      for (const auto& [name, get] : fields) EXPECT_EQ(get(saved[c.title]), name == c.field ? c.value : get(fresh)) << name;
    }
  };
  expectEachOwnValue();
  // each format opened again and left as it was keeps its choices (a landscape one stays landscape)
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    const size_t n = s.rows("?Browse:1").size();
    EXPECT_EQ(n, std::size(cases));
    for (size_t r = 1; r <= n; ++r) {
      drv.onOpen("Changing an Open AS-OF Listing", [&](ui::Screen& f) { f.press("?OK"); });
      s.select("?Browse:1", int(r));
      s.press("?Change");
    }
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  {
    SCOPED_TRACE("opened again");
    expectEachOwnValue();
  }
}

TEST_F(AsOfWindows, LoadDefaultsKeepsThePickedListsAndLocksHold) {
  APLimitsRecord f;
  UserID = "BOB";
  an::primeAsOfFormat(f);
  f.ReportTitle = "Bob's";
  f.SelectedVendors = 2;
  f.Locked = 1;
  sf::PickedLists lists;
  lists.setNumbers("VendorID", {1, 2});
  std::string error;
  ASSERT_TRUE(sf::save(an::kAsOfFormats, f, &lists, error)) << error;
  APLimitsRecord own;
  UserID = "ANN";
  an::primeAsOfFormat(own);
  own.ReportTitle = "Ann's";
  own.SelectedVendors = 2;
  own.CostCodeTo = "N";
  own.BarColor = 255;
  ASSERT_TRUE(sf::save(an::kAsOfFormats, own, &lists, error)) << error;
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    // the cut-off moved to the closed period: its name says so, and OK keeps the period, the
    // numeric vendor order and the bar colour
    s.select("?Browse:1", 1);   // Ann's
    drv.onOpen("Changing an Open AS-OF Listing", [&](ui::Screen& form) {
      form.type("?APL:RefFrom", "2");
      EXPECT_NE(form.text("?PeriodName").find("(CLOSED)"), std::string::npos) << form.text("?PeriodName");
      form.press("?OK");
    });
    s.press("?Change");
    db::Buffer<APLimitsRecord> b("APLimits");
    b.LimitID = own.LimitID;
    ASSERT_EQ(db::Access<APLimitsRecord>(b).TryFetch(APLimitsRecord::KeyLimitID), db::Level::Benign);
    EXPECT_EQ(b.RefFrom.value().toLongLong(), 2);
    EXPECT_EQ(rt::clip(b.CostCodeTo.str()), "N");
    EXPECT_EQ(b.BarColor, 255);
    s.select("?Browse:1", 1);   // Ann's
    drv.onOpen("Changing an Open AS-OF Listing", [&](ui::Screen& form) {
      EXPECT_FALSE(form.hidden("?EditVendorList"));
      drv.answer(std::string("&Yes"));
      form.press("?LoadDefaults");
      EXPECT_EQ(form.text("?APL:ReportTitle"), "Ann's");
      EXPECT_TRUE(form.hidden("?EditVendorList"));
      form.press("?OK");
    });
    s.press("?Change");
    s.select("?Browse:1", 2);   // Bob's, locked
    drv.onOpen("Changing an Open AS-OF Listing", [](ui::Screen& form) {
      EXPECT_TRUE(form.disabled("?APL:ReportTitle"));
      EXPECT_TRUE(form.disabled("?LoadDefaults"));
      form.press("?Cancel");
    });
    s.press("?Change");
    s.select("?Browse:1", 2);
    drv.answer(1);
    s.press("?Delete");
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  bool refused = false;
  for (const auto& m : drv.shown()) refused |= m.find("can only be modified or deleted by user BOB") != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_EQ(formats().size(), 2u);
  // Load Defaults left the picked vendors of Ann's format
  EXPECT_EQ(sf::readPicked(an::kAsOfFormats, own.LimitID).numbers("VendorID"), (std::vector<uint32_t>{1, 2}));
}

// The range of payables accounts typed in the form is stored as typed, its "From" account in the
// format's From field and its "To" account in its To field, and shows so when the format is opened
// again; changing the "To" account alone stores it alone.
TEST_F(AsOfWindows, TheAccountRangeIsStoredFromAndToAsTyped) {
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    drv.onOpen("Inserting an Open AS-OF Listing", [](ui::Screen& f) {
      f.type("?APL:ReportTitle", "Two accounts");
      f.press("?Accounts:Range");
      f.type("?APL:LienCPFilename", "2000");
      f.type("?APL:LienUPFilename", "2100");
      f.press("?OK");
    });
    s.press("?Insert");
    s.select("?Browse:1", 1);
    drv.onOpen("Changing an Open AS-OF Listing", [](ui::Screen& f) {
      EXPECT_EQ(f.text("?APL:LienCPFilename"), "2000");
      EXPECT_EQ(f.text("?APL:LienUPFilename"), "2100");
      f.type("?APL:LienUPFilename", "2000");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  ASSERT_EQ(formats().size(), 1u);
  const APLimitsRecord f = formats()[0];
  EXPECT_EQ(f.DuplicateNumber, 1);
  EXPECT_EQ(rt::clip(f.LienCPFilename.str()), "2000");
  EXPECT_EQ(rt::clip(f.LienUPFilename.str()), "2000");
}

// A format stored without a vendor order, an orientation or a bar colour (an older format) is
// opened with the form's own: OK stores alphabetic, portrait and the standard bar colour.
TEST_F(AsOfWindows, AFormatWithoutItsChoicesIsStoredWithTheFormsOwn) {
  APLimitsRecord f;
  an::primeAsOfFormat(f);
  f.ReportTitle = "Older";
  f.CostCodeTo = "";
  f.Orientation = "";
  f.BarColor = 0;
  std::string error;
  ASSERT_TRUE(sf::save(an::kAsOfFormats, f, nullptr, error)) << error;
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.onOpen("Changing an Open AS-OF Listing", [](ui::Screen& form) { form.press("?OK"); });
    s.press("?Change");
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  ASSERT_EQ(formats().size(), 1u);
  const APLimitsRecord stored = formats()[0];
  EXPECT_EQ(rt::clip(stored.CostCodeTo.str()), "A");
  EXPECT_EQ(rt::clip(stored.Orientation.str()), "P");
  EXPECT_EQ(stored.BarColor, 14155735);
}

}  // namespace
}  // namespace analysis_test
