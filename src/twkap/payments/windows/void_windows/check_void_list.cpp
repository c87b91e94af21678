// "Automatic Check Voiding": the checks queued to be voided, and the form of one void.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "db/view.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/form_part.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/payment_work.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "suite/posting_services.h"
#include "twkap/posting/posting_services.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"
#include "twkap/payments/windows/void_windows/void_windows.h"

namespace twkap::voiding {
namespace {

// ---- Update the APVoid File ----------------------------------------------------------------------

// The form of one check void as a frame and its parts: the check (vendor, check list, date), the
// check's detail (history and ledger lists) and the void itself (reason and method).  The frame keeps
// the void being made or changed, the check chosen with its detail, and the OK button's save; each
// part builds its controls, wires them and shows its own values from the check chosen (`Derive`).
class VoidForm;

class VoidFormPart : public FormPart<VoidForm> {
 public:
  using FormPart::FormPart;
  virtual void Shown() {}   // the window first shows
};

class VoidForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `record`: the queued void to change or view (0 for a new one).
  VoidForm(int request, uint32_t record);
  ui::Level Init() override;
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) each([](VoidFormPart& p) { p.Shown(); });
    return ModuleWindow::TakeWindowEvent();
  }
  ui::Level TakeEvent() override;

  // ---- what the parts share ----
  // Another check chosen (or none): each part's values from it.
  void derive() {
    each([](VoidFormPart& p) { p.Derive(); });
    win.displayAll();
  }
  int request_;
  uint32_t record_;
  uint32_t vendor_ = 0;
  std::string method_ = "V", reason_;
  pay::CheckVoid chosen_;
  pay::CheckDetail detail_;
  std::vector<pay::CheckVoid> rows_;   // the vendor's checks, in the check list's order
  int shownCheck_ = 0;                 // the row of the changed void's check
  // The vendor's checks listed again (none chosen but the one a new void can take quietly).
  std::function<void()> fillChecks;

 private:
  void ok();
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }
  std::vector<std::unique_ptr<VoidFormPart>> parts_;
};

// The vendor, its checks that can be voided, and the check's date.
class CheckPart : public VoidFormPart {
 public:
  using VoidFormPart::VoidFormPart;

  void Build() override {
    win.row();
    win.entry("?APVD:VendorID", "Vendor", ui::use(form.vendor_, "@n_6b")).width(40);
    win.button("?CallLookup", "...").width(16);
    win.string("?VendorName", shown([this] { return vendorName(form.vendor_).substr(0, 40); }));
    win.end();
    win.prompt("?CheckPrompt", "Check Number");
    win.list("?AVQCheckNo");
    win.row();
    win.entry("?APVD:CheckDate", "Check Date", ui::use(form.chosen_.checkDate, "@d01b"));
    win.button("?PopCalendar", "...", "Select a Date").width(16);
    win.end();
  }

  void Lists() override {
    src_.field("date", checkOrder).order("date");
    checks_ = std::make_unique<ui::Browse>(form, win["?AVQCheckNo"], src_);
    checks_->column("", "Check No.", shown([this] { return buf_.checkNumber; }), 50);
    checks_->column("", "Check Date", shown([this] { return d01(buf_.checkDate); }), 40);
    checks_->column("", "Amount", shown([this] { return moneyCell(buf_.netCents); }), 55, ui::Align::Right);
    checks_->onPage(greenBar);
    form.fillChecks = [this] { fillChecks(); };
  }

  void Wire() override {
    onAccepted("?APVD:VendorID", [this] { vendorAccepted(); });
    onAccepted("?CallLookup", [this] {
      if (const uint32_t v = pickVendor(form.vendor_)) {
        form.vendor_ = v;
        vendorAccepted();
      }
    });
    onKey("?APVD:VendorID", ui::F2Key, [this] { press("?CallLookup"); });
    // a date typed or picked processes the chosen check again (which takes the check's own date)
    onAccepted("?APVD:CheckDate", [this] { chooseCheck(); });
    onAccepted("?PopCalendar", [this] {
      if (const int d = ui::calendar(form.chosen_.checkDate ? form.chosen_.checkDate : rt::today(), "Select a Date")) {
        form.chosen_.checkDate = d;
        chooseCheck();
      }
    });
    // a click or Enter on the highlighted check chooses it (a rebuilt list highlights one unchosen)
    for (int key : {int(ui::MouseLeft), int(ui::EnterKey)})
      onKey("?AVQCheckNo", key, [this] {
        if (!form.record_ && checks_->selected() > 0 && checks_->selected() != tried_) chooseCheck();
      });
  }

