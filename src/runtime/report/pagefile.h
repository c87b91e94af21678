// Page files: one printed page as a list of drawing records (format in docs/page-files.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report {

struct FontSpec {
  std::string name;
  uint32_t centiPoints = 800;
  uint8_t style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  bool operator==(const FontSpec&) const = default;
};

enum class RecordKind : uint8_t { End = 0, Font = 1, Text = 2, Line = 3, Box = 4, Image = 5, Check = 6, Micr = 7 };

struct Record {
  RecordKind kind = RecordKind::End;
  int32_t x = 0, y = 0, w = 0, h = 0;  // mils from the page's top-left corner
  uint16_t font = 0;                   // Text: index of a font defined earlier on the page
  uint32_t color = 0;                  // text, line, border or check colour
  uint32_t fill = 0xFF000000u;         // Box: fill colour
  int32_t lineWidth = 0;               // Line, Box
  uint8_t align = 0;                   // Text: 0 left, 1 centre, 2 right
  uint8_t flags = 0;                   // Text: 1 = page-numbered pattern; Check: 1 = checked
  std::string text;                    // Text, Micr: the characters; Image: the image file; Font: the name
  FontSpec fontSpec;                   // Font
};

struct Page {
  int32_t width = 8500, height = 11000;  // mils
  int32_t number = 1, total = 0;         // total 0 = not known yet
  std::vector<FontSpec> fonts;
  std::vector<Record> records;  // drawing records (no font definitions)
};

constexpr char kPageMagic[8] = {'T', 'W', 'K', 'P', 'A', 'G', 'E', '1'};
constexpr long kTotalOffset = 20;  // where the page count sits in the header

// Builds one page file in memory and writes it in one go.
class PageWriter {
public:
  PageWriter(int32_t width, int32_t height, int32_t number);
  uint16_t font(const FontSpec& f);  // the font's index on this page, defining it when new
  void add(const Record& r);
  // Writes the page file.  With mustBeNew an existing file is never replaced; otherwise the file
  // may exist already (an empty file reserved for it).  Throws std::runtime_error on failure.
  void save(const std::string& path, bool mustBeNew = true) const;
  // The whole page file as it would be saved, with the report's page count `total` in its header.
  std::string bytes(int32_t total = 0) const;
  bool empty() const { return count_ == 0; }

private:
  std::string buf_;
  std::vector<FontSpec> fonts_;
  int count_ = 0;
};

// Writes the bytes of a whole page file.  With mustBeNew an existing file is never replaced;
// otherwise the file may exist already as the empty file reserved for it, and is written without
// being truncated first (on some file systems a truncated file is forced to disk when closed, which
// a page file that lives for seconds does not need).  Throws std::runtime_error on failure.
void writePageFile(const std::string& path, const std::string& bytes, bool mustBeNew = true);

// Writes a page (as read, perhaps changed) back to a page file, replacing it.
void savePage(const Page& page, const std::string& path);

Page readPage(const std::string& path);  // throws std::runtime_error for a missing or damaged file
Page parsePage(const std::string& bytes);

// The text of a page-numbered pattern on a page.
std::string numberedText(const std::string& pattern, int page, int total);

}  // namespace report
