// A 1,000-page listing (50 lines a page) from bands to a finished PDF, side by side with drawing the
// same texts and lines straight onto a QPdfWriter in one loop.  Counters: the seconds of each path,
// their ratio (direct / report: 1.0 = as fast as the direct loop) and the growth of the process's
// resident memory while the report's pages accumulate. Small: 20 pages.
#include "bench_support.h"
#include "report/output.h"
#include "report/report.h"
#include "rt/tempfiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

int kPages = 1000;
constexpr int kLines = 50;

struct Line {
  std::string id, name, amount;
};

// Both paths build their rows here, so they draw the same text. The cents run from 10 to 99 and
// need no padding: row 3000 has id 103000 and amount 11000.40 (111000 % 100000, then 10 + 30).
Line lineOf(int i) {
  return {std::to_string(100000 + i), "Vendor number " + std::to_string(i) + " Supply Company",
          std::to_string(i * 37 % 100000) + "." + std::to_string(10 + i % 90)};
}

// At 1,000 units to the inch, as in direct(), a Letter page is 11,000 high; less 500 at top and
// bottom, that leaves room for kLines bands of 200. A change of position or height here must be
// made in direct() too, or the two stop drawing the same page.
report::Layout layout() {
  using namespace report;
  Layout l;
  l.paper.top = l.paper.bottom = 500;
  auto& d = l.addDetail("detail", 200);
  d.add(fieldControl("?ID", "", 0, 0, 800, 150));
  d.add(fieldControl("?Name", "", 900, 0, 4000, 150));
  d.add(fieldControl("?Amount", "", 6000, 0, 1500, 150, {}, Align::Right));
  d.add(lineControl("?Rule", 0, 180, 7500, 0, 5));
  return l;
}

// Resident memory of the process now, in kilobytes.
long residentKb() {
  long pages = 0, resident = 0;
  // The figures in statm are counts of memory pages, the second being the resident part: 2,560
  // pages of 4 KB give 10,240. A file that cannot be opened or parsed gives 0.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double seconds(twkbench::Clock::time_point since) {
  return std::chrono::duration<double>(twkbench::Clock::now() - since).count();
}

// Bands → page files → PDF.
double throughReport(const std::string& pdf, long& memoryGrowthKb) {
  auto t0 = twkbench::Clock::now();
  long before = residentKb();
  report::Report r(layout());
  auto& d = r.band("detail");
  for (int i = 0; i < kPages * kLines; ++i) {
    Line l = lineOf(i);
    d.set("?ID", l.id);
    d.set("?Name", l.name);
    d.set("?Amount", l.amount);
    r.print("detail");
  }
  r.end();
  // Measured once the last page is ended but before the PDF is written, so writePdf's own memory
  // stays out of the growth while its time still counts.
  memoryGrowthKb = residentKb() - before;
  report::writePdf(r.pages(), pdf);
  return seconds(t0);
}

// The same texts and lines drawn straight onto a QPdfWriter.
double direct(const std::string& pdf) {
  auto t0 = twkbench::Clock::now();
  QPdfWriter w(QString::fromStdString(pdf));
  // Resolution, size and margins have to be set before the painter starts on the writer. Zero
  // margins put the origin at the corner of the paper.
  w.setResolution(1000);
  w.setPageSize(QPageSize(QPageSize::Letter));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&w);
  QFont font("Liberation Sans");
  // 111 pixels at 1,000 to the inch is about 8 points. A size in pixels lets fm, built without the
  // writer, measure in the units drawn below.
  font.setPixelSize(111);
  p.setFont(font);
  QFontMetricsF fm(font);
  p.setPen(QPen(Qt::black, 5));
  for (int page = 0; page < kPages; ++page) {
    if (page) w.newPage();
    for (int line = 0; line < kLines; ++line) {
      Line l = lineOf(page * kLines + line);
      double y = 500 + line * 200;
      // drawText places the baseline, so the ascent is added to keep y as the top of the row. Each
      // x is the layout's plus 250: the name's 900 becomes 1150.
      p.drawText(QPointF(250, y + fm.ascent()), QString::fromStdString(l.id));
      p.drawText(QPointF(1150, y + fm.ascent()), QString::fromStdString(l.name));
      QString amount = QString::fromStdString(l.amount);
      p.drawText(QPointF(250 + 7500 - fm.horizontalAdvance(amount), y + fm.ascent()), amount);
      p.drawLine(QPointF(250, y + 180), QPointF(7750, y + 180));
    }
  }
  // Ending the painter completes the PDF, so it belongs inside the measured time.
  p.end();
  return seconds(t0);
}

void BM_ListingToPdf(benchmark::State& state) {
  const std::string dir = rt::tempFolder();
  double reportTotal = 0, directTotal = 0;
  long growth = 0;
  // One iteration runs both paths, so the benchmark's own time is their sum and the counters tell
  // them apart. The growth kept is that of the last iteration.
  for (auto _ : state) {
    directTotal += direct(dir + "/direct.pdf");
    reportTotal += throughReport(dir + "/report.pdf", growth);
  }
  std::remove((dir + "/direct.pdf").c_str());
  std::remove((dir + "/report.pdf").c_str());
  state.counters["report_s"] = reportTotal / state.iterations();
  state.counters["direct_s"] = directTotal / state.iterations();
  state.counters["speed_ratio"] = directTotal / reportTotal;
  state.counters["pages_rss_growth_MB"] = growth / 1024.0;
}
BENCHMARK(BM_ListingToPdf)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

const bool goals = [] {
  twkbench::goal("a listing to PDF through the report, against drawing it directly", [](const twkbench::Figures& f) {
    const double r = f.counter("BM_ListingToPdf", "speed_ratio");
    return twkbench::Outcome{twkbench::fixed(r) + "x the direct speed", "at least 0.5x", r >= 0.5};
  });
  twkbench::goal("memory of the listing's pages", [](const twkbench::Figures& f) {
    const double mb = f.counter("BM_ListingToPdf", "pages_rss_growth_MB");
    return twkbench::Outcome{twkbench::fixed(mb, 1) + " MB growth for " + std::to_string(kPages) + " pages",
                             "under 100 MB", mb < 100};
  });
  return true;
}();

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication holds a reference to this count, which must outlive it. A count of 1 keeps the
  // benchmark's flags from Qt.
  static int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return twkbench::main(argc, argv, "report_pdf_bench", [] {
    kPages = int(twkbench::sized(kPages, 20));
    return 0;
  });
}
