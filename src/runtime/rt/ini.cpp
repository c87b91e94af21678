/*
 * Reads and edits INI settings files as lists of raw lines, so that an edit rewrites only the
 * lines it has to. A read loads the whole file, classifies its lines, finds the first matching
 * section header and then the first matching key below it. An edit runs as a callback inside one
 * read-modify-write routine, which takes the side lock before it reads and holds it until the new
 * file is renamed into place. Readers take no lock, because the rename leaves them with either the
 * old or the new file as a whole.
 */
#include "rt/ini.h"

#include "rt/file_write.h"
#include "rt/tempfiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rt {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBlanks = " \t";

// Line breaks go from the back only. A name that starts with one keeps it, and that lets checkName
// refuse it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (kBlanks.find(s.front()) != std::string_view::npos)) s.remove_prefix(1);
  while (!s.empty() && (kBlanks.find(s.back()) != std::string_view::npos || s.back() == '\r' ||
                        s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// One line of the file with its line ending, and what it is.
struct Line {
  // The text stays untouched and only views of it are trimmed, so joined lines give back the same
  // bytes. A key ends at the first '=': " Path = a=b " has the name "Path" and the value "a=b".
  explicit Line(std::string t) : text(std::move(t)) {
    std::string_view v = trim(text);
    if (v.starts_with("\xEF\xBB\xBF")) v = trim(v.substr(3));  // a byte order mark (editors write one)
    if (v.empty() || v.front() == ';' || v.front() == '#') return;
    if (v.front() == '[') {
      std::size_t close = v.find(']');
      if (close == std::string_view::npos) return;
      kind = Section;
      name = trim(v.substr(1, close - 1));
    } else if (std::size_t eq = v.find('='); eq != std::string_view::npos) {
      kind = Key;
      name = trim(v.substr(0, eq));
      value = trim(v.substr(eq + 1));
    }
  }
  std::string text;  // including the line ending, if any
  enum Kind { Other, Section, Key } kind = Other;
  std::string name;   // section or key name
  std::string value;  // key value
};

std::vector<Line> splitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    end = end == std::string::npos ? content.size() : end + 1;
    lines.emplace_back(content.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// Through the program's one check of what it reads: a settings file that is, through a link, an open
// database file or one of its companions is not opened (a descriptor of one's own on it, once closed,
// would drop the engine's locks).
bool readFile(const fs::path& file, std::string& out) {
  std::string problem;
  return readWholeFile(file.string(), out, problem, ReadAs::Settings);
}

// Counts UTF-8 lead bytes and stops at the one after the last character allowed, so no character
// is split: "é1" cut to 1 keeps both bytes of the "é".
std::string cutCharacters(std::string_view s, std::size_t maxChars) {
  std::size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == maxChars) break;
    ++chars;
  }
  return std::string(s.substr(0, i));
}

// Refuses what Line would read back differently: a ']' closes a section name early, a '=' ends a
// key early, and a key that starts with '[', ';' or '#' is not taken for a key. The test runs on
// the trimmed name, and the writers store that same form.
void checkName(std::string_view name, const char* what) {
  std::string_view t = trim(name);
  if (t.empty() || t.find_first_of("\r\n") != std::string_view::npos ||
      (std::string_view(what) == "section" && t.find(']') != std::string_view::npos) ||
      (std::string_view(what) == "key" &&
       (t.find('=') != std::string_view::npos || t.front() == '[' || t.front() == ';' || t.front() == '#')))
    throw std::invalid_argument(std::string("invalid settings ") + what + " name \"" + std::string(name) + "\"");
}

// Quotes protect what reading would remove: Line trims blanks at the ends and getIni takes off one
// pair of quotes. A value that already carries quotes gets a second pair and so comes back with
// its own.
std::string encodeValue(std::string_view value) {
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  bool quote = !v.empty() && (kBlanks.find(v.front()) != std::string::npos ||
                              kBlanks.find(v.back()) != std::string::npos ||
                              (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
  return quote ? "\"" + v + "\"" : v;
}

// The lock sits on a side file because the settings file itself is replaced by each rename, and a
// lock on the old file would not hold off a writer that opens the new one. The side file is left
// in place after use.
class FileLock {
 public:
  explicit FileLock(const fs::path& file) {
    const std::string name = file.string() + ".lock";
    // the side lock is a plain file of its own, never a link (to an open database or anything else)
    if (isOpenDatabaseFile(name)) return;
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Writes `content` to `file` through a temporary in the same folder, then renames it into place.
bool replaceFile(const fs::path& file, const std::string& content, mode_t mode, std::string* error) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // mkostemp writes the chosen name over the X's, so tmp holds the real name for the rename and
  // the unlink below.
  std::string tmp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail(error, "cannot create a temporary file beside " + file.string());
  const char* p = content.data();
  std::size_t left = content.size();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else p += n, left -= static_cast<std::size_t>(n);
  }
  // mkostemp made the file 0600, so the mode is set here. The data is flushed before the rename,
  // or a crash could leave the target's name on an incomplete file.
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    fail(error, "cannot write " + file.string());
    ::unlink(tmp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself last through a crash. The new file already stands,
  // so a failure here is not reported.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Read-modify-write under the side lock. `edit` changes the lines and returns false when nothing
// needs writing.
template <class Edit>
bool modify(const fs::path& file, std::string* error, Edit edit) {
  // The lock is taken before the read; otherwise two writers could start from the same old text
  // and the later rename would drop the other's key.
  FileLock lock(file);
  if (!lock.ok()) return fail(error, "cannot lock " + file.string());
  std::string content;
  mode_t mode = 0666;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
    if (!readFile(file, content)) return fail(error, "cannot read " + file.string());
  } else {
    // fchmod ignores the creation mask, so it is taken off here: 0666 with a mask of 022 gives
    // 0644.
    mode &= ~creationMask();
  }
  const std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  if (!content.empty() && content.back() != '\n') content += eol;
  std::vector<Line> lines = splitLines(content);
  if (!edit(lines, eol)) return true;
  std::string out;
  for (const Line& l : lines) out += l.text;
  return replaceFile(file, out, mode, error);
}

// Index of the section's header line, or -1.
long findSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::Section && sameName(lines[i].name, section)) return static_cast<long>(i);
  return -1;
}

}  // namespace

fs::path iniPath(std::string_view name, const fs::path& folder) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  while (!n.empty() && n.back() == ' ') n.pop_back();
  if (n.empty()) throw std::invalid_argument("empty settings file name");
  fs::path base;
  std::string rest;
  if (n.rfind("./", 0) == 0) {
    base = fs::current_path();
    rest = n.substr(2);
  } else if (n.front() == '/') {
    if (folder.empty()) throw std::invalid_argument("settings file \"" + std::string(name) + "\" has no folder");
    base = folder;
    rest = n.substr(1);
  } else {
    base = folder.empty() ? fs::current_path() : folder;
    rest = n;
  }
  fs::path rel(rest);
  // A second leading slash survives the cut above: "\\a.ini" leaves "/a.ini", and joining an
  // absolute path would throw the base folder away.
  if (rest.empty() || rel.is_absolute()) throw std::invalid_argument("invalid settings file name \"" + std::string(name) + "\"");
  for (const fs::path& part : rel)
    if (part == "..") throw std::invalid_argument("settings file \"" + std::string(name) + "\" leaves its folder");
  return base / rel;
}

