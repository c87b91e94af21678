// The subcontract invoice form driven as a user drives it: reached from the host's menu through the
// batch list, billed against the contract, changed, abandoned and viewed.
#include <algorithm>
#include <map>
#include <cstdlib>
#include <fstream>

#include "twkap/invoices/retention_rules.h"
#include "../../checks/windows/test_layout.h"
#include "budget_lines.h"
#include "command.h"
#include "form_fixture.h"
#include "report_to_pdf.h"
#include "report/preview.h"
#include "suite/textcase.h"
#include "twkap/frame/window_furniture.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "twkap/vendors/vendor_form_logic.h"

using namespace invoices_test;

namespace {

class SubcontractForm : public FormCompany {
 protected:
  void SetUp() override {
    FormCompany::SetUp();
    InvoiceMOD() = InvoiceModuleVariables();
    shortJobIds();
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.SubcontractsPayableAccount = "2050";
    sys.UseChangeOrders = 1;
    put("Systems", sys);
    job("100", "Library");
    JCCostRecord c = costLine("100", "10", "S", "Masonry");
    c.OriginalContract = dec("900");
    c.CurrentBudget = dec("1000");
    c.CostToDate = dec("400");
    c.RetentionRate = dec("10");
    c.VendorNo = 7;
    put("JCCost", c);
    put("APVendor", activeVendor(7, "Stone Masons"));
    put("APVendor", activeVendor(8, "Brick Layers"));
    put("APBatch", batch(1, "Weekly", 1));
    APInvBRecord i = invoice(5, 1, d(3, 2, 2026), 7);
    i.Type = "S";
    i.JobID = "100";
    i.CostCode = "10S";
    i.ApprovedAmount = dec("200");
    i.Retention = dec("20");
    i.NonDiscountable = dec("20");
    i.BackChargeAccountType = "None";
    put("APInvB", i);
  }
  // The company's books (duplicate invoice numbers checked), vendor 7's billing S-40 posted and
  // another invoice numbered S-40 waiting in batch 1.
  void numberPostedAndInABatch(twk_test::CompanyBuilder& built) {
    booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) {
      books.SubcontractsPayableAccount = fixture.SubcontractsPayableAccount;
      books.UseChangeOrders = fixture.UseChangeOrders;
      books.CheckDuplicateInvoices = 1;
    });
    account("2050", "Subcontracts payable");
    postedBilling(built, 7, "S-40", d(2, 2, 2026), 10000, 50000);
    APInvBRecord other = invoice(6, 1, d(3, 2, 2026), 7);
    other.Type = "S";
    other.InvoiceNo = "S-40";
    put("APInvB", other);
  }
  // Every stored invoice, line, payment and the budget line, as text.
  std::vector<std::string> stored() {
    std::vector<std::string> s;
    for (const auto& i : all<APInvBRecord>("APInvB"))
      s.push_back(std::to_string(i.InvoiceID) + " " + i.InvoiceNo.str() + " " + i.ApprovedAmount.value().toString() + " " +
                  i.Retention.value().toString() + " " + i.Description.str() + " " + std::to_string(i.VendorID) + " " +
                  i.BackCharged.value().toString() + " " + std::to_string(i.DueDate));
    for (const auto& l : all<APDetBRecord>("APDetB")) s.push_back(std::to_string(l.DetailID) + " " + l.TotalAmount.value().toString());
    for (const auto& p : all<APInvPmBRecord>("APInvPmB")) s.push_back("pay " + p.AmountPaid.value().toString());
    for (const auto& c : all<JCCostRecord>("JCCost")) s.push_back("line " + std::to_string(c.VendorNo));
    for (const auto& n : all<NotesRecord>("Notes")) s.push_back("note " + n.Heading.str());
    return s;
  }
  void openOn(uint32_t invoiceId, int req) { FormCompany::openOn(invoiceId, req, UpdateAPSubInvoice); }
  static void changeVendor7(const std::function<void(APVendorRecord&)>& edit) {
    change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; }, edit);
  }
  static void runFromMenu(const std::string& name) {
    for (const auto& p : exportedProcedures())
      if (p.name == name) return p.run();
    ADD_FAILURE() << name << " is not on the host's menus";
  }
};

TEST_F(SubcontractForm, EnteredFromTheMenuThroughTheBatchList) {
  account("6000", "Backcharges");
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Invoice Type", [&](ui::Screen& t) { t.press("?Subcontract"); });
    drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      f.type("?APIB:JobID", "100");
      EXPECT_EQ(f.text("?TempJobName"), "Library");
      f.type("?APIB:CostCode", "10");
      EXPECT_EQ(f.text("?APIB:CostCode"), "10S");
      EXPECT_EQ(f.text("?APIB:VendorID"), "7");
      EXPECT_EQ(f.text("?LocalVendorName"), "Stone Masons");
      EXPECT_EQ(f.text("?TempCostCodeDesc"), "Masonry");
      EXPECT_EQ(f.text("?PriorBillingAmount"), "600.00") << "400.00 posted and 200.00 waiting in the batch";
      EXPECT_EQ(f.text("?APIB:SPAccount"), "2050");
      f.type("?ThisInvoicePercent", "25");
      EXPECT_EQ(f.text("?ThisInvoiceAmount"), "250.00");
      EXPECT_EQ(f.text("?BilledToDate"), "850.00");
      EXPECT_EQ(f.text("?APIB:Retention"), "25.00");
      EXPECT_EQ(f.text("?NetAmount"), "225.00");
      EXPECT_TRUE(f.hidden("?APIB:Discount:2")) << "no discount";
      f.choose("?Sheet", 2);
      f.key("?APIB:BackChargeAccountType", 105);   // keypad 9: a job
      EXPECT_EQ(f.text("?APIB:BackChargeAccountType"), "Job");
      EXPECT_FALSE(f.hidden("?BackChargeJobRow"));
      f.choose("?APIB:BackChargeAccountType", "G/L Account");
      EXPECT_TRUE(f.hidden("?BackChargeJobRow"));
      f.type("?BackChargeAccount", "6000");   // a backcharge names the account it is charged to
      f.type("?APIB:BackCharged", "10");
      EXPECT_EQ(f.text("?Backcharges"), "10.00");
      EXPECT_EQ(f.text("?NetAmount"), "215.00");
      // no backcharge after all: its amount goes with it
      f.choose("?APIB:BackChargeAccountType", "None");
      EXPECT_EQ(f.text("?Backcharges"), "0.00");
      EXPECT_EQ(f.text("?NetAmount"), "225.00");
      f.choose("?APIB:BackChargeAccountType", "G/L Account");
      f.type("?BackChargeAccount", "6000");
      f.type("?APIB:BackCharged", "10");
      EXPECT_EQ(f.text("?NetAmount"), "215.00");
      f.type("?APIB:InvoiceNo", "SUB-9");
      f.press("?OK");
    });
    s.press("?INSERT");
    s.close();
  });
  runFromMenu("BrowseAPBatch");
  const auto invoices = all<APInvBRecord>("APInvB");
  ASSERT_EQ(invoices.size(), 2u);
  const APInvBRecord& n = invoices.back();
  EXPECT_EQ(n.Type.str(), "S");
  EXPECT_EQ(n.InvoiceNo.str(), "SUB-9");
  EXPECT_EQ(rt::Decimal(n.ApprovedAmount), dec("240"));
  EXPECT_EQ(rt::Decimal(n.Retention), dec("25"));
  EXPECT_EQ(rt::Decimal(n.BackCharged), dec("10"));
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(rt::Decimal(lines[0].TotalAmount), dec("250")) << "the job bears the gross";
}

TEST_F(SubcontractForm, OpenedForChangeShowsTheContractAndCancelLeavesTheBatchAsItWas) {
  const auto before = stored();
  struct Edit {
    const char* what;
    std::function<void(ui::Screen&)> edit;
  } edits[] = {
      {"billed to date", [](ui::Screen& f) { f.type("?BilledToDate", "900"); }},
      {"retention", [](ui::Screen& f) { f.type("?APIB:Retention", "5"); }},
      {"description", [](ui::Screen& f) { f.type("?APIB:Description", "changed"); }},
      {"invoice date", [](ui::Screen& f) { f.type("?APIB:InvoiceDate", "4/1/2026"); }},
      {"paid by hand check", [](ui::Screen& f) {
         f.press("?PayHand");
         f.type("?APIB:CheckNo", "77");
       }},
      {"backcharge and surcharge", [](ui::Screen& f) {
         f.choose("?Sheet", 2);
         f.choose("?APIB:BackChargeAccountType", "G/L Account");
         f.type("?APIB:BackCharged", "15");
         f.type("?InsBackchargeRate", "3");
         EXPECT_EQ(f.text("?APIB:WCSurchargeAmount"), "6.00");
       }},
      {"quantity", [](ui::Screen& f) { f.type("?APIB:Quantity", "4"); }},
      {"another subcontractor, assigned", [this](ui::Screen& f) {
         drv.answer(1);   // assign the new vendor anyway
         f.type("?APIB:VendorID", "8");
         EXPECT_EQ(f.text("?LocalVendorName"), "Brick Layers");
       }},
      {"a note", [this](ui::Screen& f) {
         f.choose("?Sheet", 6);
         drv.onOpen("Note", [](ui::Screen& n) {
           n.type("?NOTE:Heading", "Site");
           n.press("?OK");
         });
         f.press("?INSERT:NOTE");
         EXPECT_EQ(f.rows("?NoteList").size(), 1u);
         f.select("?NoteList", 1);
         f.key("?NoteList", ui::SpaceKey);
         EXPECT_EQ(f.browse("?NoteList").rows()[0].cells[0].icon, 2) << "the space bar tags the note";
       }},
  };
  for (auto& e : edits) {
    drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?ThisInvoiceAmount"), "200.00");
      EXPECT_EQ(f.text("?PriorBillingAmount"), "400.00") << "the invoice never counts itself";
      EXPECT_EQ(f.text("?BilledToDate"), "600.00");
      EXPECT_EQ(f.text("?BilledToDatePercent"), "60.00");
      EXPECT_EQ(f.text("?RetentionRate"), "10.00");
      e.edit(f);
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << e.what;
    EXPECT_EQ(stored(), before) << e.what;
  }
}

TEST_F(SubcontractForm, AnotherSubcontractorIsAssignedToTheBudgetLineOnlyWhenSaved) {
  put("APVendor", activeVendor(9, "Tile Setters"));
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    drv.answer(1);   // Yes to vendor 9 ...
    f.type("?APIB:VendorID", "9");
    EXPECT_EQ(f.text("?APIB:VendorID"), "9");
    drv.answer(2);   // ... is no answer for vendor 8, which is asked about: No, the budget line's subcontractor comes back
    f.type("?APIB:VendorID", "8");
    EXPECT_EQ(f.text("?APIB:VendorID"), "7");
    EXPECT_EQ(all<JCCostRecord>("JCCost").front().VendorNo, 7u);
    drv.answer(1);   // Yes
    f.type("?APIB:VendorID", "8");
    EXPECT_EQ(all<JCCostRecord>("JCCost").front().VendorNo, 7u) << "nothing is written before OK";
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(all<JCCostRecord>("JCCost").front().VendorNo, 8u);
  EXPECT_EQ(storedInvoice(5).VendorID, 8u);
}

TEST_F(SubcontractForm, OKRefusesWhatCannotBeSaved) {
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.press("?OK");   // no job: nothing said, the job is asked for
    f.type("?APIB:JobID", "100");
    f.press("?OK");   // no cost code: the form stays, the cost code is asked for
    ASSERT_TRUE(f.open());
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
    f.type("?APIB:CostCode", "10");
    f.press("?OK");   // nothing billed: the amount is asked for
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
    f.type("?BilledToDate", "1000.01");
    drv.answer(2);    // "Confirm OverBilling": No
    f.key("", ui::F10Key);   // F10 anywhere is OK
    EXPECT_TRUE(showed("Confirm OverBilling"));
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
}

// "Missing Invoice Number" answered Yes, and an invoice without its subcontractor, keep the form open
// with nothing stored; a text the invoice date refuses stops OK before anything is checked or stored.
TEST_F(SubcontractForm, OKStaysOnTheFormForTheInvoiceNumberTheSubcontractorAndARefusedText) {
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.AskInvoiceNumber = 1; });
  const auto before = stored();
  struct Row {
    const char* what;
    std::function<void(ui::Screen&)> edit;
  } rows[] = {
      {"Yes to entering the missing invoice number", [this](ui::Screen& f) {
         f.type("?APIB:InvoiceNo", "");
         f.type("?APIB:Description", "changed");
         drv.answer(1);   // "Missing Invoice Number": Yes
         f.press("?OK");
         EXPECT_TRUE(showed("Missing Invoice Number"));
       }},
      {"no subcontractor", [this](ui::Screen& f) {
         f.type("?APIB:VendorID", "");
         f.type("?APIB:Description", "changed");
         drv.answer(1);
         f.press("?OK");
         EXPECT_TRUE(showed("No Subcontractor"));
       }},
      {"an invoice date refused as typed", [this](ui::Screen& f) {
         f.type("?APIB:Description", "changed");
         drv.answer(1);
         f.type("?APIB:InvoiceDate", "13/45/2026");
         drv.answer(1);
         f.press("?OK");
       }},
      {"an invoice date not a date, still being typed", [this](ui::Screen& f) {
         f.type("?APIB:Description", "changed");
         f.typeIn("?APIB:InvoiceDate", "13/45/2026");
         drv.answer(1);
         f.press("?OK");
         EXPECT_TRUE(showed("Changing a Subcontract Invoice in Batch (1) Weekly"));
       }},
  };
  for (auto& r : rows) {
    bool stayed = false;
    drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      r.edit(f);
      stayed = f.open();
      EXPECT_EQ(stored(), before) << r.what;
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_TRUE(stayed) << r.what;
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << r.what;
    EXPECT_EQ(stored(), before) << r.what;
  }
}

// A subcontractor assigned to the budget line and then given up for the line's own is not written to
// the line: only the vendor the invoice is saved for is.
TEST_F(SubcontractForm, AnAssignmentGivenUpBeforeOKIsNotWritten) {
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    drv.answer(1);   // Yes: assign vendor 8
    f.type("?APIB:VendorID", "8");
    EXPECT_EQ(f.text("?APIB:VendorID"), "8");
    f.type("?APIB:VendorID", "7");   // the line's own subcontractor again
    EXPECT_EQ(f.text("?APIB:VendorID"), "7");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(storedInvoice(5).VendorID, 7u);
  EXPECT_EQ(all<JCCostRecord>("JCCost").front().VendorNo, 7u);
}

// A new invoice's pay type is remembered for the next one only when the setting to repeat it is on.
TEST_F(SubcontractForm, ThePayTypeIsRememberedOnlyWhenSetToRepeat) {
  GLMasterRecord card;
  card.Account = "2100";
  card.Description = "Visa";
  card.Type = "V";
  put("GLMaster", card);
  struct Row {
    uint8_t repeat;
    uint8_t remembered;
  } rows[] = {{0, 0}, {1, 2}};
  int n = 0;
  for (const auto& r : rows) {
    InvoiceMOD().RepeatPayType = r.repeat;
    InvoiceMOD().LastPayType = 0;
    const std::string no = "P-" + std::to_string(++n);
    drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      f.type("?APIB:JobID", "100");
      f.type("?APIB:CostCode", "10");
      f.type("?ThisInvoiceAmount", "100");
      f.type("?APIB:InvoiceNo", no);
      f.press("?PayCard");
      f.press("?OK");
    });
    openOn(0, ui::InsertRecord);
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << "repeat " << int(r.repeat);
    EXPECT_EQ(all<APInvBRecord>("APInvB").back().PrePaid, 2) << "repeat " << int(r.repeat);
    EXPECT_EQ(InvoiceMOD().LastPayType, r.remembered) << "repeat " << int(r.repeat);
  }
}

