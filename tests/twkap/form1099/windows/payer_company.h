// The company the 1099 window tests pay: a payer with its federal id and address, a minimum of
// 600.00, change notes kept, Ann allowed to change vendors, vendor 1 on the 1099-NEC and vendor 2
// on the 1099-MISC (box 10), both with taxpayer ids and addresses.
#pragma once

#include <cstdint>

#include "company_setup.h"
#include "twkap/form1099/form1099_rules.h"
#include "../../checks/fixture.h"

namespace form1099_test {

class PayerCompany : public checks_test::CheckCompany {
 protected:
  // a vendor's 1099 form (`type`), box and taxpayer id, with an address the forms print
  static auto settings(uint8_t type, uint8_t box, const char* tin) {
    return [=](twkap::APVendorRecord& v) {
      twk_test::payeeOf1099(v, type, box, tin);
    };
  }
  // `tabRights`: Ann's vendor form tabs ("" leaves them as they are)
  void SetUpPayer(const char* tabRights = "") {
    using namespace twkap;
    CheckCompany::SetUp();
    // the 1099 module as it is when loaded: the filing dialog's entries last while it stays loaded,
    // and each test loads it afresh
    form1099::MOD() = {};
    const std::string tabs = tabRights;
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [&](UserFileRecord& u) {
                             u.ChangeVendors = 1;
                             if (!tabs.empty()) u.TabRights = tabs;
                             u.Email = "ann@quarry.example";
                           });
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
      twk_test::payerOf1099(s);
      s.VendorChangeNotes = 1;
    });
    ASSERT_TRUE(saveVendor(1, settings(3, 1, "12-3456789")));
    ASSERT_TRUE(saveVendor(2, settings(1, 10, "123-45-6789")));
  }
};

}  // namespace form1099_test
