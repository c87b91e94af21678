// Invoices and batches deleted, and invoice headers repaired.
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
namespace twkap::invoices {

using namespace batch_work;

// ---- deletion -----------------------------------------------------------------------------------

void logActivity(const std::string& text) {
  // Only the setting 2 records anything; under any other value this is a silent no-op. A record
  // number that cannot be had also ends it quietly, and the caller gets no sign of it, so a
  // deletion never stops because its log row could not be written.
  if (GLO.LogUserActivity != 2) return;
  Rec<UserLogRecord> log("UserLog");
  log.b.clear();
  if (!ok(log.a.TryPrimeAutoInc())) return;
  log.b.UserID = me();
  log.b.Date = rt::today();
  log.b.Time = rt::clock();
  log.b.Area = "AP Invoices";
  log.b.Description = text;
  log.a.TryInsert();
}

// One value for the whole process, 0 until it is stored through the returned reference. It is not
// kept with the invoice: logDeletedInstantCheck reads whatever stands here at the moment it writes
// its row. Atomic, so that a store on one thread and a read on another do not race.
std::atomic<uint32_t>& instantCheckCoPayee() {
  static std::atomic<uint32_t> coPayee{0};
  return coPayee;
}

// Gives a fragment that can be appended without a test: for vendor 57 it is " AND (57)" followed
// directly by the vendor's name, and it is empty when the id is 0 or the vendor is not on file.
std::string coPayeeLogText(uint32_t coPayee) {
  if (coPayee == 0) return "";
  Rec<APVendorRecord> v("APVendor");
  v.b.VendorID = coPayee;
  if (!ok(v.a.TryFetch(APVendorRecord::KeyVendorID))) return "";
  return " AND (" + std::to_string(coPayee) + ")" + clip(v.b.VendorName.str());
}

namespace {

// Called only after the deletion has been committed, so no row is written for an invoice that was
// rolled back. By then the stored invoice is gone, hence the copy passed in.
void logDeletedInstantCheck(const APInvBRecord& i) {
  Rec<PostLogRecord> plg("PostLog");
  plg.b.clear();
  if (!ok(plg.a.TryPrimeAutoInc())) return;
  Rec<APVendorRecord> v("APVendor");
  v.b.VendorID = i.VendorID;
  // A vendor that is not on file leaves the name blank; the id in the text still tells who was
  // paid.
  const std::string name = ok(v.a.TryFetch(APVendorRecord::KeyVendorID)) ? clip(v.b.VendorName.str()) : std::string();
  plg.b.Kind = 'D';
  plg.b.Text = "AP Invoice With Printed Instant Check Deleted Without Posting! Amt: " +
               rt::clip(rt::left(rt::Picture("@n$-15.2").format(i.ApprovedAmount.value()))) + "  Payee: (" +
               std::to_string(i.VendorID) + ")" + name + coPayeeLogText(instantCheckCoPayee()) + "  Check#: " + clip(i.CheckNo.str()) +
               "  Date: " + mdy(i.PaidDate) + "  Account: " + clip(i.CheckingAccount.str());
  plg.b.UserID = me();
  plg.b.Date = rt::today();
  plg.b.Time = rt::clock();
  // the rest as the instant check's own row has it
  Rec<ControlRecord> c("Control");
  c.a.SetFile();
  if (ok(c.a.TryNext())) plg.b.ControlText = clip(c.b.CompanyName.str()).substr(0, 20);
  Rec<NetUserRecord> net("NetUser");
  // The field is one byte wide, so the count is held to 0..255: 300 becomes 255, where a bare cast
  // would give 44, and a negative result becomes 0.
  plg.b.Users = uint8_t(std::min<long>(255, std::max<long>(0, net.a.Records())));
  plg.a.TryInsert();
}

// Removes one invoice with everything that hangs on it, inside the caller's transaction. The
// purchase order keeps the marks of other invoices: only the lines this invoice reconciled are
// reset, and only the retention this invoice released is given back.
// The unposted amortisation schedules by the invoice they are linked to: the file has no key on
// the invoice, so a deletion reads it once however many invoices it removes.
using AmortLinks = std::multimap<uint32_t, uint32_t>;   // invoice id: schedule record id
// Schedules that are posted or have no invoice are left out, so removeInvoice unlinks none that
// were posted when this was read. One invoice may have several schedules, hence the multimap. Both
// callers build it inside the deletion's transaction.
AmortLinks amortLinks() {
  Rec<GLAmortRecord> am("GLAmort");
  AmortLinks links;
  am.a.SetFile();
  while (ok(am.a.TryNext()))
    if (am.b.InvoiceID && am.b.Posted == 0) links.emplace(am.b.InvoiceID, am.b.RecordID);
  return links;
}

// The invoice with its dependants. `asRead`, when given, is the invoice as the list read it (with
// `read`, its row then): it is deleted so, and one another station changed or deleted since is
// refused; without it, the invoice as stored now (none: nothing to do).
bool removeInvoice(Prompts& prompts, uint32_t invoiceId, const AmortLinks& amorts, std::vector<std::string>& storedFiles,
                   const APInvBRecord* asRead = nullptr, ReadStamp read = {}) {
  // Everything below works from this copy: the type and purchase order steer the steps, and the
  // log text at the end needs the vendor, number and amount after the stored row has gone.
  APInvBRecord i;
  if (asRead) {
    i = *asRead;
  } else {
    Rec<APInvBRecord> inv("APInvB");
    inv.b.InvoiceID = invoiceId;
    if (!ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) return true;
    i = inv.b;
    // The stamp must come from the same read as the copy, as placeAsRead is given the two
    // together.
    read = stampOf(inv.b);
  }
  // Common way out of a failed write. No step undoes its own work: the false travels up to
  // inDeletion, which rolls back the whole unit, including invoices of the same batch already
  // removed.
  auto fail = [&](const char* tail) {
    prompts.tell(errorTail(tail), "Error");
    return false;
  };
  if (i.POID) {
    Rec<PORecRecord> rec("PORec");
    Rec<PODetailRecord> pod("PODetail");
    Rec<PODetSerRecord> ser("PODetSer");
    std::set<uint32_t> lines;
    std::vector<uint32_t> unprotected;
    for (const auto& row : rangeOf(rec, PORecRecord::KeyInvoiceID, 1, [&](PORecRecord& b) { b.InvoiceID = invoiceId; })) {
      lines.insert(row.DetailID);
      if (!row.Protected) unprotected.push_back(row.RecordID);
    }
    // Record ids are collected first and deleted after the loop, so that the range is not altered
    // while it is being walked. Serials, images and notes below follow the same pattern.
    if (!deleteEach(prompts, rec, unprotected, &PORecRecord::RecordID, PORecRecord::KeyRecordID, " Deleting PORec")) return false;
    for (uint32_t detail : lines) {
      pod.b.clear();
      pod.b.DetailID = detail;
      // A line that is gone, or that belongs to another purchase order, is passed over and does
      // not fail the deletion.
      if (!ok(pod.a.TryFetch(PODetailRecord::KeyDetailID)) || pod.b.POID != i.POID) continue;
      pod.b.QtyThisInvoice = rt::Decimal();
      pod.b.PriceThisInvoice = 0;
      pod.b.PreTaxThisInvoice = rt::Decimal();
      pod.b.TaxThisInvoice = rt::Decimal();
      pod.b.TotalThisInvoice = rt::Decimal();
      if (!ok(pod.a.TryUpdate())) return fail(" Saving PODetail");
      std::vector<uint32_t> serials;
      // Serial rows are found by the purchase order line, not by the invoice, so all rows of a
      // line that was reset go with it.
      for (const auto& sr : rangeOf(ser, PODetSerRecord::KeyDetailID, 1, [&](PODetSerRecord& b) { b.DetailID = detail; }))
        serials.push_back(sr.RecordID);
      if (!deleteEach(prompts, ser, serials, &PODetSerRecord::RecordID, PODetSerRecord::KeyRecordID, " Deleting PODetSer"))
        return false;
    }
  }
  if (i.Type.str() == "R") {
    Rec<APDetBRecord> det("APDetB");
    Rec<APInvRecord> posted("APInv");
    // what this invoice released of each posted invoice: other releases and the payment selection
    // keep what they reserved on the same invoice
    std::map<uint32_t, rt::Decimal> released;
    for (const auto& l : rangeOf(det, APDetBRecord::KeyInvoiceID, 1, [&](APDetBRecord& b) { b.InvoiceID = invoiceId; }))
      if (l.RecInvID) released[l.RecInvID] += l.AmtRec.value();
    for (const auto& [p, amount] : released) {
      if (amount.isZero()) continue;
      posted.b.clear();
      posted.b.InvoiceID = p;
      // A posted invoice that is no longer on file, or has nothing reserved, has nothing to give
      // back and is skipped.
      if (!ok(posted.a.TryFetch(APInvRecord::KeyInvoiceID)) || posted.b.RetentionToBePosted.raw() == 0) continue;
      posted.b.RetentionToBePosted = posted.b.RetentionToBePosted.value() - amount;
      // The status returns from "U" to "O" only when the reservation reaches exactly zero; while
      // another release still holds a part of it, "U" stands, and any other status is left alone.
      if (posted.b.PayStatusFlag.str() == "U" && posted.b.RetentionToBePosted.raw() == 0) posted.b.PayStatusFlag = "O";
      if (!ok(posted.a.TryUpdate())) return fail(" Saving APInv");
    }
  }
  {
    Rec<GLAmortRecord> am("GLAmort");
    // An invoice without schedules gives an empty range, and the loop does not run.
    const auto [from, to] = amorts.equal_range(invoiceId);
    for (auto it = from; it != to; ++it) {
      am.b.clear();
      am.b.RecordID = it->second;
      if (!ok(am.a.TryFetch(GLAmortRecord::KeyRecordID))) continue;
      // The schedule itself is kept. Both links are cleared together, or it would go on pointing
      // at an invoice and a line that are about to disappear.
      am.b.InvoiceID = 0;
      am.b.DetailLink = 0;
      if (!ok(am.a.TryUpdate())) return fail(" Saving GLAmort");
    }
  }
  Rec<ImagesRecord> img("Images");
  std::vector<uint32_t> images;
  for (const auto& row : rangeOf(img, ImagesRecord::KeyTypeNumericID, 2, [&](ImagesRecord& b) {
         b.Type = "APInvB";
         b.NumericID = invoiceId;
       })) {
    images.push_back(row.RecordID);
    // The name has to be taken before the record is deleted, as it is lost with it. The list
    // belongs to the caller and grows over all invoices of a batch.
    storedFiles.push_back(row.FileName.str());
  }
  if (!deleteEach(prompts, img, images, &ImagesRecord::RecordID, ImagesRecord::KeyRecordID, " Deleting Images Record"))
    return false;
  Rec<NotesRecord> note("Notes");
  std::vector<uint32_t> notes;
  // The key holds the id as text and says nothing about which file it belongs to, so a note of
  // another file with the same number is in this range too. The FileName test keeps such notes
  // from being deleted.
  for (const auto& n : rangeOf(note, NotesRecord::KeyEntityID, 1, [&](NotesRecord& b) { b.EntityID = std::to_string(invoiceId); }))
    if (n.FileName.str() == "APInvB") notes.push_back(n.RecordID);
  if (!deleteEach(prompts, note, notes, &NotesRecord::RecordID, NotesRecord::KeyRecordID, " Deleting Notes")) return false;
  // the invoice last, with its lines, payments and their line shares (the file's relations)
  db::Buffer<APInvBRecord> b("APInvB");
  db::Access<APInvBRecord> a(b);
  db::Relate<APInvBRecord> rel(a);
  if (!placeAsRead(b, i, read) || !ok(rel.Delete(false))) {
    // Two kinds of failure are told apart: an ordinary database error goes through fail, while a
    // change made by another station gets its own message. Both return false, and the rollback
    // that follows is what makes "Nothing was deleted" true for the dependants already removed
    // above.
    if (!changedElsewhere()) return fail(" Deleting APInvB");
    prompts.tell(writeRefusal(b, " Deleting") + "|Nothing was deleted.", "Invoice Not Deleted");
    return false;
  }
  std::string text = "Deleted invoice";
  if (!clip(i.InvoiceNo.str()).empty()) text += " #" + clip(i.InvoiceNo.str());
  Rec<APVendorRecord> v("APVendor");
  v.b.VendorID = i.VendorID;
  const std::string name = ok(v.a.TryFetch(APVendorRecord::KeyVendorID)) ? clip(v.b.VendorName.str()) : std::string();
  // UserLog is among the files of the transaction in inDeletion, so this row goes away with the
  // rest if a later step fails.
  logActivity(text + " from vendor (" + std::to_string(i.VendorID) + ") " + name + " for " +
              rt::clip(rt::Picture("@n$-18.2").format(i.ApprovedAmount.value())));
  return true;
}

// Runs `work` as one unit. It returns true to have its changes committed and false to have them
// rolled back, and must have told or noted the reason itself, since nothing is said here in that
// case. The result is true only when the commit succeeded as well.
template <class F>
bool inDeletion(Prompts& prompts, F work) {
  std::vector<std::string> stored;
  bool fine = false;
  {
    Rec<APInvBRecord> inv("APInvB");
    Rec<APDetBRecord> det("APDetB");
    Rec<APInvPmBRecord> pm("APInvPmB");
    Rec<APDetPmBRecord> dpm("APDetPmB");
    Rec<PODetailRecord> pod("PODetail");
    Rec<PODetSerRecord> ser("PODetSer");
    Rec<PORecRecord> rec("PORec");
    Rec<APInvRecord> posted("APInv");
    Rec<GLAmortRecord> am("GLAmort");
    Rec<ImagesRecord> img("Images");
    Rec<NotesRecord> note("Notes");
    Rec<UserLogRecord> log("UserLog");
    Rec<APBatchRecord> bat("APBatch");
    // Each file that the work writes has to be in this list, those reached through the invoice's
    // relations included; a new step in removeInvoice that writes another file needs it added
    // here. The records are declared before the transaction, so they outlive it.
    db::Transaction tx(5, {inv.a, det.a, pm.a, dpm.a, pod.a, ser.a, rec.a, posted.a, am.a, img.a, note.a, log.a, bat.a});
    // Without a transaction the work is not started at all, as a failure halfway could not be
    // taken back.
    if (!ok(tx.begun())) {
      prompts.tell("The invoices cannot be deleted now: " + clip(db::errorText()) + ".|Nothing was deleted.", "Error");
      return false;
    }
    fine = work(stored);
    if (!fine) tx.Rollback();
    else if (!ok(tx.Commit())) {
      // A failed commit also clears `fine`, which keeps the attachments on disk for the records
      // that still name them.
      prompts.tell("The deletion could not be saved: " + clip(db::errorText()) + ".|Nothing was deleted.", "Error");
      fine = false;
    }
  }
  // stored files go only once the records that named them are gone for good
  if (fine) removeStoredAttachments(stored);
  return fine;
}

}  // namespace

// For callers that hold only the id. The invoice and its stamp are read before the questions are
// asked, so a change made by another station while a prompt is open is still refused. An invoice
// not on file gives false without a message.
bool deleteInvoice(Prompts& prompts, uint16_t batchId, uint32_t invoiceId) {
  APInvBRecord i;
  ReadStamp read;
  if (!readRecord("APInvB", APInvBRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = invoiceId; }, i, &read)) return false;
  return deleteInvoice(prompts, batchId, i, read);
}