// A backcharge cost code chosen from the cost codes is the one the invoice is saved with.
TEST_F(SubcontractForm, ABackchargeCostCodeChosenFromTheListIsSaved) {
  put("JCCost", costLine("100", "20", "M", "Cleanup"));
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    f.choose("?APIB:BackChargeAccountType", "Job");
    f.type("?BackChargeJob", "100");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      ASSERT_EQ(l.cell("?Browse:1", 2, 1), "20M");   // after 10S
      l.select("?Browse:1", 2);
      l.press("?Select");
    });
    f.type("?BackChargeCostCode", "30");
    EXPECT_EQ(f.text("?BackChargeCostCode"), "20M");
    f.type("?APIB:BackCharged", "10");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(rt::clip(storedInvoice(5).BackChargeAccount.str()), "10020M");
}

// A retention above what the invoice bills is refused when typed and by OK; a backcharge to a cost
// code the job does not have (typed 20 where the job has only 20M) is refused by OK: the invoice
// stays as it was until both are corrected.
TEST_F(SubcontractForm, ARetentionAboveTheBillingAndABackchargeCostCodeNotOnFileAreRefused) {
  put("JCCost", costLine("100", "20", "M", "Cleanup"));
  const auto before = stored();
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    drv.answer(1);
    f.type("?RetentionRate", "150");
    EXPECT_TRUE(showed("Retention Too Large")) << "300.00 withheld of 200.00 billed";
    f.choose("?Sheet", 2);
    f.choose("?APIB:BackChargeAccountType", "Job");
    f.type("?BackChargeJob", "100");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {   // no 30 line is on file: the list, saying so, closed
      EXPECT_FALSE(l.hidden("?Why"));
      EXPECT_EQ(l.text("?Why"), "Job 100 has no budget line 30S: choose its cost code here.");
      l.close();
    });
    f.type("?BackChargeCostCode", "30");
    f.type("?APIB:BackCharged", "10");
    drv.answer(1);
    f.press("?OK");
    EXPECT_EQ(stored(), before) << "a retention rate above 100 % is not saved";
    f.choose("?Sheet", 1);
    f.type("?RetentionRate", "10");
    drv.answer(1);
    f.press("?OK");
    EXPECT_TRUE(showed("Invalid Backcharge"));
    EXPECT_EQ(stored(), before) << "a backcharge to a cost code not on file is not saved";
    const size_t told = drv.shown().size();
    f.type("?RetentionRate", "100");   // all it bills: the backcharge is part of it
    EXPECT_EQ(drv.shown().size(), told) << "200.00 withheld of 200.00 billed, 10.00 of it backcharged";
    f.type("?RetentionRate", "10");
    f.choose("?Sheet", 2);
    f.type("?BackChargeCostCode", "20");   // the job's one line of 20, whatever its type
    EXPECT_EQ(f.text("?BackChargeCostCode"), "20M");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord i = storedInvoice(5);
  EXPECT_EQ(rt::clip(i.BackChargeAccount.str()), "10020M");
  EXPECT_LE(rt::Decimal(i.Retention), rt::Decimal(i.ApprovedAmount) + rt::Decimal(i.BackCharged));
}

// A backcharge account not on file opens the accounts: closed, the account stays as typed; chosen,
// it is the account the invoice is saved with. One on file is taken as typed.
TEST_F(SubcontractForm, ABackchargeAccountNotOnFileIsChosenFromTheAccounts) {
  account("6000", "Backcharges");
  account("6100", "Site cleanup");
  job("200", "Old depot", false, true);   // closed
  int listed = 0;
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    f.choose("?APIB:BackChargeAccountType", "Job");
    drv.onOpen("Select a Job", [](ui::Screen& l) {   // a job not on file is chosen from the jobs
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.type("?BackChargeJob", "9");
    EXPECT_EQ(f.text("?BackChargeJob"), "100");
    drv.answer(1);
    f.type("?BackChargeJob", "200");   // a closed job is refused
    EXPECT_TRUE(showed("Job is Closed"));
    EXPECT_EQ(f.text("?BackChargeJob"), "");
    f.choose("?APIB:BackChargeAccountType", "G/L Account");
    EXPECT_FALSE(f.hidden("?BackChargeAccountRow"));
    EXPECT_TRUE(f.hidden("?BackChargeJobRow"));
    EXPECT_TRUE(f.hidden("?BackChargeCostCodeRow"));
    f.type("?BackChargeAccount", "6000");
    EXPECT_EQ(listed, 0) << "an account on file is taken as typed";
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      l.press("?Close");
    });
    f.type("?BackChargeAccount", "99");
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(f.text("?BackChargeAccount"), "99") << "the list closed leaves it as typed";
    f.type("?APIB:BackCharged", "10");
    const std::size_t windows = drv.opened().size();
    drv.answer(1);
    f.press("?OK");
    EXPECT_TRUE(showed("Invalid Backcharge")) << "an account not on file is refused";
    EXPECT_EQ(drv.opened().size(), windows) << "OK does not open the accounts again";
    ASSERT_TRUE(f.open());
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      l.select("?Browse:1", 2);   // 6100, after 6000
      l.press("?Select");
    });
    f.type("?BackChargeAccount", "98");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(f.text("?BackChargeAccount"), "6100");
    f.type("?APIB:BackCharged", "10");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(rt::clip(storedInvoice(5).BackChargeAccount.str()), "6100");
}

// A backcharge to a job whose id is shorter than the company's job ids (the job form saves "J1"
// where ids have 3 characters) reads back on both forms as the job and cost code it was saved with.
TEST_F(SubcontractForm, ABackchargeToAJobOfAShorterIdReadsBackAsSaved) {
addJobAsTyped("J1", "Depot");
  put("JCCost", costLine("J1", "20", "M", "Cleanup"));
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    f.choose("?APIB:BackChargeAccountType", "Job");
    f.type("?BackChargeJob", "J1");
    f.type("?BackChargeCostCode", "20M");
    f.type("?APIB:BackCharged", "10");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord saved = storedInvoice(5);
  ASSERT_EQ(rt::clip(saved.BackChargeAccount.str()), "J120M");
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?BackChargeJob"), "J1");
    EXPECT_EQ(f.text("?BackChargeCostCode"), "20M");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  APInvBRecord r = invoice(6, 1, d(3, 28, 2026), 7);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.BackChargeAccountType = "Job";
  r.BackChargeAccount = saved.BackChargeAccount;
  put("APInvB", r);
  drv.onOpen("Changing a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "J1");
    EXPECT_EQ(f.text("?BACKCHARGECOSTCODE"), "20M");
    f.press("?Cancel");
  });
  FormCompany::openOn(6, ui::ChangeRecord, UpdateAPRetInvoice);
}

// A backcharge whose job and cost code are no longer on file reads back as it is laid out, on the
// subcontract and the retention form alike: the job at the company's job-id length, the cost code
// after it.
TEST_F(SubcontractForm, ABackchargeNoLongerOnFileReadsBackAsLaidOut) {
  APInvBRecord r = invoice(6, 1, d(3, 2, 2026), 7);
  r.Type = "S";
  r.JobID = "100";
  r.CostCode = "10S";
  r.BackChargeAccountType = "Job";
  r.BackChargeAccount = "10020M";   // no budget line 20M of job 100
  put("APInvB", r);
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?BackChargeJob"), "100");
    EXPECT_EQ(f.text("?BackChargeCostCode"), "20M");
    f.press("?Cancel");
  });
  openOn(6, ui::ChangeRecord);
  r.InvoiceID = 7;
  r.Type = "R";
  put("APInvB", r);
  drv.onOpen("Changing a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "100");
    EXPECT_EQ(f.text("?BACKCHARGECOSTCODE"), "20M");
    f.press("?Cancel");
  });
  FormCompany::openOn(7, ui::ChangeRecord, UpdateAPRetInvoice);
}

// A company whose cost codes have ten digits: the job's list of cost codes shows each code whole,
// and a backcharge's cost code chosen from it on the retention form is taken whole, letter and all,
// and saved so (the budget line's short code field holds only ten characters).
TEST_F(SubcontractForm, ARetentionBackchargesCostCodeChosenFromTheListIsTakenWhole) {
  CostCodeLen = 10;
  const std::string code = "0000000020M";
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  db::Buffer<JCCodeRecord> c("JCCode");
  c.CostCode = code;
  c.Description = "Cleanup";
  ASSERT_EQ(twkap::setup::saveCostCode(c, true), "");
  db::Buffer<JCCostRecord> line("JCCost");
  line.JobID = "100";
  line.EntryMask = code;
  line.Description = "Cleanup";
  ASSERT_EQ(twkap::setup::saveBudgetLine(line, true), "");
  twkap::setup::setSetupRight(nullptr);
  APInvBRecord r = invoice(6, 1, d(3, 28, 2026), 7);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.BackChargeAccountType = "Job";
  put("APInvB", r);
  drv.onOpen("Changing a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 3);
    f.type("?BACKCHARGEJOB", "100");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      for (int row = 1; row <= int(l.rows("?Browse:1").size()); ++row)
        if (l.cell("?Browse:1", row, 2) == "Cleanup") {
          EXPECT_EQ(l.cell("?Browse:1", row, 1), "0000000020M") << "the list shows the code whole";
          l.select("?Browse:1", row);
        }
      l.press("?Select");
    });
    f.press("?CALLLOOKUP:4");
    EXPECT_EQ(f.text("?BACKCHARGECOSTCODE"), code);
    f.type("?APIB:BACKCHARGED", "10");
    f.press("?OK");
  });
  FormCompany::openOn(6, ui::ChangeRecord, UpdateAPRetInvoice);
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(rt::clip(storedInvoice(6).BackChargeAccount.str()), "100" + code);
}

// A budget line chosen on the form (the contract's cost code, the backcharge's) is the one the
// invoice is saved with: deleted at another station after it was chosen and made again under its
// number, OK is refused, naming it, and nothing is saved.
TEST_F(SubcontractForm, OkRefusesABudgetLineMadeAgainSinceItWasChosen) {
  JCCostRecord other = costLine("100", "11", "S", "Stone facing");
  other.OriginalContract = dec("900");
  other.CurrentBudget = dec("1000");
  other.VendorNo = 7;
  put("JCCost", other);
  put("JCCost", costLine("100", "20", "M", "Cleanup"));
  for (const char* code : {"11S", "20M"}) {
    JCCodeRecord c;
    c.CostCode = code;
    c.Description = "Station code";
    put("JCCode", c);
  }
  struct Row {
    const char* what;
    void (*choose)(ui::Screen&);
    const char* code;
  };
  const Row rows[] = {
      {"the contract's cost code", [](ui::Screen& f) { f.type("?APIB:CostCode", "11"); }, "11S"},
      {"the backcharge's cost code",
       [](ui::Screen& f) {
         f.choose("?Sheet", 2);
         f.choose("?APIB:BackChargeAccountType", "Job");
         f.type("?BackChargeJob", "100");
         f.type("?BackChargeCostCode", "20");
         f.type("?APIB:BackCharged", "10");
       },
       "20M"},
  };
  // what is stored, in no order (the budget line made again is stored after the others)
  auto storedNow = [&] {
    auto s = stored();
    std::sort(s.begin(), s.end());
    return s;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto before = storedNow();
    drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      r.choose(f);
      ASSERT_EQ(twk_test::remakeBudgetLine("100", r.code), "");   // at another station
      const size_t shownBefore = drv.shown().size();
      drv.answer(1);
      f.press("?OK");
      std::string told;
      for (size_t i = shownBefore; i < drv.shown().size(); ++i) told += drv.shown()[i];
      EXPECT_NE(told.find("Cost code " + std::string(r.code) + " of job 100 is not the budget line chosen here"), std::string::npos)
          << told;
      ASSERT_TRUE(f.open()) << "the form stays open with what was typed";
      drv.answer(1);
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_EQ(storedNow(), before) << "nothing was saved";
  }
}

TEST_F(SubcontractForm, ViewShowsTheInvoiceWithoutOK) {
  drv.onOpen("View Record in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?OK"));
    EXPECT_TRUE(f.disabled("?HeaderGroup"));
    EXPECT_TRUE(f.disabled("?BillingTab"));
    EXPECT_EQ(f.text("?ThisInvoiceAmount"), "200.00");
    f.key("", ui::F10Key);   // F10, OK anywhere else, only closes a viewed invoice
  });
  openOn(5, ui::ViewRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << "a viewed invoice is not saved";
}

