// The stub's lines of a check: each payment's line (an invoice's own line gathering its payments),
// its detail lines, the share of what was not approved, the check's totals over them, and the lines
// past the stub queued for the continuation page.
#include <algorithm>

#include "twkap/checks/check_builder.h"

namespace twkap::checks::check_build {

Cents Builder::notApprovedShare(const APInvPmtRecord& p, const APInvRecord& i) {
  auto it = shares_.find(i.InvoiceID);
  if (it == shares_.end()) {
    std::map<uint32_t, Cents> rows;
    const Cents na = cents(i.NotApproved), pending = cents(i.PendingPayments);
    Cents remaining = na;
    Local<APInvPmtRecord> all("APInvPmt");
    all.buf.InvoiceID = i.InvoiceID;
    all.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
    while (all.acc.TryNext() == db::Level::Benign) {
      if (all.buf.Posted < 11) continue;
      Cents share = 0;
      if (pending != 0) {
        // The share rounded down to the cent (toward minus infinity).
        __int128 num = __int128(na) * cents(all.buf.AmountPaid);
        __int128 q = num / pending;
        if ((num % pending != 0) && ((num < 0) != (pending < 0))) --q;
        share = Cents(q);
      }
      remaining -= share;
      rows[all.buf.RecordID] = share;
    }
    rows.emplace(p.RecordID, 0);
    // What is left goes a cent at a time from this payment on through the invoice's later payments;
    // past the last one it starts again at this payment.
    if (remaining != 0) {
      Cents step = remaining > 0 ? 1 : -1;
      auto start = rows.find(p.RecordID);
      auto k = start;
      while (remaining != 0) {
        k->second += step;
        remaining -= step;
        if (++k == rows.end()) k = start;
      }
    }
    it = shares_.emplace(i.InvoiceID, std::move(rows)).first;
  }
  auto s = it->second.find(p.RecordID);
  return s == it->second.end() ? 0 : s->second;
}

// The job of a stub line, as every kind of invoice writes it: " (Job 1001 - Oak Street)".
std::string Builder::jobText(const std::string& job) {
  const std::string name = clip(jobName(job));
  return " (Job " + clip(job) + (name.empty() ? std::string() : " - " + name) + ")";
}

void Builder::addPayment(Work& w, const APInvPmtRecord& p, const APInvRecord& i) {
  // The invoice's own line, found by its id (a check of a large run pays thousands of invoices).
  auto own = w.ownLine.find(i.InvoiceID);
  if (own == w.ownLine.end()) {
    Line l;
    l.invoiceId = i.InvoiceID;
    l.invoiceNo = i.InvoiceNo.str();
    l.date = i.InvoiceDate;
    l.checkNumber = w.plainNumber;
    l.paymentId = p.RecordID;
    w.lines.push_back(l);
    own = w.ownLine.end();
    if (!startsWith(l.invoiceNo, "  ")) own = w.ownLine.emplace(i.InvoiceID, w.lines.size() - 1).first;
  }
  Line& l = own == w.ownLine.end() ? w.lines.back() : w.lines[own->second];
  const Cents paid = cents(p.AmountPaid), disc = cents(p.DiscountTaken), retPaid = cents(p.RetentionPaid);
  if (i.Type == "S" || i.Type == "R") {
    if (paid != 0) {
      if (settled(i)) {
        // what is left of the invoice, once: a second payment of it on this check is part of it
        if (!l.settledShown) {
          l.settledShown = true;
          l.gross += cents(i.ApprovedAmount) + cents(i.BackCharged) + cents(i.WCSurchargeAmount) - cents(i.Payments) -
                     cents(i.RetentionBillingsApplied) - cents(i.RetentionToBePosted) - cents(i.DiscountTaken);
          l.retained += cents(i.Retention) - cents(i.RetentionBillingsApplied) - cents(i.RetentionToBePosted);
          l.discount += cents(i.DiscountToBePosted);
          l.backcharge += cents(i.BackCharged) + cents(i.WCSurchargeAmount);
        }
      } else {
        l.gross += paid + disc;
        l.discount += disc;
      }
      l.description = i.Description.empty() ? "Progress Pmt." : i.Description.str();
      // the job as a trade invoice's line names it
      if (run_.IncludeJobInfo && !i.JobID.empty()) l.description = ltrim(clip(l.description) + jobText(i.JobID.str()));
      l.net += paid;
    }
    if (retPaid != 0) {
      std::string d = clip(l.description);
      d += d.size() > 7 ? "/Retn. Pmt. (Job " : !d.empty() ? "/Retention Pmt. (Job " : "Retention Pmt. (Job ";
      l.description = d + clip(p.JobID.str()) + ")";
      l.net += retPaid;
      l.gross += retPaid;
    }
  } else {
    l.gross += paid + disc;
    l.discount += disc;
    if (settled(i) && cents(i.NotApproved) != 0) {
      Cents share = notApprovedShare(p, i);
      l.notPaid += share;
      l.gross += share;
    }
    l.net += paid;
    if (run_.SeparateChecksByJob) {
      l.description = clip(i.Description.str()) + "(Job: " + clip(p.JobID.str()) + ")";
    } else {
      std::string d = i.Description.empty() ? "Trade Invoice" : i.Description.str();
      if (run_.IncludeJobInfo && !i.JobID.empty()) {
        if (d == "Trade Invoice") d.clear();
        d = ltrim(clip(d) + jobText(i.JobID.str()));
      }
      l.description = d;
    }
  }
}

Line Builder::detailLine(const APDetailRecord& d, const APInvRecord& i, const std::string& checkNo, bool& known) {
  Line l;
  l.detail = true;
  l.invoiceId = i.InvoiceID;
  l.checkNumber = checkNo;
  l.date = i.InvoiceDate;
  l.invoiceNo = i.InvoiceNo.empty() ? "  Invoice Detail" : "  " + clip(i.InvoiceNo.str()) + " Detail";
  const std::string type = d.DetailType.str();
  known = true;
  if (!d.Description.empty() && d.Description.str() != i.Description.str()) {
    l.description = "   " + d.Description.str();
  } else if (type == "G/L Account") {
    Local<GLMasterRecord> g("GLMaster");
    g.buf.Account = d.ControlAccount.str();
    std::string desc = g.acc.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign ? g.buf.Description.str() : "";
    l.description = "   (A " + clip(d.ControlAccount.str()) + ") " + cut(desc, 40);
  } else if (type == "Job") {
    cost_.buf.clear();
    cost_.buf.JobID = d.JobID.str();
    cost_.buf.EntryMask = d.CostCode.str();
    std::string desc = cost_.acc.TryFetch(JCCostRecord::KeyJobCodeType) == db::Level::Benign ? cost_.buf.Description.str() : "";
    l.description = "   (J " + clip(d.JobID.str()) + " " + clip(d.CostCode.str()) + ") " + desc;
  } else if (type == "Equipment") {
    Local<EQCodeRecord> q("EQCode");
    q.buf.CategoryID = d.CostCategory.str();
    std::string desc = q.acc.TryFetch(EQCodeRecord::KeyCategoryID) == db::Level::Benign ? q.buf.Description.str() : "";
    l.description = "   (E " + clip(d.EquipmentID.str()) + " " + clip(d.CostCategory.str()) + ") " + cut(desc, 30);
  } else if (type == "Inventory") {
    Local<INMasterRecord> m("INMaster");
    m.buf.ItemID = d.ItemID.str();
    std::string desc = m.acc.TryFetch(INMasterRecord::KeyItemID) == db::Level::Benign ? m.buf.Description.str() : "";
    l.description = "   (I " + clip(d.ItemID.str()) + ") " + cut(desc, 40);
  } else {
    known = false;   // another kind of line: a blank description
  }
  return l;
}

void Builder::addDetailLines(Work& w, const APInvPmtRecord& p, const APInvRecord& i) {
  Local<APDetPmtRecord> dp("APDetPmt");
  dp.buf.APIPID = p.RecordID;
  dp.acc.SetRange(APDetPmtRecord::KeyAPIPID, 1);
  std::vector<APDetPmtRecord> parts;
  while (dp.acc.TryNext() == db::Level::Benign) parts.push_back(dp.buf.rec());
  Local<APDetailRecord> d("APDetail");
  for (const auto& part : parts) {
    d.buf.clear();
    d.buf.DetailID = part.DetailID;
    if (d.acc.TryFetch(APDetailRecord::KeyDetailID) != db::Level::Benign) continue;
    bool known = false;
    Line l = detailLine(d.buf.rec(), i, p.CheckNo.str(), known);
    l.gross = cents(part.AmountPaid);
    l.paymentId = p.RecordID;
    w.lines.push_back(l);
  }
}

void Builder::totals(Work& w) {
  w.totalNet = w.totalGross = w.totalDiscount = w.totalBackcharge = w.totalRetained = 0;
  // every line counts, whatever its description says: the check pays what its lines pay
  for (const auto& l : w.lines) {
    w.totalNet += l.net;
    w.totalDiscount += l.discount;
    w.totalRetained += l.retained;
    w.totalBackcharge += l.backcharge;
    if (!l.detail) w.totalGross += l.gross;   // a detail line's gross is already in its invoice's
  }
}

void Builder::queueContinuation(const Work& w, int capacity) {
  for (size_t k = size_t(std::max(capacity, 0)); k < w.lines.size(); ++k) {
    const Line& l = w.lines[k];
    ContinuationLine c;
    c.type = w.eft ? "Voucher" : "Check";
    if (k == size_t(capacity)) c.checkNo = (w.eft ? "EFT" : "") + w.plainNumber;
    c.vendor = w.vendorId;
    c.invoiceNo = l.invoiceNo;
    c.date = l.date;
    c.description = cut(l.description, 40);
    c.gross = money(l.gross);
    // the sheet has no retention or backcharge column: what the check holds back besides the
    // discount stands under "Not Paid", so that each line adds up to its net
    c.notPaid = money(l.notPaid + l.retained + l.backcharge);
    c.discount = money(l.discount);
    c.netAmount = money(l.net);
    c.paymentId = l.paymentId;
    run_.ContinuationQueue.addUnique(c);   // a copy of a check queues no line twice
  }
}

}  // namespace twkap::checks::check_build
