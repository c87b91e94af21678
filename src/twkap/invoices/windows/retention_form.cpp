// "Retention Payment Invoice Entry": a subcontractor bills the retention held on its posted
// invoices of one contract; the release lines spread the amount over those invoices.
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/services.h"

namespace twkap {

namespace {

using vendor_ui::text;
namespace inv = invoices;

// The numeric picture pads to a fixed width, so the leading blanks are removed and then the
// trailing ones, and the right-aligned columns do the lining up: 1250 is shown as 1,250.00.
std::string money(const rt::Decimal& v) { return rt::clip(rt::left(rt::format(v, "n-15.2"))); }

// One note of a batch invoice (owned through "APInvB" and the invoice id).
class InvoiceNoteForm : public ModuleWindow<ui::WindowManager> {
 public:
  // The controls are bound to the caller's record through note_, so typing changes that record
  // directly and it must outlive the form. Nothing is written to the Notes file here: the caller
  // saves the record when Run returns RequestCompleted, and passes a copy if a cancelled edit is
  // to leave the original alone.
  InvoiceNoteForm(NotesRecord& note, bool insert) : ModuleWindow(insert ? "Adding a Note" : "Changing a Note", "UpdateNotes"), note_(note) {
    win.entry("?NOTE:Date", "Date", ui::use(note_.Date, "@d2b"));
    win.entry("?NOTE:Heading", "Subject", text(note_.Heading));
    win.text("?NOTE:Note", "Note", text(note_.Note));
    win.check("?NOTE:RemindType", "Reminder", ui::use(note_.RemindType, "@n1"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      if (acceptAll()) close(ui::RequestCompleted);
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign) Open();
    return l;
  }

 private:
  NotesRecord& note_;
};

// Edits one APInvB record, held in inv_, with its release lines beside it in lines_. Accepting a
// cost code or change order goes through rebuild(), which offers the whole remaining retention as
// the amount. A typed amount or an apportion button spreads amount_ over the lines, while an edit
// in the list changes one line alone. Once lines have changed, refresh() brings the sums, the list
// and the net amount into step. The invoice and its lines are stored only in ok(), but notes and
// attachments are written as soon as they are added, under the invoice id.
class RetentionForm : public ModuleWindow<ui::WindowManager> {
 public:
  // The controls are bound to the fields of inv_ here, before any record is loaded; Init later
  // assigns into that same object, so the bindings still hold. Order matters: the controls must
  // exist before the browses look them up by name, and the browses must exist before Init loads
  // their rows.
  explicit RetentionForm(int req) : ModuleWindow("Retention Payment Invoice Entry", "UpdateAPRetInvoice") {
    request = req;
    auto& i = inv_;
    win.sheet("?Sheet");
    win.tab("?Tab:General", "General");
    win.row("", "Job");
    win.entry("?APIB:JOBID", "", text(i.JobID)).upper();
    win.button("?CALLJOBLOOKUP", "...");
    win.string("?JobName", ui::use(jobName_, "@s50"));
    win.end();
    win.row("", "Cost Code");
    win.entry("?APIB:COSTCODE", "", text(i.CostCode)).upper();
    win.string("?CostCodeDescription", ui::use(costCodeDescription_, "@s60"));
    win.end();
    win.entry("?APIB:CHANGEORDER", "Change Order", text(i.ChangeOrder)).upper();
    win.string("?VendorName", ui::use(vendorName_, "@s60"));
    win.entry("?APIB:INVOICENO", "Invoice Number", text(i.InvoiceNo));
    win.entry("?APIB:INVOICEDATE", "Invoice Date", ui::use(i.InvoiceDate, "@d2b"));
    win.entry("?APIB:DUEDATE", "Due Date", ui::use(i.DueDate, "@d2b"));
    win.row("?HoldRow", "");
    win.check("?APIB:HOLDPAYMENT", "Hold Payment", ui::use(i.HoldPayment, "@n1"));
    win.entry("?APIB:HOLDREASON", "Reason", text(i.HoldReason));
    win.end();
    win.entry("?APIB:DESCRIPTION", "Description", text(i.Description));
    win.row();
    win.entry("?RetainedAmount", "Retained to Date", ui::use(retained_, "@n-15.2")).readOnly();
    win.button("?VIEWSUBCONTRACT", "View Subcontract Information");
    win.end();
    win.entry("?THISINVOICEAMOUNT", "Retention to be Paid", ui::use(amount_, "@n-15.2"));
    win.entry("?APIB:BACKCHARGED", "Backcharges", ui::use(i.BackCharged, "@n-15.2"));
    win.row("", "Backcharge Account");
    win.dropList("?APIB:BACKCHARGEACCOUNTTYPE", "", text(i.BackChargeAccountType)).items({"None", "Job", "G/L Account"});
    win.entry("?APIB:BACKCHARGEACCOUNT", "", text(i.BackChargeAccount)).upper();
    win.end();
    win.entry("?ApprovedAmount", "Net Amount", ui::use(i.ApprovedAmount, "@n-15.2")).readOnly();
    win.check("?APIB:PREPAID", "Paid by Hand Check", ui::use(i.PrePaid, "@n1"));
    win.row("?PaidRow", "");
    win.entry("?APIB:CHECKNO", "Check Number", text(i.CheckNo));
    win.entry("?APIB:CHECKINGACCOUNT", "Checking Account", text(i.CheckingAccount)).upper();
    win.entry("?APIB:PAIDDATE", "Paid Date", ui::use(i.PaidDate, "@d2b"));
    win.end();
    win.end();
    win.tab("?Tab:Released", "Released Invoices");
    win.list("?LIST");
    win.row();
    win.entry("?TotalRec", "Total Reconciled", ui::use(totalRec_, "@n-15.2")).readOnly();
    win.entry("?TotalRetentionRemaining", "Retention Remaining", ui::use(totalRemaining_, "@n-15.2")).readOnly();
    win.end();
    win.row();
    win.button("?APPORTIONPERCENT", "Apportion by Percent");
    win.button("?APPORTIONDATE", "Apportion Oldest First");
    win.end();
    win.end();
    win.tab("?Tab:Attachments", "Attachments");
    win.list("?ImageList");
    win.row();
    win.button("?OPENIMAGE", "Open");
    win.button("?INSERTIMAGE", "&Add");
    win.button("?DELETEIMAGE", "&Delete");
    win.end();
    win.end();
    win.tab("?Tab:Notes", "Notes");
    win.list("?NoteList");
    win.row();
    win.button("?INSERT", "&Add");
    win.button("?CHANGE", "&Change");
    win.button("?DELETE", "&Delete");
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    // Rows are ordered by invoice number but identified by recInvId, the same key the edit handler
    // below uses to find the line it changes.
    src_.field("RecInvNumber", [](const inv::ReleaseLine& l) { return l.invoiceNo; })
        .order("RecInvNumber")
        .identity([](const inv::ReleaseLine& l) { return int64_t(l.recInvId); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?LIST"], src_);
    // Makes a display-only binding: the setter accepts any text and drops it. The one editable
    // column, Amount Released, therefore gets its new value through onEdit and not through its
    // binding.
    auto shown = [](std::function<std::string()> get) { return ui::use(std::move(get), [](const std::string&) { return true; }); };
    brw_->column("", "Invoice Number", shown([this] { return cur_.invoiceNo; }), 80);
    brw_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(cur_.date), "@d2b"); }), 50);
    brw_->column("", "Gross", shown([this] { return money(cur_.gross); }), 60, ui::Align::Right);
    brw_->column("", "Retention Remaining", shown([this] { return money(cur_.remaining); }), 70, ui::Align::Right);
    brw_->column("APDB:AmtRec", "Amount Released", shown([this] { return money(cur_.amount); }), 70, ui::Align::Right).editable = true;
    // Typed text is stripped of commas, dollar signs and blanks before parsing, so "$1,250.50"
    // becomes 1250.50 and an emptied cell counts as 0. Text that still does not parse returns
    // false and leaves the lines as they were.
    brw_->onEdit([this](int, const std::string& typed) {
      std::string plain;
      for (char c : typed)
        if (c != ',' && c != '$' && c != ' ') plain += c;
      const auto v = rt::Decimal::parse(plain.empty() ? "0" : plain);
      if (!v) return false;
      // cur_ is separate from the stored row, so the new amount has to go into lines_ itself.
      // Neither amount_ nor the other lines are adjusted; ok() passes both the amount and the
      // released sum to the save check.
      for (auto& l : lines_)
        if (l.recInvId == cur_.recInvId) l.amount = v->rounded(2);
      refresh();
      return true;
    });
    noteSrc_.field("NOTE:Date", [](const NotesRecord& n) { return std::to_string(n.Date); })
        .order("NOTE:Date")
        .identity([](const NotesRecord& n) { return int64_t(n.RecordID); });
    notes_ = std::make_unique<ui::Browse>(*this, win["?NoteList"], noteSrc_);
    notes_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(note_.Date), "@d2b"); }), 50);
    notes_->column("", "Subject", shown([this] { return note_.Heading.str(); }), 80);
    notes_->column("", "Note", shown([this] { return note_.Note.str(); }), 200);
    imageSrc_.field("IMG:Caption", [](const ImagesRecord& r) { return r.Caption.str(); })
        .order("IMG:Caption")
        .identity([](const ImagesRecord& r) { return int64_t(r.RecordID); });
    images_ = std::make_unique<ui::Browse>(*this, win["?ImageList"], imageSrc_);
    images_->column("", "Caption", shown([this] { return image_.Caption.str(); }), 137);
    images_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(image_.FileDate), "@d2b"); }), 45);
    images_->column("", "Type", shown([this] { return image_.ImageType.str(); }), 40);
    onAccepted("?INSERTIMAGE", [this] {
      if (request == ui::ViewRecord) return;
      attach(ui::fileDialogMulti("Select one or more files to Attach",
                                 "All Files|*.*|Images|*.tif;*.bmp;*.jpg;*.gif|PDF Files|*.pdf|Document Files|*.doc|"
                                 "Spreadsheets|*.xl*|Web Pages|*.htm*;*.php"));
    });
    onAccepted("?DELETEIMAGE", [this] {
      // fetchSelected must come first: the code below relies on it to have put the highlighted row
      // into image_, and it returns false when there is no row to work on.
      if (request == ui::ViewRecord || !images_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
        return;
      removeVendorAttachment(image_.RecordID, attachmentFolder(readCompanySettings()));
      loadImages();
    });
    onAccepted("?OPENIMAGE", [this] {
      if (!images_->fetchSelected()) return;
      OpenWithAssociatedProgram(image_.FileName.str(), [](const std::string& p) { return ui::openDocument(p); },
                                [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
    });
    onAccepted("?INSERT", [this] { editNote(true); });
    onAccepted("?CHANGE", [this] { editNote(false); });
    onAccepted("?DELETE", [this] {
      if (!notes_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) != 1)
        return;
      // The row is fetched again by its id before it is deleted. A failure of either step gives
      // the same message, and the list is reloaded in both cases so that it shows what is in the
      // file.
      Local<NotesRecord> n("Notes");
      n.acc.Open();
      n.buf.RecordID = note_.RecordID;
      if (n.acc.TryFetch(NotesRecord::KeyRecordID) != db::Level::Benign || n.acc.TryDelete() != db::Level::Benign)
        prompts_.tell(errorTail(" Deleting Notes"), "");
      loadNotes();
    });
    cancelButton("?Cancel");
    // This runs in addition to the closing that cancelButton sets up. On a change nothing is
    // dropped or undone: the invoice exists, and its notes and attachments were written when they
    // were made.
    onAccepted("?Cancel", [this] {
      if (request == ui::InsertRecord) {   // the notes and attachments of an invoice never saved go with it
        dropNotes();
        dropImages();
      }
    });
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?VIEWSUBCONTRACT", [this] { viewSubcontractInformation(invoices::ContractForm::Retention, inv_); });
    onAccepted("?APIB:JOBID", [this] { jobAccepted(); });
    // The lookup talks through globals: GlobalRequest asks for a selection, GlobalResponse tells
    // whether one was made, and JCH holds the job picked. Pressing the job entry afterwards runs
    // the same handler as a typed job, so both ways get the same checks.
    onAccepted("?CALLJOBLOOKUP", [this] {
      GlobalRequest = ui::SelectRecord;
      BROWSEJCHEADER();
      if (GlobalResponse != ui::RequestCompleted) return;
      inv_.JobID = JCH.JobID;
      win.displayAll();
      press("?APIB:JOBID");
    });
    onAccepted("?APIB:COSTCODE", [this] { costCodeAccepted(); });
    onAccepted("?APIB:CHANGEORDER", [this] {
      // ok() runs acceptAll(), which goes through the entries again. Handlers that rebuild lines,
      // ask questions or fill in defaults return at once in that pass; otherwise saving would
      // overwrite what the user had already settled, here the amount and its spread.
      if (acceptingAll()) return;
      // An empty change order means id 0. Otherwise the id is looked up within the job and cost
      // code, and text that gives no id is blanked, so that text and id agree. Without a job the
      // handler returns before rebuild(), leaving the lines alone.
      if (inv_.ChangeOrder.str().empty()) {
        inv_.ChangeOrderID = 0;
      } else if (inv_.JobID.str().empty()) {
        ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
        return;
      } else {
        inv_.ChangeOrderID = inv::changeOrderFor(prompts_, inv_.JobID.str(), inv_.CostCode.str(), inv_.ChangeOrder.str());
        if (!inv_.ChangeOrderID) inv_.ChangeOrder = "";
      }
      rebuild();
    });
    onAccepted("?THISINVOICEAMOUNT", [this] { amountAccepted(); });
    onAccepted("?APIB:BACKCHARGED", [this] { totals(); });
    // Ticking the box fills in the default checking account from the first Systems record and
    // takes the invoice date as the paid date. Clearing it empties the account, date and check
    // number, so that no payment details remain on an invoice that is not paid by hand.
    onAccepted("?APIB:PREPAID", [this] {
      if (acceptingAll()) return;
      paidFields();
      if (inv_.PrePaid == 1) {
        Local<SystemsRecord> sys("Systems");
        sys.acc.Open();
        sys.acc.SetFile();
        if (sys.acc.TryNext() == db::Level::Benign) inv_.CheckingAccount = sys.buf.DefaultCheckingAccount;
        inv_.PaidDate = inv_.InvoiceDate;
        inv_.HoldReason = "";
      } else {
        inv_.CheckingAccount = "";
        inv_.PaidDate = 0;
        inv_.CheckNo = "";
      }
      win.displayAll();
    });
    onAccepted("?APIB:HOLDPAYMENT", [this] { paidFields(); });
    // The date is remembered as the starting date of the next new invoice. The due date is worked
    // out again from the vendor record and stays as it was if the vendor cannot be read; on a
    // prepaid invoice the paid date follows too.
    onAccepted("?APIB:INVOICEDATE", [this] {
      if (acceptingAll()) return;
      InvoiceMOD().LastInvoiceDate = inv_.InvoiceDate;
      Local<APVendorRecord> v("APVendor");
      v.acc.Open();
      v.buf.VendorID = inv_.VendorID;
      if (v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) inv_.DueDate = inv::retentionDueDate(v.buf, inv_.InvoiceDate);
      if (inv_.PrePaid) inv_.PaidDate = inv_.InvoiceDate;
      win.displayAll();
    });
    // Guarded by numberChecked_ and not by acceptingAll(): ok() sets the flag once its own checks
    // have passed, so the accept pass that follows does not put the same question again. A refused
    // number is blanked and the cursor goes back to it.
    onAccepted("?APIB:INVOICENO", [this] {
      if (numberChecked_) return;
      if (!inv::invoiceNumberAccepted(prompts_, inv_)) {
        inv_.InvoiceNo = "";
        win["?APIB:INVOICENO"].display();
        select("?APIB:INVOICENO");
      }
    });
    onAccepted("?APIB:CHECKNO", [this] {
      if (acceptingAll()) return;
      if (!inv::checkNumberAccepted(prompts_, inv_.CheckNo.str())) {
        inv_.CheckNo = "";
        win["?APIB:CHECKNO"].display();
        select("?APIB:CHECKNO");
      }
    });
    // The two buttons spread the current amount again without asking for a method. Their numbers,
    // 1 for percent and 2 for oldest first, match the button positions of the question in
    // amountAccepted().
    onAccepted("?APPORTIONPERCENT", [this] {
      if (acceptingAll()) return;
      spread(1);
    });
    onAccepted("?APPORTIONDATE", [this] {
      if (acceptingAll()) return;
      spread(2);
    });
  }

  // Fills inv_, lines_ and amount_ before the window opens, then loads whatever depends on them. A
  // new invoice starts with no lines and a zero amount; an existing one starts from the global
  // APIB record and its stored lines.
  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      Local<APInvBRecord> n("APInvB");
      n.acc.Open();
      n.buf.clear();
      // The invoice id is reserved now, not at save, because notes and attachments are filed under
      // it while the invoice is still being entered. If no id can be had, the window does not
      // open.
      if (n.acc.TryPrimeAutoInc() != db::Level::Benign) {
        prompts_.tell("Error Incrementing APInvB", "");
        return ui::Level::Notify;
      }
      inv_ = APInvBRecord();
      inv_.InvoiceID = n.buf.InvoiceID;
      inv_.BatchNo = std::to_string(APB.BatchID);
      inv_.Type = "R";
      inv_.PayStatusFlag = "O";
      inv_.InvoiceDate = InvoiceMOD().LastInvoiceDate ? InvoiceMOD().LastInvoiceDate : rt::today();
      inv_.JobID = InvoiceMOD().LastSubJobID;
    } else {
      inv_ = APIB.rec();
      // opening_ stays as it was read while lines_ is edited. Both are needed later: rebuild()
      // hands opening_ to the line builder, and the save gets the old and the new lines together.
      opening_ = inv::storedReleaseLines(inv_.InvoiceID);
      lines_ = opening_;
      // What the invoice releases is what it pays plus what it backcharges.
      amount_ = rt::Decimal(inv_.ApprovedAmount) + rt::Decimal(inv_.BackCharged);
    }
    win.title(request == ui::InsertRecord   ? "Adding a Retention Payment Invoice"
              : request == ui::ChangeRecord ? "Changing a Retention Payment Invoice"
                                            : "View Record");
    // The sheet, its tabs, Cancel and Help stay usable so that a viewed invoice can be paged
    // through and closed; all other controls are disabled.
    if (request == ui::ViewRecord)
      for (const auto& c : win.controls())
        if (c->equate() != "?Cancel" && c->equate() != "?Help" && c->equate() != "?Sheet" && c->kind() != ui::Kind::Tab) c->disable();
    const ui::Level l = ModuleWindow::Init();
    if (l != ui::Level::Benign) return l;
    Open();
    paidFields();
    loadNotes();
    loadImages();
    describe();
    // With no lines yet but a job already filled in, the lines are built only to be summed for
    // display. lines_ stays empty and amount_ unchanged until a cost code or change order is
    // accepted.
    retained_ = inv::sumRemaining(lines_.empty() && !inv_.JobID.str().empty() ? inv::buildReleaseLines(contract(), opening_) : lines_);
    refresh();
    select("?APIB:JOBID");
    return l;
  }

  const std::vector<inv::ReleaseLine>& lines() const { return lines_; }

 private:
  // Taken from inv_ at the moment of the call, so the job, cost code, change order id and vendor
  // must be set before anything is looked up or built from it.
  inv::Contract contract() const { return {inv_.JobID.str(), inv_.CostCode.str(), inv_.ChangeOrderID, inv_.VendorID}; }
  // Reads the job and vendor names for display. A name that cannot be found becomes blank, so none
  // is left over from an earlier choice, and a vendor id of 0 skips the read altogether.
  void describe() {
    Local<JCHeaderRecord> j("JCHeader");
    j.acc.Open();
    j.buf.JobID = inv_.JobID;
    jobName_ = j.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign ? j.buf.JobName.str() : std::string();
    Local<APVendorRecord> v("APVendor");
    v.acc.Open();
    v.buf.VendorID = inv_.VendorID;
    vendorName_ = inv_.VendorID && v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign
                      ? "(" + std::to_string(inv_.VendorID) + ") " + v.buf.VendorName.str()
                      : std::string();
  }
  // Both parts of the key, the type and the invoice id, must be in the buffer before SetRange,
  // which limits the reading to this invoice's attachments. The tab caption turns bold (700) when
  // there are some.
  void loadImages() {
    imageRows_.clear();
    Local<ImagesRecord> i("Images");
    i.acc.Open();
    i.buf.clear();
    i.buf.Type = "APInvB";
    i.buf.NumericID = inv_.InvoiceID;
    i.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
    while (i.acc.TryNext() == db::Level::Benign) imageRows_.push_back(i.buf.rec());
    imageSrc_.reset();
    images_->resetFromStart();
    win["?Tab:Attachments"].weight(imageRows_.empty() ? 400 : 700);
  }
  // Attaches the files at once, under the id reserved for the invoice. With the setting "F" the
  // caption is the file name; otherwise it names invoice and vendor, as in "Invoice #1042 from
  // Vendor (37) ..." with the vendor's name last. The number is left out while it is still empty.
  void attach(const std::vector<std::string>& files) {
    if (files.empty()) return;
    const std::string setting = attachmentCaptionSetting();
    const std::string folder = attachmentFolder(readCompanySettings());
    for (const auto& f : files) {
      std::string caption = fileNamePart(f);
      if (setting != "F") {
        Local<APVendorRecord> v("APVendor");
        v.acc.Open();
        v.buf.VendorID = inv_.VendorID;
        const std::string name = v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? v.buf.VendorName.str() : std::string();
        caption = "Invoice" + (inv_.InvoiceNo.str().empty() ? std::string() : " #" + inv_.InvoiceNo.str()) + " from Vendor (" +
                  std::to_string(inv_.VendorID) + ") " + name;
      }
      attachFile("APInvB", inv_.InvoiceID, f, folder, caption, rt::today(), rt::clock());
    }
    loadImages();
  }
  void dropImages() {
    if (imageRows_.empty()) return;
    const std::string folder = attachmentFolder(readCompanySettings());
    for (const auto& r : imageRows_) removeVendorAttachment(r.RecordID, folder);
  }
  // The key holds only the entity id as text, and records of other files may carry the same
  // number. Each note in the range is therefore also tested for "APInvB" before it is listed.
  void loadNotes() {
    noteRows_.clear();
    Local<NotesRecord> n("Notes");
    n.acc.Open();
    n.buf.clear();
    n.buf.EntityID = std::to_string(inv_.InvoiceID);
    n.acc.SetRange(NotesRecord::KeyEntityID, 1);
    while (n.acc.TryNext() == db::Level::Benign)
      if (n.buf.FileName.str() == "APInvB") noteRows_.push_back(n.buf.rec());
    noteSrc_.reset();
    notes_->resetFromStart();
  }
  // Works from the list last loaded, so noteRows_ must be current; editNote() and the delete
  // button reload it after their changes. A note that is no longer in the file is passed over
  // without a message.
  void dropNotes() {
    Local<NotesRecord> n("Notes");
    n.acc.Open();
    for (const auto& r : noteRows_) {
      n.buf.RecordID = r.RecordID;
      if (n.acc.TryFetch(NotesRecord::KeyRecordID) == db::Level::Benign) n.acc.TryDelete();
    }
  }
  void editNote(bool insert) {
    if (request == ui::ViewRecord || (!insert && !notes_->fetchSelected())) return;
    // The form edits this copy, so a cancelled edit leaves the listed note as it was.
    NotesRecord note = insert ? NotesRecord() : note_;
    if (insert) {
      note.FileName = "APInvB";
      note.EntityID = std::to_string(inv_.InvoiceID);
      note.Date = rt::today();
      note.UserID = UserID.str();
    }
    InvoiceNoteForm f(note, insert);
    if (f.Run() != ui::RequestCompleted) return;
    Local<NotesRecord> n("Notes");
    n.acc.Open();
    if (insert) {
      n.buf.clear();
      if (n.acc.TryPrimeAutoInc() != db::Level::Benign) {
        prompts_.tell(errorTail(" Autoincrementing Notes"), "");
        return;
      }
      // The reserved id has to be copied into the note first, because the next line replaces the
      // whole buffer, id included.
      note.RecordID = n.buf.RecordID;
      n.buf = note;
      if (n.acc.TryInsert() != db::Level::Benign) prompts_.tell("Error Inserting Notes", "");
    } else {
      n.buf.RecordID = note.RecordID;
      // A change fetches the stored row before overwriting it, so that the update applies to that
      // row. If the row is gone, nothing is written and the reload below drops it from the list.
      if (n.acc.TryFetch(NotesRecord::KeyRecordID) == db::Level::Benign) {
        n.buf = note;
        if (n.acc.TryUpdate() != db::Level::Benign) prompts_.tell(errorTail(" Saving Notes"), "");
      }
    }
    loadNotes();
  }

  // Paid by hand check: the paid date, check number and account instead of the due date and hold.
  void paidFields() {
    const bool paid = inv_.PrePaid == 1;
    win["?PaidRow"].hide(!paid);
    win["?APIB:DUEDATE"].hide(paid);
    win["?HoldRow"].hide(paid);
    // The reason depends on two things, so it is hidden for a prepaid invoice and also while Hold
    // Payment is not ticked. That is why the hold check box calls this method as well.
    win["?APIB:HOLDREASON"].hide(paid || !inv_.HoldPayment);
  }
  // To be called after any change to lines_: it sums them again and makes the source and the
  // browse start over on the new rows. totals() comes last because it redraws every control, the
  // two sums included.
  void refresh() {
    totalRec_ = inv::sumReleased(lines_);
    totalRemaining_ = inv::sumRemaining(lines_);
    src_.reset();
    brw_->resetFromStart();
    totals();
  }
  // Keeps the net amount equal to the retention released less the backcharges: 1000 released with
  // 100 backcharged leaves 900. The net is read-only on the screen, so it changes only through
  // here.
  void totals() {
    inv_.ApprovedAmount = amount_ - rt::Decimal(inv_.BackCharged);
    win.displayAll();
  }
  void jobAccepted() {
    if (acceptingAll()) return;
    std::string job = inv::chooseJob(inv_.JobID.str());
    inv_.JobID = job;
    if (job.empty()) {
      win.displayAll();
      select("?APIB:JOBID");
      return;
    }
    if (!inv::jobAccepted(prompts_, job)) {
      inv_.JobID = job;
      select("?APIB:JOBID");
    }
    // The job is remembered so that the next new invoice starts with it.
    InvoiceMOD().LastSubJobID = inv_.JobID;
    describe();
    win.displayAll();
  }
  void costCodeAccepted() {
    if (acceptingAll()) return;   // the change order chosen stays at save
    std::string code = inv::completeCostCode(inv_.CostCode.str(), CostCodeLen, true);
    inv_.CostCode = code;
    if (!inv::costCodeAccepted(prompts_, inv_.JobID.str(), code, 0)) {
      inv_.CostCode = code;
      win.displayAll();
      select("?APIB:COSTCODE");
      return;
    }
    // A new cost code makes the old change order meaningless, so it is cleared before contract()
    // is first used below; the search for another invoice then runs without a change order.
    inv_.ChangeOrderID = 0;
    inv_.ChangeOrder = "";
    // The invoice's own id goes along so that it can be told apart from another unposted one. When
    // another is found, the cost code is blanked and the method ends before vendor or lines are
    // touched.
    if (inv::otherRetentionInvoice(contract(), inv_.InvoiceID)) {
      prompts_.beep();
      prompts_.tell("A Retention Payment Invoice for this job and cost code has been entered but not yet posted.  In order to enter "
                    "another retention payment invoice for this contract, you must first either post or delete the existing invoice.",
                    "Invoice Already Exists!");
      inv_.CostCode = "";
      win.displayAll();
      select("?APIB:COSTCODE");
      return;
    }
    Local<JCCostRecord> c("JCCost");
    c.acc.Open();
    c.buf.JobID = inv_.JobID;
    c.buf.EntryMask = inv_.CostCode;
    // Limits the read to this job and cost code, and only the first record found is used. It
    // supplies the description and the subcontractor; a vendor number of 0 brings the message and
    // leaves VendorID unchanged.
    c.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
    if (c.acc.TryNext() == db::Level::Benign) {
      costCodeDescription_ = c.buf.Description.str();
      if (!c.buf.VendorNo)
        prompts_.tell("A Subcontractor has not yet been assigned to this cost code.  This can only be done through Job Setup or "
                      "Subcontract Invoice Entry.",
                      "No Subcontractor Assigned");
      else
        inv_.VendorID = c.buf.VendorNo;
    }
    // Both calls must follow the assignment of VendorID: describe() shows that vendor's name, and
    // rebuild() uses the vendor as part of the contract.
    describe();
    rebuild();
  }
  // Replaces the lines and sets the amount back to the full retention, so an amount typed earlier
  // is lost. With 300 and 700 remaining on two invoices, both retained_ and amount_ become 1000.
  void rebuild() {
    lines_ = inv::buildReleaseLines(contract(), opening_);
    retained_ = inv::sumRemaining(lines_);
    amount_ = retained_;
    refresh();
  }
  void amountAccepted() {
    if (acceptingAll()) return;
    // More than the retained total is never kept: with 5000 retained, a typed 6000 gives the
    // message and becomes 5000.
    if (amount_ > retained_) {
      prompts_.beep();
      prompts_.tell("You cannot select more retention for reconciliation than has been actually retained.",
                    "Retention Payment Amount Too High");
      amount_ = retained_;
      win.displayAll();
      return;
    }
    // The question is put only where there is a choice. Paying 600 of 1000 over two lines asks for
    // a method and passes 1 or 2 on; paying the full 1000, or having a single line, passes 0.
    if (amount_ < retained_ && lines_.size() > 1) {
      const int method = ui::message("Please select the method for apportioning this retention payment to the invoices with "
                                     "outstanding retention.",
                                     "Select Method for Apportioning Payment", ui::Icon::Information, "&Percentage|&Oldest First", 1);
      inv::spreadRelease(lines_, amount_, method);
    } else {
      inv::spreadRelease(lines_, amount_, 0);
    }
    refresh();
  }
  // Both methods return one share per line in the order of lines_, which lets the shares be copied
  // back by index. Amounts typed into single lines are replaced; amount_ itself does not change.
  void spread(int method) {
    std::vector<rt::Decimal> remaining;
    if (method == 1) {
      std::vector<rt::Decimal> r;
      for (const auto& l : lines_) r.push_back(l.remaining);
      const auto shares = inv::apportionByPercent(r, amount_);
      for (size_t i = 0; i < lines_.size(); ++i) lines_[i].amount = shares[i];
    } else {
      std::vector<inv::DatedRetention> dated;
      for (const auto& l : lines_) dated.push_back({l.date, l.remaining});
      const auto shares = inv::apportionOldestFirst(dated, amount_);
      for (size_t i = 0; i < lines_.size(); ++i) lines_[i].amount = shares[i];
    }
    refresh();
  }

  void ok() {
    if (request == ui::ViewRecord) {
      close(ui::RequestCancelled);
      return;
    }
    // The net amount is brought up to date first because the check and the save both read it from
    // inv_. A failed check sends the user to the field concerned, except for the amount, where the
    // cursor is left alone.
    totals();
    switch (inv::checkRetentionForSave(prompts_, inv_, amount_, inv::sumReleased(lines_))) {
      case inv::RetentionField::List: select("?LIST"); return;
      case inv::RetentionField::Job: select("?APIB:JOBID"); return;
      case inv::RetentionField::CostCode: select("?APIB:COSTCODE"); return;
      case inv::RetentionField::InvoiceNo: select("?APIB:INVOICENO"); return;
      case inv::RetentionField::PrePaid: select("?APIB:PREPAID"); return;
      case inv::RetentionField::Amount: return;
      case inv::RetentionField::None: break;
    }
    numberChecked_ = true;   // not asked again while this record stays open
    if (!acceptAll()) return;
    if (request == ui::InsertRecord && InvoiceMOD().RepeatPayType) InvoiceMOD().LastPayType = inv_.PrePaid;
    // A refused save leaves the form open with everything entered. Only after a successful one is
    // the record copied to the global APIB, where the caller finds the invoice as stored.
    if (!inv::saveRetentionInvoice(prompts_, inv_, request == ui::InsertRecord, opening_, lines_)) return;
    APIB = inv_;
    close(ui::RequestCompleted);
  }

  APInvBRecord inv_;
  // src_ is built on lines_ and cur_ and must stay declared after them; brw_, which uses src_,
  // comes after that, so that it is destroyed first. The image and note members below follow the
  // same order.
  std::vector<inv::ReleaseLine> opening_, lines_;
  inv::ReleaseLine cur_;
  ui::VectorSource<inv::ReleaseLine> src_{lines_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  // amount_ is what this invoice is to release and retained_ the most it may release. The other
  // two are sums over lines_, set in refresh() for display.
  rt::Decimal amount_, retained_, totalRec_, totalRemaining_;
  std::string jobName_, costCodeDescription_, vendorName_;
  bool numberChecked_ = false;
  std::vector<ImagesRecord> imageRows_;
  ImagesRecord image_;
  ui::VectorSource<ImagesRecord> imageSrc_{imageRows_, image_};
  std::unique_ptr<ui::Browse> images_;
  std::vector<NotesRecord> noteRows_;
  NotesRecord note_;
  ui::VectorSource<NotesRecord> noteSrc_{noteRows_, note_};
  std::unique_ptr<ui::Browse> notes_;
  inv::WindowPrompts prompts_;
};

}  // namespace

// The request is taken before the form is built, because the constructor stores it and Init
// depends on it to decide between a new record and the current APIB.
void UpdateAPRetInvoice() {
  const int req = takeRequest();
  RetentionForm f(req);
  giveResponse(f.Run());
}

}  // namespace twkap
