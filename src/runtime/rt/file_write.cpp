/*
 * Decides whether a path may be read or written, and writes files so that the target is replaced
 * in one step. Module-wide guards, all behind one mutex, record the company's folder, its
 * stored-file folders and the databases now open; the checks compare a path with them by name, by
 * folder and by device and inode. A write splits the target into folder and name, passes the
 * guards, looks at what stands there, then fills a hidden part file beside it that commit()
 * renames into place. Reading goes through a handle that is checked first and only then opened for
 * its contents. Refusals come back as text from the checking functions and are thrown as
 * WriteRefused by the writing ones.
 */
#include "rt/file_write.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "rt/errors.h"
#include "rt/tempfiles.h"

namespace rt {
namespace {

// Guards the four variables below. It is not recursive, so the helpers that expect it held must
// not lock it again.
std::mutex mutex;
bool asking = false;                       // ask before an existing file is replaced
std::string companyFolder;                 // canonical, empty when none is guarded
std::vector<std::pair<std::string, bool>> storedFolders;    // canonical, and whether only existing files count
// The same database may stand here several times, since each connection adds its own entry and
// takes one away.
std::vector<std::pair<std::string, std::string>> openDatabases;   // as given and canonical, one per open connection

// The names in the company's folder that are its own: the database and its companions, the mark
// that says the folder is a company's, the lock of a start making it, damaged databases kept, and the
// settings files the program keeps there (NetNotify.ini, the posting alerts of the company's stations).
// What a file of the company's own folder is to the company, as a refusal names it.
std::string companyFileKind(const std::string& name) {
  // Expects a name that companyName accepted, since whatever matches none of the tests is called a
  // settings file. The exact name is tested before the prefix, so that "company.db-wal" is a
  // companion and "company.db" the database itself.
  if (name == "company.db") return "its database";
  if (name.rfind("company.db", 0) == 0) return "a companion file of its database";
  if (name == "company.info") return "the file that marks its folder";
  if (name == "making.lock") return "the lock of its making";
  return "one of its settings files";
}

bool companyName(const std::string& name) {
  // Only the ".ini" ending is compared without regard to case: "NETNOTIFY.INI" counts. A bare
  // ".ini" does not, as more than four characters are needed, and neither does "company.database",
  // as the prefix must be followed by '-' or '.'.
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool settings = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".ini") == 0;
  return name == "company.db" || name.rfind("company.db-", 0) == 0 || name.rfind("company.db.", 0) == 0 ||
         name == "company.info" || name == "making.lock" || settings;
}

// The first bytes of every SQLite database.
constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

bool databaseAt(int dir, const std::string& name) {
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOFOLLOW makes
  // a link fail, which counts as no database.
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[sizeof kSqliteHeader] = {};
  ssize_t n = 0;
  for (;;) {
    n = ::pread(fd, head, sizeof head, 0);
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fd);
  // A file shorter than 16 bytes gives a short read and so is no database; an empty one gives 0.
  return n == ssize_t(sizeof head) && std::memcmp(head, kSqliteHeader, sizeof head) == 0;
}

std::string canonical(const std::string& path) {
  // realpath resolves links and needs the path to exist. On failure the result is empty and errno
  // still holds the reason, which split() puts into its message.
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool inside(const std::string& folder, const std::string& path) {
  // The character after the prefix must be a slash: "/data/co" holds "/data/co/x" but not
  // "/data/company". An empty folder holds nothing, so an unset guard matches no path.
  return !folder.empty() && (path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                                                path[folder.size()] == '/'));
}

// Call it right after the failed call, before anything else can change errno.
std::string errnoText() { return std::strerror(errno); }

// The target's folder (canonical) and its own name; a problem when there is none.
std::string split(const std::string& target, std::string& folder, std::string& name) {
  namespace fs = std::filesystem;
  if (target.empty()) return "No file is named.";
  const fs::path p(target);
  // The last part is kept as given and only the parent is resolved, so a link standing at the
  // target is still seen as a link later. "a.txt" gives the folder "." made canonical and the name
  // "a.txt"; "out/" has an empty last part and is refused.
  name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "\"" + target + "\" names a folder, not a file.";
  const std::string parent = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
  folder = canonical(parent);
  if (folder.empty()) return "The folder " + parent + " of \"" + target + "\" cannot be reached (" + errnoText() + ").";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return parent + " is not a folder.";
  return {};
}

// The company's own file or the open database file (or its log, shared memory or journal) that `st`
// is, under whichever name; empty when it is none. The caller holds the mutex.
bool sameFile(const struct stat& st, const std::string& p) {
  // Device and inode together identify a file whatever path leads to it; stat follows links, and a
  // path that does not exist matches nothing.
  struct stat c {};
  return ::stat(p.c_str(), &c) == 0 && c.st_dev == st.st_dev && c.st_ino == st.st_ino;
}

// The open database file (or its log, shared memory or journal) that `st` is, under whichever name;
// empty when it is none. The caller holds the mutex.
std::string openDatabaseFileOf(const struct stat& st) {
  // The empty suffix stands for the database itself. The companions are looked up afresh on each
  // call because SQLite makes and removes them while it runs.
  for (const auto& [given, real] : openDatabases)
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      if (sameFile(st, real + suffix)) return real + suffix;
  return {};
}

std::string ownFileOf(const struct stat& st) {
  auto same = [&](const std::string& p) { return sameFile(st, p); };
  // Open databases come first because they may lie outside the company's folder.
  if (std::string open = openDatabaseFileOf(st); !open.empty()) return open;
  if (!companyFolder.empty()) {
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty listing instead
    // of an exception.
    for (const auto& e : std::filesystem::directory_iterator(companyFolder, ec))
      if (companyName(e.path().filename().string()) && same(e.path().string())) return e.path().string();
  }
  return {};
}

std::string companyProblem(const std::string& target, const std::string& folder, const std::string& name, unsigned flags) {
  // Expects the canonical folder from split(), as the guards are compared as plain text. The lock
  // is held to the end because ownFileOf reads the guards too. An empty result means no objection.
  std::lock_guard lock(mutex);
  const std::string refused = "\"" + target + "\" is one of the company's own files";
  if (!companyFolder.empty()) {
    if (folder == companyFolder && companyName(name))
      return refused + " (" + companyFileKind(name) + "); it is never written over. Choose another name or folder.";
    // These paths are built by joining, so the test for an empty companyFolder above matters:
    // without it they would become "/backups" and "/.sessions" at the root.
    for (const char* sub : {"/backups", "/.sessions"})
      if (inside(companyFolder + sub, folder))
        return refused + " (in its folder " + companyFolder + sub + "); it is never written over. Choose another folder.";
  }
  // lstat makes a link count as existing even when it leads nowhere. In a folder guarded for
  // existing files only, a new name passes and a taken one is refused.
  struct stat here {};
  const bool exists = ::lstat((folder + "/" + name).c_str(), &here) == 0;
  // This flag lifts only the rule on stored folders; the company's own names, its two subfolders
  // and open databases stay refused with it.
  if (!(flags & kCompanyFile))
    for (const auto& [f, existingOnly] : storedFolders)
      if (inside(f, folder) && (exists || !existingOnly))
        return "\"" + target + "\" is in the company's folder of stored files " + f +
               ", which the program keeps itself. Choose another folder.";
  // An open database's file, its log or shared memory, wherever it is and however it is named.
  if (struct stat o {}; ::stat((folder + "/" + name).c_str(), &o) == 0 && S_ISREG(o.st_mode))
    if (const std::string own = ownFileOf(o); !own.empty())
      return refused + " (" + own + ", open now); it is never written over. Choose another name or folder.";
  // The same file under another name (a hard link, or the database reached through another path).
  struct stat t {};
  // A file with a link count of 1 has no second name, so the folders are listed only when there is
  // more than one.
  if (::stat((folder + "/" + name).c_str(), &t) == 0 && S_ISREG(t.st_mode) && t.st_nlink > 1 && !companyFolder.empty()) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(companyFolder, ec)) {
      struct stat c {};
      const std::string n = e.path().filename().string();
      if (companyName(n) && ::lstat(e.path().c_str(), &c) == 0 && c.st_dev == t.st_dev && c.st_ino == t.st_ino)
        return refused + " (another name of " + e.path().string() + "); it is never written over. Choose another name.";
    }
    // Here each entry counts, whatever its name, while the listing above looks only at names
    // companyName accepts.
    for (const char* sub : {"/backups"})
      for (const auto& e : std::filesystem::directory_iterator(companyFolder + sub, ec)) {
        struct stat c {};
        if (::lstat(e.path().c_str(), &c) == 0 && c.st_dev == t.st_dev && c.st_ino == t.st_ino)
          return refused + " (another name of " + e.path().string() + "); it is never written over. Choose another name.";
      }
  }
  return {};
}

