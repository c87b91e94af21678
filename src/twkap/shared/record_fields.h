// The fields of a record file by name, as the user-designed forms offer and read them: a list of
// names written short ("UD1..10" for UD1 to UD10), a field's declaration, and its value read from a
// record in memory.
#pragma once

#include <string>
#include <vector>

#include "db/dictionary.h"
#include "rt/evaluate.h"

namespace twkap {

// "PREFIX:Name" for each name of `list` (blank-separated), "Name1..17" standing for Name1 to Name17.
std::vector<std::string> expandFieldNames(const std::string& prefix, const std::string& list);
// The declaration of "PREFIX:Field" in the file, or null when the file has no such field.
const db::FieldDef* fieldOfFile(const db::FileDef& def, const std::string& fullName);
// The field's value in a record held in memory.
rt::Value readFieldValue(const db::FieldDef& f, const void* record);

}  // namespace twkap
