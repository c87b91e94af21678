// Where the subsystems meet: each case makes its data by the routine of the subsystem that owns it
// and checks what the next subsystem does with it.
#include "fixture.h"

#include <filesystem>

#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"

using namespace cycle_test;

namespace {

std::vector<std::string> records(const std::string& text, char type) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == type) out.push_back(line);
  return out;
}

// ---- EFT and the bank file ------------------------------------------------------------------------

TEST_F(Cycle, EftPaysTheBankAccountEnteredInTheVendorForm) {
  // vendor 3 still carries an older account in its converted vendor record; the form saved another
  bankRecord(3, "021000021", "5550001", "S");
  const uint32_t id = enterAndPost(3, {70000});
  ASSERT_TRUE(select(id, pay::Eft).done) << told();
  RunCompletion done = checkRun();
  ASSERT_TRUE(done.posted) << done.problem;
  balanced("the EFT run");
  const std::string file = lastPosting().achFile;
  ASSERT_FALSE(file.empty());
  const auto entries = records(fileText(file), '6');
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].substr(1, 2), "32") << "a credit to a savings account";
  EXPECT_EQ(entries[0].substr(3, 9), "021000021");
  EXPECT_EQ(entries[0].substr(12, 17), "5550001          ");
  EXPECT_EQ(entries[0].substr(29, 10), "0000070000");
  EXPECT_EQ(fileText(file).find("987654321"), std::string::npos) << "the converted account is never paid";
}

TEST_F(Cycle, AnEftPaymentWithoutBankDetailsIsRefusedBeforeAnythingPrints) {
  // no bank record at all: the selection refuses it and says where to mend it
  const uint32_t bare = enterAndPost(1, {10000});
  pay::Selected s = select(bare, pay::Eft);
  EXPECT_FALSE(s.done);
  EXPECT_NE(s.problem.find("Vendor 1 has no bank account"), std::string::npos) << s.problem;
  EXPECT_NE(s.problem.find("EFT Settings"), std::string::npos) << s.problem;

  // a bank record removed after the selection: the run does not print, paper checks included
  const uint32_t eft = enterAndPost(2, {20000});
  const uint32_t paper = enterAndPost(3, {30000});
  ASSERT_TRUE(select(eft, pay::Eft).done) << told();
  ASSERT_TRUE(select(paper).done) << told();
  bankRecord(2, "", "");
  std::string problem;
  checkRun(&problem);
  EXPECT_NE(problem.find("Vendor 2 has no bank account"), std::string::npos) << problem;
  for (const auto& p : payments()) EXPECT_NE(p.Posted, 1) << "nothing of the run was posted";
}

TEST_F(Cycle, TheBankFileGoesToTheCompanysFolderIsNamedAndCanBeMadeAgain) {
  bankRecord(1, "021000021", "5550001");
  for (bool serverCompany : {false, true}) {
    SCOPED_TRACE(serverCompany ? "a company without a folder" : "a company in its folder");
    DataPath = serverCompany ? "" : dir_.string();
    const uint32_t id = enterAndPost(1, {12345});
    ASSERT_TRUE(select(id, pay::Eft).done) << told();
    RunCompletion done = checkRun();
    ASSERT_TRUE(done.posted) << done.problem;
    const std::string file = lastPosting().achFile;
    const std::filesystem::path folder = serverCompany ? dir_ / "user" / "Quarry Road Builders" / "Bank Files" : dir_ / "Bank Files";
    EXPECT_EQ(std::filesystem::path(file).parent_path(), folder);
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto log = all<PostLogRecord>("PostLog");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().Text.str().find(", bank file " + std::filesystem::path(file).filename().string()), std::string::npos)
        << log.back().Text.str();
    EXPECT_EQ(bankFilesOfJournal(done.journalNo), std::vector<std::string>{file}) << "the log names the file, in a folder of any length";
    // lost after the posting: made again from the posted run, paying the same
    const std::string before = fileText(file);
    std::filesystem::remove(file);
    std::string why;
    const std::string again = remakeAchFile(done.journalNo, why);
    ASSERT_FALSE(again.empty()) << why;
    EXPECT_EQ(std::filesystem::path(again).parent_path(), folder);
    EXPECT_EQ(records(fileText(again), '6'), records(before, '6'));
    EXPECT_EQ(records(fileText(again), '9'), records(before, '9'));
  }
  // The file holds the vendors' account numbers: a user who may not post is refused and nothing is written.
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.PostAPInvoices = 0; });
  const auto filesIn = [](const std::filesystem::path& f) {
    return std::distance(std::filesystem::directory_iterator(f), std::filesystem::directory_iterator());
  };
  const auto before = filesIn(dir_ / "Bank Files");
  std::string why;
  EXPECT_TRUE(remakeAchFile(lastPosting().journalNo, why).empty());
  EXPECT_NE(why.find("not allowed to post"), std::string::npos) << why;
  EXPECT_EQ(filesIn(dir_ / "Bank Files"), before);
}

