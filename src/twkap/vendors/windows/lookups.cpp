// Select lists over the other ledgers' files, as the vendor form looks values up in them: accounts,
// jobs, customers, contacts and employees.  Each pages over its file in key order with a locator.
// The lists of the records the company keeps from the Setup menu offer Add and Change, opening
// that record's form: a record added is highlighted and can be selected at once.
// A list opened by itself for a value typed that is not on file says why above its locator (the
// job's cost codes, for a code the budget does not hold).
#include "twkap/frame/windows/module_window.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/view.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/vendor_lookups.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/view_source.h"

namespace twkap {
namespace {

struct LookupColumn {
  std::string field, header;
  std::function<std::string()> text;
  int width;
};

// One select list: a view over the file's buffer, ordered by its first column's field.
class SelectList : public ModuleWindow<ui::WindowManager> {
 public:
  SelectList(const std::string& title, const std::string& procedure, db::AccessBase& file,
             const std::vector<LookupColumn>& columns, std::function<void(const std::string&)> locate,
             std::function<bool()> filter = {}, std::function<void()> form = {})
      : ModuleWindow(title, procedure), view_(file), src_(view_, file) {
    request = ui::SelectRecord;
    win.prompt("?Why", "");   // why the list opened by itself, when it did
    win["?Why"].hide();
    win.entry("?Locator", "Locate:", ui::use(loc_, "@s30"));
    win.list("?Browse:1");
    if (form) {
      win.row();
      win.button("?Insert", "&Add");
      win.button("?Change", "&Change");
      win.end();
    }
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.end();
    src_.order({"UPPER(" + columns.front().field + ")", columns.back().field}).locator(std::move(locate));
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    for (const auto& c : columns)
      brw_->column(c.field, c.header, ui::use(c.text, [](const std::string&) { return true; }), c.width);
    brw_->locator(&win["?Locator"]).selectButton(win["?Select"]).headerSort();
    if (filter) brw_->filter(std::move(filter));
    if (form) {
      brw_->updateButtons(&win["?Insert"], &win["?Change"], nullptr, 1);
      brw_->onPage([this](std::vector<ui::Row>& rows) { win["?Change"].disable(rows.empty()); });
      runProcedure(1, std::move(form));
    }
    cancelButton("?Close", ui::RequestCancelled);
  }

  // said above the list: why it opened without being asked for
  void tell(const std::string& why) {
    win["?Why"].text(why);
    win["?Why"].unhide();
  }

