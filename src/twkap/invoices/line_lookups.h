// What the invoice windows read of the company's other files for a line: the job's budget line, the
// change order of a line, the equipment's cost category, the item with its vendor price and units,
// and the names shown beside the entries.  The purchase-order windows read items here as well.
//
// As in the company's shared lookups (shared/on_file.h, which keeps the names and the item shown
// here), a blank id is never on file: it answers false or a blank name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::invoices {

// ---- a job line ---------------------------------------------------------------------------------
// The job's budget line of the cost code, by the cost file's record id (job and code digits each
// padded to ten, then the cost-type letters; the digits are the first CostCodeLen characters).
bool readBudgetLine(const std::string& job, const std::string& costCode, JCCostRecord& out);
// The change order (its header) of a change-order detail.
bool readChangeOrderOf(uint32_t detailId, JCCOHRecord& out);
using twkap::costCodeName;

// ---- an equipment line --------------------------------------------------------------------------
bool readEquipmentCost(const std::string& equipment, const std::string& category, EQCostRecord& out);
using twkap::categoryName;
using twkap::equipmentName;

// ---- an inventory line --------------------------------------------------------------------------
using twkap::itemName;
using twkap::readItem;
// What the vendor charges for the item, in the unit it sells it in.
bool readItemVendor(const std::string& item, uint32_t vendor, INVendorRecord& out);
// Whether the vendor is named as a supplier of any item.
bool vendorSuppliesItems(uint32_t vendor);
// The units the item is also bought in, with their factors to its stock unit, in unit order.
std::vector<INCnvrtRecord> itemUnits(const std::string& item);
using twkap::binName;
using twkap::locationName;

}  // namespace twkap::invoices
