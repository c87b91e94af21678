// Where a user-designed check form's file lies: the one rule that the check printing dispatcher,
// the check form itself, the designer and the checking-account setup share.
#pragma once

#include <functional>
#include <string>

namespace twkap::check_layouts {

inline constexpr const char* kCheckFormFolder = "Forms";  // in the company's data folder

// The company's form folder: `dataPath` + "/Forms".
std::string checkFormFolder(const std::string& dataPath);

// A check form file as a company names it (for an account or for the company): a name inside the
// form folder ("Check.twkform", "Bank/Check.twkform"), or a full path that lies inside that folder.
struct CheckFormFile {
  std::string path;     // the full path, when the name is one the rule admits
  std::string name;     // the name inside the form folder
  std::string problem;  // why the name is refused; empty when it is admitted
};

// Applies the rule to `file` (trailing blanks ignored) without looking at the disk: a blank name,
// a name that leaves the folder ("..", a full path elsewhere, a backslash) is refused.
// `form` names the kind of form in the messages ("check form", "purchase order form").
CheckFormFile checkFormFileName(const std::string& dataPath, const std::string& file, const std::string& form = "check form");

// The same, and the file must exist as a regular file whose real place (links followed) is still
// inside the form folder.  `owner` names whose form it is in the messages ("checking account 1000");
// `form` the kind of form, which the form folder holds besides the checks' (a lien release's, a
// purchase order's).
CheckFormFile existingCheckFormFile(const std::string& dataPath, const std::string& file, const std::string& owner,
                                    const std::string& form = "check form");

// Who may change how checks print (the check forms, an account's check format and form file): the
// host tells, by user id; without a host nobody may.  mayChangeCheckSetup asks for the current user.
void setCheckSetupRight(std::function<bool(const std::string& userId)> right);
bool mayChangeCheckSetup();
inline constexpr const char* kCheckSetupDenied = "Only an administrator may change how checks are printed.";

// The company's own check form file as stored (blank: it has none); false when the company
// settings cannot be read.
bool readCompanyCheckFormFile(std::string& name);
// Makes `name` the company's check form file when it has none yet (a name set meanwhile stays), in
// one unit of work and for a user who may change check set-up; false when it could not be set.
bool adoptCompanyCheckFormFile(const std::string& name);

}  // namespace twkap::check_layouts
