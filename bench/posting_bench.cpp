// Posting one batch of 10,000 invoices with 5 lines each (three ledger lines and two job lines)
// through the posting controller, against a plain sqlite3 program that reads and writes the same
// rows in one transaction with the same durability, each on a fresh copy of one generated company.
// Prints the speed ratio (goal >= 0.5) and how much the process's memory grew while posting.
// With a PostgreSQL server named (TWK_BENCH_SERVER, or the tests' TWK_TEST_SERVER: the owner's
// login of scripts/pg_cluster.sh, never a superuser) the controller also posts the same company
// copied to the server, against a plain libpq program doing the same reads and writes (goal: at
// least 0.5x its speed, or the batch posted within a second), beside the company file and the
// server writing the same rows by statements of its own.
// Small: 500 invoices; --invoices=N another count.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "db/copy.h"
#include "db/file.h"
#include "payables_company.h"
#include "rt/datetime.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"

namespace {

using namespace twkap;
using payables_bench::must;
namespace fs = std::filesystem;

long kInvoices = 10'000;
constexpr int kLines = 5;
constexpr int kVendors = 200;
// seconds: a posting the user has at once (the wait within which the user's train of thought goes
// on uninterrupted, the common measure of an answer that needs no progress shown)
constexpr double kAtOnce = 1.0;

long residentKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The processor time of this process, in seconds.
double processSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The posting itself, timed from the call to its commit, on the company open in `d`; `cpu`, when
// given, is read at the same moments into `cpuSeconds` (the processor time of the work, whatever
// the figures' clock).
double postOn(db::Database& d, long& grewKb, const std::function<double()>& now, const std::function<double()>& cpu = {},
              double* cpuSeconds = nullptr) {
  db::Database::setCurrent(&d);
  UserID = "ADM";
  CompanyID = "BENCH";
  TagQue.free();
  tagId(TagQue, 1);
  long before = residentKb();
  const double c0 = cpu ? cpu() : 0;
  const double t0 = now();
  PostingResult r = postNow(PostInvoiceBatches);
  const double s = now() - t0;
  if (cpu && cpuSeconds) *cpuSeconds = cpu() - c0;
  grewKb = residentKb() - before;
  if (!r.posted) throw std::runtime_error("not posted: " + r.problem);
  if (r.invoices != kInvoices) throw std::runtime_error("posted " + std::to_string(r.invoices));
  db::Database::setCurrent(nullptr);
  return s;
}

double figuresClock() { return twkbench::secondsSince(twkbench::Clock::time_point{}); }

double postWithController(const fs::path& file, long& grewKb, double* cpuSeconds = nullptr) {
  db::Database d;
  must(d.Open(file.string()), "open");
  const double s = postOn(d, grewKb, figuresClock, processSeconds, cpuSeconds);
  d.Close();
  return s;
}

// ---- the same posting on a server -------------------------------------------------------------

// The company is copied once into a schema of its own on the server (the model); before each
// posting the work schema's tables are emptied and filled from the model's on the server itself,
// with their row identities, and their statistics taken, as a company's in use would have them.
struct ServerCompany {
  std::string conn, model, work;
  PGconn* raw = nullptr;

  void sql(const std::string& q) { PQclear(Session::checked(PQexec(raw, q.c_str()), PGRES_COMMAND_OK)); }
  std::string quoted(const std::string& name) { return "\"" + name + "\""; }

  void prepare(const std::string& connection, const fs::path& file) {
    conn = connection;
    const std::string size = twkbench::small() ? "small" : std::to_string(kInvoices);
    model = "twk_posting_model_" + size;
    work = "twk_posting_work_" + size;
    raw = PQconnectdb(conn.c_str());
    if (PQstatus(raw) != CONNECTION_OK) throw std::runtime_error(std::string("server: ") + PQerrorMessage(raw));
    sql("SET client_min_messages=warning");
    sql("DROP SCHEMA IF EXISTS " + quoted(model) + " CASCADE; DROP SCHEMA IF EXISTS " + quoted(work) + " CASCADE");
    db::Database from, to;
    must(from.Open(file.string()), "open the company file");
    must(to.OpenServer(conn, model), "open the server's model company");
    if (db::copyCompany(from, to) != 0) throw std::runtime_error("copy to the server: " + db::driverErrorText() + " " + db::errorText());
    to.Close();
    from.Close();
    db::Database made;   // the work schema's tables, made as the store makes them
    must(made.OpenServer(conn, work), "open the server's work company");
    must(made.CreateAll(), "make the work company's tables");
    made.Close();
  }

  // The work company as the model holds it.
  void refill() {
    sql("DO $f$ DECLARE t record; BEGIN"
        "  FOR t IN SELECT c.relname, EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'twk_id') AS ids"
        "           FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        "           WHERE n.nspname = '" + model + "' AND c.relkind = 'r' LOOP"
        "    EXECUTE format('TRUNCATE %I.%I', '" + work + "', t.relname);"
        "    EXECUTE format('INSERT INTO %I.%I SELECT * FROM %I.%I', '" + work + "', t.relname, '" + model + "', t.relname);"
        "    IF t.ids THEN"
        "      EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, ''twk_id''), COALESCE((SELECT MAX(twk_id) FROM %I.%I), 0) + 1, false)',"
        "                     format('%I.%I', '" + work + "', t.relname), '" + work + "', t.relname);"
        "    END IF;"
        "    EXECUTE format('ANALYZE %I.%I', '" + work + "', t.relname);"
        "  END LOOP; END $f$");
  }

