/*
 * Finds marker texts in a report page file, takes them off the page and keeps what they said as
 * objects with a place in PDF points. Marker definitions are added first, then Parse runs for each
 * page. The objects of successive pages pile up in WMFOBJQ until a caller clears it, so the page
 * number given to Parse is what tells them apart. The page file itself is rewritten, so the parse
 * has to come before the page is drawn into a PDF.
 */
#include "twkap/frame/windows/page_markers.h"

#include <stdexcept>

#include "report/pagefile.h"
#include "rt/text.h"

namespace twkap {

namespace {

constexpr double kPointsPerMil = 72.0 / 1000.0;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but counts
// as 1, so the blanks put in its place match the characters taken off.
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Clipped(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void WmfMarkerParser::Init() {
  WMFMARKQ.clear();
  WMFOBJQ.clear();
  LASTINDEX = 0;
  PARSEALL = false;
}

void WmfMarkerParser::Kill() {
  WMFMARKQ.clear();
  WMFOBJQ.clear();
}

void WmfMarkerParser::AddMarker(int type, int user, std::string_view marker) {
  WMFMARKQ.push_back({type, user, rt::cutChars(marker, kMarkerLength)});
}

int WmfMarkerParser::Parse(const std::string& pageFile, int page, double& width, double& height,
                           double& topMargin, double& leftMargin) {
  report::Page p;
  try {
    p = report::readPage(pageFile);
  } catch (const std::exception&) {
    return -1;
  }
  // A size of 0 is filled from the page: 8500 thousandths of an inch become 8500 × 0.072 = 612
  // points. A size given by the caller is kept and used for YPOS.
  if (width == 0) width = p.width * kPointsPerMil;
  if (height == 0) height = p.height * kPointsPerMil;
  topMargin = leftMargin = 0;
  if (!PARSEALL && WMFMARKQ.empty()) return 0;

  bool changed = false;
  for (auto& r : p.records) {
    if (r.kind != report::RecordKind::Text) continue;
    const std::string text = r.text.substr(0, kTextLength);
    MarkerObject o;
    if (PARSEALL) {
      o.TEXTFIELD = text;
    } else {
      const MarkerDefinition* def = nullptr;
      // Definitions are tried in the order added and the first match wins, so a marker that begins
      // another one ("#B" before "#BM") takes the texts of both.
      for (const auto& d : WMFMARKQ)
        if (!d.MARKER.empty() && text.compare(0, d.MARKER.size(), d.MARKER) == 0) {
          def = &d;
          break;
        }
      if (!def) continue;
      const std::string rest = text.substr(def->MARKER.size());
      o.OBJTYPE = def->TYPE;
      o.USER = def->USER;
      o.MARKER = def->MARKER;
      o.TEXTFIELD = Clipped(rest);
      // The marker is taken off the page: a watermark's position keeps its text, moved to the
      // start; every other marker text becomes blanks.  The text keeps its length.
      r.text = def->TYPE == Watermark ? rest + std::string(CharCount(def->MARKER), ' ')
                                      : std::string(CharCount(r.text), ' ');
      changed = true;
      // A file name makes no object. It stays in LASTFILENAME for the pages that follow until
      // another page names a file.
      if (def->TYPE == OutputFileName) {
        LASTFILENAME = o.TEXTFIELD;
        continue;
      }
    }
    o.PAGENO = page;
    o.XPOS = r.x * kPointsPerMil + leftMargin;
    // The page file measures down from the top, a PDF up from the bottom: on a page 792 points
    // high, y = 1000 becomes 792 - 72 = 720.
    o.YPOS = height - r.y * kPointsPerMil - topMargin;
    o.TOPMARGIN = topMargin;
    o.LEFTMARGIN = leftMargin;
    o.PAGEWIDTH = width;
    o.PAGEHEIGHT = height;
    WMFOBJQ.push_back(std::move(o));
  }
  if (changed) {
    try {
      report::savePage(p, pageFile);
    } catch (const std::exception&) {
      return -1;
    }
  }
  return 0;
}

int WmfMarkerParser::GetObject(int n, int& kind, int& page, std::string& text, size_t textSize,
                               int& user, double& y, double& x) {
  // A number out of range leaves LASTINDEX and the caller's variables untouched.
  if (n < 1 || n > ObjectCount()) return -1;
  LASTINDEX = n;
  const MarkerObject& o = WMFOBJQ[size_t(n - 1)];
  kind = o.OBJTYPE;
  page = o.PAGENO;
  text = rt::cutChars(o.TEXTFIELD, textSize);
  user = o.USER;
  y = o.YPOS;
  x = o.XPOS;
  return 0;
}

}  // namespace twkap
