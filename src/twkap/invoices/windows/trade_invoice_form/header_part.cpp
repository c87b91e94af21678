// The trade invoice form's header group: the invoice number (warned when the vendor has it
// already), the default job, the payables account, the pay type with its check number, account and
// paid date, the instant check, the dates, the hold and the description.
#include "rt/datetime.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/vendors/windows/vendor_windows.h"

namespace twkap::trade_invoice_form {
namespace {

// Puts the invoice's header entries on the trade invoice form and keeps dependent values in step
// with what is typed. Build ties the entries to the invoice record in form.e_ and to a few fields
// of the form, Wire attaches the handlers, and Open and Opened settle what is hidden and which
// keys work. The handlers change that shared record and then redraw, so the order inside each
// matters. The pay type drives the most: it fills the account, check number and paid date, then
// decides which fields show. Printing an instant check passes through a chain of tests before the
// invoice is stored.
class HeaderPart : public TradePart {
 public:
  using TradePart::TradePart;

  // Entries are tied to the record's own fields, so handlers read and write form.e_.inv rather
  // than asking the window. The job name, account name and pay type choice are fields of the form
  // instead. The "?" names are the keys by which Wire, Opened and the show methods find these
  // controls, so a renamed control must change there too.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    win.group("?HeaderGroup", "Invoice Header Information");
    win.row();
    win.entry("?APIB:PurchaseOrderID", "PO Number", text(i.PurchaseOrderID)).upper();
    win.button("?CALLLOOKUP:4", "...", "Select a purchase order");
    win.entry("?APIB:InvoiceNo", "Inv. Number", text(i.InvoiceNo));
    win.end();
    // The row has a name so that Open can hide the job entry, its button and the job name
    // together.
    win.row("?JOBGROUP");
    win.entry("?APIB:JobID", "Default Job", text(i.JobID)).upper();
    win.button("?CALLLOOKUP:JOB", "...", "Select a job");
    win.string("?LOC:JobName", ui::use(form.jobName_, "@s50"));
    win.end();
    win.row();
    win.entry("?APIB:APAccount", "AP Account", text(i.APAccount));
    win.button("?CALLLOOKUP:AP", "...", "Select an account");
    win.end();
    win.row();
    payTypeChoice(win, form.payType_);
    win.group("?DateGroup", "");
    dateWithCalendar(win, "", "Invoice Date", "?APIB:InvoiceDate", ui::use(i.InvoiceDate, "@d2b"), "?POPCALENDAR",
                     "?RequiredInvoiceDate");
    dateWithCalendar(win, "?DueDateRow", "Due Date", "?APIB:DueDate", ui::use(i.DueDate, "@d2b"), "?POPCALENDAR:2");
    dateWithCalendar(win, "?PaidDateRow", "Paid Date", "?APIB:PaidDate", ui::use(i.PaidDate, "@d2b"), "?POPCALENDAR:3");
    win.end();
    win.end();
    win.row();
    win.entry("?APIB:CheckNo", "Check No.", text(i.CheckNo));
    win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number");
    win.button("?PRINTCHECK", "Print Check");
    win.end();
    // the account's name on a row of its own, whole
    win.row();
    win.entry("?APIB:CheckingAccount", "Checking Acct", text(i.CheckingAccount));
    win.button("?CALLLOOKUP:3", "...", "Select an account");
    win.string("?LOC:AccountDesc", ui::use(form.accountDesc_, "@s30"));
    win.end();
    holdAndDescription(win, i);
    win.end();
  }

