// The proof listing and the tax reports as the user runs them: from the invoice batch list and the
// saved-format lists, through the report frame to PDF and export, and the saved-format forms.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "../fixture.h"
#include "db/store.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/shared/tax_mode.h"
#include "suite/textcase.h"
#include "command.h"
#include "rt/settings.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace proof_test {
namespace {

// An amount as the reports print it: grouped thousands, two places, a leading minus.
std::string amountText(long long cents) {
  const bool minus = cents < 0;
  const unsigned long long a = static_cast<unsigned long long>(minus ? -cents : cents);
  std::string whole = std::to_string(a / 100);
  for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
  const unsigned long long c = a % 100;
  return (minus ? "-" : "") + whole + "." + (c < 10 ? "0" : "") + std::to_string(c);
}

std::string clip(const std::string& s) { return rt::clip(s); }

// A text a report placed on its page, where it stands.
struct Placed {
  std::string text;
  int x = 0, y = 0, page = 0, w = 0;
};

class ProofWindows : public ProofCompany {
 protected:
  // A receivables invoice of customer 9, dated today, taxed under the reporting tax code GSTON of
  // Ontario (written once).
  static void receivablesInvoice(const char* number, long long gst, long long pst, long long total) {
    if (twk_test::Records::all<ARTCodeRecord>("ARTCode").empty()) {
      ARTCodeRecord code;
      code.RecordID = 1;
      code.TaxCode = "GSTON";
      code.Province = "ON";
      code.Reporting = 1;
      twk_test::Records::put("ARTCode", code);
    }
    ARInvRecord a;
    a.RecordID = uint32_t(twk_test::Records::all<ARInvRecord>("ARInv").size() + 1);
    a.CustomerID = 9;
    a.InvoiceNo = number;
    a.InvoiceDate = kToday;
    a.GSTAmount = centsAmount(gst);
    a.PSTAmount = centsAmount(pst);
    a.Total = centsAmount(total);
    a.TaxCode = "GSTON";
    twk_test::Records::put("ARInv", a);
  }

  void SetUp() override {
    ASSERT_TRUE(offscreen);
    ProofCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 2;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
    // the letter case a test chose for the titles (the suite's setting of the process) goes with it
    for (const char* key : {"ReportTitle", "APL:ReportTitle"}) rt::settings().Update("TextCase", key, "");
    report::setPageObserver([this](const std::string&, const std::vector<std::string>& files) {
      placed_.clear();
      for (size_t p = 0; p < files.size(); ++p)
        for (const auto& r : report::readPage(files[p]).records)
          if (r.kind == report::RecordKind::Text) placed_.push_back({rt::clip(rt::left(r.text)), r.x, r.y, int(p) + 1, r.w});
    });
  }
  void TearDown() override {
    report::setPageObserver({});
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    ProofCompany::TearDown();
  }
  void expectPdf(const std::string& pdf) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
  }
  void expectExport(const std::string& path) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(path);
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void expectAll(const std::string& text, std::initializer_list<const char*> want) {
    for (const char* w : want) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  }
  uint32_t saved(APLimitsRecord f, const char* title) {
    f.ReportTitle = title;
    std::string error;
    EXPECT_TRUE(pr::saveFormat(f, nullptr, error)) << error;
    return f.LimitID;
  }
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // The texts placed on the line of `at` to its right, left to right.
  std::vector<std::string> rightOf(const Placed& at) const {
    std::vector<Placed> row;
    for (const auto& p : placed_)
      if (p.page == at.page && std::abs(p.y - at.y) < 40 && p.x > at.x) row.push_back(p);
    std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    std::vector<std::string> out;
    for (const auto& p : row) out.push_back(p.text);
    return out;
  }
  // The first placed text that starts with `prefix`.
  const Placed* startingWith(const std::string& prefix) const {
    for (const auto& p : placed_)
      if (p.text.rfind(prefix, 0) == 0) return &p;
    return nullptr;
  }
  // The figures on the line of `at`, each by the column heading it stands under: the heading printed
  // on the same page whose box holds the middle of the figure's box. Blank fields print nothing.
  std::map<std::string, std::string> underHeadings(const Placed& at, const std::vector<std::string>& heads) const {
    std::map<std::string, std::string> out;
    for (const auto& h : heads)
      for (const auto& head : every(h)) {
        if (head.page != at.page) continue;
        for (const auto& p : placed_) {
          const int middle = p.x + p.w / 2;
          if (p.page == at.page && std::abs(p.y - at.y) < 40 && !p.text.empty() && middle >= head.x && middle <= head.x + head.w)
            out[h] = p.text;
        }
        break;
      }
    return out;
  }
  // Every placed text `t`, in the order of the pages.
  std::vector<Placed> every(const std::string& t) const {
    std::vector<Placed> out;
    for (const auto& p : placed_)
      if (p.text == t) out.push_back(p);
    return out;
  }
  // The figure printed just right of caption `t`, for each time the caption is printed.
  std::vector<std::string> besideEach(const std::string& t) const {
    std::vector<std::string> out;
    for (const auto& c : every(t)) {
      const auto row = rightOf(c);
      out.push_back(row.empty() ? "" : row.front());
    }
    return out;
  }
  // The GST / PST report of the stored format, previewed and closed: its pages are in placed_.
  void previewGst(uint32_t id) {
    ReportFilter = std::to_string(id);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    report::setPreviewHook([](report::PreviewControl& c) { c.press("Close"); });
    twkap::PrintGSTPST();
    report::setPreviewHook(nullptr);
  }
  // The proof listing of the stored format for batch 1, previewed and closed: its pages are in placed_.
  void previewProof(uint32_t id) {
    twkap::tagId(TagQue, 1);
    ReportFilter = std::to_string(id);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    report::setPreviewHook([](report::PreviewControl& c) { c.press("Close"); });
    twkap::PrintAPProof();
    report::setPreviewHook(nullptr);
    TagQue.free();
  }
  ui::Driver drv;
  std::vector<Placed> placed_;   // the texts of the last report's pages
};

TEST_F(ProofWindows, ProofListingOfTheTaggedBatchFromTheBatchList) {
  trade(1, 1, "INV-77", {10000, 2500}, 500);
  trade(1, 2, "INV-77", {40000});    // another vendor's number: no warning
  trade(2, 1, "INV-77", {999});      // vendor 1's number again, in batch 2
  saved(format(true, true, false), "Before posting");
  const std::string pdf = (dir_ / "proof.pdf").string();
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 1);
    s.press("?DASTAG");
    s.press("?PROOFLIST");
    s.close();
  });
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    expectPdf(pdf);
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPBatch();
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Quarry Road Builders", "Payables Pre-Post Proof Report", "(1) Vendor 1", "(2) Vendor 2", "INV-77",
                   "Total Amount of this Invoice:", "Vendor Totals:", "Grand Totals this Report", "Hash Totals",
                   "Duplicate invoice number in Batch# 2 at Reference#", "Reference #", "in Batch (1) Batch 1",
                   "Report Title: Before posting", "All Vendors", "Trade and Subcontract Invoices", "Page:"});
  EXPECT_EQ(text.find("Pay status"), std::string::npos) << "the footer says what the format chooses, in its own words";
  // batch 2 was not tagged: its invoice is only named in the warning
  EXPECT_EQ(text.find("9.99\n"), std::string::npos);
  EXPECT_EQ(GLO.PrintPreview, 1);
}

TEST_F(ProofWindows, LegacyLayoutAndExportLinesFromTheFormatList) {
  trade(1, 1, "OLD-1", {12345}, 1000);
  {  // a line with a quantity and one without: the one without takes the quantity column for its description
    useBatch(1);
    APDetBRecord counted = line(5000), uncounted = line(7000);
    counted.Description = "Counted studs";
    uncounted.Description = "Uncounted labour";
    uncounted.Quantity = 0;
    twkap::invoices::TradeEntry e = entryOf(1, {counted, uncounted});
    e.inv.InvoiceNo = "OLD-2";
    store(e);
  }
  APLimitsRecord f = format(false, false, false);
  f.SeparateByJob = 1;   // "Use Legacy Report Format"
  saved(f, "Old layout");
  saved(format(false, false, false), "New layout");
  twkap::tagId(TagQue, 1);
  const std::string pdf = (dir_ / "old.pdf").string(), txt = (dir_ / "new.txt").string();
  std::vector<Placed> legacyPage;
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    expectPdf(pdf);
    s.select("?Browse:1", 2);   // titles in order: "New layout", "Old layout"
    s.press("?Print");
    legacyPage = placed_;
    expectExport(txt);
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPProofLimits();
  const std::string old = twk_test::pdfText(pdf);
  expectAll(old, {"Invoice #", "Detail Information", "Vendor #", "Trade", "Retainage:", "Ref:", "Batch (1) Batch 1"});
  for (const auto& [description, width] : {std::pair{"Counted studs", 1330}, {"Uncounted labour", 1880}}) {
    const Placed* at = nullptr;
    for (const auto& p : legacyPage)
      if (p.text.find(description) != std::string::npos) at = &p;
    ASSERT_NE(at, nullptr) << description << "\n" << old;
    EXPECT_EQ(at->w, width) << description;
  }
  const std::string lines = fileText(txt);
  expectAll(lines, {"Payables Pre-Post Proof Report", "Vendor Information\t\tInvoice Information", "\t\tInv. Number:\tOLD-1",
                    "\t\tAP Account:\t2000", "Total Amount of this Invoice:\t\t123.45",
                    "\t\t\tGross Due:\tDiscount:\tRetainage:\tBackcharge:\tTotal Paid:\tNet Due:", "Report Parameters:"});
}