  // The processor time of the store's session on the server (small runs: see db_server_bench),
  // found in the server's list of sessions; none when the server runs elsewhere.
  bool sessionClock(clockid_t& c) {
    PGresult* r = PQexec(raw, ("SELECT pid FROM pg_stat_activity WHERE application_name = 'twk " + work + "'").c_str());
    const bool one = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    const pid_t pid = one ? pid_t(std::atol(PQgetvalue(r, 0, 0))) : 0;
    PQclear(r);
    timespec t{};
    return one && ::clock_getcpuclockid(pid, &c) == 0 && ::clock_gettime(c, &t) == 0;
  }

  // `cpuSeconds` gets the processor time of this process and of its session on the server, or -1
  // when the session's clock cannot be read (a server on another machine).
  double post(long& grewKb, double* cpuSeconds = nullptr) {
    refill();
    db::Database d;
    must(d.OpenServer(conn, work), "open the server company");
    // Small, inside the test command, the work is this process's processor time and that of its
    // session on the server; full size, the time elapsed (and that processor time beside it).
    std::function<double()> now = figuresClock, cpu;
    clockid_t session;
    if (sessionClock(session)) {
      cpu = [session] {
        timespec t{};
        ::clock_gettime(session, &t);
        return processSeconds() + double(t.tv_sec) + double(t.tv_nsec) / 1e9;
      };
      if (twkbench::small()) now = cpu;
    }
    if (cpuSeconds) *cpuSeconds = -1;
    const double s = postOn(d, grewKb, now, cpu, cpuSeconds);
    d.Close();
    check();
    return s;
  }

  // After each way on the server, not timed: the batch is posted whole and the journal balances.
  void check() {
    PGresult* r = PQexec(raw, ("SELECT (SELECT count(*) FROM \"" + work + "\".\"APInv\"), (SELECT count(*) FROM \"" + work +
                               "\".\"APDetail\"), (SELECT count(*) FROM \"" + work + "\".\"GLTrans\"), (SELECT count(*) FROM \"" + work +
                               "\".\"APInvB\"), (SELECT COALESCE(SUM(CASE WHEN \"DebitCredit\" = 'D' THEN \"Amount\" ELSE -\"Amount\" END), 0) "
                               "FROM \"" + work + "\".\"GLTrans\")")
                                  .c_str());
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && std::atol(PQgetvalue(r, 0, 0)) == kInvoices &&
                    std::atol(PQgetvalue(r, 0, 1)) == kInvoices * kLines && std::atol(PQgetvalue(r, 0, 2)) == kInvoices * (kLines + 1) &&
                    std::atol(PQgetvalue(r, 0, 3)) == 0 && std::atol(PQgetvalue(r, 0, 4)) == 0;
    const std::string got = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                                ? std::string(PQgetvalue(r, 0, 0)) + " invoices, " + PQgetvalue(r, 0, 1) + " lines, " + PQgetvalue(r, 0, 2) +
                                      " ledger rows, " + PQgetvalue(r, 0, 3) + " left in the batch, out of balance by " + PQgetvalue(r, 0, 4)
                                : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error("the server's company after posting: " + got);
  }

  // A connection of its own to the work company, freshly filled, with its clock: this process's
  // processor time and its session's (small), else the time elapsed.
  struct Session {
    PGconn* c = nullptr;
    clockid_t clock{};
    bool clocked = false;
    double c0 = 0, t0 = 0;
    Session(const std::string& conn, const std::string& schema) {
      c = PQconnectdb(conn.c_str());
      if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(std::string("server: ") + PQerrorMessage(c));
      run("SET search_path TO \"" + schema + "\"");
      clocked = ::clock_getcpuclockid(PQbackendPID(c), &clock) == 0;
    }
    ~Session() { PQfinish(c); }
    double cpu() const {
      timespec t{};
      if (clocked) ::clock_gettime(clock, &t);
      return processSeconds() + double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    void start() {
      c0 = cpu();
      t0 = twkbench::small() && clocked ? c0 : figuresClock();
    }
    double stop(double* cpuSeconds) const {
      const double c1 = cpu();
      if (cpuSeconds) *cpuSeconds = clocked ? c1 - c0 : -1;
      return (twkbench::small() && clocked ? c1 : figuresClock()) - t0;
    }
    static PGresult* checked(PGresult* r, ExecStatusType want) {
      if (PQresultStatus(r) == want) return r;
      const std::string problem = PQresultErrorMessage(r);
      PQclear(r);
      throw std::runtime_error("server: " + problem);
    }
    // a statement's first value, if any
    std::string run(const std::string& q, bool rows = false) {
      PGresult* r = checked(PQexec(c, q.c_str()), rows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK);
      const std::string first = rows && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
      PQclear(r);
      return first;
    }
    // rows in the server's binary form
    PGresult* read(const std::string& q) {
      return checked(PQexecParams(c, q.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1), PGRES_TUPLES_OK);
    }
    // the table's columns but the row identity, in its order
    std::string columns(const std::string& schema, const char* table) {
      return run("SELECT string_agg(quote_ident(attname), ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = '\"" + schema +
                     "\".\"" + table + "\"'::regclass AND attnum > 0 AND NOT attisdropped AND attname <> 'twk_id'",
                 true);
    }
  };

