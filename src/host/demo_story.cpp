// The demo company's months: invoices entered and posted, payments selected, check runs, purchase
// orders received and billed, voids and holds, each through the routine a window calls.
#include "demo_work.h"

#include <stdlib.h>

#include <array>
#include <tuple>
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
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/proof_listing/proof_rules.h"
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
#include "twkap/purchase_orders/printing/po_listing_rules.h"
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

// ---- invoices --------------------------------------------------------------------------------------

uint16_t newBatch(Answers& answers, const std::string& description, bool repeating = false) {
  APBatchRecord b;
  inv::primeBatch(b, false);
  b.Description = description;
  if (repeating) {
    b.Repeating = 1;
    b.FrequencyType = 1;
    b.Frequency2 = 1;
  }
  b.BatchID = 0;   // numbered as it is stored
  if (!inv::saveBatch(answers, b, true, false)) fail("batch " + description, answers.last());
  return b.BatchID;
}

APVendorRecord vendorOf(uint32_t id) {
  APVendorRecord v;
  if (!inv::readVendor(id, v)) fail("vendor " + std::to_string(id), "not on file");
  return v;
}

// One distribution line as the line form leaves it.
struct LinePlan {
  const char* type;          // "Job", "G/L Account", "Equipment", "Inventory"
  const char* where;         // job, account, equipment or item
  const char* what = "";     // cost code, cost category or location
  long long amount = 0;      // cents
  const char* description = "";
  long long quantity = 1;
  long long tax = 0;         // cents of sales tax on the line
};

APDetBRecord lineOf(Answers& answers, const APInvBRecord& invoice, const LinePlan& l) {
  APDetBRecord d;
  d.InvoiceID = invoice.InvoiceID;
  d.DetailType = l.type;
  const std::string type = l.type;
  if (type == "Job") {
    d.JobID = l.where;
    d.CostCode = l.what;
  } else if (type == "G/L Account") {
    d.ControlAccount = l.where;
  } else if (type == "Equipment") {
    d.EquipmentID = l.where;
    d.CostCategory = l.what;
  } else {
    d.ItemID = l.where;
    d.LocationID = "YARD";
    d.BinID = l.what;
    d.ControlAccount = "1300";   // the yard stock's inventory account
  }
  d.Quantity = rt::Decimal(l.quantity);
  d.Amount = centsAmount(l.amount);
  d.UnitCost = centsAmount(l.amount) / rt::Decimal(l.quantity);
  d.TaxAmount = centsAmount(l.tax);
  d.TotalAmount = centsAmount(l.amount + l.tax);
  d.Taxable = type == "Inventory" || l.tax ? 1 : 0;
  d.Description = *l.description ? l.description : invoice.Description.str();
  inv::LineContext context;
  if (inv::checkLineForSave(answers, d, context) != inv::LineField::None)
    fail("invoice line of " + invoice.InvoiceNo.str(), answers.last());
  return d;
}

struct InvoicePlan {
  uint32_t vendor;
  const char* number;
  int daysAgo;               // invoice date
  const char* description;
  std::vector<LinePlan> lines;
  long long disputed = 0;    // cents
  const char* disputeReason = "";
};

// A trade invoice entered in a batch as its form enters it: the vendor's defaults, the lines, the
// totals, the discount at the vendor's rate, then the save.
uint32_t enterTradeInvoice(Answers& answers, uint16_t batch, const InvoicePlan& p, const rt::Date today) {
  const APVendorRecord v = vendorOf(p.vendor);
  const SystemsRecord company = twkap::readCompanySettings();
  inv::TradeEntry e;
  e.inv.Type = "T";
  e.inv.PayStatusFlag = "O";
  e.inv.BatchNo = inv::batchNo(batch);
  e.inv.VendorID = p.vendor;
  e.inv.InvoiceNo = p.number;
  e.inv.InvoiceDate = today - p.daysAgo;
  e.inv.EnterDate = today - p.daysAgo + 1;
  inv::VendorShown shown;
  inv::applyVendorDefaults(e, v, company, shown);
  e.inv.Description = p.description;
  for (const LinePlan& l : p.lines) e.lines.push_back(lineOf(answers, e.inv, l));
  inv::totalsFromLines(e);
  e.inv.NotApproved = centsAmount(p.disputed);
  e.inv.DisuptedReason = p.disputeReason;
  if (!shown.discountRate.isZero()) e.inv.Discount = inv::discountFromRate(e.inv, shown.discountRate);
  if (!inv::storeTradeEntry(answers, e)) fail("invoice " + std::string(p.number), answers.last());
  return e.inv.InvoiceID;
}