// ---- the check register from a real run ------------------------------------------------------------

TEST_F(Cycle, TheRegisterListsEveryCheckOfTheRunOnceWithItsAmount) {
  const uint32_t a = enterAndPost(1, {40000});
  const uint32_t b = enterAndPost(1, {10000});
  const uint32_t c = enterAndPost(2, {25000});
  for (uint32_t id : {a, b, c}) ASSERT_TRUE(select(id).done) << told();
  RunCompletion done = checkRun();
  ASSERT_TRUE(done.posted) << done.problem;
  balanced("the run");
  // one credit to the bank per check, each payment linked to it
  std::map<std::string, long long> cash;
  std::map<uint32_t, std::string> rowCheck;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.JournalNo == done.journalNo && g.Account.str() == "1000") {
      EXPECT_EQ(g.SourceCode.str(), kSourcePayables);
      cash[g.CheckNo.str()] += raw(g.Amount.value());
      rowCheck[g.RecordID] = g.CheckNo.str();
    }
  EXPECT_EQ(cash, (std::map<std::string, long long>{{"1001", 50000}, {"1002", 25000}}));
  for (const auto& p : payments()) EXPECT_EQ(rowCheck[p.GLTID], p.CheckNo.str()) << "payment " << p.RecordID;

  GLLimitsRecord f;
  f.AccountFrom = "1000";
  const check_register::Register r = check_register::BuildRegister(f);
  std::map<std::string, long long> listed;
  int further = 0;
  for (const auto& l : r.lines) {
    EXPECT_NE(l.kind, check_register::RegisterLine::NoDetail) << l.checkNo;
    if (l.kind == check_register::RegisterLine::Check) listed[l.checkNo] += raw(l.checkAmount);
    if (l.kind == check_register::RegisterLine::Further) ++further;
  }
  EXPECT_EQ(listed, cash);
  EXPECT_EQ(further, 1) << "check 1001 pays two invoices";
  EXPECT_EQ(raw(r.totalCheck), 75000);
}

// ---- payments: what stays pending, credit lines, the pending payment rule --------------------------

TEST_F(Cycle, APostedPaymentLeavesNothingPendingOfItsDiscountOrRetention) {
  const uint32_t id = subcontract(1, 100000, 10000, 2000);
  ASSERT_TRUE(select(id).done) << told();
  pay::PayValues v;
  answers.answers = {1};
  ASSERT_TRUE(pay::selectRetention(answers, id, v).done) << told();
  EXPECT_EQ(raw(stored(id).DiscountToBePosted.value()), 2000);
  EXPECT_EQ(raw(stored(id).RetentionToBePosted.value()), 10000);
  RunCompletion done = checkRun();
  ASSERT_TRUE(done.posted) << done.problem;
  balanced("the run");
  const APInvRecord after = stored(id);
  EXPECT_EQ(raw(after.PendingPayments.value()), 0);
  EXPECT_EQ(raw(after.DiscountToBePosted.value()), 0);
  EXPECT_EQ(raw(after.RetentionToBePosted.value()), 0);
  EXPECT_EQ(raw(after.RetentionBillingsApplied.value()), 10000) << "retained to date counts the posted retention";
  EXPECT_EQ(pay::selectedAmount(after), 0);
  EXPECT_EQ(raw(invoiceRemaining(after)), 0);
}