// What stands at the target now: nothing or a plain file may be replaced, nothing else.
std::string standingProblem(int dir, const std::string& name, const std::string& target, unsigned flags) {
  struct stat st {};
  // Nothing found at the name means nothing to protect. The link itself is looked at, not what it
  // leads to.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISREG(st.st_mode)) {
    // The header is tested before the flags, so a database is refused by what it contains, even
    // under another name and with any flags.
    if (databaseAt(dir, name))
      return "\"" + target + "\" is the database of a company; it is never written over. Choose another name or folder.";
    return (flags & kNewFile) ? "\"" + target + "\" exists already; it is not written over. Choose another name." : std::string();
  }
  const char* what = S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device" : "not a plain file";
  return "\"" + target + "\" is " + what + "; the program writes only plain files and never through a link. Choose another name.";
}

void writeAll(int fd, const char* p, std::size_t n, const std::string& target) {
  while (n > 0) {
    // write may take fewer bytes than offered: if 60 of 100 go out, p moves on by 60 and the loop
    // offers the other 40. A signal before any byte was taken just repeats the call.
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw WriteRefused("\"" + target + "\" cannot be written (" + (w < 0 ? errnoText() : "no room") + ").");
    p += w;
    n -= std::size_t(w);
  }
}

void copyFd(int in, int out, const std::string& target) {
  // Copies from the current position of `in` to its end and leaves both handles open for the
  // caller to close.
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw WriteRefused("\"" + target + "\" cannot be written (" + errnoText() + ").");
    if (n == 0) return;
    writeAll(out, buf, std::size_t(n), target);
  }
}