  // The same rows written by the server's own statements: the server itself moves the batch (the
  // lines' accounts looked up, the invoices and their lines copied into the posted files, the
  // journal's rows made from them, the jobs' and vendors' figures added up, the batch emptied), in
  // one transaction, the company's keys and summaries kept by the server as for the posting: the
  // least the server can be asked to do for these rows. `cpuSeconds` as for post().
  double postByServer(double* cpuSeconds = nullptr) {
    refill();
    Session x(conn, work);
    const std::string invoiceCols = x.columns(work, "APInv"), lineCols = x.columns(work, "APDetail");
    std::string lineColsOfD;
    for (std::size_t at = 0; at < lineCols.size();) {
      const std::size_t comma = lineCols.find(',', at);
      lineColsOfD += (lineColsOfD.empty() ? "d." : ",d.") + lineCols.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? lineCols.size() : comma + 1;
    }
    x.start();
    const std::string batch = " FROM \"APInvB\" i JOIN \"APDetB\" d ON d.\"InvoiceID\" = i.\"InvoiceID\" WHERE i.\"BatchNo\" = '1'";
    x.run("BEGIN");
    if (x.run("SELECT count(*)" + batch + " AND NOT EXISTS (SELECT 1 FROM \"GLMaster\" g WHERE g.\"Account\" = "
              "COALESCE(NULLIF(d.\"ControlAccount\", ''), '5000'))", true) != "0")
      throw std::runtime_error("server: an account missing");
    x.run("INSERT INTO \"APInv\" (" + invoiceCols + ") SELECT " + invoiceCols + " FROM \"APInvB\" WHERE \"BatchNo\" = '1' ORDER BY \"InvoiceID\"");
    x.run("INSERT INTO \"APDetail\" (" + lineCols + ") SELECT " + lineColsOfD + batch + " ORDER BY d.\"InvoiceID\", d.twk_id");
    x.run("INSERT INTO \"GLTrans\" (\"RecordID\", \"Account\", \"FiscalPeriod\", \"FPLabel\", \"SourceCode\", \"TransDate\", "
          "\"Description\", \"DebitCredit\", \"Amount\", \"VendorID\", \"JournalNo\") "
          "SELECT row_number() OVER (ORDER BY inv, k, line), acct, 1, '2026', 'AP', dt, what, dc, amt, v, 1 FROM ("
          " SELECT i.\"InvoiceID\" inv, 0 k, d.twk_id line, COALESCE(NULLIF(d.\"ControlAccount\", ''), '5000') acct, i.\"InvoiceDate\" dt,"
          "  'A/P invoice ' || i.\"InvoiceNo\" what, 'D' dc, d.\"TotalAmount\" amt, i.\"VendorID\" v" + batch +
          " UNION ALL SELECT i.\"InvoiceID\", 1, 0, '2000', i.\"InvoiceDate\", 'A/P invoice ' || i.\"InvoiceNo\", 'C', i.\"ApprovedAmount\","
          "  i.\"VendorID\" FROM \"APInvB\" i WHERE i.\"BatchNo\" = '1') r");
    x.run("UPDATE \"JCCost\" c SET \"CostToDate\" = c.\"CostToDate\" + s.t FROM (SELECT d.\"JobID\" j, d.\"CostCode\" cc, "
          "SUM(d.\"TotalAmount\") t" + batch + " AND d.\"DetailType\" = 'Job' GROUP BY 1, 2) s WHERE c.\"JobID\" = s.j AND c.\"EntryMask\" = s.cc");
    x.run("UPDATE \"APVendor\" v SET \"CurrentBalance\" = v.\"CurrentBalance\" + s.t FROM (SELECT \"VendorID\" id, "
          "SUM(\"ApprovedAmount\") t FROM \"APInvB\" WHERE \"BatchNo\" = '1' GROUP BY 1) s WHERE v.\"VendorID\" = s.id");
    x.run("DELETE FROM \"APDetB\" d USING \"APInvB\" i WHERE d.\"InvoiceID\" = i.\"InvoiceID\" AND i.\"BatchNo\" = '1'");
    x.run("DELETE FROM \"APInvB\" WHERE \"BatchNo\" = '1'");
    x.run("COMMIT");
    const double s = x.stop(cpuSeconds);
    check();
    return s;
  }

