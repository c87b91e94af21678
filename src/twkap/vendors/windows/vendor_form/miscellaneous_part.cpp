// The vendor form's Miscellaneous tab: classification, accounts, type, co-payee, check options,
// 1099 and the amounts paid by year.
#include "db/view.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "suite/kits.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/form1099/windows/form1099_windows.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "ui/services.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::decimal;
using vendor_ui::text;

// Ties the vendor's classification, accounts, co-payee, check options, 1099 choice and yearly
// amounts paid to the controls of one tab. Build lays out the controls over the form's vendor;
// Derive turns its stored numbers into the words and check boxes shown, and Complete turns them
// back. Accepted holds the user on an account or co-payee entry until it is blank, on file or
// picked from a list. The amounts paid are child rows that Lists loads and that are edited in
// place. Records pass to and from lists and editors through the shared buffers GLM, APVA, APH,
// APV, PRDD and DPL.
const std::vector<std::string> k1099 = {"Don't Print 1099", "1099-MISC", "1099-INT", "1099-NEC"};
// Derive uses the vendor's DefaultInvoiceType as the index into this list, and DefaultPayType as
// the index into the next, so moving an entry changes what the vendors already on file show.
const std::vector<std::string> kInvoiceTypes = {"No Preference", "Trade Invoice", "Subcontract Invoice"};
const std::vector<std::string> kPayTypes = {"No Preference", "Open", "Paid by Handwritten Check", "Paid by Credit Card"};
constexpr int32_t kRed = ui::rgb(255, 0, 0);

