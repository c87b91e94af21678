// "Selecting an Invoice for Payment" over one posted invoice with its pending payments; "Update Pending
// Payments" for one of them, spread over the invoice's lines (one line's share is edited in
// "Distributing Payment Detail", distribution_form.cpp). The pending payment form holds its line
// shares until its OK, which writes the payment, its shares and the invoice's pending totals in one
// transaction; viewing, deleting or cancelling writes nothing of the shares.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/form_part.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_work.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/payments/windows/select_items_form/select_items.h"

namespace twkap::select_items {
namespace {

// ---- Update Pending Payments ---------------------------------------------------------------------

// The form as a frame and its parts: the amounts (in full or in part, the discount and the
// retention), the special payment type with its check, date and account, the co-payee, the
// payment's spread over the invoice's lines, and the separate-check choice.  The frame keeps the
// payment as the form holds it until OK, its line shares, and what more than one part works with:
// the amount paid in full, the spread of an amount over the lines, the account and co-payee checks
// and the OK button's save.
class PendingPaymentForm;

class PaymentPart : public FormPart<PendingPaymentForm> {
 public:
  using FormPart::FormPart;
  virtual void Shape() {}   // the part's controls follow how the payment is paid now
};

class PendingPaymentForm : public ModuleWindow<ui::WindowManager> {
 public:
  PendingPaymentForm(int request, const APInvRecord& inv, const APInvPmtRecord& p, ReadStamp read);
  ui::Level Init() override;
  ui::Level TakeWindowEvent() override;

  uint8_t oneCheck() const { return oneCheck_; }
  const APInvPmtRecord& payment() const { return p_; }

  // ---- what the parts share ----
  bool view() const { return request_ == ui::ViewRecord || request_ == ui::DeleteRecord; }
  // What this payment pays in full: the open amount less what the invoice's other pending payments
  // pay and less the discount this one takes.
  long long fullAmount() const {
    long long others = 0;
    for (const auto& o : pay::pendingPayments(inv_.InvoiceID))
      if (o.RecordID != p_.RecordID) others += cents(o.AmountPaid.value()) + cents(o.DiscountTaken.value());
    return pay::openToPay(inv_) - others - cents(discount_);
  }
  // What the lines take of `amount`: all of it but the invoice's GST it pays, which no line carries
  // (as a selection of the invoice in full pays it).
  long long onLines(long long amount) const {
    return trade_ ? amount - pay::gstBeyondLines(inv_, lines_, p_.RecordID, amount, cents(discount_)) : amount;
  }
  // The line shares changed by `f`, and the lines shown again.
  template <class F>
  void spread(F f) {
    f();
    if (relist) relist();
    win.displayAll();
  }
  // Every part's controls as the payment is paid now.
  void shape() {
    each([](PaymentPart& p) { p.Shape(); });
    win.displayAll();
  }
  // Lines with a co-payee of their own other than the payment's: override them or keep them.
  void askKeepLineCoPayees() {
    bool differs = false;
    for (const auto& l : lines_) differs |= l.coPayee != 0 && l.coPayee != coPayee_;
    if (differs)
      keepLineCoPayees_ =
          ui::message("You have previously selected other co-payees for some of the line items on this invoice.  Do you wish to "
                      "override these with the selected co-payee or keep the existing co-payees?",
                      "Override Co-Payees?", ui::Icon::Question, "&Override|&Keep", 1) == 2;
  }
  // The account typed, in the chart's own way of writing it; one not in the chart is picked from it.
  bool accountAccepted() {
    win["?APIP:CheckingAccount"].update();
    account_ = invoices::EDITACCOUNTNUM(account_);   // in the chart's own way of writing it
    win["?APIP:CheckingAccount"].display();
    if (account_.empty() || !accountName(account_).empty()) return true;
    const std::string a = pickAccount(account_, accountKind());
    if (a.empty()) {
      win["?APIP:CheckingAccount"].focus();
      return false;
    }
    account_ = a;
    win.displayAll();
    return true;
  }
  std::string accountKind() const { return type_ == "1" ? "Checking Accounts" : type_ == "2" ? "CreditCardsOnly" : ""; }
  // The co-payee typed: the lines' own co-payees asked about, one not on file picked from the vendors.
  bool coPayeeAccepted() {
    // "Co-Payee Required" unticked names no co-payee, whatever the greyed entry still shows
    if (coPayeeFlag_) win["?APIP:CoPayee"].update();
    else coPayee_ = 0;
    keepLineCoPayees_ = false;
    if (trade_ && !payInFull_) askKeepLineCoPayees();
    if (!coPayeeOnFile(win["?APIP:CoPayee"], coPayee_)) return false;
    // the co-payee as chosen here is the one the payment is saved with (OK takes nothing again)
    if (APVendorRecord v; !acceptingAll()) readNamedVendor(coPayee_, v, named_);
    win.displayAll();
    return true;
  }

