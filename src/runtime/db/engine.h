// Internal to twk_db: the storage engine behind the record store.  The store writes its statements
// once, in the SQL both engines speak (parameters ?1..?n, quoted names, row values, LIMIT,
// RETURNING, partial and descending indexes); an engine runs them and answers in the store's error
// numbers.  SqliteEngine keeps a company in one file; PgEngine on a PostgreSQL server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dictionary.h"
#include "db/file.h"

struct sqlite3;
struct pg_conn;

namespace db {

// A value as a query gives it back, kept to start the next batch after a position.
struct SqlValue {
  enum Type : uint8_t { Null, Int, Real, Text, Blob } type = Null;
  int64_t i = 0;
  double d = 0;
  std::string s;
};

constexpr int kRow = -1;    // step(): a row is there
constexpr int kDone = 0;    // step(): no (more) rows; a write is done
constexpr int kPresent = -3;   // presence(): a process holds the mark
constexpr int kAbsent = -4;    // presence(): no process holds it

// A write of one row that a server may gather with the same write of other rows into one
// statement (Query::gather): the table, and for each parameter of the one-row statement its column
// ("" for a parameter that names the row rather than writing a column) and its type as bound: 'i'
// an integer, 'r' a real, 't' text, 'b' bytes. An insert's parameters are its columns, the row's
// identity last; an update's its columns then the row's identity and change counter; a delete's the
// identity and change counter.
struct RowsWrite {
  enum Kind : uint8_t { Insert, Update, Delete } kind = Insert;
  std::string table;
  std::vector<std::string> columns;   // quoted
  std::string types;
};

// One prepared statement.  Parameters are 1-based, columns 0-based.  step() answers kRow, kDone or a
// file error number (set as the thread's error); reset() makes it ready to be bound and run again.
class Query {
 public:
  virtual ~Query() = default;
  virtual void bindInt(int param, int64_t v) = 0;
  virtual void bindReal(int param, double v) = 0;
  // stable: the bytes stay valid and unchanged until the statement has run (a record's own field).
  virtual void bindText(int param, std::string_view v, bool stable = false) = 0;
  virtual void bindBlob(int param, const void* p, std::size_t n, bool stable = false) = 0;
  void bindValue(int param, const SqlValue& v);
  virtual int step() = 0;
  virtual void reset() = 0;
  virtual bool isNull(int col) = 0;
  virtual int64_t getInt(int col) = 0;
  virtual double getReal(int col) = 0;
  virtual std::string_view getText(int col) = 0;   // valid until the next step or reset
  virtual std::string_view getBlob(int col) = 0;
  virtual SqlValue getValue(int col) = 0;
  virtual int64_t changes() = 0;                    // rows written by the last write
  // A bound write that must change exactly one row; `what` names the write and its record
  // ("Deleting APDetB (DetailID 17)"). Where the engine sends writes ahead (Engine::sendsAhead) it
  // is sent without waiting, and answered at the engine's next settle(); otherwise it runs now.
  // 0, or the error number (set): `notOne` when it changed no row, else the engine's.
  virtual int writeOne(int notOne, std::string_view file, const std::string& what);
  // The statement writes one row as `shape` says: where its writes are sent ahead, the engine may
  // gather the rows of consecutive writeOne calls into one statement that writes them all, each row
  // still answered for by itself (the first that changed nothing fails with `notOne`, naming it).
  virtual void gather(RowsWrite /*shape*/) {}
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual bool isServer() const = 0;
  // A statement; null (with the error set, naming `file`) when it cannot be prepared.
  virtual std::unique_ptr<Query> prepare(const std::string& sql, std::string_view file) = 0;
  // Runs statements without results; 0 or the error number (set).
  virtual int exec(const std::string& sql, std::string_view file) = 0;
  virtual bool inTransaction() = 0;
  // Starts a transaction that waits up to waitSeconds for the rows (or, on SQLite, the file) it writes.
  virtual int begin(int waitSeconds, bool durable, std::string_view file) = 0;
  virtual int commit(std::string_view file) = 0;
  virtual void rollback() = 0;
  // A short piece of work that is all or nothing: its own transaction (own) or a savepoint `name`
  // inside the open one.  endStep commits or rolls back; its answer is 0 or the error number.
  int beginStep(bool own, const char* name, std::string_view file);
  int endStep(bool own, const char* name, bool ok, std::string_view file);
  virtual void setWait(int milliseconds) = 0;   // the wait of single writes outside a transaction
  // The columns of a table in order (empty: no such table); false on error (set).
  virtual bool columns(const std::string& table, std::vector<std::string>& out, std::string_view file) = 0;
  virtual bool neverReusesIds(const std::string& table) = 0;
  // Dialect.
  virtual std::string idColumn() const = 0;          // twk_id's type: an identity never given again
  virtual std::string columnType(const FieldDef& f, bool wide) const = 0;
  virtual std::string foldColumnType() const = 0;
  virtual std::string blobType() const = 0;
  virtual const char* forUpdate() const = 0;        // locks the rows a read will write
  virtual std::string reindex(const std::string& quotedTable) const = 0;
  virtual std::string upsertLast() const = 0;         // sets twk_autonum.last for (?1, ?2) to ?3
  // Statements (each ending in ';') that make table `to`, filled from `from` with its identities,
  // never give an identity `from` gave or could have given.
  virtual std::string keepIdentities(const std::string& from, const std::string& to) const = 0;
  // The index of a table's search text (Table::kSearchColumn), made when missing or when the table
  // was made afresh (remade); 0 or the error number (set).
  virtual int makeSearchIndex(const std::string& table, bool remade, std::string_view file) = 0;
  // The statement that makes that index, when it can be made without a question to the engine; ""
  // otherwise (makeSearchIndex makes it then).
  virtual std::string searchIndexSql(const std::string& /*table*/) { return {}; }
  // The condition that the search text of the row of `table` named by `qualifier` ("t0." or "")
  // holds the text of ?param, byte for byte.
  virtual std::string searchCondition(const std::string& table, const std::string& qualifier, int param) const = 0;
  // Ends an INSERT so that a duplicate key inserts nothing (no row returned) instead of failing.
  virtual const char* onDuplicateNothing() const = 0;
  // Makes changes to the company's tables one workstation at a time (on a server; SQLite's own
  // locks serialize them already). The lock is the company's own: other companies of the same
  // database go on making theirs.
  virtual void lockSchema(bool) {}
  // The same for what every company of the database shares (the database's rights, an extension).
  virtual void lockDatabase(bool) {}
  // The SQL of a piece of work that makes tables of the company, run in one round trip: on a server
  // the company's lock is taken for it and given back at its end.
  virtual int execMaking(const std::string& sql, std::string_view file) { return exec(sql, file); }
  // The program's session on a server company (the token its login function answered), carried by
  // the connection for the company's guards; "" for none.
  virtual void setSession(const std::string&) {}
  // Inside a transaction: waits for the named claim and holds it until the transaction ends (0 or the
  // error number, set). SQLite's write transaction holds the whole file already.
  virtual int claim(std::string_view /*name*/, std::string_view /*file*/) { return 0; }
  // Who holds the named claim now, other than this connection (Database::ClaimHolder).
  virtual std::string claimHolder(std::string_view /*name*/) { return {}; }
  // True when every index ends with the row's identity (SQLite: the rowid), so that a read
  // positioned on an index's values and a row id seeks without a column of its own for it.
  virtual bool indexesHoldRowId() const { return false; }
  // True when the index exists (false: unknown, make it with IF NOT EXISTS).
  virtual bool hasIndex(const std::string&) { return false; }
  // The names of a table's indexes, in one question (false: unknown; ask hasIndex for each).
  virtual bool indexNames(const std::string& /*table*/, std::vector<std::string>& /*out*/) { return false; }
  // Presence: a mark named by the caller (a user at work in the company, a process posting) that
  // this process holds for as long as it is in the company, and that every workstation of the
  // company sees; it ends with the connection, and so with the process however that ends. Any
  // number of processes may hold one mark at once. holdPresence takes (on) or drops (off) this
  // process's hold: 0, or the error number (set). presence: kPresent when a process (this one
  // included) holds the mark, kAbsent when none does, else the error number (set).
  virtual int holdPresence(const std::string& name, bool on) = 0;
  virtual int presence(const std::string& name) = 0;
  // Whether this connection holds the mark (taken by holdPresence and not dropped since).
  virtual bool holdsPresence(const std::string& name) const = 0;
  // As presence, once no other process holds the mark or `seconds` have passed: a process that
  // ended a moment ago may still hold its marks where they end only when the engine notices (a
  // server's session); a company file's lock ends with its process, so nothing is waited for there.
  virtual int awaitAbsence(const std::string& name, int /*seconds*/) { return presence(name); }
  virtual sqlite3* sqliteHandle() { return nullptr; }
  // Outside a transaction, on: the reads that follow share one read transaction (SQLite; a server's
  // reads each see the latest), until as many offs as ons, or until anything but a read runs.
  virtual void holdReads(bool /*on*/) {}
  // Writes sent ahead (a server's pipeline): while asked for (as many offs as ons) inside a
  // transaction, Query::writeOne sends its write without waiting for the answer, and the answers
  // come together with the next statement that needs one (a read), at settle() or at the commit:
  // one round trip for a run of writes. settle() answers 0, or the error of the first write sent
  // ahead that failed (set, naming that write); that error stays the answer of every later
  // statement of the transaction, and its commit fails.
  virtual void sendAhead(bool /*on*/) {}
  virtual bool sendsAhead() const { return false; }
  virtual int settle() { return 0; }
  // The error of a write sent ahead that failed in the open transaction (0: none known yet), and
  // the write (`what` as it was sent).
  virtual int aheadFailure(std::string* /*what*/ = nullptr) const { return 0; }
  // A new row identity of `table` for an insert sent ahead: one the engine will never give again,
  // taken from blocks reserved in one question each. 0 with the error set when none can be had.
  virtual int64_t reserveRowId(const std::string& /*table*/, std::string_view /*file*/) { return 0; }
  // A server company's roles as the connection found them (blank on a file).
  virtual ServerRoles serverRoles() const { return {}; }
  // False on a clerk's connection to a server company: its tables are used as the owner made them.
  virtual bool makesTables() const { return true; }
};

// Text as an SQL string literal (quotes doubled).
std::string literal(std::string_view text);

// The table of the summary kept of a file's table (keepSums), and those of every summary kept.
std::string keptSumsTable(std::string_view table);
std::vector<std::string> keptSumsTables();

// Presence on a company file: a lock file for each mark in the folder ".sessions" beside the file,
// locked shared by each process holding the mark; the marks' files are closed with the engine.
class FilePresence {
 public:
  explicit FilePresence(std::string folder = {}) : folder_(std::move(folder)) {}
  ~FilePresence();
  FilePresence(const FilePresence&) = delete;
  FilePresence& operator=(const FilePresence&) = delete;
  void setFolder(std::string folder) { folder_ = std::move(folder); }
  int hold(const std::string& name, bool on);
  int presence(const std::string& name) const;
  bool holds(const std::string& name) const;
  std::string file(const std::string& name) const;