// Controls bound to the members at the end of this class, not to the vendor, reach the vendor only
// when Complete runs. Code that needs the 1099 form, the invoice or pay type or the account check
// boxes as now shown must call form.complete() first, as preview1099 does.
class MiscellaneousPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  // Two columns, so the tab is no taller than the others.
  void Build() override {
    auto& a = form.vendor();
    win.row();
    win.panel("?MiscLeft");
    win.dropCombo("?APV:Category", "Classification", text(a.Category));
    win.entry("?APV:FederalID", "Federal ID", text(a.FederalID));
    win.entry("?APV:CreditLimit", "Credit Limit", decimal(a.CreditLimit, "@n-15.2"));
    accountRow("?APV:DefaultAccount", "Default G/L Account", a.DefaultAccount, "?CallLookup:5");
    accountRow("?APV:DefaultCreditCard", "Default Credit Card", a.DefaultCreditCard, "?CallLookup:4");
    accountRow("?APV:APAccount", "Accounts Payable", a.APAccount, "?CallLookupAPAccount");
    accountRow("?APV:SPAccount", "Subcontracts Payable", a.SPAccount, "?CallLookupSPAccount", "?SPAccountRow");
    win.entry("?APV:RetentionRate", "Default Retention Rate", decimal(a.RetentionRate, "@n6.2"));
    win.row("", "Current Balance");
    win.entry("?APV:CurrentBalance", "", decimal(a.CurrentBalance, "@n-15.2")).readOnly();
    win.button("?CalcBalance", "Recalculate Current Balance");
    win.end();
    win.option("?APV:Type", "Type", text(a.Type));
    win.radio("?Type:Vendor", "Vendor", "V");
    win.radio("?Type:Sub", "Subcontractor", "S");
    win.radio("?Type:Employee", "Employee", "E");
    win.end();
    win.row("", "Co Payee");
    win.entry("?APV:CoPayeeVendorID", "", ui::use(a.CoPayeeVendorID, "@n_8b"));
    win.button("?CallLookup:3", "...");
    // Shows a name worked out from the co-payee's number. It is no field of this vendor, so it
    // must be set again through coPayeeName whenever the number changes.
    win.string("?CoPayeeName", ui::use(coPayeeName_, "@s40"));
    win.end();
    win.dropList("?InvoiceType", "Preferred Invoice Type", ui::use(invoiceType_, "@s30")).items(kInvoiceTypes);
    win.dropList("?PayType", "Default Invoice Pay Type", ui::use(payType_, "@s30")).items(kPayTypes);
    win.entry("?APV:DefaultTax", "Default Sales Tax Rate", ui::use(a.DefaultTax, "@n7.3"));
    win.entry("?APV:CustomerAccount", "Customer Account", text(a.CustomerAccount));
    // an individual's name, the words "doing business as" and the company name the vendor goes by
    win.row("", "");
    win.check("?APV:DBA", "Doing Business As", ui::use(a.DBA, "@n1"))
        .tip("The individual's name, then the vendor's name: checks are made out to \"<individual> dba <vendor>\" where "
             "Company Settings (Check Printing tab) asks to print the vendor's DBA name, else to the vendor's name alone");
    win.entry("?APV:DBAName", "", text(a.DBAName));
    win.end();
    win.row("?DBAWords", "doing business as");
    win.entry("?APV:VendorName:2", "", text(a.VendorName));
    win.end();
    win.end();  // the left column
    win.panel("?MiscRight");
    win.button("?EFT", "Setup Electronic Funds Transfer");
    win.check("?APV:Active", "Active", ui::use(a.Active, "@n1"));
    win.check("?APV:CoPayeeRequired", "Co Payee Required", ui::use(a.CoPayeeRequired, "@n1"));
    win.check("?APV:HoldPayment", "Hold All Invoice Payments", ui::use(a.HoldPayment, "@n1"));
    win.check("?APV:MailingList", "Mailing List", ui::use(a.MailingList, "@n1"));
    win.check("?APV:SeparateChecks", "Print Separate Check for Each Invoice", ui::use(a.SeparateChecks, "@n1"));
    win.check("?APV:LineItemCheckStub", "Print Trade Invoice Detail on Check Stub", ui::use(a.LineItemCheckStub, "@n1"));
    win.check("?APV:PrintLienWaiver", "Print Lien Waivers", ui::use(a.PrintLienWaiver, "@n1"));
    win.check("?AccountOnCheckFace", "Print Account Number on Check Face", ui::use(onFace_, "@n1"));
    win.check("?AccountInDescription", "Fill Invoice Description with Account Number", ui::use(inDescription_, "@n1"));
    win.dropList("?APV:Print1099", "1099", ui::use(print1099_, "@s20")).items(k1099);
    win.group("?AmountsPaid", "Amounts Paid");
    win.list("?List:6");
    win.row();
    win.button("?Insert:7", "Add");
    win.button("?Change:8", "Change");
    win.button("?Delete:7", "Delete");
    win.button("?Change:APHist", "&Preview 1099");
    win.button("?Recalc", "Recalculate Amount Paid");
    win.end();
    win.end();  // the group
    win.end();  // the right column
    win.end();  // the row
  }

  // amounts paid by year: every row at once, edited in the list itself
  void Lists() override {
    // The callback reads the vendor's number from the form when it is called, not when the list is
    // built, so a reset after the form moves to another vendor lists that vendor's years.
    paid_ = childList(Access_APHist, APHistRecord::KeyVendorID, 1,
                      std::vector<std::string>{"-APH:Year", "APH:RecordID"},
                      [this] { APH.VendorID = form.vendor().VendorID; });
    // The browse belongs to paid_, so the reference the edit handler below captures stays good
    // after this method returns, for as long as paid_->browse is not replaced.
    auto& yb = *(paid_->browse = std::make_unique<ui::Browse>(form, win["?List:6"], paid_->rows));
    addColumn(yb, "APH:Year", "Year", [] { return std::to_string(APH.Year); }, 29, ui::Align::Right).editable = true;
    addColumn(yb, "APH:Amount", "Amount Paid", [] { return money(APH.Amount.value()); }, 88, ui::Align::Right).editable =
        true;
    yb.holdAll().onPage(vendor_ui::greenBar);
    // written only over the row as the list showed it: another station's change since is refused
    yb.onEdit([&yb](int column, const std::string& typed) {
      // Holds the row's cells in column order, year first and amount second. The check below
      // compares them as text, so the columns must keep that order and the amount must be
      // formatted by money() in both places; otherwise unchanged rows would fail to match.
      std::vector<std::string> shown;
      // Rows are counted from 1 and the vector from 0. With no valid row selected, shown stays
      // empty and the size test below makes the check false.
      if (const int row = yb.selected(); row >= 1 && row <= int(yb.rows().size()))
        for (const auto& cell : yb.rows()[size_t(row - 1)].cells) shown.push_back(cell.text);
      return editPaidYear(APH.RecordID, column, typed, [shown](const APHistRecord& r) {
        return shown.size() >= 2 && shown[0] == std::to_string(r.Year) && shown[1] == money(r.Amount.value());
      });
    });
    form.childButtons({"?List:6", "?Insert:7", "?Change:8", "?Delete:7", "amounts paid", paid_.get()});
  }

  void Wire() override {
    // Number 1 is what accountAccepted and accountLookup pass to Run to open the account list.
    form.runProcedure(1, [] { BROWSEGLMASTER(); });
    onAccepted("?CallLookup:5", [this] { accountLookup("?APV:DefaultAccount", form.vendor().DefaultAccount, ""); });
    onAccepted("?CallLookup:4", [this] { accountLookup("?APV:DefaultCreditCard", form.vendor().DefaultCreditCard, "CreditCardsOnly"); });
    onAccepted("?CallLookupAPAccount", [this] { accountLookup("?APV:APAccount", form.vendor().APAccount, "Accounts Payable"); });
    onAccepted("?CallLookupSPAccount", [this] { accountLookup("?APV:SPAccount", form.vendor().SPAccount, "Subcontracts Payable"); });
    onAccepted("?CallLookup:3", [this] { coPayeeLookup(); });
    onAccepted("?APV:Type", [this] {
      // Choosing Subcontractor turns lien waivers on once, and the user may then turn them off.
      // Without the acceptingAll test, accepting every field together would turn them on again.
      // Going back to another type leaves the box as it is.
      if (acceptingAll() || form.vendor().Type.str() != "S") return;
      form.vendor().PrintLienWaiver = 1;
      win["?APV:PrintLienWaiver"].display();
    });
    onAccepted("?APV:HoldPayment", [this] { holdColor(); });
    // the name has two entries: each shows what the other took
    onAccepted("?APV:VendorName", [this] { win["?APV:VendorName:2"].display(); });
    onAccepted("?APV:VendorName:2", [this] { win["?APV:VendorName"].display(); });
    onAccepted("?EFT", [this] { eft(); });
    onAccepted("?CalcBalance", [this] { calcBalance(); });
    onAccepted("?Recalc", [this] { recalcPaid(); });
    onAccepted("?Insert:7", [this] { addPaidYearRow(); });
    onAccepted("?Change:8", [this] {
      // the row's year and amount are edited in the list: open the year's editor
      ui::Browse& b = *paid_->browse;
      if (b.fetchSelected()) {
        select("?List:6");
        b.editCell(b.selected(), 1);
      }
    });
    onAccepted("?Delete:7", [this] { deletePaidYearRow(); });
    onAccepted("?Change:APHist", [this] { preview1099(); });
    onAccepted("?APV:Category", [this] { classificationAccepted(); });
  }

  void Open() override {
    // Key turns this double-click into a press of the preview button.
    win["?List:6"].alert(ui::MouseLeft2);
    // F2 in an account or co-payee entry presses the entry's lookup button
    for (const char* eq : {"?APV:DefaultAccount", "?APV:DefaultCreditCard", "?APV:APAccount", "?APV:SPAccount", "?APV:CoPayeeVendorID"})
      win[eq].alert(ui::F2Key);
    if (viewOnly()) {
      // shown only: the amounts paid are not rebuilt, and the bank account is shown when there is one
      win["?Recalc"].disable();
      win["?EFT"].disable(!vendorBank(form.vendor().VendorID));
    }
    win["?APV:Category"].items(classifications());
    win["?APV:Category"].display();
  }

  void Derive() override {
    // AccountOnCheck holds two choices in one number: 1 is the check face, 2 is the invoice
    // description and 3 is both. A vendor with 3 shows both boxes ticked, one with 2 only the
    // second, and any other number neither.
    onFace_ = (form.vendor().AccountOnCheck == 1 || form.vendor().AccountOnCheck == 3) ? 1 : 0;
    inDescription_ = (form.vendor().AccountOnCheck == 2 || form.vendor().AccountOnCheck == 3) ? 1 : 0;
    // A number past the end of the list gives an empty text instead of reading beyond the vector.
    invoiceType_ = form.vendor().DefaultInvoiceType < kInvoiceTypes.size() ? kInvoiceTypes[form.vendor().DefaultInvoiceType] : "";
    payType_ = form.vendor().DefaultPayType < kPayTypes.size() ? kPayTypes[form.vendor().DefaultPayType] : "";
    // A stored number of 7 fails the test against the four entries and shows as blank. Complete
    // then finds no entry equal to the blank text and leaves the 7 in the vendor.
    print1099_ = form.vendor().Print1099 < k1099.size() ? k1099[form.vendor().Print1099] : "";
    // This does more than fetch a name: it also keeps the stamp of the co-payee's row, which the
    // save compares.
    coPayeeName_ = coPayeeName(form.vendor().CoPayeeVendorID);
    holdColor();
  }

  void Complete() override {
    // Joins the two check boxes into the single number that Derive splits.
    form.vendor().AccountOnCheck = accountOnCheck(onFace_, inDescription_);
    if (auto t = invoiceTypeFromText(invoiceType_)) form.vendor().DefaultInvoiceType = *t;
    if (auto t = payTypeFromText(payType_)) form.vendor().DefaultPayType = *t;
    // The position of the matching text is the number stored, so the order of k1099 is part of the
    // data: 0 prints none, and preview1099 picks its window by 1 and 2.
    for (std::size_t i = 0; i < k1099.size(); ++i)
      if (print1099_ == k1099[i]) {
        // boxes allocated by hand for one form are never reported on another: the new form starts
        // with the whole amount in box 1
        if (form.vendor().Print1099 != i && form.vendor().Print1099 != 0 && form.vendor().Print1099Box == form1099::kHandAllocated)
          form.vendor().Print1099Box = 1;
        // Stored after the box test, which needs the old number. A vendor on 1 with a hand
        // allocation that is changed to "1099-NEC" matches at i = 3, so the box goes to 1 and then
        // the form to 3. Coming from 0, the box is kept.
        form.vendor().Print1099 = uint8_t(i);
      }
  }

  void VendorChanged() override { paid_->browse->resetFromStart(); }

  // Only the entry the user is on is checked. False means that its value was not settled and the
  // cursor has been put back in it.
  bool Accepted() override {
    for (const char* eq : {"?APV:DefaultAccount", "?APV:DefaultCreditCard", "?APV:APAccount", "?APV:SPAccount"})
      if (field(eq) && !accountAccepted(eq)) return false;
    if (field("?APV:CoPayeeVendorID") && !coPayeeAccepted()) return false;
    return true;
  }

  bool Key(int key) override {
    // Once the classification list has dropped down, Enter in it moves on as Tab does.
    if (key == ui::EnterKey && field("?APV:Category")) {
      if (win["?APV:Category"].update()) form.post(ui::Event::Accepted, "?APV:Category");
      return false;  // the navigator moves on
    }
    if (key == ui::F2Key) {
      // Each entry here must also be in the list that Open alerts for F2. The button is pressed
      // rather than the lookup called, so F2 and a click run the same handler.
      static const std::pair<const char*, const char*> lookups[] = {
          {"?APV:DefaultAccount", "?CallLookup:5"}, {"?APV:DefaultCreditCard", "?CallLookup:4"},
          {"?APV:APAccount", "?CallLookupAPAccount"}, {"?APV:SPAccount", "?CallLookupSPAccount"},
          {"?APV:CoPayeeVendorID", "?CallLookup:3"}};
      for (const auto& [entry, button] : lookups)
        if (field(entry)) {
          press(button);
          return true;
        }
    }
    if (field("?List:6") && key == ui::MouseLeft2) {  // a double-click on a year previews its 1099
      press("?Change:APHist");
      return true;
    }
    return false;
  }

 private:
  // The prompt goes on the row, so the entry itself has none. A row name is needed only where the
  // whole row must be addressed, as with "?SPAccountRow".
  void accountRow(const std::string& eq, const std::string& prompt, rt::String<12>& f, const std::string& button,
                  const std::string& row = "") {
    win.row(row, prompt);
    win.entry(eq, "", text(f));
    win.button(button, "...");
    win.end();
  }

  // The co-payee's name; the pick list opened next is placed on the co-payee. The co-payee shown
  // is the one the vendor is saved with: its row is kept.
  std::string coPayeeName(uint32_t id) {
    // Zero means no co-payee and leaves APVA where it was. Both zero and a number not on file give
    // an empty name, so a caller that must tell them apart tests the number as well.
    if (id == 0 || !placeVendor(APVA, id)) return "";
    form.named_.keep("APVendor", id, stampOf(APVA));
    // Cut to the 40 characters that the "@s40" picture of "?CoPayeeName" shows.
    return rt::cutChars(APVA.VendorName.str(), 40);
  }

  // Called from Derive and when the box is accepted, so the color follows both a loaded vendor and
  // a click.
  void holdColor() { win["?APV:HoldPayment"].color(form.vendor().HoldPayment == 1 ? kRed : ui::NoColor); }

  // An account typed that is not on file opens the account list; false when it was left unchosen.
  bool accountAccepted(const char* eq) {
    // While all fields are accepted together nothing is looked up, so no account list opens in the
    // middle of a save.
    if (acceptingAll()) return true;
    // A reference into the form's vendor: the assignment after the pick changes the vendor
    // directly.
    rt::String<12>& f = accountField(eq);
    // An account may be left blank; only a typed one has to be on file.
    if (f.empty()) {
      Reset(true);
      return true;
    }
    if (placeAccount(GLM, f.str())) {
      Reset(true);
      return true;
    }
    // When the list is closed without a choice, the typed account stays in the entry for
    // correcting and the cursor returns to it.
    if (Run(1, ui::SelectRecord) != ui::RequestCompleted) {
      select(eq);
      return false;
    }
    f = GLM.Account.str();
    Reset(true);
    return true;
  }

  // Any name not tested here falls through to DefaultAccount. A new account entry needs its own
  // line, or an account picked for it would overwrite the default account.
  rt::String<12>& accountField(const std::string& eq) {
    if (eq == "?APV:DefaultCreditCard") return form.vendor().DefaultCreditCard;
    if (eq == "?APV:APAccount") return form.vendor().APAccount;
    if (eq == "?APV:SPAccount") return form.vendor().SPAccount;
    return form.vendor().DefaultAccount;
  }

  void accountLookup(const char* eq, rt::String<12>& f, const char* filter) {
    // Takes in what was typed but not yet accepted, so the list is given the account on the screen
    // and not the earlier one.
    win[eq].update();
    ReportFilter = filter;
    GLM.clear();
    GLM.Account = f.str();
    // The vendor's account changes only on a completed pick. Closing the list keeps what was
    // typed, without checking here that it is on file.
    if (Run(1, ui::SelectRecord) == ui::RequestCompleted) f = GLM.Account.str();
    Reset(true);
  }

  bool coPayeeAccepted() {
    // OK saves the co-payee as shown (the save checks it is still that vendor): nothing read again
    if (acceptingAll()) return true;
    coPayeeName_ = coPayeeName(form.vendor().CoPayeeVendorID);
    // An empty name is an error only when a number was entered: 0 passes as no co-payee, while a
    // number that finds no vendor goes on to the pick list.
    if (form.vendor().CoPayeeVendorID == 0 || !coPayeeName_.empty()) {
      Reset(true);
      return true;
    }
    if (Run(5, ui::SelectRecord) != ui::RequestCompleted) {
      select("?APV:CoPayeeVendorID");
      return false;
    }
    form.vendor().CoPayeeVendorID = APVA.VendorID;
    // Run again after the pick, for the new co-payee's stamp as well as its name. Without it the
    // stamp kept would not be that of the vendor just chosen.
    coPayeeName_ = coPayeeName(form.vendor().CoPayeeVendorID);
    Reset(true);
    return true;
  }

  void coPayeeLookup() {
    win["?APV:CoPayeeVendorID"].update();
    if (Run(5, ui::SelectRecord) == ui::RequestCompleted) form.vendor().CoPayeeVendorID = APVA.VendorID;
    // Run whether or not a vendor was picked: the name and the kept stamp then belong to the
    // number now in the entry, including one typed just before the button was pressed.
    coPayeeName_ = coPayeeName(form.vendor().CoPayeeVendorID);
    Reset(true);
  }

  // A classification typed that is not on the list is offered to the list's editor for adding.
  void classificationAccepted() {
    if (acceptingAll() || viewOnly()) return;
    const std::string value = rt::clip(form.vendor().Category.str());
    if (value.empty() || isClassification(value)) return;
    // ReportFilter tells the editor which list it is adding to. The earlier value is put back
    // below, since other code reads the same global.
    const std::string before = ReportFilter.str();
    ReportFilter = std::string(kClassificationList);
    DPL.clear();
    DPL.StringVal = value;
    GlobalRequest = ui::InsertRecord;
    UPDATEDROPLIST();
    // Taken from DPL and not from value, because the text may have been altered in the editor
    // before it was saved. If the editor is cancelled, the typed classification stays on the
    // vendor although it is not on the list.
    if (GlobalResponse == ui::RequestCompleted) form.vendor().Category = rt::clip(DPL.StringVal.str());
    GlobalRequest = GlobalResponse = 0;
    ReportFilter = before;
    // Read again so that an entry just added appears in the drop list.
    win["?APV:Category"].items(classifications());
    win["?APV:Category"].display();
  }


  void eft() {
    // The bank record is found by the vendor's number, so a vendor being edited goes through
    // savedFirst before its account is set up. A view changes nothing and skips this.
    if (!viewOnly() && !form.savedFirst("setting up its electronic funds transfer", "EFT Settings")) return;
    const bool found = placeVendorBank(PRDD, form.vendor().VendorID);
    // Empties the buffer so that a new account does not start with values left from another
    // record.
    if (!found) PRDD.clear();
    if (viewOnly() && !found) return;
    // A view without a bank record has already returned, so a view request always has a placed
    // record. Otherwise an existing account is changed and a missing one is added.
    GlobalRequest = viewOnly() ? ViewRecord : found ? ChangeRecord : InsertRecord;
    UpdatePRDDepVendor();
    GlobalRequest = GlobalResponse = 0;
  }

  void calcBalance() {
    // The answer is the number of the button, counted from 1, so anything but "Yes" stops here.
    if (ui::message("This process will recalculate the current balance for|this vendor. |Do you wish to proceed?",
                    "Confirm Recalculation", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    // a vendor being added has no invoices yet
    form.vendor().CurrentBalance = form.ownedVendor() ? CALCAPVALUES(form.ownedVendor(), 0) : rt::Decimal();
    win.displayAll();
  }

  void recalcPaid() {
    if (viewOnly() || !form.vendorOnFile("recalculating its amounts paid", "Recalculate Balances?")) return;
    if (ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior "
                    "year |for the current vendor record.",
                    "Recalculate Balances?", ui::Icon::Question, "&Proceed|&Cancel") != 1)
      return;
    win.busy(true);
    // The result has two levels: no value means the user was refused, and a value tells how the
    // recalculation ended. The first must be tested before the second is read.
    const std::optional<YtdResult> done = recalcVendorPaid(form.vendor(), rt::today(), UserID.str());
    win.busy(false);
    if (!done) return;  // the user may not change this tab: told so, nothing changed
    const YtdResult r = *done;
    paid_->browse->resetFromStart();  // the years as now on file
    win.displayAll();
    if (r == YtdResult::Done)
      ui::message("Figures have been recalculated.", "Process Complete");
    else if (r == YtdResult::NotOnFile)
      ui::message("Save the vendor before recalculating its amounts paid.", "Recalculate Balances?", ui::Icon::Information);
    else
      ui::message("The amounts paid could not be recalculated; nothing was changed.", "Recalculate Balances?",
                  ui::Icon::Exclamation);
  }

  void addPaidYearRow() {
    APHistRecord added;
    // The new row is written to the file at once, with the year nextPaidYear proposes, and is then
    // corrected in the list. If it is not added, the list stays as it is.
    if (!addPaidYear(form.vendor().VendorID, nextPaidYear(form.vendor().VendorID, rt::today()), added)) return;
    APH = added;
    ui::Browse& b = *paid_->browse;
    b.resetFromStart();
    // Each fetch overwrites APH, so the search compares with the number kept in added. The index
    // counts from 0 and selectRow from 1: a match at i = 2 selects row 3.
    for (std::size_t i = 0; i < b.rows().size(); ++i)
      if (b.source().fetch(b.rows()[i].pos) && APH.RecordID == added.RecordID) {
        b.selectRow(int(i) + 1);
        break;
      }
    select("?List:6");
  }

  void deletePaidYearRow() {  // the question was asked when the button was accepted
    // Reads the selected row into APH, the record deleted next. With nothing selected there is
    // nothing to delete.
    if (!paid_->browse->fetchSelected()) return;
    if (!deleteVendorChild(APH, kMiscellaneousTab)) return;
    paid_->browse->reset();
  }

  void preview1099() {
    // Brings the 1099 type now shown into the vendor first; without it the test below would use
    // the type from before the user's last choice.
    form.complete();
    if (form.vendor().Print1099 == 0) {
      ui::message("You have selected not to print 1099s for this|vendor. If you wish to preview 1099 "
                  "information,|you must first specify the type of 1099 above.",
                  "Select 1099 Type", ui::Icon::Information);
      return;
    }
    if (!paid_->browse->fetchSelected()) return;
    GlobalRequest = ui::ChangeRecord;
    // APV carries the vendor to the preview and brings the box back. Only Print1099Box is copied
    // back below, so no other change made to APV there reaches the form.
    APV = form.vendor();   // the vendor as on the form, unsaved edits too
    // 0 was turned away above, so 1 and 2 have their own previews and any higher number gets the
    // NEC one.
    if (form.vendor().Print1099 == 1) Preview1099Misc();
    else if (form.vendor().Print1099 == 2) Preview1099Int();
    else Preview1099Nec();
    // the box the preview chose (or 99 for an allocation by hand) is the form's, saved with the vendor
    form.vendor().Print1099Box = APV.Print1099Box;
    if (GlobalResponse == ui::RequestCompleted) paid_->browse->reset();
  }

  // Working copies for the controls, filled by Derive and, except for the co-payee's name, read
  // back by Complete.
  std::string invoiceType_, payType_, print1099_, coPayeeName_;
  uint8_t onFace_ = 0, inDescription_ = 0;
  // Created in Lists and used without a null test by the button handlers and VendorChanged, so
  // Lists must run before any of them.
  std::unique_ptr<ChildList> paid_;
};

}  // namespace

// The class is local to this file, so the form gets the part through this function and knows it
// only as a VendorFormPart.
std::unique_ptr<VendorFormPart> makeMiscellaneousPart(VendorForm& f) { return std::make_unique<MiscellaneousPart>(f); }

}  // namespace twkap::vendor_form
