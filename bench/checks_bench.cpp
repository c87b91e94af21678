// The check run at size (small: 200 checks, 2,000 payments grouped).
//  - BM_CheckRun: 5,000 checks with their stubs through the print records, a layout writing
//    the pass PDF through page files, and the cut into one PDF per check; side by side with drawing
//    the same pages straight onto a QPdfWriter and splitting that file with qpdf. Counters: the
//    seconds of each path, their ratio (direct / run: 1.0 = as fast as the direct path) and the
//    growth of resident memory over the run.
//  - BM_GroupPayments: grouping 50,000 pending payments into checks (marks written in one
//    transaction); side by side with reading and writing the same payments without grouping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "db/file.h"
#include "payables_company.h"
#include "pdf/document.h"
#include "report/output.h"
#include "report/pagefile.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/tempfiles.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace {

using namespace twkap;
using namespace twkap::checks;
namespace fs = std::filesystem;

using payables_bench::must;
using payables_bench::put;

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

// A company with `payments` pending payments, `perVendor` to a vendor, one invoice each.
void company(const std::string& path, int payments, int perVendor, bool separateChecks) {
  fs::remove(path);
  db::Database d;
  must(d.Open(path), "open");
  db::Database::setCurrent(&d);
  db::Transaction work(&d, 10);
  must(work.begun(), "begin");
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.CompanyName = "Quarry Road Builders";
  sys.CheckFormat = "9020";
  put("Systems", sys);
  GLMasterRecord g;
  g.Account = "1000";
  g.NextCheckNumber = rt::Decimal(1001);
  put("GLMaster", g);
  GLBankRecord b;
  b.Account = "1000";
  b.BankLine1 = "First Quarry Bank";
  b.ABARouting = "021000021";
  b.BankAccount = "55501234";
  put("GLBank", b);
  UserFileRecord u;   // the clerk who prints the run holds the right to
  u.UserID = "ADM";
  u.PostAPInvoices = 1;
  put("UserFile", u);
  for (int v = 1; v <= (payments + perVendor - 1) / perVendor; ++v) {
    APVendorRecord ven;
    ven.VendorID = uint32_t(v);
    ven.VendorName = "Vendor " + std::to_string(v) + " Supply Company";
    ven.Address = std::to_string(v) + " Main Street";
    ven.City = "Quarry";
    ven.State = "ON";
    ven.Zip = "K0K 1A0";
    ven.SeparateChecks = separateChecks;
    put("APVendor", ven);
  }
  for (int k = 1; k <= payments; ++k) {
    APInvRecord i;
    i.InvoiceID = uint32_t(k);
    i.VendorID = uint32_t((k - 1) / perVendor + 1);
    i.Type = "T";
    i.InvoiceNo = "INV-" + std::to_string(k);
    i.InvoiceDate = rt::date(6, 1, 2026);
    i.ApprovedAmount = rt::Decimal::fromScaled(10000 + k, 2);
    i.PendingPayments = i.ApprovedAmount;
    i.Posted = 1;
    put("APInv", i);
    APInvPmtRecord p;
    p.RecordID = uint32_t(k);
    p.InvoiceID = uint32_t(k);
    p.AmountPaid = i.ApprovedAmount;
    put("APInvPmt", p);
  }
  must(work.Commit(), "commit");
  db::Database::setCurrent(nullptr);
}

// The layout of the run: one page per print record, through page files, into the pass PDF.
CheckLayoutResult benchLayout(const CheckLayoutCall& call) {
  const std::string dir = rt::tempFolder();
  std::vector<std::string> files;
  int n = 0;
  for (const auto& r : call.run.PrintRecords) {
    report::PageWriter w(8500, 7000, ++n);
    uint16_t f = w.font({"Arial", 1000, 0});
    int y = 300;
    for (const std::string& text : {"Check " + r.CheckNumber.str(), r.VendorPrintName.str(),
                                    "Amount " + rt::Picture("@n-15.2").format(r.TotalNetAmount.value()),
                                    r.Invoice1.str() + "  " + r.Description1.str()}) {
      report::Record rec;
      rec.kind = report::RecordKind::Text;
      rec.x = 300;
      rec.y = y;
      rec.w = 7000;
      rec.h = 200;
      rec.font = f;
      rec.text = text;
      w.add(rec);
      y += 250;
    }
    files.push_back(dir + "/check-page-" + std::to_string(n) + ".twp");
    w.save(files.back(), false);
  }
  report::writePdf(files, call.pdfFile);
  for (const auto& p : files) std::remove(p.c_str());
  CheckLayoutResult res;
  res.pages = n;
  return res;
}

// The same pages drawn straight onto a QPdfWriter, cut into one file per page with qpdf.
double direct(const std::vector<APCPrintRecord>& records, const std::string& dir) {
  auto t0 = twkbench::Clock::now();
  const std::string pdf = dir + "/direct.pdf";
  {
    QPdfWriter w(QString::fromStdString(pdf));
    w.setResolution(1000);
    w.setPageSize(QPageSize(QSizeF(8.5, 7), QPageSize::Inch));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    QFont font("Liberation Sans");
    font.setPixelSize(139);
    p.setFont(font);
    QFontMetricsF fm(font);
    bool first = true;
    for (const auto& r : records) {
      if (!first) w.newPage();
      first = false;
      double y = 300;
      for (const std::string& text : {"Check " + r.CheckNumber.str(), r.VendorPrintName.str(),
                                      "Amount " + rt::Picture("@n-15.2").format(r.TotalNetAmount.value()),
                                      r.Invoice1.str() + "  " + r.Description1.str()}) {
        p.drawText(QPointF(300, y + fm.ascent()), QString::fromStdString(text));
        y += 250;
      }
    }
  }
  std::vector<pdf::PageRange> ranges;
  std::vector<std::string> outs;
  for (int k = 1; k <= int(records.size()); ++k) {
    ranges.push_back({k, k});
    outs.push_back(dir + "/direct-" + std::to_string(k) + ".pdf");
  }
  pdf::split(pdf, ranges, outs);
  const double s = seconds(t0);
  for (const auto& o : outs) std::remove(o.c_str());
  std::remove(pdf.c_str());
  return s;
}

