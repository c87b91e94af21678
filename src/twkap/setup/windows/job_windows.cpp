// Job cost: the company's cost codes, the jobs, and from a job's form its budget lines, change
// orders (each change order with its lines) and managers.
#include <QLineEdit>
#include <QWidget>

#include <cctype>
#include <string>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/files.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {
namespace {

namespace su = setup;
using setup_ui::EmbeddedList;
using setup_ui::ListPlan;
using setup_ui::ownedForm;

std::string money(const rt::Decimal& v) { return rt::clip(rt::left(rt::formatPicture(v.toPlainString(), "@n-15.2"))); }
std::string units(const rt::Decimal& v) { return rt::clip(rt::left(rt::formatPicture(v.toPlainString(), "@n-15.4"))); }
std::string codeForm() {
  const std::string example = "33" + std::string(CostCodeLen > 2 ? CostCodeLen - 2 : 0, '0');
  // two lines: the window keeps to a laptop's screen whatever the company's code length
  return "A cost code is " + std::to_string(int(CostCodeLen)) + " digits and its cost type (L labor, M material, S subcontract, "
         "E equipment, G general, B burden):\ntype the digits and choose the type. Fewer digits are filled with zeros, "
         "as invoices fill them: 33 becomes " + example + ".";
}
// A cost code typed on a budget line: as typed when it is a cost code on file; else filled as the
// cost code form fills it, and without its letter given the one cost code on file of those digits.
std::string budgetLineCostCode(const std::string& typed) {
  const std::string asTyped = rt::upper(rt::clip(typed));
  if (asTyped.empty() || costCodeOnFile(asTyped)) return asTyped;
  const std::string filled = filledCostCode(asTyped);
  if (costCodeOnFile(filled)) return filled;
  const std::string only = onlyCostTypeOf(filled, [](const std::string& c) { return costCodeOnFile(c); });
  return only.empty() ? asTyped : only;
}

// ---- cost codes -------------------------------------------------------------------------------------------

// The code's digits are typed and its cost type chosen beside them (the letter may be typed onto the
// digits as well): the code is stored as the digits and the type's letter.
class CostCodeForm : public setup_ui::SetupForm<JCCodeRecord> {
 public:
  CostCodeForm() : SetupForm("UpdateJCCode", "Cost Code", JCD, su::saveCostCode) {
    auto& r = rec();
    win.entry("?JCD:CostCode", "Cost Code:", ui::use(r.CostCode, "@s14")).upper();
    win.dropList("?CostType", "Cost Type:", ui::use(type_, "@s1"))
        .items({"", "Labor", "Material", "Subcontract", "Equipment", "General", "Burden"}, {"", "L", "M", "S", "E", "G", "B"});
    win.entry("?JCD:Description", "Description:", ui::use(r.Description, "@s50"));
    win.prompt("?CodeForm", codeForm());
    setup_ui::okCancelHelp(*this);
    keyEntries({"?JCD:CostCode"});
    describedBy([](const JCCodeRecord& c) { return rt::clip(c.CostCode.str()); });
    onAccepted("?JCD:CostCode", [this] { typeFromCode(); });
  }
  ui::Level Init() override {
    const ui::Level l = SetupForm::Init();
    if (l == ui::Level::Benign && !adding()) win["?CostType"].disable();   // the type is the code's: a key
    return l;
  }
  void Open() override {
    typeFromCode();
    SetupForm::Open();
  }
  bool InsertAction() override {
    // digits typed without their letter take the type chosen
    const std::string code = rt::upper(rt::clip(rec().CostCode.str()));
    if (!code.empty() && std::isdigit(static_cast<unsigned char>(code.back())) && !type_.empty()) {
      rec().CostCode = code + type_;
      win["?JCD:CostCode"].display();
    }
    return SetupForm::InsertAction();
  }

