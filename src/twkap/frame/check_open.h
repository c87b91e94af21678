// Opening one shared file and repairing what can be repaired on the way.
#pragma once
#include <optional>

namespace db {
class AccessBase;
}

namespace twkap {

// Opens the file: a lock is waited out once, a missing file is created when `create` is 1,
// damaged keys are rebuilt when the user agrees.  True when the file is open (the current error
// code is then 0, or 52 when it was open already); false after the standard warning that says
// why, and the caller ends its run ("Disk Error").  The open mode of the original file system has
// no meaning for the record store and is accepted for the callers' sake.
bool CheckOpen(db::AccessBase& file, std::optional<int> create = std::nullopt,
               std::optional<int> openMode = std::nullopt);

// A hook run after a successful open; does nothing.
inline bool OpenSucceeded() { return true; }

}  // namespace twkap
