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
  if (firstWhere<ARInvRecord>("ARInv", [&](const ARInvRecord& r) { return r.CustomerID == customer; })) return "invoices of it are on file";
  return "";
}

std::string removeCustomer(db::Buffer<ARCustRecord>& b) {
  const uint32_t id = b.CustomerID;
  return removeRecord(
      b, "customer " + std::to_string(id),
      [id] {
        const std::string use = customerUse(id);
        return use.empty() ? "" : "Customer " + std::to_string(id) + " cannot be deleted: " + use + ".";
      },
      [id]() -> std::string {
        Local<ARShipToRecord> a("ARShipTo");
        a.acc.Open();
        a.acc.SetFile();
        while (a.acc.TryNext() == db::Level::Benign)
          if (a.buf.CustomerID == int32_t(id) && a.acc.TryDelete() != db::Level::Benign)
            return writeFailure("shipping address of customer " + std::to_string(id), false);
        return endedCleanly() ? "" : errorTail(" Deleting the customer's shipping addresses");
      });
}

std::string saveShipTo(db::Buffer<ARShipToRecord>& b, bool adding) {
  ARCustRecord c;
  if (b.CustomerID <= 0 ||
      !readRecord("ARCust", ARCustRecord::KeyCustomerID, [&](auto& r) { r.CustomerID = uint32_t(b.CustomerID); }, c))
    return "Save the customer first.";
  if (b.VendorID) return "A vendor's remit-to address is kept on the vendor's form.";
  if (rt::clip(b.Name.str()).empty()) return "Please enter the name the goods are shipped to.";
  if (rt::clip(b.State.str()).size() == 1) return "A state is given by its two letters.";
  b.State = rt::upper(rt::clip(b.State.str()));
  return writeRecord(b, adding, "shipping address " + rt::clip(b.Name.str()));
}

std::string removeShipTo(db::Buffer<ARShipToRecord>& b) {
  if (b.CustomerID <= 0) return "This is not a customer's shipping address.";
  return removeRecord(b, "shipping address " + rt::clip(b.Name.str()), {});
}

}  // namespace twkap::setup
