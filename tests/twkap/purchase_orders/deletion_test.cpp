// Deleting and duplicating orders, by the routines every window and station calls: what each checks
// itself, what goes with a deleted order, and what a copy starts from.
#include <fstream>

#include "fixture.h"
#include "twkap/vendors/vendor_form_logic.h"

using namespace po_test;

namespace {

using Deletion = Company;

// The deletion refuses an order an unposted invoice reconciles, and one another station changed
// since it was read; each keeps the order, its lines and its committed cost as they were.
TEST_F(Deletion, TheRoutineRefusesAnOrderBeingReconciledOrChangedSinceRead) {
  struct Case {
    const char* name;
    std::function<void(uint32_t)> meanwhile;
    const char* told;
  };
  const Case cases[] = {
      {"an invoice in its batch reconciles it", [](uint32_t id) { invoice(id, 0, "1", false); }, "Purchase Order Cannot Be Deleted"},
      {"changed by another station since read", [](uint32_t id) {
         POMasterRecord h;
         ASSERT_TRUE(po::readPO(id, h));
         h.ShipVia = "Changed elsewhere";
         auto lines = po::linesOf(id);
         ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
       }, "Record Changed By Another Station Deleting POMaster"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = newPO({jobLine("1001", "010100L", "10", 12.5), jobLine("1002", "020200M", "1", 40)});
    POMasterRecord asRead;
    ReadStamp read;
    ASSERT_TRUE(po::readPO(id, asRead, &read));
    c.meanwhile(id);
    const Figures before = stored();
    shown.clear();
    EXPECT_FALSE(po::deletePO(asRead, read));
    POMasterRecord still;
    EXPECT_TRUE(po::readPO(id, still));
    EXPECT_EQ(po::linesOf(id).size(), 2u);
    EXPECT_EQ(stored(), before) << show(stored());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().rfind(c.told, 0), 0u) << shown.back();
  }
}

// A deleted order's attachments go with it; another order's stay.
TEST_F(Deletion, AnOrdersAttachmentsGoWithIt) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  const uint32_t other = newPO({jobLine("1001", "010100L", "1", 10)});
  const std::string folder = (std::filesystem::path(DataPath.str()) / "attachments").string();
  std::filesystem::create_directories(folder);
  const std::string quote = (std::filesystem::path(DataPath.str()) / "quote.pdf").string();
  std::ofstream(quote) << "%PDF-1.4 quote";
  for (uint32_t owner : {id, id, other}) ASSERT_TRUE(attachFile("POMaster", owner, quote, folder, "Quote", rt::today(), 0));
  ASSERT_EQ(po::attachmentsOf(id).size(), 2u);
  ASSERT_TRUE(po::deletePO(id));
  EXPECT_TRUE(po::attachmentsOf(id).empty());
  EXPECT_EQ(po::attachmentsOf(other).size(), 1u);
}

// A copy of an order starts afresh: new id and number, the dates given, nothing paid, attached,
// received, invoiced or reconciled, whatever the order it is copied from had.
TEST_F(Deletion, ACopyStartsFromNothingReceivedInvoicedOrReconciled) {
  const uint32_t source = newPO({itemLine("BOLT", "2", "24", 30), jobLine("1001", "010100L", "10", 12.5)});
  ASSERT_TRUE(po::receiveLine(po::linesOf(source)[0].DetailID, dec("1"), "YARD", "B7", {}));
  ASSERT_TRUE(po::savePackingSlipTotals(source));
  invoice(source, 1, "4");
  change<POMasterRecord>("POMaster", [source](const POMasterRecord& r) { return r.POID == source; }, [](POMasterRecord& r) {
    r.PaidDate = rt::today() - 3;
    r.Attachments = 1;
  });
  change<PODetailRecord>("PODetail", [source](const PODetailRecord& r) { return r.POID == source; }, [](PODetailRecord& r) {
    r.SerialID = 7;
    r.ReceiptDate = rt::today() - 2;
  });
  po::DuplicateDates d;
  d.issue = rt::today();
  d.deliverAfter = rt::today() + 1;
  d.delivery = rt::today() + 14;
  d.deadline = rt::today() + 20;
  const uint32_t copy = po::duplicatePO(source, "COPY-1", d);
  ASSERT_NE(copy, 0u);
  ASSERT_NE(copy, source);
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(copy, h));
  EXPECT_EQ(rt::clip(h.PONumber.str()), "COPY-1");
  EXPECT_EQ(h.IssueDate, d.issue);
  EXPECT_EQ(h.DeliverAfterDate, d.deliverAfter);
  EXPECT_EQ(h.DeliveryDate, d.delivery);
  EXPECT_EQ(h.DeadlineDate, d.deadline);
  EXPECT_EQ(h.PreparedDate, rt::today());
  EXPECT_EQ(h.PaidDate, 0);
  EXPECT_EQ(h.Attachments, 0);
  const auto lines = po::linesOf(copy);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    SCOPED_TRACE(l.DetailType.str());
    EXPECT_TRUE(Decimal(l.QtyRcvdNotInvoiced).isZero());
    EXPECT_TRUE(Decimal(l.QtyInvoiced).isZero());
    EXPECT_TRUE(Decimal(l.AmountInvoiced).isZero());
    EXPECT_EQ(l.Reconciliation, 0);
    EXPECT_EQ(l.SerialID, 0u);
    EXPECT_EQ(l.ReceiptDate, 0);
  }
  EXPECT_EQ(po::linesOf(source).size(), 2u) << "the source keeps its lines";
  EXPECT_EQ(stored(), expected()) << show(stored());
}

// Changing some lines of an order rewrites those lines alone.
TEST_F(Deletion, ChangedLinesReplaceOnlyTheirOwn) {
  const uint32_t id = newPO({itemLine("BOLT", "10", "10", 1), jobLine("1001", "010100L", "10", 12.5)});
  auto lines = po::linesOf(id);
  auto l = lines[0];
  l.QtyInvoiced = dec("8");
  l.AmountInvoiced = dec("8");
  l.Reconciliation = 1;
  ASSERT_TRUE(po::changeLines(id, {l}));
  const auto after = po::linesOf(id);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(Decimal(after[0].QtyInvoiced), dec("8"));
  EXPECT_EQ(after[1].DetailID, lines[1].DetailID);
  EXPECT_EQ(rt::clip(after[1].JobID.str()), "1001");
  EXPECT_TRUE(Decimal(after[1].QtyInvoiced).isZero());
  EXPECT_EQ(after[1].Reconciliation, 0);
}

}  // namespace
