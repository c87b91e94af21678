// The Copy/Cut/Paste menu of entry fields on a real window.
#pragma once
#include <string_view>

#include "twkap/frame/edit_menu.h"
#include "ui/manager.h"

namespace twkap {

// The right-click on a window: the Copy/Cut/Paste menu for the focused entry under the mouse.
// Answers 0 when handled, -1 when no menu was shown or nothing chosen, n >= 1 for the caller's
// n-th extra item.
int EditContextMenu(ui::WindowManager& window, std::string_view extraItems = {});

}  // namespace twkap
