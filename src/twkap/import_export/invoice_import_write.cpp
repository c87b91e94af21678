// Writing an invoice import (every accepted row through trade entry's save, in one unit of work)
// and the invoice export that the built-in source reads back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <functional>

#include "db/cache_limit.h"
#include "db/file.h"
#include "rt/file_write.h"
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
  l.TotalAmount = amount;   // the account display is set by the caller (Displays)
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

// The file's invoice numbers by vendor, letter case aside, as hashes in order: the numbers of a
// file of any size are checked against the stored invoices without holding their texts.
struct FileNumbers {
  static uint64_t hashOf(const std::string& upperNumber) { return std::hash<std::string>{}(upperNumber); }
  std::vector<std::pair<uint32_t, uint64_t>> byVendor;   // (vendor, hash of the number), sorted
  void add(uint32_t vendorId, const std::string& number) {
    if (const std::string n = clip(number); !n.empty()) byVendor.emplace_back(vendorId, hashOf(rt::upper(n)));
  }
  void done() {
    std::sort(byVendor.begin(), byVendor.end());
    byVendor.erase(std::unique(byVendor.begin(), byVendor.end()), byVendor.end());
  }
  bool has(uint32_t vendorId, const std::string& upperNumber) const {
    return std::binary_search(byVendor.begin(), byVendor.end(), std::make_pair(vendorId, hashOf(upperNumber)));
  }
};

// The reason the import may not write now, read inside its unit of work: a posting under way, or an
// invoice number that another user's work has stored since the preview. The claim makes a second
// import (or a posting that is beginning) on a database server wait for this unit's commit, so that
// it sees what this one wrote; on a file company the unit alone keeps writers apart. `numberOf`
// gives the file's own text of a number found stored (the vendor's number read in upper case), or ""
// when no row of the file has it (two numbers of one hash).
std::string writeRefusal(uint16_t batchId, const FileNumbers& numbers,
                         const std::function<std::string(uint32_t, const std::string&)>& numberOf) {
  db::Database* d = db::Database::current();
  if (!d || d->Claim("posting") != db::Level::Benign)
    return "The company's data is busy with another user's work (" + clip(db::errorText()) +
           "); nothing was imported. Try again in a moment.";
  if (std::string why = postingRefusal(batchId); !why.empty()) return why;
  // each vendor's stored invoices read once
  Local<APInvRecord> posted("APInv");
  Local<APInvBRecord> batched("APInvB");
  posted.acc.Open();
  batched.acc.Open();
  const auto refusal = [](const std::string& number, uint32_t vendorId, const std::string& where) {
    return "Invoice No: " + number + " of vendor " + std::to_string(vendorId) + " " + where +
           " (stored by another user since the preview); nothing was imported. Preview the file again.";
  };
  for (std::size_t i = 0; i < numbers.byVendor.size();) {
    const uint32_t vendorId = numbers.byVendor[i].first;
    while (i < numbers.byVendor.size() && numbers.byVendor[i].first == vendorId) ++i;
    posted.buf.clear();
    posted.buf.VendorID = vendorId;
    posted.acc.SetRange(APInvRecord::KeyVendorInvoiceNo, 1);
    while (ok(posted.acc.TryNext())) {
      const std::string stored = rt::upper(clip(posted.buf.InvoiceNo.str()));
      if (!stored.empty() && numbers.has(vendorId, stored))
        if (const std::string n = numberOf(vendorId, stored); !n.empty())
          return refusal(n, vendorId, "is already posted as " + clip(posted.buf.InvoiceNo.str()));
    }
    batched.buf.clear();
    batched.buf.VendorID = vendorId;
    batched.acc.SetRange(APInvBRecord::KeyVendorID, 1);
    while (ok(batched.acc.TryNext())) {
      const std::string stored = rt::upper(clip(batched.buf.InvoiceNo.str()));
      if (!stored.empty() && numbers.has(vendorId, stored))
        if (const std::string n = numberOf(vendorId, stored); !n.empty())
          return refusal(n, vendorId, "is already in batch " + clip(batched.buf.BatchNo.str()));
    }
  }
  return {};
}

