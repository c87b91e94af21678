// Stored attachment files of the suite's Images records.
#pragma once
#include <string>

namespace suite {

// Removes the stored copy of an attachment (the file the Images record names); false when it
// could not be removed.  A file that is already gone counts as removed.
bool REMOVEIMAGEFILE(const std::string& storedFile);

}  // namespace suite
