// A company with a user who may change vendors and a scratch settings folder, for tests that drive
// the vendor form.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fixture.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/driver.h"
#include "ui/form.h"

namespace vendors_test {

class FormWindow : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    ui::Form::clearHistory();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    dir_ = std::filesystem::temp_directory_path() / ("twk-vform-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    twkap::IniPath = dir_.string();
    twkap::DataPath = dir_.string();
    twkap::GENERIC = 0;
    twkap::UserFileRecord u;
    u.UserID = "ABC";
    u.ChangeVendors = 1;
    u.TabRights = "1111111111";
    put("UserFile", u);
    twkap::UserID = "ABC";
    put("Systems", twkap::SystemsRecord{});
  }
  void TearDown() override {
    for (auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(d.pendingHandlers(), 0) << "a window of the test never opened";
    std::filesystem::remove_all(dir_);
    Company::TearDown();
  }
  // The company's books in place of the blank settings, for a test whose invoices are entered and
  // posted by the company builder (ANN, who may post, is signed on until the test signs ABC on).
  void booksInPlaceOfSettings() {
    {
      db::Buffer<twkap::SystemsRecord> b("Systems");
      db::Access<twkap::SystemsRecord> a(b);
      a.SetFile();
      ASSERT_EQ(a.TryNext(), db::Level::Benign);
      ASSERT_EQ(a.Delete(), db::Level::Benign);
    }
    books();
  }
  // Opens vendor 1 for a change and drives it.
  void change(const std::function<void(ui::Screen&)>& drive) {
    twkap::APV.VendorID = 1;
    ASSERT_EQ(twkap::Access_APVendor.Fetch(twkap::APVendorRecord::KeyVendorID), db::Level::Benign);
    twkap::GlobalRequest = twkap::ChangeRecord;
    d.onOpen("Changing a Vendor", drive);
    twkap::UpdateAPVendor();
  }
  ui::Driver d;
  std::filesystem::path dir_;
};

}  // namespace vendors_test