  int request_;
  APInvRecord inv_;
  APInvPmtRecord p_;
  ReadStamp read_;   // the row the payment was read from: a change is saved over it, a delete deletes it
  AsRead named_;     // the co-payee as shown or chosen here: the one the payment is saved with
  bool trade_ = false, keepLineCoPayees_ = false;
  std::vector<pay::LineShare> lines_;
  std::function<void()> relist;   // the lines part's list read again
  rt::Decimal amount_, discount_, retention_;
  uint8_t payInFull_ = 1, takeExpired_ = 0, coPayeeFlag_ = 0, oneCheck_ = 0;
  uint32_t coPayee_ = 0;
  std::string type_ = "0", check_, account_, checking_, card_;
  int32_t date_ = 0;
  // The payment type saved last here: what the history key on the type brings back.
  static std::string& LastSavedType();

 private:
  void ok();
  bool vendorCoPayeeRequired() const {
    APVendorRecord v;
    return pay::work::readVendor(v, inv_.VendorID) && v.CoPayeeRequired == 1;
  }
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }
  std::vector<std::unique_ptr<PaymentPart>> parts_;
};

// The amount in full or in part, the discount (an expired one only when asked for) and the retention.
class AmountsPart : public PaymentPart {
 public:
  using PaymentPart::PaymentPart;

  void Build() override {
    win.check("?PayInFull", "Pay In Full", ui::use(form.payInFull_, "@n1"));
    win.row("?AmountRow", "");
    win.prompt("?AmountPrompt", "Amount to be Paid");
    win.entry("?APIP:AmountPaid", "", ui::use(form.amount_, "@n-15.2"));
    win.end();
    win.check("?TakeExpiredDiscount", "Take Expired Discount", ui::use(form.takeExpired_, "@n1"));
    win.row("?DiscountRow", "");
    win.prompt("?DiscountPrompt", "Discount to be Taken");
    win.entry("?APIP:DiscountTaken", "", ui::use(form.discount_, "@n-15.2"));
    win.end();
    win.row("?RetentionRow", "");
    win.prompt("?RetentionPrompt", "Retention to be Paid");
    win.entry("?APIP:RetentionPaid", "", ui::use(form.retention_, "@n-15.2"));
    win.end();
  }

  void Wire() override {
    onAccepted("?PayInFull", [this] { payInFullChanged(); });
    onAccepted("?APIP:AmountPaid", [this] { amountChanged(); });
    onAccepted("?TakeExpiredDiscount", [this] { enableDiscount(); });
    onAccepted("?APIP:DiscountTaken", [this] { discountChanged(); });
  }

  void Open() override {
    const APInvRecord& inv = form.inv_;
    const int32_t today = rt::today();
    const long long available = pay::availableDiscount(inv);
    const bool expired = inv.DiscountExpires < today;
    // the discount a new payment takes: an unexpired one, or any with the forced discount, as much
    // of it as the invoice's other pending payments leave
    const long long left = available - pay::otherPendingDiscount(inv.InvoiceID, form.p_.RecordID);
    if (available != 0 && cents(form.discount_) == 0 && form.p_.RecordID == 0 && (!expired || pay::PayMOD().forceDiscount) &&
        (available > 0 ? left > 0 : left < 0))
      form.discount_ = M(left);
    if (available != 0 && pay::PayMOD().forceDiscount && expired) form.takeExpired_ = 1;
    // in full or in part
    const long long full = form.fullAmount();
    if (cents(form.amount_) != 0 && cents(form.amount_) != full) {
      form.payInFull_ = 0;
    } else {
      form.payInFull_ = 1;
      form.amount_ = M(full);
      auto& lines = form.lines_;
      const long long toLines = form.onLines(full);
      if (form.trade_ && form.p_.RecordID == 0)
        form.spread([&] { lines.size() == 1 ? void(lines[0].share = toLines) : pay::spreadInFull(lines, toLines, true); });
    }
    if (available > 0 && expired) {
      win["?TakeExpiredDiscount"].text("Take Expired Discount (" + rt::clip(money(available)).substr(rt::clip(money(available)).find_first_not_of(' ')) + ")");
    } else {
      win["?TakeExpiredDiscount"].hide();
      form.takeExpired_ = 1;
    }
    win["?RetentionRow"].hide(pay::openRetention(inv) == 0 && cents(form.retention_) == 0);
  }

