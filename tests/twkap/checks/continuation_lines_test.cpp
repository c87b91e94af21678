// The continuation lines of a run: held compactly, on a temporary file past their memory, read back
// as they were put, a copy of a line queued once.
#include <gtest/gtest.h>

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
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.spilled());
    EXPECT_TRUE(q.addUnique(lineOf(3)));
  }
  ContinuationLines listed{lineOf(1), lineOf(2)};
  ASSERT_EQ(listed.lines().size(), 2u);
  expectSame(listed.lines()[1], lineOf(2));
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

}  // namespace
