// The pictures of the system's icon names, from the desktop's freedesktop icon theme.
//
// The module names its pictures as the suite did ("~attach.ico", "Lookup.ico", "~Full.ico" ...).
// Each name is mapped once here to the freedesktop names of the same meaning and found through
// Qt's theme lookup; the Tango theme (installed with the program) stands behind a desktop theme that
// lacks them.  A name the theme cannot show is drawn here, in the shape its row names, so that no
// place meant for a picture is ever empty or filled with a word.  Tag boxes are drawn by the style,
// as every check box of the window is.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstring>
#include <map>

#include "rt/text.h"
#include "ui/window_p.h"

namespace ui {

namespace {

// The shapes drawn when the theme has none of a row's names.
enum class Drawn { Mark, Check, Half, HalfBox, Card, Lens, Calendar, Play, Arrow, Pen, Bang, Sheets, Photo };

struct Mapped { const char* system; const char* names[3]; Drawn drawn; };

// system icon name (lower case, no "~", no extension) -> freedesktop names, first found wins
const Mapped kIcons[] = {
    // attachments and the kinds of attached documents
    {"attach", {"mail-attachment", "document-open"}, Drawn::Sheets},
    {"pdf", {"application-pdf", "x-office-document"}, Drawn::Sheets},
    {"worddoc", {"x-office-document", "text-x-generic"}, Drawn::Sheets},
    {"xldoc", {"x-office-spreadsheet", "text-x-generic"}, Drawn::Sheets},
    {"ppdoc", {"x-office-presentation", "text-x-generic"}, Drawn::Sheets},
    {"textfile", {"text-x-generic"}, Drawn::Sheets},
    {"web", {"text-html", "internet-web-browser"}, Drawn::Sheets},
    {"otherfile", {"text-x-generic", "unknown"}, Drawn::Sheets},
    {"nophoto", {"image-missing", "image-x-generic"}, Drawn::Photo},
    // lookups, dates, lists and tools
    {"search", {"edit-find", "system-search"}, Drawn::Lens},
    {"lookup", {"edit-find", "system-search"}, Drawn::Lens},
    {"calendar", {"x-office-calendar", "office-calendar"}, Drawn::Calendar},
    {"calculator", {"accessories-calculator"}, Drawn::Mark},
    {"training", {"video-x-generic", "media-playback-start"}, Drawn::Play},
    {"sendto", {"document-send", "mail-forward"}, Drawn::Arrow},
    {"email", {"mail-message-new"}, Drawn::Arrow},
    {"eml", {"mail-message-new"}, Drawn::Arrow},
    {"map", {"internet-web-browser", "applications-internet"}, Drawn::Mark},
    {"export", {"document-save-as", "document-save"}, Drawn::Arrow},
    {"print", {"document-print"}, Drawn::Sheets},
    {"help", {"help-browser", "help-contents"}, Drawn::Mark},
    {"copy", {"edit-copy"}, Drawn::Sheets},
    {"favorite", {"emblem-favorite", "bookmark-new"}, Drawn::Mark},
    {"resetlist", {"view-refresh"}, Drawn::Arrow},
    {"nextnumber", {"go-next"}, Drawn::Arrow},
    {"vsmovebg", {"go-top"}, Drawn::Arrow},
    {"vsmoveup", {"go-up"}, Drawn::Arrow},
    {"vsmovedn", {"go-down"}, Drawn::Arrow},
    {"vsmovend", {"go-bottom"}, Drawn::Arrow},
    {"drop", {"go-jump", "go-next", "edit-paste"}, Drawn::Arrow},
    {"po", {"x-office-document"}, Drawn::Sheets},
    {"in", {"package-x-generic"}, Drawn::HalfBox},
    // marks on rows and in messages
    {"void", {"process-stop", "edit-delete"}, Drawn::Bang},
    {"voider", {"edit-undo"}, Drawn::Arrow},
    {"redlist", {"dialog-warning", "emblem-important"}, Drawn::Bang},
    {"exclamation", {"dialog-warning", "emblem-important"}, Drawn::Bang},
    {"bell", {"appointment-soon", "alarm", "dialog-information"}, Drawn::Bang},
    // how an invoice is paid: a check for the whole, by EFT, a check for part, several payments,
    // a handwritten check, a credit card
    {"full", {"emblem-default", "object-select"}, Drawn::Check},
    {"fulleft", {"network-transmit"}, Drawn::Arrow},
    {"eft", {"network-transmit"}, Drawn::Arrow},
    {"partial", {"emblem-partial"}, Drawn::Half},
    {"multiple", {"edit-copy"}, Drawn::Sheets},
    {"check", {"accessories-text-editor", "document-edit"}, Drawn::Pen},
    {"cc", {"credit-card", "payment-card"}, Drawn::Card},
    // purchase orders received on packing slips, in full or in part
    {"fullg", {"package-x-generic", "package"}, Drawn::HalfBox},
    {"partialg", {"emblem-partial-package"}, Drawn::HalfBox},
};

// Buttons declared without a caption or a picture (or with the "..." of a lookup): the words of
// their equate or tip name the icon, the first found wins.
const std::pair<const char*, const char*> kButtonWords[] = {
    {"sendto", "sendto"},   {"send list", "sendto"}, {"email", "email"},       {"e-mail", "email"},
    {"map", "map"},         {"calendar", "calendar"}, {"a date", "calendar"},    {"calc", "calculator"},
    {"help", "help"},       {"training", "training"}, {"video", "training"},   {"print", "print"},
    {"attach", "attach"},   {"pdf", "pdf"},         {"export", "export"},      {"check number", "nextnumber"},
    {"search", "search"},   {"find", "search"},     {"lookup", "lookup"},      {"select", "lookup"},
    {"choose", "lookup"},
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

// A shape drawn on a 32-unit square, shaded so that it reads as a picture at 16 pixels.
QPixmap drawShape(Drawn shape, int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.scale(size / 32.0, size / 32.0);
  const QColor ink(46, 52, 54), green(78, 154, 6), blue(52, 101, 164), orange(206, 92, 0), red(204, 0, 0);
  const QColor paper(238, 238, 236), light(186, 189, 182);
  auto sheet = [&](QRectF r) {
    g.setPen(QPen(ink, 1.5));
    g.setBrush(paper);
    g.drawRoundedRect(r, 2, 2);
  };
  switch (shape) {
    case Drawn::Check:
      g.setPen(QPen(green.darker(130), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 25), QPointF(27, 7)}));
      g.setPen(QPen(green.lighter(130), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 25), QPointF(27, 7)}));
      break;
    case Drawn::Half:
    case Drawn::HalfBox: {
      const QColor c = shape == Drawn::Half ? green : orange;
      if (shape == Drawn::HalfBox) {  // a box, half of it filled
        g.setPen(QPen(ink, 1.5));
        g.setBrush(QColor(233, 185, 110));
        g.drawRect(QRectF(4, 9, 24, 19));
        g.setBrush(c);
        g.drawRect(QRectF(4, 18.5, 24, 9.5));
        g.setBrush(QColor(193, 125, 17));
        g.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(10, 3), QPointF(22, 3), QPointF(28, 9)}));
        break;
      }
      g.setPen(QPen(ink, 1.5));
      g.setBrush(paper);
      g.drawEllipse(QRectF(4, 4, 24, 24));
      g.setBrush(c);
      g.drawPie(QRectF(4, 4, 24, 24), 90 * 16, 180 * 16);
      break;
    }
    case Drawn::Card:
      g.setPen(QPen(ink, 1.5));
      g.setBrush(blue.lighter(140));
      g.drawRoundedRect(QRectF(2, 7, 28, 19), 3, 3);
      g.setPen(Qt::NoPen);
      g.setBrush(ink);
      g.drawRect(QRectF(2.75, 11, 26.5, 4));
      g.setBrush(QColor(252, 233, 79));
      g.drawRect(QRectF(6, 18, 7, 5));
      break;
    case Drawn::Lens:
      g.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
      g.drawLine(QPointF(19, 19), QPointF(28, 28));
      g.setPen(QPen(ink, 2));
      g.setBrush(QColor(114, 159, 207, 160));
      g.drawEllipse(QRectF(3, 3, 18, 18));
      break;
    case Drawn::Calendar:
      sheet(QRectF(3, 5, 26, 24));
      g.setPen(Qt::NoPen);
      g.setBrush(red);
      g.drawRect(QRectF(3.75, 5.75, 24.5, 6));
      g.setBrush(light);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) g.drawRect(QRectF(6 + c * 5.5, 14 + r * 4.5, 3.5, 3));
      break;
    case Drawn::Play:
      g.setPen(QPen(ink, 1.5));
      g.setBrush(blue);
      g.drawEllipse(QRectF(2, 2, 28, 28));
      g.setPen(Qt::NoPen);
      g.setBrush(Qt::white);
      g.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(24, 16), QPointF(12, 23)}));
      break;
    case Drawn::Arrow:
      g.setPen(QPen(ink, 1.5));
      g.setBrush(green);
      g.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(16, 12), QPointF(16, 5), QPointF(29, 16), QPointF(16, 27),
                               QPointF(16, 20), QPointF(3, 20)}));
      break;
    case Drawn::Pen:
      sheet(QRectF(4, 3, 20, 26));
      g.setPen(QPen(blue, 1.5));
      for (int y = 9; y <= 21; y += 4) g.drawLine(QPointF(8, y), QPointF(20, y));
      g.setPen(QPen(ink, 1.2));
      g.setBrush(orange);
      g.drawPolygon(QPolygonF({QPointF(27, 8), QPointF(30, 11), QPointF(17, 26), QPointF(13, 28), QPointF(15, 23)}));
      break;
    case Drawn::Bang:
      g.setPen(QPen(ink, 1.5));
      g.setBrush(QColor(252, 233, 79));
      g.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(30, 28), QPointF(2, 28)}));
      g.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap));
      g.drawLine(QPointF(16, 11), QPointF(16, 19));
      g.drawPoint(QPointF(16, 24));
      break;
    case Drawn::Sheets:
      sheet(QRectF(10, 2, 19, 24));
      sheet(QRectF(3, 7, 19, 24));
      g.setPen(QPen(light, 1.5));
      for (int y = 13; y <= 25; y += 4) g.drawLine(QPointF(7, y), QPointF(18, y));
      break;
    case Drawn::Photo:
      sheet(QRectF(2, 5, 28, 22));
      g.setPen(Qt::NoPen);
      g.setBrush(green);
      g.drawPolygon(QPolygonF({QPointF(4, 25), QPointF(13, 13), QPointF(20, 21), QPointF(24, 17), QPointF(28, 25)}));
      g.setBrush(QColor(252, 233, 79));
      g.drawEllipse(QRectF(20, 8, 5, 5));
      break;
    case Drawn::Mark:
      g.setPen(QPen(ink, 1.5));
      g.setBrush(blue.lighter(120));
      g.drawRoundedRect(QRectF(3, 3, 26, 26), 6, 6);
      g.setPen(Qt::NoPen);
      g.setBrush(Qt::white);
      g.drawEllipse(QRectF(11, 11, 10, 10));
      break;
  }
  return p;
}

