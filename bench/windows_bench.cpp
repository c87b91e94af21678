// The windows a user opens on a large company (large_company.h: a million posted open invoices of
// 100,000 vendors and a batch of 100,000), each from the call that opens it to the window shown
// with its first page of rows, in a process of its own so that its memory peak is its own; beside
// each, the plain way: the one SQL statement over the same file that gives the same first page
// (or figure), run with the plain sqlite3 library. The two run in turns, the median of each counted
// (small, the least: see twkbench::inTurns).
// - the payment selection window on its first page by vendor name, with its four totals;
// - its Vendor Name search for a vendor in the middle of the alphabet, from the first row;
// - the invoice voiding list on its first page by vendor name;
// - the check voiding list;
// - the batch list, then the large batch highlighted (its invoices listed and its total shown);
// - the vendor list and the purchase order list on their first pages;
// - the aging report (the demo's "Standard aging" format: open and ready invoices of every vendor)
//   and the check register (its first format: the operating account's checks) to their first page
//   shown in the preview, from the format's Print;
// - the start: the company opened as the program opens it (its checks at a start included),
//   against opening the file and reading its schema.
// Goals: every window within 1 s and every process under 200 MB, at both sizes. Small: 3,000
// invoices of 300 vendors and a batch of 300.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "large_company.h"
#include "report/preview.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/saved_formats.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
namespace fs = std::filesystem;

fs::path dbFile() { return large_company::folder() / "company.db"; }

// ---- the plain way -------------------------------------------------------------------------------

// Runs one statement over the company's file with the plain library, reading every column of every
// row it gives; answers the seconds from opening the file to the last row.
double plainQuery(const std::string& sql, long* rows = nullptr) {
  const auto t0 = twkbench::Clock::now();
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(dbFile().string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("open");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    const std::string e = sqlite3_errmsg(h);
    sqlite3_close(h);
    throw std::runtime_error(e + ": " + sql);
  }
  long n = 0;
  std::size_t bytes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += std::size_t(sqlite3_column_bytes(st, c));
    ++n;
  }
  benchmark::DoNotOptimize(bytes);
  sqlite3_finalize(st);
  sqlite3_close(h);
  if (rows) *rows = n;
  return twkbench::secondsSince(t0);
}

// The open invoices of the selection list, joined with their vendors, by vendor name.
const char* kOpenByName =
    "SELECT i.*, v.\"VendorName\" FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = i.\"VendorID\" "
    "WHERE i.\"PayStatusFlag\" = 'O' ";

// ---- the windows ---------------------------------------------------------------------------------

// Opens a window through `open` and answers the seconds until its handler saw the window with rows
// in `list`; `then` runs on the shown window (timed apart when it answers a time).
double timeWindow(const char* title, const char* list, const std::function<void()>& open,
                  const std::function<void(ui::Screen&)>& then = {}) {
  ui::Driver d;
  d.timeoutMs = 600'000;
  double seconds = -1;
  const auto t0 = twkbench::Clock::now();
  d.onOpen(title, [&](ui::Screen& s) {
    if (s.rows(list).empty()) ui::Driver::current()->fail(std::string(title) + ": no rows");
    seconds = twkbench::secondsSince(t0);
    if (then) then(s);
    s.close();
  });
  open();
  if (!d.failures().empty()) throw std::runtime_error(d.failures().front());
  if (seconds < 0) throw std::runtime_error(std::string(title) + " did not open");
  return seconds;
}

