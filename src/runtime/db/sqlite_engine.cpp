// The SQLite engine: a company in one file (WAL mode), its statements, and SQLite's result codes as
// file error numbers.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/engine.h"
#include "db/file.h"
#include "rt/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace db {

void setDriverError(int code, std::string_view file, int engineCode, std::string_view engineText);

namespace {

// The page cache of a connection, in KiB. A transaction that writes across large files (a Select All
// over a hundred thousand invoices touches pages of every index of the invoice and payment files)
// would otherwise spill dirty pages to the log before its commit and read them back.
constexpr const char* kCacheSize = "PRAGMA cache_size=-65536";

int sqliteError(sqlite3* h, int rc, std::string_view file) {
  int ext = h ? sqlite3_extended_errcode(h) : rc;
  if ((ext & 0xff) != (rc & 0xff)) ext = rc;
  int code = DriverError;
  switch (rc & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED: code = FileLocked; break;
    case SQLITE_CONSTRAINT:
      code = (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) ? DuplicateKey : DriverError;
      break;
    case SQLITE_CANTOPEN: code = FileNotFound; break;
    case SQLITE_PERM: case SQLITE_READONLY: case SQLITE_AUTH: code = AccessDenied; break;
    case SQLITE_CORRUPT: code = ext == SQLITE_CORRUPT_INDEX ? KeysNeedRebuild : DriverError; break;
    default: break;
  }
  setDriverError(code, file, ext, h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
  return code;
}

// twk_fold(text): the case-blind sort key of the runtime (rt::foldKey), for orders on text columns
// that have no folded column of their own, and for bringing older tables up to date.
void foldFunction(sqlite3_context* c, int, sqlite3_value** v) {
  const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  std::string k = rt::foldKey(t ? std::string_view(t, sqlite3_value_bytes(v[0])) : std::string_view());
  sqlite3_result_text(c, k.data(), int(k.size()), SQLITE_TRANSIENT);
}

// Reads held together (Engine::holdReads): a statement kept stepped on its first row holds the
// connection's read transaction, so that the reads made meanwhile begin and end none of their own.
// Anything but a plain read lets it go first (a write, a transaction's BEGIN, a change of the
// tables), and the reads after it begin their own again.
struct ReadHold {
  sqlite3_stmt* s = nullptr;
  int depth = 0;
  bool held = false;
  void release() {
    if (held) sqlite3_reset(s);
    held = false;
  }
};

// A plain read: a statement that writes nothing and begins with SELECT or WITH (BEGIN, COMMIT and
// the savepoints also write nothing, but end or change the transaction a hold keeps).
bool plainRead(sqlite3_stmt* s, const std::string& sql) {
  if (!sqlite3_stmt_readonly(s)) return false;
  std::size_t i = sql.find_first_not_of(" \t\r\n(");
  auto word = [&](const char* w) {
    const std::size_t n = std::strlen(w);
    if (i == std::string::npos || sql.size() - i < n) return false;
    for (std::size_t k = 0; k < n; ++k)
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    return true;
  };
  return word("SELECT") || word("WITH");
}

class SqliteQuery final : public Query {
 public:
  SqliteQuery(sqlite3* h, sqlite3_stmt* s, std::string_view file, ReadHold* hold)
      : h_(h), s_(s), file_(file), hold_(hold) {}
  ~SqliteQuery() override { sqlite3_finalize(s_); }
  void bindInt(int i, int64_t v) override { sqlite3_bind_int64(s_, i, v); }
  void bindReal(int i, double v) override { sqlite3_bind_double(s_, i, v); }
  void bindText(int i, std::string_view v, bool stable) override {
    sqlite3_bind_text(s_, i, v.data(), int(v.size()), stable ? SQLITE_STATIC : SQLITE_TRANSIENT);
  }
  void bindBlob(int i, const void* p, std::size_t n, bool stable) override {
    sqlite3_bind_blob(s_, i, n ? p : "", int(n), stable ? SQLITE_STATIC : SQLITE_TRANSIENT);
  }
  int step() override {
    if (hold_) hold_->release();
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return kRow;
    if (rc == SQLITE_DONE) return kDone;
    int e = sqliteError(h_, rc, file_);
    sqlite3_reset(s_);
    return e;
  }
  void reset() override { sqlite3_reset(s_); }
  bool isNull(int c) override { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
  int64_t getInt(int c) override { return sqlite3_column_int64(s_, c); }
  double getReal(int c) override { return sqlite3_column_double(s_, c); }
  std::string_view getText(int c) override {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
    return t ? std::string_view(t, std::size_t(sqlite3_column_bytes(s_, c))) : std::string_view();
  }
  std::string_view getBlob(int c) override {
    const char* b = static_cast<const char*>(sqlite3_column_blob(s_, c));
    return b ? std::string_view(b, std::size_t(sqlite3_column_bytes(s_, c))) : std::string_view();
  }
  SqlValue getValue(int c) override {
    SqlValue v;
    switch (sqlite3_column_type(s_, c)) {
      case SQLITE_INTEGER: v.type = SqlValue::Int; v.i = getInt(c); break;
      case SQLITE_FLOAT: v.type = SqlValue::Real; v.d = getReal(c); break;
      case SQLITE_TEXT: v.type = SqlValue::Text; v.s = getText(c); break;
      case SQLITE_BLOB: v.type = SqlValue::Blob; v.s = getBlob(c); break;
      default: break;
    }
    return v;
  }
  int64_t changes() override { return sqlite3_changes(h_); }

 private:
  sqlite3* h_;
  sqlite3_stmt* s_;
  std::string file_;
  ReadHold* hold_;   // null for a plain read, which keeps the hold
};

class SqliteEngine final : public Engine {
 public:
  ~SqliteEngine() override {
    sqlite3_finalize(hold_.s);
    for (auto& [sql, st] : savepoints_) sqlite3_finalize(st);
    if (h_ && !session_.empty()) {   // closed in order: the session ends
      const std::string sql = "DELETE FROM twk_sessions WHERE session=" + literal(session_);
      sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (h_) sqlite3_close_v2(h_);
  }
  std::string session_;   // this connection's row of twk_sessions (see sqliteStartCheck)
  FilePresence presence_;   // the marks of presence held (a lock file each beside the company file)
  int holdPresence(const std::string& name, bool on) override { return presence_.hold(name, on); }
  int presence(const std::string& name) override { return presence_.presence(name); }
  bool holdsPresence(const std::string& name) const override { return presence_.holds(name); }
  // The savepoints of joined units and steps (SAVEPOINT and RELEASE of a few names), run thousands
  // of times in a long unit of work, each prepared once.
  std::map<std::string, sqlite3_stmt*, std::less<>> savepoints_;
  sqlite3* h_ = nullptr;
  int busyMs_ = 2000;
  ReadHold hold_;

  void holdReads(bool on) override {
    if (!on) {
      if (hold_.depth > 0 && --hold_.depth == 0) hold_.release();
      return;
    }
    if (hold_.depth++ > 0 || !sqlite3_get_autocommit(h_)) return;   // a transaction holds its reads already
    if (!hold_.s && sqlite3_prepare_v3(h_, "SELECT 1 FROM sqlite_schema", -1, SQLITE_PREPARE_PERSISTENT, &hold_.s,
                                       nullptr) != SQLITE_OK) {
      sqlite3_finalize(hold_.s);
      hold_.s = nullptr;
      return;
    }
    hold_.held = sqlite3_step(hold_.s) == SQLITE_ROW;
    if (!hold_.held) sqlite3_reset(hold_.s);
  }

  bool isServer() const override { return false; }
  bool indexesHoldRowId() const override { return true; }
  sqlite3* sqliteHandle() override { return h_; }

  std::unique_ptr<Query> prepare(const std::string& sql, std::string_view file) override {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(h_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqliteError(h_, rc, file);
      return nullptr;
    }
    return std::make_unique<SqliteQuery>(h_, s, file, plainRead(s, sql) ? nullptr : &hold_);
  }
  int exec(const std::string& sql, std::string_view file) override {
    hold_.release();
    if ((sql.rfind("SAVEPOINT ", 0) == 0 || sql.rfind("RELEASE ", 0) == 0) && sql.find(';') == std::string::npos) {
      auto it = savepoints_.find(sql);
      if (it == savepoints_.end()) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v3(h_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
          sqlite3_finalize(st);
          return sqliteError(h_, rc, file);
        }
        it = savepoints_.emplace(sql, st).first;
      }
      const int rc = sqlite3_step(it->second);
      const int e = rc == SQLITE_DONE ? 0 : sqliteError(h_, rc, file);
      sqlite3_reset(it->second);
      return e;
    }
    int rc = sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : sqliteError(h_, rc, file);
  }
  bool inTransaction() override { return !sqlite3_get_autocommit(h_); }
  int begin(int waitSeconds, bool durable, std::string_view file) override {
    // Full synchronisation: the commit waits until the log is on the disk (set outside the transaction).
    if (durable)
      if (int e = exec("PRAGMA synchronous=FULL", file)) return e;
    sqlite3_busy_timeout(h_, waitSeconds * 1000);
    int e = exec("BEGIN IMMEDIATE", file);
    sqlite3_busy_timeout(h_, busyMs_);
    durable_ = durable;
    if (e) normalSync();
    return e;
  }
  int commit(std::string_view file) override {
    int e = exec("COMMIT", file);
    if (e) rollback();
    normalSync();
    return e;
  }
  void rollback() override {
    if (inTransaction()) sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
    normalSync();
  }
  void setWait(int ms) override {
    busyMs_ = ms;
    sqlite3_busy_timeout(h_, ms);
  }
  bool columns(const std::string& table, std::vector<std::string>& out, std::string_view file) override {
    out.clear();
    auto q = prepare("SELECT name FROM pragma_table_info(?1)", file);
    if (!q) return false;
    q->bindText(1, table);
    int rc;
    while ((rc = q->step()) == kRow) out.emplace_back(q->getText(0));
    return rc == kDone;
  }
  bool neverReusesIds(const std::string& table) override {
    auto q = prepare("SELECT sql FROM sqlite_master WHERE type='table' AND name=?1", table);
    if (!q) return false;
    q->bindText(1, table);
    return q->step() == kRow && q->getText(0).find("AUTOINCREMENT") != std::string_view::npos;
  }
  std::string idColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  std::string columnType(const FieldDef& f, bool wide) const override {
    switch (f.kind) {
      case Kind::Real: return "REAL NOT NULL DEFAULT 0";
      case Kind::String: return "TEXT NOT NULL DEFAULT ''";
      case Kind::Opaque: return "BLOB NOT NULL DEFAULT x''";
      case Kind::Decimal:
        if (wide) return "TEXT NOT NULL DEFAULT '100000000000000000000000000000000000000'";
        return "INTEGER NOT NULL DEFAULT 0";
      default: return "INTEGER NOT NULL DEFAULT 0";
    }
  }
  std::string foldColumnType() const override { return "TEXT NOT NULL DEFAULT ''"; }
  std::string blobType() const override { return "BLOB"; }
  const char* forUpdate() const override { return ""; }
  const char* onDuplicateNothing() const override { return ""; }   // SQLite keeps its transaction   // BEGIN IMMEDIATE holds the file
  std::string reindex(const std::string& t) const override { return "REINDEX " + t; }
  // A full-text table of trigrams over the search column, kept by triggers: a substring of three
  // characters or more is found through it, and every candidate is then compared byte for byte.
  int makeSearchIndex(const std::string& table, bool remade, std::string_view file) override {
    const std::string fts = "twk_fts_" + table;
    std::vector<std::string> cols;
    if (!columns(fts, cols, file)) return errorCode();
    if (!cols.empty() && !remade) return 0;
    const std::string t = "\"" + table + "\"", f = "\"" + fts + "\"";
    const std::string remove = "INSERT INTO " + f + " (" + f + ", rowid, twk_search) VALUES ('delete', old.twk_id, old.twk_search);";
    const std::string add = "INSERT INTO " + f + " (rowid, twk_search) VALUES (new.twk_id, new.twk_search);";
    return exec("CREATE VIRTUAL TABLE IF NOT EXISTS " + f + " USING fts5(twk_search, content=" + literal(table) +
                    ", content_rowid='twk_id', tokenize='trigram');"
                    "CREATE TRIGGER IF NOT EXISTS \"" + fts + "_ai\" AFTER INSERT ON " + t + " BEGIN " + add + " END;"
                    "CREATE TRIGGER IF NOT EXISTS \"" + fts + "_ad\" AFTER DELETE ON " + t + " BEGIN " + remove + " END;"
                    "CREATE TRIGGER IF NOT EXISTS \"" + fts + "_au\" AFTER UPDATE OF twk_search ON " + t + " BEGIN " +
                    remove + add + " END;"
                    "INSERT INTO " + f + " (" + f + ") VALUES ('rebuild')",
                file);
  }
  std::string searchCondition(const std::string& table, const std::string& q, int param) const override {
    const std::string p = "?" + std::to_string(param);
    return q + "twk_id IN (SELECT rowid FROM \"twk_fts_" + table + "\" WHERE twk_search LIKE '%'||" + p +
           "||'%') AND instr(" + q + "twk_search, " + p + ")>0";
  }
  // AUTOINCREMENT's high-water mark of the old table carries over (the rows copied set at least theirs).
  std::string keepIdentities(const std::string& from, const std::string& to) const override {
    const std::string f = literal(from), t = literal(to);
    return "INSERT INTO sqlite_sequence (name, seq) SELECT " + t + ", 0 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence "
           "WHERE name=" + t + ");UPDATE sqlite_sequence SET seq=MAX(seq, COALESCE((SELECT MAX(seq) FROM sqlite_sequence "
           "WHERE name=" + f + "), 0)) WHERE name=" + t + ";";
  }
  std::string upsertLast() const override {
    return "INSERT OR REPLACE INTO twk_autonum (file, scope, last) VALUES (?1, ?2, ?3)";
  }

 private:
  void normalSync() {
    if (durable_) sqlite3_exec(h_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    durable_ = false;
  }
  bool durable_ = false;
};

}  // namespace

std::unique_ptr<Engine> openSqlite(const std::string& path, bool create, int waitMs, int& error) {
  // A unit of work joined inside another is a savepoint: the pages it changes are copied to the
  // savepoint's journal, which SQLite keeps in memory up to 64 KB and past that writes to a
  // temporary file. A joined unit of a few dozen pages (an invoice with its lines) then writes each
  // page to disk only to drop it at its end; kept in memory, it is let go at the end of the unit.
  // The threshold is also the size of the pieces in which SQLite writes the journal out when it
  // grows past it, and its file layer writes at most 128 KB at once: a larger threshold fails the
  // first unit that outgrows it ("database or disk is full", a check run's posting of thousands of
  // payments inside the run's unit). So it stays just under 128 KB, some thirty pages. Set once,
  // before the library's first use in the process (later it cannot change).
  static const bool journalInMemory = [] {
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, (128 << 10) - 1);
    return true;
  }();
  (void)journalInMemory;
  auto e = std::make_unique<SqliteEngine>();
  {
    std::error_code ec;
    const auto full = std::filesystem::absolute(std::filesystem::path(path), ec);
    e->presence_.setFolder((ec ? std::filesystem::path(path) : full).parent_path().string());
  }
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &e->h_, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = sqliteError(e->h_, rc, path);
    return nullptr;
  }
  sqlite3_extended_result_codes(e->h_, 1);
  sqlite3_busy_timeout(e->h_, waitMs);
  e->busyMs_ = waitMs;
  sqlite3_create_function_v2(e->h_, "twk_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                             nullptr, nullptr, nullptr);
  // Reading the schema first tells a damaged or foreign file from a database.
  for (const char* sql : {"SELECT count(*) FROM sqlite_master", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                          kCacheSize,
                          "CREATE TABLE IF NOT EXISTS twk_autonum (file TEXT NOT NULL, scope TEXT NOT NULL, "
                          "last INTEGER NOT NULL, PRIMARY KEY (file, scope)) WITHOUT ROWID"})
    if ((error = e->exec(sql, path))) return nullptr;
  return e;
}


namespace {
struct SqliteStmt {
  sqlite3_stmt* s = nullptr;
  ~SqliteStmt() { sqlite3_finalize(s); }
};

// A process as the system knows it while it runs: its id, its start in clock ticks after boot and
// the boot it belongs to ("" when unknown). A process id given again later has another start.
std::string processStamp(long pid) {
  std::string stamp;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // the fields after the command's closing parenthesis: state is the 3rd field, start the 22nd
    if (const char* p = std::strrchr(buf, ')')) {
      int field = 2;
      for (const char* c = p + 1; *c; ++c)
        if (*c == ' ' && ++field == 22) {
          stamp = std::to_string(pid) + ":" + std::string(c + 1, std::strcspn(c + 1, " "));
          break;
        }
    }
  }
  if (stamp.empty()) return {};
  if (FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
    char id[64] = {};
    if (std::fgets(id, sizeof id, f)) stamp += ":" + std::string(id, std::strcspn(id, "\n"));
    std::fclose(f);
  }
  return stamp;
}

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The file's header, read in time independent of its size: the engine's mark, a page size it
// knows, and a length that holds every page the header counts in whole pages (a file cut short by
// a copy or a full disk fails here). "" when sound, else what is wrong.
// Read through the connection's own file handle: a descriptor of our own on the file, once closed,
// would drop every lock the process holds on it (POSIX locks belong to the process and the file),
// SQLite's shared lock included, and another station closing the company would then take itself
// for the last and delete the log this one still writes into.
// The pages the write-ahead log holds committed: every frame up to the last commit whose salts and
// running checksum hold (what the engine itself reads back), and the database's size in pages after
// that commit (0 when the log holds no commit). Read through the connection's own log handle.
struct LogPages {
  std::vector<uint32_t> pages;   // sorted, each once
  uint32_t size = 0;
};
LogPages committedLogPages(sqlite3* h, uint32_t pageSize) {
  LogPages out;
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(h, "main", SQLITE_FCNTL_JOURNAL_POINTER, &f) != SQLITE_OK || !f || !f->pMethods) return out;
  sqlite3_int64 size = 0;
  if (f->pMethods->xFileSize(f, &size) != SQLITE_OK || size < 32) return out;
  unsigned char head[32];
  if (f->pMethods->xRead(f, head, sizeof head, 0) != SQLITE_OK) return out;
  auto be32 = [](const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  const uint32_t magic = be32(head);
  if ((magic & 0xFFFFFFFEu) != 0x377f0682u || be32(head + 8) != pageSize) return out;
  const bool bigEndianSums = (magic & 1) != 0;
  uint32_t s1 = 0, s2 = 0;
  auto sum = [&](const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      const uint32_t a = bigEndianSums ? be32(p + i) : uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
      const uint32_t b = bigEndianSums ? be32(p + i + 4)
                                       : uint32_t(p[i + 4]) | uint32_t(p[i + 5]) << 8 | uint32_t(p[i + 6]) << 16 | uint32_t(p[i + 7]) << 24;
      s1 += a + s2;
      s2 += b + s1;
    }
  };
  sum(head, 24);
  if (s1 != be32(head + 24) || s2 != be32(head + 28)) return out;
  std::vector<unsigned char> frame(24 + std::size_t(pageSize));
  std::vector<uint32_t> pending;
  for (sqlite3_int64 at = 32; at + sqlite3_int64(frame.size()) <= size; at += sqlite3_int64(frame.size())) {
    if (f->pMethods->xRead(f, frame.data(), int(frame.size()), at) != SQLITE_OK) break;
    const unsigned char* fh = frame.data();
    if (be32(fh) == 0 || std::memcmp(fh + 8, head + 16, 8) != 0) break;   // another generation of the log
    sum(fh, 8);
    sum(fh + 24, pageSize);
    if (s1 != be32(fh + 16) || s2 != be32(fh + 20)) break;
    pending.push_back(be32(fh));
    if (const uint32_t committed = be32(fh + 4)) {
      out.pages.insert(out.pages.end(), pending.begin(), pending.end());
      pending.clear();
      out.size = committed;
    }
  }
  std::sort(out.pages.begin(), out.pages.end());
  out.pages.erase(std::unique(out.pages.begin(), out.pages.end()), out.pages.end());
  return out;
}

std::string headerProblem(sqlite3* h) {
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
    return "the file cannot be read";
  unsigned char head[100] = {};
  sqlite3_int64 size = 0;
  if (f->pMethods->xFileSize(f, &size) != SQLITE_OK) return "the file cannot be read";
  if (size < 100) return "the file is shorter than its header";
  if (f->pMethods->xRead(f, head, sizeof head, 0) != SQLITE_OK) return "the file cannot be read";
  const unsigned char* hd = head;
  if (std::memcmp(hd, "SQLite format 3", 16) != 0) return "the file is not a database";
  auto be32 = [&](int at) { return uint32_t(hd[at]) << 24 | uint32_t(hd[at + 1]) << 16 | uint32_t(hd[at + 2]) << 8 | hd[at + 3]; };
  const uint32_t page = (uint32_t(hd[16]) << 8 | hd[17]) == 1 ? 65536 : (uint32_t(hd[16]) << 8 | hd[17]);
  if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return "the header's page size is damaged";
  const uint32_t pages = be32(28);
  const bool whole = size % sqlite3_int64(page) == 0;
  if (whole && (be32(24) != be32(92) || sqlite3_int64(pages) * sqlite3_int64(page) <= size)) return {};
  // The file is shorter than its header says, or ends inside a page: sound still when the log holds
  // every page the file lacks (a checkpoint stopped by a full disk writes the new header first and
  // leaves the log whole), damaged when any page is neither in the file nor in the log.
  const LogPages log = committedLogPages(h, page);
  const uint32_t inFile = uint32_t(size / sqlite3_int64(page));
  const uint32_t wanted = std::max(log.size ? log.size : be32(24) == be32(92) ? pages : inFile, inFile + (whole ? 0 : 1));
  for (uint32_t p = inFile + 1; p <= wanted; ++p)
    if (!std::binary_search(log.pages.begin(), log.pages.end(), p))
      return whole ? "the file holds " + std::to_string(inFile) + " of its " + std::to_string(wanted) + " pages"
                   : "the file does not end on a whole page";
  return {};
}
}  // namespace

