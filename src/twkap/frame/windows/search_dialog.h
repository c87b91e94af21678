// The search dialogs of the module (vendor search, PO search): a text, a list of what holds it
// ("?List1") and OK ("?OK"), which takes the highlighted row.  A double-click on a row and the
// focus landing on OK (Tab from the list) are OK pressed; the window's OK handling runs once.
#pragma once
#include "twkap/frame/windows/module_window.h"
#include "ui/manager.h"

namespace twkap {

class SearchDialog : public ModuleWindow<ui::WindowManager> {
 public:
  using ModuleWindow<ui::WindowManager>::ModuleWindow;

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    win["?List1"].alert(ui::MouseLeft2);
    return l;
  }
  ui::Level TakeEvent() override {
    if (event() == ui::Event::AlertKey && field("?List1") && keyCode() == ui::MouseLeft2) {
      post(ui::Event::Accepted, "?OK");
      return ui::Level::Benign;
    }
    return ModuleWindow::TakeEvent();
  }
  ui::Level TakeSelected() override {
    if (field("?OK")) post(ui::Event::Accepted, "?OK");
    return ModuleWindow::TakeSelected();
  }

 protected:
  // True the first time: the focus entering OK and its press are one choice.
  bool firstChoice() {
    if (chosen_) return false;
    chosen_ = true;
    return true;
  }

 private:
  bool chosen_ = false;
};

}  // namespace twkap
