// The company's tables read in SQL, apart from the module's own routines: the SQLite file, or the
// company's schema on the test server (TWK_TEST_SERVER), each through its own connection.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cycle_test {

// What the posted invoices still owe, their retention apart, read in SQL: a subcontract or retention
// invoice's approved amount is what is left of its gross billed once its backcharge and insurance
// surcharge are taken, so only another invoice's are taken from it.
inline constexpr const char* kOpenPayablesSql =
    "SELECT SUM(CASE WHEN \"Voided\" <> 0 THEN 0 ELSE \"ApprovedAmount\" - \"Retention\" - \"Payments\" - \"DiscountTaken\" - "
    "CASE WHEN \"Type\" IN ('S','R') THEN 0 ELSE \"BackCharged\" + \"WCSurchargeAmount\" END END) FROM \"APInv\"";

class Sql {
 public:
  using Rows = std::vector<std::vector<std::string>>;
  explicit Sql(const std::string& databasePath) {
    if (const char* server = std::getenv("TWK_TEST_SERVER"); server && *server) {
      pg_ = PQconnectdb(server);
      if (PQstatus(pg_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(pg_));
      char schema[32];
      std::snprintf(schema, sizeof schema, "co_%016zx", std::hash<std::string>{}(databasePath));
      rows(std::string("SET search_path TO \"") + schema + "\"");
    } else if (sqlite3_open_v2(databasePath.c_str(), &lite_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("the company file cannot be read: " + databasePath);
    }
  }
  ~Sql() {
    if (pg_) PQfinish(pg_);
    if (lite_) sqlite3_close(lite_);
  }
  Sql(const Sql&) = delete;
  Sql& operator=(const Sql&) = delete;

  Rows rows(const std::string& sql) {
    Rows out;
    if (pg_) {
      PGresult* r = PQexec(pg_, sql.c_str());
      const auto status = PQresultStatus(r);
      if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::string why = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(why + " in " + sql);
      }
      for (int i = 0; i < PQntuples(r); ++i) {
        out.emplace_back();
        for (int c = 0; c < PQnfields(r); ++c) out.back().push_back(PQgetisnull(r, i, c) ? "" : PQgetvalue(r, i, c));
      }
      PQclear(r);
      return out;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(lite_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(lite_)) + " in " + sql);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      out.emplace_back();
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const unsigned char* t = sqlite3_column_text(s, c);
        out.back().push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(lite_)) + " in " + sql);
    return out;
  }
  long long number(const std::string& sql) {
    Rows r = rows(sql);
    return r.empty() || r[0].empty() || r[0][0].empty() ? 0 : std::stoll(r[0][0]);
  }

 private:
  PGconn* pg_ = nullptr;
  sqlite3* lite_ = nullptr;
};

}  // namespace cycle_test
