// The notes of a retention payment invoice in entry: added, changed and deleted at once, and gone
// with an invoice that is never saved.
#include "fixture.h"

#include "twkap/invoices/retention_notes.h"

using namespace invoices_test;
namespace inv = twkap::invoices;

namespace {

using RetentionNotes = Company;

// RecordID is not set here: the save fills it in on the caller's record, and the change and delete
// steps below rely on that number.
NotesRecord noteOf(uint32_t invoice, const char* heading, const char* text) {
  NotesRecord n;
  n.FileName = "APInvB";
  n.EntityID = std::to_string(invoice);
  n.Heading = heading;
  n.Note = text;
  return n;
}

TEST_F(RetentionNotes, AddedChangedDeletedAndDroppedWithTheInvoice) {
  Script s;
  NotesRecord first = noteOf(41, "Release", "half the retention"), second = noteOf(41, "Check", "by hand"), other = noteOf(42, "Other", "x");
  twkap::ReadStamp firstRead, secondRead, otherRead;
  ASSERT_TRUE(inv::saveRetentionNote(first, true, s, firstRead));
  ASSERT_TRUE(inv::saveRetentionNote(second, true, s, secondRead));
  ASSERT_TRUE(inv::saveRetentionNote(other, true, s, otherRead));
  // Shares EntityID 41 with the invoice's notes and differs in FileName, so the count of 2 below
  // holds only if the lookup matches both fields.
  NotesRecord ofAnOrder = noteOf(41, "Order", "a purchase order's note of the same number");
  ofAnOrder.FileName = "POMaster";
  twkap::ReadStamp orderRead;
  ASSERT_TRUE(inv::saveRetentionNote(ofAnOrder, true, s, orderRead));
  EXPECT_NE(first.RecordID, second.RecordID);
  ASSERT_EQ(inv::retentionNotes(41).size(), 2u);

  // Edits the record the first save filled in and passes firstRead back with it, so this save
  // updates that row instead of adding a third note.
  first.Note = "all of the retention";
  ASSERT_TRUE(inv::saveRetentionNote(first, false, s, firstRead));
  EXPECT_EQ(inv::retentionNotes(41)[0].Note.str(), "all of the retention");

  ASSERT_TRUE(inv::deleteRetentionNote(second.RecordID, s));
  EXPECT_EQ(inv::retentionNotes(41).size(), 1u);
  EXPECT_FALSE(inv::deleteRetentionNote(second.RecordID, s)) << "a note no longer on file";
  EXPECT_TRUE(s.saw("")) << "its error told";

  // Takes the notes themselves, not an invoice number: by now the list for 41 holds just the first
  // note.
  inv::dropRetentionNotes(inv::retentionNotes(41));
  EXPECT_TRUE(inv::retentionNotes(41).empty());
  EXPECT_EQ(inv::retentionNotes(42).size(), 1u) << "another invoice's notes stay";
}

}  // namespace
