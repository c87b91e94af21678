#include "company.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>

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

// The host's own settings of the company, one row per name: the settings the suite hands the
// module (activity log, beeps) and the administrators ("Administrator:" + user id).
struct HostSettingRecord {
  rt::String<40> Name;
  rt::String<250> Value;
  static inline const db::Key KeyName{"KeyName"};
};

db::Buffer<HostSettingRecord> HST{"HostSetting"};
db::Access<HostSettingRecord> Access_HostSetting{HST};

const char kLogActivity[] = "LogUserActivity";
const char kAudibleBeeps[] = "AudibleBeeps";
const char kAdministratorPrefix[] = "Administrator:";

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

std::string setting(const std::string& name) {
  HST.clear();
  HST.Name = name;
  return Access_HostSetting.TryFetch(HST.KeyName) == db::Level::Benign ? HST.Value.str() : std::string();
}

// Writes one setting inside the caller's transaction.
void putSetting(const std::string& name, const std::string& value) {
  HST.clear();
  HST.Name = name;
  const bool exists = Access_HostSetting.TryFetch(HST.KeyName) == db::Level::Benign;
  HST.Value = value;
  check(exists ? Access_HostSetting.Update() : Access_HostSetting.Insert(), "The company settings cannot be saved");
}

bool hasAdministrators() {
  HST.clear();
  HST.Name = kAdministratorPrefix;
  Access_HostSetting.SetFrom(HST.KeyName);
  while (Access_HostSetting.TryNext() == db::Level::Benign) {
    const std::string name = HST.Name.str();
    if (name.rfind(kAdministratorPrefix, 0) != 0) break;
    if (HST.Value.str() == "1") return true;
  }
  return false;
}

bool readSystems() {
  check(twkap::Access_Systems.Set(twkap::SYS.KeyRecordID), "The company settings cannot be read");
  return twkap::Access_Systems.Next() == db::Level::Benign;
}

bool readControl() {
  check(twkap::Access_Control.Set(twkap::CTRL.KeyRecordID), "The company's control record cannot be read");
  return twkap::Access_Control.Next() == db::Level::Benign;
}

bool allLetters(const std::string& text) {
  for (unsigned char c : text)
    if (!std::isalpha(c)) return false;
  return true;
}

void fillUser(const UserEntry& e) {
  twkap::USR.FirstName = e.firstName;
  twkap::USR.LastName = e.lastName;
  twkap::USR.Email = e.email;
  twkap::USR.ChangeVendors = e.changeVendors;
  twkap::USR.PostAPInvoices = e.postAPInvoices;
  twkap::USR.BackupBeforePosting = e.backupBeforePosting;
  twkap::USR.InstantChecks = e.instantChecks;
  twkap::USR.ChangePONumbers = e.changePONumbers;
  twkap::USR.TabRights = e.tabRights;
}

void checkUserEntry(const UserEntry& e) {
  if (rt::clip(e.firstName).empty() && rt::clip(e.lastName).empty())
    throw std::invalid_argument("Enter the user's first or last name.");
  for (char c : e.tabRights)
    if (c != '0' && c != '1') throw std::invalid_argument("Tab rights are ten characters of 0 (hidden) or 1 (shown).");
  if (e.tabRights.size() > 10) throw std::invalid_argument("Tab rights are ten characters of 0 (hidden) or 1 (shown).");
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
    db::dictionary().add(db::FileDecl<HostSettingRecord>("HostSetting", "HST")
                             .field("Name", &HostSettingRecord::Name)
                             .field("Value", &HostSettingRecord::Value)
                             .key("KeyName", {"Name"}, db::Unique | db::Primary | db::NoCase));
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
    twkap::CTRL.CompanyName = "New Company";
    check(twkap::Access_Control.PrimeAutoInc(), "The company's control record cannot be created");
    check(twkap::Access_Control.Insert(), "The company's control record cannot be created");
  }
}

Company::~Company() {
  if (db::Database::current() == db_.get()) db::Database::setCurrent(nullptr);
}

std::string Company::name() {
  if (!readSystems()) return "New Company";
  return twkap::SYS.CompanyName.str();
}

