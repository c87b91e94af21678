// The pictures of the system's icon names, from the desktop's freedesktop icon theme.
//
// The module names its pictures as the suite did ("~attach.ico", "~checkoff.ico" ...).  Each name
// is mapped once here to the freedesktop names of the same meaning and found through Qt's theme
// lookup; the Tango theme (installed with the program) stands behind a desktop theme that lacks
// them.  Tag boxes are drawn by the style, as every check box of the window is.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstring>
#include <map>

#include "rt/text.h"
#include "ui/window_p.h"

namespace ui {

namespace {

struct Mapped { const char* system; const char* names[3]; };

// system icon name (lower case, no "~", no extension) -> freedesktop names, first found wins
const Mapped kIcons[] = {
    {"attach", {"mail-attachment", "document-open"}},
    {"search", {"edit-find", "system-search"}},
    {"pdf", {"application-pdf", "x-office-document"}},
    {"worddoc", {"x-office-document", "text-x-generic"}},
    {"xldoc", {"x-office-spreadsheet", "text-x-generic"}},
    {"ppdoc", {"x-office-presentation", "text-x-generic"}},
    {"textfile", {"text-x-generic"}},
    {"web", {"text-html", "internet-web-browser"}},
    {"otherfile", {"text-x-generic", "unknown"}},
    {"void", {"process-stop", "edit-delete"}},
    {"voider", {"edit-undo"}},
    {"redlist", {"dialog-warning", "emblem-important"}},
    {"exclamation", {"dialog-warning", "emblem-important"}},
    {"full", {"emblem-default", "emblem-favorite"}},
    // the reconciliation states of purchase orders: partly invoiced, and received on packing
    // slips in part or in full
    {"partial", {"emblem-important", "dialog-information"}},
    {"fullg", {"package-x-generic", "package"}},
    {"partialg", {"network-receive", "go-down"}},
    {"bell", {"alarm", "appointment-soon", "emblem-important"}},
    {"eml", {"mail-message-new"}},
    {"export", {"document-save-as", "document-save"}},
    {"print", {"document-print"}},
    {"calendar", {"x-office-calendar", "office-calendar"}},
    {"calculator", {"accessories-calculator"}},
    {"help", {"help-browser", "help-contents"}},
    {"map", {"internet-web-browser", "applications-internet"}},
    {"email", {"mail-message-new"}},
    {"sendto", {"document-send", "mail-forward"}},
    {"drop", {"go-jump", "go-next", "edit-paste"}},
};

// Buttons declared without a caption or a picture: the words of their equate or tip name the icon.
const std::pair<const char*, const char*> kButtonWords[] = {
    {"sendto", "sendto"}, {"send list", "sendto"}, {"email", "email"}, {"e-mail", "email"},
    {"map", "map"},       {"calendar", "calendar"}, {"date", "calendar"}, {"calc", "calculator"},
    {"help", "help"},     {"search", "search"},   {"find", "search"},   {"print", "print"},
    {"attach", "attach"}, {"pdf", "pdf"},         {"export", "export"},
};

void chooseTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  ensureApp();
  // platforms without a desktop (offscreen, minimal) name no theme folders: the freedesktop ones
  QStringList paths = QIcon::themeSearchPaths();
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  QStringList wanted{QDir::homePath() + QStringLiteral("/.local/share/icons")};
  for (const QString& d : dataDirs.split(':', Qt::SkipEmptyParts)) wanted << d + QStringLiteral("/icons");
  for (const QString& d : wanted)
    if (!paths.contains(d) && QFileInfo(d).isDir()) paths << d;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QStringLiteral("Tango"));
  // a desktop without a theme of its own (or one with symbolic pictures only) gets the installed one
  const QString t = QIcon::themeName();
  if (t.isEmpty() || t == QLatin1String("hicolor") || QIcon::fromTheme(QStringLiteral("edit-find")).isNull())
    QIcon::setThemeName(QStringLiteral("Tango"));
}

std::string baseName(const std::string& file) {
  std::string n = !file.empty() && file[0] == '~' ? file.substr(1) : file;
  if (auto slash = n.find_last_of("/\\"); slash != std::string::npos) n = n.substr(slash + 1);
  if (auto dot = n.rfind('.'); dot != std::string::npos) n = n.substr(0, dot);
  return rt::lower(n);
}

QPixmap tagBox(bool on, int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  QPainter g(&p);
  QStyleOptionButton o;
  o.rect = QRect(0, 0, size, size);
  o.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &g);
  return p;
}

}  // namespace

QIcon themedIcon(const std::string& system) {
  chooseTheme();
  const std::string n = baseName(system);
  for (const auto& m : kIcons) {
    if (n != m.system) continue;
    for (const char* name : m.names)
      if (name) {
        QIcon i = QIcon::fromTheme(QLatin1String(name));
        if (!i.isNull()) return i;
      }
  }
  return {};
}

QPixmap systemPicture(const std::string& file, QSize size) {
  const std::string n = baseName(file);
  if (n == "checkon" || n == "checkoff") {
    ensureApp();
    return tagBox(n == "checkon", std::min(size.width(), size.height()));
  }
  const QIcon i = themedIcon(file);
  return i.isNull() ? QPixmap() : i.pixmap(size);
}

QIcon buttonIcon(const std::string& equate, const std::string& tip) {
  const std::string words = rt::lower(equate + " " + tip);
  for (const auto& [word, system] : kButtonWords)
    if (words.find(word) != std::string::npos) return themedIcon(system);
  return {};
}

bool knownIconName(const std::string& file) {
  const std::string n = baseName(file);
  if (n == "checkon" || n == "checkoff") return true;
  for (const auto& m : kIcons)
    if (n == m.system) return true;
  return false;
}

}  // namespace ui
