#include "report/page_check.h"

#include "report/app.h"
#include "report/layout.h"
#include "report/micr.h"
#include "report/output.h"
#include "report/painter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace report {

namespace {

constexpr double kTouch = 3;    // mils two texts may share (antialiasing, a glyph's side bearing)
constexpr uint32_t kSmallestReadable = 500;  // hundredths of a point
constexpr double kRunTogether = 12;  // mils: less room than this between two texts of a line joins them
constexpr double kOverhang = 4; // mils a text may reach past its box (the painter clips beyond it)

struct Placed {
  const Record* r;
  std::string text;
  double left, right, top, baseline;
  double inkTop = 0, inkBottom = 0;   // the glyphs' own top and bottom (ascenders and descenders)
};

bool blank(const std::string& t) { return t.find_first_not_of(" \t") == std::string::npos; }

std::string quoted(const std::string& t) {
  std::string s = t.size() > 60 ? t.substr(0, 57) + "..." : t;
  return "\"" + s + "\"";
}

std::string at(double x, double y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " at %.2f in, %.2f in", x / 1000.0, y / 1000.0);
  return buf;
}

// Whether a text is a picture's fill for a value it cannot hold.
bool hashFill(const std::string& t) {
  const size_t run = t.find("##");
  if (run == std::string::npos) return false;
  return t.find("###") != std::string::npos || t.find_first_not_of("# ") == std::string::npos;
}

}  // namespace

