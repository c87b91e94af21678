// db/file.h — record buffers, file managers (Access), relation managers (Relate), the company
// database, transactions and the file error numbers.
//
//   db::Database company;                       // one database per company
//   company.Open(dataPath + "/twk.db");          // created when missing
//   db::Database::setCurrent(&company);          // files without a database of their own use it
//
//   APV.clear(); APV.VendorID = 7;
//   if (Access_APVendor.TryFetch(APV.KeyVendorID) != db::Level::Benign) ...   // quiet
//   Access_APVendor.Set(APV.KeyVendorName);                                   // start of the key
//   while (Access_APVendor.Next() == db::Level::Benign) { ... APV.VendorName ... }
//   API.clear(); API.VendorID = 7;
//   Access_APInv.SetRange(API.KeyVendorID, 1);                                // one vendor's invoices
//
// Methods of a buffer are lower case (its fields are the record's, CamelCase); the file and relation
// managers keep the class library's names (Fetch, TryFetch, Insert, PrimeRecord, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "db/dictionary.h"


namespace db {

// The answer of a file operation, as the class library grades it.
enum class Level : int { Benign = 0, User = 1, Program = 2, Fatal = 3, Cancel = 4, Notify = 5 };

// File error numbers of the runtime (ERRORCODE()).
enum ErrorCode : int {
  NoError = 0,
  FileNotFound = 2,          // "File Not Found"
  AccessDenied = 5,          // "Access Denied"
  FileLocked = 32,           // "File Is Already Locked"
  RecordNotAvailable = 33,   // "Record Not Available" — end of file, no current record
  RecordNotFound = 35,       // "Record Not Found"
  FileNotOpen = 37,          // "File Not Open"
  DuplicateKey = 40,         // "Creates Duplicate Key"
  KeysNeedRebuild = 46,      // "Invalid Key File" — keys must be rebuilt
  BadRecordDeclaration = 47, // "Invalid Record Declaration" — the table does not match the declaration
  FileAlreadyOpen = 52,      // "File Already Open"
  TransactionActive = 56,    // "Transaction Already Active" — Begin inside an open transaction
  RelatedRecords = 88,       // "Related Records Exist" — a restricting relation refused a delete
  RecordChanged = 89,        // "Record Changed By Another Station"
  DriverError = 90,          // an error of the storage engine: see driverErrorCode()/driverErrorText()
};

// The current file error of this thread (set by every file operation, 0 on success).
int errorCode();                       // ERRORCODE()
std::string errorText();               // ERROR(): the text of errorCode()
std::string driverErrorCode();         // FILEERRORCODE(): the engine's own code, for error 90
std::string driverErrorText();         // FILEERROR(): the engine's own message, for error 90
std::string errorFile();               // ERRORFILE(): the file of the last error
std::string errorTextFor(int code);    // the runtime's text of an error number
void clearError();
void setError(int code, std::string_view file = {});

// Loud operations report their failures here (the default hands them to the runtime's error
// handler).  Tests install a recorder.
struct ErrorReport {
  int code;
  std::string text, file, driverCode, driverText;
  std::string operation;  // "Fetch", "Insert", "Update", "Delete", "Prime", "Next", "Open", ...
};
using ErrorReporter = std::function<void(const ErrorReport&)>;
ErrorReporter setErrorReporter(ErrorReporter r);  // returns the previous one

class Table;  // the store's side of one table (internal)
class Query;  // a prepared statement of the storage engine (internal)

// How a transaction's commit reaches the disk.  Normal survives a crash of the program; Full also
// survives a power cut or a crash of the machine (each commit waits for the disk): commits that post
// money ask for it.
enum class Durability { Normal, Full };

// One company database.
// A company on a PostgreSQL server lives in one schema of one database, used by two roles: the
// owner role (the database's owner) owns the schema, its tables and functions; the clerks' group
// role "<database>_clerks" may read and write the company's rows and nothing else. Each clerk's
// login is a member of the group; the administrator's login is the owner role or a member of it.
inline constexpr const char* kCompanySchema = "twkap";
struct ServerRoles {
  std::string database, schema;
  std::string owner, clerks;   // the two roles
  std::string login;           // this connection's login
  bool ownerLogin = false;     // the login is the owner role or a member of it
};

// A summary the store keeps of a file for every writer: the count and the sums of its rows by group,
// as GroupSums reads them (`groups` fields, a name ending in "<>0" splitting a number field into its
// zero rows and the others; `sums` integer and decimal fields), kept by triggers on the file's table
// on both engines as rows are added, changed and removed, so that AccessBase::KeptSums reads a
// handful of rows however many the file holds. Made with the file's table (and filled from its rows
// for a company of an earlier version) by a login that makes tables; registered once by the
// program before a company opens. Few groups, please: each is a row (SQLite) or folded into one
// whenever read (a server, whose writers only add rows to it so that none waits for another).
void keepSums(std::string_view fileName, std::vector<std::string> groups, std::vector<std::string> sums);

enum class Presence { Absent, Present, Unknown };

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (and with create, creates) the database at path.  Errors: 2 missing (without create),
  // 5 access denied, 32 locked by another process, 90 damaged/not a database (with the engine's text).
  // Writes fail with error 90 once the file at path is deleted or replaced by another file.
  Level Open(const std::string& path, bool create = true);
  Level OpenFile(const std::string& path, bool create = true);   // always the file (Open may be sent to
                                                                 // a test server: TWK_TEST_SERVER)
  // Opens a company on a PostgreSQL server: `connection` is a libpq connection string or
  // "service=NAME" (the password comes from the standard password file, ~/.pgpass or PGPASSFILE);
  // `schema`, when given, is the company's schema on that database (letters, digits, underscores),
  // made on first use.  The company's tables are made on first use, as in a file.
  // With no schema given the company is in schema "twkap" (kCompanySchema). On every connection the
  // search path is that schema alone, and the schema and everything in it must belong to the
  // company's owner role (the database's owner): anything else is refused (error 5, with why).
  // Only the owner makes the schema and its tables; a clerk's login finds them made.
  Level OpenServer(const std::string& connection, const std::string& schema = {});
  bool isServer() const;
  // A server company's roles as this connection found them (blank on a company file).
  ServerRoles serverRoles() const;
  // Made by the owner's connection: the company's tables, the clerks' group role (made when
  // missing) with the rights to read and write the company's rows and nothing else, no rights on
  // the database for anyone else, and a check that the clerks may make nothing. Refused (Notify,
  // with why in driverErrorText()) for a clerk's login; Benign on a company file.
  Level SetUpServerRoles();
  void Close();
  bool isOpen() const;
  // Reads the whole open database through (the engine's quick check of pages, records and
  // indexes): Benign when sound, error 90 with the engine's first complaint when damaged.
  Level QuickCheck();
  // The checks of a start, in time independent of the file's size (the header against the file's
  // length, the schema, the last page of every table), and the whole file (QuickCheck) when the
  // last session of a program on this machine ended without closing it: Benign when sound, error
  // 90 with what is wrong when damaged. wholeFile tells whether the whole file was read.
  Level StartCheck(bool* wholeFile = nullptr);
  // Writes a consistent copy of the open database to a new file at `path` (made exclusively,
  // owner-only; never over an existing file).
  Level Backup(const std::string& path);
  // Puts the copy at `backup` in place of the database at `path`, which must not be open in this
  // process: the copy is checked first, the file it replaces is kept beside it renamed
  // "<name>.damaged-<stamp>", and its journal files are moved aside with it.
  static Level Restore(const std::string& backup, const std::string& path, const std::string& stamp);
  const std::string& path() const;

