// Purchase-order printing in a company of one's own set up in Company Settings as Canadian (GST and
// PST in place of sales tax, job cost installed) or as a company without job cost: the standard PO
// form printed from the printing limits, the form of a saved PO listing format and the listing
// printed from its list, each reached from the main window's menus.  What each mode changes is
// read on the printed page, word by word with its box, and in the listing's export file.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "admin_windows.h"
#include "command.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/page_check.h"
#include "report/report.h"
#include "smtp_responder.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "company_builder.h"
#include "host_company.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/tax_mode.h"

namespace {

namespace fs = std::filesystem;
using namespace twkap;
namespace pp = twkap::po_print;

// The offscreen platform with a screen of 1366x768, the size the windows are made for, set before
// the application is made (a file for each test process).
const bool screen = [] {
  const std::string file = (fs::temp_directory_path() / ("twk-po-modes-screen-" + std::to_string(::getpid()) + ".json")).string();
  std::ofstream(file) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,)"
                      << R"( "screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  static const std::string kept = file;
  std::atexit([] { fs::remove(kept); });
  return ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1) == 0;
}();

struct Mode {
  const char* name;
  bool canada;    // "Canadian company: GST and PST in place of sales tax"
  bool jobCost;   // "Job cost is installed"
};

// The words of a PDF that print over one another or past the paper's edge.
std::vector<std::string> misplaced(const std::string& pdf) {
  const std::vector<twk_test::PdfWord> words = twk_test::pdfWords(pdf);
  std::vector<std::string> out;
  for (size_t i = 0; i < words.size(); ++i) {
    const auto& a = words[i];
    if (a.x0 < 0 || a.y0 < 0 || a.x1 > 612.5 || a.y1 > 792.5) out.push_back("\"" + a.text + "\" past the paper's edge");
    for (size_t j = i + 1; j < words.size(); ++j) {
      const auto& b = words[j];
      if (a.page != b.page) continue;
      const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (w > 0.5 && h > 0.5) out.push_back("\"" + a.text + "\" over \"" + b.text + "\" on page " + std::to_string(a.page));
    }
  }
  return out;
}

