// Receiving PO lines into inventory: on-hand, on-order, bins, receipts and serial numbers.
#include <map>

#include "failures.h"
#include "fixture.h"

using namespace po_test;

namespace {

using Receiving = Company;

TEST_F(Receiving, StockMovesExactlyAndTheDeletionTakesItBack) {
  // 2 boxes of 12.5 bolts each, four-decimal quantities
  const uint32_t id = newPO({itemLine("BOLT", "2", "25", 30)});
  const uint32_t line = po::linesOf(id)[0].DetailID;
  EXPECT_EQ(stored().onOrder["BOLT"], dec("25"));
  ASSERT_TRUE(po::receiveLine(line, dec("0.0125"), "YARD", "B7", {}));
  EXPECT_EQ(onHand("BOLT"), dec("0.1563"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B7"), dec("0.1563")) << "a new bin starts from nothing";
  EXPECT_EQ(po::linesOf(id)[0].ReceiptDate, rt::today()) << "a receipt dates the line";
  EXPECT_EQ(stored(), expected());
  ASSERT_TRUE(po::receiveLine(line, dec("1"), "YARD", "B7", {}));
  EXPECT_EQ(binStock("BOLT", "YARD", "B7"), dec("12.6563"));
  std::size_t rows = 0;
  for (auto& i : all<INItemRecord>("INItem"))
    rows += i.ItemID.str() == "BOLT" && i.LocationID.str() == "YARD" && i.BinID.str() == "B7";
  EXPECT_EQ(rows, 1u) << "a bin on file is added to, not written again";
  EXPECT_EQ(all<INPurchRecord>("INPurch").size(), 2u);
  EXPECT_EQ(stored(), expected());

  // a job line received moves no stock: no receipt, no bin
  const uint32_t job = po::linesOf(newPO({jobLine("1001", "010100L", "10", 12.5)}))[0].DetailID;
  const std::size_t bins = all<INItemRecord>("INItem").size();
  ASSERT_TRUE(po::receiveLine(job, dec("4"), "YARD", "B9", {}));
  EXPECT_EQ(all<INPurchRecord>("INPurch").size(), 2u) << "a job line writes no receipt";
  EXPECT_EQ(all<INItemRecord>("INItem").size(), bins) << "a job line fills no bin";
  EXPECT_EQ(stored(), expected());

  ASSERT_TRUE(po::deletePO(id));
  EXPECT_EQ(onHand("BOLT"), dec("0"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B7"), dec("0"));
  EXPECT_TRUE(all<INPurchRecord>("INPurch").empty());
  EXPECT_EQ(stored().onOrder["BOLT"], dec("0"));
}

// Stock received and invoiced since is bought: deleting its PO takes nothing back out, and its
// receipt stays.
TEST_F(Receiving, ADeletedPOLeavesTheStockItsInvoicesBilled) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30)});
  ASSERT_TRUE(po::receiveLine(po::linesOf(id)[0].DetailID, dec("2"), "YARD", "B7", {}));
  ASSERT_TRUE(po::savePackingSlipTotals(id));
  invoice(id, 0, "2");
  ASSERT_TRUE(po::linesOf(id)[0].QtyRcvdNotInvoiced.isZero()) << "the invoice billed what was received";
  EXPECT_EQ(onHand("BOLT"), dec("24"));
  ASSERT_TRUE(po::deletePO(id));
  EXPECT_EQ(onHand("BOLT"), dec("24"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B7"), dec("24"));
  EXPECT_EQ(all<INPurchRecord>("INPurch").size(), 1u);
  EXPECT_EQ(stored(), expected());
}

TEST_F(Receiving, ALineDeletedFromThePOTakesItsReceivedStockBackOut) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30), jobLine("1001", "010100L", "1", 10)});
  auto lines = po::linesOf(id);
  ASSERT_TRUE(po::receiveLine(lines[0].DetailID, dec("1"), "YARD", "B7", {}));
  EXPECT_EQ(onHand("BOLT"), dec("12"));
  // another PO's receipt of the same item is not the removed line's to take back
  const uint32_t other = po::linesOf(newPO({itemLine("BOLT", "2", "24", 30)}))[0].DetailID;
  ASSERT_TRUE(po::receiveLine(other, dec("1"), "YARD", "B3", {}));
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(id, h));
  std::vector<PODetailRecord> rest = {po::linesOf(id)[1]};
  ASSERT_TRUE(po::savePO(h, rest, false, 0).ok);
  EXPECT_EQ(onHand("BOLT"), dec("12"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B7"), dec("0"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B3"), dec("12")) << "the other PO's receipt stays";
  const auto left = all<INPurchRecord>("INPurch");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].PODetailID, other);
  EXPECT_EQ(stored(), expected());
  EXPECT_EQ(stored().onOrder["BOLT"], dec("12"));

  // a serial-numbered line removed takes its serial links with it, and only its own
  const uint32_t pipes = newPO({itemLine("PIPE", "2", "2", 40), jobLine("1001", "010100L", "1", 10)});
  const uint32_t otherPipe = po::linesOf(newPO({itemLine("PIPE", "1", "1", 40)}))[0].DetailID;
  ASSERT_TRUE(po::receiveLine(otherPipe, dec("1"), "", "", {"Q1"}));
  ASSERT_TRUE(po::receiveLine(po::linesOf(pipes)[0].DetailID, dec("2"), "", "", {"P1", "P2"}));
  ASSERT_EQ(all<PODetSerRecord>("PODetSer").size(), 3u);
  POMasterRecord ph;
  ASSERT_TRUE(po::readPO(pipes, ph));
  std::vector<PODetailRecord> jobOnly = {po::linesOf(pipes)[1]};
  ASSERT_TRUE(po::savePO(ph, jobOnly, false, 0).ok);
  const auto links = all<PODetSerRecord>("PODetSer");
  ASSERT_EQ(links.size(), 1u) << "the removed line's serial link goes with it";
  EXPECT_EQ(links[0].DetailID, otherPipe);
  EXPECT_EQ(onHand("PIPE"), dec("1"));
  EXPECT_EQ(stored(), expected());
}

