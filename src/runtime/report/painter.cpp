#include "report/painter.h"

#include "report/app.h"
#include "report/layout.h"
#include "report/micr.h"
#include "report/output.h"

#include <cctype>
#include <string_view>

#include <QFontMetricsF>
#include <QPainterPath>

namespace report {

std::string substituteFont(const std::string& family) {
  static const std::pair<const char*, const char*> map[] = {
      {"arial", "Liberation Sans"},
      {"arial narrow", "Liberation Sans Narrow"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"ms sans serif", "DejaVu Sans"},
      {"microsoft sans serif", "DejaVu Sans"},
      {"ms shell dlg", "DejaVu Sans"},
      {"ms shell dlg 2", "DejaVu Sans"},
      {"tahoma", "DejaVu Sans"},
      {"segoe ui", "DejaVu Sans"},
      {"verdana", "DejaVu Sans"},
  };
  std::string lower;
  for (char c : family) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& [from, to] : map)
    if (lower == from) return to;
  return family.empty() ? "Liberation Sans" : family;
}

QFont layoutFont(const FontSpec& f) {
  QFont font(QString::fromStdString(substituteFont(f.name)));
  font.setPixelSize(std::max(1, int(f.centiPoints * 10.0 / 72.0 + 0.5)));  // points → mils
  font.setBold(f.style & 1);
  font.setItalic(f.style & 2);
  font.setUnderline(f.style & 4);
  font.setStrikeOut(f.style & 8);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

DrawnText drawnText(const Page& page, const Record& r) {
  DrawnText d;
  if (r.kind == RecordKind::Micr) {
    const std::u32string chars = micr::decode(r.text);
    bool any = false;
    for (size_t i = 0; i < chars.size(); ++i) {
      const int w = micr::width(chars[i]);
      if (!w) continue;
      const double right = r.x + double(i + 1) * micr::kPitch;
      if (!any) d.left = right - w * micr::kGrid;
      d.right = right;
      any = true;
    }
    d.top = r.y;
    d.baseline = r.y + micr::kHeight;
    return d;
  }
  if (r.kind != RecordKind::Text || r.font >= page.fonts.size()) return d;
  ensureApplication();
  const QFontMetricsF m(layoutFont(page.fonts[r.font]));
  const double w = m.horizontalAdvance(QString::fromStdString(r.text));
  d.left = r.align == 0 ? r.x : r.align == 1 ? r.x + (r.w - w) / 2 : r.x + r.w - w;
  d.right = d.left + w;
  d.baseline = r.y + m.ascent();
  d.top = d.baseline - m.capHeight();
  return d;
}

double fontAscent(const Font& font) {
  ensureApplication();
  return QFontMetricsF(layoutFont(fontSpecOf(font))).ascent();
}

double textWidth(const Font& font, const std::string& text) {
  ensureApplication();
  return QFontMetricsF(layoutFont(fontSpecOf(font))).horizontalAdvance(QString::fromStdString(text));
}

QFont PagePainter::fontFor(const FontSpec& f) {
  QString key = QString::fromStdString(f.name) + QChar(0) + QString::number(f.centiPoints) + QChar(0) +
                QString::number(f.style);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) it = fonts_.insert(key, layoutFont(f));
  return *it;
}

const QImage& PagePainter::image(const std::string& path) {
  QString key = QString::fromStdString(path);
  auto it = images_.find(key);
  if (it == images_.end()) it = images_.insert(key, QImage(key));
  return *it;
}

static QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

