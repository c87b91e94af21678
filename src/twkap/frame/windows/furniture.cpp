/*
 * Gives each window its common behaviour from the furniture record looked up by procedure name:
 * size and place, user font, text cases, remembered entries, date, history and help keys, list
 * tagging and Enter navigation. Prepare runs before the window opens; Open then alerts the keys
 * and registers controls, TakeEvent answers the alerted keys, and Close or the destructor undoes
 * the registrations. Controls are known by their 1-based position in the window's control list, so
 * that list must not be reordered while a kit is open. Typed values go to the module's auto-entry
 * store, while last saved values sit in a per-thread map keyed by procedure. A kit without
 * furniture still offers the font, date keys, help, spell check and calculator.
 */
#include "twkap/frame/windows/furniture.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "suite/textcase.h"
#include "suite/windows/window_kits.h"
#include "twkap/frame/windows/edit_menu_ui.h"
#include "twkap/frame/module.h"
#include "twkap/shared/globals.h"
#include "ui/bind.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  // Without this test the unsigned subtraction below would wrap when the tail is the longer
  // string.
  if (tail.size() > s.size()) return false;
  return rt::sameNoCase(s.substr(s.size() - tail.size()), tail);
}

// The entry of a text-case key: "?" + key, else the entry whose equate ends in ":" + key, else the
// entry named by the key's field alone ("?HoldReason" for "API:HoldReason").
ui::Control* CaseEntry(ui::Window& w, const std::string& key) {
  // This first match takes a control of whatever kind, while the two looser searches below accept
  // entries only.
  if (ui::Control* c = w.find("?" + key)) return c;
  for (const auto& c : w.controls())
    if (c->kind() == ui::Kind::Entry && EndsWithNoCase(c->equate(), ":" + key)) return c.get();
  // An entry named by the field alone ("?HoldReason" for the key "API:HoldReason").
  if (const size_t colon = key.find(':'); colon != std::string::npos)
    if (ui::Control* c = w.find("?" + key.substr(colon + 1)); c && c->kind() == ui::Kind::Entry) return c;
  return nullptr;
}

// The entry of the furniture's i-th text-case key: the one named for it, else found by the key.
ui::Control* CaseEntry(ui::Window& w, const WindowFurniture& f, size_t i) {
  // A name given for the key is final: if the window has no such control the result is null, with
  // no second search by key.
  if (i < f.caseEntries.size() && !f.caseEntries[i].empty()) return w.find(std::string(f.caseEntries[i]));
  return CaseEntry(w, std::string(f.caseKeys[i]));
}

NavControlKind NavKindOf(const ui::Control& c) {
  switch (c.kind()) {
    case ui::Kind::Entry: return NavControlKind::Entry;
    case ui::Kind::Text: return NavControlKind::TextBox;
    case ui::Kind::Spin: return NavControlKind::Spin;
    case ui::Kind::DropCombo: return NavControlKind::DropCombo;
    case ui::Kind::List: return NavControlKind::List;
    case ui::Kind::DropList: return NavControlKind::DropList;
    case ui::Kind::Button: return NavControlKind::Button;
    case ui::Kind::Radio: return NavControlKind::Radio;
    case ui::Kind::Check: return NavControlKind::Check;
    default: return NavControlKind::Other;
  }
}

// The controls whose value the history key brings back: what the user types or picks.
bool KeepsHistory(const ui::Control& c) {
  // Open, TakeEvent and RememberSaved share this test, so the history key is offered on the same
  // kinds of control whose values are saved.
  switch (c.kind()) {
    case ui::Kind::Entry: case ui::Kind::Text: case ui::Kind::Spin: case ui::Kind::Check:
    case ui::Kind::DropList: case ui::Kind::DropCombo:
      return true;
    default:
      return false;
  }
}

// Hidden and disabled are read at the moment of the move, so a control disabled after opening is
// skipped from then on.
bool TabStop(const ui::Control& c) {
  switch (c.kind()) {
    case ui::Kind::Entry: case ui::Kind::Text: case ui::Kind::Spin: case ui::Kind::Check:
    case ui::Kind::Radio: case ui::Kind::DropList: case ui::Kind::DropCombo:
    case ui::Kind::Button: case ui::Kind::List:
      return !c.hidden() && !c.disabled();
    default:
      return false;
  }
}

