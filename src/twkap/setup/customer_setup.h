// Customers (ARCust) as the payables module reads them: the owner a job's lien releases name, the
// customer whose addresses a purchase order ships to (its own, or one of its other shipping
// addresses kept in ARShipTo under its number).
#pragma once

#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/ar_files.h"

namespace twkap::setup {

// Adds (numbered) or changes the customer.
std::string saveCustomer(db::Buffer<ARCustRecord>& b, bool adding);
std::string customerUse(uint32_t customer);
// Deletes the customer with its shipping addresses, unless a job, a PO or an invoice names it.
std::string removeCustomer(db::Buffer<ARCustRecord>& b);

// One shipping address of a customer on file.
std::string saveShipTo(db::Buffer<ARShipToRecord>& b, bool adding);
std::string removeShipTo(db::Buffer<ARShipToRecord>& b);

}  // namespace twkap::setup
