// Rows added in bulk for the benchmarks' large companies.
#include "demo_work.h"

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "company.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/checks/check_build.h"
#include "twkap/checks/check_formats.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/ach_file.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/record_work.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/vendors/vendor_logic.h"

namespace host::demo {

namespace inv = twkap::invoices;
namespace pay = twkap::payments;
namespace chk = twkap::checks;

// ---- added rows, for the benchmarks' large companies ------------------------------------------------

constexpr std::array kFirst{"Acme",     "Summit",  "Granite", "Riverside", "Pioneer", "Keystone",
                            "Evergreen", "Harbor",  "Redwood", "Ironside",  "Beacon",  "Cedar",
                            "Frontier", "Liberty", "Meridian", "Northgate", "Oakridge", "Prairie"};
constexpr std::array kTrade{"Supply",   "Concrete", "Steel",   "Electric", "Plumbing", "Lumber",
                            "Roofing",  "Drywall",  "Paving",  "Glass",    "Masonry",  "Excavating",
                            "Painting", "Mechanical", "Rentals", "Fasteners"};
constexpr std::array kCity{"Springfield", "Riverton", "Lakeview", "Fairview", "Georgetown", "Salem"};
// Runs parallel to kCity: both hold six entries and a vendor takes the same index from each, so
// index 1 gives Riverton, WA. Adding a city needs a state at the same position.
constexpr std::array kState{"OR", "WA", "CA", "ID", "NV", "MT"};

// Commits every few thousand writes, so that a large company is written in bounded units of work.
class Chunks {
 public:
  using Opener = std::function<void(std::optional<WorkUnit>&)>;
  // The opener is the caller's: it must fill the empty optional with a new unit. The first unit is
  // opened here, so writes may start as soon as the object exists.
  explicit Chunks(Opener open) : open_(std::move(open)) { next(); }
  // Called after each successful insert in the loops. The count is raised before the test, so
  // write 5000 closes the first unit and write 5001 falls into the second. The boundary lands
  // wherever the count does, even between an invoice and its line.
  void tick() {
    if (++n_ % 5000 == 0) {
      if (!unit_->commit()) fail("added rows", db::errorText());
      next();
    }
  }
  // Commits what was written since the last full chunk, which may be nothing when the count is an
  // exact multiple of 5000. It leaves no unit open, so tick must not be called afterwards.
  void finish() {
    if (!unit_->commit()) fail("added rows", db::errorText());
    unit_.reset();
  }

