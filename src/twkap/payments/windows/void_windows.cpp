// "Automatic Check Voiding" with its void form, batch prompt and void list, and "Automatic A/P
// Invoice Voiding" with its voiding options.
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
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_rules.h"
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
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

uint32_t& VoidVendor() {
  static uint32_t v = 0;
  return v;
}
std::string& VoidCheckNumber() {
  static std::string v;
  return v;
}

namespace {

namespace pay = payments;
using vendor_ui::greenBar;
using vendor_ui::shown;

using payment_ui::date;
using payment_ui::money;
using payment_ui::moneyCell;
using payment_ui::pickVendor;
using payment_ui::vendorName;
std::string batchDescription(uint16_t id) {
  Local<APBatchRecord> b("APBatch");
  b.buf.BatchID = id;
  return id && b.acc.TryFetch(APBatchRecord::KeyBatchID) == db::Level::Benign ? rt::clip(b.buf.Description.str()) : std::string();
}
uint16_t firstBatch() {
  Local<APBatchRecord> b("APBatch");
  b.acc.SetFile();
  return b.acc.TryNext() == db::Level::Benign ? b.buf.BatchID : 0;
}

class Messages : public PostingPrompts {
 public:
  // another user's posting is told as information; a refused right or a failure as a warning
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
  }
  void tell(const std::string& text, const std::string& title) override {
    ui::message(text, title, title == "Please Wait ..." ? ui::Icon::Information : ui::Icon::Exclamation);
  }
  void beep() override { ui::beep(); }
};

// ---- Supply Batch Number / Voiding Options ---------------------------------------------------------

// The batch that receives unposted copies of voided invoices; with a reason and a "place a copy"
// box when `options` (invoice voiding).
class BatchPrompt : public ModuleWindow<ui::WindowManager> {
 public:
  explicit BatchPrompt(bool options)
      : ModuleWindow(options ? "Voiding Options" : "Supply Batch Number", options ? "GetBatchNumber2" : "GetBatchNumber"),
        options_(options) {
    batch_ = firstBatch();
    if (options) {
      win.entry("?GLTransDesc", "Reason for Void", ui::use(reason(), "@s30"));
      win.check("?PlaceCopyInBatch", "Place an unposted copy of the invoice(s) in a current A/P Invoice Batch", ui::use(placeCopy(), "@n1"));
    } else {
      win.prompt("?PROMPT1", "One or more of the invoices to be voided will be placed in a current A/P Invoice Batch.  Specify which "
                             "batch should be used.");
    }
    win.row();
    win.entry("?APBATCHID", "Batch", ui::use(batch_, "@n_6b"));
    win.button("?CALLLOOKUP", "...");
    win.string("?APB:DESCRIPTION", shown([this] { return batchDescription(batch_); }));
    win.end();
    win.buttons();
    win.button("?OK", options ? "Proceed" : "OK");
    if (options) win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?PlaceCopyInBatch", [this] { enableBatch(); });
    onAccepted("?APBATCHID", [this] { batchAccepted(); });
    onAccepted("?CALLLOOKUP", [this] {
      win["?APBATCHID"].update();
      if (const uint16_t b = pickBatch(batch_)) batch_ = b;
      win.displayAll();
    });
    onKey("?APBATCHID", ui::F2Key, [this] { press("?CALLLOOKUP"); });
    onAccepted("?OK", [this] { ok(); });
    if (options) cancelButton("?Cancel", ui::RequestCancelled);
  }
  ui::Level Init() override {
    win["?APBATCHID"].alert(ui::F2Key);
    enableBatch();
    return ModuleWindow::Init();
  }
  static uint8_t& placeCopy() {
    static uint8_t v = 0;
    return v;
  }
  // The reason last given, offered again at the next opening (the posting clears GLTransDesc).
  static std::string& reason() {
    static std::string v;
    return v;
  }
  uint16_t batch() const { return batch_; }
  bool proceeded() const { return proceed_; }

 private:
  static uint16_t pickBatch(uint16_t current) {
    APB.clear();
    APB.BatchID = current;
    ui::GlobalRequest = ui::SelectRecord;
    LookupAPBatch();
    return ui::GlobalResponse == ui::RequestCompleted ? APB.BatchID : uint16_t(0);
  }
  // A batch that does not exist opens the batch lookup; nothing picked keeps the focus here.
  bool batchAccepted() {
    win["?APBATCHID"].update();
    if (batch_ && batchDescription(batch_).empty()) {
      const uint16_t b = pickBatch(batch_);
      if (!b) {
        win["?APBATCHID"].focus();
        return false;
      }
      batch_ = b;
    }
    win.displayAll();
    return true;
  }
  void enableBatch() {
    if (options_)
      for (const char* eq : {"?APBATCHID", "?CALLLOOKUP", "?APB:DESCRIPTION"}) win[eq].disable(!placeCopy());
    win.displayAll();
  }
  void ok() {
    if (options_) win["?GLTransDesc"].update();
    if ((!options_ || placeCopy()) && !batchAccepted()) return;
    if (options_) GLTransDesc = reason();
    proceed_ = true;
    close(ui::RequestCompleted);
  }
  bool options_;
  uint16_t batch_ = 0;
  bool proceed_ = false;
};

// ---- Update the APVoid File ----------------------------------------------------------------------

