// Payment selection's "Highlighted Invoice" group: the highlighted invoice selected for payment by
// the check run, by hand check or card, or by EFT (or every listed invoice of the EFT-ready vendors),
// cleared, paid in part, held or released, and its detail viewed.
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

namespace twkap::pay_select {
namespace {

class HighlightedPart : public PaySelectPart {
 public:
  using PaySelectPart::PaySelectPart;

  void Build() override {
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
  }

  void Wire() override {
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
    onAccepted("?ViewDetail", [this] { viewDetail(); });
    onAccepted("?Legend", [this] {
      const QWidget* w = win.widget();
      ViewPaymentIconLegend(w->x(), w->y(), w->height());
    });
    onKey("?List", ui::SpaceKey, [this] {
      form.spaceFlag_ = true;
      toggleSelected();
    });
    onKey("?List", ui::MouseRight, [this] { rowMenu(); });
    onKey("?List", ui::MouseLeft2, [this] { toggleSelected(); });
  }

  void Open() override {
    win["?List"].alert(ui::SpaceKey);
    win["?List"].alert(ui::MouseLeft2);
    win["?List"].alert(ui::MouseRight);
  }

  // The invoice the caller asked for is selected for payment in full, as "&Select" does it.
  void Shown() override {
    if (!form.wanted_) return;
    form.highlight(form.wanted_);
    if (form.current() == form.wanted_) {
      const ui::BusyCursor busy(win);
      selectOne(pay::CheckRun);
    }
    form.wanted_ = 0;
  }

 private:
  // Space and double-click: select an invoice the row shows unselected, clear one it shows selected.
  void toggleSelected() {
    const uint32_t id = form.current();
    if (!id || !form.list().fetchShown()) return;
    const bool selected = selectionFlag(API.rec()) != 0;
    const ui::BusyCursor busy(win);   // as the buttons do
    if (selected) deselectOne();
    else selectOne(pay::CheckRun);
  }

  // The invoice as the list showed it: another station's work since then is refused where the
  // selection is written, and named; a selection the user saw is selected anew.
  void selectOne(uint8_t kind) {
    const uint32_t id = form.current();
    if (!id) return;
    form.showNotes(API.VendorID);
    if (!form.list().fetchShown()) return;
    const ShownInvoice shown{API.rec(), stampOf(API)};
    const APInvRecord& inv = shown.rec;
    if (!pay::selectGates(form.prompts_, inv)) return;
    const long long before = pay::selectedAmount(form.storedInvoice(id));
    if (pay::invoiceWithoutAmounts(inv)) {
      if (form.prompts_.ask("This invoice has no amounts, and does not |currently affect the A/P Aging.||Would you like to mark this invoice "
                       "as paid, |thus removing it from Payment Selection and |Aging lists?",
                       "Mark Invoice Paid?", "&Yes|&No", 1) == 1) {
        std::string why;
        if (!pay::markInvoicePaid(id, &why)) ui::message(why, "");
        form.refresh(0);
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
      if (form.prompts_.ask("Do you wish to select the retention amount of the |highlighted invoice for payment?",
                       "Select Retention for Payment?", "&Yes|&No", 1) != 1)
        return;
      s = pay::selectRetention(form.prompts_, shown, v);
    } else {
      s = pay::selectInvoice(form.prompts_, shown, v);
      if (s.done) form.unsignedContractWarnings(inv);
    }
    form.report(s);
    form.changed(id, before);   // the row as it is now
  }

  void deselectOne() {
    const uint32_t id = form.current();
    if (!id) return;
    const long long before = pay::selectedAmount(form.storedInvoice(id));
    // the invoice as the list showed it: a selection another station made or changed since stays
    if (!form.list().fetchShown()) return;
    const APInvRecord shown = API.rec();
    const ReadStamp read = stampOf(API);
    std::string why;
    if (!pay::deselectInvoice(shown, read, &why))
      ui::message(why.empty() ? "The invoice could not be cleared; it may be in use at another station." : why, "Payment Selection");
    form.changed(id, before);
  }

  // The invoice as the list showed it: what is asked about its selection is asked about that, and
  // another station's work since is refused where the payment is written, and named.
  void handCheck() {
    const uint32_t id = form.current();
    if (!id) return;
    form.showNotes(API.VendorID);
    const long long before = pay::selectedAmount(form.storedInvoice(id));
    if (!form.list().fetchShown()) return;
    const ShownInvoice shown{API.rec(), stampOf(API)};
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
        yes = form.prompts_.ask("This invoice has already been selected for payment|by handcheck number " + was +
                               ".|Do you wish to change the payment selection?",
                           "Change Payment Selection Information?", "&Yes|&No", 1) == 1;
      else if (was == "Card")
        yes = form.prompts_.ask("This invoice has already been selected for |payment by credit card.|Do you wish to change the payment selection?",
                           "Change Payment Selection Information?", "&Yes|&No", 1) == 1;
      else
        yes = form.prompts_.ask("This invoice has already been selected for payment.  Do |you wish to select the invoice as paid by hand check?",
                           "Select for Payment by Handcheck?", "&Yes|&No", 1) == 1;
      if (!yes) {
        win["?List"].focus();
        return;
      }
      if (byHand || was == "Card")
        hand(was == "Card" ? pay::Card : pay::HandCheck, was, API.PendingHandCheckDate, rt::clip(API.PendingCheckingAccount.str()));
    }
    DefaultCardAccount() = rt::clip(form.vendor_.buf.DefaultCreditCard.str());
    GetHandcheckInfo();
    if (HandCancelled()) {
      hand(pay::CheckRun, "", 0, "");
      win["?List"].focus();
      return;
    }
    pay::PayValues v = mod;
    mod.kind = pay::CheckRun;
    recordOpen(shown, v);
    form.changed(id, before);
  }

