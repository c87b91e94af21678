// "Invoice Payment Selection": the open posted invoices, selected for payment by the check run,
// by hand check or card, or by EFT; holds; Select All over the listed or tagged invoices.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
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

namespace {

namespace pay = payments;
using vendor_ui::greenBar;
using vendor_ui::shown;
using payment_ui::vendorName;

using payment_ui::money;
using payment_ui::moneyCell;
std::string date(int32_t d) { return rt::Picture("@d01b").format(static_cast<long long>(d)); }

class WindowPrompts : public Prompts {
 public:
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
  }
  void tell(const std::string& text, const std::string& title) override { ui::message(text, title, ui::Icon::Information); }
  void warn(const std::string& text, const std::string& title) override {
    WarningBeep();
    ui::message(text, title, ui::Icon::Exclamation);
  }
  uint32_t coPayee(uint32_t vendorId, uint32_t suggested) override {
    // "Assign Co-Payee", proposing the vendor's own co-payee; the vendor being paid in APV
    const std::string saved = ReportFilter.str().substr(0, 255);
    APV.clear();
    APV.VendorID = vendorId;
    Access_APVendor.TryFetch(APVendorRecord::KeyVendorID);
    CoPayee() = suggested;
    SelectedVendorName() = vendorName(suggested).substr(0, 30);
    if (suggested && SelectedVendorName().empty()) CoPayee() = 0;
    GetCoPayee();
    ReportFilter = saved;
    return CoPayee();
  }
};

// The selection state of a row: 0 nothing selected, 1 part of the invoice, 2 all of it, 7 several
// partial payments. A retention selection is in full only when it pays all the retention held and
// the open amount is selected in full as well.
int selectionFlag(const APInvRecord& inv) {
  const long long pending = cents(inv.PendingPayments.value()), toPost = cents(inv.DiscountToBePosted.value());
  const long long unselected = pay::openToPay(inv) - toPost;
  int flag = pending || toPost ? (unselected == pending ? 2 : 1) : 0;
  if (!inv.RetentionToBePosted.isZero())
    flag = pay::openRetention(inv) != cents(inv.RetentionToBePosted.value()) || unselected != pending ? 1 : 2;
  return flag && inv.PartialPayment >= 2 ? 7 : flag;
}

// The icons of the list: 1 not selected, 2 part, 3 full, 5 hand check, 6 card, 7 EFT, 8 several payments.
int payIcon(const APInvRecord& inv) {
  const int flag = selectionFlag(inv);
  if (flag == 0) return 1;
  if (flag == 7) return 8;
  Local<APInvPmtRecord> p("APInvPmt");
  p.buf.InvoiceID = inv.InvoiceID;
  p.buf.Posted = 0;
  if (p.acc.TryFetch(APInvPmtRecord::KeyInvoicePosted) == db::Level::Benign) {
    if (p.buf.HandCheck == 1) return 5;
    if (p.buf.HandCheck == 2) return 6;
    if (p.buf.HandCheck == 3) return 7;
  }
  return flag + 1;
}

