// The records a vendor keeps beside it and edits in small forms of their own: remit-to addresses,
// notes, phone numbers, contacts, expirations and attachment captions.  Each is written from its
// form's buffer, for a user with the right to the vendor tab that shows it (refused with its
// message otherwise).  False when refused or when the write failed (the file error set).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/file.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap {

inline bool mayWriteVendorChild(int tab) { return requireVendorTabRights(UserID.str(), {tab}); }

// A new record under a new record id, the fields typed kept; `shape` sets what the file fixes on
// every new record.  A number taken for a record that could not be written is given back.
template <class R>
bool insertVendorChild(db::Buffer<R>& buf, int tab, const std::function<void(R&)>& shape = {}) {
  if (!mayWriteVendorChild(tab)) return false;
  db::Access<R> a(buf);
  const R typed = buf.rec();
  if (a.PrimeRecord() != db::Level::Benign) return false;
  const uint32_t id = buf.RecordID;
  buf = typed;
  buf.RecordID = id;
  if (shape) shape(buf);
  if (a.Insert() == db::Level::Benign) return true;
  a.CancelAutoInc();
  return false;
}

// The record as the form changed it, written over the row it was read from.
template <class R>
bool changeVendorChild(db::Buffer<R>& buf, int tab) {
  return mayWriteVendorChild(tab) && db::Access<R>(buf).Update() == db::Level::Benign;
}

// The row the buffer was read from, deleted.
template <class R>
bool deleteVendorChild(db::Buffer<R>& buf, int tab) {
  return mayWriteVendorChild(tab) && db::Access<R>(buf).Delete() == db::Level::Benign;
}

// Why a vendor's remit-to address may not be deleted ("" when it may): it is the vendor's default
// remit-to address, as stored or as the vendor form holds it unsaved (`formDefault`, the form's
// DefaultRemitTo), or invoices not paid in full, posted or in a batch, are to be paid to it. Checks
// run on paid to the address the invoices name; an address gone would leave them to the main one.
std::string remitToInUse(const ARShipToRecord& address, std::string_view formDefault = {});
// Deletes the remit-to address the buffer was read from, in one unit of work that first makes the
// check above; refused, with the reason told, while the address is in use or when the user may not
// change the vendor's remit-to addresses.
bool deleteRemitTo(db::Buffer<ARShipToRecord>& buf, std::string_view formDefault = {});

}  // namespace twkap
