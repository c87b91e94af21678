/*
 * Gives the windows their desktop services: message boxes, pop-up menus, file, printer and
 * calendar dialogs, a calculator, the clipboard, links and documents, and remembered window
 * places. The functions that ask the user something first look for a current Driver; if there is
 * one, its prepared answer is used and no dialog opens. Otherwise ensureApp runs before the first
 * Qt widget is made. The runtime's own messages and beeps are routed here during static
 * initialisation. The printer name and the link opener are shared behind mutexes.
 */
#include "ui/services.h"

#include "rt/file_write.h"

#ifdef TWK_UI_HAS_DB
#include "db/file.h"
#endif

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "rt/decimal.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/settings.h"
#include "rt/text.h"
#include "ui/driver.h"
#include "ui/manager.h"
#include "ui/window_p.h"

namespace ui {

static bool beeps = false;
void setAudibleBeeps(bool on) { beeps = on; }
bool audibleBeeps() { return beeps; }
// Silent until setAudibleBeeps turns it on, and a Driver counts only the beeps that would have
// sounded.
void beep() {
  if (!beeps) return;
  if (Driver* d = Driver::current()) ++d->beeps;
  else { ensureApp(); QApplication::beep(); }
}

// Empty parts are kept, so positions stay true: "a||b" gives three parts and an empty string gives
// one. The button and filter lists are read by position.
static std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) { out.push_back(cur); cur.clear(); }
    else cur += c;
  }
  out.push_back(cur);
  return out;
}

// A bar in message text is a line break, so "||" leaves a blank line between paragraphs.
static QString lines(const std::string& text) { return qs(text).replace('|', '\n'); }

