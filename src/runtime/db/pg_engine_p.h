// Inside the PostgreSQL engine: its statement (PgQuery) and its engine (PgEngine), shared by
// pg_engine.cpp (the connection, statements sent one by one, opening a company), pg_send_ahead.cpp
// (writes sent ahead on libpq's pipeline, rows gathered into one statement) and
// pg_kept_connections.cpp (the tests' server's connections kept for the process's next company).
// Only those include it.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "rt/decimal.h"
#include "db/engine.h"
#include "db/file.h"
#include "db/server_company.h"

namespace db {

void setDriverError(int code, std::string_view file, int engineCode, std::string_view engineText);

namespace pg {

class PgEngine;

// ---- the tests' server's connections kept (pg_kept_connections.cpp) ----
bool keepsTestConnection(const std::string& conninfo);
// A kept connection of this process that still answers, or null.
PGconn* takeKeptConnection();
// Keeps the connection for the process's next company when it is idle and its session wiped; false
// when it is not kept (the caller closes it).
bool keepConnection(PGconn* c);

// A server state as a file error number (sets the thread's error).
int pgError(PGconn* c, const PGresult* r, std::string_view file);

class PgQuery final : public Query {
 public:
  PgQuery(PgEngine& e, std::string sql, int params, std::string_view file)
      : e_(e), sql_(std::move(sql)), file_(file), kinds_(std::size_t(params), 't'), ints_(std::size_t(params)),
        reals_(std::size_t(params)), views_(std::size_t(params)), vals_(std::size_t(params)), lens_(std::size_t(params)),
        fmts_(std::size_t(params)) {
    // Inserts run by themselves never fail on a duplicate (see onDuplicateNothing) and deletes cannot:
    // only updates need a savepoint of their own.
    write_ = sql_.rfind("UPDATE", 0) == 0;
  }
  ~PgQuery() override;
  bool prepareOn(PGconn* c);
  // Values are kept as bound (a record's own text or bytes by reference when stable) and turned into
  // the server's text when the statement is sent by itself; rows gathered take them in binary.
  void bindInt(int i, int64_t v) override {
    kinds_[std::size_t(i - 1)] = 'i';
    ints_[std::size_t(i - 1)] = v;
  }
  void bindReal(int i, double v) override {
    kinds_[std::size_t(i - 1)] = 'r';
    reals_[std::size_t(i - 1)] = v;
  }
  void bindText(int i, std::string_view v, bool stable) override { setBytes(i, 't', v, stable); }
  void bindBlob(int i, const void* p, std::size_t n, bool stable) override {
    setBytes(i, 'b', {static_cast<const char*>(p), n}, stable);
  }
  int step() override;
  void reset() override {
    if (res_) PQclear(res_);
    res_ = nullptr;
    row_ = -1;
  }
  bool isNull(int c) override { return PQgetisnull(res_, row_, c); }
  int64_t getInt(int c) override { return std::strtoll(PQgetvalue(res_, row_, c), nullptr, 10); }
  double getReal(int c) override {   // the server's text, never read by the user's locale
    const char* t = PQgetvalue(res_, row_, c);
    const std::string_view text(t);
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity" || text == "-Infinity") return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return rt::parseReal(text).value_or(0.0);
  }
  std::string_view getText(int c) override {
    return {PQgetvalue(res_, row_, c), std::size_t(PQgetlength(res_, row_, c))};
  }
  std::string_view getBlob(int c) override {
    std::size_t n = 0;
    unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res_, row_, c)), &n);
    blob_.assign(reinterpret_cast<const char*>(b), n);
    PQfreemem(b);
    return blob_;
  }
  SqlValue getValue(int c) override {
    SqlValue v;
    if (isNull(c)) return v;
    switch (PQftype(res_, c)) {
      case 20: case 21: case 23: v.type = SqlValue::Int; v.i = getInt(c); break;   // int8, int2, int4
      case 700: case 701: v.type = SqlValue::Real; v.d = getReal(c); break;         // float4, float8
      case 17: v.type = SqlValue::Blob; v.s = getBlob(c); break;                     // bytea
      default: v.type = SqlValue::Text; v.s = getText(c); break;
    }
    return v;
  }
  int64_t changes() override { return changes_; }
  int writeOne(int notOne, std::string_view file, const std::string& what) override;
  void gather(RowsWrite shape) override;

 private:
  // Sends the statement with its bound parameters on the pipeline: false when libpq refused it.
  bool send();
  // The parameters as libpq takes them (text, bytes in binary).
  void params(std::vector<const char*>& v);
  void setBytes(int i, char kind, std::string_view v, bool stable) {
    const std::size_t k = std::size_t(i - 1);
    kinds_[k] = kind;
    if (stable) {
      views_[k] = v;
    } else {
      vals_[k].assign(v);
      views_[k] = vals_[k];
    }
  }
  // ---- rows gathered into one statement (gather) ----
  int gatherRow(int notOne, std::string_view file, const std::string& what);
  PgEngine& e_;
  std::shared_ptr<const bool> engineAlive_;   // a statement kept beyond its engine (a relation's) lets it be
  std::string sql_, file_, name_, blob_;
  std::vector<char> kinds_;
  std::vector<int64_t> ints_;
  std::vector<double> reals_;
  std::vector<std::string_view> views_;
  std::vector<std::string> vals_;
  std::vector<int> lens_, fmts_;
  std::vector<Oid> types_;
  struct Gathered;
  std::unique_ptr<Gathered> g_;
  PGresult* res_ = nullptr;
  int row_ = -1;
  int64_t changes_ = 0;
  uint64_t epoch_ = 0;
  bool write_ = false;
  friend class PgEngine;
};