// Each box of the proof listing's form, turned from what a new format starts with, is stored in its
// own flag: the format's other boxes keep what a new format starts with.
TEST_F(ProofWindows, EachFormatOptionStoresItsOwnFlag) {
  struct Case {
    const char *box, *title;
    uint8_t APLimitsRecord::*flag;
    int tab = 2;   // 1 "Selection", 2 "Report Format"
  };
  const Case cases[] = {
      {"?APL:NonJob", "Print Non Job Invoices", &APLimitsRecord::NonJob},
      {"?APL:Overpayments", "Check for Sub Overpayments", &APLimitsRecord::Overpayments},
      {"?APL:DuplicateNumber", "Check for Duplicate Invoice Numbers", &APLimitsRecord::DuplicateNumber},
      {"?APL:DuplicateAmount", "Check for Duplicate Invoice Amounts", &APLimitsRecord::DuplicateAmount},
      {"?APL:PayStatusUnposted", "Show Simplified Detail Descriptions", &APLimitsRecord::PayStatusUnposted},
      {"?APL:SeparateByJob", "Use Legacy Report Format", &APLimitsRecord::SeparateByJob},
      {"?APL:SelectedRef", "Select References:", &APLimitsRecord::SelectedRef, 1},
  };
  const uint8_t fresh[] = {1, 0, 0, 0, 0, 0, 0};   // what a new format starts with, case by case
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      drv.onOpen("Adding a Proof Listing  (New)", [&](ui::Screen& form) {
        form.type("?APL:ReportTitle", c.title);
        form.choose("?Sheet", c.tab);
        EXPECT_EQ(form.text(c.box), c.title);
        form.check(c.box, fresh[&c - cases] == 0);
        form.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  twkap::BrowseAPProofLimits();
  std::map<std::string, APLimitsRecord> saved;
  for (const auto& f : all<APLimitsRecord>("APLimits")) saved[rt::clip(f.ReportTitle.str())] = f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(saved.count(c.title));
    for (const Case& other : cases) {
      const uint8_t start = fresh[&other - cases];
      EXPECT_EQ(saved[c.title].*other.flag, &other == &c ? 1 - start : start) << other.title;
    }
  }
}

// Each choice of the three forms (proof listing, sales tax, GST / PST), made alone in a new format, is
// stored in its own field: the format's other choices keep what a new format of its family starts with.
TEST_F(ProofWindows, EachChoiceStoresItsOwnValue) {
  using Get = std::string (*)(const APLimitsRecord&);
  const std::map<std::string, Get> fields = {
      {"InvoiceType", [](const APLimitsRecord& f) { return clip(f.InvoiceType.str()); }},
      {"PrintOrder", [](const APLimitsRecord& f) { return clip(f.PrintOrder.str()); }},
      {"ReportFormat", [](const APLimitsRecord& f) { return clip(f.ReportFormat.str()); }},
      {"LabelFormat", [](const APLimitsRecord& f) { return clip(f.LabelFormat.str()); }},
      {"Orientation", [](const APLimitsRecord& f) { return clip(f.Orientation.str()); }},
      {"NonJob", [](const APLimitsRecord& f) { return std::to_string(f.NonJob); }},
      {"SelectedDates", [](const APLimitsRecord& f) { return std::to_string(f.SelectedDates); }},
      {"SelectedRef", [](const APLimitsRecord& f) { return std::to_string(f.SelectedRef); }},
      {"UserID", [](const APLimitsRecord& f) { return clip(f.UserID.str()); }},
  };
  struct Case {
    const char* family;
    const char* title;
    int tab;              // 1 "Selection", 2 "Report Format"
    const char* control;  // a radio pressed, a box ticked, or (with `pick`) a list
    const char* pick;
    std::map<std::string, std::string> want;   // the fields that differ from a new format's
  };
  const Case cases[] = {
      {pr::kProofFamily, "trade only", 1, "?Type:T", nullptr, {{"InvoiceType", "T"}}},
      {pr::kProofFamily, "subcontracts only", 1, "?Type:S", nullptr, {{"InvoiceType", "S"}}},
      {pr::kProofFamily, "in vendor order", 2, "?Order:V", nullptr, {{"PrintOrder", "V"}}},
      {pr::kProofFamily, "proof landscape", 2, "?Orientation:L", nullptr, {{"Orientation", "L"}}},
      {pr::kTaxFamily, "paid dates", 1, "?APL:SelectedDates", nullptr, {{"SelectedDates", "1"}}},
      {pr::kTaxFamily, "oregon", 1, "?APL:LabelFormat", "OR", {{"LabelFormat", "OR"}}},
      {pr::kTaxFamily, "job invoices", 1, "?NonJob:1", nullptr, {{"NonJob", "1"}}},
      {pr::kTaxFamily, "non-job invoices", 1, "?NonJob:2", nullptr, {{"NonJob", "2"}}},
      {pr::kTaxFamily, "by vendor name", 2, "?Order:v", nullptr, {{"PrintOrder", "v"}}},
      {pr::kTaxFamily, "trade", 2, "?Type:T", nullptr, {{"InvoiceType", "T"}}},
      {pr::kTaxFamily, "subcontract", 2, "?Type:S", nullptr, {{"InvoiceType", "S"}}},
      {pr::kTaxFamily, "detail", 2, "?Format:D", nullptr, {{"ReportFormat", "D"}}},
      {pr::kTaxFamily, "tax landscape", 2, "?Orientation:L", nullptr, {{"Orientation", "L"}}},
      {pr::kGstFamily, "dated", 1, "?APL:SelectedDates", nullptr, {{"SelectedDates", "1"}}},
      {pr::kGstFamily, "gst landscape", 2, "?Orientation:L", nullptr, {{"Orientation", "L"}}},
  };
  for (const Case& c : cases) {
    const bool proof = c.family == std::string(pr::kProofFamily), tax = c.family == std::string(pr::kTaxFamily);
    drv.onOpen(proof ? "Adding a Proof Listing" : tax ? "Adding a Tax Report" : "Adding a GST / PST Report", [&](ui::Screen& form) {
      form.type("?APL:ReportTitle", c.title);
      form.choose("?Sheet", c.tab);
      if (c.pick) form.choose(c.control, c.pick);
      else if (std::string(c.control).rfind("?APL:", 0) == 0) form.check(c.control, true);
      else form.press(c.control);
      form.press("?OK");
    });
    GlobalRequest = 1;
    if (proof) twkap::UpdateAPProofLimits();
    else if (tax) twkap::UpdateAPTaxReportLimits();
    else twkap::UpdateGSTPSTLimits();
  }
  auto expectEachOwnValue = [&] {
    std::map<std::string, APLimitsRecord> saved;
    for (const auto& f : all<APLimitsRecord>("APLimits")) saved[rt::upper(clip(f.ReportTitle.str()))] = f;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      APLimitsRecord fresh;
      pr::primeFormat(fresh, c.family);
      pr::fixFormat(fresh, c.family);
      const std::string key = rt::upper(c.title);
      ASSERT_TRUE(saved.count(key));
      EXPECT_EQ(clip(saved[key].Report.str()), c.family);
      for (const auto& [name, get] : fields) {
        const auto w = c.want.find(name);
        EXPECT_EQ(get(saved[key]), w != c.want.end() ? w->second : get(fresh)) << name;
      }
    }
  };
  expectEachOwnValue();
  // each format opened again from its list, by another user, and left as it was keeps its choices (a
  // landscape one stays landscape, Oregon stays Oregon) and its owner
  const std::string owner = UserID.str();
  UserID = "BOB";
  const std::pair<const char*, void (*)()> lists[] = {{"Invoice Proof Listing", &twkap::BrowseAPProofLimits},
                                                      {"Sales Tax Report by State", &twkap::BrowseAPTaxReportLimits},
                                                      {"GST / PST Reporting", &twkap::BrowseGSTPSTLimits}};
  for (const auto& [title, browse] : lists) {
    drv.onOpen(title, [&](ui::Screen& s) {
      const size_t n = s.rows("?Browse:1").size();
      EXPECT_GT(n, 0u) << title;
      for (size_t r = 1; r <= n; ++r) {
        drv.onOpen("Changing a", [&](ui::Screen& f) { f.press("?OK"); });
        s.select("?Browse:1", int(r));
        s.press("?Change");
      }
      s.close();
    });
    browse();
  }
  UserID = owner;
  {
    SCOPED_TRACE("opened again");
    expectEachOwnValue();
  }
}