// A subcontractor's pay application billed against its contract (or a change order of it).
struct PayApp {
  const char* job;
  const char* code;
  uint32_t vendor;
  const char* number;
  int daysAgo;
  long long billed;          // dollars this application
  const char* changeOrder = "";
};

uint32_t enterSubcontractInvoice(Answers& answers, uint16_t batch, const PayApp& p, const rt::Date today) {
  const APVendorRecord v = vendorOf(p.vendor);
  SystemsRecord company = twkap::readCompanySettings();
  APBatchRecord batchRecord;
  if (!inv::loadBatch(batch, batchRecord)) fail("batch " + std::to_string(batch), "not on file");
  inv::TradeEntry e;
  e.inv = inv::primeSubcontractInvoice(batchRecord, "", 0, int32_t(today - p.daysAgo));
  e.inv.JobID = p.job;
  e.inv.CostCode = p.code;
  e.inv.InvoiceNo = p.number;
  e.inv.InvoiceDate = today - p.daysAgo;
  if (*p.changeOrder) {
    inv::Prompts& prompts = answers;
    e.inv.ChangeOrderID = inv::changeOrderFor(prompts, p.job, p.code, p.changeOrder);
    e.inv.ChangeOrder = p.changeOrder;
  }
  inv::SubcontractBilling billing;
  inv::takeSubcontractor(e.inv, billing, v, company, true);   // answers whether the pay type changed
  inv::loadContract(billing, e.inv);
  billing.thisInvoice() = dollars(p.billed);
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, billing, e.inv);
  e.inv.Description = "Pay application " + std::string(p.number);
  const inv::SaveRefusal refused = inv::checkSubcontractForSave(answers, e.inv, billing, batchRecord, company);
  if (refused.field != inv::SubcontractField::None)
    fail("pay application " + std::string(p.number), answers.told.empty() ? "refused at field " + std::to_string(int(refused.field)) : answers.last());
  if (!inv::storeSubcontractEntry(answers, e, company, std::nullopt)) fail("pay application " + std::string(p.number), answers.last());
  return e.inv.InvoiceID;
}

// A batch of trade invoices and subcontractors' pay applications, entered one after the other.
uint16_t enterBatch(Answers& answers, const std::string& description, const std::vector<InvoicePlan>& trades,
                    const std::vector<PayApp>& apps, const rt::Date today) {
  const uint16_t batch = newBatch(answers, description);
  for (const InvoicePlan& p : trades) enterTradeInvoice(answers, batch, p, today);
  for (const PayApp& a : apps) enterSubcontractInvoice(answers, batch, a, today);
  return batch;
}

// Posts batches through the posting controller, as the batch list's Post does; then the emptied
// batches are deleted, as the user tidies the list.
void postBatches(Answers& answers, const std::vector<uint16_t>& batches, const char* what) {
  TagQue.free();
  for (uint16_t b : batches) tagId(TagQue, b);
  PostType = PostInvoiceBatches;
  const PostingResult r = postNow(PostInvoiceBatches);
  TagQue.free();
  if (!r.posted) fail(what, r.problem);
  for (uint16_t b : batches) {
    APBatchRecord batch;
    if (!inv::loadBatch(b, batch) || batch.Repeating || inv::holdsInvoices(b)) continue;
    answers.next = {2};   // "Confirm Invoice Batch Delete": the batch too
    if (!inv::deleteBatch(answers, b)) fail(what, answers.last());
    answers.next.clear();
  }
}

// The posted invoice entered in a batch under this vendor invoice number.
uint32_t postedInvoice(uint32_t vendor, const std::string& number) {
  Local<APInvRecord> i("APInv");
  i.acc.Open();
  i.buf.clear();
  i.buf.VendorID = vendor;
  i.buf.InvoiceNo = number;
  if (i.acc.TryFetch(APInvRecord::KeyVendorInvoiceNo) != db::Level::Benign) fail("invoice " + number, "not posted");
  return i.buf.InvoiceID;
}

// ---- payments and check runs ------------------------------------------------------------------------

void select(Answers& answers, uint32_t invoiceId, uint8_t kind = pay::CheckRun) {
  pay::PayValues values;
  values.kind = kind;
  const pay::Selected s = pay::selectInvoice(answers, invoiceId, values);
  if (!s.done) fail("payment of invoice " + std::to_string(invoiceId), s.problem.empty() ? answers.last() : s.problem);
}

// The posted invoices of vendor and invoice number selected for the next check run, each paid by
// EFT when its vendor's bank account is ready for transfers, else by check.
void selectForPayment(Answers& answers, const std::vector<std::pair<uint32_t, const char*>>& invoices) {
  for (const auto& [vendor, number] : invoices)
    select(answers, postedInvoice(vendor, number), pay::vendorEft(vendor) == pay::EftAccount::Ready ? pay::Eft : pay::CheckRun);
}

