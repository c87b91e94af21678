// What a vendor save keeps in step: invoice hold flags and remit-to addresses, the contact-manager
// record, and the module's vendor colour list.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "rt/text.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"

namespace twkap {

namespace {

// Turns the remit-to text into the number stored on invoices. Blank text, trailing non-digits or a
// value above 32 bits all give 0, so "  125" becomes 125 while "125B" becomes 0.
uint32_t remitId(std::string_view remitTo) {
  std::string digits = rt::clip(remitTo);
  digits.erase(0, digits.find_first_not_of(' '));
  if (digits.empty()) return 0;
  char* end = nullptr;
  unsigned long v = std::strtoul(digits.c_str(), &end, 10);
  return (end && *end == 0 && v <= UINT32_MAX) ? uint32_t(v) : 0;
}

// Guards the list returned by colors(). That function hands out a bare reference and takes no lock
// itself, so callers must hold this one for as long as they use the reference.
std::mutex colorsLock;
std::vector<VendorColorRow>& colors() {
  static std::vector<VendorColorRow> q;
  return q;
}

void setForeground(VendorColorRow& row, bool active) {
  row.VQForegroundNormal = active ? -1 : kInactiveColor;
  row.VQForegroundSelected = active ? -1 : kInactiveSelectedColor;
}

// Name order, with the blank closing row (id 0) kept last.
void sortColors(std::vector<VendorColorRow>& q) {
  std::stable_sort(q.begin(), q.end(), [](const VendorColorRow& a, const VendorColorRow& b) {
    bool sa = a.VQVendorID == 0 && a.VQVendorName.empty(), sb = b.VQVendorID == 0 && b.VQVendorName.empty();
    // When just one of the two rows is the blank one, the other sorts first whatever its name; a
    // plain name comparison would put the empty name at the top.
    if (sa != sb) return sb;
    return rt::upper(a.VQVendorName) < rt::upper(b.VQVendorName);
  });
}

}  // namespace

// ---- hold flag ---------------------------------------------------------------------------------

int PropagateHoldFlag(uint32_t vendorId, uint8_t hold) {
  // Returns the number of invoices rewritten, or -1 when the unit cannot start, a read or write
  // fails, or the commit fails. Invoices that already carry the flag are neither written nor
  // counted.
  Local<APInvRecord> inv("APInvAlias");
  WorkUnit unit({inv.acc});
  if (!unit.ok()) {
    notify(errorTail(" Saving APInv Record"));
    return -1;
  }
  int written = 0;
  // Open invoices, also those waiting for a retention release.
  for (const char* status : {"O", "U"}) {
    // Positions are gathered first and the writes follow, because both steps use the same buffer
    // and the range read must not be disturbed by updates.
    std::vector<db::Position> rows;
    inv.buf.clear();
    inv.buf.PayStatusFlag = status;
    inv.buf.VendorID = vendorId;
    inv.acc.SetRange(APInvRecord::KeyPayStatusFlag, 2);
    while (inv.acc.TryNext() == db::Level::Benign)
      if (inv.buf.HoldPayment != hold) rows.push_back(inv.acc.position());
    // TryNext also stops on a read error, so this check keeps a partly read range from being taken
    // for a complete one.
    if (!endedCleanly()) return -1;
    for (db::Position p : rows) {
      // A row that can no longer be read back is passed over and left out of the count.
      if (inv.acc.Reget(p) != db::Level::Benign) continue;
      inv.buf.HoldPayment = hold;
      if (inv.acc.TryUpdate() != db::Level::Benign) {
        notify(errorTail(" Saving APInv Record"));
        return -1;
      }
      ++written;
    }
  }
  return unit.commit() ? written : -1;
}

// ---- contact manager ---------------------------------------------------------------------------

ContactName splitContact(std::string_view contact) {
  std::string c = rt::clip(contact);
  ContactName n;
  auto first = c.find(' ');
  if (first == std::string::npos) {
    n.first = c;
  } else {
    auto last = c.rfind(' ');
    n.first = c.substr(0, first);
    if (last == first) {
      n.last = c.substr(first + 1);
    } else {
      // Three or more words: "John Q. Public" gives John, Q and Public. Just one character of the
      // middle part is kept, and further middle words are dropped.
      n.middle = c.substr(first + 1, 1);
      n.last = c.substr(last + 1);
    }
  }
  n.first = rt::cutChars(n.first, 20);
  // With a double space, as in "John  Smith", the middle character is itself a space; clipping
  // turns it into an empty middle name.
  n.middle = rt::clip(rt::cutChars(n.middle, 20));
  n.last = rt::cutChars(n.last, 20);
  return n;
}

// Returns true only when the contact record was rewritten. False covers no matching record,
// nothing to change and a failed update, and of these only the failure shows a message.
bool SyncContactRecord(const APVendorRecord& v) {
  Local<CMMasterRecord> cm("CMMaster");
  cm.buf.EntityID = std::to_string(v.VendorID);
  cm.acc.SetRange(CMMasterRecord::KeyEntityID, 1);
  bool found = false;
  // The range is by entity number alone, so the type is tested too: a record of another type may
  // carry the same number.
  while (cm.acc.TryNext() == db::Level::Benign)
    if (cm.buf.EntityType == "V" && cm.buf.EntityID == std::to_string(v.VendorID)) {
      found = true;
      break;
    }
  if (!found) return false;
  auto& c = cm.buf;
  bool same = c.Name == v.VendorName && c.Address == v.Address && c.Address2 == v.Address2 && c.City == v.City &&
              c.State == v.State && c.Zip == v.Zip && c.Phone == v.Phone && c.Fax == v.Fax && c.Email == v.Email &&
              c.WebSite == v.WebSite && c.Contact == v.Contact;
  if (same) return false;
  c.Name = v.VendorName;
  c.Address = v.Address;
  c.Address2 = v.Address2;
  c.City = v.City;
  c.State = v.State;
  c.Zip = v.Zip;
  c.Phone = v.Phone;
  c.Fax = v.Fax;
  c.Email = v.Email;
  c.WebSite = v.WebSite;
  // The name parts are split again only when the contact text differs, so parts edited separately
  // survive a change of, say, the phone number.
  if (!(c.Contact == v.Contact)) {
    c.Contact = v.Contact;
    ContactName n = splitContact(v.Contact.str());
    c.FirstName = n.first;
    c.MiddleName = n.middle;
    c.LastName = n.last;
  }
  if (cm.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving CMMaster"));
    return false;
  }
  return true;
}

// ---- remit-to ----------------------------------------------------------------------------------

namespace {
// Shared by the count and the rewrite so that both pick invoices by the same test. The callback
// gets no argument; it runs while inv stands on the matching invoice and can take its position
// from there.
template <class F>
bool eachUnpaidToChange(Local<APInvRecord>& inv, uint32_t vendorId, uint32_t target, F f) {
  inv.buf.clear();
  inv.buf.VendorID = vendorId;
  inv.acc.SetRange(APInvRecord::KeyVendorID, 1);
  while (inv.acc.TryNext() == db::Level::Benign)
    if (!invoicePaidInFull(inv.buf) && inv.buf.RemitTo != target) f();
  return endedCleanly();
}
}  // namespace

int countRemitToChanges(uint32_t vendorId, std::string_view defaultRemitTo) {
  Local<APInvRecord> inv("APInvAlias");
  int n = 0;
  eachUnpaidToChange(inv, vendorId, remitId(defaultRemitTo), [&] { ++n; });
  return n;
}

bool askRemitToChange() {
  return ask("You have elected to change the default Remit-To address|for this vendor.  Do you wish to change the "
             "Remit-To|address on all unpaid invoices for this vendor?",
             "Confirm Changing Remit-To Address") == rt::Button::Yes;
}

// Returns 0 when the address is unchanged apart from trailing blanks, when no unpaid invoice
// differs, or when the user declines. The count comes before the question, so nobody is asked
// about nothing.
int PropagateRemitTo(uint32_t vendorId, std::string_view defaultRemitTo, std::string_view before) {
  if (rt::clip(defaultRemitTo) == rt::clip(before)) return 0;
  if (countRemitToChanges(vendorId, defaultRemitTo) == 0 || !askRemitToChange()) return 0;
  return applyRemitToChange(vendorId, defaultRemitTo);
}

// Selects the invoices afresh inside its own unit of work and does not rely on an earlier count,
// since invoices may have changed while the question was open. Returns the number written, or -1
// on failure.
int applyRemitToChange(uint32_t vendorId, std::string_view defaultRemitTo) {
  Local<APInvRecord> inv("APInvAlias");
  const uint32_t target = remitId(defaultRemitTo);
  WorkUnit unit({inv.acc});
  if (!unit.ok()) {
    notify(errorTail(" Saving APInvAlias"));
    return -1;
  }
  std::vector<db::Position> rows;
  // The callback only records positions; updating here would alter the buffer the range read is
  // still using.
  if (!eachUnpaidToChange(inv, vendorId, target, [&] { rows.push_back(inv.acc.position()); })) return -1;
  int written = 0;
  for (db::Position p : rows) {
    if (inv.acc.Reget(p) != db::Level::Benign) continue;
    inv.buf.RemitTo = target;
    if (inv.acc.TryUpdate() != db::Level::Benign) {
      notify(errorTail(" Saving APInvAlias"));
      return -1;
    }
    ++written;
  }
  return unit.commit() ? written : -1;
}

// ---- vendor colours ----------------------------------------------------------------------------

std::vector<VendorColorRow> vendorColors() {
  // The list is copied under the lock, so the caller can walk its copy while another thread
  // updates the original.
  std::lock_guard lock(colorsLock);
  return colors();
}

void clearVendorColors() {
  std::lock_guard lock(colorsLock);
  colors().clear();
}

// Fills the list only when it is empty. To apply other show settings, call clearVendorColors
// first; otherwise the rows just read are discarded.
void loadVendorColors(bool showActive, bool showInactive) {
  std::vector<VendorColorRow> rows;
  Local<APVendorRecord> v("APVendor");
  v.acc.Set(APVendorRecord::KeyVendorName);
  while (v.acc.TryNext() == db::Level::Benign) {
    bool active = v.buf.Active == 1;
    if ((active && !showActive) || (!active && !showInactive)) continue;
    VendorColorRow row;
    row.VQVendorName = v.buf.VendorName.str();
    row.VQVendorID = v.buf.VendorID;
    setForeground(row, active);
    rows.push_back(std::move(row));
  }
  // The blank closing row also keeps a loaded list from being empty when no vendor qualifies,
  // which matters because empty means not loaded.
  rows.push_back(VendorColorRow{});
  // The lock is taken only after the file has been read, so other threads are not held up by the
  // read. If two loads overlap, the first to get here wins.
  std::lock_guard lock(colorsLock);
  if (colors().empty()) colors() = std::move(rows);
}

void UpdateVendorColor(const APVendorRecord& v) {
  std::lock_guard lock(colorsLock);
  auto& q = colors();
  // An unloaded list stays empty: adding one row would make loadVendorColors take it for complete
  // and skip the rest.
  if (q.empty()) return;
  auto it = std::find_if(q.begin(), q.end(), [&](const VendorColorRow& r) { return r.VQVendorID == v.VendorID; });
  if (it == q.end()) {
    VendorColorRow row;
    row.VQVendorID = v.VendorID;
    q.push_back(row);
    // push_back may move the storage, so the iterator is taken again from the new end.
    it = q.end() - 1;
  }
  it->VQVendorName = v.VendorName.str();  // a renamed vendor shows its new name
  it->VQBackgroundNormal = it->VQBackgroundSelected = -1;
  setForeground(*it, v.Active == 1);
  // Sorting comes last because the name may have changed, and a row just added sits behind the
  // blank closing row until then.
  sortColors(q);
}

}  // namespace twkap
