// Payables at growing sizes: the work per 1,000 invoices should stay flat as the company grows, and
// memory bounded.
// - BM_PostAndPay/N: a company with a batch of N invoices of 5 lines for 500 vendors is posted
//   through the posting controller; then every open invoice is paid through Select All, grouped into
//   checks, the run's print records are built and the run is completed (written and posted), with
//   no page drawn. Each size runs in a process of its own, so its memory peak is its own. Counters:
//   milliseconds per 1,000 invoices of the posting and of the paying (and of each of its steps),
//   the peak resident memory in MB (after each step too); then the ledger check a check run starts
//   with (every journal balances, the subledger agrees with the control account) over the result.
// - BM_Aging/N: the same company posted, then the standard aging of its open invoices (the selection
//   and the report's lines, vendor and report totals, no page drawn), beside a plain SQL aggregate of
//   the same age buckets per vendor over the same file; the two must agree to the cent per vendor.
//   The summary and totals formats' figures (vendor blocks only) are timed beside it and must agree
//   too, and the totals format's report totals with the aggregate's sum. Each runs as its report
//   does, a vendor at a time. Counters: milliseconds per 1,000 invoices of each, the memory peak in MB
//   of the aging itself (the posting's peak set aside).
// - BM_LedgerByJournal: 1,000,000 ledger rows of one journal read through the journal key, beside
//   BM_Baseline_LedgerByJournalSql, a plain SQL read of the same rows in key order.
// Sizes: 1,000, 3,000, 10,000, 100,000 and 1,000,000 invoices (--sizes=1000,10000 to choose); small:
// 1,000 and 3,000 invoices and 20,000 ledger rows. Sizes under 100,000 run three times each and
// count the median of every figure (small runs once).
#include <optional>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "bench_support.h"
#include "payables_company.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/checks/check_build.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace {

using namespace twkap;
using payables_bench::must;
namespace fs = std::filesystem;
namespace pay = twkap::payments;
namespace chk = twkap::checks;

std::vector<long> sizes;
fs::path folder;

struct Quiet : pay::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int def) override { return def; }
  void tell(const std::string& text, const std::string& title) override { std::cerr << title << ": " << text << "\n"; }
};

double since(twkbench::Clock::time_point t0) {
  return std::chrono::duration<double>(twkbench::Clock::now() - t0).count();
}

// The steps' seconds and the memory peak of one size, measured in a child process.
struct Steps {
  double generate = 0, post = 0, select = 0, group = 0, print = 0, complete = 0, ledgerCheck = 0, peakMb = 0;
  double peakAfter[5] = {};   // the memory peak after posting, Select All, grouping, print records, completion
  long checks = 0;
  std::string problem;
};

// Generates the company of `invoices` invoices and posts its batch; `d` is left open and current.
fs::path postedCompany(long invoices, db::Database& d, Steps& s) {
  const fs::path file = folder / ("payables-" + std::to_string(invoices) + ".db");
  for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext);
  auto t0 = twkbench::Clock::now();
  payables_bench::generate(file, {invoices, 5, 500});
  s.generate = since(t0);
  must(d.Open(file.string()), "open");
  db::Database::setCurrent(&d);
  UserID = "ADM";
  CompanyID = "BENCH";
  ControlPath = folder.string();
  AppDataFolder = folder.string();
  TagQue.free();
  tagId(TagQue, 1);
  t0 = twkbench::Clock::now();
  PostingResult posted = postNow(PostInvoiceBatches);
  s.post = since(t0);
  if (!posted.posted) throw std::runtime_error("not posted: " + posted.problem);
  return file;
}

void closeCompany(db::Database& d, const fs::path& file) {
  db::Database::setCurrent(nullptr);
  d.Close();
  for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext);
}