class PgEngine final : public Engine {
 public:
  ~PgEngine() override {
    *alive_ = false;
    if (c_ && !(keptFor_ == ::getpid() && !txOpen_ && keepConnection(c_))) PQfinish(c_);
  }
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  PGconn* c_ = nullptr;
  pid_t keptFor_ = 0;       // the tests' server: the process that keeps the connection when it closes
  uint64_t epoch_ = 1;      // renewed when the connection is made again (statements are prepared anew)
  uint64_t names_ = 0;
  int waitMs_ = 2000;
  bool txOpen_ = false;

  // ---- writes sent ahead (libpq's pipeline) ----
  // Writes sent, not yet answered: what each must come to. At most kMostAhead wait at once (their
  // answers, a few bytes each, then fit in the socket's buffers whatever the server does).
  struct Sent {
    int notOne;
    std::string file, what;
    // a statement of rows gathered (PgQuery::gather): each row's identity and write, in their order
    std::vector<std::pair<int64_t, std::string>> rows;
  };
  static constexpr std::size_t kMostAhead = 512;
  static constexpr std::size_t kMostRowsAhead = 16384;   // rows of the statements sent, not yet answered
  // Rows of one statement: enough that a statement's own cost is small beside its rows', few enough
  // that the server writes a table's rows while the program makes the next ones.
  static constexpr std::size_t kMostGathered = 256;
  std::vector<Sent> sent_;
  std::size_t rowsAhead_ = 0;
  // Statements holding rows gathered and not yet sent, in the order of their first row; at most one
  // of each table, so that the writes of a row go in the order they were made.
  std::vector<PgQuery*> gathering_;
  bool keepGathered_ = false;   // a read that the rows gathered need not go before
  void sendGathered();                // every statement's, in that order
  void sendGathered(PgQuery& q);
  void dropGathered();                // a rollback's: nothing of them is sent
  // The write that failed as a message names it: the row, or a statement of rows gathered.
  static Sent named(const Sent& s) {
    if (s.rows.empty()) return {s.notOne, s.file, s.what, {}};
    std::string what = s.rows.front().second;
    if (s.rows.size() > 1) what += " or one of the " + std::to_string(s.rows.size() - 1) + " rows written with it";
    return {s.notOne, s.file, what, {}};
  }
  // The row of gathered inserts whose key the server found on file: the one whose name ends with the
  // key as the server tells it ("Key (\"InvoiceID\")=(7) already exists." names " (InvoiceID 7)");
  // null when none does (the server's text is then the message).
  static const std::string* keyFailure(const PGresult* r, const Sent& s);
  int aheadAsked_ = 0;
  // The first write sent ahead that failed in the open transaction, as its error.
  int aheadCode_ = 0, aheadEngineCode_ = 0;
  std::string aheadFile_, aheadText_, aheadWhat_;

