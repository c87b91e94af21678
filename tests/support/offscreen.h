// The windows need no display: Qt's offscreen platform unless the run chose another, set before the
// application is made. One definition for every test file, so that a unity group holds it once.
#pragma once

#include <cstdlib>

inline const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