// The billing grid's headings stand over their columns: each heading's middle lies over every
// entry of its column, each cell shows its own figure of the contract, and nothing of the tab is cut.
TEST_F(SubcontractForm, TheBillingGridsHeadingsStandOverTheirColumns) {
  change<JCCostRecord>("JCCost", [](const JCCostRecord&) { return true; }, [](JCCostRecord& c) {
    c.OriginalBudget = dec("950");
    c.OriginalUnitBudget = dec("95");
    c.CurrentUnitBudget = dec("110");
    c.ChangeOrderUnits = dec("10");
    c.UnitsToDate = dec("40");
  });
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) { i.Quantity = dec("5"); });
  drv.onOpen("Changing a Subcontract Invoice", [&](ui::Screen& f) {
    f.choose("?Sheet", "Billing Info");
    const std::pair<const char*, const char*> cells[] = {
        {"?OriginalBudget", "950.00"},       {"?OriginalUnitBudget", "95.00"},   {"?OriginalContract", "900.00"},
        {"?OriginalQuantity", "100.00"},     {"?ChangeOrders", "100.00"},        {"?ChangeOrderUnits", "10.00"},
        {"?CurrentBudget", "1,000.00"},      {"?CurrentUnitBudget", "110.00"},   {"?BilledToDate", "600.00"},
        {"?BilledToDatePercent", "60.00"},   {"?BilledToDateQuantity", "45.00"}, {"?PriorBillingAmount", "400.00"},
        {"?PriorBillingPercent", "40.00"},   {"?UnitsToDate", "40.00"},          {"?ThisInvoiceAmount", "200.00"},
        {"?ThisInvoicePercent", "20.00"},    {"?APIB:Retention", "20.00"},       {"?RetentionRate", "10.00"},
        {"?APIB:Quantity", "5.00"},       {"?RetainedAmount", "0.00"}};
    for (const auto& [eq, figure] : cells) EXPECT_EQ(f.text(eq), figure) << eq;
    auto span = [&](const char* eq) {
      const ui::Rect at = f.control(eq).pos();   // dialog units from the window's left
      return std::pair<int, int>{at.x, at.x + at.w};
    };
    const std::pair<const char*, std::vector<const char*>> columns[] = {
        {"?AmountHead", {"?OriginalBudget", "?BilledToDate", "?ThisInvoiceAmount", "?APIB:Retention", "?RetainedAmount"}},
        {"?PercentHead", {"?BilledToDatePercent", "?PriorBillingPercent", "?ThisInvoicePercent", "?RetentionRate"}},
        {"?QuantityHead", {"?OriginalUnitBudget", "?BilledToDateQuantity", "?UnitsToDate", "?APIB:Quantity"}}};
    for (const auto& [head, entries] : columns) {
      const auto [hl, hr] = span(head);
      const int middle = (hl + hr) / 2;
      for (const char* e : entries) {
        const auto [el, er] = span(e);
        EXPECT_TRUE(middle > el && middle < er) << head << " (" << hl << "-" << hr << ") over " << e << " (" << el << "-" << er << ")";
      }
    }
    for (const auto& p : f.problems())   // (this program's screen is smaller than the laptop's)
      if (p.find("does not lie within the screen") == std::string::npos) ADD_FAILURE() << p;
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// In a repetitive batch the form stays open for the next invoice, which proposes what the last one
// was entered with: its job, its date and (the pay type repeated) its pay type; a new invoice charges
// nothing back until a backcharge is chosen.
TEST_F(SubcontractForm, ARepetitiveBatchKeepsTheFormOpenForTheNextInvoice) {
  change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 1; }, [](APBatchRecord& b) { b.Reinsert = 1; });
  GLMasterRecord card;
  card.Account = "2100";
  card.Description = "Visa";
  card.Type = "V";
  put("GLMaster", card);
  InvoiceMOD().RepeatPayType = 1;
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:BackChargeAccountType"), "None");
    f.type("?APIB:InvoiceDate", "4/15/2026");
    for (const char* no : {"A-1", "A-2"}) {
      f.type("?APIB:JobID", "100");
      f.type("?APIB:CostCode", "10");
      f.type("?ThisInvoiceAmount", "100");
      f.type("?APIB:InvoiceNo", no);
      f.press(std::string(no) == "A-1" ? "?PayCard" : "?PayOpen");
      f.press("?OK");
      EXPECT_EQ(f.text("?APIB:InvoiceNo"), "") << "a fresh invoice after " << no;
      // the cleared form says which invoice was saved
      EXPECT_EQ(f.text("?SAVEDNOTE").rfind("Invoice " + std::string(no) + " of ", 0), 0u) << f.text("?SAVEDNOTE");
      EXPECT_NE(f.text("?SAVEDNOTE").find(" was saved; enter the next invoice."), std::string::npos) << f.text("?SAVEDNOTE");
      EXPECT_EQ(f.text("?APIB:JobID"), "100") << "the last invoice's job, after " << no;
      EXPECT_EQ(f.text("?APIB:InvoiceDate"), "4/15/2026") << "the last invoice's date, after " << no;
      EXPECT_EQ(f.text("?APIB:CheckNo"), std::string(no) == "A-1" ? "Card" : "") << "the last invoice's pay type, after " << no;
      EXPECT_EQ(f.text("?APIB:BackChargeAccountType"), "None") << "after " << no;
    }
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  const auto invoices = all<APInvBRecord>("APInvB");
  ASSERT_EQ(invoices.size(), 3u);
  for (std::size_t k = 1; k < invoices.size(); ++k) {
    SCOPED_TRACE(invoices[k].InvoiceNo.str());
    EXPECT_EQ(rt::clip(invoices[k].BackChargeAccountType.str()), "None");
    EXPECT_EQ(invoices[k].PayStatusFlag.str(), "O") << "open, or paid with its retention left to pay";
  }
  EXPECT_EQ(invoices[1].PrePaid, 2);
  EXPECT_EQ(invoices[2].PrePaid, 0);
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:JobID"), "") << "the job is forgotten when the form closes";
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
}

TEST_F(SubcontractForm, AChangeOrderIsBilledAgainstItsOwnBudget) {
  JCCODRecord cod = changeOrder(1, "100", "CO1", 11, "10S", "Extra wall");
  cod.Budget = dec("500");
  cod.CostToDate = dec("100");
  put("JCCOD", cod);
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    f.type("?APIB:CostCode", "10");
    drv.answer(1);
    f.type("?APIB:ChangeOrder", "CO9");
    EXPECT_TRUE(showed("Not Found"));
    EXPECT_EQ(f.text("?APIB:ChangeOrder"), "");
    f.type("?APIB:ChangeOrder", "CO1");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    EXPECT_TRUE(f.hidden("?RowCurrentContract"));
    EXPECT_EQ(f.text("?ChangeOrders"), "500.00");
    EXPECT_EQ(f.text("?PriorBillingAmount"), "100.00") << "the base contract's billing waiting in the batch is not the change order's";
    f.type("?ThisInvoicePercent", "50");
    EXPECT_EQ(f.text("?ThisInvoiceAmount"), "250.00");
    EXPECT_EQ(f.text("?BilledToDate"), "350.00");
    drv.onOpen("Subcontract Information", [](ui::Screen& w) {
      EXPECT_EQ(w.text("?ChangeOrder"), "CO1  Extra wall");
      EXPECT_EQ(w.text("?Figure1"), "500.00") << "this change order";
      EXPECT_EQ(w.text("?Figure2"), "100.00") << "its prior billings";
      EXPECT_EQ(w.text("?Figure3"), "400.00") << "what remains of it";
      EXPECT_TRUE(w.rows("?Billings").empty()) << "the base contract's billing is not the change order's";
      w.press("?Close");
    });
    f.press("?VIEWSUBCONTRACT");
    f.type("?APIB:InvoiceNo", "CO-1");
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord n = all<APInvBRecord>("APInvB").back();
  EXPECT_EQ(n.ChangeOrderID, 11u);
  EXPECT_EQ(rt::clip(n.ChangeOrder.str()), "CO1");
  EXPECT_EQ(rt::Decimal(n.ApprovedAmount), dec("250"));
}

// The change order needs the job first: typed or looked up without one, it is refused. The change-order
// button's list offers the job's change orders of a subcontract cost code; closed without a choice it
// changes nothing, and a change order chosen brings its number, description, cost code and budget and
// is the one the invoice is saved with. A number typed without a cost code opens the same list; closed,
// the number is not looked up again by OK.
TEST_F(SubcontractForm, AChangeOrderIsChosenFromTheListByItsButton) {
  JCCODRecord cod = changeOrder(1, "100", "CO1", 11, "10S", "Extra wall");
  cod.Budget = dec("500");
  put("JCCOD", cod);
  put("JCCOD", changeOrder(2, "100", "CO2", 21, "10M", "Materials"));   // of no subcontract cost code
  job("200", "Depot");
  put("JCCOD", changeOrder(3, "200", "CO3", 31, "10S", "Depot wall"));   // another job's
  JCCostRecord steel = costLine("100", "20", "S", "Steel");
  steel.CurrentBudget = dec("300");
  steel.VendorNo = 7;
  put("JCCost", steel);
  const auto lastShown = [this](const char* title) {
    return !drv.shown().empty() && drv.shown().back().find("|" + std::string(title) + "|") != std::string::npos;
  };
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) { l.press("?Close"); });   // no job: no lines
    f.type("?APIB:CostCode", "10");
    drv.answer(1);
    f.type("?APIB:ChangeOrder", "CO1");
    EXPECT_TRUE(lastShown("No Job Selected"));
    EXPECT_FALSE(showed("Not Found")) << "not looked for without the job";
    drv.answer(1);
    f.press("?CALLLOOKUP:CO");
    EXPECT_TRUE(lastShown("No Job Selected"));
    f.type("?APIB:ChangeOrder", "");
    f.type("?APIB:JobID", "100");
    f.type("?APIB:CostCode", "20");
    drv.onOpen("Select a Change Order", [](ui::Screen& l) {
      EXPECT_EQ(l.rows("?Browse:1"), (std::vector<std::vector<std::string>>{{"CO1", "Extra wall"}}));
      l.press("?Close");
    });
    f.press("?CALLLOOKUP:CO");
    EXPECT_EQ(drv.pendingHandlers(), 0) << "the list opened";
    EXPECT_EQ(f.text("?APIB:ChangeOrder"), "") << "closed without a choice";
    EXPECT_EQ(f.text("?APIB:CostCode"), "20S");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "");
    EXPECT_FALSE(f.hidden("?RowCurrentContract"));
    drv.onOpen("Select a Change Order", [](ui::Screen& l) {
      ASSERT_EQ(l.cell("?Browse:1", 1, 1), "CO1");
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.press("?CALLLOOKUP:CO");
    EXPECT_EQ(f.text("?APIB:ChangeOrder"), "CO1");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    EXPECT_EQ(f.text("?APIB:CostCode"), "10S") << "the change order's cost code";
    EXPECT_TRUE(f.hidden("?RowCurrentContract")) << "the change order is billed";
    EXPECT_EQ(f.text("?ChangeOrders"), "500.00");
    f.type("?ThisInvoiceAmount", "100");
    f.type("?APIB:InvoiceNo", "CO-2");
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord n = all<APInvBRecord>("APInvB").back();
  EXPECT_EQ(n.ChangeOrderID, 11u);
  EXPECT_EQ(rt::clip(n.ChangeOrder.str()), "CO1");
  EXPECT_EQ(rt::clip(n.CostCode.str()), "10S");
  EXPECT_EQ(rt::Decimal(n.ApprovedAmount), dec("100"));
  // typed without a cost code: the list opens; closed, OK bills the cost code typed after it
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    bool listed = false;
    drv.onOpen("Select a Change Order", [&listed](ui::Screen& l) {
      listed = true;
      l.press("?Close");
    });
    f.type("?APIB:ChangeOrder", "CO1");
    EXPECT_TRUE(listed);
    f.type("?APIB:CostCode", "20");
    f.type("?ThisInvoiceAmount", "50");
    f.type("?APIB:InvoiceNo", "ST-1");
    f.press("?OK");
    EXPECT_FALSE(showed("Not Found")) << "OK does not look the number up again";
  });
  openOn(0, ui::InsertRecord);
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord s = all<APInvBRecord>("APInvB").back();
  EXPECT_EQ(rt::clip(s.InvoiceNo.str()), "ST-1");
  EXPECT_EQ(s.ChangeOrderID, 0u) << "the base contract of 20S is billed";
  EXPECT_EQ(rt::clip(s.CostCode.str()), "20S");
}

TEST_F(SubcontractForm, PaidByHandCheckTakesTheNextNumberAndRefusesAZeroCheck) {
  checkingAccount("1000", "Operating", 1001, false);
  instantChecksAllowed();
  change<APBatchRecord>("APBatch", [](const APBatchRecord&) { return true; }, [](APBatchRecord& b) { b.WarnPrepaid = 1; });
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    f.type("?APIB:CostCode", "10");
    f.press("?PayHand");
    EXPECT_FALSE(f.hidden("?PRINTCHECK"));
    ASSERT_EQ(f.text("?APIB:CheckingAccount"), "");
    f.press("?CALLLOOKUP:CHECKNO");   // no account yet: no number to offer
    EXPECT_FALSE(showed("Assign Next Available Check Number?"));
    EXPECT_EQ(f.text("?APIB:CheckNo"), "");
    f.type("?APIB:CheckingAccount", "1000");
    EXPECT_EQ(f.text("?LOC:AccountDesc"), "Operating");
    drv.answer(1);   // assign the next check number
    f.press("?CALLLOOKUP:CHECKNO");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "1001");
    if (getenv("TWK_SHOT")) f.save("/tmp/subcontract_form.png");
    drv.answer(1);
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("No Amount Entered"));
    f.type("?ThisInvoiceAmount", "100");
    drv.answer(2);   // "Print Check?": No
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Print Check?"));
    f.type("?APIB:InvoiceNo", "H-1");
    drv.answer(2);   // "Confirm Saving of Prepaid Invoice": No, the form stays on the pay type
    f.press("?OK");
    EXPECT_TRUE(showed("Confirm Saving of Prepaid Invoice"));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
    drv.answer(1);
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(all<GLMasterRecord>("GLMaster").front().NextCheckNumber.value(), rt::Decimal(1002));
  const auto pays = all<APInvPmBRecord>("APInvPmB");
  ASSERT_EQ(pays.size(), 1u);
  EXPECT_EQ(rt::Decimal(pays[0].AmountPaid), dec("90")) << "100.00 less 10 % retention";
  EXPECT_EQ(rt::clip(pays[0].CheckNo.str()), "1001");
}

// The subcontractor taken from the budget line brings its discount's last day; the pay types
// bring their accounts (a card account, not the checking account, for a card); the required marks
// show only with the wizard.
TEST_F(SubcontractForm, TheSubcontractorBringsItsDiscountExpiryAndPayTypesTheirAccounts) {
  checkingAccount("1000", "Operating", 1001, false);
  GLMasterRecord card;
  card.Account = "2100";
  card.Description = "Visa";
  card.Type = "V";
  put("GLMaster", card);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                        [](SystemsRecord& s) { s.DefaultCheckingAccount = "1000"; });
  changeVendor7([](APVendorRecord& v) {
    v.DiscountRate = dec("2");
    v.DiscountType = "N";
    v.DiscountDays = 10;
  });
  const char* marks[] = {"?RequiredJob", "?RequiredCostCode", "?RequiredVendor", "?RequiredInvoiceDate"};
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    for (const char* m : marks) EXPECT_TRUE(f.hidden(m)) << m << " without the wizard";
    f.check("?ENTRYWIZARD", true);
    for (const char* m : marks) EXPECT_FALSE(f.hidden(m)) << m << " with the wizard";
    f.check("?ENTRYWIZARD", false);
    for (const char* m : marks) EXPECT_TRUE(f.hidden(m)) << m << " once the wizard is off";
    f.type("?APIB:InvoiceDate", "4/1/2026");
    f.type("?APIB:JobID", "100");
    f.type("?APIB:CostCode", "10");
    EXPECT_EQ(f.text("?APIB:VendorID"), "7");
    EXPECT_EQ(f.text("?APIB:DiscountExpires"), "4/11/2026") << "2 % 10 days net";
    f.type("?APIB:InvoiceDate", "4/6/2026");
    EXPECT_EQ(f.text("?APIB:DiscountExpires"), "4/16/2026");
    f.press("?PayHand");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "1000");
    EXPECT_EQ(f.control("?APIB:CheckingAccount").promptText(), "Checking Acct");
    f.press("?PayCard");
    EXPECT_EQ(f.control("?APIB:CheckingAccount").promptText(), "Card Acct");
    EXPECT_EQ(f.control("?APIB:CheckNo").promptText(), "Pay Type");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "2100");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "Card");
    EXPECT_EQ(f.text("?LOC:AccountDesc"), "Visa");
    f.press("?PayOpen");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "");
    EXPECT_EQ(f.text("?APIB:PaidDate"), "");
    f.type("?ThisInvoiceAmount", "100");
    EXPECT_FALSE(f.hidden("?APIB:Discount:2")) << "the subcontractor's discount";
    f.type("?APIB:InvoiceNo", "D-1");
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord n = all<APInvBRecord>("APInvB").back();
  EXPECT_EQ(n.DiscountExpires, d(4, 16, 2026));
  EXPECT_EQ(rt::clip(n.CheckingAccount.str()), "");
}