 private:
  std::string folder_;
  std::vector<std::pair<std::string, int>> held_;   // name, open lock file
};

// SQLite: path of the company file; create makes it when missing.
std::unique_ptr<Engine> openSqlite(const std::string& path, bool create, int waitMs, int& error);
// PostgreSQL: a libpq connection string or "service=NAME" (the password from ~/.pgpass or the file
// PGPASSFILE names, never from the program's own settings); schema, when given, holds the company
// (made on first use).
std::unique_ptr<Engine> openPostgres(const std::string& conninfo, const std::string& schema, int waitMs, int& error);

// A company on a server (pg_company.cpp). A name as an SQL identifier in double quotes; the clerks'
// group role of a database; the connection made with the encryption serverSslMode() decides; the
// schema pinned on a new connection, its roles found and everything in it checked (the owner's
// connection makes the schema when missing); the check that the owner has made the company's
// numbering table and functions (a clerk's connection); the owner's set-up of the clerks' group;
// and whether a schema may hold an extension the company uses (it is the owner's or a superuser's).
std::string quotedName(std::string_view name);
std::string clerksRoleName(std::string_view database);
pg_conn* connectToServer(const std::string& connection);
int pinServerCompany(Engine& e, const std::string& schema, ServerRoles& roles);
// The tests' server only (Database::Open with TWK_TEST_SERVER): the schema of an earlier test's
// company that the next owner's connection takes, renamed and emptied, for a company it does not
// find ("" for none).
std::string& reusedSchema();
// The tests' server only: the beginning of the names of the spare schemas the next owner's connection
// may take when reusedSchema() is "" or gone ("" for none): the companies of the test program's
// earlier processes, handed over when they ended (handOverTestSchemas).
std::string& spareSchemaPrefix();
// Renames each schema (the process's companies whose tests are over) to a spare: `prefix` and the
// rest of its name after "co_"; one that cannot be renamed stays as it is.
void handOverTestSchemas(const std::string& conninfo, const std::vector<std::string>& schemas, const std::string& prefix);
int checkServerCompanyMade(Engine& e, const ServerRoles& roles);
int setUpServerRoles(Engine& e, const ServerRoles& roles);
bool trustedForExtensions(Engine& e, const std::string& schema);

// SQLite company files: the engine's quick check of an open handle (0 when sound, else the error,
// set), a consistent copy of an open database into a new owner-only file, and a backup checked
// (sound and holding files) and copied to a new file.
int sqliteQuickCheck(sqlite3* h, std::string_view file);
// The checks of a start, in time independent of the file's size: the header against the file's
// length, the schema and the last page of every table; then this process's session is recorded,
// and when a session of an earlier process on this machine never ended (the program stopped
// without closing the file) the whole file is checked first (endedOpen). 0 when sound, else the
// error (set). The session ends when the engine closes.
int sqliteStartCheck(Engine& engine, const std::string& path, bool& endedOpen);
int sqliteCopy(sqlite3* from, const std::string& path, std::string_view file);
int sqliteCheckedCopy(const std::string& backup, const std::string& fresh);

}  // namespace db
