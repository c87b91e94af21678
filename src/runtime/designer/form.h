// User-designed forms: the layout a user draws in the designer, read from and written to a text
// file of our own (docs/form-designer.md).  Positions and sizes are thousandths of an inch from the
// top-left corner of the item's band.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace designer {

// The version of the form file this program writes; it reads every version up to this one.
// Version 2 added group bands, totals and bands printed with the previous record; a form that uses
// none of them is still written as version 1, so older programs read it.
inline constexpr int kFormVersion = 2;
inline constexpr uint32_t kNoFill = 0xFF000000u;

struct Font {
  std::string face = "Arial";
  double size = 10;  // points
  bool bold = false, italic = false, underline = false;
  uint32_t color = 0;  // 0xRRGGBB
  bool operator==(const Font&) const = default;
};

enum class ItemKind : uint8_t { Text, Field, Expression, Line, Box, Picture };
enum class Align : uint8_t { Left, Center, Right };
// What a field or expression of a group footer prints: its value, or the sum or count of it over
// the records of the group.
enum class Total : uint8_t { None, Sum, Count };

struct Item {
  ItemKind kind = ItemKind::Text;
  int x = 0, y = 0, width = 1000, height = 200;  // a line runs from (x, y) to (x + width, y + height)
  // Text: the caption; Field: the bound name; Expression: the expression; Picture: the image file
  // (a name inside the form's folder).
  std::string value;
  std::string picture;          // Field, Expression: the display picture ("" = as the value reads)
  std::optional<Font> font;     // Text, Field, Expression; none = the band's font
  Align align = Align::Left;
  int lineWidth = 10;           // Line, Box: mils
  uint32_t lineColor = 0;       // Line, Box
  uint32_t fill = kNoFill;      // Box
  Total total = Total::None;    // Field, Expression of a group footer
  bool operator==(const Item&) const = default;
};

// Header and Footer are the page's.  A group header prints before the first record of each group
// of records with the same value of its `on` field, a group footer after the last one (with that
// last record's values and the group's totals); a group band without a field makes one group of
// the whole report, so its footer carries the report's totals.
enum class BandKind : uint8_t { Header, Detail, Footer, GroupHeader, GroupFooter };

struct Band {
  Band() = default;
  Band(BandKind k, std::string n, int h, std::optional<Font> f = std::nullopt, std::vector<Item> i = {}, std::string o = "",
       bool prev = false)
      : kind(k), name(std::move(n)), height(h), font(std::move(f)), items(std::move(i)), on(std::move(o)), previous(prev) {}
  BandKind kind = BandKind::Detail;
  std::string name;             // unique in the form
  int height = 1000;
  std::optional<Font> font;     // none = the form's font
  std::vector<Item> items;
  std::string on;               // group bands: the bound name the groups break on ("" = the report)
  bool previous = false;        // detail bands: prints with the values of the record before
  bool operator==(const Band&) const = default;
  bool group() const { return kind == BandKind::GroupHeader || kind == BandKind::GroupFooter; }
};

struct Paper {
  int width = 8500, height = 11000;  // portrait size
  bool landscape = false;
  int left = 250, top = 250, right = 250, bottom = 250;
  bool operator==(const Paper&) const = default;
};

struct Form {
  std::string reportType;  // the procedure the form is made for ("PrintAPCheckFM")
  std::string name;
  Paper paper;
  Font font;
  std::string order;   // bound names, each with a leading '-' when descending, separated by commas
  std::string filter;  // an expression over the bound names: a record prints when it is true
  std::vector<Band> bands;
  bool operator==(const Form&) const = default;

  Band* band(const std::string& name);
  const Band* band(const std::string& name) const;
};

// A form that cannot be read or used: where (line and column of the form file, 0 when not tied to
// one) and why.  what() is the whole message, "Line 4, column 12: ...".
struct FormError : std::runtime_error {
  FormError(int line, int column, const std::string& reason);
  int line, column;
  std::string reason;
};

// Reads a form file's text.  Throws FormError for a file that is not a form, a version newer than
// this program's, or anything it cannot read.
Form parseForm(const std::string& text);
// The file's text: one line per setting, band and item, settings at their defaults left out.
std::string writeForm(const Form& form);

// Where each band and item was read from, for messages about them after reading.
struct Origin { int line = 0, column = 0; };
// parseForm, also answering the origin of each item (bands[b][i]) and of the filter and order.
struct ParsedForm {
  Form form;
  std::vector<std::vector<Origin>> items;
  Origin filter, order;
};
ParsedForm parseFormWithOrigins(const std::string& text);

// Files: the form folder is the company's; a name that leads outside it is refused.
// The full path of a form file or picture inside the folder; throws FormError for an absolute
// name, ".." or an empty name.
std::string pathInFolder(const std::string& folder, const std::string& name);
Form loadForm(const std::string& path);  // throws FormError (line 0 when the file cannot be read)
ParsedForm loadFormWithOrigins(const std::string& path);
// Writes through a new file made exclusively beside `path` and renamed into place, so a failed save
// leaves the old file whole and no link planted at either name is written through; a link at
// `path` itself is refused. Throws FormError when the file cannot be written.
void saveForm(const Form& form, const std::string& path);
// A form file as the designer read it (or last saved it): its path and text, or that there was none.
struct FormFileRead {
  std::string path;
  bool existed = false;
  std::string text;
};
// The file at `path` as it is now (none: existed false); throws FormError when it cannot be read.
FormFileRead readFormFile(const std::string& path);
// Saves the form as `name` inside the form folder (pathInFolder's rule): the folders on the way
// are made when missing and must be real folders, not links. Answers the file's full path.  Given
// `read`, the designer's save: the file is written over only as it was read (`read` of the same
// name); one saved at another station since, or one standing where none was read (made since, or
// at a name typed in place of the one opened), is refused with FormError and nothing is written; a
// file removed since is made anew.  `read` then holds the file as saved.
std::string saveFormInFolder(const Form& form, const std::string& folder, const std::string& name, FormFileRead* read = nullptr);

}  // namespace designer