  // A hand, card or EFT payment of the highlighted invoice as the list showed it: its open amount,
  // or its retention when nothing else is open; an unsigned subcontract is warned of as for the
  // check run.
  void recordOpen(const ShownInvoice& shown, const pay::PayValues& v) {
    const APInvRecord& inv = shown.rec;
    if (pay::rowOpenAmount(inv) == 0 && pay::selectedAmount(inv) == 0 && pay::rowOpenRetention(inv) != 0)
      return form.report(pay::selectRetention(form.prompts_, shown, v));
    const pay::Selected s = pay::selectInvoice(form.prompts_, shown, v);
    if (s.done) form.unsignedContractWarnings(inv);
    form.report(s);
  }

  // A held invoice is not paid by hand, card or EFT; the hold is released in "Select Items for Payment".
  void heldInvoice() {
    ui::message("This invoice from " + rt::clip(form.vendor_.buf.VendorName.str()) + " is currently |being held and cannot be selected for payment.|"
                "In order to release the hold on this invoice, click the |'Partial Payments / Other Options' button.",
                "Invoice Held!");
    win["?List"].focus();
  }

  void partial() {
    const uint32_t id = form.current();
    if (!id) return;
    if (!pay::loadInvoice(id)) return;
    const long long before = pay::selectedAmount(API.rec());
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPPaySelect();
    form.changed(id, before);
  }

  // Placing a hold on a row shown held, or releasing one shown not held, does nothing; the hold is
  // written on the invoice as the list showed it.
  void hold(bool on) {
    const uint32_t id = form.current();
    if (!id || !form.list().fetchShown()) return;
    const ShownInvoice shown{API.rec(), stampOf(API)};
    if ((shown.rec.HoldPayment == 1) == on) return;
    if (on) {
      PlacePaymentHold();
      if (PaymentHoldConfirmed() != 1) return;
    }
    std::string why;
    if (!pay::setHold(shown, on, on ? PaymentHoldReason() : std::string(), &why))
      ui::message(why.empty() ? "The payment hold could not be changed; the invoice may be in use at another station." : why,
                  "Payment Hold");
    form.refresh(id);
  }

