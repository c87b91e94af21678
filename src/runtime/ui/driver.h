// The test driver: drives windows on Qt's offscreen platform.  Procedures run modal loops, so the
// driver works by callbacks scheduled when a window opens; message boxes, menus, file dialogs, the
// calendar and the calculator take their answers from a queue instead of asking anybody.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "ui/manager.h"

class QWidget;

namespace ui {

class Browse;
std::vector<std::string> layoutProblems(WindowManager& m);  // see below

// The window being driven.  Every act on it (a key, typing, a press, a choice, a click ...) fails,
// naming the window, once the window is no longer open: closed (or closing), hidden, or deleted.
class Screen {
 public:
  explicit Screen(WindowManager& m);
  WindowManager& manager() { return m_; }
  std::string title() const;
  // the window still open for the user: not closed or closing, hidden or deleted
  bool open() const;

  Screen& type(const std::string& eq, const std::string& text);  // types and leaves the control
  Screen& press(const std::string& eq);                          // a button, check box or radio
  Screen& key(const std::string& eq, int key);                   // a key on a control ("" = window)
  Screen& keys(const std::string& eq, const std::string& typed); // characters typed on a list
  Screen& select(const std::string& list, int row);              // a row of the loaded rows, from 1
  // a row of one list dragged and dropped on a row of another (0: below the rows), Ctrl held or not
  Screen& drag(const std::string& fromList, int row, const std::string& toList, int toRow, bool ctrl = false);
  Screen& choose(const std::string& eq, int item);               // tab, drop list item, radio, from 1
  Screen& choose(const std::string& eq, const std::string& item);
  Screen& check(const std::string& eq, bool on);
  Screen& doubleClick(const std::string& list, int row);
  Screen& header(const std::string& list, int column, int modifiers = 0);
  // a double-click on the right border of a column's header (column from 1), as the mouse does it
  Screen& headerBorder(const std::string& list, int column);
  // a mouse button (MouseLeft, MouseRight, MouseLeft2 ...) at x, y dialog units inside a control
  Screen& click(const std::string& eq, int x, int y, int key = MouseLeft);
  Screen& dropDown(const std::string& eq);   // opens a drop list or combo's list
  // keys typed ahead on a control: queued, delivered when the window next handles its events
  Screen& typeAhead(const std::string& eq, const std::string& text);
  Screen& edit(const std::string& list, int row, int column, const std::string& text);
  // The open cell editor of a list: its text replaced as typed.  key() on a list whose cell
  // editor is open presses the key in the editor (Tab, Shift+Tab, Enter, Esc, Up, Down ...).
  Screen& typeCell(const std::string& list, const std::string& text);
  // The remembered-values drop-down of an entry, worked as the user works it: characters typed
  // into the entry one by one (the entry is not left; "\t" is the Tab key, which leaves it), the values it offers while it shows (empty
  // when it does not), a key pressed in it (EnterKey, EscKey, TabKey, DownKey, UpKey; `keypad`: the
  // keypad's Enter), a click on its value `row` (from 1).
  Screen& typeIn(const std::string& eq, const std::string& typed);
  std::vector<std::string> dropDownValues(const std::string& eq);
  Screen& dropDownKey(const std::string& eq, int key, bool keypad = false);
  Screen& dropDownClick(const std::string& eq, int row);
  // The user's own mouse and keyboard, delivered through the window system as the desktop delivers
  // them, so that a drop-down or other pop-up that shows takes them first, as it does for the user:
  // a left click in the middle of a control; keys typed to whatever has the focus (characters, "\t"
  // the Tab key, "\n" the Enter key); one key with its Shift, Ctrl and Alt (EnterKey, F2Key,
  // AltKey | letterKey('O') ...); a click into an entry, then its text selected and `typed` typed
  // over it (the entry is not left: the next click or Tab leaves it, with whatever drop-down of
  // remembered values its typing opened still showing).
  Screen& userClick(const std::string& eq);
  Screen& userKeys(const std::string& typed);
  Screen& userKey(int key);
  Screen& userType(const std::string& eq, const std::string& typed);
  bool dropDownShows(const std::string& eq);   // the entry's remembered values show under it
  Screen& post(Event e, const std::string& eq = "", int key = 0);
  Screen& close();                                              // as the window's close box
  Screen& drop(const std::vector<std::string>& files);

  Control& control(const std::string& eq);
  std::string text(const std::string& eq);
  bool hidden(const std::string& eq);
  bool disabled(const std::string& eq);
  Browse& browse(const std::string& list);
  std::vector<std::vector<std::string>> rows(const std::string& list);  // texts of the loaded rows
  std::string cell(const std::string& list, int row, int column);
  bool save(const std::string& pngPath);   // a picture of the window
  std::vector<std::string> problems() { return layoutProblems(m_); }  // see layoutProblems
  std::string note(const std::string& eq);  // the reason shown beside the control, empty when none

 private:
  // throws, naming the window and the act, when the window is no longer open
  void mustBeOpen(const std::string& act) const;
  WindowManager& m_;
  std::shared_ptr<const void> watch_;   // watches the window's widget, gone once the window is deleted
  std::string title_;          // the window's title as it opened, to name it once deleted
};

class Driver {
 public:
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  static Driver* current();