// A cost line's figures stand in their own columns (gross, tax, in Canada PST, shipping, net), and
// the vendor's and the report's totals each beside its own caption, against the batch's records.
TEST_F(ProofWindows, EachFigureOfALineAndOfTheTotalsBesideItsOwnCaption) {
  useBatch(1);
  APDetBRecord l = line(10000);
  l.Description = "Figures line";
  l.TaxAmount = centsAmount(800);
  l.PSTAmount = centsAmount(700);
  l.FreightAmount = centsAmount(500);
  l.TotalAmount = centsAmount(12000);
  twkap::invoices::TradeEntry e = entryOf(1, {l});
  e.inv.InvoiceNo = "FIG-1";
  e.inv.Retention = centsAmount(1000);
  e.inv.Discount = centsAmount(200);
  store(e);
  long long gross = 0, retention = 0, discount = 0;
  for (const auto& i : all<APInvRecord>("APInvB"))
    if (clip(i.BatchNo.str()) == "1") {
      gross += cents(i.ApprovedAmount.value());
      retention += cents(i.Retention.value());
      discount += cents(i.Discount.value());
    }
  ASSERT_EQ(retention, 1000);
  ASSERT_EQ(discount, 200);
  const std::string net = amountText(gross - retention - discount);
  saved(format(false, false, false), "Figures");
  for (const bool canada : {false, true}) {
    SCOPED_TRACE(canada ? "Canada" : "United States");
    twk_test::setCompanyModes(canada);
    twkap::tagId(TagQue, 1);
    const std::string pdf = (dir_ / (canada ? "figures-ca.pdf" : "figures-us.pdf")).string();
    drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
      expectPdf(pdf);
      s.select("?Browse:1", 1);
      s.press("?Print");
      s.close();
    });
    twkap::BrowseAPProofLimits();
    TagQue.free();
    const Placed* at = nullptr;
    for (const auto& p : placed_)
      if (p.text.find("Figures line") != std::string::npos) at = &p;
    ASSERT_NE(at, nullptr);
    std::vector<std::string> row = rightOf(*at);
    const auto from = std::find(row.begin(), row.end(), "100.00");
    ASSERT_NE(from, row.end());
    const std::vector<std::string> figures(from, row.end());
    // gross, tax (the GST column in Canada), PST in Canada only, shipping, net
    const std::vector<std::string> want = canada ? std::vector<std::string>{"100.00", "8.00", "7.00", "5.00", "120.00"}
                                                 : std::vector<std::string>{"100.00", "8.00", "5.00", "120.00"};
    EXPECT_EQ(figures, want);
    // the invoice's retention and discount, then the vendor's totals, then the report's
    EXPECT_EQ(besideEach("Total Amount:"), std::vector<std::string>{amountText(gross)});
    EXPECT_EQ(besideEach("Gross Due:").back(), amountText(gross));
    const std::string r = amountText(retention), d = amountText(discount);
    EXPECT_EQ(besideEach("Retention:"), (std::vector<std::string>{r, r, r}));
    EXPECT_EQ(besideEach("Discount:"), (std::vector<std::string>{d, d, d}));
    EXPECT_EQ(besideEach("Total Paid:"), (std::vector<std::string>{"0.00", "0.00"}));
    EXPECT_EQ(besideEach("Backcharge:"), std::vector<std::string>{"0.00"});
    EXPECT_EQ(besideEach("Net Due:"), (std::vector<std::string>{net, net}));
  }
  twk_test::setCompanyModes(false);
}

TEST_F(ProofWindows, NewFormatThroughTheFormLoadDefaultsAndLock) {
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    s.press("?Insert");
    s.close();
  });
  drv.onOpen("Adding a Proof Listing  (New)", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?APL:UserID"), "ANN");
    EXPECT_TRUE(s.hidden("?VendorFromRow"));
    EXPECT_TRUE(s.hidden("?EditVendorList"));
    s.choose("?APL:SelectedVendors", 2);   // Range shows the range
    EXPECT_FALSE(s.hidden("?VendorFromRow"));
    s.type("?APL:ReportTitle", "Every check");
    s.check("?APL:DuplicateNumber", true);
    s.press("?OK");
  });
  twkap::BrowseAPProofLimits();
  uint32_t id = 0;
  for (const auto& f : all<APLimitsRecord>("APLimits"))
    if (rt::clip(f.ReportTitle.str()) == "Every check") {
      id = f.LimitID;
      EXPECT_EQ(f.DuplicateNumber, 1);
      EXPECT_EQ(f.NonJob, 1);   // "Print Non Job Invoices" on for a new format
      EXPECT_EQ(rt::clip(f.InvoiceType.str()), "B");
      EXPECT_EQ(rt::clip(f.PrintOrder.str()), "E");
      EXPECT_EQ(f.SelectedVendors, 1);
      EXPECT_EQ(f.ModifyDate, kToday);
      EXPECT_EQ(rt::clip(f.Report.str()), pr::kProofFamily);
    }
  ASSERT_NE(id, 0u);

  // Load Defaults then Cancel: the picked vendors are still there
  pr::PickedLists lists;
  lists.vendors = {1};
  APL.LimitID = id;
  APLimitsRecord f;
  for (const auto& r : all<APLimitsRecord>("APLimits"))
    if (r.LimitID == id) f = r;
  std::string error;
  ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Change");
    s.close();
  });
  drv.onOpen("Changing a Proof Listing  (Every check)", [&](ui::Screen& s) {
    drv.answer(std::string("&Yes"));
    s.press("?LoadDefaults");
    EXPECT_EQ(s.text("?APL:ReportTitle"), "Every check");
    s.press("?Cancel");
  });
  twkap::BrowseAPProofLimits();
  EXPECT_TRUE(showed("Confirm Loading Default Limits"));
  EXPECT_EQ(pr::readPickedLists(id).vendors, std::vector<uint32_t>{1});

  // A format stored without an orientation, opened and saved: portrait; a sales-tax format's "All
  // States" is stored as "All", the choice its list offers. Then Load Defaults and OK: a proof
  // format's picked lists and tests go with its limits; a sales-tax or GST / PST format keeps its
  // picked lists; each family's own defaults are stored, the GST / PST format choosing no invoice
  // type, order, states or layout
  struct Family {
    const char* family;
    const char* list;
    const char* form;
    void (*browse)();
    bool keeps;
    const char* states;   // the states stored once the form has been opened
    std::vector<std::string> defaults;   // invoice type, print order, states, report format after Load Defaults
  } families[] = {{pr::kProofFamily, "Invoice Proof Listing", "Changing a Proof Listing  (Picked)", &twkap::BrowseAPProofLimits, false, "",
                   {"B", "E", "", ""}},
                  {pr::kTaxFamily, "Sales Tax Report by State", "Changing a Tax Report  (Picked)", &twkap::BrowseAPTaxReportLimits, true,
                   "All", {"A", "d", "All States", "S"}},
                  {pr::kGstFamily, "GST / PST Reporting", "Changing a GST / PST Report  (Picked)", &twkap::BrowseGSTPSTLimits, true, "",
                   {"", "", "", ""}}};
  for (const Family& fam : families) {
    SCOPED_TRACE(fam.family);
    APLimitsRecord p;
    pr::primeFormat(p, fam.family);
    p.ReportTitle = "Picked";
    p.Orientation = "";
    pr::PickedLists picked;
    picked.vendors = {1};
    picked.vendorTests = {"1=North*"};
    ASSERT_TRUE(pr::saveFormat(p, &picked, error)) << error;
    auto change = [&](std::function<void(ui::Screen&)> act) {
      drv.onOpen(fam.list, [&](ui::Screen& s) {
        const auto rows = s.rows("?Browse:1");
        for (size_t r = 0; r < rows.size(); ++r)
          if (std::find(rows[r].begin(), rows[r].end(), "Picked") != rows[r].end()) s.select("?Browse:1", int(r + 1));
        s.press("?Change");
        s.close();
      });
      drv.onOpen(fam.form, act);
      fam.browse();
    };
    auto stored = [&] {
      for (const auto& r : all<APLimitsRecord>("APLimits"))
        if (r.LimitID == p.LimitID) return r;
      ADD_FAILURE() << "the format is gone";
      return APLimitsRecord{};
    };
    change([&](ui::Screen& s) { s.press("?OK"); });
    EXPECT_EQ(rt::clip(stored().Orientation.str()), "P");
    EXPECT_EQ(rt::clip(stored().LabelFormat.str()), fam.states);
    change([&](ui::Screen& s) {
      drv.answer(std::string("&Yes"));
      s.press("?LoadDefaults");
      s.press("?OK");
    });
    EXPECT_EQ(pr::readPickedLists(p.LimitID), fam.keeps ? picked : pr::PickedLists{});
    const APLimitsRecord r = stored();
    EXPECT_EQ((std::vector<std::string>{rt::clip(r.InvoiceType.str()), rt::clip(r.PrintOrder.str()), rt::clip(r.LabelFormat.str()),
                                        rt::clip(r.ReportFormat.str())}),
              fam.defaults);
  }

  // locked by Bob: Ann cannot delete it from the list
  f.UserID = "BOB";
  f.Locked = 1;
  ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.answer(1);
    s.press("?Delete");
    s.close();
  });
  twkap::BrowseAPProofLimits();
  EXPECT_TRUE(showed("This report is locked and can only be modified or deleted by user BOB."));
  EXPECT_EQ(pr::readPickedLists(id).vendors, std::vector<uint32_t>{1});
}

