// A company of one's own open in the host's main window: made by the host as a first start makes
// it (no demo), its chart, a fiscal year, a job with a labour line and a subcontract line, and a
// checking account made through the set-up rules the Setup menu saves through; its vendors and
// invoices made by the company builder; its settings changed only through Company, Company
// Settings, as a user changes them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "admin_windows.h"
#include "command.h"
#include "company.h"
#include "company_builder.h"
#include "dialogs.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "host_company.h"
#include "sql_check.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_setup.h"
#include "twkap/frame/module.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace host_books {

namespace fs = std::filesystem;
using namespace twkap;
namespace su = twkap::setup;

class HostBooks : public cycle_test::HostCompany {
 protected:
  HostBooks() : HostCompany("twk-host-books-", "host-books-pass-1") {}
  void SetUp() override {
    HostCompany::SetUp();
    if (!HasFatalFailure()) makeBooks();
  }

  // The messages shown, each as "title|text".
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : drv_.shown())
      if (m.rfind("message|", 0) == 0) out.push_back(m.substr(8));
    return out;
  }
  // The subcontract cost code of the job (type S) and the labour one.
  std::string subCode() const { return std::string(CostCodeLen > 4 ? CostCodeLen - 4 : 0, '0') + "2000S"; }
  std::string laborCode() const { return std::string(CostCodeLen > 4 ? CostCodeLen - 4 : 0, '0') + "1000L"; }

  twk_test::CompanyBuilder builder_;

  // A ledger account saved through the set-up's own routine: "" or the refusal.
  static std::string account(const char* id, const char* description, const char* type = "", int nextCheck = 0) {
    db::Buffer<GLMasterRecord> b("GLMaster");
    b.Account = id;
    b.Description = description;
    b.Type = type;
    b.NextCheckNumber = rt::Decimal(nextCheck);
    return su::saveAccount(b, true);
  }

 private:
  void makeBooks() {
    loadJobCostLengths();
    for (const auto& [id, description] : {std::pair{"2000", "Accounts Payable"}, {"2100", "Retention Payable"}, {"4900", "Discounts Taken"},
                                          {"5000", "Job Costs"}, {"5100", "Materials"}})
      ASSERT_EQ(account(id, description), "") << id;
    ASSERT_EQ(account("1000", "Operating Checking", su::kCheckingType, 1001), "");
    checks::CheckSetup setup;
    setup.account = "1000";
    setup.format = "9020";
    checks::BankDetails bank;
    bank.lines[0] = "Columbia Valley Bank";
    bank.routing = "123000220";
    bank.account = "4471902216";
    ASSERT_EQ(checks::saveCheckSetup(setup, &bank), "");
    ASSERT_EQ(su::makeFiscalYear(1, int(rt::year(rt::today())), su::nextPeriodNumber()), "");
    for (const auto& [c, description] : {std::pair{laborCode(), "General Conditions - Labor"}, {subCode(), "Framing - Subcontract"}}) {
      db::Buffer<JCCodeRecord> b("JCCode");
      b.CostCode = c;
      b.Description = description;
      ASSERT_EQ(su::saveCostCode(b, true), "") << c;
    }
    db::Buffer<JCHeaderRecord> job("JCHeader");
    job.JobID = "J1001";
    job.JobName = "Riverton Public Library Renovation";
    job.Active = 1;
    ASSERT_EQ(su::saveJob(job, true), "");

    attachments_ = (folder_ / "attachments").string();
    fs::create_directories(attachments_);
    companySettings([&](host::CompanyWindow& w) {
      type(w, "CompanyName", "Harbor Line Builders");
      type(w, "Address1", "400 Water St");
      type(w, "City", "Astoria");
      type(w, "State", "OR");
      type(w, "Zip", "97103");
      type(w, "AttachmentFolder", attachments_);
      type(w, "APAccount", "2000");
      type(w, "RetentionPayableAccount", "2100");
      type(w, "DiscountsTakenAccount", "4900");
      type(w, "DefaultJobAccount", "5000");
      type(w, "DefaultCheckingAccount", "1000");
    });
  }

 protected:
  // A budget line of the job; a subcontract line names its subcontractor and its contract's date,
  // the signed form not yet received.
  void budgetLine(const std::string& code, long long dollars, uint32_t subcontractor = 0) {
    db::Buffer<JCCostRecord> b("JCCost");
    b.JobID = "J1001";
    b.EntryMask = code;
    b.Description = code;
    b.OriginalBudget = rt::Decimal(dollars);
    if (subcontractor) {
      b.VendorNo = subcontractor;
      b.OriginalContract = rt::Decimal(dollars);
      b.ContractDate = rt::today() - 30;
    }
    ASSERT_EQ(su::saveBudgetLine(b, true), "") << code;
  }
  // A vendor with one posted invoice of `cents`, selected for the next check run.
  void owed(uint32_t vendor, const char* name, long long cents) {
    ASSERT_TRUE(builder_.saveVendor(vendor, [&](APVendorRecord& v) {
      v.VendorName = name;
      v.DefaultAccount = "5100";
    })) << builder_.answers.text();
    const uint32_t invoice = builder_.enterAndPost(vendor, {cents});
    ASSERT_NE(invoice, 0u) << builder_.answers.text();
    ASSERT_TRUE(builder_.select(invoice).done) << builder_.answers.text();
  }
  // Checks, Print Checks: every proposed check printed from account 1000 and posted; answers the
  // pass's PDF as it was printed, kept before the run's folder goes.
  std::string printChecks() {
    const std::string kept = (folder_ / "checks-pass.pdf").string();
    drv_.onOpen("Check Printing", [&](ui::Screen& s) {
      drv_.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv_.onOpen("Generating Report", [](ui::Screen&) {});
      drv_.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) {
        std::error_code ec;
        fs::copy_file(checks::CheckRun().RunFolder + "/Checks.pdf", kept, fs::copy_options::overwrite_existing, ec);
        EXPECT_FALSE(ec) << ec.message();
        p.press("?CONTINUE");
      });
      drv_.answer("&Yes");   // "Overdraft Warning": the new account holds nothing yet
      drv_.answer(1);        // the previewer, as the user's options show the checks: closed
      drv_.answer(1);        // "The checks were shown but not sent to a printer or a file."
      drv_.answer(1);        // "Did all checks print properly?" Yes
      drv_.answer(1);        // "... check(s) posted"
      s.press("?OKBUTTON");
    });
    choose("CheckOptions");
    return kept;
  }
  // The words of each page of a PDF, page by page.
  static std::vector<std::vector<twk_test::PdfWord>> pages(const std::string& pdf) {
    std::vector<std::vector<twk_test::PdfWord>> out;
    for (const auto& w : twk_test::pdfWords(pdf)) {
      if (size_t(w.page) > out.size()) out.resize(size_t(w.page));
      out[size_t(w.page - 1)].push_back(w);
    }
    return out;
  }
  static bool has(const std::vector<twk_test::PdfWord>& page, const std::string& word) {
    for (const auto& w : page)
      if (w.text == word) return true;
    return false;
  }
  std::string attachments_;
};

}  // namespace host_books
