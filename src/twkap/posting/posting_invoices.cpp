// Posting of invoice batches and of invoice voids.
#include "twkap/posting/posting_work.h"

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/po_commitment.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/files.h"

namespace twkap::posting_work {

// ---- invoice batches (9) --------------------------------------------------------------------------

bool Posting::postBatches() {
  if (req_.tagged.empty()) return refuse("No batch is tagged for posting.");
  for (const uint32_t batchId : req_.tagged) {
    batch_.clear();
    batch_.BatchID = uint16_t(batchId);
    if (batchFile_.TryFetch(APBatchRecord::KeyBatchID) != db::Level::Benign)
      return refuse("Batch " + std::to_string(batchId) + " does not exist.");
    APBatchRecord batch = batch_.rec();
    std::vector<uint32_t> ids;
    invB_.clear();
    invB_.BatchNo = std::to_string(batchId);
    invBFile_.SetRange(APInvRecord::KeyBatchNo, 1);
    while (invBFile_.TryNext() == db::Level::Benign) ids.push_back(invB_.InvoiceID);
    // The invoices are posted in runs, the lines and payments of a run read together first: on a
    // server each read waits for the network (and for the writes sent ahead before it), so a read
    // per run instead of two per invoice.
    for (std::size_t at = 0; at < ids.size(); at += kRun) {
      const std::vector<uint32_t> run(ids.begin() + long(at), ids.begin() + long(std::min(ids.size(), at + kRun)));
      if (!readRun(run)) return false;
      for (uint32_t id : run)
        if (!postInvoice(id, batch)) return false;
    }
    batch_.clear();
    batch_.BatchID = uint16_t(batchId);
    if (batchFile_.TryFetch(APBatchRecord::KeyBatchID) != db::Level::Benign) return refuse(db::errorText() + " Getting APBatch");
    if (ids.empty()) continue;
    batch_.DateLastPosting = rt::today();
    if (batchFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APBatch");
  }
  if (count_ == 0) return refuse("The tagged batches hold no invoices; nothing was posted.");
  return true;
}

bool Posting::readRun(const std::vector<uint32_t>& run) {
  runInvoices_.clear();
  runLines_.clear();
  runPays_.clear();
  if (run.empty()) return true;
  db::Level l;
  // a read that ended on anything but the file's end
  auto failed = [&](const char* file) {
    return l != db::Level::Benign && db::errorCode() != db::RecordNotAvailable && !refuse(db::errorText() + " Getting " + file);
  };
  const std::set<uint32_t> wanted(run.begin(), run.end());
  const uint32_t first = *wanted.begin(), last = *wanted.rbegin();
  // Each row is written back as it was read (its change counter checked by the delete), so an
  // invoice, line or payment changed at another station meanwhile fails the posting (error 89).
  // the rows of one batch file from the run's first invoice to its last, in the order of their key
  // (as each invoice's own range reads them), those of the run's invoices each handed to `keep`
  auto readRun = [&](auto& buf, auto& file, const db::Key& byInvoice, const char* name, auto keep) {
    buf.clear();
    buf.InvoiceID = first;
    file.SetFrom(byInvoice);
    while ((l = file.TryNext()) == db::Level::Benign && buf.InvoiceID <= last)
      if (wanted.count(buf.InvoiceID)) keep(holdRow(buf));
    return !failed(name);
  };
  if (!readRun(invB_, invBFile_, APInvRecord::KeyInvoiceID, "APInvB",
               [&](auto row) { runInvoices_[invB_.InvoiceID] = std::move(row); }) ||
      !readRun(detB_, detBFile_, APDetailRecord::KeyInvoiceID, "APDetB",
               [&](auto row) { runLines_[detB_.InvoiceID].push_back(std::move(row)); }) ||
      !readRun(payB_, payBFile_, APInvPmtRecord::KeyInvoiceID, "APInvPmB",
               [&](auto row) { runPays_[payB_.InvoiceID].push_back(std::move(row)); }))
    return false;
  // the run's vendors read now, in the run's order, not between its writes
  for (uint32_t id : run)
    if (auto it = runInvoices_.find(id); it != runInvoices_.end()) vendor(it->second.rec.VendorID);
  return true;
}

bool Posting::postInvoice(uint32_t batchInvoiceId, const APBatchRecord& batch) {
  const bool repeating = batch.Repeating != 0;
  // read with its run (readRun)
  auto read = runInvoices_.find(batchInvoiceId);
  if (read == runInvoices_.end()) return refuse(db::errorTextFor(db::RecordNotFound) + " Getting APInvB");
  const Held<APInvRecord> invHeld = read->second;
  APInvRecord inv = invHeld.rec;
  std::string what = "invoice " + inv.InvoiceNo.str() + " in batch " + std::to_string(batch.BatchID);
  VendorTotals* v = vendor(inv.VendorID);
  if (!v) return refuse("The vendor " + std::to_string(inv.VendorID) + " of " + what + " does not exist.");
  const Period* p = periodOn(inv.InvoiceDate);
  if (!openPeriod(p, inv.InvoiceDate, what)) return false;
  if (inv.POID) {
    db::Buffer<POMasterRecord> po("POMaster");
    db::Access<POMasterRecord> poFile(po);
    po.POID = inv.POID;
    // (an order no longer on file has nothing left to bill)
    if (poFile.TryFetch(POMasterRecord::KeyPOID) == db::Level::Benign && po.VendorID != inv.VendorID)
      return refuse("The " + what + " is entered for vendor " + std::to_string(inv.VendorID) + " but its purchase order " +
                    rt::clip(po.PONumber.str()) + " belongs to vendor " + std::to_string(po.VendorID) +
                    ". Correct the invoice's vendor in its batch.");
  }

  std::vector<Held<APDetailRecord>> lines = std::move(runLines_[batchInvoiceId]);
  std::vector<Held<APInvPmtRecord>> pays = std::move(runPays_[batchInvoiceId]);

  Cents linesTotal = 0;
  for (const auto& l : lines) linesTotal += lineBilled(l.rec);
  if (linesTotal + cents(inv.VATaxAmount) != cents(inv.ApprovedAmount) + heldBeforeApprovalCents(inv))
    return refuse("The lines of " + what + " total " + amountText(linesTotal + cents(inv.VATaxAmount)) +
                  " but the invoice " + amountText(cents(inv.ApprovedAmount) + heldBeforeApprovalCents(inv)) +
                  ": it is out of balance.");
  std::string ap = apAccountOf(inv, *v);
  if (cents(inv.BackCharged) && !backchargeAccountOf(inv))
    return refuse("The backcharge of " + what + " names the job and cost code " + rt::clip(inv.BackChargeAccount.str()) +
                  ", which are not on file. Choose the backcharge's job and cost code again on the invoice.");
  if (!write(invoiceEntries(inv, lines, ap), *p, inv.InvoiceDate, kSourcePayables)) return false;
  addBackchargeCost(inv, 1);

  if (!moveReleases(lines, 1, true, what)) return false;

  // The posted invoice.
  const uint32_t postedId = postedInvoiceId(batchInvoiceId);
  if (!postedId) return refuse(db::errorText() + " Autoincrementing APInv");
  Cents paidTotal = 0, discTotal = 0, retTotal = 0;
  std::vector<uint32_t> payRows;
  for (auto& pay : pays) {
    std::string checking = pay.rec.CheckingAccount.str();
    if (checking.empty()) checking = inv.CheckingAccount.str();
    int32_t paidOn = pay.rec.PaidDate ? pay.rec.PaidDate : inv.InvoiceDate;
    const Period* pp = periodOn(paidOn);
    if (!openPeriod(pp, paidOn, "the payment of " + what)) return false;
    if (!write(paymentEntries(pay.rec, ap, inv.VendorID, checking), *pp, paidOn, kSourcePayables)) return false;
    payRows.push_back(writtenRow(checking, pay.rec.CheckNo.str()));
    paidTotal += cents(pay.rec.AmountPaid);
    retTotal += cents(pay.rec.RetentionPaid);
    discTotal += cents(pay.rec.DiscountTaken);
    v->paidByYear[int16_t(rt::year(paidOn))] += cents(pay.rec.AmountPaid) + cents(pay.rec.RetentionPaid);
  }
  inv_ = inv;
  inv_.forgetRow();
  inv_.InvoiceID = postedId;
  inv_.Posted = 1;
  inv_.FPPosted = p->number;
  inv_.FPPostedLabel = p->label;
  inv_.PostedJournalNo = journalNo_;
  // the payables account it was posted to, named on the invoice (an aging by account reads it)
  if (inv_.APAccount.empty()) inv_.APAccount = ap;
  if (inv.Type.str() == "S" && inv_.SPAccount.empty()) inv_.SPAccount = ap;
  if (!inv_.EnterDate) inv_.EnterDate = rt::today();
  // An invoice paid at entry carries its payment rows' amount in Payments and their discount in
  // DiscountToBePosted already: the posted invoice counts each payment once, as paid.
  inv_.Payments = money<15>((pays.empty() ? cents(inv.Payments) : 0) + paidTotal);
  inv_.DiscountTaken = money<15>(cents(inv.DiscountTaken) + discTotal);
  if (!pays.empty()) {
    inv_.DiscountToBePosted = 0;
    inv_.RetentionToBePosted = money<15>(std::max<Cents>(0, cents(inv.RetentionToBePosted) - retTotal));
    inv_.RetentionBillingsApplied = money<15>(cents(inv.RetentionBillingsApplied) + retTotal);
  }
  // An invoice of no amounts entered as paid stays paid; otherwise its amounts decide.
  const bool nothingOwed = payableCents(inv_.rec()) == 0 && retentionHeldCents(inv_.rec()) <= 0;
  inv_.PayStatusFlag = inv.PayStatusFlag.str() == "P" && nothingOwed ? "P" : postedPayStatus(inv_.rec());
  if (invFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInv");
  v->balance += vendorBalanceCents(inv_.rec());

  std::map<uint32_t, uint32_t> lineIds;
  for (const auto& l : lines) {
    det_ = l.rec;
    det_.forgetRow();
    det_.DetailID = lineIds[l.rec.DetailID] = detIds_.take(l.rec.DetailID);
    det_.InvoiceID = postedId;
    if (detFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetail");
    if (l.rec.DetailType == "Job" && !l.rec.JobID.empty()) addJobCost(l.rec, 1);
  }
  // The posted payments and their line shares are written at the end of the posting, numbered then
  // (writeNewPayments).
  for (size_t n = 0; n < pays.size(); ++n) {
    const auto& pay = pays[n];
    NewPayment& made = newPays_.emplace_back();
    APInvPmtRecord& p = made.pay;
    p = pay.rec;
    p.GLTID = payRows[n];
    p.InvoiceID = postedId;
    p.Posted = 1;
    int32_t paidOn = pay.rec.PaidDate ? pay.rec.PaidDate : inv.InvoiceDate;
    p.PaidDate = paidOn;
    p.FPPosted = periodOn(paidOn)->number;
    p.FPPostedLabel = periodOn(paidOn)->label;
    p.PostedJournalNo = journalNo_;
    if (p.APAccount.empty()) p.APAccount = ap;
    // paid with the invoice, not sent by a run: no bank account kept
    p.EFTRouting = "";
    p.EFTAccount = "";
    p.EFTSavings = 0;
    detPayB_.clear();
    detPayB_.APIPID = pay.rec.RecordID;
    detPayBFile_.SetRange(APDetPmtRecord::KeyAPIPID, 1);
    std::vector<Held<APDetPmtRecord>> parts;
    while (detPayBFile_.TryNext() == db::Level::Benign) parts.push_back(holdRow(detPayB_));
    for (const auto& part : parts) {
      APDetPmtRecord& share = made.shares.emplace_back(part.rec);
      auto mapped = lineIds.find(part.rec.DetailID);
      if (mapped != lineIds.end()) share.DetailID = mapped->second;
      if (!repeating) {
        restoreRow(detPayB_, part);
        if (detPayBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APDetPmB");
      }
    }
  }

  // Purchase-order lines the invoice reconciled: billed by the rule of PO upkeep.
  if (inv.POID && !billPurchaseOrder(inv, batchInvoiceId, repeating ? batchInvoiceId : postedId, 1)) return false;

  if (!repeating) {
    for (const auto& pay : pays) {
      restoreRow(payB_, pay);
      if (payBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APInvPmB");
    }
    for (const auto& l : lines) {
      restoreRow(detB_, l);
      if (detBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APDetB");
    }
    restoreRow(invB_, invHeld);
    if (invBFile_.TryDelete() != db::Level::Benign) return refuse(db::errorText() + " Deleting APInvB");
  }
  ++count_;
  return true;
}

uint32_t Posting::postedInvoiceId(uint32_t batchId) {
  if (batchId > invIds_.last) return invIds_.last = batchId;
  db::Buffer<APInvRecord> b("APInvB");
  db::Access<APInvRecord> a(b);
  if (a.TryPrimeAutoInc() != db::Level::Benign) return 0;
  uint32_t id = b.InvoiceID;
  if (id <= invIds_.last) {
    // posted numbers beyond the batch file's numbering (files posted before it was kept in step):
    // the numbering is taken past them
    const uint32_t first = id + 1;
    b.clear();
    if (a.TryPrimeAutoIncBlock(invIds_.last + 2 - first) != db::Level::Benign) return 0;
    id = invIds_.last + 1;
  }
  return invIds_.last = id;
}

bool Posting::billPurchaseOrder(const APInvRecord& inv, uint32_t recInvoiceId, uint32_t postedId, int sign) {
  std::vector<Held<PORecRecord>> recs;
  poRec_.clear();
  poRec_.InvoiceID = recInvoiceId;
  poRecFile_.SetRange(PORecRecord::KeyInvoiceID, 1);
  while (poRecFile_.TryNext() == db::Level::Benign)
    if (poRec_.RecType == "I") recs.push_back(holdRow(poRec_));
  if (recs.empty()) return true;
  db::Buffer<POMasterRecord> head("POMaster");
  db::Access<POMasterRecord> headFile(head);
  head.POID = inv.POID;
  if (headFile.TryFetch(POMasterRecord::KeyPOID) != db::Level::Benign) return true;   // no order left to bill
  std::vector<Held<PODetailRecord>> lines;
  poLine_.clear();
  poLine_.POID = inv.POID;
  poLineFile_.SetRange(PODetailRecord::KeyPOID, 1);
  while (poLineFile_.TryNext() == db::Level::Benign) lines.push_back(holdRow(poLine_));
  std::vector<PODetailRecord> now;
  for (const auto& l : lines) now.push_back(l.rec);
  po::CommitmentMoves moves;
  moves.add(now, -1);
  for (const auto& r : recs) {
    auto it = std::find_if(now.begin(), now.end(), [&](const PODetailRecord& l) { return l.DetailID == r.rec.DetailID; });
    if (it == now.end()) continue;   // a line no longer on the order
    const rt::Decimal qty = r.rec.QtyReconciled.value(), amount = r.rec.TotalAmount.value();
    po::billLine(*it, sign > 0 ? qty : -qty, sign > 0 ? amount : -amount);
  }
  POMasterRecord h = head.rec();
  po::deriveReconciliation(h, now);
  for (size_t n = 0; n < lines.size(); ++n) {
    restoreRow(poLine_, lines[n]);
    if (poLine_.sameAs(now[n])) continue;
    static_cast<PODetailRecord&>(poLine_) = now[n];
    if (poLineFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving PODetail");
  }
  static_cast<POMasterRecord&>(head) = h;
  if (headFile.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving POMaster");
  moves.add(now, 1);
  std::string failed;
  if (!moves.apply(failed)) return refuse(db::errorText() + " Saving " + failed);
  if (postedId != recInvoiceId)
    for (const auto& r : recs) {
      restoreRow(poRec_, r);
      poRec_.InvoiceID = postedId;
      if (poRecFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving PORec");
    }
  return true;
}

// ---- invoice voids (14) ---------------------------------------------------------------------------

bool Posting::postInvoiceVoids() {
  int32_t date = 0;
  const Period* p = voidPeriod(date, "invoices to void");
  if (!p) return false;
  if (req_.tagged.empty()) return refuse("No invoice is tagged for voiding.");
  for (const uint32_t id : req_.tagged) {
    if (!voidInvoice(id, *p, date, req_.batchId)) return false;
    ++count_;
  }
  return true;
}

// An invoice undone: a reversing invoice with reversing lines and journal; both invoices are marked
// void and fully paid. With a batch, an unposted copy of the invoice goes there to be entered again.
bool Posting::voidInvoice(uint32_t invoiceId, const Period& p, int32_t date, uint16_t batchId) {
  inv_.clear();
  inv_.InvoiceID = invoiceId;
  if (invFile_.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign)
    return refuse("The invoice " + std::to_string(invoiceId) + " to void does not exist.");
  Held<APInvRecord> original = holdRow(inv_);
  const APInvRecord& inv = original.rec;
  std::string what = "invoice " + inv.InvoiceNo.str();
  if (inv.Voided) return refuse("The " + what + " is already void.");
  if (cents(inv.Payments) || cents(inv.DiscountTaken) || cents(inv.RetentionBillingsApplied))
    return refuse("The " + what + " has payments; void its checks first.");
  // a payment selected meanwhile (its amount, its discount alone or its retention) would be paid on
  // the void invoice by the next check run, and a release entered for it would bill it
  if (cents(inv.PendingPayments) || cents(inv.DiscountToBePosted))
    return refuse("The " + what + " has payments selected; deselect them in Invoice Payment Selection first.");
  if (cents(inv.RetentionToBePosted))
    return refuse("The " + what + " has retention selected for payment or released by an invoice not yet posted; "
                  "deselect it in Invoice Payment Selection or post the release first.");
  VendorTotals* v = vendor(inv.VendorID);
  if (!v) return refuse("The vendor " + std::to_string(inv.VendorID) + " of " + what + " does not exist.");
  std::vector<Held<APDetailRecord>> lines;
  det_.clear();
  det_.InvoiceID = invoiceId;
  detFile_.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (detFile_.TryNext() == db::Level::Benign) lines.push_back(holdRow(det_));

  if (cents(inv.BackCharged) && !backchargeAccountOf(inv))
    return refuse("The backcharge of " + what + " names the job and cost code " + rt::clip(inv.BackChargeAccount.str()) +
                  ", which are not on file.");
  std::vector<Entry> entries = invoiceEntries(inv, lines, apAccountOf(inv, *v));
  addBackchargeCost(inv, -1);
  std::string description = req_.voidDescription.empty() ? "Void of A/P " + what : req_.voidDescription;
  for (auto& x : entries) x.description = description;
  if (!write(std::move(entries), p, date, kSourcePayablesVoid, true)) return false;

  inv_ = inv;
  inv_.forgetRow();
  const uint32_t voidId = postedInvoiceId(0);
  if (!voidId) return refuse(db::errorText() + " Autoincrementing APInv");
  inv_.InvoiceID = voidId;
  inv_.InvoiceNo = inv.InvoiceNo.str() + "-VOID";
  inv_.Description = description;
  inv_.InvoiceDate = date;
  inv_.PaidDate = date;
  inv_.EnterDate = rt::today();
  for (auto* m : {&inv_.ApprovedAmount, &inv_.PreTaxAmount, &inv_.Tax, &inv_.VATaxAmount, &inv_.PSTAmount, &inv_.Freight,
                  &inv_.Retention, &inv_.BackCharged, &inv_.WCSurchargeAmount, &inv_.NotApproved, &inv_.Discount,
                  &inv_.NonDiscountable, &inv_.RetentionBillingsApplied})
    *m = money<15>(-cents(*m));
  inv_.Voided = 1;
  inv_.VoidInvoiceID = invoiceId;
  inv_.VoidReason = req_.voidDescription;
  inv_.PayStatusFlag = "P";
  inv_.Posted = 1;
  inv_.FPPosted = p.number;
  inv_.FPPostedLabel = p.label;
  inv_.PostedJournalNo = journalNo_;
  uint32_t reversalId = inv_.InvoiceID;
  if (invFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInv");
  for (const auto& l : lines) {
    det_ = l.rec;
    det_.forgetRow();
    det_.DetailID = detIds_.next();
    det_.InvoiceID = reversalId;
    for (auto* m : {&det_.Amount, &det_.TaxAmount, &det_.PSTAmount, &det_.FreightAmount, &det_.TotalAmount, &det_.AmtRec})
      *m = money<15>(-cents(*m));
    det_.Quantity = -det_.Quantity.value();
    det_.Payments = 0;
    det_.PendingPayments = 0;
    if (detFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetail");
    if (l.rec.DetailType == "Job" && !l.rec.JobID.empty()) addJobCost(l.rec, -1);
  }
  // The reversing invoice cancels the original in the vendor's balance (both count, as posted invoices).
  v->balance += vendorBalanceCents(inv_.rec());
  restoreRow(inv_, original);
  inv_.Voided = 1;
  inv_.VoidInvoiceID = reversalId;
  inv_.VoidReason = req_.voidDescription;
  inv_.PayStatusFlag = "P";
  if (invFile_.TryUpdate() != db::Level::Benign) return refuse(db::errorText() + " Saving APInv");
  if (inv.POID && !billPurchaseOrder(inv, invoiceId, invoiceId, -1)) return false;
  if (!moveReleases(lines, -1, batchId != 0, what)) return false;
  return batchId ? copyToBatch(inv, lines, batchId) : true;
}

bool Posting::copyToBatch(const APInvRecord& inv, const std::vector<Held<APDetailRecord>>& lines, uint16_t batchId) {
  batch_.clear();
  batch_.BatchID = batchId;
  if (batchFile_.TryFetch(APBatchRecord::KeyBatchID) != db::Level::Benign)
    return refuse("The batch " + std::to_string(batchId) + " for the voided invoices does not exist.");
  invB_ = inv;
  invB_.forgetRow();
  invB_.InvoiceID = 0;
  if (invBFile_.TryPrimeAutoInc() != db::Level::Benign) return refuse(db::errorText() + " Autoincrementing APInvB");
  invB_.BatchNo = std::to_string(batchId);
  invB_.Posted = 0;
  invB_.FPPosted = 0;
  invB_.FPPostedLabel = "";
  invB_.PostedJournalNo = 0;
  invB_.Payments = 0;
  invB_.DiscountTaken = 0;
  invB_.PendingPayments = 0;
  invB_.Voided = 0;
  invB_.VoidInvoiceID = 0;
  invB_.PayStatusFlag = "O";
  invB_.PrePaid = 0;
  uint32_t newId = invB_.InvoiceID;
  if (invBFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APInvB");
  for (const auto& l : lines) {
    detB_ = l.rec;
    detB_.forgetRow();
    detB_.DetailID = 0;
    if (detBFile_.TryPrimeAutoInc() != db::Level::Benign) return refuse(db::errorText() + " Autoincrementing APDetB");
    detB_.InvoiceID = newId;
    detB_.Payments = 0;
    detB_.PendingPayments = 0;
    if (detBFile_.TryInsert() != db::Level::Benign) return refuse(db::errorText() + " Inserting APDetB");
  }
  return true;
}

}  // namespace twkap::posting_work
