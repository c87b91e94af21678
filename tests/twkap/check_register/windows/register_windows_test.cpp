// The check register from the host's menu: its list of formats, the format form, and the report
// previewed and written to PDF.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "company_setup.h"
#include "../fixture.h"
#include "command.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace register_test {
namespace {

namespace cr = check_register;

class RegisterWindows : public RegisterCompany {
 protected:
  void SetUp() override {
    RegisterCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 2;
    GlobalReportLimit = 0;
    GlobalRequest = 0;
    update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1000"; },
                           [](GLMasterRecord& g) { g.Description = "Operating checking"; });
  }
  // Prints the saved format to a PDF file through the report's own PDF button.
  void printToPdf(const GLLimitsRecord& f, const std::string& pdf) {
    ui::Driver driver;
    driver.onOpen("Generating Report", [](ui::Screen&) {});
    driver.answer(std::string("Generate PDF File"));
    driver.answerFile(pdf);
    driver.onOpen("Please Wait...", [](ui::Screen&) {});
    driver.answer(std::string("&No"));
    ReportFilter = std::to_string(f.LimitID);
    PrintAPCkRegister();
    for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  }
  long formats() {
    db::Buffer<GLLimitsRecord> b("GLLimits");
    db::Access<GLLimitsRecord> a(b);
    return a.Records();
  }
};

TEST_F(RegisterWindows, TheListIsOnTheReportsMenu) {
  bool offered = false;
  for (const auto& p : exportedProcedures())
    offered |= p.group == "&Reports" && p.name == "BrowseAPCheckRegisterLimits";
  EXPECT_TRUE(offered);
}

TEST_F(RegisterWindows, AddAFormatThenPrintItToPdf) {
  postedCheck("99", 2, {1000, 2000});
  postedCheck("100", 1, {4500}, 1, "T", "C", "1000", 500);   // a 50.00 invoice paid 45.00 with 5.00 discount
  // hand check 11 pays 900.00 of a 1,400.00 subcontract and 100.00 of its 500.00 retention
  paidByHandCheck(subcontract(3, 140000, 50000), 90000, "11", kCheckDate, 0, 10000);
  const std::string pdf = (dir_ / "Register.pdf").string();
  ui::Driver driver;
  driver.onOpen("Accounts Payable Check Register Listing", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    driver.onOpen("Adding an AP Check Register Report", [](ui::Screen& f) {
      EXPECT_EQ(f.text("?GLL:AccountFrom"), "1000");
      EXPECT_EQ(f.text("?AccountDesc"), "Operating checking");
      EXPECT_TRUE(f.hidden("?VendorFromRow"));
      f.type("?GLL:ReportTitle", "June checks");
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "June checks");
    s.select("?Browse:1", 1);
    driver.onOpen("Generating Report", [](ui::Screen&) {});
    driver.answer(std::string("Generate PDF File"));
    driver.answerFile(pdf);
    driver.onOpen("Please Wait...", [](ui::Screen&) {});
    driver.answer(std::string("&No"));
    s.press("?Print");
    s.press("?Close");
  });
  GlobalRequest = 0;
  BrowseAPCheckRegisterLimits();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Accounts Payable Check Register", "Quarry Road Builders", "Checks to Vendors", "Checks to Subcontractors",
                           "(2) Birch Supply", "INV-99-1", "INV-99-2", "30.00", "45.00", "75.00", "Format: June checks"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

  // Each amount under its own heading on the page: amounts align right in their columns, under
  // headings that end where their column ends, so an amount's heading is the one whose right end is
  // nearest its own. A row is read by the word that opens it (the check number) or, for the totals,
  // by its check total.
  const auto words = twk_test::pdfWords(pdf);
  const twk_test::PdfWord* gross = nullptr;
  for (const auto& w : words)
    if (w.text == "Gross") gross = &w;
  ASSERT_NE(gross, nullptr) << text;
  std::vector<std::pair<std::string, double>> headings;   // a heading's last word and its right end
  std::string before;
  for (const auto& w : words)
    if (w.page == gross->page && std::abs(w.y0 - gross->y0) < 2) {
      headings.push_back({w.text == "Amount" ? before + " Amount" : w.text, w.x1});
      before = w.text;
    }
  const std::regex amount(R"(-?[0-9,]+\.[0-9]{2})");
  auto row = [&](const std::string& opener, bool leftmost) {
    std::map<std::string, std::string> under;
    for (const auto& o : words) {
      if (o.text != opener || (leftmost && o.x0 > 60)) continue;
      for (const auto& a : words) {
        if (a.page != o.page || std::abs(a.y0 - o.y0) >= 2 || !std::regex_match(a.text, amount)) continue;
        const auto h = std::min_element(headings.begin(), headings.end(), [&](const auto& p, const auto& q) {
          return std::abs(p.second - a.x1) < std::abs(q.second - a.x1);
        });
        under[h->first] += (under[h->first].empty() ? "" : " ") + a.text;
      }
      return under;
    }
    return under;
  };
  using Cols = std::map<std::string, std::string>;
  // a check of two invoices: each its own net, the check's amount once
  EXPECT_EQ(row("99", true), (Cols{{"Invoice Amount", "10.00"}, {"Net", "10.00"}, {"Check Amount", "30.00"}}));
  EXPECT_EQ(row("INV-99-2", false), (Cols{{"Invoice Amount", "20.00"}, {"Net", "20.00"}}));
  EXPECT_EQ(row("100", true), (Cols{{"Invoice Amount", "50.00"}, {"Taken", "5.00"}, {"Net", "45.00"}, {"Check Amount", "45.00"}}));
  EXPECT_EQ(row("11", true),
            (Cols{{"Gross", "1,400.00"}, {"Retention", "400.00"}, {"Net", "1,000.00"}, {"Check Amount", "1,000.00"}}));
  EXPECT_EQ(row("1,075.00", false), (Cols{{"Invoice Amount", "80.00"}, {"Taken", "5.00"}, {"Gross", "1,400.00"},
                                          {"Retention", "400.00"}, {"Check Amount", "1,075.00"}}));
}

