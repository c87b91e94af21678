// The demo company's books (accounts, periods, jobs, equipment, items: other modules' records), its
// vendors, saved through the vendor rules, and its cash account.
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
#include <string_view>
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
#include "twkap/setup/payroll_state_setup.h"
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

// ---- the company's books: accounts, periods, jobs, equipment, items (other modules' records) -------

struct Account {
  const char* account;
  const char* description;
  // "B" for the two checking accounts, "V" for the card account, blank for the rest.
  const char* type;
};
// The settings, vendor plans, equipment categories and opening journal name these accounts by
// number as plain text, so a number changed here has to be changed in each of those places too.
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
    Account{"6600", "Rent", ""},                    Account{"9990", "Missing Accounts (suspense)", ""}};

// A code is five digits and one letter. writeBooks cuts the letter off as the cost type, and
// treats a code ending in "S" as one that needs a subcontract before a job gets a budget line for
// it.
struct CostCode {
  const char* code;
  const char* description;
  long long budget;   // dollars, for a job of average size
};
// The "S" codes carry a budget of 0 because their lines take the amount of the subcontract
// instead; the figure here is read only for the other codes.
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
  // Multiplies each budget in kCostCodes: at 1.8, concrete materials of 118,000 become 212,400.
  // Subcontract lines are not scaled.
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
  // A number from vendorPlans, written into the budget line before that vendor is on file. The two
  // tables therefore have to agree on the numbers.
  uint32_t vendor;
  long long contract;   // dollars
  int retention;        // percent
};
// A job and code pair stands here once at most: writeBooks keeps the last match it finds, so a
// second subcontract for the same pair would replace the first without any error. The jobs J1004
// and J1005 have none.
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
  // Together with the job this has to match a row of kSubcontracts, since the amount reaches a
  // budget only through that subcontract's line.
  const char* code;
  long long amount;   // dollars
  const char* status;   // "Approved" and "Internal" are in the contract; "Pending" is not yet
  int daysAgo;          // the change order's date
};
// Two orders may fall on one job as long as they touch different codes. For one job and code only
// a single order in the contract is counted, the last one in the table.
constexpr std::array kChangeOrders{ChangeOrder{"J1001", "CO-001", "Entry canopy steel", "05000S", 24'500, "Approved", 75},
                                   ChangeOrder{"J1002", "CO-001", "Added exam room plumbing", "15000S", 18'200, "Approved", 60},
                                   ChangeOrder{"J1003", "CO-001", "Scoreboard power", "16000S", 9'750, "Approved", 40},
                                   ChangeOrder{"J1001", "CO-002", "Canopy lighting conduit", "16000S", 3'400, "Pending", 10}};
// Tests for "Pending" alone, so a status text added later counts as in the contract unless it is
// named here. It decides both whether the amount enters the budget line and whether the order gets
// an approval date.
bool inContract(const ChangeOrder& o) { return std::string_view(o.status) != "Pending"; }

// Writes all the books in one unit of work: each table above is turned into records, one insert at
// a time, and the settings record is updated last, when the accounts and periods it names are in
// place. Any step that does not succeed goes to fail with the step's name, so the commit at the
// end is reached only when everything before it worked. The records are plain inserts, which is
// why the company has to be empty of them beforehand.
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
  Local<INLocRecord> inl("INLoc");
  Local<INBinRecord> inb("INBin");
  Local<SystemsRecord> sys("Systems");
  Local<GLTransGroupRecord> gtg("GLTransGroup");
  Local<GLTransBRecord> gtb("GLTransB");
  // A file written below belongs in this list, so that its rows are committed together with the
  // others.
  WorkUnit unit({gl.acc, bank.acc, fiscal.acc, jcs.acc, jch.acc, jcc.acc, jcd.acc, coh.acc, cod.acc, eqh.acc, eqd.acc,
                 eqc.acc, inm.acc, inc.acc, inl.acc, inb.acc, sys.acc, gtg.acc, gtb.acc},
                10);
  if (!unit.ok()) fail("chart of accounts", db::errorText());
  // Takes any of the local record buffers, so one insert check serves them all; the second
  // argument is the step named in the error.
  auto put = [](auto& local, const char* what) {
    if (local.acc.TryInsert() != db::Level::Benign) fail(what, db::errorText());
  };

  for (const Account& a : kAccounts) {
    // The same buffer serves every row, so it is emptied first. Without this the payroll account
    // would keep the voucher number 5101 set for account 1010 just before it, because it sets only
    // a check number of its own.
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
  // Both accounts share one routing number, which is also the ACHOriginRouting of the settings
  // further down, and the check format equals the company's CheckFormat. Change them together.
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
  // A transaction group of the ledger paid by one check (Setup, Ledger Check Groups): a utility's
  // bill, one line the ledger keeps to itself.
  gtg.buf.clear();
  // The lines below carry this number as their GroupID, which is all that ties them to the group.
  gtg.buf.RecordID = 1;
  gtg.buf.CheckingAccount = "1010";
  gtg.buf.CheckNo = "8801";
  gtg.buf.CheckDate = today;
  gtg.buf.PayeeName = "Riverton Water & Power";
  gtg.buf.Address1 = "55 Mill Race Road";
  gtg.buf.Address2 = "Riverton, OR  97301";
  gtg.buf.PayeeID3 = 4410;
  gtg.buf.AccountText = "Account: 20-7731";
  put(gtg, "ledger check groups");
  struct GroupLine {
    int daysBack;
    const char* reference;
    const char* description;
    long long cents;
  };
  uint32_t lineId = 0;
  for (const GroupLine& l : {GroupLine{20, "", "Yard water service", 18'240}, GroupLine{12, "", "Shop power", 41'975},
                             GroupLine{12, "JE-118", "Deposit applied", 10'000}}) {
    gtb.buf.clear();
    gtb.buf.RecordID = ++lineId;
    gtb.buf.GroupID = 1;
    gtb.buf.TransDate = today - l.daysBack;
    gtb.buf.Reference = l.reference;
    gtb.buf.Description = l.description;
    // The amounts are whole cents and the 2 places the decimal point: 18,240 becomes 182.40.
    gtb.buf.Amount = rt::Decimal::fromScaled(l.cents, 2);
    put(gtb, "ledger check groups");
  }
  // The fiscal periods: the months of last year, this year and next year, all open.
  const long thisYear = rt::year(today);
  // Period numbers run from 1 to 36 over three years. With m = 0 it is January of last year,
  // period 1; m = 12 gives January of this year, period 13; m = 35 gives December of next year,
  // period 36. The current period in the settings, the opening journal and the cash balances all
  // count on this numbering.
  for (int m = 0; m < 36; ++m) {
    const long year = thisYear - 1 + m / 12, month = 1 + m % 12;
    fiscal.buf.clear();
    fiscal.buf.FiscalPeriod = m + 1;
    // Holds "MM/YY", five characters and the closing zero.
    char label[8];
    std::snprintf(label, sizeof label, "%02ld/%02ld", month, year % 100);
    fiscal.buf.Label = label;
    fiscal.buf.Description = label;
    fiscal.buf.Status = "O";
    fiscal.buf.StartDate = rt::date(month, 1, year);
    // The last day of a month is found as the day before the first of the next, so month lengths
    // and leap years need no table. For December this asks rt::date for month 13 and relies on it
    // giving January of the following year.
    fiscal.buf.EndDate = rt::date(month + 1, 1, year) - 1;
    put(fiscal, "fiscal periods");
  }
  // Job cost: job ids of five characters, cost codes of five digits and a cost type.
  jcs.buf.clear();
  jcs.buf.RecordID = 1;
  // These lengths fit the tables above, such as "J1001" and "01000L". The 5 passed to
  // jobCostRecordId and to substr below is the same cost code length written out, so a longer code
  // means changing all of them.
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
    // Original and current contract are equal: the change orders below alter the subcontract
    // budgets, not the contract of the job.
    jch.buf.OriginalContract = dollars(j.contract);
    jch.buf.CurrentContract = dollars(j.contract);
    put(jch, "jobs");
    for (const CostCode& c : kCostCodes) {
      // Finds the subcontract let for this job and code, if any. The comparison goes through
      // std::string because the tables hold character pointers, and comparing those directly would
      // compare addresses rather than text.
      const Subcontract* sub = nullptr;
      for (const Subcontract& s : kSubcontracts)
        if (std::string(s.job) == j.id && std::string(s.code) == c.code) sub = &s;
      // Pending orders are passed over here: CO-002 of J1001 leaves the electrical line at its
      // 285,000.
      const ChangeOrder* change = nullptr;
      for (const ChangeOrder& o : kChangeOrders)
        if (std::string(o.job) == j.id && std::string(o.code) == c.code && inContract(o)) change = &o;
      const std::string code = c.code;
      // J1004 and J1005 have no subcontracts, so they get just the five lines of the other codes,
      // while J1002 with three subcontracts gets eight.
      if (code.back() == 'S' && !sub) continue;   // no subcontract let on this job for that trade
      jcc.buf.clear();
      // The key is built by the invoices module's own function, so that its layout is not repeated
      // here.
      jcc.buf.RecordID = inv::jobCostRecordId(j.id, code, 5);
      jcc.buf.JobID = j.id;
      jcc.buf.EntryMask = code;
      jcc.buf.CostCode = code;
      // What follows the five digits: "05000S" gives "S".
      jcc.buf.CostType = code.substr(5);
      jcc.buf.Description = c.description;
      if (sub) {
        jcc.buf.VendorNo = sub->vendor;
        jcc.buf.OriginalContract = dollars(sub->contract);
        jcc.buf.OriginalBudget = dollars(sub->contract);
        jcc.buf.ChangeOrders = dollars(change ? change->amount : 0);
        // The original budget stays as let and the approved change is added here. Structural steel
        // on J1001 has 420,000 as its original budget, 24,500 in change orders and 444,500 as its
        // current budget.
        jcc.buf.CurrentBudget = dollars(sub->contract + (change ? change->amount : 0));
        jcc.buf.RetentionRate = rt::Decimal(sub->retention);
        // Earlier than every change order in the table, the oldest of which is 75 days back.
        jcc.buf.ContractDate = today - 120;
        jcc.buf.ContractReceived = 1;
      } else {
        // The cast drops any fraction of a dollar, and dividing and multiplying by 100 in whole
        // numbers cuts the rest down to full hundreds. The cast has to come before the division,
        // or nothing would be cut.
        const long long budget = static_cast<long long>(double(c.budget) * j.scale) / 100 * 100;
        jcc.buf.OriginalBudget = dollars(budget);
        jcc.buf.CurrentBudget = dollars(budget);
      }
      put(jcc, "budget lines");
    }
  }
  // Numbers the orders from 1 in table order. Each order gets one header and one detail row, so
  // the same number serves as the key of both and as the link between them.
  uint32_t coId = 0;
  for (const ChangeOrder& o : kChangeOrders) {
    coh.buf.clear();
    coh.buf.COID = ++coId;
    coh.buf.JobID = o.job;
    coh.buf.ChangeOrder = o.number;
    coh.buf.Description = o.description;
    coh.buf.Status = o.status;
    coh.buf.CODate = today - o.daysAgo;
    put(coh, "change orders");
    cod.buf.clear();
    cod.buf.CODID = coId;
    cod.buf.COID = coId;
    cod.buf.JobID = o.job;
    cod.buf.CostCode = o.code;
    cod.buf.Budget = dollars(o.amount);
    // A pending order keeps the empty date that clear left, while an order in the contract counts
    // as approved on its own date.
    if (inContract(o)) cod.buf.ApprovedDate = today - o.daysAgo;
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
  // Repairs and rentals share account 6200, and fuel goes to 6500; both have to be in kAccounts.
  // The category's account is not put on the category record but on each equipment and category
  // pair below.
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
      // Pads the equipment id with blanks to ten characters, so the category starts at the
      // eleventh in every key: "EX-01", five blanks, then "REPAIR". An id longer than ten
      // characters would be cut short here, and two ids alike in their first ten would then share
      // a key.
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
  // The items below name these bins as their default, so a bin used there has to be inserted here.
  for (const char* binId : {"A1", "A2", "B1"}) {
    inb.buf.clear();
    // The record's number is drawn after the clear, which would otherwise wipe it, and before the
    // insert that needs it.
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
    // The digit separator stands where the decimal point would: 4'85 is 485 cents, or 4.85.
    long long cost;   // cents per stock unit
    // Blank when the item is bought in its stock unit; it then gets no conversion row and its
    // factor is not used.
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
    // Tests the first character, so a blank buying unit skips the conversion. Lumber gets one row
    // saying that a BDL is 294 pieces; the pipe gets none.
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

  // The company's settings for payables, posting, checks, purchase orders and the bank file.
  sys.acc.SetFile();
  // The settings record has to exist already: it is read and updated, not inserted. Fields not
  // assigned below keep what they hold, among them whatever was saved before the books were
  // written.
  if (sys.acc.TryNext() != db::Level::Benign) fail("company settings", db::errorText());
  // A reference and not a copy, so the assignments land in the buffer that TryUpdate writes.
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
  s.MissingAccountsAccount = "9990";
  s.DefaultCheckingAccount = "1010";
  s.CheckFormat = "9039";
  s.DefaultDueTerms = "Net 30";
  s.DefaultDueType = "N";
  s.DefaultDueDays = rt::Decimal(30);
  s.DefaultState = "OR";
  s.MinimumAmount1099 = dollars(600);
  // the current period: this month's, as the books were kept up to today
  {
    char label[8];
    std::snprintf(label, sizeof label, "%02ld/%02ld", long(rt::month(today)), long(rt::year(today) % 100));
    // This year's January is period 13, so the month is added to 12: in March the current period
    // is 15, labelled with "03" and the year. It has to agree with the numbering of the fiscal
    // periods above.
    s.CurrentFP = rt::Decimal(int(12 + rt::month(today)));
    s.CurrentFPLabel = label;
  }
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
  // Journal 1 is taken by openingCash, which writes that number itself.
  s.NextJournalNo = 2;
  s.PostingBackupsKept = 5;
  s.ACHOriginRouting = "123000220";
  // The digits after the leading 1 are those of the federal tax id that generateDemoCompany saves
  // with the company's details.
  s.ACHCompanyID = "1931234567";
  s.ACHOriginName = "Columbia Valley Bank";   // the originating bank (the company name goes to the bank from its set-up)
  s.POQuestion = "";   // trade entry asks whether an invoice has a purchase order
  // a company kept on a database server stores its printed checks only in a folder it names for
  // every workstation: the demo names the one beside its data
  if (db::Database* d = db::Database::current(); d && d->isServer())
    s.AttachmentFolder = (std::filesystem::path(rt::clip(twkap::DataPath.str())) / "Attachments").string();
  if (sys.acc.TryUpdate() != db::Level::Benign) fail("company settings", db::errorText());
  // Nothing above is committed before this point, the settings included.
  if (!unit.commit()) fail("chart of accounts", db::errorText());
}

// ---- vendors -------------------------------------------------------------------------------------

struct Insurance {
  // Since 0 stands for no policy, a policy expiring today cannot be written this way. A negative
  // number is one that has already run out, as the liability policy of vendor 5 did 20 days ago.
  int liability = 0, compensation = 0;   // days from today to the policy's expiry (0: none on file)
};
// The plans fill these fields by position, so a field put in the middle shifts every value after
// it. The fields from print1099 on have defaults, which lets a plan stop early; to reach a late
// one, such as customerAccount, those before it have to be spelled out.
struct VendorPlan {
  // Fixed by the plan, because the subcontracts, vendor prices, contact records and co-payees
  // refer to vendors by this number.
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
  // Handed to saveVendorEft with the bank record, so it matters only for a vendor with a routing
  // number.
  bool preNotePending = false;
  // Another plan's id, or 0 for none. It also moves the vendor in the order of saving when that id
  // is not lower than its own.
  uint32_t coPayee = 0;
  const char* customerAccount = "";
};
const std::vector<VendorPlan>& vendorPlans() {
  // Built on the first call and kept for the life of the program, so the pointers saveVendors
  // takes into the list stay valid.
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

// The suite's contact records: those of three vendors (kept in step by each vendor's save, which
// fills in what the contact record lacks) and two of their own a new vendor may be copied from.
void writeContacts() {
  Local<CMMasterRecord> cm("CMMaster");
  cm.acc.Open();
  WorkUnit unit({cm.acc});
  if (!unit.ok()) fail("contacts", db::errorText());
  struct Contact {
    const char *type, *id, *name, *address, *city, *state, *zip, *phone, *contact;
  };
  // A "V" row names its vendor by number, written as text, and has to repeat that vendor's details
  // from vendorPlans. Zip and phone are left blank in those rows for the vendor's save to fill in.
  // The rows with no type and number belong to no vendor and so carry all their details
  // themselves.
  const Contact contacts[] = {
      {"V", "1", "Cascade Lumber Supply", "2250 Industrial Way", "Portland", "OR", "", "", "Dana Whitfield"},
      {"V", "3", "Summit Steel Erectors", "415 Foundry Street", "Tacoma", "WA", "", "", "Karen Lindqvist"},
      {"V", "4", "Riverside Electric", "77 River Road", "Riverton", "OR", "", "", "Sam Okafor"},
      {"", "", "Willamette Valley Glass", "640 Mission Street SE", "Salem", "OR", "97302", "(503) 555-0176", "Marta Jensen"},
      {"", "", "Coastal Roofing Systems", "1180 Harbor Drive", "Newport", "OR", "97365", "(541) 555-0119", "Tom Reyes"},
  };
  for (const Contact& c : contacts) {
    cm.buf.clear();
    if (cm.acc.TryPrimeAutoInc() != db::Level::Benign) fail("contacts", db::errorText());
    cm.buf.EntityType = c.type;
    cm.buf.EntityID = c.id;
    cm.buf.Name = c.name;
    cm.buf.Address = c.address;
    cm.buf.City = c.city;
    cm.buf.State = c.state;
    cm.buf.Zip = c.zip;
    cm.buf.Phone = c.phone;
    cm.buf.Contact = c.contact;
    // The contact's name is kept both whole and in parts, and the parts are derived from the whole
    // so that the two cannot differ.
    const ContactName n = splitContact(c.contact);
    cm.buf.FirstName = n.first;
    cm.buf.MiddleName = n.middle;
    cm.buf.LastName = n.last;
    if (cm.acc.TryInsert() != db::Level::Benign) fail("contacts", db::errorText());
  }
  if (!unit.commit()) fail("contacts", db::errorText());
}

// The company's tax id in the state it pays wages in, which a new 1099 options record takes as the
// payer's state number.
void writePayrollStates() {
  Local<PRStateRecord> state("PRState");
  state.acc.Open();
  WorkUnit unit({state.acc});
  if (!unit.ok()) fail("payroll states", db::errorText());
  state.buf.clear();
  state.buf.StateID = 1;
  state.buf.State = "OR";
  state.buf.StateTaxID = "0481736-2";
  // The record is put to the set-up's own check before it is inserted; an empty answer means no
  // problem, any other text becomes the error.
  if (const std::string p = twkap::setup::payrollStateProblem(state.buf.rec()); !p.empty()) fail("payroll states", p);
  // The commit is tried only when the insert worked, since the first failure ends the condition.
  if (state.acc.TryInsert() != db::Level::Benign || !unit.commit()) fail("payroll states", db::errorText());
}

// The vendors' prices of the yard stock, the preferred vendor first: entries of vendors on file (a
// price entry under a number no vendor holds would go to the next vendor given that number).
void writeVendorPrices() {
  // The underscore keeps the variable from hiding the namespace alias inv.
  Local<INVendorRecord> inv_("INVendor");
  inv_.acc.Open();
  WorkUnit unit({inv_.acc});
  if (!unit.ok()) fail("vendor prices", db::errorText());
  auto put = [](auto& local, const char* what) {
    if (local.acc.TryInsert() != db::Level::Benign) fail(what, db::errorText());
  };
  struct Price {
    const char* item;
    uint32_t vendor;
    // 1 is the preferred vendor. Among the prices of one item each vendor has its own number.
    uint8_t priority;
    // Either the item's stock unit or its buying unit from writeBooks, as a price in another unit
    // would have no conversion. The pipe is priced by the piece because it has no buying unit.
    const char* unit;
    // The price of one whole unit as named above: 1'398'00 is 1,398.00 for a bundle of 294 pieces,
    // not for one piece.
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

  if (!unit.commit()) fail("vendor prices", db::errorText());
}

// Saves the planned vendors one after another through the program's own vendor save, each with its
// bank record where it has one. The books have to be written first, because the company's settings
// supply a new vendor's defaults. Contacts and payroll states go in ahead of the vendors, so that
// a vendor's save finds the contact record it is to be kept in step with. The vendors share no
// unit of work here, so a failure part way does not reach back to those already saved.
void saveVendors(const std::string& user, const rt::Date today, Scope& scope) {
  const SystemsRecord company = readCompanySettings();
  writeContacts();
  writePayrollStates();
  // a vendor that names a co-payee is saved after it: a number is given to a new vendor only when
  // nothing on file (a co-payee naming it among them) belongs to it yet
  std::vector<const VendorPlan*> order;
  // Vendors without a co-payee, or with one of a lower number, go first in list order. Vendor 5
  // names vendor 10 and is held back, so the order becomes 1 to 4, 6 to 14, then 5.
  for (const VendorPlan& p : vendorPlans())
    if (!p.coPayee || p.coPayee < p.id) order.push_back(&p);
  // The vendors held back follow in list order. This is enough while no co-payee is itself held
  // back behind the vendor that names it.
  for (const VendorPlan& p : vendorPlans())
    if (p.coPayee && p.coPayee >= p.id) order.push_back(&p);
  for (const VendorPlan* planned : order) {
    const VendorPlan& p = *planned;
    Local<APVendorRecord> v("APVendor");
    v.acc.Open();
    v.buf.clear();
    // The defaults go in first so that the plan's values below replace them; fields the plan does
    // not cover keep the defaults.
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
      // Gives the text "2% 10 Days" for vendor 1. Without discount days the whole block is
      // skipped, and the discount fields stay as primed.
      r.DiscountTerms = std::to_string(p.discountRate) + "% " + std::to_string(p.discountDays) + " Days";
      r.DiscountType = "N";
      r.DiscountDays = rt::Decimal(p.discountDays);
      r.DiscountRate = rt::Decimal(p.discountRate);
    }
    r.DefaultAccount = p.account;
    // 1099 vendors: the equipment rental company's rents on the 1099-MISC (box 1), the others' work
    // on the 1099-NEC
    r.Print1099 = !p.print1099 ? 0 : std::string(p.name).find("Rentals") != std::string::npos ? 1 : 3;
    // Box 1 applies to both forms chosen above, so only the form number differs between these
    // vendors.
    r.Print1099Box = p.print1099 ? 1 : 0;
    // Derived from the vendor number, so each vendor gets a different id and a new run gives the
    // same ones: vendor 3 has 4,100,000 + 3 x 7,919 = 4,123,757, written "93-4123757".
    r.FederalID = p.print1099 ? "93-" + std::to_string(4100000 + p.id * 7919) : "";
    if (std::string(p.type) == "S") {
      r.PrintLienWaiver = 1;
      // The same 10 percent for every subcontractor, whatever the single subcontracts say. Vendor
      // 5 has 10 here, though its subcontract on J1002 holds 5 percent on the budget line.
      r.RetentionRate = rt::Decimal(10);
    }
    // Any number but 0 counts as a policy on file. Vendor 5's -20 therefore gives a record with an
    // expiry date 20 days past, not a vendor without insurance.
    if (p.insurance.liability) {
      r.LiabFile = 1;
      r.LiabExpire = today + p.insurance.liability;
      r.LiabCarrier = "Cascadia Mutual Insurance";
      // The policy number comes from the vendor number: vendor 3 gets "GL-880393".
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
    // True when the routing text is not empty, which holds for vendors 2, 4 and 11. The same test
    // further down decides on the separate bank record, so the two go together.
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
    // The vendor goes through the program's vendor rules, so a save can be refused as well as fail
    // on the file. That is why the error takes the last message of the scope rather than the
    // database's error text.
    if (saveVendor(how, v.acc).outcome != SaveOutcome::Saved) fail("vendor " + std::string(p.name), scope.lastMessage());
    if (*p.eftRouting) {
      // Holds the same bank details as the vendor record above. It is saved after the vendor, so
      // the number it refers to is already on file.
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

// ---- the cash account ------------------------------------------------------------------------------

// The operating account's balance: the opening deposit less the checks written, kept in every period
// from this month on (the check printing window shows the latest period's).
void writeCashBalance(const rt::Date today) {
  Local<GLTransRecord> t("GLTrans");
  t.acc.Open();
  t.buf.clear();
  t.buf.Account = "1010";
  // The range takes the account from the buffer, so the account is set first; without the range
  // the sum would run over every account in the ledger.
  t.acc.SetRange(GLTransRecord::KeyAccount, 1);
  // The sum takes in every entry of the account, whatever its date or period. The opening debit of
  // 1,250,000 less a credit of 5,000 would leave 1,245,000. It therefore has to be taken after
  // openingCash and after the last posting, or the balance misses what comes later.
  rt::Decimal balance;
  while (t.acc.TryNext() == db::Level::Benign)
    balance = t.buf.DebitCredit.str() == "D" ? balance + t.buf.Amount.value() : balance - t.buf.Amount.value();
  Local<GLBalRecord> b("GLBal");
  Local<GLFiscalRecord> f("GLFiscal");
  WorkUnit unit({b.acc, f.acc});
  if (!unit.ok()) fail("bank balance", db::errorText());
  // the balances the story's postings made are replaced by the account's whole balance
  {
    // The rows are gathered first and deleted in a second pass, so that no row is removed from the
    // range while it is still being read.
    std::vector<Held<GLBalRecord>> made;
    b.buf.clear();
    b.buf.Account = "1010";
    // Limited by the account alone, the first part of the key, so the balances of all its periods
    // are found.
    b.acc.SetRange(GLBalRecord::KeyAccountFP, 1);
    while (b.acc.TryNext() == db::Level::Benign) made.push_back(holdRow(b.buf));
    for (const auto& h : made) {
      // Puts the held row back in the buffer, because the delete works on the record the buffer
      // holds.
      restoreRow(b.buf, h);
      if (b.acc.TryDelete() != db::Level::Benign) fail("bank balance", db::errorText());
    }
  }
  f.acc.SetFile();
  while (f.acc.TryNext() == db::Level::Benign) {
    // Skips the periods that ended before today; one that ends today is still kept. In March this
    // leaves periods 15 to 36, 22 rows with the same balance.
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
  // One journal of two lines with the same amount, a debit to cash and a credit to equity, so that
  // it balances.
  for (const char* account : {"1010", "3000"}) {
    t.buf.clear();
    if (t.acc.TryPrimeAutoInc() != db::Level::Benign) fail("opening balances", db::errorText());
    t.buf.Account = account;
    // Counts from this year's January as period 13 and goes back twelve for an earlier year. If
    // today is 15 March 2025, the journal falls on 15 November 2024: 12 - 12 + 11 gives period 11,
    // November of last year. Without the year's part it would land in period 23, this November.
    t.buf.FiscalPeriod = 12 + (rt::year(opened) - thisYear) * 12 + rt::month(opened);
    char label[8];
    std::snprintf(label, sizeof label, "%02ld/%02ld", rt::month(opened), rt::year(opened) % 100);
    t.buf.FPLabel = label;
    t.buf.SourceCode = "OB";
    t.buf.TransDate = opened;
    t.buf.Description = "Opening balance";
    // writeCashBalance adds the "D" rows and subtracts all others, so this letter makes the
    // deposit raise the cash balance.
    t.buf.DebitCredit = std::string(account) == "1010" ? "D" : "C";
    t.buf.Amount = dollars(1'250'000);
    // The first journal number; writeBooks sets the next one to 2 so that postings do not use it
    // again.
    t.buf.JournalNo = 1;
    if (t.acc.TryInsert() != db::Level::Benign) fail("opening balances", db::errorText());
  }
  if (!unit.commit()) fail("opening balances", db::errorText());
}

}  // namespace host::demo
