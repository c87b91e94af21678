// Payment selection's search row: the list searched by record number, vendor name, invoice number,
// open amount or job, from the row after the highlighted one round to the row before it.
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
namespace {

class SearchPart : public PaySelectPart {
 public:
  using PaySelectPart::PaySelectPart;

  void Build() override {
    win.row();
    win.prompt("?SearchPrompt", "Search for:");
    win.dropList("?SearchType", "", ui::use(searchType_, "@s16"));
    win.entry("?StringSearchField", "", ui::use(stringSearch_, "@s15"));
    win.entry("?AmountSearchField", "", ui::use(amountSearch_, "@n-15.2b"));
    win.entry("?NumericSearchField", "", ui::use(numericSearch_, "@n_13b"));
    win.button("?Search", "Search (F3)");
    win.end();
  }

  void Wire() override {
    onAccepted("?SearchType", [this] { showSearchField(); });
    onAccepted("?StringSearchField", [this] { searchText(); });
    onAccepted("?AmountSearchField", [this] { searchAmount(); });
    onAccepted("?NumericSearchField", [this] { searchNumber(); });
    onAccepted("?Search", [this] { searchAgain(); });
    onKey("", ui::F3Key, [this] { searchAgain(); });
  }

  void Open() override {
    searchType_ = "Record Number";
    win.alert(ui::F3Key);
  }

  void Opened() override {
    win["?SearchType"].items(GENERIC ? std::vector<std::string>{"Record Number", "Vendor Name", "Invoice Number", "Open Amount"}
                                     : std::vector<std::string>{"Record Number", "Vendor Name", "Invoice Number", "Open Amount", "Job ID"});
    showSearchField();
  }

 private:
  void showSearchField() {
    win["?SearchType"].update();
    const bool number = searchType_ == "Record Number", amount = searchType_ == "Open Amount";
    win["?NumericSearchField"].hide(!number);
    win["?AmountSearchField"].hide(!amount);
    win["?StringSearchField"].hide(number || amount);
  }

  // The first row after the highlighted one that `test` passes (wrapping), highlighted; false when none.
  bool search(const std::function<bool()>& test, bool ask = false) {
    const int sel = form.list_->selected();
    std::optional<ui::Pos> from;
    if (sel > 0 && sel <= int(form.list_->rows().size())) from = form.list_->rows()[size_t(sel - 1)].pos;
    uint32_t found = 0;
    const uint32_t start = form.current();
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
                                      rt::clip(form.vendor_.buf.VendorName.str()).substr(0, 30) + "|          Original Amount: $" +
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
    form.src_.read(from ? &*from : nullptr, true, false, each);
    if (!found && !cancelled && from) form.src_.read(nullptr, true, true, each);
    if (found) form.highlight(found);
    else if (start) form.highlight(start);
    if (cancelled) return true;
    return found != 0;
  }

  static std::string plainAmount(long long c) {
    std::string t = rt::clip(money(c));
    t.erase(0, t.find_first_not_of(' '));
    std::string out;
    for (char ch : t)
      if (ch != ',') out += ch;
    return out;
  }

  static std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  void searchText() {
    win["?StringSearchField"].update();
    const std::string want = upper(rt::clip(stringSearch_));
    if (want.empty()) return;
    form.searchKind_ = 'S';
    if (searchType_ == "Vendor Name" && byVendorName()) {
      if (!searchByVendorName(want)) notFound("Vendor not found", "?StringSearchField");
      return;
    }
    const bool ok = search([&] {
      const std::string field = searchType_ == "Vendor Name" ? form.vendor_.buf.VendorName.str() : searchType_ == "Job ID" ? API.JobID.str() : API.InvoiceNo.str();
      return upper(field).substr(0, want.size()) == want;
    });
    if (ok) return;
    if (searchType_ == "Invoice Number" &&
        heldByVoid([&](const pay::WaitingVoid& w) { return upper(w.invoiceNo).substr(0, want.size()) == want; }, "?StringSearchField"))
      return;
    notFound(searchType_ == "Vendor Name" ? "Vendor not found" : searchType_ == "Job ID" ? "Job not found" : "Invoice not found",
             "?StringSearchField");
  }

  // An invoice searched for that is not in the list because the check that paid it waits to be
  // voided: the search says so, and where the void is posted. False when no waiting void paid one.
  bool heldByVoid(const std::function<bool(const pay::WaitingVoid&)>& searched, const char* field) {
    for (const pay::WaitingVoid& w : pay::invoicesOfWaitingVoids()) {
      if (!searched(w)) continue;
      ui::message("Invoice " + w.invoiceNo + " (record " + std::to_string(w.invoiceId) + ") of vendor " + std::to_string(w.vendorId) +
                      " is not offered for payment: check " + w.checkNumber + ", which paid it, is queued for voiding and the void is not "
                      "posted yet.|Post it with \"Post Voided Checks\" in Automatic Check Voiding; an invoice reset to 'Open' is then "
                      "offered here.",
                  "Invoice Not Offered", ui::Icon::Information);
      win[field].focus();
      return true;
    }
    return false;
  }