bool IsDateEntry(const ui::Control& c) {
  const std::string& pic = c.binding().picture;
  // The length test comes before pic[1] is read; a picture such as "@d6" passes, a lone "@" does
  // not.
  return c.kind() == ui::Kind::Entry && c.binding() && pic.size() > 1 && pic[0] == '@' &&
         (pic[1] == 'd' || pic[1] == 'D');
}

bool IsDateKey(int key) {
  const auto& keys = suite::DateShortcutKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The last saved values of each form's entries, per thread and procedure.
thread_local std::map<std::string, std::map<std::string, std::string>> savedEntries;

}  // namespace

// ---- text case ----

const char* CaseCode(TextCase c) {
  return c == TextCase::Upr ? "UPR" : c == TextCase::Cap ? "CAP" : "DEF";
}

// The match is exact, so a blank or unknown stored code gives nothing and lets EffectiveCase fall
// back to the window's rule.
std::optional<TextCase> CaseFromCode(std::string_view code) {
  if (code == "DEF") return TextCase::Def;
  if (code == "CAP") return TextCase::Cap;
  if (code == "UPR") return TextCase::Upr;
  return std::nullopt;
}

// A valid stored code beats everything else. For example "CAP" gives Cap even on an upper-case
// entry, while a blank code under CaseRule::Entry gives Upr for that entry, and under the
// remaining rules Cap or Def without looking at the entry.
TextCase EffectiveCase(std::string_view stored, CaseRule rule, bool upper, bool capitalised) {
  if (auto c = CaseFromCode(stored)) return *c;
  if (rule == CaseRule::Cap) return TextCase::Cap;
  if (rule == CaseRule::Entry) return upper ? TextCase::Upr : capitalised ? TextCase::Cap : TextCase::Def;
  return TextCase::Def;
}

// The order of the items is tied to the numbers in CaseOfChoice; change both together or the user
// gets a different case from the one picked.
std::string CaseMenuText(TextCase current) {
  const char* bullet = "\u2022 ";
  auto item = [&](TextCase c, const char* text) {
    return std::string(c == current ? bullet : "   ") + text;
  };
  return item(TextCase::Def, "small text") + "|" + item(TextCase::Cap, "Capitalized Text") + "|" +
         item(TextCase::Upr, "ALL CAPS");
}

// Any other number, such as 0, means no choice, and CaseMenu then leaves the entry alone.
std::optional<TextCase> CaseOfChoice(int choice) {
  if (choice == 1) return TextCase::Def;
  if (choice == 2) return TextCase::Cap;
  if (choice == 3) return TextCase::Upr;
  return std::nullopt;
}

// ---- module-wide kits ----

void TOGGLEEASYAUTOENTRYAP() {
  ModuleObjects& m = Module();
  m.autoEntry.SetStatus(GLO.EasyAutoEntry != 0, 0);
  m.autoEntry.InitGlobals();
}

void TOGGLEEASYAUTOENTRYPO() { TOGGLEEASYAUTOENTRYAP(); }

void WarningBeep() {
  // The window layer's own beeps (a refused key, a refused entry) follow the same setting.
  ui::setAudibleBeeps(GLO.AudibleBeeps != 0);
  // The layer's setting is refreshed first, so a change in GLO.AudibleBeeps takes effect from the
  // next warning on.
  if (GLO.AudibleBeeps) ui::beep();
}

std::string SpellCheckText(const std::string& text) {
  // The checker is built on the first call and kept, so a spell language set in the module later
  // does not reach it.
  static suite::SpellChecker checker(Module().spellLanguage.empty() ? "en_US" : Module().spellLanguage);
  return checker.checkControl(
      text,
      [](const suite::Misspelling& m) {
        std::string menu = "~" + m.word + "|-|Ignore";
        // At most eight suggestions are listed, and the same n bounds the answer. Choice 3 gives
        // m.suggestions[1]; Ignore, or a menu closed without a choice, returns the word unchanged.
        const size_t n = std::min<size_t>(m.suggestions.size(), 8);
        for (size_t i = 0; i < n; ++i) menu += "|" + m.suggestions[i];
        const int choice = ui::popup(menu);  // 1 = Ignore, 2.. = a suggestion
        return choice >= 2 && size_t(choice - 2) < n ? m.suggestions[size_t(choice - 2)] : m.word;
      },
      [](const std::string& done) {
        ui::message(done, suite::kSpellCompleteTitle, ui::Icon::Information, ui::ButtonOk);
      });
}

