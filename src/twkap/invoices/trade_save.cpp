#include "twkap/invoices/trade_save.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "db/scan.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace twkap::invoices {

namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }

// A step that failed: its file error (or the injected failure) and the step's tail.
struct StepFailed {
  std::string text;
};

void step(const std::function<bool(const char*)>& failAt, const char* name) {
  if (failAt && failAt(name)) throw StepFailed{std::string("The save failed at step ") + name + "."};
}
void check(db::Level l, const char* tail) {
  if (!ok(l)) throw StepFailed{clip(db::errorText()) + tail};
}

template <class R, class Prime>
std::vector<R> rows(Local<R>& r, const db::Key& key, Prime prime, int leading = 1) {
  r.acc.Open();
  r.buf.clear();
  prime(r.buf);
  r.acc.SetRange(key, leading);
  std::vector<R> out;
  while (ok(r.acc.TryNext())) out.push_back(r.buf.rec());
  return out;
}

template <class R>
void removeRow(Local<R>& r, const R& row, const db::Key& key, const char* tail) {
  r.buf.clear();
  static_cast<R&>(r.buf) = row;
  check(r.acc.TryFetch(key), tail);
  check(r.acc.TryDelete(), tail);
}

template <class R>
void putRow(Local<R>& r, const R& row, const db::Key& key, bool exists, const char* tail) {
  r.buf.clear();
  if (exists) {
    static_cast<R&>(r.buf) = row;
    check(r.acc.TryFetch(key), tail);
    static_cast<R&>(r.buf) = row;
    check(r.acc.TryUpdate(), tail);
  } else {
    static_cast<R&>(r.buf) = row;
    check(r.acc.TryInsert(), tail);
  }
}

// The invoice's reconciliation rows replaced by one per marked order line, and the order lines'
// this-invoice fields left clear on file.
void storeReconciliation(const POLink& link, uint32_t invoiceId) {
  Local<PORecRecord> r("PORec");
  Local<PODetailRecord> d("PODetail");
  r.acc.Open();
  d.acc.Open();
  for (const PORecRecord& old : rows(r, PORecRecord::KeyInvoiceID, [&](PORecRecord& b) { b.InvoiceID = invoiceId; }))
    if (clip(old.RecType.str()) != "P") removeRow(r, old, PORecRecord::KeyRecordID, " Deleting PORec");
  for (const PODetailRecord& l : link.lines) {
    d.buf.clear();
    d.buf.DetailID = l.DetailID;
    check(d.acc.TryFetch(PODetailRecord::KeyDetailID), " Saving PODetail");
    if (d.buf.QtyThisInvoice.value() != rt::Decimal() || d.buf.PreTaxThisInvoice.value() != rt::Decimal() ||
        d.buf.TotalThisInvoice.value() != rt::Decimal()) {
      d.buf.QtyThisInvoice = rt::Decimal();
      d.buf.PriceThisInvoice = 0;
      d.buf.PreTaxThisInvoice = rt::Decimal();
      d.buf.TaxThisInvoice = rt::Decimal();
      d.buf.TotalThisInvoice = rt::Decimal();
      check(d.acc.TryUpdate(), " Saving PODetail");
    }
    if (l.QtyThisInvoice.value() == rt::Decimal() && l.PreTaxThisInvoice.value() == rt::Decimal()) continue;
    r.buf.clear();
    check(r.acc.TryPrimeAutoInc(), " Autoincrementing PORec");
    r.buf.DetailID = l.DetailID;
    r.buf.InvoiceID = invoiceId;
    r.buf.RecType = "I";
    r.buf.Protected = 0;
    r.buf.QtyReconciled = l.QtyThisInvoice.value();
    r.buf.UnitPrice = l.PriceThisInvoice;
    r.buf.PreTaxAmount = l.PreTaxThisInvoice.value();
    r.buf.TaxAmount = l.TaxThisInvoice.value();
    r.buf.TotalAmount = l.TotalThisInvoice.value();
    r.buf.LocationID = l.LocationID;
    r.buf.BinID = l.BinID;
    r.buf.SerialID = l.SerialID;
    check(r.acc.TryInsert(), " Inserting PORec");
  }
}

