// The rule for a check form file: a name in the company's form folder, or a full path inside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "twkap/check_layouts/user_form_file.h"

namespace {

namespace fs = std::filesystem;
using namespace twkap::check_layouts;

// Builds a throwaway company folder for each test, with two forms inside its form folder, one file
// beside that folder and a link leading out to it. The process id in the name keeps test programs
// running at the same time apart.
class CheckFormFileRule : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("twk-formfile-" + std::to_string(::getpid()));
    fs::create_directories(data_ / "Forms" / "Bank");
    std::ofstream(data_ / "Forms" / "Check.twkform") << "twkform 1\n";
    std::ofstream(data_ / "Forms" / "Bank" / "Laser.twkform") << "twkform 1\n";
    // This file really exists, so a refusal of it comes from where it lies and not from its
    // absence.
    std::ofstream(data_ / "Outside.twkform") << "twkform 1\n";
    fs::create_symlink(data_ / "Outside.twkform", data_ / "Forms" / "Link.twkform");
  }
  // remove_all deletes the link itself and does not follow it.
  void TearDown() override { fs::remove_all(data_); }
  // An empty name gives the form folder itself with a trailing separator, which the cases below
  // expect to be refused.
  std::string forms(const std::string& name) const { return (data_ / "Forms" / name).string(); }
  fs::path data_;
};

TEST_F(CheckFormFileRule, NamesAndFullPathsInsideTheFormFolder) {
  // An admitted file comes back as a name relative to the form folder, without trailing blanks or
  // dot steps: "./Bank/../Check.twkform" becomes "Check.twkform". The folder "Bank" is inside but
  // is not a file, so it counts as not existing.
  const struct {
    std::string file, name, says;  // says: empty when admitted, else a part of the message
  } cases[] = {
      {"Check.twkform", "Check.twkform", ""},
      {"Check.twkform   ", "Check.twkform", ""},
      {"Bank/Laser.twkform", "Bank/Laser.twkform", ""},
      {"./Bank/../Check.twkform", "Check.twkform", ""},
      {forms("Check.twkform"), "Check.twkform", ""},
      {forms("Bank/Laser.twkform"), "Bank/Laser.twkform", ""},
      {"", "", "No check form file is set for checking account 1000"},
      {"   ", "", "No check form file is set for checking account 1000"},
      {"Missing.twkform", "", "Sheetsmith filename: Missing.twkform does not exist."},
      {forms("Missing.twkform"), "", "does not exist."},
      {"../Outside.twkform", "", "is not inside the company's form folder"},
      {(data_ / "Outside.twkform").string(), "", "is not inside the company's form folder"},
      {"/etc/passwd", "", "is not inside the company's form folder"},
      {"C:\\Forms\\Check.twkform", "", "is not inside the company's form folder"},
      {forms(""), "", "is not inside the company's form folder"},
      {"Bank", "", "does not exist."},
      {"Link.twkform", "", "leads outside the company's form folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.file + "\"");
    // The last argument says whose form it is, and each refusal must repeat it.
    const CheckFormFile f = existingCheckFormFile(data_.string(), c.file, "checking account 1000");
    if (c.says.empty()) {
      EXPECT_EQ(f.problem, "");
      EXPECT_EQ(f.name, c.name);
      // Comparing as paths ignores doubled separators, but dot steps must already be resolved in
      // the returned path.
      EXPECT_EQ(fs::path(f.path), fs::path(forms(c.name)).lexically_normal());
    } else {
      EXPECT_NE(f.problem.find(c.says), std::string::npos) << f.problem;
      EXPECT_NE(f.problem.find("checking account 1000"), std::string::npos) << f.problem;
    }
  }
}

TEST_F(CheckFormFileRule, ANewNameNeedsNoFile) {
  // the designer saves under a name that does not exist yet
  const CheckFormFile f = checkFormFileName(data_.string(), "New.twkform");
  // Only the place is judged here, not whether the file exists, yet a name that climbs out of the
  // folder is still refused.
  EXPECT_EQ(f.problem, "");
  EXPECT_EQ(f.path, forms("New.twkform"));
  EXPECT_NE(checkFormFileName(data_.string(), "../New.twkform").problem, "");
}

}  // namespace
