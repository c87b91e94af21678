// The check register and its saved formats.
#pragma once

namespace twkap {

// "Accounts Payable Check Register" of the format whose id is in ReportFilter; GlobalResponse.
void PrintAPCkRegister();
// "Accounts Payable Check Register Listing": the saved formats (GlobalReportLimit: only that one).
void BrowseAPCheckRegisterLimits();
// The form of one format in the GLLimits buffer, by GlobalRequest; GlobalResponse.
void UpdateAPCheckRegisterLimits();

}  // namespace twkap
