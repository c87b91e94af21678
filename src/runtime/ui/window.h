// Windows and their controls.  A control is found by its equate ("?APV:VendorName") and has the
// properties windows set and read; controls are laid out automatically in the order they are
// declared, or placed in dialog units.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/bind.h"
#include "ui/keys.h"

class QWidget;

namespace ui {

enum class Kind {
  Sheet, Tab, List, Entry, Text, Spin, Check, Option, Radio, DropList, DropCombo, Button, Prompt,
  String, Group, Panel, Box, Line, Image, Region, Progress, Row
};

struct Rect { int x = 0, y = 0, w = 0, h = 0; };

// In a window's size limits: the size the window takes after its layout (its designed size).
inline constexpr int Designed = -1;

class Window;
class WindowManager;

class Control {
 public:
  Control(Window& w, Kind k, std::string equate);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& equate() const { return equate_; }
  Kind kind() const { return kind_; }
  Window& window() const { return win_; }

  // hide, disable, text
  Control& hide(bool on = true);
  Control& unhide() { return hide(false); }
  bool hidden() const;
  // Hidden, the control keeps its place: the window neither grows nor shrinks as it is shown.
  Control& keepsPlace(bool on = true);
  Control& disable(bool on = true);
  Control& enable() { return disable(false); }
  bool disabled() const;
  Control& text(const std::string& t);  // caption, or the shown text of an entry
  std::string text() const;
  Control& tip(const std::string& t);
  std::string tip() const;
  // entries: values offered while typing (values typed before); empty: none
  Control& suggest(const std::vector<std::string>& values);
  std::vector<std::string> suggestions() const;
  // colours (packed rgb, -1 default) and font
  Control& color(int32_t fg, int32_t bg = NoColor);
  int32_t fontColor() const { return fg_; }
  int32_t backColor() const { return bg_; }
  Control& font(const std::string& name, int size = 0, int weight = 0);  // weight 400 normal, 700 bold
  Control& weight(int w);
  int weight() const;
  // entries
  Control& readOnly(bool on = true);
  // An entry that takes digits only: any other key typed is refused as it is typed (a beep and a
  // line beside the entry), so the entry never holds, nor keeps the focus over, a text it refuses.
  // (A number entry refuses a letter typed the same way.) A text pasted or set is refused on leaving.
  Control& digitsOnly();
  bool takesDigitsOnly() const { return digits_; }
  // Strings and entries: the text against the right edge (amounts line up on their last digit).
  Control& right(bool on = true);
  bool isRight() const;
  Control& password(bool on = true);  // an entry shows what is typed as dots
  bool isPassword() const;
  bool isReadOnly() const;
  Control& upper(bool on = true);
  bool isUpper() const { return upper_; }
  Control& capitalise(bool on = true);
  bool isCapitalised() const { return cap_; }
  std::string cased(const std::string& typed) const;  // typed text after the upper-case or capitalise mode
  Control& required(bool on = true);
  // Selection, characters from 1; end 0 = to the end; end below start (-1): the cursor at start
  // with nothing selected.
  Control& select(int start, int end);
  Control& cursor(int at) { return select(at, -1); }  // the cursor before character at, nothing selected
  int selStart() const;
  int selEnd() const;
  // position and size in dialog units
  Control& pos(int x, int y, int w = 0, int h = 0);
  Rect pos() const;
  Control& width(int w);
  // spin, progress
  Control& range(int lo, int hi);
  int progress() const;
  Control& progress(int v);
  // drop lists, combos and option groups
  Control& items(const std::vector<std::string>& shown, const std::vector<std::string>& values = {});
  Control& itemColor(int index, int32_t fg, int32_t bg = NoColor);  // index from 1
  std::vector<std::string> items() const;
  int choice() const;  // item or tab or radio number, from 1; 0 none; a check box: 1 ticked, 0 not
  Control& choose(int n);
  // images and buttons
  Control& icon(const std::string& file);
  Control& image(const std::string& file);
  Rect imageSize() const;  // the loaded picture's own size in dialog units (w, h), before any fitting
  std::string imageFile() const;  // the picture last given to image(), as named there
  // drop combos and drop lists: the list is dropped down now (Event::DroppedDown when it opens)
  bool droppedDown() const;
  // Drops the list down from code, as the Down key would (Event::DroppedDown follows); false when the
  // control is no drop list or combo, or is hidden or disabled.
  bool dropDown();
  // events
  Control& alert(int key);
  Control& unalert(int key = 0);  // 0: all
  bool alerted(int key) const;
  Control& focus();
  Control& immediate(bool on = true);  // entries: Accepted after each keystroke
  // sheets
  Control& wizard(bool on = true);  // no tab row
  Control& tabHidden(bool on = true);  // on a tab
  // bound variable
  Control& use(Use u);
  const Use& binding() const { return use_; }
  void display();      // show the variable's value
  bool update();       // take the shown text into the variable; false when refused
  std::string value() const { return use_ ? use_.get() : text(); }
  // Why the text last accepted was refused (shown beside the entry at once); empty when it was taken.
  const std::string& refusal() const { return refused_; }
  std::string whyRefused() const;       // the reason for the text shown now, as refusal() would give it
  // Why the entry cannot keep this text (letters in a number, other than digits where only digits
  // are taken, ...); empty when it can.
  std::string refusalOfText(const std::string& typed) const;
  void refuse(const std::string& why);  // shows the reason beside the control; empty clears it
  // A text the binding refused stays shown, through every redisplay that leaves the variable as it
  // was, until it is taken or the variable is given another value: hold() marks the text shown now
  // so.  holdsRefusedText(): the entry shows a text it refused (typed, not taken).  refusedNow():
  // that, or the shown text is refused by the picture.
  void hold();
  void release() { holding_ = false; }
  bool holdsRefusedText() const { return holding_ && !refused_.empty(); }
  bool refusedNow() const;
  // A remark beside the control (what the user had typed before the record was read again ...),
  // until its text is next taken; empty clears it.
  void remark(const std::string& text);
  const std::string& remarked() const { return remark_; }
  // The reason or remark shown beside the control now, as the user reads it; empty when none shows.
  std::string noteShown() const;
  std::string promptText() const;       // the prompt's text without its Alt mark, or the equate