  // Makes every declared file's table and indexes (files are otherwise made on first use).
  Level CreateAll();
  // Rebuilds the indexes of one file (error 46 recovery).
  Level RebuildKeys(std::string_view fileName);
  // Drops and re-creates one file's table: the work files that the system empties by deleting them.
  Level RemoveFile(std::string_view fileName);
  bool fileExists(std::string_view fileName);

  // Transactions are begun, joined and ended only through a unit of work (db::Transaction below).
  bool inTransaction() const;
  bool transactionFailed() const;
  // Inside a transaction: waits (as long as the transaction's Begin allows) until no other
  // workstation's transaction holds the claim `name`, and holds it until this transaction ends.
  // A read-then-write that must not run on two workstations at once claims a name first; on SQLite
  // a write transaction holds the company file already, so the claim costs nothing there.
  Level Claim(std::string_view name);
  // Who holds the claim `name` now, other than this connection: on a server the database login
  // with its program and where it connects from ("login twk_clerk1 (psql, on this machine's
  // socket)"); "" when nobody or on a company file.
  std::string ClaimHolder(std::string_view name);
  // Who holds the mark of presence `name` (HoldPresence below) other than this connection, in the
  // same words; "" when nobody or on a company file.
  std::string PresenceHolder(const std::string& name);

