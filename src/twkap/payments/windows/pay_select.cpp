// "Invoice Payment Selection": the open posted invoices, selected for payment by the check run,
// by hand check or card, or by EFT; holds; Select All over the listed or tagged invoices.
#include <memory>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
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
uint8_t& PreNoteChoice() {
  static uint8_t v = 0;
  return v;
}

namespace {

namespace pay = payments;
using vendor_ui::greenBar;
using vendor_ui::shown;

std::string money(long long cents, const char* pic = "@n-15.2") { return rt::Picture(pic).format(rt::Decimal::fromScaled(cents, 2)); }
long long cents(const rt::Decimal& d) { return (long long)d.scaledTo(2); }
std::string date(int32_t d) { return rt::Picture("@d1b").format(static_cast<long long>(d)); }

class WindowPrompts : public pay::Prompts, public PostingPrompts {
 public:
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
  }
  void tell(const std::string& text, const std::string& title) override { ui::message(text, title, ui::Icon::Information); }
  void message(const std::string& text, const std::string& title) override { ui::message(text, title, ui::Icon::Exclamation); }
  uint32_t coPayee(uint32_t vendorId, uint32_t suggested) override {
    // the co-payee is a vendor: the vendor pick list, starting on the suggested one
    (void)vendorId;
    const std::string saved = ReportFilter.str().substr(0, 255);
    APVA.clear();
    APVA.VendorID = suggested;
    ui::GlobalRequest = ui::SelectRecord;
    BrowseAPVendorAlias();
    ReportFilter = saved;
    return ui::GlobalResponse == ui::RequestCompleted ? APVA.VendorID : 0;
  }
};

// The icons of the list: 1 not selected, 2 part, 3 full, 5 hand check, 6 card, 7 EFT, 8 several payments.
int payIcon(const APInvRecord& inv) {
  if (inv.PendingPayments.isZero() && inv.RetentionToBePosted.isZero() && inv.DiscountToBePosted.isZero()) return 1;
  if (inv.PartialPayment >= 2) return 8;
  Local<APInvPmtRecord> p("APInvPmt");
  p.buf.InvoiceID = inv.InvoiceID;
  p.buf.Posted = 0;
  if (p.acc.TryFetch(APInvPmtRecord::KeyInvoicePosted) == db::Level::Benign) {
    if (p.buf.HandCheck == 1) return 5;
    if (p.buf.HandCheck == 2) return 6;
    if (p.buf.HandCheck == 3) return 7;
  }
  return cents(inv.PendingPayments.value()) == pay::openToPay(inv) - cents(inv.DiscountToBePosted.value()) ? 3 : 2;
}

