// The company's small lookups the windows ask of shared/on_file.h: what is on file, its name, and
// how a blank, an unknown or a too-long id is answered.
#include <gtest/gtest.h>

#include "../vendors/fixture.h"
#include "company_builder.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"

using namespace twkap;

namespace {

class OnFile : public vendors_test::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    books();   // accounts 1000 ... 6000 "Account <n>", fiscal periods 1 (2026) and 2 (2025)
    twk_test::CompanyBuilder built;
    ASSERT_TRUE(built.saveVendor(7, [](APVendorRecord& v) { v.VendorName = "Granite Supply"; }));
    putWith<JCHeaderRecord>("JCHeader", [](auto& r) { r.JobID = "J100"; r.JobName = "Harbor Bridge"; });
    putWith<JCCodeRecord>("JCCode", [](auto& r) { r.CostCode = "01-100"; });
    putWith<EQHeaderRecord>("EQHeader", [](auto& r) { r.EquipmentID = "EX1"; });
    putWith<EQCostRecord>("EQCost", [](auto& r) { r.EquipmentID = "EX1"; r.CostCategory = "FUEL"; });
    putWith<EQCodeRecord>("EQCode", [](auto& r) { r.CategoryID = "FUEL"; });
    putWith<INLocRecord>("INLoc", [](auto& r) { r.LocationID = "MAIN"; });
    putWith<INBinRecord>("INBin", [](auto& r) { r.LocationID = "MAIN"; r.BinID = "A1"; });
    putWith<ARCustRecord>("ARCust", [](auto& r) { r.CustomerID = 3; });
  }
  // A record of another product's file, as that product would have left it.
  template <class R, class Set>
  static void putWith(const char* file, Set set) {
    R r;
    set(r);
    put(file, r);
  }
};

