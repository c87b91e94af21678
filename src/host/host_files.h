// The host's own files of a company (its logins, settings, failed logins and the server sessions of
// its logins) and the helpers the company's code shares about them.
#pragma once

#include <cstdint>
#include <string>

#include "db/file.h"
#include "rt/text.h"

namespace host {

struct UserEntry;

namespace detail {

// The host's logins: one row per user, holding only the password's salted hash, with the failed
// logins since the last good one and the day the login was locked (0: not locked).
struct HostLoginRecord {
  rt::String<3> UserID;
  rt::String<128> PasswordHash;
  int32_t Created = 0;
  int32_t LastLogin = 0;
  int32_t Failures = 0;
  int32_t LockedOn = 0;
  static inline const db::Key KeyUserID{"KeyUserID"};
};

// The host's own settings of the company, one row per name: the settings the suite hands the
// module (activity log, beeps) and the administrators ("Administrator:" + user id).
struct HostSettingRecord {
  rt::String<40> Name;
  rt::String<250> Value;
  static inline const db::Key KeyName{"KeyName"};
};

// A failed login: the user id typed, when, the workstation, and the database login it came through.
struct HostLoginFailureRecord {
  rt::String<20> UserID;
  int32_t Date = 0;
  int32_t Time = 0;
  rt::String<60> Station;
  rt::String<63> Login;
  static inline const db::Key KeyWhen{"KeyWhen"};
};

// A login's session on a server company: the token the functions of the company take as proof of
// the program's user, bound to the database login that logged in.
struct HostSessionRecord {
  rt::String<64> Token;
  rt::String<3> UserID;
  rt::String<63> Login;
  int32_t Date = 0;
  static inline const db::Key KeyToken{"KeyToken"};
};

extern db::Buffer<HostLoginRecord> HLG;
extern db::Access<HostLoginRecord> Access_HostLogin;
extern db::Buffer<HostSettingRecord> HST;
extern db::Access<HostSettingRecord> Access_HostSetting;
extern db::Buffer<HostLoginFailureRecord> HLF;
extern db::Access<HostLoginFailureRecord> Access_HostLoginFailure;

inline constexpr const char* kAdministratorPrefix = "Administrator:";
// Failed logins in a row after which a login is locked until an administrator unlocks it.
inline constexpr int kFailuresBeforeLock = 5;

std::string failure(const std::string& what);
void check(db::Level level, const std::string& what);
bool validUserId(const std::string& id);
std::string setting(const std::string& name);
void putSetting(const std::string& name, const std::string& value);
bool hasAdministrators();
void fillUser(const UserEntry& e);
void checkUserEntry(const UserEntry& e);

// A clerk's connection to a server company: the logins and settings are changed only through the
// company's functions (server_logins.cpp), never written directly.
bool throughServer();
// The proof of the logged-in user that those functions take (set at login, blank before).
std::string& serverSession();
// Registers the company's functions and the clerks' rights on the host's files (declareHostFiles).
void declareServerLogins();
// Calls one of those functions; its answer (first column). Throws std::runtime_error.
std::string callServer(const std::string& function, const std::vector<std::string>& args);
// The password's hash for a stored hash's parameters (algorithm, costs, salt: all but its last part),
// as the stored hash reads when the password is the right one.
std::string hashWithParameters(const std::string& parameters, const std::string& password);
// This workstation's name, for the record of a failed login.
std::string stationName();

}  // namespace detail
}  // namespace host
