#include "company.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>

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

Company::Company(std::string folder, std::string server)
    : folder_(std::move(folder)), server_(std::move(server)), db_(std::make_unique<db::Database>()) {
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
  if (server_.empty()) {
    created_ = !fs::exists(databasePath(), ec);
    check(db_->Open(databasePath(), true), "The company database " + databasePath() + " cannot be opened");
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
