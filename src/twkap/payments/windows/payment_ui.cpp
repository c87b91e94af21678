/*
 * Formats amounts and dates, and runs the vendor and account browses as pickers that take their
 * start value and hand back the choice through shared record buffers and the global request and
 * response.
 */
#include "twkap/payments/windows/payment_ui.h"

#include "twkap/payments/payment_work.h"

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/keys.h"
#include "ui/manager.h"

namespace twkap::payment_ui {

// Cents become two decimals: 12345 formats as 123.45.
std::string money(long long c, const char* picture) { return rt::Picture(picture).format(rt::Decimal::fromScaled(c, 2)); }
// An all-blank text finds no non-blank, so the erase empties it.
std::string moneyCell(long long c, const char* picture) {
  std::string t = money(c, picture);
  t.erase(0, t.find_first_not_of(' '));
  return t;
}
std::string date(int32_t d) { return rt::Picture("@d01b").format(static_cast<long long>(d)); }

// Clears APV, so a vendor record the caller held there is lost even when nothing is picked.
uint32_t pickVendor(uint32_t current) {
  APV.clear();
  APV.VendorID = current;
  ui::GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  return ui::GlobalResponse == ui::RequestCompleted ? APV.VendorID : 0;
}

// Overwrites GLM; ReportFilter is restored before the response is tested, so after a cancelled
// pick too.
std::string pickAccount(const std::string& current, const std::string& filter) {
  const std::string saved = ReportFilter.str();
  ReportFilter = filter;
  GLM.clear();
  GLM.Account = current;
  ui::GlobalRequest = ui::SelectRecord;
  BROWSEGLMASTER();
  ReportFilter = saved;
  return ui::GlobalResponse == ui::RequestCompleted ? rt::clip(GLM.Account.str()) : std::string();
}

}  // namespace twkap::payment_ui