 private:
  // A letter typed onto the digits chooses the type.
  void typeFromCode() {
    if (adding()) {
      const std::string filled = filledCostCode(rec().CostCode.str());
      if (filled != rt::upper(rt::clip(rec().CostCode.str()))) {
        rec().CostCode = filled;
        win["?JCD:CostCode"].display();
      }
    }
    const std::string letter = su::costTypeOf(rt::upper(rt::clip(rec().CostCode.str())));
    if (!su::costTypeName(letter).empty()) {
      type_ = letter;
      win["?CostType"].display();
    }
  }
  std::string type_;
};

ListPlan costCodeList() {
  ListPlan p;
  p.title = "Cost Codes";
  p.selectTitle = "Select a Cost Code";
  p.procedure = "CostCodes";
  p.file = &Access_JCCode;
  p.columns = {{"JCD:CostCode", "Cost Code", [] { return JCD.CostCode.str(); }, 60},
               {"JCD:Description", "Description", [] { return JCD.Description.str(); }, 160},
               {"", "Cost Type", [] { return su::costTypeName(su::costTypeOf(JCD.CostCode.str())); }, 50}};
  p.order = {"JCD:CostCode"};
  p.locate = [](const std::string& t) {
    JCD.clear();
    JCD.CostCode = rt::upper(t);
  };
  p.form = [] { UpdateJCCode(); };
  p.remove = [] { return su::removeCostCode(JCD); };
  p.deleteQuestion = [] { return "Delete cost code " + rt::clip(JCD.CostCode.str()) + " " + rt::clip(JCD.Description.str()) + "?"; };
  return p;
}

// ---- budget lines -----------------------------------------------------------------------------------------

class BudgetLineForm : public setup_ui::SetupForm<JCCostRecord> {
 public:
  BudgetLineForm() : SetupForm("UpdateJCCost", "Budget Line", JCC, su::saveBudgetLine) {
    auto& r = rec();
    win.string("?JobString", setup_ui::shown([this] { return "Job " + rt::clip(rec().JobID.str()) + "  " + jobName(rec().JobID.str()); }));
    win.row("", "Cost Code:");
    win.entry("?JCC:EntryMask", "", ui::use(r.EntryMask, "@s14")).upper();
    win.button("?LookupCode", "...", "Choose from the company's cost codes");
    win.end();
    win.entry("?JCC:Description", "Description:", ui::use(r.Description, "@s60"));
    win.entry("?JCC:OriginalBudget", "Original Budget:", ui::use(r.OriginalBudget, "@n-15.2"));
    // what the line is billed against: a subcontract line with its contract, the contract
    win.string("?ChangeOrders", setup_ui::shown([this] {
      const bool contract = su::contractLine(rec());
      return "Change orders " + money(rec().ChangeOrders) + (contract ? ",  current contract " : ",  current budget ") +
             money(su::currentBudgetOf(rec()));
    }));
    win.row("", "Unit:");
    win.entry("?JCC:UnitName", "", ui::use(r.UnitName, "@s8")).upper();
    win.entry("?JCC:OriginalUnitBudget", "Original Units:", ui::use(r.OriginalUnitBudget, "@n-15.4"));
    win.entry("?JCC:UnitPrice", "Unit Price:", ui::use(r.UnitPrice, "@n-11.2"));
    win.end();
    win.string("?UnitBudget", setup_ui::shown([this] {
      return "Change order units " + units(rec().ChangeOrderUnits) + ",  current units " +
             units(rec().OriginalUnitBudget.value() + rec().ChangeOrderUnits.value());
    }));
    win.check("?JCC:Inactive", "Inactive (no new costs)", ui::use(r.Inactive, "@n1"));
    win.group("?SubGroup", "Subcontract (cost type S)");
    win.row("", "Subcontractor:");
    win.entry("?JCC:VendorNo", "", ui::use(r.VendorNo, "@n_6b"));
    win.button("?LookupVendor", "...", "Choose from the company's vendors");
    win.string("?VendorName", setup_ui::shown([this] { return vendorName(rec().VendorNo); }));
    win.end();
    win.entry("?JCC:OriginalContract", "Contract Amount:", ui::use(r.OriginalContract, "@n-15.2"));
    win.entry("?JCC:RetentionRate", "Retention %:", ui::use(r.RetentionRate, "@n6.2"));
    win.string("?RetentionRule", setup_ui::shown([this] { return retentionRule(); }));
    win.entry("?JCC:ContractDate", "Contract Date:", ui::use(r.ContractDate, "@d2b"));
    win.check("?JCC:ContractReceived", "Signed Contract Received", ui::use(r.ContractReceived, "@n1"));
    win.end();
    setup_ui::okCancelHelp(*this);
    // the lookups are clicked: Tab goes on from the cost code to the description, and from the
    // subcontractor to the contract, so that what is typed next lands there
    for (const char* lookup : {"?LookupCode", "?LookupVendor"}) win[lookup].widget()->setFocusPolicy(Qt::ClickFocus);
    keyEntries({"?JCC:EntryMask"});
    describedBy([](const JCCostRecord& c) { return rt::clip(c.JobID.str()) + " " + su::budgetLineCode(c); });
    primeWith([](const JCCostRecord& given, JCCostRecord& c) { c.JobID = given.JobID.str(); });
    onAccepted("?JCC:EntryMask", [this] { codeTaken(); });
    onAccepted("?LookupCode", [this] {
      JCD.clear();
      JCD.CostCode = rec().EntryMask.str();
      GlobalRequest = ui::SelectRecord;
      BROWSEJCCODE();
      if (GlobalResponse == ui::RequestCompleted) rec().EntryMask = JCD.CostCode.str();
      codeTaken();
    });
    onAccepted("?LookupVendor", [this] {
      APV.clear();
      APV.VendorID = rec().VendorNo;
      GlobalRequest = ui::SelectRecord;
      BrowseAPVendor();
      if (GlobalResponse == ui::RequestCompleted) rec().VendorNo = APV.VendorID;
      win.displayAll();
    });
    for (const char* figure : {"?JCC:VendorNo", "?JCC:OriginalBudget", "?JCC:OriginalContract", "?JCC:RetentionRate"})
      onAccepted(figure, [this] { win.displayAll(); });
  }
  ui::Level Init() override {
    const ui::Level l = SetupForm::Init();
    if (l == ui::Level::Benign) {
      if (!adding()) win["?LookupCode"].disable();
      showSubcontract();
    }
    return l;
  }

