// Equipment: the company's cost categories, the equipment, and from a piece's form the categories it
// takes costs in with their ledger accounts.
#include <string>

#include "twkap/setup/equipment_setup.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {
namespace {

namespace su = setup;
using setup_ui::EmbeddedList;
using setup_ui::ListPlan;

// ---- cost categories -----------------------------------------------------------------------------------

class CategoryForm : public setup_ui::SetupForm<EQCodeRecord> {
 public:
  CategoryForm() : SetupForm("UpdateEQCode", "Cost Category", EQD, su::saveCostCategory) {
    auto& r = rec();
    win.entry("?EQD:CategoryID", "Category:", ui::use(r.CategoryID, "@s10")).upper();
    win.entry("?EQD:Description", "Description:", ui::use(r.Description, "@s50"));
    setup_ui::okCancelHelp(*this);
    keyEntries({"?EQD:CategoryID"});
    describedBy([](const EQCodeRecord& c) { return rt::clip(c.CategoryID.str()); });
  }
};

ListPlan categoryList() {
  ListPlan p;
  p.title = "Equipment Cost Categories";
  p.selectTitle = "Select a Cost Category";
  p.procedure = "EquipmentCostCategories";
  p.file = &Access_EQCode;
  p.columns = {{"EQD:CategoryID", "Category", [] { return EQD.CategoryID.str(); }, 60},
               {"EQD:Description", "Description", [] { return EQD.Description.str(); }, 160}};
  p.order = {"EQD:CategoryID"};
  p.locate = [](const std::string& t) {
    EQD.clear();
    EQD.CategoryID = rt::upper(t);
  };
  p.form = [] { UpdateEQCode(); };
  p.remove = [] { return su::removeCostCategory(EQD); };
  p.deleteQuestion = [] { return "Delete cost category " + rt::clip(EQD.CategoryID.str()) + " " + rt::clip(EQD.Description.str()) + "?"; };
  return p;
}

// ---- one category of one piece of equipment -----------------------------------------------------------

class EquipmentCostForm : public setup_ui::SetupForm<EQCostRecord> {
 public:
  EquipmentCostForm() : SetupForm("UpdateEQCost", "Equipment Cost Category", EQC, su::saveEquipmentCost) {
    auto& r = rec();
    win.string("?EquipmentString",
               setup_ui::shown([this] { return "Equipment " + rt::clip(rec().EquipmentID.str()) + "  " + equipmentName(rec().EquipmentID.str()); }));
    win.row("", "Category:");
    win.entry("?EQC:CostCategory", "", ui::use(r.CostCategory, "@s10")).upper();
    win.button("?LookupCategory", "...", "Choose from the cost categories");
    win.end();
    win.row("", "Account:");
    win.entry("?EQC:Account", "", ui::use(r.Account, "@s12")).upper();
    win.button("?LookupAccount", "...", "Choose from the chart of accounts");
    win.end();
    win.entry("?EQC:UnitName", "Unit:", ui::use(r.UnitName, "@s8")).upper();
    win.entry("?EQC:TypeCode", "Type Code:", ui::use(r.TypeCode, "@s1")).upper();
    win.prompt("?TypeCodeRule", "M or B: the invoice lines of this cost take a meter reading.");
    setup_ui::okCancelHelp(*this);
    keyEntries({"?EQC:CostCategory"});
    primeWith([](const EQCostRecord& given, EQCostRecord& c) { c.EquipmentID = given.EquipmentID.str(); });
    onAccepted("?LookupCategory", [this] {
      EQD.clear();
      GlobalRequest = ui::SelectRecord;
      EquipmentCostCategories();
      if (GlobalResponse == ui::RequestCompleted) rec().CostCategory = EQD.CategoryID.str();
      win.displayAll();
    });
    onAccepted("?LookupAccount", [this] {
      GLM.clear();
      GLM.Account = rec().Account.str();
      GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (GlobalResponse == ui::RequestCompleted) rec().Account = GLM.Account.str();
      win.displayAll();
    });
  }
  ui::Level Init() override {
    const ui::Level l = SetupForm::Init();
    if (l == ui::Level::Benign && !adding()) win["?LookupCategory"].disable();
    return l;
  }
};

// ---- equipment -------------------------------------------------------------------------------------------

class EquipmentForm : public setup_ui::SetupForm<EQHeaderRecord> {
 public:
  EquipmentForm() : SetupForm("UpdateEQHeader", "Piece of Equipment", EQH, su::saveEquipment) {
    auto& r = rec();
    win.entry("?EQH:EquipmentID", "Equipment:", ui::use(r.EquipmentID, "@s10")).upper();
    win.entry("?EQH:Description", "Description:", ui::use(r.Description, "@s50"));
    win.check("?EQH:Active", "Active", ui::use(r.Active, "@n1"));
    win.group("?CostsGroup", "Cost Categories and Their Accounts");
    win.list("?Costs").width(260);
    win.row();
    win.button("?InsertCost", "&Add Category");
    win.button("?ChangeCost", "C&hange Category");
    win.button("?DeleteCost", "&Delete Category");
    win.end();
    win.end();
    setup_ui::okCancelHelp(*this);
    keyEntries({"?EQH:EquipmentID"});
    describedBy([](const EQHeaderRecord& e) { return rt::clip(e.EquipmentID.str()) + " " + rt::clip(e.Description.str()); });
    primeWith([](const EQHeaderRecord&, EQHeaderRecord& e) { e.Active = 1; });
    ListPlan p;
    p.file = &Access_EQCost;
    p.columns = {{"EQC:CostCategory", "Category", [] { return EQC.CostCategory.str(); }, 50},
                 {"", "Description", [] { return categoryName(EQC.CostCategory.str()); }, 110},
                 {"EQC:Account", "Account", [] { return EQC.Account.str(); }, 50},
                 {"EQC:UnitName", "Unit", [] { return EQC.UnitName.str(); }, 30}};
    p.order = {"EQC:CostCategory"};
    p.range = &EQCostRecord::KeyCostCategory;
    p.rangeParts = 1;
    p.prime = [this] { EQC.EquipmentID = rec().EquipmentID.str(); };
    p.remove = [] { return su::removeEquipmentCost(EQC); };
    p.deleteQuestion = [] { return "Delete cost category " + rt::clip(EQC.CostCategory.str()) + " of this equipment?"; };
    p.form = [this] {
      setup_ui::ownedForm(*this, [this] {
        EQC.clear();
        EQC.EquipmentID = rec().EquipmentID.str();
      }, [] { UpdateEQCost(); });
    };
    costs_ = std::make_unique<EmbeddedList>(*this, "?Costs", "?InsertCost", "?ChangeCost", "?DeleteCost", 2, std::move(p));
  }

