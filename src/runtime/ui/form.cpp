#include "ui/form.h"

#include <map>

#ifdef TWK_UI_HAS_DB
#include "db/file.h"
#endif
#include "rt/text.h"
#include "ui/browse.h"
#include "ui/services.h"
#include "ui/window_p.h"

namespace ui {

namespace {
// The field history: per thread, per procedure, the shown texts of the last saved record.
thread_local std::map<std::string, std::map<std::string, std::string>> historyTexts;
}  // namespace

Form::Form(std::string title, std::string procedure, std::string what)
    : WindowManager(std::move(title), std::move(procedure)), what_(std::move(what)) {
  ok_ = "?OK";
  cancels_["?cancel"] = RequestCancelled;
}

void Form::clearHistory() { historyTexts.clear(); }

std::string Form::history(const std::string& eq) const {
  auto p = historyTexts.find(proc_);
  if (p == historyTexts.end()) return {};
  for (auto& [k, v] : p->second)
    if (win.find(k) == win.find(eq)) return v;
  return {};
}

void Form::keepHistory() {
  auto& h = historyTexts[proc_];
  h.clear();
  for (auto& c : win.controls())
    if (c->binding() && (c->kind() == Kind::Entry || c->kind() == Kind::Text || c->kind() == Kind::Spin ||
                         c->kind() == Kind::DropCombo || c->kind() == Kind::DropList || c->kind() == Kind::Check))
      h[c->equate()] = c->binding().get();
}

Level Form::Init() {
  request = GlobalRequest;
  GlobalRequest = NoRequest;
  GlobalResponse = NoResponse;
  for (auto& c : win.controls())
    if (c->binding() && (c->kind() == Kind::Entry || c->kind() == Kind::Text || c->kind() == Kind::Spin ||
                         c->kind() == Kind::DropCombo)) {
      c->alert(HistoryKey);
      c->alert(HistoryKey2);
      c->alert(CtrlKey | letterKey('H'));
    }
  if (request == InsertRecord && !PrimeRecord()) return Level::Notify;
  if (request == ViewRecord)
    for (auto& c : win.controls())
      if (c->binding() && c->kind() != Kind::Prompt && c->kind() != Kind::String) {
        if (c->kind() == Kind::Entry || c->kind() == Kind::Text) c->readOnly(true);
        else c->disable();
      }
  return WindowManager::Init();
}

std::string Form::ActionMessage() const {
  switch (request) {
    case ViewRecord: return "Viewing a " + what_;
    case InsertRecord: return "Adding a " + what_;
    case ChangeRecord: return "Changing a " + what_;
    default: return "";
  }
}

void Form::Ask() {
  std::string t = ActionMessage();
  if (request == InsertRecord) t += "  (New)";
  else if ((request == ChangeRecord || request == DeleteRecord) && !desc_.empty()) t += "  (" + desc_ + ")";
  if (!t.empty()) win.title(t);
  if (request == DeleteRecord) {
    // the delete is carried out on the record in the buffer; the window is not shown
    response = DeleteAction() ? RequestCompleted : RequestCancelled;
    return;
  }
  WindowManager::Ask();
  if (saved_ && response == RequestCancelled) response = RequestCompleted;
}

bool Form::PrimeRecord() {
  PrimeFields();
  win.displayAll();
  return true;
}

static bool changedElsewhere() {
#ifdef TWK_UI_HAS_DB
  return db::errorCode() == db::RecordChanged;
#else
  return false;
#endif
}

static bool failed(const std::string& what) {
  message(what, "Record Not Saved", Icon::Exclamation, ButtonOk);
  return false;
}

bool Form::InsertAction() { return file_ && file_->insert() ? true : failed("Unable to add the record."); }
bool Form::ChangeAction() {
  if (file_ && file_->update()) return true;
  return changedElsewhere() ? false : failed("Unable to save the changes.");  // the offer to reload follows
}
bool Form::DeleteAction() { return file_ && file_->remove() ? true : failed("Unable to delete the record."); }

Level Form::TakeCompleted() {
  if (viewOnly()) {  // view mode writes nothing
    response = RequestCancelled;
    close();
    return Level::Benign;
  }
  if (!acceptAll() || !ValidateRecord()) return Level::Notify;
  bool ok = request == InsertRecord ? InsertAction() : request == ChangeRecord ? ChangeAction() : true;
  if (!ok) {
    if (request == ChangeRecord && changedElsewhere() && CanReloadRecord()) offerReload();
    return Level::Notify;
  }
  ++saved_;
  keepHistory();
  response = RequestCompleted;
  if (request == InsertRecord && another_) {
    PrimeRecord();
    Reset(true);
    for (auto& c : win.controls())
      if (c->binding() && c->kind() == Kind::Entry && !c->disabled() && !c->isReadOnly() && !c->hidden()) {
        select(c->equate());
        break;
      }
    keepShown();
    return Level::Benign;
  }
  close();
  return Level::Benign;
}

Level Form::TakeFieldEvent() {
  if (event() == Event::AlertKey &&
      (keyCode() == HistoryKey || keyCode() == HistoryKey2 || keyCode() == (CtrlKey | letterKey('H')))) {
    Control* c = win.find(field());
    auto p = historyTexts.find(proc_);
    if (c && p != historyTexts.end() && !viewOnly() && !c->isReadOnly() && !c->disabled())
      for (auto& [k, v] : p->second)
        if (win.find(k) == c) {
          // shown through the control's picture, then accepted as if typed
          c->text(v);
          acceptControl(*c);
          break;
        }
    return Level::Benign;
  }
  return WindowManager::TakeFieldEvent();
}

// The record's fields: entries named after a field with its file's prefix ("?APV:VendorName");
// local variables ("?LOC:POSearchString"), locators and window settings ("?EntryWizard") are not
// the record.
static bool editable(const Control& c) {
  const std::string eq = rt::lower(c.equate());
  return c.binding() && eq.find(':') != std::string::npos && eq.rfind("?loc:", 0) != 0 && (c.kind() == Kind::Entry || c.kind() == Kind::Text || c.kind() == Kind::Spin ||
                         c.kind() == Kind::Check || c.kind() == Kind::Option || c.kind() == Kind::DropList ||
                         c.kind() == Kind::DropCombo);
}

void Form::keepShown() {
  shown_.clear();
  for (auto& c : win.controls())
    if (editable(*c)) shown_[c.get()] = {c->text(), c->binding().get()};
}

bool Form::changed() const {
  if (viewOnly()) return false;
  for (auto& c : win.controls()) {
    if (!editable(*c)) continue;
    auto it = shown_.find(c.get());
    if (it == shown_.end()) continue;  // made while the form ran
    if (it->second.first != c->text() || it->second.second != c->binding().get()) return true;
  }
  return false;
}

bool mayDiscardChanges(const std::string& what, const std::string& title) {
  return message("The " + rt::lower(what.empty() ? std::string("record") : what) +
                     " has been changed.|Do you want to cancel without saving the changes?",
                 title, Icon::Question, "&Yes|&No", 2) == 1;
}

bool Form::mayDiscard() { return !changed() || mayDiscardChanges(what_, win.title()); }

bool Form::ReloadRecord() { return file_ && file_->reload(); }

// Saving again would fail again: the record the form started from is no longer the stored one.
// The form offers to read it again; what the user typed stays beside each field that now differs.
// Only a field the user changed was typed: one still as the form showed it gets no remark, whatever
// the other station saved in it.
void Form::offerReload() {
  const std::string thing = rt::lower(what_.empty() ? std::string("record") : what_);
  if (message("This " + thing + " was changed at another station while you were changing it.|Do you want to load the "
                  "saved " + thing + "? What you typed stays beside each field that differs.",
              win.title(), Icon::Question, "&Load Saved|&Keep Editing", 1) != 1)
    return;
  std::vector<std::pair<Control*, std::string>> typed;
  for (auto& c : win.controls()) {
    if (!editable(*c)) continue;
    const auto shown = shown_.find(c.get());
    if (shown == shown_.end() || shown->second.first != c->text()) typed.emplace_back(c.get(), c->text());
  }
  if (!ReloadRecord()) {
    message("The saved " + thing + " could not be read again.", win.title(), Icon::Exclamation);
    return;
  }
  win.displayAll();
  keepShown();
  for (auto& [c, text] : typed)
    if (c->text() != text) c->remark("You typed: " + text);
}

Level Form::TakeWindowEvent() {
  if (event() == Event::OpenWindow) keepShown();
  return WindowManager::TakeWindowEvent();
}

Level Form::TakeAccepted() {
  if (cancels_.count(rt::lower(field())) && !acceptingAll() && !mayDiscard()) return Level::Notify;
  return WindowManager::TakeAccepted();
}

Level Form::TakeCloseEvent() {
  if (!mayDiscard()) cantCloseNow();
  return WindowManager::TakeCloseEvent();
}

}  // namespace ui
