// The batch form, the batch pick list, the invoice type chooser and the invoice date change.
#include <memory>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/windows/exports.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

namespace {

using invoices::WindowPrompts;
using vendor_ui::greenBar;
using vendor_ui::shown;
using vendor_ui::text;

// The labels pair by position with the codes "0", "1" and "2" given to the Security list below.
// Picking the third label puts "2" in secure_, which ok() stores as the number 2, so reordering
// the labels would change the meaning of saved batches.
const std::vector<std::string> kSecurity = {"Allow access to other users", "Disallow access to other users",
                                            "Hide from other users"};

// ---- the batch form ------------------------------------------------------------------------------

class BatchForm : public ModuleWindow<ui::WindowManager> {
 public:
  // Builds the layout and ties the controls to rec_ and a few text members; the values themselves
  // arrive later, in Init. Because the controls refer to rec_, Init must assign into it rather
  // than replace it with another object.
  explicit BatchForm(int req) : ModuleWindow("Update the APBatch File", "UpdateAPBatch") {
    request = req;
    auto& b = rec_;
    win.group("?DisableGroup", "");
    win.entry("?APB:BatchID", "Batch ID", ui::use(b.BatchID, "@n6b")).digitsOnly();
    win.entry("?APB:UserID", "User ID", text(b.UserID)).readOnly();
    win.entry("?APB:Description", "Description", text(b.Description));
    // The list works with text codes while the record keeps a number, so secure_ stands between
    // them: Init fills it from rec_.Secure and ok() converts it back. frequencyType_ does the same
    // for the frequency option.
    win.dropList("?LOC:Secure", "Security", ui::use(secure_, "@s1")).items(kSecurity, {"0", "1", "2"});
    win.row();
    win.entry("?APB:CheckingAccount", "Default Checking Account", text(b.CheckingAccount)).upper();
    win.button("?CallLookup:Checking", "...", "Select a checking account");
    win.end();
    win.row();
    win.entry("?APB:CreditCardAccount", "Default Credit Card Account", text(b.CreditCardAccount)).upper();
    win.button("?CallLookup:Card", "...", "Select a credit card account");
    win.end();
    win.check("?APB:Reinsert", "Repetitive Insert", ui::use(b.Reinsert, "@n1"));
    win.check("?APB:DefaultPayType", "Remember Pay Type from Previous Invoice", ui::use(b.DefaultPayType, "@n1"));
    win.check("?APB:WarnPrepaid", "Warn of Pre-paid Invoices", ui::use(b.WarnPrepaid, "@n1"));
    // The stored value is the label text itself, so rewording a choice would leave existing
    // batches with a value that is no longer in the list.
    win.dropList("?APB:DefaultDetailType", "Default Detail Type", text(b.DefaultDetailType))
        .items(GENERIC ? std::vector<std::string>{"G/L Account", "Equipment", "Inventory"}
                       : std::vector<std::string>{"Job", "G/L Account", "Equipment", "Inventory"});
    win.group("?JobGroup", "Job Cost");
    win.check("?APB:WarnOverBudget", "Warn of Over Budget Line Items", ui::use(b.WarnOverBudget, "@n1"));
    win.check("?APB:RememberJobID", "Remember Job Number from Previous Invoice", ui::use(b.RememberJobID, "@n1"));
    win.check("?APB:FilterCostCodes", "Filter out Labor codes during Cost Code Budget Lookup ", ui::use(b.FilterCostCodes, "@n1"));
    win.end();
    // the choices side by side, so that the window fits a laptop's screen with its title bar and a panel
    win.option("?APB:DefaultInvoiceType", "Default Invoice Type", text(b.DefaultInvoiceType));
    win.row();
    win.radio("?Type:Trade", "Trade Invoice", "T");
    win.radio("?Type:Sub", "Subcontract Invoice", "S");
    win.radio("?Type:Ret", "Retention Payment Invoice", "R");
    win.end();
    win.end();
    win.check("?APB:Repeating", "Repeating Batch", ui::use(b.Repeating, "@n1"));
    win.check("?APB:ClearInvoiceNumbers", "Clear Invoice Number Field on New Invoices", ui::use(b.ClearInvoiceNumbers, "@n1"));
    win.row("", "Frequency:");
    win.entry("?APB:Frequency", "Days", ui::use(b.Frequency, "@n3b"));
    win.entry("?APB:Frequency2", "Months", ui::use(b.Frequency2, "@n2b"));
    win.end();
    win.option("?APB:FrequencyType", "", ui::use(frequencyType_, "@s1"));
    win.row();
    win.radio("?FrequencyType:Days", "Days", "0");
    win.radio("?FrequencyType:Months", "Months", "1");
    win.end();
    win.end();
    win.entry("?APB:DateLastPosting", "Date of Last Posting:", ui::use(b.DateLastPosting, "@d01b")).readOnly();
    // Closes ?DisableGroup. The override controls and the OK, Cancel and Help buttons sit outside
    // it, so they stay usable when Init disables the group as a whole.
    win.end();
    win.row();
    // The override opens in steps: Init reveals this button for another user's secured batch,
    // pressing it reveals the password field and Go, and unlock() hides all three once it succeeds
    // or the tries run out.
    win.button("?Override", "Override Security Setting").hide();
    win.entry("?EnteredPassword", "Enter System Password:", ui::use(password_, "@s20")).password().width(80).hide();
    win.button("?Go", "Go").hide();
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Override", [this] {
      for (const char* c : {"?EnteredPassword", "?Go"}) win[c].unhide();
      select("?EnteredPassword");
    });
    // A completed password entry counts as pressing Go. The acceptingAll() test keeps the pass
    // that OK makes over all the fields from starting an unlock.
    onAccepted("?EnteredPassword", [this] {
      if (!acceptingAll() && !password_.empty()) press("?Go");
    });
    onAccepted("?Go", [this] {
      if (!acceptingAll()) unlock();
    });
    // The handlers keep a reference to each Account. That holds because accounts() returns a
    // static vector, which outlives this constructor and the window.
    for (const Account& a : accounts()) {
      onAccepted(a.entry, [this, &a] { accountTyped(a, false); });
      onAccepted(a.button, [this, &a] { accountTyped(a, true); });
      onKey(a.entry, ui::F2Key, [this, &a] { press(a.button); });
    }
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      // A new batch starts from an empty record, so that nothing of the batch last held in APB
      // carries over, and then gets its defaults from primeBatch.
      rec_ = APBatchRecord();
      invoices::primeBatch(rec_, GENERIC != 0);
      win.title("Adding a Batch");
    } else {
      // The form edits a copy. It writes the global APB back only after a successful save, so
      // Cancel leaves the caller's record without the edits.
      rec_ = APB;
      read_ = stampOf(APB);   // the batch as its list placed it
      // The Batch ID can be edited, so the old one is kept to find the stored record. Changing 12
      // to 15 hands saveBatch a record with ID 15 and an originalId_ of 12.
      originalId_ = rec_.BatchID;
      win.title(request == ui::ChangeRecord ? "Changing a Batch" : "View Record");
    }
    secure_ = std::to_string(rec_.Secure);
    frequencyType_ = std::to_string(rec_.FrequencyType);
    if (GENERIC) {
      win["?JobGroup"].hide();
      // without job cost a batch holds trade invoices only: the other two say what they need
      for (const char* t : {"?Type:Sub", "?Type:Ret"})
        win[t].disable().tip("Subcontract and retention payment invoices need job cost (Company Settings, Job Cost tab).");
    }
    // Invoices are tied to their batch by this ID, so it can't be changed once the batch holds
    // some.
    if (request == ui::ChangeRecord && invoices::holdsInvoices(rec_.BatchID)) win["?APB:BatchID"].disable();
    // the owner sets the security: for another user's batch it changes only after the override
    const bool owner = rt::upper(rt::clip(rec_.UserID.str())) == rt::upper(rt::clip(UserID.str()));
    if (request != ui::InsertRecord && !owner) win["?LOC:Secure"].disable();
    // This locks the whole form, a wider lock than the Security field alone. A batch can meet the
    // owner test above without meeting this one, and then the rest of the form stays open to other
    // users.
    if (request != ui::InsertRecord && invoices::othersSecureBatch(rec_)) {
      win["?DisableGroup"].disable();
      win["?Override"].unhide();
    }
    if (request == ui::ViewRecord) win["?DisableGroup"].disable();
    for (const Account& a : accounts()) win[a.entry].alert(ui::F2Key);
    return ModuleWindow::Init();
  }
  ui::Level TakeSelected() override {
    // the account list narrows itself to the kind of account the field holds
    for (const Account& a : accounts())
      if (field(a.entry) || field(a.button)) ReportFilter = a.filter;
    return WindowManager::TakeSelected();
  }

 private:
  // Ties an entry, its lookup button, the filter for the account list and the record field
  // together, so that one set of handlers serves both accounts. A further account field needs a
  // row in accounts() and its controls in the constructor.
  struct Account {
    const char* entry;
    const char* button;
    const char* filter;
    // A pointer to a member, not to data: accountTyped applies it to this window's rec_ to reach
    // the actual field.
    rt::String<12> APBatchRecord::*field;
  };
  static const std::vector<Account>& accounts() {
    static const std::vector<Account> a = {
        {"?APB:CheckingAccount", "?CallLookup:Checking", "Checking Accounts", &APBatchRecord::CheckingAccount},
        {"?APB:CreditCardAccount", "?CallLookup:Card", "CreditCardsOnly", &APBatchRecord::CreditCardAccount}};
    return a;
  }

  // A typed account not in the chart of accounts opens the account list, as the lookup button does
  // at once; a cancelled list keeps the focus on the field.
  void accountTyped(const Account& a, bool lookup) {
    if (request == ui::ViewRecord) return;
    auto& value = rec_.*a.field;
    const std::string account = rt::clip(value.str());
    // A typed value needs no list when it is blank or on file, and none may open while OK takes in
    // all the fields. The lookup button skips these tests and opens the list every time.
    if (!lookup && (acceptingAll() || account.empty() || accountOnFile(account))) return;
    GLM.clear();
    // The typed text goes into the global record before the list opens, and the choice comes back
    // through the same record. The filter and the request are globals too, so they must be set
    // before the call.
    GLM.Account = account;
    ReportFilter = a.filter;
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    // On a cancelled list the typed text stays in the field as it was. Only the typed path moves
    // the focus back; after the button there is nothing to correct.
    if (ui::GlobalResponse == ui::RequestCompleted) value = GLM.Account.str();
    else if (!lookup) select(a.entry);
    // The choice was written to the record, not to the control, so the window has to be redrawn to
    // show it.
    win.displayAll();
  }

  void unlock() {
    // A hidden Go button means the override is not on offer or is already settled, so a late key
    // or event does nothing. An empty password is ignored and does not count as a try.
    if (tries_ >= invoices::kPasswordTries || win["?Go"].hidden() || password_.empty()) return;
    // With no system password there is nothing to compare with, so this ends without using up a
    // try.
    if (!invoices::systemPasswordSet()) {
      ui::message("No system password has been set for this company.", "Incorrect Password", ui::Icon::Exclamation);
      return;
    }
    const bool right = invoices::checkSystemPassword(password_);
    // The entry is emptied whether it was right or wrong, in the member and on the screen, so the
    // next try starts blank.
    password_.clear();
    win["?EnteredPassword"].text("");
    if (!right) {
      ++tries_;
      // The count goes up before this test, so the wrong entry that reaches the limit is the one
      // that ends the override. With a limit of 3, the first two would ask again and the third
      // would hide the controls.
      if (tries_ >= invoices::kPasswordTries) {
        ui::message("The system password was entered wrongly " + std::to_string(tries_) +
                        " times.|The security setting cannot be overridden this time.",
                    "Incorrect Password", ui::Icon::Exclamation);
        for (const char* c : {"?Override", "?EnteredPassword", "?Go"}) win[c].hide();
        return;
      }
      ui::message("Please enter the correct System Password.", "Incorrect Password", ui::Icon::Exclamation);
      select("?EnteredPassword");
      return;
    }
    // Remembered for saveBatch, which is told whether the override was given. The Security field
    // needs its own enable below because Init disables it separately from the group.
    unlocked_ = true;
    win["?DisableGroup"].enable();
    win["?LOC:Secure"].enable();
    for (const char* c : {"?Override", "?EnteredPassword", "?Go"}) win[c].hide();
  }

  void ok() {
    // Viewing ends here, before any field is taken in or saved.
    if (request == ui::ViewRecord) {
      close(ui::RequestCompleted);
      return;
    }
    // This must come before the conversions below, since it brings in what is still being typed.
    // If a field refuses its value, the window stays open.
    if (!acceptAll()) return;
    rec_.Secure = uint8_t(std::atoi(secure_.c_str()));
    rec_.FrequencyType = uint8_t(std::atoi(frequencyType_.c_str()));
    // A delete request is only confirmed here: the response is completed and this form writes
    // nothing.
    if (request == ui::DeleteRecord) {
      close(ui::RequestCompleted);
      return;
    }
    WindowPrompts prompts;
    // When the save is refused, the window stays open with the entries intact, and APB and the
    // history copy are left alone.
    if (!invoices::saveBatch(prompts, rec_, request == ui::InsertRecord, unlocked_, originalId_, read_)) return;
    furniture().RememberSaved();   // the history key's copy of the last batch saved
    APB = rec_;
    close(ui::RequestCompleted);
  }

  APBatchRecord rec_;
  uint16_t originalId_ = 0;
  ReadStamp read_;
  std::string secure_, frequencyType_, password_;
  // Counts wrong passwords for this opening of the form.
  int tries_ = 0;
  bool unlocked_ = false;
};

