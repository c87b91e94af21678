// The main of every test program: tests run in a scratch working folder of their own, so that
// settings files the system writes beside itself (".\twkap.INI") never land in the source tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // TWK_TEST_LOCALE runs the tests under a user's locale, switched to at start as the window
  // library does: numbers must read and write the same under a comma-decimal locale.
  if (const char* locale = std::getenv("TWK_TEST_LOCALE"); locale && *locale) {
    ::setenv("LC_ALL", locale, 1);
    if (!std::setlocale(LC_ALL, locale)) {
      std::fprintf(stderr, "The locale %s is not installed (scripts/bootstrap.sh makes it).\n", locale);
      return 77;  // reported as skipped
    }
  }
  const pid_t owner = ::getpid();  // a forked child never removes the folder
  std::string folder = (std::filesystem::temp_directory_path() / "twk-test-XXXXXX").string();
  const bool scratch = ::mkdtemp(folder.data()) && ::chdir(folder.c_str()) == 0;
  const int result = RUN_ALL_TESTS();
  if (scratch && ::getpid() == owner) {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder, ec);
  }
  return result;
}