 private:
  std::string loc_;
  db::View view_;
  ui::ViewSource src_;
  std::unique_ptr<ui::Browse> brw_;
};

void runLookup(SelectList& w) {
  takeRequest();
  giveResponse(w.Run());
}

}  // namespace

void BROWSEGLMASTER() {
  // the list may be narrowed by the caller: "CreditCardsOnly", "Accounts Payable", "Subcontracts Payable"
  ReportFilter = "";
  SelectList w("Select a General Ledger Account", "BROWSEGLMASTER", Access_GLMaster,
               {{"GLM:Account", "Account", [] { return GLM.Account.str(); }, 60},
                {"GLM:Description", "Description", [] { return GLM.Description.str(); }, 160}},
               [](const std::string& t) { GLM.clear(); GLM.Account = t; }, {}, [] { UpdateGLMaster(); });
  runLookup(w);
}

void BROWSEJCHEADER() {
  SelectList w("Select a Job", "BROWSEJCHEADER", Access_JCHeader,
               {{"JCH:JobID", "Job ID", [] { return JCH.JobID.str(); }, 50},
                {"JCH:JobName", "Job Name", [] { return JCH.JobName.str(); }, 160}},
               [](const std::string& t) { JCH.clear(); JCH.JobID = t; }, {}, [] { UpdateJCHeader(); });
  runLookup(w);
}

void BROWSEARCUST() {
  SelectList w("Select a Customer", "BROWSEARCUST", Access_ARCust,
               {{"ARC:CustomerName", "Customer Name", [] { return ARC.CustomerName.str(); }, 160},
                {"ARC:City", "City", [] { return ARC.City.str(); }, 80}},
               [](const std::string& t) { ARC.clear(); ARC.CustomerName = t; }, {}, [] { UpdateARCust(); });
  runLookup(w);
}

void BROWSECMMASTER() {
  SelectList w("Select a Contact", "BROWSECMMASTER", Access_CMMaster,
               {{"CMM:Name", "Name", [] { return CMM.Name.str(); }, 160},
                {"CMM:City", "City", [] { return CMM.City.str(); }, 80}},
               [](const std::string& t) { CMM.clear(); CMM.Name = t; });
  runLookup(w);
}

void BROWSEPREMP() {
  SelectList w("Select an Employee", "BROWSEPREMP", Access_PREmp,
               {{"PRE:Name", "Name", [] { return PRE.Name.str(); }, 160},
                {"PRE:EmployeeID", "ID", [] { return std::to_string(PRE.EmployeeID); }, 40}},
               [](const std::string& t) { PRE.clear(); PRE.Name = t; });
  runLookup(w);
}

// ---- the job-cost, equipment and inventory look-ups of invoice entry ------------------------------

// The company's cost codes (JCCode): the choice is left in the JCD buffer.
void BROWSEJCCODE() {
  SelectList w("Select a Cost Code", "BROWSEJCCODE", Access_JCCode,
               {{"JCD:CostCode", "Cost Code", [] { return JCD.CostCode.str(); }, 60},
                {"JCD:Description", "Description", [] { return JCD.Description.str(); }, 160}},
               [](const std::string& t) { JCD.clear(); JCD.CostCode = t; }, {}, [] { UpdateJCCode(); });
  runLookup(w);
}

// The cost codes of the job in JobField (the job's codes only); `why`, when the list opens by itself
// for a code typed, stands above it.
void BROWSEJCCOST() { BROWSEJCCOST(""); }
void BROWSEJCCOST(const std::string& why) {
  const std::string job = rt::clip(JobField.str());
  SelectList w("Select a Cost Code", "BROWSEJCCOST", Access_JCCost,
               {{"JCC:EntryMask", "Cost Code", [] { return JCC.EntryMask.str(); }, 60},
                {"JCC:Description", "Description", [] { return JCC.Description.str(); }, 160}},
               [](const std::string& t) { JCC.clear(); JCC.EntryMask = t; },
               [job] { return rt::clip(JCC.JobID.str()) == job; },
               [job] {
                 if (GlobalRequest == ui::InsertRecord) {
                   JCC.clear();
                   JCC.JobID = job;
                 }
                 UpdateJCCost();
               });
  if (!why.empty()) w.tell(why);
  runLookup(w);
}

// The change orders of the job in JobField; "SubOnly" in AccountField keeps those with a
// subcontract cost code. The choice: Test := the id of its (first such) detail, JobField := its
// number, ReportFilter := that detail's cost code; Test stays 0 when nothing is chosen.
void LOOKUPCHANGEORDER() {
  const std::string job = rt::clip(JobField.str());
  const bool subOnly = rt::clip(AccountField.str()) == "SubOnly";
  Test = 0;
  SelectList w("Select a Change Order", "LOOKUPCHANGEORDER", Access_JCCOH,
               {{"JCCOH:ChangeOrder", "Change Order", [] { return JCCOH.ChangeOrder.str(); }, 60},
                {"JCCOH:Description", "Description", [] { return JCCOH.Description.str(); }, 160}},
               [](const std::string& t) { JCCOH.clear(); JCCOH.ChangeOrder = t; },
               [job, subOnly] {
                 return rt::clip(JCCOH.JobID.str()) == job && (!subOnly || !changeOrderDetail(JCCOH.COID, true).costCode.empty());
               },
               [job] {
                 if (GlobalRequest == ui::InsertRecord) {
                   JCCOH.clear();
                   JCCOH.JobID = job;
                 }
                 UpdateJCCOH();
               });
  runLookup(w);
  if (GlobalResponse == ui::RequestCompleted) {
    const ChangeOrderDetail detail = changeOrderDetail(JCCOH.COID, subOnly);
    Test = int32_t(detail.id);
    JobField = JCCOH.ChangeOrder;
    ReportFilter = detail.costCode;
  }
}

// Jobs whose names begin with the text in JobField; the choice is left in JCH.
void SELECTJOBBYNAME() {
  const std::string start = rt::upper(rt::clip(JobField.str()));
  SelectList w("Select a Job", "SELECTJOBBYNAME", Access_JCHeader,
               {{"JCH:JobName", "Job Name", [] { return JCH.JobName.str(); }, 160},
                {"JCH:JobID", "Job ID", [] { return JCH.JobID.str(); }, 50}},
               [](const std::string& t) { JCH.clear(); JCH.JobName = t; },
               [start] { return rt::upper(JCH.JobName.str()).compare(0, start.size(), start) == 0; },
               [] { UpdateJCHeader(); });
  runLookup(w);
}

void BROWSEEQHEADER() {
  SelectList w("Select Equipment", "BROWSEEQHEADER", Access_EQHeader,
               {{"EQH:EquipmentID", "Equipment ID", [] { return EQH.EquipmentID.str(); }, 60},
                {"EQH:Description", "Description", [] { return EQH.Description.str(); }, 160}},
               [](const std::string& t) { EQH.clear(); EQH.EquipmentID = t; }, {}, [] { UpdateEQHeader(); });
  runLookup(w);
  if (GlobalResponse == ui::RequestCompleted) EquipField = EQH.EquipmentID;
}

// The cost categories of the equipment in EquipField, with their descriptions and units.
void BROWSEEQCOST() {
  const std::string equipment = rt::clip(EquipField.str());
  auto description = [] { return categoryName(EQC.CostCategory.str()); };
  SelectList w("Select a Cost Category", "BROWSEEQCOST", Access_EQCost,
               {{"EQC:CostCategory", "Cost Category", [] { return EQC.CostCategory.str(); }, 60},
                {"", "Description", description, 140},
                {"EQC:UnitName", "Unit", [] { return EQC.UnitName.str(); }, 40}},
               [equipment](const std::string& t) {
                 EQC.clear();
                 EQC.EquipmentID = equipment;
                 EQC.CostCategory = t;
               },
               [equipment] { return rt::clip(EQC.EquipmentID.str()) == equipment; },
               [equipment] {
                 if (GlobalRequest == ui::InsertRecord) {
                   EQC.clear();
                   EQC.EquipmentID = equipment;
                 }
                 UpdateEQCost();
               });
  runLookup(w);
}

void BROWSEINMASTER() {
  SelectList w("Select an Inventory Item", "BROWSEINMASTER", Access_INMaster,
               {{"INM:ItemID", "Item ID", [] { return INM.ItemID.str(); }, 80},
                {"INM:Description", "Description", [] { return INM.Description.str(); }, 160}},
               [](const std::string& t) { INM.clear(); INM.ItemID = t; }, {}, [] { UpdateINMaster(); });
  runLookup(w);
}

}  // namespace twkap
