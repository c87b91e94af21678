// The amounts of posted invoices, purchase-order lines and vendors, defined once for every
// subsystem that reads them (posting, the ledger check, payment selection, the check run, PO upkeep,
// the vendor windows and the reports). Nothing else computes them.
//
// For an invoice:
//   paid to date       = payments + retention billings applied
//   total owed         = approved − payments − discount taken − retention billings applied
//                        (approved = paid + discount taken + owed, to the cent, on every invoice)
//   payable now        = approved + held before approval − retention − backcharged − insurance
//                        surcharge − payments − discount taken: what the payables account holds
//                        for it (a subcontract or retention invoice's approved amount is already
//                        net of its backcharge and surcharge, a trade invoice's is not)
//   retention held     = retention − retention billings applied
//   pending            = pending payments + discount to be posted (what the selected payments take)
//   left to select     = payable now − pending
//   discount available = discount − discount taken (none when the invoice offered none)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "rt/decimal.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/po_files.h"

namespace twkap {

// Money in whole cents.
using Cents = long long;
// A money figure in cents (rounded half away from zero at two places), and back.
Cents cents(const rt::Decimal& amount);
// A whole number is already cents (or whole units): it takes no conversion, so it is refused here
// rather than read as units and multiplied by a hundred.
template <class T>
  requires std::is_integral_v<T>
Cents cents(T) = delete;
rt::Decimal centsAmount(Cents c);

// ---- one invoice ---------------------------------------------------------------------------------

rt::Decimal invoicePaid(const APInvRecord& inv);        // paid to date
rt::Decimal invoiceRemaining(const APInvRecord& inv);   // total owed

// A vendor's balance (APV:CurrentBalance) is the sum of this over every posted invoice of the
// vendor, whatever its type, status or hold (a void and its reversing invoice cancel out): what is
// owed to the vendor, retention held included. Posting keeps it by that sum, "Recalculate
// Balances" writes it, and the ledger check compares it.
Cents vendorBalanceCents(const APInvRecord& inv);

// What a subcontract or retention invoice held back before its approved amount (backcharge and
// insurance surcharge); 0 on a trade invoice.
Cents heldBeforeApprovalCents(const APInvRecord& inv);
// Payable now (see above); what payment selection pays "in full".
Cents payableCents(const APInvRecord& inv);
// What the payables accounts hold for the invoice: payable now, 0 for a voided invoice and its
// reversal (the void's journal takes the original's back).
Cents payablesOpenCents(const APInvRecord& inv);
Cents retentionHeldCents(const APInvRecord& inv);
// The pay status a posting leaves on the invoice: 'O' while anything is payable (a credit not yet
// taken included) or retention is still held (the retention is still owed, and payment selection
// pays it from the open invoices), 'P' once payments, discount or retention billings have settled
// it; an invoice of no amounts stays open until the user marks it paid in payment selection. A
// voided invoice and its reversal owe nothing.
const char* postedPayStatus(const APInvRecord& inv);
Cents pendingCents(const APInvRecord& inv);
// Payable now less what the pending payments take: 0 when they settle the invoice (retention aside).
Cents leftToSelectCents(const APInvRecord& inv);
// Retention held less the retention to be posted.
Cents retentionLeftCents(const APInvRecord& inv);
Cents discountAvailableCents(const APInvRecord& inv);
// The same on `today`: none once the discount has expired.
Cents discountAvailableCents(const APInvRecord& inv, int32_t today);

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

// ---- one vendor ----------------------------------------------------------------------------------

// The vendor's balance from its posted invoices (the sum of vendorBalanceCents); none when the
// invoices could not be read.
std::optional<Cents> vendorOwedCents(uint32_t vendorId);

// ---- one purchase-order line ---------------------------------------------------------------------

// The quantity of the line not yet invoiced (ordered − invoiced; below zero when billed over).
rt::Decimal poLineOpenQuantity(const PODetailRecord& line);
// The amount of the line not yet invoiced (total − invoiced, to the cent).
rt::Decimal poLineOpenAmount(const PODetailRecord& line);

}  // namespace twkap