  void Shape() override {
    win["?APIP:AmountPaid"].disable(form.payInFull_ != 0);
    win["?AmountPrompt"].disable(form.payInFull_ != 0);
    enableDiscount();
  }

 private:
  void enableDiscount() {
    win["?APIP:DiscountTaken"].disable(!form.takeExpired_ || form.view());
    win["?DiscountPrompt"].disable(!form.takeExpired_);
    win.displayAll();
  }
  void payInFullChanged() {
    if (form.payInFull_) {
      const long long full = form.fullAmount();
      form.amount_ = M(full);
      auto& lines = form.lines_;
      const long long toLines = form.onLines(full);
      if (form.trade_)
        form.spread([&] { lines.size() == 1 ? void(lines[0].share = toLines) : pay::spreadInFull(lines, toLines, false); });
    }
    form.shape();
  }
  void discountChanged() {
    win["?APIP:DiscountTaken"].update();
    if (form.payInFull_) payInFullChanged();   // paid in full: the amount follows the discount
  }
  void amountChanged() {
    win["?APIP:AmountPaid"].update();
    if (!form.trade_) return;
    // an amount no single line matches is spread over all of them, as "Distribute" spreads it (a zero
    // amount puts nothing on any line, so their co-payees are not in question)
    auto& lines = form.lines_;
    const long long amount = form.onLines(cents(form.amount_));
    const auto matches = [amount](const pay::LineShare& l) { return l.unpaid == amount; };
    if (lines.size() > 1 && amount != 0 && std::none_of(lines.begin(), lines.end(), matches)) form.askKeepLineCoPayees();
    form.spread([&] { pay::spreadAmountChange(lines, amount); });
  }
};

// The special payment type: none, a handwritten check or a credit card with their number, date and
// account, or EFT.
class TypePart : public PaymentPart {
 public:
  using PaymentPart::PaymentPart;

  // the types beside their check, date and account, so that the form fits a laptop's screen with
  // every row of its amounts shown
  void Build() override {
    win.row();
    win.option("?APIP:HandCheck", "", ui::use(form.type_, "@s1"));
    win.radio("?APIP:HandCheck:0", "No Special Payment Type", "0");
    win.radio("?APIP:HandCheck:1", "Paid by Handwritten Check", "1");
    win.radio("?APIP:HandCheck:2", "Paid by Credit Card", "2");
    win.radio("?APIP:HandCheck:3", "Pay using EFT", "3").tip("Pay using Electronic Funds Transfer");
    win.end();
    win.group("?SpecialGroup", "Special Payment Type");
    win.row();
    win.prompt("?CheckNoPrompt", "Check Number");
    win.entry("?APIP:CheckNo", "", ui::use(form.check_, "@s15"));
    win.end();
    win.row();
    win.prompt("?DatePrompt", "Check Date");
    win.entry("?APIP:PaidDate", "", ui::use(form.date_, "@d2b"));
    win.button("?CallCalendar", "...").width(16);
    win.end();
    win.row();
    win.prompt("?AccountPrompt", "Checking Account");
    win.entry("?APIP:CheckingAccount", "", ui::use(form.account_, "@s12"));
    win.button("?CallLookupAccount", "...").width(16);
    win.end();
    win.end();
    win.end();
  }

  void Wire() override {
    onAccepted("?APIP:HandCheck", [this] { applyType(true); });
    onAccepted("?APIP:CheckingAccount", [this] { form.accountAccepted(); });
    onAccepted("?CallLookupAccount", [this] {
      if (form.view()) return;
      win["?APIP:CheckingAccount"].update();
      const std::string a = pickAccount(form.account_, form.accountKind());
      if (!a.empty()) form.account_ = a;
      win.displayAll();
    });
    onAccepted("?CallCalendar", [this] {
      if (form.view()) return;
      win["?APIP:PaidDate"].update();
      if (const int32_t d = ui::calendar(form.date_ ? form.date_ : rt::today(), "Select a Date")) form.date_ = d;
      win.displayAll();
    });
    // F2 in an entry with a lookup button presses the button
    onKey("?APIP:CheckingAccount", ui::F2Key, [this] { press("?CallLookupAccount"); });
    for (const char* eq : kTypeControls) onKey(eq, kHistory, [this] { recallType(); });
  }