  void sendAhead(bool on) override {
    aheadAsked_ = std::max(0, aheadAsked_ + (on ? 1 : -1));
    // Identities reserved and not used are given up at the end: a later insert, sent ahead or not,
    // gets a higher one than every row this connection wrote before it (the stored order).
    if (!aheadAsked_) freeIds_.clear();
  }
  bool sendsAhead() const override { return aheadAsked_ > 0 && txOpen_; }
  int aheadFailure(std::string* what) const override {
    if (what) *what = aheadWhat_;
    return aheadCode_;
  }
  bool pipelined() const { return PQpipelineStatus(c_) != PQ_PIPELINE_OFF; }
  // The failure of a write sent ahead, again as the thread's error.
  int aheadError() {
    setDriverError(aheadCode_, aheadFile_, aheadEngineCode_, aheadText_);
    return aheadCode_;
  }
  void aheadFailed(int code, const Sent& s, const std::string& why) {
    if (aheadCode_) return;
    aheadCode_ = code;
    aheadFile_ = s.file;
    aheadWhat_ = s.what;
    const std::string dc = driverErrorCode();
    aheadEngineCode_ = dc.empty() ? 0 : std::atoi(dc.c_str());
    aheadText_ = s.what + ": " + why;
  }
  int settle() override {
    if (pipelined() || !sent_.empty()) answer(nullptr);
    return aheadCode_ ? aheadError() : 0;
  }
  // The answers of the writes sent ahead, `read` (when given) sent after them on the same pipeline,
  // in one round trip; the pipeline is left. 0 (the read's result in read->res_), or the error: of
  // the first write that failed (the server skips every statement after it, the read too), else the
  // read's own.
  int answer(PgQuery* read);

  // ---- row identities of inserts sent ahead ----
  std::map<std::string, std::vector<int64_t>, std::less<>> freeIds_;   // reserved, not yet used (last first)
  std::map<std::string, int64_t, std::less<>> idBlock_;                // the size of the next block
  std::unique_ptr<Query> reserveIds_;
  int64_t reserveRowId(const std::string& table, std::string_view file) override {
    std::vector<int64_t>& ids = freeIds_[table];
    if (ids.empty()) {
      // Blocks of 16, 64, 256, 1,024, then 4,096 identities, each from the table's own identity sequence in
      // one question: those left when the connection ends are simply never given.
      int64_t& block = idBlock_[table];
      block = block ? std::min<int64_t>(block * 4, 4096) : 16;
      // (the sequence found once, not once an identity: its look-up costs more than nextval itself)
      if (!reserveIds_ && !(reserveIds_ = prepare("WITH s AS MATERIALIZED (SELECT pg_get_serial_sequence(?1, 'twk_id')::regclass AS r) "
                                                  "SELECT nextval(s.r) FROM s, generate_series(1, ?2::int) ORDER BY 1 DESC",
                                                  file)))
        return 0;
      reserveIds_->reset();
      reserveIds_->bindText(1, "\"" + table + "\"");
      reserveIds_->bindInt(2, block);
      // the rows gathered stay gathered: the identities are the sequence's, whatever was written
      keepGathered_ = true;
      struct Keep {
        bool& on;
        ~Keep() { on = false; }
      } keep{keepGathered_};
      int rc;
      while ((rc = reserveIds_->step()) == kRow) ids.push_back(reserveIds_->getInt(0));
      reserveIds_->reset();
      if (rc != kDone || ids.empty()) {
        ids.clear();
        if (!errorCode()) setDriverError(DriverError, file, 0, "No row identity could be reserved for " + table + ".");
        return 0;
      }
    }
    const int64_t id = ids.back();
    ids.pop_back();
    return id;
  }

