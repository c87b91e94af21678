// The saved formats of the posted invoice analysis ("Posted Invoice Analysis" records of APLimits
// with their picked lists in LimList and favourites in MemLimit): their defaults, the owner's lock,
// and every write of a format, each in one unit of work.  The lock is kept here, in the code that
// writes, not only by the windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::analysis {

inline constexpr const char* kAgingCaption = "A/P Posted Invoice Analysis";
inline constexpr int32_t kDefaultBarColor = 14155735;   // red 215, green 255, blue 215

// The picked lists of a format as one edits them: written with the format, never before.
struct FormatLists {
  std::vector<uint32_t> vendors;                 // "VendorID"
  std::vector<std::string> jobs, accounts;       // "JobID", "APAccounts"
  std::vector<std::string> vendorTests, jobTests;   // "APVendorUD", "JCHeaderUD" ("n=text")
  bool operator==(const FormatLists&) const = default;
};
FormatLists readFormatLists(uint32_t limitId);

// A new format of the family: its defaults, owned by the current user.
void primeAgingFormat(APLimitsRecord& f);
// "Load Defaults": everything but the id and the title back to a new format's values.
void loadAgingDefaults(APLimitsRecord& f);
// Values a form cannot show are put right (job choice, vendor order, vendor type, orientation,
// bar colour, a blank owner).
void fixAgingFormat(APLimitsRecord& f);

// Whether the format is locked against the current user: locked by an owner who is another user
// still on file.
bool lockedAgainstMe(const APLimitsRecord& f);
std::string lockedText(const APLimitsRecord& f);

// Writes a format (a new one, id 0, is numbered first) with its picked lists when given, all or
// nothing.  A format stored locked against the current user is refused with the lock's text.
bool saveAgingFormat(APLimitsRecord& f, const FormatLists* lists, std::string& error);
// Deletes a format with its picked lists and favourites; refused when locked against the user.
bool deleteAgingFormat(uint32_t limitId, std::string& error);
// Copies a format with its picked lists as "Copy of <title>" for the current user, unlocked.
// Answers the new id, 0 with `error` on failure (nothing written).
uint32_t copyAgingFormat(uint32_t limitId, std::string& error);

// The family of the aging formats, for the rules every family shares (saved_formats.h).
extern const saved_formats::Family kAgingFormats;
using saved_formats::Favourite;
inline Favourite addFavourite(const APLimitsRecord& f, const char* caption, std::string& error) {
  return saved_formats::addFavourite({"APLimits", "Posted Invoice Analysis", caption}, f.LimitID, f.ReportTitle.str(), error);
}

}  // namespace twkap::analysis