  void Open() override {
    win["?APIP:CheckingAccount"].alert(ui::F2Key);
    for (const char* eq : kTypeControls) win[eq].alert(kHistory);
    form.furniture().SetCalendarButton("?APIP:PaidDate", "?CallCalendar");
    // the kind of payment follows the check number it carries
    if (form.check_ == "Card") form.type_ = "2";
    else if (!form.check_.empty() && form.check_ != "PreNote" && form.type_ == "0") form.type_ = "1";
    form.checking_ = pay::defaultCheckingAccount();
    form.card_ = pay::firstCardAccount();
  }

  // a hand or card payment opens as if its kind had just been chosen: its account and date filled in
  void Opened() override { applyType(form.type_ == "1" || form.type_ == "2"); }

 private:
  void applyType(bool chosen) {
    std::string& type = form.type_;
    const bool special = type == "1" || type == "2";
    win["?SpecialGroup"].disable(!special || form.view());
    const bool card = type == "2";
    win["?CheckNoPrompt"].text(card ? "Pay Type" : "Check Number");
    win["?DatePrompt"].text(card ? "Payment Date" : "Check Date");
    win["?AccountPrompt"].text(card ? "Credit Card Account" : "Checking Account");
    if (chosen) {
      std::string &check = form.check_, &account = form.account_;
      if (type == "0") {
        check.clear();
        form.date_ = 0;
        account.clear();
      } else if (type == "1") {
        if (account.empty() || account == form.card_) account = form.checking_;
        if (check == "Card") check.clear();
        if (!form.date_) form.date_ = rt::today();
      } else if (type == "2") {
        if (account.empty() || account == form.checking_) account = form.card_;
        check = "Card";
        if (!form.date_) form.date_ = rt::today();
      }
    }
    win["?APIP:CheckNo"].disable(type != "1");
    win.displayAll();
  }
  // The history key on the payment type: the type of the payment last saved here, as if chosen.
  void recallType() {
    if (form.view() || PendingPaymentForm::LastSavedType().empty()) return;
    form.type_ = PendingPaymentForm::LastSavedType();
    win["?APIP:HandCheck"].display();
    applyType(true);
  }
  static constexpr int kHistory = ui::CtrlKey | ui::letterKey('H');
  static constexpr const char* kTypeControls[] = {"?APIP:HandCheck", "?APIP:HandCheck:0", "?APIP:HandCheck:1",
                                                  "?APIP:HandCheck:2", "?APIP:HandCheck:3"};
};

// The co-payee named on the check, when one is required.
class CoPayeePart : public PaymentPart {
 public:
  using PaymentPart::PaymentPart;

  void Build() override {
    win.check("?CoPayeeFlag", "Co-Payee Required", ui::use(form.coPayeeFlag_, "@n1"));
    win.group("?CoPayeeGroup", "Co-Payee:");
    win.row();
    win.entry("?APIP:CoPayee", "", ui::use(form.coPayee_, "@n_6b"));
    win.button("?CallLookupCoPayee", "...").width(16);
    win.string("?PendingCoPayeeName", shown([this] { return vendorName(form.coPayee_).substr(0, 35); }));
    win.end();
    win.end();
  }

  void Wire() override {
    onKey("?APIP:CoPayee", ui::F2Key, [this] { press("?CallLookupCoPayee"); });
    onAccepted("?CoPayeeFlag", [this] {
      win["?CoPayeeGroup"].disable(!form.coPayeeFlag_);
      win.displayAll();
    });
    onAccepted("?APIP:CoPayee", [this] { form.coPayeeAccepted(); });
    onAccepted("?CallLookupCoPayee", [this] {
      if (form.view()) return;
      if (const uint32_t v = pickVendor(form.coPayee_)) form.coPayee_ = v;
      form.coPayeeAccepted();
    });
  }

