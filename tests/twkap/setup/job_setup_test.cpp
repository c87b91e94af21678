// Cost codes, jobs, budget lines and change orders as the set-up rules keep them.
#include "company_builder.h"
#include "setup_fixture.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"

using namespace setup_test;
namespace su = twkap::setup;

namespace {

// The add helpers hand back the rule's own message, so one helper serves both the records that
// must be filed and those that must be refused. Stored values are read anew after each step, and
// the buffers a test keeps play the part of open forms.
class JobSetup : public Company {
 protected:
  static std::string addCode(const std::string& code, const std::string& description = "Work") {
    db::Buffer<JCCodeRecord> b("JCCode");
    b.CostCode = code;
    b.Description = description;
    return su::saveCostCode(b, true);
  }
  static std::string addJob(const std::string& id, const std::string& name = "Library") {
    db::Buffer<JCHeaderRecord> b("JCHeader");
    b.JobID = id;
    b.JobName = name;
    b.Active = 1;
    return su::saveJob(b, true);
  }
  // The function given as more runs after the plain fields are set, so it can override them as
  // well as add to them. An empty one is skipped, since calling an empty std::function throws.
  static std::string addLine(const std::string& job, const std::string& code, long long budget,
                             const std::function<void(JCCostRecord&)>& more = {}) {
    db::Buffer<JCCostRecord> b("JCCost");
    b.JobID = job;
    b.CostCode = code;
    b.Description = "Line " + code;
    b.OriginalBudget = rt::Decimal(budget);
    if (more) more(b);
    return su::saveBudgetLine(b, true);
  }
  // The key is built from job, code and the company's code length in force at the call. The read's
  // result is not checked; a test that expects no line looks for a blank JobID in what comes back.
  static JCCostRecord line(const std::string& job, const std::string& code) {
    JCCostRecord l;
    readRecord("JCCost", JCCostRecord::KeyRecordID, [&](auto& b) { b.RecordID = invoices::jobCostRecordId(job, code, CostCodeLen); }, l);
    return l;
  }
  // The caller puts the key's fields into the buffer first. A found record then fills that same
  // buffer, ready to be changed and saved or removed.
  template <class R>
  static bool fetch(db::Buffer<R>& b, const db::Key& key) {
    db::Access<R> a(b);
    return a.TryFetch(key) == db::Level::Benign;
  }
  // The ASSERTs need a void function, and a failure in one of them ends only this helper, not the
  // test that called it.
  void jobWithCodes() {
    ASSERT_EQ(addCode("01000L", "General Conditions - Labor"), "");
    ASSERT_EQ(addCode("05000S", "Structural Steel"), "");
    ASSERT_EQ(addJob("J1001", "Riverton Library"), "");
  }
};

TEST_F(JobSetup, CostCodesHaveTheCompanysLengthAndACostType) {
  const struct {
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"", "Please enter the cost code: 5 digits and a cost-type letter"},
      {"0100L", "The cost code \"0100L\" is not 5 digits and a cost-type letter"},
      {"010000L", "The cost code \"010000L\" is not 5 digits"},
      {"01A00L", "The cost code \"01A00L\" is not 5 digits"},
      {"A1000L", "The cost code \"A1000L\" is not 5 digits"},
      {"01000X", "The cost code \"01000X\" is not 5 digits"},
      {"01000m", ""},
      {"06000e", ""},
      {"07000G", ""},
      {"08000B", ""},
      {"01000M", "Cost code 01000M is already on file."},
  };
  // The order of the cases counts: "01000m" is accepted and filed as 01000M, and that is why the
  // last case, typed with the capital, is refused as a duplicate. Only the start of a message is
  // compared.
  for (const auto& c : cases) {
    const std::string got = addCode(c.typed);
    EXPECT_TRUE(refusalBegins(got, c.refusal)) << c.typed << ": " << got;
  }
  EXPECT_EQ(addCode("09000L", " "), "Please enter the description of cost code 09000L.");
  // A description of one blank counts as none, and the refused code must not be on file although
  // the code itself is well formed.
  EXPECT_FALSE(costCodeOnFile("09000L"));
  EXPECT_TRUE(costCodeOnFile("01000M"));
  // the name the list of cost codes shows for each type
  const struct {
    const char* code;
    const char* type;
  } types[] = {{"06000E", "Equipment"}, {"07000G", "General"}, {"08000B", "Burden"}};
  for (const auto& t : types) {
    EXPECT_TRUE(costCodeOnFile(t.code)) << t.code;
    EXPECT_EQ(su::costTypeName(su::costTypeOf(t.code)), t.type);
  }
  EXPECT_EQ(su::costTypeName(su::costTypeOf("01000M")), "Material");
}

