// Invoice payment selection as a frame and its actions: the window (list, limits, layout, events) is
// declared here; selecting one invoice, selecting many and searching the list are files of their own.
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

class PaySelect : public ModuleWindow<ui::WindowManager> {
 public:
  PaySelect();

  ui::Level Init() override;

  ui::Level Kill() override;

  ui::Level TakeEvent() override;

  ui::Level TakeWindowEvent() override;

  ui::Browse& list();

 private:
  // The highlighted invoice in API, and its vendor in APV.
  uint32_t current();
  // An invoice no longer listed (paid meanwhile, or outside the limits) leaves the first row highlighted.
  void highlight(uint32_t id);
  bool sortable(int column) const;
  static std::filesystem::path setupFile();
  bool eftReady(uint32_t vendor);
  static bool hasAttachments(uint32_t invoiceId);
  // The invoice is listed: open, something to show, within the limits.
  bool keep(const APInvRecord& inv);
  void refresh(uint32_t keepId);
  bool selectedNow(uint32_t id);
  void report(const pay::Selected& s);
  // Space and double-click: select an unselected invoice, clear a selected one.
  void toggleSelected();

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

  void selectOne(uint8_t kind);

  void deselectOne();

  void handCheck();

  // A hand, card or EFT payment of the highlighted invoice: its open amount, or its retention when
  // nothing else is open; an unsigned subcontract is warned of as for the check run.
  void recordOpen(uint32_t id, const APInvRecord& inv, const pay::PayValues& v);

  // A held invoice is not paid by hand, card or EFT; the hold is released in "Select Items for Payment".
  void heldInvoice();

  void eft();

  // Every listed invoice of an EFT-ready vendor by EFT, with the tests of Select All; vendors whose
  // pre-notification has not been sent are left for the "E&FT" button.
  void eftAll();

  // An invoice on which only retention is open: its retention by EFT. A held invoice, and one of a
  // vendor whose insurance keeps it out of Select All, are passed over as Select All passes them.
  bool retentionByEft(uint32_t id, const pay::PayValues& v, pay::SelectAllReport& r);
  // The reports of a selection of many invoices; invoices skipped for insurance as a warning.
  static void showReport(const pay::SelectAllReport& r);

  void partial();

  // Placing a hold on a held invoice, or releasing one that is not held, does nothing.
  void hold(bool on);

  // The rows of a Shift+click range, the tagged invoices, or every listed invoice.
  std::vector<uint32_t> listed();

  void selectAll();

  void deselectAll();

  // Shift+click on a row: Select All over the rows from the row clicked last to this one.
  void shiftRange();

  // The pop-up menu of a row: each item presses its button.
  void rowMenu();

  // ---- window commands
  void changeLimits();
  void clearLimits();
  static const ExportedProcedure* procedure(const std::string& name);
  void printChecks();
  void printReadyToPay();
  void viewDetail();
  std::string format();
  void applyFormat(const std::string& f);

  // ---- searching: from the row after the highlighted one, round to the row before it
  void showSearchField();
  // The first row after the highlighted one that `test` passes (wrapping), highlighted; false when none.
  bool search(const std::function<bool()>& test, bool ask = false);
  static std::string plainAmount(long long c);
  static std::string upper(std::string s);
  void searchText();
  // Nothing found past the highlighted row. When the highlighted invoice itself matches, saying
  // "not found" beside it would contradict the list: the message says it is the only match.
  void notFound(const std::string& text, const char* field);
  void searchAmount();
  void searchNumber();
  void searchAgain();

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

}  // namespace twkap::pay_select
