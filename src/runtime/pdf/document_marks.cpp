// Annotations, watermarks, overlays and pictures of a PDF document.
#include "pdf/document_impl.h"

namespace pdf {

using namespace detail;

namespace {
// Makes the entries that every annotation kind shares and hangs the result on the page. The
// returned handle refers to that same object, so callers go on adding their own keys to it. `page`
// must already be resolved to 1..pages.size(), as it is used as an index unchecked.
OH newAnnotation(const std::vector<QPDFPageObjectHelper>& pages, int page, const char* subtype, const Rect& r,
                 const AnnotationStyle& s, QPDF& q) {
  // Only a reversed rectangle is refused; one of zero width or height passes.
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
  // Style /D is dashed and takes its lengths from the /D array: {3, 2} draws 3 points and skips 2.
  // Without lengths the style is /S, solid.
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
  // A page without annotations has no array yet. An existing one is extended in place, which keeps
  // the earlier annotations and their order.
  if (!annots.isArray()) {
    annots = OH::newArray();
    page_.replaceKey("/Annots", annots);
  }
  annots.appendItem(a);
  return a;
}

// Empty texts leave their key out instead of storing an empty string. The others go in as PDF text
// strings, so UTF-8 input keeps its characters.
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
  // Checked before newAnnotation, which already puts the annotation on the page: a throw after it
  // would leave a link there without an action.
  refuseControls("A link address", l.url);
  OH a = newAnnotation(d->pages(), page, "/Link", l.rect, s, *d->q);
  OH action = OH::newDictionary();
  action.replaceKey("/S", OH::newName("/URI"));
  // The address is stored byte for byte. A Unicode text string could turn it into UTF-16, which is
  // not valid for a URI.
  action.replaceKey("/URI", OH::newString(l.url));
  a.replaceKey("/A", action);
}

void Document::add(const LineAnnotation& l, const AnnotationStyle& s) {
  int page = resolvePage(l.page);
  OH a = newAnnotation(d->pages(), page, "/Line", l.rect, s, *d->q);
  // The end points are page coordinates of their own, not relative to the rectangle, and nothing
  // here checks that they lie inside it.
  a.replaceKey("/L", OH::newArray({num(l.x1), num(l.y1), num(l.x2), num(l.y2)}));
  a.replaceKey("/LE", OH::newArray({OH::newName("/" + l.startStyle), OH::newName("/" + l.endStyle)}));
  // The interior colour fills closed line endings, such as arrowheads; without the key they stay
  // unfilled.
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
  // The file is named twice: in the action's general /F and again in /Win, the Windows form, which
  // is the one that carries the parameters and the operation.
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
  // destArray accepts only real page numbers, so -1 is turned into the last page on a copy of the
  // destination: in a 12-page document it becomes 12.
  if (dest.page == -1) dest.page = pageCount();
  action.replaceKey("/D", destArray(pages, dest));
  a.replaceKey("/A", action);
}

void Document::add(const ThreeDAnnotation& t, const AnnotationStyle& s) {
  int page = resolvePage(t.page);
  if (t.data.empty()) throw Error("The 3D annotation has no 3D data");
  // The 12 numbers are a 3 by 3 rotation followed by a translation; any other count could not be
  // read as a camera position.
  if (!t.cameraToWorld.empty() && t.cameraToWorld.size() != 12) throw Error("The 3D camera matrix needs 12 numbers");
  OH a = newAnnotation(d->pages(), page, "/3D", t.rect, s, *d->q);
  // The model is stored as a stream in the document itself, so the annotation does not depend on
  // an outside file.
  OH stream = d->q->newStream(t.data);
  stream.getDict().replaceKey("/Type", OH::newName("/3D"));
  stream.getDict().replaceKey("/Subtype", OH::newName("/" + t.subtype));
  a.replaceKey("/3DD", stream);
  OH view = OH::newDictionary();
  view.replaceKey("/Type", OH::newName("/3DView"));
  view.replaceKey("/XN", OH::newUnicodeString("Default"));
  // The matrix, its /MS marker and the centre of orbit go in together or not at all; without a
  // matrix the view names no camera position, and centerOfOrbit has no effect.
  if (!t.cameraToWorld.empty()) {
    view.replaceKey("/MS", OH::newName("/M"));
    OH m = OH::newArray();
    for (double v : t.cameraToWorld) m.appendItem(num(v));
    view.replaceKey("/C2W", m);
    view.replaceKey("/CO", num(t.centerOfOrbit));
  }
  // /P selects perspective projection, which is what gives the field of view, in degrees, its
  // meaning.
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

// Links get their action type added, since web, launch and page links all share the subtype Link:
// they read back as "Link:URI", "Link:Launch" and "Link:GoTo". An annotation without a subtype
// yields an empty string, so positions still match the page's list.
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
  // Passing true gives the page its own copy when the resources are inherited or shared, so the
  // new name does not turn up on other pages.
  OH res = page.getAttribute("/Resources", true);
  if (!res.isDictionary()) {
    res = OH::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", res);
  }
  int suffix = 0;
  // The name gets a number not yet used in the page's resources, so a second watermark on a page
  // does not replace the first one's font or state: /TwkWmF0 is followed by /TwkWmF1.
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

// Adds drawing operators before or after the page's own. Either way they are wrapped in q and Q,
// so that their colours, opacity and matrix do not leak into whatever is drawn next.
void addContent(QPDF& q, QPDFPageObjectHelper& page, const std::string& content, bool behind) {
  if (behind) {
    // Being first in the content, the drawing is covered by whatever the page paints later.
    page.addPageContents(q.newStream("q\n" + content + "\nQ\n"), true);
  } else {
    // The page's old content may leave a changed matrix or colour behind. A q before it and a Q
    // after it bring back the initial state, so the new drawing is placed in plain page
    // coordinates. Leaving out either half would unbalance the stack.
    page.addPageContents(q.newStream("q\n"), true);
    page.addPageContents(q.newStream("\nQ\nq\n" + content + "\nQ\n"), false);
  }
}

// Turns the wanted list into real page numbers: {2, -1} in a 5-page document gives 2 and 5. Order
// and repeats are kept, so a page listed twice is marked twice.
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

// /ca applies to fills and images and /CA to strokes; both are set so that the opacity holds in
// every text mode. Values outside 0 to 1 are clamped.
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
  // The font and the opacity state are made once as indirect objects, and each marked page only
  // refers to them, which keeps the file small when there are many pages.
  OH font = d->q->makeIndirectObject(OH::newDictionary());
  font.replaceKey("/Type", OH::newName("/Font"));
  font.replaceKey("/Subtype", OH::newName("/Type1"));
  font.replaceKey("/BaseFont", OH::newName("/" + base));
  // Symbol and ZapfDingbats have encodings of their own, and WinAnsi would map the codes to
  // letters these fonts do not have.
  if (base != "Symbol" && base != "ZapfDingbats") font.replaceKey("/Encoding", OH::newName("/WinAnsiEncoding"));
  OH gs = d->q->makeIndirectObject(opacityState(w.place.opacity));
  // The height is taken as 0.7 of the font size, roughly that of a capital letter, so that
  // capitals look centred. At size 48 it is 33.6 points.
  double tw = textWidth(base, w.text, w.size), th = w.size * 0.7;
  if (w.textMode > 7) throw Error("The watermark text mode " + std::to_string(w.textMode) + " is not one of 0 to 7");
  // An explicit mode wins over `outline`; any negative value falls back to it, giving 1 for
  // stroked or 0 for filled.
  const int mode = w.textMode >= 0 ? w.textMode : w.outline ? 1 : 0;
  auto pages = d->pages();
  for (int p : targetPages(w.place.pages, int(pages.size()))) {
    auto& page = pages[p - 1];
    auto mb = page.getMediaBox().getArrayAsRectangle();
    double cx, cy;
    alignedCentre({mb.llx, mb.lly, mb.urx, mb.ury}, tw, th, w.place.align, cx, cy);
    // Text is drawn from the left end of its baseline. The first step puts the middle of the text
    // on the origin, so that it turns about its own centre, and the last one moves that centre to
    // its place. With width 100, height 14, no angle and centre (306, 396), the text starts at
    // (256, 389).
    Affine m = translate(-tw / 2, -th / 2).then(rotate(w.place.angle)).then(translate(cx + w.place.xOffset, cy + w.place.yOffset));
    std::string f = addResource(page, "/Font", font, "TwkWmF");
    std::string g = addResource(page, "/ExtGState", gs, "TwkWmG");
    uint32_t c = w.color;
    std::string rgb = fmtNum(((c >> 16) & 0xFF) / 255.0) + " " + fmtNum(((c >> 8) & 0xFF) / 255.0) + " " +
                      fmtNum((c & 0xFF) / 255.0);
    // The colour is set for both filling (rg) and stroking (RG), because the text mode decides
    // which of them is used. The line width matters only to modes that stroke.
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
  // The kind of file is told by its first bytes and not by its name; anything that does not start
  // as a PDF must pass as a JPEG.
  if (data.rfind("%PDF", 0) == 0) {
    Document src = Document::fromMemory(data);
    // Page numbers below 1 mean the first page, while one past the end is an error.
    int pg = w.imagePage < 1 ? 1 : w.imagePage;
    if (pg > src.pageCount()) throw Error("The watermark file has no page " + std::to_string(pg));
    auto srcPage = src.d->pages()[pg - 1];
    OH form = srcPage.getFormXObjectForPage();
    // A PDF object cannot be used directly in another document; this brings in the form together
    // with the fonts and pictures it refers to.
    xobj = d->q->copyForeignObject(form);
    // `src` is a local that ends with this block, so its qpdf object and bytes are handed on to
    // outlive it.
    d->keepSource(*src.d);
    auto bbox = form.getDict().getKey("/BBox").getArrayAsRectangle();
    natW = bbox.urx - bbox.llx, natH = bbox.ury - bbox.lly;
    // the form's own box starts at its lower-left corner; move it to the origin
    xobj.getDict().replaceKey("/Matrix", OH::newArray(OH::Matrix(1, 0, 0, 1, -bbox.llx, -bbox.lly)));
  } else {
    JpegInfo info = readJpegInfo(data);
    xobj = d->q->newStream();
    // The JPEG bytes go in unchanged, as PDF readers decode this format themselves; there is no
    // second loss of quality.
    xobj.replaceStreamData(data, OH::newName("/DCTDecode"), OH::newNull());
    OH dict = xobj.getDict();
    dict.replaceKey("/Type", OH::newName("/XObject"));
    dict.replaceKey("/Subtype", OH::newName("/Image"));
    dict.replaceKey("/Width", OH::newInteger(info.width));
    dict.replaceKey("/Height", OH::newInteger(info.height));
    dict.replaceKey("/BitsPerComponent", OH::newInteger(8));
    // The colour space must agree with the number of components in the JPEG, or readers would
    // misread its samples.
    dict.replaceKey("/ColorSpace", OH::newName(info.components == 1 ? "/DeviceGray"
                                               : info.components == 4 ? "/DeviceCMYK"
                                                                       : "/DeviceRGB"));
    // So a picture 800 pixels wide is 600 points wide by nature.
    natW = info.width * 0.75, natH = info.height * 0.75;  // 96 dots per inch
  }
  if (natW <= 0 || natH <= 0) throw Error("The watermark image has no size");
  double ww = w.width > 0 ? w.width : natW, hh = w.height > 0 ? w.height : natH;
  // With one side given, the other follows from the proportions: a natural 600 by 300 with width
  // 200 becomes 200 by 100. With both given they are a box to fit in, so 200 by 200 also gives 200
  // by 100. With neither, or without keepAspect, the sizes from the line above stand.
  if (w.keepAspect && (w.width > 0) != (w.height > 0)) {
    if (w.width > 0) hh = natH * ww / natW;
    else ww = natW * hh / natH;
  } else if (w.keepAspect && w.width > 0 && w.height > 0) {
    double k = std::min(w.width / natW, w.height / natH);
    ww = natW * k, hh = natH * k;
  }
  const bool isForm = data.rfind("%PDF", 0) == 0;
  // An image is drawn into a square of 1 by 1 and so is scaled by its full size, while a form is
  // drawn in its own points and needs only the ratio to its natural size.
  Affine unit = isForm ? scale(ww / natW, hh / natH) : scale(ww, hh);
  OH gs = d->q->makeIndirectObject(opacityState(w.place.opacity));
  auto pages = d->pages();
  for (int p : targetPages(w.place.pages, int(pages.size()))) {
    auto& page = pages[p - 1];
    auto mb = page.getMediaBox().getArrayAsRectangle();
    double cx, cy;
    alignedCentre({mb.llx, mb.lly, mb.urx, mb.ury}, ww, hh, w.place.align, cx, cy);
    // The scaled picture is centred on the origin before it is rotated, so it turns about its
    // middle, as the text watermark does.
    Affine m = unit.then(translate(-ww / 2, -hh / 2))
                   .then(rotate(w.place.angle))
                   .then(translate(cx + w.place.xOffset, cy + w.place.yOffset));
    std::string x = addResource(page, "/XObject", xobj, "TwkWmI");
    std::string g = addResource(page, "/ExtGState", gs, "TwkWmG");
    addContent(*d->q, page, g + " gs " + m.str() + " cm " + x + " Do", w.place.behind);
  }
}

void Document::overlay(const Document& ov, OverlayPattern pattern, Align align) {
  // For 5 pages and an overlay of 2, PageForPage uses overlay pages 1, 2 and then stops,
  // RepeatLast uses 1, 2, 2, 2, 2 and Cycle uses 1, 2, 1, 2, 1.
  int n = pageCount(), m = ov.pageCount();
  if (n < 1) throw Error("The document has no pages to overlay");
  if (m < 1) throw Error("The overlay has no pages");
  if (int(pattern) < 0 || int(pattern) > 2) throw Error("Unknown overlay pattern");
  // With at least as many overlay pages as pages, all three patterns choose the same ones, so the
  // simplest is used.
  if (m >= n) pattern = OverlayPattern::PageForPage;
  auto pages = d->pages();
  auto ovPages = ov.d->pages();
  // Each overlay page is copied in once and kept by its number; when a pattern repeats it, further
  // pages refer to the same form.
  std::map<int, OH> forms;
  try {
    for (int i = 1; i <= n; ++i) {
      int j = pattern == OverlayPattern::PageForPage ? i
              : pattern == OverlayPattern::RepeatLast ? std::min(i, m)
                                                       : (i - 1) % m + 1;
      // Only PageForPage can get past the last overlay page; the other two keep j within 1..m. The
      // remaining pages stay as they are.
      if (j > m) break;
      auto it = forms.find(j);
      if (it == forms.end()) it = forms.emplace(j, d->q->copyForeignObject(ovPages[j - 1].getFormXObjectForPage())).first;
      auto& page = pages[i - 1];
      std::string name = addResource(page, "/XObject", it->second, "TwkOv");
      const auto box = page.getTrimBox().getArrayAsRectangle();
      const auto from = ovPages[j - 1].getTrimBox().getArrayAsRectangle();
      const double W = box.urx - box.llx, H = box.ury - box.lly;
      const double w = from.urx - from.llx, h = from.ury - from.lly;
      // The 1.0 in the minimum prevents enlarging. An overlay of 1224 by 792 on a 612 by 792 page
      // gets min(1, 0.5, 1) = 0.5 and becomes 612 by 396, which centred starts at y = 198. An
      // overlay without area is not scaled, which avoids dividing by zero.
      const double scale = w > 0 && h > 0 ? std::min({1.0, W / w, H / h}) : 1.0;
      const double sw = w * scale, sh = h * scale;
      const bool left = align == Align::TopLeft || align == Align::Left || align == Align::BottomLeft;
      const bool right = align == Align::TopRight || align == Align::Right || align == Align::BottomRight;
      const bool top = align == Align::TopLeft || align == Align::Top || align == Align::TopRight;
      const bool bottom = align == Align::BottomLeft || align == Align::Bottom || align == Align::BottomRight;
      // Overlays go right to the edge of the trim box, without the margin that watermarks keep.
      const double x = left ? box.llx : right ? box.urx - sw : box.llx + (W - sw) / 2;
      const double y = bottom ? box.lly : top ? box.ury - sh : box.lly + (H - sh) / 2;
      std::string content =
          page.placeFormXObject(it->second, name, QPDFObjectHandle::Rectangle(x, y, x + sw, y + sh));
      addContent(*d->q, page, content, false);
    }
    // The copied forms may still draw on the overlay's data when this document is written, after
    // the caller has let go of it.
    d->keepSource(*ov.d);
  } catch (Error&) {
    // Error is itself a std::exception, so it is caught first and passed on; otherwise its message
    // would get the prefix below.
    throw;
  } catch (std::exception& e) {
    throw Error(std::string("Cannot place the overlay: ") + e.what());
  }
}

int Document::recodePictures(const std::function<std::optional<std::string>(const Picture&)>& recode) {
  int replaced = 0;
  // Object numbers of the streams already visited. A logo used on every page is offered once, and
  // forms that refer to each other cannot make the walk endless.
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
        // A form has resources of its own, so pictures drawn inside it are found only by going
        // down into it.
        walk(dict.getKey("/Resources"));
        continue;
      }
      if (!dict.getKey("/Subtype").isNameAndEquals("/Image")) continue;
      OH cs = dict.getKey("/ColorSpace");
      // Only the two plain device colour spaces count. Any other, such as an indexed or ICC-based
      // one, gives 0 and is passed over below, as its samples need not be plain RGB or grey.
      const int components = cs.isNameAndEquals("/DeviceRGB") ? 3 : cs.isNameAndEquals("/DeviceGray") ? 1 : 0;
      OH bpc = dict.getKey("/BitsPerComponent"), w = dict.getKey("/Width"), h = dict.getKey("/Height");
      // Masks and /Decode change how the samples are shown, so the decoded bytes alone would not
      // be the picture as seen. Stencil masks hold no colours at all and are left out by their
      // /ImageMask entry.
      if (!components || !bpc.isInteger() || bpc.getIntValue() != 8 || !w.isInteger() || !h.isInteger() ||
          dict.hasKey("/SMask") || dict.hasKey("/Mask") || dict.hasKey("/Decode") ||
          dict.getKey("/ImageMask").isBool())
        continue;
      Picture pic;
      pic.width = int(w.getIntValue());
      pic.height = int(h.getIntValue());
      pic.components = components;
      try {
        // Decodes through every filter qpdf supports, lossy ones included, so a picture already
        // stored as JPEG can be offered too.
        auto data = x.getStreamData(qpdf_dl_all);
        pic.pixels.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      } catch (std::exception&) {
        continue;  // a picture the PDF layer cannot decode is kept as it is
      }
      // `recode` may rely on the buffer matching the size given: 10 by 4 in RGB must be exactly
      // 120 bytes. Truncated or padded data is left as it is.
      if (pic.width <= 0 || pic.height <= 0 ||
          pic.pixels.size() != size_t(pic.width) * size_t(pic.height) * size_t(components))
        continue;
      const std::optional<std::string> jpeg = recode(pic);
      // The comparison is with the stored, still compressed stream and not with the decoded
      // pixels; a JPEG of equal size is not worth the loss and is dropped.
      if (!jpeg || jpeg->empty() || jpeg->size() >= x.getRawStreamData()->getSize()) continue;
      // Only the data and its filter change. Width, height and colour space stay in the dictionary
      // as they were, which is why the JPEG must keep the same size and components.
      x.replaceStreamData(*jpeg, OH::newName("/DCTDecode"), OH::newNull());
      ++replaced;
    }
  };
  // Inherited resources are included, but no copy is asked for: the picture streams are changed in
  // place, so every page that uses one gets the smaller version.
  for (auto& page : d->pages()) walk(page.getAttribute("/Resources", false));
  return replaced;
}

}  // namespace pdf
