// The vendor form's frame: the ten tabs in a sheet, the buttons below them, the request, the
// wizard, the rights and the save.  Each tab is a part of its own (the *_part.cpp files).
#include "twkap/vendors/windows/vendor_form/vendor_form.h"

#include <cstdlib>

#include "rt/text.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"
#include "twkap/shared/company_settings.h"

namespace twkap {
namespace vendor_form {

std::string money(const rt::Decimal& v, bool blankZero) {
  return ui::formatPicture(v.toString(), blankZero ? "@n-21.2b" : "@n-21.2");
}
std::string shortDate(int32_t d) { return d ? ui::formatPicture(std::to_string(d), "@d01") : ""; }
std::string tabEq(int n) { return "?Tab:" + std::to_string(n); }

ui::Column& addColumn(ui::Browse& b, const char* field, const char* header, std::function<std::string()> get,
                      int width, ui::Align align) {
  return b.column(field, header, vendor_ui::shown(std::move(get)), width, align);
}

void VendorFormPart::searchRow(const SearchControls& c, std::string& by, const std::vector<std::string>& kinds,
                               std::string& text, int32_t& date, rt::Decimal& amount) {
  win.row("", "Search for");
  win.dropList(c.type, "", ui::use(by, "@s20")).items(kinds);
  win.entry(c.text, "", ui::use(text, "@s20"));
  win.entry(c.date, "", ui::use(date, "@d2b")).hide();
  win.button(c.calendar, "...").hide();
  win.entry(c.amount, "", ui::use(amount, "@n-21.2")).hide();
  win.button(c.button, "Search");
  win.end();
  form.furniture().SetCalendarButton(c.date, c.calendar);
}

void VendorFormPart::showSearchValue(const SearchControls& c, const std::string& value) {
  win[c.text].hide(value != c.text);
  win[c.date].hide(value != c.date);
  win[c.calendar].hide(value != c.date);
  win[c.amount].hide(value != c.amount);
}

namespace {
std::string withoutAmpersand(std::string s) {
  if (auto at = s.find('&'); at != std::string::npos) s.erase(at, 1);
  return s;
}
}  // namespace

VendorForm::VendorForm() : ModuleWindow("Update the APVendor File", "UpdateAPVendor", "Vendor") {
  parts_.push_back(makeGeneralPart(*this));
  parts_.push_back(makeMiscellaneousPart(*this));
  parts_.push_back(makeTermsPart(*this));
  parts_.push_back(makeExpirationsPart(*this));
  parts_.push_back(makeUserDefinedPart(*this));
  parts_.push_back(makeInvoiceHistoryPart(*this));
  parts_.push_back(makePurchaseOrderPart(*this));
  parts_.push_back(makeRemitToPart(*this));
  parts_.push_back(makeAttachmentsPart(*this));
  parts_.push_back(makeNotesPart(*this));
  // in wizard mode the caption of the tab in front stands above it
  win.panel("?TabTitlePanel").hide();
  win.string("?TabTitle", ui::use(tabTitle_, "@s30")).font("", 12, 700);
  win.end();
  win.sheet("?CurrentTab");
  for (int t = 1; t <= kVendorTabs; ++t) {
    win.tab(tabEq(t), kTabCaptions[t - 1]);
    parts_[std::size_t(t - 1)]->Build();
  }
  win.end();  // the tab
  win.end();  // the sheet
  // ---- below the tabs
  win.row();
  win.check("?EntryWizard", "Wizard", ui::use(wizard_, "@n1"));
  win.prompt("?RequiredFieldLegend", "* Required Entry").hide();
  win.end();
  win.buttons();
  win.button("?Back", "< &Back").hide();
  win.button("?Next", "&Next >>").hide();
  win.button("?OK", "&OK");
  win.button("?Cancel", "&Cancel");
  win.button("?Help", "&Help");
  win.end();

  for (auto& p : parts_) p->Lists();
  wire();
  for (auto& p : parts_) p->Wire();
}

VendorForm::~VendorForm() = default;

ui::Level VendorForm::Init() {
  // the caller hands the vendor over in APV; from here on the form keeps it in its own buffer
  vendor() = APV;
  handBack_ = APV.rec();
  company_ = readCompanySettings();
  const int asked = ui::GlobalRequest;
  prompts_ = loadVendorPrompts(asked != ui::ViewRecord);
  promptsBefore_ = prompts_;
  wizard_ = readVendorWizard() ? 1 : 0;
  sortByDate_ = readInvoiceSortByDate();
  ui::Level l = ModuleWindow::Init();
  if (l != ui::Level::Benign) return l;
  if (request != ui::InsertRecord) derive();
  // Numbers that belong to one vendor are never copied from the vendor saved last.
  for (const char* eq : {"?APV:VendorID", "?APV:FederalID", "?APV:CurrentBalance"})
    win[eq].unalert(ui::HistoryKey).unalert(ui::HistoryKey2).unalert(ui::CtrlKey | ui::letterKey('H'));
  before_ = vendor().rec();
  description(rt::cutChars(std::to_string(vendor().VendorID) + "  " + vendor().VendorName.str(), 35));
  applyRights();
  applySuiteMode();
  invoiceCaptions();
  applyWizard();
  TagQue2.free();
  for (int key : {int(ui::InsertKey), int(ui::F3Key)}) win.alert(key);
  for (const ChildButtons& c : childButtons_) {
    for (const char* eq : {c.insert, c.change, c.del}) win[eq].hide(viewOnly());  // view mode: no updates
    win[c.list].alert(ui::DeleteKey);
  }
  for (auto& p : parts_) p->Open();
  win.acceptDrops(false);
  Reset(false);
  select("?APV:VendorName");
  return ui::Level::Benign;
}

ui::Level VendorForm::Kill() {
  APV = handBack_;  // the vendor saved last, else the one the form opened on
  TagQue2.free();
  writeInvoiceSortByDate(sortByDate_);
  writeVendorWizard(wizard_ != 0);
  return ModuleWindow::Kill();
}

void VendorForm::PrimeFields() {
  vendor().clear();
  primeNewVendor(vendor(), company_);
  if (!numbersBuilt_) {
    numbers_.build();
    numbersBuilt_ = true;
  }
  vendor().VendorID = numbers_.proposal(company_.KeepNextVendorID != 0);
  // Past vendor 99999999 there is no next vendor id: the user is told so once a run, with the number
  // proposed in its place or, when no free number was found either, how to choose one, rather than
  // offered a number the form could neither show nor save.
  const uint32_t offered = vendor().VendorID;
  if (numbers_.nextNumber() == 0 && (company_.KeepNextVendorID != 0 || offered == 0) && !numbersEndTold_) {
    numbersEndTold_ = true;
    const std::string past = "The next vendor id would be past " + std::to_string(kLargestVendorID) +
                             ", the largest vendor number (eight digits)";
    ui::message(offered ? past + ": there is no next vendor id to keep.|The lowest free number, " + std::to_string(offered) +
                              ", is proposed instead; choose another in the Available list.|To be offered the lowest free number "
                              "without this note, clear \"Keep the next vendor id\" in Company Settings (Defaults tab)."
                        : past + ", and no free number was found below it: no vendor number is left to propose.|Choose Higher "
                                 "in the Available list and type a number no vendor has.",
                "No Next Vendor ID", ui::Icon::Information);
  }
  derive();
  if (wizard_ && isOpen()) goToTab(1);
}

// The captions of the tabs that hold rows are drawn bold; lists follow the vendor on the form.
void VendorForm::Reset(bool force) {
  if (acceptingAll()) {
    addForcedReset(force ? 1 : 0);
    return;
  }
  if (listVendor_ != ownedVendor()) {
    listVendor_ = ownedVendor();
    for (auto& p : parts_) p->VendorChanged();
  }
  ModuleWindow::Reset(force);
  const VendorTabMarks m = vendorTabMarks(ownedVendor());
  win["?Tab:7"].weight(m.purchaseOrders ? 700 : 400);
  win["?Tab:8"].weight(m.remitTo ? 700 : 400);
  win["?Tab:9"].weight(m.attachments ? 700 : 400);
  win["?Tab:10"].weight(m.notes ? 700 : 400);
}

ui::Level VendorForm::TakeAccepted() {
  if (!childListAccepted()) return ui::Level::Notify;
  for (auto& p : parts_)
    if (!p->Accepted()) return ui::Level::Notify;
  return ModuleWindow::TakeAccepted();
}

// A new vendor saved and the form ready for the next one, its number proposed: the user types the
// next vendor's name.
ui::Level VendorForm::TakeCompleted() {
  const int before = saved();
  const ui::Level l = ModuleWindow::TakeCompleted();
  if (request == ui::InsertRecord && saved() != before && isOpen() && !closing()) select("?APV:VendorName");
  return l;
}

ui::Level VendorForm::TakeWindowEvent() {
  if (event() == ui::Event::Dropped) {
    for (auto& p : parts_)
      if (!droppedFiles().empty() && p->Dropped(droppedFiles())) break;
    return ui::Level::Notify;
  }
  if (event() == ui::Event::AlertKey) {
    switch (keyCode()) {
      case ui::InsertKey:
        if (const char* b = parts_[std::size_t(std::max(1, currentTab()) - 1)]->InsertButton(); b && win.find(b))
          press(b);
        return ui::Level::Notify;
      case ui::F3Key:
        if (currentTab() == 6) press("?Search");
        return ui::Level::Notify;
      default: break;
    }
  }
  return ModuleWindow::TakeWindowEvent();
}

ui::Level VendorForm::TakeEvent() {
  // The windows the form opens find the vendor on the form in APV; what they read into APV
  // afterwards never reaches the form's own record.
  APV = vendor();
  // The Help button opens the topic of the tab in front, also before any other tab was chosen.
  if (event() == ui::Event::Accepted && field("?Help")) tabHelp();
  if (event() == ui::Event::AlertKey && !field().empty()) {
    if (childListKey()) return ui::Level::Notify;
    for (auto& p : parts_)
      if (p->Key(keyCode())) return ui::Level::Notify;
  }
  return ModuleWindow::TakeEvent();
}

ui::Level VendorForm::TakeSelected() {
  if (field("?APV:Category")) ReportFilter = std::string(kClassificationList);
  return ModuleWindow::TakeSelected();
}

ui::Level VendorForm::TakeNewSelection() {
  ui::Level l = ModuleWindow::TakeNewSelection();
  if (field("?CurrentTab")) {
    win.acceptDrops(currentTab() == 9);
    tabHelp();
    if (wizard_) {
      wizardTab_ = currentTab();
      stepButtons();
    }
  }
  for (auto& p : parts_) p->NewSelection();
  return l;
}

// the vendor as the form read it
bool VendorForm::DeleteAction() { return deleteVendor(vendor().rec(), stampOf(vendor()), UserID.str(), GLO.LogUserActivity); }

void VendorForm::wire() {
  okButton("?OK");
  cancelButton("?Cancel");
  insertAnother();
  onAccepted("?EntryWizard", [this] { if (!acceptingAll()) applyWizard(); });
  onAccepted("?Back", [this] { wizardMove(false); });
  onAccepted("?Next", [this] { wizardMove(true); });
}

// The help of the tab in front (the window's own topic, from the furniture, until a tab is chosen),
// or of the form when the tab has none.
void VendorForm::tabHelp() {
  const std::string topic = vendorHelpTopic(currentTab());
  helpTopic(topic.empty() ? "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen" : topic);
}

void VendorForm::derive() {
  for (auto& p : parts_) p->Derive();
}

void VendorForm::complete() {
  for (auto& p : parts_) p->Complete();
  vendor().Attachments = vendorTabMarks(ownedVendor()).attachments ? 1 : 0;
  APV = vendor();  // a preview opened next reads the vendor as completed
}

// A vendor being added is on file once this form saved it (the request is then a change): a vendor
// another station saved meanwhile under the number the form shows is not this form's.
bool VendorForm::vendorOnFile(const std::string& what, const char* title) {
  if (request != ui::InsertRecord) return true;
  ui::message("Save the vendor before " + what + ".", title, ui::Icon::Information);
  return false;
}

// A vendor being added is saved first, when the user agrees; the form then goes on changing it.
bool VendorForm::savedFirst(const std::string& what, const char* title) {
  if (request != ui::InsertRecord) return true;
  if (ui::message("The vendor is not saved yet: it is saved before " + what + ".||Save the vendor now?", title,
                  ui::Icon::Question, "&Yes|&No", 1) != 1)
    return false;
  if (!save()) return false;
  APV = vendor();   // the window opened next finds the vendor as saved, under its own number
  request = ui::ChangeRecord;
  ++saved_;
  // saved, its number is fixed: no other is offered, it is shown as a saved vendor's is
  win["?VendorPickList"].hide();
  win["?APV:VendorID"].unhide().disable();
  win["?APV:VendorID"].display();
  win.title(ActionMessage() + "  (" + rt::clip(vendor().VendorName.str()) + ")");
  keepShown();
  return true;
}

// ---- tabs, rights, wizard ----------------------------------------------------------------------

void VendorForm::applyRights() {
  const UserRights r = readUserRights(UserID.str());
  for (int t = 1; t <= kVendorTabs; ++t) win[tabEq(t)].tabHidden(!r.tabVisible(t));
}

void VendorForm::applySuiteMode() {
  const bool generic = GENERIC != 0;
  for (const char* eq : {"?APV:RetentionRate", "?APV:PrintLienWaiver", "?APV:Type", "?InvoiceType", "?InvoiceJobLimit",
                         "?CallLookup:2", "?SPAccountRow", "?PrintLienWaiver",
                         "?APV:ExpirationsOnSubStub"})
    win[eq].hide(generic);
  win["?FlagsLegend"].text(generic ? "* Flags Legend:  Invoice Type ('T'rade)     Pay Status ('O'pen  'R'eady to Pay  'P'aid)"
                                   : "* Flags Legend:|Invoice Type ('T'rade  'S'ubcontract  'R'etention Payment)|"
                                     "Pay Status ('O'pen  'R'eady to Pay  'P'aid)");
}

void VendorForm::invoiceCaptions() {
  const InvoiceMarks m = vendorInvoiceMarks(ownedVendor());
  win["?Tab:6"].weight(m.any ? 700 : 400);
  win["?InvoiceHistoryAllInvoicesTab"].weight(m.any ? 700 : 400);
  win["?InvoiceHistoryOpenInvoicesTab"].weight(m.open ? 700 : 400);
  win["?InvoiceHistoryPaidInvoicesTab"].weight(m.paid ? 700 : 400);
}

void VendorForm::applyWizard() {
  const bool on = wizard_ != 0;
  win["?CurrentTab"].wizard(on);
  for (const char* eq : {"?TabTitlePanel", "?Back", "?Next", "?RequiredFieldLegend", "?RequiredField1"})
    win[eq].hide(!on);
  win["?OK"].text(on ? "&Finish" : "&OK");
  wizardTab_ = 1;
  tabTitle_ = on ? withoutAmpersand(kTabCaptions[0]) : "";
  win["?TabTitle"].display();
  win["?Back"].disable(true);
  win["?Next"].enable();
  win["?CurrentTab"].choose(1);
}

void VendorForm::goToTab(int t) {
  wizardTab_ = t;
  tabTitle_ = withoutAmpersand(kTabCaptions[t - 1]);
  win["?TabTitle"].display();
  stepButtons();
  win["?CurrentTab"].choose(t);
  win.acceptDrops(t == 9);
  tabHelp();
  Reset(true);
}

// A save stopped on a field of tab t: the tab is brought to the front; in wizard mode the wizard
// steps back to it (or to the nearest earlier tab shown), with its title and step buttons.
void VendorForm::backToTab(int t) {
  if (!wizard_) {
    win["?CurrentTab"].choose(t);
    return;
  }
  if (int shown = wizardStep(t + 1, false, [this](int n) { return tabAvailable(n); })) goToTab(shown);
}

void VendorForm::stepButtons() {
  if (wizardTab_ == 1) win["?Back"].disable(true);
  else if (wizardTab_ == kVendorTabs) win["?Next"].disable(true);
  else {
    win["?Back"].enable();
    win["?Next"].enable();
  }
}

void VendorForm::wizardMove(bool forward) {
  int t = wizardStep(wizardTab_, forward, [this](int n) { return tabAvailable(n); });
  if (t == 0) {
    win[forward ? "?Next" : "?Back"].disable(true);
    return;
  }
  goToTab(t);
}

// ---- child lists -------------------------------------------------------------------------------

// The add buttons need the vendor on file; the delete buttons ask first.  False stops the accept.
bool VendorForm::childListAccepted() {
  for (const ChildButtons& c : childButtons_) {
    if (field(c.insert)) {
      if (viewOnly()) return false;
      return vendorOnFile(std::string("adding its ") + c.what);
    }
    if (field(c.del)) {
      if (viewOnly() || !c.rows->browse->fetchSelected()) return false;
      return ui::message("Are you sure you want to delete |the highlighted record?", "Confirm Delete",
                         ui::Icon::Question, "&Yes|&No") == 1;
    }
  }
  return true;
}

// Delete on a child list presses its delete button.
bool VendorForm::childListKey() {
  if (keyCode() != ui::DeleteKey) return false;
  for (const ChildButtons& c : childButtons_)
    if (field(c.list)) {
      if (!win[c.del].hidden()) press(c.del);
      return true;
    }
  return false;
}

// ---- save --------------------------------------------------------------------------------------

bool VendorForm::save() {
  complete();
  VendorSave how;
  how.request = request;
  how.before = before_;
  how.prompts = prompts_;
  how.userId = UserID.str();
  how.logSetting = GLO.LogUserActivity;
  how.checkDuplicates = company_.CheckDuplicateVendors != 0;
  how.named = named_;
  // a number of the form's list of free numbers is one it offered: taken meanwhile, the next is used
  if (request == ui::InsertRecord && numbersBuilt_ && numbers_.rowOf(vendor().VendorID) >= 0) how.proposed = vendor().VendorID;
  SaveResult r = saveVendor(how, own_.acc);
  switch (r.stop) {
    case SaveStop::Name:
    case SaveStop::DuplicateName: backToTab(1); select("?APV:VendorName"); break;
    case SaveStop::DuplicateAddress: backToTab(1); select("?APV:Address"); break;
    case SaveStop::FederalID: backToTab(2); select("?APV:FederalID"); break;
    case SaveStop::CreditLimit: backToTab(2); select("?APV:CreditLimit"); break;
    case SaveStop::RetentionRate: backToTab(2); select("?APV:RetentionRate"); break;
    case SaveStop::CoPayee: backToTab(2); select("?APV:CoPayeeVendorID"); break;
    case SaveStop::VendorID:
      if (!win["?APV:VendorID"].hidden()) select("?APV:VendorID");
      break;
    case SaveStop::ChangedElsewhere: offerReload(); break;
    case SaveStop::Rights:
    case SaveStop::None: break;
  }
  if (r.outcome != SaveOutcome::Saved) return false;
  if (r.numberChangedFrom) {
    // saved under another number than the one shown: the form shows the vendor's own
    numbers_.saved(r.numberChangedFrom);   // another station's vendor holds it
    derive();
    win.displayAll();
  }
  if (promptsChanged() && saveVendorPrompts(prompts_, promptsBefore_)) promptsBefore_ = prompts_;
  if (request == ui::InsertRecord) {
    lastAdded_ = vendor().VendorID;
    numbers_.saved(lastAdded_);
  }
  before_ = vendor().rec();
  handBack_ = vendor().rec();
  return true;
}

bool VendorForm::ReloadRecord() {
  const APVendorRecord shown = vendor().rec();
  vendor().VendorID = before_.VendorID;
  if (own_.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
    vendor() = shown;
    return false;
  }
  derive();
  before_ = vendor().rec();
  return true;
}

bool VendorForm::promptsChanged() {
  for (int n = 1; n <= 15; ++n)
    if (promptField(prompts_, n) != promptField(promptsBefore_, n)) return true;
  return false;
}

}  // namespace vendor_form

void UpdateAPVendor() {
  const int req = takeRequest();
  if (req != ui::ViewRecord && !requireVendorChangeRight(readUserRights(UserID.str()))) {
    giveResponse(ui::RequestCancelled);
    return;
  }
  ui::GlobalRequest = req;
  vendor_form::VendorForm f;
  giveResponse(f.Run());
}

}  // namespace twkap