  // The same reads and writes, plain libpq: what plain sqlite3 does on the file, the way a program
  // loads many rows into PostgreSQL. The batch's invoices, lines and payments, the vendors' accounts
  // and the ledger's accounts read a query each; the invoices and lines copied into the posted files
  // and the journal's rows written through COPY (the server's binary form, each value as read); the
  // batch's rows deleted by their identities; the jobs' and vendors' figures updated a row at a time;
  // in one transaction. `cpuSeconds` as for post().
  double postPlain(double* cpuSeconds = nullptr) {
    refill();
    Session x(conn, work);
    const std::string invoiceCols = x.columns(work, "APInv"), lineCols = x.columns(work, "APDetail");
    x.start();
    x.run("BEGIN");
    PGresult* inv = x.read("SELECT * FROM \"APInvB\" WHERE \"BatchNo\" = '1' ORDER BY \"InvoiceID\"");
    PGresult* lines = x.read("SELECT d.* FROM \"APDetB\" d JOIN \"APInvB\" i ON i.\"InvoiceID\" = d.\"InvoiceID\" "
                             "WHERE i.\"BatchNo\" = '1' ORDER BY d.\"InvoiceID\", d.twk_id");
    PQclear(x.read("SELECT p.* FROM \"APInvPmB\" p JOIN \"APInvB\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" WHERE i.\"BatchNo\" = '1'"));
    PGresult* vendors = x.read("SELECT \"VendorID\", \"APAccount\" FROM \"APVendor\" WHERE \"VendorID\" IN "
                               "(SELECT \"VendorID\" FROM \"APInvB\" WHERE \"BatchNo\" = '1')");
    PGresult* accounts = x.read("SELECT \"Account\" FROM \"GLMaster\"");
    auto int8 = [](PGresult* r, int row, int col) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col));
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
      return int64_t(v);
    };
    auto text = [](PGresult* r, int row, int col) { return std::string(PQgetvalue(r, row, col), std::size_t(PQgetlength(r, row, col))); };
    std::map<std::string, bool> known;
    for (int i = 0; i < PQntuples(accounts); ++i) known[text(accounts, i, 0)] = true;
    std::map<int64_t, bool> vendorFound;
    for (int i = 0; i < PQntuples(vendors); ++i) vendorFound[int8(vendors, i, 0)] = true;
    const int cInvoice = PQfnumber(inv, "\"InvoiceID\""), cVendor = PQfnumber(inv, "\"VendorID\""),
              cDate = PQfnumber(inv, "\"InvoiceDate\""), cApproved = PQfnumber(inv, "\"ApprovedAmount\""),
              cNumber = PQfnumber(inv, "\"InvoiceNo\""), cLineInvoice = PQfnumber(lines, "\"InvoiceID\""),
              cAccount = PQfnumber(lines, "\"ControlAccount\""), cType = PQfnumber(lines, "\"DetailType\""),
              cTotal = PQfnumber(lines, "\"TotalAmount\""), cJob = PQfnumber(lines, "\"JobID\""), cCost = PQfnumber(lines, "\"CostCode\"");
    // COPY's binary form: a header, each row its count of values and each value its length and bytes
    auto put16 = [](std::string& b, uint16_t v) { b += char(v >> 8), b += char(v); };
    auto put32 = [](std::string& b, uint32_t v) {
      for (int i = 3; i >= 0; --i) b += char(v >> (8 * i));
    };
    auto put64 = [&](std::string& b, int64_t v) {
      put32(b, 8);
      for (int i = 7; i >= 0; --i) b += char(uint64_t(v) >> (8 * i));
    };
    auto putText = [&](std::string& b, const std::string& t) {
      put32(b, uint32_t(t.size()));
      b += t;
    };
    auto begin = [&](std::string& b) {
      b.assign("PGCOPY\n\377\r\n\0", 11);
      put32(b, 0);
      put32(b, 0);
    };
    auto asRead = [&](std::string& b, PGresult* r, int row) {   // every value but the row identity
      put16(b, uint16_t(PQnfields(r) - 1));
      for (int c = 1; c < PQnfields(r); ++c) {
        put32(b, uint32_t(PQgetlength(r, row, c)));
        b.append(PQgetvalue(r, row, c), std::size_t(PQgetlength(r, row, c)));
      }
    };
    std::string invoiceRows, lineRows, ledgerRows;
    begin(invoiceRows), begin(lineRows), begin(ledgerRows);
    std::map<int64_t, int64_t> vendorBalance;
    std::map<std::pair<std::string, std::string>, int64_t> jobCost;
    std::string invoiceIds = "{", lineIds = "{";
    int64_t record = 0;
    auto ledger = [&](const std::string& account, int64_t date, const std::string& what, const char* dc, int64_t amount, int64_t vendor) {
      put16(ledgerRows, 11);
      put64(ledgerRows, ++record);
      putText(ledgerRows, account);
      put64(ledgerRows, 1);
      putText(ledgerRows, "2026");
      putText(ledgerRows, "AP");
      put64(ledgerRows, date);
      putText(ledgerRows, what);
      putText(ledgerRows, dc);
      put64(ledgerRows, amount);
      put64(ledgerRows, vendor);
      put64(ledgerRows, 1);
    };
    int line = 0;
    for (int i = 0; i < PQntuples(inv); ++i) {
      const int64_t id = int8(inv, i, cInvoice), vendor = int8(inv, i, cVendor), date = int8(inv, i, cDate);
      if (!vendorFound.count(vendor)) throw std::runtime_error("vendor");
      const std::string what = "A/P invoice " + text(inv, i, cNumber);
      asRead(invoiceRows, inv, i);
      invoiceIds += (i ? "," : "") + std::to_string(int8(inv, i, 0));
      for (; line < PQntuples(lines) && int8(lines, line, cLineInvoice) == id; ++line) {
        std::string account = text(lines, line, cAccount);
        if (account.empty()) account = "5000";
        if (!known.count(account)) throw std::runtime_error("account");
        const int64_t total = int8(lines, line, cTotal);
        if (text(lines, line, cType) == "Job") jobCost[{text(lines, line, cJob), text(lines, line, cCost)}] += total;
        asRead(lineRows, lines, line);
        lineIds += (line ? "," : "") + std::to_string(int8(lines, line, 0));
        ledger(account, date, what, "D", total, vendor);
      }
      const int64_t approved = int8(inv, i, cApproved);
      ledger("2000", date, what, "C", approved, vendor);
      vendorBalance[vendor] += approved;
    }
    invoiceIds += "}", lineIds += "}";
    auto copy = [&](const std::string& into, std::string& rows) {
      put16(rows, 0xffff);   // the end of the rows
      PQclear(Session::checked(PQexec(x.c, ("COPY " + into + " FROM STDIN (FORMAT binary)").c_str()), PGRES_COPY_IN));
      if (PQputCopyData(x.c, rows.data(), int(rows.size())) != 1 || PQputCopyEnd(x.c, nullptr) != 1)
        throw std::runtime_error(std::string("server: ") + PQerrorMessage(x.c));
      PQclear(Session::checked(PQgetResult(x.c), PGRES_COMMAND_OK));
      while (PGresult* more = PQgetResult(x.c)) PQclear(more);
    };
    copy("\"APInv\" (" + invoiceCols + ")", invoiceRows);
    copy("\"APDetail\" (" + lineCols + ")", lineRows);
    copy("\"GLTrans\" (\"RecordID\", \"Account\", \"FiscalPeriod\", \"FPLabel\", \"SourceCode\", \"TransDate\", \"Description\", "
         "\"DebitCredit\", \"Amount\", \"VendorID\", \"JournalNo\")",
         ledgerRows);
    auto exec = [&](const char* q, std::vector<std::string> values) {
      std::vector<const char*> v;
      for (const std::string& s : values) v.push_back(s.c_str());
      PQclear(Session::checked(PQexecParams(x.c, q, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0), PGRES_COMMAND_OK));
    };
    exec("DELETE FROM \"APDetB\" WHERE twk_id = ANY($1::int8[])", {lineIds});
    exec("DELETE FROM \"APInvB\" WHERE twk_id = ANY($1::int8[])", {invoiceIds});
    for (auto& [k, c] : jobCost)
      exec("UPDATE \"JCCost\" SET \"CostToDate\" = \"CostToDate\" + $1 WHERE \"JobID\" = $2 AND \"EntryMask\" = $3",
           {std::to_string(c), k.first, k.second});
    for (auto& [v, c] : vendorBalance)
      exec("UPDATE \"APVendor\" SET \"CurrentBalance\" = \"CurrentBalance\" + $1 WHERE \"VendorID\" = $2", {std::to_string(c), std::to_string(v)});
    x.run("COMMIT");
    const double s = x.stop(cpuSeconds);
    for (PGresult* r : {inv, lines, vendors, accounts}) PQclear(r);
    check();
    return s;
  }

  ~ServerCompany() {
    if (!raw) return;
    if (twkbench::small()) {   // the small run's schemas go with it
      PGresult* r = PQexec(raw, ("DROP SCHEMA IF EXISTS " + quoted(model) + " CASCADE; DROP SCHEMA IF EXISTS " + quoted(work) +
                                 " CASCADE").c_str());
      PQclear(r);
    }
    PQfinish(raw);
  }
};

