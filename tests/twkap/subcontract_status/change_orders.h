// Job J5 made in the program beside the status company's J2: cost codes 500S and 510M in the
// company's list, the job, a subcontract let to vendor 1 and a material line of vendor 2, and change
// orders of each status, each through the set-up routines the Setup menu's job form calls.
#pragma once

#include <string>

#include "fixture.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/setup_rules.h"

namespace status_test {

namespace su = twkap::setup;

class ChangeOrderCompany : public StatusCompany {
 protected:
  void SetUp() override {
    StatusCompany::SetUp();
    codeLength_ = twkap::CostCodeLen;
    twkap::CostCodeLen = 3;
    su::setSetupRight([](const std::string&) { return true; });   // the administrator keeps the jobs
    for (const auto& [code, name] : {std::pair{"500S", "Canopy steel"}, std::pair{"510M", "Canopy glazing"}}) {
      db::Buffer<twkap::JCCodeRecord> c("JCCode");
      c.CostCode = code;
      c.Description = name;
      ASSERT_EQ(su::saveCostCode(c, true), "");
    }
    db::Buffer<twkap::JCHeaderRecord> j("JCHeader");
    j.JobID = "J5";
    j.JobName = "Civic Center Canopy";
    j.Active = 1;
    j.OriginalContract = dec("80000");
    ASSERT_EQ(su::saveJob(j, true), "");
    db::Buffer<twkap::JCCostRecord> l("JCCost");
    l.JobID = "J5";
    l.CostCode = "500S";
    l.Description = "Canopy steel";
    l.OriginalBudget = dec("50000");
    l.VendorNo = 1;
    l.OriginalContract = dec("50000");
    l.RetentionRate = dec("10");
    ASSERT_EQ(su::saveBudgetLine(l, true), "");
    db::Buffer<twkap::JCCostRecord> m("JCCost");
    m.JobID = "J5";
    m.CostCode = "510M";
    m.Description = "Canopy glazing";
    m.OriginalBudget = dec("9000");
    ASSERT_EQ(su::saveBudgetLine(m, true), "");
  }
  void TearDown() override {
    su::setSetupRight(nullptr);
    twkap::CostCodeLen = codeLength_;
    StatusCompany::TearDown();
  }

 public:
  struct Order {
    const char *number, *description, *status;
    int32_t date;
    const char *code, *budget, *ownerNumber;
    int32_t accepted = 0, approved = 0;
  };
  // A change order of J5 with its one line, saved as its form saves them; answers its id.
  static uint32_t order(const Order& o) {
    db::Buffer<twkap::JCCOHRecord> h("JCCOH");
    h.JobID = "J5";
    h.ChangeOrder = o.number;
    h.Description = o.description;
    h.Status = o.status;
    h.CODate = o.date;
    EXPECT_EQ(su::saveChangeOrder(h, true), "") << o.number;
    db::Buffer<twkap::JCCODRecord> d("JCCOD");
    d.COID = h.COID;
    d.CostCode = o.code;
    d.Budget = dec(o.budget);
    d.CONumber = o.ownerNumber;
    d.AcceptDate = o.accepted;
    d.ApprovedDate = o.approved;
    EXPECT_EQ(su::saveChangeOrderLine(d, true), "") << o.number;
    return h.COID;
  }
  // Four change orders of the subcontract: approved (two), internal and pending.
  static void orders() {
    order({"CO-1", "Canopy bracing", "Approved", rt::date(3, 1, 2026), "500S", "2000", "OW-7", rt::date(3, 5, 2026)});
    order({"CO-2", "Shop drawings", "Internal", rt::date(3, 10, 2026), "500S", "500", ""});
    order({"CO-3", "Added bay", "Pending", rt::date(4, 1, 2026), "500S", "1200", "", 0, rt::date(4, 2, 2026)});
    order({"CO-4", "Anchor bolts", "", rt::date(2, 1, 2026), "500S", "300", ""});
  }
  static JCCostRecord j5Line(const std::string& code) {
    for (const auto& c : all<JCCostRecord>("JCCost"))
      if (c.JobID.str() == "J5" && c.EntryMask.str() == code) return c;
    return {};
  }
  static std::string dateText(int32_t d) { return rt::clip(rt::format(static_cast<long long>(d), "@d01")); }
  // A detail format of job J5 alone.
  static APLimitsRecord j5Format() {
    APLimitsRecord f = format();
    f.SelectedJobs = 1;
    f.JobFrom = "J5";
    f.JobTo = "J5";
    return f;
  }

 private:
  uint8_t codeLength_ = 10;
};

}  // namespace status_test
