// The designed posted invoice analysis from the Reports menu: the built-in form until the company
// draws its own, the company's form through its filter, a form of another report refused, a filter
// that lets nothing through, and the designer for an administrator only.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "../fixture.h"
#include "command.h"
#include "designed_forms.h"
#include "designer/form.h"
#include "twkap/analysis/designed_aging.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/purchase_orders/printing/windows/designed_reports.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "../../cycle/windows/sql_check.h"
#include "offscreen.h"

namespace analysis_test {
namespace {

namespace fs = std::filesystem;

// Drives the report and its designer through a scripted UI driver and judges them by the text of
// the printed PDF, the messages shown and the form file left on disk. Handlers and answers are
// queued before the call that opens the windows, and the fixture's teardown turns an unopened
// window into a failure. Company forms go to one file under the data folder, where both the report
// and the designer work on them. The last test carries a form through saving, editing and
// printing, then compares its figures with the standard aging and the ledger.
class DesignedAging : public AgingCompany {
 protected:
  // Amounts are in cents, and each test starts from one invoice for each of three vendors: 123456
  // + 98765 + 5001 = 227222, the 2,272.22 the built-in form must total.
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
    posted({.vendor = 1, .approved = 123456, .due = -45, .number = "INV-ONE"});
    posted({.vendor = 2, .approved = 98765, .due = 10, .number = "INV-TWO"});
    posted({.vendor = 3, .approved = 5001, .due = -100, .number = "INV-THREE"});
  }
  void TearDown() override {
    // The right check is set outside the fixture object, so it is cleared here; otherwise a test's
    // lambda could still decide who is an administrator in the next test.
    twkap::check_layouts::setCheckSetupRight(nullptr);
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    AgingCompany::TearDown();
  }
  // The company's form: one line per row with the invoice number and its gross due.
  void saveForm(const std::string& type, const std::string& filter) {
    // The report type is a parameter so that a test can also store a form belonging to another
    // report under the aging form's file name.
    designer::Form f;
    f.reportType = type;
    f.name = "Monday aging";
    f.filter = filter;
    f.order = "API:InvoiceNo";
    f.bands.push_back(twk_test::fieldBand("Line", 220, {"API:InvoiceNo", "InvoiceGrossDue", "CompanyName"}, 2400, 2500));
    twk_test::saveCompanyForm(f, DataPath.str(), an::kAgingFormFile);
  }
  // Everything the run will ask for is queued first, because the windows open inside
  // PrintAPAgingFM. Use it only for runs that produce pages: a run that stops early leaves the
  // "Please Wait..." handler pending, and TearDown fails the test.
  std::string printToPdf(const std::string& name) {
    const std::string pdf = (dir_ / name).string();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    twkap::PrintAPAgingFM();
    return twk_test::pdfText(pdf);
  }
  // Matches a part of a message, so a test may quote just the words it depends on.
  bool said(const std::string& what) const {
    for (const auto& m : drv.shown())
      if (m.find(what) != std::string::npos) return true;
    return false;
  }
  // A fixture member, so each test gets its own driver and no queued handler or answer passes from
  // one test to another.
  ui::Driver drv;
};

TEST_F(DesignedAging, OnTheReportsMenuWithItsDesigner) {
  std::set<std::string> offered;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Reports") offered.insert(p.name);
  EXPECT_TRUE(offered.count("PrintAPAgingFM"));
  EXPECT_TRUE(offered.count("DesignAPAgingForm"));
}

TEST_F(DesignedAging, TheBuiltInFormPrintsEveryOpenInvoiceAndTheStandardTotals) {
  const std::string text = printToPdf("aging.pdf");
  for (const char* want : {"AP Posted Invoice Analysis", "Quarry Road Builders", "INV-ONE", "INV-TWO", "INV-THREE",
                           "Vendor Totals:", "Report Totals:", "2,272.22", "1,234.56", "987.65", "50.01"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(DesignedAging, TheCompanysFormThroughItsFilter) {
  // Vendor 2 has only INV-TWO, so the two other numbers must be missing; finding INV-TWO alone
  // would not show that the filter was applied.
  saveForm(an::kAgingFormReport, "API:VendorID = 2");
  const std::string text = printToPdf("filtered.pdf");
  EXPECT_NE(text.find("INV-TWO"), std::string::npos) << text;
  EXPECT_NE(text.find("987.65"), std::string::npos) << text;
  EXPECT_EQ(text.find("INV-ONE"), std::string::npos) << text;
  EXPECT_EQ(text.find("INV-THREE"), std::string::npos) << text;
}

TEST_F(DesignedAging, AnotherReportsFormOrAFilterOfNothingPrintsNothing) {
  // No "Generating Report" handler is queued for this run, since the wrong type must be refused
  // before generation starts.
  saveForm("PrintPOListFM", "");
  drv.answer(1);
  twkap::PrintAPAgingFM();
  EXPECT_TRUE(said("File contain report of type \"PrintPOListFM\". Required report type: \"PrintAPAgingFM\"!"));
  EXPECT_TRUE(said("Different report type"));
  EXPECT_EQ(GlobalResponse, RequestCancelled);
  // The type is right this time, so generation does start and needs its handler; vendor 99 has no
  // invoices and the run ends with a message instead of a PDF.
  saveForm(an::kAgingFormReport, "API:VendorID = 99");
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  twkap::PrintAPAgingFM();
  EXPECT_TRUE(said("Monday aging||No records found!"));
  EXPECT_FALSE(fs::exists(dir_ / an::kAgingFormPdf));
}

TEST_F(DesignedAging, TheDesignerOpensOnlyForAnAdministrator) {
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "BOB"; });
  drv.answer(1);
  twkap::DesignAPAgingForm();
  EXPECT_TRUE(said("Only an administrator may change the posted invoice analysis form."));
  UserID = "BOB";
  // Queued only after the refused call, so this handler can be used up only by the second call,
  // made as BOB.
  drv.onOpen("Posted Invoice Analysis Designer", [](ui::Screen& s) { s.close(); });
  twkap::DesignAPAgingForm();
}

// A company's own layout with group bands: a header and a footer breaking on the vendor, the
// footer's fields adding up the vendor's invoices, and a footer of the whole report.  Saved, opened
// again in the designer (which shows the bands and adds a count of invoices to the vendor footer),
// run to PDF: every vendor's figures equal the standard aging's for that vendor, the report's equal
// its totals and what the payables accounts of the ledger hold (read in SQL).
TEST_F(DesignedAging, AGroupBandLayoutSavedReopenedAndRunEqualsTheStandardAgingAndTheLedger) {
  // Vendors 1 and 2 now have two invoices each and vendor 3 keeps one, so the vendor sums differ
  // from single invoices: vendor 1 owes 1,234.56 + 7.77 = 1,242.33.
  posted({.vendor = 1, .approved = 777, .due = -70, .number = "INV-FOUR"});
  posted({.vendor = 2, .approved = 4321, .due = -200, .number = "INV-FIVE"});
  using K = designer::ItemKind;
  auto item = [](K kind, const std::string& value, int x, designer::Total total = designer::Total::None, int width = 1000) {
    // The numeric picture goes only to fields whose name begins with "Invoice": InvoiceDays30 gets
    // it, API:InvoiceNo does not, because its prefix comes first.
    designer::Item it = twkap::formItem(kind, value, x, width, kind == K::Field && value.rfind("Invoice", 0) == 0 ? "@n-13.2" : "");
    it.total = total;
    return it;
  };
  // The order matters: the first five match open[0] to open[4] of the standard aging and the sixth
  // its gross due, and the parsed words are compared by position.
  const char* figures[] = {"InvoiceCurrent", "InvoiceDays30", "InvoiceDays60", "InvoiceDays90", "InvoiceOver90", "InvoiceGrossDue"};
  designer::Form f;
  f.reportType = an::kAgingFormReport;
  f.name = "Aging by vendor";
  // Vendor comes first in the order because the group bands break on it; a vendor's invoices must
  // be adjacent to share one footer.
  f.order = "APV:VendorID,API:InvoiceNo";
  f.filter = "FirstLine = 1";
  f.font = designer::Font{.face = "Arial", .size = 7};
  designer::Band head{designer::BandKind::GroupHeader, "Vendor", 200, std::nullopt, {item(K::Field, "APV:VendorName", 0)},
                      "APV:VendorID"};
  designer::Band line{designer::BandKind::Detail, "Invoice", 200, std::nullopt, {item(K::Field, "API:InvoiceNo", 0)}};
  designer::Band vendor{designer::BandKind::GroupFooter, "Vendor totals", 200, std::nullopt,
                        {item(K::Text, "VT", 0, designer::Total::None, 250), item(K::Field, "APV:VendorID", 250, designer::Total::None, 400)},
                        "APV:VendorID"};
  // It has no break expression, unlike the vendor footer, and so totals the whole report.
  designer::Band report{designer::BandKind::GroupFooter, "Report totals", 200, std::nullopt, {item(K::Text, "RT", 0)}};
  // Columns start at 1300 and step by 1050 with a width of 1000, leaving a gap of 50 so that
  // neighbouring figures stay separate words in the PDF text.
  for (int i = 0; i < 6; ++i) {
    line.items.push_back(item(K::Field, figures[i], 1300 + i * 1050));
    vendor.items.push_back(item(K::Field, figures[i], 1300 + i * 1050, designer::Total::Sum));
    report.items.push_back(item(K::Field, figures[i], 1300 + i * 1050, designer::Total::Sum));
  }
  f.bands = {head, line, vendor, report};
  twk_test::saveCompanyForm(f, DataPath.str(), an::kAgingFormFile);

  // opened again in the designer: the bands as saved; the vendor footer counts its invoices
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "BOB"; });
  UserID = "BOB";
  drv.onOpen("Posted Invoice Analysis Designer", [&](ui::Screen& s) {
    s.choose("?Band", "Vendor totals");
    EXPECT_EQ(s.text("?BreakOn"), "APV:VendorID");
    s.press("?AddExpression");
    s.type("?Value", "API:InvoiceNo");
    // The vendor number ends at 250 + 400 = 650 and the figures start at 1300, so a count from 700
    // to 1200 fits between them and is read back as the third word of the line.
    s.type("?X", "700");
    s.type("?W", "500");
    s.choose("?Total", "Count");
    s.press("?Save");
    s.close();
  });
  twkap::DesignAPAgingForm();
  // Read from disk, not from the form built above, so the checks cover what the designer saved.
  // Band 2 is the vendor footer, and the added count is its last item.
  const designer::Form saved = designer::loadForm(
      (fs::path(twkap::check_layouts::checkFormFolder(DataPath.str())) / an::kAgingFormFile).string());
  ASSERT_EQ(saved.bands.size(), 4u);
  EXPECT_EQ(saved.bands[2].items.back().total, designer::Total::Count);

