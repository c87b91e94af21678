// The preview's rows kept encoded (the first megabyte in memory, the rest on a temporary file) come
// back as they were put in, in order, out of order and astride the file and memory.
#include <gtest/gtest.h>

#include "rt/decimal.h"
#include "twkap/import_export/invoice_import.h"

namespace twkap::import_export {
namespace {

rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

HeaderRow header(uint32_t n) {
  HeaderRow h;
  h.line = n * 2 + 1;
  h.key = n;
  h.vendorId = 1 + n % 200;
  h.invoiceNo = "IMP-" + std::to_string(n);
  h.description = n % 7 == 0 ? std::string(300, 'x') : "Materials, \"rush\" \xc3\xa9t\xc3\xa9";
  h.jobId = n % 3 ? "J1" : "";
  h.checkNo = n % 5 == 0 ? "Card" : "";
  h.invoiceDate = int32_t(80000 + n % 400);
  h.dueDate = n % 2 ? 0 : -4;
  h.quantity = dec("1.5");
  h.tax = n % 11 == 0 ? dec("-0.01") : dec("10");
  h.total = n % 13 == 0 ? dec("-12345678901234567890123.4567") : dec("510.00");
  h.refused = n % 17 == 0;
  h.shown = {"H", std::to_string(h.vendorId), h.invoiceNo, "", std::string(n % 4, ' ')};
  return h;
}

void expectSame(const HeaderRow& a, const HeaderRow& b) {
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.vendorId, b.vendorId);
  EXPECT_EQ(a.invoiceNo, b.invoiceNo);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.jobId, b.jobId);
  EXPECT_EQ(a.checkNo, b.checkNo);
  EXPECT_EQ(a.invoiceDate, b.invoiceDate);
  EXPECT_EQ(a.dueDate, b.dueDate);
  EXPECT_EQ(a.quantity, b.quantity);
  EXPECT_EQ(a.tax, b.tax);
  EXPECT_EQ(a.total, b.total);
  EXPECT_EQ(a.total.scale(), b.total.scale());
  EXPECT_EQ(a.refused, b.refused);
  EXPECT_EQ(a.shown, b.shown);
}

TEST(PreviewRows, RowsPastAMegabyteComeBackAsTheyWerePutInWhateverTheOrderOfReading) {
  constexpr uint32_t kRows = 20'000;   // about 3 MB encoded: most of it on the temporary file
  PreviewRows<HeaderRow> rows;
  for (uint32_t n = 0; n < kRows; ++n) rows.push_back(header(n));
  ASSERT_EQ(rows.size(), kRows);
  uint32_t n = 0;
  for (const HeaderRow& h : rows) {
    expectSame(h, header(n++));
    if (HasFailure()) FAIL() << "row " << n - 1 << " read in order";
  }
  EXPECT_EQ(n, kRows);
  for (uint32_t i = kRows; i-- > 0;) {   // backwards: every read moves the window read from the file
    expectSame(rows[i], header(i));
    if (HasFailure()) FAIL() << "row " << i << " read backwards";
  }
  for (uint32_t i : {0u, kRows - 1, kRows / 2, 7u, kRows - 2}) expectSame(rows[i], header(i));
  EXPECT_FALSE(rows.refused(1));
  rows.setRefused(1);
  EXPECT_TRUE(rows[1].refused);
  EXPECT_EQ(rows.line(5), header(5).line);
  // a copy reads the same rows; rows added to the original later are its own
  const PreviewRows<HeaderRow> copy = rows;
  rows.push_back(header(kRows));
  EXPECT_EQ(copy.size(), kRows);
  expectSame(copy[kRows - 1], header(kRows - 1));
  expectSame(rows[kRows], header(kRows));
}

TEST(PreviewRows, DetailRowsKeepTheirAmountsAndTexts) {
  PreviewRows<DetailRow> rows;
  const struct {
    const char* amount;
    const char* description;
  } cases[] = {{"0", ""}, {"100.00", "line 0 of invoice 1"}, {"-0.01", "credit"}, {"99999999999999.9999", "\"quoted\", and more"}};
  for (const auto& c : cases) {
    DetailRow d;
    d.key = 9;
    d.amount = dec(c.amount);
    d.quantity = dec("3");
    d.description = c.description;
    d.account = "5100";
    rows.push_back(d);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const DetailRow d = rows[i];
    EXPECT_EQ(d.amount, dec(cases[i].amount)) << i;
    EXPECT_EQ(d.description, cases[i].description) << i;
    EXPECT_EQ(d.account, "5100");
    EXPECT_EQ(d.key, 9u);
    EXPECT_EQ(d.quantity, dec("3"));
  }
}

}  // namespace
}  // namespace twkap::import_export
