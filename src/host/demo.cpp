#include "demo.h"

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

namespace host {

namespace {

using namespace twkap;
namespace inv = twkap::invoices;
namespace pay = twkap::payments;
namespace chk = twkap::checks;

rt::Decimal dollars(long long d) { return rt::Decimal(d); }

// ---- what the routines say while the demo is written ----------------------------------------------

// Every question is answered with its default button (the co-payee with the vendor's own); what the
// routines tell is kept, so that a routine that refuses stops the generation with its own words.
struct Answers : Prompts {
  std::vector<std::string> told;
  std::vector<int> next;   // buttons to press at the next questions, in order; then the defaults
  int ask(const std::string&, const std::string&, const std::string&, int defaultButton) override {
    if (next.empty()) return defaultButton;
    const int button = next.front();
    next.erase(next.begin());
    return button;
  }
  void tell(const std::string& text, const std::string& title) override { told.push_back(title.empty() ? text : title + ": " + text); }
  uint32_t coPayee(uint32_t, uint32_t suggested) override { return suggested; }
  std::string last() const { return told.empty() ? std::string("no reason given") : told.back(); }
};

[[noreturn]] void fail(const std::string& step, const std::string& why) {
  throw std::runtime_error("The demo company could not be written (" + step + "): " + why);
}

// The program's globals for the time the demo is written: the administrator who writes it, the
// company's folder and a scratch folder for the check runs' files; put back afterwards.
class Scope {
 public:
  Scope(Company& company, const std::string& user) {
    saved_ = {UserID.str(), DataPath.str(), ControlPath.str(), AppDataFolder.str(), CompanyName.str(), CompanyID.str()};
    savedPresenter_ = rt::setPresenter([this](const rt::Message& m) {
      messages.push_back(m.title.empty() ? m.text : m.title + ": " + m.text);
      return m.defaultButton;
    });
    std::string scratch = (std::filesystem::temp_directory_path() / "twk-demo-XXXXXX").string();
    if (::mkdtemp(scratch.data())) scratch_ = scratch;
    UserID = user;
    DataPath = company.folder();
    ControlPath = company.folder();
    AppDataFolder = scratch_.empty() ? company.folder() : scratch_;
    CompanyName = company.name();
    if (CompanyID.str().empty()) CompanyID = "1";   // the section of the company in the posting notices
    TagQue.free();
    GlobalDate = 0;
    SelectedFiscalPeriod = 0;
  }
  ~Scope() {
    UserID = saved_[0];
    DataPath = saved_[1];
    ControlPath = saved_[2];
    AppDataFolder = saved_[3];
    CompanyName = saved_[4];
    CompanyID = saved_[5];
    TagQue.free();
    GlobalDate = 0;
    rt::setPresenter(savedPresenter_);
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
  }
  std::string lastMessage() const { return messages.empty() ? std::string() : messages.back(); }
  std::vector<std::string> messages;

