// db/scan.h — a narrow read: some fields of the rows of a key range, in the key's order.
//
//   inv.buf.clear();
//   db::ScanFields(inv.acc, APInvRecord::KeyInvoiceID, 0, {"VendorID", "ApprovedAmount"}, [&] {
//     ... inv.buf.VendorID, inv.buf.ApprovedAmount ...
//     return true;   // false stops the read
//   });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/file.h"

namespace db {

// The rows of `file` whose first `leading` components of `key` equal its buffer's, in the key's
// order, read a page at a time (positioned by the key's values and the row's identity, so a page
// costs the same however far into the range it is): the buffer holds each row's named fields and
// the key's components (every other field cleared) when `row` is called; `row` changes no field of
// the buffer (the other fields are cleared once, before the first row) and answers false to stop.  For a long read that needs a few columns of many rows:
// nothing but those columns leaves the store.  Benign when every row was read (or `row` stopped);
// otherwise the file error (reported).  Throws std::logic_error for a field the file does not
// declare or a key with a descending component.
Level ScanFields(AccessBase& file, Key key, int leading, const std::vector<std::string>& fields,
                 const std::function<bool()>& row);

// Reads made together: while it lives, the reads of the database (the current one when null) outside
// a transaction see it as it was at the first of them and are made in one read transaction of the
// engine, not one each (SQLite; on a server each read sees the latest, as without it).  A write, a
// unit of work's begin or a change of the tables ends the sharing first; the reads after it see the
// latest again.  For a long read of many short ones (a report reading rows by key).
class ReadTogether {
 public:
  explicit ReadTogether(Database* d = nullptr);
  ~ReadTogether();
  ReadTogether(const ReadTogether&) = delete;
  ReadTogether& operator=(const ReadTogether&) = delete;

 private:
  Database* db_;
};

}  // namespace db