// The rows of a file as the entry holds them: kept ones written over, new ones (id 0 or unknown)
// numbered and added, stored ones the entry no longer holds deleted.
// `numbers`, when given, hands out the new rows' numbers reserved beforehand. `read`, when given, holds
// the rows as the entry read them: each is written or deleted over its row as read, and a stored row
// the entry never read (another station's, added since) is refused; the stamps follow the writes.
template <class R>
void syncRows(Local<R>& r, std::vector<R>& wanted, const std::vector<R>& stored, uint32_t R::*id, const db::Key& key,
              const std::string& file, StoreRun::Block* numbers = nullptr, AsRead* read = nullptr) {
  std::set<uint32_t> storedIds, kept;
  for (const R& s : stored) storedIds.insert(s.*id);
  for (R& w : wanted) {
    const ReadStamp was = read && w.*id ? read->of(r.buf.fileName(), w.*id) : ReadStamp{};
    const bool exists = w.*id && (storedIds.count(w.*id) || was.read());
    if (!exists && !(numbers && numbers->take(w.*id))) {
      r.buf.clear();
      check(r.acc.TryPrimeAutoInc(), (" Autoincrementing " + file).c_str());
      w.*id = r.buf.*id;
    }
    kept.insert(w.*id);
    if (read && exists) {
      if (!ok(writeAsRead(r, w, was))) throw StepFailed{writeRefusal(r.buf, " Saving")};
    } else {
      putRow(r, w, key, exists, ((exists ? " Saving " : " Inserting ") + file).c_str());
    }
    if (read) read->keep(r.buf, w.*id);
  }
  for (const R& s : stored) {
    if (kept.count(s.*id)) continue;
    if (!read) {
      removeRow(r, s, key, (" Deleting " + file).c_str());
      continue;
    }
    if (!ok(deleteAsRead(r, s, read->of(r.buf.fileName(), s.*id)))) throw StepFailed{writeRefusal(r.buf, " Deleting")};
    read->forget(r.buf.fileName(), s.*id);
  }
}

std::vector<NotesRecord> invoiceNotes(uint32_t invoiceId) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  std::vector<NotesRecord> out;
  for (const NotesRecord& r : rows(n, NotesRecord::KeyEntityID, [&](NotesRecord& b) { b.EntityID = std::to_string(invoiceId); }))
    if (clip(r.FileName.str()) == "APInvB") out.push_back(r);
  return out;
}

// The invoice's notes as the entry holds them: kept ones written over, new ones numbered, removed
// ones deleted.
void storeNotes(std::vector<NotesRecord>& notes, uint32_t invoiceId, AsRead& read) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  for (NotesRecord& note : notes) {
    note.FileName = "APInvB";
    note.EntityID = std::to_string(invoiceId);
  }
  syncRows(n, notes, invoiceNotes(invoiceId), &NotesRecord::RecordID, NotesRecord::KeyRecordID, "Notes", nullptr, &read);
}

}  // namespace

std::string invoiceNotSavedText(const std::string& why) {
  return why + "|The invoice was not saved; the batch is as it was." +
         (changedElsewhere() ? "|What you typed is still in the form: close it and open the invoice again to see the other station's change."
                             : "");
}

NamedRecords recordsNamed(const TradeEntry& e) {
  NamedRecords n;
  n.batch = uint16_t(std::atoi(clip(e.inv.BatchNo.str()).c_str()));
  n.po = e.po ? e.po->po.POID : e.inv.POID;
  n.job(e.inv.JobID.str(), e.inv.CostCode.str());
  for (const APDetBRecord& l : e.lines) n.job(l.JobID.str(), l.CostCode.str());
  n.backcharge(e.inv);
  return n;
}

bool loadTradeEntry(uint32_t invoiceId, TradeEntry& out) {
  // the invoice, its lines and notes with the rows they come from, read as one where the store can
  // (a company file's reads share one snapshot)
  db::ReadTogether together;
  Local<APInvBRecord> inv("APInvB");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.InvoiceID = invoiceId;
  if (!invoiceId || !ok(inv.acc.TryFetch(APInvBRecord::KeyInvoiceID))) return false;
  out.inv = inv.buf.rec();
  out.read.clear();
  out.read.keep(inv.buf, invoiceId);
  APVendorRecord vendor;
  readNamedVendor(out.inv.VendorID, vendor, out.read);   // the vendor the invoice names, as the entry shows it
  Local<APDetBRecord> det("APDetB");
  det.acc.Open();
  det.buf.clear();
  det.buf.InvoiceID = invoiceId;
  det.acc.SetRange(APDetBRecord::KeyInvoiceID, 1);
  out.lines.clear();
  while (ok(det.acc.TryNext())) {
    out.lines.push_back(det.buf.rec());
    out.read.keep(det.buf, det.buf.DetailID);
  }
  readNamed(recordsNamed(out), out.read);   // its batch, order, jobs and budget lines, as the entry shows them
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  n.buf.EntityID = std::to_string(invoiceId);
  n.acc.SetRange(NotesRecord::KeyEntityID, 1);
  out.notes.clear();
  while (ok(n.acc.TryNext()))
    if (clip(n.buf.FileName.str()) == "APInvB") {
      out.notes.push_back(n.buf.rec());
      out.read.keep(n.buf, n.buf.RecordID);
    }
  return true;
}

