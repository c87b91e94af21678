// The cash projection of a saved aging format: the open posted invoices placed on 82 rows of dates
// from more than 90 days overdue to 48 weeks ahead, by due date, by discount date and by the
// vendor's float period, with a running total of each column.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "twkap/analysis/aging_rules.h"

namespace twkap::analysis {

inline constexpr int kProjectionRows = 82;

struct ProjectionRow {
  uint32_t recordId = 0;   // 1..82
  int32_t date = 0;        // the last day the row covers (rows 1 to 3: the overdue bounds)
  Cents byDue = 0, byDueRunning = 0;
  Cents byDiscount = 0, byDiscountRunning = 0;
  Cents byFloat = 0, byFloatRunning = 0;
};

// The 82 empty rows for today.
std::vector<ProjectionRow> projectionRows(int32_t today);
// The row (1..82) a date falls in; 0 when it is too far ahead for any row.
int projectionRow(int32_t date, int32_t today);

// Whether the projection counts an invoice: posted, not fully paid, within the format's vendor
// and job selections.  No other selection of the format applies.
bool projectionCounts(const APLimitsRecord& f, const PickedLists& p, const APInvRecord& inv);
// Places what is still to be paid on an invoice three times: by due date, by discount date (less
// the discount still to be taken, when it has not expired) and by float period.
void placeInvoice(std::vector<ProjectionRow>& rows, const APInvRecord& inv, int floatDays, int32_t today);
// Each running column: its column's total from row 1 down to the row.
void runningTotals(std::vector<ProjectionRow>& rows);

// Builds the projection of a format from the posted invoices; `progress` is told the percentage.
std::vector<ProjectionRow> buildProjection(const APLimitsRecord& f, int32_t today,
                                           const std::function<void(int)>& progress = {});

// The last projection built on this thread.
std::vector<ProjectionRow>& ProjectionQueue();

}  // namespace twkap::analysis
