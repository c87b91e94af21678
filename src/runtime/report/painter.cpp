#include "report/painter.h"

#include "report/app.h"
#include "report/layout.h"
#include "report/micr.h"
#include "report/output.h"
#include "rt/file_write.h"

#include <array>
#include <cctype>
#include <optional>
#include <memory>
#include <unordered_map>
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

namespace {
// The metrics of a layout font, made once per font and thread (a report measures its texts as it
// prints them).
const QFontMetricsF& metricsOf(const Font& font) {
  ensureApplication();
  thread_local std::unordered_map<std::string, std::unique_ptr<QFontMetricsF>> made;
  // a report measures many texts of one font in a row: the last font's metrics are at hand
  thread_local FontSpec lastSpec;
  thread_local const QFontMetricsF* last = nullptr;
  const FontSpec spec = fontSpecOf(font);
  if (last && spec == lastSpec) return *last;
  std::string key = spec.name;
  key += '\0';
  key += std::to_string(spec.centiPoints);
  key += '\0';
  key += char('0' + spec.style);
  auto it = made.find(key);
  if (it == made.end()) it = made.emplace(key, std::make_unique<QFontMetricsF>(layoutFont(spec))).first;
  lastSpec = spec;
  last = it->second.get();
  return *last;
}
}  // namespace

double fontAscent(const Font& font) { return metricsOf(font).ascent(); }

double textWidth(const Font& font, const std::string& text) {
  return metricsOf(font).horizontalAdvance(QString::fromStdString(text));
}

bool surelyFits(const Font& font, const std::string& text, double width) {
  return double(text.size()) * metricsOf(font).maxWidth() <= width;
}

double lineSpacing(const Font& font) { return metricsOf(font).lineSpacing(); }

std::vector<std::string> wrapText(const Font& font, const std::string& text, int width) {
  const QFontMetricsF& m = metricsOf(font);
  auto fits = [&](const QString& s) { return width <= 0 || m.horizontalAdvance(s) <= width; };
  std::vector<std::string> lines;
  QString all = QString::fromStdString(text);
  all.replace("\r\n", "\n").replace('\r', '\n');
  while (all.endsWith('\n')) all.chop(1);
  for (const QString& para : all.split('\n')) {
    // words between single blanks: a run of blanks inside a line is kept, one at a break is not
    const QStringList words = para.split(' ');
    QString line;
    bool started = false;
    for (QString word : words) {
      if (!started && word.isEmpty()) continue;
      const QString tried = started ? line + ' ' + word : word;
      if (fits(tried)) {
        line = tried;
        started = true;
        continue;
      }
      if (word.isEmpty()) continue;  // blanks at the end of a line
      while (line.endsWith(' ')) line.chop(1);
      if (started) lines.push_back(line.toStdString());
      line.clear();
      // a word wider than the whole width is broken between characters
      while (!fits(word)) {
        qsizetype n = 1;
        while (n < word.size() && fits(word.left(n + 1))) ++n;
        lines.push_back(word.left(n).toStdString());
        word = word.mid(n);
      }
      line = word;
      started = true;
    }
    while (line.endsWith(' ')) line.chop(1);
    lines.push_back(line.toStdString());
  }
  return lines;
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
  if (it == images_.end()) {
    // a picture file through the program's one check of what it reads (never a company's own file)
    QImage img;
    std::string bytes, problem;
    if (key.startsWith(':')) img = QImage(key);
    else if (rt::readWholeFile(path, bytes, problem)) img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    it = images_.insert(key, img);
  }
  return *it;
}

namespace {
constexpr double kClipSlack = 4;  // mils a text's ink may reach past its box (a glyph's overhang)
}  // namespace

static QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

void PagePainter::paint(QPainter& p, const Page& page, double dotsPerMil) {
  p.save();
  p.scale(dotsPerMil, dotsPerMil);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  int currentFont = -1;
  uint32_t penColor = kNoColor;   // the text pen's colour; none chosen yet
  QFontMetricsF metrics{QFont()};
  // the advance of each plain character in the current font, measured once: a left-aligned text's
  // width is no more than the sum of its characters' advances (kerning only draws them together)
  std::array<double, 128> advance{};
  const auto plainWidth = [&](const std::string& s) -> std::optional<double> {
    double sum = 0;
    for (unsigned char c : s) {
      if (c < 0x20 || c >= 0x7F) return std::nullopt;
      if (advance[c] < 0) advance[c] = metrics.horizontalAdvance(QChar(c));
      sum += advance[c];
    }
    return sum;
  };
  for (const Record& r : page.records) {
    switch (r.kind) {
      case RecordKind::Text: {
        if (currentFont != r.font) {
          QFont f = fontFor(page.fonts[r.font]);
          p.setFont(f);
          metrics = QFontMetricsF(f);
          currentFont = r.font;
          advance.fill(-1);
        }
        const std::string& raw = r.flags & 1 ? numberedText(r.text, page.number, page.total) : r.text;
        if (raw.empty()) break;  // nothing to ink
        QString text = QString::fromStdString(raw);
        double x = r.x, w = 0;
        // the width is measured where it places the text or where the text may reach past its box
        if (r.align != 0) {
          w = metrics.horizontalAdvance(text);
          x = r.align == 1 ? r.x + (r.w - w) / 2 : r.x + r.w - w;
        } else if (r.w > 0) {
          // (a bound past the box only clips a text that would have fitted: nothing is cut)
          const std::optional<double> bound = plainWidth(raw);
          w = bound ? *bound : metrics.horizontalAdvance(text);
        }
        if (r.color != penColor) p.setPen(rgb(penColor = r.color));   // a pen changed only when its colour does
        // a text that ends inside its box needs no clip: only a right-aligned one starts left of its
        // box, and that one is never cut at its left
        const bool inside = x + w <= r.x + r.w + kClipSlack;
        if (r.w > 0 && !inside) {
          // a text never prints past its box's sides (a line's height above and below is free)
          p.save();
          // a right-aligned text is clipped at its box's right side only (its column may reach left
          // of its box)
          const double left = r.align == 2 ? -1e7 : r.x - kClipSlack;
          p.setClipRect(QRectF(left, r.y - metrics.height(), r.x + r.w + kClipSlack - left, 3 * metrics.height()),
                        Qt::IntersectClip);
          p.drawText(QPointF(x, r.y + metrics.ascent()), text);
          p.restore();
        } else {
          p.drawText(QPointF(x, r.y + metrics.ascent()), text);
        }
        break;
      }
      case RecordKind::Line: {
        p.setPen(QPen(rgb(r.color), std::max(1, r.lineWidth), Qt::SolidLine, Qt::FlatCap));
        penColor = kNoColor;
        p.drawLine(QPointF(r.x, r.y), QPointF(r.x + r.w, r.y + r.h));
        break;
      }
      case RecordKind::Box: {
        QRectF rect(r.x, r.y, r.w, r.h);
        if (!(r.fill & kNoColor)) p.fillRect(rect, rgb(r.fill));
        if (r.lineWidth > 0 && !(r.color & kNoColor)) {
          p.setPen(QPen(rgb(r.color), r.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
          penColor = kNoColor;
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
        penColor = kNoColor;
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