  // The two hooks let code outside this class rerun the pay defaults and the pay field display
  // without knowing the class.
  void Wire() override {
    form.hooks.showPayFields = [this] { showPayFields(); };
    form.hooks.applyPayDefaults = [this] { applyPayDefaults(); };
    APInvBRecord& i = form.e_.inv;
    onAccepted("?APIB:InvoiceNo", [this] { invoiceNumberTyped(); });
    onAccepted("?APIB:JobID", [this] { jobTyped(false); });
    onAccepted("?CALLLOOKUP:JOB", [this] { jobTyped(true); });
    // The capture of i refers to the record inside form.e_, not to a local copy, so the handler
    // sees current values as long as form.e_ stays where it is.
    onAccepted("?APIB:APAccount", [this, &i] { accountTyped(i.APAccount, "?APIB:APAccount", false); });
    onAccepted("?CALLLOOKUP:AP", [this, &i] { accountTyped(i.APAccount, "?APIB:APAccount", true); });
    onAccepted("?APIB:CheckingAccount", [this, &i] { accountTyped(i.CheckingAccount, "?APIB:CheckingAccount", false); });
    onAccepted("?CALLLOOKUP:3", [this, &i] { accountTyped(i.CheckingAccount, "?APIB:CheckingAccount", true); });
    // F2 in an entry presses its lookup
    for (const auto& [entry, button] : kLookups) onKey(entry, ui::F2Key, [this, b = button] { press(b); });
    onAccepted("?APIB:Description", [this] { descriptionChanged(); });
    // the calendars; a date picked for the invoice date runs that date's handling
    const std::pair<const char*, int32_t APInvBRecord::*> calendars[] = {{"?POPCALENDAR", &APInvBRecord::InvoiceDate},
                                                                         {"?POPCALENDAR:2", &APInvBRecord::DueDate},
                                                                         {"?POPCALENDAR:3", &APInvBRecord::PaidDate}};
    // The button's name is copied into a std::string so that the comparison in the handler is by
    // text; two const char pointers would compare addresses. The date is a member pointer, applied
    // to the record at the time of the click.
    for (const auto& [button, date] : calendars)
      onAccepted(button, [this, b = std::string(button), date = date] {
        if (viewOnly() || !pickDate(form.e_.inv.*date)) return;
        win.displayAll();
        // Pressing the entry runs invoiceDateChanged, just as typing a date does. The due and paid
        // dates have nothing computed from them here, so a redraw is enough for those.
        if (b == "?POPCALENDAR") press("?APIB:InvoiceDate");
      });
    for (const char* p : {"?PayOpen", "?PayHand", "?PayCard", "?APIB:PrePaid"}) onAccepted(p, [this] { payTypeChanged(); });
    onAccepted("?APIB:InvoiceDate", [this] { invoiceDateChanged(); });
    onAccepted("?APIB:HoldPayment", [this] { showPayFields(); });
    onAccepted("?PRINTCHECK", [this] { printCheck(); });
    onAccepted("?CALLLOOKUP:CHECKNO", [this] { assignNextCheckNumber(form, form.e_.inv, "?APIB:CheckNo"); });
    onAccepted("?APIB:CheckNo", [this] {
      if (!acceptingAll()) refusePostedCheckNumber(form, form.e_.inv, "?APIB:CheckNo");
    });
  }

  void Open() override {
    if (GENERIC) win["?JOBGROUP"].hide();
    if (!instantCheckRight()) win["?PRINTCHECK"].hide();
  }

  // The F2 alerts set here pair with the onKey handlers from Wire. showPayFields runs at the end
  // so that the window starts out matching the pay type already on the record.
  void Opened() override {
    for (const auto& l : kLookups) win[l.first].alert(ui::F2Key);
    form.furniture().SetCalendarButton("?APIB:InvoiceDate", "?POPCALENDAR");
    form.furniture().SetCalendarButton("?APIB:DueDate", "?POPCALENDAR:2");
    form.furniture().SetCalendarButton("?APIB:PaidDate", "?POPCALENDAR:3");
    showPayFields();
  }

 private:
  // Each pair is an entry and the button F2 presses for it. Wire and Opened both walk this table,
  // so a new row gets its key handler and its alert together.
  static constexpr std::pair<const char*, const char*> kLookups[] = {
      {"?APIB:JobID", "?CALLLOOKUP:JOB"}, {"?APIB:APAccount", "?CALLLOOKUP:AP"}, {"?APIB:CheckingAccount", "?CALLLOOKUP:3"}};

  bool instantCheckRight() const { return userMayPrintInstantChecks(UserID.str()); }