static QPixmap iconPixmap(Icon icon) {
  ensureApp();
  QStyle* st = QApplication::style();
  switch (icon) {
    case Icon::Information: return st->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    case Icon::Question: return st->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32);
    case Icon::Exclamation: return st->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32);
    case Icon::Hand: return st->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32);
    // The style's set of message box icons has no tick, so a green one is drawn on a transparent
    // ground.
    case Icon::Tick: {
      QPixmap p(32, 32);
      p.fill(Qt::transparent);
      QPainter g(&p);
      g.setRenderHint(QPainter::Antialiasing);
      g.setPen(QPen(QColor(0, 140, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.drawPolyline(QPolygon({QPoint(6, 17), QPoint(13, 25), QPoint(26, 8)}));
      return p;
    }
    default: return {};
  }
}

// While a window shows the wait cursor, a question asked meanwhile shows the normal arrow.
struct ArrowWhileAsking {
  // Noted once at construction, so the destructor takes off a cursor only if the constructor put
  // one on. Qt stacks override cursors; an unmatched restore would remove the window's own wait
  // cursor.
  const bool busy = QApplication::overrideCursor() != nullptr;
  ArrowWhileAsking() {
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileAsking() {
    if (busy) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time.
  ArrowWhileAsking(const ArrowWhileAsking&) = delete;
  ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;
};

// Shows a box with the given captions; answers the position of the one pressed, from 1.
static int showBox(const std::string& text, const std::string& title, Icon icon, const std::vector<std::string>& caps,
                   int defaultPos, int escapePos) {
  ensureApp();
  QMessageBox box;
  box.setWindowTitle(qs(title));
  box.setText(lines(text));
  if (icon != Icon::None) box.setIconPixmap(iconPixmap(icon));
  std::vector<QAbstractButton*> bs;
  // The buttons all have the same role, so the pressed one is found below by comparing pointers,
  // and its place in caps is the answer.
  for (auto& c : caps) bs.push_back(box.addButton(qs(c), QMessageBox::AcceptRole));
  // Positions count from 1; one outside the captions, such as 0, sets no default button.
  if (defaultPos >= 1 && defaultPos <= int(bs.size())) box.setDefaultButton(static_cast<QPushButton*>(bs[size_t(defaultPos - 1)]));
  if (escapePos >= 1 && escapePos <= int(bs.size())) box.setEscapeButton(bs[size_t(escapePos - 1)]);
  const ArrowWhileAsking arrow;
  box.exec();
  for (size_t i = 0; i < bs.size(); ++i)
    if (box.clickedButton() == bs[i]) return int(i) + 1;
  // Reached when no button of ours was recorded as pressed: the escape position answers, or else
  // the last button. With at least one caption the callers can therefore take 1 off and use the
  // result as an index.
  return escapePos > 0 ? escapePos : int(bs.size());
}

static std::string plain(const std::string& caption) {
  std::string r;
  for (char c : caption)
    if (c != '&') r += c;
  return r;
}

// Both sides lose their ampersands and case is ignored, so an answer of "yes" finds "&Yes".
static bool sameCaption(const std::string& a, const std::string& b) { return rt::sameNoCase(plain(a), plain(b)); }

// Walks the open windows from the last one back and takes the first title that isn't empty; the
// fixed name serves when there is none.
std::string defaultMessageTitle() {
  const auto& open = WindowManager::openWindows();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (std::string t = (*it)->win.title(); !t.empty()) return t;
  return "Tarnwick";
}

static std::string titled(const std::string& title) { return title.empty() ? defaultMessageTitle() : title; }

// Ends what a failed action left behind: the database work is abandoned first, where the build has
// a database, and then the runtime's cleanups run.
void endFailedAction() {
#ifdef TWK_UI_HAS_DB
  db::abandonWork();
#endif
  rt::runFaultCleanups();
}

// Only tells the user. The text says that unfinished work was dropped, and it is endFailedAction
// that drops it, so that has to run as well.
void reportFault(const std::string& what) {
  std::string text = "The last action was stopped by an error and was not finished; nothing of its unfinished work was kept.";
  if (!what.empty()) text += "||" + what;
  text += "||The window stays open with what you typed.";
  message(text, "Unexpected Error", Icon::Hand);
}

namespace {
const char* iconName(Icon icon) {
  switch (icon) {
    case Icon::Information: return "Information";
    case Icon::Question: return "Question";
    case Icon::Exclamation: return "Exclamation";
    case Icon::Hand: return "Hand";
    case Icon::Tick: return "Tick";
    case Icon::None: break;
  }
  return "None";
}
}  // namespace

// buttons is a set of bits, and the answer is the code of the pressed button, not its position.
// The table below fixes the order in which buttons appear.
int message(const std::string& text, const std::string& untitled, Icon icon, int buttons, int defaultButton) {
  const std::string title = titled(untitled);
  static const std::pair<int, const char*> all[] = {{ButtonOk, "&OK"}, {ButtonYes, "&Yes"}, {ButtonNo, "&No"},
                                                    {ButtonAbort, "&Abort"}, {ButtonRetry, "&Retry"},
                                                    {ButtonIgnore, "&Ignore"}, {ButtonCancel, "&Cancel"},
                                                    {ButtonHelp, "&Help"}};
  std::vector<int> codes;
  std::vector<std::string> caps;
  for (auto& [code, cap] : all)
    if (buttons & code) { codes.push_back(code); caps.push_back(cap); }
  // A set with no known bit still gets an OK button, so that front() and the index at the end have
  // something to stand on.
  if (codes.empty()) { codes.push_back(ButtonOk); caps.push_back("&OK"); }
  int def = defaultButton ? defaultButton : codes.front();
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    d->noteMessageIcon(title + "|" + iconName(icon));
    // With no answer prepared, or with the Enter answer, the default button is taken as pressed.
    if (!d->take("message", a, title + "|" + text) || a.text == Driver::kEnterAnswer) return def;
    if (!a.text.empty()) {
      for (size_t i = 0; i < caps.size(); ++i)
        if (sameCaption(caps[i], a.text)) return codes[i];
      d->fail("message \"" + text + "\" has no button " + a.text);
      return def;
    }
    // A number given by the Driver must be the code of a button shown here; anything else is
    // reported and the default is returned.
    if (std::find(codes.begin(), codes.end(), a.number) == codes.end()) {
      d->fail("message \"" + text + "\" has no button " + std::to_string(a.number));
      return def;
    }
    return a.number;
  }
  int defPos = 1, escPos = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == def) defPos = int(i) + 1;
    // Escape means Cancel where there is one, and otherwise No: Yes and No give position 2, Yes,
    // No and Cancel give 3. With neither, it stays 0 and showBox falls back on the last button.
    if (codes[i] == ButtonCancel || (codes[i] == ButtonNo && !(buttons & ButtonCancel))) escPos = int(i) + 1;
  }
  return codes[size_t(showBox(text, title, icon, caps, defPos, escPos) - 1)];
}

