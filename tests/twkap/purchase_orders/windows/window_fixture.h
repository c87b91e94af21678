// The company of the PO tests with a vendor and budgets, for driving the PO windows offscreen.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "../fixture.h"
#include "ui/driver.h"

namespace po_test {

inline const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class Windows : public Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    APVendorRecord v;
    v.VendorID = 7;
    v.VendorName = "Acme Supply";
    v.Active = 1;
    put("APVendor", v);
    for (const char* id : {"1001", "1002"}) {
      JCHeaderRecord j;
      j.JobID = id;
      j.JobName = std::string("Job ") + id;
      j.Active = 1;
      put("JCHeader", j);
    }
    GLMasterRecord g;
    g.Account = "5000";
    g.Description = "Materials";
    put("GLMaster", g);
    // budgets large enough for the lines of these tests
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    a.Open();
    a.SetFile();
    std::vector<db::Position> rows;
    while (a.TryNext() == db::Level::Benign) rows.push_back(a.position());
    for (auto p : rows) {
      a.Reget(p);
      b.CurrentBudget = dec("1000");
      a.Update();
    }
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    Company::TearDown();
  }
  bool showed(const std::string& title) const {
    for (const auto& s : drv.shown())
      if (s.find("|" + title + "|") != std::string::npos) return true;
    return false;
  }
  ui::Driver drv;
};

}  // namespace po_test
