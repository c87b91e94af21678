// The purchase order form's frame: the PO as a whole (its request, the company's settings, the lines
// held until OK, the totals and the save) around the parts of its groups and tabs.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/proposed_number.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/tax_mode.h"

namespace twkap::po_form {

POForm::POForm(int req, bool older)
    : ModuleWindow("Update the POMaster File", older ? "UpdatePOMasterSaved" : "UpdatePOMaster"),
      req_(req),
      older_(older),
      company_(readCompanySettings()) {
  canada_ = canadianTaxes();
  for (auto make : {makeVendorPart, makeShipToPart, makeMiscellaneousPart, makeLinesPart, makeReconciliationPart, makeAttachmentsPart,
                    makeNotesPart, makeTotalsPart})
    parts_.push_back(make(*this));
  win.icon("Po.ico");
  win.row();
  for (int i = 0; i < kHeaderParts; ++i) parts_[std::size_t(i)]->Build();
  win.end();
  win.sheet("?Sheet");
  for (int i = kHeaderParts; i < kHeaderParts + kTabParts; ++i) parts_[std::size_t(i)]->Build();
  win.end();
  parts_.back()->Build();
  win.buttons();
  win.button("?Print", "&Print Purchase Order");
  win.button("?OK", "&OK");
  win.button("?Cancel", "Cancel");
  win.button("?Help", "&Help");
  win.end();

  for (auto& p : parts_) p->Lists();
  cancelButton("?Cancel");
  for (auto& p : parts_) p->Wire();
  onAccepted("?OK", [this] { save(); });
  // Print saves the PO and then prints it alone
  onAccepted("?Print", [this] {
    // a PO only to be looked at is printed as it is stored, and never written
    if (viewOnly_) {
      PrintSavedPO(h_.POID);
      return;
    }
    printAfterSave_ = true;
    save();
    printAfterSave_ = false;
    GLO.PrintPreview = 1;
  });
  // the right button on Print offers the preview or the printer
  win["?Print"].alert(ui::MouseRight);
  onKey("?Print", ui::MouseRight, [this] {
    const int item = ui::popup(kPrintMenu);
    if (item == 2) GLO.PrintPreview = 0;
    if (item == 1 || item == 2) press("?Print");
  });
}

POForm::~POForm() = default;

ui::Level POForm::Kill() {
  untagAllNotes();
  return ModuleWindow::Kill();
}

ui::Level POForm::Init() {
  untagAllNotes();
  for (int k : {int(ui::InsertKey), ui::AltKey | 'I'}) win.alert(k);
  viewOnly_ = req_ == ui::ViewRecord || (req_ == ui::ChangeRecord && po_ui::MOD().ViewOnly);
  // a stored PO is read as it stands now, with its row; one another workstation deleted meanwhile is
  // not opened
  const bool found = req_ == ui::InsertRecord || po::placePO(POM.POID);
  prime();
  const ui::Level l = ModuleWindow::Init();
  if (!found && l == ui::Level::Benign) return ui::Level::Fatal;   // cancelled, the window never shown
  if (viewOnly_) {
    win["?OK"].disable();
    for (const char* b : {"?Insert", "?Change", "?Delete", "?MoveUp", "?MoveDown", "?MoveTop", "?MoveBottom", "?LookupVendor", "?LocalVendorName"})
      win[b].disable();
    // a PO only to be looked at shows its lines in the line form, without its OK
    if (req_ == ui::ChangeRecord) win["?Change"].enable();
  }
  for (auto& p : parts_) p->Open();
  return l;
}

ui::Level POForm::TakeWindowEvent() {
  if (event() == ui::Event::OpenWindow) {
    showLines();
    totals();
    loadTabs();
  }
  if (event() == ui::Event::Sized)
    for (auto& p : parts_) p->Sized();
  if (event() == ui::Event::Dropped) {
    for (auto& p : parts_) p->Dropped(droppedFiles());
    return ui::Level::Notify;
  }
  // Insert or Alt+I adds on the tab showing: a line, attachments or a note
  if (event() == ui::Event::AlertKey && (keyCode() == ui::InsertKey || keyCode() == (ui::AltKey | 'I'))) {
    const int tab = win["?Sheet"].choice();
    if (tab >= 1 && tab <= kTabParts)
      if (const char* add = parts_[std::size_t(kHeaderParts + tab - 1)]->InsertButton()) press(add);
    return ui::Level::Notify;
  }
  return ModuleWindow::TakeWindowEvent();
}

ui::Level POForm::TakeNewSelection() {
  const ui::Level l = ModuleWindow::TakeNewSelection();
  if (field("?Sheet")) win.acceptDrops(win["?Sheet"].choice() == kAttachmentsTab);
  return l;
}
// The purchasing agents' list is the drop list the suite's list editor works on.
ui::Level POForm::TakeSelected() {
  if (field("?POM:PreparedBy")) ReportFilter = std::string(po::kPurchasingAgentList);
  else if (field("?LookupVendor")) ReportFilter = "";
  return ModuleWindow::TakeSelected();
}

void POForm::prime() {
  lines_.clear();
  if (req_ == ui::InsertRecord) {
    // a repeated insert starts with the vendor of the PO just saved
    const uint32_t lastVendor = h_.VendorID;
    h_ = POMasterRecord();
    APVendorRecord v;
    if (lastVendor && readNamedVendor(lastVendor, v, named_)) {
      h_.VendorID = lastVendor;
      h_.Terms = rt::cutChars(clip(v.DueTerms.str()), 15);
    }
    h_.Taxable = 1;
    h_.IssueDate = rt::today();
    h_.PreparedDate = rt::today();
    // no ship-to type until the user chooses one: choosing "Company" then brings its address
    h_.TaxRate = company_.DefaultTaxRate;
    if (canada_) {
      h_.CheckNo = clip(company_.Province.str()).empty() ? company_.State.str() : company_.Province.str();
    }
    h_.PreparedBy = po::purchasingAgentOf(UserID.str());
    po::ensurePurchasingAgent(h_.PreparedBy.str(), UserID.str(), rt::today());
    // under automatic numbering the counter's number is proposed; a counter still at 0 proposes none
    const SystemsRecord sys = readCompanySettings();
    proposed_ = sys.AutoNumberPOs && sys.NextPONumber != 0 ? po::proposedPONumber() : 0;
    if (proposed_) h_.PONumber = std::to_string(proposed_);
    win.title(std::string("Adding a Purchase Order"));
  } else {
    h_ = POM;
    asRead_ = POM;
    APVendorRecord v;
    readNamedVendor(h_.VendorID, v, named_);
    if (h_.IssueDate == 0) h_.IssueDate = rt::today();
    for (const auto& l : po::linesOf(h_.POID)) lines_.push_back({++keys_, l, po::commitmentOf(l)});
    openedLines_.clear();
    for (const auto& l : lines_) openedLines_.push_back(l.rec);
    readNamed(po::recordsNamed(h_, openedLines_), named_);   // its jobs and budget lines, as the form shows them
    win.title(req_ == ui::ViewRecord ? "View Record" : "Changing a Purchase Order");
  }
  opened_ = h_;
  for (auto& p : parts_) p->Derive();
}

std::vector<PODetailRecord> POForm::records() const {
  std::vector<PODetailRecord> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.rec);
  return out;
}
int POForm::position(int64_t key) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].key == key) return int(i);
  return 0;
}