QIcon drawnIcon(Drawn shape) {
  QIcon i;
  for (int s : {16, 22, 24, 32, 48}) i.addPixmap(drawShape(shape, s));
  return i;
}

const Mapped* rowOf(const std::string& n) {
  for (const auto& m : kIcons)
    if (n == m.system) return &m;
  return nullptr;
}

}  // namespace

QIcon themedIcon(const std::string& system) {
  chooseTheme();
  const std::string n = baseName(system);
  const Mapped* m = rowOf(n);
  if (!m) return {};
  for (const char* name : m->names)
    if (name) {
      QIcon i = QIcon::fromTheme(QLatin1String(name));
      if (!i.isNull()) return i;
    }
  return drawnIcon(m->drawn);
}

QIcon drawnPicture() { return drawnIcon(Drawn::Mark); }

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
  return n == "checkon" || n == "checkoff" || rowOf(n);
}

std::vector<std::string> iconNames() {
  std::vector<std::string> out;
  for (const auto& m : kIcons) out.push_back(m.system);
  return out;
}

std::string iconThemeName(const std::string& file) {
  chooseTheme();
  const Mapped* m = rowOf(baseName(file));
  if (!m) return {};
  for (const char* name : m->names)
    if (name && !QIcon::fromTheme(QLatin1String(name)).isNull()) return name;
  return "drawn";
}

}  // namespace ui