// A vendor of the large company half way through the alphabet, by its full name.
std::string middleVendorName() {
  sqlite3* h = nullptr;
  sqlite3_open_v2(dbFile().string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string name;
  if (sqlite3_prepare_v2(h,
                         "SELECT \"VendorName\" FROM \"APVendor\" WHERE \"VendorID\" IN (SELECT \"VendorID\" FROM \"APInv\" "
                         "WHERE \"PayStatusFlag\" = 'O') ORDER BY UPPER(\"VendorName\") LIMIT 1 OFFSET "
                         "(SELECT COUNT(*) / 2 FROM \"APVendor\")",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(h);
  if (name.empty()) throw std::runtime_error("no vendor with open invoices");
  return name;
}

std::string sqlText(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Prints a report through `print` as the format list's Print does, and answers the seconds until its
// preview showed the first page; the preview is then closed.
double timeReport(const char* what, const std::function<void()>& print) {
  ui::Driver d;
  d.timeoutMs = 600'000;
  d.onOpen("Generating Report", [](ui::Screen&) {});
  double seconds = -1, whole = -1;
  int pages = 0;
  const auto t0 = twkbench::Clock::now();
  // the first page shown while the rest are made (a report of one page is shown whole)
  report::setPreviewStartHook([&](report::PreviewControl& c) {
    if (seconds >= 0 || c.pageCount() < 1) return;
    seconds = twkbench::secondsSince(t0);
    if (!twkbench::small()) std::cerr << what << ": the first page shown in " << seconds * 1000 << " ms" << std::endl;
  });
  // the report made to its end (the peak counts all of it), then closed
  report::setPreviewHook([&](report::PreviewControl& c) {
    whole = twkbench::secondsSince(t0);
    if (seconds < 0) seconds = whole;
    pages = c.pageCount();
    c.press("Close");
  });
  GLO.PrintPreview = 1;
  print();
  report::setPreviewHook({});
  report::setPreviewStartHook({});
  if (!d.failures().empty()) throw std::runtime_error(d.failures().front());
  if (seconds < 0 || whole < 0 || pages < 1) throw std::runtime_error(std::string(what) + " showed no page");
  if (!twkbench::small())
    std::cerr << what << ": the whole report (" << pages << " pages) in " << whole * 1000 << " ms" << std::endl;
  return seconds;
}

// Prints a report through `print` and answers the seconds until its preview showed the first page;
// the report is then stopped from its preview ("Cancel"), as a user who saw what they wanted does.
double timeFirstPageOnly(const std::function<void()>& print) {
  ui::Driver d;
  d.timeoutMs = 600'000;
  d.onOpen("Generating Report", [](ui::Screen&) {});
  double seconds = -1;
  const auto t0 = twkbench::Clock::now();
  report::setPreviewStartHook([&](report::PreviewControl& c) {
    if (seconds >= 0 || c.pageCount() < 1) return;
    seconds = twkbench::secondsSince(t0);
    c.press("Cancel");
  });
  report::setPreviewHook([&](report::PreviewControl& c) {
    if (seconds < 0) seconds = twkbench::secondsSince(t0);
    c.press("Close");
  });
  GLO.PrintPreview = 1;
  print();
  report::setPreviewHook({});
  report::setPreviewStartHook({});
  if (seconds < 0) throw std::runtime_error("the report showed no page");
  return seconds;
}

// Drops the company's files from the system's page cache (posix_fadvise DONTNEED: pages not dirty
// leave the cache), so that the next reader reads them from the disk as after a restart.
void dropFromCache() {
  for (const char* name : {"company.db", "company.db-wal", "company.db-shm"}) {
    const fs::path p = large_company::folder() / name;
    if (!fs::exists(p)) continue;
    const int fd = ::open(p.string().c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The first saved format of a report's family, by its id.
uint32_t firstFormat(const char* file, const char* family) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(dbFile().string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  uint32_t id = 0;
  const std::string sql = std::string("SELECT \"LimitID\" FROM \"") + file + "\" WHERE \"Report\" = " + sqlText(family) +
                          " ORDER BY \"LimitID\" LIMIT 1";
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    id = uint32_t(sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(h);
  if (!id) throw std::runtime_error(std::string("no format of ") + family);
  return id;
}

struct Measure {
  std::string name;
  std::function<double()> program, plain;
};

std::vector<Measure> measures() {
  std::vector<Measure> m;
  m.push_back({"PaySelectOpens",
               [] { return timeWindow("Invoice Payment Selection", "?List", [] { APPaySelect(); }); },
               [] {
                 // the first page by name and the four totals' sums
                 return plainQuery(std::string(kOpenByName) + "ORDER BY UPPER(v.\"VendorName\"), i.\"InvoiceDate\" LIMIT 64") +
                        plainQuery("SELECT SUM(\"ApprovedAmount\" - \"Retention\" - \"Payments\" - \"DiscountTaken\" - "
                                   "\"PendingPayments\"), SUM(\"Retention\" - \"RetentionBillingsApplied\"), SUM(\"Discount\"), "
                                   "SUM(\"PendingPayments\" + \"RetentionToBePosted\") FROM \"APInv\" WHERE \"PayStatusFlag\" = 'O'");
               }});
  m.push_back({"PaySelectVendorNameSearch",
               [] {
                 const std::string name = middleVendorName();
                 double seconds = 0;
                 timeWindow("Invoice Payment Selection", "?List", [] { APPaySelect(); }, [&](ui::Screen& s) {
                   s.choose("?SearchType", "Vendor Name");
                   const auto t0 = twkbench::Clock::now();
                   s.type("?StringSearchField", name.substr(0, 15));
                   seconds = twkbench::secondsSince(t0);
                   const int sel = s.browse("?List").selected();
                   const std::string shown = sel < 1 ? std::string() : rt::clip(s.cell("?List", sel, 5));
                   if (rt::upper(shown).substr(0, 15) != rt::upper(name).substr(0, 15))
                     ui::Driver::current()->fail("the search did not reach " + name + " (row " + std::to_string(sel) + ": " + shown + "; " +
                                                        (ui::Driver::current()->shown().empty() ? "" : ui::Driver::current()->shown().back()) + ")");
                 });
                 return seconds;
               },
               [] {
                 const std::string name = middleVendorName();
                 std::string upper = name;
                 for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
                 return plainQuery(std::string(kOpenByName) + "AND UPPER(v.\"VendorName\") >= " + sqlText(upper) +
                                   " ORDER BY UPPER(v.\"VendorName\"), i.\"InvoiceDate\" LIMIT 1");
               }});
  m.push_back({"InvoiceVoidingOpens",
               [] {
                 VoidVendor() = 0;
                 GlobalReportLimit = 0;
                 return timeWindow("Automatic A/P Invoice Voiding", "?Browse:1", [] { BrowseAPInvoiceVoid(); });
               },
               [] {
                 return plainQuery("SELECT i.*, v.\"VendorName\" FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = i.\"VendorID\" "
                                   "WHERE i.\"Voided\" = 0 AND i.\"PayStatusFlag\" IN ('O', 'U') AND i.\"Payments\" = 0 AND "
                                   "i.\"DiscountTaken\" = 0 AND i.\"PendingPayments\" = 0 AND i.\"RetentionBillingsApplied\" = 0 AND "
                                   "i.\"RetentionToBePosted\" = 0 AND i.\"ApprovedAmount\" <> 0 AND i.\"Type\" <> 'R' "
                                   "ORDER BY UPPER(v.\"VendorName\"), UPPER(i.\"InvoiceNo\") LIMIT 64");
               }});
  m.push_back({"CheckVoidingOpens",
               [] {
                 // closed with its voids left waiting ("Voids Not Posted")
                 return timeWindow("Automatic Check Voiding", "?BROWSE:1", [] { BrowseAPVoid(); },
                                   [](ui::Screen&) { ui::Driver::current()->answer("&Yes"); });
               },
               [] { return plainQuery("SELECT * FROM \"APVoid\" LIMIT 64"); }});
  m.push_back({"BatchListLargeBatchHighlighted",
               [] {
                 const uint16_t batch = large_company::largeBatch();
                 double highlighted = 0;
                 const double opened = timeWindow("Accounts Payable Invoices", "?BROWSE:1", [] { BrowseAPBatch(); }, [&](ui::Screen& s) {
                   const auto t0 = twkbench::Clock::now();
                   const auto rows = s.rows("?BROWSE:1");
                   int at = 0;
                   for (std::size_t r = 0; r < rows.size() && !at; ++r)
                     for (const std::string& cell : rows[r])
                       if (rt::clip(cell) == std::to_string(batch)) at = int(r) + 1;
                   if (!at) return ui::Driver::current()->fail("the large batch is not on the first page");
                   s.select("?BROWSE:1", at);
                   if (s.rows("?LIST").empty()) ui::Driver::current()->fail("the large batch shows no invoices");
                   highlighted = twkbench::secondsSince(t0);
                 });
                 return opened + highlighted;
               },
               [] {
                 const std::string batch = std::to_string(large_company::largeBatch());
                 return plainQuery("SELECT * FROM \"APBatch\" ORDER BY \"BatchID\" LIMIT 64") +
                        plainQuery("SELECT * FROM \"APInvB\" WHERE \"BatchNo\" = '" + batch + "' LIMIT 64") +
                        plainQuery("SELECT SUM(\"ApprovedAmount\") FROM \"APInvB\" WHERE \"BatchNo\" = '" + batch + "'");
               }});
  m.push_back({"VendorListOpens",
               [] {
                 APV.clear();
                 return timeWindow("Accounts Payable Vendors", "?Browse:1", [] { BrowseAPVendor(); });
               },
               [] { return plainQuery("SELECT * FROM \"APVendor\" ORDER BY UPPER(\"VendorName\") LIMIT 64"); }});
  m.push_back({"POListOpens", [] { return timeWindow("Purchase Orders", "?Browse:1", [] { BrowsePOMaster(); }); },
               [] { return plainQuery("SELECT * FROM \"POMaster\" ORDER BY \"PONumber\" LIMIT 64"); }});
  m.push_back({"AgingFirstPage",
               [] {
                 const uint32_t id = firstFormat("APLimits", "Posted Invoice Analysis");
                 return timeReport("the aging", [id] {
                   const auto f = saved_formats::readFormat<APLimitsRecord>("APLimits", id);
                   if (!f) throw std::runtime_error("the aging's format is not on file");
                   APL = *f;
                   ReportFilter = std::to_string(id);
                   PRINTAPAGINGSERVER();
                 });
               },
               [] {
                 // the open and ready invoices of the first page, by vendor name
                 return plainQuery("SELECT i.*, v.\"VendorName\" FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = "
                                   "i.\"VendorID\" WHERE i.\"PayStatusFlag\" IN ('O', 'U') AND i.\"Voided\" = 0 "
                                   "ORDER BY UPPER(v.\"VendorName\"), i.\"InvoiceDate\" LIMIT 64");
               }});
  m.push_back({"CheckRegisterFirstPage",
               [] {
                 const uint32_t id = firstFormat("GLLimits", "AP Check Register");
                 return timeReport("the check register", [id] {
                   ReportFilter = std::to_string(id);
                   PrintAPCkRegister();
                 });
               },
               [] {
                 // the account's checks of the first page, by number, with the invoices each paid
                 const uint32_t id = firstFormat("GLLimits", "AP Check Register");
                 return plainQuery("SELECT t.*, p.*, i.\"InvoiceNo\" FROM \"GLTrans\" t JOIN \"APInvPmt\" p ON p.\"GLTID\" = "
                                   "t.\"RecordID\" LEFT JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" WHERE t.\"Account\" = "
                                   "(SELECT \"AccountFrom\" FROM \"GLLimits\" WHERE \"LimitID\" = " + std::to_string(id) +
                                   ") AND t.\"CheckNo\" <> '' ORDER BY t.\"CheckNo\" LIMIT 64");
               }});
  return m;
}

// The peak resident memory of this process (VmHWM), in MB.
double peakMb() { return twkbench::peakMegabytes(); }

int rounds() { return twkbench::small() ? 3 : 3; }

// One measure in a process of its own: the company opened, then the window and the plain way in
// turns; "window plain peak".
void runMeasure(benchmark::State& st, const Measure& m) {
  for (auto _ : st) {
    const twkbench::ChildFigures child = twkbench::figuresInChild([&] {
      large_company::company();
      const twkbench::InTurns t = twkbench::inTurns(rounds(), m.program, m.plain);
      return std::vector<double>{t.program, t.plain, peakMb()};
    });
    if (child.values.size() != 3) {
      st.SkipWithError(child.problem.c_str());
      return;
    }
    const double window = child.values[0], plain = child.values[1], peak = child.values[2];
    st.SetIterationTime(window);
    st.counters["window_ms"] = window * 1000;
    st.counters["plain_ms"] = plain * 1000;
    st.counters["peak_MB"] = peak;
  }
}

// The aging's first page from a file out of the system's cache: each turn drops the company's file
// from the page cache, then a process of its own opens the company (timed: the start) and prints the
// aging to its first page (timed from Print), the report then stopped; the plain query of that page
// likewise from a dropped cache. Medians of three turns; the peak is the highest of the turns.
void BM_AgingFirstPageCold(benchmark::State& st) {
  for (auto _ : st) {
    std::vector<double> starts, pages, plains, peaks;
    for (int turn = 0; turn < rounds(); ++turn) {
      dropFromCache();
      const twkbench::ChildFigures child = twkbench::figuresInChild([&] {
        // opened and closed here (a session left open would have the next start check the file)
        const auto t0 = twkbench::Clock::now();
        std::unique_ptr<host::Company> company = large_company::openCompany();
        const double start = twkbench::secondsSince(t0);
        const uint32_t id = firstFormat("APLimits", "Posted Invoice Analysis");
        const double page = timeFirstPageOnly([id] {
          const auto f = saved_formats::readFormat<APLimitsRecord>("APLimits", id);
          if (!f) throw std::runtime_error("the aging's format is not on file");
          APL = *f;
          ReportFilter = std::to_string(id);
          PRINTAPAGINGSERVER();
        });
        company.reset();
        return std::vector<double>{start, page, peakMb()};
      });
      if (child.values.size() != 3) {
        st.SkipWithError(child.problem.c_str());
        return;
      }
      const double start = child.values[0], page = child.values[1], peak = child.values[2];
      if (!twkbench::small())
        std::cerr << "the aging from a dropped cache: start " << start * 1000 << " ms, first page " << page * 1000
                  << " ms, peak " << peak << " MB" << std::endl;
      starts.push_back(start);
      pages.push_back(page);
      peaks.push_back(peak);
      dropFromCache();
      plains.push_back(plainQuery("SELECT i.*, v.\"VendorName\" FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = "
                                  "i.\"VendorID\" WHERE i.\"PayStatusFlag\" IN ('O', 'U') AND i.\"Voided\" = 0 "
                                  "ORDER BY UPPER(v.\"VendorName\"), i.\"InvoiceDate\" LIMIT 64"));
    }
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    st.SetIterationTime(median(pages));
    st.counters["window_ms"] = median(pages) * 1000;
    st.counters["start_ms"] = median(starts) * 1000;
    st.counters["plain_ms"] = median(plains) * 1000;
    st.counters["peak_MB"] = *std::max_element(peaks.begin(), peaks.end());
  }
}

// The start: the company opened as the program opens it, against the plain library opening the
// file and reading its schema.
void BM_StartOpensCompany(benchmark::State& st) {
  for (auto _ : st) {
    const twkbench::ChildFigures child = twkbench::figuresInChild([&] {
      const twkbench::InTurns t = twkbench::inTurns(
          rounds(),
          [] {
            const auto t0 = twkbench::Clock::now();
            host::Company c(large_company::folder().string());
            return twkbench::secondsSince(t0);
          },
          [] { return plainQuery("SELECT count(*) FROM sqlite_master"); });
      return std::vector<double>{t.program, t.plain, peakMb(), double(fs::file_size(dbFile())) / 1e6};
    });
    if (child.values.size() != 4) {
      st.SkipWithError(child.problem.c_str());
      return;
    }
    const double window = child.values[0], plain = child.values[1], peak = child.values[2], mb = child.values[3];
    st.SetIterationTime(window);
    st.counters["window_ms"] = window * 1000;
    st.counters["plain_ms"] = plain * 1000;
    st.counters["peak_MB"] = peak;
    st.counters["file_MB"] = mb;
  }
}

const bool registered = [] {
  for (const Measure& m : measures()) {
    const std::string name = "BM_" + m.name;
    benchmark::RegisterBenchmark(name.c_str(), [m](benchmark::State& st) { runMeasure(st, m); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    twkbench::goal(m.name + ": the window in time and memory", [name](const twkbench::Figures& f) {
      const double ms = f.counter(name, "window_ms"), plain = f.counter(name, "plain_ms"), mb = f.counter(name, "peak_MB");
      return twkbench::Outcome{twkbench::fixed(ms, 1) + " ms (the plain query: " + twkbench::fixed(plain, 1) + " ms), " +
                                   twkbench::fixed(mb, 0) + " MB",
                               "within 1000 ms and under 200 MB", ms < 1000 && mb < 200};
    });
  }
  benchmark::RegisterBenchmark("BM_AgingFirstPageCold", BM_AgingFirstPageCold)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  twkbench::goal("the aging's first page from a file out of the cache", [](const twkbench::Figures& f) {
    const std::string n = "BM_AgingFirstPageCold";
    const double ms = f.counter(n, "window_ms"), start = f.counter(n, "start_ms"), plain = f.counter(n, "plain_ms"),
                 mb = f.counter(n, "peak_MB");
    return twkbench::Outcome{twkbench::fixed(ms, 1) + " ms after a start of " + twkbench::fixed(start, 1) +
                                 " ms (the plain query: " + twkbench::fixed(plain, 1) + " ms), " + twkbench::fixed(mb, 0) + " MB",
                             "within 1000 ms, the start within 1000 ms, under 200 MB", ms < 1000 && start < 1000 && mb < 200};
  });
  benchmark::RegisterBenchmark("BM_StartOpensCompany", BM_StartOpensCompany)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  twkbench::goal("the start: the company opened with its checks", [](const twkbench::Figures& f) {
    const double ms = f.counter("BM_StartOpensCompany", "window_ms"), plain = f.counter("BM_StartOpensCompany", "plain_ms");
    return twkbench::Outcome{twkbench::fixed(ms, 1) + " ms on a file of " + twkbench::fixed(f.counter("BM_StartOpensCompany", "file_MB"), 0) +
                                 " MB (opening the file and reading its schema: " + twkbench::fixed(plain, 1) + " ms)",
                             "within 1000 ms", ms < 1000};
  });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return twkbench::main(argc, argv, "windows_bench", [] {
    // The company is made (or found) here, then closed: each measure opens it in a process of its own.
    try {
      large_company::generateOnly();
    } catch (const std::exception& e) {
      std::cerr << "windows_bench: " << e.what() << std::endl;
      return 1;
    }
    return 0;
  });
}
