// "Selecting an Invoice for Payment" over one posted invoice with its pending payments; "Update Pending
// Payments" for one of them, spread over the invoice's lines; "Distributing Payment Detail" for
// one line's share. The pending payment form holds its line shares until its OK, which writes the
// payment, its shares and the invoice's pending totals in one transaction; viewing, deleting or
// cancelling writes nothing of the shares.
#include <algorithm>
#include <memory>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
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

namespace twkap {

payments::LineShare& CurrentLineShare() {
  static payments::LineShare line;
  return line;
}

}  // namespace twkap

namespace twkap::select_items {
namespace {

// ---- Distributing Payment Detail ---------------------------------------------------------------

class DistributionForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit DistributionForm(bool view)
      : ModuleWindow(view ? "View Record" : "Distributing Payment Detail", "UpdatePaymentDistribution"), view_(view) {
    pay::LineShare& l = CurrentLineShare();
    share_ = M(l.share);
    coPayee_ = l.coPayee;
    win.row("", "Line Item Distributed to");
    win.string("?APD:AccountDisplay", shown([] { return rt::clip(CurrentLineShare().distribution); }));
    win.end();
    win.entry("?APD:PendingPayments", "Amount to be Paid", ui::use(share_, "@n-15.2"));
    win.row("", "Co-Payee (if any)");
    win.entry("?APD:CoPayee", "", ui::use(coPayee_, "@n_6b"));
    win.button("?CallLookup", "...");
    win.string("?CoPayeeName", shown([this] { return vendorName(coPayee_).substr(0, 35); }));
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?APD:CoPayee", [this] { coPayeeAccepted(); });
    onAccepted("?CallLookup", [this] {
      if (view_) return;
      if (const uint32_t v = pickVendor(coPayee_)) coPayee_ = v;
      win.displayAll();
    });
    onKey("?APD:CoPayee", ui::F2Key, [this] { press("?CallLookup"); });
    onAccepted("?OK", [this] { ok(); });
    cancelButton("?Cancel", ui::RequestCancelled);
  }
  ui::Level Init() override {
    win["?APD:CoPayee"].alert(ui::F2Key);
    const ui::Level l = ModuleWindow::Init();
    if (view_)
      for (const char* eq : {"?APD:PendingPayments", "?APD:CoPayee", "?CallLookup"}) win[eq].disable();
    return l;
  }

