// The company database: opening (created when missing), the tables of declared files, and
// transactions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "db/store.h"
#include "rt/text.h"

namespace db {

namespace {
Database* currentDb = nullptr;
std::atomic<uint64_t> generations{0};
}  // namespace

uint64_t Database::Impl::nextGeneration() { return ++generations; }

namespace {
std::mutex liveMutex;
std::vector<Database::Impl*>& live() {
  static std::vector<Database::Impl*> v;
  return v;
}

// twk_fold(text): the case-blind sort key of the runtime (rt::foldKey), for orders on text columns
// that have no folded column of their own, and for bringing older tables up to date.
void foldFunction(sqlite3_context* c, int, sqlite3_value** v) {
  const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  std::string k = rt::foldKey(t ? std::string_view(t, sqlite3_value_bytes(v[0])) : std::string_view());
  sqlite3_result_text(c, k.data(), int(k.size()), SQLITE_TRANSIENT);
}
}  // namespace

Database::Impl::Impl() {
  std::lock_guard lock(liveMutex);
  live().push_back(this);
}

Database::Impl::~Impl() {
  close();
  std::lock_guard lock(liveMutex);
  live().erase(std::find(live().begin(), live().end(), this));
}

void Database::Impl::journal(BufferBase& b, int64_t rowId, int64_t rev) {
  if (!txOpen) return;
  for (const Undo& u : undo)
    if (u.buffer == &b) return;   // the state before the first write is the one to restore
  undo.push_back({&b, rowId, rev});
  b.journaled_ = true;
}

void Database::Impl::undoBuffers() {
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    it->buffer->setRow(it->rowId, it->rev);
    it->buffer->journaled_ = false;
  }
  undo.clear();
}

void Database::Impl::endJournal() {
  for (const Undo& u : undo) u.buffer->journaled_ = false;
  undo.clear();
}

void Database::Impl::bufferGone(BufferBase* b) {
  std::lock_guard lock(liveMutex);
  for (Impl* d : live())
    std::erase_if(d->undo, [b](const Undo& u) { return u.buffer == b; });
}

bool Database::Impl::fileReplaced() {
  if (!h || (fileDev == 0 && fileIno == 0)) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && st.st_dev == fileDev && st.st_ino == fileIno) return false;
  setDriverError(DriverError, path, 0,
                 "The company database " + path + " was deleted or replaced by another file while in use; "
                 "nothing was saved. Close the program and open the company again.");
  return true;
}

void Database::Impl::endTransaction() {
  if (durable && h) sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  durable = false;
}

void Database::Impl::close() {
  openedInTx.clear();
  tables.clear();
  autoGet.finalize();
  autoPut.finalize();
  if (h) sqlite3_close_v2(h);
  h = nullptr;
  txOpen = txFailed = durable = false;
  endJournal();
  fileDev = 0;
  fileIno = 0;
  generation = nextGeneration();
}

int Database::Impl::exec(const char* sql, std::string_view file) {
  int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? 0 : engineError(h, rc, file);
}

void Database::Impl::writeFailed(int code) {
  if (!txOpen) return;
  if (code != DuplicateKey || sqlite3_get_autocommit(h)) {
    txFailed = true;
    txFailCode = code;
  }
}

Database::Database() : impl_(std::make_unique<Impl>()) {}
Database::~Database() {
  if (currentDb == this) currentDb = nullptr;
}

Level Database::Open(const std::string& path, bool create) {
  Close();
  clearError();
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && !create) {
    setError(FileNotFound, path);
    return Level::Notify;
  }
  if (exists && ::access(path.c_str(), R_OK | W_OK) != 0) {
    setError(AccessDenied, path);
    return Level::Notify;
  }
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &impl_->h, flags, nullptr);
  auto failed = [&](int code) {
    (void)code;
    impl_->close();
    return Level::Notify;
  };
  if (rc != SQLITE_OK) return failed(engineError(impl_->h, rc, path));
  impl_->path = path;
  sqlite3_extended_result_codes(impl_->h, 1);
  sqlite3_create_function_v2(impl_->h, "twk_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                             nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(impl_->h, impl_->busyMs);
  // Reading the schema first tells a damaged or foreign file from a database.
  if (int e = impl_->exec("SELECT count(*) FROM sqlite_master", path)) return failed(e);
  if (int e = impl_->exec("PRAGMA journal_mode=WAL", path)) return failed(e);
  if (int e = impl_->exec("PRAGMA synchronous=NORMAL", path)) return failed(e);
  if (int e = impl_->exec("CREATE TABLE IF NOT EXISTS twk_autonum (file TEXT NOT NULL, scope TEXT NOT NULL, "
                          "last INTEGER NOT NULL, PRIMARY KEY (file, scope)) WITHOUT ROWID",
                          path))
    return failed(e);
  if (::stat(path.c_str(), &st) == 0) {
    impl_->fileDev = st.st_dev;
    impl_->fileIno = st.st_ino;
  }
  return Level::Benign;
}

