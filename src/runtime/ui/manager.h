// The window manager: one run of a window, its events dispatched to overridable operations.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

class Browse;

class WindowManager {
 public:
  // procedure: the name under which the window's place is remembered.
  WindowManager(std::string title, std::string procedure);
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  Window win;

  // One run: Init, Ask (the window's event loop), Kill.  Answers the response.
  virtual int Run();
  // Run an update or lookup procedure by number with a request; answers its GlobalResponse.
  virtual int Run(int number, int request);

  virtual Level Init();
  virtual Level Kill();
  virtual void Ask();
  virtual void Open();
  virtual void Reset(bool force = false);
  virtual void SetAlerts() {}
  virtual void PrimeFields() {}

  virtual Level TakeEvent();
  virtual Level TakeWindowEvent();
  virtual Level TakeFieldEvent();
  virtual Level TakeAccepted();
  virtual Level TakeSelected();
  virtual Level TakeNewSelection();
  virtual Level TakeCompleted();
  // Escape and the close box: taken here only for a window without a Cancel (see cancelEquate),
  // a window with one leaves through it; the program's close-down: taken here always.
  virtual Level TakeCloseEvent();

  // the event being handled
  Event event() const { return ev_.event; }
  const std::string& field() const { return ev_.field; }  // equate; empty for window events
  bool field(const std::string& eq) const;                 // case-insensitive
  int keyCode() const { return ev_.key; }
  const std::string& dropped() const { return ev_.text; }  // the dropped names joined by commas
  const std::vector<std::string>& droppedFiles() const { return ev_.files; }  // each name whole
  int headerColumn() const { return ev_.key; }

  // posting events: to a control, to the window, user events (Event::User + n)
  void post(Event e, const std::string& eq = "", int key = 0);
  void press(const std::string& eq) { post(Event::Accepted, eq); }
  void select(const std::string& eq);  // give the focus to a control
  void close(int response = 0);        // 0: leave the response as it is

  // answers
  int response = RequestCancelled;
  int request = NoRequest;
  const std::string& procedure() const { return proc_; }
  // close-down of the application: TakeCloseEvent may call this to refuse it for now
  void cantCloseNow() { refuseClose_ = true; }

  // The window's Cancel: its first button captioned "Cancel" that is shown, enabled and does
  // something (a cancel button, or a handler of its own); "" when there is none. Escape and the
  // close box press it, so a Cancel that takes back what the window wrote is never skipped, and a
  // Cancel that refuses keeps the window open.
  std::string cancelEquate() const;

  // small handlers, called from the default TakeAccepted / TakeNewSelection
  WindowManager& onAccepted(const std::string& eq, std::function<void()> fn);
  WindowManager& onNewSelection(const std::string& eq, std::function<void()> fn);
  WindowManager& onKey(const std::string& eq, int key, std::function<void()> fn);
  WindowManager& okButton(const std::string& eq) { ok_ = eq; return *this; }
  WindowManager& cancelButton(const std::string& eq, int answer = RequestCancelled);
  WindowManager& runProcedure(int number, std::function<void()> fn);  // for Run(number, request)

  // the accept-all pass: every bound control is accepted again; interactive-only reactions
  // check acceptingAll() and stay quiet.  A text an entry refuses stops it before any control is
  // accepted again: the message names the entry and why, the focus goes to it, and it answers false.
  bool acceptAll();
  // Buttons that save, print or post are stopped while an entry shows a text it refused (the same
  // message, the focus on the entry): the OK button, and by default every button whose equate
  // begins with OK, Save, Print, Post, Preview, Proceed, Process, Export, Import, Generate, Finish,
  // Void or Recalc; guard() names others, or frees one (a cancel button is never stopped).
  WindowManager& guard(const std::string& eq, bool on = true);
  bool guarded(const std::string& eq) const;
  // false after naming the first entry that shows a text it refused (the check the guarded
  // buttons make; a handler that writes may make it too)
  bool entriesTaken();
  bool acceptingAll() const { return acceptAll_; }
  int forcedResets() const { return forced_; }
  void addForcedReset(int n = 1) { forced_ += n; }

  bool isOpen() const { return open_; }
  bool closing() const { return closing_; }
  void dispatch(Event e, const std::string& eq, int key = 0, const std::string& text = "");
  void dispatchDrop(const std::vector<std::string>& files);  // Event::Dropped with these files
  void addBrowse(Browse* b) { browses_.push_back(b); }
  const std::vector<Browse*>& browses() const { return browses_; }

  // every window manager open now, innermost last
  static const std::vector<WindowManager*>& openWindows();

 protected:
  struct Ev {
    Event event = Event::None;
    std::string field;
    int key = 0;
    std::string text;
    std::vector<std::string> files;
  };
  Ev ev_;
  std::string proc_;
  std::string ok_;
  std::map<std::string, int> cancels_;
  std::map<std::string, bool> guards_;
  std::vector<Browse*> browses_;
  bool acceptAll_ = false;
  bool refuseClose_ = false;
  int forced_ = 0;

 private:
  friend struct WindowPrivate;
  struct Handlers;
  std::unique_ptr<Handlers> h_;
  void takeGuarded(Ev ev);
  void fitFrameOnScreen();  // once shown: the frame too lies on the screen
  void widenForLists();  // on opening: the window grows by what its lists' columns miss
  bool open_ = false;
  bool closing_ = false;
  void* loop_ = nullptr;
};

// Asks every open window to close, innermost first; false when one refuses for now.
bool closeDown();

// Procedures known by name: the host's menu and the scenario player open them this way.
void registerProcedure(const std::string& name, std::function<void()> fn);
bool callProcedure(const std::string& name);

}  // namespace ui