  // ---- job and accounts: a value not on file opens its lookup
  template <std::size_t N>
  void accountTyped(rt::String<N>& field, const char* eq, bool lookup) {
    // Typing and the lookup button share this path. The text is put in ledger form first, because
    // the name is looked up by the formatted account.
    if (acceptingAll() || viewOnly()) return;
    field = EDITACCOUNTNUM(field.str());   // as the chart of accounts writes it
    const std::string account = rt::clip(field.str());
    auto name = ledgerAccountName(account);
    // A typed account that is found skips the browse, and so does a blank one, which just leaves
    // the name empty. The button opens the browse whatever the entry holds.
    if (lookup || (!account.empty() && !name)) {
      // GLM and the two ui globals carry the exchange: the account goes in as the starting point,
      // and after a completed request GLM holds the chosen record.
      GLM.clear();
      GLM.Account = account;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        select(eq);
        return;
      }
      field = GLM.Account;
      name = ledgerAccountName(rt::clip(GLM.Account.str()));
    }
    // The payables account has no name on the window, so only the checking account updates the
    // description.
    if (std::string(eq) == "?APIB:CheckingAccount") form.accountDesc_ = name.value_or("");
    win.displayAll();
  }

  // A line's description follows the header's only while the two are the same. If the header goes
  // from "Rent" to "Rent May", lines reading "Rent" change and a line reading "Deposit" keeps its
  // own text.
  void descriptionChanged() {
    if (acceptingAll()) return;
    const std::string now = form.e_.inv.Description.str();
    if (now == form.savedDescription_) return;
    bool any = false;
    for (auto& l : form.e_.lines)
      if (l.Description.str() == form.savedDescription_) l.Description = now, any = true;
    // Updated after the loop, which needs the old text to recognise the lines that follow the
    // header.
    form.savedDescription_ = now;
    if (any) form.refresh();
  }

  void invoiceNumberTyped() {
    if (acceptingAll() || viewOnly() || !readCompanySettings().CheckDuplicateInvoices) return;
    const auto d = duplicateInvoiceNumber(form.e_.inv.VendorID, form.e_.inv.InvoiceNo.str(), form.e_.inv.InvoiceID);
    if (!d) return;
    if (GLO.AudibleBeeps) ui::beep();
    // Yes accepts the duplicate and moves on to the job. No and View both end with the cursor back
    // in the number; answer 3 can come only for a posted duplicate, since View is offered only
    // then.
    const int a = ui::message(duplicateInvoiceText(*d), "Duplicate Invoice Warning", ui::Icon::Exclamation,
                              d->posted ? "&Yes|&No|&View" : "&Yes|&No", 2);   // Enter keeps no duplicate
    if (a == 1) return select("?APIB:JobID");
    if (a == 3) {
      // The invoice is handed to the viewer through the globals API and DecimalVariable, so both
      // must be set before the call.
      API = d->invoice;
      DecimalVariable = int(d->invoice.InvoiceID);
      OVVIEWAPINV();
    }
    select("?APIB:InvoiceNo");
  }

