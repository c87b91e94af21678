/*
 * Splits paths into drive, directory, name and extension, changes single parts and puts them
 * together again. Split returns a flag for each part found, and the setters keep FLAGS in step
 * with later changes. The drive, directory and extension setters return 0 for a value they accept
 * and -1 for one they refuse.
 */
#include <gtest/gtest.h>

#include "twkap/frame/file_path_parts.h"

namespace twkap {
namespace {

struct SplitCase {
  const char* path;
  bool asFolder;
  const char *drive, *dir, *name, *ext;
  // A sum of bits: 16 drive, 8 directory, 4 name, 2 extension, 1 wildcard. C:\Temp read as a file
  // is 16 + 8 + 4 = 28, and *.pdf is 4 + 2 + 1 = 7.
  int16_t flags;
};

TEST(FilePathParts, SplitsPaths) {
  const SplitCase cases[] = {
      {"C:\\Temp", true, "C:", "\\Temp\\", "", "", 24},
      {"C:\\Temp", false, "C:", "\\", "Temp", "", 28},
      {"report", false, "", "", "report", "", 4},
      {"/tmp/out/Aging.pdf", false, "", "/tmp/out/", "Aging", ".pdf", 14},
      {"/tmp/out", true, "", "/tmp/out/", "", "", 8},
      {"  *.pdf  ", false, "", "", "*", ".pdf", 7},
      {"", true, "", "", "", "", 0},
      // Several dots: only the last one starts the extension; dots in folders are no extension.
      {"/tmp/out/Aging.2024.final.pdf", false, "", "/tmp/out/", "Aging.2024.final", ".pdf", 14},
      {"C:\\v1.2\\notes", false, "C:", "\\v1.2\\", "notes", "", 28},
      {"archive.tar.gz", false, "", "", "archive.tar", ".gz", 6},
      {"/tmp/a.b.c/", true, "", "/tmp/a.b.c/", "", "", 8},
      // A bare folder name takes a slash; a drive alone is a drive.
      {"reports", true, "", "reports/", "", "", 8},
      {"C:", false, "C:", "", "", "", 16},
  };
  for (const auto& c : cases) {
    FilePathParts p;
    EXPECT_EQ(p.Split(c.path, c.asFolder), c.flags) << c.path;
    EXPECT_EQ(p.GetDrive(), c.drive) << c.path;
    EXPECT_EQ(p.GetDirectory(), c.dir) << c.path;
    EXPECT_EQ(p.GetName(), c.name) << c.path;
    EXPECT_EQ(p.GetExt(), c.ext) << c.path;
  }
}

TEST(FilePathParts, PutsPathTogether) {
  FilePathParts p;
  p.Split("report");
  EXPECT_EQ(p.GetPath(), "report");
  EXPECT_EQ(p.SetDirectory("/var/tmp/"), 0);
  EXPECT_EQ(p.SetExt(".pdf"), 0);
  EXPECT_EQ(p.GetPath(), "/var/tmp/report.pdf");
  EXPECT_EQ(p.FLAGS, FilePathParts::kDirectory | FilePathParts::kName | FilePathParts::kExtension);
}

TEST(FilePathParts, SettersRefuseMalformedParts) {
  FilePathParts p;
  p.Split("C:\\out\\a.txt");
  // A refused value leaves the old part in place: an extension needs its dot, and a drive needs a
  // letter with a colon.
  EXPECT_EQ(p.SetExt("pdf"), -1);
  EXPECT_EQ(p.GetExt(), ".txt");
  EXPECT_EQ(p.SetDirectory("Temp\\"), -1);
  EXPECT_EQ(p.GetDirectory(), "\\out\\");
  EXPECT_EQ(p.SetDirectory(".\\out\\"), 0);
  EXPECT_EQ(p.SetDrive("1:"), -1);
  EXPECT_EQ(p.SetDrive("CD"), -1) << "a letter without its colon";
  EXPECT_EQ(p.SetDrive("D:"), 0);
  EXPECT_EQ(p.GetDrive(), "D:");
  // An empty drive is no error; it clears the part together with its flag.
  EXPECT_EQ(p.SetDrive(""), 0);
  EXPECT_FALSE(p.HasDrive());
  EXPECT_EQ(p.FLAGS & FilePathParts::kDrive, 0);
  p.SetName("");
  EXPECT_EQ(p.FLAGS & FilePathParts::kName, 0);
  EXPECT_EQ(p.GetPath(), ".\\out\\.txt");
}

}  // namespace
}  // namespace twkap
