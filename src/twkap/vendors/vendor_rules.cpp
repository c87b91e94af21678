// Vendor rules: rights, the activity log, open amounts, new vendors and their numbers, save checks.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <fmt/format.h>

#include "rt/datetime.h"
#include "rt/text.h"
#include "db/dictionary.h"
#include "db/scan.h"
#include "db/view.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"

namespace twkap {

// ---- rights ------------------------------------------------------------------------------------

bool UserRights::tabVisible(int tab) const {
  if (tab < 1) return false;
  // Tabs count from 1, so tab 3 reads tabRights[2]. A tab beyond the end of the string is visible:
  // with "10", tab 2 is hidden and tab 5 is shown.
  return std::size_t(tab) > tabRights.size() || tabRights[std::size_t(tab) - 1] != '0';
}

// An unknown user comes back with `found` unset and the remaining fields at their defaults, so
// callers must test `found` as well as the right they need.
UserRights readUserRights(std::string_view userId) {
  Local<UserFileRecord> u("UserFile");
  UserRights r;
  u.buf.UserID = userId;
  if (u.acc.TryFetch(UserFileRecord::KeyUserID) != db::Level::Benign) return r;
  r.found = true;
  r.changeVendors = u.buf.ChangeVendors != 0;
  r.tabRights = u.buf.TabRights.str();
  r.userName = rt::clip(u.buf.FirstName.str());
  // The blank goes in when a first name is already there, so a user with just a last name gets no
  // leading space.
  if (const std::string last = rt::clip(u.buf.LastName.str()); !last.empty())
    r.userName += (r.userName.empty() ? "" : " ") + last;
  r.paySelection = u.buf.PaySelection != 0;
  r.voidChecks = u.buf.VoidChecks != 0;
  r.lienWaivers = u.buf.LienWaivers != 0;
  r.voidInvoices = u.buf.VoidInvoices != 0;
  return r;
}

// An empty string means the action is allowed; otherwise the result is the message to show, which
// requireInvoiceActionRight passes on to the user.
std::string invoiceActionRefusal(std::string_view userId, InvoiceAction action) {
  const UserRights r = readUserRights(userId);
  struct Guard {
    bool UserRights::*right;
    const char* area;
  };
  // The rows are picked by the numeric value of InvoiceAction, so their order must follow that
  // enum, and a new action needs its row at the matching place.
  static constexpr Guard guards[] = {{&UserRights::paySelection, "Invoice Payment Selection."},
                                     {&UserRights::voidChecks, "Automatic Check Voiding."},
                                     {&UserRights::lienWaivers, "Lien Waiver Printing."},
                                     {&UserRights::voidInvoices, "Automatic Invoice Voiding."}};
  const Guard& g = guards[int(action)];
  // The pointer to member reads the one flag that belongs to the action. An unknown user is
  // refused too, with the name in the message left blank.
  if (r.found && r.*g.right) return "";
  return "User " + r.userName + " is not allowed to access |" + g.area;
}

bool requireInvoiceActionRight(std::string_view userId, InvoiceAction action) {
  const std::string refusal = invoiceActionRefusal(userId, action);
  if (refusal.empty()) return true;
  notify(refusal, "Insufficient Access Level", rt::Icon::Information);
  return false;
}

// Takes rights already read, so requireVendorTabRights can go on to test tabs with the same
// UserRights. The refusal is shown here; callers just stop on false.
bool requireVendorChangeRight(const UserRights& rights) {
  if (rights.found && rights.changeVendors) return true;
  rt::beep();
  notify("Your user access level is insufficient to make changes to the Vendor File.", "Access Denied",
         rt::Icon::Exclamation);
  return false;
}

// Builds "Last, Suffix; First Middle", for example "Smith, Jr; Ann B". The closing clip drops the
// blank left behind when there is no middle name, and a record with neither first nor last name
// falls back on its single Name field.
std::string employeeVendorName(const PREmpRecord& e) {
  const std::string last = rt::clip(e.LastName.str()), first = rt::clip(e.FirstName.str());
  if (last.empty() && first.empty()) return rt::clip(e.Name.str());
  std::string name = last;
  if (const std::string suffix = rt::clip(e.Suffix.str()); !suffix.empty()) name += ", " + suffix;
  return rt::clip(name + "; " + first + " " + rt::clip(e.MiddleName.str()));
}

namespace {

// The tab of the vendor form each field is entered on; fields no tab shows (the id, balances,
// year-to-date amounts, the attachment mark) are kept by the system and belong to none.
int vendorFieldTab(std::string_view name) {
  // Names must match the dictionary's spelling exactly. A field newly put on the form has to be
  // listed here too: otherwise it gets tab 0 and vendorTabsChanged passes over it.
  static const std::vector<std::pair<int, std::vector<std::string_view>>> tabs = {
      {1, {"ExternalID", "VendorName", "Address", "Address2", "City", "State", "Zip", "Country", "Phone", "Extension",
           "Fax", "Email", "WebSite", "Contact"}},
      {2, {"Category", "FederalID", "CreditLimit", "DefaultAccount", "DefaultCreditCard", "APAccount", "SPAccount",
           "RetentionRate", "Type", "Active", "CoPayeeRequired", "CoPayeeVendorID", "HoldPayment", "MailingList",
           "SeparateChecks", "LineItemCheckStub", "PrintLienWaiver", "CustomerAccount", "DBA", "DBAName", "Print1099",
           "Print1099Box", "DefaultInvoiceType", "DefaultPayType", "AccountOnCheck", "EFTBankName", "EFTRouting",
           "EFTAccount", "EFTType", "DefaultTax", "ExemptFromWC"}},
      {3, {"DueTerms", "DueDays", "DueType", "FloatDays", "DueCutoff", "DiscountTerms", "DiscountDays", "DiscountType",
           "DiscountRate", "DiscountCutoff"}},
      {4, {"WarnInvoice", "WarnAdvance", "ExpirationsOnStub", "ExpirationsOnSubStub"}},
      {8, {"DefaultRemitTo"}},
  };
  for (const auto& [tab, names] : tabs)
    if (std::find(names.begin(), names.end(), name) != names.end()) return tab;
  // Insurance fields are recognised by how their names begin, after the exact names above have had
  // their turn, so a new "Liab..." field lands on tab 4 without being listed.
  for (std::string_view insurance : {"WComp", "Liab", "ExLiab", "Auto"})
    if (name.substr(0, insurance.size()) == insurance) return 4;
  if (name.size() > 2 && name.substr(0, 2) == "UD") return 5;
  return 0;
}

// Gives fieldDiffers the number of bytes to compare for a field with neither a text nor a decimal
// reader. Kinds not named here count as 4 bytes wide, so a new kind of another width needs its own
// case.
std::size_t plainWidth(db::Kind kind, uint32_t size) {
  switch (kind) {
    case db::Kind::Byte: return 1;
    case db::Kind::Short:
    case db::Kind::UShort: return 2;
    case db::Kind::Real: return 8;
    case db::Kind::Opaque: return size;
    default: return 4;
  }
}

// Compares an array field element by element: with offset 40 and stride 8, element 2 is read at
// byte 56 of both records. Text is clipped first so that padding does not count as a change, and
// decimals are compared as values rather than as stored bytes.
bool fieldDiffers(const db::FieldDef& f, const void* a, const void* b) {
  for (uint32_t i = 0; i < f.count; ++i) {
    const auto* pa = static_cast<const char*>(a) + f.offset + i * f.stride;
    const auto* pb = static_cast<const char*>(b) + f.offset + i * f.stride;
    if (f.getText) {
      if (rt::clip(f.getText(pa)) != rt::clip(f.getText(pb))) return true;
    } else if (f.getDec) {
      if (f.getDec(pa) != f.getDec(pb)) return true;
    } else if (std::memcmp(pa, pb, plainWidth(f.kind, f.size)) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Both records are read through the dictionary's byte offsets, so the layout of APVendorRecord
// must agree with the "APVendor" entry there. The result holds each changed tab once, in ascending
// order.
std::vector<int> vendorTabsChanged(const APVendorRecord& before, const APVendorRecord& after) {
  std::vector<int> tabs;
  const db::FileDef* file = db::dictionary().find("APVendor");
  if (!file) return tabs;
  for (const db::FieldDef& f : file->fields) {
    const int tab = vendorFieldTab(f.name);
    // A tab already listed needs no further comparison, and skipping it keeps the list free of
    // duplicates.
    if (tab == 0 || std::find(tabs.begin(), tabs.end(), tab) != tabs.end()) continue;
    if (fieldDiffers(f, &before, &after)) tabs.push_back(tab);
  }
  std::sort(tabs.begin(), tabs.end());
  return tabs;
}

bool requireVendorTabRights(std::string_view userId, const std::vector<int>& tabs) {
  const UserRights rights = readUserRights(userId);
  // The general right comes first because tabVisible does not look at `found`: for an unknown user
  // the empty tab string would make the tabs count as visible.
  if (!requireVendorChangeRight(rights)) return false;
  for (int tab : tabs) {
    // The first tab the user may not see ends the check, so one refusal is shown even when several
    // tabs were changed.
    if (rights.tabVisible(tab)) continue;
    rt::beep();
    notify("Your user access level does not allow changes to this part of the Vendor File.", "Access Denied",
           rt::Icon::Exclamation);
    return false;
  }
  return true;
}

// ---- activity log ------------------------------------------------------------------------------

std::string vendorLogText(std::string_view verb, uint32_t vendorId, std::string_view name) {
  // With "Added", 42 and "Smith" this gives "Added vendor (42) Smith".
  return fmt::format("{} vendor ({}) {}", verb, vendorId, name);
}

// Writes an entry when the setting is 2. False means that nothing was logged, whether because
// logging is off or because the write failed, so it is not an error by itself.
bool logUserActivity(int setting, std::string_view userId, std::string_view area, std::string_view text) {
  if (setting != 2) return false;
  Local<UserLogRecord> l("UserLog");
  // The new record is primed before its fields are filled in, and if that fails no insert is
  // tried.
  if (l.acc.PrimeRecord() != db::Level::Benign) return false;
  l.buf.UserID = userId;
  l.buf.Date = rt::today();
  l.buf.Time = rt::clock();
  l.buf.Area = area;
  l.buf.Description = text;
  return l.acc.Insert() == db::Level::Benign;
}

// ---- open amount -------------------------------------------------------------------------------

std::optional<rt::Decimal> vendorOpenAmount(uint32_t vendorId) {
  // No value means the amount could not be worked out, which is not the same as owing zero;
  // recalculateAllBalances relies on that difference to leave a balance alone.
  const std::optional<Cents> owed = vendorOwedCents(vendorId);
  if (!owed) return std::nullopt;
  return centsAmount(*owed);
}

// The second argument is ignored, and an amount that could not be worked out becomes zero. Code
// that must tell the two apart calls vendorOpenAmount instead.
rt::Decimal CALCAPVALUES(uint32_t vendorId, uint16_t) { return vendorOpenAmount(vendorId).value_or(rt::Decimal()); }

// Walks the vendor file by number, works out each open amount afresh and stores those that differ,
// all within one unit of work. In the result, `vendors` counts balances changed, `skipped` those
// that could not be computed, and `failed` updates that did not go through; being refused or
// unable to start also counts as one failure.
RecalcResult recalculateAllBalances(std::string_view userId, const std::function<void(int)>& progress) {
  RecalcResult result;
  if (!requireVendorChangeRight(readUserRights(userId))) {
    result.failed = 1;
    return result;
  }
  // One buffer walks the file while the other does the updates, so that saving a vendor does not
  // disturb the position of the scan.
  Local<APVendorRecord> read("APVendor"), write("APVendor");
  if (read.acc.Open() == db::Level::Notify) {
    result.failed = 1;
    return result;
  }
  long total = read.acc.Records();
  WorkUnit unit({write.acc});
  if (!unit.ok()) {
    notify(errorTail(" Saving APVendor"));
    result.failed = 1;
    return result;
  }
  long done = 0;
  int percent = 0;
  read.acc.Set(APVendorRecord::KeyVendorID);
  while (read.acc.TryNext() == db::Level::Benign) {
    ++done;
    // Progress is reported when the whole percentage rises, not for each record: with 300 vendors
    // the first call comes at the third, as 3 * 100 / 300 = 1. The test on `total` prevents a
    // division by zero.
    if (progress && total > 0 && done * 100 / total > percent) progress(percent = int(done * 100 / total));
    auto amount = vendorOpenAmount(read.buf.VendorID);
    if (!amount) {
      ++result.skipped;  // the balance cannot be recomputed: it stays as it was
      continue;
    }
    // A balance that is already right is neither written nor counted.
    if (read.buf.CurrentBalance.value() == *amount) continue;
    // The whole record is copied first because the update writes from this buffer; the other
    // fields must hold the vendor's own values.
    write.buf = read.buf;
    write.buf.CurrentBalance = *amount;
    if (write.acc.TryUpdate() != db::Level::Benign) {
      ++result.failed;
      notify(errorTail(" Saving APVendor"));
      continue;
    }
    ++result.vendors;
  }
  // The loop ends in the same way at the end of the file and on a read error, so a scan that broke
  // off is counted as one skip to show that the run was not complete.
  if (!endedCleanly()) ++result.skipped;
  if (!unit.commit()) {
    // Without the commit the updates do not stand, so vendors counted as done move over to the
    // failures: 12 changed and 1 failed becomes 0 changed and 13 failed.
    result.failed += result.vendors;
    result.vendors = 0;
  }
  return result;
}

// ---- new vendor --------------------------------------------------------------------------------

void primeNewVendor(APVendorRecord& v, const SystemsRecord& s) {
  // The record is not cleared here, so any field not set below keeps what the caller left in it.
  v.Type = "V";
  v.Active = 1;
  v.Print1099 = 0;
  v.Print1099Box = 1;
  v.MailingList = 1;
  v.ExpirationsOnStub = 1;
  v.ExpirationsOnSubStub = 1;
  // From here on the values are the company's defaults from the system record, copied once; later
  // changes to those defaults do not reach vendors already primed.
  v.DueTerms = s.DefaultDueTerms;
  v.DueType = s.DefaultDueType;
  v.DueDays = s.DefaultDueDays.value();
  v.DiscountTerms = s.DefaultDiscountTerms;
  v.DiscountType = s.DefaultDiscountType;
  v.DiscountDays = s.DefaultDiscountDays.value();
  v.DiscountRate = s.DefaultDiscountRate.value();
  v.DefaultTax = s.DefaultTaxRate;
  v.APAccount = s.APAccount;
  v.SPAccount = s.SPAccount;
  v.LineItemCheckStub = s.LineItemCheckStub;
}

bool vendorIdInUse(uint32_t id) {
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = id;
  return v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign;
}

namespace {

// The numbers vendors name as their co-payee, in one grouped read of the vendor file.
std::set<uint32_t> vendorsNamedCoPayee() {
  std::set<uint32_t> named;
  Local<APVendorRecord> v("APVendor");
  if (v.acc.Open() == db::Level::Notify) return named;
  // The grouped VendorID values are ignored, since just the co-payee number of each group matters.
  // Zero is left out because it names no vendor.
  v.acc.GroupMaxima("CoPayeeVendorID", {"VendorID"}, [&](int64_t coPayee, const std::vector<int64_t>&) {
    if (coPayee > 0) named.insert(uint32_t(coPayee));
  });
  return named;
}

}  // namespace

// Asking for co-payees reads them once, up front, so vendors saved later are not noticed by this
// object. Without them the set stays empty and has() goes straight to the files.
VendorNumberRecords::VendorNumberRecords(bool coPayees) {
  if (coPayees) coPayees_ = vendorsNamedCoPayee();
}

// Stops at the first kind of record found, trying the set in memory before any file. The buffers
// are members reused from call to call, which is why the image and payment buffers are cleared
// before their keys are set.
bool VendorNumberRecords::has(uint32_t id) {
  if (coPayees_.count(id)) return true;
  // the vendor file's own children (notes, invoices, bank record ...), through its relations
  probe_.buf.VendorID = id;
  if (related_.HasChildren()) return true;
  // attachments, kept by the kind of record and its number
  images_.buf.clear();
  images_.buf.Type = "APVendor";
  images_.buf.NumericID = id;
  // Both key parts are fixed, so the attachments of another kind of record with the same number do
  // not count. Setting the range does not show that a record exists; reading the first one does.
  if (images_.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2) == db::Level::Benign && images_.acc.TryNext() == db::Level::Benign)
    return true;
  // checks paid jointly to the vendor as co-payee
  payments_.buf.clear();
  payments_.buf.CoPayee = id;
  return payments_.acc.SetRange(APInvPmtRecord::KeyCoPayee, 1) == db::Level::Benign &&
         payments_.acc.TryNext() == db::Level::Benign;
}


// Keeps the rows in ascending order with the "Higher" row, whose id is 0, at the end. With rows 3,
// 7, 0, adding 5 puts it before 7, and adding 9 puts it before 0. Duplicates are not looked for,
// so the caller checks rowOf first.
void VendorNumberList::add(uint32_t id) {
  Row r{id, fmt::format("{:>8}", id)};
  auto higher = std::find_if(rows_.begin(), rows_.end(), [](const Row& x) { return x.id == 0; });
  auto at = std::find_if(rows_.begin(), higher, [&](const Row& x) { return x.id > id; });
  rows_.insert(at, r);
}

// Rebuilds the list from the file: the free numbers below the largest one in use, then the next
// number, then "Higher". add() and proposal() depend on this order.
void VendorNumberList::build() {
  rows_.clear();
  // A number no vendor holds but whose records of a deleted vendor are still on file (notes,
  // invoices …) is not free: a new vendor given it would inherit them.
  // (Vendors naming a number as co-payee are not looked for here: reading every vendor's co-payee
  // would cost the list its speed on a large file. A vendor named as co-payee is not deleted, and
  // the save looks for such references before it gives a new vendor the number.)
  VendorNumberRecords records(false);
  auto numberHasRecords = [&](uint32_t id) { return records.has(id); };
  Local<APVendorRecord> v("APVendor");
  uint32_t highest = 0;
  // Setting the key without a value and stepping backwards reads the last vendor, the one with the
  // largest number. In an empty file `highest` stays 0 and the next number starts at 1.
  if (v.acc.Open() != db::Level::Notify && v.acc.Set(APVendorRecord::KeyVendorID) == db::Level::Benign &&
      v.acc.TryPrevious() == db::Level::Benign)
    highest = v.buf.VendorID;
  // No number past the largest is a next number: it could be neither shown nor typed.
  auto after = [](uint32_t id) { return id >= kLargestVendorID ? 0u : id + 1; };
  next_ = after(highest);
  // Moves past numbers that still have records on file. Each try can read several files, so the
  // search ends after limit_ steps.
  for (std::size_t tries = 0; next_ != 0 && tries < limit_ && numberHasRecords(next_); ++tries) next_ = after(next_);
  // The lowest free numbers, at most limit_ of them, looked for among the first scanLimit_ numbers
  // in use: the scan stops once the list is full or the limit is reached, so its cost does not grow
  // with the file.
  // Only the numbers are read (a narrow read), not each vendor whole.
  uint32_t expected = 1;
  // `free` counts the rows offered, `read` the vendors scanned and `checked` the numbers probed
  // for leftover records; each has its own limit.
  std::size_t free = 0, read = 0, checked = 0;
  v.buf.clear();
  db::ScanFields(v.acc, APVendorRecord::KeyVendorID, 0, {"VendorID"}, [&] {
    if (free >= limit_ || read++ >= scanLimit_) return false;
    const uint32_t id = v.buf.VendorID;
    if (id == 0) return true;
    // Tries the gap below this vendor's number. With vendors 1, 2 and 5 on file, `expected` is 3
    // when 5 is read, so 3 and 4 are tried. The limit on `checked` stops a wide gap full of
    // leftover records from making the list slow.
    for (; expected < id && expected <= kLargestVendorID && free < limit_ && checked < 4 * limit_; ++expected, ++checked)
      if (!numberHasRecords(expected)) {
        rows_.push_back({expected, fmt::format("{:>8}", expected)});
        ++free;
      }
    // Steps past the number in use, and also past the rest of a gap that was cut short by one of
    // the limits.
    if (id >= expected) expected = id + 1;
    return true;
  });
  // The next number is larger than any gap found above, so adding it at the end keeps the rows in
  // order.
  if (next_ != 0) rows_.push_back({next_, fmt::format("{:>8}", next_)});
  rows_.push_back({0, "Higher"});
}

// Keeps the list in step with a vendor just saved, without another scan. It expects a real vendor
// number, since 0 would match the "Higher" row.
void VendorNumberList::saved(uint32_t id) {
  if (int i = rowOf(id); i >= 0) rows_.erase(rows_.begin() + i);
  // A typed number may jump ahead: if the next number is 251 and 300 is saved, the next becomes
  // 301 while 251 stays in the list as a free number.
  if (next_ != 0 && id >= next_) {
    next_ = id >= kLargestVendorID ? 0 : id + 1;
    if (next_ != 0 && rowOf(next_) < 0) add(next_);
  }
}

// With rows 3, 7, 251, 0 and 251 as the next number, keepNext proposes 251 and otherwise 3 is
// proposed. Before build() has filled the rows, next_ is the answer either way.
uint32_t VendorNumberList::proposal(bool keepNext) const {
  if ((keepNext && next_ != 0) || rows_.empty()) return next_;
  return rows_.front().id;   // the lowest free number, the next number, or 0 ("Higher")
}

// Gives the row's position, or -1 when the number is not listed; looking for 0 finds the "Higher"
// row.
int VendorNumberList::rowOf(uint32_t id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].id == id) return int(i);
  return -1;
}

// ---- save checks -------------------------------------------------------------------------------

// Only the vendors that can match are read: those of the same name through the name key (case-blind)
// and those whose indexed search line holds the address; each is compared as before, in number order.
SaveStop scanDuplicateVendors(const APVendorRecord& vendor) {
  const std::string name = rt::upper(vendor.VendorName.str()), address = rt::upper(vendor.Address.str());
  // Keyed by vendor number, so a vendor found by both name and address is held once, and the
  // questions below come in number order.
  std::map<uint32_t, APVendorRecord> candidates;
  {
    Local<APVendorRecord> same("APVendor");
    if (same.acc.Open() == db::Level::Notify) return SaveStop::None;
    same.buf.VendorName = vendor.VendorName.str();
    if (same.acc.SetRange(APVendorRecord::KeyVendorName, 1) == db::Level::Benign)
      while (same.acc.TryNext() == db::Level::Benign) candidates.emplace(same.buf.VendorID, same.buf.rec());
  }
  if (const std::string needle = rt::clip(address); !needle.empty()) {
    Local<APVendorRecord> at("APVendor");
    db::View v(at.acc);
    // This search merely narrows the field: a line that contains "12 MAIN" inside "112 MAIN ST" is
    // picked up here and dropped later, when the whole addresses are compared.
    v.order(APVendorRecord::KeyVendorID).contains(needle);
    if (v.Open() == db::Level::Benign && v.Set() == db::Level::Benign)
      while (v.Next() == db::Level::Benign) candidates.emplace(at.buf.VendorID, at.buf.rec());
  }
  for (const auto& [id, o] : candidates) {
    // A vendor being edited is on file itself and would otherwise be reported as its own
    // duplicate.
    if (o.VendorID == vendor.VendorID) continue;
    if (rt::upper(o.VendorName.str()) == name) {
      std::string text = "A vendor named " + vendor.VendorName.str() + " has already been entered (Vendor ID " +
                         std::to_string(o.VendorID) + ").|Do you still want to save this vendor?";
      if (ask(text, "Duplicate Vendor Name Found") != rt::Button::Yes) return SaveStop::DuplicateName;
      // Once the user has accepted the same name, the address of that vendor is not asked about as
      // well.
      continue;
    }
    if (!address.empty() && rt::upper(o.Address.str()) == address) {
      std::string text = "Vendor (" + std::to_string(o.VendorID) + ") " + o.VendorName.str() +
                         " has already been entered with this address.|Do you still want to save this vendor?";
      if (ask(text, "Duplicate Vendor Address Found") != rt::Button::Yes) return SaveStop::DuplicateAddress;
    }
  }
  return SaveStop::None;
}

// Shows a message for the first value that fails and returns which one it was; later values are
// not looked at until that one is right.
SaveStop checkVendorValues(const APVendorRecord& vendor) {
  if (vendor.VendorID == 0) {
    notify("A vendor number must be 1 or higher.", "Invalid Vendor ID", rt::Icon::Information);
    return SaveStop::VendorID;
  }
  if (vendor.CreditLimit.value() < rt::Decimal()) {
    notify("The credit limit cannot be negative.", "Invalid Credit Limit", rt::Icon::Information);
    return SaveStop::CreditLimit;
  }
  const rt::Decimal rate = vendor.RetentionRate.value();
  // Both ends are allowed: 0 and 100 pass, 100.01 does not.
  if (rate < rt::Decimal() || rate > rt::Decimal(100)) {
    notify("The retention rate must be from 0 to 100 percent.", "Invalid Retention Rate", rt::Icon::Information);
    return SaveStop::RetentionRate;
  }
  return SaveStop::None;
}

// `what` completes the sentence shown to the user, so it should read naturally after "before
// adding".
bool requireSavedVendor(uint32_t vendorId, std::string_view what) {
  if (vendorId != 0 && vendorIdInUse(vendorId)) return true;
  notify("Save the vendor before adding " + std::string(what) + ".", "Vendor Not Saved", rt::Icon::Information);
  return false;
}

bool checkRemitToAddress(const ARShipToRecord& address) {
  // Either address line is enough; lines holding nothing but blanks count as empty.
  if (!rt::clip(address.Address1.str()).empty() || !rt::clip(address.Address2.str()).empty()) return true;
  notify("Enter the remit-to address.", "Remit-To Address", rt::Icon::Information);
  return false;
}

// The first check that does not pass ends the run, and its SaveStop tells the caller why. The
// duplicate scan comes last because it reads the vendor file and may ask several questions.
SaveStop runVendorSaveChecks(const APVendorRecord& vendor, bool checkDuplicates) {
  if (rt::clip(vendor.VendorName.str()).empty()) {
    notify("Vendor Name is Required", "Required Field", rt::Icon::Information);
    return SaveStop::Name;
  }
  if (SaveStop stop = checkVendorValues(vendor); stop != SaveStop::None) return stop;
  // This is a question, not a requirement: "Yes" stops the save so the number can be entered, and
  // any other answer lets it go on without one.
  if (vendor.Print1099 != 0 && rt::clip(vendor.FederalID.str()).empty() &&
      ask("This vendor has been selected to receive a 1099 at year's end,|but no Federal ID number has been "
          "entered. Would you like to|enter that number now?",
          "Missing Federal ID") == rt::Button::Yes)
    return SaveStop::FederalID;
  return checkDuplicates ? scanDuplicateVendors(vendor) : SaveStop::None;
}

// Packs two choices into one byte: 1 for the check face, 2 for the description, so both together
// give 3 and neither gives 0.
uint8_t accountOnCheck(bool onCheckFace, bool inDescription) { return uint8_t((onCheckFace ? 1 : 0) | (inDescription ? 2 : 0)); }

namespace {
struct CodeText {
  char code;
  const char* text;
};
// Used in both directions, by complianceCode and complianceText, so a text changed here must also
// be changed wherever it is offered for choice.
constexpr CodeText kCompliance[] = {{'C', "Compliant"},
                                    {'M', "Compliant with minor deficiencies"},
                                    {'W', "Compliant with waiver(s) applied"},
                                    {'N', "Non compliant"}};
}  // namespace

// Text that is not in the table, "Not Used" included, gives a blank, which complianceText turns
// back into "Not Used".
char complianceCode(std::string_view text) {
  for (const auto& c : kCompliance)
    if (text == c.text) return c.code;
  return ' ';
}

std::string complianceText(std::string_view code) {
  for (const auto& c : kCompliance)
    if (code.size() == 1 && code[0] == c.code) return c.text;
  return "Not Used";
}

// The match is exact, including case. No value means the text was not recognised, which callers
// must keep apart from 0, the real choice "No Preference".
std::optional<uint8_t> invoiceTypeFromText(std::string_view text) {
  if (text == "No Preference") return 0;
  if (text == "Trade Invoice") return 1;
  if (text == "Subcontract Invoice") return 2;
  return std::nullopt;
}

// These numbers are separate from those of invoiceTypeFromText: 1 means "Open" here and "Trade
// Invoice" there.
std::optional<uint8_t> payTypeFromText(std::string_view text) {
  if (text == "No Preference") return 0;
  if (text == "Open") return 1;
  if (text == "Paid by Handwritten Check") return 2;
  if (text == "Paid by Credit Card") return 3;
  return std::nullopt;
}

}  // namespace twkap
