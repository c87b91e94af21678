// The continuation lines of a run: held compactly, on a temporary file past their memory, read back
// as they were put, a copy of a line queued once.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

#include "twkap/checks/continuation_lines.h"

namespace {

using namespace twkap::checks;

ContinuationLine lineOf(int n) {
  ContinuationLine l;
  l.checkNo = n % 10 == 0 ? std::to_string(1000 + n / 10) : "";
  l.type = n % 3 ? "Check" : "Voucher";
  l.vendor = uint32_t(n % 7 + 1);
  l.invoiceNo = "INV-" + std::to_string(n);
  l.date = 80000 + n;
  l.description = "Line " + std::to_string(n) + " of a description long enough to be kept apart";
  l.gross = rt::Decimal::fromScaled(100000 + n, 2);
  l.notPaid = rt::Decimal::fromScaled(-n, 3);
  l.discount = rt::Decimal(n % 5);
  l.netAmount = rt::Decimal::fromScaled(99000 + n, 2);
  l.paymentId = uint32_t(n);
  return l;
}

void expectSame(const ContinuationLine& a, const ContinuationLine& b) {
  EXPECT_EQ(a.checkNo, b.checkNo);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.vendor, b.vendor);
  EXPECT_EQ(a.invoiceNo, b.invoiceNo);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.description, b.description);
  for (auto [x, y] : {std::pair{&a.gross, &b.gross}, {&a.notPaid, &b.notPaid}, {&a.discount, &b.discount},
                      {&a.netAmount, &b.netAmount}})
    EXPECT_EQ(x->toString(), y->toString());   // the places kept as well as the value
  EXPECT_EQ(a.paymentId, b.paymentId);
}

// The same queue held in memory and on file: the same lines in the same order, copies and
// removals included.
TEST(ContinuationLines, LinesComeBackAsTheyWerePutInMemoryAndOnFile) {
  for (std::size_t held : {ContinuationLines::kHeldBytes, std::size_t(300)}) {
    ContinuationLines q(held);
    for (int n = 1; n <= 500; ++n) EXPECT_TRUE(q.addUnique(lineOf(n)));
    EXPECT_EQ(q.spilled(), held == 300);
    ASSERT_EQ(q.size(), 500u);
    // A line that shows the same (another check number or payment) is queued once; push_back adds it.
    ContinuationLine again = lineOf(123);
    again.checkNo = "9999";
    again.paymentId = 77777;
    EXPECT_FALSE(q.addUnique(again));
    again.gross = rt::Decimal::fromScaled(1001230, 3);   // the same amount at more places
    EXPECT_FALSE(q.addUnique(again));
    again.gross = rt::Decimal::fromScaled(100124, 2);
    EXPECT_TRUE(q.addUnique(again));
    EXPECT_EQ(q.size(), 501u);
    expectSame(q[122], lineOf(123));
    expectSame(q[500], again);
    EXPECT_THROW(q[501], std::out_of_range);   // no line past the last

    int n = 1;
    for (const ContinuationLine& l : q) {
      if (n <= 500) expectSame(l, lineOf(n));
      ++n;
    }
    EXPECT_EQ(n, 502);

    const ContinuationLines copy = q;
    q.removeIf([](const ContinuationLine& l) { return l.paymentId % 2 == 0; });
    ASSERT_EQ(q.size(), 251u);
    expectSame(q[0], lineOf(1));
    expectSame(q[249], lineOf(499));
    expectSame(q[250], again);
    EXPECT_FALSE(q.addUnique(lineOf(3)));
    EXPECT_TRUE(q.addUnique(lineOf(4)));   // removed lines are no longer found
    ASSERT_EQ(copy.size(), 501u);          // the copy keeps its own lines
    expectSame(copy[499], lineOf(500));
    ContinuationLines assigned(300);
    assigned.push_back(lineOf(999));
    assigned = copy;   // what it held is replaced by the copy's lines, found as they were
    ASSERT_EQ(assigned.size(), 501u);
    expectSame(assigned[0], lineOf(1));
    expectSame(assigned[500], again);
    EXPECT_FALSE(assigned.addUnique(lineOf(7)));
    EXPECT_TRUE(assigned.addUnique(lineOf(999)));
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.spilled());
    EXPECT_TRUE(q.addUnique(lineOf(3)));
    for (int n = 4; n <= 500; ++n) EXPECT_TRUE(q.addUnique(lineOf(n)));
    EXPECT_EQ(q.spilled(), held == 300);   // a cleared queue goes to a file of its own again
    expectSame(q[497], lineOf(500));
  }
  ContinuationLines listed{lineOf(1), lineOf(2)};
  ASSERT_EQ(listed.lines().size(), 2u);
  expectSame(listed.lines()[1], lineOf(2));
}

