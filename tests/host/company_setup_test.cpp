// The company's set-up: every setting the module's code reads has a window that writes it, the set-up
// is checked and saved whole or not at all, and the company's modes and options reach the globals
// every subsystem reads.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "company.h"
#include "company_setup.h"
#include "db/dictionary.h"
#include "rt/ini.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"
#include "user_options.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The module's own sources, apart from the generated record declarations.
std::vector<std::pair<fs::path, std::string>> moduleSources() {
  std::vector<std::pair<fs::path, std::string>> out;
  for (const auto& f : fs::recursive_directory_iterator(fs::path(TWK_SOURCE_DIR) / "src" / "twkap")) {
    const auto ext = f.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string name = f.path().filename().string();
    if (f.path().parent_path().filename() == "shared" && name.find("_files.") != std::string::npos) continue;
    out.emplace_back(f.path(), readText(f.path()));
  }
  return out;
}

// Settings record fields the module's own runs write, not a window: counters and marks of runs.
const std::map<std::string, std::string> kWrittenByRuns = {
    {"RecordID", "the record's own key"},
    {"NextJournalNo", "the next journal number: each posting takes one"},
    {"LastCheckJournalNo", "the journal of the last check run"},
    {"CurrentFP", "the current fiscal period: the check run sets it"},
    {"CurrentFPLabel", "the label of that period"},
    {"TimesheetBatch1", "the invoice batches payroll's timesheet posting fills"},
    {"TimesheetBatch2", "(the same)"},
    {"TimesheetBatch3", "(the same)"},
    {"TimesheetBatch4", "(the same)"},
    // the module's own window writes these: Setup, Checking Accounts (the company's line)
    {"CheckFormat", "Setup, Checking Accounts"},
    {"CheckFormFile", "Setup, Checking Accounts"},
    {"UserStubLines", "Setup, Checking Accounts"},
};

// Every field of the company's settings record that the module's code reads is an entry of Company
// Settings, or is written by the module's own runs (listed above, each with its writer).
TEST(CompanySetupCoverage, EverySettingTheModuleReadsIsWrittenByAWindow) {
  twkap::declareDictionary();
  const db::FileDef& systems = db::dictionary().get("Systems");
  const auto sources = moduleSources();
  ASSERT_GT(sources.size(), 100u) << "the module's sources are under " << TWK_SOURCE_DIR;
  std::vector<std::string> unwritten;
  std::set<std::string> read;
  for (const db::FieldDef& f : systems.fields) {
    const std::regex use("[.>]" + f.name + "\\b");
    for (const auto& [path, text] : sources)
      if (std::regex_search(text, use)) {
        read.insert(f.name);
        break;
      }
    if (!read.count(f.name)) continue;
    bool copied = false;   // kept equal to an entry by Company Settings
    for (const auto& [field, from] : host::companySetupCopies()) copied = copied || field == f.name;
    if (host::companySetupEntry(f.name) || copied || kWrittenByRuns.count(f.name)) continue;
    unwritten.push_back(f.name);
  }
  EXPECT_TRUE(unwritten.empty()) << "read by the module, written by no window: " << ::testing::PrintToString(unwritten);
  // the test reads what it means to: fields of every tab are found
  for (const char* f : {"ConfirmPrinting", "ACHCompanyID", "POQuestion", "WCSurchargeAccount", "NoJobCost", "CanadaMode"})
    EXPECT_TRUE(read.count(f)) << f;
  for (const host::SettingEntry& e : host::companySetupEntries()) EXPECT_GE(systems.fieldIndex(e.field), 0) << e.field;
}

// Keys of the user's settings files that the module's windows write themselves when they close.
const std::set<std::string> kWrittenByTheirWindows = {
    "APVendors",           "APInvSortByDate",      "APVendorEntryWizard", "APTradeInvEntryWizard",
    "APSubInvEntryWizard", "APRetInvEntryWizard",  "PaySelectColorCoding", "IncludeJobInfoOnCheckStubs",
    "MOD:Reinsert",
};

