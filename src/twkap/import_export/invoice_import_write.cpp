// Writing an invoice import (every accepted row through trade entry's save, in one unit of work)
// and the invoice export that the built-in source reads back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/import_export/invoice_import_parts.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/files.h"
#include "twkap/shared/payables_account.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::import_export {

using rt::clip;
using namespace parts;

namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }

}  // namespace

// ---- import -------------------------------------------------------------------------------------

namespace {

APDetBRecord lineOf(const std::string& jobId, const std::string& costCode, const std::string& equipmentId,
                    const std::string& category, const std::string& account, const std::string& description,
                    const rt::Decimal& quantity, const rt::Decimal& unitCost, const rt::Decimal& amount) {
  APDetBRecord l;
  l.Quantity = quantity;
  l.UnitCost = unitCost;
  l.Amount = amount;
  l.Taxable = 1;
  l.JobID = jobId;
  l.CostCode = costCode;
  l.EquipmentID = equipmentId;
  l.CostCategory = category;
  l.ControlAccount = account;
  l.Description = description;
  l.DetailType = detailType(jobId, equipmentId);
  invoices::keepDetailTypeFields(l);
  l.AccountDisplay = invoices::accountDisplay(l);
  l.TotalAmount = amount;
  return l;
}

// A new invoice of the batch from a header row, as entry fills one from its vendor.
invoices::TradeEntry entryOf(const HeaderRow& h, const Preview& p, const APVendorRecord& v, const SystemsRecord& sys,
                             const APBatchRecord& batch) {
  invoices::TradeEntry e;
  APInvBRecord& inv = e.inv;
  inv.BatchNo = invoices::batchNo(p.batchId);
  inv.EnterDate = rt::today();
  inv.VendorID = h.vendorId;
  inv.Type = h.type;
  inv.InvoiceNo = h.invoiceNo;
  inv.InvoiceDate = h.invoiceDate ? h.invoiceDate : rt::today();
  // the payables account as entry sets it: a subcontract invoice posts to subcontracts payable
  inv.APAccount = tradePayablesAccount(v, sys);
  inv.SPAccount = subcontractsPayableAccount(v, sys);
  settlePayablesAccount(inv);
  inv.JobID = h.jobId;
  inv.CostCode = h.costCode;
  inv.Quantity = h.quantity;
  inv.Tax = h.tax;
  inv.Discount = h.discount;
  inv.DiscountExpires = h.discountExpires;
  inv.Retention = h.retention;
  inv.Description = h.description;
  inv.PurchaseOrderID = h.purchaseOrder;
  inv.ApprovedAmount = h.total;
  if (h.total.isZero() && !h.quantity.isZero() && !h.unitCost.isZero()) inv.ApprovedAmount = (h.quantity * h.unitCost).rounded(2);
  inv.PreTaxAmount = inv.ApprovedAmount.value() - inv.Tax.value();
  inv.NonDiscountable = inv.Tax.value();
  if (prepaid(h)) {
    inv.PayStatusFlag = "P";
    if (cardPaid(h)) {
      inv.PrePaid = 2;
      inv.CheckNo = "Card";
      inv.CheckingAccount = h.cardAccount;
    } else {
      inv.PrePaid = 1;
      inv.CheckNo = h.checkNo;
      for (const std::string& a : {h.checkingAccount, clip(batch.CheckingAccount.str()), clip(sys.DefaultCheckingAccount.str())})
        if (!a.empty()) {
          inv.CheckingAccount = a;
          break;
        }
    }
    inv.PaidDate = h.paidDate ? h.paidDate : inv.InvoiceDate;
  } else {
    inv.PayStatusFlag = "O";
    inv.Terms = v.DueTerms;
    if (h.dueDate)
      inv.DueDate = h.dueDate;
    else
      invoices::setDueDate(inv, v);
  }
  return e;
}

// The invoice's discount from the vendor's rate when the file gave none.
void vendorDiscount(APInvBRecord& inv, const APVendorRecord& v) {
  if (!inv.Discount.isZero() || v.DiscountRate.isZero()) return;
  inv.Discount = (v.DiscountRate.value() / rt::Decimal(100) * inv.PreTaxAmount.value()).rounded(2);
  invoices::setDiscountExpiry(inv, v);
}

// The tax over the lines as entry spreads it, and the invoice's totals from its lines.
void finishTotals(invoices::TradeEntry& e) {
  if (!e.inv.Tax.isZero()) invoices::spreadOverLines(e, invoices::Spread::Tax);
  for (APDetBRecord& l : e.lines) l.TotalAmount = l.Amount.value() + l.TaxAmount.value();
  invoices::totalsFromLines(e);
  e.inv.NonDiscountable = e.inv.Tax.value();
}

// Whether another workstation's posting holds the company's posting lock in a way that writes batch
// files: a posting of invoice batches (which takes every batch its user tagged) or a void (which
// copies invoices back into a batch). The text names the batch, the user and what to do.
std::string postingRefusal(uint16_t batchId) {
  const auto holder = PostingProtocol::lockHolder();
  if (!holder) return {};
  const std::string activity = clip(holder->Activity.str());
  if (activity != PostingProtocol::activity(PostOperation::InvoiceBatches) &&
      activity != PostingProtocol::activity(PostOperation::InvoiceVoid))
    return {};
  std::string who = PostingProtocol::lockMessage(*holder, PostOperation::InvoiceBatches);
  who = who.substr(0, who.find('|'));
  return "Batch " + std::to_string(batchId) + " may be among the batches being posted. " + who +
         "|Import the file into batch " + std::to_string(batchId) + " when they are finished; nothing was imported.";
}

// The reason the import may not write now, read inside its unit of work: a posting under way, or an
// invoice number that another user's work has stored since the preview. The claim makes a second
// import (or a posting that is beginning) on a database server wait for this unit's commit, so that
// it sees what this one wrote; on a file company the unit alone keeps writers apart.
std::string writeRefusal(uint16_t batchId, const std::vector<invoices::TradeEntry>& entries) {
  db::Database* d = db::Database::current();
  if (!d || d->Claim("posting") != db::Level::Benign)
    return "The company's data is busy with another user's work (" + clip(db::errorText()) +
           "); nothing was imported. Try again in a moment.";
  if (std::string why = postingRefusal(batchId); !why.empty()) return why;
  // the numbers of the file by vendor, letter case aside, each read against the vendor's stored
  // invoices once
  std::map<uint32_t, std::map<std::string, std::string>> numbers;
  for (const invoices::TradeEntry& e : entries)
    if (const std::string n = clip(e.inv.InvoiceNo.str()); !n.empty()) numbers[e.inv.VendorID].emplace(rt::upper(n), n);
  Local<APInvRecord> posted("APInv");
  Local<APInvBRecord> batched("APInvB");
  posted.acc.Open();
  batched.acc.Open();
  const auto refusal = [](const std::string& number, uint32_t vendorId, const std::string& where) {
    return "Invoice No: " + number + " of vendor " + std::to_string(vendorId) + " " + where +
           " (stored by another user since the preview); nothing was imported. Preview the file again.";
  };
  for (const auto& [vendorId, ofVendor] : numbers) {
    posted.buf.clear();
    posted.buf.VendorID = vendorId;
    posted.acc.SetRange(APInvRecord::KeyVendorInvoiceNo, 1);
    while (ok(posted.acc.TryNext()))
      if (auto it = ofVendor.find(rt::upper(clip(posted.buf.InvoiceNo.str()))); it != ofVendor.end())
        return refusal(it->second, vendorId, "is already posted as " + clip(posted.buf.InvoiceNo.str()));
    batched.buf.clear();
    batched.buf.VendorID = vendorId;
    batched.acc.SetRange(APInvBRecord::KeyVendorID, 1);
    while (ok(batched.acc.TryNext()))
      if (auto it = ofVendor.find(rt::upper(clip(batched.buf.InvoiceNo.str()))); it != ofVendor.end())
        return refusal(it->second, vendorId, "is already in batch " + clip(batched.buf.BatchNo.str()));
  }
  return {};
}

}  // namespace

