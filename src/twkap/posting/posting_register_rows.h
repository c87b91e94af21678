// The rows of the posting register: the ledger lines of one journal in their order, with the
// journal's totals and the PostLog line of its posting.
#pragma once

#include <cstdint>
#include <string>

#include "db/file.h"
#include "twkap/shared/gl_files.h"

namespace twkap {

class RegisterRows {
 public:
  enum class Read { Row, End, Error };
  // journal 0: the company's last posting.
  explicit RegisterRows(int32_t journal);
  int32_t journal() const { return journal_; }
  long count();            // the journal's lines
  bool open();
  Read next();
  void close() { file_.Close(); }
  const GLTransRecord& row() const { return gl_; }
  long lines() const { return lines_; }
  long long debits() const { return debits_; }
  long long credits() const { return credits_; }
  const std::string& logText() const { return log_; }

 private:
  int32_t journal_ = 0;
  db::Buffer<GLTransRecord> gl_{"GLTrans"};
  db::Access<GLTransRecord> file_{gl_};
  long lines_ = 0, counted_ = -1;
  long long debits_ = 0, credits_ = 0;
  std::string log_;
};

}  // namespace twkap