TEST_F(Cycle, ARetentionPaymentDebitsRetentionPayable) {
  const uint32_t id = subcontract(1, 100000, 10000);
  pay::PayValues v;
  answers.answers = {1};
  ASSERT_TRUE(pay::selectRetention(answers, id, v).done) << told();
  RunCompletion done = checkRun();
  ASSERT_TRUE(done.posted) << done.problem;
  long long retentionPayable = 0, payables = 0;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.JournalNo == done.journalNo) {
      const long long signedCents = raw(g.Amount.value()) * (g.DebitCredit.str() == "D" ? 1 : -1);
      if (g.Account.str() == "2100") retentionPayable += signedCents;
      if (g.Account.str() == "2000") payables += signedCents;
    }
  EXPECT_EQ(retentionPayable, 10000);
  EXPECT_EQ(payables, 0);
  balanced("the retention payment");
}

TEST_F(Cycle, AnInvoiceWithACreditLineCanBePaid) {
  const uint32_t id = enterAndPost(1, {50000, -10000});
  for (uint8_t kind : {pay::CheckRun, pay::Eft}) {
    if (kind == pay::Eft) bankRecord(1, "021000021", "5550001");
    pay::Selected s = select(id, kind);
    EXPECT_TRUE(s.done) << told() << s.problem;
    EXPECT_FALSE(s.mismatch);
    EXPECT_EQ(raw(stored(id).PendingPayments.value()), 40000);
  }
  pay::SelectAllReport all = pay::selectAll(answers, {id}, {});
  EXPECT_FALSE(all.mismatch);
  EXPECT_EQ(all.selected, 1);
  RunCompletion done = checkRun();
  ASSERT_TRUE(done.posted) << done.problem;
  balanced("paying the credit line");
  EXPECT_EQ(raw(payablesOpenCents(stored(id))), 0);
}

TEST_F(Cycle, APendingPaymentIsNeverNegative) {
  const uint32_t id = enterAndPost(1, {30000});
  ASSERT_TRUE(select(id).done) << told();
  twkap::AsRead listed;   // the payment as the form opens it, with the row it was read from
  const auto pays = pay::pendingPayments(id, &listed);
  ASSERT_EQ(pays.size(), 1u);
  APInvPmtRecord p = pays.front();
  const twkap::ReadStamp read = listed.of("APInvPmt", p.RecordID);
  p.AmountPaid = centsAmount(-500);
  std::string why;
  EXPECT_FALSE(pay::savePendingPayment(p, pay::paymentLines(id, p.RecordID), &why, read));
  EXPECT_EQ(why, "The amount to be paid cannot be less than zero.");
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 30000);
}

// ---- the vendor's balance -------------------------------------------------------------------------

TEST_F(Cycle, PostingAndRecalculationKeepOneVendorBalance) {
  const uint32_t id = subcontract(1, 100000, 10000);
  auto balance = [] {
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == 1) return raw(v.CurrentBalance.value());
    return -1LL;
  };
  EXPECT_EQ(balance(), 100000) << "retention held is still owed to the vendor";
  balanced("posting");
  EXPECT_TRUE(recalculateAllBalances("ANN").ok());
  EXPECT_EQ(balance(), 100000);
  balanced("Recalculate Balances");
  ASSERT_TRUE(select(id).done) << told();
  ASSERT_TRUE(checkRun().posted);
  EXPECT_EQ(balance(), 10000) << "paid but for its retention";
  EXPECT_TRUE(recalculateAllBalances("ANN").ok());
  EXPECT_EQ(balance(), 10000);
  balanced("the payment");
}