  void Open() override {
    win["?APVD:VendorID"].alert(ui::F2Key);
    win["?AVQCheckNo"].alert(ui::MouseLeft);
    win["?AVQCheckNo"].alert(ui::EnterKey);
  }

  // A void on file: its check and vendor stay as queued.
  void Opened() override {
    if (!form.record_) return;
    for (const char* eq : {"?APVD:VendorID", "?CallLookup", "?AVQCheckNo", "?APVD:CheckDate", "?PopCalendar"}) win[eq].disable();
  }

  void Shown() override {
    shown_ = true;   // the list's highlight set as the window opened chose nothing
    if (form.shownCheck_) checks_->selectRow(form.shownCheck_);
    if (!form.record_ && !VoidCheckNumber().empty()) {
      for (size_t i = 0; i < form.rows_.size(); ++i)
        if (form.rows_[i].checkNumber == VoidCheckNumber()) {
          checks_->selectRow(int(i) + 1);   // chosen as by the user
          break;
        }
    }
  }

  // A check highlighted by the user is chosen; with none chosen the list rebuilds itself when it
  // gets the focus (checks posted meanwhile).
  void event(ui::Event e, bool ledgerEmpty) {
    if (e == ui::Event::NewSelection && shown_ && !form.record_ && !filling_) chooseCheck();
    if (e == ui::Event::Selected && !form.record_ && form.vendor_ && ledgerEmpty) fillChecks();
  }

 private:
  void vendorAccepted() {
    win["?APVD:VendorID"].update();
    fillChecks();   // the number typed has its own lists: none for a vendor not on file
    if (form.vendor_ && vendorName(form.vendor_).empty()) {
      const uint32_t v = pickVendor(form.vendor_);
      if (!v) {
        win["?APVD:VendorID"].focus();
        return;
      }
      form.vendor_ = v;
      fillChecks();
    }
  }
  void fillChecks() {
    auto& rows = form.rows_;
    rows = form.vendor_ ? pay::voidableChecks(form.vendor_) : std::vector<pay::CheckVoid>{};
    // kept in the list's own order, so that a check's place here is its row in the list
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return checkOrder(a) < checkOrder(b); });
    src_.reset();
    filling_ = true;   // a rebuilt list chooses no check
    checks_->resetFromStart();
    filling_ = false;
    tried_ = 0;
    form.chosen_ = {};
    form.detail_ = {};
    if (!form.record_) takeHighlightedQuietly();
    form.derive();
  }
  // The check a rebuilt list highlights is taken when it can be voided, so that what is highlighted
  // is what the details show; one that cannot is left unchosen without a word (a click on it says
  // why), so a rebuild never repeats a refusal by itself.
  void takeHighlightedQuietly() {
    if (checks_->selected() <= 0 || !checks_->fetchSelected()) return;
    const pay::CheckDetail d = pay::checkDetail(buf_);
    if (!d.agrees() || (d.net == 0 && d.ledgerNet == 0)) return;
    tried_ = checks_->selected();
    form.chosen_ = buf_;
    form.detail_ = d;
  }
  void chooseCheck() {
    tried_ = checks_->selected();
    if (!checks_->fetchSelected()) return;
    auto& chosen = form.chosen_;
    auto& detail = form.detail_;
    chosen = buf_;
    detail = pay::checkDetail(chosen);
    if (!detail.agrees()) {
      ui::message("The amount stored in the General Ledger for this check |number is $" + plain(detail.ledgerNet) +
                      ".  The amount stored in the Accounts |Payable History File is $" + plain(detail.net) +
                      ".||Since these amounts do not match, this check CANNOT |be automatically voided by the system.",
                  "Auto Void Not Available!", ui::Icon::Exclamation);
      chosen = {};
      detail = {};
    } else if (detail.net == 0 && detail.ledgerNet == 0) {
      ui::message("No detail has been found for check number " + chosen.checkNumber +
                      (chosen.checkDate ? " dated " + rt::format(static_cast<long long>(chosen.checkDate), "@d01") : std::string()) +
                      ".|Please enter another check number.",
                  "No Check Detail Found!", ui::Icon::Exclamation);
      chosen = {};
      detail = {};
      win["?AVQCheckNo"].focus();
    }
    form.derive();
  }
  // Newest check first; one check has one place.
  static std::string checkOrder(const pay::CheckVoid& c) {
    char id[11];
    std::snprintf(id, sizeof id, "%010u", c.paymentId);
    return std::to_string(99999999 - c.checkDate) + "\t" + c.checkNumber + "\t" + c.account + "\t" + id;
  }
  static std::string d01(int32_t d) { return rt::format(static_cast<long long>(d), "@d01b"); }
  static std::string plain(long long c) {
    std::string t = rt::clip(rt::Picture("@n-19.2").format(rt::Decimal::fromScaled(c, 2)));
    t.erase(0, t.find_first_not_of(' '));
    return t;
  }

  bool filling_ = false;
  bool shown_ = false;   // the window has shown: a highlight from then on is the user's (or as by the user)
  int tried_ = 0;   // the check-list row last processed
  pay::CheckVoid buf_;
  ui::VectorSource<pay::CheckVoid> src_{form.rows_, buf_};
  std::unique_ptr<ui::Browse> checks_;
};

