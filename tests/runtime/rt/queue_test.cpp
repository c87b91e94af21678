/*
 * Runs the in-memory queue on a small row type whose named fields let sort orders and key lookups
 * be written as text. The fixture fills the queue in a known order, and ids() reduces it to a list
 * of ids, so a check reads as a sequence of rows. Positions count from 1. Reads, writes and adds
 * share the queue's pointer, which some checks depend on from one call to the next.
 */
#include "rt/queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Row {
  rt::String<20> name;
  uint32_t id = 0;
  rt::Dec<15, 2> amount;
  double rate = 0;

  // The local static is built once, on first use. A queue made without arguments, as in the
  // fixture, finds the field names here.
  static const rt::QueueFields<Row>& queueFields() {
    static const rt::QueueFields<Row> f{{"VQ:VendorName", &Row::name},
                                        {"VQ:VendorID", &Row::id},
                                        {"VQ:Amount", &Row::amount},
                                        {"VQ:Rate", &Row::rate}};
    return f;
  }
};

Row row(const char* name, uint32_t id, const char* amount = "0", double rate = 0) {
  Row r;
  r.name = name;
  r.id = id;
  r.amount = *rt::Decimal::parse(amount);
  r.rate = rate;
  return r;
}

std::vector<uint32_t> ids(const rt::Queue<Row>& q) {
  std::vector<uint32_t> out;
  for (const Row& r : q) out.push_back(r.id);
  return out;
}

class QueueTest : public ::testing::Test {
 protected:
  // Entry order by id is 3, 1, 2, 4, 5. The names differ in case and trailing blanks on purpose,
  // and 10.00 and 10.001 differ only in the third place.
  void SetUp() override {
    for (const Row& r : {row("beta", 3, "10.00"), row("Alpha", 1, "9.99"), row("alpha", 2, "10.00"),
                         row("Gamma", 4, "-1.50"), row("BETA  ", 5, "10.001")})
      q.add(r);
  }
  rt::Queue<Row> q;
};

TEST_F(QueueTest, SortsByTextOrders) {
  struct Case {
    const char* order;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"+VQ:VendorName", {1, 5, 4, 2, 3}},  // case-sensitive: capitals before small letters
      {"+UPPER(VQ:VENDORNAME)", {1, 2, 3, 5, 4}},          // equal names keep their order
      {"-UPPER(vq:vendorname),-VQ:VendorID", {4, 5, 3, 2, 1}},
      {"VQ:Amount, VQ:VendorID", {4, 1, 2, 3, 5}},         // exact decimals: 10.00 < 10.001
      {" - VQ:VendorID ", {5, 4, 3, 2, 1}},
      {"", {3, 1, 2, 4, 5}},                               // no order leaves the rows as they are
  };
  for (const Case& c : cases) {
    // Sorting moves the rows themselves, so they are entered afresh for each case. Otherwise ties
    // and the empty order would show the previous result.
    q.free();
    SetUp();
    q.sort(c.order);
    EXPECT_EQ(ids(q), c.expected) << c.order;
  }
}

TEST_F(QueueTest, BadOrdersAreRefused) {
  for (const char* bad : {"+VQ:Nothing", "UPPER(VQ:VendorName", "+,", "VQ:VendorID,", "UPPER()"})
    EXPECT_THROW(q.sort(bad), std::invalid_argument) << bad;
}

