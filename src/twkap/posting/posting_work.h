// The posting controller's working parts, shared by its files: the journal lines, the fiscal
// periods, the running totals of vendors and jobs, and the posting itself (one object per posting,
// its steps defined in posting_control.cpp, posting_invoices.cpp and posting_payments.cpp).
#pragma once

#include "twkap/posting/posting_control.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "db/file.h"
#include "db/write_ahead.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/po_commitment.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/files.h"


namespace twkap::posting_work {

template <int D>
rt::Dec<D, 2> money(Cents c) {
  return rt::Dec<D, 2>::fromRaw(c);
}
inline std::string amountText(Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }
// A date in a message the user acts on: its year in four digits (12/31/1999 and 12/31/9999 are
// not one date).
inline std::string dateText(int32_t d) {
  if (!d) return "no date";
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld/%02ld/%04ld", rt::month(d), rt::day(d), rt::year(d));
  return buf;
}
inline bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// One line of a journal: positive cents debit, negative credit.
struct Entry {
  std::string account;
  Cents amount = 0;
  std::string description;
  std::string checkNo;
  uint32_t vendor = 0;
  // Where no account is named: what the entry is and why it has no account, as the user is told
  // before posting ("line 2 (job J1001 03000M): ...").
  std::string unnamed;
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
  // change of the amounts paid (amount plus retention) by the calendar year of each payment's date:
  // the 1099 history and the paid this year and last year
  std::map<int16_t, Cents> paidByYear;
  bool paidChanged() const {
    for (const auto& [year, c] : paidByYear)
      if (c) return true;
    return false;
  }
};

struct JobTotals {
  Cents actual = 0;
  rt::Decimal units;
  Cents onChangeOrders = 0;   // of the actual, what change orders of the line billed (kept as its billing offset)
};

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

// "the "Default job account" of Company Settings' Ledger Accounts tab is blank"
std::string blankSetting(const std::string& caption);
// What an invoice line without an account is, and why it has none: "line 2 (job J1001 03000M): ..."
std::string unnamedLine(const APDetailRecord& line, int number);

class Posting {
 public:
  Posting(db::Database& d, const PostingRequest& request) : db_(d), req_(request) {}

  // Writes the posting inside `work` (the caller's unit of work) without committing it.
  PostingResult run(WorkUnit& work);
  // What the posting asked would post without an account (to the company's "Missing Accounts"
  // account), written nowhere (entriesWithoutAccounts): the tagged invoice batches, the check run's
  // payments (tagged by id), the pending check voids or the tagged invoices to void.
  AccountsSurvey survey();

 private:
  // The posting of `type` written into `r`; false with the problem when refused.
  bool writePosting(uint8_t type, PostingResult& r);
  // ---- set-up and checks ----
  bool load();
  // The first reason wins; a write sent ahead that failed (see run) is the reason of whatever
  // failed after it, and is named as the write that failed.
  bool refuse(std::string why) {
    if (problem_.empty()) problem_ = ahead_ && ahead_->failed() ? ahead_->failure() : std::move(why);
    return false;
  }
  const Period* periodOn(int32_t date);
  const Period* periodNumbered(uint16_t n);
  const std::vector<Period>& periods() const { return periods_; }
  bool openPeriod(const Period* p, int32_t date, const std::string& what);
  // The account on file: 1; not on file: 0; -1 when it could not be read (the error set).
  int accountExists(const std::string& account);
  VendorTotals* vendor(uint32_t id);
  std::string apAccountOf(const APInvRecord& inv, VendorTotals& v);
  std::string lineAccount(const APDetailRecord& line);
  // The account a backcharge is credited to: a job backcharge lowers the job's cost (the account of a
  // job line), any other the account it names. Nothing when the job and cost code are not on file.
  std::optional<std::string> backchargeAccountOf(const APInvRecord& inv);
  // A job backcharge taken off (sign 1) or put back on (-1, a void) its job's budget line.
  void addBackchargeCost(const APInvRecord& inv, int sign);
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
  // A posted invoice's number: its batch number (`batchId`, 0: none) when that is above every posted
  // one, else a new number of the batch file's numbering above every posted one, which no invoice
  // entered later is given (reconciliation rows name batch and posted invoices by number alike).
  // 0 when the numbering refuses.
  uint32_t postedInvoiceId(uint32_t batchId);