TEST_F(Receiving, OverReceiptCountsWhatWasInvoiced) {
  const uint32_t id = newPO({itemLine("BOLT", "10", "10", 1)});
  auto l = po::linesOf(id)[0];
  l.QtyInvoiced = dec("8");
  l.AmountInvoiced = dec("8");
  l.Reconciliation = 1;
  ASSERT_TRUE(po::changeLines(id, {l}));
  EXPECT_FALSE(po::receiveLine(l.DetailID, dec("3"), "", "", {}));
  EXPECT_EQ(shown.back(), "PO Over Reconciled");
  EXPECT_EQ(onHand("BOLT"), dec("0"));
  ASSERT_TRUE(po::receiveLine(l.DetailID, dec("2"), "", "", {}));
  EXPECT_EQ(onHand("BOLT"), dec("2"));
  EXPECT_EQ(binStock("BOLT", "MAIN", "A1"), dec("2"));
  EXPECT_EQ(stored().onOrder["BOLT"], dec("0"));

  // 3 boxes making 10 in stock, the first invoiced (3.3333 of the 10): the boxes received after it
  // make up the rest, 3.3334 and 3.3333, so that the line's pieces add up to its 10 whole
  const uint32_t thirds = newPO({itemLine("BOLT", "3", "10", 1)});
  auto t = po::linesOf(thirds)[0];
  t.QtyInvoiced = dec("1");
  t.AmountInvoiced = dec("1");
  t.Reconciliation = 1;
  ASSERT_TRUE(po::changeLines(thirds, {t}));
  ASSERT_TRUE(po::receiveLine(t.DetailID, dec("1"), "", "", {}));
  EXPECT_EQ(onHand("BOLT"), dec("5.3334")) << "2 before, and 3.3334";
  ASSERT_TRUE(po::receiveLine(t.DetailID, dec("1"), "", "", {}));
  EXPECT_EQ(onHand("BOLT"), dec("8.6667")) << "and 3.3333";
  EXPECT_EQ(stored(), expected());
}

