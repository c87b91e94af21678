// The "Paid:" row as the detail and the summary print it, each figure read from its place on the
// page and worked out again from the company's tables: an invoice paid all but its retention counts
// its retention and backcharges in the row, also once part of that retention is billed; the row's
// payments are what the posted checks paid, a discount taken not among them; an invoice waiting for
// a retention release is not paid and adds nothing.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "../fixture.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "printed_report.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "rt/text.h"
#include "sql_check.h"

namespace status_test {
namespace {

// An amount as the report prints it: grouped thousands, two places, a leading minus.
std::string amountText(long long cents) {
  const bool minus = cents < 0;
  const unsigned long long a = static_cast<unsigned long long>(minus ? -cents : cents);
  std::string whole = std::to_string(a / 100);
  for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
  const unsigned long long c = a % 100;
  return (minus ? "-" : "") + whole + "." + (c < 10 ? "0" : "") + std::to_string(c);
}

struct Placed {
  std::string text;
  int x = 0, y = 0, page = 0;
};

class PaidRow : public StatusCompany {
 protected:
  void SetUp() override {
    StatusCompany::SetUp();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
    report::setPageObserver([this](const std::string&, const std::vector<std::string>& files) {
      std::vector<Placed> texts;
      for (size_t p = 0; p < files.size(); ++p)
        for (const auto& r : report::readPage(files[p]).records)
          if (r.kind == report::RecordKind::Text) texts.push_back({rt::clip(rt::left(r.text)), r.x, r.y, int(p) + 1});
      placed_ = std::move(texts);
    });
  }
  void TearDown() override {
    report::setPageObserver({});
    StatusCompany::TearDown();
  }
  // The six figures printed after each "Paid:" label, left to right, in the order of the page.
  std::vector<std::vector<std::string>> paidRows(APLimitsRecord f, const char* pdf) {
    placed_.clear();
    printedReport(f, (dir_ / pdf).string());
    return rowsAfter("Paid:");
  }
  // The figures printed after each `caption` of the page printed last, left to right, in the order
  // of the page.
  std::vector<std::vector<std::string>> rowsAfter(const std::string& caption) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& label : placed_) {
      if (label.text != caption) continue;
      std::vector<Placed> row;
      for (const auto& p : placed_)
        if (p.page == label.page && std::abs(p.y - label.y) < 40 && p.x > label.x) row.push_back(p);
      std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
      std::vector<std::string> texts;
      for (const auto& p : row) {
        if (p.text.empty()) continue;
        if (std::isalpha(static_cast<unsigned char>(p.text[0]))) break;   // the next caption
        texts.push_back(p.text);
      }
      out.push_back(texts);
    }
    return out;
  }
  // The paid row of cost code `code` of J2 from the records: the checks its invoices' posted
  // payments wrote; the retention, the retention not yet billed and the backcharges of the invoices
  // that are paid (flagged paid, or paid all but their retention, what retention was billed aside);
  // the current contract less what was paid and backcharged.
  std::vector<std::string> expectedPaidRow(Sql& sql, const std::string& code) {
    const std::string invoices = "FROM \"APInv\" i WHERE i.\"JobID\" = 'J2' AND i.\"CostCode\" = '" + code +
                                 "' AND i.\"Type\" IN ('S', 'R') AND i.\"Posted\" = 1";
    const long long paid = sql.number(
        "SELECT COALESCE(SUM(p.\"AmountPaid\" + p.\"RetentionPaid\"), 0) FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
        "WHERE p.\"Posted\" = 1 AND i.\"JobID\" = 'J2' AND i.\"CostCode\" = '" + code + "' AND i.\"Type\" IN ('S', 'R')");
    const std::string paidInvoices = invoices + " AND (i.\"PayStatusFlag\" = 'P' OR (i.\"Payments\" <> 0 AND "
                                                "(i.\"ApprovedAmount\" - i.\"Retention\" = i.\"Payments\" OR "
                                                "i.\"ApprovedAmount\" - i.\"RetentionBillingsApplied\" - i.\"Payments\" = i.\"Retention\") AND "
                                                "i.\"ApprovedAmount\" - i.\"RetentionBillingsApplied\" - i.\"Payments\" <> 0))";
    const long long withheld = sql.number("SELECT COALESCE(SUM(i.\"Retention\"), 0) " + paidInvoices);
    const long long remaining = sql.number("SELECT COALESCE(SUM(i.\"Retention\" - i.\"RetentionBillingsApplied\"), 0) " + paidInvoices);
    const long long back = sql.number("SELECT COALESCE(SUM(i.\"BackCharged\" + i.\"WCSurchargeAmount\"), 0) " + paidInvoices);
    const long long current = twkap::cents(costLine(code).CurrentBudget.value());
    return {amountText(paid), amountText(withheld), amountText(remaining), amountText(back), amountText(paid),
            amountText(current - paid - back)};
  }

