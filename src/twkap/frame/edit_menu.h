// Opening a document with its associated program, and the Copy/Cut/Paste menu of entry fields.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace twkap {

// ---- open with associated program -------------------------------------------------------------

// Why a document could not be opened (the system's own texts).
enum class OpenResult { Opened, FileNotFound, PathNotFound, AccessDenied, NoProgram, Refused };

// The text shown for a result; blank for Opened.
std::string OpenResultText(OpenResult r);

// Whether a file is a program or a script (by its name or its contents), which a document opener
// never runs.
bool IsProgramOrScript(const std::string& path);

// Decides whether the file may be opened and, when it may, opens it through `open` (the window
// layer's document opener).  A refusal or failure is shown through `notify` as its text, a line
// break and the file name.
using DocumentOpener = std::function<bool(const std::string& path)>;
using OpenNotice = std::function<void(const std::string& text)>;
OpenResult OpenWithAssociatedProgram(std::string_view fileName, const DocumentOpener& open = {},
                                     const OpenNotice& notify = {});

// The default opener and notice (the window layer's, once wired in).
void SetDocumentOpener(DocumentOpener open, OpenNotice notify);

// ---- edit menu --------------------------------------------------------------------------------

enum class EditControlKind { Entry, Spin, Combo, Other };

// The state of the control that has the focus when the user right-clicks.
struct EditControlState {
  bool focused = true;             // a control has the focus
  EditControlKind kind = EditControlKind::Entry;
  bool mouseInside = true;         // the mouse is on that control
  std::string text;                // the displayed text
  int selStart = 1;                // selection start, characters from 1
  int selEnd = 0;                  // selection end; 0 = no selection
  bool upper = false;              // the control converts its input to upper case
};

// The menu for the state, or blank when no menu is shown.
std::string EditMenuText(const EditControlState& state, std::string_view clipboard,
                         std::string_view extraItems);

// What the chosen item did.
struct EditMenuOutcome {
  int result = -1;              // 0 handled, -1 no menu or no choice, n >= 1 the caller's n-th item
  bool textChanged = false;
  std::string text;             // the control's new text
  int selStart = 0;             // the new selection start
  bool clipboardChanged = false;
  std::string clipboard;        // the clipboard's new text
};

// Carries out menu choice `choice` (1 Copy, 2 Cut, 3 Paste, 4.. extra items, 0 closed).
EditMenuOutcome ApplyEditChoice(const EditControlState& state, std::string_view clipboard, int choice);

// The whole right-click: decides, shows the menu through `popup` (answers the item chosen from 1,
// 0 for none) and carries out the choice.
EditMenuOutcome EditContextMenu(const EditControlState& state, std::string_view clipboard,
                                std::string_view extraItems,
                                const std::function<int(const std::string&)>& popup);

}  // namespace twkap