void totalsFromLines(TradeEntry& e) {
  std::set<std::string> jobs;
  rt::Decimal pre, tax, freight, total;
  for (const APDetBRecord& l : e.lines) {
    if (clip(l.DetailType.str()) == "Job") jobs.insert(clip(l.JobID.str()));
    pre += l.Amount.value();
    tax += l.TaxAmount.value();
    freight += l.FreightAmount.value();
    total += l.TotalAmount.value();
  }
  if (jobs.size() == 1 && *jobs.begin() != clip(e.inv.JobID.str())) e.inv.JobID = *jobs.begin();
  APInvBRecord& i = e.inv;
  total += i.VATaxAmount.value();   // the GST stays on the invoice, not on its lines
  if (pre != i.PreTaxAmount.value() || tax != i.Tax.value() || freight != i.Freight.value() ||
      total != i.ApprovedAmount.value()) {
    i.PreTaxAmount = pre;
    i.Tax = tax;
    i.Freight = freight;
    i.ApprovedAmount = total;
  }
}

namespace {
bool storeEntry(Prompts& prompts, TradeEntry& e, const std::function<bool(const char*)>& failAt, StoreRun* run) {
  TradeEntry work = e;   // the caller's entry changes only when everything is kept
  APInvBRecord& inv = work.inv;
  // a hand check's number is kept as the one number it is, however it was typed
  if (inv.PrePaid == 1) inv.CheckNo = checkNumberText(inv.CheckNo.str());
  Local<APInvBRecord> ib("APInvB");
  Local<APDetBRecord> db_("APDetB");
  Local<APInvPmBRecord> pm("APInvPmB");
  Local<APDetPmBRecord> dpm("APDetPmB");
  Local<PORecRecord> porec("PORec");
  Local<PODetailRecord> pod("PODetail");
  Local<NotesRecord> notes("Notes");
  Local<INSerialRecord> serials("INSerial");
  Local<PODetSerRecord> podSerials("PODetSer");
  for (db::AccessBase* a :
       std::initializer_list<db::AccessBase*>{&ib.acc, &db_.acc, &pm.acc, &dpm.acc, &porec.acc, &pod.acc, &notes.acc, &serials.acc, &podSerials.acc})
    a->Open();
  // a run writes inside its caller's unit, which takes back everything on a failure
  std::optional<WorkUnit> unit;
  if (!run) unit.emplace(db::FileList{ib.acc, db_.acc, pm.acc, dpm.acc, porec.acc, pod.acc, notes.acc, serials.acc, podSerials.acc});
  if (unit && !unit->ok()) {
    prompts.tell("The batch files are in use by another task. The invoice was not saved; please try again.", "Invoice Not Saved");
    return false;
  }
  // a new invoice on a number of the run's that no stored row names: no earlier notes or payments
  // to replace
  bool fresh = false;
  try {

    // a stored invoice saved at another station since the entry read it is refused by its own name
    // first (its lines are written before it, each over its row as read, and would be named instead)
    if (inv.InvoiceID && !run) {
      const ReadStamp was = work.read.of("APInvB", inv.InvoiceID);
      ib.buf.clear();
      ib.buf.InvoiceID = inv.InvoiceID;
      if (!ok(ib.acc.TryFetch(APInvBRecord::KeyInvoiceID)) || stampOf(ib.buf) != was) {
        static_cast<APInvBRecord&>(ib.buf) = inv;
        db::setError(db::RecordChanged, "APInvB");
        throw StepFailed{writeRefusal(ib.buf, " Saving")};
      }
    }
    // the invoice's batch must be on file: an invoice of no listed batch could never be posted (a
    // run's caller checked it inside its unit)
    if (!run) {
      APBatchRecord batch;
      const std::string batchNo = clip(inv.BatchNo.str());
      if (!loadBatch(uint16_t(std::atoi(batchNo.c_str())), batch))
        throw StepFailed{"Batch " + batchNo + " is not on file, so the invoice was not saved. Open the invoice from its batch in the batch list."};
      // its vendor: on file, and the one the entry chose (a number given again since names another);
      // so its batch, the order it bills and the jobs and budget lines of the invoice and its lines
      Local<APVendorRecord> vendor("APVendor");
      if (const std::string why = namedVendorRefusal(vendor, inv.VendorID, work.read); !why.empty()) throw StepFailed{why};
      if (const std::string why = namedRecordsRefusal(recordsNamed(work), work.read); !why.empty()) throw StepFailed{why};
    }
    // the invoice's number: taken inside the unit, so an abandoned entry leaves no number behind
    step(failAt, "number");
    const bool insert = inv.InvoiceID == 0;
    if (insert && run && run->invoices.take(inv.InvoiceID)) {
      fresh = run->fresh;
    } else if (insert) {
      ib.buf.clear();
      check(ib.acc.TryPrimeAutoInc(), " Autoincrementing APInvB");
      inv.InvoiceID = ib.buf.InvoiceID;
    }

    // the serial numbers typed for lines, registered in this unit: an abandoned entry leaves none behind
    step(failAt, "serials");
    auto serialId = [&](uint32_t& id, const std::string& number) {
      if (id || clip(number).empty()) return;
      id = registerSerial(prompts, number);
      if (!id) throw StepFailed{"The serial number " + clip(number) + " could not be registered."};
    };
    for (size_t n = 0; n < work.lines.size() && n < work.lineSerials.size(); ++n) serialId(work.lines[n].SerialID, work.lineSerials[n]);
    if (work.po)
      for (PODetailRecord& l : work.po->lines)
        if (auto it = work.poSerials.find(l.DetailID); it != work.poSerials.end()) serialId(l.SerialID, it->second);

    // the lines: kept ones written over, new ones numbered, removed ones deleted with their payments
    step(failAt, "lines");
    const auto stored = insert ? std::vector<APDetBRecord>{}
                               : rows(db_, APDetBRecord::KeyInvoiceID, [&](APDetBRecord& b) { b.InvoiceID = inv.InvoiceID; });
    if (work.po) {
      // a purchase order billed: its marked lines are the invoice's lines, reusing the line records
      if (work.po->po.VendorID != inv.VendorID)
        throw StepFailed{"Purchase order " + clip(work.po->po.PONumber.str()) + " belongs to vendor " +
                         std::to_string(work.po->po.VendorID) + ", not to vendor " + std::to_string(inv.VendorID) +
                         ". Choose the order's vendor on the invoice."};
      inv.POID = work.po->po.POID;
      inv.PurchaseOrderID = work.po->po.PONumber;
      // the serial rows of serialized order lines, each registered: a multi-unit line is split by them
      std::map<uint32_t, std::vector<PODetSerRecord>> serialRows;
      for (const PODetailRecord& l : work.po->lines) {
        if (l.QtyThisInvoice.value() == rt::Decimal() && l.PreTaxThisInvoice.value() == rt::Decimal()) continue;
        const auto item = poLineItem(l);
        if (!item || !item->serialized) continue;
        const auto held = work.poSerialRows.find(l.DetailID);
        std::vector<PODetSerRecord> list =
            held != work.poSerialRows.end()
                ? held->second
                : rows(podSerials, PODetSerRecord::KeyDetailID, [&](PODetSerRecord& b) { b.DetailID = l.DetailID; });
        for (PODetSerRecord& r : list) {
          if (clip(r.SerialNo.str()).empty()) continue;
          const uint32_t id = registerSerial(prompts, r.SerialNo.str());
          if (!id) throw StepFailed{"The serial number " + clip(r.SerialNo.str()) + " could not be registered."};
          if (id == r.SerialID) continue;
          r.SerialID = id;
          if (held == work.poSerialRows.end()) putRow(podSerials, r, PODetSerRecord::KeyRecordID, true, " Saving PODetSer");
        }
        if (held != work.poSerialRows.end()) held->second = list;
        serialRows[l.DetailID] = std::move(list);
      }
      work.lines = invoiceLinesFromPO(*work.po, inv, serialRows);
      for (size_t n = 0; n < work.lines.size(); ++n) work.lines[n].DetailID = n < stored.size() ? stored[n].DetailID : 0;
      totalsFromLines(work);
    }
    for (const auto& l : stored) {
      for (const auto& p : rows(dpm, APDetPmBRecord::KeyDetailID, [&](APDetPmBRecord& b) { b.DetailID = l.DetailID; }))
        removeRow(dpm, p, APDetPmBRecord::KeyRecordID, " Deleting APDetPmB");
    }
    const bool paid = inv.PrePaid == 1 || inv.PrePaid == 2;
    // a subcontract invoice's payment is not shared out over its distribution line
    const bool lineShares = paid && clip(inv.Type.str()) != "S";
    for (APDetBRecord& l : work.lines) {
      l.InvoiceID = inv.InvoiceID;
      l.Payments = lineShares ? l.TotalAmount.value() : rt::Decimal();
    }
    syncRows(db_, work.lines, stored, &APDetBRecord::DetailID, APDetBRecord::KeyDetailID, "APDetB", run ? &run->lines : nullptr,
             &work.read);

    if (work.po) {
      step(failAt, "reconciliation");
      storeReconciliation(*work.po, inv.InvoiceID);
      for (const PODetailRecord& l : work.po->lines) {   // the order billed now: rows of an order left are dropped
        const auto held = work.poSerialRows.find(l.DetailID);
        if (held == work.poSerialRows.end()) continue;
        for (PODetSerRecord& r : held->second) r.DetailID = l.DetailID;
        const auto was = rows(podSerials, PODetSerRecord::KeyDetailID, [&](PODetSerRecord& b) { b.DetailID = l.DetailID; });
        syncRows(podSerials, held->second, was, &PODetSerRecord::RecordID, PODetSerRecord::KeyRecordID, "PODetSer");
      }
    }

    step(failAt, "notes");
    if (!fresh || !work.notes.empty()) storeNotes(work.notes, inv.InvoiceID, work.read);

    // the payment rows: the earlier ones go; a paid invoice gets one row and its distribution
    step(failAt, "payments");
    if (!fresh)
      for (const auto& p : rows(pm, APInvPmBRecord::KeyInvoiceID, [&](APInvPmBRecord& b) { b.InvoiceID = inv.InvoiceID; }))
        removeRow(pm, p, APInvPmBRecord::KeyRecordID, " Deleting APInvPmB");
    if (paid) {
      inv.DiscountToBePosted = inv.Discount.value();
      inv.DueDate = 0;
      inv.Payments = inv.ApprovedAmount.value() - inv.Retention.value() - inv.DiscountToBePosted.value();
      inv.PayStatusFlag = inv.Retention.value() != rt::Decimal() ? "O" : "P";
      inv.HoldPayment = 0;
      inv.HoldReason = "";
      pm.buf.clear();
      check(pm.acc.TryPrimeAutoInc(), " Autoincrementing APInvPmB");
      pm.buf.InvoiceID = inv.InvoiceID;
      pm.buf.DiscountTaken = inv.DiscountToBePosted.value();
      pm.buf.AmountPaid = inv.Payments.value();
      pm.buf.PaidDate = inv.PaidDate;
      pm.buf.CheckNo = inv.CheckNo;
      pm.buf.CheckingAccount = inv.CheckingAccount;
      pm.buf.JobID = inv.JobID;
      pm.buf.APAccount = inv.APAccount;
      check(pm.acc.TryInsert(), " Inserting APInvPmB");
      const uint32_t paymentId = pm.buf.RecordID;
      for (const APDetBRecord& l : lineShares ? work.lines : std::vector<APDetBRecord>{}) {
        dpm.buf.clear();
        check(dpm.acc.TryPrimeAutoInc(), " Autoincrementing APDetPmB");
        dpm.buf.DetailID = l.DetailID;
        dpm.buf.APIPID = paymentId;
        dpm.buf.CheckNo = inv.CheckNo;
        dpm.buf.AmountPaid = l.TotalAmount.value();
        check(dpm.acc.TryInsert(), " Inserting APDetPmB");
      }
    } else {
      markInvoiceUnpaid(inv);
    }
    if (inv.Discount.value() == rt::Decimal()) inv.DiscountExpires = 0;

    // the attachment mark the batch list shows: the stored attachments the entry keeps, and the
    // files it attaches once stored
    size_t kept = 0;
    if (!insert)
      for (const InvoiceAttachment& a : invoiceAttachments(inv.InvoiceID))
        kept += std::find(work.detach.begin(), work.detach.end(), a.recordId) == work.detach.end() ? 1 : 0;
    inv.Attachments = kept + work.attach.size() > 0 ? 1 : 0;

    // the invoice itself
    step(failAt, "invoice");
    if (insert) {
      static_cast<APInvBRecord&>(ib.buf) = inv;   // on the reserved number
      check(ib.acc.TryInsert(), " Inserting APInvB");
    } else if (!ok(writeAsRead(ib, inv, work.read.of("APInvB", inv.InvoiceID)))) {
      throw StepFailed{writeRefusal(ib.buf, " Saving")};
    }
    work.read.keep(ib.buf, inv.InvoiceID);
    step(failAt, "commit");
    if (unit && !unit->commit()) throw StepFailed{clip(db::errorText()) + " Committing the invoice"};
  } catch (const StepFailed& f) {
    prompts.tell(invoiceNotSavedText(f.text), "Invoice Not Saved");
    return false;
  }
  e = std::move(work);
  return true;
}
}  // namespace