void BM_CheckRun(benchmark::State& state) {
  const std::string dir = rt::tempFolder();
  const std::string path = dir + "/checks.db";
  company(path, int(twkbench::sized(5000, 200)), 10, true);
  db::Database d;
  must(d.Open(path), "open");
  db::Database::setCurrent(&d);
  registerCheckLayout("PrintAP9020", benchLayout);
  AppDataFolder = dir;
  double runTotal = 0, directTotal = 0;
  long growth = 0;
  size_t checks = 0;
  for (auto _ : state) {
    CheckRunState run;
    Grouping g = groupPaymentsIntoChecks({});
    run.PayQueue = g.available;
    run.CheckingAccount = "1000";
    run.CheckDate = rt::date(6, 15, 2026);
    run.FirstCheck = 1001;
    run.CheckOrder = "N";
    chooseCheckFormat(run, "1000");
    long before = residentKb();
    auto t0 = twkbench::Clock::now();
    DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {});
    runTotal += seconds(t0);
    growth = std::max(growth, residentKb() - before);
    if (!r.completed) throw std::runtime_error(r.problem);
    checks = run.CheckPdfQueue.size();
    directTotal += direct(run.PrintRecords, dir);
    deleteRunFiles(run);
  }
  unregisterCheckLayout("PrintAP9020");
  db::Database::setCurrent(nullptr);
  d.Close();
  fs::remove(path);
  state.counters["checks"] = double(checks);
  state.counters["run_s"] = runTotal / double(state.iterations());
  state.counters["direct_s"] = directTotal / double(state.iterations());
  state.counters["speed_ratio"] = directTotal / runTotal;
  state.counters["run_rss_growth_MB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_CheckRun)->Unit(benchmark::kSecond)->Iterations(2);

void BM_GroupPayments(benchmark::State& state) {
  const std::string dir = rt::tempFolder();
  const std::string path = dir + "/group.db";
  company(path, int(twkbench::sized(50000, 2000)), 5, false);
  db::Database d;
  must(d.Open(path), "open");
  db::Database::setCurrent(&d);
  // Each way runs nine times, in turns, and the medians are counted: a run of the small size takes
  // tens of milliseconds, and the machine's other work moved a single pair's ratio by half (the
  // median of five still went from 2.0x to 3.3x between runs of one build).
  std::vector<double> groupRuns, plainRuns;
  size_t checks = 0;
  for (auto _ : state) {
    auto t0 = twkbench::Clock::now();
    Grouping g = groupPaymentsIntoChecks({});
    groupRuns.push_back(seconds(t0));
    checks = g.available.size();
    // The plain way: read every payment and write its mark, in one transaction, no grouping.
    t0 = twkbench::Clock::now();
    {
      db::Buffer<APInvPmtRecord> b("APInvPmt");
      db::Access<APInvPmtRecord> a(b);
      db::Transaction work2(&d, 5);
      must(work2.begun(), "begin");
      a.SetFile();
      std::vector<std::pair<APInvPmtRecord, std::pair<int64_t, int64_t>>> rows;
      while (a.TryNext() == db::Level::Benign) rows.push_back({b.rec(), {b.rowId(), b.revision()}});
      for (auto& [rec, row] : rows) {
        b = rec;
        b.setRow(row.first, row.second);
        b.Posted = 0;
        must(a.Update(), "update");
      }
      must(work2.Commit(), "commit");
    }
    plainRuns.push_back(seconds(t0));
  }
  db::Database::setCurrent(nullptr);
  d.Close();
  fs::remove(path);
  state.counters["checks"] = double(checks);
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["group_s"] = median(groupRuns);
  state.counters["plain_read_write_s"] = median(plainRuns);
}
BENCHMARK(BM_GroupPayments)->Unit(benchmark::kSecond)->Iterations(9);

}  // namespace

const bool goals = [] {
  twkbench::goal("the check run through its layout and PDF cut, against drawing and splitting directly",
                 [](const twkbench::Figures& f) {
                   const double r = f.counter("BM_CheckRun", "speed_ratio");
                   return twkbench::Outcome{twkbench::fixed(r) + "x the direct speed for " +
                                                twkbench::fixed(f.counter("BM_CheckRun", "checks"), 0) + " checks",
                                            "at least 0.5x", r >= 0.5};
                 });
  twkbench::goal("memory of the check run", [](const twkbench::Figures& f) {
    const double mb = f.counter("BM_CheckRun", "run_rss_growth_MB");
    return twkbench::Outcome{twkbench::fixed(mb, 1) + " MB growth", "under 150 MB", mb < 150};
  });
  twkbench::goal("grouping payments into checks, against reading and marking them plainly", [](const twkbench::Figures& f) {
    const double r = f.counter("BM_GroupPayments", "group_s") / f.counter("BM_GroupPayments", "plain_read_write_s");
    return twkbench::Outcome{twkbench::fixed(r) + "x the plain time", "at most 3x", r <= 3};
  });
  return true;
}();

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qtArgc = 1;
  QApplication app(qtArgc, argv);
  twkap::declareDictionary();
  twkap::UserID = "ADM";
  return twkbench::main(argc, argv, "checks_bench");
}