// The job is chosen from the job list; a cost code that is no budget line of the job is chosen from
// the job's cost codes.
TEST_F(SubcontractForm, TheRetentionFormSendsAnUnbudgetedCostCodeToTheCostList) {
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    drv.onOpen("Select a Job", [](ui::Screen& l) {
      ASSERT_EQ(l.rows("?Browse:1").size(), 1u);
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.press("?CALLJOBLOOKUP");
    EXPECT_EQ(f.text("?APIB:JOBID"), "100");
    EXPECT_EQ(f.text("?JobName"), "Library");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) { l.press("?Close"); });
    f.type("?APIB:COSTCODE", "20");
    EXPECT_EQ(f.text("?VendorName"), "") << "nothing is taken from a cost code the job has not budgeted";
    EXPECT_EQ(f.text("?CostCodeDescription"), "");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      ASSERT_EQ(l.rows("?Browse:1").size(), 1u);
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.type("?APIB:COSTCODE", "20");
    EXPECT_EQ(f.text("?APIB:COSTCODE"), "10S");
    EXPECT_EQ(f.text("?CostCodeDescription"), "Masonry");
    EXPECT_EQ(f.text("?CurrentBudget"), "1,000.00");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.press("?CALLCOSTCODELOOKUP");
    EXPECT_EQ(f.text("?APIB:COSTCODE"), "10S");
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

TEST_F(SubcontractForm, TheRetentionFormShowsTheSameContract) {
  change<JCCostRecord>("JCCost", [](const JCCostRecord&) { return true; }, [](JCCostRecord& c) {
    c.OriginalBudget = dec("950");
    c.ChangeOrders = dec("100");
    c.OriginalUnitBudget = dec("95");
    c.CurrentUnitBudget = dec("110");
    c.ChangeOrderUnits = dec("10");
    c.UnitsToDate = dec("40");
  });
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    drv.answer(1);
    f.press("?VIEWSUBCONTRACT");
    f.type("?APIB:JOBID", "100");
    drv.answer(1);
    f.press("?VIEWSUBCONTRACT");   // a job without its cost code is no contract either
    EXPECT_EQ(std::count_if(drv.shown().begin(), drv.shown().end(),
                            [](const std::string& m) { return m.find("|No Contract Selected|") != std::string::npos; }),
              2)
        << ::testing::PrintToString(drv.shown());
    f.type("?APIB:COSTCODE", "10");
    EXPECT_EQ(f.text("?CurrentBudget"), "1,000.00") << "the contract's figures on the form itself";
    // each figure in its own cell: posted 400.00 and 200.00 in the batch billed of the contract
    const std::pair<const char*, const char*> cells[] = {
        {"?OriginalBudget", "950.00"},    {"?OriginalUnitBudget", "95.00"}, {"?OriginalContract", "900.00"},
        {"?OriginalQuantity", "100.00"},  {"?ChangeOrders", "100.00"},      {"?ChangeOrderUnits", "10.00"},
        {"?CurrentUnitBudget", "110.00"}, {"?PriorBillingAmount", "600.00"}, {"?PriorBillingPercent", "60.00"},
        {"?UnitsToDate", "40.00"},        {"?RetainedAmount", "0.00"}};
    for (const auto& [eq, figure] : cells) EXPECT_EQ(f.text(eq), figure) << eq;
    drv.onOpen("Subcontract Information", [](ui::Screen& w) {
      EXPECT_EQ(w.text("?Figure3"), "1,000.00") << "the current contract";
      if (getenv("TWK_SHOT")) w.save("/tmp/subcontract_information.png");
      EXPECT_EQ(w.text("?Figure4"), "600.00") << "posted 400.00 and 200.00 in the batch";
      const auto rows = w.rows("?Billings");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0][2], "1");
      EXPECT_EQ(rows[0][6], "200.00");
      w.press("?Close");
    });
    f.press("?VIEWSUBCONTRACT");
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

TEST_F(SubcontractForm, AttachmentsAndNotesWaitForOK) {
  const std::string source = dir().string() + "/lien release.pdf";
  std::ofstream(source) << "%PDF-1.4";
  for (bool keep : {false, true}) {
    drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      f.choose("?Sheet", 5);
      drv.answerFiles({source});
      f.press("?INSERTIMAGE");
      EXPECT_EQ(f.rows("?ImageList").size(), 1u);
      EXPECT_TRUE(all<ImagesRecord>("Images").empty()) << "nothing is attached before OK";
      f.press(keep ? "?OK" : "?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_EQ(all<ImagesRecord>("Images").size(), keep ? 1u : 0u);
    EXPECT_EQ(all<APInvBRecord>("APInvB").front().Attachments, keep ? 1 : 0) << "the batch list's attachment mark";
  }
  const auto images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].ImageType.str(), "PDF");
  EXPECT_EQ(images[0].NumericID, 5u);
}

// The attachment is previewed fitted into its box; a click on the preview opens the document, and a
// stored copy that is gone shows the no-photo picture.
TEST_F(SubcontractForm, TheAttachmentIsPreviewedAndOpenedByAClick) {
  const std::string source = dir().string() + "/site photo.jpg";
  std::ofstream(source) << "not really a picture";
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.drop({source});   // on the billing tab: not attached
    f.choose("?Sheet", 5);
    EXPECT_TRUE(f.rows("?ImageList").empty()) << "a file dropped on another tab is not attached";
    EXPECT_TRUE(f.hidden("?Image")) << "nothing to preview yet";
    drv.answer(1);   // "Attach?"
    f.drop({source});
    ASSERT_EQ(f.rows("?ImageList").size(), 1u);
    EXPECT_FALSE(f.hidden("?Image")) << "previewed";
    EXPECT_FALSE(f.hidden("?ATTACHMENTCLICKREGION"));
    f.press("?ATTACHMENTCLICKREGION");
    EXPECT_EQ(drv.openedDocuments().size(), 1u) << "a click on the preview opens the document";
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  const auto images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 1u);
  std::filesystem::remove(companyFilePath(images[0].FileName.str()));   // the stored copy is gone
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 5);
    f.select("?ImageList", 1);
    EXPECT_FALSE(f.hidden("?Image"));
    EXPECT_GT(f.control("?Image").imageSize().w, 0) << "the no-photo picture";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// A new retention invoice keeps its note and attachment on file while it is entered; given up by
// Cancel, Escape or the close box, it takes them with it: no note, no attachment row and no copy in
// the attachments folder stay behind for an invoice that never exists.
TEST_F(SubcontractForm, ANewRetentionInvoiceLeftAnyWayLeavesNoNoteOrAttachment) {
  const std::string source = dir().string() + "/release.pdf";
  std::ofstream(source) << "%PDF-1.4";
  const std::filesystem::path folder = twkap::attachmentFolder(SystemsRecord());
  // captioned by the invoice and its vendor, as the other invoice forms caption theirs
  rt::putIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", "AttachmentCaption", "I");
  struct Way {
    const char* name;
    void (*leave)(ui::Screen&);
  };
  const Way ways[] = {
      {"Cancel", [](ui::Screen& f) { f.press("?Cancel"); }},
      {"Escape", [](ui::Screen& f) { f.key("", ui::EscKey); }},
      {"the close box", [](ui::Screen& f) { f.close(); }},
      {"the program's close-down", [](ui::Screen& f) { f.post(ui::Event::CloseDown); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", "Attachments");
      drv.answerFiles({source});
      f.press("?INSERTIMAGE");
      f.choose("?Sheet", "Notes");
      drv.onOpen("Adding a Note", [](ui::Screen& n) {
        n.type("?NOTE:Note", "Release after the punch list");
        n.press("?OK");
      });
      f.press("?INSERT");
      EXPECT_EQ(all<ImagesRecord>("Images").size(), 1u) << "attached at once";
      for (const auto& image : all<ImagesRecord>("Images")) {
        EXPECT_EQ(rt::clip(image.Caption.str()).rfind("Invoice from Vendor (", 0), 0u) << image.Caption.str();
      }
      EXPECT_TRUE(std::filesystem::exists(folder) && !std::filesystem::is_empty(folder)) << "copied at once";
      EXPECT_EQ(all<NotesRecord>("Notes").size(), 1u) << "noted at once";
      w.leave(f);
    });
    invoices::loadBatch(1, APB);
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPRetInvoice();
    EXPECT_TRUE(all<ImagesRecord>("Images").empty());
    EXPECT_TRUE(all<NotesRecord>("Notes").empty());
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder)) << "a copy stays in " << folder;
  }
}

// Print prints the tagged notes, or every note when none is tagged, as they stand in the form.
TEST_F(SubcontractForm, NotesArePrintedTaggedOrAll) {
  const auto pdf = dir() / "subcontract-notes.pdf";
  auto printTo = [&] { twk_test::printNextReportTo(drv, pdf); };
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 6);
    for (const char* heading : {"Site visit", "Lien release due"}) {
      drv.onOpen("Note", [heading](ui::Screen& n) {
        n.type("?NOTE:Heading", heading);
        n.press("?OK");
      });
      f.press("?INSERT:NOTE");
    }
    ASSERT_EQ(f.rows("?NoteList").size(), 2u);
    ui::Window& w = f.manager().win;   // the notes tab with its Print button still fits the screen
    EXPECT_LE(w.duX(w.minimumSize().w), 1366);
    EXPECT_LE(w.duY(w.size().h), 768);
    if (const char* pictures = std::getenv("TWK_PICTURES")) f.save(std::string(pictures) + "/subcontract notes.png");
    f.select("?NoteList", 2).press("?TAG:NOTE");
    printTo();
    f.press("?PRINT:NOTE");
    std::string text = twk_test::pdfText(pdf.string());
    EXPECT_NE(text.find("Lien release due"), std::string::npos) << text;
    EXPECT_NE(text.find("Stone Masons"), std::string::npos) << text;
    EXPECT_EQ(text.find("Site visit"), std::string::npos) << "only the tagged note\n" << text;
    f.press("?UNTAGALL:NOTE");
    printTo();
    f.press("?PRINT:NOTE");
    text = twk_test::pdfText(pdf.string());
    EXPECT_NE(text.find("Site visit"), std::string::npos) << "none tagged: every note\n" << text;
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_TRUE(all<NotesRecord>("Notes").empty()) << "notes wait for OK";
}

TEST_F(SubcontractForm, TheInvoiceDateSetsTheDueDateAndTheWizardIsRemembered) {
  // no invoice date remembered yet: a new invoice is dated today
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:InvoiceDate"), rt::clip(rt::left(rt::format(static_cast<long long>(rt::today()), "@d2b"))));
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?NEXT"));
    f.type("?APIB:InvoiceDate", "4/1/2026");
    EXPECT_EQ(f.text("?APIB:DueDate"), "5/01/2026") << "net 30 days";
    drv.answerDate(rt::validDate(4, 10, 2026));
    f.press("?POPCALENDAR");   // a date picked with the button is taken as it is
    EXPECT_EQ(f.text("?APIB:InvoiceDate"), "4/10/2026");
    EXPECT_EQ(f.text("?APIB:DueDate"), "5/01/2026") << "the terms are not applied to a picked date";
    f.check("?ENTRYWIZARD", true);
    EXPECT_FALSE(f.hidden("?NEXT"));
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_FALSE(f.hidden("?NEXT")) << "the wizard opens as it was left";
    EXPECT_TRUE(f.disabled("?HeaderGroup"));
    f.press("?NEXT");
    EXPECT_FALSE(f.disabled("?HeaderGroup"));
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:InvoiceDate"), "4/01/2026") << "the invoice date last typed, not the one picked";
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
}

// A job typed that is not on file opens the job list; the list closed without a choice takes no job.
TEST_F(SubcontractForm, AJobListClosedWithoutAChoiceTakesNoJob) {
  job("110", "Library annex");
  bool listed = false;
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    drv.onOpen("Select a Job", [&](ui::Screen& l) {
      listed = true;
      l.press("?Close");
    });
    f.type("?APIB:JobID", "999");
    EXPECT_EQ(f.text("?TempJobName"), "");
    EXPECT_EQ(rt::clip(InvoiceMOD().LastSubJobID.str()), "") << "no job kept for the next invoice";
    // a name that two jobs share offers both; the offer dismissed takes neither
    f.type("?APIB:JobID", "100");
    drv.answerMenu(0);
    f.type("?APIB:JobID", "LIBRARY");
    EXPECT_TRUE(std::any_of(drv.shown().begin(), drv.shown().end(), [](const std::string& s) { return s.rfind("popup|", 0) == 0; }));
    EXPECT_EQ(f.text("?APIB:JobID"), "");
    EXPECT_EQ(rt::clip(InvoiceMOD().LastSubJobID.str()), "100") << "the job last taken stays";
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_TRUE(listed);
}

// Entering a date proposes one only where there is none: today for the invoice and paid dates, the
// subcontractor's terms (net 30) for the due date, the company's checking account for the account; a
// value already there stays. Another field proposes nothing, and a viewed invoice is never changed.
TEST_F(SubcontractForm, EnteringADateProposesOneOnlyWhereThereIsNone) {
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                        [](SystemsRecord& s) { s.DefaultCheckingAccount = "1000"; });
  const std::string today = rt::clip(rt::left(rt::format(static_cast<long long>(rt::today()), "@d2b")));
  const struct {
    const char *field, *set, *proposed;
  } cases[] = {{"?APIB:InvoiceDate", "3/02/2026", today.c_str()}, {"?APIB:DueDate", "4/15/2026", "4/01/2026"},
               {"?APIB:PaidDate", "3/06/2026", today.c_str()}, {"?APIB:CheckingAccount", "2000", "1000"}};
  drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field);
      f.control(c.field).text(c.set);
      f.control(c.field).update();
      f.post(ui::Event::Selected, c.field);
      EXPECT_EQ(f.text(c.field), c.set) << "a date there stays";
      if (std::string(c.field) == "?APIB:InvoiceDate") continue;   // the due date's terms count from the invoice date
      f.control(c.field).text("");
      f.control(c.field).update();
      f.post(ui::Event::Selected, c.field);
      EXPECT_EQ(f.text(c.field), c.proposed);
    }
    f.control("?APIB:InvoiceDate").text("");
    f.control("?APIB:InvoiceDate").update();
    f.post(ui::Event::Selected, "?APIB:InvoiceDate");
    EXPECT_EQ(f.text("?APIB:InvoiceDate"), today);
    // the invoice number proposes no paid date and no account
    for (const char* c : {"?APIB:PaidDate", "?APIB:CheckingAccount"}) {
      f.control(c).text("");
      f.control(c).update();
    }
    f.post(ui::Event::Selected, "?APIB:InvoiceNo");
    EXPECT_EQ(f.text("?APIB:PaidDate"), "");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  drv.onOpen("View Record in Batch (1) Weekly", [&](ui::Screen& f) {
    for (const char* c : {"?APIB:PaidDate", "?APIB:CheckingAccount"}) {
      SCOPED_TRACE(c);
      f.post(ui::Event::Selected, c);
      EXPECT_EQ(f.text(c), "") << "nothing proposed on a viewed invoice";
    }
    f.press("?Cancel");
  });
  openOn(5, ui::ViewRecord);
}