// Asks whether the plain file standing at the target may be replaced, where the program asks.
void askToReplace(const std::string& folder, int dir, const std::string& name, const std::string& target, unsigned flags) {
  if (flags & (kCompanyFile | kReplaceAsked | kNewFile)) return;
  {
    // The lock ends with this block, before the question is shown, so other threads are not held
    // up until someone answers.
    std::lock_guard lock(mutex);
    if (!asking) return;
  }
  // the process's own temporary files (made empty, then written) are nobody's to ask about
  try {
    // The temporary folder is made canonical because `folder` is; a link in its path would
    // otherwise hide the match. If it cannot be found out, the question is asked as usual.
    if (inside(canonical(tempFolder()), folder)) return;
  } catch (const std::exception&) {
  }
  struct stat st {};
  // With no plain file standing there, nothing would be replaced, so there is nothing to ask.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
  if (!replaceConfirmed(target)) throw WriteDeclined("\"" + target + "\" was not replaced; nothing was written.");
}

}  // namespace

void askBeforeReplacing(bool on) {
  std::lock_guard lock(mutex);
  asking = on;
}

bool asksBeforeReplacing() {
  std::lock_guard lock(mutex);
  return asking;
}

bool replaceConfirmed(const std::string& target) {
  Message m;
  m.text = "The file " + target + " exists already.  Do you wish to replace it?";
  m.title = "Replace File";
  m.icon = Icon::Question;
  m.buttons = Button::Yes | Button::No;
  m.defaultButton = Button::No;
  // Any answer other than Yes counts as a refusal, and No is the button preset.
  return present(m) == Button::Yes;
}

bool isDatabaseFile(const std::string& path) {
  // A relative path is taken from the working directory. A path whose last part is a link gives
  // false.
  return databaseAt(AT_FDCWD, path);
}

void guardCompanyFolder(const std::string& folder) {
  // Resolved before the lock is taken, to keep disk access out of it. An empty folder stays empty
  // and so turns this guard off.
  const std::string c = canonical(folder);
  std::lock_guard lock(mutex);
  companyFolder = c.empty() ? folder : c;
}

