// The co-payee report of a saved aging format: the payments made out jointly to a vendor and a
// co-payee, gathered co-payee by co-payee with typed tests of the invoice each one paid.
#pragma once

#include <cstdint>
#include <functional>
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

// The payments with a co-payee that the format chooses, a co-payee at a time, by co-payee number or
// name: `each` gets one co-payee's chosen payments (never none) in the order of the payments' key,
// with the count of co-payees done and of co-payees to read; it answers false to stop the run.  Only
// the co-payees' numbers and names and one co-payee's payments are held at once.
using CoPayeeSink = std::function<bool(const std::vector<CoPayeeRow>& rows, size_t done, size_t total)>;
void streamCoPayees(const APLimitsRecord& f, const CoPayeeContext& c, const CoPayeeSink& each);
// The same payments all at once (the blocks of streamCoPayees together).
std::vector<CoPayeeRow> collectCoPayees(const APLimitsRecord& f, const CoPayeeContext& c);
// The footer's description of the format's limits as this report applies them.
std::vector<std::string> coPayeeLimitLines(const APLimitsRecord& f, const std::string& managerName);

}  // namespace twkap::analysis
