// The small vendor windows: payment hold, deactivation, remit-to address.
#include "twkap/frame/windows/module_window.h"
#include <memory>

#include "rt/ini.h"
#include "suite/vendor_services/windows/desktop.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/tax_mode.h"
#include "rt/datetime.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"

namespace twkap {
namespace {

using vendor_ui::decimal;
using vendor_ui::shown;
using vendor_ui::text;


// ---- payment hold ------------------------------------------------------------------------------

class HoldDialog : public ModuleWindow<ui::WindowManager> {
 public:
  // The dialog talks to its caller through HoldReason() and HoldConfirmed(). It edits a copy of
  // the reason and writes both back on "Place Hold", so Cancel leaves them as they were.
  HoldDialog() : ModuleWindow("Placing a Payment Hold", "HoldPayment") {
    reason_ = HoldReason();
    auto& e = win.entry("?HoldReason", "Reason for Hold", ui::use(reason_, "@s30"));
    // The default "\x01" tells a missing setting from one that is present but empty: missing
    // becomes "CAP", while empty means the reason is kept as typed.
    std::string setupCase = rt::getIni(rt::iniPath("TKSetup.ini", IniPath.str()), "Kelvro Tarnwick",
                                       "API:HoldReason Case", "\x01");
    if (setupCase == "\x01") setupCase = "CAP";
    // "CAP" capitalises and "UPR" forces upper case; a value not tested for here leaves the entry
    // as win.entry made it.
    if (setupCase.empty()) e.upper(false).capitalise(false);
    else if (setupCase == "CAP") e.capitalise(true);
    else if (setupCase == "UPR") e.upper(true);
    win.buttons();
    win.button("?PlaceHold", "Place Hold");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?PlaceHold", [this] {
      // Brings the text on the screen into reason_ before it is copied out, so a reason typed and
      // not yet left is not lost.
      win["?HoldReason"].update();
      HoldReason() = reason_;
      HoldConfirmed() = "1";
      response = ui::RequestCompleted;
      close();
    });
    cancelButton("?Cancel");
  }

 private:
  std::string reason_;
};

// ---- deactivation ------------------------------------------------------------------------------

struct CandidateRow {
  // 0 is untagged and 1 tagged. The row's icon is worked out from this number, so other values
  // have no icon to show.
  uint8_t tag = 0;
  InactiveCandidate c;
};

