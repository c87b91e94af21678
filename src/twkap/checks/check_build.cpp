#include "twkap/checks/check_build.h"

#include "twkap/checks/check_builder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/amount_words.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/files.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/vendor_bank.h"

namespace twkap::checks {

namespace check_build {

namespace {

// mm/dd/yy with leading zeros.
std::string shortDate(int32_t d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02ld/%02ld/%02ld", rt::month(d), rt::day(d), rt::year(d) % 100);
  return b;
}

// Stub order: date, invoice id, then invoice text descending (an invoice's own line before its
// detail lines, which carry the number behind two blanks).
void stubOrder(std::vector<Line>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.invoiceId != b.invoiceId) return a.invoiceId < b.invoiceId;
    return a.invoiceNo > b.invoiceNo;
  });
}

}  // namespace

void Builder::payeeTexts(Work& w, const PayEntry& e) {
  readVendor(e.vendorId);
  w.vendorId = e.vendorId;
  w.printName = printedName(vendor().VendorName.str());
  w.vendorText = "(" + std::to_string(e.vendorId) + ") " + clip(w.printName);
  std::string coPayeeName;
  if (e.coPayee) {
    APVendorRecord co;
    if (twkap::readVendor(e.coPayee, co)) {
      coPayeeName = co.VendorName.str();
      w.vendorText += " AND " + coPayeeName;
    }
  }
  notices(w);
  if (sys_.buf.PrintDBA == 1 && vendor().DBA == 1 && !vendor().DBAName.empty())
    w.printName = vendor().DBAName.str() + " dba " + w.printName;
  // Payee block, with the remit-to address in place of the vendor's.
  std::string addr1 = vendor().Address.str(), addr2 = vendor().Address2.str(), city = vendor().City.str(),
              state = vendor().State.str(), zip = vendor().Zip.str();
  if (e.remitTo) {
    Local<ARShipToRecord> rt("ARShipTo");
    rt.buf.RecordID = uint32_t(e.remitTo);
    if (rt.acc.TryFetch(ARShipToRecord::KeyRecordID) == db::Level::Benign && rt.buf.VendorID == e.vendorId) {
      w.printName = rt.buf.Name.str();
      addr1 = rt.buf.Address1.str();
      addr2 = rt.buf.Address2.str();
      city = rt.buf.City.str();
      state = rt.buf.State.str();
      zip = rt.buf.Zip.str();
    }
  }
  std::string cityLine = city.empty() ? ltrim(state + " " + zip) : city + ", " + state + " " + zip;
  std::vector<std::string> cand;
  if (!coPayeeName.empty()) cand.push_back("AND TO: " + coPayeeName);
  for (const auto& l : {addr1, addr2, clip(cityLine)})
    if (!l.empty()) cand.push_back(l);
  for (size_t k = 0; k < 4; ++k) w.address[k] = k < cand.size() ? cand[k] : "";
  w.accountString = vendor().CustomerAccount.empty() ? "" : "Account: " + vendor().CustomerAccount.str();
  w.accountStringFace = (vendor().AccountOnCheck == 1 || vendor().AccountOnCheck == 3) ? w.accountString : "";
}

void Builder::notices(Work& w) {
  w.notice1.clear();
  w.notice2.clear();
  const int32_t limit = w.checkDate + 30;
  auto place = [&](const std::string& label, int32_t expires) {
    std::string text = label + (expires > w.checkDate ? " Expires: " : " Expired: ") + shortDate(expires);
    if (w.notice1.empty())
      w.notice1 = text;
    else if (w.notice2.empty())
      w.notice2 = text;
  };
  const auto& v = vendor();
  struct Cert {
    uint8_t file;
    int32_t expires;
    const char* label;
  } certs[] = {{v.WCompFile, v.WCompExpire, "Workers Comp Insurance Certificate"},
               {v.LiabFile, v.LiabExpire, "Liability Insurance Certificate"},
               {v.ExLiabFile, v.ExLiabExpire, "Excess Liability Insurance Certificate"},
               {v.AutoFile, v.AutoExpire, "Auto Insurance Certificate"}};
  for (const auto& c : certs)
    if (c.file == 1 && c.expires && c.expires < limit) place(c.label, c.expires);
  if (!w.notice2.empty()) return;
  Local<ExpireRecord> ex("Expire");
  ex.buf.VendorID = v.VendorID;
  ex.acc.SetRange(ExpireRecord::KeyVendorID, 1);
  while (w.notice2.empty() && ex.acc.TryNext() == db::Level::Benign)
    if (ex.buf.Certificate == 1 && ex.buf.ExpireDate && ex.buf.ExpireDate < limit)
      place(clip(ex.buf.Document.str()), ex.buf.ExpireDate);
}

