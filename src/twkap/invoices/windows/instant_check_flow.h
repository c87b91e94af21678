// The instant check of an invoice form after its confirmation: the co-payee, the copies (or an
// alignment sample), the stub's subcontract summary (subcontract form only), the invoice stored,
// the check printed between the two paper prompts, the posting log, the account's next check
// number and the vendor's lien waiver. The trade and subcontract forms differ only where the form
// says so.
#pragma once

#include <functional>
#include <string>

#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/ap_files.h"

namespace twkap::invoices {

struct InstantCheckForm {
  bool subcontract = false;        // asks for the subcontract summary; the subcontract log line
  std::string vendorName;          // the payee as the form shows it
  std::function<bool()> store;     // stores the invoice with every check of OK; false stops the check
  std::function<void()> storeCount;   // stores the invoice again, its printing count raised
  std::function<void()> shown;     // redisplays the form
};

// Runs the steps on the form's invoice (its printing count raised and stored once the check has
// printed). True when the check printed.
bool runInstantCheck(Prompts& prompts, APInvBRecord& inv, const InstantCheckForm& form);

// "Assign Co-Payee" for the vendor being paid; the co-payee chosen (0: none).
uint32_t chooseInstantCheckCoPayee(const APVendorRecord& vendor);

}  // namespace twkap::invoices
