// The window furniture each window procedure carries, and with which values.
#pragma once
#include <string_view>
#include <vector>

namespace twkap {

// The history key of a form: Ctrl with the apostrophe key, Ctrl with the back-quote key, Ctrl+H.
enum class HistoryKey { None, Quote, Grave, H };
// The case of a case-aware entry whose key has no stored case: small text, capitalised, or the
// entry's own attributes.
enum class CaseRule { None, Def, Cap, Entry };

struct WindowFurniture {
  std::string_view procedure;
  std::string_view helpTopic = {};      // blank: the help object starts without a topic
  bool remembersEntries = false;        // auto-entry section named after the procedure
  bool commitOnOk = false;              // the form's OK button commits the remembered entries
  std::vector<std::string_view> rememberedEntries = {};  // in registration order
  std::vector<std::string_view> caseKeys = {};           // text-case keys
  std::vector<std::string_view> caseEntries = {};        // the entry of each key when its name differs
  CaseRule emptyCase = CaseRule::None;  // the case of a text-case key with no stored case
  bool storedCasesAtOpen = true;        // false: the window sets its entries' case itself at open
  HistoryKey historyKey = HistoryKey::None;
  bool savesPosition = false;           // position saved under the procedure's name when it closes
  bool placedAtStart = false;           // placed at StartX, StartY before the saved position
  bool alwaysRestores = false;          // restores the saved position whatever PreserveWindowLocations
  bool fullHeight = false;              // OpenMax = 1 opens it MaxHeight tall
  int maxWidth = 0;                     // 0 no size limit, -1 the designed width, else that width
  bool resizer = false;
  bool hasNavigator = true;             // a field navigator exists
  bool enterNavigation = false;         // Enter-key navigation switched on
  bool editMenu = false;                // Copy/Cut/Paste menu on the right mouse button
  bool dateEntries = false;             // date entries with a calendar button and shortcut keys
  bool fontOverride = true;             // the user's font is applied
  std::vector<std::string_view> navExcluded = {"?OK"};  // controls the Enter-key navigation passes over
};

// The furniture of a procedure (names compared without regard to case), null when unknown.
const WindowFurniture* FurnitureFor(std::string_view procedure);
const std::vector<WindowFurniture>& AllWindowFurniture();

// The help topic of a window procedure: its furniture row's, or for a window with no other
// furniture, the topic of its part of the help book; blank when none.
std::string_view HelpTopicFor(std::string_view procedure);

// The maximum height of a window with size limits.
inline constexpr int kFurnitureMaxHeight = 1000;

}  // namespace twkap