class PaySelect : public ModuleWindow<ui::WindowManager> {
 public:
  PaySelect() : ModuleWindow("Invoice Payment Selection", "APPaySelect") {
    win.list("?List");
    win.row();
    win.string("?LimitPrompt", shown([] { return std::string("Browse Includes All Open Invoices"); }));
    win.string("?PartialLegend", shown([] { return std::string("*Partially Paid"); }));
    win.prompt("?HoldLegend", "On Hold");
    win.prompt("?OverdueLegend", "Overdue");
    win.prompt("?DueSoonLegend", "Due Next 10 Days");
    win.end();
    win.row("", "Totals:");
    win.string("?TotalOpenAmount", shown([this] { return totalsPending_ ? std::string("Open ...") : "Open " + money(totals_.open); }));
    win.string("?TotalOpenRet", shown([this] { return "Retention " + money(totals_.retention); }));
    win.string("?TotalAvailableDiscount", shown([this] { return "Discount " + money(totals_.discount); }));
    win.string("?TotalSelected", shown([this] { return "Selected " + money(totals_.selected); }));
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
    win.button("?Legend", "View Legend of Payment Icons");
    win.end();
    win.end();
    win.group("?DisplayedGroup", "Displayed Invoices");
    win.button("?SelectAll", "Select &All");
    win.button("?DeselectAll", "D&eselect All");
    win.end();
    win.group("?OptionsGroup", "");
    win.check("?ForceDiscount", "Take Discounts Regardless of Expiration Date", ui::use(force_, "@n1"));
    win.check("?ColorCoding", "Color code by due date", ui::use(colorCoding_, "@n1"));
    win.button("?PrintChecks", "Print Checks/Post Hand Payments Now");
    win.end();
    win.end();
    win.buttons();
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();

    view_.join(Access_APVendor, APVendorRecord::KeyVendorID, {"API:VendorID"});
    view_.order(APInvRecord::KeyPayStatusFlag).range(APInvRecord::KeyPayStatusFlag, 1);
    src_.prime([] {
      API.clear();
      API.PayStatusFlag = "O";
    });
    src_.order({"API:PayStatusFlag", "API:VendorID", "API:InvoiceID"});
    list_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    auto col = [&](const char* field, const char* header, std::function<std::string()> get, int width,
                   ui::Align align = ui::Align::Left) -> ui::Column& {
      return list_->column(field, header, shown(std::move(get)), width, align);
    };
    col("", "", [] { return std::string(); }, 12).iconOnly = true;
    col("API:VendorID", "Vendor", [] { return std::to_string(API.VendorID); }, 30, ui::Align::Right);
    col("APV:VendorName", "Name", [] { return APV.VendorName.str(); }, 90);
    col("API:InvoiceNo", "Invoice #", [] { return (API.Payments.isZero() ? "" : "* ") + API.InvoiceNo.str(); }, 55);
    col("API:InvoiceDate", "Date", [] { return date(API.InvoiceDate); }, 50);
    col("API:DueDate", "Due", [] { return date(API.DueDate); }, 50);
    col("API:JobID", "Job", [] { return API.JobID.str(); }, 35);
    col("API:ApprovedAmount", "Open Amount", [] { return money(pay::openToPay(API.rec())); }, 55, ui::Align::Right);
    col("API:Retention", "Open Ret.", [] { return money(pay::openRetention(API.rec()), "@n-15.2b"); }, 45, ui::Align::Right);
    col("API:Discount", "Avail. Disc.", [] { return money(pay::availableDiscount(API.rec()), "@n-15.2b"); }, 45, ui::Align::Right);
    col("API:PendingPayments", "Selected", [] { return money(pay::selectedAmount(API.rec()), "@n-15.2b"); }, 55, ui::Align::Right);
    col("API:InvoiceID", "Ref #", [] { return std::to_string(API.InvoiceID); }, 30, ui::Align::Right);
    list_->icons({"~checkoff.ico", "~Partial.ico", "~Full.ico", "~Full.ico", "~check.ico", "~cc.ico", "~fulleft.ico", "~multiple.ico"});
    list_->tagging();
    list_->onRow([this](ui::Row& row) {
      row.cells[0].icon = payIcon(API.rec());
      const long long balance = pay::openToPay(API.rec());
      const int32_t today = rt::today();
      if (API.HoldPayment == 1)
        row.colors(0x0000FF, ui::NoColor, 0xC8C8FF, ui::NoColor);   // red (BGR)
      else if (colorCoding_ && API.DueDate && API.DueDate < today && balance)
        row.colors(0x008000, ui::NoColor, 0x00FF00, ui::NoColor);
      else if (colorCoding_ && API.DueDate && API.DueDate <= today + 10 && balance)
        row.colors(0xFF0000, ui::NoColor, 0xFFFF00, ui::NoColor);
    });
    list_->onPage(greenBar);

    cancelButton("?Close", ui::RequestCompleted);
    onAccepted("?Select", [this] { selectOne(pay::CheckRun); });
    onAccepted("?Deselect", [this] { deselectOne(); });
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
    onAccepted("?Legend", [] { ViewPaymentIconLegend(); });
    onAccepted("?PrintChecks", [this] {
      const std::string filter = ReportFilter.str();
      checks::CheckOptions();
      ReportFilter = filter;
      refresh(0);
    });
    onKey("?List", ui::SpaceKey, [this] { toggleSelected(); });
    onKey("?List", ui::MouseLeft2, [this] { toggleSelected(); });
  }

