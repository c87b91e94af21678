// A company with three subcontracts of job J2, each billed its own way through subcontract entry
// (by amount, by percent, by quantity), posted, and partly paid by a real check run.  The job and its
// budget lines are the job-cost module's, written here as the company's setup.
#pragma once

#include <string>

#include "../cycle/fixture.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/shared/pr_files.h"
#include "twkap/subcontract_status/status_rules.h"
#include "company_setup.h"

namespace status_test {

using namespace cycle_test;
namespace ss = twkap::subcontract_status;

class StatusCompany : public Cycle {
 protected:
  void SetUp() override {
    Cycle::SetUp();
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) { u.PostAPInvoices = 1; });
    JCHeaderRecord j;
    j.JobID = "J2";
    j.JobName = "Harbor Library";
    j.Active = 1;
    j.CurrentContract = dec("60000");
    j.Billed = dec("20000");
    j.PMList = "*7*";
    put("JCHeader", j);
    PREmpRecord e;
    e.EmployeeID = 7;
    e.Name = "Dana Whitfield";
    e.ProjectManager = 1;
    put("PREmp", e);
    line("200S", "Steel erection", 1, "10000", "11000");
    line("300S", "Electrical", 2, "20000", "20000");
    line("400S", "Paving", 3, "15000", "15000", "30", "500");
    JCCODRecord d = twk_test::changeOrder(41, "J2", "CO-1", 42, "200S", "Extra bracing");
    d.Budget = dec("1000");
    put("JCCOD", d);
  }

 public:
  // An employee, and a manager of a job on file, as Setup adds them (the employee numbered; the
  // manager row and the job's manager lists written together), by an administrator.
  static uint32_t addEmployee(const char* name, bool projectManager, bool superintendent) {
    AsAdministrator right;
    db::Buffer<PREmpRecord> e("PREmp");
    e.Name = name;
    e.ProjectManager = projectManager;
    e.Superintendent = superintendent;
    EXPECT_EQ(twkap::setup::saveEmployee(e, true), "");
    return e.EmployeeID;
  }
  static void addManager(const char* job, uint32_t employee) {
    AsAdministrator right;
    EXPECT_EQ(twkap::setup::addJobManager(job, employee), "");
  }
  struct AsAdministrator {
    AsAdministrator() { twkap::setup::setSetupRight([](const std::string&) { return true; }); }
    ~AsAdministrator() { twkap::setup::setSetupRight(nullptr); }
  };

  // A subcontract budget line of J2 let to `vendor`; with a unit price, billed by the unit.
  static void line(const char* code, const char* description, uint32_t vendor, const char* original, const char* current,
                   const char* unitPrice = "0", const char* units = "0") {
    JCCostRecord c;
    c.RecordID = std::string("J2-") + code;
    c.JobID = "J2";
    c.EntryMask = code;
    c.CostCode = code;
    c.CostType = "S";
    c.Description = description;
    c.VendorNo = vendor;
    c.OriginalContract = dec(original);
    c.OriginalBudget = dec(original);
    c.CurrentBudget = dec(current);
    c.ChangeOrders = dec(current) - dec(original);
    c.UnitPrice = dec(unitPrice);
    c.CurrentUnitBudget = dec(units);
    c.OriginalUnitBudget = dec(units);
    put("JCCost", c);
  }

  // A subcontract invoice of J2 entered through subcontract entry as its form does it: the
  // contract loaded, the billing typed one way, the retention rate typed, then stored and posted.
  // Answers the posted id.
  // A discount, when given, is offered for ten days.
  uint32_t bill(uint32_t vendor, const char* code, inv::BillingEntry entry, const char* typed, const char* retentionRate,
                const char* backcharge = "0", const char* discount = "0") {
    twkap::invoices::TradeEntry e = newEntry(vendor, std::string("S-") + code + "-" + std::to_string(++bills_), "S");
    e.inv.JobID = "J2";
    e.inv.CostCode = code;
    inv::SubcontractBilling b;
    inv::loadContract(b, e.inv);
    switch (entry) {
      case inv::BillingEntry::ThisInvoiceAmount: b.thisInvoice() = dec(typed); break;
      case inv::BillingEntry::ThisInvoicePercent: b.thisInvoicePercent = dec(typed); break;
      case inv::BillingEntry::ThisInvoiceQuantity: e.inv.Quantity = dec(typed); break;
      default: break;
    }
    inv::billingEntered(entry, b, e.inv);
    b.retentionRate = dec(retentionRate);
    inv::billingEntered(inv::BillingEntry::RetentionRate, b, e.inv);
    if (dec(backcharge) != rt::Decimal()) {
      e.inv.BackCharged = dec(backcharge);
      e.inv.BackChargeAccountType = "G/L Account";
      e.inv.BackChargeAccount = "5100";
    }
    inv::calcInvoiceTotals(b, e.inv);
    e.inv.PreTaxAmount = e.inv.ApprovedAmount;
    if (dec(discount) != rt::Decimal()) {
      e.inv.Discount = dec(discount);
      e.inv.DiscountExpires = kToday + 10;
    }
    EXPECT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    twkap::PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return postedNo(e.inv.InvoiceNo.str()).InvoiceID;
  }

  // The three contracts billed, two of them paid by a check run.
  struct Billed {
    uint32_t amount = 0, percent = 0, quantity = 0;
  };
  Billed billAll() {
    Billed b;
    b.amount = bill(1, "200S", inv::BillingEntry::ThisInvoiceAmount, "4000", "10", "50");
    b.percent = bill(2, "300S", inv::BillingEntry::ThisInvoicePercent, "25", "5");
    b.quantity = bill(3, "400S", inv::BillingEntry::ThisInvoiceQuantity, "100", "10");
    select(b.amount);
    select(b.percent);
    std::string problem;
    checkRun(&problem);
    EXPECT_TRUE(problem.empty()) << problem;
    balanced("the check run");
    return b;
  }

  // Vendor 1's address, phone, federal id and general liability expiry as its form keeps them, with
  // the name and the workers' compensation expiry given (blank, 0: left as they are), and one more
  // coverage of its expiry list: "Auto", June 30, 2027.
  void vendorOneWithCover(const std::string& name = "", int32_t wcExpires = 0) {
    update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 1; }, [&](APVendorRecord& v) {
      if (!name.empty()) v.VendorName = name;
      v.Address = "12 Mill Rd";
      v.City = "Dayton";
      v.State = "OH";
      v.Zip = "45402";
      v.Phone = "555-0101";
      v.FederalID = "11-2233445";
      v.LiabExpire = rt::date(3, 31, 2027);
      if (wcExpires) v.WCompExpire = wcExpires;
    });
    ExpireRecord cover;
    cover.RecordID = 1;
    cover.ExpireID = 1;
    cover.VendorID = 1;
    cover.Document = "Auto";
    cover.ExpireDate = rt::date(6, 30, 2027);
    put("Expire", cover);
  }

  static JCCostRecord costLine(const std::string& code) {
    for (const auto& c : all<JCCostRecord>("JCCost"))
      if (c.JobID.str() == "J2" && c.EntryMask.str() == code) return c;
    return {};
  }
  static APLimitsRecord format() {
    APLimitsRecord f;
    ss::primeFormat(f);
    f.ReportTitle = "J2 subcontracts";
    f.PayStatusUnposted = 1;
    return f;
  }

 private:
  int bills_ = 0;
};

}  // namespace status_test
