// "Subcontract Invoice Entry": an invoice of a batch billed against the subcontract of a job's cost
// code (the base contract or one change order). Opened by the batch list and the invoice type
// chooser with the batch in the APB buffer, the invoice in APIB and the request in GlobalRequest
// (1 insert, 2 change, 6 view); answers GlobalResponse and the invoice as saved in APIB.
#pragma once

#include "twkap/invoices/contract_figures.h"
#include "twkap/shared/ap_files.h"

namespace twkap {

void UpdateAPSubInvoice();

// "Subcontract Information": the contract figures of the invoice's job, cost code and change order,
// as the subcontract or the retention form counts them ("No Contract Selected" without both).
void viewSubcontractInformation(invoices::ContractForm form, const APInvBRecord& inv);

}  // namespace twkap
