// Retention held back on a subcontract and its release by retention payment invoices: which posted
// invoices a release covers, how much each still holds, and how an amount is spread over them.
// Money is exact: the release lines always add up to the amount spread, to the cent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/ap_files.h"

namespace twkap::invoices {

// One contract: a job, a cost code with its cost-type letter and a change-order detail (0 = the
// base contract), billed by one subcontractor.
struct Contract {
  std::string jobId, costCode;
  uint32_t changeOrderId = 0;
  uint32_t vendorId = 0;
};

// What a posted invoice still holds: withheld, less what posted releases already paid.
rt::Decimal outstandingRetention(const APInvRecord& inv);

// The posted invoices of the contract (same job, cost code, change-order detail and vendor) that
// still hold retention, positive or negative, in job/cost-code key order.
std::vector<APInvRecord> invoicesHoldingRetention(const Contract& c);
// "Retained to Date": what the contract's posted invoices still hold, the same invoices the release
// lines are made from.
rt::Decimal retainedToDate(const Contract& c);

// What a retention payment invoice releases: what it pays plus what it backcharges (backcharged
// retention is released too, and kept by the contractor). A reopened invoice starts from this.
rt::Decimal releasedAmount(const APInvRecord& retentionInvoice);

// Spreads an amount in proportion to the outstanding amounts; shares are rounded to the cent and
// the last line takes what is left, so the shares always add up to the amount. With nothing
// outstanding in total (amounts cancelling out) the whole amount goes on the last line.
std::vector<rt::Decimal> apportionByPercent(const std::vector<rt::Decimal>& outstanding, const rt::Decimal& amount);

struct DatedRetention {
  int32_t date = 0;
  rt::Decimal outstanding;
};
// Releases the oldest invoices in full, the first one the amount does not cover gets what is left,
// later ones 0 (equal dates keep their line order). An amount above the total is not placed.
std::vector<rt::Decimal> apportionOldestFirst(const std::vector<DatedRetention>& lines, const rt::Decimal& amount);

}  // namespace twkap::invoices