// This form takes its captions from a barred list and answers a position from 1. Escape picks the
// last caption, so the harmless choice belongs at the end: "&Yes|&No" gives 2.
int message(const std::string& text, const std::string& untitled, Icon icon, const std::string& buttons, int defaultButton) {
  const std::string title = titled(untitled);
  std::vector<std::string> caps = split(buttons, '|');
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    d->noteMessageIcon(title + "|" + iconName(icon));
    if (!d->take("message", a, title + "|" + text) || a.text == Driver::kEnterAnswer) return defaultButton;
    if (!a.text.empty()) {
      for (size_t i = 0; i < caps.size(); ++i)
        if (sameCaption(caps[i], a.text)) return int(i) + 1;
      d->fail("message \"" + text + "\" has no button " + a.text);
      return defaultButton;
    }
    // Unlike the form with button bits, a number here is a position in the caption list.
    if (a.number < 1 || a.number > int(caps.size())) {
      d->fail("message \"" + text + "\" has no button " + std::to_string(a.number));
      return defaultButton;
    }
    return a.number;
  }
  return showBox(text, title, icon, caps, defaultButton, int(caps.size()));
}

void pictureMessage(const std::string& text, const std::string& untitled, const std::string& picture) {
  const std::string title = titled(untitled);
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    // A missing answer passes as OK, since there is nothing else to press; a position above 1 or
    // another caption is reported as a failure.
    if (d->take("message", a, title + "|" + text) && (a.number > 1 || (!a.text.empty() && !sameCaption(a.text, "&OK"))))
      d->fail("message \"" + text + "\" has only an OK button");
    return;
  }
  ensureApp();
  QMessageBox box;
  box.setWindowTitle(qs(title));
  box.setText(lines(text));
  // A picture that can't be loaded leaves the box without an icon, and the message still shows.
  if (const QPixmap p = systemPicture(picture, QSize(32, 32)); !p.isNull()) box.setIconPixmap(p);
  box.setDefaultButton(box.addButton(qs("&OK"), QMessageBox::AcceptRole));
  const ArrowWhileAsking arrow;
  box.exec();
}

// The runtime's error handler shows its messages through our message box.
static int presentMessage(const rt::Message& m) {
  Icon icon = Icon::None;
  // The runtime has its own icon type, so values are matched by name; its Stop is Hand here.
  switch (m.icon) {
    case rt::Icon::None: icon = Icon::None; break;
    case rt::Icon::Information: icon = Icon::Information; break;
    case rt::Icon::Question: icon = Icon::Question; break;
    case rt::Icon::Exclamation: icon = Icon::Exclamation; break;
    case rt::Icon::Stop: icon = Icon::Hand; break;
    case rt::Icon::Tick: icon = Icon::Tick; break;
  }
  return message(m.text, m.title, icon, m.buttons, m.defaultButton);
}
void installMessagePresenter() {
  rt::setPresenter(presentMessage);
  rt::setBeeper(beep);
}
// The initialiser runs before main when this unit is part of the program, so messages are routed
// without a call from the host. The comma turns the call into a value for the constant, which
// nothing reads.
[[maybe_unused]] static const bool presenterInstalled = (installMessagePresenter(), true);

// --- pop-up menus ----------------------------------------------------------------------------

