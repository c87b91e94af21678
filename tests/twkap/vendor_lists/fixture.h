// A company for the vendor lists: the aging company (users, books, vendors 1 to 3 and posting),
// vendors 10 and on saved through the vendor rules with their insurance, and saved vendor-list
// formats written through the family's rules.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../analysis/fixture.h"
#include "twkap/vendor_lists/vendor_list_rules.h"

namespace vendor_lists_test {

using namespace analysis_test;
namespace vl = twkap::vendor_lists;

// The vendors of the insurance company, in number order.
inline const std::vector<std::string> kAll = {"Able Plumbing", "Birch Electric", "Cedar Roofing", "Dune Paving",
                                              "Elm Trucking",  "Fir Glass",      "Gum Concrete",  "Holly Steel"};

class VendorListCompany : public AgingCompany {
 protected:
  static inline const int32_t T = kToday;

  void SetUp() override {
    AgingCompany::SetUp();
    // the office's users may keep vendors
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    for (const char* id : {"ANN", "BOB"}) {
      u.UserID = id;
      ASSERT_EQ(a.TryFetch(UserFileRecord::KeyUserID), db::Level::Benign) << id;
      u.ChangeVendors = 1;
      ASSERT_EQ(a.TryUpdate(), db::Level::Benign) << id;
    }
  }

  // A vendor saved through the vendor rules.
  void vendor(uint32_t id, const std::string& name, const std::function<void(APVendorRecord&)>& change = {}) {
    ASSERT_TRUE(saveVendor(id, [&](APVendorRecord& v) {
      v.VendorName = name;
      v.Type = "V";
      v.MailingList = 0;
      if (change) change(v);
    })) << name;
  }
  // A format saved through the family's rules.
  uint32_t format(const std::function<void(APLimitsRecord&)>& change, const vl::FormatLists* lists = nullptr) {
    APLimitsRecord f;
    vl::primeFormat(f);
    f.ReportTitle = "Format";
    change(f);
    std::string error;
    EXPECT_TRUE(vl::saveFormat(f, lists, error)) << error;
    return f.LimitID;
  }
  static APLimitsRecord stored(uint32_t id) {
    APLimitsRecord f;
    EXPECT_TRUE(vl::fetchFormat(id, f)) << id;
    return f;
  }
  // The names the format selects among vendors 10 and on.
  static std::vector<std::string> names(const APLimitsRecord& f, vl::SelectionRules rules = {}) {
    std::vector<std::string> out;
    for (const auto& v : vl::selectVendors(f, vl::JobVendorList(), rules, kToday))
      if (v.VendorID >= 10) out.push_back(rt::clip(v.VendorName.str()));
    return out;
  }

  // The insurance company of the selection table: one vendor per case.
  void insuredVendors() {
    vendor(10, "Able Plumbing", [](APVendorRecord& v) {   // workers' comp expired last month
      v.WCompFile = 1;
      v.WCompExpire = T - 30;
    });
    vendor(11, "Birch Electric", [](APVendorRecord& v) {   // workers' comp expires in ten days
      v.WCompFile = 1;
      v.WCompExpire = T + 10;
    });
    vendor(12, "Cedar Roofing", [](APVendorRecord& v) {   // liability expires today
      v.LiabFile = 1;
      v.LiabExpire = T;
    });
    vendor(13, "Dune Paving", [](APVendorRecord& v) {   // excess expired five days ago
      v.ExLiabFile = 1;
      v.ExLiabExpire = T - 5;
    });
    vendor(14, "Elm Trucking", [](APVendorRecord& v) {   // auto non-compliant, certificate not on file
      v.AutoCompliance = "N";
      v.AutoExpire = T - 400;
    });
    vendor(15, "Fir Glass", [](APVendorRecord& v) {   // all current; on the mailing list
      v.WCompFile = v.LiabFile = 1;
      v.WCompExpire = v.LiabExpire = T + 300;
      v.MailingList = 1;
    });
    vendor(16, "Gum Concrete", [](APVendorRecord& v) {   // a subcontractor, inactive, liability non-compliant
      v.Type = "S";
      v.Active = 0;
      v.LiabCompliance = "N";
    });
    vendor(17, "Holly Steel", [](APVendorRecord& v) {   // workers' comp expired but not on file
      v.WCompFile = 0;
      v.WCompExpire = T - 30;
    });
  }
};

}  // namespace vendor_lists_test
