#include "demo.h"

#include <array>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "company.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/in_files.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/sys_files.h"

namespace host {

namespace {

using namespace twkap;

constexpr std::array kFirst{"Acme",     "Summit",  "Granite", "Riverside", "Pioneer", "Keystone",
                            "Evergreen", "Harbor",  "Redwood", "Ironside",  "Beacon",  "Cedar",
                            "Frontier", "Liberty", "Meridian", "Northgate", "Oakridge", "Prairie"};
constexpr std::array kTrade{"Supply",   "Concrete", "Steel",   "Electric", "Plumbing", "Lumber",
                            "Roofing",  "Drywall",  "Paving",  "Glass",    "Masonry",  "Excavating",
                            "Painting", "Mechanical", "Rentals", "Fasteners"};
constexpr std::array kCity{"Springfield", "Riverton", "Lakeview", "Fairview", "Georgetown", "Salem"};
constexpr std::array kState{"OR", "WA", "CA", "ID", "NV", "MT"};

void check(db::Level level, const char* what) {
  if (level != db::Level::Benign)
    throw std::runtime_error(std::string("Demo data could not be written: ") + what + " (" + db::errorText() + ")");
}

// Commits every 5000 records so that large companies are written in bounded units of work; what
// is not yet committed when the generation stops (an error, an exception) is taken back.
class Batcher {
 public:
  explicit Batcher(db::Database& d) : db_(d) { begin(); }
  void tick() {
    if (++n_ % 5000 == 0) {
      finish();
      begin();
    }
  }
  void finish() {
    check(work_->Commit(), "commit");
    work_.reset();
  }

