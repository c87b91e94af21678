// The small windows of invoice entry: "Remit To Location", "Additional Vendor Information" and
// "Swap Paper".
#include <memory>
#include <sstream>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

using vendor_ui::shown;

// ---- remit-to location -------------------------------------------------------------------------

class RemitToWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The layout calls come first because the browse is attached to the ?List control, which has to
  // exist by then. The constructor reads no records: vendor, address lines and list rows are
  // filled in Init(), through the members bound here.
  RemitToWindow(int req, bool posted) : ModuleWindow("Remit To Location", "ChangeRemitToLocation"), posted_(posted) {
    request = req;
    win.prompt("?Intro", "Remit payment for this invoice to the following address");
    win.option("?RemitType", "", ui::use(type_, "@s1"));
    win.radio("?RemitType:D", "Default Vendor Address:", "D");
    win.radio("?RemitType:O", "Other Address (Select One)", "O");
    win.end();
    win.string("?VendorName", ui::use(name_, "@s50"));
    win.string("?LOC:AD1", ui::use(ad_[0], "@s60"));
    win.string("?LOC:AD2", ui::use(ad_[1], "@s60"));
    win.string("?LOC:AD3", ui::use(ad_[2], "@s60"));
    win.group("?ListGroup", "");
    win.list("?List");
    win.buttons();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    // A row is known by its index into addresses_, and that index is also the sort field, so the
    // list keeps the order in which vendorRemitTos() returned the addresses.
    src_.identity([](const Row& r) { return int64_t(r.at); }).numericField("at", [](const Row& r) { return double(r.at); });
    src_.order("at");
    list_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    list_->column("ARS:Name", "Name", shown([this] { return row().Name.str(); }), 90);
    list_->column("ARS:Address1", "Address", shown([this] { return row().Address1.str(); }), 90);
    list_->column("ARS:City", "City", shown([this] { return row().City.str(); }), 60);
    list_->column("ARS:State", "St", shown([this] { return row().State.str(); }), 16);
    list_->column("ARS:Zip", "Zip", shown([this] { return row().Zip.str(); }), 40);
    list_->onPage(vendor_ui::greenBar);
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?RemitType", [this] { typeChanged(); });
    onAccepted("?RemitType:D", [this] { type_ = "D"; typeChanged(); });
    onAccepted("?RemitType:O", [this] { type_ = "O"; typeChanged(); });
    onAccepted("?Insert", [this] { update(ui::InsertRecord); });
    onAccepted("?Change", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { update(ui::DeleteRecord); });
    onKey("?List", ui::InsertKey, [this] { press("?Insert"); });
  }

  ui::Level Init() override {
    // posted_ picks the global record, API or APIB, that both the vendor and the remit-to id come
    // from. The caller must have that record in place before the window runs, and ok() writes the
    // choice back to the same one.
    vendorId_ = posted_ ? API.VendorID : APIB.VendorID;
    const uint32_t remit = posted_ ? API.RemitTo : APIB.RemitTo;
    APVendorRecord v;
    if (invoices::readVendor(vendorId_, v)) {
      name_ = rt::clip(v.VendorName.str());
      const auto l = invoices::remitAddressLines(v);
      for (int i = 0; i < 3; ++i) ad_[i] = l[size_t(i)];
    }
    // RemitTo holds the RecordID of one of the vendor's other addresses, or 0 for the vendor's
    // own. So 0 opens on "D" with the list disabled, while 37 opens on "O" with address 37
    // highlighted.
    type_ = remit ? "O" : "D";
    const ui::Level l = ModuleWindow::Init();
    win["?List"].alert(ui::InsertKey);
    // A viewer can look but not choose or edit. update() tests for view mode again, since the
    // Insert key stays wired to ?Insert.
    if (request == ui::ViewRecord)
      for (const char* b : {"?Insert", "?Change", "?Delete", "?OK"}) win[b].hide();
    load(remit);
    remit_ = remit;
    typeChanged();
    select(remit ? "?RemitType:O" : "?RemitType:D");
    return l;
  }
  // The lists are read again as the window opens: the invoice's address is highlighted after that.
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) highlight(remit_);
    return ModuleWindow::TakeWindowEvent();
  }

 private:
  // Holds only an index, so reading addresses_ again leaves no pointer to an old record behind;
  // load() rebuilds the rows along with it.
  struct Row {
    uint32_t at = 0;
  };
  // The address under the browse's current row. The bounds test matters with an empty list, where
  // cur_.at is still 0: the columns then read a blank record instead of going past the end.
  const ARShipToRecord& row() const {
    static const ARShipToRecord none;
    return cur_.at < addresses_.size() ? addresses_[cur_.at] : none;
  }
  // Reads the vendor's addresses again and rebuilds one row for each. The source and the browse
  // are reset only after rows_ is complete, and highlighting comes last because it selects a row
  // of the new list.
  void load(uint32_t id) {
    addresses_ = twkap::vendorRemitTos(vendorId_);
    rows_.clear();
    for (uint32_t n = 0; n < addresses_.size(); ++n) rows_.push_back({n});
    src_.reset();
    list_->reset();
    highlight(id);
  }
  // Browse rows count from 1, so the address at index 2 is row 3. An id that is not in the list,
  // such as 0 or a deleted address, selects nothing here.
  void highlight(uint32_t id) {
    for (size_t n = 0; n < addresses_.size(); ++n)
      if (addresses_[n].RecordID == id) list_->selectRow(int(n) + 1);
  }
  // The address list and its buttons can be used only while "O" is chosen. Init() calls this too,
  // so the window opens in the state that matches the invoice.
  void typeChanged() {
    type_ == "O" ? win["?ListGroup"].enable() : win["?ListGroup"].disable();
    win.displayAll();
  }
  void update(int req) {
    if (request == ui::ViewRecord) return;
    // An insert starts from this blank record. Change and delete go on only when a row is selected
    // and placeRemitAddress() succeeds for its id.
    ARS.clear();
    if (req != ui::InsertRecord) {
      if (!list_->fetchSelected() || cur_.at >= addresses_.size()) return;
      if (!invoices::placeRemitAddress(addresses_[cur_.at].RecordID)) return;
    }
    ReportFilter = "AP";
    // UpdateRemitTo() takes no arguments, so what it needs is left in globals: "AP" in
    // ReportFilter, the vendor id in GlobalReportLimit and the kind of update in GlobalRequest.
    // Set all three before the call.
    GlobalReportLimit = int32_t(vendorId_);
    ui::GlobalRequest = req;
    UpdateRemitTo();
    // The list is read again whatever the outcome, as the response is not looked at here, and the
    // record left in ARS is highlighted if it is in the list.
    load(ARS.RecordID);
  }
  // Sets RemitTo in the global record in memory and closes; nothing here writes the invoice to its
  // file. With "D" chosen the id stays 0, which clears an earlier choice of another address.
  void ok() {
    uint32_t chosen = 0;
    if (type_ == "O") {
      // an address of this vendor only; with none highlighted the vendor's own address is kept
      if (list_->fetchSelected() && cur_.at < addresses_.size() && addresses_[cur_.at].VendorID == vendorId_)
        chosen = addresses_[cur_.at].RecordID;
      else {
        ui::message("Please select one of the vendor's other addresses.", "Remit To Location", ui::Icon::Exclamation);
        return;
      }
    }
    (posted_ ? API.RemitTo : APIB.RemitTo) = chosen;
    close(ui::RequestCompleted);
  }

  bool posted_;
  uint32_t vendorId_ = 0, remit_ = 0;
  std::string type_, name_, ad_[3];
  std::vector<ARShipToRecord> addresses_;
  std::vector<Row> rows_;
  Row cur_;
  // The source works on rows_ and cur_, so both are declared before it. The browse comes after the
  // source it reads and is therefore destroyed first.
  ui::VectorSource<Row> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> list_;
};

