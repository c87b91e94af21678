/*
 * Common behaviour behind the invoice entry forms: checks on the check number, lookups that write
 * into the invoice, the wizard's stepping, and lists of attachments, notes and vendor insurance.
 * The attachment and note lists change only the TradeEntry handed to them, so additions and
 * removals stay in memory here. Each list keeps its data in a vector, a vector of row positions
 * over it, and a current row that the browse fills; the column texts read the data through that
 * row. After a change of the data, reload must rebuild the positions and reset the source and the
 * browse, or the rows would point at wrong entries.
 */
#include "twkap/invoices/windows/invoice_form_services.h"

#include <algorithm>

#include <QLabel>

#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"

namespace twkap::invoices {

using vendor_ui::shown;

std::vector<std::string> filesToAttach(const std::vector<std::string>& dropped) {
  return twkap::filesToAttach(dropped, "this invoice");
}

void openAttachedFile(const std::string& file) {
  // The stored name is first resolved by companyFilePath; opening and complaining are handed over
  // as callbacks, so the decision whether the file may be opened stays in
  // OpenWithAssociatedProgram.
  OpenWithAssociatedProgram(companyFilePath(file), [](const std::string& p) { return ui::openDocument(p); },
                            [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
}

void showVendorNotes(uint32_t vendorId) {
  for (const auto& t : importantVendorNotes(vendorId)) ui::pictureMessage(t, "Important Vendor Note", "~bell.ico");
}

// Three tests run in order: the form of the number, ledger check groups, then posted checks. A
// blank number skips the last two; a blank account skips only the group test.
void refusePostedCheckNumber(ui::WindowManager& w, APInvBRecord& inv, const std::string& checkNoField) {
  // the number as the one number it is, however it was typed; marks that write no one number refused
  if (const std::string why = checkNumberProblem(inv.CheckNo.str()); !why.empty()) {
    // The typed text stays in the field here so the user can correct it, unlike the two refusals
    // further down, which blank it.
    ui::message(why, "Check Number", ui::Icon::Exclamation);
    w.select(checkNoField);
    return;
  }
  // Rewritten before the lookups, so that both of them search for the same text the invoice will
  // keep.
  inv.CheckNo = checkNumberText(inv.CheckNo.str());
  const std::string no = rt::clip(inv.CheckNo.str());
  // the check of a ledger check group of the account holds its number: never the invoice's hand check
  if (const std::string account = rt::clip(inv.CheckingAccount.str()); !no.empty() && !account.empty())
    if (const uint32_t group = groupCarryingNumber(account, no)) {
      // The user is given no choice here: the number is cleared whatever happens, while a posted
      // number may still be kept.
      ui::message("Check number " + no + " of account " + account + " is the check of ledger check group " + std::to_string(group) +
                      " (Setup, Ledger Check Groups).|Type the number of the check you wrote.",
                  "Check Number Already Used", ui::Icon::Exclamation);
      inv.CheckNo = "";
      w.win.displayAll();
      w.select(checkNoField);
      return;
    }
  if (no.empty() || !checkNumberPosted(no, inv.CheckingAccount.str())) return;
  // Only the answer 1, Yes, keeps the number; every other answer falls through to the clearing.
  if (ui::message("Check number " + no + " has already been posted.|" + "Are you sure you want to use this check number?",
                  "Duplicate Check Number Warning", ui::Icon::Exclamation, "&Yes|&No", 2) == 1)
    return;
  inv.CheckNo = "";
  w.win.displayAll();
  w.select(checkNoField);
}

// Matches by widget pointer, so the entry must already be built in the window. A label whose buddy
// is another widget keeps its text.
void setEntryPrompt(ui::WindowManager& w, const std::string& entry, const std::string& text) {
  // the prompt is the label that names the entry as its buddy
  const QWidget* e = w.win[entry].widget();
  for (QLabel* l : w.win.widget()->findChildren<QLabel*>())
    if (l->buddy() == e) l->setText(QString::fromStdString(text));
}

std::optional<std::string> ledgerAccountName(const std::string& account) {
  GLMasterRecord g;
  // An account on file with a blank description gives an empty string, which callers can tell from
  // nullopt.
  if (!readAccount(account, g)) return std::nullopt;
  return rt::clip(g.Description.str());
}

void changeRemitTo(ui::WindowManager& w, APInvBRecord& inv) {
  if (inv.VendorID == 0 || inv.VendorID == kNoSuchVendor) return;
  // The remit-to window works on globals: it gets a copy of the invoice in APIB, and
  // DecimalVariable at 0 makes it put the choice into APIB.RemitTo.
  APIB = inv;
  DecimalVariable = 0;
  // Viewing stays viewing; an insert is passed as a change, since the window edits only the
  // location of an invoice already at hand.
  ui::GlobalRequest = w.request == ui::ViewRecord ? ui::ViewRecord : ui::ChangeRecord;
  ChangeRemitToLocation();
  // Only the location is copied back, and only on completion, so a cancelled window leaves the
  // invoice as it was.
  if (ui::GlobalResponse == ui::RequestCompleted) inv.RemitTo = APIB.RemitTo;
}

void assignNextCheckNumber(ui::WindowManager& w, APInvBRecord& inv, const std::string& checkNoField) {
  if (w.request == ui::ViewRecord) return;
  const auto taken = askNextCheckNumber(inv.CheckingAccount.str());
  if (!taken) return;
  // The account has already moved past this number, so it has to go into the invoice; dropping it
  // would leave a gap in the sequence.
  inv.CheckNo = *taken;
  w.win.displayAll();
  w.select(checkNoField);
}

void sayInvoiceSaved(ui::WindowManager& w, const APInvBRecord& inv, const std::string& vendorName) {
  const std::string number = rt::clip(inv.InvoiceNo.str());
  const std::string vendor = rt::clip(vendorName);
  // An invoice without a number is named by its id: id 512 with a blank vendor reads "Invoice #512
  // was saved; enter the next invoice."
  w.win["?SAVEDNOTE"].text("Invoice " + (number.empty() ? "#" + std::to_string(inv.InvoiceID) : number) +
                           (vendor.empty() ? std::string() : " of " + vendor) + " was saved; enter the next invoice.");
}

// ---- the wizard ------------------------------------------------------------------------------------
bool wizardSetting(const std::string& key) {
  if (rt::clip(IniPath.str()).empty()) return false;
  // A missing key reads as "0", so the wizard is off until the setting has been kept as "1".
  return rt::getIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", key, "0") == "1";
}

void keepWizardSetting(const std::string& key, bool on) {
  // Without an ini path nothing is kept, and wizardSetting goes on answering false.
  if (!rt::clip(IniPath.str()).empty())
    rt::putIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", key, on ? "1" : "0");
}

// Any control whose name begins with ?Required, in upper or lower case, follows the wizard. A new
// required mark needs only such a name to be shown and hidden here.
void showWizardButtons(ui::WindowManager& w, bool on) {
  for (const char* b : {"?BACK", "?NEXT", "?RequiredLegend"}) w.win[b].hide(!on);
  // the "*" before each required entry goes with the legend
  for (const auto& c : w.win.controls())
    if (rt::upper(c->equate()).rfind("?REQUIRED", 0) == 0) c->hide(!on);
  w.win["?OK"].text(on ? "&Finish" : "&OK");
}

// Steps count from 1. With lastStep 4, step 1 disables Back and OK, step 2 disables only OK, and
// step 4 disables Next and enables OK if finishAllowed.
void enableWizardButtons(ui::WindowManager& w, int step, int lastStep, bool finishAllowed) {
  w.win["?BACK"].disable(step <= 1);
  w.win["?NEXT"].disable(step >= lastStep);
  w.win["?OK"].disable(step != lastStep || !finishAllowed);
}

void showWizardAreas(ui::WindowManager& w, std::initializer_list<const char*> areas, int step, const std::string& sheet) {
  int n = 0;
  for (const char* a : areas) {
    ++n;
    w.win[a].disable(n != step);
    // The comparison is by text because sheet is a std::string. The sheet is still enabled and
    // disabled as an area, but its weight is left alone.
    if (a != sheet) w.win[a].weight(n == step ? 700 : 400);
  }
}

// The handlers keep a reference to step, so it must outlive them: pass a member of the form, not a
// local. showStep is copied and runs even when the step is already at its limit.
void wireWizardSteps(ui::WindowManager& w, int& step, int lastStep, std::function<void()> showStep) {
  w.onAccepted("?BACK", [&step, showStep] {
    if (step > 1) --step;
    showStep();
  });
  w.onAccepted("?NEXT", [&step, lastStep, showStep] {
    if (step < lastStep) ++step;
    showStep();
  });
}

// ---- attachments -----------------------------------------------------------------------------------
void attachmentsTabContents(ui::WindowManager& w, const std::string& image, bool buttonBar) {
  w.win.prompt("?DropPrompt", "Use the Add button or Drag files from File Explorer");
  w.win.row();
  w.win.list("?ImageList");
  w.win.image(image).hide();
  w.win.region("?ATTACHMENTCLICKREGION").hide();
  w.win.end();
  if (buttonBar)
    w.win.buttons();
  else
    w.win.row();
  w.win.button("?OPENIMAGE", "Open");
  w.win.button("?INSERTIMAGE", "&Add");
  w.win.button("?DELETEIMAGE", "&Delete");
  // Closes either the button bar or the plain row, whichever the branch above opened.
  w.win.end();
}

// Members are initialized in the order of their declaration, so c_ must stay declared before
// preview_, whose arguments read it. The named controls must already be laid out.
HeldAttachments::HeldAttachments(ui::WindowManager& w, TradeEntry& entry, Controls c)
    : w_(w), e_(entry), c_(std::move(c)), preview_(w, c_.image, c_.region, c_.sheet) {
  // A row is identified and sorted by its position in atts_, which keeps the stored attachments
  // ahead of the waiting files.
  src_.identity([](const Row& r) { return int64_t(r.at); }).numericField("at", [](const Row& r) { return double(r.at); });
  src_.order("at");
  list_ = std::make_unique<ui::Browse>(w_, w_.win[c_.list], src_);
  list_->column("IMG:Caption", c_.captionHeading, shown([this] { return att().caption; }), 137);
  list_->column("IMG:FileDate", "Date", shown([this] { return att().date ? rt::format(att().date, "@d01") : std::string(); }), 40);
  // Record id 0 marks a file not yet stored, so its type is shown with " (to attach)" after it.
  list_->column("IMG:ImageType", "Type", shown([this] { return att().recordId ? att().type : att().type + " (to attach)"; }), 60);
  w_.onAccepted(c_.add, [this] { attach({}); });
  w_.onAccepted(c_.remove, [this] { detach(); });
  w_.onAccepted(c_.open, [this] { open(); });
  w_.onAccepted(c_.region, [this] { w_.press(c_.open); });   // a click on the preview opens the document
  w_.onNewSelection(c_.list, [this] { preview(); });
}

std::optional<ui::Level> HeldAttachments::takeWindowEvent(int attachmentsTab) {
  // A change of size is not claimed: the answer stays nullopt, so the form can handle it as well.
  // A drop is claimed even when another tab is showing.
  if (w_.event() == ui::Event::Sized) preview_.fit();
  if (w_.event() != ui::Event::Dropped) return std::nullopt;
  if (w_.win[c_.sheet].choice() == attachmentsTab && !w_.droppedFiles().empty()) attach(w_.droppedFiles());
  return ui::Level::Notify;
}

bool HeldAttachments::viewOnly() const { return w_.request == ui::ViewRecord; }

const InvoiceAttachment& HeldAttachments::att() const {
  // The static blank record gives the columns something valid to refer to when the current row
  // lies outside the list.
  static const InvoiceAttachment none;
  return cur_.at < atts_.size() ? atts_[cur_.at] : none;
}

void HeldAttachments::reload() {
  atts_.clear();
  for (auto& a : invoiceAttachments(e_.inv.InvoiceID))
    if (std::find(e_.detach.begin(), e_.detach.end(), a.recordId) == e_.detach.end()) atts_.push_back(a);
  // a file still to be attached shows the date it will be stored with: its own, else today's
  for (const auto& f : e_.attach) {
    const int32_t fileDate = fileDateTime(f).first;
    // The full path is kept as the file, because detach finds the waiting file by it.
    atts_.push_back({0, fileNamePart(f), attachmentTypeCode(f), f, fileDate ? fileDate : rt::today()});
  }
  rows_.clear();
  for (uint32_t n = 0; n < atts_.size(); ++n) rows_.push_back({n});
  src_.reset();
  list_->reset();
  w_.win[c_.tab].weight(atts_.empty() ? 400 : 700);
  preview();
}

// The highlighted attachment's picture or its kind's icon; a file still to be attached shows as it is.
void HeldAttachments::preview() {
  // fetchSelected loads the highlighted row into cur_, so it has to come before the test of
  // cur_.at.
  if (atts_.empty() || !list_->fetchSelected() || cur_.at >= atts_.size()) return preview_.hide();
  preview_.show(atts_[cur_.at].type, atts_[cur_.at].file);
}

void HeldAttachments::attach(const std::vector<std::string>& dropped) {
  if (viewOnly()) return;
  const std::vector<std::string> files = filesToAttach(dropped);
  if (files.empty()) return;
  for (const auto& f : files) e_.attach.push_back(f);
  reload();
  // New files are appended behind all others: with 3 stored and 2 waiting they hold positions 3
  // and 4, and the highlight goes to 4.
  list_->last();
  preview();
}

void HeldAttachments::detach() {
  if (viewOnly() || !list_->fetchSelected() || cur_.at >= atts_.size()) return;
  if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question,
                  "&Yes|&No") != 1)
    return;
  const InvoiceAttachment a = atts_[cur_.at];
  // A stored attachment is only marked, and reload then leaves it out. A waiting file is simply
  // forgotten; its path came from e_.attach, so the search finds it, and a path added twice loses
  // one entry.
  if (a.recordId) e_.detach.push_back(a.recordId);
  else e_.attach.erase(std::find(e_.attach.begin(), e_.attach.end(), a.file));
  reload();
}

void HeldAttachments::open() {
  if (!list_->fetchSelected() || cur_.at >= atts_.size()) return;
  openAttachedFile(atts_[cur_.at].file);
}

// ---- notes -----------------------------------------------------------------------------------------
HeldNotes::HeldNotes(ui::WindowManager& w, TradeEntry& entry, Controls c, std::function<std::string()> heading)
    : w_(w), e_(entry), c_(std::move(c)), heading_(std::move(heading)) {
  src_.identity([](const Row& r) { return int64_t(r.at); }).numericField("at", [](const Row& r) { return double(r.at); });
  src_.order("at");
  list_ = std::make_unique<ui::Browse>(w_, w_.win[c_.list], src_);
  list_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
  // Icon numbers count from 1, so onRow gives 1 for an untagged note and 2 for a tagged one.
  list_->icons({"~Checkoff.ico", "~Checkon.ico"});
  list_->onRow([this](ui::Row& r) { r.cells[0].icon = tagged() ? 2 : 1; });
  list_->column("NOTE:Date", "Date", shown([this] { return note().Date ? rt::format(note().Date, "@d01") : std::string(); }),
                c_.dateWidth);
  list_->column("NOTE:Heading", c_.headingCaption, shown([this] { return note().Heading.str(); }), 80);
  list_->column("NOTE:Note", "Note", shown([this] { return note().Note.str().substr(0, c_.noteChars); }), 200);
  w_.onAccepted(c_.add, [this] { edit(ui::InsertRecord); });
  w_.onAccepted(c_.change, [this] { edit(ui::ChangeRecord); });
  w_.onAccepted(c_.remove, [this] { edit(ui::DeleteRecord); });
  w_.onAccepted(c_.tag, [this] { toggleTag(); });
  w_.onAccepted(c_.tagAll, [this] { tagAll(true); });
  w_.onAccepted(c_.untagAll, [this] { tagAll(false); });
  w_.onAccepted(c_.print, [this] { print(); });
  w_.onAccepted(c_.sendTo, [this] {
    // The heading is asked for at the click, so the title follows what the form holds at that
    // moment.
    if (!e_.notes.empty()) sendListContents(*list_, heading_(), false);
  });
}

const NotesRecord& HeldNotes::note() const {
  static const NotesRecord none;
  return cur_.at < e_.notes.size() ? e_.notes[cur_.at] : none;
}

void HeldNotes::reload() {
  rows_.clear();
  for (uint32_t n = 0; n < e_.notes.size(); ++n) rows_.push_back({n});
  // New notes are appended, so growing the vector gives them an unset tag without moving the
  // others. A removed note must have lost its own tag before this point.
  tags_.resize(e_.notes.size());
  src_.reset();
  list_->reset();
  w_.win[c_.tab].weight(e_.notes.empty() ? 400 : 700);
  w_.win[c_.sendTo].disable(e_.notes.empty());
}

void HeldNotes::toggleTag() {
  if (!list_->fetchSelected() || cur_.at >= tags_.size()) return;
  tags_[cur_.at] = !tags_[cur_.at];
  list_->reset();
}

void HeldNotes::tagAll(bool on) {
  tags_.assign(e_.notes.size(), on);
  list_->reset();
}

// The tagged notes, or all when none is tagged, as they stand in the form (saved or not).
void HeldNotes::print() {
  if (e_.notes.empty()) return;
  printNotes("Invoice Notes", heading_(), notesToPrint(e_.notes, tags_));
  // Both globals return to 0 so that nothing of the printing reaches the next procedure that reads
  // them.
  GlobalRequest = GlobalResponse = 0;
}

// Works on a copy of the note, which reaches the entry only after the dialog is confirmed; a
// cancelled edit changes nothing.
void HeldNotes::edit(int req) {
  if (w_.request == ui::ViewRecord) return;
  NotesRecord n;
  if (req == ui::InsertRecord) {
    n.Date = rt::today();
    n.UserID = UserID.str();
  } else {
    if (!list_->fetchSelected() || cur_.at >= e_.notes.size()) return;
    n = e_.notes[cur_.at];
  }
  if (req == ui::DeleteRecord) {
    if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    e_.notes.erase(e_.notes.begin() + cur_.at);
    // The tag goes with its note. With tags on, off, on, removing the first note leaves off, on;
    // cutting the vector in reload instead would leave on, off.
    if (cur_.at < tags_.size()) tags_.erase(tags_.begin() + cur_.at);
  } else {
    if (!editInvoiceNote(n)) return;
    if (req == ui::InsertRecord) e_.notes.push_back(n);
    else e_.notes[cur_.at] = n;
  }
  reload();
}

namespace {
// A surcharge as a percent ("2.50%"); blank when there is none.
std::string surchargeText(const rt::Decimal& d) { return d.isZero() ? std::string() : rt::clip(rt::left(rt::format(d, "@n-14.2"))) + "%"; }
}  // namespace

VendorInsurance::VendorInsurance(ui::WindowManager& w, Controls c) {
  // Both lines are bound to members of this object, so it must live as long as the window.
  w.win.row();
  w.win.string(c.wcompLine, ui::use(wcompLine_, "@s60"));
  w.win.end();
  w.win.row();
  w.win.string(c.liabLine, ui::use(liabLine_, "@s60"));
  w.win.end();
  w.win.list(c.list);
  src_.identity([](const Row& r) { return int64_t(r.at); }).numericField("at", [](const Row& r) { return double(r.at); });
  src_.order("at");
  list_ = std::make_unique<ui::Browse>(w, w.win[c.list], src_);
  list_->column("EXP:Document", "Insurance Type", shown([this] { return doc().Document.str(); }), 107);
  list_->column("EXP:ExpireDate", "Expires", shown([this] { return doc().ExpireDate ? rt::format(doc().ExpireDate, "@d01") : ""; }), 36);
  list_->column("EXP:Surcharge", "Surcharge",
                shown([this] { return surchargeText(doc().Surcharge.value()); }), 30,
                ui::Align::Right);
}

const ExpireRecord& VendorInsurance::doc() const {
  static const ExpireRecord none;
  return cur_.at < docs_.size() ? docs_[cur_.at] : none;
}

// A vendor not on file gives blank lines, an empty list and no surcharge, so nothing of the
// previous vendor remains.
void VendorInsurance::reload(uint32_t vendorId) {
  APVendorRecord v;
  const bool found = readVendor(vendorId, v);
  docs_ = found ? vendorDocuments(v.VendorID) : std::vector<ExpireRecord>();
  auto line = [](const char* what, int32_t expires, const rt::Decimal& surcharge) {
    // Without a date a dash stands in its place: no workers comp date and a surcharge of 2.5 give
    // "Workers Comp   -   2.50%".
    return std::string(what) + "   " + (expires ? rt::format(expires, "@d01") : std::string("-")) +
           (surcharge.isZero() ? std::string() : "   " + surchargeText(surcharge));
  };
  wcompLine_ = found ? line("Workers Comp", v.WCompExpire, v.WCompSurcharge.value()) : "";
  liabLine_ = found ? line("Liability", v.LiabExpire, v.LiabSurcharge.value()) : "";
  surcharged_ = found && (!v.WCompSurcharge.value().isZero() || !v.LiabSurcharge.value().isZero());
  // Once true, the flag stays true through the loop; the two surcharges above gave its starting
  // value.
  for (const auto& d : docs_) surcharged_ = surcharged_ || !d.Surcharge.value().isZero();
  rows_.clear();
  for (uint32_t k = 0; k < docs_.size(); ++k) rows_.push_back({k});
  src_.reset();
  list_->reset();
}

}  // namespace twkap::invoices