namespace {
// An item with a filled sub is the head of a submenu. Heads and separators get no number.
struct MenuItem { std::string text, icon; bool grey = false, sep = false; std::vector<MenuItem> sub; };

// Reads one level of the menu and calls itself at each "{". The index is shared by reference, so
// the outer level goes on right after the matching "}". The first item inside braces is the
// submenu's head: "A|{B|C|D}|E" gives A, then B holding C and D, then E.
std::vector<MenuItem> parseMenu(const std::string& s, size_t& i) {
  std::vector<MenuItem> items;
  std::string cur;
  auto flush = [&] {
    // Nothing gathered means no item, so the bar that follows a "}" doesn't add an empty one.
    if (cur.empty()) return;
    MenuItem m;
    // "[picture]" in front of an item's text: the picture shown beside it
    if (const size_t close = cur.find(']'); cur[0] == '[' && close != std::string::npos && close + 1 < cur.size()) {
      // For "[a]Copy" close is 2, the icon is "a" and "Copy" remains. The picture comes off before
      // the tests for "-" and "~", so a greyed item can have one too. A bracket with no text after
      // it stays as text.
      m.icon = cur.substr(1, close - 1);
      cur.erase(0, close + 1);
    }
    if (cur == "-") m.sep = true;
    else if (cur[0] == '~') { m.grey = true; m.text = cur.substr(1); }
    else m.text = cur;
    items.push_back(m);
    cur.clear();
  };
  while (i < s.size()) {
    char c = s[i++];
    if (c == '|') flush();
    else if (c == '}') break;
    else if (c == '{') {
      flush();
      std::vector<MenuItem> sub = parseMenu(s, i);
      if (!sub.empty()) {
        MenuItem head = sub.front();
        // The rest of the group moves under its head. A group of a single item ends up with an
        // empty sub and acts as a plain item.
        head.sub.assign(sub.begin() + 1, sub.end());
        items.push_back(head);
      }
    } else cur += c;
  }
  flush();
  return items;
}

// Must visit items just as build does, since a caption's place in this list is taken as its menu
// number. Greyed items are listed too.
void collect(const std::vector<MenuItem>& items, std::vector<std::string>& out) {
  for (auto& m : items) {
    if (m.sep) continue;
    if (!m.sub.empty()) collect(m.sub, out);
    else out.push_back(plain(m.text));
  }
}

// The counter is shared by reference through all submenus, so numbers run on: in "A|{B|C|D}|E" A
// is 1, C is 2, D is 3 and E is 4. They start at 1, which keeps 0 free for no choice.
void build(QMenu* menu, const std::vector<MenuItem>& items, int& n) {
  for (auto& m : items) {
    if (m.sep) { menu->addSeparator(); continue; }
    if (!m.sub.empty()) { build(menu->addMenu(qs(m.text)), m.sub, n); continue; }
    QAction* a = menu->addAction(qs(m.text));
    if (!m.icon.empty()) a->setIcon(QIcon(loadPicture(m.icon)));
    a->setData(++n);
    // A greyed item can't be chosen but has used up its number, so greying one doesn't shift those
    // after it.
    a->setEnabled(!m.grey);
  }
}
}  // namespace

std::vector<std::string> popupItems(const std::string& menu) {
  size_t i = 0;
  std::vector<std::string> out;
  collect(parseMenu(menu, i), out);
  return out;
}

// Answers the number of the chosen item, or 0 when the menu is dismissed or the Driver has no
// answer for it.
int popup(const std::string& menu) {
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    if (!d->take("popup", a, menu)) return 0;
    if (!a.text.empty()) {
      auto items = popupItems(menu);
      for (size_t k = 0; k < items.size(); ++k)
        if (sameCaption(items[k], a.text)) return int(k) + 1;
      d->fail("menu has no item " + a.text);
      return 0;
    }
    return a.number;
  }
  ensureApp();
  size_t i = 0;
  QMenu m;
  int n = 0;
  build(&m, parseMenu(menu, i), n);
  const ArrowWhileAsking arrow;
  QAction* a = m.exec(QCursor::pos());
  return a ? a->data().toInt() : 0;
}

// --- file dialogs ----------------------------------------------------------------------------

static QString filterOf(const std::string& mask) {
  auto parts = split(mask, '|');
  QStringList fs;
  // The mask holds pairs of description and patterns, and a last part without a partner is
  // dropped. "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*)", the form Qt
  // expects.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString pats = qs(parts[i + 1]).replace(';', ' ').replace("*.*", "*");
    fs << qs(parts[i]) + " (" + pats + ")";
  }
  return fs.join(";;");
}

