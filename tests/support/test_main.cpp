// The main of every test program: tests run in a scratch working folder of their own, so that
// settings files the system writes beside itself (".\twkap.INI") never land in the source tree.
//
// The module resolves its settings file against the working folder when its library is loaded,
// before main runs.  So the program first makes its scratch folder, changes into it and starts
// itself again there: from its first instruction every test process works in its own folder, and
// parallel tests never share a settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace db {
// The store's routing of every company file to the suite's server (db/server_company.h), which only
// the test kit sets up. Weak: a test program without the store links without it.
void routeFileCompaniesToTestServer(const std::string& server) __attribute__((weak));
}  // namespace db

namespace ui {
// The window test driver's failures that a test never read (ui/driver.h): failures of that test.
// Weak: a test program without the window layer links without it.
void reportUnreadDriverFailures(void (*reporter)(const std::string& failure)) __attribute__((weak));
}  // namespace ui

namespace {
constexpr const char* kFolderVariable = "TWK_TEST_SCRATCH";
constexpr const char* kOwnerVariable = "TWK_TEST_SCRATCH_OWNER";
}  // namespace

int main(int argc, char** argv) {
  const char* given = std::getenv(kFolderVariable);
  // Printing: no test reaches the computer's own print service or its printers. A test of the
  // print service names the private one it started (TWK_TEST_PRINT_SERVICE, its socket); every
  // other test sees a computer without one.
  if (!given) {
    const char* service = std::getenv("TWK_TEST_PRINT_SERVICE");
    ::setenv("CUPS_SERVER", service && *service ? service : "/nonexistent/twk-no-print-service.sock", 1);
  }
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
  if (ui::reportUnreadDriverFailures)
    ui::reportUnreadDriverFailures([](const std::string& failure) { ADD_FAILURE() << "test driver: " << failure; });
  // The suite's server pass (scripts/test.sh): the store's cases run on the server's schemas.
  if (const char* server = std::getenv("TWK_TEST_SERVER"); server && *server && db::routeFileCompaniesToTestServer)
    db::routeFileCompaniesToTestServer(server);
  const std::string folder = given ? given : "";
  const char* owner = std::getenv(kOwnerVariable);
  // Only the process that made the folder removes it: never a forked child, nor a test program a
  // test starts.
  const bool owns = !folder.empty() && owner && std::to_string(::getpid()) == owner;
  // TWK_TEST_LOCALE runs the tests under a user's locale, switched to at start as the window
  // library does: numbers must read and write the same under a comma-decimal locale.
  const char* locale = std::getenv("TWK_TEST_LOCALE");
  if (locale && *locale) ::setenv("LC_ALL", locale, 1);
  const bool localeMissing = locale && *locale && !std::setlocale(LC_ALL, locale);
  if (localeMissing)
    std::fprintf(stderr, "The locale %s is not installed (scripts/bootstrap.sh makes it).\n", locale);
  const int result = localeMissing ? 77 : RUN_ALL_TESTS();  // 77: reported as skipped
  if (owns && ::getpid() == std::atol(owner)) {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder, ec);
  }
  return result;
}
