// A company's users and logins: the users window's list and saves, password changes, logins with
// their failures recorded and the lock after repeated ones, and the system password. On a clerk's
// connection to a server company none of the logins' rows is read or written directly: the
// company's functions (server_logins.cpp) do it with the owner's rights and check the user's right.
#include <algorithm>
#include <stdexcept>

#include "company.h"
#include "db/server_company.h"
#include "host_files.h"
#include "password.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/pr_files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"

namespace host {

using namespace detail;

namespace {

// The system password's row among the logins: an id no user can have (user ids are letters and digits).
constexpr const char* kSystemPasswordRow = "*SP";

// An unknown or malformed user id costs one password check as a known one does (against a hash
// made once), so the time of an answer does not tell whether the user exists.
const std::string& unknownUserHash() {
  static const std::string hash = hashPassword("no such user");
  return hash;
}

// The user's fields the users window edits, as the company's function takes them (JSON).
// The refusal of a save over a user another station saved after the window showed it.
std::string userChangedElsewhere(const std::string& id) {
  return "The user " + id + " was changed at another station after it was shown here; nothing was saved.  What you typed is "
         "still in the window: choose the user in the list again to see it as it is now.";
}

std::string userFields(const UserEntry& e) {
  auto text = [](const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') out += '\\', out += char(c);
      else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else out += char(c);
    }
    return out + "\"";
  };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  return "{\"FirstName\":" + text(e.firstName) + ",\"LastName\":" + text(e.lastName) + ",\"Email\":" + text(e.email) +
         ",\"MiddleInitial\":" + text(e.middleInitial) + ",\"EmailText\":" + text(e.emailText) +
         ",\"EmailSignature\":" + text(e.emailSignature) + ",\"ReportFont\":" + text(e.reportFont) +
         ",\"ReportFontSize\":" + std::to_string(e.reportFontSize) +
         ",\"ChangeVendors\":" + flag(e.changeVendors) + ",\"PostAPInvoices\":" + flag(e.postAPInvoices) +
         ",\"BackupBeforePosting\":" + flag(e.backupBeforePosting) + ",\"InstantChecks\":" + flag(e.instantChecks) +
         ",\"ChangePONumbers\":" + flag(e.changePONumbers) + ",\"PaySelection\":" + flag(e.paySelection) +
         ",\"VoidChecks\":" + flag(e.voidChecks) + ",\"LienWaivers\":" + flag(e.lienWaivers) +
         ",\"VoidInvoices\":" + flag(e.voidInvoices) + ",\"SeeCheckingBalance\":" + flag(e.seeCheckingBalance) +
         ",\"TabRights\":" + text(e.tabRights) + ",\"EmployeeID\":" + std::to_string(e.employeeId) +
         ",\"Options\":" + text(e.options) + ",\"Administrator\":" + flag(e.administrator) + "}";
}

void refuseIf(const std::string& why) {
  if (!why.empty()) throw std::invalid_argument(why);
}

// Records a failed login of `typed` (on a file or the owner's connection; the company's function
// records a clerk's) and counts it against the login when it exists.
void recordFailure(const std::string& typed, bool known) {
  db::Transaction tx(5, {Access_HostLogin, Access_HostLoginFailure});
  if (tx.begun() != db::Level::Benign) return;
  if (known) {
    HLG.Failures = HLG.Failures + 1;
    if (HLG.Failures >= kFailuresBeforeLock && !HLG.LockedOn) HLG.LockedOn = rt::today();
    if (Access_HostLogin.TryUpdate() != db::Level::Benign) return;
  }
  HLF.clear();
  HLF.UserID = typed;
  HLF.Date = rt::today();
  HLF.Time = rt::clock();
  HLF.Station = stationName();
  HLF.Login = "";
  if (Access_HostLoginFailure.TryInsert() != db::Level::Benign) return;
  tx.Commit();
}

bool fetchLogin(const std::string& id) {
  HLG.clear();
  HLG.UserID = id;
  return validUserId(id) && Access_HostLogin.TryFetch(HLG.KeyUserID) == db::Level::Benign;
}

}  // namespace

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
    e.middleInitial = rt::clip(u.MiddleInitial.str());
    e.emailText = rt::clip(u.EmailText.str());
    e.emailSignature = rt::clip(u.EmailSignature.str());
    e.reportFont = rt::clip(u.ReportFont.str());
    e.reportFontSize = u.ReportFontSize;
    e.changeVendors = u.ChangeVendors != 0;
    e.postAPInvoices = u.PostAPInvoices != 0;
    e.backupBeforePosting = u.BackupBeforePosting != 0;
    e.instantChecks = u.InstantChecks != 0;
    e.changePONumbers = u.ChangePONumbers != 0;
    e.paySelection = u.PaySelection != 0;
    e.voidChecks = u.VoidChecks != 0;
    e.lienWaivers = u.LienWaivers != 0;
    e.voidInvoices = u.VoidInvoices != 0;
    e.seeCheckingBalance = u.SeeCheckingBalance != 0;
    e.tabRights = u.TabRights.str();
    e.employeeId = u.EmployeeID;
    e.options = u.Options.str();
    e.row = twkap::USR.rowId();
    e.rev = twkap::USR.revision();
    list.push_back(std::move(e));
  }
  for (auto& e : list) e.administrator = isAdministrator(e.userId);
  // whether each login is locked: the locked logins' ids, read through the function on a clerk's connection
  std::vector<std::string> locked;
  if (throughServer()) {
    const std::string ids = callServer("twk_locked_users", {serverSession()});
    for (std::size_t a = 0; a < ids.size(); a += 4) locked.push_back(ids.substr(a, 3));
  } else {
    Access_HostLogin.Set(HLG.KeyUserID);
    while (Access_HostLogin.TryNext() == db::Level::Benign)
      if (HLG.LockedOn) locked.push_back(rt::upper(HLG.UserID.str()));
  }
  for (auto& e : list) e.locked = std::find(locked.begin(), locked.end(), rt::upper(e.userId)) != locked.end();
  return list;
}

