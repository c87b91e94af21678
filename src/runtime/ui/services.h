// Services of the window layer: message boxes, pop-up menus, file dialogs, calendar, calculator,
// clipboard, opening a document with its program, the beep.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Numeric button set of a message box: the answer is the code of the button pressed.
enum Button : int { ButtonOk = 1, ButtonYes = 2, ButtonNo = 4, ButtonAbort = 8, ButtonRetry = 16,
                    ButtonIgnore = 32, ButtonCancel = 64, ButtonHelp = 128 };

enum class Icon { None, Information, Question, Exclamation, Hand, Tick };

// Text with '|' line breaks.  buttons: a sum of Button codes; answers the code pressed.
int message(const std::string& text, const std::string& title = "", Icon icon = Icon::None,
            int buttons = ButtonOk, int defaultButton = 0);
// buttons as a text list "&Yes|&No": answers the position of the button pressed, from 1.
int message(const std::string& text, const std::string& title, Icon icon, const std::string& buttons,
            int defaultButton = 1);
// A message with an OK button and one of the system's pictures ("~bell.ico") as its icon.
void pictureMessage(const std::string& text, const std::string& title, const std::string& picture);

// Reports an error that stopped an action as a message ("Unexpected Error"); the window it
// happened in stays open.  The barrier of the window layer's event dispatch calls it.
void reportFault(const std::string& what);
// What the barrier does first after an action stopped by an error: the action's unfinished work is
// rolled back (a transaction still open that no enclosing action holds) and what the action held is
// let go (rt::runFaultCleanups: the posting lock and the user's activity).
void endFailedAction();

// The title a message box takes when it is given none: the innermost open window's, or the
// program's name.
std::string defaultMessageTitle();

// The audible beep of exclamation messages, only when the suite's GLO:AudibleBeeps is on.
void setAudibleBeeps(bool on);
bool audibleBeeps();
void beep();

// Pop-up menu: items separated by '|', '&' marks the hot key, '~' greys an item, '-' is a
// separator, '{' ... '}' a submenu ("Print|{Send To|File|Mail}"), "[picture]" in front of an
// item's text the picture beside it ("[~print.ico]&Print").  Answers the number of the item
// chosen (separators and submenu titles are not counted), 0 when none.
int popup(const std::string& menu);
std::vector<std::string> popupItems(const std::string& menu);  // the selectable items, in order

// File dialogs.  mask: "All Files|*.*|Images|*.png;*.jpg".  Answers false when cancelled.
enum FileFlags : int { FileSave = 1, FileMulti = 2, FileKeepDir = 4, FileDirectory = 8 };
bool fileDialog(const std::string& title, std::string& path, const std::string& mask = "All Files|*.*",
                int flags = 0);
// Multi-select: the chosen files, empty when cancelled.  `startFolder`: a folder the user set up for
// this dialog to start in (used when it exists).
std::vector<std::string> fileDialogMulti(const std::string& title, const std::string& mask = "All Files|*.*",
                                         const std::string& startFolder = "");

// The program's current printer: the one printing without a printer of its own goes to ("" = the
// print service's default printer; kPrintToFile = ask for a PDF file at each print).
inline constexpr const char* kPrintToFile = "Print to File (PDF)";
std::string currentPrinter();
void setCurrentPrinter(const std::string& name);
// "Print Setup": the printer dialog over the current printer; the printer chosen there becomes the
// current printer, and "Print to File (PDF)" makes every print without a printer of its own ask
// for its PDF file. Answers false when cancelled; the current printer is then unchanged. Under the
// test driver it takes a "printer" answer (a name, or "PDF:" and a file for printing to a file).
bool printSetup(const std::string& title = "Print Setup");

// "Select a Date": answers the date chosen (an rt::Date day number), or 0 when cancelled.
int calendar(int date = 0, const std::string& title = "Select a Date");
// The calculator: answers true and the result in value when the user takes it.
bool calculator(std::string& value, const std::string& title = "Calculator");
bool calculate(const std::string& expression, std::string& result);  // "12*3+4" -> "40"

// Drops the keys typed ahead and not yet handled ("pending keystrokes are discarded").
void flushKeys();

std::string clipboard();
void setClipboard(const std::string& text);

// Windows remember their place and size by procedure name in the settings manager (rt/settings.h).
// The runtime's error handler shows its messages through message(); this installs it again.
void installMessagePresenter();

// Opens a file with its associated program (no shell; what may be opened is the caller's decision).
bool openDocument(const std::string& path);

// Opens an http, https or mailto URL with the desktop's web browser or mail program (no shell).
// Only an encoded URL is taken: another scheme, an http address without a host, or text with
// spaces, control characters, quotes, angle brackets, backslashes or unencoded non-ASCII
// characters is refused.  Answers false when refused or when the desktop could not take it.
bool openUrl(const std::string& url);
bool isOpenableUrl(const std::string& url);  // the check openUrl makes
// Takes over the opening of accepted URLs (tests, hosts): fn answers in the desktop's place; an
// empty function gives the opening back to the desktop.  Under the test driver, URLs that no
// opener takes are recorded (Driver::openedUrls) instead of opened.
void setUrlOpener(std::function<bool(const std::string&)> fn);

}  // namespace ui