 private:
  std::unique_ptr<EmbeddedList> costs_;
};

ListPlan equipmentList() {
  ListPlan p;
  p.title = "Equipment";
  p.selectTitle = "Select Equipment";
  p.procedure = "Equipment";
  p.file = &Access_EQHeader;
  p.columns = {{"EQH:EquipmentID", "Equipment", [] { return EQH.EquipmentID.str(); }, 60},
               {"EQH:Description", "Description", [] { return EQH.Description.str(); }, 160},
               {"", "Status", [] { return EQH.Active ? "Active" : "Inactive"; }, 40}};
  p.order = {"EQH:EquipmentID"};
  p.locate = [](const std::string& t) {
    EQH.clear();
    EQH.EquipmentID = rt::upper(t);
  };
  p.form = [] { UpdateEQHeader(); };
  p.remove = [] { return su::removeEquipment(EQH); };
  p.deleteQuestion = [] { return "Delete equipment " + rt::clip(EQH.EquipmentID.str()) + " " + rt::clip(EQH.Description.str()) + "?"; };
  return p;
}

}  // namespace

void UpdateEQCode() { setup_ui::runForm<CategoryForm>(); }
void UpdateEQCost() { setup_ui::runForm<EquipmentCostForm>(); }
void UpdateEQHeader() { setup_ui::runForm<EquipmentForm>(); }
void Equipment() { giveResponse(setup_ui::runList(equipmentList(), takeRequest())); }
void EquipmentCostCategories() { giveResponse(setup_ui::runList(categoryList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 30, "E&quipment", Equipment);
TWKAP_EXPORT("&Setup", 32, "Equipment Cost Cate&gories", EquipmentCostCategories);
TWKAP_EXPORT("", 0, "", UpdateEQCode);
TWKAP_EXPORT("", 0, "", UpdateEQCost);
TWKAP_EXPORT("", 0, "", UpdateEQHeader);

}  // namespace twkap
