// The company of the PO tests with a vendor and budgets, for driving the PO windows offscreen.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../fixture.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "ui/driver.h"
#include "company_setup.h"

namespace po_test {

// The offscreen platform with a screen of 1366x768, the size the windows are made for, set before
// the application is made (a file for each test process, as the shards run at once).
inline const bool offscreen = [] {
  const std::string file = (std::filesystem::temp_directory_path() / ("twk-po-tests-screen-" + std::to_string(::getpid()) + ".json")).string();
  std::ofstream(file) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,)"
                      << R"( "screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  static const std::string kept = file;
  std::atexit([] { std::filesystem::remove(kept); });
  return ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1) == 0;
}();

class Windows : public Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    APVendorRecord v;
    v.VendorID = 7;
    v.VendorName = "Acme Supply";
    v.Active = 1;
    put("APVendor", v);
    for (const char* id : {"1001", "1002"}) {
      JCHeaderRecord j;
      j.JobID = id;
      j.JobName = std::string("Job ") + id;
      j.Active = 1;
      put("JCHeader", j);
    }
    GLMasterRecord g;
    g.Account = "5000";
    g.Description = "Materials";
    put("GLMaster", g);
    // budgets large enough for the lines of these tests
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    a.Open();
    a.SetFile();
    std::vector<db::Position> rows;
    while (a.TryNext() == db::Level::Benign) rows.push_back(a.position());
    for (auto p : rows) {
      a.Reget(p);
      b.CurrentBudget = dec("1000");
      a.Update();
    }
  }
  void TearDown() override {
    // the vendor names the lists read are kept for the thread: the next test reads its own
    twkap::invoices::vendorNames(false, false, true);
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    Company::TearDown();
  }
  // The PO form opened to add an order, or to change order `id`, as the PO list opens it.
  void insertPO(std::function<void(ui::Screen&)> fn) {
    drv.onOpen("Adding a Purchase Order", std::move(fn));
    ui::GlobalRequest = ui::InsertRecord;
    UpdatePOMaster();
  }
  void changePO(uint32_t id, std::function<void(ui::Screen&)> fn) {
    ASSERT_TRUE(po::readPO(id, POM));
    drv.onOpen("Changing a Purchase Order", std::move(fn));
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePOMaster();
  }
  bool showed(const std::string& title) const {
    for (const auto& s : drv.shown())
      if (s.find("|" + title + "|") != std::string::npos) return true;
    return false;
  }
  // how many times a message titled `title` was shown
  int count(const std::string& title) const {
    int n = 0;
    for (const auto& s : drv.shown()) n += s.find("|" + title + "|") != std::string::npos;
    return n;
  }
  // A note the job-cost (or another) module keeps on a record, reminded of as `remind` says.
  void note(const char* file, const char* entity, const char* job, int remind, const char* heading) {
    NotesRecord n;
    n.RecordID = ++noteIds_;
    n.FileName = file;
    n.EntityID = entity;
    n.JobID = job;
    n.RemindType = uint8_t(remind);
    n.Heading = heading;
    n.Note = "Read me";
    put("Notes", n);
  }
  ui::Driver drv;
  uint32_t noteIds_ = 100;   // clear of the notes the forms number from 1
};

}  // namespace po_test
