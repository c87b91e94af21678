// db/copy.h — copying a whole company between two databases (a company file and a server company).
#pragma once

#include <functional>
#include <string>

#include "db/file.h"

namespace db {

// Called now and then with the file being copied, the rows copied so far and the rows of the company.
using CopyProgress = std::function<void(const std::string& file, long done, long total)>;

// Copies every declared file of `from` into `to`, rows with their identities and change counters,
// and the auto-numbers handed out, in one transaction: kept only when every file has as many rows
// and the same totals (change counters and amounts) as its source.  The target must hold no
// records.  Answers 0 or a file error number (errorText()/driverErrorText() say why).
int copyCompany(Database& from, Database& to, const CopyProgress& progress = {});

// A reason not to use a server connection setting ("" when it is fine): a password written into it
// (passwords come from the standard password file only) or a setting libpq cannot read.
std::string serverSettingProblem(const std::string& connection);

// The encryption a server connection asks for: the setting's own "sslmode" (in the setting, or in
// the section of the service file it names), else "verify-full": an encrypted connection to a
// server whose certificate a trusted authority signed for the host's name. The environment's
// PGSSLMODE does not lower it. (libpq uses no encryption on a local socket, whatever the mode.)
std::string serverSslMode(const std::string& connection);

}  // namespace db
