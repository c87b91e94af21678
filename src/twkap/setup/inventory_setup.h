// Inventory as the payables module reads it: the items (INMaster) with the units they are bought in
// (INCnvrt: so many stock units to one), and the locations (INLoc) with their bins (INBin).
#pragma once

#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/in_files.h"

namespace twkap::setup {

std::string saveItem(db::Buffer<INMasterRecord>& b, bool adding);
std::string itemUse(const std::string& item);
// Deletes the item with its units, unless a line, a receipt, a serial number or a price names it.
std::string removeItem(db::Buffer<INMasterRecord>& b);

std::string saveUnit(db::Buffer<INCnvrtRecord>& b, bool adding);
std::string removeUnit(db::Buffer<INCnvrtRecord>& b);

std::string saveLocation(db::Buffer<INLocRecord>& b, bool adding);
std::string locationUse(const std::string& location);
// Deletes the location with its bins, unless an item or a line names it.
std::string removeLocation(db::Buffer<INLocRecord>& b);

std::string saveBin(db::Buffer<INBinRecord>& b, bool adding);
std::string binUse(const std::string& location, const std::string& bin);
std::string removeBin(db::Buffer<INBinRecord>& b);

}  // namespace twkap::setup
