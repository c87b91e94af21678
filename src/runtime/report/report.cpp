#include "report/report.h"

#include "report/pagefile.h"
#include "report/painter.h"
#include "rt/tempfiles.h"
#include "rt/picture.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace report {

// ---------------------------------------------------------------------------------------------
// Layout

namespace {
std::mutex formatterLock;
FieldFormatter& formatter() {
  static FieldFormatter f;
  return f;
}
}  // namespace

// A field's value through its picture, without the blanks the picture pads it with (the control's
// alignment places it).
std::string formatField(const std::string& value, const std::string& picture) {
  std::string out;
  {
    std::lock_guard lock(formatterLock);
    out = formatter() ? formatter()(value, picture) : rt::format(std::string_view(value), picture);
  }
  size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

void setFieldFormatter(FieldFormatter f) {
  std::lock_guard lock(formatterLock);
  formatter() = std::move(f);
}

Control textControl(std::string name, std::string text, int x, int y, int width, int height, Font font, Align align) {
  Control c;
  c.name = std::move(name);
  c.text = std::move(text);
  c.x = x, c.y = y, c.width = width, c.height = height;
  c.font = std::move(font);
  c.align = align;
  return c;
}

Control fieldControl(std::string name, std::string picture, int x, int y, int width, int height, Font font,
                     Align align) {
  Control c = textControl(std::move(name), {}, x, y, width, height, std::move(font), align);
  c.kind = Kind::Field;
  c.picture = std::move(picture);
  return c;
}

Control lineControl(std::string name, int x, int y, int dx, int dy, int lineWidth, uint32_t color) {
  Control c;
  c.name = std::move(name);
  c.kind = Kind::Line;
  c.x = x, c.y = y, c.width = dx, c.height = dy;
  c.lineWidth = lineWidth;
  c.lineColor = color;
  return c;
}

Control boxControl(std::string name, int x, int y, int width, int height, uint32_t fill, int lineWidth,
                   uint32_t color) {
  Control c = lineControl(std::move(name), x, y, width, height, lineWidth, color);
  c.kind = Kind::Box;
  c.fill = fill;
  return c;
}

Control imageControl(std::string name, std::string file, int x, int y, int width, int height) {
  Control c = textControl(std::move(name), std::move(file), x, y, width, height);
  c.kind = Kind::Image;
  return c;
}

Control checkControl(std::string name, int x, int y, int side, bool checked) {
  Control c = lineControl(std::move(name), x, y, side, side);
  c.kind = Kind::Check;
  c.checked = checked;
  return c;
}

Control micrControl(std::string name, std::string characters, int x, int y) {
  Control c = textControl(std::move(name), std::move(characters), x, y, 0, 117);
  c.kind = Kind::Micr;
  c.font.name = "MICR";
  return c;
}

Control& Band::control(std::string_view n) {
  for (auto& c : controls)
    if (c.name == n) return c;
  throw std::out_of_range("The band " + name + " has no control " + std::string(n));
}

Control& Band::add(Control c) {
  controls.push_back(std::move(c));
  return controls.back();
}

void Band::set(std::string_view n, std::string value) { control(n).text = std::move(value); }

Band& Layout::band(std::string_view name) {
  if (name == header.name) return header;
  if (name == footer.name) return footer;
  if (name == form.name) return form;
  for (auto& b : details)
    if (b.name == name) return b;
  throw std::out_of_range("The report has no band " + std::string(name));
}

Band& Layout::addDetail(std::string name, int height) {
  details.push_back(Band{std::move(name), height, {}});
  return details.back();
}

// ---------------------------------------------------------------------------------------------
// Report

FontSpec fontSpecOf(const Font& f) {
  FontSpec s;
  s.name = f.name;
  s.centiPoints = static_cast<uint32_t>(f.size * 100 + 0.5);
  s.style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
  return s;
}

double fittedSize(const Font& font, const std::string& text, int width) {
  constexpr double kSmallest = 1;  // a text is never left wider than its column
  if (width <= 0 || text.empty() || surelyFits(font, text, width)) return font.size;
  Font f = font;
  double w = textWidth(f, text);
  if (w <= width) return font.size;
  // Proportional first, then down in tenths of a point until it fits (hinting is off, so widths
  // scale almost linearly with the size).
  f.size = std::max(kSmallest, std::floor(font.size * width / w * 10) / 10);
  while (f.size > kSmallest && textWidth(f, text) > width) f.size = std::max(kSmallest, f.size - 0.1);
  return f.size;
}

namespace {
constexpr int kColumnGap = 40;       // mils kept free between a column and the text before it
constexpr int kLoneColumn = 1000;    // the least room of a right-aligned text with nothing before it

bool textual(const Control& c) {
  return (c.kind == Kind::Field || c.kind == Kind::Text) && c.font.name != "MICR" && c.font.name != "micr";
}
int lineHeight(const Control& c) { return c.height > 0 ? c.height : int(c.font.size * 17); }
bool sameLine(const Control& a, const Control& b) {
  return std::abs(a.y - b.y) * 10 < std::min(lineHeight(a), lineHeight(b)) * 6;
}

// The vertical rules and box sides that cross the middle of a control's line: they bound columns.
std::vector<int> edgesAcross(const Band& band, const Control& c) {
  std::vector<int> out;
  const int middle = c.y + lineHeight(c) / 2;
  for (const auto& e : band.controls) {
    if (e.hidden) continue;
    if (e.kind == Kind::Line && e.width == 0 && std::min(e.y, e.y + e.height) <= middle && middle <= std::max(e.y, e.y + e.height))
      out.push_back(e.x);
    if ((e.kind == Kind::Box || e.kind == Kind::Check) && e.y <= middle && middle <= e.y + e.height) {
      out.push_back(e.x);
      out.push_back(e.x + e.width);
    }
  }
  return out;
}
constexpr int kEdgeRoom = 150;  // a rule this close to a text's own end is the border of its cell


bool fitsItsBox(const Control& c, const std::string& text) {
  if (c.width <= 0 || text.empty()) return true;
  return surelyFits(c.font, text, c.width) || textWidth(c.font, text) <= c.width;
}

// Whether another text of the line has its box where this one's text prints (boxes that overlap:
// the room of each is then measured as it prints).
bool crowded(const Band& band, size_t index, const std::vector<std::string>& texts) {
  const Control& c = band.controls[index];
  if (c.align == Align::Center || texts[index].empty()) return false;
  double from = c.x, to = c.x + c.width;
  for (size_t i = 0; i < band.controls.size(); ++i) {
    const Control& n = band.controls[i];
    if (i == index || n.hidden || !textual(n) || texts[i].find_first_not_of(' ') == std::string::npos) continue;
    if (n.x + n.width <= from || n.x >= to || !sameLine(n, c)) continue;
    // the boxes meet: measure where the two texts print
    const double w = textWidth(c.font, texts[index]);
    const double left = c.align == Align::Left ? c.x : c.x + c.width - w, right = left + w;
    const double nw = textWidth(n.font, texts[i]);
    const double nLeft = n.align == Align::Left ? n.x : n.align == Align::Center ? n.x + (n.width - nw) / 2 : n.x + n.width - nw;
    if (nLeft < right + kColumnGap && nLeft + nw > left - kColumnGap) return true;
  }
  return false;
}

// Where a text's ink stands on its line: from its first to its last character, in band mils.
std::pair<double, double> inkOf(const Control& c, const std::string& text) {
  const double w = text.empty() ? 0 : textWidth(c.font, text);
  const double left = c.align == Align::Left ? c.x : c.align == Align::Center ? c.x + (c.width - w) / 2 : c.x + c.width - w;
  return {left, left + w};
}

struct Room {
  int left = 0, right = 0;
};

// The room of the text `index` of a band on its line: a left-aligned one from its x to the next text
// (where its ink begins), rule or box side, or the printable width (a label's text: its own width);
// a right-aligned one from the end of the ink, rule or box side before it (the band's left edge when
// none) to its right edge; a centred one its own box. Never narrower than its own box would allow
// with its neighbours where they are.
Room columnRoom(const Band& band, size_t index, const std::vector<std::string>& texts, int rightBound, bool label) {
  const Control& c = band.controls[index];
  const int right = c.x + c.width;
  if (c.align == Align::Center) return {c.x, right};
  const std::vector<int> edges = edgesAcross(band, c);
  if (c.align == Align::Left) {
    double end = label ? right : std::max(right, rightBound);
    for (size_t i = 0; i < band.controls.size(); ++i) {
      const Control& n = band.controls[i];
      if (i == index || n.hidden || !textual(n) || !sameLine(n, c) || n.x + n.width <= c.x) continue;
      if (texts[i].find_first_not_of(' ') == std::string::npos) continue;
      const auto [inkLeft, inkRight] = inkOf(n, texts[i]);
      if (inkRight <= c.x || (n.x <= c.x && inkLeft <= c.x)) continue;  // before this one, or this one's own line
      end = std::min(end, std::max(double(c.x), inkLeft) - kColumnGap);
    }
    for (int e : edges)
      if (e > c.x + kEdgeRoom) end = std::min(end, double(e - kColumnGap / 2));
    return {c.x, std::max(c.x + 1, int(std::floor(end)))};
  }
  double start = label ? c.x : std::min(c.x, 0);
  // a text before this one that would run into it gives way (its own room ends before this one)
  const double ownInk = right - textWidth(c.font, texts[index]);
  for (size_t i = 0; i < band.controls.size(); ++i) {
    const Control& n = band.controls[i];
    if (i == index || n.hidden || !textual(n) || !sameLine(n, c) || n.x >= right) continue;
    if (texts[i].find_first_not_of(' ') == std::string::npos) continue;
    const auto [inkLeft, inkRight] = inkOf(n, texts[i]);
    if (inkLeft >= right || inkLeft >= ownInk) continue;
    // a left-aligned text wider than its own box gives way (its room ends before this one's ink)
    const bool givesWay = n.align == Align::Left && n.width > 0 && inkRight > n.x + n.width;
    const double end = givesWay ? std::min(inkRight, ownInk - kColumnGap) : inkRight;
    start = std::max(start, end + kColumnGap);
  }
  for (int e : edges)
    if (e < right - kEdgeRoom) start = std::max(start, double(e + kColumnGap / 2));
  return {std::min(right - 1, int(std::ceil(start))), right};
}

}  // namespace

void fitColumns(Band& band, const std::function<bool(const Control&)>& skip) {
  for (auto& c : band.controls) {
    if (c.hidden || !textual(c) || (skip && skip(c))) continue;
    const int right = c.x + c.width;
    const std::vector<int> edges = edgesAcross(band, c);
    if (c.align == Align::Right) {
      int left = 0;
      bool bounded = false;
      for (const auto& n : band.controls) {
        if (&n == &c || n.hidden || !textual(n) || !sameLine(n, c) || n.x >= c.x) continue;
        // the neighbour's column ends at its right edge, or where this one begins when it reaches
        // past it (a left-aligned text's width may be only its picture's guess)
        const int nRight = n.align == Align::Right ? n.x + n.width : std::min(n.x + n.width, c.x);
        if (nRight > right) continue;
        left = bounded ? std::max(left, nRight + kColumnGap) : nRight + kColumnGap;
        bounded = true;
      }
      if (!bounded) left = std::min(c.x, right - kLoneColumn);
      for (int e : edges)
        if (e < right - kEdgeRoom) left = std::max(left, e + kColumnGap / 2);
      c.fitWidth = std::max(1, right - left);
    } else if (c.align == Align::Left) {
      int end = right;
      for (const auto& n : band.controls)
        if (&n != &c && !n.hidden && textual(n) && sameLine(n, c) && n.x > c.x) end = std::min(end, n.x - kColumnGap);
      for (int e : edges)
        if (e > c.x + kEdgeRoom) end = std::min(end, e - kColumnGap / 2);
      c.fitWidth = std::max(1, end - c.x);
    }
  }
}

namespace {
std::atomic<unsigned> reportCounter{0};
// Writes the page count `total` into the first `first` page files of the list.
void patchPageCount(const std::vector<std::string>& pages, size_t first, int32_t total) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(total >> (8 * i));
  for (size_t k = 0; k < first && k < pages.size(); ++k) {
    const std::string& p = pages[k];
    FILE* f = std::fopen(p.c_str(), "r+b");
    char magic[8];
    bool ok = f && std::fread(magic, 1, 8, f) == 8 && std::memcmp(magic, kPageMagic, 8) == 0 &&
              std::fseek(f, kTotalOffset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4;
    ok = (!f || std::fclose(f) == 0) && ok;  // the count reaches the file only when it is closed
    if (!ok) throw std::runtime_error("Cannot fill in the page count of " + p);
  }
}

// The most bytes of finished pages a report keeps in memory before it writes them out.
constexpr size_t kHeldBytes = 32u << 20;

bool isMicrFont(const std::string& name) { return name == "MICR" || name == "micr"; }
constexpr double kSmallestWrapped = 4;  // points: a text wrapped in its box is never made smaller

std::mutex observerLock;
PageObserver& observer() {
  static PageObserver o;
  return o;
}
}  // namespace

void setPageObserver(PageObserver o) {
  std::lock_guard lock(observerLock);
  observer() = std::move(o);
}

int bandHeight(const Band& band) {
  int height = band.height;
  for (const Control& c : band.controls) {
    if (c.hidden || c.wrap != Wrap::Grow || (c.kind != Kind::Text && c.kind != Kind::Field)) continue;
    const std::string text = c.kind == Kind::Field && !c.picture.empty() ? formatField(c.text, c.picture) : c.text;
    const size_t lines = wrapText(c.font, text, c.width).size();
    const int below = std::max(0, band.height - (c.y + c.height));  // the room the band keeps under it
    height = std::max(height, int(std::ceil(c.y + double(lines) * lineSpacing(c.font))) + below);
  }
  return height;
}

struct Report::Impl {
  Layout layout;
  std::string title;
  int copies = 1;
  unsigned id = ++reportCounter;
  std::vector<std::string> pages;
  // The finished pages not written yet, the last of `pages`: a report's pages are kept in memory
  // (up to kHeldBytes) and written once, with the page count, when the report ends.
  mutable std::vector<std::string> held;
  mutable size_t heldBytes = 0;
  mutable size_t written = 0;   // pages[0, written) are on disk
  std::unique_ptr<PageWriter> page;
  Report::PageReady pageReady;  // told of each finished page, written at once
  int cursor = 0;      // mils below the printable top where the next band goes
  int footerTop = 0;   // where the footer starts
  int label = 0;       // next label on the page
  bool ended = false;
  // The detail bands by name, made on the first print by name (a designed form may have very many).
  std::unordered_map<std::string, size_t> detailAt;

  Band& bandNamed(std::string_view name) {
    if (name == layout.header.name || name == layout.footer.name || name == layout.form.name) return layout.band(name);
    auto found = detailAt.find(std::string(name));
    if (found == detailAt.end() || found->second >= layout.details.size() || layout.details[found->second].name != name) {
      detailAt.clear();
      for (size_t i = 0; i < layout.details.size(); ++i) detailAt.emplace(layout.details[i].name, i);
      found = detailAt.find(std::string(name));
      if (found == detailAt.end()) return layout.band(name);   // says which band is unknown
    }
    return layout.details[found->second];
  }

  int printableTop() const { return layout.paper.top; }
  int printableHeight() const {
    return layout.paper.pageHeight() - layout.paper.top - layout.paper.bottom;
  }

  void draw(const Band& band, int ox, int oy) {
    // the texts as they print, for the room each gives its neighbours
    std::vector<std::string> texts(band.controls.size());
    for (size_t i = 0; i < band.controls.size(); ++i) {
      const Control& c = band.controls[i];
      if (c.hidden || (c.kind != Kind::Text && c.kind != Kind::Field)) continue;
      texts[i] = c.kind == Kind::Field && !c.picture.empty() ? formatField(c.text, c.picture) : c.text;
    }
    const Paper& p = layout.paper;
    const int rightBound = p.pageWidth() - p.left - p.right;
    for (size_t index = 0; index < band.controls.size(); ++index) {
      const Control& c = band.controls[index];
      if (c.hidden) continue;
      Record r;
      r.x = ox + c.x;
      r.y = oy + c.y;
      r.w = c.width;
      r.h = c.height;
      switch (c.kind) {
        case Kind::Text:
        case Kind::Field: {
          std::string text = texts[index];
          if (isMicrFont(c.font.name)) {
            r.kind = RecordKind::Micr;
            r.color = c.font.color;
            r.text = std::move(text);
            break;
          }
          r.kind = RecordKind::Text;
          if (c.wrap != Wrap::None) {
            drawWrapped(c, r, text);
            continue;
          }
          if (c.fitWidth > 0) {
            // a left-aligned text's box is the column it was given (a right-aligned one keeps its
            // control's box and may reach left of it)
            if (c.align == Align::Left) r.w = c.fitWidth;
            Font fitted = c.font;
            fitted.size = fittedSize(c.font, text, c.fitWidth);
            r.font = page->font(fontSpecOf(fitted));
            // a smaller font keeps the line's baseline
            if (fitted.size < c.font.size) r.y += int(std::lround(fontAscent(c.font) - fontAscent(fitted)));
          } else if (c.pageText == PageText::None && (!fitsItsBox(c, text) || crowded(band, index, texts))) {
            // a text wider than its box takes the room of its column on its line, in a smaller
            // font where even that is too narrow: never cut, never over its neighbour
            const Room room = columnRoom(band, index, texts, rightBound, layout.labels.has_value());
            if (c.align == Align::Left) r.w = room.right - room.left;
            Font fitted = c.font;
            fitted.size = fittedSize(c.font, text, room.right - room.left);
            r.font = page->font(fontSpecOf(fitted));
            if (fitted.size < c.font.size) r.y += int(std::lround(fontAscent(c.font) - fontAscent(fitted)));
          } else {
            r.font = page->font(fontSpecOf(c.font));
          }
          r.color = c.font.color;
          r.align = static_cast<uint8_t>(c.align);
          r.flags = c.pageText == PageText::Numbered ? 1 : 0;
          r.text = std::move(text);
          break;
        }
        case Kind::Micr:
          r.kind = RecordKind::Micr;
          r.color = c.font.color;
          r.text = c.text;
          break;
        case Kind::Line:
          r.kind = RecordKind::Line;
          r.lineWidth = c.lineWidth;
          r.color = c.lineColor;
          break;
        case Kind::Box:
          r.kind = RecordKind::Box;
          r.lineWidth = c.lineWidth;
          r.color = c.lineColor;
          r.fill = c.fill;
          break;
        case Kind::Image:
          r.kind = RecordKind::Image;
          r.text = c.text;
          break;
        case Kind::Check:
          r.kind = RecordKind::Check;
          r.color = c.lineColor;
          r.flags = c.checked ? 1 : 0;
          break;
      }
      page->add(r);
    }
  }

  // A text broken into lines of its control's width, one record a line; in its box's height, in a
  // smaller font when they would not fit it.
  void drawWrapped(const Control& c, const Record& first, const std::string& text) {
    Font f = c.font;
    std::vector<std::string> lines = wrapText(f, text, c.width);
    if (c.wrap == Wrap::InBox && c.height > 0)
      while (f.size > kSmallestWrapped && lines.size() * lineSpacing(f) > c.height + 1) {
        f.size = std::max(kSmallestWrapped, f.size - 0.25);
        lines = wrapText(f, text, c.width);
      }
    const double step = lineSpacing(f);
    const uint16_t font = page->font(fontSpecOf(f));
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      Record r = first;
      r.y = first.y + int(std::lround(double(i) * step));
      r.h = int(std::lround(step));
      r.font = font;
      r.color = c.font.color;
      r.align = static_cast<uint8_t>(c.align);
      r.text = lines[i];
      page->add(r);
    }
  }

  void startPage() {
    const Paper& p = layout.paper;
    page = std::make_unique<PageWriter>(p.pageWidth(), p.pageHeight(), static_cast<int32_t>(pages.size() + 1));
    draw(layout.form, p.left, printableTop());
    draw(layout.header, p.left, printableTop());
    cursor = layout.header.height;
    footerTop = printableHeight() - layout.footer.height;
    label = 0;
  }

  void finishPage() {
    if (!page) return;
    draw(layout.footer, layout.paper.left, printableTop() + footerTop);
    std::string name =
        rt::makeTempFile(".twkpage", "r" + std::to_string(id) + "-p" + std::to_string(pages.size() + 1));
    pages.push_back(std::move(name));
    held.push_back(page->bytes());
    heldBytes += held.back().size();
    page.reset();
    if (heldBytes > kHeldBytes || pageReady) writeHeld(0);
    if (pageReady) pageReady(pages.back(), static_cast<int>(pages.size()));
  }

  // Writes the held pages to their files (their names were reserved as empty files of our own),
  // with the page count `total` (0 = not known yet).
  void writeHeld(int32_t total) const {
    const size_t first = pages.size() - held.size();
    for (size_t i = 0; i < held.size(); ++i) {
      std::string& bytes = held[i];
      for (int k = 0; k < 4; ++k) bytes[kTotalOffset + k] = static_cast<char>(static_cast<uint32_t>(total) >> (8 * k));
      writePageFile(pages[first + i], bytes, false);
    }
    held.clear();
    heldBytes = 0;
    written = pages.size();
  }

  void print(Band& band, int keepWith = 0) {
    if (ended) throw std::logic_error("The report has ended");
    if (&band == &layout.header || &band == &layout.footer || &band == &layout.form)
      throw std::logic_error("The page bands print by themselves");
    if (!page) startPage();
    if (layout.labels) {
      const LabelStock& l = *layout.labels;
      int perPage = std::max(1, l.columns) * std::max(1, l.rows);
      if (label >= perPage) {
        finishPage();
        startPage();
      }
      int col = label % std::max(1, l.columns), row = label / std::max(1, l.columns);
      draw(band, layout.paper.left + col * l.columnPitch, printableTop() + cursor + row * l.rowPitch);
      ++label;
      return;
    }
    const int height = bandHeight(band);
    if (cursor + height + std::max(0, keepWith) > footerTop && cursor > layout.header.height) {
      finishPage();
      startPage();
    }
    draw(band, layout.paper.left, printableTop() + cursor);
    cursor += height;
  }
};

