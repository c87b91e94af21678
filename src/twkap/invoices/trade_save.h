// Storing a trade invoice: the invoice, its lines and the payment rows of a paid invoice are written
// together in one unit of work, or not at all. The form keeps the lines in memory while the user
// edits, so that leaving the form without saving leaves the batch exactly as it was.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

struct TradeEntry {
  APInvBRecord inv;                 // InvoiceID 0: a new invoice, numbered when it is stored
  std::vector<APDetBRecord> lines;  // DetailID 0: a new line
  std::vector<std::string> attach;  // files to attach when the invoice is stored
  std::vector<uint32_t> detach;     // attachments (Images record ids) to remove then
  std::optional<POLink> po;         // the purchase order billed, with this invoice's marks
  std::vector<NotesRecord> notes;   // the invoice's notes (RecordID 0: a new one)
  // Serial numbers typed for lines but not yet on file, registered when the invoice is stored:
  // by line position (kept in step with `lines`) and by purchase-order line (PODetail DetailID).
  std::vector<std::string> lineSerials;
  std::map<uint32_t, std::string> poSerials;
  // The serial rows of multi-unit order lines changed in their reconciliation, by PODetail DetailID:
  // what PODetSer holds for the line once the invoice is stored.
  std::map<uint32_t, std::vector<PODetSerRecord>> poSerialRows;
  // The invoice, its lines and notes as the entry read them (loadTradeEntry) and as it last stored
  // them: each is written back over its row as read, so that a save never lands on a change another
  // station made since (refused, "Record Changed By Another Station", nothing kept).
  AsRead read;
};

// What the entry names besides its vendor (its batch, the order it bills, the jobs and budget lines
// of the invoice and its lines, a subcontract invoice's backcharge to a job), as readNamed keeps them
// and the save compares them.
NamedRecords recordsNamed(const TradeEntry& e);

// The attachments of a stored invoice: Images record id, caption, type, date, stored file.
struct InvoiceAttachment {
  uint32_t recordId = 0;   // 0: a file waiting to be attached
  std::string caption, type, file;
  int32_t date = 0;
};
std::vector<InvoiceAttachment> invoiceAttachments(uint32_t invoiceId);

// The caption of an invoice's new attachment: the file's name with the setting "F", else
// "Invoice #<number> from Vendor (<id>) <name>" (without " #<number>" when there is none), cut to 50.
std::string invoiceAttachmentCaption(const APInvBRecord& inv, const std::string& vendorName, const std::string& setting,
                                     const std::string& file);

// After the store: the waiting files attached (copied into `folder`) and the removed ones deleted
// with their stored copies; false when one of them failed (told to the user).
bool applyAttachments(TradeEntry& e, const std::string& vendorName, const std::string& folder, const std::string& setting);

// The invoice and its lines as stored, each with the row it was read from; false when the invoice is
// not in the batch files.
bool loadTradeEntry(uint32_t invoiceId, TradeEntry& out);

// The sums of the lines (pre-tax, tax, shipping, total with the invoice's GST) carried onto the
// invoice when they differ,
// and the one job of the job lines made the invoice's job.
void totalsFromLines(TradeEntry& e);

// Writes the entry in one unit of work. `failAt`, when given, is asked before each step by name
// ("number", "lines", "reconciliation", "notes", "payments", "invoice", "commit") and a true answer makes that step fail, as a
// failing write would. On failure nothing is kept, the reason is told, and false is answered; the
// entry is left as it was (what its user typed). The invoice, lines and notes the entry read are
// written over their rows as read: one another station changed, deleted or added to since is
// refused with its file and key named.
bool storeTradeEntry(Prompts& prompts, TradeEntry& e, const std::function<bool(const char*)>& failAt = {});

// What an invoice form is told when its save is refused: `why`, that nothing of the save was kept,
// and, when another station saved the invoice since the form read it, that the form still holds what
// its user typed.
std::string invoiceNotSavedText(const std::string& why);

// Many new invoices of one batch stored one after another inside the caller's unit of work (an
// import): what each would do again is done once by the caller inside that unit. The batch is
// checked on file there, and the numbers of the invoices and of their lines are reserved there as
// blocks (TryPrimeAutoIncBlock) and handed out here in turn; a number left over, or none reserved,
// is taken one at a time as entry takes it. The caller's unit holds every write (no unit of the
// invoice's own: a failure of one invoice is the caller's to take back). `fresh`: the caller found
// no batch payment row and no note naming a reserved invoice number, so none is looked for again.
struct StoreRun {
  struct Block {
    uint32_t next = 0, left = 0;
    bool take(uint32_t& id) {
      if (!left) return false;
      id = next++;
      --left;
      return true;
    }
  };
  Block invoices, lines;
  bool fresh = false;
};
bool storeTradeEntry(Prompts& prompts, TradeEntry& e, StoreRun& run);

// Whether the invoice differs from what was opened, field by field as stored (texts without their
// trailing blanks): a changed invoice is what the activity log records.
bool invoiceChanged(const APInvBRecord& opened, const APInvBRecord& now);

}  // namespace twkap::invoices
