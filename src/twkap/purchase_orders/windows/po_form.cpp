// The purchase order form: header, ship-to, dates, the lines held in the form until OK, totals and
// taxes; the line form with its item pricing and budget warning; duplication and PO search.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"

namespace twkap {

namespace {

using vendor_ui::decimal;
using vendor_ui::greenBar;
using vendor_ui::shown;
using vendor_ui::text;

std::string money(const rt::Decimal& d, const char* pic) {
  const std::string t = rt::Picture(pic).format(d);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}
std::string clip(const std::string& s) { return rt::clip(s); }

bool canadaMode() {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  return a.TryNext() == db::Level::Benign && b.CanadaMode != 0;
}
double defaultTaxRate() {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  return a.TryNext() == db::Level::Benign ? b.DefaultTaxRate : 0;
}
// The GST prompt: the company's tax abbreviation, two blanks and its rate ("GST  5%").
std::string gstPrompt() {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  if (a.TryNext() != db::Level::Benign) return "GST";
  return rt::clip(b.VATAbbreviation.str()) + "  " + rt::Decimal::fromDouble(b.GSTRate, 4).normalized().toPlainString() + "%";
}
double gstRate() {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  return a.TryNext() == db::Level::Benign ? b.GSTRate : 0;
}
std::string vendorName(uint32_t id) {
  if (!id) return {};
  db::Buffer<APVendorRecord> b("APVendor");
  db::Access<APVendorRecord> a(b);
  a.Open();
  b.clear();
  b.VendorID = id;
  return a.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? clip(b.VendorName.str()) : std::string();
}

// A line of the form with a number of its own while it is not stored.
struct FormLine {
  int64_t key = 0;
  PODetailRecord rec;
  po::Commitment stored;   // what the stored line holds on its budget line (budget test)
};

// ---- dates with their calendar buttons -------------------------------------------------------------

// A date of the PO or of a line: its entry, prompt and calendar button, and the company's setting
// that shows it (0: always shown).
template <class R>
struct DateSpin {
  const char* entry;
  const char* prompt;
  const char* button;
  int32_t R::*field;
  uint8_t SystemsRecord::*shownBy;
};
const std::vector<DateSpin<POMasterRecord>>& poDates() {
  static const std::vector<DateSpin<POMasterRecord>> d = {
      {"?POM:IssueDate", "Issue Date", "?IssueCalendar", &POMasterRecord::IssueDate, nullptr},
      {"?POM:DeliverAfterDate", "Accept Date", "?AcceptCalendar", &POMasterRecord::DeliverAfterDate, &SystemsRecord::POShowAcceptDate},
      {"?POM:DeliveryDate", "Delivery Date", "?DeliveryCalendar", &POMasterRecord::DeliveryDate, &SystemsRecord::POShowDeliveryDate},
      {"?POM:DeadlineDate", "Deadline Date", "?DeadlineCalendar", &POMasterRecord::DeadlineDate, &SystemsRecord::POShowDeadlineDate}};
  return d;
}
const std::vector<DateSpin<PODetailRecord>>& lineDates() {
  static const std::vector<DateSpin<PODetailRecord>> d = {
      {"?POD:DeliverAfterDate", "Accept Date", "?AcceptCalendar", &PODetailRecord::DeliverAfterDate, &SystemsRecord::POShowAcceptDate},
      {"?POD:DeliveryDate", "Delivery Date", "?DeliveryCalendar", &PODetailRecord::DeliveryDate, &SystemsRecord::POShowDeliveryDate},
      {"?POD:DeadlineDate", "Deadline Date", "?DeadlineCalendar", &PODetailRecord::DeadlineDate, &SystemsRecord::POShowDeadlineDate}};
  return d;
}
// The calendar button ("Select a Date") of a date entry: it takes what was typed, shows the
// calendar at that date (today when blank) and a date picked there becomes the entry's.  F2 in the
// date presses it; the window's other date keys come with its furniture.
template <class W>
void calendarButton(W& w, const char* entry, const char* button, int32_t& date) {
  w.win.button(button, "", "Select a Date").icon("calendar.ico");
  w.furniture().SetCalendarButton(entry, button);
  w.onAccepted(button, [&w, entry, &date] {
    w.win[entry].update();
    if (const int chosen = ui::calendar(date ? date : rt::today(), "Select a Date")) date = chosen;
    w.win[entry].display();
    w.select(entry);
  });
}
// Lays the dates out, each beside its calendar button.
template <class W, class R>
void dateSpins(W& w, R& rec, const std::vector<DateSpin<R>>& dates) {
  for (const auto& d : dates) {
    w.win.row(std::string(d.entry) + "Row", "");
    w.win.entry(d.entry, d.prompt, ui::use(rec.*d.field, "@d1b"));
    calendarButton(w, d.entry, d.button, rec.*d.field);
    w.win.end();
  }
}
// Hides the dates the company does not use (and every date when `all`).
template <class W, class R>
void hideDates(W& w, const std::vector<DateSpin<R>>& dates, const SystemsRecord& sys, bool all = false) {
  for (const auto& d : dates) {
    const bool hidden = all || (d.shownBy && sys.*d.shownBy == 0);
    for (const std::string& eq : {std::string(d.entry) + "Row", std::string(d.entry), std::string(d.button)}) w.win[eq].hide(hidden);
  }
}

// ---- over budget -------------------------------------------------------------------------------

class OverBudgetWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit OverBudgetWindow(const po::BudgetTest& t) : ModuleWindow("Over Budget!", "OverBudgetWarning"), t_(t) {
    win.string("?Text1", shown([] { return std::string("This Purchase Order Item will push the selected Cost Code Over Budget!"); }));
    win.row("", "Job:");
    win.string("?Job", shown([this] { return t_.job; }));
    win.end();
    win.row("", "Cost Code:");
    win.string("?CostCode", shown([this] { return t_.costCode; }));
    win.end();
    auto fig = [&](const char* eq, const char* prompt, const rt::Decimal& v, const char* pic) {
      win.row("", prompt);
      win.string(eq, shown([v, pic] { return money(v, pic); }));
      win.end();
    };
    fig("?Budget", "Current Budget:", t_.budget, "@n14.2");
    fig("?CostToDate", "Cost to Date:", t_.costToDate, "@n-14.2");
    fig("?Committed", "Committed Costs:", t_.committed, "@n-17.2");
    fig("?ThisPO", "This PO:", t_.line, "@n-13.2");
    win.image("?WarningMark", "~exclamation.ico");   // a mark only
    win.line("?TotalRule");
    fig("?Total", "Total:", t_.total, "@n-15.2");
    win.string("?Text2", shown([] {
      return std::string("Select Cancel to make changes to the line item.  Select Continue to ignore this warning and save the line item.");
    }));
    win.buttons();
    win.button("?Continue", "Continue");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?Continue", [this] {
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  po::BudgetTest t_;
};

// ---- small pick lists ------------------------------------------------------------------------------

// A list of rows held in memory to choose one from: the vendor's items, a customer's ship-to
// addresses.  Answers the row chosen (from 0) or -1.
template <class T>
class PickWindow : public ModuleWindow<ui::WindowManager> {
 public:
  struct Column {
    std::string header;
    std::function<std::string(const T&)> text;
    int width;
  };
  PickWindow(const std::string& title, const std::string& procedure, std::vector<T> rows, const std::vector<Column>& columns)
      : ModuleWindow(title, procedure), rows_(std::move(rows)) {
    request = ui::SelectRecord;
    win.list("?Browse:1");
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.end();
    for (std::size_t i = 0; i < rows_.size(); ++i) at_.push_back(int(i));
    src_.field("ROW", [](const int& i) { return std::to_string(1000000 + i); }).order("ROW").identity([](const int& i) { return int64_t(i); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    for (const auto& c : columns) brw_->column("", c.header, shown([this, c] { return c.text(rows_[std::size_t(cur_)]); }), c.width);
    brw_->onPage(greenBar);
    cancelButton("?Close", ui::RequestCancelled);
    onAccepted("?Select", [this] {
      if (!brw_->fetchSelected()) return;
      chosen_ = cur_;
      response = ui::RequestCompleted;
      close();
    });
    onKey("?Browse:1", ui::MouseLeft2, [this] { press("?Select"); });
  }
  int choose() { return Run() == ui::RequestCompleted ? chosen_ : -1; }
  const std::vector<T>& rows() const { return rows_; }

 private:
  std::vector<T> rows_;
  std::vector<int> at_;
  int cur_ = 0, chosen_ = -1;
  ui::VectorSource<int> src_{at_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// Runs a select list; true when a record was chosen (left in its file's buffer).
bool chooseFrom(void (*list)()) {
  GlobalRequest = ui::SelectRecord;
  list();
  const bool chosen = GlobalResponse == ui::RequestCompleted;
  GlobalRequest = GlobalResponse = 0;
  return chosen;
}

// The important notes of a job or an item, one message each, under the bell picture; item notes
// each come after the warning beep.
void showNotes(const std::vector<std::string>& notes, const char* title, bool beepEach = false) {
  for (const auto& n : notes) {
    if (beepEach) WarningBeep();
    ui::pictureMessage(n, title, "~bell.ico");
  }
}

// The module-wide list of the vendors that rank before the PO's vendor for the item of the line
// last priced ("Higher Priority Vendors").
std::vector<po::PriorityVendor>& PriorityQ() {
  static std::vector<po::PriorityVendor> q;
  return q;
}

// ---- the line form -----------------------------------------------------------------------------

// A reaction to a field the user typed in, left out of the window's accept-all pass before OK.
template <class Window>
void onTypedIn(Window& w, const std::string& eq, std::function<void()> fn) {
  w.onAccepted(eq, [&w, fn = std::move(fn)] {
    if (!w.acceptingAll()) fn();
  });
}

bool PriceDialog(INVendorRecord& r, bool add);   // "Item Price", below

// A job on file takes the PO's transactions unless it is closed; an inactive one once the user
// confirms it.
bool jobTakesTransactions(const std::string& job, const po::JobState& j) {
  if (j.closed) {
    WarningBeep();
    ui::message("Job " + job + " is closed to new transactions, please select a different Job ID.", "Job is Closed", ui::Icon::Exclamation);
    return false;
  }
  if (j.active) return true;
  WarningBeep();
  return ui::message("Job " + job + " has been marked 'Inactive', are you sure you want to assign this invoice to this job",
                     "Assign to Inactive Job?", ui::Icon::Question, "&Yes|&No", 1) == 1;
}

class LineForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `newVendor`: the vendor chosen from the priority vendors, handed back when OK completes.
  LineForm(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly = false)
      : ModuleWindow(req == ui::InsertRecord ? "Adding Purchase Order Detail" : req == ui::ViewRecord ? "View Record" : "Changing Purchase Order Detail",
                     "UpdatePODetail"),
        line_(line), rec_(line), vendor_(vendor), stored_(stored), newVendor_(newVendor), req_(req), viewOnly_(viewOnly) {
    newVendor_ = 0;
    win.icon("Po.ico");
    sys_ = readCompanySettings();
    canada_ = canadaMode();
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
          OverBudgetWindow w(t);
          if (w.Run() != ui::RequestCompleted) return;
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

// ---- "Higher Priority Vendors" -------------------------------------------------------------------

class PriorityWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PriorityWindow() : ModuleWindow("Higher Priority Vendors", "BrowsePriorityQ"), rows_(PriorityQ()) {
    win.icon("in.ico");
    win.list("?List");
    win.buttons();
    win.button("?Close", "Close");
    win.end();
    // the queue's rows in their order (by priority)
    src_.numericField("ROW", [](const po::PriorityVendor& v) { return double(v.priority); }).order("ROW");
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    brw_->column("", "Priority", shown([this] { return std::to_string(cur_.priority); }), 30, ui::Align::Right);
    brw_->column("", "Vendor", shown([this] { return std::to_string(cur_.vendor) + " " + cur_.name; }), 160);
    brw_->column("", "Price", shown([this] { return po::itemPriceString(cur_.price, cur_.unit); }), 90);
    brw_->column("", "Min. Order Qty.", shown([this] { return money(cur_.minimum, "@n13"); }), 50, ui::Align::Right);
    brw_->onPage(greenBar);
    cancelButton("?Close", ui::RequestCompleted);
  }
  ui::Level Init() override {
    if (request == ui::SelectRecord) cancelButton("?Close", ui::RequestCancelled);
    return ModuleWindow::Init();
  }

 private:
  std::vector<po::PriorityVendor> rows_;
  po::PriorityVendor cur_;
  ui::VectorSource<po::PriorityVendor> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- a note of the PO ----------------------------------------------------------------------------

class NoteWindow : public ModuleWindow<ui::WindowManager> {
 public:
  NoteWindow(std::string& heading, std::string& text) : ModuleWindow("Purchase Order Note", "UpdatePONote"), heading_(heading), text_(text) {
    win.entry("?Heading", "Heading", ui::use(heading_, "@s20"));
    win.text("?Note", "Note", ui::use(text_, "@s1000"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      win.updateAll();
      if (rt::clip(text_).empty()) {
        select("?Note");
        return;
      }
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  std::string& heading_;
  std::string& text_;
};

// A vendor's price of an item ("Item Price"), stored on OK.
class PriceWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PriceWindow(INVendorRecord& r, bool add)
      : ModuleWindow(add ? "Adding an Item Price" : "Changing an Item Price", "UPDATEINVENDOR"), r_(r), add_(add) {
    price_ = rt::Decimal(r_.Price).rounded(5);
    win.string("?INV:ItemID", shown([this] { return "Item " + clip(r_.ItemID.str()); }));
    win.entry("?INV:VendorID", "Vendor", ui::use(r_.VendorID, "@n_6b"));
    win.entry("?INV:Priority", "Priority", ui::use(r_.Priority, "@n3"));
    win.entry("?INV:VendorCatalogID", "Vendor Catalog", text(r_.VendorCatalogID));
    win.entry("?INV:UnitName", "Unit", text(r_.UnitName));
    win.entry("?Price", "Price", ui::use(price_, "@n-15.5"));
    win.entry("?INV:MinimumOrder", "Minimum Order", decimal(r_.MinimumOrder, "@n-15.4"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      win.updateAll();
      if (vendorName(r_.VendorID).empty()) {
        select("?INV:VendorID");
        return;
      }
      r_.Price = price_;
      if (!po::storePriceRecord(r_, add_)) return;
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  INVendorRecord& r_;
  bool add_;
  rt::Decimal price_;
};

bool PriceDialog(INVendorRecord& r, bool add) {
  PriceWindow w(r, add);
  return w.Run() == ui::RequestCompleted;
}

class ShipToWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ShipToWindow(POMasterRecord& h) : ModuleWindow("Shipping Information", "EnterShipToAddress"), h_(h) {
    win.entry("?POM:ShipToName", "Name", text(h_.ShipToName));
    win.entry("?POM:ShipToAddress1", "Address", text(h_.ShipToAddress1));
    win.entry("?POM:ShipToAddress2", "", text(h_.ShipToAddress2));
    win.row("", "City, State, Zip");
    win.entry("?POM:ShipToCity", "", text(h_.ShipToCity));
    win.entry("?POM:ShipToState", "", text(h_.ShipToState));
    win.entry("?POM:ShipToZip", "", text(h_.ShipToZip));
    win.end();
    win.entry("?POM:ShipToContact", "Contact", text(h_.ShipToContact));
    win.entry("?POM:ShipToInstructions", "Instructions", text(h_.ShipToInstructions));
    // the carrier takes 10 of the field's 20 characters here (the PO form's own entry takes 20); a
    // longer one typed on the form stays whole while it is not changed here
    ui::Use via = ui::use([this] { return rt::cutChars(h_.ShipVia.str(), 10); }, [this](const std::string& t) {
      if (rt::clip(t) != rt::clip(rt::cutChars(h_.ShipVia.str(), 10))) h_.ShipVia = rt::cutChars(t, 10);
      return true;
    });
    via.picture = "@s10";
    win.entry("?POM:ShipVia", "Ship Via", via);
    win.buttons();
    win.button("?OK", "OK");
    win.end();
    onAccepted("?OK", [this] {
      win.updateAll();
      response = ui::RequestCompleted;
      close();
    });
  }
  // The close box keeps what was typed, as OK does: the dialog has nothing to cancel.
  ui::Level TakeCloseEvent() override {
    win.updateAll();
    response = ui::RequestCompleted;
    return ModuleWindow::TakeCloseEvent();
  }

 private:
  POMasterRecord& h_;
};

bool ShipToDialog(POMasterRecord& h) {
  ShipToWindow w(h);
  return w.Run() == ui::RequestCompleted;
}

bool NoteDialog(std::string& heading, std::string& text) {
  NoteWindow w(heading, text);
  return w.Run() == ui::RequestCompleted;
}

// ---- the PO form ------------------------------------------------------------------------------

class POForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `older`: the older form "UpdatePOMasterSaved", the same form without the Project entry.
  POForm(int req, bool older) : ModuleWindow("Update the POMaster File", older ? "UpdatePOMasterSaved" : "UpdatePOMaster"), req_(req), older_(older) {
    canada_ = canadaMode();
    win.icon("Po.ico");
    win.row();
    win.group("?VendorGroup", "Vendor Information");
    win.row();
    win.entry("?EnteredVendor", "Vendor ID", ui::use(enteredVendor_, "@s10"));
    win.button("?LookupVendor", "", "Choose the vendor").icon("Lookup.ico");
    win.end();
    win.dropList("?LocalVendorName", "", ui::use(vendorPick_)).width(150);
    win.row("?PhoneRow", "Phone");
    win.string("?APV:Phone", shown([this] { return phone_; }));
    win.end();
    win.row("?FaxRow", "Fax");
    win.string("?APV:Fax", shown([this] { return fax_; }));
    win.end();
    win.row();
    win.button("?MoreVendorInfo", "&More Vendor Info");
    win.button("?Envelope", "Envelope / Label");
    win.end();
    win.entry("?POM:Terms", "Terms", text(h_.Terms));
    win.end();
    win.group("?ShipGroup", "Ship To");
    win.dropList("?POM:ShipToType", "Type", text(h_.ShipToType)).items(GENERIC ? std::vector<std::string>{"Vendor", "Customer", "Company", "Other"} : std::vector<std::string>{"Job", "Vendor", "Customer", "Company", "Other"});
    win.button("?ShipToButton", "&Edit Shipping Information");
    win.row();
    win.entry("?POM:ShipToJob", "Job", text(h_.ShipToJob)).tip("Ship To Job");
    win.button("?LookupShipToJob", "", "Choose the job").icon("Lookup.ico");
    win.end();
    win.row();
    win.entry("?POM:ShipToVendor", "Vendor", ui::use(h_.ShipToVendor, "@n_6b")).tip("Ship To Vendor");
    win.button("?LookupShipToVendor", "", "Choose the vendor").icon("Lookup.ico");
    win.end();
    win.row();
    win.entry("?POM:ShipToCustomer", "Customer", ui::use(h_.ShipToCustomer, "@n_6b")).tip("Ship To Customer");
    win.button("?LookupShipToCustomer", "", "Choose the customer").icon("Lookup.ico");
    win.button("?Alternate", "Alternate");
    win.end();
    win.string("?POM:ShipToName", shown([this] { return clip(h_.ShipToName.str()); }));
    win.string("?POM:ShipToAddress1", shown([this] { return clip(h_.ShipToAddress1.str()); }));
    win.string("?POM:ShipToAddress2", shown([this] { return clip(h_.ShipToAddress2.str()); }));
    win.string("?CityStateZipString", shown([this] { return po::cityStateZip(h_.ShipToCity.str(), h_.ShipToState.str(), h_.ShipToZip.str()); }));
    win.end();
    win.group("?MiscGroup", "Miscellaneous");
    win.entry("?POM:PONumber", "PO Number", text(h_.PONumber));
    dateSpins(*this, h_, poDates());
    win.row();
    win.entry("?POM:DefaultJob", "Default Job", text(h_.DefaultJob)).width(50);   // room for its ten characters
    win.button("?LookupDefaultJob", "", "Choose the default job").icon("Lookup.ico");
    win.end();
    if (!older_) win.entry("?POM:ShipToProvince", "Project", text(h_.ShipToProvince));
    win.dropCombo("?POM:PreparedBy", "Purch. Agent", text(h_.PreparedBy));
    win.entry("?POM:FOB", "FOB", text(h_.FOB));
    win.entry("?POM:ShipVia", "Ship Via", text(h_.ShipVia));
    win.check("?POM:Taxable", "Taxable", ui::use(h_.Taxable, "@n1"));
    win.check("?LOC:GST", "Subject to GST", ui::use(gst_));
    win.check("?LOC:PST", "Subject to PST", ui::use(pst_));
    win.end();
    win.end();
    win.sheet("?Sheet");
    win.tab("?LineTab", "Line Item Detail");
    win.list("?Lines");
    win.row();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?MoveBottom", "\u21a7", "Move the line to the bottom").icon("vsmovend.ico");
    win.button("?MoveDown", "\u2193", "Move the line down").icon("vsmovedn.ico");
    win.button("?MoveUp", "\u2191", "Move the line up").icon("vsmoveup.ico");
    win.button("?MoveTop", "\u21a5", "Move the line to the top").icon("vsmovebg.ico");
    win.button("?Import", "Import");
    win.end();
    win.end();
    win.tab("?ReconTab", "Reconciliation");
    win.list("?Invoices");
    win.end();
    win.tab("?AttachTab", "Attachments");
    win.prompt("?DropPrompt", "Use the Insert button or Drag files from Explorer");
    win.row();
    win.list("?Attachments");
    win.image("?Image").hide();
    win.region("?AttachmentClickRegion").hide();
    win.end();
    win.row();
    win.button("?Attach", "&Add");
    win.button("?ChangeAttachment", "&Change");
    win.button("?DeleteAttachment", "&Delete");
    win.button("?OpenAttachment", "Open");
    win.end();
    win.end();
    win.tab("?NotesTab", "Notes");
    win.list("?Notes");
    win.row();
    win.button("?SendTo", "", "Send List Contents to ...").icon("sendto.ico");
    win.button("?AddNote", "&Add");
    win.button("?ChangeNote", "&Change");
    win.button("?DeleteNote", "&Delete");
    win.button("?TagNote", "&Tag");
    win.button("?UntagAll", "&Untag all");
    win.button("?TagAll", "Tag &all");
    win.button("?PrintNotes", "&Print");
    win.end();
    win.end();
    win.end();
    win.group(canada_ ? "?TotalGroupCanada" : "?TotalGroup", "Totaling");
    win.row("", "Subtotal");
    win.string("?POM:PreTaxAmount", shown([this] { return money(h_.PreTaxAmount.value(), "@n-14.2"); }));
    win.end();
    if (canada_) {
      win.row("", gstPrompt());
      win.entry("?POM:DiscountAmount", "", decimal(h_.DiscountAmount, "@n-14.2b"));
      win.end();
      win.row("", "PST");
      win.dropList("?POM:CheckNo", "", text(h_.CheckNo)).items({"None", "AB", "BC", "MB", "NB", "NL", "NT", "NS", "NU", "ON", "PE", "QC", "SK", "YT"});
      win.entry("?POM:OtherCharges", "", decimal(h_.OtherCharges, "@n-14.2b"));
      win.end();
    } else {
      win.row("", "Tax");
      // the rate is kept whole: one worked out from a typed tax amount has more places than it
      // shows, and only a rate typed anew replaces it
      ui::Use rate = ui::use(taxRate_, "@n7.3~%~b");
      rate.set = [get = rate.get, set = rate.set](const std::string& t) { return t == get() || set(t); };
      win.entry("?TaxRate", "", rate);
      win.entry("?POM:TaxAmount", "", decimal(h_.TaxAmount, "@n-14.2b"));
      win.end();
      win.row("", "Shipping");
      win.entry("?POM:FreightAmount", "", decimal(h_.FreightAmount, "@n-14.2b"));
      win.end();
    }
    win.line("?TotalLine");
    win.row("", "Total");
    win.string("?POM:POAmount", shown([this] { return money(h_.POAmount.value(), "@n-14.2"); }));
    win.end();
    win.end();
    win.buttons();
    win.button("?Print", "&Print Purchase Order");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();

    src_.field("SEQ", [this](const FormLine& l) { return std::to_string(1000000 + position(l.key)); }).order("SEQ").identity([](const FormLine& l) {
      return l.key;
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Lines"], src_);
    brw_->column("", "ID", shown([this] { return po::lineShown(cur_.rec).id; }), 60);
    brw_->column("", "Description", shown([this] { return po::lineShown(cur_.rec).description; }), 200);
    brw_->column("", "Quantity", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.QtyOrdered.value(), "@n-12.4b"); }), 50, ui::Align::Right);
    brw_->column("", "Unit Price", shown([this] { return cur_.rec.TextFlag ? std::string() : money(rt::Decimal::fromDouble(cur_.rec.UnitPrice, 4), "@n-13.4b"); }), 55, ui::Align::Right);
    brw_->column("", "Total", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.TotalAmount.value(), "@n-13.2b"); }), 55, ui::Align::Right);
    brw_->onPage(greenBar);

    invSrc_.field("ID", [](const po::ReconcilingInvoice& r) { return std::to_string(1000000000 + r.inv.InvoiceID); }).order("ID").identity([](const po::ReconcilingInvoice& r) {
      return int64_t(r.inv.InvoiceID);
    });
    inv_ = std::make_unique<ui::Browse>(*this, win["?Invoices"], invSrc_);
    inv_->column("", "Invoice #", shown([this] { return invCur_.inv.InvoiceNo.str(); }), 100);
    inv_->column("", "Date", shown([this] { return rt::Picture("@d1").format(static_cast<long long>(invCur_.inv.InvoiceDate)); }), 45);
    inv_->column("", "Quantity Reconciled", shown([this] { return money(invCur_.quantity, "@n-13.2"); }), 70, ui::Align::Right);
    inv_->column("", "Amount Reconciled", shown([this] { return money(invCur_.amount, "@n-15.2"); }), 70, ui::Align::Right);
    inv_->onPage(greenBar);
    imgSrc_.field("ID", [](const ImagesRecord& r) { return std::to_string(1000000000 + r.RecordID); }).order("ID").identity([](const ImagesRecord& r) {
      return int64_t(r.RecordID);
    });
    // a click on a column header sorts the attachments by it (the other lists keep their order)
    imgSrc_.field("IMG:Caption", [](const ImagesRecord& r) { return r.Caption.str(); })
        .numericField("IMG:FileDate", [](const ImagesRecord& r) { return double(r.FileDate); })
        .field("IMG:ImageType", [](const ImagesRecord& r) { return r.ImageType.str(); });
    img_ = std::make_unique<ui::Browse>(*this, win["?Attachments"], imgSrc_);
    img_->onPage(greenBar);
    img_->column("IMG:Caption", "Description", shown([this] { return imgCur_.Caption.str(); }), 140);
    img_->column("IMG:FileDate", "Date", shown([this] { return rt::Picture("@d01b").format(static_cast<long long>(imgCur_.FileDate)); }), 45);
    img_->column("IMG:ImageType", "Type", shown([this] { return imgCur_.ImageType.str(); }), 40);
    noteSrc_.field("ID", [](const NotesRecord& r) { return std::to_string(1000000000 + r.RecordID); }).order("ID").identity([](const NotesRecord& r) {
      return int64_t(r.RecordID);
    });
    note_ = std::make_unique<ui::Browse>(*this, win["?Notes"], noteSrc_);
    note_->onPage(greenBar);
    // the tag mark with its icon: "~checkon.ico" tagged, "~checkoff.ico" not
    note_->column("", "", shown([this] { return noteTagged(noteCur_.RecordID) ? std::string("*") : std::string(); }), 12).iconOnly = true;
    note_->icons({"~checkoff.ico", "~checkon.ico"});
    note_->onRow([this](ui::Row& row) { row.cells[0].icon = TagIcon(noteTagged(noteCur_.RecordID)); });
    note_->column("", "Date", shown([this] { return rt::Picture("@d1b").format(static_cast<long long>(noteCur_.Date)); }), 45);
    note_->column("", "Heading", shown([this] { return noteCur_.Heading.str(); }), 80);
    note_->column("", "Note", shown([this] { return noteCur_.Note.str(); }), 200);

    cancelButton("?Cancel");
    onAccepted("?Attach", [this] { attach({}); });
    onAccepted("?OpenAttachment", [this] {
      if (!img_->fetchSelected()) return;
      OpenWithAssociatedProgram(imgCur_.FileName.str(), [](const std::string& p) { return ui::openDocument(p); },
                                [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
    });
    onAccepted("?AttachmentClickRegion", [this] { press("?OpenAttachment"); });
    onNewSelection("?Attachments", [this] { preview(); });
    onAccepted("?ChangeAttachment", [this] {
      if (viewOnly_ || !img_->fetchSelected()) return;
      IMG = imgCur_;
      GlobalRequest = ui::ChangeRecord;
      UPDATEIMAGES();
      GlobalRequest = GlobalResponse = 0;
      loadTabs();
    });
    onAccepted("?Alternate", [this] { alternateShipTo(); });
    onAccepted("?LocalVendorName", [this] {
      win["?LocalVendorName"].update();
      enteredVendor_ = vendorPick_;
      win["?EnteredVendor"].display();
      vendorTyped();
    });
    onAccepted("?DeleteAttachment", [this] {
      if (viewOnly_ || !img_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1) return;
      removeVendorAttachment(imgCur_.RecordID, attachmentFolder(readCompanySettings()));
      loadTabs();
    });
    onAccepted("?AddNote", [this] { addNote(); });
    onAccepted("?SendTo", [this] {
      if (notes_.empty()) return;
      sendListContents(*note_, "Notes for PO " + clip(h_.PONumber.str()) + " to Vendor (" + std::to_string(h_.VendorID) + ") " + vendorName_, false);
    });
    onAccepted("?Envelope", [this] {
      APVendorRecord v;
      if (!h_.VendorID || !invoices::readVendor(h_.VendorID, v)) return;
      // the vendor's envelope as the other vendor windows print it, the vendor named to it
      const std::string filter = ReportFilter.str();
      ReportFilter = "APVendor  " + std::to_string(h_.VendorID);
      printVendorEnvelope(v);
      ReportFilter = filter;
    });
    for (const char* box : {"?LOC:GST", "?LOC:PST"})
      onAccepted(box, [this, box] {
        win[box].update();
        h_.Taxable = invoices::canadianTaxCode(gst_, pst_);
        totals();
      });
    onAccepted("?ChangeNote", [this] { changeNote(); });
    onKey("?Notes", ui::MouseLeft2, [this] { press("?ChangeNote"); });
    onAccepted("?TagNote", [this] { tagNote(); });
    onKey("?Notes", ui::SpaceKey, [this] { tagNote(); });
    // a click in the tag column tags or untags the note clicked
    win["?Notes"].alert(ui::MouseLeft);
    onKey("?Notes", ui::MouseLeft, [this] {
      if (note_->mouseRow() > 0 && note_->mouseColumn() == 1) tagNote();
    });
    onAccepted("?PrintNotes", [this] {
      // the PO's tagged notes, or all of them; the filters are left as they were
      if (!h_.POID) return;
      const std::string job = JobField.str(), filter = ReportFilter.str();
      JobField = "PO";
      ReportFilter = std::to_string(h_.POID);
      LIMITPRINTNOTES();
      JobField = job;
      ReportFilter = filter;
      GlobalResponse = 0;
    });
    onAccepted("?UntagAll", [this] {
      untagAllNotes();
      reloadNotes();
    });
    onAccepted("?TagAll", [this] {
      win.busy(true);
      untagAllNotes();
      for (const auto& n : notes_) toggleNoteTag(n.RecordID);
      win.busy(false);
      reloadNotes();
    });
    onAccepted("?MoreVendorInfo", [this] { moreVendorInfo(); });
    onAccepted("?POM:DefaultJob", [this] {
      if (!acceptingAll()) defaultJobTaken(false);
    });
    onAccepted("?LookupDefaultJob", [this] { defaultJobTaken(true); });
    onAccepted("?POM:PONumber", [this] {
      win["?POM:PONumber"].update();
      const std::string n = clip(h_.PONumber.str());
      if (!po::warnDuplicatePONumbers() || !po::poWithNumber(n, h_.POID)) return;
      WarningBeep();
      if (ui::message("Purchase Order Number " + n + " has already been entered.||Re-enter the Purchase Order number?", "Duplicate PO Number Warning",
                      ui::Icon::Exclamation, "&Yes|&No", 1) == 1) {
        h_.PONumber = std::string();
        win["?POM:PONumber"].display();
        select("?POM:PONumber");
      }
    });
    onAccepted("?POM:ShipToType", [this] {
      win["?POM:ShipToType"].update();
      shipToShape();
      const std::string t = clip(h_.ShipToType.str());
      if (t == "Company") fillShipTo("Company", "");
      if (t == "Other") press("?ShipToButton");
    });
    onAccepted("?ShipToButton", [this] { editShipping(); });
    onAccepted("?POM:PreparedBy", [this] { agentTyped(); });
    win["?POM:PreparedBy"].alert(ui::F2Key);
    onKey("?POM:PreparedBy", ui::F2Key, [this] {
      if (viewOnly_ || !agentEditor(ui::SelectRecord)) return;
      h_.PreparedBy = clip(DPL.StringVal.str());
      win["?POM:PreparedBy"].display();
    });
    for (const char* type : {"Job", "Vendor", "Customer"}) {
      const std::string t = type;
      onAccepted("?POM:ShipTo" + t, [this, t] {
        if (!acceptingAll()) shipToTyped(t);
      });
      onAccepted("?LookupShipTo" + t, [this, t] { shipToLookup(t); });
    }
    onAccepted("?DeleteNote", [this] {
      if (viewOnly_ || !note_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1) return;
      po::deletePONote(noteCur_.RecordID);
      loadTabs();
    });
    onAccepted("?OK", [this] { save(); });
    // Print saves the PO and then prints it alone
    onAccepted("?Print", [this] {
      printAfterSave_ = true;
      save();
      printAfterSave_ = false;
      GLO.PrintPreview = 1;
    });
    // the right button on Print offers the preview or the printer
    win["?Print"].alert(ui::MouseRight);
    onKey("?Print", ui::MouseRight, [this] {
      const int item = ui::popup(kPrintMenu);
      if (item == 2) GLO.PrintPreview = 0;
      if (item == 1 || item == 2) press("?Print");
    });
    onAccepted("?Import", [] { notAvailableYet("Importing purchase order lines"); });
    onAccepted("?LookupVendor", [this] { lookupVendor(); });
    onAccepted("?EnteredVendor", [this] { vendorTyped(); });
    onAccepted("?Insert", [this] { editLine(ui::InsertRecord); });
    onAccepted("?Change", [this] { editLine(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { deleteLine(); });
    onAccepted("?MoveUp", [this] { moveLine(po::Move::Up); });
    onAccepted("?MoveDown", [this] { moveLine(po::Move::Down); });
    onAccepted("?MoveTop", [this] { moveLine(po::Move::Top); });
    onAccepted("?MoveBottom", [this] { moveLine(po::Move::Bottom); });
    onAccepted("?POM:Taxable", [this] {
      win["?POM:Taxable"].update();
      for (auto& l : lines_) l.rec.Taxable = h_.Taxable;
      totals();
    });
    if (!canada_) {
      onAccepted("?TaxRate", [this] {
        win["?TaxRate"].update();
        h_.TaxRate = taxRate_.toDouble();
        totals();
      });
      onAccepted("?POM:TaxAmount", [this] {
        win["?POM:TaxAmount"].update();
        const auto t = po::totalsOf(h_, records(), false, 0);
        taxRate_ = t.taxableSubtotal.isZero() ? rt::Decimal() : (rt::Decimal(h_.TaxAmount) * rt::Decimal(100) / t.taxableSubtotal).rounded(kRatePlaces);
        h_.TaxRate = taxRate_.toDouble();
        h_.POAmount = t.preTax + rt::Decimal(h_.TaxAmount) + rt::Decimal(h_.FreightAmount);
        win.displayAll();
      });
      onAccepted("?POM:FreightAmount", [this] {
        win["?POM:FreightAmount"].update();
        totals();
      });
    } else {
      onAccepted("?POM:CheckNo", [this] {
        win["?POM:CheckNo"].update();
        totals();
      });
      // a typed GST amount counts in the total until the next refresh puts the rate's amount back
      onAccepted("?POM:DiscountAmount", [this] {
        if (acceptingAll()) return;
        win["?POM:DiscountAmount"].update();
        h_.POAmount = rt::Decimal(h_.PreTaxAmount) + rt::Decimal(h_.DiscountAmount) + rt::Decimal(h_.OtherCharges);
        win.displayAll();
      });
    }
    onKey("?Lines", ui::MouseLeft2, [this] { press("?Change"); });
    // Delete on a list (and a double-click on the attachments) acts through its button while it can
    // be pressed; a PO only to be viewed has no list buttons
    for (auto [list, del] : {std::pair{"?Lines", "?Delete"}, std::pair{"?Attachments", "?DeleteAttachment"}, std::pair{"?Notes", "?DeleteNote"}}) {
      const std::string button = del;
      onKey(list, ui::DeleteKey, [this, button] {
        if (req_ != ui::ViewRecord && !win[button].disabled()) press(button);
      });
    }
    onKey("?Attachments", ui::MouseLeft2, [this] {
      if (req_ != ui::ViewRecord && !win["?ChangeAttachment"].disabled()) press("?ChangeAttachment");
    });
    // Tab in the lines list changes the highlighted line, or adds one to an empty list
    win["?Lines"].alert(ui::TabKey);
    onKey("?Lines", ui::TabKey, [this] { press(lines_.empty() ? "?Insert" : "?Change"); });
    // F2 in a field opens its list
    for (auto [field, button] : {std::pair{"?EnteredVendor", "?LookupVendor"}, std::pair{"?POM:ShipToJob", "?LookupShipToJob"},
                                 std::pair{"?POM:ShipToVendor", "?LookupShipToVendor"}, std::pair{"?POM:ShipToCustomer", "?LookupShipToCustomer"},
                                 std::pair{"?POM:DefaultJob", "?LookupDefaultJob"}}) {
      win[field].alert(ui::F2Key);
      const std::string b = button;
      onKey(field, ui::F2Key, [this, b] { press(b); });
    }
  }

  ui::Level Kill() override {
    untagAllNotes();
    return ModuleWindow::Kill();
  }
  ui::Level Init() override {
    untagAllNotes();
    for (int k : {int(ui::InsertKey), ui::AltKey | 'I'}) win.alert(k);
    viewOnly_ = req_ == ui::ViewRecord || (req_ == ui::ChangeRecord && po_ui::MOD().ViewOnly);
    // a stored PO is read as it stands now; one another workstation deleted meanwhile is not opened
    POMasterRecord stored;
    const bool found = req_ == ui::InsertRecord || po::readPO(POM.POID, stored);
    if (found && req_ != ui::InsertRecord) POM = stored;
    prime();
    const ui::Level l = ModuleWindow::Init();
    if (!found && l == ui::Level::Benign) return ui::Level::Fatal;   // cancelled, the window never shown
    // without job cost the Project takes the Default Job's place (the older form shows neither)
    win["?POM:DefaultJob"].hide(GENERIC != 0);
    win["?LookupDefaultJob"].hide(GENERIC != 0);
    shipToShape();
    if (!older_) win["?POM:ShipToProvince"].hide(GENERIC == 0);
    // Canada mode: GST and PST boxes in place of Taxable
    win["?POM:Taxable"].hide(canada_);
    win["?LOC:GST"].hide(!canada_);
    win["?LOC:PST"].hide(!canada_);
    // the dates the company does not use are hidden
    {
      hideDates(*this, poDates(), readCompanySettings());
    }
    // a user without the right to change PO numbers keeps a stored PO's number
    if (req_ != ui::InsertRecord && !changePONumbersRight()) win["?POM:PONumber"].disable();
    if (viewOnly_) {
      win["?OK"].disable();
      for (const char* b : {"?Insert", "?Change", "?Delete", "?MoveUp", "?MoveDown", "?MoveTop", "?MoveBottom", "?LookupVendor", "?LocalVendorName"})
        win[b].disable();
      // a PO only to be looked at shows its lines in the line form, without its OK
      if (req_ == ui::ChangeRecord) win["?Change"].enable();
    }
    vendorList();
    win["?POM:PreparedBy"].items(po::purchasingAgents());
    // a PO an invoice reconciles keeps its vendor
    if (h_.Reconciled != 0)
      for (const char* b : {"?EnteredVendor", "?LocalVendorName", "?LookupVendor"}) win[b].disable();
    return l;
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) {
      src_.reset();
      brw_->resetFromStart();
      totals();
      loadTabs();
    }
    if (event() == ui::Event::Sized && img_ && !images_.empty()) preview();
    if (event() == ui::Event::Dropped) {
      if (win["?Sheet"].choice() == kAttachmentsTab && !droppedFiles().empty()) attach(droppedFiles());
      return ui::Level::Notify;
    }
    // Insert or Alt+I adds on the tab showing: a line, attachments or a note
    if (event() == ui::Event::AlertKey && (keyCode() == ui::InsertKey || keyCode() == (ui::AltKey | 'I'))) {
      static const char* const add[] = {"?Insert", "", "?Attach", "?AddNote"};
      const int tab = win["?Sheet"].choice();
      if (tab >= 1 && tab <= 4 && *add[tab - 1]) press(add[tab - 1]);
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeWindowEvent();
  }
  ui::Level TakeNewSelection() override {
    const ui::Level l = ModuleWindow::TakeNewSelection();
    if (field("?Sheet")) win.acceptDrops(win["?Sheet"].choice() == kAttachmentsTab);
    return l;
  }
  // The purchasing agents' list is the drop list the suite's list editor works on.
  ui::Level TakeSelected() override {
    if (field("?POM:PreparedBy")) ReportFilter = std::string(po::kPurchasingAgentList);
    else if (field("?LookupVendor")) ReportFilter = "";
    return ModuleWindow::TakeSelected();
  }

  const POMasterRecord& saved() const { return h_; }

 private:
  void prime() {
    lines_.clear();
    if (req_ == ui::InsertRecord) {
      // a repeated insert starts with the vendor of the PO just saved
      const uint32_t lastVendor = h_.VendorID;
      h_ = POMasterRecord();
      APVendorRecord v;
      if (lastVendor && invoices::readVendor(lastVendor, v)) {
        h_.VendorID = lastVendor;
        h_.Terms = rt::cutChars(clip(v.DueTerms.str()), 15);
      }
      h_.Taxable = 1;
      h_.IssueDate = rt::today();
      h_.PreparedDate = rt::today();
      // no ship-to type until the user chooses one: choosing "Company" then brings its address
      h_.TaxRate = defaultTaxRate();
      if (canada_) {
        const SystemsRecord sys = readCompanySettings();
        h_.CheckNo = clip(sys.Province.str()).empty() ? sys.State.str() : sys.Province.str();
      }
      h_.PreparedBy = po::purchasingAgentOf(UserID.str());
      po::ensurePurchasingAgent(h_.PreparedBy.str(), UserID.str(), rt::today());
      proposed_ = po::autoNumbering() ? po::proposedPONumber() : 0;
      if (proposed_) h_.PONumber = std::to_string(proposed_);
      win.title(std::string("Adding a Purchase Order"));
    } else {
      h_ = POM;
      if (h_.IssueDate == 0) h_.IssueDate = rt::today();
      for (const auto& l : po::linesOf(h_.POID)) lines_.push_back({++keys_, l, po::commitmentOf(l, h_.Reconciled)});
      openedLines_.clear();
      for (const auto& l : lines_) openedLines_.push_back(l.rec);
      win.title(req_ == ui::ViewRecord ? "View Record" : "Changing a Purchase Order");
    }
    opened_ = h_;
    taxRate_ = rt::Decimal::fromDouble(h_.TaxRate, kRatePlaces);
    enteredVendor_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
    vendorName_ = vendorName(h_.VendorID);
    vendorPhones();
    invoices::canadianTaxBoxes(h_.Taxable, gst_, pst_);
  }

  std::vector<PODetailRecord> records() const {
    std::vector<PODetailRecord> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.rec);
    return out;
  }
  int position(int64_t key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].key == key) return int(i);
    return 0;
  }

  void totals() {
    po::applyTotals(h_, po::totalsOf(h_, records(), canada_, canada_ ? gstRate() : 0), canada_);
    win.displayAll();
  }

  // The reconciliation, attachment and note tabs of a stored PO; a new PO has them once saved.
  void loadTabs() {
    invoices_ = po::invoicesOf(h_.POID);
    images_ = po::attachmentsOf(h_.POID);
    notes_ = po::notesOf(h_.POID);
    for (auto* b : {inv_.get(), img_.get(), note_.get()}) {
      b->source().reset();
      b->resetFromStart();
    }
    // a tab with something in it shows its caption in bold
    captions();
    preview();
    const bool stored = h_.POID != 0 && !viewOnly_;
    for (const char* b : {"?Attach", "?ChangeAttachment", "?DeleteAttachment", "?AddNote", "?ChangeNote", "?DeleteNote"}) win[b].disable(!stored);
    win["?SendTo"].disable(notes_.empty());   // sending needs a note to send
  }

  void vendorPhones() {
    APVendorRecord v;
    const bool found = h_.VendorID && invoices::readVendor(h_.VendorID, v);
    phone_ = found ? clip(v.Phone.str()) : std::string();
    fax_ = found ? clip(v.Fax.str()) : std::string();
  }
  static bool changePONumbersRight() {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    a.Open();
    b.clear();
    b.UserID = UserID.str();
    return a.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && b.ChangePONumbers != 0;
  }

  void captions() {
    const std::pair<const char*, bool> tabs[] = {
        {"?LineTab", !lines_.empty()}, {"?ReconTab", !invoices_.empty()}, {"?AttachTab", !images_.empty()}, {"?NotesTab", !notes_.empty()}};
    for (const auto& [tab, rows] : tabs) {
      auto& c = win[tab];
      c.weight(rows ? 700 : 400);
      c.text(c.text());   // the caption measured again in its weight
    }
  }

  // Files dropped on the Attachments tab (each name whole: a name may hold a comma) or, with none,
  // chosen in the file dialog.  A new PO takes attachments once it is saved.
  void attach(const std::vector<std::string>& dropped) {
    if (viewOnly_) return;
    if (!h_.POID) {
      ui::message("Please save the Purchase Order before attaching files to it.", "Attach?", ui::Icon::Information);
      return;
    }
    const std::vector<std::string> files = filesToAttach(dropped, "this Purchase Order");
    if (files.empty()) return;
    const std::string folder = attachmentFolder(readCompanySettings());
    const std::string setting = attachmentCaptionSetting();
    win.busy(true);
    for (const auto& f : files)
      attachFile("POMaster", h_.POID, f, folder, po::poAttachmentCaption(f, setting, h_.PONumber.str(), h_.VendorID, vendorName_), rt::today(),
                 rt::clock());
    win.busy(false);
    h_.Attachments = 1;
    loadTabs();
    img_->last();
    preview();
  }

  // The picture of the highlighted attachment (its type's picture, or the stored copy of a picture
  // file) fitted into the box beside the list; a click on it opens the attachment.
  void preview() {
    win["?Image"].hide();
    win["?AttachmentClickRegion"].hide();
    if (images_.empty() || !img_->fetchSelected()) return;
    // its type's picture, or the stored copy of a picture file; "~nophoto.gif" when that is gone
    win["?Image"].image(attachmentPicture(imgCur_.ImageType.str(), imgCur_.FileName.str())).unhide();
    if (!previewBox_) {
      const ui::Rect at = win["?Image"].pos();
      previewBox_ = PreviewBox{at.x, at.y, kPreviewWidth, kPreviewHeight};
    }
    // the box grows and shrinks with the window's height
    PreviewBox box = *previewBox_;
    if (isOpen()) {
      const int sheet = win["?Sheet"].pos().h;
      if (!sheetHeight_) sheetHeight_ = sheet;
      box.h = std::max(1, box.h + sheet - sheetHeight_);
    }
    const ui::Rect own = win["?Image"].imageSize();
    const PreviewBox fit = fitAttachmentPreview(own.w, own.h, box);
    if (fit.w > 0 && fit.h > 0) {
      win["?Image"].pos(fit.x, fit.y, fit.w, fit.h);
      win["?AttachmentClickRegion"].pos(fit.x, fit.y, fit.w, fit.h);
    }
    win["?AttachmentClickRegion"].unhide();
  }

  // "Alternate": one of the ship-to customer's other addresses.
  void alternateShipTo() {
    if (viewOnly_) return;
    win["?POM:ShipToCustomer"].update();
    if (!h_.ShipToCustomer) {
      ui::message("Please select a ship-to customer.", "No Customer Selected", ui::Icon::Information);
      select("?POM:ShipToCustomer");
      return;
    }
    PickWindow<po::ShipTo> w("Ship To Addresses", "BROWSEARSHIPTO", po::customerShipTos(h_.ShipToCustomer),
                             {{"Name", [](const po::ShipTo& a) { return a.name; }, 120},
                              {"Address", [](const po::ShipTo& a) { return a.address1; }, 120},
                              {"City", [](const po::ShipTo& a) { return po::cityStateZip(a.city, a.state, a.zip); }, 100}});
    const int at = w.choose();
    if (at < 0) return;
    const po::ShipTo& a = w.rows()[std::size_t(at)];
    h_.ShipToName = rt::cutChars(a.name, 40);
    h_.ShipToAddress1 = rt::cutChars(a.address1, 40);
    h_.ShipToAddress2 = rt::cutChars(a.address2, 40);
    h_.ShipToCity = rt::cutChars(a.city, 25);
    h_.ShipToState = a.state;
    h_.ShipToZip = a.zip;
    win.displayAll();
  }

  // The vendor names of the drop list: the vendors the list that opened the form offers (the
  // active ones, or every vendor with the inactive ones in green), and the PO's own vendor.
  void vendorList() {
    const bool inactiveToo = po_ui::MOD().OfferInactiveVendors != 0;
    std::vector<std::string> names, ids;
    std::vector<int> inactive;
    bool own = false;
    for (const auto& v : invoices::vendorNames(true, inactiveToo)) {
      names.push_back(v.name);
      ids.push_back(std::to_string(v.id));
      if (!v.active) inactive.push_back(int(names.size()));
      own = own || v.id == h_.VendorID;
    }
    if (h_.VendorID && !own) {
      names.push_back(vendorName(h_.VendorID));
      ids.push_back(std::to_string(h_.VendorID));
    }
    names.push_back("");
    ids.push_back("");
    win["?LocalVendorName"].items(names, ids);
    for (int row : inactive) win["?LocalVendorName"].itemColor(row, kInactiveColor);
    vendorPick_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
    win["?LocalVendorName"].display();
  }

  // The highlighted note tagged or untagged; it stays highlighted.
  void tagNote() {
    if (!note_->fetchSelected()) return;
    const int at = note_->selected();
    toggleNoteTag(noteCur_.RecordID);
    reloadNotes();
    note_->selectRow(at);
  }
  void reloadNotes() {
    const int at = note_->selected();
    noteSrc_.reset();
    note_->resetFromStart();
    if (at > 0 && at <= int(notes_.size())) note_->selectRow(at);
  }
  void changeNote() {
    if (viewOnly_ || !note_->fetchSelected()) return;
    std::string heading = clip(noteCur_.Heading.str()), text = noteCur_.Note.str();
    if (!NoteDialog(heading, text)) return;
    po::changePONote(noteCur_.RecordID, heading, text);
    loadTabs();
  }

  void addNote() {
    if (viewOnly_ || !h_.POID) return;
    std::string heading, text;
    if (!NoteDialog(heading, text)) return;
    po::addPONote(h_.POID, heading, text);
    loadTabs();
  }

  // A purchasing agent typed that is not on the list is offered to the list's editor for adding.
  void agentTyped() {
    if (acceptingAll() || viewOnly_) return;
    win["?POM:PreparedBy"].update();
    const std::string agent = clip(h_.PreparedBy.str());
    if (agent.empty() || po::isPurchasingAgent(agent)) return;
    DPL.clear();
    DPL.StringVal = agent;
    if (agentEditor(ui::InsertRecord)) h_.PreparedBy = clip(DPL.StringVal.str());
  }
  // The purchasing agents' list in the drop-list editor (F2 in the agent: a value chosen there
  // becomes the PO's agent); the combo offers the list as it is afterwards.
  bool agentEditor(int request) {
    if (req_ == ui::ViewRecord) return false;
    ReportFilter = std::string(po::kPurchasingAgentList);
    GlobalRequest = uint8_t(request);
    UPDATEDROPLIST();
    const bool chosen = GlobalResponse == ui::RequestCompleted;
    GlobalRequest = GlobalResponse = 0;
    win["?POM:PreparedBy"].items(po::purchasingAgents());
    win["?POM:PreparedBy"].display();
    return chosen;
  }

  void moreVendorInfo() {
    const std::string t = po::vendorDetailsText(h_.VendorID);
    if (!t.empty()) ui::message(t, "Additional Subcontractor Info", ui::Icon::None);
  }

  // A default job must be open to new transactions; an inactive one is taken only when confirmed.
  // The default job typed or chosen from the job list (a job not on file opens the list).
  void defaultJobTaken(bool fromList) {
    if (viewOnly_) return;
    win["?POM:DefaultJob"].update();
    if (!fromList && !clip(h_.DefaultJob.str()).empty()) {
      h_.DefaultJob = invoices::chooseJob(h_.DefaultJob.str(), false);
      win["?POM:DefaultJob"].display();
    }
    if (fromList || (!clip(h_.DefaultJob.str()).empty() && !po::jobState(clip(h_.DefaultJob.str())).found)) {
      JCH.clear();
      JCH.JobID = h_.DefaultJob.str();
      const bool chosen = chooseFrom(BROWSEJCHEADER);
      h_.DefaultJob = chosen ? JCH.JobID.str() : std::string();   // a job not on file is not kept
      win["?POM:DefaultJob"].display();
      if (!chosen) {
        select("?POM:DefaultJob");
        return;
      }
    }
    const std::string job = clip(h_.DefaultJob.str());
    const auto j = po::jobState(job);
    if (!j.found) return;
    if (jobTakesTransactions(job, j)) {
      // the job (an inactive one once confirmed) brings its purchase tax rate and important notes
      if (!j.apTaxRate.isZero() && !canada_) {
        h_.Taxable = 1;
        taxRate_ = j.apTaxRate;
        h_.TaxRate = taxRate_.toDouble();
        totals();
      }
      showNotes(po::importantJobNotes(job), "Important Job Note");
      return;
    }
    h_.DefaultJob = std::string();
    win["?POM:DefaultJob"].display();
    select("?POM:DefaultJob");
  }

  void shipToShape() {
    const std::string t = clip(h_.ShipToType.str());
    win["?POM:ShipToJob"].hide(t != "Job");
    win["?POM:ShipToVendor"].hide(t != "Vendor");
    win["?POM:ShipToCustomer"].hide(t != "Customer");
    win["?LookupShipToJob"].hide(t != "Job");
    win["?LookupShipToVendor"].hide(t != "Vendor");
    win["?LookupShipToCustomer"].hide(t != "Customer");
    win["?Alternate"].hide(t != "Customer");
  }
  std::string shipToId(const std::string& type) const {
    if (type == "Job") return clip(h_.ShipToJob.str());
    if (type == "Vendor") return h_.ShipToVendor ? std::to_string(h_.ShipToVendor) : std::string();
    if (type == "Customer") return h_.ShipToCustomer ? std::to_string(h_.ShipToCustomer) : std::string();
    return {};
  }

  // A ship-to job, vendor or customer typed: one that is not on file opens its list, and the
  // address follows the one found or chosen.
  void shipToTyped(const std::string& type) {
    win["?POM:ShipTo" + type].update();
    if (type == "Job") {
      // a job by part of its name; a short number filled with zeros
      h_.ShipToJob = invoices::chooseJob(h_.ShipToJob.str());
      win["?POM:ShipToJob"].display();
    }
    const std::string id = shipToId(type);
    if (id.empty()) return;
    if (!po::shipToOf(type, id).found && !shipToLookup(type)) {
      // nothing chosen: an id that is not on file is not kept
      if (type == "Job") h_.ShipToJob = std::string();
      else if (type == "Vendor") h_.ShipToVendor = 0;
      else h_.ShipToCustomer = 0;
      win.displayAll();
      select("?POM:ShipTo" + type);
      return;
    }
    fillShipTo(type, shipToId(type));
  }
  // The list of jobs, vendors or customers at the one typed; true when one was chosen.
  bool shipToLookup(const std::string& type) {
    if (viewOnly_) return false;
    GlobalRequest = ui::SelectRecord;
    if (type == "Job") {
      JCH.clear();
      JCH.JobID = h_.ShipToJob.str();
      BROWSEJCHEADER();
      if (GlobalResponse == ui::RequestCompleted) h_.ShipToJob = JCH.JobID.str();
    } else if (type == "Vendor") {
      APV.clear();
      APV.VendorID = h_.ShipToVendor;
      BrowseAPVendor();
      if (GlobalResponse == ui::RequestCompleted) h_.ShipToVendor = APV.VendorID;
    } else {
      ARC.clear();
      ARC.CustomerID = h_.ShipToCustomer;
      BROWSEARCUST();
      if (GlobalResponse == ui::RequestCompleted) h_.ShipToCustomer = ARC.CustomerID;
    }
    const bool chosen = GlobalResponse == ui::RequestCompleted;
    GlobalRequest = GlobalResponse = 0;
    if (chosen) fillShipTo(type, shipToId(type));
    win.displayAll();
    return chosen;
  }
  void fillShipTo(const std::string& type, const std::string& id) {
    if (viewOnly_) return;
    const auto a = po::shipToOf(type, id);
    if (!a.found) return;
    h_.ShipToName = a.name;
    h_.ShipToAddress1 = a.address1;
    h_.ShipToAddress2 = a.address2;
    h_.ShipToCity = a.city;
    h_.ShipToState = a.state;
    h_.ShipToZip = a.zip;
    if (type != "Company") h_.ShipToContact = a.contact;
    win.displayAll();
  }
  // "Shipping Information": the address, contact, instructions and carrier as the user types them.
  void editShipping() {
    if (viewOnly_) return;
    POMasterRecord copy = h_;
    if (!ShipToDialog(copy)) return;
    h_ = copy;
    win.displayAll();
  }

  // The vendor typed: a number, or the beginning of a name (the first match; with several the
  // name list is offered); a name nobody has opens the vendor list.
  void vendorTyped() {
    if (acceptingAll()) return;
    win["?EnteredVendor"].update();
    const invoices::VendorMatch m = invoices::resolveVendor(enteredVendor_);
    if (m.matches == 0 && m.vendorId == invoices::kNoSuchVendor) {
      lookupVendor();
      return;
    }
    vendorAccepted(m.vendorId);
    if (m.matches > 1) {
      // several names start so: the name list drops down to offer them
      select("?LocalVendorName");
      win["?LocalVendorName"].dropDown();
    }
  }
  void lookupVendor() {
    if (viewOnly_) return;
    ReportFilter = "";
    APV.clear();
    APV.VendorID = h_.VendorID;
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (GlobalResponse == ui::RequestCompleted) vendorAccepted(APV.VendorID);
    else select("?EnteredVendor");
  }

  // The vendor accepted: checked (a number no vendor has opens the list, an inactive vendor is
  // confirmed), shown with its terms, and the lines it supplies repriced when the user agrees.
  // `exceptLine`: the line whose priority vendor made it the PO's vendor (priced already).
  void vendorAccepted(uint32_t id, int64_t exceptLine = 0) {
    APVendorRecord v;
    if (id && !invoices::readVendor(id, v)) {
      APV.clear();
      GlobalRequest = ui::SelectRecord;
      BrowseAPVendor();
      if (GlobalResponse != ui::RequestCompleted) {
        enteredVendor_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
        win.displayAll();
        select("?EnteredVendor");
        return;
      }
      id = APV.VendorID;
      invoices::readVendor(id, v);
    }
    if (id && !v.Active &&
        ui::message("Vendor " + std::to_string(id) + ", " + clip(v.VendorName.str()) + " has been marked inactive.  Are you sure you wish to select this vendor?",
                    "Inactive Vendor Selected", ui::Icon::Question, "&Yes|&No", 2) != 1)
      id = 0;
    h_.VendorID = id;
    if (!id) {
      enteredVendor_.clear();
      vendorName_.clear();
      vendorPick_.clear();
      win.displayAll();
      select("?EnteredVendor");
      return;
    }
    enteredVendor_ = std::to_string(id);
    vendorName_ = clip(v.VendorName.str());
    h_.Terms = rt::cutChars(clip(v.DueTerms.str()), 15);
    vendorPhones();
    vendorList();
    win.displayAll();
    reprice(exceptLine);
  }

  // The lines the vendor has prices for take them when the user agrees; asked only when a line
  // other than `exceptLine` is supplied by the vendor.
  void reprice(int64_t exceptLine) {
    std::vector<PODetailRecord> others;
    for (const auto& l : lines_)
      if (l.key != exceptLine) others.push_back(l.rec);
    if (!po::repriceLines(others, h_.VendorID, false)) return;
    if (ui::message("Do you want to reset item pricing using this vendor's prices?", "Confirm Price Change", ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    std::vector<PODetailRecord> recs = records();
    po::repriceLines(recs, h_.VendorID, true);
    for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].rec = recs[i];
    src_.reset();
    brw_->resetFromStart();
    totals();
  }

  FormLine* highlighted() {
    if (!brw_->fetchSelected()) return nullptr;
    for (auto& l : lines_)
      if (l.key == cur_.key) return &l;
    return nullptr;
  }

  void editLine(int req) {
    if (viewOnly_ && (req_ == ui::ViewRecord || req != ui::ChangeRecord)) return;
    FormLine* at = req == ui::InsertRecord ? nullptr : highlighted();
    if (req != ui::InsertRecord && !at) return;
    do {
      PODetailRecord rec = at ? at->rec : PODetailRecord();
      if (!at) {
        // a new line: the PO's tax code and default job, else the company's default detail type
        rec.Taxable = h_.Taxable;
        rec.QtyOrdered = rt::Decimal(1);
        const SystemsRecord sys = readCompanySettings();
        const std::string type = clip(sys.PODefaultDetailType.str());
        // a job line on the PO's default job; otherwise the company's default type, none when it
        // names none (OK then asks for one)
        const bool job = !clip(h_.DefaultJob.str()).empty() || type == "Job";
        rec.DetailType = job ? std::string("Job") : type;
        if (job) rec.JobID = h_.DefaultJob.str();
        APVendorRecord v;
        if (clip(rec.DetailType.str()) == "G/L Account" && invoices::readVendor(h_.VendorID, v)) rec.Account = v.DefaultAccount.str();
      }
      uint32_t newVendor = 0;
      LineForm f(rec, at ? ui::ChangeRecord : ui::InsertRecord, h_.VendorID, at ? at->stored : po::Commitment(), newVendor, viewOnly_);
      if (f.Run() != ui::RequestCompleted || viewOnly_) break;
      int64_t key;
      if (at) {
        at->rec = rec;
        key = at->key;
      } else {
        lines_.push_back({++keys_, rec, po::Commitment()});
        key = keys_;
      }
      src_.reset();
      brw_->resetFromStart();
      brw_->selectRow(position(key) + 1);
      totals();
      captions();
      // a vendor chosen among the item's priority vendors becomes the PO's vendor
      if (newVendor) vendorAccepted(newVendor, key);
    } while (!at && po_ui::MOD().Reinsert);
  }

  // A line leaves the form at once and the stored PO at OK: the running figures follow the save.
  void deleteLine() {
    if (viewOnly_) return;
    FormLine* at = highlighted();
    if (!at) return;
    if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 1) != 1) return;
    if (!rt::Decimal(at->rec.QtyInvoiced).isZero()) {
      ui::message("This line has been invoiced and cannot be deleted.", "Line Invoiced", ui::Icon::Exclamation);
      return;
    }
    const int64_t key = at->key;
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [key](const FormLine& l) { return l.key == key; }), lines_.end());
    src_.reset();
    brw_->resetFromStart();
    totals();
    captions();   // the last line gone: the tab's caption in normal weight
  }

  void moveLine(po::Move m) {
    FormLine* at = highlighted();
    if (!at) return;
    const int to = po::moveRow(lines_, position(at->key), m);
    src_.reset();
    brw_->resetFromStart();
    brw_->selectRow(to + 1);
  }

  void save() {
    win.updateAll();
    // The Taxable box is hidden in Canada mode and reads back as taxed by both: the GST and PST
    // boxes say which taxes apply.
    if (canada_) h_.Taxable = invoices::canadianTaxCode(gst_, pst_);
    if (!canada_) h_.TaxRate = taxRate_.toDouble();
    totals();
    if (clip(h_.PONumber.str()).empty()) {
      select("?POM:PONumber");
      return;
    }
    if (h_.VendorID == 0) {
      if (ui::message("No Vendor has been entered. Do you wish to |save this Purchase Order with no Vendor ID?", "Save with No Vendor Specified",
                      ui::Icon::Question, "&Yes|&No", 1) != 1) {
        select("?EnteredVendor");
        return;
      }
    } else if (lines_.empty() && ui::message("No Line Items have been entered. Do you wish to |save this Purchase Order with no Line Items?",
                                             "Save with No Line Items", ui::Icon::Question, "&Yes|&No", 1) != 1) {
      return;
    }
    if (clip(h_.DefaultJob.str()).empty()) defaultJob();
    std::vector<PODetailRecord> recs = records();
    const bool isNew = req_ == ui::InsertRecord;
    const auto out = po::savePO(h_, recs, isNew, proposed_, isNew ? nullptr : &openedLines_);
    if (!out.ok) return;
    if (!out.numberChangedFrom.empty())
      ui::message("The automatically assigned Purchase Order Number will be changed |from " + out.numberChangedFrom + " to " + clip(h_.PONumber.str()) + ".",
                  "Purchase Order Number Change", ui::Icon::Information);
    db::Buffer<POMasterRecord> before("POMaster");
    before = opened_;
    if (isNew || !before.sameAs(h_)) po::logPOActivity(isNew ? "Added Purchase Order" : "Changed Purchase Order", h_);
    furniture().RememberSaved();   // the history key's copy of the PO last saved
    POM = h_;
    POM.POID = h_.POID;
    loadPO(h_.POID);
    if (printAfterSave_) PrintSavedPO(h_.POID);
    response = ui::RequestCompleted;
    if (isNew && po_ui::MOD().Reinsert) {
      // the next PO starts on its lines, without a preview
      win["?Sheet"].choose(1);
      win["?Image"].hide();
      win["?AttachmentClickRegion"].hide();
      prime();
      src_.reset();
      brw_->resetFromStart();
      totals();
      // the vendor kept from the PO just saved is checked as if it had been typed
      if (h_.VendorID) vendorAccepted(h_.VendorID);
      select("?EnteredVendor");
      return;
    }
    close();
  }

  static void loadPO(uint32_t id) {
    POM.clear();
    POM.POID = id;
    Access_POMaster.TryFetch(POMasterRecord::KeyPOID);
  }

  void defaultJob() {
    std::string first;
    int counted = 0, jobs = 0;
    for (const auto& l : lines_) {
      if (l.rec.TextFlag) continue;
      ++counted;
      if (clip(l.rec.DetailType.str()) == "Job") {
        if (!jobs) first = clip(l.rec.JobID.str());
        ++jobs;
      }
    }
    if (!jobs) return;
    if (jobs > 1) {
      if (ui::message("You have not supplied a default Job ID and purchase order line|items have been assigned to multiple jobs. Would you like to assign|Job " + first +
                          " as the default Job ID on this Purchase Order?",
                      "Assign Default Job ID?", ui::Icon::Question, "&Yes|&No", 1) == 1)
        h_.DefaultJob = first;
    } else if (counted == 1) {
      h_.DefaultJob = first;
    } else if (ui::message("You have not supplied a default Job ID and one of the line |items has been assigned to a job. Would you like to assign|Job " + first +
                               " as the default Job ID on this Purchase Order?",
                           "Assign Default Job ID?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
      h_.DefaultJob = first;
    }
  }

  int req_;
  bool older_ = false;
  bool canada_ = false, viewOnly_ = false;
  bool printAfterSave_ = false;   // Print pressed: the PO saved is printed
  POMasterRecord h_, opened_;   // as it stands, and as it was opened
  uint32_t proposed_ = 0;
  std::string enteredVendor_, vendorName_, vendorPick_, phone_, fax_;
  bool gst_ = false, pst_ = false;
  rt::Decimal taxRate_;
  static constexpr int kRatePlaces = 10;   // the tax rate as kept, whatever its entry shows
  static constexpr int kAttachmentsTab = 3;
  static constexpr int kPreviewWidth = 120, kPreviewHeight = 90;
  std::optional<PreviewBox> previewBox_;
  int sheetHeight_ = 0;
  std::vector<po::ReconcilingInvoice> invoices_;
  po::ReconcilingInvoice invCur_;
  ui::VectorSource<po::ReconcilingInvoice> invSrc_{invoices_, invCur_};
  std::unique_ptr<ui::Browse> inv_;
  std::vector<ImagesRecord> images_;
  ImagesRecord imgCur_;
  ui::VectorSource<ImagesRecord> imgSrc_{images_, imgCur_};
  std::unique_ptr<ui::Browse> img_;
  std::vector<NotesRecord> notes_;
  NotesRecord noteCur_;
  ui::VectorSource<NotesRecord> noteSrc_{notes_, noteCur_};
  std::unique_ptr<ui::Browse> note_;
  std::vector<FormLine> lines_;
  std::vector<PODetailRecord> openedLines_;   // the lines as read from file: what the user changed is written
  int64_t keys_ = 0;
  FormLine cur_;
  ui::VectorSource<FormLine> src_{lines_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- duplication ---------------------------------------------------------------------------------

class DuplicateWindow : public ModuleWindow<ui::WindowManager> {
 public:
  DuplicateWindow(const POMasterRecord& o, std::string& number, po::DuplicateDates& d)
      : ModuleWindow("Duplicate Purchase Order", "DuplicatePO"), o_(o), number_(number), d_(d) {
    win.string("?Text", shown([] {
      return std::string("This will create a new, unreconciled purchase order that is an exact duplicate of the highlighted purchase order.");
    }));
    win.row("", "Vendor:");
    win.string("?VendorLine", shown([this] { return "(" + std::to_string(o_.VendorID) + ") " + vendorName(o_.VendorID); }));
    win.end();
    win.row();
    win.prompt("?OriginalHeading", "Original Purchase Order");
    win.prompt("?NewHeading", "New Purchase Order");
    win.end();
    // a row: its prompt and what the original PO holds
    auto original = [&](const std::string& row, const char* prompt, const std::string& shownText) {
      win.row(row + "Row", prompt);
      win.string(row + "Original", shown([shownText] { return shownText; }));
    };
    original("?PONumber", "PO Number", clip(o_.PONumber.str()));
    win.entry("?MOD:PONumber", "", ui::use(number_, "@s15"));
    win.end();
    // each new date with its calendar button
    auto date = [&](const char* row, const char* prompt, int32_t was, const char* entry, const char* button, int32_t& now) {
      original(row, prompt, rt::Picture("@d1b").format(static_cast<long long>(was)));
      win.entry(entry, "", ui::use(now, "@d1b"));
      calendarButton(*this, entry, button, now);
      win.end();
    };
    date("?IssueDate", "Issue Date", o_.IssueDate, "?MOD:IssueDate", "?IssueCalendar", d_.issue);
    date("?AcceptDate", "Accept Date", o_.DeliverAfterDate, "?MOD:DeliverAfterDate", "?AcceptCalendar", d_.deliverAfter);
    date("?DeliveryDate", "Delivery Date", o_.DeliveryDate, "?MOD:DeliveryDate", "?DeliveryCalendar", d_.delivery);
    date("?DeadlineDate", "Deadline Date", o_.DeadlineDate, "?MOD:DeadlineDate", "?DeadlineCalendar", d_.deadline);
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?Proceed", [this] {
      win.updateAll();
      // The copy is found by its number (the open POs are listed and searched by it) and no two
      // POs share one: a blank number is refused.
      if (rt::clip(number_).empty()) {
        ui::message("Please provide a PO Number.", "No PO Number Provided", ui::Icon::Information);
        select("?MOD:PONumber");
        return;
      }
      response = ui::RequestCompleted;
      close();
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    // the dates the company does not use are left out
    const SystemsRecord sys = readCompanySettings();
    win["?AcceptDateRow"].hide(sys.POShowAcceptDate != 1);
    win["?DeliveryDateRow"].hide(sys.POShowDeliveryDate != 1);
    win["?DeadlineDateRow"].hide(sys.POShowDeadlineDate != 1);
    return l;
  }

 private:
  POMasterRecord o_;
  std::string& number_;
  po::DuplicateDates& d_;
};

// ---- search ------------------------------------------------------------------------------------

// One PO the search offers: its number, its vendor's name and its id.
struct SearchHit {
  uint32_t id = 0;
  std::string number, vendor;
};

// The POs the calling list offers (every PO, or those not fully reconciled), in PO number order
// with their vendors' names; a PO whose vendor is not on file has a blank name.
std::vector<SearchHit> offeredPOs(bool all) {
  std::unordered_map<uint32_t, std::string> names;
  db::Buffer<APVendorRecord> vb("APVendor");
  db::Access<APVendorRecord> va(vb);
  va.Open();
  va.SetFile();
  while (va.TryNext() == db::Level::Benign) names[vb.VendorID] = clip(vb.VendorName.str());
  std::vector<SearchHit> out;
  db::Buffer<POMasterRecord> b("POMaster");
  db::Access<POMasterRecord> a(b);
  a.Open();
  a.Set(POMasterRecord::KeyPONumber);
  while (a.TryNext() == db::Level::Benign) {
    if (!all && b.RecTF) continue;
    const auto n = names.find(b.VendorID);
    out.push_back({b.POID, clip(b.PONumber.str()), n == names.end() ? std::string() : n->second});
  }
  return out;
}

// The POs whose number or vendor name holds the text, without regard to case (leading blanks of
// the text count, trailing ones do not); a blank text keeps every PO.
std::vector<SearchHit> matchingPOs(const std::vector<SearchHit>& offered, const std::string& text) {
  const std::string want = rt::upper(rt::clip(text));
  if (want.empty()) return offered;
  std::vector<SearchHit> out;
  for (const auto& h : offered)
    if (rt::upper(h.number).find(want) != std::string::npos || rt::upper(h.vendor).find(want) != std::string::npos)
      out.push_back(h);
  return out;
}

class SearchWindow : public SearchDialog {
 public:
  SearchWindow() : SearchDialog("Search the Purchase Order File", "SearchPOMaster") {
    win.row();
    win.entry("?SearchText", "Search for", ui::use(find_, "@s20"));
    win.button("?Go", "Go");
    win.end();
    win.list("?List1").width(300);
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    src_.field("FQNUMBER", [](const SearchHit& h) { return h.number; }).identity([](const SearchHit& h) { return int64_t(h.id); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List1"], src_);
    brw_->column("", "PO Number", shown([this] { return cur_.number; }), 46);
    brw_->column("", "Vendor Name", shown([this] { return cur_.vendor; }), 240);
    brw_->onPage(greenBar);
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?Go", [this] { go(); });
    onAccepted("?SearchText", [this] { go(); });
    onAccepted("?OK", [this] {
      if (!firstChoice()) return;
      // nothing highlighted (no PO found): no PO is handed back
      po_ui::MOD().SearchPOID = brw_->fetchSelected() ? cur_.id : 0;
      response = ui::RequestCompleted;
      close();
    });
  }
  ui::Level Init() override {
    offered_ = offeredPOs(po_ui::MOD().SearchAll != 0);
    hits_ = offered_;
    return SearchDialog::Init();
  }

 private:
  // The offered POs that hold the text; the list takes the focus on its first row.
  void go() {
    win["?SearchText"].update();
    hits_ = matchingPOs(offered_, find_);
    src_.reset();
    brw_->resetFromStart();
    select("?List1");
    if (!hits_.empty()) brw_->selectRow(1);
  }

  std::string find_;
  std::vector<SearchHit> offered_, hits_;
  SearchHit cur_;
  ui::VectorSource<SearchHit> src_{hits_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void UpdatePOMaster() {
  const int req = takeRequest();
  if (req == ui::DeleteRecord) {
    giveResponse(po::deletePO(POM.POID) ? ui::RequestCompleted : ui::RequestCancelled);
    return;
  }
  POForm f(req, false);
  giveResponse(f.Run());
}

// The older PO form: the same form and rules under its own name (its shipping is kept and totalled).
void UpdatePOMasterSaved() {
  int req = takeRequest();
  if (req == 0) req = ui::InsertRecord;   // run from the menu: a new PO
  if (req == ui::DeleteRecord) {
    giveResponse(po::deletePO(POM.POID) ? ui::RequestCompleted : ui::RequestCancelled);
    return;
  }
  POForm f(req, true);
  giveResponse(f.Run());
}

TWKAP_EXPORT("&Purchase Orders", 90, "Purchase Order Form (&Older)", UpdatePOMasterSaved);

// The vendors ranked before the PO's vendor for the item of the line last priced.
void BrowsePriorityQ() {
  const int req = takeRequest();
  PriorityWindow w;
  w.request = req;
  giveResponse(w.Run());
}

TWKAP_EXPORT("&Purchase Orders", 95, "&Higher Priority Vendors", BrowsePriorityQ);

// The purchasing agents offered on POs, in the drop-list editor.
void PurchasingAgents() {
  const std::string before = ReportFilter.str();
  ReportFilter = std::string(po::kPurchasingAgentList);
  GlobalRequest = 0;
  UPDATEDROPLIST();
  ReportFilter = before;
}

TWKAP_EXPORT("&Purchase Orders", 92, "Purchasing &Agents", PurchasingAgents);

bool DuplicatePO(const POMasterRecord& original, std::string& number, po::DuplicateDates& dates) {
  DuplicateWindow w(original, number, dates);
  return w.Run() == ui::RequestCompleted;
}

void SearchPOMaster() {
  takeRequest();
  SearchWindow w;
  giveResponse(w.Run());
}

}  // namespace twkap
