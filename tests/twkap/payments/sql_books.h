// The books of a payments company read in SQL on its own tables, apart from the module's routines:
// every journal balances, the payables account holds what the posted invoices still owe, the
// retention payable account the retention they still hold, the checking account's credits are
// what its posted payments paid (voids taking theirs back), and each bank row a payment links to
// what the payments linked to it drew.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sql_check.h"

namespace payments_test {

inline void sqlBooksAgree(const std::string& companyPath, const std::string& after) {
  SCOPED_TRACE("the books in SQL after " + after);
  cycle_test::Sql q(companyPath);
  const std::string signedSum = "SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END)";
  EXPECT_EQ(q.number("SELECT " + signedSum + " FROM \"GLTrans\""), 0) << "the journal is out of balance";
  const long long control =
      q.number("SELECT " + signedSum + " FROM \"GLTrans\" WHERE \"Account\" = (SELECT \"APAccount\" FROM \"Systems\")");
  const long long open = q.number(cycle_test::kOpenPayablesSql);
  EXPECT_EQ(control, open) << "the payables account against the open invoices";
  const long long retention = q.number(
      "SELECT " + signedSum + " FROM \"GLTrans\" WHERE \"Account\" = (SELECT \"RetentionPayableAccount\" FROM \"Systems\")");
  const long long held = q.number(
      "SELECT SUM(CASE WHEN \"Voided\" <> 0 THEN 0 ELSE \"Retention\" - \"RetentionBillingsApplied\" END) FROM \"APInv\"");
  EXPECT_EQ(retention, held) << "the retention payable account against the retention held";
  const long long cash = q.number("SELECT -" + signedSum + " FROM \"GLTrans\" WHERE \"Account\" = '1000'");
  const long long paid = q.number(
      "SELECT SUM(\"AmountPaid\" + \"RetentionPaid\") FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"CheckingAccount\" = '1000'");
  EXPECT_EQ(cash, -paid) << "the checking account against the payments posted from it";
  // A check draws on the bank in one row of the journal that posts it, whatever number of invoices
  // it pays (a card payment is its own draw).
  EXPECT_EQ(q.number("SELECT COUNT(*) FROM (SELECT 1 FROM \"GLTrans\" WHERE \"Account\" = '1000' AND "
                     "\"SourceCode\" = 'A/P' AND \"CheckNo\" NOT IN ('', 'Card') "
                     "GROUP BY \"JournalNo\", \"CheckNo\", \"VendorID\" HAVING COUNT(*) > 1) AS twice"),
            0)
      << "a check drawn on the bank in more than one row of its journal";
  // The bank row a posted payment links to holds what the payments linked to it drew: a check's
  // payments share its one row, a void's payment has its own; a payment that drew nothing (a check
  // of a discount alone) links to none.
  for (const auto& r : q.rows("SELECT p.\"GLTID\", SUM(p.\"AmountPaid\" + p.\"RetentionPaid\"), "
                              "MAX(CASE WHEN g.\"DebitCredit\" = 'C' THEN g.\"Amount\" ELSE -g.\"Amount\" END) "
                              "FROM \"APInvPmt\" p LEFT JOIN \"GLTrans\" g ON g.\"RecordID\" = p.\"GLTID\" "
                              "WHERE p.\"Posted\" = 1 AND p.\"GLTID\" <> 0 GROUP BY p.\"GLTID\"")) {
    const long long drew = std::stoll(r[1]);
    EXPECT_NE(drew, 0) << "payments that drew nothing link to ledger row " << r[0];
    ASSERT_FALSE(r[2].empty()) << "payments link to ledger row " << r[0] << ", which is not on file";
    EXPECT_EQ(std::stoll(r[2]), drew) << "ledger row " << r[0] << " against the payments linked to it";
  }
}

}  // namespace payments_test
