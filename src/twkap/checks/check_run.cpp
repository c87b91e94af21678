#include "twkap/checks/check_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "db/scan.h"
#include "rt/datetime.h"
#include "rt/tempfiles.h"
#include "rt/text.h"
#include "twkap/checks/check_amounts.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/company_settings.h"

namespace twkap::checks {

std::string checkText(const PayEntry& e) { return (e.eft == 3 ? "EFT" : "") + e.checkNo; }

std::string unpaidReason(const APInvRecord& inv) {
  if (inv.Voided) return "void";
  if (inv.HoldPayment) return "held";
  if (invoicePaidInFull(inv)) return "paid already";
  return {};
}

namespace {
// What the grouping reads of a pending payment's invoice.
const std::vector<std::string> kInvoiceFields = {"VendorID",   "InvoiceNo", "InvoiceDate", "Type",     "JobID",
                                                 "CostCode",   "OneCheck",  "RemitTo",     "PrePaid",  "RetentionToBePosted",
                                                 "Voided",     "HoldPayment", "PayStatusFlag"};
}  // namespace

Grouping groupPaymentsIntoChecks(const GroupOptions& o) {
  Grouping g;
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  Local<APVendorRecord> ven("APVendor");
  Local<ARShipToRecord> ship("ARShipTo");
  WorkUnit unit({pay.acc, inv.acc, ven.acc, ship.acc}, 5);
  auto fail = [&](const char* tail) { g.problems.push_back(errorTail(tail)); };

  // Leftover marks (above 1) go back to 0: read from the highest mark down to the first posted
  // payment, collected first, then written.
  {
    std::vector<Held<APInvPmtRecord>> left;
    pay.acc.Set(APInvPmtRecord::KeyPosted);
    while (pay.acc.TryPrevious() == db::Level::Benign && pay.buf.Posted > 1) left.push_back(holdRow(pay.buf));
    for (auto& h : left) {
      restoreRow(pay.buf, h);
      pay.buf.Posted = 0;
      if (pay.acc.TryUpdate() != db::Level::Benign) fail(" Writing APInvPmt");
    }
  }
  std::unordered_map<uint32_t, APVendorRecord> vendors;
  std::unordered_map<std::string, size_t> rowOf;   // join key -> row
  int32_t group = 11;
  auto& rows = g.available;
  // The pending payments in slices: each slice is read, then its payments are marked. The reading
  // goes on after the last payment read, so a run holds one slice at a time however many
  // payments it pays.
  constexpr size_t kSlice = 2000;
  std::vector<Held<APInvPmtRecord>> pending;
  pay.buf.clear();
  pay.buf.Posted = 0;
  pay.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
  for (;;) {
    pending.clear();
    while (pending.size() < kSlice && pay.acc.TryNext() == db::Level::Benign) pending.push_back(holdRow(pay.buf));
    if (pending.empty()) break;
    for (auto& h : pending) {
      const APInvPmtRecord& p = h.rec;
      const std::string no = p.CheckNo.str();
      if (!no.empty() && no != "PreNote") continue;
      // the invoice's fields the grouping uses, not the whole record (read whole only to be written)
      inv.buf.clear();
      inv.buf.InvoiceID = p.InvoiceID;
      bool found = false;
      if (db::ScanFields(inv.acc, APInvRecord::KeyInvoiceID, 1, kInvoiceFields, [&] { return found = true, false; }) != db::Level::Benign ||
          !found) {
        g.problems.push_back("The invoice " + std::to_string(p.InvoiceID) + " of a pending payment is missing; the payment was left out.");
        continue;
      }
      if (inv.buf.RemitTo) {
        ship.buf.clear();
        ship.buf.RecordID = inv.buf.RemitTo;
        if (ship.acc.TryFetch(ARShipToRecord::KeyRecordID) != db::Level::Benign || ship.buf.VendorID != inv.buf.VendorID) {
          if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) {
            fail(" Reading APInv");
            continue;
          }
          inv.buf.RemitTo = 0;
          if (inv.acc.TryUpdate() != db::Level::Benign) fail(" Saving APInv");
        }
      }
      // A prepaid invoice is paid by the run only for its retention. A payment of its amount (the
      // invoice reopened since, by a void of the check that paid it) stays out of the run, named.
      if (inv.buf.PrePaid && cents(inv.buf.RetentionToBePosted) == 0) {
        g.problems.push_back("Invoice " + rt::clip(inv.buf.InvoiceNo.str()) + " of vendor " + std::to_string(inv.buf.VendorID) +
                             " is prepaid: a check run pays a prepaid invoice only its retention, so its payment is not in this "
                             "run. Pay it by hand check in Payment Selection.");
        continue;
      }
      // a void, paid or held invoice is not paid, whatever selected it
      if (const std::string why = unpaidReason(inv.buf.rec()); !why.empty()) {
        g.problems.push_back("Invoice " + rt::clip(inv.buf.InvoiceNo.str()) + " of vendor " + std::to_string(inv.buf.VendorID) + " is " +
                             why + "; its payment is not in this run. Clear it in Payment Selection.");
        continue;
      }
      auto vit = vendors.find(inv.buf.VendorID);
      if (vit == vendors.end()) {
        ven.buf.clear();
        ven.buf.VendorID = inv.buf.VendorID;
        if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
          g.problems.push_back("The vendor " + std::to_string(inv.buf.VendorID) + " of invoice " + inv.buf.InvoiceNo.str() +
                               " is missing; its payment was left out.");
          continue;
        }
        vit = vendors.emplace(inv.buf.VendorID, ven.buf.rec()).first;
      }
      const APVendorRecord& v = vit->second;
      const APInvRecord& i = inv.buf.rec();
      const Cents amount = cents(p.AmountPaid) + cents(p.RetentionPaid);
      const bool sub = i.Type == "S" || i.Type == "R";
      const std::string mask = clip(i.JobID.str()) + "   " + clip(i.CostCode.str());
      std::string key;
      const bool oneCheck = i.OneCheck || v.SeparateChecks;
      if (oneCheck) {
        key = "1|" + std::to_string(i.VendorID) + "|" + std::to_string(i.InvoiceID);
      } else {
        key = "0|" + std::to_string(i.VendorID) + "|" + std::to_string(p.CoPayee) + "|" + std::to_string(i.RemitTo) + "|" +
              std::to_string(p.HandCheck);
        if (o.byJob || (o.bySub && sub)) key += "|" + p.JobID.str();
        if (o.bySub) key += sub ? "|S|" + mask : "|T";
      }
      auto r = rowOf.find(key);
      if (r != rowOf.end()) {
        PayEntry& e = rows[r->second];
        e.amount = money(cents(e.amount) + amount);
        if (!oneCheck && i.InvoiceDate > e.cutoffDate) e.cutoffDate = i.InvoiceDate;
        e.paymentIds.push_back(p.RecordID);
      } else {
        PayEntry e;
        e.vendorId = i.VendorID;
        e.vendorName = rt::String<35>(v.VendorName.str()).str();
        e.jobId = p.JobID.str();
        // A one-check invoice takes the co-payee of its payment too: it is not compared when later
        // payments join the check, but the check is still made out to both.
        e.coPayee = p.CoPayee;
        if (e.coPayee) {
          auto cit = vendors.find(e.coPayee);
          if (cit == vendors.end()) {
            ven.buf.clear();
            ven.buf.VendorID = e.coPayee;
            if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) cit = vendors.emplace(e.coPayee, ven.buf.rec()).first;
          }
          if (cit != vendors.end())
            e.coPayeeName = rt::String<30>("(" + std::to_string(e.coPayee) + ") " + cit->second.VendorName.str()).str();
        }
        e.amount = money(amount);
        e.group = group++;
        e.type = i.Type.str();
        e.entryMask = mask;
        e.cutoffDate = i.InvoiceDate;
        e.remitTo = int32_t(i.RemitTo);
        e.eft = p.HandCheck;
        e.checkNo = no;
        e.oneCheck = oneCheck;
        e.invoiceId = oneCheck ? i.InvoiceID : 0;
        e.paymentIds.push_back(p.RecordID);
        rowOf.emplace(key, rows.size());
        rows.push_back(std::move(e));
        r = rowOf.find(key);
      }
      restoreRow(pay.buf, h);
      pay.buf.Posted = rows[r->second].group;
      if (pay.acc.TryUpdate() != db::Level::Benign) fail(" Writing APInvPmt");
    }
  }
  if (!unit.commit()) g.problems.push_back(errorTail(" Grouping payments into checks"));

  std::stable_sort(rows.begin(), rows.end(), [&](const PayEntry& a, const PayEntry& b) {
    if (a.eft != b.eft) return a.eft < b.eft;
    if (o.vendorSort == 2) {
      if (a.vendorId != b.vendorId) return a.vendorId < b.vendorId;
    } else {
      std::string an = rt::upper(a.vendorName), bn = rt::upper(b.vendorName);
      if (an != bn) return an < bn;
    }
    if (a.jobId != b.jobId) return a.jobId < b.jobId;
    return a.coPayee < b.coPayee;
  });
  Cents total = 0;
  std::vector<PayEntry> kept;
  for (auto& e : rows) {
    if (cents(e.amount) < 0)
      g.negative.push_back({e.vendorName, e.amount});
    else {
      total += cents(e.amount);
      kept.push_back(std::move(e));
    }
  }
  rows = std::move(kept);
  std::stable_sort(g.negative.begin(), g.negative.end(), [](const NegativeCheck& a, const NegativeCheck& b) { return a.vendor < b.vendor; });
  g.total = money(total);
  return g;
}