TEST_F(Receiving, SerialNumbersOnePerUnitAndPerItem) {
  const uint32_t id = newPO({itemLine("PIPE", "3", "3", 40)});
  const uint32_t line = po::linesOf(id)[0].DetailID;
  struct Case {
    std::vector<std::string> serials;
    const char* title;
  };
  for (const Case& c : std::vector<Case>{{{"S1"}, "Not Enough Serial Numbers"}, {{"S1", "S2", "S3"}, "Too Many Serial Numbers"}}) {
    EXPECT_FALSE(po::receiveLine(line, dec("2"), "", "", c.serials));
    EXPECT_EQ(shown.back(), c.title);
  }
  EXPECT_FALSE(po::receiveLine(line, dec("1"), "", "", {}));
  EXPECT_EQ(shown.back(), "No Serial Number");
  // Serial-numbered units come whole: 1.5 with one number is refused and receives nothing
  EXPECT_FALSE(po::receiveLine(line, dec("1.5"), "", "", {"S9"}));
  EXPECT_EQ(shown.back(), "Serial Numbers");
  EXPECT_TRUE(all<INPurchRecord>("INPurch").empty());
  EXPECT_TRUE(all<PODetSerRecord>("PODetSer").empty());
  EXPECT_EQ(stored().onOrder["PIPE"], dec("3"));
  // The same number already on another item is another serial
  INSerialRecord other;
  other.SerialNo = "S1";
  other.ItemID = "BOLT";
  put("INSerial", other);
  ASSERT_TRUE(po::receiveLine(line, dec("2"), "", "", {"S1", "S2"}));
  const auto serials = all<INSerialRecord>("INSerial");
  ASSERT_EQ(serials.size(), 3u);
  EXPECT_EQ(serials[1].ItemID.str(), "PIPE");
  EXPECT_NE(serials[1].SerialID, serials[0].SerialID);
  EXPECT_EQ(all<PODetSerRecord>("PODetSer").size(), 2u);
  EXPECT_EQ(onHand("PIPE"), dec("2"));
  EXPECT_EQ(stored().onOrder["PIPE"], dec("1"));
  // a whole quantity typed with decimals ("1.0") is a whole unit; a number this item already has on
  // file is that serial again, not a new one
  INSerialRecord again;
  again.SerialNo = "S4";
  again.ItemID = "PIPE";
  again.SerialID = 50;
  put("INSerial", again);
  const uint32_t s4 = 50;
  const std::size_t before = shown.size();
  ASSERT_TRUE(po::receiveLine(line, dec("1.0"), "", "", {"S4"}));
  EXPECT_EQ(shown.size(), before);
  EXPECT_EQ(onHand("PIPE"), dec("3"));
  EXPECT_EQ(all<INSerialRecord>("INSerial").size(), 4u) << "S4 of PIPE was on file";
  const auto links = all<PODetSerRecord>("PODetSer");
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links.back().SerialID, s4);
  EXPECT_EQ(po::linesOf(id)[0].SerialID, s4) << "a receipt of one serial number names it on the line";
  EXPECT_EQ(all<INPurchRecord>("INPurch").back().SerialID, s4);
}