// Whether a batch payment row or a note of a batch invoice names an invoice number from `first` to
// `last`: read once for the numbers an import reserved (never handed out before, so none should), so
// that its invoices look for none. A read that fails answers yes.
bool numbersNamed(uint32_t first, uint32_t last) {
  Local<APInvPmBRecord> pm("APInvPmB");
  pm.acc.Open();
  pm.buf.clear();
  pm.buf.InvoiceID = first;
  if (!ok(pm.acc.SetFrom(APInvPmBRecord::KeyInvoiceID))) return true;
  if (ok(pm.acc.TryNext())) {
    if (pm.buf.InvoiceID <= last) return true;
  } else if (!endedCleanly()) {
    return true;
  }
  // a note's entity is the invoice's number as text: the numbers of each count of digits are one
  // stretch of the notes' key
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  const std::string a = std::to_string(first), b = std::to_string(last);
  for (std::size_t digits = a.size(); digits <= b.size(); ++digits) {
    const std::string lo = digits == a.size() ? a : "1" + std::string(digits - 1, '0');
    const std::string hi = digits == b.size() ? b : std::string(digits, '9');
    n.buf.clear();
    n.buf.EntityID = lo;
    if (!ok(n.acc.SetFrom(NotesRecord::KeyEntityID))) return true;
    for (;;) {
      if (!ok(n.acc.TryNext())) {
        if (!endedCleanly()) return true;
        break;
      }
      const std::string id = rt::upper(clip(n.buf.EntityID.str()));
      if (id > hi) break;
      if (id.size() == digits && id >= lo && clip(n.buf.FileName.str()) == "APInvB") return true;
    }
  }
  return false;
}

// A line's account display, as entry shows it, kept for the lines of the same distribution.
class Displays {
 public:
  void set(APDetBRecord& l) {
    const std::string k = clip(l.DetailType.str()) + '\x1f' + clip(l.ControlAccount.str()) + '\x1f' + clip(l.JobID.str()) +
                          '\x1f' + clip(l.CostCode.str()) + '\x1f' + clip(l.EquipmentID.str()) + '\x1f' +
                          clip(l.CostCategory.str());
    auto it = known_.find(k);
    if (it == known_.end()) {
      if (known_.size() >= 10'000) known_.clear();   // a file of that many distributions: kept bounded
      it = known_.emplace(k, invoices::accountDisplay(l)).first;
    }
    l.AccountDisplay = it->second;
  }

 private:
  std::map<std::string, std::string> known_;
};

// Which rows of the preview make which invoice, in the order they are written: each invoice's
// first (or only) header row, then the rows that join it (the detail rows of its key, or, in a file
// of one record per line merged by vendor, the later rows of the same invoice).
struct Plan {
  std::vector<uint32_t> heads;                         // header rows, in the file's order
  std::vector<std::pair<uint32_t, uint32_t>> joined;   // (head's position in heads, row), sorted
};

Plan planOf(const Preview& preview) {
  Plan plan;
  const bool details = preview.source.fileType != 2;
  const bool merging = preview.source.fileType == 2 && !preview.source.onePerRow;
  std::vector<std::pair<uint32_t, uint32_t>> byKey;   // (the file's key, position in heads)
  std::unordered_multimap<uint64_t, uint32_t> groups;   // merged invoices: hash of the invoice -> position
  const auto mergeHash = [](const HeaderRow& h) {
    return std::hash<std::string>{}(std::to_string(h.vendorId) + '\x1f' + rt::upper(h.invoiceNo) + '\x1f' + h.jobId + '\x1f' +
                                    h.costCode);
  };
  for (std::size_t i = 0; i < preview.headers.size(); ++i) {
    if (preview.headers.refused(i)) continue;
    if (merging) {
      const HeaderRow h = preview.headers[i];
      const uint64_t hash = mergeHash(h);
      bool found = false;
      const auto [from, to] = groups.equal_range(hash);
      for (auto it = from; it != to && !found; ++it) {
        const HeaderRow head = preview.headers[plan.heads[it->second]];
        if (head.vendorId == h.vendorId && rt::upper(head.invoiceNo) == rt::upper(h.invoiceNo) && head.jobId == h.jobId &&
            head.costCode == h.costCode) {
          plan.joined.emplace_back(it->second, uint32_t(i));
          found = true;
        }
      }
      if (found) continue;
      groups.emplace(hash, uint32_t(plan.heads.size()));
    } else if (details) {
      byKey.emplace_back(preview.headers[i].key, uint32_t(plan.heads.size()));
    }
    plan.heads.push_back(uint32_t(i));
  }
  if (details) {
    std::sort(byKey.begin(), byKey.end());
    for (std::size_t i = 0; i < preview.details.size(); ++i) {
      if (preview.details.refused(i)) continue;
      const uint32_t key = preview.details[i].key;
      auto it = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(key, uint32_t(0)));
      if (it == byKey.end() || it->first != key) continue;   // never a line without its invoice
      plan.joined.emplace_back(it->second, uint32_t(i));
    }
  }
  std::sort(plan.joined.begin(), plan.joined.end());
  return plan;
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