const char* methodText(const std::string& m) {
  return m == "V" ? "Void Both Check and Invoices" : m == "B" ? "Void Check and Invoices and Place Unposted Invoices in Batch"
                                                             : "Void Check and Reset Invoices to 'Open'";
}

class VoidForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `record`: the queued void to change or view (0 for a new one).
  VoidForm(int request, uint32_t record)
      : ModuleWindow(request == ui::InsertRecord ? "Adding a Voided Check"
                     : request == ui::ViewRecord ? "View Record"
                                                 : "Changing a Voided Check",
                     "UpdateAPVoid"),
        request_(request),
        record_(record) {
    win.row();
    win.entry("?APVD:VendorID", "Vendor", ui::use(vendor_, "@n_6b")).width(40);
    win.button("?CallLookup", "...").width(16);
    win.string("?VendorName", shown([this] { return vendorName(vendor_).substr(0, 40); }));
    win.end();
    win.prompt("?CheckPrompt", "Check Number");
    win.list("?AVQCheckNo");
    win.row();
    win.entry("?APVD:CheckDate", "Check Date", ui::use(chosen_.checkDate, "@d01b"));
    win.button("?PopCalendar", "...", "Select a Date").width(16);
    win.end();
    win.row();
    win.group("?HistoryGroup", "Accounts Payable History File Information");
    win.list("?LIST3").width(250);
    win.string("?APVD:NetAmount", shown([this] { return "Total " + rt::Picture("@n-21.2").format(rt::Decimal::fromScaled(detail_.net, 2)); }));
    win.end();
    win.group("?LedgerGroup", "General Ledger Transaction File Information");
    win.list("?LIST").width(250);
    win.string("?NETGLTAMOUNT", shown([this] { return "Total " + rt::Picture("@n-21.2").format(rt::Decimal::fromScaled(detail_.ledgerNet, 2)); }));
    win.end();
    win.end();
    win.entry("?APVD:VoidReason", "Reason for Void", ui::use(reason_, "@s30"));
    win.option("?APVD:VoidMethod", "Void Method", ui::use(method_, "@s1"));
    win.radio("?APVD:VoidMethod:RADIO1", "Void Both Check and Invoice", "V");
    win.radio("?APVD:VoidMethod:RADIO2", "Void Check and Reset Invoice to 'Open'", "R");
    win.radio("?APVD:VoidMethod:RADIO3", "Void Check and Invoices and Place Unposted Invoice in Batch", "B");
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();
    src_.field("date", checkOrder).order("date");
    checks_ = std::make_unique<ui::Browse>(*this, win["?AVQCheckNo"], src_);
    checks_->column("", "Check No.", shown([this] { return buf_.checkNumber; }), 50);
    checks_->column("", "Check Date", shown([this] { return d01(buf_.checkDate); }), 40);
    checks_->column("", "Amount", shown([this] { return moneyCell(buf_.netCents); }), 55, ui::Align::Right);
    checks_->onPage(greenBar);
    historySrc_.field("id", [](const pay::CheckDetail::Paid& r) { return std::to_string(r.invoiceId); }).order("id");
    history_ = std::make_unique<ui::Browse>(*this, win["?LIST3"], historySrc_);
    history_->column("", "Record #", shown([this] { return std::to_string(paid_.invoiceId); }), 30, ui::Align::Right);
    history_->column("", "Invoice No.", shown([this] { return paid_.invoiceNo; }), 55);
    history_->column("", "Description", shown([this] { return paid_.description; }), 75);
    history_->column("", "Amount Paid", shown([this] { return moneyCell(paid_.amount); }), 55, ui::Align::Right);
    ledgerSrc_.field("date", [](const pay::CheckDetail::Ledger& r) { return std::to_string(r.date); }).order("date");
    ledger_ = std::make_unique<ui::Browse>(*this, win["?LIST"], ledgerSrc_);
    ledger_->column("", "Record #", shown([this] { return std::to_string(entry_.transId); }), 30, ui::Align::Right);
    ledger_->column("", "Date", shown([this] { return d01(entry_.date); }), 45);
    ledger_->column("", "FP", shown([this] { return entry_.periodLabel; }), 25);
    ledger_->column("", "Description", shown([this] { return entry_.description; }), 60);
    ledger_->column("", "Amount", shown([this] { return moneyCell(entry_.amount); }), 60, ui::Align::Right);
    onAccepted("?APVD:VendorID", [this] { vendorAccepted(); });
    onAccepted("?CallLookup", [this] {
      if (const uint32_t v = pickVendor(vendor_)) {
        vendor_ = v;
        vendorAccepted();
      }
    });
    onKey("?APVD:VendorID", ui::F2Key, [this] { press("?CallLookup"); });
    // a date typed or picked processes the chosen check again (which takes the check's own date)
    onAccepted("?APVD:CheckDate", [this] { chooseCheck(); });
    onAccepted("?PopCalendar", [this] {
      if (const int d = ui::calendar(chosen_.checkDate ? chosen_.checkDate : rt::today(), "Select a Date")) {
        chosen_.checkDate = d;
        chooseCheck();
      }
    });
    onAccepted("?OK", [this] { ok(); });
    cancelButton("?Cancel", ui::RequestCancelled);
    // a click or Enter on the highlighted check chooses it (a rebuilt list highlights one unchosen)
    for (int key : {int(ui::MouseLeft), int(ui::EnterKey)})
      onKey("?AVQCheckNo", key, [this] {
        if (!record_ && checks_->selected() > 0 && checks_->selected() != tried_) chooseCheck();
      });
  }

  ui::Level Init() override {
    win["?APVD:VendorID"].alert(ui::F2Key);
    win["?AVQCheckNo"].alert(ui::MouseLeft);
    win["?AVQCheckNo"].alert(ui::EnterKey);
    const ui::Level l = ModuleWindow::Init();
    if (record_) {
      Local<APVoidRecord> q("APVoid");
      q.buf.RecordID = record_;
      if (q.acc.TryFetch(APVoidRecord::KeyRecordID) == db::Level::Benign) {
        vendor_ = q.buf.VendorID;
        method_ = rt::clip(q.buf.VoidMethod.str());
        reason_ = rt::clip(q.buf.VoidReason.str());
        fillChecks();
        chosen_.vendorId = vendor_;
        chosen_.checkNumber = rt::clip(q.buf.CheckNumber.str());
        chosen_.checkDate = q.buf.CheckDate;
        chosen_.paymentId = q.buf.PaymentID;
        chosen_.account = rt::clip(q.buf.CheckingAccount.str());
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
        showDetail();
      }
      for (const char* eq : {"?APVD:VendorID", "?CallLookup", "?AVQCheckNo", "?APVD:CheckDate", "?PopCalendar"}) win[eq].disable();
      if (request_ == ui::ViewRecord) win["?APVD:VoidReason"].disable(), win["?APVD:VoidMethod"].disable();
    } else {
      vendor_ = VoidVendor();
      fillChecks();
    }
    win.displayAll();
    return l;
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow && shownCheck_) checks_->selectRow(shownCheck_);
    if (event() == ui::Event::OpenWindow && !record_ && !VoidCheckNumber().empty()) {
      for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].checkNumber == VoidCheckNumber()) {
          checks_->selectRow(int(i) + 1);   // chosen as by the user
          break;
        }
    }
    return ModuleWindow::TakeWindowEvent();
  }
  ui::Level TakeEvent() override {
    if (event() == ui::Event::NewSelection && field("?AVQCheckNo") && !record_ && !filling_) chooseCheck();
    // with no check chosen the list rebuilds itself when it gets the focus: checks posted meanwhile
    if (event() == ui::Event::Selected && field("?AVQCheckNo") && !record_ && vendor_ && ledgerRows_.empty()) fillChecks();
    return ModuleWindow::TakeEvent();
  }

 private:
  void vendorAccepted() {
    win["?APVD:VendorID"].update();
    fillChecks();   // the number typed has its own lists: none for a vendor not on file
    if (vendor_ && vendorName(vendor_).empty()) {
      const uint32_t v = pickVendor(vendor_);
      if (!v) {
        win["?APVD:VendorID"].focus();
        return;
      }
      vendor_ = v;
      fillChecks();
    }
  }
  void fillChecks() {
    rows_ = vendor_ ? pay::voidableChecks(vendor_) : std::vector<pay::CheckVoid>{};
    // kept in the list's own order, so that a check's place here is its row in the list
    std::sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return checkOrder(a) < checkOrder(b); });
    src_.reset();
    filling_ = true;   // a rebuilt list chooses no check
    checks_->resetFromStart();
    filling_ = false;
    tried_ = 0;
    chosen_ = {};
    detail_ = {};
    if (!record_) takeHighlightedQuietly();
    showDetail();
  }
  // The check a rebuilt list highlights is taken when it can be voided, so that what is highlighted
  // is what the details show; one that cannot is left unchosen without a word (a click on it says
  // why), so a rebuild never repeats a refusal by itself.
  void takeHighlightedQuietly() {
    if (checks_->selected() <= 0 || !checks_->fetchSelected()) return;
    const pay::CheckDetail d = pay::checkDetail(buf_);
    if (!d.agrees() || (d.net == 0 && d.ledgerNet == 0)) return;
    tried_ = checks_->selected();
    chosen_ = buf_;
    detail_ = d;
  }
  void showDetail() {
    historyRows_ = detail_.history;
    ledgerRows_ = detail_.ledger;
    historySrc_.reset();
    ledgerSrc_.reset();
    history_->resetFromStart();
    ledger_->resetFromStart();
    const bool several = detail_.history.size() >= 2;
    win["?APVD:VoidMethod:RADIO1"].text(pay::voidMethodText('V', several));
    win["?APVD:VoidMethod:RADIO2"].text(pay::voidMethodText('R', several));
    win["?APVD:VoidMethod:RADIO3"].text(pay::voidMethodText('B', several));
    const bool colon = chosen_.checkNumber.find(':') != std::string::npos;
    win["?APVD:VoidMethod"].hide(colon);
    if (colon) method_ = "V";
    if (detail_.partly) method_ = "R";
    win["?APVD:VoidMethod:RADIO1"].disable(detail_.partly);
    win["?APVD:VoidMethod:RADIO3"].disable(detail_.partly);
    win.displayAll();
  }
  void chooseCheck() {
    tried_ = checks_->selected();
    if (!checks_->fetchSelected()) return;
    chosen_ = buf_;
    detail_ = pay::checkDetail(chosen_);
    if (!detail_.agrees()) {
      ui::message("The amount stored in the General Ledger for this check |number is $" + plain(detail_.ledgerNet) +
                      ".  The amount stored in the Accounts |Payable History File is $" + plain(detail_.net) +
                      ".||Since these amounts do not match, this check CANNOT |be automatically voided by the system.",
                  "Auto Void Not Available!", ui::Icon::Exclamation);
      chosen_ = {};
      detail_ = {};
    } else if (detail_.net == 0 && detail_.ledgerNet == 0) {
      ui::message("No detail has been found for check number " + chosen_.checkNumber +
                      (chosen_.checkDate ? " dated " + rt::format(static_cast<long long>(chosen_.checkDate), "@d01") : std::string()) +
                      ".|Please enter another check number.",
                  "No Check Detail Found!", ui::Icon::Exclamation);
      chosen_ = {};
      detail_ = {};
      win["?AVQCheckNo"].focus();
    }
    showDetail();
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
  void ok() {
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
  int request_;
  uint32_t record_;
  int shownCheck_ = 0;   // the row of the changed void's check
  bool filling_ = false;
  int tried_ = 0;        // the check-list row last processed
  uint32_t vendor_ = 0;
  std::string method_ = "V", reason_;
  std::vector<pay::CheckVoid> rows_;
  pay::CheckVoid buf_, chosen_;
  ui::VectorSource<pay::CheckVoid> src_{rows_, buf_};
  std::unique_ptr<ui::Browse> checks_;
  pay::CheckDetail detail_;
  std::vector<pay::CheckDetail::Paid> historyRows_;
  pay::CheckDetail::Paid paid_;
  ui::VectorSource<pay::CheckDetail::Paid> historySrc_{historyRows_, paid_};
  std::unique_ptr<ui::Browse> history_;
  std::vector<pay::CheckDetail::Ledger> ledgerRows_;
  pay::CheckDetail::Ledger entry_;
  ui::VectorSource<pay::CheckDetail::Ledger> ledgerSrc_{ledgerRows_, entry_};
  std::unique_ptr<ui::Browse> ledger_;
};

// ---- Automatic Check Voiding ---------------------------------------------------------------------

class CheckVoidList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit CheckVoidList(int request) : ModuleWindow("Automatic Check Voiding", "BrowseAPVoid") {
    win.group("?Group", "Void Checks");
    win.list("?BROWSE:1").tip("List of Void Checks");
    win.row();
    win.button("?SENDTO", "", "Send List Contents To...").icon("sendto.ico");
    win.button("?INSERT:2", "&Add", "Add a Void Check");
    win.button("?CHANGE:2", "&Change", "Change a Highlighted Void Check");
    win.button("?DELETE:2", "&Delete", "Delete a Highlighted Void Check");
    win.end();
    win.end();
    win.buttons();
    win.button("?POST", "Post Voided Checks");
    win.button("?PRINT", "Print Void List");
    win.button("?BACKUP", "Back Up Data Files");
    win.button("?TRAINING", "Play training video");
    win.button("?CLOSE", "Close");
    win.button("?HELP", "Help");
    win.end();
    view_.join(Access_APVendor, APVendorRecord::KeyVendorID, {"APVD:VendorID"});
    view_.order(APVoidRecord::KeyPosted).range(APVoidRecord::KeyPosted, 1);
    src_.prime([] {
      APVD.clear();
      APVD.Posted = 0;
    });
    src_.order({"APVD:Posted", "APVD:CheckNumber"});
    list_ = std::make_unique<ui::Browse>(*this, win["?BROWSE:1"], src_);
    list_->column("APVD:CheckNumber", "Check #", shown([] { return APVD.CheckNumber.str(); }), 50);
    list_->column("APVD:VendorID", "Vend ID", shown([] { return std::to_string(APVD.VendorID); }), 30, ui::Align::Right);
    list_->column("APV:VendorName", "Name", shown([] { return APV.VendorName.str(); }), 110);
    list_->column("", "Method", shown([] { return std::string(methodText(APVD.VoidMethod.str())); }), 110);
    list_->column("APVD:NetAmount", "Net Amount", shown([] { return rt::Picture("@n-21.2").format(APVD.NetAmount.value()); }), 60,
                  ui::Align::Right);
    list_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SENDTO"].disable(rows.empty());
    });
    cancelButton("?CLOSE", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?INSERT:2", [this] { add(); });
    onAccepted("?CHANGE:2", [this] { change(); });
    onKey("", ui::InsertKey, [this] { add(); });
    onKey("", ui::AltKey | ui::letterKey('I'), [this] { add(); });
    onAccepted("?DELETE:2", [this] { remove(); });
    onAccepted("?POST", [this] { post(); });
    onAccepted("?PRINT", [] { PrintVoidList(); });
    onAccepted("?BACKUP", [this] {
      suite::twkmisc::PREPOSTBACKUP();
      list_->reset();
    });
    onAccepted("?TRAINING", [this] {
      playTraining("APCkVoid");
      select("?BROWSE:1");   // the focus moves on, as a Tab would
    });
    onKey("?BROWSE:1", ui::MouseLeft2, [this] { change(); });
    onAccepted("?SENDTO", [this] { sendListContents(*list_, "Unposted AP Check Voids", false); });
    // the list's pop-up menu: its buttons, then the send list after a separator
    onKey("?BROWSE:1", ui::MouseRight, [this] {
      const std::string off = list_->rows().empty() ? "~" : "";
      switch (ui::popup("&Add|" + off + "&Change|" + off + "&Delete|-|" + off + "SendTo")) {
        case 1: add(); break;
        case 2: change(); break;
        case 3: remove(); break;
        case 4: press("?SENDTO"); break;
        default: break;
      }
    });
  }
  ui::Level Init() override {
    win["?BROWSE:1"].alert(ui::MouseRight);
    win["?BROWSE:1"].alert(ui::MouseLeft2);
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | ui::letterKey('I'));
    return ModuleWindow::Init();
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) {
      list_->resetFromStart();
      if (!VoidCheckNumber().empty()) add();
    }
    return ModuleWindow::TakeWindowEvent();
  }

 private:
  // The check-voiding right, asked before a form opens; the rules that write ask it again.
  static bool mayVoid() { return requireInvoiceActionRight(UserID.str(), InvoiceAction::VoidCheck); }
  void add() {
    if (!mayVoid()) return;
    VoidForm f(ui::InsertRecord, 0);
    f.Run();
    src_.reset();
    list_->resetFromStart();
  }
  void change() {
    if (!list_->fetchSelected() || !mayVoid()) return;
    VoidForm f(ui::ChangeRecord, APVD.RecordID);
    f.Run();
    src_.reset();
    list_->resetFromStart();
  }
  void remove() {
    if (!list_->fetchSelected() || !mayVoid()) return;
    // the class library's confirmation
    if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    pay::removeCheckVoid(APVD.RecordID);
    src_.reset();
    list_->resetFromStart();
  }
  void post() {
    if (list_->rows().empty() || !mayVoid()) return;
    bool copyToBatch = false;
    {
      Local<APVoidRecord> q("APVoid");
      q.buf.Posted = 0;
      q.acc.SetRange(APVoidRecord::KeyPosted, 1);
      while (q.acc.TryNext() == db::Level::Benign) copyToBatch |= q.buf.VoidMethod == "B";
    }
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
    src_.reset();
    list_->resetFromStart();
    if (!r.posted) {
      if (!r.problem.empty()) ui::message(r.problem, "Posting Not Done", ui::Icon::Exclamation);
      return;
    }
    ui::message(std::to_string(r.invoices) + " check void(s) posted in journal " + std::to_string(r.journalNo) + ".", "Check Voiding",
                ui::Icon::Information);
    if (copyToBatch) {
      ui::GlobalRequest = 0;
      BrowseAPBatch();
    }
  }
  db::View view_{Access_APVoid};
  ui::ViewSource src_{view_, Access_APVoid};
  std::unique_ptr<ui::Browse> list_;
};