void TagIcons(ui::Browse& list) { list.icons({"~checkoff.ico", "~checkon.ico"}); }

// Zero stands for no history key, so callers must test for it before alerting or comparing.
int HistoryKeyCode(HistoryKey k) {
  switch (k) {
    case HistoryKey::Quote: return ui::CtrlKey | ui::QuoteKey;
    case HistoryKey::Grave: return ui::CtrlKey | ui::GraveKey;
    case HistoryKey::H: return ui::CtrlKey | ui::letterKey('H');
    default: return 0;
  }
}

// Shading goes by position, with rows 0, 2, 4 taking the bar colour, so it has to be run again
// after the rows are sorted or filtered. It overwrites whatever background a cell had.
void ShadeRows(std::vector<ui::Row>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    for (auto& cell : rows[i].cells) cell.bg = i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor;
}

// ---- per window ----

WindowSizing SizingFor(const WindowFurniture* furniture, int designedWidth, int designedHeight) {
  WindowSizing z;
  if (!furniture) return z;
  z.minWidth = std::max(0, designedWidth);
  z.minHeight = std::max(0, designedHeight);
  // Without a resizer the maximum equals the minimum, which pins the window to its designed size.
  if (!furniture->resizer) {
    z.resizable = false;
    z.maxWidth = z.minWidth;
    z.maxHeight = z.minHeight;
    return z;
  }
  // A maximum width of -1 stands for the designed width.
  if (furniture->maxWidth != 0) {
    // With a designed width of 300, a furniture maximum of 500 gives 500, 250 is raised to 300,
    // and -1 gives 300. A maximum of 0 skips this block and leaves both maximums at their
    // defaults.
    z.maxWidth = furniture->maxWidth > 0 ? std::max(furniture->maxWidth, z.minWidth) : z.minWidth;
    z.maxHeight = std::max(kFurnitureMaxHeight, z.minHeight);
  }
  return z;
}

WindowFurnitureKit::WindowFurnitureKit(ui::WindowManager& window, std::string_view procedure)
    : win_(window), procedure_(procedure), furniture_(FurnitureFor(procedure)) {
  inPlace_.InitSection(procedure_);
}

// Closing here means that a window left early still gives back the procedure name and its in-place
// registrations.
WindowFurnitureKit::~WindowFurnitureKit() { Close(); }

void WindowFurnitureKit::NameProcedure() {
  // Both Prepare and Open come through here. A second pass would save this window's own name as
  // the previous one, and Close could then never restore the caller's.
  if (named_) return;
  named_ = true;
  previousProcedure_ = rt::errors().GetProcedureName();
  rt::errors().SetProcedureName(procedure_);
}

void WindowFurnitureKit::Prepare(int designedWidth, int designedHeight) {
  // File errors raised while the window opens its files and runs name the window.
  NameProcedure();
  if (!furniture_) return;
  ui::Window& w = win_.win;
  if (furniture_->placedAtStart) w.at(StartX, StartY);
  // In the windows that keep a place, the saved place comes back when the suite keeps window
  // places, and always in the few windows that restore theirs whatever the setting; it is saved on
  // closing either way.  The other windows open where their caller or layout puts them.
  w.restorePlace(furniture_->savesPosition &&
                 (PreserveWindowLocations != 0 || furniture_->alwaysRestores));
  const WindowSizing z = SizingFor(furniture_, designedWidth, designedHeight);
  // A size the caller left to the layout is the window's designed size, settled as it opens.
  const int width = designedWidth > 0 ? designedWidth : ui::Designed;
  const int height = designedHeight > 0 ? designedHeight : ui::Designed;
  if (!z.resizable) {
    // With neither dimension known there are no numbers to pin, so the window is told to keep the
    // size its layout settles; otherwise minimum and maximum are set equal.
    if (width == ui::Designed && height == ui::Designed) w.fixedSize();
    else w.limits(width, height, width, height);
    return;
  }
  // For a maximum of -1 the local width is used rather than z.maxWidth, because SizingFor turns an
  // unknown designed width into 0 while width holds ui::Designed.
  const int maxWidth = furniture_->maxWidth < 0 ? width : z.maxWidth;
  w.limits(width, height, maxWidth, z.maxHeight);
  if (furniture_->fullHeight && suite::OpenMax == 1) w.fullHeight(true, suite::MaxHeight);
}

