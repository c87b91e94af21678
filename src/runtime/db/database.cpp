// The company database: opening (created when missing), the tables of declared files, and
// transactions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "db/server_company.h"
#include "db/store.h"
#include "db/cache_limit.h"
#include "rt/file_write.h"

#include <sqlite3.h>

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
  // The state before the buffer's first write in the innermost unit of work is the one to restore
  // (a unit's rollback puts back only what that unit changed).
  const std::size_t from = frames.empty() ? 0 : frames.back().undoMark;
  for (std::size_t i = from; i < undo.size(); ++i)
    if (undo[i].buffer == &b) return;
  undo.push_back({&b, rowId, rev});
  b.journaled_ = true;
}

void Database::Impl::mergeJournal(std::size_t childMark) {
  const std::size_t parentMark = frames.empty() ? 0 : frames.back().undoMark;
  if (childMark > undo.size() || parentMark > childMark) return;
  std::unordered_set<const BufferBase*> named;
  for (std::size_t i = parentMark; i < childMark; ++i)
    if (undo[i].buffer) named.insert(undo[i].buffer);
  std::size_t out = childMark;
  for (std::size_t i = childMark; i < undo.size(); ++i)
    if (undo[i].buffer && named.insert(undo[i].buffer).second) undo[out++] = undo[i];
  undo.resize(out);
}

void Database::Impl::undoBuffers() {
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    if (!it->buffer) continue;
    it->buffer->setRow(it->rowId, it->rev);
    it->buffer->journaled_ = false;
  }
  undo.clear();
}

void Database::Impl::endJournal() {
  for (const Undo& u : undo)
    if (u.buffer) u.buffer->journaled_ = false;
  undo.clear();
}

void Database::Impl::bufferGone(BufferBase* b) {
  std::lock_guard lock(liveMutex);
  for (Impl* d : live()) {
    for (Undo& u : d->undo)
      if (u.buffer == b) u.buffer = nullptr;
    // The entries of buffers gone at the journal's end are dropped, down to the innermost unit's
    // beginning: the buffers of a joined unit that has committed (a form's, a routine's) go away
    // when it returns, so a unit that joins thousands of them keeps a journal as short as its own.
    const std::size_t mark = d->frames.empty() ? 0 : d->frames.back().undoMark;
    while (d->undo.size() > mark && !d->undo.back().buffer) d->undo.pop_back();
  }
}

int Database::Impl::frameAt(uint64_t id) const {
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (frames[i].id == id) return int(i);
  return -1;
}

