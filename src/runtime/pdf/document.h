// PDF tools: reading, joining, splitting and finishing PDF files.
//
// A pdf::Document holds one PDF in memory.  Pages are numbered from 1.  Positions are PDF points
// (1/72 inch) measured from the bottom-left corner of the page.  Every failure throws pdf::Error
// with a message naming what went wrong; nothing is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pdf {

class Signer;
struct Signature;

class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file could not be opened because the password is missing or wrong.
class PasswordError : public Error {
public:
  using Error::Error;
};

struct Rect {
  double left = 0, bottom = 0, right = 0, top = 0;
};

struct Info {
  std::string title, subject, author, keywords, creator, producer;
};

enum class PageLayout { Unset, SinglePage, OneColumn, TwoColumnLeft, TwoColumnRight, TwoPageLeft, TwoPageRight };
enum class PageMode { Unset, UseNone, UseOutlines, UseThumbs, FullScreen, UseOC, UseAttachments };

struct ViewerPreferences {
  bool hideToolbar = false, hideMenubar = false, hideWindowUI = false;
  bool fitWindow = false, centerWindow = false, displayDocTitle = false;
};

// How a destination shows its page.
enum class Fit { XYZ, Page, Width, Height, Rect };

struct Destination {
  int page = 1;
  Fit fit = Fit::Page;
  double left = 0, top = 0, right = 0, bottom = 0, zoom = 0;  // as the fit needs them
};

struct Bookmark {
  std::string title;
  int level = 1;  // 1 = top level; a deeper level than the entry before makes a child of it
  Destination dest;
  bool open = false;
};

// A bookmark as read back: its depth, title and target page (0 when it has none).
struct OutlineEntry {
  int level = 1;
  std::string title;
  int page = 0;
};

// Look of an annotation: opacity 0..1, colour 0xRRGGBB, border width in points.
struct AnnotationStyle {
  double opacity = 1.0;
  uint32_t color = 0xFF0000;
  int flags = 4;  // printable
  double borderWidth = 1.0;
  std::vector<double> dash;  // empty = solid
};

struct TextAnnotation {
  int page = 1;  // -1 = last page
  Rect rect;
  std::string title, contents;
  std::string icon = "Note";
  bool open = false;
};

struct LinkAnnotation {
  int page = 1;
  Rect rect;
  std::string url;
};

struct LineAnnotation {
  int page = 1;
  Rect rect;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string startStyle = "None", endStyle = "None";  // PDF line-ending names
  std::optional<uint32_t> interior;
  std::string title, contents;
};

struct LaunchAnnotation {
  int page = 1;
  Rect rect;
  std::string file;
  std::string parameters;
  std::string operation = "open";
};

struct GotoAnnotation {
  int page = 1;
  Rect rect;
  Destination dest;
};

struct ThreeDAnnotation {
  int page = 1;
  Rect rect;
  std::string data;     // the U3D or PRC stream, read whole
  std::string subtype = "U3D";
  std::string title;
  std::vector<double> cameraToWorld;  // 12 numbers, or empty
  double centerOfOrbit = 0;
  double fieldOfView = 30;
  std::optional<uint32_t> background;
};

enum class Align { Center, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };

// Where a watermark goes: the pages (empty = every page; -1 = the last page), on top of the page's
// contents or beneath them, aligned on the page and moved by the offsets (points, right and up).
struct WatermarkPlacement {
  std::vector<int> pages;
  bool behind = false;
  Align align = Align::Center;
  double xOffset = 0, yOffset = 0;
  double angle = 0;      // degrees, counter-clockwise
  double opacity = 1.0;  // 0..1
};

struct TextWatermark {
  std::string text;
  std::string font = "Helvetica";  // a standard font name or one of the standard font numbers
  double size = 48;
  uint32_t color = 0x808080;
  bool outline = false;  // stroked rather than filled (text mode 1)
  int textMode = -1;      // the PDF text rendering mode 0..7 when set; -1: by `outline`
  double lineWidth = 1;   // of the stroke, points
  WatermarkPlacement place;
};

// An image watermark: a JPEG file, or a page of a PDF file.
struct ImageWatermark {
  std::string file;
  int imagePage = 1;  // page of a PDF file
  double width = 0, height = 0;  // points; 0 = natural size
  bool keepAspect = true;
  WatermarkPlacement place;
};