// A check run as the check printing window makes it: the selected payments grouped into checks,
// printed (to their PDF files when the program gives a printer, else to their records only) and
// posted with the run's date.
void checkRun(const DemoSize& size, const rt::Date date, const char* what) {
  chk::CheckRunState& run = chk::CheckRun();
  run = chk::CheckRunState{};
  const chk::Grouping g = chk::groupPaymentsIntoChecks({});
  if (!g.problems.empty()) fail(what, g.problems.front());
  run.PayQueue = g.available;
  run.CheckingAccount = "1010";
  run.CheckDate = date;
  Local<GLMasterRecord> gl("GLMaster");
  gl.buf.Account = "1010";
  if (gl.acc.TryFetch(GLMasterRecord::KeyAccount) != db::Level::Benign) fail(what, "the checking account is not on file");
  run.FirstCheck = gl.buf.NextCheckNumber.value().toLongLong();
  run.VoucherNumber = gl.buf.NextVoucherNumber.value().toLongLong();
  run.CheckOrder = "A";
  run.IncludeJobInfo = true;
  run.SeparateChecksBySub = false;
  run.PrintPass = "All";
  const SystemsRecord company = readCompanySettings();
  chk::setCompanyBlock(run, company.CompanyName.str(), company.Address1.str(), company.Address2.str(), company.City.str(),
                       company.State.str(), company.Zip.str(), company.Phone.str());
  run.CheckFormat = "9039";
  if (const auto row = chk::checkFormatRow(run.CheckFormat)) {
    run.TradeStubLines = uint8_t(row->tradeStubLines);
    run.SubStubLines = uint8_t(row->subStubLines);
  }
  if (size.printChecks) {
    if (!size.printChecks(run)) fail(what, "the checks could not be printed");
  } else {
    // The records of each pass, kept with the run (a pass keeps the one before it in its history).
    for (const char* pass : {"Checks", "Vouchers"}) {
      run.PrintPass = pass;
      const chk::BuildResult built = chk::CREATEAPCPRINT(run, chk::BuildMode::CheckRun);
      if (!built.ok) fail(what, built.problem);
    }
  }
  GlobalDate = date;
  const chk::RunCompletion done = chk::completeCheckRun(run, run.PayQueue, false);
  GlobalDate = 0;
  chk::deleteRunFiles(run);
  run = chk::CheckRunState{};
  if (!done.posted) fail(what, done.problem);
}

// ---- purchase orders ------------------------------------------------------------------------------

struct POLinePlan {
  const char* type;          // "Job" or "Inventory"
  const char* where;         // job or item
  const char* what;          // cost code, or the unit ordered in
  long long quantity;
  long long unitPrice;       // cents
  const char* description;
};

uint32_t savePurchaseOrder(uint32_t vendor, const char* job, int daysAgo, const char* terms, const std::vector<POLinePlan>& lines,
                           const rt::Date today, Scope& scope) {
  POMasterRecord head;
  head.VendorID = vendor;
  head.SortVendorID = vendor;
  head.JobID = job;
  head.DefaultJob = job;
  head.IssueDate = today - daysAgo;
  head.PreparedDate = today - daysAgo;
  head.DeliveryDate = today - daysAgo + 14;
  head.Terms = terms;
  head.PreparedBy = "Maria Delgado";
  head.FOB = "Jobsite";
  head.ShipVia = "Vendor truck";
  head.ShipToType = *job ? "Job" : "Other";
  head.ShipToJob = job;
  head.ShipToName = *job ? "Jobsite " + std::string(job) : std::string("Main Yard");
  head.ShipToAddress1 = *job ? "See job address" : "1200 Harbor Way";
  head.ShipToCity = "Riverton";
  head.ShipToState = "OR";
  head.ShipToZip = "97301";
  head.Taxable = 0;
  std::vector<PODetailRecord> rows;
  uint32_t sequence = 0;
  for (const POLinePlan& l : lines) {
    PODetailRecord d;
    d.SequenceNo = ++sequence;
    d.DetailType = l.type;
    d.Description = l.description;
    d.QtyOrdered = rt::Decimal(l.quantity);
    d.UnitPrice = double(l.unitPrice) / 100.0;
    d.PreTaxAmount = centsAmount(l.quantity * l.unitPrice);
    d.TotalAmount = centsAmount(l.quantity * l.unitPrice);
    d.CommittedPrice = centsAmount(l.quantity * l.unitPrice);
    if (std::string(l.type) == "Job") {
      d.JobID = l.where;
      d.CostCode = l.what;
      d.UnitName = "EA";
    } else {
      d.ItemID = l.where;
      d.UnitName = l.what;
      d.LocationID = "YARD";
      Local<INMasterRecord> item("INMaster");
      item.buf.ItemID = l.where;
      if (item.acc.TryFetch(INMasterRecord::KeyItemID) == db::Level::Benign) d.BinID = item.buf.DefaultBin;
      d.INVQuantity = inv::convertedQuantity(l.where, l.what, rt::Decimal(l.quantity));
    }
    rows.push_back(d);
  }
  const bool canada = false;
  po::applyTotals(head, po::totalsOf(head, rows, canada, 0), canada);
  const uint32_t proposed = po::proposedPONumber();
  head.PONumber = std::to_string(proposed);
  if (!po::savePO(head, rows, true, proposed).ok) fail("purchase order for vendor " + std::to_string(vendor), scope.lastMessage());
  return head.POID;
}

