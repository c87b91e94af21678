// "Selecting an Invoice for Payment": one posted invoice with its pending payments, and the co-payee
// dialog of a payment.
#include <algorithm>
#include <array>
#include <memory>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_work.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/payments/windows/select_items_form/select_items.h"

namespace twkap::select_items {
namespace {

// Works straight on the shared CoPayee() and SelectedVendorName(): the entry is bound to the
// first, and the caller finds the result in both. A co-payee is optional, so zero passes every
// check. A number not on file must be replaced by one picked from the vendor browse before OK can
// close the dialog.
class CoPayeeDialog : public ModuleWindow<ui::WindowManager> {
 public:
  CoPayeeDialog() : ModuleWindow("Assign Co-Payee", "GetCoPayee") {
    // Taken once when the dialog is built, so the test in ok() compares with the vendor current at
    // that moment, whatever APV holds later. The caller must therefore have the invoice's primary
    // vendor in APV.
    primary_ = APV.VendorID;
    win.prompt("?Text", "Please select a co-payee from the Vendor file.");
    win.row();
    win.entry("?CoPayee", "Co-Payee", ui::use(CoPayee(), "@n_6b"));
    win.button("?CallLookup", "...");
    win.string("?SelectedVendorName", shown([] { return SelectedVendorName(); }));
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.end();
    onAccepted("?CoPayee", [this] { accepted(); });
    onAccepted("?CallLookup", [this] {
      // The alias record carries the number in and out of the browse, which leaves APV untouched
      // by these lines. The request goes in through GlobalRequest and the answer comes back in
      // GlobalResponse. If nothing is picked, CoPayee() keeps its number.
      APVA.clear();
      APVA.VendorID = CoPayee();
      ui::GlobalRequest = ui::SelectRecord;
      BrowseAPVendorAlias();
      if (ui::GlobalResponse == ui::RequestCompleted) CoPayee() = APVA.VendorID;
      SelectedVendorName() = vendorName(CoPayee()).substr(0, 30);
      win.displayAll();
    });
    onKey("?CoPayee", ui::F2Key, [this] { press("?CallLookup"); });
    onAccepted("?OK", [this] { ok(); });
  }
  ui::Level Init() override {
    win["?CoPayee"].alert(ui::F2Key);
    return ModuleWindow::Init();
  }

 private:
  // Returns false only when the number is not on file and the browse was left without a pick; the
  // focus is then back in the entry and ok() stops. Zero skips the lookup and passes.
  bool accepted() {
    // ok() calls this method too, so the typed text is fetched here first rather than relying on
    // the entry having been accepted.
    win["?CoPayee"].update();
    if (CoPayee() && vendorName(CoPayee()).empty()) {
      APVA.clear();
      APVA.VendorID = CoPayee();
      ui::GlobalRequest = ui::SelectRecord;
      BrowseAPVendorAlias();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        win["?CoPayee"].focus();
        return false;
      }
      CoPayee() = APVA.VendorID;
    }
    SelectedVendorName() = vendorName(CoPayee()).substr(0, 30);
    win.displayAll();
    return true;
  }
  void ok() {
    if (!accepted()) return;
    // Tested after accepted(), because a pick made there may have put the primary vendor into
    // CoPayee(). With primary 120 and co-payee 120, Yes returns to the entry with 120 still in it,
    // while No sets the co-payee to 0 and lets the dialog complete without one.
    if (CoPayee() && CoPayee() == primary_) {
      if (ui::message("You have selected the primary vendor as the co-payee.  Do you wish to assign a co-payee for this invoice?",
                      "Invalid Co-Payee", ui::Icon::Question, "&Yes|&No", 1) == 1) {
        win["?CoPayee"].focus();
        return;
      }
      CoPayee() = 0;
    }
    close(ui::RequestCompleted);
  }
  uint32_t primary_ = 0;
};

// ---- Selecting an Invoice for Payment -----------------------------------------------------------

// The form as a frame and its parts: the vendor, remit-to and invoice groups, the invoice's lines
// (or its subcontract), its pending payments, and its hold and stub options.  The frame keeps the
// invoice as the form holds it until OK (the pending totals as its list last added them up) and the
// OK and Cancel buttons; each part builds its controls, makes its list,
// wires its controls and takes its values from the invoice when the form opens (`Derive`).
class SelectItemsForm;

// The steps a part goes through: Build, Lists and Wire while the form is constructed, then Open,
// Derive and Opened in the form's Init, and Complete when OK is pressed on a form that may change
// the invoice. A part overrides just the steps it needs.
class SelectItemsPart : public FormPart<SelectItemsForm> {
 public:
  using FormPart::FormPart;
  virtual void Complete() {}   // before a save: the invoice from the part's own values
};

// The parts do not call each other; what they share goes through `inv_`. Remit-to changes, pending
// totals and the separate-check choice are put there as they happen, the hold and stub options at
// OK, and ok() hands the result to the save.
class SelectItemsForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit SelectItemsForm(bool view);
  ui::Level Init() override;