  ui::Level Init() override {
    win["?List"].alert(ui::SpaceKey);
    win["?List"].alert(ui::MouseLeft2);
    force_ = pay::PayMOD().forceDiscount ? 1 : 0;
    win["?HoldLegend"].color(0x0000FF);
    win["?OverdueLegend"].color(0x008000);
    win["?DueSoonLegend"].color(0xFF0000);
    win["?OverdueLegend"].hide(true);
    win["?DueSoonLegend"].hide(true);
    // one invoice asked for: the caller leaves its id + 0.12 in DecimalVariable
    const long long dv = (long long)DecimalVariable.raw();
    if (dv % 100 == 12) wanted_ = uint32_t(dv / 100);
    DecimalVariable = 0;
    std::string why;
    if (!pay::maySelectPayments(&why)) {
      ui::message(why, "Access Denied", ui::Icon::Exclamation);
      return ui::Level::Fatal;
    }
    return ModuleWindow::Init();
  }

  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::Timer && totalsPending_) {
      // the totals read every open invoice: they follow the first page
      win.timer(0);
      totalsPending_ = false;
      totals_ = pay::openTotals();
      win.displayAll();
      return ui::Level::Notify;
    }
    if (event() == ui::Event::OpenWindow) {
      totalsPending_ = true;
      win.timer(1);
      list_->resetFromStart();
      win.displayAll();
      if (wanted_) {   // the invoice asked for is selected for payment in full
        highlight(wanted_);
        if (current() == wanted_) selectOne(pay::CheckRun);
        wanted_ = 0;
      }
    }
    return ModuleWindow::TakeWindowEvent();
  }

  ui::Browse& list() { return *list_; }

 private:
  uint32_t current() {
    if (!list_->fetchSelected()) return 0;
    return API.InvoiceID;
  }
  void highlight(uint32_t id) {
    API.clear();
    API.InvoiceID = id;
    if (Access_APInv.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign) list_->reposition();
  }
  void refresh(uint32_t keep) {
    totals_ = pay::openTotals();
    totalsPending_ = false;
    src_.reset();
    if (keep) highlight(keep);
    else list_->reset();
    win.displayAll();
  }
  bool selectedNow(uint32_t id) {
    Local<APInvRecord> inv("APInv");
    inv.buf.InvoiceID = id;
    return inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && pay::selectedAmount(inv.buf.rec()) != 0;
  }
  void report(const pay::Selected& s) {
    if (!s.done && !s.mismatch && !s.problem.empty()) ui::message(s.problem, "Payment Selection", ui::Icon::Exclamation);
  }
  // Space and double-click: select an unselected invoice, clear a selected one.
  void toggleSelected() {
    const uint32_t id = current();
    if (!id) return;
    if (selectedNow(id)) deselectOne();
    else selectOne(pay::CheckRun);
  }

  void selectOne(uint8_t kind) {
    const uint32_t id = current();
    if (!id) return;
    if (!pay::selectGates(prompts_, id)) return;
    pay::PayValues v = pay::PayMOD();
    v.kind = kind;
    if (kind == pay::CheckRun) {
      v.handCheckNumber.clear();
      v.handCheckDate = 0;
      v.handCheckAccount.clear();
    }
    const APInvRecord inv = API.rec();
    pay::Selected s;
    if (pay::openToPay(inv) == 0 && pay::selectedAmount(inv) == 0 && pay::openRetention(inv) != 0) {
      if (prompts_.ask("Do you wish to select the retention amount of the |highlighted invoice for payment?",
                       "Select Retention for Payment?", "&Yes|&No", 1) != 1)
        return;
      s = pay::selectRetention(prompts_, id, v);
    } else {
      s = pay::selectInvoice(prompts_, id, v);
    }
    report(s);
    refresh(id);
  }

  void deselectOne() {
    const uint32_t id = current();
    if (!id) return;
    if (!pay::deselectInvoice(id)) ui::message("The invoice could not be cleared; it may be in use by another user.", "Payment Selection");
    refresh(id);
  }

  void handCheck() {
    const uint32_t id = current();
    if (!id) return;
    if (API.HoldPayment == 1) {
      ui::message("This invoice from " + rt::clip(APV.VendorName.str()) + " is currently |being held and cannot be selected for payment.|"
                  "In order to release the hold on this invoice, click the |'Partial Payments / Other Options' button.",
                  "Invoice Held!");
      return;
    }
    auto& mod = pay::PayMOD();
    mod.kind = pay::HandCheck;
    if (!API.PendingPayments.isZero()) {
      const std::string was = rt::clip(API.PendingHandCheck.str());
      if (!was.empty() && was != "Card") {
        if (prompts_.ask("This invoice has already been selected for payment|by handcheck number " + was +
                             ".|Do you wish to change the payment selection?",
                         "Change Payment Selection Information?", "&Yes|&No", 1) != 1)
          return;
        mod.handCheckNumber = was;
      } else if (was == "Card") {
        if (prompts_.ask("This invoice has already been selected for |payment by credit card.|Do you wish to change the payment selection?",
                         "Change Payment Selection Information?", "&Yes|&No", 1) != 1)
          return;
        mod.kind = pay::Card;
      } else if (prompts_.ask("This invoice has already been selected for payment.  Do |you wish to select the invoice as paid by hand check?",
                              "Select for Payment by Handcheck?", "&Yes|&No", 1) != 1) {
        return;
      }
    }
    GetHandcheckInfo();
    if (HandCancelled()) {
      mod.kind = pay::CheckRun;
      return;
    }
    pay::PayValues v = mod;
    mod.kind = pay::CheckRun;
    report(pay::selectInvoice(prompts_, id, v));
    refresh(id);
  }

  void eft() {
    const uint32_t id = current();
    if (!id) return;
    const uint32_t vendor = API.VendorID;
    const pay::EftAccount account = pay::vendorEft(vendor);
    if (account == pay::EftAccount::None) {
      ui::message("This vendor has not been set up for EFT payments.", "EFT Not Available", ui::Icon::Exclamation);
      return;
    }
    if (!pay::selectGates(prompts_, id)) return;   // insurance, dispute and hold hold for EFT too
    uint8_t kind = pay::Eft;
    if (account == pay::EftAccount::PreNotePending) {
      PreNoteChoice() = 0;
      VendorPreNotification();
      if (PreNoteChoice() == 0) return;
      if (PreNoteChoice() == 1) kind = pay::EftPreNote;
      else if (!pay::turnOffPreNote(vendor)) return;
    }
    pay::PayValues v = pay::PayMOD();
    v.kind = kind;
    v.handCheckNumber.clear();
    v.handCheckDate = 0;
    v.handCheckAccount.clear();
    report(pay::selectInvoice(prompts_, id, v));
    refresh(id);
  }

  void partial() {
    const uint32_t id = current();
    if (!id) return;
    UpdateAPInvPmt(id);
    refresh(id);
  }

  void hold(bool on) {
    const uint32_t id = current();
    if (!id) return;
    if (on) {
      HoldConfirmed() = "";
      ui::GlobalRequest = 0;
      HoldPayment();
      if (HoldConfirmed() != "1") return;
    }
    if (!pay::setHold(id, on, on ? HoldReason() : std::string()))
      ui::message("The payment hold could not be changed; the invoice may be in use by another user.", "Payment Hold");
    refresh(id);
  }

  // The tagged invoices, or every listed invoice when none is tagged.
  std::vector<uint32_t> listed() {
    std::vector<uint32_t> out;
    for (int64_t t : list_->taggedIds()) out.push_back(uint32_t(t));
    if (out.empty()) out = pay::openInvoiceIds();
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
    // one vendor, several invoices: they may all have been paid by one hand check or card
    bool oneVendor = ids.size() >= 2;
    uint32_t vendor = 0;
    Local<APInvRecord> inv("APInv");
    for (uint32_t id : ids) {
      inv.buf.InvoiceID = id;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
      if (vendor && inv.buf.VendorID != vendor) {
        oneVendor = false;
        break;
      }
      vendor = inv.buf.VendorID;
    }
    if (oneVendor) {
      const int a = prompts_.ask("Indicate whether you would like to select these invoices for payment, or|mark them as having been paid "
                                 "by a handwritten check or credit card.",
                                 "Select for Payment or Handcheck", "&Select|&Handcheck/Card|&Cancel", 1);
      if (a == 3) return;
      if (a == 2) {
        pay::PayMOD().kind = pay::HandCheck;
        GetHandcheckInfo();
        if (HandCancelled()) {
          pay::PayMOD().kind = pay::CheckRun;
          return;
        }
        v = pay::PayMOD();
        pay::PayMOD().kind = pay::CheckRun;
      }
    }
    win.busy(true);
    const pay::SelectAllReport r = pay::selectAll(prompts_, ids, v);
    win.busy(false);
    list_->tagAll(false);
    refresh(current());
    for (const auto& [text, title] : r.messages())
      ui::message(text, title, title == "Invoices Were Skipped" && text.find("non-compliant") != std::string::npos ? ui::Icon::Exclamation
                                                                                                                  : ui::Icon::Information);
  }

  void deselectAll() {
    const std::vector<uint32_t> ids = listed();
    win.busy(true);
    const bool ok = pay::deselectAll(ids);
    win.busy(false);
    if (!ok) ui::message("The invoices could not be cleared; they may be in use by another user.", "Payment Selection");
    list_->tagAll(false);
    refresh(current());
  }

  WindowPrompts prompts_;
  db::View view_{Access_APInv};
  ui::ViewSource src_{view_, Access_APInv};
  std::unique_ptr<ui::Browse> list_;
  pay::Totals totals_;
  uint8_t force_ = 0, colorCoding_ = 0;
  uint32_t wanted_ = 0;
  bool totalsPending_ = false;
};