  bool isServer() const override { return true; }
  bool hasIndex(const std::string& name) override {
    // the catalog itself, by its index of names (the view pg_indexes reads every index of the server)
    auto q = prepare("SELECT 1 FROM pg_catalog.pg_class WHERE relname=?1 AND relkind IN ('i', 'I') AND relnamespace = "
                     "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = current_schema())",
                     name);
    if (!q) return false;
    q->bindText(1, name.substr(0, 63));   // the server keeps names of at most 63 bytes
    return q->step() == kRow;
  }
  // The company's lock: its schema's name as the key, so that the companies of one database (a
  // test server holds hundreds) never wait for each other.
  std::string schemaLockKey() const { return "7412001, hashtext(" + literal(schema_) + ")"; }
  bool indexNames(const std::string& table, std::vector<std::string>& out) override {
    out.clear();
    auto q = prepare("SELECT c.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
                     "WHERE i.indrelid = (SELECT t.oid FROM pg_catalog.pg_class t WHERE t.relname = ?1 AND t.relnamespace = "
                     "(SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = current_schema()))",
                     table);
    if (!q) return false;
    q->bindText(1, table);
    int rc;
    while ((rc = q->step()) == kRow) out.emplace_back(q->getText(0));
    return rc == kDone;
  }
  void lockSchema(bool on) override {
    if (PQstatus(c_) == CONNECTION_OK)
      PQclear(run(std::string(on ? "SELECT pg_advisory_lock(" : "SELECT pg_advisory_unlock(") + schemaLockKey() + ")"));
  }
  void lockDatabase(bool on) override {
    if (PQstatus(c_) == CONNECTION_OK)
      PQclear(run(on ? "SELECT pg_advisory_lock(7412002)" : "SELECT pg_advisory_unlock(7412002)"));
  }
  // One round trip: the statements of a multi-statement query run as one transaction (or inside the
  // open one), and the transaction's lock ends with it.
  int execMaking(const std::string& sql, std::string_view file) override {
    return exec("SELECT pg_advisory_xact_lock(" + schemaLockKey() + ");" + sql, file);
  }
  std::string session_;   // the program's session token, set again on a new connection
  void setSession(const std::string& token) override {
    session_ = token;
    if (PQstatus(c_) == CONNECTION_OK) exec("SELECT set_config('twk.session', " + literal(token) + ", false)", schema_);
  }

  // The claim is the company's (its schema's name with the claim's): the companies of one database
  // never wait for each other's claims.
  int claim(std::string_view name, std::string_view file) override {
    auto q = prepare("SELECT pg_advisory_xact_lock(hashtext(?1), hashtext(?2))", file);
    if (!q) return errorCode();
    q->bindText(1, schema_);
    q->bindText(2, std::string(name));
    const int e = q->step();
    return e == kRow || e == kDone ? 0 : e;
  }

  std::string claimHolder(std::string_view name) override {
    auto q = prepare(
        "SELECT 'login ' || a.usename || ' (' || CASE WHEN a.application_name LIKE 'twk %' THEN 'the program' "
        "ELSE coalesce(nullif(a.application_name, ''), 'a database client') END || ', ' || "
        "CASE WHEN a.client_addr IS NULL THEN 'on the server''s own socket' ELSE 'from ' || host(a.client_addr) END || ')' "
        "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 AND l.pid <> pg_backend_pid() "
        "AND l.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = current_database()) "
        "AND l.classid = (hashtext(?1)::bigint & 4294967295)::oid AND l.objid = (hashtext(?2)::bigint & 4294967295)::oid LIMIT 1",
        schema_);
    if (!q) return {};
    q->bindText(1, schema_);
    q->bindText(2, std::string(name));
    return q->step() == kRow && !q->isNull(0) ? std::string(q->getText(0)) : std::string();
  }

