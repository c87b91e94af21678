#include "company.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "db/copy.h"
#include "db/file.h"
#include "password.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"

namespace host {

namespace {

// The host's logins: one row per user, holding only the password's salted hash.
struct HostLoginRecord {
  rt::String<3> UserID;
  rt::String<128> PasswordHash;
  int32_t Created = 0;
  int32_t LastLogin = 0;
  static inline const db::Key KeyUserID{"KeyUserID"};
};

db::Buffer<HostLoginRecord> HLG{"HostLogin"};
db::Access<HostLoginRecord> Access_HostLogin{HLG};

std::string failure(const std::string& what) {
  return what + " (" + db::errorText() + (db::driverErrorText().empty() ? "" : ": " + db::driverErrorText()) +
         ")";
}

void check(db::Level level, const std::string& what) {
  if (level != db::Level::Benign) throw std::runtime_error(failure(what));
}

bool validUserId(const std::string& id) {
  if (id.empty() || id.size() > 3) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c)) return false;
  return true;
}

constexpr const char* kCompanyMark = "company.info";

// Makes a file or folder of the company owner-only; refuses one that cannot be made so.
void keepPrivate(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  if ((st.st_mode & 07777) == mode) return;
  if (::chmod(path.c_str(), mode) != 0)
    throw std::runtime_error("The company file " + path + " cannot be made private to its owner (" +
                             std::strerror(errno) + "); it is not opened.");
}

// Held in a company folder while a start is making it (see Company::create).
constexpr const char* kMakingLock = "making.lock";

// A folder with nothing in it but the lock of the start that is making the company there.
bool emptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename() != kMakingLock) return false;
  return !ec;
}

std::string stampNow(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string damagedAdvice(const std::string& folder) {
  return companyBackups(folder).empty()
             ? " There is no backup of the company in " + backupFolder(folder) + "."
             : " It can be restored from one of its backups in " + backupFolder(folder) + ".";
}

}  // namespace

std::string backupFolder(const std::string& companyFolder) { return companyFolder + "/backups"; }

std::vector<CompanyBackup> companyBackups(const std::string& companyFolder) {
  namespace fs = std::filesystem;
  std::vector<CompanyBackup> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(backupFolder(companyFolder), ec)) {
    const std::string name = e.path().filename().string();
    // company-YYYYMMDD-HHMMSS.db, or with hundredths (company-YYYYMMDD-HHMMSScc.db) from a posting
    if ((name.size() != 26 && name.size() != 28) || name.rfind("company-", 0) != 0 ||
        name.substr(name.size() - 3) != ".db" || name[16] != '-')
      continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    const std::string d = name.substr(8, 8), t = name.substr(17, name.size() - 20);
    if (!std::all_of(d.begin(), d.end(), ::isdigit) || !std::all_of(t.begin(), t.end(), ::isdigit)) continue;
    out.push_back({e.path().string(), d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " +
                                          t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2)});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path > b.path; });
  return out;
}

void restoreCompany(const std::string& companyFolder, const std::string& backupPath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(backupPath, ec);
  const auto backups = companyBackups(companyFolder);
  if (std::none_of(backups.begin(), backups.end(),
                   [&](const auto& b) { return fs::weakly_canonical(b.path, ec) == wanted; }))
    throw std::runtime_error(backupPath + " is not a backup of the company in " + companyFolder + ".");
  check(db::Database::Restore(backupPath, companyFolder + "/company.db", stampNow("%Y%m%d-%H%M%S")),
        "The company cannot be restored from " + backupPath);
}

void declareHostFiles() {
  static const bool declared = [] {
    db::dictionary().add(db::FileDecl<HostLoginRecord>("HostLogin", "HLG")
                             .field("UserID", &HostLoginRecord::UserID)
                             .field("PasswordHash", &HostLoginRecord::PasswordHash)
                             .date("Created", &HostLoginRecord::Created)
                             .date("LastLogin", &HostLoginRecord::LastLogin)
                             .key("KeyUserID", {"UserID"}, db::Unique | db::Primary | db::NoCase));
    return true;
  }();
  (void)declared;
}

