#include "twkap/shared/dictionary.h"

#include <exception>
#include <mutex>

#include "db/dictionary.h"
#include "db/file.h"
#include "db/server_company.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap {

const std::vector<std::string>& invoiceSumGroups() {
  static const std::vector<std::string> g{"PayStatusFlag", "Type", "Discount<>0", "DiscountExpires", "Payments<>0"};
  return g;
}

const std::vector<std::string>& invoiceSums() {
  static const std::vector<std::string> s{"ApprovedAmount",      "BackCharged",      "WCSurchargeAmount",
                                          "Retention",           "Payments",         "DiscountTaken",
                                          "PendingPayments",     "DiscountToBePosted", "RetentionBillingsApplied",
                                          "RetentionToBePosted", "Discount"};
  return s;
}

void declareDictionary() {
  static std::once_flag once;
  static std::exception_ptr failure;
  std::call_once(once, [] {
    try {
      db::Dictionary& d = db::dictionary();
      declare_ap_files(d);
      declare_po_files(d);
      declare_jc_files(d);
      declare_gl_files(d);
      declare_in_files(d);
      declare_ar_files(d);
      declare_pr_files(d);
      declare_sys_files(d);
      declare_misc_files(d);
      declare_other_files(d);
      declare_relations(d);
      declareVendorSearchLine(d);   // the vendor search's indexed line
      db::keepSums("APInv", invoiceSumGroups(), invoiceSums());
      // On a server company the bank account a posted electronic payment was sent to is kept with it
      // as the posting wrote it: the run's bank file made again pays it. No clerk's login changes it
      // afterwards nor removes the posted payment (a void adds a reversing payment of its own).
      db::keepServerFields("APInvPmt", "Posted", "1", {"EFTRouting", "EFTAccount", "EFTSavings"},
                           "the bank account a posted electronic payment was sent to");
      // What a posted run's bank file paid is only added to: the posting writes a run's lines under
      // a journal no line holds yet, so no line written before or after can pass for the run's.
      db::setClerkRights("APBankPaid", db::ClerkRights::AppendOnly);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

namespace {
// Loading the module declares the files, so that buffers work before the module's start-up (tests,
// tools); a faulty declaration is reported by the next explicit call.
const bool declaredAtLoad = [] {
  try {
    declareDictionary();
    return true;
  } catch (...) {
    return false;
  }
}();
}  // namespace

}  // namespace twkap
