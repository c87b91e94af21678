// The invoice company of fixture.h with its windows driven on Qt's offscreen platform: the driver,
// the check that every window a test expected did open, and an invoice of batch 1 opened in a form.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "../fixture.h"
#include "company_builder.h"
#include "company_setup.h"
#include "twkap/invoices/batch_rules.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace invoices_test {

class FormCompany : public Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    IniPath = dir().string();
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    Company::TearDown();
  }
  // The company's books (company_setup.h) in place of the settings the fixture wrote (if any), `keep`
  // carrying over what the fixture's settings add; 2024 open in the ledger as well, and ADM allowed
  // to change vendors: for a test whose posted invoices are entered and posted by the company builder.
  static void booksInPlaceOfSettings(const std::function<void(const SystemsRecord& fixture, SystemsRecord& books)>& keep) {
    SystemsRecord kept;
    {
      db::Buffer<SystemsRecord> b("Systems");
      db::Access<SystemsRecord> a(b);
      a.SetFile();
      if (a.TryNext() == db::Level::Benign) {
        kept = b.rec();
        ASSERT_EQ(a.Delete(), db::Level::Benign);
      }
    }
    twk_test::writeBooks();
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [&](SystemsRecord& s) { keep(kept, s); });
    twk_test::openFiscalYear(3, 2024);
    change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                           [](UserFileRecord& u) { u.ChangeVendors = 1; });
  }
  // A subcontract billing of job 100's cost code 10S by the vendor, withholding `retentionCents` (a
  // tenth of what it bills unless `approvedCents` is given), entered through subcontract entry and
  // posted; answers its posted id.
  static uint32_t postedBilling(twk_test::CompanyBuilder& built, uint32_t vendor, const char* number, int32_t date,
                                long long retentionCents, long long approvedCents = 0) {
    auto e = built.newEntry(vendor, number, "S");
    e.inv.InvoiceDate = date;
    e.inv.JobID = "100";
    e.inv.CostCode = "10S";
    const long long approved = approvedCents ? approvedCents : retentionCents * 10;
    e.inv.ApprovedAmount = twk_test::CompanyBuilder::amountOf(approved);
    e.inv.PreTaxAmount = twk_test::CompanyBuilder::amountOf(approved);
    e.inv.Retention = twk_test::CompanyBuilder::amountOf(retentionCents);
    EXPECT_TRUE(invoices::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
    const PostingResult r = built.postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return twk_test::CompanyBuilder::postedNo(number).InvoiceID;
  }
  bool showed(const std::string& title) const {
    for (const auto& s : drv.shown())
      if (s.find("|" + title + "|") != std::string::npos) return true;
    return false;
  }
  // A serialized stock item kept in bin A1 of location MAIN.
  static void stockedPump() {
    INMasterRecord m;
    m.ItemID = "PUMP";
    m.Description = "Sump pump";
    m.Serialized = 1;
    m.StockUnit = "EA";
    m.DefaultLocation = "MAIN";
    m.DefaultBin = "A1";
    m.Cost = rt::Decimal(250);
    put("INMaster", m);
  }
  // A checking account whose next check is `nextCheck`; with its bank when it prints checks.
  static void checkingAccount(const char* number, const char* description, long nextCheck, bool withBank = true) {
    GLMasterRecord g;
    g.Account = number;
    g.Description = description;
    g.NextCheckNumber = rt::Decimal(nextCheck);
    put("GLMaster", g);
    if (!withBank) return;
    GLBankRecord bank;
    bank.Account = number;
    put("GLBank", bank);
  }
  // The user ADM may print instant checks.
  static void instantChecksAllowed() {
    change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                           [](UserFileRecord& u) { u.InstantChecks = 1; });
  }
  // Batch 1 and one of its invoices (none for 0) made current, then `form` run for request `req`.
  void openOn(uint32_t invoiceId, int req, void (*form)()) {
    invoices::loadBatch(1, APB);
    APIB.clear();
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.InvoiceID == invoiceId) APIB = i;
    ui::GlobalRequest = req;
    form();
  }
  ui::Driver drv;
};

}  // namespace invoices_test
