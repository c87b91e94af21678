// The IRS filing file for 50,000 tagged 1099 vendors (NEC and MISC, each with a yearly row), beside
// the plain way: every vendor and row read into memory, every record built as a string and the file
// written at the end. The file is written record by record and its memory stays flat. Small: 2,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench_support.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/text.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace {

using namespace twkap;
namespace f1099 = twkap::form1099;

long kVendors = 50'000;
std::filesystem::path kFolder;
std::vector<uint32_t> kIds;
constexpr int kYear = 2025;

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

db::Database& company() {
  static std::unique_ptr<db::Database> d = [] {
    declareDictionary();
    kVendors = twkbench::sized(kVendors, 2'000);
    kFolder = twkbench::companyFolder("twk-1099-bench");
    std::filesystem::create_directories(kFolder);
    auto db = std::make_unique<db::Database>();
    must(db->Open((kFolder / "company.db").string()), "open");
    db::Database::setCurrent(db.get());
    db::Buffer<APVendorRecord> v("APVendor");
    db::Access<APVendorRecord> va(v);
    va.Open();
    if (va.Records() < kVendors) {
      db::Transaction work(db.get(), 10);
      must(work.begun(), "begin");
      db::Buffer<APHistRecord> h("APHist");
      db::Access<APHistRecord> ha(h);
      for (long i = 1; i <= kVendors; ++i) {
        v.clear();
        v.VendorID = uint32_t(i);
        v.VendorName = "Subcontractor " + std::to_string(i) + " Framing and Drywall";
        v.Print1099 = i % 3 ? 3 : 1;
        v.Print1099Box = i % 3 ? 1 : 10;
        v.FederalID = (i % 2 ? "12-" : "123-45-") + std::to_string(1000000 + i).substr(i % 2 ? 0 : 3);
        v.Address = std::to_string(i) + " Quarry Road";
        v.City = "Springfield";
        v.State = "OR";
        v.Zip = "97477-1234";
        v.Active = 1;
        must(va.Insert(), "vendor");
        h.clear();
        h.RecordID = uint32_t(i);
        h.VendorID = uint32_t(i);
        h.Year = kYear;
        h.Amount = rt::Decimal::fromScaled(60'000 + i * 7, 2);
        must(ha.Insert(), "history");
      }
      db::Buffer<SystemsRecord> s("Systems");
      db::Access<SystemsRecord> sa(s);
      s.clear();
      s.RecordID = 1;
      s.CompanyName = "Quarry Road Builders";
      s.FedTaxID = "98-7654321";
      s.Address1 = "500 Main St";
      s.City = "Springfield";
      s.State = "OR";
      s.Zip = "97477";
      s.Phone = "541-555-0100";
      must(sa.Insert(), "company");
      db::Buffer<UserFileRecord> u("UserFile");
      db::Access<UserFileRecord> ua(u);
      u.clear();
      u.UserID = "ABC";
      u.ChangeVendors = 1;
      must(ua.Insert(), "user");
      must(work.Commit(), "commit");
    }
    UserID = "ABC";
    CompanyName = "Quarry Road Builders";
    for (long i = 1; i <= kVendors; ++i) kIds.push_back(uint32_t(i));
    return db;
  }();
  return *d;
}

// The program's way: the filing routine, reading the tagged vendors and their rows along the keys
// and writing each record as it goes.
double filingRecordByRecord() {
  f1099::FilingRequest r;
  r.taxYear = kYear;
  r.controlCode = "AB12C";
  r.contactName = "Bench User";
  r.folder = kFolder.string();
  r.fileName = "irstax2025.txt";
  r.vendors = kIds;
  const auto t0 = twkbench::Clock::now();
  const f1099::FilingOutcome o = f1099::fileElectronically(r, rt::date(1, 20, 2026));
  const double s = std::chrono::duration<double>(twkbench::Clock::now() - t0).count();
  if (!o.written) throw std::runtime_error(o.problem);
  if (o.summary.payees != kVendors) throw std::runtime_error("filed " + std::to_string(o.summary.payees) + " payees");
  return s;
}

// The plain way: every vendor and its row fetched by key into memory, the whole file built in a
// string, then written at once (through the same durable writer).
double filingAllInMemory() {
  const auto t0 = twkbench::Clock::now();
  std::vector<f1099::Payee> payees;
  db::Buffer<APVendorRecord> v("APVendor");
  db::Access<APVendorRecord> va(v);
  db::Buffer<APHistRecord> h("APHist");
  db::Access<APHistRecord> ha(h);
  for (uint32_t id : kIds) {
    v.VendorID = id;
    if (va.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) continue;
    h.VendorID = id;
    h.Year = kYear;
    if (ha.TryFetch(APHistRecord::KeyVendorYear) != db::Level::Benign) continue;
    payees.push_back(f1099::payeeOf(v.rec(), h.rec(), kYear));
  }
  f1099::Transmitter t;
  t.taxYear = kYear;
  t.today = rt::date(1, 20, 2026);
  t.tin = "98-7654321";
  t.controlCode = "AB12C";
  t.name = "Quarry Road Builders";
  t.zip = "97477";
  t.phone = "541-555-0100";
  t.contactName = "Bench User";
  std::ostringstream whole;
  f1099::writeFilingFile(t, [&](const std::function<void(const f1099::Payee&)>& each) {
    for (const auto& p : payees) each(p);
  }, rt::Decimal(), whole);
  // written as every file of the program is: whole, synced, then moved over its name
  rt::FileWrite file((kFolder / "plain.txt").string(), rt::kOwnerOnly);
  file.write(whole.str());
  file.commit();
  return std::chrono::duration<double>(twkbench::Clock::now() - t0).count();
}

// The two ways run in turns, several times each (seven small, where a run takes tens of
// milliseconds and the machine's other work weighs most, else three), the order turned about each
// round, and the median of each is counted (small, the least: see twkbench::inTurns): work that
// comes and goes beside the program falls on both alike. The memory figure is the first run's, the
// program's way first, before the plain way has held a whole file in memory.
void BM_FilingFileInTurns(benchmark::State& st) {
  company();
  twkbench::InTurns t;
  double growthMb = -1;
  for (auto _ : st) {
    try {
      t = twkbench::inTurns(
          twkbench::small() ? 7 : 3,
          [&] {
            const double before = twkbench::peakMegabytes();
            const double s = filingRecordByRecord();
            if (growthMb < 0) growthMb = twkbench::peakMegabytes() - before;
            return s;
          },
          filingAllInMemory);
    } catch (const std::exception& e) {
      st.SkipWithError(e.what());
      return;
    }
  }
  st.counters["payees"] = double(kVendors);
  st.counters["record_by_record_ms"] = t.program * 1000;
  st.counters["all_in_memory_ms"] = t.plain * 1000;
  st.counters["peakGrowthMB"] = growthMb;
}
BENCHMARK(BM_FilingFileInTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

const bool goals = [] {
  twkbench::goal("the filing file for the tagged vendors", [](const twkbench::Figures& f) {
    const double ms = f.counter("BM_FilingFileInTurns", "record_by_record_ms");
    return twkbench::Outcome{twkbench::fixed(ms, 1) + (twkbench::small() ? " ms (least)" : " ms (median)"), "under 10000 ms",
                             ms < 10'000};
  });
  twkbench::goal("memory while the file is written", [](const twkbench::Figures& f) {
    const double mb = f.counter("BM_FilingFileInTurns", "peakGrowthMB");
    return twkbench::Outcome{twkbench::fixed(mb, 1) + " MB more at its peak", "under 32 MB", mb < 32};
  });
  twkbench::goal("record by record, against everything in memory first", [](const twkbench::Figures& f) {
    const double a = f.counter("BM_FilingFileInTurns", "record_by_record_ms"),
                 b = f.counter("BM_FilingFileInTurns", "all_in_memory_ms");
    return twkbench::Outcome{twkbench::fixed(a / b) + "x the time of everything in memory first (" +
                                 (twkbench::small() ? "the least" : "medians") + ", in turns)",
                             "at most 1.00x", a / b <= 1.0};
  });
  return true;
}();

int main(int argc, char** argv) { return twkbench::main(argc, argv, "form1099_bench"); }
