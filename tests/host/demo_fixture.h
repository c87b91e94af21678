// The demo company as the program makes it on a first start (Company::create with the demo as its
// filling, the checks printed to their images), made once for a test program's cases.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "records.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/shared/globals.h"
#include "offscreen.h"

namespace demo_test {


template <class R>
std::vector<R> all(const char* file) {
  return twk_test::Records::all<R>(file);
}

// The test server the suite runs on (TWK_TEST_SERVER), empty on company files.
inline std::string testServer() {
  const char* server = std::getenv("TWK_TEST_SERVER");
  return server && *server ? server : "";
}

// The demo company in `folder`, made as a first start makes it: on company files through
// Company::create (built aside and moved into place); on the test server in a schema of its own
// there, the folder keeping its settings and files, as the program makes a server company.
inline std::unique_ptr<host::Company> makeDemoCompany(const std::string& folder, const host::FirstUser& user,
                                                      const host::DemoSize& size) {
  if (testServer().empty()) {
    host::Company::create(folder, user, [&](host::Company& c) { host::generateDemoCompany(c, size); });
    return std::make_unique<host::Company>(folder);
  }
  static int made = 0;  // a schema per company and test process, so parallel test programs never meet
  const std::string schema = "demo_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
  std::filesystem::create_directories(folder);
  auto company = std::make_unique<host::Company>(folder, testServer(), schema);
  company->addUser(user.userId, user.password, user.firstName, user.lastName);
  host::generateDemoCompany(*company, size);
  return company;
}

class DemoCompany : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ASSERT_TRUE(offscreen);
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
    std::filesystem::remove_all(folder_);
    company_ = makeDemoCompany(folder_, {"ADM", "demo-password-1", "Ann", "Admin"}, size);
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::create_directories(folder_ + "/settings");
    company_->setGlobals("ADM", folder_ + "/settings");
  }
  static void TearDownTestSuite() { company_.reset(); }

 protected:
  void SetUp() override {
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
