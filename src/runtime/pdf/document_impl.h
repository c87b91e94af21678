// What the parts of a PDF document share (document.cpp, document_marks.cpp, document_sign.cpp): the
// document's qpdf state and the small drawing and file helpers; nothing else includes it.
#pragma once

#include "pdf/document.h"
#include "rt/decimal.h"
#include "rt/file_write.h"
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

namespace detail {

using OH = QPDFObjectHandle;

// Files that qpdf can repair raise warnings, which it would otherwise print to the program's error
// stream. Suppressing the output leaves them collected in the object, and real errors still throw.
inline std::shared_ptr<QPDF> newQpdf() {
  auto q = std::make_shared<QPDF>();
  q->setSuppressWarnings(true);
  return q;
}

// Rounds to 4 decimals and trims trailing zeros, so 0.5 is stored as 0.5 and not 0.5000.
inline OH num(double v) { return OH::newReal(v, 4, true); }
inline OH rectArray(const Rect& r) { return OH::newArray(OH::Rectangle(r.left, r.bottom, r.right, r.top)); }
// Splits 0xRRGGBB into three parts from 0 to 1: 0xFF8000 gives 1, 0.502 and 0.
inline OH colorArray(uint32_t c) {
  return OH::newArray({num(((c >> 16) & 0xFF) / 255.0), num(((c >> 8) & 0xFF) / 255.0), num((c & 0xFF) / 255.0)});
}

// Formats a number for a content stream. Fixed notation matters because PDF syntax has no
// exponents. With 4 decimals there is a point before the trimmed zeros, so 100 keeps its own
// zeros: "100.0000" becomes "100." and then "100".
inline std::string fmtNum(double v) {
  std::string s = rt::realToChars(v, std::chars_format::fixed, 4);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0", which is written
  // as plain 0.
  return s == "-0" ? "0" : s;
}

inline void refuseControls(const std::string& what, const std::string& s) {
  // The unsigned type matters: as signed chars, the bytes of UTF-8 letters would be negative and
  // be refused as controls.
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') throw Error(what + " holds a control character");
}

// A UTF-8 text as a PDF literal string in WinAnsi (Latin-1 range); other characters become '?'.
inline std::string winAnsiLiteral(const std::string& utf8) {
  std::string out = "(";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    uint32_t cp = c;
    size_t n = 1;
    // Two-byte characters are decoded: é is C3 A9, giving 0xE9, written as \351. Longer sequences
    // are stepped over whole, so each yields one '?' and not one per byte.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F), n = 2;
    else if (c >= 0xE0 && c < 0xF0) cp = '?', n = 3;
    else if (c >= 0xF0) cp = '?', n = 4;
    i += n;
    if (cp > 0xFF) cp = '?';
    if (cp == '(' || cp == ')' || cp == '\\') out += '\\';
    if (cp < 0x20 || cp >= 0x7F) {
      char buf[8];
      // Three octal digits are written every time, so a digit that follows in the text cannot be
      // read as part of the escape.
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

// Estimates the width in points, which is used to place a text and not to space its letters.
// Courier counts 600 a character, Times is taken as 0.9 of Helvetica, and characters outside
// printable ASCII count 556. "Hi" in Helvetica at 48 points is (722 + 222) * 48 / 1000 = 45.3.
inline double textWidth(const std::string& font, const std::string& text, double size) {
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
inline std::string tempNameBeside(const std::string& path) {
  try {
    return rt::makeFileBeside(path);
  } catch (const std::system_error& e) {
    throw Error("Cannot write " + path + ": " + e.code().message());
  }
}

struct JpegInfo {
  int width = 0, height = 0, components = 0;
};

// Walks the JPEG segments from just after the two-byte start marker until it meets a frame header,
// without decoding any picture data.
inline JpegInfo readJpegInfo(const std::string& data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size(), i = 2;
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) throw Error("the image is not a JPEG file");
  // The frame header is read up to offset 9 from its marker, so this bound keeps each read inside
  // the data.
  while (i + 9 < n) {
    if (p[i] != 0xFF) throw Error("the JPEG file is damaged");
    unsigned char marker = p[i + 1];
    size_t len = (size_t(p[i + 2]) << 8) | p[i + 3];
    // C4, C8 and CC lie in the same marker range but are not frame headers. In a frame header the
    // height comes before the width, both high byte first: 02 58 03 20 is 600 high and 800 wide.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {(p[i + 7] << 8) | p[i + 8], (p[i + 5] << 8) | p[i + 6], p[i + 9]};
    // The stored length counts its own two bytes but not the two of the marker.
    i += 2 + len;
  }
  throw Error("the JPEG file has no frame header");
}

// Through the program's one check of what it reads: never one of the company's own files.
inline std::string readWhole(const std::string& path) {
  std::string out, problem;
  if (!rt::readWholeFile(path, out, problem)) throw Error("Cannot open " + path + ": " + problem);
  return out;
}

// A PDF matrix in operand order: x' = a*x + c*y + e and y' = b*x + d*y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // Order matters: translate(-10, 0).then(rotate(90)) takes the origin to (-10, 0) and then to (0,
  // -10), while the reverse order leaves it at (-10, 0).
  Affine then(const Affine& o) const {  // this first, then o
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, e * o.a + f * o.c + o.e,
            e * o.b + f * o.d + o.f};
  }
  std::string str() const {
    return fmtNum(a) + " " + fmtNum(b) + " " + fmtNum(c) + " " + fmtNum(d) + " " + fmtNum(e) + " " + fmtNum(f);
  }
};
inline Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
inline Affine rotate(double deg) {
  double r = deg * M_PI / 180.0;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}
inline Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

// Builds an explicit destination: the page object followed by the fit name and only the numbers
// that fit uses. Page numbers start at 1 here, so a caller that allows -1 for the last page must
// resolve it first.
inline OH destArray(const std::vector<QPDFPageObjectHelper>& pages, const Destination& dest) {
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

}  // namespace detail

struct Document::Impl {
  std::shared_ptr<QPDF> q;
  // The element type is void so that one list can hold both qpdf objects and byte strings; it
  // exists only to prolong their lives.
  std::vector<std::shared_ptr<void>> keep;  // sources whose pages were copied in, and their bytes
  std::shared_ptr<std::string> bytes;      // backing store of a document read from memory

  // Call this after copying objects from another document, since copied streams may still draw on
  // their source when this one is written. The source's own list is taken over too, because it may
  // itself have been put together from others.
  void keepSource(const Impl& src) {
    keep.push_back(src.q);
    if (src.bytes) keep.push_back(src.bytes);
    keep.insert(keep.end(), src.keep.begin(), src.keep.end());
  }
  // Builds a new list at each call, but its helpers refer to the document's real page objects, so
  // changes made through them are kept.
  std::vector<QPDFPageObjectHelper> pages() const { return QPDFPageDocumentHelper(*q).getAllPages(); }
};

}  // namespace pdf
