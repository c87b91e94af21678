#include "pdf/document.h"
#include "pdf/sign.h"
#include "rt/decimal.h"
#include "rt/tempfiles.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <system_error>

namespace pdf {

namespace {

using OH = QPDFObjectHandle;

std::shared_ptr<QPDF> newQpdf() {
  auto q = std::make_shared<QPDF>();
  q->setSuppressWarnings(true);
  return q;
}

OH num(double v) { return OH::newReal(v, 4, true); }
OH rectArray(const Rect& r) { return OH::newArray(OH::Rectangle(r.left, r.bottom, r.right, r.top)); }
OH colorArray(uint32_t c) {
  return OH::newArray({num(((c >> 16) & 0xFF) / 255.0), num(((c >> 8) & 0xFF) / 255.0), num((c & 0xFF) / 255.0)});
}

std::string fmtNum(double v) {
  std::string s = rt::realToChars(v, std::chars_format::fixed, 4);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

void refuseControls(const std::string& what, const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') throw Error(what + " holds a control character");
}

// A UTF-8 text as a PDF literal string in WinAnsi (Latin-1 range); other characters become '?'.
std::string winAnsiLiteral(const std::string& utf8) {
  std::string out = "(";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F), n = 2;
    else if (c >= 0xE0 && c < 0xF0) cp = '?', n = 3;
    else if (c >= 0xF0) cp = '?', n = 4;
    i += n;
    if (cp > 0xFF) cp = '?';
    if (cp == '(' || cp == ')' || cp == '\\') out += '\\';
    if (cp < 0x20 || cp >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", cp);
      out += buf;
    } else {
      out += char(cp);
    }
  }
  return out + ")";
}

// Advance widths (thousandths of the font size) of the printable ASCII characters in Helvetica.
constexpr short kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,   //  !"#$%&'()*+,-./
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,   // 0-9 :;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @A-O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // P-Z [\]^_
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // `a-o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};       // p-z {|}~

double textWidth(const std::string& font, const std::string& text, double size) {
  double w = 0;
  const bool mono = font.rfind("Courier", 0) == 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation bytes of one character
    w += mono ? 600 : (c >= 32 && c < 127 ? kHelvetica[c - 32] : 556);
  }
  if (font.rfind("Times", 0) == 0) w *= 0.9;
  return w * size / 1000.0;
}

// The new file is made exclusively under an unpredictable name: a link planted beside the target
// is never followed.
std::string tempNameBeside(const std::string& path) {
  try {
    return rt::makeFileBeside(path);
  } catch (const std::system_error& e) {
    throw Error("Cannot write " + path + ": " + e.code().message());
  }
}

struct JpegInfo {
  int width = 0, height = 0, components = 0;
};

JpegInfo readJpegInfo(const std::string& data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size(), i = 2;
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) throw Error("the image is not a JPEG file");
  while (i + 9 < n) {
    if (p[i] != 0xFF) throw Error("the JPEG file is damaged");
    unsigned char marker = p[i + 1];
    size_t len = (size_t(p[i + 2]) << 8) | p[i + 3];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {(p[i + 7] << 8) | p[i + 8], (p[i + 5] << 8) | p[i + 6], p[i + 9]};
    i += 2 + len;
  }
  throw Error("the JPEG file has no frame header");
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot open " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Affine then(const Affine& o) const {  // this first, then o
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, e * o.a + f * o.c + o.e,
            e * o.b + f * o.d + o.f};
  }
  std::string str() const {
    return fmtNum(a) + " " + fmtNum(b) + " " + fmtNum(c) + " " + fmtNum(d) + " " + fmtNum(e) + " " + fmtNum(f);
  }
};
Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
Affine rotate(double deg) {
  double r = deg * M_PI / 180.0;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}
Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

}  // namespace

std::string standardFontName(const std::string& name) {
  static const char* names[] = {"Courier-Bold",    "Courier-Oblique",      "Courier-BoldOblique",
                                "Helvetica",       "Helvetica-Bold",       "Helvetica-Oblique",
                                "Helvetica-BoldOblique", "Times-Roman",    "Times-Bold",
                                "Times-Italic",    "Times-BoldItalic",     "Symbol",
                                "ZapfDingbats"};
  char* end = nullptr;
  long n = std::strtol(name.c_str(), &end, 10);
  if (name.empty() || n == 0) {
    static const std::map<std::string, std::string> known = {
        {"Arial", "Helvetica"}, {"Courier New", "Courier"}, {"Times New Roman", "Times-Roman"}};
    auto it = known.find(name);
    return it == known.end() ? (name.empty() ? "Helvetica" : name) : it->second;
  }
  return n >= 1 && n <= 13 ? names[n - 1] : "Helvetica";  // other numbers: Arial's standard stand-in
}

struct Document::Impl {
  std::shared_ptr<QPDF> q;
  std::vector<std::shared_ptr<void>> keep;  // sources whose pages were copied in, and their bytes
  std::shared_ptr<std::string> bytes;      // backing store of a document read from memory

  void keepSource(const Impl& src) {
    keep.push_back(src.q);
    if (src.bytes) keep.push_back(src.bytes);
    keep.insert(keep.end(), src.keep.begin(), src.keep.end());
  }
  std::vector<QPDFPageObjectHelper> pages() const { return QPDFPageDocumentHelper(*q).getAllPages(); }
};

Document::Document() : d(std::make_unique<Impl>()) {
  d->q = newQpdf();
  d->q->emptyPDF();
}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

namespace {
template <class F>
void readChecked(const std::string& what, F f) {
  try {
    f();
  } catch (QPDFExc& e) {
    if (e.getErrorCode() == qpdf_e_password) throw PasswordError("The password of " + what + " is missing or wrong");
    throw Error("Cannot read " + what + ": " + e.getMessageDetail());
  } catch (std::exception& e) {
    throw Error("Cannot read " + what + ": " + e.what());
  }
}
}  // namespace