std::vector<HandPayment> handPayments() {
  std::vector<HandPayment> out;
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  Local<APVendorRecord> ven("APVendor");
  pay.buf.Posted = 0;
  pay.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
  while (pay.acc.TryNext() == db::Level::Benign) {
    const std::string no = pay.buf.CheckNo.str();
    if (no.empty() || no == "PreNote" || pay.buf.HandCheck == 0) continue;
    HandPayment h;
    h.paymentId = pay.buf.RecordID;
    h.invoiceId = pay.buf.InvoiceID;
    h.checkNo = no;
    h.account = pay.buf.CheckingAccount.str();
    h.paidDate = pay.buf.PaidDate;
    h.amount = money(cents(pay.buf.AmountPaid) + cents(pay.buf.RetentionPaid));
    h.kind = pay.buf.HandCheck;
    inv.buf.clear();
    inv.buf.InvoiceID = h.invoiceId;
    if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign) {
      h.vendorId = inv.buf.VendorID;
      ven.buf.clear();
      ven.buf.VendorID = h.vendorId;
      if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) h.vendorName = ven.buf.VendorName.str();
    }
    // The payments of one hand check (same account, number, date and vendor) are one row.
    auto same = std::find_if(out.begin(), out.end(), [&](const HandPayment& o) {
      return o.account == h.account && o.checkNo == h.checkNo && o.paidDate == h.paidDate && o.vendorId == h.vendorId;
    });
    if (same != out.end())
      same->amount = money(cents(same->amount) + cents(h.amount));
    else
      out.push_back(h);
  }
  return out;
}

