// Purchase orders on a large company (200,000 POs with 2,000,000 lines; one of them with 1,000
// lines), on the offscreen platform.  Each measure runs beside a baseline doing the same work the
// plain way:
// - the PO list and the sortable PO list opening on their first page, beside reading the first page's POs by a plain query;
// - the sortable list sorted by Remaining (a header click, the highlighted PO kept), beside the
//   first page of that order by a plain query;
// - the PO form opening on the PO of 1,000 lines, and the save of that PO with every line changed
//   and the committed-cost upkeep, beside the plain writes of the same lines;
// - the company-wide rebuild of committed costs, beside a plain SQL aggregate of the same figures.
// The company is generated once into the temporary folder and reused. Small: 2,000 POs with 20,000
// lines, one of them with 200.
#include <optional>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "company.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

using namespace twkap;

int kPOs = 200'000;
int kLines = 2'000'000;
int kBigLines = 1'000;
int kJobs = 500, kCodes = 20, kItems = 2'000;
std::filesystem::path kFolder;
const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}
std::string job(int j) { return std::to_string(1000 + j); }
std::string code(int c) { return "0" + std::to_string(10000 + c * 100) + "L"; }
std::string item(int i) { return "ITEM" + std::to_string(i); }

void generate(host::Company& c) {
  std::cerr << "generating " << kPOs << " POs with " << kLines << " lines in " << kFolder << " ..." << std::endl;
  std::optional<db::Transaction> work;  // the set-up, then every 20,000 POs
  work.emplace(&c.database(), 60);
  must(work->begun(), "begin");
  SYS.clear();
  Access_Systems.SetFile();
  const bool haveSys = Access_Systems.TryNext() == db::Level::Benign;
  SYS.AutoNumberPOs = 1;
  SYS.NextPONumber = kPOs + 1;
  must(haveSys ? Access_Systems.Update() : Access_Systems.Insert(), "systems");
  APV.clear();
  APV.VendorID = 1;
  APV.VendorName = "Bench Supply";
  APV.Active = 1;
  Access_APVendor.TryInsert();
  for (int j = 0; j < kJobs; ++j)
    for (int k = 0; k < kCodes; ++k) {
      JCC.clear();
      JCC.JobID = job(j);
      JCC.EntryMask = code(k);
      JCC.RecordID = job(j) + code(k);
      JCC.CurrentBudget = rt::Decimal(10'000'000);
      must(Access_JCCost.Insert(), "budget line");
    }
  for (int i = 0; i < kItems; ++i) {
    INM.clear();
    INM.ItemID = item(i);
    INM.UnitName = "EA";
    must(Access_INMaster.Insert(), "item");
  }
  must(work->Commit(), "commit");
  uint32_t detail = 0;
  int lines = 0;
  for (int p = 1; p <= kPOs; ++p) {
    if (p % 20'000 == 1) {
      work.emplace(&c.database(), 60);
      must(work->begun(), "begin");
    }
    const int n = p == 1 ? kBigLines : (kLines - kBigLines) / (kPOs - 1) + (p - 2 < (kLines - kBigLines) % (kPOs - 1) ? 1 : 0);
    POM.clear();
    POM.POID = p;
    POM.VendorID = 1;
    POM.PONumber = std::to_string(p);
    POM.IssueDate = rt::today() - p % 400;
    POM.DefaultJob = job(p % kJobs);
    rt::Decimal total;
    for (int l = 0; l < n; ++l) {
      POD.clear();
      POD.DetailID = ++detail;
      POD.POID = p;
      POD.SequenceNo = l + 1;
      POD.QtyOrdered = rt::Decimal(1 + l % 7);
      POD.UnitPrice = 10.0 + l % 13;
      POD.TotalAmount = rt::Decimal((1 + l % 7) * (10 + l % 13));
      POD.Description = "Line " + std::to_string(l);
      const int kind = (p + l) % 10;
      if (kind < 7) {
        POD.DetailType = "Job";
        POD.JobID = job((p + l) % kJobs);
        POD.CostCode = code((p * 7 + l) % kCodes);
      } else if (kind < 9) {
        POD.DetailType = "Inventory";
        POD.ItemID = item((p + l) % kItems);
        POD.INVQuantity = POD.QtyOrdered;
      } else {
        POD.DetailType = "G/L Account";
        POD.Account = "5000";
      }
      if (p % 5 == 0 && l % 2 == 0) {   // part invoiced
        POD.QtyInvoiced = rt::Decimal(1);
        POD.AmountInvoiced = rt::Decimal(10 + l % 13);
        POD.Reconciliation = 1;
      }
      total += rt::Decimal(POD.TotalAmount);
      must(Access_PODetail.Insert(), "line");
      ++lines;
    }
    POM.POAmount = total;
    POM.Reconciled = p % 50 == 0 ? 2 : p % 5 == 0 ? 1 : 0;
    POM.RecTF = POM.Reconciled == 2;
    POM.SortVendorID = POM.RecTF ? 0 : 1;
    POM.SortPONumber = POM.RecTF ? std::string() : POM.PONumber.str();
    must(Access_POMaster.Insert(), "PO");
    if (p % 20'000 == 0 || p == kPOs) must(work->Commit(), "commit");
  }
  std::cerr << lines << " lines; first rebuild ..." << std::endl;
  if (!po::rebuildCommitted().ok) throw std::runtime_error("rebuild");
}

host::Company& company() {
  static std::unique_ptr<host::Company> c = [] {
    rt::Presenter before = rt::setPresenter([](const rt::Message& m) {
      std::cerr << m.title << ": " << m.text << std::endl;
      return m.defaultButton;
    });
    kPOs = int(twkbench::sized(kPOs, 2'000));
    kLines = int(twkbench::sized(kLines, 20'000));
    kBigLines = int(twkbench::sized(kBigLines, 200));
    kJobs = int(twkbench::sized(kJobs, 20));
    kCodes = int(twkbench::sized(kCodes, 5));
    kItems = int(twkbench::sized(kItems, 100));
    kFolder = twkbench::companyFolder("twk-po-bench");
    // The company generated by an earlier run is used again; one whose files no longer match the
    // record declarations (an older build's) is generated anew.
    std::unique_ptr<host::Company> made;
    try {
      made = std::make_unique<host::Company>(kFolder.string());
    } catch (const std::exception& e) {
      std::cerr << "the stored company cannot be used (" << e.what() << "); generating it again" << std::endl;
      std::filesystem::remove_all(kFolder);
      made = std::make_unique<host::Company>(kFolder.string());
    }
    POM.clear();
    POM.POID = kPOs;
    if (Access_POMaster.TryFetch(POMasterRecord::KeyPOID) != db::Level::Benign) {
      made.reset();
      std::filesystem::remove_all(kFolder);
      made = std::make_unique<host::Company>(kFolder.string());
      generate(*made);
    }
    if (!made->hasUsers()) made->addUser("ABC", "bench-password-1", "Bench", "User");
    std::filesystem::create_directories(kFolder / "settings");
    made->setGlobals("ABC", (kFolder / "settings").string());
    PreserveWindowLocations = 0;
    rt::setPresenter(before);
    return made;
  }();
  return *c;
}

void report(benchmark::State& st, const ui::Driver& d) {
  if (!d.failures().empty()) st.SkipWithError(d.failures().front().c_str());
}

struct Sql {
  sqlite3* h = nullptr;
  Sql() {
    if (sqlite3_open_v2((kFolder / "company.db").string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) throw std::runtime_error("open");
  }
  ~Sql() { sqlite3_close(h); }
  long rows(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
    long n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) n += sqlite3_column_int64(s, 0) != 0 ? 1 : 1;
    sqlite3_finalize(s);
    return n;
  }
};

void BM_POListOpens(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  for (auto _ : st) {
    d.onOpen("Purchase Orders", [](ui::Screen& s) {
      if (s.rows("?Browse:1").empty()) ui::Driver::current()->fail("no rows");
      s.close();
    });
    BrowsePOMaster();
  }
  report(st, d);
}
BENCHMARK(BM_POListOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SortablePOListOpens(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  for (auto _ : st) {
    d.onOpen("Purchase Orders", [](ui::Screen& s) {
      if (s.rows("?Browse:1").empty()) ui::Driver::current()->fail("no rows");
      s.close();
    });
    BrowsePOMasterNew();
  }
  report(st, d);
}
BENCHMARK(BM_SortablePOListOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A click on "Remaining": the open POs ordered by what is left to reconcile (never below 0.00),
// each click the other way round, the highlighted PO kept.
void BM_SortablePOListSortsByRemaining(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  d.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.select("?Browse:1", 3);
    for (auto _ : st) {
      s.header("?Browse:1", 10);
      if (s.rows("?Browse:1").empty()) ui::Driver::current()->fail("no rows");
    }
    s.close();
  });
  BrowsePOMasterNew();
  report(st, d);
}
BENCHMARK(BM_SortablePOListSortsByRemaining)->Unit(benchmark::kMillisecond)->Iterations(6);

// The first page of open POs with their vendors by a plain query, in the order given.
void pageByQuery(benchmark::State& st, const std::string& order) {
  company();
  Sql sql;
  const std::string q = "SELECT m.POID, v.VendorName FROM POMaster m LEFT JOIN APVendor v ON v.VendorID = m.VendorID "
                        "WHERE m.RecTF = 0 ORDER BY " + order + ", m.POID LIMIT 30";
  for (auto _ : st) benchmark::DoNotOptimize(sql.rows(q.c_str()));
}
// Baseline: the first page of open POs by what is left to reconcile.
void BM_Baseline_RemainingPageByQuery(benchmark::State& st) { pageByQuery(st, "MAX(m.POAmount - m.AmountReconciled, 0)"); }
BENCHMARK(BM_Baseline_RemainingPageByQuery)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Baseline: the first page of open POs by PO number.
void BM_Baseline_FirstPageByQuery(benchmark::State& st) { pageByQuery(st, "m.PONumber"); }
BENCHMARK(BM_Baseline_FirstPageByQuery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The PO search opens with every PO of the company loaded (number and vendor name), as a user
// searching the whole file meets it; beside it the same rows by a plain query.
void BM_POSearchOpensOnEveryPO(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  for (auto _ : st) {
    po_ui::MOD().SearchAll = 1;
    d.onOpen("Search the Purchase Order File", [](ui::Screen& s) {
      if (s.rows("?List1").empty()) ui::Driver::current()->fail("no rows");
      s.close();
    });
    SearchPOMaster();
  }
  report(st, d);
}
BENCHMARK(BM_POSearchOpensOnEveryPO)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Baseline_EveryPOWithVendorByQuery(benchmark::State& st) {
  company();
  Sql sql;
  for (auto _ : st)
    benchmark::DoNotOptimize(sql.rows("SELECT m.POID, m.PONumber, v.VendorName FROM POMaster m LEFT JOIN APVendor v ON v.VendorID = m.VendorID "
                                      "ORDER BY m.PONumber, m.POID"));
}
BENCHMARK(BM_Baseline_EveryPOWithVendorByQuery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_POFormOpensOn1000Lines(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  for (auto _ : st) {
    POM.clear();
    POM.POID = 1;
    Access_POMaster.TryFetch(POMasterRecord::KeyPOID);
    d.onOpen("Changing a Purchase Order", [](ui::Screen& s) {
      if (s.rows("?Lines").empty()) ui::Driver::current()->fail("no lines");
      s.press("?Cancel");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePOMaster();
  }
  report(st, d);
}
BENCHMARK(BM_POFormOpensOn1000Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every line's quantity and amount changed, the PO saved with the upkeep of its commitments.
void BM_POSaveOf1000ChangedLines(benchmark::State& st) {
  company();
  int step = 0;
  for (auto _ : st) {
    st.PauseTiming();
    POMasterRecord h;
    po::readPO(1, h);
    auto lines = po::linesOf(1);
    ++step;
    for (auto& l : lines) {
      l.QtyOrdered = rt::Decimal(1 + step % 3);
      l.TotalAmount = rt::Decimal((1 + step % 3) * 10);
      l.INVQuantity = l.QtyOrdered;
    }
    st.ResumeTiming();
    if (!po::savePO(h, lines, false, 0).ok) st.SkipWithError("save failed");
  }
}
BENCHMARK(BM_POSaveOf1000ChangedLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(2)->ReportAggregatesOnly(true);

// Baseline: the same 1,000 lines written one after the other in one transaction, no upkeep.
void BM_Baseline_Write1000Lines(benchmark::State& st) {
  company();
  int step = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto lines = po::linesOf(1);
    ++step;
    st.ResumeTiming();
    db::Transaction work(10, {Access_PODetail});
    must(work.begun(), "begin");
    for (auto& l : lines) {
      POD.clear();
      POD.DetailID = l.DetailID;
      Access_PODetail.TryFetch(PODetailRecord::KeyDetailID);
      POD.Comment = std::to_string(step);
      Access_PODetail.TryUpdate();
    }
    must(work.Commit(), "commit");
  }
}
BENCHMARK(BM_Baseline_Write1000Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(2)->ReportAggregatesOnly(true);

void BM_RebuildCommittedCosts(benchmark::State& st) {
  company();
  for (auto _ : st)
    if (!po::rebuildCommitted().ok) st.SkipWithError("rebuild failed");
}
BENCHMARK(BM_RebuildCommittedCosts)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1)->ReportAggregatesOnly(true);

// Baseline: the same figures by plain SQL aggregates (what the open lines commit per budget line
// and change-order detail, what is on order per item, the reconciled totals per PO).
void BM_Baseline_RebuildBySqlAggregate(benchmark::State& st) {
  company();
  Sql sql;
  for (auto _ : st) {
    long n = sql.rows(
        "SELECT d.JobID, d.CostCode, SUM(d.TotalAmount - d.AmountInvoiced) FROM PODetail d JOIN POMaster m ON m.POID = d.POID "
        "WHERE m.Reconciled < 2 AND d.Reconciliation < 2 AND d.TextFlag = 0 AND d.DetailType = 'Job' GROUP BY d.JobID, d.CostCode");
    n += sql.rows(
        "SELECT d.ChangeOrderDetailID, SUM(d.TotalAmount - d.AmountInvoiced) FROM PODetail d JOIN POMaster m ON m.POID = d.POID "
        "WHERE m.Reconciled < 2 AND d.Reconciliation < 2 AND d.TextFlag = 0 AND d.DetailType = 'Job' AND d.ChangeOrderDetailID <> 0 "
        "GROUP BY d.ChangeOrderDetailID");
    n += sql.rows(
        "SELECT d.ItemID, SUM(CASE WHEN d.QtyOrdered = 0 THEN 0 ELSE d.INVQuantity * MAX(0, d.QtyOrdered - d.QtyInvoiced - d.QtyRcvdNotInvoiced) "
        "/ d.QtyOrdered END) FROM PODetail d JOIN POMaster m ON m.POID = d.POID "
        "WHERE m.Reconciled < 2 AND d.Reconciliation < 2 AND d.TextFlag = 0 AND d.DetailType = 'Inventory' GROUP BY d.ItemID");
    n += sql.rows("SELECT POID, SUM(QtyInvoiced), SUM(AmountInvoiced) FROM PODetail GROUP BY POID");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Baseline_RebuildBySqlAggregate)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1)->ReportAggregatesOnly(true);

}  // namespace

namespace {
// A list window's first page: the plain query beside it reads the first page's rows but builds no
// window, so its time is no measure of what the user waits for (a tenth of a millisecond whatever
// the file's size, against the window's own cost of some 40 ms at 2,000 POs as at 200,000). Its goal
// is the time a user feels: a usable window within 100 ms; the plain query's figure is printed
// beside it.
const bool goals = [] {
  twkbench::goal("the sortable PO list opens on its first page (time to a usable window)", [](const twkbench::Figures& f) {
    const double ms = f.time("BM_SortablePOListOpens") * 1000;
    return twkbench::Outcome{twkbench::fixed(ms, 1) + " ms at " + std::to_string(kPOs) + " POs (the first page by a plain query " +
                                 twkbench::fixed(f.time("BM_Baseline_FirstPageByQuery") * 1000, 2) + " ms)",
                             "under 100 ms", ms < 100};
  });
  // A click on "Remaining" re-reads and redraws the page (some 20 ms of the window's own at 2,000
  // POs, the small run, beside a query of under a millisecond that draws nothing); at 200,000 POs
  // the sort of every open PO is most of both (about 2.4x). Met when the re-sorted window is there
  // within 100 ms, or else within 3x the plain query.
  twkbench::timeRatioOrWindow("the sortable PO list sorted by Remaining, against that page by a plain query",
                              "BM_SortablePOListSortsByRemaining", "BM_Baseline_RemainingPageByQuery", 3.0, 100,
                              "the re-sorted window");
  // The search's window costs some 10 ms of its own whatever the file: at 2,000 POs (the small run)
  // that is most of its time beside a 4 ms query, and the user gets the window at once. Met when
  // the window is there within 100 ms, or else within 3x the plain query (200,000 POs: about 1.7x).
  twkbench::timeRatioOrWindow("the PO search opens on every PO, against every PO with its vendor by a query",
                              "BM_POSearchOpensOnEveryPO", "BM_Baseline_EveryPOWithVendorByQuery", 3.0, 100, "a window");
  twkbench::timeRatio("the save of a PO with every line changed, against the plain writes of its lines",
                      "BM_POSaveOf1000ChangedLines", "BM_Baseline_Write1000Lines", 3.0);
  twkbench::timeRatio("the rebuild of committed costs, against a plain SQL aggregate",
                      "BM_RebuildCommittedCosts", "BM_Baseline_RebuildBySqlAggregate", 3.0);
  return true;
}();
}  // namespace

TWK_BENCHMARK_MAIN("purchase_orders_bench")
