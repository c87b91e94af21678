// Committed cost and quantity on order follow the open PO lines through every operation, and the
// company-wide rebuild of a company in step changes nothing.
#include <functional>

#include "failures.h"
#include "fixture.h"
#include "sql_figures.h"   // every test of the program ends with the running figures read in SQL

using namespace po_test;

namespace {

using CommittedCost = Company;

struct Step {
  const char* what;
  std::function<void(CommittedCost&, uint32_t&)> run;
};
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Saves the stored PO with its lines changed by `change`.
void edit(uint32_t poid, const std::function<void(std::vector<PODetailRecord>&)>& change) {
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(poid, h));
  auto lines = po::linesOf(poid);
  change(lines);
  Decimal total;
  for (auto& l : lines) total += Decimal(l.TotalAmount);
  h.POAmount = total;
  ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
}

const std::vector<Sequence> kSequences = {
    {"lines added, changed and deleted",
     {{"new PO", [](CommittedCost& c, uint32_t& id) {
         id = c.newPO({CommittedCost::jobLine("1001", "010100L", "10", 12.5), CommittedCost::jobLine("1002", "020200M", "3", 100),
                       CommittedCost::itemLine("BOLT", "2", "24", 30)});
       }},
      {"quantity changed", [](CommittedCost&, uint32_t& id) { edit(id, [](auto& ls) { ls[0].QtyOrdered = dec("8"); ls[0].TotalAmount = dec("100"); ls[2].QtyOrdered = dec("3"); ls[2].INVQuantity = dec("36"); }); }},
      {"line added", [](CommittedCost&, uint32_t& id) { edit(id, [](auto& ls) { ls.push_back(CommittedCost::jobLine("1001", "010100L", "1.5", 7.333)); }); }},
      // a text line keeping the job and total it had, and an item bought on a G/L account, hold nothing
      {"text line and G/L line added", [](CommittedCost&, uint32_t& id) {
         edit(id, [](auto& ls) {
           PODetailRecord text = CommittedCost::jobLine("1001", "010100L", "2", 40);
           text.TextFlag = 1;
           PODetailRecord account = CommittedCost::itemLine("BOLT", "2", "24", 30);
           account.DetailType = "G/L Account";
           ls.push_back(text);
           ls.push_back(account);
         });
       }},
      {"job moved", [](CommittedCost&, uint32_t& id) { edit(id, [](auto& ls) { ls[1].JobID = "1001"; }); }},
      {"line deleted", [](CommittedCost&, uint32_t& id) { edit(id, [](auto& ls) { ls.erase(ls.begin()); }); }},
      {"unchanged save", [](CommittedCost&, uint32_t& id) { edit(id, [](auto&) {}); }},
      {"PO deleted", [](CommittedCost&, uint32_t& id) { ASSERT_TRUE(po::deletePO(id)); }}}},
    {"reconciled partly and fully, then reopened",
     {{"new PO", [](CommittedCost& c, uint32_t& id) {
         id = c.newPO({CommittedCost::jobLine("1001", "010100L", "10", 100), CommittedCost::jobLine("1002", "010100L", "4", 25),
                       CommittedCost::itemLine("BOLT", "5", "60", 10)});
       }},
      {"part invoiced", [](CommittedCost&, uint32_t& id) { invoice(id, 0, "4"); }},
      {"received part", [](CommittedCost&, uint32_t& id) { ASSERT_TRUE(po::receiveLine(po::linesOf(id)[2].DetailID, dec("3"), "", "", {})); }},
      {"packing slip lowered", [](CommittedCost&, uint32_t& id) { ASSERT_TRUE(po::receiveLine(po::linesOf(id)[2].DetailID, dec("-1"), "", "", {})); }},
      {"packing slip totals saved", [](CommittedCost&, uint32_t& id) { ASSERT_TRUE(po::savePackingSlipTotals(id)); }},
      {"item invoiced", [](CommittedCost&, uint32_t& id) { invoice(id, 2, "2"); }},
      {"marked fully reconciled", [](CommittedCost&, uint32_t& id) {
         ASSERT_TRUE(po::markFullyReconciled(id));
         // out of the keys of open POs
         POMasterRecord h;
         ASSERT_TRUE(po::readPO(id, h));
         EXPECT_EQ(h.Reconciled, 2);
         EXPECT_EQ(h.RecTF, 1);
         EXPECT_EQ(h.SortVendorID, 0u);
         EXPECT_EQ(rt::clip(h.SortPONumber.str()), "");
       }},
      {"reopened", [](CommittedCost&, uint32_t& id) {
         ASSERT_TRUE(po::canUnreconcile(id));
         ASSERT_TRUE(po::unreconcile(id));
       }},
      {"second line invoiced in full", [](CommittedCost&, uint32_t& id) { invoice(id, 1, "4"); }},
      {"over-invoiced line", [](CommittedCost&, uint32_t& id) { invoice(id, 0, "7"); }},
      {"changed after invoicing", [](CommittedCost&, uint32_t& id) { edit(id, [](auto& ls) { ls[0].TotalAmount = dec("1200"); }); }},
      {"fully reconciled PO deleted", [](CommittedCost&, uint32_t& id) {
         ASSERT_TRUE(po::markFullyReconciled(id));
         ASSERT_TRUE(po::deletePO(id));
       }}}},
    {"change orders and two POs on one budget line",
     {{"first PO", [](CommittedCost& c, uint32_t& id) { id = c.newPO({CommittedCost::jobLine("1001", "010100L", "2", 500, 1)}); }},
      {"second PO", [](CommittedCost& c, uint32_t&) {
         c.newPO({CommittedCost::jobLine("1001", "010100L", "1", 50), CommittedCost::jobLine("9999", "010100L", "1", 5)});
       }},
      {"change-order line invoiced", [](CommittedCost&, uint32_t& id) { invoice(id, 0, "1"); }},
      {"change order dropped from the line", [](CommittedCost&, uint32_t& id) { edit(id, [](auto& ls) { ls[0].ChangeOrderDetailID = 0; }); }},
      {"first PO deleted", [](CommittedCost&, uint32_t& id) { ASSERT_TRUE(po::deletePO(id)); }}}},
};

