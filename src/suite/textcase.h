// The text-case store of twkmisc: the case chosen for each case-aware entry.
#pragma once
#include <string>
#include <string_view>

namespace suite {

// "000" + key answers the stored case of the key ("DEF", "CAP", "UPR", or blank when none);
// "DEF", "CAP" or "UPR" + key stores that case and answers it.
std::string GETCASE(std::string_view commandAndKey);

}  // namespace suite
