// db/write_ahead.h — writes sent ahead: a unit of work's writes on a server sent without waiting
// for each answer.
#pragma once

#include <string>

#include "db/file.h"

namespace db {

// Writes sent ahead, for a unit of work of many writes that gives up the whole unit when any of
// them fails (a posting). While one lives, inside a unit of work on a server, the file managers'
// Insert, Update and Delete send their statements without waiting for the server's answers; those
// come together with the answer of the next read, of Settle, of this object's end or of the unit's
// commit: a run of writes waits for the network once instead of once a statement. Each write must
// change its one row (an insert: no duplicate key; an update or a delete: the row as it was read);
// one that does not fails the unit: the read or Settle that brings its answer fails with its
// error (89 for a row changed at another station, 40 for a duplicate key, or the server's), every
// later write of the unit is refused, and the commit rolls the whole unit back. failure() names
// that write and its record. On a company file the writes run as they come, as always.
class WriteAhead {
 public:
  explicit WriteAhead(Database* d = nullptr);   // the current database when null
  ~WriteAhead();                                 // the answers read (Settle), the thread's error kept
  WriteAhead(const WriteAhead&) = delete;
  WriteAhead& operator=(const WriteAhead&) = delete;
  // Reads the answers of every write sent so far: Benign, or Notify with the error of the first
  // that failed (the unit is then marked failed).
  Level Settle();
  bool failed() const;
  // "Record Changed By Another Station Deleting APDetB (DetailID 17)": the error and the write that
  // failed ("" when none has).
  std::string failure() const;

 private:
  Database* db_;
  void* engine_ = nullptr;   // the engine asked, so that a database closed meanwhile is not asked again
};

}  // namespace db
