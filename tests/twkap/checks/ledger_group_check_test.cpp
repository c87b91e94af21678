// The check of a ledger transaction group: its print record built from the group made as the
// Setup window makes it (header and lines through the set-up rules), for groups of every kind of
// payee id and line, a group whose header is missing, and more lines than a stub holds.
#include <algorithm>

#include "fixture.h"
#include "rt/datetime.h"
#include "twkap/setup/ledger_checks.h"

namespace checks_test {
namespace {

// Makes ledger check groups through the set-up rules, then hands a group's id to CREATEAPCPRINT in
// its LedgerGroup mode and reads what comes back. The results lie in three places: the
// BuildResult, the run state passed in (PrintRecords for the check, ContinuationQueue for lines
// past the stub) and `shown`, the messages put to the user. The order is fixed: the right to set
// up, the group's header, its lines, then the build. The groups made by the shared helper have one
// check number, so a test that loops over cases deletes each group before the next. The last two
// tests stay with the rules for saving, numbering and deleting, and print nothing.
struct GroupLine {
  int daysBack;   // the line's date: this many days before today
  const char* reference;
  const char* description;
  long long cents;
};

// Supplies the right to set up, the group maker and a run state of fifteen stub lines. The right
// is granted to user ANN alone, which lets a test provoke a refusal just by changing UserID.
class LedgerGroupChecks : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    twkap::setup::setSetupRight([](const std::string& u) { return u == "ANN"; });
  }
  void TearDown() override {
    // The right is set through a free function and not held by the fixture, so it is taken back
    // here; otherwise the next test would run with this one's rule.
    twkap::setup::setSetupRight(nullptr);
    CheckCompany::TearDown();
  }

 public:
  // A group of check 7001 on account 1000 to "Hill Water Board" with `ids`, and its lines.
  uint32_t group(std::array<uint32_t, 3> ids, const std::vector<GroupLine>& lines) {
    // The number and account are fixed, so a second call while the first group is still on file
    // fails at the save as a duplicate check number.
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.CheckingAccount = "1000";
    g.CheckNo = "7001";
    g.CheckDate = kToday;
    g.PayeeName = "Hill Water Board";
    g.Address1 = "12 Reservoir Road";
    g.Address2 = "Suite 4";
    g.Address3 = "Quarry, ON  K0K 1A0";
    g.PayeeID1 = ids[0];
    g.PayeeID2 = ids[1];
    g.PayeeID3 = ids[2];
    g.AccountText = "Account: HW-889";
    // The header is saved before its lines because a line whose group is not on file is refused,
    // and the save also gives the RecordID the lines point to. EXPECT is used since gtest's ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_EQ(twkap::setup::saveLedgerGroup(g, true), "");
    for (const auto& l : lines) {
      db::Buffer<GLTransBRecord> b("GLTransB");
      b.GroupID = g.RecordID;
      // A larger daysBack is an older line, and older lines come first on the stub: 5 days back
      // prints above 2 days back.
      b.TransDate = kToday - l.daysBack;
      b.Reference = l.reference;
      b.Description = l.description;
      b.Amount = centsAmount(l.cents);
      EXPECT_EQ(twkap::setup::saveLedgerLine(b, true), "") << l.description;
    }
    return g.RecordID;
  }
  // A run state of the test's own, apart from the shared CheckRun(), so PrintRecords and
  // ContinuationQueue start empty at each call. With fifteen stub lines, the sixteenth goes to the
  // continuation.
  static CheckRunState runOf15() {
    CheckRunState run;
    run.CheckingAccount = "1000";
    run.CheckDate = kToday;
    run.TradeStubLines = 15;
    return run;
  }
};