// A lowering takes back the stock its own pieces converted to: 3 ordered of 10 units received 1 and 1
// (3.3333 and 3.3334), lowered by 1 takes 3.3334 back, then 3.3333.
TEST_F(Receiving, ALoweringTakesBackWhatItsPiecesConvertedTo) {
  struct Clock {
    ~Clock() { rt::clearTestClock(); }
  } clock;
  const rt::Date received = rt::date(3, 2, 2026);
  rt::setTestClock(received, rt::time(10, 0));
  const uint32_t id = newPO({itemLine("BOLT", "3", "10", 30)});
  const uint32_t line = po::linesOf(id)[0].DetailID;
  ASSERT_TRUE(po::receiveLine(line, dec("1"), "YARD", "B1", {}));
  ASSERT_TRUE(po::receiveLine(line, dec("1"), "YARD", "B1", {}));
  EXPECT_EQ(onHand("BOLT"), dec("6.6667"));
  // lowered on a later day: the line keeps the day it was received
  rt::setTestClock(received + 5, rt::time(10, 0));
  ASSERT_TRUE(po::receiveLine(line, dec("-1"), "", "", {}));
  EXPECT_EQ(po::linesOf(id)[0].ReceiptDate, received);
  EXPECT_EQ(onHand("BOLT"), dec("3.3333"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B1"), dec("3.3333"));
  ASSERT_TRUE(po::receiveLine(line, dec("-1"), "", "", {}));
  EXPECT_EQ(onHand("BOLT"), dec("0"));
  EXPECT_EQ(stored(), expected());
}

TEST_F(Receiving, ReceiptsCarryTheirCostAtTheLinePrice) {
  const uint32_t id = newPO({itemLine("BOLT", "4", "48", 30), itemLine("PIPE", "2", "2", 40)});
  const auto lines = po::linesOf(id);
  ASSERT_TRUE(po::receiveLine(lines[0].DetailID, dec("1.5"), "", "", {}));
  ASSERT_TRUE(po::receiveLine(lines[1].DetailID, dec("2"), "", "", {"P1", "P2"}));
  const auto receipts = all<INPurchRecord>("INPurch");
  ASSERT_EQ(receipts.size(), 3u);
  EXPECT_EQ(Decimal(receipts[0].Quantity), dec("18"));
  EXPECT_EQ(Decimal(receipts[0].Cost), dec("45")) << "1.5 boxes at 30";
  // the price is the line's, per the line's unit: a box at 30, not a bolt
  for (const auto& r : receipts) {
    const PODetailRecord& l = r.ItemID.str() == "BOLT" ? lines[0] : lines[1];
    EXPECT_EQ(r.UnitName.str(), l.UnitName.str()) << r.ItemID.str();
    EXPECT_EQ(r.UnitPrice, l.UnitPrice) << r.ItemID.str();
  }
  for (int i : {1, 2}) EXPECT_EQ(Decimal(receipts[std::size_t(i)].Cost), dec("40")) << "one serial-numbered unit";
}

// The packing slip's OK stores the subtotal of the lines and keeps the PO's taxes and freight (in
// Canada its GST and PST).
TEST_F(Receiving, PackingSlipTotalsKeepTaxesAndFreight) {
  PODetailRecord text;   // a text line counts nothing, whatever total it holds
  text.TextFlag = 1;
  text.Text = "Deliver to the rear gate";
  text.TotalAmount = dec("500");
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30), text});
  change<POMasterRecord>("POMaster", [&](const POMasterRecord& r) { return r.POID == id; }, [](POMasterRecord& r) {
    r.PreTaxAmount = dec("50");   // a stale subtotal
    r.TaxAmount = dec("4.80");
    r.FreightAmount = dec("7");
    r.DiscountAmount = dec("3");   // GST
    r.OtherCharges = dec("4.20");  // PST
  });
  for (auto [canada, total] : {std::pair{0, "71.80"}, std::pair{1, "67.20"}}) {
    twk_test::setCompanyModes(canada != 0);
    ASSERT_TRUE(po::savePackingSlipTotals(id));
    POMasterRecord h;
    ASSERT_TRUE(po::readPO(id, h));
    EXPECT_EQ(Decimal(h.PreTaxAmount), dec("60"));
    EXPECT_EQ(Decimal(h.POAmount), dec(total)) << "Canada " << canada;
    EXPECT_EQ(po::packingSlipTotal(h, dec("60")), dec(total));
  }
  EXPECT_EQ(stored(), expected());
}