  // Presence: a session lock of the server's, shared by every process holding the mark, keyed on
  // the company's schema and the mark's name (set apart from the claims' names); any login may read
  // the server's list of locks, so a clerk's workstation sees the owner's and every other clerk's.
  std::vector<std::string> presence_;   // the marks this connection holds (taken again on a new one)
  static std::string presenceKey(const std::string& name) { return "presence " + name; }
  int takePresence(const std::string& name) {
    auto q = prepare("SELECT pg_try_advisory_lock_shared(hashtext(?1), hashtext(?2))", schema_);
    if (!q) return errorCode();
    q->bindText(1, schema_);
    q->bindText(2, presenceKey(name));
    const int rc = q->step();
    if (rc != kRow) return rc == kDone ? DriverError : rc;
    if (q->getText(0) == "t") return 0;
    setDriverError(FileLocked, schema_, 0, "the presence of " + name + " is held by another session");
    return FileLocked;
  }
  int holdPresence(const std::string& name, bool on) override {
    auto it = std::find(presence_.begin(), presence_.end(), name);
    if (on == (it != presence_.end())) return 0;
    if (!on) {
      presence_.erase(it);
      auto q = prepare("SELECT pg_advisory_unlock_shared(hashtext(?1), hashtext(?2))", schema_);
      if (!q) return errorCode();
      q->bindText(1, schema_);
      q->bindText(2, presenceKey(name));
      const int rc = q->step();
      return rc == kRow || rc == kDone ? 0 : rc;
    }
    if (int e = takePresence(name)) return e;
    presence_.push_back(name);
    return 0;
  }
  bool holdsPresence(const std::string& name) const override {
    return std::find(presence_.begin(), presence_.end(), name) != presence_.end();
  }
  int presence(const std::string& name) override {
    auto q = prepare(
        "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 2 "
        "AND database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = current_database()) "
        "AND classid = (hashtext(?1)::bigint & 4294967295)::oid AND objid = (hashtext(?2)::bigint & 4294967295)::oid)",
        schema_);
    if (!q) return errorCode();
    q->bindText(1, schema_);
    q->bindText(2, presenceKey(name));
    const int rc = q->step();
    if (rc != kRow) return rc == kDone ? DriverError : rc;
    return q->getText(0) == "t" ? kPresent : kAbsent;
  }

  // The mark taken exclusively and let go at once: the server grants it once no other session holds
  // the mark shared, so the wait is the server's own, bounded by the lock wait set for it.
  int awaitAbsence(const std::string& name, int seconds) override {
    if (txOpen_) return presence(name);
    if (int e = exec("SET lock_timeout=" + std::to_string(std::max(1, seconds) * 1000), schema_)) return e;
    auto q = prepare("SELECT pg_advisory_lock(hashtext(?1), hashtext(?2)), pg_advisory_unlock(hashtext(?1), hashtext(?2))", schema_);
    if (q) {
      q->bindText(1, schema_);
      q->bindText(2, presenceKey(name));
      (void)q->step();   // a wait that ran out fails; the answer below tells
    }
    exec("SET lock_timeout=" + std::to_string(waitMs_), schema_);
    if (!q) return errorCode();
    return presence(name);   // held still when the wait ran out
  }

  // Outside a transaction a lost connection is made again once before a statement runs.
  bool connected() {
    if (PQstatus(c_) == CONNECTION_OK) return true;
    if (txOpen_) return false;
    PQreset(c_);
    if (PQstatus(c_) != CONNECTION_OK) return false;
    ++epoch_;
    return session() == 0;
  }