std::string getIni(const fs::path& file, std::string_view section, std::string_view key,
                   std::string_view defaultValue, std::size_t maxLength) {
  std::string content;
  if (readFile(file, content)) {
    std::vector<Line> lines = splitLines(content);
    long s = findSection(lines, trim(section));
    if (s >= 0) {
      for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        if (lines[i].kind != Line::Key || !sameName(lines[i].name, trim(key))) continue;
        std::string_view v = lines[i].value;
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return cutCharacters(v, maxLength);
      }
    }
  }
  return cutCharacters(defaultValue, maxLength);
}

bool putIni(const fs::path& file, std::string_view section, std::string_view key, std::string_view value,
            std::string* error) {
  return putIni(file, section, {{key, value}}, error);
}

bool putIni(const fs::path& file, std::string_view section,
            std::initializer_list<std::pair<std::string_view, std::string_view>> values, std::string* error) {
  // All names are checked before the lock is taken, so a bad one throws with nothing created or
  // changed.
  checkName(section, "section");
  for (const auto& kv : values) checkName(kv.first, "key");
  const std::string sec(trim(section));
  return modify(file, error, [&](std::vector<Line>& lines, const std::string& eol) {
    for (const auto& [key, value] : values) {
      const std::string k(trim(key)), v = encodeValue(value);
      // Looked up again for each key, because an earlier key may have created the section or moved
      // the lines.
      long s = findSection(lines, sec);
      if (s < 0) {
        if (!lines.empty() && !trim(lines.back().text).empty()) lines.emplace_back(eol);
        lines.emplace_back("[" + sec + "]" + eol);
        lines.emplace_back(k + "=" + v + eol);
        continue;
      }
      // Moves past the last line of the section that is not blank. In "[A]", "x=1", "", "[B]" it
      // ends at 2, so a new key goes in front of the blank line and not behind it.
      std::size_t insertAt = static_cast<std::size_t>(s) + 1;
      bool replaced = false;
      for (std::size_t i = insertAt; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        if (lines[i].kind == Line::Key && sameName(lines[i].name, k)) {
          lines[i] = Line{lines[i].name + "=" + v + eol};
          replaced = true;
          break;
        }
        if (!trim(lines[i].text).empty()) insertAt = i + 1;
      }
      if (!replaced) lines.insert(lines.begin() + static_cast<long>(insertAt), Line{k + "=" + v + eol});
    }
    return true;
  });
}

bool removeIniKey(const fs::path& file, std::string_view section, std::string_view key, std::string* error) {
  if (!fs::exists(file)) return true;
  return modify(file, error, [&](std::vector<Line>& lines, const std::string&) {
    long s = findSection(lines, trim(section));
    // Returning false makes modify skip the write and still report success.
    if (s < 0) return false;
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
      if (lines[i].kind == Line::Key && sameName(lines[i].name, trim(key))) {
        lines.erase(lines.begin() + static_cast<long>(i));
        return true;
      }
    return false;
  });
}

}  // namespace rt