void POForm::totals() {
  po::applyTotals(h_, po::totalsOf(h_, records(), canada_, canada_ ? company_.GSTRate : 0), canada_);
  win.displayAll();
}

void POForm::showLines() {
  src_.reset();
  brw_->resetFromStart();
}

// The reconciliation, attachment and note tabs of a stored PO; a new PO has them once saved.
void POForm::loadTabs() {
  for (auto& p : parts_) p->Reload();
  // a tab with something in it shows its caption in bold
  captions();
  for (auto& p : parts_) p->Loaded();
}

void POForm::captions() {
  const std::pair<const char*, bool> tabs[] = {
      {"?LineTab", !lines_.empty()}, {"?ReconTab", !invoices_.empty()}, {"?AttachTab", !images_.empty()}, {"?NotesTab", !notes_.empty()}};
  for (const auto& [tab, rows] : tabs) {
    auto& c = win[tab];
    c.weight(rows ? 700 : 400);
    c.text(c.text());   // the caption measured again in its weight
  }
}

void POForm::deleteKey(const char* list, const char* button) {
  const std::string b = button;
  onKey(list, ui::DeleteKey, [this, b] {
    if (req_ != ui::ViewRecord && !win[b].disabled()) press(b);
  });
}

void POForm::lookupKey(const char* entry, const char* button) {
  win[entry].alert(ui::F2Key);
  const std::string b = button;
  onKey(entry, ui::F2Key, [this, b] { press(b); });
}

// The lines the vendor has prices for take them when the user agrees; asked only when a line
// other than `exceptLine` is supplied by the vendor.
void POForm::reprice(int64_t exceptLine) {
  std::vector<PODetailRecord> others;
  for (const auto& l : lines_)
    if (l.key != exceptLine) others.push_back(l.rec);
  if (!po::repriceLines(others, h_.VendorID, false)) return;
  if (ui::message("Do you want to reset item pricing using this vendor's prices?", "Confirm Price Change", ui::Icon::Question, "&Yes|&No", 1) != 1)
    return;
  std::vector<PODetailRecord> recs = records();
  po::repriceLines(recs, h_.VendorID, true);
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].rec = recs[i];
  showLines();
  totals();
}

