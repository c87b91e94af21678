// What the invoice line forms hand back to the invoice form that opened them: one set per thread.
#pragma once

#include <cstdint>
#include <vector>

#include "rt/decimal.h"
#include "rt/text.h"
#include "twkap/shared/po_files.h"

namespace twkap {

struct LineFormFlags {
  uint8_t LineSaved = 0;           // a line was saved: the invoice recalculates its totals
  uint8_t LineTaxChanged = 0;      // the line's tax code or total changed: the tax is recomputed
  uint8_t ReinsertLine = 0;        // the invoice form's repeated insert; Cancel on a line ends it
  uint8_t SelectTaxAfterLine = 0;  // the invoice form moves to its tax field next
  uint8_t SpreadShipping = 0;      // a reconciled PO line: the shipping is spread again
  rt::Decimal RemainingPOTax;      // the PO's tax not yet given to reconciled lines
  rt::String<40> ModSerialNo;      // the serial number of the last "Inserting a Serial Number"
  // Set by an invoice form that keeps its lines until its own save: the line forms check the line
  // and hand it back in the buffer, writing nothing (no line, no order line, no serial record).
  uint8_t HoldLine = 0;
  // With HoldLine: the line's serial number, in both directions. A number not yet on file leaves the
  // line's SerialID 0; the invoice form registers it when it saves.
  rt::String<40> HeldSerialNo;
  // With HoldLine: the serial rows of a multi-unit order line, in both directions; not given, the
  // reconciliation reads them from the file.
  uint8_t HeldSerialRowsGiven = 0;
  std::vector<PODetSerRecord> HeldSerialRows;
};
LineFormFlags& LineFlags();

}  // namespace twkap
