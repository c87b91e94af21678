// The builder of a check run's print records, shared by its two files: check_build.cpp builds each
// record (the payee, the notices, the subcontract block, the record written) and runs the three
// kinds of build; check_stub_lines.cpp gathers the stub's lines (each payment's line, its detail
// lines, the not-approved share), their totals and the lines continued past the stub.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "twkap/checks/check_amounts.h"
#include "twkap/checks/check_build.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::checks::check_build {

inline std::string ltrim(std::string s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}
inline std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
inline bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A stub line being gathered, in cents.
struct Line {
  std::string checkNumber;
  uint32_t invoiceId = 0;
  std::string invoiceNo;
  int32_t date = 0;
  std::string description;
  Cents gross = 0, notPaid = 0, discount = 0, retained = 0, backcharge = 0, net = 0;
  uint32_t paymentId = 0;
  bool detail = false;         // one of an invoice's detail lines under its own line: out of the total gross
  bool settledShown = false;   // a settled subcontract's remainder is on the line (once, however many payments)
  StubLine stub() const {
    StubLine s;
    s.checkNumber = checkNumber;
    s.invoiceId = invoiceId;
    s.invoiceNo = cut(invoiceNo, 30);
    s.date = date;
    s.description = cut(description, 60);
    s.gross = money(gross);
    s.notPaid = money(notPaid);
    s.discount = money(discount);
    s.retained = money(retained);
    s.backcharge = money(backcharge);
    s.netAmount = money(net);
    s.paymentId = paymentId;
    return s;
  }
};

// The check being built: the working values of one record.
struct Work {
  std::string checkNumber;     // as printed: digits, or "EFT" + digits on a voucher
  std::string plainNumber;
  char type = 'T';
  bool eft = false;
  uint32_t vendorId = 0;
  std::string vendorText, printName;
  std::string address[4];
  std::string words, costCodeText, jobText, jobId, jobRecordId;
  std::string notice1, notice2;
  std::string accountString, accountStringFace;
  std::vector<Line> lines;
  std::unordered_map<uint32_t, size_t> ownLine;   // invoice -> its own line (not a detail line) in `lines`
  Cents totalNet = 0, totalGross = 0, totalDiscount = 0, totalBackcharge = 0, totalRetained = 0;
  Cents originalBudget = 0, changeOrders = 0, currentContract = 0;
  Cents paySummary = 0, discSummary = 0, retSummary = 0, bkSummary = 0;
  bool summary = false;
  bool keepNotices = true;
  int32_t checkDate = 0;
  bool sample = false;
};

class Builder {
 public:
  explicit Builder(CheckRunState& run) : run_(run) {
    sys_.buf.clear();
    sys_.acc.Open();
    sys_.acc.SetFile();
    if (sys_.acc.TryNext() != db::Level::Benign) sys_.buf.clear();
    language_ = checkLanguage();
  }

  BuildResult checkRun();
  BuildResult alignment();
  BuildResult instant(uint32_t invoiceId, bool withSummary);
  BuildResult ledgerGroup(uint32_t groupId);   // ledger_group_check.cpp

 private:
  CheckRunState& run_;
  Local<SystemsRecord> sys_{"Systems"};
  Local<APInvRecord> inv_{"APInv"};
  Local<APInvPmtRecord> pay_{"APInvPmt"};
  Local<JCCostRecord> cost_{"JCCost"};
  std::string language_;
  // Why the first check refused is not printed: a figure larger than its record holds, an amount in
  // words longer than it holds, or no words at all (nothing is written cut: the build is refused).
  std::string refusal_;
  BuildResult done() const { return refusal_.empty() ? BuildResult{} : BuildResult{false, refusal_}; }
  // Not-approved shares of this build: invoice -> payment -> cents.
  std::map<uint32_t, std::map<uint32_t, Cents>> shares_;
  uint32_t nextRecord_ = 1;
  // The payee's vendor and the jobs named on the stubs, read through the company's lookups with
  // their files held open for the whole run.
  OnFileReader files_;
  APVendorRecord noVendor_;
  const APVendorRecord* vendor_ = &noVendor_;
  // The payee read last: a blank record but for its id when the vendor is not on file.
  const APVendorRecord& vendor() const { return *vendor_; }
  void readVendor(uint32_t id) {
    vendor_ = files_.vendor(id);
    if (vendor_) return;
    noVendor_ = APVendorRecord();
    noVendor_.VendorID = id;
    vendor_ = &noVendor_;
  }
  bool readInvoice(uint32_t id) {
    inv_.buf.clear();
    inv_.buf.InvoiceID = id;
    return inv_.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign;
  }
  std::string jobName(const std::string& jobId, bool* found = nullptr, bool* closed = nullptr) {
    const JCHeaderRecord* job = files_.job(jobId);
    if (found) *found = job != nullptr;
    if (closed) *closed = job && job->Closed;
    return job ? job->JobName.str() : std::string();
  }

  std::string jobText(const std::string& job);
  void payeeTexts(Work& w, const PayEntry& e);
  void notices(Work& w);
  void subcontractBlock(Work& w, const std::string& jobId, const std::string& costCode);
  // The subcontract's summary over the vendor's posted invoices of the job and cost code; an instant
  // check's backcharges are those of the settled subcontract invoices only.
  void summaryOver(Work& w, const std::string& jobId, const std::string& costCode, uint32_t vendor,
                   bool settledBackchargesOnly = false);
  void addPayment(Work& w, const APInvPmtRecord& p, const APInvRecord& i);
  Cents notApprovedShare(const APInvPmtRecord& p, const APInvRecord& i);
  void addDetailLines(Work& w, const APInvPmtRecord& p, const APInvRecord& i);
  Line detailLine(const APDetailRecord& d, const APInvRecord& i, const std::string& checkNo, bool& known);
  void totals(Work& w);
  void queueContinuation(const Work& w, int capacity);
  // Adds the check's print record; false when its figures do not fit one (the build is refused).
  bool write(Work& w);
};

// Settled by the run: its pending payments pay off everything approved but the retention held.
inline bool settled(const APInvRecord& i) { return leftToSelectCents(i) == 0; }

}  // namespace twkap::checks::check_build