int sqliteStartCheck(Engine& engine, const std::string& path, bool& endedOpen) {
  endedOpen = false;
  auto* e = dynamic_cast<SqliteEngine*>(&engine);
  if (!e) return 0;
  sqlite3* h = e->h_;
  if (std::string problem = headerProblem(h); !problem.empty()) {
    setDriverError(DriverError, path, SQLITE_CORRUPT, problem);
    return DriverError;
  }
  // The last page of every table: the right edge of each tree, a few pages whatever its size.
  std::vector<std::string> tables;
  {
    SqliteStmt st;
    int rc = sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type='table' AND sql NOT LIKE '%WITHOUT ROWID%' "
                                   "AND name NOT LIKE 'sqlite_%'", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return sqliteError(h, rc, path);
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    if (rc != SQLITE_DONE) return sqliteError(h, rc, path);
  }
  for (const std::string& t : tables) {
    std::string quoted = "\"";
    for (char c : t) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    SqliteStmt st;
    int rc = sqlite3_prepare_v2(h, ("SELECT max(rowid) FROM " + quoted).c_str(), -1, &st.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return sqliteError(h, rc, path);
  }
  // The sessions open on the file: one whose process on this machine no longer runs ended without
  // closing the file (a crash, a power cut), and the whole file is checked once.
  const std::string here = hostName(), me = processStamp(::getpid());
  if (int rc = e->exec("CREATE TABLE IF NOT EXISTS twk_sessions (session TEXT PRIMARY KEY, host TEXT NOT NULL, "
                       "process TEXT NOT NULL) WITHOUT ROWID", path))
    return rc;
  std::vector<std::string> ended;
  {
    SqliteStmt st;
    int rc = sqlite3_prepare_v2(h, "SELECT session, host, process FROM twk_sessions", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return sqliteError(h, rc, path);
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      const std::string host = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
      const std::string process = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
      if (host != here) continue;   // another machine's: it ends its own
      const long pid = std::atol(process.c_str());
      if (process.empty() || processStamp(pid) != process)
        ended.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    }
    if (rc != SQLITE_DONE) return sqliteError(h, rc, path);
  }
  if (!ended.empty()) {
    endedOpen = true;
    if (int rc = sqliteQuickCheck(h, path)) return rc;
    for (const std::string& s : ended)
      if (int rc = e->exec("DELETE FROM twk_sessions WHERE session=" + literal(s), path)) return rc;
  }
  if (!me.empty()) {
    e->session_ = here + "/" + me;
    if (int rc = e->exec("INSERT OR REPLACE INTO twk_sessions VALUES (" + literal(e->session_) + ", " + literal(here) + ", " +
                             literal(me) + ")",
                         path))
      return rc;
  }
  return 0;
}

// The first line of the engine's quick check of an open handle: "ok" when sound.
int sqliteQuickCheck(sqlite3* h, std::string_view file) {
  SqliteStmt st;
  int rc = sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return sqliteError(h, rc, file);
  rc = sqlite3_step(st.s);
  if (rc != SQLITE_ROW) return sqliteError(h, rc, file);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  const std::string answer = text ? text : "";
  if (answer == "ok") return 0;
  setDriverError(DriverError, file, SQLITE_CORRUPT, answer);
  return DriverError;
}

// Copies the whole database of `from` into a new file at `path` through the engine's backup.
int sqliteCopy(sqlite3* from, const std::string& path, std::string_view file) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    setError(errno == EEXIST || errno == ELOOP ? AccessDenied : FileNotFound, path);
    return errorCode();
  }
  ::close(fd);
  sqlite3* to = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  int e = 0;
  if (rc != SQLITE_OK) {
    e = sqliteError(to, rc, path);
  } else if (sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main")) {
    rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) e = sqliteError(to, rc, file);
  } else {
    e = sqliteError(to, sqlite3_errcode(to), path);
  }
  if (e == 0) {
    rc = sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) e = sqliteError(to, rc, path);
  }
  sqlite3_close_v2(to);
  if (e != 0) std::remove(path.c_str());
  return e;
}


// A backup checked (readable, sound, holding tables) and copied to a new file at `fresh`.
int sqliteCheckedCopy(const std::string& backup, const std::string& fresh) {
  sqlite3* from = nullptr;
  int rc = sqlite3_open_v2(backup.c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  int e = rc != SQLITE_OK ? sqliteError(from, rc, backup) : sqliteQuickCheck(from, backup);
  if (e == 0) {  // a file too short for a database reads as an empty one: a copy holds tables
    SqliteStmt st;
    rc = sqlite3_prepare_v2(from, "SELECT count(*) FROM sqlite_master WHERE type='table'", -1, &st.s, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_int(st.s, 0) == 0) {
      setDriverError(DriverError, backup, SQLITE_NOTADB, "the copy holds no files");
      e = DriverError;
    } else if (rc != SQLITE_OK) {
      e = sqliteError(from, rc, backup);
    }
  }
  if (e == 0) e = sqliteCopy(from, fresh, backup);
  sqlite3_close_v2(from);
  return e;
}

}  // namespace db
