// Subcontract status and review: the dispatcher and its two reports, the saved-format list and
// form, the review list and form, and the subcontract invoice repair utility.  None takes an
// argument: the reports print the format whose id is in ReportFilter, the forms work on their
// record buffer by GlobalRequest and answer in GlobalResponse.
#pragma once

#include <string>
#include <vector>

namespace twkap {

void PRINTAPSUBSTATSERVER();
void PrintAPSubStatDetail();
void PrintAPSubStatSummary();
void BrowseAPSubLimits();
void UpdateAPSubLimits();
void BrowseAPSubRev();
void UpdateAPSubRev();
void FixAPDetail();

namespace subcontract_status {
// What the dispatcher leaves for the report it runs, one set per thread: the limit lines and the
// manager restriction.
struct RunState {
  std::vector<std::string> limits;
  uint32_t manager = 0;
};
RunState& CurrentRun();
// The export lines of the last report run on this thread (what "Export This Report" writes).
const std::vector<std::string>& LastExportLines();
}  // namespace subcontract_status

}  // namespace twkap
