#include "suite/vendor_services/images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "rt/file_write.h"

namespace suite {

bool STOREIMAGEFILE(const std::string& source, const std::string& stored) {
  // A new owner-only file of the company's stored files, through the program's one file-writing
  // routine: never over a file already there, never through a link.
  try {
    rt::copyIntoFile(source, stored, rt::kCompanyFile | rt::kOwnerOnly | rt::kNewFile);
    return true;
  } catch (const rt::WriteRefused&) {
    return false;
  }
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