// A packing slip lowered takes the stock back out of the line's latest receipts and their bins.
TEST_F(Receiving, ALoweredPackingSlipTakesStockBackFromItsBins) {
  const uint32_t id = newPO({itemLine("BOLT", "4", "48", 30), itemLine("PIPE", "2", "2", 40)});
  const auto lines = po::linesOf(id);
  const uint32_t bolts = lines[0].DetailID;
  ASSERT_TRUE(po::receiveLine(bolts, dec("2"), "YARD", "B1", {}));
  ASSERT_TRUE(po::receiveLine(bolts, dec("1"), "YARD", "B2", {}));
  // received: the item's quantity received; cost: what the receipts left still cost (2 boxes at 30.00
  // in B1 and 1 in B2, each kept at its share of its own cost)
  struct Step {
    const char* change;
    bool taken;
    const char *onHand, *b1, *b2;
    std::size_t receipts;
    const char *received, *cost;
  };
  for (const Step& c : {Step{"-0.5", true, "30", "24", "6", 2, "30", "75"}, Step{"-1", true, "18", "18", "0", 1, "18", "45"},
                        Step{"-2", false, "18", "18", "0", 1, "18", "45"}, Step{"-1.5", true, "0", "0", "0", 0, "0", "0"}}) {
    EXPECT_EQ(po::receiveLine(bolts, dec(c.change), "", "", {}), c.taken) << c.change;
    EXPECT_EQ(onHand("BOLT"), dec(c.onHand)) << c.change;
    Decimal received(-999), cost;
    for (auto& i : all<INMasterRecord>("INMaster"))
      if (i.ItemID.str() == "BOLT") received = Decimal(i.QtyReceived);
    for (auto& r : all<INPurchRecord>("INPurch")) cost += Decimal(r.Cost);
    EXPECT_EQ(received, dec(c.received)) << c.change;
    EXPECT_EQ(cost, dec(c.cost)) << c.change;
    EXPECT_EQ(binStock("BOLT", "YARD", "B1"), dec(c.b1)) << c.change;
    EXPECT_EQ(binStock("BOLT", "YARD", "B2"), dec(c.b2)) << c.change;
    EXPECT_EQ(all<INPurchRecord>("INPurch").size(), c.receipts) << c.change;
    EXPECT_EQ(stored(), expected()) << c.change;
  }
  EXPECT_EQ(shown.back(), "Invalid Quantity") << "no more taken back than was received";
  EXPECT_EQ(stored().onOrder["BOLT"], dec("48"));

  // a receipt of another PO's line is not this line's to take back; nothing changed writes nothing
  const uint32_t other = po::linesOf(newPO({itemLine("BOLT", "2", "24", 30)}))[0].DetailID;
  ASSERT_TRUE(po::receiveLine(bolts, dec("1"), "YARD", "B1", {}));
  EXPECT_FALSE(po::receiveLine(bolts, dec("4"), "YARD", "B1", {})) << "1 received and 4 more is more than the 4 ordered";
  EXPECT_EQ(shown.back(), "PO Over Reconciled");
  EXPECT_FALSE(po::receiveLine(999999, dec("1"), "YARD", "B1", {})) << "a line no longer on file receives nothing";
  ASSERT_TRUE(po::receiveLine(other, dec("1"), "YARD", "B3", {}));
  EXPECT_TRUE(po::receiveLine(bolts, dec("0"), "YARD", "B1", {}));
  EXPECT_EQ(all<INPurchRecord>("INPurch").size(), 2u) << "nothing received, no receipt";
  ASSERT_TRUE(po::receiveLine(bolts, dec("-1"), "", "", {}));
  EXPECT_EQ(binStock("BOLT", "YARD", "B1"), dec("0"));
  EXPECT_EQ(binStock("BOLT", "YARD", "B3"), dec("12"));
  EXPECT_EQ(all<INPurchRecord>("INPurch").size(), 1u);
  EXPECT_EQ(stored(), expected());
  ASSERT_TRUE(po::receiveLine(other, dec("-1"), "", "", {}));

  ASSERT_TRUE(po::receiveLine(lines[1].DetailID, dec("1"), "", "", {"P1"}));
  EXPECT_FALSE(po::receiveLine(lines[1].DetailID, dec("-1"), "", "", {}));
  EXPECT_EQ(shown.back(), "Serial Numbers") << "serial-numbered units stay received";
  EXPECT_EQ(onHand("PIPE"), dec("1"));
}

// A receipt is one unit of work: whichever of its writes fails (the line, the serial numbers and
// their links, the receipt, the stock, the bins, the running figures), the company is left as it
// was and says what failed.
TEST_F(Receiving, AFailedWriteLeavesNothingOfTheReceipt) {
  const uint32_t id = newPO({itemLine("BOLT", "4", "48", 30), itemLine("PIPE", "3", "3", 40)});
  const auto lines = po::linesOf(id);
  ASSERT_TRUE(po::receiveLine(lines[0].DetailID, dec("1"), "YARD", "B1", {}));
  twk_test::failAtEveryStep("receiving into a bin", path(), [&] { po::receiveLine(lines[0].DetailID, dec("2"), "YARD", "B1", {}); });
  twk_test::failAtEveryStep("taking stock back from a bin", path(), [&] { po::receiveLine(lines[0].DetailID, dec("-1"), "", "", {}); });
  twk_test::failAtEveryStep("receiving serial numbers", path(), [&] { po::receiveLine(lines[1].DetailID, dec("2"), "", "", {"S1", "S2"}); });
  EXPECT_EQ(onHand("BOLT"), dec("12"));
  EXPECT_EQ(all<PODetSerRecord>("PODetSer").size(), 0u);
  EXPECT_EQ(stored(), expected());
}

}  // namespace

