// The books a test company keeps before any invoice: the company's settings, its ledger accounts,
// two fiscal periods (2026 open, 2025 closed), and users ANN and BOB with the module's rights and
// NOP without them. What the module itself keeps is made by its own routines (company_builder.h).
#pragma once

#include <string>

#include "records.h"
#include "rt/datetime.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/files.h"

namespace twk_test {

// A vendor's 1099 form (`type`), box and taxpayer id, with an address the forms print.
inline void payeeOf1099(twkap::APVendorRecord& v, uint8_t type, uint8_t box, const char* tin) {
  v.Print1099 = type;
  v.Print1099Box = box;
  v.FederalID = tin;
  v.Address = "1 Oak Rd";
  v.City = "Fresno";
  v.State = "CA";
  v.Zip = "93650";
}

// What a 1099 names of the payer: its federal id, address and phone, and a minimum of 600.00.
inline void payerOf1099(twkap::SystemsRecord& s) {
  s.FedTaxID = "98-7654321";
  s.Address1 = "500 Main St";
  s.City = "Sacramento";
  s.State = "CA";
  s.Zip = "95814";
  s.Phone = "916-555-0100";
  s.MinimumAmount1099 = rt::Decimal(600);
}

inline void writeBooks() {
  using namespace twkap;
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.CompanyName = "Quarry Road Builders";
  sys.APAccount = "2000";
  sys.RetentionPayableAccount = "2100";
  sys.VATaxAccount = "2200";
  sys.DiscountsTakenAccount = "4900";
  sys.DefaultJobAccount = "5000";
  sys.WCSurchargeAccount = "5100";
  sys.NextJournalNo = 100;
  sys.ACHCompanyID = "1234567890";
  // its current period, as making its first fiscal year gives it (period 1 below)
  sys.CurrentFP = 1;
  sys.CurrentFPLabel = "2026";
  Records::put("Systems", sys);
  for (const char* a : {"1000", "1010", "2000", "2100", "2200", "4900", "5000", "5100", "6000"}) {
    GLMasterRecord g;
    g.Account = a;
    g.Description = std::string("Account ") + a;
    Records::put("GLMaster", g);
  }
  GLFiscalRecord open;
  open.FiscalPeriod = 1;
  open.Label = "2026";
  open.Status = "O";
  open.StartDate = rt::date(1, 1, 2026);
  open.EndDate = rt::date(12, 31, 2026);
  Records::put("GLFiscal", open);
  GLFiscalRecord closed = open;
  closed.FiscalPeriod = 2;
  closed.Label = "2025";
  closed.Status = "C";
  closed.StartDate = rt::date(1, 1, 2025);
  closed.EndDate = rt::date(12, 31, 2025);
  Records::put("GLFiscal", closed);
  auto user = [](const char* id, const char* first, const char* last, uint8_t right) {
    UserFileRecord u;
    u.UserID = id;
    u.FirstName = first;
    u.LastName = last;
    u.PostAPInvoices = right;
    u.PaySelection = u.VoidChecks = u.LienWaivers = u.VoidInvoices = right;
    Records::put("UserFile", u);
  };
  user("ANN", "Ann", "Baker", 1);
  user("BOB", "Bob", "Carter", 1);
  user("NOP", "Nora", "Price", 0);
}

// The company's Canada and job-cost modes as its set-up stores them (Systems.CanadaMode and NoJobCost),
// and the suite globals every subsystem reads set from them, as when the company opens.
inline void setCompanyModes(bool canada, bool jobCost = true) {
  if (Records::all<twkap::SystemsRecord>("Systems").empty())   // a company has its settings record from the start
    Records::put("Systems", twkap::SystemsRecord{});
  Records::change<twkap::SystemsRecord>("Systems", [](const twkap::SystemsRecord&) { return true; },
                                        [&](twkap::SystemsRecord& s) {
                                          s.CanadaMode = canada ? 1 : 0;
                                          s.NoJobCost = jobCost ? 0 : 1;
                                        });
  twkap::applyCompanyModes();
}

// A job's cost line as the job-cost ledger keeps it; by default J1 / 100M, which the company
// builder's subcontracts bill.
inline void subcontractCostLine(const std::string& job = "J1", const std::string& code = "100M") {
  twkap::JCCostRecord cost;
  cost.RecordID = job + "-" + code;
  cost.JobID = job;
  cost.EntryMask = code;
  cost.CostCode = code;
  Records::put("JCCost", cost);
}

// An approved change order `number` of the job with its header on file (JCCOH), and its line of the
// cost code (JCCOD), answered for the caller to complete and put.
inline twkap::JCCODRecord changeOrder(uint32_t coid, const std::string& jobId, const std::string& number, uint32_t codId,
                                      const std::string& costCode, const std::string& description = "") {
  twkap::JCCOHRecord h;
  h.COID = coid;
  h.JobID = jobId;
  h.ChangeOrder = number;
  h.Description = description;
  h.Status = "Approved";
  Records::put("JCCOH", h);
  twkap::JCCODRecord cod;
  cod.CODID = codId;
  cod.COID = coid;
  cod.JobID = jobId;
  cod.CostCode = costCode;
  return cod;
}

// An open fiscal period for the calendar year: postings dated in that year go there.
inline void openFiscalYear(uint16_t period, int year) {
  twkap::GLFiscalRecord p;
  p.FiscalPeriod = period;
  p.Label = std::to_string(year);
  p.Status = "O";
  p.StartDate = rt::date(1, 1, year);
  p.EndDate = rt::date(12, 31, year);
  Records::put("GLFiscal", p);
}

}  // namespace twk_test