Report::Report(Layout layout) : d(std::make_unique<Impl>()) {
  d->layout = std::move(layout);
  d->title = d->layout.title;
}

Report::~Report() { removePages(d->pages); }

Layout& Report::layout() { return d->layout; }

void Report::print(std::string_view band, int keepWith) { d->print(d->bandNamed(band), keepWith); }

void Report::pageBreak() {
  if (d->page) d->finishPage();
}

void Report::end() {
  if (d->ended) return;
  d->pageReady = nullptr;  // the last page comes with the whole report
  d->finishPage();
  d->ended = true;
  // the pages written before the end are patched with the count; the held ones written with it
  const int32_t total = static_cast<int32_t>(d->pages.size());
  patchPageCount(d->pages, d->written, total);
  d->writeHeld(total);
  PageObserver seen;
  {
    std::lock_guard lock(observerLock);
    seen = observer();
  }
  if (seen) seen(d->title, d->pages);
}

const std::vector<std::string>& Report::pages() const {
  if (!d->held.empty()) d->writeHeld(0);   // the caller reads the files
  return d->pages;
}
int Report::pageCount() const { return static_cast<int>(d->pages.size()); }

std::vector<std::string> Report::releasePages() {
  if (!d->held.empty()) d->writeHeld(0);
  std::vector<std::string> out;
  out.swap(d->pages);
  d->written = 0;
  return out;
}

void Report::onPageReady(PageReady listener) { d->pageReady = std::move(listener); }

int Report::copies() const { return d->copies; }
void Report::setCopies(int n) { d->copies = std::max(1, n); }
const std::string& Report::title() const { return d->title; }
void Report::setTitle(std::string t) { d->title = std::move(t); }

void assignPageOfPages(const std::vector<std::string>& pages) {
  patchPageCount(pages, pages.size(), static_cast<int32_t>(pages.size()));
}

void removePages(const std::vector<std::string>& pages) {
  for (const auto& p : pages) std::remove(p.c_str());
}

}  // namespace report