void Builder::subcontractBlock(Work& w, const std::string& jobId, const std::string& costCode) {
  bool found = false, closed = false;
  std::string name = jobName(jobId, &found, &closed);
  w.jobId = jobId;
  if (!found)
    w.jobText = "(" + jobId + ") " + " Job Not Found";
  else
    w.jobText = "(" + jobId + ") " + " " + name + (closed ? " (Closed)" : "");
  w.jobText = cut(w.jobText, 30);
  cost_.buf.clear();
  cost_.buf.JobID = jobId;
  cost_.buf.EntryMask = costCode;
  if (cost_.acc.TryFetch(JCCostRecord::KeyJobCodeType) == db::Level::Benign) {
    // a subcontract line with its contract typed: the contract is the original contract (the line's
    // current budget is the contract and its change orders), so the change orders are only theirs
    const bool contract = clip(cost_.buf.CostType.str()) == "S" && !cost_.buf.OriginalContract.isZero();
    w.originalBudget = cents(contract ? cost_.buf.OriginalContract : cost_.buf.OriginalBudget);
    w.currentContract = cents(cost_.buf.CurrentBudget);
    w.changeOrders = w.currentContract - w.originalBudget;
    w.costCodeText = clip(cost_.buf.Description.str()) + " (" + costCode + ")";
    w.jobRecordId = cost_.buf.RecordID.str();
  } else {
    w.originalBudget = w.currentContract = w.changeOrders = 0;
    w.costCodeText = "Not Found (" + costCode + ")";
    w.jobRecordId.clear();
  }
  w.costCodeText = cut(w.costCodeText, 50);
}

void Builder::summaryOver(Work& w, const std::string& jobId, const std::string& costCode, uint32_t vendor,
                          bool settledBackchargesOnly) {
  Local<APInvRecord> i("APInv");
  i.buf.JobID = jobId;
  i.buf.CostCode = costCode;
  i.acc.SetRange(APInvRecord::KeyJobCostCode, 2);
  std::vector<APInvRecord> invoices;
  while (i.acc.TryNext() == db::Level::Benign)
    if (i.buf.VendorID == vendor) invoices.push_back(i.buf.rec());
  for (const auto& inv : invoices) {
    w.paySummary += cents(inv.Payments) + cents(inv.PendingPayments);
    const bool settledSub = inv.Type == "S" && settled(inv);
    if (settledSub)
      w.retSummary += cents(inv.Retention) - cents(inv.RetentionBillingsApplied) - cents(inv.RetentionToBePosted);
    // An instant check counts the backcharges of the settled subcontract invoices only; a run's
    // check counts every invoice's.
    if (settledSub || !settledBackchargesOnly) w.bkSummary += cents(inv.BackCharged) + cents(inv.WCSurchargeAmount);
    Local<APInvPmtRecord> p("APInvPmt");
    p.buf.InvoiceID = inv.InvoiceID;
    p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
    while (p.acc.TryNext() == db::Level::Benign) {
      w.paySummary += cents(p.buf.RetentionPaid);
      w.discSummary += cents(p.buf.DiscountTaken);
    }
  }
}

