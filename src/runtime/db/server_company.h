// db/server_company.h — what a server company grants its clerks beyond the rows of the module's
// files: the files they may only read or not reach at all, and the functions of the company's schema
// through which they change those files with the owner's rights.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/file.h"

namespace db {

// What the clerks' group may do with a file's table on a server company: read and write its rows
// (every file of the module), read them only, or nothing (the logins' password hashes). The owner's
// program grants them at every start; a table the clerks may not write is changed by them only
// through the company's functions (addServerFunction).
enum class ClerkRights { ReadWrite, ReadOnly, None };
void setClerkRights(std::string_view fileName, ClerkRights rights);
ClerkRights clerkRights(std::string_view fileName);

// A function of the company's schema that runs with its owner's rights for the clerks: made by the
// owner's program as `SECURITY DEFINER` with the search path pinned to the company's schema (and
// pg_temp last), executable by the owner and the clerks' group only. `signature` is its argument
// list ("(p_user text, p_hash text)"), `returns` its result type, `body` its PL/pgSQL block
// ("DECLARE ... BEGIN ... END"). Registered once by the program before a company opens.
void addServerFunction(std::string name, std::string signature, std::string returns, std::string body);

// Calls one of the company's functions (addServerFunction) with text arguments on a server company,
// inside the open transaction when there is one; `row` gets its result's first row as text, `columns`
// columns of it. The function's name comes from the program, never from outside. Notify with why
// (driverErrorText()) on an error.
Level callServer(Database& d, std::string_view function, const std::vector<std::string>& args, std::vector<std::string>& row,
                 int columns = 1);

}  // namespace db
