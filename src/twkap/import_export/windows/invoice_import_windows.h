// The invoice import and export windows, opened from the batch list's Import and Export buttons
// for the batch in the APB buffer.
#pragma once

#include <vector>

#include "twkap/import_export/invoice_import.h"

namespace twkap {

// "Import AP Invoices": the sources, their preview and the import into the batch in APB.
void ImportAPInv();
// "AP Invoice Import Source": one source (GlobalRequest 1 insert, 2 change, 6 view) in JCL.
void UpdateAPInvImport();
// "Errors Were Encountered": true when the user chose Proceed; closing the list in any other way
// is Cancel.
bool BrowseErrQue(const std::vector<import_export::ImportError>& errors);
// "Accounts Payable Invoice Export": the batch in APB written to a file.
void ExportAPInv();

// The file dialogs' choice of files for an import file or a source's sample.
inline constexpr const char* kImportMask = "Text Files|*.txt;*.csv|All Files|*.*";

}  // namespace twkap