bool storeTradeEntry(Prompts& prompts, TradeEntry& e, const std::function<bool(const char*)>& failAt) {
  return storeEntry(prompts, e, failAt, nullptr);
}

bool storeTradeEntry(Prompts& prompts, TradeEntry& e, StoreRun& run) { return storeEntry(prompts, e, {}, &run); }

std::vector<InvoiceAttachment> invoiceAttachments(uint32_t invoiceId) {
  Local<ImagesRecord> img("Images");
  std::vector<InvoiceAttachment> out;
  if (!invoiceId) return out;
  for (const ImagesRecord& r : rows(img, ImagesRecord::KeyTypeNumericID, [&](ImagesRecord& b) {
         b.Type = "APInvB";
         b.NumericID = invoiceId;
       }, 2)) {
    out.push_back({r.RecordID, clip(r.Caption.str()), clip(r.ImageType.str()), clip(r.FileName.str()), r.FileDate});
  }
  return out;
}

std::string invoiceAttachmentCaption(const APInvBRecord& inv, const std::string& vendorName, const std::string& setting,
                                     const std::string& file) {
  if (setting == "F") return fileNamePart(file).substr(0, 50);
  const std::string no = clip(inv.InvoiceNo.str());
  return ("Invoice" + (no.empty() ? std::string() : " #" + no) + " from Vendor (" + std::to_string(inv.VendorID) + ") " +
          clip(vendorName)).substr(0, 50);
}