Document Document::open(const std::string& path, const std::string& password) {
  Document doc;
  doc.d->q = newQpdf();
  readChecked(path, [&] { doc.d->q->processFile(path.c_str(), password.empty() ? nullptr : password.c_str()); });
  readChecked(path, [&] { doc.d->q->getAllPages(); });
  return doc;
}

Document Document::fromMemory(const std::string& bytes, const std::string& password) {
  Document doc;
  doc.d->q = newQpdf();
  doc.d->bytes = std::make_shared<std::string>(bytes);
  readChecked("the PDF in memory", [&] {
    doc.d->q->processMemoryFile("memory", doc.d->bytes->data(), doc.d->bytes->size(),
                                password.empty() ? nullptr : password.c_str());
    doc.d->q->getAllPages();
  });
  return doc;
}

int Document::pageCount() const { return static_cast<int>(d->q->getAllPages().size()); }

int Document::resolvePage(int page) const {
  int n = pageCount();
  if (page == -1) page = n;
  if (page < 1 || page > n) throw Error("Page " + std::to_string(page) + " is outside the document");
  return page;
}

Rect Document::pageBox(int page) const {
  auto box = d->pages()[resolvePage(page) - 1].getMediaBox().getArrayAsRectangle();
  return {box.llx, box.lly, box.urx, box.ury};
}

void Document::insertPages(const Document& src, PageRange range, int before) {
  int n = src.pageCount();
  int last = range.last == -1 ? n : range.last;
  if (range.first < 1 || last < range.first || last > n)
    throw Error("The pages " + std::to_string(range.first) + " to " + std::to_string(range.last) +
                " are not in the source document");
  if (before < 0 || before > pageCount()) throw Error("The insertion point is outside the document");
  try {
    auto srcPages = src.d->pages();
    QPDFPageDocumentHelper dst(*d->q);
    auto dstPages = d->pages();
    std::vector<QPDFPageObjectHelper> copy(srcPages.begin() + range.first - 1, srcPages.begin() + last);
    for (auto& p : copy) {
      if (before == 0) dst.addPage(p, false);
      else dst.addPageAt(p, true, dstPages[before - 1]);
    }
    if (src.d->q != d->q) d->keepSource(*src.d);
  } catch (std::exception& e) {
    throw Error(std::string("Cannot insert pages: ") + e.what());
  }
}

void Document::removePages(PageRange range) {
  int n = pageCount();
  int last = range.last == -1 ? n : range.last;
  if (range.first < 1 || last < range.first || last > n) throw Error("The pages to remove are not in the document");
  auto pages = d->pages();
  QPDFPageDocumentHelper dst(*d->q);
  for (int i = range.first; i <= last; ++i) dst.removePage(pages[i - 1]);
}

Info Document::info() const {
  Info out;
  OH dict = d->q->getTrailer().getKey("/Info");
  if (!dict.isDictionary()) return out;
  auto get = [&](const char* key) {
    OH v = dict.getKey(key);
    return v.isString() ? v.getUTF8Value() : std::string();
  };
  out.title = get("/Title");
  out.subject = get("/Subject");
  out.author = get("/Author");
  out.keywords = get("/Keywords");
  out.creator = get("/Creator");
  out.producer = get("/Producer");
  return out;
}

void Document::setInfo(const Info& info) {
  OH trailer = d->q->getTrailer();
  OH dict = trailer.getKey("/Info");
  if (!dict.isDictionary()) {
    dict = d->q->makeIndirectObject(OH::newDictionary());
    trailer.replaceKey("/Info", dict);
  }
  auto set = [&](const char* key, const std::string& v) {
    if (v.empty()) dict.removeKey(key);
    else dict.replaceKey(key, OH::newUnicodeString(v));
  };
  set("/Title", info.title);
  set("/Subject", info.subject);
  set("/Author", info.author);
  set("/Keywords", info.keywords);
  set("/Creator", info.creator);
  set("/Producer", info.producer);
}

void Document::setPageLayout(PageLayout layout) {
  static const char* names[] = {"", "/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight", "/TwoPageLeft",
                                "/TwoPageRight"};
  OH root = d->q->getRoot();
  if (layout == PageLayout::Unset) root.removeKey("/PageLayout");
  else root.replaceKey("/PageLayout", OH::newName(names[int(layout)]));
}

void Document::setPageMode(PageMode mode) {
  static const char* names[] = {"", "/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen", "/UseOC",
                                "/UseAttachments"};
  OH root = d->q->getRoot();
  if (mode == PageMode::Unset) root.removeKey("/PageMode");
  else root.replaceKey("/PageMode", OH::newName(names[int(mode)]));
}

void Document::setViewerPreferences(const ViewerPreferences& p) {
  OH v = OH::newDictionary();
  v.replaceKey("/HideToolbar", OH::newBool(p.hideToolbar));
  v.replaceKey("/HideMenubar", OH::newBool(p.hideMenubar));
  v.replaceKey("/HideWindowUI", OH::newBool(p.hideWindowUI));
  v.replaceKey("/FitWindow", OH::newBool(p.fitWindow));
  v.replaceKey("/CenterWindow", OH::newBool(p.centerWindow));
  v.replaceKey("/DisplayDocTitle", OH::newBool(p.displayDocTitle));
  d->q->getRoot().replaceKey("/ViewerPreferences", v);
}

namespace {
OH destArray(const std::vector<QPDFPageObjectHelper>& pages, const Destination& dest) {
  if (dest.page < 1 || dest.page > int(pages.size()))
    throw Error("The destination page " + std::to_string(dest.page) + " is outside the document");
  OH a = OH::newArray();
  a.appendItem(pages[dest.page - 1].getObjectHandle());
  switch (dest.fit) {
    case Fit::XYZ:
      a.appendItem(OH::newName("/XYZ"));
      a.appendItem(num(dest.left));
      a.appendItem(num(dest.top));
      a.appendItem(num(dest.zoom));
      break;
    case Fit::Page: a.appendItem(OH::newName("/Fit")); break;
    case Fit::Width:
      a.appendItem(OH::newName("/FitH"));
      a.appendItem(num(dest.top));
      break;
    case Fit::Height:
      a.appendItem(OH::newName("/FitV"));
      a.appendItem(num(dest.left));
      break;
    case Fit::Rect:
      a.appendItem(OH::newName("/FitR"));
      for (double v : {dest.left, dest.bottom, dest.right, dest.top}) a.appendItem(num(v));
      break;
  }
  return a;
}
}  // namespace