  void setBusyTimeout(int milliseconds);  // the wait of single writes outside a transaction

  // Presence: a mark this process holds in the company (a user at work in it, a posting under way)
  // for as long as the company stays open here, seen by every workstation of the company, and
  // ended with the connection however the process ends; any number of processes may hold one mark.
  // On a server it lives in the server's own session, on a company file in a lock file beside the
  // file. HoldPresence takes (on) or drops (off) this process's hold (Notify, with the error set,
  // when it cannot be taken); PresenceOf tells whether any process, this one included, holds it.
  Level HoldPresence(const std::string& name, bool on = true);
  Presence PresenceOf(const std::string& name);
  // Whether this connection holds the mark `name` (taken by HoldPresence and not dropped since): a
  // connection closed, or another one, holds none of this one's marks.
  bool HoldsPresence(const std::string& name) const;
  // PresenceOf once no other process holds the mark, waiting for that up to `seconds` (a process
  // just ended: a server drops its session's marks when it notices the end); never inside a unit
  // of work, where it answers at once.
  Presence AwaitAbsence(const std::string& name, int seconds);

  static Database* current();
  static void setCurrent(Database* d);

  // Internal: the store's table of a declared file (opened on first use), null on error.
  Table* table(const FileDef& def);
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Transaction;
  friend bool abandonWork(Database*);
  // The raw transaction of the engine, over the whole database (Durability: see above).  Begin waits
  // up to waitSeconds for the other users' writes (error 32 when it cannot begin in time).  A write
  // that fails inside the transaction (other than a duplicate key, which the caller can answer) marks
  // it failed: Commit then rolls back and reports.  Only a unit of work calls them.
  Level Begin(int waitSeconds, Durability durability = Durability::Normal);
  Level Commit();
  Level Rollback();
  std::unique_ptr<Impl> impl_;
};

// ---- record buffers -----------------------------------------------------------------------------

class BufferBase {
 public:
  explicit BufferBase(std::string fileName) : fileName_(std::move(fileName)) {}
  BufferBase(const BufferBase&) = delete;
  const std::string& fileName() const { return fileName_; }
  const FileDef& def() const;          // the declaration (resolved on first use)
  int64_t rowId() const { return rowId_; }       // the stored row the buffer came from (0: none)
  int64_t revision() const { return rev_; }      // the row's change counter when it was read
  void forgetRow() { rowId_ = 0; rev_ = 0; }

  virtual void* record() = 0;
  virtual const void* record() const = 0;
  virtual std::type_index recordType() const = 0;

  // Internal: set by the store.
  void setRow(int64_t rowId, int64_t rev) { rowId_ = rowId; rev_ = rev; }
  bool journaled_ = false;   // named in an open transaction's journal (restored on rollback)