bool hasWord(const std::vector<twk_test::PdfWord>& words, const std::string& text) {
  return std::any_of(words.begin(), words.end(), [&](const twk_test::PdfWord& w) { return w.text == text; });
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class POCompanyModes : public cycle_test::HostCompany, public twk_test::CompanyBuilder {
 protected:
  POCompanyModes() : HostCompany("twk-po-modes-", "po-modes-pass-1") {}
  void SetUp() override {
    ASSERT_TRUE(screen);
    HostCompany::SetUp();
    out_ = folder_ / "out";
    fs::create_directories(out_);
    twkap::GLO.PrintPreview = 1;
    twkap::GLO.PreviewZoom = 0;
  }
  void TearDown() override {
    HostCompany::TearDown();
    // the modes the settings set stay with this company
    GENERIC = 0;
    Country = "";
  }
  static POMasterRecord storedPO(uint32_t poid) {
    db::Buffer<POMasterRecord> b("POMaster");
    db::Access<POMasterRecord> a(b);
    b.POID = poid;
    EXPECT_EQ(a.TryFetch(POMasterRecord::KeyPOID), db::Level::Benign);
    return b.rec();
  }

  // Company Settings as the mode says, then a vendor and one purchase order of two taxable lines and
  // a text line, totalled as the PO form totals it; answers the PO's id.
  uint32_t companyWithAnOrder(const Mode& m) {
    companySettings([&](host::CompanyWindow& w) {
      type(w, "CompanyName", "Fraser Reach Contracting");
      tick(w, "NoJobCost", m.jobCost);
      tick(w, "CanadaMode", m.canada);
      if (m.canada) {
        type(w, "VATaxPercent", "5");
        type(w, "VATAbbreviation", "HST");
        type(w, "Province", "BC");
      }
    });
    EXPECT_EQ(GENERIC, m.jobCost ? 0 : 1);
    EXPECT_EQ(canadianTaxes(), m.canada);
    EXPECT_TRUE(saveVendor(7, [](APVendorRecord& v) {
      v.VendorName = "Coastal Office Supply";
      v.Address = "12 Dock Road";
      v.City = "Vancouver";
      v.State = "BC";
    }));
    const SystemsRecord company = readCompanySettings();
    POMasterRecord h;
    h.PONumber = "FR-1001";
    h.VendorID = 7;
    h.IssueDate = rt::today();
    h.TaxRate = m.canada ? 0 : 7.5;
    h.CheckNo = company.Province.str();
    h.ShipToProvince = "Harbour Tower";   // the project text of a company without job cost
    std::vector<PODetailRecord> lines;
    for (const auto& [desc, qty, price] : {std::tuple{"Survey stakes", "40", "2.50"}, {"Chalk line", "5", "12.00"}}) {
      PODetailRecord l;
      l.DetailType = "G/L Account";
      l.Account = "6100";
      l.Description = desc;
      l.QtyOrdered = quantityOf(qty);
      l.UnitPrice = std::atof(price);
      l.TotalAmount = quantityOf(qty) * quantityOf(price);
      l.PreTaxAmount = l.TotalAmount.value();
      l.Taxable = 1;
      lines.push_back(l);
    }
    PODetailRecord note;
    note.TextFlag = 1;
    note.Text = "Deliver to the site trailer.";
    lines.push_back(note);
    const bool canada = canadianTaxes();
    po::applyTotals(h, po::totalsOf(h, lines, canada, canada ? company.GSTRate : 0), canada);
    EXPECT_TRUE(po::savePO(h, lines, true, 0).ok) << answers.text();
    return h.POID;
  }
  // The preview's "Generate PDF File" into `name`, answered ahead of a print.
  std::string pdfAhead(const std::string& name) {
    const std::string pdf = (out_ / name).string();
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(pdf);
    drv_.answer(std::string("&No"));
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    return pdf;
  }
  static std::string money(const rt::Decimal& d) {
    std::string t = rt::Picture("@n-17.2").format(d);
    return t.substr(t.find_first_not_of(' '));
  }
  fs::path out_;
};

const Mode kModes[] = {{"Canadian with job cost", true, true}, {"without job cost", false, false}};

// The standard PO form: the totals block by the tax mode (GST under the company's own label and the
// PO's PST, or the PO's sales tax at its rate), "JOB #" only with job cost, the PO's project text
// beside PROJECT without it; no word over another or past the paper.
class StandardFormModes : public POCompanyModes, public ::testing::WithParamInterface<Mode> {};

TEST_P(StandardFormModes, ThePrintedFormFollowsTheCompanysModes) {
  const Mode m = GetParam();
  const uint32_t poid = companyWithAnOrder(m);
  const POMasterRecord h = storedPO(poid);
  std::string pdf;
  drv_.onOpen("Purchase Order Printing Limits", [&](ui::Screen& s) {
    EXPECT_TRUE(s.problems().empty()) << s.problems().front();
    pdf = pdfAhead("po.pdf");
    s.press("?OK");
  });
  choose("LimitPrintPOs");
  const std::vector<twk_test::PdfWord> words = twk_test::pdfWords(pdf);
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_GT(words.size(), 40u);
  for (const std::string& p : misplaced(pdf)) ADD_FAILURE() << m.name << ": " << p;
  EXPECT_NE(text.find("NUMBER: FR-1001"), std::string::npos) << text;
  EXPECT_NE(text.find("Deliver to the site trailer."), std::string::npos) << text;
  EXPECT_NE(text.find(money(h.POAmount)), std::string::npos) << text;
  EXPECT_TRUE(hasWord(words, "PROJECT"));
  if (m.canada) {
    ASSERT_FALSE(rt::Decimal(h.DiscountAmount).isZero());
    ASSERT_FALSE(rt::Decimal(h.OtherCharges).isZero());
    for (const std::string& want : {std::string("Subtotal:"), money(h.PreTaxAmount), std::string("HST:"), money(h.DiscountAmount),
                                    std::string("PST (BC):"), money(h.OtherCharges)})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("Tax ("), std::string::npos) << text;
    EXPECT_EQ(rt::Decimal(h.PreTaxAmount) + rt::Decimal(h.DiscountAmount) + rt::Decimal(h.OtherCharges), rt::Decimal(h.POAmount));
  } else {
    ASSERT_FALSE(rt::Decimal(h.TaxAmount).isZero());
    for (const std::string& want : {std::string("Subtotal:"), money(h.PreTaxAmount), std::string("Tax (7.500%):"), money(h.TaxAmount)})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("PST ("), std::string::npos) << text;
  }
  EXPECT_EQ(text.find("JOB #") != std::string::npos, m.jobCost) << text;
  EXPECT_EQ(text.find("Harbour Tower") != std::string::npos, !m.jobCost) << "the project text, only without job cost\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Modes, StandardFormModes, ::testing::ValuesIn(kModes),
                         [](const auto& i) { return std::string(i.param.canada ? "Canada" : "NoJobCost"); });

