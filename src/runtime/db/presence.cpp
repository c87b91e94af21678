// Presence on a company file (FilePresence) and the store's side of presence (Database).
//
// On a file each mark is a lock file in the folder ".sessions" beside the company file, which every
// workstation working in the company reaches: a process holding the mark keeps the file open with a
// shared lock, and another looks whether anyone holds it by trying an exclusive lock for a moment.
// The system drops a process's locks when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "db/engine.h"
#include "db/file.h"
#include "db/store.h"
#include "rt/file_write.h"

namespace db {

FilePresence::~FilePresence() {
  for (auto& [name, fd] : held_) ::close(fd);
}

std::string FilePresence::file(const std::string& name) const {
  std::string n;
  for (unsigned char c : name)
    if (std::isalnum(c) || c == '-') n += char(c);
  return (std::filesystem::path(folder_) / ".sessions" / (n + ".lock")).string();
}

int FilePresence::hold(const std::string& name, bool on) {
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->first == name) {
      if (on) return 0;
      ::close(it->second);
      held_.erase(it);
      return 0;
    }
  if (!on) return 0;
  const std::string path = file(name);
  ::mkdir(std::filesystem::path(path).parent_path().c_str(), 0700);   // owner-only, as the lock files in it
  // a mark of the company's own folder: a plain file of its own, never a link nor another name of an
  // open database (closing it would drop the process's locks on that database)
  int fd = -1;
  if (rt::isOpenDatabaseFile(path))
    errno = EPERM;
  else
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    setDriverError(AccessDenied, path, errno, std::strerror(errno));
    return AccessDenied;
  }
  // another process looking whether the mark is held holds the file exclusively for a moment
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  for (int tries = 0; !held && tries < 200; ++tries) {
    ::usleep(5'000);
    held = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  }
  if (!held) {
    ::close(fd);
    setError(FileLocked, path);
    return FileLocked;
  }
  held_.emplace_back(name, fd);
  return 0;
}

bool FilePresence::holds(const std::string& name) const {
  for (const auto& [n, fd] : held_)
    if (n == name) return true;
  return false;
}

int FilePresence::presence(const std::string& name) const {
  for (const auto& [n, fd] : held_)
    if (n == name) return kPresent;
  const std::string path = file(name);
  if (rt::isOpenDatabaseFile(path)) return kAbsent;   // no mark of the company's, whatever it leads to
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kAbsent;   // never held here
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);   // drops the moment's lock
  return free ? kAbsent : kPresent;
}

Level Database::HoldPresence(const std::string& name, bool on) {
  clearError();
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Level::Notify;
  }
  return impl_->engine->holdPresence(name, on) ? Level::Notify : Level::Benign;
}

bool Database::HoldsPresence(const std::string& name) const { return impl_->engine && impl_->engine->holdsPresence(name); }

Presence Database::AwaitAbsence(const std::string& name, int seconds) {
  clearError();
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Presence::Unknown;
  }
  const int p = impl_->engine->awaitAbsence(name, seconds);
  return p == kPresent ? Presence::Present : p == kAbsent ? Presence::Absent : Presence::Unknown;
}

Presence Database::PresenceOf(const std::string& name) {
  clearError();
  if (!impl_->engine) {
    setError(FileNotOpen, impl_->path);
    return Presence::Unknown;
  }
  const int p = impl_->engine->presence(name);
  return p == kPresent ? Presence::Present : p == kAbsent ? Presence::Absent : Presence::Unknown;
}

}  // namespace db
