// Select lists over the inventory files as the invoice line forms look values up in them: items
// (all, or those the invoice's vendor supplies), locations and the areas of one location.
#pragma once

#include <cstdint>
#include <string>

namespace twkap::invoices {

// Asks "Limit by Vendor?" when the vendor supplies items; true with the chosen item.
bool lookupInventoryItem(uint32_t vendorId, std::string& item);
bool lookupInventoryLocation(std::string& location);
bool lookupInventoryBin(const std::string& location, std::string& bin);

}  // namespace twkap::invoices