namespace {
// Icons and kinds of the file dialog come from the name alone.  The default provider reads each
// file to learn its type, and a read of a database another part of this process holds open
// (the company's store in its folder) ends this process's locks on it: another session would
// then take the store for unused and remove its journal.  So no file is ever opened to be shown.
class NameOnlyIcons : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType t) const override {
    return QApplication::style()->standardIcon(t == Folder || t == Drive ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
  }
  QIcon icon(const QFileInfo& fi) const override { return icon(fi.isDir() ? Folder : File); }
  QString type(const QFileInfo& fi) const override {
    if (fi.isDir()) return QStringLiteral("Folder");
    const QString suffix = fi.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }
};

// One provider lives for the whole run, so no dialog can outlast it.
NameOnlyIcons& nameOnlyIcons() {
  static NameOnlyIcons icons;
  return icons;
}

// Empty until a dialog opened with FileKeepDir is accepted.
QString lastDir;
}  // namespace

// Falls back on the home folder when the system names no documents folder or the one named isn't
// there.
QString documentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty() || !QFileInfo(docs).isDir()) docs = QDir::homePath();
  return docs;
}

// Builds the dialog without showing it. It has no parent, so the caller owns it and must delete
// it, as runFileDialog does through unique_ptr.
QFileDialog* makeFileDialog(const std::string& title, const std::string& path, const std::string& mask, int flags) {
  ensureApp();
  // The dialog starts in the user's documents folder (or the folder chosen last, when the caller
  // keeps it), whatever folder the offered name carries: the company's folder is never shown
  // unless the user goes there.
  const QString start = lastDir.isEmpty() ? documentsFolder() : lastDir;
  auto* dlg = new QFileDialog(nullptr, qs(title), start);
  // The icon provider works only in Qt's own dialog; the system's dialog would draw its icons its
  // own way.
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  dlg->setOption(QFileDialog::DontUseCustomDirectoryIcons);
  dlg->setIconProvider(&nameOnlyIcons());
  if (flags & FileDirectory) {
    dlg->setFileMode(QFileDialog::Directory);
    dlg->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dlg->setNameFilter(filterOf(mask));
    // Saving goes before multiple choice when both flags are set, and accepts a name that doesn't
    // exist yet; opening requires existing files.
    dlg->setFileMode(flags & FileSave ? QFileDialog::AnyFile : flags & FileMulti ? QFileDialog::ExistingFiles
                                                                                 : QFileDialog::ExistingFile);
    dlg->setAcceptMode(flags & FileSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // whether a file standing there is replaced is asked once, by the routine that writes it
    if ((flags & FileSave) && rt::asksBeforeReplacing()) dlg->setOption(QFileDialog::DontConfirmOverwrite);
    const QString name = QFileInfo(qs(path)).fileName();
    if (!name.isEmpty()) dlg->selectFile(name);
  }
  return dlg;
}

static QStringList runFileDialog(const std::string& title, const std::string& path, const std::string& mask, int flags,
                                 const std::string& startFolder = "") {
  std::unique_ptr<QFileDialog> dlg(makeFileDialog(title, path, mask, flags));
  // A start folder that exists overrides both the remembered folder and the documents folder; one
  // that is gone is ignored.
  if (!startFolder.empty() && QDir(qs(startFolder)).exists()) dlg->setDirectory(qs(startFolder));
  if (dlg->exec() != QDialog::Accepted) return {};
  const QStringList chosen = dlg->selectedFiles();
  // The folder is remembered only after a choice, so a cancelled dialog leaves the next start
  // unchanged.
  if (!chosen.isEmpty() && (flags & FileKeepDir)) lastDir = dlg->directory().absolutePath();
  return chosen;
}

// path changes only when true is returned. FileMulti is masked out because a single name is handed
// back.
bool fileDialog(const std::string& title, std::string& path, const std::string& mask, int flags) {
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    if (!d->take("file", a, title) || a.text.empty()) return false;
    path = a.text;
    return true;
  }
  const QStringList r = runFileDialog(title, path, mask, flags & ~FileMulti);
  if (r.isEmpty()) return false;
  path = ss(r.front());
  return true;
}