TEST_F(ProofWindows, TaxReportsFromTheirListsAndSaveAndPrint) {
  ASSERT_TRUE(saveVendor(21, [](APVendorRecord& v) { v.State = "OR"; }));
  ASSERT_TRUE(saveVendor(22, [](APVendorRecord& v) { v.State = "WA"; }));
  auto taxed = [this](const char* what, long long amount, long long tax, long long pst) {
    APDetBRecord l = line(amount);
    l.Description = what;
    l.TaxAmount = centsAmount(tax);
    l.PSTAmount = centsAmount(pst);
    l.TotalAmount = centsAmount(amount + tax + pst);
    return l;
  };
  useBatch(kBatch);
  twkap::invoices::TradeEntry e = entryOf(21, {taxed("Lumber", 10000, 800, 0)});
  e.inv.InvoiceNo = "TAX-1";
  store(e);
  // Washington's vendor, its PST province Ontario (its state in Canada)
  twkap::invoices::TradeEntry w = entryOf(22, {taxed("Studs", 15000, 750, 400), taxed("Nails", 5000, 250, 100)});
  w.inv.InvoiceNo = "TAX-2";
  w.inv.PSTAmount = centsAmount(500);
  w.inv.PSTProvince = "ON";
  twkap::invoices::totalsFromLines(w);
  store(w);
  // the Oregon vendor's, its PST province Ontario: each state, in either country, totals two invoices
  twkap::invoices::TradeEntry o = entryOf(21, {taxed("Gravel", 30000, 1500, 900)});
  o.inv.InvoiceNo = "TAX-3";
  o.inv.PSTAmount = centsAmount(900);
  o.inv.PSTProvince = "ON";
  twkap::invoices::totalsFromLines(o);
  store(o);
  ASSERT_TRUE(postBatch().posted);
  for (const char* number : {"TAX-1", "TAX-2", "TAX-3"}) ASSERT_TRUE(select(postedNo(number).InvoiceID).done) << number;
  ASSERT_TRUE(checkRun().posted);
  APLimitsRecord t;
  pr::primeFormat(t, pr::kTaxFamily);
  t.SelectedVendors = 1;   // a range that holds the Oregon vendor
  t.VendorFrom = 1;
  t.VendorTo = 30;
  saved(t, "All states");
  t.ReportFormat = "D";
  saved(t, "Detail");
  receivablesInvoice("AR-9", 500, 800, 11300);
  APLimitsRecord g;
  pr::primeFormat(g, pr::kGstFamily);
  const uint32_t quarter = saved(g, "Quarter");

  const std::string sales = (dir_ / "sales.pdf").string(), gst = (dir_ / "GST PST Liability Report.pdf").string();
  // the PDF button reads "Generate PDF File" as every report's, whatever the user's preview zoom
  GLO.PreviewZoom = 0;
  drv.onOpen("Sales Tax Report by State", [&](ui::Screen& s) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(sales);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPTaxReportLimits();
  GLO.PreviewZoom = 2;
  const std::string salesText = twk_test::pdfText(sales);
  expectAll(salesText, {"Sales Tax Report by State", "Payments Made to Vendors in Oregon", "TAX-1", "8.00", "Totals for Oregon",
                        "Format: All states", "Vendors from 1 to 30"});
  EXPECT_EQ(salesText.find("APLimits"), std::string::npos) << "the footer's limits replace the format file's name";
  // Each figure under its own heading, against the records: each invoice's approved amount, its tax
  // and PST; in the detail layout each of its lines' total, tax and PST; each state's totals and the
  // report's. In Canada the tax column is headed GST and the PST has its own, and the invoices of
  // PST province Ontario are Ontario's.
  struct Figures {
    long long amount = 0, tax = 0, pst = 0;
  };
  std::map<std::string, Figures> invoices, items;
  for (const auto& i : all<APInvRecord>("APInv")) {
    if (clip(i.PayStatusFlag.str()) != "P") continue;
    invoices[clip(i.InvoiceNo.str())] = {cents(i.ApprovedAmount.value()), cents(i.Tax.value()), cents(i.PSTAmount.value())};
    for (const auto& d : all<APDetailRecord>("APDetail"))
      if (d.InvoiceID == i.InvoiceID)
        items[clip(d.Description.str())] = {cents(d.TotalAmount.value()), cents(d.TaxAmount.value()), cents(d.PSTAmount.value())};
  }
  ASSERT_EQ(invoices.size(), 3u);
  ASSERT_EQ(items.size(), 4u);
  auto salesFigures = [&](bool canada, bool detail) {
    SCOPED_TRACE(std::string(canada ? "Canada" : "United States") + (detail ? ", detail" : ", summary"));
    const std::string taxHead = canada ? "GST Amount" : "Tax Amount";
    const std::vector<std::string> heads = canada ? std::vector<std::string>{"Invoice Amount", "GST Amount", "PST Amount"}
                                                  : std::vector<std::string>{"Invoice Amount", "Tax Amount"};
    auto want = [&](const Figures& f) {
      std::map<std::string, std::string> out;
      for (const auto& [head, c] : {std::pair{std::string("Invoice Amount"), f.amount}, {taxHead, f.tax}, {std::string("PST Amount"), f.pst}})
        if (c != 0 && (canada || head != "PST Amount")) out[head] = amountText(c);   // blank when zero
      return out;
    };
    auto rowOf = [&](const std::string& caption) -> std::map<std::string, std::string> {
      const auto at = every(caption);
      if (at.size() != 1) {
        ADD_FAILURE() << caption << " printed " << at.size() << " times";
        return {};
      }
      return underHeadings(at[0], heads);
    };
    const std::map<std::string, std::string> stateOf =
        canada ? std::map<std::string, std::string>{{"TAX-1", "Oregon"}, {"TAX-2", "Ontario"}, {"TAX-3", "Ontario"}}
               : std::map<std::string, std::string>{{"TAX-1", "Oregon"}, {"TAX-2", "Washington"}, {"TAX-3", "Oregon"}};
    Figures grand;
    std::map<std::string, Figures> states;
    for (const auto& [number, f] : invoices) {
      EXPECT_EQ(rowOf(number), want(f)) << number;
      for (Figures* t : {&grand, &states["Totals for " + stateOf.at(number)]}) t->amount += f.amount, t->tax += f.tax, t->pst += f.pst;
    }
    ASSERT_EQ(states.size(), 2u);
    for (const auto& [total, f] : states) EXPECT_EQ(rowOf(total), want(f)) << total;
    EXPECT_EQ(rowOf("Grand Totals"), want(grand));
    for (const auto& [what, f] : items) {
      const Placed* at = startingWith("Detail: " + what);
      EXPECT_EQ(at != nullptr, detail) << what;
      if (at) {
        EXPECT_EQ(underHeadings(*at, heads), want(f)) << what;
      }
    }
  };
  salesFigures(false, false);
  twk_test::setCompanyModes(true);
  drv.onOpen("Tax Report by Province", [&](ui::Screen& s) {
    expectPdf((dir_ / "sales-canada.pdf").string());
    s.select("?Browse:1", 2);   // "Detail"
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPTaxReportLimits();
  salesFigures(true, true);
  twk_test::setCompanyModes(false);
  // The GST / PST report's PDF is made as every report's: the file dialog, then the view question; a
  // preview ended without printing asks nothing more. A cancelled file dialog writes none and leaves
  // the preview open, to be closed.
  ReportFilter = std::to_string(quarter);
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  report::setPreviewHook([&](report::PreviewControl& c) {
    drv.answerFile("");
    c.press("Generate PDF File");
    c.press("Close");
  });
  // other modules run the report by name, the format's id in ReportFilter
  bool offered = false;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group.empty() && p.name == "PrintGSTPST") {
      offered = true;
      p.run();
    }
  report::setPreviewHook(nullptr);
  EXPECT_TRUE(offered);
  EXPECT_FALSE(showed("Create PDF anyway?"));
  EXPECT_FALSE(std::filesystem::exists(gst));
  drv.onOpen("GST / PST Reporting", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Change");
    s.close();
  });
  // The PDF button asks for the file over the preview, as Print asks for the printer: a cancelled file
  // dialog leaves the preview open, and the button asked again writes the file.
  report::setPreviewHook([&](report::PreviewControl& c) {
    drv.answerFile("");
    c.press("Generate PDF File");
    drv.answerFile(gst);
    drv.answer(std::string("&No"));   // not viewed
    c.press("Generate PDF File");
  });
  drv.onOpen("Changing a GST / PST Report  (Quarter)", [&](ui::Screen& s) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    s.press("?SaveAndPrint");
    s.press("?Cancel");
  });
  twkap::BrowseGSTPSTLimits();
  report::setPreviewHook(nullptr);
  EXPECT_FALSE(showed("Create PDF anyway?"));
  EXPECT_FALSE(showed("The report's PDF file was written to"));
  expectAll(twk_test::pdfText(gst), {"GST / PST Liability Report", "AR-9", "Total AR for Ontario", "Net Due for Ontario",
                                     "Total Net Due", "Report Title: Quarter", "All Customers"});
  // Each figure of the GST / PST page under its own heading (zeros printed), against the records:
  // the receivables invoice and the payables one with PST, Ontario's totals of each side, the net
  // due (what was charged less what was paid) and the report's; the PST paid to vendors above each net.
  const std::vector<std::string> heads{"Amount", "GST Amount", "PST Amount"};
  auto figures = [](long long amount, long long gst, long long pst) {
    return std::map<std::string, std::string>{{"Amount", amountText(amount)}, {"GST Amount", amountText(gst)}, {"PST Amount", amountText(pst)}};
  };
  std::map<std::string, std::map<std::string, std::string>> rows{{"AR-9", figures(11300, 500, 800)},
                                                                  {"Total AR for Ontario", figures(11300, 500, 800)}};
  long long apAmount = 0, apGst = 0, apPst = 0;
  for (const char* number : {"TAX-2", "TAX-3"}) {
    const APInvRecord paid = postedNo(number);
    const long long amount = cents(paid.ApprovedAmount.value()), gst = cents(paid.VATaxAmount.value()), pst = cents(paid.PSTAmount.value());
    rows[number] = figures(amount, gst, pst);
    apAmount += amount, apGst += gst, apPst += pst;
  }
  ASSERT_EQ(apPst, 1400);
  rows["Total AP for Ontario"] = figures(apAmount, apGst, apPst);
  auto net = figures(0, 500 - apGst, 800 - apPst);
  net.erase("Amount");
  rows["Net Due for Ontario"] = rows["Total Net Due"] = net;
  for (const auto& [caption, want] : rows) {
    const auto at = every(caption);
    ASSERT_EQ(at.size(), 1u) << caption;
    EXPECT_EQ(underHeadings(at[0], heads), want) << caption;
  }
  const auto vendorPst = every("PST paid to vendors (a cost, not claimable back) is in the net below:");
  ASSERT_EQ(vendorPst.size(), 2u) << "above Ontario's net and the report's";
  for (const auto& at : vendorPst) EXPECT_EQ(underHeadings(at, heads), (std::map<std::string, std::string>{{"PST Amount", amountText(-apPst)}}));
}