namespace {

// A run folder is held under a lock on the folder for as long as its run lives in this process; the
// mark file is made only once the lock is taken. A marked folder whose lock nobody holds belonged to
// a process that ended without removing it (killed while printing): it holds checks with their bank
// block and MICR line, so it goes as soon as another run starts.
std::mutex runFolderMutex;
std::map<std::string, int>& heldRunFolders() {
  static std::map<std::string, int> held;
  return held;
}

void removeAbandonedRunFolders(const std::filesystem::path& base) {
  rt::removeAbandonedFolders(
      base.string(),
      [&](const std::string& name) { return name.rfind("CheckRun-", 0) == 0 && !heldRunFolders().count((base / name).string()); },
      [](const std::string& name) {
        // a folder made before folders were marked: "CheckRun-<process>-<n>", gone with its process
        const long pid = std::strtol(name.c_str() + 9, nullptr, 10);
        return pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
      });
}

void releaseRunFolder(const std::string& path) {
  std::lock_guard lock(runFolderMutex);
  auto it = heldRunFolders().find(path);
  if (it == heldRunFolders().end()) return;
  ::close(it->second);
  heldRunFolders().erase(it);
}

}  // namespace

std::string runFolder() {
  static std::atomic<int> seq{0};
  std::filesystem::path base = AppDataFolder.empty() ? std::filesystem::current_path() : std::filesystem::path(AppDataFolder.str());
  base /= "Kelvro";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  std::lock_guard lock(runFolderMutex);
  removeAbandonedRunFolders(base);
  for (;;) {
    auto dir = base / ("CheckRun-" + std::to_string(::getpid()) + "-" + std::to_string(++seq));
    if (::mkdir(dir.c_str(), 0700) != 0) {
      if (errno != EEXIST) return {};
      continue;
    }
    const int fd = rt::holdFolder(dir.string());
    if (fd < 0) {
      std::filesystem::remove_all(dir, ec);
      return {};
    }
    heldRunFolders()[dir.string()] = fd;
    return dir.string();
  }
}

bool safeFileNumber(const std::string& n) {
  if (n.empty() || n.size() > 15) return false;
  return std::all_of(n.begin(), n.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

void deleteRunFiles(CheckRunState& run) {
  std::error_code ec;
  std::set<std::string> folders;
  for (const auto& f : run.CheckPdfQueue) folders.insert(std::filesystem::path(f.fileName).parent_path().string());
  if (!run.RunFolder.empty()) folders.insert(run.RunFolder);
  for (const auto& d : folders)
    if (!d.empty() && std::filesystem::path(d).filename().string().rfind("CheckRun-", 0) == 0) {
      std::filesystem::remove_all(d, ec);
      releaseRunFolder(d);
    }
  run.CheckPdfQueue.clear();
  run.RunFolder.clear();
}

std::string keepRunFiles(CheckRunState& run, int32_t journal, std::vector<std::string>& texts) {
  namespace fs = std::filesystem;
  const std::string from = run.RunFolder;
  run.CheckPdfQueue.clear();
  run.RunFolder.clear();
  if (from.empty()) return {};
  std::error_code ec;
  const fs::path base = fs::path(from).parent_path();
  fs::path to;
  for (int n = 1;; ++n) {
    to = base / ("Checks not stored, journal " + std::to_string(journal) + (n > 1 ? " (" + std::to_string(n) + ")" : ""));
    if (!fs::exists(to, ec)) break;
  }
  releaseRunFolder(from);
  fs::rename(from, to, ec);
  if (ec) return from;   // left as it was: the texts name it as it is
  for (std::string& t : texts)
    for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.string().size()))
      t.replace(at, from.size(), to.string());
  return to.string();
}

