// The look every report shares: the colours of its title, shaded box and footer, the user's
// report font, and the footer lines describing the saved report format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace report {
struct Font;
struct Layout;
}

namespace twkap {

// A suite colour (red in the low byte, -1 none) as the report layer's 0xRRGGBB.
uint32_t ReportRgb(int32_t suiteColor);

// The controls of a layout that take the report colours.
struct ReportLookNames {
  std::vector<std::string> titles;   // take ReportTitleColor
  std::vector<std::string> shading;  // take ReportShadingColor; hidden when it is -1
  std::vector<std::string> footer;   // take ReportFooterColor
};

// The user's report font: a name other than blank and "Arial Narrow" replaces every control's
// font; a size other than 0 and 8 replaces the size of every control of size 8.
struct UserReportFont {
  std::string name;
  int size = 0;
};
// The report font of the current user (UserID) from the UserFile record; blank when none.
UserReportFont CurrentUserReportFont();

// Applies the report colours (negative title or footer colours leave the design's colour) and,
// when `font` is given, the user's report font.
void ApplyReportLook(report::Layout& layout, const ReportLookNames& names,
                     const UserReportFont* font = nullptr);

// The saved report format's footer: empties RptLimitQ, adds the row "APLimits", lets
// BUILDAPLIMITFOOTER describe the format in the APLimits buffer and answers rows 1 to 12
// (LIMIT1 to LIMIT12; missing rows blank).
// The footer most reports carry: a rule, the suite's footer message and "Page n of m" at the right.
void AddStandardFooter(report::Layout& layout, const report::Font& font, int height);

std::vector<std::string> SavedFormatFooter();

// twkmisc: appends the description of the saved format in the APLimits buffer to RptLimitQ.
void BUILDAPLIMITFOOTER();
// twkmisc: writes RXQueue out as the report export, a tab-delimited text file the user names in a
// dialog with the display strings AsciiOutTitle and AsciiOutMasks (`fileName` is offered).
void REPORTEXPORT(const std::string& fileName = "Report.txt");

}  // namespace twkap
