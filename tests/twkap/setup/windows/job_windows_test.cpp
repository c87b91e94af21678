// Setup, Cost Codes and Setup, Jobs driven as a user drives them: a job with its budget lines and a
// change order made from the job's form; the job lookup's cost codes list offering Add.
#include "company_builder.h"
#include "setup_window_fixture.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"

using namespace setup_test;

namespace {

// These tests script windows by queuing a handler under a window's title and then pressing the
// button, or calling the lookup, that opens it. Handlers nest as the windows do: list, form, line
// form, code list. Answers to message boxes are queued the same way, ahead of the press that
// raises them. What the forms saved is then read back from the tables and compared with worked
// figures. The lookups called directly take their input and give their answer through globals such
// as JobField, GlobalRequest and GlobalResponse, so these are set just before the call.
class JobWindows : public Windows {
 protected:
  // Expects the Cost Codes list to be open already. The handler is queued before Insert is pressed
  // because that press opens the form, and it copies its arguments so it does not depend on this
  // call's locals.
  void addCode(ui::Screen& list, const char* code, const char* description) {
    drv.onOpen("Adding a Cost Code", [=](ui::Screen& f) {
      f.type("?JCD:CostCode", code);
      f.type("?JCD:Description", description);
      f.press("?OK");
    });
    list.press("?Insert");
  }
  // Reads the line afresh from the table at each call, so a test can compare it before and after a
  // form is saved. The key is built from job, code and the global CostCodeLen, so the code must be
  // given as it is stored: "05000S", not "05000s".
  static JCCostRecord budgetLine(const std::string& job, const std::string& code) {
    JCCostRecord l;
    readRecord("JCCost", JCCostRecord::KeyRecordID, [&](auto& b) { b.RecordID = invoices::jobCostRecordId(job, code, CostCodeLen); }, l);
    return l;
  }
};

TEST_F(JobWindows, AJobIsMadeWithItsBudgetLinesAndAChangeOrderFromItsForm) {
  fromSetupMenu("Cost Codes", "Cost Codes", [&](ui::Screen& s) {
    addCode(s, "01000L", "General Conditions - Labor");
    // Typed with a small s on purpose: the list below is expected to show 05000S.
    addCode(s, "05000s", "Structural Steel");
    drv.onOpen("Adding a Cost Code", [&](ui::Screen& f) {
      f.type("?JCD:CostCode", "50O0S");   // a letter O among the digits: no code to fill out
      f.type("?JCD:Description", "Mistyped");
      // Answers the refusal that OK raises. The form stays open after it, so Cancel can be pressed
      // next, and that asks a question of its own, answered Yes. The mistyped code must then be
      // missing from the list.
      drv.answer(1);
      f.press("?OK");
      drv.answer("&Yes");
      f.press("?Cancel");
    });
    s.press("?Insert");
    EXPECT_TRUE(told("The cost code \"50O0S\" is not 5 digits and a cost-type letter (L labor, M material, S subcontract, "
                     "E equipment, G general, B burden), such as 00001M."));
    EXPECT_EQ(column(s, "?Browse:1"), (std::vector<std::string>{"01000L", "05000S"}));
    // Rows and columns of cell count from 1, so this is the second code, 05000S, whose final S is
    // shown in words.
    EXPECT_EQ(s.cell("?Browse:1", 2, 3), "Subcontract");
    s.press("?Close");
  });
  twk_test::CompanyBuilder b;
  // The vendor is put on file first because the steel budget line below names number 3 as its
  // subcontractor.
  ASSERT_TRUE(b.saveVendor(3, [](APVendorRecord& v) { v.VendorName = "Summit Steel Erectors"; }));

  fromSetupMenu("Jobs", "Jobs", [&](ui::Screen& s) {
    drv.onOpen("Adding a Job", [&](ui::Screen& f) {
      f.type("?JCH:JobID", "J1001");
      f.type("?JCH:JobName", "Riverton Public Library Renovation");
      f.type("?JCH:Address", "1200 Riverton Avenue");
      f.type("?JCH:Address2", "Loading Dock B");
      f.type("?JCH:OriginalContract", "1850000");
      f.choose("?Sheet", 2);
      // the new job is saved as its first budget line is added
      drv.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
        // Looked at before a code is typed, so this is how the blank form starts. Picking 05000S
        // on the next line's form is what opens the field.
        EXPECT_TRUE(l.disabled("?JCC:VendorNo")) << "a labor line names no subcontractor";
        l.type("?JCC:EntryMask", "01000L");
        EXPECT_EQ(l.text("?JCC:Description"), "General Conditions - Labor") << "the code's description is taken";
        l.type("?JCC:OriginalBudget", "86000");
        l.press("?OK");
      });
      f.press("?InsertLine");
      EXPECT_TRUE(jobOnFile("J1001"));
      // The same form goes on after the save, now under its changing title. Comparing rfind at
      // position 0 with 0 tests only how the title begins.
      EXPECT_EQ(f.title().rfind("Changing a Job", 0), 0u) << f.title();
      drv.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
        drv.onOpen("Select a Cost Code", [&](ui::Screen& pick) {
          // The second row is 05000S, as the list holds 01000L and 05000S in that order.
          pick.select("?Browse:1", 2);
          pick.press("?Select");
        });
        l.press("?LookupCode");
        EXPECT_EQ(l.text("?JCC:EntryMask"), "05000S");
        EXPECT_FALSE(l.disabled("?JCC:VendorNo"));
        l.type("?JCC:OriginalBudget", "400000");
        l.type("?JCC:VendorNo", "3");
        l.type("?JCC:OriginalContract", "420000");
        l.type("?JCC:RetentionRate", "10");
        l.type("?JCC:ContractDate", "2/1/2026");
        l.type("?JCC:UnitName", "ton");
        // The units and price agree with the contract typed above: 1,200 tons at 350 make 420,000.
        // The budget of 400,000 is a separate figure.
        l.type("?JCC:OriginalUnitBudget", "1200");
        l.type("?JCC:UnitPrice", "350");
        l.press("?OK");
      });
      f.press("?InsertLine");
      EXPECT_EQ(column(f, "?BudgetLines"), (std::vector<std::string>{"01000L", "05000S"}));
      // the budget and the contract apart: a labor line has no contract
      const auto lines = f.rows("?BudgetLines");
      // Stops the test here if a line is missing, since the next checks index both rows. They take
      // the third and fourth columns, counted from 0 as 2 and 3.
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(std::vector<std::string>(lines[0].begin() + 2, lines[0].begin() + 4), (std::vector<std::string>{"86,000.00", ""}));
      EXPECT_EQ(std::vector<std::string>(lines[1].begin() + 2, lines[1].begin() + 4), (std::vector<std::string>{"400,000.00", "420,000.00"}));
      f.choose("?Sheet", 3);
      drv.onOpen("Adding a Change Order", [&](ui::Screen& o) {
        o.type("?JCCOH:ChangeOrder", "CO-001");
        o.type("?JCCOH:Description", "Entry canopy steel");
        drv.onOpen("Adding a Change Order Line", [&](ui::Screen& l) {
          // The same code as the steel budget line, which is how the order's 24,500 and 70 units
          // reach that line's totals.
          l.type("?JCCOD:CostCode", "05000S");
          l.type("?JCCOD:Budget", "24500");
          l.type("?JCCOD:Units", "70");
          l.press("?OK");
        });
        o.press("?InsertLine");
        EXPECT_EQ(o.rows("?Lines").size(), 1u);
        o.press("?OK");
      });
      f.press("?InsertOrder");
      EXPECT_EQ(column(f, "?ChangeOrders"), std::vector<std::string>{"CO-001"});
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(column(s, "?Browse:1"), std::vector<std::string>{"J1001"});
    s.press("?Close");
  });
  const JCCostRecord steel = budgetLine("J1001", "05000S");
  EXPECT_EQ(steel.VendorNo, 3u);
  EXPECT_EQ(steel.RetentionRate.value(), rt::Decimal(10));
  EXPECT_EQ(steel.ChangeOrders.value(), rt::Decimal(24'500));
  // The original 400,000 and the change order's 24,500.
  EXPECT_EQ(steel.CurrentBudget.value(), rt::Decimal(444'500));
  EXPECT_EQ(steel.ContractDate, rt::date(2, 1, 2026));
  // the line's units and unit price, as subcontract entry shows the contract's figures
  {
    // Only job and cost code are filled in, which is enough for the figures to find the budget
    // line.
    APInvBRecord bill;
    bill.JobID = "J1001";
    bill.CostCode = steel.CostCode.str();
    const invoices::ContractFigures c = invoices::contractFigures(invoices::ContractForm::Subcontract, bill, rt::Decimal());
    EXPECT_TRUE(c.lineFound);
    EXPECT_EQ(c.originalUnitBudget, rt::Decimal(1'200));
    EXPECT_EQ(c.changeOrderUnits, rt::Decimal(70)) << "the change order's units";
    // The 1,200 units budgeted and the change order's 70.
    EXPECT_EQ(c.currentUnitBudget, rt::Decimal(1'270));
    EXPECT_EQ(c.unitPrice, rt::Decimal(350));
  }
  EXPECT_EQ(budgetLine("J1001", "01000L").CurrentBudget.value(), rt::Decimal(86'000));
  JCHeaderRecord job;
  ASSERT_TRUE(readJob("J1001", job));
  // The change order raised the steel line's budget by 24,500, yet the job's contract still stands
  // at the amount typed on its form.
  EXPECT_EQ(job.CurrentContract.value(), rt::Decimal(1'850'000));
  EXPECT_EQ(rt::clip(job.Address2.str()), "Loading Dock B");

  // the change-order lookup of subcontract entry adds one, taken at once
  JobField = "J1001";
  // JobField carries the job into the lookup and comes back holding the chosen change order, so a
  // further lookup would need the job set again.
  AccountField = "";
  drv.onOpen("Select a Change Order", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    drv.onOpen("Adding a Change Order", [&](ui::Screen& o) {
      EXPECT_NE(o.text("?JobString").find("J1001"), std::string::npos);
      o.type("?JCCOH:ChangeOrder", "CO-002");
      o.type("?JCCOH:Description", "Added glazing");
      drv.onOpen("Adding a Change Order Line", [&](ui::Screen& l) {
        l.type("?JCCOD:CostCode", "01000L");
        l.type("?JCCOD:Budget", "1200");
        l.press("?OK");
      });
      o.press("?InsertLine");
      o.press("?OK");
    });
    s.press("?Insert");
    // The order just added must be the highlighted row, because Select takes whichever row that
    // is.
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1), "CO-002");
    s.press("?Select");
  });
  GlobalRequest = ui::SelectRecord;
  LOOKUPCHANGEORDER();
  EXPECT_EQ(JobField.str(), "CO-002");
  // The lookup also hands back the cost code of the chosen order's line, here the one typed as
  // 01000L.
  EXPECT_EQ(ReportFilter.str(), "01000L");
  EXPECT_NE(twkap::Test, 0) << "the change order's line chosen";
  // The labor line's 86,000 and the new order's 1,200.
  EXPECT_EQ(budgetLine("J1001", "01000L").CurrentBudget.value(), rt::Decimal(87'200));
}

// A change order's status and date, and its line's owner's number and dates, are set on their forms;
// a pending change order adds nothing to its budget line until it is approved on its form.
TEST_F(JobWindows, AChangeOrdersStatusAndDatesAreSetOnItsForm) {
  // The records are made through the set-up rules rather than the forms, in the order code, job,
  // budget line, as each later one names the earlier. A rule answers with its refusal, so an empty
  // answer means it saved.
  db::Buffer<JCCodeRecord> code("JCCode");
  code.CostCode = "05000S";
  code.Description = "Structural Steel";
  ASSERT_EQ(setup::saveCostCode(code, true), "");
  db::Buffer<JCHeaderRecord> job("JCHeader");
  job.JobID = "J1001";
  job.JobName = "Riverton Library";
  job.Active = 1;
  ASSERT_EQ(setup::saveJob(job, true), "");
  db::Buffer<JCCostRecord> steel("JCCost");
  steel.JobID = "J1001";
  steel.CostCode = "05000S";
  steel.Description = "Structural Steel";
  steel.OriginalBudget = rt::Decimal(420'000);
  ASSERT_EQ(setup::saveBudgetLine(steel, true), "");
  const auto changeOrders = [] { return budgetLine("J1001", "05000S").ChangeOrders.value(); };

  fromSetupMenu("Jobs", "Jobs", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.onOpen("Changing a Job", [&](ui::Screen& f) {
      f.choose("?Sheet", 3);
      drv.onOpen("Adding a Change Order", [&](ui::Screen& o) {
        // Whatever the form reports about itself fails the test, but the script runs on so that
        // later checks are still made.
        for (const auto& cut : o.problems()) ADD_FAILURE() << cut;
        EXPECT_EQ(o.text("?JCCOH:Status"), "Approved") << "a new change order starts approved";
        EXPECT_EQ(o.control("?JCCOH:Status").items(), (std::vector<std::string>{"Approved", "Internal", "Pending"}));
        o.type("?JCCOH:ChangeOrder", "CO-003");
        o.type("?JCCOH:Description", "Added bay");
        o.choose("?JCCOH:Status", "Pending");
        o.type("?JCCOH:CODate", "4/1/2026");
        drv.onOpen("Adding a Change Order Line", [&](ui::Screen& l) {
          for (const auto& cut : l.problems()) ADD_FAILURE() << cut;
          l.type("?JCCOD:CostCode", "05000S");
          l.type("?JCCOD:Budget", "1200");
          l.type("?JCCOD:CONumber", "OW-12");
          l.type("?JCCOD:AcceptDate", "4/3/2026");
          l.press("?OK");
        });
        o.press("?InsertLine");
        EXPECT_EQ(o.rows("?Lines").at(0).at(2), "OW-12");
        o.press("?OK");
      });
      f.press("?InsertOrder");
      EXPECT_EQ(f.rows("?ChangeOrders").at(0).at(2), "Pending");
      EXPECT_EQ(changeOrders(), rt::Decimal(0)) << "pending: not the budget's yet";
      // Queued only after the pending order has been checked. Nothing but the status is changed
      // here, so the budget's later rise comes from the approval alone.
      drv.onOpen("Changing a Change Order", [&](ui::Screen& o) {
        o.choose("?JCCOH:Status", "Approved");
        o.press("?OK");
      });
      f.select("?ChangeOrders", 1);
      f.press("?ChangeOrder");
      // The job form's own list must show the new status without being reopened.
      EXPECT_EQ(f.rows("?ChangeOrders").at(0).at(2), "Approved");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  EXPECT_EQ(changeOrders(), rt::Decimal(1200));
  // The original 420,000 and the 1,200 that counts once approved.
  EXPECT_EQ(budgetLine("J1001", "05000S").CurrentBudget.value(), rt::Decimal(421'200));
  const auto orders = all<JCCOHRecord>("JCCOH");
  // A single order shows that approving it changed the record on file and did not add another. Its
  // date, typed while it was pending, must survive that second save.
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].Status.str(), "Approved");
  EXPECT_EQ(orders[0].CODate, rt::date(4, 1, 2026));
  const auto lines = all<JCCODRecord>("JCCOD");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].CONumber.str(), "OW-12");
  EXPECT_EQ(lines[0].AcceptDate, rt::date(4, 3, 2026));
}

TEST_F(JobWindows, TheJobsCostCodeLookupAddsABudgetLineThatIsSelectedAtOnce) {
  fromSetupMenu("Cost Codes", "Cost Codes", [&](ui::Screen& s) {
    addCode(s, "03000M", "Concrete - Materials");
    s.press("?Close");
  });
  fromSetupMenu("Jobs", "Jobs", [&](ui::Screen& s) {
    drv.onOpen("Adding a Job", [&](ui::Screen& f) {
      f.type("?JCH:JobID", "J1002");
      f.type("?JCH:JobName", "Salem Street Warehouse");
      // Saved with no budget lines, so the lookup below has nothing to list at first.
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  JobField = "J1002";
  drv.onOpen("Select a Cost Code", [&](ui::Screen& s) {
    // The list is empty although code 03000M is on file: it shows the job's budget lines, not the
    // company's codes.
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
      EXPECT_NE(l.text("?JobString").find("J1002"), std::string::npos);
      l.type("?JCC:EntryMask", "03000M");
      l.type("?JCC:OriginalBudget", "118000");
      l.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1), "03000M");
    s.press("?Select");
  });
  GlobalRequest = ui::SelectRecord;
  BROWSEJCCOST();
  EXPECT_EQ(GlobalResponse, ui::RequestCompleted);
  // The chosen line is left in the global JCC record for the caller to read.
  EXPECT_EQ(JCC.CostCode.str(), "03000M");
  EXPECT_TRUE(costCodeOnFile("J1002", "03000M"));
}

TEST_F(JobWindows, AJobWithBudgetLinesIsNotDeleted) {
  fromSetupMenu("Cost Codes", "Cost Codes", [&](ui::Screen& s) {
    addCode(s, "01000L", "Labor");
    s.press("?Close");
  });
  fromSetupMenu("Jobs", "Jobs", [&](ui::Screen& s) {
    drv.onOpen("Adding a Job", [&](ui::Screen& f) {
      f.type("?JCH:JobID", "J1003");
      f.type("?JCH:JobName", "Gym Addition");
      f.choose("?Sheet", 2);
      drv.onOpen("Adding a Budget Line", [&](ui::Screen& l) {
        // No amount is typed. A line without a budget still keeps its job from being deleted.
        l.type("?JCC:EntryMask", "01000L");
        l.press("?OK");
      });
      f.press("?InsertLine");
      f.press("?OK");
    });
    s.press("?Insert");
    // Two answers for one press: Yes to the question whether to delete, then the button of the
    // refusal that follows. The later delete queues only the Yes, since by then nothing is
    // refused.
    drv.answer("&Yes").answer(1);
    s.press("?Delete");
    EXPECT_TRUE(told("Job J1003 cannot be deleted: it has budget lines (delete them on the job's Budget Lines first)."));
    drv.onOpen("Changing a Job", [&](ui::Screen& f) {
      f.choose("?Sheet", 2);
      // Deleting the line asks for its own confirmation. With its last line gone, the job can be
      // deleted from the list.
      drv.answer("&Yes");
      f.press("?DeleteLine");
      EXPECT_TRUE(f.rows("?BudgetLines").empty());
      f.press("?OK");
    });
    s.press("?Change");
    drv.answer("&Yes");
    s.press("?Delete");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.press("?Close");
  });
  // Checks the table as well, since an empty list alone would not prove that the record is gone.
  EXPECT_FALSE(jobOnFile("J1003"));
}

}  // namespace