void Document::setOutlines(const std::vector<Bookmark>& marks) {
  QPDF& q = *d->q;
  OH root = q.getRoot();
  if (marks.empty()) {
    root.removeKey("/Outlines");
    return;
  }
  auto pages = d->pages();
  struct Node {
    OH obj;
    std::vector<size_t> kids;
  };
  std::vector<Node> nodes(marks.size());
  std::vector<size_t> top;
  std::vector<std::pair<int, size_t>> stack;  // (level, node) of the open ancestors
  for (size_t i = 0; i < marks.size(); ++i) {
    refuseControls("A bookmark title", marks[i].title);
    OH item = q.makeIndirectObject(OH::newDictionary());
    item.replaceKey("/Title", OH::newUnicodeString(marks[i].title));
    item.replaceKey("/Dest", destArray(pages, marks[i].dest));
    nodes[i].obj = item;
    int level = std::max(1, marks[i].level);
    while (!stack.empty() && stack.back().first >= level) stack.pop_back();
    if (stack.empty()) top.push_back(i);
    else nodes[stack.back().second].kids.push_back(i);
    stack.emplace_back(level, i);
  }
  OH outlines = q.makeIndirectObject(OH::newDictionary());
  outlines.replaceKey("/Type", OH::newName("/Outlines"));
  // Links a parent to its children and returns the number of visible descendants.
  std::function<int(OH, const std::vector<size_t>&)> link = [&](OH parent, const std::vector<size_t>& kids) -> int {
    int visible = 0;
    for (size_t k = 0; k < kids.size(); ++k) {
      OH item = nodes[kids[k]].obj;
      item.replaceKey("/Parent", parent);
      if (k > 0) item.replaceKey("/Prev", nodes[kids[k - 1]].obj);
      if (k + 1 < kids.size()) item.replaceKey("/Next", nodes[kids[k + 1]].obj);
      int below = 0;
      if (!nodes[kids[k]].kids.empty()) {
        below = link(item, nodes[kids[k]].kids);
        bool open = marks[kids[k]].open;
        item.replaceKey("/Count", OH::newInteger(open ? below : -below));
        if (!open) below = 0;
      }
      visible += 1 + below;
    }
    parent.replaceKey("/First", nodes[kids.front()].obj);
    parent.replaceKey("/Last", nodes[kids.back()].obj);
    return visible;
  };
  outlines.replaceKey("/Count", OH::newInteger(link(outlines, top)));
  root.replaceKey("/Outlines", outlines);
}

std::vector<OutlineEntry> Document::outlines() const {
  std::vector<OutlineEntry> out;
  QPDFOutlineDocumentHelper helper(*d->q);
  auto pages = d->pages();
  std::function<void(std::vector<QPDFOutlineObjectHelper>, int)> walk = [&](auto items, int level) {
    for (auto& item : items) {
      OutlineEntry e{level, item.getTitle(), 0};
      OH page = item.getDestPage();
      for (size_t i = 0; i < pages.size(); ++i)
        if (page.isDictionary() && pages[i].getObjectHandle().getObjGen() == page.getObjGen()) e.page = int(i) + 1;
      out.push_back(e);
      walk(item.getKids(), level + 1);
    }
  };
  walk(helper.getTopLevelOutlines(), 1);
  return out;
}

namespace {
OH newAnnotation(const std::vector<QPDFPageObjectHelper>& pages, int page, const char* subtype, const Rect& r,
                 const AnnotationStyle& s, QPDF& q) {
  if (r.right < r.left || r.top < r.bottom) throw Error("The annotation's rectangle is upside down");
  OH a = q.makeIndirectObject(OH::newDictionary());
  a.replaceKey("/Type", OH::newName("/Annot"));
  a.replaceKey("/Subtype", OH::newName(subtype));
  a.replaceKey("/Rect", rectArray(r));
  a.replaceKey("/P", pages[page - 1].getObjectHandle());
  a.replaceKey("/C", colorArray(s.color));
  a.replaceKey("/CA", num(std::clamp(s.opacity, 0.0, 1.0)));
  a.replaceKey("/F", OH::newInteger(s.flags));
  OH bs = OH::newDictionary();
  bs.replaceKey("/W", num(s.borderWidth));
  if (!s.dash.empty()) {
    bs.replaceKey("/S", OH::newName("/D"));
    OH dash = OH::newArray();
    for (double v : s.dash) dash.appendItem(num(v));
    bs.replaceKey("/D", dash);
  } else {
    bs.replaceKey("/S", OH::newName("/S"));
  }
  a.replaceKey("/BS", bs);
  a.replaceKey("/M", OH::newString(QUtil::qpdf_time_to_pdf_time(QUtil::get_current_qpdf_time())));
  OH page_ = pages[page - 1].getObjectHandle();
  OH annots = page_.getKey("/Annots");
  if (!annots.isArray()) {
    annots = OH::newArray();
    page_.replaceKey("/Annots", annots);
  }
  annots.appendItem(a);
  return a;
}

void setTexts(OH a, const std::string& title, const std::string& contents) {
  if (!title.empty()) a.replaceKey("/T", OH::newUnicodeString(title));
  if (!contents.empty()) a.replaceKey("/Contents", OH::newUnicodeString(contents));
}
}  // namespace

void Document::add(const TextAnnotation& t, const AnnotationStyle& s) {
  int page = resolvePage(t.page);
  OH a = newAnnotation(d->pages(), page, "/Text", t.rect, s, *d->q);
  setTexts(a, t.title, t.contents);
  a.replaceKey("/Name", OH::newName("/" + (t.icon.empty() ? std::string("Note") : t.icon)));
  a.replaceKey("/Open", OH::newBool(t.open));
}

