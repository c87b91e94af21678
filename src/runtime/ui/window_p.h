// Inside the window layer: the Qt side of windows and controls.
#pragma once
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rt/settings.h"
#include "ui/window.h"

class QFileDialog;

namespace ui {

void ensureApp();
void watchMouse();  // notes where every mouse event of the application happens
QString qs(const std::string& s);
QString legend(const std::string& s);  // a shown text: '|' is a line break
std::string ss(const QString& s);
QColor qcolor(int32_t packed);
int keyCodeOf(int qtKey, Qt::KeyboardModifiers mods);
QPixmap loadPicture(const std::string& file, QSize fallback = QSize(16, 16));
// The system's icon names ("~attach.ico") through the desktop's icon theme (icons.cpp).
QIcon themedIcon(const std::string& systemName);                  // null when the name is not mapped
QPixmap systemPicture(const std::string& systemName, QSize size);  // null when not found
QIcon buttonIcon(const std::string& equate, const std::string& tip);  // for a button with no picture
bool knownIconName(const std::string& systemName);
QIcon drawnPicture();  // the drawn mark of a button or picture the icon table does not name
std::vector<std::string> iconNames();                   // the system names the table maps
std::string iconThemeName(const std::string& systemName);  // the theme's name found, "drawn", or ""

// The file dialog of fileDialog(), built and not yet shown (the caller owns it).
QFileDialog* makeFileDialog(const std::string& title, const std::string& path, const std::string& mask, int flags);
QString documentsFolder();  // where file dialogs start
// The shown entries, lists, buttons and texts of the window `top` that the rectangle `r` (in the
// window's coordinates) lies over, leaving out `own` (the control a note belongs to) and what it holds.
std::vector<QWidget*> widgetsUnder(QWidget* top, const QRect& r, const QWidget* own, const QWidget* note);

// window places per procedure name, through the position store (see services.h)
void savePosition(const std::string& procedure, QWidget* w);
bool restorePosition(const std::string& procedure, QWidget* w);
void clampPlace(rt::WindowPlace& place, const QWidget* w);  // fitted to the screen it is on

// the Accepted of an entry, check box, drop list ...: the text goes into the variable, then the event
bool acceptControl(Control& c);

// The top-level widget: closing it (close box, Esc) is a request the window manager decides on.
class TwkDialog : public QDialog {
 public:
  using QDialog::QDialog;
  std::function<void()> onClose;
  std::function<void(const QStringList&)> onDrop;
  std::function<void()> onResize;
  std::function<void()> onPlaceNotes;  // the reasons shown beside controls follow them
  void reject() override { if (onClose) onClose(); else QDialog::reject(); }
 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
};

struct WindowPrivate {
  struct Box {
    QWidget* w = nullptr;
    QBoxLayout* box = nullptr;      // where controls go
    QFormLayout* form = nullptr;    // the open form section of a vertical box, for prompted fields
    Control* ctl = nullptr;
  };
  Window& win;
  TwkDialog* dlg = nullptr;
  QStatusBar* bar = nullptr;
  std::vector<QLabel*> zones;
  QTimer* timer = nullptr;
  int timerHundredths = 0;
  std::vector<Box> stack;
  std::map<QWidget*, Box> boxes;
  Control* lastOption = nullptr;
  bool fullHeight = false;
  int fullMax = 0;              // dialog units; 0 the screen's height
  bool sized = false;
  bool fixed = false;
  bool restore = true;
  int limit[4] = {0, 0, 0, 0};  // minW, minH, maxW, maxH as asked (Designed = the designed size)
  QSize designed;               // settled on opening
  int startX = -1, startY = -1;
  int maxW = 0, maxH = 0;
  bool atWork = false;          // the user has begun to work in it: its size is kept
  // While held, the window's clock stands still: its ticks pass without a Timer event.  The test
  // driver holds it from the moment a handler is due on the window until the handler returns, so
  // that a window that works and closes itself on its timer (a progress window) stays as it opened,
  // open, while a test looks at it and acts on it.
  int clockHeld = 0;
  static void holdClock(Window& w, bool on) { w.d_->clockHeld += on ? 1 : -1; }
  explicit WindowPrivate(Window& w) : win(w) {}
  Box& top() { return stack.back(); }
  void place(Control& c, QWidget* w, const std::string& prompt, bool field);
  static Control* controlOf(QObject* o);
};

}  // namespace ui
