// What every subsystem's rules use on the record store: private record buffers, a unit of work
// that joins the caller's transaction or begins its own, and the questions and notices of a save.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/file.h"
#include "rt/errors.h"

namespace twkap {

// A record buffer with its own file manager, so that a rule does not disturb the caller's buffers.
template <class R>
struct Local {
  db::Buffer<R> buf;
  db::Access<R> acc{buf};
  explicit Local(const char* file) : buf(file) {}
};

// The records of the file whose first `parts` key fields are those `set` gives, in key order.
template <class R, class Set>
std::vector<R> readRange(const char* file, const db::Key& key, int parts, Set set) {
  std::vector<R> out;
  Local<R> l(file);
  set(l.buf);
  if (l.acc.SetRange(key, parts) != db::Level::Benign) return out;
  while (l.acc.TryNext() == db::Level::Benign) out.push_back(l.buf.rec());
  return out;
}

// How many records the file holds (0 when it cannot be counted).
template <class R>
long recordCount(const char* file) {
  Local<R> l(file);
  const long n = long(l.acc.Records());
  return n < 0 ? 0 : n;
}

// Reads the record under `key` into a caller's buffer (a file's buffer that hands the record on, a
// list's own that is placed on it) with the row it came from; the buffer is cleared and given the key
// by `set` first.  False when none is on file.
template <class R, class Set>
bool placeRecord(db::Buffer<R>& buffer, const db::Key& key, Set set) {
  db::Access<R> a(buffer);
  buffer.clear();
  set(buffer);
  return a.TryFetch(key) == db::Level::Benign;
}

// A record with the row it was read from, to be written back or deleted without reading it again.
template <class R>
struct Held {
  R rec;
  int64_t row = 0, rev = 0;
};
template <class R>
Held<R> holdRow(const db::Buffer<R>& b) {
  return {b.rec(), b.rowId(), b.revision()};
}
template <class R>
void restoreRow(db::Buffer<R>& b, const Held<R>& h) {
  b = h.rec;
  b.setRow(h.row, h.rev);
}

// ---- a record written as its user read it ----------------------------------------------------
// A form holds copies of the records it shows while its user types; its save writes each copy over
// the stored row as it was read (the row and its change counter then), never over the row read
// again just before: a row another station changed, added to or deleted since is refused by the
// store (error 89, "Record Changed By Another Station"), the form's unit of work takes back all it
// wrote and the form stays open with what its user typed.

// The stored row a record was read from and its change counter at that read.
struct ReadStamp {
  int64_t row = 0, rev = 0;
  bool read() const { return row != 0; }
  bool operator==(const ReadStamp&) const = default;
};
template <class R>
ReadStamp stampOf(const db::Buffer<R>& b) {
  return {b.rowId(), b.revision()};
}

// The record of the file under `key`, its key fields set by `set`, read through a buffer of its own
// (with the row it came from in `stamp`, when given); false (out untouched) when none is on file.
template <class R, class Set>
bool readRecord(const char* file, const db::Key& key, Set set, R& out, ReadStamp* stamp = nullptr) {
  Local<R> l(file);
  set(l.buf);
  if (l.acc.TryFetch(key) != db::Level::Benign) return false;
  out = l.buf.rec();
  if (stamp) *stamp = stampOf(l.buf);
  return true;
}

// What a form read: the stamp of each record it holds, by file and record number (an invoice's, a
// line's, a note's), kept with the form's copies so that it goes where they go.
class AsRead {
 public:
  template <class R>
  void keep(const db::Buffer<R>& b, uint32_t number) {
    keep(b.fileName(), number, stampOf(b));
  }
  void keep(const std::string& file, uint32_t number, ReadStamp s) { keep(file, std::to_string(number), s); }
  ReadStamp of(const std::string& file, uint32_t number) const { return of(file, std::to_string(number)); }
  void forget(const std::string& file, uint32_t number) { rows_.erase({file, std::to_string(number)}); }
  // A record keyed by a text (a job by its id, a budget line by its job and cost code).
  void keep(const std::string& file, const std::string& key, ReadStamp s) { rows_[{file, key}] = s; }
  ReadStamp of(const std::string& file, const std::string& key) const {
    auto it = rows_.find({file, key});
    return it == rows_.end() ? ReadStamp{} : it->second;
  }
  void clear() { rows_.clear(); }

