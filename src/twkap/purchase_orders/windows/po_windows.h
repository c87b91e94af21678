// The purchase-order windows the PO list and the vendor form open.
#pragma once

#include <cstdint>
#include <string>

#include "twkap/purchase_orders/po_rules.h"

namespace twkap {

// The PO form: request 1 insert, 2 change, 3 delete, 6 view, from GlobalRequest; the PO in the
// POMaster buffer (change, delete, view), placed there by a keyed read: a delete goes over that row.
// A save hands the PO back in the buffer as stored.  The vendor form's PO history opens it for viewing.
void UpdatePOMaster();
void UpdatePOMasterSaved();   // the older PO form, the same requests
void BrowsePOMasterNew();     // the sortable PO list
void PickPOMaster();          // the PO lookup of PO printing's range
void BrowsePriorityQ();       // "Higher Priority Vendors" of the line last priced
void PurchasingAgents();      // the purchasing agents offered on POs, in the drop-list editor
void SearchPOMaster();        // leaves the chosen PO's id in the PO module's SearchPOID
void RecalcCommitted();
void BrowsePOReconcile();     // POs awaiting reconciliation
void UpdatePOReconcile();     // packing-slip reconciliation of the PO in the POMaster buffer
void ReconcilePODetail1();    // the line in the PODetail buffer received on the packing slip (change or view)
// "Duplicate Purchase Order": the original PO beside the new number and dates; true when the user
// proceeds.
bool DuplicatePO(const POMasterRecord& original, std::string& number, po::DuplicateDates& dates);

namespace po_ui {
// Module variables shared by the PO windows (one copy per process).
struct ModuleVariables {
  uint8_t Reinsert = 1;
  uint8_t ViewOnly = 0;
  uint32_t SearchPOID = 0;
  uint8_t SearchAll = 0;
  // The vendors the PO form offers by name: the PO list offers the active ones, the sortable list
  // every vendor (inactive ones in green); set by the list that opened last.
  uint8_t OfferInactiveVendors = 0;
};
ModuleVariables& MOD();
}  // namespace po_ui

}  // namespace twkap