// Receives every line of a PO (or the given share of each, in percent) on a packing slip.
void receive(uint32_t poid, int percent, Scope& scope) {
  for (const PODetailRecord& l : po::linesOf(poid)) {
    const rt::Decimal quantity = (rt::Decimal(l.QtyOrdered) * rt::Decimal(percent) / rt::Decimal(100)).truncated(0);
    if (!po::receiveLine(l.DetailID, quantity, l.LocationID.str(), l.BinID.str(), {}))
      fail("packing slip of PO " + std::to_string(poid), scope.lastMessage());
  }
  if (!po::savePackingSlipTotals(poid)) fail("packing slip of PO " + std::to_string(poid), scope.lastMessage());
}

// A trade invoice billing a PO: every line still to be invoiced (Mark as Fully Received), or the
// given share of each.
uint32_t billPO(Answers& answers, uint16_t batch, uint32_t poid, const char* number, int daysAgo, int percent,
                const rt::Date today) {
  const auto order = inv::findPO(poid);
  if (!order) fail("invoice " + std::string(number), "its purchase order is not on file");
  const APVendorRecord v = vendorOf(order->VendorID);
  const SystemsRecord company = twkap::readCompanySettings();
  inv::TradeEntry e;
  e.inv.Type = "T";
  e.inv.PayStatusFlag = "O";
  e.inv.BatchNo = inv::batchNo(batch);
  e.inv.VendorID = order->VendorID;
  e.inv.InvoiceNo = number;
  e.inv.InvoiceDate = today - daysAgo;
  e.inv.EnterDate = today - daysAgo;
  e.inv.POID = poid;
  e.inv.PurchaseOrderID = order->PONumber;
  e.inv.JobID = order->JobID;
  inv::VendorShown shown;
  inv::applyVendorDefaults(e, v, company, shown);
  e.inv.Description = "PO " + order->PONumber.str();
  inv::POLink link = inv::loadPOLink(*order, 0);
  inv::markAllReceived(link, true, 0, rt::Decimal());
  if (percent < 100)
    for (PODetailRecord& l : link.lines) {
      const rt::Decimal share = rt::Decimal(percent) / rt::Decimal(100);
      l.QtyThisInvoice = (rt::Decimal(l.QtyThisInvoice) * share).truncated(0);
      l.PreTaxThisInvoice = rt::Decimal(l.QtyThisInvoice) * rt::Decimal::fromDouble(l.UnitPrice, 2);
      l.TotalThisInvoice = l.PreTaxThisInvoice.value();
      l.TaxThisInvoice = rt::Decimal();
    }
  const inv::POTotals t = inv::poTotals(link);
  e.inv.PreTaxAmount = t.preTax;
  e.inv.Tax = t.tax;
  e.inv.ApprovedAmount = t.total;
  e.lines = inv::invoiceLinesFromPO(link, e.inv);
  e.po = link;
  if (!shown.discountRate.isZero()) e.inv.Discount = inv::discountFromRate(e.inv, shown.discountRate);
  if (!inv::storeTradeEntry(answers, e)) fail("invoice " + std::string(number), answers.last());
  return e.inv.InvoiceID;
}

// ---- the story ---------------------------------------------------------------------------------------