 protected:
  ~BufferBase();
  void copyState(const BufferBase& o) { rowId_ = o.rowId_; rev_ = o.rev_; }

 private:
  std::string fileName_;
  mutable const FileDef* def_ = nullptr;
  int64_t rowId_ = 0, rev_ = 0;
};

// The record buffer of a file or an alias: `db::Buffer<APVendorRec> APV{"APVendor"};`
// Fields are read and written directly: APV.VendorName = "Acme".
template <class R>
class Buffer : public R, public BufferBase {
 public:
  explicit Buffer(std::string fileName) : R(), BufferBase(std::move(fileName)) {}
  // Copies the record and the row it came from; the buffer stays on its own file.
  Buffer& operator=(const Buffer& o) {
    static_cast<R&>(*this) = static_cast<const R&>(o);
    copyState(o);
    return *this;
  }
  template <class B>
  Buffer& operator=(const Buffer<B>& o) requires std::is_same_v<B, R> {
    static_cast<R&>(*this) = static_cast<const R&>(o);
    copyState(o);
    return *this;
  }
  Buffer& operator=(const R& r) {
    static_cast<R&>(*this) = r;
    return *this;
  }
  void clear() { static_cast<R&>(*this) = R(); forgetRow(); }           // CLEAR(PRE:Record)
  R& rec() { return *this; }
  const R& rec() const { return *this; }
  bool sameAs(const R& other) const;   // field by field, as stored (texts without trailing blanks)

  void* record() override { return static_cast<R*>(this); }
  const void* record() const override { return static_cast<const R*>(this); }
  std::type_index recordType() const override { return typeid(R); }
};

bool sameRecord(const FileDef& def, const void* a, const void* b);
template <class R>
bool Buffer<R>::sameAs(const R& other) const { return sameRecord(def(), record(), &other); }

// ---- file managers ------------------------------------------------------------------------------

struct Position {   // a place in a file: the row and, for keyed reading, the key's values
  int64_t rowId = 0;
  bool valid() const { return rowId != 0; }
};

class Cursor;  // internal: batched keyed reading
class View;

// The file manager of one buffer (Access:APVendor).  Loud forms report failures through the error
// reporter; Try forms only set the error number.  Both return Benign on success.
class AccessBase {
 public:
  explicit AccessBase(BufferBase& buffer, Database* database = nullptr);
  virtual ~AccessBase();
  AccessBase(const AccessBase&) = delete;

  Level Open();                 // makes the table when missing; 52 (benign) when already open
  Level Close();
  Level UseFile() { return Open(); }
  bool isOpen() const { return open_; }

