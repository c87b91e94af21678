// The proof listing and the tax reports of a company of one's own set up in Company Settings as a
// Canadian company (GST and PST) and as one without job cost, each report reached from the host's
// menus: what the page prints (its placed texts, none over another, the amount columns apart), what
// the export file holds, and the figures worked out again from the company's tables.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "host_books.h"
#include "report/output.h"
#include "report/page_check.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "rt/text.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/tax_mode.h"

namespace {

using host_books::HostBooks;
using namespace twkap;

// An amount as the reports print and export it: grouped thousands, two places, a leading minus.
std::string amountText(long long cents) {
  const bool minus = cents < 0;
  const unsigned long long a = static_cast<unsigned long long>(minus ? -cents : cents);
  std::string whole = std::to_string(a / 100);
  for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
  const unsigned long long c = a % 100;
  return (minus ? "-" : "") + whole + "." + (c < 10 ? "0" : "") + std::to_string(c);
}
bool isAmount(const std::string& t) {
  const std::string s = rt::clip(rt::left(t));
  return !s.empty() && s.find_first_not_of("-0123456789,.") == std::string::npos && s.find('.') != std::string::npos;
}

struct Placed {
  std::string text;
  int x = 0, y = 0, w = 0, page = 0;
};

class CompanyModes : public HostBooks {
 protected:
  void SetUp() override {
    HostBooks::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(account("2200", "GST Paid"), "");
    report::setPageObserver([this](const std::string&, const std::vector<std::string>& files) {
      std::vector<report::Page> pages;
      for (const auto& f : files) pages.push_back(report::readPage(f));
      if (const char* pictures = std::getenv("TWK_PICTURES"); pictures && !files.empty())   // for a reviewer's eye
        report::writePng(files.front(), std::string(pictures) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(printed_.size() + 1) + ".png", 100);
      printed_.push_back(std::move(pages));
    });
    GLO.PrintPreview = 1;
  }
  void TearDown() override {
    report::setPageObserver({});
    applyCompanyModes(SystemsRecord{});   // no Canada, job cost on: as the next test expects them
    HostBooks::TearDown();
  }

  // A vendor of the province (its state) whose invoices name the province's PST.
  void vendor(uint32_t id, const char* name, const char* province) {
    ASSERT_TRUE(builder_.saveVendor(id, [&](APVendorRecord& v) {
      v.VendorName = name;
      v.State = province;
      v.DefaultAccount = "5100";
    })) << builder_.answers.text();
  }
  // An invoice of the vendor in batch 1 entered as trade entry takes it: its lines (cents and tax
  // code: 1 GST and PST, 2 GST only, 3 PST only, 0 none), the tax button's GST and PST at the
  // company's rates, the PST spread over the lines; answers its batch id.
  uint32_t invoice(uint32_t vendor, const std::vector<std::pair<long long, uint8_t>>& lines, bool tax = true) {
    builder_.enterIn(1);
    std::vector<APDetBRecord> ls;
    for (const auto& [c, code] : lines) {
      APDetBRecord l = twk_test::CompanyBuilder::line(c);
      l.Taxable = code;
      ls.push_back(l);
    }
    invoices::TradeEntry e = builder_.entryOf(vendor, ls);
    if (tax) {
      const SystemsRecord company = readCompanySettings();
      const rt::Decimal pst = pstPercent(rt::clip(e.inv.PSTProvince.str())).value_or(rt::Decimal());
      EXPECT_TRUE(invoices::calculateTax(e, gstMode(company), company.VATaxPercent.value(), pst, rt::Decimal()));
      invoices::spreadOverLines(e, invoices::Spread::PST);
    }
    return builder_.store(e);
  }

  // Prints from the list window open: the highlighted format, with its export written to `path`.
  void printExported(ui::Screen& list, int row, const std::string& path) {
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Export This Report"));
    drv_.answerFile(path);
    list.select("?Browse:1", row);
    list.press("?Print");
  }
  // A new format of that title through the list's Insert: `fill` on the form, then OK.
  void added(ui::Screen& list, const char* title, const std::function<void(ui::Screen&)>& fill) {
    drv_.onOpen("Adding a", [&](ui::Screen& f) {
      f.type("?APL:ReportTitle", title);
      fill(f);
      f.press("?OK");
    });
    list.press("?Insert");
  }

