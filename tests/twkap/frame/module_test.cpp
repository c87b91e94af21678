#include <gtest/gtest.h>

#include <filesystem>

#include "suite/siblings.h"
#include "twkap/frame/module.h"

namespace twkap {
namespace {

class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_only::ResetEntryFlags();
    suite::ResetSiblings();
    rt::setErrors(&Module().errorHandler);
    rt::setSettings(&Module().settings);
  }
  void TearDown() override { SetUp(); }
};

std::vector<std::string> Expected(const char* suffix) {
  std::vector<std::string> v;
  for (auto m : suite::kSiblingModules) v.push_back(std::string(m) + suffix);
  return v;
}

TEST_F(ModuleEntryTest, LoadBuildsTheModuleObjects) {
  EXPECT_EQ(Module().spellLanguage, "en_US");
  EXPECT_NE(Module().spellSettingsFile.find("sol.ini"), std::string::npos);
  EXPECT_TRUE(Module().fuzzy.Inited());
  EXPECT_EQ(Module().fuzzy.Option(suite::FuzzyClass::kNoCase), 1);
  EXPECT_EQ(Module().fuzzy.Option(suite::FuzzyClass::kWordOnly), 0);
  EXPECT_EQ(Module().autoEntry.StoreFile(), "EasyAutoEntry");  // in the company's database
}

TEST_F(ModuleEntryTest, LoadFindsItsFilesInTheProcesssOwnFolder) {
  // The library is loaded before main; every test process is started in a scratch folder of its own,
  // so the files the module resolves at load (its settings, the spell checker's settings) are that
  // process's, never one file shared by tests running in parallel.
  const auto here = std::filesystem::canonical(std::filesystem::current_path());
  EXPECT_EQ(std::filesystem::path(Module().spellSettingsFile).parent_path(), here);
  EXPECT_EQ(Module().settings.FileName().parent_path(), here);
}

TEST_F(ModuleEntryTest, InitWithNullsKeepsModuleObjects) {
  INIT(nullptr, nullptr);
  EXPECT_EQ(&rt::errors(), &Module().errorHandler);
  EXPECT_EQ(&rt::settings(), &Module().settings);
  EXPECT_EQ(suite::SiblingCalls(), Expected(":INIT"));
  for (auto m : suite::kSiblingModules) {
    EXPECT_EQ(suite::Sibling(m).errors, nullptr);
    EXPECT_EQ(suite::Sibling(m).settings, nullptr);
  }
}

TEST_F(ModuleEntryTest, InitKeepsTheModulesSettingsInTheHostsWorkingFolder) {
  // The test runs in a scratch folder; the module's settings file follows it there at INIT.
  INIT(nullptr, nullptr);
  rt::WindowPlace place;
  place.x = 12;
  place.y = 34;
  place.width = 300;
  place.height = 200;
  Module().settings.Update("SomeWindow", place);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::current_path() / "twkap.INI"));
}

TEST_F(ModuleEntryTest, InitAdoptsHostObjectsOnce) {
  rt::ErrorClass host;
  rt::ErrorClass other;
  rt::INIClass otherSettings;
  INIT(&host, nullptr);
  EXPECT_EQ(&rt::errors(), &host);
  EXPECT_EQ(&rt::settings(), &Module().settings);
  EXPECT_EQ(suite::Sibling("twkpr").errors, &host);
  EXPECT_EQ(suite::Sibling("twkpr").settings, nullptr);
  INIT(&other, &otherSettings);  // a second call changes nothing and calls no sibling
  EXPECT_EQ(&rt::errors(), &host);
  EXPECT_EQ(&rt::settings(), &Module().settings);
  EXPECT_EQ(suite::SiblingCalls().size(), suite::kSiblingModules.size());
}

TEST_F(ModuleEntryTest, KillClosesSiblingsOnceAndIndependentlyOfInit) {
  KILL();
  KILL();
  EXPECT_EQ(suite::SiblingCalls(), Expected(":KILL"));
  INIT(nullptr, nullptr);  // INIT after KILL still runs when it had not run
  EXPECT_TRUE(suite::Sibling("twkdata").initialised);
  EXPECT_TRUE(suite::Sibling("twkdata").closed);
}

TEST(NetTrace, SwitchesDecideTheTrace) {
  EXPECT_FALSE(NetTraceSwitch({}));
  EXPECT_TRUE(NetTraceSwitch({"/netall"}));
  EXPECT_TRUE(NetTraceSwitch({"/NetTalkLog"}));
  EXPECT_FALSE(NetTraceSwitch({"/netall", "/netnolog"}));
  EXPECT_FALSE(NetTraceSwitch({"/netallx"}));
  // Given to the host as --twkap-NAME.
  EXPECT_EQ(ModuleSwitches({"--data", "x", "--twkap-netall", "/neterrors"}),
            (std::vector<std::string>{"--data", "x", "/netall", "/neterrors"}));
  EXPECT_TRUE(NetTraceSwitch(ModuleSwitches({"--twkap-NetAll"})));
  EXPECT_FALSE(NetTraceSwitch(ModuleSwitches({"--twkap-netall", "--twkap-netnolog"})));
  EXPECT_EQ(NetTraceLines(false).size(), 4u);
  EXPECT_EQ(NetTraceLines(true).back(), "[Nettalk Template] Closing Down NetTalk (Object) version 12.05");
  EXPECT_TRUE(NetTraceLines(false)[1].ends_with("10000"));
}

}  // namespace
}  // namespace twkap
