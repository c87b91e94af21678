// Payment selection: searching the list by record number, vendor, invoice number or amount.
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

// ---- searching: from the row after the highlighted one, round to the row before it
void PaySelect::showSearchField() {
  win["?SearchType"].update();
  const bool number = searchType_ == "Record Number", amount = searchType_ == "Open Amount";
  win["?NumericSearchField"].hide(!number);
  win["?AmountSearchField"].hide(!amount);
  win["?StringSearchField"].hide(number || amount);
}

// The first row after the highlighted one that `test` passes (wrapping), highlighted; false when none.
bool PaySelect::search(const std::function<bool()>& test, bool ask) {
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

std::string PaySelect::plainAmount(long long c) {
  std::string t = rt::clip(money(c));
  t.erase(0, t.find_first_not_of(' '));
  std::string out;
  for (char ch : t)
    if (ch != ',') out += ch;
  return out;
}

std::string PaySelect::upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void PaySelect::searchText() {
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
void PaySelect::notFound(const std::string& text, const char* field) {
  if (highlightedMatches_)
    ui::message("No other invoice matches this search.|The highlighted invoice is the only one.", "Search", ui::Icon::Information);
  else
    ui::message(text, "");
  win[field].focus();
}

void PaySelect::searchAmount() {
  win["?AmountSearchField"].update();
  if (amountSearch_.isZero()) return;
  searchKind_ = 'A';
  const long long want = cents(amountSearch_);
  if (!search([&] { return pay::rowOpenAmount(API.rec()) == want; }, true)) notFound("Invoice not found", "?AmountSearchField");
}

void PaySelect::searchNumber() {
  win["?NumericSearchField"].update();
  if (!numericSearch_) return;
  searchKind_ = 'N';
  if (!search([&] { return API.InvoiceID == numericSearch_; })) notFound("Invoice not found", "?NumericSearchField");
}

void PaySelect::searchAgain() {
  if (!win["?AmountSearchField"].hidden() && !amountSearch_.isZero()) searchAmount();
  else if (!win["?NumericSearchField"].hidden() && numericSearch_) searchNumber();
  else if (!win["?StringSearchField"].hidden() && !rt::clip(stringSearch_).empty()) searchText();
}

}  // namespace twkap::pay_select
