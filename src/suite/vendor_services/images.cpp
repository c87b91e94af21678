#include "suite/vendor_services/images.h"

#include <filesystem>
#include <system_error>

namespace suite {

bool REMOVEIMAGEFILE(const std::string& storedFile) {
  if (storedFile.empty()) return true;
  std::error_code ec;
  std::filesystem::remove(storedFile, ec);
  return !ec;
}

}  // namespace suite
