// Targets a writer of the program must refuse, planted in a scratch folder: a link to another file,
// a dangling link, a device (as root; a link to /dev/full otherwise), and the guarded company's
// database and backup. `intact()` says whether every one of them is still as it was planted.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/file_write.h"

namespace twk_test {

class PlantedTargets {
 public:
  struct Target {
    std::string what, path;
  };

  explicit PlantedTargets(const std::filesystem::path& base) : root_(std::filesystem::absolute(base)) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    fs::create_directories(root_ / "company" / "backups");
    put(root_ / "victim.txt", kVictim);
    put(root_ / "company" / "company.db", kDatabase);
    put(root_ / "company" / "backups" / "company-20261214-101010.db", kDatabase);
    rt::guardCompanyFolder((root_ / "company").string());
    fs::create_symlink(root_ / "victim.txt", root_ / "link.out");
    fs::create_symlink(root_ / "nowhere.txt", root_ / "dangling.out");
    if (::geteuid() == 0 && ::mknod((root_ / "device.out").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
      device_ = true;   // as /dev/full
    else
      fs::create_symlink("/dev/full", root_ / "device.out");
    targets_ = {{"a link to another file", (root_ / "link.out").string()},
                {"a dangling link", (root_ / "dangling.out").string()},
                {"a device", (root_ / "device.out").string()},
                {"the company's database", (root_ / "company" / "company.db").string()},
                {"the company's backup", (root_ / "company" / "backups" / "company-20261214-101010.db").string()}};
  }
  ~PlantedTargets() {
    rt::clearCompanyGuards();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::vector<Target>& targets() const { return targets_; }
  const std::filesystem::path& root() const { return root_; }

  // Empty when every planted target is as it was; else what changed.
  std::string changed() const {
    namespace fs = std::filesystem;
    std::string out;
    if (read(root_ / "victim.txt") != kVictim) out += "the linked file was written; ";
    if (fs::exists(root_ / "nowhere.txt")) out += "the dangling link's target was made; ";
    if (!fs::is_symlink(root_ / "link.out") || !fs::is_symlink(root_ / "dangling.out")) out += "a link was replaced; ";
    const auto dev = fs::symlink_status(root_ / "device.out").type();
    if (device_ ? dev != fs::file_type::character : dev != fs::file_type::symlink) out += "the device was replaced; ";
    if (read(root_ / "company" / "company.db") != kDatabase) out += "the company's database was written; ";
    if (read(root_ / "company" / "backups" / "company-20261214-101010.db") != kDatabase) out += "the backup was written; ";
    return out;
  }

 private:
  static constexpr const char* kVictim = "VICTIM";
  static constexpr const char* kDatabase = "SQLite format 3";
  static void put(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path root_;
  std::vector<Target> targets_;
  bool device_ = false;
};

}  // namespace twk_test
