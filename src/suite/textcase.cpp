#include "suite/textcase.h"

#include "rt/settings.h"

namespace suite {

// Kept by the current settings manager, in the section "TextCase".
std::string GETCASE(std::string_view commandAndKey) {
  if (commandAndKey.size() < 3) return {};
  const std::string command(commandAndKey.substr(0, 3));
  const std::string key(commandAndKey.substr(3));
  if (key.empty()) return {};
  if (command == "000") {
    const std::string v = rt::settings().Fetch("TextCase", key, "");
    return v == "DEF" || v == "CAP" || v == "UPR" ? v : std::string();
  }
  if (command == "DEF" || command == "CAP" || command == "UPR") {
    rt::settings().Update("TextCase", key, command);
    return command;
  }
  return {};
}

}  // namespace suite
