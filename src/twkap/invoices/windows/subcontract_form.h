// "Subcontract Invoice Entry": an invoice of a batch billed against the subcontract of a job's cost
// code (the base contract or one change order). Opened by the batch list and the invoice type
// chooser with the batch in the APB buffer, the invoice in APIB and the request in GlobalRequest
// (1 insert, 2 change, 6 view); answers GlobalResponse and the invoice as saved in APIB.
#pragma once

namespace twkap {

void UpdateAPSubInvoice();

}  // namespace twkap
