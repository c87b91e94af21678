// Stock texts as the rules write them: the kind named, the checks, and a text changed meanwhile by
// another station.
#include "../purchase_orders/fixture.h"
#include "twkap/stock_texts/stock_text_rules.h"

using namespace po_test;
namespace st = twkap::stock_texts;

namespace {

// Drives the stock text rules directly on record buffers. A save or remove answers with an empty
// string when it went through and otherwise with the reason, so each test compares that answer and
// then looks at what the Notes file holds.
class StockTextRules : public Company {
 protected:
  // Counts every row of Notes, stock text or not, so the tests that expect 0 rely on the company
  // starting without notes.
  long stored() {
    db::Buffer<NotesRecord> b("Notes");
    db::Access<NotesRecord> a(b);
    a.Open();
    return a.Records();
  }
};

TEST_F(StockTextRules, TheKindIsTheNamedTextCutToTheField) {
  // The last name has 29 characters and keeps its first 20; a blank name falls back to PODetail.
  for (const auto& [named, kind] : {std::pair<const char*, const char*>{"PODetail", "PODetail"},
                                    {"  PODetail  ", "PODetail"},
                                    {"", "PODetail"},
                                    {"AVeryLongKindNameBeyondTwenty", "AVeryLongKindNameBey"}})
    EXPECT_EQ(st::kindOf(named), kind) << named;
}

TEST_F(StockTextRules, AnIncompleteTextIsNotWritten) {
  db::Buffer<NotesRecord> n("Notes");
  n.Note = "Deliver to gate B.";
  EXPECT_EQ(st::save(n, "PODetail", true), "Please enter a heading for the stock text.");
  n.Heading = "Gate";
  // Spaces alone count as no text.
  n.Note = "   ";
  EXPECT_EQ(st::save(n, "PODetail", true), "Please enter the text of the stock text.");
  EXPECT_EQ(stored(), 0);
}

TEST_F(StockTextRules, ATextChangedElsewhereIsNotOverwritten) {
  db::Buffer<NotesRecord> mine("Notes"), theirs("Notes");
  mine.Heading = "Gate";
  mine.Note = "Deliver to gate B.";
  ASSERT_EQ(st::save(mine, "PODetail", true), "");
  EXPECT_TRUE(st::isStockText(mine, "PODetail"));
  EXPECT_FALSE(st::isStockText(mine, "Other"));
  // Copied after the insert, so both buffers stand for the same stored row; saving theirs then
  // leaves mine out of date.
  theirs = mine;
  theirs.Note = "Deliver to gate C.";
  ASSERT_EQ(st::save(theirs, "PODetail", false), "");
  mine.Note = "Deliver to gate D.";
  mine.Date = rt::date(3, 2, 2020);   // as the form read a text written on another day
  EXPECT_NE(st::save(mine, "PODetail", false).find("changed by another station"), std::string::npos);
  EXPECT_EQ(mine.Note.str(), "Deliver to gate D.") << "what was typed stays to be kept or dropped";
  EXPECT_EQ(mine.Date, rt::date(3, 2, 2020)) << "a refused change is not dated as if it were kept";
  db::Buffer<NotesRecord> b("Notes");
  db::Access<NotesRecord> a(b);
  a.Open();
  // Fetched by key into a separate buffer, so the stored row is compared and not what mine still
  // holds.
  b.RecordID = mine.RecordID;
  ASSERT_EQ(a.TryFetch(NotesRecord::KeyRecordID), db::Level::Benign);
  EXPECT_EQ(b.Note.str(), "Deliver to gate C.");
  // the text deleted elsewhere cannot be deleted again, and a plain note is not a stock text
  ASSERT_EQ(st::remove(theirs), "");
  EXPECT_NE(st::remove(mine), "");
  NotesRecord plain;
  plain.FileName = "POMaster";
  db::Buffer<NotesRecord> other("Notes");
  other = plain;
  EXPECT_EQ(st::remove(other), "This note is not a stock text.");
  EXPECT_EQ(stored(), 0);
}

}  // namespace
