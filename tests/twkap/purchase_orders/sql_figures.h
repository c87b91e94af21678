// The running figures of the PO tests' company read in SQL, apart from the module's routines
// (../cycle/windows/sql_check.h: the SQLite file or the test server's schema).  Including this
// header makes every test of the program end with the check.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"
#include "sql_check.h"

namespace po_test {

// The running figures read in SQL on the company's tables, apart from the module's routines, each
// against the sum of what the open lines hold: a budget line's committed cost (and its change-order
// share) is the total less the amount invoiced of the open job lines on its job and cost code, a
// change-order detail's the same of the lines tied to it, and an item's quantity on order the
// stocking units of its open lines' quantity neither received nor invoiced.  One text per figure
// that differs.
inline std::vector<std::string> sqlDisagreements(const std::string& path) {
  // the files the check reads exist, as in a company made by the program
  (void)twk_test::Records::all<POMasterRecord>("POMaster");
  (void)twk_test::Records::all<PODetailRecord>("PODetail");
  cycle_test::Sql q(path);
  static constexpr const char* kOpen =
      " FROM \"PODetail\" d JOIN \"POMaster\" h ON h.\"POID\" = d.\"POID\""
      " WHERE d.\"Reconciliation\" < 2 AND d.\"TextFlag\" = 0";
  static constexpr const char* kJobLines =
      " AND RTRIM(d.\"DetailType\") = 'Job' AND RTRIM(d.\"JobID\") = RTRIM(c.\"JobID\") AND RTRIM(d.\"CostCode\") = RTRIM(c.\"EntryMask\")";
  std::vector<std::string> out;
  auto compare = [&](const std::string& what, const std::string& sql) {
    for (const auto& r : q.rows(sql))
      if (r[1] != r[2]) out.push_back(what + " " + r[0] + ": stored " + r[1] + ", open lines " + r[2]);
  };
  compare("committed cost of", std::string("SELECT c.\"JobID\" || '/' || c.\"EntryMask\", c.\"CommittedCost\", CAST(COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\")") +
                                   kOpen + kJobLines + "), 0) AS BIGINT) FROM \"JCCost\" c");
  compare("change-order share of", std::string("SELECT c.\"JobID\" || '/' || c.\"EntryMask\", c.\"COCommittedCost\", CAST(COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\")") +
                                       kOpen + kJobLines + " AND d.\"ChangeOrderDetailID\" <> 0), 0) AS BIGINT) FROM \"JCCost\" c");
  compare("committed cost of change-order detail", std::string("SELECT o.\"CODID\", o.\"CommittedCost\", CAST(COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\")") +
                                                       kOpen + " AND RTRIM(d.\"DetailType\") = 'Job' AND d.\"ChangeOrderDetailID\" = o.\"CODID\"), 0) AS BIGINT) FROM \"JCCOD\" o");
  // stocking units in ten-thousandths: INVQuantity x (ordered - invoiced - received) / ordered, rounded
  compare("quantity on order of", std::string("SELECT i.\"ItemID\", i.\"QtyOnOrder\", CAST(COALESCE((SELECT SUM(ROUND(1.0 * d.\"INVQuantity\" * ") +
                                      "(CASE WHEN d.\"QtyOrdered\" - d.\"QtyInvoiced\" - d.\"QtyRcvdNotInvoiced\" > 0 THEN d.\"QtyOrdered\" - d.\"QtyInvoiced\" - d.\"QtyRcvdNotInvoiced\" ELSE 0 END)"
                                      " / d.\"QtyOrdered\"))" +
                                      kOpen + " AND RTRIM(d.\"DetailType\") = 'Inventory' AND d.\"QtyOrdered\" <> 0 AND RTRIM(d.\"ItemID\") = RTRIM(i.\"ItemID\")), 0) AS BIGINT) FROM \"INMaster\" i");
  return out;
}

inline const bool sqlFiguresChecked = [] {
  figureCheck() = [](const std::string& path) { return sqlDisagreements(path); };
  return true;
}();

}  // namespace po_test