std::vector<std::string> fileDialogMulti(const std::string& title, const std::string& mask, const std::string& startFolder) {
  std::vector<std::string> out;
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    // A list from the Driver is used as it is; a plain text answer counts as a list of one. An
    // empty result means nothing was chosen.
    if (d->take("file", a, title)) out = a.list.empty() && !a.text.empty() ? std::vector<std::string>{a.text} : a.list;
    return out;
  }
  for (const QString& f : runFileDialog(title, "", mask, FileMulti, startFolder)) out.push_back(ss(f));
  return out;
}

// --- printer set-up ---------------------------------------------------------------------------

namespace {
// printerName hands out a reference, so the lock must be held for as long as that is used; the two
// functions below hold it and pass the name by value or copy it in.
std::mutex printerLock;
std::string& printerName() {
  static std::string name;
  return name;
}
}  // namespace

std::string currentPrinter() {
  std::lock_guard<std::mutex> g(printerLock);
  return printerName();
}

void setCurrentPrinter(const std::string& name) {
  std::lock_guard<std::mutex> g(printerLock);
  printerName() = name;
}

bool printSetup(const std::string& title) {
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    if (!d->take("printer", a, title) || a.text.empty()) return false;
    // An answer starting with "PDF:" is kept only as the print-to-file mark; what follows the
    // prefix isn't stored.
    setCurrentPrinter(a.text.rfind("PDF:", 0) == 0 ? std::string(kPrintToFile) : a.text);
    return true;
  }
  ensureApp();
  QPrinter printer;
  const std::string now = currentPrinter();
  // The print-to-file mark isn't a printer's name, so it is turned back into PDF output with a
  // suggested file in the home folder.
  if (now == kPrintToFile) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::home().filePath("Report.pdf"));
  } else if (!now.empty()) {
    printer.setPrinterName(qs(now));
  }
  QPrintDialog dlg(&printer, QApplication::activeWindow());
  dlg.setWindowTitle(qs(title));
  // Set-up only: the printer and its paper, no page range or copies of a document.
  dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
  if (dlg.exec() != QDialog::Accepted) return false;
  // An output file name shows that the user chose to print to a file. Only that choice is kept,
  // not the file.
  setCurrentPrinter(printer.outputFileName().isEmpty() ? ss(printer.printerName()) : std::string(kPrintToFile));
  return true;
}

// --- calendar and calculator -----------------------------------------------------------------

int calendar(int date, const std::string& title) {
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    // 0 stands for no date, here and when the dialog is cancelled.
    return d->take("calendar", a, title) ? a.number : 0;
  }
  ensureApp();
  QDialog dlg;
  dlg.setWindowTitle(qs(title));
  auto* v = new QVBoxLayout(&dlg);
  auto* cal = new QCalendarWidget;
  cal->setGridVisible(true);
  // A value that isn't a date, such as 0, leaves the calendar on the day it opens with, which is
  // today.
  if (rt::isDate(date)) cal->setSelectedDate(QDate(int(rt::year(date)), int(rt::month(date)), int(rt::day(date))));
  v->addWidget(cal);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  v->addWidget(bb);
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // Double-clicking a day, or Enter on it, accepts at once without the OK button.
  QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
  if (dlg.exec() != QDialog::Accepted) return 0;
  QDate q = cal->selectedDate();
  return rt::validDate(q.month(), q.day(), q.year());
}

// A small expression reader for the calculator: + - * / and parentheses.
namespace {
// Each level calls the next tighter one: sum reads products, product reads numbers, and number
// goes back to sum inside parentheses. "2+3*4" therefore gives 2 + 12 = 14. Once ok is false it
// stays so, and the value is then meaningless. The text is held by reference and must outlive the
// reader.
struct Calc {
  const std::string& s;
  size_t i = 0;
  bool ok = true;
  void skip() { while (i < s.size() && s[i] == ' ') ++i; }
  double number() {
    skip();
    if (i < s.size() && s[i] == '(') { ++i; double v = sum(); skip(); if (i < s.size() && s[i] == ')') ++i; else ok = false; return v; }
    // A minus sign applies to the number or parenthesis right after it: "-(1+2)" gives -3.
    if (i < s.size() && s[i] == '-') { ++i; return -number(); }
    size_t st = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == ',')) ++i;
    std::string t;
    // Commas are dropped as thousands marks, so "1,250.50" is read as 1250.50. Whether the rest is
    // a number is left to parseReal.
    for (size_t k = st; k < i; ++k) if (s[k] != ',') t += s[k];
    const auto v = rt::parseReal(t);  // never the C library's locale
    if (!v) { ok = false; return 0; }
    return *v;
  }
  double product() {
    double v = number();
    for (skip(); i < s.size() && (s[i] == '*' || s[i] == '/'); skip()) {
      char op = s[i++];
      double r = number();
      // Division by zero makes the whole expression fail, so infinity never reaches the result.
      if (op == '/' && r == 0) { ok = false; return 0; }
      // Works from left to right: 8/4/2 is 2/2, or 1.
      v = op == '*' ? v * r : v / r;
    }
    return v;
  }
  double sum() {
    double v = product();
    for (skip(); i < s.size() && (s[i] == '+' || s[i] == '-'); skip()) {
      char op = s[i++];
      double r = product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
};
}  // namespace