void Document::add(const LinkAnnotation& l, const AnnotationStyle& s) {
  int page = resolvePage(l.page);
  if (l.url.empty()) throw Error("A link needs an address");
  refuseControls("A link address", l.url);
  OH a = newAnnotation(d->pages(), page, "/Link", l.rect, s, *d->q);
  OH action = OH::newDictionary();
  action.replaceKey("/S", OH::newName("/URI"));
  action.replaceKey("/URI", OH::newString(l.url));
  a.replaceKey("/A", action);
}

void Document::add(const LineAnnotation& l, const AnnotationStyle& s) {
  int page = resolvePage(l.page);
  OH a = newAnnotation(d->pages(), page, "/Line", l.rect, s, *d->q);
  a.replaceKey("/L", OH::newArray({num(l.x1), num(l.y1), num(l.x2), num(l.y2)}));
  a.replaceKey("/LE", OH::newArray({OH::newName("/" + l.startStyle), OH::newName("/" + l.endStyle)}));
  if (l.interior) a.replaceKey("/IC", colorArray(*l.interior));
  setTexts(a, l.title, l.contents);
}

void Document::add(const LaunchAnnotation& l, const AnnotationStyle& s) {
  int page = resolvePage(l.page);
  if (l.file.empty()) throw Error("A launch action needs a file");
  refuseControls("A launch file name", l.file);
  refuseControls("Launch parameters", l.parameters);
  OH a = newAnnotation(d->pages(), page, "/Link", l.rect, s, *d->q);
  OH action = OH::newDictionary();
  action.replaceKey("/S", OH::newName("/Launch"));
  action.replaceKey("/F", OH::newUnicodeString(l.file));
  OH win = OH::newDictionary();
  win.replaceKey("/F", OH::newString(l.file));
  if (!l.parameters.empty()) win.replaceKey("/P", OH::newString(l.parameters));
  win.replaceKey("/O", OH::newString(l.operation));
  action.replaceKey("/Win", win);
  a.replaceKey("/A", action);
}

void Document::add(const GotoAnnotation& g, const AnnotationStyle& s) {
  int page = resolvePage(g.page);
  auto pages = d->pages();
  OH a = newAnnotation(pages, page, "/Link", g.rect, s, *d->q);
  OH action = OH::newDictionary();
  action.replaceKey("/S", OH::newName("/GoTo"));
  Destination dest = g.dest;
  if (dest.page == -1) dest.page = pageCount();
  action.replaceKey("/D", destArray(pages, dest));
  a.replaceKey("/A", action);
}

void Document::add(const ThreeDAnnotation& t, const AnnotationStyle& s) {
  int page = resolvePage(t.page);
  if (t.data.empty()) throw Error("The 3D annotation has no 3D data");
  if (!t.cameraToWorld.empty() && t.cameraToWorld.size() != 12) throw Error("The 3D camera matrix needs 12 numbers");
  OH a = newAnnotation(d->pages(), page, "/3D", t.rect, s, *d->q);
  OH stream = d->q->newStream(t.data);
  stream.getDict().replaceKey("/Type", OH::newName("/3D"));
  stream.getDict().replaceKey("/Subtype", OH::newName("/" + t.subtype));
  a.replaceKey("/3DD", stream);
  OH view = OH::newDictionary();
  view.replaceKey("/Type", OH::newName("/3DView"));
  view.replaceKey("/XN", OH::newUnicodeString("Default"));
  if (!t.cameraToWorld.empty()) {
    view.replaceKey("/MS", OH::newName("/M"));
    OH m = OH::newArray();
    for (double v : t.cameraToWorld) m.appendItem(num(v));
    view.replaceKey("/C2W", m);
    view.replaceKey("/CO", num(t.centerOfOrbit));
  }
  OH proj = OH::newDictionary();
  proj.replaceKey("/Subtype", OH::newName("/P"));
  proj.replaceKey("/FOV", num(t.fieldOfView));
  view.replaceKey("/P", proj);
  if (t.background) {
    OH bg = OH::newDictionary();
    bg.replaceKey("/Type", OH::newName("/3DBG"));
    bg.replaceKey("/C", colorArray(*t.background));
    view.replaceKey("/BG", bg);
  }
  a.replaceKey("/3DV", view);
  setTexts(a, t.title, "");
}

std::vector<std::string> Document::annotationKinds(int page) const {
  std::vector<std::string> out;
  OH annots = d->pages()[resolvePage(page) - 1].getObjectHandle().getKey("/Annots");
  if (!annots.isArray()) return out;
  for (auto& a : annots.aitems()) {
    std::string kind = a.getKey("/Subtype").isName() ? a.getKey("/Subtype").getName().substr(1) : "";
    OH action = a.getKey("/A");
    if (kind == "Link" && action.isDictionary() && action.getKey("/S").isName())
      kind += ":" + action.getKey("/S").getName().substr(1);
    out.push_back(kind);
  }
  return out;
}