void WindowFurnitureKit::Open() {
  if (open_) return;
  open_ = true;
  // This does nothing after Prepare; it covers a window opened without it.
  NameProcedure();
  ui::setAudibleBeeps(GLO.AudibleBeeps != 0);
  ui::Window& w = win_.win;
  const auto& controls = w.controls();
  // Positions count from 1 so that 0 can mean not found. TakeEvent and MoveFocus count the same
  // way, and the navigation kit hands these numbers back.
  auto number = [&](const ui::Control* c) {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].get() == c) return int(i + 1);
    return 0;
  };
  if (furniture_ && furniture_->remembersEntries) {
    for (auto name : furniture_->rememberedEntries) {
      // Sensitive entries are never put in entries_, so neither suggestions nor commits reach them
      // through that list.
      if (suite::IsSensitiveEntry(name)) continue;
      if (ui::Control* c = w.find(std::string(name))) entries_.push_back({number(c), c->equate()});
    }
    OfferEntries();
  }
  // Stored text cases, and the Ctrl+click menu on case-aware entries.
  if (furniture_) {
    for (size_t i = 0; i < furniture_->caseKeys.size(); ++i) {
      const std::string_view key = furniture_->caseKeys[i];
      ui::Control* c = CaseEntry(w, *furniture_, i);
      if (!c) continue;
      // The "000" prefix asks GETCASE for the stored case; CaseMenu passes a real code in its
      // place to store one.
      const TextCase tc = EffectiveCase(suite::GETCASE("000" + std::string(key)),
                                        furniture_->emptyCase, c->isUpper(), c->isCapitalised());
      // When stored cases are not applied at opening, the entry keeps its own case but still gets
      // the Ctrl+click menu.
      if (furniture_->storedCasesAtOpen) ApplyCase(*c, tc);
      c->alert(ui::CtrlKey | ui::MouseLeft);
    }
  }
  // The user's font, in every window that takes it.
  const auto& font = suite::AnyFont;
  if ((!furniture_ || furniture_->fontOverride) && !font.Disable && !font.Fontname.empty())
    for (const auto& c : controls) {
      // The font name is cut to 31 characters. A negative colour leaves the control's own colour
      // in place.
      c->font(font.Fontname.substr(0, 31), font.FontSize, font.FontStyle);
      if (font.FontColor >= 0) c->color(font.FontColor, c->backColor());
    }
  // Date entries: F2 and the date shortcut keys.
  if (!furniture_ || furniture_->dateEntries)
    for (const auto& c : controls)
      if (IsDateEntry(*c)) {
        c->alert(ui::F2Key);
        for (int k : suite::DateShortcutKeys()) c->alert(k);
      }
  // A window without furniture, or whose history key has no code, gets 0 here and skips the whole
  // block.
  if (const int history = furniture_ ? HistoryKeyCode(furniture_->historyKey) : 0) {
    // A form keeps its record's last save itself and answers only its own history key.
    const bool form = dynamic_cast<ui::Form*>(&win_) != nullptr;
    const int keys[] = {ui::HistoryKey, ui::HistoryKey2, ui::CtrlKey | ui::letterKey('H')};
    for (const auto& c : controls) {
      bool alerted = !form && KeepsHistory(*c);
      for (int k : keys)
        if (form && c->alerted(k)) {
          alerted = true;
          c->unalert(k);
        }
      if (alerted) c->alert(history);
    }
  }
  w.alert(suite::GCalc.HotKey);
  w.alert(ui::F7Key);
  w.alert(ui::F1Key);
  if (furniture_ && furniture_->editMenu)
    for (const auto& c : controls) c->alert(ui::MouseRight);
  // F1 and the Help buttons open the program's help book at the window's topic
  static const bool book = [] {
    // The book is set once, by the first window opened, and shared by the later ones.
    suite::HelpObject::SetBook([](const std::string& topic) { return ui::helpUrl(topic); },
                               [](const std::string& url) { return ui::showHelp(url); });
    return true;
  }();
  (void)book;
  help_.Init(HelpName.str(), 123);
  // the procedure's topic; a window without a procedure keeps the topic it gave itself
  if (const std::string_view topic = HelpTopicFor(procedure_); !topic.empty()) help_.SetTopic(std::string(topic));
  if (furniture_ && furniture_->enterNavigation) {
    for (std::string_view name : furniture_->navExcluded)
      if (ui::Control* c = w.find(std::string(name))) nav_.AddExcludedControl(number(c));
    std::vector<NavControl> navs;
    for (const auto& c : controls) navs.push_back({number(c.get()), NavKindOf(*c), false});
    nav_.Init(navs, false);
    for (const auto& c : controls)
      for (int key : nav_.AlertsOf(number(c.get())))
        if (key) c->alert(key);
  }
}

