// The lookups and picked-list editors of the analysis format forms (aging and as-of): the lookups
// in select mode (the chosen value, nothing when cancelled), the checks of a typed vendor, job or
// account (what is on file is asked of shared/on_file.h), and the editor of a text list of a format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twkap::format_lookups {

uint32_t pickVendor();
std::string pickJob();
std::string pickAccount(const char* which);

// The job name search of a typed job entry that names no job: the jobs whose names hold the typed
// text (without regard to case).  One is taken at once; several are offered in a pop-up, "id - name".
// Answers the job id (cut to the company's job id length), blank when no name holds the text or
// when the pop-up was cancelled (`cancelled` then set).
std::string jobByName(const std::string& typed, bool& cancelled);

// What a typed entry becomes once checked: the value to show, and whether the focus goes back to
// the entry (the lookup was cancelled).
template <class T>
struct Checked {
  T value;
  bool refocus = false;
};
// A typed job: kept when blank or on file; otherwise the job name search, then the job lookup.
Checked<std::string> checkTypedJob(const std::string& typed);
// A typed vendor: kept when 0 or on file; otherwise the vendor lookup.
Checked<uint32_t> checkTypedVendor(uint32_t typed);
// A typed account: kept when blank or on file; otherwise the account lookup with `which` (cut to
// `length` characters).
Checked<std::string> checkTypedAccount(const std::string& typed, const char* which, size_t length);

enum class ListKind { Jobs, Accounts, Tests };
// Edits one text list of a format in memory; true when the user kept the change.
bool editList(const std::string& title, const std::string& prompt, ListKind kind, std::vector<std::string>& values);

}  // namespace twkap::format_lookups