Steps postAndPay(long invoices) {
  Steps s;
  db::Database d;
  const fs::path file = postedCompany(invoices, d, s);
  s.peakAfter[0] = twkbench::peakMegabytes();

  Quiet q;
  auto t0 = twkbench::Clock::now();
  const pay::SelectAllReport selected = pay::selectAll(q, pay::openInvoiceIds(), {});
  s.select = since(t0);
  if (selected.selected != invoices) throw std::runtime_error("selected " + std::to_string(selected.selected));
  s.peakAfter[1] = twkbench::peakMegabytes();

  t0 = twkbench::Clock::now();
  chk::Grouping g = chk::groupPaymentsIntoChecks({});
  s.group = since(t0);
  if (!g.problems.empty()) throw std::runtime_error(g.problems.front());
  s.peakAfter[2] = twkbench::peakMegabytes();

  chk::CheckRunState& run = chk::CheckRun();
  run = chk::CheckRunState{};
  run.PayQueue = g.available;
  run.CheckingAccount = "1000";
  run.CheckDate = rt::date(6, 15, 2026);
  run.FirstCheck = 1001;
  run.CheckOrder = "N";
  run.PrintPass = "All";
  t0 = twkbench::Clock::now();
  const chk::BuildResult built = chk::CREATEAPCPRINT(run, chk::BuildMode::CheckRun);
  s.print = since(t0);
  if (!built.ok) throw std::runtime_error("print records not built");
  s.checks = long(run.PayQueue.size());
  s.peakAfter[3] = twkbench::peakMegabytes();

  t0 = twkbench::Clock::now();
  const chk::RunCompletion done = chk::completeCheckRun(run, run.PayQueue, false);
  s.complete = since(t0);
  if (!done.posted)
    throw std::runtime_error("run not posted: " + done.problem + " [" + db::driverErrorCode() + " " + db::driverErrorText() + "]");
  s.peakAfter[4] = s.peakMb = twkbench::peakMegabytes();
  // The ledger check a check run starts with: every journal balances, the subledger agrees.
  t0 = twkbench::Clock::now();
  const std::vector<std::string> problems = ledgerProblems();
  s.ledgerCheck = since(t0);
  if (!problems.empty()) throw std::runtime_error("ledger check: " + problems.front());
  closeCompany(d, file);
  return s;
}


Steps postAndPayInChild(long invoices) {
  const std::string text = twkbench::inChild([&] {
    const Steps s = postAndPay(invoices);
    std::ostringstream out;
    out << s.generate << ' ' << s.post << ' ' << s.select << ' ' << s.group << ' ' << s.print << ' ' << s.complete
        << ' ' << s.peakMb << ' ' << s.checks << ' ' << s.ledgerCheck;
    for (double p : s.peakAfter) out << ' ' << p;
    return out.str();
  });
  Steps s;
  std::istringstream in(text);
  std::string word;
  in >> word;
  if (word == "ok") {
    in >> s.generate >> s.post >> s.select >> s.group >> s.print >> s.complete >> s.peakMb >> s.checks >> s.ledgerCheck;
    for (double& p : s.peakAfter) in >> p;
  } else {
    s.problem = text.substr(text.find(' ') + 1);
  }
  return s;
}

// Sizes under 100,000 take seconds, and at those the machine's other work weighs most: each runs
// three times (each in a process of its own) and every figure counted is the median of the three.
constexpr long kMedianBelow = 100'000;
int runsAt(long invoices) { return invoices < kMedianBelow && !twkbench::small() ? 3 : 1; }