TEST_F(RegisterWindows, LockedFormatsFavouritesAndOneFormatMode) {
  GLLimitsRecord f = format();
  f.Locked = 1;
  f.UserID = "BOB";
  std::string error;
  ASSERT_TRUE(cr::SaveFormat(f, error));
  ui::Driver driver;
  for (int i = 0; i < 3; ++i) driver.answer(1);
  driver.onOpen("Accounts Payable Check Register Listing", [](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Delete");
    s.press("?Favorite");
    s.press("?Favorite");
    s.press("?Close");
  });
  BrowseAPCheckRegisterLimits();
  for (const auto& f2 : driver.failures()) ADD_FAILURE() << f2;
  EXPECT_EQ(formats(), 1);
  const auto& shown = driver.shown();
  auto has = [&](const std::string& s) { return std::find(shown.begin(), shown.end(), s) != shown.end(); };
  EXPECT_TRUE(has("message|Report Cannot Be Deleted|This report is locked and can only be modified or deleted by user BOB."));
  EXPECT_TRUE(has("message|Report Added|This report has now been added to your Favorite Report list"));
  EXPECT_TRUE(has("message|Report Already Added|This report has already been added to your Favorite Report list."));

  // Opened on one format: only that one, without Add, Delete or favourites; another user's locked
  // format opens read-only.
  format();  // a second format, not listed
  GlobalReportLimit = int32_t(f.LimitID);
  ui::Driver second;
  second.onOpen("Accounts Payable Check Register Listing", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_TRUE(s.hidden("?Insert"));
    EXPECT_TRUE(s.hidden("?Delete"));
    EXPECT_TRUE(s.hidden("?Favorite"));
    s.select("?Browse:1", 1);
    second.onOpen("Changing an AP Check Register Report", [](ui::Screen& f) {
      EXPECT_TRUE(f.disabled("?GLL:ReportTitle"));
      EXPECT_TRUE(f.disabled("?GLL:AccountFrom"));
      f.press("?OK");   // closes it unchanged
    });
    s.press("?Change");
    s.press("?Close");
  });
  BrowseAPCheckRegisterLimits();
  for (const auto& f2 : second.failures()) ADD_FAILURE() << f2;
  GlobalReportLimit = 0;
}