// The change order row shows where the company bills change orders, and on an invoice that bills one
// even where it no longer does.
TEST_F(SubcontractForm, TheChangeOrderRowShowsWhereChangeOrdersAreBilled) {
  put("JCCOD", changeOrder(4, "100", "CO1", 12, "10S", "Extra wall"));
  const struct {
    uint8_t used;
    uint32_t changeOrder;
    bool hidden;
  } cases[] = {{1, 0, false}, {0, 0, true}, {0, 12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + " " + std::to_string(c.changeOrder));
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [&c](SystemsRecord& s) { s.UseChangeOrders = c.used; });
    change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; },
                         [&c](APInvBRecord& i) { i.ChangeOrderID = c.changeOrder; });
    bool opened = false;
    drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      opened = true;
      EXPECT_EQ(f.hidden("?ChangeOrderRow"), c.hidden);
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_TRUE(opened);
  }
}

// A billing of 100.00 on job 100's cost code 10, paid by hand check 1001 from account 1000, typed
// into the subcontract form.
void billPaidByHandCheck(ui::Screen& f) {
  f.type("?APIB:JobID", "100");
  f.type("?APIB:CostCode", "10");
  f.press("?PayHand");
  f.type("?APIB:CheckingAccount", "1000");
  f.type("?APIB:CheckNo", "1001");
  f.type("?ThisInvoiceAmount", "100");
}

// The instant check: the invoice is stored before the check prints, the check pays the net, and the
// posting log and the account's next check number follow.
TEST_F(SubcontractForm, AnInstantCheckPrintsTheStoredInvoice) {
  checkingAccount("1000", "Operating", 1001);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9020"; });
  instantChecksAllowed();
  changeVendor7([](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  ControlRecord company;
  company.RecordID = 1;
  company.CompanyName = "Kelvro Stone and Tile Ltd.";
  put("Control", company);
  std::vector<std::string> printed;
  bool cancelPrint = false;   // the user cancels the printing of the check
  checks_test::StandInLayout standIn("PrintAP9020", [&](const checks::CheckLayoutCall& call) {
    if (cancelPrint) {
      checks::CheckLayoutResult r;
      r.cancelled = true;
      return r;
    }
    for (const auto& r : call.run.PrintRecords)
      printed.push_back(r.CheckNumber.str() + " " + rt::Decimal(r.TotalNetAmount).toString() + " " + r.Type.str());
    return checks_test::testLayout(call);
  });
  const size_t invoicesBefore = all<APInvBRecord>("APInvB").size();
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    billPaidByHandCheck(f);
    f.type("?APIB:InvoiceNo", "IC-1");
    // Cancel at the summary's question stops there: nothing stored, printed, counted or logged
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.answer(3);   // "Include Subcontract Summary": Cancel
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Include Subcontract Summary"));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), invoicesBefore);
    EXPECT_TRUE(all<PostLogRecord>("PostLog").empty());
    EXPECT_TRUE(all<APLienRecord>("APLien").empty());
    // Alignment prints the alignment check only: the invoice is not stored, printed or counted
    drv.answer(1);   // "Print Check?"
    drv.answer(4);   // "&Alignment"
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper?", [](ui::Screen& p) { p.press("?Continue"); });
    f.press("?PRINTCHECK");
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), invoicesBefore);
    EXPECT_TRUE(all<PostLogRecord>("PostLog").empty());
    printed.clear();   // the alignment check's own record
    // the printing cancelled: the invoice is stored, but the check is not counted, logged, kept
    // as the account's next number or given a waiver
    cancelPrint = true;
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.answer(1);   // with the subcontract summary
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(1);   // "The instant check was cancelled."
    f.press("?PRINTCHECK");
    cancelPrint = false;
    EXPECT_TRUE(std::any_of(drv.shown().begin(), drv.shown().end(),
                            [](const std::string& m) { return m.find("The instant check was cancelled.") != std::string::npos; }));
    EXPECT_FALSE(showed("Remember Check Number?"));
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(all<APInvBRecord>("APInvB").size(), invoicesBefore + 1) << "the invoice is stored before the check prints";
    EXPECT_EQ(all<APInvBRecord>("APInvB").back().InstantChecksPrinted, 0);
    EXPECT_TRUE(all<PostLogRecord>("PostLog").empty());
    EXPECT_TRUE(all<APLienRecord>("APLien").empty());
    EXPECT_EQ(all<GLMasterRecord>("GLMaster").front().NextCheckNumber.value(), rt::Decimal(1001));
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.answer(1);   // with the subcontract summary
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(1);   // "Remember Check Number?"
    drv.answer(2);   // "Print Lien Waiver?": not now
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Remember Check Number?"));
    EXPECT_TRUE(showed("Print Lien Waiver?"));
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  standIn.restore();   // later tests print through the real layout
  EXPECT_EQ(printed, (std::vector<std::string>{"1001 90.00 S"}));
  const APInvBRecord stored = all<APInvBRecord>("APInvB").back();
  EXPECT_EQ(stored.InvoiceNo.str(), "IC-1") << "the invoice of a printed check stays in the batch";
  EXPECT_EQ(stored.InstantChecksPrinted, 1);
  EXPECT_EQ(all<APInvPmBRecord>("APInvPmB").size(), 1u);
  EXPECT_EQ(all<GLMasterRecord>("GLMaster").front().NextCheckNumber.value(), rt::Decimal(1002));
  const auto log = all<PostLogRecord>("PostLog");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].Text.str().find("InstantCheck(AP)  Amount: $90.00"), std::string::npos) << log[0].Text.str();
  EXPECT_EQ(rt::clip(log[0].ControlText.str()), "Kelvro Stone and Til") << "the company's name, cut to the log's 20";
  const auto waivers = all<APLienRecord>("APLien");
  ASSERT_EQ(waivers.size(), 1u);
  EXPECT_EQ(rt::Decimal(waivers[0].Amount), dec("90"));
  EXPECT_EQ(waivers[0].CurrentRun, 1);
}

// No to "Missing Invoice Number" at Print Check goes on to the check: the save Print Check makes
// first does not ask it again, and the invoice is stored without a number.
TEST_F(SubcontractForm, NoToTheMissingInvoiceNumberGoesOnToTheCheck) {
  checkingAccount("1000", "Operating", 1001);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.CheckFormat = "9020";
    s.AskInvoiceNumber = 1;
  });
  instantChecksAllowed();
  std::vector<std::string> printed;
  checks_test::StandInLayout standIn("PrintAP9020", [&](const checks::CheckLayoutCall& call) {
    for (const auto& r : call.run.PrintRecords) printed.push_back(r.CheckNumber.str());
    return checks_test::testLayout(call);
  });
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    billPaidByHandCheck(f);
    const size_t before = drv.shown().size();
    drv.answer(2);   // "Missing Invoice Number": No
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.answer(2);   // no subcontract summary
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(1);   // "Remember Check Number?"
    f.press("?PRINTCHECK");
    size_t asked = 0;
    for (size_t k = before; k < drv.shown().size(); ++k) asked += drv.shown()[k].find("|Missing Invoice Number|") != std::string::npos;
    EXPECT_EQ(asked, 1u) << "asked once, by Print Check";
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  standIn.restore();   // later tests print through the real layout
  EXPECT_EQ(printed, std::vector<std::string>{"1001"});
  const APInvBRecord stored = all<APInvBRecord>("APInvB").back();
  EXPECT_EQ(stored.InvoiceNo.str(), "");
  EXPECT_EQ(stored.InstantChecksPrinted, 1);
}

// An instant check only previewed (the preview closed without printing) is not printed: the invoice
// does not count it, no posting log line and no kept copy are written. Printed from the preview, it
// counts once.
TEST_F(SubcontractForm, APreviewedInstantCheckIsNotCountedAsPrinted) {
  checkingAccount("1000", "Operating", 1001);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9020"; });
  instantChecksAllowed();
  PreviewChecks = 1;
  const std::string file = (dir() / "instant.pdf").string();
  for (const char* button : {"Close", "Print"}) {
    report::setPreviewHook([&](report::PreviewControl& p) {
      p.choosePrinter("PDF:" + file, 1);
      p.press(button);
    });
    drv.onOpen("Changing a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
      f.press("?PayHand");
      f.type("?APIB:CheckingAccount", "1000");
      f.type("?APIB:CheckNo", "1001");
      drv.answer(1);   // "Print Check?"
      drv.answer(1);   // one copy
      drv.answer(2);   // no subcontract summary
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
      drv.onOpen("Generating Report", [](ui::Screen&) {});
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
      if (std::string(button) == "Print") drv.answer(2);   // "Remember Check Number?": No
      f.press("?PRINTCHECK");
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    const bool printed = std::string(button) == "Print";
    EXPECT_EQ(storedInvoice(5).InstantChecksPrinted, printed ? 1 : 0) << button;
    EXPECT_EQ(all<PostLogRecord>("PostLog").size(), printed ? 1u : 0u) << button;
    EXPECT_EQ(all<APCHistRecord>("APCHist").empty(), !printed) << button;
  }
  report::setPreviewHook({});
  PreviewChecks = 0;
}

// A cost code the job has no subcontract line for opens the cost list, saying so: the line chosen
// there is taken with its subcontractor and figures, the list closed without a choice takes none.
// A change order of another cost code is dropped when the cost code changes; a cost code cleared
// clears its description and opens no list.
TEST_F(SubcontractForm, ACostCodeNotOnFileIsChosenFromTheCostList) {
  JCCostRecord steel = costLine("100", "20", "S", "Steel");
  steel.OriginalContract = dec("300");
  steel.CurrentBudget = dec("300");
  steel.VendorNo = 8;
  put("JCCost", steel);
  put("JCCOD", changeOrder(1, "100", "CO1", 11, "10S", "Extra wall"));
  put("JCCOD", changeOrder(2, "100", "CO2", 1, "20S", "Skylight"));   // the change order detail numbered 1
  NotesRecord note;   // the 10S line's important note
  note.RecordID = 1;
  note.EntityID = "10010S";
  note.FileName = "JCCost";
  note.RemindType = 4;
  note.Heading = "Stone grade";
  put("Notes", note);
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      EXPECT_EQ(l.text("?Why"), "Job 100 has no budget line 30S: choose its cost code here.");
      l.press("?Close");
    });
    f.type("?APIB:CostCode", "30");
    EXPECT_EQ(drv.pendingHandlers(), 0) << "the cost list opened";
    EXPECT_EQ(f.text("?APIB:VendorID"), "") << "no line taken";
    EXPECT_EQ(f.text("?TempCostCodeDesc"), "");
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      ASSERT_EQ(l.cell("?Browse:1", 2, 1), "20S");
      l.select("?Browse:1", 2);
      l.press("?Select");
    });
    f.type("?APIB:CostCode", "30");
    EXPECT_EQ(drv.pendingHandlers(), 0) << "the cost list opened";
    EXPECT_EQ(f.text("?APIB:CostCode"), "20S");
    EXPECT_EQ(f.text("?TempCostCodeDesc"), "Steel");
    EXPECT_EQ(f.text("?APIB:VendorID"), "8");
    EXPECT_EQ(f.text("?APIB:ChangeOrder"), "") << "a cost code chosen from the list bills no change order";
    EXPECT_EQ(f.text("?OriginalContract"), "300.00");
    EXPECT_FALSE(showed("Important Cost Code Note")) << "the note is 10S's";
    // the change order follows its cost code
    drv.answer(1);   // "Important Cost Code Note"
    f.type("?APIB:CostCode", "10");
    EXPECT_TRUE(showed("Important Cost Code Note"));
    f.type("?APIB:ChangeOrder", "CO1");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    EXPECT_TRUE(f.hidden("?RowCurrentContract")) << "the change order is billed";
    f.type("?APIB:ChangeOrder", "");   // cleared: the base contract again
    EXPECT_FALSE(f.hidden("?RowCurrentContract"));
    f.type("?APIB:ChangeOrder", "CO1");
    drv.answer(1);   // "Important Cost Code Note"
    f.type("?APIB:CostCode", "10");
    EXPECT_EQ(f.text("?APIB:ChangeOrder"), "CO1") << "its own cost code keeps it";
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    f.type("?APIB:CostCode", "20");
    EXPECT_EQ(f.text("?APIB:ChangeOrder"), "");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "");
    EXPECT_FALSE(f.hidden("?RowCurrentContract")) << "no change order billed";
    EXPECT_EQ(f.text("?OriginalContract"), "300.00");
    // cleared: no list, no description
    const size_t opened = drv.opened().size();
    f.type("?APIB:CostCode", "");
    EXPECT_EQ(drv.opened().size(), opened);
    EXPECT_EQ(f.text("?TempCostCodeDesc"), "");
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
}

TEST_F(SubcontractForm, ClosedJobsAndCostCodesWithoutASubcontractor) {
  job("200", "Old school", false, true);   // closed
  JCCostRecord open;
  open.RecordID = "100       20        S";
  open.JobID = "100";
  open.EntryMask = "20S";
  open.Description = "Roofing";
  open.CurrentBudget = dec("500");
  put("JCCost", open);
  job("300", "Depot", false);   // inactive
  JCCostRecord old = costLine("100", "30", "S", "Old work");
  old.Inactive = 1;
  old.VendorNo = 7;
  put("JCCost", old);
  put("APVendor", activeVendor(1, "First Vendor"));
  NotesRecord note;   // job 100's important note
  note.RecordID = 1;
  note.JobID = "100";
  note.RemindType = 9;
  note.Heading = "Site access";
  put("Notes", note);
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    drv.answer(1);
    f.type("?APIB:JobID", "200");
    EXPECT_TRUE(showed("Job is Closed"));
    EXPECT_EQ(f.text("?APIB:JobID"), "");
    // an inactive job is taken only on Yes
    drv.answer("&No");
    f.type("?APIB:JobID", "300");
    EXPECT_TRUE(showed("Assign to Inactive Job?"));
    EXPECT_EQ(f.text("?APIB:JobID"), "");
    drv.answer("&Yes");
    f.type("?APIB:JobID", "300");
    EXPECT_EQ(f.text("?APIB:JobID"), "300");
    EXPECT_FALSE(showed("Important Job Note")) << "the notes are job 100's";
    drv.answer(1);   // "Important Job Note"
    f.type("?APIB:JobID", "100");
    EXPECT_TRUE(showed("Important Job Note"));
    drv.answer(1);
    f.type("?APIB:CostCode", "30");
    EXPECT_TRUE(showed("Cannot Select Inactive Cost Code"));
    EXPECT_EQ(f.text("?APIB:CostCode"), "");
    f.type("?APIB:CostCode", "10");
    EXPECT_EQ(f.text("?APIB:VendorID"), "7");
    f.type("?APIB:CostCode", "20");
    EXPECT_EQ(f.text("?APIB:VendorID"), "") << "the budget line names no subcontractor";
    f.press("?VENDORINFO");   // no subcontractor: nothing to show
    f.type("?APIB:VendorID", "8");
    EXPECT_EQ(f.text("?LocalVendorName"), "Brick Layers");
    f.type("?ThisInvoiceAmount", "50");
    f.type("?APIB:InvoiceNo", "R-1");
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  for (const auto& c : all<JCCostRecord>("JCCost"))
    EXPECT_EQ(c.VendorNo, rt::clip(c.EntryMask.str()) == "20S" ? 8u : 7u) << "the line without one takes the invoice's";
}

