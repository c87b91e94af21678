// Report layouts: bands of controls placed in thousandths of an inch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

constexpr uint32_t kNoColor = 0xFF000000u;  // no fill / no line
constexpr int kMilsPerInch = 1000;

struct Font {
  std::string name = "Arial";  // "MICR" draws E-13B characters from outlines
  double size = 8;             // points
  bool bold = false, italic = false, underline = false, strikeOut = false;
  uint32_t color = 0x000000;   // 0xRRGGBB
};

enum class Kind : uint8_t { Text, Field, Line, Box, Image, Check, Micr };
enum class Align : uint8_t { Left, Center, Right };

// How a text longer than its control's width prints.  None: one line (cut at the control's width
// when the control has one; fitWidth makes it smaller instead).  InBox: broken into lines at its
// line ends and between words to the control's width, in a smaller font when the lines would not
// fit the control's height.  Grow: broken into lines the same way, its band growing to hold them.
enum class Wrap : uint8_t { None, InBox, Grow };

// Page numbering of a text control: its text is a pattern in which "{page}" becomes the page number
// and "{pages}" the report's page count, known when the report ends.
enum class PageText : uint8_t { None, Numbered };

struct Control {
  std::string name;  // the control's equate, e.g. "?VendorName"
  Kind kind = Kind::Text;
  std::string text;     // caption, field value, image file, MICR characters
  std::string picture;  // fields: the picture that formats the value
  Font font;
  Align align = Align::Left;
  PageText pageText = PageText::None;
  bool checked = false;  // check boxes
  int x = 0, y = 0, width = 0, height = 0;  // mils from the band's top-left; a line runs to (x+width, y+height)
  bool hidden = false;
  uint32_t fill = kNoColor;  // boxes
  uint32_t lineColor = 0;    // lines, box borders, check boxes
  int lineWidth = 10;        // mils; 0 = no border
  int fitWidth = 0;          // texts and fields: when > 0, a text wider than this prints in a font
                             // made smaller until it fits (never cut); the alignment still works
                             // on `width` (a right-aligned text ends at x + width)
  Wrap wrap = Wrap::None;    // texts and fields: see Wrap
};

// Controls of each kind, for layouts written in code.
Control textControl(std::string name, std::string text, int x, int y, int width, int height, Font font = {},
                    Align align = Align::Left);
Control fieldControl(std::string name, std::string picture, int x, int y, int width, int height, Font font = {},
                     Align align = Align::Left);
Control lineControl(std::string name, int x, int y, int dx, int dy, int lineWidth = 10, uint32_t color = 0);
Control boxControl(std::string name, int x, int y, int width, int height, uint32_t fill, int lineWidth = 10,
                   uint32_t color = 0);
Control imageControl(std::string name, std::string file, int x, int y, int width, int height);
Control checkControl(std::string name, int x, int y, int side, bool checked = false);
Control micrControl(std::string name, std::string characters, int x, int y);

struct Band {
  std::string name;
  int height = 0;  // mils
  std::vector<Control> controls;

  Control& control(std::string_view name);  // throws std::out_of_range when the band has none
  Control& add(Control c);
  // Sets a text or field control's value (the picture is applied when the band prints).
  void set(std::string_view name, std::string value);
};

struct Paper {
  int width = 8500, height = 11000;  // portrait size in mils
  bool landscape = false;
  int left = 250, top = 250, right = 250, bottom = 250;  // margins
  int pageWidth() const { return landscape ? height : width; }
  int pageHeight() const { return landscape ? width : height; }
};

// Label stock: detail bands are placed side by side in columns, then down in rows.
struct LabelStock {
  int columns = 1, rows = 1;
  int columnPitch = 0, rowPitch = 0;  // mils from one label to the next
};

struct Layout {
  std::string title;
  Paper paper;
  Band header{"header", 0, {}}, footer{"footer", 0, {}};
  Band form{"form", 0, {}};  // drawn first on every page, at the top of the printable area, taking no room
  std::vector<Band> details;
  std::optional<LabelStock> labels;

  Band& band(std::string_view name);  // header, footer, form or a detail band; throws when unknown
  Band& addDetail(std::string name, int height);
};

// The width in mils of a text in a font, as the page painter draws it, and the font's ascent (from
// the top of a text's line to its baseline).
double textWidth(const Font& font, const std::string& text);
double fontAscent(const Font& font);
// Whether a text fits `width` mils in the font for certain, without measuring it (its characters
// counted at the font's widest).
bool surelyFits(const Font& font, const std::string& text, double width);
// The size at which a text fits `width` mils: the font's own size when it fits, else the largest in
// tenths of a point that fits.
double fittedSize(const Font& font, const std::string& text, int width);

// The distance from one line of a font to the next, in mils.
double lineSpacing(const Font& font);
// A text broken into the lines that fit `width` mils in the font: at its own line ends, then
// between words; a word wider than the width alone is broken between characters.
std::vector<std::string> wrapText(const Font& font, const std::string& text, int width);
// The height a band takes when printed: its own height, or more where a growing text needs it.
int bandHeight(const Band& band);

// Gives every visible text and field of a band the room of its column on its line, as its fitWidth:
// a right-aligned one reaches from the end of the column before it (a right-aligned neighbour's
// right edge, a left-aligned neighbour's box cut where this one begins, or the vertical rule or box
// side before it) to its own right edge; a left-aligned one from its x to the next control, rule or
// box side on its line, or to its width. Texts then print
// whole, in a smaller font where they are wider than their column, and never run into the next one.
// Controls for which `skip` answers true keep what they have.
void fitColumns(Band& band, const std::function<bool(const Control&)>& skip = {});

// Formats a field's value with its picture.  Without one installed, the runtime's pictures do it
// (rt::format); the result is printed without its padding blanks, placed by the control's alignment.
using FieldFormatter = std::function<std::string(std::string_view value, std::string_view picture)>;
void setFieldFormatter(FieldFormatter f);

}  // namespace report