bool calculate(const std::string& expr, std::string& result) {
  Calc c{expr};
  double v = c.sum();
  c.skip();
  // The whole text must be used up: "2 3" stops at the 3 and is refused. result is then left
  // untouched.
  if (!c.ok || c.i != expr.size()) return false;
  // Rounding to eight decimals removes binary remainders, so 0.1+0.2 shows as 0.3; at most ten
  // significant digits are written.
  result = rt::realToChars(std::round(v * 1e8) / 1e8, std::chars_format::general, 10);
  return true;
}

// value is both the text the entry starts with and the place for the result. It stays as it was on
// Cancel or when the expression can't be read.
bool calculator(std::string& value, const std::string& title) {
  if (Driver* d = Driver::current()) {
    Driver::Answer a;
    if (!d->take("calculator", a, title) || a.text.empty()) return false;
    return calculate(a.text, value);
  }
  ensureApp();
  QDialog dlg;
  dlg.setWindowTitle(qs(title));
  auto* v = new QVBoxLayout(&dlg);
  auto* e = new QLineEdit(qs(value));
  auto* shown = new QLabel;
  v->addWidget(e);
  v->addWidget(shown);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  v->addWidget(bb);
  // Shows the result while the user types, and goes blank whenever the text isn't yet a full
  // expression.
  QObject::connect(e, &QLineEdit::textChanged, [&](const QString& t) {
    std::string r;
    shown->setText(calculate(ss(t), r) ? "= " + qs(r) : QString());
  });
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (dlg.exec() != QDialog::Accepted) return false;
  return calculate(ss(e->text()), value);
}

// --- clipboard, documents, places ------------------------------------------------------------

namespace {
// Eats key events while the pending ones are delivered.
class KeyEater : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning true stops the event. ShortcutOverride is included because Qt sends it ahead of a
    // key press to settle shortcuts.
    return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride;
  }
};
}  // namespace

// Discards typed-ahead keys in two steps: those already posted inside Qt are removed, then those
// still with the window system are pulled in under the filter. Other pending events are delivered
// as usual during this call, so handlers may run.
void flushKeys() {
  if (!QApplication::instance()) return;
  QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
  QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
  // keys the window system has queued arrive now, and go nowhere
  KeyEater eater;
  QApplication::instance()->installEventFilter(&eater);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QApplication::instance()->removeEventFilter(&eater);
}

std::string clipboard() {
  ensureApp();
  return ss(QGuiApplication::clipboard()->text());
}
void setClipboard(const std::string& text) {
  ensureApp();
  QGuiApplication::clipboard()->setText(qs(text));
}

bool openDocument(const std::string& path) {
  QFileInfo fi(qs(path));
  // Checked before the Driver is asked, so a missing file gives false with or without one.
  if (!fi.exists()) return false;
  if (Driver* d = Driver::current()) {
    d->documentOpened(path);
    return true;
  }
  ensureApp();
  return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

namespace {
std::mutex urlLock;
std::function<bool(const std::string&)> urlOpener;
// Only s is lowered, so head must be given in lower case.
bool startsNoCase(const std::string& s, const char* head) {
  size_t n = std::strlen(head);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != head[i]) return false;
  return true;
}
}  // namespace