 private:
  void codeTaken() {
    if (adding()) {
      const std::string code = budgetLineCostCode(rec().EntryMask.str());
      if (code != rt::clip(rec().EntryMask.str())) rec().EntryMask = code;
    }
    if (rt::clip(rec().Description.str()).empty()) rec().Description = costCodeName(rec().EntryMask.str());
    showSubcontract();
  }
  // Which rate the line's subcontract invoices retain: the line's own, or when it is 0 the
  // subcontractor's default (Default Retention Rate on the vendor's form), which a new invoice takes.
  std::string retentionRule() {
    if (su::costTypeOf(rec().EntryMask.str()) != "S") return "";
    auto percent = [](const rt::Decimal& d) { return rt::clip(rt::left(rt::formatPicture(d.toPlainString(), "@n6.2"))) + " %"; };
    APVendorRecord v;
    const rt::Decimal own = rec().RetentionRate.value();
    const rt::Decimal vendor = rec().VendorNo && readVendor(rec().VendorNo, v) ? v.RetentionRate.value() : rt::Decimal();
    if (!own.isZero())
      return "Invoices retain this line's " + percent(own) +
             (vendor.isZero() || vendor == own ? std::string() : ", not the subcontractor's " + percent(vendor));
    if (!vendor.isZero()) return "Invoices retain the subcontractor's default, " + percent(vendor);
    return "Invoices retain nothing: no rate here or on the subcontractor";
  }
  void showSubcontract() {
    const bool sub = su::costTypeOf(rec().EntryMask.str()) == "S";
    if (request != ui::ViewRecord)
      for (const char* c : {"?JCC:VendorNo", "?LookupVendor", "?JCC:OriginalContract", "?JCC:RetentionRate", "?JCC:ContractDate", "?JCC:ContractReceived"})
        win[c].disable(!sub);
    win.displayAll();
  }
};

ListPlan budgetLineList(const std::function<std::string()>& job) {
  ListPlan p;
  p.title = "Budget Lines";
  p.procedure = "UpdateJCHeader";
  p.file = &Access_JCCost;
  p.columns = {{"JCC:EntryMask", "Cost Code", [] { return su::budgetLineCode(JCC); }, 50},
               {"JCC:Description", "Description", [] { return JCC.Description.str(); }, 120},
               // a subcontract line let by contract keeps its contract in the current budget: the list
               // shows the budget and the contract apart
               {"", "Current Budget", [] { return money(JCC.OriginalBudget.value() + JCC.ChangeOrders.value()); }, 60},
               {"", "Current Contract", [] { return su::contractLine(JCC) ? money(JCC.CurrentBudget) : std::string(); }, 60},
               {"", "Subcontractor", [] { return JCC.VendorNo ? std::to_string(JCC.VendorNo) + " " + vendorName(JCC.VendorNo) : std::string(); }, 100}};
  p.order = {"JCC:EntryMask"};
  p.range = &JCCostRecord::KeyJobID;
  p.rangeParts = 1;
  p.prime = [job] { JCC.JobID = job(); };
  p.remove = [] { return su::removeBudgetLine(JCC); };
  p.deleteQuestion = [] { return "Delete budget line " + su::budgetLineCode(JCC) + " " + rt::clip(JCC.Description.str()) + "?"; };
  return p;
}

// ---- change orders --------------------------------------------------------------------------------------

class ChangeOrderLineForm : public setup_ui::SetupForm<JCCODRecord> {
 public:
  ChangeOrderLineForm() : SetupForm("UpdateJCCOD", "Change Order Line", JCCOD, su::saveChangeOrderLine) {
    auto& r = rec();
    win.row("", "Cost Code:");
    win.entry("?JCCOD:CostCode", "", ui::use(r.CostCode, "@s14")).upper();
    win.button("?LookupCost", "...", "Choose from the job's budget lines");
    win.end();
    win.entry("?JCCOD:Budget", "Budget Added:", ui::use(r.Budget, "@n-15.2"));
    win.entry("?JCCOD:Units", "Units Added:", ui::use(r.Units, "@n-15.4"));
    win.entry("?JCCOD:CONumber", "Owner's CO Number:", ui::use(r.CONumber, "@s20"));
    win.entry("?JCCOD:AcceptDate", "Accepted:", ui::use(r.AcceptDate, "@d2b"));
    win.entry("?JCCOD:ApprovedDate", "Approved:", ui::use(r.ApprovedDate, "@d2b"));
    setup_ui::okCancelHelp(*this);
    primeWith([](const JCCODRecord& given, JCCODRecord& c) {
      c.COID = given.COID;
      c.JobID = given.JobID.str();
    });
    onAccepted("?LookupCost", [this] {
      JobField = rec().JobID.str();
      JCC.clear();
      GlobalRequest = ui::SelectRecord;
      BROWSEJCCOST();
      if (GlobalResponse == ui::RequestCompleted) rec().CostCode = su::budgetLineCode(JCC);
      win.displayAll();
    });
  }
};

class ChangeOrderForm : public setup_ui::SetupForm<JCCOHRecord> {
 public:
  ChangeOrderForm() : SetupForm("UpdateJCCOH", "Change Order", JCCOH, su::saveChangeOrder) {
    auto& r = rec();
    win.string("?JobString", setup_ui::shown([this] { return "Job " + rt::clip(rec().JobID.str()) + "  " + jobName(rec().JobID.str()); }));
    win.entry("?JCCOH:ChangeOrder", "Change Order:", ui::use(r.ChangeOrder, "@s10")).upper();
    win.entry("?JCCOH:Description", "Description:", ui::use(r.Description, "@s60"));
    win.row();
    std::vector<std::string> statuses(std::begin(su::kChangeOrderStatuses), std::end(su::kChangeOrderStatuses));
    win.dropList("?JCCOH:Status", "Status:", ui::use(r.Status, "@s8")).items(statuses);
    win.entry("?JCCOH:CODate", "Date:", ui::use(r.CODate, "@d2b"));
    win.end();
    win.prompt("?StatusRule", "The lines of a pending change order add nothing to their budget lines until it is approved.");
    win.list("?Lines").width(260);
    win.row();
    win.button("?InsertLine", "&Add Line");
    win.button("?ChangeLine", "C&hange Line");
    win.button("?DeleteLine", "&Delete Line");
    win.end();
    setup_ui::okCancelHelp(*this);
    describedBy([](const JCCOHRecord& c) { return rt::clip(c.ChangeOrder.str()); });
    primeWith([](const JCCOHRecord& given, JCCOHRecord& c) {
      c.JobID = given.JobID.str();
      c.Status = "Approved";
      c.CODate = rt::today();
    });
    ListPlan p;
    p.file = &Access_JCCOD;
    p.columns = {{"JCCOD:CostCode", "Cost Code", [] { return JCCOD.CostCode.str(); }, 60},
                 {"", "Budget Added", [] { return money(JCCOD.Budget); }, 70},
                 {"", "Owner's CO", [] { return JCCOD.CONumber.str(); }, 60},
                 {"", "Accepted", [] { return JCCOD.AcceptDate ? rt::clip(rt::format(static_cast<long long>(JCCOD.AcceptDate), "@d2")) : std::string(); }, 50}};
    p.order = {"JCCOD:CODID"};
    p.range = &JCCODRecord::KeyCOID;
    p.rangeParts = 1;
    p.prime = [this] { JCCOD.COID = rec().COID; };
    p.remove = [] { return su::removeChangeOrderLine(JCCOD); };
    p.deleteQuestion = [] { return "Delete the change order's line " + rt::clip(JCCOD.CostCode.str()) + "?"; };
    p.form = [this] {
      ownedForm(*this, [this] {
        JCCOD.clear();
        JCCOD.COID = rec().COID;
        JCCOD.JobID = rec().JobID.str();
      }, [] { UpdateJCCOD(); });
    };
    lines_ = std::make_unique<EmbeddedList>(*this, "?Lines", "?InsertLine", "?ChangeLine", "?DeleteLine", 2, std::move(p));
  }
  static void UpdateJCCOD() {
    ChangeOrderLineForm f;
    GlobalResponse = uint8_t(f.Run());
  }

