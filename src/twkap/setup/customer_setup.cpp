#include "twkap/setup/customer_setup.h"

#include "rt/text.h"
#include "twkap/shared/files.h"

namespace twkap::setup {

std::string saveCustomer(db::Buffer<ARCustRecord>& b, bool adding) {
  if (rt::clip(b.CustomerName.str()).empty()) return "Please enter the customer's name.";
  if (rt::clip(b.State.str()).size() == 1) return "A state is given by its two letters.";
  b.State = rt::upper(rt::clip(b.State.str()));
  return writeRecord(b, adding, adding ? std::string("the customer") : "customer " + std::to_string(b.CustomerID));
}

std::string customerUse(uint32_t customer) {
  if (!customer) return "";
  if (auto j = firstWhere<JCHeaderRecord>("JCHeader", [&](const JCHeaderRecord& r) { return r.CustomerID == customer || r.CustomerID2 == customer; }))
    return "job " + rt::clip(j->JobID.str()) + " is for it";
  if (auto p = firstWhere<POMasterRecord>("POMaster", [&](const POMasterRecord& r) { return r.ShipToCustomer == customer; }))
    return "purchase order " + rt::clip(p->PONumber.str()) + " ships to it";
  if (firstWhere<ARShipToRecord>("ARShipTo", [&](const ARShipToRecord& r) { return r.CustomerID == int32_t(customer); }))
    return "shipping addresses of it are on file";
  if (firstWhere<ARInvRecord>("ARInv", [&](const ARInvRecord& r) { return r.CustomerID == customer; })) return "invoices of it are on file";
  return "";
}

std::string removeCustomer(db::Buffer<ARCustRecord>& b) {
  const uint32_t id = b.CustomerID;
  return removeRecord(b, "customer " + std::to_string(id), [id] {
    const std::string use = customerUse(id);
    return use.empty() ? "" : "Customer " + std::to_string(id) + " cannot be deleted: " + use + ".";
  });
}

}  // namespace twkap::setup