// A saved PO listing format and the listing: the form offers jobs, cost codes, equipment, "Include",
// the job sequences and "New Page for each Job" only with job cost; the summary listing heads a
// "Job" column and lists the job exclusions only with job cost, and its export leaves the job
// column's heading empty without it.
class ListingModes : public POCompanyModes, public ::testing::WithParamInterface<Mode> {};

TEST_P(ListingModes, TheFormatFormAndTheListingFollowTheCompanysModes) {
  const Mode m = GetParam();
  const uint32_t poid = companyWithAnOrder(m);
  const POMasterRecord h = storedPO(poid);
  std::string pdf, detail;
  const std::string exported = (out_ / "listing.txt").string();
  drv_.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
      for (const auto& p : f.problems()) ADD_FAILURE() << m.name << ": " << p;
      for (const char* c : {"?JobGroup", "?CostCodeGroup", "?EquipmentGroup", "?IncludeGroup", "?Sequence:J", "?Sequence:j",
                            "?POL:RefTo", "?InactiveJobs", "?ClosedJobs"})
        EXPECT_EQ(f.hidden(c), !m.jobCost) << c;
      for (const char* c : {"?POGroup", "?VendorGroup", "?Sequence:P", "?Sequence:R", "?StatusGroup", "?FormatGroup", "?DateGroup"})
        EXPECT_FALSE(f.hidden(c)) << c;
      // the sequences the user sees, read off the window's radio buttons themselves, not by name
      std::vector<std::string> sequences;
      for (const QRadioButton* r : f.manager().win.widget()->findChildren<QRadioButton*>()) {
        const QString shown = QString(r->text()).remove('&');
        if (r->isVisibleTo(f.manager().win.widget()) && shown.startsWith("by ")) sequences.push_back(shown.toStdString());
      }
      std::sort(sequences.begin(), sequences.end());
      const std::vector<std::string> offered =
          m.jobCost ? std::vector<std::string>{"by Job then PO Number", "by Job then Vendor", "by PO Number", "by Reference Number"}
                    : std::vector<std::string>{"by PO Number", "by Reference Number"};
      EXPECT_EQ(sequences, offered);
      f.type("?POL:ReportTitle", "Open orders summary");
      f.press("?Format:2");
      f.press("?OK");
    });
    s.press("?Insert");
    s.select("?Browse:1", cycle_test::rowTitled(s, "Open orders summary"));
    pdf = pdfAhead("listing.pdf");
    s.press("?Print");
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Export This Report"));
    drv_.answerFile(exported);
    s.press("?Print");
    // a detailed format, made with the form's own Save and Print
    drv_.onOpen("Adding a Purchase Order Listing", [&](ui::Screen& f) {
      f.type("?POL:ReportTitle", "Open orders in detail");
      detail = pdfAhead("detail.pdf");
      f.press("?SaveAndPrint");
      f.press("?Cancel");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  choose("BrowsePOListLimits");
  {
    SCOPED_TRACE("detailed");
    const std::string text = twk_test::pdfText(detail);
    for (const std::string& p : misplaced(detail)) ADD_FAILURE() << m.name << ": " << p;
    const rt::Decimal tax = m.canada ? rt::Decimal(h.DiscountAmount) + rt::Decimal(h.OtherCharges) : rt::Decimal(h.TaxAmount);
    for (const std::string& want : {std::string("Survey stakes"), std::string("Chalk line"), std::string("6100A"),
                                    std::string("Sales Tax:"), money(tax), std::string("Open Amount:"), money(h.POAmount)})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("Default Job"), std::string::npos) << "the PO has no job\n" << text;
  }
  const std::vector<twk_test::PdfWord> words = twk_test::pdfWords(pdf);
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_GT(words.size(), 40u);
  for (const std::string& p : misplaced(pdf)) ADD_FAILURE() << m.name << ": " << p;
  for (const char* want : {"Ref #", "PO #", "Issue Date", "Vendor", "PO Amount", "Open Amount", "FR-1001", "Coastal Office Supply",
                           "Report Title: Open orders summary"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // nothing of the PO is billed yet: all of it is open, its GST and PST or its sales tax with it
  const std::string amount = money(h.POAmount);
  size_t shown = 0;
  for (size_t at = text.find(amount); at != std::string::npos; at = text.find(amount, at + 1)) ++shown;
  EXPECT_EQ(shown, 4u) << "the PO amount and the open amount, on the row and in the totals\n" << text;
  const std::string ex0 = fileText(exported);
  EXPECT_NE(ex0.find(rt::Decimal(h.POAmount).toString() + "\t" + rt::Decimal(h.POAmount).toString()), std::string::npos) << ex0;
  EXPECT_EQ(hasWord(words, "Job"), m.jobCost) << "the summary's Job heading\n" << text;
  EXPECT_EQ(text.find("Excludes Inactive Jobs") != std::string::npos, m.jobCost) << text;
  EXPECT_EQ(text.find("Excludes Closed Jobs") != std::string::npos, m.jobCost) << text;
  const std::string ex = fileText(exported);
  EXPECT_NE(ex.find(m.jobCost ? "Ref #\tPO #\tIssue Date\tVendor\tJob\tPO Amount" : "Ref #\tPO #\tIssue Date\tVendor\t\tPO Amount"),
            std::string::npos)
      << ex;
}

INSTANTIATE_TEST_SUITE_P(Modes, ListingModes, ::testing::ValuesIn(kModes),
                         [](const auto& i) { return std::string(i.param.canada ? "Canada" : "NoJobCost"); });

// A listing format saved with job choices while the company kept job cost, printed after job cost is
// turned off in Company Settings: the form no longer shows those choices, so none of them applies.
// Every PO is listed, whatever job, non-job, cost-code, equipment, sequence or job-exclusion choice
// the format holds, and the footer and the export's parameters name none of them.
class ListingWithoutJobCost : public POCompanyModes {
 protected:
  void job(const char* id, bool closed) {
    db::Buffer<JCHeaderRecord> j("JCHeader");
    j.JobID = id;
    j.JobName = std::string("Job ") + id;
    j.Active = 1;
    ASSERT_EQ(setup::saveJob(j, true), "");
    if (!closed) return;
    j.Closed = 1;
    j.Active = 0;
    ASSERT_EQ(setup::saveJob(j, false), "");
  }
  // A PO of vendor 7 with one ledger line, of the default job given (none when blank).
  uint32_t order(const char* number, const char* defaultJob) {
    POMasterRecord h;
    h.PONumber = number;
    h.VendorID = 7;
    h.IssueDate = rt::today();
    h.DefaultJob = defaultJob;
    PODetailRecord l;
    l.DetailType = "G/L Account";
    l.Account = "6100";
    l.Description = std::string("Form ties for ") + number;
    l.QtyOrdered = quantityOf("4");
    l.UnitPrice = 25.0;
    l.TotalAmount = l.PreTaxAmount = quantityOf("100");
    std::vector<PODetailRecord> lines{l};
    po::applyTotals(h, po::totalsOf(h, lines, false, 0), false);
    EXPECT_TRUE(po::savePO(h, lines, true, 0).ok) << answers.text();
    return h.POID;
  }
  static std::set<std::string> listed(const POLimitsRecord& f, const pp::ListingLists& lists) {
    std::set<std::string> out;
    for (const auto& p : pp::selectListing(f, lists).pos) out.insert(p.poNumber);
    return out;
  }
};

TEST_F(ListingWithoutJobCost, AFormatsJobChoicesPlayNoPartOnceJobCostIsTurnedOff) {
  companySettings([](host::CompanyWindow& w) { tick(w, "NoJobCost", true); });   // "Job cost is installed"
  ASSERT_EQ(GENERIC, 0);
  ASSERT_TRUE(saveVendor(7, [](APVendorRecord& v) { v.VendorName = "Coastal Office Supply"; }));
  job("1001", false);
  job("1002", true);
  order("FR-1", "1001");
  order("FR-2", "");
  order("FR-3", "1002");
  const std::set<std::string> every{"FR-1", "FR-2", "FR-3"};

  // Jobs Only, jobs 1001 to 1001, by job then vendor with a new page for each job, closed and
  // inactive jobs left out: saved as the form saves it
  POLimitsRecord f;
  pp::primeListingFormat(f);
  f.ReportTitle = "Harbour orders";
  f.SelectedRef = 1;
  f.SelectedJobs = 1;
  f.JobFrom = f.JobTo = "1001";
  f.Sequence = "J";
  f.RefTo = 1;
  f.SelectedCat = 2;
  std::string error;
  ASSERT_TRUE(pp::saveListingFormat(f, nullptr, error)) << error;
  ASSERT_EQ(listed(f, {}), std::set<std::string>{"FR-1"}) << "with job cost the format chooses by job";

  companySettings([](host::CompanyWindow& w) { tick(w, "NoJobCost", false); });
  ASSERT_EQ(GENERIC, 1) << "Company Settings turns job cost off";

  // every job choice the form hides, one at a time and together: each lists every PO
  struct Case {
    const char* name;
    std::function<void(POLimitsRecord&, pp::ListingLists&)> set;
  };
  const Case cases[] = {
      {"jobs only", [](POLimitsRecord& g, pp::ListingLists&) { g.SelectedRef = 1; }},
      {"non-jobs only", [](POLimitsRecord& g, pp::ListingLists&) { g.SelectedRef = 2; }},
      {"a job range",
       [](POLimitsRecord& g, pp::ListingLists&) {
         g.SelectedJobs = 1;
         g.JobFrom = g.JobTo = "1001";
       }},
      {"a job list, lines within limits",
       [](POLimitsRecord& g, pp::ListingLists& l) {
         g.SortDetail = "L";
         g.SelectedJobs = 2;
         l.jobs = {"1002"};
       }},
      {"a cost-code range",
       [](POLimitsRecord& g, pp::ListingLists&) {
         g.SelectedCostCodes = 1;
         g.CostCodeFrom = g.CostCodeTo = "010100";
       }},
      {"a cost-code list",
       [](POLimitsRecord& g, pp::ListingLists& l) {
         g.SelectedCostCodes = 2;
         l.costCodes = {"010100"};
       }},
      {"an equipment range",
       [](POLimitsRecord& g, pp::ListingLists&) {
         g.SelectedEquipment = 1;
         g.EQFrom = g.EQTo = "EX-1";
       }},
      {"closed and inactive jobs left out", [](POLimitsRecord& g, pp::ListingLists&) { g.CatFrom = g.CatTo = ""; }},
      {"the saved format", [&](POLimitsRecord& g, pp::ListingLists&) { g = f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    POLimitsRecord g;
    pp::primeListingFormat(g);
    pp::ListingLists lists;
    c.set(g, lists);
    EXPECT_EQ(listed(g, lists), every);
    for (const std::string& line : pp::listingLimitLines(g, lists))
      for (const char* word : {"Job", "Cost Code", "Equipment"}) EXPECT_EQ(line.find(word), std::string::npos) << line;
  }
  POLimitsRecord jobSequence;
  pp::primeListingFormat(jobSequence);
  jobSequence.Sequence = "j";
  const pp::Listing byNumber = pp::selectListing(jobSequence, {});
  ASSERT_EQ(byNumber.pos.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(byNumber.pos[i].poNumber, "FR-" + std::to_string(i + 1)) << "in PO number order";
    const pp::ListedPO& po = byNumber.pos[i];
    EXPECT_EQ(po.jobString1 + po.jobString2 + po.jobString3, "") << po.poNumber << ": no job printed";
  }

  // the saved format printed from its list: every PO on the page and in the export, no job choice
  // in the footer or the export's parameters
  std::string pdf;
  const std::string exported = (out_ / "listing.txt").string();
  drv_.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", cycle_test::rowTitled(s, "Harbour orders"));
    pdf = pdfAhead("listing.pdf");
    s.press("?Print");
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Export This Report"));
    drv_.answerFile(exported);
    s.press("?Print");
    s.press("?Close");
  });
  choose("BrowsePOListLimits");
  const std::string text = twk_test::pdfText(pdf), ex = fileText(exported);
  for (const std::string& number : every) {
    EXPECT_NE(text.find(number), std::string::npos) << number << "\n" << text;
    EXPECT_NE(ex.find(number), std::string::npos) << number << "\n" << ex;
  }
  for (const std::string& p : misplaced(pdf)) ADD_FAILURE() << p;
  EXPECT_NE(text.find("Report Title: Harbour orders"), std::string::npos) << text;
  for (const char* word : {"Jobs Only", "Jobs: 1001", "Excludes", "(1001)", "Default Job"}) {
    EXPECT_EQ(text.find(word), std::string::npos) << word << "\n" << text;
    EXPECT_EQ(ex.find(word), std::string::npos) << word << "\n" << ex;
  }
}

// The logo chosen in Company Settings with its layout and size: the PO prints it, and the company's
// name and address, where and as large as they say.
TEST_F(POCompanyModes, TheLogoPrintsByTheLayoutAndSizeSetInCompanySettings) {
  const uint32_t poid = companyWithAnOrder(kModes[1]);
  const fs::path folder = fs::path(attachmentFolder(readCompanySettings()));
  fs::create_directories(folder);
  const fs::path logo = folder / "logo.png";
  QImage picture(200, 80, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(QString::fromStdString(logo.string())));
  struct Printed {
    const report::Record* image = nullptr;
    const report::Record* name = nullptr;
  };
  std::vector<report::Page> pages;
  auto print = [&](const char* code, int size) {
    companySettings([&](host::CompanyWindow& w) {
      type(w, "logoFile", logo.string());
      auto* layout = w.findChild<QComboBox*>("logoLayout");
      ASSERT_NE(layout, nullptr);
      layout->setCurrentIndex(layout->findData(QString(code)));
      w.findChild<QSpinBox*>("logoSize")->setValue(size);
    });
    pages.clear();
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      for (const auto& file : files) pages.push_back(report::readPage(file));
    });
    pdfAhead(std::string("logo-") + (*code ? code : "standard") + ".pdf");
    PrintSavedPO(poid);
    report::setPageObserver(nullptr);
    Printed p;
    if (pages.empty()) return p;
    for (const auto& r : pages[0].records) {
      if (r.kind == report::RecordKind::Image) p.image = &r;
      // the header's company name (the footer repeats it lower on the page)
      if (r.kind == report::RecordKind::Text && r.text == "Fraser Reach Contracting" && (!p.name || r.y < p.name->y)) p.name = &r;
    }
    return p;
  };
  const Printed standard = print("", 100);
  ASSERT_TRUE(standard.image && standard.name) << "the logo over the company's name and address";
  const report::Record image = *standard.image, name = *standard.name;
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"Images\" WHERE \"LayoutCode\" = '' AND \"SizePercent\" = 100"), 1);

  const Printed left = print("C", 150);
  ASSERT_TRUE(left.image && left.name);
  // at 150 percent, as large as the room beside the company's name lets it, in its proportions
  EXPECT_GT(left.image->w, image.w) << "larger than at 100 percent";
  EXPECT_LE(left.image->w, image.w * 3 / 2 + 2);
  EXPECT_NEAR(double(left.image->w) / left.image->h, double(image.w) / image.h, 0.02);
  EXPECT_LE(left.image->x, image.x) << "moved to the left as far as the page lets it";
  EXPECT_GT(left.name->x, left.image->x + left.image->w) << "the name beside the logo";
  EXPECT_NE(left.name->x, name.x);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"Images\" WHERE \"LayoutCode\" = 'C' AND \"SizePercent\" = 150"), 1);

  const struct {
    const char* code;
    bool logo, name;
  } others[] = {{"L", true, false}, {"B", false, false}, {"N", false, true}};
  for (const auto& c : others) {
    SCOPED_TRACE(c.code);
    const Printed p = print(c.code, 100);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(p.image != nullptr, c.logo);
    EXPECT_EQ(p.name != nullptr && p.name->y < 2000, c.name) << "the header's name";
  }
  // a size past the range is refused in the window itself (the box holds 50 to 250)
  companySettings([&](host::CompanyWindow& w) {
    auto* size = w.findChild<QSpinBox*>("logoSize");
    size->setValue(400);
    EXPECT_EQ(size->value(), 250);
  });
}