  // ---- what the parts share ----
  bool view_;
  // The display strings of the parts read this record at each redraw, so after changing it a part
  // calls displayAll() to show the new values.
  APInvRecord inv_;
  APInvRecord opened_;   // the invoice as the form read it: only what its user changed is written
  bool trade() const { return inv_.Type == "T"; }

 private:
  void ok();
  void cancel();
  // Takes the parts in the order they were added, and each call finishes one step for the whole
  // form before the next step begins.
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }
  // Declared after `inv_`, so the parts, which refer to it, are destroyed before it; the window in
  // the base class outlives both.
  std::vector<std::unique_ptr<SelectItemsPart>> parts_;
};

// The vendor, where its check goes, and the invoice's amounts.
class HeaderPart : public SelectItemsPart {
 public:
  // Read into a local record first, so a vendor that cannot be read leaves `vendor_` in its
  // initial state instead of half filled.
  explicit HeaderPart(SelectItemsForm& f) : SelectItemsPart(f) {
    if (APVendorRecord v; pay::work::readVendor(v, form.inv_.VendorID)) vendor_ = v;
  }

  void Build() override {
    // The display functions run long after Build has returned. They capture this reference, which
    // names the form's own record and not a local copy, so they stay valid and show later changes.
    const APInvRecord& inv = form.inv_;
    win.row();
    win.group("?VendorGroup", "Vendor");
    win.string("?APV:VendorName", shown([this] { return rt::clip(vendor_.VendorName.str()); }));
    win.string("?APV:Address", shown([this] { return rt::clip(vendor_.Address.str()); }));
    win.string("?APV:Address2", shown([this] { return rt::clip(vendor_.Address2.str()); }));
    win.string("?VendorCityStateZip", shown([this] { return cityStateZip(vendor_.City.str(), vendor_.State.str(), vendor_.Zip.str()); }));
    win.string("?APV:Phone", shown([this] { return rt::clip(vendor_.Phone.str()); }));
    win.string("?APV:Fax", shown([this] { return rt::clip(vendor_.Fax.str()); }));
    win.string("?APV:Contact", shown([this] { return rt::clip(vendor_.Contact.str()); }));
    win.end();
    win.group("?RemitGroup", "Remit To:");
    win.string("?LOC:RemitName", shown([this] { return remit_[0]; }));
    win.string("?LOC:RemitAd1", shown([this] { return remit_[1]; }));
    win.string("?LOC:RemitAd2", shown([this] { return remit_[2]; }));
    win.string("?LOC:RemitAd3", shown([this] { return remit_[3]; }));
    win.button("?ChangeRemit", "Change");
    win.end();
    win.group("?InvoiceGroup", "Invoice");
    win.string("?API:InvoiceNo", shown([&inv] { return "Invoice # " + rt::clip(inv.InvoiceNo.str()); }));
    win.string("?API:InvoiceDate", shown([&inv] { return "Dated " + date(inv.InvoiceDate) + "   Due " + date(inv.DueDate); }));
    win.string("?API:Description", shown([&inv] { return rt::clip(inv.Description.str()); }));
    win.string("?API:ApprovedAmount", shown([&inv] { return "Approved: " + money(cents(inv.ApprovedAmount.value())); }));
    win.string("?API:Payments", shown([&inv] { return "Paid: " + money(cents(inv.Payments.value())); }));
    win.string("?API:Retention", shown([&inv] { return "Retained: " + money(cents(inv.Retention.value())); }));
    win.string("?API:BackCharged", shown([&inv] { return "BackCharged: " + money(cents(inv.BackCharged.value())); }));
    win.string("?API:Discount",
               shown([&inv] { return "Discount: " + money(cents(inv.Discount.value())) + "  expires " + date(inv.DiscountExpires); }));
    // "Amount Remaining:": what is still owed on the invoice.
    win.string("?AmountRemaining", shown([&inv] { return "Amount Remaining: " + money(cents(invoiceRemaining(inv))); }));
    win.string("?RetentionRemaining", shown([&inv] { return "Ret. Remaining: " + money(pay::openRetention(inv)); }));
    win.end();
    win.end();
  }