// ---- additional vendor information ------------------------------------------------------------

class VendorInfoWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // Shows the vendor held in the global APV, so the caller must read the right vendor into it
  // first. The lines are worked out once, as the window is built.
  VendorInfoWindow() : ModuleWindow("Additional Vendor Information", "ViewVendorInfo") {
    lines_ = invoices::additionalVendorLines(APV);
    // The seven strings index lines_ directly, so additionalVendorLines() has to return at least
    // seven entries, blank ones included.
    for (int i = 0; i < 7; ++i) win.string("?VLine" + std::to_string(i + 1), ui::use(lines_[size_t(i)], "@s50"));
    win.buttons();
    win.button("?OK", "OK");
    win.end();
    cancelButton("?OK", ui::RequestCompleted);
  }

 private:
  std::vector<std::string> lines_;
};

// ---- swap paper --------------------------------------------------------------------------------

class SwapPaperWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // PaperCode decides the text: 'C' asks for checks before a check run, 'P' for plain paper after
  // it. With another code texts_ stays empty and the window has only its buttons. Set the code
  // before the window is built, because the text is chosen here and the title in Init().
  SwapPaperWindow() : ModuleWindow("Swap Paper", "SwapPaperWindowAP") {
    const char code = InvoiceMOD().PaperCode;
    if (code == 'C') {
      texts_ = {"Before printing checks make sure you do one of the following:",
                "Insert blank checks into the printer for check printing",
                "Press the Print Setup button and switch to another printer which has blank checks."};
    } else if (code == 'P') {
      texts_ = {"Now that all checks have been printed, you must do one of the following:",
                "Remove checks from the printer and replace them with plain paper for reports.",
                "Press the Print Setup button and switch to another printer which has plain paper for reports."};
    }
    for (size_t i = 0; i < texts_.size(); ++i) win.prompt("?Text" + std::to_string(i + 1), texts_[i]);
    win.buttons();
    win.button("?Continue", "Continue");
    win.button("?PrintSetup", "Print Setup").icon("print.ico");
    win.end();
    cancelButton("?Continue", ui::RequestCompleted);
    onAccepted("?PrintSetup", [] { ui::printSetup(); });
  }
  ui::Level Init() override {
    const char code = InvoiceMOD().PaperCode;
    win.title(code == 'C' ? "Switch to Check Stock!" : code == 'P' ? "Switch to Plain Paper!" : "Swap Paper");
    return ModuleWindow::Init();
  }

 private:
  std::vector<std::string> texts_;
};