namespace {
// Names a resource of the given category on the page and returns the name (with its slash).
std::string addResource(QPDFPageObjectHelper& page, const char* category, OH value, const std::string& prefix) {
  OH res = page.getAttribute("/Resources", true);
  if (!res.isDictionary()) {
    res = OH::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", res);
  }
  int suffix = 0;
  std::string name = res.getUniqueResourceName("/" + prefix, suffix);
  OH cat = res.getKey(category);
  if (!cat.isDictionary()) {
    cat = OH::newDictionary();
    res.replaceKey(category, cat);
  } else if (cat.isIndirect()) {
    cat = cat.shallowCopy();  // leave other pages' shared resources unchanged
    res.replaceKey(category, cat);
  }
  cat.replaceKey(name, value);
  return name;
}

// Position of the centre of a w×h box aligned on the page.
void alignedCentre(const Rect& box, double w, double h, Align align, double& cx, double& cy) {
  const double margin = 18;
  double l = box.left + margin + w / 2, r = box.right - margin - w / 2;
  double b = box.bottom + margin + h / 2, t = box.top - margin - h / 2;
  cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
  switch (align) {
    case Align::Center: break;
    case Align::TopLeft: cx = l, cy = t; break;
    case Align::Top: cy = t; break;
    case Align::TopRight: cx = r, cy = t; break;
    case Align::Left: cx = l; break;
    case Align::Right: cx = r; break;
    case Align::BottomLeft: cx = l, cy = b; break;
    case Align::Bottom: cy = b; break;
    case Align::BottomRight: cx = r, cy = b; break;
  }
}

void addContent(QPDF& q, QPDFPageObjectHelper& page, const std::string& content, bool behind) {
  if (behind) {
    page.addPageContents(q.newStream("q\n" + content + "\nQ\n"), true);
  } else {
    page.addPageContents(q.newStream("q\n"), true);
    page.addPageContents(q.newStream("\nQ\nq\n" + content + "\nQ\n"), false);
  }
}

std::vector<int> targetPages(const std::vector<int>& wanted, int count) {
  std::vector<int> out;
  if (wanted.empty())
    for (int i = 1; i <= count; ++i) out.push_back(i);
  for (int p : wanted) {
    int page = p == -1 ? count : p;
    if (page < 1 || page > count) throw Error("The watermark page " + std::to_string(p) + " is outside the document");
    out.push_back(page);
  }
  return out;
}

OH opacityState(double opacity) {
  OH gs = OH::newDictionary();
  gs.replaceKey("/Type", OH::newName("/ExtGState"));
  gs.replaceKey("/ca", num(std::clamp(opacity, 0.0, 1.0)));
  gs.replaceKey("/CA", num(std::clamp(opacity, 0.0, 1.0)));
  return gs;
}
}  // namespace

void Document::addWatermark(const TextWatermark& w) {
  if (w.text.empty()) throw Error("The watermark has no text");
  if (w.size <= 0) throw Error("The watermark's font size must be above 0");
  refuseControls("The watermark text", w.text);
  const std::string base = standardFontName(w.font);
  OH font = d->q->makeIndirectObject(OH::newDictionary());
  font.replaceKey("/Type", OH::newName("/Font"));
  font.replaceKey("/Subtype", OH::newName("/Type1"));
  font.replaceKey("/BaseFont", OH::newName("/" + base));
  if (base != "Symbol" && base != "ZapfDingbats") font.replaceKey("/Encoding", OH::newName("/WinAnsiEncoding"));
  OH gs = d->q->makeIndirectObject(opacityState(w.place.opacity));
  double tw = textWidth(base, w.text, w.size), th = w.size * 0.7;
  if (w.textMode > 7) throw Error("The watermark text mode " + std::to_string(w.textMode) + " is not one of 0 to 7");
  const int mode = w.textMode >= 0 ? w.textMode : w.outline ? 1 : 0;
  auto pages = d->pages();
  for (int p : targetPages(w.place.pages, int(pages.size()))) {
    auto& page = pages[p - 1];
    auto mb = page.getMediaBox().getArrayAsRectangle();
    double cx, cy;
    alignedCentre({mb.llx, mb.lly, mb.urx, mb.ury}, tw, th, w.place.align, cx, cy);
    Affine m = translate(-tw / 2, -th / 2).then(rotate(w.place.angle)).then(translate(cx + w.place.xOffset, cy + w.place.yOffset));
    std::string f = addResource(page, "/Font", font, "TwkWmF");
    std::string g = addResource(page, "/ExtGState", gs, "TwkWmG");
    uint32_t c = w.color;
    std::string rgb = fmtNum(((c >> 16) & 0xFF) / 255.0) + " " + fmtNum(((c >> 8) & 0xFF) / 255.0) + " " +
                      fmtNum((c & 0xFF) / 255.0);
    std::string s = g + " gs\n" + rgb + " rg " + rgb + " RG " + fmtNum(w.lineWidth) + " w\nBT " + f + " " +
                    fmtNum(w.size) + " Tf " + std::to_string(mode) + " Tr " + m.str() + " Tm " +
                    winAnsiLiteral(w.text) + " Tj ET";
    addContent(*d->q, page, s, w.place.behind);
  }
}

void Document::addWatermark(const ImageWatermark& w) {
  if (w.file.empty()) throw Error("The watermark has no image file");
  OH xobj;
  double natW = 0, natH = 0;
  const std::string data = readWhole(w.file);
  if (data.rfind("%PDF", 0) == 0) {
    Document src = Document::fromMemory(data);
    int pg = w.imagePage < 1 ? 1 : w.imagePage;
    if (pg > src.pageCount()) throw Error("The watermark file has no page " + std::to_string(pg));
    auto srcPage = src.d->pages()[pg - 1];
    OH form = srcPage.getFormXObjectForPage();
    xobj = d->q->copyForeignObject(form);
    d->keepSource(*src.d);
    auto bbox = form.getDict().getKey("/BBox").getArrayAsRectangle();
    natW = bbox.urx - bbox.llx, natH = bbox.ury - bbox.lly;
    // the form's own box starts at its lower-left corner; move it to the origin
    xobj.getDict().replaceKey("/Matrix", OH::newArray(OH::Matrix(1, 0, 0, 1, -bbox.llx, -bbox.lly)));
  } else {
    JpegInfo info = readJpegInfo(data);
    xobj = d->q->newStream();
    xobj.replaceStreamData(data, OH::newName("/DCTDecode"), OH::newNull());
    OH dict = xobj.getDict();
    dict.replaceKey("/Type", OH::newName("/XObject"));
    dict.replaceKey("/Subtype", OH::newName("/Image"));
    dict.replaceKey("/Width", OH::newInteger(info.width));
    dict.replaceKey("/Height", OH::newInteger(info.height));
    dict.replaceKey("/BitsPerComponent", OH::newInteger(8));
    dict.replaceKey("/ColorSpace", OH::newName(info.components == 1 ? "/DeviceGray"
                                               : info.components == 4 ? "/DeviceCMYK"
                                                                       : "/DeviceRGB"));
    natW = info.width * 0.75, natH = info.height * 0.75;  // 96 dots per inch
  }
  if (natW <= 0 || natH <= 0) throw Error("The watermark image has no size");
  double ww = w.width > 0 ? w.width : natW, hh = w.height > 0 ? w.height : natH;
  if (w.keepAspect && (w.width > 0) != (w.height > 0)) {
    if (w.width > 0) hh = natH * ww / natW;
    else ww = natW * hh / natH;
  } else if (w.keepAspect && w.width > 0 && w.height > 0) {
    double k = std::min(w.width / natW, w.height / natH);
    ww = natW * k, hh = natH * k;
  }
  const bool isForm = data.rfind("%PDF", 0) == 0;
  Affine unit = isForm ? scale(ww / natW, hh / natH) : scale(ww, hh);
  OH gs = d->q->makeIndirectObject(opacityState(w.place.opacity));
  auto pages = d->pages();
  for (int p : targetPages(w.place.pages, int(pages.size()))) {
    auto& page = pages[p - 1];
    auto mb = page.getMediaBox().getArrayAsRectangle();
    double cx, cy;
    alignedCentre({mb.llx, mb.lly, mb.urx, mb.ury}, ww, hh, w.place.align, cx, cy);
    Affine m = unit.then(translate(-ww / 2, -hh / 2))
                   .then(rotate(w.place.angle))
                   .then(translate(cx + w.place.xOffset, cy + w.place.yOffset));
    std::string x = addResource(page, "/XObject", xobj, "TwkWmI");
    std::string g = addResource(page, "/ExtGState", gs, "TwkWmG");
    addContent(*d->q, page, g + " gs " + m.str() + " cm " + x + " Do", w.place.behind);
  }
}

