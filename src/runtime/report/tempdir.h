// The process's private folder for page files and temporary PDFs.
#pragma once

#include <string>

namespace report {

// The process's private temporary folder (the runtime's): only this user can enter it; it is
// removed when the process ends.
std::string privateTempFolder();
// Creates a new empty file with an unpredictable unique name in that folder and returns the name,
// e.g. ".../r3-p1-k2T9xQ.twkpage".  Throws std::system_error on failure.
std::string uniqueTempName(const std::string& stem, const std::string& extension);

}  // namespace report
