// The rules behind the vendor form's smaller tab lists: additional phone numbers, contacts and
// expirations, the amounts paid by year (edited in the list itself) and the user-kept
// classification list.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"

namespace twkap {

// "John A. Smith", or "John Smith" when the middle initial is blank.
std::string contactFullName(std::string_view first, std::string_view middle, std::string_view last);
// A surcharge as the expirations list shows it: "12.50%".
std::string surchargeText(const rt::Decimal& rate);

// ---- amounts paid by year --------------------------------------------------------------------------

// The year a new row of the list starts with: this year when the vendor has none for it, else the
// year after the latest one the vendor has.
int16_t nextPaidYear(uint32_t vendorId, int32_t today);
// Adds a row for the vendor and year with no amount; false (with its message) when it could not
// be written or the user may not change the vendor's Miscellaneous tab.  `added` receives the new record.
bool addPaidYear(uint32_t vendorId, int16_t year, APHistRecord& added);
// An edit of a row in the list: column 1 the year, column 2 the amount.  A year outside 1900..2999,
// a year the vendor already has, or an amount that is not a number is refused with its message;
// the stored row is written only when the edit is taken, by a user who may change the tab.
// `asShown`, when given, says whether the row on file still shows what the list showed when the
// cell was edited: a row another station changed since is refused, named, and nothing is written.
bool editPaidYear(uint32_t recordId, int column, const std::string& text,
                  const std::function<bool(const APHistRecord&)>& asShown = {});

// ---- classification list -----------------------------------------------------------------------------

inline constexpr std::string_view kClassificationList = "APV Classification";
// The classifications kept for vendors, in the list's order (case ignored).
std::vector<std::string> classifications();
// The value is on the list (case ignored, trailing blanks ignored).
bool isClassification(std::string_view value);
// The same for any drop list of the suite's DropList file, by its list name.  A failed insert is
// reported as the file error followed by insertTail.
std::vector<std::string> dropListValues(std::string_view list);
bool addDropListValue(std::string_view list, std::string_view value, std::string_view userId, int32_t today,
                      const char* insertTail = " Adding DropList");

}  // namespace twkap