  std::string schema_;       // the company's schema
  ServerRoles roles_;        // the company's roles, found on each new connection

  ServerRoles serverRoles() const override { return roles_; }
  bool makesTables() const override { return roles_.ownerLogin; }

  int session() {
    exec("SET client_min_messages=warning", schema_);
    // The server's list of sessions names the company (a schema name is letters, digits, '_').
    std::string sql = "SET lock_timeout=" + std::to_string(waitMs_) +
                      "; SET extra_float_digits=3; SET standard_conforming_strings=on; SET application_name TO 'twk " +
                      schema_ + "'";
    if (int e = exec(sql, schema_)) return e;
    if (!session_.empty())
      if (int e = exec("SELECT set_config('twk.session', " + literal(session_) + ", false)", schema_)) return e;
    // the search path pinned to the company's schema, its roles found, everything in it checked
    if (int e = pinServerCompany(*this, schema_, roles_)) return e;
    for (const std::string& name : presence_)   // a connection made again: the marks held again
      if (int e = takePresence(name)) return e;
    return 0;
  }

  // A statement of its own (no parameters); the writes sent ahead are answered first.
  PGresult* run(const std::string& sql) {
    if (pipelined()) answer(nullptr);
    return PQexec(c_, sql.c_str());
  }

  std::unique_ptr<Query> prepare(const std::string& sql, std::string_view file) override {
    // ?N parameters become $N (the store's statements hold no question marks in literals).
    std::string out;
    out.reserve(sql.size());
    int params = 0;
    std::vector<bool> used;
    for (std::size_t i = 0; i < sql.size(); ++i) {
      if (sql[i] == '?') {
        out += '$';
        std::size_t j = i + 1;
        int n = 0;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') n = n * 10 + (sql[j++] - '0');
        params = std::max(params, n);
        if (used.size() < std::size_t(n)) used.resize(std::size_t(n));
        used[std::size_t(n - 1)] = true;
        out.append(sql, i + 1, j - i - 1);
        i = j - 1;
      } else {
        out += sql[i];
      }
    }
    auto q = std::make_unique<PgQuery>(*this, std::move(out), params, file);
    // A parameter the statement does not use (a cursor's row id at the start) is given as text,
    // since the server cannot tell its type.
    for (int i = 0; i < params; ++i) q->types_.push_back(used[std::size_t(i)] ? 0 : 25);
    if (!q->prepareOn(c_)) return nullptr;
    return q;
  }

  int exec(const std::string& sql, std::string_view file) override {
    if (!connected()) return pgError(c_, nullptr, file);
    if (txOpen_)
      if (int e = settle()) return e;
    PGresult* r = run(sql);
    ExecStatusType st = PQresultStatus(r);
    int e = (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) ? 0 : pgError(c_, r, file);
    PQclear(r);
    return e;
  }

  bool inTransaction() override { return PQtransactionStatus(c_) != PQTRANS_IDLE; }