std::vector<std::pair<uint32_t, std::string>> Company::employees() {
  std::vector<std::pair<uint32_t, std::string>> list;
  twkap::Local<twkap::PREmpRecord> e("PREmp");
  e.acc.Set(twkap::PREmpRecord::KeyEmployeeID);
  while (e.acc.TryNext() == db::Level::Benign) list.emplace_back(e.buf.EmployeeID, rt::clip(e.buf.Name.str()));
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return rt::upper(a.second) < rt::upper(b.second); });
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
  if (throughServer()) {
    if (auto problem = newUserProblem(entry.userId, password); !problem.empty()) throw std::invalid_argument(problem);
    refuseIf(callServer("twk_add_user", {serverSession(), rt::upper(entry.userId), hashPassword(password), userFields(entry)}));
    return;
  }
  addUser(rt::upper(entry.userId), password, entry.firstName, entry.lastName);
  saveUser(actingUser, entry);
}

void Company::saveUser(const std::string& actingUser, const UserEntry& entry, const UserEntry* asRead) {
  if (!isAdministrator(actingUser)) throw std::invalid_argument("Only an administrator may change users.");
  checkUserEntry(entry);
  const std::string id = rt::upper(entry.userId);
  if (!entry.administrator && id == rt::upper(actingUser))
    throw std::invalid_argument("You cannot take away your own administrator right.");
  if (throughServer()) {
    std::string fields = userFields(entry);
    if (asRead)   // the company's function compares them with the user as stored
      fields.insert(fields.size() - 1, ",\"twk_rev\":" + std::to_string(asRead->rev) + ",\"AdministratorRead\":" +
                                           (asRead->administrator ? "1" : "0"));
    refuseIf(callServer("twk_save_user", {serverSession(), id, fields}));
    return;
  }
  db::Transaction tx(5, {twkap::Access_UserFile, Access_HostSetting});
  check(tx.begun(), "The user cannot be saved");
  twkap::USR.clear();
  twkap::USR.UserID = id;
  if (twkap::Access_UserFile.TryFetch(twkap::USR.KeyUserID) != db::Level::Benign)
    throw std::invalid_argument("The user " + id + " does not exist.");
  // the fields the window does not show come from this read; written over the row as the window
  // read it, they are those it read (the store refuses a row changed since)
  if (asRead && (twkap::USR.rowId() != asRead->row || isAdministrator(id) != asRead->administrator))
    throw std::invalid_argument(userChangedElsewhere(id));
  fillUser(entry);
  if (asRead) twkap::USR.setRow(asRead->row, asRead->rev);
  if (twkap::Access_UserFile.TryUpdate() != db::Level::Benign) {
    if (db::errorCode() == db::RecordChanged) throw std::invalid_argument(userChangedElsewhere(id));
    throw std::runtime_error(failure("The user cannot be saved"));
  }
  putSetting(kAdministratorPrefix + id, entry.administrator ? "1" : "0");
  check(tx.Commit(), "The user cannot be saved");
}

