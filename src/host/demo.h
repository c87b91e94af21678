#pragma once
// Generated companies: the demo company a newcomer opens, and the large companies of the benchmarks.
#include <cstdint>
#include <functional>

namespace twkap::checks {
struct CheckRunState;
}

namespace host {

class Company;

// The demo company is always written whole (its own vendors, jobs, purchase orders, subcontracts,
// posted and paid invoices, batches ready to post). The sizes below add generated rows beside it,
// for the benchmarks' large companies.
struct DemoSize {
  int vendors = 0;             // vendors added beside the demo's own, each with posted open invoices
  int invoicesPerVendor = 5;   // posted open invoices of each added vendor
  int jobs = 0;                // jobs added beside the demo's own (with the demo's cost codes)
  uint32_t seed = 1801;
  int batches = 0;             // invoice batches added beside the demo's own
  int batchInvoices = 0;       // unposted invoices spread over the added batches
  int linesPerInvoice = 3;
  // The demo company's own records; without them only the company's books (settings, accounts,
  // periods, jobs, equipment, items) and the added rows, for a benchmark that counts on its ids.
  bool demo = true;
  // Prints the checks of a check run to their PDF files (the check images kept with the ledger
  // entries of the checks). The program hands the check dispatcher in; without it the runs are
  // printed to their records and posted, and keep no image.
  std::function<bool(twkap::checks::CheckRunState&)> printChecks;
};

// Fills an empty company that has its first administrator: the company's settings, chart of
// accounts, checking accounts, jobs, vendors and every kind of payables record, each written by the
// program's own routine (vendor save, invoice entry, posting, payment selection, check runs,
// purchase orders and receipts, subcontract and retention invoices) so that the company is what
// those routines make. Then the added rows of `size`, written in transactions of a few thousand.
// Throws std::runtime_error naming the step that failed.
void generateDemoCompany(Company& company, const DemoSize& size);

}  // namespace host