// All refusals and questions come before inDeletion, so no transaction is held open while the user
// makes up his mind.
bool deleteInvoice(Prompts& prompts, uint16_t batchId, const APInvBRecord& i, ReadStamp read) {
  APBatchRecord batch;
  if (!loadBatch(batchId, batch)) return false;
  if (othersSecureBatch(batch)) {
    prompts.tell("Invoices in this batch can only be deleted by user " + clip(batch.UserID.str()) + ".", "Secure Batch");
    return false;
  }
  // Proceed over another workstation at work leaves its mark standing: it is still in the batch
  if (!inUseCheck(prompts, batch)) return false;
  if (i.UPBInvoiceID) {
    prompts.beep();
    prompts.tell("This is a Subcontract Invoice which was created |by an A/R Unit Price Billing.  It cannot be deleted |"
                 "here.  To delete this invoice, delete the associated |unposted Accounts Receivable Invoice displayed in the |"
                 "A/R Invoices screen.",
                 "Cannot Delete Batch");
    return false;
  }
  // Decides both the wording of the question and whether the post log gets a row after the
  // deletion.
  const bool instant = i.PrePaid == 1 && i.InstantChecksPrinted;
  if (instant) {
    // The answer is the number of the button, counted from 1: only 1 is Yes, and anything else
    // leaves the invoice alone.
    if (prompts.ask("An 'Instant Check' has been printed for this invoice. If the invoice|is not posted, there will be no "
                    "permanent accounting record of|the payment. (A permanent record has been kept of the fact that|the "
                    "check was printed, including the payee, the amount and the |user responsible.) ||Are you sure you "
                    "wish to delete the highlighted record?",
                    "Confirm Delete", "&Yes|&No") != 1)
      return false;
  } else if (prompts.ask("Are you sure you wish to delete the highlighted record?", "Confirm Delete", "&Yes|&No") != 1) {
    return false;
  }
  const bool done = inDeletion(prompts, [&](std::vector<std::string>& stored) {
    return removeInvoice(prompts, i.InvoiceID, amortLinks(), stored, &i, read);
  });
  if (done && instant) logDeletedInstantCheck(i);
  return done;
}