void POForm::save() {
  win.updateAll();
  for (auto& p : parts_) p->Complete();
  totals();
  if (clip(h_.PONumber.str()).empty()) {
    // said beside the entry, where the focus goes (no message box)
    win["?POM:PONumber"].remark("Type the PO number (Company Settings, Purchasing, numbers them for you).");
    select("?POM:PONumber");
    return;
  }
  if (h_.VendorID == 0) {
    if (ui::message("No Vendor has been entered. Do you wish to |save this Purchase Order with no Vendor ID?", "Save with No Vendor Specified",
                    ui::Icon::Question, "&Yes|&No", 1) != 1) {
      select("?EnteredVendor");
      return;
    }
  } else if (lines_.empty() && ui::message("No Line Items have been entered. Do you wish to |save this Purchase Order with no Line Items?",
                                           "Save with No Line Items", ui::Icon::Question, "&Yes|&No", 1) != 1) {
    return;
  }
  if (clip(h_.DefaultJob.str()).empty()) defaultJob();
  std::vector<PODetailRecord> recs = records();
  const bool isNew = req_ == ui::InsertRecord;
  const bool changed = isNew || po::headerChanged(opened_, h_);   // by this user (the save brings in others' changes)
  const auto out = po::savePO(h_, recs, isNew, proposed_, isNew ? nullptr : &openedLines_, isNew ? nullptr : &asRead_, &named_);
  if (!out.ok) return;
  if (!out.numberChangedFrom.empty()) tellNumberChanged("Purchase Order Number", out.numberChangedFrom, clip(h_.PONumber.str()));
  if (changed) po::logPOActivity(isNew ? "Added Purchase Order" : "Changed Purchase Order", h_);
  furniture().RememberSaved();   // the history key's copy of the PO last saved
  // the PO as stored, in the buffer the calling list reads
  if (!po::placePO(h_.POID)) POM = h_;
  if (printAfterSave_) PrintSavedPO(h_.POID);
  response = ui::RequestCompleted;
  if (isNew && po_ui::MOD().Reinsert) {
    // the next PO starts on its lines, without a preview
    win["?Sheet"].choose(1);
    win["?Image"].hide();
    win["?AttachmentClickRegion"].hide();
    prime();
    src_.reset();
    brw_->resetFromStart();
    totals();
    // the vendor kept from the PO just saved is checked as if it had been typed
    if (h_.VendorID) vendorAccepted(h_.VendorID, 0);
    select("?EnteredVendor");
    return;
  }
  close();
}

void POForm::defaultJob() {
  std::string first;
  int counted = 0, jobs = 0;
  for (const auto& l : lines_) {
    if (l.rec.TextFlag) continue;
    ++counted;
    if (clip(l.rec.DetailType.str()) == "Job") {
      if (!jobs) first = clip(l.rec.JobID.str());
      ++jobs;
    }
  }
  if (!jobs) return;
  if (jobs > 1) {
    if (ui::message("You have not supplied a default Job ID and purchase order line|items have been assigned to multiple jobs. Would you like to assign|Job " + first +
                        " as the default Job ID on this Purchase Order?",
                    "Assign Default Job ID?", ui::Icon::Question, "&Yes|&No", 1) == 1)
      h_.DefaultJob = first;
  } else if (counted == 1) {
    h_.DefaultJob = first;
  } else if (ui::message("You have not supplied a default Job ID and one of the line |items has been assigned to a job. Would you like to assign|Job " + first +
                             " as the default Job ID on this Purchase Order?",
                         "Assign Default Job ID?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
    h_.DefaultJob = first;
  }
}

}  // namespace twkap::po_form

namespace twkap {

void UpdatePOMaster() {
  const int req = takeRequest();
  if (req == ui::DeleteRecord) {
    giveResponse(po::deletePO(POM.rec(), stampOf(POM)) ? ui::RequestCompleted : ui::RequestCancelled);   // as read
    return;
  }
  po_form::POForm f(req, false);
  giveResponse(f.Run());
}

// The older PO form: the same form and rules under its own name (its shipping is kept and totalled).
void UpdatePOMasterSaved() {
  int req = takeRequest();
  if (req == 0) req = ui::InsertRecord;   // run from the menu: a new PO
  if (req == ui::DeleteRecord) {
    giveResponse(po::deletePO(POM.rec(), stampOf(POM)) ? ui::RequestCompleted : ui::RequestCancelled);   // as read
    return;
  }
  po_form::POForm f(req, true);
  giveResponse(f.Run());
}

TWKAP_EXPORT("&Purchase Orders", 90, "Purchase Order Form (&Older)", UpdatePOMasterSaved);

// The purchasing agents offered on POs, in the drop-list editor.
void PurchasingAgents() {
  const std::string before = ReportFilter.str();
  ReportFilter = std::string(po::kPurchasingAgentList);
  GlobalRequest = 0;
  UPDATEDROPLIST();
  ReportFilter = before;
}

TWKAP_EXPORT("&Purchase Orders", 92, "Purchasing &Agents", PurchasingAgents);

}  // namespace twkap
