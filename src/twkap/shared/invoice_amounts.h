// The amounts of a posted invoice, defined once for every subsystem that reads them (vendors,
// invoices, payments, aging):
//   paid      = payments + retention billings applied
//   remaining = approved − payments − discount taken − retention billings applied
// so that approved = paid + discount taken + remaining, to the cent, on every invoice.
#pragma once

#include <string>

#include "rt/decimal.h"
#include "twkap/shared/ap_files.h"

namespace twkap {

rt::Decimal invoicePaid(const APInvRecord& inv);
rt::Decimal invoiceRemaining(const APInvRecord& inv);

// A vendor's balance (APV:CurrentBalance) is the sum of `invoiceRemaining` over every posted invoice
// of the vendor, whatever its type, status or hold (a void and its reversing invoice cancel out):
// what is owed to the vendor, retention held included. Posting keeps it by that sum, "Recalculate
// Balances" writes it, and the ledger check compares it.
long long vendorBalanceCents(const APInvRecord& inv);

// The pay status as the lists show it: an open invoice ('O', or 'U' with a retention release
// waiting in a batch) shows 'R' (ready to pay) while payments are pending or a retention release
// waits to be posted, and 'O' otherwise; other statuses show as stored.
std::string invoicePayFlag(const APInvRecord& inv);

// 'P': nothing is owed on the invoice any more.
bool invoicePaidInFull(const APInvRecord& inv);
// 'O', 'R' or 'U': the invoice is still to be paid.
bool invoiceOpen(const APInvRecord& inv);

// Clears what was paid or pending on the invoice and makes it open again.
void markInvoiceUnpaid(APInvRecord& inv);

}  // namespace twkap
