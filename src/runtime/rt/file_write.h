// The one way the program writes a file a user or a setting names: reports saved as PDF, exports,
// bank files, filing files, stored check images, saved pictures and forms.
//
// The new contents go into a temporary file made exclusively (O_EXCL | O_NOFOLLOW, an unpredictable
// name) in the target's own folder, so that no planted name or link is ever opened and the target is
// untouched until the file is whole; it is then renamed over the target, and only when the target is
// missing or a plain file (never a link, a device, a pipe or a folder). A target that is one of the
// company's own files (its database and their companions, its settings files, its backups, its stored
// files), however it is spelled, and a file that is the database of any company (it begins with the
// SQLite header) are refused before anything is made. An existing file is replaced only when the user
// says so, where the program asks (askBeforeReplacing). Files holding bank numbers, tax ids or checks
// are made owner-only (0600); others take 0666 less the creation mask.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// Why a file cannot be written; the text names the file and what to do.
struct WriteRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The user chose not to replace the file that stands at the target; nothing was written.
struct WriteDeclined : WriteRefused {
  using WriteRefused::WriteRefused;
};

enum WriteFlags : unsigned {
  kSharedFile = 0,
  kOwnerOnly = 1,    // holds bank numbers, tax ids or checks: mode 0600
  kCompanyFile = 2,  // the program's own file in one of the company's folders (a bank file, a stored image)
  kNewFile = 4,      // never replaces a file: refused when one stands at the target
  kReplaceAsked = 8, // the caller asked the user already whether to replace the file at the target
};

// Whether a writer asks before it replaces an existing file ("Replace File", through the message
// presenter; the answer No leaves the file as it was and throws WriteDeclined). The program's windows
// turn it on; a run without anyone to ask leaves it off. The program's own files in the company's
// folders (kCompanyFile) and callers that asked already (kReplaceAsked) are not asked about.
void askBeforeReplacing(bool on);
bool asksBeforeReplacing();
// The question asked, for callers that ask before a long run of their own: true to replace.
bool replaceConfirmed(const std::string& target);

// The company whose files no writer may replace: its folder (the database and its companions, its
// mark and lock, and the folders "backups" and ".sessions" in it). Replaces an earlier company's.
void guardCompanyFolder(const std::string& folder);
// A folder of the company's stored files (bank files, attachments, forms): every file in it and below
// is the company's, written only with kCompanyFile. With `existingOnly` (a folder the company shares
// with other files, such as an attachment folder a user named) only the files already in it are.
void guardCompanyFiles(const std::string& folder, bool existingOnly = false);
// Forgets every guard (the company is closed).
void clearCompanyGuards();
// Whether the file begins with the header of an SQLite database (a company's database, any company's).
bool isDatabaseFile(const std::string& path);

// The database files a connection of this process holds open (a company's, or any other): no reader
// or writer of the program opens them, their log or their shared memory outside the engine. A
// descriptor of one's own on such a file, once closed, drops every lock the process holds on it
// (the engine's too), and another station would take this one for gone. Counted: each open is
// forgotten once.
void guardOpenDatabase(const std::string& path);
void forgetOpenDatabase(const std::string& path);
// Whether `path` is, under any name, the file of a database open in this process or its log,
// shared memory or journal (looked at without opening it).
bool isOpenDatabaseFile(const std::string& path);

// The one check of every reader of a file a user or a setting names (imports, attachments, PDF
// overlays, mail attachments, form files, a repair's undo file, pictures): the company's own files
// (as the writers refuse them) and every open database file with its companions are refused, however
// they are spelled; so is anything but a plain file. Empty when the file may be read.
std::string readSourceProblem(const std::string& source);
// Named: a file a user or a setting names, checked as above. Settings: a settings file of the
// program's own (a station's TKSetup.ini, the company's NetNotify.ini ...), which may be one of the
// company's settings files but, whatever links lead to it, never an open database file or a companion.
enum class ReadAs { Named, Settings };
// Opens `source` for reading after that check, the check made on the very file opened (no other
// file can take its name in between). -1 with `problem` set when refused or unreadable.
int openToRead(const std::string& source, std::string& problem, ReadAs as = ReadAs::Named);
// The whole file read through openToRead; false with `problem` set.
bool readWholeFile(const std::string& source, std::string& out, std::string& problem, ReadAs as = ReadAs::Named);

// Why `target` may not be written with `flags`; empty when it may.
std::string writeTargetProblem(const std::string& target, unsigned flags = kSharedFile);

class FileWrite {
 public:
  // Checks the target and makes the temporary file beside it. Throws WriteRefused.
  explicit FileWrite(std::string target, unsigned flags = kSharedFile);
  ~FileWrite();   // an unfinished file is removed; the target stays as it was
  FileWrite(const FileWrite&) = delete;
  FileWrite& operator=(const FileWrite&) = delete;

  const std::string& target() const { return target_; }
  // The temporary file's descriptor, for writers that take one.
  int fd() const { return fd_; }
  // Appends bytes. Throws WriteRefused.
  void write(std::string_view bytes);
  // A file of the process's private temporary folder for writers that only take a file name (PDF,
  // picture libraries): what they leave there is copied in at commit.
  const std::string& staging();
  // Makes the file whole on disk and puts it in place of the target. Throws WriteRefused.
  void commit();

 private:
  std::string target_, name_, temp_, staging_;
  unsigned flags_;
  int dir_ = -1, fd_ = -1;
  bool done_ = false;
};

// Puts a finished file the program made (`from`, in the target's folder) in place of `to`, only when
// `to` is missing or a plain file and not one of the company's files `flags` does not allow.
// Throws WriteRefused.
void placeFile(const std::string& from, const std::string& to, unsigned flags = kSharedFile);

// Writes `bytes` as the whole of `target` through a FileWrite. Throws WriteRefused.
void writeWholeFile(const std::string& target, std::string_view bytes, unsigned flags = kSharedFile);
// Copies the file `source` (a plain file) to `target` through a FileWrite. Throws WriteRefused.
void copyIntoFile(const std::string& source, const std::string& target, unsigned flags = kSharedFile);

}  // namespace rt