void PagePainter::paint(QPainter& p, const Page& page, double dotsPerMil) {
  p.save();
  p.scale(dotsPerMil, dotsPerMil);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  int currentFont = -1;
  QFontMetricsF metrics{QFont()};
  for (const Record& r : page.records) {
    switch (r.kind) {
      case RecordKind::Text: {
        if (currentFont != r.font) {
          QFont f = fontFor(page.fonts[r.font]);
          p.setFont(f);
          metrics = QFontMetricsF(f);
          currentFont = r.font;
        }
        const std::string& raw = r.flags & 1 ? numberedText(r.text, page.number, page.total) : r.text;
        QString text = QString::fromStdString(raw);
        double x = r.x;
        if (r.align != 0) {
          double w = metrics.horizontalAdvance(text);
          x = r.align == 1 ? r.x + (r.w - w) / 2 : r.x + r.w - w;
        }
        p.setPen(rgb(r.color));
        p.drawText(QPointF(x, r.y + metrics.ascent()), text);
        break;
      }
      case RecordKind::Line: {
        p.setPen(QPen(rgb(r.color), std::max(1, r.lineWidth), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(r.x, r.y), QPointF(r.x + r.w, r.y + r.h));
        break;
      }
      case RecordKind::Box: {
        QRectF rect(r.x, r.y, r.w, r.h);
        if (!(r.fill & kNoColor)) p.fillRect(rect, rgb(r.fill));
        if (r.lineWidth > 0 && !(r.color & kNoColor)) {
          p.setPen(QPen(rgb(r.color), r.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
          p.setBrush(Qt::NoBrush);
          p.drawRect(rect);
        }
        break;
      }
      case RecordKind::Image: {
        const QImage& img = image(r.text);
        if (!img.isNull()) p.drawImage(QRectF(r.x, r.y, r.w, r.h), img);
        break;
      }
      case RecordKind::Check: {
        double side = std::min(r.w, r.h) > 0 ? std::min(r.w, r.h) : 120;
        QRectF box(r.x, r.y, side, side);
        p.setPen(QPen(rgb(r.color), 10));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (r.flags & 1) {
          p.drawLine(box.topLeft() + QPointF(20, 20), box.bottomRight() - QPointF(20, 20));
          p.drawLine(box.topRight() + QPointF(-20, 20), box.bottomLeft() + QPointF(20, -20));
        }
        break;
      }
      case RecordKind::Micr: {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // One character cell of 0.125 in per character from r.x; each character stands at the right
        // edge of its cell (the pitch is measured from right edge to right edge), its rows from r.y.
        double cell = r.x;
        for (char32_t c : micr::decode(r.text)) {
          const double x = cell + micr::kPitch - micr::width(c) * micr::kGrid;
          for (const micr::Cell& g : micr::glyph(c))
            path.addRect(x + g.col * micr::kGrid, r.y + g.row * micr::kGrid, g.cols * micr::kGrid, g.rows * micr::kGrid);
          cell += micr::kPitch;
        }
        p.fillPath(path, rgb(r.color));
        break;
      }
      default: break;
    }
  }
  p.restore();
}

namespace {
// The word without the brackets, quotes and sentence punctuation around it: [b, e).
void trimWord(const std::string& word, size_t& b, size_t& e) {
  b = 0, e = word.size();
  while (b < e && std::string_view("(<[\"'").find(word[b]) != std::string_view::npos) ++b;
  while (e > b && std::string_view(".,;:!?)>]\"'").find(word[e - 1]) != std::string_view::npos) --e;
}
}  // namespace

std::string linkOf(const std::string& word) {
  size_t b, e;
  trimWord(word, b, e);
  const std::string w = word.substr(b, e - b);
  if (w.empty()) return {};
  for (char c : w)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return {};
  std::string lower;
  for (char c : w) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto startsWith = [&](std::string_view p) { return lower.compare(0, p.size(), p) == 0 && lower.size() > p.size(); };
  if (startsWith("http://") || startsWith("https://") || startsWith("mailto:")) return w;
  if (startsWith("www.") && lower.find('.', 4) != std::string::npos) return "http://" + w;
  // An e-mail address: one "@" between a name and a domain with a dot inside it.
  const size_t at = w.find('@');
  if (at == std::string::npos || at == 0 || w.find('@', at + 1) != std::string::npos) return {};
  const std::string name = w.substr(0, at), domain = w.substr(at + 1);
  const size_t dot = domain.find('.');
  if (dot == std::string::npos || dot == 0 || domain.find("..") != std::string::npos) return {};
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("._%+-").find(c) == std::string_view::npos)
      return {};
  for (char c : domain)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return {};
  return "mailto:" + w;
}

std::vector<PageLink> findLinks(const Page& page) {
  ensureApplication();  // fonts are measured
  std::vector<PageLink> links;
  for (const Record& r : page.records) {
    if (r.kind != RecordKind::Text || r.font >= page.fonts.size()) continue;
    const std::string& raw = r.flags & 1 ? numberedText(r.text, page.number, page.total) : r.text;
    if (raw.find_first_of(".@:") == std::string::npos) continue;
    const QString text = QString::fromStdString(raw);
    const QFontMetricsF metrics(layoutFont(page.fonts[r.font]));
    // Where the text starts, as the painter places it.
    double x = r.x;
    if (r.align != 0) {
      const double w = metrics.horizontalAdvance(text);
      x = r.align == 1 ? r.x + (r.w - w) / 2 : r.x + r.w - w;
    }
    for (qsizetype i = 0; i < text.size();) {
      if (text[i].isSpace()) {
        ++i;
        continue;
      }
      qsizetype end = i;
      while (end < text.size() && !text[end].isSpace()) ++end;
      const std::string word = text.mid(i, end - i).toStdString();
      const std::string url = linkOf(word);
      if (!url.empty()) {
        // An address is plain ASCII, and so is what is trimmed around it: byte offsets in the word
        // are character offsets.
        size_t b, e;
        trimWord(word, b, e);
        const qsizetype from = i + qsizetype(b);
        links.push_back({x + metrics.horizontalAdvance(text.left(from)), double(r.y),
                         metrics.horizontalAdvance(text.mid(from, qsizetype(e - b))), metrics.height(), url});
      }
      i = end;
    }
  }
  return links;
}

}  // namespace report
