// The vendor-like record both record-store benchmarks read and write (on SQLite and on a server),
// and its plain twin for the hand-written baselines.
#pragma once

#include <string>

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

}  // namespace db_bench
