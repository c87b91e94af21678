// The limits of the payment selection list: the one saved format "Payment Selection" of APLimits
// (shared by every user) with its picked vendor and job lists (LimList), and the test an open
// invoice passes to be listed. The test is built from the record's fields, never as filter text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/record_work.h"

namespace twkap::payments {

inline constexpr const char* kPayLimits = "Payment Selection";
inline constexpr const char* kReadyToPay = "Pay Select Listing";

struct PayLimits {
  APLimitsRecord rec;
  bool found = false;
  std::vector<uint32_t> vendors;     // the picked vendor list (SelectedVendors 2)
  std::vector<std::string> jobs;     // the picked job list, upper case (SelectedJobs 2)

  // Some limit narrows the list.
  bool active() const;
  // The invoice passes the limits (all but "EFT Vendors Only", which asks the vendor).
  bool passes(const APInvRecord& inv, int32_t today) const;
  bool eftOnly() const { return active() && rec.Overpayments != 0; }
};

// The limits as stored now (not found: nothing limited).
PayLimits readPayLimits();
// The "Payment Selection" record, made with 'B' and 'B' when missing; `created` tells which.
// False with the message when it can be neither read nor made.  `read` gets the row it was read from.
bool ensurePayLimits(APLimitsRecord& out, bool* created, std::string* error, ReadStamp* read = nullptr);
// Writes the edited record over the stored one as it was read (`read`; the new row's afterwards):
// limits saved at another station since are refused ("Record Changed By Another Station ...").
bool savePayLimits(const APLimitsRecord& rec, std::string* error, ReadStamp& read);
// "Clear Limits": every selection emptied; the picked lists stay.
bool clearPayLimits(std::string* error);

// The rows of a picked list ("VendorID" or "JobID") of a saved format.
std::vector<LimListRecord> pickedList(uint32_t limitId, const std::string& type);
bool addPicked(uint32_t limitId, const std::string& type, uint32_t number, const std::string& text, std::string* error);
bool removePicked(uint32_t recordId);

// The "Pay Select Listing" format of the ready-to-pay list, made on first use.
bool ensureReadyToPayFormat(APLimitsRecord& out, std::string* error);

}  // namespace twkap::payments