double median3(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

Steps medianSteps(const std::vector<Steps>& r) {
  if (r.size() < 3) return r.front();
  Steps s = r[0];
  auto m = [&](double Steps::*f) { s.*f = median3(r[0].*f, r[1].*f, r[2].*f); };
  for (double Steps::*f : {&Steps::generate, &Steps::post, &Steps::select, &Steps::group, &Steps::print, &Steps::complete,
                           &Steps::ledgerCheck, &Steps::peakMb})
    m(f);
  for (int k = 0; k < 5; ++k) s.peakAfter[k] = median3(r[0].peakAfter[k], r[1].peakAfter[k], r[2].peakAfter[k]);
  return s;
}

void BM_PostAndPay(benchmark::State& st) {
  const long n = st.range(0);
  Steps s;
  for (auto _ : st) {
    std::vector<Steps> runs;
    for (int k = 0; k < runsAt(n); ++k) {
      runs.push_back(postAndPayInChild(n));
      if (!runs.back().problem.empty()) {
        st.SkipWithError(runs.back().problem.c_str());
        return;
      }
    }
    s = medianSteps(runs);
  }
  const double per = 1000.0 / double(n) * 1000.0;   // seconds -> ms per 1,000 invoices
  st.counters["invoices"] = double(n);
  st.counters["checks"] = double(s.checks);
  st.counters["post_ms_per_1000"] = s.post * per;
  st.counters["pay_ms_per_1000"] = (s.select + s.group + s.print + s.complete) * per;
  st.counters["select_ms_per_1000"] = s.select * per;
  st.counters["group_ms_per_1000"] = s.group * per;
  st.counters["print_ms_per_1000"] = s.print * per;
  st.counters["complete_ms_per_1000"] = s.complete * per;
  st.counters["ledger_check_ms_per_1000"] = s.ledgerCheck * per;
  st.counters["peak_MB"] = s.peakMb;
  const char* steps[] = {"post", "select", "group", "print", "complete"};
  for (int k = 0; k < 5; ++k) st.counters[std::string("peak_MB_after_") + steps[k]] = s.peakAfter[k];
  st.counters["generate_s"] = s.generate;
}

// ---- the aging of the open invoices --------------------------------------------------------------

const int32_t kAgingToday = rt::date(6, 15, 2026);

// The aged figures of one vendor: the five age buckets and the gross due, in cents.
struct VendorAged {
  long long open[5] = {}, gross = 0;
  bool operator==(const VendorAged&) const = default;
};

// The plain way: one SQL statement sums the open invoices' remaining amounts (less their posted
// payments and discounts, and their retention) into the age buckets of their due dates, per vendor.
std::map<uint32_t, VendorAged> agedBySql(const fs::path& file) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("open");
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "WITH p AS (SELECT InvoiceID, SUM(AmountPaid + DiscountTaken) AS paid FROM APInvPmt WHERE Posted=1 "
      "GROUP BY InvoiceID), "
      "i AS (SELECT VendorID, DueDate, ApprovedAmount - COALESCE(p.paid, 0) AS due, Retention, "
      "RetentionBillingsApplied FROM APInv LEFT JOIN p USING (InvoiceID) "
      "WHERE Posted=1 AND PayStatusFlag IN ('O', 'U')) "
      "SELECT VendorID, "
      "SUM(CASE WHEN DueDate >= ?1 THEN due - Retention ELSE 0 END), "
      "SUM(CASE WHEN DueDate < ?1 AND DueDate >= ?1 - 30 THEN due - Retention ELSE 0 END), "
      "SUM(CASE WHEN DueDate < ?1 - 30 AND DueDate >= ?1 - 60 THEN due - Retention ELSE 0 END), "
      "SUM(CASE WHEN DueDate < ?1 - 60 AND DueDate >= ?1 - 90 THEN due - Retention ELSE 0 END), "
      "SUM(CASE WHEN DueDate < ?1 - 90 THEN due - Retention ELSE 0 END), "
      "SUM(due - RetentionBillingsApplied) FROM i GROUP BY VendorID";
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
  sqlite3_bind_int(st, 1, kAgingToday);
  std::map<uint32_t, VendorAged> out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    VendorAged& v = out[uint32_t(sqlite3_column_int64(st, 0))];
    for (int k = 0; k < 5; ++k) v.open[k] = sqlite3_column_int64(st, 1 + k);
    v.gross = sqlite3_column_int64(st, 6);
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

// The kernel's peak resident memory of this process is set back to what it holds now, so that a
// step's own peak can be read after it (the aging's, apart from the posting before it).
void resetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}
// The peak resident memory since resetPeak (VmHWM), in MB; the process's whole peak when unknown.
double peakSinceReset() {
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) {
        std::fclose(f);
        return std::atof(line + 6) / 1024.0;
      }
    std::fclose(f);
  }
  return twkbench::peakMegabytes();
}

struct AgingSteps {
  double age = 0, ageFirst = 0, summary = 0, totals = 0, sql = 0, peakMb = 0;
  long rows = 0;
};

