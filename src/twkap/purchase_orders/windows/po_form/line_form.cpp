// The purchase order's line form: item, quantity and price, distribution, the priority vendors of
// the item and the budget warning.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::po_form {
namespace {

class LineForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `newVendor`: the vendor chosen from the priority vendors, handed back when OK completes.
  LineForm(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly,
           const SystemsRecord& company)
      : ModuleWindow(req == ui::InsertRecord ? "Adding Purchase Order Detail" : req == ui::ViewRecord ? "View Record" : "Changing Purchase Order Detail",
                     "UpdatePODetail"),
        line_(line), rec_(line), vendor_(vendor), stored_(stored), newVendor_(newVendor), req_(req), viewOnly_(viewOnly) {
    newVendor_ = 0;
    win.icon("Po.ico");
    sys_ = company;
    canada_ = sys_.CanadaMode != 0;
    invoices::canadianTaxBoxes(rec_.Taxable, gst_, pst_);
    text_ = rec_.TextFlag != 0;
    type_ = clip(rec_.DetailType.str());
    qty_ = rec_.QtyOrdered;
    takenQty_ = qty_;
    agreedNegative_ = qty_.sign() < 0 ? qty_ : rt::Decimal();   // a stored line's own quantity stands
    price_ = rt::Decimal::fromDouble(rec_.UnitPrice, 5);
    win.group("?LineGroup", "Line Item Information");
    win.row();
    win.entry("?POD:ItemID", "Item ID", text(rec_.ItemID));
    win.button("?LookupItem", "", "Choose the item").icon("Lookup.ico");
    win.end();
    win.entry("?POD:Description", "Description", text(rec_.Description));
    win.entry("?POD:VendorCatalogID", "Vendor Catalog", text(rec_.VendorCatalogID));
    win.row();
    win.entry("?Quantity", "Quantity", ui::use(qty_, "@n-19.4")).width(60);
    win.dropCombo("?POD:UnitName", "Unit Name", text(rec_.UnitName)).width(45);
    win.entry("?UnitPrice", "Unit Price", ui::use(price_, "@n-15.5")).width(60);
    win.entry("?POD:TotalAmount", "Amount", decimal(rec_.TotalAmount, "@n-13.2")).width(60);
    win.check("?POD:Taxable", "Taxable", ui::use(rec_.Taxable, "@n1"));
    win.check("?LOC:GST", "Subject to GST", ui::use(gst_));
    win.check("?LOC:PST", "Subject to PST", ui::use(pst_));
    win.end();
    win.row();
    dateSpins(*this, rec_, lineDates());
    win.end();
    win.end();
    win.check("?POD:TextFlag", "&Text Line Item", ui::use(text_));
    win.row();
    win.text("?POD:Text", "Text", text(rec_.Text));
    win.button("?LookupText", "", "Choose a stock text").icon("Lookup.ico");
    win.end();
    win.group("?DistributionGroup", "Distribution");
    win.dropList("?Type", "Detail Type", ui::use(type_))
        .items(GENERIC ? std::vector<std::string>{"G/L Account", "Equipment", "Inventory"}
                       : std::vector<std::string>{"Job", "G/L Account", "Equipment", "Inventory"});
    win.row();
    win.entry("?POD:JobID", "Job ID", text(rec_.JobID));
    win.button("?LookupJob", "", "Choose the job").icon("Lookup.ico");
    win.entry("?POD:Account", "Account", text(rec_.Account));
    win.button("?LookupAccount", "", "Choose the account").icon("Lookup.ico");
    win.entry("?POD:EquipmentID", "Equipment ID", text(rec_.EquipmentID));
    win.button("?LookupEquipment", "", "Choose the equipment").icon("Lookup.ico");
    win.string("?Distribution1", shown([this] { return dist_.first; }));
    win.end();
    win.row();
    win.entry("?POD:CostCode", "Cost Code", text(rec_.CostCode));
    win.button("?LookupCostCode", "", "Choose the cost code").icon("Lookup.ico");
    win.entry("?POD:CostCategory", "Cost Category", text(rec_.CostCategory));
    win.button("?LookupCostCategory", "", "Choose the cost category").icon("Lookup.ico");
    win.string("?Distribution2", shown([this] { return dist_.second; }));
    win.end();
    win.row();
    win.entry("?POD:ChangeOrder", "Change Order", text(rec_.ChangeOrder));
    win.button("?LookupChangeOrder", "", "Choose the change order").icon("Lookup.ico");
    win.string("?ChangeOrderDescription", shown([this] { return changeOrderText_; }));
    win.end();
    win.end();
    win.group("?PriorityGroup", "Priority Vendors for this Item ID");
    win.list("?PriorityList");
    win.row();
    win.button("?SelectVendor", "&Select");
    win.button("?AddPrice", "&Add");
    win.button("?ChangePrice", "&Change");
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();

    // the rows as read, by priority
    prioSrc_.field("VENDOR", [](const po::PriorityVendor& v) { return std::to_string(v.vendor); })
        .numericField("PRIORITY", [](const po::PriorityVendor& v) { return double(v.priority); })
        .order("PRIORITY");
    prio_ = std::make_unique<ui::Browse>(*this, win["?PriorityList"], prioSrc_);
    prio_->column("", "", shown([this] { return rt::Picture("@n03").format(static_cast<long long>(prioCur_.priority)); }), 20, ui::Align::Right);
    prio_->column("", "Vendor", shown([this] { return std::to_string(prioCur_.vendor) + " " + prioCur_.name; }), 140);
    prio_->column("", "Price", shown([this] { return po::itemPriceString(prioCur_.price, prioCur_.unit); }), 80);
    prio_->column("", "Min.", shown([this] { return money(prioCur_.minimum, "@n-15.4"); }), 50, ui::Align::Right);
    prio_->onPage(greenBar);

    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?POD:TextFlag", [this] {
      // a text line has no distribution; an item line no text
      win["?POD:TextFlag"].update();
      if (text_) {
        rec_.Account = rec_.JobID = rec_.CostCode = rec_.EquipmentID = rec_.CostCategory = std::string();
        rec_.LocationID = rec_.BinID = std::string();
        type_.clear();
        win["?Type"].display();
      } else {
        rec_.Text = std::string();
      }
      shape();
      refreshPriority();
      win.displayAll();
    });
    onAccepted("?Type", [this] { typeChosen(); });
    // the numeric keypad types a type's first letter on the list: 5 J, 6 G, 3 I, the decimal point E
    for (auto [key, letter] : {std::pair<int, char>{ui::Pad0Key + 5, 'J'}, {ui::Pad0Key + 6, 'G'},
                               {ui::Pad0Key + 3, 'I'}, {ui::DecimalPadKey, 'E'}}) {
      win["?Type"].alert(key);
      onKey("?Type", key, [this, letter] {
        const auto items = win["?Type"].items();
        for (size_t i = 0; i < items.size(); ++i)
          if (!items[i].empty() && items[i][0] == letter) {
            win["?Type"].choose(int(i) + 1);
            typeChosen();
            win.displayAll();
            return;
          }
      });
    }
    onTypedIn(*this, "?POD:ItemID", [this] { itemChosen(); });
    onAccepted("?LookupItem", [this] { lookupItem(); });
    onTypedIn(*this, "?POD:JobID", [this] { jobTaken(); });
    onTypedIn(*this, "?POD:CostCode", [this] { costCodeTaken(); });
    onTypedIn(*this, "?POD:ChangeOrder", [this] { changeOrderTaken(); });
    onAccepted("?LookupChangeOrder", [this] { lookupChangeOrder(); });
    onTypedIn(*this, "?POD:Account", [this] { accountTaken(); });
    onTypedIn(*this, "?POD:EquipmentID", [this] { equipmentTaken(); });
    onTypedIn(*this, "?POD:CostCategory", [this] { costCategoryTaken(); });
    onAccepted("?LookupJob", [this] { lookupJob(); });
    onAccepted("?LookupAccount", [this] { lookupAccount(); });
    onAccepted("?LookupEquipment", [this] { lookupEquipment(); });
    onAccepted("?LookupCostCode", [this] { lookupCostCode(); });
    onAccepted("?LookupCostCategory", [this] { lookupCostCategory(); });
    // F2 in a distribution entry opens its list
    for (auto [field, button] : {std::pair{"?POD:JobID", "?LookupJob"}, std::pair{"?POD:Account", "?LookupAccount"},
                                 std::pair{"?POD:EquipmentID", "?LookupEquipment"}, std::pair{"?POD:CostCode", "?LookupCostCode"},
                                 std::pair{"?POD:CostCategory", "?LookupCostCategory"}}) {
      win[field].alert(ui::F2Key);
      const std::string b = button;
      onKey(field, ui::F2Key, [this, b] { press(b); });
    }
    onAccepted("?Quantity", [this] {
      if (acceptingAll()) return;
      win["?Quantity"].update();
      if (!negativeQuantityMeant() || !confirmQuantity()) return;
      takenQty_ = qty_;
      amount();
    });
    onAccepted("?UnitPrice", [this] { amount(); });
    onTypedIn(*this, "?POD:UnitName", [this] { unitChosen(); });
    onAccepted("?SelectVendor", [this] { selectVendor(); });
    onAccepted("?AddPrice", [this] { editPrice(true); });
    onAccepted("?ChangePrice", [this] { editPrice(false); });
    onKey("?PriorityList", ui::MouseLeft2, [this] { press("?SelectVendor"); });
    win["?POD:ItemID"].alert(ui::F2Key);
    onKey("?POD:ItemID", ui::F2Key, [this] { press("?LookupItem"); });
    win["?POD:ChangeOrder"].alert(ui::F2Key);
    onKey("?POD:ChangeOrder", ui::F2Key, [this] { press("?LookupChangeOrder"); });
    onAccepted("?LookupText", [this] { lookupText(); });
    win["?POD:Text"].alert(ui::F2Key);
    onKey("?POD:Text", ui::F2Key, [this] { press("?LookupText"); });
    onAccepted("?POD:TotalAmount", [this] {
      // a typed amount sets the unit price from the quantity, or the quantity from the price
      win["?POD:TotalAmount"].update();
      const rt::Decimal amt(rec_.TotalAmount);
      if (amt.isZero()) return;
      if (!qty_.isZero()) price_ = (amt / qty_).rounded(5);
      else if (!price_.isZero()) qty_ = (amt / price_).rounded(4);
      win.displayAll();
    });
  }

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    shape();
    units();
    refreshPriority();
    if (req_ == ui::ViewRecord || viewOnly_) win["?OK"].disable();
    return l;
  }
  // Coming to the unit or the taxable box, the amount follows the quantity and price shown.
  ui::Level TakeSelected() override {
    if (field("?POD:UnitName") || field("?POD:Taxable")) amount();
    return ModuleWindow::TakeSelected();
  }

 private:
  void shape() {
    win["?Type"].update();
    const bool text = text_;
    win["?Type"].hide(text);
    for (const char* eq : {"?LineGroup", "?DistributionGroup"}) win[eq].hide(text);
    win["?POD:Text"].hide(!text);
    win["?LookupText"].hide(!text);
    for (const char* eq : {"?POD:Description", "?POD:VendorCatalogID"}) win[eq].hide(text);
    // every item line may name an item; a text line keeps the item it had
    win["?POD:ItemID"].hide(text);
    win["?LookupItem"].hide(text);
    for (const char* eq : {"?POD:JobID", "?LookupJob", "?POD:CostCode", "?LookupCostCode"}) win[eq].hide(text || type_ != "Job");
    for (const char* eq : {"?POD:ChangeOrder", "?LookupChangeOrder", "?ChangeOrderDescription"})
      win[eq].hide(text || type_ != "Job" || !sys_.POChangeOrders);
    for (const char* eq : {"?POD:Account", "?LookupAccount"}) win[eq].hide(text || type_ != "G/L Account");
    for (const char* eq : {"?POD:EquipmentID", "?LookupEquipment", "?POD:CostCategory", "?LookupCostCategory"})
      win[eq].hide(text || type_ != "Equipment");
    for (const char* eq : {"?Distribution1", "?Distribution2"}) win[eq].hide(text || type_ == "Inventory" || type_.empty());
    hideDates(*this, lineDates(), sys_, text);
    describe();
    for (const char* eq : {"?Quantity", "?POD:UnitName", "?UnitPrice", "?POD:TotalAmount"}) win[eq].hide(text);
    // in Canada mode a line is subject to GST, PST or both
    win["?POD:Taxable"].hide(text || canada_);
    win["?LOC:GST"].hide(text || !canada_);
    win["?LOC:PST"].hide(text || !canada_);
    win["?PriorityGroup"].hide(text || !showPriority());
  }
  bool showPriority() const { return sys_.POShowPriorityVendors == 1; }

  // The names beside the distribution and the change order's description.
  void describe() {
    PODetailRecord shownLine = rec_;
    shownLine.DetailType = type_;
    dist_ = po::distributionTexts(shownLine);
    const auto co = po::changeOrderOf(rec_.ChangeOrderDetailID);
    changeOrderText_ = co.description;
    if (co.found && clip(rec_.ChangeOrder.str()).empty()) rec_.ChangeOrder = co.number;
    win.displayAll();
    // the change order's detail names the cost code the line is charged to
    if (co.found && !text_ && type_ == "Job" && !co.costCode.empty() && co.costCode != clip(rec_.CostCode.str())) {
      rec_.CostCode = co.costCode;
      win["?POD:CostCode"].display();
      costCodeChecks(true);
    }
  }

  // A change order typed: linked to the detail of the line's cost code under that number.
  void changeOrderTaken() {
    win["?POD:ChangeOrder"].update();
    const std::string number = clip(rec_.ChangeOrder.str());
    if (number.empty()) {
      rec_.ChangeOrderDetailID = 0;
      describe();
      return;
    }
    if (clip(rec_.JobID.str()).empty()) {
      ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
      return;
    }
    if (clip(rec_.CostCode.str()).empty()) {
      press("?LookupChangeOrder");
      return;
    }
    invoices::WindowPrompts prompts;
    rec_.ChangeOrderDetailID = invoices::changeOrderFor(prompts, clip(rec_.JobID.str()), clip(rec_.CostCode.str()), number);
    if (!rec_.ChangeOrderDetailID) rec_.ChangeOrder = std::string();
    describe();
  }
  void lookupChangeOrder() {
    if (req_ == ui::ViewRecord || viewOnly_) return;
    if (clip(rec_.JobID.str()).empty()) {
      ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
      return;
    }
    Test = int32_t(rec_.ChangeOrderDetailID);
    JobField = rec_.JobID.str();
    LOOKUPCHANGEORDER();
    if (Test) {
      rec_.ChangeOrderDetailID = uint32_t(Test);
      rec_.ChangeOrder = JobField.str();
      rec_.CostCode = ReportFilter.str();
      Test = 0;
    }
    describe();
    select("?POD:ChangeOrder");
  }

  // The stock texts of PO lines: the one chosen becomes the line's text.
  void lookupText() {
    if (req_ == ui::ViewRecord || viewOnly_) return;
    const std::string filter = ReportFilter.str();
    ReportFilter = stock_texts::kPOLineKind;
    const bool chosen = chooseFrom(BROWSETEXT);
    ReportFilter = filter;
    if (chosen) {
      rec_.Text = NOTE.Note.str();
      win["?POD:Text"].display();
    }
    select("?POD:Text");
  }

  // A value typed that is not on file is chosen from its list (`at` places the list, `take` reads
  // the choice back); false when the list was cancelled.
  bool onFileOrChosen(const char* eq, bool onFile, void (*list)(), const std::function<void()>& at, const std::function<void()>& take) {
    if (onFile) return true;
    at();
    if (!chooseFrom(list)) {
      select(eq);
      return false;
    }
    take();
    win[eq].display();
    return true;
  }
  void accountTaken() {
    win["?POD:Account"].update();
    rec_.Account = invoices::EDITACCOUNTNUM(rec_.Account.str());
    win["?POD:Account"].display();
    const std::string a = clip(rec_.Account.str());
    if (a.empty() || onFileOrChosen("?POD:Account", po::accountOnFile(a), BROWSEGLMASTER, [&] { GLM.clear(), GLM.Account = a; },
                                    [&] { rec_.Account = GLM.Account.str(); }))
      describe();
  }
  void equipmentTaken() {
    win["?POD:EquipmentID"].update();
    const std::string e = clip(rec_.EquipmentID.str());
    if (e.empty() || onFileOrChosen("?POD:EquipmentID", po::equipmentOnFile(e), BROWSEEQHEADER, [&] { EQH.clear(), EQH.EquipmentID = e; },
                                    [&] { rec_.EquipmentID = EQH.EquipmentID.str(); }))
      describe();
  }
  // A cost category must be one of the equipment's; one that is not opens the equipment's list.
  void costCategoryTaken() {
    win["?POD:CostCategory"].update();
    EquipField = rec_.EquipmentID.str();
    const std::string c = clip(rec_.CostCategory.str());
    if (c.empty() || onFileOrChosen("?POD:CostCategory", po::costCategoryOnFile(rec_.EquipmentID.str(), c), BROWSEEQCOST,
                                    [&] { EQC.clear(), EQC.EquipmentID = rec_.EquipmentID.str(), EQC.CostCategory = c; },
                                    [&] { rec_.CostCategory = EQC.CostCategory.str(); }))
      describe();
  }

  // The lookup buttons of the distribution: the list opens at the line's value; a choice is taken
  // (a cancelled list keeps the value and puts the cursor back on the entry `eq`).
  // What is typed, taken into the line; in Canada mode the GST and PST boxes give the tax code, not
  // the hidden Taxable box (which reads back as taxed by both).
  void readBack() {
    win.updateAll();
    if (canada_) rec_.Taxable = invoices::canadianTaxCode(gst_, pst_);
  }
  bool lookupFrom(const char* eq, void (*list)(), const std::function<void()>& at, const std::function<void()>& take) {
    if (req_ == ui::ViewRecord || viewOnly_) return false;
    readBack();
    at();
    if (!chooseFrom(list)) {
      select(eq);
      return false;
    }
    take();
    return true;
  }
  void lookupJob() {
    // the job chosen goes through the checks of a typed job
    if (lookupFrom("?POD:JobID", BROWSEJCHEADER, [&] { JCH.clear(), JCH.JobID = rec_.JobID.str(); }, [&] { rec_.JobID = JCH.JobID.str(); })) {
      win["?POD:JobID"].display();
      jobTaken();
    }
  }
  void lookupAccount() {
    if (lookupFrom("?POD:Account", BROWSEGLMASTER, [&] { GLM.clear(), GLM.Account = rec_.Account.str(); }, [&] { rec_.Account = GLM.Account.str(); })) describe();
  }
  void lookupEquipment() {
    if (lookupFrom("?POD:EquipmentID", BROWSEEQHEADER, [&] { EQH.clear(), EQH.EquipmentID = rec_.EquipmentID.str(); }, [&] { rec_.EquipmentID = EQH.EquipmentID.str(); }))
      describe();
  }
  void lookupCostCategory() {
    EquipField = rec_.EquipmentID.str();
    if (lookupFrom("?POD:CostCategory", BROWSEEQCOST, [&] { EQC.clear(), EQC.EquipmentID = rec_.EquipmentID.str(), EQC.CostCategory = rec_.CostCategory.str(); },
                   [&] { rec_.CostCategory = EQC.CostCategory.str(); }))
      describe();
  }
  void lookupCostCode() {
    JobField = rec_.JobID.str();
    if (!lookupFrom("?POD:CostCode", BROWSEJCCOST, [&] { JCC.clear(), JCC.EntryMask = rec_.CostCode.str(); }, [&] { rec_.CostCode = JCC.EntryMask.str(); })) return;
    win["?POD:CostCode"].display();
    costCodeChecks(true);
  }

  void amount() {
    if (acceptingAll()) return;
    win["?Quantity"].update();
    win["?UnitPrice"].update();
    if (qty_.isZero() || price_.isZero()) return;
    rec_.TotalAmount = (qty_ * price_).rounded(2);
    win["?POD:TotalAmount"].display();
  }

  // A quantity below the vendor's minimum order is confirmed or re-entered.
  // A quantity below zero is asked about once (a return of goods is entered so); Re-enter puts back
  // the quantity the line had and the cursor on it.
  bool negativeQuantityMeant() {
    if (qty_.sign() >= 0 || qty_ == agreedNegative_) return true;
    if (ui::message("The quantity entered is less than zero.|Do you wish to continue with this quantity or re-enter the quantity?",
                    "Negative Quantity", ui::Icon::Question, "&Continue|&Re-enter", 2) == 1) {
      agreedNegative_ = qty_;
      return true;
    }
    qty_ = takenQty_;
    win["?Quantity"].display();
    select("?Quantity");
    return false;
  }

  bool confirmQuantity() {
    if (!vendorPriceFound_ || !(qty_ < minimum_)) return true;
    const std::string unit = clip(rec_.UnitName.str());
    if (ui::message("The minimum order quantity from this vendor is " + minimum_.normalized().toPlainString() + " " + unit +
                        ".  Do you wish to continue with your ordered quantity or re-enter the quantity?",
                    "Confirm Quantity", ui::Icon::Exclamation, "&Continue|&Re-enter", 1) == 1)
      return true;
    qty_ = minimum_;
    win["?Quantity"].display();
    select("?Quantity");
    return false;
  }

  // The item lookup: every item, or (when the PO's vendor has price records) only the vendor's.
  void lookupItem() {
    if (req_ == ui::ViewRecord || viewOnly_) return;
    std::string chosen;
    auto items = po::vendorItems(vendor_);
    int how = 1;
    if (!items.empty())
      how = ui::message("Select from all items or just items supplied by |Vendor (" + std::to_string(vendor_) + ") " + vendorName(vendor_) + "?",
                        "Limit by Vendor?", ui::Icon::Question, "&All Items|&Vendor Only|&Cancel", 1);
    if (how == 1) {
      INM.clear();
      INM.ItemID = rec_.ItemID.str();
      GlobalRequest = ui::SelectRecord;
      BROWSEINMASTER();
      if (GlobalResponse == ui::RequestCompleted) chosen = clip(INM.ItemID.str());
    } else if (how == 2) {
      PickWindow<po::VendorItem> w("Items Supplied by Vendor " + std::to_string(vendor_), "BROWSEINVENDOR", std::move(items),
                                   {{"Item ID", [](const po::VendorItem& v) { return v.item; }, 80},
                                    {"Description", [](const po::VendorItem& v) { return v.description; }, 140},
                                    {"Catalog", [](const po::VendorItem& v) { return v.catalog; }, 60},
                                    {"Price", [](const po::VendorItem& v) { return po::itemPriceString(v.price, v.unit); }, 70}});
      const int at = w.choose();
      if (at >= 0) chosen = w.rows()[std::size_t(at)].item;
    }
    if (chosen.empty()) return;
    rec_.ItemID = chosen;
    win["?POD:ItemID"].display();
    itemChosen();
  }

  void itemChosen() {
    win["?POD:ItemID"].update();
    const std::string item = clip(rec_.ItemID.str());
    const auto p = po::itemPricing(item, vendor_);
    if (p.item) {
      showNotes(po::importantItemNotes(item), "Important Item Note", true);
      rec_.Description = p.description;
      rec_.UnitName = p.unit;
      price_ = p.price.rounded(5);
      if (rec_.Taxable == 1 && !p.taxable) rec_.Taxable = 0;
      invoices::canadianTaxBoxes(rec_.Taxable, gst_, pst_);
      minimum_ = p.minimum;
      if (p.vendorPrice) {
        vendorPriceFound_ = true;
        rec_.VendorCatalogID = p.catalog;
        qty_ = p.minimum;
      }
      proposeCostCode();
      select("?Quantity");
    } else {
      minimum_ = rt::Decimal();
    }
    units();
    if (p.item) {
      // an item of the item file prices the line at once, even at a quantity of nothing
      rec_.PreTaxAmount = (qty_ * price_).rounded(2);
      rec_.TotalAmount = rt::Decimal(rec_.PreTaxAmount) + rt::Decimal(rec_.TaxAmount);
    }
    win.displayAll();
    if (!p.item) amount();
    refreshPriority();
  }

  // On a job line, the item's default cost code when the job has budgeted it.
  void proposeCostCode() {
    const std::string job = clip(rec_.JobID.str()), item = clip(rec_.ItemID.str());
    if (type_ != "Job" || job.empty() || item.empty()) return;
    const std::string code = po::itemPricing(item, 0).costCode;
    if (code.empty()) return;
    if (!po::costCodeState(job, code).found) {
      ui::message("The default cost code for Item " + item + " is " + code + ".|This cost code has not been budgeted on Job " + job + ".",
                  "Cost Code Not Found", ui::Icon::Information);
      return;
    }
    rec_.CostCode = code;
    win["?POD:CostCode"].display();
    costCodeTaken();
  }

  // The units of the line's item in the unit list: its stock unit and its conversions.
  void units() {
    std::vector<std::string> shownUnits, values;
    for (const auto& u : po::itemUnits(clip(rec_.ItemID.str()))) {
      shownUnits.push_back(u.conversion.empty() ? u.unit : u.unit + " " + u.conversion);
      values.push_back(u.unit);
    }
    win["?POD:UnitName"].items(shownUnits, values);
    win["?POD:UnitName"].display();
  }
  // A unit chosen: the vendor's price in that unit, when it has one.
  void unitChosen() {
    win["?POD:UnitName"].update();
    // the stock unit, or any unit of an item not on file, is bought without the vendor's minimum
    const auto stock = po::itemPricing(clip(rec_.ItemID.str()), 0);
    const bool stockUnit = !stock.item || clip(rec_.UnitName.str()) == stock.unit;
    if (stockUnit) minimum_ = rt::Decimal();
    rt::Decimal p;
    const bool priced = po::vendorUnitPrice(clip(rec_.ItemID.str()), vendor_, clip(rec_.UnitName.str()), p);
    if (priced) price_ = p;
    if (!stockUnit) {
      // an item bought in another of its units: priced in that unit, the quantity asked next
      if (priced) vendorPriceFound_ = true;
      rec_.PreTaxAmount = (qty_ * price_).rounded(2);
      rec_.TotalAmount = rt::Decimal(rec_.PreTaxAmount) + rt::Decimal(rec_.TaxAmount);
      win.displayAll();
      select("?Quantity");
      return;
    }
    if (!priced) return;
    win["?UnitPrice"].display();
    amount();
  }

  // A job typed on a job line: open to new transactions, confirmed when inactive, its important notes.
  void jobTaken() {
    win["?POD:JobID"].update();
    if (!clip(rec_.JobID.str()).empty()) rec_.JobID = invoices::chooseJob(rec_.JobID.str(), false);
    const std::string typed = clip(rec_.JobID.str());
    if (!typed.empty() && !onFileOrChosen("?POD:JobID", po::jobState(typed).found, BROWSEJCHEADER, [&] { JCH.clear(), JCH.JobID = typed; },
                                          [&] { rec_.JobID = JCH.JobID.str(); }))
      return;
    const std::string job = clip(rec_.JobID.str());
    const auto j = po::jobState(job);
    if (!j.found) return;
    if (jobTakesTransactions(job, j)) {
      proposeCostCode();
      showNotes(po::importantJobNotes(job), "Important Job Note");
      describe();
      return;
    }
    rec_.JobID = std::string();
    describe();
    select("?POD:JobID");
  }

  // The cost code typed: its type letter completed, chosen from the job's budget lines when it is
  // not one of them, refused when inactive; the budget line's subcontractor reminded of or assigned.
  void costCodeTaken() {
    win["?POD:CostCode"].update();
    const std::string job = clip(rec_.JobID.str());
    rec_.CostCode = completeCostCodeOnFile(job, rec_.CostCode.str(),
                                           [](const std::string& t) { return po::completePOCostCode(t, CostCodeLen); });
    win["?POD:CostCode"].display();
    if (clip(rec_.CostCode.str()).empty()) {
      linkChangeOrder();
      return;
    }
    if (!po::costCodeState(job, rec_.CostCode.str()).found) {
      JobField = job;
      JCC.clear();
      JCC.EntryMask = rec_.CostCode.str();
      const bool chosen = chooseFrom(BROWSEJCCOST);
      if (!chosen) {
        select("?POD:CostCode");
        return;
      }
      rec_.CostCode = JCC.EntryMask.str();
      win["?POD:CostCode"].display();
    }
    costCodeChecks(false);
  }
  // A cost code taken: refused when inactive; the budget line's subcontractor reminded of, or the
  // PO's vendor offered as its subcontractor (`fromList`: chosen from the list of cost codes).
  void costCodeChecks(bool fromList) {
    const std::string job = clip(rec_.JobID.str());
    const auto c = po::costCodeState(job, rec_.CostCode.str());
    if (!c.found) return;
    if (c.inactive) {
      ui::message("Cost Code " + c.entryMask + " - " + c.description + "|has been marked inactive.", "Cannot Select Inactive Cost Code", ui::Icon::Hand);
      // nor the change order that names it
      rec_.ChangeOrderDetailID = 0;
      rec_.ChangeOrder = std::string();
      changeOrderText_.clear();
      rec_.CostCode = std::string();
      win.displayAll();
      select("?POD:CostCode");
      return;
    }
    if (!fromList) linkChangeOrder();
    invoices::WindowPrompts prompts;
    if (c.vendor && c.vendor != vendor_) {
      invoices::vendorPreferenceReminder(prompts, job, c.entryMask, vendor_);
    } else if (c.costType == "S" && !c.vendor && vendor_ &&
               ui::message(std::string(fromList ? "A subcontractor has not yet been assigned to Cost |Code " : "A subcontractor has not yet been assigned to Cost Code|") +
                               c.entryMask + " on this job. Would you like to assign|Vendor " +
                               std::to_string(vendor_) + " (" + vendorName(vendor_) + ")?",
                           "Assign Subcontractor to Cost Code?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
      po::assignSubcontractor(job, c.entryMask, vendor_);
    }
    describe();
  }

  // A cost code typed ends the line's tie to a change order, unless the change-order list just left
  // its choice in `Test`; the number shown follows the tie.
  void linkChangeOrder() {
    rec_.ChangeOrderDetailID = Test ? uint32_t(Test) : 0;
    Test = 0;
    rec_.ChangeOrder = std::string();
    describe();
  }

  void refreshPriority() {
    const std::string item = clip(rec_.ItemID.str());
    prioRows_ = !text_ ? po::priorityVendors(item) : std::vector<po::PriorityVendor>{};
    PriorityQ() = !text_ ? po::higherPriorityVendors(item, vendor_) : std::vector<po::PriorityVendor>{};
    prioSrc_.reset();
    prio_->resetFromStart();
  }

  // A vendor's price record of the line's item, new or the highlighted one.
  void editPrice(bool add) {
    if (req_ == ui::ViewRecord || viewOnly_) return;
    win["?POD:ItemID"].update();
    const std::string item = clip(rec_.ItemID.str());
    if (item.empty() || (!add && !prio_->fetchSelected())) return;
    INVendorRecord r;
    if (!add && !po::priceRecord(item, prioCur_.vendor, r)) return;
    r.ItemID = item;
    if (add) r.Priority = 1;
    if (!PriceDialog(r, add)) return;
    refreshPriority();
  }

  // A vendor chosen from the item's priority vendors becomes the PO's vendor once the line is
  // taken, and prices the line.
  void selectVendor() {
    if (req_ == ui::ViewRecord || viewOnly_ || !prio_->fetchSelected()) return;
    readBack();
    const po::PriorityVendor v = prioCur_;
    if (v.vendor != vendor_ &&
        ui::message("Are you sure you wish to assign vendor number " + std::to_string(v.vendor) + " to this purchase order?", "Assign New Vendor?",
                    ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    chosenVendor_ = v.vendor;
    rec_.VendorCatalogID = v.catalog;
    rec_.UnitName = v.unit;
    price_ = v.price;
    qty_ = v.minimum;
    minimum_ = v.minimum;
    win.displayAll();
    select("?Quantity");
    amount();
  }

  void ok() {
    readBack();
    if (text_) {
      // a text line keeps its text, item and change order; amounts, quantities and distribution go
      PODetailRecord t;
      t.DetailID = rec_.DetailID;
      t.POID = rec_.POID;
      t.SequenceNo = rec_.SequenceNo;
      t.TextFlag = 1;
      t.Text = po::plainLineText(rec_.Text.str());
      t.ItemID = rec_.ItemID.str();
      t.ChangeOrder = rec_.ChangeOrder.str();
      t.ChangeOrderDetailID = rec_.ChangeOrderDetailID;
      rec_ = t;
    } else {
      // a negative quantity typed and OK pressed at once is asked about too
      if (!negativeQuantityMeant()) return;
      rec_.Text = std::string();
      rec_.TextFlag = 0;
      rec_.DetailType = type_;
      if (canada_) rec_.Taxable = invoices::canadianTaxCode(gst_, pst_);
      rec_.QtyOrdered = qty_;
      rec_.UnitPrice = price_.toDouble();
      rec_.CommittedPrice = rec_.TotalAmount;
      // a cost code left without its type letter takes it as when it is typed
      if (type_ == "Job")
        rec_.CostCode = completeCostCodeOnFile(rec_.JobID.str(), rec_.CostCode.str(),
                                               [](const std::string& t) { return po::completePOCostCode(t, CostCodeLen); });
      // the distribution must be on file: the cursor goes back to what is missing
      const po::LineRefusal r = po::checkPOLine(rec_);
      if (!r.field.empty()) {
        if (!r.text.empty()) ui::message(r.text, r.title, ui::Icon::Information);
        if (r.field != "=") select(r.field);
        return;
      }
      if (!(line_.Reconciliation == 2 && rt::Decimal(line_.QtyOrdered) == qty_)) rec_.Reconciliation = po::lineReconciliation(rec_);
      if (type_ == "Inventory") {
        rec_.INVQuantity = po::stockingUnits(clip(rec_.ItemID.str()), clip(rec_.UnitName.str()), qty_);
      }
      // the budget is tested before the price file is offered the price: a line sent back by the
      // warning leaves the price file as it was
      if (sys_.POBudgetWarning == 1) {
        const auto t = po::budgetTest(rec_, stored_.committed, stored_.jobID, stored_.costCode);
        if (t.over) {
          WarningBeep();
          if (!OverBudgetContinue(t)) return;
        }
      }
      priceFile();
    }
    line_ = rec_;
    newVendor_ = chosenVendor_;
    furniture().RememberSaved();   // the history key's copy of the line last taken
    response = ui::RequestCompleted;
    close();
  }

  // A price typed for an item: offered to the price record of the vendor the PO goes to (the
  // priority vendor chosen on the line, else the PO's).
  void priceFile() {
    const uint32_t vendor = chosenVendor_ ? chosenVendor_ : vendor_;
    if (!vendor || price_.isZero()) return;
    const std::string item = clip(rec_.ItemID.str());
    const auto p = po::itemPricing(item, vendor);
    if (!p.item || (p.vendorPrice && p.price.rounded(5) == price_.rounded(5))) return;
    const std::string unit = clip(rec_.UnitName.str()).empty() ? std::string("Unit") : clip(rec_.UnitName.str());
    const std::string text = "$" + price_.normalized().toPlainString();
    const std::string from = "|from Vendor (" + std::to_string(vendor) + ") " + vendorName(vendor) + " in the Item Price File?";
    const std::string q = p.vendorPrice ? "Would you like to change the price for Item " + item + " to " + text + " per " + unit + from +
                                              "|The currently stored price is $" + p.price.normalized().toPlainString() + " per " + unit + "."
                                        : "Would you like to save this price for Item " + item + " of " + text + " per " + unit + from;
    if (ui::message(q, "Save Unit Price?", ui::Icon::Question, "&Yes|&No", 1) == 1 && po::storeVendorPrice(item, vendor, clip(rec_.UnitName.str()), price_))
      ui::message(p.vendorPrice ? "The price change has been saved." : "The price has been saved.", "Success", ui::Icon::Tick);
  }

  PODetailRecord& line_;
  PODetailRecord rec_;
  uint32_t vendor_;
  po::Commitment stored_;
  uint32_t& newVendor_;
  uint32_t chosenVendor_ = 0;
  int req_;
  bool viewOnly_ = false, vendorPriceFound_ = false, canada_ = false, gst_ = false, pst_ = false, text_ = false;
  SystemsRecord sys_;
  po::DistributionTexts dist_;
  std::string changeOrderText_;
  // A detail type chosen: the fields of the other detail types are emptied.
  void typeChosen() {
    win["?Type"].update();
    if (type_ != "G/L Account") rec_.Account = std::string();
    if (type_ != "Job") {
      rec_.JobID = rec_.CostCode = rec_.ChangeOrder = std::string();
      rec_.ChangeOrderDetailID = 0;
    }
    if (type_ != "Equipment") rec_.EquipmentID = rec_.CostCategory = std::string();
    shape();
  }
  std::string type_;
  rt::Decimal qty_, price_, minimum_;
  rt::Decimal takenQty_, agreedNegative_;   // the quantity last taken, and a negative one agreed to
  std::vector<po::PriorityVendor> prioRows_;
  po::PriorityVendor prioCur_;
  ui::VectorSource<po::PriorityVendor> prioSrc_{prioRows_, prioCur_};
  std::unique_ptr<ui::Browse> prio_;
};

}  // namespace

bool LineDialog(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly,
                const SystemsRecord& company) {
  LineForm f(line, req, vendor, stored, newVendor, viewOnly, company);
  return f.Run() == ui::RequestCompleted;
}

}  // namespace twkap::po_form