void guardCompanyFiles(const std::string& folder, bool existingOnly) {
  std::error_code ec;
  // a folder not made yet is guarded by the name it will have
  std::string c = canonical(folder);
  // weakly_canonical resolves the part of the path that exists and adds the rest as text.
  if (c.empty()) c = std::filesystem::weakly_canonical(folder, ec).string();
  std::lock_guard lock(mutex);
  for (auto& [f, only] : storedFolders)
    if (f == c) {
      // A folder registered twice keeps the stricter rule: once either call guards new names as
      // well, `only` becomes false and stays so.
      only = only && existingOnly;
      return;
    }
  storedFolders.emplace_back(c, existingOnly);
}

void clearCompanyGuards() {
  // Open databases stay guarded, as they belong to connections and leave through
  // forgetOpenDatabase.
  std::lock_guard lock(mutex);
  companyFolder.clear();
  storedFolders.clear();
}

void guardOpenDatabase(const std::string& path) {
  std::string c = canonical(path);
  std::lock_guard lock(mutex);
  // The path as given is the key for forgetting it again; the canonical one is what the checks
  // compare with.
  openDatabases.emplace_back(path, c.empty() ? path : c);
}

void forgetOpenDatabase(const std::string& path) {
  std::lock_guard lock(mutex);
  for (auto it = openDatabases.begin(); it != openDatabases.end(); ++it)
    if (it->first == path) {
      openDatabases.erase(it);
      return;
    }
}

bool isOpenDatabaseFile(const std::string& path) {
  struct stat st {};
  // Links are followed, so a link to an open database counts as that database.
  if (::stat(path.c_str(), &st) != 0) return false;
  std::lock_guard lock(mutex);
  for (const auto& [given, real] : openDatabases)
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat c {};
      if (::stat((real + suffix).c_str(), &c) == 0 && c.st_dev == st.st_dev && c.st_ino == st.st_ino) return true;
    }
  return false;
}

