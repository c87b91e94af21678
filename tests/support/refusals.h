// A company file that refuses every new row of one table: a trigger made through the store's own
// library (SQLite company files only), for tests of a write the store refuses.
#pragma once

#include <dlfcn.h>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <string>

#include "db/file.h"

namespace twk_test {

template <class R>
::testing::AssertionResult refuseInserts(const std::string& companyFile, const char* table) {
  const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
  if (!open || !exec || !close) return ::testing::AssertionFailure() << "the store's library is not loaded";
  {
    // the table is made on first use
    db::Buffer<R> b(table);
    db::Access<R> a(b);
    a.Open();
    a.SetFile();
    a.TryNext();
  }
  sqlite3* h = nullptr;
  if (open(companyFile.c_str(), &h) != SQLITE_OK) return ::testing::AssertionFailure() << "cannot open " << companyFile;
  const std::string sql =
      "CREATE TRIGGER refuse_" + std::string(table) + " BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
  const int made = exec(h, sql.c_str(), nullptr, nullptr, nullptr);
  close(h);
  return made == SQLITE_OK ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no trigger on " << table;
}

}  // namespace twk_test