ImportOutcome importInvoices(Prompts& prompts, const Preview& preview, bool goodRowsOnly) {
  ImportOutcome out;
  if (preview.blocked) {
    out.problem = "The file could not be read; nothing was imported.";
    return out;
  }
  if (preview.anyRefused() && !goodRowsOnly) {
    out.problem = "Some rows of the file were refused; nothing was imported.";
    return out;
  }
  if (preview.goodHeaders() == 0) {
    out.problem = "No row of the file can be imported.";
    return out;
  }
  APBatchRecord batch;
  if (!invoices::loadBatch(preview.batchId, batch)) {
    out.problem = "Batch " + std::to_string(preview.batchId) + " is not on file; nothing was imported.";
    return out;
  }
  const SystemsRecord sys = readCompanySettings();
  Local<APVendorRecord> vendor("APVendor");
  Local<APInvBRecord> ib("APInvB");
  Local<APDetBRecord> db_("APDetB");
  Local<APInvPmBRecord> pm("APInvPmB");
  Local<APDetPmBRecord> dpm("APDetPmB");
  for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&vendor.acc, &ib.acc, &db_.acc, &pm.acc, &dpm.acc}) a->Open();

  // Everything is built in memory first; then written in one unit of work.
  std::vector<invoices::TradeEntry> entries;
  std::map<uint32_t, std::size_t> entryOfKey;
  std::map<std::tuple<uint32_t, std::string, std::string, std::string>, std::size_t> merged;
  const bool merging = preview.source.fileType == 2 && !preview.source.onePerRow;
  for (const HeaderRow& h : preview.headers) {
    if (h.refused) continue;
    vendor.buf.clear();
    vendor.buf.VendorID = h.vendorId;
    if (!ok(vendor.acc.TryFetch(APVendorRecord::KeyVendorID))) {
      out.problem = "Vendor " + std::to_string(h.vendorId) + " is no longer on file; nothing was imported.";
      return out;
    }
    const APVendorRecord v = vendor.buf.rec();
    if (preview.source.fileType == 2) {
      const rt::Decimal rowTotal = !h.total.isZero() ? h.total
                                   : (!h.quantity.isZero() && !h.unitCost.isZero()) ? (h.quantity * h.unitCost).rounded(2)
                                                                                    : rt::Decimal();
      APDetBRecord line = lineOf(h.jobId, h.costCode, h.equipmentId, h.costCategory, h.glAccount, h.description, h.quantity,
                                 h.unitCost, rowTotal - h.tax);
      line.TaxAmount = h.tax;
      line.TotalAmount = rowTotal;
      const auto mkey = std::make_tuple(h.vendorId, rt::upper(h.invoiceNo), h.jobId, h.costCode);
      if (merging) {
        // rows of one invoice in this file become one invoice; an invoice stored before is never
        // added to (the preview and the unit that writes refuse its number)
        auto m = merged.find(mkey);
        if (m != merged.end()) {
          invoices::TradeEntry& e = entries[m->second];
          if (e.inv.InvoiceDate == rt::today() && h.invoiceDate) e.inv.InvoiceDate = h.invoiceDate;
          e.inv.Quantity = e.inv.Quantity.value() + h.quantity;
          e.inv.Discount = e.inv.Discount.value() + h.discount;
          e.inv.Retention = e.inv.Retention.value() + h.retention;
          if (!e.inv.DiscountExpires) e.inv.DiscountExpires = h.discountExpires;
          if (clip(e.inv.Description.str()).empty()) e.inv.Description = h.description;
          if (clip(e.inv.PurchaseOrderID.str()).empty()) e.inv.PurchaseOrderID = h.purchaseOrder;
          e.lines.push_back(line);
          // the invoice is the sum of its lines; a prepaid one is paid for the added line too
          rt::Decimal pre, tax;
          for (const APDetBRecord& l : e.lines) {
            pre += l.Amount.value();
            tax += l.TaxAmount.value();
          }
          e.inv.PreTaxAmount = pre;
          e.inv.Tax = tax;
          e.inv.ApprovedAmount = pre + tax;
          e.inv.NonDiscountable = tax;
          continue;
        }
      }
      invoices::TradeEntry e = entryOf(h, preview, v, sys, batch);
      e.inv.ApprovedAmount = rowTotal;
      e.inv.PreTaxAmount = rowTotal - h.tax;
      e.lines.push_back(line);
      vendorDiscount(e.inv, v);
      entries.push_back(std::move(e));
      if (merging) merged.emplace(mkey, entries.size() - 1);
      continue;
    }
    invoices::TradeEntry e = entryOf(h, preview, v, sys, batch);
    entryOfKey[h.key] = entries.size();
    entries.push_back(std::move(e));
  }
  // the lines of file types 0 and 1, each with its own invoice: never a line without one
  if (preview.source.fileType != 2) {
    for (const DetailRow& d : preview.details) {
      if (d.refused) continue;
      auto it = entryOfKey.find(d.key);
      if (it == entryOfKey.end()) continue;
      rt::Decimal amount = d.amount;
      entries[it->second].lines.push_back(lineOf(d.jobId, d.costCode, d.equipmentId, d.costCategory, d.account,
                                                 d.description, d.quantity, d.unitCost, amount));
    }
    for (auto& [key, index] : entryOfKey) {
      (void)key;
      invoices::TradeEntry& e = entries[index];
      finishTotals(e);
      vendor.buf.clear();
      vendor.buf.VendorID = e.inv.VendorID;
      if (ok(vendor.acc.TryFetch(APVendorRecord::KeyVendorID))) vendorDiscount(e.inv, vendor.buf.rec());
    }
  } else {
    for (invoices::TradeEntry& e : entries) {
      for (APDetBRecord& l : e.lines) l.TotalAmount = l.Amount.value() + l.TaxAmount.value();
      invoices::totalsFromLines(e);
      e.inv.NonDiscountable = e.inv.Tax.value();
    }
  }

  WorkUnit unit({ib.acc, db_.acc, pm.acc, dpm.acc}, 5);
  if (!unit.ok()) {
    out.problem = "The batch files are in use by another task (" + clip(db::errorText()) + "); nothing was imported. Try again.";
    return out;
  }
  // Checked here, inside the unit that writes, because another workstation may have begun a posting
  // or imported the same file since the preview.
  if (std::string why = writeRefusal(preview.batchId, entries); !why.empty()) {
    unit.rollback();
    out = {};
    out.problem = why;
    return out;
  }
  for (invoices::TradeEntry& e : entries) {
    if (!invoices::storeTradeEntry(prompts, e)) {
      unit.rollback();
      out = {};
      out.problem = "Invoice " + clip(e.inv.InvoiceNo.str()) + " of vendor " + std::to_string(e.inv.VendorID) +
                    " could not be saved; nothing was imported.";
      return out;
    }
    ++out.invoices;
    out.lines += int(e.lines.size());
    if (e.inv.PrePaid == 1 || e.inv.PrePaid == 2) ++out.payments;
  }
  if (!unit.commit()) {
    out = {};
    out.problem = clip(db::errorText()) + " Committing the import; nothing was imported.";
    return out;
  }
  out.written = true;
  invoices::logActivity("Imported " + std::to_string(out.invoices) + " invoices into batch " +
                        invoices::batchNo(preview.batchId) + " from " +
                        preview.source.headerFile);
  return out;
}