Company::Company(std::string folder, std::string server)
    : folder_(std::move(folder)), server_(std::move(server)), db_(std::make_unique<db::Database>()) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(folder_, ec)) {
    fs::create_directories(folder_, ec);
    if (ec) throw std::runtime_error("The company folder " + folder_ + " cannot be created: " + ec.message());
  } else if (!fs::is_directory(folder_, ec)) {
    throw std::runtime_error(folder_ + " is not a folder.");
  }
  keepPrivate(folder_, 0700);
  const std::string path = databasePath();
  struct stat st {};
  if (!server_.empty()) {
    // the records live on the server; the folder keeps only the settings files
  } else if (::lstat(path.c_str(), &st) != 0) {
    // A new company only in a new or empty folder: a folder with company files but no database is
    // a company that lost it, never a place for a new one.
    if (!emptyFolder(folder_))
      throw DamagedCompany("The company folder " + folder_ + " holds no company database (" + path +
                               " is missing), so it is not opened." + damagedAdvice(folder_),
                           folder_);
    created_ = true;
  } else if (!S_ISREG(st.st_mode)) {
    throw std::runtime_error("The company database " + path + " is not a plain file; it is not opened.");
  } else if (st.st_size == 0) {
    throw DamagedCompany("The company database " + path + " is empty, so it is not opened." + damagedAdvice(folder_),
                         folder_);
  } else if (st.st_size < 512) {  // shorter than the smallest database: the engine would start it anew
    throw DamagedCompany("The company database " + path + " is damaged (too short), so it is not opened." +
                             damagedAdvice(folder_),
                         folder_);
  }
  twkap::declareDictionary();
  declareHostFiles();
  if (server_.empty()) {
    if (created_) {
      // The folder is marked as a company's, so that it is known for one even if its database is lost.
      std::ofstream(folder_ + "/" + kCompanyMark) << "This folder holds a company of the payables module; "
                                                     "its database is company.db, its backups are in backups/.\n";
      keepPrivate(folder_ + "/" + kCompanyMark, 0600);
      // made owner-only from its first byte
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) throw std::runtime_error("The company database " + path + " cannot be created: " + std::strerror(errno));
      ::close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) keepPrivate(path + suffix, 0600);
    db::Level opened = db_->Open(path, false);
    if (opened != db::Level::Benign && db::errorCode() != db::DriverError)
      check(opened, "The company database " + path + " cannot be opened");
    if (opened != db::Level::Benign || (!created_ && db_->QuickCheck() != db::Level::Benign)) {
      const std::string why = db::driverErrorText();
      db_->Close();
      throw DamagedCompany("The company database " + path + " is damaged (" + why + "), so it is not opened." +
                               damagedAdvice(folder_),
                           folder_);
    }
    for (const char* suffix : {"-wal", "-shm"}) keepPrivate(path + suffix, 0600);
  } else {
    if (std::string problem = db::serverSettingProblem(server_); !problem.empty()) throw std::runtime_error(problem);
    check(db_->OpenServer(server_), "The company's database server cannot be reached");
    created_ = !db_->fileExists("Systems");   // the schema is made on first use
  }
  db::Database::setCurrent(db_.get());
  check(db_->CreateAll(), "The company's files cannot be created");
  if (created_ || twkap::Access_Systems.Records() == 0) {
    twkap::SYS.clear();
    twkap::SYS.CompanyName = "New Company";
    check(twkap::Access_Systems.PrimeAutoInc(), "The company settings cannot be created");
    check(twkap::Access_Systems.Insert(), "The company settings cannot be created");
  }
  if (twkap::Access_Control.Records() == 0) {
    twkap::CTRL.clear();
    check(twkap::Access_Control.PrimeAutoInc(), "The company's control record cannot be created");
    check(twkap::Access_Control.Insert(), "The company's control record cannot be created");
  }
}

bool Company::complete(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::exists(folder + "/company.db", ec)) {
    // A folder marked as a company's that lost its database is a damaged company, never the place
    // for a new one.
    if (std::filesystem::exists(folder + "/" + kCompanyMark, ec) || std::filesystem::exists(backupFolder(folder), ec))
      throw DamagedCompany("The company folder " + folder + " holds no company database (" + folder +
                               "/company.db is missing), so it is not opened." + damagedAdvice(folder),
                           folder);
    return false;
  }
  Company c(folder);
  return c.hasUsers();
}

namespace {

// A folder the new company may take: none there, an empty one, or one left by an interrupted
// start (a company database without a user, and nothing else of the user's).
bool leftByAnInterruptedStart(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name != "company.db" && name != "company.db-wal" && name != "company.db-shm" && name != kCompanyMark)
      return false;
  }
  return !ec && !Company::complete(folder.string());
}

