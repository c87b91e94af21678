// Every printed page of the module, as a reader sees it: the reports of every saved format, the
// registers and lists, purchase orders, 1099 forms and checks, printed over the demo company with the
// widest values its fields hold added through the program's own routines (a vendor whose name,
// address, carriers and notes fill their fields, invoices of 999,999,999.99, of -999,999,999.99 and
// of nothing, an invoice of many lines, an order at the widest its pictures show). Each page's
// placed texts are read from its page file: no text over another, none cut at its box or running
// over a rule, none past the paper, no field filled with '#'. A picture of each report's first page
// is saved in the build folder's page-pictures/ for a reviewer to look through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "company.h"
#include "company_builder.h"
#include "demo_fixture.h"
#include "report/output.h"
#include "report/page_check.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/report.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/lien_waivers/windows/release_forms.h"
#include <tuple>
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/form1099/windows/form1099_windows.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/frame/module.h"
#include "twkap/frame/windows/report_font_sizes.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/posting/windows/posting_register.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/vendor_lists/vendor_list_rules.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/shared/company_settings.h"
#include <QImage>
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace fs = std::filesystem;

using twkap::APLimitsRecord;
using twkap::GLLimitsRecord;
using twkap::POLimitsRecord;
using twkap::POMasterRecord;
using twkap::APVendorRecord;
using twkap::APDetBRecord;
using twkap::NotesRecord;

namespace {

const fs::path kPictures = TWK_PAGE_PICTURES;

std::string fileName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return s;
}

// The pages every report printed while it was watched, checked as each report ends.
struct Watched {
  std::map<std::string, std::vector<std::string>> problems;  // by report
  std::vector<std::pair<std::string, size_t>> reports;        // as they ended, with their page counts
  std::map<std::string, std::vector<report::Page>> pages;   // by report
  std::string prefix;
  void seen(const std::string& title, const std::vector<std::string>& pages) {
    std::string name = prefix + (title.empty() ? std::string("untitled") : title);
    auto known = [&] { return std::any_of(reports.begin(), reports.end(), [&](const auto& r) { return r.first == name; }); };
    for (int n = 2; known(); ++n) name = prefix + title + " (" + std::to_string(n) + ")";
    reports.push_back({name, pages.size()});
    for (size_t i = 0; i < pages.size(); ++i) {
      const report::Page& page = this->pages[name].emplace_back(report::readPage(pages[i]));
      for (const auto& p : report::pageProblems(page))
        problems[name].push_back("page " + std::to_string(i + 1) + ": " + p.what);
    }
    if (!pages.empty()) report::writePng(pages.front(), (kPictures / (fileName(name) + ".png")).string(), 100);
    if (std::getenv("TWK_ALL_PAGE_PICTURES"))  // every page, for a closer look
      for (size_t i = 1; i < pages.size(); ++i)
        report::writePng(pages[i], (kPictures / (fileName(name) + "-p" + std::to_string(i + 1) + ".png")).string(), 100);
  }
};

// The texts of a report's pages that `match` picks, with the size they print at.
struct Printed {
  std::string text;
  int x = 0, y = 0, w = 0;
  double points = 0;
  int page = 0;
};
std::vector<Printed> textsOf(const std::vector<report::Page>& pages, const std::function<bool(const std::string&)>& match) {
  std::vector<Printed> out;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const auto& r : pages[p].records)
      if (r.kind == report::RecordKind::Text && match(r.text))
        out.push_back({r.text, r.x, r.y, r.w, pages[p].fonts[r.font].centiPoints / 100.0, int(p) + 1});
  return out;
}
auto has(const std::string& part) {
  return [part](const std::string& t) { return t.find(part) != std::string::npos; };
}
auto is(const std::string& whole) {
  return [whole](const std::string& t) { return rt::clip(t) == whole; };
}

class PageCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(offscreen);
    root_ = fs::current_path() / "page-check";
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::create_directories(kPictures);
    host::DemoSize size;
    // the demo's check runs, printed as the program prints them, are looked at too
    size.printChecks = [](twkap::checks::CheckRunState& run) {
      twkap::checks::chooseCheckFormat(run, run.CheckingAccount);
      return twkap::checks::PRINTAPCHECKS(run, twkap::checks::BuildMode::CheckRun, 0, twkap::checks::Output::PdfOnly, {})
          .completed;
    };
    demoChecks_.prefix = "The demo's check runs: ";
    report::setPageObserver([](const std::string& title, const std::vector<std::string>& pages) { demoChecks_.seen(title, pages); });
    company_ = demo_test::makeDemoCompany((root_ / "demo").string(), {"ADM", "page-check-pass", "Ann", "Admin"}, size)
                   .release();
    report::setPageObserver({});
    company_->setGlobals("ADM", root_.string());
    errors_ = new rt::ErrorClass;
    twkap::INIT(errors_, nullptr);
    for (const auto& p : twkap::exportedProcedures()) ui::registerProcedure(p.name, p.run);
    widestValues();
  }
  static void TearDownTestSuite() {
    twkap::KILL();
    delete errors_;
    delete company_;
  }

  static constexpr uint32_t kWide = 999999;
  // The widest values the company's fields hold, written by the routines that write them.
  static void widestValues() {
    using namespace twkap;
    UserID = "ADM";
    ui::Driver d;  // a question would be a fault of the set-up: it is answered and reported
    d.timeoutMs = 2000;
    twk_test::CompanyBuilder b;
    ASSERT_TRUE(b.saveVendor(kWide, [](APVendorRecord& v) {
      v.VendorName = "WASHINGTON-MCWILLIAMS MECHANICAL & WOODWORKING WM";  // 50 capitals
      v.Address = "Suite 4400, Mountainview Commerce Park, Building W";
      v.Address2 = "Attention: Accounts Receivable Department, Floor 4";
      v.City = "Westminster-McMillan Heights W";
      v.State = "WA";
      v.Zip = "98765-4321";
      v.Phone = "(360) 555-0199 x4477";
      v.Fax = "(360) 555-0198 x4478";
      v.Contact = "Wilhelmina Montgomery-Worthington, Mgr.";
      v.Email = "wilhelmina.montgomery-worthington@ashworth-mcwilliams.com";
      v.FederalID = "91-9999999";
      v.Print1099 = 1;
      v.LiabFile = 1;
      v.LiabCarrier = "WESTMINSTER MUTUAL INSURANCE W";
      v.LiabPolicy = "GL-WWWW-999999999999";
      v.LiabCoverage = *rt::Decimal::parse("999999999.99");
      v.LiabExpire = rt::today() + 365;
      v.WCompFile = 1;
      v.WCompCarrier = "WORKERS MUTUAL OF WASHINGTON W";
      v.WCompPolicy = "WC-WWWW-999999999999";
      v.WCompExpire = rt::today() + 365;
      v.AutoFile = 1;
      v.AutoCarrier = "WESTERN AUTOMOBILE UNDERWRITER";
      v.AutoPolicy = "AU-WWWW-999999999999";
      v.AutoExpire = rt::today() + 365;
    })) << b.answers.text();
    {
      db::Buffer<NotesRecord> note("Notes");
      note.clear();
      std::string text =
          "EFT Account Changed\r\nBank: Westminster Commerce Bank\r\nAccount: 000099999999 (was 000011111111)\r\n"
          "Account type: Checking\r\n";
      while (text.size() + 60 < 1000) text += "Confirmed by telephone with the vendor's controller before the change. ";
      ASSERT_TRUE(twkap::insertVendorChild<NotesRecord>(note, twkap::kNotesTab, [&](NotesRecord& n) {
        n.VendorID = kWide;
        n.Heading = "EFT Account Changed";
        n.Note = text;
        n.Date = rt::today();
      })) << "the vendor's note";
    }
    // an invoice of the largest amount, one of many lines, a credit of the largest, one of nothing
    {
      std::vector<APDetBRecord> lines{twk_test::CompanyBuilder::line(99'999'999'999LL)};
      lines[0].Description = "Mechanical work, west wing, levels M1 to M9, per W";
      twkap::invoices::TradeEntry e = b.entryOf(kWide, lines);
      e.inv.Description = "Mechanical and woodworking, west wing, Warehouse M";
      b.postNumbered(e, "", "WMW-MMMM-WWWW-0000000000000099");
    }
    {
      std::vector<APDetBRecord> lines;
      for (int i = 0; i < 24; ++i) {
        lines.push_back(twk_test::CompanyBuilder::line(123456 + i));
        lines.back().Description = "Woodwork package W" + std::to_string(i) + ", west wing, levels M1 to M9, WMW";
      }
      twkap::invoices::TradeEntry e = b.entryOf(kWide, lines);
      e.inv.Description = "Many lines";
      b.postNumbered(e, "", "WMW-MANY-LINES");
    }
    {
      twkap::invoices::TradeEntry e = b.entryOf(kWide, {twk_test::CompanyBuilder::line(-99'999'999'999LL)});
      e.inv.Description = "Credit for the whole of the west wing, Warehouse M";
      b.postNumbered(e, "", "WMW-CREDIT-0000000000000000099");
    }
    {
      twkap::invoices::TradeEntry e = b.entryOf(kWide, {twk_test::CompanyBuilder::line(0)});
      e.inv.Description = "No charge";
      b.postNumbered(e, "", "WMW-ZERO");
    }
    // an order of the widest vendor at the widest its line's pictures show, shipped by a method
    // longer than ten characters, delivered early in a month
    for (const auto& p : demo_test::all<POMasterRecord>("POMaster")) {
      const auto stored = po::linesOf(p.POID);
      if (stored.empty() || stored[0].DetailType.str() != "Job") continue;
      twkap::PODetailRecord l = stored[0];
      l.POID = 0;
      l.DetailID = 0;
      l.Description = "Mechanical package, west wing, levels M1 to M9, WW";
      l.QtyOrdered = *rt::Decimal::parse("999999.9999");
      l.UnitPrice = 99.9999;
      l.PreTaxAmount = l.TotalAmount = *rt::Decimal::parse("99999899.99");
      POMasterRecord h;
      h.PONumber = "0001-WMW-99999";
      h.VendorID = kWide;
      h.IssueDate = rt::today();
      h.ShipVia = "Vendor truck";
      h.DeliveryDate = rt::date(1, 3, 2027);
      h.POAmount = h.PreTaxAmount = l.TotalAmount.value();
      std::vector<twkap::PODetailRecord> lines{l};
      const auto saved = po::savePO(h, lines, true, 0);
      EXPECT_TRUE(saved.ok) << "the widest order";
      shippedPO_ = h.POID;
      break;
    }
    // The company's logo for purchase orders, kept in the attachment folder beside the company's data
    // (the default, the company's setting blank; a company on a server names that folder). No
    // routine of the module writes the logo's image record (the suite's image set-up does): it is
    // written here as that set-up writes it.
    {
      twkap::SystemsRecord sys = twkap::readCompanySettings();
      const fs::path folder = twkap::attachmentFolder(sys);
      EXPECT_EQ(folder, fs::path(rt::clip(twkap::DataPath.str())) / "Attachments") << "the demo keeps its attachments beside its data";
      fs::create_directories(folder);
      const fs::path logo = folder / "po-logo.png";
      QImage picture(200, 80, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(QString::fromStdString(logo.string())));
      db::Buffer<twkap::ImagesRecord> img("Images");
      db::Access<twkap::ImagesRecord> a(img);
      ASSERT_EQ(a.PrimeRecord(), db::Level::Benign);
      img.Type = "POLogo";
      img.NumericID = 1;
      img.FileName = logo.string();
      img.LayoutCode = "L";
      img.SizePercent = 100;
      ASSERT_EQ(a.Insert(), db::Level::Benign);
    }
    for (const auto& f : d.failures()) ADD_FAILURE() << "setting up: " << f;
  }
  static inline uint32_t shippedPO_ = 0;

  void TearDown() override {
    std::string printed;
    for (const auto& [name, pages] : watched_.reports) printed += "\n  " + name + " (" + std::to_string(pages) + " pages)";
    std::cout << "printed:" << printed << "\n";
    for (const auto& [name, list] : watched_.problems) {
      std::string all;
      for (size_t i = 0; i < list.size() && i < 12; ++i) all += "\n  " + list[i];
      if (list.size() > 12) all += "\n  ... and " + std::to_string(list.size() - 12) + " more";
      ADD_FAILURE() << name << ":" << all;
    }
  }

  // Runs a report procedure with its previews closed at once; every report it ends is checked.
  void run(const std::function<void()>& procedure) {
    using namespace twkap;
    db::Database::setCurrent(&company_->database());
    company_->setGlobals("ADM", root_.string());
    GLO.PrintPreview = 1;
    GlobalRequest = GlobalResponse = 0;
    report::setPageObserver([this](const std::string& title, const std::vector<std::string>& pages) { watched_.seen(title, pages); });
    report::setPreviewHook([](report::PreviewControl& p) { p.press("Close"); });
    {
      ui::Driver d;
      d.timeoutMs = 4000;
      for (int i = 0; i < 8; ++i) d.onNext([](ui::Screen& s) {
          // progress windows run by themselves; a question window is cancelled
          const std::string t = s.title();
          if (t.rfind("Generating", 0) != 0 && t.rfind("Please Wait", 0) != 0 && t.rfind("Printing", 0) != 0 &&
              t.rfind("Creating", 0) != 0 && t.rfind("Progress", 0) != 0 && t.rfind("Calculating", 0) != 0)
            s.manager().close(ui::RequestCancelled);
        });
      for (int i = 0; i < 8; ++i) d.answer(1);
      procedure();
      for (const auto& m : d.shown())
        if (m.rfind("message|", 0) == 0) std::cout << "  said: " << m << "\n";
      for (const auto& w : d.opened()) std::cout << "  opened: " << w << "\n";
    }
    report::setPreviewHook({});
    report::setPageObserver({});
  }

  // Every saved format of a family in the APLimits file.
  static std::vector<APLimitsRecord> formats(const std::string& family) {
    std::vector<APLimitsRecord> out;
    for (const auto& f : demo_test::all<APLimitsRecord>("APLimits"))
      if (rt::clip(f.Report.str()) == family) out.push_back(f);
    return out;
  }
  void eachFormat(const std::string& family, const std::function<void()>& procedure, bool decimal = false) {
    const auto list = formats(family);
    ASSERT_FALSE(list.empty()) << "the demo has a saved format of " << family;
    for (const auto& f : list) {
      run([&] {
        twkap::APL = f;
        twkap::ReportFilter = std::to_string(f.LimitID);
        if (decimal) twkap::DecimalVariable = rt::Decimal((long long)f.LimitID);
        procedure();
      });
    }
  }

  static inline Watched demoChecks_;
  static inline fs::path root_;
  static inline host::Company* company_ = nullptr;
  static inline rt::ErrorClass* errors_ = nullptr;
  Watched watched_;
};

TEST_F(PageCheck, AgingReports) {
  // beside the demo's own formats: the totals, the co-payee report and a projection, saved as the
  // format form saves them
  for (const auto& [title, code, projection] : std::vector<std::tuple<const char*, const char*, bool>>{
           {"Aging totals", "To", false}, {"Co-payees", "Co", false}, {"Standard with projection", "St", true}}) {
    APLimitsRecord f;
    twkap::analysis::primeAgingFormat(f);
    f.ReportTitle = title;
    f.ReportFormat = code;
    f.VendorsWithNoInvoices = projection ? 1 : 0;
    std::string why;
    bool known = false;
    for (const auto& g : formats(twkap::analysis::kAgingFamily)) known = known || rt::clip(g.ReportTitle.str()) == title;
    if (!known) {
      ASSERT_TRUE(twkap::analysis::saveAgingFormat(f, nullptr, why)) << why;
    }
  }
  eachFormat(twkap::analysis::kAgingFamily, [] {
    twkap::ReportFilter = "";
    twkap::PRINTAPAGINGSERVER();
  });
  EXPECT_GE(watched_.reports.size(), 7u);
}

// The proof listings (current and earlier layout) of every batch waiting to be posted.
TEST_F(PageCheck, ProofListingsOfTheBatches) {
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(twkap::invoices::tagAllBatches(b.answers, twkap::invoices::batchesInOrder()));
  eachFormat(twkap::proof::kProofFamily, [] { twkap::PrintAPProof(); });
  eachFormat(twkap::proof::kProofFamily, [] { twkap::PrintAPProofOld(); });
  twkap::invoices::untagAllBatches(b.answers);
  EXPECT_GE(watched_.reports.size(), 2u);
  for (const auto& [name, pages] : watched_.reports) EXPECT_GT(pages, 0u) << name;
}

// The designed reports on their built-in forms: the vendor list, the posted invoice analysis and
// the purchase order listing.
TEST_F(PageCheck, DesignedReports) {
  for (const char* procedure : {"PrintVendorListFM", "PrintAPAgingFM", "PrintPOListFM"})
    run([&] { ui::callProcedure(procedure); });
  // a form whose first band is a group header (the vendor's name above its invoices) still heads its
  // page with the company
  const std::string company = rt::clip(twkap::readCompanySettings().CompanyName.str());
  EXPECT_FALSE(textsOf(watched_.pages["AP Posted Invoice Analysis"], is(company)).empty()) << company;
}

TEST_F(PageCheck, OpenAsOfListings) {
  eachFormat(twkap::analysis::kAsOfFamily, [] { twkap::PrintAPOpenAsOf(); });
}

TEST_F(PageCheck, VendorListsAndLabels) {
  eachFormat(twkap::vendor_lists::kFamily, [] { twkap::PRINTAPVENDORSERVER(); }, true);
  EXPECT_GE(watched_.reports.size(), 9u);
}

TEST_F(PageCheck, SubcontractStatusReports) {
  eachFormat(twkap::subcontract_status::kFamily, [] { twkap::PRINTAPSUBSTATSERVER(); });
}

TEST_F(PageCheck, ProofListingAndTaxReports) {
  eachFormat(twkap::proof::kProofFamily, [] { twkap::PrintAPProof(); });
  eachFormat(twkap::proof::kTaxFamily, [] { twkap::PrintAPTaxReport(); });
  eachFormat(twkap::proof::kGstFamily, [] { twkap::PrintGSTPST(); });
}

TEST_F(PageCheck, CheckRegister) {
  for (const auto& f : demo_test::all<GLLimitsRecord>("GLLimits"))
    run([&] {
      twkap::ReportFilter = std::to_string(f.LimitID);
      twkap::PrintAPCkRegister();
    });
  EXPECT_FALSE(watched_.reports.empty());
}

TEST_F(PageCheck, PurchaseOrderListings) {
  for (const auto& f : demo_test::all<POLimitsRecord>("POLimits"))
    run([&] {
      twkap::ReportFilter = std::to_string(f.LimitID);
      twkap::PrintPOListing();
    });
  EXPECT_FALSE(watched_.reports.empty());
}

TEST_F(PageCheck, RegistersAndLists) {
  run([] { twkap::PostingRegister(); });
  run([] { twkap::PrintVoidList(); });
  run([] {
    twkap::ReportFilter = "";
    twkap::CreateCashReq();
  });
  // the vendor's notes as the vendor form prints them: the longest note with its own lines
  std::vector<NotesRecord> notes;
  for (const auto& n : demo_test::all<NotesRecord>("Notes"))
    if (n.VendorID == kWide) notes.push_back(n);
  ASSERT_FALSE(notes.empty());
  run([&] { twkap::printNotes("Vendor Notes", "WASHINGTON-MCWILLIAMS MECHANICAL & WOODWORKING WM", notes); });
}

// The reports that print in the user's report size, at the smallest and the largest size Company,
// Users offers (the user's record saved as that window saves it): every page passes the check, its
// rows apart and its texts whole in their columns.
TEST_F(PageCheck, TheReportsInTheUsersFontSizePrintWholeAtEverySizeOffered) {
  host::UserEntry adm;
  for (const auto& e : company_->users())
    if (e.userId == "ADM") adm = e;
  ASSERT_EQ(adm.userId, "ADM");
  struct Restore {
    host::UserEntry entry;
    ~Restore() { company_->saveUser("ADM", entry); }
  } restore{adm};
  const int sizes[] = {twkap::kSmallestReportFontSize, twkap::kLargestReportFontSize};
  for (const int size : sizes) {
    host::UserEntry e = adm;
    e.reportFontSize = size;
    company_->saveUser("ADM", e);
    watched_.prefix = std::to_string(size) + " pt: ";
    eachFormat(twkap::analysis::kAgingFamily, [] {
      twkap::ReportFilter = "";
      twkap::PRINTAPAGINGSERVER();
    });
    eachFormat(twkap::vendor_lists::kFamily, [] { twkap::PRINTAPVENDORSERVER(); }, true);
    eachFormat(twkap::subcontract_status::kFamily, [] { twkap::PRINTAPSUBSTATSERVER(); });
    eachFormat(twkap::proof::kProofFamily, [] { twkap::PrintAPProof(); });
    eachFormat(twkap::proof::kTaxFamily, [] { twkap::PrintAPTaxReport(); });
    eachFormat(twkap::proof::kGstFamily, [] { twkap::PrintGSTPST(); });
    for (const auto& f : demo_test::all<GLLimitsRecord>("GLLimits"))
      run([&] {
        twkap::ReportFilter = std::to_string(f.LimitID);
        twkap::PrintAPCkRegister();
      });
    for (const auto& f : demo_test::all<POLimitsRecord>("POLimits"))
      run([&] {
        twkap::ReportFilter = std::to_string(f.LimitID);
        twkap::PrintPOListing();
      });
    run([] { twkap::PostingRegister(); });
    run([] { twkap::PrintVoidList(); });
    run([] {
      twkap::ReportFilter = "";
      twkap::CreateCashReq();
    });
    std::vector<NotesRecord> notes;
    for (const auto& n : demo_test::all<NotesRecord>("Notes"))
      if (n.VendorID == kWide) notes.push_back(n);
    run([&] { twkap::printNotes("Vendor Notes", "WASHINGTON-MCWILLIAMS MECHANICAL & WOODWORKING WM", notes); });
  }
  EXPECT_GE(watched_.reports.size(), 30u);
}

// The dummy order's number is a row of '#' by design: the form's alignment sample.
TEST_F(PageCheck, PurchaseOrderForms) {
  run([] { twkap::PurchaseOrderDummy(); });
  auto& dummy = watched_.problems["Dummy Purchase Order"];
  dummy.erase(std::remove_if(dummy.begin(), dummy.end(), [](const std::string& p) {
                return p.find("\"Purchase Order #:  ############\" is a field's fill of '#'") != std::string::npos;
              }), dummy.end());
  if (dummy.empty()) watched_.problems.erase("Dummy Purchase Order");
  ASSERT_NE(shippedPO_, 0u);
  run([] { twkap::PrintSavedPO(shippedPO_); });
  const auto& pages = watched_.pages["Purchase Order"];
  ASSERT_FALSE(pages.empty());
  EXPECT_FALSE(textsOf(pages, is("Vendor truck")).empty()) << "the shipping method whole";
  EXPECT_FALSE(textsOf(pages, is("01/03/27")).empty()) << "the delivery date with its leading zeros";
  bool logo = false;
  for (const auto& r : pages[0].records) logo = logo || (r.kind == report::RecordKind::Image && r.text.find("po-logo.png") != std::string::npos);
  EXPECT_TRUE(logo) << "the logo from the default attachment folder";
}

// A line's description on the detailed aging: in its column of 2.3 inches (2.8 without a quantity),
// on as many lines as it needs, at the report's own size.
TEST_F(PageCheck, DetailAgingDescriptionsWrapInTheirColumn) {
  const auto formats = this->formats(twkap::analysis::kAgingFamily);
  for (const auto& f : formats)
    if (rt::clip(f.ReportFormat.str()) == "De")
      run([&] {
        twkap::APL = f;
        twkap::ReportFilter = "";
        twkap::PRINTAPAGINGSERVER();
      });
  const auto lines = textsOf(watched_.pages["Payables Detailed Aging Report"], has("Woodwork package W1"));
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) {
    EXPECT_TRUE(l.w == 2300 || l.w == 2800) << l.text << ": a column " << l.w << " wide";
    EXPECT_GE(l.points, 8.0) << l.text << " prints smaller than the report";
  }
  const auto ends = textsOf(watched_.pages["Payables Detailed Aging Report"],
                           [](const std::string& t) { return t.find("WMW") != std::string::npos && t.find("Woodwork") == std::string::npos; });
  EXPECT_FALSE(ends.empty()) << "the descriptions' ends, on lines of their own";
}

// The vendor detail list keeps a note whole, line by line; each coverage's carrier and policy have
// their own room.
TEST_F(PageCheck, VendorDetailNotesKeepTheirLines) {
  for (const auto& f : formats(twkap::vendor_lists::kFamily))
    if (rt::clip(f.ReportFormat.str()) == "De")
      run([&] {
        twkap::APL = f;
        twkap::DecimalVariable = rt::Decimal((long long)f.LimitID);
        twkap::PRINTAPVENDORSERVER();
      });
  const auto& pages = watched_.pages["Vendor Detail Listing"];
  EXPECT_FALSE(textsOf(pages, is("Account: 000099999999 (was 000011111111)")).empty());
  EXPECT_FALSE(textsOf(pages, is("Account type: Checking")).empty());
  EXPECT_FALSE(textsOf(pages, is("WESTMINSTER MUTUAL INSURANCE W")).empty());
  EXPECT_FALSE(textsOf(pages, is("GL-WWWW-999999999999")).empty());
}

// The GST / PST report prints its zero totals and nets.
TEST_F(PageCheck, GstPstZerosPrint) {
  eachFormat(twkap::proof::kGstFamily, [] { twkap::PrintGSTPST(); });
  EXPECT_FALSE(textsOf(watched_.pages["GST / PST Liability Report"], is("0.00")).empty());
}

// The summary's cost codes: one line each (code, subcontractor, phone) and the figures, never the
// detail's address block.
TEST_F(PageCheck, SubcontractSummaryPrintsItsOwnCostCodeLine) {
  for (const auto& f : formats(twkap::subcontract_status::kFamily))
    if (rt::clip(f.ReportFormat.str()) == "S")
      run([&] {
        twkap::APL = f;
        twkap::ReportFilter = std::to_string(f.LimitID);
        twkap::PRINTAPSUBSTATSERVER();
      });
  const auto& pages = watched_.pages["Subcontractor Status Summary"];
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(textsOf(pages, has("Fed ID")).empty());
  EXPECT_TRUE(textsOf(pages, has("W/C Expires")).empty());
  EXPECT_EQ(textsOf(pages, has("Original Contract:")).size(), textsOf(pages, has("Pending COs:")).size())
      << "one contract line for each block of figures";
}

TEST_F(PageCheck, ChecksOfTheDemosRuns) {
  ASSERT_FALSE(demoChecks_.reports.empty()) << "the demo printed its check runs";
  watched_ = demoChecks_;
}

// The statutory releases of the demo's lien waivers, each type on layouts A and B.
TEST_F(PageCheck, LienReleases) {
  twkap::lien::ReleaseRequest request;
  for (const auto& w : demo_test::all<twkap::APLienRecord>("APLien")) request.ids.push_back(w.RecordID);
  if (request.ids.empty()) GTEST_SKIP() << "the demo keeps no lien waivers";
  for (int run = 0; run <= 1 && watched_.reports.empty(); ++run) {
    request.runFilter = run;
    for (const auto type : twkap::lien::kReleaseOrder)
      for (const auto layout : {twkap::lien::Layout::A, twkap::lien::Layout::B})
        this->run([&] { twkap::lien::printRelease(type, layout, request); });
  }
  EXPECT_FALSE(watched_.reports.empty());
}

// The demo's next check run on every stock (printed to its files, never recorded or posted), and the
// alignment sample on the account's own.
TEST_F(PageCheck, ChecksOnEveryStock) {
  const std::string account = rt::clip(twkap::SYS.DefaultCheckingAccount.str());
  for (const char* format : {"9020", "9021", "9022", "9022W", "9024", "9025", "9039", "9039(b)", "9209", "Custom"})
    run([&] {
      watched_.prefix = std::string(format) + ": ";
      twkap::checks::CheckRunState check;
      const twkap::checks::Grouping g = twkap::checks::groupPaymentsIntoChecks({});
      for (const auto& p : g.available)
        if (!p.eft) check.PayQueue.push_back(p);
      ASSERT_FALSE(check.PayQueue.empty()) << "the demo has invoices selected for its next check run";
      check.CheckingAccount = account;
      check.CheckDate = rt::today();
      check.FirstCheck = 90001;
      check.CheckOrder = "N";
      check.PrintPass = "All";
      check.CheckFormat = format;
      const auto r = twkap::checks::PRINTAPCHECKS(check, twkap::checks::BuildMode::CheckRun, 0, twkap::checks::Output::PdfOnly, {});
      EXPECT_TRUE(r.completed) << format << ": " << r.problem;
      twkap::checks::deleteRunFiles(check);
    });
  run([&] {
    watched_.prefix = "Alignment: ";
    twkap::checks::CheckRunState check;
    check.CheckingAccount = account;
    check.CheckDate = rt::today();
    EXPECT_TRUE(twkap::checks::PRINTALIGNMENTAPCHECK(check, twkap::checks::Output::PdfOnly, {}).completed);
  });
  EXPECT_GE(watched_.reports.size(), 11u);
}

// The 1099 forms of the tagged vendors and the alignment samples, on pre-printed forms and on blank
// paper, from the options window as the user prints them.
TEST_F(PageCheck, Form1099s) {
  for (int paper : {1, 2}) {
    run([&] {
      ui::Driver d;
      d.timeoutMs = 8000;
      d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
        s.choose("?APL:Overpayments", paper);
        for (const char* form : {"NEC", "MISC", "INT"}) {
          for (int i = 0; i < 3; ++i) d.onNext([](ui::Screen&) {});
          s.press(std::string("?Align") + form);
        }
        for (const char* box : {"?APL:PayStatusOpen", "?APL:PayStatusReady", "?APL:PayStatusAsOf", "?APL:PayStatusPaid"})
          s.check(box, true);
        s.press("?TagAll");
        for (int i = 0; i < 8; ++i) d.onNext([](ui::Screen&) {});
        for (int i = 0; i < 4; ++i) d.answer(1);
        s.press("?Print");
        s.press("?Close");
      });
      twkap::Print1099Setup();
      for (const auto& f : d.failures()) std::cout << "1099 driver: " << f << "\n";
    });
  }
  EXPECT_GE(watched_.reports.size(), 6u);
  // the 1099-INT: box 7 prints, amounts of nothing are blank, the state and its number apart
  const auto& sample = watched_.pages["Print1099IntLaser"];
  EXPECT_FALSE(textsOf(sample, is("Foreign Country")).empty()) << "box 7";
  for (const char* name : {"Print1099IntLaser", "Print1099IntLaser (2)"}) {
    EXPECT_TRUE(textsOf(watched_.pages[name], is("0.00")).empty()) << name;
    for (const auto& t : textsOf(watched_.pages[name], has("/")))
      EXPECT_FALSE(t.text.size() > 2 && std::isupper(static_cast<unsigned char>(t.text[0])) && t.text[2] == '/')
          << name << ": \"" << t.text << "\" puts the state and its number in one box";
  }
  // the alignment samples fill every amount box: on the INT's sample 99,999.99 in boxes 1 to 6, 8
  // and 9 of each of its two forms
  EXPECT_GE(textsOf(sample, is("99,999.99")).size(), 16u);
  EXPECT_GE(textsOf(watched_.pages["Print1099MiscLaser"], is("99,999.99")).size(), 10u);
}

}  // namespace
