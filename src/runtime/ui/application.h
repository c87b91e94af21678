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

}  // namespace ui
