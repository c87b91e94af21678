// The notes and attachments of a retention payment invoice while it is entered: kept as the invoice's notes of the
// batch ("APInvB" under its id), written at once as the user adds, changes or deletes one.
#pragma once

#include <cstdint>
#include <vector>

#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

// The invoice's notes, in the order of their key; `read`, when given, keeps the row each was read
// from (by RecordID).
std::vector<NotesRecord> retentionNotes(uint32_t invoiceId, AsRead* read = nullptr);
// A note added (given its record id) or changed; false, with the store's error told, when it was
// refused.  A change with `read` (the row the form read the note from) is written over it: one
// another station changed or deleted since is refused, named. Without it, a note changed that is no
// longer on file is left alone.
bool saveRetentionNote(NotesRecord& note, bool insert, Prompts& prompts, const ReadStamp* read = nullptr);
// A note deleted as the form read it (`note`, `read`): one another station changed or deleted since
// is refused, named (told), and nothing is deleted.
bool deleteRetentionNote(const NotesRecord& note, ReadStamp read, Prompts& prompts);
// The note numbered `recordId`, as stored now, deleted; false, with the store's error told, when it
// is not on file or was refused.
bool deleteRetentionNote(uint32_t recordId, Prompts& prompts);
// The notes of an invoice never saved go with it.
void dropRetentionNotes(const std::vector<NotesRecord>& notes);

// The invoice's attachments (written at once as the user adds them), in the order of their key.
std::vector<ImagesRecord> retentionAttachments(uint32_t invoiceId);

}  // namespace twkap::invoices
