// Invoice payment selection as a frame and its parts.  The frame keeps what belongs to the whole
// window: the list of open invoices with its limits, totals, legends and column widths, the window's
// buttons, and what the parts share (the highlighted invoice, the list refilled after an action, the
// activity log of selection changes).  Each part is one row or group of the window: the search row,
// the "Highlighted Invoice" group, the "Displayed Invoices" group and the options group.  A part
// declares its controls (`Build`), wires them (`Wire`), shapes them before the window opens (`Open`)
// and after (`Opened`), acts when the window first shows (`Shown`) and keeps its settings (`Closing`).
#pragma once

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
#include "twkap/frame/windows/form_part.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/payment_work.h"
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

namespace twkap::pay_select {


namespace pay = payments;
using vendor_ui::greenBar;
using vendor_ui::shown;
using payment_ui::vendorName;

using payment_ui::money;
using payment_ui::moneyCell;
inline std::string date(int32_t d) { return rt::Picture("@d01b").format(static_cast<long long>(d)); }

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
    if (APVendorRecord v; pay::work::readVendor(v, vendorId)) APV = v;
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
inline int selectionFlag(const APInvRecord& inv) {
  const long long pending = cents(inv.PendingPayments.value()), toPost = cents(inv.DiscountToBePosted.value());
  const long long unselected = pay::openToPay(inv) - toPost;
  int flag = pending || toPost ? (unselected == pending ? 2 : 1) : 0;
  if (!inv.RetentionToBePosted.isZero())
    flag = pay::openRetention(inv) != cents(inv.RetentionToBePosted.value()) || unselected != pending ? 1 : 2;
  return flag && inv.PartialPayment >= 2 ? 7 : flag;
}

// The icons of the list: 1 not selected, 2 part, 3 full, 5 hand check, 6 card, 7 EFT, 8 several payments.
inline int payIcon(const APInvRecord& inv) {
  const int flag = selectionFlag(inv);
  if (flag == 0) return 1;
  if (flag == 7) return 8;
  switch (pay::work::unpostedPaymentKind(inv.InvoiceID)) {
    case 1: return 5;
    case 2: return 6;
    case 3: return 7;
    default: break;
  }
  return flag + 1;
}

class PaySelect;

// One row or group of the window.  Beyond the frame parts' lifecycle, a part hears when the window
// first shows (its list and totals read) and when another row of the list is highlighted.
class PaySelectPart : public FormPart<PaySelect> {
 public:
  using FormPart::FormPart;
  virtual void Shown() {}
  virtual void NewSelection() {}
};

// The parts in layout order (each in its own file but the options group, kept beside the frame).
std::unique_ptr<PaySelectPart> makeSearchPart(PaySelect& f);
std::unique_ptr<PaySelectPart> makeHighlightedPart(PaySelect& f);
std::unique_ptr<PaySelectPart> makeDisplayedPart(PaySelect& f);
std::unique_ptr<PaySelectPart> makeOptionsPart(PaySelect& f);

class PaySelect : public ModuleWindow<ui::WindowManager> {
 public:
  PaySelect();
  ~PaySelect() override;

  ui::Level Init() override;

  ui::Level Kill() override;

  ui::Level TakeEvent() override;

  ui::Level TakeWindowEvent() override;

  ui::Browse& list();
  pay::Totals listTotals();

  // ---- what the parts share ----
  // The highlighted invoice in API, and its vendor in vendor_.
  uint32_t current();
  // An invoice no longer listed (paid meanwhile, or outside the limits) leaves the first row highlighted.
  void highlight(uint32_t id);
  // The invoice is listed: open, something to show, within the limits.
  bool keep(const APInvRecord& inv);
  // The limits, totals and list read again, the invoice `keepId` highlighted.
  void refresh(uint32_t keepId);
  void report(const pay::Selected& s);
  static APInvRecord storedInvoice(uint32_t id);
  void showNotes(uint32_t vendor);
  void unsignedContractWarnings(const APInvRecord& inv);
  // After a selection of many invoices, for each invoice whose open amount it recorded.
  void unsignedContractWarnings(const pay::SelectAllReport& r);
  // The selected amounts of invoices before an action on many of them, when the suite logs user activity.
  static std::vector<std::pair<uint32_t, long long>> amountsBefore(const std::vector<uint32_t>& ids);
  // The activity-log rows of the invoices whose selected amount the action changed, in list order.
  static void logChanged(const std::vector<std::pair<uint32_t, long long>>& before);
  // After an action on one invoice: its activity-log row, the row again, the focus.
  void changed(uint32_t id, long long before);
  void focusAfter();
  // The reports of a selection of many invoices; invoices skipped for insurance as a warning.
  static void showReport(const pay::SelectAllReport& r);
  // The rows of a Shift+click range, the tagged invoices, or every listed invoice, as stored now.
  std::vector<uint32_t> listed();
  // The same as the list showed them: each row the list showed since it was last filled as it read
  // it then (a row it has not shown yet, one scrolled past, as it reads it now).
  std::vector<ShownInvoice> listedAsShown();

  WindowPrompts prompts_;
  pay::PayLimits limits_;
  pay::Totals totals_;
  // the highlighted invoice's vendor, read by the list into a buffer of the window's own: a vendor
  // form open below it keeps its record whatever the list reads
  Local<APVendorRecord> vendor_{"APVendor"};
  db::View view_{Access_APInv};
  ui::ViewSource src_{view_, Access_APInv};
  std::unique_ptr<ui::Browse> list_;
  uint8_t colorCoding_ = 0;
  char& searchKind_ = pay::PayMOD().searchKind;
  bool spaceFlag_ = false;      // the last action came from the space bar: the next row is highlighted
  uint32_t wanted_ = 0;         // the invoice the caller asked to select, until the window shows
  std::vector<ShownInvoice> range_;  // the rows of a Shift+click range, for the next Select All
  // The invoice of each row the list showed since it was last filled, as it read it then.
  std::unordered_map<uint32_t, ShownInvoice> shown_;
  // An invoice the list read now (in API) as it showed it: its row as shown, else (a row not drawn
  // yet) as notDrawnYet takes it.
  ShownInvoice asShown();
  // The invoices this window just wrote (Select All, Deselect All), as the refilled list lists them:
  // taken as shown, drawn or not, so that the next action over every row takes the window's own work
  // as its user saw it done.
  void keepAsWritten(const std::vector<uint32_t>& ids);

 private:
  bool sortable(int column) const;
  bool eftReady(uint32_t vendor);
  static bool hasAttachments(uint32_t invoiceId);
  std::string format();
  void applyFormat(const std::string& f);
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }

  std::vector<std::unique_ptr<PaySelectPart>> parts_;
  std::unordered_map<uint32_t, bool> eftReady_;
  int32_t today_ = rt::today();
  std::string designed_;
  static constexpr int kNameColumn = 5;
  int sortColumn_ = kNameColumn;   // the header clicked last
};

}  // namespace twkap::pay_select