TEST_F(RegisterWindows, PrintWithoutAFormatSaysSo) {
  ui::Driver driver;
  driver.answer(1);
  std::string add;
  driver.onOpen("Accounts Payable Check Register Listing", [&](ui::Screen& s) {
    add = s.text("?Insert");
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPCheckRegisterLimits();
  ASSERT_FALSE(driver.shown().empty());
  EXPECT_EQ(driver.shown()[0].rfind("message|No Report Format Selected|", 0), 0u) << driver.shown()[0];
  // The message names the button as the list shows it.
  add.erase(std::remove(add.begin(), add.end(), '&'), add.end());
  EXPECT_EQ(add, "Add");
  EXPECT_NE(driver.shown()[0].find("Press the " + add + " button to create a report format."), std::string::npos)
      << driver.shown()[0];
}


TEST_F(RegisterWindows, WithoutJobCostInLandscapeWithBars) {
  postedCheck("99", 2, {1000});
  GLLimitsRecord f = format();
  f.Orientation = "L";
  f.ColorBars = 1;
  std::string error;
  ASSERT_TRUE(check_register::SaveFormat(f, error));
  twk_test::setCompanyModes(false, false);   // the company keeps no jobs
  const std::string pdf = (dir_ / "Generic.pdf").string();
  printToPdf(f, pdf);
  twk_test::setCompanyModes(false, true);
  EXPECT_EQ(GlobalResponse, 1);
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_NE(text.find("Checks to Vendors"), std::string::npos) << text;
  EXPECT_EQ(text.find("Checks to Subcontractors"), std::string::npos) << text;
  EXPECT_EQ(text.find("Retention"), std::string::npos) << text;
  EXPECT_NE(twk_test::commandOutput("pdfinfo '" + pdf + "'").find("792 x 612"), std::string::npos);
}

// The widest names and amounts, portrait and landscape: every word of the register's PDF stands
// clear of every other (pdftotext's word boxes), and every amount and name prints whole.
TEST_F(RegisterWindows, TheWidestNamesAndAmountsPrintWholeInTheirColumns) {
  auto rename = [this](uint32_t id, const char* name) {
    EXPECT_TRUE(saveVendor(id, [&](APVendorRecord& v) { v.VendorName = name; }));   // as the vendor form saves it
  };
  rename(1, "Wolverhampton Aggregate & Heavy Excavation");
  rename(2, "Saint-Jean-sur-Richelieu Structural Steel");
  // the first check's payments name a co-payee
  postedCheck("1234567890", 2, {99999999999999LL, 7777777777777LL}, 1, "T", "C", "1000", 0, 1);
  postedCheck("1234567891", 1, {99999999999999LL}, 1, "S");
  for (const char* orientation : {"P", "L"}) {
    GLLimitsRecord f = format();
    f.Orientation = orientation;
    std::string error;
    ASSERT_TRUE(check_register::SaveFormat(f, error)) << error;
    const std::string pdf = (dir_ / (std::string("Widest-") + orientation + ".pdf")).string();
    printToPdf(f, pdf);
    const auto words = twk_test::pdfWords(pdf);
    ASSERT_FALSE(words.empty()) << orientation;
    for (const auto& o : twk_test::overprintedWords(words)) ADD_FAILURE() << orientation << ": " << o;
    std::string all;
    for (const auto& w : words) all += w.text + " ";
    for (const char* want : {"999,999,999,999.99", "77,777,777,777.77", "1,077,777,777,777.76", "1234567890", "Wolverhampton", "Richelieu",
                             "INV-1234567890-1"})
      EXPECT_NE(all.find(want), std::string::npos) << orientation << ": " << want << "\n" << all;
  }
}

TEST_F(RegisterWindows, TheRightClickMenuOfPrint) {
  format();
  ui::Driver driver;
  driver.answerMenu(3);  // "Cancel"
  driver.onOpen("Accounts Payable Check Register Listing", [](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.click("?Print", 2, 2, ui::MouseRight);
    s.press("?Close");
  });
  BrowseAPCheckRegisterLimits();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  ASSERT_FALSE(driver.shown().empty());
  EXPECT_EQ(driver.shown()[0], "popup|[~preview.ico]&Preview the Report to Screen|[~print.ico]Print Report Directly to Default Printer|[~cross.ico]Cancel");
  EXPECT_EQ(GLO.PrintPreview, 1);
  // Straight to the printer once: the next print previews again.
  ui::Driver printing;
  printing.answerMenu(2);
  printing.answerPrintToFile((dir_ / "Printed.pdf").string());
  printing.onOpen("Printing Report", [](ui::Screen&) {});
  printing.onOpen("Accounts Payable Check Register Listing", [](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.click("?Print", 2, 2, ui::MouseRight);
    s.press("?Close");
  });
  BrowseAPCheckRegisterLimits();
  for (const auto& fl : printing.failures()) ADD_FAILURE() << fl;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Printed.pdf")) << "printed without the previewer";
  EXPECT_EQ(GLO.PrintPreview, 1);
}


TEST_F(RegisterWindows, AFormatThatIsNotThereGivesNoPage) {
  postedCheck("99", 2, {1000});
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(1);
  ReportFilter = "999";
  PrintAPCkRegister();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  ASSERT_FALSE(driver.shown().empty());
  EXPECT_EQ(driver.shown().back(), "message|Nothing to Print...|Your Limits have excluded the one record!");
}

TEST_F(RegisterWindows, TheFormEditsTheVendorListTestsAndLoadsDefaults) {
  update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1010"; },
                         [](GLMasterRecord& g) { g.Description = "Payroll checking"; });
  ui::Driver driver;
  driver.onOpen("Adding an AP Check Register Report", [&](ui::Screen& f) {
    f.type("?GLL:ReportTitle", "Lists");
    f.choose("?GLL:SelectedRef", 3);
    EXPECT_FALSE(f.hidden("?EditVendorList"));
    EXPECT_TRUE(f.hidden("?VendorFromRow"));
    driver.onOpen("Vendor List", [](ui::Screen& v) {
      v.type("?Values", "2\n1 3");
      v.press("?OK");
    });
    f.press("?EditVendorList");
    driver.onOpen("User Defined Vendor Tests", [](ui::Screen& u) {
      u.type("?Values", "1=Paving");
      u.press("?OK");
    });
    f.press("?VendorUD");
    f.type("?GLL:AccountFrom", "1010");
    EXPECT_EQ(f.text("?AccountDesc"), "Payroll checking");
    driver.answer(std::string("&Yes"));
    f.press("?LoadDefaults");
    EXPECT_EQ(f.text("?GLL:AccountFrom"), "1000");
    EXPECT_EQ(f.text("?GLL:ReportTitle"), "Lists");
    f.check("?GLL:SelectedDates", true);   // each box keeps its own selection
    EXPECT_FALSE(f.hidden("?DateFromRow"));
    f.press("?OK");
  });
  GlobalRequest = 1;
  UpdateAPCheckRegisterLimits();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(GlobalResponse, 1);
  db::Buffer<GLLimitsRecord> b("GLLimits");
  db::Access<GLLimitsRecord> a(b);
  a.SetFile();
  ASSERT_EQ(a.TryNext(), db::Level::Benign);
  EXPECT_EQ(b.ReportTitle.str(), "Lists");
  EXPECT_EQ(b.SelectedRef, 0);  // the defaults were loaded after the list was made
  EXPECT_EQ(b.SelectedDates, 1);
  EXPECT_EQ(b.SelectedChecks, 0);
  EXPECT_EQ(b.ModifyDate, rt::today());
  EXPECT_EQ(cr::PickedVendors(b.LimitID), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(cr::UserTests(b.LimitID), (std::vector<std::string>{"1=Paving"}));
}

// A format stored without an orientation or a bar colour opens portrait with the light green bars,
// and OK keeps them so; one stored with its own keeps them.
TEST_F(RegisterWindows, AFormatWithoutOrientationOrBarColourOpensWithTheDefaults) {
  struct Case {
    const char* orientation;
    uint32_t bars;
    const char* savedOrientation;
    uint32_t savedBars;
  };
  for (const Case& c : {Case{"", 0, "P", cr::kDefaultBarColor}, Case{"L", 0x00C0C0FF, "L", 0x00C0C0FF}}) {
    SCOPED_TRACE(std::string("orientation '") + c.orientation + "'");
    GLLimitsRecord f = format();
    f.Orientation = c.orientation;
    f.BarColor = c.bars;
    std::string error;
    ASSERT_TRUE(cr::SaveFormat(f, error)) << error;
    ui::Driver driver;
    driver.onOpen("Changing an AP Check Register Report", [&](ui::Screen& s) { s.press("?OK"); });
    GLL = f;
    GlobalRequest = 2;
    UpdateAPCheckRegisterLimits();
    for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
    db::Buffer<GLLimitsRecord> b("GLLimits");
    db::Access<GLLimitsRecord> a(b);
    b.LimitID = f.LimitID;
    ASSERT_EQ(a.Fetch(GLLimitsRecord::KeyLimitID), db::Level::Benign);
    EXPECT_EQ(b.Orientation.str(), c.savedOrientation);
    EXPECT_EQ(b.BarColor, c.savedBars);
  }
}

// The checking account: one in the chart of accounts is taken as typed, one that is not opens the
// account list (cancelled, the typed account stays to be mended; a row chosen replaces it), and the
// lookup button and F2 open the list at once; the format keeps the account last chosen.
TEST_F(RegisterWindows, TheCheckingAccountComesFromTheChartOfAccounts) {
  ui::Driver driver;
  std::string first, second;
  driver.onOpen("Adding an AP Check Register Report", [&](ui::Screen& f) {
    f.type("?GLL:ReportTitle", "Accounts");
    f.type("?GLL:AccountFrom", "1010");   // on file: no list
    EXPECT_EQ(f.text("?GLL:AccountFrom"), "1010");
    driver.onOpen("Select a General Ledger Account", [](ui::Screen& l) { l.close(); });
    f.type("?GLL:AccountFrom", "999");
    EXPECT_EQ(f.text("?GLL:AccountFrom"), "999");
    driver.onOpen("Select a General Ledger Account", [&](ui::Screen& l) {
      first = l.cell("?Browse:1", 1, 1);
      l.select("?Browse:1", 1).press("?Select");
    });
    f.type("?GLL:AccountFrom", "888");
    EXPECT_EQ(f.text("?GLL:AccountFrom"), first);
    driver.onOpen("Select a General Ledger Account", [](ui::Screen& l) { l.close(); });
    f.press("?LookupAccount");   // cancelled: the account stays
    EXPECT_EQ(f.text("?GLL:AccountFrom"), first);
    driver.onOpen("Select a General Ledger Account", [&](ui::Screen& l) {
      second = l.cell("?Browse:1", 2, 1);
      l.select("?Browse:1", 2).press("?Select");
    });
    f.key("?GLL:AccountFrom", ui::F2Key);
    EXPECT_EQ(f.text("?GLL:AccountFrom"), second);
    f.press("?OK");
  });
  GlobalRequest = 1;
  UpdateAPCheckRegisterLimits();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(driver.pendingHandlers(), 0);
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second);
  db::Buffer<GLLimitsRecord> b("GLLimits");
  db::Access<GLLimitsRecord> a(b);
  a.SetFile();
  ASSERT_EQ(a.TryNext(), db::Level::Benign);
  EXPECT_EQ(b.AccountFrom.str(), second);
}

// "Save and Print" with the preview off prints straight to the printer, the format written first so
// that the register finds it, and turns the preview back on for the next print.
TEST_F(RegisterWindows, SaveAndPrintWritesTheFormatFirstAndTurnsThePreviewBackOn) {
  postedCheck("99", 2, {1000});
  GLO.PrintPreview = 0;
  const std::string pdf = (dir_ / "Saved.pdf").string();
  ui::Driver driver;
  driver.onOpen("Adding an AP Check Register Report", [&](ui::Screen& f) {
    f.type("?GLL:ReportTitle", "Printed at once");
    driver.answerPrintToFile(pdf);
    driver.onOpen("Printing Report", [](ui::Screen&) {});
    f.press("?SaveAndPrint");
    f.press("?Cancel");
  });
  GlobalRequest = 1;
  UpdateAPCheckRegisterLimits();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(GLO.PrintPreview, 1);
  EXPECT_EQ(formats(), 1);
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Format: Printed at once", "(2) Birch Supply", "10.00"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(RegisterWindows, ANewFormatGivenUpLeavesNothing) {
  ui::Driver driver;
  driver.onOpen("Adding an AP Check Register Report", [&](ui::Screen& f) {
    f.choose("?GLL:SelectedRef", 3);
    driver.onOpen("Vendor List", [](ui::Screen& v) {
      v.type("?Values", "1");
      v.press("?OK");
    });
    f.press("?EditVendorList");
    f.press("?Cancel");
  });
  GlobalRequest = 1;
  UpdateAPCheckRegisterLimits();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  EXPECT_EQ(formats(), 0);
  db::Buffer<LimListRecord> b("LimList");
  db::Access<LimListRecord> a(b);
  EXPECT_EQ(a.Records(), 0);
}

// The page footer names every limit of the format, up to the fourteenth line: the vendor range of a
// format with eight user-defined vendor tests.
TEST_F(RegisterWindows, TheFooterShowsFourteenLimitLines) {
  GLLimitsRecord f = format();
  f.SelectedFP = 1;
  f.FPFrom = rt::Decimal(1);
  f.FPTo = rt::Decimal(4);
  f.SelectedDates = 1;
  f.DateFrom = rt::date(5, 1, 2026);
  f.DateTo = rt::date(6, 30, 2026);
  f.SelectedChecks = 1;
  f.CheckFrom = "100";
  f.CheckTo = "900";
  f.SelectedRef = 1;
  f.RefFrom = 5;
  f.RefTo = 9;
  std::string error;
  ASSERT_TRUE(cr::SaveFormat(f, error)) << error;
  std::vector<std::string> tests;
  for (int n = 1; n <= 8; ++n) tests.push_back(std::to_string(n) + "=" + std::string(1, char('A' + n - 1)) + "*");
  ASSERT_TRUE(cr::SetUserTests(f.LimitID, tests, error)) << error;
  const auto lines = cr::FooterLines(f);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines.back(), "Vendors from 5 to 9");
  const std::string pdf = (dir_ / "Footer.pdf").string();
  printToPdf(f, pdf);
  const std::string text = twk_test::pdfText(pdf);
  // texts as one line of single blanks, whatever the footer's columns
  auto flat = [](const std::string& t) {
    std::string out;
    for (char c : t) {
      const char b = (c == '\n' || c == '\t' || c == '\f') ? ' ' : c;
      if (!(b == ' ' && !out.empty() && out.back() == ' ')) out += b;
    }
    return out;
  };
  for (const auto& l : lines) EXPECT_NE(flat(text).find(flat(l)), std::string::npos) << l << "\n" << text;
  // a ninth vendor test makes fifteen limits: the first fourteen are kept
  tests.push_back("9=I*");
  ASSERT_TRUE(cr::SetUserTests(f.LimitID, tests, error)) << error;
  const auto fifteen = cr::FooterLines(f);
  ASSERT_EQ(fifteen.size(), 14u);
  EXPECT_EQ(fifteen.back(), "Vendor user field 9=I*");
  // a format of no title and no limits names its account only
  f.ReportTitle = "";
  f.SelectedFP = f.SelectedDates = f.SelectedChecks = f.SelectedRef = 0;
  ASSERT_TRUE(cr::SetUserTests(f.LimitID, {}, error)) << error;
  EXPECT_EQ(cr::FooterLines(f), std::vector<std::string>{"Checking account: 1000"});
}

}  // namespace
}  // namespace register_test