// What the chosen check paid in the payables history and what the ledger holds for it.
class DetailPart : public VoidFormPart {
 public:
  using VoidFormPart::VoidFormPart;

  void Build() override {
    win.row();
    win.group("?HistoryGroup", "Accounts Payable History File Information");
    win.list("?LIST3").width(250);
    win.string("?APVD:NetAmount", shown([this] { return "Total " + rt::Picture("@n-21.2").format(rt::Decimal::fromScaled(form.detail_.net, 2)); }));
    win.end();
    win.group("?LedgerGroup", "General Ledger Transaction File Information");
    win.list("?LIST").width(250);
    win.string("?NETGLTAMOUNT",
               shown([this] { return "Total " + rt::Picture("@n-21.2").format(rt::Decimal::fromScaled(form.detail_.ledgerNet, 2)); }));
    win.end();
    win.end();
  }

  void Lists() override {
    // the rows in invoice-id order, as numbers (8 before 18)
    historySrc_.numericField("id", [](const pay::CheckDetail::Paid& r) { return double(r.invoiceId); }).order("id");
    history_ = std::make_unique<ui::Browse>(form, win["?LIST3"], historySrc_);
    history_->column("", "Record #", shown([this] { return std::to_string(paid_.invoiceId); }), 30, ui::Align::Right);
    history_->column("", "Invoice No.", shown([this] { return paid_.invoiceNo; }), 55);
    history_->column("", "Description", shown([this] { return paid_.description; }), 75);
    history_->column("", "Amount Paid", shown([this] { return moneyCell(paid_.amount); }), 55, ui::Align::Right);
    history_->keepColumnsInSight();   // a long description leaves the amount in sight
    ledgerSrc_.numericField("date", [](const pay::CheckDetail::Ledger& r) { return double(r.date); }).order("date");
    ledger_ = std::make_unique<ui::Browse>(form, win["?LIST"], ledgerSrc_);
    ledger_->column("", "Record #", shown([this] { return std::to_string(entry_.transId); }), 30, ui::Align::Right);
    ledger_->column("", "Date", shown([this] { return d01(entry_.date); }), 45);
    ledger_->column("", "FP", shown([this] { return entry_.periodLabel; }), 25);
    ledger_->column("", "Description", shown([this] { return entry_.description; }), 60);
    ledger_->column("", "Amount", shown([this] { return moneyCell(entry_.amount); }), 60, ui::Align::Right);
    ledger_->keepColumnsInSight();
  }

