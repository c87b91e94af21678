// Invoices moved and copied between batches, repeating batches advanced and invoice dates changed.
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/batch_work.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "db/file.h"
#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/files.h"
#include "twkap/shared/company_settings.h"
namespace twkap::invoices {

using namespace batch_work;

// ---- moving and copying -------------------------------------------------------------------------

namespace {

// `stored` gathers the attachment copies made, for removal when the copy is not kept.
bool copyOneInvoice(Prompts& prompts, Rec<APInvBRecord>& inv, uint16_t target, const std::string& folder,
                    std::vector<std::string>& stored) {
  // A copy of the source, because inv is handed to insertCopy as its working record while the
  // source's number is still needed below to find the details, notes and attachments.
  const APInvBRecord src = inv.b;
  auto refuse = [&](const std::string& text) {
    prompts.tell(text, "Unable to Copy Invoice");
    // A refusal must not return false: the caller takes false as a failure and rolls back the
    // whole run, including invoices already copied. The refusal conditions below are repeated in
    // moveCopyInvoices, which uses them for its count; change both together.
    return true;   // refused, not failed
  };
  if (src.POID) return refuse("This is an Invoice which reconciles a Purchase Order.  It cannot be copied to another batch.");
  if (src.Type.str() == "R")
    return refuse("This is a Retention Payment Invoice.  Its released retention cannot be copied to another batch.");
  if (src.UPBInvoiceID)
    return refuse("This is a Subcontract Invoice which was created by an A/R Unit Price Billing.  It cannot be copied to another batch.");
  // the copy is a new open invoice: the payment entered with the source belongs to the source alone
  uint32_t newId = 0;
  if (!insertCopy(prompts, inv, src, &APInvBRecord::InvoiceID, "APInvB", [&](APInvBRecord& c) {
        // The new number is picked up here for the child rows, so the copy must already have its
        // number when this function is called.
        newId = c.InvoiceID;
        c.BatchNo = batchNo(target);
        c.PrePaid = 0;
        c.PayStatusFlag = "O";
        c.PaidDate = 0;
        c.CheckNo = "";
        c.CheckingAccount = "";
        c.InstantChecksPrinted = 0;
        c.Payments = rt::Decimal();
        c.DiscountToBePosted = rt::Decimal();
        c.PendingPayments = rt::Decimal();
        c.PendingCoPayee = 0;
        c.PendingHandCheck = "";
        c.PendingHandCheckDate = 0;
        c.PendingCheckingAccount = "";
        c.RetentionToBePosted = rt::Decimal();
        c.RetentionBillingsApplied = rt::Decimal();
      }))
    return false;
  Rec<APDetBRecord> det("APDetB");
  for (const auto& l : rangeOf(det, APDetBRecord::KeyInvoiceID, 1, [&](APDetBRecord& b) { b.InvoiceID = src.InvoiceID; }))
    if (!insertCopy(prompts, det, l, &APDetBRecord::DetailID, "APDetB", [&](APDetBRecord& c) {
          c.InvoiceID = newId;
          c.Payments = rt::Decimal();
          c.PendingPayments = rt::Decimal();
        }))
      return false;
  Rec<NotesRecord> note("Notes");
  // Notes are looked up by a text number alone, and other tables' notes can carry the same number.
  // The test of FileName keeps just those that belong to an invoice in APInvB.
  for (const auto& n : rangeOf(note, NotesRecord::KeyEntityID, 1, [&](NotesRecord& b) { b.EntityID = std::to_string(src.InvoiceID); }))
    if (n.FileName.str() == "APInvB" &&
        !insertCopy(prompts, note, n, &NotesRecord::RecordID, "Notes", [&](NotesRecord& c) { c.EntityID = std::to_string(newId); }))
      return false;
  Rec<ImagesRecord> img("Images");
  for (const auto& im : rangeOf(img, ImagesRecord::KeyTypeNumericID, 2, [&](ImagesRecord& b) {
         b.Type = "APInvB";
         b.NumericID = src.InvoiceID;
       }))
    {
      // the copy's own stored file, made by the attachment routine in the attachment folder; an
      // attachment whose file is gone stays a record naming nothing
      bool copied = true;
      // The function passed in returns nothing, so a failed file copy is noted in copied and dealt
      // with after the insert. A missing source file leaves copied true, as it is no failure.
      if (!insertCopy(prompts, img, im, &ImagesRecord::RecordID, "Images", [&](ImagesRecord& c) {
            c.NumericID = newId;
            const std::string from = companyFilePath(im.FileName.str());
            std::error_code ec;
            if (from.empty() || !std::filesystem::is_regular_file(from, ec)) {
              c.FileName = "";
              return;
            }
            const std::string copy = storeAttachmentFile("APInvB", newId, c.RecordID, from, folder);
            copied = !copy.empty();
            c.FileName = companyRelativePath(copy);
            // Noted at once, so that the caller can remove the file if a later row or the commit
            // fails.
            if (copied) stored.push_back(copy);
          }))
        return false;
      if (!copied) {
        prompts.tell("The attachment " + clip(im.FileName.str()) + " could not be copied to the attachment folder " + folder +
                         ".|Nothing was copied.",
                     "Error");
        return false;
      }
    }
  return true;
}

}  // namespace

// Checks the target and asks its questions about batches in use before the transaction opens. Then
// it handles the invoices one by one in a single transaction: a refused invoice is counted and
// passed over, while a failure undoes all of them.
MoveCopyResult moveCopyInvoices(Prompts& prompts, bool copy, const std::vector<uint32_t>& invoiceIds, uint16_t targetBatch) {
  MoveCopyResult res;
  APBatchRecord target;
  if (!loadBatch(targetBatch, target)) return res;
  if (othersSecureBatch(target)) {
    prompts.tell("The target batch is a secure batch belonging|to user " + clip(target.UserID.str()) +
                     ". Please drag to another batch.",
                 "Secure Batch");
    return res;
  }
  if (!inUseCheck(prompts, target)) return res;
  Rec<APInvBRecord> inv("APInvB");
  if (!copy) {
    // a move takes the invoices out of their batches: one another workstation at work is in is asked
    // about first, as the target is
    std::set<uint16_t> sources;
    // A set, so that the user is asked once for each batch and not once for each invoice.
    for (uint32_t id : invoiceIds) {
      inv.b.clear();
      inv.b.InvoiceID = id;
      if (id && ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) sources.insert(uint16_t(std::atoi(inv.b.BatchNo.str().c_str())));
    }
    // Skips the target, which has been checked already, and other users' secure batches, whose
    // invoices the main loop refuses anyway. Saying no to one batch ends the move before anything
    // is written.
    for (uint16_t from : sources) {
      APBatchRecord source;
      if (from != targetBatch && loadBatch(from, source) && !othersSecureBatch(source) && !inUseCheckBeforeTaking(prompts, source))
        return res;
    }
  }
  Rec<APDetBRecord> det("APDetB");
  Rec<NotesRecord> note("Notes");
  Rec<ImagesRecord> img("Images");
  prompts.busy(true);
  db::Transaction tx(5, {inv.a, det.a, note.a, img.a});
  if (!ok(tx.begun())) {
    prompts.busy(false);
    prompts.tell("The invoices cannot be " + std::string(copy ? "copied" : "moved") + " now: " + clip(db::errorText()) +
                     ".|Nothing was changed.",
                 "Error");
    return res;
  }
  bool failed = false;
  const std::string folder = attachmentFolder(readCompanySettings());
  std::vector<std::string> stored;   // attachment copies made, removed again when nothing is kept
  std::map<std::string, bool> lockedSources;   // batch number: another user's secure batch
  for (uint32_t id : invoiceIds) {
    inv.b.clear();
    inv.b.InvoiceID = id;
    // an id that can no longer be read changes nothing
    if (!id || !ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) continue;
    const std::string from = inv.b.BatchNo.str();
    // The answer is kept for each batch, so the message appears once. Three invoices from one
    // locked batch give one message and add 3 to refused.
    if (!lockedSources.count(from)) {
      APBatchRecord source;
      const bool locked = loadBatch(uint16_t(std::atoi(from.c_str())), source) && othersSecureBatch(source);
      lockedSources[from] = locked;
      if (locked)
        prompts.tell("Invoices in batch " + from + " can only be moved or copied by user " + clip(source.UserID.str()) + ".",
                     "Secure Batch");
    }
    if (lockedSources[from]) {
      ++res.refused;
      continue;
    }
    if (!copy) {
      // An invoice already in the target batch is neither written nor counted. This holds for
      // moves only; a copy may go into the batch of its source.
      if (inv.b.BatchNo.str() == batchNo(targetBatch)) continue;
      // Changing the batch number is the whole move. The lines, notes and attachments are found by
      // the invoice number, which stays the same.
      inv.b.BatchNo = batchNo(targetBatch);
      if (!ok(inv.a.TryUpdate())) {
        prompts.tell(errorTail(" Saving APInvB"), "Error");
        failed = true;
        break;
      }
      ++res.done;
      continue;
    }
    prompts.busy(false);
    // Worked out before the copy, since inv is the record the copy works with and may no longer
    // hold the source afterwards. It tells a refusal from a finished copy, as copyOneInvoice
    // returns true for both.
    const bool refused = inv.b.POID || inv.b.Type.str() == "R" || inv.b.UPBInvoiceID;
    if (!copyOneInvoice(prompts, inv, targetBatch, folder, stored)) {
      failed = true;
      break;
    }
    prompts.busy(true);
    if (refused) ++res.refused;
    else ++res.done;
  }
  if (failed) {
    tx.Rollback();
    // The rollback takes back the invoices handled so far, so none of them may be reported as
    // done. The count of refusals stays.
    res.done = 0;
  } else if (!ok(tx.Commit())) {
    prompts.tell("The invoices could not be saved: " + clip(db::errorText()) + ".", "Error");
    res.done = 0;
    failed = true;
  }
  if (failed)
    for (const std::string& f : stored) suite::REMOVEIMAGEFILE(f, folder);
  prompts.busy(false);
  res.ok = !failed;
  return res;
}

// ---- repeating batches and date changes ---------------------------------------------------------

namespace {
// A date of 0 means no date and must stay that way: day 100 plus 30 gives 130, but 0 plus 30 stays
// 0. Shifting it would turn an empty due date into a real one.
int32_t plusDays(int32_t d, int n) { return d > 0 ? d + n : d; }
int32_t plusMonths(int32_t d, int n) { return d > 0 ? addMonths(d, n) : d; }

// How a batch moves its dates: by days or by months; none when the batch does not move.
using DateShift = std::function<int32_t(int32_t)>;

// Runs `change` over every invoice of the batches given in one transaction; the count changed, -1
// when nothing was written. With `paymentsToo`, the payment rows of an invoice paid at entry are
// moved by the same shift as the invoice (the posting dates the payment by its row).
int changeEachInvoice(Prompts& prompts, const std::vector<uint16_t>& batches,
                      const std::function<DateShift(const APBatchRecord&, APInvBRecord&)>& change, bool paymentsToo = false) {
  Rec<APInvBRecord> inv("APInvB");
  Rec<APInvPmBRecord> pay("APInvPmB");
  db::Transaction tx(5, {inv.a, pay.a});
  if (!ok(tx.begun())) {
    prompts.tell("The invoices cannot be changed now: " + clip(db::errorText()) + ".|Nothing was changed.", "Error");
    return -1;
  }
  int changed = 0;
  bool failed = false;
  for (uint16_t id : batches) {
    APBatchRecord batch;
    // a batch that can no longer be read moves no invoice
    if (!loadBatch(id, batch)) continue;
    eachInvoice(inv, id, [&] {
      // The function edits inv.b in place and returns the shift it used. An empty shift means the
      // invoice is not written or counted, so the function must decide that before it edits a
      // field.
      const DateShift shift = change(batch, inv.b);
      if (!shift) return true;
      if (!ok(inv.a.TryUpdate())) {
        prompts.tell(errorTail(" Saving APInvB"), "Error");
        failed = true;
        // Returning false ends the walk through this batch. The flag failed then ends the loop
        // over batches and leads to the rollback.
        return false;
      }
      if (paymentsToo) {
        const auto rows = rangeOf(pay, APInvPmBRecord::KeyInvoiceID, 1, [&](APInvPmBRecord& p) { p.InvoiceID = inv.b.InvoiceID; });
        for (const APInvPmBRecord& row : rows) {
          // Each payment row is read again by its own key, so that the update works on the current
          // record. A row that cannot be read is passed over.
          pay.b.clear();
          pay.b.RecordID = row.RecordID;
          if (!ok(pay.a.TryFetch(APInvPmBRecord::KeyRecordID))) continue;
          const int32_t moved = shift(pay.b.PaidDate);
          // Nothing to write when the shift leaves the date alone, as it does for an empty one.
          if (moved == pay.b.PaidDate) continue;
          pay.b.PaidDate = moved;
          if (!ok(pay.a.TryUpdate())) {
            prompts.tell(errorTail(" Saving APInvPmB"), "Error");
            failed = true;
            return false;
          }
        }
      }
      // Counts invoices, not payment rows, and gets here after all payments of the invoice have
      // been moved.
      ++changed;
      return true;
    });
    if (failed) break;
  }
  if (failed) {
    tx.Rollback();
    return -1;
  }
  if (!ok(tx.Commit())) {
    prompts.tell(errorTail(" Saving APInvB"), "Error");
    return -1;
  }
  return changed;
}
}  // namespace

// Moves the dates of each repeating batch on by that batch's own period. Returns the number of
// invoices changed, or -1 when nothing was saved.
int advanceRepeatingBatches(Prompts& prompts, const std::vector<uint16_t>& batches) {
  prompts.busy(true);
  int n = changeEachInvoice(
      prompts, batches,
      [](const APBatchRecord& b, APInvBRecord& i) -> DateShift {
        if (b.Repeating != 1) return {};
        DateShift shift;
        const int days = int(b.Frequency.raw());
        // Type 0 moves by days and type 1 by the months in Frequency2. A period of 0 or another
        // type leaves the shift empty, and the batch's invoices stay as they are.
        if (b.FrequencyType == 0 && days) shift = [days](int32_t d) { return plusDays(d, days); };
        else if (b.FrequencyType == 1 && b.Frequency2) shift = [m = int(b.Frequency2)](int32_t d) { return plusMonths(d, m); };
        if (!shift) return {};
        // The four dates move by the same shift, which keeps them in step. The shift is returned
        // so that the payment rows follow too.
        i.InvoiceDate = shift(i.InvoiceDate);
        i.PaidDate = shift(i.PaidDate);
        i.DueDate = shift(i.DueDate);
        i.DiscountExpires = shift(i.DiscountExpires);
        return shift;
      },
      true);
  prompts.busy(false);
  return n;
}

int changeInvoiceDates(Prompts& prompts, const std::vector<uint16_t>& batches, const DateChange& how) {
  if (how.type == 'C' && how.newDate <= 0) {
    prompts.tell("Please enter the date to which the invoice dates are to be changed.", "Missing Date");
    return -1;
  }
  // The vendor limits come as text and are compared as numbers, so vendor 9 falls before vendor
  // 10.
  const uint32_t first = uint32_t(std::strtoul(how.firstVendor.c_str(), nullptr, 10));
  const uint32_t last = uint32_t(std::strtoul(how.lastVendor.c_str(), nullptr, 10));
  prompts.busy(true);
  // Being non-empty, it tells changeEachInvoice to save the invoice. It is never applied to
  // payments, because this call leaves paymentsToo off.
  const DateShift changed = [](int32_t d) { return d; };   // the invoice's own dates only
  int n = changeEachInvoice(prompts, batches, [&](const APBatchRecord&, APInvBRecord& i) -> DateShift {
    // Both ranges include their end values, and each is tested only when its select flag is on. An
    // invoice must pass both tests to be changed.
    if (how.selectVendors && (i.VendorID < first || i.VendorID > last)) return {};
    if (how.selectDates && (i.InvoiceDate < how.firstDate || i.InvoiceDate > how.lastDate)) return {};
    if (how.type == 'A') {
      i.InvoiceDate = plusDays(i.InvoiceDate, how.days);
      i.DueDate = plusDays(i.DueDate, how.days);
      i.DiscountExpires = plusDays(i.DiscountExpires, how.days);
    } else if (how.type == 'M') {
      // For type M the field days holds a number of months.
      i.InvoiceDate = plusMonths(i.InvoiceDate, how.days);
      i.DueDate = plusMonths(i.DueDate, how.days);
      i.DiscountExpires = plusMonths(i.DiscountExpires, how.days);
    } else {
      // A fixed new date moves the other two by the same distance. With an invoice date of 100, a
      // due date of 130 and a new date of 110, d is 10 and the due date becomes 140. Without an
      // old invoice date there is no distance, so they stay. d must be taken before InvoiceDate is
      // overwritten.
      const int d = i.InvoiceDate > 0 ? how.newDate - i.InvoiceDate : 0;
      i.DueDate = plusDays(i.DueDate, d);
      i.DiscountExpires = plusDays(i.DiscountExpires, d);
      i.InvoiceDate = how.newDate;
    }
    return changed;
  });
  prompts.busy(false);
  return n;
}

}  // namespace twkap::invoices
