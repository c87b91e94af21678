// Stored images (attachments, a check run's checks): a new owner-only file of the company's stored
// files, written through the one file-writing routine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "planted_targets.h"
#include "suite/vendor_services/images.h"

namespace {

namespace fs = std::filesystem;

TEST(StoredImages, ANewOwnerOnlyFileNeverOverAnotherNorTheCompanysOwn) {
  twk_test::PlantedTargets planted("stored-images");
  const fs::path source = planted.root() / "check.pdf";
  std::ofstream(source) << "%PDF check";
  for (const auto& t : planted.targets()) {
    EXPECT_FALSE(suite::STOREIMAGEFILE(source.string(), t.path)) << t.what;
    EXPECT_EQ(planted.changed(), "") << t.what;
  }
  const fs::path attachments = planted.root() / "company" / "Attachments";
  fs::create_directories(attachments);
  rt::guardCompanyFiles(attachments.string());
  const fs::path stored = attachments / "GLTrans-1.pdf";
  ASSERT_TRUE(suite::STOREIMAGEFILE(source.string(), stored.string()));
  struct stat st {};
  ASSERT_EQ(::stat(stored.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(suite::STOREIMAGEFILE(source.string(), stored.string())) << "an image already stored is kept";
  // a report the user saves into the stored files' folder is refused there
  EXPECT_NE(rt::writeTargetProblem((attachments / "report.pdf").string()), "");
}

}  // namespace