  void Derive() override {
    historyRows_ = form.detail_.history;
    ledgerRows_ = form.detail_.ledger;
    historySrc_.reset();
    ledgerSrc_.reset();
    history_->resetFromStart();
    ledger_->resetFromStart();
  }

  bool ledgerEmpty() const { return ledgerRows_.empty(); }

 private:
  static std::string d01(int32_t d) { return rt::format(static_cast<long long>(d), "@d01b"); }

  std::vector<pay::CheckDetail::Paid> historyRows_;
  pay::CheckDetail::Paid paid_;
  ui::VectorSource<pay::CheckDetail::Paid> historySrc_{historyRows_, paid_};
  std::unique_ptr<ui::Browse> history_;
  std::vector<pay::CheckDetail::Ledger> ledgerRows_;
  pay::CheckDetail::Ledger entry_;
  ui::VectorSource<pay::CheckDetail::Ledger> ledgerSrc_{ledgerRows_, entry_};
  std::unique_ptr<ui::Browse> ledger_;
};

// The reason and the void method; the methods the chosen check allows.
class MethodPart : public VoidFormPart {
 public:
  using VoidFormPart::VoidFormPart;

  void Build() override {
    win.entry("?APVD:VoidReason", "Reason for Void", ui::use(form.reason_, "@s30"));
    win.option("?APVD:VoidMethod", "Void Method", ui::use(form.method_, "@s1"));
    win.radio("?APVD:VoidMethod:RADIO1", "Void Both Check and Invoice", "V");
    win.radio("?APVD:VoidMethod:RADIO2", "Void Check and Reset Invoice to 'Open'", "R");
    win.radio("?APVD:VoidMethod:RADIO3", "Void Check and Invoices and Place Unposted Invoice in Batch", "B");
    win.end();
    // what the method chosen does to the invoices the check paid, said before it is queued
    win.string("?MethodNote", shown([this] { return pay::voidMethodEffect(form.method_.empty() ? 'V' : form.method_[0], several_); }));
  }

  void Wire() override {
    onAccepted("?APVD:VoidMethod", [this] {
      win["?APVD:VoidMethod"].update();
      win["?MethodNote"].display();
    });
  }

  // A void on file is only looked at when the form views it.
  void Opened() override {
    if (form.record_ && form.request_ == ui::ViewRecord) win["?APVD:VoidReason"].disable(), win["?APVD:VoidMethod"].disable();
  }

  void Derive() override {
    const pay::CheckDetail& detail = form.detail_;
    const bool several = detail.history.size() >= 2;
    several_ = several;
    win["?APVD:VoidMethod:RADIO1"].text(pay::voidMethodText('V', several));
    win["?APVD:VoidMethod:RADIO2"].text(pay::voidMethodText('R', several));
    win["?APVD:VoidMethod:RADIO3"].text(pay::voidMethodText('B', several));
    const bool colon = form.chosen_.checkNumber.find(':') != std::string::npos;
    win["?APVD:VoidMethod"].hide(colon);
    if (colon) form.method_ = "V";
    if (detail.partly) form.method_ = "R";
    win["?APVD:VoidMethod:RADIO1"].disable(detail.partly);
    win["?APVD:VoidMethod:RADIO3"].disable(detail.partly);
    win["?MethodNote"].hide(colon);
  }

 private:
  bool several_ = false;
};

VoidForm::VoidForm(int request, uint32_t record)
    : ModuleWindow(request == ui::InsertRecord ? "Adding a Voided Check"
                   : request == ui::ViewRecord ? "View Record"
                                               : "Changing a Voided Check",
                   "UpdateAPVoid"),
      request_(request),
      record_(record) {
  parts_.push_back(std::make_unique<CheckPart>(*this));
  parts_.push_back(std::make_unique<DetailPart>(*this));
  parts_.push_back(std::make_unique<MethodPart>(*this));
  each([](VoidFormPart& p) { p.Build(); });
  win.buttons();
  win.button("?OK", "OK");
  win.button("?Cancel", "Cancel");
  win.button("?Help", "Help");
  win.end();
  each([](VoidFormPart& p) { p.Lists(); });
  each([](VoidFormPart& p) { p.Wire(); });
  onAccepted("?OK", [this] { ok(); });
  cancelButton("?Cancel", ui::RequestCancelled);
}