void Database::Close() { impl_->close(); }

namespace {

// The first line of the engine's quick check of an open handle: "ok" when sound.
int quickCheck(sqlite3* h, std::string_view file) {
  Stmt st;
  int rc = sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return engineError(h, rc, file);
  rc = sqlite3_step(st.s);
  if (rc != SQLITE_ROW) return engineError(h, rc, file);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  const std::string answer = text ? text : "";
  if (answer == "ok") return 0;
  setDriverError(DriverError, file, SQLITE_CORRUPT, answer);
  return DriverError;
}

// Copies the whole database of `from` into a new file at `path` through the engine's backup.
int copyDatabase(sqlite3* from, const std::string& path, std::string_view file) {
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
    e = engineError(to, rc, path);
  } else if (sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main")) {
    rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) e = engineError(to, rc, file);
  } else {
    e = engineError(to, sqlite3_errcode(to), path);
  }
  if (e == 0) {
    rc = sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) e = engineError(to, rc, path);
  }
  sqlite3_close_v2(to);
  if (e != 0) std::remove(path.c_str());
  return e;
}

}  // namespace

Level Database::QuickCheck() {
  clearError();
  if (!impl_->h) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  return quickCheck(impl_->h, impl_->path) ? Level::Notify : Level::Benign;
}

Level Database::Backup(const std::string& path) {
  clearError();
  if (!impl_->h) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  return copyDatabase(impl_->h, path, impl_->path) ? Level::Notify : Level::Benign;
}

Level Database::Restore(const std::string& backup, const std::string& path, const std::string& stamp) {
  namespace fs = std::filesystem;
  clearError();
  sqlite3* from = nullptr;
  int rc = sqlite3_open_v2(backup.c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  int e = rc != SQLITE_OK ? engineError(from, rc, backup) : quickCheck(from, backup);
  if (e == 0) {  // a file too short for a database reads as an empty one: a copy holds tables
    Stmt st;
    rc = sqlite3_prepare_v2(from, "SELECT count(*) FROM sqlite_master WHERE type='table'", -1, &st.s, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_int(st.s, 0) == 0) {
      setDriverError(DriverError, backup, SQLITE_NOTADB, "the copy holds no files");
      e = DriverError;
    } else if (rc != SQLITE_OK) {
      e = engineError(from, rc, backup);
    }
  }
  const std::string fresh = path + ".restoring";
  std::remove(fresh.c_str());  // left by a restore that was cut short
  if (e == 0) e = copyDatabase(from, fresh, backup);
  sqlite3_close_v2(from);
  if (e != 0) return Level::Notify;
  // The damaged file and its journals are kept aside, never deleted.
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string f = path + suffix, aside = path + ".damaged-" + stamp + suffix;
    if (fs::exists(fs::symlink_status(f, ec))) {
      if (fs::exists(fs::symlink_status(aside, ec))) ec = std::make_error_code(std::errc::file_exists);
      else fs::rename(f, aside, ec);
      if (ec) {
        std::remove(fresh.c_str());
        setDriverError(AccessDenied, f, 0, ec.message());
        return Level::Notify;
      }
    }
  }
  fs::rename(fresh, path, ec);
  if (ec) {
    setDriverError(AccessDenied, path, 0, ec.message());
    return Level::Notify;
  }
  return Level::Benign;
}
bool Database::isOpen() const { return impl_->h != nullptr; }
const std::string& Database::path() const { return impl_->path; }

void Database::setBusyTimeout(int ms) {
  impl_->busyMs = ms;
  if (impl_->h) sqlite3_busy_timeout(impl_->h, ms);
}

// Tables first made inside a transaction that was rolled back are gone again; they are made anew
// (outside any transaction) so that the store's tables stay true to the database.
void Database::Impl::remakeTablesOfRolledBack() {
  std::vector<Table*> made;
  made.swap(openedInTx);
  for (Table* t : made) t->open();
}

Database* Database::current() { return currentDb; }
void Database::setCurrent(Database* d) { currentDb = d; }