namespace {
// A handle that only names the file (O_PATH): it reads nothing, and closing it drops no lock of the
// process on the file. The file it names is checked; -1 with `problem` set when refused.
int checkedSource(const std::string& source, std::string& problem, ReadAs as) {
  problem.clear();
  if (source.empty()) {
    problem = "No file is named.";
    return -1;
  }
  // Links are followed here, and the checks below apply to the file they lead to. The caller must
  // close the handle returned.
  const int fd = ::open(source.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    problem = "\"" + source + "\" cannot be read (" + errnoText() + ").";
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = "\"" + source + "\" cannot be read (" + errnoText() + ").";
  } else if (!S_ISREG(st.st_mode)) {
    problem = "\"" + source + "\" is " + (S_ISDIR(st.st_mode) ? "a folder" : "not a plain file") +
              "; the program reads only plain files. Choose another file.";
  } else {
    char where[PATH_MAX] = {};
    // The kernel's entry for the handle gives the real path of the opened file, so the folder and
    // name tests cannot be misled by a link in `source`. If it cannot be read, the path as given
    // is used.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), where, sizeof where - 1);
    const std::filesystem::path real(n > 0 ? std::string(where, std::size_t(n)) : source);
    const std::string folder = real.parent_path().string(), name = real.filename().string();
    const std::string refused = "\"" + source + "\" is one of the company's own files";
    std::lock_guard lock(mutex);
    // Settings reading skips the name and folder tests, because the company's .ini files would
    // fail them, and keeps only the test for open databases.
    if (as == ReadAs::Settings) {
      // a settings file of the program's own: anything but an open database file may be read
      if (const std::string open = openDatabaseFileOf(st); !open.empty())
        problem = refused + " (" + open + ", open now); only the company itself opens it.";
    } else if (!companyFolder.empty() && folder == companyFolder && companyName(name))
      problem = refused + " (" + real.string() + "); only the company itself opens it. Choose another file.";
    else if (!companyFolder.empty() && inside(companyFolder + "/.sessions", folder))
      problem = refused + " (in its folder " + companyFolder + "/.sessions); only the company itself opens it. Choose another file.";
    else if (const std::string own = ownFileOf(st); !own.empty())
      problem = refused + " (" + own + ", open now); only the company itself opens it. Choose another file.";
  }
  if (!problem.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

std::string readSourceProblem(const std::string& source) {
  std::string problem;
  const int fd = checkedSource(source, problem, ReadAs::Named);
  if (fd >= 0) ::close(fd);
  return problem;
}

int openToRead(const std::string& source, std::string& problem, ReadAs as) {
  // The path is looked up only once, so a rename or a changed link after the check cannot bring in
  // another file. The handle returned is the caller's to close; -1 comes with `problem` filled in.
  const int named = checkedSource(source, problem, as);
  if (named < 0) return -1;
  // the very file checked, opened again for reading through its handle
  const int fd = ::open(("/proc/self/fd/" + std::to_string(named)).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) problem = "\"" + source + "\" cannot be read (" + errnoText() + ").";
  ::close(named);
  return fd;
}

bool readWholeFile(const std::string& source, std::string& out, std::string& problem, ReadAs as) {
  out.clear();
  const int fd = openToRead(source, problem, as);
  if (fd < 0) return false;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = "\"" + source + "\" cannot be read (" + errnoText() + ").";
    // Ends the loop both at the end of the file and on an error, which by now stands in `problem`.
    // After an error `out` keeps what was read so far.
    if (n <= 0) break;
    out.append(buf, std::size_t(n));
  }
  ::close(fd);
  // Works as the result because checkedSource empties `problem` at its start.
  return problem.empty();
}

std::string writeTargetProblem(const std::string& target, unsigned flags) {
  // Makes the same tests in the same order as the FileWrite constructor, but writes nothing and
  // asks nothing. The answer holds only for this moment, so FileWrite tests again.
  std::string folder, name;
  if (std::string p = split(target, folder, name); !p.empty()) return p;
  // Must come before standingProblem, which opens and closes the file to read its header: closing
  // any handle on a database this process has open would drop the process's POSIX locks on it.
  if (std::string p = companyProblem(target, folder, name, flags); !p.empty()) return p;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return "The folder " + folder + " cannot be opened (" + errnoText() + ").";
  std::string p = standingProblem(dir, name, target, flags);
  ::close(dir);
  return p;
}

FileWrite::FileWrite(std::string target, unsigned flags) : target_(std::move(target)), flags_(flags) {
  std::string folder;
  // A constructor that throws gets no destructor call, so each failure after the folder is opened
  // must close dir_ itself.
  if (std::string p = split(target_, folder, name_); !p.empty()) throw WriteRefused(p);
  if (std::string p = companyProblem(target_, folder, name_, flags_); !p.empty()) throw WriteRefused(p);
  // The handle is kept so that the part file and the final rename use the same folder even if its
  // path changes meanwhile.
  dir_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0) throw WriteRefused("The folder " + folder + " cannot be opened (" + errnoText() + ").");
  if (std::string p = standingProblem(dir_, name_, target_, flags_); !p.empty()) {
    ::close(dir_);
    throw WriteRefused(p);
  }
  try {
    // Asked before the part file is made, so a declined write leaves nothing behind.
    askToReplace(folder, dir_, name_, target_, flags_);
  } catch (...) {
    ::close(dir_);
    dir_ = -1;
    throw;
  }
  const mode_t mode = (flags_ & kOwnerOnly) ? 0600 : 0666;
  // Tries another random name only when the name is taken; any other error from openat ends the
  // loop at once.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    unsigned char r[8];
    if (::getrandom(r, sizeof r, 0) != ssize_t(sizeof r)) continue;
    static const char hex[] = "0123456789abcdef";
    // Cutting the name to 200 bytes leaves room for the additions: 1 + 200 + 6 + 16 hex digits is
    // 223, below the usual limit of 255. Lying in the target's folder, the part file can be
    // renamed without crossing file systems.
    std::string t = "." + name_.substr(0, 200) + ".part-";
    for (unsigned char c : r) t += hex[c >> 4], t += hex[c & 15];
    // O_EXCL makes the call fail rather than open something that already has this name.
    fd_ = ::openat(dir_, t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) temp_ = t;
    else if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    // Taken before close, which may change errno.
    const std::string why = errnoText();
    ::close(dir_);
    throw WriteRefused("\"" + target_ + "\" cannot be written: no new file can be made in " + folder + " (" + why + ").");
  }
  if (flags_ & kOwnerOnly) ::fchmod(fd_, 0600);   // whatever the creation mask
}

