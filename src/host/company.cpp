#include "company.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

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

}  // namespace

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

Company::Company(std::string folder) : folder_(std::move(folder)), db_(std::make_unique<db::Database>()) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(folder_, ec)) {
    fs::create_directories(folder_, ec);
    if (ec) throw std::runtime_error("The company folder " + folder_ + " cannot be created: " + ec.message());
    ::chmod(folder_.c_str(), 0700);
  } else if (!fs::is_directory(folder_, ec)) {
    throw std::runtime_error(folder_ + " is not a folder.");
  }
  twkap::declareDictionary();
  declareHostFiles();
  created_ = !fs::exists(databasePath(), ec);
  check(db_->Open(databasePath(), true), "The company database " + databasePath() + " cannot be opened");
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
  if (!std::filesystem::exists(folder + "/company.db", ec)) return false;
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
    if (name != "company.db" && name != "company.db-wal" && name != "company.db-shm") return false;
  }
  return !ec && !Company::complete(folder.string());
}

constexpr const char* kMakingLock = "making.lock";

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

void Company::checkNewFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::absolute(fs::path(folder)).lexically_normal();
  std::error_code ec;
  if (!fs::exists(target, ec)) return;
  if (!fs::is_directory(target, ec)) throw std::runtime_error(target.string() + " is not a folder.");
  if (!fs::is_empty(target, ec) && !leftByAnInterruptedStart(target))
    throw std::runtime_error("The folder " + target.string() + " holds a company or other files already.");
}

void Company::create(const std::string& folder, const FirstUser& user, const std::function<void(Company&)>& fill) {
  namespace fs = std::filesystem;
  checkNewFolder(folder);
  const fs::path target = fs::absolute(fs::path(folder)).lexically_normal();
  std::error_code ec;
  const bool existed = fs::exists(target, ec);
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

bool Company::hasUsers() { return Access_HostLogin.Records() > 0; }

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
  if (!validUserId(userId)) return false;
  HLG.clear();
  HLG.UserID = userId;
  if (Access_HostLogin.TryFetch(HLG.KeyUserID) != db::Level::Benign) {
    // Spend the same time as a real check, so a missing user cannot be told from a wrong password.
    verifyPassword(password, hashPassword("not a user"));
    return false;
  }
  if (!verifyPassword(password, HLG.PasswordHash.str())) return false;
  HLG.LastLogin = rt::today();
  Access_HostLogin.TryUpdate();
  return true;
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