 private:
  void next() {
    // Destroys the old unit before the opener runs, so two units never exist at the same time.
    unit_.reset();
    open_(unit_);
    // An opener that leaves the optional empty counts as a failure, just like a unit that reports
    // it is not ok.
    if (!unit_ || !unit_->ok()) fail("added rows", db::errorText());
  }
  Opener open_;
  std::optional<WorkUnit> unit_;
  // Counts over the whole run and is not reset per unit; the remainder by 5000 finds the
  // boundaries.
  long n_ = 0;
};

// Vendors, jobs and posted open invoices in bulk, each trade invoice with its one line; the vendors'
// balances and the payables account carry what they are owed (an opening journal), so the ledger
// checks hold. Written straight into the files: at a million invoices nothing else is fast enough.
void writeAdded(const DemoSize& size, const rt::Date today) {
  // The invoice counts are not tested, because they have no effect without vendors or batches to
  // hang the invoices on.
  if (size.vendors <= 0 && size.jobs <= 0 && size.batches <= 0) return;
  // The seed fixes the sequence of random numbers. Adding or removing a single draw below shifts
  // every value drawn after it.
  std::mt19937 rng(size.seed);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
  // Both bounds are in cents and both can be drawn, hence the + 1. money(50'00, 25'000'00) draws
  // 5000 to 2500000 cents, that is 50.00 to 25,000.00.
  auto money = [&](long lowCents, long highCents) {
    return rt::Decimal::fromScaled(lowCents + static_cast<long>(rng() % (highCents - lowCents + 1)), 2);
  };
  Local<APVendorRecord> v("APVendor");
  Local<APInvRecord> in("APInv");
  Local<APDetailRecord> d("APDetail");
  Local<APBatchRecord> b("APBatch");
  Local<APInvBRecord> ib("APInvB");
  Local<APDetBRecord> db_("APDetB");
  Local<JCHeaderRecord> jh("JCHeader");
  Local<JCCostRecord> jc("JCCost");
  Local<GLTransRecord> gl("GLTrans");
  Local<SystemsRecord> s("Systems");
  // The files must be open before the id scans below read them and before the first unit of work
  // lists them.
  for (auto* a : std::initializer_list<db::AccessBase*>{&v.acc, &in.acc, &d.acc, &b.acc, &ib.acc, &db_.acc, &jh.acc, &jc.acc, &gl.acc, &s.acc})
    a->Open();
  // Ids go on from the highest on file.
  auto highest = [](auto& local, auto key, auto field) {
    // Walks the whole file and keeps the largest id, so the result does not depend on the order of
    // the records. An empty file gives 0, and the first added id is then 1.
    local.acc.Set(key);
    uint32_t top = 0;
    while (local.acc.TryNext() == db::Level::Benign) top = std::max<uint32_t>(top, field(local.buf));
    return top;
  };
  uint32_t vendorId = highest(v, APVendorRecord::KeyVendorID, [](auto& r) { return uint32_t(r.VendorID); });
  // Posted and unposted invoices draw on one run of ids, so the higher of the two files counts.
  // With 40 as the highest posted and 57 as the highest unposted id, the next invoice gets 58.
  uint32_t invoiceId = std::max(highest(in, APInvRecord::KeyInvoiceID, [](auto& r) { return uint32_t(r.InvoiceID); }),
                                highest(ib, APInvRecord::KeyInvoiceID, [](auto& r) { return uint32_t(r.InvoiceID); }));
  // Lines share one run of ids across the posted and unposted files in the same way.
  uint32_t lineId = std::max(highest(d, APDetailRecord::KeyDetailID, [](auto& r) { return uint32_t(r.DetailID); }),
                             highest(db_, APDetailRecord::KeyDetailID, [](auto& r) { return uint32_t(r.DetailID); }));
  uint32_t batchId = highest(b, APBatchRecord::KeyBatchID, [](auto& r) { return uint32_t(r.BatchID); });

  // Every unit names all the files, since a chunk boundary can fall in any of the loops. The
  // lambda captures the file objects by reference, so they must outlive chunk.
  Chunks chunk([&](std::optional<WorkUnit>& unit) {
    unit.emplace(db::FileList{v.acc, in.acc, d.acc, b.acc, ib.acc, db_.acc, jh.acc, jc.acc, gl.acc, s.acc}, 30);
  });
  std::vector<std::string> jobs;
  for (int j = 1; j <= size.jobs; ++j) {
    const std::string id = "J" + std::to_string(2000 + j);
    jobs.push_back(id);
    jh.buf.clear();
    jh.buf.JobID = id;
    jh.buf.JobName = std::string(pick(kFirst)) + " " + pick(kCity) + " Building";
    jh.buf.Active = 1;
    jh.buf.Type = "C";
    jh.buf.OriginalContract = money(50'000'00, 2'500'000'00);
    jh.buf.CurrentContract = jh.buf.OriginalContract.value();
    if (jh.acc.TryInsert() != db::Level::Benign) fail("added jobs", db::errorText());
    chunk.tick();
    for (const char* code : {"01000M", "01000L", "03000M"}) {
      jc.buf.clear();
      jc.buf.RecordID = inv::jobCostRecordId(id, code, 5);
      jc.buf.JobID = id;
      jc.buf.EntryMask = code;
      jc.buf.CostCode = code;
      // The type is the sixth character of the code: "01000L" gives "L".
      jc.buf.CostType = std::string(code).substr(5);
      jc.buf.OriginalBudget = money(10'000'00, 250'000'00);
      jc.buf.CurrentBudget = jc.buf.OriginalBudget.value();
      if (jc.acc.TryInsert() != db::Level::Benign) fail("added budget lines", db::errorText());
      chunk.tick();
    }
  }
  // The batch invoices pick a job with a remainder by jobs.size(), so the list must not be empty
  // even when no jobs are added.
  if (jobs.empty()) jobs.push_back("J1001");

  rt::Decimal openTotal;
  for (int n = 1; n <= size.vendors; ++n) {
    v.buf.clear();
    v.buf.VendorID = ++vendorId;
    v.buf.VendorName = std::string(pick(kFirst)) + " " + pick(kTrade) + " " + std::to_string(vendorId);
    v.buf.Address = std::to_string(100 + rng() % 9000) + " Main Street";
    // One draw serves both city and state, which keeps the pair matched.
    const int place = static_cast<int>(rng() % kCity.size());
    v.buf.City = kCity[place];
    v.buf.State = kState[place];
    v.buf.Zip = std::to_string(97000 + rng() % 900);
    v.buf.Phone = "(555) " + std::to_string(200 + rng() % 700) + "-" + std::to_string(1000 + rng() % 9000);
    // Every fifth vendor is of type S, so ten vendors give two, the fifth and the tenth. Their
    // invoices take the same type and get no line below.
    v.buf.Type = (n % 5 == 0) ? "S" : "V";
    v.buf.Active = 1;
    v.buf.DueTerms = "Net 30";
    v.buf.DueType = "N";
    v.buf.DueDays = rt::Decimal(30);
    v.buf.APAccount = "2000";
    rt::Decimal balance;
    for (int i = 0; i < size.invoicesPerVendor; ++i) {
      in.buf.clear();
      in.buf.InvoiceID = ++invoiceId;
      in.buf.VendorID = vendorId;
      in.buf.Type = v.buf.Type.str() == "S" ? "S" : "T";
      in.buf.InvoiceNo = "INV-" + std::to_string(invoiceId);
      // Dates run from today back to 119 days ago. With 30 days added, due dates range from 89
      // days past to 30 days ahead.
      in.buf.InvoiceDate = today - static_cast<rt::Date>(rng() % 120);
      in.buf.DueDate = in.buf.InvoiceDate + 30;
      in.buf.EnterDate = in.buf.InvoiceDate;
      in.buf.ApprovedAmount = money(50'00, 25'000'00);
      in.buf.PreTaxAmount = in.buf.ApprovedAmount.value();
      in.buf.PayStatusFlag = "O";
      in.buf.Posted = 1;
      in.buf.APAccount = "2000";
      in.buf.PostedJournalNo = 1;
      in.buf.Description = "Materials and services";
      if (in.acc.TryInsert() != db::Level::Benign) fail("added invoices", db::errorText());
      chunk.tick();
      if (in.buf.Type.str() == "T") {
        d.buf.clear();
        d.buf.DetailID = ++lineId;
        d.buf.InvoiceID = in.buf.InvoiceID;
        d.buf.DetailType = "G/L Account";
        d.buf.ControlAccount = "6100";
        d.buf.AccountDisplay = "Account   6100   Office Supplies";
        // The single line carries the full approved amount, so lines and invoice agree.
        d.buf.Amount = in.buf.ApprovedAmount.value();
        d.buf.TotalAmount = in.buf.ApprovedAmount.value();
        d.buf.Quantity = rt::Decimal(1);
        d.buf.Description = "Materials and services";
        if (d.acc.TryInsert() != db::Level::Benign) fail("added invoice lines", db::errorText());
        chunk.tick();
      }
      balance = balance + in.buf.ApprovedAmount.value();
    }
    // The vendor is inserted only after its invoices, because the balance is their sum. Its buffer
    // stays filled through the inner loop, which works on the other files' buffers.
    v.buf.CurrentBalance = balance;
    openTotal = openTotal + balance;
    if (v.acc.TryInsert() != db::Level::Benign) fail("added vendors", db::errorText());
    chunk.tick();
  }
  // What the added vendors are owed, carried into the payables account against opening balances.
  if (!openTotal.isZero()) {
    s.acc.SetFile();
    if (s.acc.TryNext() != db::Level::Benign) fail("added rows", db::errorText());
    // Takes the next journal number and stores the one after it: 12 on file gives journal 12 and
    // leaves 13. This update and the two ledger inserts do not tick, so no commit can separate
    // them.
    const int32_t journal = s.buf.NextJournalNo;
    s.buf.NextJournalNo = journal + 1;
    if (s.acc.TryUpdate() != db::Level::Benign) fail("added rows", db::errorText());
    const long thisYear = rt::year(today);
    for (const char* account : {"2000", "3000"}) {
      gl.buf.clear();
      // The key is not set by hand here. The call has to follow clear, which would wipe anything
      // already placed in the buffer.
      if (gl.acc.TryPrimeAutoInc() != db::Level::Benign) fail("added opening balances", db::errorText());
      gl.buf.Account = account;
      gl.buf.FiscalPeriod = 13;
      gl.buf.FPLabel = "01/" + std::to_string(thisYear % 100);
      gl.buf.SourceCode = "OB";
      gl.buf.TransDate = rt::date(1, 1, thisYear);
      gl.buf.Description = "Opening balances";
      // The two entries carry the same amount on opposite sides, so the journal balances: 1,500.00
      // owed becomes a credit of 1,500.00 on 2000 and a debit of 1,500.00 on 3000.
      gl.buf.DebitCredit = std::string(account) == "2000" ? "C" : "D";
      gl.buf.Amount = openTotal;
      gl.buf.JournalNo = journal;
      if (gl.acc.TryInsert() != db::Level::Benign) fail("added opening balances", db::errorText());
    }
  }

  // Added invoice batches and their unposted invoices with their lines.
  constexpr std::array kBatchNames{"Weekly materials", "Subcontractors", "Office", "Equipment", "Utilities", "Rent"};
  // Kept because batchId moves on in the loop, while the invoices below need the start of the
  // added range.
  const uint32_t firstBatch = batchId + 1;
  for (int n = 1; n <= size.batches; ++n) {
    b.buf.clear();
    b.buf.BatchID = static_cast<uint16_t>(++batchId);
    b.buf.SortID = batchId;
    b.buf.UserID = "ADM";
    b.buf.Description = std::string(kBatchNames[static_cast<size_t>(n - 1) % kBatchNames.size()]) + " " + std::to_string(n);
    b.buf.DefaultInvoiceType = "T";
    b.buf.DefaultDetailType = "Job";
    b.buf.FrequencyType = 1;
    b.buf.Frequency2 = 1;
    b.buf.WarnPrepaid = b.buf.WarnOverBudget = b.buf.Reinsert = b.buf.FilterCostCodes = 1;
    if (b.acc.TryInsert() != db::Level::Benign) fail("added batches", db::errorText());
    chunk.tick();
  }
  // Vendors are drawn from 1 up to the highest id, those already on file included, without a
  // lookup. The minimum of 1 avoids a remainder by zero when there are no vendors.
  const uint32_t vendorsForBatches = std::max<uint32_t>(1, vendorId);
  // batchInvoices is the total over all batches, not a count per batch. The test on batches
  // protects the remainder by size.batches in the body.
  for (int i = 0; size.batches > 0 && i < size.batchInvoices; ++i) {
    ib.buf.clear();
    ib.buf.InvoiceID = ++invoiceId;
    // Deals the invoices out in turn: with three batches starting at 8, the first four go to 8, 9,
    // 10 and 8.
    ib.buf.BatchNo = std::to_string(firstBatch + static_cast<uint32_t>(i % size.batches));
    ib.buf.VendorID = 1 + rng() % vendorsForBatches;
    ib.buf.Type = "T";
    ib.buf.InvoiceNo = "B-" + std::to_string(invoiceId);
    ib.buf.InvoiceDate = today - static_cast<rt::Date>(rng() % 30);
    ib.buf.DueDate = ib.buf.InvoiceDate + 30;
    ib.buf.PayStatusFlag = "O";
    ib.buf.JobID = jobs[rng() % jobs.size()];
    ib.buf.Description = "Unposted materials";
    rt::Decimal total;
    for (int l = 0; l < size.linesPerInvoice; ++l) {
      db_.buf.clear();
      db_.buf.DetailID = ++lineId;
      db_.buf.InvoiceID = ib.buf.InvoiceID;
      db_.buf.DetailType = "Job";
      db_.buf.JobID = ib.buf.JobID;
      // One of the codes budgeted for each added job above, so the line meets an existing budget
      // there.
      db_.buf.CostCode = "01000M";
      db_.buf.Amount = money(10'00, 2'000'00);
      db_.buf.TotalAmount = db_.buf.Amount.value();
      db_.buf.Quantity = rt::Decimal(1);
      db_.buf.Description = "Line " + std::to_string(l + 1);
      total = total + db_.buf.TotalAmount.value();
      if (db_.acc.TryInsert() != db::Level::Benign) fail("added invoice lines", db::errorText());
      chunk.tick();
    }
    // The header follows its lines, since its amounts are their total.
    ib.buf.ApprovedAmount = total;
    ib.buf.PreTaxAmount = total;
    if (ib.acc.TryInsert() != db::Level::Benign) fail("added unposted invoices", db::errorText());
    chunk.tick();
  }
  // Has to come after the last write: the remaining rows, and the opening journal if no later tick
  // committed it, are still in the open unit.
  chunk.finish();
}

}  // namespace host::demo
