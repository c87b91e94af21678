// Payment selection: actions on many invoices (Select All, Deselect All, EFT for all, a Shift+click
// range).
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
#include "twkap/payments/payment_work.h"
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

void PaySelect::eft() {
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
void PaySelect::eftAll() {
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
    if (!pay::work::readInvoice(inv, id)) continue;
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
bool PaySelect::retentionByEft(uint32_t id, const pay::PayValues& v, pay::SelectAllReport& r) {
  const APInvRecord inv = storedInvoice(id);
  if (inv.HoldPayment) {
    ++r.held;
    return false;
  }
  APVendorRecord vendor;
  const std::string skip = pay::work::readVendor(vendor, inv.VendorID) ? pay::insuranceSkip(vendor, rt::today()) : "";
  if (skip.empty()) return pay::selectRetention(prompts_, id, v).done;
  if (std::none_of(r.skippedVendors.begin(), r.skippedVendors.end(), [&](const auto& s) { return s.first == inv.VendorID; }))
    r.skippedVendors.emplace_back(inv.VendorID, skip.substr(0, 100));
  return false;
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
  if (!range_.empty()) return std::exchange(range_, {});
  for (int64_t t : list_->taggedIds()) out.push_back(uint32_t(t));
  if (out.empty()) out = pay::openInvoiceIds([this](const APInvRecord& i) { return keep(i); });
  return out;
}

void PaySelect::selectAll() {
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
      if (pay::work::readInvoice(inv, id) && met.insert(inv.buf.VendorID).second)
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
      APVendorRecord paid;
      DefaultCardAccount() = pay::work::readVendor(paid, vendor) ? rt::clip(paid.DefaultCreditCard.str()) : "";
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

void PaySelect::deselectAll() {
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
void PaySelect::shiftRange() {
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

}  // namespace twkap::pay_select
