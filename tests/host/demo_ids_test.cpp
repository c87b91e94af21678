// Ids typed into the windows of the demo company, as a user types them: job ids and cost codes of
// the company's own lengths (five characters), completed only when the completion is on file, and
// nothing stored that is not on file. One table of the demo's real ids for each window that takes
// a job, a cost code, a change order, equipment or an account by typing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "rt/text.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
using demo_test::all;
using demo_test::DemoCompany;

class TypedIds : public DemoCompany {
 protected:
  void SetUp() override {
    DemoCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    DemoCompany::TearDown();
  }
  // The demo's batch of this week's invoices, made current with one of its invoices.
  static uint32_t openBatchInvoice(const char* type) {
    for (const auto& b : all<APBatchRecord>("APBatch"))
      if (rt::clip(b.Description.str()) == "This week's invoices") APB = b;
    APIB.clear();
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.BatchNo.str() == std::to_string(APB.BatchID) && i.Type.str() == type) APIB = i;
    return APIB.InvoiceID;
  }
  ui::Driver drv;
};

// The line form takes every kind of id: each typed as a user types it, and what the saved line holds.
TEST_F(TypedIds, TheLineFormKeepsOnlyIdsOnFile) {
  struct Case {
    const char* what;
    const char* type;
    std::vector<std::pair<const char*, const char*>> typed;   // control, text, in order
    std::vector<std::pair<const char*, const char*>> shown;   // control, text shown after typing
    bool saved;                                                // the line is saved with what is shown
  } cases[] = {
      {"a whole job and a cost code without its type letter", "Job",
       {{"?APDB:JobID", "J1001"}, {"?APDB:CostCode", "06000"}},
       {{"?APDB:JobID", "J1001"}, {"?APDB:CostCode", "06000M"}}, true},
      {"a job in small letters and a whole cost code", "Job",
       {{"?APDB:JobID", "j1004"}, {"?APDB:CostCode", "02000E"}},
       {{"?APDB:JobID", "J1004"}, {"?APDB:CostCode", "02000E"}}, true},
      {"digits whose completion is not budgeted take the job's one budget line of them", "Job",
       {{"?APDB:JobID", "J1004"}, {"?APDB:CostCode", "02000"}},
       {{"?APDB:JobID", "J1004"}, {"?APDB:CostCode", "02000E"}}, true},
      {"a cost code the job has no line of opens the job's cost codes; left, it stays as typed and is refused", "Job",
       {{"?APDB:JobID", "J1004"}, {"?APDB:CostCode", "07777"}},
       {{"?APDB:JobID", "J1004"}, {"?APDB:CostCode", "07777"}}, false},
      {"a change order of the job's subcontract", "Job",
       {{"?APDB:JobID", "J1001"}, {"?APDB:CostCode", "05000S"}, {"?APDB:ChangeOrder", "CO-001"}},
       {{"?APDB:JobID", "J1001"}, {"?APDB:CostCode", "05000S"}, {"?APDB:ChangeOrder", "CO-001"}}, true},
      {"equipment and its cost category", "Equipment",
       {{"?APDB:EquipmentID", "ex-01"}, {"?APDB:CostCategory", "RENTAL"}},
       {{"?APDB:EquipmentID", "EX-01"}, {"?APDB:CostCategory", "RENTAL"}}, true},
      {"a ledger account", "G/L Account", {{"?APDB:ControlAccount", "6100"}}, {{"?APDB:ControlAccount", "6100"}}, true},
  };
  const uint32_t invoice = openBatchInvoice("T");
  ASSERT_NE(invoice, 0u);
  APB.WarnOverBudget = 0;
  for (const auto& c : cases) {
    const size_t before = all<APDetBRecord>("APDetB").size();
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
      s.choose("?APDB:DetailType", c.type);
      if (!c.saved) drv.onOpen("Select a Cost Code", [](ui::Screen& list) { list.press("?Close"); });
      for (const auto& [eq, text] : c.typed) s.type(eq, text);
      for (const auto& [eq, text] : c.shown) EXPECT_EQ(s.text(eq), text) << c.what << ": " << eq;
      s.type("?APDB:Amount", "12.34");
      drv.answer(1);
      s.press("?OK");
      if (!c.saved) s.press("?Cancel");
    });
    APDB.clear();
    APDB.InvoiceID = invoice;
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPDetail();
    auto lines = all<APDetBRecord>("APDetB");
    ASSERT_EQ(lines.size(), before + (c.saved ? 1 : 0)) << c.what;
    if (!c.saved) continue;
    const APDetBRecord& l = lines.back();
    EXPECT_EQ(l.InvoiceID, invoice) << c.what;
    const std::string type = c.type;
    if (type == "Job") {
      EXPECT_EQ(rt::clip(l.JobID.str()), c.shown[0].second) << c.what;
      EXPECT_EQ(rt::clip(l.CostCode.str()), c.shown[1].second) << c.what;
      if (c.shown.size() > 2) {
        EXPECT_NE(l.ChangeOrderID, 0u) << c.what;
      }
    } else if (type == "Equipment") {
      EXPECT_EQ(rt::clip(l.EquipmentID.str()), "EX-01") << c.what;
    } else {
      EXPECT_EQ(rt::clip(l.ControlAccount.str()), "6100") << c.what;
    }
  }
}

// A job typed short: filled with zeros only to a job on file; otherwise the job list opens on it
// and, left without a choice, the form keeps no job.
TEST_F(TypedIds, AShortJobIsCompletedOnlyToAJobOnFile) {
  openBatchInvoice("T");
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Job");
    drv.onOpen("Select a Job", [](ui::Screen& list) { list.close(); });
    s.type("?APDB:JobID", "J1");   // "J1000" is no job
    EXPECT_EQ(s.text("?APDB:JobID"), "");
    s.type("?APDB:JobID", "J1003");
    EXPECT_EQ(s.text("?APDB:JobID"), "J1003");
    s.press("?Cancel");
  });
  APDB.clear();
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPDetail();
}

