#include "twkap/posting/posting_control.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/po_commitment.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/files.h"

namespace twkap {

namespace {

using Cents = long long;

template <int D, int P>
Cents cents(const rt::Dec<D, P>& v) {
  static_assert(P == 2, "money has two places");
  return Cents(v.raw());
}
template <int D>
rt::Dec<D, 2> money(Cents c) {
  return rt::Dec<D, 2>::fromRaw(c);
}
std::string amountText(Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }
std::string dateText(int32_t d) {
  if (!d) return "no date";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld/%02ld/%02ld", rt::month(d), rt::day(d), rt::year(d) % 100);
  return buf;
}
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }


// One line of a journal: positive cents debit, negative credit.
struct Entry {
  std::string account;
  Cents amount = 0;
  std::string description;
  std::string checkNo;
  uint32_t vendor = 0;
};

struct Period {
  uint16_t number = 0;
  std::string label;
  bool open = false;
  int32_t start = 0, end = 0;
};

struct VendorTotals {
  bool exists = false;
  std::string apAccount;
  bool reports1099 = false;
  Cents balance = 0;                       // change of the current balance (vendorBalanceCents)
  Cents paid = 0;                          // change of the year-to-date payments
  std::map<int16_t, Cents> paidByYear;     // 1099 amounts by calendar year
};

struct JobTotals {
  Cents actual = 0;
  rt::Decimal units;
  Cents onChangeOrders = 0;   // of the actual, what change orders of the line billed (kept as its billing offset)
};

thread_local PostingResult lastResult;

// The ids of a posted file: a batch record keeps its id when it is above every id given so far,
// otherwise it gets the next one; so ids stay unique whatever the batch files numbered.
struct IdSeries {
  uint32_t last = 0;
  uint32_t take(uint32_t wanted) {
    if (wanted > last) return last = wanted;
    return ++last;
  }
  uint32_t next() { return ++last; }
};

template <class R>
uint32_t largestId(db::Access<R>& file, db::Buffer<R>& buf, db::Key key, uint32_t R::*field) {
  file.Set(key);
  uint32_t v = file.TryPrevious() == db::Level::Benign ? buf.*field : 0;
  buf.clear();
  return v;
}

class Posting {
 public:
  explicit Posting(db::Database& d) : db_(d) {}

  PostingResult run(uint8_t type);

 private:
  // ---- set-up and checks ----
  bool load();
  bool refuse(std::string why) {
    if (problem_.empty()) problem_ = std::move(why);
    return false;
  }
  const Period* periodOn(int32_t date);
  const Period* periodNumbered(uint16_t n);
  bool openPeriod(const Period* p, int32_t date, const std::string& what);
  bool accountExists(const std::string& account);
  VendorTotals* vendor(uint32_t id);
  std::string apAccountOf(const APInvRecord& inv, VendorTotals& v);
  std::string lineAccount(const APDetailRecord& line);
  bool moveReleases(const std::vector<Held<APDetailRecord>>& lines, int sign, bool reserved, const std::string& what);

  // ---- journal ----
  std::vector<Entry> invoiceEntries(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines,
                                    const std::string& apAccount);
  std::vector<Entry> paymentEntries(const APInvPmtRecord& pay, const std::string& apAccount, uint32_t vendorId,
                                    const std::string& checking);
  bool write(std::vector<Entry> entries, const Period& p, int32_t date, const char* source, bool reverse = false);
  // The ledger row written last for `account` with check number `checkNo` (0: none): the row a
  // payment links to (APIP:GLTID), the one the check register and the void list read.
  uint32_t writtenRow(const std::string& account, const std::string& checkNo) const;
  // The purchase-order lines an invoice billed: billed (sign 1) or billed no more (-1) by the one
  // rule of PO upkeep, with committed cost, quantity on order and reconciliation following.
  // The reconciliation rows (PORec) of `recInvoiceId` are the posted invoice's (`postedId`) afterwards.
  bool billPurchaseOrder(const APInvRecord& inv, uint32_t recInvoiceId, uint32_t postedId, int sign);

  // ---- the four postings ----
  bool postBatches();
  bool postInvoice(uint32_t batchInvoiceId, const APBatchRecord& batch);
  bool postCheckRun();
  bool postPayment(Held<APInvPmtRecord>& pay, const Period& p, int32_t date, uint32_t cashRow);
  bool payLines(uint32_t paymentId, int sign);
  // The day and open period of a void posting (the caller's finding in BadType first).
  const Period* voidPeriod(int32_t& date, const std::string& what);
  bool postCheckVoids();
  bool voidPayment(const Held<APInvPmtRecord>& pay, const Period& p, int32_t date);
  bool postInvoiceVoids();
  bool voidInvoice(uint32_t invoiceId, const Period& p, int32_t date, uint16_t copyToBatch);
  bool copyToBatch(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines, uint16_t batchId);

  // ---- totals written at the end ----
  bool writeVendors();
  bool writeJobs();
  bool writeChangeOrders();
  bool finish(uint8_t type, const std::string& bankFile);

  db::Database& db_;
  std::string problem_;
  SystemsRecord sys_;
  Held<SystemsRecord> sysHeld_;
  std::vector<Period> periods_;
  std::unordered_map<std::string, bool> accounts_;
  std::unordered_map<uint32_t, VendorTotals> vendors_;
  std::map<std::pair<std::string, std::string>, JobTotals> jobs_;
  std::map<uint32_t, JobTotals> changeOrders_;   // by change-order detail (JCCOD) id
  // A job line's cost (negative for a void): to its budget line and, billing a change order, to the
  // change order, kept beside the line's cost so that the line's own billings stay apart.
  void addJobCost(const APDetailRecord& l, int sign) {
    JobTotals& j = jobs_[{l.JobID.str(), l.CostCode.str()}];
    j.actual += sign * cents(l.TotalAmount);
    j.units += sign > 0 ? l.Quantity.value() : -l.Quantity.value();
    if (!l.ChangeOrderID) return;
    j.onChangeOrders += sign * cents(l.TotalAmount);
    JobTotals& c = changeOrders_[l.ChangeOrderID];
    c.actual += sign * cents(l.TotalAmount);
    c.units += sign > 0 ? l.Quantity.value() : -l.Quantity.value();
  }
  int32_t journalNo_ = 0;
  uint32_t lastGL_ = 0;
  IdSeries invIds_, detIds_, payIds_, detPayIds_;
  long count_ = 0;
  Cents debits_ = 0, credits_ = 0;
  std::vector<AchPayment> ach_;
  struct Written {
    uint32_t id;
    std::string account, checkNo;
  };
  std::vector<Written> written_;   // the rows of the last document written