  QWidget* widget() const { return w_; }  // for the layer's own code and tests

 private:
  friend class Window;
  friend struct WindowPrivate;
  Window& win_;
  Kind kind_;
  std::string equate_;
  QWidget* w_ = nullptr;
  QWidget* prompt_ = nullptr;
  QWidget* outer_ = nullptr;
  QWidget* note_ = nullptr;  // the line beside the control that says why a text was refused
  Control* parent_ = nullptr;
  Use use_;
  std::vector<int> alerts_;
  std::vector<std::string> values_;
  std::string refused_, remark_;
  bool holding_ = false;
  std::string heldOver_;  // the variable's value when the text was held
  void flag(const std::string& text, const char* colour);
  int32_t fg_ = NoColor, bg_ = NoColor;
  bool upper_ = false, cap_ = false, immediate_ = false;
  bool digits_ = false;   // digitsOnly()
};

// A window or dialog.  Controls are declared in order.  A container (sheet, tab, group, option,
// panel, row) takes the controls declared after it, up to end(); a new tab ends the one before.
class Window {
 public:
  explicit Window(std::string title);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Window& title(const std::string& t);
  std::string title() const;
  Window& icon(const std::string& file);
  Window& size(int w, int h);                // dialog units
  Rect size() const;                         // the size now (w, h), dialog units rounded up
  // Size limits in dialog units, 0 = none; Designed (in any place) = the designed size, settled
  // when the window opens.
  Window& limits(int minW, int minH, int maxW = 0, int maxH = 0);
  Rect minimumSize() const;                  // the limits in force (w, h), 0 = none
  Rect maximumSize() const;
  // The window's size after its layout, or after size() when one was set (w, h in dialog units,
  // rounded up): settled when it opens; before that, what the layout asks for now.
  Rect designedSize() const;
  Window& fixedSize(bool on = true);         // the window keeps its designed size
  bool isFixedSize() const;
  // The user has begun to work in the window (a key, a click, a value typed): from now on it keeps
  // its width, whatever is typed, looked up or totalled in it, so that nothing moves under the
  // mouse (only a row the user's choice reveals may make it taller); the user may still resize it.
  // Until then it grows to show its values and its lists' first rows, up to the screen.
  void atWork();
  bool isAtWork() const;
  // Off: the place saved under the procedure's name is not restored when the window opens (it
  // is still saved when it closes).  On by default.
  Window& restorePlace(bool on);
  bool restoresPlace() const;
  Window& at(int x, int y);                  // StartX/StartY, in pixels of the screen
  // Opens the window as tall as the screen allows, or maxHeight dialog units (0: the screen's
  // height), within its size limits.
  Window& fullHeight(bool on = true, int maxHeight = 0);
  Window& timer(int hundredths);             // 0 stops it
  int timer() const;
  Window& status(const std::vector<int>& zoneWidths);
  Window& status(int zone, const std::string& text);  // zones from 1
  std::string status(int zone) const;
  Window& busy(bool on);                     // wait cursor (see BusyCursor)
  Window& acceptDrops(bool on = true);
  Window& alert(int key);
  bool alerted(int key) const;