  int begin(int waitSeconds, bool durable, std::string_view file) override {
    int e = exec(std::string("BEGIN; SET LOCAL lock_timeout=") + std::to_string(std::max(1, waitSeconds) * 1000) +
                     (durable ? "; SET LOCAL synchronous_commit=on" : ""),
                 file);
    if (e) {
      rollback();
      return e;
    }
    txOpen_ = true;
    abortCode_ = 0;
    abortText_.clear();
    aheadCode_ = 0;
    freeIds_.clear();
    return 0;
  }
  int commit(std::string_view file) override {
    if (!connected()) {
      txOpen_ = false;
      return pgError(c_, nullptr, file);
    }
    // A write sent ahead that failed fails the commit: nothing of the transaction is kept.
    if (int e = settle()) {
      const std::string f = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
      rollback();
      setDriverError(e, f, dc.empty() ? 0 : std::atoi(dc.c_str()), dt);
      return e;
    }
    PGresult* r = run("COMMIT");
    ExecStatusType st = PQresultStatus(r);
    int e = 0;
    if (st != PGRES_COMMAND_OK) {
      e = pgError(c_, r, file);
    } else if (std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0) {
      // A statement failed inside the transaction, so the server rolled all of it back.
      e = abortCode_ ? abortCode_ : DriverError;
      setDriverError(e, file, 0, "The transaction was rolled back after an earlier error: " + abortText_);
    }
    PQclear(r);
    if (e) rollback();
    txOpen_ = false;
    return e;
  }
  void rollback() override {
    dropGathered();
    if (pipelined() || !sent_.empty()) {
      // the answers of writes sent ahead are read and dropped: the transaction goes whatever they were
      const int code = errorCode();
      const std::string f = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
      answer(nullptr);
      if (!dc.empty()) setDriverError(code, f, std::atoi(dc.c_str()), dt);
      else setError(code, f);
    }
    if (PQstatus(c_) == CONNECTION_OK && inTransaction()) PQclear(run("ROLLBACK"));
    txOpen_ = false;
    abortCode_ = 0;
    abortText_.clear();
    aheadCode_ = 0;
  }
  // The first error that ended the open transaction on the server.
  void aborted(int code) {
    if (txOpen_ && !abortCode_) {
      abortCode_ = code;
      abortText_ = driverErrorText();
    }
  }
  int abortCode_ = 0;
  std::string abortText_;
  void setWait(int ms) override {
    waitMs_ = ms;
    if (!txOpen_) exec("SET lock_timeout=" + std::to_string(ms), "");
  }
  bool columns(const std::string& table, std::vector<std::string>& out, std::string_view file) override {
    out.clear();
    auto q = prepare(
        // the catalog itself: information_schema's view of it costs some 20 ms a table
        "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
        "WHERE c.relnamespace = (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = current_schema()) "
        "AND c.relname = ?1 AND c.relkind IN ('r', 'p', 'v', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum",
        file);
    if (!q) return false;
    q->bindText(1, table);
    int rc;
    while ((rc = q->step()) == kRow) out.emplace_back(q->getText(0));
    return rc == kDone;
  }
  bool neverReusesIds(const std::string&) override { return true; }
  std::string idColumn() const override { return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
  std::string columnType(const FieldDef& f, bool wide) const override {
    switch (f.kind) {
      case Kind::Real: return "DOUBLE PRECISION NOT NULL DEFAULT 0";
      case Kind::String: return "TEXT COLLATE \"C\" NOT NULL DEFAULT ''";
      case Kind::Opaque: return "BYTEA NOT NULL DEFAULT ''::bytea";
      case Kind::Decimal:
        if (wide) return "TEXT COLLATE \"C\" NOT NULL DEFAULT '100000000000000000000000000000000000000'";
        return "BIGINT NOT NULL DEFAULT 0";
      default: return "BIGINT NOT NULL DEFAULT 0";
    }
  }
  std::string foldColumnType() const override { return "TEXT COLLATE \"C\" NOT NULL DEFAULT ''"; }
  std::string blobType() const override { return "BYTEA"; }
  const char* forUpdate() const override { return " FOR UPDATE"; }
  // A failed statement would end the whole transaction on the server.
  const char* onDuplicateNothing() const override { return " ON CONFLICT DO NOTHING"; }
  std::string reindex(const std::string& t) const override { return "REINDEX TABLE " + t; }
  // A trigram index (pg_trgm, where the server has it) over the search column; without it the
  // search reads the column through.
  int makeSearchIndex(const std::string& table, bool, std::string_view file) override {
    if (hasIndex(table + "_twk_search")) return 0;
    std::string schema = trigramSchema();
    if (schema.empty()) {
      // Made only by the company's owner, and only in a "public" schema that is the owner's: the
      // program makes nothing in a schema another role owns.
      if (!roles_.ownerLogin || !trustedForExtensions(*this, "public")) {
        clearError();
        return 0;
      }
      const bool own = !inTransaction();
      lockDatabase(true);   // the database's extension, made by one company at a time
      if (int e = beginStep(own, "twk_trgm", file)) {
        lockDatabase(false);
        return e;
      }
      const bool made = exec("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public", file) == 0;
      endStep(own, "twk_trgm", made, file);
      lockDatabase(false);
      clearError();
      schema = trigramSchema();
      if (schema.empty()) return 0;
    }
    return exec("CREATE INDEX IF NOT EXISTS \"" + table + "_twk_search\" ON \"" + table + "\" USING gin (twk_search \"" +
                    schema + "\".gin_trgm_ops)",
                file);
  }
  // The schema of the trigram extension, when it is one the company may trust (the owner's or a
  // superuser's); "" when there is none such.
  std::string trigramSchema() {
    if (!trigramSchema_.empty()) return trigramSchema_;
    auto q = prepare("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid=e.extnamespace "
                     "WHERE e.extname='pg_trgm'", "pg_trgm");
    std::string schema = q && q->step() == kRow ? std::string(q->getText(0)) : std::string();
    if (!schema.empty() && trustedForExtensions(*this, schema)) trigramSchema_ = schema;
    return trigramSchema_;
  }
  std::string trigramSchema_;   // found once per connection
  std::string searchIndexSql(const std::string& table) override {
    const std::string schema = trigramSchema_.empty() ? (clearError(), trigramSchema()) : trigramSchema_;
    clearError();
    if (schema.empty()) return {};
    return "CREATE INDEX IF NOT EXISTS \"" + table + "_twk_search\" ON \"" + table + "\" USING gin (twk_search \"" + schema +
           "\".gin_trgm_ops)";
  }
  std::string searchCondition(const std::string&, const std::string& q, int param) const override {
    // the text's own % _ and \ are no wildcards
    const std::string v = "?" + std::to_string(param);
    return q + "twk_search LIKE '%' || replace(replace(replace(CAST(" + v + " AS text), '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%'";
  }
  // The new identity starts past both the old identity's last value and the highest id copied.
  std::string keepIdentities(const std::string& from, const std::string& to) const override {
    const std::string f = literal("\"" + from + "\""), t = literal("\"" + to + "\"");
    return "SELECT setval(pg_get_serial_sequence(" + t + ", 'twk_id'), GREATEST(COALESCE(pg_sequence_last_value("
           "pg_get_serial_sequence(" + f + ", 'twk_id')::regclass), 0), COALESCE((SELECT MAX(twk_id) FROM \"" + to +
           "\"), 0)) + 1, false);";
  }
  std::string upsertLast() const override {
    return "INSERT INTO twk_autonum (file, scope, last) VALUES (?1, ?2, ?3) "
           "ON CONFLICT (file, scope) DO UPDATE SET last=excluded.last";
  }
};

// The rows of a write gathered into one statement: their values as the server's arrays in binary
// (a header, then each element's length and bytes), one array a parameter.
struct PgQuery::Gathered {
  RowsWrite shape;
  std::unique_ptr<PgQuery> stmt;   // the statement of many rows, prepared at the first row
  bool broken = false;             // it could not be prepared: rows are written one by one
  // An insert's or an update's rows as one array of the table's own row type (rowType, its
  // composite), which the server reads column by column without a function scan per column; 0:
  // one array a parameter (a delete's, or a table whose columns are not those the statement binds).
  Oid rowType = 0;
  std::vector<std::size_t> order;   // the parameter of each column of the row type (-1: twk_rev 0)
  std::vector<std::string> cols;
  std::vector<std::pair<int64_t, std::string>> rows;
  std::unordered_set<int64_t> ids;
  int notOne = 0;
  std::string file;
};

}  // namespace pg
}  // namespace db
