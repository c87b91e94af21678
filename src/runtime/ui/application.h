// The program's application object.  Events are delivered through it, so it is the last barrier
// between the runtime and Qt's event loop: an error that escapes a handler is reported as a
// message and the event loop goes on.  A program that makes its own application object (the
// host) makes this one; otherwise the window layer makes it when the first window is built.
#pragma once
#include <QApplication>

namespace ui {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The program gives its windows the keyboard focus itself (with or without a window manager): a
// window shown takes the keys, and they go back to the window the user was in when it closes.
void keepKeyboardFocus(QApplication& app);

}  // namespace ui