void Document::overlay(const Document& ov, OverlayPattern pattern, Align align) {
  int n = pageCount(), m = ov.pageCount();
  if (n < 1) throw Error("The document has no pages to overlay");
  if (m < 1) throw Error("The overlay has no pages");
  if (int(pattern) < 0 || int(pattern) > 2) throw Error("Unknown overlay pattern");
  if (m >= n) pattern = OverlayPattern::PageForPage;
  auto pages = d->pages();
  auto ovPages = ov.d->pages();
  std::map<int, OH> forms;
  try {
    for (int i = 1; i <= n; ++i) {
      int j = pattern == OverlayPattern::PageForPage ? i
              : pattern == OverlayPattern::RepeatLast ? std::min(i, m)
                                                       : (i - 1) % m + 1;
      if (j > m) break;
      auto it = forms.find(j);
      if (it == forms.end()) it = forms.emplace(j, d->q->copyForeignObject(ovPages[j - 1].getFormXObjectForPage())).first;
      auto& page = pages[i - 1];
      std::string name = addResource(page, "/XObject", it->second, "TwkOv");
      const auto box = page.getTrimBox().getArrayAsRectangle();
      const auto from = ovPages[j - 1].getTrimBox().getArrayAsRectangle();
      const double W = box.urx - box.llx, H = box.ury - box.lly;
      const double w = from.urx - from.llx, h = from.ury - from.lly;
      const double scale = w > 0 && h > 0 ? std::min({1.0, W / w, H / h}) : 1.0;
      const double sw = w * scale, sh = h * scale;
      const bool left = align == Align::TopLeft || align == Align::Left || align == Align::BottomLeft;
      const bool right = align == Align::TopRight || align == Align::Right || align == Align::BottomRight;
      const bool top = align == Align::TopLeft || align == Align::Top || align == Align::TopRight;
      const bool bottom = align == Align::BottomLeft || align == Align::Bottom || align == Align::BottomRight;
      const double x = left ? box.llx : right ? box.urx - sw : box.llx + (W - sw) / 2;
      const double y = bottom ? box.lly : top ? box.ury - sh : box.lly + (H - sh) / 2;
      std::string content =
          page.placeFormXObject(it->second, name, QPDFObjectHandle::Rectangle(x, y, x + sw, y + sh));
      addContent(*d->q, page, content, false);
    }
    d->keepSource(*ov.d);
  } catch (Error&) {
    throw;
  } catch (std::exception& e) {
    throw Error(std::string("Cannot place the overlay: ") + e.what());
  }
}

int Document::recodePictures(const std::function<std::optional<std::string>(const Picture&)>& recode) {
  int replaced = 0;
  std::set<QPDFObjGen> seen;
  // The pictures of a set of resources, and of the forms drawn with them.
  std::function<void(OH)> walk = [&](OH resources) {
    if (!resources.isDictionary()) return;
    OH xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys()) {
      OH x = xobjects.getKey(key);
      if (!x.isStream() || (x.isIndirect() && !seen.insert(x.getObjGen()).second)) continue;
      OH dict = x.getDict();
      if (dict.getKey("/Subtype").isNameAndEquals("/Form")) {
        walk(dict.getKey("/Resources"));
        continue;
      }
      if (!dict.getKey("/Subtype").isNameAndEquals("/Image")) continue;
      OH cs = dict.getKey("/ColorSpace");
      const int components = cs.isNameAndEquals("/DeviceRGB") ? 3 : cs.isNameAndEquals("/DeviceGray") ? 1 : 0;
      OH bpc = dict.getKey("/BitsPerComponent"), w = dict.getKey("/Width"), h = dict.getKey("/Height");
      if (!components || !bpc.isInteger() || bpc.getIntValue() != 8 || !w.isInteger() || !h.isInteger() ||
          dict.hasKey("/SMask") || dict.hasKey("/Mask") || dict.hasKey("/Decode") ||
          dict.getKey("/ImageMask").isBool())
        continue;
      Picture pic;
      pic.width = int(w.getIntValue());
      pic.height = int(h.getIntValue());
      pic.components = components;
      try {
        auto data = x.getStreamData(qpdf_dl_all);
        pic.pixels.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      } catch (std::exception&) {
        continue;  // a picture the PDF layer cannot decode is kept as it is
      }
      if (pic.width <= 0 || pic.height <= 0 ||
          pic.pixels.size() != size_t(pic.width) * size_t(pic.height) * size_t(components))
        continue;
      const std::optional<std::string> jpeg = recode(pic);
      if (!jpeg || jpeg->empty() || jpeg->size() >= x.getRawStreamData()->getSize()) continue;
      x.replaceStreamData(*jpeg, OH::newName("/DCTDecode"), OH::newNull());
      ++replaced;
    }
  };
  for (auto& page : d->pages()) walk(page.getAttribute("/Resources", false));
  return replaced;
}

