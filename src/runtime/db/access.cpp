// File managers, batched keyed reading and auto-numbering over files (relation managers:
// relate.cpp; transactions: transaction.cpp).
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

#include "db/scan.h"
#include "db/server_company.h"
#include "db/store.h"
#include "db/merge.h"

namespace db {

// ---- buffers ------------------------------------------------------------------------------------

BufferBase::~BufferBase() {
  // The write methods hand the buffer itself to the database's journal, so a journalled buffer has
  // to report its end there.
  if (journaled_) Database::Impl::bufferGone(this);
}

const FileDef& BufferBase::def() const {
  // Looked up on first use and kept as a pointer, so the dictionary's entry has to outlive the
  // buffer.
  if (!def_) def_ = &dictionary().get(fileName_);
  return *def_;
}

// Compares field by field, so that padding between the fields plays no part. Array elements are
// found by stride: with offset 8 and stride 4, element 2 lies at byte 16. Reals are compared with
// ==, so a NaN differs even from itself.
bool sameRecord(const FileDef& def, const void* a, const void* b) {
  for (const FieldDef& f : def.fields) {
    for (uint32_t e = 0; e < f.count; ++e) {
      const char* pa = static_cast<const char*>(a) + f.offset + e * f.stride;
      const char* pb = static_cast<const char*>(b) + f.offset + e * f.stride;
      switch (f.kind) {
        case Kind::Real:
          if (*reinterpret_cast<const double*>(pa) != *reinterpret_cast<const double*>(pb)) return false;
          break;
        case Kind::Decimal:
          if (f.getDec(pa) != f.getDec(pb)) return false;
          break;
        case Kind::String:
          if (f.getText(pa) != f.getText(pb)) return false;
          break;
        case Kind::Opaque:
          if (std::memcmp(pa, pb, f.size) != 0) return false;
          break;
        default:
          if (Table::getInt(f, int(e), a) != Table::getInt(f, int(e), b)) return false;
      }
    }
  }
  return true;
}

namespace {

// The rules of sameRecord for a single array element; the two have to agree on when values are
// equal.
bool sameElement(const FieldDef& f, uint32_t e, const void* a, const void* b) {
  const char* pa = static_cast<const char*>(a) + f.offset + e * f.stride;
  const char* pb = static_cast<const char*>(b) + f.offset + e * f.stride;
  switch (f.kind) {
    case Kind::Real: return *reinterpret_cast<const double*>(pa) == *reinterpret_cast<const double*>(pb);
    case Kind::Decimal: return f.getDec(pa) == f.getDec(pb);
    case Kind::String: return f.getText(pa) == f.getText(pb);
    case Kind::Opaque: return std::memcmp(pa, pb, f.size) == 0;
    default: return Table::getInt(f, int(e), a) == Table::getInt(f, int(e), b);
  }
}

void copyElement(const FieldDef& f, uint32_t e, void* to, const void* from) {
  char* pt = static_cast<char*>(to) + f.offset + e * f.stride;
  const char* pf = static_cast<const char*>(from) + f.offset + e * f.stride;
  switch (f.kind) {
    case Kind::Real: *reinterpret_cast<double*>(pt) = *reinterpret_cast<const double*>(pf); break;
    case Kind::Decimal: f.setDec(pt, f.getDec(pf)); break;
    case Kind::String: f.setText(pt, std::string(f.getText(pf))); break;
    case Kind::Opaque: std::memcpy(pt, pf, f.size); break;
    default: Table::setInt(f, int(e), to, Table::getInt(f, int(e), from));
  }
}

}  // namespace

// A three-way merge of one record. An element fails it when the user and someone else both changed
// it to different values: opened 5, stored 7, edited 9 returns false. Opened 5, stored 7, edited 5
// keeps the 7, and the same new value on both sides is no conflict. The first pass only compares,
// so on false `stored` is untouched.
bool mergeRecord(const FileDef& def, void* stored, const void* opened, const void* edited) {
  for (const FieldDef& f : def.fields)
    for (uint32_t e = 0; e < f.count; ++e)
      if (!sameElement(f, e, edited, opened) && !sameElement(f, e, stored, opened) && !sameElement(f, e, stored, edited))
        return false;
  // Elements the user left alone are skipped, which keeps what others stored in them meanwhile.
  for (const FieldDef& f : def.fields)
    for (uint32_t e = 0; e < f.count; ++e)
      if (!sameElement(f, e, edited, opened)) copyElement(f, e, stored, edited);
  return true;
}

// ---- cursor -------------------------------------------------------------------------------------

Cursor::Cursor(Table& t, const RecordOps& ops, int key, int range, const void* rangeRec, const void* fromRec)
    : t_(t), ops_(ops), key_(key), range_(range), anchor_(ops.create()) {
  // The anchor is the cursor's own copy, so the caller may change its record afterwards without
  // moving the position or the range. It holds the range's leading key values as well as the place
  // to start from.
  if (rangeRec) ops_.copy(anchor_, rangeRec);
  if (fromRec) {
    ops_.copy(anchor_, fromRec);
    fromKey_ = true;
  }
}

// The anchor and the row slots were made by ops_.create() and have to go back through the same
// operations.
Cursor::~Cursor() {
  ops_.destroy(anchor_);
  for (void* r : rows_) ops_.destroy(r);
}

// Reads the next batch of rows from the anchor into rows_ and returns 0 or an error number. The
// position flags are changed only when the batch succeeds, but a batch of nothing but damaged rows
// moves the anchor too.
int Cursor::fill(bool back, From from) {
  // In file order (key -1) n is 0, so the row id and the limit become parameters 1 and 2; with a
  // key of three parts they are 4 and 5.
  int n = key_ >= 0 ? int(t_.def().keys[key_].parts.size()) : 0;
  count_ = next_ = 0;
  int rc = kDone;
  std::size_t stepped = 0;
  int64_t damagedId = 0;   // the last damaged row (the anchor's values stay bound while stepping)
  // The runs past the anchor, deepest first, until the batch is full.
  for (int level = t_.positionLevels(key_, range_, from) - 1; level >= 0 && stepped < limit_; --level) {
    Query* s = t_.cursorStmt(key_, range_, back, from, level);
    if (!s) return errorCode();
    if (key_ >= 0) t_.bindKey(*s, key_, n, anchor_);
    s->bindInt(n + 1, anchorRow_);
    // Each run is asked for what the batch still lacks: with a limit of 16 and 5 rows from the
    // deepest run, the next is asked for 11.
    s->bindInt(n + 2, int64_t(limit_ - stepped));
    while ((rc = s->step()) == kRow) {
      // Damaged rows are counted here too, since the end of the file is judged by how many rows
      // the engine gave, not by how many could be used.
      ++stepped;
      // Row slots are kept from batch to batch and added only when a batch needs more than before.
      if (rows_.size() <= count_) {
        rows_.push_back(ops_.create());
        ids_.push_back(0);
        revs_.push_back(0);
      }
      if (t_.readRow(*s, 0, rows_[count_], ids_[count_], revs_[count_])) {
        // A damaged row is reported and passed over; the rows after it are still read.
        reportError("Next");
        clearError();
        damagedId = ids_[count_];
        continue;
      }
      ++count_;
    }
    s->reset();
    if (rc != kDone) break;
  }
  // count_ stayed at 0, so each damaged row was read into slot 0 and the last one is still there.
  if (damagedId && count_ == 0 && rc == kDone) {
    // A batch of nothing but damaged rows: the next one starts after the last of them.
    ops_.copy(anchor_, rows_[0]);
    anchorIsRow_ = true;
    anchorRow_ = damagedId;
  }
  // After an engine error the rows already read are dropped, so a partial batch is not handed out
  // as if it were whole.
  if (rc != kDone) {
    count_ = 0;
    return rc;
  }
  // Fewer rows than asked for means there are no more. A batch that comes out exactly full leaves
  // this false, and the next fill finds the end.
  exhausted_ = stepped < limit_;
  filled_ = true;
  backwards_ = back;
  // Remembers the table's write count; a later insert, update or delete through this table makes
  // the batch stale.
  stamp_ = t_.writes;
  // Batches grow fourfold: from 16 to 64, 256 and 1024, where they stay.
  if (limit_ < 1024) limit_ *= 4;
  return 0;
}

// Gives the next record in the wanted direction, out of the batch while that is fresh and
// otherwise from a new one read from the anchor, the last row given out. At the end it returns
// RecordNotAvailable and leaves `rec` alone.
int Cursor::read(bool back, void* rec, int64_t& id, int64_t& rv) {
  bool fresh = filled_ && back == backwards_ && t_.writes == stamp_;
  if (!fresh || next_ >= count_) {
    if (fresh && exhausted_) {
      atEnd_ = true;
      return RecordNotAvailable;
    }
    // Before a first row, reading starts at the key or at the start. Turning round after running
    // off the end includes the anchor: rows 1, 2, 3 read to the end and then backwards give 3.
    // Turning round while still on row 3 gives 2.
    From from;
    if (!anchorIsRow_) from = fromKey_ ? From::AtKey : From::Start;
    else if (filled_ && back != backwards_ && atEnd_) from = From::AtOrAfter;
    else from = From::After;
    // A change of direction starts with a small batch again.
    if (filled_ && back != backwards_) limit_ = 16;
    if (int e = fill(back, from)) return e;
    // Without this loop a batch of damaged rows would look like the end of the file.
    while (count_ == 0 && !exhausted_)   // a whole batch of damaged rows: go on after them
      if (int e = fill(back, From::After)) return e;
    if (count_ == 0) {
      atEnd_ = true;
      return RecordNotAvailable;
    }
  }
  // The row becomes the anchor by a swap, and the old anchor's storage becomes a free slot. The
  // caller gets a copy, so its edits do not move the position.
  std::swap(rows_[next_], anchor_);
  anchorIsRow_ = true;
  anchorRow_ = id = ids_[next_];
  rv = revs_[next_];
  ops_.copy(rec, anchor_);
  ++next_;
  atEnd_ = false;
  return 0;
}

// ---- file managers ------------------------------------------------------------------------------

AccessBase::AccessBase(BufferBase& buffer, Database* database) : buffer_(buffer), database_(database) {}
AccessBase::~AccessBase() = default;

// The database given at construction goes before the current one. Having neither is an exception
// here, while table() turns it into an error number.
Database& AccessBase::database() const {
  Database* d = database_ ? database_ : Database::current();
  if (!d) throw std::logic_error("no company database is open for " + buffer_.fileName());
  return *d;
}

int AccessBase::keyIndex(Key key) const {
  int k = def().keyIndex(key.name);
  if (k < 0) throw std::invalid_argument(name() + ": no key " + std::string(key.name));
  return k;
}

// Sets no error of its own: the caller has set it already, and `loud` decides only whether it is
// reported.
Level AccessBase::fail(bool loud, const char* op) {
  if (loud) reportError(op);
  return Level::Notify;
}

// Finds the buffer's table in the database in use now. The cached pointer holds only for the same
// database and the same generation of it; otherwise the table is looked up again and the cursor,
// which works on the old one, is dropped.
Table* AccessBase::table(bool loud) {
  Database* d = database_ ? database_ : Database::current();
  if (!d) {
    setError(FileNotOpen, buffer_.fileName());
    if (loud) reportError("Open");
    return nullptr;
  }
  if (table_ && tableDb_ == d && tableGen_ == d->impl().generation) return table_;
  // Fields are reached by their declared offsets, so a buffer of another record type would be read
  // and written at the wrong places.
  if (buffer_.recordType() != def().ops.type)
    throw std::logic_error(buffer_.fileName() + ": the buffer's record type is not the declared one");
  cursor_.reset();
  table_ = d->table(def());
  tableDb_ = d;
  tableGen_ = d->impl().generation;
  if (!table_ && loud) reportError("Open");
  return table_;
}

Level AccessBase::Open() {
  clearError();
  if (open_) {
    setError(FileAlreadyOpen, name());
    // Opening twice counts as success, but the error FileAlreadyOpen stays set for a caller that
    // looks at it.
    return Level::Benign;
  }
  if (!table(true)) return Level::Notify;
  open_ = true;
  return Level::Benign;
}

Level AccessBase::Close() {
  clearError();
  open_ = false;
  cursor_.reset();
  return Level::Benign;
}

// The gate before each insert, update, delete and numbering; true means refused, with the error
// set. The order matters: who owns the open transaction is asked first, then whether it has failed
// already, and only then whether this write may go ahead.
bool AccessBase::writeRefused(bool loud, const char* op) {
  auto& im = database().impl();
  if (im.txOpen && !im.ownedHere()) {
    // Work left open by an earlier failure, or a window's unfinished work while a dialog of it is
    // open: no unit of this action owns it, so nothing written into it could be kept safely.
    setDriverError(DriverError, name(), 0,
                   "The write to " + name() + " was refused: the company's data is held by unfinished work "
                   "that no part of this action began; nothing was saved. Close the window and try again.");
    if (loud) reportError(op);
    return true;
  }
  // After a failed write the rest of the transaction is refused with the first failure's code, so
  // a unit cannot be kept in part.
  if (im.txOpen && im.txFailed) {
    setError(im.txFailCode, name());
    if (loud) reportError(op);
    return true;
  }
  if (im.txOpen && im.engine->aheadFailure()) {   // a write sent ahead failed: the unit keeps nothing
    im.txFailed = true;
    im.txFailCode = im.engine->settle();
    if (loud) reportError(op);
    return true;
  }
  // Inside a transaction the file was checked at Begin and is checked again at Commit.
  if (!im.txOpen && im.fileReplaced()) {
    if (loud) reportError(op);
    return true;
  }
  // The probe can refuse a write by file and operation, and its refusal goes through writeFailed
  // as an engine's failure does. Numbering ("Prime") is not put to it.
  if (const WriteProbe& probe = currentWriteProbe(); probe && std::string_view(op) != "Prime" && !probe(name(), op)) {
    setDriverError(DriverError, name(), 0, "The disk refused the write to " + name() + ".");
    im.writeFailed(DriverError);
    if (loud) reportError(op);
    return true;
  }
  return false;
}

// Rows are locked only inside a transaction on a server. A login whose engine may make tables
// locks in any file; another one needs read-write or change-only rights to the file.
bool AccessBase::lockRows() {
  // A row lock needs the right to write the row: a clerk's login reads the files it may only read
  // (the users and their rights, the settings) as they stand, without one.
  Database::Impl& im = database().impl();
  return im.txOpen && database().isServer() &&
         (im.engine->makesTables() || clerkRights(def().name) == ClerkRights::ReadWrite ||
          clerkRights(def().name) == ClerkRights::ChangeOnly);
}

// Finds a record by the full key: the key's values are taken from the buffer, and the row found is
// then read over that same buffer.
Level AccessBase::fetch(Key key, bool loud) {
  clearError();
  Table* t = table(loud);
  if (!t) return Level::Notify;
  int k = keyIndex(key);
  Query* s = t->fetchStmt(k, lockRows());
  if (!s) return fail(loud, "Fetch");
  t->bindKey(*s, k, int(def().keys[k].parts.size()), buffer_.record());
  return readOne(*t, s, loud, "Fetch");
}

// Adds the buffer's record as a new row in one of two ways. Where writes are sent ahead, success
// means only that the insert is on its way; otherwise the engine's answer is awaited and the new
// row's id taken from it.
Level AccessBase::insert(bool loud) {
  clearError();
  Table* t = table(loud);
  if (!t || writeRefused(loud, "Insert")) return Level::Notify;
  if (t->engine().sendsAhead()) {
    // Sent ahead: the row's identity is given here, the server's answer comes later (a duplicate key
    // then fails the unit).
    const int64_t id = t->engine().reserveRowId(t->name(), name());
    Query* s = id ? t->insertWithIdStmt() : nullptr;
    if (!s) {
      database().impl().writeFailed(errorCode() ? errorCode() : DriverError);
      return fail(loud, "Insert");
    }
    // bindRecord returns the number of the next free parameter, which is where the row's id
    // belongs.
    s->bindInt(t->bindRecord(*s, 1, buffer_.record()), id);
    if (int rc = s->writeOne(DuplicateKey, name(), "Inserting " + name() + t->recordText(buffer_.record()))) {
      database().impl().writeFailed(rc);
      return fail(loud, "Insert");
    }
    return inserted(*t, id);
  }
  Query* s = t->insertStmt();
  if (!s) return fail(loud, "Insert");
  t->bindRecord(*s, 1, buffer_.record());
  int rc = s->step();
  int64_t id = 0;
  if (sqlite3* h = t->engine().sqliteHandle()) {
    // SQLite reports the new row without a RETURNING clause (which would gather its rows first)
    if (rc == kDone && s->changes() == 1) {
      // Asked only when a row was really added: after an insert that added nothing, SQLite would
      // still give the id of an earlier one.
      id = sqlite3_last_insert_rowid(h);
      rc = kRow;
    }
  } else if (rc == kRow) {
    id = s->getInt(0);
  }
  s->reset();
  if (rc == kDone) {   // nothing inserted: the key exists
    setError(DuplicateKey, name());
    rc = DuplicateKey;
  }
  if (rc != kRow) {
    database().impl().writeFailed(rc);
    return fail(loud, "Insert");
  }
  return inserted(*t, id);
}

// The row `id` is the buffer's record now: journalled, counted, its reserved key given up.
Level AccessBase::inserted(Table& t, int64_t id) {
  // The journal is given the row's id and revision from before the write: 0 and 0 for a new row,
  // the old pair for an update or delete. It is called before the buffer's identity changes.
  database().impl().journal(buffer_, 0, 0);
  buffer_.setRow(id, 0);
  ++t.writes;
  // The number is in use now, so a later CancelAutoInc must not give it back.
  reserved_ = 0;
  return Level::Benign;
}

// Saves the buffer over its row, provided the row still has the revision the buffer was read at.
// Read at revision 4, it is stored when the row is still at 4 and the buffer goes on to 5; if
// another station has saved in between, the result is RecordChanged.
Level AccessBase::update(bool loud) {
  clearError();
  Table* t = table(loud);
  if (!t || writeRefused(loud, "Update")) return Level::Notify;
  // A buffer that holds no row is refused here without writeFailed, as nothing was sent to the
  // engine.
  if (!buffer_.rowId()) {
    setError(RecordNotAvailable, name());
    return fail(loud, "Update");
  }
  int n = t->writeColumns();
  // A row whose key values stay as stored is written without its index entries.
  bool keys = true;
  // `keys` turns false only when the row is found at this id and revision and its keys compare
  // equal. A missing row, an error or a server leaves it true, and the full update is used.
  if (!t->engine().isServer()) {
    if (Query* same = t->keysSameStmt()) {
      t->bindKeyColumns(*same, 1, buffer_.record());
      same->bindInt(n + 1, buffer_.rowId());
      same->bindInt(n + 2, buffer_.revision());
      keys = !(same->step() == kRow && same->getInt(0) == 1);
      same->reset();
    }
  }
  Query* s = t->updateStmt(keys);
  if (!s) return fail(loud, "Update");
  t->bindRecord(*s, 1, buffer_.record());
  s->bindInt(n + 1, buffer_.rowId());
  s->bindInt(n + 2, buffer_.revision());
  if (int rc = writeRow(*t, *s, "Saving ")) {
    database().impl().writeFailed(rc);
    return fail(loud, "Update");
  }
  database().impl().journal(buffer_, buffer_.rowId(), buffer_.revision());
  // The buffer follows the stored revision, so it can be saved again without being read again.
  buffer_.setRow(buffer_.rowId(), buffer_.revision() + 1);
  ++t->writes;
  return Level::Benign;
}

// The update or delete `s` of the buffer's row, bound to its identity and revision: sent ahead where
// the unit's writes are (a row changed meanwhile, 89, or a duplicate key fails the unit when it is
// answered), else done here. 0, or the error number (RecordChanged when no row had that revision).
int AccessBase::writeRow(Table& t, Query& s, const char* doing) {
  if (t.engine().sendsAhead()) return s.writeOne(RecordChanged, name(), doing + name() + t.recordText(buffer_.record()));
  const int rc = s.step();
  // The count of changed rows is taken before the reset, and only from a statement that ended
  // well.
  const int64_t changed = rc == kDone ? s.changes() : 0;
  s.reset();
  if (rc != kDone) return rc;
  if (changed == 0) {
    setError(RecordChanged, name());
    return RecordChanged;
  }
  return 0;
}

Level AccessBase::remove(bool loud) {
  clearError();
  Table* t = table(loud);
  if (!t || writeRefused(loud, "Delete")) return Level::Notify;
  if (!buffer_.rowId()) {
    setError(RecordNotAvailable, name());
    return fail(loud, "Delete");
  }
  Query* s = t->deleteStmt();
  if (!s) return fail(loud, "Delete");
  s->bindInt(1, buffer_.rowId());
  s->bindInt(2, buffer_.revision());
  if (int rc = writeRow(*t, *s, "Deleting ")) {
    database().impl().writeFailed(rc);
    return fail(loud, "Delete");
  }
  database().impl().journal(buffer_, buffer_.rowId(), buffer_.revision());
  // The buffer no longer stands for a row, so an update or a second delete from it is refused with
  // RecordNotAvailable.
  buffer_.forgetRow();
  ++t->writes;
  return Level::Benign;
}

// Returns -1 when the count cannot be had, which keeps a failure apart from an empty file's 0.
// Nothing is reported.
long AccessBase::Records() {
  clearError();
  Table* t = table(false);
  if (!t) return -1;
  Query* s = t->countStmt();
  if (!s) return -1;
  int rc = s->step();
  long n = rc == kRow ? long(s->getInt(0)) : -1;
  s->reset();
  return n;
}

namespace {
// Finds a field for GroupMaxima by name and throws for an unknown name, an array or a kind that is
// no integer. The SQL is then built from the declared field, not from the caller's text.
const FieldDef& integerField(const FileDef& def, std::string_view name) {
  const int f = def.fieldIndex(name);
  if (f < 0) throw std::logic_error(def.name + ": no field " + std::string(name));
  const FieldDef& d = def.fields[std::size_t(f)];
  switch (d.kind) {
    case Kind::Real: case Kind::Decimal: case Kind::String: case Kind::Opaque:
      throw std::logic_error(def.name + ": " + d.name + " is not an integer field");
    default: break;
  }
  if (d.count != 1) throw std::logic_error(def.name + ": " + d.name + " is an array");
  return d;
}
}  // namespace

// Calls `row` once for each value of the group field, in ascending order, with the highest value
// of each named field in that group. An empty file gives no calls. When an error comes midway,
// groups already handed over are not taken back.
Level AccessBase::GroupMaxima(std::string_view groupField, const std::vector<std::string>& fields,
                              const GroupMaxRow& row) {
  clearError();
  const FileDef& d = def();
  const std::string group = Table::column(integerField(d, groupField), 0);
  std::string sql = "SELECT " + group;
  for (const std::string& f : fields) sql += ", MAX(" + Table::column(integerField(d, f), 0) + ")";
  Table* t = table(true);
  if (!t) return Level::Notify;
  sql += " FROM " + Table::quote(t->name()) + " GROUP BY " + group + " ORDER BY " + group;
  QueryPtr s = t->engine().prepare(sql, buffer_.fileName());
  if (!s) return fail(true, "GroupMaxima");
  // One vector serves all the groups; a callback that keeps the values has to copy them.
  std::vector<int64_t> maxima(fields.size());
  int rc;
  while ((rc = s->step()) == kRow) {
    for (std::size_t i = 0; i < fields.size(); ++i) maxima[i] = s->getInt(int(i) + 1);
    row(s->getInt(0), maxima);
  }
  return rc == kDone ? Level::Benign : fail(true, "GroupMaxima");
}

namespace {
const FieldDef& singleField(const FileDef& def, std::string_view name) {
  const int f = def.fieldIndex(name);
  if (f < 0) throw std::logic_error(def.name + ": no field " + std::string(name));
  const FieldDef& d = def.fields[std::size_t(f)];
  if (d.count != 1) throw std::logic_error(def.name + ": " + d.name + " is an array");
  return d;
}
// Fields that cannot be handled as plain numbers here: text, opaque bytes and decimals of a size
// over 18 (18 itself passes).
bool wideOrText(const FieldDef& f) {
  return f.kind == Kind::String || f.kind == Kind::Opaque || (f.kind == Kind::Decimal && f.size > 18);
}
}  // namespace

// Reads a group's name, which may end in "<>0": "Paid<>0" groups by whether Paid is zero, "Paid"
// by its value. A bare "<>0" is too short to be a suffix and is looked up as a field name. The
// result points into the file's definition.
GroupField groupField(const FileDef& def, const std::string& g) {
  const bool nonZero = g.size() > 3 && g.compare(g.size() - 3, 3, "<>0") == 0;
  const FieldDef& f = singleField(def, nonZero ? std::string_view(g).substr(0, g.size() - 3) : std::string_view(g));
  if (nonZero && wideOrText(f)) throw std::logic_error(def.name + ": " + f.name + " is not a number field");
  return {&f, nonZero};
}

// Totals are handed over as 64-bit integers, so reals are refused along with text and wide
// decimals.
const FieldDef& summedField(const FileDef& def, std::string_view name) {
  const FieldDef& f = singleField(def, name);
  if (f.kind == Kind::Real || wideOrText(f)) throw std::logic_error(def.name + ": " + f.name + " cannot be summed");
  return f;
}

// Counts and sums the rows whose first `leading` key parts equal the buffer's, one call of `row`
// for each combination of the groups. No order is asked of the engine, so callers must not rely on
// one. `leading` has to lie within the key's parts.
Level AccessBase::GroupSums(Key key, int leading, const std::vector<std::string>& groups,
                            const std::vector<std::string>& sums, const GroupSumRow& row) {
  clearError();
  const FileDef& d = def();
  const int k = keyIndex(key);
  std::vector<std::string> groupCols;
  for (const std::string& g : groups) {
    const GroupField f = groupField(d, g);
    const std::string c = Table::column(*f.field, 0);
    groupCols.push_back(f.nonZero ? "CASE WHEN " + c + "<>0 THEN 1 ELSE 0 END" : c);
  }
  // The columns are the row count, then the sums, then the groups; the reading loop counts on this
  // order. With two sums, the first group is column 3.
  std::string sql = "SELECT COUNT(*)";
  for (const std::string& f : sums) sql += ", COALESCE(SUM(" + Table::column(summedField(d, f), 0) + "), 0)";
  for (const std::string& g : groupCols) sql += ", " + g;
  Table* t = table(true);
  if (!t) return Level::Notify;
  sql += " FROM " + Table::quote(t->name());
  std::vector<std::string> terms;
  if (const std::string opt = t->optionalCondition(k); !opt.empty()) terms.push_back(opt);
  // The parameters are numbered from 1 in the key's order, as bindKey fills them.
  for (int i = 0; i < leading; ++i) terms.push_back(t->keyColumn(k, i) + "=?" + std::to_string(i + 1));
  for (std::size_t i = 0; i < terms.size(); ++i) sql += (i ? " AND " : " WHERE ") + terms[i];
  for (std::size_t i = 0; i < groupCols.size(); ++i) sql += (i ? ", " : " GROUP BY ") + groupCols[i];
  QueryPtr s = t->engine().prepare(sql, buffer_.fileName());
  if (!s) return fail(true, "GroupSums");
  t->bindKey(*s, k, leading, buffer_.record());
  std::vector<int64_t> totals(sums.size());
  std::vector<std::string> values(groups.size());
  int rc;
  while ((rc = s->step()) == kRow) {
    const int64_t rows = s->getInt(0);
    if (rows == 0) continue;   // no groups: the one row of an empty range
    for (std::size_t i = 0; i < sums.size(); ++i) totals[i] = s->getInt(int(i) + 1);
    // A NULL group and an empty text both reach the callback as an empty string. The vectors are
    // used again for the next group.
    for (std::size_t i = 0; i < groups.size(); ++i)
      values[i] = s->isNull(int(sums.size() + 1 + i)) ? std::string() : std::string(s->getText(int(sums.size() + 1 + i)));
    row(values, rows, totals);
  }
  return rc == kDone ? Level::Benign : fail(true, "GroupSums");
}

// Reads a row again by its id alone, whatever its key is now. The buffer takes the current
// revision with it, so a following update is measured against that.
Level AccessBase::Reget(Position p) {
  clearError();
  Table* t = table(true);
  if (!t) return Level::Notify;
  Query* s = t->regetStmt(lockRows());
  if (!s) return fail(true, "Reget");
  s->bindInt(1, p.rowId);
  return readOne(*t, s, true, "Reget");
}

// Steps a bound query for one row into the buffer: the row, or "Record Not Found", or the engine's error.
Level AccessBase::readOne(Table& t, Query* s, bool loud, const char* op) {
  // The shared end of Fetch and Reget. When no row is found the buffer is left as it was, its old
  // row identity included, so callers have to look at the result before they write.
  int rc = s->step();
  if (rc == kRow) {
    int64_t id = 0, rev = 0;
    int damaged = t.readRow(*s, 0, buffer_.record(), id, rev);
    s->reset();
    if (damaged) {
      buffer_.forgetRow();   // never written back over the stored value
      return fail(loud, op);
    }
    buffer_.setRow(id, rev);
    return Level::Benign;
  }
  s->reset();
  if (rc == kDone) setError(RecordNotFound, name());
  return fail(loud, op);
}

// ---- auto-numbering -----------------------------------------------------------------------------
// The next number of a key's last component (per value of the leading components) is the larger of
// the highest stored number and the highest number handed out, plus one.  Handing it out is its own
// small write (or part of the open transaction), so two users never get the same number.

Level AccessBase::PrimeRecord(bool keepBuffer) {
  // Clearing comes before numbering, so without keepBuffer the leading key parts are blank when
  // the number is chosen. A file numbered within a parent needs the parent's key in the buffer and
  // keepBuffer set.
  if (!keepBuffer) {
    def().ops.clear(buffer_.record());
    buffer_.forgetRow();
  }
  return def().autoKey >= 0 ? primeAutoInc(true) : Level::Benign;
}

// Reserves `count` numbers in a row (0 counts as 1) and puts the first into the buffer's key
// field; the caller hands out the rest of the block. A file without an automatic key is left alone
// and counts as success.
Level AccessBase::primeAutoInc(bool loud, uint32_t count) {
  clearError();
  if (count == 0) count = 1;
  const FileDef& d = def();
  if (d.autoKey < 0) return Level::Benign;
  Table* t = table(loud);
  if (!t || writeRefused(loud, "Prime")) return Level::Notify;
  auto& im = database().impl();
  const KeyDef& k = d.keys[d.autoKey];
  const KeyPart& lastPart = k.parts.back();
  const FieldDef& lastField = d.fields[lastPart.field];
  void* rec = buffer_.record();
  // The leading key values are joined into one text, each closed by a separator, so that "1","23"
  // and "12","3" do not share a counter. A key of one part has an empty scope.
  std::string scope;
  for (std::size_t i = 0; i + 1 < k.parts.size(); ++i)
    scope += Table::fieldText(d.fields[k.parts[i].field], k.parts[i].element, rec) + '\x1f';

  bool ownTx = !im.txOpen;
  Engine& en = t->engine();
  // Ending the step may replace the error, so the file, code and text are saved first and set
  // again afterwards.
  auto failed = [&](int code) {
    im.writeFailed(code);
    std::string f = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
    en.endStep(ownTx, "twk_prime", false, name());
    if (!dc.empty()) setDriverError(code, f, std::atoi(dc.c_str()), dt);
    else setError(code, f);
    return fail(loud, "Prime");
  };
  if (en.beginStep(ownTx, "twk_prime", name())) return fail(loud, "Prime");
  // The numbering row of the scope is locked first (on a server two users would otherwise read the
  // same highest number at once); on SQLite the transaction already holds the file.
  if (!im.autoLock &&
      !(im.autoLock = en.prepare("INSERT INTO twk_autonum (file, scope, last) VALUES (?1, ?2, 0) "
                                 "ON CONFLICT (file, scope) DO NOTHING",
                                 name())))
    return failed(errorCode());
  // The insert does nothing when the scope has its row already; either way there is then a row for
  // the next statement to read and, on a server, to lock.
  im.autoLock->reset();
  im.autoLock->bindText(1, d.table);
  im.autoLock->bindBlob(2, scope.data(), scope.size());
  int rc = im.autoLock->step();
  im.autoLock->reset();
  if (rc != kDone) return failed(rc);
  if (!im.autoGet && !(im.autoGet = en.prepare(std::string("SELECT last FROM twk_autonum WHERE file=?1 AND scope=?2") +
                                                   en.forUpdate(),
                                               name())))
    return failed(errorCode());
  im.autoGet->reset();
  im.autoGet->bindText(1, d.table);
  im.autoGet->bindBlob(2, scope.data(), scope.size());
  int64_t next = 0;
  rc = im.autoGet->step();
  if (rc == kRow) next = im.autoGet->getInt(0);
  im.autoGet->reset();
  if (rc != kRow && rc != kDone) return failed(rc);
  // The stored numbers are asked as well as the counter, since rows may carry numbers that were
  // not handed out here.
  Query* q = t->autoMaxStmt();   // prepared once per table
  if (!q) return failed(errorCode());
  for (std::size_t i = 0; i + 1 < k.parts.size(); ++i)
    Table::bindField(*q, int(i + 1), d.fields[k.parts[i].field], k.parts[i].element, rec);
  if ((rc = q->step()) != kRow) {
    q->reset();
    return failed(rc ? rc : DriverError);
  }
  // With the counter at 7 and 12 the highest stored, the next number is 13; a block of 3 then ends
  // at 13 + 3 - 1 = 15, which becomes the new counter. With the counter at 20 it would be 21. An
  // empty scope starts at 1.
  next = std::max<int64_t>(next, q->isNull(0) ? 0 : q->getInt(0));
  q->reset();
  ++next;
  const int64_t last = next + int64_t(count) - 1;   // the last number handed out
  // The whole block has to fit: in a field that ends at 255, three numbers from 254 would reach
  // 256 and are refused. This way out does not call writeFailed.
  if (last > Table::maxInt(lastField)) {
    // The numbers of the field are used up: wrapping round would hand out a number in use.
    en.endStep(ownTx, "twk_prime", false, name());
    setError(DuplicateKey, name());
    return fail(loud, "Prime");
  }
  if (!im.autoPut && !(im.autoPut = en.prepare(en.upsertLast(), name()))) return failed(errorCode());
  im.autoPut->reset();
  im.autoPut->bindText(1, d.table);
  im.autoPut->bindBlob(2, scope.data(), scope.size());
  im.autoPut->bindInt(3, last);
  rc = im.autoPut->step();
  im.autoPut->reset();
  if (rc != kDone) return failed(rc);
  // The buffer gets its number only after the step has ended well. Within the caller's transaction
  // the counter's change is part of that transaction.
  if (int e = en.endStep(ownTx, "twk_prime", true, name())) return failed(e);
  Table::setInt(lastField, lastPart.element, rec, next);
  reserved_ = count == 1 ? next : 0;   // a block is not given back (CancelAutoInc)
  reservedScope_ = scope;
  return Level::Benign;
}

// Gives back a single number that was reserved but not used. Reserved 13 and counter still 13: it
// goes back to 12. Once someone has taken 14 the condition matches no row, and 13 stays a gap.
// Clearing reserved_ first makes a second call do nothing.
void AccessBase::CancelAutoInc() {
  if (!reserved_) return;
  Table* t = table(false);
  int64_t number = reserved_;
  reserved_ = 0;
  if (!t) return;
  // Released only when nobody has taken a later number meanwhile.
  QueryPtr q = t->engine().prepare("UPDATE twk_autonum SET last=last-1 WHERE file=?1 AND scope=?2 AND last=?3", name());
  if (!q) return;
  q->bindText(1, def().table);
  q->bindBlob(2, reservedScope_.data(), reservedScope_.size());
  q->bindInt(3, number);
  q->step();
}

// ---- keyed reading ------------------------------------------------------------------------------

Level AccessBase::startCursor(int key, int range, bool fromBuffer) {
  // Sets up the position without reading a row yet. The range and the starting key are copied from
  // the buffer now, so the buffer has to be filled before the call and may change after it.
  clearError();
  cursor_.reset();
  Table* t = table(true);
  if (!t) return Level::Notify;
  cursor_ = std::make_unique<Cursor>(*t, def().ops, key, range, range ? buffer_.record() : nullptr,
                                     fromBuffer ? buffer_.record() : nullptr);
  return Level::Benign;
}

Level AccessBase::Set(Key key) { return startCursor(keyIndex(key), 0, false); }
Level AccessBase::SetFrom(Key key) { return startCursor(keyIndex(key), 0, true); }
Level AccessBase::SetFile() { return startCursor(-1, 0, false); }
// The first `leading` key parts are held at the buffer's values; 0 holds none and is the same as
// Set. A number outside the key throws.
Level AccessBase::SetRange(Key key, int leading) {
  int k = keyIndex(key);
  int n = int(def().keys[k].parts.size());
  if (leading < 0 || leading > n) throw std::invalid_argument(name() + ": range wider than the key");
  return startCursor(k, leading, false);
}

// Moves to the next or previous record of the order set before. The end is told by Notify with
// RecordNotAvailable and is not reported even when `loud`; the buffer then still holds the last
// record read.
Level AccessBase::read(bool backwards, bool loud) {
  clearError();
  if (!cursor_) {
    setError(RecordNotAvailable, name());
    return Level::Notify;
  }
  int64_t id = 0, rev = 0;
  int e = cursor_->read(backwards, buffer_.record(), id, rev);
  if (e == 0) {
    buffer_.setRow(id, rev);
    return Level::Benign;
  }
  if (e == RecordNotAvailable) {
    setError(RecordNotAvailable, name());
    return Level::Notify;
  }
  return fail(loud, backwards ? "Previous" : "Next");
}

// The database is fixed here, so that the destructor releases the same engine even if the current
// database has changed by then. The database has to outlive this object.
ReadTogether::ReadTogether(Database* d) : db_(d ? d : Database::current()) {
  if (db_ && db_->impl().engine) db_->impl().engine->holdReads(true);
}

ReadTogether::~ReadTogether() {
  if (db_ && db_->impl().engine) db_->impl().engine->holdReads(false);
}

// Reads selected fields of a range in key order, in pages, calling `row` for each record. The
// file's buffer serves both as the source of the range and as the place each row is read into, so
// its earlier contents are lost.
Level ScanFields(AccessBase& file, Key key, int leading, const std::vector<std::string>& fields,
                 const std::function<bool()>& row) {
  clearError();
  const FileDef& d = file.def();
  const int k = file.keyIndex(key);
  BufferBase& buffer = file.buffer();
  auto fail = [&](bool, const char* op) {
    reportError(op);
    return Level::Notify;
  };
  std::vector<int> read;
  auto want = [&](int i) {
    if (std::find(read.begin(), read.end(), i) == read.end()) read.push_back(i);
  };
  // The key's fields are read even when not asked for, because the next page is found from the
  // last row's key values.
  for (const KeyPart& part : d.keys[size_t(k)].parts) {
    if (part.descending) throw std::logic_error(d.name + ": ScanFields reads ascending keys only");
    want(part.field);
  }
  // Names are matched without regard to case, and a field named twice is read once.
  for (const std::string& name : fields) {
    int found = -1;
    for (std::size_t i = 0; i < d.fields.size(); ++i)
      if (d.fields[i].name.size() == name.size() &&
          std::equal(name.begin(), name.end(), d.fields[i].name.begin(),
                     [](char a, char b) { return std::toupper((unsigned char)a) == std::toupper((unsigned char)b); }))
        found = int(i);
    if (found < 0) throw std::logic_error(d.name + " has no field " + name);
    want(found);
  }
  // A file opened here stays open after the scan.
  if (!file.isOpen() && file.Open() != Level::Benign) return Level::Notify;
  Table* t = file.database().table(d);
  if (!t) return fail(true, "ScanFields");
  const int n = int(d.keys[size_t(k)].parts.size());
  // A range wider than the key is cut to the key, where SetRange would throw.
  leading = std::clamp(leading, 0, n);
  // The table keeps the statements between reads; they go back to it, reset, on every way out, so
  // no read stays open.
  QueryPtr first = t->takeScan(k, leading, read, false), after;
  // Holds references, so it gives back the pointers as they stand on the way out. It has to be
  // declared after both of them, so that it runs before they are destroyed.
  struct GiveBack {
    Table* t;
    int k, leading;
    const std::vector<int>& read;
    QueryPtr &first, &after;
    ~GiveBack() {
      t->giveScan(k, leading, read, false, std::move(first));
      t->giveScan(k, leading, read, true, std::move(after));
    }
  } giveBack{t, k, leading, read, first, after};
  if (!first) return fail(true, "ScanFields");
  constexpr int64_t kPage = 2048;
  const RecordOps& ops = d.ops;
  // The range's values come from the buffer, so they are bound before it is cleared below.
  t->bindKey(*first, k, leading, buffer.record());
  first->bindInt(leading + 1, kPage);
  Query* s = first.get();
  // Cleared once: each row then writes the same fields over the last row's, so the rest stays clear.
  ops.clear(buffer.record());
  while (true) {
    int64_t rows = 0, lastId = 0;
    int rc;
    while ((rc = s->step()) == kRow) {
      ++rows;
      lastId = s->getInt(0);
      const std::string bad = t->readFields(*s, 1, read, buffer.record());
      if (!bad.empty()) {
        setDriverError(DriverError, d.name, 0,
                       d.name + " record " + std::to_string(lastId) + ": the stored value of " + bad + " is wider than the field");
        return fail(true, "ScanFields");
      }
      // The scan does not read the revision, and the fields not asked for are blank. A callback
      // that wants to change the record has to read it whole first.
      buffer.setRow(lastId, 0);
      // False from the callback ends the scan early and still counts as success. The callback must
      // leave the key fields in the buffer as they are, since the next page starts from them.
      if (!row()) return Level::Benign;
    }
    if (rc != kDone) return fail(true, "ScanFields");
    // A short page is the last. With exactly 2048 rows one more query is made, which finds
    // nothing.
    if (rows < kPage) return Level::Benign;
    if (!after && !(after = t->takeScan(k, leading, read, true))) return fail(true, "ScanFields");
    after->reset();
    // The next page goes on after the last row by its whole key and then its row id, so rows with
    // equal keys are neither repeated nor lost at the page's edge. With a key of three parts the
    // id is parameter 4 and the page size 5.
    t->bindKey(*after, k, n, buffer.record());
    after->bindInt(n + 1, lastId);
    after->bindInt(n + 2, kPage);
    s = after.get();
  }
}

}  // namespace db
