// What both engines share: binding a kept value, and short all-or-nothing steps of work.
#include "db/engine.h"

namespace db {
void setDriverError(int code, std::string_view file, int engineCode, std::string_view engineText);
}

namespace db {

void Query::bindValue(int param, const SqlValue& v) {
  switch (v.type) {
    case SqlValue::Int: bindInt(param, v.i); break;
    case SqlValue::Real: bindReal(param, v.d); break;
    case SqlValue::Text: bindText(param, v.s); break;
    case SqlValue::Blob: bindBlob(param, v.s.data(), v.s.size()); break;
    case SqlValue::Null: bindText(param, {}); break;   // never stored: every column is NOT NULL
  }
}

// Any count other than one fails with `notOne`, so a write that hits two rows is refused like one
// that hits none; nothing is undone here.
int Query::writeOne(int notOne, std::string_view file, const std::string& what) {
  const int rc = step();
  // Read before reset(), which readies the statement for its next binding whatever the outcome.
  const int64_t n = rc == kDone ? changes() : 0;
  reset();
  if (rc != kDone) return rc;
  if (n == 1) return 0;
  setDriverError(notOne, file, 0, errorTextFor(notOne) + ": " + what);
  return notOne;
}

std::string literal(std::string_view text) {
  std::string s = "'";
  // O'Brien becomes 'O''Brien'.
  for (char c : text) s += c == '\'' ? std::string("''") : std::string(1, c);
  return s + "'";
}

int Engine::beginStep(bool own, const char* name, std::string_view file) {
  // IMMEDIATE takes SQLite's write lock now, so a busy file shows here and not at the first write.
  if (own) return exec(isServer() ? "BEGIN" : "BEGIN IMMEDIATE", file);
  // `name` goes in unquoted, so it must be a plain identifier, and endStep needs the same one.
  return exec(std::string("SAVEPOINT ") + name, file);
}

// With `ok` false the answer is 0, so the caller must keep the error that made the step fail.
int Engine::endStep(bool own, const char* name, bool ok, std::string_view file) {
  if (own) {
    if (ok) return commit(file);
    rollback();
    return 0;
  }
  if (ok) return exec(std::string("RELEASE ") + name, file);
  // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it.
  exec(std::string("ROLLBACK TO ") + name + "; RELEASE " + name, file);
  return 0;
}

}  // namespace db
