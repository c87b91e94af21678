/*
 * Decides whether a vendor's remit-to address may be deleted, and deletes it when it may.
 * remitToInUse gathers what the vendor record, the posted invoices and the batch invoices say into
 * one message, an empty string meaning that no use was found. deleteRemitTo tests the user's
 * right, opens a unit of work, asks remitToInUse and only then deletes and commits. Each refusal
 * on the way returns false.
 */
#include "twkap/vendors/vendor_children.h"

#include <cstdlib>

#include "rt/text.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace twkap {

namespace {

// The default remit-to is kept as text, so it is read as a decimal number before the comparison:
// "42" names record 42. Blank text names no record; without that test strtoul would turn it into
// 0.
bool names(std::string_view remitTo, uint32_t recordId) {
  const std::string t = rt::clip(remitTo);
  return !t.empty() && std::strtoul(t.c_str(), nullptr, 10) == recordId;
}

}  // namespace

std::string remitToInUse(const ARShipToRecord& address, std::string_view formDefault) {
  const uint32_t id = address.RecordID;
  Local<APVendorRecord> vendor("APVendor");
  vendor.buf.clear();
  vendor.buf.VendorID = address.VendorID;
  const bool stored = vendor.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign;
  if ((stored && names(vendor.buf.DefaultRemitTo.str(), id)) || names(formDefault, id))
    return "This is the vendor's default remit-to address.|Choose another default (or the main vendor address) on the "
           "vendor's Remit To tab and save the vendor before deleting it.";
  // the invoices still to be paid to it: posted ones not paid in full, and those in the batches
  std::vector<std::string> open;
  Local<APInvRecord> posted("APInv");
  posted.buf.clear();
  posted.buf.VendorID = address.VendorID;
  // Only the first key part, the vendor, is fixed, so the loop walks all of this vendor's invoices
  // and tests RemitTo row by row.
  posted.acc.SetRange(APInvRecord::KeyVendorID, 1);
  while (posted.acc.TryNext() == db::Level::Benign)
    if (posted.buf.RemitTo == id && !invoicePaidInFull(posted.buf)) open.push_back(rt::clip(posted.buf.InvoiceNo.str()));
  Local<APInvBRecord> batched("APInvB");
  batched.buf.clear();
  batched.buf.VendorID = address.VendorID;
  batched.acc.SetRange(APInvBRecord::KeyVendorID, 1);
  while (batched.acc.TryNext() == db::Level::Benign)
    if (batched.buf.RemitTo == id)
      open.push_back(rt::clip(batched.buf.InvoiceNo.str()) + " (batch " + rt::clip(batched.buf.BatchNo.str()) + ")");
  if (open.empty()) return "";
  std::string which = "invoice " + open.front();
  // With three invoices found, the first is named and the text goes on with " and 2 more".
  if (open.size() > 1) which += " and " + std::to_string(open.size() - 1) + " more";
  return "Unpaid invoices of this vendor are to be paid to this address (" + which +
         ").|Set another remit-to address on them (choosing another default on the vendor's Remit To tab offers "
         "to change the unpaid invoices) before deleting it.";
}

bool deleteRemitTo(db::Buffer<ARShipToRecord>& buf, std::string_view formDefault) {
  if (!mayWriteVendorChild(kRemitToTab)) return false;
  Local<ARShipToRecord> held("ARShipTo");
  // The unit is opened before the check, so the check and the delete belong to the same work.
  // Refusals from here on roll back before the message is shown.
  WorkUnit unit({held.acc}, 5);
  if (!unit.ok()) {
    notify(errorTail(" Deleting ARShipTo"), "Remit-To Address Not Deleted", rt::Icon::Exclamation);
    return false;
  }
  if (const std::string why = remitToInUse(buf.rec(), formDefault); !why.empty()) {
    unit.rollback();
    notify(why, "Remit-To Address in Use", rt::Icon::Exclamation);
    return false;
  }
  if (db::Access<ARShipToRecord>(buf).Delete() != db::Level::Benign) {
    unit.rollback();
    notify(errorTail(" Deleting ARShipTo"), "Remit-To Address Not Deleted", rt::Icon::Exclamation);
    return false;
  }
  return unit.commit();
}

}  // namespace twkap