TEST_F(LedgerGroupChecks, OneRecordPerGroupWithItsStubLinesPayeeAndWords) {
  struct Case {
    const char* name;
    std::array<uint32_t, 3> ids;
    std::vector<GroupLine> lines;
    const char* payeeText;
    std::vector<std::string> stub;   // description of stub lines 1.. in order
    long long total;
  };
  // The payee text takes the last id that is not zero: {11, 22, 33} gives (33), {11, 22, 0} gives
  // (22), and three zeros give no prefix. In the first case the line with reference JE-4471 stays
  // off the check, so the total is 4500 + 12000 = 16500 cents and its 99900 counts nowhere; the
  // flush of 5 days ago precedes the meter of 2 days ago.
  const std::vector<Case> cases = {
      {"the last payee id of three",
       {11, 22, 33},
       {{2, "", "Water meter", 4500}, {5, "", "Hydrant flush", 12000}, {1, "JE-4471", "Ledger only", 99900}},
       "(33) Hill Water Board",
       {"Hydrant flush", "Water meter"},
       16500},
      {"the middle id when the last is zero", {11, 22, 0}, {{3, "", "Service", 1000}}, "(22) Hill Water Board", {"Service"}, 1000},
      {"the first id alone", {11, 0, 0}, {{3, "", "Service", 1000}}, "(11) Hill Water Board", {"Service"}, 1000},
      {"no id: the name alone", {0, 0, 0}, {{3, "", "Service", 1000}}, "Hill Water Board", {"Service"}, 1000},
      {"lines of one date keep their order", {0, 0, 7}, {{3, "", "First", 100}, {3, "", "Second", 200}}, "(7) Hill Water Board",
       {"First", "Second"}, 300},
      {"only lines with a reference: a check of nothing", {0, 0, 7}, {{3, "R-1", "Ledger", 500}}, "(7) Hill Water Board", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = group(c.ids, c.lines);
    CheckRunState run = runOf15();
    const BuildResult b = CREATEAPCPRINT(run, BuildMode::LedgerGroup, id);
    ASSERT_TRUE(b.ok) << b.problem;
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    const auto& r = run.PrintRecords[0];
    EXPECT_EQ(r.CheckNumber.str(), "7001");
    // The long form is the same number filled with zeros to six digits.
    EXPECT_EQ(r.LongCheckNumber.str(), "007001");
    EXPECT_EQ(r.CheckDate, kToday);
    EXPECT_EQ(r.Type.str(), "") << "a ledger group's check has no check type";
    // Two names are kept: the print name is the bare payee, while VendorName carries the payee id
    // in front.
    EXPECT_EQ(r.VendorPrintName.str(), "Hill Water Board");
    EXPECT_EQ(r.VendorName.str(), c.payeeText);
    EXPECT_EQ(r.Address1.str(), "12 Reservoir Road");
    EXPECT_EQ(r.Address2.str(), "Suite 4");
    EXPECT_EQ(r.Address3.str(), "Quarry, ON  K0K 1A0");
    EXPECT_EQ(r.Address4.str(), "");
    EXPECT_EQ(r.AccountString.str(), "Account: HW-889");
    EXPECT_EQ(r.AccountStringCheckFace.str(), "Account: HW-889");
    EXPECT_EQ(money(r.TotalNetAmount.value()), c.total);
    // Gross stays zero even when the net is not, as a ledger line has only its amount, with no
    // invoice gross or discount behind it.
    EXPECT_EQ(money(r.TotalGross.value()), 0);
    // The expected words come from the same function, so this holds the record to the right total,
    // language and flag, not to a wording.
    EXPECT_EQ(r.AmountInWords.str(), amountInWordsByLanguage(centsAmount(c.total), "English", false));
    EXPECT_FALSE(r.BankLine1.str().empty() && r.BankLine2.str().empty()) << "the bank of account 1000";
    for (int k = 1; k <= kStubSlots; ++k) {
      const StubLine s = stubSlot(r, k);
      // Slots count from 1 and c.stub from 0. A slot past the case's lines must be blank, and the
      // continue keeps the index below from running off the end of c.stub.
      if (k > int(c.stub.size())) {
        EXPECT_EQ(s.description, "") << k;
        continue;
      }
      EXPECT_EQ(s.description, c.stub[size_t(k - 1)]) << k;
      EXPECT_EQ(s.invoiceNo, "n/a") << k;
      EXPECT_EQ(money(s.gross), 0) << k;
      EXPECT_EQ(money(s.discount), 0) << k;
    }
    long long onStub = 0;
    for (int k = 1; k <= kStubSlots; ++k) onStub += money(stubSlot(r, k).netAmount);
    EXPECT_EQ(onStub, c.total) << "each stub line carries its line's amount";
    EXPECT_TRUE(run.ContinuationQueue.empty());
    // gtest evaluates the streamed text only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    // From here the right is granted to every user, for the saves of the following cases too,
    // until TearDown clears it.
    twkap::setup::setSetupRight([](const std::string&) { return true; });
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.RecordID = id;
    db::Access<GLTransGroupRecord> a(g);
    a.Open();
    // Only the RecordID was set in the buffer; the fetch fills in the rest of the stored group
    // before it is deleted.
    ASSERT_EQ(a.TryFetch(GLTransGroupRecord::KeyRecordID), db::Level::Benign);
    EXPECT_EQ(twkap::setup::removeLedgerGroup(g), "");   // the next case's check 7001
  }
  EXPECT_TRUE(all<GLTransBRecord>("GLTransB").empty()) << "a group's lines go with it";
}

TEST_F(LedgerGroupChecks, TheLinesPastTheStubContinueInDateOrderAndCountInTheTotal) {
  std::vector<GroupLine> lines;
  // Twenty lines entered newest first: the stub holds the fifteen oldest, the sheet the other five.
  for (int k = 0; k < 20; ++k) lines.push_back({k + 1, "", nullptr, 1000 + k});
  // Sized once and not grown afterwards: the lines keep c_str() pointers into these strings, and
  // moving the strings would leave them dangling.
  std::vector<std::string> names(20);
  for (int k = 0; k < 20; ++k) {
    names[size_t(k)] = "Line " + std::to_string(20 - k);   // line 1 is the oldest
    lines[size_t(k)].description = names[size_t(k)].c_str();
  }
  const uint32_t id = group({0, 0, 5}, lines);
  CheckRunState run = runOf15();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::LedgerGroup, id).ok);
  const auto& r = run.PrintRecords.at(0);
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(stubSlot(r, k).description, "Line " + std::to_string(k)) << k;
  const auto continued = run.ContinuationQueue.lines();
  ASSERT_EQ(continued.size(), 5u);
  for (size_t k = 0; k < continued.size(); ++k) {
    EXPECT_EQ(continued[k].description, "Line " + std::to_string(16 + k)) << k;
    EXPECT_EQ(continued[k].invoiceNo, "n/a");
    EXPECT_EQ(continued[k].type, "Check");
  }
  EXPECT_EQ(continued[0].checkNo, "7001") << "the sheet heads the lines with their check";
  // The amounts run from 1000 to 1019 cents, 20190 in all: 15180 on the stub and 5010 on the
  // sheet. A total taken from the stub alone would fail here.
  long long total = 0;
  for (const auto& l : lines) total += l.cents;
  EXPECT_EQ(money(r.TotalNetAmount.value()), total) << "every line counts, on the stub or past it";
}

