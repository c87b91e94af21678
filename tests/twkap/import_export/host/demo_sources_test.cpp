// The demo company's import sources read the files the demo leaves in the company's folder, where the
// company ends up (it is made in a folder beside it and moved into place when whole).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "company.h"
#include "demo.h"
#include "rt/errors.h"
#include "twkap/frame/module.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/import_export/purchase_orders/po_import.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/globals.h"

namespace {

namespace fs = std::filesystem;
namespace ie = twkap::import_export;

// Builds a real demo company on disk and checks that its import sources name files that exist
// there. SetUp creates the company, opens it again from its folder, makes its database the current
// one and then starts the twkap globals. The test reads the sources through that shared state, and
// TearDown takes it apart in reverse before deleting the files.
class DemoImportSources : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* server = std::getenv("TWK_TEST_SERVER"); server && *server)
      GTEST_SKIP() << "the demo company is made in a company file, as the host's tests make it";
    // The process id keeps test processes running at the same time out of each other's folders;
    // settings goes beside acme, under the same parent.
    folder_ = fs::temp_directory_path() / ("twk-demo-sources-" + std::to_string(::getpid())) / "acme";
    fs::remove_all(folder_.parent_path());
    fs::create_directories(folder_.parent_path());
    host::Company::create(folder_.string(), {"ADM", "demo-sources-pass-1", "Ann", "Admin"},
                          [](host::Company& c) { host::generateDemoCompany(c, {}); });
    company_ = std::make_unique<host::Company>(folder_.string());
    db::Database::setCurrent(&company_->database());
    fs::create_directories(folder_.parent_path() / "settings");
    company_->setGlobals("ADM", (folder_.parent_path() / "settings").string());
    twkap::INIT(&errors_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no company was opened.
    if (!company_) return;
    twkap::KILL();
    // The current database belongs to company_, so the pointer is cleared before the company is
    // destroyed.
    db::Database::setCurrent(nullptr);
    company_.reset();
    twkap::GENERIC = 0;
    twkap::Country = "";
    fs::remove_all(folder_.parent_path());
  }
  fs::path folder_;
  rt::ErrorClass errors_;
  std::unique_ptr<host::Company> company_;
};

TEST_F(DemoImportSources, ReadTheFilesInTheCompanysFolder) {
  const auto sources = ie::invoiceSources();
  const auto portal = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.title == "Purchasing portal"; });
  // Stops here when the source is missing, since the lines below dereference the iterator.
  ASSERT_NE(portal, sources.end());
  EXPECT_EQ(portal->headerFile, (folder_ / "Portal invoices.csv").string());
  ASSERT_TRUE(fs::is_regular_file(portal->headerFile));
  const ie::Preview p = ie::previewInvoices(*portal, 1);
  EXPECT_EQ(p.headers.size(), 2u) << "both invoices of the portal's file are read";
  for (const twkap::JCLimitsRecord& s : twkap::po_import::sources(false)) {
    // Built-in sources are passed over: no file is required of them here.
    if (twkap::po_import::isBuiltIn(s)) continue;
    EXPECT_TRUE(fs::is_regular_file(twkap::po_import::sourceFilePath(s.NameFrom.str()))) << s.ReportTitle.str();
  }
  for (const twkap::JCLimitsRecord& s : twkap::po_import::sources(true))
    EXPECT_TRUE(fs::is_regular_file(twkap::po_import::sourceFilePath(s.NameFrom.str()))) << s.ReportTitle.str();
}

}  // namespace