  Level Fetch(Key key) { return fetch(key, true); }   // by the buffer's values of the key's components
  Level TryFetch(Key key) { return fetch(key, false); }
  Level Insert() { return insert(true); }             // adds the buffer as a new record
  Level TryInsert() { return insert(false); }
  Level Update() { return update(true); }             // writes the buffer over the row it came from (89 if changed meanwhile)
  Level TryUpdate() { return update(false); }
  Level Delete() { return remove(true); }             // deletes the buffer's row (relations: see Relate)
  Level TryDelete() { return remove(false); }
  Level PrimeRecord(bool keepBuffer = false);   // clears the buffer and primes the auto-number
  Level PrimeAutoInc() { return primeAutoInc(true); }   // numbers the auto-number key; reserved at once
  Level TryPrimeAutoInc() { return primeAutoInc(false); }
  // Numbers the auto-number key with the first of `count` numbers handed out at once: the caller
  // gives the rest in order (first + 1 ... first + count - 1) to the rows it inserts in the same
  // unit. The numbering row stays locked to the end of the unit, as with one number.
  Level TryPrimeAutoIncBlock(uint32_t count) { return primeAutoInc(false, count); }
  void CancelAutoInc();         // releases a reserved number that was not used
  long Records();               // -1 on error
  // The largest values of integer fields (dates, times, numbers) for each value of an integer field,
  // in one grouped read of the store: row(group, maxima) once per group value, in ascending order,
  // maxima in the order of `fields`.  Benign when every group was read; otherwise the file error
  // (reported).  Throws std::logic_error for a field the file does not declare as a single integer.
  using GroupMaxRow = std::function<void(int64_t group, const std::vector<int64_t>& maxima)>;
  Level GroupMaxima(std::string_view groupField, const std::vector<std::string>& fields, const GroupMaxRow& row);
  // Sums of fields over the rows of `key` whose first `leading` components equal the buffer's, in one
  // grouped read of the store: row(group, rows, sums) once per group, in no set order. `groups` names
  // the fields that split the rows (their values as text); a name ending in "<>0" splits a number
  // field into its zero rows ("0") and the others ("1"). `sums` names integer and decimal fields,
  // each summed as stored (a decimal in units of its last place: cents for two places). Benign when
  // every group was read; otherwise the file error (reported). Throws std::logic_error for a field
  // the file does not declare, an array, or a decimal too wide to sum.
  using GroupSumRow = std::function<void(const std::vector<std::string>& group, int64_t rows, const std::vector<int64_t>& sums)>;
  Level GroupSums(Key key, int leading, const std::vector<std::string>& groups, const std::vector<std::string>& sums,
                  const GroupSumRow& row);
  // The sums of the summary the store keeps of the file (keepSums): row(group, rows, sums) once per
  // group holding rows, in no set order, groups and sums as keepSums named them (the figures of
  // GroupSums over the whole file with those groups and sums), read from a handful of rows. Benign
  // when every group was read; otherwise the file error (reported). Throws std::logic_error when
  // no summary is kept of the file.
  Level KeptSums(const GroupSumRow& row);
  Level Reget(Position p);      // re-reads a row by its position
  Position position() const { return {buffer_.rowId()}; }

  // Keyed reading.  After Set, Next reads from the key's start and Previous from its end.
  Level Set(Key key);
  Level SetFrom(Key key);                      // from the buffer's key values (first at or after)
  Level SetRange(Key key, int leading);        // rows whose first `leading` components equal the buffer's
  Level SetFile();                             // stored order
  Level Next() { return read(false, true); }          // 33 at the end (quiet), other errors reported
  Level Previous() { return read(true, true); }
  Level TryNext() { return read(false, false); }
  Level TryPrevious() { return read(true, false); }

  const FileDef& def() const { return buffer_.def(); }
  const std::string& name() const { return buffer_.fileName(); }
  BufferBase& buffer() { return buffer_; }
  Database& database() const;
  int keyIndex(Key key) const;   // throws std::invalid_argument for an undeclared key

 protected:
  Table* table(bool report);
  Level fail(bool loud, const char* op);
  Level readOne(Table& t, Query* s, bool loud, const char* op);
  Level fetch(Key key, bool loud);
  bool lockRows();
  Level insert(bool loud);
  Level inserted(Table& t, int64_t id);
  Level update(bool loud);
  Level remove(bool loud);
  int writeRow(Table& t, Query& s, const char* doing);
  Level primeAutoInc(bool loud, uint32_t count = 1);
  bool writeRefused(bool loud, const char* op);
  BufferBase& buffer_;
  Database* database_;
  bool open_ = false;
  Level read(bool backwards, bool loud);
  Level startCursor(int key, int range, bool fromBuffer);
  int64_t reserved_ = 0;          // auto-number reserved by PrimeAutoInc, not yet inserted
  std::string reservedScope_;
  std::unique_ptr<Cursor> cursor_;
  Table* table_ = nullptr;
  Database* tableDb_ = nullptr;
  uint64_t tableGen_ = 0;
  friend class RelateBase;
  friend class View;
};

template <class R>
class Access : public AccessBase {
 public:
  explicit Access(Buffer<R>& buffer, Database* database = nullptr) : AccessBase(buffer, database) {}
  Buffer<R>& buf() { return static_cast<Buffer<R>&>(buffer()); }
};

