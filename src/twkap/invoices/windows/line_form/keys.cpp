// The keys of "Invoice Line Item Detail", for entry from the numeric keypad: F10 is OK, Enter on an
// empty leading field ends the form and in the cost code completes it, F2 opens a field's lookup, the
// keypad digits choose the kind of line and type a cost type's letter, and the history key recalls
// the last line.
#include <algorithm>
#include <iterator>

#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/windows/line_form/line_form.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "ui/keys.h"

namespace twkap::line_form {

// F10 is OK.
ui::Level LineForm::TakeWindowEvent() {
  if (event() == ui::Event::AlertKey && keyCode() == ui::F10Key) {
    press("?OK");
    return ui::Level::Notify;
  }
  return ModuleWindow::TakeWindowEvent();
}
// Enter on an empty leading field ends the form; Enter in the cost code completes it with M. Taken
// before the field navigation, which otherwise moves on.
ui::Level LineForm::TakeEvent() {
  if (event() == ui::Event::AlertKey && keyCode() == ui::EnterKey && field("?APDB:DetailType")) {
    // Enter moves on from a chosen kind of line; with none chosen it ends the form
    win["?APDB:DetailType"].update();
    if (rt::clip(line_.DetailType.str()).empty()) press("?Cancel");
    else furniture().MoveFocus(1);
    return ui::Level::Notify;
  }
  if (event() == ui::Event::AlertKey && keyCode() == ui::EnterKey && enterOn(field())) return ui::Level::Notify;
  return ModuleWindow::TakeEvent();
}
// A leading field left empty ends the form when the field after it gets the focus: the cost code
// without a job, the cost category without equipment, the quantity of an account line without an
// account.
ui::Level LineForm::TakeSelected() {
  if (request == ui::InsertRecord || request == ui::ChangeRecord) {
    const std::string t = line_.DetailType.str();
    const bool leave = (field("?APDB:CostCode") && t == "Job" && rt::clip(line_.JobID.str()).empty()) ||
                       (field("?APDB:CostCategory") && t == "Equipment" && rt::clip(line_.EquipmentID.str()).empty()) ||
                       (field("?APDB:Quantity") && t == "G/L Account" && rt::clip(line_.ControlAccount.str()).empty());
    if (leave) {
      LineFlags().ReinsertLine = 0;
      close(ui::RequestCancelled);
      return ui::Level::Notify;
    }
    if (field("?APDB:CostCode")) {
      JobField = line_.JobID;
      ReportFilter = "UpdateAPDetail";
      costCodeEnter_ = false;
    } else if (field("?APDB:CostCategory")) {
      EquipField = line_.EquipmentID;
    }
  }
  return ModuleWindow::TakeSelected();
}
bool LineForm::enterOn(const std::string& eq) {
  static const char* leading[] = {"?APDB:JobID", "?APDB:ControlAccount", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:CostCode"};
  const bool mine = std::any_of(std::begin(leading), std::end(leading), [&](const char* l) { return rt::lower(eq) == rt::lower(l); });
  if (!mine) return false;
  ui::Control& c = win[eq];
  c.update();
  const bool code = rt::lower(eq) == "?apdb:costcode";
  if (rt::clip(c.value()).empty()) {
    LineFlags().ReinsertLine = 0;
    close(ui::RequestCancelled);
    return true;
  }
  if (!code) {
    // Enter moves on as Tab does, after the field's own handling.
    const std::string e = rt::lower(eq);
    press(eq);
    select(e == "?apdb:jobid" ? "?APDB:CostCode" : e == "?apdb:equipmentid" ? "?APDB:CostCategory"
           : e == "?apdb:itemid" ? "?APDB:LocationID" : "?APDB:Quantity");
    return true;
  }
  line_.CostCode = completeCostCodeOnFile(line_.JobID.str(), line_.CostCode.str(),
                                          [](const std::string& t) { return inv::completeCostCodeOnEnter(t, CostCodeLen); });
  c.display();
  costCodeEnter_ = true;
  press(eq);
  return true;
}
void LineForm::enterKeys() {
  for (const char* eq : {"?APDB:JobID", "?APDB:ControlAccount", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:CostCode"})
    win[eq].alert(ui::EnterKey);
  // F2 in a field opens its lookup
  const std::pair<const char*, const char*> lookups[] = {
      {"?APDB:JobID", "?LookupItem"},       {"?APDB:ControlAccount", "?LookupItem"}, {"?APDB:EquipmentID", "?LookupItem"},
      {"?APDB:ItemID", "?LookupItem"},      {"?APDB:CostCode", "?LookupLocation"},   {"?APDB:CostCategory", "?LookupLocation"},
      {"?APDB:LocationID", "?LookupLocation"}, {"?APDB:BinID", "?LookupBin"}, {"?APDB:ChangeOrder", "?LookupChangeOrder"}};
  for (const auto& [field, button] : lookups) {
    win[field].alert(ui::F2Key);
    onKey(field, ui::F2Key, [this, b = std::string(button)] { press(b); });
  }
  // keypad digits choose the kind of line: 5 a job, 6 an account, 3 an item, the point equipment
  win["?APDB:DetailType"].alert(ui::EnterKey);
  for (auto [key, type] : {std::pair<int, const char*>{ui::Pad0Key + 5, "Job"}, {ui::Pad0Key + 6, "G/L Account"},
                           {ui::Pad0Key + 3, "Inventory"}, {ui::DecimalPadKey, "Equipment"}}) {
    win["?APDB:DetailType"].alert(key);
    onKey("?APDB:DetailType", key, [this, type] {
      if (request == ui::ViewRecord || (GENERIC && std::string(type) == "Job")) return;
      line_.DetailType = type;
      win["?APDB:DetailType"].display();
      press("?APDB:DetailType");
    });
  }
  // Ctrl with a keypad digit types a cost type's letter in the cost code
  for (auto [key, letter] : {std::pair<int, char>{ui::Pad0Key + 1, 'L'}, {ui::Pad0Key + 2, 'M'}, {ui::Pad0Key + 3, 'S'},
                             {ui::Pad0Key + 6, 'G'}, {ui::Pad0Key + 9, 'B'}, {ui::DecimalPadKey, 'E'}}) {
    win["?APDB:CostCode"].alert(ui::CtrlKey | key);
    onKey("?APDB:CostCode", ui::CtrlKey | key, [this, letter] {
      ui::Control& c = win["?APDB:CostCode"];
      c.update();
      line_.CostCode = rt::clip(line_.CostCode.str()) + letter;
      c.display();
    });
  }
  // the history key also recalls the last line's detail type and check boxes
  for (const char* eq : {"?APDB:DetailType", "?APDB:Taxable", "?APDB:ApplyShipping"}) {
    win[eq].alert(ui::HistoryKey2);
    onKey(eq, ui::HistoryKey2, [this, f = std::string(eq)] { recall(f); });
  }
}
void LineForm::recall(const std::string& eq) {
  if (request == ui::ViewRecord || !last().InvoiceID) return;
  if (eq == "?APDB:DetailType") {
    line_.DetailType = last().DetailType;
    win[eq].display();
    press(eq);
    return;
  }
  if (eq == "?APDB:Taxable") line_.Taxable = last().Taxable;
  else line_.ApplyShipping = last().ApplyShipping;
  win[eq].display();
}
}  // namespace twkap::line_form
