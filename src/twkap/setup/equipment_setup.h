// Equipment as the payables module reads it: the pieces of equipment (EQHeader), the company's
// equipment cost categories (EQCode) and, per piece, the categories it takes costs in with the
// ledger account each is charged to (EQCost, kept under the equipment id filled to ten characters
// and the category).
#pragma once

#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/in_files.h"

namespace twkap::setup {

std::string saveEquipment(db::Buffer<EQHeaderRecord>& b, bool adding);
std::string equipmentUse(const std::string& equipment);
// Deletes the equipment with its categories' accounts, unless a line names it.
std::string removeEquipment(db::Buffer<EQHeaderRecord>& b);

std::string saveCostCategory(db::Buffer<EQCodeRecord>& b, bool adding);
std::string costCategoryUse(const std::string& category);
std::string removeCostCategory(db::Buffer<EQCodeRecord>& b);

std::string equipmentCostRecordId(const std::string& equipment, const std::string& category);
// One category of one piece of equipment and its account (on file).
std::string saveEquipmentCost(db::Buffer<EQCostRecord>& b, bool adding);
std::string removeEquipmentCost(db::Buffer<EQCostRecord>& b);

}  // namespace twkap::setup
