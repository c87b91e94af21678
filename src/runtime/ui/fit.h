// Whether a control shows a text whole: the checks that keep entries wide enough for their values.
#pragma once

#include <string>

#include "ui/window.h"

namespace ui {

// An entry shows this text whole in its box as laid out now (nothing scrolled out of sight); other
// controls answer true.
bool showsWhole(const Control& c, const std::string& text);

}  // namespace ui