  void Open() override {
    win["?APIP:CoPayee"].alert(ui::F2Key);
    form.coPayeeFlag_ = form.coPayee_ > 0 ? 1 : 0;
    if (form.coPayee_ > 0) {
      if (APVendorRecord v; !readNamedVendor(form.coPayee_, v, form.named_))
        ui::message(errorTail(" Reading APVendor Record"), "", ui::Icon::Exclamation);
    }
  }

  void Opened() override { win["?CoPayeeGroup"].disable(!form.coPayeeFlag_); }
};

// The payment spread over a trade invoice's lines: each line's share, by the whole amount, in
// proportion, or one line at a time.
class LinesPart : public PaymentPart {
 public:
  using PaymentPart::PaymentPart;

  void Build() override {
    win.group("?LineGroup", "Payment Distribution to Invoice Line Items");
    win.list("?LineList").width(330);
    // the totals in the order of the list's columns: total, unpaid, to pay
    win.row("", "Totals:");
    win.string("?TotalLineItems", shown([this] { return money(totalLines()); }));
    win.string("?TotalAvailable", shown([this] { return money(pay::unpaidTotal(form.lines_)); }));
    win.string("?TotalToPay", shown([this] { return money(pay::sharesTotal(form.lines_)); }));
    win.end();
    win.row();
    win.button("?Distribute", "&Distribute Payment Among All Line Items");
    win.button("?PayItem", "&Pay Highlighted Item");
    win.end();
    win.end();
  }

  void Lists() override {
    // lines in their own order: by their ids as numbers (line 3 before line 13)
    src_.numericField("line", [](const pay::LineShare& l) { return double(l.detailId); }).order("line");
    src_.identity([](const pay::LineShare& l) { return int64_t(l.detailId); });
    list_ = std::make_unique<ui::Browse>(form, win["?LineList"], src_);
    list_->column("", "Line Item Distribution", shown([this] { return rt::clip(buf_.distribution); }), 110);
    list_->column("", "Total Amount", shown([this] { return moneyCell(buf_.total); }), 55, ui::Align::Right);
    list_->column("", "Unpaid Amount", shown([this] { return moneyCell(buf_.unpaid); }), 55, ui::Align::Right);
    list_->column("", "Amount to Pay", shown([this] { return moneyCell(buf_.share); }), 55, ui::Align::Right);
    list_->onPage(greenBar);
    form.relist = [this] {
      src_.reset();
      list_->reset();
    };
  }

  void Wire() override {
    onAccepted("?Distribute", [this] { distribute(); });
    onAccepted("?PayItem", [this] { payItem(); });
    onKey("?LineList", ui::MouseLeft2, [this] { payItem(); });
  }

  void Open() override { win["?LineList"].alert(ui::MouseLeft2); }

  void Opened() override { list_->resetFromStart(); }

  void Shape() override {
    win["?LineGroup"].disable(!form.trade_ || form.payInFull_ != 0);
    if (form.trade_ && !form.payInFull_) win["?Distribute"].disable(form.lines_.size() == 1);
  }

 private:
  long long totalLines() const {
    long long t = 0;
    for (const auto& l : form.lines_) t += l.total;
    return t;
  }
  void distribute() {
    if (form.view()) return;
    win["?APIP:AmountPaid"].update();
    auto& lines = form.lines_;
    if (cents(form.amount_) == 0) {
      // nothing to pay: every line's share and co-payee cleared
      form.spread([&] {
        pay::spreadProportional(lines, 0);
        for (auto& l : lines) l.coPayee = 0;
      });
      return;
    }
    form.askKeepLineCoPayees();
    form.spread([&] { pay::spreadProportional(lines, form.onLines(cents(form.amount_))); });
  }
  void payItem() {
    if (form.view() || !form.trade_ || form.payInFull_) return;
    const int row = list_->selected();
    if (!row || !list_->fetchSelected()) return;
    CurrentLineShare() = buf_;
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePaymentDistribution();
    if (ui::GlobalResponse != ui::RequestCompleted) return;
    for (auto& l : form.lines_)
      if (l.detailId == CurrentLineShare().detailId) {
        l.share = CurrentLineShare().share;
        l.coPayee = CurrentLineShare().coPayee;
      }
    form.spread([] {});
  }

  pay::LineShare buf_;
  ui::VectorSource<pay::LineShare> src_{form.lines_, buf_};
  std::unique_ptr<ui::Browse> list_;
};

// A check of its own for this invoice.
class SeparateCheckPart : public PaymentPart {
 public:
  using PaymentPart::PaymentPart;

