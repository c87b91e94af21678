/*
 * Works out what a purchase-order line holds open, moves its billed figures and carries the
 * resulting differences into the job cost, change-order and item files. commitmentOf reads a line
 * without changing it, CommitmentMoves nets such readings in memory by signed adds, and apply
 * writes the net. billLine changes the line's invoiced figures and state in memory, and
 * deriveReconciliation reads those states, so it has to run after the lines are billed.
 */
#include "twkap/shared/po_commitment.h"

#include "twkap/shared/invoice_amounts.h"

#include "twkap/shared/record_work.h"

namespace twkap::po {

namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }
rt::Decimal zeroFloor(const rt::Decimal& d) { return d.sign() < 0 ? rt::Decimal() : d; }
bool isText(const PODetailRecord& l) { return l.TextFlag != 0; }

}  // namespace

Commitment commitmentOf(const PODetailRecord& line) {
  Commitment c;
  // a line holds nothing once it is itself fully reconciled, whatever its PO's own flag says
  if (isText(line) || line.Reconciliation >= 2) return c;
  const std::string& t = line.DetailType.str();
  if (t == "Job") {
    c.jobID = line.JobID.str();
    c.costCode = line.CostCode.str();
    c.changeOrderDetail = line.ChangeOrderDetailID;
    c.committed = poLineOpenAmount(line);
  } else if (t == "Inventory") {
    c.itemID = line.ItemID.str();
    // Goods received but not yet invoiced are no longer on order, so they come off the open
    // quantity too; the floor keeps an over-received line from holding a negative quantity.
    const rt::Decimal open = zeroFloor(poLineOpenQuantity(line) - rt::Decimal(line.QtyRcvdNotInvoiced));
    const rt::Decimal ordered = line.QtyOrdered;
    // Testing for zero ordered first keeps the division below from dividing by zero. With 10
    // ordered, 4 open and a stocking quantity of 120, the line holds 120 * 4 / 10 = 48.
    if (ordered.isZero() || open.isZero()) c.onOrder = rt::Decimal();
    else if (open == ordered) c.onOrder = line.INVQuantity;   // nothing received or invoiced yet
    else c.onOrder = (rt::Decimal(line.INVQuantity) * open / ordered).rounded(4);
  }
  return c;
}

rt::Decimal stockingRatio(const PODetailRecord& line) {
  const rt::Decimal ordered = line.QtyOrdered;
  if (ordered.isZero()) return rt::Decimal(1);
  return rt::Decimal(line.INVQuantity) / ordered;
}

rt::Decimal stockUnits(const PODetailRecord& line, const rt::Decimal& from, const rt::Decimal& quantity) {
  const rt::Decimal ordered = line.QtyOrdered;
  if (ordered.isZero()) return quantity;
  // Each piece is the difference of two rounded running totals. For 3 ordered and a stocking
  // quantity of 10, the totals are 3.3333, 6.6667 and 10, so single units give 3.3333, 3.3334 and
  // 3.3333, which add up to 10.
  auto upTo = [&](const rt::Decimal& n) {
    return n == ordered ? rt::Decimal(line.INVQuantity) : (rt::Decimal(line.INVQuantity) * n / ordered).rounded(4);
  };
  return upTo(from + quantity) - upTo(from);
}

uint8_t billedState(const PODetailRecord& line) {
  const rt::Decimal ordered = line.QtyOrdered;
  const rt::Decimal billed = ordered.isZero() ? rt::Decimal(line.AmountInvoiced) : rt::Decimal(line.QtyInvoiced);
  const rt::Decimal whole = ordered.isZero() ? rt::Decimal(line.TotalAmount) : ordered;
  // A net credit counts as nothing billed, and billing beyond the whole still gives 2.
  if (billed.sign() <= 0) return 0;
  return billed < whole ? 1 : 2;
}

void billLine(PODetailRecord& line, const rt::Decimal& quantity, const rt::Decimal& amount) {
  line.QtyInvoiced = rt::Decimal(line.QtyInvoiced) + quantity;
  line.AmountInvoiced = rt::Decimal(line.AmountInvoiced) + amount;
  // Goods received on packing slips and now billed are no longer waiting for their invoice.
  if (quantity.sign() > 0) {
    const rt::Decimal waiting = line.QtyRcvdNotInvoiced;
    // Billing 5 with 3 waiting leaves 0, not -2. A void skips this step, so it does not put the
    // quantity back to waiting.
    line.QtyRcvdNotInvoiced = waiting < quantity ? rt::Decimal() : waiting - quantity;
  }
  // Taken after the invoiced figures have moved, since the state is computed from them.
  const uint8_t state = billedState(line);
  // A line closed by hand stays closed while it is billed further, by a quantity or by an amount
  // alone (every bill of a line ordered by amount), or billed nothing; only a void (a negative
  // quantity, or a negative amount alone) opens it again.
  const bool voided = quantity.sign() < 0 || (quantity.isZero() && amount.sign() < 0);
  if (voided || line.Reconciliation < 2) line.Reconciliation = state;
}

