/*
 * Hashes and verifies login passwords through libsodium and counts both kinds of work for the
 * whole process. Each operation initialises the library first and is counted before its result is
 * known, so failed attempts count too.
 */
#include "password.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace host {

namespace {
std::atomic<long> hashes{0}, checks{0};

void initSodium() {
  // Runs once, even with several threads; a failed start is remembered, and every later call
  // throws.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("The password library could not be initialised.");
}
}  // namespace

std::string hashPassword(std::string_view password) {
  initSodium();
  ++hashes;
  char out[crypto_pwhash_STRBYTES];
  // A fresh random salt goes into each hash, so equal passwords give different texts and must be
  // compared with verifyPassword.
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("Not enough memory to protect the password.");
  return out;
}

bool verifyPassword(std::string_view password, const std::string& encodedHash) {
  initSodium();
  ++checks;
  // A stored hash must leave room for its terminating zero within the library's size.
  if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

PasswordWork passwordWork() { return {hashes.load(), checks.load()}; }

std::string checkNewPassword(std::string_view password) {
  if (password.size() < 8) return "The password must be at least 8 characters long.";
  if (password.size() > 256) return "The password must be at most 256 characters long.";
  return {};
}

}  // namespace host