void Document::removeNamedDestinations() {
  OH root = d->q->getRoot();
  root.removeKey("/Dests");
  OH names = root.getKey("/Names");
  if (names.isDictionary()) names.removeKey("/Dests");
}

namespace {
// A trailer read from a damaged file may lack /Size; the writer fills it in only when the key exists.
void ensureTrailerSize(QPDF& q) {
  OH trailer = q.getTrailer();
  if (trailer.isDictionary() && !trailer.hasKey("/Size")) trailer.replaceKey("/Size", OH::newInteger(0));
}

void configure(QPDFWriter& w, const WriteOptions& o) {
  w.setObjectStreamMode(o.objectStreams ? qpdf_o_generate : qpdf_o_disable);
  w.setCompressStreams(o.compress);
  w.setStreamDataMode(o.compress ? qpdf_s_compress : qpdf_s_uncompress);  // uncompressed: every stream written plain
  if (!o.minimumVersion.empty()) w.setMinimumPDFVersion(o.minimumVersion);
  if (o.encryption == Encryption::None) return;
  if (o.userPassword.size() > 127 || o.ownerPassword.size() > 127) throw Error("A PDF password is too long");
  std::string owner = o.ownerPassword;
  if (owner.empty()) {
    // Without an owner password anyone could lift the permissions; use one nobody knows.
    std::random_device rd;
    for (int i = 0; i < 32; ++i) owner += char('a' + rd() % 26);
  }
  const Permissions& p = o.permissions;
  auto print = !p.print ? qpdf_r3p_none : p.printHighQuality ? qpdf_r3p_full : qpdf_r3p_low;
  if (o.encryption == Encryption::Aes128)
    w.setR4EncryptionParametersInsecure(o.userPassword.c_str(), owner.c_str(), p.accessibility, p.extract, p.assemble,
                                        p.annotate, p.fillForms, p.modify, print, true, true);
  else
    w.setR6EncryptionParameters(o.userPassword.c_str(), owner.c_str(), p.accessibility, p.extract, p.assemble,
                                p.annotate, p.fillForms, p.modify, print, true);
}
}  // namespace

void Document::write(const std::string& path, const WriteOptions& opts) const {
  if (path.empty()) throw Error("No PDF file name was given");
  const std::string tmp = tempNameBeside(path);
  try {
    ensureTrailerSize(*d->q);
    QPDFWriter w(*d->q, tmp.c_str());
    configure(w, opts);
    w.write();
  } catch (Error&) {
    std::remove(tmp.c_str());
    throw;
  } catch (std::exception& e) {
    std::remove(tmp.c_str());
    throw Error("Cannot write " + path + ": " + e.what());
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw Error("Cannot write " + path + ": " + ec.message());
  }
}

std::string Document::writeToMemory(const WriteOptions& opts) const {
  try {
    ensureTrailerSize(*d->q);
    QPDFWriter w(*d->q);
    w.setOutputMemory();
    configure(w, opts);
    w.write();
    auto buf = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
  } catch (Error&) {
    throw;
  } catch (std::exception& e) {
    throw Error(std::string("Cannot write the PDF: ") + e.what());
  }
}

namespace {

// Stand-in numbers for the byte ranges, replaced in place once the file's layout is known.
constexpr std::string_view kRangeMark = "9999999999 9999999999 9999999999";

std::string pdfDate(std::time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// The look of a visible signature: a thin frame with who signed, when and why.
OH signatureAppearance(QPDF& q, const Rect& r, const std::vector<std::string>& lines) {
  const double w = r.right - r.left, h = r.top - r.bottom;
  double size = std::min(10.0, h / (1.3 * double(lines.size()) + 0.6));
  for (const auto& line : lines)  // the longest line fits the width
    if (double lw = textWidth("Helvetica", line, size); lw > w - 6) size *= (w - 6) / lw;
  size = std::max(size, 3.0);
  std::string content = "q 0.5 w 0 0 0 RG 0.25 0.25 " + fmtNum(w - 0.5) + " " + fmtNum(h - 0.5) +
                        " re S Q\nq 0 0 " + fmtNum(w) + " " + fmtNum(h) + " re W n BT /F1 " + fmtNum(size) +
                        " Tf 0 g\n";
  double y = h - size * 1.2;
  for (const auto& line : lines) {
    content += "1 0 0 1 3 " + fmtNum(y) + " Tm " + winAnsiLiteral(line) + " Tj\n";
    y -= size * 1.3;
  }
  content += "ET Q\n";
  OH font = OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  OH res = OH::newDictionary();
  res.replaceKey("/Font", OH::newDictionary({{"/F1", font}}));
  OH ap = OH::newStream(&q, content);
  OH dict = ap.getDict();
  dict.replaceKey("/Type", OH::newName("/XObject"));
  dict.replaceKey("/Subtype", OH::newName("/Form"));
  dict.replaceKey("/BBox", OH::newArray(OH::Rectangle(0, 0, w, h)));
  dict.replaceKey("/Resources", res);
  return ap;
}

// A field name not yet used by the document's form.
std::string freeFieldName(OH fields) {
  std::vector<std::string> used;
  for (auto& f : fields.aitems())
    if (f.isDictionary() && f.getKey("/T").isString()) used.push_back(f.getKey("/T").getUTF8Value());
  for (int n = 1;; ++n) {
    std::string name = "Signature" + std::to_string(n);
    if (std::find(used.begin(), used.end(), name) == used.end()) return name;
  }
}

void writeFileReplacing(const std::string& path, const std::string& bytes) {
  const std::string tmp = tempNameBeside(path);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      throw Error("Cannot write " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw Error("Cannot write " + path + ": " + ec.message());
  }
}

}  // namespace

void Document::writeSigned(const std::string& path, const Signer& signer, const Signature& sig,
                           const WriteOptions& opts) {
  if (path.empty()) throw Error("No PDF file name was given");
  const int page = resolvePage(sig.page);
  Rect r = sig.rect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.bottom > r.top) std::swap(r.bottom, r.top);
  const bool visible = r.right - r.left >= 1 && r.top - r.bottom >= 1;
  for (const auto* t : {&sig.reason, &sig.location, &sig.contactInfo}) refuseControls("A signature text", *t);