// Accepts web addresses with a host and mail links, nothing else. The scheme is tested first, then
// the characters, then the strict parse.
bool isOpenableUrl(const std::string& url) {
  const bool web = startsNoCase(url, "http://") || startsNoCase(url, "https://");
  if (!web && !startsNoCase(url, "mailto:")) return false;
  // Blanks, control characters, bytes beyond ASCII and these marks must come percent-encoded; raw
  // ones refuse the address.
  for (unsigned char c : url)
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`') return false;
  const QUrl u = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
  if (!u.isValid()) return false;
  if (web) return !u.host().isEmpty();
  // "mailto:" is 7 characters long, so something has to follow it.
  return url.size() > 7;
}

// The check comes first, so neither the installed opener nor the Driver gets an address that was
// refused. An opener goes before the Driver.
bool openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) return false;
  std::function<bool(const std::string&)> fn;
  {
    std::lock_guard<std::mutex> l(urlLock);
    // Copied under the lock and called after its release, so an opener may itself call
    // setUrlOpener without blocking.
    fn = urlOpener;
  }
  if (fn) return fn(url);
  if (Driver* d = Driver::current()) {
    d->urlOpened(url);
    return true;
  }
  ensureApp();
  return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode));
}

// An empty function takes the opener away again, and openUrl goes back to the Driver or the
// desktop.
void setUrlOpener(std::function<bool(const std::string&)> fn) {
  std::lock_guard<std::mutex> l(urlLock);
  urlOpener = std::move(fn);
}

// Window places go to the settings manager under the procedure's name; while it has no file open
// they are kept for the run.
namespace {
std::map<std::string, rt::WindowPlace> places;
}  // namespace

// A place read back (from a settings file anyone may edit) is fitted to the screens there are now:
// the window is never larger than the screen's free area and lies on it.
void clampPlace(rt::WindowPlace& p, const QWidget* w) {
  // The screen is the one holding the saved corner. If that screen is gone, the widget's own is
  // used, and then the primary one; with no screen the place stays as it is.
  QScreen* s = QGuiApplication::screenAt(QPoint(p.x, p.y));
  if (!s) s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect a = s->availableGeometry();
  // Size comes before position because the position's limits use it. On a free area 1920 wide from
  // 0, a width of 2500 at x = 3000 becomes 1920, and x then becomes 0.
  p.width = std::clamp(p.width, 1, std::max(1, a.width()));
  p.height = std::clamp(p.height, 1, std::max(1, a.height()));
  p.x = std::clamp(p.x, a.left(), a.left() + a.width() - p.width);
  p.y = std::clamp(p.y, a.top(), a.top() + a.height() - p.height);
}

void savePosition(const std::string& proc, QWidget* w) {
  if (proc.empty()) return;
  // the place of the frame and the size inside it, as the window is moved and sized again
  QRect r = w->isMaximized() && w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
  // For a maximised window the normal geometry is stored beside the flag, so it has a size to go
  // back to after it is opened again.
  QPoint at = w->isMaximized() ? r.topLeft() : w->pos();
  rt::WindowPlace p{at.x(), at.y(), r.width(), r.height(), w->isMaximized()};
  if (rt::settings().IsOpen()) rt::settings().Update(proc, p);
  else places[rt::placeSection(proc)] = p;
}

// Returns false, with the window untouched, when there is no name, no stored place or one too
// small to use.
bool restorePosition(const std::string& proc, QWidget* w) {
  if (proc.empty()) return false;
  rt::WindowPlace p;
  if (rt::settings().IsOpen()) {
    if (!rt::settings().Fetch(proc, p)) return false;
  } else {
    auto it = places.find(rt::placeSection(proc));
    if (it == places.end()) return false;
    p = it->second;
  }
  // Tested before clampPlace, which would lift a width or height of 0 to 1.
  if (p.width < 50 || p.height < 30) return false;
  clampPlace(p, w);
  w->resize(std::max(p.width, w->minimumWidth()), std::max(p.height, w->minimumHeight()));
  w->move(p.x, p.y);
  // Comes after the resize and move, so the window has its normal place to return to when it is no
  // longer maximised.
  if (p.maximized) w->setWindowState(Qt::WindowMaximized);
  return true;
}

}  // namespace ui
