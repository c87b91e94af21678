// The purchase order's line form: the window, item, quantity and price, the priority vendors of the
// item, the budget warning and the line taken.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/on_file.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_form/line_form.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/shared/tax_mode.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::po_form {

LineForm::LineForm(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly,
                   const SystemsRecord& company)
    : ModuleWindow(req == ui::InsertRecord ? "Adding Purchase Order Detail" : req == ui::ViewRecord ? "View Record" : "Changing Purchase Order Detail",
                   "UpdatePODetail"),
      line_(line), rec_(line), vendor_(vendor), stored_(stored), newVendor_(newVendor), req_(req), viewOnly_(viewOnly) {
  newVendor_ = 0;
  win.icon("Po.ico");
  sys_ = company;
  canada_ = canadianTaxes();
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

ui::Level LineForm::Init() {
  const ui::Level l = ModuleWindow::Init();
  shape();
  units();
  refreshPriority();
  if (req_ == ui::ViewRecord || viewOnly_) win["?OK"].disable();
  return l;
}

ui::Level LineForm::TakeSelected() {
  if (field("?POD:UnitName") || field("?POD:Taxable")) amount();
  return ModuleWindow::TakeSelected();
}

void LineForm::shape() {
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

void LineForm::describe() {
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

void LineForm::readBack() {
  win.updateAll();
  if (canada_) rec_.Taxable = invoices::canadianTaxCode(gst_, pst_);
}

void LineForm::amount() {
  if (acceptingAll()) return;
  win["?Quantity"].update();
  win["?UnitPrice"].update();
  if (qty_.isZero() || price_.isZero()) return;
  rec_.TotalAmount = (qty_ * price_).rounded(2);
  win["?POD:TotalAmount"].display();
}

bool LineForm::negativeQuantityMeant() {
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

bool LineForm::confirmQuantity() {
  if (!vendorPriceFound_ || !(qty_ < minimum_)) return true;
  const std::string unit = clip(rec_.UnitName.str());
  if (ui::message("The minimum order quantity from this vendor is " + minimum_.normalized().toPlainString() + " " + unit +
                      ".  Do you wish to continue with your ordered quantity or re-enter the quantity?",
                  "Confirm Quantity", ui::Icon::Exclamation, "&Continue|&Re-enter", 1) == 1)
    return true;
  // re-entered from the minimum: the line is priced at it
  qty_ = minimum_;
  takenQty_ = qty_;
  win["?Quantity"].display();
  amount();
  select("?Quantity");
  return false;
}

void LineForm::lookupItem() {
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

void LineForm::itemChosen() {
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

void LineForm::units() {
  std::vector<std::string> shownUnits, values;
  for (const auto& u : po::itemUnits(clip(rec_.ItemID.str()))) {
    shownUnits.push_back(u.conversion.empty() ? u.unit : u.unit + " " + u.conversion);
    values.push_back(u.unit);
  }
  win["?POD:UnitName"].items(shownUnits, values);
  win["?POD:UnitName"].display();
}

void LineForm::unitChosen() {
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

void LineForm::refreshPriority() {
  const std::string item = clip(rec_.ItemID.str());
  prioRows_ = !text_ ? po::priorityVendors(item) : std::vector<po::PriorityVendor>{};
  PriorityQ() = !text_ ? po::higherPriorityVendors(item, vendor_) : std::vector<po::PriorityVendor>{};
  prioSrc_.reset();
  prio_->resetFromStart();
}

void LineForm::editPrice(bool add) {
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

void LineForm::selectVendor() {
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

// Why OK leaves the line open on the entry the line's check stopped at, named as the form shows it.
std::string LineForm::lineRefusalText(const std::string& eq) {
  const std::string name = win[eq].promptText();
  if (eq == "?POD:Account")
    return name + ": the account \"" + clip(rec_.Account.str()) + "\" is not on file. Type an account on file or choose one from the list.";
  if (eq == "?POD:JobID")
    return name + ": the job \"" + clip(rec_.JobID.str()) + "\" is not on file. Type a job on file or choose one from the list.";
  if (eq == "?POD:CostCode")
    return name + ": the cost code \"" + clip(rec_.CostCode.str()) + "\" is not on file for job \"" + clip(rec_.JobID.str()) +
           "\". Type a cost code of the job or choose one from the list.";
  if (eq == "?Type") return name + ": choose the kind of line.";
  return name + ": this entry is required.";
}

void LineForm::ok() {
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
      else if (r.field != "=") ui::message(lineRefusalText(r.field), "Line Not Taken", ui::Icon::Information);
      if (r.field != "=") select(r.field);
      return;
    }
    if (!(line_.Reconciliation == 2 && rt::Decimal(line_.QtyOrdered) == qty_)) rec_.Reconciliation = po::lineReconciliation(rec_);
    if (type_ == "Inventory") {
      rec_.INVQuantity = po::stockingUnits(clip(rec_.ItemID.str()), clip(rec_.UnitName.str()), qty_);
      rec_.ConversionID = unitConversionOf(clip(rec_.ItemID.str()), clip(rec_.UnitName.str()));
    } else {
      rec_.ConversionID = 0;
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

void LineForm::priceFile() {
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

void LineForm::typeChosen() {
  win["?Type"].update();
  if (type_ != "G/L Account") rec_.Account = std::string();
  if (type_ != "Job") {
    rec_.JobID = rec_.CostCode = rec_.ChangeOrder = std::string();
    rec_.ChangeOrderDetailID = 0;
  }
  if (type_ != "Equipment") rec_.EquipmentID = rec_.CostCategory = std::string();
  shape();
}

bool LineDialog(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly,
                const SystemsRecord& company) {
  LineForm f(line, req, vendor, stored, newVendor, viewOnly, company);
  return f.Run() == ui::RequestCompleted;
}

}  // namespace twkap::po_form