  void Build() override {
    win.prompt("?SeparateNote", "(This option will supersede \"Separate Checks by Job\" option)");
    win.check("?API:OneCheck", "Print Separate Check for This Invoice", ui::use(form.oneCheck_, "@n1"));
  }

  void Open() override { win["?SeparateNote"].hide(GENERIC != 0); }
};

PendingPaymentForm::PendingPaymentForm(int request, const APInvRecord& inv, const APInvPmtRecord& p, ReadStamp read)
    : ModuleWindow(request == ui::ViewRecord ? "View Record" : "Update Pending Payments", "UpdateAPInvPmt"),
      request_(request),
      inv_(inv),
      p_(p),
      read_(read) {
  trade_ = inv.Type == "T";
  lines_ = trade_ ? pay::paymentLines(inv.InvoiceID, p.RecordID) : std::vector<pay::LineShare>{};
  amount_ = p.AmountPaid.value();
  discount_ = p.DiscountTaken.value();
  retention_ = p.RetentionPaid.value();
  check_ = rt::clip(p.CheckNo.str());
  date_ = p.PaidDate;
  account_ = rt::clip(p.CheckingAccount.str());
  coPayee_ = p.CoPayee;
  type_ = std::to_string(p.HandCheck);
  oneCheck_ = inv.OneCheck;

  parts_.push_back(std::make_unique<AmountsPart>(*this));
  parts_.push_back(std::make_unique<TypePart>(*this));
  parts_.push_back(std::make_unique<CoPayeePart>(*this));
  parts_.push_back(std::make_unique<LinesPart>(*this));
  parts_.push_back(std::make_unique<SeparateCheckPart>(*this));
  each([](PaymentPart& part) { part.Build(); });
  win.buttons();
  win.button("?OK", "OK");
  win.button("?Cancel", "Cancel");
  win.button("?Help", "Help");
  win.end();
  each([](PaymentPart& part) { part.Lists(); });
  each([](PaymentPart& part) { part.Wire(); });
  onAccepted("?OK", [this] { ok(); });
  cancelButton("?Cancel", ui::RequestCancelled);
}

ui::Level PendingPaymentForm::Init() {
  each([](PaymentPart& part) { part.Open(); });
  const ui::Level l = ModuleWindow::Init();
  each([](PaymentPart& part) { part.Opened(); });
  shape();
  if (view()) {
    for (const char* eq : {"?PayInFull", "?APIP:AmountPaid", "?TakeExpiredDiscount", "?APIP:DiscountTaken", "?APIP:RetentionPaid",
                           "?APIP:HandCheck", "?SpecialGroup", "?CoPayeeFlag", "?CoPayeeGroup", "?Distribute", "?PayItem",
                           "?API:OneCheck"})
      win[eq].disable();
  }
  win.displayAll();
  if (request_ == ui::DeleteRecord) post(ui::Event::User);
  return l;
}

ui::Level PendingPaymentForm::TakeWindowEvent() {
  if (event() == ui::Event::User && request_ == ui::DeleteRecord) {
    if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) ==
        1) {
      std::string why;
      if (!pay::deletePendingPayment(p_, read_, &why)) {
        ui::message(why, "Update Pending Payments", ui::Icon::Exclamation);
        close(ui::RequestCancelled);
      } else {
        close(ui::RequestCompleted);
      }
    } else {
      close(ui::RequestCancelled);
    }
    return ui::Level::Notify;
  }
  return ModuleWindow::TakeWindowEvent();
}

std::string& PendingPaymentForm::LastSavedType() {
  static std::string type;
  return type;
}

