#pragma once
// Password hashing for the host's logins: Argon2id through libsodium, stored as the library's
// self-describing text (algorithm, parameters, salt and hash). No password is ever kept in clear.
#include <string>
#include <string_view>

namespace host {

// Returns the encoded hash of a password; throws std::runtime_error when memory is short.
std::string hashPassword(std::string_view password);

// True when the password matches an encoded hash made by hashPassword.
bool verifyPassword(std::string_view password, const std::string& encodedHash);

// Hashes made and hashes checked by this process so far: what a login costs, counted.
struct PasswordWork {
  long hashes = 0, checks = 0;
};
PasswordWork passwordWork();

// The least a new password must satisfy; returns an empty text when it is acceptable,
// otherwise the message to show.
std::string checkNewPassword(std::string_view password);

}  // namespace host