// A receivables or payables file that cannot be read to the end stops the GST/PST report with a
// message naming the file; nothing is printed (an incomplete liability report is never shown as
// complete).
TEST_F(ProofWindows, GstReportStopsOnAReadErrorAndNamesTheFile) {
  APLimitsRecord g;
  pr::primeFormat(g, pr::kGstFamily);
  const uint32_t id = saved(g, "Broken");
  trade(1, 1, "GST-1", {10000});
  ASSERT_TRUE(postBatch().posted);
  receivablesInvoice("AR-1", 500, 0, 0);
  // the file, in turn, no longer has the layout this program reads (the payables file is read first)
  for (const char* file : {"ARInv", "APInv"}) {
    SCOPED_TRACE(file);
    const size_t before = drv.shown().size();
    auto said = [&](const std::string& text) {
      for (size_t i = before; i < drv.shown().size(); ++i)
        if (drv.shown()[i].find(text) != std::string::npos) return true;
      return false;
    };
    ASSERT_EQ(db::Database::current()->impl().exec(std::string("DROP TABLE \"") + file + "\""), 0);
    ReportFilter = std::to_string(id);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    twkap::PrintGSTPST();
    EXPECT_TRUE(said(std::string("(") + file + ") could not be read to the end"));
    EXPECT_TRUE(said("has not been printed"));
    EXPECT_FALSE(said("Nothing to Print"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "GST PST Liability Report.pdf"));
  }
}

