// Internal to twk_db: the record store's tables, statements and cursors over a storage engine
// (engine.h).  Nothing outside src/runtime/db includes this header but the store's own tests (and the
// upgrade test of the user file, to give its table an earlier layout).
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/engine.h"
#include "db/file.h"

namespace db {

void setDriverError(int code, std::string_view file, int engineCode, std::string_view engineText);
void reportError(const char* operation);

using QueryPtr = std::unique_ptr<Query>;

// The fields of a grouped read or a kept summary (GroupSums, keepSums): a group is a field's name,
// or "Name<>0" for whether the number field is other than zero; a sum a number field. One field, not
// an array, of a kind that can be so used; a declaration's mistake throws std::logic_error.
struct GroupField {
  const FieldDef* field;
  bool nonZero;
};
GroupField groupField(const FileDef& def, const std::string& group);
const FieldDef& summedField(const FileDef& def, std::string_view name);

// The reading order of a cursor query: which rows relative to an anchor record.
enum class From : uint8_t { Start, AtKey, After, AtOrAfter };

// One term of a reading order, for positionLevel: `expr` compared with parameter ?param.
struct OrderComp {
  std::string expr;
  bool desc;
  int param;
};
// The rows after (strict) or at-or-after a position in the order of comps, as comps.size() disjoint
// runs, each of which an index on the terms seeks directly: run `level` holds the rows equal to the
// position in comps[0..level) and past it in comps[level] (at or past it, for the last term of a
// reading that is not strict). In the reading order the deepest run comes first, then the runs
// down to level 0. A single condition on the whole row value would seek on its first term only, so
// a page after many rows sharing that value would walk through all of them again.
std::string positionLevel(const std::vector<OrderComp>& comps, bool strict, std::size_t level);

class Table {
 public:
  Table(Database::Impl& db, const FileDef& def);
  // Makes the table and its indexes when missing; checks the columns of an existing one.
  int open();

  const FileDef& def() const { return def_; }
  const std::string& name() const { return def_.table; }
  Engine& engine() const;

  // Columns: twk_id, twk_rev, then the fields' columns in declaration order, then the folded keys of
  // the text components of case-blind keys (written by the store, never read back).
  // bindRecord binds the fields and the folded keys from firstParam on; returns the next parameter.
  int bindRecord(Query& s, int firstParam, const void* rec) const;
  // Binds only the key columns of the record, each at the parameter bindRecord gives it.
  void bindKeyColumns(Query& s, int firstParam, const void* rec);
  // Reads the fields; the name of the first field whose stored value does not fit (left zero), or "".
  std::string readRecord(Query& s, int firstCol, void* rec) const;
  // twk_id, twk_rev and the fields from firstCol; a damaged value sets error 90 naming the record and
  // the field and returns it (the rest of the record is read).
  int readRow(Query& s, int firstCol, void* rec, int64_t& id, int64_t& rev) const;
  int writeColumns() const { return columns_ ? columns_ - 2 + foldCount() : int(storedNames().size()) - 2; }
  // The folded column of a text field in a case-blind key ("" when it has none), or an expression
  // folding any text column the same way.
  std::string foldColumn(int field, int element, const std::string& qualifier = {}) const;
  std::string foldExpr(int field, int element, const std::string& qualifier = {}) const;
  // Binds the values of the key's first `parts` components as ?1..?parts.
  void bindKey(Query& s, int key, int parts, const void* rec) const;