  // Each cost code's invoice rows of the detail printed last, added up under the headings Gross,
  // Withheld, Remaining, Backcharges, Net Amount and Check Amount (first of the pair); and what the
  // code's "Billed:" line prints under the first five and its "Paid:" line under Gross (second).
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> invoiceColumns() const {
    const char* const heads[] = {"Gross", "Withheld", "Remaining", "Backcharges", "Net Amount", "Check Amount"};
    int x[6] = {-1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 6; ++i)
      for (const auto& p : placed_)
        if (p.text == heads[i]) {
          x[i] = p.x;
          break;
        }
    std::map<std::pair<int, int>, std::vector<Placed>> lines;   // by page, then down the page
    for (const auto& p : placed_) lines[{p.page, p.y}].push_back(p);
    const auto at = [](const std::vector<Placed>& line, int x) -> std::string {
      for (const auto& p : line)
        if (p.x == x && !p.text.empty()) return p.text;
      return "";
    };
    const auto holds = [](const std::vector<Placed>& line, const char* t) {
      return std::any_of(line.begin(), line.end(), [&](const Placed& p) { return p.text == t; });
    };
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> out;
    bool rows = false;
    std::vector<long long> sums;
    std::vector<std::string> printed;
    for (const auto& [where, line] : lines) {
      if (holds(line, "Gross") && holds(line, "Check Amount")) {
        rows = true, sums.assign(6, 0), printed.clear();
      } else if (rows && printed.empty() && holds(line, "Billed:")) {
        for (int i = 0; i < 5; ++i) printed.push_back(at(line, x[i]));
      } else if (rows && !printed.empty() && holds(line, "Paid:")) {
        printed.push_back(at(line, x[0]));
        std::vector<std::string> summed;
        for (long long s : sums) summed.push_back(amountText(s));
        out.push_back({summed, printed});
        rows = false;
      } else if (rows && printed.empty()) {
        for (int i = 0; i < 6; ++i) sums[size_t(i)] += cents(at(line, x[i]));
      }
    }
    return out;
  }
  // A printed amount in cents; blank is none.
  static long long cents(const std::string& printed) {
    std::string digits;
    for (char c : printed)
      if (c != ',' && c != '.') digits += c;
    return digits.empty() ? 0 : std::stoll(digits);
  }

  std::vector<Placed> placed_;
};