ui::Level VoidForm::Init() {
  each([](VoidFormPart& p) { p.Open(); });
  const ui::Level l = ModuleWindow::Init();
  if (record_) {
    pay::CheckVoid queued;
    if (pay::queuedCheckVoid(record_, queued)) {
      vendor_ = queued.vendorId;
      method_ = queued.method;
      reason_ = queued.reason;
      fillChecks();
      chosen_ = queued;
      // the record's check shown in the check list, with its full account (the void keeps 10
      // characters); the detail lists show what the check pays now
      for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& c = rows_[i];
        if (c.checkNumber != chosen_.checkNumber || c.account.rfind(chosen_.account, 0) != 0 || c.paymentId != chosen_.paymentId) continue;
        chosen_.account = c.account;
        shownCheck_ = int(i) + 1;
        break;
      }
      detail_ = pay::checkDetail(chosen_);
      derive();
    }
  } else {
    vendor_ = VoidVendor();
    fillChecks();
  }
  each([](VoidFormPart& p) { p.Opened(); });
  win.displayAll();
  return l;
}

ui::Level VoidForm::TakeEvent() {
  if (field("?AVQCheckNo")) {
    auto& check = static_cast<CheckPart&>(*parts_[0]);
    check.event(event(), static_cast<DetailPart&>(*parts_[1]).ledgerEmpty());
  }
  return ModuleWindow::TakeEvent();
}

void VoidForm::ok() {
  if (request_ == ui::ViewRecord) {
    close(ui::RequestCompleted);
    return;
  }
  win["?APVD:VoidReason"].update();
  if (!vendor_) {
    win["?APVD:VendorID"].focus();
    return;
  }
  if (chosen_.checkNumber.empty()) {
    win["?AVQCheckNo"].focus();
    return;
  }
  std::string why;
  // nothing is written unless every check passes
  const bool ok = record_ ? pay::changeCheckVoid(record_, method_, reason_, &why) : [&] {
    pay::CheckVoid v = chosen_;
    v.method = method_;
    v.reason = reason_;
    return pay::queueCheckVoid(v, &why);
  }();
  if (ok) furniture().RememberSaved();   // the history key's copy of the last void saved
  if (!ok) {
    ui::message(why, why.rfind("This check is already being voided", 0) == 0 ? "Already Being Voided."
                     : why.rfind("The amount stored", 0) == 0            ? "Auto Void Not Available!"
                                                                         : "Check Void",
                why.rfind("This check is already being voided", 0) == 0 ? ui::Icon::Information : ui::Icon::Exclamation);
    return;
  }
  close(ui::RequestCompleted);
}

// ---- Automatic Check Voiding ---------------------------------------------------------------------

// The list as a frame and its parts: the queue of voids (the list with its buttons and keys) and the
// posting with the buttons beside it.  The frame keeps the list of the voids not yet posted, which
// both parts read again after they change the file.
class CheckVoidList;

class CheckVoidListPart : public FormPart<CheckVoidList> {
 public:
  using FormPart::FormPart;
  virtual void Shown() {}   // the window first shows
};

