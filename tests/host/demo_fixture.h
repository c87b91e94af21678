// The demo company as the program makes it on a first start (Company::create with the demo as its
// filling, the checks printed to their images), made once for a test program's cases.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "records.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/shared/globals.h"

namespace demo_test {

inline const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

template <class R>
std::vector<R> all(const char* file) {
  return twk_test::Records::all<R>(file);
}

class DemoCompany : public ::testing::Test {
 public:
  // The demo is made in a company folder (Company::create); on a database server the host's own
  // tests make companies there (host_tests), so these cases do not run then.
  static bool onServer() {
    const char* server = std::getenv("TWK_TEST_SERVER");
    return server && *server;
  }
  static void SetUpTestSuite() {
    ASSERT_TRUE(offscreen);
    if (onServer()) return;
    // a company of its own for each suite of cases (a suite may change what it was given)
    static int made = 0;
    folder_ = (std::filesystem::current_path() / ("demo-" + std::to_string(++made))).string();
    host::DemoSize size;
    size.printChecks = [](twkap::checks::CheckRunState& run) {
      twkap::checks::chooseCheckFormat(run, run.CheckingAccount);
      return twkap::checks::PRINTAPCHECKS(run, twkap::checks::BuildMode::CheckRun, 0, twkap::checks::Output::PdfOnly, {})
          .completed;
    };
    const auto start = std::chrono::steady_clock::now();
    host::Company::create(folder_, {"ADM", "demo-password-1", "Ann", "Admin"},
                          [&](host::Company& c) { host::generateDemoCompany(c, size); });
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    company_ = std::make_unique<host::Company>(folder_);
    std::filesystem::create_directories(folder_ + "/settings");
    company_->setGlobals("ADM", folder_ + "/settings");
  }
  static void TearDownTestSuite() { company_.reset(); }

 protected:
  void SetUp() override {
    if (onServer()) GTEST_SKIP() << "the demo company is made in a company folder";
    ASSERT_TRUE(company_) << "the demo company was not made";
    db::Database::setCurrent(&company_->database());
    company_->setGlobals("ADM", folder_ + "/settings");
  }
  static const std::string& folder() { return folder_; }
  static double seconds() { return seconds_; }
  static host::Company& company() { return *company_; }

 private:
  static inline std::string folder_;
  static inline double seconds_ = 0;
  static inline std::unique_ptr<host::Company> company_;
};

}  // namespace demo_test