// ---- the plain program ------------------------------------------------------------------------

struct Raw {
  sqlite3* h = nullptr;
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
    return s;
  }
  void exec(const char* sql) {
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
  }
  static void done(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("step");
    sqlite3_reset(s);
  }
};

int columnIndex(sqlite3_stmt* s, const char* name) {
  for (int i = 0; i < sqlite3_column_count(s); ++i)
    if (std::strcmp(sqlite3_column_name(s, i), name) == 0) return i;
  throw std::runtime_error(name);
}

// Copies the row under `from` into `insert` (all columns but the row id), changing nothing.
void copyRow(sqlite3_stmt* from, sqlite3_stmt* insert) {
  int n = sqlite3_column_count(from);
  for (int i = 1; i < n; ++i) sqlite3_bind_value(insert, i, sqlite3_column_value(from, i));
  Raw::done(insert);
}

std::string insertSql(sqlite3* h, const char* table) {
  sqlite3_stmt* s = nullptr;
  std::string q = std::string("SELECT * FROM \"") + table + "\" LIMIT 0";
  sqlite3_prepare_v2(h, q.c_str(), -1, &s, nullptr);
  std::string cols, params;
  for (int i = 1; i < sqlite3_column_count(s); ++i) {
    cols += std::string(i > 1 ? "," : "") + "\"" + sqlite3_column_name(s, i) + "\"";
    params += std::string(i > 1 ? "," : "") + "?" + std::to_string(i);
  }
  sqlite3_finalize(s);
  return std::string("INSERT INTO \"") + table + "\" (" + cols + ") VALUES (" + params + ")";
}

