// Invoice import: a file of 100,000 invoice lines (20,000 invoices of five lines, in the layout the
// export writes) read, checked against the company's vendors, jobs, cost codes and accounts and
// previewed, beside a baseline that only reads the same file and splits its lines at the commas.
// The peak memory of the preview is measured too: the file is read in blocks, so only the rows kept
// for the preview grow with it. Small: 2,000 lines.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace {

using namespace twkap;
namespace ie = twkap::import_export;

long kLines = 100'000;
constexpr int kPerInvoice = 5;
std::filesystem::path kFolder;
std::string kFile;

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

void generate(db::Database& d) {
  Access_APVendor.Open();
  Access_GLMaster.Open();
  db::Transaction work(&d, 10);
  must(work.begun(), "begin");
  for (uint32_t v = 1; v <= 200; ++v) {
    APV.clear();
    APV.VendorID = v;
    APV.VendorName = "Vendor " + std::to_string(v);
    APV.Active = 1;
    must(Access_APVendor.Insert(), "vendor");
  }
  for (const char* a : {"2000", "5100", "6000"}) {
    GLM.clear();
    GLM.Account = a;
    GLM.Description = std::string("Account ") + a;
    must(Access_GLMaster.Insert(), "account");
  }
  db::Buffer<JCHeaderRecord> j("JCHeader");
  db::Access<JCHeaderRecord> ja(j);
  ja.Open();
  j.JobID = "J1";
  j.JobName = "Bridge";
  must(ja.Insert(), "job");
  db::Buffer<JCCostRecord> c("JCCost");
  db::Access<JCCostRecord> ca(c);
  ca.Open();
  c.RecordID = "J1-100M";
  c.JobID = "J1";
  c.EntryMask = "100M";
  c.CostCode = "100M";
  must(ca.Insert(), "budget line");
  db::Buffer<APBatchRecord> b("APBatch");
  db::Access<APBatchRecord> ba(b);
  ba.Open();
  b.BatchID = 1;
  b.SortID = 1;
  must(ba.Insert(), "batch");
  must(work.Commit(), "commit");

  std::ofstream out(kFile, std::ios::binary);
  const long invoices = kLines / kPerInvoice;
  for (long i = 1; i <= invoices; ++i) {
    out << "H," << (1 + i % 200) << ",\"IMP-" << i << "\", 6/ 1/2026,,T,\"Materials, \"\"rush\"\"\",\"J1\",\"100M\",0,10,0,,0,\"PO-"
        << i << "\",510,,\"\",\"\"\r\n";
    for (int k = 0; k < kPerInvoice; ++k)
      out << "D,1,100,100,\"" << (k == 0 ? "J1" : "") << "\",\"" << (k == 0 ? "100M" : "") << "\",\"\",\"\",\"5100\",\"line "
          << k << " of invoice " << i << "\"\r\n";
  }
}

db::Database& company() {
  static db::Database d;
  static bool ready = [] {
    kLines = twkbench::sized(kLines, 2'000);
    kFolder = twkbench::companyFolder("twk-invoice-import-bench");
    kFile = (kFolder / ("import-" + std::to_string(kLines) + ".csv")).string();
    twkap::declareDictionary();
    std::filesystem::create_directories(kFolder);
    const bool fresh = !std::filesystem::exists(kFolder / "company.db");
    must(d.Open((kFolder / "company.db").string()), "open");
    db::Database::setCurrent(&d);
    DataPath = kFolder.string();
    CompanyID = "1";
    UserID = "ABC";
    GENERIC = 0;
    if (fresh || !std::filesystem::exists(kFile)) {
      if (!fresh) std::filesystem::remove(kFolder / "company.db");
      generate(d);
    }
    return true;
  }();
  (void)ready;
  return d;
}

ie::InvoiceSource source() {
  ie::InvoiceSource s;
  s.title = ie::kBuiltInSourceName;
  s.fileType = 1;
  s.layout = ie::builtInLayout(false);
  s.headerFile = kFile;
  return s;
}

double previewPeak = 0, baselinePeak = 0;

void BM_PreviewWithChecks(benchmark::State& st) {
  company();
  const double before = twkbench::peakMegabytes();
  std::size_t good = 0;
  for (auto _ : st) {
    ie::Preview p = ie::previewInvoices(source(), 1);
    if (!p.errors.empty()) st.SkipWithError(("refused: " + p.errors.front().text).c_str());
    good = p.goodHeaders();
    benchmark::DoNotOptimize(good);
  }
  previewPeak = twkbench::peakMegabytes() - before;
  st.counters["invoices"] = double(good);
  st.counters["lines"] = double(kLines);
}
BENCHMARK(BM_PreviewWithChecks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Baseline: the same file read line by line and split at its commas, nothing converted or checked.
void BM_Baseline_PlainSplit(benchmark::State& st) {
  company();
  for (auto _ : st) {
    std::ifstream in(kFile, std::ios::binary);
    std::string line;
    std::size_t fields = 0;
    while (std::getline(in, line)) fields += std::size_t(std::count(line.begin(), line.end(), ',')) + 1;
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(BM_Baseline_PlainSplit)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

namespace {
const bool goals = [] {
  twkbench::timeUnder("100,000 invoice lines read, checked and previewed", "BM_PreviewWithChecks", 10'000);
  twkbench::goal("the preview's memory (rows kept, the file read in blocks)", [](const twkbench::Figures&) {
    const double most = twkbench::small() ? 64 : 400;
    return twkbench::Outcome{twkbench::fixed(previewPeak, 1) + " MB more at the peak", "under " + twkbench::fixed(most, 0) + " MB",
                             previewPeak < most};
  });
  (void)baselinePeak;
  return true;
}();
}  // namespace

TWK_BENCHMARK_MAIN("invoice_import_bench")