void Database::Impl::rollbackTo(int at) {
  const Frame f = frames[std::size_t(at)];
  frames.resize(std::size_t(at));
  // The caller's error stays what it was: a unit that ends early has usually just set it.
  const int code = errorCode();
  const std::string file = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
  const std::string sp = "twk_u" + std::to_string(at);
  const bool undone = engine->inTransaction() && exec("ROLLBACK TO " + sp + "; RELEASE " + sp) == 0;
  for (std::size_t i = undo.size(); i-- > f.undoMark;)
    if (undo[i].buffer) undo[i].buffer->setRow(undo[i].rowId, undo[i].rev);   // still journaled_: may be named below
  undo.resize(f.undoMark);
  for (auto& t : tables) ++t.second->writes;
  for (std::size_t i = f.openedMark; i < openedInTx.size(); ++i) openedInTx[i]->open();
  if (undone) {
    txFailed = f.failed;
    txFailCode = f.failCode;
  } else if (!txFailed) {   // the savepoint is gone with the engine's transaction: nothing can be kept
    txFailed = true;
    txFailCode = DriverError;
  }
  if (!dc.empty()) setDriverError(code, file, std::atoi(dc.c_str()), dt);
  else setError(code, file);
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

void Database::Impl::close() {
  const bool file = h != nullptr;
  openedInTx.clear();
  tables.clear();
  autoGet.reset();
  autoPut.reset();
  autoLock.reset();
  engine.reset();
  h = nullptr;
  txOpen = txFailed = false;
  frames.clear();
  endJournal();
  fileDev = 0;
  fileIno = 0;
  generation = nextGeneration();
  if (file) rt::forgetOpenDatabase(path);   // the connection is closed: its files are nobody's now
}

int Database::Impl::exec(const std::string& sql, std::string_view file) { return engine->exec(sql, file); }

void Database::Impl::writeFailed(int code) {
  if (!txOpen) return;
  if (code != DuplicateKey || !engine->inTransaction()) {
    txFailed = true;
    txFailCode = code;
  }
}

Database::Database() : impl_(std::make_unique<Impl>()) {}
Database::~Database() {
  if (currentDb == this) currentDb = nullptr;
}

namespace {

// The test server's companies this process opened: each a schema named after its file's path.
struct TestCompany {
  std::string path, schema, folder;   // folder: the file's folder, absolute
};
std::mutex testMutex;
std::vector<TestCompany>& testCompanies() {
  static std::vector<TestCompany> v;
  return v;
}

bool openHere(const std::string& schema) {
  std::lock_guard lock(liveMutex);
  for (const Database::Impl* d : live())
    if (d->engine && d->path == schema) return true;
  return false;
}

// A test's new company on the test server takes the schema of a company of an earlier test of this
// process (its folder gone, so its test is over, and open nowhere here), renamed and emptied, instead
// of making some sixty tables anew: the catalog work of making tables is most of what a test's
// company costs the server. Its rows go, its identities start again; its tables stay made (the
// owner's connection renames and empties it, pinServerCompany).
std::atomic<bool> reusing{true};

// The beginning of the names of the test program's spare schemas: the companies of its earlier
// processes (another program's could hold tables of its own test files under the same names).
std::string spareSchemas() {
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "twk_spare_%08x_", unsigned(std::hash<std::string>{}(program) & 0xffffffffu));
  return prefix;
}

// When the process ends, its companies whose tests are over (their folders gone, open nowhere) become
// spares the program's next processes take (the same work as a company of this process taken by the
// next test): most test programs run a few cases per process.
pid_t testProcess = 0;
std::string testServer;
void handOverTestCompanies() {
  if (::getpid() != testProcess) return;   // a forked child's exit
  std::vector<std::string> done;
  {
    std::lock_guard lock(testMutex);
    std::error_code ec;
    for (const auto& c : testCompanies())
      if (c.folder.size() > 1 && !std::filesystem::exists(c.folder, ec) && !ec && !openHere(c.schema)) done.push_back(c.schema);
  }
  handOverTestSchemas(testServer, done, spareSchemas());
}

void reuseTestCompany(const std::string& server, const std::string& path, const std::string& schema) {
  TestCompany taken;
  {
    std::lock_guard lock(testMutex);
    if (!reusing) return;
    if (testProcess != ::getpid()) {
      if (!testProcess) {
        // what the hand-over reads is made first, so that it is still there when the hand-over runs
        testCompanies();
        std::lock_guard liveLock(liveMutex);
        live();
        std::atexit(handOverTestCompanies);
      }
      testProcess = ::getpid();
      testServer = server;
      testCompanies().clear();   // a forked child's own list
    }
    auto& known = testCompanies();
    for (const auto& c : known)
      if (c.path == path) return;   // opened before: its schema is its own
    std::error_code ec;
    for (auto it = known.begin(); it != known.end(); ++it)
      if (it->folder.size() > 1 && !std::filesystem::exists(it->folder, ec) && !ec && !openHere(it->schema)) {
        taken = *it;
        known.erase(it);
        break;
      }
    known.push_back({path, schema, std::filesystem::absolute(path, ec).parent_path().string()});
  }
  // taken by the new company's connection
  if (!taken.schema.empty()) reusedSchema() = taken.schema;
  spareSchemaPrefix() = spareSchemas();
}

}  // namespace