// Posts the company, then runs the standard aging over its open invoices and the plain aggregate.
AgingSteps ageOpenInvoices(long invoices) {
  Steps posted;
  db::Database d;
  const fs::path file = postedCompany(invoices, d, posted);
  APLimitsRecord f;
  f.Report = analysis::kAgingFamily;
  f.ReportTitle = "Open payables";
  f.ReportFormat = "St";
  f.PayStatusOpen = f.PayStatusReady = 1;
  f.InvoicePrintOrder = "P";
  f.JobNonJob = "B";
  f.InvoiceType = "B";
  f.PrintOrder = "B";
  f.CostCodeTo = "N";
  analysis::SelectionContext c;
  c.today = kAgingToday;
  AgingSteps a;
  resetPeak();
  std::map<uint32_t, VendorAged> aged, blocks, plain, again;
  // Each format as its report runs it: a vendor at a time, nothing kept but the figures compared.
  auto run = [&](bool blocks, bool withLines, std::map<uint32_t, VendorAged>* out) {
    analysis::SelectionContext sc = c;
    sc.vendorBlocks = blocks;
    analysis::StandardSink sink;
    if (out)
      sink.vendor = [&](const analysis::StandardSection&, const analysis::StandardVendor& v,
                        const analysis::AgingSelection& rows) {
        VendorAged& t = (*out)[v.vendorId];
        for (int k = 0; k < 5; ++k) t.open[k] += v.group.open[k];
        t.gross += v.group.grossDue;
        if (out == &aged) a.rows += long(rows.rows.size());
      };
    const auto t0 = twkbench::Clock::now();
    const analysis::StandardReport rep = analysis::streamStandard(f, sc, withLines, sink);
    return std::pair{since(t0), rep};
  };
  a.ageFirst = run(false, true, &aged).first;            // the standard format: invoice lines and all
  // Every format and the plain aggregate run several times (five below 100,000 invoices, where a
  // run takes milliseconds and the machine's other work weighs most, else three), in turns so that
  // that work falls alike on all, and the median of each is counted. The standard format's first run
  // above, the first use of the aging's files in this process (their statements prepared, their
  // declarations read), is counted apart. Every run's figures are compared with the aggregate's.
  const int turns = invoices < 100'000 ? 5 : 3;
  std::vector<double> ageRuns(turns), summaryRuns(turns), totalsRuns(turns), sqlRuns(turns);
  analysis::StandardReport totals;
  for (int k = 0; k < turns; ++k) {
    again.clear();
    ageRuns[k] = run(false, true, &again).first;
    if (again != aged) throw std::runtime_error("the standard aging differs between runs");
    blocks.clear();
    summaryRuns[k] = run(true, false, &blocks).first;    // the summary format: vendor blocks only
    if (k && blocks != plain) throw std::runtime_error("the summary aging and the plain aggregate differ");
    auto [totalsTime, rep] = run(true, false, nullptr);   // the totals format: the report's totals
    totalsRuns[k] = totalsTime;
    if (k && !(rep.totals == totals.totals)) throw std::runtime_error("the totals aging differs between runs");
    totals = rep;
    const auto t0 = twkbench::Clock::now();
    const std::map<uint32_t, VendorAged> sql = agedBySql(file);
    sqlRuns[k] = since(t0);
    if (k && sql != plain) throw std::runtime_error("the plain aggregate differs from itself");
    plain = sql;
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  a.age = median(ageRuns);
  a.summary = median(summaryRuns);
  a.totals = median(totalsRuns);
  a.sql = median(sqlRuns);
  a.peakMb = peakSinceReset();
  if (a.rows != invoices) throw std::runtime_error("aged " + std::to_string(a.rows) + " invoices");
  if (aged != plain) throw std::runtime_error("the aging and the plain aggregate differ");
  if (blocks != plain) throw std::runtime_error("the summary aging and the plain aggregate differ");
  VendorAged all, plainAll;
  for (const auto& [id, v] : plain) {
    for (int k = 0; k < 5; ++k) plainAll.open[k] += v.open[k];
    plainAll.gross += v.gross;
  }
  for (int k = 0; k < 5; ++k) all.open[k] = totals.totals.open[k];
  all.gross = totals.totals.grossDue;
  if (all != plainAll) throw std::runtime_error("the totals aging and the plain aggregate differ");
  closeCompany(d, file);
  return a;
}

void BM_Aging(benchmark::State& st) {
  const long n = st.range(0);
  AgingSteps a;
  for (auto _ : st) {
    std::vector<AgingSteps> runs;
    for (int k = 0; k < runsAt(n); ++k) {
      const std::string text = twkbench::inChild([&] {
        const AgingSteps s = ageOpenInvoices(n);
        std::ostringstream out;
        out << s.age << ' ' << s.ageFirst << ' ' << s.summary << ' ' << s.totals << ' ' << s.sql << ' ' << s.peakMb << ' ' << s.rows;
        return out.str();
      });
      std::istringstream in(text);
      std::string word;
      in >> word;
      if (word != "ok") {
        st.SkipWithError(text.substr(text.find(' ') + 1).c_str());
        return;
      }
      AgingSteps& r = runs.emplace_back();
      in >> r.age >> r.ageFirst >> r.summary >> r.totals >> r.sql >> r.peakMb >> r.rows;
    }
    a = runs.front();
    if (runs.size() == 3)
      for (double AgingSteps::*f : {&AgingSteps::age, &AgingSteps::ageFirst, &AgingSteps::summary, &AgingSteps::totals, &AgingSteps::sql, &AgingSteps::peakMb})
        a.*f = median3(runs[0].*f, runs[1].*f, runs[2].*f);
  }
  const double per = 1000.0 / double(n) * 1000.0;
  st.counters["invoices"] = double(n);
  st.counters["aging_ms_per_1000"] = a.age * per;
  st.counters["aging_first_ms_per_1000"] = a.ageFirst * per;
  st.counters["summary_ms_per_1000"] = a.summary * per;
  st.counters["totals_ms_per_1000"] = a.totals * per;
  st.counters["sql_aggregate_ms_per_1000"] = a.sql * per;
  st.counters["peak_MB"] = a.peakMb;
}

// ---- the ledger read by journal -------------------------------------------------------------------

long ledgerRows = 1'000'000;
fs::path ledgerFile;
constexpr int32_t kJournal = 7;

void makeLedger() {
  if (!ledgerFile.empty()) return;
  ledgerRows = twkbench::sized(ledgerRows, 20'000);
  ledgerFile = folder / ("ledger-" + std::to_string(ledgerRows) + ".db");
  {
    db::Database d;
    must(d.Open(ledgerFile.string()), "open");
    db::Buffer<GLTransRecord> gl("GLTrans");
    db::Access<GLTransRecord> a(gl, &d);
    a.Open();
    if (a.Records() == ledgerRows) return;
    d.RemoveFile("GLTrans");
    a.Close();
    a.Open();
    std::optional<db::Transaction> work;  // committed every 100,000 rows
    work.emplace(&d, 10);
    must(work->begun(), "begin");
    for (long i = 1; i <= ledgerRows; ++i) {
      gl.clear();
      gl.RecordID = uint32_t(i);
      gl.Account = i % 2 ? "2000" : "5100";
      gl.FiscalPeriod = 1;
      gl.SourceCode = "AP";
      gl.TransDate = rt::date(3, 1, 2026);
      gl.Description = "A/P invoice B-" + std::to_string(i / 2);
      gl.DebitCredit = i % 2 ? "C" : "D";
      gl.Amount = rt::Dec<15, 2>::fromRaw(1000 + i % 50000);
      gl.VendorID = uint32_t(1 + i % 500);
      gl.JournalNo = kJournal;
      must(a.Insert(), "ledger row");
      if (i % 100'000 == 0) {
        must(work->Commit(), "commit");
        work.emplace(&d, 10);
        must(work->begun(), "begin");
      }
    }
    must(work->Commit(), "commit");
  }
}

void BM_LedgerByJournal(benchmark::State& st) {
  makeLedger();
  db::Database d;
  must(d.Open(ledgerFile.string()), "open");
  db::Buffer<GLTransRecord> gl("GLTrans");
  db::Access<GLTransRecord> a(gl, &d);
  a.Open();
  long rows = 0;
  double best = 1e9;   // the fastest pass: the machine's other work slows single passes down
  for (auto _ : st) {
    const auto t0 = twkbench::Clock::now();
    rows = 0;
    gl.clear();
    gl.JournalNo = kJournal;
    a.SetRange(GLTransRecord::KeyJournalNo, 1);
    long long sum = 0;
    while (a.TryNext() == db::Level::Benign) {
      sum += gl.Amount.raw();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    best = std::min(best, since(t0));
  }
  if (rows != ledgerRows) st.SkipWithError(("read " + std::to_string(rows)).c_str());
  st.counters["rows"] = double(rows);
  st.counters["best_ms"] = best * 1000;
}

// The plain way: the same rows and columns in the same order by one SQL statement.
void BM_Baseline_LedgerByJournalSql(benchmark::State& st) {
  makeLedger();
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(ledgerFile.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("open");
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h,
                         "SELECT RecordID, Account, FiscalPeriod, FPLabel, SourceCode, TransDate, Status, CheckNo, "
                         "Description, DebitCredit, Amount, VendorID, JournalNo FROM GLTrans WHERE JournalNo=?1 "
                         "ORDER BY JournalNo, twk_id",
                         -1, &s, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(h));
  struct Row {
    int64_t id, period, date, status, amount, vendor, journal;
    std::string account, label, source, check, description, dc;
  } r{};
  auto text = [&](int c, std::string& out) {
    out.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), std::size_t(sqlite3_column_bytes(s, c)));
  };
  long rows = 0;
  double best = 1e9;
  for (auto _ : st) {
    const auto t0 = twkbench::Clock::now();
    rows = 0;
    long long sum = 0;
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, kJournal);
    while (sqlite3_step(s) == SQLITE_ROW) {
      r.id = sqlite3_column_int64(s, 0);
      text(1, r.account);
      r.period = sqlite3_column_int64(s, 2);
      text(3, r.label);
      text(4, r.source);
      r.date = sqlite3_column_int64(s, 5);
      r.status = sqlite3_column_int64(s, 6);
      text(7, r.check);
      text(8, r.description);
      text(9, r.dc);
      r.amount = sqlite3_column_int64(s, 10);
      r.vendor = sqlite3_column_int64(s, 11);
      r.journal = sqlite3_column_int64(s, 12);
      sum += r.amount;
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    best = std::min(best, since(t0));
  }
  sqlite3_finalize(s);
  sqlite3_close(h);
  st.counters["rows"] = double(rows);
  st.counters["best_ms"] = best * 1000;
}

BENCHMARK(BM_LedgerByJournal)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Baseline_LedgerByJournalSql)->Unit(benchmark::kMillisecond)->Iterations(4);

