// Invoice lines and retention on a large company, on the offscreen platform. Each measure runs
// beside a baseline doing the same work the plain way:
// - finding a serial number among 1,000,000 serial records by its key, and registering a new one,
//   beside finding it by reading the serial file in file order;
// - the retention payment invoice form opening on a contract with 2,000 billed invoices, its
//   release lines built, beside building the lines by reading the whole posted-invoice file.
// The company is generated once into the temporary folder and reused. Small: 20,000 serial numbers,
// contracts of 100 billed invoices.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
namespace inv = twkap::invoices;

int kSerials = 1'000'000;
int kBilled = 2'000;
constexpr uint32_t kRetentionInvoice = 900'000;
std::filesystem::path kFolder;

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

struct Quiet : inv::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int def) override { return def; }
  void tell(const std::string& text, const std::string& title) override { std::cerr << title << ": " << text << "\n"; }
};

std::string serialNo(int i) { return "SN" + std::to_string(7'000'000 + i); }

void generate(db::Database& d) {
  std::cerr << "generating the company in " << kFolder << " ..." << std::endl;
  Access_INSerial.Open();
  Access_APInv.Open();
  Access_APInvB.Open();
  Access_APDetB.Open();
  db::Transaction work(&d, 10);
  must(work.begun(), "begin");
  for (int i = 1; i <= kSerials; ++i) {
    INS.clear();
    INS.SerialID = uint32_t(i);
    INS.SerialNo = serialNo(i);
    must(Access_INSerial.Insert(), "serial");
  }
  // Other contracts' invoices around the one measured, so the plain read has a file to go through.
  uint32_t id = 0;
  for (int job = 1; job <= 10; ++job)
    for (int i = 0; i < kBilled; ++i) {
      API.clear();
      API.InvoiceID = ++id;
      API.VendorID = 7;
      API.Type = "S";
      API.InvoiceNo = "B-" + std::to_string(id);
      API.InvoiceDate = rt::date(1, 1, 2020) + i;
      API.JobID = std::to_string(100 * job);
      API.CostCode = "10S";
      API.Posted = 1;
      API.PayStatusFlag = "O";
      API.ApprovedAmount = rt::Decimal::fromScaled(100'000 + i, 2);
      API.Retention = rt::Decimal::fromScaled(10'000 + i, 2);
      must(Access_APInv.Insert(), "posted invoice");
    }
  APIB.clear();
  APIB.InvoiceID = kRetentionInvoice;
  APIB.BatchNo = "1";
  APIB.Type = "R";
  APIB.VendorID = 7;
  APIB.JobID = "500";
  APIB.CostCode = "10S";
  must(Access_APInvB.Insert(), "retention invoice");
  must(work.Commit(), "commit");
  Quiet q;
  auto lines = inv::buildReleaseLines({"500", "10S", 0, 0}, {});
  APInvBRecord r;   // the invoice as the form reads it, saved over that row
  twkap::ReadStamp read;
  if (!inv::loadRetentionInvoice(kRetentionInvoice, r, read)) throw std::runtime_error("retention invoice not read");
  for (const auto& l : lines) r.ApprovedAmount = rt::Decimal(r.ApprovedAmount) + l.amount;
  if (!inv::saveRetentionInvoice(q, r, false, {}, lines, nullptr, &read)) throw std::runtime_error("retention invoice not saved");
}

db::Database& company() {
  static db::Database d;
  static bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kSerials = int(twkbench::sized(kSerials, 20'000));
    kBilled = int(twkbench::sized(kBilled, 100));
    kFolder = twkbench::companyFolder("twk-invoice-lines-bench");
    twkap::declareDictionary();
    std::filesystem::create_directories(kFolder);
    const bool fresh = !std::filesystem::exists(kFolder / "company.db");
    must(d.Open((kFolder / "company.db").string()), "open");
    db::Database::setCurrent(&d);
    DataPath = kFolder.string();
    CompanyID = "1";
    UserID = "ABC";
    PreserveWindowLocations = 0;
    CostCodeLen = 2;
    Access_INSerial.Open();
    if (fresh || Access_INSerial.Records() < kSerials) generate(d);
    return true;
  }();
  (void)ready;
  return d;
}

void BM_SerialLookupByKey(benchmark::State& st) {
  company();
  std::mt19937 rng(7);
  for (auto _ : st) benchmark::DoNotOptimize(inv::findSerial(serialNo(1 + int(rng() % kSerials))));
}
BENCHMARK(BM_SerialLookupByKey)->Unit(benchmark::kMillisecond);

// Baseline: the serial number found by reading the serial file in file order until it turns up.
void BM_Baseline_SerialLookupByFileScan(benchmark::State& st) {
  company();
  std::mt19937 rng(7);
  for (auto _ : st) {
    const std::string wanted = serialNo(1 + int(rng() % kSerials));
    db::Buffer<INSerialRecord> b("INSerial");
    db::Access<INSerialRecord> a(b);
    a.Open();
    a.SetFile();
    uint32_t found = 0;
    while (!found && a.TryNext() == db::Level::Benign)
      if (b.SerialNo.str() == wanted) found = b.SerialID;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Baseline_SerialLookupByFileScan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SerialRegistration(benchmark::State& st) {
  company();
  Quiet q;
  static int next = 0;
  const std::string stamp = std::to_string(::getpid());
  for (auto _ : st) benchmark::DoNotOptimize(inv::registerSerial(q, "NEW-" + stamp + "-" + std::to_string(++next)));
}
BENCHMARK(BM_SerialRegistration)->Unit(benchmark::kMillisecond);

void BM_RetentionFormOpens(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  db::Buffer<APInvBRecord> b("APInvB");
  db::Access<APInvBRecord> a(b);
  a.Open();
  b.InvoiceID = kRetentionInvoice;
  must(a.TryFetch(APInvBRecord::KeyInvoiceID), "retention invoice");
  for (auto _ : st) {
    APIB = b.rec();
    d.onOpen("Changing a Retention Payment Invoice", [](ui::Screen& s) {
      if (s.text("?TotalRetentionRemaining").empty()) ui::Driver::current()->fail("no lines");
      s.press("?Cancel");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPRetInvoice();
  }
  if (!d.failures().empty()) st.SkipWithError(d.failures().front().c_str());
}
BENCHMARK(BM_RetentionFormOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: the release lines of the contract built by reading the whole posted-invoice file.
void BM_Baseline_ReleaseLinesByFileScan(benchmark::State& st) {
  company();
  for (auto _ : st) {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    a.Open();
    a.SetFile();
    std::vector<inv::ReleaseLine> lines;
    while (a.TryNext() == db::Level::Benign)
      if (b.JobID.str() == "500" && b.CostCode.str() == "10S" && b.Posted == 1)
        lines.push_back({0, b.InvoiceID, inv::outstandingRetention(b), b.InvoiceNo.str(), b.InvoiceDate, b.ApprovedAmount, {}});
    benchmark::DoNotOptimize(lines.size());
  }
}
BENCHMARK(BM_Baseline_ReleaseLinesByFileScan)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

const bool goals = [] {
  twkbench::timeRatio("a serial number found by its key, against a scan of the serial file",
                      "BM_SerialLookupByKey", "BM_Baseline_SerialLookupByFileScan", 0.1);
  twkbench::timeRatioOrWindow("the retention payment form opens with its release lines, against building them by a file scan",
             "BM_RetentionFormOpens", "BM_Baseline_ReleaseLinesByFileScan", 2.0, 100);
  return true;
}();
}  // namespace

TWK_BENCHMARK_MAIN("invoice_lines_bench")