  void eft() {
    if (!eftAnswered_) {
      const int a = form.prompts_.ask("Do you wish to select just the highlighted invoice or |all invoices from EFT-Ready vendors?",
                                 "Select Highlighted or All?", "&Highlighted|&All|&Cancel", 1);
      if (a == 3) return;
      if (a == 2) return eftAll();
      eftAnswered_ = true;
    }
    const uint32_t id = form.current();
    if (!id) return;
    const uint32_t vendor = API.VendorID;
    form.showNotes(vendor);
    const long long before = pay::selectedAmount(form.storedInvoice(id));
    const pay::EftAccount account = pay::vendorEft(vendor);
    if (account == pay::EftAccount::None) {
      form.prompts_.tell("Vendor (" + std::to_string(vendor) + ") " + rt::clip(form.vendor_.buf.VendorName.str()) +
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
    // the invoice as the list showed it: what is asked is asked about that
    if (!form.list().fetchShown() || API.InvoiceID != id) return;
    const ShownInvoice shown{API.rec(), stampOf(API)};
    const APInvRecord& inv = shown.rec;
    if (inv.HoldPayment == 1) return heldInvoice();
    if (!inv.PendingPayments.isZero()) {
      const std::string was = rt::clip(inv.PendingHandCheck.str());
      if (was == "Card" || (!was.empty() && was != "PreNote")) {
        form.prompts_.tell(was == "Card" ? "This invoice has already been selected for |payment by credit card. If you wish to select|it for "
                                      "payment by EFT, please deselect it first."
                                    : "This invoice has already been selected for payment|by handcheck number " + was +
                                          ".|If you wish to select it for payment by EFT, please |deselect it first.",
                      "Already Selected");
        return;
      }
      if (form.prompts_.ask("This invoice has already been selected for payment.  Do |you wish to select the invoice for payment by "
                       "Electronic|Funds Transfer?",
                       "Select for Payment by EFT?", "&Yes|&No", 1) != 1)
        return void(win["?List"].focus());
    }
    if (!pay::selectGates(form.prompts_, inv)) return;   // insurance and a disputed amount are asked about for EFT too
    pay::PayValues v = pay::PayMOD();
    v.kind = kind;
    v.handCheckNumber.clear();
    v.handCheckDate = 0;
    v.handCheckAccount.clear();
    recordOpen(shown, v);
    form.changed(id, before);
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
    for (uint32_t id : form.listed()) {
      APInvRecord i;
      if (!readPostedInvoice(id, i)) continue;
      auto it = eft.find(i.VendorID);
      if (it == eft.end()) {
        it = eft.emplace(i.VendorID, pay::vendorEft(i.VendorID)).first;
        vendors.push_back(i.VendorID);
        if (it->second == pay::EftAccount::PreNotePending) preNote.push_back(std::to_string(i.VendorID) + " " + vendorName(i.VendorID));
      }
      if (it->second != pay::EftAccount::Ready) continue;
      ready.push_back({id, pay::selectedAmount(i) != 0,
                       pay::rowOpenAmount(i) == 0 && i.PendingPayments.isZero() && pay::openRetention(i) != 0});
    }
    // invoices already selected are switched to EFT only when the user says so
    const bool switching =
        std::any_of(ready.begin(), ready.end(), [](const Row& r) { return r.already; }) &&
        form.prompts_.ask("It has been determined that one or more invoices from EFT |vendors have already been selected for payment. Would "
                     "you |like to switch these to Payment by EFT?",
                     "Switch Payment Selection Status?", "&Yes|&No", 1) == 1;
    std::vector<uint32_t> ids, retention, all;
    for (const Row& row : ready)
      if (!row.already || switching) {
        (row.retention ? retention : ids).push_back(row.id);
        all.push_back(row.id);
      }
    for (uint32_t each : vendors) form.showNotes(each);   // once for each vendor
    pay::SelectAllReport r;
    if (!all.empty()) {
      pay::PayValues v = pay::PayMOD();
      v.kind = pay::Eft;
      v.handCheckNumber.clear();
      v.handCheckDate = 0;
      v.handCheckAccount.clear();
      {
        const ui::BusyCursor busy(win);
        const auto before = form.amountsBefore(all);
        if (!ids.empty()) r = pay::selectAll(form.prompts_, ids, v);
        for (uint32_t id : retention)
          if (retentionByEft(id, v, r)) ++r.selected;
        form.logChanged(before);
      }
      form.refresh(form.current());
      form.unsignedContractWarnings(r);
    }
    form.focusAfter();
    if (r.selected == 0) form.prompts_.tell("No invoices from EFT-Ready vendors were found|for payment selection.", "No Invoices Selected");
    else if (r.selected == 1)
      ui::message("One invoice from an EFT-Ready vendor was found|and selected for payment by EFT.", "One Invoice Selected", ui::Icon::Tick);
    else
      ui::message(std::to_string(r.selected) + " invoices from EFT-Ready vendors were found|and selected for payment by EFT.",
                  "Invoices Selected", ui::Icon::Tick);
    form.showReport(r);
    if (!preNote.empty()) {
      std::string t = "Invoices from the following vendors were not selected because their|pre-notification has not been sent:||";
      for (const auto& v : preNote) t += v + ".|";
      form.prompts_.tell(t.substr(0, 500) + "|Please use the EFT button for these invoices.", "Invoices Were Skipped");
    }
  }

  // An invoice on which only retention is open: its retention by EFT. A held invoice, and one of a
  // vendor whose insurance keeps it out of Select All, are passed over as Select All passes them.
  bool retentionByEft(uint32_t id, const pay::PayValues& v, pay::SelectAllReport& r) {
    const APInvRecord inv = form.storedInvoice(id);
    if (inv.HoldPayment) {
      ++r.held;
      return false;
    }
    APVendorRecord vendor;
    const std::string skip = pay::work::readVendor(vendor, inv.VendorID) ? pay::insuranceSkip(vendor, rt::today()) : "";
    if (skip.empty()) return pay::selectRetention(form.prompts_, id, v).done;
    if (std::none_of(r.skippedVendors.begin(), r.skippedVendors.end(), [&](const auto& s) { return s.first == inv.VendorID; }))
      r.skippedVendors.emplace_back(inv.VendorID, skip.substr(0, 100));
    return false;
  }

  // The pop-up menu of a row: each item presses its button.
  void rowMenu() {
    const int row = form.list_->mouseRow();
    if (row > 0) form.list_->selectRow(row);
    static const char* buttons[] = {"?Select", "?Deselect", "?HandCheck", "?EFT", "?Partial", "?ViewDetail"};
    const int item = ui::popup("Select for Payment in Full|Deselect for Payment|Pay in Full by Hand Check|Pay in Full by EFT|Partial "
                               "Payment / Other Options|View Invoice Detail");
    if (item >= 1 && item <= 6) press(buttons[item - 1]);
  }

  void viewDetail() {
    const uint32_t id = form.current();
    if (!id) return;
    if (!pay::loadInvoice(id)) return;
    CloseAll = 0;
    BadType = "*";
    ui::GlobalRequest = ui::ChangeRecord;
    OVVIEWAPINV();
    BadType = "";
    form.refresh(id);
  }

  bool eftAnswered_ = false;   // "Highlighted" was answered once: the EFT button asks no more
};

}  // namespace

std::unique_ptr<PaySelectPart> makeHighlightedPart(PaySelect& f) { return std::make_unique<HighlightedPart>(f); }

}  // namespace twkap::pay_select