  // What is held for the whole file is small: the rows' positions and the numbers' hashes. Each
  // invoice is built from its rows, written and let go, inside the one unit of work.
  const Plan plan = planOf(preview);
  const bool oneFile = preview.source.fileType == 2;
  FileNumbers numbers;
  // the numbers as the invoices will hold them (cut to the field)
  const auto stored = [](const std::string& number) {
    decltype(APInvBRecord::InvoiceNo) n;
    n = number;
    return clip(n.str());
  };
  for (uint32_t head : plan.heads) {
    const HeaderRow h = preview.headers[head];
    numbers.add(h.vendorId, stored(h.invoiceNo));
  }
  numbers.done();
  const auto numberOf = [&](uint32_t vendorId, const std::string& upperNumber) {
    for (uint32_t head : plan.heads) {
      const HeaderRow h = preview.headers[head];
      if (h.vendorId == vendorId && rt::upper(stored(h.invoiceNo)) == upperNumber) return stored(h.invoiceNo);
    }
    return std::string();
  };

  WorkUnit unit({ib.acc, db_.acc, pm.acc, dpm.acc}, 5);
  if (!unit.ok()) {
    out.problem = "The batch files are in use by another task (" + clip(db::errorText()) + "); nothing was imported. Try again.";
    return out;
  }
  // Checked here, inside the unit that writes, because another workstation may have begun a posting
  // or imported the same file since the preview.
  if (std::string why = writeRefusal(preview.batchId, numbers, numberOf); !why.empty()) {
    unit.rollback();
    out = {};
    out.problem = why;
    return out;
  }
  // The import writes far more than it reads again: the company's page cache is held to 24 MB
  // while it writes, so that a file of any size adds little to the program's memory.
  struct CacheLimit {
    CacheLimit() {
      if (db::Database* d = db::Database::current()) db::setCacheLimit(*d, 24);
    }
    ~CacheLimit() {
      if (db::Database* d = db::Database::current()) db::setCacheLimit(*d, 0);
    }
  } cacheLimit;
  const auto fail = [&](const std::string& why) {
    unit.rollback();
    out = {};
    out.problem = why;
    return out;
  };
  // What every invoice would do again is done once here, inside the unit: the batch checked on file,
  // and the numbers of the invoices and of their lines reserved as blocks, handed out in the file's
  // order (the numbers entry would have taken one at a time).
  if (!invoices::loadBatch(preview.batchId, batch))
    return fail("Batch " + std::to_string(preview.batchId) + " is not on file; nothing was imported.");
  invoices::StoreRun run;
  {
    const auto lineCount = uint32_t(plan.joined.size() + (oneFile ? plan.heads.size() : 0));
    ib.buf.clear();
    if (!ok(ib.acc.TryPrimeAutoIncBlock(uint32_t(plan.heads.size()))))
      return fail(clip(db::errorText()) + " Autoincrementing APInvB; nothing was imported.");
    run.invoices = {ib.buf.InvoiceID, uint32_t(plan.heads.size())};
    if (lineCount) {
      db_.buf.clear();
      if (!ok(db_.acc.TryPrimeAutoIncBlock(lineCount)))
        return fail(clip(db::errorText()) + " Autoincrementing APDetB; nothing was imported.");
      run.lines = {db_.buf.DetailID, lineCount};
    }
    run.fresh = !plan.heads.empty() && !numbersNamed(run.invoices.next, run.invoices.next + run.invoices.left - 1);
  }
  Displays displays;
  // each vendor read once inside the unit (a file of that many vendors: the read ones let go)
  std::map<uint32_t, APVendorRecord> vendors;
  const auto vendorOf = [&](uint32_t id) -> const APVendorRecord* {
    if (auto it = vendors.find(id); it != vendors.end()) return &it->second;
    vendor.buf.clear();
    vendor.buf.VendorID = id;
    if (!ok(vendor.acc.TryFetch(APVendorRecord::KeyVendorID))) return nullptr;
    if (vendors.size() >= 2'000) vendors.clear();
    return &vendors.emplace(id, vendor.buf.rec()).first->second;
  };
  auto joined = plan.joined.begin();
  for (uint32_t position = 0; position < plan.heads.size(); ++position) {
    const HeaderRow h = preview.headers[plan.heads[position]];
    const APVendorRecord* found = vendorOf(h.vendorId);
    if (!found) return fail("Vendor " + std::to_string(h.vendorId) + " is no longer on file; nothing was imported.");
    const APVendorRecord& v = *found;
    invoices::TradeEntry e = entryOf(h, preview, v, sys, batch);
    if (oneFile) {
      // a record of one line: the invoice is its row; later rows of the same invoice (merged by
      // vendor) add their lines to it
      const auto rowTotal = [](const HeaderRow& r) {
        return !r.total.isZero() ? r.total
               : (!r.quantity.isZero() && !r.unitCost.isZero()) ? (r.quantity * r.unitCost).rounded(2)
                                                                : rt::Decimal();
      };
      const auto lineOfRow = [&](const HeaderRow& r) {
        const rt::Decimal total = rowTotal(r);
        APDetBRecord line = lineOf(r.jobId, r.costCode, r.equipmentId, r.costCategory, r.glAccount, r.description, r.quantity,
                                   r.unitCost, total - r.tax);
        line.TaxAmount = r.tax;
        line.TotalAmount = total;
        displays.set(line);
        return line;
      };
      e.inv.ApprovedAmount = rowTotal(h);
      e.inv.PreTaxAmount = rowTotal(h) - h.tax;
      e.lines.push_back(lineOfRow(h));
      vendorDiscount(e.inv, v);
      for (; joined != plan.joined.end() && joined->first == position; ++joined) {
        const HeaderRow r = preview.headers[joined->second];
        if (e.inv.InvoiceDate == rt::today() && r.invoiceDate) e.inv.InvoiceDate = r.invoiceDate;
        e.inv.Quantity = e.inv.Quantity.value() + r.quantity;
        e.inv.Discount = e.inv.Discount.value() + r.discount;
        e.inv.Retention = e.inv.Retention.value() + r.retention;
        if (!e.inv.DiscountExpires) e.inv.DiscountExpires = r.discountExpires;
        if (clip(e.inv.Description.str()).empty()) e.inv.Description = r.description;
        if (clip(e.inv.PurchaseOrderID.str()).empty()) e.inv.PurchaseOrderID = r.purchaseOrder;
        e.lines.push_back(lineOfRow(r));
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
      }
      for (APDetBRecord& l : e.lines) l.TotalAmount = l.Amount.value() + l.TaxAmount.value();
      invoices::totalsFromLines(e);
      e.inv.NonDiscountable = e.inv.Tax.value();
    } else {
      // the lines of file types 0 and 1, each with its own invoice
      for (; joined != plan.joined.end() && joined->first == position; ++joined) {
        const DetailRow d = preview.details[joined->second];
        APDetBRecord line = lineOf(d.jobId, d.costCode, d.equipmentId, d.costCategory, d.account, d.description, d.quantity,
                                   d.unitCost, d.amount);
        displays.set(line);
        e.lines.push_back(std::move(line));
      }
      finishTotals(e);
      vendorDiscount(e.inv, v);
    }
    if (!invoices::storeTradeEntry(prompts, e, run))
      return fail("Invoice " + clip(e.inv.InvoiceNo.str()) + " of vendor " + std::to_string(e.inv.VendorID) +
                  " could not be saved; nothing was imported.");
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
  // Written through the program's one file-writing routine: a new file beside the target, moved into
  // place once whole, so that a failed export leaves no half file and no link or company file is
  // written over.
  std::unique_ptr<rt::FileWrite> file;
  try {
    file = std::make_unique<rt::FileWrite>(path, rt::kReplaceAsked);   // the export window asked
  } catch (const rt::WriteRefused& e) {
    out.problem = std::string("The export file cannot be written: ") + e.what();
    return out;
  }
  std::string text;
  auto put = [&](const std::string& line) { text += line + "\r\n"; };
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
  try {
    file->write(text);
    file->commit();
  } catch (const rt::WriteRefused& e) {
    out = {};
    out.problem = "The export file " + path + " could not be written completely; nothing was exported. " + e.what();
    return out;
  }
  out.written = true;
  return out;
}

}  // namespace twkap::import_export