bool Builder::write(Work& w) {
  // Every figure the record carries fits its field (13 digits before the cents): a check whose
  // figures do not is refused before anything prints, never written cut or left to overflow.
  using Figure = decltype(APCPrintRecord::TotalNetAmount);
  static_assert(Figure::places == 2, "a check's figures are kept in cents");
  const rt::Decimal::Int limit = rt::pow10(Figure::digits);
  const Cents summary = w.paySummary + w.discSummary + w.retSummary + w.bkSummary;
  std::vector<Cents> figures = {w.totalNet,       w.totalGross,   w.totalDiscount,   w.totalBackcharge, w.totalRetained,
                                w.originalBudget, w.changeOrders, w.currentContract, w.paySummary,      w.discSummary,
                                w.retSummary,     w.bkSummary,    summary,           w.currentContract - summary};
  Cents notPaid = 0;
  for (const auto& l : w.lines) notPaid += l.notPaid;
  figures.push_back(notPaid);
  for (int n = 1; n <= kStubSlots && n <= int(w.lines.size()); ++n) {
    const Line& l = w.lines[size_t(n - 1)];
    figures.insert(figures.end(), {l.gross, l.notPaid, l.discount, l.retained, l.backcharge, l.net});
  }
  auto shown = [](const rt::Decimal& d) { return ltrim(rt::format(d, "@n-25.2")); };
  for (const Cents f : figures) {
    if (rt::Decimal::Int(f) < limit && rt::Decimal::Int(f) > -limit) continue;
    if (refusal_.empty())
      refusal_ = "Check " + w.checkNumber + " is not printed: it comes to " + shown(money(w.totalNet)) +
                 ", and a figure of its face or stub (" + shown(money(f)) + ") is more than a check holds (" +
                 shown(rt::Decimal::fromScaled(limit - 1, 2)) + "). Pay the amount in smaller checks.";
    return false;
  }
  constexpr size_t kWordsHeld = decltype(APCPrintRecord::AmountInWords)::capacity;
  if (!w.eft && rt::charCount(w.words) > kWordsHeld && refusal_.empty())
    refusal_ = "Check " + w.checkNumber + " is not printed: its amount in words has " + std::to_string(rt::charCount(w.words)) +
                    " characters, more than a check's amount line holds (" + std::to_string(kWordsHeld) +
                    "). Pay the amount in smaller checks.";
  // a check is never printed without its amount in words
  if (!w.eft && !w.sample && rt::clip(w.words).empty() && refusal_.empty())
    refusal_ = "Check " + w.checkNumber + " is not printed: the Check Language \"" + rt::clip(language_) +
                    "\" of the setup (TKSetup.ini) writes no amount in words. Set the Check Language to English or French.";
  APCPrintRecord r;
  r.RecordID = nextRecord_++;
  r.Type = std::string(1, w.type);
  r.CheckNumber = w.checkNumber;
  r.LongCheckNumber = longCheckNumber(w.checkNumber);
  r.CheckDate = w.checkDate;
  std::string bank[4];
  std::string routing, account;
  if (w.sample) {
    bank[0] = "First Bogus Bank";
    bank[1] = "123 Testcheck Lane";
    bank[2] = "City, ST  99999";
    routing = "123456780";
    account = "9999999";
  } else {
    Local<GLBankRecord> b("GLBank");
    b.buf.Account = run_.CheckingAccount;
    // A preview shows the bank's name and address but never its numbers: a preview is no check.
    if (!run_.CheckingAccount.empty() && b.acc.TryFetch(GLBankRecord::KeyAccount) == db::Level::Benign) {
      bank[0] = b.buf.BankLine1.str();
      bank[1] = b.buf.BankLine2.str();
      bank[2] = b.buf.BankLine3.str();
      bank[3] = b.buf.BankLine4.str();
      if (!run_.Preview) {
        routing = b.buf.ABARouting.str();
        account = b.buf.BankAccount.str();
      }
    }
  }
  closeBankGaps(bank);
  r.BankLine1 = bank[0];
  r.BankLine2 = bank[1];
  r.BankLine3 = bank[2];
  r.BankLine4 = bank[3];
  r.ABARouting = routing;
  r.BankAccount = account;
  // A Canadian cheque's transit field carries the branch transit, a dash and the institution
  // ("TTTTT-III"), where a check in the United States carries the ABA routing number.
  const std::string chequeTransit = canadianTaxes() ? canadianChequeTransit(routing) : std::string();
  r.MICRLine = run_.Preview ? std::string()
                            : micrLine(r.LongCheckNumber.str(), chequeTransit.empty() ? routing : chequeTransit, account);
  r.TotalNetAmount = money(w.totalNet);
  r.TotalGross = money(w.totalGross);
  r.TotalDiscount = money(w.totalDiscount);
  r.TotalBackcharge = money(w.totalBackcharge);
  r.TotalRetained = money(w.totalRetained);
  r.TotalNotPaid = money(notPaid);
  r.VendorNumber = int32_t(w.vendorId);
  r.VendorName = w.vendorText;
  r.VendorPrintName = w.printName;
  r.Address1 = w.address[0];
  r.Address2 = w.address[1];
  r.Address3 = w.address[2];
  r.Address4 = w.address[3];
  r.AccountString = w.accountString;
  r.AccountStringCheckFace = w.accountStringFace;
  r.AmountInWords = w.eft ? std::string(kVoucherWords) : w.words;
  r.CostCodeDescription = w.costCodeText;
  r.JobID = w.jobId;
  r.JobRecordID = w.jobRecordId;
  r.JobString = w.jobText;
  bool keep = w.keepNotices;
  r.Expiration1 = keep ? w.notice1 : "";
  r.Expiration2 = keep ? w.notice2 : "";
  r.OriginalBudget = money(w.originalBudget);
  r.ChangeOrders = money(w.changeOrders);
  r.CurrentContract = money(w.currentContract);
  r.PaymentSummary = money(w.paySummary);
  r.DiscountTakenSummary = money(w.discSummary);
  r.RetainageSummary = money(w.retSummary);
  r.BackchargeSummary = money(w.bkSummary);
  r.TotalSummary = money(summary);
  r.Remainder = "REMAINDER";
  r.RemainderAmount = money(w.currentContract - summary);
  for (int n = 1; n <= kStubSlots && n <= int(w.lines.size()); ++n) setStubSlot(r, n, w.lines[size_t(n - 1)].stub());
  run_.PrintRecords.push_back(r);
  return true;
}

}  // namespace check_build

