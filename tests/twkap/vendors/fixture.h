// A small fixture company in a temporary database, and a scripted answerer for messages.
#pragma once

#include <gtest/gtest.h>

#include "company_setup.h"
#include "records.h"

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/dictionary.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/vendors/vendor_tab_lists.h"

namespace vendors_test {

inline rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

// A posted invoice of a vendor with its status, number and approved amount.
inline twkap::APInvRecord inv(uint32_t id, uint32_t vendor, const char* status, const char* no, const char* amount) {
  twkap::APInvRecord i;
  i.InvoiceID = id;
  i.VendorID = vendor;
  i.PayStatusFlag = status;
  i.InvoiceNo = no;
  i.ApprovedAmount = dec(amount);
  i.InvoiceDate = 80000 + int32_t(id);
  return i;
}

class Company : public ::testing::Test, public twk_test::Records {
 protected:
  void SetUp() override {
    twkap::declareDictionary();
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-vendors-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m);
      if (answers.empty()) return m.defaultButton;
      int a = answers.front();
      answers.pop_front();
      return a;
    });
  }
  void TearDown() override {
    rt::clearTestClock();
    rt::setPresenter(previous_);
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }

 public:
  static twkap::APVendorRecord vendor(uint32_t id, const char* name, uint8_t active = 1, const char* address = "") {
    twkap::APVendorRecord v;
    v.VendorID = id;
    v.VendorName = name;
    v.Active = active;
    v.Address = address;
    return v;
  }
  static twkap::APInvRecord invoice(uint32_t id, uint32_t vendorId, const char* status = "O") {
    twkap::APInvRecord i;
    i.InvoiceID = id;
    i.VendorID = vendorId;
    i.PayStatusFlag = status;
    return i;
  }
  // A user with the vendor-change right; tabRights '0' hides a tab of the vendor form.
  static void allowUser(const char* userId, const char* tabRights = "") {
    twkap::UserFileRecord u;
    u.UserID = userId;
    u.ChangeVendors = 1;
    u.TabRights = tabRights;
    put("UserFile", u);
  }
  // A year of the vendor's amounts paid added in the vendor form's list, with the amount typed
  // there (none when blank).
  static void paidYear(uint32_t vendorId, int16_t year, const char* amount = "") {
    twkap::APHistRecord added;
    ASSERT_TRUE(twkap::addPaidYear(vendorId, year, added));
    if (*amount) {
      EXPECT_TRUE(twkap::editPaidYear(added.RecordID, 2, amount));
    }
  }
  // A purchase order of the vendor with no lines yet, numbered and dated as typed, saved through the
  // PO rules as the PO form saves a new one; answers its id.
  static uint32_t savedPO(uint32_t vendorId, const char* number, int32_t issued = 0) {
    twkap::POMasterRecord h;
    h.VendorID = vendorId;
    h.PONumber = number;
    h.IssueDate = issued;
    std::vector<twkap::PODetailRecord> none;
    EXPECT_TRUE(twkap::po::savePO(h, none, true, 0).ok) << number;
    return h.POID;
  }
  static twkap::APVendorRecord storedVendor(uint32_t id) {
    for (const auto& v : all<twkap::APVendorRecord>("APVendor"))
      if (v.VendorID == id) return v;
    return {};
  }

 protected:
  // The company's books (settings, accounts, fiscal periods, users), for a test whose invoices are
  // entered and posted through the company builder; today is 15 June 2026 and ANN, who may change
  // vendors, is signed on.
  void books() {
    twk_test::writeBooks();
    change<twkap::UserFileRecord>("UserFile", [](const twkap::UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                                  [](twkap::UserFileRecord& u) { u.ChangeVendors = 1; });
    rt::setTestClock(rt::date(6, 15, 2026), rt::time(10, 0));
    twkap::UserID = "ANN";
    twkap::ControlPath = dir_.string();
    twkap::TagQue.free();
  }
  const std::filesystem::path& folder() const { return dir_; }  // this test's own folder
  db::Database& database() { return db_; }
  // Closes the company and opens it again, as the next start of the program does.
  void reopen() {
    db_.Close();
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&db_);
  }
  std::deque<int> answers;             // buttons pressed, in order; the default when empty
  std::vector<rt::Message> shown;      // every message shown

 private:
  std::filesystem::path dir_;
  db::Database db_;
  rt::Presenter previous_;
};

}  // namespace vendors_test