// True when payroll creates invoices in this batch, which deleteBatch takes as a reason to keep
// the batch record. Three places are searched in turn, and the first hit ends the search.
bool payrollTargetBatch(uint16_t batchId) {
  // Without this test, batch 0 would match any slot below that holds zero.
  if (!batchId) return false;
  {
    Rec<SystemsRecord> sys("Systems");
    // Only the first record of Systems is looked at, whereas every PRState record is read.
    sys.a.SetFile();
    if (ok(sys.a.TryNext()))
      for (uint16_t b : {sys.b.TimesheetBatch1, sys.b.TimesheetBatch2, sys.b.TimesheetBatch3, sys.b.TimesheetBatch4})
        if (b == batchId) return true;
  }
  {
    Rec<PRStateRecord> st("PRState");
    st.a.SetFile();
    while (ok(st.a.TryNext()))
      for (uint16_t b : {st.b.TargetBatch1, st.b.TargetBatch2, st.b.TargetBatch3, st.b.TargetBatch4, st.b.TargetBatch5})
        if (b == batchId) return true;
  }
  // the first employee deduction that names the batch decides, by the batch key
  Rec<PREmpDRecord> ded("PREmpD");
  ded.b.clear();
  ded.b.APBatchID = batchId;
  ded.a.SetRange(PREmpDRecord::KeyAPBatchID, 1);
  return ok(ded.a.TryNext()) && ded.b.EmployeeID != 0;
}