  // ---- the four postings ----
  bool postBatches();
  bool postInvoice(uint32_t batchInvoiceId, const APBatchRecord& batch);
  // A run of a batch's invoices (at most kRun) with their lines and payments, read together.
  static constexpr std::size_t kRun = 256;
  // false (refused) when a read failed
  bool readRun(const std::vector<uint32_t>& run);
  std::unordered_map<uint32_t, Held<APInvRecord>> runInvoices_;
  std::unordered_map<uint32_t, std::vector<Held<APDetailRecord>>> runLines_;
  std::unordered_map<uint32_t, std::vector<Held<APInvPmtRecord>>> runPays_;
  bool postCheckRun();
  bool postPayment(Held<APInvPmtRecord>& pay, const Period& p, int32_t date, uint32_t cashRow);
  // `pending`: the invoice's payments still unposted, whose shares stay pending on the lines paid
  // (nullptr: the lines' pending amounts are left as they are).
  bool payLines(uint32_t paymentId, int sign, const std::set<uint32_t>* pending = nullptr);
  // The day and open period of a void posting (the caller's finding in BadType first).
  const Period* voidPeriod(int32_t& date, const std::string& what);
  bool postCheckVoids();
  // The posted payments a pending void undoes (`check` the number it voids), those a reversing
  // payment of the same check already undid left out.
  std::vector<Held<APInvPmtRecord>> voidedPayments(const APVoidRecord& v, std::string& check);
  bool voidPayment(const Held<APInvPmtRecord>& pay, const Period& p, int32_t date);
  std::vector<APInvPmtRecord> standingPayments(uint32_t invoiceId);
  bool postInvoiceVoids();
  bool voidInvoice(uint32_t invoiceId, const Period& p, int32_t date, uint16_t copyToBatch);
  bool copyToBatch(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines, uint16_t batchId);

  // ---- the entries a posting would make without an account ----
  void surveyBatches(AccountsSurvey& out);
  void surveyPayments(AccountsSurvey& out);
  void surveyCheckVoids(AccountsSurvey& out);
  void surveyInvoiceVoids(AccountsSurvey& out);
  // The posted lines of invoice `id`.
  std::vector<Held<APDetailRecord>> postedLines(uint32_t id);
  // Those of `entries` naming no account, each listed under `label` (reversed for a void).
  static void unnamedOf(const std::vector<Entry>& entries, const std::string& label, bool reverse, AccountsSurvey& out);

  // ---- totals written at the end ----
  bool writeVendors();
  bool writeJobs();
  bool writeChangeOrders();
  bool finish(uint8_t type, const std::string& bankFile);

  db::Database& db_;
  const PostingRequest& req_;
  std::string problem_;
  db::WriteAhead* ahead_ = nullptr;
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
  int32_t serverJournal_ = 0;   // the journal the company's function took as the posting began (a clerk's login)
  int32_t journalNo_ = 0;
  uint32_t lastGL_ = 0;
  IdSeries invIds_, detIds_;
  // The payments the posting makes (posted with their invoices, or reversing a voided check's) with
  // their line shares, kept to its end: writeNewPayments numbers them there in one block of each
  // file's numbering row, which another station selecting payments then waits for only while the
  // posting ends, and inserts them.
  struct NewPayment {
    APInvPmtRecord pay;                  // its RecordID the batch's (shares' APIPID), or the voided payment's
    std::vector<APDetPmtRecord> shares;
    bool reverses = false;               // a void's reversing payment
  };
  std::vector<NewPayment> newPays_;
  bool writeNewPayments();
  // On a clerk's login: the payment (written not posted) posted under the journal by the company's function
  // twk_post_payment, `kind` "run" (a check run's), "void" (a reversing payment) or "entry".
  bool postOnServer(uint32_t paymentId, const char* kind);
  long count_ = 0;
  Cents debits_ = 0, credits_ = 0;
  Cents suspense_ = 0;   // posted to the Missing Accounts account (the entries' amounts)
  std::vector<AchPayment> ach_;
  struct Written {
    uint32_t id;
    std::string account, checkNo;
  };
  std::vector<Written> written_;   // the rows of the last document written
  // What the posting's rows add to each account in each period (debits positive), kept in the
  // ledger's balances when it ends (posting_balances.cpp).
  std::map<std::pair<std::string, uint16_t>, Cents> balances_;
  bool writeBalances();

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

// What a line bills: its total, or on a retention payment invoice the retention it releases.
inline Cents lineBilled(const APDetailRecord& line) { return cents(line.TotalAmount) + cents(line.AmtRec); }

}  // namespace twkap::posting_work
