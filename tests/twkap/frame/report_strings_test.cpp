#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "twkap/frame/report_strings.h"

namespace twkap {
namespace {

TEST(ReportDisplayStrings, ReadsSectionWithDefaultsAndLimits) {
  const auto dir = std::filesystem::path(PrivateTempFolder());
  const auto ini = dir / "CPCSRPTS.INI";
  {
    std::ofstream out(ini);
    out << "[Other]\nProgWinPctText=wrong\n[DISPLAY STRINGS 2.0]\nProgWinPctText = pct done\n"
        << "NothingToPrntText=" << std::string(80, 'x') << "\n"
        << "CancelPrvwPartialText=" << std::string(140, 'y') << "\n";
  }
  // the reports name the file alone, found in the current folder, whatever the length of its path
  struct InFolder {
    std::filesystem::path was = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path& d) { std::filesystem::current_path(d); }
    ~InFolder() { std::filesystem::current_path(was); }
  } here(dir);
  ReportDisplayStrings("CPCSRPTS.INI", "", "Preview", "Do you wish to PREVIEW this Report?");
  const auto& s = DisplayStrings();
  EXPECT_EQ(s.ProgWinPctText, "pct done");
  EXPECT_EQ(s.NothingToPrntText, std::string(63, 'x'));
  EXPECT_EQ(s.CancelPrvwPartialText, std::string(127, 'y'));
  EXPECT_EQ(s.ProgWinTitlePrvw, "Generating Report");
  EXPECT_EQ(s.AskPrvwDialogTitle, "Preview");
  EXPECT_EQ(s.ButtonYesNoIgnore, "&Yes|&No|&Ignore");
  std::filesystem::remove(ini);

  // Each way of naming the file reaches the file meant: a full path as it is, a name written with
  // backslashes in the folder it names under the current one.
  std::filesystem::create_directories(dir / "Reports");
  std::ofstream(dir / "Full.ini") << "[DISPLAY STRINGS 2.0]\nProgWinPctText=full path\n";
  std::ofstream(dir / "Reports" / "Sub.ini") << "[DISPLAY STRINGS 2.0]\nProgWinPctText=sub folder\n";
  const struct {
    std::string name, expected;
  } cases[] = {{(dir / "Full.ini").string(), "full path"},
               {"Reports\\Sub.ini", "sub folder"},
               {"Reports/Sub.ini", "sub folder"},
               {"Missing.ini", "% Completed"}};
  for (const auto& c : cases) {
    ReportDisplayStrings(c.name, "", "Preview", "Do you wish to PREVIEW this Report?");
    EXPECT_EQ(DisplayStrings().ProgWinPctText, c.expected) << c.name;
  }
  std::filesystem::remove(dir / "Full.ini");
  std::filesystem::remove_all(dir / "Reports");
}

TEST(ReportDisplayStrings, BlankFileNameReadsWinIni) {
  std::string asked;
  ReportDisplayStrings("   ", "user", "T", "Q",
                       [&](const std::string& file, const std::string& section,
                           const std::string& key, const std::string& dflt) {
                         asked = file;
                         EXPECT_EQ(section, "DISPLAY STRINGS 2.0");
                         return key == "ButtonOk" ? std::string("&OK") : dflt;
                       });
  EXPECT_EQ(asked, "WIN.INI");
  EXPECT_EQ(DisplayStrings().ButtonOk, "&OK");
  EXPECT_EQ(DisplayStrings().ProgWinUsrText, "user");
  EXPECT_EQ(DisplayStrings().AskPrvwDialogText, "Q");
}

// The report's own temporary files (its PDF before it is mailed, the engine's page files) go to
// a folder of the user's alone.
TEST(PrivateTempFolder, IsTheUsersAlone) {
  struct stat st{};
  ASSERT_EQ(::stat(PrivateTempFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace twkap
