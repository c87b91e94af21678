// The notes and attachments of a retention payment invoice while it is entered: kept as the invoice's notes of the
// batch ("APInvB" under its id), written at once as the user adds, changes or deletes one.
#pragma once

#include <cstdint>
#include <vector>

#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

// The invoice's notes, in the order of their key; `read` keeps the row each was read from.
std::vector<NotesRecord> retentionNotes(uint32_t invoiceId, AsRead* read = nullptr);
// A note added (given its record id) or changed over the row it was read from (`read`: the row
// written afterwards); false, with the store's error told, when it was refused: a note another
// station changed or deleted since it was read is never written over.
bool saveRetentionNote(NotesRecord& note, bool insert, Prompts& prompts, ReadStamp& read);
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
