/*
 * Looks up a vendor's bank record by vendor number and judges routing numbers by the ABA or the
 * Canadian rule. canadianRouting brings both written forms to one, and the cheque transit and the
 * Canadian validity check build on its result. vendorBankProblem puts the lookup and the ABA check
 * together into a sentence for the user, blank when nothing stands in the way.
 */
#include "twkap/shared/vendor_bank.h"

#include <algorithm>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap {

std::optional<VendorBank> vendorBank(uint32_t vendorId) {
  Local<PRDDepRecord> d("PRDDep");
  // The key field has to be in the buffer before TryFetch, which finds the row by it.
  d.buf.VendorID = int32_t(vendorId);
  if (d.acc.TryFetch(PRDDepRecord::KeyVendorID) != db::Level::Benign) return std::nullopt;
  VendorBank b;
  b.bankName = rt::clip(d.buf.BankName.str());
  b.routing = rt::clip(d.buf.Routing.str());
  b.account = rt::clip(d.buf.Account.str());
  b.savings = d.buf.Type.str() == "S";
  b.preNoteDue = d.buf.Amount.isZero();
  return b;
}

bool placeVendorBank(db::Buffer<PRDDepRecord>& buffer, uint32_t vendorId) {
  return placeRecord(buffer, PRDDepRecord::KeyVendorID, [&](PRDDepRecord& r) { r.VendorID = int32_t(vendorId); });
}

bool validAbaRouting(const std::string& r) {
  if (r.size() != 9 || !std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  static constexpr int weights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
  int sum = 0;
  // 123456780 gives 3+14+3+12+35+6+21+56+0 = 150, a multiple of 10, and passes; ending in 9 it
  // would give 159 and fail.
  for (std::size_t i = 0; i < 9; ++i) sum += (r[i] - '0') * weights[i];
  return sum % 10 == 0;
}

namespace {
bool digitsOnly(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

const char* const kCanadianRoutingRefused =
    "The routing number of a Canadian bank is its institution and transit numbers: nine digits 0IIITTTTT as "
    "the bank's files carry it (a zero, the 3-digit institution, the 5-digit transit, such as 000400010), or "
    "TTTTT-III as the cheque prints it (such as 00010-004).";

std::string canadianRouting(const std::string& typed) {
  // Both accepted forms are nine characters long, and the character at index 5 tells them apart: a
  // digit or the dash. "00010-004" is put together again as "0", "004", "00010", which is
  // 000400010.
  const std::string r = rt::clip(rt::left(typed));
  if (r.size() == 9 && r[0] == '0' && digitsOnly(r)) return r;
  // as a cheque prints it: transit, a dash, institution
  if (r.size() == 9 && r[5] == '-' && digitsOnly(r.substr(0, 5)) && digitsOnly(r.substr(6)))
    return "0" + r.substr(6) + r.substr(0, 5);
  return {};
}

std::string canadianChequeTransit(const std::string& routing) {
  const std::string r = canadianRouting(routing);
  if (r.empty()) return {};
  // 000400010 yields "00010" and "004", so 00010D004. The blank test above keeps both cuts within
  // a nine-digit string.
  return r.substr(4) + "D" + r.substr(1, 3);
}

bool validBankRouting(const std::string& routing, bool canada) {
  return canada ? !canadianRouting(routing).empty() : validAbaRouting(routing);
}

std::string vendorBankProblem(uint32_t vendorId) {
  const std::string who = "Vendor " + std::to_string(vendorId);
  const std::string mend = " Enter it in the vendor's EFT Settings (vendor form, Miscellaneous tab).";
  auto b = vendorBank(vendorId);
  // A missing record and one with both fields blank get the same answer. With only the account
  // filled in, the blank routing number is caught by the next check; with only the routing number,
  // the last check catches it.
  if (!b || (b->routing.empty() && b->account.empty())) return who + " has no bank account for electronic payments." + mend;
  if (!validAbaRouting(b->routing)) return "The bank routing number of " + who + " is not valid." + mend;
  if (b->account.empty()) return who + " has no bank account number." + mend;
  return {};
}

}  // namespace twkap
