#include "rt/tempfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace rt {
namespace {

std::mutex mutex;
std::string folder;   // empty until made
pid_t owner = 0;      // the process that made it; a forked child leaves it alone
int lockFd = -1;      // the folder, held under flock while the process lives
bool exitHookSet = false;

// Marks a private folder as held: created only once the folder's lock is taken, so that a folder
// without it is one being made (or one of an older version) and is never taken for abandoned.
constexpr const char* kAliveMark = ".alive";

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void closeLock() {
  if (lockFd >= 0) ::close(lockFd);
  lockFd = -1;
}

void removeLocked() {
  if (folder.empty() || owner != getpid()) {
    folder.clear();
    closeLock();
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  folder.clear();
  closeLock();
}

void atExit() {
  std::lock_guard lock(mutex);
  removeLocked();
}

std::string baseFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string base = env && *env ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

std::string folderLocked() {
  if (!folder.empty() && owner == getpid()) return folder;
  closeLock();  // a forked child does not keep its parent's folder alive
  const std::string base = baseFolder();
  removeAbandonedFolders(base, [](const std::string& name) { return name.size() == 10 && name.compare(0, 4, "twk-") == 0; });
  std::string tmpl = base + "/twk-XXXXXX";
  if (!mkdtemp(tmpl.data())) fail("cannot create the temporary folder under " + base);
  lockFd = holdFolder(tmpl);
  if (lockFd < 0) fail("cannot lock the temporary folder " + tmpl);
  folder = tmpl;  // mkdtemp makes it 0700
  owner = getpid();
  if (!exitHookSet) {
    std::atexit(atExit);
    exitHookSet = true;
  }
  return folder;
}

std::string cleanPrefix(std::string_view prefix) {
  std::string out;
  for (char c : prefix)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
  return out.empty() ? std::string("twk") : out;
}

std::string cleanExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string out;
  for (char c : ext)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
  return out.empty() ? out : "." + out;
}

}  // namespace

int holdFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  const int mark = ::open((path + "/" + kAliveMark).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mark >= 0) ::close(mark);
  return fd;
}

void removeAbandonedFolders(const std::string& base, const std::function<bool(const std::string&)>& accepts,
                            const std::function<bool(const std::string&)>& goneUnmarked) {
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!accepts(name)) continue;
    const std::string path = base + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    struct stat mark {};
    bool gone = false;
    if (::lstat((path + "/" + kAliveMark).c_str(), &mark) == 0 && S_ISREG(mark.st_mode)) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;   // freed again by close below, after the removal
      if (gone) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
      ::close(fd);
      continue;
    }
    if (goneUnmarked && goneUnmarked(name)) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  }
  ::closedir(dir);
}

std::string tempFolder() {
  std::lock_guard lock(mutex);
  return folderLocked();
}

std::string makeTempFile(std::string_view extension, std::string_view prefix) {
  std::lock_guard lock(mutex);
  const std::string ext = cleanExtension(extension);
  std::string name = folderLocked() + "/" + cleanPrefix(prefix) + "-XXXXXX" + ext;
  int fd = mkostemps(name.data(), static_cast<int>(ext.size()), O_CLOEXEC);
  if (fd < 0) fail("cannot create a temporary file in " + folder);
  ::close(fd);
  return name;
}

std::string makeTempSubfolder(std::string_view prefix) {
  std::lock_guard lock(mutex);
  std::string name = folderLocked() + "/" + cleanPrefix(prefix) + "-XXXXXX";
  if (!mkdtemp(name.data())) fail("cannot create a temporary folder in " + folder);
  return name;
}

mode_t creationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
  return 022;
}

std::string makeFileBeside(const std::string& path, mode_t mode) {
  std::string t = path + ".part-XXXXXX";
  int fd = ::mkostemp(t.data(), O_CLOEXEC);
  if (fd < 0) fail("cannot create a file beside " + path);
  if (::fchmod(fd, mode & ~creationMask()) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(t.c_str());
    errno = err;
    fail("cannot create a file beside " + path);
  }
  ::close(fd);
  return t;
}

void removeTempFiles() {
  std::lock_guard lock(mutex);
  removeLocked();
}

}  // namespace rt