  // Typed text is first resolved by chooseJob, while the button goes straight to the browse. Both
  // then meet at the same acceptance test, and only an accepted job reaches the named records and
  // shows its notes. A blank typed job is allowed and clears the name.
  void jobTyped(bool lookup) {
    if (acceptingAll() || viewOnly()) return;
    std::string job = rt::clip(form.e_.inv.JobID.str());
    if (!lookup && job.empty()) {
      form.jobName_.clear();
      win.displayAll();
      return;
    }
    if (!lookup) {
      // a job number, or part of a job's name: the one job that matches, or the one picked
      job = chooseJob(job);
      if (job.empty()) {
        select("?APIB:JobID");
        return;
      }
      form.e_.inv.JobID = job;
    }
    form.jobName_ = jobName(job);
    if (lookup || !jobOnFile(job)) {
      JCH.clear();
      JCH.JobID = job;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEJCHEADER();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        if (!jobOnFile(form.e_.inv.JobID.str())) form.e_.inv.JobID = std::string(), form.jobName_.clear();   // nothing not on file is kept
        select("?APIB:JobID");
        win.displayAll();
        return;
      }
      form.e_.inv.JobID = JCH.JobID;
      form.jobName_ = rt::clip(JCH.JobName.str());
    }
    // closed and inactive jobs are refused; the job's important notes pop up
    std::string checked = form.e_.inv.JobID.str();
    WindowPrompts prompts;
    // On refusal the invoice takes back whatever jobAccepted leaves in checked, and the return
    // keeps a refused job out of the named records below.
    if (!jobAccepted(prompts, checked, JobUse::Invoice)) {
      form.e_.inv.JobID = checked;
      form.jobName_.clear();
      win.displayAll();
      select("?APIB:JobID");
      return;
    }
    NamedRecords named;   // the job as chosen here is the one the invoice is saved for
    named.job(form.e_.inv.JobID.str(), "");
    readNamed(named, form.e_.read);
    invoices::showImportantNotes(prompts, NoteKind::Job, checked);
    win.displayAll();
  }

  void invoiceDateChanged() {
    if (acceptingAll()) return;
    APInvBRecord& i = form.e_.inv;
    // An empty date becomes today before anything else, because the remembered date, the due date,
    // the discount expiry and the paid date are all taken from it.
    if (i.InvoiceDate <= 0) i.InvoiceDate = rt::today();
    InvoiceMOD().LastInvoiceDate = i.InvoiceDate;   // the date the next new invoice proposes
    APVendorRecord v;
    // Both dates depend on the vendor's terms; without a readable vendor they stay as they are.
    if (readVendor(i.VendorID, v)) {
      setDueDate(i, v);
      setDiscountExpiry(i, v);
    }
    if (std::atoi(form.payType_.c_str()) != 0) i.PaidDate = i.InvoiceDate;   // a paid invoice is paid on its date
    win.displayAll();
  }

  // The tests run in order and each stops at the first thing missing, putting the cursor in that
  // entry: vendor, invoice number, check number, checking account. Then come the refusals, the
  // confirmation and the print itself.
  void printCheck() {
    if (viewOnly()) return;
    if (form.e_.inv.VendorID == 0 || form.e_.inv.VendorID == kNoSuchVendor) return select("?ENTEREDVENDOR");
    SystemsRecord sys = readCompanySettings();
    if (rt::clip(form.e_.inv.InvoiceNo.str()).empty() && sys.AskInvoiceNumber) {
      // Yes goes back to the entry. No continues for this check only, and Don't Ask continues
      // after stopAskingInvoiceNumber.
      const int a = ui::message("No invoice number has been entered.  Do you wish to enter one?", "Missing Invoice Number",
                                ui::Icon::Question, "&Yes|&No|&Don't Ask");
      if (a == 1) return select("?APIB:InvoiceNo");
      WindowPrompts prompts;
      if (a == 3) stopAskingInvoiceNumber(prompts, sys);
    }
    if (rt::clip(form.e_.inv.CheckNo.str()).empty()) return select("?APIB:CheckNo");
    if (rt::clip(form.e_.inv.CheckingAccount.str()).empty()) return select("?APIB:CheckingAccount");
    std::string title;
    // An empty text means the check may be printed. The call also fills title, which serves as the
    // message's heading and decides the beep.
    const std::string refusal =
        instantCheckRefusal(form.e_.inv, !form.e_.lines.empty(), InvoiceMOD().ReconcilePO != 0, instantCheckRight(), title);
    if (!refusal.empty()) {
      if (GLO.AudibleBeeps && title == "No Amount Entered") ui::beep();   // the one refusal that beeps
      ui::message(refusal, title, ui::Icon::Exclamation);
      return;
    }
    // A count of 0 asks the plain question; any other count, say 2, asks the reprint question with
    // that count in words. Both default to No, so Enter prints nothing.
    const int printed = form.e_.inv.InstantChecksPrinted;
    const bool yes =
        printed == 0
            ? ui::message("This will print a check in the amount shown at|the bottom of the screen.  Before printing the|"
                          "check, make sure all information on the screen|is correct.||Are you sure you wish to print the check now?",
                          "Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1
            : ui::message("This check has already been generated " + timesInWords(printed) + ".|" +
                              "If you choose to reprint this check, be sure to |void the existing check.||" +
                              "Are you sure you wish to reprint the check?",
                          "Re-Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1;
    if (!yes) return;
    WindowPrompts prompts;
    // The callbacks below let runInstantCheck store and redraw without knowing the form. They
    // refer to locals of this method, so they must not be kept after it returns.
    InstantCheckForm check;
    check.vendorName = form.shownVendor_.name;
    check.store = [this] {
      // the missing invoice number was asked above: No goes on to the check
      if (!form.store(false)) return false;
      // The invoice is on file once the store succeeds, so the form goes on as a change rather
      // than an insert.
      form.request = ui::ChangeRecord;
      return true;
    };
    check.storeCount = [this, &prompts] { storeTradeEntry(prompts, form.e_); };
    check.shown = [this] {
      form.showProofReference();
      win.displayAll();
    };
    runInstantCheck(prompts, form.e_.inv, check);
  }

  void payTypeChanged() {
    // The choice is held as text and the record as a number: "2" becomes 2. It must be set first,
    // since the defaults and the field display both read PrePaid.
    form.e_.inv.PrePaid = uint8_t(std::atoi(form.payType_.c_str()));
    if (!acceptingAll()) applyPayDefaults();
    showPayFields();
    win.displayAll();
  }

  // PrePaid 0 is an open invoice and loses its payment details, 1 is a hand check and 2 is a card.
  // The word "Card" in the check number marks a card payment, which is how a change of type is
  // noticed.
  void applyPayDefaults() {
    APInvBRecord& i = form.e_.inv;
    if (i.PrePaid == 0) {
      i.CheckingAccount = "";
      i.CheckNo = "";
      i.PaidDate = 0;
    } else if (i.PrePaid == 1) {
      // The account is replaced only when coming from a card or when blank, so one already chosen
      // for a check survives. The batch's account comes first, then the company default.
      if (rt::clip(i.CheckNo.str()) == "Card" || rt::clip(i.CheckingAccount.str()).empty()) {
        i.CheckingAccount = rt::clip(form.batch_.CheckingAccount.str()).empty() ? form.sys_.DefaultCheckingAccount : form.batch_.CheckingAccount;
        if (rt::clip(i.CheckNo.str()) == "Card") i.CheckNo = "";
      }
    } else if (i.PrePaid == 2 && rt::clip(i.CheckNo.str()) != "Card") {
      // Reached only while the check number isn't yet "Card", so running the defaults again
      // doesn't replace a card account picked since. If cardAccountFor finds none, the account is
      // left blank.
      APVendorRecord v;
      const std::string vendorCard = readVendor(i.VendorID, v) ? v.DefaultCreditCard.str() : std::string();
      i.CheckingAccount = cardAccountFor(i.CheckingAccount.str(), form.batch_.CreditCardAccount.str(), vendorCard).value_or("");
      i.CheckNo = "Card";
    }
    // An existing paid date is kept. Going from open to paid takes the invoice date, because the
    // open case set the paid date to 0.
    if (i.PrePaid && i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
    form.accountDesc_ = i.PrePaid ? ledgerAccountName(rt::clip(i.CheckingAccount.str())).value_or("") : "";
  }

  // Reads the record and changes only the window, so it can be run again after any change to the
  // pay type or the hold.
  void showPayFields() {
    const bool paid = form.e_.inv.PrePaid != 0;
    for (const char* c : {"?PaidDateRow", "?APIB:PaidDate", "?POPCALENDAR:3", "?APIB:CheckNo", "?APIB:CheckingAccount",
                          "?CALLLOOKUP:CHECKNO", "?CALLLOOKUP:3", "?LOC:AccountDesc"})
      paid ? win[c].unhide() : win[c].hide();
    // Must follow the loop above, which has just unhidden this button for every paid invoice.
    if (form.e_.inv.PrePaid == 2) win["?CALLLOOKUP:CHECKNO"].hide();   // a card payment has no check number to take
    setEntryPrompt(form, "?APIB:CheckNo", form.e_.inv.PrePaid == 2 ? "Pay Type" : "Check No.");
    setEntryPrompt(form, "?APIB:CheckingAccount", form.e_.inv.PrePaid == 2 ? "Card Acct" : "Checking Acct");
    // an invoice paid at entry has no due date and is not held
    for (const char* c : {"?DueDateRow", "?APIB:DueDate", "?POPCALENDAR:2", "?APIB:HoldPayment"})
      paid ? win[c].hide() : win[c].unhide();
    form.e_.inv.HoldPayment && !paid ? win["?APIB:HoldReason"].unhide() : win["?APIB:HoldReason"].hide();
    // The right is tested again here although Open has hidden the button, because otherwise
    // choosing a hand check would bring it back.
    if (!instantCheckRight() || form.e_.inv.PrePaid != 1) win["?PRINTCHECK"].hide();
    else win["?PRINTCHECK"].unhide();
  }
};

}  // namespace

// The class is local to this source file, so the form can get the part only through this function
// and handles it as a FramePart.
std::unique_ptr<FramePart> makeHeaderPart(TradeInvoiceForm& f) { return std::make_unique<HeaderPart>(f); }

}  // namespace twkap::trade_invoice_form