void Company::setName(const std::string& name) {
  db::Transaction tx(5, {twkap::Access_Systems, twkap::Access_Control});
  check(tx.begun(), "The company settings cannot be saved");
  if (!readSystems()) throw std::runtime_error(failure("The company settings cannot be read"));
  twkap::SYS.CompanyName = name;
  check(twkap::Access_Systems.Update(), "The company settings cannot be saved");
  if (readControl()) {
    twkap::CTRL.CompanyName = name;
    check(twkap::Access_Control.Update(), "The company settings cannot be saved");
  }
  check(tx.Commit(), "The company settings cannot be saved");
}

CompanyDetails Company::details() {
  CompanyDetails d;
  if (readSystems()) {
    const auto& s = twkap::SYS;
    d.name = s.CompanyName.str();
    d.address1 = s.Address1.str();
    d.address2 = s.Address2.str();
    d.city = s.City.str();
    d.state = s.State.str();
    d.zip = s.Zip.str();
    d.phone = s.Phone.str();
    d.fax = s.Fax.str();
    d.fedTaxId = s.FedTaxID.str();
    d.attachmentFolder = s.AttachmentFolder.str();
    d.checkDuplicateVendors = s.CheckDuplicateVendors != 0;
    d.vendorChangeNotes = s.VendorChangeNotes != 0;
  }
  d.logUserActivity = setting(kLogActivity) == "1";
  d.audibleBeeps = setting(kAudibleBeeps) == "1";
  return d;
}

void Company::saveDetails(const std::string& actingUser, const CompanyDetails& d) {
  if (!isAdministrator(actingUser))
    throw std::invalid_argument("Only an administrator may change the company's settings.");
  if (rt::clip(d.name).empty()) throw std::invalid_argument("Enter the company's name.");
  if (d.name.size() > 40) throw std::invalid_argument("The company's name is at most 40 characters.");
  if (!d.state.empty() && (d.state.size() != 2 || !allLetters(d.state)))
    throw std::invalid_argument("The state is two letters.");
  if (!d.attachmentFolder.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(d.attachmentFolder, ec))
      throw std::invalid_argument("The attachment folder " + d.attachmentFolder + " does not exist.");
  }
  db::Transaction tx(5, {twkap::Access_Systems, twkap::Access_Control, Access_HostSetting});
  check(tx.begun(), "The company settings cannot be saved");
  if (!readSystems()) throw std::runtime_error(failure("The company settings cannot be read"));
  auto& s = twkap::SYS;
  s.CompanyName = d.name;
  s.Address1 = d.address1;
  s.Address2 = d.address2;
  s.City = d.city;
  s.State = rt::upper(d.state);
  s.Zip = d.zip;
  s.Phone = d.phone;
  s.Fax = d.fax;
  s.FedTaxID = d.fedTaxId;
  s.AttachmentFolder = d.attachmentFolder;
  s.CheckDuplicateVendors = d.checkDuplicateVendors;
  s.VendorChangeNotes = d.vendorChangeNotes;
  check(twkap::Access_Systems.Update(), "The company settings cannot be saved");
  if (readControl()) {
    twkap::CTRL.CompanyName = d.name;
    check(twkap::Access_Control.Update(), "The company settings cannot be saved");
  }
  putSetting(kLogActivity, d.logUserActivity ? "1" : "0");
  putSetting(kAudibleBeeps, d.audibleBeeps ? "1" : "0");
  check(tx.Commit(), "The company settings cannot be saved");
}

std::vector<UserEntry> Company::users() {
  std::vector<UserEntry> list;
  twkap::Access_UserFile.Set(twkap::USR.KeyUserID);
  while (twkap::Access_UserFile.TryNext() == db::Level::Benign) {
    const auto& u = twkap::USR;
    UserEntry e;
    e.userId = u.UserID.str();
    e.firstName = u.FirstName.str();
    e.lastName = u.LastName.str();
    e.email = u.Email.str();
    e.changeVendors = u.ChangeVendors != 0;
    e.postAPInvoices = u.PostAPInvoices != 0;
    e.backupBeforePosting = u.BackupBeforePosting != 0;
    e.instantChecks = u.InstantChecks != 0;
    e.changePONumbers = u.ChangePONumbers != 0;
    e.tabRights = u.TabRights.str();
    list.push_back(std::move(e));
  }
  for (auto& e : list) e.administrator = isAdministrator(e.userId);
  return list;
}