  void Wire() override { onAccepted("?ChangeRemit", [this] { changeRemit(); }); }

  // Runs once the window is open, since it hides, colours and disables controls. A zero discount
  // keeps its default colour. With today as day 80000, a discount that expired on 79990 is still
  // blue and one that expired on 79989 is red.
  void Derive() override {
    const APInvRecord& inv = form.inv_;
    if (GENERIC)
      for (const char* eq : {"?API:Retention", "?API:BackCharged", "?RetentionRemaining"}) win[eq].hide();
    // the discount coloured by its expiry: green while it holds, blue for ten days after, then red
    if (!inv.Discount.value().isZero()) win["?API:Discount"].color(discountColor(inv.DiscountExpires, rt::today()));
    buildRemit();
    if (form.view_) win["?ChangeRemit"].disable();
  }

 private:
  // "Austin", "TX" and "78701" give "Austin, TX  78701"; without a city the comma goes too, giving
  // "TX  78701".
  static std::string cityStateZip(const std::string& city, const std::string& state, const std::string& zip) {
    const std::string c = rt::clip(city);
    return (c.empty() ? std::string() : c + ", ") + rt::clip(state) + "  " + rt::clip(zip);
  }
  void buildRemit() {
    // Set before the read, so an invoice with no remit-to, or one whose address cannot be read,
    // shows "Same" and three blank lines.
    remit_ = {"Same", "", "", ""};
    ARShipToRecord a;
    if (!form.inv_.RemitTo || !pay::work::readRemitTo(a, form.inv_.RemitTo)) return;
    const std::string city = rt::clip(a.City.str()), state = rt::clip(a.State.str());
    remit_ = {rt::clip(a.Name.str()), rt::clip(a.Address1.str()), rt::clip(a.Address2.str()),
              !city.empty() ? city + ", " + state + "  " + rt::clip(a.Zip.str())
              : !state.empty() ? state + "  " + rt::clip(a.Zip.str())
                               : rt::clip(a.Zip.str())};
    // blank lines closed up
    if (remit_[2].empty()) {
      remit_[2] = remit_[3];
      remit_[3].clear();
    }
    // The third line has to be closed up before the second. With both blank and the city in the
    // fourth, the first step moves the city to the third line and this one to the second. In the
    // opposite order a blank second line would remain above the city.
    if (remit_[1].empty()) {
      remit_[1] = remit_[2];
      remit_[2] = remit_[3];
      remit_[3].clear();
    }
  }
  // ChangeRemitToLocation works through the shared API record, so the form's invoice is loaded
  // there first. Only RemitTo is taken back, which keeps the rest of `inv_` as the form holds it.
  // DecimalVariable is 1 just for the length of the call and must be put back to 0.
  void changeRemit() {
    if (form.view_) return;
    API = form.inv_;
    DecimalVariable = 1;
    ChangeRemitToLocation();
    DecimalVariable = 0;
    form.inv_.RemitTo = API.RemitTo;
    buildRemit();
    win.displayAll();
  }

  APVendorRecord vendor_;
  std::array<std::string, 4> remit_;
};

// What the invoice charges: a trade invoice's lines, or a subcontract's contract and billing.
class DistributionPart : public SelectItemsPart {
 public:
  using SelectItemsPart::SelectItemsPart;

  // Both groups are built whatever the invoice's type, and Derive then leaves one of them visible.
  void Build() override {
    win.row();
    win.group("?LineGroup", "Line Items");
    win.list("?LineList");
    win.end();
    win.group("?SubcontractGroup", "Subcontract Information");
    win.string("?JobCost", shown([this] { return "Job " + rt::clip(form.inv_.JobID.str()) + "  Cost Code " + rt::clip(form.inv_.CostCode.str()); }));
    win.string("?JCC:CurrentBudget", shown([this] { return "Current Contract: " + money(cents(jcc_.CurrentBudget.value())); }));
    win.string("?JCC:CostToDate", shown([this] { return "Billed to Date: " + money(cents(jcc_.CostToDate.value())); }));
    win.end();
    win.end();
  }

