// Page markers: texts on a report page that begin with a marker ("#BM", "#WM" ...) place a
// bookmark, an annotation or a watermark on that page, or name the PDF file the page goes to.
// The parser finds them in the page files before they become PDF pages and blanks them so that
// they are not printed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace twkap {

class WmfMarkerParser {
 public:
  enum Kind { Any = 0, Bookmark = 1, Annotation = 2, Watermark = 3, OutputFileName = 4 };
  static constexpr size_t kMarkerLength = 20;
  static constexpr size_t kTextLength = 2048;

  struct MarkerDefinition {
    int TYPE = 0;
    int USER = 0;
    std::string MARKER;
  };
  struct MarkerObject {
    int OBJTYPE = 0, PAGENO = 0;
    double XPOS = 0, YPOS = 0;  // points from the left and from the bottom edge
    double TOPMARGIN = 0, LEFTMARGIN = 0, PAGEWIDTH = 0, PAGEHEIGHT = 0;
    int USER = 0;
    std::string MARKER, TEXTFIELD;
  };

  void Init();
  void ClearMarkers() { WMFMARKQ.clear(); }
  void Kill();
  // A marker definition (the marker is cut to 20 characters); the first of equal markers wins.
  void AddMarker(int type, int user, std::string_view marker);

  // Reads a page file: width and height (points) are filled from the page when they are 0;
  // topMargin and leftMargin become 0.  With markers (or PARSEALL) the page's texts are searched
  // and the markers found are blanked in the file.  0, or -1 when the file is not a page file.
  int Parse(const std::string& pageFile, int page, double& width, double& height,
            double& topMargin, double& leftMargin);
  int ObjectCount() const { return int(WMFOBJQ.size()); }
  // Object n (from 1): 0, or -1 for a number outside the list.  The text is cut to textSize
  // characters.
  int GetObject(int n, int& kind, int& page, std::string& text, size_t textSize, int& user,
                double& y, double& x);
  std::string LastFileName() const { return LASTFILENAME; }

  std::vector<MarkerDefinition> WMFMARKQ;
  std::vector<MarkerObject> WMFOBJQ;
  int LASTINDEX = 0;
  bool PARSEALL = false;
  std::string LASTFILENAME;
};

}  // namespace twkap