  // The list is in its vendor-name order (A to Z): the invoices of the vendors whose names begin
  // with the text stand together in it.
  bool byVendorName() {
    BrowseSortHeader* h = form.sortHeader(*form.list_);
    return h && rt::upper(rt::clip(h->GetSortState())) == "APV:VENDORNAME";
  }

  // A search by vendor name in the vendor-name order, read through the vendor name's key: the row
  // after the highlighted one when it is of a matching vendor too, else (round past the end) the
  // first row of the matching vendors. No row outside them is read.
  bool searchByVendorName(const std::string& want) {
    auto matches = [&](const std::string& name) { return upper(rt::clip(name)).substr(0, want.size()) == want; };
    const uint32_t start = form.current();
    highlightedMatches_ = start && matches(form.vendor_.buf.VendorName.str());
    uint32_t found = 0;
    if (highlightedMatches_) {
      const int sel = form.list_->selected();
      const ui::Pos from = form.list_->rows()[size_t(sel - 1)].pos;
      form.src_.read(&from, true, false, [&](const ui::Pos&) {
        if (API.InvoiceID != start && matches(form.vendor_.buf.VendorName.str())) found = API.InvoiceID;
        return false;
      });
    }
    if (!found) {
      Local<APInvRecord> inv("APInv");
      Local<APVendorRecord> vendor("APVendor");
      db::View v(inv.acc);
      v.join(vendor.acc, APVendorRecord::KeyVendorID, {"API:VendorID"}, db::JoinKind::Inner)
          .range(APInvRecord::KeyPayStatusFlag, 1)
          .filter([&] { return form.keep(inv.buf.rec()); })
          .orderBy({"UPPER(APV:VendorName)", "API:InvoiceDate"})
          .batch(16);
      inv.buf.clear();
      inv.buf.PayStatusFlag = "O";
      if (v.Open() == db::Level::Benign) {
        vendor.buf.VendorName = want;
        inv.buf.InvoiceDate = 0;
        v.SetFrom();
        if (v.Next() == db::Level::Benign && matches(vendor.buf.VendorName.str()) && inv.buf.InvoiceID != start)
          found = inv.buf.InvoiceID;
      }
    }
    if (found) form.highlight(found);
    else if (start) form.highlight(start);
    return found != 0;
  }

  // Nothing found past the highlighted row. When the highlighted invoice itself matches, saying
  // "not found" beside it would contradict the list: the message says it is the only match.
  void notFound(const std::string& text, const char* field) {
    if (highlightedMatches_)
      ui::message("No other invoice matches this search.|The highlighted invoice is the only one.", "Search", ui::Icon::Information);
    else
      ui::message(text, "");
    win[field].focus();
  }

  void searchAmount() {
    win["?AmountSearchField"].update();
    if (amountSearch_.isZero()) return;
    form.searchKind_ = 'A';
    const long long want = cents(amountSearch_);
    if (!search([&] { return pay::rowOpenAmount(API.rec()) == want; }, true)) notFound("Invoice not found", "?AmountSearchField");
  }

  void searchNumber() {
    win["?NumericSearchField"].update();
    if (!numericSearch_) return;
    form.searchKind_ = 'N';
    if (search([&] { return API.InvoiceID == numericSearch_; })) return;
    if (heldByVoid([&](const pay::WaitingVoid& w) { return w.invoiceId == numericSearch_; }, "?NumericSearchField")) return;
    notFound("Invoice not found", "?NumericSearchField");
  }

  void searchAgain() {
    if (!win["?AmountSearchField"].hidden() && !amountSearch_.isZero()) searchAmount();
    else if (!win["?NumericSearchField"].hidden() && numericSearch_) searchNumber();
    else if (!win["?StringSearchField"].hidden() && !rt::clip(stringSearch_).empty()) searchText();
  }

  std::string searchType_ = "Record Number", stringSearch_;
  rt::Decimal amountSearch_;
  uint32_t numericSearch_ = 0;
  bool highlightedMatches_ = false;   // the last search's highlighted row matched it
};

}  // namespace

std::unique_ptr<PaySelectPart> makeSearchPart(PaySelect& f) { return std::make_unique<SearchPart>(f); }

}  // namespace twkap::pay_select
