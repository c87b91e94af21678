// A vendor's bank details for electronic payments, kept in one place: the vendor's bank record
// (PRDDep, entered in the vendor form's "EFT Settings"). Payment selection, the check run and the
// ACH file all read them through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "twkap/shared/pr_files.h"

namespace twkap {

struct VendorBank {
  std::string bankName;
  std::string routing;    // as entered (9 digits when valid)
  std::string account;
  bool savings = false;   // type "S"; otherwise a checking account
  bool preNoteDue = false;   // no pre-notification has gone to this account yet
};

// The vendor's bank record, or none.
std::optional<VendorBank> vendorBank(uint32_t vendorId);
// Reads the vendor's bank record into the buffer (cleared and given the vendor first) with the row it
// came from, for the EFT Settings form that edits it; false when the vendor has none.
bool placeVendorBank(db::Buffer<PRDDepRecord>& buffer, uint32_t vendorId);

// True for 9 digits with a correct ABA check digit.
bool validAbaRouting(const std::string& routing);

// Why no electronic payment can go to the vendor's bank, as a sentence naming the vendor and where
// to mend it; blank when one can.
std::string vendorBankProblem(uint32_t vendorId);

}  // namespace twkap
