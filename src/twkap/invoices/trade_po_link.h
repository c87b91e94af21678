// A trade invoice billing one purchase order. The form holds the order's lines with the quantity,
// price and amounts this invoice bills ("this invoice" fields) while the user works; the save turns
// them into invoice lines and one reconciliation row (`PORec`, kind 'I') per order line, in the same
// unit of work as the invoice. Opening the invoice again rebuilds the marks from those rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/po_files.h"

namespace twkap::invoices {

struct POLink {
  POMasterRecord po;
  std::vector<PODetailRecord> lines;   // in `POD:KeyPOID` order, with this invoice's marks
};

std::optional<POMasterRecord> findPO(uint32_t poId);
std::optional<POMasterRecord> findPONumber(const std::string& number);

// The order's lines with this invoice's marks rebuilt from its reconciliation rows (packing-slip
// rows do not count); lines this invoice does not bill have zero marks.
POLink loadPOLink(const POMasterRecord& po, uint32_t invoiceId);

// What other invoices still in the batches reconcile of an order line (their `PORec` rows).
rt::Decimal reconciledByOtherBatchInvoices(uint32_t detailId, uint32_t invoiceId);
// True when another invoice in the batches bills this order.
bool otherInvoiceBillsPO(uint32_t poId, uint32_t invoiceId);

// "Mark as Fully Received": every line still to be invoiced is billed whole (less what other
// unposted invoices reconcile), at its unit price, with the order's tax rate held to the order's tax
// and shipping spread in proportion; unmarking clears every mark.
void markAllReceived(POLink& link, bool on, uint32_t invoiceId, const rt::Decimal& freight);

// The invoice's pre-tax amount, tax and total from the marks.
struct POTotals {
  rt::Decimal preTax, tax, freight, total;
};
POTotals poTotals(const POLink& link);

// The invoice lines the marks make (one per marked order line), reusing the given line ids in order.
std::vector<APDetBRecord> invoiceLinesFromPO(const POLink& link, const APInvBRecord& inv);

}  // namespace twkap::invoices
