// The small behaviours every window carries: context help, remembered entries, the spell check,
// the edit menu, the text-case menu, Enter-key navigation and the warning beep.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "suite/kits.h"
#include "twkap/frame/field_navigator.h"
#include "twkap/frame/window_furniture.h"

namespace ui {
class Browse;
class WindowManager;
class Control;
struct Row;
}  // namespace ui

namespace twkap {

// ---- text case ----

enum class TextCase { Def, Cap, Upr };

// "DEF", "CAP", "UPR".
const char* CaseCode(TextCase c);
std::optional<TextCase> CaseFromCode(std::string_view code);
// The case of an entry: the stored one, or by the window's rule when none is stored.
TextCase EffectiveCase(std::string_view stored, CaseRule rule, bool entryUpper, bool entryCapitalised);
// The pop-up menu with the current item marked by a bullet.
std::string CaseMenuText(TextCase current);
// The case of a menu choice (1 to 3); nothing for no choice.
std::optional<TextCase> CaseOfChoice(int choice);

// ---- the module-wide kit switches ----

// Applies GLO:EasyAutoEntry and opens the auto-entry memory of the company's database.
void TOGGLEEASYAUTOENTRYAP();
void TOGGLEEASYAUTOENTRYPO();

// The warning beep, only when GLO:AudibleBeeps is on.
void WarningBeep();

// Spell check of a text: each misspelling is offered in a menu of suggestions ("Ignore" keeps the
// word); then "The spelling check is complete." titled "Spelling".  Returns the corrected text.
std::string SpellCheckText(const std::string& text);

// The tag column's icons: icon 1 "~checkoff.ico" (untagged) and icon 2 "~checkon.ico" (tagged).
void TagIcons(ui::Browse& list);
inline int TagIcon(bool tagged) { return tagged ? 2 : 1; }

// The key code of a history key (0 for none).
int HistoryKeyCode(HistoryKey k);

// Shades alternate rows of what was just loaded into a list: rows 1, 3, 5 ... take
// GLO:ListBoxGreenBar as the normal background of every cell, the others the default colour.
void ShadeRows(std::vector<ui::Row>& rows);

// ---- window size ----

// How a window may be sized: a window with the resizer can be made larger than it opens but not
// smaller (its designed size is its minimum), up to its maximum width (the designed width, or a
// width of its own) and the common maximum height; a window without it keeps its designed size.
// Sizes in dialog units; 0 = no limit.
struct WindowSizing {
  bool resizable = true;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};
// The sizing of a window of the given designed size (0 when the layout decides it).
WindowSizing SizingFor(const WindowFurniture* furniture, int designedWidth = 0,
                       int designedHeight = 0);

// ---- edit in place ----

// The actions that end an edit of a list cell.
enum class InPlaceAction { None = 0, Forward = 1, Backward = 2, Complete = 3, Cancel = 4, Next = 5,
                           Previous = 6 };
// Whether the action keeps the value typed (and so commits it to the remembered entries).
inline bool CommitsInPlace(InPlaceAction a) {
  return a != InPlaceAction::None && a != InPlaceAction::Cancel;
}

// ---- per window ----

class WindowFurnitureKit {
 public:
  WindowFurnitureKit(ui::WindowManager& window, std::string_view procedure);
  ~WindowFurnitureKit();

  // Before the window opens: its place at StartX, StartY, whether its saved place is restored
  // (PreserveWindowLocations, or always in the windows that ask for it), its size limits and
  // full height (OpenMax = 1: MaxHeight tall), as the window's furniture asks.  Without the
  // resizer the window keeps its designed size; with it, it cannot be made smaller than that.
  // designedWidth and designedHeight (dialog units, 0 = the size the layout gives the window):
  // the size the window is laid out for, when it sets one; SizingFor then limits it.
  void Prepare(int designedWidth = 0, int designedHeight = 0);
  // After the window opened: remembered entries, the user's font, stored text cases, the date
  // keys, the calculator, field history and spell check keys, help topic and the field
  // navigator, as the window's furniture asks.
  void Open();
  // Every event before the window's own handling; true when handled here.
  bool TakeEvent();
  void Close();

  suite::HelpObject& help() { return help_; }
  FieldNavigator& navigator() { return nav_; }
  const WindowFurniture* furniture() const { return furniture_; }
  // The entry's remembered values (newest first).
  std::vector<std::string> Remembered(const std::string& equate) const;
  // Commits the remembered entries (the commit control was accepted).
  void CommitEntries();
  // Remembers one entry's value and offers it in the entry from now on.
  void CommitEntry(const std::string& equate);
  // The calendar button of a date entry: F2 on the entry presses it.  Without one, F2 shows the
  // calendar for the entry itself.
  void SetCalendarButton(const std::string& entry, const std::string& button);
  // Moves the focus to the next (step 1) or previous (step -1) tab stop, as Tab and Shift+Tab do.
  void MoveFocus(int step);
  // Field history: keeps the window's entries as saved (per thread and procedure); the history
  // key in an entry fills it from that copy.
  void RememberSaved();

  // A list whose tags are worked by a "Tag/Untag" button: the space bar on the list and a left
  // click in its tag column (from 1) press the button; after the space bar the highlight moves to
  // the next row.
  void TagByButton(ui::Browse& list, const std::string& button, int tagColumn = 1);

  // Remembered entries of a list edited in place: while the list's editor runs, each editable
  // column is registered as "EIP:" and its field name.
  void StartInPlace(ui::Browse& list);
  // An edit of a column ended with an action: the value is remembered unless it was cancelled.
  void CommitInPlace(ui::Browse& list, int column, InPlaceAction action, const std::string& value);
  // The values remembered for a column, newest first, starting with prefix.
  std::vector<std::string> OfferInPlace(ui::Browse& list, int column,
                                        const std::string& prefix = {}) const;
  // The list's editor stopped: its columns are unregistered.
  void StopInPlace(ui::Browse& list);
  // The registered name of a column ("EIP:APID:Amount"), blank when it is not registered.
  std::string InPlaceName(ui::Browse& list, int column) const;

 private:
  void ApplyCase(ui::Control& c, TextCase tc);
  void OfferEntries();
  bool DateKey(ui::Control& c, int key);
  bool Calculator(ui::Control& c);
  bool History(ui::Control& c);
  bool CloseDown();
  bool CaseMenu(ui::Control& c, const std::string& key);
  bool TagKey(int key);
  int InPlaceControl(ui::Browse& list, int column) const;
  void NameProcedure();
  ui::WindowManager& win_;
  std::string procedure_;
  // The error handler names this window while it is open; the name it named before comes back
  // when the window closes.
  bool named_ = false;
  std::string previousProcedure_;
  const WindowFurniture* furniture_;
  suite::HelpObject help_;
  FieldNavigator nav_;
  std::vector<std::pair<int, std::string>> entries_;  // remembered entries: control number, equate
  std::vector<std::pair<std::string, std::string>> calendarButtons_;  // date entry, its button
  struct TagList {
    ui::Browse* list;
    std::string button;
    int column;
  };
  std::vector<TagList> tagLists_;
  // The window's in-place entries on the module's store: registered names by their number.
  mutable suite::EasyAutoEntryClass inPlace_;
  std::map<int, std::string> inPlaceNames_;
  bool open_ = false;
};

}  // namespace twkap