TEST_F(OnFile, IdsOnFileNotOnFileBlankAndCut) {
  // a budget line kept without its entry mask, as an older product left it
  putWith<JCCostRecord>("JCCost", [](auto& r) { r.RecordID = "J100-01-100"; r.JobID = "J100"; r.CostCode = "01-100"; });
  struct Case {
    const char* what;
    bool answer, expected;
  } cases[] = {
      {"vendor on file", vendorOnFile(7), true},
      {"vendor not on file", vendorOnFile(8), false},
      {"vendor 0", vendorOnFile(0), false},
      {"vendor named on file, its row kept",
       [] {
         AsRead named;
         APVendorRecord v;
         return readNamedVendor(7, v, named) && named.of("APVendor", 7).read() && v.VendorID == 7;
       }(),
       true},
      {"vendor named not on file, nothing kept",
       [] {
         AsRead named;
         APVendorRecord v;
         return readNamedVendor(8, v, named) || named.of("APVendor", 8).read();
       }(),
       false},
      {"job on file", jobOnFile("J100"), true},
      {"job with trailing blanks", jobOnFile("J100   "), true},
      {"job not on file", jobOnFile("J101"), false},
      {"blank job", jobOnFile("   "), false},
      {"cost code on file", costCodeOnFile("01-100"), true},
      {"cost code not on file", costCodeOnFile("01-200"), false},
      {"blank cost code", costCodeOnFile(""), false},
      {"a job's blank cost code", costCodeOnFile("J100", ""), false},
      {"account on file", accountOnFile("5000"), true},
      {"account not on file", accountOnFile("5001"), false},
      {"account longer than the field, cut to 12", accountOnFile("5000" + std::string(8, ' ') + "99"), true},
      {"blank account", accountOnFile(""), false},
      {"equipment on file", equipmentOnFile("EX1"), true},
      {"equipment not on file", equipmentOnFile("EX2"), false},
      {"blank equipment", equipmentOnFile(""), false},
      {"equipment's cost category", costCategoryOnFile("EX1", "FUEL"), true},
      {"another equipment's category", costCategoryOnFile("EX2", "FUEL"), false},
      {"blank cost category", costCategoryOnFile("EX1", ""), false},
      {"company's cost category", categoryOnFile("FUEL"), true},
      {"cost category not on file", categoryOnFile("TIRES"), false},
      {"location on file", locationOnFile("MAIN"), true},
      {"location not on file", locationOnFile("YARD"), false},
      {"blank location", locationOnFile(""), false},
      {"bin of the location", binOnFile("MAIN", "A1"), true},
      {"bin of another location", binOnFile("YARD", "A1"), false},
      {"blank bin", binOnFile("MAIN", ""), false},
      {"customer on file", customerOnFile(3), true},
      {"customer not on file", customerOnFile(4), false},
      {"customer 0", customerOnFile(0), false},
      {"vendor name, any case", vendorNameOnFile("granite supply"), true},
      {"vendor name not on file", vendorNameOnFile("Granite"), false},
      {"blank vendor name", vendorNameOnFile(""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
}

TEST_F(OnFile, NamesAreBlankForWhatIsNotOnFile) {
  change<GLFiscalRecord>("GLFiscal", [](const GLFiscalRecord& p) { return p.FiscalPeriod == 1; },
                         [](GLFiscalRecord& p) { p.Description = "Fiscal 2026"; });
  struct Case {
    const char* what;
    std::string answer, expected;
  } cases[] = {
      {"vendor", vendorName(7), "Granite Supply"},
      {"vendor not on file", vendorName(8), ""},
      {"vendor 0", vendorName(0), ""},
      {"job", jobName("J100"), "Harbor Bridge"},
      {"job not on file", jobName("J101"), ""},
      {"blank job", jobName(""), ""},
      {"account", accountName("5000"), "Account 5000"},
      {"account not on file", accountName("5001"), ""},
      {"blank account", accountName(" "), ""},
      {"period", periodName(1), "Fiscal 2026"},
      {"period without a description", periodName(2), ""},
      {"period not on file", periodName(9), ""},
      {"period 0", periodName(0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  EXPECT_EQ(highestPeriod(), 2);
  EXPECT_EQ(userIds(), (std::vector<std::string>{"ANN", "BOB", "NOP"}));
}

// The check run's posting period: a period read whole, and the period whose dates hold a date
// (its first and last days included; a date no period holds answers 0).
TEST_F(OnFile, PeriodsReadWholeAndFoundByDate) {
  GLFiscalRecord p;
  ASSERT_TRUE(readPeriod(2, p));
  EXPECT_EQ(p.Label.str(), "2025");
  EXPECT_EQ(p.Status.str(), "C");
  EXPECT_FALSE(readPeriod(9, p));
  EXPECT_FALSE(readPeriod(0, p));
  struct Case {
    int32_t date;
    long long period;
  } cases[] = {{rt::date(1, 1, 2026), 1},  {rt::date(12, 31, 2026), 1}, {rt::date(6, 15, 2025), 2},
               {rt::date(12, 31, 2025), 2}, {rt::date(1, 1, 2027), 0},  {rt::date(12, 31, 2024), 0}};
  for (const Case& c : cases) EXPECT_EQ(periodOfDate(c.date), c.period) << c.date;
}

// A typed job id: as typed when that job is on file, else filled with zeros to the company's length
// when that one is, else as typed (for the job list to open on).
TEST_F(OnFile, ATypedJobIdIsCompletedToAJobOnFile) {
  const uint8_t was = JobIDLen;
  JobIDLen = 5;
  for (const char* id : {"J1000", "J2000", "00000"}) putWith<JCHeaderRecord>("JCHeader", [&](auto& r) { r.JobID = id; });
  const struct {
    const char *typed, *expected;
  } cases[] = {
      {"J100", "J100"},     // on file as typed, though J1000 is too
      {"J10", "J1000"},     // filled with zeros to five characters
      {"J2", "J2000"},
      {"J2  ", "J2000"},   // trailing blanks dropped
      {"J3", "J3"},         // neither on file: as typed
      {"J20000", "J20000"},
      {"", ""},             // a blank stays blank, though 00000 is on file
  };
  for (const auto& c : cases) EXPECT_EQ(completeJobId(c.typed), c.expected) << "'" << c.typed << "'";
  JobIDLen = was;
}

TEST_F(OnFile, JobsNamedHoldTheTextInIdOrder) {
  putWith<JCHeaderRecord>("JCHeader", [](auto& r) { r.JobID = "J050"; r.JobName = "Old Harbor Wall"; });
  const auto found = jobsNamed("HARBOR");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "J050");
  EXPECT_EQ(found[1].name, "Harbor Bridge");
  EXPECT_TRUE(jobsNamed("tunnel").empty());
}

}  // namespace
