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
// AppendOnly: read and added to, never changed or removed (the company's logs). ChangeOnly: read,
// added to and changed, never removed, the change granted column by column (every column, made
// again at every start), so that the clerks hold no right that locks the whole table against
// readers (PostgreSQL's LOCK TABLE beyond ROW EXCLUSIVE needs the table's UPDATE, DELETE or
// TRUNCATE right): the company's settings, which every station reads at its start.
enum class ClerkRights { ReadWrite, ReadOnly, AppendOnly, None, ChangeOnly };
void setClerkRights(std::string_view fileName, ClerkRights rights);
ClerkRights clerkRights(std::string_view fileName);

// A function of the company's schema that runs with its owner's rights for the clerks: made by the
// owner's program as `SECURITY DEFINER` with the search path pinned to the company's schema (and
// pg_temp last), executable by the owner and the clerks' group only. `signature` is its argument
// list ("(p_user text, p_hash text)"), `returns` its result type, `body` its PL/pgSQL block
// ("DECLARE ... BEGIN ... END"). Registered once by the program before a company opens.
void addServerFunction(std::string name, std::string signature, std::string returns, std::string body);

// A table of the company's own that only its functions reach (no right of the clerks' group on it):
// `columns` is its column list ("token text PRIMARY KEY, ..."). Made by the owner's program when
// missing.
void addServerTable(std::string name, std::string columns);

// A guard on a file the clerks' group writes, for what the program lets only some users change:
// on a clerk's login a row is added, removed or changed (beyond the `free` fields, which every user's
// work changes: counters, a run's choices) only under a program session (setServerSession) whose
// user holds `right` — "administrator", or the name of a right field of the users' file
// ("ChangeVendors"). `what` names the change in the refusal ("the checking accounts' banks"). The
// owner's program makes it as a trigger of the company's own (twk_guard) at every start; the owner's
// login passes it. Needs the company's functions twk_acting_user(token) and
// twk_has_right(user, right), registered with addServerFunction.
void guardServerFile(std::string_view fileName, std::string right, std::string what, std::vector<std::string> free);

// The test kit only: from now on every company file this process opens through Database::Open is a
// schema of its own on `server` instead (the store's tests run every case on a server too). The test
// programs' main calls it when the suite is run on a server (TWK_TEST_SERVER); the program never
// does, so nothing in a user's surroundings sends a company file anywhere. Empty: files again.
void routeFileCompaniesToTestServer(const std::string& server);
// The server set so, or "".
const std::string& testServerRoute();
// Fields a posted row keeps as they were written: on a clerk's login a row whose `mark` field holds
// `final` keeps the `kept` fields and that mark (an update that changes any of them is refused, as is
// removing the row), whatever user's session; a row may be added with them, and changed freely
// until it is final. `what` names the fields in the refusal ("the bank account ..."). The owner's
// program makes it as a trigger of the company's own (twk_kept) at every start; the owner's login
// passes it.
void keepServerFields(std::string_view fileName, std::string mark, std::string final, std::vector<std::string> kept,
                      std::string what);

// The tests' server (TWK_TEST_SERVER) only: a test's new company takes the schema of a company of an
// earlier test of the process, or else one of an earlier process of the test program, emptied, its
// tables kept (on, the default), or starts without any table (off: for tests of the tables
// themselves).
void reuseTestCompanies(bool on);

// The program's session on a server company (the token its login function answered), carried by
// the connection (and set again on a new one) for the company's guards.
void setServerSession(Database& d, const std::string& token);

// Calls one of the company's functions (addServerFunction) with text arguments on a server company,
// inside the open transaction when there is one; `row` gets its result's first row as text, `columns`
// columns of it. The function's name comes from the program, never from outside. Notify with why
// (driverErrorText()) on an error.
Level callServer(Database& d, std::string_view function, const std::vector<std::string>& args, std::vector<std::string>& row,
                 int columns = 1);

}  // namespace db
