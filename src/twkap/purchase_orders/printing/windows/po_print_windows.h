// Purchase-order printing: the dispatcher, the built-in form, the printing limits window, the
// e-mail recipients, the blank-PO dialog and the placeholder form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "designer/runtime.h"

namespace twkap {

// Prints what DecimalVariable asks for (a PO's id, 0 a batch, 0.99 a blank PO, 999999999 a
// sample) on the company's PO form.
void PRINTPURCHASEORDERSERVER();
// "Purchase Order Printing Limits": a batch by PO range, printed condition and numbering.
void LimitPrintPOs();
// "Select Email Recipient(s)": the tagged rows of the PO printing state's recipients stay.
void POEmailSelect();
// "Blank Purchase Order Printing": a blank PO form with the next number, a typed one or none.
void ConfirmBlankPO();
// The company's designed PO form (a file of the company's form folder) over the current user's
// print records; a form that cannot be found or used prints nothing and says why.
void PrintPurchaseOrder();
// "Purchase Order Form Designer": the designer on the company's PO form, for an administrator.
void DesignPurchaseOrderForm();
// The designer on a form of the company's form folder (a new one when the file is missing), for an
// administrator; one designer at a time.  `testPrint` prints the form as it stands on a sample; a
// new form starts as `blank` when given.  `changes` says what the form decides, for the refusal
// shown to anybody else ("how purchase orders are printed").
void designPOForm(const std::string& title, const designer::FieldList& fields, const rt::Bindings& bindings,
                  const std::string& fileName, const std::function<void(const designer::Form&)>& testPrint,
                  const designer::Form* blank = nullptr, const std::string& changes = "how purchase orders are printed");
// The built-in PO form over the current user's print records.
void PrintPurchaseOrderStandard();
// "Dummy Purchase Order": the form's layout filled with placeholder texts.
void PurchaseOrderDummy();

// The current user's print records on the standard form, written straight to a PDF file without
// preview or question (a station's unattended output); the pages made, 0 when none.
int WritePurchaseOrdersPdf(const std::string& pdfFile);

// The PO form's Print, after the PO was saved: that PO alone.
void PrintSavedPO(uint32_t poid);
// The PO list's Print: the tagged POs (each alone) or the highlighted one, or the printing limits,
// as the user chooses.
void PrintFromPOList(const std::vector<uint32_t>& tagged, uint32_t highlighted);

// "Purchase Order Listing": the saved "PO Listing" formats, and the form of one format.
void BrowsePOListLimits();
void UpdatePOListLimits();
// The listing of the format whose id is in ReportFilter.
void PrintPOListing();
// Every PO with its lines on the company's designed listing form (PurchaseOrderListing.twkform in
// the company's form folder), and the designer of that form for an administrator.
void PrintPOListFM();
void DesignPOListForm();

}  // namespace twkap