// ---- Automatic A/P Invoice Voiding ---------------------------------------------------------------

class InvoiceVoidList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit InvoiceVoidList(int request) : ModuleWindow("Automatic A/P Invoice Voiding", "BrowseAPInvoiceVoid") {
    win.prompt("?Explain1", "This program will automatically void selected Accounts Payable Invoices by creating a reversing invoice "
                            "and marking both the original invoice and the reversing invoice as fully paid.");
    win.prompt("?Explain2", "Tag the invoice(s) to be voided and press the 'Post Tagged Invoices' button to complete the process.");
    win.row();
    win.dropList("?SearchType", "Search for...", ui::use(searchType_, "@s20"));
    win.entry("?SearchString", "", ui::use(searchText_, "@s20"));
    win.entry("?SearchDate", "", ui::use(searchDate_, "@d2b"));
    win.button("?SearchCalendar", "...", "Select a Date").width(16);
    win.entry("?SearchAmount", "", ui::use(searchAmount_, "@n-15.2b"));
    win.button("?FindNext", "&Find Next");
    win.end();
    win.list("?Browse:1");
    win.row();
    win.button("?Tag", "&Tag / Untag");
    win.button("?TagAll", "tag All");
    win.button("?UntagAll", "&Untag all");
    win.button("?RevTags", "Rev tags");
    win.button("?ShowTags", "shoW tags");
    win.button("?SENDTO", "Send List Contents To...");
    win.end();
    win.buttons();
    win.button("?Void", "Post Tagged Invoices");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    src_.field("name", [](const APInvRecord& i) { return upper(vendorName(i.VendorID)) + "\t" + upper(i.InvoiceNo.str()); }).order("name");
    src_.identity([](const APInvRecord& i) { return int64_t(i.InvoiceID); });
    list_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    list_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
    list_->column("", "Vendor ID", shown([this] { return std::to_string(buf_.VendorID); }), 30, ui::Align::Right);
    list_->column("", "Name", shown([this] { return vendorName(buf_.VendorID).substr(0, 50); }), 100);
    list_->column("", "Invoice #", shown([this] { return buf_.InvoiceNo.str(); }), 45);
    list_->column("", "Record #", shown([this] { return std::to_string(buf_.InvoiceID); }), 30, ui::Align::Right);
    list_->column("", "Invoice Date", shown([this] { return date(buf_.InvoiceDate); }), 45);
    list_->column("", "Journal No", shown([this] { return std::to_string(buf_.PostedJournalNo); }), 30, ui::Align::Right);
    list_->column("", "Amount", shown([this] { return rt::Picture("@n-15.2").format(buf_.ApprovedAmount.value()); }), 55,
                  ui::Align::Right);
    list_->icons({"~checkon.ico", "~checkoff.ico"});
    list_->onRow([this](ui::Row& row) { row.cells[0].icon = tags_.count(buf_.InvoiceID) ? 1 : 2; });
    list_->filter([this] { return show_ == 0 || (show_ == 1) == (tags_.count(buf_.InvoiceID) > 0); });
    list_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SENDTO"].disable(rows.empty());
    });
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Tag", [this] { toggle(); });
    onKey("?Browse:1", ui::SpaceKey, [this] { toggle(); });
    onKey("?Browse:1", ui::MouseLeft, [this] {
      if (list_->mouseColumn() == 1 && list_->mouseRow() > 0) toggle();
    });
    onAccepted("?TagAll", [this] { tagAll(); });
    onAccepted("?UntagAll", [this] {
      win.busy(true);
      tags_.clear();
      win.busy(false);
      reload();
    });
    onAccepted("?RevTags", [this] { reverse(); });
    onAccepted("?ShowTags", [this] {
      show_ = (show_ + 1) % 3;
      win["?ShowTags"].text(show_ == 1 ? "Showing Tagged" : show_ == 2 ? "Showing UnTagged" : "Show All");
      reload();
    });
    onAccepted("?SearchType", [this] { searchTypeChanged(); });
    onAccepted("?SearchString", [this] { findNext(); });
    onAccepted("?SearchDate", [this] { findNext(); });
    onAccepted("?SearchAmount", [this] { findNext(); });
    onAccepted("?FindNext", [this] { findNext(); });
    onAccepted("?SearchCalendar", [this] {
      win["?SearchDate"].update();
      if (const int d = ui::calendar(searchDate_ ? searchDate_ : rt::today(), "Select a Date")) {
        searchDate_ = d;
        win["?SearchDate"].display();
      }
    });
    // the list's pop-up menu offers the send list while the list has rows
    onKey("?Browse:1", ui::MouseRight, [this] {
      if (!list_->rows().empty() && ui::popup("-|SendTo") == 1) press("?SENDTO");
    });
    onAccepted("?SENDTO", [this] { sendListContents(*list_, "AP Invoices Available for Auto-Voiding", false); });
    onAccepted("?Void", [this] { voidTagged(); });
  }
  ui::Level Init() override {
    win["?Browse:1"].alert(ui::SpaceKey);
    win["?Browse:1"].alert(ui::MouseLeft);
    win["?Browse:1"].alert(ui::MouseRight);
    furniture().SetCalendarButton("?SearchDate", "?SearchCalendar");
    const ui::Level l = ModuleWindow::Init();
    win["?SearchType"].items({"Invoice #", "Invoice Date", "Invoice Amount", "Vendor ID", "Vendor Name", "Record #"});
    searchTypeChanged();
    fill();
    return l;
  }
  ui::Level Kill() override {
    tags_.clear();
    return ModuleWindow::Kill();
  }

 private:
  // The search text read as a number, as far as it has digits ("0042" is 42, "x" is 0).
  static uint32_t number(const std::string& t) {
    const size_t from = t.find_first_not_of(' ');
    uint64_t n = 0;
    for (size_t i = from == std::string::npos ? t.size() : from; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
      n = std::min<uint64_t>(n * 10 + uint64_t(t[i] - '0'), UINT32_MAX);
    return uint32_t(n);
  }
  static std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return rt::clip(s);
  }
  void fill() {
    rows_ = pay::voidableInvoices(VoidVendor());
    if (GlobalReportLimit) std::erase_if(rows_, [](const APInvRecord& i) { return int32_t(i.InvoiceID) != GlobalReportLimit; });
    reload();
  }
  void reload() {
    const int sel = list_->selected();
    src_.reset();
    list_->reset();
    if (sel > 0 && sel <= int(list_->rows().size())) list_->selectRow(sel);
    win.displayAll();
  }
  void toggle() {
    if (!list_->fetchSelected()) return;
    if (!tags_.erase(buf_.InvoiceID)) tags_.insert(buf_.InvoiceID);
    reload();
  }
  void tagAll() {
    win.busy(true);
    tags_.clear();
    for (const auto& r : rows_) tags_.insert(r.InvoiceID);
    win.busy(false);
    reload();
  }
  void reverse() {
    win.busy(true);
    std::set<uint32_t> was;
    was.swap(tags_);
    for (const auto& r : rows_)
      if (!was.count(r.InvoiceID)) tags_.insert(r.InvoiceID);
    win.busy(false);
    reload();
  }
  void searchTypeChanged() {
    win["?SearchType"].update();
    searchText_.clear();
    searchDate_ = 0;
    searchAmount_ = rt::Decimal(0);
    win["?SearchString"].hide(searchType_ == "Invoice Date" || searchType_ == "Invoice Amount");
    win["?SearchDate"].hide(searchType_ != "Invoice Date");
    win["?SearchCalendar"].hide(searchType_ != "Invoice Date");
    win["?SearchAmount"].hide(searchType_ != "Invoice Amount");
    win.displayAll();
  }
  bool matches(const APInvRecord& i) const {
    const std::string want = upper(searchText_);
    if (searchType_ == "Invoice #") return upper(i.InvoiceNo.str()) == want;
    if (searchType_ == "Invoice Date") return i.InvoiceDate == searchDate_;
    if (searchType_ == "Invoice Amount") return i.ApprovedAmount.value() == searchAmount_;
    if (searchType_ == "Vendor ID") return i.VendorID == number(want);
    if (searchType_ == "Vendor Name") return upper(vendorName(i.VendorID)).substr(0, want.size()) == want;
    return i.InvoiceID == number(want);   // Record #
  }
  void findNext() {
    for (const char* eq : {"?SearchString", "?SearchDate", "?SearchAmount"}) win[eq].update();
    const bool text = searchType_ != "Invoice Date" && searchType_ != "Invoice Amount";
    if ((text && rt::clip(searchText_).empty()) || (searchType_ == "Invoice Date" && !searchDate_) ||
        (searchType_ == "Invoice Amount" && searchAmount_.isZero())) {
      ui::message("Please enter search critera first.", "No Search Criteria", ui::Icon::Information);
      return;
    }
    const int sel = list_->selected();
    std::optional<ui::Pos> from;
    if (sel > 0 && sel <= int(list_->rows().size())) from = list_->rows()[size_t(sel - 1)].pos;
    std::optional<uint32_t> found;
    auto each = [&](const ui::Pos&) {
      if (!matches(buf_)) return true;
      found = buf_.InvoiceID;
      return false;
    };
    src_.read(from ? &*from : nullptr, true, false, each);
    if (!found && ui::message("No invoice matching the search criteria |was found. Do you want to search again |from the beginning of "
                              "the list?",
                              "Search From Begining?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
      src_.read(nullptr, true, true, each);
      if (!found) ui::message("No invoice matching the search criteria |was found.", "Not Found", ui::Icon::Information);
    }
    if (found) {
      buf_.InvoiceID = *found;
      list_->reposition();
    }
  }
  void voidTagged() {
    if (Messages m; !PostingProtocol(PostOperation::InvoiceVoid, m).checkRight()) return;
    if (!requireInvoiceActionRight(UserID.str(), InvoiceAction::VoidInvoice)) return;
    if (list_->rows().empty()) {
      ui::message("No invoices are available for voiding.", "No Available Invoices", ui::Icon::Exclamation);
      return;
    }
    if (tags_.empty()) toggle();   // nothing tagged: the highlighted invoice
    if (tags_.empty()) return;
    BatchPrompt p(true);
    p.Run();
    if (!p.proceeded()) return;
    Messages m;
    win.busy(true);
    const std::vector<uint32_t> ids(tags_.begin(), tags_.end());
    const PostingResult r =
        pay::voidInvoices(m, ids, rt::clip(GLTransDesc.str()), BatchPrompt::placeCopy() ? p.batch() : uint16_t(0));
    win.busy(false);
    if (!r.posted) {
      if (!r.problem.empty()) ui::message(r.problem, "Posting Not Done", ui::Icon::Exclamation);
      return;
    }
    tags_.clear();
    fill();
    ui::message(std::to_string(r.invoices) + " invoice(s) voided in journal " + std::to_string(r.journalNo) + ".", "Invoice Voiding",
                ui::Icon::Information);
    if (BatchPrompt::placeCopy()) {   // the batch list, to work on the copies
      ui::GlobalRequest = 0;
      BrowseAPBatch();
    }
  }
  std::vector<APInvRecord> rows_;
  APInvRecord buf_;
  ui::VectorSource<APInvRecord> src_{rows_, buf_};
  std::unique_ptr<ui::Browse> list_;
  std::set<uint32_t> tags_;
  int show_ = 0;
  std::string searchType_ = "Invoice #", searchText_;
  int32_t searchDate_ = 0;
  rt::Decimal searchAmount_;
};