// A group whose lines come to more than a check holds (13 digits before the cents) is refused, in
// the words of what to change, and leaves no check to print; one cent less is its check.
TEST_F(LedgerGroupChecks, AGroupLargerThanACheckHoldsIsRefused) {
  struct Case {
    const char* name;
    long long second;   // the second line, after one of 6 trillion
    const char* refused;
  };
  // In cents: 600000000000000 is 6,000,000,000,000.00. Each line fits a check by itself, so only
  // the sum can be refused; 6 trillion plus 4 trillion less one cent is 9,999,999,999,999.99, the
  // most that passes.
  const long long sixTrillion = 600000000000000LL, fourTrillion = 400000000000000LL;
  const Case cases[] = {
      {"one cent less than a check holds: printed", fourTrillion - 1, ""},
      {"exactly ten trillion: refused", fourTrillion,
       "Check 7001 is not printed: it comes to 10,000,000,000,000.00, and a figure of its face or stub (10,000,000,000,000.00) is "
       "more than a check holds (9,999,999,999,999.99). Pay the amount in smaller checks."},
      {"twelve trillion: refused", sixTrillion,
       "Check 7001 is not printed: it comes to 12,000,000,000,000.00, and a figure of its face or stub (12,000,000,000,000.00) is "
       "more than a check holds (9,999,999,999,999.99). Pay the amount in smaller checks."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = group({0, 0, 7}, {{2, "", "Dam", sixTrillion}, {1, "", "Spillway", c.second}});
    CheckRunState run = runOf15();
    const BuildResult b = CREATEAPCPRINT(run, BuildMode::LedgerGroup, id);
    EXPECT_EQ(b.ok, std::string(c.refused).empty());
    EXPECT_EQ(b.problem, c.refused);
    if (std::string(c.refused).empty()) {
      ASSERT_EQ(run.PrintRecords.size(), 1u);
      EXPECT_EQ(run.PrintRecords[0].TotalNetAmount, centsAmount(sixTrillion + c.second));
    } else {
      EXPECT_TRUE(run.PrintRecords.empty());
    }
    // A refused group is still on file with its number, so it is deleted the same way as a printed
    // one.
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.RecordID = id;
    db::Access<GLTransGroupRecord> a(g);
    a.Open();
    ASSERT_EQ(a.TryFetch(GLTransGroupRecord::KeyRecordID), db::Level::Benign);
    EXPECT_EQ(twkap::setup::removeLedgerGroup(g), "");   // the next case's check 7001
  }
}

// No group is made here, so 4242 finds nothing. The build still answers ok with one record of zero
// amount and no payee; the message shown is what tells the user.
TEST_F(LedgerGroupChecks, AMissingGroupIsToldAndStillGivesItsRecord) {
  CheckRunState run = runOf15();
  const BuildResult b = CREATEAPCPRINT(run, BuildMode::LedgerGroup, 4242);
  ASSERT_TRUE(b.ok) << b.problem;
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  EXPECT_EQ(money(run.PrintRecords[0].TotalNetAmount.value()), 0);
  EXPECT_EQ(run.PrintRecords[0].VendorName.str(), "");
  ASSERT_EQ(shown.size(), 1u);
  const std::string tail = " Getting Instant Check Record";
  // The front of the message is the file error's own text, so just the tail is compared. The size
  // is asserted first because the unsigned subtraction below would wrap on a shorter text.
  ASSERT_GT(shown[0].text.size(), tail.size()) << "the file's error text comes first";
  EXPECT_EQ(shown[0].text.substr(shown[0].text.size() - tail.size()), tail);
}

// A negative line may be saved; it is the sum that is refused, here 5000 - 8000 = -3000 cents, and
// neither a record nor a continuation line is left behind.
TEST_F(LedgerGroupChecks, AGroupThatComesToLessThanZeroIsNotBuilt) {
  const uint32_t id = group({0, 0, 5}, {{2, "", "Refund", 5000}, {1, "", "Credit", -8000}});
  CheckRunState run = runOf15();
  const BuildResult b = CREATEAPCPRINT(run, BuildMode::LedgerGroup, id);
  EXPECT_FALSE(b.ok);
  EXPECT_NE(b.problem.find("less than zero"), std::string::npos) << b.problem;
  EXPECT_TRUE(run.PrintRecords.empty());
  EXPECT_TRUE(run.ContinuationQueue.empty());
}

TEST_F(LedgerGroupChecks, TheGroupIsKeptOnlyByTheSetUpRightAndAFreeCheckNumber) {
  const uint32_t id = group({0, 0, 5}, {{2, "", "Refund", 5000}});
  db::Buffer<GLTransGroupRecord> g("GLTransGroup");
  g.CheckingAccount = "1000";
  g.CheckNo = "7001";
  g.CheckDate = kToday;
  g.PayeeName = "Another";
  EXPECT_EQ(twkap::setup::saveLedgerGroup(g, true),
            "Check number 7001 on account 1000 is already the check of ledger check group " + std::to_string(id) + ".");
  // The number is changed to a free one first, so that the account is the only thing left to
  // object to.
  g.CheckNo = "7002";
  g.CheckingAccount = "5100";
  EXPECT_NE(twkap::setup::saveLedgerGroup(g, true).find("is not a checking account"), std::string::npos);
  g.CheckingAccount = "1000";
  // The record is now one that could be kept, so the refusal can come only from the user. UserID
  // is put back before the saves that must succeed.
  UserID = "BOB";
  EXPECT_EQ(twkap::setup::saveLedgerGroup(g, true), twkap::setup::kSetupDenied);
  UserID = "ANN";
  EXPECT_EQ(all<GLTransGroupRecord>("GLTransGroup").size(), 1u);
  // A new group is offered the account's next free number past the groups' checks.
  EXPECT_EQ(twkap::setup::offeredGroupCheckNumber("1000"), "1001");
  // Group 7001 does not raise the offer, which stays at the account's next number 1001; once a
  // group holds 1001, the offer moves on to 1002.
  g.CheckNo = "1001";
  EXPECT_EQ(twkap::setup::saveLedgerGroup(g, true), "");
  EXPECT_EQ(twkap::setup::offeredGroupCheckNumber("1000"), "1002");
  EXPECT_EQ(twkap::setup::offeredGroupCheckNumber("9999"), "") << "an account not on file offers no number";
  // a group deleted takes its own lines along, and only them
  db::Buffer<GLTransBRecord> l("GLTransB");
  l.GroupID = g.RecordID;
  l.TransDate = kToday;
  l.Description = "Meter";
  l.Amount = centsAmount(1250);
  ASSERT_EQ(twkap::setup::saveLedgerLine(l, true), "");
  db::Buffer<GLTransGroupRecord> first("GLTransGroup");
  first.RecordID = id;
  db::Access<GLTransGroupRecord> a(first);
  a.Open();
  ASSERT_EQ(a.TryFetch(GLTransGroupRecord::KeyRecordID), db::Level::Benign);
  EXPECT_EQ(twkap::setup::removeLedgerGroup(first), "");
  // Asking for the amount of a group no longer on file gives zero, which also shows that its 5000
  // cent line went with it.
  EXPECT_EQ(twkap::setup::ledgerGroupCheckCents(id), 0);
  EXPECT_EQ(twkap::setup::ledgerGroupCheckCents(g.RecordID), 1250) << "the other group keeps its line";
}

// What keeps a group or a line of it from being kept, named; a group and a line complete are kept.
// The group's check amount shown is that of its lines without a reference.
TEST_F(LedgerGroupChecks, AnIncompleteGroupOrLineIsNamed) {
  GLTransGroupRecord whole;
  whole.CheckingAccount = "1000";
  whole.CheckNo = "7002";
  whole.CheckDate = kToday;
  whole.PayeeName = "Hill Water Board";
  struct GroupCase {
    const char* what;
    std::function<void(GLTransGroupRecord&)> change;
    const char* problem;
  } groups[] = {
      {"complete", [](GLTransGroupRecord&) {}, ""},
      {"every digit in the number", [](GLTransGroupRecord& g) { g.CheckNo = "1234567890"; }, ""},
      {"no check number", [](GLTransGroupRecord& g) { g.CheckNo = ""; }, "Please enter the check number of the group (digits only)."},
      {"a letter in the number", [](GLTransGroupRecord& g) { g.CheckNo = "70A2"; },
       "Please enter the check number of the group (digits only)."},
      {"no date", [](GLTransGroupRecord& g) { g.CheckDate = 0; }, "Please enter the date of the group's check."},
      {"no payee", [](GLTransGroupRecord& g) { g.PayeeName = "  "; }, "Please enter the payee of the group's check."},
      {"no account", [](GLTransGroupRecord& g) { g.CheckingAccount = ""; },
       "Please choose the checking account the group's check is drawn on."},
  };
  // Each case changes its own copy of the complete group, so one fault cannot hide another.
  // Nothing is saved here: the rule only answers the problem, or "" for none. Ten digits pass as a
  // number, and a payee of blanks counts as missing.
  for (const GroupCase& c : groups) {
    GLTransGroupRecord g = whole;
    c.change(g);
    EXPECT_EQ(twkap::setup::ledgerGroupProblem(g), c.problem) << c.what;
  }
  const uint32_t id = group({0, 0, 5}, {{2, "", "Refund", 5000}, {1, "JE-1", "Ledger only", 700}, {1, "", "Meter", 250}});
  // 5000 + 250 = 5250; the 700 of JE-1 has a reference and stays out.
  EXPECT_EQ(twkap::setup::ledgerGroupCheckCents(id), 5250);
  // No amount is set, and the line still counts as complete.
  GLTransBRecord line;
  line.GroupID = id;
  line.TransDate = kToday;
  line.Description = "Refund";
  struct LineCase {
    const char* what;
    std::function<void(GLTransBRecord&)> change;
    const char* problem;
  } lines[] = {
      {"complete", [](GLTransBRecord&) {}, ""},
      {"no group", [](GLTransBRecord& l) { l.GroupID = 0; }, "The line's ledger check group is not on file."},
      {"a group not on file", [id](GLTransBRecord& l) { l.GroupID = id + 1; }, "The line's ledger check group is not on file."},
      {"no date", [](GLTransBRecord& l) { l.TransDate = 0; }, "Please enter the date of the line."},
      {"no description", [](GLTransBRecord& l) { l.Description = " "; }, "Please enter the description of the line."},
  };
  // The group just made is the only one on file, so id + 1 names none and gets the same answer as
  // a group id of zero.
  for (const LineCase& c : lines) {
    GLTransBRecord l = line;
    c.change(l);
    EXPECT_EQ(twkap::setup::ledgerLineProblem(l), c.problem) << c.what;
  }
}

}  // namespace
}  // namespace checks_test