void Company::setPassword(const std::string& actingUser, const std::string& userId, const std::string& oldPassword,
                          const std::string& newPassword) {
  const std::string id = rt::upper(userId);
  const bool own = id == rt::upper(actingUser);
  if (throughServer()) {
    if (!own && !isAdministrator(actingUser))
      throw std::invalid_argument("Only an administrator may set another user's password.");
    if (auto problem = checkNewPassword(newPassword); !problem.empty()) throw std::invalid_argument(problem);
    std::string oldHash;
    if (own) {
      const std::string params = callServer("twk_login_params", {id});
      oldHash = params.empty() ? std::string() : hashWithParameters(params, oldPassword);
    }
    refuseIf(callServer("twk_set_password", {serverSession(), id, oldHash, hashPassword(newPassword)}));
    return;
  }
  if (own) {
    if (!checkLogin(id, oldPassword)) throw std::invalid_argument("The old password is not correct.");
  } else if (!isAdministrator(actingUser)) {
    throw std::invalid_argument("Only an administrator may set another user's password.");
  }
  if (auto problem = checkNewPassword(newPassword); !problem.empty()) throw std::invalid_argument(problem);
  if (!fetchLogin(id)) throw std::invalid_argument("The user " + id + " does not exist.");
  HLG.PasswordHash = hashPassword(newPassword);
  HLG.Failures = 0;   // a new password given by the administrator unlocks the login
  HLG.LockedOn = 0;
  check(Access_HostLogin.Update(), "The password cannot be saved");
}

void Company::unlockUser(const std::string& actingUser, const std::string& userId) {
  if (!isAdministrator(actingUser)) throw std::invalid_argument("Only an administrator may unlock a user.");
  const std::string id = rt::upper(userId);
  if (throughServer()) {
    refuseIf(callServer("twk_unlock_user", {serverSession(), id}));
    return;
  }
  if (!fetchLogin(id)) throw std::invalid_argument("The user " + id + " does not exist.");
  HLG.Failures = 0;
  HLG.LockedOn = 0;
  check(Access_HostLogin.Update(), "The user cannot be unlocked");
}

std::vector<LoginFailure> Company::loginFailures(std::size_t newest) {
  std::vector<LoginFailure> out;
  Access_HostLoginFailure.Set(HLF.KeyWhen);
  if (Access_HostLoginFailure.TryPrevious() != db::Level::Benign) return out;
  do {
    LoginFailure f;
    f.userId = HLF.UserID.str();
    f.date = HLF.Date;
    f.time = HLF.Time;
    f.station = HLF.Station.str();
    f.login = HLF.Login.str();
    out.push_back(std::move(f));
  } while (out.size() < newest && Access_HostLoginFailure.TryPrevious() == db::Level::Benign);
  return out;
}

bool Company::hasUsers() {
  if (throughServer()) return callServer("twk_has_users", {}) == "y";
  Access_HostLogin.Set(HLG.KeyUserID);
  while (Access_HostLogin.TryNext() == db::Level::Benign)
    if (HLG.UserID.str() != kSystemPasswordRow) return true;
  return false;
}

std::string Company::newUserProblem(const std::string& userId, const std::string& password) {
  if (!validUserId(userId)) return "A user id is one to three letters or digits.";
  return checkNewPassword(password);
}