  // The window shows everything it holds, on a screen of 1366 by 768 (the test's screen is smaller).
  static void fits(ui::Screen& f) {
    for (const auto& p : f.problems()) {
      int w = 0, h = 0;
      if (std::sscanf(p.c_str(), "the window (%dx%d", &w, &h) == 2 && p.find("within the screen") != std::string::npos) {
        EXPECT_TRUE(w <= 1366 && h <= 768) << p;
        continue;
      }
      ADD_FAILURE() << p;
    }
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  static bool hasLine(const std::vector<std::string>& lines, const std::string& want) {
    return std::find(lines.begin(), lines.end(), want) != lines.end();
  }

  // The texts the last report placed on its pages.
  std::vector<Placed> placed() const {
    std::vector<Placed> out;
    if (printed_.empty()) return out;
    const auto& pages = printed_.back();
    for (size_t p = 0; p < pages.size(); ++p)
      for (const auto& r : pages[p].records)
        if (r.kind == report::RecordKind::Text) out.push_back({rt::clip(rt::left(r.text)), r.x, r.y, r.w, int(p) + 1});
    return out;
  }
  bool printedText(const std::string& t) const {
    const auto all = placed();
    return std::any_of(all.begin(), all.end(), [&](const Placed& p) { return p.text == t; });
  }
  // The texts printed on the row of the first text `t` (same page, same line).
  std::vector<std::string> rowOf(const std::string& t) const {
    const auto all = placed();
    auto at = std::find_if(all.begin(), all.end(), [&](const Placed& p) { return p.text == t; });
    std::vector<std::string> out;
    if (at == all.end()) return out;
    for (const auto& p : all)
      if (p.page == at->page && std::abs(p.y - at->y) < 40) out.push_back(p.text);
    return out;
  }
  // The last report's pages as a reader sees them, and its amounts each in a box of its own.
  void pagesSound() const {
    ASSERT_FALSE(printed_.empty()) << "no report printed";
    for (const auto& page : printed_.back())
      for (const auto& p : report::pageProblems(page)) ADD_FAILURE() << "page " << page.number << ": " << p.what;
    const auto all = placed();
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const Placed &a = all[i], &b = all[j];
        if (a.page != b.page || std::abs(a.y - b.y) >= 40 || !isAmount(a.text) || !isAmount(b.text)) continue;
        EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x)
            << a.text << " at " << a.x << "+" << a.w << " and " << b.text << " at " << b.x << "+" << b.w << " share their room";
      }
  }

  std::vector<std::vector<report::Page>> printed_;
};

// ---- a Canadian company -----------------------------------------------------------------------