// ---- the batch pick list ---------------------------------------------------------------------------

class BatchPickList : public ModuleWindow<ui::WindowManager> {
 public:
  // The mode decides what Close reports: cancelled when a batch was to be selected, completed when
  // the list was opened for another purpose.
  explicit BatchPickList(int mode) : ModuleWindow("Select an Invoice Batch", "LookupAPBatch") {
    request = mode;
    win.list("?Browse:1");
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    view_.order(APBatchRecord::KeyBatchID);
    src_.order({"APB:BatchID"});
    // Turns the text typed in the list into a key to seek. The buffer is cleared first so that
    // only the ID steers the search; "12" seeks batch 12, and text without leading digits seeks 0.
    src_.locator([this](const std::string& t) {
      buf_.clear();
      buf_.BatchID = uint16_t(std::atoi(t.c_str()));
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("APB:BatchID", "Batch ID", shown([this] { return std::to_string(buf_.BatchID); }), 40, ui::Align::Right);
    brw_->column("APB:Description", "Description", shown([this] { return buf_.Description.str(); }), 100);
    brw_->column("", "Invoices", shown([this] { return std::to_string(count_); }), 50, ui::Align::Right);
    brw_->locator(nullptr);
    brw_->selectButton(win["?Select"]);
    brw_->headerSort();
    // Batches that hold invoices stand out in bold. count_ belongs to the row being built at this
    // moment, as CountingSource sets it just before handing the row on.
    brw_->onRow([this](ui::Row& row) {
      if (count_)
        for (auto& c : row.cells) c.weight = 700;
    });
    brw_->onPage(greenBar);
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
  }
  uint16_t chosen() const { return buf_.BatchID; }

 private:
  // The order of these members matters, as each is built from those above it: the access from the
  // buffer, the view from the access, the source from all of them and count_. The browse comes
  // last, so it is destroyed before the source it reads.
  db::Buffer<APBatchRecord> buf_{"APBatch"};
  db::Access<APBatchRecord> acc_{buf_};
  db::View view_{acc_};
  // the count of the row being built: the batch's invoices by a range read of their key
  class CountingSource : public ui::ViewSource {
   public:
    CountingSource(db::View& v, db::AccessBase& a, db::Buffer<APBatchRecord>& b, uint32_t& count)
        : ViewSource(v, a), b_(b), count_(count) {}
    // Wraps the caller's callback so that each record gets its count before the row is built, and
    // passes the callback's answer back unchanged. The price is an extra key read for each record
    // passed on.
    void read(const ui::Pos* from, bool forward, bool inclusive, const std::function<bool(const ui::Pos&)>& each) override {
      ViewSource::read(from, forward, inclusive, [&](const ui::Pos& p) {
        count_ = invoices::invoiceCount(b_.BatchID);
        return each(p);
      });
    }

   private:
    db::Buffer<APBatchRecord>& b_;
    uint32_t& count_;
  };
  uint32_t count_ = 0;
  CountingSource src_{view_, acc_, buf_, count_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- the invoice type chooser ----------------------------------------------------------------------

class TypeChooser : public ModuleWindow<ui::WindowManager> {
 public:
  TypeChooser() : ModuleWindow("Invoice Type", "SelectTradeSub") {
    win.button("?Trade", "&Trade Invoice");
    win.button("?Subcontract", "&Subcontract Invoice");
    win.button("?Retention", "&Retention Payment Invoice");
    // The trade answer also empties ReportFilter, which the other two leave as it is.
    onAccepted("?Trade", [this] {
      ReportFilter = "";
      answer("T");
    });
    onAccepted("?Subcontract", [this] { answer("S"); });
    onAccepted("?Retention", [this] { answer("R"); });
    onKey("", ui::EscKey, [this] { answer(""); });
    // The arrows go round in a ring. Up adds 2 rather than subtracting 1, which keeps the index
    // from going negative: from Trade (0) it gives 2, Retention, and Down from Retention gives 3 %
    // 3 = 0, Trade. The handlers copy this local array, so they may outlive the constructor.
    const char* order[] = {"?Trade", "?Subcontract", "?Retention"};
    for (int i = 0; i < 3; ++i) {
      onKey(order[i], ui::UpKey, [this, order, i] { select(order[(i + 2) % 3]); });
      onKey(order[i], ui::DownKey, [this, order, i] { select(order[(i + 1) % 3]); });
      // Enter takes the button with the focus, so the batch's default type is one key away
      onKey(order[i], ui::EnterKey, [this, order, i] { press(order[i]); });
    }
  }
  ui::Level Init() override {
    // Emptied at the start, so a window left without an answer does not leave the type of an
    // earlier invoice behind.
    InvoiceMOD().InvoiceType = "";
    win.alert(ui::EscKey);
    for (const char* b : {"?Trade", "?Subcontract", "?Retention"}) {
      win[b].alert(ui::UpKey);
      win[b].alert(ui::DownKey);
      win[b].alert(ui::EnterKey);
    }
    return ModuleWindow::Init();
  }
  ui::Level TakeWindowEvent() override {
    // The focus is set once the window is open. A default other than "S" or "R", an empty one
    // included, falls to the Trade button.
    if (event() == ui::Event::OpenWindow) {
      const std::string d = InvoiceMOD().DefaultInvoiceType.str();
      select(d == "S" ? "?Subcontract" : d == "R" ? "?Retention" : "?Trade");
    }
    return WindowManager::TakeWindowEvent();
  }

 private:
  // The type travels through the module's data and the response says whether there is one: an
  // empty string closes as cancelled, any letter as completed.
  void answer(const char* t) {
    InvoiceMOD().InvoiceType = t;
    close(*t ? ui::RequestCompleted : ui::RequestCancelled);
  }
};

// ---- the invoice date change -----------------------------------------------------------------------

// Kept while the module is loaded: the last settings are offered again.
invoices::DateChange& lastDateChange() {
  // Returned by reference, so ok() can assign to it. Each thread has its own copy.
  thread_local invoices::DateChange d;
  return d;
}

// Works on s_, a copy of the remembered settings. The two check boxes and the type are edited in
// members of their own, because the controls need other types than the settings use; Init spreads
// the settings out and ok() gathers them again.
class DateChangeWindow : public ModuleWindow<ui::WindowManager> {
 public:
  DateChangeWindow() : ModuleWindow("Invoice Date Change", "DateChangeLimits") {
    auto& d = s_;
    win.check("?SelVend", "Select Vendors", ui::use(selVend_, "@n1"));
    win.group("?VendorGroup", "Vendor ID");
    win.row("", "from");
    win.entry("?FirstVendor", "", ui::use(d.firstVendor, "@s10"));
    win.button("?LookupFirstVendor", "...", "Select a vendor");
    win.end();
    win.row("", "to");
    win.entry("?LastVendor", "", ui::use(d.lastVendor, "@s10"));
    win.button("?LookupLastVendor", "...", "Select a vendor");
    win.end();
    win.end();
    win.check("?SelDate", "Select Dates", ui::use(selDate_, "@n1"));
    win.group("?DateGroup", "Invoice Date");
    win.row("", "from");
    win.entry("?FirstDate", "", ui::use(d.firstDate, "@d01b"));
    win.button("?CalendarFirst", "...", "Select a date");
    win.end();
    win.row("", "to");
    win.entry("?LastDate", "", ui::use(d.lastDate, "@d01b"));
    win.button("?CalendarLast", "...", "Select a date");
    win.end();
    win.end();
    win.option("?ChangeType", "Type of Date Change", ui::use(type_, "@s1"));
    win.radio("?ChangeType:A", "Add a number of days to each invoice date", "A");
    win.radio("?ChangeType:C", "Change to a specific date", "C");
    win.radio("?ChangeType:M", "Add a number of months to each invoice date", "M");
    win.end();
    // One row serves both the days and the months: the number goes into d.days either way, and
    // display() changes the prompt to suit the type.
    win.row("?DaysRow");
    win.prompt("?DaysPrompt", "Number of Days to add");
    win.entry("?Days", "", ui::use(d.days, "@n-7b"));
    win.end();
    win.row("?NewDateRow", "Change all invoice dates to");
    win.entry("?NewDate", "", ui::use(d.newDate, "@d01b"));
    win.button("?CalendarNew", "...", "Select a date");
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    // These three only change which controls can be used, so each just has display() work that out
    // again from the current values.
    onAccepted("?SelVend", [this] { display(); });
    onAccepted("?SelDate", [this] { display(); });
    onAccepted("?ChangeType", [this] { display(); });
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?LookupFirstVendor", [this] { pickVendor("?FirstVendor", s_.firstVendor); });
    onAccepted("?LookupLastVendor", [this] { pickVendor("?LastVendor", s_.lastVendor); });
    onAccepted("?FirstVendor", [this] { checkVendor("?FirstVendor", s_.firstVendor); });
    onAccepted("?LastVendor", [this] { checkVendor("?LastVendor", s_.lastVendor); });
    onAccepted("?CalendarFirst", [this] { pickDate("?FirstDate", s_.firstDate); });
    onAccepted("?CalendarLast", [this] { pickDate("?LastDate", s_.lastDate); });
    onAccepted("?CalendarNew", [this] { pickDate("?NewDate", s_.newDate); });
    for (const char* e : {"?FirstVendor", "?LastVendor", "?FirstDate", "?LastDate", "?NewDate"})
      onKey(e, ui::F2Key, [this, e] {
        // Made a string so that the comparisons below look at the text; comparing the plain
        // pointers would compare addresses.
        const std::string eq = e;
        press(eq == "?FirstVendor" ? "?LookupFirstVendor" : eq == "?LastVendor" ? "?LookupLastVendor"
              : eq == "?FirstDate" ? "?CalendarFirst" : eq == "?LastDate" ? "?CalendarLast" : "?CalendarNew");
      });
  }
  ui::Level Init() override {
    for (const char* e : {"?FirstVendor", "?LastVendor", "?FirstDate", "?LastDate", "?NewDate"}) win[e].alert(ui::F2Key);
    // The settings must be loaded before the members below are taken from them, and display()
    // comes after both because it reads those members.
    s_ = lastDateChange();
    selVend_ = s_.selectVendors;
    selDate_ = s_.selectDates;
    type_ = std::string(1, s_.type);
    display();
    return ModuleWindow::Init();
  }
  // Offers a likely value as a field gets the focus. The dates are filled only when empty, while
  // the last vendor takes the first vendor's ID each time, giving a range of one vendor to widen
  // as needed.
  ui::Level TakeSelected() override {
    if (field("?LastVendor")) {
      s_.lastVendor = s_.firstVendor;
      win["?LastVendor"].text(s_.lastVendor);
    } else if (field("?FirstDate") && !s_.firstDate) {
      s_.firstDate = rt::today();
      win["?FirstDate"].text(rt::Picture("@d01b").format(static_cast<long long>(s_.firstDate)));
    } else if (field("?LastDate") && !s_.lastDate) {
      s_.lastDate = s_.firstDate;
      win["?LastDate"].text(rt::Picture("@d01b").format(static_cast<long long>(s_.lastDate)));
    } else if (field("?NewDate") && !s_.newDate) {
      s_.newDate = rt::today();
      win["?NewDate"].text(rt::Picture("@d01b").format(static_cast<long long>(s_.newDate)));
    }
    return WindowManager::TakeSelected();
  }

 private:
  // A typed vendor that does not exist opens the vendor list; a cancelled list keeps the focus here.
  void checkVendor(const char* eq, std::string& value) {
    if (acceptingAll() || rt::clip(value).empty()) return;
    // Reads the leading digits, and a vendor found is written back in plain form: "0012" becomes
    // "12". Text without digits gives 0, which goes through the same look-up.
    const uint32_t id = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
    if (vendorOnFile(id)) {
      value = std::to_string(id);
      win[eq].text(value);
      return;
    }
    if (!pickVendor(eq, value)) select(eq);
  }
  // Returns true only when a vendor was picked; otherwise the value and the field stay as they
  // were. The choice comes back through the global APV record.
  bool pickVendor(const char* eq, std::string& value) {
    APV.clear();
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (GlobalResponse != ui::RequestCompleted) return false;
    value = std::to_string(APV.VendorID);
    win[eq].text(value);
    return true;
  }
  void pickDate(const char* eq, int32_t& value) {
    // The calendar opens on the current date of the field, or on today when it is empty. A result
    // of 0 means no choice and leaves the field alone.
    if (int chosen = ui::calendar(value ? value : rt::today())) {
      value = chosen;
      win[eq].text(rt::Picture("@d01b").format(static_cast<long long>(value)));
    }
  }

  // Must run after each change of the check boxes or the type. The range fields are disabled but
  // keep their values; the days row and the new date row replace each other, so just one of them
  // shows.
  void display() {
    for (const char* c : {"?FirstVendor", "?LastVendor", "?LookupFirstVendor", "?LookupLastVendor"}) win[c].disable(!selVend_);
    for (const char* c : {"?FirstDate", "?LastDate", "?CalendarFirst", "?CalendarLast"}) win[c].disable(!selDate_);
    const bool specific = type_ == "C";
    win["?DaysRow"].hide(specific);
    win["?NewDateRow"].hide(!specific);
    win["?DaysPrompt"].text(type_ == "M" ? "Number of Months to add" : "Number of Days to add");
  }
  void ok() {
    if (!acceptAll()) return;
    s_.selectVendors = selVend_;
    s_.selectDates = selDate_;
    // With no type chosen, adding days is assumed, which also avoids reading the first letter of
    // an empty string.
    s_.type = type_.empty() ? 'A' : type_[0];
    // Stored before the change is tried, so the settings are offered again even if the change is
    // refused.
    lastDateChange() = s_;
    WindowPrompts prompts;
    const int n = invoices::changeInvoiceDates(prompts, invoices::taggedBatches(), s_);
    // A negative result means the change was not carried out, and the window stays open, with the
    // focus on the new date if that is what is missing. Zero is a normal end in which no invoice
    // matched.
    if (n < 0) {
      if (s_.type == 'C' && !s_.newDate) select("?NewDate");
      return;
    }
    ui::message(n ? "The invoice dates in the tagged batches have been modified."
                  : "No invoice in the tagged batches matched the selection; no date was changed.",
                "Process Complete", ui::Icon::Information);
    close(ui::RequestCompleted);
  }
  invoices::DateChange s_;
  uint8_t selVend_ = 0, selDate_ = 0;
  std::string type_ = "A";
};

}  // namespace

void UpdateAPBatch() {
  const int req = takeRequest();
  // A request of 0, when the caller set none, is treated as a change to the batch in APB.
  BatchForm w(req ? req : ui::ChangeRecord);
  giveResponse(w.Run());
}

void LookupAPBatch() {
  const int mode = takeRequest();
  BatchPickList w(mode);
  int r = w.Run();
  // The list reads into its own buffer, so the chosen batch is loaded into the global APB here. If
  // that fails, say because the batch is gone by now, the answer becomes cancelled, and the caller
  // won't go on with a batch that was not loaded.
  if (mode == ui::SelectRecord && r == ui::RequestCompleted && !invoices::loadBatch(w.chosen(), APB)) r = ui::RequestCancelled;
  giveResponse(r);
}

void SelectTradeSub() {
  takeRequest();
  TypeChooser w;
  // The response tells only whether a type was chosen; the caller finds the type itself in the
  // module's InvoiceType.
  giveResponse(w.Run());
}

void DateChangeLimits() {
  takeRequest();
  DateChangeWindow w;
  giveResponse(w.Run());
}

TWKAP_EXPORT("", 0, "Select an Invoice Batch", LookupAPBatch);

}  // namespace twkap