std::vector<PageProblem> pageProblems(const Page& page) {
  ensureApplication();
  std::map<uint16_t, QFontMetricsF> metrics;
  std::vector<Placed> texts;
  for (const Record& r : page.records) {
    if ((r.kind != RecordKind::Text && r.kind != RecordKind::Micr) || (r.color & 0xFFFFFF) == 0xFFFFFF) continue;
    if (r.kind == RecordKind::Text && r.font >= page.fonts.size()) continue;
    std::string text = r.flags & 1 && r.kind == RecordKind::Text ? numberedText(r.text, page.number, page.total) : r.text;
    if (blank(text)) continue;
    Placed p{&r, text, 0, 0, 0, 0};
    if (r.kind == RecordKind::Micr) {
      const DrawnText d = drawnText(page, r);
      p.left = d.left, p.right = d.right, p.top = d.top, p.baseline = d.baseline;
      p.inkTop = p.top, p.inkBottom = p.baseline;
    } else {
      auto it = metrics.find(r.font);
      if (it == metrics.end()) it = metrics.emplace(r.font, QFontMetricsF(layoutFont(page.fonts[r.font]))).first;
      const QFontMetricsF& m = it->second;
      const QString s = QString::fromStdString(text);
      // the ink of the text: from its first glyph's left to its last glyph's right
      const double w = m.horizontalAdvance(s);
      const double start = r.align == 0 ? r.x : r.align == 1 ? r.x + (r.w - w) / 2 : r.x + r.w - w;
      const qsizetype firstInk = s.indexOf(s.trimmed());
      const double inkFrom = m.horizontalAdvance(s.left(firstInk));
      const double inkTo = m.horizontalAdvance(s.left(firstInk + s.trimmed().size()));
      p.left = start + inkFrom;
      p.right = start + inkTo;
      p.baseline = r.y + m.ascent();
      p.top = p.baseline - m.capHeight();
      const QRectF ink = m.tightBoundingRect(s.trimmed());
      p.inkTop = p.baseline + std::min(ink.top(), -m.capHeight());
      p.inkBottom = p.baseline + std::max(ink.bottom(), 0.0);
    }
    texts.push_back(std::move(p));
  }

  std::vector<PageProblem> out;
  auto add = [&](std::string what, double x, double y) { out.push_back({std::move(what) + at(x, y), x, y}); };
  for (const Placed& t : texts) {
    if (hashFill(t.text)) add(quoted(t.text) + " is a field's fill of '#'", t.left, t.top);
    if (t.left < -kTouch || t.right > page.width + kTouch || t.top < -kTouch || t.baseline > page.height + kTouch)
      add(quoted(t.text) + " runs past the paper's edge", t.left, t.top);
    const Record& r = *t.r;
    if (r.kind == RecordKind::Text && page.fonts[r.font].centiPoints < kSmallestReadable)
      add(quoted(t.text) + " prints at " + std::to_string(page.fonts[r.font].centiPoints / 100.0).substr(0, 4) +
              " pt, too small to read (made smaller to fit its column)",
          t.left, t.top);
    if (r.kind == RecordKind::Text && r.w > 0 && ((r.align != 2 && t.left < r.x - kOverhang) || t.right > r.x + r.w + kOverhang))
      add(quoted(t.text) + " is wider than its box (" + std::to_string(int(std::lround(t.right - t.left))) + " of " +
              std::to_string(r.w) + " mils) and is cut",
          t.left, t.top);
    // a rule or a box's side standing across the text
    const double middle = (t.top + t.baseline) / 2;
    for (const Record& e : page.records) {
      std::vector<double> sides;
      if (e.kind == RecordKind::Line && e.w == 0 && std::min(e.y, e.y + e.h) <= middle && middle <= std::max(e.y, e.y + e.h))
        sides.push_back(e.x);
      if (e.kind == RecordKind::Box && e.lineWidth > 0 && !(e.color & 0xFF000000u) && e.y <= middle && middle <= e.y + e.h)
        sides.insert(sides.end(), {double(e.x), double(e.x + e.w)});
      for (double x : sides)
        if (x > t.left + kTouch && x < t.right - kTouch) {
          add(quoted(t.text) + " runs over a rule", x, middle);
          break;
        }
      // a rule lying along the text, or a box's top or bottom, touching its glyphs (a box's line is
      // as thick as its line width, drawn on its edge)
      std::vector<double> edges;
      if (e.kind == RecordKind::Line && e.h == 0 && e.w != 0) edges.push_back(e.y);
      if (e.kind == RecordKind::Box && e.lineWidth > 0 && !(e.color & 0xFF000000u)) edges.insert(edges.end(), {double(e.y), double(e.y + e.h)});
      const double half = std::max(1, e.lineWidth) / 2.0;
      const double along = std::min(t.right, double(std::max(e.x, e.x + e.w))) - std::max(t.left, double(std::min(e.x, e.x + e.w)));
      if (along > kTouch)
        for (double y : edges)
          if (y + half > t.inkTop + kTouch && y - half < t.inkBottom - kTouch) {
            add(quoted(t.text) + " touches a line of a box or a rule", std::max(t.left, double(std::min(e.x, e.x + e.w))), y);
            break;
          }
      // a check box printed where the text's ink is
      if (e.kind == RecordKind::Check) {
        const double side = std::min(e.w, e.h) > 0 ? std::min(e.w, e.h) : 120;
        const double across = std::min(t.right, e.x + side) - std::max(t.left, double(e.x));
        const double down = std::min(t.baseline, e.y + side) - std::max(t.top, double(e.y));
        if (across > kTouch && down > kTouch) add(quoted(t.text) + " runs over a check box", e.x, e.y);
      }
    }
  }
  // a picture printed where a text is hides it; one past the paper's edge is cut
  for (const Record& e : page.records) {
    if (e.kind != RecordKind::Image || e.text.empty() || e.w <= 0 || e.h <= 0) continue;
    if (e.x < -kTouch || e.y < -kTouch || e.x + e.w > page.width + kTouch || e.y + e.h > page.height + kTouch)
      add("a picture runs past the paper's edge", e.x, e.y);
    for (const Placed& t : texts) {
      const double across = std::min(t.right, double(e.x + e.w)) - std::max(t.left, double(e.x));
      const double down = std::min(t.inkBottom, double(e.y + e.h)) - std::max(t.inkTop, double(e.y));
      if (across > kTouch && down > kTouch) add(quoted(t.text) + " lies under a picture", std::max(t.left, double(e.x)), t.top);
    }
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const Placed &a = texts[i], &b = texts[j];
      const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
      const double down = std::min(a.baseline, b.baseline) - std::max(a.top, b.top);
      if (across > kTouch && down > kTouch) {
        add(quoted(a.text) + " over " + quoted(b.text), std::max(a.left, b.left), std::max(a.top, b.top));
      } else if (std::abs(a.baseline - b.baseline) < kTouch && across <= kTouch && across > -kRunTogether) {
        // two texts of one line with less than a blank between them read as one word
        const Placed& first = a.left < b.left ? a : b;
        const Placed& second = a.left < b.left ? b : a;
        add(quoted(first.text) + " runs into " + quoted(second.text), second.left, second.top);
      }
    }
  return out;
}

}  // namespace report