// A wide, a tall and a small logo at every layout code and at the sizes the window offers, from the
// least to the most: every page of the PO passes the page check (no text under the logo or over
// another, none cut or past the paper); the logo keeps its proportions, a tall one takes the height
// its size asks for, and the header makes room below it.
TEST_F(POCompanyModes, EveryLogoLayoutAndSizeLeavesEveryTextOfThePageWhole) {
  const uint32_t poid = companyWithAnOrder(kModes[1]);
  const fs::path folder = fs::path(attachmentFolder(readCompanySettings()));
  fs::create_directories(folder);
  const struct {
    const char* name;
    int w, h;   // pixels, at 96 to the inch
  } logos[] = {{"wide", 1200, 100}, {"tall", 80, 400}, {"small", 40, 20}};
  int least = 0, most = 0;
  companySettings([&](host::CompanyWindow& w) {
    auto* size = w.findChild<QSpinBox*>("logoSize");
    least = size->minimum();
    most = size->maximum();
  });
  ASSERT_EQ(least, 50);
  ASSERT_EQ(most, 250);
  report::setPreviewHook([](report::PreviewControl& p) { p.press("Close"); });
  for (const auto& logo : logos) {
    const fs::path file = folder / (std::string(logo.name) + ".png");
    QImage picture(logo.w, logo.h, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    for (const char* code : {"", "C", "L", "B", "N"})
      for (int size = least; size <= most; size += 50) {
        SCOPED_TRACE(std::string(logo.name) + " logo, layout '" + code + "', " + std::to_string(size) + " percent");
        companySettings([&](host::CompanyWindow& w) {
          type(w, "logoFile", file.string());
          auto* layout = w.findChild<QComboBox*>("logoLayout");
          layout->setCurrentIndex(layout->findData(QString(code)));
          w.findChild<QSpinBox*>("logoSize")->setValue(size);
        });
        std::vector<report::Page> pages;
        report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
          for (const auto& f : files) pages.push_back(report::readPage(f));
        });
        drv_.onOpen("Generating Report", [](ui::Screen&) {});
        PrintSavedPO(poid);
        report::setPageObserver(nullptr);
        ASSERT_FALSE(pages.empty());
        for (const auto& page : pages)
          for (const auto& p : report::pageProblems(page)) ADD_FAILURE() << "page " << page.number << ": " << p.what;
        const report::Record* image = nullptr;
        const report::Record* vendor = nullptr;
        for (const auto& r : pages[0].records) {
          if (r.kind == report::RecordKind::Image) image = &r;
          if (r.kind == report::RecordKind::Text && r.text == "VENDOR") vendor = &r;
        }
        const bool shown = std::string(code) != "B" && std::string(code) != "N";
        ASSERT_EQ(image != nullptr, shown);
        ASSERT_NE(vendor, nullptr);
        if (!image) continue;
        EXPECT_NEAR(double(image->w) / image->h, double(logo.w) / logo.h, double(logo.w) / logo.h * 0.02) << "its proportions";
        EXPECT_GT(vendor->y, image->y + image->h) << "the vendor's box below the logo";
        // step by step: at most 850 high, then the size; the width only as the room lets it
        const double high = std::min(logo.h * 1000.0 / 96, 850.0) * size / 100;
        EXPECT_LE(image->h, high + 2);
        if (std::string(logo.name) != "wide") {
          EXPECT_NEAR(image->h, high, 2) << "as high as its size asks";
        }
      }
  }
  report::setPreviewHook({});
}

