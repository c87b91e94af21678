// The invoice proof listing and the tax reports: the reports, their saved-format lists and forms.
// None takes an argument: the reports print the saved format whose id is in ReportFilter (the proof
// listing for the batches in TagQue); the forms work on the APLimits buffer by GlobalRequest.
#pragma once

namespace twkap {

void PrintAPProof();
void PrintAPProofOld();
void PrintAPTaxReport();
void PrintGSTPST();

void BrowseAPProofLimits();
void BrowseAPTaxReportLimits();
void BrowseGSTPSTLimits();
void UpdateAPProofLimits();
void UpdateAPTaxReportLimits();
void UpdateGSTPSTLimits();

}  // namespace twkap
