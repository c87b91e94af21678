// The vendor-like record both record-store benchmarks read and write (on SQLite and on a server),
// its plain twin for the hand-written baselines, and the reporter that prints their ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/decimal.h"
#include "rt/text.h"

namespace db_bench {

struct BenchRec {
  uint32_t VendorID = 0;
  rt::String<40> VendorName;
  rt::String<30> City;
  rt::Dec<11, 2> Balance;
  int32_t Created = 0;
  static inline const db::Key KeyVendorID{"KeyVendorID"};
  static inline const db::Key KeyVendorName{"KeyVendorName"};
};

struct RawRec {
  uint32_t id = 0;
  std::string name, city;
  int64_t balance = 0;
  int32_t created = 0;
};

// Declares the two files of the benchmarks, "BenchVendor" and "BenchWork".
inline void declareBenchFiles() {
  auto decl = [](const char* name, const char* prefix) {
    return db::FileDecl<BenchRec>(name, prefix)
        .field("VendorID", &BenchRec::VendorID)
        .field("VendorName", &BenchRec::VendorName)
        .field("City", &BenchRec::City)
        .field("Balance", &BenchRec::Balance)
        .date("Created", &BenchRec::Created)
        .key("KeyVendorID", {"VendorID"}, db::Unique | db::Primary)
        .key("KeyVendorName", {"VendorName"}, db::Dup | db::NoCase);
  };
  db::dictionary().add(decl("BenchVendor", "BV"));
  db::dictionary().add(decl("BenchWork", "BW"));
}

// Row `i` of a file of `rows` rows: names spread over the rows so that name order is not id order.
inline void fill(BenchRec& r, uint32_t i, uint32_t rows) {
  r.VendorID = i;
  r.VendorName = "Vendor " + std::to_string((i * 7919u) % rows);
  r.City = "Springfield";
  r.Balance = rt::Dec<11, 2>::fromRaw(i * 13 % 100000);
  r.Created = 70000 + int32_t(i % 3000);
}

// Collects items/s (and a page median) to print the ratios of the store to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) perSecond[r.benchmark_name()] = it->second.value;
      auto m = r.counters.find("median_ms");
      if (m != r.counters.end()) pageMedian = m->second.value;
    }
  }
  // items/s of the benchmark named `mine` over that of `theirs` (0 when either did not run)
  double ratio(const std::string& mine, const std::string& theirs) const {
    auto find = [&](const std::string& name) {
      for (auto& [k, v] : perSecond)
        if (k.rfind(name, 0) == 0) return v;
      return 0.0;
    };
    double a = find(mine), b = find(theirs);
    return b > 0 ? a / b : 0.0;
  }
  std::map<std::string, double> perSecond;
  double pageMedian = -1;
};

}  // namespace db_bench