// Every key of "TKSetup.ini" and "Tarnwick.ini" the module reads is written by Company, Options or by
// the window that reads it.
TEST(CompanySetupCoverage, EverySettingsFileKeyTheModuleReadsIsWritten) {
  const std::string folder = fs::temp_directory_path() / ("twk-options-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  host::saveUserOptions(folder, host::UserOptions{});
  std::set<std::string> written(kWrittenByTheirWindows);
  for (const char* file : {"TKSetup.ini", "Tarnwick.ini"}) {
    std::stringstream in(readText(fs::path(folder) / file));
    for (std::string line; std::getline(in, line);)
      if (const size_t eq = line.find('='); eq != std::string::npos && line[0] != '[') written.insert(line.substr(0, eq));
  }
  fs::remove_all(folder);
  const std::regex read(R"re(getIni\([^;]*?(?:"Kelvro Tarnwick"|kSection)\s*,\s*"([^"]+)")re");
  const std::regex wizard(R"re(wizardSetting\("([^"]+)"\))re");
  std::set<std::string> keys;
  for (const auto& [path, text] : moduleSources()) {
    for (const std::regex* r : {&read, &wizard})
      for (auto it = std::sregex_iterator(text.begin(), text.end(), *r); it != std::sregex_iterator(); ++it)
        keys.insert((*it)[1].str());
  }
  for (const char* k : {"Check Language", "AttachmentCaption", "API:HoldReason Case", "PaySelectColorCoding"})
    EXPECT_TRUE(keys.count(k)) << "the sources are read for " << k;
  for (const std::string& k : keys) EXPECT_TRUE(written.count(k)) << k << " is read by the module and written by no window";
}

class CompanySetupSave : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/twk-setup-XXXXXX";
    root_ = mkdtemp(tmpl);
    company_ = std::make_unique<host::Company>(root_ + "/co");
    company_->addUser("ADM", "s3cret-pass", "Ann", "Admin");
    company_->addUserEntry("ADM", clerk(), "clerks-pass-1");
    for (const char* a : {"1000", "2000", "5100"}) {
      twkap::GLMasterRecord g;
      g.Account = a;
      db::Buffer<twkap::GLMasterRecord> b("GLMaster");
      db::Access<twkap::GLMasterRecord> acc(b);
      acc.Open();
      b = g;
      ASSERT_EQ(acc.Insert(), db::Level::Benign);  // the chart is another subsystem's; its rows stand in here
    }
  }
  void TearDown() override {
    company_.reset();
    fs::remove_all(root_);
    twkap::applyCompanyModes(twkap::SystemsRecord{});
  }
  static host::UserEntry clerk() {
    host::UserEntry e;
    e.userId = "BOB";
    e.firstName = "Bob";
    return e;
  }
  // One column of the settings record, read in SQL.
  std::string stored(const std::string& column) {
    sqlite3* db = nullptr;
    std::string out = "?";
    if (sqlite3_open_v2(company_->databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = "SELECT \"" + column + "\" FROM \"Systems\"";
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
      } else {
        out = sqlite3_errmsg(db);
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  std::string root_;
  std::unique_ptr<host::Company> company_;
};

// A refused entry, or a user who is not an administrator, leaves every setting as it was.
TEST_F(CompanySetupSave, ARefusalNamesTheEntryAndLeavesTheRecord) {
  host::CompanySetup good = company_->setup();
  good["APAccount"] = "2000";
  good["ACHOriginRouting"] = "123000220";
  company_->saveSetup("ADM", good, company_->setup());
  ASSERT_EQ(stored("APAccount"), "2000");
  struct Case {
    const char* field;
    const char* value;
    const char* says;
  } cases[] = {
      {"APAccount", "5999", "Accounts payable (Ledger Accounts tab): Account 5999 is not a valid General Ledger account number"},
      {"ACHOriginRouting", "123000221", "is not a routing number"},
      {"ACHOriginRouting", "12300022", "is not a routing number"},
      {"NextPONumber", "4294967296", "The next PO number is a whole number from 0 to 4294967295"},
      {"CheckCopies", "256", "The copies of each check is a whole number from 0 to 9"},
      {"DefaultDueDays", "1000", "The due days is a whole number from 0 to 999"},
      {"DefaultDiscountRate", "100.5", "The discount rate % is a number from 0 to 100"},
      {"MinimumAmount1099", "600.001", "with at most 2 decimal places"},
      {"ACHCompanyID", "19-3123456", "letters and digits only"},
      {"ACHOriginName", "A NAME OF TWENTY-FOUR CH", "at most 23 characters"},
      {"State", "O1", "The state is two letters"},
      {"Province", "XX", "a province or territory"},
      {"POQuestion", "Y", "not one of its choices"},
  };
  for (const Case& c : cases) {
    host::CompanySetup bad = company_->setup();
    bad["CompanyName"] = "Changed";
    bad[c.field] = c.value;
    try {
      company_->saveSetup("ADM", bad, company_->setup());
      ADD_FAILURE() << c.field << " " << c.value << " was saved";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(stored("CompanyName"), "New Company") << c.field;
  }
  EXPECT_EQ(stored("APAccount"), "2000");
  EXPECT_EQ(stored("ACHOriginRouting"), "123000220");
  EXPECT_EQ(stored("NextPONumber"), "1") << "as the new company starts it, never wrapped";

  host::CompanySetup byClerk = company_->setup();
  byClerk["CompanyName"] = "Bob's Company";
  EXPECT_THROW(company_->saveSetup("BOB", byClerk, company_->setup()), std::invalid_argument);
  EXPECT_EQ(stored("CompanyName"), "New Company");
}

// Two administrators change the set-up at once: the second save is refused, not written over the first.
TEST_F(CompanySetupSave, AChangeSavedMeanwhileIsNotWrittenOver) {
  const host::CompanySetup opened = company_->setup();
  host::CompanySetup first = opened, second = opened;
  first["APAccount"] = "2000";
  second["Phone"] = "555-0100";
  company_->saveSetup("ADM", first, opened);
  try {
    company_->saveSetup("ADM", second, opened);
    ADD_FAILURE() << "written over";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("changed at another station"), std::string::npos) << e.what();
  }
  EXPECT_EQ(stored("APAccount"), "2000");
  EXPECT_EQ(stored("Phone"), "");
}

// The company's modes and the user's options, as saved, are what the globals say once the company is
// opened: one stored setting each.
TEST_F(CompanySetupSave, TheModesAndOptionsReachTheGlobalsTheModuleReads) {
  const std::string settings = root_ + "/settings";
  fs::create_directories(settings);
  struct Case {
    bool canada, jobCost, preview, remember;
    int jobIdLength, costCodeLength;
  } cases[] = {{true, false, false, true, 10, 10}, {false, true, true, false, 6, 4}, {false, true, false, true, 1, 1}};
  for (const Case& c : cases) {
    host::CompanySetup s = company_->setup();
    s["CanadaMode"] = c.canada ? "1" : "0";
    s["NoJobCost"] = c.jobCost ? "0" : "1";
    s.jobIdLength = c.jobIdLength;
    s.costCodeLength = c.costCodeLength;
    s.reportFooter = c.canada ? "Merci" : "Thank you";
    company_->saveSetup("ADM", s, company_->setup());
    EXPECT_EQ(twkap::canadianTaxes(), c.canada) << "set as the set-up is saved";
    host::UserOptions o;
    o.previewReports = c.preview;
    o.rememberEntries = c.remember;
    o.checkLanguage = c.canada ? "French" : "English";
    host::saveUserOptions(settings, o);
    twkap::Country = c.canada ? "" : "Canada";   // what another company left
    twkap::GENERIC = c.jobCost ? 1 : 0;
    company_->setGlobals("ADM", settings);
    EXPECT_EQ(twkap::canadianTaxes(), c.canada);
    EXPECT_EQ(twkap::GENERIC, c.jobCost ? 0 : 1);
    EXPECT_EQ(twkap::JobIDLen, c.jobIdLength);
    EXPECT_EQ(twkap::CostCodeLen, c.costCodeLength);
    EXPECT_EQ(twkap::ReportFooterMessage.str(), c.canada ? "Merci" : "Thank you");
    EXPECT_EQ(twkap::GLO.PrintPreview, c.preview ? 1 : 0);
    EXPECT_EQ(twkap::GLO.EasyAutoEntry, c.remember ? 1 : 0);
    EXPECT_EQ(rt::getIni(rt::iniPath("\\TKSetup.ini", settings), "Kelvro Tarnwick", "Check Language", ""),
              c.canada ? "French" : "English");
    EXPECT_EQ(twkap::GNAME.str(), "Tarnwick") << "the product's name in the module's messages";
  }
  EXPECT_EQ(stored("NoJobCost"), "0");
  EXPECT_EQ(stored("CanadaMode"), "0");
}

// A company of an earlier layout, whose record has no job-cost setting, keeps job cost.
TEST(CompanyModes, ABlankJobCostSettingMeansInstalled) {
  twkap::SystemsRecord s;
  EXPECT_TRUE(twkap::jobCostOf(s));
  EXPECT_FALSE(twkap::canadaModeOf(s));
  s.NoJobCost = 1;
  s.CanadaMode = 1;
  twkap::applyCompanyModes(s);
  EXPECT_EQ(twkap::GENERIC, 1);
  EXPECT_TRUE(twkap::canadianTaxes());
  twkap::applyCompanyModes(twkap::SystemsRecord{});
  EXPECT_EQ(twkap::GENERIC, 0);
  EXPECT_FALSE(twkap::canadianTaxes());
}

}  // namespace