namespace {

// A run's records kept before they printed carry this mark (APCHist Spare3) until the run is
// posted or cancelled; a mark left behind is a run that ended at the printer or a paper prompt.
constexpr const char* kRunMark = "RUN";

// Writes one kept copy (with `mark`); its id in `id`. false (`why` says why) when it failed.
bool insertRecord(Local<APCHistRecord>& hist, const APCPrintRecord& r, const char* mark, uint32_t& id, std::string& why) {
  hist.buf.clear();
  if (hist.acc.TryPrimeAutoInc() != db::Level::Benign) {
    why = errorTail(" Autoincrementing APCHist");
    return false;
  }
  id = hist.buf.RecordID;
  hist.buf = r;
  hist.buf.RecordID = id;
  hist.buf.Spare3 = mark;
  if (hist.acc.TryInsert() != db::Level::Benign) {
    why = errorTail(" Inserting APCHist");
    return false;
  }
  return true;
}

// The run's records, History then PrintRecords, in the order they were built (and reserved).
template <typename Fn>
bool eachRecord(const CheckRunState& run, Fn&& fn) {
  size_t n = 0;
  for (const auto* list : {&run.History, &run.PrintRecords})
    for (const auto& r : *list)
      if (!fn(r, n++)) return false;
  return true;
}

// The kept copies of the run's records: those written before they printed lose the run's mark (one
// gone since is written again), the others are written. false (`why` says why) when a write failed.
bool keepRecords(const CheckRunState& run, std::string& why) {
  Local<APCHistRecord> hist("APCHist");
  return eachRecord(run, [&](const APCPrintRecord& r, size_t n) {
    uint32_t id = 0;
    if (n < run.Reserved.size()) {
      hist.buf.clear();
      hist.buf.RecordID = run.Reserved[n];
      if (hist.acc.TryFetch(APCHistRecord::KeyRecordID) == db::Level::Benign) {
        if (hist.buf.Spare3.str() != kRunMark) return true;
        hist.buf.Spare3 = "";
        if (hist.acc.TryUpdate() == db::Level::Benign) return true;
        why = errorTail(" Saving APCHist");
        return false;
      }
    }
    return insertRecord(hist, r, "", id, why);
  });
}

// The lien-waiver records of a posted run: one per check and job, for vendors that print waivers,
// with the amounts of that check's own payments only. False when a write failed (they are part of
// the run's work: the run is then not kept).
// `printed` are the run's checks, `hand` the hand payments posted with it (their ids gathered).
bool makeLienWaivers(const CheckRunState& run, const std::vector<PayEntry>& printed, const std::vector<PayEntry>& hand,
                     bool preview, RunCompletion& out) {
  Local<APLienRecord> lien("APLien");
  WorkUnit unit({lien.acc}, 5);
  bool written = true;
  std::vector<Held<APLienRecord>> current;
  lien.buf.CurrentRun = 1;
  lien.acc.SetRange(APLienRecord::KeyCurrentRun, 1);
  while (lien.acc.TryNext() == db::Level::Benign) current.push_back(holdRow(lien.buf));
  for (auto& h : current) {
    restoreRow(lien.buf, h);
    lien.buf.CurrentRun = 0;
    if (lien.acc.TryUpdate() != db::Level::Benign) {
      out.afterProblems.push_back(errorTail(" Saving APLien"));
      written = false;
    }
  }
  Local<APVendorRecord> ven("APVendor");
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  for (std::size_t k = 0; k < printed.size() + hand.size(); ++k) {
    const PayEntry& e = k < printed.size() ? printed[k] : hand[k - printed.size()];
    ven.buf.clear();
    ven.buf.VendorID = e.vendorId;
    if (ven.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign || !ven.buf.PrintLienWaiver) continue;
    struct Sum {
      Cents amount = 0;
      int32_t cutoff = 0, paid = 0;
      uint32_t coPayee = 0;
      std::string costCode;
    };
    std::map<std::string, Sum> byJob;
    for (uint32_t id : e.paymentIds) {
      pay.buf.clear();
      pay.buf.RecordID = id;
      if (pay.acc.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign || pay.buf.JobID.empty()) continue;
      inv.buf.clear();
      inv.buf.InvoiceID = pay.buf.InvoiceID;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign || inv.buf.VendorID != e.vendorId) continue;
      Sum& s = byJob[pay.buf.JobID.str()];
      s.amount += cents(pay.buf.AmountPaid) + cents(pay.buf.RetentionPaid);
      if (pay.buf.HandCheck && pay.buf.PaidDate) s.paid = pay.buf.PaidDate;   // a hand check's own date
      s.cutoff = preview ? e.cutoffDate : std::max(s.cutoff, inv.buf.InvoiceDate);
      if (!s.coPayee) s.coPayee = pay.buf.CoPayee;
      // the cost code of the job's own invoice, never that of another job on the same check
      if (s.costCode.empty() && rt::clip(inv.buf.JobID.str()) == rt::clip(pay.buf.JobID.str())) s.costCode = inv.buf.CostCode.str();
    }
    // A check that pays no job gives no waiver, and is no reason to ask for the waivers.
    if (!byJob.empty()) out.lienWaiverVendors = true;
    for (const auto& [job, s] : byJob) {
      lien.buf.clear();
      if (lien.acc.TryPrimeAutoInc() != db::Level::Benign) {
        out.afterProblems.push_back(errorTail(" Autoincrementing APLien"));
        written = false;
        continue;
      }
      lien.buf.VendorID = e.vendorId;
      lien.buf.CheckNumber = checkText(e);
      lien.buf.Amount = money(s.amount);
      lien.buf.CheckDate = s.paid ? s.paid : run.CheckDate;
      lien.buf.CutoffDate = s.cutoff;
      lien.buf.JobID = job;
      // the check's job/cost entry names the first invoice's job: its cost code serves only that job
      const size_t at = job.size() + 3;
      const bool maskIsThisJob = e.entryMask.size() > at && rt::clip(e.entryMask.substr(0, job.size())) == job &&
                                 e.entryMask.substr(job.size(), 3) == "   ";
      lien.buf.CostCode = !s.costCode.empty() ? s.costCode : maskIsThisJob ? e.entryMask.substr(at, 14) : "";
      lien.buf.CurrentRun = 1;
      if (s.coPayee) {
        Local<APVendorRecord> co("APVendor");
        co.buf.VendorID = s.coPayee;
        if (co.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) lien.buf.CoPayee = co.buf.VendorName.str();
      }
      if (lien.acc.TryInsert() != db::Level::Benign) {
        out.afterProblems.push_back(errorTail(" Inserting APLien"));
        written = false;
      } else {
        ++out.lienWaivers;
      }
    }
  }
  if (!written || !unit.commit()) {
    if (written) out.afterProblems.push_back(errorTail(" Saving APLien"));
    return false;
  }
  return true;
}

