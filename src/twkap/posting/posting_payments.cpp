// Posting of a check run and of check voids.
#include "twkap/posting/posting_work.h"
#include "twkap/shared/vendor_bank.h"

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/check_parts.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/po_commitment.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/files.h"

namespace twkap::posting_work {
namespace {

// Adds `rows` to `standing` in posting order: a row that undoes an earlier standing row
// (`undoes(earlier, later)`: the earlier one posted in a journal before it) takes that row out in
// place of standing itself. `rec` gives a row's payment record.
template <class Row, class Rec, class Undoes>
void addStanding(std::vector<Row>& standing, std::vector<Row> rows, Rec rec, Undoes undoes) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return rec(a).PostedJournalNo < rec(b).PostedJournalNo; });
  for (auto& row : rows) {
    auto undone = std::find_if(standing.begin(), standing.end(), [&](const Row& x) {
      return rec(x).PostedJournalNo < rec(row).PostedJournalNo && undoes(rec(x), rec(row));
    });
    if (undone != standing.end()) {
      standing.erase(undone);
      continue;
    }
    standing.push_back(std::move(row));
  }
}

}  // namespace

// ---- check run (6) --------------------------------------------------------------------------------

bool Posting::postCheckRun() {
  int32_t date = req_.date ? req_.date : rt::today();
  const Period* p = req_.fiscalPeriod ? periodNumbered(req_.fiscalPeriod) : periodOn(date);
  if (!openPeriod(p, date, "the check run")) return false;
  // One check is one credit to the bank: its payments (same number, account and vendor) each debit
  // what they paid and share one cash row, which each payment links to. Card payments all carry
  // "Card" and stay one row each.
  // The run's printed payments (mark 2) and the hand payments waiting with it (mark 0, hand check)
  // are first read through to find their checks (every invoice and vendor known before anything
  // is written), keeping only the checks: a run of a million payments holds no more. Each check's
  // payments are then read again by their mark and number, its rows written and the payments
  // posted. A card payment is a check of its own, kept by its id.
  struct Check {
    std::string account, checkNo;
    uint32_t vendorId = 0;
    uint32_t cardPayment = 0;     // APInvPmt RecordID of a card (or unnumbered) payment
    bool marks[2] = {};           // whether it has payments of mark 2, of mark 0
  };
  std::vector<Check> checks;
  std::map<std::tuple<std::string, std::string, uint32_t>, size_t> checkOf;
  // The invoice and vendor of the payment in pay_ (left in inv_), its payables and checking accounts.
  auto readPaid = [&](const APInvPmtRecord& pay, std::string& ap, std::string& checking) -> bool {
    inv_.clear();
    inv_.InvoiceID = pay.InvoiceID;
    std::string what = "check " + pay.CheckNo.str();
    if (invFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
      return refuse("The invoice " + std::to_string(pay.InvoiceID) + " paid by " + what + " does not exist.");
    VendorTotals* v = vendor(inv_.VendorID);
    if (!v) return refuse("The vendor " + std::to_string(inv_.VendorID) + " of " + what + " does not exist.");
    ap = !pay.APAccount.empty() ? pay.APAccount.str() : apAccountOf(inv_, *v);
    checking = !pay.CheckingAccount.empty() ? pay.CheckingAccount.str() : req_.checkingAccount;
    return true;
  };
  constexpr int32_t kMarks[2] = {2, 0};
  for (int m = 0; m < 2; ++m) {
    pay_.clear();
    pay_.Posted = kMarks[m];
    payFile_.SetRange(APInvPmtRecord::KeyPosted, 1);
    while (payFile_.TryNext() == db::Level::Benign) {
      if (kMarks[m] != 2 && pay_.HandCheck == 0) continue;
      std::string ap, checking;
      if (!readPaid(pay_.rec(), ap, checking)) return false;
      const std::string checkNo = pay_.CheckNo.str();
      size_t at = checks.size();
      if (checkNo != "Card" && !checkNo.empty()) {
        auto [it, added] = checkOf.try_emplace(std::make_tuple(checking, checkNo, inv_.VendorID), at);
        at = it->second;
        if (added) checks.emplace_back();
      } else {
        checks.emplace_back();
        checks[at].cardPayment = pay_.RecordID;
      }
      Check& c = checks[at];
      c.marks[m] = true;
      c.account = checking;
      c.checkNo = checkNo;
      c.vendorId = inv_.VendorID;
    }
  }
  if (checks.empty()) return refuse("The check run holds no printed checks or hand payments; nothing was posted.");
  checkOf.clear();
  std::vector<Held<APInvPmtRecord>> pays;
  std::vector<Entry> entries;
  for (auto& c : checks) {
    pays.clear();
    entries.clear();
    Cents cash = 0;
    // A payment read for this check: its rows are gathered when it is this check's (another
    // account's or vendor's check of the same number is left to that check).
    auto take = [&](Held<APInvPmtRecord>& h) -> bool {
      std::string ap, checking;
      if (!readPaid(h.rec, ap, checking)) return false;
      if (!c.cardPayment && (checking != c.account || inv_.VendorID != c.vendorId)) return true;
      for (auto& e : paymentEntries(h.rec, ap, inv_.VendorID, checking)) {
        if (e.account == checking) {
          cash += e.amount;
          continue;
        }
        entries.push_back(std::move(e));
      }
      pays.push_back(std::move(h));
      return true;
    };
    if (c.cardPayment) {
      pay_.clear();
      pay_.RecordID = c.cardPayment;
      if (payFile_.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign)
        return refuse(db::errorText() + " Reading APInvPmt");
      Held<APInvPmtRecord> h = holdRow(pay_);
      if (!take(h)) return false;
    } else {
      // The payments of its mark and number, in the order the first reading met them.
      for (int m = 0; m < 2; ++m) {
        if (!c.marks[m]) continue;
        std::vector<Held<APInvPmtRecord>> ofNumber;
        pay_.clear();
        pay_.Posted = kMarks[m];
        pay_.CheckNo = c.checkNo;
        payFile_.SetRange(APInvPmtRecord::KeyPosted, 2);
        while (payFile_.TryNext() == db::Level::Benign)
          if (kMarks[m] == 2 || pay_.HandCheck != 0) ofNumber.push_back(holdRow(pay_));
        for (auto& h : ofNumber)
          if (!take(h)) return false;
      }
    }
    if (cash) entries.push_back({c.account, cash, "A/P payment " + c.checkNo, c.checkNo, c.vendorId, {}});
    if (!write(std::move(entries), *p, date, kSourcePayables)) return false;
    const uint32_t cashRow = writtenRow(c.account, c.checkNo);
    for (auto& pay : pays)
      if (!postPayment(pay, *p, date, cashRow)) return false;
  }
  return true;
}

// A payment of the run whose journal rows are written: the invoice paid (and what it had pending
// taken off), the paid lines, the payment marked posted and linked to its check's cash row.
bool Posting::postPayment(Held<APInvPmtRecord>& pay, const Period& p, int32_t date, uint32_t cashRow) {
  inv_.clear();
  inv_.InvoiceID = pay.rec.InvoiceID;
  if (invFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
    return refuse("The invoice " + std::to_string(pay.rec.InvoiceID) + " paid by check " + pay.rec.CheckNo.str() + " does not exist.");
  VendorTotals* v = vendor(inv_.VendorID);
  if (!v) return refuse("The vendor " + std::to_string(inv_.VendorID) + " of check " + pay.rec.CheckNo.str() + " does not exist.");
  std::string ap = !pay.rec.APAccount.empty() ? pay.rec.APAccount.str() : apAccountOf(inv_, *v);
  std::string checking = !pay.rec.CheckingAccount.empty() ? pay.rec.CheckingAccount.str() : req_.checkingAccount;
  Cents paid = cents(pay.rec.AmountPaid), disc = cents(pay.rec.DiscountTaken), ret = cents(pay.rec.RetentionPaid);
  // Whatever selected it: a void, paid or held invoice is not paid.
  {
    const std::string what = "Invoice " + rt::clip(inv_.InvoiceNo.str()) + " of vendor " + std::to_string(inv_.VendorID) + " (check " +
                             pay.rec.CheckNo.str() + ")";
    if (inv_.Voided) return refuse(what + " is void; nothing was posted. Clear its payment in Payment Selection.");
    if (inv_.HoldPayment) return refuse(what + " is held; nothing was posted. Release its hold or clear its payment in Payment Selection.");
    // paid: so flagged, or with nothing left to pay or held back (its retention billed meanwhile by
    // a release posted at another station)
    const bool settled = invoicePaidInFull(inv_.rec()) || (payableCents(inv_.rec()) == 0 && retentionHeldCents(inv_.rec()) <= 0);
    if (settled && paid + disc + ret > 0)
      return refuse(what + " is paid already; nothing was posted. Clear its payment in Payment Selection.");
  }
  Cents before = vendorBalanceCents(inv_.rec());
  inv_.Payments = money<15>(cents(inv_.Payments) + paid);
  inv_.DiscountTaken = money<15>(cents(inv_.DiscountTaken) + disc);
  // What is pending on the invoice counts unposted payments only: once this one is posted, what its
  // other unposted payments pay and take, whatever their signs (a credit's payment below zero beside
  // one above it).
  std::set<uint32_t> others;
  Cents othersPaid = 0, othersDisc = 0;
  {
    db::Buffer<APInvPmtRecord> o("APInvPmt");
    db::Access<APInvPmtRecord> oFile(o);
    o.InvoiceID = inv_.InvoiceID;
    oFile.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
    while (oFile.TryNext() == db::Level::Benign) {
      if (o.Posted == 1 || o.RecordID == pay.rec.RecordID) continue;
      others.insert(o.RecordID);
      othersPaid += cents(o.AmountPaid);
      othersDisc += cents(o.DiscountTaken);
    }
  }
  inv_.PendingPayments = money<15>(othersPaid);
  inv_.DiscountToBePosted = money<15>(othersDisc);
  // A credit's retention reserved by a release waiting in a batch is below zero and stays reserved
  // (a credit's payment pays no retention).
  const Cents retentionPending = cents(inv_.RetentionToBePosted);
  inv_.RetentionToBePosted = money<15>(retentionPending < 0 ? retentionPending - ret : std::max<Cents>(0, retentionPending - ret));
  inv_.RetentionBillingsApplied = money<15>(cents(inv_.RetentionBillingsApplied) + ret);
  inv_.PartialPayment = 0;
  Cents after = payablesOpenCents(inv_.rec());
  inv_.PayStatusFlag = postedPayStatus(inv_.rec());
  // A payment is paid on its own date (a hand check's, a printed check's) and the run's only when it
  // has none: the invoice's paid date, the vendor's paid amounts of that year and the payment agree.
  const int32_t paidOn = pay.rec.PaidDate ? pay.rec.PaidDate : date;
  if (after <= 0) inv_.PaidDate = paidOn;
  // The check that paid it, as an invoice paid at entry carries its own: the lists, the register's
  // and the status report's payment lines and the lien waiver of the invoice name it.
  if (paid + ret > 0) inv_.CheckNo = pay.rec.CheckNo;
  // The pending hand check describes a payment not yet posted: this one, once posted, leaves it.
  if (inv_.PendingHandCheck.str() == pay.rec.CheckNo.str()) {
    inv_.PendingHandCheck = "";
    inv_.PendingHandCheckDate = 0;
    inv_.PendingCheckingAccount = "";
  }
  if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  v->balance += vendorBalanceCents(inv_.rec()) - before;
  v->paidByYear[int16_t(rt::year(paidOn))] += paid + ret;

  if (!payLines(pay.rec.RecordID, 1, &others)) return false;

  restoreRow(pay_, pay);
  pay_.Posted = 1;
  pay_.PaidDate = paidOn;
  pay_.FPPosted = p.number;
  pay_.FPPostedLabel = p.label;
  pay_.PostedJournalNo = journalNo_;
  pay_.GLTID = cashRow;
  pay_.APAccount = ap;
  if (pay_.CheckingAccount.empty()) pay_.CheckingAccount = checking;
  std::string check = pay.rec.CheckNo.str();
  bool preNote = check == "PreNote" || pay.rec.HandCheck == 4;
  const bool transfer = preNote || startsWith(check, "EFT");
  // The bank account a transfer is sent to is kept with the payment: the run's file made again pays
  // it, whatever the vendor's EFT Settings say later. The posting alone writes it: whatever the
  // unposted payment held is not kept.
  AchPayment a{inv_.VendorID, check, preNote ? 0 : paid + ret, preNote, checking};
  pay_.EFTRouting = "";
  pay_.EFTAccount = "";
  pay_.EFTSavings = 0;
  if (transfer)
    if (const auto bank = vendorBank(inv_.VendorID)) {
      pay_.EFTRouting = rt::clip(bank->routing);
      pay_.EFTAccount = rt::clip(bank->account);
      pay_.EFTSavings = bank->savings ? 1 : 0;
      a.bankKept = true;
      a.routing = rt::clip(bank->routing);
      a.account = rt::clip(bank->account);
      a.savings = bank->savings;
    }
  // On a clerk's login the company's function posts it (the bank account taken where the posting
  // takes it): no clerk's login posts a payment itself. The owner's writes it as it is.
  const bool server = db_.isServer() && !db_.serverRoles().ownerLogin;
  if (server) pay_.Posted = pay.rec.Posted;
  if (payFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInvPmt");
  if (server && !postOnServer(pay_.RecordID, "run")) return false;

  if (transfer) addAchPayment(ach_, a);
  ++count_;
  return true;
}

// The lines a payment paid (its APDetPmt rows): paid (sign 1) or paid no more (-1). Paid, each line
// keeps pending its shares of the invoice's payments still unposted (`pending`, by record id).
bool Posting::payLines(uint32_t paymentId, int sign, const std::set<uint32_t>* pending) {
  detPay_.clear();
  detPay_.APIPID = paymentId;
  detPayFile_.SetRange(APDetPmtRecord::KeyAPIPID, 1);
  std::vector<APDetPmtRecord> parts;
  while (detPayFile_.TryNext() == db::Level::Benign) parts.push_back(detPay_.rec());
  for (const auto& part : parts) {
    Cents stillPending = 0;
    if (pending) {
      detPay_.clear();
      detPay_.DetailID = part.DetailID;
      detPayFile_.SetRange(APDetPmtRecord::KeyDetailID, 1);
      while (detPayFile_.TryNext() == db::Level::Benign)
        if (pending->count(detPay_.APIPID)) stillPending += cents(detPay_.AmountPaid);
    }
    det_.clear();
    det_.DetailID = part.DetailID;
    if (detFile_.TryFetch(APDetailRecord::KeyDetailID) != db::Level::Benign) continue;
    Cents c = sign * cents(part.AmountPaid);
    det_.Payments = money<15>(cents(det_.Payments) + c);
    if (pending) det_.PendingPayments = money<15>(stillPending);
    if (detFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APDetail");
  }
  return true;
}

// ---- check voids (10) -----------------------------------------------------------------------------

const Period* Posting::voidPeriod(int32_t& date, const std::string& what) {
  if (req_.periodClosed) {
    refuse("A fiscal period of the " + what + " is not open; nothing was voided.");
    return nullptr;
  }
  date = req_.date ? req_.date : rt::today();
  const Period* p = periodOn(date);
  return openPeriod(p, date, "the " + what) ? p : nullptr;
}

std::vector<Held<APInvPmtRecord>> Posting::voidedPayments(const APVoidRecord& v, std::string& check) {
  check = v.CheckNumber.str();
  std::vector<Held<APInvPmtRecord>> pays;
  std::vector<APInvPmtRecord> reversals;
  pay_.clear();
  if (check == "Card") {
    pay_.RecordID = v.PaymentID;
    if (payFile_.TryFetch(APInvPmtRecord::KeyRecordID) == db::Level::Benign) pays.push_back(holdRow(pay_));
    check = pay_.CheckNo.str();
  }
  pay_.clear();
  pay_.CheckNo = check;
  payFile_.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
  // The void keeps 10 characters of the check's account: an account it holds whole is that account
  // alone ("1000" is not "1000-200-300"), one it holds cut is found by its first ten.
  const std::string account = rt::clip(v.CheckingAccount.str());
  const bool accountCut = account.size() >= 10;
  auto ofAccount = [&](const APInvPmtRecord& r) {
    const std::string a = rt::clip(r.CheckingAccount.str());
    return account.empty() || (accountCut ? a.rfind(account, 0) == 0 : a == account);
  };
  // Card payments all carry "Card": the one chosen is voided while a card payment alike (its
  // invoice, its amount) still stands, the card payments alike outnumbering the reversing card
  // payments of the opposite amount that took one of them back; of two alike, either is voided
  // first, as the void list offers them.
  const bool card = v.CheckNumber == "Card";
  const Cents cardPaid = card && !pays.empty() ? cents(pays[0].rec.AmountPaid) : 0;
  int alike = 0, undone = 0;
  auto countCard = [&](const APInvPmtRecord& r) {
    if (cardPaid <= 0 || r.InvoiceID != pays[0].rec.InvoiceID) return;
    if (cents(r.AmountPaid) == cardPaid) ++alike;
    else if (cents(r.AmountPaid) == -cardPaid) ++undone;
  };
  // The check's posted rows: its payments (a credit memo's among them, below zero) and the
  // reversing payments of voids posted since. A reversing payment undoes a payment of the same
  // invoice and the opposite amount posted in an earlier journal; a payment of the check's own
  // journal is never a reversal, whatever its sign.
  std::vector<Held<APInvPmtRecord>> rows;
  while (payFile_.TryNext() == db::Level::Benign) {
    if (pay_.Posted != 1) continue;
    if (!ofAccount(pay_.rec())) continue;   // another account's check
    if (card) {
      countCard(pay_.rec());
      continue;
    }
    // the same number written to another vendor is another check
    inv_.clear();
    inv_.InvoiceID = pay_.InvoiceID;
    if (v.VendorID && invFile_.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && inv_.VendorID != v.VendorID)
      continue;
    rows.push_back(holdRow(pay_));
  }
  addStanding(pays, std::move(rows), [](const Held<APInvPmtRecord>& h) -> const APInvPmtRecord& { return h.rec; },
              [](const APInvPmtRecord& x, const APInvPmtRecord& r) {
                return x.InvoiceID == r.InvoiceID && cents(x.AmountPaid) == -cents(r.AmountPaid) && cents(x.AmountPaid) != 0;
              });
  // the reversing payments this posting made already (written at its end)
  for (const NewPayment& n : newPays_)
    if (n.pay.Posted == 1 && n.pay.CheckNo.str() == check && ofAccount(n.pay)) {
      if (card) countCard(n.pay);
      else reversals.push_back(n.pay);
    }
  if (cardPaid > 0 && undone >= alike) pays.clear();
  // A payment that a reversing payment of the same check already undid is not voided twice.
  std::erase_if(pays, [&](const Held<APInvPmtRecord>& x) {
    auto r = std::find_if(reversals.begin(), reversals.end(), [&](const APInvPmtRecord& y) {
      return y.InvoiceID == x.rec.InvoiceID && cents(y.AmountPaid) == -cents(x.rec.AmountPaid);
    });
    if (r == reversals.end()) return false;
    reversals.erase(r);
    return true;
  });
  return pays;
}

// The posted payments of the invoice still standing, in the order they were posted: a reversing
// payment (of a void posted before, or of this posting) takes out the earlier payment of its check
// it undoes.
std::vector<APInvPmtRecord> Posting::standingPayments(uint32_t invoiceId) {
  std::vector<APInvPmtRecord> rows;
  pay_.clear();
  pay_.InvoiceID = invoiceId;
  pay_.Posted = 1;
  payFile_.SetRange(APInvPmtRecord::KeyInvoicePosted, 2);
  while (payFile_.TryNext() == db::Level::Benign) rows.push_back(pay_.rec());
  for (const NewPayment& n : newPays_)
    if (n.reverses && n.pay.InvoiceID == invoiceId) rows.push_back(n.pay);
  std::vector<APInvPmtRecord> left;
  addStanding(left, std::move(rows), [](const APInvPmtRecord& r) -> const APInvPmtRecord& { return r; },
              [](const APInvPmtRecord& x, const APInvPmtRecord& r) {
                return x.CheckNo.str() == r.CheckNo.str() && cents(x.AmountPaid) == -cents(r.AmountPaid) &&
                       cents(x.RetentionPaid) == -cents(r.RetentionPaid) && cents(x.DiscountTaken) == -cents(r.DiscountTaken) &&
                       (cents(x.AmountPaid) != 0 || cents(x.RetentionPaid) != 0 || cents(x.DiscountTaken) != 0);
              });
  return left;
}

bool Posting::postCheckVoids() {
  int32_t date = 0;
  const Period* p = voidPeriod(date, "checks to void");
  if (!p) return false;
  db::Buffer<APVoidRecord> v("APVoid");
  db::Access<APVoidRecord> vFile(v);
  std::vector<Held<APVoidRecord>> voids;
  v.Posted = 0;
  vFile.SetRange(APVoidRecord::KeyPosted, 1);
  while (vFile.TryNext() == db::Level::Benign) voids.push_back(holdRow(v));
  if (voids.empty()) return refuse("There are no check voids to post.");
  for (auto& vd : voids) {
    // a check in parts ("1001:1", "1001:2") is voided whole: the payments of every part
    std::vector<std::pair<std::string, std::vector<Held<APInvPmtRecord>>>> parts;
    size_t found = 0;
    for (const std::string& number : checkPartNumbers(vd.rec.CheckNumber.str())) {
      APVoidRecord part = vd.rec;
      part.CheckNumber = number;
      auto& [check, pays] = parts.emplace_back();
      pays = voidedPayments(part, check);
      found += pays.size();
    }
    if (!found) return refuse("Check " + vd.rec.CheckNumber.str() + " has no posted payment left to void.");
    std::set<uint32_t> invoices;
    for (const auto& [check, pays] : parts) {
      std::set<uint32_t> vendors;
      for (const auto& pay : pays) {
        if (!voidPayment(pay, *p, date)) return false;
        invoices.insert(pay.rec.InvoiceID);
        vendors.insert(inv_.VendorID);
      }
      // the lien waivers of the voided check go with it
      for (uint32_t vendorId : vendors)
        if (lien::takeBackWaivers(check, vendorId) < 0) return refuse(db::errorText() + " Deleting APLien");
    }
    std::string method = vd.rec.VoidMethod.str();
    if (method == "V" || method == "B")
      for (uint32_t id : invoices)
        if (!voidInvoice(id, *p, date, method == "B" ? req_.batchId : 0)) return false;
    restoreRow(v, vd);
    v.Posted = 1;
    v.FiscalPeriod = p->number;
    if (vFile.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APVoid");
    ++count_;
  }
  return true;
}

// A payment undone: a reversing payment row (the history stays), the reversed journal, and the
// invoice open again.
bool Posting::voidPayment(const Held<APInvPmtRecord>& pay, const Period& p, int32_t date) {
  inv_.clear();
  inv_.InvoiceID = pay.rec.InvoiceID;
  if (invFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
    return refuse("The invoice paid by check " + pay.rec.CheckNo.str() + " does not exist.");
  VendorTotals* v = vendor(inv_.VendorID);
  if (!v) return refuse("The vendor " + std::to_string(inv_.VendorID) + " of check " + pay.rec.CheckNo.str() + " does not exist.");
  std::string ap = !pay.rec.APAccount.empty() ? pay.rec.APAccount.str() : apAccountOf(inv_, *v);
  std::vector<Entry> entries = paymentEntries(pay.rec, ap, inv_.VendorID, pay.rec.CheckingAccount.str());
  for (auto& x : entries) x.description = "Void of " + x.description;
  if (!write(std::move(entries), p, date, kSourcePayablesVoid, true)) return false;
  Cents paid = cents(pay.rec.AmountPaid), disc = cents(pay.rec.DiscountTaken), ret = cents(pay.rec.RetentionPaid);

  // the reversing payment, written at the end of the posting (writeNewPayments)
  NewPayment& made = newPays_.emplace_back();
  made.reverses = true;
  APInvPmtRecord& r = made.pay;
  r = pay.rec;
  r.AmountPaid = money<15>(-paid);
  r.DiscountTaken = money<17>(-disc);
  r.RetentionPaid = money<15>(-ret);
  // dated as the payment it takes back: the vendor's paid amounts of that year lose it, as the
  // payments on file (each counted in the year of its date) tell them again
  const int32_t paidOn = pay.rec.PaidDate ? pay.rec.PaidDate : date;
  r.PaidDate = paidOn;
  r.Posted = 1;
  r.FPPosted = p.number;
  r.FPPostedLabel = p.label;
  r.PostedJournalNo = journalNo_;
  r.GLTID = writtenRow(pay.rec.CheckingAccount.str(), pay.rec.CheckNo.str());

  Cents before = vendorBalanceCents(inv_.rec());
  inv_.Payments = money<15>(cents(inv_.Payments) - paid);
  inv_.DiscountTaken = money<15>(cents(inv_.DiscountTaken) - disc);
  inv_.RetentionBillingsApplied = money<15>(cents(inv_.RetentionBillingsApplied) - ret);
  Cents after = payablesOpenCents(inv_.rec());
  inv_.PayStatusFlag = postedPayStatus(inv_.rec());
  // What still pays it names its check and its paid date: the check of the last payment left
  // standing (none when no check pays it any longer), and while it stays settled the date of that
  // payment in place of the voided one's; an invoice that owes again, or that nothing pays, has none.
  const std::vector<APInvPmtRecord> left = standingPayments(inv_.InvoiceID);
  if (inv_.CheckNo.str() == pay.rec.CheckNo.str()) {
    inv_.CheckNo = "";
    for (const auto& x : left)
      if (cents(x.AmountPaid) + cents(x.RetentionPaid) > 0) inv_.CheckNo = x.CheckNo;
  }
  if (after != 0 || left.empty()) inv_.PaidDate = 0;   // a credit open again owes again too
  else if (inv_.PaidDate == paidOn) inv_.PaidDate = left.back().PaidDate;
  if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  v->balance += vendorBalanceCents(inv_.rec()) - before;
  // The year the check was paid in loses what it paid.
  v->paidByYear[int16_t(rt::year(paidOn))] -= paid + ret;
  return payLines(pay.rec.RecordID, -1);
}

}  // namespace twkap::posting_work