  db::Buffer<APBatchRecord> batch_{"APBatch"};
  db::Access<APBatchRecord> batchFile_{batch_};
  db::Buffer<APInvRecord> invB_{"APInvB"};
  db::Access<APInvRecord> invBFile_{invB_};
  db::Buffer<APDetailRecord> detB_{"APDetB"};
  db::Access<APDetailRecord> detBFile_{detB_};
  db::Buffer<APInvPmtRecord> payB_{"APInvPmB"};
  db::Access<APInvPmtRecord> payBFile_{payB_};
  db::Buffer<APDetPmtRecord> detPayB_{"APDetPmB"};
  db::Access<APDetPmtRecord> detPayBFile_{detPayB_};
  db::Buffer<APInvRecord> inv_{"APInv"};
  db::Access<APInvRecord> invFile_{inv_};
  db::Buffer<APDetailRecord> det_{"APDetail"};
  db::Access<APDetailRecord> detFile_{det_};
  db::Buffer<APInvPmtRecord> pay_{"APInvPmt"};
  db::Access<APInvPmtRecord> payFile_{pay_};
  db::Buffer<APDetPmtRecord> detPay_{"APDetPmt"};
  db::Access<APDetPmtRecord> detPayFile_{detPay_};
  db::Buffer<GLTransRecord> gl_{"GLTrans"};
  db::Access<GLTransRecord> glFile_{gl_};
  db::Buffer<GLMasterRecord> account_{"GLMaster"};
  db::Access<GLMasterRecord> accountFile_{account_};
  db::Buffer<APVendorRecord> vendor_{"APVendor"};
  db::Access<APVendorRecord> vendorFile_{vendor_};
  db::Buffer<JCCostRecord> cost_{"JCCost"};
  db::Access<JCCostRecord> costFile_{cost_};
  db::Buffer<PORecRecord> poRec_{"PORec"};
  db::Access<PORecRecord> poRecFile_{poRec_};
  db::Buffer<PODetailRecord> poLine_{"PODetail"};
  db::Access<PODetailRecord> poLineFile_{poLine_};
};

// ---- set-up ---------------------------------------------------------------------------------------

bool Posting::load() {
  db::Buffer<SystemsRecord> sys("Systems");
  db::Access<SystemsRecord> sysFile(sys);
  sysFile.SetFile();
  if (sysFile.TryNext() != db::Level::Benign) return refuse("The company's settings are missing; nothing was posted.");
  sys_ = sys.rec();
  sysHeld_ = holdRow(sys);

  db::Buffer<GLFiscalRecord> fp("GLFiscal");
  db::Access<GLFiscalRecord> fpFile(fp);
  fpFile.SetFile();
  while (fpFile.TryNext() == db::Level::Benign)
    periods_.push_back({uint16_t(fp.FiscalPeriod.raw()), fp.Label.str(), fp.Status == "O", fp.StartDate, fp.EndDate});

  journalNo_ = sys_.NextJournalNo > 0 ? sys_.NextJournalNo : 1;
  lastGL_ = largestId(glFile_, gl_, GLTransRecord::KeyRecordID, &GLTransRecord::RecordID);
  invIds_.last = largestId(invFile_, inv_, APInvRecord::KeyInvoiceID, &APInvRecord::InvoiceID);
  detIds_.last = largestId(detFile_, det_, APDetailRecord::KeyDetailID, &APDetailRecord::DetailID);
  payIds_.last = largestId(payFile_, pay_, APInvPmtRecord::KeyRecordID, &APInvPmtRecord::RecordID);
  detPayIds_.last = largestId(detPayFile_, detPay_, APDetPmtRecord::KeyRecordID, &APDetPmtRecord::RecordID);
  return true;
}

const Period* Posting::periodOn(int32_t date) {
  for (const auto& p : periods_)
    if (p.start <= date && date <= p.end) return &p;
  return nullptr;
}

const Period* Posting::periodNumbered(uint16_t n) {
  for (const auto& p : periods_)
    if (p.number == n) return &p;
  return nullptr;
}

bool Posting::openPeriod(const Period* p, int32_t date, const std::string& what) {
  if (!p) return refuse("No fiscal period covers " + dateText(date) + " (" + what + ").");
  if (!p->open) return refuse("The fiscal period " + p->label + " of " + what + " is closed.");
  return true;
}

bool Posting::accountExists(const std::string& account) {
  if (account.empty()) return false;
  auto it = accounts_.find(account);
  if (it != accounts_.end()) return it->second;
  account_.Account = account;
  bool found = accountFile_.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign;
  accounts_.emplace(account, found);
  return found;
}

VendorTotals* Posting::vendor(uint32_t id) {
  auto [it, added] = vendors_.try_emplace(id);
  if (added) {
    vendor_.VendorID = id;
    if (vendorFile_.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) {
      it->second.exists = true;
      it->second.apAccount = vendor_.APAccount.str();
      it->second.reports1099 = vendor_.Print1099 != 0;
    }
  }
  return it->second.exists ? &it->second : nullptr;
}

std::string Posting::apAccountOf(const APInvRecord& inv, VendorTotals& v) {
  if (!inv.APAccount.empty()) return inv.APAccount.str();
  if (!v.apAccount.empty()) return v.apAccount;
  if (!sys_.APAccount.empty()) return sys_.APAccount.str();
  return sys_.APControlAccount.str();
}

std::string Posting::lineAccount(const APDetailRecord& line) {
  if (!line.ControlAccount.empty()) return line.ControlAccount.str();
  if (line.DetailType == "Job") return sys_.DefaultJobAccount.str();
  if (line.DetailType == "Equipment") return sys_.DefaultEquipmentAccount.str();
  return {};
}

// The posted invoices whose retention the lines release. A posted release (`sign` 1) is applied and no
// longer reserved; a voided one (-1) is taken back, and reserved again when `reserved` (its copy goes
// to a batch to be entered again).
bool Posting::moveReleases(const std::vector<Held<APDetailRecord>>& lines, int sign, bool reserved, const std::string& what) {
  for (const auto& l : lines) {
    const Cents amount = sign * cents(l.rec.AmtRec);
    if (!l.rec.RecInvID || !amount) continue;
    inv_.clear();
    inv_.InvoiceID = l.rec.RecInvID;
    if (invFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
      return refuse("The invoice " + std::to_string(l.rec.RecInvID) + " whose retention " + what + " releases does not exist.");
    const Cents before = vendorBalanceCents(inv_.rec());
    inv_.RetentionBillingsApplied = money<15>(cents(inv_.RetentionBillingsApplied) + amount);
    if (VendorTotals* v = vendor(inv_.VendorID)) v->balance += vendorBalanceCents(inv_.rec()) - before;
    if (reserved) inv_.RetentionToBePosted = money<15>(cents(inv_.RetentionToBePosted) - amount);
    const std::string status = inv_.PayStatusFlag.str();
    if (status == "O" || status == "U" || status.empty()) inv_.PayStatusFlag = cents(inv_.RetentionToBePosted) ? "U" : "O";
    if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  }
  return true;
}

// ---- journal --------------------------------------------------------------------------------------

// The invoice's journal: its lines (with their tax and shipping) and the GST against the payables
// account, less what the invoice holds back: retention to the retention payable account, the
// backcharge and the workers' compensation surcharge to the accounts the invoice names.
// A subcontract or retention payment invoice's approved amount is already net of its backcharge and
// insurance surcharge: its lines bill (or release) the gross, approved plus what it holds back that way.
Cents heldBeforeApproval(const APInvRecord& inv) {
  return inv.Type == "S" || inv.Type == "R" ? cents(inv.BackCharged) + cents(inv.WCSurchargeAmount) : 0;
}
// What a line bills: its total, or on a retention payment invoice the retention it releases.
Cents lineBilled(const APDetailRecord& line) { return cents(line.TotalAmount) + cents(line.AmtRec); }

std::vector<Entry> Posting::invoiceEntries(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines,
                                           const std::string& apAccount) {
  std::vector<Entry> e;
  std::string what = "A/P invoice " + inv.InvoiceNo.str();
  for (const auto& l : lines) {
    if (cents(l.rec.TotalAmount)) e.push_back({lineAccount(l.rec), cents(l.rec.TotalAmount), what, {}, inv.VendorID});
    // released retention leaves the retention payable account it was held in
    if (cents(l.rec.AmtRec)) e.push_back({sys_.RetentionPayableAccount.str(), cents(l.rec.AmtRec), what, {}, inv.VendorID});
  }
  if (cents(inv.VATaxAmount)) e.push_back({sys_.VATaxAccount.str(), cents(inv.VATaxAmount), what, {}, inv.VendorID});
  Cents held = 0;
  auto credit = [&](const std::string& acct, Cents c) {
    if (!c) return;
    e.push_back({acct, -c, what, {}, inv.VendorID});
    held += c;
  };
  credit(sys_.RetentionPayableAccount.str(), cents(inv.Retention));
  credit(inv.BackChargeAccount.str(), cents(inv.BackCharged));
  credit(inv.WCSurchargeAccount.str(), cents(inv.WCSurchargeAmount));
  Cents payable = cents(inv.ApprovedAmount) + heldBeforeApproval(inv) - held;
  if (payable) e.push_back({apAccount, -payable, what, {}, inv.VendorID});
  return e;
}

// A payment: the payables account against the bank (or card) account and the discount taken;
// retention paid out of the retention payable account.
std::vector<Entry> Posting::paymentEntries(const APInvPmtRecord& pay, const std::string& apAccount, uint32_t vendorId,
                                           const std::string& checking) {
  std::vector<Entry> e;
  std::string what = "A/P payment " + pay.CheckNo.str();
  Cents paid = cents(pay.AmountPaid), disc = cents(pay.DiscountTaken), ret = cents(pay.RetentionPaid);
  if (paid + disc) e.push_back({apAccount, paid + disc, what, pay.CheckNo.str(), vendorId});
  if (ret) e.push_back({sys_.RetentionPayableAccount.str(), ret, what, pay.CheckNo.str(), vendorId});
  if (paid + ret) e.push_back({checking, -(paid + ret), what, pay.CheckNo.str(), vendorId});
  if (disc) e.push_back({sys_.DiscountsTakenAccount.str(), -disc, what, pay.CheckNo.str(), vendorId});
  return e;
}

// Checks a document's entries (accounts on file, debits equal to credits) and writes them.
bool Posting::write(std::vector<Entry> entries, const Period& p, int32_t date, const char* source, bool reverse) {
  Cents sum = 0;
  for (auto& x : entries) {
    if (reverse) x.amount = -x.amount;
    if (x.account.empty()) return refuse("No account is named for " + x.description + ".");
    if (!accountExists(x.account)) return refuse("The account " + x.account + " of " + x.description + " does not exist.");
    sum += x.amount;
  }
  if (sum != 0)
    return refuse((entries.empty() ? std::string("A document") : entries.front().description) +
                  " is out of balance by " + amountText(sum) + ".");
  written_.clear();
  for (const auto& x : entries) {
    gl_.clear();
    gl_.RecordID = ++lastGL_;
    gl_.Account = x.account;
    gl_.FiscalPeriod = int(p.number);
    gl_.FPLabel = p.label;
    gl_.SourceCode = source;
    gl_.TransDate = date;
    gl_.CheckNo = x.checkNo;
    gl_.Description = x.description;
    gl_.DebitCredit = x.amount > 0 ? "D" : "C";
    gl_.Amount = money<15>(x.amount > 0 ? x.amount : -x.amount);
    gl_.VendorID = x.vendor;
    gl_.JournalNo = journalNo_;
    if (glFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting GLTrans");
    written_.push_back({gl_.RecordID, x.account, x.checkNo});
    (x.amount > 0 ? debits_ : credits_) += x.amount > 0 ? x.amount : -x.amount;
  }
  return true;
}

uint32_t Posting::writtenRow(const std::string& account, const std::string& checkNo) const {
  for (auto it = written_.rbegin(); it != written_.rend(); ++it)
    if (it->account == account && it->checkNo == checkNo) return it->id;
  return 0;
}

// ---- invoice batches (9) --------------------------------------------------------------------------

bool Posting::postBatches() {
  if (TagQue.records() == 0) return refuse("No batch is tagged for posting.");
  for (const TagQueRecord& tag : TagQue) {
    uint32_t batchId = tag.ID;
    batch_.clear();
    batch_.BatchID = uint16_t(batchId);
    if (batchFile_.TryFetch(APBatchRecord::KeyBatchID) != db::Level::Benign)
      return refuse("Batch " + std::to_string(batchId) + " does not exist.");
    APBatchRecord batch = batch_.rec();
    std::vector<uint32_t> ids;
    invB_.clear();
    invB_.BatchNo = std::to_string(batchId);
    invBFile_.SetRange(APInvRecord::KeyBatchNo, 1);
    while (invBFile_.TryNext() == db::Level::Benign) ids.push_back(invB_.InvoiceID);
    for (uint32_t id : ids)
      if (!postInvoice(id, batch)) return false;
    batch_.clear();
    batch_.BatchID = uint16_t(batchId);
    if (batchFile_.TryFetch(APBatchRecord::KeyBatchID) != db::Level::Benign) return refuse(db::errorText() + " Getting APBatch");
    if (ids.empty()) continue;
    batch_.DateLastPosting = rt::today();
    if (batchFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APBatch");
  }
  if (count_ == 0) return refuse("The tagged batches hold no invoices; nothing was posted.");
  return true;
}

bool Posting::postInvoice(uint32_t batchInvoiceId, const APBatchRecord& batch) {
  const bool repeating = batch.Repeating != 0;
  invB_.clear();
  invB_.InvoiceID = batchInvoiceId;
  if (invBFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return refuse(db::errorText() + " Getting APInvB");
  Held<APInvRecord> invHeld = holdRow(invB_);
  APInvRecord inv = invB_.rec();
  std::string what = "invoice " + inv.InvoiceNo.str() + " in batch " + std::to_string(batch.BatchID);
  VendorTotals* v = vendor(inv.VendorID);
  if (!v) return refuse("The vendor " + std::to_string(inv.VendorID) + " of " + what + " does not exist.");
  const Period* p = periodOn(inv.InvoiceDate);
  if (!openPeriod(p, inv.InvoiceDate, what)) return false;
  if (inv.POID) {
    db::Buffer<POMasterRecord> po("POMaster");
    db::Access<POMasterRecord> poFile(po);
    po.POID = inv.POID;
    // (an order no longer on file has nothing left to bill)
    if (poFile.TryFetch(POMasterRecord::KeyPOID) == db::Level::Benign && po.VendorID != inv.VendorID)
      return refuse("The " + what + " is entered for vendor " + std::to_string(inv.VendorID) + " but its purchase order " +
                    rt::clip(po.PONumber.str()) + " belongs to vendor " + std::to_string(po.VendorID) +
                    ". Correct the invoice's vendor in its batch.");
  }

  std::vector<Held<APDetailRecord>> lines;
  detB_.clear();
  detB_.InvoiceID = batchInvoiceId;
  detBFile_.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (detBFile_.TryNext() == db::Level::Benign) lines.push_back(holdRow(detB_));
  std::vector<Held<APInvPmtRecord>> pays;
  payB_.clear();
  payB_.InvoiceID = batchInvoiceId;
  payBFile_.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (payBFile_.TryNext() == db::Level::Benign) pays.push_back(holdRow(payB_));

  Cents linesTotal = 0;
  for (const auto& l : lines) linesTotal += lineBilled(l.rec);
  if (linesTotal + cents(inv.VATaxAmount) != cents(inv.ApprovedAmount) + heldBeforeApproval(inv))
    return refuse("The lines of " + what + " total " + amountText(linesTotal + cents(inv.VATaxAmount)) +
                  " but the invoice " + amountText(cents(inv.ApprovedAmount) + heldBeforeApproval(inv)) +
                  ": it is out of balance.");
  std::string ap = apAccountOf(inv, *v);
  if (!write(invoiceEntries(inv, lines, ap), *p, inv.InvoiceDate, kSourcePayables)) return false;

  if (!moveReleases(lines, 1, true, what)) return false;

  // The posted invoice.
  uint32_t postedId = invIds_.take(batchInvoiceId);
  Cents paidTotal = 0, discTotal = 0, retTotal = 0;
  std::vector<uint32_t> payRows;
  for (auto& pay : pays) {
    std::string checking = pay.rec.CheckingAccount.str();
    if (checking.empty()) checking = inv.CheckingAccount.str();
    int32_t paidOn = pay.rec.PaidDate ? pay.rec.PaidDate : inv.InvoiceDate;
    const Period* pp = periodOn(paidOn);
    if (!openPeriod(pp, paidOn, "the payment of " + what)) return false;
    if (!write(paymentEntries(pay.rec, ap, inv.VendorID, checking), *pp, paidOn, kSourcePayables)) return false;
    payRows.push_back(writtenRow(checking, pay.rec.CheckNo.str()));
    paidTotal += cents(pay.rec.AmountPaid);
    retTotal += cents(pay.rec.RetentionPaid);
    discTotal += cents(pay.rec.DiscountTaken);
    v->paid += cents(pay.rec.AmountPaid) + cents(pay.rec.RetentionPaid);
    v->paidByYear[int16_t(rt::year(paidOn))] += cents(pay.rec.AmountPaid) + cents(pay.rec.RetentionPaid);
  }
  inv_ = inv;
  inv_.forgetRow();
  inv_.InvoiceID = postedId;
  inv_.Posted = 1;
  inv_.FPPosted = p->number;
  inv_.FPPostedLabel = p->label;
  inv_.PostedJournalNo = journalNo_;
  if (!inv_.EnterDate) inv_.EnterDate = rt::today();
  // An invoice paid at entry carries its payment rows' amount in Payments and their discount in
  // DiscountToBePosted already: the posted invoice counts each payment once, as paid.
  inv_.Payments = money<15>((pays.empty() ? cents(inv.Payments) : 0) + paidTotal);
  inv_.DiscountTaken = money<15>(cents(inv.DiscountTaken) + discTotal);
  if (!pays.empty()) {
    inv_.DiscountToBePosted = 0;
    inv_.RetentionToBePosted = money<15>(std::max<Cents>(0, cents(inv.RetentionToBePosted) - retTotal));
    inv_.RetentionBillingsApplied = money<15>(cents(inv.RetentionBillingsApplied) + retTotal);
  }
  Cents open = openCents(inv_.rec());
  inv_.PayStatusFlag = open > 0 ? "O" : "P";
  if (invFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInv");
  v->balance += vendorBalanceCents(inv_.rec());

  std::map<uint32_t, uint32_t> lineIds;
  for (const auto& l : lines) {
    det_ = l.rec;
    det_.forgetRow();
    det_.DetailID = lineIds[l.rec.DetailID] = detIds_.take(l.rec.DetailID);
    det_.InvoiceID = postedId;
    if (detFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetail");
    if (l.rec.DetailType == "Job" && !l.rec.JobID.empty()) addJobCost(l.rec, 1);
  }
  for (size_t n = 0; n < pays.size(); ++n) {
    const auto& pay = pays[n];
    pay_ = pay.rec;
    pay_.forgetRow();
    pay_.RecordID = payIds_.take(pay.rec.RecordID);
    pay_.GLTID = payRows[n];
    pay_.InvoiceID = postedId;
    pay_.Posted = 1;
    int32_t paidOn = pay.rec.PaidDate ? pay.rec.PaidDate : inv.InvoiceDate;
    pay_.PaidDate = paidOn;
    pay_.FPPosted = periodOn(paidOn)->number;
    pay_.FPPostedLabel = periodOn(paidOn)->label;
    pay_.PostedJournalNo = journalNo_;
    if (pay_.APAccount.empty()) pay_.APAccount = ap;
    if (payFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInvPmt");
    detPayB_.clear();
    detPayB_.APIPID = pay.rec.RecordID;
    detPayBFile_.SetRange(APDetPmtRecord::KeyAPIPID, 1);
    std::vector<Held<APDetPmtRecord>> parts;
    while (detPayBFile_.TryNext() == db::Level::Benign) parts.push_back(holdRow(detPayB_));
    for (const auto& part : parts) {
      detPay_ = part.rec;
      detPay_.forgetRow();
      detPay_.RecordID = detPayIds_.take(part.rec.RecordID);
      detPay_.APIPID = pay_.RecordID;
      auto mapped = lineIds.find(part.rec.DetailID);
      if (mapped != lineIds.end()) detPay_.DetailID = mapped->second;
      if (detPayFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetPmt");
      if (!repeating) {
        restoreRow(detPayB_, part);
        if (detPayBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APDetPmB");
      }
    }
  }

  // Purchase-order lines the invoice reconciled: billed by the rule of PO upkeep.
  if (inv.POID && !billPurchaseOrder(inv, batchInvoiceId, repeating ? batchInvoiceId : postedId, 1)) return false;

  if (!repeating) {
    for (const auto& pay : pays) {
      restoreRow(payB_, pay);
      if (payBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APInvPmB");
    }
    for (const auto& l : lines) {
      restoreRow(detB_, l);
      if (detBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APDetB");
    }
    restoreRow(invB_, invHeld);
    if (invBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APInvB");
  }
  ++count_;
  return true;
}

bool Posting::billPurchaseOrder(const APInvRecord& inv, uint32_t recInvoiceId, uint32_t postedId, int sign) {
  std::vector<Held<PORecRecord>> recs;
  poRec_.clear();
  poRec_.InvoiceID = recInvoiceId;
  poRecFile_.SetRange(PORecRecord::KeyInvoiceID, 1);
  while (poRecFile_.TryNext() == db::Level::Benign)
    if (poRec_.RecType == "I") recs.push_back(holdRow(poRec_));
  if (recs.empty()) return true;
  db::Buffer<POMasterRecord> head("POMaster");
  db::Access<POMasterRecord> headFile(head);
  head.POID = inv.POID;
  if (headFile.TryFetch(POMasterRecord::KeyPOID) != db::Level::Benign) return true;   // no order left to bill
  std::vector<Held<PODetailRecord>> lines;
  poLine_.clear();
  poLine_.POID = inv.POID;
  poLineFile_.SetRange(PODetailRecord::KeyPOID, 1);
  while (poLineFile_.TryNext() == db::Level::Benign) lines.push_back(holdRow(poLine_));
  std::vector<PODetailRecord> now;
  for (const auto& l : lines) now.push_back(l.rec);
  po::CommitmentMoves moves;
  moves.add(now, head.Reconciled, -1);
  for (const auto& r : recs) {
    auto it = std::find_if(now.begin(), now.end(), [&](const PODetailRecord& l) { return l.DetailID == r.rec.DetailID; });
    if (it == now.end()) continue;   // a line no longer on the order
    const rt::Decimal qty = r.rec.QtyReconciled.value(), amount = r.rec.TotalAmount.value();
    po::billLine(*it, sign > 0 ? qty : -qty, sign > 0 ? amount : -amount);
  }
  POMasterRecord h = head.rec();
  po::deriveReconciliation(h, now);
  for (size_t n = 0; n < lines.size(); ++n) {
    restoreRow(poLine_, lines[n]);
    if (poLine_.sameAs(now[n])) continue;
    static_cast<PODetailRecord&>(poLine_) = now[n];
    if (poLineFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving PODetail");
  }
  static_cast<POMasterRecord&>(head) = h;
  if (headFile.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving POMaster");
  moves.add(now, h.Reconciled, 1);
  std::string failed;
  if (!moves.apply(failed)) return refuse(db::errorText() + " Saving " + failed);
  if (postedId != recInvoiceId)
    for (const auto& r : recs) {
      restoreRow(poRec_, r);
      poRec_.InvoiceID = postedId;
      if (poRecFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving PORec");
    }
  return true;
}

// ---- check run (6) --------------------------------------------------------------------------------

bool Posting::postCheckRun() {
  int32_t date = GlobalDate ? GlobalDate : rt::today();
  const Period* p = SelectedFiscalPeriod ? periodNumbered(SelectedFiscalPeriod) : periodOn(date);
  if (!openPeriod(p, date, "the check run")) return false;
  // One check is one credit to the bank: its payments (same number, account and vendor) each debit
  // what they paid and share one cash row, which each payment links to. Card payments all carry
  // "Card" and stay one row each.
  // The run's printed payments (mark 2) and the hand payments waiting with it (mark 0, hand check)
  // are first read through to find their checks (every invoice and vendor known before anything
  // is written), keeping only each payment's id: a run of a million payments holds no more. Each
  // check's payments are then read again, its rows written and the payments posted.
  struct Check {
    std::vector<uint32_t> pays;   // APInvPmt RecordID, in the order read
    std::string account, checkNo;
    uint32_t vendorId = 0;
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
    checking = !pay.CheckingAccount.empty() ? pay.CheckingAccount.str() : AccountField.str();
    return true;
  };
  for (int32_t mark : {2, 0}) {
    pay_.clear();
    pay_.Posted = mark;
    payFile_.SetRange(APInvPmtRecord::KeyPosted, 1);
    while (payFile_.TryNext() == db::Level::Benign) {
      if (mark != 2 && pay_.HandCheck == 0) continue;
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
      }
      Check& c = checks[at];
      c.pays.push_back(pay_.RecordID);
      c.account = checking;
      c.checkNo = checkNo;
      c.vendorId = inv_.VendorID;
    }
  }
  if (checks.empty()) return refuse("The check run holds no printed checks or hand payments; nothing was posted.");
  checkOf.clear();
  for (auto& c : checks) {
    std::vector<Held<APInvPmtRecord>> pays;
    std::vector<Entry> entries;
    Cents cash = 0;
    for (uint32_t id : c.pays) {
      pay_.clear();
      pay_.RecordID = id;
      if (payFile_.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign)
        return refuse(db::errorText() + " Reading APInvPmt");
      pays.push_back(holdRow(pay_));
      std::string ap, checking;
      if (!readPaid(pays.back().rec, ap, checking)) return false;
      for (auto& e : paymentEntries(pays.back().rec, ap, inv_.VendorID, checking)) {
        if (e.account == checking) {
          cash += e.amount;
          continue;
        }
        entries.push_back(std::move(e));
      }
    }
    if (cash) entries.push_back({c.account, cash, "A/P payment " + c.checkNo, c.checkNo, c.vendorId});
    if (!write(std::move(entries), *p, date, kSourcePayables)) return false;
    const uint32_t cashRow = writtenRow(c.account, c.checkNo);
    for (auto& pay : pays)
      if (!postPayment(pay, *p, date, cashRow)) return false;
    c.pays = {};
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
  std::string checking = !pay.rec.CheckingAccount.empty() ? pay.rec.CheckingAccount.str() : AccountField.str();
  Cents paid = cents(pay.rec.AmountPaid), disc = cents(pay.rec.DiscountTaken), ret = cents(pay.rec.RetentionPaid);
  Cents before = vendorBalanceCents(inv_.rec());
  inv_.Payments = money<15>(cents(inv_.Payments) + paid);
  inv_.DiscountTaken = money<15>(cents(inv_.DiscountTaken) + disc);
  // What is pending on the invoice counts unposted payments only: this one's amounts leave it.
  inv_.PendingPayments = money<15>(std::max<Cents>(0, cents(inv_.PendingPayments) - paid));
  inv_.DiscountToBePosted = money<15>(std::max<Cents>(0, cents(inv_.DiscountToBePosted) - disc));
  inv_.RetentionToBePosted = money<15>(std::max<Cents>(0, cents(inv_.RetentionToBePosted) - ret));
  inv_.RetentionBillingsApplied = money<15>(cents(inv_.RetentionBillingsApplied) + ret);
  inv_.PartialPayment = 0;
  Cents after = openCents(inv_.rec());
  inv_.PayStatusFlag = after > 0 ? "O" : "P";
  if (after <= 0) inv_.PaidDate = date;
  if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  v->balance += vendorBalanceCents(inv_.rec()) - before;
  v->paid += paid + ret;
  v->paidByYear[int16_t(rt::year(date))] += paid + ret;

  if (!payLines(pay.rec.RecordID, 1)) return false;

  restoreRow(pay_, pay);
  pay_.Posted = 1;
  if (!pay_.PaidDate) pay_.PaidDate = date;
  pay_.FPPosted = p.number;
  pay_.FPPostedLabel = p.label;
  pay_.PostedJournalNo = journalNo_;
  pay_.GLTID = cashRow;
  pay_.APAccount = ap;
  if (pay_.CheckingAccount.empty()) pay_.CheckingAccount = checking;
  if (payFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInvPmt");

  std::string check = pay.rec.CheckNo.str();
  bool preNote = check == "PreNote" || pay.rec.HandCheck == 4;
  if (preNote || startsWith(check, "EFT")) addAchPayment(ach_, {inv_.VendorID, check, preNote ? 0 : paid + ret, preNote, checking});
  ++count_;
  return true;
}

// The lines a payment paid (its APDetPmt rows): paid (sign 1) or paid no more (-1).
bool Posting::payLines(uint32_t paymentId, int sign) {
  detPay_.clear();
  detPay_.APIPID = paymentId;
  detPayFile_.SetRange(APDetPmtRecord::KeyAPIPID, 1);
  std::vector<APDetPmtRecord> parts;
  while (detPayFile_.TryNext() == db::Level::Benign) parts.push_back(detPay_.rec());
  for (const auto& part : parts) {
    det_.clear();
    det_.DetailID = part.DetailID;
    if (detFile_.TryFetch(APDetailRecord::KeyDetailID) != db::Level::Benign) continue;
    Cents c = sign * cents(part.AmountPaid);
    det_.Payments = money<15>(cents(det_.Payments) + c);
    if (sign > 0) det_.PendingPayments = money<15>(std::max<Cents>(0, cents(det_.PendingPayments) - c));
    if (detFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APDetail");
  }
  return true;
}

// ---- check voids (10) -----------------------------------------------------------------------------

const Period* Posting::voidPeriod(int32_t& date, const std::string& what) {
  if (BadType == "!") {
    refuse("A fiscal period of the " + what + " is not open; nothing was voided.");
    return nullptr;
  }
  date = GlobalDate ? GlobalDate : rt::today();
  const Period* p = periodOn(date);
  return openPeriod(p, date, "the " + what) ? p : nullptr;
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
    std::string check = vd.rec.CheckNumber.str();
    std::vector<Held<APInvPmtRecord>> pays, reversals;
    pay_.clear();
    if (check == "Card") {
      pay_.RecordID = vd.rec.PaymentID;
      if (payFile_.TryFetch(APInvPmtRecord::KeyRecordID) == db::Level::Benign) pays.push_back(holdRow(pay_));
      check = pay_.CheckNo.str();
    }
    pay_.clear();
    pay_.CheckNo = check;
    payFile_.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    const std::string account = vd.rec.CheckingAccount.str();   // the void names its account (10 characters)
    while (payFile_.TryNext() == db::Level::Benign) {
      if (pay_.Posted != 1) continue;
      if (!account.empty() && pay_.CheckingAccount.str().rfind(account, 0) != 0) continue;   // another account's check
      if (cents(pay_.AmountPaid) < 0) {
        reversals.push_back(holdRow(pay_));
        continue;
      }
      if (vd.rec.CheckNumber == "Card") continue;
      // the same number written to another vendor is another check
      inv_.clear();
      inv_.InvoiceID = pay_.InvoiceID;
      if (vd.rec.VendorID && invFile_.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && inv_.VendorID != vd.rec.VendorID)
        continue;
      pays.push_back(holdRow(pay_));
    }
    // A payment that a reversing payment of the same check already undid is not voided twice.
    std::erase_if(pays, [&](const Held<APInvPmtRecord>& x) {
      auto r = std::find_if(reversals.begin(), reversals.end(), [&](const Held<APInvPmtRecord>& y) {
        return y.rec.InvoiceID == x.rec.InvoiceID && cents(y.rec.AmountPaid) == -cents(x.rec.AmountPaid);
      });
      if (r == reversals.end()) return false;
      reversals.erase(r);
      return true;
    });
    if (pays.empty()) return refuse("Check " + check + " has no posted payment left to void.");
    std::set<uint32_t> invoices;
    for (const auto& pay : pays) {
      if (!voidPayment(pay, *p, date)) return false;
      invoices.insert(pay.rec.InvoiceID);
    }
    std::string method = vd.rec.VoidMethod.str();
    if (method == "V" || method == "B")
      for (uint32_t id : invoices)
        if (!voidInvoice(id, *p, date, method == "B" ? uint16_t(DecimalVariable.raw() / 100) : 0)) return false;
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

  pay_ = pay.rec;
  pay_.forgetRow();
  pay_.RecordID = payIds_.next();
  pay_.AmountPaid = money<15>(-paid);
  pay_.DiscountTaken = money<17>(-disc);
  pay_.RetentionPaid = money<15>(-ret);
  pay_.PaidDate = date;
  pay_.Posted = 1;
  pay_.FPPosted = p.number;
  pay_.FPPostedLabel = p.label;
  pay_.PostedJournalNo = journalNo_;
  pay_.GLTID = writtenRow(pay.rec.CheckingAccount.str(), pay.rec.CheckNo.str());
  if (payFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInvPmt");

  Cents before = vendorBalanceCents(inv_.rec());
  inv_.Payments = money<15>(cents(inv_.Payments) - paid);
  inv_.DiscountTaken = money<15>(cents(inv_.DiscountTaken) - disc);
  inv_.RetentionBillingsApplied = money<15>(cents(inv_.RetentionBillingsApplied) - ret);
  Cents after = openCents(inv_.rec());
  inv_.PayStatusFlag = after > 0 ? "O" : "P";
  if (after > 0) inv_.PaidDate = 0;
  if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  v->balance += vendorBalanceCents(inv_.rec()) - before;
  // Year-to-date and the 1099 history of the year the check was paid in lose what it paid.
  v->paid -= paid + ret;
  v->paidByYear[int16_t(rt::year(pay.rec.PaidDate ? pay.rec.PaidDate : date))] -= paid + ret;
  return payLines(pay.rec.RecordID, -1);
}

// ---- invoice voids (14) ---------------------------------------------------------------------------

bool Posting::postInvoiceVoids() {
  int32_t date = 0;
  const Period* p = voidPeriod(date, "invoices to void");
  if (!p) return false;
  if (TagQue.records() == 0) return refuse("No invoice is tagged for voiding.");
  uint16_t batch = uint16_t(DecimalVariable.raw() / 100);
  for (const TagQueRecord& tag : TagQue) {
    if (!voidInvoice(tag.ID, *p, date, batch)) return false;
    ++count_;
  }
  return true;
}

// An invoice undone: a reversing invoice with reversing lines and journal; both invoices are marked
// void and fully paid. With a batch, an unposted copy of the invoice goes there to be entered again.
bool Posting::voidInvoice(uint32_t invoiceId, const Period& p, int32_t date, uint16_t batchId) {
  inv_.clear();
  inv_.InvoiceID = invoiceId;
  if (invFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
    return refuse("The invoice " + std::to_string(invoiceId) + " to void does not exist.");
  Held<APInvRecord> original = holdRow(inv_);
  const APInvRecord& inv = original.rec;
  std::string what = "invoice " + inv.InvoiceNo.str();
  if (inv.Voided) return refuse("The " + what + " is already void.");
  if (cents(inv.Payments) || cents(inv.DiscountTaken) || cents(inv.PendingPayments))
    return refuse("The " + what + " has payments; void its checks first.");
  VendorTotals* v = vendor(inv.VendorID);
  if (!v) return refuse("The vendor " + std::to_string(inv.VendorID) + " of " + what + " does not exist.");
  std::vector<Held<APDetailRecord>> lines;
  det_.clear();
  det_.InvoiceID = invoiceId;
  detFile_.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (detFile_.TryNext() == db::Level::Benign) lines.push_back(holdRow(det_));

  std::vector<Entry> entries = invoiceEntries(inv, lines, apAccountOf(inv, *v));
  std::string description = GLTransDesc.empty() ? "Void of A/P " + what : GLTransDesc.str();
  for (auto& x : entries) x.description = description;
  if (!write(std::move(entries), p, date, kSourcePayablesVoid, true)) return false;

  inv_ = inv;
  inv_.forgetRow();
  inv_.InvoiceID = invIds_.next();
  inv_.InvoiceNo = inv.InvoiceNo.str() + "-VOID";
  inv_.Description = description;
  inv_.InvoiceDate = date;
  inv_.PaidDate = date;
  inv_.EnterDate = rt::today();
  for (auto* m : {&inv_.ApprovedAmount, &inv_.PreTaxAmount, &inv_.Tax, &inv_.VATaxAmount, &inv_.PSTAmount, &inv_.Freight,
                  &inv_.Retention, &inv_.BackCharged, &inv_.WCSurchargeAmount, &inv_.NotApproved, &inv_.Discount,
                  &inv_.NonDiscountable, &inv_.RetentionBillingsApplied})
    *m = money<15>(-cents(*m));
  inv_.Voided = 1;
  inv_.VoidInvoiceID = invoiceId;
  inv_.PayStatusFlag = "P";
  inv_.Posted = 1;
  inv_.FPPosted = p.number;
  inv_.FPPostedLabel = p.label;
  inv_.PostedJournalNo = journalNo_;
  uint32_t reversalId = inv_.InvoiceID;
  if (invFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInv");
  for (const auto& l : lines) {
    det_ = l.rec;
    det_.forgetRow();
    det_.DetailID = detIds_.next();
    det_.InvoiceID = reversalId;
    for (auto* m : {&det_.Amount, &det_.TaxAmount, &det_.PSTAmount, &det_.FreightAmount, &det_.TotalAmount, &det_.AmtRec})
      *m = money<15>(-cents(*m));
    det_.Quantity = -det_.Quantity.value();
    det_.Payments = 0;
    det_.PendingPayments = 0;
    if (detFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetail");
    if (l.rec.DetailType == "Job" && !l.rec.JobID.empty()) addJobCost(l.rec, -1);
  }
  // The reversing invoice cancels the original in the vendor's balance (both count, as posted invoices).
  v->balance += vendorBalanceCents(inv_.rec());
  restoreRow(inv_, original);
  inv_.Voided = 1;
  inv_.VoidInvoiceID = reversalId;
  inv_.PayStatusFlag = "P";
  if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  if (inv.POID && !billPurchaseOrder(inv, invoiceId, invoiceId, -1)) return false;
  if (!moveReleases(lines, -1, batchId != 0, what)) return false;
  return batchId ? copyToBatch(inv, lines, batchId) : true;
}

bool Posting::copyToBatch(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines, uint16_t batchId) {
  batch_.clear();
  batch_.BatchID = batchId;
  if (batchFile_.TryFetch(APBatchRecord::KeyBatchID) != db::Level::Benign)
    return refuse("The batch " + std::to_string(batchId) + " for the voided invoices does not exist.");
  invB_ = inv;
  invB_.forgetRow();
  invB_.InvoiceID = 0;
  if (invBFile_.TryPrimeAutoInc() != db::Level::Benign) return refuse(db::errorText() + " Autoincrementing APInvB");
  invB_.BatchNo = std::to_string(batchId);
  invB_.Posted = 0;
  invB_.FPPosted = 0;
  invB_.FPPostedLabel = "";
  invB_.PostedJournalNo = 0;
  invB_.Payments = 0;
  invB_.DiscountTaken = 0;
  invB_.PendingPayments = 0;
  invB_.Voided = 0;
  invB_.VoidInvoiceID = 0;
  invB_.PayStatusFlag = "O";
  invB_.PrePaid = 0;
  uint32_t newId = invB_.InvoiceID;
  if (invBFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInvB");
  for (const auto& l : lines) {
    detB_ = l.rec;
    detB_.forgetRow();
    detB_.DetailID = 0;
    if (detBFile_.TryPrimeAutoInc() != db::Level::Benign) return refuse(db::errorText() + " Autoincrementing APDetB");
    detB_.InvoiceID = newId;
    detB_.Payments = 0;
    detB_.PendingPayments = 0;
    if (detBFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetB");
  }
  return true;
}

// ---- totals ---------------------------------------------------------------------------------------

bool Posting::writeVendors() {
  db::Buffer<APHistRecord> hist("APHist");
  db::Access<APHistRecord> histFile(hist);
  for (auto& [id, t] : vendors_) {
    if (!t.exists || (!t.balance && !t.paid)) continue;
    vendor_.clear();
    vendor_.VendorID = id;
    if (vendorFile_.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return refuse(db::errorText() + " Getting APVendor");
    vendor_.CurrentBalance = money<15>(cents(vendor_.CurrentBalance) + t.balance);
    vendor_.PaidThisYear = money<15>(cents(vendor_.PaidThisYear) + t.paid);
    if (vendorFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APVendor");
    if (!t.reports1099) continue;
    for (auto& [year, c] : t.paidByYear) {
      if (!c) continue;
      hist.clear();
      hist.VendorID = id;
      hist.Year = year;
      bool found = histFile.TryFetch(APHistRecord::KeyVendorYear) == db::Level::Benign;
      if (!found) {
        hist.clear();
        if (histFile.TryPrimeAutoInc() != db::Level::Benign) return refuse(db::errorText() + " Autoincrementing APHist");
        hist.VendorID = id;
        hist.Year = year;
      }
      hist.Amount = money<15>(cents(hist.Amount) + c);
      if ((found ? histFile.TryUpdate() : histFile.TryInsert()) != db::Level::Benign)
        return refuse(db::errorText() + " Saving APHist");
    }
  }
  return true;
}

bool Posting::writeJobs() {
  for (auto& [key, t] : jobs_) {
    cost_.clear();
    cost_.JobID = key.first;
    cost_.EntryMask = key.second;
    if (costFile_.TryFetch(JCCostRecord::KeyJobCodeType) != db::Level::Benign) {
      if (!t.actual) continue;
      return refuse("The job " + key.first + " has no cost code " + key.second + ".");
    }
    cost_.CostToDate = money<15>(cents(cost_.CostToDate) + t.actual);
    cost_.BillingOffset = money<15>(cents(cost_.BillingOffset) + t.onChangeOrders);
    cost_.UnitsToDate += t.units;
    if (costFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving JCCost");
  }
  return true;
}

bool Posting::writeChangeOrders() {
  db::Buffer<JCCODRecord> co("JCCOD");
  db::Access<JCCODRecord> file(co);
  for (const auto& [id, t] : changeOrders_) {
    co.clear();
    co.CODID = id;
    if (file.TryFetch(JCCODRecord::KeyCODID) != db::Level::Benign) return refuse("The change order " + std::to_string(id) + " billed is not on file.");
    co.CostToDate = money<15>(cents(co.CostToDate) + t.actual);
    co.UnitsToDate += t.units;
    if (file.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving JCCOD");
  }
  return true;
}

bool Posting::finish(uint8_t type, const std::string& bankFile) {
  if (!writeVendors() || !writeJobs() || !writeChangeOrders()) return false;
  if (debits_ != credits_) return refuse("The journal is out of balance; nothing was posted.");
  db::Buffer<SystemsRecord> sys("Systems");
  db::Access<SystemsRecord> sysFile(sys);
  restoreRow(sys, sysHeld_);
  sys.NextJournalNo = journalNo_ + 1;
  if (sysFile.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving Systems");
  db::Buffer<PostLogRecord> log("PostLog");
  db::Access<PostLogRecord> logFile(log);
  if (logFile.TryPrimeAutoInc() != db::Level::Benign) return refuse(db::errorText() + " Autoincrementing PostLog");
  static const char* kinds[] = {"", "", "", "", "", "", "check run", "", "", "invoice batches", "check voids", "", "", "", "invoice voids"};
  log.Kind = type;
  log.Text = std::string("Posted ") + (type < 15 ? kinds[type] : "") + ": " + std::to_string(count_) + " item(s), journal " +
             std::to_string(journalNo_) + ", debits " + amountText(debits_) + ", credits " + amountText(credits_) +
             (bankFile.empty() ? std::string() : ", bank file " + bankFile);
  log.UserID = UserID.str();
  log.Date = rt::today();
  log.Time = rt::clock();
  if (logFile.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting PostLog");
  return true;
}

PostingResult Posting::run(uint8_t type) {
  PostingResult r;
  auto fail = [&] {
    r.problem = problem_;
    return r;
  };
  // The right to post, checked where the posting is written.
  {
    db::Buffer<UserFileRecord> user("UserFile");
    db::Access<UserFileRecord> userFile(user);
    user.UserID = UserID.str();
    if (userFile.TryFetch(UserFileRecord::KeyUserID) != db::Level::Benign || !user.PostAPInvoices) {
      r.problem = "This user is not allowed to post Accounts Payable invoices.";
      return r;
    }
    // the voids need the voiding right of their own as well
    if ((type == PostCheckVoids && !user.VoidChecks) || (type == PostInvoiceVoids && !user.VoidInvoices)) {
      r.problem = type == PostCheckVoids ? "This user is not allowed to void Accounts Payable checks."
                                         : "This user is not allowed to void Accounts Payable invoices.";
      return r;
    }
  }
  // A durable unit of work: the posting has reached the disk when it is reported as posted. Inside
  // a caller's unit (the check run's) it is part of that work, which commits it or takes it back;
  // whatever way this routine is left without its commit, its own writes are taken back.
  WorkUnit work(&db_, 30, db::Durability::Full);
  if (!work.ok()) {
    r.problem = "The company's data is busy; nothing was posted. (" + db::errorText() + ")";
    return r;
  }
  if (!load()) return fail();
  bool ok = false;
  switch (type) {
    case PostInvoiceBatches: ok = postBatches(); break;
    case PostCheckRun: ok = postCheckRun(); break;
    case PostCheckVoids: ok = postCheckVoids(); break;
    case PostInvoiceVoids: ok = postInvoiceVoids(); break;
    default: refuse("The post type " + std::to_string(type) + " is not known."); break;
  }
  if (!ok) return fail();
  // The bank file is made before the commit so that a file that cannot be written stops the run;
  // it is removed again when the commit fails, and takes its final name only after the commit (a
  // file still ending in ".part" never belonged to a posted run; remakeAchFile makes it again).
  if (!ach_.empty()) {
    std::string why;
    r.achFile = writeAchFile(ach_, sys_, why);
    if (r.achFile.empty()) {
      refuse("The ACH file could not be written: " + why + ".");
      return fail();
    }
  }
  if (!finish(type, r.achFile.empty() ? std::string() : r.achFile.substr(0, r.achFile.size() - 5))) {
    settleAchFile(r, false);
    return fail();
  }
  const bool owner = work.owner();
  if (!work.commit()) {
    settleAchFile(r, false);
    problem_ = "The posting could not be saved; nothing was posted. (" + db::errorText() + ")";
    return fail();
  }
  // Inside a caller's unit the bank file waits for the caller's commit (settleAchFile).
  if (owner) settleAchFile(r, true);
  r.posted = true;
  r.journalNo = journalNo_;
  r.invoices = count_;
  r.debitCents = debits_;
  r.creditCents = credits_;
  return r;
}

}  // namespace

long long openCents(const APInvRecord& i) {
  if (i.Voided) return 0;
  return cents(i.ApprovedAmount) + heldBeforeApproval(i) - cents(i.Retention) - cents(i.BackCharged) -
         cents(i.WCSurchargeAmount) - cents(i.Payments) - cents(i.DiscountTaken);
}

PostingResult postNow(uint8_t postType) {
  db::Database* d = db::Database::current();
  if (!d || !d->isOpen()) {
    PostingResult r;
    r.problem = "No company is open.";
    return lastResult = r;
  }
  Posting p(*d);
  return lastResult = p.run(postType);
}

const PostingResult& lastPosting() { return lastResult; }

std::string postedText(uint8_t postType, const PostingResult& r) {
  const char* what = postType == PostInvoiceBatches ? " invoice(s)"
                     : postType == PostCheckRun     ? " payment(s)"
                     : postType == PostCheckVoids   ? " check void(s)"
                                                    : " invoice void(s)";
  auto money = [](long long c) {
    const std::string sign = c < 0 ? "-" : "";
    c = c < 0 ? -c : c;
    std::string whole = std::to_string(c / 100);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
    char tail[4];
    std::snprintf(tail, sizeof tail, ".%02lld", c % 100);
    return sign + "$" + whole + tail;
  };
  return "Posted " + std::to_string(r.invoices) + what + " in journal " + std::to_string(r.journalNo) + ".|Debits " +
         money(r.debitCents) + ", credits " + money(r.creditCents) + ".";
}

void settleAchFile(PostingResult& r, bool committed) {
  const std::string suffix = ".part";
  if (r.achFile.size() <= suffix.size() || r.achFile.compare(r.achFile.size() - suffix.size(), suffix.size(), suffix) != 0) return;
  // The last posting's outcome names the same file: it follows the file's final name.
  const bool last = &r != &lastResult && lastResult.achFile == r.achFile;
  if (!committed) {
    std::remove(r.achFile.c_str());
    r.achFile.clear();
  } else {
    std::string final = r.achFile.substr(0, r.achFile.size() - suffix.size());
    if (std::rename(r.achFile.c_str(), final.c_str()) == 0) r.achFile = final;
  }
  if (last) lastResult.achFile = r.achFile;
}

void postingControl() {
  PostingResult r = postNow(PostType);
  if (r.posted) {
    // What was posted, so the user need not open the register to know the posting went through.
    rt::Message m;
    m.text = postedText(PostType, r);
    m.title = "Posting Complete";
    m.icon = rt::Icon::Information;
    PostType = PostDone;
    rt::present(m);
    return;
  }
  rt::Message m;
  m.text = r.problem;
  m.title = "Posting Not Done";
  m.icon = rt::Icon::Exclamation;
  rt::present(m);
}

}  // namespace twkap