TEST_F(QueueTest, GetPutDeleteByPosition) {
  Row r;
  // Copies row 2 into r and leaves the pointer on it. The failed reads below must change neither,
  // because the put without a position still has to hit row 2.
  EXPECT_EQ(q.get(2, r), 0);
  EXPECT_EQ(r.id, 1u);
  EXPECT_EQ(q.pointer(), 2u);
  for (std::size_t bad : {std::size_t(0), std::size_t(6)}) EXPECT_EQ(q.get(bad, r), rt::kEntryNotFound);
  r.name = "Changed";
  EXPECT_EQ(q.put(r), 0);  // at the pointer
  EXPECT_EQ(q.at(2)->name, "Changed");
  EXPECT_EQ(q.put(9, r), rt::kEntryNotFound);
  EXPECT_EQ(q.remove(1), 0);
  EXPECT_EQ(q.records(), 4u);
  EXPECT_EQ(q.at(1)->id, 1u);
  EXPECT_EQ(q.remove(5), rt::kEntryNotFound);
  q.add(row("first", 9), 1);
  // A position past the end appends.
  q.add(row("last", 10), 99);
  EXPECT_EQ(ids(q), (std::vector<uint32_t>{9, 1, 2, 4, 5, 10}));
  q.free();
  EXPECT_EQ(q.records(), 0u);
  EXPECT_EQ(q.get(1, r), rt::kEntryNotFound);
}

TEST_F(QueueTest, GetByKeyIgnoresTrailingBlanksAndOptionallyCase) {
  // The row carries the key in and receives the found row, so it is reset before a new search.
  Row key;
  key.name = "beta";
  EXPECT_EQ(q.get(key, "VQ:VendorName"), 0);
  EXPECT_EQ(key.id, 3u);
  key = Row{};
  key.name = "BETA";  // the stored "BETA  " matches
  EXPECT_EQ(q.get(key, "VQ:VendorName"), 0);
  EXPECT_EQ(key.id, 5u);
  key = Row{};
  key.name = "ALPHA";
  EXPECT_EQ(q.get(key, "VQ:VendorName"), rt::kEntryNotFound);
  // Two rows match without case; the first one in the queue, id 1, is returned.
  EXPECT_EQ(q.get(key, "UPPER(VQ:VendorName)"), 0);
  EXPECT_EQ(key.id, 1u);
  key = Row{};
  // 10 equals the stored 10.00. Two rows have that amount, so the name decides.
  key.amount = *rt::Decimal::parse("10");
  key.name = "alpha";
  EXPECT_EQ(q.get(key, "VQ:Amount,VQ:VendorName"), 0);
  EXPECT_EQ(key.id, 2u);
}

TEST_F(QueueTest, SortedAddAndPosition) {
  // The parsed order is reused, and the sorted adds and position() expect rows already sorted by
  // it.
  auto order = q.order("+UPPER(VQ:VendorName),-VQ:VendorID");
  q.sort(order);
  q.add(row("ALPHA", 7), order);
  q.add(row("Zeta", 8), order);
  q.add(row("a", 6), order);
  // ALPHA 7 goes before alpha 2 because ids descend within equal names. "a" was added last and
  // came first, hence pointer 1.
  EXPECT_EQ(ids(q), (std::vector<uint32_t>{6, 7, 2, 1, 5, 3, 4, 8}));
  EXPECT_EQ(q.pointer(), 1u);
  EXPECT_EQ(q.position(row("b", 0), order), 5u);
  // Past the last row the answer is records + 1, here 9.
  EXPECT_EQ(q.position(row("zz", 0), order), 9u);
  for (std::size_t i = 1; i < q.records(); ++i) EXPECT_LE(order.compare(*q.at(i), *q.at(i + 1)), 0);
}

TEST(Queue, FieldsCanBeGivenToTheQueue) {
  struct Plain {
    std::string text;
    long n = 0;
  };
  static const rt::QueueFields<Plain> fields{{"T", &Plain::text}, {"N", &Plain::n}};
  rt::Queue<Plain> q(fields);
  q.add({"b  ", 2});
  q.add({"b", 1});
  q.add({"a", 3});
  // "b" and "b  " compare equal, so the descending number puts 2 before 1.
  q.sort("T,-N");
  EXPECT_EQ(q.at(1)->n, 3);
  EXPECT_EQ(q.at(2)->n, 2);
  EXPECT_EQ(q.at(3)->n, 1);
}

}  // namespace