bool Company::isAdministrator(const std::string& userId) {
  // A company made before administrators were recorded counts every user as one.
  if (!hasAdministrators()) return validUserId(userId);
  return setting(kAdministratorPrefix + rt::upper(userId)) == "1";
}

void Company::addUserEntry(const std::string& actingUser, const UserEntry& entry, const std::string& password) {
  if (!isAdministrator(actingUser)) throw std::invalid_argument("Only an administrator may add users.");
  checkUserEntry(entry);
  addUser(rt::upper(entry.userId), password, entry.firstName, entry.lastName);
  saveUser(actingUser, entry);
}

void Company::saveUser(const std::string& actingUser, const UserEntry& entry) {
  if (!isAdministrator(actingUser)) throw std::invalid_argument("Only an administrator may change users.");
  checkUserEntry(entry);
  const std::string id = rt::upper(entry.userId);
  if (!entry.administrator && id == rt::upper(actingUser))
    throw std::invalid_argument("You cannot take away your own administrator right.");
  db::Transaction tx(5, {twkap::Access_UserFile, Access_HostSetting});
  check(tx.begun(), "The user cannot be saved");
  twkap::USR.clear();
  twkap::USR.UserID = id;
  if (twkap::Access_UserFile.TryFetch(twkap::USR.KeyUserID) != db::Level::Benign)
    throw std::invalid_argument("The user " + id + " does not exist.");
  fillUser(entry);
  check(twkap::Access_UserFile.Update(), "The user cannot be saved");
  putSetting(kAdministratorPrefix + id, entry.administrator ? "1" : "0");
  check(tx.Commit(), "The user cannot be saved");
}

void Company::setPassword(const std::string& actingUser, const std::string& userId, const std::string& oldPassword,
                          const std::string& newPassword) {
  const std::string id = rt::upper(userId);
  const bool own = id == rt::upper(actingUser);
  if (own) {
    if (!checkLogin(id, oldPassword)) throw std::invalid_argument("The old password is not correct.");
  } else if (!isAdministrator(actingUser)) {
    throw std::invalid_argument("Only an administrator may set another user's password.");
  }
  if (auto problem = checkNewPassword(newPassword); !problem.empty()) throw std::invalid_argument(problem);
  HLG.clear();
  HLG.UserID = id;
  if (Access_HostLogin.TryFetch(HLG.KeyUserID) != db::Level::Benign)
    throw std::invalid_argument("The user " + id + " does not exist.");
  HLG.PasswordHash = hashPassword(newPassword);
  check(Access_HostLogin.Update(), "The password cannot be saved");
}

bool Company::hasUsers() { return Access_HostLogin.Records() > 0; }

void Company::addUser(const std::string& userId, const std::string& password, const std::string& firstName,
                      const std::string& lastName) {
  if (!validUserId(userId)) throw std::invalid_argument("A user id is one to three letters or digits.");
  if (auto problem = checkNewPassword(password); !problem.empty()) throw std::invalid_argument(problem);
  const bool first = !hasUsers();
  db::Transaction tx(5, {Access_HostLogin, twkap::Access_UserFile, Access_HostSetting});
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
  if (first) putSetting(kAdministratorPrefix + rt::upper(userId), "1");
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
  twkap::GLO.LogUserActivity = setting(kLogActivity) == "1" ? 2 : 0;
  twkap::GLO.AudibleBeeps = setting(kAudibleBeeps) == "1" ? 1 : 0;
  HLG.clear();
  HLG.UserID = userId;
  twkap::USR.clear();
  twkap::USR.UserID = userId;
  if (twkap::Access_UserFile.TryFetch(twkap::USR.KeyUserID) == db::Level::Benign)
    twkap::FullName = rt::clip(twkap::USR.FirstName.str() + " " + twkap::USR.LastName.str());
}

}  // namespace host
