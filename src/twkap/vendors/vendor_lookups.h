// What the vendor folder's select lists and forms read beside the record they show: a change
// order's detail line, a vendor's first remit-to address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace twkap {

// A change order's detail line (JCCOD): its cost code and its id.
struct ChangeOrderDetail {
  std::string costCode;
  uint32_t id = 0;
};
// The change order's first detail line, or with `subcontractOnly` its first whose cost code ends in
// the subcontract letter "S"; a blank code and id 0 when it has none.
ChangeOrderDetail changeOrderDetail(uint32_t changeOrder, bool subcontractOnly);

// The record id of the vendor's first remit-to address (in the file's vendor order), when it has one.
std::optional<uint32_t> firstRemitTo(uint32_t vendorId);

}  // namespace twkap
