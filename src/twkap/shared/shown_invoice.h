// An invoice as a list showed it, and what another station changed on it since.
//
// A list acts on the row as it showed it (Payment Selection's Select, Select All, Deselect All and
// Hold, the vendor form's holds): the rule that writes is handed the record the list read for the
// row with the row's stamp then, and compares that stamp with the invoice as stored inside its own
// unit of work. An invoice another station selected, paid in part, held, posted or deleted since the
// list showed it is left as that station saved it, and the refusal names the invoice and what changed.
#pragma once

#include <string>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/record_work.h"

namespace twkap {

struct ShownInvoice {
  APInvRecord rec;   // as the list read it for its row
  ReadStamp read;    // the row and its change counter then
};

// The invoice in `now` (read inside the caller's unit of work) is the one shown: the same stored
// row, not changed since. A stamp of no read never is.
inline bool stillAsShown(const ShownInvoice& shown, const db::Buffer<APInvRecord>& now) {
  return shown.read.read() && stampOf(now) == shown.read;
}

// A row the list lists but has not drawn yet (it loads a page at a time), as read at the press: its
// user saw no more of it than that it is listed. It is taken as shown when nothing is selected for
// payment or held on it (an action on it undoes nobody's work); one that holds a selection or a hold
// its user never saw is given no stamp (never still as shown), so that it is left as saved and named.
ShownInvoice notDrawnYet(const db::Buffer<APInvRecord>& now);

// The refusal in words: the invoice by its number, record and vendor, "was changed at another
// station after this list showed it", and what it holds now ("it is now selected for payment by hand
// check 5001 ($36,480.00)", "it is now on payment hold", "its selection for payment was cleared" ...);
// `now` null: the invoice is no longer on file ("was deleted at another station ..."). A row the list
// has not drawn yet (notDrawnYet) is named so: "was left as saved: this list has not shown it yet ...".
std::string changedSinceShown(const ShownInvoice& shown, const APInvRecord* now);

}  // namespace twkap