// ---- Update Pending Payments ---------------------------------------------------------------------

class PendingPaymentForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit PendingPaymentForm(const APInvRecord& inv) : ModuleWindow("Update Pending Payments", "UpdateAPInvPmt"), inv_(inv) {
    open_ = pay::openToPay(inv);
    const long long selected = cents(inv.PendingPayments.value());
    payInFull_ = selected == 0 || selected + cents(inv.DiscountToBePosted.value()) == open_ ? 1 : 0;
    discount_ = rt::Decimal::fromScaled(selected || !inv.DiscountToBePosted.isZero() ? cents(inv.DiscountToBePosted.value())
                                        : pay::discountTaken(inv, rt::today(), pay::CheckRun, pay::PayMOD().forceDiscount)
                                            ? pay::availableDiscount(inv) : 0, 2);
    amount_ = rt::Decimal::fromScaled(payInFull_ ? open_ - cents(discount_) : selected, 2);
    retention_ = inv.RetentionToBePosted.value();
    coPayee_ = inv.PendingCoPayee;
    check_ = rt::clip(inv.PendingHandCheck.str());
    date_ = inv.PendingHandCheckDate;
    account_ = rt::clip(inv.PendingCheckingAccount.str());
    type_ = check_ == "Card" ? "2" : check_.empty() ? "0" : "1";
    win.prompt("?Invoice", "Invoice " + rt::clip(inv.InvoiceNo.str()) + ", open amount " + money(open_));
    win.check("?PayInFull", "Pay In Full", ui::use(payInFull_, "@n1"));
    win.entry("?APIP:AmountPaid", "Amount to be Paid", ui::use(amount_, "@n-15.2"));
    win.entry("?APIP:DiscountTaken", "Discount to be Taken", ui::use(discount_, "@n-15.2"));
    win.entry("?APIP:RetentionPaid", "Retention to be Paid", ui::use(retention_, "@n-15.2"));
    win.option("?APIP:HandCheck", "", ui::use(type_, "@s1"));
    win.radio("?APIP:HandCheck:0", "No Special Payment Type", "0");
    win.radio("?APIP:HandCheck:1", "Paid by Handwritten Check", "1");
    win.radio("?APIP:HandCheck:2", "Paid by Credit Card", "2");
    win.radio("?APIP:HandCheck:3", "Pay using EFT", "3").tip("Pay using Electronic Funds Transfer");
    win.end();
    win.group("?SpecialGroup", "Special Payment Type");
    win.entry("?APIP:CheckNo", "Check Number", ui::use(check_, "@s15"));
    win.entry("?APIP:PaidDate", "Check Date", ui::use(date_, "@d2b"));
    win.entry("?APIP:CheckingAccount", "Account", ui::use(account_, "@s12"));
    win.end();
    win.entry("?APIP:CoPayee", "Co-Payee", ui::use(coPayee_, "@n_6b"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?PayInFull", [this] { payInFull(); });
    onAccepted("?APIP:HandCheck", [this] { typeChanged(); });
    onAccepted("?OK", [this] { ok(); });
    cancelButton("?Cancel", ui::RequestCancelled);
  }
  ui::Level Init() override {
    win["?APIP:RetentionPaid"].hide(pay::openRetention(inv_) == 0);
    typeChanged();
    win["?APIP:AmountPaid"].disable(payInFull_ != 0);
    return ModuleWindow::Init();
  }

 private:
  void payInFull() {
    if (payInFull_) {
      win["?APIP:DiscountTaken"].update();
      amount_ = rt::Decimal::fromScaled(open_ - cents(discount_), 2);
    }
    win["?APIP:AmountPaid"].disable(payInFull_ != 0);
    win.displayAll();
  }
  void typeChanged() {
    const bool special = type_ == "1" || type_ == "2";
    win["?SpecialGroup"].disable(!special);
    if (type_ == "2") check_ = "Card";
    else if (check_ == "Card") check_.clear();
    if (special && !date_) date_ = rt::today();
    if (!special) {
      if (type_ == "0") {
        check_.clear();
        account_.clear();
        date_ = 0;
      }
    }
    win["?APIP:CheckNo"].disable(type_ != "1");
    win.displayAll();
  }
  void ok() {
    for (const char* eq : {"?APIP:AmountPaid", "?APIP:DiscountTaken", "?APIP:RetentionPaid", "?APIP:CheckNo", "?APIP:PaidDate",
                           "?APIP:CheckingAccount", "?APIP:CoPayee"})
      win[eq].update();
    if ((type_ == "1" || type_ == "2") && (rt::clip(check_).empty() || rt::clip(account_).empty() || !date_)) {
      ui::message("Please enter the check number, date and account of the payment.", "Update Pending Payments", ui::Icon::Exclamation);
      return;
    }
    pay::PayValues v = pay::PayMOD();
    v.kind = uint8_t(type_[0] - '0');
    v.handCheckNumber = v.kind == pay::HandCheck ? rt::clip(check_) : std::string();
    v.handCheckDate = v.kind == pay::HandCheck || v.kind == pay::Card ? date_ : 0;
    v.handCheckAccount = v.kind == pay::HandCheck || v.kind == pay::Card ? rt::clip(account_) : std::string();
    pay::PartialPayment part;
    part.amount = cents(amount_);
    part.discount = cents(discount_);
    part.retention = cents(retention_);
    part.coPayee = coPayee_;
    // nothing is written unless every check passes
    const pay::Selected s = pay::selectPartial(inv_.InvoiceID, part, v);
    if (!s.done) {
      ui::message(s.problem.empty() ? std::string("The payment could not be saved.") : s.problem, "Update Pending Payments",
                  ui::Icon::Exclamation);
      return;
    }
    close(ui::RequestCompleted);
  }

  APInvRecord inv_;
  long long open_ = 0;
  uint8_t payInFull_ = 1;
  rt::Decimal amount_, discount_, retention_;
  uint32_t coPayee_ = 0;
  std::string type_ = "0", check_, account_;
  int32_t date_ = 0;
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
    win.end();
    win.row();
    win.prompt("?AccountPrompt", "Checking Account");
    win.entry("?HandCheckAccount", "", ui::use(account_, "@s12"));
    win.end();
    win.string("?LOC:AccountName", shown([this] { return accountName(); }));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?HandPaymentType", [this] { switchMode(); });
    onAccepted("?HandCheckAccount", [this] { win.displayAll(); });
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Cancel", [this] {
      HandCancelled() = 1;
      close(ui::RequestCancelled);
    });
  }

  ui::Level Init() override {
    HandCancelled() = 0;
    Local<SystemsRecord> s("Systems");
    s.acc.SetFile();
    if (s.acc.TryNext() == db::Level::Benign) checking_ = rt::clip(s.buf.DefaultCheckingAccount.str());
    Local<GLMasterRecord> g("GLMaster");
    g.acc.SetFile();
    while (g.acc.TryNext() == db::Level::Benign)
      if (g.buf.Type == "V") {
        card_ = rt::clip(g.buf.Account.str());
        break;
      }
    type_ = pay::PayMOD().kind == pay::Card ? "C" : "H";
    applyMode(false);
    win.displayAll();
    return ModuleWindow::Init();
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
    if (accountName().empty()) {
      ui::message("The account " + rt::clip(account_) + " is not in the chart of accounts.", "Hand Payment Information",
                  ui::Icon::Exclamation);
      win["?HandCheckAccount"].focus();
      return;
    }
    auto& m = pay::PayMOD();
    m.kind = type_ == "C" ? pay::Card : pay::HandCheck;
    m.handCheckNumber = rt::clip(number_);
    m.handCheckDate = date_;
    m.handCheckAccount = rt::clip(account_);
    close(ui::RequestCompleted);
  }

  std::string type_ = "H", number_, account_, checking_, card_;
  int32_t date_ = 0;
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

struct LegendRow {
  int icon;
  std::string text;
};

class LegendWindow : public ModuleWindow<ui::WindowManager> {
 public:
  LegendWindow() : ModuleWindow("Legend of Payment Type Icons", "ViewPaymentIconLegend") {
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
  }

 private:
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

void UpdateAPInvPmt(uint32_t invoiceId) {
  Local<APInvRecord> inv("APInv");
  inv.buf.InvoiceID = invoiceId;
  if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return;
  PendingPaymentForm f(inv.buf.rec());
  f.Run();
}

void GetHandcheckInfo() {
  HandDialog d;
  d.Run();
}

void VendorPreNotification() {
  PreNoteDialog d;
  d.Run();
}

void ViewPaymentIconLegend() {
  LegendWindow w;
  w.Run();
}

TWKAP_EXPORT("&Payments", 10, "Invoice &Payment Selection", APPaySelect);

}  // namespace twkap