// ---- voids ------------------------------------------------------------------------------------------

TEST_F(Cycle, ACheckVoidTakesBackPaidThisYearAndThe1099History) {
  const uint32_t id = enterAndPost(2, {45000});   // vendor 2 reports 1099 amounts
  ASSERT_TRUE(select(id).done) << told();
  ASSERT_TRUE(checkRun().posted);
  auto paid = [] {
    long long year = 0, hist = 0;
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == 2) year = raw(v.PaidThisYear.value());
    for (const auto& h : all<APHistRecord>("APHist"))
      if (h.VendorID == 2 && h.Year == rt::year(kToday)) hist += raw(h.Amount.value());
    return std::make_pair(year, hist);
  };
  EXPECT_EQ(paid(), std::make_pair(45000LL, 45000LL));
  const auto checks = pay::voidableChecks(2);
  ASSERT_EQ(checks.size(), 1u);
  std::string why;
  ASSERT_TRUE(pay::queueCheckVoid(checks[0], &why)) << why;
  PostingResult r = pay::postCheckVoids(answers, 0);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(paid(), std::make_pair(0LL, 0LL));
  balanced("the void");
}

// ---- subcontract invoices --------------------------------------------------------------------------

TEST_F(Cycle, ASubcontractInvoiceNeedsItsSubcontractor) {
  inv::TradeEntry e = newEntry(0, "S-1", "S");
  e.inv.JobID = "J1";
  e.inv.CostCode = "100M";
  e.inv.ApprovedAmount = centsAmount(10000);
  SystemsRecord sys = all<SystemsRecord>("Systems").front();
  EXPECT_FALSE(inv::storeSubcontractEntry(answers, e, sys, std::nullopt));
  EXPECT_TRUE(answers.saw("No Subcontractor"));
  EXPECT_TRUE(all<APInvRecord>("APInvB").empty());
}

// ---- purchase orders -------------------------------------------------------------------------------

class POCycle : public Cycle {
 protected:
  void SetUp() override {
    Cycle::SetUp();
    INMasterRecord item;
    item.ItemID = "BOLT";
    item.DefaultLocation = "MAIN";
    item.DefaultBin = "A1";
    put("INMaster", item);
    ASSERT_TRUE(po::rebuildCommitted().ok);   // the running figures start in step
  }

 public:
  // The running figures now and as the rebuild makes them: committed cost, on order, and the lines.
  struct Figures {
    long long committed = 0;
    rt::Decimal onOrder, onHand;
    std::vector<std::tuple<std::string, std::string, int>> lines;   // received-not-invoiced, invoiced, state
    bool operator==(const Figures&) const = default;
  };
  static Figures figures() {
    Figures f;
    for (const auto& c : all<JCCostRecord>("JCCost")) f.committed += raw(c.CommittedCost.value());
    for (const auto& i : all<INMasterRecord>("INMaster")) {
      f.onOrder += i.QtyOnOrder.value();
      f.onHand += i.QtyOnHand.value();
    }
    for (const auto& l : all<PODetailRecord>("PODetail"))
      f.lines.emplace_back(l.QtyRcvdNotInvoiced.value().toPlainString(), l.QtyInvoiced.value().toPlainString(), l.Reconciliation);
    return f;
  }
  static void inStep(const char* after) {
    const Figures running = figures();
    ASSERT_TRUE(po::rebuildCommitted().ok);
    EXPECT_EQ(raw(rt::Decimal::fromScaled(running.committed, 2)), raw(rt::Decimal::fromScaled(figures().committed, 2)))
        << "committed cost after " << after;
    EXPECT_EQ(running.onOrder, figures().onOrder) << "on order after " << after;
  }
  static PODetailRecord firstLine(uint32_t poid) { return po::linesOf(poid).front(); }
  static POMasterRecord head(uint32_t poid) {
    POMasterRecord h;
    po::readPO(poid, h);
    return h;
  }
};