TEST_F(CommittedCost, RunningFiguresEqualTheOpenLinesAndTheRebuildChangesNothing) {
  for (const auto& seq : kSequences) {
    SCOPED_TRACE(seq.name);
    uint32_t id = 0;
    for (const auto& step : seq.steps) {
      SCOPED_TRACE(step.what);
      step.run(*this, id);
      if (HasFatalFailure()) return;
      const Figures running = stored();
      EXPECT_EQ(running, expected()) << show(running) << "\nwanted " << show(expected());
      for (const auto& d : sqlDisagreements(path())) ADD_FAILURE() << d;
      ASSERT_TRUE(po::rebuildCommitted().ok);
      EXPECT_EQ(stored(), running) << show(stored());
    }
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(CommittedCost, RebuildMendsDriftedFiguresAndReconciledTotals) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "10", 12.5), itemLine("BOLT", "2", "24", 30)});
  invoice(id, 0, "4");
  const Figures right = stored();
  // Figures knocked out of step behind the module's back
  {
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    a.Open();
    a.SetFile();
    while (a.TryNext() == db::Level::Benign) {
      b.CommittedCost = dec("123.45");
      a.Update();
    }
  }
  EXPECT_NE(stored(), right);
  EXPECT_EQ(sqlDisagreements(path()).size(), 4u) << "each drifted budget line named, read in SQL";
  ASSERT_TRUE(po::rebuildCommitted().ok);
  EXPECT_TRUE(sqlDisagreements(path()).empty());
  EXPECT_EQ(stored(), right);
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(id, h));
  EXPECT_EQ(Decimal(h.QuantityReconciled), dec("4"));
  EXPECT_EQ(Decimal(h.AmountReconciled), dec("50"));

  // one figure drifted alone, the others right, is mended as well; a second change-order detail
  // stands after the first in its file, and each is written on its own record
  {
    JCCODRecord other;
    other.CODID = 2;
    other.JobID = "1002";
    other.CostCode = "020200M";
    put("JCCOD", other);
  }
  newPO({jobLine("1001", "010100L", "2", 10, 1)});   // a change order's share on the budget line
  const Figures withCO = stored();
  struct Drift {
    const char* name;
    std::function<void()> knock;
  };
  const Drift drifts[] = {
      {"a budget line's change-order share",
       [] {
         change<JCCostRecord>("JCCost", [](const JCCostRecord& r) { return !Decimal(r.COCommittedCost).isZero(); },
                              [](JCCostRecord& r) { r.COCommittedCost = dec("1"); });
       }},
      {"a change-order detail's committed cost",
       [] { change<JCCODRecord>("JCCOD", [](const JCCODRecord& r) { return r.CODID == 1; }, [](JCCODRecord& r) { r.CommittedCost = dec("3"); }); }},
      {"an item's quantity on order",
       [] {
         change<INMasterRecord>("INMaster", [](const INMasterRecord& r) { return r.ItemID.str() == "BOLT"; },
                                [](INMasterRecord& r) { r.QtyOnOrder = dec("5"); });
       }},
      {"a PO's reconciled quantity",
       [id] {
         change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; },
                                [](POMasterRecord& r) { r.QuantityReconciled = dec("9"); });
       }},
      {"a PO's reconciled amount",
       [id] {
         change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; },
                                [](POMasterRecord& r) { r.AmountReconciled = dec("7"); });
       }},
      {"a line left behind by a PO no longer on file (it commits nothing)",
       [] {
         PODetailRecord l = jobLine("1001", "010100L", "8", 12.5);
         l.POID = 999999;
         l.DetailID = 999999;
         put("PODetail", l);
       }},
  };
  for (const Drift& d : drifts) {
    d.knock();
    ASSERT_TRUE(po::rebuildCommitted().ok) << d.name;
    EXPECT_EQ(stored(), withCO) << d.name;
    ASSERT_TRUE(po::readPO(id, h));
    EXPECT_EQ(Decimal(h.AmountReconciled), dec("50")) << d.name;
    EXPECT_EQ(Decimal(h.QuantityReconciled), dec("4")) << d.name;
  }
  // a PO flagged fully reconciled (by another program) while its lines are open: each line goes by
  // its own flag, and still commits
  change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; },
                         [](POMasterRecord& r) { r.Reconciled = 2; });
  ASSERT_TRUE(po::rebuildCommitted().ok);
  EXPECT_EQ(stored(), withCO);
}