// An electronic payment needs the vendor's bank details, the run's checking account must be one a bank
// file can be sent from, and every transfer, and their total, must fit the bank file's fields whole:
// a figure the file could only cut stops the run.
std::string transfersProblem(const std::vector<PayEntry>& queue, const std::string& checkingAccount) {
  std::set<uint32_t> seen;
  std::string problems;
  for (const auto& e : queue) {
    if (e.eft != 3 || !seen.insert(e.vendorId).second) continue;
    const std::string why = vendorBankProblem(e.vendorId);
    if (!why.empty()) problems += (problems.empty() ? "" : "|") + why;
  }
  if (!problems.empty()) return problems;
  // the bank file is sent from the run's checking account: one no bank file can be sent from stops
  // the run's transfers
  if (std::any_of(queue.begin(), queue.end(), [](const PayEntry& e) { return e.eft == 3; }))
    if (std::string refused = achTransfersRefusal(checkingAccount); !refused.empty()) return refused;
  AchBatch batch;
  for (const auto& e : queue)
    if (e.eft == 3) batch.entries.push_back({{}, {}, false, cents(e.amount), false, std::to_string(e.vendorId), e.vendorName});
  std::string text = achAmountProblem({batch}, {checkingAccount});
  if (text.empty()) return text;
  text += ".";
  text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

namespace check_build {

BuildResult Builder::checkRun() {
  // An electronic payment needs the vendor's bank details before anything of the run prints (the run
  // posts as a whole, and its bank file is written from them), and every transfer must fit the bank
  // file's fields whole.
  if (const std::string why = transfersProblem(run_.PayQueue, run_.CheckingAccount); !why.empty())
    return {false, why + "|Nothing was printed."};
  const bool sets = sys_.buf.CheckCopies > 1 && sys_.buf.CollateCopies;
  const int copies = sys_.buf.CheckCopies > 1 && !sys_.buf.CollateCopies ? sys_.buf.CheckCopies : 1;
  const int setCount = sets ? sys_.buf.CheckCopies : 1;
  run_.Copies = uint16_t(copies);
  auto& q = run_.PayQueue;
  std::stable_sort(q.begin(), q.end(), [&](const PayEntry& a, const PayEntry& b) {
    if (a.eft != b.eft) return a.eft < b.eft;
    if (run_.CheckOrder == "A") return rt::upper(a.vendorName) < rt::upper(b.vendorName);
    return a.vendorId < b.vendorId;
  });
  // A run's continuation lines grow with the payments it pays (a line per invoice, whatever its
  // payments): once the first check has shown how many lines its payments make, the queue's table is
  // sized once for the run's payments at that rate (a sixteenth more for the checks that differ).
  std::size_t paymentsLeft = 0;
  for (const auto& e : q) paymentsLeft += e.paymentIds.size();
  bool sized = false;
  const int64_t first = run_.FirstCheck;
  int64_t number = first;
  for (int set = 0; set < setCount; ++set) {
    number = first;
    for (auto& e : q) {
      if (run_.PrintPass == "Checks" && e.eft == 3) continue;
      if (run_.PrintPass == "Vouchers" && e.eft == 0) continue;
      for (int copy = 1; copy <= copies; ++copy) {
        run_.CopyNumber = uint16_t(copy);
        Work w;
        w.eft = e.eft != 0;
        w.plainNumber = std::to_string(number);
        w.checkNumber = (run_.PrintPass == "Vouchers" ? "EFT" : "") + w.plainNumber;
        w.checkDate = run_.CheckDate;
        e.checkNo = w.plainNumber;
        e.blankVoucher = e.eft == 3 && run_.VoucherMode == "EFT";
        payeeTexts(w, e);
        // The payments of the check: those carrying its group mark, hand checks left out.
        pay_.buf.clear();
        pay_.buf.Posted = e.group;
        pay_.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
        std::vector<APInvPmtRecord> pays;
        while (pay_.acc.TryNext() == db::Level::Benign)
          if (pay_.buf.HandCheck != 1) pays.push_back(pay_.buf.rec());
        e.paymentIds.clear();
        APInvRecord last;
        bool any = false;
        for (const auto& p : pays) {
          e.paymentIds.push_back(p.RecordID);
          if (!readInvoice(p.InvoiceID)) continue;
          APInvRecord i = inv_.buf.rec();
          addPayment(w, p, i);
          w.type = (i.Type == "S" || i.Type == "R") ? 'S' : 'T';
          if (i.LineItemCheckStub) {
            APInvPmtRecord withNumber = p;
            withNumber.CheckNo = w.checkNumber;
            addDetailLines(w, withNumber, i);
          }
          last = i;
          any = true;
        }
        stubOrder(w.lines);
        w.ownLine.clear();   // its places are gone with the sort
        totals(w);
        uint32_t subInvoice = 0;
        if (w.type == 'S')
          for (const auto& l : w.lines)
            if (l.invoiceId) subInvoice = l.invoiceId;
        e.amount = money(w.totalNet);
        w.words = amountInWordsByLanguage(e.amount, language_, sys_.buf.NoDollars != 0);
        if (subInvoice && readInvoice(subInvoice)) last = inv_.buf.rec();
        if (any) subcontractBlock(w, last.JobID.str(), last.CostCode.str());
        if (!run_.SeparateChecksBySub) w.type = 'T';
        w.keepNotices = w.type == 'T' ? vendor().ExpirationsOnStub != 0 : vendor().ExpirationsOnSubStub != 0;
        int capacity = run_.TradeStubLines;
        if (w.type == 'S') {
          summaryOver(w, last.JobID.str(), last.CostCode.str(), e.vendorId);
          capacity = run_.SubStubLines;
        }
        const std::size_t queued = run_.ContinuationQueue.size();
        queueContinuation(w, capacity);
        if (!sized && !pays.empty()) {
          sized = true;
          paymentsLeft -= std::min(paymentsLeft, pays.size());
          const double perPayment = double(run_.ContinuationQueue.size() - queued) / double(pays.size());
          const std::size_t expected = std::size_t(perPayment * double(paymentsLeft));
          run_.ContinuationQueue.reserve(run_.ContinuationQueue.size() + expected + expected / 16);
        }
        write(w);
      }
      ++number;
    }
  }
  run_.FirstCheck = number;
  return done();
}

BuildResult Builder::alignment() {
  Work w;
  w.sample = true;
  w.type = 'A';
  w.checkNumber = w.plainNumber = "99999";
  w.checkDate = run_.CheckDate ? run_.CheckDate : rt::today();
  w.printName = "Vendor Name";
  w.vendorText = "(999) Vendor Name";
  w.address[0] = "Vendor Address 1";
  w.address[1] = "Vendor Address 2";
  w.address[2] = "Vendor City, ST  99999-9999";
  for (int k = 1; k <= 6; ++k) {
    Line l;
    l.invoiceId = uint32_t(99990 + k);
    l.invoiceNo = std::to_string(99990 + k);
    l.date = rt::today() - k;
    l.description = "Invoice Description";
    l.gross = l.notPaid = l.discount = l.retained = l.backcharge = l.net = 9999999;
    w.lines.push_back(l);
  }
  std::stable_sort(w.lines.begin(), w.lines.end(), [](const Line& a, const Line& b) { return a.date < b.date; });
  totals(w);
  w.words = amountInWordsByLanguage(money(w.totalNet), language_, sys_.buf.NoDollars != 0);
  w.originalBudget = w.changeOrders = w.currentContract = 9999999;
  w.costCodeText = "Cost Code (00000)";
  w.jobText = "(00000) Job Name";
  w.keepNotices = false;
  write(w);
  return done();
}

BuildResult Builder::instant(uint32_t invoiceId, bool withSummary) {
  Local<APInvRecord> b("APInvB");
  b.buf.InvoiceID = invoiceId;
  if (run_.InstantInvoice.empty() && b.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
    return {false, "The invoice " + std::to_string(invoiceId) + " of the instant check is not in its batch."};
  const APInvRecord i = run_.InstantInvoice.empty() ? b.buf.rec() : run_.InstantInvoice.front();
  // The check of a ledger check group holds its number from the moment the group is saved: an
  // instant check on that number would be a second check of the account with it.
  if (const std::string account = rt::clip(run_.CheckingAccount), number = rt::clip(i.CheckNo.str()); !account.empty() && !number.empty())
    if (const uint32_t group = groupCarryingNumber(account, number))
      return {false, "Check number " + number + " of account " + account + " is the check of ledger check group " +
                         std::to_string(group) + " (Setup, Ledger Check Groups); the instant check was not printed.|Give the invoice "
                         "the number of the check you write."};
  Work w;
  w.checkNumber = w.plainNumber = i.CheckNo.str();
  w.checkDate = i.PaidDate ? i.PaidDate : run_.CheckDate;
  PayEntry e;
  e.vendorId = i.VendorID;
  e.remitTo = int32_t(i.RemitTo);
  // Name, address, account strings and notices as on a run's check: the trade name goes before the
  // name as it is printed ("Gravel King dba John Smith", never "John Gravel King dba Smith").
  payeeTexts(w, e);
  Line l;
  l.invoiceId = i.InvoiceID;
  l.invoiceNo = i.InvoiceNo.str();
  l.date = i.InvoiceDate;
  l.checkNumber = i.CheckNo.str();
  if (i.Type == "T") {
    std::string d = i.Description.empty() ? "Trade Invoice" : i.Description.str();
    if (!i.JobID.empty()) {
      if (d == "Trade Invoice") d.clear();
      d = ltrim(clip(d) + " (Job " + clip(i.JobID.str()) + " - " + clip(jobName(i.JobID.str())) + ")");
    }
    l.description = d;
    l.gross = cents(i.ApprovedAmount) + cents(i.NotApproved);
    l.notPaid = cents(i.NotApproved);
    l.discount = cents(i.Discount);
    // The check pays what the invoice's hand payment records: the retention a trade invoice holds
    // stays owed, as on a subcontract's check.
    l.retained = cents(i.Retention);
    l.net = cents(i.ApprovedAmount) - cents(i.Discount) - cents(i.Retention);
  } else {
    l.description = (i.Description.empty() ? std::string("Progress Pmt.") : i.Description.str()) + "  Job: " +
                    clip(i.JobID.str()) + " Cost Code: " + i.CostCode.str();
    l.gross = cents(i.ApprovedAmount) + cents(i.BackCharged) + cents(i.WCSurchargeAmount);
    l.discount = cents(i.Discount);
    l.backcharge = cents(i.BackCharged) + cents(i.WCSurchargeAmount);
    l.retained = cents(i.Retention);
    l.net = cents(i.ApprovedAmount) - cents(i.Discount) - cents(i.Retention);
  }
  w.lines.push_back(l);
  w.totalNet = l.net;
  w.totalGross = l.gross;
  w.totalDiscount = l.discount;
  w.totalBackcharge = l.backcharge;
  w.totalRetained = l.retained;
  if (i.LineItemCheckStub) {
    // The invoice's lines as the form holds them, or as its batch stores them.
    std::vector<APDetailRecord> lines = run_.InstantLines;
    if (run_.InstantInvoice.empty()) {
      Local<APDetailRecord> d("APDetB");
      d.buf.InvoiceID = i.InvoiceID;
      d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
      while (d.acc.TryNext() == db::Level::Benign) lines.push_back(d.buf.rec());
    }
    for (const auto& d : lines) {
      bool known = false;
      Line detail = detailLine(d, i, i.CheckNo.str(), known);
      if (!known) continue;   // only the four kinds of line give a stub line here
      detail.gross = cents(d.TotalAmount);
      w.lines.push_back(detail);
    }
    w.plainNumber = i.CheckNo.str();
    stubOrder(w.lines);
    queueContinuation(w, run_.TradeStubLines);
  }
  w.type = ' ';
  if (i.Type == "S" && withSummary) {
    w.type = 'S';
    subcontractBlock(w, i.JobID.str(), i.CostCode.str());
    w.paySummary = w.totalNet;
    w.retSummary = cents(i.Retention);
    w.bkSummary = cents(i.BackCharged) + cents(i.WCSurchargeAmount);
    summaryOver(w, i.JobID.str(), i.CostCode.str(), i.VendorID, true);
  }
  w.words = amountInWordsByLanguage(money(w.totalNet), language_, sys_.buf.NoDollars != 0);
  w.keepNotices = true;
  if (write(w)) run_.PrintRecords.back().Type = w.type == ' ' ? std::string() : std::string(1, w.type);
  return done();
}

}  // namespace check_build

namespace {

// Real checks carry the bank's numbers and become money once printed: only a user with the right
// builds them, whichever window asks. A preview (no bank numbers, no MICR line, marked void) and the
// alignment sample (a bank of its own) need no right.
std::string printRightProblem(const CheckRunState& run, BuildMode mode) {
  if (run.Preview || mode == BuildMode::Alignment) return {};
  Local<UserFileRecord> u("UserFile");
  u.buf.UserID = UserID.str();
  const bool found = !rt::clip(UserID.str()).empty() && u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign;
  if (mode == BuildMode::Instant)
    return found && u.buf.InstantChecks ? std::string() : "Access Denied: this user is not allowed to print instant checks.";
  return found && u.buf.PostAPInvoices ? std::string()
                                       : "Access Denied: this user is not allowed to print Accounts Payable checks.";
}
}  // namespace

BuildResult CREATEAPCPRINT(CheckRunState& run, BuildMode mode, uint32_t id) {
  if (std::string refused = printRightProblem(run, mode); !refused.empty()) {
    run.PrintRecords.clear();  // nothing of this pass prints
    return {false, refused};
  }
  // The records of the pass before are kept copies now (one copy of each record in memory).
  std::move(run.PrintRecords.begin(), run.PrintRecords.end(), std::back_inserter(run.History));
  run.PrintRecords.clear();
  check_build::Builder b(run);
  switch (mode) {
    case BuildMode::CheckRun: return b.checkRun();
    case BuildMode::Alignment: return b.alignment();
    case BuildMode::Instant: return b.instant(id, run.SeparateChecksBySub);
    case BuildMode::LedgerGroup: return b.ledgerGroup(id);
  }
  return {};
}

}  // namespace twkap::checks