// The relation manager of a file (Relate:APVendor): open/close with the related files, and deletes
// that follow the dictionary's relations (cascade, restrict, clear).
class RelateBase {
 public:
  explicit RelateBase(AccessBase& file);
  ~RelateBase();
  RelateBase(const RelateBase&) = delete;
  RelateBase& operator=(const RelateBase&) = delete;
  Level Open();                 // the file and every file related to it
  Level Close();
  Level Delete(bool loud = true);   // deletes the buffer's row and, per relation, its children
  // True when a record of a related child file points at the buffer's key values (whatever the
  // relation does on delete): a number whose children are still on file is not free.
  // The queries are prepared once per relation manager.
  bool HasChildren();
  AccessBase& file() { return file_; }

 private:
  struct ChildQueries;
  AccessBase& file_;
  int opened_ = 0;
  std::unique_ptr<ChildQueries> childQueries_;
};

template <class R>
class Relate : public RelateBase {
 public:
  explicit Relate(Access<R>& file) : RelateBase(file) {}
};

// ---- units of work ------------------------------------------------------------------------------

using FileList = std::initializer_list<std::reference_wrapper<AccessBase>>;

// A unit of work: the one owner of the writes it makes.  Made where the work begins, it either
// begins the database's transaction (it is then its owner) or, when a unit of work of its own caller
// already holds one, joins it (inside a savepoint of its own).  It keeps its writes only through
// Commit; every other way out, an early return or an exception included, takes back exactly its own
// writes:
//  - the owner's Commit commits (a transaction marked failed by a write rolls back and reports);
//    its Rollback or its end without Commit rolls the transaction back;
//  - a joined unit's Commit leaves its writes to its caller's transaction, which alone commits them;
//    its Rollback or its end without Commit takes back its own writes (back to its savepoint) and
//    leaves the caller's transaction as it was before it began, never committing or ending it.
// A unit joins only a transaction whose owner is in the same call chain (see CallChain); a write
// into a transaction that no live unit of the current chain holds is refused with error 90.
class Transaction {
 public:
  Transaction(int waitSeconds, FileList files, Durability durability = Durability::Normal);
  // On a database with no file named: the current database when d is null.
  explicit Transaction(Database* d, int waitSeconds, Durability durability = Durability::Normal);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Level begun() const { return begun_; }     // Benign when the unit began or joined a transaction
  bool ok() const { return begun_ == Level::Benign; }
  bool owner() const { return owner_; }      // began the transaction (false: joined the caller's)
  bool open() const { return frame_ != 0; }  // begun or joined, and not yet ended
  Level Commit();
  Level Rollback();

 private:
  void start(FileList files, int waitSeconds, Durability durability);
  Database* db_ = nullptr;
  Level begun_ = Level::Notify;
  uint64_t frame_ = 0;
  bool owner_ = false;
};

// One call chain: the window layer makes one for each event it handles (an event handled inside a
// dialog opened by another event is a chain of its own).  Work outside any event runs in chain 0.
class CallChain {
 public:
  CallChain();
  ~CallChain();
  CallChain(const CallChain&) = delete;
  CallChain& operator=(const CallChain&) = delete;

 private:
  uint64_t saved_;
};

// The barrier after a failed action: rolls back the transaction of `d` (the current database when
// null) when it is still open and held by no unit of an enclosing call chain, ending the units that
// held it.  True when a transaction was rolled back.
bool abandonWork(Database* d = nullptr);

// Before each insert, update and delete the store calls the probe, when one is set, with the file's
// name and the operation ("Insert", "Update", "Delete"): a probe answering false has the write refused
// (error 90, as a failing disk would), a probe that throws has the exception leave the write.  The
// failure tests set one; returns the previous probe.
using WriteProbe = std::function<bool(const std::string& file, const char* op)>;
WriteProbe setWriteProbe(WriteProbe probe);

}  // namespace db