void reuseTestCompanies(bool on) { reusing = on; }

namespace {
std::string& routedServer() {
  static auto* server = new std::string;   // never destroyed: read by the hand-over at exit
  return *server;
}
}  // namespace
void routeFileCompaniesToTestServer(const std::string& server) { routedServer() = server; }
const std::string& testServerRoute() { return routedServer(); }

Level Database::Open(const std::string& path, bool create) {
  // The store's tests run every case on a server too: the test kit names the server
  // (routeFileCompaniesToTestServer), and each company file becomes a schema of its own there.
  if (const std::string& server = testServerRoute(); !server.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "co_%016zx", std::hash<std::string>{}(path));
    reuseTestCompany(server, path, name);
    const Level l = OpenServer(server, name);
    reusedSchema().clear();
    spareSchemaPrefix().clear();
    return l;
  }
  return OpenFile(path, create);
}

Level Database::OpenFile(const std::string& path, bool create) {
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
  int error = 0;
  impl_->engine = openSqlite(path, create, impl_->busyMs, error);
  if (!impl_->engine) {
    impl_->close();
    return Level::Notify;
  }
  impl_->h = impl_->engine->sqliteHandle();
  impl_->path = path;
  rt::guardOpenDatabase(path);   // no reader or writer of the program opens its files behind the engine
  if (::stat(path.c_str(), &st) == 0) {
    impl_->fileDev = st.st_dev;
    impl_->fileIno = st.st_ino;
  }
  return Level::Benign;
}

Level Database::OpenServer(const std::string& connection, const std::string& schema) {
  Close();
  clearError();
  for (char c : schema)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      throw std::invalid_argument("company schema names are letters, digits and underscores");
  int error = 0;
  const std::string company = schema.empty() ? kCompanySchema : schema;
  impl_->engine = openPostgres(connection, company, impl_->busyMs, error);
  if (!impl_->engine) {
    impl_->close();
    return Level::Notify;
  }
  impl_->path = company;
  return Level::Benign;
}

ServerRoles Database::serverRoles() const { return impl_->engine ? impl_->engine->serverRoles() : ServerRoles{}; }

Level Database::SetUpServerRoles() {
  clearError();
  if (!isServer()) return Level::Benign;
  if (CreateAll() != Level::Benign) return Level::Notify;
  return setUpServerRoles(*impl_->engine, impl_->engine->serverRoles()) ? Level::Notify : Level::Benign;
}

Level callServer(Database& d, std::string_view function, const std::vector<std::string>& args, std::vector<std::string>& row,
                 int columns) {
  clearError();
  row.clear();
  if (!d.isServer()) {
    setDriverError(AccessDenied, function, 0, "The company is not on a server.");
    return Level::Notify;
  }
  std::string sql = "SELECT * FROM " + quotedName(function) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) sql += (i ? ",?" : "?") + std::to_string(i + 1) + "::text";
  sql += ")";
  auto q = d.impl().engine->prepare(sql, function);
  if (!q) return Level::Notify;
  for (std::size_t i = 0; i < args.size(); ++i) q->bindText(int(i + 1), args[i]);
  const int rc = q->step();
  if (rc == kRow) {
    for (int c = 0; c < columns; ++c) row.emplace_back(q->isNull(c) ? std::string() : std::string(q->getText(c)));
    return Level::Benign;
  }
  return rc == kDone ? Level::Benign : Level::Notify;
}

void setServerSession(Database& d, const std::string& token) {
  if (d.isServer()) d.impl().engine->setSession(token);
}

bool Database::isServer() const { return impl_->engine && impl_->engine->isServer(); }

void Database::Close() { impl_->close(); }


Level Database::QuickCheck() {
  clearError();
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  if (!impl_->h) return Level::Benign;  // a server keeps its own pages whole
  return sqliteQuickCheck(impl_->h, impl_->path) ? Level::Notify : Level::Benign;
}

