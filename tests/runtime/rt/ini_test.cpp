/*
 * Exercises the settings-file functions on real files: a test writes bytes with spit or
 * rt::putIni, then checks either the value rt::getIni returns or the exact bytes slurp reads back.
 * The byte checks pin down line ends and blank lines that a value check would miss. Path mapping
 * is tested on names alone. Later tests cover what a write means to others: file modes, a second
 * process writing the same file, and the process-wide creation mask.
 */
#include "rt/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "rt/tempfiles.h"

namespace fs = std::filesystem;

namespace {

// Binary mode leaves \r\n as it stands, so layout checks compare the true bytes.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of this statement, so the content is written out before
// the next call opens the file.
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

class IniTest : public ::testing::Test {
 protected:
  fs::path dir = rt::makeTempSubfolder("ini");
  // Only the path is set here, so a test starts without the file. It is built from dir, which must
  // stay declared first.
  fs::path file = dir / "Tarnwick.ini";
};

TEST(IniPath, MapsModuleNames) {
  // A leading backslash or a bare name lands in the folder, while a leading dot and backslash
  // means the current directory. Trailing blanks are cut.
  const fs::path folder = "/data/ini";
  const fs::path cwd = fs::current_path();
  struct Case {
    const char* name;
    fs::path expected;
  } cases[] = {
      {"\\Tarnwick.ini", folder / "Tarnwick.ini"},
      {"\\NetNotify.ini", folder / "NetNotify.ini"},
      {".\\twkap.INI", cwd / "twkap.INI"},
      {"CPCSRPTS.INI", folder / "CPCSRPTS.INI"},
      {"\\sub\\x.ini", folder / "sub" / "x.ini"},
      {"\\TKSetup.ini   ", folder / "TKSetup.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::iniPath(c.name, folder), c.expected) << c.name;
  EXPECT_EQ(rt::iniPath("WIN.INI"), cwd / "WIN.INI");
}

TEST(IniPath, RefusesNamesThatLeaveTheFolder) {
  // The fourth name goes down one level and up two, so it ends above the folder although it starts
  // inside. Blanks or a lone backslash leave no file name.
  for (const char* bad : {"\\..\\etc\\passwd", "..\\x.ini", ".\\..\\x.ini", "\\a\\..\\..\\x", "", "   ", "\\"})
    EXPECT_THROW(rt::iniPath(bad, "/data/ini"), std::invalid_argument) << bad;
  EXPECT_THROW(rt::iniPath("\\Tarnwick.ini"), std::invalid_argument);  // no folder given
}

TEST_F(IniTest, ReadsWithDefaultsAndIgnoresCase) {
  // The same key stands in two sections, so a lookup that ignored the section would mix up 10 and
  // 01. The blank after 10 is dropped, but blanks inside quotes belong to the value.
  spit(file, "; settings\n[Kelvro Tarnwick]\nAPVendors = 10 \nQuoted=\"  a b  \"\n\n[Other]\nAPVendors=01\n");
  EXPECT_EQ(rt::getIni(file, "kelvro tarnwick", "apvendors"), "10");
  EXPECT_EQ(rt::getIni(file, "OTHER", "APVendors"), "01");
  EXPECT_EQ(rt::getIni(file, "Kelvro Tarnwick", "Quoted"), "  a b  ");
  EXPECT_EQ(rt::getIni(file, "Kelvro Tarnwick", "Missing", "11"), "11");
  EXPECT_EQ(rt::getIni(file, "Nowhere", "APVendors", "x"), "x");
  EXPECT_EQ(rt::getIni(dir / "none.ini", "S", "K", "dflt"), "dflt");
  EXPECT_FALSE(fs::exists(dir / "none.ini"));  // reading creates nothing
}

TEST_F(IniTest, ByteOrderMarkBeforeTheFirstSection) {
  spit(file, "\xEF\xBB\xBF[Kelvro Tarnwick]\r\nAPVendors=10\r\n");
  EXPECT_EQ(rt::getIni(file, "Kelvro Tarnwick", "APVendors"), "10");
  // Rewriting the value must keep both the three mark bytes and the \r\n line ends.
  ASSERT_TRUE(rt::putIni(file, "Kelvro Tarnwick", "APVendors", "11"));
  EXPECT_EQ(slurp(file), "\xEF\xBB\xBF[Kelvro Tarnwick]\r\nAPVendors=11\r\n");
}

TEST_F(IniTest, CutsValuesAtTheCallersLengthByCharacters) {
  ASSERT_TRUE(rt::putIni(file, "S", "K", "Zürich-Straße"));
  // Two characters here are three bytes in UTF-8; a cut by bytes would split the second letter.
  EXPECT_EQ(rt::getIni(file, "S", "K", "", 2), "Zü");
  // Length 0 means an empty result, not "no limit".
  EXPECT_EQ(rt::getIni(file, "S", "K", "", 0), "");
  EXPECT_EQ(rt::getIni(file, "S", "missing", "abcdef", 3), "abc");
}

TEST_F(IniTest, WriteCreatesFileAndKeepsOtherContent) {
  ASSERT_TRUE(rt::putIni(file, "Kelvro Tarnwick", "APInvSortByDate", "1"));
  EXPECT_EQ(slurp(file), "[Kelvro Tarnwick]\nAPInvSortByDate=1\n");

  spit(file, "; keep me\r\n[Kelvro Tarnwick]\r\nAPVendors=11\r\n\r\n[UpdateAPInv]\r\nX=1\r\n");
  ASSERT_TRUE(rt::putIni(file, "KELVRO TARNWICK", "apvendors", "10"));
  ASSERT_TRUE(rt::putIni(file, "Kelvro Tarnwick", "New", "v"));
  ASSERT_TRUE(rt::putIni(file, "Brand New", "K", "z"));
  // The old key keeps its spelling although it was written as "apvendors". A new key goes after
  // the last key of its section, before the blank line, and a new section goes to the end. Added
  // lines take the file's \r\n.
  EXPECT_EQ(slurp(file),
            "; keep me\r\n[Kelvro Tarnwick]\r\nAPVendors=10\r\nNew=v\r\n\r\n[UpdateAPInv]\r\nX=1\r\n"
            "\r\n[Brand New]\r\nK=z\r\n");
}

TEST_F(IniTest, ValuesRoundTripAndCannotInjectLines) {
  for (std::string v : {"", "plain", " padded ", "\"quoted\"", "a=b;c", "[x]"}) {
    ASSERT_TRUE(rt::putIni(file, "S", "K", v));
    // The default differs from all the values, so an empty stored value cannot be mistaken for a
    // missing key.
    EXPECT_EQ(rt::getIni(file, "S", "K", "dflt"), v) << v;
  }
  // Line breaks become blanks, so the text stays one value and starts no section.
  ASSERT_TRUE(rt::putIni(file, "S", "K", "one\n[Evil]\nK=2"));
  EXPECT_EQ(rt::getIni(file, "S", "K"), "one [Evil] K=2");
  EXPECT_EQ(rt::getIni(file, "Evil", "K", "none"), "none");
  // These names are empty or hold characters that would change how the line is read back, such as
  // ] in a section or = in a key.
  for (auto [sec, key] : {std::pair{"", "K"}, {"S", ""}, {"a]b", "K"}, {"S", "a=b"}, {"S", "a\nb"}, {"S", "[K"}})
    EXPECT_THROW(rt::putIni(file, sec, key, "v"), std::invalid_argument) << sec << "/" << key;
}

TEST_F(IniTest, RemoveKey) {
  ASSERT_TRUE(rt::putIni(file, "S", "A", "1"));
  ASSERT_TRUE(rt::putIni(file, "S", "B", "2"));
  ASSERT_TRUE(rt::removeIniKey(file, "s", "a"));
  EXPECT_EQ(slurp(file), "[S]\nB=2\n");
  // A key that is already absent, even with its file, counts as removed.
  EXPECT_TRUE(rt::removeIniKey(dir / "none.ini", "S", "A"));
}

TEST_F(IniTest, WriteKeepsModeAndReportsFailure) {
  ASSERT_TRUE(rt::putIni(file, "S", "A", "1"));
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(rt::putIni(file, "S", "A", "2"));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::string error;
  EXPECT_FALSE(rt::putIni(dir / "no-such-folder" / "x.ini", "S", "K", "v", &error));
  EXPECT_FALSE(error.empty());
  for (const auto& e : fs::directory_iterator(dir))  // no temporaries left behind
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(IniTest, ConcurrentWritersInTwoProcessesLoseNoKeys) {
  constexpr int kKeys = 60;
  // Returns a result instead of asserting, because a gtest failure recorded in the child would not
  // reach the parent.
  auto writeKeys = [&](const char* who) {
    for (int i = 0; i < kKeys; ++i)
      if (!rt::putIni(file, "Shared", std::string(who) + std::to_string(i), std::to_string(i))) return false;
    return true;
  };
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // _exit skips the exit handlers and static destructors that the child copied from the test
  // process.
  if (pid == 0) _exit(writeKeys("child") ? 0 : 1);
  EXPECT_TRUE(writeKeys("parent"));
  int status = 0;
  // Both writers must be finished before the keys are read. A lost update would show as a missing
  // key.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(rt::getIni(file, "Shared", "parent" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(rt::getIni(file, "Shared", "child" + std::to_string(i)), std::to_string(i));
  }
}

// The mode of a new settings file comes from the creation mask, read without changing it: a
// mask set to 0 for a moment would give files made by other threads meanwhile every permission.
TEST(IniFiles, NewFilesLeaveTheCreationMaskAlone) {
  const mode_t mask = rt::creationMask();
  // With a mask of 0 the watcher could not tell a momentary reset from the normal state.
  ASSERT_NE(mask, 0u);
  std::atomic<bool> done{false};
  std::atomic<long> changed{0};
  std::thread watcher([&] {
    while (!done)
      if (rt::creationMask() != mask) ++changed;
  });
  fs::create_directories("masks");
  for (int i = 0; i < 300; ++i) rt::putIni("masks/s" + std::to_string(i) + ".ini", "Window", "Width", "10");
  done = true;
  watcher.join();
  EXPECT_EQ(changed, 0);
  struct stat st {};
  ASSERT_EQ(stat("masks/s0.ini", &st), 0);
  // With a mask of 022, for example, this expects 0666 & ~022 = 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(FilesBeside, AreNewPrivateToTheMaskAndNeverReused) {
  fs::create_directories("beside");
  const mode_t mask = rt::creationMask();
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string f = rt::makeFileBeside("beside/out.pdf", i % 2 ? 0600 : 0666);
    EXPECT_EQ(f.rfind("beside/out.pdf.part-", 0), 0u) << f;
    struct stat st {};
    // lstat does not follow links, so the check below is about the entry itself.
    ASSERT_EQ(lstat(f.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, (i % 2 ? 0600u : 0666u) & ~mask);
    names.insert(f);
  }
  // A repeated name would collapse in the set and leave fewer than 20.
  EXPECT_EQ(names.size(), 20u);
  EXPECT_THROW(rt::makeFileBeside("no-such-folder/out.pdf"), std::system_error);
}

}  // namespace