  void Lists() override {
    lineSrc_.field("line", [](const APDetailRecord& d) { return std::to_string(d.DetailID); }).order("line");
    lineList_ = std::make_unique<ui::Browse>(form, win["?LineList"], lineSrc_);
    lineList_->column("", "Distribution", shown([this] { return rt::clip(line_.AccountDisplay.str()).substr(0, 26); }), 110);
    lineList_->column("", "Amount", shown([this] { return moneyCell(cents(line_.Amount.value())); }), 55, ui::Align::Right);
    lineList_->onPage(greenBar);
  }

  // The lines or the subcontract read before the window opens.
  void Open() override {
    if (form.trade()) lines_ = pay::work::postedLines(form.inv_.InvoiceID);
    else jcc_ = pay::subcontractLine(form.inv_);
  }

  void Derive() override {
    win["?LineGroup"].hide(!form.trade());
    win["?SubcontractGroup"].hide(form.trade());
    // The list was made in Lists, before Open read the lines, so it has to start again to show
    // them.
    lineList_->resetFromStart();
  }

 private:
  JCCostRecord jcc_;
  std::vector<APDetailRecord> lines_;
  APDetailRecord line_;
  // Bound to `lines_` and `line_`, so it must stay declared after them. The list's columns show
  // `line_`, the row the source is on.
  ui::VectorSource<APDetailRecord> lineSrc_{lines_, line_};
  std::unique_ptr<ui::Browse> lineList_;
};

// The invoice's pending payments, added, changed and deleted one at a time.
class PendingPart : public SelectItemsPart {
 public:
  using SelectItemsPart::SelectItemsPart;

  void Build() override {
    const APInvRecord& inv = form.inv_;
    win.group("?PendingGroup", "Pending Payments");
    win.list("?PendingList");
    win.row();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.string("?API:PendingPayments", shown([&inv] { return "To be Paid: " + money(cents(inv.PendingPayments.value())); }));
    win.string("?API:DiscountToBePosted", shown([&inv] { return "Discount: " + money(cents(inv.DiscountToBePosted.value())); }));
    win.string("?API:RetentionToBePosted", shown([&inv] { return "Retention: " + money(cents(inv.RetentionToBePosted.value())); }));
    win.end();
    win.end();
  }

  void Lists() override {
    paySrc_.field("id", [](const APInvPmtRecord& p) { return std::to_string(p.RecordID); }).order("id");
    paySrc_.identity([](const APInvPmtRecord& p) { return int64_t(p.RecordID); });
    payList_ = std::make_unique<ui::Browse>(form, win["?PendingList"], paySrc_);
    payList_->column("", "Amount to be Paid", shown([this] { return moneyCell(cents(pay_.AmountPaid.value())); }), 60, ui::Align::Right);
    payList_->column("", "Discount to be Taken", shown([this] { return moneyCell(cents(pay_.DiscountTaken.value())); }), 60,
                     ui::Align::Right);
    payList_->column("", "Retention to be Paid", shown([this] { return moneyCell(cents(pay_.RetentionPaid.value())); }), 60,
                     ui::Align::Right);
    // No co-payee is stored as 0 and shown as a blank cell.
    payList_->column("", "ID", shown([this] { return pay_.CoPayee ? std::to_string(pay_.CoPayee) : std::string(); }), 25,
                     ui::Align::Right);
    payList_->column("", "Name", shown([this] { return vendorName(pay_.CoPayee).substr(0, 35); }), 90);
    // Columns count from 1: 4 and 5 are the co-payee's ID and name. Derive counts the same way
    // when it gives column 3, the retention, a width of 0, so a column added or moved here means
    // changing both.
    payList_->group("Co Payee", 4, 5);
    payList_->onPage(greenBar);
  }