// Each check's PDF becomes an attachment of the ledger row its posting made (journal, check text
// and payee vendor all agree), inside the run's unit of work: the stored copies are listed in
// `stored` (removed again when the run is not kept) and the temporary files in `done` (removed once
// the run is kept).
void storeCheckPdfs(CheckRunState& run, const std::vector<PayEntry>& printed, int32_t journal, RunCompletion& out,
                    std::vector<std::string>& stored, std::vector<std::string>& done) {
  // The last file written for each check text (copies write the same file again).
  std::map<std::string, std::string> fileOf;
  for (const auto& f : run.CheckPdfQueue)
    if (f.pass != "") fileOf[(f.pass == "Vouchers" ? "V" : "C") + f.checkNo] = f.fileName;
  const SystemsRecord company = readCompanySettings();
  const std::string folder = attachmentFolder(company);
  // On a company kept on a database server every workstation reads the stored checks, so they go
  // only to the attachment folder the company names for all of them, never this workstation's own.
  if (db::Database* d = db::Database::current(); d && d->isServer() && rt::clip(company.AttachmentFolder.str()).empty()) {
    if (!fileOf.empty())
      out.afterProblems.push_back(
          "The PDFs of the checks were not stored: a company kept on a database server stores them in the attachment "
          "folder it names for every workstation (Company, Settings: Attachment folder), and none is named. They are kept "
          "in " + std::filesystem::path(fileOf.begin()->second).parent_path().string() + ".");
    return;
  }
  Local<GLTransRecord> gl("GLTrans");
  for (const auto& e : printed) {
    const std::string text = checkText(e);
    auto it = fileOf.find((e.eft == 3 ? "V" : "C") + (e.eft == 3 ? text : e.checkNo));
    if (it == fileOf.end()) continue;
    std::error_code ec;
    if (!std::filesystem::exists(it->second, ec)) continue;
    gl.buf.clear();
    gl.buf.JournalNo = journal;
    gl.acc.SetRange(GLTransRecord::KeyJournalNo, 1);
    uint32_t row = 0;
    while (gl.acc.TryNext() == db::Level::Benign) {
      if (gl.buf.CheckNo.str() != text || gl.buf.VendorID != e.vendorId) continue;
      if (!row || gl.buf.Account.str() == run.CheckingAccount) row = gl.buf.RecordID;
    }
    if (!row) {
      out.afterProblems.push_back("No ledger entry of check " + text + " was found; its PDF is kept as " + it->second + ".");
      continue;
    }
    std::string caption = std::string(e.eft == 3 ? "Voucher #" : "Check #") + text + ", Vendor (" + std::to_string(e.vendorId) +
                          ") " + e.vendorName;
    if (caption.size() > 50) caption.resize(50);
    std::string why, copy;
    if (attachFileQuietly("GLTrans", row, it->second, folder, caption, rt::today(), rt::clock(), why, copy)) {
      ++out.storedPdfs;
      stored.push_back(copy);
      done.push_back(it->second);
    } else {
      out.afterProblems.push_back("The PDF of check " + text + " could not be stored; it is kept as " + it->second + ".");
    }
  }
}

}  // namespace

namespace {
// The highest check and blank-paper voucher numbers among the checks.
std::pair<int64_t, int64_t> highestNumbers(const std::vector<PayEntry>& printed) {
  int64_t check = 0, voucher = 0;
  for (const auto& e : printed) {
    int64_t n = 0;
    try {
      n = std::stoll(e.checkNo);
    } catch (...) {
      n = 0;
    }
    int64_t& highest = e.eft == 3 && e.blankVoucher ? voucher : check;
    highest = std::max(highest, n);
  }
  return {check, voucher};
}
// The checking account's next check and voucher numbers.
struct NextNumbers {
  int64_t check = 0, voucher = 0;
};
// The checking account moves on past the numbers used; false when it could not be written. The
// numbers as they were and as they are left in `before` and `after` (unchanged when the account is
// not in the chart).
bool moveNumbersPast(const std::string& account, int64_t highestCheck, int64_t highestVoucher, NextNumbers* before = nullptr,
                     NextNumbers* after = nullptr) {
  if (!highestCheck && !highestVoucher) return true;
  Local<GLMasterRecord> gl("GLMaster");
  gl.buf.Account = account;
  if (gl.acc.TryFetch(GLMasterRecord::KeyAccount) != db::Level::Benign) return true;
  if (before) *before = {cents(gl.buf.NextCheckNumber) / 100, cents(gl.buf.NextVoucherNumber) / 100};
  if (highestCheck && cents(gl.buf.NextCheckNumber) / 100 <= highestCheck) gl.buf.NextCheckNumber = rt::Decimal(highestCheck + 1);
  if (highestVoucher && cents(gl.buf.NextVoucherNumber) / 100 <= highestVoucher) gl.buf.NextVoucherNumber = rt::Decimal(highestVoucher + 1);
  if (after) *after = {cents(gl.buf.NextCheckNumber) / 100, cents(gl.buf.NextVoucherNumber) / 100};
  return gl.acc.TryUpdate() == db::Level::Benign;
}
}  // namespace

