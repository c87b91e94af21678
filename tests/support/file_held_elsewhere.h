// Another station, a process of its own, holding the company file in a unit of work until the test
// lets it go: what a station waiting on the file meets. A property of the company file (on a server
// a unit holds rows, not the file).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "db/file.h"
#include "twkap/shared/record_work.h"

namespace twk_test {

class FileHeldElsewhere {
 public:
  // Returns once the other station holds `file` (held() says whether it could).
  explicit FileHeldElsewhere(const std::string& file) {
    if (::pipe(ready_) != 0 || ::pipe(done_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      db::Database own;
      if (own.Open(file) != db::Level::Benign) ::_exit(10);
      db::Database::setCurrent(&own);
      {
        twkap::WorkUnit unit(&own, 5);
        if (!unit.ok()) ::_exit(11);
        char c = 'r';
        if (::write(ready_[1], &c, 1) != 1) ::_exit(12);
        if (::read(done_[0], &c, 1) != 1) ::_exit(13);   // held until the test lets go
      }
      ::_exit(0);
    }
    char c = 0;
    held_ = pid_ > 0 && ::read(ready_[0], &c, 1) == 1;
  }
  FileHeldElsewhere(const FileHeldElsewhere&) = delete;
  FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;
  ~FileHeldElsewhere() {
    release();
    for (int fd : {ready_[0], ready_[1], done_[0], done_[1]})
      if (fd >= 0) ::close(fd);
  }

  // Whether the store holds a company file as one: not on a server, where a unit holds rows.
  static bool possible() { return !db::Database::current() || !db::Database::current()->isServer(); }

  bool held() const { return held_; }
  // Lets go of the file: true when the other station held it and let go as asked.
  bool release() {
    if (pid_ <= 0) return false;
    char c = 'd';
    const bool told = ::write(done_[1], &c, 1) == 1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return told && held_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
  pid_t pid_ = 0;
  bool held_ = false;
};

// A write probe under which the other station lets go at the moment the operation writes, if it
// writes at all; with `letGo` false, no probe.
inline db::WriteProbe letGoAsItWrites(std::optional<FileHeldElsewhere>& other, bool letGo) {
  if (!letGo) return {};
  return [&other](const std::string&, const char*) {
    other->release();
    return true;
  };
}

}  // namespace twk_test
