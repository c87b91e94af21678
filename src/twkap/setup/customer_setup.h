// Customers (ARCust) as the payables module reads them: the owner a job's lien releases name, the
// customer whose addresses a purchase order ships to.
#pragma once

#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/ar_files.h"

namespace twkap::setup {

// Adds (numbered) or changes the customer.
std::string saveCustomer(db::Buffer<ARCustRecord>& b, bool adding);
std::string customerUse(uint32_t customer);
std::string removeCustomer(db::Buffer<ARCustRecord>& b);

}  // namespace twkap::setup
