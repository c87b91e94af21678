// "Invoice Line Item Detail": one distribution line of a batch invoice, keyed for speed from the
// numeric keypad. The rules of the line are in line_rules; this is the window over them, shared by
// its files: line_form.cpp the frame (the window, the new line, the layout by kind of line, the
// amounts, OK); keys.cpp the keypad, Enter, F2 and history keys; distribution.cpp the job, cost
// code, change order, account, equipment and cost category with their lookups and the names beside
// them; inventory.cpp the item, its units, location and area; serial_number.cpp the serial number of
// a serialized item and the "Inserting a Serial Number" dialog.
#pragma once

#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"

namespace twkap::line_form {

using vendor_ui::text;
namespace inv = invoices;

class LineForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit LineForm(int req);

  // --- the keys (keys.cpp)
  ui::Level TakeWindowEvent() override;
  ui::Level TakeEvent() override;
  ui::Level TakeSelected() override;
  bool enterOn(const std::string& eq);
  void enterKeys();
  void recall(const std::string& eq);

  ui::Level Init() override;

  const APDetBRecord& line() const { return line_; }

 private:
  // --- the frame (line_form.cpp)
  void prime();
  std::string firstField() const;
  void layout();
  void quantityAccepted();
  void money(bool amountTyped);
  void total();
  void ok();
  static std::string fieldOf(inv::LineField f);
  static APDetBRecord& last();

  // --- the distribution (distribution.cpp)
  void wireDistribution();
  void describeAll();
  void jobAccepted();
  void costCodeAccepted();
  void changeOrderAccepted();
  void lookupChangeOrder();
  void lookupFirst();
  void keepNamed();
  bool costCodeOnFile() const;
  void lookupEquipment();
  void lookupCostCategory();
  void lookupCostCode();

  // --- inventory (inventory.cpp)
  void wireInventory();
  void itemAccepted();
  void fillUnits();

  // --- the serial number (serial_number.cpp)
  void wireSerial();
  bool serialized() const { return line_.DetailType.str() == "Inventory" && inv::itemSerialized(line_.ItemID.str()); }
  void serialLayout();

  APDetBRecord line_;
  std::string dist1_, dist2_, dist3_, dist4_, localUnit_, serialNo_, picked_;
  uint8_t gst_ = 0, pst_ = 0, taxableAtOpen_ = 0;
  rt::Decimal totalAtOpen_;
  bool meterShown_ = false, costCodeEnter_ = false, useChangeOrders_ = false;
  std::string typeShown_;   // the detail type the window is laid out for
  inv::WindowPrompts prompts_;
  AsRead named_;   // the line's job and budget line as the form took them (or opened with them)
};

}  // namespace twkap::line_form