void writeStory(const DemoSize& size, const std::string& user, const rt::Date today, Scope& scope) {
  Answers answers;
  saveVendors(user, today, scope);
  writeVendorPrices();
  openingCash(today);

  // Purchase orders: lumber for the library (received and billed in full), concrete for the medical
  // office (billed in part), yard stock in bundles and pallets (part received), pipe for the
  // townhomes (open), framing lumber for the gym (received, not yet billed).
  const uint32_t poLumber = savePurchaseOrder(
      1, "J1001", 70, "2% 10, Net 30",
      {{"Job", "J1001", "06000M", 1, 18'640'00, "Framing package, levels 1-2"},
       {"Job", "J1001", "06000M", 40, 62'50, "Sheathing 4x8 OSB 7/16"}},
      today, scope);
  const uint32_t poConcrete = savePurchaseOrder(
      2, "J1002", 65, "Net 30",
      {{"Job", "J1002", "03000M", 420, 148'00, "4000 PSI concrete, cubic yards"},
       {"Job", "J1002", "03000M", 12, 185'00, "Pump truck, hours"}},
      today, scope);
  const uint32_t poYard = savePurchaseOrder(
      1, "", 30, "2% 10, Net 30",
      {{"Inventory", "LUM-2X4-8", "BDL", 4, 1'398'00, "2x4x8 SPF, bundles of 294"},
       {"Inventory", "REB-4", "BDL", 6, 560'00, "Rebar #4, bundles of 50"},
       {"Inventory", "CEM-94", "PLT", 3, 655'00, "Cement, pallets of 42 bags"}},
      today, scope);
  savePurchaseOrder(10, "J1005", 8, "1% 10, Net 30",
                    {{"Job", "J1005", "01000M", 1, 8'450'00, "Temporary water and sanitary connections"},
                     {"Job", "J1005", "01000M", 24, 212'00, "Site fencing panels"}},
                    today, scope);
  const uint32_t poGym = savePurchaseOrder(
      1, "J1003", 20, "2% 10, Net 30", {{"Job", "J1003", "06000M", 1, 22'380'00, "Gym framing package"}}, today, scope);
  receive(poLumber, 100, scope);
  receive(poConcrete, 60, scope);
  receive(poYard, 50, scope);
  receive(poGym, 100, scope);

  // First month: materials, rentals, overhead and the subcontractors' first pay applications.
  const std::vector<InvoicePlan> opening{
      {2, "GR-20417", 72, "Footings pour", {{"Job", "J1002", "03000M", 1'864'000, "Concrete for footings"}}},
      {6, "KER-8812", 70, "Excavator rental, 4 weeks",
       {{"Equipment", "EX-01", "RENTAL", 612'500, "Excavator rental"}, {"Job", "J1004", "02000E", 184'000, "Haul-off"}}},
      {7, "EOS-55120", 68, "Plan copies and supplies", {{"G/L Account", "6100", "", 41'236, "Office supplies"}}},
      {8, "NPL-0930", 66, "Site power, library", {{"G/L Account", "6300", "", 128'844, "Electric service"}}},
      {9, "HSE-2231", 64, "Layout survey, gym addition", {{"Job", "J1003", "01000L", 640'000, "Building layout"}}},
      {13, "MF-77310", 62, "Fuel delivery", {{"Equipment", "TR-01", "FUEL", 96'312, "Diesel"}}},
      {1, "CL-90114", 61, "Blocking and hardware", {{"Job", "J1001", "06000M", 286'400, "Blocking lumber", 1, 22'912}}},
  };
  const std::vector<PayApp> firstApps{{"J1001", "05000S", 3, "SSE-1001-01", 74, 126'000},
                                      {"J1001", "16000S", 4, "RE-L-01", 71, 42'750},
                                      {"J1002", "15000S", 5, "PPM-0201", 69, 51'000},
                                      {"J1003", "07000S", 11, "OR-3017", 67, 23'400}};
  postBatches(answers, {enterBatch(answers, "Opening month invoices", opening, firstApps, today)}, "posting of the opening month");

  // The first check run pays the month (the concrete and the library's electrician by EFT).
  selectForPayment(answers, {{2, "GR-20417"}, {6, "KER-8812"}, {7, "EOS-55120"}, {8, "NPL-0930"}, {9, "HSE-2231"},
                             {13, "MF-77310"}, {1, "CL-90114"}, {3, "SSE-1001-01"}, {4, "RE-L-01"}, {5, "PPM-0201"},
                             {11, "OR-3017"}});
  checkRun(size, today - 52, "first check run");

  // Second month: the billed POs, more applications (one on a change order), overhead.
  const uint16_t second = newBatch(answers, "Second month invoices");
  billPO(answers, second, poLumber, "CL-90388", 48, 100, today);
  billPO(answers, second, poConcrete, "GR-20655", 44, 50, today);
  const std::vector<InvoicePlan> secondMonth{
      {7, "EOS-55874", 42, "Toner and binders", {{"G/L Account", "6100", "", 18'790, "Office supplies"}}},
      {8, "NPL-1030", 36, "Site power, library", {{"G/L Account", "6300", "", 141'207, "Electric service"}}},
      {6, "KER-9020", 38, "Loader rental", {{"Equipment", "LD-01", "RENTAL", 389'000, "Loader rental"}}},
      {10, "NWP-33018", 40, "Underground pipe", {{"Job", "J1002", "01000M", 742'150, "Pipe and fittings"}}},
  };
  for (const InvoicePlan& p : secondMonth) enterTradeInvoice(answers, second, p, today);   // with the billed POs
  const std::vector<PayApp> secondApps{{"J1001", "05000S", 3, "SSE-1001-02", 45, 168'000},
                                       {"J1001", "05000S", 3, "SSE-1001-CO1", 43, 12'250, "CO-001"},
                                       {"J1002", "05000S", 3, "SSE-1002-01", 41, 183'000},
                                       {"J1001", "16000S", 4, "RE-L-02", 39, 71'250},
                                       {"J1002", "15000S", 5, "PPM-0202", 37, 85'000},
                                       {"J1002", "08000S", 12, "BG-0558", 35, 38'400}};
  for (const PayApp& a : secondApps) enterSubcontractInvoice(answers, second, a, today);
  postBatches(answers, {second}, "posting of the second month");

  // The second check run: the PO invoices (within their discount), the applications, the overhead.
  selectForPayment(answers, {{1, "CL-90388"}, {2, "GR-20655"}, {7, "EOS-55874"}, {8, "NPL-1030"}, {3, "SSE-1001-02"},
                             {3, "SSE-1001-CO1"}, {4, "RE-L-02"}, {5, "PPM-0202"}});
  checkRun(size, today - 30, "second check run");

  // Retention released to the library's electrician on the first application.
  {
    APBatchRecord batch;
    const uint16_t release = newBatch(answers, "Retention release");
    if (!inv::loadBatch(release, batch)) fail("retention release", "its batch is not on file");
    APInvBRecord r;
    r.Type = "R";
    r.BatchNo = inv::batchNo(release);
    r.VendorID = 4;
    r.JobID = "J1001";
    r.CostCode = "16000S";
    r.InvoiceNo = "RE-L-RET1";
    r.InvoiceDate = today - 20;
    r.DueDate = today - 20 + 30;
    r.PayStatusFlag = "O";
    r.Description = "Retention released, pay app 1";
    const inv::Contract contract{"J1001", "16000S", 0, 4};
    std::vector<inv::ReleaseLine> lines = inv::buildReleaseLines(contract, {});
    inv::spreadRelease(lines, rt::Decimal(4'275), 2);
    const rt::Decimal released = inv::sumReleased(lines);
    r.ApprovedAmount = released;
    r.PreTaxAmount = released;
    if (!inv::saveRetentionInvoice(answers, r, true, {}, lines)) fail("retention release", answers.last());
    postBatches(answers, {release}, "posting of the retention release");
  }

  // This month: invoices open and due over the coming weeks, one disputed, two held.
  const std::vector<InvoicePlan> thisMonth{
      {1, "CL-90702", 18, "Hardware and fasteners", {{"Job", "J1003", "06000M", 412'880, "Fasteners and connectors"}}},
      {2, "GR-21003", 16, "Slab on grade", {{"Job", "J1004", "03000M", 2'215'000, "Slab concrete"}}},
      {6, "KER-9377", 14, "Generator rental", {{"Equipment", "GN-01", "RENTAL", 154'000, "Generator rental"}}},
      {7, "EOS-56302", 12, "Field office supplies", {{"G/L Account", "6100", "", 26'415, "Office supplies"}}},
      {8, "NPL-1130", 8, "Site power, library", {{"G/L Account", "6300", "", 136'512, "Electric service"}}},
      {9, "HSE-2307", 9, "Topographic survey, townhomes", {{"Job", "J1005", "01000L", 880'000, "Survey"}}},
      {10, "NWP-33240", 10, "Fittings, medical office",
       {{"Job", "J1002", "01000M", 318'960, "Fittings"}},
       48'000, "Short shipped 12 elbows"},
      {13, "MF-78101", 5, "Fuel delivery", {{"Equipment", "TR-01", "FUEL", 104'470, "Diesel"}}},
      {1, "CL-90715", 3, "Yard stock", {{"Inventory", "PVC-2", "B1", 59'400, "PVC pipe", 60}}},
  };
  const std::vector<PayApp> thisApps{{"J1001", "05000S", 3, "SSE-1001-03", 12, 84'000},
                                     {"J1003", "16000S", 4, "RE-F-01", 10, 39'600},
                                     {"J1003", "07000S", 11, "OR-3044", 7, 46'800},
                                     {"J1002", "08000S", 12, "BG-0602", 6, 25'600}};
  postBatches(answers, {enterBatch(answers, "This month invoices", thisMonth, thisApps, today)}, "posting of this month");
  if (!pay::setHold(postedInvoice(12, "BG-0602"), true, "Glazing punch list open")) fail("payment hold", scope.lastMessage());
  if (!pay::setHold(postedInvoice(6, "KER-9377"), true, "Rental dates disputed")) fail("payment hold", scope.lastMessage());
  // Ready for the next check run: the invoices due soonest.
  selectForPayment(answers, {{7, "EOS-56302"}, {13, "MF-78101"}, {2, "GR-21003"}});

  // Batches ready to post: this week's invoices, two pay applications, and the monthly rent that
  // repeats.
  const std::vector<InvoicePlan> thisWeek{
      {1, "CL-90733", 2, "Gym blocking", {{"Job", "J1003", "06000M", 146'020, "Blocking"}, {"Job", "J1003", "01000M", 22'480, "Poly sheeting"}}},
      {7, "EOS-56410", 1, "Printer paper", {{"G/L Account", "6100", "", 8'944, "Paper"}}},
      {10, "NWP-33301", 1, "Valves, townhomes", {{"Job", "J1005", "01000M", 96'300, "Valves"}}},
  };
  enterBatch(answers, "This week's invoices", thisWeek, {}, today);
  enterBatch(answers, "Pay applications", {},
             {{"J1002", "05000S", 3, "SSE-1002-02", 2, 152'500}, {"J1002", "15000S", 5, "PPM-0203", 1, 68'000}}, today);
  const uint16_t rent = newBatch(answers, "Monthly rent", true);
  enterTradeInvoice(answers, rent, {14, "LF-RENT", 0, "Yard lease", {{"G/L Account", "6600", "", 350'000, "Yard lease"}}}, today);

  // A check lost in the mail, voided and its invoice selected to be paid again; another check
  // queued for voiding.
  {
    const uint32_t lost = postedInvoice(13, "MF-77310");
    auto find = [&](uint32_t vendor, uint32_t invoiceId) -> pay::CheckVoid {
      for (const pay::CheckVoid& c : pay::voidableChecks(vendor)) {
        const pay::CheckDetail d = pay::checkDetail(c);
        for (const auto& h : d.history)
          if (h.invoiceId == invoiceId) return c;
      }
      fail("check void", "the check of invoice " + std::to_string(invoiceId) + " is not voidable");
    };
    pay::CheckVoid v = find(13, lost);
    v.method = "R";
    v.reason = "Lost in the mail";
    std::string why;
    if (!pay::queueCheckVoid(v, &why)) fail("check void", why);
    GlobalDate = today - 25;
    const PostingResult voided = pay::postCheckVoids(answers, 0);
    GlobalDate = 0;
    if (!voided.posted) fail("check void", voided.problem);
    select(answers, lost);
    pay::CheckVoid queued = find(8, postedInvoice(8, "NPL-0930"));
    queued.method = "R";
    queued.reason = "Paid twice: refund requested";
    if (!pay::queueCheckVoid(queued, &why)) fail("queued check void", why);
  }

  // Check register formats, the PO lines' stock texts.
  for (const char* title : {"Operating account", "This month's checks"}) {
    GLLimitsRecord f;
    check_register::PrimeFormat(f);
    f.ReportTitle = title;
    if (std::string(title) == "This month's checks") {
      f.SelectedDates = 1;
      f.DateFrom = rt::date(rt::month(today), 1, rt::year(today));
      f.DateTo = today;
    }
    std::string why;
    if (!check_register::SaveFormat(f, why)) fail("check register format", why);
    // the controller keeps this month's checks among the favourite reports
    if (f.SelectedDates && saved_formats::addFavourite(check_register::kFormats, f.LimitID, title, why) == saved_formats::Favourite::Failed)
      fail("favourite report", why);
  }
  // Saved aging formats: the aging the controller reads each Monday, its summary, the detail.
  for (const auto& [title, code] : std::array<std::pair<const char*, const char*>, 4>{
           {{"Standard aging", "St"}, {"Aging by vendor", "Su"}, {"Open invoices in detail", "De"}, {"Aged open invoices", "Ag"}}}) {
    APLimitsRecord f;
    analysis::primeAgingFormat(f);
    f.ReportTitle = title;
    f.ReportFormat = code;
    std::string why;
    if (!analysis::saveAgingFormat(f, nullptr, why)) fail("aging format", why);
    // and the aging read each Monday
    if (std::string(code) == "St" &&
        saved_formats::addFavourite(analysis::kAgingFormats, f.LimitID, title, why) == saved_formats::Favourite::Failed)
      fail("favourite report", why);
  }
  // Saved as-of formats: what was open at the end of the current period, plain and aged.
  for (const auto& [title, aging] : std::array<std::pair<const char*, uint8_t>, 2>{{{"Open at period end", 0}, {"Aged at period end", 1}}}) {
    APLimitsRecord f;
    analysis::primeAsOfFormat(f);
    f.ReportTitle = title;
    f.RetentionInAging = aging;
    std::string why;
    if (!saved_formats::save(analysis::kAsOfFormats, f, nullptr, why)) fail("as-of format", why);
  }
  // The receivables side of the GST / PST report: the Vancouver office's customer invoices (records
  // of the receivables module, like the jobs), billed with GST and British Columbia PST.
  {
    Local<ARCustRecord> cust("ARCust");
    Local<ARTCodeRecord> code("ARTCode");
    Local<ARInvRecord> ar("ARInv");
    WorkUnit unit({cust.acc, code.acc, ar.acc}, 10);
    if (!unit.ok()) fail("receivables", db::errorText());
    cust.buf.clear();
    cust.buf.CustomerID = 501;
    cust.buf.CustomerName = "Harbourview Strata Council";
    cust.buf.City = "Vancouver";
    cust.buf.State = "BC";
    if (cust.acc.TryInsert() != db::Level::Benign) fail("ARCust", db::errorText());
    code.buf.clear();
    code.buf.RecordID = 1;
    code.buf.TaxCode = "GSTPSTBC";
    code.buf.Province = "BC";
    code.buf.Reporting = 1;
    if (code.acc.TryInsert() != db::Level::Benign) fail("ARTCode", db::errorText());
    uint32_t record = 0;
    for (const auto& [number, daysAgo, net] : std::array<std::tuple<const char*, int, long long>, 2>{
             {{"HV-1041", 40, 1'250'000}, {"HV-1042", 10, 860'000}}}) {
      ar.buf.clear();
      ar.buf.RecordID = ++record;
      ar.buf.CustomerID = 501;
      ar.buf.InvoiceNo = number;
      ar.buf.InvoiceDate = today - daysAgo;
      ar.buf.GSTAmount = centsAmount(net * 5 / 100);
      ar.buf.PSTAmount = centsAmount(net * 7 / 100);
      ar.buf.Total = centsAmount(net * 112 / 100);
      ar.buf.TaxCode = "GSTPSTBC";
      if (ar.acc.TryInsert() != db::Level::Benign) fail("ARInv", db::errorText());
    }
    if (!unit.commit()) fail("receivables", db::errorText());
  }
  // Saved formats of the proof listing (with every check on), the sales-tax and the GST/PST reports.
  for (const auto& [family, title] : std::array<std::pair<const char*, const char*>, 3>{
           {{proof::kProofFamily, "Batches before posting"}, {proof::kTaxFamily, "Sales tax paid"}, {proof::kGstFamily, "GST and PST"}}}) {
    APLimitsRecord f;
    proof::primeFormat(f, family);
    f.ReportTitle = title;
    if (f.Report.str() == proof::kProofFamily) f.Overpayments = f.DuplicateNumber = f.DuplicateAmount = 1;
    std::string why;
    if (!proof::saveFormat(f, nullptr, why)) fail("report format", why);
  }
  // Saved PO listing formats: the open orders in detail and a one-line-a-PO summary.
  for (const auto& [title, format] : std::array<std::pair<const char*, uint8_t>, 2>{{{"Open purchase orders", 0}, {"PO summary", 2}}}) {
    POLimitsRecord f;
    po_print::primeListingFormat(f);
    f.ReportTitle = title;
    f.SelectedCat = format;
    std::string why;
    if (!po_print::saveListingFormat(f, nullptr, why)) fail("PO listing format", why);
  }
  for (const auto& [heading, text] : std::array<std::pair<const char*, const char*>, 2>{
           {{"Deliver to site", "Deliver to the jobsite gate between 7:00 and 3:00; call the superintendent 30 minutes ahead."},
            {"Certified mill reports", "Mill test reports for all structural material must accompany the delivery."}}}) {
    db::Buffer<NotesRecord> note("Notes");
    note.clear();
    note.Heading = heading;
    note.Note = text;
    if (const std::string why = stock_texts::save(note, "PODetail", true); !why.empty()) fail("stock texts", why);
  }
  po::ensurePurchasingAgent("Maria Delgado", user, today);

  writeCashBalance(today);
  // The bank files of the demo's EFT payments were never sent anywhere: none is left in the
  // company's folder of bank files looking as if it were waiting to go to the bank.
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(bankFileFolder(), ec)) {
    const std::string name = f.path().filename().string();
    if (name.rfind("ACH-", 0) == 0 && f.is_regular_file(ec)) std::filesystem::remove(f.path(), ec);
  }
}

}  // namespace host::demo