Level Database::StartCheck(bool* wholeFile) {
  clearError();
  if (wholeFile) *wholeFile = false;
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  if (!impl_->h) return Level::Benign;  // a server keeps its own pages whole
  bool endedOpen = false;
  const int e = sqliteStartCheck(*impl_->engine, impl_->path, endedOpen);
  if (wholeFile) *wholeFile = endedOpen;
  return e ? Level::Notify : Level::Benign;
}

Level Database::Backup(const std::string& path) {
  clearError();
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  if (!impl_->h) {
    setDriverError(DriverError, impl_->path, 0, "a company on a database server is backed up on the server");
    return Level::Notify;
  }
  // A backup is only as good as the file it copies: the whole file is checked first.
  if (sqliteQuickCheck(impl_->h, impl_->path)) return Level::Notify;
  return sqliteCopy(impl_->h, path, impl_->path) ? Level::Notify : Level::Benign;
}

namespace {
// Whether another process (another station) has the company's database open: the engine holds a
// shared lock on its lock range while a connection is open on it, and on the shared memory's
// "dead man" byte. `held` takes the range for this restore, so that no station opens the file while
// it is put aside; closed by the caller. Never asked while this process has the file open (its own
// descriptor, closed, would drop the connection's locks): refused then.
std::string stationsInCompany(const std::string& path, int& held) {
  held = -1;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};   // no database: nobody has it open
  if (rt::isOpenDatabaseFile(path)) return "The company is open in this program; close it first. Nothing was restored.";
  constexpr off_t kSharedFirst = 0x40000000 + 2, kSharedSize = 510, kShmDeadMan = 128;
  const std::string busy = "Another station has the company open (" + path +
                           "); close the company there first. Nothing was restored.";
  held = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return {};   // cannot be opened: it is put aside as it is
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kSharedFirst;
  l.l_len = kSharedSize;
  if (::fcntl(held, F_SETLK, &l) != 0) return busy;
  const int shm = ::open((path + "-shm").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (shm >= 0) {
    struct flock m {};
    m.l_type = F_WRLCK;
    m.l_whence = SEEK_SET;
    m.l_start = kShmDeadMan;
    m.l_len = 1;
    const bool inUse = ::fcntl(shm, F_GETLK, &m) == 0 && m.l_type != F_UNLCK;
    ::close(shm);
    if (inUse) return busy;
  }
  return {};
}
}  // namespace