Table* Database::table(const FileDef& def) {
  if (!impl_->h) {
    setError(FileNotOpen, def.name);
    return nullptr;
  }
  auto it = impl_->tables.find(def.table);
  if (it != impl_->tables.end()) return it->second.get();
  const FileDef* base = dictionary().find(def.table);
  auto t = std::make_unique<Table>(*impl_, base ? *base : def);
  if (t->open() != 0) return nullptr;
  Table* made = impl_->tables.emplace(def.table, std::move(t)).first->second.get();
  if (impl_->txOpen) impl_->openedInTx.push_back(made);
  return made;
}

Level Database::CreateAll() {
  for (const FileDef* d : dictionary().files())
    if (!table(*d)) return Level::Notify;
  return Level::Benign;
}

bool Database::fileExists(std::string_view fileName) {
  const FileDef* d = dictionary().find(fileName);
  if (!d || !impl_->h) return false;
  Stmt q;
  if (sqlite3_prepare_v2(impl_->h, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1", -1, &q.s, nullptr))
    return false;
  sqlite3_bind_text(q.s, 1, d->table.c_str(), -1, SQLITE_STATIC);
  return sqlite3_step(q.s) == SQLITE_ROW;
}

Level Database::RebuildKeys(std::string_view fileName) {
  const FileDef& d = dictionary().get(fileName);
  if (!table(d)) return Level::Notify;
  std::string sql = "REINDEX \"" + d.table + "\"";
  return impl_->exec(sql.c_str(), d.name) ? Level::Notify : Level::Benign;
}

Level Database::RemoveFile(std::string_view fileName) {
  const FileDef& d = dictionary().get(fileName);
  if (!impl_->h) {
    setError(FileNotOpen, d.name);
    return Level::Notify;
  }
  impl_->tables.erase(d.table);
  impl_->generation = Impl::nextGeneration();
  std::string sql = "DROP TABLE IF EXISTS \"" + d.table + "\"";
  if (impl_->exec(sql.c_str(), d.name)) return Level::Notify;
  sql = "DELETE FROM twk_autonum WHERE file='" + d.table + "'";   // declared names only, never user text
  impl_->exec(sql.c_str(), d.name);
  clearError();
  return Level::Benign;
}

Level Database::Begin(int waitSeconds, Durability durability) {
  clearError();
  if (!impl_->h) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  if (impl_->txOpen) {
    setError(TransactionActive, impl_->path);
    return Level::Notify;
  }
  if (impl_->fileReplaced()) return Level::Notify;
  // Full synchronisation: the commit waits until the log is on the disk (set outside the transaction).
  if (durability == Durability::Full) {
    if (impl_->exec("PRAGMA synchronous=FULL", impl_->path)) return Level::Notify;
    impl_->durable = true;
  }
  sqlite3_busy_timeout(impl_->h, waitSeconds * 1000);
  int e = impl_->exec("BEGIN IMMEDIATE", impl_->path);
  sqlite3_busy_timeout(impl_->h, impl_->busyMs);
  if (e) {
    impl_->endTransaction();
    return Level::Notify;
  }
  impl_->txOpen = true;
  impl_->txFailed = false;
  impl_->txFailCode = 0;
  return Level::Benign;
}

Level Database::Commit() {
  clearError();
  if (!impl_->txOpen) return Level::Benign;
  impl_->txOpen = false;
  auto rolledBack = [&] {
    if (!sqlite3_get_autocommit(impl_->h)) sqlite3_exec(impl_->h, "ROLLBACK", nullptr, nullptr, nullptr);
    for (auto& t : impl_->tables) ++t.second->writes;
    impl_->undoBuffers();
    impl_->endTransaction();
    reportError("Commit");
    impl_->remakeTablesOfRolledBack();
    return Level::Notify;
  };
  if (impl_->txFailed) {
    setError(impl_->txFailCode, impl_->path);
    return rolledBack();
  }
  if (impl_->fileReplaced()) return rolledBack();
  if (impl_->exec("COMMIT", impl_->path)) return rolledBack();
  impl_->endJournal();
  impl_->endTransaction();
  impl_->openedInTx.clear();
  return Level::Benign;
}

Level Database::Rollback() {
  clearError();
  bool was = impl_->txOpen;
  impl_->txOpen = impl_->txFailed = false;
  if (!was || !impl_->h) return Level::Benign;
  if (!sqlite3_get_autocommit(impl_->h)) sqlite3_exec(impl_->h, "ROLLBACK", nullptr, nullptr, nullptr);
  for (auto& t : impl_->tables) ++t.second->writes;
  impl_->remakeTablesOfRolledBack();
  impl_->undoBuffers();
  impl_->endTransaction();
  return Level::Benign;
}

bool Database::inTransaction() const { return impl_->txOpen; }
bool Database::transactionFailed() const { return impl_->txFailed; }

}  // namespace db
