// The company several stations work on, and what the test reads of it from outside the stations: a
// company file read by a fresh reader of its own, or a company of the database server
// (TWK_TEST_SERVER) made once by its owner's program and read through a connection of the owner's.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "server_clerk.h"

namespace twk_test {

// The first value of `sql`, read by a fresh reader of the company file `db` (read only): "" for a
// null, else "(cannot open)" or "(error: ...)".
inline std::string fileValue(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::string out = "(cannot open)";
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(h, 5000);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out = t ? t : "";
    } else {
      out = std::string("(error: ") + sqlite3_errmsg(h) + ")";
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return out;
}

// The owner's login on the test server ("" when there is none).
inline std::string testServer() {
  const char* s = std::getenv("TWK_TEST_SERVER");
  return s ? s : "";
}

// Why stations cannot work on the server here ("" when they can): A works on the owner's login, B
// and C on the two clerks'.
inline std::string noServerStations() {
  if (testServer().empty()) return "no test server (TWK_TEST_SERVER)";
  if (clerkServer(1).empty() || clerkServer(2).empty()) return "no clerks' logins";
  return "";
}

// The login station `name` works on: "a" the owner's, "b" the first clerk's, others the second's.
inline std::string stationLogin(const std::string& name) {
  return name == "a" ? testServer() : clerkServer(name == "b" ? 1 : 2);
}

// The second user of the stations' company, CLK, with every right of the payables' work.
inline host::UserEntry stationClerk() {
  host::UserEntry e;
  e.userId = "CLK";
  e.firstName = "Cleo";
  e.lastName = "Clerk";
  e.changeVendors = e.postAPInvoices = e.instantChecks = e.changePONumbers = true;
  e.paySelection = e.voidChecks = e.lienWaivers = e.voidInvoices = true;
  return e;
}

// Makes the demo company as a first start makes it, in the company folder `made` (made anew): the
// administrator ADM with `password`, and the clerk added by him.
inline void makeFileCompany(const std::string& made, const std::string& password) {
  std::filesystem::remove_all(made);
  host::DemoSize size;
  host::Company::create(made, {"ADM", password, "Ann", "Admin"}, [&](host::Company& c) {
    host::generateDemoCompany(c, size);
    c.addUserEntry("ADM", stationClerk(), password);
  });
}

// The same in `schema` of the test server, as its owner's program makes it in the owner's folder
// `owner`.
inline void makeServerCompany(const std::string& owner, const std::string& schema, const std::string& password) {
  std::filesystem::remove_all(owner);
  host::Company c(owner, testServer(), schema);
  c.addUser("ADM", password, "Ann", "Admin");
  host::DemoSize size;
  host::generateDemoCompany(c, size);
  c.addUserEntry("ADM", stationClerk(), password);
  db::Database::setCurrent(nullptr);
}

// Drops the company in `schema` of the test server.
inline void dropServerCompany(const std::string& schema) {
  PGconn* pg = PQconnectdb(testServer().c_str());
  PQclear(PQexec(pg, ("SET client_min_messages=warning; DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE").c_str()));
  PQfinish(pg);
}

// The first value of `sql` on the company in `schema`, read through a connection of the owner's: ""
// for a null, else "(cannot connect)" or "(error: ...)".
inline std::string serverValue(const std::string& schema, const std::string& sql) {
  PGconn* pg = PQconnectdb(testServer().c_str());
  std::string out = "(cannot connect)";
  if (PQstatus(pg) == CONNECTION_OK) {
    PQclear(PQexec(pg, ("SET search_path TO \"" + schema + "\"").c_str()));
    PGresult* r = PQexec(pg, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetisnull(r, 0, 0) ? "" : PQgetvalue(r, 0, 0);
    else out = std::string("(error: ") + PQresultErrorMessage(r) + ")";
    PQclear(r);
  }
  PQfinish(pg);
  return out;
}

}  // namespace twk_test