 private:
  void begin() {
    work_.emplace(&db_, 10);
    check(work_->begun(), "begin");
  }
  db::Database& db_;
  std::optional<db::Transaction> work_;
  long n_ = 0;
};

}  // namespace

void generateDemoCompany(Company& company, const DemoSize& size) {
  std::mt19937 rng(size.seed);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
  auto money = [&](long lowCents, long highCents) {
    return rt::Decimal::fromScaled(lowCents + static_cast<long>(rng() % (highCents - lowCents + 1)), 2);
  };

  company.setName("Demo Construction Co.");
  Batcher batch(company.database());

  // Chart of accounts and two checking accounts.
  const std::array<std::pair<const char*, const char*>, 12> accounts{{
      {"1010", "Operating Checking"}, {"1020", "Payroll Checking"},  {"2000", "Accounts Payable"},
      {"2010", "Subcontract Payable"}, {"5000", "Job Materials"},    {"5100", "Subcontract Costs"},
      {"6100", "Office Supplies"},     {"6200", "Equipment Repairs"}, {"2100", "Retention Payable"},
      {"2200", "Sales Tax Payable"},   {"3000", "Opening Balances"},  {"4900", "Discounts Taken"}}};
  for (const auto& [account, description] : accounts) {
    GLM.clear();
    GLM.Account = account;
    GLM.Description = description;
    if (std::string(account).rfind("10", 0) == 0) GLM.NextCheckNumber = rt::Decimal(10001);
    check(Access_GLMaster.Insert(), "account");
    batch.tick();
  }
  for (const char* account : {"1010", "1020"}) {
    GLBK.clear();
    GLBK.Account = account;
    check(Access_GLBank.Insert(), "bank account");
    batch.tick();
  }

  // The posting settings, the fiscal periods (the months of last year, this year and next year, all
  // open) and the journal of the opening balances (written below, with the invoices).
  check(Access_Systems.Set(SYS.KeyRecordID), "settings");
  check(Access_Systems.Next(), "settings");
  SYS.APAccount = "2000";
  SYS.DefaultJobAccount = "5000";
  SYS.DefaultEquipmentAccount = "6200";
  SYS.RetentionPayableAccount = "2100";
  SYS.VATaxAccount = "2200";
  SYS.DiscountsTakenAccount = "4900";
  SYS.DefaultCheckingAccount = "1010";
  SYS.NextJournalNo = 2;
  check(Access_Systems.Update(), "settings");
  const long thisYear = rt::year(rt::today());
  for (int m = 0; m < 36; ++m) {
    const long year = thisYear - 1 + m / 12, month = 1 + m % 12;
    GLF.clear();
    GLF.FiscalPeriod = m + 1;
    char label[8];
    std::snprintf(label, sizeof label, "%02ld/%02ld", month, year % 100);
    GLF.Label = label;
    GLF.Description = label;
    GLF.Status = "O";
    GLF.StartDate = rt::date(month, 1, year);
    GLF.EndDate = rt::date(month + 1, 1, year) - 1;
    check(Access_GLFiscal.Insert(), "fiscal period");
    batch.tick();
  }

  for (int j = 1; j <= size.jobs; ++j) {
    for (const char* code : {"01000M", "01000L", "02000S"}) {
      JCC.clear();
      JCC.JobID = "J" + std::to_string(1000 + j);
      JCC.EntryMask = code;
      JCC.CostCode = code;
      JCC.RecordID = JCC.JobID.str() + "-" + code;
      check(Access_JCCost.Insert(), "job cost code");
      batch.tick();
    }
    JCH.clear();
    JCH.JobID = "J" + std::to_string(1000 + j);
    JCH.JobName = std::string(pick(kFirst)) + " " + pick(kCity) + " Building";
    JCH.Active = 1;
    JCH.Type = "C";
    JCH.OriginalContract = money(50'000'00, 2'500'000'00);
    JCH.CurrentContract = JCH.OriginalContract.value();
    check(Access_JCHeader.Insert(), "job");
    batch.tick();
    // one change order per job, adding to its subcontract code
    JCCOH.clear();
    JCCOH.COID = static_cast<uint32_t>(j);
    JCCOH.JobID = JCH.JobID;
    JCCOH.ChangeOrder = "CO-1";
    JCCOH.Description = "Added scope";
    check(Access_JCCOH.Insert(), "change order");
    JCCOD.clear();
    JCCOD.CODID = static_cast<uint32_t>(j);
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = JCH.JobID;
    JCCOD.CostCode = "02000S";
    JCCOD.Budget = money(1'000'00, 50'000'00);
    check(Access_JCCOD.Insert(), "change order detail");
    batch.tick();
  }
  // equipment and stocked items, so that the invoice lines have something to charge
  for (const auto& [id, name] : std::array<std::pair<const char*, const char*>, 4>{
           {{"EX-01", "Excavator"}, {"TR-01", "Dump Truck"}, {"LD-01", "Loader"}, {"GN-01", "Generator"}}}) {
    EQH.clear();
    EQH.EquipmentID = id;
    EQH.Description = name;
    EQH.Active = 1;
    check(Access_EQHeader.Insert(), "equipment");
  }
  for (const auto& [id, name] : std::array<std::pair<const char*, const char*>, 4>{
           {{"LUM-2X4", "Lumber 2x4x8"}, {"CEM-94", "Cement 94 lb bag"}, {"REB-4", "Rebar #4"}, {"PIPE-2", "PVC pipe 2 in"}}}) {
    INM.clear();
    INM.ItemID = id;
    INM.Description = name;
    INM.StockUnit = "EA";
    INM.UnitName = "EA";
    INM.Cost = money(5'00, 40'00);
    INM.Taxable = 1;
    check(Access_INMaster.Insert(), "inventory item");
  }

  const rt::Date today = rt::today();
  uint32_t invoiceId = 0;
  rt::Decimal openTotal;
  for (int v = 1; v <= size.vendors; ++v) {
    APV.clear();
    APV.VendorID = static_cast<uint32_t>(v);
    APV.VendorName = std::string(pick(kFirst)) + " " + pick(kTrade) + (v > 200 ? " " + std::to_string(v) : "");
    APV.Address = std::to_string(100 + rng() % 9000) + " Main Street";
    const int place = static_cast<int>(rng() % kCity.size());
    APV.City = kCity[place];
    APV.State = kState[place];
    APV.Zip = std::to_string(97000 + rng() % 900);
    APV.Phone = "(555) " + std::to_string(200 + rng() % 700) + "-" + std::to_string(1000 + rng() % 9000);
    APV.Type = (v % 5 == 0) ? "S" : "V";
    APV.Active = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "D";
    APV.DueDays = rt::Decimal(30);
    check(Access_APVendor.Insert(), "vendor");
    batch.tick();

    for (int i = 0; i < size.invoicesPerVendor; ++i) {
      API.clear();
      API.InvoiceID = ++invoiceId;
      API.VendorID = APV.VendorID;
      API.Type = APV.Type.str() == "S" ? "S" : "T";
      API.InvoiceNo = "INV-" + std::to_string(invoiceId);
      API.InvoiceDate = today - static_cast<rt::Date>(rng() % 120);
      API.DueDate = API.InvoiceDate + 30;
      API.EnterDate = API.InvoiceDate;
      API.ApprovedAmount = money(50'00, 25'000'00);
      API.PreTaxAmount = API.ApprovedAmount.value();
      const bool paid = rng() % 3 == 0;
      API.PayStatusFlag = paid ? "P" : "O";
      if (paid) {
        API.Payments = API.ApprovedAmount.value();
        API.PaidDate = API.DueDate;
      }
      API.Posted = 1;
      API.APAccount = "2000";
      API.PostedJournalNo = 1;
      API.Description = "Materials and services";
      check(Access_APInv.Insert(), "invoice");
      batch.tick();
      if (API.Type.str() == "T") {
        // a trade invoice carries its distribution: one office-supplies line for the whole amount,
        // so that payment selection can share a payment out over its lines
        APD.clear();
        APD.DetailID = API.InvoiceID;
        APD.InvoiceID = API.InvoiceID;
        APD.DetailType = "G/L Account";
        APD.ControlAccount = "6100";
        APD.AccountDisplay = "6100 Office Supplies";
        APD.Amount = API.ApprovedAmount.value();
        APD.TotalAmount = API.ApprovedAmount.value();
        APD.Quantity = rt::Decimal(1);
        if (paid) APD.Payments = API.ApprovedAmount.value();
        APD.Description = "Materials and services";
        check(Access_APDetail.Insert(), "invoice line");
        batch.tick();
      }
      if (!paid) APV.CurrentBalance = APV.CurrentBalance.value() + API.ApprovedAmount.value();
    }
    if (!APV.CurrentBalance.isZero()) {
      check(Access_APVendor.Update(), "vendor balance");
      openTotal = openTotal + APV.CurrentBalance.value();
    }
  }
  // The opening balances: what the vendors are owed, against the opening balance account.
  for (const char* account : {"2000", "3000"}) {
    if (openTotal.isZero()) break;
    GLT.clear();
    check(Access_GLTrans.PrimeAutoInc(), "opening balance");
    GLT.Account = account;
    GLT.FiscalPeriod = 13;
    GLT.FPLabel = "01/" + std::to_string(thisYear % 100);
    GLT.SourceCode = "OB";
    GLT.TransDate = rt::date(1, 1, thisYear);
    GLT.Description = "Opening balances";
    GLT.DebitCredit = std::string(account) == "2000" ? "C" : "D";
    GLT.Amount = openTotal;
    GLT.JournalNo = 1;
    check(Access_GLTrans.Insert(), "opening balance");
  }

  // Invoice batches and their unposted invoices with their lines.
  constexpr std::array kBatchNames{"Weekly materials", "Subcontractors", "Office", "Equipment", "Utilities", "Rent"};
  for (int b = 1; b <= size.batches; ++b) {
    APB.clear();
    APB.BatchID = static_cast<uint16_t>(b);
    APB.SortID = static_cast<uint32_t>(b);
    APB.UserID = "ADM";
    APB.Description = std::string(kBatchNames[static_cast<size_t>(b - 1) % kBatchNames.size()]) +
                      (b > static_cast<int>(kBatchNames.size()) ? " " + std::to_string(b) : "");
    APB.DefaultInvoiceType = "T";
    APB.DefaultDetailType = "Job";
    APB.Repeating = b % 6 == 6 - 1 ? 1 : 0;
    APB.FrequencyType = 1;
    APB.Frequency2 = 1;
    APB.WarnPrepaid = APB.WarnOverBudget = APB.Reinsert = APB.FilterCostCodes = 1;
    check(Access_APBatch.Insert(), "batch");
    batch.tick();
  }
  uint32_t lineId = 0;
  for (int i = 0; size.batches > 0 && size.vendors > 0 && i < size.batchInvoices; ++i) {
    APIB.clear();
    APIB.InvoiceID = ++invoiceId;
    APIB.BatchNo = std::to_string(1 + i % size.batches);
    APIB.VendorID = static_cast<uint32_t>(1 + rng() % static_cast<uint32_t>(size.vendors));
    APIB.Type = "T";
    APIB.InvoiceNo = "B-" + std::to_string(invoiceId);
    APIB.InvoiceDate = today - static_cast<rt::Date>(rng() % 30);
    APIB.DueDate = APIB.InvoiceDate + 30;
    APIB.PayStatusFlag = "O";
    APIB.JobID = "J" + std::to_string(1001 + static_cast<int>(rng() % static_cast<uint32_t>(std::max(1, size.jobs))));
    APIB.Description = "Unposted materials";
    rt::Decimal total;
    for (int l = 0; l < size.linesPerInvoice; ++l) {
      APDB.clear();
      APDB.DetailID = ++lineId;
      APDB.InvoiceID = APIB.InvoiceID;
      APDB.DetailType = "Job";
      APDB.JobID = APIB.JobID;
      APDB.CostCode = "01000M";
      APDB.Amount = money(10'00, 2'000'00);
      APDB.TotalAmount = APDB.Amount.value();
      APDB.Quantity = rt::Decimal(1);
      APDB.Description = "Line " + std::to_string(l + 1);
      total = total + APDB.TotalAmount.value();
      check(Access_APDetB.Insert(), "invoice line");
      batch.tick();
    }
    APIB.ApprovedAmount = total;
    APIB.PreTaxAmount = total;
    check(Access_APInvB.Insert(), "unposted invoice");
    batch.tick();
  }
  batch.finish();
}

}  // namespace host
