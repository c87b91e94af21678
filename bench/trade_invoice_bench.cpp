// Trade invoice entry on a company of 100,000 vendors and a trade invoice of 500 lines, on the
// offscreen platform. Each measure runs beside a baseline doing the same work the plain way:
// - the form opening on the 500-line invoice (and closing), beside reading the invoice and its lines;
// - storing the invoice as paid (its lines, payment row and 500 distribution rows) in one unit of
//   work, and an invoice billing a 500-line purchase order (lines, reconciliation rows, payment rows),
//   beside writing the same rows each in a transaction of its own;
// - a typed vendor name resolved and the vendor's defaults filled, beside finding the vendor by a
//   scan of the vendor file.
// Small: 2,000 vendors.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
namespace inv = twkap::invoices;

// company() replaces it with the small run's count, so read it only after that call. Vendor 500
// owns the test invoices and the order, so the count must not fall below 500.
int kVendors = 100'000;
constexpr int kLines = 500;
constexpr uint32_t kInvoice = 1;

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

// Takes the default answer to each question and sends notices to the error stream, so a save runs
// through without a window and its messages can still be read.
struct Quiet : inv::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int def) override { return def; }
  void tell(const std::string& text, const std::string& title) override { std::cerr << title << ": " << text << "\n"; }
};

// Six digits with leading zeros give names of equal length whose text order is their number order,
// up to 999,999. Vendor 500 becomes "Vendor 000500 Supply".
std::string vendorName(int n) {
  char b[40];
  std::snprintf(b, sizeof b, "Vendor %06d Supply", n);
  return b;
}

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / ("twk-trade-bench-" + std::to_string(::getpid()));

// Creates the data once, on the first call, and hands back the same open database later. The
// benchmarks share it, so what one save stores is there for the next benchmark to load.
db::Database& company() {
  static db::Database d;
  static bool made = [] {
    declareDictionary();
    kVendors = int(twkbench::sized(kVendors, 2'000));
    const auto& dir = kFolder;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    must(d.Open((dir / "company.db").string()), "open");
    db::Database::setCurrent(&d);
    DataPath = dir.string();
    CompanyID = "1";
    UserID = "ADM";
    rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });
    // All the rows go in under one transaction, as over 100,000 separate commits would dominate
    // the setup.
    db::Transaction work(&d, 30);
    must(work.begun(), "begin");
    {
      db::Buffer<APVendorRecord> b("APVendor");
      db::Access<APVendorRecord> a(b);
      a.Open();
      for (int n = 1; n <= kVendors; ++n) {
        b.clear();
        b.VendorID = uint32_t(n);
        b.VendorName = vendorName(n);
        b.Active = 1;
        // The same terms for each vendor, so filling the defaults takes the same path whichever
        // vendor is drawn.
        b.DueType = "D";
        b.DueDays = 10;
        b.DueTerms = "10th Prox";
        must(a.TryInsert(), "vendor");
      }
    }
    {
      db::Buffer<APBatchRecord> b("APBatch");
      db::Access<APBatchRecord> a(b);
      a.Open();
      b.BatchID = 1;
      b.SortID = 1;
      b.UserID = "ADM";
      must(a.TryInsert(), "batch");
      db::Buffer<APInvBRecord> i("APInvB");
      db::Access<APInvBRecord> ia(i);
      ia.Open();
      i.InvoiceID = kInvoice;
      i.BatchNo = "1";
      i.Type = "T";
      i.PayStatusFlag = "O";
      i.VendorID = 500;
      i.InvoiceDate = rt::date(3, 1, 2026);
      i.InvoiceNo = "BIG";
      must(ia.TryInsert(), "invoice");
      db::Buffer<APDetBRecord> l("APDetB");
      db::Access<APDetBRecord> la(l);
      la.Open();
      // Line n is worth n, so the lines differ and add up to 500 * 501 / 2 = 125,250.
      for (int n = 1; n <= kLines; ++n) {
        l.clear();
        l.DetailID = uint32_t(n);
        l.InvoiceID = kInvoice;
        l.DetailType = "Job";
        l.JobID = "J1";
        l.Amount = rt::Decimal(n);
        l.TotalAmount = rt::Decimal(n);
        l.Taxable = 1;
        must(la.TryInsert(), "line");
      }
    }
    {
      // a purchase order of 500 lines, billed by invoice 2
      db::Buffer<POMasterRecord> m("POMaster");
      db::Access<POMasterRecord> ma(m);
      ma.Open();
      m.POID = 1;
      m.PONumber = "PO-500";
      m.VendorID = 500;
      must(ma.TryInsert(), "order");
      db::Buffer<PODetailRecord> pd("PODetail");
      db::Access<PODetailRecord> pa(pd);
      pa.Open();
      // Quantities cycle through 2 to 7 and then 1, so at 12.50 each the order lines run from
      // 12.50 to 87.50.
      for (int n = 1; n <= kLines; ++n) {
        pd.clear();
        pd.POID = 1;
        pd.DetailID = uint32_t(n);
        pd.DetailType = "Job";
        pd.JobID = "J1";
        pd.QtyOrdered = rt::Decimal(n % 7 + 1);
        pd.UnitPrice = 12.5;
        must(pa.TryInsert(), "order line");
      }
      // This invoice is stored with its order number but without lines.
      // BM_Save500LinePOInvoicePaid creates them from the marks on the order.
      db::Buffer<APInvBRecord> i("APInvB");
      db::Access<APInvBRecord> ia(i);
      ia.Open();
      i.InvoiceID = 2;
      i.BatchNo = "1";
      i.Type = "T";
      i.VendorID = 500;
      i.InvoiceDate = rt::date(3, 1, 2026);
      i.POID = 1;
      must(ia.TryInsert(), "order invoice");
    }
    // The buffers and file accesses above live in inner blocks, so they are gone before the
    // commit.
    must(work.Commit(), "commit");
    return true;
  }();
  (void)made;
  return d;
}