// fill() reads the candidates for date_ into rows_, src_ offers them to the list, and the list's
// current row is copied into cur_. The tag buttons change rows_, and deactivate() collects the
// tagged vendor IDs from there.
class DeactivateWindow : public ModuleWindow<ui::WindowManager> {
 public:
  DeactivateWindow() : ModuleWindow("Deactivate Vendors", "DeactivateVendors") {
    // In the order Tab and Enter go through them: the date, the two buttons that end the window, the
    // calendar, the list and its tag buttons.  The date and the buttons head the window; the
    // calendar stands under the date, the tag buttons under the list.
    win.row();
    win.entry("?LOC:Date", "Display vendors with no activity since:", ui::use(date_, "@d02b"));
    win.stretch();
    win.button("?Deactivate", "Deactivate Tagged Vendors");
    win.button("?Close", "Close");
    win.end();
    win.row("", " ");
    win.button("?Calendar", "...", "Select a Date");
    win.end();
    win.list("?List");
    // Said under an empty list: why it is empty and how to find vendors to deactivate.
    win.string("?EmptyNote", ui::use([this] { return emptyNote(); }, [](const std::string&) { return true; }));
    win.row();
    win.button("?Tag", "Tag/Untag");
    win.button("?TagAll", "Tag All");
    win.button("?UntagAll", "Untag All");
    win.end();
    // Rows are sorted by name but identified by vendor ID, so two vendors of the same name remain
    // separate rows.
    src_.field("IQVendorName", [](const CandidateRow& r) { return r.c.name; })
        .order("IQVendorName")
        .identity([](const CandidateRow& r) { return int64_t(r.c.vendorId); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    // Inside this constructor this hides the vendor_ui::shown named at the top. Its second
    // function ignores the text it is given, so the columns cannot change a row.
    auto shown = [](std::function<std::string()> get) {
      return ui::use(std::move(get), [](const std::string&) { return true; });
    };
    brw_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
    brw_->column("", "Vendor ID", shown([this] { return std::to_string(cur_.c.vendorId); }), 40, ui::Align::Right);
    brw_->column("", "Vendor Name", shown([this] { return cur_.c.name; }), 160);
    brw_->column("", "Last Activity", shown([this] { return cur_.c.display(); }), 50);
    brw_->icons({"~Checkoff.ico", "~Checkon.ico"});
    // Cell 0 is the icon-only column added first. Icons count from 1: tag 0 gives icon 1, the
    // empty box, and tag 1 gives icon 2, the ticked one. A new column placed before it would need
    // another index here.
    brw_->onRow([this](ui::Row& row) { row.cells[0].icon = cur_.tag + 1; });
    brw_->onPage(ShadeRows);
    onAccepted("?LOC:Date", [this] { fill(); });
    // The calendar starts on a date typed and not yet left; the list is filled again once the
    // calendar closes, whether a date was picked or not, as leaving the date entry does.
    onAccepted("?Calendar", [this] {
      win["?LOC:Date"].update();
      // With no date entered the calendar opens on today. A result of 0 means none was picked, and
      // date_ keeps its value.
      if (int d = ui::calendar(date_ ? date_ : rt::today(), "Select a Date")) {
        date_ = d;
        win["?LOC:Date"].display();
      }
      fill();
    });
    onAccepted("?Tag", [this] { setTags(-1, true); });
    onAccepted("?TagAll", [this] { setTags(1, false); });
    onAccepted("?UntagAll", [this] { setTags(0, false); });
    onAccepted("?Deactivate", [this] { deactivate(); });
    cancelButton("?Close");
  }
  ui::Level Init() override {
    // The first list is read with date_ still 0, unless a date was set before, and is ready when
    // the base class's Init runs.
    fill();
    // The space bar on the list and a click in its tag column work "Tag/Untag"; F2 and the date
    // keys on the date come with the window's furniture, the calendar button being the date's.
    furniture().TagByButton(*brw_, "?Tag", 1);
    furniture().SetCalendarButton("?LOC:Date", "?Calendar");
    return ModuleWindow::Init();
  }

 private:
  // Reads the list anew for date_. Each row starts with tag 0, so leaving the date entry or
  // closing the calendar drops the tags set so far.
  void fill() {
    rows_.clear();
    for (auto& c : inactiveCandidates(date_)) rows_.push_back({0, std::move(c)});
    // rows_ has changed underneath, so the source is reset before the list reads from it again.
    src_.reset();
    brw_->resetFromStart();
    win["?EmptyNote"].hide(!rows_.empty());
    win["?EmptyNote"].display();
  }
  // Returns an empty text while there are rows; fill() hides the note then. With no date the
  // wording differs, since the list then holds active vendors with no invoice or payment at all.
  std::string emptyNote() const {
    if (!rows_.empty()) return {};
    if (date_ <= 0)
      return "Every active vendor has an invoice or a payment on file. Enter a date above: the active vendors "
             "with no invoice and no payment since then are listed here.";
    return "No active vendor has gone without an invoice or a payment since " + formatShortDate(date_) +
           ". Enter a later date to list the vendors whose last activity is older than it.";
  }
  // -1: toggle the highlighted row; 0/1: every row
  void setTags(int value, bool one) {
    if (one) {
      // Loads the highlighted row into cur_; if there is none, nothing is toggled.
      if (!brw_->fetchSelected()) return;
      // cur_ is a copy, so the tag has to be changed in rows_, where the row is found by its
      // vendor ID.
      for (auto& r : rows_)
        if (r.c.vendorId == cur_.c.vendorId) r.tag = r.tag ? 0 : 1;
    } else {
      for (auto& r : rows_) r.tag = uint8_t(value);
    }
    src_.reset();
    // The same rows stay listed and just their marks differ, so this does not go back to the start
    // as fill() does.
    brw_->reset();
  }
  // Works from rows_, so tagged vendors scrolled out of sight are included. The window closes
  // afterwards even when some could not be changed; the message is where the user learns of it.
  void deactivate() {
    std::vector<uint32_t> ids;
    for (const auto& r : rows_)
      if (r.tag) ids.push_back(r.c.vendorId);
    win.busy(true);
    DeactivateResult r = deactivateVendors(ids, UserID.str());
    win.busy(false);
    std::string text = "Vendors have been deactivated.";
    // Failed and missing vendors are reported as one figure: 3 deactivated, 1 failed and 1 missing
    // reads "3 vendor(s) deactivated; 2 could not be changed."
    if (r.failed || r.missing)
      text = std::to_string(r.deactivated) + " vendor(s) deactivated; " + std::to_string(r.failed + r.missing) +
             " could not be changed.";
    ui::message(text, "Process Complete");
    response = ui::RequestCompleted;
    close();
  }
  // 0 stands for no date entered.
  int32_t date_ = 0;
  // Keep this order: src_ is built over rows_ and cur_, and brw_ over src_. Members are destroyed
  // in reverse, so the list goes before the data it reads.
  std::vector<CandidateRow> rows_;
  CandidateRow cur_;
  ui::VectorSource<CandidateRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- remit-to address --------------------------------------------------------------------------

class RemitToForm : public ModuleWindow<ui::Form> {
 public:
  // The entries are bound straight to the ARS buffer, so typing changes that buffer and the
  // handlers below read the address from it, saved or not.
  RemitToForm() : ModuleWindow("", "UpdateRemitTo", "Remit To Address") {
    auto& s = ARS;
    win.button("?Map", "", "View Map of Address");
    win.entry("?ARS:Name", "Remit-To Name", text(s.Name)).capitalise();
    win.entry("?ARS:Address1", "Address 1", text(s.Address1)).capitalise();
    win.entry("?ARS:Address2", "Address 2", text(s.Address2)).capitalise();
    // a Canadian company's vendors have a province and a postal code
    win.row("", canadianTaxes() ? "City Province Postal Code" : "City State Zip");
    win.entry("?ARS:City", "", text(s.City)).capitalise();
    win.entry("?ARS:State", "", text(s.State)).upper();
    win.entry("?ARS:Zip", "", text(s.Zip));
    win.end();
    win.row("", "Phone / Ext.");
    win.entry("?ARS:Phone", "", text(s.Phone));
    win.entry("?ARS:Extension", "", text(s.Extension));
    win.end();
    win.button("?PrintEnvelope", "Print Envelope/Label");
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
    onAccepted("?Map", [this] {
      // With Address 1 blank no map is opened; either way the cursor goes back to Address 1.
      if (!rt::clip(ARS.Address1.str()).empty()) {
        JobField = "ShipTo";
        suite::OPENMAP(ARS.Address1.str(), ARS.Address2.str(), ARS.City.str(), ARS.State.str(), ARS.Zip.str());
      }
      select("?ARS:Address1");
    });
    onAccepted("?ARS:Phone", [this] {
      // The number is rewritten in the buffer, so the entry is displayed again to show the new
      // form.
      ARS.Phone = editPhoneNumber(ARS.Phone.str());
      win["?ARS:Phone"].display();
    });
    onAccepted("?PrintEnvelope", [] {
      ReportFilter = "ARShipTo  " + std::to_string(ARS.RecordID);
      printRemitToEnvelope(ARS.rec());
    });
  }
  // Clearing the buffer also wipes the vendor link, so the vendor's number comes in through
  // GlobalReportLimit, which the caller sets before UpdateRemitTo. CustomerID 0 keeps the address
  // from belonging to a customer.
  void PrimeFields() override {
    ARS.clear();
    ARS.CustomerID = 0;
    ARS.VendorID = uint32_t(GlobalReportLimit);
  }
  std::string ActionMessage() const override {
    switch (request) {
      case ui::ViewRecord: return "View Record";
      case ui::InsertRecord: return "Adding a Remit To Address";
      case ui::ChangeRecord: return "Changing a Remit To Address";
      default: return {};
    }
  }
  // A new address first needs a vendor that is saved, since it is linked by the vendor's number.
  // The address itself is checked on insert and change, while a delete passes without that check.
  bool ValidateRecord() override {
    if (request == ui::InsertRecord && !requireSavedVendor(ARS.VendorID, "a remit-to address")) return false;
    return request == ui::DeleteRecord || checkRemitToAddress(ARS.rec());
  }
  bool InsertAction() override {
    return insertVendorChild<ARShipToRecord>(ARS, kRemitToTab, [](ARShipToRecord& r) { r.CustomerID = 0; });
  }
  bool ChangeAction() override { return changeVendorChild(ARS, kRemitToTab); }
  // The vendor form that lists the address may hold a default not yet saved: that one counts too.
  bool DeleteAction() override {
    // APV counts just when it holds this address's vendor; the default of another vendor left in
    // that buffer must not decide about this one.
    return deleteRemitTo(ARS, APV.VendorID == ARS.VendorID ? APV.DefaultRemitTo.str() : std::string());
  }
};

// ---- vendor note -------------------------------------------------------------------------------

class NoteForm : public ModuleWindow<ui::Form> {
 public:
  // Edits the NOTE buffer in place. For a new note the caller must have put the vendor's number
  // into NOTE.VendorID beforehand, because PrimeFields takes it from there.
  NoteForm() : ModuleWindow("", "UpdateVendorNote", "Note") {
    auto& n = NOTE;
    win.entry("?NOTE:Date", "Date", ui::use(n.Date, "@d2b"));
    win.entry("?NOTE:Heading", "Subject", text(n.Heading));
    win.text("?NOTE:Note", "Note", text(n.Note));
    win.check("?NOTE:RemindType", "Reminder", ui::use(n.RemindType, "@n1"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
  }
  void PrimeFields() override {
    // The vendor link is saved across clear(), which would otherwise leave the note without its
    // vendor. The note is then dated today and signed with the current user.
    uint32_t vendor = NOTE.VendorID;
    NOTE.clear();
    NOTE.VendorID = vendor;
    NOTE.Date = rt::today();
    NOTE.UserID = UserID.str();
  }
  // A saved vendor is asked for on insert alone; changes and deletes pass straight through.
  bool ValidateRecord() override {
    return request != ui::InsertRecord || requireSavedVendor(NOTE.VendorID, "a note");
  }
  bool InsertAction() override { return insertVendorChild(NOTE, kNotesTab); }
  bool ChangeAction() override { return changeVendorChild(NOTE, kNotesTab); }
  bool DeleteAction() override { return deleteVendorChild(NOTE, kNotesTab); }
};

// ---- the vendor's own small records: phone numbers, contacts, expirations -----------------------

// A form over one record of a vendor's child file: the vendor's link is kept from the buffer.
template <class R>
class ChildForm : public ModuleWindow<ui::Form> {
 public:
  // The form keeps a reference to the buffer, so the buffer must outlive it. The name in what_
  // serves the title and the messages, and tab_ is handed to the insert, change and delete
  // helpers.
  ChildForm(db::Buffer<R>& buf, const std::string& procedure, const std::string& what, int tab)
      : ModuleWindow("", procedure, what), buf_(buf), what_(what), tab_(tab) {}
  // Called by the derived constructors after their own entries. Placed in this base constructor,
  // which runs first, the buttons would come ahead of the fields.
  void buttonsRow() {
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
  }
  void PrimeFields() override {
    // Saved across clear(), so the caller has to set the buffer's VendorID before asking for an
    // insert.
    const uint32_t vendor = buf_.VendorID;
    buf_.clear();
    buf_.VendorID = vendor;
  }
  bool ValidateRecord() override {
    // Picks the article from the first letter, looking for capitals only, so what_ must start with
    // one: "Expiration" gives "an expiration" and "Phone Number" gives "a phone number".
    const std::string a = std::string("AEIOU").find(what_[0]) == std::string::npos ? "a " : "an ";
    return request != ui::InsertRecord || requireSavedVendor(buf_.VendorID, a + rt::lower(what_));
  }
  // Unlike the message in ValidateRecord, this keeps the capitals: "Adding an Expiration". A
  // delete request gets an empty text.
  std::string ActionMessage() const override {
    const std::string a = std::string("AEIOU").find(what_[0]) == std::string::npos ? "a " : "an ";
    switch (request) {
      case ui::ViewRecord: return "Viewing " + a + what_;
      case ui::InsertRecord: return "Adding " + a + what_;
      case ui::ChangeRecord: return "Changing " + a + what_;
      default: return {};
    }
  }
  bool InsertAction() override { return insertVendorChild(buf_, tab_); }
  bool ChangeAction() override { return changeVendorChild(buf_, tab_); }
  bool DeleteAction() override { return deleteVendorChild(buf_, tab_); }

 protected:
  db::Buffer<R>& buf_;
  std::string what_;
  int tab_;
};

class PhoneForm : public ChildForm<PhoneRecord> {
 public:
  PhoneForm() : ChildForm(PHO, "UPDATEPHONE", "Phone Number", kGeneralTab) {
    win.entry("?PHO:Type", "Type", text(PHO.Type)).capitalise();
    win.entry("?PHO:Number", "Number", text(PHO.Number));
    buttonsRow();
    onAccepted("?PHO:Number", [] { PHO.Number = editPhoneNumber(PHO.Number.str()); });
  }
};

class ContactForm : public ChildForm<ContactRecord> {
 public:
  ContactForm() : ChildForm(CON, "UPDATECONTACT", "Contact", kGeneralTab) {
    win.entry("?CON:FirstName", "First Name", text(CON.FirstName)).capitalise();
    win.entry("?CON:MiddleInitial", "Middle Initial", text(CON.MiddleInitial)).upper();
    win.entry("?CON:LastName", "Last Name", text(CON.LastName)).capitalise();
    win.entry("?CON:Phone", "Phone", text(CON.Phone));
    // a purchase order is mailed to the contact's address as well as the vendor's own
    win.entry("?CON:Email", "E-mail", text(CON.Email));
    buttonsRow();
    onAccepted("?CON:Phone", [] { CON.Phone = editPhoneNumber(CON.Phone.str()); });
  }
};

class ExpireForm : public ChildForm<ExpireRecord> {
 public:
  // Expirations are saved under their own tab, where phone numbers and contacts go under the
  // general one.
  ExpireForm() : ChildForm(EXP, "UPDATEEXPIRE", "Expiration", kExpirationsTab) {
    auto& e = EXP;
    win.entry("?EXP:Document", "Document", text(e.Document));
    win.row();
    win.check("?EXP:Certificate", "Certificate on File", ui::use(e.Certificate, "@n1"));
    win.check("?EXP:AdditionalInsured", "Additional Insured", ui::use(e.AdditionalInsured, "@n1"));
    win.check("?EXP:WaiverOfSubrogation", "Waiver of Subrogation", ui::use(e.WaiverOfSubrogation, "@n1"));
    win.end();
    win.entry("?EXP:Carrier", "Carrier", text(e.Carrier));
    win.entry("?EXP:PolicyNumber", "Policy Number", text(e.PolicyNumber));
    win.entry("?EXP:EffectiveDate", "Effective", ui::use(e.EffectiveDate, "@d2b"));
    win.entry("?EXP:ExpireDate", "Expires", ui::use(e.ExpireDate, "@d2b"));
    win.entry("?EXP:Coverage", "Coverage", decimal(e.Coverage, "@n-15.2"));
    win.entry("?EXP:Surcharge", "Surcharge", decimal(e.Surcharge, "@n-7.2"));
    // the code payment selection and invoice entry read: 'N' asks before the vendor is paid or
    // charged, 'C', 'M' and 'W' leave the expiry date unasked, blank judges by the date
    win.dropList("?EXP:Compliance", "Compliance", ui::use(e.Compliance, "@s1"))
        .items({"Not Used", "Compliant", "Compliant with minor deficiencies", "Compliant with waiver(s) applied", "Non compliant"},
               {"", "C", "M", "W", "N"});
    buttonsRow();
  }
};

// ---- an attachment's caption ------------------------------------------------------------------

// Changes the caption of the attachment in the IMG buffer; attachments are added and removed on the
// vendor form itself.
class AttachmentForm : public ModuleWindow<ui::Form> {
 public:
  // IMG must already hold the attachment when the form is built, as the file name is taken from it
  // here and not read again.
  AttachmentForm() : ModuleWindow("", "UPDATEIMAGES", "Attachment") {
    win.entry("?IMG:Caption", "Caption", text(IMG.Caption));
    // The control is tied to the member file_ and not to its present text, which is why file_ can
    // be filled at the end of the constructor.
    win.string("?IMG:FileName", ui::use(file_));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
    file_ = fileNamePart(IMG.FileName.str());
  }
  // Two wordings are enough because UPDATEIMAGES lets just view and change requests through.
  std::string ActionMessage() const override {
    return request == ui::ViewRecord ? "Viewing an Attachment" : "Changing an Attachment";
  }
  // Insert and delete report failure without touching the record.
  bool InsertAction() override { return false; }
  bool DeleteAction() override { return false; }
  bool ChangeAction() override {
    return changeVendorChild(IMG, kAttachmentsTab);
  }

 private:
  std::string file_;
};

// ---- read-only overviews of an invoice and a purchase order -------------------------------------

std::string shownDate(int32_t d) { return d ? ui::formatPicture(std::to_string(d), "@d2") : ""; }
std::string shownMoney(const rt::Decimal& v) { return ui::formatPicture(v.toString(), "@n-15.2"); }

// Base of the two read-only windows. Values are turned into text when the window is built, so a
// later change to the buffer does not show until it is opened again.
class Overview : public ModuleWindow<ui::WindowManager> {
 public:
  Overview(const std::string& title, const std::string& procedure) : ModuleWindow(title, procedure) {}
  // The text is stored first and the entry then bound to the stored copy, since value itself is
  // gone when this method returns.
  void line(const std::string& eq, const std::string& prompt, std::string value) {
    values_.push_back(std::make_unique<std::string>(std::move(value)));
    win.entry(eq, prompt, ui::use(*values_.back(), "@s60")).readOnly();
  }
  void closeButton() {
    win.buttons();
    win.button("?Close", "&Close");
    win.end();
    // Nothing can be edited here, so closing counts as completed and not as cancelled.
    cancelButton("?Close", ui::RequestCompleted);
  }

 private:
  // Each string has its own allocation because entries are bound to it: a plain vector of strings
  // would move them as it grows and leave earlier entries pointing at freed memory.
  std::vector<std::unique_ptr<std::string>> values_;
};

class InvoiceOverview : public Overview {
 public:
  // Reads the API buffer, so the invoice must be loaded before the window is built. The amount
  // paid is worked out by invoicePaid; the other lines come straight from the record's fields.
  InvoiceOverview() : Overview("Invoice Overview", "OVVIEWAPINV") {
    const auto& i = API;
    line("?API:InvoiceNo", "Invoice #", i.InvoiceNo.str());
    line("?API:Description", "Description", i.Description.str());
    line("?API:InvoiceDate", "Invoice Date", shownDate(i.InvoiceDate));
    line("?API:DueDate", "Due Date", shownDate(i.DueDate));
    line("?API:JobID", "Job", i.JobID.str());
    line("?API:ApprovedAmount", "Amount", shownMoney(i.ApprovedAmount.value()));
    line("?API:Payments", "Amount Paid", shownMoney(invoicePaid(i)));
    line("?API:Retention", "Retention", shownMoney(i.Retention.value()));
    line("?API:PayStatusFlag", "Pay Status", i.PayStatusFlag.str());
    line("?API:PaidDate", "Paid Date", shownDate(i.PaidDate));
    line("?API:CheckNo", "Check #", i.CheckNo.str());
    closeButton();
  }
};

class POOverview : public Overview {
 public:
  // Reads the POM buffer, which must hold the purchase order before the window is built.
  POOverview() : Overview("Purchase Order Overview", "OVVIEWPO") {
    const auto& p = POM;
    line("?POM:PONumber", "PO Number", p.PONumber.str());
    line("?POM:IssueDate", "Issue Date", shownDate(p.IssueDate));
    line("?POM:DefaultJob", "Job ID", p.DefaultJob.str());
    line("?POM:DeliveryDate", "Delivery Date", shownDate(p.DeliveryDate));
    line("?POM:POAmount", "Original Amount", shownMoney(p.POAmount.value()));
    line("?POM:AmountReconciled", "Reconciled Amount", shownMoney(p.AmountReconciled.value()));
    // Worked out here and not read from a field: an amount of 1000.00 with 250.00 reconciled
    // leaves 750.00. More reconciled than ordered gives a negative figure.
    line("?POM:Remaining", "Remaining Amount", shownMoney(p.POAmount.value() - p.AmountReconciled.value()));
    // the whole purchase order, read-only, in the PO form
    win.buttons();
    win.button("?OpenPO", "&Open Purchase Order");
    win.end();
    onAccepted("?OpenPO", [] {
      // The request has to be set before the call, as that is how the form learns to open for
      // viewing.
      ui::GlobalRequest = ViewRecord;
      UpdatePOMaster();
    });
    closeButton();
  }
};

// Shared run of the three child forms. The request is written to ui::GlobalRequest before the form
// is built, and the form's result is handed back through giveResponse.
template <class F>
void runChildForm() {
  const int req = takeRequest();
  ui::GlobalRequest = req;
  F f;
  giveResponse(f.Run());
}

}  // namespace

void UPDATEPHONE() { runChildForm<PhoneForm>(); }
void UPDATECONTACT() { runChildForm<ContactForm>(); }
void UPDATEEXPIRE() { runChildForm<ExpireForm>(); }

// Requests other than change and view are answered as cancelled before a form is built.
void UPDATEIMAGES() {
  const int req = takeRequest();
  if (req != ui::ChangeRecord && req != ui::ViewRecord) {  // only a caption is changed here
    giveResponse(ui::RequestCancelled);
    return;
  }
  ui::GlobalRequest = req;
  AttachmentForm f;
  giveResponse(f.Run());
}

// The request is taken but its value is not used, since the window just shows the invoice. The
// answer is completed however the window was closed.
void OVVIEWAPINV() {
  takeRequest();
  InvoiceOverview w;
  w.Run();
  giveResponse(ui::RequestCompleted);
}

void OVVIEWPO() {
  takeRequest();
  POOverview w;
  w.Run();
  giveResponse(ui::RequestCompleted);
}

// The answer tells whether the hold was placed; the reason itself is left in HoldReason().
void HoldPayment() {
  takeRequest();
  HoldDialog d;
  giveResponse(d.Run());
}

void DeactivateVendors() {
  takeRequest();
  // The user's rights are checked before the window is built, so without the right to change
  // vendors no list is read and the answer is cancelled.
  if (!requireVendorChangeRight(readUserRights(UserID.str()))) {
    giveResponse(ui::RequestCancelled);
    return;
  }
  DeactivateWindow w;
  giveResponse(w.Run());
}

void UpdateRemitTo() {
  const int req = takeRequest();
  ui::GlobalRequest = req;
  RemitToForm f;
  int r = f.Run();
  // Cleared after Run, because PrimeFields reads the vendor's number from it while the form is
  // running. Clearing it earlier would link a new address to vendor 0, and leaving it set would
  // pass the number on to the next user of this global.
  GlobalReportLimit = 0;
  giveResponse(r);
}

void UpdateVendorNote() {
  const int req = takeRequest();
  ui::GlobalRequest = req;
  NoteForm f;
  giveResponse(f.Run());
}

}  // namespace twkap