 private:
  std::array<std::string, 6> saved_;
  rt::Presenter savedPresenter_;
  std::string scratch_;
};

// The administrator the demo is written by: the company's first user with the right to post.
std::string writingUser() {
  Local<UserFileRecord> u("UserFile");
  u.acc.Open();
  u.acc.SetFile();
  while (u.acc.TryNext() == db::Level::Benign)
    if (u.buf.PostAPInvoices == 1 && u.buf.ChangeVendors != 0) return rt::clip(u.buf.UserID.str());
  fail("users", "the company needs its administrator before its demo data is written");
}

template <class R>
void insertAll(const char* file, const std::vector<R>& rows) {
  Local<R> r(file);
  r.acc.Open();
  for (const R& row : rows) {
    r.buf = row;
    if (r.acc.TryInsert() != db::Level::Benign) fail(file, db::errorText());
  }
}

// ---- the company's books: accounts, periods, jobs, equipment, items (other modules' records) -------

struct Account {
  const char* account;
  const char* description;
  const char* type;
};
constexpr std::array kAccounts{
    Account{"1010", "Operating Checking", "B"},     Account{"1020", "Payroll Checking", "B"},
    Account{"1050", "Company Visa Card", "V"},      Account{"1300", "Inventory - Yard Stock", ""},
    Account{"2000", "Accounts Payable - Trade", ""}, Account{"2050", "Subcontracts Payable", ""},
    Account{"2100", "Retention Payable", ""},       Account{"2200", "Sales Tax Payable", ""},
    Account{"3000", "Owner's Equity", ""},          Account{"3900", "Current Earnings", ""},
    Account{"4900", "Discounts Taken", ""},         Account{"5000", "Job Costs - Direct", ""},
    Account{"5100", "Job Costs - Subcontracts", ""}, Account{"6100", "Office Supplies", ""},
    Account{"6200", "Equipment Repairs", ""},       Account{"6300", "Utilities", ""},
    Account{"6400", "Professional Fees", ""},       Account{"6500", "Fuel and Lubricants", ""},
    Account{"6600", "Rent", ""}};

struct CostCode {
  const char* code;
  const char* description;
  long long budget;   // dollars, for a job of average size
};
constexpr std::array kCostCodes{
    CostCode{"01000L", "General Conditions - Labor", 86'000},
    CostCode{"01000M", "General Conditions - Materials", 24'000},
    CostCode{"02000E", "Sitework - Equipment", 42'000},
    CostCode{"03000M", "Concrete - Materials", 118'000},
    CostCode{"05000S", "Structural Steel", 0},
    CostCode{"06000M", "Rough Carpentry - Materials", 64'000},
    CostCode{"07000S", "Roofing", 0},
    CostCode{"08000S", "Glass and Glazing", 0},
    CostCode{"15000S", "Plumbing and HVAC", 0},
    CostCode{"16000S", "Electrical", 0}};

struct Job {
  const char* id;
  const char* name;
  long long contract;   // dollars
  double scale;         // of the cost codes' budgets
};
constexpr std::array kJobs{Job{"J1001", "Riverton Public Library Renovation", 1'850'000, 1.0},
                           Job{"J1002", "Lakeview Medical Office Building", 3'400'000, 1.8},
                           Job{"J1003", "Fairview Elementary Gym Addition", 2'150'000, 1.2},
                           Job{"J1004", "Salem Street Warehouse", 980'000, 0.6},
                           Job{"J1005", "Harbor Point Townhomes", 4'200'000, 2.1}};

// A subcontract: the budget line of a job's subcontract cost code, let to a subcontractor.
struct Subcontract {
  const char* job;
  const char* code;
  uint32_t vendor;
  long long contract;   // dollars
  int retention;        // percent
};
constexpr std::array kSubcontracts{
    Subcontract{"J1001", "05000S", 3, 420'000, 10}, Subcontract{"J1001", "16000S", 4, 285'000, 10},
    Subcontract{"J1002", "05000S", 3, 610'000, 10}, Subcontract{"J1002", "15000S", 5, 340'000, 5},
    Subcontract{"J1002", "08000S", 12, 128'000, 5}, Subcontract{"J1003", "16000S", 4, 198'000, 10},
    Subcontract{"J1003", "07000S", 11, 156'000, 10}};

// Change orders: one per job that has one, adding to a subcontract.
struct ChangeOrder {
  const char* job;
  const char* number;
  const char* description;
  const char* code;
  long long amount;   // dollars
};
constexpr std::array kChangeOrders{ChangeOrder{"J1001", "CO-001", "Entry canopy steel", "05000S", 24'500},
                                   ChangeOrder{"J1002", "CO-001", "Added exam room plumbing", "15000S", 18'200},
                                   ChangeOrder{"J1003", "CO-001", "Scoreboard power", "16000S", 9'750}};

void writeBooks(const rt::Date today) {
  Local<GLMasterRecord> gl("GLMaster");
  Local<GLBankRecord> bank("GLBank");
  Local<GLFiscalRecord> fiscal("GLFiscal");
  Local<JCSetupRecord> jcs("JCSetup");
  Local<JCHeaderRecord> jch("JCHeader");
  Local<JCCostRecord> jcc("JCCost");
  Local<JCCodeRecord> jcd("JCCode");
  Local<JCCOHRecord> coh("JCCOH");
  Local<JCCODRecord> cod("JCCOD");
  Local<EQHeaderRecord> eqh("EQHeader");
  Local<EQCodeRecord> eqd("EQCode");
  Local<EQCostRecord> eqc("EQCost");
  Local<INMasterRecord> inm("INMaster");
  Local<INCnvrtRecord> inc("INCnvrt");
  Local<INVendorRecord> inv_("INVendor");
  Local<INLocRecord> inl("INLoc");
  Local<INBinRecord> inb("INBin");
  Local<SystemsRecord> sys("Systems");
  WorkUnit unit({gl.acc, bank.acc, fiscal.acc, jcs.acc, jch.acc, jcc.acc, jcd.acc, coh.acc, cod.acc, eqh.acc, eqd.acc,
                 eqc.acc, inm.acc, inc.acc, inv_.acc, inl.acc, inb.acc, sys.acc},
                10);
  if (!unit.ok()) fail("chart of accounts", db::errorText());
  auto put = [](auto& local, const char* what) {
    if (local.acc.TryInsert() != db::Level::Benign) fail(what, db::errorText());
  };

  for (const Account& a : kAccounts) {
    gl.buf.clear();
    gl.buf.Account = a.account;
    gl.buf.Description = a.description;
    gl.buf.Type = a.type;
    if (std::string(a.account) == "1010") {
      gl.buf.NextCheckNumber = rt::Decimal(10231);
      gl.buf.NextVoucherNumber = rt::Decimal(5101);
    }
    if (std::string(a.account) == "1020") gl.buf.NextCheckNumber = rt::Decimal(40001);
    put(gl, "chart of accounts");
  }
  // The checking accounts: their check stock, the bank's block and the company's bank account.
  struct Bank {
    const char* account;
    const char* format;
    const char* routing;
    const char* number;
  };
  for (const Bank& b : {Bank{"1010", "9039", "123000220", "4471902216"}, Bank{"1020", "9039", "123000220", "4471902380"}}) {
    bank.buf.clear();
    bank.buf.Account = b.account;
    bank.buf.CheckFormat = b.format;
    bank.buf.BankLine1 = "Columbia Valley Bank";
    bank.buf.BankLine2 = "Riverton Branch";
    bank.buf.BankLine3 = "300 Commercial Street";
    bank.buf.BankLine4 = "Riverton, OR  97301";
    bank.buf.ABARouting = b.routing;
    bank.buf.BankAccount = b.number;
    put(bank, "checking accounts");
  }
  // The fiscal periods: the months of last year, this year and next year, all open.
  const long thisYear = rt::year(today);
  for (int m = 0; m < 36; ++m) {
    const long year = thisYear - 1 + m / 12, month = 1 + m % 12;
    fiscal.buf.clear();
    fiscal.buf.FiscalPeriod = m + 1;
    char label[8];
    std::snprintf(label, sizeof label, "%02ld/%02ld", month, year % 100);
    fiscal.buf.Label = label;
    fiscal.buf.Description = label;
    fiscal.buf.Status = "O";
    fiscal.buf.StartDate = rt::date(month, 1, year);
    fiscal.buf.EndDate = rt::date(month + 1, 1, year) - 1;
    put(fiscal, "fiscal periods");
  }
  // Job cost: job ids of five characters, cost codes of five digits and a cost type.
  jcs.buf.clear();
  jcs.buf.RecordID = 1;
  jcs.buf.JobIDLen = 5;
  jcs.buf.CostCodeLen = 5;
  put(jcs, "job cost settings");
  for (const CostCode& c : kCostCodes) {
    jcd.buf.clear();
    jcd.buf.CostCode = c.code;
    jcd.buf.Description = c.description;
    put(jcd, "cost codes");
  }
  for (const Job& j : kJobs) {
    jch.buf.clear();
    jch.buf.JobID = j.id;
    jch.buf.JobName = j.name;
    jch.buf.Active = 1;
    jch.buf.Type = "C";
    jch.buf.OriginalContract = dollars(j.contract);
    jch.buf.CurrentContract = dollars(j.contract);
    put(jch, "jobs");
    for (const CostCode& c : kCostCodes) {
      const Subcontract* sub = nullptr;
      for (const Subcontract& s : kSubcontracts)
        if (std::string(s.job) == j.id && std::string(s.code) == c.code) sub = &s;
      const ChangeOrder* change = nullptr;
      for (const ChangeOrder& o : kChangeOrders)
        if (std::string(o.job) == j.id && std::string(o.code) == c.code) change = &o;
      const std::string code = c.code;
      if (code.back() == 'S' && !sub) continue;   // no subcontract let on this job for that trade
      jcc.buf.clear();
      jcc.buf.RecordID = inv::jobCostRecordId(j.id, code, 5);
      jcc.buf.JobID = j.id;
      jcc.buf.EntryMask = code;
      jcc.buf.CostCode = code;
      jcc.buf.CostType = code.substr(5);
      jcc.buf.Description = c.description;
      if (sub) {
        jcc.buf.VendorNo = sub->vendor;
        jcc.buf.OriginalContract = dollars(sub->contract);
        jcc.buf.OriginalBudget = dollars(sub->contract);
        jcc.buf.CurrentBudget = dollars(sub->contract + (change ? change->amount : 0));
        jcc.buf.RetentionRate = rt::Decimal(sub->retention);
        jcc.buf.ContractDate = today - 120;
        jcc.buf.ContractReceived = 1;
      } else {
        const long long budget = static_cast<long long>(double(c.budget) * j.scale) / 100 * 100;
        jcc.buf.OriginalBudget = dollars(budget);
        jcc.buf.CurrentBudget = dollars(budget);
      }
      put(jcc, "budget lines");
    }
  }
  uint32_t coId = 0;
  for (const ChangeOrder& o : kChangeOrders) {
    coh.buf.clear();
    coh.buf.COID = ++coId;
    coh.buf.JobID = o.job;
    coh.buf.ChangeOrder = o.number;
    coh.buf.Description = o.description;
    put(coh, "change orders");
    cod.buf.clear();
    cod.buf.CODID = coId;
    cod.buf.COID = coId;
    cod.buf.JobID = o.job;
    cod.buf.CostCode = o.code;
    cod.buf.Budget = dollars(o.amount);
    put(cod, "change orders");
  }
  // Equipment and its cost categories.
  for (const auto& [id, name] : std::array<std::pair<const char*, const char*>, 4>{
           {{"EX-01", "Excavator CAT 320"}, {"TR-01", "Dump Truck Kenworth T880"}, {"LD-01", "Wheel Loader 950"},
            {"GN-01", "Generator 45 kW"}}}) {
    eqh.buf.clear();
    eqh.buf.EquipmentID = id;
    eqh.buf.Description = name;
    eqh.buf.Active = 1;
    put(eqh, "equipment");
  }
  struct Category {
    const char* id;
    const char* name;
    const char* account;
  };
  constexpr std::array kCategories{Category{"REPAIR", "Repairs and Maintenance", "6200"}, Category{"FUEL", "Fuel", "6500"},
                                   Category{"RENTAL", "Rented Equipment", "6200"}};
  for (const Category& c : kCategories) {
    eqd.buf.clear();
    eqd.buf.CategoryID = c.id;
    eqd.buf.Description = c.name;
    put(eqd, "equipment cost categories");
  }
  // Every piece of equipment takes costs in every category, each to its account.
  for (const char* equipment : {"EX-01", "TR-01", "LD-01", "GN-01"})
    for (const Category& c : kCategories) {
      eqc.buf.clear();
      std::string record = equipment;
      record.resize(10, ' ');
      eqc.buf.RecordID = record + c.id;
      eqc.buf.EquipmentID = equipment;
      eqc.buf.CostCategory = c.id;
      eqc.buf.Account = c.account;
      put(eqc, "equipment cost categories");
    }
  // The yard's stock: items kept in each and bought in bundles, bags or pieces.
  inl.buf.clear();
  inl.buf.LocationID = "YARD";
  inl.buf.Description = "Main Yard";
  put(inl, "inventory locations");
  for (const char* binId : {"A1", "A2", "B1"}) {
    inb.buf.clear();
    if (inb.acc.TryPrimeAutoInc() != db::Level::Benign) fail("inventory bins", db::errorText());
    inb.buf.LocationID = "YARD";
    inb.buf.BinID = binId;
    inb.buf.Description = std::string("Rack ") + binId;
    put(inb, "inventory bins");
  }
  struct Item {
    const char* id;
    const char* description;
    const char* unit;
    long long cost;   // cents per stock unit
    const char* buyUnit;
    int factor;       // stock units per buying unit
    const char* bin;
  };
  for (const Item& i : {Item{"LUM-2X4-8", "Lumber 2x4x8 SPF", "EA", 4'85, "BDL", 294, "A1"},
                        Item{"REB-4", "Rebar #4 x 20 ft", "EA", 11'40, "BDL", 50, "A2"},
                        Item{"CEM-94", "Portland Cement 94 lb", "BAG", 16'25, "PLT", 42, "B1"},
                        Item{"PVC-2", "PVC Pipe 2 in x 10 ft", "EA", 9'90, "", 0, "B1"}}) {
    inm.buf.clear();
    inm.buf.ItemID = i.id;
    inm.buf.Description = i.description;
    inm.buf.StockUnit = i.unit;
    inm.buf.UnitName = i.unit;
    inm.buf.Cost = centsAmount(i.cost);
    inm.buf.Taxable = 1;
    inm.buf.DefaultLocation = "YARD";
    inm.buf.DefaultBin = i.bin;
    put(inm, "inventory items");
    if (*i.buyUnit) {
      inc.buf.clear();
      if (inc.acc.TryPrimeAutoInc() != db::Level::Benign) fail("unit conversions", db::errorText());
      inc.buf.ItemID = i.id;
      inc.buf.UnitName = i.buyUnit;
      inc.buf.Factor = i.factor;
      inc.buf.Conversion = i.factor;
      put(inc, "unit conversions");
    }
  }

  // The vendors' prices of the yard stock, the preferred vendor first.
  struct Price {
    const char* item;
    uint32_t vendor;
    uint8_t priority;
    const char* unit;
    long long cents;
    const char* catalog;
  };
  for (const Price& p : {Price{"LUM-2X4-8", 1, 1, "BDL", 1'398'00, "CL-24-8-BDL"}, Price{"LUM-2X4-8", 10, 2, "BDL", 1'452'00, "NW-2408"},
                         Price{"REB-4", 1, 1, "BDL", 560'00, "CL-RB4"}, Price{"REB-4", 10, 2, "BDL", 575'00, "NW-RB4-20"},
                         Price{"CEM-94", 2, 1, "PLT", 655'00, "GR-PC94"}, Price{"PVC-2", 10, 1, "EA", 9'90, "NW-PVC2"}}) {
    inv_.buf.clear();
    if (inv_.acc.TryPrimeAutoInc() != db::Level::Benign) fail("vendor prices", db::errorText());
    inv_.buf.ItemID = p.item;
    inv_.buf.VendorID = p.vendor;
    inv_.buf.Priority = p.priority;
    inv_.buf.UnitName = p.unit;
    inv_.buf.Price = centsAmount(p.cents);
    inv_.buf.VendorCatalogID = p.catalog;
    put(inv_, "vendor prices");
  }

  // The company's settings for payables, posting, checks, purchase orders and the bank file.
  sys.acc.SetFile();
  if (sys.acc.TryNext() != db::Level::Benign) fail("company settings", db::errorText());
  SystemsRecord& s = sys.buf;
  s.APAccount = "2000";
  s.SPAccount = "2050";
  s.SubcontractsPayableAccount = "2050";
  s.RetentionPayableAccount = "2100";
  s.VATaxAccount = "2200";
  s.DiscountsTakenAccount = "4900";
  s.CurrentEarningsAccount = "3900";
  s.DefaultJobAccount = "5000";
  s.DefaultEquipmentAccount = "6200";
  s.DefaultCheckingAccount = "1010";
  s.CheckFormat = "9039";
  s.DefaultDueTerms = "Net 30";
  s.DefaultDueType = "N";
  s.DefaultDueDays = rt::Decimal(30);
  s.DefaultState = "OR";
  s.MinimumAmount1099 = dollars(600);
  s.UseChangeOrders = 1;
  s.POChangeOrders = 1;
  s.POBudgetWarning = 1;
  s.AutoNumberPOs = 1;
  s.NextPONumber = 2601;
  s.PODefaultDetailType = "Job";
  s.LineItemCheckStub = 1;
  s.CheckCopies = 1;
  s.PrintCheckNumber = 1;
  s.WarnMissingNumbers = 1;
  s.CheckDuplicateInvoices = 1;
  s.NextJournalNo = 2;
  s.PostingBackupsKept = 5;
  s.ACHOriginRouting = "123000220";
  s.ACHCompanyID = "1931234567";
  s.ACHOriginName = "DEMO CONSTRUCTION CO";
  s.POQuestion = "A";
  if (sys.acc.TryUpdate() != db::Level::Benign) fail("company settings", db::errorText());
  if (!unit.commit()) fail("chart of accounts", db::errorText());
}

// ---- vendors -------------------------------------------------------------------------------------

struct Insurance {
  int liability = 0, compensation = 0;   // days from today to the policy's expiry (0: none on file)
};
struct VendorPlan {
  uint32_t id;
  const char* name;
  const char* type;          // "V" trade, "S" subcontractor
  const char* address;
  const char* city;
  const char* state;
  const char* zip;
  const char* phone;
  const char* contact;
  const char* terms;         // the terms' name says what they do
  const char* dueType;       // "N" days after the invoice, "D" a day of the next month
  int dueDays;
  int discountDays;          // 0: no discount
  int discountRate;          // percent
  const char* account;       // default distribution account
  bool print1099 = false;
  Insurance insurance = {};
  const char* eftRouting = "";
  const char* eftAccount = "";
  bool preNotePending = false;
  uint32_t coPayee = 0;
  const char* customerAccount = "";
};
const std::vector<VendorPlan>& vendorPlans() {
  static const std::vector<VendorPlan> plans{
      {1, "Cascade Lumber Supply", "V", "2250 Industrial Way", "Portland", "OR", "97218", "(503) 555-0187", "Dana Whitfield",
       "2% 10, Net 30", "N", 30, 10, 2, "5000"},
      {2, "Granite Ready-Mix Concrete", "V", "8800 Quarry Road", "Salem", "OR", "97305", "(503) 555-0122", "Luis Ortega",
       "Net 30", "N", 30, 0, 0, "5000", false, {}, "121000358", "7734091122"},
      {3, "Summit Steel Erectors", "S", "415 Foundry Street", "Tacoma", "WA", "98421", "(253) 555-0164", "Karen Lindqvist",
       "Net 30", "N", 30, 0, 0, "5100", true, {210, 150}},
      {4, "Riverside Electric", "S", "77 River Road", "Riverton", "OR", "97301", "(503) 555-0148", "Sam Okafor", "Net 30", "N",
       30, 0, 0, "5100", true, {12, 95}, "123000220", "6602114587"},
      {5, "Pioneer Plumbing & Mechanical", "S", "1900 Commerce Avenue", "Eugene", "OR", "97402", "(541) 555-0133",
       "Rita Castellanos", "Net 30", "N", 30, 0, 0, "5100", true, {-20, 60}, "", "", false, 10},
      {6, "Keystone Equipment Rentals", "V", "5100 Highway 99E", "Woodburn", "OR", "97071", "(503) 555-0109", "Ben Hollis",
       "10th Next Month", "D", 10, 0, 0, "6200", true},
      {7, "Evergreen Office Supply", "V", "312 Court Street NE", "Salem", "OR", "97301", "(503) 555-0191", "Front Counter",
       "Net 15", "N", 15, 0, 0, "6100"},
      {8, "Northwest Power & Light", "V", "PO Box 4400", "Portland", "OR", "97208", "(800) 555-0150", "Customer Service",
       "Net 20", "N", 20, 0, 0, "6300", false, {}, "", "", false, 0, "4471-229010"},
      {9, "Harbor Survey & Engineering", "V", "60 Harbor Drive", "Newport", "OR", "97365", "(541) 555-0177", "Mei Tanaka",
       "Net 30", "N", 30, 0, 0, "6400", true},
      {10, "Northwest Pipe & Supply", "V", "1420 Front Avenue", "Portland", "OR", "97209", "(503) 555-0116", "Greg Yates",
       "1% 10, Net 30", "N", 30, 10, 1, "5000"},
      {11, "Oakridge Roofing", "S", "980 Cedar Lane", "Albany", "OR", "97321", "(541) 555-0158", "Tom Brennan", "Net 30", "N",
       30, 0, 0, "5100", true, {300, 240}, "011000015", "2209887140", true},
      {12, "Beacon Glass & Glazing", "S", "233 Bay Street", "Vancouver", "WA", "98660", "(360) 555-0140", "Alicia Park",
       "Net 30", "N", 30, 0, 0, "5100", false, {45, 45}},
      {13, "Meridian Fuel & Lubricants", "V", "3300 Lancaster Drive", "Salem", "OR", "97305", "(503) 555-0171", "Dispatch",
       "Net 10", "N", 10, 0, 0, "6500"},
      {14, "Lakeside Fencing", "V", "18 Shore Road", "Lakeview", "OR", "97630", "(541) 555-0102", "Joe Lakes", "Net 30", "N",
       30, 0, 0, "5000"},
  };
  return plans;
}

void saveVendors(const std::string& user, const rt::Date today, Scope& scope) {
  const SystemsRecord company = readCompanySettings();
  for (const VendorPlan& p : vendorPlans()) {
    Local<APVendorRecord> v("APVendor");
    v.acc.Open();
    v.buf.clear();
    primeNewVendor(v.buf, company);
    APVendorRecord& r = v.buf;
    r.VendorID = p.id;
    r.VendorName = p.name;
    r.Type = p.type;
    r.Address = p.address;
    r.City = p.city;
    r.State = p.state;
    r.Zip = p.zip;
    r.Phone = p.phone;
    r.Contact = p.contact;
    r.Category = std::string(p.type) == "S" ? "Subcontractor" : "Supplier";
    r.DueTerms = p.terms;
    r.DueType = p.dueType;
    r.DueDays = rt::Decimal(p.dueDays);
    if (p.discountDays) {
      r.DiscountTerms = std::to_string(p.discountRate) + "% " + std::to_string(p.discountDays) + " Days";
      r.DiscountType = "N";
      r.DiscountDays = rt::Decimal(p.discountDays);
      r.DiscountRate = rt::Decimal(p.discountRate);
    }
    r.DefaultAccount = p.account;
    // 1099 vendors: the equipment rental company's rents on the 1099-MISC (box 1), the others' work
    // on the 1099-NEC
    r.Print1099 = !p.print1099 ? 0 : std::string(p.name).find("Rentals") != std::string::npos ? 1 : 3;
    r.Print1099Box = p.print1099 ? 1 : 0;
    r.FederalID = p.print1099 ? "93-" + std::to_string(4100000 + p.id * 7919) : "";
    if (std::string(p.type) == "S") {
      r.PrintLienWaiver = 1;
      r.RetentionRate = rt::Decimal(10);
    }
    if (p.insurance.liability) {
      r.LiabFile = 1;
      r.LiabExpire = today + p.insurance.liability;
      r.LiabCarrier = "Cascadia Mutual Insurance";
      r.LiabPolicy = "GL-" + std::to_string(880000 + p.id * 131);
      r.LiabCoverage = dollars(2'000'000);
      r.LiabCompliance = "C";
    }
    if (p.insurance.compensation) {
      r.WCompFile = 1;
      r.WCompExpire = today + p.insurance.compensation;
      r.WCompCarrier = "SAIF Corporation";
      r.WCompPolicy = "WC-" + std::to_string(550000 + p.id * 97);
      r.WCompCoverage = dollars(1'000'000);
      r.WCompCompliance = "C";
    }
    if (*p.eftRouting) {
      r.EFTBankName = "Member Bank of " + std::string(p.city);
      r.EFTRouting = p.eftRouting;
      r.EFTAccount = p.eftAccount;
      r.EFTType = "C";
    }
    if (p.coPayee) {
      r.CoPayeeRequired = 1;
      r.CoPayeeVendorID = p.coPayee;
    }
    if (*p.customerAccount) {
      r.CustomerAccount = p.customerAccount;
      r.AccountOnCheck = accountOnCheck(true, true);
    }
    VendorSave how;
    how.request = 1;
    how.userId = user;
    if (saveVendor(how, v.acc).outcome != SaveOutcome::Saved) fail("vendor " + std::string(p.name), scope.lastMessage());
    if (*p.eftRouting) {
      PRDDepRecord dep;
      dep.VendorID = int32_t(p.id);
      dep.BankName = "Member Bank of " + std::string(p.city);
      dep.Routing = p.eftRouting;
      dep.Account = p.eftAccount;
      dep.Type = "C";
      if (saveVendorEft(dep, p.preNotePending, user, 0, {}) != EftSave::Saved)
        fail("bank record of " + std::string(p.name), scope.lastMessage());
    }
  }
}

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
  const SystemsRecord company = inv::readSystems();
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
  SystemsRecord company = inv::readSystems();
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
  const SystemsRecord company = inv::readSystems();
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

// ---- the cash account ------------------------------------------------------------------------------

// The operating account's balance: the opening deposit less the checks written, kept in every period
// from this month on (the check printing window shows the latest period's).
void writeCashBalance(const rt::Date today) {
  Local<GLTransRecord> t("GLTrans");
  t.acc.Open();
  t.buf.clear();
  t.buf.Account = "1010";
  t.acc.SetRange(GLTransRecord::KeyAccount, 1);
  rt::Decimal balance;
  while (t.acc.TryNext() == db::Level::Benign)
    balance = t.buf.DebitCredit.str() == "D" ? balance + t.buf.Amount.value() : balance - t.buf.Amount.value();
  Local<GLBalRecord> b("GLBal");
  Local<GLFiscalRecord> f("GLFiscal");
  WorkUnit unit({b.acc, f.acc});
  if (!unit.ok()) fail("bank balance", db::errorText());
  f.acc.SetFile();
  while (f.acc.TryNext() == db::Level::Benign) {
    if (f.buf.EndDate < today) continue;
    b.buf.clear();
    b.buf.Account = "1010";
    b.buf.FiscalPeriod = f.buf.FiscalPeriod.value();
    b.buf.Balance = balance;
    if (b.acc.TryInsert() != db::Level::Benign) fail("bank balance", db::errorText());
  }
  if (!unit.commit()) fail("bank balance", db::errorText());
}

// The opening journal: the cash in the operating account when the books were taken over.
void openingCash(const rt::Date today) {
  Local<GLTransRecord> t("GLTrans");
  Local<SystemsRecord> s("Systems");
  WorkUnit unit({t.acc, s.acc});
  if (!unit.ok()) fail("opening balances", db::errorText());
  const long thisYear = rt::year(today);
  const rt::Date opened = today - 120;
  for (const char* account : {"1010", "3000"}) {
    t.buf.clear();
    if (t.acc.TryPrimeAutoInc() != db::Level::Benign) fail("opening balances", db::errorText());
    t.buf.Account = account;
    t.buf.FiscalPeriod = 12 + (rt::year(opened) - thisYear) * 12 + rt::month(opened);
    char label[8];
    std::snprintf(label, sizeof label, "%02ld/%02ld", rt::month(opened), rt::year(opened) % 100);
    t.buf.FPLabel = label;
    t.buf.SourceCode = "OB";
    t.buf.TransDate = opened;
    t.buf.Description = "Opening balance";
    t.buf.DebitCredit = std::string(account) == "1010" ? "D" : "C";
    t.buf.Amount = dollars(1'250'000);
    t.buf.JournalNo = 1;
    if (t.acc.TryInsert() != db::Level::Benign) fail("opening balances", db::errorText());
  }
  if (!unit.commit()) fail("opening balances", db::errorText());
}

// ---- the story ---------------------------------------------------------------------------------------

void writeStory(const DemoSize& size, const std::string& user, const rt::Date today, Scope& scope) {
  Answers answers;
  saveVendors(user, today, scope);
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

// ---- added rows, for the benchmarks' large companies ------------------------------------------------

constexpr std::array kFirst{"Acme",     "Summit",  "Granite", "Riverside", "Pioneer", "Keystone",
                            "Evergreen", "Harbor",  "Redwood", "Ironside",  "Beacon",  "Cedar",
                            "Frontier", "Liberty", "Meridian", "Northgate", "Oakridge", "Prairie"};
constexpr std::array kTrade{"Supply",   "Concrete", "Steel",   "Electric", "Plumbing", "Lumber",
                            "Roofing",  "Drywall",  "Paving",  "Glass",    "Masonry",  "Excavating",
                            "Painting", "Mechanical", "Rentals", "Fasteners"};
constexpr std::array kCity{"Springfield", "Riverton", "Lakeview", "Fairview", "Georgetown", "Salem"};
constexpr std::array kState{"OR", "WA", "CA", "ID", "NV", "MT"};

// Commits every few thousand writes, so that a large company is written in bounded units of work.
class Chunks {
 public:
  using Opener = std::function<void(std::optional<WorkUnit>&)>;
  explicit Chunks(Opener open) : open_(std::move(open)) { next(); }
  void tick() {
    if (++n_ % 5000 == 0) {
      if (!unit_->commit()) fail("added rows", db::errorText());
      next();
    }
  }
  void finish() {
    if (!unit_->commit()) fail("added rows", db::errorText());
    unit_.reset();
  }

 private:
  void next() {
    unit_.reset();
    open_(unit_);
    if (!unit_ || !unit_->ok()) fail("added rows", db::errorText());
  }
  Opener open_;
  std::optional<WorkUnit> unit_;
  long n_ = 0;
};

// Vendors, jobs and posted open invoices in bulk, each trade invoice with its one line; the vendors'
// balances and the payables account carry what they are owed (an opening journal), so the ledger
// checks hold. Written straight into the files: at a million invoices nothing else is fast enough.
void writeAdded(const DemoSize& size, const rt::Date today) {
  if (size.vendors <= 0 && size.jobs <= 0 && size.batches <= 0) return;
  std::mt19937 rng(size.seed);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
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
  for (auto* a : std::initializer_list<db::AccessBase*>{&v.acc, &in.acc, &d.acc, &b.acc, &ib.acc, &db_.acc, &jh.acc, &jc.acc, &gl.acc, &s.acc})
    a->Open();
  // Ids go on from the highest on file.
  auto highest = [](auto& local, auto key, auto field) {
    local.acc.Set(key);
    uint32_t top = 0;
    while (local.acc.TryNext() == db::Level::Benign) top = std::max<uint32_t>(top, field(local.buf));
    return top;
  };
  uint32_t vendorId = highest(v, APVendorRecord::KeyVendorID, [](auto& r) { return uint32_t(r.VendorID); });
  uint32_t invoiceId = std::max(highest(in, APInvRecord::KeyInvoiceID, [](auto& r) { return uint32_t(r.InvoiceID); }),
                                highest(ib, APInvRecord::KeyInvoiceID, [](auto& r) { return uint32_t(r.InvoiceID); }));
  uint32_t lineId = std::max(highest(d, APDetailRecord::KeyDetailID, [](auto& r) { return uint32_t(r.DetailID); }),
                             highest(db_, APDetailRecord::KeyDetailID, [](auto& r) { return uint32_t(r.DetailID); }));
  uint32_t batchId = highest(b, APBatchRecord::KeyBatchID, [](auto& r) { return uint32_t(r.BatchID); });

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
      jc.buf.CostType = std::string(code).substr(5);
      jc.buf.OriginalBudget = money(10'000'00, 250'000'00);
      jc.buf.CurrentBudget = jc.buf.OriginalBudget.value();
      if (jc.acc.TryInsert() != db::Level::Benign) fail("added budget lines", db::errorText());
      chunk.tick();
    }
  }
  if (jobs.empty()) jobs.push_back("J1001");

  rt::Decimal openTotal;
  for (int n = 1; n <= size.vendors; ++n) {
    v.buf.clear();
    v.buf.VendorID = ++vendorId;
    v.buf.VendorName = std::string(pick(kFirst)) + " " + pick(kTrade) + " " + std::to_string(vendorId);
    v.buf.Address = std::to_string(100 + rng() % 9000) + " Main Street";
    const int place = static_cast<int>(rng() % kCity.size());
    v.buf.City = kCity[place];
    v.buf.State = kState[place];
    v.buf.Zip = std::to_string(97000 + rng() % 900);
    v.buf.Phone = "(555) " + std::to_string(200 + rng() % 700) + "-" + std::to_string(1000 + rng() % 9000);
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
        d.buf.Amount = in.buf.ApprovedAmount.value();
        d.buf.TotalAmount = in.buf.ApprovedAmount.value();
        d.buf.Quantity = rt::Decimal(1);
        d.buf.Description = "Materials and services";
        if (d.acc.TryInsert() != db::Level::Benign) fail("added invoice lines", db::errorText());
        chunk.tick();
      }
      balance = balance + in.buf.ApprovedAmount.value();
    }
    v.buf.CurrentBalance = balance;
    openTotal = openTotal + balance;
    if (v.acc.TryInsert() != db::Level::Benign) fail("added vendors", db::errorText());
    chunk.tick();
  }
  // What the added vendors are owed, carried into the payables account against opening balances.
  if (!openTotal.isZero()) {
    s.acc.SetFile();
    if (s.acc.TryNext() != db::Level::Benign) fail("added rows", db::errorText());
    const int32_t journal = s.buf.NextJournalNo;
    s.buf.NextJournalNo = journal + 1;
    if (s.acc.TryUpdate() != db::Level::Benign) fail("added rows", db::errorText());
    const long thisYear = rt::year(today);
    for (const char* account : {"2000", "3000"}) {
      gl.buf.clear();
      if (gl.acc.TryPrimeAutoInc() != db::Level::Benign) fail("added opening balances", db::errorText());
      gl.buf.Account = account;
      gl.buf.FiscalPeriod = 13;
      gl.buf.FPLabel = "01/" + std::to_string(thisYear % 100);
      gl.buf.SourceCode = "OB";
      gl.buf.TransDate = rt::date(1, 1, thisYear);
      gl.buf.Description = "Opening balances";
      gl.buf.DebitCredit = std::string(account) == "2000" ? "C" : "D";
      gl.buf.Amount = openTotal;
      gl.buf.JournalNo = journal;
      if (gl.acc.TryInsert() != db::Level::Benign) fail("added opening balances", db::errorText());
    }
  }

  // Added invoice batches and their unposted invoices with their lines.
  constexpr std::array kBatchNames{"Weekly materials", "Subcontractors", "Office", "Equipment", "Utilities", "Rent"};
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
  const uint32_t vendorsForBatches = std::max<uint32_t>(1, vendorId);
  for (int i = 0; size.batches > 0 && i < size.batchInvoices; ++i) {
    ib.buf.clear();
    ib.buf.InvoiceID = ++invoiceId;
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
      db_.buf.CostCode = "01000M";
      db_.buf.Amount = money(10'00, 2'000'00);
      db_.buf.TotalAmount = db_.buf.Amount.value();
      db_.buf.Quantity = rt::Decimal(1);
      db_.buf.Description = "Line " + std::to_string(l + 1);
      total = total + db_.buf.TotalAmount.value();
      if (db_.acc.TryInsert() != db::Level::Benign) fail("added invoice lines", db::errorText());
      chunk.tick();
    }
    ib.buf.ApprovedAmount = total;
    ib.buf.PreTaxAmount = total;
    if (ib.acc.TryInsert() != db::Level::Benign) fail("added unposted invoices", db::errorText());
    chunk.tick();
  }
  chunk.finish();
}

}  // namespace

void generateDemoCompany(Company& company, const DemoSize& size) {
  const rt::Date today = rt::today();
  if (!size.demo) {
    company.setName("Demo Construction Co.");
    writeBooks(today);
    writeAdded(size, today);
    return;
  }
  const std::string user = writingUser();
  CompanyDetails details = company.details();
  details.name = "Demo Construction Co.";
  details.address1 = "1200 Harbor Way";
  details.address2 = "Suite 300";
  details.city = "Riverton";
  details.state = "OR";
  details.zip = "97301";
  details.phone = "(503) 555-0142";
  details.fax = "(503) 555-0143";
  details.fedTaxId = "93-1234567";
  company.saveDetails(user, details);
  company.setName(details.name);

  Scope scope(company, user);
  writeBooks(today);
  loadJobCostLengths();
  writeStory(size, user, today, scope);
  writeAdded(size, today);
}

}  // namespace host