void PendingPaymentForm::ok() {
  if (view()) {
    close(ui::RequestCompleted);
    return;
  }
  // an entry that is refused stops OK with its reason: nothing is saved from a value not taken
  for (const char* eq : {"?APIP:AmountPaid", "?APIP:DiscountTaken", "?APIP:RetentionPaid", "?APIP:CheckNo", "?APIP:PaidDate",
                         "?APIP:CheckingAccount", "?APIP:CoPayee"})
    if (!win[eq].update()) {
      ui::message(win[eq].refusal(), "Update Pending Payments", ui::Icon::Exclamation);
      win[eq].focus();
      return;
    }
  if (type_ == "1" || type_ == "2") {
    if (check_.empty()) return void(win["?APIP:CheckNo"].focus());
    if (!date_) return void(win["?APIP:PaidDate"].focus());
    if (account_.empty()) return void(win["?APIP:CheckingAccount"].focus());
    if (!accountAccepted()) return;
  }
  // the invoice's GST the payment pays is on no line: the lines reconcile to the rest
  const long long gst = cents(amount_) - onLines(cents(amount_));
  if (trade_ && !payInFull_ && cents(amount_) - gst != pay::sharesTotal(lines_)) {
    ui::message("You have not fully reconciled your partial payment amount to the invoice line items.|    Amount Selected for "
                "Payment: $" + pay::messageAmount(cents(amount_)) +
                    (gst != 0 ? "|    GST of the Invoice (on no line item): $" + pay::messageAmount(gst) : std::string()) +
                    "|    Amount Reconciled to Line Items: $" + pay::messageAmount(pay::sharesTotal(lines_)) +
                    "|Please remedy the situation.",
                "Partial Payment Not Fully Reconciled!", ui::Icon::Exclamation);
    win["?APIP:AmountPaid"].focus();
    return;
  }
  if (cents(amount_) < 0 && inv_.ApprovedAmount.value() > rt::Decimal(0)) {
    ui::message("The amount to be paid cannot be less than zero.", "Update Pending Payments", ui::Icon::Exclamation);
    win["?APIP:AmountPaid"].focus();
    return;
  }
  if (!coPayeeFlag_) coPayee_ = 0;
  if (coPayee_ == 0 && vendorCoPayeeRequired() &&
      ui::message("This vendor is set up to require a co-payee on checks.  Do you wish to supply a co-payee at this time?",
                  "Enter Co-Payee?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
    coPayeeFlag_ = 1;
    win["?CoPayeeGroup"].enable();
    win["?APIP:CoPayee"].focus();
    return;
  }
  if (!coPayeeAccepted()) return;
  APInvPmtRecord p = p_;
  p.InvoiceID = inv_.InvoiceID;
  p.AmountPaid = amount_;
  p.DiscountTaken = discount_;
  p.RetentionPaid = retention_;
  p.HandCheck = uint8_t(type_[0] - '0');
  // an EFT or check-run payment carries no hand-payment values (a pre-notification keeps its mark)
  p.CheckNo = p.HandCheck == 1 || p.HandCheck == 2 ? check_ : check_ == "PreNote" && p.HandCheck == 0 ? check_ : std::string();
  p.PaidDate = p.HandCheck == 1 || p.HandCheck == 2 ? date_ : 0;
  p.CheckingAccount = p.HandCheck == 1 || p.HandCheck == 2 ? account_ : std::string();
  p.CoPayee = coPayee_;
  for (auto& l : lines_)
    if (l.share != 0 && !keepLineCoPayees_) l.coPayee = coPayee_;
  std::string why;
  if (!pay::savePendingPayment(p, lines_, &why, read_, &named_)) {
    ui::message(why, why.find("Pending Payment") != std::string::npos || why.find("pending payments") != std::string::npos
                         ? "Pending Payment Total Too High!"
                         : "Update Pending Payments",
                ui::Icon::Exclamation);
    return;
  }
  p_ = p;
  LastSavedType() = type_;
  furniture().RememberSaved();   // Ctrl+H in an entry brings back its value of this payment
  close(ui::RequestCompleted);
}

}  // namespace

PendingRun runPendingPayment(int request, const APInvRecord& inv, const APInvPmtRecord& p, ReadStamp read) {
  PendingPaymentForm f(request, inv, p, read);
  PendingRun r;
  r.response = f.Run();
  r.payment = f.payment();
  r.oneCheck = f.oneCheck();
  return r;
}

}  // namespace twkap::select_items

namespace twkap {

using namespace select_items;

void UpdateAPInvPmt() {
  const int request = ui::GlobalRequest;
  ui::GlobalRequest = 0;
  const PendingRun f = runPendingPayment(request, API.rec(), APIP.rec(), stampOf(APIP));
  ui::GlobalResponse = f.response;
  // a completed save hands back the payment as saved and the separate-check choice in the buffers
  if (ui::GlobalResponse == ui::RequestCompleted && request != ui::DeleteRecord && request != ui::ViewRecord) {
    APIP = f.payment;
    API.OneCheck = f.oneCheck;
  }
}

}  // namespace twkap