namespace {
// A PO saved from what was opened keeps what a receipt wrote on a line left as it was opened, and a
// line removed meanwhile stays removed; a line changed in the form that a receipt changed or another
// station removed meanwhile is refused.
TEST_F(Receiving, ASaveKeepsWhatWasReceivedWhileThePOWasOpen) {
  const uint32_t id = newPO({itemLine("BOLT", "2", "24", 30)});
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(id, h));
  const POMasterRecord headOpened = h;
  const std::vector<PODetailRecord> opened = po::linesOf(id);
  std::vector<PODetailRecord> lines = opened;
  ASSERT_TRUE(po::receiveLine(opened[0].DetailID, dec("1"), "YARD", "B1", {}));
  ASSERT_TRUE(po::savePO(h, lines, false, 0, &opened, &headOpened).ok);
  EXPECT_EQ(Decimal(po::linesOf(id)[0].QtyRcvdNotInvoiced), dec("1"));
  EXPECT_EQ(stored(), expected());
  // the line changed in the form while a receipt was written on it: refused, the receipt kept
  ASSERT_TRUE(po::readPO(id, h));
  const POMasterRecord headAgain = h;
  const std::vector<PODetailRecord> openedAgain = po::linesOf(id);
  lines = openedAgain;
  lines[0].Description = "Bolts, galvanized";
  ASSERT_TRUE(po::receiveLine(openedAgain[0].DetailID, dec("1"), "YARD", "B1", {}));
  EXPECT_FALSE(po::savePO(h, lines, false, 0, &openedAgain, &headAgain).ok);
  const PODetailRecord kept = po::linesOf(id)[0];
  EXPECT_EQ(Decimal(kept.QtyRcvdNotInvoiced), dec("2"));
  EXPECT_EQ(rt::clip(kept.Description.str()), rt::clip(openedAgain[0].Description.str()));
  EXPECT_EQ(stored(), expected());

  // a received line removed at another station while the PO was open: changed in the form, the save
  // is refused; left as it was opened, it stays removed with its receipt, and the rest is saved
  // (a PO before it, so that no line's number is its PO's; the other lines are swapped there as well)
  newPO({itemLine("PIPE", "1", "1", 40), itemLine("PIPE", "1", "1", 40)});
  const uint32_t two = newPO({itemLine("BOLT", "2", "24", 30), itemLine("PIPE", "2", "2", 40), itemLine("PIPE", "1", "1", 40)});
  ASSERT_TRUE(po::readPO(two, h));
  const POMasterRecord headTwo = h;
  const std::vector<PODetailRecord> openedTwo = po::linesOf(two);
  ASSERT_TRUE(po::receiveLine(openedTwo[0].DetailID, dec("1"), "YARD", "B2", {}));
  {
    POMasterRecord there;
    ASSERT_TRUE(po::readPO(two, there));
    const POMasterRecord thereOpened = there;
    const std::vector<PODetailRecord> thereLines = po::linesOf(two);
    std::vector<PODetailRecord> left{thereLines[2], thereLines[1]};
    ASSERT_TRUE(po::savePO(there, left, false, 0, &thereLines, &thereOpened).ok);
  }
  EXPECT_EQ(binStock("BOLT", "YARD", "B2"), dec("0"));
  std::vector<PODetailRecord> changed = openedTwo;
  changed[0].Description = "Bolts, galvanized";
  EXPECT_FALSE(po::savePO(h, changed, false, 0, &openedTwo, &headTwo).ok);
  std::vector<PODetailRecord> unchanged = openedTwo;
  unchanged[1].Description = "Pipe, black";
  ASSERT_TRUE(po::savePO(h, unchanged, false, 0, &openedTwo, &headTwo).ok);
  std::map<uint32_t, std::string> now;
  for (const auto& l : po::linesOf(two)) now[l.DetailID] = rt::clip(l.Description.str());
  ASSERT_EQ(now.size(), 2u) << "the removed line is not made again";
  EXPECT_EQ(now[openedTwo[1].DetailID], "Pipe, black");
  EXPECT_EQ(now[openedTwo[2].DetailID], rt::clip(openedTwo[2].Description.str()));
  EXPECT_EQ(binStock("BOLT", "YARD", "B2"), dec("0"));
  EXPECT_EQ(stored(), expected());
}
}  // namespace