TEST_F(SubcontractForm, ANonCompliantSubcontractorIsSurcharged) {
  changeVendor7([](APVendorRecord& v) {
    v.WCompCompliance = "N";
    v.WCompSurcharge = dec("2.5");
  });
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 8; }, [](APVendorRecord& v) {
    v.WCompCompliance = "N";
    v.WCompSurcharge = dec("1");
  });
  checkingAccount("1000", "Operating", 1001);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9020"; });
  instantChecksAllowed();
  int printed = 0;
  checks_test::StandInLayout standIn("PrintAP9020", [&](const checks::CheckLayoutCall& call) {
    printed += int(call.run.PrintRecords.size());
    return checks_test::testLayout(call);
  });
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    drv.answer(1);   // apply the surcharge
    f.type("?APIB:CostCode", "10");
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(),
                        "message|Non Compliance Warning!|Vendor 7 - Stone Masons|This subcontractor's workers comp insurance is "
                        "non-compliant.||Apply Insurance Surcharge rate of 2.5% to this invoice?"),
              drv.shown().end());
    f.type("?ThisInvoiceAmount", "100");
    EXPECT_EQ(f.text("?APIB:WCSurchargeAmount"), "2.50");
    EXPECT_EQ(f.text("?Backcharges"), "2.50");
    EXPECT_EQ(f.text("?NetAmount"), "87.50") << "100.00 less 2.50 surcharge and 10.00 retention";
    // another subcontractor before the invoice is saved: its own rate, not added to the first one's
    drv.answer(1);   // vendor 8 for the budget line
    drv.answer(1);   // apply its 1%
    f.type("?APIB:VendorID", "8");
    EXPECT_EQ(f.text("?InsBackchargeRate"), "1.00");
    EXPECT_EQ(f.text("?APIB:WCSurchargeAmount"), "1.00");
    // once the invoice is saved (the instant check stores it), a rate accepted adds to the one it has
    f.type("?APIB:InvoiceNo", "IC-1");
    f.press("?PayHand");
    f.type("?APIB:CheckingAccount", "1000");
    f.type("?APIB:CheckNo", "1001");
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.answer(2);   // no subcontract summary
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(2);   // "Remember Check Number?": No
    f.press("?PRINTCHECK");
    ASSERT_EQ(printed, 1) << "the invoice is stored and its check printed";
    drv.answer(1);   // vendor 7 for the budget line again
    drv.answer(1);   // apply its 2.5%
    f.type("?APIB:VendorID", "7");
    EXPECT_EQ(f.text("?InsBackchargeRate"), "3.50");
    EXPECT_EQ(f.text("?APIB:WCSurchargeAmount"), "3.50");
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  standIn.restore();   // later tests print through the real layout
}

TEST_F(SubcontractForm, TheRetentionFormBackchargesTheInsuranceSurcharge) {
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) {
    books.SubcontractsPayableAccount = fixture.SubcontractsPayableAccount;
    books.UseChangeOrders = fixture.UseChangeOrders;
    books.DefaultCheckingAccount = "1010";
  });
  account("2050", "Subcontracts payable");
  twk_test::CompanyBuilder built;
  postedBilling(built, 7, "S-40", d(2, 2, 2026), 10000, 50000);
  twk_test::CompanyBuilder::booksAgree("the billing");
  APInvPmBRecord posted;   // a check 1001 already posted
  posted.RecordID = 1;
  posted.CheckNo = "1001";
  posted.Posted = 1;
  put("APInvPmB", posted);
  NotesRecord note;   // the job's important note
  note.RecordID = 1;
  note.JobID = "100";
  note.RemindType = 9;
  note.Heading = "Site access";
  put("Notes", note);
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    drv.answer(1);   // "Important Job Note"
    f.type("?APIB:JOBID", "100");
    EXPECT_TRUE(showed("Important Job Note"));
    f.type("?APIB:COSTCODE", "10");
    f.type("?APIB:INVOICENO", "R-1");
    f.type("?THISINVOICEAMOUNT", "100.00");
    f.type("?APIB:BACKCHARGED", "12.00");
    f.type("?APIB:WCSURCHARGEAMOUNT", "2.55");
    EXPECT_EQ(f.text("?GrossAmount"), "100.00");
    EXPECT_EQ(f.text("?Backcharges"), "14.55") << "the backcharge and the insurance surcharge";
    EXPECT_EQ(f.text("?ApprovedAmount"), "85.45");
    // paid by hand check from another account than the company's, on a day of its own
    f.check("?APIB:PREPAID", true);
    f.type("?APIB:CHECKINGACCOUNT", "1000");
    f.type("?APIB:PAIDDATE", "3/5/2026");
    drv.answer(1);   // "Duplicate Check Number Warning": Yes, use it
    f.type("?APIB:CHECKNO", "1001");
    EXPECT_TRUE(showed("Duplicate Check Number Warning"));
    const std::size_t before = drv.shown().size();
    f.press("?OK");
    for (std::size_t n = before; n < drv.shown().size(); ++n) {
      EXPECT_EQ(drv.shown()[n].find("Duplicate Check Number Warning"), std::string::npos) << "asked again by OK: " << drv.shown()[n];
      EXPECT_EQ(drv.shown()[n].find("Important Job Note"), std::string::npos) << "shown again by OK: " << drv.shown()[n];
    }
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  bool found = false;
  for (const auto& i : all<APInvBRecord>("APInvB")) {
    if (i.Type.str() != "R") continue;
    found = true;
    EXPECT_EQ(i.WCSurchargeAmount.value(), dec("2.55"));
    EXPECT_EQ(i.BackCharged.value(), dec("12.00"));
    EXPECT_EQ(i.ApprovedAmount.value(), dec("85.45"));
    EXPECT_EQ(invoices::releasedAmount(i), invoices::sumReleased(invoices::storedReleaseLines(i.InvoiceID)));
    EXPECT_EQ(rt::clip(i.CheckingAccount.str()), "1000") << "the account chosen, not the company's";
    EXPECT_EQ(i.PaidDate, d(3, 5, 2026)) << "the day typed, not the invoice date";
    EXPECT_EQ(rt::clip(i.CheckNo.str()), "1001");
  }
  EXPECT_TRUE(found) << "the retention invoice was saved";
}

// More than the contract holds is refused, and the lines keep what they were given; a part of it is
// spread by the method asked (Enter: by percent), and spread oldest first it is stored as spread: OK
// does not ask the method again nor spread it anew.
TEST_F(SubcontractForm, TheRetentionPaidIsStoredAsItWasSpread) {
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) {
    books.SubcontractsPayableAccount = fixture.SubcontractsPayableAccount;
    books.UseChangeOrders = fixture.UseChangeOrders;
  });
  account("2050", "Subcontracts payable");
  twk_test::CompanyBuilder built;
  const uint32_t later = postedBilling(built, 7, "S-40", d(2, 2, 2026), 10000, 50000);
  const uint32_t older = postedBilling(built, 7, "S-41", d(1, 2, 2026), 10000, 50000);
  twk_test::CompanyBuilder::booksAgree("the billings");
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    f.type("?APIB:INVOICENO", "R-1");
    drv.answer(1);   // "Retention Payment Amount Too High"
    f.type("?THISINVOICEAMOUNT", "300.00");
    EXPECT_TRUE(showed("Retention Payment Amount Too High"));
    EXPECT_EQ(f.text("?THISINVOICEAMOUNT"), "200.00") << "no more than the contract holds";
    auto reconciled = [&] {
      std::vector<std::string> amounts;
      for (const auto& row : f.rows("?LIST")) amounts.push_back(rt::clip(rt::left(row.at(4))));
      return amounts;
    };
    drv.answerEnter();   // "Select Method for Apportioning Payment": the default, by percent
    f.type("?THISINVOICEAMOUNT", "60.00");
    EXPECT_TRUE(showed("Select Method for Apportioning Payment"));
    EXPECT_EQ(reconciled(), (std::vector<std::string>{"30.00", "30.00"}));
    // the list's own buttons spread the amount again, each by its method
    f.press("?APPORTIONDATE");
    EXPECT_EQ(reconciled(), (std::vector<std::string>{"0.00", "60.00"})) << "the older billing first";
    f.press("?APPORTIONPERCENT");
    EXPECT_EQ(reconciled(), (std::vector<std::string>{"30.00", "30.00"}));
    // the highlighted invoice's release typed in its place
    f.select("?LIST", 1).press("?RECONCILE").typeCell("?LIST", "20").key("?LIST", ui::EnterKey);
    EXPECT_EQ(reconciled(), (std::vector<std::string>{"20.00", "30.00"}));
    f.press("?APPORTIONPERCENT");
    EXPECT_EQ(reconciled(), (std::vector<std::string>{"30.00", "30.00"}));
    drv.answer(2);   // Oldest First
    f.type("?THISINVOICEAMOUNT", "50.00");
    EXPECT_EQ(rt::clip(rt::left(f.text("?TotalRec"))), "50.00");
    // refused again: the amount is set back to all that is held, the lines keep their amounts
    drv.answer(1);   // "Retention Payment Amount Too High"
    f.type("?THISINVOICEAMOUNT", "300.00");
    EXPECT_EQ(f.text("?THISINVOICEAMOUNT"), "200.00");
    EXPECT_EQ(rt::clip(rt::left(f.text("?TotalRec"))), "50.00") << "the lines as they were";
    drv.answer(2);   // Oldest First
    f.type("?THISINVOICEAMOUNT", "50.00");
    f.press("?OK");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  std::map<uint32_t, rt::Decimal> released;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.Type.str() == "R")
      for (const auto& l : invoices::storedReleaseLines(i.InvoiceID)) released[l.recInvId] += l.amount;
  EXPECT_EQ(released[older], dec("50")) << "the older billing released first";
  EXPECT_EQ(released[later], rt::Decimal());
}

// The contract chosen on the retention form: an inactive job is asked about, the job's and the cost
// code's important notes are shown, the budget line's subcontractor brings its defaults and notes,
// a cost code without a subcontractor is told, and a second unposted retention invoice of the same
// contract is refused.
// The retention form's backcharge to a job: the budget line chosen is the one the invoice is saved
// with. Deleted at another station after it was chosen and made again under its number, OK is
// refused, naming it, and no retention payment invoice is saved.
TEST_F(SubcontractForm, TheRetentionFormRefusesABackchargeLineMadeAgainSinceItWasChosen) {
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) {
    books.SubcontractsPayableAccount = fixture.SubcontractsPayableAccount;
    books.UseChangeOrders = fixture.UseChangeOrders;
  });
  account("2050", "Subcontracts payable");
  twk_test::CompanyBuilder built;
  postedBilling(built, 7, "S-40", d(2, 2, 2026), 10000, 50000);
  put("JCCost", costLine("100", "20", "M", "Cleanup"));
  JCCodeRecord code;
  code.CostCode = "20M";
  code.Description = "Cleanup";
  put("JCCode", code);
  // Budget line 20M of job 100 made again at another station: OK is refused, naming it, and the form
  // stays open with what was typed; then Cancel.
  auto okRefusedForTheRemadeLine = [&](ui::Screen& f) {
    ASSERT_EQ(twk_test::remakeBudgetLine("100", "20M"), "");
    const size_t shownBefore = drv.shown().size();
    drv.answer(1);
    f.press("?OK");
    std::string told;
    for (size_t i = shownBefore; i < drv.shown().size(); ++i) told += drv.shown()[i];
    EXPECT_NE(told.find("Cost code 20M of job 100 is not the budget line chosen here"), std::string::npos) << told;
    ASSERT_TRUE(f.open()) << "the form stays open";
    drv.answer(1);
    f.press("?Cancel");
  };
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    f.type("?APIB:INVOICENO", "R-1");
    f.type("?THISINVOICEAMOUNT", "100.00");
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "Job");
    f.type("?BACKCHARGEJOB", "100");
    f.type("?BACKCHARGECOSTCODE", "20");
    ASSERT_EQ(f.text("?BACKCHARGECOSTCODE"), "20M");
    f.type("?APIB:BACKCHARGED", "12.00");
    okRefusedForTheRemadeLine(f);
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  for (const auto& i : all<APInvBRecord>("APInvB")) EXPECT_NE(i.Type.str(), "R") << "a retention payment invoice was saved";

  // A stored retention invoice opened for change keeps its backcharge's budget line as the form read
  // it: made again at another station, OK is refused, naming it.
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    f.type("?APIB:INVOICENO", "R-2");
    f.type("?THISINVOICEAMOUNT", "100.00");
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "Job");
    f.type("?BACKCHARGEJOB", "100");
    f.type("?BACKCHARGECOSTCODE", "20");
    f.type("?APIB:BACKCHARGED", "12.00");
    f.press("?OK");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  uint32_t saved = 0;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.Type.str() == "R") saved = i.InvoiceID;
  ASSERT_NE(saved, 0u) << "the retention payment invoice R-2 was saved";
  bool opened = false;
  drv.onOpen("Changing a Retention Payment Invoice", [&](ui::Screen& f) {
    opened = true;
    okRefusedForTheRemadeLine(f);
  });
  FormCompany::openOn(saved, ui::ChangeRecord, UpdateAPRetInvoice);
  EXPECT_TRUE(opened);
}

TEST_F(SubcontractForm, TheRetentionFormTakesTheSubcontractorWithItsDefaults) {
  change<JCHeaderRecord>("JCHeader", [](const JCHeaderRecord&) { return true; }, [](JCHeaderRecord& j) { j.Active = 0; });
  JCCostRecord bare = costLine("100", "20", "S", "Steel");
  put("JCCost", bare);
  changeVendor7([](APVendorRecord& v) {
    v.HoldPayment = 1;
    v.DefaultPayType = 2;   // paid by hand check
    v.DiscountRate = dec("2");
    v.DueType = "N";
    v.DueDays = 15;
    v.APAccount = "2000";
    v.SPAccount = "2050";
  });
  int id = 0;
  auto note = [&id](const char* field, const char* job, const char* entity, const char* file, uint8_t remind, const char* heading) {
    NotesRecord n;
    n.RecordID = uint32_t(++id);
    if (std::string(field) == "vendor") n.VendorID = 7;
    n.JobID = job;
    n.EntityID = entity;
    n.FileName = file;
    n.RemindType = remind;
    n.Heading = heading;
    n.Note = "Read me";
    put("Notes", n);
  };
  note("job", "100", "", "", 9, "Site access");
  note("vendor", "", "", "", 1, "Call first");
  note("code", "", "10010S", "JCCost", 4, "Stone grade");
  const std::string inactive = "message|Assign to Inactive Job?|Job 100 has been marked 'Inactive', are you sure you want to assign this invoice to this job";
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    drv.answer(2);   // not to the inactive job
    f.type("?APIB:JOBID", "100");
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(), inactive), drv.shown().end());
    EXPECT_EQ(f.text("?APIB:JOBID"), "");
    EXPECT_FALSE(showed("Important Job Note")) << "a job refused shows no notes";
    drv.answer(1);   // to the inactive job after all
    drv.answer(1);   // "Important Job Note"
    f.type("?APIB:JOBID", "100");
    EXPECT_TRUE(showed("Important Job Note"));
    drv.answer(1);   // "No Subcontractor Assigned"
    f.type("?APIB:COSTCODE", "20");
    EXPECT_TRUE(showed("No Subcontractor Assigned"));
    f.type("?APIB:INVOICEDATE", "4/1/2026");
    drv.answer(1);   // "Important Vendor Note"
    drv.answer(1);   // "Important Cost Code Note"
    f.type("?APIB:COSTCODE", "10");
    EXPECT_TRUE(showed("Important Vendor Note"));
    EXPECT_TRUE(showed("Important Cost Code Note"));
    EXPECT_EQ(f.text("?VendorName"), "(7) Stone Masons");
    EXPECT_FALSE(f.hidden("?APIB:CHECKNO")) << "the vendor is paid by hand check";
    EXPECT_TRUE(f.hidden("?APIB:DUEDATE"));
    EXPECT_EQ(f.text("?APIB:PAIDDATE"), "4/01/2026");
    EXPECT_EQ(f.text("?APIB:DUEDATE"), "4/16/2026") << "net 15 days";
    EXPECT_EQ(f.text("?DISCOUNTRATE"), "2.000") << "the subcontractor's discount rate";
    f.type("?APIB:INVOICENO", "R-7");
    f.type("?APIB:CHECKNO", "5001");
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

