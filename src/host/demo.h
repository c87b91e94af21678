#pragma once
// Generated companies: the demo company a newcomer opens, and the large companies of the benchmarks.
#include <cstdint>

namespace host {

class Company;

struct DemoSize {
  int vendors = 40;
  int invoicesPerVendor = 5;
  int jobs = 12;
  uint32_t seed = 1801;
  int batches = 6;             // invoice batches, holding the unposted invoices below
  int batchInvoices = 60;      // unposted invoices, spread over the batches
  int linesPerInvoice = 3;
};

// Fills an empty company with vendors, jobs, accounts, bank accounts, posted invoices and
// invoice batches with unposted invoices.
// Writes in transactions of a few thousand records; throws std::runtime_error on a failed write.
void generateDemoCompany(Company& company, const DemoSize& size);

}  // namespace host
