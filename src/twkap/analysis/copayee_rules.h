// The co-payee report of a saved aging format: the payments made out jointly to a vendor and a
// co-payee, gathered co-payee by co-payee with typed tests of the invoice each one paid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/analysis/aging_rules.h"

namespace twkap::analysis {

struct CoPayeeRow {
  uint32_t coPayee = 0;
  std::string name, sortName, phone;
  std::string invoiceNo, originalVendor, jobId, checkNo;
  int32_t invoiceDate = 0, checkDate = 0;
  Cents amount = 0;   // amount paid and retention paid (the discount taken is not money paid)
};

struct CoPayeeContext {
  uint32_t jobManager = 0;
  bool vendorTests = false, jobTests = false;
};

// The payments with a co-payee that the format chooses, by co-payee number or name.
std::vector<CoPayeeRow> collectCoPayees(const APLimitsRecord& f, const CoPayeeContext& c);
// The footer's description of the format's limits as this report applies them.
std::vector<std::string> coPayeeLimitLines(const APLimitsRecord& f, const std::string& managerName);

}  // namespace twkap::analysis
