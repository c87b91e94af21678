// A PDF report's marks: its bookmarks, annotations (links, go-to actions) and watermarks, and
// the paper sizes a report may ask for.
#include "twkap/frame/windows/pdf_report.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "twkap/frame/edit_menu.h"
#include "rt/file_write.h"

namespace twkap {

// ---- bookmarks ----

void PdfBookmarks::Add(int user, std::string_view title, int level, int page) {
  // Page 0 defines a bookmark that waits for a marker to place it through Update; -1 stands for
  // the last page, which is known only in WriteTo. A level below 1 becomes 1, the top level.
  pdf::Bookmark b;
  b.title = std::string(title);
  b.level = std::max(1, level);
  b.dest.page = page;
  b.dest.fit = pdf::Fit::Page;
  marks_.push_back({user, b});
}

// Places the first bookmark defined with this user number; a number nobody defined is ignored. A
// blank marker text keeps the defined title. For example, a bookmark defined with page 0 and
// marked on pages 2 and 5 is itself set to page 2, and a copy is added for page 5.
void PdfBookmarks::Update(int user, int page, std::string_view text) {
  for (auto& m : marks_) {
    if (m.user != user) continue;
    Mark placed = m;
    placed.mark.dest.page = page;
    if (text.find_first_not_of(' ') != std::string_view::npos) placed.mark.title = std::string(text);
    // A bookmark already placed gets a copy for the new page: one defined bookmark can point
    // to several pages.
    if (m.mark.dest.page == 0)
      m = placed;
    else
      marks_.push_back(placed);
    // Leaving here is needed as well as enough: push_back may have moved the vector that the loop
    // is walking.
    return;
  }
}

void PdfBookmarks::WriteTo(pdf::Document& doc) const {
  std::vector<pdf::Bookmark> list;
  const int pages = doc.pageCount();
  for (const auto& m : marks_) {
    pdf::Bookmark b = m.mark;
    // Page numbers are resolved against the finished document, so this runs after its pages are
    // joined. The range check also drops bookmarks still at page 0, whose marker never turned up.
    if (b.dest.page == -1) b.dest.page = pages;
    if (b.dest.page >= 1 && b.dest.page <= pages) list.push_back(b);
  }
  if (!list.empty()) doc.setOutlines(list);
}

// ---- annotations ----

int PdfAnnotations::SetStyle(int opacity, uint32_t color, int flags, double borderWidth,
                             std::vector<double> dash) {
  // The style holds for annotations added from now on. Opacity comes as 0 to 255 and is kept as a
  // fraction: 51 becomes 0.2, and 300 is first cut to 255, giving 1.0.
  style_.opacity = std::clamp(opacity, 0, 255) / 255.0;
  style_.color = color;
  style_.flags = flags;
  style_.borderWidth = borderWidth;
  style_.dash = std::move(dash);
  return 0;
}

int PdfAnnotations::Add(int page, Kind k) {
  // The current style is copied into the entry, so a later SetStyle leaves it alone. The entry's
  // position in this list, counted from 1, is the number AddPlacement takes.
  entries_.push_back({page, std::move(k), style_});
  return 0;
}

int PdfAnnotations::AddTextAnnotation(int page, pdf::Rect rect, std::string_view icon,
                                      std::string_view title, std::string_view contents) {
  pdf::TextAnnotation a;
  a.rect = rect;
  a.icon = icon.empty() ? "Note" : std::string(icon);
  a.title = std::string(title);
  a.contents = std::string(contents);
  return Add(page, a);
}

int PdfAnnotations::AddLink(int page, pdf::Rect rect, std::string_view url) {
  pdf::LinkAnnotation a;
  a.rect = rect;
  a.url = std::string(url);
  return Add(page, a);
}

int PdfAnnotations::AddLineAnnotation(int page, pdf::Rect rect, double x1, double y1, double x2,
                                      double y2, std::string_view startStyle,
                                      std::string_view endStyle, std::optional<uint32_t> interior,
                                      std::string_view title, std::string_view contents) {
  pdf::LineAnnotation a;
  a.rect = rect;
  a.x1 = x1, a.y1 = y1, a.x2 = x2, a.y2 = y2;
  a.startStyle = std::string(startStyle.empty() ? "None" : startStyle);
  a.endStyle = std::string(endStyle.empty() ? "None" : endStyle);
  a.interior = interior;
  a.title = std::string(title);
  a.contents = std::string(contents);
  return Add(page, a);
}

int PdfAnnotations::AddLaunchAction(int page, pdf::Rect rect, std::string_view file,
                                    std::string_view params, std::string_view operation) {
  // A refused file answers -1 and adds no entry, so it uses up no number for AddPlacement.
  const std::string f(file);
  // A document or image of the kinds opened from here may be opened from the PDF; any other file
  // (a program or script, a file without an extension) or one given parameters, not.
  if (f.empty() || !params.empty() || !IsOpenableDocument(f))
    return -1;
  pdf::LaunchAnnotation a;
  a.rect = rect;
  a.file = f;
  a.operation = std::string(operation.empty() ? "open" : operation);
  return Add(page, a);
}

int PdfAnnotations::AddGotoAction(int page, pdf::Rect rect, int targetPage, pdf::Fit fit) {
  pdf::GotoAnnotation a;
  a.rect = rect;
  a.dest.page = targetPage;
  a.dest.fit = fit;
  return Add(page, a);
}

int PdfAnnotations::Add3DAnnotation(int page, pdf::Rect rect, const std::string& modelFile,
                                    std::string_view subtype, std::string_view title) {
  std::string data, problem;   // never one of the company's own files
  // The model is read now and its bytes travel in the entry, so ApplyTo does not need the file. An
  // unreadable or empty file adds nothing.
  if (!rt::readWholeFile(modelFile, data, problem)) return -1;
  if (data.empty()) return -1;
  pdf::ThreeDAnnotation a;
  a.rect = rect;
  a.data = std::move(data);
  a.subtype = std::string(subtype.empty() ? "U3D" : subtype);
  a.title = std::string(title);
  return Add(page, a);
}

// Puts annotation n on a page found by a marker. Numbers or pages out of range are ignored. A
// coordinate of 0 or less is stored as 0, which ApplyTo reads as "use the annotation's own".
void PdfAnnotations::AddPlacement(int n, int page, double x, double y) {
  if (n < 1 || n > Count() || page <= 0) return;
  placements_.push_back({n - 1, page, x > 0 ? x : 0, y > 0 ? y : 0});
}

void PdfAnnotations::ApplyTo(pdf::Document& doc) const {
  const int pages = doc.pageCount();
  // Adds one annotation to one page: -1 becomes the last page, and a page the document does not
  // have is passed over.
  auto put = [&](const Entry& e, int page, std::optional<pdf::Rect> rect) {
    if (page == -1) page = pages;
    if (page < 1 || page > pages) return;
    std::visit(
        [&](auto a) {
          // The visitor takes the annotation by value, so setting page and rectangle here leaves
          // the entry unchanged for its other placements.
          a.page = page;
          if (rect) a.rect = *rect;
          doc.add(a, e.style);
        },
        e.kind);
  };
  // Entries with a page of their own keep their rectangle as given; those with page 0 are
  // templates and appear only through the placements below.
  for (const Entry& e : entries_)
    if (e.page != 0) put(e, e.page, std::nullopt);
  for (const Placement& p : placements_) {
    const Entry& e = entries_[size_t(p.index)];
    // For a template with right = 100 and bottom = 20 placed at left 72, top 720, the rectangle
    // runs from 72 to 172 across and from 720 down to 700.
    const pdf::Rect own = std::visit([](const auto& a) { return a.rect; }, e.kind);
    pdf::Rect r;
    r.left = p.left != 0 ? p.left : own.left;
    r.top = p.top != 0 ? p.top : own.top;
    r.right = r.left + own.right;  // a template's right and bottom are its width and height
    r.bottom = r.top - own.bottom;
    put(e, p.page, r);
  }
}

// ---- watermarks ----

void PdfWatermarks::AddText(std::string_view text, std::string_view font, double size,
                            uint32_t color, int placeType, int page, pdf::Align align,
                            double angle, double opacity, bool behind, double hOffset, double vOffset,
                            int textMode, double lineWidth) {
  // Texts and images share one list, so the numbers used by AddPlacement count both kinds in the
  // order they were added.
  Entry e{};
  e.image = false;
  e.text.text = std::string(text);
  e.text.font = std::string(font);
  e.text.size = size;
  e.text.color = color;
  e.text.textMode = textMode;
  e.text.lineWidth = lineWidth;
  e.text.place.xOffset = hOffset;
  e.text.place.yOffset = vOffset;
  e.text.place.align = align;
  e.text.place.angle = angle;
  e.text.place.opacity = opacity;
  e.text.place.behind = behind;
  e.placeType = placeType;
  e.page = page;
  entries_.push_back(e);
}

void PdfWatermarks::AddImage(std::string_view file, int imagePage, double width, double height,
                             int placeType, int page, pdf::Align align, double opacity,
                             bool behind, double hOffset, double vOffset) {
  Entry e{};
  e.image = true;
  e.picture.place.xOffset = hOffset;
  e.picture.place.yOffset = vOffset;
  e.picture.file = std::string(file);
  // Pages of the picture file count from 1; anything lower means its first page.
  e.picture.imagePage = std::max(1, imagePage);
  e.picture.width = width;
  e.picture.height = height;
  e.picture.place.align = align;
  e.picture.place.opacity = opacity;
  e.picture.place.behind = behind;
  e.placeType = placeType;
  e.page = page;
  entries_.push_back(e);
}

// Only a watermark meant for single pages (kOnPage) can be placed by a marker. Each placement is a
// copy with its own page, so one definition can serve several pages and stays as it was.
void PdfWatermarks::AddPlacement(int n, int page) {
  if (n < 1 || n > Count() || entries_[size_t(n - 1)].placeType != kOnPage) return;
  Entry e = entries_[size_t(n - 1)];
  e.page = page;
  placed_.push_back(e);
}

// The entry comes by value because its page list is rewritten here. The reference must point into
// the same half, picture or text, that is handed to the document below, or the page would be set
// on the unused one.
void PdfWatermarks::Apply(pdf::Document& doc, Entry e, int page) {
  pdf::WatermarkPlacement& place = e.image ? e.picture.place : e.text.place;
  place.pages.clear();
  // Page 0 leaves the list empty, which is how watermarks of a place type other than kOnPage are
  // handed over.
  if (page != 0) place.pages.push_back(page);
  if (e.image)
    doc.addWatermark(e.picture);
  else
    doc.addWatermark(e.text);
}

void PdfWatermarks::ApplyTo(pdf::Document& doc) const {
  const int pages = doc.pageCount();
  auto pageOf = [&](const Entry& e) { return e.page == -1 ? pages : e.page; };
  for (const Entry& e : entries_) {
    if (e.placeType == kOnPage && e.page == 0) continue;  // a template
    // The entry's page counts only with kOnPage; other place types pass 0 whatever page was given.
    Apply(doc, e, e.placeType == kOnPage ? pageOf(e) : 0);
  }
  for (const Entry& e : placed_) Apply(doc, e, pageOf(e));
}

// ---- paper ----

namespace {
// Code, width, height and name. Sizes are in points, 72 to the inch: Letter is 8.5 × 72 = 612 by
// 11 × 72 = 792, and A4 is 210 / 25.4 × 72 = 595.276 wide. They are kept as the name states them;
// WritePart swaps the two sides for landscape.
constexpr PaperSize kPapers[] = {
    {1, 612, 792, "Letter 8 1/2 x 11 in"}, {2, 612, 792, "Letter Small 8 1/2 x 11 in"},
    {3, 792, 1224, "Tabloid 11 x 17 in"}, {4, 1224, 792, "Ledger 17 x 11 in"},
    {5, 612, 1008, "Legal 8 1/2 x 14 in"}, {6, 396, 612, "Statement 5 1/2 x 8 1/2 in"},
    {7, 522, 756, "Executive 7 1/4 x 10 1/2 in"}, {8, 841.89, 1190.551, "A3 297 x 420 mm"},
    {9, 595.276, 841.89, "A4 210 x 297 mm"}, {10, 595.276, 841.89, "A4 Small 210 x 297 mm"},
    {11, 419.528, 595.276, "A5 148 x 210 mm"}, {12, 708.661, 1003.465, "B4 250 x 354"},
    {13, 515.906, 728.504, "B5 182 x 257 mm"}, {14, 612, 936, "Folio 8 1/2 x 13 in"},
    {15, 609.449, 779.528, "Quarto 215 x 275 mm"}, {16, 720, 1008, "10x14 in"},
    {17, 792, 1224, "11x17 in"}, {18, 612, 792, "Note 8 1/2 x 11 in"},
    {19, 279, 639, "Envelope #9 3 7/8 x 8 7/8"}, {20, 297, 684, "Envelope #10 4 1/8 x 9 1/2"},
    {21, 324, 747, "Envelope #11 4 1/2 x 10 3/8"}, {22, 342, 792, "Envelope #12 4 3/4 x 11"},
    {23, 360, 828, "Envelope #14 5 x 11 1/2"},
    // The engineering sheets at their true sizes (C 17 x 22, D 22 x 34, E 34 x 44 in).
    {24, 1224, 1584, "C size sheet"}, {25, 1584, 2448, "D size sheet"},
    {26, 2448, 3168, "E size sheet"},
    {27, 311.811, 623.622, "Envelope DL 110 x 220mm"}, {28, 459.213, 649.134, "Envelope C5 162 x 229 mm"},
    {29, 918.425, 1298.268, "Envelope C3 324 x 458 mm"}, {30, 649.134, 918.425, "Envelope C4 229 x 324 mm"},
    {31, 323.15, 459.213, "Envelope C6 114 x 162 mm"}, {32, 323.15, 649.134, "Envelope C65 114 x 229 mm"},
    {33, 708.661, 1000.63, "Envelope B4 250 x 353 mm"}, {34, 498.898, 708.661, "Envelope B5 176 x 250 mm"},
    {35, 498.898, 354.331, "Envelope B6 176 x 125 mm"}, {36, 311.811, 651.969, "Envelope 110 x 230 mm"},
    {37, 279, 540, "Envelope Monarch 3.875 x 7.5 in"}, {38, 261, 468, "6 3/4 Envelope 3 5/8 x 6 1/2 in"},
    {39, 1071, 792, "US Std Fanfold 14 7/8 x 11 in"}, {40, 612, 864, "German Std Fanfold 8 1/2 x 12 in"},
    {41, 612, 936, "German Legal Fanfold 8 1/2 x 13 in"},
};
}  // namespace

// Looks up by the code field, not by position, so the order of the table does not matter. The
// pointer leads into the constant table and is not to be freed; it is null for an unknown code,
// which the caller must test.
const PaperSize* FindPaper(int code) {
  for (const auto& p : kPapers)
    if (p.code == code) return &p;
  return nullptr;
}

}  // namespace twkap
