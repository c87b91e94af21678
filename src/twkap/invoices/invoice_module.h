// The invoice-entry module's shared values: what the batch list hands to the invoice forms and
// the presets of the next new invoice. One set per thread, so that two windows on two threads
// never share a mode.
#pragma once

#include <cstdint>

#include "rt/text.h"

namespace twkap {

struct InvoiceModuleVariables {
  rt::String<1> InvoiceType;          // 'T', 'S', 'R'; blank: the chooser was cancelled
  rt::String<1> DefaultInvoiceType;   // the highlighted batch's
  uint8_t RememberJob = 0;
  uint8_t RepeatPayType = 0;
  uint8_t LastPayType = 0;
  uint32_t LastVendorID = 0;          // the vendor of the last invoice saved; 0 when a form opens anew
  rt::String<50> LastVendorName;
  rt::String<10> LastJobID;
  rt::String<50> LastJobName;
  int32_t LastInvoiceDate = 0;        // 0 = today
  rt::String<10> LastSubJobID;
  uint8_t ReconcilePO = 0;
  char PaperCode = 'P';               // 'C' check stock, 'P' plain paper: what "Swap Paper" asks for
  uint8_t ListActiveVendors = 1;      // the vendor-name list holds active vendors
  uint8_t ListInactiveVendors = 1;    // ... and inactive ones (the vendor list's options)
};
InvoiceModuleVariables& InvoiceMOD();

}  // namespace twkap