TEST_F(PaidRow, ThePrintedPaidRowIsWhatWasPaidAndWhatPaidInvoicesHeldBack) {
  // 200S: 4,000.00 billed, 10 % retained, 50.00 backcharged, paid by the check run all but its
  // retention; then half its retention billed by a retention payment invoice (not yet paid)
  const uint32_t heldBack = bill(1, "200S", inv::BillingEntry::ThisInvoiceAmount, "4000", "10", "50");
  ASSERT_TRUE(select(heldBack).done);
  std::string problem;
  checkRun(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  postRetentionRelease(heldBack, 20000);
  // 300S: 4,000.00 billed offering 100.00 discount, 10 % retained; 200.00 of its retention billed;
  // then 3,400.00 paid by the check run taking the 100.00 discount
  const uint32_t discounted = bill(2, "300S", inv::BillingEntry::ThisInvoiceAmount, "4000", "10", "0", "100");
  postRetentionRelease(discounted, 20000);
  pendingPayment(discounted, 340000, 10000);
  checkRun(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  // 500S (a second contract of the first vendor): 2,000.00 billed, 10 % retained, 40.00
  // backcharged (1,960.00 approved); 100.00 of its retention billed; then 1,660.00 paid by the
  // check run: all but its retention, what was billed of it aside
  line("500S", "Fencing", 1, "5000", "5000");
  const uint32_t backcharged = bill(1, "500S", inv::BillingEntry::ThisInvoiceAmount, "2000", "10", "40");
  postRetentionRelease(backcharged, 10000);
  pendingPayment(backcharged, 166000);
  checkRun(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  // 400S: billed by quantity with a 30.00 backcharge, its retention's release waiting in a batch
  const uint32_t waiting = bill(3, "400S", inv::BillingEntry::ThisInvoiceQuantity, "100", "10", "30");
  enterRetentionRelease(waiting, 10000);
  balanced("the payments and releases");

  // the records are as the cases need them
  const APInvRecord h = PayCompany::stored(heldBack), d = PayCompany::stored(discounted), w = PayCompany::stored(waiting);
  ASSERT_EQ(twkap::cents(h.Payments), twkap::cents(h.ApprovedAmount) - twkap::cents(h.Retention)) << "paid all but its retention";
  ASSERT_EQ(twkap::cents(h.RetentionBillingsApplied), 20000);
  ASSERT_NE(h.PayStatusFlag.str(), "P") << "half its retention is still held";
  ASSERT_EQ(twkap::cents(d.DiscountTaken), 10000);
  ASSERT_EQ(twkap::cents(d.Payments), 340000);
  ASSERT_EQ(w.PayStatusFlag.str(), "U") << "its retention release waits in a batch";
  ASSERT_NE(twkap::cents(w.BackCharged), 0);
  const APInvRecord b = PayCompany::stored(backcharged);
  ASSERT_EQ(twkap::cents(b.BackCharged), 4000);
  ASSERT_EQ(twkap::cents(b.RetentionBillingsApplied), 10000);
  ASSERT_EQ(twkap::cents(b.Payments), twkap::cents(b.ApprovedAmount) - twkap::cents(b.RetentionBillingsApplied) - twkap::cents(b.Retention))
      << "paid all but its retention, what was billed of it aside";
  ASSERT_NE(twkap::cents(b.Payments), twkap::cents(b.ApprovedAmount) - twkap::cents(b.Retention));
  ASSERT_NE(b.PayStatusFlag.str(), "P");

  Sql sql(path());
  std::vector<std::vector<std::string>> want;
  for (const char* code : {"200S", "300S", "400S", "500S"}) want.push_back(expectedPaidRow(sql, code));
  ASSERT_EQ(want[0][1], "400.00");
  ASSERT_EQ(want[1][0], "3,400.00");
  ASSERT_EQ(want[2][3], "0.00");
  ASSERT_EQ(want[3][3], "40.00") << "the backcharged invoice is paid";
  // the job's row and the report's: the four codes added up
  std::vector<std::string> job;
  for (size_t col = 0; col < 6; ++col) {
    long long sum = 0;
    for (const auto& row : want) {
      std::string digits;
      for (char c : row[col])
        if (c != ',' && c != '.') digits += c;
      sum += std::stoll(digits);
    }
    job.push_back(amountText(sum));
  }
  want.push_back(job);
  want.push_back(job);

  std::map<std::string, std::vector<std::string>[2]> jobRows;   // per caption: the detail's, the summary's
  for (const char* layout : {"D", "S"}) {
    SCOPED_TRACE(std::string("format ") + layout);
    APLimitsRecord f = format();
    f.ReportFormat = layout;
    const auto rows = paidRows(f, *layout == 'D' ? "detail.pdf" : "summary.pdf");
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], want[i]) << "paid row " << i + 1;
    if (*layout == 'D') {
      // each code's invoice rows, each figure under its own heading: added up, the code's billed
      // row; their check amounts, the gross of its paid row
      const auto columns = invoiceColumns();
      ASSERT_EQ(columns.size(), 4u);
      for (size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(columns[i].first, columns[i].second) << "code " << i + 1;
    }
    // the job's and the report's billed row and contract figures, each beside its own caption: the
    // codes' added up where the layout prints them for each code, the same in both layouts
    for (const char* caption : {"Billed:", "Original Contract:", "Change Orders:", "Current Contract:", "Pending COs:"}) {
      SCOPED_TRACE(caption);
      std::vector<std::vector<std::string>> printed = rowsAfter(caption);
      if (*layout == 'D' && std::string(caption) == "Current Contract:") {
        // the detail names the report's current contract its budget
        for (const auto& r : rowsAfter("Current Budget:")) printed.push_back(r);
      }
      ASSERT_GE(printed.size(), 2u);
      const size_t codes = printed.size() - 2;
      const std::vector<std::string>& jobRow = printed[codes];
      EXPECT_EQ(jobRow, printed[codes + 1]) << "the job's and the report's";
      if (codes > 0)
        for (size_t col = 0; col < jobRow.size(); ++col) {
          long long sum = 0;
          for (size_t i = 0; i < codes; ++i) {
            ASSERT_EQ(printed[i].size(), jobRow.size()) << "row " << i + 1 << ": " << ::testing::PrintToString(printed[i]) << " job " << ::testing::PrintToString(jobRow);
            std::string digits;
            for (char c : printed[i][col])
              if (c != ',' && c != '.') digits += c;
            sum += std::stoll(digits);
          }
          EXPECT_EQ(jobRow[col], amountText(sum)) << "column " << col + 1;
        }
      jobRows[caption][*layout == 'D' ? 0 : 1] = jobRow;
    }
  }
  for (const auto& [caption, rows] : jobRows) EXPECT_EQ(rows[0], rows[1]) << "the job's " << caption << " in detail and in summary";
}

}  // namespace
}  // namespace status_test