TEST_F(POCycle, PostingBillsAJobLineByTheRuleOfPOUpkeep) {
  const uint32_t poid = order(1, {jobLine("10", "1000")});
  inStep("the order");
  EXPECT_EQ(figures().committed, 100000);
  // half the units, billed at more than the whole line
  PostingResult r = bill(poid, 1, "5", "1200");
  ASSERT_TRUE(r.posted) << r.problem;
  inStep("billing above the line");
  EXPECT_EQ(figures().committed, -20000) << "billed 200.00 above the order";
  EXPECT_EQ(firstLine(poid).Reconciliation, 1);
  EXPECT_EQ(head(poid).Reconciled, 1);
  balanced("posting against the order");
  // the invoice voided: the order is open again, as the rebuild says
  PostingResult v = pay::voidInvoices(answers, {postedNo("PI-1").InvoiceID}, "wrong order", 0);
  ASSERT_TRUE(v.posted) << v.problem;
  inStep("the void");
  EXPECT_EQ(figures().committed, 100000);
  EXPECT_EQ(firstLine(poid).Reconciliation, 0);
  balanced("the void");
}

TEST_F(POCycle, ReceivedThenInvoicedLeavesNothingWaitingAndTheLineCloses) {
  const uint32_t poid = order(1, {itemLine("10", "10", "500")});
  const uint32_t line = firstLine(poid).DetailID;
  ASSERT_TRUE(po::receiveLine(line, dec("4"), "", "", {}));
  inStep("receiving 4");
  PostingResult four = bill(poid, 1, "4", "200");
  ASSERT_TRUE(four.posted) << four.problem;
  inStep("invoicing 4");
  EXPECT_EQ(firstLine(poid).QtyRcvdNotInvoiced.value(), dec("0"));
  EXPECT_EQ(firstLine(poid).Reconciliation, 1);
  ASSERT_TRUE(po::receiveLine(line, dec("6"), "", "", {})) << told() << "the other 6 are no over-receipt";
  inStep("receiving 6");
  ASSERT_TRUE(bill(poid, 1, "6", "300").posted);
  inStep("invoicing 6");
  EXPECT_EQ(firstLine(poid).Reconciliation, 2);
  EXPECT_EQ(head(poid).Reconciled, 2);
  EXPECT_EQ(figures().onHand, dec("10"));
}

// A stock line as the PO line form leaves it, with no account: its invoice posts to the company's
// "Missing Accounts" account, and without one is refused, naming what to set up.
TEST_F(POCycle, AStockLineWithoutAnAccountPostsToTheMissingAccountsAccount) {
  PODetailRecord stock = itemLine("2", "2", "100");
  stock.Account = "";
  const uint32_t poid = order(1, {stock});
  ASSERT_TRUE(po::receiveLine(firstLine(poid).DetailID, dec("2"), "", "", {}));
  const size_t rows = all<GLTransRecord>("GLTrans").size();
  PostingResult refused = bill(poid, 1, "2", "100");
  EXPECT_FALSE(refused.posted);
  EXPECT_NE(refused.problem.find("Missing Accounts"), std::string::npos) << refused.problem;
  EXPECT_EQ(all<GLTransRecord>("GLTrans").size(), rows) << "nothing posted";
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MissingAccountsAccount = "6000"; });
  PostingResult posted = postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  long long suspense = 0;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.Account.str() == "6000") suspense += (g.DebitCredit.str() == "D" ? 1 : -1) * raw(g.Amount.value());
  EXPECT_EQ(suspense, 10000) << "the line's cost, debited to the suspense account";
  balanced("the stock invoice posted");
  inStep("the stock invoice posted");
}

