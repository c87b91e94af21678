#include "twkap/posting/posting_control.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "db/file.h"
#include "db/server_company.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/file_write.h"
#include "rt/text.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/po_commitment.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/files.h"

#include "twkap/posting/posting_work.h"

namespace twkap {

using namespace posting_work;

namespace {
thread_local PostingResult lastResult;
}  // namespace

namespace posting_work {

// ---- set-up ---------------------------------------------------------------------------------------

bool Posting::load() {
  // On a clerk's login the posting begins with the company's function, first of all its writes and
  // locks (as every other holder of the company's posting lock takes it first): it takes the posting
  // lock to the end of the posting's transaction and the journal, and the company's functions post
  // and keep under that journal only in this transaction.
  // The journal the company's function takes, above `above`; false (refused) when it takes none.
  auto beginOnServer = [this](int32_t above) {
    std::vector<std::string> row;
    if (db::callServer(db_, "twk_begin_posting", {"0"}, row) != db::Level::Benign || row.empty())
      return refuse("The posting cannot begin (" + db::driverErrorText() + "); nothing was posted.");
    const long long taken = std::atoll(row[0].c_str());
    if (taken <= above || taken > INT32_MAX) return refuse("The posting cannot begin (journal " + row[0] + "); nothing was posted.");
    serverJournal_ = int32_t(taken);
    return true;
  };
  if (db_.isServer() && !db_.serverRoles().ownerLogin && !beginOnServer(0)) return false;
  // The ledger's numbering row is taken first and kept to the end of the posting: on a server a
  // posting at another station waits here until this one is written, and then reads the journal
  // number and the ledger's last entries as this one left them (on a file the transaction already
  // holds the whole file).
  gl_.clear();
  if (glFile_.TryPrimeAutoIncBlock(1) != db::Level::Benign)
    return refuse("The general ledger's numbering cannot be taken (" + db::errorText() + "); nothing was posted.");
  const uint32_t primed = gl_.RecordID;
  gl_.clear();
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

  // The counter proposes the journal; a number the ledger already holds, or of which a bank file's
  // record is kept, is never given again, whatever the counter says (any user's work moves it, so
  // it may have been set back).
  journalNo_ = sys_.NextJournalNo > 0 ? sys_.NextJournalNo : 1;
  int32_t ledgerHeld = 0;
  {
    gl_.clear();
    glFile_.Set(GLTransRecord::KeyJournalNo);
    const int32_t held = ledgerHeld = std::max(glFile_.TryPrevious() == db::Level::Benign ? gl_.JournalNo : 0, largestKeptJournal());
    gl_.clear();
    if (held >= journalNo_) {
      if (held == INT32_MAX) return refuse("The ledger holds journal " + std::to_string(held) + ", the last there can be; nothing was posted.");
      journalNo_ = held + 1;
    }
  }
  // On a clerk's login the journal is the one the company's function took as the posting began
  // (above every journal this station reads, and those it does not: a posted payment, a posting
  // begun elsewhere).
  // A posting at the owner's login takes no lock of the company's function: one written while this
  // one waited for the numbering row may hold the journal taken as it began; it is taken again.
  if (serverJournal_ && serverJournal_ <= ledgerHeld && !beginOnServer(ledgerHeld)) return false;
  if (serverJournal_) journalNo_ = serverJournal_;
  lastGL_ = std::max(largestId(glFile_, gl_, GLTransRecord::KeyRecordID, &GLTransRecord::RecordID), primed - 1);
  invIds_.last = largestId(invFile_, inv_, APInvRecord::KeyInvoiceID, &APInvRecord::InvoiceID);
  detIds_.last = largestId(detFile_, det_, APDetailRecord::KeyDetailID, &APDetailRecord::DetailID);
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

int Posting::accountExists(const std::string& account) {
  if (account.empty()) return 0;
  auto it = accounts_.find(account);
  if (it != accounts_.end()) return it->second;
  account_.Account = account;
  const bool found = accountFile_.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign;
  // a read that failed (on a server, with it a write sent ahead that failed) is no missing account
  if (!found && db::errorCode() != db::RecordNotFound) return -1;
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

std::optional<std::string> Posting::backchargeAccountOf(const APInvRecord& inv) {
  if (rt::clip(inv.BackChargeAccountType.str()) != "Job") return inv.BackChargeAccount.str();
  if (!backchargeJobCost(inv.BackChargeAccount.str())) return std::nullopt;
  APDetailRecord jobLine;
  jobLine.DetailType = "Job";
  return lineAccount(jobLine);
}

void Posting::addBackchargeCost(const APInvRecord& inv, int sign) {
  if (rt::clip(inv.BackChargeAccountType.str()) != "Job" || !cents(inv.BackCharged)) return;
  const auto j = backchargeJobCost(inv.BackChargeAccount.str());
  if (!j) return;
  jobs_[{j->job, j->costCode}].actual -= sign * cents(inv.BackCharged);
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
    // a release reserved what the invoice held when it was saved; what was paid of it since (at
    // another station) is not released again
    if (sign > 0 && amount > 0 && amount > retentionHeldCents(inv_.rec()))
      return refuse("The " + what + " releases " + amountText(amount) + " of the retention of invoice " + rt::clip(inv_.InvoiceNo.str()) +
                    ", which holds " + amountText(std::max<Cents>(0, retentionHeldCents(inv_.rec()))) +
                    " now (paid or released since). Enter the release again in its batch.");
    const Cents before = vendorBalanceCents(inv_.rec());
    inv_.RetentionBillingsApplied = money<15>(cents(inv_.RetentionBillingsApplied) + amount);
    if (VendorTotals* v = vendor(inv_.VendorID)) v->balance += vendorBalanceCents(inv_.rec()) - before;
    if (reserved) inv_.RetentionToBePosted = money<15>(cents(inv_.RetentionToBePosted) - amount);
    // a paid invoice whose released retention is taken back owes it again (a void stays paid)
    const std::string status = inv_.PayStatusFlag.str();
    if (status == "O" || status == "U" || status == "P" || status.empty())
      inv_.PayStatusFlag = cents(inv_.RetentionToBePosted) ? "U" : postedPayStatus(inv_.rec());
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
std::vector<Entry> Posting::invoiceEntries(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines,
                                           const std::string& apAccount) {
  std::vector<Entry> e;
  std::string what = "A/P invoice " + inv.InvoiceNo.str();
  // what an entry without an account is, and why (said before posting)
  auto add = [&](const std::string& acct, Cents c, auto&& unnamed) {
    e.push_back({acct, c, what, {}, inv.VendorID, rt::clip(acct).empty() ? unnamed() : std::string()});
  };
  int n = 0;
  for (const auto& l : lines) {
    ++n;
    if (cents(l.rec.TotalAmount)) add(lineAccount(l.rec), cents(l.rec.TotalAmount), [&] { return unnamedLine(l.rec, n); });
    // released retention leaves the retention payable account it was held in
    if (cents(l.rec.AmtRec))
      add(sys_.RetentionPayableAccount.str(), cents(l.rec.AmtRec),
          [&] { return "line " + std::to_string(n) + ", retention released: " + blankSetting("Retention payable"); });
  }
  if (cents(inv.VATaxAmount)) add(sys_.VATaxAccount.str(), cents(inv.VATaxAmount), [] { return "the GST: " + blankSetting("VAT/GST account"); });
  Cents held = 0;
  auto credit = [&](const std::string& acct, Cents c, auto&& unnamed) {
    if (!c) return;
    add(acct, -c, unnamed);
    held += c;
  };
  credit(sys_.RetentionPayableAccount.str(), cents(inv.Retention), [] { return "the retention held: " + blankSetting("Retention payable"); });
  credit(backchargeAccountOf(inv).value_or(""), cents(inv.BackCharged), [&] {
    return rt::clip(inv.BackChargeAccountType.str()) == "Job" ? "the backcharge to job " + rt::clip(inv.BackChargeAccount.str()) +
                                                                   ": a backcharge to a job lowers the job's cost, " +
                                                                   blankSetting("Default job account")
                                                             : std::string("the backcharge: it names no account");
  });
  // an invoice saved before the company named its surcharge account takes the account named now
  credit(rt::clip(inv.WCSurchargeAccount.str()).empty() ? sys_.WCSurchargeAccount.str() : inv.WCSurchargeAccount.str(),
         cents(inv.WCSurchargeAmount), [] { return "the insurance surcharge: " + blankSetting("Insurance surcharge"); });
  Cents payable = cents(inv.ApprovedAmount) + heldBeforeApprovalCents(inv) - held;
  if (payable)
    add(apAccount, -payable, [] {
      return std::string("the amount owed: neither the invoice nor its vendor names a payables account, and ") +
             blankSetting("Accounts payable");
    });
  return e;
}

// A payment: the payables account against the bank (or card) account and the discount taken;
// retention paid out of the retention payable account.
std::vector<Entry> Posting::paymentEntries(const APInvPmtRecord& pay, const std::string& apAccount, uint32_t vendorId,
                                           const std::string& checking) {
  std::vector<Entry> e;
  std::string what = "A/P payment " + pay.CheckNo.str();
  Cents paid = cents(pay.AmountPaid), disc = cents(pay.DiscountTaken), ret = cents(pay.RetentionPaid);
  // what an entry without an account is, and why (said before posting): "check 1001, the discount
  // taken: the "Discounts taken" account ... is blank"
  const std::string check = rt::clip(pay.CheckNo.str());
  auto add = [&](const std::string& acct, Cents c, const char* entry, const std::string& why) {
    e.push_back({acct, c, what, pay.CheckNo.str(), vendorId,
                 rt::clip(acct).empty() ? (check.empty() ? std::string() : "check " + check + ", ") + entry + ": " + why : std::string()});
  };
  if (paid + disc)
    add(apAccount, paid + disc, "the amount paid off the payables",
        "neither the invoice nor its vendor names a payables account, and " + blankSetting("Accounts payable"));
  if (ret) add(sys_.RetentionPayableAccount.str(), ret, "the retention paid", blankSetting("Retention payable"));
  if (paid + ret) add(checking, -(paid + ret), "the amount drawn on the bank", "the payment names no checking account");
  if (disc) add(sys_.DiscountsTakenAccount.str(), -disc, "the discount taken", blankSetting("Discounts taken"));
  return e;
}

// Checks a document's entries (accounts on file, debits equal to credits) and writes them.
bool Posting::write(std::vector<Entry> entries, const Period& p, int32_t date, const char* source, bool reverse) {
  Cents sum = 0;
  for (auto& x : entries) {
    if (reverse) x.amount = -x.amount;
    // an entry naming no account (an inventory line, whose account the line form does not ask)
    // goes to the company's "Missing Accounts" account, the check run's suspense account
    if (x.account.empty()) {
      x.account = rt::clip(sys_.MissingAccountsAccount.str());
      suspense_ += x.amount > 0 ? x.amount : -x.amount;
    }
    if (x.account.empty())
      return refuse("No account is named for " + x.description +
                    ", and the company names no ''Missing Accounts'' account in its accounting setup to post it to.");
    const int on = accountExists(x.account);
    if (on < 0) return refuse(db::errorText() + " Reading GLMaster (Account " + x.account + ")");
    if (!on) return refuse("The account " + x.account + " of " + x.description + " does not exist.");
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
    balances_[{x.account, p.number}] += x.amount;
    (x.amount > 0 ? debits_ : credits_) += x.amount > 0 ? x.amount : -x.amount;
  }
  return true;
}

uint32_t Posting::writtenRow(const std::string& account, const std::string& checkNo) const {
  for (auto it = written_.rbegin(); it != written_.rend(); ++it)
    if (it->account == account && it->checkNo == checkNo) return it->id;
  return 0;
}

// ---- totals ---------------------------------------------------------------------------------------

bool Posting::writeVendors() {
  db::Buffer<APHistRecord> hist("APHist");
  db::Access<APHistRecord> histFile(hist);
  // The vendors read a few hundred at a time, then written: on a server their saves then go
  // together, not each after a read of its own.
  std::vector<std::pair<VendorTotals*, Held<APVendorRecord>>> read;
  auto write = [&]() -> bool {
    for (auto& [tp, held] : read) {
      VendorTotals& t = *tp;
      const uint32_t id = held.rec.VendorID;
      restoreRow(vendor_, held);
      vendor_.CurrentBalance = money<15>(cents(vendor_.CurrentBalance) + t.balance);
      // paid this year and last year as of today, as the year-to-date rebuild sets them
      const int thisYear = int(rt::year(rt::today()));
      auto paidIn = [&t](int year) {
        const auto it = t.paidByYear.find(int16_t(year));
        return it == t.paidByYear.end() ? Cents(0) : it->second;
      };
      vendor_.PaidThisYear = money<15>(cents(vendor_.PaidThisYear) + paidIn(thisYear));
      vendor_.PaidLastYear = money<15>(cents(vendor_.PaidLastYear) + paidIn(thisYear - 1));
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
    read.clear();
    return true;
  };
  for (auto& [id, t] : vendors_) {
    if (!t.exists || (!t.balance && !t.paidChanged())) continue;
    vendor_.clear();
    vendor_.VendorID = id;
    if (vendorFile_.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return refuse(db::errorText() + " Getting APVendor");
    read.emplace_back(&t, holdRow(vendor_));
    if (read.size() == 256 && !write()) return false;
  }
  return write();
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

// Payments and line shares are numbered by the store's numbering rows, as payment selection numbers
// them: the posting takes one block of numbers of each file here, at its end, so that a station
// selecting payments meanwhile waits for the numbering row only while the posting ends, and the
// two never take the same number.
bool Posting::writeNewPayments() {
  if (newPays_.empty()) return true;
  std::size_t shareCount = 0;
  for (const NewPayment& n : newPays_) shareCount += n.shares.size();
  pay_.clear();
  if (payFile_.TryPrimeAutoIncBlock(uint32_t(newPays_.size())) != db::Level::Benign)
    return refuse(db::errorText() + " Autoincrementing APInvPmt");
  uint32_t nextPay = pay_.RecordID, nextShare = 0;
  if (shareCount) {
    detPay_.clear();
    if (detPayFile_.TryPrimeAutoIncBlock(uint32_t(shareCount)) != db::Level::Benign)
      return refuse(db::errorText() + " Autoincrementing APDetPmt");
    nextShare = detPay_.RecordID;
  }
  const bool server = db_.isServer() && !db_.serverRoles().ownerLogin;
  for (const NewPayment& n : newPays_) {
    pay_ = n.pay;
    pay_.forgetRow();
    pay_.RecordID = nextPay++;
    // on a clerk's login written not posted, and posted by the company's function
    if (server) pay_.Posted = 0;
    if (payFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInvPmt");
    if (server && n.pay.Posted == 1 && !postOnServer(pay_.RecordID, n.reverses ? "void" : "entry")) return false;
    for (const APDetPmtRecord& s : n.shares) {
      detPay_ = s;
      detPay_.forgetRow();
      detPay_.RecordID = nextShare++;
      detPay_.APIPID = pay_.RecordID;
      if (detPayFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetPmt");
    }
  }
  newPays_.clear();
  return true;
}

bool Posting::postOnServer(uint32_t paymentId, const char* kind) {
  std::vector<std::string> row;
  if (db::callServer(db_, "twk_post_payment", {std::to_string(paymentId), std::to_string(journalNo_), kind}, row) != db::Level::Benign)
    return refuse(db::driverErrorText() + " Posting APInvPmt");
  return true;
}

bool Posting::finish(uint8_t type, const std::string& bankFile) {
  if (!writeVendors() || !writeJobs() || !writeChangeOrders() || !writeBalances()) return false;
  if (!writeNewPayments()) return false;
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
             (bankFile.empty() ? std::string() : ", bank file " + loggedBankFile(bankFile));
  if (!bankFile.empty()) log.ControlText = bankFileStation();   // the workstation whose folder holds it
  log.UserID = req_.userId;
  log.Date = rt::today();
  log.Time = rt::clock();
  if (logFile.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting PostLog");
  return true;
}

PostingResult Posting::run(WorkUnit& work) {
  const uint8_t type = req_.type;
  PostingResult r;
  auto fail = [&] {
    r.problem = problem_;
    return r;
  };
  // The right to post, checked where the posting is written.
  {
    db::Buffer<UserFileRecord> user("UserFile");
    db::Access<UserFileRecord> userFile(user);
    user.UserID = req_.userId;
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
  // Everything is written inside the caller's unit of work, which commits it or takes it back.
  if (!work.ok()) {
    // the write lock waited for (the posting's unit waits 30 seconds for another station's posting
    // or save to end) and still held: said as what it is
    r.problem = work.beginError() == db::FileLocked
                    ? "Another station is posting or saving in this company and did not finish within 30 seconds; nothing "
                      "was posted. Post again once it is done."
                    : "The company's data cannot be written; nothing was posted. (" + db::errorTextFor(work.beginError()) + ")";
    return r;
  }
  // The posting's writes are sent ahead on a server: each of them that fails fails the posting
  // (every one is answered before the posting counts as written), so none needs its answer at once.
  db::WriteAhead ahead(&db_);
  ahead_ = &ahead;
  struct Forget {
    db::WriteAhead*& ahead;
    ~Forget() { ahead = nullptr; }
  } forget{ahead_};
  // A total that would overflow its field stops the posting with its reason: nothing is written.
  try {
    if (!writePosting(type, r)) return fail();
    if (ahead.Settle() != db::Level::Benign) {
      settleAchFile(r, false);
      r.posted = false;
      refuse(ahead.failure());
      return fail();
    }
    return r;
  } catch (const rt::DecimalOverflow& e) {
    settleAchFile(r, false);
    refuse(std::string("A total of the posting would be too large to keep (") + e.what() +
           "); nothing was posted. Check the amounts of the invoices and payments being posted.");
    return fail();
  }
}

bool Posting::writePosting(uint8_t type, PostingResult& r) {
  if (!load()) return false;
  bool ok = false;
  switch (type) {
    case PostInvoiceBatches: ok = postBatches(); break;
    case PostCheckRun: ok = postCheckRun(); break;
    case PostCheckVoids: ok = postCheckVoids(); break;
    case PostInvoiceVoids: ok = postInvoiceVoids(); break;
    default: refuse("The post type " + std::to_string(type) + " is not known."); break;
  }
  if (!ok) return false;
  // The payments the posting adds are written (and on a clerk's login posted) before the record of
  // what its bank file paid is kept: nothing is posted under a journal whose record is kept.
  if (!writeNewPayments()) return false;
  // The bank file is made before the commit so that a file that cannot be written stops the run;
  // it is removed again when the commit fails, and takes its final name only after the commit (a
  // file still ending in ".part" never belonged to a posted run; remakeAchFile makes it again).
  std::vector<AchPayment> written;
  if (!ach_.empty()) {
    std::string why;
    r.achFile = writeAchFile(ach_, sys_, why, &written);
    if (r.achFile.empty()) {
      refuse("The ACH file could not be written: " + why + ".");
      return false;
    }
  }
  // What the bank file paid is kept under the journal, by every posting (none paid: its totals
  // alone), so that no line added later passes for a posting's.
  if (std::string why; !keepBankPaid(journalNo_, written, why)) {
    settleAchFile(r, false);
    refuse(why);
    return false;
  }
  if (!finish(type, r.achFile.empty() ? std::string() : r.achFile.substr(0, r.achFile.size() - 5))) {
    settleAchFile(r, false);
    return false;
  }
  r.posted = true;
  r.journalNo = journalNo_;
  r.invoices = count_;
  r.debitCents = debits_;
  r.creditCents = credits_;
  r.missingAccountsCents = suspense_;
  r.missingAccount = rt::clip(sys_.MissingAccountsAccount.str());
  return true;
}

}  // namespace posting_work

PostingRequest postingRequestFromGlobals(uint8_t postType) {
  PostingRequest q;
  q.type = postType;
  for (const TagQueRecord& tag : TagQue) q.tagged.push_back(tag.ID);
  q.batchId = uint16_t(DecimalVariable.raw() / 100);   // the batch number travels as a whole decimal
  q.periodClosed = BadType == "!";
  q.voidDescription = GLTransDesc.str();
  q.date = GlobalDate;
  q.fiscalPeriod = SelectedFiscalPeriod;
  q.checkingAccount = AccountField.str();
  q.userId = UserID.str();
  return q;
}

PostingResult post(const PostingRequest& request, WorkUnit& work) {
  db::Database* d = db::Database::current();
  if (!d || !d->isOpen()) {
    PostingResult r;
    r.problem = "No company is open.";
    return r;
  }
  Posting p(*d, request);
  return p.run(work);
}

PostingResult postNow(uint8_t postType) {
  db::Database* d = db::Database::current();
  if (!d || !d->isOpen()) {
    PostingResult r;
    r.problem = "No company is open.";
    return lastResult = r;
  }
  // A durable unit of work: the posting has reached the disk when it is reported as posted. Inside
  // a caller's unit (the check run's) it is part of that work, which commits it or takes it back;
  // whatever way this routine is left without its commit, its writes are taken back.
  WorkUnit work(d, 30, db::Durability::Full);
  PostingResult r = post(postingRequestFromGlobals(postType), work);
  if (!r.posted) return lastResult = r;
  const bool owner = work.owner();
  if (!work.commit()) {
    settleAchFile(r, false);
    PostingResult failed;
    failed.problem = "The posting could not be saved; nothing was posted. (" + db::errorText() + ")";
    return lastResult = failed;
  }
  // Inside a caller's unit the bank file waits for the caller's commit (settleAchFile).
  if (owner) settleAchFile(r, true);
  return lastResult = r;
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
  std::string text = "Posted " + std::to_string(r.invoices) + what + " in journal " + std::to_string(r.journalNo) + ".|Debits " +
                     money(r.debitCents) + ", credits " + money(r.creditCents) + ".";
  // what went to the suspense account is never left unsaid
  if (r.missingAccountsCents)
    text += "|" + money(r.missingAccountsCents) + " named no account and went to the Missing Accounts account " + r.missingAccount +
            ", to be moved to its own account.";
  return text;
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
    try {
      rt::placeFile(r.achFile, final, rt::kCompanyFile | rt::kOwnerOnly);   // never over a link or a device
      r.achFile = final;
    } catch (const rt::WriteRefused&) {
      // kept under its ".part" name; the next start finishes it
    }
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
