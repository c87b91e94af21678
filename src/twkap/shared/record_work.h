// What every subsystem's rules use on the record store: private record buffers, a unit of work
// that joins the caller's transaction or begins its own, and the questions and notices of a save.
#pragma once

#include <string>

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

// Writes made inside one transaction: begins one unless the caller's is already open.
class WorkUnit {
 public:
  explicit WorkUnit(db::FileList files, int waitSeconds = 5);
  ~WorkUnit();
  bool ok() const { return ok_; }        // false when the transaction could not begin
  bool commit();                         // true when the writes are kept
 private:
  bool own_ = false, ok_ = true;
};

// True at the normal end of a keyed read (error 33), false after a read error.
bool endedCleanly();

int ask(const std::string& text, const std::string& title);   // Yes/No question: answers the code
void notify(const std::string& text, const std::string& title = "", rt::Icon icon = rt::Icon::None);
std::string errorTail(const char* tail);   // the current file error text and a tail

}  // namespace twkap
