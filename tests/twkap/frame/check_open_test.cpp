/*
 * Runs CheckOpen on the APLimits file of a fresh company database and checks what is reported when
 * that file is absent, already open, laid out differently or locked. A recording presenter
 * replaces the warning dialog and answers with the message's default button, so no test waits for
 * input. Each failing case expects false, one warning title, a file left closed and a closing text
 * whose wording can differ from the title.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "command.h"
#include "file_held_elsewhere.h"
#include "db/file.h"
#include "twkap/frame/check_open.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/standard_warning.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap {
namespace {

// Access_APLimits, the current database and the presenter outlive a test, so TearDown has to put
// all three back.
class CheckOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = PrivateTempFolder() + "/checkopen_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
    std::filesystem::remove(path);
    ASSERT_EQ(company.Open(path), db::Level::Benign);
    db::Database::setCurrent(&company);
    SetWarningPresenter([this](const WarningMessage& m) {
      shown.push_back(m.title);
      texts.push_back(m.text);
      return m.defaultButton;
    });
  }
  void TearDown() override {
    // The file is closed first, while the database it was opened in is still there; the current
    // pointer is cleared before its target closes.
    Access_APLimits.Close();
    db::Database::setCurrent(nullptr);
    company.Close();
    SetWarningPresenter(nullptr);
    std::filesystem::remove(path);
  }
  std::string path;
  db::Database company;
  std::vector<std::string> shown, texts;
};

TEST_F(CheckOpenTest, CreatesMissingFileWhenAsked) {
  EXPECT_TRUE(CheckOpen(Access_APLimits, 1));
  EXPECT_EQ(db::errorCode(), 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(CheckOpen(Access_APLimits, 1));  // already open
  // Already open counts as success: the result stays true, and only the error code tells the two
  // calls apart.
  EXPECT_EQ(db::errorCode(), db::FileAlreadyOpen);
  EXPECT_TRUE(shown.empty());
}

TEST_F(CheckOpenTest, MissingFileWithoutCreateEndsTheRun) {
  EXPECT_FALSE(CheckOpen(Access_APLimits));
  EXPECT_EQ(shown, std::vector<std::string>{"File Access Error"});
  EXPECT_FALSE(Access_APLimits.isOpen());
  EXPECT_EQ(LastWarningClosingText(), "Disk Error");
}

// A create flag other than 1 creates nothing: "File Creation Error" ends the run.
TEST_F(CheckOpenTest, AMissingFileWithAnotherCreateFlagIsNotCreated) {
  EXPECT_FALSE(CheckOpen(Access_APLimits, 0));
  EXPECT_EQ(shown, std::vector<std::string>{"File Creation Error"});
  EXPECT_FALSE(Access_APLimits.isOpen());
  EXPECT_EQ(LastWarningClosingText(), "File Creation Error!");
}

TEST_F(CheckOpenTest, AnOpenedFileLeavesNoClosingText) {
  // The closing text is kept between calls, so it is set first; a text from an earlier failure
  // could otherwise be read below.
  EndRunWith("");
  EXPECT_TRUE(CheckOpen(Access_APLimits, 1));
  EXPECT_EQ(LastWarningClosingText(), "");
}

TEST_F(CheckOpenTest, AFileOfAnotherLayoutEndsTheRunAsInvalid) {
  if (db::Database::current() && db::Database::current()->isServer())
    GTEST_SKIP() << "a property of the company file";
  // Another program left a table of the file's name with a layout of its own.
  twk_test::commandOutput("sqlite3 '" + path + "' 'CREATE TABLE APLimits (Something TEXT)'");
  // The table list proves that the statement above ran; without the tool there would be no foreign
  // table, and CheckOpen would meet a missing file instead.
  if (twk_test::commandOutput("sqlite3 '" + path + "' '.tables'").find("APLimits") == std::string::npos)
    GTEST_SKIP() << "the sqlite3 tool is not available";
  EXPECT_FALSE(CheckOpen(Access_APLimits, 1));
  EXPECT_EQ(shown, std::vector<std::string>{"Invalid File"});
  EXPECT_FALSE(Access_APLimits.isOpen());
  EXPECT_EQ(LastWarningClosingText(), "Invalid File!");
}

// Another station (a process of its own) holds the company file in a unit of work longer than the
// making of a missing file waits: the file cannot be made, "File Creation Error" ends the run.
TEST_F(CheckOpenTest, AFileThatCannotBeMadeWhileAnotherStationWritesEndsTheRun) {
  if (db::Database::current() && db::Database::current()->isServer())
    GTEST_SKIP() << "a property of the company file";
  twk_test::FileHeldElsewhere other(path);
  ASSERT_TRUE(other.held());
  // The result is kept and checked only after the release, so the other process has let go of the
  // database before the later checks read it.
  const bool opened = CheckOpen(Access_APLimits, 1);
  EXPECT_TRUE(other.release()) << "the other station";
  EXPECT_FALSE(opened);
  EXPECT_EQ(shown, std::vector<std::string>{"File Creation Error"});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("opening created file:APLimits"), std::string::npos) << texts[0];
  EXPECT_FALSE(Access_APLimits.isOpen());
  EXPECT_EQ(LastWarningClosingText(), "File Creation Error!");
  EXPECT_FALSE(company.fileExists("APLimits")) << "nothing made";
}

}  // namespace
}  // namespace twkap
