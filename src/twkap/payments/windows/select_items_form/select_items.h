// What the payment selection forms of one invoice share: the pending payments of an invoice
// ("Selecting an Invoice for Payment"), one pending payment ("Update Pending Payments") and one
// line's share of it ("Distributing Payment Detail").
#pragma once

#include <algorithm>
#include <memory>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/form_part.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::select_items {

namespace pay = payments;
using namespace payment_ui;
using vendor_ui::greenBar;
using vendor_ui::shown;

inline rt::Decimal M(long long c) { return rt::Decimal::fromScaled(c, 2); }

// A form that only changes or shows its record refuses an insert or a delete with the error
// handler's own message for the request, and answers cancelled.
inline bool changesOrShows(int request) {
  if (request == ui::ChangeRecord || request == ui::ViewRecord) return true;
  if (request == ui::InsertRecord) rt::errors().Throw(rt::Msg::InsertDisabled);
  else if (request == ui::DeleteRecord) rt::errors().Throw(rt::Msg::DeleteDisabled);
  ui::GlobalResponse = ui::RequestCancelled;
  return false;
}

// The discount's colour by its expiry (colours as blue, green, red bytes): green while it holds,
// blue for the ten days after it expired, red after that.
inline int32_t discountColor(int32_t expires, int32_t today) {
  constexpr int32_t green = 0x008000, blue = 0xFF0000, red = 0x0000FF;
  return expires >= today ? green : expires >= today - 10 ? blue : red;
}

// A co-payee typed that is not on file is picked from the vendors; nothing picked leaves the
// focus in its entry.
inline bool coPayeeOnFile(ui::Control& entry, uint32_t& coPayee) {
  if (!coPayee || !vendorName(coPayee).empty()) return true;
  const uint32_t v = pickVendor(coPayee);
  if (!v) {
    entry.focus();
    return false;
  }
  coPayee = v;
  return true;
}


// "Update Pending Payments" over one pending payment of the invoice: its response, with the payment
// as saved and the separate-check choice when it completed.
struct PendingRun {
  int response = 0;
  APInvPmtRecord payment;
  uint8_t oneCheck = 0;
};
// `read`: the row the payment was read from (a change is saved over it).
PendingRun runPendingPayment(int request, const APInvRecord& inv, const APInvPmtRecord& p, ReadStamp read);

}  // namespace twkap::select_items