Level Database::Restore(const std::string& backup, const std::string& path, const std::string& stamp) {
  namespace fs = std::filesystem;
  clearError();
  // Never from under another station: its files would be renamed aside while it writes into them.
  int held = -1;
  if (const std::string busy = stationsInCompany(path, held); !busy.empty()) {
    if (held >= 0) ::close(held);
    setDriverError(FileLocked, path, 0, busy);
    return Level::Notify;
  }
  struct Release {
    int& fd;
    ~Release() {
      if (fd >= 0) ::close(fd);
    }
  } release{held};
  const std::string fresh = path + ".restoring";
  std::remove(fresh.c_str());  // left by a restore that was cut short
  int e = sqliteCheckedCopy(backup, fresh);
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
bool Database::isOpen() const { return impl_->engine != nullptr; }
const std::string& Database::path() const { return impl_->path; }

void Database::setBusyTimeout(int ms) {
  impl_->busyMs = ms;
  if (impl_->engine) impl_->engine->setWait(ms);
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
  if (!impl_->engine) {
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
  if (!d || !impl_->engine) return false;
  std::vector<std::string> cols;
  return impl_->engine->columns(d->table, cols, d->name) && !cols.empty();
}

Level Database::RebuildKeys(std::string_view fileName) {
  const FileDef& d = dictionary().get(fileName);
  Table* t = table(d);
  if (!t) return Level::Notify;
  if (impl_->exec(impl_->engine->reindex(Table::quote(d.table)), d.name)) return Level::Notify;
  // the index of the search text is made again from the rows as well
  if (t->searched() && impl_->engine->makeSearchIndex(d.table, true, d.name)) return Level::Notify;
  return Level::Benign;
}

Level Database::RemoveFile(std::string_view fileName) {
  const FileDef& d = dictionary().get(fileName);
  if (!impl_->engine) {
    setError(FileNotOpen, d.name);
    return Level::Notify;
  }
  impl_->tables.erase(d.table);
  impl_->generation = Impl::nextGeneration();
  if (impl_->exec("DROP TABLE IF EXISTS " + Table::quote(d.table) + ";DROP TABLE IF EXISTS " + Table::quote(keptSumsTable(d.table)),
                  d.name))
    return Level::Notify;
  QueryPtr q = impl_->engine->prepare("DELETE FROM twk_autonum WHERE file=?1", d.name);
  if (q) {
    q->bindText(1, d.table);
    q->step();
  }
  clearError();
  return Level::Benign;
}

Level Database::Begin(int waitSeconds, Durability durability) {
  clearError();
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  if (impl_->txOpen) {
    setError(TransactionActive, impl_->path);
    return Level::Notify;
  }
  if (impl_->fileReplaced()) return Level::Notify;
  if (impl_->engine->begin(waitSeconds, durability == Durability::Full, impl_->path)) return Level::Notify;
  impl_->txOpen = true;
  impl_->txFailed = false;
  impl_->txFailCode = 0;
  return Level::Benign;
}

Level Database::Claim(std::string_view name) {
  clearError();
  if (!impl_->txOpen) {   // a claim lives as long as its transaction
    setDriverError(DriverError, impl_->path, 0, "A claim outside a transaction");
    return Level::Program;
  }
  if (impl_->engine->claim(name, impl_->path)) return Level::Notify;
  return Level::Benign;
}

std::string Database::ClaimHolder(std::string_view name) { return impl_->engine->claimHolder(name); }
// the server's presence marks are keyed apart from its claims, as the engine takes them
std::string Database::PresenceHolder(const std::string& name) { return impl_->engine->claimHolder("presence " + name); }

Level Database::Commit() {
  clearError();
  if (!impl_->txOpen) return Level::Benign;
  impl_->txOpen = false;
  impl_->frames.clear();
  auto rolledBack = [&] {
    std::string f = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
    int code = errorCode();
    impl_->engine->rollback();
    if (!dc.empty()) setDriverError(code, f, std::atoi(dc.c_str()), dt);
    else setError(code, f);
    for (auto& t : impl_->tables) ++t.second->writes;
    impl_->undoBuffers();
    reportError("Commit");
    impl_->remakeTablesOfRolledBack();
    return Level::Notify;
  };
  if (impl_->txFailed) {
    setError(impl_->txFailCode, impl_->path);
    return rolledBack();
  }
  if (impl_->fileReplaced()) return rolledBack();
  if (impl_->engine->commit(impl_->path)) return rolledBack();
  impl_->endJournal();
  impl_->openedInTx.clear();
  return Level::Benign;
}

Level Database::Rollback() {
  clearError();
  bool was = impl_->txOpen;
  impl_->txOpen = impl_->txFailed = false;
  impl_->frames.clear();
  if (!was || !impl_->engine) return Level::Benign;
  impl_->engine->rollback();
  for (auto& t : impl_->tables) ++t.second->writes;
  impl_->remakeTablesOfRolledBack();
  impl_->undoBuffers();
  return Level::Benign;
}

bool Database::inTransaction() const { return impl_->txOpen; }
bool Database::transactionFailed() const { return impl_->txFailed; }

void setCacheLimit(Database& d, int megabytes) {
  auto& im = d.impl();
  if (!im.engine || !im.h) return;
  const int kib = (megabytes > 0 ? megabytes : 64) * 1024;
  sqlite3_exec(im.h, ("PRAGMA cache_size=-" + std::to_string(kib)).c_str(), nullptr, nullptr, nullptr);
}

}  // namespace db
