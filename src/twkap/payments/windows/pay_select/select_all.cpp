// Payment selection's "Displayed Invoices" group: Select All and Deselect All over the listed or
// tagged invoices (or a Shift+click range), and the limits of the list changed or cleared.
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
namespace {

class DisplayedPart : public PaySelectPart {
 public:
  using PaySelectPart::PaySelectPart;

  void Build() override {
    win.group("?DisplayedGroup", "Displayed Invoices");
    win.button("?SelectAll", "Select &All");
    win.button("?DeselectAll", "D&eselect All");
    win.button("?ChangeLimits", "&Change Limits");
    win.button("?ClearLimits", "C&lear Limits");
    win.end();
  }

  void Wire() override {
    onAccepted("?SelectAll", [this] { selectAll(); });
    onAccepted("?DeselectAll", [this] { deselectAll(); });
    onAccepted("?ChangeLimits", [this] { changeLimits(); });
    onAccepted("?ClearLimits", [this] { clearLimits(); });
    onKey("?List", ui::ShiftKey | ui::MouseLeft, [this] { shiftRange(); });
  }

  void Open() override { win["?List"].alert(ui::ShiftKey | ui::MouseLeft); }

  // The rows highlighted last and before it: the ends of a Shift+click range.
  void NewSelection() override {
    const uint32_t id = form.current();
    if (id != anchorNow_) {
      anchorBefore_ = anchorNow_;
      anchorNow_ = id;
    }
  }

 private:
  // The listed (tagged, ranged) invoices as the list showed them: those another station changed
  // since are left as it saved them and named.
  void selectAll() {
    const std::vector<ShownInvoice> rows = form.listedAsShown();
    if (rows.empty()) return;
    std::vector<uint32_t> ids;
    for (const ShownInvoice& r : rows) ids.push_back(r.rec.InvoiceID);
    pay::PayValues v = pay::PayMOD();
    v.kind = pay::CheckRun;
    v.handCheckNumber.clear();
    v.handCheckDate = 0;
    v.handCheckAccount.clear();
    // the vendors of the invoices, in the order first met
    const std::vector<uint32_t> vendors = pay::invoiceVendors(ids);
    // one vendor, several invoices: they may all have been paid by one hand check or card
    const uint32_t vendor = vendors.size() == 1 ? vendors.front() : 0;
    if (vendor && ids.size() >= 2) {
      const int a = form.prompts_.ask("Indicate whether you would like to select these invoices for payment, or|mark them as having been paid "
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
    for (uint32_t each : vendors) form.showNotes(each);   // once for each vendor
    const pay::SelectAllReport r = [&] {
      const ui::BusyCursor busy(win);
      const auto before = form.amountsBefore(ids);
      pay::SelectAllReport done = pay::selectAllAsShown(form.prompts_, rows, v);
      form.logChanged(before);
      return done;
    }();
    form.list_->tagAll(false);
    form.refresh(form.current());
    form.keepAsWritten(r.selectedIds);
    form.unsignedContractWarnings(r);
    form.showReport(r);
  }

  // The listed (tagged) invoices as the list showed them are cleared; those another station changed
  // since are left as it saved them and named.
  void deselectAll() {
    const std::vector<ShownInvoice> rows = form.listedAsShown();
    std::vector<uint32_t> ids;
    for (const ShownInvoice& r : rows) ids.push_back(r.rec.InvoiceID);
    std::string why;
    std::vector<std::string> changed;
    const bool ok = [&] {
      const ui::BusyCursor busy(win);
      const auto before = form.amountsBefore(ids);
      const bool cleared = pay::deselectAllAsShown(rows, &why, &changed);
      form.logChanged(before);
      return cleared;
    }();
    if (!ok)
      ui::message(why.empty() ? "The invoices could not be cleared; they may be in use at another station." : why, "Payment Selection");
    form.list_->tagAll(false);
    form.refresh(form.current());
    if (ok) {   // the rows it cleared (a row it left was never shown, or changed since: not taken so)
      std::vector<uint32_t> cleared;
      for (const ShownInvoice& r : rows)
        if (r.read.read()) cleared.push_back(r.rec.InvoiceID);
      form.keepAsWritten(cleared);
    }
    if (ok && !changed.empty())
      ui::message(pay::changedElsewhereMessage(changed), "Invoices Changed at Another Station", ui::Icon::Information);
  }

  // Shift+click on a row: Select All over the rows from the row clicked last to this one.
  void shiftRange() {
    const uint32_t to = form.current();
    const uint32_t from = anchorNow_ && anchorNow_ != to ? anchorNow_ : anchorBefore_;
    if (!to || !from || from == to) return;
    std::vector<ShownInvoice> rows;
    bool inside = false;
    form.src_.read(nullptr, true, true, [&](const ui::Pos&) {
      const bool end = API.InvoiceID == from || API.InvoiceID == to;
      if (end || inside) rows.push_back(form.asShown());
      if (end) {
        if (inside) return false;
        inside = true;
      }
      return true;
    });
    form.highlight(to);
    form.range_ = rows;
    selectAll();
  }

  void changeLimits() {
    const uint32_t id = form.current();
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPPaymentLimits();
    form.refresh(id);
  }

  void clearLimits() {
    const uint32_t id = form.current();
    std::string error;
    if (!pay::clearPayLimits(&error)) ui::message(error, "", ui::Icon::Exclamation);
    form.refresh(id);
  }

  uint32_t anchorNow_ = 0, anchorBefore_ = 0;
};

}  // namespace

std::unique_ptr<PaySelectPart> makeDisplayedPart(PaySelect& f) { return std::make_unique<DisplayedPart>(f); }

}  // namespace twkap::pay_select