  // controls
  Control& sheet(const std::string& eq);
  Control& tab(const std::string& eq, const std::string& caption);  // on the current sheet
  Control& group(const std::string& eq, const std::string& caption);
  Control& panel(const std::string& eq);
  Control& row(const std::string& eq = "", const std::string& prompt = "");  // controls side by side
  Control& buttons();                          // a row of buttons on the right
  Control& list(const std::string& eq);
  Control& entry(const std::string& eq, const std::string& prompt, Use u);
  Control& text(const std::string& eq, const std::string& prompt, Use u);  // text box
  Control& spin(const std::string& eq, const std::string& prompt, Use u, int lo, int hi);
  Control& check(const std::string& eq, const std::string& caption, Use u);
  Control& option(const std::string& eq, const std::string& caption, Use u);  // radios follow
  Control& radio(const std::string& eq, const std::string& caption, const std::string& value);
  Control& dropList(const std::string& eq, const std::string& prompt, Use u);
  Control& dropCombo(const std::string& eq, const std::string& prompt, Use u);
  Control& button(const std::string& eq, const std::string& caption, const std::string& tip = "");
  Control& prompt(const std::string& eq, const std::string& caption);
  Control& string(const std::string& eq, Use u);
  Control& box(const std::string& eq);
  Control& line(const std::string& eq);
  Control& image(const std::string& eq, const std::string& file = "");
  Control& region(const std::string& eq);
  Control& progress(const std::string& eq, int lo = 0, int hi = 100);
  void destroy(const std::string& eq);          // a control made at run time goes again
  Window& begin(Control& container);
  Window& end();
  Window& stretch();                           // push what follows to the bottom or the right

  Control* find(const std::string& eq) const;  // the exact name, else the one name equal but for case
  Control& operator[](const std::string& eq) const;  // throws std::out_of_range when unknown
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* focused() const;
  void displayAll();                            // every bound control shows its variable
  void updateAll();                             // every control takes what is typed into its variable
  void repaint();                               // handle what is pending and draw the window now

  // Where the mouse was at the last mouse event of the application, in dialog units from the
  // window's top left corner (right-click menus at the pointer).
  int mouseX() const;
  int mouseY() const;

  // dialog units <-> pixels
  int duX(int du) const;
  int duY(int du) const;

  QWidget* widget() const;
  WindowManager* manager() const { return mgr_; }
  // The list's first rows need wider columns than it has: the window grows by that, up to the screen.
  void widenFor(Control& list);
  // The widest the list's view can get: its width now and what the window may still grow by on its
  // screen (pixels).
  int widestListView(Control& list) const;

 private:
  friend class Control;
  friend class WindowManager;
  friend struct WindowPrivate;
  Control& add(Kind k, const std::string& eq, const std::string& prompt = "");
  void settleSize();  // on opening: the designed size and the limits that stand for it
  void placeNotes();  // the reasons beside controls follow them (resized, tab changed, hidden)
  Control& make(Control& c, Kind k, const std::string& eq, const std::string& prompt);
  std::unique_ptr<struct WindowPrivate> d_;
  std::vector<std::unique_ptr<Control>> controls_;
  WindowManager* mgr_ = nullptr;
  std::vector<int> alerts_;
};

// The wait cursor over a window for as long as it lives.
class BusyCursor {
 public:
  explicit BusyCursor(Window& w) : w_(w) { w_.busy(true); }
  ~BusyCursor() { w_.busy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Window& w_;
};

// Alt letters.  The clashes of a window: two controls reachable at the same time (not on two tabs
// of one sheet) whose captions take the same Alt letter, each as "Alt+C: ?Change "Change" and
// ?Cancel "Cancel"".  A window settles its clashes as it opens (settleAltLetters): the standard
// buttons keep their letters, any other caption takes the next free letter of its text.
std::vector<std::string> altLetterClashes(const Window& w);
void settleAltLetters(Window& w);

}  // namespace ui
