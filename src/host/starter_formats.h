#pragma once
// The report formats a company starts with (starter_formats.cpp).

namespace host {

// Writes, on the current company, a format of each report family that has none yet: the aging, Open
// As Of, the proof listing, the sales-tax and GST/PST reports, the vendor lists and labels, the
// subcontract report, the PO listing and, once the company names its checking account, the check
// register. Throws with the reason when one cannot be written.
void writeStarterFormats();

// Removes the starter formats (owned by no user) whose report and title a user's own format of the
// same family has too: the demo company writes its own formats of each report after its set-up gave
// it the starters, and each list shows a format once.
void dropStarterTwins();

}  // namespace host
