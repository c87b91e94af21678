#include "twkap/setup/setup_rules.h"

#include <cctype>
#include <mutex>

#include "rt/text.h"
#include "twkap/shared/globals.h"

namespace twkap::setup {

namespace {
std::mutex g_rightMutex;
std::function<bool(const std::string&)>& rightHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}
}  // namespace

std::string capital(std::string s) {
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

void setSetupRight(std::function<bool(const std::string& userId)> right) {
  std::lock_guard lock(g_rightMutex);
  rightHook() = std::move(right);
}

bool maySetUp() {
  std::function<bool(const std::string&)> hook;
  {
    std::lock_guard lock(g_rightMutex);
    hook = rightHook();
  }
  return hook && hook(rt::clip(UserID.str()));
}

std::string typedId(const std::string& text) {
  std::string s = rt::upper(rt::clip(text));
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

std::string idProblem(const std::string& id, const std::string& what, std::size_t length) {
  if (id.empty()) return "Please enter the " + what + ".";
  if (rt::charCount(id) > length)
    return "The " + what + " \"" + id + "\" is longer than the " + std::to_string(length) + " characters it may have.";
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '/' && c != '_')
      return "The " + what + " \"" + id + "\" may hold only letters, digits and the signs - . / _ (no blanks).";
  return "";
}

std::string writeFailure(const std::string& what, bool adding) {
  if (db::errorCode() == db::DuplicateKey)
    return adding ? capital(what) + " is already on file." : "Another record already has the key of " + what + ".";
  if (db::errorCode() == db::RecordChanged)
    return "The " + what + " was changed or deleted by another station meanwhile.  Close the form and open it again.";
  return errorTail((" Saving " + what).c_str());
}

}  // namespace twkap::setup