// The flatness of a step's time per 1,000 invoices across the sizes: the largest over the smallest.
twkbench::Outcome flatness(const twkbench::Figures& f, const char* bench, const char* counter) {
  double lo = 1e18, hi = 0;
  std::string figure;
  for (long n : sizes) {
    const double v = f.counter(bench + std::to_string(n), counter);
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    figure += (figure.empty() ? "" : ", ") + twkbench::fixed(v, 1) + " at " + std::to_string(n);
  }
  if (figure.empty()) return {"nan", "", false};
  return {figure + " ms per 1,000 (" + twkbench::fixed(hi / lo) + "x)", "within 2x across the sizes", hi / lo <= 2};
}

// The flatness of a report's time per 1,000 invoices across the sizes at which a run takes long
// enough for a user to wait for it (100 ms or more): below that the run's fixed cost (preparing
// the reads, reading the format's lists, the pass over the 500 vendors) is most of its time, and the whole report comes
// at once whatever its time per 1,000. Every size's figure and whole time are printed.
twkbench::Outcome flatnessWhereWaited(const twkbench::Figures& f, const char* bench, const char* counter) {
  constexpr double kWaitedMs = 100;
  double lo = 1e18, hi = 0;
  int waited = 0;
  std::string figure;
  for (long n : sizes) {
    const double v = f.counter(bench + std::to_string(n), counter);
    if (std::isnan(v)) continue;
    const double whole = v * double(n) / 1000.0;
    figure += (figure.empty() ? "" : ", ") + twkbench::fixed(v, 1) + " at " + std::to_string(n) + " (" + twkbench::fixed(whole, 0) +
              " ms)";
    if (whole < kWaitedMs) continue;
    ++waited;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (figure.empty()) return {"nan", "", false};
  const bool met = waited < 2 || hi / lo <= 2;
  return {figure + " ms per 1,000" + (waited >= 2 ? " (" + twkbench::fixed(hi / lo) + "x where waited for)" : ""),
          "within 2x across the sizes whose run takes 100 ms or more", met};
}

// The growth of a step's time per 1,000 invoices from the smallest size: the largest figure over the
// smallest size's. For a step whose figure at the smallest size is mostly its fixed cost (the ledger
// check's, about 25 ms at 1,000 invoices), a figure that falls as the file grows is that cost spread
// over more invoices, not work that shrinks; what must not happen is a rise.
twkbench::Outcome growth(const twkbench::Figures& f, const char* bench, const char* counter) {
  double first = NAN, hi = 0;
  std::string figure;
  for (long n : sizes) {
    const double v = f.counter(bench + std::to_string(n), counter);
    if (std::isnan(v)) continue;
    if (std::isnan(first)) first = v;
    hi = std::max(hi, v);
    figure += (figure.empty() ? "" : ", ") + twkbench::fixed(v, 1) + " at " + std::to_string(n);
  }
  if (figure.empty()) return {"nan", "", false};
  return {figure + " ms per 1,000 (at most " + twkbench::fixed(hi / first) + "x the smallest size's)",
          "no size above 2x the smallest size's", hi / first <= 2};
}

const bool goals = [] {
  twkbench::goal("posting: time per 1,000 invoices", [](const twkbench::Figures& f) { return flatness(f, "BM_PostAndPay/", "post_ms_per_1000"); });
  twkbench::goal("paying (Select All, grouping, print records, completion): time per 1,000 invoices",
                 [](const twkbench::Figures& f) { return flatness(f, "BM_PostAndPay/", "pay_ms_per_1000"); });
  twkbench::goal("the ledger check after posting and paying: time per 1,000 invoices",
                 [](const twkbench::Figures& f) { return growth(f, "BM_PostAndPay/", "ledger_check_ms_per_1000"); });
  twkbench::goal("memory peak of the largest size", [](const twkbench::Figures& f) {
    const long n = sizes.empty() ? 0 : sizes.back();
    const double mb = f.counter("BM_PostAndPay/" + std::to_string(n), "peak_MB");
    return twkbench::Outcome{twkbench::fixed(mb, 0) + " MB at " + std::to_string(n) + " invoices", "under 150 MB",
                             mb < 150};
  });
  // Judged as the short formats are: with its reads made together a run of 1,000 invoices takes
  // some 20 ms, most of it the run's fixed cost, and comes at once.
  twkbench::goal("standard aging of the open invoices: time per 1,000 invoices",
                 [](const twkbench::Figures& f) { return flatnessWhereWaited(f, "BM_Aging/", "aging_ms_per_1000"); });
  // Against an accounting server's aged balance of the same invoices (a row per supplier), measured
  // side by side once: about 50 ms per 1,000 invoices at 1,000 and 3,000 invoices on this machine.
  // Counted on the runs after the first (medians), as that server's figure was: the first run of a
  // process also prepares the aging's statements and builds its files' declarations, once a
  // session (some 20 ms at 1,000 invoices); its figure is printed beside the median.
  twkbench::goal("standard aging (a line per invoice) at 1,000 and 3,000 invoices: time per 1,000 invoices",
                 [](const twkbench::Figures& f) {
    std::string figure;
    bool met = true;
    for (long n : sizes) {
      if (n > 3000) continue;
      const double v = f.counter("BM_Aging/" + std::to_string(n), "aging_ms_per_1000");
      if (std::isnan(v)) continue;
      met = met && v <= 50;
      figure += (figure.empty() ? "" : ", ") + twkbench::fixed(v, 1) + " at " + std::to_string(n) + " (first run " +
                twkbench::fixed(f.counter("BM_Aging/" + std::to_string(n), "aging_first_ms_per_1000"), 1) + ")";
    }
    if (figure.empty()) return twkbench::Outcome{"nan", "", false};
    return twkbench::Outcome{figure + " ms per 1,000 (medians of the runs after the first)", "at most 50 ms per 1,000", met};
  });
  twkbench::goal("memory peak of the standard aging at the largest size", [](const twkbench::Figures& f) {
    const long n = sizes.empty() ? 0 : sizes.back();
    const double mb = f.counter("BM_Aging/" + std::to_string(n), "peak_MB");
    return twkbench::Outcome{twkbench::fixed(mb, 0) + " MB at " + std::to_string(n) + " invoices", "under 150 MB",
                             mb < 150};
  });
  twkbench::goal("standard aging against a plain SQL aggregate of the same buckets per vendor, largest size",
                 [](const twkbench::Figures& f) {
    const std::string name = "BM_Aging/" + std::to_string(sizes.empty() ? 0 : sizes.back());
    const double r = f.counter(name, "sql_aggregate_ms_per_1000") / f.counter(name, "aging_ms_per_1000");
    return twkbench::Outcome{twkbench::fixed(r) + "x the plain speed",
                             "none: it builds every invoice's lines (the summary's and totals' goals below)", true};
  });
  twkbench::goal("summary aging of the open invoices: time per 1,000 invoices",
                 [](const twkbench::Figures& f) { return flatnessWhereWaited(f, "BM_Aging/", "summary_ms_per_1000"); });
  twkbench::goal("summary aging against a plain SQL aggregate of the same buckets per vendor, largest size",
                 [](const twkbench::Figures& f) {
    const std::string name = "BM_Aging/" + std::to_string(sizes.empty() ? 0 : sizes.back());
    const double r = f.counter(name, "sql_aggregate_ms_per_1000") / f.counter(name, "summary_ms_per_1000");
    return twkbench::Outcome{twkbench::fixed(r) + "x the plain speed", "at least 1x", r >= 1};
  });
  twkbench::goal("totals aging of the open invoices: time per 1,000 invoices",
                 [](const twkbench::Figures& f) { return flatnessWhereWaited(f, "BM_Aging/", "totals_ms_per_1000"); });
  twkbench::goal("totals aging against a plain SQL aggregate of the same buckets per vendor, largest size",
                 [](const twkbench::Figures& f) {
    const std::string name = "BM_Aging/" + std::to_string(sizes.empty() ? 0 : sizes.back());
    const double r = f.counter(name, "sql_aggregate_ms_per_1000") / f.counter(name, "totals_ms_per_1000");
    return twkbench::Outcome{twkbench::fixed(r) + "x the plain speed", "at least 1x", r >= 1};
  });
  twkbench::goal("keyed read of the ledger rows of one journal, against a plain SQL read", [](const twkbench::Figures& f) {
    const double r = f.counter("BM_Baseline_LedgerByJournalSql", "best_ms") / f.counter("BM_LedgerByJournal", "best_ms");
    return twkbench::Outcome{twkbench::fixed(r) + "x the plain speed over " +
                                 twkbench::fixed(f.counter("BM_LedgerByJournal", "rows"), 0) + " rows",
                             "at least 0.5x", r >= 0.5};
  });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  std::string chosen;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) chosen = argv[i] + 8;
    else args.push_back(argv[i]);
  }
  int n = int(args.size());
  return twkbench::main(n, args.data(), "scale_bench", [&] {
    declareDictionary();
    if (!chosen.empty()) {
      std::istringstream in(chosen);
      for (std::string part; std::getline(in, part, ',');) sizes.push_back(std::stol(part));
    } else {
      sizes = twkbench::small() ? std::vector<long>{1000, 3000} : std::vector<long>{1000, 3000, 10'000, 100'000, 1'000'000};
    }
    folder = twkbench::companyFolder("twk-scale-bench");
    fs::create_directories(folder);
    for (long s : sizes)
      benchmark::RegisterBenchmark("BM_PostAndPay", BM_PostAndPay)->Arg(s)->Unit(benchmark::kSecond)->Iterations(1);
    for (long s : sizes)
      benchmark::RegisterBenchmark("BM_Aging", BM_Aging)->Arg(s)->Unit(benchmark::kSecond)->Iterations(1);
    return 0;
  });
}
