// "Invoice Payment Selection": the open posted invoices, selected for payment by the check run,
// by hand check or card, or by EFT; holds; Select All over the listed or tagged invoices.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <set>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include "db/view.h"
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"
#include "twkap/payments/windows/pay_select/pay_select.h"

namespace twkap {

uint8_t& HandCancelled() {
  static uint8_t v = 0;
  return v;
}
std::string& DefaultCardAccount() {
  static std::string v;
  return v;
}
uint8_t& PreNoteChoice() {
  static uint8_t v = 0;
  return v;
}
std::string& PaymentHoldReason() {
  static std::string v;
  return v;
}
uint8_t& PaymentHoldConfirmed() {
  static uint8_t v = 0;
  return v;
}

}  // namespace twkap

namespace twkap::pay_select {

PaySelect::PaySelect() : ModuleWindow("Invoice Payment Selection", "APPaySelect") {
  parts_.push_back(makeSearchPart(*this));
  parts_.push_back(makeHighlightedPart(*this));
  parts_.push_back(makeDisplayedPart(*this));
  parts_.push_back(makeOptionsPart(*this));
  parts_.front()->Build();   // the search row
  win.list("?List");
  win.row();
  win.button("?SendTo", "Send List Contents To...");
  win.button("?ResetColumns", "Reset column widths");
  win.string("?LimitPrompt", shown([this] {
    return std::string(limits_.active() ? "Records Have Been Limited Using Change Limits Button" : "Browse Includes All Open Invoices");
  }));
  win.string("?PartialLegend", shown([] { return std::string("*Partially Paid"); }));
  win.prompt("?HoldLegend", "On Hold");
  win.prompt("?OverdueLegend", "Overdue");
  win.prompt("?DueSoonLegend", "Due Next 10 Days");
  win.end();
  win.row("", "Totals:");
  win.string("?TotalOpenAmount", shown([this] { return "Open " + moneyCell(totals_.open); }));
  // without job cost no invoice holds retention: its total is not shown, as its column has no header
  win.string("?TotalOpenRet", shown([this] { return "Retention " + moneyCell(totals_.retention); })).hide(GENERIC != 0);
  win.string("?TotalAvailableDiscount", shown([this] { return "Discount " + moneyCell(totals_.discount); }));
  win.string("?TotalSelected", shown([this] { return "Selected " + moneyCell(totals_.selected); }));
  win.end();
  win.row();
  for (std::size_t n = 1; n < parts_.size(); ++n) parts_[n]->Build();   // the groups, side by side
  win.end();
  win.buttons();
  win.button("?Training", "Play training video");
  win.button("?Close", "Close");
  win.button("?Help", "Help");
  win.end();

  // Every posted invoice has its vendor: an inner join, so that an order by the vendor's name is
  // read vendor by vendor through the name's key, a page at a time.
  view_.join(vendor_.acc, APVendorRecord::KeyVendorID, {"API:VendorID"}, db::JoinKind::Inner);
  view_.range(APInvRecord::KeyPayStatusFlag, 1);
  view_.filter([this] { return keep(API.rec()); });
  src_.prime([] {
    API.clear();
    API.PayStatusFlag = "O";
  });
  // The list's own order, as it is read: by vendor id, then invoice date (a Shift+click on a
  // header comes back to it).
  src_.order({"API:VendorID", "API:InvoiceDate"});
  list_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
  auto col = [&](const char* field, const char* header, std::function<std::string()> get, int width,
                 ui::Align align = ui::Align::Left) -> ui::Column& {
    return list_->column(field, header, shown(std::move(get)), width, align);
  };
  col("", "", [] { return std::string(); }, 12).iconOnly = true;                                      // 1 selection
  col("", "", [] { return std::string(); }, 12).iconOnly = true;                                      // 2 attachments
  col("API:InvoiceID", "Rec", [] { return std::to_string(API.InvoiceID); }, 30, ui::Align::Right);    // 3
  col("API:VendorID", "ID", [] { return std::to_string(API.VendorID); }, 25, ui::Align::Right);       // 4
  col("APV:VendorName", "Name", [this] { return rt::clip(vendor_.buf.VendorName.str()).substr(0, 30); }, 90);     // 5
  col("", "", [] { return std::string(); }, 12).iconOnly = true;                                      // 6 EFT
  col("API:InvoiceNo", "Invoice #", [] {                                                              // 7
    const std::string no = rt::clip(API.InvoiceNo.str());
    return (API.Payments.isZero() || no.empty() || no[0] == '*' ? no : "* " + no).substr(0, 30);
  }, 55);
  col("API:InvoiceDate", "Invoice", [] { return date(API.InvoiceDate); }, 45);                        // 8
  col("API:DueDate", "Due", [] { return date(API.DueDate); }, 45);                                    // 9
  col("API:DiscountExpires", "Discount", [] { return date(API.DiscountExpires); }, 45);               // 10
  // no job cost: the job and retention columns have no headers, and the job sorts nothing
  col(GENERIC ? "" : "API:JobID", GENERIC ? "" : "Job", [] { return API.JobID.str(); }, 35);          // 11
  // the amounts sort nothing: their headers have no field
  col("", "Open Amt.", [] { return moneyCell(pay::rowOpenAmount(API.rec()), "@n-15.2b"); }, 65, ui::Align::Right);
  col("", GENERIC ? "" : "Open Ret.", [] { return moneyCell(pay::rowOpenRetention(API.rec()), "@n-15.2b"); }, 60, ui::Align::Right);
  col("", "Discount", [] { return moneyCell(pay::rowDiscount(API.rec(), rt::today()), "@n-15.2b"); }, 55, ui::Align::Right);
  col("", "Selected", [] { return moneyCell(pay::selectedAmount(API.rec()), "@n-15.2b"); }, 65, ui::Align::Right);
  list_->group("Vendor", 4, 6);
  list_->group("Dates", 8, 10);
  list_->icons({"~Checkoff.ico", "~Partial.ico", "~Full.ico", "~eft.ico", "~check.ico", "~cc.ico", "~fulleft.ico", "~multiple.ico",
                "~attach.ico"});
  list_->tagging();
  list_->onRow([this](ui::Row& row) {
    const long long balance = pay::openToPay(API.rec());
    const int32_t today = rt::today();
    if (API.HoldPayment == 1)
      row.colors(0x0000FF, ui::NoColor, 0xC8C8FF, ui::NoColor);   // red (BGR)
    else if (colorCoding_ && API.DueDate && API.DueDate < today && balance)
      row.colors(0x008000, ui::NoColor, 0x00FF00, ui::NoColor);
    else if (colorCoding_ && API.DueDate && API.DueDate <= today + 10 && balance)
      row.colors(0xFF0000, ui::NoColor, 0xFFFF00, ui::NoColor);
    for (int c : {0, 1, 5}) row.cells[size_t(c)].fg = row.cells[size_t(c)].selFg = ui::NoColor;
    shown_[API.InvoiceID] = {API.rec(), stampOf(API)};   // what the user sees of the invoice
    row.cells[0].icon = payIcon(API.rec());
    row.cells[1].icon = hasAttachments(API.InvoiceID) ? 9 : 1;
    row.cells[5].icon = eftReady(API.VendorID) ? 4 : 1;
  });
  list_->onPage(greenBar);

  cancelButton("?Close", ui::RequestCompleted);
  onAccepted("?SendTo", [this] { sendListContents(*list_, "Invoice Payment Selection", false); });
  onAccepted("?ResetColumns", [this] { applyFormat(designed_); });
  onAccepted("?Training", [this] {
    playTraining("APPaySel");
    select("?Close");   // the focus moves on, as a Tab would
  });
  each([](PaySelectPart& p) { p.Wire(); });
}

PaySelect::~PaySelect() = default;

ui::Level PaySelect::Init() {
  win["?HoldLegend"].color(0x0000FF);
  win["?OverdueLegend"].color(0x008000);
  win["?DueSoonLegend"].color(0xFF0000);
  // one invoice asked for: the caller leaves its id + 0.12 in DecimalVariable
  const long long dv = (long long)DecimalVariable.raw();
  if (dv % 100 == 12) {
    wanted_ = uint32_t(dv / 100);
    DecimalVariable = 0;
  }
  limits_ = pay::readPayLimits();
  each([](PaySelectPart& p) { p.Open(); });
  std::string why;
  if (!pay::maySelectPayments(&why)) {
    ui::message(why, "Access Denied", ui::Icon::Exclamation);
    return ui::Level::Fatal;
  }
  const ui::Level l = ModuleWindow::Init();
  win["?ResetColumns"].hide(!PreserveWindowLocations);
  win["?PartialLegend"].hide();
  if (l == ui::Level::Benign) {
    // One column at a time, by the stored text; the vendor's id and name then by invoice date.
    BrowseSortHeader& h = *sortHeader(*list_);
    h.MULTIPLECOLUMNS = false;
    h.NOCASE = false;
    h.sortKeys("API:VendorID", {"API:VendorID", "+API:InvoiceDate"});
    h.sortKeys("APV:VendorName", {"UPPER(APV:VendorName)", "+API:InvoiceDate"});
    sortColumn_ = kNameColumn;
    h.SetSortState("APV:VendorName");   // opens by vendor name: "Name[+]"
  }
  each([](PaySelectPart& p) { p.Opened(); });
  return l;
}

ui::Level PaySelect::Kill() {
  // hand and card payments wait for their posting: a reminder
  const int hand = pay::work::unpostedHandPayments(2);
  if (hand) WarningBeep();
  if (hand == 1)
    ui::message("You have selected an invoice for payment by HandCheck or Credit Card.|This process is not complete until this payment "
                "is posted.  This can be|accomplished through the 'Print Checks / Post Hand Payments' option|in the Accounts Payable "
                "menu.",
                "HandCheck Reminder", ui::Icon::Exclamation);
  else if (hand > 1)
    ui::message("You have selected invoices for payment by HandCheck or Credit Card.|This process is not complete until these payments "
                "are posted.  This|can be accomplished through the 'Print Checks / Post Hand Payments'| option in the Accounts "
                "Payable menu.",
                "HandCheck Reminder", ui::Icon::Exclamation);
  each([](PaySelectPart& p) { p.Closing(); });
  if (PreserveWindowLocations && !designed_.empty()) invoices::saveListFormat("APPaySelect", format());
  return ModuleWindow::Kill();
}

ui::Level PaySelect::TakeEvent() {
  // A click on any header makes its column the sort column; the list's sort header orders the
  // sortable ones and leaves the others as they are.
  if (event() == ui::Event::HeaderPressed && field("?List") && ((keyCode() >> 16) & 0xFF) != ui::MouseLeft2)
    sortColumn_ = keyCode() & 0xFFFF;
  if (event() == ui::Event::NewSelection && field("?List")) each([](PaySelectPart& p) { p.NewSelection(); });
  return ModuleWindow::TakeEvent();
}

ui::Level PaySelect::TakeWindowEvent() {
  if (event() == ui::Event::OpenWindow) {
    designed_ = format();
    if (PreserveWindowLocations) {
      const std::string saved = invoices::savedListFormat("APPaySelect");
      if (!saved.empty() && saved != designed_) applyFormat(saved);
    }
    {
      // The totals are read with the first page, before the window first paints: the four
      // totals never show a figure that is not yet theirs.
      const ui::BusyCursor busy(win);
      totals_ = listTotals();
      win["?PartialLegend"].hide(totals_.partlyPaid == 0);
      list_->resetFromStart();
      win.displayAll();
    }
    each([](PaySelectPart& p) { p.Shown(); });
  }
  return ModuleWindow::TakeWindowEvent();
}

// The four totals: summed by the store when no limit narrows the list, else over the invoices the
// limits keep.
pay::Totals PaySelect::listTotals() {
  if (!limits_.active()) return pay::openTotalsSummed();
  return pay::openTotals([this](const APInvRecord& i) { return keep(i); });
}

ui::Browse& PaySelect::list() { return *list_; }

// The highlighted invoice in API, and its vendor in vendor_.
uint32_t PaySelect::current() { return list_->fetchSelected() ? API.InvoiceID : 0; }

// An invoice no longer listed (paid meanwhile, or outside the limits) leaves the first row highlighted.
void PaySelect::highlight(uint32_t id) {
  if (pay::loadInvoice(id) && rt::upper(rt::clip(API.PayStatusFlag.str())) == "O" && keep(API.rec()))
    list_->reposition();
  else if (!list_->rows().empty())
    list_->selectRow(1);
}

bool PaySelect::sortable(int column) const {
  const auto& cols = list_->columns();
  return column >= 1 && column <= int(cols.size()) && !cols[size_t(column - 1)].field.empty();
}

bool PaySelect::eftReady(uint32_t vendor) {
  auto it = eftReady_.find(vendor);
  if (it == eftReady_.end()) it = eftReady_.emplace(vendor, pay::eftReadyVendor(vendor)).first;
  return it->second;
}

bool PaySelect::hasAttachments(uint32_t invoiceId) { return pay::work::invoiceHasAttachments(invoiceId); }

// The invoice is listed: open, something to show, within the limits.
bool PaySelect::keep(const APInvRecord& inv) {
  if (!pay::listedOnSelection(inv, today_)) return false;
  if (!limits_.passes(inv, today_)) return false;
  return !limits_.eftOnly() || eftReady(inv.VendorID);
}

void PaySelect::refresh(uint32_t keepId) {
  const ui::BusyCursor busy(win);   // every refill shows the wait cursor
  limits_ = pay::readPayLimits();
  eftReady_.clear();
  shown_.clear();
  today_ = rt::today();
  totals_ = listTotals();
  win["?PartialLegend"].hide(totals_.partlyPaid == 0);
  src_.reset();
  // The marked order stays; after a click on a column that sorts nothing the list keeps the
  // order in which it is read.
  if (!sortable(sortColumn_)) src_.setOrder(1);
  list_->resetFromStart();
  if (keepId) highlight(keepId);
  win.displayAll();
}

void PaySelect::report(const pay::Selected& s) {
  if (!s.done && !s.mismatch && !s.problem.empty()) ui::message(s.problem, "Payment Selection", ui::Icon::Exclamation);
}

APInvRecord PaySelect::storedInvoice(uint32_t id) {
  APInvRecord inv;
  readPostedInvoice(id, inv);
  return inv;
}

void PaySelect::showNotes(uint32_t vendor) {
  for (const auto& t : pay::paymentVendorNotes(vendor))
    ui::pictureMessage("Vendor (" + std::to_string(vendor) + ") " + vendorName(vendor).substr(0, 30) + "|" + t, "Important Vendor Note",
                       "~bell.ico");
}

void PaySelect::unsignedContractWarnings(const APInvRecord& inv) {
  for (const auto& [job, code] : pay::unsignedContractLines(inv))
    ui::message("The signed contract form for the subcontract|on Job " + job + ", Cost Code " + code + " has not been|received from "
                "the following subcontractor:|(" + std::to_string(inv.VendorID) + ") " + vendorName(inv.VendorID),
                "Unsigned Contract Warning", ui::Icon::Information);
}

// After a selection of many invoices, for each invoice whose open amount it recorded.
void PaySelect::unsignedContractWarnings(const pay::SelectAllReport& r) {
  for (uint32_t id : r.selectedIds) unsignedContractWarnings(storedInvoice(id));
}

// The selected amounts of invoices before an action on many of them, when the suite logs user activity.
std::vector<std::pair<uint32_t, long long>> PaySelect::amountsBefore(const std::vector<uint32_t>& ids) {
  std::vector<std::pair<uint32_t, long long>> out;
  if (GLO.LogUserActivity == 2)
    for (uint32_t id : ids) out.emplace_back(id, pay::selectedAmount(storedInvoice(id)));
  return out;
}

// The activity-log rows of the invoices whose selected amount the action changed, in list order.
void PaySelect::logChanged(const std::vector<std::pair<uint32_t, long long>>& before) {
  std::vector<pay::SelectionChange> changes;
  std::unordered_map<uint32_t, std::string> names;
  for (const auto& [id, was] : before) {
    const APInvRecord now = storedInvoice(id);
    if (pay::selectedAmount(now) == was) continue;
    auto name = names.find(now.VendorID);
    if (name == names.end()) name = names.emplace(now.VendorID, vendorName(now.VendorID).substr(0, 30)).first;
    changes.push_back({now, name->second, was, pay::selectedAmount(now)});
  }
  pay::logSelectionChanges(changes);
}

// After an action on one invoice: its activity-log row, the row again, the focus.
void PaySelect::changed(uint32_t id, long long before) {
  const APInvRecord after = storedInvoice(id);
  pay::logSelectionChange(after, vendorName(after.VendorID).substr(0, 30), before, pay::selectedAmount(after));
  refresh(id);
  focusAfter();
}

void PaySelect::focusAfter() {
  // the search field last used, kept from an earlier opening too, while it is shown
  for (auto [kind, field] : {std::pair{'A', "?AmountSearchField"}, {'N', "?NumericSearchField"}, {'S', "?StringSearchField"}})
    if (searchKind_ == kind && !win[field].hidden()) return void(win[field].focus());
  win["?List"].focus();
  if (spaceFlag_) {
    spaceFlag_ = false;
    const int sel = list_->selected();
    if (sel > 0 && sel < int(list_->rows().size())) list_->selectRow(sel + 1);
  }
}

// The reports of a selection of many invoices; invoices skipped for insurance as a warning.
void PaySelect::showReport(const pay::SelectAllReport& r) {
  for (const auto& [text, title] : r.messages())
    ui::message(text, title,
                text.rfind("Invoices from the following vendors were not", 0) == 0 ? ui::Icon::Exclamation : ui::Icon::Information);
}

// The rows of a Shift+click range, the tagged invoices, or every listed invoice.
std::vector<uint32_t> PaySelect::listed() {
  std::vector<uint32_t> out;
  for (const ShownInvoice& s : listedAsShown()) out.push_back(s.rec.InvoiceID);
  return out;
}

ShownInvoice PaySelect::asShown() {
  const auto it = shown_.find(API.InvoiceID);
  return it != shown_.end() ? it->second : notDrawnYet(API);
}

void PaySelect::keepAsWritten(const std::vector<uint32_t>& ids) {
  if (ids.empty()) return;
  const std::unordered_set<uint32_t> wanted(ids.begin(), ids.end());
  const uint32_t id = current();
  src_.read(nullptr, true, true, [&](const ui::Pos&) {
    if (wanted.count(API.InvoiceID)) shown_.try_emplace(API.InvoiceID, ShownInvoice{API.rec(), stampOf(API)});
    return true;
  });
  if (id) highlight(id);
}

std::vector<ShownInvoice> PaySelect::listedAsShown() {
  if (!range_.empty()) return std::exchange(range_, {});
  // The tagged rows, or every row when none is tagged, in the order the list shows them: the
  // actions on many invoices ask and report vendor by vendor as the user sees them.
  const std::vector<int64_t> tagged = list_->taggedIds();
  const std::set<int64_t> wanted(tagged.begin(), tagged.end());
  std::vector<ShownInvoice> out;
  src_.read(nullptr, true, true, [&](const ui::Pos& row) {
    if (wanted.empty() || wanted.count(row.id)) out.push_back(asShown());
    return true;
  });
  return out;
}

std::string PaySelect::format() {
  std::string s;
  for (size_t c = 1; c <= list_->columns().size(); ++c) s += (c > 1 ? "," : "") + std::to_string(list_->columnWidth(int(c)));
  return s;
}

void PaySelect::applyFormat(const std::string& f) {
  size_t at = 0;
  for (int c = 1; at <= f.size() && c <= int(list_->columns().size()); ++c) {
    const size_t comma = f.find(',', at);
    list_->setColumnWidth(c, std::atoi(f.substr(at, comma - at).c_str()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}


// ---- the options group: discounts, colour coding, printing -----------------------------------------

namespace {

class OptionsPart : public PaySelectPart {
 public:
  using PaySelectPart::PaySelectPart;

  void Build() override {
    win.group("?OptionsGroup", "");
    win.check("?ForceDiscount", "Take Discounts Regardless of Expiration Date", ui::use(force_, "@n1"));
    win.check("?ColorCoding", "Color code by due date", ui::use(form.colorCoding_, "@n1"));
    win.button("?PrintChecks", "Print Checks/Post Hand Payments Now");
    win.button("?PrintReady", "Print Ready to Pay List");
    win.end();
  }

  void Wire() override {
    onAccepted("?ForceDiscount", [this] { pay::PayMOD().forceDiscount = force_ != 0; });
    onAccepted("?ColorCoding", [this] {
      legends();
      form.list().reset();
    });
    onAccepted("?PrintChecks", [this] { printChecks(); });
    onAccepted("?PrintReady", [this] { printReadyToPay(); });
    onKey("?PrintReady", ui::MouseRight, [this] {
      const int item = ui::popup(kPrintMenu);
      if (item == 2) GLO.PrintPreview = 0;
      if (item == 1 || item == 2) printReadyToPay();
    });
  }

  void Open() override {
    win["?PrintReady"].alert(ui::MouseRight);
    force_ = pay::PayMOD().forceDiscount ? 1 : 0;
    form.colorCoding_ =
        IniPath.str().empty() || rt::getIni(setupFile(), "Kelvro Tarnwick", "PaySelectColorCoding", "1") == "1" ? 1 : 0;
    legends();
  }

  void Closing() override {
    if (!IniPath.str().empty()) rt::putIni(setupFile(), "Kelvro Tarnwick", "PaySelectColorCoding", form.colorCoding_ ? "1" : "0");
  }

 private:
  static std::filesystem::path setupFile() { return rt::iniPath("\\TKSetup.ini", IniPath.str()); }
  void legends() {
    win["?OverdueLegend"].hide(!form.colorCoding_);
    win["?DueSoonLegend"].hide(!form.colorCoding_);
  }
  static const ExportedProcedure* procedure(const std::string& name) {
    static std::vector<ExportedProcedure> all = exportedProcedures();
    for (const auto& p : all)
      if (p.name == name) return &p;
    return nullptr;
  }
  void printChecks() {
    const uint32_t id = form.current();
    const std::string saved = ReportFilter.str().substr(0, 255);
    checks::CheckOptions();
    ReportFilter = saved;
    form.refresh(id);
  }
  void printReadyToPay() {
    const std::string saved = ReportFilter.str().substr(0, 255);
    APLimitsRecord format;
    std::string error;
    if (!pay::ensureReadyToPayFormat(format, &error)) ui::message(error, "", ui::Icon::Exclamation);
    APL = format;
    ReportFilter = std::to_string(format.LimitID);
    if (const ExportedProcedure* run = procedure("PRINTAPAGINGSERVER")) run->run();
    else ui::message("The posted invoice analysis is not part of this installation.", "Print Ready to Pay List", ui::Icon::Exclamation);
    ReportFilter = saved;
    if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
  }

  uint8_t force_ = 0;
};

}  // namespace

std::unique_ptr<PaySelectPart> makeOptionsPart(PaySelect& f) { return std::make_unique<OptionsPart>(f); }

}  // namespace twkap::pay_select

namespace twkap {

void APPaySelect() {
  takeRequest();
  pay_select::PaySelect w;
  giveResponse(w.Run());
}

}  // namespace twkap