 private:
  std::unique_ptr<EmbeddedList> lines_;
};

// ---- jobs -------------------------------------------------------------------------------------------------

class JobForm : public setup_ui::SetupForm<JCHeaderRecord> {
 public:
  JobForm() : SetupForm("UpdateJCHeader", "Job", JCH, su::saveJob) {
    auto& r = rec();
    win.sheet("?Sheet");
    win.tab("?GeneralTab", "&General");
    win.entry("?JCH:JobID", "Job:", ui::use(r.JobID, "@s10")).upper();
    win.entry("?JCH:JobName", "Name:", ui::use(r.JobName, "@s50"));
    win.row();
    win.check("?JCH:Active", "Active", ui::use(r.Active, "@n1"));
    win.check("?JCH:Closed", "Closed", ui::use(r.Closed, "@n1"));
    win.end();
    win.row("", "Customer:");
    win.entry("?JCH:CustomerID", "", ui::use(r.CustomerID, "@n_6b"));
    win.button("?LookupCustomer", "...", "Choose from the customers");
    win.string("?CustomerName", setup_ui::shown([this] { return customerName(rec().CustomerID); }));
    win.end();
    win.entry("?JCH:Address", "Address:", ui::use(r.Address, "@s50"));
    win.entry("?JCH:Address2", "", ui::use(r.Address2, "@s50"));
    win.row("", "City, State, Zip:");
    win.entry("?JCH:City", "", ui::use(r.City, "@s30"));
    win.entry("?JCH:State", "", ui::use(r.State, "@s2")).upper();
    win.entry("?JCH:Zip", "", ui::use(r.Zip, "@s10"));
    win.end();
    win.entry("?JCH:OriginalContract", "Original Contract:", ui::use(r.OriginalContract, "@n-15.2"));
    win.entry("?JCH:CurrentContract", "Current Contract:", ui::use(r.CurrentContract, "@n-15.2"));
    win.entry("?JCH:APTaxRate", "Sales Tax Rate %:", ui::use(r.APTaxRate, "@n8.4"));
    // the owner the job's lien waivers name
    win.tab("?OwnerTab", "O&wner");
    win.entry("?JCH:OwnerName", "Owner:", ui::use(r.OwnerName, "@s50"));
    win.entry("?JCH:OwnerAddress", "Address:", ui::use(r.OwnerAddress, "@s50"));
    win.row("", "City, State, Zip:");
    win.entry("?JCH:OwnerCity", "", ui::use(r.OwnerCity, "@s30"));
    win.entry("?JCH:OwnerState", "", ui::use(r.OwnerState, "@s2")).upper();
    win.entry("?JCH:OwnerZip", "", ui::use(r.OwnerZip, "@s10"));
    win.end();
    win.prompt("?OwnerRule", "The owner is named on the job's lien waivers (Owner:).");
    win.tab("?BudgetTab", "&Budget Lines");
    win.list("?BudgetLines").width(330);
    win.row();
    win.button("?InsertLine", "&Add Line");
    win.button("?ChangeLine", "C&hange Line");
    win.button("?DeleteLine", "&Delete Line");
    win.end();
    win.tab("?OrdersTab", "Change &Orders");
    win.list("?ChangeOrders").width(330);
    win.row();
    win.button("?InsertOrder", "Add &Change Order");
    win.button("?ChangeOrder", "Change Change O&rder");
    win.button("?DeleteOrder", "Delete Change Ord&er");
    win.end();
    win.tab("?ManagersTab", "&Managers");
    win.list("?Managers").width(330);
    win.prompt("?ManagerRule", "Each manager manages the job in the roles the employee's form gives (Setup, Employees).");
    win.row();
    win.button("?InsertManager", "Add &Manager");
    win.button("?DeleteManager", "Delete Mana&ger");
    win.end();
    win.end();   // the tab
    win.end();   // the sheet
    setup_ui::okCancelHelp(*this);
    keyEntries({"?JCH:JobID"});
    describedBy([](const JCHeaderRecord& j) { return rt::clip(j.JobID.str()) + " " + rt::clip(j.JobName.str()); });
    primeWith([](const JCHeaderRecord&, JCHeaderRecord& j) {
      j.Active = 1;
      j.Type = "C";
    });
    onAccepted("?JCH:CustomerID", [this] { win.displayAll(); });
    onAccepted("?LookupCustomer", [this] {
      ARC.clear();
      ARC.CustomerID = rec().CustomerID;
      GlobalRequest = ui::SelectRecord;
      BROWSEARCUST();
      if (GlobalResponse == ui::RequestCompleted) rec().CustomerID = ARC.CustomerID;
      win.displayAll();
    });

    auto job = [this] { return rec().JobID.str(); };
    ListPlan lines = budgetLineList(job);
    lines.form = [this] {
      ownedForm(*this, [this] {
        JCC.clear();
        JCC.JobID = rec().JobID.str();
      }, [] { UpdateJCCost(); });
    };
    lines_ = std::make_unique<EmbeddedList>(*this, "?BudgetLines", "?InsertLine", "?ChangeLine", "?DeleteLine", 2, std::move(lines));
    ListPlan orders;
    orders.file = &Access_JCCOH;
    orders.columns = {{"JCCOH:ChangeOrder", "Change Order", [] { return JCCOH.ChangeOrder.str(); }, 60},
                      {"JCCOH:Description", "Description", [] { return JCCOH.Description.str(); }, 180},
                      {"", "Status", [] { return su::changeOrderStatus(JCCOH); }, 50}};
    orders.order = {"JCCOH:COID"};
    orders.range = &JCCOHRecord::KeyJobID;
    orders.rangeParts = 1;
    orders.prime = [this] { JCCOH.JobID = rec().JobID.str(); };
    orders.remove = [] { return su::removeChangeOrder(JCCOH); };
    orders.deleteQuestion = [] { return "Delete change order " + rt::clip(JCCOH.ChangeOrder.str()) + " and its lines?"; };
    orders.form = [this] {
      ownedForm(*this, [this] {
        JCCOH.clear();
        JCCOH.JobID = rec().JobID.str();
      }, [this] {
        UpdateJCCOH();
        lines_->refresh();   // the budget lines' change orders follow the change order's lines
      });
    };
    orders_ = std::make_unique<EmbeddedList>(*this, "?ChangeOrders", "?InsertOrder", "?ChangeOrder", "?DeleteOrder", 3, std::move(orders));
    ListPlan managers;
    managers.file = &Access_JCManager;
    managers.columns = {{"JCM:EmployeeID", "Employee", [] { return std::to_string(JCM.EmployeeID); }, 40},
                        {"", "Name", [] { return su::employeeName(JCM.EmployeeID); }, 160},
                        {"", "Manages As", [] { return managerRole(JCM.EmployeeID); }, 110}};
    managers.order = {"JCM:RecordID"};
    managers.range = &JCManagerRecord::KeyJobID;
    managers.rangeParts = 1;
    managers.prime = [this] { JCM.JobID = rec().JobID.str(); };
    managers.remove = [this] { return su::removeJobManager(JCM, &buffer()); };
    managers.deleteQuestion = [] {
      return "Delete " + su::employeeName(JCM.EmployeeID) + " from the managers of job " + rt::clip(JCM.JobID.str()) + "?";
    };
    managers.form = [this] {
      ownedForm(*this, [] {}, [this] {
        PRE.clear();
        GlobalRequest = ui::SelectRecord;
        Employees();
        const bool chosen = GlobalResponse == ui::RequestCompleted &&
                            setup_ui::told(su::addJobManager(rec().JobID.str(), PRE.EmployeeID, &buffer()), "Manager Not Added");
        GlobalResponse = chosen ? ui::RequestCompleted : ui::RequestCancelled;
      });
    };
    managers_ = std::make_unique<EmbeddedList>(*this, "?Managers", "?InsertManager", "", "?DeleteManager", 4, std::move(managers));
    // the current contract follows the original as it is typed, until it is given a figure of its own
    onAccepted("?JCH:OriginalContract", [this] { follow(rec().OriginalContract.value()); });
    // ... key by key, the figure typed so far, before the entry is left
    if (auto* e = qobject_cast<QLineEdit*>(win["?JCH:OriginalContract"].widget()))
      QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& t) {
        if (auto typed = rt::Decimal::parse(rt::Picture("@n-15.2").deformat(t.toStdString()))) follow(*typed);
      });
  }
  void follow(const rt::Decimal& original) {
    const rt::Decimal current = rec().CurrentContract.value();
    if (current.isZero() || current == followed_) rec().CurrentContract = original;
    followed_ = original;
    win["?JCH:CurrentContract"].display();
  }
  void Open() override {
    followed_ = rec().OriginalContract.value();
    SetupForm::Open();
  }

 private:
  rt::Decimal followed_;   // the original contract the current one was last seen to follow
  static std::string customerName(uint32_t id) {
    if (!id) return "";
    ARCustRecord c;
    return readRecord("ARCust", ARCustRecord::KeyCustomerID, [&](auto& b) { b.CustomerID = id; }, c) ? rt::clip(c.CustomerName.str())
                                                                                                      : std::string("(not on file)");
  }
  static std::string managerRole(uint32_t id) {
    PREmpRecord e;
    if (!readRecord("PREmp", PREmpRecord::KeyEmployeeID, [&](auto& b) { b.EmployeeID = id; }, e)) return "(not on file)";
    if (e.ProjectManager && e.Superintendent) return "Project Manager, Superintendent";
    return e.ProjectManager ? "Project Manager" : e.Superintendent ? "Superintendent" : "";
  }
  std::unique_ptr<EmbeddedList> lines_, orders_, managers_;
};

