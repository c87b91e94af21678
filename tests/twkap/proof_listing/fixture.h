// A company whose invoice batches are entered through trade and subcontract entry (the company
// builder), posted and paid by the real routines, with the job's cost line a subcontract bills.
#pragma once

#include "../posting/fixture.h"
#include "company_builder.h"
#include "twkap/proof_listing/proof_rules.h"

namespace proof_test {

using namespace posting_test;
namespace pr = twkap::proof;

class ProofCompany : public PostingCompany, public twk_test::CompanyBuilder {
 protected:
  void SetUp() override {
    PostingCompany::SetUp();
    CostCodeLen = 3;
    JobIDLen = 10;
    twk_test::setCompanyModes(false, true);
    {  // Ann keeps the vendor file too
      db::Buffer<UserFileRecord> u("UserFile");
      db::Access<UserFileRecord> a(u);
      u.UserID = "ANN";
      ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
      u.ChangeVendors = 1;
      ASSERT_EQ(a.Update(), db::Level::Benign);
    }
    // the job's subcontract line: 9,000.00 of 10,000.00 billed (the job-cost ledger's figures)
    JCCostRecord c;
    c.RecordID = "J1-200S";
    c.JobID = "J1";
    c.EntryMask = "200S";
    c.CostCode = "200S";
    c.CurrentBudget = centsAmount(1'000'000);
    c.CostToDate = centsAmount(900'000);
    put("JCCost", c);
  }

  // A proof-listing format with everything selected; checks on as asked.
  static APLimitsRecord format(bool numbers = true, bool amounts = true, bool overpayments = true) {
    APLimitsRecord f;
    pr::primeFormat(f, pr::kProofFamily);
    f.DuplicateNumber = numbers;
    f.DuplicateAmount = amounts;
    f.Overpayments = overpayments;
    return f;
  }
  static pr::ProofContext context() {
    pr::ProofContext c;
    c.today = kToday;
    return c;
  }

  // A trade invoice of the vendor entered in the batch with that number and line amounts (cents).
  uint32_t trade(uint16_t batch, uint32_t vendor, const std::string& number, std::vector<long long> lines,
                 long long retention = 0) {
    useBatch(batch);
    std::vector<APDetBRecord> ls;
    for (long long c : lines) ls.push_back(line(c));
    twkap::invoices::TradeEntry e = entryOf(vendor, ls);
    e.inv.InvoiceNo = number;
    e.inv.Retention = centsAmount(retention);
    return store(e);
  }
  // A subcontract invoice of job J1, cost code 200S, entered in the batch (not posted).
  uint32_t sub(uint16_t batch, uint32_t vendor, const std::string& number, long long approved) {
    useBatch(batch);
    twkap::invoices::TradeEntry e = newEntry(vendor, number, "S");
    e.inv.JobID = "J1";
    e.inv.CostCode = "200S";
    e.inv.ApprovedAmount = centsAmount(approved);
    e.inv.PreTaxAmount = centsAmount(approved);
    EXPECT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    return e.inv.InvoiceID;
  }
  void useBatch(uint16_t batch) { enterIn(batch); }
};

}  // namespace proof_test