  void Wire() override {
    onAccepted("?Insert", [this] { pending(ui::InsertRecord); });
    onAccepted("?Change", [this] { pending(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { pending(ui::DeleteRecord); });
    onKey("?PendingList", ui::MouseLeft2, [this] { pending(ui::ChangeRecord); });
    onKey("", ui::InsertKey, [this] { pending(ui::InsertRecord); });
    onKey("", ui::AltKey | ui::letterKey('I'), [this] { pending(ui::InsertRecord); });
  }

  // These are the keys that Wire handles, the double click on the list and the two insert keys on
  // the whole window; keep the two methods in step.
  void Open() override {
    win["?PendingList"].alert(ui::MouseLeft2);
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | ui::letterKey('I'));
  }

  void Derive() override {
    if (GENERIC) {
      payList_->setColumnWidth(3, 0);
      win["?API:RetentionToBePosted"].hide();
    }
    // the next selection is paid as this invoice's pending payment is: by hand check or by the run
    pay::PayMOD().kind = rt::clip(form.inv_.PendingHandCheck.str()).empty() ? pay::CheckRun : pay::HandCheck;
    if (form.view_)
      for (const char* eq : {"?Insert", "?Change", "?Delete"}) win[eq].disable();
  }

  // Once the other parts have shown the invoice: the pending payments, then the warnings of
  // unsigned subcontracts.
  void Opened() override {
    refreshPending();
    // one warning for each job-cost line whose subcontract has no signed contract
    for (int n = pay::unsignedContracts(form.inv_); n > 0; --n)
      ui::message("The signed contract form for this subcontract|has not been received from the subcontractor", "Unsigned Contract Warning",
                  ui::Icon::Information);
  }

 private:
  // Reads the payments again instead of patching the list, so the rows, their read stamps and the
  // totals in `inv_` all come from one read. The source is reset before the list because the
  // vector under it has been replaced. cancel() judges overpayment by the totals added up here.
  void refreshPending() {
    pays_ = pay::pendingPayments(form.inv_.InvoiceID, &paysRead_);
    pay::sumPending(form.inv_, pays_);
    paySrc_.reset();
    payList_->resetFromStart();
    win.displayAll();
  }
  void pending(int request) {
    // Checked here as well as by disabling the buttons, because the double click and the insert
    // keys reach this method without them.
    if (form.view_) return;
    APInvPmtRecord p;
    if (request != ui::InsertRecord) {
      // Brings the selected row into `pay_`; with nothing selected, a change or delete does
      // nothing.
      if (!payList_->fetchSelected()) return;
      p = pay_;
    } else {
      p.InvoiceID = form.inv_.InvoiceID;
    }
    const PendingRun f = runPendingPayment(request, form.inv_, p, paysRead_.of("APInvPmt", p.RecordID));
    // A cancelled form or a delete leaves the separate-check choice alone. The new choice stays in
    // the form's invoice until OK saves it.
    if (f.response == ui::RequestCompleted && request != ui::DeleteRecord) form.inv_.OneCheck = f.oneCheck;
    // Done whatever the response, so the list and totals match the file even after a cancelled
    // form.
    refreshPending();
  }

  std::vector<APInvPmtRecord> pays_;
  AsRead paysRead_;   // the rows the payments listed were read from
  APInvPmtRecord pay_;
  ui::VectorSource<APInvPmtRecord> paySrc_{pays_, pay_};
  std::unique_ptr<ui::Browse> payList_;
};

// The payment hold with its reason, and the line detail on the check stub.
class HoldPart : public SelectItemsPart {
 public:
  using SelectItemsPart::SelectItemsPart;

  void Build() override {
    win.row();
    win.check("?API:HoldPayment", "Hold Payment!", ui::use(hold_, "@n1"));
    win.prompt("?HoldReasonPrompt", "Reason");
    win.entry("?API:HoldReason", "", ui::use(reason_, "@s30"));
    win.end();
    win.check("?API:LineItemCheckStub", "Print Line Item Detail on Check Stub", ui::use(stub_, "@n1"));
  }

  void Wire() override { onAccepted("?API:HoldPayment", [this] { showHold(); }); }

  // Copies the invoice's values before the window opens. The controls are bound to these copies,
  // so the invoice keeps its old hold and stub options until Complete, and Cancel simply drops the
  // edits.
  void Open() override {
    hold_ = form.inv_.HoldPayment;
    reason_ = rt::clip(form.inv_.HoldReason.str());
    stub_ = form.inv_.LineItemCheckStub;
  }

  void Derive() override {
    showHold();
    if (form.view_)
      for (const char* eq : {"?API:HoldPayment", "?API:HoldReason", "?API:LineItemCheckStub"}) win[eq].disable();
  }

  // Without a hold the invoice's reason is blanked, but `reason_` keeps its text: if the save is
  // refused and the user ticks the hold again, the reason typed is still there. The entry is
  // updated first to fetch text still being typed.
  void Complete() override {
    win["?API:HoldReason"].update();
    form.inv_.HoldPayment = hold_;
    form.inv_.HoldReason = hold_ ? reason_ : std::string();
    form.inv_.LineItemCheckStub = stub_;
  }

