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

// A Canadian bank's routing number, its institution and branch transit numbers, in the electronic
// form the bank files carry: nine digits "0IIITTTTT" (a zero, the 3-digit institution, the 5-digit
// transit). Taken as that or as a cheque prints it, "TTTTT-III"; "" when `routing` is neither.
std::string canadianRouting(const std::string& routing);
// The transit field of a Canadian cheque's MICR line for that routing number: the transit, the MICR
// dash ('D') and the institution, "TTTTTDIII"; "" when `routing` is no Canadian routing number.
std::string canadianChequeTransit(const std::string& routing);
// A checking account's routing number as the company's country reads it: a Canadian routing number
// in a Canadian company, else an ABA routing number with its check digit.
bool validBankRouting(const std::string& routing, bool canada);
// The refusal of a routing number that is not a Canadian one, with both forms it is taken in.
extern const char* const kCanadianRoutingRefused;

// Why no electronic payment can go to the vendor's bank, as a sentence naming the vendor and where
// to mend it; blank when one can.
std::string vendorBankProblem(uint32_t vendorId);

}  // namespace twkap