class CheckVoidList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit CheckVoidList(int request);
  ui::Level Init() override {
    each([](CheckVoidListPart& p) { p.Open(); });
    return ModuleWindow::Init();
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) each([](CheckVoidListPart& p) { p.Shown(); });
    return ModuleWindow::TakeWindowEvent();
  }
  // Close (its button, the close box, Escape) with voids not posted says what waiting means.
  bool mayClose() override { return mayLeaveVoidsWaiting(); }

  // ---- what the parts share ----
  // The check-voiding right, asked before a form opens; the rules that write ask it again.
  static bool mayVoid() { return requireInvoiceActionRight(UserID.str(), InvoiceAction::VoidCheck); }
  // The voids not yet posted read again from the file.
  void reread() {
    src_.reset();
    list_->resetFromStart();
  }
  // each void's vendor, read into a buffer of the window's own (a vendor form below keeps its record)
  Local<APVendorRecord> vendor_{"APVendor"};
  db::View view_{Access_APVoid};
  ui::ViewSource src_{view_, Access_APVoid};
  std::unique_ptr<ui::Browse> list_;

 private:
  // Nothing is voided until the voids are posted: a user closing the list is told so first.
  static bool mayLeaveVoidsWaiting() {
    const int n = pay::checkVoidsWaiting();
    if (n == 0) return true;
    const bool one = n == 1;
    return ui::message(std::to_string(n) + (one ? " check void waits" : " check voids wait") + " to be posted.|Until \"Post Voided Checks\" posts " +
                           (one ? "it, its check stands, the invoices it paid stay paid" : "them, their checks stand, the invoices they paid stay paid") +
                           " and Payment Selection does not offer them.||Close the list and leave " + (one ? "it" : "them") + " waiting?",
                       "Voids Not Posted", ui::Icon::Question, "&Yes|&No", 1) == 1;
  }
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }
  std::vector<std::unique_ptr<CheckVoidListPart>> parts_;
};

// The group "Void Checks": the voids not yet posted, added, changed and deleted one at a time.
class QueuePart : public CheckVoidListPart {
 public:
  using CheckVoidListPart::CheckVoidListPart;

  void Build() override {
    win.group("?Group", "Void Checks");
    win.list("?BROWSE:1").width(460).tip("List of Void Checks");   // every column whole, the method and amount too
    win.row();
    win.button("?SENDTO", "", "Send List Contents To...").icon("sendto.ico");
    win.button("?INSERT:2", "&Add", "Add a Void Check");
    win.button("?CHANGE:2", "&Change", "Change a Highlighted Void Check");
    win.button("?DELETE:2", "&Delete", "Delete a Highlighted Void Check");
    win.end();
    win.end();
  }

  void Lists() override {
    form.view_.join(form.vendor_.acc, APVendorRecord::KeyVendorID, {"APVD:VendorID"});
    form.view_.order(APVoidRecord::KeyPosted).range(APVoidRecord::KeyPosted, 1);
    form.src_.prime([] {
      APVD.clear();
      APVD.Posted = 0;
    });
    form.src_.order({"APVD:Posted", "APVD:CheckNumber"});
    form.list_ = std::make_unique<ui::Browse>(form, win["?BROWSE:1"], form.src_);
    ui::Browse& list = *form.list_;
    list.column("APVD:CheckNumber", "Check #", shown([] { return APVD.CheckNumber.str(); }), 50);
    list.column("APVD:VendorID", "Vend ID", shown([] { return std::to_string(APVD.VendorID); }), 30, ui::Align::Right);
    list.column("APV:VendorName", "Name", shown([this] { return form.vendor_.buf.VendorName.str(); }), 110);
    list.column("", "Method", shown([] { return std::string(methodText(APVD.VoidMethod.str())); }), 110);
    list.column("APVD:NetAmount", "Net Amount", shown([] { return rt::clip(rt::left(rt::Picture("@n-21.2").format(APVD.NetAmount.value()))); }), 60,
                ui::Align::Right);
    list.onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SENDTO"].disable(rows.empty());
    });
  }

  void Wire() override {
    onAccepted("?INSERT:2", [this] { add(); });
    onAccepted("?CHANGE:2", [this] { change(); });
    onKey("", ui::InsertKey, [this] { add(); });
    onKey("", ui::AltKey | ui::letterKey('I'), [this] { add(); });
    onAccepted("?DELETE:2", [this] { remove(); });
    onKey("?BROWSE:1", ui::MouseLeft2, [this] { change(); });
    onAccepted("?SENDTO", [this] { sendListContents(*form.list_, "Unposted AP Check Voids", false); });
    // the list's pop-up menu: its buttons, then the send list after a separator
    onKey("?BROWSE:1", ui::MouseRight, [this] {
      const std::string off = form.list_->rows().empty() ? "~" : "";
      switch (ui::popup("&Add|" + off + "&Change|" + off + "&Delete|-|" + off + "SendTo")) {
        case 1: add(); break;
        case 2: change(); break;
        case 3: remove(); break;
        case 4: press("?SENDTO"); break;
        default: break;
      }
    });
  }

  void Open() override {
    win["?BROWSE:1"].alert(ui::MouseRight);
    win["?BROWSE:1"].alert(ui::MouseLeft2);
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | ui::letterKey('I'));
  }

  // Opened on a check to void (from the vendor form): its void is added at once.
  void Shown() override {
    form.list_->resetFromStart();
    if (!VoidCheckNumber().empty()) add();
  }

 private:
  void add() {
    if (!form.mayVoid()) return;
    VoidForm f(ui::InsertRecord, 0);
    f.Run();
    form.reread();
  }
  void change() {
    if (!form.list_->fetchSelected() || !form.mayVoid()) return;
    VoidForm f(ui::ChangeRecord, APVD.RecordID);
    f.Run();
    form.reread();
  }
  void remove() {
    if (!form.list_->fetchSelected() || !form.mayVoid()) return;
    // the class library's confirmation
    if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    pay::removeCheckVoid(APVD.RecordID);
    form.reread();
  }
};