std::string reserveRunNumbers(CheckRunState& run) {
  std::vector<const APCPrintRecord*> fresh;
  eachRecord(run, [&](const APCPrintRecord& r, size_t n) {
    if (n >= run.Reserved.size()) fresh.push_back(&r);
    return true;
  });
  if (fresh.empty()) return {};
  Local<APCHistRecord> hist("APCHist");
  Local<GLMasterRecord> gl("GLMaster");
  // kept on disk before the page goes out, in a unit of its own: the printer is no transaction
  WorkUnit unit({hist.acc, gl.acc}, 5, db::Durability::Full);
  if (!unit.ok()) return errorTail(" Saving APCHist");
  if (!unit.owner()) return "The check numbers must be recorded in a unit of work of their own.";
  std::vector<uint32_t> ids;
  std::string why;
  for (const APCPrintRecord* r : fresh) {
    uint32_t id = 0;
    if (!insertRecord(hist, *r, kRunMark, id, why)) return why;
    ids.push_back(id);
  }
  const auto [check, voucher] = highestNumbers(run.PayQueue);
  NextNumbers before, after;
  if (!moveNumbersPast(run.CheckingAccount, check, voucher, &before, &after)) return errorTail(" Saving GLMaster");
  if (!unit.commit()) return errorTail(" Saving APCHist");
  if (run.Reserved.empty()) {
    run.NextCheckBefore = before.check;
    run.NextVoucherBefore = before.voucher;
  }
  if (check || voucher) {
    run.NextCheckReserved = after.check;
    run.NextVoucherReserved = after.voucher;
  }
  run.Reserved.insert(run.Reserved.end(), ids.begin(), ids.end());
  return {};
}

std::string withdrawRunNumbers(CheckRunState& run) {
  if (run.Reserved.empty()) return {};
  Local<APCHistRecord> hist("APCHist");
  Local<GLMasterRecord> gl("GLMaster");
  WorkUnit unit({hist.acc, gl.acc}, 5);
  if (!unit.ok()) return errorTail(" Saving APCHist");
  for (const uint32_t id : run.Reserved) {
    hist.buf.clear();
    hist.buf.RecordID = id;
    if (hist.acc.TryFetch(APCHistRecord::KeyRecordID) != db::Level::Benign || hist.buf.Spare3.str() != kRunMark) continue;
    if (hist.acc.TryDelete() != db::Level::Benign) return errorTail(" Deleting APCHist");
  }
  // The account's next numbers go back only where no other check took a number since.
  gl.buf.Account = run.CheckingAccount;
  if (gl.acc.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign) {
    bool changed = false;
    if (run.NextCheckReserved && cents(gl.buf.NextCheckNumber) / 100 == run.NextCheckReserved) {
      gl.buf.NextCheckNumber = rt::Decimal(run.NextCheckBefore);
      changed = true;
    }
    if (run.NextVoucherReserved && cents(gl.buf.NextVoucherNumber) / 100 == run.NextVoucherReserved) {
      gl.buf.NextVoucherNumber = rt::Decimal(run.NextVoucherBefore);
      changed = true;
    }
    if (changed && gl.acc.TryUpdate() != db::Level::Benign) return errorTail(" Saving GLMaster");
  }
  if (!unit.commit()) return errorTail(" Saving APCHist");
  run.Reserved.clear();
  run.NextCheckBefore = run.NextVoucherBefore = run.NextCheckReserved = run.NextVoucherReserved = 0;
  return {};
}

StoppedRunChecks keepStoppedRunChecks() {
  StoppedRunChecks out;
  // a posting or check run under way at another station: what it marked is its own
  if (PostingProtocol::lockHolder()) return out;
  Local<APCHistRecord> hist("APCHist");
  WorkUnit unit({hist.acc}, 5);
  if (!unit.ok()) {
    out.problem = errorTail(" Saving APCHist");
    return out;
  }
  std::vector<uint32_t> ids;
  hist.buf.clear();
  hist.buf.Spare3 = kRunMark;
  hist.acc.SetRange(APCHistRecord::KeyRunMark, 1);
  while (hist.acc.TryNext() == db::Level::Benign) {
    ids.push_back(hist.buf.RecordID);
    const std::string number = rt::clip(hist.buf.CheckNumber.str());
    if (std::find(out.numbers.begin(), out.numbers.end(), number) == out.numbers.end()) out.numbers.push_back(number);
  }
  for (const uint32_t id : ids) {
    hist.buf.clear();
    hist.buf.RecordID = id;
    if (hist.acc.TryFetch(APCHistRecord::KeyRecordID) != db::Level::Benign) continue;
    hist.buf.Spare3 = "";
    if (hist.acc.TryUpdate() != db::Level::Benign) {
      out.numbers.clear();
      out.problem = errorTail(" Saving APCHist");
      return out;
    }
  }
  if (!unit.commit()) {
    out.numbers.clear();
    out.problem = errorTail(" Saving APCHist");
  }
  return out;
}

std::string keepSpoiledChecks(CheckRunState& run, const std::vector<PayEntry>& printed) {
  Local<APCHistRecord> hist("APCHist");
  Local<GLMasterRecord> gl("GLMaster");
  WorkUnit unit({hist.acc, gl.acc}, 5);
  if (!unit.ok()) return db::errorText() + " Saving APCHist";
  std::string why;
  if (!keepRecords(run, why)) return why;
  const auto [check, voucher] = highestNumbers(printed);
  if (!moveNumbersPast(run.CheckingAccount, check, voucher)) return errorTail(" Saving GLMaster");
  if (!unit.commit()) return errorTail(" Saving APCHist");
  run.forgetRecords();
  return {};
}

