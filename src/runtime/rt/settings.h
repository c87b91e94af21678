// The settings manager: values by section and key in one INI file, and window places by
// procedure name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace rt {

// A window's place on the desktop as the settings manager keeps it.
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The class library's settings manager over one INI file.
class INIClass {
 public:
  INIClass() = default;
  virtual ~INIClass() = default;

  // Opens the manager on `fileName` as the module names its settings files (".\twkap.INI",
  // "\Tarnwick.ini" with `folder` ...; see iniPath). The name is resolved now, so a later change
  // of the current folder does not move the file. The two options are accepted and not used.
  // Throws std::invalid_argument for a name that leaves its folder.
  void Init(std::string_view fileName, int option1 = 0, int option2 = 0, const std::filesystem::path& folder = {});
  void Kill() { file_.clear(); }
  bool IsOpen() const { return !file_.empty(); }
  const std::filesystem::path& FileName() const { return file_; }

  // A value; `defaultValue` when missing (or when the manager is not open).
  std::string Fetch(std::string_view section, std::string_view key, std::string_view defaultValue = {},
                    std::size_t maxLength = std::numeric_limits<std::size_t>::max()) const;
  // Writes a value; false when the file cannot be written or the manager is not open.
  bool Update(std::string_view section, std::string_view key, std::string_view value);
  bool Update(std::string_view section, std::string_view key, long long value);

  // The saved place of the procedure's window (section = the procedure's name). True and `place`
  // filled when a complete place is stored; false and `place` unchanged otherwise.
  bool Fetch(std::string_view procedure, WindowPlace& place) const;
  // Saves the window's place under the procedure's name.
  bool Update(std::string_view procedure, const WindowPlace& place);

 private:
  std::filesystem::path file_;
};

// Window places are kept per company: the company open names the scope (a short key of its own),
// and a place is kept in the section "procedure@scope". No scope keeps the procedure's name alone.
void setPlaceScope(std::string_view company);
std::string placeSection(std::string_view procedure);

// The current settings manager (the module's own, or the host's once adopted). Until one is set
// a built-in manager that is not open serves: it reads defaults and writes nothing.
INIClass& settings();
// Makes `manager` current (null returns to the built-in one); returns the previous one.
INIClass* setSettings(INIClass* manager);

}  // namespace rt