void WindowFurnitureKit::ApplyCase(ui::Control& c, TextCase tc) {
  // Both flags are written each time, so going from Upr to Cap also clears the upper-case flag,
  // and Def clears both.
  c.upper(tc == TextCase::Upr);
  c.capitalise(tc == TextCase::Cap);
}

bool WindowFurnitureKit::CaseMenu(ui::Control& c, const std::string& key) {
  // The case is worked out afresh at each click, so the bullet shows what an earlier choice
  // stored.
  const TextCase current = EffectiveCase(suite::GETCASE("000" + key), furniture_->emptyCase,
                                         c.isUpper(), c.isCapitalised());
  const auto chosen = CaseOfChoice(ui::popup(CaseMenuText(current)));
  // A dismissed menu still counts as handled, which keeps the click from going on to other
  // handling.
  if (!chosen) return true;
  ApplyCase(c, *chosen);
  // Only a real change is written to the store; picking the marked item merely applies it again.
  if (*chosen != current) suite::GETCASE(std::string(CaseCode(*chosen)) + key);
  return true;
}

// Past values come back only for an equate in entries_, and only while auto-entry has a store and
// is switched on; otherwise the list is empty, which also clears old suggestions when passed to
// suggest.
std::vector<std::string> WindowFurnitureKit::Remembered(const std::string& equate) const {
  for (const auto& [n, eq] : entries_)
    if (eq == equate) return Module().autoEntry.Store() && Module().autoEntry.Status()
                                 ? Module().autoEntry.Store()->values(procedure_, eq)
                                 : std::vector<std::string>{};
  return {};
}

void WindowFurnitureKit::CommitEntries() {
  for (const auto& [n, eq] : entries_) CommitEntry(eq);
}

void WindowFurnitureKit::CommitEntry(const std::string& equate) {
  auto store = Module().autoEntry.Store();
  // The sensitive test is repeated here because this method can be called with an equate that
  // never went through Open.
  if (!store || !Module().autoEntry.Status() || suite::IsSensitiveEntry(equate)) return;
  ui::Control* c = win_.win.find(equate);
  if (!c) return;
  std::string v = c->text();
  while (!v.empty() && v.back() == ' ') v.pop_back();
  // Trailing spaces are dropped first, so "ACME  " is remembered as "ACME" and an entry of spaces
  // is not remembered at all.
  if (v.empty()) return;
  store->remember(procedure_, equate, v);
  // The suggestions are read again so that the value just stored is on offer without reopening the
  // window.
  c->suggest(Remembered(equate));
}

// Each remembered entry offers what was typed in it before, newest first.
void WindowFurnitureKit::OfferEntries() {
  for (const auto& [n, eq] : entries_)
    if (ui::Control* c = win_.win.find(eq)) c->suggest(Remembered(eq));
}

void WindowFurnitureKit::SetCalendarButton(const std::string& entry, const std::string& button) {
  calendarButtons_.push_back({entry, button});
}

void WindowFurnitureKit::RememberSaved() {
  auto& saved = savedEntries[procedure_];
  // Each save replaces the whole snapshot, so a control no longer in the window leaves no stale
  // value behind.
  saved.clear();
  for (const auto& c : win_.win.controls())
    if (KeepsHistory(*c) && !suite::IsSensitiveEntry(c->equate()))
      saved[c->equate()] = c->kind() == ui::Kind::Check ? (c->binding() ? c->binding().get() : std::string()) : c->text();
}