  QPDF& q = *d->q;
  const std::time_t now = std::time(nullptr);
  const size_t room = signer.signatureRoom();
  const std::string name = signer.commonName();

  OH value = q.makeIndirectObject(OH::newDictionary());
  value.replaceKey("/Type", OH::newName("/Sig"));
  value.replaceKey("/Filter", OH::newName("/Adobe.PPKLite"));
  value.replaceKey("/SubFilter", OH::newName("/adbe.pkcs7.detached"));
  value.replaceKey("/ByteRange", OH::parse("[0 " + std::string(kRangeMark) + "]"));
  value.replaceKey("/Contents", OH::newString(std::string(room, '\0')));
  value.replaceKey("/M", OH::newString(pdfDate(now, "D:%Y%m%d%H%M%SZ")));
  if (!name.empty()) value.replaceKey("/Name", OH::newUnicodeString(name));
  if (!sig.reason.empty()) value.replaceKey("/Reason", OH::newUnicodeString(sig.reason));
  if (!sig.location.empty()) value.replaceKey("/Location", OH::newUnicodeString(sig.location));
  if (!sig.contactInfo.empty()) value.replaceKey("/ContactInfo", OH::newUnicodeString(sig.contactInfo));

  OH root = q.getRoot();
  OH form = root.getKey("/AcroForm");
  if (!form.isDictionary()) {
    form = q.makeIndirectObject(OH::newDictionary());
    root.replaceKey("/AcroForm", form);
  }
  OH fields = form.getKey("/Fields");
  if (!fields.isArray()) {
    fields = OH::newArray();
    form.replaceKey("/Fields", fields);
  }
  form.replaceKey("/SigFlags", OH::newInteger(3));  // signed; changes only by appending

  QPDFPageObjectHelper pg = d->pages()[size_t(page - 1)];
  OH field = q.makeIndirectObject(OH::newDictionary());
  field.replaceKey("/FT", OH::newName("/Sig"));
  field.replaceKey("/T", OH::newUnicodeString(freeFieldName(fields)));
  field.replaceKey("/V", value);
  field.replaceKey("/Type", OH::newName("/Annot"));
  field.replaceKey("/Subtype", OH::newName("/Widget"));
  field.replaceKey("/Rect", rectArray(visible ? r : Rect{}));
  field.replaceKey("/F", OH::newInteger(132));  // printed, locked
  field.replaceKey("/P", pg.getObjectHandle());
  if (visible) {
    std::vector<std::string> lines{"Digitally signed by " + (name.empty() ? std::string("?") : name),
                                   "Date: " + pdfDate(now, "%Y.%m.%d %H:%M:%S UTC")};
    if (!sig.reason.empty()) lines.push_back("Reason: " + sig.reason);
    if (!sig.location.empty()) lines.push_back("Location: " + sig.location);
    field.replaceKey("/AP", OH::newDictionary({{"/N", q.makeIndirectObject(signatureAppearance(q, r, lines))}}));
  }
  fields.appendItem(field);
  OH annots = pg.getObjectHandle().getKey("/Annots");
  if (!annots.isArray()) {
    annots = OH::newArray();
    pg.getObjectHandle().replaceKey("/Annots", annots);
  }
  annots.appendItem(field);

  // Written whole without object streams, so that the signature dictionary lies in the file as it
  // was made; the byte ranges and the signature then go into their places.
  WriteOptions o = opts;
  o.objectStreams = false;
  std::string bytes = writeToMemory(o);
  const std::string hole = "<" + std::string(2 * room, '0') + ">";
  const size_t a = bytes.find(hole);
  const size_t mark = a == std::string::npos ? a : bytes.rfind(kRangeMark, a);  // same dictionary
  if (a == std::string::npos || bytes.find(hole, a + 1) != std::string::npos || mark == std::string::npos)
    throw Error("Cannot place the signature in " + path);
  const size_t b = a + hole.size();
  const size_t open = bytes.rfind('[', mark), close = bytes.find(']', mark);
  std::string ranges = "0 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(bytes.size() - b);
  if (open == std::string::npos || close == std::string::npos || ranges.size() > close - open - 1)
    throw Error("Cannot place the signature in " + path);
  ranges.resize(close - open - 1, ' ');
  bytes.replace(open + 1, ranges.size(), ranges);

  const std::string der = signer.sign(bytes.substr(0, a) + bytes.substr(b));
  if (der.size() > room) throw Error("The signature is larger than the room kept for it");
  static const char* hex = "0123456789ABCDEF";
  for (size_t i = 0; i < der.size(); ++i) {
    bytes[a + 1 + 2 * i] = hex[static_cast<unsigned char>(der[i]) >> 4];
    bytes[a + 2 + 2 * i] = hex[static_cast<unsigned char>(der[i]) & 15];
  }
  writeFileReplacing(path, bytes);
}

void merge(const std::vector<std::string>& files, const std::string& out, const WriteOptions& opts) {
  if (files.empty()) throw Error("No files to merge");
  Document acc;
  for (const auto& f : files) acc.insertPages(Document::open(f));
  acc.write(out, opts);
}

void split(const std::string& path, const std::vector<PageRange>& ranges, const std::vector<std::string>& outputs,
           const WriteOptions& opts) {
  if (ranges.size() != outputs.size()) throw Error("Each page range needs its own output file");
  Document src = Document::open(path);
  for (size_t i = 0; i < ranges.size(); ++i) {
    Document part;
    part.insertPages(src, ranges[i]);
    part.write(outputs[i], opts);
  }
}

}  // namespace pdf