// Takes the picture that deleteBatch later holds against the stored data: the batch with its
// stamp, and each invoice with a stamp filed under its id.
bool readBatchShown(uint16_t batchId, BatchShown& out) {
  // Reset first, so that a structure used before does not carry invoices of another batch into a
  // deletion.
  out = BatchShown{};
  if (!loadBatch(batchId, out.batch, &out.batchRead)) return false;
  Rec<APInvBRecord> inv("APInvB");
  inv.b.clear();
  inv.b.BatchNo = batchNo(batchId);
  inv.a.SetRange(APInvBRecord::KeyBatchNo, 1);
  while (ok(inv.a.TryNext())) {
    out.invoices.push_back(inv.b.rec());
    out.read.keep(inv.b, inv.b.InvoiceID);
  }
  return true;
}

// For callers without a list on screen: the picture is taken now, and changes made between here
// and the transaction are still noticed.
bool deleteBatch(Prompts& prompts, uint16_t batchId, bool* batchDeleted) {
  BatchShown now;
  if (!readBatchShown(batchId, now)) {
    if (batchDeleted) *batchDeleted = false;
    return false;
  }
  return deleteBatch(prompts, now, batchDeleted);
}

namespace {
// The batch record as the user sees it: its in-use mark moves with the stations working in it, and is
// no change of the batch.
bool sameBatch(APBatchRecord a, APBatchRecord b) {
  a.InUseBy = "";
  b.InUseBy = "";
  db::Buffer<APBatchRecord> x("APBatch");
  static_cast<APBatchRecord&>(x) = a;
  return x.sameAs(b);
}
}  // namespace

