// The invoice company of fixture.h with its windows driven on Qt's offscreen platform: the driver,
// the check that every window a test expected did open, and an invoice of batch 1 opened in a form.
#pragma once

#include <cstdlib>
#include <string>

#include "../fixture.h"
#include "twkap/invoices/batch_rules.h"
#include "ui/driver.h"

namespace invoices_test {

inline const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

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