TEST_F(JobSetup, JobIdsHaveTheCompanysLengthAndANamedCustomerMustBeOnFile) {
  EXPECT_EQ(addJob("J10011"), "The job number \"J10011\" is longer than the 5 characters it may have.");
  EXPECT_EQ(addJob("J1 01"), "The job number \"J1 01\" may hold only letters, digits and the signs - . / _ (no blanks).");
  EXPECT_EQ(addJob("J1001", ""), "Please enter the name of job J1001.");
  // One buffer is saved twice. Customer 44 is refused as not on file, while customer 0 means that
  // no customer is named and passes. The job number typed in small letters is then found as J1001.
  db::Buffer<JCHeaderRecord> j("JCHeader");
  j.JobID = "j1001";
  j.JobName = "Library";
  j.CustomerID = 44;
  EXPECT_EQ(su::saveJob(j, true), "Customer 44 of job J1001 is not on file (Setup, Customers).");
  j.CustomerID = 0;
  j.OriginalContract = rt::Decimal(1'850'000);
  EXPECT_EQ(su::saveJob(j, true), "");
  JCHeaderRecord stored;
  ASSERT_TRUE(readJob("J1001", stored));
  EXPECT_EQ(stored.CurrentContract.value(), rt::Decimal(1'850'000)) << "the current contract starts as the original";
  EXPECT_EQ(addJob("J1001"), "Job J1001 is already on file.");
  // a sales tax rate from 0 to 100 percent, contract amounts from zero
  const struct {
    const char* id;
    long long taxRate, original, current;
    const char* refusal;
  } terms[] = {
      {"J3001", 101, 0, 0, "A sales tax rate is from 0 to 100 percent."},
      {"J3002", -1, 0, 0, "A sales tax rate is from 0 to 100 percent."},
      {"J3003", 0, -5, 5, "A contract amount cannot be below zero."},
      {"J3004", 0, 5, -5, "A contract amount cannot be below zero."},
      {"J3005", 100, 5, 5, ""},
  };
  // Each limit is tried on both sides or at its edge: 101 and -1 percent are refused and 100 is
  // taken. The two contract amounts are checked apart, so -5 and 5 is refused although the other
  // amount is good.
  for (const auto& t : terms) {
    db::Buffer<JCHeaderRecord> b("JCHeader");
    b.JobID = t.id;
    b.JobName = "Depot";
    b.APTaxRate = rt::Decimal(t.taxRate);
    b.OriginalContract = rt::Decimal(t.original);
    b.CurrentContract = rt::Decimal(t.current);
    EXPECT_EQ(su::saveJob(b, true), t.refusal) << t.id;
    // The expression is true when the expected refusal is empty, so a job must be on file exactly
    // when its save was to be accepted.
    EXPECT_EQ(jobOnFile(t.id), !*t.refusal) << t.id;
  }
  // the day a job is made and its current contract, as added and as kept when it is changed
  const struct {
    const char* id;
    int32_t created;   // typed on the job as it is added (0: none)
    long long original, current;
    int32_t keptCreated;
    long long keptCurrent;
  } jobs[] = {
      {"J2001", 0, 500, 0, rt::today(), 500},
      {"J2002", rt::date(3, 1, 2026), 500, 650, rt::date(3, 1, 2026), 650},
  };
  // J2001 gives neither a day nor a current contract and gets today and its original 500. J2002
  // gives both, and its 650 must not be replaced by the original 500.
  for (const auto& c : jobs) {
    SCOPED_TRACE(c.id);
    db::Buffer<JCHeaderRecord> b("JCHeader");
    b.JobID = c.id;
    b.JobName = "Depot";
    b.CreationDate = c.created;
    b.OriginalContract = rt::Decimal(c.original);
    b.CurrentContract = rt::Decimal(c.current);
    ASSERT_EQ(su::saveJob(b, true), "");
    // The first pass reads the job as it was added and then renames it; the second reads what that
    // change left. The day and the current contract must be the same in both, so a change does not
    // set them anew.
    for (const char* name : {"Depot", "Depot Annex"}) {
      db::Buffer<JCHeaderRecord> f("JCHeader");
      f.JobID = c.id;
      ASSERT_TRUE(fetch(f, JCHeaderRecord::KeyJobID));
      EXPECT_EQ(f.CreationDate, c.keptCreated) << name;
      EXPECT_EQ(f.CurrentContract.value(), rt::Decimal(c.keptCurrent)) << name;
      f.JobName = "Depot Annex";
      ASSERT_EQ(su::saveJob(f, false), "");
    }
  }
}

