// The edit menu and the document opener on the window layer.
#include "twkap/frame/windows/edit_menu_ui.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

// The window layer's opener and message box serve until others are set.
const bool g_defaults = [] {
  SetDocumentOpener([](const std::string& path) { return ui::openDocument(path); },
                    [](const std::string& text) { ui::message(text); });
  return true;
}();

}  // namespace

int EditContextMenu(ui::WindowManager& wm, std::string_view extraItems) {
  (void)g_defaults;
  ui::Control* c = wm.win.focused();
  EditControlState s;
  s.focused = c != nullptr;
  if (c) {
    switch (c->kind()) {
      case ui::Kind::Entry: s.kind = EditControlKind::Entry; break;
      case ui::Kind::Spin: s.kind = EditControlKind::Spin; break;
      case ui::Kind::DropCombo: s.kind = EditControlKind::Combo; break;
      default: s.kind = EditControlKind::Other;
    }
    // The right button is reported on the control under the mouse.
    s.mouseInside = wm.field().empty() || wm.field(c->equate());
    s.text = c->text();
    s.selStart = c->selStart();
    s.selEnd = c->selEnd() >= s.selStart ? c->selEnd() : 0;
    s.upper = c->isUpper();
  }
  const EditMenuOutcome o = EditContextMenu(s, ui::clipboard(), extraItems,
                                            [](const std::string& menu) { return ui::popup(menu); });
  if (o.clipboardChanged) ui::setClipboard(o.clipboard);
  if (c && o.textChanged) {
    c->text(o.text);
    c->update();
    if (o.selStart > 1) c->select(o.selStart, o.selStart - 1);
  }
  return o.result;
}

}  // namespace twkap