class PaySelect : public ModuleWindow<ui::WindowManager> {
 public:
  PaySelect() : ModuleWindow("Invoice Payment Selection", "APPaySelect") {
    win.row();
    win.prompt("?SearchPrompt", "Search for:");
    win.dropList("?SearchType", "", ui::use(searchType_, "@s16"));
    win.entry("?StringSearchField", "", ui::use(stringSearch_, "@s15"));
    win.entry("?AmountSearchField", "", ui::use(amountSearch_, "@n-15.2b"));
    win.entry("?NumericSearchField", "", ui::use(numericSearch_, "@n_13b"));
    win.button("?Search", "Search (F3)");
    win.end();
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
    win.string("?TotalOpenRet", shown([this] { return "Retention " + moneyCell(totals_.retention); }));
    win.string("?TotalAvailableDiscount", shown([this] { return "Discount " + moneyCell(totals_.discount); }));
    win.string("?TotalSelected", shown([this] { return "Selected " + moneyCell(totals_.selected); }));
    win.end();
    win.row();
    win.group("?HighlightedGroup", "Highlighted Invoice");
    win.row();
    win.button("?Select", "&Select");
    win.button("?Deselect", "&Deselect");
    win.button("?HandCheck", "&Handcheck/Credit Card");
    win.button("?EFT", "E&FT");
    win.button("?Partial", "&Partial Payments / Other Options");
    win.end();
    win.row();
    win.button("?Hold", "Hold", "Place highlighted invoice\non payment hold");
    win.button("?ReleaseHold", "Release", "Remove payment hold\nfrom highlighted invoice");
    win.button("?ViewDetail", "&View Detail for Highlighted Invoice");
    win.button("?Legend", "View Legend of Payment Icons");
    win.end();
    win.end();
    win.group("?DisplayedGroup", "Displayed Invoices");
    win.button("?SelectAll", "Select &All");
    win.button("?DeselectAll", "D&eselect All");
    win.button("?ChangeLimits", "&Change Limits");
    win.button("?ClearLimits", "C&lear Limits");
    win.end();
    win.group("?OptionsGroup", "");
    win.check("?ForceDiscount", "Take Discounts Regardless of Expiration Date", ui::use(force_, "@n1"));
    win.check("?ColorCoding", "Color code by due date", ui::use(colorCoding_, "@n1"));
    win.button("?PrintChecks", "Print Checks/Post Hand Payments Now");
    win.button("?PrintReady", "Print Ready to Pay List");
    win.end();
    win.end();
    win.buttons();
    win.button("?Training", "Play training video");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();

    // Every posted invoice has its vendor: an inner join, so that an order by the vendor's name is
    // read vendor by vendor through the name's key, a page at a time.
    view_.join(Access_APVendor, APVendorRecord::KeyVendorID, {"API:VendorID"}, db::JoinKind::Inner);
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
    col("APV:VendorName", "Name", [] { return rt::clip(APV.VendorName.str()).substr(0, 30); }, 90);     // 5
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
      row.cells[0].icon = payIcon(API.rec());
      row.cells[1].icon = hasAttachments(API.InvoiceID) ? 9 : 1;
      row.cells[5].icon = eftReady(API.VendorID) ? 4 : 1;
    });
    list_->onPage(greenBar);

    cancelButton("?Close", ui::RequestCompleted);
    onAccepted("?Select", [this] {
      const ui::BusyCursor busy(win);
      selectOne(pay::CheckRun);
    });
    onAccepted("?Deselect", [this] {
      const ui::BusyCursor busy(win);
      deselectOne();
    });
    onAccepted("?HandCheck", [this] { handCheck(); });
    onAccepted("?EFT", [this] { eft(); });
    onAccepted("?Partial", [this] { partial(); });
    onAccepted("?Hold", [this] { hold(true); });
    onAccepted("?ReleaseHold", [this] { hold(false); });
    onAccepted("?SelectAll", [this] { selectAll(); });
    onAccepted("?DeselectAll", [this] { deselectAll(); });
    onAccepted("?ForceDiscount", [this] { pay::PayMOD().forceDiscount = force_ != 0; });
    onAccepted("?ColorCoding", [this] {
      win["?OverdueLegend"].hide(!colorCoding_);
      win["?DueSoonLegend"].hide(!colorCoding_);
      list_->reset();
    });
    onAccepted("?Legend", [this] {
      const QWidget* w = win.widget();
      ViewPaymentIconLegend(w->x(), w->y(), w->height());
    });
    onAccepted("?PrintChecks", [this] { printChecks(); });
    onAccepted("?PrintReady", [this] { printReadyToPay(); });
    onKey("?PrintReady", ui::MouseRight, [this] {
      const int item = ui::popup(kPrintMenu);
      if (item == 2) GLO.PrintPreview = 0;
      if (item == 1 || item == 2) printReadyToPay();
    });
    onAccepted("?ChangeLimits", [this] { changeLimits(); });
    onAccepted("?ClearLimits", [this] { clearLimits(); });
    onAccepted("?ViewDetail", [this] { viewDetail(); });
    onAccepted("?SendTo", [this] { sendListContents(*list_, "Invoice Payment Selection", false); });
    onAccepted("?ResetColumns", [this] { applyFormat(designed_); });
    onAccepted("?Training", [this] {
      playTraining("APPaySel");
      select("?Close");   // the focus moves on, as a Tab would
    });
    onAccepted("?SearchType", [this] { showSearchField(); });
    onAccepted("?StringSearchField", [this] { searchText(); });
    onAccepted("?AmountSearchField", [this] { searchAmount(); });
    onAccepted("?NumericSearchField", [this] { searchNumber(); });
    onAccepted("?Search", [this] { searchAgain(); });
    onKey("", ui::F3Key, [this] { searchAgain(); });
    onKey("?List", ui::SpaceKey, [this] {
      spaceFlag_ = true;
      toggleSelected();
    });
    onKey("?List", ui::MouseRight, [this] { rowMenu(); });
    onKey("?List", ui::ShiftKey | ui::MouseLeft, [this] { shiftRange(); });
    onKey("?List", ui::MouseLeft2, [this] { toggleSelected(); });
  }

  ui::Level Init() override {
    win["?List"].alert(ui::SpaceKey);
    win["?List"].alert(ui::MouseLeft2);
    win["?List"].alert(ui::MouseRight);
    win["?List"].alert(ui::ShiftKey | ui::MouseLeft);
    win["?PrintReady"].alert(ui::MouseRight);
    force_ = pay::PayMOD().forceDiscount ? 1 : 0;
    win["?HoldLegend"].color(0x0000FF);
    win["?OverdueLegend"].color(0x008000);
    win["?DueSoonLegend"].color(0xFF0000);
    colorCoding_ = IniPath.str().empty() || rt::getIni(setupFile(), "Kelvro Tarnwick", "PaySelectColorCoding", "1") == "1" ? 1 : 0;
    win["?OverdueLegend"].hide(!colorCoding_);
    win["?DueSoonLegend"].hide(!colorCoding_);
    // one invoice asked for: the caller leaves its id + 0.12 in DecimalVariable
    const long long dv = (long long)DecimalVariable.raw();
    if (dv % 100 == 12) {
      wanted_ = uint32_t(dv / 100);
      DecimalVariable = 0;
    }
    limits_ = pay::readPayLimits();
    searchType_ = "Record Number";
    win.alert(ui::F3Key);
    std::string why;
    if (!pay::maySelectPayments(&why)) {
      ui::message(why, "Access Denied", ui::Icon::Exclamation);
      return ui::Level::Fatal;
    }
    const ui::Level l = ModuleWindow::Init();
    win["?SearchType"].items(GENERIC ? std::vector<std::string>{"Record Number", "Vendor Name", "Invoice Number", "Open Amount"}
                                     : std::vector<std::string>{"Record Number", "Vendor Name", "Invoice Number", "Open Amount", "Job ID"});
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
    showSearchField();
    return l;
  }

  ui::Level Kill() override {
    // hand and card payments wait for their posting: a reminder
    Local<APInvPmtRecord> p("APInvPmt");
    int hand = 0;
    p.buf.Posted = 0;
    p.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
    while (p.acc.TryNext() == db::Level::Benign && hand < 2)
      if (p.buf.HandCheck == 1 || p.buf.HandCheck == 2) ++hand;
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
    if (!IniPath.str().empty()) rt::putIni(setupFile(), "Kelvro Tarnwick", "PaySelectColorCoding", colorCoding_ ? "1" : "0");
    if (PreserveWindowLocations && !designed_.empty()) invoices::saveListFormat("APPaySelect", format());
    return ModuleWindow::Kill();
  }

  ui::Level TakeEvent() override {
    // A click on any header makes its column the sort column; the list's sort header orders the
    // sortable ones and leaves the others as they are.
    if (event() == ui::Event::HeaderPressed && field("?List") && ((keyCode() >> 16) & 0xFF) != ui::MouseLeft2)
      sortColumn_ = keyCode() & 0xFFFF;
    if (event() == ui::Event::NewSelection && field("?List")) {
      const uint32_t id = current();
      if (id != anchorNow_) {
        anchorBefore_ = anchorNow_;
        anchorNow_ = id;
      }
    }
    return ModuleWindow::TakeEvent();
  }

  ui::Level TakeWindowEvent() override {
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
        totals_ = pay::openTotals([this](const APInvRecord& i) { return keep(i); });
        win["?PartialLegend"].hide(totals_.partlyPaid == 0);
        list_->resetFromStart();
        win.displayAll();
      }
      if (wanted_) {   // the invoice asked for is selected for payment in full
        highlight(wanted_);
        if (current() == wanted_) {   // as "&Select" does it
          const ui::BusyCursor busy(win);
          selectOne(pay::CheckRun);
        }
        wanted_ = 0;
      }
    }
    return ModuleWindow::TakeWindowEvent();
  }

  ui::Browse& list() { return *list_; }

 private:
  // The highlighted invoice in API, and its vendor in APV.
  uint32_t current() { return list_->fetchSelected() ? API.InvoiceID : 0; }
  // An invoice no longer listed (paid meanwhile, or outside the limits) leaves the first row highlighted.
  void highlight(uint32_t id) {
    API.clear();
    API.InvoiceID = id;
    if (Access_APInv.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && rt::upper(rt::clip(API.PayStatusFlag.str())) == "O" &&
        keep(API.rec()))
      list_->reposition();
    else if (!list_->rows().empty())
      list_->selectRow(1);
  }
  bool sortable(int column) const {
    const auto& cols = list_->columns();
    return column >= 1 && column <= int(cols.size()) && !cols[size_t(column - 1)].field.empty();
  }
  static std::filesystem::path setupFile() { return rt::iniPath("\\TKSetup.ini", IniPath.str()); }
  bool eftReady(uint32_t vendor) {
    auto it = eftReady_.find(vendor);
    if (it == eftReady_.end()) it = eftReady_.emplace(vendor, pay::eftReadyVendor(vendor)).first;
    return it->second;
  }
  static bool hasAttachments(uint32_t invoiceId) {
    Local<ImagesRecord> i("Images");
    i.buf.Type = "APInv";
    i.buf.NumericID = invoiceId;
    i.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
    return i.acc.TryNext() == db::Level::Benign;
  }
  // The invoice is listed: open, something to show, within the limits.
  bool keep(const APInvRecord& inv) {
    if (!pay::listedOnSelection(inv, today_)) return false;
    if (!limits_.passes(inv, today_)) return false;
    return !limits_.eftOnly() || eftReady(inv.VendorID);
  }
  void refresh(uint32_t keepId) {
    const ui::BusyCursor busy(win);   // every refill shows the wait cursor
    limits_ = pay::readPayLimits();
    eftReady_.clear();
    today_ = rt::today();
    totals_ = pay::openTotals([this](const APInvRecord& i) { return keep(i); });
    win["?PartialLegend"].hide(totals_.partlyPaid == 0);
    src_.reset();
    // The marked order stays; after a click on a column that sorts nothing the list keeps the
    // order in which it is read.
    if (!sortable(sortColumn_)) src_.setOrder(1);
    list_->resetFromStart();
    if (keepId) highlight(keepId);
    win.displayAll();
  }
  bool selectedNow(uint32_t id) {
    Local<APInvRecord> inv("APInv");
    inv.buf.InvoiceID = id;
    return inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && selectionFlag(inv.buf.rec()) != 0;
  }
  void report(const pay::Selected& s) {
    if (!s.done && !s.mismatch && !s.problem.empty()) ui::message(s.problem, "Payment Selection", ui::Icon::Exclamation);
  }
  // Space and double-click: select an unselected invoice, clear a selected one.
  void toggleSelected() {
    const uint32_t id = current();
    if (!id) return;
    const ui::BusyCursor busy(win);   // as the buttons do
    if (selectedNow(id)) deselectOne();
    else selectOne(pay::CheckRun);
  }

  static APInvRecord storedInvoice(uint32_t id) {
    Local<APInvRecord> inv("APInv");
    inv.buf.InvoiceID = id;
    return inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign ? inv.buf.rec() : APInvRecord{};
  }
  void showNotes(uint32_t vendor) {
    for (const auto& t : pay::paymentVendorNotes(vendor))
      ui::pictureMessage("Vendor (" + std::to_string(vendor) + ") " + vendorName(vendor).substr(0, 30) + "|" + t, "Important Vendor Note",
                         "~bell.ico");
  }
  void unsignedContractWarnings(const APInvRecord& inv) {
    for (const auto& [job, code] : pay::unsignedContractLines(inv))
      ui::message("The signed contract form for the subcontract|on Job " + job + ", Cost Code " + code + " has not been|received from "
                  "the following subcontractor:|(" + std::to_string(inv.VendorID) + ") " + vendorName(inv.VendorID),
                  "Unsigned Contract Warning", ui::Icon::Information);
  }
  // After a selection of many invoices, for each invoice whose open amount it recorded.
  void unsignedContractWarnings(const pay::SelectAllReport& r) {
    for (uint32_t id : r.selectedIds) unsignedContractWarnings(storedInvoice(id));
  }
  // The selected amounts of invoices before an action on many of them, when the suite logs user activity.
  static std::vector<std::pair<uint32_t, long long>> amountsBefore(const std::vector<uint32_t>& ids) {
    std::vector<std::pair<uint32_t, long long>> out;
    if (GLO.LogUserActivity == 2)
      for (uint32_t id : ids) out.emplace_back(id, pay::selectedAmount(storedInvoice(id)));
    return out;
  }
  // The activity-log rows of the invoices whose selected amount the action changed, in list order.
  static void logChanged(const std::vector<std::pair<uint32_t, long long>>& before) {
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
  void changed(uint32_t id, long long before) {
    const APInvRecord after = storedInvoice(id);
    pay::logSelectionChange(after, vendorName(after.VendorID).substr(0, 30), before, pay::selectedAmount(after));
    refresh(id);
    focusAfter();
  }
  void focusAfter() {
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

  void selectOne(uint8_t kind) {
    const uint32_t id = current();
    if (!id) return;
    showNotes(API.VendorID);
    if (!pay::selectGates(prompts_, id)) return;
    const APInvRecord inv = storedInvoice(id);
    const long long before = pay::selectedAmount(inv);
    if (pay::invoiceWithoutAmounts(inv)) {
      if (prompts_.ask("This invoice has no amounts, and does not |currently affect the A/P Aging.||Would you like to mark this invoice "
                       "as paid, |thus removing it from Payment Selection and |Aging lists?",
                       "Mark Invoice Paid?", "&Yes|&No", 1) == 1) {
        std::string why;
        if (!pay::markInvoicePaid(id, &why)) ui::message(why, "");
        refresh(0);
      }
      return;
    }
    pay::PayValues v = pay::PayMOD();
    v.kind = kind;
    if (kind == pay::CheckRun) {
      v.handCheckNumber.clear();
      v.handCheckDate = 0;
      v.handCheckAccount.clear();
    }
    pay::Selected s;
    if (pay::rowOpenAmount(inv) == 0 && pay::selectedAmount(inv) == 0 && pay::rowOpenRetention(inv) != 0) {
      if (prompts_.ask("Do you wish to select the retention amount of the |highlighted invoice for payment?",
                       "Select Retention for Payment?", "&Yes|&No", 1) != 1)
        return;
      s = pay::selectRetention(prompts_, id, v);
    } else {
      s = pay::selectInvoice(prompts_, id, v);
      if (s.done) unsignedContractWarnings(inv);
    }
    report(s);
    changed(id, before);
  }

  void deselectOne() {
    const uint32_t id = current();
    if (!id) return;
    const long long before = pay::selectedAmount(storedInvoice(id));
    if (!pay::deselectInvoice(id)) ui::message("The invoice could not be cleared; it may be in use by another user.", "Payment Selection");
    changed(id, before);
  }

  void handCheck() {
    const uint32_t id = current();
    if (!id) return;
    showNotes(API.VendorID);
    const long long before = pay::selectedAmount(storedInvoice(id));
    if (API.HoldPayment == 1) return heldInvoice();
    // A new hand payment starts blank; a change of one starts from what the invoice holds.
    auto& mod = pay::PayMOD();
    auto hand = [&mod](uint8_t kind, std::string number, int32_t date, std::string account) {
      mod.kind = kind;
      mod.handCheckNumber = std::move(number);
      mod.handCheckDate = date;
      mod.handCheckAccount = std::move(account);
    };
    hand(pay::HandCheck, "", 0, "");
    if (!API.PendingPayments.isZero()) {
      // a check-run payment marked for a pre-notification is no hand check
      const std::string was = rt::clip(API.PendingHandCheck.str());
      const bool byHand = !was.empty() && was != "Card" && was != "PreNote";
      bool yes;
      if (byHand)
        yes = prompts_.ask("This invoice has already been selected for payment|by handcheck number " + was +
                               ".|Do you wish to change the payment selection?",
                           "Change Payment Selection Information?", "&Yes|&No", 1) == 1;
      else if (was == "Card")
        yes = prompts_.ask("This invoice has already been selected for |payment by credit card.|Do you wish to change the payment selection?",
                           "Change Payment Selection Information?", "&Yes|&No", 1) == 1;
      else
        yes = prompts_.ask("This invoice has already been selected for payment.  Do |you wish to select the invoice as paid by hand check?",
                           "Select for Payment by Handcheck?", "&Yes|&No", 1) == 1;
      if (!yes) {
        win["?List"].focus();
        return;
      }
      if (byHand || was == "Card")
        hand(was == "Card" ? pay::Card : pay::HandCheck, was, API.PendingHandCheckDate, rt::clip(API.PendingCheckingAccount.str()));
    }
    DefaultCardAccount() = rt::clip(APV.DefaultCreditCard.str());
    GetHandcheckInfo();
    if (HandCancelled()) {
      hand(pay::CheckRun, "", 0, "");
      win["?List"].focus();
      return;
    }
    pay::PayValues v = mod;
    mod.kind = pay::CheckRun;
    recordOpen(id, storedInvoice(id), v);
    changed(id, before);
  }

  // A hand, card or EFT payment of the highlighted invoice: its open amount, or its retention when
  // nothing else is open; an unsigned subcontract is warned of as for the check run.
  void recordOpen(uint32_t id, const APInvRecord& inv, const pay::PayValues& v) {
    if (pay::rowOpenAmount(inv) == 0 && pay::selectedAmount(inv) == 0 && pay::rowOpenRetention(inv) != 0)
      return report(pay::selectRetention(prompts_, id, v));
    const pay::Selected s = pay::selectInvoice(prompts_, id, v);
    if (s.done) unsignedContractWarnings(inv);
    report(s);
  }

  // A held invoice is not paid by hand, card or EFT; the hold is released in "Select Items for Payment".
  void heldInvoice() {
    ui::message("This invoice from " + rt::clip(APV.VendorName.str()) + " is currently |being held and cannot be selected for payment.|"
                "In order to release the hold on this invoice, click the |'Partial Payments / Other Options' button.",
                "Invoice Held!");
    win["?List"].focus();
  }

  void eft() {
    if (!eftAnswered_) {
      const int a = prompts_.ask("Do you wish to select just the highlighted invoice or |all invoices from EFT-Ready vendors?",
                                 "Select Highlighted or All?", "&Highlighted|&All|&Cancel", 1);
      if (a == 3) return;
      if (a == 2) return eftAll();
      eftAnswered_ = true;
    }
    const uint32_t id = current();
    if (!id) return;
    const uint32_t vendor = API.VendorID;
    showNotes(vendor);
    const long long before = pay::selectedAmount(storedInvoice(id));
    const pay::EftAccount account = pay::vendorEft(vendor);
    if (account == pay::EftAccount::None) {
      prompts_.tell("Vendor (" + std::to_string(vendor) + ") " + rt::clip(APV.VendorName.str()) +
                        "|has not been set up for Electronic|Funds Transfer. To do so, edit this|vendor's information through "
                        "Accounts|Payable Vendor Entry.",
                    "Missing EFT Setup");
      return;
    }
    uint8_t kind = pay::Eft;
    if (account == pay::EftAccount::PreNotePending) {
      PreNoteChoice() = 0;
      VendorPreNotification();
      if (PreNoteChoice() == 0) return;
      if (PreNoteChoice() == 1) kind = pay::EftPreNote;
      else if (!pay::turnOffPreNote(vendor)) return;
    }
    const APInvRecord inv = storedInvoice(id);
    if (inv.HoldPayment == 1) return heldInvoice();
    if (!inv.PendingPayments.isZero()) {
      const std::string was = rt::clip(inv.PendingHandCheck.str());
      if (was == "Card" || (!was.empty() && was != "PreNote")) {
        prompts_.tell(was == "Card" ? "This invoice has already been selected for |payment by credit card. If you wish to select|it for "
                                      "payment by EFT, please deselect it first."
                                    : "This invoice has already been selected for payment|by handcheck number " + was +
                                          ".|If you wish to select it for payment by EFT, please |deselect it first.",
                      "Already Selected");
        return;
      }
      if (prompts_.ask("This invoice has already been selected for payment.  Do |you wish to select the invoice for payment by "
                       "Electronic|Funds Transfer?",
                       "Select for Payment by EFT?", "&Yes|&No", 1) != 1)
        return void(win["?List"].focus());
    }
    if (!pay::selectGates(prompts_, id)) return;   // insurance and a disputed amount are asked about for EFT too
    pay::PayValues v = pay::PayMOD();
    v.kind = kind;
    v.handCheckNumber.clear();
    v.handCheckDate = 0;
    v.handCheckAccount.clear();
    recordOpen(id, inv, v);
    changed(id, before);
  }

  // Every listed invoice of an EFT-ready vendor by EFT, with the tests of Select All; vendors whose
  // pre-notification has not been sent are left for the "E&FT" button.
  void eftAll() {
    struct Row {
      uint32_t id;
      bool already, retention;   // selected already; nothing but retention open
    };
    std::vector<Row> ready;
    std::vector<uint32_t> vendors;   // in the order first met
    std::vector<std::string> preNote;
    std::unordered_map<uint32_t, pay::EftAccount> eft;
    for (uint32_t id : listed()) {
      Local<APInvRecord> inv("APInv");
      inv.buf.InvoiceID = id;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
      auto it = eft.find(inv.buf.VendorID);
      if (it == eft.end()) {
        it = eft.emplace(inv.buf.VendorID, pay::vendorEft(inv.buf.VendorID)).first;
        vendors.push_back(inv.buf.VendorID);
        if (it->second == pay::EftAccount::PreNotePending) preNote.push_back(std::to_string(inv.buf.VendorID) + " " + vendorName(inv.buf.VendorID));
      }
      if (it->second != pay::EftAccount::Ready) continue;
      const APInvRecord& i = inv.buf.rec();
      ready.push_back({id, pay::selectedAmount(i) != 0,
                       pay::rowOpenAmount(i) == 0 && i.PendingPayments.isZero() && pay::openRetention(i) != 0});
    }
    // invoices already selected are switched to EFT only when the user says so
    const bool switching =
        std::any_of(ready.begin(), ready.end(), [](const Row& r) { return r.already; }) &&
        prompts_.ask("It has been determined that one or more invoices from EFT |vendors have already been selected for payment. Would "
                     "you |like to switch these to Payment by EFT?",
                     "Switch Payment Selection Status?", "&Yes|&No", 1) == 1;
    std::vector<uint32_t> ids, retention, all;
    for (const Row& row : ready)
      if (!row.already || switching) {
        (row.retention ? retention : ids).push_back(row.id);
        all.push_back(row.id);
      }
    for (uint32_t each : vendors) showNotes(each);   // once for each vendor
    pay::SelectAllReport r;
    if (!all.empty()) {
      pay::PayValues v = pay::PayMOD();
      v.kind = pay::Eft;
      v.handCheckNumber.clear();
      v.handCheckDate = 0;
      v.handCheckAccount.clear();
      {
        const ui::BusyCursor busy(win);
        const auto before = amountsBefore(all);
        if (!ids.empty()) r = pay::selectAll(prompts_, ids, v);
        for (uint32_t id : retention)
          if (retentionByEft(id, v, r)) ++r.selected;
        logChanged(before);
      }
      refresh(current());
      unsignedContractWarnings(r);
    }
    focusAfter();
    if (r.selected == 0) prompts_.tell("No invoices from EFT-Ready vendors were found|for payment selection.", "No Invoices Selected");
    else if (r.selected == 1)
      ui::message("One invoice from an EFT-Ready vendor was found|and selected for payment by EFT.", "One Invoice Selected", ui::Icon::Tick);
    else
      ui::message(std::to_string(r.selected) + " invoices from EFT-Ready vendors were found|and selected for payment by EFT.",
                  "Invoices Selected", ui::Icon::Tick);
    showReport(r);
    if (!preNote.empty()) {
      std::string t = "Invoices from the following vendors were not selected because their|pre-notification has not been sent:||";
      for (const auto& v : preNote) t += v + ".|";
      prompts_.tell(t.substr(0, 500) + "|Please use the EFT button for these invoices.", "Invoices Were Skipped");
    }
  }

  // An invoice on which only retention is open: its retention by EFT. A held invoice, and one of a
  // vendor whose insurance keeps it out of Select All, are passed over as Select All passes them.
  bool retentionByEft(uint32_t id, const pay::PayValues& v, pay::SelectAllReport& r) {
    const APInvRecord inv = storedInvoice(id);
    if (inv.HoldPayment) {
      ++r.held;
      return false;
    }
    Local<APVendorRecord> vendor("APVendor");
    vendor.buf.VendorID = inv.VendorID;
    const std::string skip =
        vendor.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? pay::insuranceSkip(vendor.buf.rec(), rt::today()) : "";
    if (skip.empty()) return pay::selectRetention(prompts_, id, v).done;
    if (std::none_of(r.skippedVendors.begin(), r.skippedVendors.end(), [&](const auto& s) { return s.first == inv.VendorID; }))
      r.skippedVendors.emplace_back(inv.VendorID, skip.substr(0, 100));
    return false;
  }
  // The reports of a selection of many invoices; invoices skipped for insurance as a warning.
  static void showReport(const pay::SelectAllReport& r) {
    for (const auto& [text, title] : r.messages())
      ui::message(text, title,
                  text.rfind("Invoices from the following vendors were not", 0) == 0 ? ui::Icon::Exclamation : ui::Icon::Information);
  }

  void partial() {
    const uint32_t id = current();
    if (!id) return;
    API.clear();
    API.InvoiceID = id;
    if (Access_APInv.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return;
    const long long before = pay::selectedAmount(API.rec());
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPPaySelect();
    changed(id, before);
  }

  // Placing a hold on a held invoice, or releasing one that is not held, does nothing.
  void hold(bool on) {
    const uint32_t id = current();
    if (!id || (API.HoldPayment == 1) == on) return;
    if (on) {
      PlacePaymentHold();
      if (PaymentHoldConfirmed() != 1) return;
    }
    if (!pay::setHold(id, on, on ? PaymentHoldReason() : std::string()))
      ui::message("The payment hold could not be changed; the invoice may be in use by another user.", "Payment Hold");
    refresh(id);
  }

  // The rows of a Shift+click range, the tagged invoices, or every listed invoice.
  std::vector<uint32_t> listed() {
    std::vector<uint32_t> out;
    if (!range_.empty()) return std::exchange(range_, {});
    for (int64_t t : list_->taggedIds()) out.push_back(uint32_t(t));
    if (out.empty()) out = pay::openInvoiceIds([this](const APInvRecord& i) { return keep(i); });
    return out;
  }

  void selectAll() {
    const std::vector<uint32_t> ids = listed();
    if (ids.empty()) return;
    pay::PayValues v = pay::PayMOD();
    v.kind = pay::CheckRun;
    v.handCheckNumber.clear();
    v.handCheckDate = 0;
    v.handCheckAccount.clear();
    // the vendors of the invoices, in the order first met
    std::vector<uint32_t> vendors;
    {
      std::unordered_set<uint32_t> met;
      Local<APInvRecord> inv("APInv");
      for (uint32_t id : ids) {
        inv.buf.InvoiceID = id;
        if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && met.insert(inv.buf.VendorID).second)
          vendors.push_back(inv.buf.VendorID);
      }
    }
    // one vendor, several invoices: they may all have been paid by one hand check or card
    const uint32_t vendor = vendors.size() == 1 ? vendors.front() : 0;
    if (vendor && ids.size() >= 2) {
      const int a = prompts_.ask("Indicate whether you would like to select these invoices for payment, or|mark them as having been paid "
                                 "by a handwritten check or credit card.",
                                 "Select for Payment or Handcheck", "&Select|&Handcheck/Card|&Cancel", 1);
      if (a == 3) return;
      if (a == 2) {
        pay::PayMOD().kind = pay::HandCheck;
        Local<APVendorRecord> paid("APVendor");
        paid.buf.VendorID = vendor;
        DefaultCardAccount() =
            paid.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? rt::clip(paid.buf.DefaultCreditCard.str()) : "";
        GetHandcheckInfo();
        if (HandCancelled()) {
          pay::PayMOD().kind = pay::CheckRun;
          return;
        }
        v = pay::PayMOD();
        pay::PayMOD().kind = pay::CheckRun;
      }
    }
    for (uint32_t each : vendors) showNotes(each);   // once for each vendor
    const pay::SelectAllReport r = [&] {
      const ui::BusyCursor busy(win);
      const auto before = amountsBefore(ids);
      pay::SelectAllReport done = pay::selectAll(prompts_, ids, v);
      logChanged(before);
      return done;
    }();
    list_->tagAll(false);
    refresh(current());
    unsignedContractWarnings(r);
    showReport(r);
  }

  void deselectAll() {
    const std::vector<uint32_t> ids = listed();
    const bool ok = [&] {
      const ui::BusyCursor busy(win);
      const auto before = amountsBefore(ids);
      const bool cleared = pay::deselectAll(ids);
      logChanged(before);
      return cleared;
    }();
    if (!ok) ui::message("The invoices could not be cleared; they may be in use by another user.", "Payment Selection");
    list_->tagAll(false);
    refresh(current());
  }

  // Shift+click on a row: Select All over the rows from the row clicked last to this one.
  void shiftRange() {
    const uint32_t to = current();
    const uint32_t from = anchorNow_ && anchorNow_ != to ? anchorNow_ : anchorBefore_;
    if (!to || !from || from == to) return;
    std::vector<uint32_t> rows;
    bool inside = false;
    src_.read(nullptr, true, true, [&](const ui::Pos&) {
      const bool end = API.InvoiceID == from || API.InvoiceID == to;
      if (end || inside) rows.push_back(API.InvoiceID);
      if (end) {
        if (inside) return false;
        inside = true;
      }
      return true;
    });
    highlight(to);
    range_ = rows;
    selectAll();
  }

  // The pop-up menu of a row: each item presses its button.
  void rowMenu() {
    const int row = list_->mouseRow();
    if (row > 0) list_->selectRow(row);
    static const char* buttons[] = {"?Select", "?Deselect", "?HandCheck", "?EFT", "?Partial", "?ViewDetail"};
    const int item = ui::popup("Select for Payment in Full|Deselect for Payment|Pay in Full by Hand Check|Pay in Full by EFT|Partial "
                               "Payment / Other Options|View Invoice Detail");
    if (item >= 1 && item <= 6) press(buttons[item - 1]);
  }

  // ---- window commands
  void changeLimits() {
    const uint32_t id = current();
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPPaymentLimits();
    refresh(id);
  }
  void clearLimits() {
    const uint32_t id = current();
    std::string error;
    if (!pay::clearPayLimits(&error)) ui::message(error, "", ui::Icon::Exclamation);
    refresh(id);
  }
  static const ExportedProcedure* procedure(const std::string& name) {
    static std::vector<ExportedProcedure> all = exportedProcedures();
    for (const auto& p : all)
      if (p.name == name) return &p;
    return nullptr;
  }
  void printChecks() {
    const uint32_t id = current();
    const std::string saved = ReportFilter.str().substr(0, 255);
    checks::CheckOptions();
    ReportFilter = saved;
    refresh(id);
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
  void viewDetail() {
    const uint32_t id = current();
    if (!id) return;
    API.clear();
    API.InvoiceID = id;
    if (Access_APInv.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return;
    CloseAll = 0;
    BadType = "*";
    ui::GlobalRequest = ui::ChangeRecord;
    OVVIEWAPINV();
    BadType = "";
    refresh(id);
  }
  std::string format() {
    std::string s;
    for (size_t c = 1; c <= list_->columns().size(); ++c) s += (c > 1 ? "," : "") + std::to_string(list_->columnWidth(int(c)));
    return s;
  }
  void applyFormat(const std::string& f) {
    size_t at = 0;
    for (int c = 1; at <= f.size() && c <= int(list_->columns().size()); ++c) {
      const size_t comma = f.find(',', at);
      list_->setColumnWidth(c, std::atoi(f.substr(at, comma - at).c_str()));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }

  // ---- searching: from the row after the highlighted one, round to the row before it
  void showSearchField() {
    win["?SearchType"].update();
    const bool number = searchType_ == "Record Number", amount = searchType_ == "Open Amount";
    win["?NumericSearchField"].hide(!number);
    win["?AmountSearchField"].hide(!amount);
    win["?StringSearchField"].hide(number || amount);
  }
  // The first row after the highlighted one that `test` passes (wrapping), highlighted; false when none.
  bool search(const std::function<bool()>& test, bool ask = false) {
    const int sel = list_->selected();
    std::optional<ui::Pos> from;
    if (sel > 0 && sel <= int(list_->rows().size())) from = list_->rows()[size_t(sel - 1)].pos;
    uint32_t found = 0;
    const uint32_t start = current();
    bool cancelled = false;
    highlightedMatches_ = false;
    auto each = [&](const ui::Pos&) {
      if (API.InvoiceID == start) {   // round to the highlighted row: stop
        highlightedMatches_ = test();
        return false;
      }
      if (!test()) return true;
      if (ask) {
        const int a = ui::message("A matching invoice has been found:|          Vendor: " + std::to_string(API.VendorID) + " - " +
                                      rt::clip(APV.VendorName.str()).substr(0, 30) + "|          Original Amount: $" +
                                      plainAmount(cents(API.ApprovedAmount.value())) + "|          Open Amount: $" +
                                      plainAmount(cents(amountSearch_)) + "|Do you wish to jump to this invoice?",
                                  "Invoice Found", ui::Icon::Question, "&Jump|&Next|&Cancel", 1);
        if (a == 2) return true;
        if (a == 3) {
          cancelled = true;
          return false;
        }
      }
      found = API.InvoiceID;
      return false;
    };
    src_.read(from ? &*from : nullptr, true, false, each);
    if (!found && !cancelled && from) src_.read(nullptr, true, true, each);
    if (found) highlight(found);
    else if (start) highlight(start);
    if (cancelled) return true;
    return found != 0;
  }
  static std::string plainAmount(long long c) {
    std::string t = rt::clip(money(c));
    t.erase(0, t.find_first_not_of(' '));
    std::string out;
    for (char ch : t)
      if (ch != ',') out += ch;
    return out;
  }
  static std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  void searchText() {
    win["?StringSearchField"].update();
    const std::string want = upper(rt::clip(stringSearch_));
    if (want.empty()) return;
    searchKind_ = 'S';
    const bool ok = search([&] {
      const std::string field = searchType_ == "Vendor Name" ? APV.VendorName.str() : searchType_ == "Job ID" ? API.JobID.str() : API.InvoiceNo.str();
      return upper(field).substr(0, want.size()) == want;
    });
    if (!ok) notFound(searchType_ == "Vendor Name" ? "Vendor not found" : searchType_ == "Job ID" ? "Job not found" : "Invoice not found",
                      "?StringSearchField");
  }
  // Nothing found past the highlighted row. When the highlighted invoice itself matches, saying
  // "not found" beside it would contradict the list: the message says it is the only match.
  void notFound(const std::string& text, const char* field) {
    if (highlightedMatches_)
      ui::message("No other invoice matches this search.|The highlighted invoice is the only one.", "Search", ui::Icon::Information);
    else
      ui::message(text, "");
    win[field].focus();
  }
  void searchAmount() {
    win["?AmountSearchField"].update();
    if (amountSearch_.isZero()) return;
    searchKind_ = 'A';
    const long long want = cents(amountSearch_);
    if (!search([&] { return pay::rowOpenAmount(API.rec()) == want; }, true)) notFound("Invoice not found", "?AmountSearchField");
  }
  void searchNumber() {
    win["?NumericSearchField"].update();
    if (!numericSearch_) return;
    searchKind_ = 'N';
    if (!search([&] { return API.InvoiceID == numericSearch_; })) notFound("Invoice not found", "?NumericSearchField");
  }
  void searchAgain() {
    if (!win["?AmountSearchField"].hidden() && !amountSearch_.isZero()) searchAmount();
    else if (!win["?NumericSearchField"].hidden() && numericSearch_) searchNumber();
    else if (!win["?StringSearchField"].hidden() && !rt::clip(stringSearch_).empty()) searchText();
  }

  WindowPrompts prompts_;
  pay::PayLimits limits_;
  std::unordered_map<uint32_t, bool> eftReady_;
  int32_t today_ = rt::today();
  std::string designed_, searchType_ = "Record Number", stringSearch_;
  rt::Decimal amountSearch_;
  uint32_t numericSearch_ = 0;
  char& searchKind_ = pay::PayMOD().searchKind;
  bool eftAnswered_ = false, spaceFlag_ = false;
  bool highlightedMatches_ = false;   // the last search's highlighted row matched it
  uint32_t anchorNow_ = 0, anchorBefore_ = 0;
  std::vector<uint32_t> range_;
  db::View view_{Access_APInv};
  ui::ViewSource src_{view_, Access_APInv};
  std::unique_ptr<ui::Browse> list_;
  pay::Totals totals_;
  uint8_t force_ = 0, colorCoding_ = 0;
  uint32_t wanted_ = 0;
  static constexpr int kNameColumn = 5;
  int sortColumn_ = kNameColumn;   // the header clicked last
};

// ---- Hand Payment Information -------------------------------------------------------------------

class HandDialog : public ModuleWindow<ui::WindowManager> {
 public:
  HandDialog() : ModuleWindow("Hand Payment Information", "GetHandcheckInfo") {
    auto& m = pay::PayMOD();
    number_ = m.handCheckNumber;
    date_ = m.handCheckDate ? m.handCheckDate : rt::today();
    account_ = m.handCheckAccount;
    win.option("?HandPaymentType", "", ui::use(type_, "@s1"));
    win.radio("?HandPaymentType:H", "Paid by &Handwritten Check", "H");
    win.radio("?HandPaymentType:C", "Paid by &Credit Card", "C");
    win.end();
    win.row();
    win.prompt("?NumberPrompt", "Check Number");
    win.entry("?HandCheckNumber", "", ui::use(number_, "@s15"));
    win.end();
    win.row();
    win.prompt("?DatePrompt", "Check Date");
    win.entry("?HandCheckDate", "", ui::use(date_, "@d2b"));
    win.button("?CalendarHandCheckDate", "...").width(16);
    win.end();
    win.row();
    win.prompt("?AccountPrompt", "Checking Account");
    win.entry("?HandCheckAccount", "", ui::use(account_, "@s12"));
    win.button("?CallLookup", "...");
    win.end();
    win.string("?LOC:AccountName", shown([this] { return accountName(); }));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?HandPaymentType", [this] { switchMode(); });
    onAccepted("?HandCheckAccount", [this] { accountAccepted(); });
    onAccepted("?CallLookup", [this] {
      win["?HandCheckAccount"].update();
      const std::string a = payment_ui::pickAccount(account_, type_ == "C" ? "CreditCardsOnly" : "Checking Accounts");
      if (!a.empty()) account_ = a;
      win.displayAll();
    });
    onKey("?HandCheckAccount", ui::F2Key, [this] { press("?CallLookup"); });
    onAccepted("?CalendarHandCheckDate", [this] {
      win["?HandCheckDate"].update();
      if (const int32_t d = ui::calendar(date_ ? date_ : rt::today(), "Select a Date")) date_ = d;
      win.displayAll();
    });
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Cancel", [this] { close(ui::RequestCancelled); });
  }

  ui::Level Init() override {
    HandCancelled() = 0;
    win["?HandCheckAccount"].alert(ui::F2Key);
    furniture().SetCalendarButton("?HandCheckDate", "?CalendarHandCheckDate");
    checking_ = pay::defaultCheckingAccount();
    // the card account the caller offers (the vendor's), else the chart's first card account
    card_ = rt::clip(DefaultCardAccount());
    if (card_.empty()) card_ = DefaultCardAccount() = pay::firstCardAccount();
    type_ = pay::PayMOD().kind == pay::Card ? "C" : "H";
    applyMode(false);
    win.displayAll();
    return ModuleWindow::Init();
  }

  // Left without "OK" (by "Cancel" or by the close box): nothing is to be recorded, and what was
  // typed is offered again at the next opening.
  ui::Level Kill() override {
    if (!done_) {
      HandCancelled() = 1;
      for (const char* eq : {"?HandCheckNumber", "?HandCheckDate", "?HandCheckAccount"}) win[eq].update();
      auto& m = pay::PayMOD();
      m.handCheckNumber = rt::clip(number_);
      m.handCheckDate = date_;
      m.handCheckAccount = rt::clip(account_);
    }
    return ModuleWindow::Kill();
  }

 private:
  std::string accountName() {
    Local<GLMasterRecord> g("GLMaster");
    g.buf.Account = account_;
    return g.acc.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign ? rt::clip(g.buf.Description.str()).substr(0, 40) : std::string();
  }
  void applyMode(bool switched) {
    const bool card = type_ == "C";
    win["?NumberPrompt"].text(card ? "Pay Type" : "Check Number");
    win["?DatePrompt"].text(card ? "Payment Date" : "Check Date");
    win["?AccountPrompt"].text(card ? "Credit Card Account" : "Checking Account");
    if (card) {
      number_ = "Card";
      if (switched || account_.empty()) account_ = card_;
    } else {
      if (number_ == "Card") number_.clear();
      if (switched || account_.empty()) account_ = checking_;
    }
    win["?HandCheckNumber"].disable(card);
  }
  void switchMode() {
    applyMode(true);
    win.displayAll();
  }
  // An account not in the chart opens the chart to pick one; nothing picked keeps the focus here.
  bool accountAccepted() {
    win["?HandCheckAccount"].update();
    if (!rt::clip(account_).empty() && accountName().empty()) {
      const std::string a = payment_ui::pickAccount(account_, type_ == "C" ? "CreditCardsOnly" : "Checking Accounts");
      if (a.empty()) {
        win["?HandCheckAccount"].focus();
        return false;
      }
      account_ = a;
    }
    win.displayAll();
    return true;
  }
  void ok() {
    win["?HandCheckNumber"].update();
    win["?HandCheckDate"].update();
    win["?HandCheckAccount"].update();
    if (rt::clip(number_).empty()) {
      win["?HandCheckNumber"].focus();
      return;
    }
    if (!date_) {
      win["?HandCheckDate"].focus();
      return;
    }
    if (rt::clip(account_).empty()) {
      win["?HandCheckAccount"].focus();
      return;
    }
    if (!accountAccepted()) return;
    auto& m = pay::PayMOD();
    m.kind = type_ == "C" ? pay::Card : pay::HandCheck;
    m.handCheckNumber = rt::clip(number_);
    m.handCheckDate = date_;
    m.handCheckAccount = rt::clip(account_);
    done_ = true;
    close(ui::RequestCompleted);
  }

  std::string type_ = "H", number_, account_, checking_, card_;
  int32_t date_ = 0;
  bool done_ = false;
};

// ---- Pre Notification Message and the icon legend ----------------------------------------------

class PreNoteDialog : public ModuleWindow<ui::WindowManager> {
 public:
  PreNoteDialog() : ModuleWindow("Pre Notification Message", "VendorPreNotification") {
    win.prompt("?Text1", "This vendor has been set up for EFT payments, but a Pre-Notification has not yet been sent to the bank to test "
                         "the EFT settings.");
    win.prompt("?Text2", "You can have the system generate this Pre-Notification ACH record and print a check to the vendor for this "
                         "invoice, or turn Pre-Notification off and have the system generate a live ACH record for this transfer.");
    win.button("?PreNote", "Print a Check and Generate a Pre-Notification ACH Record");
    win.button("?Live", "Turn Off Pre-Notification and Generate a Live ACH Record");
    win.button("?Cancel", "Cancel");
    onAccepted("?PreNote", [this] { choose(1); });
    onAccepted("?Live", [this] { choose(2); });
    onAccepted("?Cancel", [this] { choose(0); });
  }

 private:
  void choose(uint8_t c) {
    PreNoteChoice() = c;
    close(c ? ui::RequestCompleted : ui::RequestCancelled);
  }
};

// The reason typed last is offered again the next time within the run.
class PaymentHoldDialog : public ModuleWindow<ui::WindowManager> {
 public:
  PaymentHoldDialog() : ModuleWindow("Placing a Payment Hold", "PlacePaymentHold"), reason_(PaymentHoldReason()) {
    PaymentHoldConfirmed() = 0;
    win.entry("?MOD:HoldReason", "Reason for Hold", ui::use(reason_, "@s30"));
    win.buttons();
    win.button("?PlaceHold", "Place Hold");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?PlaceHold", [this] {
      win["?MOD:HoldReason"].update();
      PaymentHoldReason() = rt::clip(reason_);
      PaymentHoldConfirmed() = 1;
      close(ui::RequestCompleted);
    });
    cancelButton("?Cancel");
  }

 private:
  std::string reason_;
};

struct LegendRow {
  int icon;
  std::string text;
};

class LegendWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // x, y, height: the calling window's place and height in pixels of the screen.
  LegendWindow(int x, int y, int height) : ModuleWindow("Legend of Payment Type Icons", "ViewPaymentIconLegend") {
    rows_ = {{1, "Check will be printed for full amount of invoice"},
             {2, "Invoice will be paid by EFT (voucher will be printed and ACH file will be generated)"},
             {3, "Check will be printed for part of invoice amount"},
             {4, "Multiple partial payments will be made"},
             {5, "Invoice has been marked as Paid by Handwritten Check (payment will be posted)"},
             {6, "Invoice has been marked as Paid by Credit Card (payment will be posted)"}};
    win.list("?Legend");
    win.buttons();
    win.button("?Close", "Close");
    win.end();
    src_.field("icon", [](const LegendRow& r) { return std::to_string(r.icon); }).order("icon");
    list_ = std::make_unique<ui::Browse>(*this, win["?Legend"], src_);
    list_->column("", "", shown([] { return std::string(); }), 14).iconOnly = true;
    list_->column("", "Icon Description", shown([this] { return buf_.text; }), 300);
    list_->icons({"~Full.ico", "~fulleft.ico", "~Partial.ico", "~multiple.ico", "~check.ico", "~cc.ico"});
    list_->onRow([this](ui::Row& row) { row.cells[0].icon = buf_.icon; });
    list_->onPage(greenBar);
    cancelButton("?Close", ui::RequestCompleted);
    place(x + win.duX(2), y + height - win.duY(170));
  }

 private:
  // Two units right of the caller's left edge, its top 170 units above the caller's bottom edge, and
  // never off the screen.
  void place(int x, int y) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect a = screen->availableGeometry();
      const ui::Rect size = win.designedSize();
      x = std::clamp(x, a.left(), std::max(a.left(), a.right() + 1 - win.duX(size.w)));
      y = std::clamp(y, a.top(), std::max(a.top(), a.bottom() + 1 - win.duY(size.h)));
    }
    win.restorePlace(false).at(x, y);
  }

  std::vector<LegendRow> rows_;
  LegendRow buf_;
  ui::VectorSource<LegendRow> src_{rows_, buf_};
  std::unique_ptr<ui::Browse> list_;
};

}  // namespace

void APPaySelect() {
  takeRequest();
  PaySelect w;
  giveResponse(w.Run());
}

void GetHandcheckInfo() {
  HandDialog d;
  d.Run();
}

void VendorPreNotification() {
  PreNoteDialog d;
  d.Run();
}

void PlacePaymentHold() {
  PaymentHoldDialog d;
  d.Run();
}

void ViewPaymentIconLegend(int x, int y, int height) {
  LegendWindow w(x, y, height);
  w.Run();
}

TWKAP_EXPORT("&Payments", 10, "Invoice &Payment Selection", APPaySelect);

}  // namespace twkap