// The kit keeps the address of the list, so the list must live as long as events are passed to the
// kit.
void WindowFurnitureKit::TagByButton(ui::Browse& list, const std::string& button, int tagColumn) {
  list.list().alert(ui::SpaceKey).alert(ui::MouseLeft);
  tagLists_.push_back({&list, button, tagColumn});
}

// True means the key belonged to a tag list, even when nothing was tagged; false lets TakeEvent
// try its later handlers.
bool WindowFurnitureKit::TagKey(int key) {
  for (const auto& t : tagLists_) {
    if (!win_.field(t.list->list().equate())) continue;
    const ui::Control* b = win_.win.find(t.button);
    const bool usable = b && !b->disabled() && !b->hidden();
    if (key == ui::SpaceKey) {
      // Rows count from 1, and 0 means that none is selected. The row is read before the dispatch
      // because the button's handler may change the list.
      const int row = t.list->selected();
      if (!usable || row == 0) return true;
      win_.dispatch(ui::Event::Accepted, b->equate());
      // The bar moves down so that repeated presses tag row after row: in a list of three, row 2
      // goes to 3 and row 3 stays.
      if (row < int(t.list->rows().size())) t.list->selectRow(row + 1);
      return true;
    }
    if (key == ui::MouseLeft) {
      // The click has highlighted its row; only the tag column tags.
      if (usable && t.list->mouseRow() > 0 && t.list->mouseColumn() == t.column)
        win_.dispatch(ui::Event::Accepted, b->equate());
      return true;
    }
  }
  return false;
}

// Column 2 of a list that is the window's third control becomes -(3 * 1000 + 2) = -3002. Being
// negative it cannot clash with a real control's number, and it stays unique while columns are
// below 1000. Zero means that the list is not in this window.
int WindowFurnitureKit::InPlaceControl(ui::Browse& list, int column) const {
  // Cells have no control of their own: a number beyond the window's controls stands for one.
  const auto& controls = win_.win.controls();
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].get() == &list.list()) return -(int(i + 1) * 1000 + column);
  return 0;
}

void WindowFurnitureKit::StartInPlace(ui::Browse& list) {
  // Store and status are passed on before each use, here and in the two methods below, because the
  // module's auto-entry can be switched while the window is open.
  inPlace_.SetStore(Module().autoEntry.Store());
  inPlace_.SetStatus(Module().autoEntry.Status());
  const auto& cols = list.columns();
  for (size_t i = 0; i < cols.size(); ++i) {
    if (!cols[i].editable || cols[i].field.empty()) continue;
    const int n = InPlaceControl(list, int(i + 1));
    const std::string name = "EIP:" + cols[i].field;
    // Only accepted registrations are noted, and the other in-place methods treat a number missing
    // from this map as a cell that remembers nothing.
    if (n && inPlace_.RegControl(n, name, 3, 6, 1)) inPlaceNames_[n] = name;
  }
}

void WindowFurnitureKit::CommitInPlace(ui::Browse& list, int column, InPlaceAction action,
                                       const std::string& value) {
  const int n = InPlaceControl(list, column);
  // Cancelled edits, as judged by CommitsInPlace, and unregistered cells leave the store
  // untouched.
  if (!CommitsInPlace(action) || !inPlaceNames_.count(n)) return;
  inPlace_.SetStore(Module().autoEntry.Store());
  inPlace_.SetStatus(Module().autoEntry.Status());
  inPlace_.Update(n, value);
}

std::vector<std::string> WindowFurnitureKit::OfferInPlace(ui::Browse& list, int column,
                                                          const std::string& prefix) const {
  const int n = InPlaceControl(list, column);
  if (!inPlaceNames_.count(n)) return {};
  inPlace_.SetStore(Module().autoEntry.Store());
  inPlace_.SetStatus(Module().autoEntry.Status());
  return inPlace_.Offer(n, prefix);
}

void WindowFurnitureKit::StopInPlace(ui::Browse& list) {
  for (size_t i = 0; i < list.columns().size(); ++i) {
    const int n = InPlaceControl(list, int(i + 1));
    // Erasing first tells whether the cell was registered, so columns that were never editable are
    // passed over.
    if (inPlaceNames_.erase(n)) inPlace_.UnRegControl(n);
  }
}

std::string WindowFurnitureKit::InPlaceName(ui::Browse& list, int column) const {
  const auto it = inPlaceNames_.find(InPlaceControl(list, column));
  return it == inPlaceNames_.end() ? std::string() : it->second;
}