 private:
  bool coPayeeAccepted() {
    win["?APD:CoPayee"].update();
    if (!coPayeeOnFile(win["?APD:CoPayee"], coPayee_)) return false;
    win.displayAll();
    return true;
  }
  void ok() {
    if (view_) {
      close(ui::RequestCompleted);
      return;
    }
    if (!win["?APD:PendingPayments"].update()) {
      ui::message(win["?APD:PendingPayments"].refusal(), "Payment Distribution", ui::Icon::Exclamation);
      win["?APD:PendingPayments"].focus();
      return;
    }
    if (!coPayeeAccepted()) return;
    CurrentLineShare().share = cents(share_);
    CurrentLineShare().coPayee = coPayee_;
    furniture().RememberSaved();   // the history key brings these values back in the next line
    close(ui::RequestCompleted);
  }
  bool view_;
  rt::Decimal share_;
  uint32_t coPayee_ = 0;
};

// ---- Update Pending Payments ---------------------------------------------------------------------

class PendingPaymentForm : public ModuleWindow<ui::WindowManager> {
 public:
  PendingPaymentForm(int request, const APInvRecord& inv, const APInvPmtRecord& p)
      : ModuleWindow(request == ui::ViewRecord ? "View Record" : "Update Pending Payments", "UpdateAPInvPmt"),
        request_(request),
        inv_(inv),
        p_(p) {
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

    win.check("?PayInFull", "Pay In Full", ui::use(payInFull_, "@n1"));
    win.row("?AmountRow", "");
    win.prompt("?AmountPrompt", "Amount to be Paid");
    win.entry("?APIP:AmountPaid", "", ui::use(amount_, "@n-15.2"));
    win.end();
    win.check("?TakeExpiredDiscount", "Take Expired Discount", ui::use(takeExpired_, "@n1"));
    win.row("?DiscountRow", "");
    win.prompt("?DiscountPrompt", "Discount to be Taken");
    win.entry("?APIP:DiscountTaken", "", ui::use(discount_, "@n-15.2"));
    win.end();
    win.row("?RetentionRow", "");
    win.prompt("?RetentionPrompt", "Retention to be Paid");
    win.entry("?APIP:RetentionPaid", "", ui::use(retention_, "@n-15.2"));
    win.end();
    win.option("?APIP:HandCheck", "", ui::use(type_, "@s1"));
    win.radio("?APIP:HandCheck:0", "No Special Payment Type", "0");
    win.radio("?APIP:HandCheck:1", "Paid by Handwritten Check", "1");
    win.radio("?APIP:HandCheck:2", "Paid by Credit Card", "2");
    win.radio("?APIP:HandCheck:3", "Pay using EFT", "3").tip("Pay using Electronic Funds Transfer");
    win.end();
    win.group("?SpecialGroup", "Special Payment Type");
    win.row();
    win.prompt("?CheckNoPrompt", "Check Number");
    win.entry("?APIP:CheckNo", "", ui::use(check_, "@s15"));
    win.end();
    win.row();
    win.prompt("?DatePrompt", "Check Date");
    win.entry("?APIP:PaidDate", "", ui::use(date_, "@d2b"));
    win.button("?CallCalendar", "...").width(16);
    win.end();
    win.row();
    win.prompt("?AccountPrompt", "Checking Account");
    win.entry("?APIP:CheckingAccount", "", ui::use(account_, "@s12"));
    win.button("?CallLookupAccount", "...").width(16);
    win.end();
    win.end();
    win.check("?CoPayeeFlag", "Co-Payee Required", ui::use(coPayeeFlag_, "@n1"));
    win.group("?CoPayeeGroup", "Co-Payee:");
    win.row();
    win.entry("?APIP:CoPayee", "", ui::use(coPayee_, "@n_6b"));
    win.button("?CallLookupCoPayee", "...").width(16);
    win.string("?PendingCoPayeeName", shown([this] { return vendorName(coPayee_).substr(0, 35); }));
    win.end();
    win.end();
    win.group("?LineGroup", "Payment Distribution to Invoice Line Items");
    win.list("?LineList").width(330);
    win.row("", "Totals:");
    win.string("?TotalLineItems", shown([this] { return money(totalLines()); }));
    win.string("?TotalToPay", shown([this] { return money(pay::sharesTotal(lines_)); }));
    win.string("?TotalAvailable", shown([this] { return money(pay::unpaidTotal(lines_)); }));
    win.end();
    win.row();
    win.button("?Distribute", "&Distribute Payment Among All Line Items");
    win.button("?PayItem", "&Pay Highlighted Item");
    win.end();
    win.end();
    win.prompt("?SeparateNote", "(This option will supersede \"Separate Checks by Job\" option)");
    win.check("?API:OneCheck", "Print Separate Check for This Invoice", ui::use(oneCheck_, "@n1"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();

    // lines in their own order: by their ids as numbers (line 3 before line 13)
    src_.numericField("line", [](const pay::LineShare& l) { return double(l.detailId); }).order("line");
    src_.identity([](const pay::LineShare& l) { return int64_t(l.detailId); });
    list_ = std::make_unique<ui::Browse>(*this, win["?LineList"], src_);
    list_->column("", "Line Item Distribution", shown([this] { return rt::clip(buf_.distribution); }), 110);
    list_->column("", "Total Amount", shown([this] { return moneyCell(buf_.total); }), 55, ui::Align::Right);
    list_->column("", "Unpaid Amount", shown([this] { return moneyCell(buf_.unpaid); }), 55, ui::Align::Right);
    list_->column("", "Amount to Pay", shown([this] { return moneyCell(buf_.share); }), 55, ui::Align::Right);
    list_->onPage(greenBar);

    onAccepted("?PayInFull", [this] { payInFullChanged(); });
    onAccepted("?APIP:AmountPaid", [this] { amountChanged(); });
    onAccepted("?TakeExpiredDiscount", [this] { enableDiscount(); });
    onAccepted("?APIP:DiscountTaken", [this] { discountChanged(); });
    onAccepted("?APIP:HandCheck", [this] { typeChanged(); });
    onAccepted("?APIP:CheckingAccount", [this] { accountAccepted(); });
    onAccepted("?CallLookupAccount", [this] { accountLookup(); });
    onAccepted("?CallCalendar", [this] {
      if (view()) return;
      win["?APIP:PaidDate"].update();
      if (const int32_t d = ui::calendar(date_ ? date_ : rt::today(), "Select a Date")) date_ = d;
      win.displayAll();
    });
    // F2 in an entry with a lookup button presses the button
    onKey("?APIP:CheckingAccount", ui::F2Key, [this] { press("?CallLookupAccount"); });
    onKey("?APIP:CoPayee", ui::F2Key, [this] { press("?CallLookupCoPayee"); });
    for (const char* eq : kTypeControls) onKey(eq, kHistory, [this] { recallType(); });
    onAccepted("?CoPayeeFlag", [this] {
      win["?CoPayeeGroup"].disable(!coPayeeFlag_);
      win.displayAll();
    });
    onAccepted("?APIP:CoPayee", [this] { coPayeeAccepted(); });
    onAccepted("?CallLookupCoPayee", [this] {
      if (view()) return;
      if (const uint32_t v = pickVendor(coPayee_)) coPayee_ = v;
      coPayeeAccepted();
    });
    onAccepted("?Distribute", [this] { distribute(); });
    onAccepted("?PayItem", [this] { payItem(); });
    onKey("?LineList", ui::MouseLeft2, [this] { payItem(); });
    onAccepted("?OK", [this] { ok(); });
    cancelButton("?Cancel", ui::RequestCancelled);
  }

  ui::Level Init() override {
    win["?LineList"].alert(ui::MouseLeft2);
    win["?APIP:CheckingAccount"].alert(ui::F2Key);
    win["?APIP:CoPayee"].alert(ui::F2Key);
    for (const char* eq : kTypeControls) win[eq].alert(kHistory);
    furniture().SetCalendarButton("?APIP:PaidDate", "?CallCalendar");
    const int32_t today = rt::today();
    const long long available = pay::availableDiscount(inv_);
    const bool expired = inv_.DiscountExpires < today;
    // the discount a new payment takes: an unexpired one, or any with the forced discount
    if (available != 0 && cents(discount_) == 0 && p_.RecordID == 0 && (!expired || pay::PayMOD().forceDiscount))
      discount_ = M(available);
    if (available != 0 && pay::PayMOD().forceDiscount && expired) takeExpired_ = 1;
    // in full or in part
    const long long full = fullAmount();
    if (cents(amount_) != 0 && cents(amount_) != full) {
      payInFull_ = 0;
    } else {
      payInFull_ = 1;
      amount_ = M(full);
      if (trade_ && p_.RecordID == 0) spread([&] { lines_.size() == 1 ? void(lines_[0].share = full) : pay::spreadInFull(lines_, full, true); });
    }
    // the kind of payment follows the check number it carries
    if (check_ == "Card") type_ = "2";
    else if (!check_.empty() && check_ != "PreNote" && type_ == "0") type_ = "1";
    checking_ = pay::defaultCheckingAccount();
    card_ = pay::firstCardAccount();
    if (available > 0 && expired) {
      win["?TakeExpiredDiscount"].text("Take Expired Discount (" + rt::clip(money(available)).substr(rt::clip(money(available)).find_first_not_of(' ')) + ")");
    } else {
      win["?TakeExpiredDiscount"].hide();
      takeExpired_ = 1;
    }
    win["?RetentionRow"].hide(pay::openRetention(inv_) == 0 && cents(retention_) == 0);
    win["?SeparateNote"].hide(GENERIC != 0);
    coPayeeFlag_ = coPayee_ > 0 ? 1 : 0;
    if (coPayee_ > 0) {
      if (APVendorRecord v; !pay::work::readVendor(v, coPayee_))
        ui::message(errorTail(" Reading APVendor Record"), "", ui::Icon::Exclamation);
    }
    const ui::Level l = ModuleWindow::Init();
    // a hand or card payment opens as if its kind had just been chosen: its account and date filled in
    applyType(type_ == "1" || type_ == "2");
    enableAmounts();
    win["?CoPayeeGroup"].disable(!coPayeeFlag_);
    if (view()) {
      for (const char* eq : {"?PayInFull", "?APIP:AmountPaid", "?TakeExpiredDiscount", "?APIP:DiscountTaken", "?APIP:RetentionPaid",
                             "?APIP:HandCheck", "?SpecialGroup", "?CoPayeeFlag", "?CoPayeeGroup", "?Distribute", "?PayItem",
                             "?API:OneCheck"})
        win[eq].disable();
    }
    list_->resetFromStart();
    win.displayAll();
    if (request_ == ui::DeleteRecord) post(ui::Event::User);
    return l;
  }

  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::User && request_ == ui::DeleteRecord) {
      if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) ==
          1) {
        std::string why;
        if (!pay::deletePendingPayment(p_.RecordID, &why)) {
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

  uint8_t oneCheck() const { return oneCheck_; }
  const APInvPmtRecord& payment() const { return p_; }

 private:
  bool view() const { return request_ == ui::ViewRecord || request_ == ui::DeleteRecord; }
  long long totalLines() const {
    long long t = 0;
    for (const auto& l : lines_) t += l.total;
    return t;
  }
  // What this payment pays in full: the open amount less what the invoice's other pending payments
  // pay and less the discount this one takes.
  long long fullAmount() const {
    long long others = 0;
    for (const auto& o : pay::pendingPayments(inv_.InvoiceID))
      if (o.RecordID != p_.RecordID) others += cents(o.AmountPaid.value()) + cents(o.DiscountTaken.value());
    return pay::openToPay(inv_) - others - cents(discount_);
  }
  template <class F>
  void spread(F f) {
    f();
    src_.reset();
    if (list_) list_->reset();
    win.displayAll();
  }
  void enableAmounts() {
    win["?APIP:AmountPaid"].disable(payInFull_ != 0);
    win["?AmountPrompt"].disable(payInFull_ != 0);
    win["?LineGroup"].disable(!trade_ || payInFull_ != 0);
    if (trade_ && !payInFull_) win["?Distribute"].disable(lines_.size() == 1);
    enableDiscount();
  }
  void enableDiscount() {
    win["?APIP:DiscountTaken"].disable(!takeExpired_ || view());
    win["?DiscountPrompt"].disable(!takeExpired_);
    win.displayAll();
  }
  void payInFullChanged() {
    if (payInFull_) {
      const long long full = fullAmount();
      amount_ = M(full);
      if (trade_) spread([&] { lines_.size() == 1 ? void(lines_[0].share = full) : pay::spreadInFull(lines_, full, false); });
    }
    enableAmounts();
  }
  void discountChanged() {
    win["?APIP:DiscountTaken"].update();
    if (payInFull_) payInFullChanged();   // paid in full: the amount follows the discount
  }
  void amountChanged() {
    win["?APIP:AmountPaid"].update();
    if (!trade_) return;
    // an amount no single line matches is spread over all of them, as "Distribute" spreads it (a zero
    // amount puts nothing on any line, so their co-payees are not in question)
    const auto matches = [this](const pay::LineShare& l) { return l.unpaid == cents(amount_); };
    if (lines_.size() > 1 && cents(amount_) != 0 && std::none_of(lines_.begin(), lines_.end(), matches)) askKeepLineCoPayees();
    spread([&] { pay::spreadAmountChange(lines_, cents(amount_)); });
  }
  void distribute() {
    if (view()) return;
    win["?APIP:AmountPaid"].update();
    if (cents(amount_) == 0) {
      // nothing to pay: every line's share and co-payee cleared
      spread([&] {
        pay::spreadProportional(lines_, 0);
        for (auto& l : lines_) l.coPayee = 0;
      });
      return;
    }
    askKeepLineCoPayees();
    spread([&] { pay::spreadProportional(lines_, cents(amount_)); });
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
  void payItem() {
    if (view() || !trade_ || payInFull_) return;
    const int row = list_->selected();
    if (!row || !list_->fetchSelected()) return;
    CurrentLineShare() = buf_;
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePaymentDistribution();
    if (ui::GlobalResponse != ui::RequestCompleted) return;
    for (auto& l : lines_)
      if (l.detailId == CurrentLineShare().detailId) {
        l.share = CurrentLineShare().share;
        l.coPayee = CurrentLineShare().coPayee;
      }
    spread([] {});
  }
  void applyType(bool chosen) {
    const bool special = type_ == "1" || type_ == "2";
    win["?SpecialGroup"].disable(!special || view());
    const bool card = type_ == "2";
    win["?CheckNoPrompt"].text(card ? "Pay Type" : "Check Number");
    win["?DatePrompt"].text(card ? "Payment Date" : "Check Date");
    win["?AccountPrompt"].text(card ? "Credit Card Account" : "Checking Account");
    if (chosen) {
      if (type_ == "0") {
        check_.clear();
        date_ = 0;
        account_.clear();
      } else if (type_ == "1") {
        if (account_.empty() || account_ == card_) account_ = checking_;
        if (check_ == "Card") check_.clear();
        if (!date_) date_ = rt::today();
      } else if (type_ == "2") {
        if (account_.empty() || account_ == checking_) account_ = card_;
        check_ = "Card";
        if (!date_) date_ = rt::today();
      }
    }
    win["?APIP:CheckNo"].disable(type_ != "1");
    win.displayAll();
  }
  void typeChanged() { applyType(true); }
  // The history key on the payment type: the type of the payment last saved here, as if chosen.
  void recallType() {
    if (view() || LastSavedType().empty()) return;
    type_ = LastSavedType();
    win["?APIP:HandCheck"].display();
    typeChanged();
  }
  static std::string& LastSavedType() {
    static std::string type;
    return type;
  }
  static constexpr int kHistory = ui::CtrlKey | ui::letterKey('H');
  static constexpr const char* kTypeControls[] = {"?APIP:HandCheck", "?APIP:HandCheck:0", "?APIP:HandCheck:1",
                                                  "?APIP:HandCheck:2", "?APIP:HandCheck:3"};
  bool accountAccepted() {
    win["?APIP:CheckingAccount"].update();
    account_ = invoices::EDITACCOUNTNUM(account_);   // in the chart's own way of writing it
    win["?APIP:CheckingAccount"].display();
    if (account_.empty() || !accountName(account_).empty()) return true;
    const std::string a = pickAccount(account_, type_ == "1" ? "Checking Accounts" : type_ == "2" ? "CreditCardsOnly" : "");
    if (a.empty()) {
      win["?APIP:CheckingAccount"].focus();
      return false;
    }
    account_ = a;
    win.displayAll();
    return true;
  }
  void accountLookup() {
    if (view()) return;
    win["?APIP:CheckingAccount"].update();
    const std::string a = pickAccount(account_, type_ == "1" ? "Checking Accounts" : type_ == "2" ? "CreditCardsOnly" : "");
    if (!a.empty()) account_ = a;
    win.displayAll();
  }
  bool coPayeeAccepted() {
    win["?APIP:CoPayee"].update();
    keepLineCoPayees_ = false;
    if (trade_ && !payInFull_) askKeepLineCoPayees();
    if (!coPayeeOnFile(win["?APIP:CoPayee"], coPayee_)) return false;
    win.displayAll();
    return true;
  }
  void ok() {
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
    if (trade_ && !payInFull_ && cents(amount_) != pay::sharesTotal(lines_)) {
      ui::message("You have not fully reconciled your partial payment amount to the invoice line items.|    Amount Selected for "
                  "Payment: $" + pay::messageAmount(cents(amount_)) + "|    Amount Reconciled to Line Items: $" +
                      pay::messageAmount(pay::sharesTotal(lines_)) +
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
    if (!pay::savePendingPayment(p, lines_, &why)) {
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
  bool vendorCoPayeeRequired() const {
    APVendorRecord v;
    return pay::work::readVendor(v, inv_.VendorID) && v.CoPayeeRequired == 1;
  }

  int request_;
  APInvRecord inv_;
  APInvPmtRecord p_;
  bool trade_ = false, keepLineCoPayees_ = false;
  std::vector<pay::LineShare> lines_;
  pay::LineShare buf_;
  ui::VectorSource<pay::LineShare> src_{lines_, buf_};
  std::unique_ptr<ui::Browse> list_;
  rt::Decimal amount_, discount_, retention_;
  uint8_t payInFull_ = 1, takeExpired_ = 0, coPayeeFlag_ = 0, oneCheck_ = 0;
  uint32_t coPayee_ = 0;
  std::string type_ = "0", check_, account_, checking_, card_;
  int32_t date_ = 0;
};

// ---- Assign Co-Payee ------------------------------------------------------------------------------


}  // namespace

PendingRun runPendingPayment(int request, const APInvRecord& inv, const APInvPmtRecord& p) {
  PendingPaymentForm f(request, inv, p);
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
  const PendingRun f = runPendingPayment(request, API.rec(), APIP.rec());
  ui::GlobalResponse = f.response;
  // a completed save hands back the payment as saved and the separate-check choice in the buffers
  if (ui::GlobalResponse == ui::RequestCompleted && request != ui::DeleteRecord && request != ui::ViewRecord) {
    APIP = f.payment;
    API.OneCheck = f.oneCheck;
  }
}

void UpdatePaymentDistribution() {
  const int request = ui::GlobalRequest;
  ui::GlobalRequest = 0;
  if (!changesOrShows(request)) return;
  DistributionForm f(request == ui::ViewRecord);
  ui::GlobalResponse = f.Run();
}


}  // namespace twkap