bool applyAttachments(TradeEntry& e, const std::string& vendorName, const std::string& folder, const std::string& setting) {
  bool all = true;
  for (uint32_t id : e.detach) all = removeVendorAttachment(id, folder) && all;
  for (const std::string& f : e.attach)
    all = attachFile("APInvB", e.inv.InvoiceID, f, folder, invoiceAttachmentCaption(e.inv, vendorName, setting, f), rt::today(),
                     rt::clock()) && all;
  e.attach.clear();
  e.detach.clear();
  if (!all) {   // a file that could not be attached or removed: the mark follows what is on file
    const uint8_t mark = invoiceAttachments(e.inv.InvoiceID).empty() ? 0 : 1;
    if (mark != e.inv.Attachments) {
      Local<APInvBRecord> ib("APInvB");
      WorkUnit unit({ib.acc});
      // the mark alone, over the invoice as the entry last stored it
      if (unit.ok()) {
        APInvBRecord marked = e.inv;
        marked.Attachments = mark;
        if (ok(writeAsRead(ib, marked, e.read.of("APInvB", e.inv.InvoiceID))) && unit.commit()) {
          e.inv.Attachments = mark;
          e.read.keep(ib.buf, e.inv.InvoiceID);
        }
      }
    }
  }
  return all;
}

bool invoiceChanged(const APInvBRecord& opened, const APInvBRecord& now) {
  db::Buffer<APInvBRecord> b("APInvB");
  b = now;
  return !b.sameAs(opened);
}

}  // namespace twkap::invoices