std::string keepSingleCheck(CheckRunState& run, const std::string& number) {
  PayEntry e;
  e.checkNo = rt::clip(number);
  return keepSpoiledChecks(run, {e});
}

bool keepHistory(CheckRunState& run) {
  Local<APCHistRecord> hist("APCHist");
  WorkUnit unit({hist.acc}, 5);
  std::string why;
  if (!unit.ok() || !keepRecords(run, why) || !unit.commit()) return false;
  run.forgetRecords();
  return true;
}

RunCompletion completeCheckRun(CheckRunState& run, const std::vector<PayEntry>& printed, bool preview) {
  RunCompletion out;
  db::Database* d = db::Database::current();
  if (!d || !d->isOpen()) {
    out.problem = "No company is open.";
    return out;
  }
  // Another station's run or posting under way: this run waits for it.
  if (auto holder = PostingProtocol::lockHolder()) {
    out.problem = PostingProtocol::lockMessage(*holder, PostOperation::CheckRun);
    return out;
  }
  // The run's one unit of work: its payments, history, check numbers, the posting and each check's
  // PDF record are kept together or not at all.
  WorkUnit work(d, 5, db::Durability::Full);
  if (!work.ok()) {
    out.problem = db::errorText() + "The system could not process your check printing request; nothing was posted.";
    return out;
  }
  auto refuse = [&](const std::string& why) {
    work.rollback();
    out = RunCompletion{};
    out.problem = why;
    return out;
  };
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APInvRecord> inv("APInv");
  int64_t highestCheck = 0, highestVoucher = 0;
  std::set<std::string> texts;
  for (const auto& e : printed) {
    const std::string text = checkText(e);
    if (e.checkNo.empty()) return refuse("A check of " + e.vendorName + " has no number; nothing was posted.");
    if (!texts.insert(text).second) return refuse("Check number " + text + " was given twice in this run; nothing was posted.");
    // The check's payments: exactly those it was printed for, still carrying its group mark.
    std::vector<Held<APInvPmtRecord>> rows;
    pay.buf.clear();
    pay.buf.Posted = e.group;
    pay.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
    while (pay.acc.TryNext() == db::Level::Benign)
      if (pay.buf.HandCheck != 1) rows.push_back(holdRow(pay.buf));
    std::set<uint32_t> now, built(e.paymentIds.begin(), e.paymentIds.end());
    for (const auto& h : rows) now.insert(h.rec.RecordID);
    if (now != built)
      return refuse("The payments of check " + text + " (" + e.vendorName +
                    ") changed while the checks printed; nothing was posted. Print the run again.");
    // No other payment of the checking account may carry the number: neither a payment on file
    // nor the hand check of an invoice still in a batch (an instant check).
    if (const std::string holder = numberTakenBy(run.CheckingAccount, text, built); !holder.empty())
      return refuse("Check number " + text + " of account " + run.CheckingAccount + " is already used by " + holder +
                    "; nothing was posted.");
    for (auto& h : rows) {
      inv.buf.clear();
      inv.buf.InvoiceID = h.rec.InvoiceID;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign)
        if (const std::string why = unpaidReason(inv.buf.rec()); !why.empty())
          return refuse("Invoice " + rt::clip(inv.buf.InvoiceNo.str()) + " paid by check " + text + " (" + e.vendorName + ") is " + why +
                        "; nothing was posted. Clear its payment in Payment Selection and print the run again.");
      restoreRow(pay.buf, h);
      if (pay.buf.CheckNo.str() == "PreNote") pay.buf.HandCheck = 4;
      pay.buf.CheckNo = text;
      pay.buf.PaidDate = run.CheckDate;
      pay.buf.CheckingAccount = run.CheckingAccount;
      pay.buf.Posted = 2;
      if (pay.acc.TryUpdate() != db::Level::Benign) return refuse(errorTail(" Saving APInvPmt"));
      inv.buf.clear();
      inv.buf.InvoiceID = h.rec.InvoiceID;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && inv.buf.PartialPayment) {
        inv.buf.PartialPayment = 0;
        if (inv.acc.TryUpdate() != db::Level::Benign) return refuse(errorTail(" Saving APInv"));
      }
    }
    int64_t n = 0;
    try {
      n = std::stoll(e.checkNo);
    } catch (...) {
      n = 0;
    }
    if (e.eft == 3 && e.blankVoucher)
      highestVoucher = std::max(highestVoucher, n);
    else
      highestCheck = std::max(highestCheck, n);
  }
  // The kept copies of every record printed.
  {
    std::string why;
    if (!keepRecords(run, why)) return refuse(why);
  }
  // The checking account moves on past the numbers used.
  if (!moveNumbersPast(run.CheckingAccount, highestCheck, highestVoucher)) return refuse(errorTail(" Saving GLMaster"));
  GlobalDate = run.CheckDate;
  AccountField = run.CheckingAccount;
  DecimalVariable = preview ? 1 : 0;
  // Files made for the run outside the database (the bank file, the stored PDF copies) go again on
  // every way out but the commit, an exception included.
  struct Leftovers {
    PostingResult posted;
    std::vector<std::string> storedCopies, pdfsDone;
    bool kept = false;
    ~Leftovers() {
      if (kept) return;
      settleAchFile(posted, false);
      removeStoredAttachments(storedCopies);
    }
  } made;
  // The hand payments posted with the run make their waivers as its checks do: one entry per vendor
  // and hand-written check (or card), read before the posting marks them posted.
  std::vector<PayEntry> handChecks;
  {
    std::map<std::pair<uint32_t, std::string>, size_t> handOf;
    pay.buf.clear();
    pay.buf.Posted = 0;
    pay.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
    while (pay.acc.TryNext() == db::Level::Benign) {
      if (pay.buf.HandCheck != 1 && pay.buf.HandCheck != 2) continue;
      inv.buf.clear();
      inv.buf.InvoiceID = pay.buf.InvoiceID;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
      const auto key = std::make_pair(uint32_t(inv.buf.VendorID), rt::clip(pay.buf.CheckNo.str()));
      const auto [at, added] = handOf.try_emplace(key, handChecks.size());
      if (added) {
        PayEntry e;
        e.vendorId = key.first;
        e.checkNo = key.second;
        handChecks.push_back(e);
      }
      handChecks[at->second].paymentIds.push_back(pay.buf.RecordID);
    }
  }
  made.posted = postNow(6);   // posts inside this unit of work
  PostingResult& posted = made.posted;
  if (!posted.posted) return refuse(posted.problem);
  storeCheckPdfs(run, printed, posted.journalNo, out, made.storedCopies, made.pdfsDone);
  if (!makeLienWaivers(run, printed, handChecks, preview, out))
    return refuse("The lien-waiver records of the run could not be saved; nothing was posted. (" +
                  (out.afterProblems.empty() ? db::errorText() : out.afterProblems.back()) + ")");
  const bool owner = work.owner();
  if (!work.commit()) {
    out.storedPdfs = out.lienWaivers = 0;
    out.afterProblems.clear();
    out.problem = "The check run could not be saved; nothing was posted. (" + db::errorText() + ")";
    return out;
  }
  made.kept = true;
  // Inside a caller's unit of work (which may still take it all back) the bank file and the printed
  // PDFs wait for the caller.
  if (owner) {
    settleAchFile(posted, true);
    std::error_code ec;
    for (const auto& f : made.pdfsDone) std::filesystem::remove(f, ec);
  }
  out.posted = true;
  out.journalNo = posted.journalNo;
  out.achFile = posted.achFile;
  run.forgetRecords();   // kept in APCHist now
  return out;
}

}  // namespace twkap::checks