// The PDF base font that a watermark font name or standard font number stands for.
std::string standardFontName(const std::string& nameOrNumber);

enum class OverlayPattern { PageForPage = 0, RepeatLast = 1, Cycle = 2 };

struct Permissions {
  bool print = true, printHighQuality = true, modify = true, extract = true;
  bool annotate = true, fillForms = true, accessibility = true, assemble = true;
};

enum class Encryption { None, Aes128, Aes256 };

struct WriteOptions {
  Encryption encryption = Encryption::None;
  std::string userPassword, ownerPassword;
  Permissions permissions;
  bool objectStreams = true;  // smaller files
  bool compress = true;       // compress every stream
  std::string minimumVersion;  // e.g. "1.7"; empty = as needed
};

// An inclusive range of pages; last -1 = the document's last page.
struct PageRange {
  int first = 1, last = -1;
};

class Document {
public:
  Document();  // a new, empty PDF
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  static Document open(const std::string& path, const std::string& password = {});
  static Document fromMemory(const std::string& bytes, const std::string& password = {});

  int pageCount() const;
  // Page size in points (the media box), for page n.
  Rect pageBox(int page) const;

  // Inserts pages first..last of src before page `before` (0 = append at the end).
  void insertPages(const Document& src, PageRange range = {}, int before = 0);
  void removePages(PageRange range);

  Info info() const;
  void setInfo(const Info& info);
  void setPageLayout(PageLayout layout);
  void setPageMode(PageMode mode);
  void setViewerPreferences(const ViewerPreferences& prefs);

  // Replaces the document's bookmarks with the list, built into a tree by levels.
  void setOutlines(const std::vector<Bookmark>& marks);
  std::vector<OutlineEntry> outlines() const;

  void add(const TextAnnotation& a, const AnnotationStyle& s = {});
  void add(const LinkAnnotation& a, const AnnotationStyle& s = {});
  void add(const LineAnnotation& a, const AnnotationStyle& s = {});
  void add(const LaunchAnnotation& a, const AnnotationStyle& s = {});
  void add(const GotoAnnotation& a, const AnnotationStyle& s = {});
  void add(const ThreeDAnnotation& a, const AnnotationStyle& s = {});
  // Subtypes of the annotations on a page, in order (for checks and tests).
  std::vector<std::string> annotationKinds(int page) const;

  void addWatermark(const TextWatermark& w);
  void addWatermark(const ImageWatermark& w);

  // Draws the pages of `overlay` over this document's pages by the pattern.  An overlay page larger
  // than the page is shrunk to fit it (keeping its proportions); a smaller one keeps its size and
  // stands where `align` puts it on the page.
  void overlay(const Document& overlay, OverlayPattern pattern = OverlayPattern::PageForPage,
               Align align = Align::Center);

  // The pictures of the pages that `recode` may store anew: 8-bit RGB or grey pictures without a
  // mask.  `pixels` holds them decoded, row by row (3 or 1 bytes a pixel).
  struct Picture {
    int width = 0, height = 0;
    int components = 3;  // 3 RGB, 1 grey
    std::string pixels;
  };
  // Hands each such picture once to `recode`, which answers it as a JPEG file (baseline, same
  // size and components), or nothing to keep it.  The JPEG replaces the picture only when it is
  // smaller than the picture's stream now.  Returns how many pictures were replaced.
  int recodePictures(const std::function<std::optional<std::string>(const Picture&)>& recode);

  // Drops the document's named destinations (part of optimising a finished file).
  void removeNamedDestinations();

  void write(const std::string& path, const WriteOptions& opts = {}) const;
  std::string writeToMemory(const WriteOptions& opts = {}) const;
  // Adds a signature field for `sig` (pdf/sign.h) and writes the document signed by `signer`.  The
  // signature covers the whole file as written, encryption included, so it is the last change.
  void writeSigned(const std::string& path, const Signer& signer, const Signature& sig,
                   const WriteOptions& opts = {});

private:
  struct Impl;
  std::unique_ptr<Impl> d;
  int resolvePage(int page) const;
};

// Joins the files in order into `out`.
void merge(const std::vector<std::string>& files, const std::string& out, const WriteOptions& opts = {});

// Writes each range of `path` into its own file, in order; returns nothing, throws on failure.
void split(const std::string& path, const std::vector<PageRange>& ranges,
           const std::vector<std::string>& outputs, const WriteOptions& opts = {});

}  // namespace pdf
