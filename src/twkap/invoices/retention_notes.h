// The notes and attachments of a retention payment invoice while it is entered: kept as the invoice's notes of the
// batch ("APInvB" under its id), written at once as the user adds, changes or deletes one.
#pragma once

#include <cstdint>
#include <vector>

#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/files.h"

namespace twkap::invoices {

// The invoice's notes, in the order of their key.
std::vector<NotesRecord> retentionNotes(uint32_t invoiceId);
// A note added (given its record id) or changed; false, with the store's error told, when it was
// refused.  A note changed that is no longer on file is left alone.
bool saveRetentionNote(NotesRecord& note, bool insert, Prompts& prompts);
// A note deleted; false, with the store's error told, when it is not on file or was refused.
bool deleteRetentionNote(uint32_t recordId, Prompts& prompts);
// The notes of an invoice never saved go with it.
void dropRetentionNotes(const std::vector<NotesRecord>& notes);

// The invoice's attachments (written at once as the user adds them), in the order of their key.
std::vector<ImagesRecord> retentionAttachments(uint32_t invoiceId);

}  // namespace twkap::invoices