bool WindowFurnitureKit::History(ui::Control& c) {
  if (dynamic_cast<ui::Form*>(&win_)) return false;  // the form fills the entry from its last save
  const auto proc = savedEntries.find(procedure_);
  // With nothing saved, or on a read-only control, the key is swallowed without effect.
  if (proc == savedEntries.end() || c.isReadOnly()) return true;
  const auto it = proc->second.find(c.equate());
  if (it == proc->second.end()) return true;
  if (c.kind() == ui::Kind::Check) {
    // An empty saved value leaves the check box's variable as it stands.
    if (c.binding() && !it->second.empty()) c.binding().set(it->second);
    c.display();
  } else {
    c.text(it->second);
    c.update();
  }
  return true;
}

bool WindowFurnitureKit::DateKey(ui::Control& c, int key) {
  if (key == ui::F2Key) {
    // The entry's own calendar button has priority over the built-in calendar. This comes before
    // the read-only test, so F2 presses the button on a read-only entry too.
    for (const auto& [entry, button] : calendarButtons_)
      if (ui::Control* b = win_.win.find(button); b && win_.field(entry)) {
        win_.press(b->equate());
        return true;
      }
  }
  if (c.isReadOnly()) return true;
  // The typed text has to reach the bound value before use.get() reads it, or the key would work
  // on the date from before the typing.
  c.update();
  const ui::Use& use = c.binding();
  std::string plain;
  int32_t date = 0;
  if (ui::deformatPicture(use.get(), use.picture, plain) && !plain.empty()) {
    try {
      date = int32_t(std::stol(plain));
    } catch (const std::exception&) {
      // Text that is not a number, or is too large for stol, counts as no date.
      date = 0;
    }
  }
  // Without a date F2 opens the calendar on today, while a shortcut key hands 0 to EDITDATE and
  // lets it decide.
  const int32_t changed = key == ui::F2Key ? ui::calendar(date ? date : rt::today(), "Select a Date")
                                           : suite::EDITDATE(date, key);
  // A result of 0 means no new date, so a cancelled choice does not blank the entry.
  if (changed == 0 || changed == date) return true;
  use.set(ui::formatPicture(std::to_string(changed), use.picture));
  c.display();
  return true;
}

bool WindowFurnitureKit::Calculator(ui::Control& c) {
  if (c.isReadOnly() || c.kind() != ui::Kind::Entry) return true;
  c.update();
  std::string result = suite::GCalc.ShowCalculator(c.text());
  while (!result.empty() && result.back() == ' ') result.pop_back();
  // An empty result leaves both the entry and the shared return field as they were.
  if (result.empty()) return true;
  c.text(result);
  c.update();
  // The shared field takes at most 1000 characters; the entry was given the full result.
  suite::GCALCReturnField = result.substr(0, 1000);
  return true;
}

bool WindowFurnitureKit::CloseDown() {
  if (suite::WE.CantCloseNow) {
    // The window is in the middle of work: it stays open and closes once the work is done.
    suite::WE.MustClose = true;
    win_.cantCloseNow();
    return true;
  }
  // Returning false lets the window manager carry on closing, with the response already set to
  // cancelled.
  win_.response = ui::RequestCancelled;
  return false;
}