TEST_F(POCycle, ReceiptsInPiecesAddUpToTheWhole) {
  const uint32_t poid = order(1, {itemLine("3", "10", "300")});
  const uint32_t line = firstLine(poid).DetailID;
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(po::receiveLine(line, dec("1"), "", "", {}));
  EXPECT_EQ(figures().onHand, dec("10"));
  inStep("three receipts");
  ASSERT_TRUE(po::deletePO(poid));
  EXPECT_EQ(figures().onHand, dec("0"));
  for (const auto& b : all<INItemRecord>("INItem")) EXPECT_EQ(b.QtyOnHand.value(), dec("0"));
}

TEST_F(POCycle, OKOnTheFormWritesOnlyWhatTheUserChanged) {
  const uint32_t poid = order(1, {itemLine("10", "10", "500"), jobLine("5", "250")});
  POMasterRecord h = head(poid);
  const std::vector<PODetailRecord> opened = po::linesOf(poid);
  // meanwhile another station receives 4 and posts an invoice of the job line
  ASSERT_TRUE(po::receiveLine(opened[0].DetailID, dec("4"), "", "", {}));
  PostingResult two = bill(poid, 1, "2", "100");
  ASSERT_TRUE(two.posted) << two.problem;
  // OK with nothing changed on the lines: what was received and billed stays
  std::vector<PODetailRecord> form = opened;
  ASSERT_TRUE(po::savePO(h, form, false, 0, &opened).ok) << told();
  EXPECT_EQ(firstLine(poid).QtyRcvdNotInvoiced.value(), dec("2"));
  EXPECT_EQ(firstLine(poid).QtyInvoiced.value(), dec("2"));
  inStep("OK on the form");
  // a line the user changed that another station changed too: refused, nothing written
  form = opened;
  form[0].Description = "Bolts, galvanised";
  h = head(poid);
  EXPECT_FALSE(po::savePO(h, form, false, 0, &opened).ok);
  EXPECT_NE(told().find("Changed By Another Station"), std::string::npos) << told();
  EXPECT_EQ(firstLine(poid).QtyRcvdNotInvoiced.value(), dec("2"));
  // a line nobody else touched takes the user's change
  const std::vector<PODetailRecord> fresh = po::linesOf(poid);
  form = fresh;
  form[1].Description = "Labour, second floor";
  h = head(poid);
  ASSERT_TRUE(po::savePO(h, form, false, 0, &fresh).ok) << told();
  EXPECT_EQ(po::linesOf(poid)[1].Description.str(), "Labour, second floor");
  inStep("a changed line");
}

TEST_F(POCycle, AnInvoiceOfAnotherVendorsOrderIsNeitherSavedNorPosted) {
  const uint32_t poid = order(1, {jobLine("10", "1000")});
  PostingResult saved = bill(poid, 2, "5", "500");
  EXPECT_FALSE(saved.posted);
  EXPECT_NE(saved.problem.find("belongs to vendor 1"), std::string::npos) << saved.problem;
  EXPECT_TRUE(all<APInvRecord>("APInvB").empty());
  // an invoice that reached a batch under another vendor (entered before, or imported): posting refuses it
  inv::TradeEntry e = newEntry(1, "PI-X");
  e.po = inv::loadPOLink(*inv::findPO(poid), 0);
  e.po->lines.front().QtyThisInvoice = dec("5");
  e.po->lines.front().PreTaxThisInvoice = dec("500");
  e.po->lines.front().TotalThisInvoice = dec("500");
  ASSERT_TRUE(inv::storeTradeEntry(answers, e)) << told();
  changeInvoice(e.inv.InvoiceID, [](APInvRecord& i) { i.VendorID = 2; });
  PostingResult r = postBatch();
  EXPECT_FALSE(r.posted);
  EXPECT_NE(r.problem.find("belongs to vendor 1"), std::string::npos) << r.problem;
  EXPECT_EQ(firstLine(poid).QtyInvoiced.value(), dec("0"));
}

}  // namespace
