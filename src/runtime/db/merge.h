// db/merge.h — what one station changed in a record, laid over the row another station may have
// changed since it was read.
#pragma once

#include "db/file.h"

namespace db {

// Each field (each element of an array) that `edited` holds differently from `opened` is copied
// into `stored`; the others keep what `stored` holds, another station's changes included.  False,
// with `stored` untouched, when a field changed in both to different values.
bool mergeRecord(const FileDef& def, void* stored, const void* opened, const void* edited);

}  // namespace db
