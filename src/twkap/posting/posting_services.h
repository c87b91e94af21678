// The module's posting services behind the suite's entries (suite/posting_services.h).
#pragma once

#include <string>

namespace twkap {

// A consistent copy of the company's database in its "backups" folder under a dated name; the
// oldest copies beyond the company's count to keep (10 when not set) are removed. Returns the
// copy's path, or blank with `why` set.
std::string prePostingBackup(std::string& why);

}  // namespace twkap
