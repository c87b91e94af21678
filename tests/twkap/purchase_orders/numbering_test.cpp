// PO numbers stay unique while two workstations add purchase orders at once.
#include <sys/wait.h>

#include <set>

#include "fixture.h"

using namespace po_test;

namespace {

using Numbering = Company;

TEST_F(Numbering, TwoProcessesAddingAtOnceNeverShareANumber) {
  constexpr int kEach = 25;
  const uint32_t proposed = po::proposedPONumber();   // both stations were offered the same number
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      db::Database own;
      if (own.Open(path()) != db::Level::Benign) ::_exit(10);
      db::Database::setCurrent(&own);
      rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });
      for (int i = 0; i < kEach; ++i) {
        POMasterRecord h;
        h.VendorID = 1;
        h.PONumber = std::to_string(i == 0 ? proposed : po::proposedPONumber());
        std::vector<PODetailRecord> lines{jobLine("1001", "010100L", "1", 10)};
        h.POAmount = dec("10");
        if (!po::savePO(h, lines, true, std::stoul(h.PONumber.str())).ok) ::_exit(11);
      }
      own.Close();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::set<std::string> numbers;
  for (auto& h : all<POMasterRecord>("POMaster")) EXPECT_TRUE(numbers.insert(h.PONumber.str()).second) << h.PONumber.str();
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(stored().committed["1001/010100L"], dec("500"));
}

TEST_F(Numbering, TypedNumbersLeaveTheCounterAndDuplicatesAreRefused) {
  POMasterRecord h = header();
  h.PONumber = "2000";
  std::vector<PODetailRecord> none;
  ASSERT_TRUE(po::savePO(h, none, true, 1000).ok);
  EXPECT_EQ(po::proposedPONumber(), 1000u);
  // the number is one number however it is typed; marks that write no one number are refused
  const struct {
    const char* typed;
    const char* refusal;
  } twins[] = {{"2000", "Duplicate PO Number"},   {" 2000", "Duplicate PO Number"}, {"02000", "Duplicate PO Number"},
               {"2,000", "Duplicate PO Number"},  {"+2000", "Duplicate PO Number"}, {"#2000", "Duplicate PO Number"},
               {"2000.00", "Duplicate PO Number"}, {"2000-", "PO Number"},          {"2e3", "PO Number"},
               {"20,00", "PO Number"},            {"\uFF12\uFF10\uFF10\uFF10", "PO Number"},
               // a digit of another script anywhere, of two, three or four bytes, is no digit of the number
               {"\uFF12000", "PO Number"},          {"200\uFF10", "PO Number"},         {"\u0662\u0660\u0660\u0660", "PO Number"},
               {"2\U0001D7CE00", "PO Number"}};
  for (const auto& t : twins) {
    SCOPED_TRACE(t.typed);
    POMasterRecord twin = header();
    twin.PONumber = t.typed;
    EXPECT_FALSE(po::savePO(twin, none, true, 1000).ok);
    EXPECT_EQ(shown.back(), t.refusal);
  }
  POMasterRecord next = header();
  const po::SaveOutcome kept = po::savePO(next, none, true, 1000);
  ASSERT_TRUE(kept.ok);
  EXPECT_EQ(kept.numberChangedFrom, "") << "the proposed number taken as it was";
  EXPECT_EQ(next.PONumber.str(), "1000");
  EXPECT_EQ(po::proposedPONumber(), 1001u);
  // another station took the proposed 1001 meanwhile: this PO takes 1002 and says so
  POMasterRecord typed = header();
  typed.PONumber = "1001";
  ASSERT_TRUE(po::savePO(typed, none, true, 1001).ok);
  POMasterRecord later = header();
  later.PONumber = "1001";
  const po::SaveOutcome moved = po::savePO(later, none, true, 1001);
  ASSERT_TRUE(moved.ok);
  EXPECT_EQ(later.PONumber.str(), "1002");
  EXPECT_EQ(moved.numberChangedFrom, "1001");
  // an existing PO, opened and renumbered to a number taken, is refused too
  POMasterRecord opened;
  ASSERT_TRUE(po::readPO(next.POID, opened));
  POMasterRecord renumbered = opened;
  renumbered.PONumber = "2000";
  EXPECT_FALSE(po::savePO(renumbered, none, false, 0, nullptr, &opened).ok);
  EXPECT_EQ(shown.back(), "Duplicate PO Number");
  POMasterRecord stored;
  ASSERT_TRUE(po::readPO(next.POID, stored));
  EXPECT_EQ(stored.PONumber.str(), "1000");
}

}  // namespace
