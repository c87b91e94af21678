// The stock-text list and its form.
#pragma once

namespace twkap {

// The stock texts of the kind named in ReportFilter ("PODetail": the texts of PO text lines),
// to add, change and delete.  With the select request it answers RequestCompleted and leaves the
// chosen stock text in the NOTE buffer.
void BROWSETEXT();

// "Stock Texts" on the Setup menu: the PO lines' stock texts.
void StockTexts();

}  // namespace twkap