FileWrite::~FileWrite() {
  if (fd_ >= 0) ::close(fd_);
  // Without a commit the part file is removed and the old target stands untouched. This needs
  // dir_, so the folder is closed afterwards. The staging file goes either way.
  if (!done_ && !temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
  if (dir_ >= 0) ::close(dir_);
  if (!staging_.empty()) ::unlink(staging_.c_str());
}

// Appends to the part file; the target does not change before commit().
void FileWrite::write(std::string_view bytes) { writeAll(fd_, bytes.data(), bytes.size(), target_); }

const std::string& FileWrite::staging() {
  // Offers a path for code that must write to a named file, made on the first call and the same
  // afterwards. commit() copies its contents behind any bytes already given to write().
  if (staging_.empty()) {
    try {
      const std::string ext = std::filesystem::path(name_).extension().string();
      // The extension is kept up to 10 characters, dot included: ".xlsx" stays, a longer one is
      // dropped.
      staging_ = makeTempFile(ext.size() <= 10 ? ext : std::string());
    } catch (const std::exception& e) {
      throw WriteRefused("\"" + target_ + "\" cannot be written: " + e.what());
    }
  }
  return staging_;
}

void FileWrite::commit() {
  if (done_) return;
  if (!staging_.empty()) {
    const int in = ::open(staging_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) throw WriteRefused("\"" + target_ + "\" cannot be written (" + errnoText() + ").");
    try {
      copyFd(in, fd_, target_);
    } catch (...) {
      ::close(in);
      throw;
    }
    ::close(in);
  }
  // The data must be on disk before the rename; otherwise a crash could leave the target's name on
  // an empty or partial file.
  if (::fsync(fd_) != 0) throw WriteRefused("\"" + target_ + "\" cannot be written (" + errnoText() + ").");
  const int closed = ::close(fd_);
  // Cleared before the result is looked at, so the destructor does not close the same number
  // again.
  fd_ = -1;
  if (closed != 0) throw WriteRefused("\"" + target_ + "\" cannot be written (" + errnoText() + ").");
  // What stands at the target is looked at again just before: only a plain file is replaced.
  if (std::string p = standingProblem(dir_, name_, target_, flags_); !p.empty()) throw WriteRefused(p);
  // For a new file the kernel itself refuses a taken name, which covers a file that appears
  // between the check above and this call.
  const int moved = (flags_ & kNewFile) ? ::renameat2(dir_, temp_.c_str(), dir_, name_.c_str(), RENAME_NOREPLACE)
                                        : ::renameat(dir_, temp_.c_str(), dir_, name_.c_str());
  if (moved != 0)
    throw WriteRefused("\"" + target_ + "\" cannot be put in place (" + errnoText() + ").");
  // From here the part file's name is gone, and the destructor must not try to remove it.
  done_ = true;
  ::fsync(dir_);
}

// Moves a finished file into place under the same checks, without asking about replacement. Since
// it is a rename, both paths must be on one file system; otherwise the call fails and is reported
// as a refusal.
void placeFile(const std::string& from, const std::string& to, unsigned flags) {
  std::string folder, name;
  if (std::string p = split(to, folder, name); !p.empty()) throw WriteRefused(p);
  if (std::string p = companyProblem(to, folder, name, flags); !p.empty()) throw WriteRefused(p);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) throw WriteRefused("The folder " + folder + " cannot be opened (" + errnoText() + ").");
  std::string problem = standingProblem(dir, name, to, flags);
  if (problem.empty() && ::renameat(AT_FDCWD, from.c_str(), dir, name.c_str()) != 0)
    problem = "\"" + to + "\" cannot be put in place (" + errnoText() + ").";
  ::close(dir);
  if (!problem.empty()) throw WriteRefused(problem);
}

void writeWholeFile(const std::string& target, std::string_view bytes, unsigned flags) {
  // If write or commit throws, the destructor of `w` removes the part file and the old target
  // keeps its contents.
  FileWrite w(target, flags);
  w.write(bytes);
  w.commit();
}

void copyIntoFile(const std::string& source, const std::string& target, unsigned flags) {
  std::string problem;
  // Opened first, so a refused source ends the copy before anything is made at the target.
  const int in = openToRead(source, problem);
  if (in < 0) throw WriteRefused(problem);
  try {
    FileWrite w(target, flags);
    // The bytes go to the part file, so the source is not cut short even when it is also the
    // target.
    copyFd(in, w.fd(), target);
    w.commit();
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

}  // namespace rt