void Company::addUser(const std::string& userId, const std::string& password, const std::string& firstName,
                      const std::string& lastName) {
  if (auto problem = newUserProblem(userId, password); !problem.empty()) throw std::invalid_argument(problem);
  if (throughServer())
    throw std::invalid_argument("The company has no user yet: its owner (role " + database().serverRoles().owner +
                                ") starts the program first and makes the administrator.");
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
  twkap::USR.PaySelection = twkap::USR.VoidChecks = twkap::USR.LienWaivers = twkap::USR.VoidInvoices = 1;
  twkap::USR.SeeCheckingBalance = 1;
  // A company file is copied before each of their postings; one on a database server is backed up
  // there, and a copy the program cannot make is not asked for at every posting.
  twkap::USR.BackupBeforePosting = database().isServer() ? 0 : 1;
  check(twkap::Access_UserFile.Insert(), "The user cannot be added");
  if (first) putSetting(kAdministratorPrefix + rt::upper(userId), "1");
  check(tx.Commit(), "The user cannot be added");
}

LoginResult Company::login(const std::string& userId, const std::string& password) {
  // made before anything is looked up, so that only the process's first login of any kind pays for it
  (void)unknownUserHash();
  if (throughServer()) {
    // The stored hash never leaves the server: its parameters come back, the password's hash made
    // with them goes in, and the company's function compares, counts a failure and locks.
    const std::string params = validUserId(userId) ? callServer("twk_login_params", {userId}) : std::string();
    const std::string hash = params.empty() ? (verifyPassword(password, unknownUserHash()), std::string("-"))
                                            : hashWithParameters(params, password);
    // the attempt is counted (committed) before its answer is asked for
    const std::string ticket = callServer("twk_login", {userId, hash, stationName()});
    const std::string answer = callServer("twk_login_answer", {ticket});
    if (answer.rfind("ok ", 0) == 0) {
      serverSession() = answer.substr(3);
      db::setServerSession(*db_, serverSession());
      return LoginResult::Accepted;
    }
    return answer == "locked" ? LoginResult::Locked : LoginResult::Refused;
  }
  const bool known = fetchLogin(userId);
  if (!known) {
    verifyPassword(password, unknownUserHash());
    recordFailure(userId.substr(0, 20), false);
    return LoginResult::Refused;
  }
  if (HLG.LockedOn) {
    recordFailure(userId.substr(0, 20), false);
    return LoginResult::Locked;
  }
  if (!verifyPassword(password, HLG.PasswordHash.str())) {
    recordFailure(rt::upper(userId), true);
    return HLG.LockedOn ? LoginResult::Locked : LoginResult::Refused;
  }
  HLG.LastLogin = rt::today();
  HLG.Failures = 0;
  Access_HostLogin.TryUpdate();
  return LoginResult::Accepted;
}

bool Company::checkLogin(const std::string& userId, const std::string& password) {
  return login(userId, password) == LoginResult::Accepted;
}

void Company::setSystemPassword(const std::string& password) {
  if (auto problem = checkNewPassword(password); !problem.empty()) throw std::invalid_argument(problem);
  if (throughServer()) {
    refuseIf(callServer("twk_set_system_password", {serverSession(), hashPassword(rt::upper(password))}));
    return;
  }
  HLG.clear();
  HLG.UserID = kSystemPasswordRow;
  const bool exists = Access_HostLogin.TryFetch(HLG.KeyUserID) == db::Level::Benign;
  HLG.PasswordHash = hashPassword(rt::upper(password));
  if (!exists) HLG.Created = rt::today();
  check(exists ? Access_HostLogin.Update() : Access_HostLogin.Insert(), "The system password cannot be saved");
}

bool Company::hasSystemPassword() {
  if (throughServer()) return !callServer("twk_system_password_params", {}).empty();
  HLG.clear();
  HLG.UserID = kSystemPasswordRow;
  return Access_HostLogin.TryFetch(HLG.KeyUserID) == db::Level::Benign;
}

bool Company::checkSystemPassword(const std::string& password) {
  if (throughServer()) {
    const std::string params = callServer("twk_system_password_params", {});
    if (params.empty()) return false;
    return callServer("twk_check_system_password", {hashWithParameters(params, rt::upper(password))}) == "y";
  }
  HLG.clear();
  HLG.UserID = kSystemPasswordRow;
  if (Access_HostLogin.TryFetch(HLG.KeyUserID) != db::Level::Benign) return false;
  return verifyPassword(rt::upper(password), HLG.PasswordHash.str());
}

}  // namespace host
