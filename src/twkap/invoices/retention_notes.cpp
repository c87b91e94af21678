/*
 * Reads, saves and deletes the Notes rows of a retention invoice and lists its Images rows. A note
 * belongs to the invoice when its EntityID is the invoice id as text and its FileName is "APInvB".
 * retentionNotes can keep a stamp of each row it reads; a later save or stamped delete takes that
 * stamp back to tell whether the row is still the one that was read.
 */
#include "twkap/invoices/retention_notes.h"

#include <string>

#include "db/file.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

std::vector<NotesRecord> retentionNotes(uint32_t invoiceId, AsRead* read) {
  std::vector<NotesRecord> out;
  if (read) read->clear();
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  n.buf.EntityID = std::to_string(invoiceId);
  n.acc.SetRange(NotesRecord::KeyEntityID, 1);
  // The range covers EntityID alone, so rows of other files with the same number come up too; the
  // FileName test drops them.
  while (n.acc.TryNext() == db::Level::Benign)
    if (n.buf.FileName.str() == "APInvB") {
      out.push_back(n.buf.rec());
      if (read) read->keep(n.buf, n.buf.RecordID);
    }
  return out;
}

bool saveRetentionNote(NotesRecord& note, bool insert, Prompts& prompts, ReadStamp& read) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  if (insert) {
    n.buf.clear();
    if (n.acc.TryPrimeAutoInc() != db::Level::Benign) {
      prompts.tell(errorTail(" Autoincrementing Notes"), "");
      return false;
    }
    // The primed id goes into the caller's note first, because the next line copies the whole note
    // over the buffer and would otherwise lose it.
    note.RecordID = n.buf.RecordID;
    n.buf = note;
    if (n.acc.TryInsert() != db::Level::Benign) {
      prompts.tell("Error Inserting Notes", "");
      return false;
    }
    // The caller gets the new row's stamp, so its next change of this note is checked against what
    // was just written.
    read = stampOf(n.buf);
    return true;
  }
  // over the note as it was read: another station's change or delete since is refused
  if (writeAsRead(n, note, read) != db::Level::Benign) {
    prompts.tell(writeRefusal(n.buf, " Saving") + (changedElsewhere() ? "|The note was not saved; what you typed is still in "
                                                                        "the note.  Cancel it to see the notes as they are now."
                                                                      : ""),
                 "");
    return false;
  }
  read = stampOf(n.buf);
  return true;
}

bool deleteRetentionNote(const NotesRecord& note, ReadStamp read, Prompts& prompts) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  if (deleteAsRead(n, note, read) != db::Level::Benign) {
    prompts.tell(writeRefusal(n.buf, " Deleting"), "");
    return false;
  }
  return true;
}

bool deleteRetentionNote(uint32_t recordId, Prompts& prompts) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.RecordID = recordId;
  // A failed fetch skips the delete, and both failures give the same message.
  if (n.acc.TryFetch(NotesRecord::KeyRecordID) != db::Level::Benign || n.acc.TryDelete() != db::Level::Benign) {
    prompts.tell(errorTail(" Deleting Notes"), "");
    return false;
  }
  return true;
}

void dropRetentionNotes(const std::vector<NotesRecord>& notes) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  for (const auto& r : notes) {
    n.buf.RecordID = r.RecordID;
    // A note already gone is passed over and the loop goes on to the others.
    if (n.acc.TryFetch(NotesRecord::KeyRecordID) == db::Level::Benign) n.acc.TryDelete();
  }
}

std::vector<ImagesRecord> retentionAttachments(uint32_t invoiceId) {
  std::vector<ImagesRecord> out;
  Local<ImagesRecord> i("Images");
  i.acc.Open();
  i.buf.clear();
  i.buf.Type = "APInvB";
  i.buf.NumericID = invoiceId;
  // Type and NumericID are both in the range, so no further test is needed on each row.
  i.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
  while (i.acc.TryNext() == db::Level::Benign) out.push_back(i.buf.rec());
  return out;
}

}  // namespace twkap::invoices
