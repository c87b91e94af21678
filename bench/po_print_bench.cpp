// 1,000 purchase orders of five lines each, saved through the PO rules, printed as one batch on the
// standard PO form to a PDF, side by side with drawing the same texts (header block, lines, totals)
// straight onto a QPdfWriter in one loop, in turns.  Counters: the seconds of each path (the median
// of its rounds), their ratio (direct / form: 1.0 = as fast as the direct loop) and the growth of the
// process's resident memory while the form's pages are made.  Small: 20 POs.
#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace {

using namespace twkap;
namespace fs = std::filesystem;

int kPOs = 1000;
constexpr int kLines = 5;
db::Database company;
fs::path folder;

long residentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}
double seconds(twkbench::Clock::time_point since) {
  return std::chrono::duration<double>(twkbench::Clock::now() - since).count();
}

// The company: settings, a vendor and the POs, each saved through the PO rules.
void makeCompany() {
  folder = twkbench::companyFolder("twk-po-print-bench");
  fs::remove_all(folder);
  fs::create_directories(folder);
  declareDictionary();
  if (company.Open((folder / "company.db").string()) != db::Level::Benign) throw std::runtime_error("no company");
  db::Database::setCurrent(&company);
  DataPath = folder.string();
  UserID = "ADM";
  CompanyName = "Bench Builders";
  {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.Open();
    b.CompanyName = "Bench Builders";
    b.Address1 = "1 Quarry Road";
    b.City = "Dover";
    b.State = "DE";
    b.Zip = "19901";
    b.NextPONumber = 1;
    a.Insert();
    db::Buffer<APVendorRecord> v("APVendor");
    db::Access<APVendorRecord> va(v);
    va.Open();
    v.VendorID = 1;
    v.VendorName = "Bench Supply";
    v.Address = "2 Mill Lane";
    v.City = "Dover";
    v.State = "DE";
    v.Active = 1;
    va.Insert();
  }
  for (int i = 0; i < kPOs; ++i) {
    POMasterRecord h;
    h.VendorID = 1;
    h.PONumber = std::to_string(10000 + i);
    h.IssueDate = rt::today();
    h.TaxRate = 6.0;
    std::vector<PODetailRecord> lines;
    for (int k = 0; k < kLines; ++k) {
      PODetailRecord l;
      l.DetailType = "G/L Account";
      l.Account = "5000";
      l.ItemID = "ITEM" + std::to_string(k);
      l.Description = "Line item " + std::to_string(k) + " of order " + std::to_string(i);
      l.QtyOrdered = rt::Decimal(k + 1);
      l.UnitPrice = 12.5;
      l.TotalAmount = rt::Decimal::fromScaled(1250 * (k + 1), 2);
      l.Taxable = 1;
      l.SequenceNo = uint32_t(k + 1);
      lines.push_back(l);
    }
    po::applyTotals(h, po::totalsOf(h, lines, false, 0), false);
    if (!po::savePO(h, lines, true, 0).ok) throw std::runtime_error("PO not saved");
  }
  po_print::PrintState& st = po_print::state();
  st.printCondition = "All";
  st.assignPONumber = "N";
  DecimalVariable = rt::Decimal(0);
  if (po_print::CREATEPOPRINT() != kPOs) throw std::runtime_error("print records not made");
}