// The trade invoice's default job: a whole job id stays, a short one not completing to a job opens
// the job list, and nothing is kept when the list is left.
TEST_F(TypedIds, ATradeInvoiceKeepsOnlyADefaultJobOnFile) {
  openBatchInvoice("T");
  APIB.clear();
  InvoiceMOD() = InvoiceModuleVariables();
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "7");
    f.type("?APIB:JobID", "j1003");
    EXPECT_EQ(f.text("?APIB:JobID"), "J1003");
    drv.onOpen("Select a Job", [](ui::Screen& list) { list.close(); });
    f.type("?APIB:JobID", "J9");
    EXPECT_EQ(f.text("?APIB:JobID"), "") << "a job not on file is not kept";
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPInv();
}

// The purchase order: its default job and its ship-to job are jobs on file or nothing.
TEST_F(TypedIds, APurchaseOrderKeepsOnlyJobsOnFile) {
  po_ui::MOD().Reinsert = 0;
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    f.type("?POM:DefaultJob", "J1002");
    EXPECT_EQ(f.text("?POM:DefaultJob"), "J1002");
    f.choose("?POM:ShipToType", "Job");
    drv.onOpen("Select a Job", [](ui::Screen& list) { list.close(); });
    f.type("?POM:ShipToJob", "J9");
    EXPECT_EQ(f.text("?POM:ShipToJob"), "") << "a ship-to job not on file is not kept";
    f.type("?POM:ShipToJob", "J1005");
    EXPECT_EQ(f.text("?POM:ShipToJob"), "J1005");
    drv.answer(1);
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePOMaster();
  po_ui::MOD().Reinsert = 1;
}

// The purchase order's lines take a job and cost code, equipment and its category, or an account:
// each typed as a user types it, and what the line form shows of it.
TEST_F(TypedIds, APurchaseOrderLineTakesTheDemosIds) {
  struct Case {
    const char* what;
    const char* type;
    std::vector<std::pair<const char*, const char*>> typed, shown;
  } cases[] = {
      {"a job and a cost code without its type letter", "Job",
       {{"?POD:JobID", "J1001"}, {"?POD:CostCode", "06000"}}, {{"?POD:JobID", "J1001"}, {"?POD:CostCode", "06000M"}}},
      {"a job's equipment cost code", "Job", {{"?POD:JobID", "J1004"}, {"?POD:CostCode", "02000E"}},
       {{"?POD:JobID", "J1004"}, {"?POD:CostCode", "02000E"}}},
      {"equipment and its category", "Equipment", {{"?POD:EquipmentID", "GN-01"}, {"?POD:CostCategory", "REPAIR"}},
       {{"?POD:EquipmentID", "GN-01"}, {"?POD:CostCategory", "REPAIR"}}},
      {"a ledger account", "G/L Account", {{"?POD:Account", "6200"}}, {{"?POD:Account", "6200"}}},
  };
  po_ui::MOD().Reinsert = 0;
  drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
    f.type("?EnteredVendor", "10");
    for (const auto& c : cases) {
      drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        l.choose("?Type", c.type);
        for (const auto& [eq, text] : c.typed) l.type(eq, text);
        for (const auto& [eq, text] : c.shown) EXPECT_EQ(l.text(eq), text) << c.what << ": " << eq;
        l.press("?Cancel");
      });
      f.press("?Insert");
    }
    drv.answer(1);
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePOMaster();
  po_ui::MOD().Reinsert = 1;
}

// The retention payment invoice: the job (a short one not completing to a job opens the job list,
// and nothing is kept when it is left) and the subcontract's cost code, its letter S added.
TEST_F(TypedIds, ARetentionInvoiceTakesTheContractsIds) {
  for (const auto& b : all<APBatchRecord>("APBatch"))
    if (rt::clip(b.Description.str()) == "Pay applications") APB = b;
  APIB.clear();
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    drv.onOpen("Select a Job", [](ui::Screen& list) { list.close(); });
    f.type("?APIB:JOBID", "J2");   // "J2000" is no job
    EXPECT_EQ(f.text("?APIB:JOBID"), "");
    f.type("?APIB:JOBID", "J1001");
    EXPECT_EQ(f.text("?APIB:JOBID"), "J1001");
    f.type("?APIB:COSTCODE", "16000");
    EXPECT_EQ(f.text("?APIB:COSTCODE"), "16000S");
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

// The subcontract invoice: the job and the subcontract's cost code (its letter S added) and the
// change order of the contract.
TEST_F(TypedIds, ASubcontractInvoiceTakesTheContractsIds) {
  openBatchInvoice("S");
  for (const auto& b : all<APBatchRecord>("APBatch"))
    if (rt::clip(b.Description.str()) == "Pay applications") APB = b;
  const std::string title = "Adding a Subcontract Invoice in Batch (" + std::to_string(APB.BatchID) + ") Pay applications";
  drv.onOpen(title, [&](ui::Screen& f) {
    f.type("?APIB:VendorID", "3");
    f.type("?APIB:JobID", "J1001");
    EXPECT_EQ(f.text("?APIB:JobID"), "J1001");
    f.type("?APIB:CostCode", "05000");
    EXPECT_EQ(f.text("?APIB:CostCode"), "05000S");
    f.press("?Cancel");
  });
  APIB.clear();
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPSubInvoice();
}

}  // namespace