// Set up as Canadian in Company Settings; its invoices entered with GST and PST. The proof listing
// from the batch list heads the tax columns "GST      PST", prints each line's PST in its own column
// and the invoice's GST on its header (in both layouts, and in the export), its figures those of the
// company's tables; the GST / PST report of the posted invoices gives each province's totals and net
// due to the cent; the sales-tax list and form speak of provinces.
TEST_F(CompanyModes, ACanadianCompanyListsItsGstAndPst) {
  companySettings([&](host::CompanyWindow& w) {
    tick(w, "CanadaMode", true);
    type(w, "VATaxPercent", "5");
    type(w, "Province", "BC");
    type(w, "VATaxAccount", "2200");
  });
  ASSERT_TRUE(canadianTaxes());
  vendor(1, "Coastal Lumber", "BC");
  vendor(2, "Lakehead Steel", "ON");
  invoice(1, {{40000, 1}, {12550, 2}, {7725, 3}});
  invoice(2, {{123456, 1}});
  invoice(1, {{5000, 0}}, false);   // no tax at all
  // the figures the listing must show, from the batch's own tables
  const auto gst = sql_->rows("SELECT \"InvoiceID\", \"VATaxAmount\", \"ApprovedAmount\" FROM \"APInvB\" ORDER BY \"InvoiceID\"");
  ASSERT_EQ(gst.size(), 3u);
  ASSERT_EQ(std::stoll(gst[0][1]), 2628) << "5 % of 525.50";
  const auto pst = sql_->rows("SELECT \"PSTAmount\" FROM \"APDetB\" WHERE \"PSTAmount\" <> 0 ORDER BY \"InvoiceID\", \"PSTAmount\"");
  ASSERT_GE(pst.size(), 3u) << "the PST spread over the lines that bear it";
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvB\" WHERE \"ApprovedAmount\" <> \"PreTaxAmount\" + \"VATaxAmount\" + \"PSTAmount\""), 0);

  const std::string current = (folder_ / "current.txt").string(), older = (folder_ / "older.txt").string();
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& b) {
    b.select("?BROWSE:1", 1);
    b.press("?DASTAG");
    drv_.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
      added(s, "Current", [](ui::Screen&) {});
      added(s, "Older", [](ui::Screen& f) {
        f.check("?APL:SeparateByJob", true);
        f.choose("?APL:Orientation", 2);   // Landscape
      });
      printExported(s, cycle_test::rowTitled(s, "Current"), current);
      s.close();
    });
    b.press("?PROOFLIST");
    b.close();
  });
  choose("BrowseAPBatch");
  {
    SCOPED_TRACE("current layout");
    pagesSound();
    EXPECT_TRUE(printedText("GST      PST"));
    EXPECT_FALSE(printedText("Tax:")) << "a Canadian invoice keeps no sales tax";
    const auto row = rowOf("GST:");
    EXPECT_NE(std::find(row.begin(), row.end(), amountText(std::stoll(gst[0][1]))), row.end()) << "the first invoice's GST on its header";
    for (const auto& p : pst) EXPECT_TRUE(printedText(amountText(std::stoll(p[0])))) << "PST " << p[0];
    const auto lines = linesOf(fileText(current));
    for (const auto& g : gst)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find("\tGST:\t" + amountText(std::stoll(g[1]))) != std::string::npos;
      })) << "invoice " << g[0] << "'s GST in the export";
    long long gross = 0;
    for (const auto& g : gst) gross += std::stoll(g[2]);
    EXPECT_EQ(rowOf("Gross Due:").size() > 1 ? rowOf("Gross Due:")[1] : "", amountText(gross));
  }
  drv_.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    printExported(s, cycle_test::rowTitled(s, "Older"), older);
    s.close();
  });
  twkap::tagId(TagQue, 1);
  choose("BrowseAPProofLimits");
  {
    SCOPED_TRACE("older layout, landscape");
    pagesSound();
    EXPECT_GT(printed_.back().front().width, printed_.back().front().height);
    EXPECT_TRUE(printedText("Retainage:"));
    EXPECT_TRUE(printedText("GST      PST"));
    const auto row = rowOf("GST:");
    EXPECT_NE(std::find(row.begin(), row.end(), amountText(std::stoll(gst[0][1]))), row.end()) << "the first invoice's GST on its header";
    for (const auto& p : pst) EXPECT_TRUE(printedText(amountText(std::stoll(p[0])))) << "PST " << p[0];
  }
  TagQue.free();

  // posted, then the GST / PST report of the posted invoices
  const PostingResult posted = builder_.postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  const std::string gstFile = (folder_ / "gstpst.txt").string();
  drv_.onOpen("GST / PST Reporting", [&](ui::Screen& s) {
    added(s, "Quarter", [](ui::Screen&) {});
    printExported(s, cycle_test::rowTitled(s, "Quarter"), gstFile);
    s.close();
  });
  choose("BrowseGSTPSTLimits");
  pagesSound();
  const auto report = linesOf(fileText(gstFile));
  const std::map<std::string, std::string> names{{"BC", "British Columbia"}, {"ON", "Ontario"}};
  long long netGst = 0, netPst = 0;
  for (const auto& p : sql_->rows("SELECT \"PSTProvince\", SUM(\"ApprovedAmount\"), SUM(\"VATaxAmount\"), SUM(\"PSTAmount\") FROM \"APInv\" "
                                  "WHERE \"VATaxAmount\" <> 0 OR \"PSTAmount\" <> 0 GROUP BY \"PSTProvince\"")) {
    SCOPED_TRACE(p[0]);
    ASSERT_TRUE(names.count(p[0]));
    const std::string name = names.at(p[0]);
    const long long amount = std::stoll(p[1]), g = std::stoll(p[2]), s = std::stoll(p[3]);
    netGst -= g, netPst -= s;
    EXPECT_TRUE(hasLine(report, "\tTotal AP for " + name + "\t\t" + amountText(amount) + "\t" + amountText(g) + "\t" + amountText(s)));
    EXPECT_TRUE(hasLine(report, "\tTotal AR for " + name + "\t\t0.00\t0.00\t0.00")) << "nothing collected: zeros";
    EXPECT_TRUE(hasLine(report, "\t\tNet Due for " + name + "\t\t" + amountText(-g) + "\t" + amountText(-s)));
    const auto row = rowOf("Total AP for " + name);
    EXPECT_NE(std::find(row.begin(), row.end(), amountText(g)), row.end()) << "printed";
  }
  EXPECT_TRUE(hasLine(report, "\t\tTotal Net Due:\t\t" + amountText(netGst) + "\t" + amountText(netPst)));
  // The PST paid to vendors, netted in the PST column, is said to be no credit to claim back: above
  // each net line with it (and above the total), so that the net's minus is read with it, the caption
  // and that PST as paid, on the page and in the export, each figure the vendors' PST of the province
  // on file.
  {
    const std::string caption = "PST paid to vendors (a cost, not claimable back) is in the net below:";
    const auto at = placed();
    for (const auto& [code, name] : names) {
      auto net = std::find_if(at.begin(), at.end(), [&](const Placed& p) { return p.text == "Net Due for " + name; });
      if (net == at.end()) continue;
      const bool above = std::any_of(at.begin(), at.end(), [&](const Placed& p) {
        return p.text == caption && p.page == net->page && p.y < net->y && net->y - p.y < 400;
      });
      EXPECT_TRUE(above) << "the vendors' PST stands right above \"Net Due for " << name << "\"";
    }
    for (size_t l = 0; l + 1 < report.size(); ++l) {
      if (report[l].rfind("\t\tNet Due for ", 0) == 0) {
        EXPECT_EQ(report[l + 1].find(caption), std::string::npos) << "not under the net line";
      }
    }
    std::vector<std::string> want, printed, exported;
    for (const auto& p : sql_->rows("SELECT SUM(\"PSTAmount\") FROM \"APInv\" GROUP BY \"PSTProvince\" HAVING SUM(\"PSTAmount\") <> 0"))
      want.push_back(amountText(-std::stoll(p[0])));
    ASSERT_GE(want.size(), 2u) << "PST paid in two provinces";
    want.push_back(amountText(netPst));   // nothing collected: the total net PST is the vendors' PST
    const auto all = placed();
    for (const auto& c : all)
      if (c.text == caption)
        for (const auto& p : all)
          if (p.page == c.page && std::abs(p.y - c.y) < 40 && p.x > c.x) printed.push_back(p.text);
    for (const auto& l : report)
      if (l.rfind("\t\t" + caption + "\t\t\t", 0) == 0) exported.push_back(l.substr(l.rfind('\t') + 1));
    std::sort(want.begin(), want.end());
    std::sort(printed.begin(), printed.end());
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(printed, want);
    EXPECT_EQ(exported, want);
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInv\" WHERE \"VATaxAmount\" = 0 AND \"PSTAmount\" = 0"), 1) << "the untaxed invoice";
  EXPECT_FALSE(std::any_of(report.begin(), report.end(), [](const std::string& l) { return l.find("\t50.00\t") != std::string::npos; }))
      << "an invoice without GST or PST is not listed";

  // the sales-tax list and its form, by province
  drv_.onOpen("Tax Report by Province", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Tax Report", [&](ui::Screen& f) {
      const auto items = f.control("?APL:LabelFormat").items();
      EXPECT_EQ(f.text("?StateGroup"), "Provinces");
      EXPECT_NE(std::find(items.begin(), items.end(), "BC"), items.end());
      EXPECT_EQ(std::find(items.begin(), items.end(), "CA"), items.end()) << "no states of the United States";
      EXPECT_FALSE(f.hidden("?JobGroup")) << "job cost is installed";
      fits(f);
      f.press("?Cancel");
    });
    s.press("?Insert");
    s.close();
  });
  choose("BrowseAPTaxReportLimits");
}