  const std::string text = printToPdf("groups.pdf");
  // the standard aging of the same day, and the ledger in SQL
  APLimitsRecord plain = format();
  plain.PayStatusPaid = 0;
  an::SelectionContext c;
  c.today = rt::today();
  const an::StandardReport standard = an::buildStandard(plain, an::selectAging(plain, c), rt::today());
  cycle_test::Sql q(path());
  // Credits less debits give the liability, over every account used as a payables account or a
  // non-blank SPAccount on an invoice.
  const long long ledger = q.number(
      "SELECT SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END) FROM \"GLTrans\" WHERE \"Account\" IN "
      "(SELECT \"APAccount\" FROM \"APInv\" UNION SELECT \"SPAccount\" FROM \"APInv\" WHERE \"SPAccount\" <> '')");
  // Guards the last comparison, which two empty results of zero would otherwise satisfy.
  ASSERT_NE(ledger, 0);

  // "1,242.33" loses its comma and becomes 124233; rounding is needed because a decimal fraction
  // times 100 may land just below the whole cent.
  auto cents = [](std::string w) {
    w.erase(std::remove(w.begin(), w.end(), ','), w.end());
    return std::llround(std::stod(w) * 100);
  };
  std::map<uint32_t, std::vector<long long>> vendors;
  std::map<uint32_t, long long> counted;
  std::vector<long long> totals;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    // A vendor footer has nine words: the VT mark, vendor number, count and six figures. The RT
    // line has no number or count, hence seven. Lines of another shape are skipped, and a footer
    // lost that way fails the checks below.
    if (w.size() == 9 && w[0] == "VT") {
      counted[uint32_t(std::stoul(w[1]))] = std::stoll(w[2]);
      for (int i = 0; i < 6; ++i) vendors[uint32_t(std::stoul(w[1]))].push_back(cents(w[3 + i]));
    } else if (w.size() == 7 && w[0] == "RT") {
      for (int i = 0; i < 6; ++i) totals.push_back(cents(w[1 + i]));
    }
  }
  size_t checked = 0;
  for (const auto& section : standard.sections)
    for (const auto& v : section.vendors) {
      ASSERT_TRUE(vendors.count(v.vendorId)) << "vendor " << v.vendorId << "\n" << text;
      const std::vector<long long>& got = vendors[v.vendorId];
      for (int k = 0; k < 5; ++k) EXPECT_EQ(got[size_t(k)], v.group.open[k]) << "vendor " << v.vendorId << " bucket " << k;
      EXPECT_EQ(got[5], v.group.grossDue) << "vendor " << v.vendorId;
      ++checked;
    }
  // The loop proves that each standard vendor was printed; equal counts prove that the PDF has no
  // vendor beyond those.
  EXPECT_EQ(checked, vendors.size()) << text;
  EXPECT_EQ(counted[1], 2) << text;
  EXPECT_EQ(counted[2], 2) << text;
  // Six values mean exactly one report footer was read; a second would have made twelve.
  ASSERT_EQ(totals.size(), 6u) << text;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(totals[size_t(k)], standard.totals.open[k]) << "bucket " << k;
  EXPECT_EQ(totals[5], standard.totals.grossDue);
  EXPECT_EQ(totals[5], ledger);
}

}  // namespace
}  // namespace analysis_test