bool deleteBatch(Prompts& prompts, const BatchShown& shown, bool* batchDeleted) {
  // Set before the first check, so that the early returns below report that this call deleted no
  // batch.
  if (batchDeleted) *batchDeleted = false;
  const uint16_t batchId = shown.batch.BatchID;
  APBatchRecord batch;   // as stored now: its mark is the one the in-use question asks about
  if (!loadBatch(batchId, batch)) {
    prompts.tell("Batch " + std::to_string(batchId) + " is not on file any more: another station deleted it after it was "
                 "shown here.|Nothing was deleted.",
                 "Unable to Delete Batch");
    return false;
  }
  if (othersSecureBatch(batch)) {
    prompts.tell("This batch can only be deleted by user " + clip(batch.UserID.str()) + ".", "Unable to Delete Batch");
    return false;
  }
  if (!inUseCheck(prompts, batch)) return false;
  const bool payroll = payrollTargetBatch(batchId);
  std::string blocked;
  // Looks at the invoices as shown; one that has changed since is refused later by removeInvoice.
  // A single hit blocks the whole batch, and when several apply the message of the last one is
  // told.
  for (const APInvBRecord& i : shown.invoices) {
    if (i.UPBInvoiceID)
      blocked = "This batch contains at least one Subcontract Invoice |which was created by an A/R Unit Price Billing.  This |"
                "invoice cannot be deleted here.  To delete this invoice, |delete the unposted Accounts Receivable Invoice "
                "displayed |in the A/R Invoices screen.";
    else if (i.PrePaid == 1 && i.InstantChecksPrinted)
      blocked = "This batch contains at least one invoice for which an |'Instant Check' has been printed.  This invoice "
                "must|be deleted individually before the batch can be deleted.";
  }
  if (!blocked.empty()) {
    prompts.beep();
    prompts.tell(blocked, "Cannot Delete Batch");
    return false;
  }
  bool alsoBatch = false;
  // A payroll target offers no choice: only its invoices can go, and alsoBatch stays false.
  if (payroll) {
    if (prompts.ask("This will delete any unposted A/P Invoices |contained in the highlighted Batch.  You |cannot delete the "
                    "batch itself since it |has been selected as a target for invoice |creation during Payroll Timesheet "
                    "Postings. |Do you wish to delete all the invoices from|this batch at this time?",
                    "Confirm Invoice Batch Delete", "&Yes|&No") != 1)
      return false;
  } else {
    int a = prompts.ask("This will delete any unposted A/P Invoices |contained in the highlighted Batch.  If you |desire, it "
                        "can also delete the batch itself.||Do you wish to delete just the invoices, or |both the invoices "
                        "and the batch?",
                        "Confirm Invoice Batch Delete", "&Invoices|&Batch|&Cancel");
    // Button 1 is the invoices alone, 2 the invoices and the batch; Cancel or any other result
    // ends here.
    if (a != 1 && a != 2) return false;
    alsoBatch = a == 2;
  }
  std::string refused;   // why nothing was deleted, told once the unit has ended
  std::vector<std::string> kept;   // the invoices another station added since the list showed the batch
  bool batchGone = false;
  prompts.busy(true);
  // The order inside matters: check the batch record, remove the invoices shown, look for added
  // ones, and only then delete the batch. It is all one unit, so if the third of five invoices is
  // refused, the first two come back.
  const bool done = inDeletion(prompts, [&](std::vector<std::string>& stored) {
    // the batch record as shown (its in-use mark aside), read where the deletion writes
    Rec<APBatchRecord> r("APBatch");
    r.b.clear();
    r.b.BatchID = batchId;
    // The row is compared as well as the content, so a different record under the same batch
    // number does not pass for the one shown.
    if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID)) || r.b.rowId() != shown.batchRead.row || !sameBatch(r.b, shown.batch)) {
      // No write has failed here, so the error is set by hand and the record as shown is put in
      // the buffer; writeRefusal can then word this like any other refusal.
      static_cast<APBatchRecord&>(r.b) = shown.batch;
      db::setError(db::RecordChanged, "APBatch");
      refused = writeRefusal(r.b, " Deleting") + "|Nothing was deleted.";
      return false;
    }
    const AmortLinks amorts = amortLinks();
    std::set<uint32_t> shownIds;
    for (const APInvBRecord& i : shown.invoices) {
      shownIds.insert(i.InvoiceID);
      if (!removeInvoice(prompts, i.InvoiceID, amorts, stored, &i, shown.read.of("APInvB", i.InvoiceID))) return false;
    }
    Rec<APInvBRecord> inv("APInvB");
    // Read after the removals, within the same transaction. If 11 and 12 were shown and 13 turns
    // up now, 13 is not in shownIds: it is kept and listed for the user.
    for (const APInvBRecord& i : rangeOf(inv, APInvBRecord::KeyBatchNo, 1, [&](APInvBRecord& b) { b.BatchNo = batchNo(batchId); }))
      if (!shownIds.count(i.InvoiceID))
        kept.push_back("#" + clip(i.InvoiceNo.str()) + " of vendor (" + std::to_string(i.VendorID) + ") for " +
                       rt::clip(rt::Picture("@n$-18.2").format(i.ApprovedAmount.value())));
    // The batch goes only when nothing was added to it, otherwise the invoices kept would name a
    // batch that no longer exists.
    if (alsoBatch && kept.empty()) {
      // r still holds the row fetched at the start of the unit, so the record deleted is the one
      // that was compared.
      if (!ok(r.a.TryDelete())) {
        refused = errorTail(" Deleting APBatch");
        return false;
      }
      batchGone = true;
      logActivity("Deleted invoice batch (" + std::to_string(batchId) + ") " + clip(batch.Description.str()));
    }
    return true;
  });
  prompts.busy(false);
  // Empty when removeInvoice or inDeletion has already told the reason, so the user does not get a
  // second message.
  if (!refused.empty()) prompts.tell(refused, "Batch Not Deleted");
  if (done && !kept.empty()) {
    std::string list;
    for (const std::string& k : kept) list += "|" + k;
    prompts.tell("The invoices the list showed were deleted. Another station added " +
                     std::string(kept.size() == 1 ? "this invoice" : "these invoices") +
                     " to the batch after the list showed it, and " + (kept.size() == 1 ? "it was" : "they were") + " kept:" + list +
                     (alsoBatch ? "||The batch itself was kept, as it holds them." : ""),
                 "Invoices Kept");
  }
  // The tag is dropped after any successful deletion, also when the batch record itself stays.
  if (done) untagId(TagQue, batchId);
  if (batchDeleted) *batchDeleted = batchGone;
  return done;
}