TEST_F(JobSetup, ABudgetLineIsFoundAsInvoiceEntryFindsIt) {
  jobWithCodes();
  EXPECT_EQ(addLine("J1002", "01000L", 100), "Job J1002 is not on file (Setup, Jobs).");
  EXPECT_EQ(addLine("J1001", "02000M", 100), "Cost code 02000M is not in the company's cost codes (Setup, Cost Codes).");
  EXPECT_EQ(addLine("J1001", "01000L", 100, [](JCCostRecord& l) { l.VendorNo = 3; }),
            "Only a subcontract cost code (type S) names a subcontractor, a contract and its retention.");
  // The type S code passes the subcontract rule, so what remains to refuse is the vendor, who is
  // not filed until further down.
  EXPECT_EQ(addLine("J1001", "05000S", 420'000, [](JCCostRecord& l) { l.VendorNo = 3; }), "Vendor 3 is not on file.");
  // what a budget line holds, and the lines refused for it
  const struct {
    const char* code;
    std::function<void(JCCostRecord&)> more;
    const char* refusal;
  } refused[] = {
      {" ", {}, "Please enter the cost code of the budget line."},
      {"01000L", [](JCCostRecord& l) { l.Description = " "; }, "Please enter the description of budget line 01000L."},
      {"01000L", [](JCCostRecord& l) { l.OriginalBudget = rt::Decimal(-1); }, "A budget cannot be below zero."},
      {"01000L", [](JCCostRecord& l) { l.OriginalContract = rt::Decimal(5); },
       "Only a subcontract cost code (type S) names a subcontractor, a contract and its retention."},
      {"01000L", [](JCCostRecord& l) { l.RetentionRate = rt::Decimal(5); },
       "Only a subcontract cost code (type S) names a subcontractor, a contract and its retention."},
      {"01000L", [](JCCostRecord& l) { l.ContractDate = rt::date(2, 1, 2026); },
       "Only a subcontract cost code (type S) names a subcontractor, a contract and its retention."},
      {"05000S", [](JCCostRecord& l) { l.RetentionRate = rt::Decimal(101); }, "A retention rate is from 0 to 100 percent."},
      {"05000S", [](JCCostRecord& l) { l.RetentionRate = rt::Decimal(-1); }, "A retention rate is from 0 to 100 percent."},
      {"05000S", [](JCCostRecord& l) { l.OriginalContract = rt::Decimal(-1); }, "A contract amount cannot be below zero."},
  };
  // Each row starts from a good line with a budget of 100 and spoils one thing, so the message can
  // be traced to that one field. The type L code is refused for a contract, a retention rate or a
  // contract date, each by itself.
  for (const auto& r : refused) {
    EXPECT_EQ(addLine("J1001", r.code, 100, r.more), r.refusal) << r.refusal;
  }
  // Checked before the first good line is added, while an empty file still proves that none of the
  // refusals above wrote anything.
  EXPECT_TRUE(all<JCCostRecord>("JCCost").empty());
  // The line at the upper limit of 100 percent goes on a job of its own, which leaves 05000S of
  // J1001 free for the subcontract line below.
  ASSERT_EQ(addJob("J1009", "Annex"), "");
  EXPECT_EQ(addLine("J1009", "05000S", 100, [](JCCostRecord& l) { l.RetentionRate = rt::Decimal(100); }), "")
      << "a retention of the whole amount";
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(b.saveVendor(3, [](APVendorRecord& v) { v.VendorName = "Summit Steel Erectors"; }));
  ASSERT_EQ(addLine("J1001", "05000S", 420'000, [](JCCostRecord& l) {
              l.VendorNo = 3;
              l.OriginalContract = rt::Decimal(420'000);
              l.RetentionRate = rt::Decimal(10);
              l.ContractDate = rt::date(2, 1, 2026);
            }),
            "");
  ASSERT_EQ(addLine("J1001", "01000L", 86'000), "");
  // Job and code decide what is a duplicate; the other budget, 5 instead of 86,000, makes no
  // difference.
  EXPECT_EQ(addLine("J1001", "01000L", 5), "Budget line 01000L of job J1001 is already on file.");
  // The entry mask, the cost type and the current budget were not given when the line was added.
  // The save derives them: the type is the code's last letter, and the current budget begins as
  // the original 420,000 while there are no change orders.
  const JCCostRecord steel = line("J1001", "05000S");
  EXPECT_EQ(steel.RecordID.str(), invoices::jobCostRecordId("J1001", "05000S", 5));
  EXPECT_EQ(steel.EntryMask.str(), "05000S");
  EXPECT_EQ(steel.CostType.str(), "S");
  EXPECT_EQ(steel.CurrentBudget.value(), rt::Decimal(420'000));
  EXPECT_TRUE(costCodeOnFile("J1001", "05000S")) << "the job's cost code as invoice entry checks it";
  const auto completed = completeCostCodeOnFile("J1001", "01000", [](const std::string& t) { return invoices::completeCostCode(t, 5, false); });
  EXPECT_EQ(completed, "01000L") << "typed digits complete only to a line on file: no 01000M, the job's one line of 01000";
  EXPECT_EQ(completeCostCodeOnFile("J1001", "07000", [](const std::string& t) { return invoices::completeCostCode(t, 5, false); }), "07000")
      << "digits the job has no line of stay as typed";
  EXPECT_EQ(completeCostCodeOnFile("J1001", "010001", [](const std::string& t) { return invoices::completeCostCode(t, 5, false); }), "01000L");
  // whatever the window's own rule does, the digits typed with their letter are filled with zeros
  const auto asTyped = [](const std::string& t) { return t; };
  // The digits are filled with zeros up to five and the letter is put back: "01L" becomes "01000"
  // and "L". Without a letter, "01" is completed only because a single line of the job has those
  // digits.
  EXPECT_EQ(completeCostCodeOnFile("J1001", "01L", asTyped), "01000L");
  EXPECT_EQ(completeCostCodeOnFile("J1001", "01", asTyped), "01000L");
  // the job's lines of one set of digits in two types: the user chooses
  ASSERT_EQ(addCode("01000M", "General Conditions - Material"), "");
  ASSERT_EQ(addLine("J1001", "01000M", 4'000), "");
  // Now 01000L and 01000M both match, so the text comes back as typed, while a typed letter still
  // settles it.
  EXPECT_EQ(completeCostCodeOnFile("J1001", "01", asTyped), "01");
  EXPECT_EQ(completeCostCodeOnFile("J1001", "01M", asTyped), "01000M");
  // the job and cost code are the line's key: a line changed to another code is refused, not moved
  ASSERT_EQ(addCode("02000M", "Site Work - Material"), "");
  db::Buffer<JCCostRecord> moved("JCCost");
  moved.RecordID = invoices::jobCostRecordId("J1001", "01000M", 5);
  ASSERT_TRUE(fetch(moved, JCCostRecord::KeyRecordID));
  // The new code is itself on file, so the refusal can only be about the move. Changing the entry
  // mask alone is enough to count as another code, even with the record's key left as it was.
  moved.EntryMask = "02000M";
  EXPECT_EQ(su::saveBudgetLine(moved, false), "The job and cost code of a budget line do not change: delete the line and add another.");
  EXPECT_EQ(line("J1001", "01000M").OriginalBudget.value(), rt::Decimal(4'000));
  EXPECT_TRUE(rt::clip(line("J1001", "02000M").JobID.str()).empty()) << "no line of 02000M";
}

TEST_F(JobSetup, ChangeOrderLinesMoveTheirBudgetLinesBudget) {
  jobWithCodes();
  ASSERT_EQ(addLine("J1001", "01000L", 86'000), "");
  db::Buffer<JCCOHRecord> order("JCCOH");
  order.JobID = "J1001";
  // Typed in small letters here and in capitals in the second order below, which is still refused
  // as the same change order of the job.
  order.ChangeOrder = "co-001";
  order.Description = "Entry canopy";
  ASSERT_EQ(su::saveChangeOrder(order, true), "");
  ASSERT_NE(order.COID, 0u) << "numbered as it is added";
  db::Buffer<JCCOHRecord> again("JCCOH");
  again.JobID = "J1001";
  again.ChangeOrder = "CO-001";
  again.Description = "Twice";
  EXPECT_EQ(su::saveChangeOrder(again, true), "Job J1001 has a change order CO-001 already.");
  again.JobID = "J1002";
  EXPECT_EQ(su::saveChangeOrder(again, true), "Job J1002 is not on file (Setup, Jobs).");

  // The line belongs to its change order through COID alone and names no job; the job in the
  // messages is found by way of the order. The buffer is reused after each refusal with only the
  // faulty field mended.
  db::Buffer<JCCODRecord> l("JCCOD");
  l.COID = order.COID;
  l.CostCode = "05000S";
  l.Budget = rt::Decimal(500);
  // A search back from position 0 can match only at the start, so this compares the beginning of
  // the message and leaves the rest open.
  EXPECT_EQ(su::saveChangeOrderLine(l, true).rfind("Job J1001 has no budget line of cost code 05000S", 0), 0u);
  l.CostCode = " ";
  EXPECT_EQ(su::saveChangeOrderLine(l, true), "Please enter the cost code the change order adds to.");
  l.CostCode = "01000L";
  l.Units = rt::Decimal(12);
  ASSERT_EQ(su::saveChangeOrderLine(l, true), "");
  EXPECT_EQ(line("J1001", "01000L").ChangeOrders.value(), rt::Decimal(500));
  EXPECT_EQ(line("J1001", "01000L").CurrentBudget.value(), rt::Decimal(86'500));
  // The changed line replaces its earlier amount and is not added on top of it: 86,000 + 300 =
  // 86,300, where adding again would give 86,800.
  l.Budget = rt::Decimal(300);
  ASSERT_EQ(su::saveChangeOrderLine(l, false), "");
  EXPECT_EQ(line("J1001", "01000L").CurrentBudget.value(), rt::Decimal(86'300));
  // the budget line's own budget changed keeps its change orders
  db::Buffer<JCCostRecord> b("JCCost");
  b.RecordID = invoices::jobCostRecordId("J1001", "01000L", 5);
  ASSERT_TRUE(fetch(b, JCCostRecord::KeyRecordID));
  // The current figures are worked out from the new originals and the change orders already there:
  // 90,000 + 300 = 90,300 for the budget and 100 + 12 = 112 for the units.
  b.OriginalBudget = rt::Decimal(90'000);
  b.OriginalUnitBudget = rt::Decimal(100);
  ASSERT_EQ(su::saveBudgetLine(b, false), "");
  EXPECT_EQ(line("J1001", "01000L").CurrentBudget.value(), rt::Decimal(90'300));
  EXPECT_EQ(line("J1001", "01000L").CurrentUnitBudget.value(), rt::Decimal(112)) << "its units and the change orders' units";
  // a line of no budget and no units leaves the budget line as it is: the form holding it still saves
  db::Buffer<JCCODRecord> none("JCCOD");
  // This line is added while b still holds the budget line as last saved. Had the stored budget
  // line been rewritten, the save of b that follows would meet a record changed since it was read.
  none.COID = order.COID;
  none.CostCode = "01000L";
  ASSERT_EQ(su::saveChangeOrderLine(none, true), "");
  b.Description = "General conditions";
  EXPECT_EQ(su::saveBudgetLine(b, false), "");
  EXPECT_EQ(rt::clip(line("J1001", "01000L").Description.str()), "General conditions");
  EXPECT_EQ(su::removeBudgetLine(b), "Budget line 01000L of job J1001 cannot be deleted: a change order of the job adds to it.");
  // the change order goes with its lines, their budgets taken back
  ASSERT_EQ(su::removeChangeOrder(order), "");
  EXPECT_TRUE(all<JCCODRecord>("JCCOD").empty());
  // The 300 of the removed order comes off again: 90,300 - 300 = 90,000, the original budget
  // alone.
  EXPECT_EQ(line("J1001", "01000L").CurrentBudget.value(), rt::Decimal(90'000));
}

// A change order's line moved to another cost code takes its budget with it; once an invoice or a
// PO names the line, or costs are posted to it, what is on it stays on its code, so it is not moved
// (the budget would leave the costs behind) and the message says where to mend it.
TEST_F(JobSetup, AChangeOrderLineWithCostsOnItKeepsItsCostCode) {
  jobWithCodes();
  ASSERT_EQ(addLine("J1001", "01000L", 86'000), "");
  ASSERT_EQ(addLine("J1001", "05000S", 420'000), "");
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(b.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Cascade Lumber"; }));
  // The field ChangeOrderID takes the number of the change order's line, CODID, and not the COID
  // of the order. The PO line further down does the same through ChangeOrderDetailID.
  const auto invoiceLine = [](uint32_t line) {
    APDetBRecord l = twk_test::CompanyBuilder::line(10'000, "J1001");
    l.CostCode = "01000L";
    l.ChangeOrderID = line;
    return l;
  };
  const struct {
    const char* use;
    // Given the CODID of a line just saved, this files the record that is to name it. The first
    // case files nothing and is the one in which the move must succeed.
    std::function<void(uint32_t line)> make;
    const char* refusal;   // the start of the message; "" when the line moves
  } cases[] = {
      {"nothing", [](uint32_t) {}, ""},
      {"a batch invoice's line",
       [&](uint32_t line) {
         auto e = b.entryOf(1, {invoiceLine(line)});
         b.store(e);
       },
       "The change order's line 01000L cannot be moved to cost code 05000S: a line of invoice T-"},
      {"a posted invoice's line",
       [&](uint32_t line) {
         auto e = b.entryOf(1, {invoiceLine(line)});
         b.store(e);
         ASSERT_TRUE(b.postBatch().posted);
       },
       "The change order's line 01000L cannot be moved to cost code 05000S: a line of invoice T-"},
      {"a PO's line",
       [&](uint32_t line) {
         PODetailRecord l = twk_test::CompanyBuilder::jobLine("2", "150.00");
         l.JobID = "J1001";
         l.CostCode = "01000L";
         l.ChangeOrderDetailID = line;
         b.order(1, {l});
       },
       "The change order's line 01000L cannot be moved to cost code 05000S: a line of purchase order P"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.use);
    db::Buffer<JCCOHRecord> order("JCCOH");
    order.JobID = "J1001";
    // All cases share one job, and a job cannot have two change orders of the same number, so each
    // case takes the next one.
    order.ChangeOrder = "CO-" + std::to_string(++n);
    order.Description = "Entry canopy";
    ASSERT_EQ(su::saveChangeOrder(order, true), "");
    db::Buffer<JCCODRecord> l("JCCOD");
    l.COID = order.COID;
    l.CostCode = "01000L";
    l.Budget = rt::Decimal(500);
    ASSERT_EQ(su::saveChangeOrderLine(l, true), "");
    // A fatal failure within the case's function ends only that function; this wrapper makes it
    // end the test too, so the move is not tried without the record that should hold the line.
    ASSERT_NO_FATAL_FAILURE(c.make(l.CODID));
    // its budget changed on the same cost code is no move, though a batch invoice's line names it
    if (std::string(c.use) == "a batch invoice's line") {
      l.Budget = rt::Decimal(600);
      EXPECT_EQ(su::saveChangeOrderLine(l, false), "");
      // Put back to 500, because the sums after the move are reckoned with that amount.
      l.Budget = rt::Decimal(500);
      EXPECT_EQ(su::saveChangeOrderLine(l, false), "");
    }
    // Earlier cases leave their amounts on both budget lines, so the figures are taken just before
    // the move and only the difference is checked. In the first case 500 and 0 become 0 and 500;
    // in the second, 500 and 500 stay as they are.
    const rt::Decimal labor = line("J1001", "01000L").ChangeOrders.value(), steel = line("J1001", "05000S").ChangeOrders.value();
    l.CostCode = "05000S";
    const std::string got = su::saveChangeOrderLine(l, false);
    EXPECT_TRUE(refusalBegins(got, c.refusal)) << got;
    const bool moved = std::string(c.refusal).empty();
    if (!moved) {
      EXPECT_NE(got.find("add a line of cost code 05000S to the change order on the job's Change Orders"), std::string::npos) << got;
    }
    // The buffer l still carries the refused code 05000S after the attempt, so what was kept has
    // to be read from the file by the line's number.
    JCCODRecord stored;
    ASSERT_TRUE(readRecord("JCCOD", JCCODRecord::KeyCODID, [&](auto& r) { r.CODID = l.CODID; }, stored));
    EXPECT_EQ(rt::clip(stored.CostCode.str()), moved ? "05000S" : "01000L");
    EXPECT_EQ(line("J1001", "01000L").ChangeOrders.value(), moved ? labor - rt::Decimal(500) : labor);
    EXPECT_EQ(line("J1001", "05000S").ChangeOrders.value(), moved ? steel + rt::Decimal(500) : steel);
  }
}

// An approved or internal change order's lines are part of their budget lines' change orders; a
// pending one's are not until it is approved, whatever is changed first, the status or the lines.
TEST_F(JobSetup, AChangeOrdersStatusDecidesWhetherItsLinesAddToTheBudget) {
  jobWithCodes();
  ASSERT_EQ(addLine("J1001", "01000L", 86'000), "");
  // Reads the budget line from the file at each call, so it shows the effect of the save just
  // before it.
  const auto changeOrders = [] { return line("J1001", "01000L").ChangeOrders.value(); };
  db::Buffer<JCCOHRecord> order("JCCOH");
  order.JobID = "J1001";
  order.ChangeOrder = "CO-001";
  order.Description = "Entry canopy";
  order.Status = "pending";
  order.CODate = rt::date(4, 1, 2026);
  ASSERT_EQ(su::saveChangeOrder(order, true), "");
  EXPECT_EQ(order.Status.str(), "Pending") << "kept in the spelling offered";
  db::Buffer<JCCODRecord> l("JCCOD");
  l.COID = order.COID;
  l.CostCode = "01000L";
  l.Budget = rt::Decimal(500);
  l.CONumber = "OW-12";
  l.Units = rt::Decimal(3);
  l.AcceptDate = rt::date(4, 3, 2026);
  ASSERT_EQ(su::saveChangeOrderLine(l, true), "");
  EXPECT_EQ(changeOrders(), rt::Decimal(0)) << "pending: not yet the budget's";
  // pending or not, a line adds to a budget line of the job only
  db::Buffer<JCCODRecord> steel("JCCOD");
  steel.COID = order.COID;
  steel.CostCode = "05000S";
  steel.Budget = rt::Decimal(900);
  EXPECT_EQ(su::saveChangeOrderLine(steel, true).rfind("Job J1001 has no budget line of cost code 05000S", 0), 0u);
  // With the job's budget line added, the very buffer refused above is accepted, which shows that
  // the missing line was the only obstacle.
  ASSERT_EQ(addLine("J1001", "05000S", 420'000), "");
  ASSERT_EQ(su::saveChangeOrderLine(steel, true), "");
  // every line of the change order moves with its status: its budget and its units
  const struct {
    const char* status;
    long long changeOrders, units, steel;
  } steps[] = {{"Approved", 500, 3, 900}, {"Internal", 500, 3, 900}, {"Pending", 0, 0, 0},
               {"INTERNAL", 500, 3, 900}, {"", 500, 3, 900},         {"Pending", 0, 0, 0}};
  // The steps run one after another on the same order. Going from Approved to Internal leaves 500
  // and does not make it 1,000, since both count; Pending takes it off again. Capitals make no
  // difference, and an empty status counts like Approved.
  for (const auto& s : steps) {
    order.Status = s.status;
    ASSERT_EQ(su::saveChangeOrder(order, false), "") << s.status;
    EXPECT_EQ(changeOrders(), rt::Decimal(s.changeOrders)) << s.status;
    EXPECT_EQ(line("J1001", "01000L").ChangeOrderUnits.value(), rt::Decimal(s.units)) << s.status;
    // The budget line has no units of its own, so its current units are just those of the change
    // order: 3 while it counts and 0 while it is pending.
    EXPECT_EQ(line("J1001", "01000L").CurrentUnitBudget.value(), rt::Decimal(s.units)) << s.status;
    EXPECT_EQ(line("J1001", "05000S").ChangeOrders.value(), rt::Decimal(s.steel)) << s.status;
    EXPECT_EQ(line("J1001", "01000L").CurrentBudget.value(), rt::Decimal(86'000 + s.changeOrders)) << s.status;
  }
  order.Status = "Rejected";
  // This refused status remains in the buffer only. The stored order is still Pending from the
  // last step, which is why the new line budget below moves nothing yet.
  EXPECT_EQ(su::saveChangeOrder(order, false), "The status \"Rejected\" of change order CO-001 is not Approved, Internal or Pending.");
  // the line of a pending change order changed moves nothing; approved, its new budget counts
  l.Budget = rt::Decimal(700);
  ASSERT_EQ(su::saveChangeOrderLine(l, false), "");
  EXPECT_EQ(changeOrders(), rt::Decimal(0));
  order.Status = "Approved";
  ASSERT_EQ(su::saveChangeOrder(order, false), "");
  // Approval adds the line's amount as it stands now, 700, and not the 500 it had when the order
  // last counted.
  EXPECT_EQ(changeOrders(), rt::Decimal(700));
  JCCOHRecord stored;
  ASSERT_TRUE(readRecord("JCCOH", JCCOHRecord::KeyCOID, [&](auto& b) { b.COID = order.COID; }, stored));
  // The line's own date, April 3, is taken before the order's date, April 1. The steel line has no
  // such date and would give April 1.
  EXPECT_EQ(su::acceptDate(all<JCCODRecord>("JCCOD").at(0), stored), rt::date(4, 3, 2026));
  // deleted while pending, it takes back nothing it did not add
  order.Status = "Pending";
  ASSERT_EQ(su::saveChangeOrder(order, false), "");
  ASSERT_EQ(su::removeChangeOrder(order), "");
  EXPECT_EQ(changeOrders(), rt::Decimal(0));
  // Pending has already taken the 700 off. Were the removal to take it off once more, the budget
  // would be 85,300.
  EXPECT_EQ(line("J1001", "01000L").CurrentBudget.value(), rt::Decimal(86'000));
}

// The accept date of a change order's line: its date of acceptance, else its date of approval, else
// the change order's date.
TEST_F(JobSetup, TheAcceptDateOfALine) {
  JCCOHRecord h;
  h.CODate = rt::date(2, 1, 2026);
  const struct {
    int32_t accepted, approved, want;
  } cases[] = {{rt::date(3, 5, 2026), rt::date(3, 9, 2026), rt::date(3, 5, 2026)},
               {0, rt::date(3, 9, 2026), rt::date(3, 9, 2026)},
               {0, 0, rt::date(2, 1, 2026)}};
  // A date of 0 stands for none. The first case has both dates and takes the acceptance of March 5
  // over the approval of March 9; the last has neither and falls back to the order's February 1.
  for (const auto& c : cases) {
    JCCODRecord d;
    d.AcceptDate = c.accepted;
    d.ApprovedDate = c.approved;
    EXPECT_EQ(su::acceptDate(d, h), c.want);
  }
  EXPECT_EQ(su::changeOrderStatus(JCCOHRecord{}), "Approved") << "a change order kept before statuses is approved";
}

TEST_F(JobSetup, ARecordInUseIsNotDeletedAndTheMessageNamesTheUse) {
  jobWithCodes();
  ASSERT_EQ(addLine("J1001", "01000L", 86'000), "");
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(b.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Cascade Lumber"; }));
  auto e = b.entryOf(1, {twk_test::CompanyBuilder::line(10'000, "J1001")});
  e.lines[0].CostCode = "01000L";
  b.store(e);   // a batch invoice of the job, on its budget line

  db::Buffer<JCCodeRecord> code("JCCode");
  code.CostCode = "01000L";
  ASSERT_TRUE(fetch(code, JCCodeRecord::KeyCostCode));
  EXPECT_EQ(su::removeCostCode(code), "Cost code 01000L cannot be deleted: job J1001 has a budget line of it.");
  db::Buffer<JCCostRecord> l("JCCost");
  l.RecordID = invoices::jobCostRecordId("J1001", "01000L", 5);
  ASSERT_TRUE(fetch(l, JCCostRecord::KeyRecordID));
  EXPECT_EQ(su::removeBudgetLine(l), "Budget line 01000L of job J1001 cannot be deleted: a line of invoice T-1 of vendor 1 (Cascade Lumber) names it.");
  db::Buffer<JCHeaderRecord> job("JCHeader");
  job.JobID = "J1001";
  ASSERT_TRUE(fetch(job, JCHeaderRecord::KeyJobID));
  // The job also has a budget line at this point, yet the message names the invoice: of several
  // uses only one is reported, and the invoice comes before the budget lines.
  EXPECT_EQ(su::removeJob(job), "Job J1001 cannot be deleted: invoice T-1 of vendor 1 (Cascade Lumber) is for it.");
  EXPECT_TRUE(jobOnFile("J1001"));
  // each other record that names a job keeps it, made by its own rules, named in the message
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.LienWaivers = 1; });
  const struct {
    const char* job;
    // Each case gets a job of its own with a single use, so that no other use can be reported in
    // its place. The messages count on the order of the rows: the three purchase orders made here
    // are P1, P2 and P3.
    std::function<void(const std::string& job)> make;
    const char* refusal;
  } uses[] = {
      {"J1003", [&](const std::string& j) { b.order(1, {}, [&](POMasterRecord& h) { h.DefaultJob = j; }); },
       "Job J1003 cannot be deleted: purchase order P1 is for it."},
      {"J1004", [&](const std::string& j) { b.order(1, {}, [&](POMasterRecord& h) { h.ShipToJob = j; }); },
       "Job J1004 cannot be deleted: purchase order P2 ships to it."},
      {"J1005",
       [&](const std::string& j) {
         PODetailRecord l = twk_test::CompanyBuilder::jobLine("2", "150.00");
         l.JobID = j;
         l.CostCode = "01000L";
         b.order(1, {l});
       },
       "Job J1005 cannot be deleted: a line of purchase order P3 names it."},
      {"J1006", [&](const std::string& j) { ASSERT_EQ(addLine(j, "01000L", 500), ""); },
       "Job J1006 cannot be deleted: it has budget lines (delete them on the job's Budget Lines first)."},
      {"J1007",
       [&](const std::string& j) {
         db::Buffer<JCCOHRecord> order("JCCOH");
         order.JobID = j;
         order.ChangeOrder = "CO-1";
         order.Description = "Canopy";
         ASSERT_EQ(su::saveChangeOrder(order, true), "");
       },
       "Job J1007 cannot be deleted: it has change orders (delete them on the job's Change Orders first)."},
      {"J1008",
       [&](const std::string& j) {
         APLienRecord w;
         w.VendorID = 1;
         w.JobID = j;
         w.Amount = rt::Decimal(1'200);
         // The waiver is added in the name of ANN, whose LienWaivers flag was set just before the
         // table; the reason for a refusal would come back in this text and be shown with the
         // failure.
         std::string problem;
         ASSERT_TRUE(twkap::lien::addWaiver(w, "ANN", problem)) << problem;
       },
       "Job J1008 cannot be deleted: a lien waiver of vendor 1 is for it."},
  };
  for (const auto& c : uses) {
    SCOPED_TRACE(c.job);
    ASSERT_EQ(addJob(c.job, "Depot"), "");
    c.make(c.job);
    // The one job buffer serves every case. The new key is set and the record read, because
    // removeJob works on the record the buffer holds.
    job.JobID = c.job;
    ASSERT_TRUE(fetch(job, JCHeaderRecord::KeyJobID));
    EXPECT_EQ(su::removeJob(job), c.refusal);
    EXPECT_TRUE(jobOnFile(c.job));
  }
  // what nothing uses goes: a budget line of the job no line names (the invoice's line is of
  // another code), a cost code on no line, a job without lines
  ASSERT_EQ(addLine("J1001", "05000S", 1'000), "");
  // The order of the deletions matters: the budget line goes first, since a cost code that a
  // budget line still names is refused, as 01000L was above.
  l.RecordID = invoices::jobCostRecordId("J1001", "05000S", 5);
  ASSERT_TRUE(fetch(l, JCCostRecord::KeyRecordID));
  EXPECT_EQ(su::removeBudgetLine(l), "");
  code.CostCode = "05000S";
  ASSERT_TRUE(fetch(code, JCCodeRecord::KeyCostCode));
  EXPECT_EQ(su::removeCostCode(code), "");
  ASSERT_EQ(addJob("J1002", "Warehouse"), "");
  job.JobID = "J1002";
  ASSERT_TRUE(fetch(job, JCHeaderRecord::KeyJobID));
  EXPECT_EQ(su::removeJob(job), "");
  EXPECT_FALSE(jobOnFile("J1002"));
  // a cost code longer than a budget line's code field: the line keeps it whole as its entry mask,
  // and so keeps it from being deleted
  CostCodeLen = 10;
  // Ten digits and a letter are a proper code only under the length set just before. The change
  // comes at the end of the test, as the codes and keys used above were made for five digits.
  ASSERT_EQ(addCode("0100000000L", "Long labor"), "");
  ASSERT_EQ(addLine("J1001", "0100000000L", 700, [](JCCostRecord& l) { l.EntryMask = "0100000000L"; }), "");
  code.CostCode = "0100000000L";
  ASSERT_TRUE(fetch(code, JCCodeRecord::KeyCostCode));
  // A comparison with the budget line's code field alone would miss this use, because that field
  // cannot hold all eleven characters; the match is made through the entry mask.
  EXPECT_EQ(su::removeCostCode(code), "Cost code 0100000000L cannot be deleted: job J1001 has a budget line of it.");
  EXPECT_TRUE(costCodeOnFile("0100000000L"));
}

}  // namespace
