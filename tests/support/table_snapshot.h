// Every row of every table of the open company, read in SQL (on a company file or a server alike),
// and what changed between two such readings: for tests that check a window wrote only what it may.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/engine.h"
#include "db/file.h"
#include "db/store.h"

namespace twk_test {

// One stored row: its columns by name, as text.
using Row = std::map<std::string, std::string>;

struct TableSnapshot {
  // table -> row identity -> row
  std::map<std::string, std::map<std::string, Row>> tables;

  static TableSnapshot take() {
    TableSnapshot s;
    db::Engine& e = *db::Database::current()->impl().engine;
    auto names = e.prepare(e.isServer() ? "SELECT tablename FROM pg_tables WHERE schemaname=current_schema() ORDER BY 1"
                                        : "SELECT name FROM sqlite_master WHERE type='table' ORDER BY 1",
                           "");
    EXPECT_TRUE(names) << db::errorText();
    if (!names) return s;
    std::vector<std::string> tables;
    while (names->step() == db::kRow) tables.emplace_back(names->getText(0));
    for (const std::string& t : tables) {
      std::vector<std::string> columns;
      if (!e.columns(t, columns, t)) continue;
      if (std::find(columns.begin(), columns.end(), "twk_id") == columns.end()) continue;   // not a company file
      auto q = e.prepare("SELECT * FROM \"" + t + "\"", t);
      EXPECT_TRUE(q) << t << ": " << db::errorText();
      if (!q) continue;
      auto& rows = s.tables[t];
      while (q->step() == db::kRow) {
        Row r;
        for (std::size_t c = 0; c < columns.size(); ++c) {
          const db::SqlValue v = q->getValue(int(c));
          switch (v.type) {
            case db::SqlValue::Null: r[columns[c]] = "NULL"; break;
            case db::SqlValue::Int: r[columns[c]] = std::to_string(v.i); break;
            case db::SqlValue::Real: r[columns[c]] = std::to_string(v.d); break;
            default: r[columns[c]] = v.s; break;
          }
        }
        rows[r["twk_id"]] = std::move(r);
      }
    }
    std::size_t read = 0;
    for (const auto& [t, rows] : s.tables) read += rows.size();
    EXPECT_GT(read, 0u) << "the company's tables were read";
    return s;
  }

  struct Change {
    std::string table;
    const Row* before = nullptr;   // null: the row was added
    const Row* after = nullptr;    // null: the row was deleted
    // a column of the row as it stands (or stood, when deleted)
    std::string operator[](const std::string& column) const {
      const Row* r = after ? after : before;
      const auto at = r->find(column);
      return at == r->end() ? std::string() : at->second;
    }
    std::string describe() const {
      std::string s = table + (before && after ? " changed:" : after ? " added:" : " deleted:");
      const Row* r = after ? after : before;
      for (const auto& [c, v] : *r) {
        if (c.rfind("twk_", 0) == 0) continue;
        const bool differs = before && after && before->at(c) != v;
        if (before && after && !differs) continue;
        s += " " + c + "=" + (differs ? before->at(c) + "->" : std::string()) + v;
      }
      return s;
    }
  };

  // The rows `later` holds otherwise than this reading.
  std::vector<Change> changesTo(const TableSnapshot& later) const {
    std::vector<Change> out;
    static const std::map<std::string, Row> none;
    auto rowsOf = [](const TableSnapshot& s, const std::string& t) -> const std::map<std::string, Row>& {
      const auto at = s.tables.find(t);
      return at == s.tables.end() ? none : at->second;
    };
    std::vector<std::string> names;
    for (const auto& [t, rows] : tables) names.push_back(t);
    for (const auto& [t, rows] : later.tables)
      if (!tables.count(t)) names.push_back(t);
    for (const std::string& t : names) {
      const auto& was = rowsOf(*this, t);
      const auto& is = rowsOf(later, t);
      for (const auto& [id, r] : was) {
        const auto now = is.find(id);
        if (now == is.end()) out.push_back({t, &r, nullptr});
        else if (now->second != r) out.push_back({t, &r, &now->second});
      }
      for (const auto& [id, r] : is)
        if (!was.count(id)) out.push_back({t, nullptr, &r});
    }
    return out;
  }
};

}  // namespace twk_test