// The signature set in Company, Users and a contact's e-mail address added on the vendor form: the
// PO is mailed to the vendor and the tagged contact, its text followed by the signature after two
// line breaks.
TEST_F(POCompanyModes, TheMailedPOGoesToTheContactAddedOnTheVendorFormAndCarriesTheSignature) {
  const uint32_t poid = companyWithAnOrder(kModes[1]);
  std::string said = "the window never opened";
  QTimer::singleShot(0, main_.get(), [&] {
    auto* w = main_->findChild<host::UsersWindow*>();
    if (!w) return;
    w->findChild<QPlainTextEdit*>("emailSignature")->setPlainText("Ann Admin");
    w->saveCurrent();
    said = w->findChild<QLabel*>("message")->text().toStdString();
    w->reject();
  });
  choose("HostUsers");
  ASSERT_EQ(said, "The user ADM is saved.");
  drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    drv_.onOpen("Changing a Vendor", [&](ui::Screen& f) {
      f.type("?APV:Email", "orders@coastal.example.com");
      drv_.onOpen("Adding a Contact", [](ui::Screen& n) {
        n.type("?CON:FirstName", "Ana").type("?CON:LastName", "Ruiz").type("?CON:Email", "ana@coastal.example.com");
        for (const auto& p : n.problems()) ADD_FAILURE() << p;
        n.press("?OK");
      });
      f.press("?Insert");
      for (const auto& p : f.problems()) ADD_FAILURE() << p;
      f.check("?EntryWizard", false);   // OK saves at once rather than moving to the next tab
      f.press("?OK");
    });
    s.press("?Change:2");
    s.press("?Close");
  });
  choose("BrowseAPVendor");
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"Contact\" WHERE \"Email\" = 'ana@coastal.example.com'"), 1);
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APVendor\" WHERE \"Email\" = 'orders@coastal.example.com'"), 1);

  twk_test::SmtpResponder smtp;
  const fs::path conf = folder_ / "xdg";
  fs::create_directories(conf / "twkap");
  std::string oldXdg;
  const bool hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
  if (hadXdg) oldXdg = std::getenv("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", conf.c_str(), 1);
  std::ofstream(conf / "twkap" / "mail.conf") << "server=127.0.0.1\nport=" << smtp.port() << "\ntls=none\nfrom=ap@example.com\n";
  smtp.Serve(2);
  std::vector<std::vector<std::string>> listed;
  drv_.onOpen("Generating Report", [](ui::Screen&) {});
  drv_.answer(std::string("Email PO (pdf)"));
  drv_.onOpen("Please Wait...", [](ui::Screen&) {});
  drv_.onOpen("Select Email Recipient(s)", [&](ui::Screen& s) {
    listed = s.rows("?List");
    if (listed.size() == 2) s.select("?List", 2).key("?List", ui::SpaceKey);
    s.press("?Proceed");
  });
  PrintSavedPO(poid);
  const auto messages = smtp.Messages();
  if (hadXdg) ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(listed.size(), 2u) << "the vendor's address and the contact's";
  std::string rows;
  for (const auto& r : listed)
    for (const auto& c : r) rows += c + "|";
  EXPECT_NE(rows.find("ana@coastal.example.com"), std::string::npos) << rows;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find("ana@coastal.example.com"), std::string::npos);
  // the text part, in base64 after its header
  const std::string part = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  for (const std::string& m : messages) {
    const size_t at = m.find(part);
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + part.size();
    const std::string body = twk_test::base64Decode(m.substr(from, m.find("--", from) - from));
    EXPECT_EQ(body, "Please see attached Purchase Order.\r\n\r\nAnn Admin") << body;
  }
}

}  // namespace
