// The ledger's balances (GLBal) kept with what a posting writes: each account's balance in the period
// posted and in every later period it has a balance of moves by the posting's rows, debits up and
// credits down, so that a balance the program shows (the checking account's in the check run) is
// the ledger's after every posting and void.
#include "twkap/posting/posting_work.h"

#include "db/file.h"

namespace twkap::posting_work {

bool Posting::writeBalances() {
  db::Buffer<GLBalRecord> bal("GLBal");
  db::Access<GLBalRecord> balFile(bal);
  for (const auto& [key, net] : balances_) {
    if (!net) continue;
    const auto& [account, number] = key;
    const Period* posted = periodNumbered(number);
    if (!posted) continue;
    std::vector<Held<GLBalRecord>> rows;
    bal.clear();
    bal.Account = account;
    balFile.SetRange(GLBalRecord::KeyAccountFP, 1);
    while (balFile.TryNext() == db::Level::Benign) {
      const Period* p = periodNumbered(uint16_t((long long)bal.FiscalPeriod.value().scaledTo(0)));
      // the period posted, and the periods after it (by their dates)
      if (p && (p->number == posted->number || p->start > posted->start)) rows.push_back(holdRow(bal));
    }
    for (auto& h : rows) {
      restoreRow(bal, h);
      bal.Balance = money<15>(cents(bal.Balance) + net);
      if (balFile.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving GLBal");
    }
  }
  balances_.clear();
  return true;
}

}  // namespace twkap::posting_work
