// What an open purchase-order line commits, and how billing and receiving move it: one rule for PO
// entry, receiving, the company-wide rebuild and invoice posting and voiding, so that the running
// committed cost, quantity on order and received-not-invoiced always equal what a rebuild says.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"

namespace twkap::po {

// What one line holds open.  A "Job" line commits its total less the amount invoiced on it (below
// zero when billed above its total); an "Inventory" line has on order the part of its stocking
// quantity not yet received nor invoiced.  Text lines and lines flagged fully reconciled hold nothing
// (a line goes by its own flag, whatever its PO's).
struct Commitment {
  std::string jobID, costCode;      // budget line (job and cost code as entered); empty: none
  uint32_t changeOrderDetail = 0;   // change-order detail that shares the committed cost
  rt::Decimal committed;            // money, two places
  std::string itemID;               // item whose quantity on order is held; empty: none
  rt::Decimal onOrder;              // stocking units, four places
};
Commitment commitmentOf(const PODetailRecord& line);

// Stocking units per ordered unit of an inventory line (its quantity on order over its ordered
// quantity; 1 when nothing is ordered).
rt::Decimal stockingRatio(const PODetailRecord& line);

// The stocking units of `quantity` ordered units counted from `from` ordered units already taken
// (received or invoiced): rounded as a running total, so that pieces of a line add up exactly to
// its whole stocking quantity however the line is split.
rt::Decimal stockUnits(const PODetailRecord& line, const rt::Decimal& from, const rt::Decimal& quantity);

// A line's reconciliation state from what was billed on it: 0 nothing, 1 part, 2 all of its
// quantity (of its total, for a line ordered without a quantity).
uint8_t billedState(const PODetailRecord& line);

// A posted invoice billing `quantity` and `amount` of the line (negative: the invoice voided): the
// invoiced figures, the received-not-invoiced quantity it consumes, and the line's state.
void billLine(PODetailRecord& line, const rt::Decimal& quantity, const rt::Decimal& amount);

// Reconciliation state of a PO from its lines: 2 when it has lines and all are fully reconciled,
// 1 when any is invoiced, else 0; a PO without a total is 0.  The list fields follow it.
void deriveReconciliation(POMasterRecord& head, const std::vector<PODetailRecord>& lines);

// Running figures to move, gathered so that each budget line, change-order detail and item is read
// and written once however many lines touch it.
struct CommitmentMoves {
  struct KeyHash {
    std::size_t operator()(const std::pair<std::string, std::string>& k) const {
      return std::hash<std::string>()(k.first) * 31 + std::hash<std::string>()(k.second);
    }
  };
  // committed, and of it what change orders place, per job and cost code
  std::unordered_map<std::pair<std::string, std::string>, std::pair<rt::Decimal, rt::Decimal>, KeyHash> jobs;
  std::unordered_map<uint32_t, rt::Decimal> changeOrders;
  std::unordered_map<std::string, rt::Decimal> items;

  void add(const Commitment& c, int sign);
  void add(const std::vector<PODetailRecord>& lines, int sign);
  // Writes the moves into JCCost, JCCOD and INMaster inside the caller's unit of work; false at the
  // first failed write, with `failedFile` naming the file.
  bool apply(std::string& failedFile) const;
};

}  // namespace twkap::po