// The same texts drawn straight onto a QPdfWriter: one page per PO with its header block, lines
// and totals.
double direct(const std::string& pdf) {
  auto t0 = twkbench::Clock::now();
  QPdfWriter w(QString::fromStdString(pdf));
  w.setResolution(1000);
  w.setPageSize(QPageSize(QPageSize::Letter));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&w);
  QFont font("Liberation Sans"), bold("Liberation Sans");
  font.setPixelSize(111);
  bold.setPixelSize(111);
  bold.setBold(true);
  p.setFont(font);
  QFontMetricsF fm(font);
  p.setPen(QPen(Qt::black, 10));
  auto text = [&](double x, double y, const std::string& s) { p.drawText(QPointF(x, y + fm.ascent()), QString::fromStdString(s)); };
  // the form's headings are bold, its values regular: the same two faces here
  auto heading = [&](double x, double y, const std::string& s) {
    p.setFont(bold);
    text(x, y, s);
    p.setFont(font);
  };
  const auto records = po_print::userRecords();
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) w.newPage();
    const auto& r = records[i];
    const char* heads[] = {"PURCHASE ORDER", "ISSUE DATE:", "VENDOR", "SHIP TO", "PURCH. AGENT", "CONTACT", "DELIVERY DATE",
                           "SHIP VIA", "F.O.B.", "INSTRUCTIONS", "PROJECT", "JOB #", "TERMS", "VENDOR PHONE:", "VENDOR FAX:",
                           "PAGE:", "ITEM", "QUANTITY", "MATERIALS AND/OR SERVICES TO BE FURNISHED", "UNIT", "PRICE", "AMOUNT"};
    int k = 0;
    for (const char* h : heads) heading(250 + (k % 5) * 1500, 300 + (k / 5) * 400, h), ++k;
    text(5350, 640, "NUMBER: " + r.PONumber.str());
    text(1900, 300, "Bench Builders");
    text(1900, 480, "1 Quarry Road");
    text(1900, 660, "Dover, DE 19901");
    text(7000, 1000, rt::Picture("@d1").format(static_cast<long long>(r.IssueDate)));
    text(7000, 3100, std::to_string(i + 1) + " of " + std::to_string(records.size()));
    text(310, 1560, "Bench Supply");
    text(310, 1740, r.VendorLine1.str());
    text(310, 1920, r.VendorLine2.str());
    p.drawRect(QRectF(250, 1350, 3900, 1000));
    p.drawRect(QRectF(4350, 1350, 3900, 1000));
    p.drawLine(QPointF(250, 3560), QPointF(8250, 3560));
    for (const auto& l : po_print::linesFor(r)) {
      const double y = 3900 + (l.SequenceNo - 1) * 175;
      text(250, y, l.ItemID.str());
      text(2300, y, rt::Decimal(l.QtyOrdered).toString());
      text(3150, y, l.Description.str());
      text(6150, y, rt::Decimal::fromDouble(l.UnitPrice, 5).toString());
      text(7150, y, rt::Decimal(l.TotalAmount).toString());
    }
    text(5250, 9000, "Subtotal:");
    text(6950, 9000, rt::Decimal(r.PreTaxAmount).toString());
    text(5250, 9175, "Tax (6.000%):");
    text(6950, 9175, rt::Decimal(r.TaxAmount).toString());
    text(5250, 9560, "TOTAL SUM OF");
    text(6950, 9560, rt::Decimal(r.POAmount).toString());
    text(250, 10120, "Bench Builders");
    text(4450, 10120, "Bench Supply");
    text(250, 10300, "By_________________________________  Date_____________");
    text(4450, 10300, "By_________________________________  Date_____________");
  }
  p.end();
  return seconds(t0);
}

double throughForm(const std::string& pdf, long& growthKb) {
  auto t0 = twkbench::Clock::now();
  const long before = residentKb();
  const int pages = WritePurchaseOrdersPdf(pdf);
  growthKb = residentKb() - before;
  if (pages != kPOs) throw std::runtime_error("the form made " + std::to_string(pages) + " pages");
  return seconds(t0);
}

// The two paths run in turns, five rounds each (seven small), the order turned about each round,
// and the median of each is counted (small, the least: see twkbench::inTurns): work that comes and
// goes beside the program falls on both alike. The memory figure is the form's first run's.
void BM_PurchaseOrdersToPdf(benchmark::State& state) {
  twkbench::InTurns t;
  long growth = -1;
  for (auto _ : state) {
    t = twkbench::inTurns(
        twkbench::small() ? 7 : 5,
        [&] {
          long g = 0;
          const double s = throughForm((folder / "form.pdf").string(), g);
          if (growth < 0) growth = g;
          return s;
        },
        [&] { return direct((folder / "direct.pdf").string()); });
  }
  state.counters["form_s"] = t.program;
  state.counters["direct_s"] = t.plain;
  state.counters["speed_ratio"] = t.plain / t.program;
  state.counters["pages_rss_growth_MB"] = growth / 1024.0;
}
BENCHMARK(BM_PurchaseOrdersToPdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

const bool goals = [] {
  twkbench::goal("POs to PDF on the standard form, against drawing them directly", [](const twkbench::Figures& f) {
    const double r = f.counter("BM_PurchaseOrdersToPdf", "speed_ratio");
    return twkbench::Outcome{twkbench::fixed(r) + "x the direct speed", "at least 0.5x", r >= 0.5};
  });
  twkbench::goal("memory of the POs' pages", [](const twkbench::Figures& f) {
    const double mb = f.counter("BM_PurchaseOrdersToPdf", "pages_rss_growth_MB");
    return twkbench::Outcome{twkbench::fixed(mb, 1) + " MB growth for " + std::to_string(kPOs) + " POs", "under 100 MB",
                             mb < 100};
  });
  return true;
}();

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return twkbench::main(argc, argv, "po_print_bench", [] {
    kPOs = int(twkbench::sized(kPOs, 20));
    makeCompany();
    return 0;
  }, [] {
    db::Database::setCurrent(nullptr);
    company.Close();
  });
}