// ---- Void List ----------------------------------------------------------------------------------

constexpr const char* kVoidTitle = "Void List";
constexpr const char* kWaitingVoids = "APVD:Posted = 0";

report::Layout VoidLayout() {
  using report::Align;
  report::Layout l;
  l.title = kVoidTitle;
  report::Font head{"Arial", 8, true};
  report::Font body{"Arial", 8};
  auto& h = l.header;
  h.height = 1000;
  h.add(report::textControl("?CompanyName", CompanyName.str(), 0, 0, 7500, 250, {"Arial", 10, true}, Align::Center));
  h.add(report::textControl("?ReportTitle", kVoidTitle, 0, 260, 7500, 300, {"Arial", 14, true}, Align::Center));
  h.add(report::textControl("?Run", "Run: " + rt::format(static_cast<long long>(rt::today()), "@d1") + " " +
                                        rt::format(static_cast<long long>(rt::clock()), "@t3"),
                            0, 600, 7500, 200, body));
  // Columns: check 0-850, vendor 900-3250, date 3300-3950, method 4000-6250 (the longest method
  // text fits at 8 points), net amount to 7500; a text wider than its column is fitted, never run
  // into the next one.
  auto column = [](report::Control c) {
    c.fitWidth = c.width;
    return c;
  };
  h.add(report::textControl("?HeadCheck", "Check #", 0, 800, 850, 200, head));
  h.add(report::textControl("?HeadVendor", "Vendor", 900, 800, 2350, 200, head));
  h.add(report::textControl("?HeadDate", "Date", 3300, 800, 650, 200, head));
  h.add(report::textControl("?HeadMethod", "Method", 4000, 800, 2250, 200, head));
  h.add(report::textControl("?HeadAmount", "Net Amount", 6300, 800, 1200, 200, head, Align::Right));
  auto& d = l.addDetail("detail", 220);
  d.add(column(report::textControl("?Check", "", 0, 10, 850, 200, body)));
  d.add(column(report::textControl("?Vendor", "", 900, 10, 2350, 200, body)));
  d.add(column(report::textControl("?Date", "", 3300, 10, 650, 200, body)));
  d.add(column(report::textControl("?Method", "", 4000, 10, 2250, 200, body)));
  d.add(column(report::textControl("?Amount", "", 6300, 10, 1200, 200, body, Align::Right)));
  auto& t = l.addDetail("total", 300);
  t.add(column(report::textControl("?TotalText", "", 900, 50, 4000, 220, head)));
  t.add(column(report::textControl("?TotalAmount", "", 6300, 50, 1200, 220, head, Align::Right)));
  AddStandardFooter(l, body, 500);
  return l;
}