// The forms' entry keys: a typed part of a job's name (one match taken and copied into "To",
// several offered), an empty "To" taking its "From" when entered, the date keys and the calendar,
// and the title's text-case menu, whose choice is kept for the next opening.
TEST_F(ProofWindows, FormsFindJobsByNameCopyFromIntoToAndTakeDateAndCaseKeys) {
  for (auto [id, name] : {std::pair{"J-100", "Harbor Bridge"}, {"J-200", "North Paving"}, {"J-300", "South Paving"}}) {
    JCHeaderRecord j;
    j.JobID = id;
    j.JobName = name;
    put("JCHeader", j);
  }
  std::map<std::string, std::string> got;
  drv.onOpen("Adding a Proof Listing  (New)", [&](ui::Screen& f) {
    f.choose("?APL:SelectedJobs", 2);   // Range
    f.type("?APL:JobFrom", "bridge");
    got["job"] = f.text("?APL:JobFrom");
    got["job to"] = f.text("?APL:JobTo");
    drv.answerMenu(2);                  // the second of the two paving jobs
    f.type("?APL:JobTo", "PAVING");
    got["chosen"] = f.text("?APL:JobTo");
    f.check("?APL:SelectedRef", true);
    f.type("?APL:RefFrom", "42");
    f.post(ui::Event::Selected, "?APL:RefTo");
    got["ref to"] = f.text("?APL:RefTo");
    drv.answerMenu(3);                  // ALL CAPS
    f.click("?APL:ReportTitle", 2, 2, ui::CtrlKey | ui::MouseLeft);
    f.type("?APL:ReportTitle", "monday");
    got["title"] = f.text("?APL:ReportTitle");
    f.press("?Cancel");
  });
  GlobalRequest = 1;
  twkap::UpdateAPProofLimits();
  EXPECT_EQ(got["job"], "J-100");
  EXPECT_EQ(got["job to"], "J-100");
  EXPECT_EQ(got["chosen"], "J-300");
  EXPECT_EQ(got["ref to"], "42");
  EXPECT_EQ(got["title"], "MONDAY");
  EXPECT_EQ(suite::GETCASE("000ReportTitle"), "UPR");
  EXPECT_TRUE(showed("ALL CAPS"));

  // the sales-tax form: a vendor "To" entered empty takes the "From"; the job name search; dates by
  // key and by the calendar (F2), From and To alike; the stored title case applies at opening
  drv.onOpen("Adding a Tax Report   (New)", [&](ui::Screen& f) {
    f.type("?APL:ReportTitle", "june");
    got["tax title"] = f.text("?APL:ReportTitle");
    f.choose("?APL:SelectedVendors", 2);
    f.type("?APL:VendorFrom", "1");
    f.type("?APL:VendorTo", "0");
    f.post(ui::Event::Selected, "?APL:VendorTo");
    got["vendor to"] = f.text("?APL:VendorTo");
    f.choose("?APL:SelectedJobs", 2);
    f.type("?APL:JobFrom", "harbor");
    got["tax job"] = f.text("?APL:JobFrom");
    got["tax job to"] = f.text("?APL:JobTo");
    f.check("?APL:SelectedDates", true);
    f.key("?APL:DateFrom", ui::letterKey('T'));   // today
    got["date key"] = f.text("?APL:DateFrom");
    drv.answerDate(15);
    f.key("?APL:DateTo", ui::F2Key);
    got["calendar"] = f.text("?APL:DateTo");
    f.press("?Cancel");
  });
  GlobalRequest = 1;
  twkap::UpdateAPTaxReportLimits();
  EXPECT_EQ(got["tax title"], "JUNE");
  EXPECT_EQ(got["vendor to"], "1");
  EXPECT_EQ(got["tax job"], "J-100");
  EXPECT_EQ(got["tax job to"], "") << "the sales-tax form copies only a vendor into \"To\"";
  const std::string today = rt::clip(rt::format(static_cast<long long>(kToday), "@d01b"));
  EXPECT_EQ(got["date key"], today);
  EXPECT_FALSE(got["calendar"].empty());
  EXPECT_NE(got["calendar"], "0");

  // the GST/PST form: dates and customers copy into an empty "To" when it is entered
  ARCustRecord c;
  c.CustomerID = 9;
  c.CustomerName = "Lakeside Homes";
  put("ARCust", c);
  drv.onOpen("Adding a GST / PST Report  (New)", [&](ui::Screen& f) {
    f.check("?APL:SelectedDates", true);
    f.key("?APL:DateFrom", ui::letterKey('T'));
    f.post(ui::Event::Selected, "?APL:DateTo");
    got["gst date to"] = f.text("?APL:DateTo");
    f.choose("?APL:SelectedRef", 2);
    f.type("?APL:RefFrom", "9");
    f.post(ui::Event::Selected, "?APL:RefTo");
    got["customer to"] = f.text("?APL:RefTo");
    f.press("?Cancel");
  });
  GlobalRequest = 1;
  twkap::UpdateGSTPSTLimits();
  EXPECT_EQ(got["gst date to"], today);
  EXPECT_EQ(got["customer to"], "9");

  // the readability bars' colour, picked from its box: kept by OK only; no colour leaves the box
  // unfilled, and the light green comes back at the next opening; the menu ticks the colour the
  // format has, and its first colour is taken like the others
  APLimitsRecord g;
  pr::primeFormat(g, pr::kGstFamily);
  saved(g, "Bars");
  std::vector<std::pair<int32_t, int32_t>> boxes;   // at the opening, after the pick
  std::vector<std::string> ticked;                  // the colour the menu ticks
  for (auto [item, close] : {std::pair{2, "?Cancel"}, {2, "?OK"}, {1, "?Cancel"}, {6, "?OK"}, {0, "?Cancel"}}) {
    drv.onOpen("GST / PST Reporting", [&](ui::Screen& s) {
      const auto rows = s.rows("?Browse:1");
      for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty() && rows[r][0] == "Bars") s.select("?Browse:1", int(r) + 1);
      s.press("?Change");
      s.close();
    });
    drv.onOpen("Changing a GST / PST Report  (Bars)", [&, item = item, close = close](ui::Screen& f) {
      const int32_t opened = f.control("?BarColor").backColor();
      drv.answerMenu(item);
      f.press("?BarColor");
      boxes.push_back({opened, f.control("?BarColor").backColor()});
      const std::string menu = drv.shown().empty() ? "" : drv.shown().back();
      const size_t plus = menu.find('+');
      ticked.push_back(plus == std::string::npos ? "" : menu.substr(plus + 1, menu.find('|', plus) - plus - 1));
      f.press(close);
    });
    twkap::BrowseGSTPSTLimits();
  }
  const int32_t green = 14155735, blue = 16773345;
  EXPECT_EQ(boxes, (std::vector<std::pair<int32_t, int32_t>>{{green, blue}, {green, blue}, {blue, green}, {blue, ui::NoColor}, {green, green}}));
  EXPECT_EQ(ticked, (std::vector<std::string>{"Light Green", "Light Green", "Light Blue", "Light Blue", "Light Green"}));
}