// ---- header repair ------------------------------------------------------------------------------

bool headerRepairNeeded() {
  // Answers whether repairInvoiceHeaders has work: a header with id 0, a line with id 0, or a line
  // whose invoice does not exist. The single lookups come first, and the join over all lines only
  // when they find nothing.
  Rec<APInvBRecord> inv("APInvB");
  Rec<APDetBRecord> det("APDetB");
  inv.b.clear();
  inv.b.InvoiceID = 0;
  if (ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) return true;
  det.b.clear();
  det.b.InvoiceID = 0;
  det.a.SetRange(APDetBRecord::KeyInvoiceID, 1);
  if (ok(det.a.TryNext())) return true;
  // every line has its invoice when the lines joined to their invoices are all the lines
  const long lines = det.a.Records();
  db::View joined(det.a);
  // An inner join drops lines without a header: with 100 lines, two of them orphaned, it yields 98
  // and the repair is needed. A line count that fails (below 0) is also answered with true,
  // leaving it to the walk in the repair to find what is missing.
  joined.join(inv.a, APInvBRecord::KeyInvoiceID, {"InvoiceID"}, db::JoinKind::Inner);
  return lines < 0 || joined.Records() != lines;
}

RepairResult repairInvoiceHeaders() {
  RepairResult res;
  // The repair assumes that no other station is at work. `ran` stays false here and when the
  // transaction cannot begin, which tells the caller that nothing was touched.
  if (!headerRepairNeeded() || othersPresent()) return res;
  Rec<APInvBRecord> inv("APInvB");
  Rec<APDetBRecord> det("APDetB");
  Rec<APBatchRecord> bat("APBatch");
  db::Transaction tx(5, {inv.a, det.a});
  if (!ok(tx.begun())) return res;
  res.ran = true;
  // walk the lines and the headers side by side in invoice order: each file is read once by its key
  std::vector<uint32_t> missing;
  std::vector<uint32_t> zeroLines;
  det.a.Set(APDetBRecord::KeyInvoiceID);
  inv.a.Set(APInvBRecord::KeyInvoiceID);
  bool more = ok(inv.a.TryNext());
  // Has to differ from the id of the first line, which would otherwise be taken for one already
  // seen.
  uint32_t last = UINT32_MAX;
  while (ok(det.a.TryNext())) {
    const uint32_t id = det.b.InvoiceID;
    if (id == 0) {
      // Only noted here and deleted after the walk, so that the reading position in the lines is
      // not disturbed.
      zeroLines.push_back(det.b.DetailID);
      continue;
    }
    if (id == last) continue;
    last = id;
    while (more && inv.b.InvoiceID < id) more = ok(inv.a.TryNext());
    if (!more || inv.b.InvoiceID != id) missing.push_back(id);
  }
  for (uint32_t d : zeroLines) {
    det.b.clear();
    det.b.DetailID = d;
    if (ok(det.a.TryFetch(APDetBRecord::KeyDetailID)) && ok(det.a.TryDelete())) ++res.linesRemoved;
  }
  inv.b.clear();
  inv.b.InvoiceID = 0;
  const bool zeroHeader = ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID));
  // With exactly one id missing, the header with id 0 is taken to be the lost one and gets that
  // id, keeping its contents. With 7 and 9 both missing it could belong to either, so it is
  // removed and both get new headers; with none missing it is just removed.
  if (zeroHeader && missing.size() == 1) {
    inv.b.InvoiceID = missing.front();
    if (ok(inv.a.TryUpdate())) ++res.headersReused;
  } else {
    if (zeroHeader && ok(inv.a.TryDelete())) ++res.headersRemoved;
    bat.a.SetFile();
    // New headers go into the first batch on file, or get an empty batch number when there is no
    // batch.
    const std::string first = ok(bat.a.TryNext()) ? batchNo(bat.b.BatchID) : std::string();
    for (uint32_t id : missing) {
      // Cleared on each round, so that nothing from the previous header, or from the one with id
      // 0, passes into the next. Apart from the fields set here, the new header stays blank.
      inv.b.clear();
      inv.b.InvoiceID = id;
      inv.b.Type = "T";
      inv.b.PayStatusFlag = "O";
      inv.b.InvoiceDate = rt::today();
      inv.b.BatchNo = first;
      if (ok(inv.a.TryInsert())) ++res.headersAdded;
    }
  }
  tx.Commit();
  return res;
}

}  // namespace twkap::invoices
