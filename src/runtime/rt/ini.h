// Settings files in the INI format: "[Section]" lines followed by "key=value" lines.
//
// Section and key names are compared without regard to case. Reading never changes the file; a
// write keeps every other line (comments, blank lines, other sections, line endings) as it was.
// A write replaces the file atomically (a unique temporary in the same folder, flushed to disk,
// renamed over the old file) while holding an exclusive flock() on a side lock file
// ("<name>.lock"), so concurrent writers in several processes never lose each other's keys and a
// crash never leaves half a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

// Maps a settings-file name as the module writes it to a path:
//   "\Tarnwick.ini" (a leading backslash) -> folder/Tarnwick.ini
//   ".\twkap.INI"   (a leading dot-backslash) -> <current folder>/twkap.INI
//   "CPCSRPTS.INI"  (a bare name) -> folder/CPCSRPTS.INI, or the current folder when folder is empty
// Backslashes become slashes. A name with a ".." part, an absolute Unix path or an empty name
// throws std::invalid_argument: a settings name never leaves its folder.
std::filesystem::path iniPath(std::string_view name, const std::filesystem::path& folder = {});

// The value of `key` in `section`, blanks around it removed (and one pair of enclosing double
// quotes), cut to `maxLength` characters; `defaultValue` when the file, section or key is missing.
std::string getIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view defaultValue = {},
                   std::size_t maxLength = std::numeric_limits<std::size_t>::max());

// Writes `value` under `key` in `section`, creating the key, the section or the file as needed.
// Line breaks in the value are written as blanks. Returns false when the file cannot be written
// (the folder is missing, no rights ...); `error`, when given, receives the reason.
// Throws std::invalid_argument for a section or key name that the format cannot hold.
bool putIni(const std::filesystem::path& file, std::string_view section, std::string_view key,
            std::string_view value, std::string* error = nullptr);

// Writes several keys of one section in one go (all or none).
bool putIni(const std::filesystem::path& file, std::string_view section,
            std::initializer_list<std::pair<std::string_view, std::string_view>> values,
            std::string* error = nullptr);

// Removes `key` from `section`; true when the file was written (or had no such key).
bool removeIniKey(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string* error = nullptr);

}  // namespace rt
