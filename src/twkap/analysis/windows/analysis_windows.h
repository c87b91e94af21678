// The posted invoice analysis: the aging dispatcher and its report formats.
#pragma once

namespace twkap {

// "Posted Invoice Analysis": the saved aging formats (all, or the one of GlobalReportLimit).
void BrowseAPAgingLimits();
// The form of one saved aging format (GlobalRequest: add, change, delete), the format in APL.
void UpdateAPAgingLimits();
// "Accounts Payable Open AS OF Listing": the saved as-of formats (all, or the one of
// GlobalReportLimit).
void BrowseAPAsOfLimits();
// The form of one saved as-of format (GlobalRequest: add, change, delete), the format in APL.
void UpdateAPAsOfLimits();
// The open as-of listing of the format whose id is in ReportFilter: the invoices open at the end
// of the format's cut-off period.
void PrintAPOpenAsOf();
// Prints the saved aging format left in the APLimits buffer (its id in ReportFilter): the report
// format it names, then its cash projection when it asks for one.
void PRINTAPAGINGSERVER();
// "Payables Standard Aging Report" of the format whose id is in ReportFilter; GlobalResponse.
void PrintAPAgingStandard();
// "Payables Aging Report Summary": one aging block per vendor, no invoice lines.
void PrintAPAgingSummary();
// "Payables Detailed Aging Report": each invoice with its lines, payments and what remains.
void PrintAPAgingDetail();
// "Aged Open Payables Report": each open invoice's amount under its age, with vendor totals.
void PrintAPAged();
// "Co-Payee Report": the payments made out jointly to a vendor and a co-payee.
void PrintAPCoPay();
// "Payables Aging Totals": the report's aging totals alone.
void PrintAPAgingTotals();
// "Printing": the cash requirements list ready to print; its "&Ok" prints the last projection and
// stays, its "Ok" prints it and closes.
void BrowseAPTemp();
// The report over the posted invoices selected by the filter expression in ReportFilter: its page
// header and footer.
void CreateCashReq();
// "Payables Projection": the last cash projection built on this thread, under the format whose id
// is in ReportFilter; GlobalResponse.
void PrintCashReq();
// The open posted invoices on the company's designed form (PostedInvoiceAnalysis.twkform), and the
// designer of that form for an administrator.
void PrintAPAgingFM();
void DesignAPAgingForm();

}  // namespace twkap
