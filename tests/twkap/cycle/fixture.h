// A company where each subsystem's data is made by that subsystem's own routine: invoices entered
// through trade or subcontract entry and posted, payments selected by payment selection, checks
// printed and posted by a check run, bank records saved through the vendor rules, purchase orders
// saved and received through the PO rules.
#pragma once

#include <fstream>
#include <sstream>

#include "../checks/fixture.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/posting/ach_file.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"

namespace cycle_test {

using namespace checks_test;
namespace inv = twkap::invoices;

inline rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

class Cycle : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) {
                             u.ChangeVendors = 1;
                             u.PaySelection = 1;
                             u.VoidChecks = 1;
                             u.VoidInvoices = 1;
                           });
    DataPath = dir_.string();
    AppDataFolder = (dir_ / "user").string();
    CompanyName = "Quarry Road Builders";
    openBatch(1);
  }

 public:
  std::string told() const {
    std::string t = answers.text();
    for (const auto& m : shown) t += m.title + ": " + m.text + "\n";
    return t;
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The ledger invariants must hold after every step.
  static void balanced(const char* after) {
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << "after " << after << ": " << p;
  }
};

}  // namespace cycle_test
