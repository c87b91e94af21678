// Payment selection: an action on the highlighted invoice (select, deselect, hand, card and EFT
// payments of one invoice, partial payment, hold) and what follows it.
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
#include "twkap/payments/windows/pay_select/pay_select.h"

namespace twkap::pay_select {

// Space and double-click: select an unselected invoice, clear a selected one.
void PaySelect::toggleSelected() {
  const uint32_t id = current();
  if (!id) return;
  const ui::BusyCursor busy(win);   // as the buttons do
  if (selectedNow(id)) deselectOne();
  else selectOne(pay::CheckRun);
}

APInvRecord PaySelect::storedInvoice(uint32_t id) {
  Local<APInvRecord> inv("APInv");
  return pay::work::readInvoice(inv, id) ? inv.buf.rec() : APInvRecord{};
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

void PaySelect::selectOne(uint8_t kind) {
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

void PaySelect::deselectOne() {
  const uint32_t id = current();
  if (!id) return;
  const long long before = pay::selectedAmount(storedInvoice(id));
  if (!pay::deselectInvoice(id)) ui::message("The invoice could not be cleared; it may be in use by another user.", "Payment Selection");
  changed(id, before);
}

void PaySelect::handCheck() {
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
void PaySelect::recordOpen(uint32_t id, const APInvRecord& inv, const pay::PayValues& v) {
  if (pay::rowOpenAmount(inv) == 0 && pay::selectedAmount(inv) == 0 && pay::rowOpenRetention(inv) != 0)
    return report(pay::selectRetention(prompts_, id, v));
  const pay::Selected s = pay::selectInvoice(prompts_, id, v);
  if (s.done) unsignedContractWarnings(inv);
  report(s);
}

// A held invoice is not paid by hand, card or EFT; the hold is released in "Select Items for Payment".
void PaySelect::heldInvoice() {
  ui::message("This invoice from " + rt::clip(APV.VendorName.str()) + " is currently |being held and cannot be selected for payment.|"
              "In order to release the hold on this invoice, click the |'Partial Payments / Other Options' button.",
              "Invoice Held!");
  win["?List"].focus();
}

void PaySelect::partial() {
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
void PaySelect::hold(bool on) {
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

}  // namespace twkap::pay_select