  // lock: inside a transaction the row read is locked until the transaction ends (on a server; the
  // SQLite transaction holds the whole file), so a read, change and save in it never meets 89.
  Query* fetchStmt(int key, bool lock = false);
  Query* insertStmt();   // RETURNING twk_id on the server (SQLite: the connection's last row id)
  // The insert of a row whose identity the store gives (?n+1 after the record's parameters), a
  // duplicate key the engine's error: the insert sent ahead.
  Query* insertWithIdStmt();
  // The record named for a message by its first unique key: " (DetailID 17)"; "" when it has none.
  std::string recordText(const void* rec) const;
  // The update of every column, or (keys false) of the columns no key reads: a row whose key
  // values stay as stored is rewritten without touching its indexes.
  Query* updateStmt(bool keys = true);
  // One row (twk_id ?n+1, twk_rev ?n+2) answering 1 when the record bound by bindKeyColumns holds the
  // stored values in every key column (SQLite only: its parameters need no declared types). Null
  // when the file has no keys.
  Query* keysSameStmt();
  Query* deleteStmt();
  Query* countStmt();
  Query* regetStmt(bool lock = false);
  // The highest value of the auto-numbered key's last component among the rows sharing its other
  // components (?1.. their values), for auto-numbering.
  Query* autoMaxStmt();
  // key -1 = stored order; `range` leading components fixed; backwards reverses the key's order;
  // `level` the run of positionLevel (0 .. positionLevels()-1; read from the last down to 0).
  // Parameters: ?1..?n the key's values, ?(n+1) the row id, ?(n+2) the row limit.
  Query* cursorStmt(int key, int range, bool backwards, From from, int level);
  int positionLevels(int key, int range, From from) const;
  // The index of a key. A key that allows duplicates ends its index with the row id where the
  // engine's indexes do not hold it already, so that a read positioned after a row of many sharing
  // the key's values seeks straight to it.
  std::string indexName(int key) const;
  bool withRowId(int key) const;
  std::string keyCondition(int key, int range, bool backwards, From from, int level,
                           const std::string& qualifier = {}) const;
  std::string orderBy(int key, bool backwards, const std::string& qualifier = {}) const;
  std::string optionalCondition(int key, const std::string& qualifier = {}) const;
  std::string columnList(const std::string& qualifier = {}) const;
  // A page of some fields of the rows of a key range, in the key's order: twk_id, then the fields'
  // columns.  The first page binds ?1..?range (the range's values) and ?(range+1) (the row limit);
  // a later one binds ?1..?n (the key's values of the row before it), ?(n+1) that row's identity and
  // ?(n+2) the row limit.
  std::string scanSql(int key, int range, const std::vector<int>& fields, bool after) const;
  // The statement of scanSql, prepared once per table and kept between reads (a narrow read
  // repeated for every invoice of a report then parses no statement): taken out while a read uses
  // it (a read inside that read prepares its own) and given back, reset, when it ends.
  QueryPtr takeScan(int key, int range, const std::vector<int>& fields, bool after);
  void giveScan(int key, int range, const std::vector<int>& fields, bool after, QueryPtr q);
  // Reads the fields' columns from firstCol on; the name of the first whose stored value does not
  // fit (left zero), or "".
  std::string readFields(Query& s, int firstCol, const std::vector<int>& fields, void* rec) const;
  std::string keyColumn(int key, int part, const std::string& qualifier = {}) const;
  int columnCount() const { return columns_; }
  // ",col,col" of the columns the store makes from the fields: the folded key columns and the
  // search text ("" when none)
  std::string foldColumnList() const;
  int foldCount() const { return int(folds_.size()) + int(searched()); }
  bool searched() const { return bool(def_.searchText); }   // the file keeps a search text
  static constexpr const char* kSearchColumn = "twk_search";
  // The condition (on the table's rows named by `qualifier`) that the search text holds the text of
  // parameter ?param.
  std::string searchCondition(const std::string& qualifier, int param) const;

  uint64_t writes = 0;   // bumped by every write through the store (cursors re-read after one)

  // The summary the store keeps of the file (keepSums, kept_sums.cpp): keepsSums() when one is kept
  // of it; keptSums() when it is in place and right (else the file is summed row by row).
  // openKeptSums finds it in place or (a login that makes tables) makes it and fills it from the
  // rows; remade: the table was made afresh, its summary with it.
  bool keepsSums() const;
  bool keptSums() const { return kept_; }
  int openKeptSums(bool remade);

  // Integer values of numeric fields (auto-numbering, clearing relation links).
  static int64_t getInt(const FieldDef& f, int element, const void* rec);
  static void setInt(const FieldDef& f, int element, void* rec, int64_t v);
  static int64_t maxInt(const FieldDef& f);   // the largest value the numeric field holds
  static void bindField(Query& s, int param, const FieldDef& f, int element, const void* rec);
  static void bindFieldFolded(Query& s, int param, const FieldDef& f, int element, const void* rec, bool fold);
  static std::string quote(std::string_view name);
  static std::string blankLiteral(const FieldDef& f);
  static std::string fieldText(const FieldDef& f, int element, const void* rec);   // for auto-number scopes
  static std::string column(const FieldDef& f, int element);                       // quoted column name