// The retention form's keys and menus: keypad 9 and 6 choose the backcharge's kind and show its
// fields; Ctrl + click on the check number or the description chooses its letter case, kept for the
// next form; every entry whose values are remembered is an entry of the window.
TEST_F(SubcontractForm, TheRetentionFormsKeypadTypesAndCaseMenus) {
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    for (const auto& e : twkap::FurnitureFor("UpdateAPRetInvoice")->rememberedEntries) {
      if (e.rfind("?", 0) == 0) {
        EXPECT_NE(f.manager().win.find(std::string(e)), nullptr) << e;
      }
    }
    f.choose("?Sheet", 3);
    f.key("?APIB:BACKCHARGEACCOUNTTYPE", ui::Pad0Key + 9);
    EXPECT_EQ(f.text("?APIB:BACKCHARGEACCOUNTTYPE"), "Job");
    EXPECT_FALSE(f.hidden("?BACKCHARGEJOB"));
    EXPECT_TRUE(f.hidden("?BACKCHARGEACCOUNT"));
    f.key("?APIB:BACKCHARGEACCOUNTTYPE", ui::Pad0Key + 6);
    EXPECT_EQ(f.text("?APIB:BACKCHARGEACCOUNTTYPE"), "G/L Account");
    EXPECT_TRUE(f.hidden("?BACKCHARGEJOB"));
    EXPECT_TRUE(f.hidden("?BACKCHARGECOSTCODE"));
    EXPECT_FALSE(f.hidden("?BACKCHARGEACCOUNT"));
    drv.answerMenu(3);   // ALL CAPS
    f.click("?APIB:CHECKNO", 4, 4, ui::CtrlKey | ui::MouseLeft);
    EXPECT_TRUE(f.control("?APIB:CHECKNO").isUpper());
    drv.answerMenu(2);   // Capitalized Text
    f.click("?APIB:DESCRIPTION", 4, 4, ui::CtrlKey | ui::MouseLeft);
    EXPECT_TRUE(f.control("?APIB:DESCRIPTION").isCapitalised());
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  EXPECT_EQ(suite::GETCASE("000APIB:CheckNo"), "UPR");
  EXPECT_EQ(suite::GETCASE("000APIB:Description"), "CAP");
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_TRUE(f.control("?APIB:DESCRIPTION").isCapitalised()) << "the case chosen is applied at opening";
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  // the cases chosen outlive the test (the store is the program's): put back for the forms after it
  suite::GETCASE("DEFAPIB:CheckNo");
  suite::GETCASE("DEFAPIB:Description");
}

// Entering a field of the retention form: an empty due date comes from the subcontractor's terms, an
// empty paid date is today, an empty checking account the company's; the cost code names its job to
// the cost list, and the backcharge's cost code wants its job first.
TEST_F(SubcontractForm, TheRetentionFormsFieldsProposeTheirValuesWhenEntered) {
  checkingAccount("1000", "Operating", 1001, false);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.DefaultCheckingAccount = "1010"; });
  changeVendor7([](APVendorRecord& v) {
    v.DueType = "D";
    v.DueDays = 10;
    v.DueCutoff = 25;
    v.DiscountType = "N";
    v.DiscountDays = 10;
  });
  APInvBRecord r = invoice(6, 1, d(3, 28, 2026), 7);
  r.Discount = dec("2");
  r.DiscountExpires = d(4, 7, 2026);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.DueDate = 0;
  r.PrePaid = 1;
  r.CheckNo = "77";
  r.PaidDate = d(3, 30, 2026);
  r.CheckingAccount = "1000";
  r.HoldPayment = 1;
  r.HoldReason = "Lien waiver";
  r.BackChargeAccountType = "Job";
  r.BackChargeAccount = "10010S";   // job 100, cost code 10S
  put("APInvB", r);
  APInvPmBRecord posted;
  posted.RecordID = 1;
  posted.CheckNo = "5005";
  posted.Posted = 1;
  put("APInvPmB", posted);
  drv.onOpen("Changing a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    // paid by hand check: the paid fields beside the due date and the hold
    for (const char* shown : {"?APIB:CHECKNO", "?APIB:CHECKINGACCOUNT", "?APIB:PAIDDATE", "?APIB:DUEDATE", "?APIB:HOLDPAYMENT", "?PaidRow",
                              "?PaidDateRow", "?APIB:HOLDREASON"})
      EXPECT_FALSE(f.hidden(shown)) << shown;
    f.post(ui::Event::Selected, "?APIB:DUEDATE");
    EXPECT_EQ(f.text("?APIB:DUEDATE"), "5/10/2026") << "day 10 of the month after next: the 28th is past the cut-off";
    f.control("?APIB:DUEDATE").text("6/01/2026");
    f.control("?APIB:DUEDATE").update();
    f.post(ui::Event::Selected, "?APIB:DUEDATE");
    EXPECT_EQ(f.text("?APIB:DUEDATE"), "6/01/2026") << "a due date there stays";
    f.post(ui::Event::Selected, "?APIB:INVOICEDATE");
    EXPECT_EQ(f.text("?APIB:INVOICEDATE"), "3/28/2026") << "an invoice date there stays";
    EXPECT_EQ(f.control("?APIB:HOLDPAYMENT").value(), "1") << "held as stored";
    f.check("?APIB:PREPAID", false);
    EXPECT_EQ(f.control("?APIB:HOLDPAYMENT").value(), "1") << "the hold is its own box, not the payment's";
    EXPECT_TRUE(f.hidden("?PaidRow"));
    EXPECT_TRUE(f.hidden("?PaidDateRow"));
    for (const char* cleared : {"?APIB:CHECKNO", "?APIB:PAIDDATE", "?APIB:CHECKINGACCOUNT"}) EXPECT_EQ(f.text(cleared), "") << cleared;
    f.type("?APIB:INVOICEDATE", "3/28/2026");
    EXPECT_EQ(f.text("?APIB:PAIDDATE"), "") << "an open invoice has no paid date";
    f.check("?APIB:PREPAID", true);
    EXPECT_TRUE(f.hidden("?APIB:DUEDATE")) << "the box's own handling shows the paid fields instead";
    EXPECT_FALSE(f.hidden("?PaidDateRow"));
    EXPECT_TRUE(f.hidden("?APIB:HOLDREASON")) << "a payment made is not held";
    EXPECT_EQ(f.text("?APIB:CHECKINGACCOUNT"), "1010") << "the company's checking account";
    EXPECT_EQ(f.text("?APIB:PAIDDATE"), "3/28/2026") << "paid on the invoice date";
    EXPECT_EQ(f.text("?APIB:HOLDREASON"), "") << "a payment made is held for no reason";
    // a new invoice date moves the due date by the terms, whatever was typed there, and the paid date with it
    f.type("?APIB:INVOICEDATE", "3/20/2026");
    EXPECT_EQ(f.text("?APIB:DUEDATE"), "4/10/2026") << "day 10 of the next month: the 20th is before the cut-off";
    EXPECT_EQ(f.text("?APIB:PAIDDATE"), "3/20/2026");
    EXPECT_EQ(f.text("?APIB:DISCOUNTEXPIRES"), "3/30/2026") << "the discount's last day by the terms: 10 days";
    // without a discount the last day stays where it was
    f.choose("?Sheet", 4);
    f.type("?APIB:DISCOUNT", "0");
    f.type("?APIB:INVOICEDATE", "3/25/2026");
    EXPECT_EQ(f.text("?APIB:DISCOUNTEXPIRES"), "3/30/2026");
    f.type("?APIB:INVOICEDATE", "3/20/2026");
    // a check number already posted: No empties it, Yes keeps it
    drv.answer(2);
    f.type("?APIB:CHECKNO", "5005");
    EXPECT_TRUE(showed("Duplicate Check Number Warning"));
    EXPECT_EQ(f.text("?APIB:CHECKNO"), "");
    drv.answer(1);
    f.type("?APIB:CHECKNO", "5005");
    EXPECT_EQ(f.text("?APIB:CHECKNO"), "5005");
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "100") << "the stored backcharge split at the job's length";
    EXPECT_EQ(f.text("?BACKCHARGECOSTCODE"), "10S");
    f.control("?APIB:PAIDDATE").text("");
    f.control("?APIB:PAIDDATE").update();
    f.post(ui::Event::Selected, "?APIB:PAIDDATE");
    EXPECT_EQ(f.text("?APIB:PAIDDATE"), rt::clip(rt::left(rt::format(static_cast<long long>(rt::today()), "@d2b"))));
    f.control("?APIB:CHECKINGACCOUNT").text("");
    f.control("?APIB:CHECKINGACCOUNT").update();
    f.post(ui::Event::Selected, "?APIB:CHECKINGACCOUNT");
    EXPECT_EQ(f.text("?APIB:CHECKINGACCOUNT"), "1010");
    // an account not on file is chosen from the accounts; the list closed leaves it as typed
    int listed = 0;
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    f.type("?APIB:CHECKINGACCOUNT", "1999");
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(f.text("?APIB:CHECKINGACCOUNT"), "1000");
    f.type("?APIB:CHECKINGACCOUNT", "1000");
    EXPECT_EQ(listed, 1) << "an account on file is taken as typed";
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      l.press("?Close");
    });
    f.type("?APIB:CHECKINGACCOUNT", "1999");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(f.text("?APIB:CHECKINGACCOUNT"), "1999");
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      l.press("?Close");
    });
    f.press("?CALLLOOKUP");   // the accounts opened from the button and closed: the account stays
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(f.text("?APIB:CHECKINGACCOUNT"), "1999");
    f.post(ui::Event::Selected, "?APIB:COSTCODE");
    EXPECT_EQ(rt::clip(JobField.str()), "100");
    EXPECT_EQ(rt::clip(ReportFilter.str()), "UpdateAPSubInv");
    // the backcharge's cost code names its job to the cost list, every line of it; with no job the
    // job is entered first
    f.choose("?Sheet", 3);
    JobField = "";
    f.post(ui::Event::Selected, "?BACKCHARGECOSTCODE");
    EXPECT_EQ(rt::clip(JobField.str()), "100");
    EXPECT_EQ(rt::clip(ReportFilter.str()), "");
    f.type("?BACKCHARGEJOB", "");
    f.post(ui::Event::Selected, "?BACKCHARGECOSTCODE");
    ASSERT_NE(f.manager().win.focused(), nullptr);
    EXPECT_EQ(f.manager().win.focused()->equate(), "?BACKCHARGEJOB");
    f.press("?Cancel");
  });
  FormCompany::openOn(6, ui::ChangeRecord, UpdateAPRetInvoice);
}

// The retention form's backcharge: an account or a job not on file opens its list; closed, whatever
// row was highlighted, the account stays as typed and a job not on file is not kept; the job's button
// opens the jobs even with no job typed; a closed job is refused and an inactive one taken on Yes. OK
// asks about none of them again and refuses the backcharge as it was last taken, naming it.
TEST_F(SubcontractForm, TheRetentionFormsBackchargeIsChosenFromItsLists) {
  account("6000", "Backcharges");
  account("6100", "Site cleanup");
  job("200", "Old depot", false, true);   // closed
  job("300", "Depot", false);   // inactive
  APInvBRecord r = invoice(6, 1, d(3, 28, 2026), 7);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.BackChargeAccountType = "None";
  put("APInvB", r);
  // the messages OK shows, by their text
  const auto okRefuses = [this](ui::Screen& f) {
    const size_t before = drv.shown().size();
    drv.answer(1);
    f.press("?OK");
    std::string told;
    for (size_t i = before; i < drv.shown().size(); ++i) told += drv.shown()[i] + "\n";
    return told;
  };
  drv.onOpen("Changing a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.choose("?Sheet", 3);
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "G/L Account");
    int listed = 0;
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      ASSERT_EQ(l.cell("?Browse:1", 2, 1), "6100");
      l.select("?Browse:1", 2);
      l.press("?Close");
    });
    f.type("?BACKCHARGEACCOUNT", "99");
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(f.text("?BACKCHARGEACCOUNT"), "99") << "the list closed leaves it as typed";
    drv.onOpen("Select a General Ledger Account", [&listed](ui::Screen& l) {
      ++listed;
      l.press("?Close");
    });
    f.key("?BACKCHARGEACCOUNT", ui::F2Key);
    EXPECT_EQ(listed, 2) << "F2 in the account opens the accounts";
    EXPECT_EQ(f.text("?BACKCHARGEACCOUNT"), "99");
    f.type("?APIB:BACKCHARGED", "10");
    EXPECT_EQ(okRefuses(f), "message|Invalid Backcharge|The backcharge is charged to a ledger account: choose the account.\n")
        << "the accounts are not opened again";
    ASSERT_TRUE(f.open());
    // the job
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "Job");
    bool jobsListed = false;
    drv.onOpen("Select a Job", [&jobsListed](ui::Screen& l) {
      jobsListed = true;
      l.press("?Close");
    });
    f.press("?CALLLOOKUP:3");
    EXPECT_TRUE(jobsListed) << "the button opens the jobs";
    jobsListed = false;
    drv.onOpen("Select a Job", [&jobsListed](ui::Screen& l) {
      jobsListed = true;
      l.press("?Close");
    });
    f.key("?BACKCHARGEJOB", ui::F2Key);
    EXPECT_TRUE(jobsListed) << "F2 in the job opens the jobs";
    drv.onOpen("Select a Job", [](ui::Screen& l) { l.press("?Close"); });
    f.type("?BACKCHARGEJOB", "9");
    EXPECT_EQ(drv.pendingHandlers(), 0) << "the jobs opened";
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "") << "a job not on file is not kept";
    drv.onOpen("Select a Job", [](ui::Screen& l) {
      for (int row = 1; row <= int(l.rows("?Browse:1").size()); ++row)
        if (l.cell("?Browse:1", row, 1) == "100") l.select("?Browse:1", row);
      l.press("?Select");
    });
    f.type("?BACKCHARGEJOB", "8");
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "100") << "the job chosen";
    bool codesListed = false;
    drv.onOpen("Select a Cost Code", [&codesListed](ui::Screen& l) {
      codesListed = true;
      l.press("?Close");
    });
    f.key("?BACKCHARGECOSTCODE", ui::F2Key);
    EXPECT_TRUE(codesListed) << "F2 in the cost code opens the job's cost codes";
    // a cost code not on file opens the job's cost codes; closed, whatever row was highlighted, it
    // stays as typed; a cleared one opens nothing
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      ASSERT_FALSE(l.rows("?Browse:1").empty());
      l.select("?Browse:1", 1);
      l.press("?Close");
    });
    f.type("?BACKCHARGECOSTCODE", "99");
    EXPECT_EQ(drv.pendingHandlers(), 0) << "the cost codes opened";
    EXPECT_EQ(f.text("?BACKCHARGECOSTCODE"), "99");
    const std::size_t windows = drv.opened().size();
    f.type("?BACKCHARGECOSTCODE", "");
    EXPECT_EQ(drv.opened().size(), windows) << "a cleared cost code opens nothing";
    drv.answerMenu(0);   // two jobs' names hold "depot": the offer dismissed takes neither, and opens no list
    f.type("?BACKCHARGEJOB", "DEPOT");
    EXPECT_TRUE(std::any_of(drv.shown().begin(), drv.shown().end(), [](const std::string& s) { return s.rfind("popup|", 0) == 0; }));
    drv.answer(1);
    f.type("?BACKCHARGEJOB", "200");
    EXPECT_TRUE(showed("Job is Closed"));
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "");
    drv.answer("&Yes");
    f.type("?BACKCHARGEJOB", "300");
    EXPECT_TRUE(showed("Assign to Inactive Job?"));
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "300");
    EXPECT_EQ(okRefuses(f),
              "message|Invalid Backcharge|The backcharge's job and cost code (300) are not on file: choose the cost code from the "
              "job's cost codes on the Backcharges tab.\n")
        << "the inactive job is not asked about again";
    f.type("?BACKCHARGEJOB", "");   // cleared: the backcharge names no job
    EXPECT_EQ(okRefuses(f), "message|Invalid Backcharge|The backcharge is charged to a job: choose its job and cost code.\n");
    drv.answer(1);
    f.press("?Cancel");
  });
  FormCompany::openOn(6, ui::ChangeRecord, UpdateAPRetInvoice);
}