// The posting of the queued voids, with the void list, the backup and the training video beside it.
class PostingPart : public CheckVoidListPart {
 public:
  using CheckVoidListPart::CheckVoidListPart;

  void Build() override {
    win.button("?POST", "Post Voided Checks");
    win.button("?PRINT", "Print Void List");
    win.button("?BACKUP", "Back Up Data Files");
    win.button("?TRAINING", "Play training video");
  }

  void Wire() override {
    onAccepted("?POST", [this] { post(); });
    onAccepted("?PRINT", [] { PrintVoidList(); });
    onAccepted("?BACKUP", [this] {
      backUpOnDemand();
      form.list_->reset();
    });
    onAccepted("?TRAINING", [this] {
      playTraining("APCkVoid");
      select("?BROWSE:1");   // the focus moves on, as a Tab would
    });
  }

 private:
  void post() {
    if (form.list_->rows().empty() || !form.mayVoid()) return;
    const bool copyToBatch = pay::work::queuedVoidsPlaceCopies();
    uint16_t batch = 0;
    if (copyToBatch) {
      BatchPrompt p(false);
      p.Run();
      if (!p.proceeded()) return;
      batch = p.batch();
    }
    Messages m;
    win.busy(true);
    const PostingResult r = pay::postCheckVoids(m, batch);
    win.busy(false);
    form.reread();
    // The posting itself told its outcome ("Posting Complete" or "Posting Not Done"), once.
    if (!r.posted) return;
    if (copyToBatch) {
      ui::GlobalRequest = 0;
      BrowseAPBatch();
    }
  }
};

CheckVoidList::CheckVoidList(int request) : ModuleWindow("Automatic Check Voiding", "BrowseAPVoid") {
  parts_.push_back(std::make_unique<QueuePart>(*this));
  parts_.push_back(std::make_unique<PostingPart>(*this));
  parts_.front()->Build();   // the group "Void Checks"
  win.buttons();
  parts_.back()->Build();    // the posting's buttons, then the window's own
  win.button("?CLOSE", "Close");
  win.button("?HELP", "Help");
  win.end();
  each([](CheckVoidListPart& p) { p.Lists(); });
  cancelButton("?CLOSE", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
  each([](CheckVoidListPart& p) { p.Wire(); });
}

}  // namespace
}  // namespace twkap::voiding

namespace twkap {

using namespace voiding;

uint32_t& VoidVendor() {
  static uint32_t v = 0;
  return v;
}
std::string& VoidCheckNumber() {
  static std::string v;
  return v;
}

void BrowseAPVoid() {
  CheckVoidList w(takeRequest());
  giveResponse(w.Run());
}

namespace {
// From the host's menu the list opens with no vendor or check preset; the host knows it by its own
// name.
void CheckVoiding() {
  VoidVendor() = 0;
  VoidCheckNumber().clear();
  BrowseAPVoid();
}
const bool kCheckVoidMenu = registerProcedure({"&Payments", 20, "Automatic &Check Voiding", "BrowseAPVoid", CheckVoiding});
}  // namespace

}  // namespace twkap
