// The company's own records that the payables module reads from the rest of the suite, kept from
// the Setup menu: the chart of accounts, fiscal periods, cost codes, jobs with their budget lines and
// change orders, equipment with its cost categories, inventory items with their units, locations
// with their bins, and customers.
//
// Every write here is one unit of work and checks, in the routine that writes whatever window calls
// it: the user's right (an administrator, as the host tells through setSetupRight), the record's
// ids (length, characters, unique), the accounts, codes and ids it names (on file), and for a
// delete, that nothing on file still uses the record (the message names what does).  A routine
// answers "" when it wrote, else the reason in the user's words; the buffer it was given then holds
// what was typed again (and on success the row as stored, so a list can highlight it).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "db/file.h"
#include "twkap/shared/record_work.h"

namespace twkap::setup {

// Who may keep these records: the host tells, by user id; without a host nobody may.
void setSetupRight(std::function<bool(const std::string& userId)> right);
bool maySetUp();   // for the current user (UserID)
inline constexpr const char* kSetupDenied =
    "Only an administrator may change the company's accounts, periods, jobs, equipment, items and customers.";

// An id the user typed, upper-cased and without blanks at either end.
std::string typedId(const std::string& text);
// Why `id` cannot be an id of `what` of at most `length` characters (letters, digits and - . / _
// only); "" when it can.
std::string idProblem(const std::string& id, const std::string& what, std::size_t length);

// ---- writing one record --------------------------------------------------------------------------

// Writes the record in `b` as a new row (adding: numbered first when its file numbers its records)
// or over the row it was read from, in one unit of work after `check` (run inside the unit, reading
// through buffers of its own; "" lets the write go on) and before `after` (what the write changes
// beside it, in the same unit).  `what` names the record in messages ("account 5100").  On failure
// the buffer is put back as it was given.
template <class R>
std::string writeRecord(db::Buffer<R>& b, bool adding, const std::string& what,
                        const std::function<std::string()>& check = {}, const std::function<std::string()>& after = {});
// Deletes the row `b` was read from, in one unit of work after `inUse` ("" lets it go); `also` runs
// inside the unit after the delete (the record's own details going with it).
template <class R>
std::string removeRecord(db::Buffer<R>& b, const std::string& what, const std::function<std::string()>& inUse,
                         const std::function<std::string()>& also = {});

// The first record of `file` that `pick` accepts, read through a buffer of its own in stored order
// (or only the rows under the key's leading fields that `set` gives, when a key is given).
template <class R>
std::optional<R> firstWhere(const char* file, const std::function<bool(const R&)>& pick);
template <class R, class Set>
std::optional<R> firstInRange(const char* file, const db::Key& key, int parts, Set set,
                              const std::function<bool(const R&)>& pick = {});

std::string capital(std::string s);   // the first letter upper-cased

// The common tail of a write that failed: the message for a duplicate key, a change by another
// station, or the store's own error.
std::string writeFailure(const std::string& what, bool adding);

}  // namespace twkap::setup

#include "twkap/setup/setup_rules_impl.h"
