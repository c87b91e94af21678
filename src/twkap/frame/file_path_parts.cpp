/*
 * Takes a path apart into drive, folder, name and extension and joins them again. Split works from
 * the left, removing each part it finds from the rest, and records in FLAGS which parts are there.
 * The Set methods change one part and its bit together, while kWildcards is set by Split alone;
 * code that assigns the public fields directly must keep FLAGS in step itself.
 */
#include "twkap/frame/file_path_parts.h"

#include <cctype>

namespace twkap {
namespace {

// Texts are taken left-aligned and without trailing blanks.
std::string Clean(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// The separator a path already uses: a backslash when it has one and no slash, else a slash.
char SepOf(std::string_view s) {
  return s.find('\\') != std::string_view::npos && s.find('/') == std::string_view::npos ? '\\'
                                                                                           : '/';
}

}  // namespace

void FilePathParts::Clear() {
  FLAGS = 0;
  DRIVE.clear();
  DIRECTORY.clear();
  NAME.clear();
  EXT.clear();
}

int16_t FilePathParts::Split(std::string_view pathIn, bool asFolder) {
  Clear();
  std::string path = Clean(pathIn).substr(0, 260);
  // The closing separator makes the whole path land in DIRECTORY, leaving NAME and EXT empty.
  if (asFolder && !path.empty() && !IsSep(path.back())) path += SepOf(path);
  if (path.find_first_of("*?") != std::string::npos) FLAGS |= kWildcards;
  std::string_view rest = path;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    DRIVE = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
    FLAGS |= kDrive;
  }
  const size_t lastSep = rest.find_last_of("/\\");
  if (lastSep != std::string_view::npos) {
    DIRECTORY = std::string(rest.substr(0, lastSep + 1));
    rest.remove_prefix(lastSep + 1);
    FLAGS |= kDirectory;
  }
  // Searched after the folder is taken off, so a dot in a folder name starts no extension.
  // "C:\data\a.b.pdf" gives "C:", "\data\", "a.b" and ".pdf", with FLAGS 16 + 8 + 4 + 2 = 30.
  const size_t dot = rest.find_last_of('.');
  if (dot != std::string_view::npos) {
    EXT = std::string(rest.substr(dot));
    rest = rest.substr(0, dot);
    FLAGS |= kExtension;
  }
  NAME = std::string(rest);
  if (!NAME.empty()) FLAGS |= kName;
  return FLAGS;
}

std::string FilePathParts::GetPath() const {
  std::string p = DRIVE + DIRECTORY;
  // The public fields may have been assigned without the closing separator or the leading dot.
  if (!DIRECTORY.empty() && !IsSep(DIRECTORY.back())) p += SepOf(DIRECTORY);
  p += NAME;
  if (!EXT.empty()) p += (EXT[0] == '.' ? "" : ".") + EXT;
  return p.substr(0, 259);
}

int16_t FilePathParts::SetFlag(int16_t flags, int16_t bit, bool on) {
  return on ? int16_t(flags | bit) : int16_t(flags & ~bit);
}

int FilePathParts::SetDrive(std::string_view text) {
  // Two characters are kept, so "C:\data" sets "C:"; an empty text clears the drive.
  std::string t = Clean(text).substr(0, 2);
  if (!t.empty() && !(t.size() == 2 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':'))
    return -1;
  DRIVE = t;
  FLAGS = SetFlag(FLAGS, kDrive, !t.empty());
  return 0;
}

int FilePathParts::SetDirectory(std::string_view text) {
  std::string t = Clean(text);
  // "./data/" is taken and "data/" refused, as a folder must start with a dot or separator and end
  // with a separator. A refusal leaves DIRECTORY and FLAGS as they were.
  if (!t.empty() && !((t[0] == '.' || IsSep(t[0])) && IsSep(t.back()))) return -1;
  DIRECTORY = t;
  FLAGS = SetFlag(FLAGS, kDirectory, !t.empty());
  return 0;
}

void FilePathParts::SetName(std::string_view text) {
  NAME = Clean(text);
  FLAGS = SetFlag(FLAGS, kName, !NAME.empty());
}

int FilePathParts::SetExt(std::string_view text) {
  std::string t = Clean(text);
  if (!t.empty() && t[0] != '.') return -1;
  EXT = t;
  FLAGS = SetFlag(FLAGS, kExtension, !t.empty());
  return 0;
}

}  // namespace twkap
