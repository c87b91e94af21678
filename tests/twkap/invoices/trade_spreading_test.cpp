/*
 * Runs spreadShares over a table of amounts and lines, checking each share and then their sum. The
 * rows expect a qualifying line to get amount × base / sum of qualifying bases, rounded to the
 * cent, with the last qualifying line taking what is left.
 */
#include <gtest/gtest.h>

#include <string>

#include "twkap/invoices/trade_spreading.h"

using namespace twkap::invoices;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
rt::Decimal dec(const std::string& t) { return *rt::Decimal::parse(t); }

// For 1.00 over bases 1 and 7, the first share is 1.00 × 1/8 = 0.125, rounded to 0.13, leaving
// 0.87.
TEST(TradeSpreading, SharesSumToTheAmount) {
  struct Case {
    const char* what;
    const char* amount;
    std::vector<std::pair<const char*, bool>> lines;  // base, qualifies
    std::vector<const char*> shares;                  // empty: no line qualifies
  } cases[] = {
      {"thirds: the last takes the remainder", "10.00", {{"100", true}, {"100", true}, {"100", true}}, {"3.33", "3.33", "3.34"}},
      {"proportional", "10.00", {{"1", true}, {"2", true}}, {"3.33", "6.67"}},
      {"lines that do not qualify get nothing", "7.00", {{"100", true}, {"50", false}, {"100", true}}, {"3.50", "0", "3.50"}},
      {"a credit line takes a negative share", "10.00", {{"200", true}, {"-100", true}}, {"20.00", "-10.00"}},
      {"a negative amount", "-9.00", {{"1", true}, {"2", true}}, {"-3.00", "-6.00"}},
      {"bases summing to zero: the last takes all", "5.00", {{"10", true}, {"-10", true}, {"3", false}}, {"0", "5.00", "0"}},
      {"all bases zero", "5.00", {{"0", true}, {"0", true}}, {"0", "5.00"}},
      {"zero amount gives zero shares", "0", {{"10", true}, {"20", true}}, {"0", "0"}},
      {"one cent over three lines", "0.01", {{"1", true}, {"1", true}, {"1", true}}, {"0", "0", "0.01"}},
      {"half cents round away from zero", "1.00", {{"1", true}, {"7", true}}, {"0.13", "0.87"}},
      {"no line qualifies", "10.00", {{"100", false}}, {}},
      {"no lines at all", "10.00", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<SpreadLine> lines;
    for (auto& [base, q] : c.lines) lines.push_back({dec(base), q});
    auto shares = spreadShares(dec(c.amount), lines);
    // An empty list expects no result at all, which differs from shares of zero.
    if (c.shares.empty()) {
      EXPECT_FALSE(shares) << c.what;
      continue;
    }
    ASSERT_TRUE(shares) << c.what;
    // Stops here on a size mismatch, since the loop indexes both lists.
    ASSERT_EQ(shares->size(), c.shares.size()) << c.what;
    rt::Decimal total;
    for (size_t i = 0; i < c.shares.size(); ++i) {
      EXPECT_EQ((*shares)[i], dec(c.shares[i])) << c.what << " line " << i + 1;
      total += (*shares)[i];
    }
    // Also fails if a row's own expected shares do not add up to its amount.
    EXPECT_EQ(total, dec(c.amount)) << c.what;
  }
}

}  // namespace
