// "Invoice Line Item Detail": one distribution line of a batch invoice, keyed for speed from the
// numeric keypad. The rules of the line are in line_rules; this is the window over them.
#include <algorithm>
#include <iterator>
#include <memory>

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/job_ids.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/windows/exports.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/keys.h"
#include "ui/services.h"

namespace twkap {

namespace invoices {
// Blank typed text is not turned away here. Nothing matching returns the clipped text, one match
// is taken without a question, and several are offered in a popup menu.
std::string chooseJob(const std::string& typed, bool zeroFill) {
  const auto lines = jobsMatching(typed);
  std::string chosen = rt::clip(typed);
  if (lines.size() == 1) {
    chosen = jobOfLine(lines[0], JobIDLen);
  } else if (lines.size() > 1) {
    std::string menu;
    for (const auto& l : lines) {
      std::string item;
      for (char c : l) {
        // These characters would act as menu syntax in the popup text, so they become blanks, and
        // an ampersand is doubled to show as itself. A line "A&B|C" enters the menu as "A&&B C".
        if (c == '|' || c == '~' || c == '{' || c == '}') c = ' ';
        if (c == '&') item += '&';
        item += c;
      }
      menu += (menu.empty() ? "" : "|") + item;
    }
    const int n = ui::popup(menu);
    // The popup counts its items from 1, so choice 2 is lines[1]; a choice of 0 gives a blank job.
    chosen = n > 0 ? jobOfLine(lines[size_t(n - 1)], JobIDLen) : std::string();
  }
  // A short id is filled with zeros only when that names a job on file; otherwise it stays as typed
  // and the job list opens on it.
  return zeroFill ? completeJobId(chosen) : chosen;
}

std::string jobOnFileOrPicked(const std::string& typed) {
  if (rt::clip(typed).empty()) return {};
  const std::string job = chooseJob(typed);
  // A blank job, as after a cancelled popup, returns at once, so the user is not asked a second
  // time by the job list.
  if (job.empty() || jobOnFile(job)) return job;
  // The browse reads its starting place from the JCH buffer and leaves the chosen job there.
  JCH.clear();
  JCH.JobID = job;
  GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  // The response is read before both globals are cleared on the next line.
  const bool picked = GlobalResponse == ui::RequestCompleted;
  GlobalRequest = GlobalResponse = 0;
  return picked ? rt::clip(JCH.JobID.str()) : std::string();
}
}  // namespace invoices

// One set of flags per thread, through which this form and its caller tell each other how a line
// ended and whether it is held unwritten.
LineFormFlags& LineFlags() {
  thread_local LineFormFlags flags;
  return flags;
}

namespace {

using vendor_ui::text;
namespace inv = invoices;

// Looks a record up through a buffer of its own and copies it out only when found, so into keeps
// its old contents on a miss. The prime callback needs to fill only the fields of the key, since
// the buffer is cleared first.
template <class R, class F>
bool fetchInto(db::Buffer<R>& into, const char* file, const db::Key& key, F prime) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  a.Open();
  b.clear();
  prime(b);
  if (a.TryFetch(key) != db::Level::Benign) return false;
  into = b.rec();
  return true;
}
// A record not on file gives a blank description, so a wrong code shows as an empty text beside
// its field.
template <class R, class F>
std::string describe(const char* file, const db::Key& key, F prime) {
  db::Buffer<R> b(file);
  return fetchInto(b, file, key, prime) ? b.Description.str() : std::string();
}

// These words are stored in DetailType and compared literally all through the form, so a changed
// spelling here must be changed in every comparison too.
const std::vector<std::string> kTypes = {"Job", "G/L Account", "Equipment", "Inventory"};
const std::vector<std::string> kGenericTypes = {"G/L Account", "Inventory", "Equipment"};

// Edits a private copy of the line; the APDB buffer gets it only when OK succeeds. Field handlers
// run when a field is accepted and again under acceptAll, and there acceptingAll() keeps most of
// them from opening lookups or moving the focus. The browse windows exchange values through
// globals such as JobField, EquipField, ReportFilter and Test.
class LineForm : public ModuleWindow<ui::WindowManager> {
 public:
  // Lays out the fields of all four kinds of line at once; layout() then shows those that belong
  // to the current kind.
  explicit LineForm(int req) : ModuleWindow("Invoice Line Item Detail", "UpdateAPDetail") {
    request = req;
    auto& l = line_;
    win.dropList("?APDB:DetailType", "Detail Type", text(l.DetailType)).items(GENERIC ? kGenericTypes : kTypes);
    win.row("?Row1", "");
    win.entry("?APDB:ItemID", "Item ID", text(l.ItemID)).upper();
    win.entry("?APDB:ControlAccount", "G/L Account", text(l.ControlAccount)).upper();
    win.entry("?APDB:EquipmentID", "Equipment ID", text(l.EquipmentID)).upper();
    win.entry("?APDB:JobID", "Job", text(l.JobID)).upper();
    win.button("?LookupItem", "...");
    win.string("?Distribution1", ui::use(dist1_, "@s30"));
    win.end();
    win.row("?Row2", "");
    win.entry("?APDB:CostCode", "Cost Code", text(l.CostCode)).upper();
    win.entry("?APDB:CostCategory", "Cost Category", text(l.CostCategory)).upper();
    win.entry("?APDB:LocationID", "Location", text(l.LocationID)).upper();
    win.button("?LookupLocation", "...");
    win.string("?Distribution2", ui::use(dist2_, "@s30"));
    win.end();
    win.row("?Row3", "");
    win.entry("?APDB:ChangeOrder", "Change Order", text(l.ChangeOrder)).upper();
    win.button("?LookupChangeOrder", "...");
    win.string("?Distribution4", ui::use(dist4_, "@s30"));
    win.end();
    win.row("?Row4", "");
    win.entry("?APDB:BinID", "Area", text(l.BinID)).upper();
    win.entry("?APDB:Meter", "Meter Reading", ui::use(l.Meter, "@n-13.1"));
    win.button("?LookupBin", "...");
    win.string("?Distribution3", ui::use(dist3_, "@s40"));
    win.end();
    win.entry("?APDB:Quantity", "Quantity", ui::use(l.Quantity, "@n-15.4"));
    win.row("?UnitRow", "Unit Name");
    win.entry("?APDB:UnitName", "", text(l.UnitName)).upper();
    win.dropList("?LocalUnitName", "", ui::use(localUnit_, "@s8"));
    win.end();
    win.entry("?APDB:UnitCost", "Unit Cost", ui::use(l.UnitCost, "@n-21.5"));
    win.row("?SerialRow", "Serial Number");
    win.dropList("?SerialList", "", ui::use(picked_, "@s40"));
    win.entry("?SerialNumber", "", ui::use(serialNo_, "@s40")).upper();
    win.end();
    win.entry("?APDB:Amount", "Amount", ui::use(l.Amount, "@n-15.2"));
    win.row();
    win.check("?APDB:Taxable", "Subject to Sales Tax", ui::use(l.Taxable, "@n1"));
    win.check("?LOC:GST", "Subject to GST", ui::use(gst_, "@n1"));
    win.check("?LOC:PST", "Subject to PST", ui::use(pst_, "@n1"));
    win.check("?APDB:ApplyShipping", "Subject to Shipping", ui::use(l.ApplyShipping, "@n1"));
    win.end();
    win.entry("?APDB:TaxAmount", "Tax ", ui::use(l.TaxAmount, "@n-15.2")).readOnly();
    win.entry("?APDB:FreightAmount", "Shipping ", ui::use(l.FreightAmount, "@n-15.2")).readOnly();
    win.entry("?APDB:TotalAmount", "Total Amount", ui::use(l.TotalAmount, "@n-15.2")).readOnly();
    win.entry("?APDB:Description", "Description", text(l.Description));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?Cancel");
    // Lets the caller know that no further line is wanted; the closing itself comes from
    // cancelButton.
    onAccepted("?Cancel", [] { LineFlags().ReinsertLine = 0; });
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?APDB:DetailType", [this] {
      // the fields of the type left behind go with it; the account typed for a G/L line too
      if (!acceptingAll()) {
        // typeShown_ still holds the kind left behind, because layout() has not run yet. Calling
        // layout() earlier would make the two equal and keep the old account.
        if (typeShown_ == "G/L Account" && line_.DetailType.str() != typeShown_) line_.ControlAccount = "";
        inv::keepDetailTypeFields(line_);
        describeAll();
      }
      layout();
      if (!acceptingAll()) select(firstField());
    });
    onAccepted("?APDB:JobID", [this] { jobAccepted(); });
    onAccepted("?APDB:CostCode", [this] { costCodeAccepted(); });
    onAccepted("?APDB:ChangeOrder", [this] { changeOrderAccepted(); });
    onAccepted("?LookupChangeOrder", [this] { lookupChangeOrder(); });
    onAccepted("?APDB:ControlAccount", [this] {
      // Done ahead of the file lookup, which searches for the account as it stands in the line.
      if (!acceptingAll()) line_.ControlAccount = inv::EDITACCOUNTNUM(line_.ControlAccount.str());
      // an account not on file opens the chart of accounts; no choice sends the focus back
      if (!acceptingAll() && !rt::clip(line_.ControlAccount.str()).empty() && !accountOnFile()) {
        GLM.clear();
        GLM.Account = line_.ControlAccount;
        GlobalRequest = ui::SelectRecord;
        BROWSEGLMASTER();
        if (GlobalResponse != ui::RequestCompleted) {
          describeAll();
          return select("?APDB:ControlAccount");
        }
        line_.ControlAccount = GLM.Account;
      }
      // The rule gets a copy it may alter; the altered text goes back into the line only on a
      // refusal.
      std::string a = line_.ControlAccount.str();
      if (!inv::accountAccepted(prompts_, a)) {
        line_.ControlAccount = a;
        win["?APDB:ControlAccount"].display();
        select("?APDB:ControlAccount");
      }
      describeAll();
    });
    onAccepted("?APDB:EquipmentID", [this] {
      std::string e = line_.EquipmentID.str();
      EquipField = e;
      // lookupEquipment runs the equipment rule on the chosen record itself, so returning here
      // avoids asking twice.
      if (!acceptingAll() && !rt::clip(e).empty() && !equipmentOnFile(e)) return lookupEquipment();
      if (!inv::equipmentAccepted(prompts_, e)) {
        line_.EquipmentID = e;
        win["?APDB:EquipmentID"].display();
        select("?APDB:EquipmentID");
      }
      describeAll();
    });
    onAccepted("?APDB:CostCategory", [this] {
      // The cost category list takes its equipment from this global, so it is set before the list
      // can open.
      EquipField = line_.EquipmentID;
      if (!acceptingAll() && !rt::clip(line_.CostCategory.str()).empty() && !costCategoryOnFile()) return lookupCostCategory();
      describeAll();
    });
    onAccepted("?APDB:ItemID", [this] { itemAccepted(); });
    // a location or area not on file opens its list; no choice sends the focus back
    onAccepted("?APDB:LocationID", [this] {
      // JobField carries the location here, not a job.
      JobField = line_.LocationID;
      describeAll();
      if (acceptingAll() || rt::clip(line_.LocationID.str()).empty() || locationOnFile()) return;
      std::string loc = line_.LocationID.str();
      if (!inv::lookupInventoryLocation(loc)) return select("?APDB:LocationID");
      line_.LocationID = loc;
      JobField = line_.LocationID;
      describeAll();
    });
    onAccepted("?APDB:BinID", [this] {
      JobField = line_.LocationID;
      describeAll();
      // An area is found by location and area together, so the same area text under another
      // location counts as not on file.
      if (acceptingAll() || rt::clip(line_.BinID.str()).empty() || binOnFile()) return;
      std::string bin = line_.BinID.str();
      if (!inv::lookupInventoryBin(line_.LocationID.str(), bin)) return select("?APDB:BinID");
      line_.BinID = bin;
      describeAll();
    });
    onAccepted("?LookupItem", [this] { lookupFirst(); });
    onAccepted("?LookupLocation", [this] {
      // One button serves the second row for three kinds of line: cost category, cost code or
      // location. For an account line it is hidden.
      if (line_.DetailType.str() == "Equipment") return lookupCostCategory();
      if (line_.DetailType.str() == "Job") return lookupCostCode();
      if (line_.DetailType.str() != "Inventory") return;
      // A cancelled lookup from the button changes nothing, whereas the field's own handler sends
      // the focus back.
      std::string loc = line_.LocationID.str();
      if (inv::lookupInventoryLocation(loc)) {
        line_.LocationID = loc;
        win["?APDB:LocationID"].display();
        describeAll();
      }
    });
    onAccepted("?LookupBin", [this] {
      std::string bin = line_.BinID.str();
      if (inv::lookupInventoryBin(line_.LocationID.str(), bin)) {
        line_.BinID = bin;
        win["?APDB:BinID"].display();
        describeAll();
      }
    });
    onAccepted("?APDB:Quantity", [this] { quantityAccepted(); });
    onAccepted("?APDB:UnitCost", [this] {
      // Skipped while OK accepts all fields: working from the unit cost again could replace an
      // amount typed by hand. The Amount handler has no such guard.
      if (acceptingAll()) return;
      money(false);
    });
    onAccepted("?APDB:Amount", [this] { money(true); });
    onAccepted("?SerialList", [this] {
      // Only a visible list may supply the number; otherwise accepting the hidden list would
      // overwrite the serial number typed in the entry.
      if (!win["?SerialList"].hidden()) serialNo_ = picked_;
    });
    onAccepted("?LocalUnitName", [this] {
      if (win["?LocalUnitName"].hidden()) return;
      // The list shows units with their factors, but its bound value is the bare unit name, so it
      // can go straight into the line.
      line_.UnitName = localUnit_;
      win["?APDB:UnitName"].display();
      total();
    });
    onAccepted("?SerialNumber", [this] {
      // Tested only once a serial record is linked, because one serial number stands for a single
      // unit, received as 1 or returned as -1. The refusal also drops the link.
      const rt::Decimal q = line_.Quantity;
      if (line_.SerialID && q != rt::Decimal(1) && q != rt::Decimal(-1)) {
        prompts_.beep();
        prompts_.tell("Quantity must be '1' for Serialized Inventory.", "Invalid Quantity");
        line_.SerialID = 0;
        select("?SerialNumber");
      }
    });
  }

  // F10 is OK.
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::AlertKey && keyCode() == ui::F10Key) {
      press("?OK");
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeWindowEvent();
  }
  // Enter on an empty leading field ends the form; Enter in the cost code completes it with M. Taken
  // before the field navigation, which otherwise moves on.
  ui::Level TakeEvent() override {
    if (event() == ui::Event::AlertKey && keyCode() == ui::EnterKey && field("?APDB:DetailType")) {
      // Enter moves on from a chosen kind of line; with none chosen it ends the form
      win["?APDB:DetailType"].update();
      if (rt::clip(line_.DetailType.str()).empty()) press("?Cancel");
      else furniture().MoveFocus(1);
      return ui::Level::Notify;
    }
    // enterOn answers false for fields outside its own list, and their Enter goes on to the base
    // class.
    if (event() == ui::Event::AlertKey && keyCode() == ui::EnterKey && enterOn(field())) return ui::Level::Notify;
    return ModuleWindow::TakeEvent();
  }
  // A leading field left empty ends the form when the field after it gets the focus: the cost code
  // without a job, the cost category without equipment, the quantity of an account line without an
  // account.
  ui::Level TakeSelected() override {
    // Only adding and changing may end this way; a viewed or deleted line with a blank leading
    // field stays open.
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
        // The cost code lookup reads its job and its caller's name from these globals, so they are
        // refreshed each time the field gets the focus.
        JobField = line_.JobID;
        ReportFilter = "UpdateAPDetail";
        // Forgets an earlier Enter, so that leaving the field by Tab does not trigger the jump
        // meant for Enter.
        costCodeEnter_ = false;
      } else if (field("?APDB:CostCategory")) {
        EquipField = line_.EquipmentID;
      }
    }
    return ModuleWindow::TakeSelected();
  }
  bool enterOn(const std::string& eq) {
    // These fields must also have Enter alerted in enterKeys, otherwise the key never arrives here
    // as an alert.
    static const char* leading[] = {"?APDB:JobID", "?APDB:ControlAccount", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:CostCode"};
    const bool mine = std::any_of(std::begin(leading), std::end(leading), [&](const char* l) { return rt::lower(eq) == rt::lower(l); });
    if (!mine) return false;
    ui::Control& c = win[eq];
    // The key comes before the field is accepted, so the text on the screen has to be fetched
    // first; testing the old value could close the form on a field just filled.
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
      // Each leading field has its own next stop; an account line has no second field and goes
      // straight to the quantity.
      select(e == "?apdb:jobid" ? "?APDB:CostCode" : e == "?apdb:equipmentid" ? "?APDB:CostCategory"
             : e == "?apdb:itemid" ? "?APDB:LocationID" : "?APDB:Quantity");
      return true;
    }
    // Enter uses its own completion of the cost code, separate from the one costCodeAccepted
    // applies with the vendor's type.
    line_.CostCode = completeCostCodeOnFile(line_.JobID.str(), line_.CostCode.str(),
                                            [](const std::string& t) { return inv::completeCostCodeOnEnter(t, CostCodeLen); });
    c.display();
    // Set before the press, because costCodeAccepted reads it to choose the next field and then
    // clears it.
    costCodeEnter_ = true;
    press(eq);
    return true;
  }
  void enterKeys() {
    for (const char* eq : {"?APDB:JobID", "?APDB:ControlAccount", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:CostCode"})
      win[eq].alert(ui::EnterKey);
    // F2 in a field opens its lookup
    const std::pair<const char*, const char*> lookups[] = {
        {"?APDB:JobID", "?LookupItem"},       {"?APDB:ControlAccount", "?LookupItem"}, {"?APDB:EquipmentID", "?LookupItem"},
        {"?APDB:ItemID", "?LookupItem"},      {"?APDB:CostCode", "?LookupLocation"},   {"?APDB:CostCategory", "?LookupLocation"},
        {"?APDB:LocationID", "?LookupLocation"}, {"?APDB:BinID", "?LookupBin"}, {"?APDB:ChangeOrder", "?LookupChangeOrder"}};
    for (const auto& [field, button] : lookups) {
      win[field].alert(ui::F2Key);
      // The button's name is captured as a string of its own, since the table it comes from is
      // gone by the time the key is pressed.
      onKey(field, ui::F2Key, [this, b = std::string(button)] { press(b); });
    }
    // keypad digits choose the kind of line: 5 a job, 6 an account, 3 an item, the point equipment
    win["?APDB:DetailType"].alert(ui::EnterKey);
    for (auto [key, type] : {std::pair<int, const char*>{ui::Pad0Key + 5, "Job"}, {ui::Pad0Key + 6, "G/L Account"},
                             {ui::Pad0Key + 3, "Inventory"}, {ui::DecimalPadKey, "Equipment"}}) {
      win["?APDB:DetailType"].alert(key);
      onKey("?APDB:DetailType", key, [this, type] {
        // A generic installation has no job lines, so the keypad 5 is ignored there just as Job is
        // missing from its list.
        if (request == ui::ViewRecord || (GENERIC && std::string(type) == "Job")) return;
        line_.DetailType = type;
        win["?APDB:DetailType"].display();
        // Pressing the field runs its accept handler, so fields of the old kind are dropped and
        // the layout changes as if the kind had been picked from the list.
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
        // The letter is added to the text fetched from the screen: "01-100" and Ctrl with keypad 2
        // give "01-100M".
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
  void recall(const std::string& eq) {
    // An invoice id of 0 means that no line has been saved yet on this thread, so there is nothing
    // to recall.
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

  ui::Level Init() override {
    enterKeys();
    // Read before layout(), which uses it to show or hide the change order row.
    useChangeOrders_ = inv::readSystems().UseChangeOrders != 0;
    LineFlags().SelectTaxAfterLine = 1;
    if (request == ui::InsertRecord) {
      prime();
    } else {
      // A copy, so cancelling leaves the APDB buffer as the caller filled it.
      line_ = APDB.rec();
    }
    // The starting values for the comparison in ok(). They are taken after prime(), so a new line
    // is compared with its defaults.
    taxableAtOpen_ = line_.Taxable;
    totalAtOpen_ = line_.TotalAmount;
    bool g = false, p = false;
    // Splits the one stored Taxable value into the two Canadian boxes. The function fills bools,
    // while the boxes are bound to bytes, hence the temporaries.
    inv::canadianTaxBoxes(line_.Taxable, g, p);
    gst_ = g, pst_ = p;
    serialNo_ = inv::serialNumberOf(line_.SerialID);
    // A held line with a new serial number has no serial record yet, so its number comes back from
    // the flags instead of from the file.
    if (LineFlags().HoldLine && !line_.SerialID && request != ui::InsertRecord) serialNo_ = rt::clip(LineFlags().HeldSerialNo.str());
    // a delete keeps the window's own title
    if (request != ui::DeleteRecord)
      win.title(request == ui::InsertRecord ? "Adding Invoice Detail" : request == ui::ChangeRecord ? "Changing Invoice Detail" : "View Record");
    // OK is disabled too, which leaves Cancel and Help as the working buttons when viewing.
    if (request == ui::ViewRecord)
      for (const auto& c : win.controls())
        if (c->equate() != "?Cancel" && c->equate() != "?Help") c->disable();
    const ui::Level l = ModuleWindow::Init();
    if (l != ui::Level::Benign) return l;
    Open();
    win.alert(ui::F10Key);
    layout();
    // The unit list depends on the item, so a line that already has one must fill it at opening;
    // otherwise itemAccepted does it.
    if (line_.DetailType.str() == "Inventory" && !line_.ItemID.str().empty()) fillUnits();
    // Comes after layout() because for equipment it finds out whether a meter applies and then
    // shows the meter row itself.
    describeAll();
    win.displayAll();
    select(firstField());
    return l;
  }

  const APDetBRecord& line() const { return line_; }

 private:
  // A new line: charged to the invoice's job when it has one, else to the vendor's default account,
  // else to the batch's kind of line; taxable; the invoice's description when the company copies it.
  void prime() {
    // Starts from an empty record so that nothing of the line before, such as its serial link, is
    // carried over.
    line_ = APDetBRecord();
    line_.InvoiceID = APDB.InvoiceID;
    line_.Quantity = rt::Decimal(1);
    line_.Taxable = 1;
    APVendorRecord v;
    if (!rt::clip(APIB.JobID.str()).empty() && !GENERIC) {
      line_.DetailType = "Job";
      line_.JobID = APIB.JobID;
    } else if (inv::readVendor(APIB.VendorID, v) && !rt::clip(v.DefaultAccount.str()).empty()) {
      line_.DetailType = "G/L Account";
      line_.ControlAccount = v.DefaultAccount;
    } else {
      // A batch without a default kind falls back to Job.
      line_.DetailType = APB.DefaultDetailType.str().empty() ? "Job" : APB.DefaultDetailType.str();
    }
    // Overrides the batch's kind as well; an account already taken from the vendor stays in the
    // line.
    if (GENERIC) line_.DetailType = "G/L Account";
    if (inv::readSystems().CopyInvoiceDescription == 1) line_.Description = APIB.Description;
  }
  // A blank or unknown kind also leads to the job field. lookupFirst presses the field named here
  // after a choice, so the answer must match the field shown in the first row.
  std::string firstField() const {
    const std::string t = line_.DetailType.str();
    return t == "Inventory" ? "?APDB:ItemID" : t == "G/L Account" ? "?APDB:ControlAccount" : t == "Equipment" ? "?APDB:EquipmentID" : "?APDB:JobID";
  }
  bool serialized() const { return line_.DetailType.str() == "Inventory" && inv::itemSerialized(line_.ItemID.str()); }

  void layout() {
    const std::string t = line_.DetailType.str();
    // Remembered for the detail type handler, which compares it with the next choice.
    typeShown_ = t;
    const bool job = t == "Job", gl = t == "G/L Account", eq = t == "Equipment", in = t == "Inventory";
    win["?APDB:ItemID"].hide(!in);
    win["?APDB:ControlAccount"].hide(!gl);
    win["?APDB:EquipmentID"].hide(!eq);
    win["?APDB:JobID"].hide(!job);
    win["?LookupItem"].hide(false);
    win["?APDB:CostCode"].hide(!job);
    win["?APDB:CostCategory"].hide(!eq);
    win["?APDB:LocationID"].hide(!in);
    win["?LookupLocation"].hide(gl);
    win["?Row2"].hide(gl);
    // The change order row needs both a job line and the company's setting.
    win["?Row3"].hide(!job || !useChangeOrders_);
    win["?APDB:BinID"].hide(!in);
    win["?LookupBin"].hide(!in);
    win["?APDB:Meter"].hide(!eq || !meterShown_);
    // The row holds the area of an inventory line and the meter of an equipment line, so it stays
    // visible while either is shown.
    win["?Row4"].hide(!in && !(eq && meterShown_));
    // An inventory line picks its unit from the item's list; the other kinds use the plain entry.
    win["?LocalUnitName"].hide(!in);
    win["?APDB:UnitName"].hide(in);
    const bool canada = canadianTaxes();
    // The single tax box and the pair for GST and PST replace each other.
    win["?APDB:Taxable"].hide(canada);
    win["?LOC:GST"].hide(!canada);
    win["?LOC:PST"].hide(!canada);
    serialLayout();
  }
  void serialLayout() {
    const bool s = serialized();
    // A quantity of -1 offers the serial numbers in stock to pick from; with other quantities of a
    // serialized item the number is typed.
    const bool pick = s && rt::Decimal(line_.Quantity) == rt::Decimal(-1);
    win["?SerialRow"].hide(!s);
    win["?SerialList"].hide(!pick);
    win["?SerialNumber"].hide(!s || pick);
    if (pick) {
      std::vector<std::string> numbers;
      for (const auto& st : inv::stockSerials(line_.ItemID.str())) numbers.push_back(st.serialNo);
      win["?SerialList"].items(numbers);
    }
    // A line that is no longer serialized must lose its number and link, or both would be saved
    // with an item they do not belong to.
    if (!s) {
      serialNo_.clear();
      line_.SerialID = 0;
    }
  }

  // Looks up the texts beside the fields, and changes the line on the way: the unit name comes
  // from the cost record, and a missing change order number is filled in from its id. Call it
  // after any change to the kind of line or its codes.
  void describeAll() {
    const std::string t = line_.DetailType.str();
    dist1_ = dist2_ = dist3_ = dist4_ = "";
    // Reset first, since only the equipment branch can turn it on again.
    meterShown_ = false;
    if (t == "Job") {
      db::Buffer<JCHeaderRecord> j("JCHeader");
      if (fetchInto(j, "JCHeader", JCHeaderRecord::KeyJobID, [&](JCHeaderRecord& b) { b.JobID = line_.JobID; })) dist1_ = j.JobName.str();
      db::Buffer<JCCostRecord> c("JCCost");
      if (!line_.CostCode.str().empty() &&
          fetchInto(c, "JCCost", JCCostRecord::KeyRecordID, [&](JCCostRecord& b) {
            b.RecordID = inv::jobCostRecordId(line_.JobID.str(), line_.CostCode.str(), CostCodeLen);
          })) {
        dist2_ = c.Description.str();
        // The unit of the job's cost record wins on each call, so a unit typed for a budgeted code
        // is replaced.
        line_.UnitName = c.UnitName;
      }
      // Two steps are needed: the id names a change order detail, whose COID leads to the header
      // with the description and number.
      if (line_.ChangeOrderID) {
        db::Buffer<JCCODRecord> d("JCCOD");
        db::Buffer<JCCOHRecord> h("JCCOH");
        if (fetchInto(d, "JCCOD", JCCODRecord::KeyCODID, [&](JCCODRecord& b) { b.CODID = line_.ChangeOrderID; }) &&
            fetchInto(h, "JCCOH", JCCOHRecord::KeyCOID, [&](JCCOHRecord& b) { b.COID = d.COID; })) {
          dist4_ = h.Description.str();
          // Filled only when blank, which is the state lookupCostCode leaves after choosing a code
          // together with a change order.
          if (line_.ChangeOrder.str().empty()) line_.ChangeOrder = h.ChangeOrder;
        }
      }
    } else if (t == "G/L Account") {
      dist1_ = describe<GLMasterRecord>("GLMaster", GLMasterRecord::KeyAccount, [&](GLMasterRecord& b) { b.Account = line_.ControlAccount; });
    } else if (t == "Equipment") {
      dist1_ = describe<EQHeaderRecord>("EQHeader", EQHeaderRecord::KeyEquipmentID, [&](EQHeaderRecord& b) { b.EquipmentID = line_.EquipmentID; });
      dist2_ = describe<EQCodeRecord>("EQCode", EQCodeRecord::KeyCategoryID, [&](EQCodeRecord& b) { b.CategoryID = line_.CostCategory; });
      db::Buffer<EQCostRecord> c("EQCost");
      if (fetchInto(c, "EQCost", EQCostRecord::KeyCostCategory, [&](EQCostRecord& b) {
            b.EquipmentID = line_.EquipmentID;
            b.CostCategory = line_.CostCategory;
          })) {
        line_.UnitName = c.UnitName;
        // Only cost types M and B ask for a meter reading.
        meterShown_ = c.TypeCode.str() == "M" || c.TypeCode.str() == "B";
      }
      // Applied here as well as in layout(), because accepting a cost category calls this method
      // without a new layout.
      win["?APDB:Meter"].hide(!meterShown_);
      win["?Row4"].hide(!meterShown_);
    } else if (t == "Inventory") {
      dist1_ = describe<INMasterRecord>("INMaster", INMasterRecord::KeyItemID, [&](INMasterRecord& b) { b.ItemID = line_.ItemID; });
      dist2_ = describe<INLocRecord>("INLoc", INLocRecord::KeyLocationID, [&](INLocRecord& b) { b.LocationID = line_.LocationID; });
      db::Buffer<INBinRecord> bin("INBin");
      if (fetchInto(bin, "INBin", INBinRecord::KeyLocBin, [&](INBinRecord& b) {
            b.LocationID = line_.LocationID;
            b.BinID = line_.BinID;
          }))
        dist3_ = bin.Description.str();
    }
    win.displayAll();
  }

  void jobAccepted() {
    // Nothing is checked again on OK here; checkLineForSave does the checks before the save.
    if (acceptingAll()) return;
    std::string job = inv::jobOnFileOrPicked(line_.JobID.str());
    line_.JobID = job;
    // Nothing on file was chosen, so the field is emptied and keeps the focus.
    if (job.empty()) {
      win.displayAll();
      select("?APDB:JobID");
      return;
    }
    // On a refusal the job goes back into the line as the rule left it; the important notes appear
    // only for an accepted job.
    if (!inv::jobAccepted(prompts_, job)) {
      line_.JobID = job;
      select("?APDB:JobID");
    } else {
      inv::showImportantNotes(prompts_, inv::NoteKind::Job, line_.JobID.str());
    }
    // The cost code lookup that follows must see the new job, not the one that stood here before.
    JobField = line_.JobID;
    ReportFilter = "UpdateAPDetail";
    describeAll();
  }
  void costCodeAccepted() {
    // A vendor of type S changes how a typed cost code is completed.
    const bool sub = [&] {
      db::Buffer<APVendorRecord> v("APVendor");
      return fetchInto(v, "APVendor", APVendorRecord::KeyVendorID, [&](APVendorRecord& b) { b.VendorID = APIB.VendorID; }) &&
             v.Type.str() == "S";
    }();
    // Under OK the code is taken as it stands, so completion cannot alter a code the user has
    // already seen.
    std::string code = acceptingAll() ? line_.CostCode.str()
                                      : completeCostCodeOnFile(line_.JobID.str(), line_.CostCode.str(), [sub](const std::string& t) {
                                          return inv::completeCostCode(t, CostCodeLen, sub);
                                        });
    // Stored before the test below, because costCodeOnFile reads the code from the line.
    line_.CostCode = code;
    // a code the job has not budgeted opens the job's cost codes
    if (!acceptingAll() && !rt::clip(code).empty() && !costCodeOnFile()) return lookupCostCode();
    if (!inv::costCodeAccepted(prompts_, line_.JobID.str(), code, APIB.VendorID)) {
      line_.CostCode = code;
      win["?APDB:CostCode"].display();
      select("?APDB:CostCode");
      return;
    }
    describeAll();
    if (!acceptingAll()) inv::showImportantNotes(prompts_, inv::NoteKind::CostCode, line_.JobID.str(), line_.CostCode.str());
    // After Enter the focus skips the change order when it is already filled, and goes to the
    // quantity.
    if (costCodeEnter_ && !acceptingAll()) select(line_.ChangeOrder.str().empty() ? "?APDB:ChangeOrder" : "?APDB:Quantity");
    costCodeEnter_ = false;
  }
  void changeOrderAccepted() {
    if (acceptingAll()) return;
    if (line_.ChangeOrder.str().empty()) {
      // The id goes with the text; left behind, it would make describeAll fill the number in
      // again.
      line_.ChangeOrderID = 0;
      describeAll();
      return;
    }
    if (line_.JobID.str().empty()) {
      prompts_.tell("Please select a job before entering a change order.", "No Job Selected");
      return;
    }
    // Without a cost code the typed number cannot be matched, so the list opens; its choice
    // supplies the code too.
    if (rt::clip(line_.CostCode.str()).empty()) return press("?LookupChangeOrder");
    line_.ChangeOrderID = inv::changeOrderFor(prompts_, line_.JobID.str(), line_.CostCode.str(), line_.ChangeOrder.str());
    // An id of 0 means no change order was found, so the text is cleared to keep the two in step.
    if (!line_.ChangeOrderID) line_.ChangeOrder = "";
    describeAll();
  }
  // The job's change orders: the one chosen gives the line its change order and cost code.
  void lookupChangeOrder() {
    if (request == ui::ViewRecord) return;
    if (rt::clip(line_.JobID.str()).empty()) {
      prompts_.tell("Please select a job before entering a change order.", "No Job Selected");
      return;
    }
    // Test carries the current id in and the chosen id out; 0 on return means nothing was chosen.
    Test = int32_t(line_.ChangeOrderID);
    JobField = line_.JobID;
    AccountField = "";
    LOOKUPCHANGEORDER();
    if (Test == 0) return select("?APDB:ChangeOrder");
    line_.ChangeOrderID = uint32_t(Test);
    // On return JobField holds the change order number and ReportFilter the cost code, no longer
    // what was passed in.
    line_.ChangeOrder = JobField.str();
    const std::string code = rt::clip(ReportFilter.str()).substr(0, 14);
    // A blank code from the list keeps the one already in the line.
    if (!code.empty()) line_.CostCode = code;
    inv::vendorPreferenceReminder(prompts_, line_.JobID.str(), line_.CostCode.str(), APIB.VendorID);
    describeAll();
    select("?APDB:ChangeOrder");
  }
  // Fills the line from the item in layers: location and area, then description, unit and cost
  // from the item, then unit and price from this vendor's record if there is one. An item not on
  // file leaves the line unchanged.
  void itemAccepted() {
    if (acceptingAll()) return;
    db::Buffer<INMasterRecord> m("INMaster");
    if (!fetchInto(m, "INMaster", INMasterRecord::KeyItemID, [&](INMasterRecord& b) { b.ItemID = line_.ItemID; })) return;
    inv::showImportantNotes(prompts_, inv::NoteKind::Item, "", line_.ItemID.str());
    if (!m.DefaultLocation.str().empty()) {
      line_.LocationID = m.DefaultLocation;
      // The default area is used only together with the default location, since an area belongs to
      // a location.
      if (!m.DefaultBin.str().empty()) line_.BinID = m.DefaultBin;
    }
    if (m.Serialized) {
      const rt::Decimal q = line_.Quantity;
      // A serialized item is entered one unit at a time: a quantity of 5 becomes 1, while -1
      // stays.
      if (q != rt::Decimal(1) && q != rt::Decimal(-1)) line_.Quantity = rt::Decimal(1);
    }
    line_.Description = m.Description;
    line_.UnitName = m.StockUnit;
    line_.UnitCost = rt::Decimal(m.Cost);
    db::Buffer<INVendorRecord> v("INVendor");
    if (fetchInto(v, "INVendor", INVendorRecord::KeyItemVendor, [&](INVendorRecord& b) {
          b.ItemID = line_.ItemID;
          b.VendorID = APIB.VendorID;
        })) {
      // Replaces the item's own unit and cost. Both are taken together, because the price is per
      // the vendor's unit.
      line_.UnitName = v.UnitName;
      line_.UnitCost = rt::Decimal(v.Price);
    }
    localUnit_ = line_.UnitName.str();
    fillUnits();
    // The unit cost has just been replaced, so the amount must follow it.
    money(false);
    // Comes after the quantity may have been corrected, since its sign decides between picking and
    // typing the number.
    serialLayout();
    describeAll();
  }
  void fillUnits() {
    db::Buffer<INMasterRecord> m("INMaster");
    if (!fetchInto(m, "INMaster", INMasterRecord::KeyItemID, [&](INMasterRecord& b) { b.ItemID = line_.ItemID; })) return;
    // The two lists run in parallel: the text shown and the unit name kept. The stock unit comes
    // first, without a factor.
    std::vector<std::string> shown{m.StockUnit.str()}, values{m.StockUnit.str()};
    db::Buffer<INCnvrtRecord> c("INCnvrt");
    db::Access<INCnvrtRecord> a(c);
    a.Open();
    c.clear();
    c.ItemID = line_.ItemID;
    // The range takes its item from the buffer, so ItemID must be set before it.
    a.SetRange(INCnvrtRecord::KeyItemUnit, 1);
    while (a.TryNext() == db::Level::Benign) {
      // The factor is shown without trailing zeros: a unit BOX with factor 2.5 reads "BOX  (2.5)".
      shown.push_back(c.UnitName.str() + "  (" + rt::Decimal::fromDouble(c.Factor, 6).normalized().toPlainString() + ")");
      values.push_back(c.UnitName.str());
    }
    win["?LocalUnitName"].items(shown, values);
    localUnit_ = line_.UnitName.str();
  }
  void quantityAccepted() {
    if (serialized()) {
      rt::Decimal q = line_.Quantity;
      // This check runs even while OK accepts all fields, so a serialized item cannot be passed
      // with a wrong quantity. The rule may correct q, which is then shown.
      if (!inv::serialQuantityAccepted(prompts_, q)) {
        line_.Quantity = q;
        win["?APDB:Quantity"].display();
        select("?APDB:Quantity");
        return;
      }
      serialLayout();
    }
    if (acceptingAll()) return;
    money(false);
    // For an inventory quantity other than 1 the unit cost is the next thing to look at; otherwise
    // the focus is left alone.
    if (line_.DetailType.str() == "Inventory" && rt::Decimal(line_.Quantity) != rt::Decimal(1)) select("?APDB:UnitCost");
  }
  // Quantity, unit cost and amount are adjusted as a set by the line rules. The flag tells them
  // which one was typed, so that a typed amount is not worked out again from the others.
  void money(bool amountTyped) {
    inv::LineMoney m{line_.Quantity, rt::Decimal(line_.UnitCost), line_.Amount};
    if (amountTyped) inv::amountAccepted(m);
    else inv::quantityOrCostAccepted(m);
    line_.Quantity = m.quantity;
    line_.UnitCost = m.unitCost;
    line_.Amount = m.amount;
    total();
  }
  void total() {
    // Tax and shipping are read only in this form but count in the total: 100.00 with tax 8.25 and
    // shipping 5.00 gives 113.25.
    line_.TotalAmount = rt::Decimal(line_.Amount) + rt::Decimal(line_.TaxAmount) + rt::Decimal(line_.FreightAmount);
    win.displayAll();
  }
  void lookupFirst() {
    const std::string t = line_.DetailType.str();
    if (t == "Job" || t == "G/L Account") {
      GlobalRequest = ui::SelectRecord;
      if (t == "Job") BROWSEJCHEADER();
      else BROWSEGLMASTER();
      if (GlobalResponse != ui::RequestCompleted) return;
      if (t == "Job") line_.JobID = JCH.JobID;
      else line_.ControlAccount = GLM.Account;
      win.displayAll();
      // Runs the field's accept handler, so a job or account from the list passes the same checks
      // as a typed one.
      press(firstField());
      return;
    }
    if (t == "Equipment") return lookupEquipment();
    if (t != "Inventory") return;
    std::string item = line_.ItemID.str();
    if (inv::lookupInventoryItem(APIB.VendorID, item)) {
      line_.ItemID = item;
      win["?APDB:ItemID"].display();
      // Called directly, so the item's defaults are filled in at once.
      itemAccepted();
    }
  }

  // ---- equipment and its cost categories, job cost codes
  static bool equipmentOnFile(const std::string& e) {
    db::Buffer<EQHeaderRecord> b("EQHeader");
    return fetchInto(b, "EQHeader", EQHeaderRecord::KeyEquipmentID, [&](EQHeaderRecord& r) { r.EquipmentID = e; });
  }
  bool accountOnFile() const {
    db::Buffer<GLMasterRecord> b("GLMaster");
    return fetchInto(b, "GLMaster", GLMasterRecord::KeyAccount, [&](GLMasterRecord& r) { r.Account = line_.ControlAccount; });
  }
  bool costCodeOnFile() const {
    db::Buffer<JCCostRecord> c("JCCost");
    // Job and cost code are joined into one record id, so the same code under another job is not
    // found by this.
    return fetchInto(c, "JCCost", JCCostRecord::KeyRecordID, [&](JCCostRecord& b) {
      b.RecordID = inv::jobCostRecordId(line_.JobID.str(), line_.CostCode.str(), CostCodeLen);
    });
  }
  bool locationOnFile() const {
    db::Buffer<INLocRecord> b("INLoc");
    return fetchInto(b, "INLoc", INLocRecord::KeyLocationID, [&](INLocRecord& r) { r.LocationID = line_.LocationID; });
  }
  bool binOnFile() const {
    db::Buffer<INBinRecord> b("INBin");
    return fetchInto(b, "INBin", INBinRecord::KeyLocBin, [&](INBinRecord& r) {
      r.LocationID = line_.LocationID;
      r.BinID = line_.BinID;
    });
  }
  bool costCategoryOnFile() const {
    db::Buffer<EQCostRecord> c("EQCost");
    return fetchInto(c, "EQCost", EQCostRecord::KeyCostCategory, [&](EQCostRecord& b) {
      b.EquipmentID = line_.EquipmentID;
      b.CostCategory = line_.CostCategory;
    });
  }
  void lookupEquipment() {
    if (request == ui::ViewRecord) return;
    EQH.clear();
    // The list opens at the equipment already typed.
    EQH.EquipmentID = line_.EquipmentID;
    GlobalRequest = ui::SelectRecord;
    BROWSEEQHEADER();
    if (GlobalResponse != ui::RequestCompleted) return select("?APDB:EquipmentID");
    std::string e = EQH.EquipmentID.str();
    // The rule has to run here because the field's handler returned before reaching it.
    const bool taken = inv::equipmentAccepted(prompts_, e);
    line_.EquipmentID = e;
    EquipField = e;
    describeAll();
    select(taken ? "?APDB:CostCategory" : "?APDB:EquipmentID");
  }
  void lookupCostCategory() {
    if (request == ui::ViewRecord) return;
    EquipField = line_.EquipmentID;
    EQC.clear();
    EQC.EquipmentID = line_.EquipmentID;
    EQC.CostCategory = line_.CostCategory;
    GlobalRequest = ui::SelectRecord;
    BROWSEEQCOST();
    if (GlobalResponse != ui::RequestCompleted) return select("?APDB:CostCategory");
    line_.CostCategory = EQC.CostCategory;
    describeAll();
    // meterShown_ was just set by describeAll for the chosen category, so the two calls must keep
    // this order.
    select(meterShown_ ? "?APDB:Meter" : "?APDB:Quantity");
  }
  void lookupCostCode() {
    if (request == ui::ViewRecord) return;
    JobField = line_.JobID;
    // the batch may leave labor codes out of the list
    ReportFilter = APB.FilterCostCodes == 1 ? "UpdateAPDetailFiltered" : "UpdateAPDetail";
    // Cleared first, so that a value above 0 afterwards can only come from a change order chosen
    // in the list.
    Test = 0;
    GlobalRequest = ui::SelectRecord;
    BROWSEJCCOST();
    if (GlobalResponse != ui::RequestCompleted) return select("?APDB:CostCode");
    line_.CostCode = rt::clip(JCC.EntryMask.str());
    // a change order chosen in the list comes with the code
    line_.ChangeOrderID = Test > 0 ? uint32_t(Test) : 0;
    // Left blank on purpose: the press below leads to describeAll, which fills in the number
    // belonging to the new id.
    line_.ChangeOrder = "";
    win["?APDB:CostCode"].display();
    press("?APDB:CostCode");
    select("?APDB:Quantity");
  }

  // The order matters: fields are accepted, the line is checked as a whole, then it is written or
  // held, and only then are the flags, buffers and history updated. Each failure returns before
  // the form closes.
  void ok() {
    LineFlags().SelectTaxAfterLine = 1;
    if (request == ui::ViewRecord) {
      close(ui::RequestCancelled);
      return;
    }
    if (request == ui::DeleteRecord) {
      if (prompts_.ask("Are you sure you want to delete this line item?", "Confirm Delete", "&Yes|&No", 2) != 1) return;
      // A held line is not removed from the file here; the flags tell the invoice form to drop it.
      if (LineFlags().HoldLine) {   // the invoice form drops the line itself
        LineFlags().LineSaved = 1;
        LineFlags().LineTaxChanged = 1;
        close(ui::RequestCompleted);
        return;
      }
      // If the deletion does not go through, the form stays open and no flag is set.
      if (!inv::deleteLine(prompts_, line_.DetailID)) return;
      LineFlags().LineSaved = 1;
      LineFlags().LineTaxChanged = 1;
      close(ui::RequestCompleted);
      return;
    }
    // Runs the field handlers once more, so a value still being typed is taken into the line.
    if (!acceptAll()) return;
    inv::LineContext ctx;
    ctx.warnOverBudget = APB.WarnOverBudget != 0;
    ctx.canada = canadianTaxes();
    ctx.gst = gst_ != 0;
    ctx.pst = pst_ != 0;
    ctx.serialNo = serialNo_;
    const inv::LineField f = inv::checkLineForSave(prompts_, line_, ctx);
    if (f != inv::LineField::None) {
      // Shown again before the focus moves, since the check works on the line itself and may have
      // changed it.
      win.displayAll();
      select(fieldOf(f));
      return;
    }
    auto& flags = LineFlags();
    if (flags.HoldLine) {
      // handed back unwritten: a serial number already on file is linked, a new one waits for the invoice's save
      flags.HeldSerialNo = "";
      if (line_.DetailType.str() == "Inventory" && inv::itemSerialized(line_.ItemID.str())) {
        // The typed number is kept in the flags as well, because a new one has no record to link
        // to yet.
        line_.SerialID = inv::findSerial(serialNo_);
        flags.HeldSerialNo = rt::clip(serialNo_);
      }
    } else if (!inv::saveLine(prompts_, line_, request == ui::InsertRecord, serialNo_)) {
      return;
    }
    flags.LineSaved = 1;
    // Compared with the values at opening; the flag is only ever set here, so a change made by an
    // earlier line is not lost.
    if (line_.Taxable != taxableAtOpen_ || rt::Decimal(line_.TotalAmount) != totalAtOpen_) flags.LineTaxChanged = 1;
    // From here on the caller sees the line in APDB, and DecimalVariable hands back its total.
    APDB = line_;
    last() = line_;
    furniture().RememberSaved();   // the history key's copy of every entry
    DecimalVariable = line_.TotalAmount;
    close(ui::RequestCompleted);
  }
  // Translates the rule's answer into the control to focus; an answer not listed leads to the
  // detail type.
  static std::string fieldOf(inv::LineField f) {
    switch (f) {
      case inv::LineField::Account: return "?APDB:ControlAccount";
      case inv::LineField::Equipment: return "?APDB:EquipmentID";
      case inv::LineField::CostCategory: return "?APDB:CostCategory";
      case inv::LineField::Item: return "?APDB:ItemID";
      case inv::LineField::Location: return "?APDB:LocationID";
      case inv::LineField::Area: return "?APDB:BinID";
      case inv::LineField::Quantity: return "?APDB:Quantity";
      case inv::LineField::Job: return "?APDB:JobID";
      case inv::LineField::CostCode: return "?APDB:CostCode";
      case inv::LineField::Amount: return "?APDB:Amount";
      case inv::LineField::Serial: return "?SerialNumber";
      default: return "?APDB:DetailType";
    }
  }
  // Survives from one run of the form to the next on the same thread, which is what lets recall()
  // reach the line saved before.
  static APDetBRecord& last() {
    thread_local APDetBRecord saved;
    return saved;
  }

  APDetBRecord line_;
  // dist1_ to dist4_ are the texts beside the fields, rebuilt by describeAll. picked_ and
  // serialNo_ are kept apart because the list and the entry are bound separately.
  std::string dist1_, dist2_, dist3_, dist4_, localUnit_, serialNo_, picked_;
  uint8_t gst_ = 0, pst_ = 0, taxableAtOpen_ = 0;
  rt::Decimal totalAtOpen_;
  // costCodeEnter_ is true only from Enter in the cost code until costCodeAccepted has chosen the
  // next field or the field gets the focus again.
  bool meterShown_ = false, costCodeEnter_ = false, useChangeOrders_ = false;
  std::string typeShown_;   // the detail type the window is laid out for
  inv::WindowPrompts prompts_;
};

// "Inserting a Serial Number": one serial number, kept between runs; Cancel leaves it blank.
class SerialDialog : public ModuleWindow<ui::WindowManager> {
 public:
  SerialDialog() : ModuleWindow("Inserting a Serial Number", "EditSerialNo") {
    // ModSerialNo serves as both input and output: the number kept there is offered for editing,
    // and OK writes the new one back.
    number_ = LineFlags().ModSerialNo.str();
    win.entry("?ModSerialNo", "Serial Number", ui::use(number_, "@s40")).upper();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?OK", [this] {
      LineFlags().ModSerialNo = number_;
      close(ui::RequestCompleted);
    });
    onAccepted("?Cancel", [this] {
      // Blanking the number drops the one kept before, so after a cancel the caller finds none.
      LineFlags().ModSerialNo = "";
      close(ui::RequestCancelled);
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign) Open();
    return l;
  }

 private:
  std::string number_;
};

}  // namespace

void UpdateAPDetail() {
  // The request is taken before the form is built, because Init and the handlers depend on it from
  // the start; the result goes back only after the window has closed.
  const int req = takeRequest();
  LineForm f(req);
  giveResponse(f.Run());
}

void EditSerialNo() {
  // The request is taken but not used, since the dialog behaves the same for each one.
  takeRequest();
  SerialDialog d;
  giveResponse(d.Run());
}

// Other modules and the host open the dialog by its procedure name; it is on no menu.
TWKAP_EXPORT("", 0, "Serial Number", EditSerialNo);

}  // namespace twkap
