// The fields a user-designed vendor list offers its designer and reads when it prints: the vendor
// record and the company's name, each bound under its full name for the form's expressions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rt/evaluate.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/vendor_bank.h"

namespace twkap::vendor_lists {

inline constexpr const char* kVendorListFormReport = "PrintVendorListFM";
inline constexpr const char* kDefaultVendorListForm = "VendorList.twkform";   // the company's designed list

struct ListField {
  std::string name;     // "APV:VendorName"
  std::string caption;  // "Vendor Name"
  std::string picture;  // "@s50"
  std::string group;    // "APVendor" or "Others"
};
// The offered fields, in the order the designer lists them.
const std::vector<ListField>& vendorListFields();

// One vendor of the list and the company's name, bound for the form; the EFT fields read the vendor's
// bank record (once per vendor).
class VendorListData {
 public:
  VendorListData();
  VendorListData(const VendorListData&) = delete;
  VendorListData& operator=(const VendorListData&) = delete;
  const rt::Bindings& bindings() const { return bindings_; }
  APVendorRecord vendor;
  std::string companyName;

 private:
  rt::Bindings bindings_;
  std::optional<VendorBank> bank_;
  uint32_t bankVendor_ = 0;
  bool bankRead_ = false;
};

// Every vendor, by number.
std::vector<APVendorRecord> allVendors();

}  // namespace twkap::vendor_lists
