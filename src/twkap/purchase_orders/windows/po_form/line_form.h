// The purchase order's line form, shared by its two files: line_form.cpp builds the window and
// takes the item, quantity, price, priority vendors and the line itself; line_form_distribution.cpp
// takes the job, cost code, change order, account, equipment and their lookups.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "twkap/purchase_orders/windows/po_form/po_form.h"

namespace twkap::po_form {

class LineForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `newVendor`: the vendor chosen from the priority vendors, handed back when OK completes.
  LineForm(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly,
           const SystemsRecord& company);

  ui::Level Init() override;
  // Coming to the unit or the taxable box, the amount follows the quantity and price shown.
  ui::Level TakeSelected() override;

 private:
  // --- the window, the item and the line (line_form.cpp)
  void shape();
  bool showPriority() const { return sys_.POShowPriorityVendors == 1; }
  // The names beside the distribution and the change order's description.
  void describe();
  // A detail type chosen: the fields of the other detail types are emptied.
  void typeChosen();
  // What is typed, taken into the line; in Canada mode the GST and PST boxes give the tax code, not
  // the hidden Taxable box (which reads back as taxed by both).
  void readBack();
  void amount();
  // A quantity below zero is asked about once (a return of goods is entered so); Re-enter puts back
  // the quantity the line had and the cursor on it.
  bool negativeQuantityMeant();
  // A quantity below the vendor's minimum order is confirmed or re-entered.
  bool confirmQuantity();
  // The item lookup: every item, or (when the PO's vendor has price records) only the vendor's.
  void lookupItem();
  void itemChosen();
  // The units of the line's item in the unit list: its stock unit and its conversions.
  void units();
  // A unit chosen: the vendor's price in that unit, when it has one.
  void unitChosen();
  void refreshPriority();
  // A vendor's price record of the line's item, new or the highlighted one.
  void editPrice(bool add);
  // A vendor chosen from the item's priority vendors becomes the PO's vendor once the line is
  // taken, and prices the line.
  void selectVendor();
  std::string lineRefusalText(const std::string& eq);
  void ok();
  // A price typed for an item: offered to the price record of the vendor the PO goes to (the
  // priority vendor chosen on the line, else the PO's).
  void priceFile();

  // --- the distribution (line_form_distribution.cpp)
  // A change order typed: linked to the detail of the line's cost code under that number.
  void changeOrderTaken();
  void lookupChangeOrder();
  // The stock texts of PO lines: the one chosen becomes the line's text.
  void lookupText();
  // A value typed that is not on file is chosen from its list (`at` places the list, `take` reads
  // the choice back); false when the list was cancelled.
  bool onFileOrChosen(const char* eq, bool onFile, void (*list)(), const std::function<void()>& at, const std::function<void()>& take);
  void accountTaken();
  void equipmentTaken();
  // A cost category must be one of the equipment's; one that is not opens the equipment's list.
  void costCategoryTaken();
  // The lookup buttons of the distribution: the list opens at the line's value; a choice is taken
  // (a cancelled list keeps the value and puts the cursor back on the entry `eq`).
  bool lookupFrom(const char* eq, void (*list)(), const std::function<void()>& at, const std::function<void()>& take);
  void lookupJob();
  void lookupAccount();
  void lookupEquipment();
  void lookupCostCategory();
  void lookupCostCode();
  // On a job line, the item's default cost code when the job has budgeted it.
  void proposeCostCode();
  // A job typed on a job line: open to new transactions, confirmed when inactive, its important notes.
  void jobTaken();
  // The cost code typed: its type letter completed, chosen from the job's budget lines when it is
  // not one of them, refused when inactive; the budget line's subcontractor reminded of or assigned.
  void costCodeTaken();
  // A cost code taken: refused when inactive; the budget line's subcontractor reminded of, or the
  // PO's vendor offered as its subcontractor (`fromList`: chosen from the list of cost codes).
  void costCodeChecks(bool fromList);
  // A cost code typed ends the line's tie to a change order, unless the change-order list just left
  // its choice in `Test`; the number shown follows the tie.
  void linkChangeOrder();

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
  std::string type_;
  rt::Decimal qty_, price_, minimum_;
  rt::Decimal takenQty_, agreedNegative_;   // the quantity last taken, and a negative one agreed to
  std::vector<po::PriorityVendor> prioRows_;
  po::PriorityVendor prioCur_;
  ui::VectorSource<po::PriorityVendor> prioSrc_{prioRows_, prioCur_};
  std::unique_ptr<ui::Browse> prio_;
};

}  // namespace twkap::po_form