// True means that the event is used up, false that the window goes on with it. The order of the
// tests matters, since one key can serve several purposes: the specific handlers come first and
// Enter navigation sees only what they leave.
bool WindowFurnitureKit::TakeEvent() {
  if (!open_) return false;
  ui::Window& w = win_.win;
  const ui::Event ev = win_.event();
  if (ev == ui::Event::CloseDown) return CloseDown();
  if (ev == ui::Event::Accepted) {
    if (furniture_ && furniture_->commitOnOk) {
      if (win_.field("?OK")) CommitEntries();
    } else {
      // Without a commit control an entry is remembered as it is left.
      for (const auto& [n, eq] : entries_)
        if (win_.field(eq)) CommitEntry(eq);
    }
    // Accepted events are only observed here, so the window's own handlers still run.
    return false;
  }
  if (ev != ui::Event::AlertKey) return false;
  const int key = win_.keyCode();
  if (key == ui::F1Key) {
    help_.Show();
    return true;
  }
  if (key == ui::F7Key) {
    if (ui::Control* c = w.focused(); c && (c->kind() == ui::Kind::Entry || c->kind() == ui::Kind::Text)) {
      const std::string fixed = SpellCheckText(c->text());
      // On a read-only control the check still runs, but its corrections are dropped.
      if (fixed != c->text() && !c->isReadOnly()) {
        c->text(fixed);
        c->update();
      }
    }
    return false;  // the event goes on
  }
  // A result of -1, for no menu or no choice, lets the right click go on to the window.
  if (key == ui::MouseRight && furniture_ && furniture_->editMenu) return EditContextMenu(win_) >= 0;
  // The control named by the event comes first; the focused one stands in when the event names
  // none.
  ui::Control* on = win_.field().empty() ? w.focused() : w.find(win_.field());
  if (key == suite::GCalc.HotKey) {
    if (ui::Control* f = w.focused()) return Calculator(*f);
    return true;
  }
  // The alerted test keeps date keys off in windows whose furniture turns them off, since Open did
  // not alert them there.
  if (on && IsDateEntry(*on) && (key == ui::F2Key || IsDateKey(key)) && on->alerted(key))
    return DateKey(*on, key);
  if (on && furniture_ && key == HistoryKeyCode(furniture_->historyKey) && key != 0 &&
      KeepsHistory(*on))
    return History(*on);
  if ((key == ui::SpaceKey || key == ui::MouseLeft) && TagKey(key)) return true;
  if (key == (ui::CtrlKey | ui::MouseLeft) && furniture_) {
    for (size_t i = 0; i < furniture_->caseKeys.size(); ++i) {
      ui::Control* c = CaseEntry(w, *furniture_, i);
      if (c && win_.field(c->equate())) return CaseMenu(*c, std::string(furniture_->caseKeys[i]));
    }
  }
  if (furniture_ && furniture_->enterNavigation && nav_.INITED) {
    const auto& controls = w.controls();
    int current = 0;
    for (size_t i = 0; i < controls.size(); ++i)
      if (win_.field(controls[i]->equate())) current = int(i + 1);
    const NavAction a = nav_.TakeEvent(current, key);
    if (!a.handled) return false;
    // Tab and Shift+Tab as first key to press override the tab-stop step with 1 and -1, and a
    // named control below overrides both.
    int step = a.selectTabStop;
    if (!a.pressKeys.empty() && a.pressKeys.front() == kKeyTab) step = 1;
    if (!a.pressKeys.empty() && a.pressKeys.front() == kKeyShiftTab) step = -1;
    if (a.selectControl) {
      // The navigation kit counts controls from 1, hence the subtraction.
      win_.select(controls[size_t(a.selectControl - 1)]->equate());
      return true;
    }
    if (step == 0) return false;  // keys the control itself takes (a new line in a text box)
    MoveFocus(step);
    return true;
  }
  return false;
}

void WindowFurnitureKit::MoveFocus(int step) {
  const auto& controls = win_.win.controls();
  int current = 0;
  for (size_t i = 0; i < controls.size(); ++i)
    if (win_.field(controls[i]->equate())) current = int(i + 1);
  // The search starts beside the current control and stops at either end without wrapping. From
  // control 3, step 1 starts at index 3 and step -1 at index 1; with no current control, step 1
  // starts at the first. The step must not be 0, or the loop could stand still for ever; TakeEvent
  // returns before that.
  for (int i = current - 1 + step; i >= 0 && i < int(controls.size()); i += step)
    if (TabStop(*controls[size_t(i)])) {
      win_.select(controls[size_t(i)]->equate());
      break;
    }
}

void WindowFurnitureKit::Close() {
  // This and the name below are undone before the open_ test, because StartInPlace and Prepare can
  // have run without Open. Each part clears its own mark, so the destructor can call Close again
  // without harm.
  for (const auto& [n, name] : inPlaceNames_) inPlace_.UnRegControl(n);
  inPlaceNames_.clear();
  if (named_) {
    named_ = false;
    // Each window puts back the name it found, so nested windows must close in the reverse order
    // of opening for file errors to name the right one.
    rt::errors().SetProcedureName(previousProcedure_);
  }
  if (!open_) return;
  open_ = false;
  help_.Kill();
}

}  // namespace twkap