TEST_F(SubcontractForm, TheRetentionFormRefusesASecondInvoiceOfTheContract) {
  APInvBRecord waiting = invoice(6, 1, d(3, 2, 2026), 7);
  waiting.Type = "R";
  waiting.JobID = "100";
  waiting.CostCode = "10S";
  put("APInvB", waiting);
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    // the wizard draws its step's group bold
    f.check("?ENTRYWIZARD", true);
    EXPECT_TRUE(f.disabled("?APIB:INVOICENO")) << "step 1 is the vendor group";
    EXPECT_EQ(f.control("?VendorGroup").weight(), 700);
    EXPECT_EQ(f.control("?HeaderGroup").weight(), 400);
    f.press("?NEXT");
    EXPECT_EQ(f.control("?VendorGroup").weight(), 400);
    EXPECT_EQ(f.control("?HeaderGroup").weight(), 700);
    f.check("?ENTRYWIZARD", false);
    EXPECT_EQ(f.control("?HeaderGroup").weight(), 400);
    EXPECT_NE(f.manager().win["?HeaderGroup"].text().find("(Proof Reference #"), std::string::npos);
    f.type("?APIB:JOBID", "100");
    drv.answer(1);   // "Invoice Already Exists!"
    f.type("?APIB:COSTCODE", "10");
    EXPECT_TRUE(showed("Invoice Already Exists!"));
    EXPECT_EQ(f.text("?APIB:COSTCODE"), "");
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

// The retention form's change order: typed or chosen from the job's change orders (F2 opens the
// list), its description beside it; hidden where the company uses no change orders.
TEST_F(SubcontractForm, TheRetentionFormsChangeOrderIsChosenFromTheJobsList) {
  put("JCCOD", changeOrder(4, "100", "CO1", 12, "10S", "Extra wall"));
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    EXPECT_FALSE(f.hidden("?APIB:CHANGEORDER"));
    drv.answer(1);   // "No Job Selected"
    f.press("?CALLLOOKUP:CHANGEORDER");
    EXPECT_TRUE(showed("No Job Selected"));
    f.type("?APIB:JOBID", "100");
    // typed without a cost code, the list closed without a choice: the number stays as typed, also
    // when the job is accepted again
    drv.onOpen("Select a Change Order", [](ui::Screen& l) { l.press("?Close"); });
    f.type("?APIB:CHANGEORDER", "CO1");
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "CO1");
    f.type("?APIB:JOBID", "100");
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "CO1");
    int listed = 0;
    const auto pick = [&listed](ui::Screen& l) {
      ++listed;
      ASSERT_EQ(l.rows("?Browse:1").size(), 1u);
      l.select("?Browse:1", 1);
      l.press("?Select");
    };
    drv.onOpen("Select a Change Order", pick);
    f.type("?APIB:CHANGEORDER", "CO1");   // no cost code yet: the list opens, nothing "Not Found"
    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(showed("Not Found"));
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "CO1");
    EXPECT_EQ(f.text("?APIB:COSTCODE"), "10S");
    drv.onOpen("Select a Change Order", pick);
    f.key("?APIB:CHANGEORDER", ui::F2Key);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "CO1");
    EXPECT_EQ(f.text("?APIB:COSTCODE"), "10S");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    // typed with the cost code in place: looked for among the cost code's change orders
    drv.answer(1);   // "Not Found"
    f.type("?APIB:CHANGEORDER", "CO9");
    EXPECT_TRUE(showed("Not Found"));
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "");
    f.type("?APIB:CHANGEORDER", "CO1");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    f.type("?APIB:CHANGEORDER", "");   // none: the base contract
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "");
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  // an invoice stored with its change order's detail but without the number shows the number
  APInvBRecord r = invoice(6, 1, d(3, 2, 2026), 7);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.ChangeOrderID = 12;
  r.BackChargeAccountType = "None";
  put("APInvB", r);
  drv.onOpen("Changing a Retention Payment Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "CO1");
    EXPECT_EQ(f.text("?ChangeOrderDescription"), "Extra wall");
    f.press("?Cancel");
  });
  FormCompany::openOn(6, ui::ChangeRecord, UpdateAPRetInvoice);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.UseChangeOrders = 0; });
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?APIB:CHANGEORDER"));
    EXPECT_TRUE(f.hidden("?CALLLOOKUP:CHANGEORDER"));
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

// The release lines are the retention of the contract on the form: a change order typed or cleared
// gives the lines of its own billings, so the invoice never releases another contract's retention.
TEST_F(SubcontractForm, TheRetentionFormsReleaseLinesFollowTheChangeOrder) {
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) {
    books.SubcontractsPayableAccount = fixture.SubcontractsPayableAccount;
    books.UseChangeOrders = fixture.UseChangeOrders;
  });
  account("2050", "Subcontracts payable");
  put("JCCOD", changeOrder(4, "100", "CO1", 12, "10S", "Extra wall"));
  twk_test::CompanyBuilder built;
  postedBilling(built, 7, "S-40", d(2, 2, 2026), 10000);   // the base contract withholds 100.00
  auto e = built.newEntry(7, "S-41", "S");                 // the change order withholds 30.00
  e.inv.InvoiceDate = d(2, 3, 2026);
  e.inv.JobID = "100";
  e.inv.CostCode = "10S";
  e.inv.ChangeOrderID = 12;
  e.inv.ApprovedAmount = dec("300");
  e.inv.PreTaxAmount = dec("300");
  e.inv.Retention = dec("30");
  ASSERT_TRUE(invoices::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
  const PostingResult posted = built.postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
    auto released = [&f] {
      std::vector<std::string> r;
      for (const auto& row : f.rows("?LIST")) r.push_back(row[0] + " " + row[3]);
      return r;
    };
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    EXPECT_EQ(released(), (std::vector<std::string>{"S-40 100.00"}));
    f.type("?APIB:CHANGEORDER", "CO1");
    EXPECT_EQ(released(), (std::vector<std::string>{"S-41 30.00"}));
    EXPECT_EQ(f.text("?RetainedAmount"), "30.00");
    f.type("?APIB:COSTCODE", "10");   // the cost code accepted again: the base contract's lines
    EXPECT_EQ(f.text("?APIB:CHANGEORDER"), "");
    EXPECT_EQ(released(), (std::vector<std::string>{"S-40 100.00"}));
    EXPECT_EQ(f.text("?RetainedAmount"), "100.00");
    f.type("?APIB:CHANGEORDER", "CO1");
    EXPECT_EQ(released(), (std::vector<std::string>{"S-41 30.00"}));
    f.type("?APIB:CHANGEORDER", "");
    EXPECT_EQ(released(), (std::vector<std::string>{"S-40 100.00"}));
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
}

// A number the vendor's posted invoice already has is warned of with that invoice's date written
// with two-digit month and day, as the other invoice forms write it.
TEST_F(SubcontractForm, TheDuplicateWarningDatesThePostedInvoiceWithTwoDigits) {
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) {
    books.SubcontractsPayableAccount = fixture.SubcontractsPayableAccount;
    books.UseChangeOrders = fixture.UseChangeOrders;
    books.CheckDuplicateInvoices = 1;
  });
  account("2050", "Subcontracts payable");
  twk_test::CompanyBuilder built;
  postedBilling(built, 7, "S-40", d(2, 2, 2026), 10000, 50000);
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    f.type("?APIB:CostCode", "10");
    ASSERT_EQ(f.text("?APIB:VendorID"), "7");
    drv.answer(2);   // keep the number
    f.type("?APIB:InvoiceNo", "S-40");
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  bool warned = false;
  for (const auto& s : drv.shown())
    if (s.find("|Duplicate Invoice Warning|") != std::string::npos) {
      warned = true;
      EXPECT_NE(s.find("The invoice was dated 02/02/26."), std::string::npos) << s;
    }
  EXPECT_TRUE(warned);
}

// The retention form's warning of a posted invoice of the same number offers View: the posted
// invoice is shown, then the same number waiting in a batch is asked about.
TEST_F(SubcontractForm, TheRetentionFormShowsThePostedInvoiceOfTheNumberThenAsksAboutTheBatch) {
  twk_test::CompanyBuilder built;
  numberPostedAndInABatch(built);
  bool viewed = false;
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    ASSERT_EQ(f.text("?VendorName"), "(7) Stone Masons");
    drv.onOpen("Invoice Overview", [&](ui::Screen& o) {
      viewed = o.text("?API:InvoiceNo") == "S-40";
      o.press("?Close");
    });
    const std::size_t before = drv.shown().size();
    drv.answer("&View");
    drv.answer(1);   // re-enter the number
    f.type("?APIB:INVOICENO", "S-40");
    const std::vector<std::string> asked(drv.shown().begin() + std::ptrdiff_t(before), drv.shown().end());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find("has already been entered in an existing unposted batch."), std::string::npos) << asked[1];
    EXPECT_EQ(f.text("?APIB:INVOICENO"), "");
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  EXPECT_TRUE(viewed) << "View shows the posted invoice";
  // the number kept at both warnings: OK saves it without asking again
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    drv.answer(2);   // keep the posted invoice's number
    drv.answer(2);   // keep the batch's
    f.type("?APIB:INVOICENO", "S-40");
    f.type("?THISINVOICEAMOUNT", "100.00");
    const std::size_t before = drv.shown().size();
    f.press("?OK");
    for (std::size_t n = before; n < drv.shown().size(); ++n) {
      EXPECT_EQ(drv.shown()[n].find("Duplicate Invoice Warning"), std::string::npos) << drv.shown()[n];
    }
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPRetInvoice();
  bool saved = false;
  for (const auto& i : all<APInvBRecord>("APInvB")) saved = saved || (i.Type.str() == "R" && rt::clip(i.InvoiceNo.str()) == "S-40");
  EXPECT_TRUE(saved) << "the retention invoice was saved under the number kept";
}

TEST_F(SubcontractForm, ANumberPostedAndInABatchIsAskedAboutTwiceUnlessChangedAtTheFirst) {
  twk_test::CompanyBuilder built;
  numberPostedAndInABatch(built);
  // the answer to the posted invoice's warning -> the overview shown, the batch's warning asked next
  const struct {
    int first;
    bool viewed, second;
  } cases[] = {{1, false, false}, {2, false, true}, {3, true, true}};
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JobID", "100");
    f.type("?APIB:CostCode", "10");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.first);
      const std::size_t before = drv.shown().size();
      bool viewed = false;
      if (c.viewed)
        drv.onOpen("Invoice Overview", [&](ui::Screen& o) {
          viewed = o.text("?API:InvoiceNo") == "S-40";
          o.press("?Close");
        });
      drv.answer(c.first);
      if (c.second) drv.answer(1);   // re-enter the number
      f.type("?APIB:InvoiceNo", "S-40");
      std::vector<std::string> asked(drv.shown().begin() + std::ptrdiff_t(before), drv.shown().end());
      ASSERT_EQ(asked.size(), c.second ? 2u : 1u);
      EXPECT_NE(asked[0].find("has already been entered.  The invoice was dated"), std::string::npos) << asked[0];
      if (c.second) {
        EXPECT_NE(asked[1].find("from Vendor 7 has already been entered in an existing unposted batch."), std::string::npos) << asked[1];
      }
      EXPECT_EQ(viewed, c.viewed);
      EXPECT_EQ(f.text("?APIB:InvoiceNo"), "") << "Yes to either warning clears the number";
    }
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
}

}  // namespace

// A check the printing refuses leaves the invoice stored, as Print Check stores it first: the form
// names the proof reference it is stored under, and OK saves that same record.
TEST_F(SubcontractForm, ARefusedInstantCheckLeavesTheFormOnTheStoredInvoice) {
  checkingAccount("1000", "Operating", 1001);
  JCCostRecord steel = costLine("100", "20", "S", "Steel");   // another contract of the subcontractor
  steel.OriginalContract = dec("300");
  steel.CurrentBudget = dec("300");
  steel.VendorNo = 7;
  put("JCCost", steel);
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9020"; });
  instantChecksAllowed();
  checks_test::StandInLayout standIn("PrintAP9020", [](const checks::CheckLayoutCall&) {
    checks::CheckLayoutResult refused;
    refused.problem = "The printer is out of check stock.";
    return refused;
  });
  const size_t before = all<APInvBRecord>("APInvB").size();
  std::string header;
  drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    billPaidByHandCheck(f);
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.answer(2);   // no subcontract summary
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(1);   // the printing's refusal
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Print Check?"));
    header = f.text("?HeaderGroup");
    // the stored invoice's contract figures stay as they were stored: a cost code taken now reloads none
    const std::string contract = f.text("?OriginalContract");
    f.type("?APIB:CostCode", "20");
    EXPECT_EQ(f.text("?OriginalContract"), contract);
    f.type("?APIB:CostCode", "10");
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  standIn.restore();   // later tests print through the real layout
  const auto stored = all<APInvBRecord>("APInvB");
  ASSERT_EQ(stored.size(), before + 1) << "stored once, by Print Check; OK saved the same record";
  EXPECT_EQ(stored.back().InstantChecksPrinted, 0);
  EXPECT_NE(header.find("(Proof Reference #" + std::to_string(stored.back().InvoiceID) + ")"), std::string::npos) << header;
}