// ---- a company without job cost -----------------------------------------------------------------

// A format made while job cost was installed, subcontract invoices of jobs only; job cost then taken
// off in Company Settings. The proof form offers no job, invoice-type, non-job or overpayment choice,
// the sales-tax form no jobs, invoice types or job choice; the listing lists every invoice whatever
// the format held of those, heads the lines "Account", shows no retention, backcharge, job hash or
// default job, and its footer names no jobs or invoice types; its totals are the batch's.
TEST_F(CompanyModes, ACompanyWithoutJobCostListsItsInvoicesByAccount) {
  drv_.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    added(s, "Subcontracts", [](ui::Screen& f) {
      f.check("?APL:NonJob", false);
      f.choose("?APL:InvoiceType", 2);   // Subcontract
    });
    s.close();
  });
  choose("BrowseAPProofLimits");
  ASSERT_EQ(sql_->rows("SELECT \"InvoiceType\", \"NonJob\" FROM \"APLimits\" WHERE \"ReportTitle\" = 'Subcontracts'").at(0),
            (std::vector<std::string>{"S", "0"}));

  companySettings([&](host::CompanyWindow& w) { tick(w, "NoJobCost", false); });   // "Job cost is installed", cleared
  ASSERT_EQ(GENERIC, 1);
  vendor(1, "Harbor Office Supply", "OR");
  vendor(2, "Astoria Printing", "OR");
  invoice(1, {{25000, 0}, {1999, 0}}, false);
  invoice(2, {{100000, 0}}, false);
  const long long gross = number("SELECT SUM(\"ApprovedAmount\") FROM \"APInvB\"");
  ASSERT_EQ(gross, 126999);

  const std::string current = (folder_ / "current.txt").string();
  drv_.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    drv_.onOpen("Changing a Proof Listing", [&](ui::Screen& f) {
      for (const char* c : {"?JobGroup", "?TypeGroup", "?APL:NonJob", "?APL:Overpayments"}) EXPECT_TRUE(f.hidden(c)) << c;
      EXPECT_FALSE(f.hidden("?APL:DuplicateNumber"));
      EXPECT_FALSE(f.hidden("?APL:SeparateByJob"));
      fits(f);
      f.press("?OK");
    });
    s.select("?Browse:1", cycle_test::rowTitled(s, "Subcontracts"));
    s.press("?Change");
    added(s, "Whole batch, older layout", [](ui::Screen& f) {
      f.check("?APL:SeparateByJob", true);
    });
    printExported(s, cycle_test::rowTitled(s, "Subcontracts"), current);
    s.close();
  });
  twkap::tagId(TagQue, 1);
  choose("BrowseAPProofLimits");
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout ? "older layout" : "current layout");
    if (layout) {
      drv_.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
        printExported(s, cycle_test::rowTitled(s, "Whole batch, older layout"), (folder_ / "older.txt").string());
        s.close();
      });
      choose("BrowseAPProofLimits");
    }
    pagesSound();
    EXPECT_TRUE(printedText("Account"));
    EXPECT_FALSE(printedText("Job/Account"));
    for (const char* gone : {"Retention:", "Retainage:", "Backcharge:", "Job Numbers:", "Net:", "(Total Cost - Retention)",
                             "Default Job:", "All Jobs", "Non-Job Invoices Printed", "Job Invoices Only",
                             "Trade and Subcontract Invoices", "Subcontract Invoices Only"})
      EXPECT_FALSE(printedText(gone)) << gone;
    EXPECT_TRUE(printedText("Total Cost + Not Approved"));
    const auto all = placed();
    for (std::string v : {"Harbor Office Supply", "Astoria Printing"}) {
      if (layout == 0) v = (v[0] == 'H' ? "(1) " : "(2) ") + v;
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Placed& p) { return p.text.rfind(v, 0) == 0; })) << v << ": every invoice listed";
    }
    const auto row = rowOf("Gross Due:");
    EXPECT_NE(std::find(row.begin(), row.end(), amountText(gross)), row.end()) << "the batch's gross";
  }
  TagQue.free();
  const std::string lines = fileText(current);
  EXPECT_NE(lines.find("Total Amount of this Invoice:\t\t" + amountText(100000)), std::string::npos) << lines;

  // no invoice carries GST or PST: the GST / PST report has nothing to preview
  drv_.onOpen("GST / PST Reporting", [&](ui::Screen& s) {
    added(s, "Quarter", [](ui::Screen& f) {   // its form hides nothing without job cost
      for (const char* c : {"?VendorGroup", "?CustomerGroup", "?DateGroup", "?BarsGroup"}) EXPECT_FALSE(f.hidden(c)) << c;
      fits(f);
    });
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(1);
    s.select("?Browse:1", cycle_test::rowTitled(s, "Quarter"));
    s.press("?Print");
    s.close();
  });
  const size_t before = printed_.size();
  choose("BrowseGSTPSTLimits");
  EXPECT_TRUE(printed_.size() == before || printed_.back().empty()) << "no page";
  EXPECT_TRUE(std::any_of(drv_.shown().begin(), drv_.shown().end(),
                          [](const std::string& m) { return m.find("|Nothing to Preview.") != std::string::npos; }));

  drv_.onOpen("Sales Tax Report by State", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Tax Report", [&](ui::Screen& f) {
      for (const char* c : {"?JobGroup", "?TypesGroup", "?NonJobGroup"}) EXPECT_TRUE(f.hidden(c)) << c;
      EXPECT_FALSE(f.hidden("?StateGroup"));
      fits(f);
      f.press("?Cancel");
    });
    s.press("?Insert");
    s.close();
  });
  choose("BrowseAPTaxReportLimits");
}

}  // namespace
