// Stored attachment files of the suite's Images records.
#pragma once
#include <string>

namespace suite {

// Copies `source` to `stored`, a new file made exclusively (never over an existing file, and never
// through a link planted at that name), owner-only. False when it could not be copied; nothing is
// left at `stored` then.
bool STOREIMAGEFILE(const std::string& source, const std::string& stored);

// Removes the stored copy of an attachment (the file the Images record names) when it lies in the
// attachment folder `folder` itself: a name outside it, or a folder, is never removed. A link is
// removed, not what it points at. False when it was not removed; a file already gone counts as
// removed.
bool REMOVEIMAGEFILE(const std::string& storedFile, const std::string& folder);

}  // namespace suite