// A file that takes no more lines (the process's file size limit reached, part of a write taken)
// leaves the rest held in memory: every line comes back as it was put, none lost or doubled.
TEST(ContinuationLines, LinesTheFileCannotTakeStayHeld) {
  struct Limit {
    rlimit was{};
    void (*signal)(int) = SIG_DFL;
    Limit() {
      getrlimit(RLIMIT_FSIZE, &was);
      signal = std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead of ending the process
      rlimit small = was;
      small.rlim_cur = 4000;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ~Limit() {
      setrlimit(RLIMIT_FSIZE, &was);
      std::signal(SIGXFSZ, signal);
    }
  };
  ContinuationLines q(300);
  {
    const Limit limit;
    for (int n = 1; n <= 200; ++n) q.push_back(lineOf(n));
  }
  EXPECT_TRUE(q.spilled());
  ASSERT_EQ(q.size(), 200u);
  for (int n = 1; n <= 200; ++n) expectSame(q[std::size_t(n - 1)], lineOf(n));
  EXPECT_TRUE(q.addUnique(lineOf(201)));
  EXPECT_FALSE(q.addUnique(lineOf(57)));
}

// The table that finds a queued line, sized for the run or outgrown (made anew from the lines, those
// on file included): every line queued is found again whichever way, and a line not queued is not.
TEST(ContinuationLines, QueuedLinesAreFoundWhetherTheTableWasSizedForThemOrOutgrown) {
  struct Case {
    std::size_t held, reserved;
  };
  for (const Case c : {Case{ContinuationLines::kHeldBytes, 0}, Case{ContinuationLines::kHeldBytes, 2000},
                       Case{300, 0}, Case{300, 40}, Case{300, 2000}}) {
    SCOPED_TRACE("held " + std::to_string(c.held) + ", reserved " + std::to_string(c.reserved));
    ContinuationLines q(c.held);
    q.reserve(c.reserved);
    for (int n = 1; n <= 1000; ++n) ASSERT_TRUE(q.addUnique(lineOf(n)));
    q.reserve(10);   // never smaller than the lines it holds
    for (int n = 1; n <= 1000; n += 37) {
      ContinuationLine again = lineOf(n);
      again.paymentId = 5000;
      EXPECT_FALSE(q.addUnique(again)) << n;
    }
    EXPECT_TRUE(q.addUnique(lineOf(1001)));
    ASSERT_EQ(q.size(), 1001u);
    expectSame(q[0], lineOf(1));
    expectSame(q[1000], lineOf(1001));
    const std::vector<ContinuationLine> all = q.lines();
    ASSERT_EQ(all.size(), 1001u);
    for (int n = 1; n <= 1001; n += 50) expectSame(all[std::size_t(n - 1)], lineOf(n));
  }
}

// Two lines are the same line when they show the same on the sheet: a line that differs in any field
// printed is another line (and is printed), whatever its check number, type or payment.
TEST(ContinuationLines, ALineIsTheSameOnlyWhenItShowsTheSame) {
  struct Case {
    const char* what;
    void (*change)(ContinuationLine&);
    bool same;
  };
  const Case cases[] = {
      {"another check number", [](ContinuationLine& l) { l.checkNo = "2001"; }, true},
      {"another type", [](ContinuationLine& l) { l.type = "Voucher"; }, true},
      {"another payment", [](ContinuationLine& l) { l.paymentId = 99; }, true},
      {"the gross at more places", [](ContinuationLine& l) { l.gross = rt::Decimal::fromScaled(1000420, 3); }, true},
      {"another vendor", [](ContinuationLine& l) { l.vendor = 2; }, false},
      {"another invoice", [](ContinuationLine& l) { l.invoiceNo = "INV-43"; }, false},
      {"another date", [](ContinuationLine& l) { l.date = 80043; }, false},
      {"another description", [](ContinuationLine& l) { l.description = "Line 43"; }, false},
      {"another gross", [](ContinuationLine& l) { l.gross = rt::Decimal::fromScaled(100043, 2); }, false},
      {"another amount not paid", [](ContinuationLine& l) { l.notPaid = rt::Decimal::fromScaled(-43, 3); }, false},
      {"another discount", [](ContinuationLine& l) { l.discount = rt::Decimal(3); }, false},
      {"another net amount", [](ContinuationLine& l) { l.netAmount = rt::Decimal::fromScaled(99043, 2); }, false},
  };
  const ContinuationLine line = lineOf(42);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContinuationLine other = line;
    c.change(other);
    EXPECT_EQ(sameContinuation(line, other), c.same);
    EXPECT_EQ(sameContinuation(other, line), c.same);
  }
}

// A run of a large file: every line it queues that shows something of its own is kept, however many
// there are (lines that the table cannot tell apart by their hash alone are told apart by what they show).
TEST(ContinuationLines, EveryDistinctLineOfALargeRunIsQueued) {
  constexpr int kLines = 200000;
  ContinuationLines q;
  q.reserve(kLines / 2);   // outgrown half way
  for (int n = 1; n <= kLines; ++n) ASSERT_TRUE(q.addUnique(lineOf(n))) << n;
  EXPECT_TRUE(q.spilled());
  ASSERT_EQ(q.size(), std::size_t(kLines));
  for (int n = 1; n <= kLines; n += 4999) expectSame(q[std::size_t(n - 1)], lineOf(n));
  expectSame(q[kLines - 1], lineOf(kLines));
  EXPECT_FALSE(q.addUnique(lineOf(kLines / 2)));
}

}  // namespace