// ---- a note of an invoice -----------------------------------------------------------------------

class InvoiceNoteWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The fields are bound straight to the record passed in, so typing changes it even when the user
  // cancels later. editInvoiceNote() hands over a copy for that reason.
  explicit InvoiceNoteWindow(NotesRecord& n) : ModuleWindow("Note", "UpdateInvoiceNote") {
    win.entry("?NOTE:Date", "Date", ui::use(n.Date, "@d2b"));
    win.entry("?NOTE:Heading", "Subject", vendor_ui::text(n.Heading));
    win.text("?NOTE:Note", "Note", vendor_ui::text(n.Note));
    win.check("?NOTE:RemindType", "Reminder", ui::use(n.RemindType, "@n1"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      // The window closes as completed only if every field accepts its value; otherwise it stays
      // open.
      if (acceptAll()) close(ui::RequestCompleted);
    });
  }
};

}  // namespace

namespace invoices {
// Edits a copy and copies it back only after OK, so on cancel the caller's note is untouched and
// the result is false. Saving the note to its file is left to the caller.
bool editInvoiceNote(NotesRecord& note) {
  NotesRecord work = note;
  InvoiceNoteWindow w(work);
  w.Run();
  if (w.response != ui::RequestCompleted) return false;
  note = work;
  return true;
}

// Lays out one row: prompt, optional "*" marker, date entry and calendar button. An empty marker
// name leaves the marker out. The button's action is not wired here; the caller does that, for
// instance with pickDate().
void dateWithCalendar(ui::Window& w, const std::string& row, const std::string& prompt, const std::string& entry,
                      ui::Use date, const std::string& button, const std::string& marker) {
  w.row(row, prompt);
  if (!marker.empty()) w.prompt(marker, "*");
  w.entry(entry, "", std::move(date)).width(50);
  w.button(button, "...", "Select a date");
  w.end();
}

// The calendar opens on the date given, or on today when that is 0 or less. A result of 0 means
// none was picked, and the date is left as it was.
bool pickDate(int32_t& date) {
  const int d = ui::calendar(date > 0 ? date : rt::today(), "Select a Date");
  if (!d) return false;
  date = d;
  return true;
}

// Joins the column widths with commas in column order: widths 90, 60 and 16 give "90,60,16".
// applyListFormat() reads the same form back.
std::string listFormat(ui::Browse& list) {
  std::ostringstream s;
  for (size_t c = 1; c <= list.columns().size(); ++c) s << (c > 1 ? "," : "") << list.columnWidth(int(c));
  return s.str();
}

// Sets widths from the left and stops at whichever ends first, the text or the columns. "90,60" on
// a list of three sets columns 1 and 2 and leaves the third alone; an empty text changes nothing.
// A part that is not a number becomes width 0.
void applyListFormat(ui::Browse& list, const std::string& format) {
  std::istringstream s(format);
  std::string w;
  for (int c = 1; std::getline(s, w, ',') && c <= int(list.columns().size()); ++c) list.setColumnWidth(c, std::atoi(w.c_str()));
}

// Gives no number when the account has no next one or the user does not answer Yes (button 1). The
// number shown is only looked up; the one to use is what takeNextCheckNumber() returns.
std::optional<std::string> askNextCheckNumber(const std::string& account) {
  const auto next = nextCheckNumber(rt::clip(account));
  if (!next) return std::nullopt;
  if (ui::message("Do you wish to assign the next available |check number for account " + rt::clip(account) + ", which is |" +
                      "check number " + *next + "?",
                  "Assign Next Available Check Number?", ui::Icon::Question, "&Yes|&No") != 1)
    return std::nullopt;
  WindowPrompts prompts;
  return takeNextCheckNumber(prompts, rt::clip(account));
}
}  // namespace invoices

// Picks the invoice by DecimalVariable: nonzero means the posted one in API, zero the one in APIB.
// The request is copied before the globals are zeroed, so it still reaches the window, and the
// caller reads the outcome from GlobalResponse.
void ChangeRemitToLocation() {
  const int req = ui::GlobalRequest;
  ui::GlobalRequest = 0;
  ui::GlobalResponse = 0;
  RemitToWindow w(req, DecimalVariable.value() != rt::Decimal());
  w.Run();
  ui::GlobalResponse = w.response;
}

void ViewVendorInfo() {
  VendorInfoWindow w;
  w.Run();
  ui::GlobalResponse = ui::RequestCompleted;
}

void SwapPaperWindowAP() {
  SwapPaperWindow w;
  w.Run();
  ui::GlobalResponse = ui::RequestCompleted;
}

}  // namespace twkap
