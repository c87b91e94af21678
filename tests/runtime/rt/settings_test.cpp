/*
 * Checks the settings manager, which binds a file name once in Init and then reads and writes
 * values and window places through it. Some results are confirmed with rt::getIni or the file
 * system, to show that they really reach the file. The last test covers the manager that is
 * current for the whole process, which must be put back before the test ends.
 */
#include "rt/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "rt/ini.h"
#include "rt/tempfiles.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  fs::path dir = rt::makeTempSubfolder("settings");
};

TEST_F(SettingsTest, FetchAndUpdateValues) {
  rt::INIClass ini;
  ini.Init("\\TKSetup.ini", 0, 0, dir);
  EXPECT_EQ(ini.FileName(), dir / "TKSetup.ini");
  EXPECT_EQ(ini.Fetch("Kelvro Tarnwick", "Check Language", "English"), "English");
  EXPECT_TRUE(ini.Update("Kelvro Tarnwick", "Check Language", "French"));
  EXPECT_TRUE(ini.Update("Kelvro Tarnwick", "APVendorEntryWizard", 1));
  EXPECT_EQ(ini.Fetch("kelvro tarnwick", "check language", "English"), "French");
  // Reads past the manager: the number 1 is stored as the text "1".
  EXPECT_EQ(rt::getIni(dir / "TKSetup.ini", "Kelvro Tarnwick", "APVendorEntryWizard"), "1");
  EXPECT_EQ(ini.Fetch("Kelvro Tarnwick", "Check Language", "", 3), "Fre");
}

TEST_F(SettingsTest, ModuleFileIsResolvedAgainstTheCurrentFolderAtInit) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  rt::INIClass ini;
  ini.Init(".\\twkap.INI");
  // Going back before the checks proves that Init fixed the full path; a name resolved later would
  // end up in the old folder.
  fs::current_path(old);
  // current_path may report the folder with links resolved, so the expected path is made canonical
  // too.
  EXPECT_EQ(ini.FileName(), fs::canonical(dir) / "twkap.INI");
  EXPECT_TRUE(ini.Update("S", "K", "v"));
  EXPECT_TRUE(fs::exists(dir / "twkap.INI"));
  EXPECT_THROW(ini.Init("\\..\\twkap.INI", 0, 0, dir), std::invalid_argument);
}

TEST_F(SettingsTest, WindowPlacesByProcedure) {
  rt::INIClass ini;
  ini.Init("\\twkap.INI", 0, 0, dir);
  // Distinct values show that a failed Fetch leaves the caller's place as it was.
  rt::WindowPlace place{5, 6, 7, 8, false};
  EXPECT_FALSE(ini.Fetch("BrowseAPVendor", place));
  EXPECT_EQ(place, (rt::WindowPlace{5, 6, 7, 8, false}));
  ASSERT_TRUE(ini.Update("BrowseAPVendor", rt::WindowPlace{-10, 20, 640, 480, true}));
  ASSERT_TRUE(ini.Update("DeactivateVendors", rt::WindowPlace{1, 2, 3, 4, false}));
  rt::WindowPlace got;
  ASSERT_TRUE(ini.Fetch("BrowseAPVendor", got));
  EXPECT_EQ(got, (rt::WindowPlace{-10, 20, 640, 480, true}));
  ASSERT_TRUE(ini.Fetch("DeactivateVendors", got));
  EXPECT_EQ(got, (rt::WindowPlace{1, 2, 3, 4, false}));
  // A damaged or partial place is not used.
  ASSERT_TRUE(ini.Update("BrowseAPVendor", "Width", "wide"));
  got = {};
  EXPECT_FALSE(ini.Fetch("BrowseAPVendor", got));
  EXPECT_EQ(got, rt::WindowPlace{});
}

TEST_F(SettingsTest, CurrentManagerAndClosedManager) {
  rt::INIClass closed;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.Fetch("S", "K", "dflt"), "dflt");
  EXPECT_FALSE(closed.Update("S", "K", "v"));
  rt::WindowPlace place;
  EXPECT_FALSE(closed.Update("Proc", place));

  EXPECT_FALSE(rt::settings().IsOpen());
  rt::INIClass host;
  host.Init("\\host.ini", 0, 0, dir);
  // Returns the previous manager, here none, so a caller can restore it.
  EXPECT_EQ(rt::setSettings(&host), nullptr);
  EXPECT_EQ(&rt::settings(), &host);
  // host is a local object, so it must be unset before it goes out of scope and leaves the process
  // pointing at it.
  EXPECT_EQ(rt::setSettings(nullptr), &host);
  EXPECT_FALSE(rt::settings().IsOpen());
}

}  // namespace