// The void list over the check voids that ReportFilter selects (a filter expression over the
// APVoid record, its fields named "APVD:Field"; blank selects every void), in record order.
class VoidReport : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "PostAPVoid"; }
  std::string PrimaryFileName() const override { return "APVoid"; }
  long RecordsToProcess() override { return records_; }
  long PrimaryRecordCount() override { return records_; }
  bool OpenView() override {
    file_.acc.Open();
    records_ = file_.acc.Records();
    view_.order(APVoidRecord::KeyRecordID);
    bool filtered = true;
    try {
      view_.filter(ReportFilter.str());
    } catch (const std::exception&) {
      // the warning tells the user the selection is ignored: the run goes on over every void
      view_.clearFilter();
      filtered = false;
    }
    if (view_.Open() != db::Level::Benign || view_.Set() != db::Level::Benign) {
      unreadable_ = true;
      return false;
    }
    return filtered;
  }
  ReadResult NextRecord(long&) override {
    if (unreadable_) return ReadResult::End;
    if (view_.Next() == db::Level::Benign) {
      ++count_;
      return ReadResult::Record;
    }
    return endedCleanly() ? ReadResult::End : ReadResult::Error;
  }
  void OpenReport() override {
    report::Layout layout = VoidLayout();
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout, {{"?ReportTitle", "?CompanyName"}, {}, {"?FooterMessage", "?PageOfPages", "?FooterLine"}}, &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
    lines_ = {CompanyName.str(), kVoidTitle, "Check #\tVendor\tDate\tMethod\tNet Amount"};
  }
  void PrintRecord() override {
    const APVoidRecord& v = file_.buf.rec();
    auto& d = report_->band("detail");
    const std::string vendor = "(" + std::to_string(v.VendorID) + ") " + vendorName(v.VendorID);
    const std::string amount = rt::Picture("@n-21.2").format(v.NetAmount.value());
    d.set("?Check", v.CheckNumber.str());
    d.set("?Vendor", vendor);
    d.set("?Date", date(v.CheckDate));
    d.set("?Method", methodText(v.VoidMethod.str()));
    d.set("?Amount", amount);
    report_->print("detail");
    total_ += (long long)v.NetAmount.value().scaledTo(2);
    lines_.push_back(v.CheckNumber.str() + "\t" + vendor + "\t" + date(v.CheckDate) + "\t" + methodText(v.VoidMethod.str()) + "\t" + amount);
  }
  void EndReport() override {
    if (!report_) return;
    auto& t = report_->band("total");
    const std::string text = std::to_string(count_) + " check(s) listed";
    t.set("?TotalText", text);
    t.set("?TotalAmount", money(total_, "@n-21.2"));
    report_->print("total");
    report_->end();
    lines_.push_back(text + "\t\t\t\t" + money(total_));
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  void Close() override { view_.Close(); }
  bool AsksForPreview() const override { return true; }
  bool PrintsPageOfPages() const override { return true; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override {
    return DataFolderFile(std::string(kVoidTitle) + ".pdf");
  }
  void Export(const std::vector<std::string>& tail) override {
    ExportAfter(lines_, tail);
  }

 private:
  Local<APVoidRecord> file_{"APVoid"};
  db::View view_{file_.acc};
  long records_ = 0, count_ = 0;
  bool unreadable_ = false;
  long long total_ = 0;
  std::unique_ptr<report::Report> report_;
  std::vector<std::string> lines_;
};

}  // namespace