ListPlan jobList() {
  ListPlan p;
  p.title = "Jobs";
  p.selectTitle = "Select a Job";
  p.procedure = "Jobs";
  p.file = &Access_JCHeader;
  p.columns = {{"JCH:JobID", "Job", [] { return JCH.JobID.str(); }, 50},
               {"JCH:JobName", "Name", [] { return JCH.JobName.str(); }, 160},
               {"", "Status", [] { return JCH.Closed ? "Closed" : JCH.Active ? "Active" : "Inactive"; }, 40}};
  p.order = {"JCH:JobID"};
  p.locate = [](const std::string& t) {
    JCH.clear();
    JCH.JobID = rt::upper(t);
  };
  p.form = [] { UpdateJCHeader(); };
  p.remove = [] { return su::removeJob(JCH); };
  p.deleteQuestion = [] { return "Delete job " + rt::clip(JCH.JobID.str()) + " " + rt::clip(JCH.JobName.str()) + "?"; };
  return p;
}

}  // namespace

void UpdateJCCode() { setup_ui::runForm<CostCodeForm>(); }
void UpdateJCCost() { setup_ui::runForm<BudgetLineForm>(); }
void UpdateJCCOH() { setup_ui::runForm<ChangeOrderForm>(); }
void UpdateJCHeader() { setup_ui::runForm<JobForm>(); }
void CostCodes() { giveResponse(setup_ui::runList(costCodeList(), takeRequest())); }
void Jobs() { giveResponse(setup_ui::runList(jobList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 20, "C&ost Codes", CostCodes);
TWKAP_EXPORT("&Setup", 22, "&Jobs", Jobs);
TWKAP_EXPORT("", 0, "", UpdateJCCode);
TWKAP_EXPORT("", 0, "", UpdateJCCost);
TWKAP_EXPORT("", 0, "", UpdateJCHeader);
TWKAP_EXPORT("", 0, "", UpdateJCCOH);

}  // namespace twkap
