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
  // The dictionary is declared before the field list or CheckFormData is used, in each test here,
  // because the offered names are matched against the fields of its files.
  declareDictionary();
  const auto& fields = checkFormFields();
  std::map<std::string, int> perGroup;
  std::set<std::string> names;
  for (const OfferedField& f : fields) {
    ++perGroup[f.group];
    // insert reports false for a name already in the set, so a field listed twice in one group
    // fails here. The group is part of the key.
    EXPECT_TRUE(names.insert(f.group + "/" + f.name).second) << f.name;
    // Constructing the picture parses it, so a malformed one shows up here and not when a form is
    // printed.
    EXPECT_NO_THROW(rt::Picture{f.picture}) << f.name << " " << f.picture;
  }
  // The five group counts below add up to this total (215 + 11 + 70 + 157 + 7 = 460), so a field
  // under a sixth group name would fail. Adding a field means raising both the total and its
  // group's count.
  EXPECT_EQ(fields.size(), 460u);
  EXPECT_EQ(perGroup["APCPrint"], 215);
  EXPECT_EQ(perGroup["JCCost"], 11);
  EXPECT_EQ(perGroup["APVendor"], 70);
  EXPECT_EQ(perGroup["JCHeader"], 157);
  EXPECT_EQ(perGroup["Company"], 7);
  CheckFormData data;  // throws when a name is not a field of its file
  // The lookup uses the bare name without its group, as an expression on a form does.
  for (const OfferedField& f : fields) EXPECT_TRUE(data.bindings().find(f.name)) << f.name;
}

TEST(UserCheckFormFields, CaptionsAndPictures) {
  declareDictionary();
  std::map<std::string, const OfferedField*> by;
  // The map keeps pointers into the list after the loop ends, so checkFormFields must return a
  // reference to a list that lives on, not a copy.
  for (const OfferedField& f : checkFormFields()) by[f.name] = &f;
  // Several cases stand on both sides of a change within a numbered series: Gross14 is "@n-17.2"
  // but Gross15 "@n-21.2", and the same step comes between Discount5 and Discount6. UD10 is
  // captioned "User Defined Field 10" but UD12 just "UD 12".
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
      {"CompanyPhone", "Company Phone", "@s14"},
      {"APCP:ABARouting", "ABA Routing", ""},
      {"APCP:MICRLine", "MICR Line", "@s100"},
      {"APCP:NetAmount17", "Net Amount 17", "@n-21.2"},
      {"APCP:Discount5", "Discount 5", "@n-17.2"},
      {"APCP:Discount6", "Discount 6", "@n-21.2"},
      {"APCP:JobRecordID", "Job Record ID", ""},
      {"APV:DBA", "Vendor is an individual Doing Business As a company name", "@n3"},
      {"APV:DBAName", "DBA Name", ""},
      {"APV:WCompFile", "WComp File", "@n3"},
      {"APV:WCompExpire", "WComp Expire", "@d1"},
      {"APV:WCompSurcharge", "WComp Surcharge", "@n5.2"},
      {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date", ""},
      {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration", ""},
      {"APV:UD10", "User Defined Field 10", ""},
      {"APV:UD15", "UD 15", ""},
      {"APV:DefaultTax", "Default Tax", "@n10.3"},
      {"JCH:UD10", "User Defined Field 10", ""},
      {"JCH:DistOther1Desc", "Dist Other 1 Desc", ""},
      {"JCH:FBPaidToPlan", "FB Paid To Plan", ""},
      {"JCH:WCState", "WC State", ""},
      {"JCH:LBState", "LB State", ""},
      {"JCH:AIACounty", "AIA County", ""},
      {"JCH:AIAPrintArchitect", "AIA Print Architect", ""},
      {"JCH:AIANotaryExpires", "AIA Notary Expires", "@d17"},
      {"JCH:LotDescription", "Lot Description", "@s255"},
      {"JCH:LastAppDate", "Last App Date", "@d1"},
      {"JCH:LaborMarkup", "Labor Markup", "@n-11.4"},
      {"JCH:PeakEmploymentCount", "Peak Employment Count", "@n3"},
  };
  for (const auto& [name, caption, picture] : cases) {
    // This has to stop the test: by[name] on a missing name would insert a null pointer, which the
    // next line would dereference.
    ASSERT_TRUE(by.count(name)) << name;
    EXPECT_EQ(by[name]->caption, caption) << name;
    // An empty picture in the table means that only the caption is checked, not that the field has
    // no picture.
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
  // A date is read as its plain day number, without its picture, so the expression below gives
  // "80000".
  data.check.Date3 = 80000;
  data.vendor.City = "Springfield";
  // The company values are held by position; index 6, the last of the seven, is the phone.
  data.company[6] = "555-0100";
  const rt::Bindings& b = data.bindings();
  // One expression joins fields of two records, the check and its vendor. Results come back as
  // text, numbers too: 12.34 * 2 is "24.68".
  EXPECT_EQ(rt::evaluate("APCP:VendorName & '/' & APV:City", b), "ACME/Springfield");
  EXPECT_EQ(rt::evaluate("APCP:TotalNetAmount * 2", b), "24.68");
  EXPECT_EQ(rt::evaluate("APCP:Date3", b), "80000");
  EXPECT_EQ(rt::evaluate("CompanyPhone", b), "555-0100");
}