namespace twkap::checks {

namespace {
int64_t numberOf(const std::string& s) {
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    if (n > 100000000000000LL) return -1;
    n = n * 10 + (c - '0');
  }
  return s.empty() ? -1 : n;
}
}  // namespace

void sortByCheckNumber(std::vector<PayEntry>& checks) {
  std::stable_sort(checks.begin(), checks.end(),
                   [](const PayEntry& a, const PayEntry& b) { return numberOf(a.checkNo) < numberOf(b.checkNo); });
}

ReprintSplit reprintRange(std::vector<PayEntry> printed, int64_t lastGood) {
  sortByCheckNumber(printed);
  ReprintSplit s;
  for (auto& e : printed) {
    const int64_t n = numberOf(e.checkNo);
    // a voucher on blank paper is no check form: the range of check forms leaves it as printed
    if (e.blankVoucher || (n >= 0 && n <= lastGood)) {
      s.good.push_back(std::move(e));
    } else {
      e.checkNo.clear();
      s.again.push_back(std::move(e));
    }
  }
  return s;
}

bool moveCheck(std::vector<PayEntry>& from, std::vector<PayEntry>& to, const PayEntry& which) {
  auto it = std::find_if(from.begin(), from.end(),
                         [&](const PayEntry& e) { return e.group == which.group && e.checkNo == which.checkNo; });
  if (it == from.end()) return false;
  to.push_back(*it);
  from.erase(it);
  return true;
}

void dropContinuation(CheckRunState& run, const std::vector<PayEntry>& checks) {
  std::set<uint32_t> payments;
  for (const auto& e : checks) payments.insert(e.paymentIds.begin(), e.paymentIds.end());
  run.ContinuationQueue.removeIf([&](const ContinuationLine& l) { return payments.count(l.paymentId) != 0; });
}

void moveChecks(std::vector<PayEntry>& from, std::vector<PayEntry>& to) {
  to.insert(to.end(), from.begin(), from.end());
  from.clear();
}

bool releaseChecks(const std::vector<PayEntry>& checks) {
  if (checks.empty()) return true;
  Local<APInvPmtRecord> p("APInvPmt");
  WorkUnit unit({p.acc}, 5);
  bool ok = unit.ok();
  for (const auto& e : checks) {
    std::vector<Held<APInvPmtRecord>> rows;
    p.buf.clear();
    p.buf.Posted = e.group;
    p.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
    while (p.acc.TryNext() == db::Level::Benign) rows.push_back(holdRow(p.buf));
    for (auto& h : rows) {
      restoreRow(p.buf, h);
      p.buf.Posted = 0;
      ok = p.acc.TryUpdate() == db::Level::Benign && ok;
    }
  }
  return unit.commit() && ok;
}

}  // namespace twkap::checks
