// The fields the user-designed check form offers: names, captions, pictures and what they read.
#include <gtest/gtest.h>

#include <set>

#include "db/dictionary.h"
#include "rt/picture.h"
#include "twkap/check_layouts/user_form_fields.h"
#include "twkap/shared/dictionary.h"

using namespace twkap;
using namespace twkap::check_layouts;

TEST(UserCheckFormFields, EveryOfferedNameIsBoundOnceWithAUsablePicture) {
  declareDictionary();
  const auto& fields = checkFormFields();
  std::map<std::string, int> perGroup;
  std::set<std::string> names;
  for (const OfferedField& f : fields) {
    ++perGroup[f.group];
    EXPECT_TRUE(names.insert(f.group + "/" + f.name).second) << f.name;
    EXPECT_NO_THROW(rt::Picture{f.picture}) << f.name << " " << f.picture;
  }
  EXPECT_EQ(fields.size(), 460u);
  EXPECT_EQ(perGroup["APCPrint"], 215);
  EXPECT_EQ(perGroup["JCCost"], 11);
  EXPECT_EQ(perGroup["APVendor"], 70);
  EXPECT_EQ(perGroup["JCHeader"], 157);
  EXPECT_EQ(perGroup["Company"], 7);
  CheckFormData data;  // throws when a name is not a field of its file
  for (const OfferedField& f : fields) EXPECT_TRUE(data.bindings().find(f.name)) << f.name;
}

TEST(UserCheckFormFields, CaptionsAndPictures) {
  declareDictionary();
  std::map<std::string, const OfferedField*> by;
  for (const OfferedField& f : checkFormFields()) by[f.name] = &f;
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"APCP:CheckNumber", "Check No", "@s15"},
      {"APCP:CheckDate", "Paid Date", "@d17"},
      {"APCP:TotalNetAmount", "Total Net Amount", "@n-15.2"},
      {"APCP:Invoice7", "Invoice No 7", "@s30"},
      {"APCP:Gross14", "Gross 14", "@n-17.2"},
      {"APCP:Gross15", "Gross 15", "@n-21.2"},
      {"APCP:VendorNumber", "Vendor Number", "@n13"},
      {"APV:VendorID", "Vendor ID", "@n6_"},
      {"APV:UD3", "User Defined Field 3", ""},
      {"APV:UD12", "UD 12", ""},
      {"JCC:ChangeOrders", "Change Order Total", "@n-21.2"},
      {"JCH:DefaultAIARetainage", "Default AIA Retainage", "@n4~%~"},
      {"JCH:Closed", "Job is Closed", ""},
      {"CompanyZipCode", "Company Zip Code", "@s10"},
  };
  for (const auto& [name, caption, picture] : cases) {
    ASSERT_TRUE(by.count(name)) << name;
    EXPECT_EQ(by[name]->caption, caption) << name;
    if (!picture.empty()) {
      EXPECT_EQ(by[name]->picture, picture) << name;
    }
  }
}

TEST(UserCheckFormFields, NamesReadTheRecordsOfTheCheck) {
  declareDictionary();
  CheckFormData data;
  data.check.VendorName = "ACME";
  data.check.TotalNetAmount = *rt::Decimal::parse("12.34");
  data.check.Date3 = 80000;
  data.vendor.City = "Springfield";
  data.company[6] = "555-0100";
  const rt::Bindings& b = data.bindings();
  EXPECT_EQ(rt::evaluate("APCP:VendorName & '/' & APV:City", b), "ACME/Springfield");
  EXPECT_EQ(rt::evaluate("APCP:TotalNetAmount * 2", b), "24.68");
  EXPECT_EQ(rt::evaluate("APCP:Date3", b), "80000");
  EXPECT_EQ(rt::evaluate("CompanyPhone", b), "555-0100");
}