  // fn runs once, when a window whose title begins with title opens (in the order registered)
  Driver& onOpen(const std::string& title, std::function<void(Screen&)> fn);
  // fn runs when the next window opens, whatever its title
  Driver& onNext(std::function<void(Screen&)> fn);
  // answers to what would ask the user: a button code, a button text ("&No") or its position
  Driver& answer(int button);
  Driver& answer(const std::string& buttonText);
  Driver& answerEnter();                               // the message's default button, as Enter presses it
  Driver& answerMenu(int item);                        // 0: menu dismissed
  Driver& answerFile(const std::string& path);         // "" = cancelled
  Driver& answerFiles(const std::vector<std::string>& paths);
  Driver& answerDate(int day);                         // 0 = cancelled
  Driver& answerCalculator(const std::string& value);  // "" = cancelled
  Driver& answerPrinter(const std::string& name);      // "Print Setup", the print dialog: "" = cancelled
  Driver& answerPrintToFile(const std::string& path, int copies = 0);  // the print dialog's "Print to File (PDF)"

  // what was shown: "message|title|text", "popup|menu", "file|title", "calendar|", "calculator|",
  // "cursor|NAME" (the cursor a drag showed over its target; "no-drop" where it could not drop),
  // "printer|title" ("printer|title|file.pdf" from a report's print dialog: the PDF file it proposes)
  const std::vector<std::string>& shown() const { return shown_; }
  // the icon each message was shown with, in the order shown: "title|Information" (or None, Question,
  // Exclamation, Hand, Tick)
  const std::vector<std::string>& messageIcons() const { return icons_; }
  void noteMessageIcon(const std::string& titleAndIcon) { icons_.push_back(titleAndIcon); }
  // What went wrong while driving.  Failures never read here by the time the driver ends go to the
  // reporter given to reportUnreadDriverFailures (the test kit's: failures of the running test).
  const std::vector<std::string>& failures() const {
    read_ = failures_.size();
    return failures_;
  }
  void fail(const std::string& why);
  std::vector<std::string> opened() const { return opened_; }
  int pendingHandlers() const { return int(handlers_.size()); }
  std::vector<std::string> openedDocuments() const { return docs_; }
  std::vector<std::string> openedUrls() const { return urls_; }  // URLs handed to openUrl
  // runs on every window as it opens, before the window's own handler (a check every window passes)
  std::function<void(Screen&)> everyWindow;
  // a window left open by a test (idle, waiting for input no script gives) is closed once it has been
  // idle this many milliseconds, and reported; the time a window works or waits for windows opened
  // from it does not count (ui::WindowManager::Ask)
  int timeoutMs = 20000;
  int beeps = 0;  // beeps sounded while driving

  // called by the layer
  struct Answer { std::string kind; int number = 0; std::string text; std::vector<std::string> list; };
  static constexpr const char* kEnterAnswer = "\n";   // answerEnter's: no caption is a line break
  bool take(const std::string& kind, Answer& a, const std::string& what);
  void windowOpened(WindowManager& m);
  void documentOpened(const std::string& p) { docs_.push_back(p); }
  void urlOpened(const std::string& u) { urls_.push_back(u); }
  void noteShown(const std::string& what) { shown_.push_back(what); }

 private:
  struct Handler { std::string title; bool any; std::function<void(Screen&)> fn; };
  std::deque<Handler> handlers_;
  std::deque<Answer> answers_;
  std::vector<std::string> shown_, failures_, opened_, docs_, urls_;
  std::vector<std::string> icons_;
  mutable size_t read_ = 0;   // the failures read through failures()
  Driver* prev_;
};

// Where a driver's failures that its test never read go when the driver ends (nowhere by default).
void reportUnreadDriverFailures(void (*reporter)(const std::string& failure));

// What is wrong with the window as it shows now: a header, label, caption, tab caption, entry or
// cell text cut or elided in its control (measured in the font it is drawn in, bold included), a
// control outside the window, the window outside the screen, an icon missing or shown as a word or
// "...".  One line each, naming the control; empty when the window is sound.
std::vector<std::string> layoutProblems(WindowManager& m);
// The same for any top-level widget of the program (the host's own dialogs), its lists unmeasured
// unless the window manager is given.
std::vector<std::string> widgetProblems(QWidget* top, WindowManager* m = nullptr);

// Replays a scenario file, one command a line ('#' starts a comment):
//   open PROCEDURE                 runs a registered procedure (blocks until it returns)
//   window TITLE                   the commands up to the next "window"/"end" run when it opens
//   end
//   type EQUATE TEXT | press EQUATE | key EQUATE KEY | select LIST ROW | choose EQUATE ITEM
//   check EQUATE 0|1 | close | keys LIST TEXT | dblclick LIST ROW
//   answer BUTTON | menu N | file PATH | date MM/DD/YYYY | printer NAME (PDF:FILE prints to a file)
//   expect EQUATE TEXT | expectcell LIST ROW COLUMN TEXT | expectselected LIST COLUMN TEXT
//   expectrows LIST N | screenshot FILE.png
//   expecttitle TEXT | expectresponse N | request N
// Arguments may be written in double quotes.  Keys: F1..F12, Enter, Esc, Tab, Insert, Delete,
// Space, Up, Down, PgUp, PgDn, Ctrl+X, Alt+X, Shift+X, or a number.  Answers the failures
// (empty when the scenario passed).
std::vector<std::string> runScript(const std::string& path);
int parseKey(const std::string& name);  // 0 when unknown

}  // namespace ui
