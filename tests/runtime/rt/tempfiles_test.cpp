/*
 * Checks the per-process temporary folder: its privacy, the names of files in it, and its removal
 * on request, at exit, or by a later process. Removal can only be seen from outside, so these
 * tests fork children that report their folder through a pipe, and the parent looks once the child
 * has ended. The tests share one process-wide folder, and the last one redirects TMPDIR and has to
 * restore it.
 */
#include "rt/tempfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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
  // Asking again must return the same folder, not make another.
  EXPECT_EQ(rt::tempFolder(), dir);

  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    // The extension may come with or without its dot; the file gets exactly one.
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
  // After removal the next request makes a folder instead of returning the old path.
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
    // std::exit, not _exit, because the removal under test happens during normal process exit.
    std::exit(0);
  }
  // While the parent held this end open, the read loop below would never see the end of the pipe.
  close(fds[1]);
  std::string dir;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) dir.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // The child reports its folder before it exits, so the folder may still exist until this
  // returns.
  waitpid(pid, &status, 0);
  ASSERT_FALSE(dir.empty());
  dir.pop_back();
  EXPECT_NE(dir, rt::tempFolder());
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(fs::is_directory(rt::tempFolder()));  // the parent's folder survives the child
}

// A child that makes its folder, tells where, and waits (until killed or its pipe closes).
struct Child {
  pid_t pid = -1;
  // Write end of the child's input pipe; closing it ends the child's wait.
  int release = -1;
  std::string folder;
};

Child startChild() {
  int out[2], in[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(in), 0);
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    close(out[0]);
    // The child's own copy would keep its read from ever ending.
    close(in[1]);
    std::string dir = rt::tempFolder() + "\n";
    (void)!write(out[1], dir.data(), dir.size());
    char b;
    (void)!read(in[0], &b, 1);
    std::exit(0);
  }
  close(out[1]);
  close(in[0]);
  c.release = in[1];
  char buf[512];
  ssize_t n;
  // Reads up to the newline, not to end of file, because the waiting child still holds its write
  // end open.
  while (c.folder.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
    c.folder.append(buf, static_cast<size_t>(n));
  close(out[0]);
  if (!c.folder.empty()) c.folder.pop_back();
  return c;
}

TEST(TempFiles, FoldersOfProcessesThatDiedAreRemoved) {
  const std::string base = fs::absolute("tmp-base").string();
  fs::create_directories(base);
  const char* old = getenv("TMPDIR");
  // Copied, since setenv may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", base.c_str(), 1);
  // Drops the folder made under the old TMPDIR, so that the next one is made in base.
  rt::removeTempFiles();

  // The second child inherits the first one's release end, so closing that end here would not wake
  // the first. The order is fine because the first is killed and only the second is released.
  Child killed = startChild(), living = startChild();
  ASSERT_TRUE(fs::is_directory(killed.folder));
  kill(killed.pid, SIGKILL);  // ends without removing its folder
  waitpid(killed.pid, nullptr, 0);
  ASSERT_TRUE(fs::is_directory(killed.folder));
  fs::create_directories(base + "/twk-nomark");  // not one of ours (or not made yet): kept
  // The link below has a matching name and leads to a folder with a mark, so following it would
  // touch a folder outside the set.
  fs::create_directories(base + "/elsewhere/.alive");
  fs::create_directory_symlink(base + "/elsewhere", base + "/twk-linked");  // never followed

  const std::string mine = rt::tempFolder();  // the first folder of this process looks around
  EXPECT_FALSE(fs::exists(killed.folder));
  EXPECT_TRUE(fs::is_directory(living.folder));
  EXPECT_TRUE(fs::is_directory(base + "/twk-nomark"));
  EXPECT_TRUE(fs::is_directory(base + "/elsewhere/.alive"));
  EXPECT_TRUE(fs::is_symlink(base + "/twk-linked"));
  EXPECT_TRUE(fs::is_directory(mine));

  close(living.release);
  waitpid(living.pid, nullptr, 0);
  EXPECT_FALSE(fs::exists(living.folder));  // removed by itself at exit
  // Has to run before TMPDIR is restored, so later tests start with a folder in the usual place.
  rt::removeTempFiles();
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
