#include "rt/tempfiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace rt {
namespace {

std::mutex mutex;
std::string folder;   // empty until made
pid_t owner = 0;      // the process that made it; a forked child leaves it alone
bool exitHookSet = false;

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void removeLocked() {
  if (folder.empty() || owner != getpid()) {
    folder.clear();
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  folder.clear();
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
  std::string tmpl = baseFolder() + "/twk-XXXXXX";
  if (!mkdtemp(tmpl.data())) fail("cannot create the temporary folder under " + baseFolder());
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

void removeTempFiles() {
  std::lock_guard lock(mutex);
  removeLocked();
}

}  // namespace rt
