// The part of a window made of parts: one group, tab or row of a frame.  It declares its controls
// (`Build`), makes its list (`Lists`), wires its controls (`Wire`), shapes them before the window
// opens (`Open`), does what needs the open window (`Opened`), takes its own values from the record
// on the window (`Derive`) and keeps what it keeps between sessions when the window closes
// (`Closing`).  The frame calls its parts in layout order.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/manager.h"

namespace twkap {

// The lifecycle of a part, as the frame calls it.
class FramePart {
 public:
  virtual ~FramePart() = default;
  virtual void Build() = 0;   // the part's controls, where the frame has placed it
  virtual void Lists() {}     // the part's list, once every control exists
  virtual void Wire() {}      // handlers of the part's controls
  virtual void Open() {}      // before the window opens: the controls shaped for the record and company
  virtual void Opened() {}    // the window is open (its lists sort, its keys are set): what needs it
  virtual void Derive() {}    // a record is on the window (opened, or the next one)
  virtual void Closing() {}   // the window closes: what the part keeps between sessions
};

// A part of one frame: the frame itself (its shared values) and its window.
template <class Form>
class FormPart : public FramePart {
 public:
  explicit FormPart(Form& f) : form(f), win(f.win) {}
  FormPart(const FormPart&) = delete;
  FormPart& operator=(const FormPart&) = delete;

 protected:
  Form& form;
  ui::Window& win;
  bool viewOnly() const { return form.request == ui::ViewRecord; }
  bool acceptingAll() const { return form.acceptingAll(); }
  bool field(const std::string& eq) const { return form.field(eq); }
  void press(const std::string& eq) { form.press(eq); }
  void select(const std::string& eq) { form.select(eq); }
  void onAccepted(const std::string& eq, std::function<void()> fn) { form.onAccepted(eq, std::move(fn)); }
  void onKey(const std::string& eq, int key, std::function<void()> fn) { form.onKey(eq, key, std::move(fn)); }
  void onNewSelection(const std::string& eq, std::function<void()> fn) { form.onNewSelection(eq, std::move(fn)); }
};

}  // namespace twkap
