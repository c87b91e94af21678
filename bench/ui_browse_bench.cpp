// Browse lists over a large source, on the offscreen platform: opening on the first page, moving by
// a page, and paging from one end to the other with memory staying flat. Small: 20,000 rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "bench_support.h"
#include "ui/browse.h"
#include "ui/manager.h"
#ifdef TWK_UI_HAS_DB
#include <filesystem>

#include "db/file.h"
#include "db/view.h"
#include "ui/view_source.h"
#endif

namespace {

struct Rec {
  int64_t id = 0;
  std::string name;
  rt::Decimal amount;
};

// rows() sets the real count for the run. Code that needs it without the vector, such as
// benchCompany(), still has to call rows() first.
int kRows = 1'000'000;

// The step 7919 shares no factor with 1,000,000 or 20,000, so each row gets a different name and
// name order is unlike id order: ids 1, 2 and 3 get 1000000, 1007919 and 1015838. The product is
// taken in 64 bits because 999,999 * 7919 exceeds an int. Amounts repeat from 0.00 to 999.99.
std::vector<Rec>& rows() {
  static std::vector<Rec> v = [] {
    kRows = int(twkbench::sized(kRows, 20'000));
    std::vector<Rec> r;
    r.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
      r.push_back({i + 1, "Vendor " + std::to_string(1'000'000 + (int64_t(i) * 7919) % kRows), rt::Decimal::fromScaled(i % 100000, 2)});
    return r;
  }();
  return v;
}

// The one record shared by the source and the columns of List, which are bound to its fields. It
// must outlive both, hence a global.
Rec buffer;

ui::VectorSource<Rec>& source() {
  static ui::VectorSource<Rec> s = [] {
    ui::VectorSource<Rec> src(rows(), buffer);
    // The id identifies a row; the paging loops compare it to tell whether they have reached the
    // end.
    src.field("Name", [](const Rec& r) { return r.name; }).identity([](const Rec& r) { return r.id; });
    src.order("Name");
    int n = 0;
    // The callback returns false on the first row, since 1 < 1 fails, so the read stops there.
    src.read(nullptr, true, true, [&](const ui::Pos&) { return ++n < 1; });  // sorts once, as a view's index would be
    return src;
  }();
  return s;
}

// The order of the members matters: brw is built from list, so list must be declared first.
struct List : ui::WindowManager {
  ui::Control& list = win.list("?Browse:1");
  ui::Browse brw{*this, list, source()};
  List() : WindowManager("Large List", "") {
    brw.column("ID", "ID", ui::use(buffer.id, "@n8"), 40, ui::Align::Right);
    brw.column("Name", "Name", ui::use(buffer.name, "@s40"), 120);
    brw.column("Amount", "Amount", ui::use(buffer.amount, "@n-15.2"), 60, ui::Align::Right);
    brw.setPageSize(25);
    win.size(300, 200);
  }
};

// The second number in statm is the resident size in pages, taken here as 4 KB each: 2,560 pages
// give 10,240 KB. If the file can't be read the result is 0.
long rssKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4;
}

void BM_OpenOnFirstPage(benchmark::State& st) {
  // Builds and sorts the source before timing starts, so the loop measures only making, opening,
  // painting and closing the window.
  source();
  for (auto _ : st) {
    List w;
    w.Open();
    w.win.repaint();
    benchmark::DoNotOptimize(w.brw.rows().size());
    w.Kill();
  }
}
BENCHMARK(BM_OpenOnFirstPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PageDown(benchmark::State& st) {
  List w;
  w.Open();
  for (auto _ : st) {
    w.brw.pageDown();
    w.win.repaint();
    // Selection counts from 1, so it equals the row count on the last row held. If that row is
    // also the last of the source, the list goes home; otherwise later passes would time a page
    // down that has nowhere to go.
    if (w.brw.selected() == int(w.brw.rows().size()) && w.brw.rows().back().pos.id == source().atFraction(1)->id) w.brw.home();
  }
  w.Kill();
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PageUpFromTheEnd(benchmark::State& st) {
  List w;
  w.Open();
  w.brw.last();
  for (auto _ : st) {
    w.brw.pageUp();
    w.win.repaint();
    // Returns to the end once the first row held is selected, so the loop can run for any number
    // of passes.
    if (w.brw.selected() == 1) w.brw.last();
  }
  w.Kill();
}
BENCHMARK(BM_PageUpFromTheEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Pages from the first row to the last, counting the pages and how much the resident size grew.
void pageEndToEnd(ui::Browse& brw, benchmark::State& st) {
  for (auto _ : st) {
    brw.home();
    // Measured after the first page is loaded, so the growth covers only the paging.
    long before = rssKb();
    long pages = 0;
    for (;;) {
      // The end is reached when a page down leaves the last row's id unchanged; that final press
      // is counted too. The list must not be empty, as back() needs a row.
      int64_t last = brw.rows().back().pos.id;
      brw.pageDown();
      ++pages;
      if (brw.rows().back().pos.id == last) break;
    }
    st.counters["pages"] = double(pages);
    st.counters["rss_growth_kb"] = double(rssKb() - before);
  }
}

// End to end: 40,000 pages of 25 rows; the resident size may not grow with the pages read.
void BM_PageEndToEnd(benchmark::State& st) {
  List w;
  w.Open();
  pageEndToEnd(w.brw, st);
  w.Kill();
}
// One pass, because the counters are overwritten on each pass and should describe a single sweep.
BENCHMARK(BM_PageEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef TWK_UI_HAS_DB
// The same over a view of a record file of a million rows (built once in the temp folder).
struct BenchRec {
  uint32_t ID = 0;
  rt::String<40> Name;
  rt::Dec<11, 2> Amount;
  static inline const db::Key KeyID{"KeyID"};
  static inline const db::Key KeyName{"KeyName"};
};
// Carries the file name that benchCompany() declares in the dictionary. It stands before
// Access_UIBench, which is built from it, since globals in a file are initialized in order.
db::Buffer<BenchRec> BR{"UIBench"};
db::Access<BenchRec> Access_UIBench{BR};

db::Database& benchCompany() {
  static db::Database company;
  // Later calls leave here, so the file is declared and opened only once.
  if (company.isOpen()) return company;
  // The declaration comes before the open. KeyName ignores case, in line with the UPPER(BR:Name)
  // order that ViewList asks for.
  db::dictionary().add(db::FileDecl<BenchRec>("UIBench", "BR")
                           .field("ID", &BenchRec::ID)
                           .field("Name", &BenchRec::Name)
                           .field("Amount", &BenchRec::Amount)
                           .key("KeyID", {"ID"}, db::Unique | db::Primary)
                           .key("KeyName", {"Name"}, db::Dup | db::NoCase));
  rows();   // the size
  std::filesystem::path path = std::filesystem::temp_directory_path() / "twk_ui_browse_bench.db";
  // A small run has its own place, so its 20,000 rows don't replace the million-row file kept for
  // full runs.
  if (twkbench::small()) {
    path = twkbench::companyFolder("twk-ui-browse-bench");
    std::filesystem::create_directories(path);
    path /= "bench.db";
  }
  company.Open(path.string());
  db::Database::setCurrent(&company);
  Access_UIBench.Open();
  // Only the number of rows decides whether an existing file is reused. After a change to how the
  // rows are filled, delete the file by hand, or the old contents stay in use.
  if (Access_UIBench.Records() != kRows) {
    company.RemoveFile("UIBench");
    Access_UIBench.Close();
    Access_UIBench.Open();
    db::Transaction work(&company, 5);
    for (int i = 0; i < kRows; ++i) {
      BR.clear();
      // Ids, names and amounts follow the same formulas as rows(), so the view and the in-memory
      // list show the same data.
      BR.ID = uint32_t(i + 1);
      BR.Name = "Vendor " + std::to_string(1'000'000 + (int64_t(i) * 7919) % kRows);
      BR.Amount = rt::Decimal::fromScaled(i % 100000, 2);
      Access_UIBench.Insert();
    }
    work.Commit();
  }
  return company;
}

// Each member is built from the ones above it: the view, the source over it, then the browse. Keep
// this order.
struct ViewList : ui::WindowManager {
  db::View view{Access_UIBench};
  ui::ViewSource src{view, Access_UIBench};
  ui::Control& list = win.list("?Browse:1");
  ui::Browse brw{*this, list, src};
  ViewList() : WindowManager("Large View", "") {
    src.order({"UPPER(BR:Name)"});
    brw.column("ID", "ID", ui::use(BR.ID, "@n8"), 40, ui::Align::Right);
    brw.column("Name", "Name", ui::use(BR.Name, "@s40"), 120);
    brw.column("Amount", "Amount", ui::use(BR.Amount, "@n-15.2"), 60, ui::Align::Right);
    brw.setPageSize(25);
    win.size(300, 200);
  }
};

void BM_ViewOpenOnFirstPage(benchmark::State& st) {
  benchCompany();
  for (auto _ : st) {
    ViewList w;
    w.Open();
    w.win.repaint();
    w.Kill();
  }
}
BENCHMARK(BM_ViewOpenOnFirstPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ViewPageDown(benchmark::State& st) {
  benchCompany();
  ViewList w;
  w.Open();
  for (auto _ : st) {
    // The id is taken before paging. If it is still the last one afterwards, the end is reached
    // and the list starts again from the top.
    int64_t last = w.brw.rows().back().pos.id;
    w.brw.pageDown();
    w.win.repaint();
    if (w.brw.rows().back().pos.id == last) w.brw.home();
  }
  w.Kill();
}
BENCHMARK(BM_ViewPageDown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ViewPageEndToEnd(benchmark::State& st) {
  benchCompany();
  ViewList w;
  w.Open();
  pageEndToEnd(w.brw, st);
  w.Kill();
}
BENCHMARK(BM_ViewPageEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

const bool goals = [] {
  twkbench::timeUnder("a list of the rows in memory opens on its first page", "BM_OpenOnFirstPage", 100);
  twkbench::timeUnder("a page down", "BM_PageDown", 20);
  twkbench::timeUnder("a view's list opens on its first page", "BM_ViewOpenOnFirstPage", 100);
  twkbench::timeUnder("a page down in a view's list", "BM_ViewPageDown", 20);
  // The lambda copies the name pointer, as it may be called after this loop has ended. Growth is
  // counted in KB and divided by 1024: 5,120 KB reads as 5.0 MB.
  for (const char* name : {"BM_PageEndToEnd", "BM_ViewPageEndToEnd"})
    twkbench::goal(std::string("paging end to end (") + name + "): memory", [name](const twkbench::Figures& f) {
      const double mb = f.counter(name, "rss_growth_kb") / 1024;
      return twkbench::Outcome{twkbench::fixed(mb, 1) + " MB growth over " +
                                   twkbench::fixed(f.counter(name, "pages"), 0) + " pages",
                               "under 20 MB", mb < 20};
    });
  return true;
}();

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // No clean-up is passed here, so the full-size record file stays in the temporary folder for the
  // next run.
  return twkbench::main(argc, argv, "ui_browse_bench");
}
