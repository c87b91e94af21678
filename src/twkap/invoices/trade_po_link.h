// A trade invoice billing one purchase order. The form holds the order's lines with the quantity,
// price and amounts this invoice bills ("this invoice" fields) while the user works; the save turns
// them into invoice lines and one reconciliation row (`PORec`, kind 'I') per order line, in the same
// unit of work as the invoice. Opening the invoice again rebuilds the marks from those rows.
#pragma once

#include <map>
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

// The order has an inventory line or a line of a serialised item: its lines are then reconciled
// one by one, never all at once ("Mark as Fully Received" is not offered).
bool poReceivedLineByLine(const POLink& link);

// What is still to be received of each order line (by `DetailID`): ordered less invoiced, less what
// the invoices still in the batches reconcile of it (their `PORec` rows; rows of posted invoices
// are counted in the invoiced quantity already).
std::map<uint32_t, rt::Decimal> qtyNotReceived(const POLink& link);

// What other invoices still in the batches reconcile of an order line (their `PORec` rows).
rt::Decimal reconciledByOtherBatchInvoices(uint32_t detailId, uint32_t invoiceId);
// True when another invoice in the batches bills this order.
bool otherInvoiceBillsPO(uint32_t poId, uint32_t invoiceId);

// The invoice's taxes after "Mark as Fully Received": outside Canada the sales tax of the marks; in
// Canada the order's GST and the PST of the marked lines.
struct MarkedTaxes {
  rt::Decimal tax, gst, pst;
};
// "Mark as Fully Received": every line still to be invoiced is billed whole (less what other
// unposted invoices reconcile), at its unit price, with shipping spread in proportion. Outside
// Canada the order's tax rate applies, held to the order's tax; in Canada each line taxed by PST
// takes `pstPercent` of its amount, held to the order's PST, and the invoice takes the order's GST.
// An inventory line without a location or bin takes its item's default ones. Unmarking clears
// every mark and the taxes.
MarkedTaxes markAllReceived(POLink& link, bool on, uint32_t invoiceId, const rt::Decimal& freight, bool canada = false,
                            const rt::Decimal& pstPercent = {});

// The invoice's pre-tax amount, tax and total from the marks.
struct POTotals {
  rt::Decimal preTax, tax, freight, total;
};
POTotals poTotals(const POLink& link);

// An order line's inventory item as the save reads it: serialized or not, its description, and the
// factor of the order line's unit (stock units per order unit) when that is not the stock unit and
// the item has a conversion for it.
struct POLineItem {
  bool serialized = false;
  std::string description, stockUnit;
  std::optional<rt::Decimal> factor;
};
std::optional<POLineItem> poLineItem(const PODetailRecord& l);

// The invoice lines one marked order line makes. The quantity is taken to two places; a serialized
// item billed in another unit is counted in stock units. A serialized item of n whole units (n above
// 1) makes n lines, each with the serial id of the next of `serials` (the order line's serial rows,
// registered), and the amounts and the quantity shared out: each line but the last takes its share
// to the cent (to four places for the quantity), the last takes what is left, so the lines add up
// to the order line's marks exactly.
std::vector<APDetBRecord> invoiceLinesFromPOLine(const PODetailRecord& l, const APInvBRecord& inv,
                                                 const std::optional<POLineItem>& item,
                                                 const std::vector<PODetSerRecord>& serials);
// The invoice lines the marks make, order line by order line; `serials` holds the serial rows of
// the order lines by their DetailID.
std::vector<APDetBRecord> invoiceLinesFromPO(const POLink& link, const APInvBRecord& inv,
                                             const std::map<uint32_t, std::vector<PODetSerRecord>>& serials = {});

}  // namespace twkap::invoices