// The sales-tax report limited to a job, in a company outside Canada: each invoice's tax is what
// its lines of that job carry, as the page prints it in the tax column; an invoice without a line
// of the job is not listed.
TEST_F(ProofWindows, TheSalesTaxOfAJobIsTheTaxOfItsLines) {
  ASSERT_FALSE(twkap::canadianTaxes());
  ASSERT_TRUE(saveVendor(21, [](APVendorRecord& v) { v.State = "OR"; }));
  twk_test::subcontractCostLine("J2", "100M");
  auto taxed = [this](long long amount, const char* job, long long tax) {
    APDetBRecord l = line(amount, job);
    l.CostCode = "100M";
    l.TaxAmount = centsAmount(tax);
    l.TotalAmount = centsAmount(amount + tax);
    return l;
  };
  const std::vector<std::pair<const char*, std::vector<APDetBRecord>>> invoices = {
      {"JOBTAX-1", {taxed(60000, "J1", 4800), taxed(40000, "J2", 3200)}},
      {"JOBTAX-2", {taxed(25000, "J2", 2000)}},
      {"JOBTAX-3", {taxed(12345, "J1", 988)}}};
  for (const auto& [number, lines] : invoices) {
    useBatch(kBatch);
    twkap::invoices::TradeEntry e = entryOf(21, lines);
    e.inv.InvoiceNo = number;
    twkap::invoices::totalsFromLines(e);
    store(e);
    ASSERT_TRUE(postBatch().posted);
    const uint32_t id = postedNo(number).InvoiceID;
    ASSERT_TRUE(select(id).done);
    ASSERT_TRUE(checkRun().posted);
  }
  APLimitsRecord t;
  pr::primeFormat(t, pr::kTaxFamily);
  t.SelectedJobs = 1;
  t.JobFrom = t.JobTo = "J1";
  saved(t, "Job J1");
  const std::string pdf = (dir_ / "job-tax.pdf").string();
  drv.onOpen("Sales Tax Report by State", [&](ui::Screen& s) {
    expectPdf(pdf);
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPTaxReportLimits();
  // each paid invoice's tax on job J1, from its posted lines
  std::map<std::string, long long> want;
  long long total = 0;
  for (const auto& i : all<APInvRecord>("APInv")) {
    if (clip(i.PayStatusFlag.str()) != "P") continue;
    long long tax = 0;
    for (const auto& d : all<APDetailRecord>("APDetail"))
      if (d.InvoiceID == i.InvoiceID && clip(d.JobID.str()) == "J1") tax += cents(d.TaxAmount.value());
    if (tax == 0) continue;
    want[clip(i.InvoiceNo.str())] = tax;
    total += tax;
  }
  ASSERT_EQ(want.size(), 2u);
  for (const auto& [number, tax] : want) {
    const auto at = every(number);
    ASSERT_EQ(at.size(), 1u) << number;
    const auto row = rightOf(at[0]);
    ASSERT_FALSE(row.empty()) << number;
    EXPECT_EQ(row.back(), amountText(tax)) << number << ": the tax column";
  }
  EXPECT_TRUE(every("JOBTAX-2").empty()) << "no line of job J1";
  ASSERT_EQ(every("Totals for Oregon").size(), 1u);
  EXPECT_EQ(rightOf(every("Totals for Oregon")[0]).back(), amountText(total));
}

// The proof listing's discount, in both layouts: an open invoice counts the discount it offers; an
// invoice paid when it was entered counts the discount its payment takes, not the one it offers (a
// retention payment paid by check in full, its offered 33.70 not taken). Each vendor's totals and
// the report's are printed beside their captions as the batch's records give them.
TEST_F(ProofWindows, TheDiscountOfAnInvoicePaidAtEntryIsTheDiscountItsPaymentTakes) {
  useBatch(5);
  const uint32_t contract = subcontract(2, 500000, 50000);
  useBatch(1);
  twkap::invoices::TradeEntry open = entryOf(1, {line(100000)});
  open.inv.InvoiceNo = "OPEN-1";
  open.inv.Discount = centsAmount(2000);
  store(open);
  {  // the retention payment of the contract, paid by check 7001 when entered, as the retention form saves it
    const APInvRecord held = postedId(contract);
    APInvBRecord r;
    db::Buffer<APInvBRecord> nb("APInvB");
    db::Access<APInvBRecord> na(nb);
    na.Open();
    ASSERT_EQ(na.TryPrimeAutoInc(), db::Level::Benign);
    r.InvoiceID = nb.InvoiceID;
    r.BatchNo = "1";
    r.Type = "R";
    r.PayStatusFlag = "O";
    r.InvoiceDate = kToday;
    r.InvoiceNo = "RET-1";
    r.JobID = held.JobID;
    r.CostCode = held.CostCode;
    r.ChangeOrderID = held.ChangeOrderID;
    db::Buffer<APVendorRecord> vb("APVendor");
    db::Access<APVendorRecord> va(vb);
    vb.VendorID = held.VendorID;
    ASSERT_EQ(va.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    twkap::invoices::takeRetentionSubcontractor(r, vb.rec());
    // then its discount typed and "paid" ticked with the check's number, account and date
    r.Discount = centsAmount(3370);
    r.PrePaid = 1;
    r.CheckNo = "7001";
    r.CheckingAccount = "1000";
    r.PaidDate = kToday;
    const twkap::invoices::Contract c{held.JobID.str(), held.CostCode.str(), held.ChangeOrderID, held.VendorID};
    std::vector<twkap::invoices::ReleaseLine> lines = twkap::invoices::buildReleaseLines(c, {});
    const rt::Decimal amount = centsAmount(20000);
    twkap::invoices::spreadRelease(lines, amount, 1);
    twkap::invoices::approveRelease(r, amount);
    answers.answers = {1};   // "Yes": the invoice flagged as pre-paid is saved
    ASSERT_EQ(twkap::invoices::checkRetentionForSave(answers, r, amount, twkap::invoices::sumReleased(lines)),
              twkap::invoices::RetentionField::None);
    ASSERT_TRUE(twkap::invoices::saveRetentionInvoice(answers, r, true, {}, lines));
  }
  // the figures from the batch's records: an open invoice's discount is the one it offers, a paid
  // one's what its payment rows take
  struct Totals {
    long long discount = 0, net = 0;
  };
  std::map<uint32_t, Totals> byVendor;
  Totals report;
  for (const auto& i : all<APInvRecord>("APInvB")) {
    if (clip(i.BatchNo.str()) != "1") continue;
    long long discount = 0, paid = 0;
    if (clip(i.PayStatusFlag.str()) == "O" && !i.PrePaid) {
      discount = cents(i.Discount.value());
    } else {
      for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
        if (p.InvoiceID == i.InvoiceID) discount += cents(p.DiscountTaken.value());
    }
    for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
      if (p.InvoiceID == i.InvoiceID) paid += cents(p.AmountPaid.value());
    const long long net = cents(i.ApprovedAmount.value()) - cents(i.Retention.value()) - paid - discount;
    byVendor[i.VendorID].discount += discount;
    byVendor[i.VendorID].net += net;
    report.discount += discount;
    report.net += net;
  }
  ASSERT_EQ(byVendor.size(), 2u);
  ASSERT_EQ(byVendor[2].discount, 0) << "the retention payment took no discount";
  ASSERT_EQ(byVendor[2].net, 0) << "paid in full";
  std::multiset<std::vector<std::string>> vendors;
  for (const auto& [id, t] : byVendor) vendors.insert({amountText(t.discount), amountText(t.net)});

  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy layout" : "current layout");
    APLimitsRecord f = format(false, false, false);
    f.SeparateByJob = legacy;   // "Use Legacy Report Format"
    saved(f, legacy ? "Old layout" : "New layout");   // listed by title: "New layout", then "Old layout"
    twkap::tagId(TagQue, 1);
    const std::string pdf = (dir_ / (legacy ? "old-discount.pdf" : "new-discount.pdf")).string();
    drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
      expectPdf(pdf);
      s.select("?Browse:1", legacy ? 2 : 1);
      s.press("?Print");
      s.close();
    });
    twkap::BrowseAPProofLimits();
    TagQue.free();
    // each vendor's totals: the discount and the net due on the line of "Vendor Totals:"
    std::multiset<std::vector<std::string>> printed;
    for (const auto& at : every("Vendor Totals:")) {
      const auto row = rightOf(at);
      std::vector<std::string> figures;
      for (size_t k = 0; k + 1 < row.size(); ++k)
        if (row[k] == "Discount:" || row[k] == "Net Due:") figures.push_back(row[k + 1]);
      printed.insert(figures);
    }
    EXPECT_EQ(printed, vendors);
    // the report's totals, each beside its caption in the report's box (the last of its captions)
    ASSERT_FALSE(besideEach("Net Due:").empty());
    EXPECT_EQ(besideEach("Net Due:").back(), amountText(report.net));
    EXPECT_EQ(besideEach("Discount:").back(), amountText(report.discount));
  }
}

// The GST / PST report's footer as its page prints it: a list of picked vendors 99 characters long
// whole, a longer one cut at its first blank from the 90th character on, "..." in place of the rest.
TEST_F(ProofWindows, TheGstFooterPrintsALongPickedListWholeOrCutAtABlank) {
  receivablesInvoice("AR-1", 500, 0, 10500);   // a page to print
  auto ids = [](uint32_t first, uint32_t n) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(first + i);
    return out;
  };
  auto line = [](const std::vector<uint32_t>& vendors, size_t n) {
    std::string s = "Vendors:";
    for (size_t i = 0; i < n; ++i) s += " " + std::to_string(vendors[i]);
    return s;
  };
  struct Case {
    const char* what;
    std::vector<uint32_t> vendors;
    size_t shown;   // the first ids printed
    bool cut;
  };
  const Case cases[] = {
      {"thirteen of six digits", ids(100001, 13), 13, false},
      {"eleven of eight digits", ids(10000001, 11), 9, true},
  };
  ASSERT_EQ(line(cases[0].vendors, 13).size(), 99u) << "printed whole";
  ASSERT_EQ(line(cases[1].vendors, 9).size(), 89u) << "the blank after it is the 90th character";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APLimitsRecord g;
    pr::primeFormat(g, pr::kGstFamily);
    g.ReportTitle = c.what;
    g.SelectedVendors = 2;
    pr::PickedLists lists;
    lists.vendors = c.vendors;
    std::string error;
    ASSERT_TRUE(pr::saveFormat(g, &lists, error)) << error;
    previewGst(g.LimitID);
    ASSERT_FALSE(every("Report Title: " + std::string(c.what)).empty()) << "the format's page";
    const Placed* at = startingWith("Vendors:");
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->text, line(c.vendors, c.shown) + (c.cut ? "..." : ""));
  }
}

// The GST / PST page totals each invoice under its province's name: a payables invoice's PST
// province by its name, or as its code when the code names no province; a receivables invoice's tax
// code province by its name, or under no province when the code is not one of the thirteen (a
// state's code, a province's in small letters).
TEST_F(ProofWindows, TheGstPageTotalsEachInvoiceUnderItsProvince) {
  struct Case {
    bool receivable;
    const char* code;
    long long gst;
    const char* total;   // the total it is counted in
  };
  const Case cases[] = {
      {false, "BC", 101, "Total AP for British Columbia"},
      {false, "ZZ", 202, "Total AP for ZZ"},
      {true, "ON", 303, "Total AR for Ontario"},
      {true, "CA", 404, "Total AR for"},
      {true, "on", 505, "Total AR for"},
  };
  std::map<std::string, long long> want;
  uint32_t n = 0;
  for (const Case& c : cases) {
    want[c.total] += c.gst;
    const std::string number = std::string(c.receivable ? "AR-" : "AP-") + c.code;
    if (c.receivable) {
      ARTCodeRecord code;
      code.RecordID = ++n;
      code.TaxCode = "T" + std::string(c.code);
      code.Province = c.code;
      code.Reporting = 1;
      twk_test::Records::put("ARTCode", code);
      ARInvRecord a;
      a.RecordID = n;
      a.CustomerID = 9;
      a.InvoiceNo = number;
      a.InvoiceDate = kToday;
      a.GSTAmount = centsAmount(c.gst);
      a.Total = centsAmount(10000 + c.gst);
      a.TaxCode = code.TaxCode.str();
      twk_test::Records::put("ARInv", a);
    } else {
      useBatch(kBatch);
      twkap::invoices::TradeEntry e = entryOf(1, {line(10000)});
      e.inv.InvoiceNo = number;
      e.inv.VATaxAmount = centsAmount(c.gst);
      e.inv.PSTProvince = c.code;
      twkap::invoices::totalsFromLines(e);
      store(e);
      const auto posted = postBatch();
      ASSERT_TRUE(posted.posted) << number << ": " << posted.problem;
    }
  }
  APLimitsRecord g;
  pr::primeFormat(g, pr::kGstFamily);
  previewGst(saved(g, "Provinces"));
  for (const auto& [total, gst] : want) {
    const auto at = every(total);
    ASSERT_EQ(at.size(), 1u) << total;
    EXPECT_EQ(underHeadings(at[0], {"GST Amount"}), (std::map<std::string, std::string>{{"GST Amount", amountText(gst)}})) << total;
  }
}