// Folders beside `target` in which a start that was killed began making the company: their lock
// is no longer held.  A start still making one holds its lock, so its folder is left alone.
void removeAbandonedStaging(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const std::string prefix = "." + target.filename().string() + ".new-";
  std::error_code ec;
  std::vector<fs::path> abandoned;
  for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
    if (e.path().filename().string().rfind(prefix, 0) != 0) continue;
    const int fd = ::open((e.path() / kMakingLock).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) abandoned.push_back(e.path());
    ::close(fd);
  }
  for (const auto& p : abandoned) fs::remove_all(p, ec);
}

}  // namespace

void Company::create(const std::string& folder, const FirstUser& user, const std::function<void(Company&)>& fill) {
  namespace fs = std::filesystem;
  const fs::path target = fs::absolute(fs::path(folder)).lexically_normal();
  std::error_code ec;
  const bool existed = fs::exists(target, ec);
  if (existed && !fs::is_directory(target, ec)) throw std::runtime_error(target.string() + " is not a folder.");
  if (existed && !fs::is_empty(target, ec) && !leftByAnInterruptedStart(target))
    throw std::runtime_error("The folder " + target.string() + " holds a company or other files already.");
  fs::create_directories(target.parent_path(), ec);
  std::string staging = (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
  if (!::mkdtemp(staging.data()))
    throw std::runtime_error("The company folder " + target.string() + " cannot be created: " + std::strerror(errno));
  struct Cleanup {
    std::string path;
    int lock = -1;
    ~Cleanup() {
      std::error_code ignored;
      if (!path.empty()) fs::remove_all(path, ignored);
      if (lock >= 0) ::close(lock);
    }
  } cleanup{staging};
  // Held while the company is being made; a start killed meanwhile loses it, and the next start
  // removes what it left.
  const std::string lockFile = staging + "/" + kMakingLock;
  cleanup.lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (cleanup.lock < 0 || ::flock(cleanup.lock, LOCK_EX) != 0)
    throw std::runtime_error("The company folder " + target.string() + " cannot be created: " + std::strerror(errno));
  removeAbandonedStaging(target);
  {
    Company c(staging);
    c.addUser(user.userId, user.password, user.firstName, user.lastName);
    if (fill) fill(c);
  }  // closed: the database is whole in its file before the folder moves
  ::unlink(lockFile.c_str());  // not part of the company; the folder is still held until renamed
  // A folder left by an interrupted start is moved aside first; an empty one is replaced by the rename.
  std::string aside;
  if (existed && !fs::is_empty(target, ec)) {
    aside = (target.parent_path() / ("." + target.filename().string() + ".old-XXXXXX")).string();
    if (!::mkdtemp(aside.data()) || ::rename(target.c_str(), (aside + "/company").c_str()) != 0)
      throw std::runtime_error("The company folder " + target.string() + " cannot be replaced: " + std::strerror(errno));
  }
  if (::rename(staging.c_str(), target.c_str()) != 0) {
    const int error = errno;
    if (!aside.empty()) {
      ::rename((aside + "/company").c_str(), target.c_str());
      fs::remove_all(aside, ec);
    }
    throw std::runtime_error("The company folder " + target.string() + " cannot be created: " + std::strerror(error));
  }
  cleanup.path = aside;  // the interrupted start's leftovers go; the new company stays
}

std::string Company::backup() {
  const std::string folder = backupFolder(folder_);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("The backup folder " + folder + " cannot be created: " + std::strerror(errno));
  keepPrivate(folder, 0700);
  std::string path = folder + "/company-" + stampNow("%Y%m%d-%H%M%S") + ".db";
  for (int wait = 0; ::access(path.c_str(), F_OK) == 0 && wait < 3; ++wait) {  // one a second
    ::sleep(1);
    path = folder + "/company-" + stampNow("%Y%m%d-%H%M%S") + ".db";
  }
  check(db_->Backup(path), "The company cannot be backed up to " + path);
  return path;
}

Company::~Company() {
  if (db::Database::current() == db_.get()) db::Database::setCurrent(nullptr);
}

std::string Company::name() {
  check(twkap::Access_Systems.Set(twkap::SYS.KeyRecordID), "The company settings cannot be read");
  if (twkap::Access_Systems.Next() != db::Level::Benign) return "New Company";
  return twkap::SYS.CompanyName.str();
}

void Company::setName(const std::string& name) {
  check(twkap::Access_Systems.Set(twkap::SYS.KeyRecordID), "The company settings cannot be read");
  check(twkap::Access_Systems.Next(), "The company settings cannot be read");
  twkap::SYS.CompanyName = name;
  check(twkap::Access_Systems.Update(), "The company settings cannot be saved");
}

bool Company::hasUsers() {
  Access_HostLogin.Set(HLG.KeyUserID);
  while (Access_HostLogin.TryNext() == db::Level::Benign)
    if (HLG.UserID.str() != "*SP") return true;
  return false;
}

void Company::addUser(const std::string& userId, const std::string& password, const std::string& firstName,
                      const std::string& lastName) {
  if (!validUserId(userId)) throw std::invalid_argument("A user id is one to three letters or digits.");
  if (auto problem = checkNewPassword(password); !problem.empty()) throw std::invalid_argument(problem);
  db::Transaction tx(5, {Access_HostLogin, twkap::Access_UserFile});
  check(tx.begun(), "The user cannot be added");
  HLG.clear();
  HLG.UserID = userId;
  HLG.PasswordHash = hashPassword(password);
  HLG.Created = rt::today();
  if (Access_HostLogin.TryInsert() != db::Level::Benign) {
    if (db::errorCode() == db::DuplicateKey) throw std::invalid_argument("The user " + userId + " exists already.");
    throw std::runtime_error(failure("The user cannot be added"));
  }
  twkap::USR.clear();
  twkap::USR.UserID = userId;
  twkap::USR.FirstName = firstName;
  twkap::USR.LastName = lastName;
  // The administrator holds every right the module tests.
  twkap::USR.ChangeVendors = 1;
  twkap::USR.PostAPInvoices = 1;
  twkap::USR.InstantChecks = 1;
  twkap::USR.ChangePONumbers = 1;
  check(twkap::Access_UserFile.Insert(), "The user cannot be added");
  check(tx.Commit(), "The user cannot be added");
}

bool Company::checkLogin(const std::string& userId, const std::string& password) {
  // An unknown or malformed user id costs one password check as a known one does (against a hash
  // made once), so the time of an answer does not tell whether the user exists.
  static const std::string unknownUserHash = hashPassword("no such user");
  bool known = validUserId(userId);
  if (known) {
    HLG.clear();
    HLG.UserID = userId;
    known = Access_HostLogin.TryFetch(HLG.KeyUserID) == db::Level::Benign;
  }
  if (!known) {
    verifyPassword(password, unknownUserHash);
    return false;
  }
  if (!verifyPassword(password, HLG.PasswordHash.str())) return false;
  HLG.LastLogin = rt::today();
  Access_HostLogin.TryUpdate();
  return true;
}

namespace {
// The system password's row among the logins: an id no user can have (user ids are letters and digits).
constexpr const char* kSystemPasswordRow = "*SP";
}  // namespace

void Company::setSystemPassword(const std::string& password) {
  if (auto problem = checkNewPassword(password); !problem.empty()) throw std::invalid_argument(problem);
  HLG.clear();
  HLG.UserID = kSystemPasswordRow;
  const bool exists = Access_HostLogin.TryFetch(HLG.KeyUserID) == db::Level::Benign;
  HLG.PasswordHash = hashPassword(rt::upper(password));
  if (!exists) HLG.Created = rt::today();
  check(exists ? Access_HostLogin.Update() : Access_HostLogin.Insert(), "The system password cannot be saved");
}

bool Company::hasSystemPassword() {
  HLG.clear();
  HLG.UserID = kSystemPasswordRow;
  return Access_HostLogin.TryFetch(HLG.KeyUserID) == db::Level::Benign;
}

bool Company::checkSystemPassword(const std::string& password) {
  HLG.clear();
  HLG.UserID = kSystemPasswordRow;
  if (Access_HostLogin.TryFetch(HLG.KeyUserID) != db::Level::Benign) return false;
  return verifyPassword(rt::upper(password), HLG.PasswordHash.str());
}

void Company::setGlobals(const std::string& userId, const std::string& settingsFolder) {
  twkap::DataPath = folder_;
  twkap::ControlPath = folder_;
  twkap::IniPath = settingsFolder;
  twkap::AppDataFolder = settingsFolder;
  twkap::UserID = userId;
  twkap::CompanyID = "1";
  twkap::CompanyName = name();
  HLG.clear();
  HLG.UserID = userId;
  twkap::USR.clear();
  twkap::USR.UserID = userId;
  if (twkap::Access_UserFile.TryFetch(twkap::USR.KeyUserID) == db::Level::Benign)
    twkap::FullName = rt::clip(twkap::USR.FirstName.str() + " " + twkap::USR.LastName.str());
}

}  // namespace host
