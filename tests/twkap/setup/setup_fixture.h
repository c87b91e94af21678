// A company of its own for the set-up tests (a file, or the test server), with the books of
// company_setup.h, cost codes of five digits and a letter, job ids of five characters, and the
// set-up right given to ANN only; every message answered by its default button and recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "company_setup.h"
#include "records.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace setup_test {

using namespace twkap;

// A rule's answer begins as the refusal expected (its first words); an empty refusal expects none.
inline ::testing::AssertionResult refusalBegins(const std::string& got, const std::string& expected) {
  if (expected.empty() ? got.empty() : got.rfind(expected, 0) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "answered \"" << got << "\" where " << (expected.empty() ? "none" : "\"" + expected + "…\"")
                                       << " was expected";
}

class Company : public ::testing::Test, public twk_test::Records {
 protected:
  void SetUp() override {
    twkap::declareDictionary();
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-setup-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m.text);
      return m.defaultButton;
    });
    DataPath = dir_.string();
    UserID = "ANN";
    CostCodeLen = 5;
    JobIDLen = 5;
    twk_test::writeBooks();   // settings, accounts 1000 ... 6000, periods 2026 (open) and 2025, users
    change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) { u.ChangeVendors = 1; });
    rt::setTestClock(rt::date(6, 15, 2026), rt::time(10, 0));
    ControlPath = dir_.string();
    CompanyID = "1";   // the company a posting names in the control folder
    TagQue.free();
    setup::setSetupRight([](const std::string& u) { return u == "ANN"; });
  }
  void TearDown() override {
    setup::setSetupRight(nullptr);
    rt::clearTestClock();
    rt::setPresenter(previous_);
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }
  template <class R>
  static long count(const char* file) {
    return long(all<R>(file).size());
  }

  std::vector<std::string> shown;

 private:
  std::filesystem::path dir_;
  db::Database db_;
  rt::Presenter previous_;
};

}  // namespace setup_test
