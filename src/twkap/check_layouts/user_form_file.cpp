/*
 * Decides which file in the company's form folder may serve as a form, and who may change that
 * choice. checkFormFileName settles the path from its text alone. existingCheckFormFile runs it
 * first and goes to the disk only for a name it admitted. Refusals come back as wording in
 * `problem`, not as exceptions. The right to change is answered by a function the host installs,
 * shared by the whole process and guarded by a mutex; adopting a form file asks it, reading the
 * stored name does not.
 */
#include "twkap/check_layouts/user_form_file.h"

#include <filesystem>
#include <mutex>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::check_layouts {

namespace fs = std::filesystem;

namespace {

std::string clipped(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// True when a path taken relative to the form folder does not name something inside it. An empty
// path is what lexically_relative returns when no relative path exists, and "." is the folder
// itself, so both count as outside.
bool leaves(const fs::path& inside) {
  if (inside.empty() || inside == ".") return true;
  for (const auto& part : inside)
    if (part == "..") return true;
  return false;
}

}  // namespace

std::string checkFormFolder(const std::string& dataPath) { return (fs::path(dataPath) / kCheckFormFolder).string(); }

CheckFormFile checkFormFileName(const std::string& dataPath, const std::string& file, const std::string& form) {
  CheckFormFile f;
  const std::string text = clipped(file);
  const fs::path folder = fs::path(checkFormFolder(dataPath)).lexically_normal();
  if (text.empty()) {
    f.problem = "No " + form + " file is named.";
    return f;
  }
  const fs::path p(text);
  fs::path inside;
  if (text.find('\\') != std::string::npos) {
    inside = fs::path("..");  // a path of another system's kind names no file of this folder
  } else if (p.is_absolute()) {
    // Both sides are normalized, so the result is the part below the folder: with "/data/Forms",
    // "/data/Forms/Bank/A.twkform" gives "Bank/A.twkform", while "/data/Other/A.twkform" gives
    // "../Other/A.twkform" and is refused.
    inside = p.lexically_normal().lexically_relative(folder);
  } else {
    // Normalizing first lets "Bank/../A.twkform" through as "A.twkform", while
    // "Bank/../../A.twkform" keeps a leading ".." and is refused.
    inside = p.lexically_normal();
  }
  if (leaves(inside)) {
    f.problem = "The " + form + " file \"" + text + "\" is not inside the company's form folder (" + folder.string() + ").";
    return f;
  }
  f.name = inside.string();
  f.path = (folder / inside).string();
  return f;
}

CheckFormFile existingCheckFormFile(const std::string& dataPath, const std::string& file, const std::string& owner,
                                    const std::string& form) {
  CheckFormFile f = checkFormFileName(dataPath, file, form);
  // Must come before the general test of `problem`: a blank name is refused there too, but here
  // its message is replaced by one that names the owner.
  if (clipped(file).empty()) {
    f.problem = form == "check form" ? "No check form file is set for " + owner +
                                           ", whose check format is the user-designed form (\"Sheetsmith\").|Choose the form in Setup, "
                                           "Checking Accounts."
                                     : "No " + form + " file is set for " + owner + ".";
    return f;
  }
  if (!f.problem.empty()) {
    f.problem += "|It is the " + form + " file of " + owner + ".";
    return f;
  }
  std::error_code ec;
  if (!fs::is_regular_file(f.path, ec)) {
    f.problem = "Sheetsmith filename: " + clipped(file) + " does not exist.|It is the " + form + " file of " + owner + ".";
    return f;
  }
  const fs::path real = fs::weakly_canonical(f.path, ec);
  const fs::path folder = fs::weakly_canonical(checkFormFolder(dataPath), ec);
  if (ec || leaves(real.lexically_relative(folder))) {
    f.problem = "The " + form + " file \"" + clipped(file) + "\" of " + owner + " leads outside the company's form folder.";
    return f;
  }
  return f;
}

namespace {
std::mutex g_rightMutex;
std::function<bool(const std::string&)>& rightHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}
}  // namespace

void setCheckSetupRight(std::function<bool(const std::string& userId)> right) {
  std::lock_guard lock(g_rightMutex);
  rightHook() = std::move(right);
}

bool mayChangeCheckSetup() {
  std::function<bool(const std::string&)> hook;
  {
    std::lock_guard lock(g_rightMutex);
    // Copied under the lock and called after it is released, so a slow hook holds nobody up and
    // one that calls setCheckSetupRight does not deadlock.
    hook = rightHook();
  }
  return hook && hook(rt::clip(UserID.str()));
}

namespace {

std::string storedName(std::string s) {
  s = clipped(s);
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  return s.substr(a);
}

}  // namespace

bool readCompanyCheckFormFile(std::string& name) {
  SystemsRecord s;
  if (!readCompanySettings(s)) return false;
  name = storedName(s.CheckFormFile.str());
  return true;
}

bool adoptCompanyCheckFormFile(const std::string& name) {
  if (!mayChangeCheckSetup() || name.empty()) return false;
  Local<SystemsRecord> s("Systems");
  WorkUnit unit({s.acc});
  // The settings are read again inside the unit of work, so the blank test below sees the current
  // record and not what a caller read earlier.
  if (!unit.ok() || !readCompanySettings(s)) return false;
  // True here means the company has a form file, not that `name` was stored; a caller that needs
  // the name in force has to read it again.
  if (!storedName(s.buf.CheckFormFile.str()).empty()) return true;   // set meanwhile: that one stays
  s.buf.CheckFormFile = name;
  return s.acc.TryUpdate() == db::Level::Benign && unit.commit();
}

}  // namespace twkap::check_layouts
