#include "rt/tempfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(TempFiles, FolderIsPrivateAndFilesAreUnique) {
  const std::string dir = rt::tempFolder();
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(rt::tempFolder(), dir);

  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    std::string f = rt::makeTempFile(i % 2 ? "pdf" : ".wmf", "page");
    EXPECT_EQ(fs::path(f).parent_path(), fs::path(dir));
    EXPECT_TRUE(fs::is_regular_file(f));
    EXPECT_EQ(fs::path(f).extension(), i % 2 ? ".pdf" : ".wmf");
    EXPECT_EQ(fs::path(f).filename().string().rfind("page-", 0), 0u);
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    names.insert(f);
  }
  EXPECT_EQ(names.size(), 50u);
}

TEST(TempFiles, HostileExtensionAndPrefixStayInsideTheFolder) {
  std::string f = rt::makeTempFile("../../etc/x", "../evil");
  EXPECT_EQ(fs::path(f).parent_path(), fs::path(rt::tempFolder()));
  EXPECT_EQ(f.find(".."), std::string::npos);
}

TEST(TempFiles, RemoveTakesEverythingAndANewFolderFollows) {
  const std::string dir = rt::tempFolder();
  rt::makeTempFile("txt");
  std::string sub = rt::makeTempSubfolder();
  EXPECT_TRUE(fs::is_directory(sub));
  rt::removeTempFiles();
  EXPECT_FALSE(fs::exists(dir));
  const std::string again = rt::tempFolder();
  EXPECT_TRUE(fs::is_directory(again));
}

TEST(TempFiles, FolderIsRemovedAtProcessExit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  rt::tempFolder();  // the child must make its own folder, not reuse the parent's
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    std::string f = rt::makeTempFile("tmp");
    std::string dir = rt::tempFolder() + "\n";
    (void)!write(fds[1], dir.data(), dir.size());
    close(fds[1]);
    std::exit(0);
  }
  close(fds[1]);
  std::string dir;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) dir.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_FALSE(dir.empty());
  dir.pop_back();
  EXPECT_NE(dir, rt::tempFolder());
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(fs::is_directory(rt::tempFolder()));  // the parent's folder survives the child
}

}  // namespace