 private:
  void showHold() {
    win["?HoldReasonPrompt"].hide(!hold_);
    win["?API:HoldReason"].hide(!hold_);
    win.displayAll();
  }

  uint8_t hold_ = 0, stub_ = 0;
  std::string reason_;
};

// Needs the invoice already in API. `inv_` is filled before the parts are made because HeaderPart
// reads the vendor from it in its constructor. Lists and Wire follow Build because they look up
// controls by name.
SelectItemsForm::SelectItemsForm(bool view)
    : ModuleWindow(view ? "View Record" : "Selecting an Invoice for Payment", "UpdateAPPaySelect"), view_(view) {
  inv_ = API.rec();
  opened_ = inv_;
  parts_.push_back(std::make_unique<HeaderPart>(*this));
  parts_.push_back(std::make_unique<DistributionPart>(*this));
  parts_.push_back(std::make_unique<PendingPart>(*this));
  parts_.push_back(std::make_unique<HoldPart>(*this));
  each([](SelectItemsPart& p) { p.Build(); });
  win.buttons();
  win.button("?OK", "OK");
  win.button("?Cancel", "Cancel");
  win.button("?Help", "Help");
  win.end();
  each([](SelectItemsPart& p) { p.Lists(); });
  each([](SelectItemsPart& p) { p.Wire(); });
  onAccepted("?OK", [this] { ok(); });
  onAccepted("?Cancel", [this] { cancel(); });
}

// Open comes before the base Init so the controls have their values when the window appears, and
// Derive after it because it changes the controls. Opened is last, since its warnings wait for the
// user and should find the form already filled.
ui::Level SelectItemsForm::Init() {
  each([](SelectItemsPart& p) { p.Open(); });
  const ui::Level l = ModuleWindow::Init();
  each([](SelectItemsPart& p) { p.Derive(); });
  each([](SelectItemsPart& p) { p.Opened(); });
  return l;
}

void SelectItemsForm::ok() {
  if (view_) {
    close(ui::RequestCompleted);
    return;
  }
  each([](SelectItemsPart& p) { p.Complete(); });
  std::string message, title;
  // The save works on a copy, so a refused save leaves `inv_` as the form holds it and the user
  // can correct it and press OK again.
  APInvRecord inv = inv_;
  if (!pay::saveSelectItems(inv, opened_, &message, &title)) {
    ui::message(message, title, ui::Icon::Exclamation);
    return;
  }
  API = inv;
  furniture().RememberSaved();   // the history key brings back the hold reason saved here
  close(ui::RequestCompleted);
}

// Complete is not run here, so hold and stub edits never reach the invoice. A view closes at once,
// without the overpayment check.
void SelectItemsForm::cancel() {
  if (view_) {
    close(ui::RequestCancelled);
    return;
  }
  // Cancel writes nothing: the pending payments saved or deleted on their own form stay as they
  // were saved. It is refused while the payments the list shows pay more than remains.
  if (const std::string over = pay::overpayment(inv_, true); !over.empty()) {
    ui::message(over, "Pending Payment Total Too High!", ui::Icon::Exclamation);
    return;
  }
  close(ui::RequestCancelled);
}

}  // namespace
}  // namespace twkap::select_items

namespace twkap {

using namespace select_items;

// One value for the whole program that lasts between calls, so a caller sets it before GetCoPayee
// or the dialog opens with the last co-payee used. It is returned by reference so that the entry
// can be bound to it.
uint32_t& CoPayee() {
  static uint32_t v = 0;
  return v;
}
std::string& SelectedVendorName() {
  static std::string v;
  return v;
}

void GetCoPayee() {
  CoPayeeDialog d;
  d.Run();
}

// The caller puts the invoice in API and the request in GlobalRequest. The request is taken and
// cleared at once, so that windows opened from the form do not find it still set. An insert or
// delete ends here, with the response already set to cancelled by changesOrShows.
void UpdateAPPaySelect() {
  const int request = ui::GlobalRequest;
  ui::GlobalRequest = 0;
  if (!changesOrShows(request)) return;
  SelectItemsForm f(request == ui::ViewRecord);
  ui::GlobalResponse = f.Run();
}
}  // namespace twkap
