// The suite's editor of one named drop list of the DropList file (UPDATEDROPLIST).
#pragma once

namespace twkap {

// The list named in ReportFilter.  With the insert request: the value in the DPL buffer is
// offered for adding (a form calling it for a value typed that the list does not have); with the
// select request the list also answers the value chosen, left in the DPL buffer; otherwise the
// list of the values with Add, Change and Delete.  GlobalResponse: 1 completed, 2 cancelled.
void UPDATEDROPLIST();

}  // namespace twkap
