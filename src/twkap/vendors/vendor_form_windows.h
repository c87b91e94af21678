// The windows the vendor form opens besides the vendor windows: the EFT bank record, the select
// lists of the other ledgers (named as the suite names them) and the vendor note form.  Each takes
// its request from GlobalRequest and leaves its answer in GlobalResponse; a select list leaves the
// chosen record in its file's record buffer (GLM, JCH, ARC, CMM, PRE).
#pragma once

namespace twkap {

void UpdatePRDDepVendor();   // "EFT Settings": the vendor's bank account (PRDD buffer)
void BROWSEGLMASTER();       // the general-ledger accounts; ReportFilter may narrow the list
void BROWSEJCHEADER();       // the jobs
void BROWSEARCUST();         // the customers
void BROWSECMMASTER();       // the contact-manager entries
void BROWSEPREMP();          // the employees
void UpdateVendorNote();     // one note of a vendor (NOTE buffer)

}  // namespace twkap