void BM_FormOpensOn500Lines(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  for (auto _ : st) {
    // Batch, invoice and request reach the form through globals, and each pass sets them anew
    // rather than rely on what the last one left.
    APB.clear();
    APB.BatchID = 1;
    APIB.clear();
    APIB.InvoiceID = kInvoice;
    ui::GlobalRequest = ui::ChangeRecord;
    // Registered before UpdateAPInv() is called, because the handler is what ends the form. It
    // asks only that some lines are shown, not that all 500 are.
    d.onOpen("Changing a Trade Invoice", [](ui::Screen& s) {
      if (s.rows("?LineList").empty()) ui::Driver::current()->fail("no lines");
      s.close();
    });
    UpdateAPInv();
  }
  // The driver collects failures while the form is open; the first one is reported as the
  // benchmark's error.
  if (!d.failures().empty()) st.SkipWithError(d.failures().front().c_str());
}
BENCHMARK(BM_FormOpensOn500Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Baseline_Read500Lines(benchmark::State& st) {
  company();
  for (auto _ : st) {
    inv::TradeEntry e;
    benchmark::DoNotOptimize(inv::loadTradeEntry(kInvoice, e));
  }
}
BENCHMARK(BM_Baseline_Read500Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Loads the invoice as stored at that moment, marks it paid on its own invoice date and totals it
// from its lines. Nothing is written here, so the one-unit save and the row-by-row baseline start
// from the same kind of entry.
inv::TradeEntry paidEntry() {
  inv::TradeEntry e;
  inv::loadTradeEntry(kInvoice, e);
  e.inv.PrePaid = 1;
  e.inv.CheckNo = "1001";
  e.inv.CheckingAccount = "1000";
  e.inv.PaidDate = e.inv.InvoiceDate;
  inv::totalsFromLines(e);
  return e;
}

void BM_Save500LinesPaid(benchmark::State& st) {
  company();
  Quiet q;
  for (auto _ : st) {
    // Loading the entry is inside the timed loop here and in the baseline, so both sides of the
    // ratio carry that cost.
    inv::TradeEntry e = paidEntry();
    if (!inv::storeTradeEntry(q, e)) st.SkipWithError("not saved");
  }
}
BENCHMARK(BM_Save500LinesPaid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The invoice billing the 500-line order, paid: its lines and reconciliation rows from the marks.
void BM_Save500LinePOInvoicePaid(benchmark::State& st) {
  company();
  Quiet q;
  for (auto _ : st) {
    inv::TradeEntry e;
    inv::loadTradeEntry(2, e);
    // The result of findPO is dereferenced unchecked, which relies on company() having inserted
    // order 1. The 2 is the invoice being billed, the same number as in the load above.
    e.po = inv::loadPOLink(*inv::findPO(1), 2);
    // The marks must be set before the save, since invoice 2 starts out with no lines of its own.
    inv::markAllReceived(*e.po, true, 2, rt::Decimal());
    e.inv.PrePaid = 1;
    e.inv.CheckNo = "1002";
    e.inv.CheckingAccount = "1000";
    if (!inv::storeTradeEntry(q, e)) st.SkipWithError("not saved");
  }
}
BENCHMARK(BM_Save500LinePOInvoicePaid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The plain way: every line and distribution row written in a transaction of its own.
void BM_Baseline_Save500OneByOne(benchmark::State& st) {
  db::Database& d = company();
  for (auto _ : st) {
    inv::TradeEntry e = paidEntry();
    // Opened once per pass and not once per row, so the baseline is charged for its transactions
    // and not for repeated opening.
    db::Buffer<APDetBRecord> l("APDetB");
    db::Access<APDetBRecord> la(l);
    la.Open();
    db::Buffer<APDetPmBRecord> p("APDetPmB");
    db::Access<APDetPmBRecord> pa(p);
    pa.Open();
    for (const auto& line : e.lines) {
      // Two transactions per line, one for the line and one for its payment row: 500 lines make
      // 1,000 commits a pass.
      db::Transaction work2(&d, 5);
      must(work2.begun(), "begin");
      l.clear();
      // The key value goes in after the clear and before the fetch that looks it up.
      l.DetailID = line.DetailID;
      must(la.TryFetch(APDetBRecord::KeyDetailID), "fetch");
      // The cast assigns only the record part of the buffer, so the whole line replaces the
      // fetched row in one step.
      static_cast<APDetBRecord&>(l) = line;
      must(la.TryUpdate(), "update");
      must(work2.Commit(), "commit");
      db::Transaction work3(&d, 5);
      must(work3.begun(), "begin");
      p.clear();
      // The new number is drawn in the same transaction as the insert that uses it. These rows are
      // not removed afterwards, so each pass adds 500.
      must(pa.TryPrimeAutoInc(), "number");
      p.DetailID = line.DetailID;
      p.AmountPaid = line.TotalAmount.value();
      must(pa.TryInsert(), "insert");
      must(work3.Commit(), "commit");
    }
  }
}
// A fixed count keeps this slow measure short: two passes are 2,000 commits and 1,000 new payment
// rows.
BENCHMARK(BM_Baseline_Save500OneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_VendorTypedAndDefaultsFilled(benchmark::State& st) {
  company();
  SystemsRecord sys;
  int n = 1;
  for (auto _ : st) {
    // Jumps about the file instead of walking it: from 1 to 7,920, then to 18,481. The result
    // stays within 1 to kVendors. The product fits an int up to about 271,000 vendors; at 100,000
    // it peaks at 791,900,000.
    n = n * 7919 % kVendors + 1;
    // Twelve characters cut off the last digit, as a user typing part of a name would. Vendor
    // 7,920 gives "VENDOR 00792", which fits the ten vendors 7,920 to 7,929, so the match need not
    // be the vendor drawn.
    const std::string typed = rt::upper(vendorName(n).substr(0, 12));
    const inv::VendorMatch m = inv::resolveVendor(typed);
    APVendorRecord v;
    if (!inv::readVendor(m.vendorId, v)) st.SkipWithError("not found");
    inv::TradeEntry e;
    // Set before the defaults are applied, so that a due date worked out from the invoice date has
    // one to start from.
    e.inv.InvoiceDate = rt::date(3, 1, 2026);
    inv::VendorShown shown;
    inv::applyVendorDefaults(e, v, sys, shown);
    benchmark::DoNotOptimize(e.inv.DueDate);
  }
}
BENCHMARK(BM_VendorTypedAndDefaultsFilled)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The plain way: the vendor found by reading the vendor file until a name starts with the text.
void BM_Baseline_VendorByFileScan(benchmark::State& st) {
  company();
  int n = 1;
  for (auto _ : st) {
    // Same start and same step as in BM_VendorTypedAndDefaultsFilled, so both look for the same
    // sequence of names.
    n = n * 7919 % kVendors + 1;
    const std::string typed = rt::upper(vendorName(n).substr(0, 12));
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    a.Open();
    a.SetFile();
    // Zero means not found yet, which works because vendor numbers start at 1. The scan ends at
    // the first name with the typed beginning, so its cost grows with the vendor's place in the
    // file.
    uint32_t found = 0;
    while (!found && a.TryNext() == db::Level::Benign)
      if (rt::upper(b.VendorName.str()).compare(0, typed.size(), typed) == 0) found = b.VendorID;
    benchmark::DoNotOptimize(found);
  }
}
// Five passes only, since each may read a large part of the file.
BENCHMARK(BM_Baseline_VendorByFileScan)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Registered during static initialization, before main() runs. Each goal names its benchmark, and
// the baseline it is held against, as text that must match the function names.
const bool goals = [] {
  twkbench::timeRatioOrWindow("the form opens on the 500-line invoice, against reading the invoice and its lines", "BM_FormOpensOn500Lines",
             "BM_Baseline_Read500Lines", 20.0, 100);
  twkbench::timeRatio("the 500-line invoice stored as paid in one unit of work, against one transaction a row",
                      "BM_Save500LinesPaid", "BM_Baseline_Save500OneByOne", 1.0);
  twkbench::timeRatio("a typed vendor name resolved with its defaults, against a scan of the vendor file",
                      "BM_VendorTypedAndDefaultsFilled", "BM_Baseline_VendorByFileScan", 1.0);
  return true;
}();

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The last argument hands over the removal of this process's folder, so the generated company
  // does not pile up in the temporary directory.
  return twkbench::main(argc, argv, "trade_invoice_bench", {}, [] { std::filesystem::remove_all(kFolder); });
}