void deriveReconciliation(POMasterRecord& head, const std::vector<PODetailRecord>& lines) {
  uint8_t state = 0;
  // The test for lines matters because `all` starts true and would otherwise mark an empty PO
  // fully reconciled.
  if (!rt::Decimal(head.POAmount).isZero() && !lines.empty()) {
    bool all = true, any = false;
    for (const auto& l : lines) {
      if (l.Reconciliation < 2) all = false;
      if (l.Reconciliation > 0) any = true;
    }
    state = all ? 2 : any ? 1 : 0;
  }
  head.Reconciled = state;
  head.RecTF = state == 2 ? 1 : 0;
  // A fully reconciled PO gets vendor 0 and a blank number in its sort fields; when a void reopens
  // it, the next call restores both from the head.
  head.SortVendorID = state == 2 ? 0 : head.VendorID;
  head.SortPONumber = state == 2 ? std::string() : head.PONumber.str();
  rt::Decimal q, a;
  for (const auto& l : lines) {
    q += rt::Decimal(l.QtyInvoiced);
    a += rt::Decimal(l.AmountInvoiced);
  }
  head.QuantityReconciled = q.rounded(2);
  head.AmountReconciled = a.rounded(2);
}

// Any sign not above zero subtracts. Adding a line's old commitment of 500 with -1 and its new one
// of 300 with 1 leaves -200 to write.
void CommitmentMoves::add(const Commitment& c, int sign) {
  if (!c.jobID.empty() && !c.committed.isZero()) {
    auto& j = jobs[{c.jobID, c.costCode}];
    j.first += sign > 0 ? c.committed : -c.committed;
    if (c.changeOrderDetail) {
      // Change-order money goes into both figures of the pair, because the second is a part of the
      // first and not an addition to it.
      j.second += sign > 0 ? c.committed : -c.committed;
      changeOrders[c.changeOrderDetail] += sign > 0 ? c.committed : -c.committed;
    }
  }
  if (!c.itemID.empty() && !c.onOrder.isZero()) items[c.itemID] += sign > 0 ? c.onOrder : -c.onOrder;
}

void CommitmentMoves::add(const std::vector<PODetailRecord>& lines, int sign) {
  for (const auto& l : lines) add(commitmentOf(l), sign);
}

// A false return can come after earlier records were already updated, so the caller must abandon
// its unit of work and not commit it. Moves that net to zero are skipped without a read.
bool CommitmentMoves::apply(std::string& failedFile) const {
  Local<JCCostRecord> jcc("JCCost");
  Local<JCCODRecord> cod("JCCOD");
  Local<INMasterRecord> inm("INMaster");
  for (const auto& [key, amounts] : jobs) {
    if (amounts.first.isZero() && amounts.second.isZero()) continue;
    jcc.buf.clear();
    jcc.buf.JobID = key.first;
    jcc.buf.EntryMask = key.second;
    if (!ok(jcc.acc.TryFetch(JCCostRecord::KeyJobCodeType))) continue;   // no budget line: nothing is held
    // The amounts are differences, added to the record just fetched; they never replace its
    // running totals.
    jcc.buf.CommittedCost += amounts.first;
    jcc.buf.COCommittedCost += amounts.second;
    if (!ok(jcc.acc.TryUpdate())) return failedFile = "JCCost", false;
  }
  for (const auto& [id, amount] : changeOrders) {
    if (amount.isZero()) continue;
    cod.buf.clear();
    cod.buf.CODID = id;
    if (!ok(cod.acc.TryFetch(JCCODRecord::KeyCODID))) continue;
    cod.buf.CommittedCost += amount;
    if (!ok(cod.acc.TryUpdate())) return failedFile = "JCCOD", false;
  }
  for (const auto& [id, qty] : items) {
    if (qty.isZero()) continue;
    inm.buf.clear();
    inm.buf.ItemID = id;
    if (!ok(inm.acc.TryFetch(INMasterRecord::KeyItemID))) continue;
    inm.buf.QtyOnOrder += qty;
    if (!ok(inm.acc.TryUpdate())) return failedFile = "INMaster", false;
  }
  return true;
}

}  // namespace twkap::po