void BrowseAPVoid() {
  CheckVoidList w(takeRequest());
  giveResponse(w.Run());
}

void BrowseAPInvoiceVoid() {
  InvoiceVoidList w(takeRequest());
  giveResponse(w.Run());
}

void PostAPVoid() {
  VoidReport r;
  RunReport(r);
}

void PrintVoidList() {
  // the checks waiting to be voided; the caller's selection is given back as it was
  const std::string before = ReportFilter.str();
  ReportFilter = kWaitingVoids;
  PostAPVoid();
  ReportFilter = before;
}

namespace {
// From the host's menu both lists open with no vendor, check or invoice preset; the host knows them
// by their own names.
void CheckVoiding() {
  VoidVendor() = 0;
  VoidCheckNumber().clear();
  BrowseAPVoid();
}
void InvoiceVoiding() {
  VoidVendor() = 0;
  GlobalReportLimit = 0;
  BrowseAPInvoiceVoid();
}
const bool kVoidMenus =
    registerProcedure({"&Payments", 20, "Automatic &Check Voiding", "BrowseAPVoid", CheckVoiding}) &&
    registerProcedure({"&Payments", 30, "Automatic &Invoice Voiding", "BrowseAPInvoiceVoid", InvoiceVoiding});
}  // namespace

TWKAP_EXPORT("&Payments", 40, "&Void List", PrintVoidList);

}  // namespace twkap
