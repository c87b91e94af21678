// The main of every test program: tests run in a scratch working folder of their own, so that
// settings files the system writes beside itself (".\twkap.INI") never land in the source tree.
//
// The module resolves its settings file against the working folder when its library is loaded,
// before main runs.  So the program first makes its scratch folder, changes into it and starts
// itself again there: from its first instruction every test process works in its own folder, and
// parallel tests never share a settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
constexpr const char* kFolderVariable = "TWK_TEST_SCRATCH";
constexpr const char* kOwnerVariable = "TWK_TEST_SCRATCH_OWNER";
}  // namespace

int main(int argc, char** argv) {
  const char* given = std::getenv(kFolderVariable);
  if (!given) {
    std::string folder = (std::filesystem::temp_directory_path() / "twk-test-XXXXXX").string();
    if (::mkdtemp(folder.data()) && ::chdir(folder.c_str()) == 0) {
      ::setenv(kFolderVariable, folder.c_str(), 1);
      ::setenv(kOwnerVariable, std::to_string(::getpid()).c_str(), 1);  // exec keeps the process id
      ::execv("/proc/self/exe", argv);
      // Not started again: go on here, in the scratch folder, with the settings opened where the
      // program started.
      given = std::getenv(kFolderVariable);
    }
  }
  testing::InitGoogleTest(&argc, argv);
  const std::string folder = given ? given : "";
  const char* owner = std::getenv(kOwnerVariable);
  // Only the process that made the folder removes it: never a forked child, nor a test program a
  // test starts.
  const bool owns = !folder.empty() && owner && std::to_string(::getpid()) == owner;
  const int result = RUN_ALL_TESTS();
  if (owns && ::getpid() == std::atol(owner)) {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder, ec);
  }
  return result;
}
