// The purchase-order import and export windows: "Import Purchase Orders" from the PO list (and,
// for the lines of one PO, from the PO form), its source form and error list, and "Purchase Order
// Export" for the tagged POs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/import_export/purchase_orders/po_import.h"

namespace twkap {

// The whole-PO import (the PO list's Import).
void ImportPOMaster();
// The lines of one PO as its form holds it (the form's line Import): the lines accepted, for the
// form to keep with its own until it saves the PO; none when the user closed the window.
std::vector<PODetailRecord> ImportPODetails(const POMasterRecord& target);

// The source form: a new source (`isNew`) or a stored one changed; true when stored.
bool UpdatePOMasterImport(JCLimitsRecord& source, bool isNew);

// The error list "Errors Were Encountered": true to go on with the rows without errors.
bool BrowseErrQuePO(const std::vector<po_import::Finding>& findings, int goodRows);

// The export of the tagged POs; true when the file was written (the tags may then be cleared).
bool ExportPO(const std::vector<uint32_t>& tagged);

}  // namespace twkap