TEST_F(CommittedCost, ReconciliationStateFollowsTheLines) {
  struct Case {
    const char* total;
    std::vector<int> flags;
    int want;
  };
  for (const Case& c : std::vector<Case>{{"0", {2, 2}, 0}, {"10", {2, 2}, 2}, {"10", {1, 0}, 1}, {"10", {0, 0}, 0}, {"10", {}, 0}}) {
    POMasterRecord h;
    h.VendorID = 3;
    h.PONumber = "77";
    h.POAmount = dec(c.total);
    std::vector<PODetailRecord> lines(c.flags.size());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].Reconciliation = uint8_t(c.flags[i]);
    po::deriveReconciliation(h, lines);
    EXPECT_EQ(h.Reconciled, c.want) << c.total << " with " << lines.size() << " lines";
    EXPECT_EQ(h.RecTF, c.want == 2 ? 1 : 0);
    EXPECT_EQ(h.SortVendorID, c.want == 2 ? 0u : 3u);
    EXPECT_EQ(h.SortPONumber.str(), c.want == 2 ? "" : "77");
  }
}

// The lines of a stored PO keep the set of sequence numbers they had, given out again in the order
// the list leaves them; a new line numbers after every stored line.
TEST_F(CommittedCost, ASavedOrderKeepsItsSequenceNumbersAndNewLinesFollow) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10), jobLine("1001", "010100L", "2", 10),
                             jobLine("1002", "020200M", "3", 10), jobLine("1002", "020200M", "4", 10)});
  auto numbers = [&] {
    std::vector<std::pair<std::string, uint32_t>> out;   // quantity ordered, sequence number, in key order
    for (const auto& l : po::linesOf(id)) out.push_back({Decimal(l.QtyOrdered).toPlainString(), uint32_t(l.SequenceNo)});
    return out;
  };
  using N = std::vector<std::pair<std::string, uint32_t>>;
  ASSERT_EQ(numbers(), (N{{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}}));
  edit(id, [](auto& ls) { ls.erase(ls.begin() + 1); });   // a gap where the second line was
  EXPECT_EQ(numbers(), (N{{"1", 1}, {"3", 3}, {"4", 4}}));
  edit(id, [](auto& ls) { std::rotate(ls.begin(), ls.begin() + 2, ls.end()); });   // the last line to the top
  EXPECT_EQ(numbers(), (N{{"4", 1}, {"1", 3}, {"3", 4}})) << "the same numbers, given out in the new order";
  edit(id, [](auto& ls) { ls.insert(ls.begin(), CommittedCost::jobLine("1001", "010100L", "5", 10)); });
  EXPECT_EQ(numbers(), (N{{"5", 1}, {"4", 3}, {"1", 4}, {"3", 5}})) << "a new line's number follows the stored ones";
}

// A PO save is one unit of work with its committed-cost upkeep: failing at any of its writes (the
// header, the lines, the PO number, the budget lines, change orders and items on order, a removed
// line's receipts and stock) keeps none.
TEST_F(CommittedCost, APOSaveFailingAtAnyWriteKeepsNothing) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "10", 12.5), itemLine("BOLT", "2", "24", 30)});
  twk_test::failAtEveryStep("new PO", path(), [&] {
    std::vector<PODetailRecord> lines{jobLine("1001", "010100L", "4", 25), jobLine("1002", "020200M", "3", 100),
                                      itemLine("BOLT", "5", "60", 10)};
    POMasterRecord h = header();
    Decimal total;
    for (auto& l : lines) total += Decimal(l.TotalAmount);
    h.POAmount = total;
    po::savePO(h, lines, true, po::proposedPONumber());
  });
  twk_test::failAtEveryStep("changed PO", path(), [&] {
    POMasterRecord h;
    if (!po::readPO(id, h)) {
      ADD_FAILURE() << "the PO is gone";
      return;
    }
    auto lines = po::linesOf(id);
    lines[0].QtyOrdered = dec("8");
    lines[0].TotalAmount = dec("100");
    lines[1].JobID = "1002";
    lines.push_back(jobLine("1002", "020200M", "1", 7));
    po::savePO(h, lines, false, 0);
  });
  // a received line removed: its receipt, bin and stock go back with it, or nothing does
  ASSERT_TRUE(po::receiveLine(po::linesOf(id)[1].DetailID, dec("1"), "YARD", "B1", {}));
  twk_test::failAtEveryStep("a line removed", path(), [&] {
    POMasterRecord h;
    if (!po::readPO(id, h)) {
      ADD_FAILURE() << "the PO is gone";
      return;
    }
    auto lines = po::linesOf(id);
    lines.erase(lines.begin() + 1);
    po::savePO(h, lines, false, 0);
  });
  EXPECT_EQ(stored(), expected());
}

}  // namespace