// Each line of the listing as its page prints it: with simplified descriptions by its own codes as
// its type keeps them, then its description (a ledger line by its account, a job line by job, cost
// code and change order, an equipment line by equipment and cost category, a stock line by item,
// location and bin, or by item and serial number when the item is serialized); without them by the
// account it was entered with. A subcontract's header line likewise: its job, cost code and change
// order, or the job with its name and the cost code with its description.
TEST_F(ProofWindows, EachLineDescribedByItsOwnCodesWhenSimplified) {
  costCode("J1");
  INMasterRecord bolt;
  bolt.ItemID = "BOLT";
  put("INMaster", bolt);
  INMasterRecord pump;
  pump.ItemID = "PUMP";
  pump.Serialized = 1;
  put("INMaster", pump);
  INSerialRecord serial;
  serial.SerialID = 42;
  serial.SerialNo = "SN-0042";
  serial.ItemID = "PUMP";
  put("INSerial", serial);
  struct Case {
    const char* description;
    std::function<void(APDetBRecord&)> set;
    const char* simplified;
  };
  const Case cases[] = {
      {"Office rent", [](APDetBRecord& l) { l.ControlAccount = "5150"; }, "5150 - Office rent"},
      {"Footings", [](APDetBRecord& l) {
         l.DetailType = "Job";
         l.JobID = "J1";
         l.CostCode = "100M";
         l.ChangeOrder = "CO-7";
       }, "J1 100M CO-7 - Footings"},
      {"Diesel", [](APDetBRecord& l) {
         l.DetailType = "Equipment";
         l.EquipmentID = "EQ-9";
         l.CostCategory = "FUEL";
       }, "EQ-9 FUEL - Diesel"},
      {"Bolts", [](APDetBRecord& l) {
         l.DetailType = "Inventory";
         l.ItemID = "BOLT";
         l.LocationID = "MAIN";
         l.BinID = "B4";
       }, "BOLT  MAIN   B4 - Bolts"},
      {"Pump", [](APDetBRecord& l) {
         l.DetailType = "Inventory";
         l.ItemID = "PUMP";
         l.SerialID = 42;
       }, "PUMP  SN: SN-0042 - Pump"},
  };
  useBatch(1);
  std::vector<APDetBRecord> lines;
  for (const Case& c : cases) {
    APDetBRecord l = line(1000);
    c.set(l);
    l.Description = c.description;
    l.AccountDisplay = std::string("Entered ") + c.description;
    lines.push_back(l);
  }
  twkap::invoices::TradeEntry e = entryOf(1, lines);
  store(e);
  sub(1, 2, "SUB-S", 50000);   // a subcontract of job J1, cost code 200S
  for (const bool simplified : {true, false}) {
    SCOPED_TRACE(simplified ? "simplified" : "as entered");
    APLimitsRecord f = format(false, false, false);
    f.PayStatusUnposted = simplified;   // "Show Simplified Detail Descriptions"
    previewProof(saved(f, simplified ? "Simplified" : "As entered"));
    for (const Case& c : cases) {
      const std::string want = simplified ? c.simplified : std::string("Entered ") + c.description + " - " + c.description;
      EXPECT_EQ(every(want).size(), 1u) << want;
    }
    // the subcontract's header line: its job and cost code, or "Job", the job and its name above the
    // cost code and its description
    EXPECT_EQ(startingWith("Job   J1") != nullptr, !simplified);
  }
}

// Each family's form holds its own groups and none of the others': the proof listing's references,
// invoice type, print order and check options; the sales-tax report's paid dates, states, job or
// non-job, print order, invoice types, report format and readability bars; the GST / PST report's
// dates, its customers (a range not chosen shown disabled) and readability bars. Only the sales-tax
// list duplicates a format and adds it to the favourites.
TEST_F(ProofWindows, EachFormHoldsItsFamilysGroupsOnly) {
  struct Case {
    const char* family;
    const char* title;
    std::vector<std::string> held, notHeld;
    const char* datesCaption;   // the dates box's caption, when the form has one
    const char* list;
    void (*browse)();
    bool copies;   // "Duplicate Highlighted Report" and "Add to Favorite Reports"
  };
  const Case cases[] = {
      {pr::kProofFamily, "Adding a Proof Listing", {"?RefGroup", "?TypeGroup", "?Order:E", "?OptionsGroup"},
       {"?DateGroup", "?StateGroup", "?Order:d", "?TypesGroup", "?FormatGroup", "?BarsGroup"}, nullptr, "Invoice Proof Listing",
       &twkap::BrowseAPProofLimits, false},
      {pr::kTaxFamily, "Adding a Tax Report", {"?DateGroup", "?StateGroup", "?NonJobGroup", "?Order:d", "?TypesGroup", "?FormatGroup", "?BarsGroup"},
       {"?RefGroup", "?TypeGroup", "?Order:E", "?OptionsGroup"}, "Select Invoice Paid Dates", "Sales Tax Report by State",
       &twkap::BrowseAPTaxReportLimits, true},
      {pr::kGstFamily, "Adding a GST / PST Report", {"?DateGroup", "?BarsGroup"},
       {"?RefGroup", "?TypeGroup", "?StateGroup", "?Order:E", "?Order:d", "?TypesGroup", "?FormatGroup", "?OptionsGroup"}, "Selected Dates",
       "GST / PST Reporting", &twkap::BrowseGSTPSTLimits, false},
  };
  auto holds = [](ui::Screen& s, const std::string& eq) {
    try {
      s.control(eq);
      return true;
    } catch (const std::out_of_range&) {
      return false;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    drv.onOpen(c.list, [&](ui::Screen& s) {
      EXPECT_EQ(holds(s, "?Copy"), c.copies);
      EXPECT_EQ(holds(s, "?Favorite"), c.copies);
      s.close();
    });
    c.browse();
    drv.onOpen(c.title, [&](ui::Screen& form) {
      for (const auto& eq : c.held) EXPECT_TRUE(holds(form, eq)) << eq;
      for (const auto& eq : c.notHeld) EXPECT_FALSE(holds(form, eq)) << eq;
      if (c.datesCaption) {
        EXPECT_EQ(form.text("?APL:SelectedDates"), c.datesCaption);
      }
      if (c.family == std::string(pr::kGstFamily)) {   // all customers: their range shown, not usable
        EXPECT_FALSE(form.hidden("?APL:RefFrom"));
        EXPECT_TRUE(form.disabled("?APL:RefFrom"));
      }
      form.press("?Cancel");
    });
    GlobalRequest = 1;
    if (c.family == std::string(pr::kProofFamily)) twkap::UpdateAPProofLimits();
    else if (c.family == std::string(pr::kTaxFamily)) twkap::UpdateAPTaxReportLimits();
    else twkap::UpdateGSTPSTLimits();
  }
}

// A report printed straight to the printer, from the format list or by the form's Save and Print,
// turns the preview back on for the next report.
TEST_F(ProofWindows, PrintingDirectlyTurnsThePreviewBackOn) {
  receivablesInvoice("AR-1", 500, 0, 10500);   // a page to print
  APLimitsRecord g;
  pr::primeFormat(g, pr::kGstFamily);
  saved(g, "Direct");
  struct Case {
    const char* what;
    bool form;   // Save and Print on the format's form, else Print on the list
  } cases[] = {{"from the list", false}, {"by Save and Print", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pdf = (dir_ / (std::string(c.what) + ".pdf")).string();
    GLO.PrintPreview = 0;
    drv.onOpen("GST / PST Reporting", [&](ui::Screen& s) {
      s.select("?Browse:1", 1);
      if (c.form) {
        drv.onOpen("Changing a GST / PST Report", [&](ui::Screen& f) {
          drv.answerPrintToFile(pdf);
          drv.onOpen("Printing Report", [](ui::Screen&) {});
          f.press("?SaveAndPrint");
          f.press("?Cancel");
        });
        s.press("?Change");
      } else {
        drv.answerPrintToFile(pdf);
        drv.onOpen("Printing Report", [](ui::Screen&) {});
        s.press("?Print");
      }
      s.close();
    });
    twkap::BrowseGSTPSTLimits();
    EXPECT_NE(twk_test::pdfText(pdf).find("AR-1"), std::string::npos) << "printed";
    EXPECT_EQ(GLO.PrintPreview, 1);
  }
}

}  // namespace
}  // namespace proof_test
