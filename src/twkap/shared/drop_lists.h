// The suite's drop lists (the DropList file): the values of one named list, and their upkeep by
// the drop-list editor.  Adding a value to a list from a form is addDropListValue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "twkap/shared/misc_files.h"
#include "twkap/shared/record_work.h"

namespace twkap {

// The rows of one list, in value order (case ignored).
std::vector<DropListRecord> dropListRows(std::string_view list);

// The row with that id and the stored row it was read from; false when it is not on file.
bool readDropListValue(uint32_t id, DropListRecord& out, ReadStamp& read);

// Adds a value to the list (id 0) or changes the value of the row with that id over the row as it
// was read (`read`), in one transaction.  A blank value, or one the list already has (case
// ignored), is refused with its message, as is a failed write or a row another station changed
// since it was read; true when the value was written.
bool saveDropListValue(std::string_view list, uint32_t id, std::string_view value, std::string_view userId, int32_t today,
                       ReadStamp read = {});

// Takes the row with that id off its list, in one transaction; false after its message.
bool removeDropListValue(uint32_t id);

}  // namespace twkap