double postPlain(const fs::path& file) {
  Raw r;
  if (sqlite3_open(file.string().c_str(), &r.h) != SQLITE_OK) throw std::runtime_error("open");
  r.exec("PRAGMA journal_mode=WAL");
  r.exec("PRAGMA synchronous=FULL");
  auto t0 = twkbench::Clock::now();
  r.exec("BEGIN IMMEDIATE");
  sqlite3_stmt* ids = r.prepare("SELECT InvoiceID FROM APInvB WHERE BatchNo='1' ORDER BY InvoiceID");
  std::vector<int64_t> invoiceIds;
  while (sqlite3_step(ids) == SQLITE_ROW) invoiceIds.push_back(sqlite3_column_int64(ids, 0));
  sqlite3_finalize(ids);
  sqlite3_stmt* inv = r.prepare("SELECT * FROM APInvB WHERE InvoiceID=?1");
  sqlite3_stmt* lines = r.prepare("SELECT * FROM APDetB WHERE InvoiceID=?1 ORDER BY InvoiceID");
  sqlite3_stmt* pays = r.prepare("SELECT * FROM APInvPmB WHERE InvoiceID=?1");
  sqlite3_stmt* vendor = r.prepare("SELECT APAccount FROM APVendor WHERE VendorID=?1");
  sqlite3_stmt* account = r.prepare("SELECT 1 FROM GLMaster WHERE Account=?1");
  sqlite3_stmt* addInv = r.prepare(insertSql(r.h, "APInv").c_str());
  sqlite3_stmt* addLine = r.prepare(insertSql(r.h, "APDetail").c_str());
  sqlite3_stmt* addGL = r.prepare(
      "INSERT INTO GLTrans (RecordID, Account, FiscalPeriod, FPLabel, SourceCode, TransDate, Description, DebitCredit, "
      "Amount, VendorID, JournalNo) VALUES (?1,?2,1,'2026','AP',?3,?4,?5,?6,?7,1)");
  sqlite3_stmt* delInv = r.prepare("DELETE FROM APInvB WHERE twk_id=?1");
  sqlite3_stmt* delLine = r.prepare("DELETE FROM APDetB WHERE twk_id=?1");
  // Column positions, found once.
  const int cVendor = columnIndex(inv, "VendorID"), cDate = columnIndex(inv, "InvoiceDate"),
            cApproved = columnIndex(inv, "ApprovedAmount"), cNumber = columnIndex(inv, "InvoiceNo"),
            cAccount = columnIndex(lines, "ControlAccount"), cType = columnIndex(lines, "DetailType"),
            cTotal = columnIndex(lines, "TotalAmount"), cJob = columnIndex(lines, "JobID"),
            cCost = columnIndex(lines, "CostCode");
  std::map<int64_t, int64_t> vendorBalance;
  std::map<std::pair<std::string, std::string>, int64_t> jobCost;
  std::map<std::string, bool> accounts;
  auto accountExists = [&](const std::string& a) {
    auto it = accounts.find(a);
    if (it != accounts.end()) return it->second;
    sqlite3_bind_text(account, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    bool found = sqlite3_step(account) == SQLITE_ROW;
    sqlite3_reset(account);
    return accounts[a] = found;
  };
  int64_t glId = 0;
  for (int64_t id : invoiceIds) {
    sqlite3_bind_int64(inv, 1, id);
    if (sqlite3_step(inv) != SQLITE_ROW) throw std::runtime_error("invoice");
    int64_t rowId = sqlite3_column_int64(inv, 0);
    int64_t vendorId = sqlite3_column_int64(inv, cVendor);
    int64_t date = sqlite3_column_int64(inv, cDate);
    int64_t approved = sqlite3_column_int64(inv, cApproved);
    std::string what = std::string("A/P invoice ") + reinterpret_cast<const char*>(sqlite3_column_text(inv, cNumber));
    sqlite3_bind_int64(vendor, 1, vendorId);
    if (sqlite3_step(vendor) != SQLITE_ROW) throw std::runtime_error("vendor");
    sqlite3_reset(vendor);
    sqlite3_bind_int64(pays, 1, id);
    while (sqlite3_step(pays) == SQLITE_ROW) {
    }
    sqlite3_reset(pays);
    copyRow(inv, addInv);
    sqlite3_reset(inv);
    sqlite3_bind_int64(lines, 1, id);
    std::vector<int64_t> lineRows;
    while (sqlite3_step(lines) == SQLITE_ROW) {
      lineRows.push_back(sqlite3_column_int64(lines, 0));
      std::string acct = reinterpret_cast<const char*>(sqlite3_column_text(lines, cAccount));
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(lines, cType));
      int64_t total = sqlite3_column_int64(lines, cTotal);
      if (acct.empty()) acct = "5000";
      if (!accountExists(acct)) throw std::runtime_error("account");
      if (type == "Job")
        jobCost[{reinterpret_cast<const char*>(sqlite3_column_text(lines, cJob)),
                 reinterpret_cast<const char*>(sqlite3_column_text(lines, cCost))}] += total;
      copyRow(lines, addLine);
      sqlite3_bind_int64(addGL, 1, ++glId);
      sqlite3_bind_text(addGL, 2, acct.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(addGL, 3, date);
      sqlite3_bind_text(addGL, 4, what.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(addGL, 5, "D", -1, SQLITE_STATIC);
      sqlite3_bind_int64(addGL, 6, total);
      sqlite3_bind_int64(addGL, 7, vendorId);
      Raw::done(addGL);
    }
    sqlite3_reset(lines);
    sqlite3_bind_int64(addGL, 1, ++glId);
    sqlite3_bind_text(addGL, 2, "2000", -1, SQLITE_STATIC);
    sqlite3_bind_int64(addGL, 3, date);
    sqlite3_bind_text(addGL, 4, what.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(addGL, 5, "C", -1, SQLITE_STATIC);
    sqlite3_bind_int64(addGL, 6, approved);
    sqlite3_bind_int64(addGL, 7, vendorId);
    Raw::done(addGL);
    vendorBalance[vendorId] += approved;
    for (int64_t l : lineRows) {
      sqlite3_bind_int64(delLine, 1, l);
      Raw::done(delLine);
    }
    sqlite3_bind_int64(delInv, 1, rowId);
    Raw::done(delInv);
  }
  sqlite3_stmt* job = r.prepare("UPDATE JCCost SET CostToDate=CostToDate+?1 WHERE JobID=?2 AND EntryMask=?3");
  for (auto& [k, c] : jobCost) {
    sqlite3_bind_int64(job, 1, c);
    sqlite3_bind_text(job, 2, k.first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(job, 3, k.second.c_str(), -1, SQLITE_TRANSIENT);
    Raw::done(job);
  }
  sqlite3_stmt* bal = r.prepare("UPDATE APVendor SET CurrentBalance=CurrentBalance+?1 WHERE VendorID=?2");
  for (auto& [v, c] : vendorBalance) {
    sqlite3_bind_int64(bal, 1, c);
    sqlite3_bind_int64(bal, 2, v);
    Raw::done(bal);
  }
  r.exec("COMMIT");
  double s = std::chrono::duration<double>(twkbench::Clock::now() - t0).count();
  for (sqlite3_stmt* st : {inv, lines, pays, vendor, account, addInv, addLine, addGL, delInv, delLine, job, bal})
    sqlite3_finalize(st);
  sqlite3_close(r.h);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  twkbench::readSize(argc, argv);
  declareDictionary();
  kInvoices = twkbench::sized(kInvoices, 500);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--invoices=", 11) == 0) kInvoices = std::atol(argv[i] + 11);
  const fs::path kFolder = twkbench::companyFolder("twk-posting-bench");
  fs::create_directories(kFolder);
  fs::path model = kFolder / ("model-" + std::to_string(kInvoices) + ".db");
  if (!fs::exists(model)) {
    std::printf("generating the company (%ld invoices x %d lines) ...\n", kInvoices, kLines);
    payables_bench::generate(model, {kInvoices, kLines, kVendors});
  }
  // The controller and the plain program post in turns on fresh copies, several rounds each (five
  // small, where a posting takes a fraction of a second and the machine's other work weighs most,
  // else three), the order turned about each round, and the median of each is counted (small, the
  // least: see twkbench::inTurns): work that comes and goes beside the program falls on both alike.
  const int rounds = twkbench::small() ? 5 : 3;
  long grew = 0;
  auto fresh = [&](const char* name) {
    fs::path copy = kFolder / name;
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(copy.string() + ext);
    fs::copy_file(model, copy);
    return copy;
  };
  const twkbench::InTurns t = twkbench::inTurns(
      rounds,
      [&] {
        long g = 0;
        const double s = postWithController(fresh("posting.db"), g);
        grew = std::max(grew, g);
        return s;
      },
      [&] { return postPlain(fresh("plain.db")); });
  const double program = t.program, plain = t.plain;
  std::printf("posting %ld invoices x %d lines, controller: %.3f s (%s of %d)\n", kInvoices, kLines, program, t.counted, rounds);
  std::printf("the same reads and writes, plain sqlite3: %.3f s (%s of %d)\n", plain, t.counted, rounds);
  std::printf("memory grown while posting: %ld kB\n", grew);
  std::printf("GOALS posting_bench: %s\n", twkbench::clockText());
  twkbench::printGoal("posting_bench", "posting a batch through the controller, against plain sqlite3",
                      {twkbench::fixed(plain / program) + "x the plain speed", "at least 0.5x", plain / program >= 0.5});

  // The same posting on a server, against the company file, in turns the same way.
  const char* serverSetting = std::getenv("TWK_BENCH_SERVER");
  const std::string server = serverSetting && *serverSetting ? serverSetting : twkbench::testServer();
  if (server.empty()) {
    std::printf("posting on a server: not measured (set TWK_BENCH_SERVER, or start scripts/pg_cluster.sh)\n");
    return 0;
  }
  ServerCompany sc;
  sc.prepare(server, model);
  long serverGrew = 0;
  // Five rounds at either size. Full size, a posting's time on the server moves by a third from one
  // round to the next with the server's own housekeeping (the pages its sessions write out, the
  // checkpoints its log asks for) and the file's with the system's writing back of its pages. Small,
  // inside the test command, the server is the one every other test program is writing to at the
  // same time: a posting's processor time there has read three times its time alone (0.86 s against
  // 0.27 s), the session's share of the server's buffers and log taken by their work, and the least
  // of more rounds is nearer the posting's own.
  const int serverRounds = 5;
  // Each way's processor time (the program's and its session's on the server) beside its time.
  std::vector<std::vector<double>> cpuOf(4);
  auto timed = [&](std::size_t way, const std::function<double(double*)>& f) {
    return [&cpuOf, way, f] {
      double cpu = -1;
      const double t = f(&cpu);
      cpuOf[way].push_back(cpu);
      return t;
    };
  };
  const twkbench::InTurnsOf s = twkbench::inTurnsOf(
      serverRounds, {timed(0,
                           [&](double* cpu) {
                             long g = 0;
                             const double t = sc.post(g, cpu);
                             serverGrew = std::max(serverGrew, g);
                             return t;
                           }),
                     timed(1, [&](double* cpu) { return sc.postPlain(cpu); }),
                     timed(2, [&](double* cpu) { return sc.postByServer(cpu); }),
                     timed(3, [&](double* cpu) {
                       long g = 0;
                       return postWithController(fresh("posting.db"), g, cpu);
                     })});
  const double onServer = s.figures[0], plainServer = s.figures[1], byServer = s.figures[2], onFile = s.figures[3];
  std::vector<double> cpu;
  for (std::vector<double> v : cpuOf) {
    std::sort(v.begin(), v.end());
    cpu.push_back(v[v.size() / 2]);
  }
  std::printf("posting %ld invoices x %d lines on the server: %.3f s; the same reads and writes, plain libpq: %.3f s; the same rows "
              "written by the server's own statements: %.3f s; on the company file: %.3f s (%s of %d each)\n",
              kInvoices, kLines, onServer, plainServer, byServer, onFile, s.counted, serverRounds);
  std::printf("memory grown while posting on the server: %ld kB\n", serverGrew);
  std::printf("GOALS posting_bench: %s\n",
              twkbench::small() ? "times are the processor time of this process (and, on the server, of its session there)"
                                : "times are elapsed time");
  // On the server, as on the file, the posting against a plain program doing the same reads and
  // writes. A batch posted within a second is posted at once: a new session on the server costs it
  // some 0.1 s of its own whatever the batch (each table's catalog entries read, each statement
  // planned once), which a batch of a few hundred invoices does not outweigh.
  twkbench::printGoal("posting_bench", "posting a batch on the server, against plain libpq",
                      {twkbench::fixed(plainServer / onServer) + "x the plain speed (on the server in " +
                           twkbench::fixed(onServer * 1000, 0) + " ms)",
                       "at least 0.5x, or the batch posted within " + twkbench::fixed(kAtOnce * 1000, 0) + " ms",
                       plainServer / onServer >= 0.5 || onServer <= kAtOnce});
  // Against the company file, both ways with the machine's load: the time elapsed, which is what a
  // user waits, and the processor time (medians of the rounds, as the time elapsed), which is the
  // work; and the server's own statements for the same rows the same way, the least the server can
  // be asked to do for them, which is about the whole posting on the file. The posting on the server
  // is the work of two processes, the program and its session, which a quiet machine runs side by
  // side; a busy one gives them fewer cores, and the time elapsed goes from the larger of the two
  // towards their sum.
  std::string figure = twkbench::fixed(onServer / onFile) + "x the file's time; the server's own statements " +
                       twkbench::fixed(byServer / onFile) + "x";
  if (!twkbench::small()) {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
      if (std::fscanf(f, "%lf", &load) != 1) load = 0;
      std::fclose(f);
    }
    figure += ", at a load of " + twkbench::fixed(load, 1) + " on " + std::to_string(std::thread::hardware_concurrency()) + " cores";
    if (cpu[0] > 0 && cpu[2] > 0 && cpu[3] > 0)
      figure += "; by processor time " + twkbench::fixed(cpu[0] / cpu[3]) + "x and " + twkbench::fixed(cpu[2] / cpu[3]) +
                "x (the program's and its server session's " + twkbench::fixed(cpu[0] * 1000, 0) + " ms, the server's own statements " +
                twkbench::fixed(cpu[2] * 1000, 0) + " ms, against the program's " + twkbench::fixed(cpu[3] * 1000, 0) + " ms on the file)";
    else
      figure += "; by processor time: not read (the server's session is not on this machine)";
  }
  std::printf("posting_bench: posting a batch on the server, against the company file: %s\n", figure.c_str());
  return 0;
}