 private:
  std::map<std::pair<std::string, std::string>, ReadStamp> rows_;
};

// Places `row` in the buffer on the stored row it was read from, for a write or a delete as read
// (through the buffer's file or its relation manager): the store refuses either with error 89 when
// another station changed or deleted that row since. A stamp of no read is refused so, here (false,
// error 89 set): the form never saw the record.
template <class R>
bool placeAsRead(db::Buffer<R>& b, const R& row, ReadStamp read) {
  b.clear();
  static_cast<R&>(b) = row;
  if (!read.read()) {
    db::setError(db::RecordChanged, b.fileName());
    return false;
  }
  b.setRow(read.row, read.rev);
  return true;
}
// `act` (the file's update or delete) done on `row` placed over the stored row it was read from.
template <class R>
db::Level actAsRead(Local<R>& l, const R& row, ReadStamp read, db::Level (db::AccessBase::*act)()) {
  return placeAsRead(l.buf, row, read) ? (l.acc.*act)() : db::Level::Notify;
}
// Writes `row` over the stored row it was read from, as read. The buffer holds the row written and
// its new stamp afterwards.
template <class R>
db::Level writeAsRead(Local<R>& l, const R& row, ReadStamp read) {
  return actAsRead(l, row, read, &db::AccessBase::TryUpdate);
}
// Deletes the stored row as it was read.
template <class R>
db::Level deleteAsRead(Local<R>& l, const R& row, ReadStamp read) {
  return actAsRead(l, row, read, &db::AccessBase::TryDelete);
}

// ---- the records a save names --------------------------------------------------------------
// A record names others by number: an invoice its vendor, a PO its vendor, a vendor its co-payee.
// The form keeps the stamp of the row it read under each number it names (in its `AsRead`, by the
// named file and number) when its user chose or was shown it; the save reads that row again inside
// its unit of work and refuses a number no longer on file, or given since to another record (a
// vendor deleted and its number given to the next vendor added: the same number, another row). The
// number alone is not the record read; the row's own changes since (a vendor's phone, its
// balances) leave it the record read. A number no form read (a caller that names records by
// number: an import, which checks what it names itself) is taken as it is given.
enum class NamedRow { AsRead, Missing, Another };
// The row found under the number now (`now`: its stamp, none when nothing is on file) against the
// one read.
inline NamedRow namedRow(ReadStamp now, ReadStamp read) {
  if (!read.read()) return NamedRow::AsRead;
  if (!now.read()) return NamedRow::Missing;
  return now.row != read.row ? NamedRow::Another : NamedRow::AsRead;
}
template <class R, class Set>
NamedRow namedRecord(Local<R>& l, const db::Key& key, Set set, ReadStamp read) {
  if (!read.read()) return NamedRow::AsRead;
  l.buf.clear();
  set(l.buf);
  return namedRow(l.acc.TryFetch(key) == db::Level::Benign ? stampOf(l.buf) : ReadStamp{}, read);
}
// The refusal of a save over a named record that is not the one read, naming it (`what`: "Vendor
// 15", `kind`: "vendor") and where to mend it (`mend`; "Choose the vendor again." when blank): ""
// when it is.
std::string namedRefusal(NamedRow found, const std::string& what, const std::string& kind, const std::string& mend = "");

// The refusal of a write in words, naming the record by its key: after error 89 "Record Changed By
// Another Station Saving APInvB (InvoiceID 17): another station saved this record after it was read
// here" ("deleted" where no record of that key is on file any more; `doing`: " Saving",
// " Deleting"); any other error as errorTail gives it.
std::string writeRefusal(const db::BufferBase& b, const char* doing);
// True when the last write was refused over another station's change (error 89).
bool changedElsewhere();

// The writes of one rule, all kept or none: a unit of work (db::Transaction) that begins the
// transaction, or joins its caller's unit when the caller holds one, and takes back its own writes on
// every way out but commit().  Messages given through notify() while it is open are shown when the
// outermost unit has ended, so that nobody waits on a message while the company's data is held.
class WorkUnit {
 public:
  explicit WorkUnit(db::FileList files, int waitSeconds = 5, db::Durability durability = db::Durability::Normal);
  // On a database with no file named (the current one when null).
  WorkUnit(db::Database* database, int waitSeconds, db::Durability durability = db::Durability::Normal);
  ~WorkUnit();
  WorkUnit(const WorkUnit&) = delete;
  WorkUnit& operator=(const WorkUnit&) = delete;
  bool ok() const { return tx_.ok(); }     // false when the transaction could not begin
  // Why it could not begin (a file error number: 32, another station's write held it past the
  // wait), kept from the moment it failed; 0 when it began.
  int beginError() const { return beginError_; }
  bool joined() const { return tx_.ok() && !tx_.owner(); }
  bool owner() const { return tx_.owner(); }
  bool commit();                         // true when the writes are kept (joined: left to the caller)
  void rollback();                       // takes back this unit's writes now
 private:
  db::Transaction tx_;
  int beginError_ = 0;
};

// True at the normal end of a keyed read (error 33), false after a read error.
bool endedCleanly();

int ask(const std::string& text, const std::string& title);   // Yes/No question: answers the code
void notify(const std::string& text, const std::string& title = "", rt::Icon icon = rt::Icon::None);
std::string errorTail(const char* tail);   // the current file error text and a tail

}  // namespace twkap
