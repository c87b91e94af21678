#include "suite/vendor_services/images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace suite {

namespace {

bool writeAll(int fd, const char* p, ssize_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, size_t(n));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= w;
  }
  return true;
}

}  // namespace

bool STOREIMAGEFILE(const std::string& source, const std::string& stored) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(stored.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0 || !(ok = writeAll(out, buf, n))) break;
  }
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok) ::unlink(stored.c_str());
  return ok;
}

bool REMOVEIMAGEFILE(const std::string& storedFile, const std::string& folder) {
  namespace fs = std::filesystem;
  if (storedFile.empty()) return true;
  const fs::path file(storedFile);
  const std::string name = file.filename().string();
  if (name.empty() || name == "." || name == ".." || folder.empty()) return false;
  std::error_code ec, ec2;
  const fs::path inside = fs::weakly_canonical(file.parent_path(), ec);
  const fs::path attachments = fs::weakly_canonical(folder, ec2);
  if (ec || ec2 || inside != attachments) return false;
  const fs::file_status st = fs::symlink_status(file, ec);
  if (!fs::exists(st)) return true;
  if (fs::is_directory(st)) return false;
  fs::remove(file, ec);  // a link itself, never its target
  return !ec;
}

}  // namespace suite
