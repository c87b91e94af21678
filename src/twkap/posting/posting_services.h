// The module's posting services behind the suite's entries (suite/posting_services.h).
#pragma once

#include <string>

namespace twkap {

// A consistent copy of the company's database in its "backups" folder under a dated name; the
// oldest copies beyond the company's count to keep (10 when not set) are removed. Returns the
// copy's path, or blank with `why` set.
std::string prePostingBackup(std::string& why);
// The Back Up Data Files buttons: the backup the suite's service makes, then where it was written
// (a company on a server, or a backup that failed, is told by the service itself).
void backUpOnDemand();
// What the backup before posting says on a company kept on a database server, which is backed up
// on the server, not by the program.
inline constexpr const char* kServerBackupText =
    "This company is kept on a database server, and a company on a server is backed up on the server (by its "
    "administrator, for example with pg_dump), not by this program: no copy was made here before posting.";

}  // namespace twkap