// ---- export -------------------------------------------------------------------------------------

std::string exportDate(rt::Date d) {
  if (d <= 0) return "";
  auto two = [](long n) { return (n < 10 ? " " : "") + std::to_string(n); };
  return two(rt::month(d)) + "/" + two(rt::day(d)) + "/" + std::to_string(rt::year(d));
}

namespace {
std::string num(const rt::Decimal& d) { return d.normalized().toPlainString(); }
}  // namespace

ExportOutcome exportInvoices(uint16_t batchId, const std::string& path) {
  ExportOutcome out;
  const bool generic = GENERIC != 0;
  Local<APInvBRecord> ib("APInvB");
  Local<APDetBRecord> db_("APDetB");
  ib.acc.Open();
  db_.acc.Open();
  // written beside the target first and moved into place: a failed export leaves no half file
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    out.problem = "The export file " + path + " cannot be written; choose a folder you may write to.";
    return out;
  }
  bool failed = false;
  auto put = [&](const std::string& line) {
    if (std::fputs(line.c_str(), f) < 0 || std::fputs("\r\n", f) < 0) failed = true;
  };
  ib.buf.clear();
  ib.buf.BatchNo = invoices::batchNo(batchId);
  ib.acc.SetRange(APInvBRecord::KeyBatchNo, 1);
  std::vector<APInvBRecord> invoicesOf;
  while (ok(ib.acc.TryNext())) invoicesOf.push_back(ib.buf.rec());
  for (const APInvBRecord& i : invoicesOf) {
    if (i.PrePaid == 1) {
      ++out.skippedPrepaid;
      continue;
    }
    std::vector<std::string> h = {"H", std::to_string(i.VendorID), delimitedField(clip(i.InvoiceNo.str())),
                                  exportDate(i.InvoiceDate), exportDate(i.DueDate),
                                  clip(i.Type.str()).empty() ? " " : clip(i.Type.str()),
                                  delimitedField(clip(i.Description.str()))};
    if (!generic) {
      h.push_back(delimitedField(clip(i.JobID.str())));
      h.push_back(delimitedField(clip(i.CostCode.str())));
    }
    h.push_back(num(i.Quantity));
    h.push_back(num(i.Tax));
    h.push_back(num(i.Discount));
    h.push_back(exportDate(i.DiscountExpires));
    if (!generic) h.push_back(num(i.Retention));
    h.push_back(delimitedField(clip(i.PurchaseOrderID.str())));
    h.push_back(num(i.ApprovedAmount));
    const bool card = i.PrePaid == 2;
    h.push_back(card ? exportDate(i.PaidDate) : "");
    h.push_back(delimitedField(card ? "Card" : ""));
    h.push_back(delimitedField(card ? clip(i.CheckingAccount.str()) : ""));
    std::string line;
    for (std::size_t k = 0; k < h.size(); ++k) line += (k ? "," : "") + h[k];
    put(line);
    ++out.invoices;
    db_.buf.clear();
    db_.buf.InvoiceID = i.InvoiceID;
    db_.acc.SetRange(APDetBRecord::KeyInvoiceID, 1);
    while (ok(db_.acc.TryNext())) {
      const APDetBRecord& l = db_.buf;
      std::vector<std::string> d = {"D", num(l.Quantity), num(l.UnitCost), num(l.Amount)};
      if (!generic) {
        d.push_back(delimitedField(clip(l.JobID.str())));
        d.push_back(delimitedField(clip(l.CostCode.str())));
        d.push_back(delimitedField(clip(l.EquipmentID.str())));
        d.push_back(delimitedField(clip(l.CostCategory.str())));
      }
      d.push_back(delimitedField(clip(l.ControlAccount.str())));
      d.push_back(delimitedField(clip(l.Description.str())));
      std::string dl;
      for (std::size_t k = 0; k < d.size(); ++k) dl += (k ? "," : "") + d[k];
      put(dl);
      ++out.lines;
    }
  }
  if (std::fclose(f) != 0) failed = true;
  std::error_code ec;
  if (!failed) std::filesystem::rename(temp, path, ec);
  if (failed || ec) {
    std::filesystem::remove(temp, ec);
    out = {};
    out.problem = "The export file " + path + " could not be written completely; nothing was exported.";
    return out;
  }
  out.written = true;
  return out;
}

}  // namespace twkap::import_export