 private:
  Query* prepare(QueryPtr& slot, const std::string& sql);
  // Tells a server's statement of one row's write how to write many at once (Query::gather):
  // `written` per column of bindRecord's (false: bound, not written).
  void gatherRows(Query& s, RowsWrite::Kind kind, const std::vector<bool>& written) const;
  std::string createSql(const std::string& table) const;
  std::string indexSql(int key) const;   // CREATE [UNIQUE] INDEX IF NOT EXISTS of the key
  std::vector<std::string> columnNames() const;
  std::vector<std::string> storedNames() const;   // columnNames() and the folded key columns
  bool neverReusesIds() const;
  int migrate(const std::vector<std::string>& existing);
  int fillSearchText();   // every row's search text made afresh
  bool earlierLayout(const std::vector<std::string>& existing) const;
  int openLocked();
  static std::string foldName(const FieldDef& f, int element);
  struct FoldCol {
    int field, element;
  };
  std::vector<FoldCol> folds_;
  Database::Impl& db_;
  const FileDef& def_;
  int columns_ = 0;
  bool kept_ = false;
  std::vector<QueryPtr> fetch_;
  QueryPtr insert_, insertWithId_, update_, updateNoKeys_, keysSame_, delete_, count_, reget_, regetLocked_, autoMax_;
  std::vector<bool> keyColumns() const;   // per write column: read by some key
  std::vector<bool> keyed_;               // keyColumns(), once
  std::map<uint32_t, QueryPtr> cursors_;
  std::map<std::vector<int>, QueryPtr> scans_;   // scanStmt's: key, range, after, then the fields
};

struct Database::Impl {
  std::unique_ptr<Engine> engine;
  sqlite3* h = nullptr;        // the SQLite engine's handle (for the store's tests), else null
  std::string path;
  int busyMs = 2000;
  std::map<std::string, std::unique_ptr<Table>, std::less<>> tables;
  bool txOpen = false;
  bool txFailed = false;
  int txFailCode = 0;
  std::vector<Table*> openedInTx;   // tables made inside the open transaction
  void remakeTablesOfRolledBack();
  QueryPtr autoGet, autoPut, autoLock;
  uint64_t generation = nextGeneration();   // renewed when tables are dropped or the database closes
  static uint64_t nextGeneration();

  dev_t fileDev = 0;                        // the identity of the file opened at path
  ino_t fileIno = 0;

  // The record buffers written in the open transaction, with the row and change counter each held
  // before its first write: a rollback puts them back.
  struct Undo {
    BufferBase* buffer;
    int64_t rowId, rev;
  };
  std::vector<Undo> undo;   // entries of buffers gone meanwhile are left with a null buffer
  void journal(BufferBase& b, int64_t rowId, int64_t rev);
  // A joined unit that commits hands its entries (from `childMark` on) to the unit around it, which
  // keeps only the first entry of each buffer: a long run of joined units (one per invoice of a
  // Select All) leaves a journal as long as the buffers it names, not as long as its writes.
  void mergeJournal(std::size_t childMark);

  // The units of work holding the open transaction: the first is its owner, each later one a unit
  // joined inside a savepoint (named by its place: twk_u1, twk_u2, ...).  A frame remembers what a
  // rollback to its savepoint puts back: the journal, the tables made and the failed mark.
  struct Frame {
    uint64_t id;
    uint64_t chain;
    std::size_t undoMark, openedMark;
    bool failed;
    int failCode;
  };
  std::vector<Frame> frames;
  int frameAt(uint64_t id) const;     // -1 when the frame has ended
  void rollbackTo(int at);            // ends the joined frame `at` (and any above it), taking its writes back
  bool ownedHere() const;             // the open transaction is held by a unit of the current call chain
  void undoBuffers();     // after a rollback
  void endJournal();      // after a commit
  static void bufferGone(BufferBase* b);

  // True (with error 90 set) when the file at path is no longer the one opened: deleted or replaced.
  bool fileReplaced();

  Impl();
  ~Impl();
  void close();
  int exec(const std::string& sql, std::string_view file = {});
  // Called after every failed write: inside a transaction it marks the transaction failed.
  void writeFailed(int code);
};

// Batched keyed reading for one file manager.
class Cursor {
 public:
  Cursor(Table& t, const RecordOps& ops, int key, int range, const void* rangeRec, const void* fromRec);
  ~Cursor();
  // Reads the next row in the given direction into rec; returns a file error number (0 = read).
  int read(bool backwards, void* rec, int64_t& rowId, int64_t& rev);

 private:
  int fill(bool backwards, From from);
  Table& t_;
  const RecordOps& ops_;
  int key_, range_;
  void* anchor_;           // the range / start values, then the last row read
  bool anchorIsRow_ = false;
  bool fromKey_ = false;   // SetFrom: the first query starts at the anchor's key values
  int64_t anchorRow_ = 0;
  std::vector<void*> rows_;
  std::vector<int64_t> ids_, revs_;
  std::size_t count_ = 0, next_ = 0, limit_ = 16;
  bool backwards_ = false, exhausted_ = false, filled_ = false, atEnd_ = false;
  uint64_t stamp_ = 0;
};

// The write probe of the failure tests set on this thread (setWriteProbe); empty when none.
const WriteProbe& currentWriteProbe();

}  // namespace db
