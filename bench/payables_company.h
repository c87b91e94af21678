// The company of the posting and paying benchmarks: settings, accounts, one open year, a user with
// the posting and payment rights, vendors, job cost codes, the checking account 1000 (bank record, next check
// 1001) and batch 1 holding the invoices, each with `lines` lines (three ledger lines, then job
// lines). Written straight into the files, in transactions of a few thousand rows.
#pragma once

#include <optional>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "db/file.h"
#include "rt/datetime.h"
#include "twkap/shared/files.h"

namespace payables_bench {

using namespace twkap;

inline void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

template <class R>
void put(const char* file, const R& rec) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  b = rec;
  must(a.Insert(), file);
}

struct CompanySize {
  long invoices = 10'000;
  int lines = 5;
  int vendors = 200;
};

inline void generate(const std::filesystem::path& file, const CompanySize& size) {
  db::Database d;
  must(d.Open(file.string()), "open");
  db::Database::setCurrent(&d);
  std::optional<db::Transaction> work;  // committed every 5,000 invoices
  work.emplace(&d, 10);
  must(work->begun(), "begin");
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.CompanyName = "Quarry Road Builders";
  sys.APAccount = "2000";
  sys.DefaultJobAccount = "5000";
  sys.NextJournalNo = 1;
  put("Systems", sys);
  for (const char* a : {"1000", "2000", "5000", "5100", "5200", "5300"}) {
    GLMasterRecord g;
    g.Account = a;
    if (std::string(a) == "1000") g.NextCheckNumber = rt::Decimal(1001);
    put("GLMaster", g);
  }
  GLBankRecord bank;
  bank.Account = "1000";
  bank.BankLine1 = "First Quarry Bank";
  bank.ABARouting = "021000021";
  bank.BankAccount = "55501234";
  put("GLBank", bank);
  GLFiscalRecord fp;
  fp.FiscalPeriod = 1;
  fp.Label = "2026";
  fp.Status = "O";
  fp.StartDate = rt::date(1, 1, 2026);
  fp.EndDate = rt::date(12, 31, 2026);
  put("GLFiscal", fp);
  UserFileRecord u;
  u.UserID = "ADM";
  u.PostAPInvoices = 1;
  u.PaySelection = u.VoidChecks = u.LienWaivers = u.VoidInvoices = 1;
  put("UserFile", u);
  for (int v = 1; v <= size.vendors; ++v) {
    APVendorRecord r;
    r.VendorID = uint32_t(v);
    r.VendorName = "Vendor " + std::to_string(v);
    r.Active = 1;
    put("APVendor", r);
  }
  for (int j = 1; j <= 20; ++j)
    for (const char* c : {"100M", "200L"}) {
      JCCostRecord r;
      r.JobID = "J" + std::to_string(j);
      r.EntryMask = c;
      r.RecordID = r.JobID.str() + "-" + c;
      put("JCCost", r);
    }
  APBatchRecord b;
  b.BatchID = 1;
  put("APBatch", b);
  uint32_t line = 1;
  for (uint32_t i = 1; i <= uint32_t(size.invoices); ++i) {
    APInvRecord inv;
    inv.InvoiceID = i;
    inv.BatchNo = "1";
    inv.VendorID = 1 + i % uint32_t(size.vendors);
    inv.InvoiceNo = "B-" + std::to_string(i);
    inv.InvoiceDate = rt::date(3, 1 + int(i % 28), 2026);
    inv.Type = "T";
    long long total = 0;
    for (int l = 0; l < size.lines; ++l) {
      APDetailRecord det;
      det.DetailID = line++;
      det.InvoiceID = i;
      const bool job = l >= 3;
      det.DetailType = job ? "Job" : "G/L Account";
      det.ControlAccount = job ? "" : (l == 0 ? "5100" : l == 1 ? "5200" : "5300");
      det.JobID = job ? "J" + std::to_string(1 + i % 20) : "";
      det.CostCode = job ? (l == 3 ? "100M" : "200L") : "";
      const long long c = 1000 + (i * 7 + uint32_t(l) * 13) % 50000;
      det.Amount = rt::Dec<15, 2>::fromRaw(c);
      det.TotalAmount = rt::Dec<15, 2>::fromRaw(c);
      det.Quantity = 1;
      put("APDetB", det);
      total += c;
    }
    inv.ApprovedAmount = rt::Dec<15, 2>::fromRaw(total);
    inv.PreTaxAmount = rt::Dec<15, 2>::fromRaw(total);
    put("APInvB", inv);
    if (i % 5000 == 0) {
      must(work->Commit(), "commit");
      work.emplace(&d, 10);
      must(work->begun(), "begin");
    }
  }
  // The files the posting writes exist before it.
  must(d.CreateAll(), "files");
  must(work->Commit(), "commit");
  db::Database::setCurrent(nullptr);
  d.Close();
}

}  // namespace payables_bench
