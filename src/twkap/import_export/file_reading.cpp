#include "twkap/import_export/file_reading.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "rt/file_write.h"
#include "rt/picture.h"
#include "rt/text.h"

namespace twkap::import_export {

namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isBlankLine(std::string_view s) { return trimBlanks(s).empty(); }

std::string quoted(std::string_view s) {
  std::string t = "\"";
  t += rt::cutChars(s, 40);
  if (rt::charCount(s) > 40) t += "...";
  t += "\"";
  return t;
}

// The characters 0x80..0x9F of Windows-1252 (0 where the code page has none).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Removes the characters that dress up a number (blanks, currency signs, thousands commas) and
// turns "(12.50)" and "12.50-" into "-12.50". Commas must stand between groups of three digits.
std::optional<std::string> plainNumber(std::string_view s, std::string& why) {
  s = trimBlanks(s);
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = trimBlanks(s.substr(1, s.size() - 2));
  } else if (!s.empty() && s.back() == '-') {
    negative = true;
    s = trimBlanks(s.substr(0, s.size() - 1));
  }
  std::string out;
  std::size_t digitsSinceComma = 0;
  bool sawComma = false, sawPoint = false, blankAfterDigits = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '$') continue;
    if (c == ' ') {   // a blank beside a currency sign; one between digits splits two numbers ("2 5.00")
      blankAfterDigits = blankAfterDigits || out.find_first_of("0123456789") != std::string::npos;
      continue;
    }
    if (c == 0xE2 && s.substr(i, 3) == "\xE2\x82\xAC") {  // euro sign
      i += 2;
      continue;
    }
    if (c == 0xC2 && i + 1 < s.size() &&
        (static_cast<unsigned char>(s[i + 1]) == 0xA3 || static_cast<unsigned char>(s[i + 1]) == 0xA5)) {
      ++i;  // pound and yen signs
      continue;
    }
    if (c == ',') {
      if (sawPoint || out.empty() || (sawComma && digitsSinceComma != 3)) {
        why = quoted(s) + " is not a number";
        return std::nullopt;
      }
      sawComma = true;
      digitsSinceComma = 0;
      continue;
    }
    if (c == '.') {
      if (sawComma && digitsSinceComma != 3) {
        why = quoted(s) + " is not a number";
        return std::nullopt;
      }
      sawPoint = true;
    }
    if (blankAfterDigits) {
      why = quoted(s) + " is not a number";
      return std::nullopt;
    }
    if (c >= '0' && c <= '9' && !sawPoint) ++digitsSinceComma;
    out += char(c);
  }
  if (sawComma && !sawPoint && digitsSinceComma != 3) {
    why = quoted(s) + " is not a number";
    return std::nullopt;
  }
  if (negative) {
    if (!out.empty() && (out[0] == '-' || out[0] == '+')) {
      why = quoted(s) + " is not a number";
      return std::nullopt;
    }
    out.insert(out.begin(), '-');
  }
  return out;
}

// The text of a number as Decimal::parse reads it: dressed-up numbers made plain when allowed.
std::optional<std::string> numberText(std::string_view text, bool formatted, std::string& why) {
  if (!formatted) return std::string(trimBlanks(text));
  return plainNumber(text, why);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Date formats

std::string DateFormat::text() const {
  std::string sep = separator ? std::string(1, separator) : std::string();
  std::string y = fourDigitYear ? "YYYY" : "YY";
  return dayFirst ? "DD" + sep + "MM" + sep + y : "MM" + sep + "DD" + sep + y;
}

const std::vector<std::string>& dateFormatTexts() {
  static const std::vector<std::string> texts = {
      "MM/DD/YY",   "MM-DD-YY",   "MMDDYY",   "MM/DD/YYYY", "MM-DD-YYYY", "MMDDYYYY",
      "DD/MM/YY",   "DD-MM-YY",   "DDMMYY",   "DD/MM/YYYY", "DD-MM-YYYY", "DDMMYYYY"};
  return texts;
}

std::optional<DateFormat> dateFormatFromText(std::string_view text) {
  text = trimBlanks(text);
  for (const std::string& t : dateFormatTexts()) {
    if (t != text) continue;
    DateFormat f;
    f.dayFirst = t[0] == 'D';
    f.separator = (t[2] == '/' || t[2] == '-') ? t[2] : 0;
    f.fourDigitYear = t.ends_with("YYYY");
    return f;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Conversions

std::optional<rt::Decimal> readNumber(std::string_view text, int digits, int places, bool formatted,
                                      std::string& why) {
  const auto p = numberText(text, formatted, why);
  if (!p) return std::nullopt;
  const std::string& plain = *p;
  if (plain.empty() || plain == "-") return rt::Decimal(0);
  auto value = rt::Decimal::parse(plain);
  if (!value) {
    why = quoted(text) + " is not a number";
    return std::nullopt;
  }
  rt::Decimal v = value->normalized();
  if (v.scale() > places) {
    why = quoted(trimBlanks(text)) + " has more than " + std::to_string(places) + " decimal place" +
          (places == 1 ? "" : "s");
    return std::nullopt;
  }
  if (v.abs() >= rt::Decimal::fromScaled(rt::pow10(digits), places)) {
    why = quoted(trimBlanks(text)) + " is too large (" + std::to_string(digits - places) +
          " digits before the point at most)";
    return std::nullopt;
  }
  return v;
}

std::optional<uint32_t> readId(std::string_view text, bool formatted, std::string& why) {
  const auto p = numberText(text, formatted, why);
  if (!p) return std::nullopt;
  const std::string& plain = *p;
  if (plain.empty()) return 0u;
  if (!allDigits(plain)) {
    why = quoted(trimBlanks(text)) + " is not a whole number of 0 or more";
    return std::nullopt;
  }
  std::size_t i = plain.find_first_not_of('0');
  if (i == std::string::npos) return 0u;
  std::string_view d = std::string_view(plain).substr(i);
  if (d.size() > 10 || (d.size() == 10 && d > "4294967295")) {
    why = quoted(trimBlanks(text)) + " is too large for an id";
    return std::nullopt;
  }
  return static_cast<uint32_t>(std::stoul(std::string(d)));
}

std::optional<rt::Date> readDate(std::string_view text, const DateFormat& format, std::string& why) {
  std::string_view t = trimBlanks(text);
  if (t.empty()) return rt::Date(0);
  std::array<std::string, 3> parts;
  auto bad = [&]() {
    why = quoted(t) + " is not a date in the form " + format.text();
    return std::nullopt;
  };
  if (format.separator) {
    std::size_t p1 = t.find(format.separator);
    if (p1 == std::string_view::npos) return bad();
    std::size_t p2 = t.find(format.separator, p1 + 1);
    if (p2 == std::string_view::npos) return bad();
    parts[0] = trimBlanks(t.substr(0, p1));
    parts[1] = trimBlanks(t.substr(p1 + 1, p2 - p1 - 1));
    parts[2] = trimBlanks(t.substr(p2 + 1));
  } else {
    std::string compact;
    for (char c : t)
      if (c != ' ') compact += c;
    if (compact.size() != 6 && compact.size() != 8) return bad();
    parts[0] = compact.substr(0, 2);
    parts[1] = compact.substr(2, 2);
    parts[2] = compact.substr(4);
  }
  for (const std::string& p : parts)
    if (!allDigits(p) || p.size() > 4) return bad();
  if (parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() == 3) return bad();
  long first = std::stol(parts[0]), second = std::stol(parts[1]), year = std::stol(parts[2]);
  if (parts[2].size() <= 2) year = rt::expandYear(year);
  long month = format.dayFirst ? second : first, day = format.dayFirst ? first : second;
  rt::Date d = rt::validDate(month, day, year);
  if (d == 0) {
    why = quoted(t) + " is not a day of the calendar (read as " + format.text() + ")";
    return std::nullopt;
  }
  return d;
}

std::string calendarEndFinding(const std::string& name, rt::Date date) {
  if (date <= 0 || rt::year(date) < 9999) return {};
  return name + ": " + rt::clip(rt::format((long long)date, "@d2")) + " is in the calendar's last year, where no fiscal period, payment or "
         "aging can follow it; correct the date in the file.";
}

std::optional<std::string> codePageToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else if (c < 0xA0) {
      char16_t u = kCp1252High[c - 0x80];
      if (u == 0) return std::nullopt;
      appendUtf8(out, u);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

std::string delimitedField(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

int RecordLayout::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return int(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The reader

namespace {

// libcsv keeps blanks around unquoted fields only when no character counts as a space.
int noSpace(unsigned char) { return 0; }

class Reader {
 public:
  Reader(const std::vector<RecordLayout>& layouts, const ReadOptions& options,
         const std::function<void(Row&&)>& onRow, bool codePage)
      : layouts_(layouts), options_(options), onRow_(onRow) {
    result_.codePage = codePage;
    if (options_.format != FileFormat::Fixed) startParser();
  }
  ~Reader() {
    if (parserLive_) csv_free(&parser_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // One physical line without its line feed.
  void line(std::string_view raw) {
    ++result_.lines;
    const uint32_t n = result_.lines;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (n == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    std::string decoded;
    if (result_.codePage) {
      auto d = codePageToUtf8(raw);
      if (!d) {
        fileError(n, "Line " + std::to_string(n) +
                         " holds a byte that is no character of the company's code page (Windows-1252).");
        dropLine(n, raw);
        return;
      }
      decoded = std::move(*d);
    } else {
      if (!isValidUtf8(raw)) {
        fileError(n, "Line " + std::to_string(n) +
                         " is not UTF-8 text; save the file as UTF-8 or read it in the company's code page.");
        dropLine(n, raw);
        return;
      }
      decoded.assign(raw);
    }
    if (n == 1 && options_.skipHeadingLine) return;
    if (options_.format == FileFormat::Fixed) {
      if (isBlankLine(decoded)) return;
      fixedRecord(decoded, n);
      return;
    }
    const bool between = parser_.pstate == 0;  // no record begun
    if (between && isBlankLine(decoded)) return;
    if (between) {
      recordLine_ = n;
      recordStart_ = decoded;
    }
    decoded += '\n';
    std::size_t used = csv_parse(&parser_, decoded.data(), decoded.size(), &Reader::fieldDone,
                                 &Reader::recordDone, this);
    if (used != decoded.size()) {
      fileError(recordLine_, "Line " + std::to_string(recordLine_) +
                                 ": a double quote stands inside a field that is not in quotes, or text "
                                 "follows a closing quote; double the quotes inside a quoted field.");
      dropped(recordLine_, markedLayout(recordStart_));
      dropRecord();
    }
  }

  ReadResult finish() {
    if (options_.format != FileFormat::Fixed && parserLive_) {
      if (parser_.pstate != 0 && parser_.quoted) {
        fileError(recordLine_, "Line " + std::to_string(recordLine_) +
                                   ": a field opens a double quote that is never closed.");
        dropped(recordLine_, markedLayout(recordStart_));
        dropRecord();
      } else {
        csv_fini(&parser_, &Reader::fieldDone, &Reader::recordDone, this);
      }
    }
    if (result_.rows == 0 && result_.errors.empty())
      fileError(0, "The file holds no records.");
    return std::move(result_);
  }

  void fileError(uint32_t line, std::string message) { result_.errors.push_back({line, std::move(message)}); }

 private:
  void startParser() {
    csv_init(&parser_, options_.format == FileFormat::Comma ? (CSV_STRICT | CSV_STRICT_FINI) : 0);
    csv_set_delim(&parser_, options_.format == FileFormat::Comma ? CSV_COMMA : CSV_TAB);
    csv_set_space_func(&parser_, &noSpace);
    parserLive_ = true;
  }
  // A line that cannot be decoded: the record it belongs to is left out, the one begun on an earlier
  // line when it is in the middle of one.
  void dropLine(uint32_t n, std::string_view raw) {
    const bool inRecord = options_.format != FileFormat::Fixed && parserLive_ && parser_.pstate != 0;
    if (inRecord) dropped(recordLine_, markedLayout(recordStart_));
    else dropped(n, markedLayout(raw));
    dropRecord();
  }
  void dropped(uint32_t line, int layout) {
    if (options_.dropped) options_.dropped(line, layout);
  }
  // The layout whose marker the text's first field holds (blanks and an opening quote aside), -1 for
  // none; with one layout, that one.
  int markedLayout(std::string_view text) const {
    if (layouts_.size() == 1) return 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '"') ++i;
    for (std::size_t k = 0; k < layouts_.size(); ++k) {
      const std::string& m = layouts_[k].marker;
      if (m.empty() || text.size() < i + m.size()) continue;
      bool same = true;
      for (std::size_t j = 0; j < m.size() && same; ++j)
        same = std::toupper(static_cast<unsigned char>(text[i + j])) == std::toupper(static_cast<unsigned char>(m[j]));
      if (!same) continue;
      const std::size_t after = i + m.size();
      if (options_.format == FileFormat::Fixed || after == text.size() || text[after] == ',' || text[after] == '\t' ||
          text[after] == '"' || text[after] == ' ')
        return int(k);
    }
    return -1;
  }
  void dropRecord() {
    fields_.clear();
    if (parserLive_) {
      csv_free(&parser_);
      parserLive_ = false;
    }
    if (options_.format != FileFormat::Fixed) startParser();
  }

  static void fieldDone(void* s, std::size_t len, void* data) {
    auto* self = static_cast<Reader*>(data);
    std::string& f = self->fields_.emplace_back(s ? static_cast<const char*>(s) : "", s ? len : 0);
    // a line break inside a quoted field reads as one line feed, however the file ends its lines
    for (char& c : f)
      if (c == '\r') c = '\n';
  }
  static void recordDone(int, void* data) {
    auto* self = static_cast<Reader*>(data);
    self->delimitedRecord();
  }

  int pickLayout(std::string_view first, uint32_t line) {
    if (layouts_.size() == 1) return 0;
    std::string key = rt::upper(trimBlanks(first));
    for (std::size_t i = 0; i < layouts_.size(); ++i)
      if (rt::upper(layouts_[i].marker) == key) return int(i);
    std::string markers;
    for (const RecordLayout& l : layouts_) markers += (markers.empty() ? "" : " or ") + l.marker;
    fileError(line, "Line " + std::to_string(line) + ": the record type " + quoted(trimBlanks(first)) +
                        " is not " + markers + ".");
    return -1;
  }

  void delimitedRecord() {
    std::vector<std::string> fields = std::move(fields_);
    fields_.clear();
    if (layouts_.empty()) return;
    int which = pickLayout(fields.empty() ? std::string_view() : std::string_view(fields[0]), recordLine_);
    if (which < 0) return dropped(recordLine_, -1);
    const RecordLayout& layout = layouts_[std::size_t(which)];
    Row row;
    row.line = recordLine_;
    row.layout = which;
    if (options_.exactFieldCount && fields.size() != layout.fields.size())
      row.errors.push_back("The record holds " + std::to_string(fields.size()) + " field" +
                           (fields.size() == 1 ? "" : "s") + "; its layout reads " +
                           std::to_string(layout.fields.size()) + ".");
    row.values.resize(layout.fields.size());
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      if (i < fields.size()) row.values[i].text = std::move(fields[i]);
      convert(layout.fields[i], row.values[i], row.errors);
    }
    hand(std::move(row));
  }

  void fixedRecord(const std::string& text, uint32_t line) {
    if (layouts_.empty()) return;
    // character offsets of the line
    std::vector<std::size_t> starts;
    starts.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    const std::size_t chars = starts.size() - 1;
    auto slice = [&](std::size_t from, std::size_t width) -> std::string {
      if (from >= chars) return {};
      std::size_t to = std::min(chars, from + width);
      return text.substr(starts[from], starts[to] - starts[from]);
    };
    int which = 0;
    if (layouts_.size() > 1) {
      which = -1;
      for (std::size_t i = 0; i < layouts_.size() && which < 0; ++i) {
        const auto& f = layouts_[i].fields;
        if (!f.empty() && rt::upper(trimBlanks(slice(0, std::size_t(std::max(1, f[0].width))))) ==
                              rt::upper(layouts_[i].marker))
          which = int(i);
      }
      if (which < 0) {
        which = pickLayout(slice(0, 1), line);
        if (which < 0) return dropped(line, -1);
      }
    }
    const RecordLayout& layout = layouts_[std::size_t(which)];
    Row row;
    row.line = line;
    row.layout = which;
    row.values.resize(layout.fields.size());
    std::size_t pos = 0;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const std::size_t w = std::size_t(std::max(0, layout.fields[i].width));
      row.values[i].text = slice(pos, w);
      pos += w;
      convert(layout.fields[i], row.values[i], row.errors);
    }
    if (options_.exactFieldCount && pos < chars && !isBlankLine(slice(pos, chars - pos)))
      row.errors.push_back("The record holds text after position " + std::to_string(pos) +
                           ", where its layout ends.");
    hand(std::move(row));
  }

  void convert(const FieldSpec& spec, FieldValue& v, std::vector<std::string>& errors) {
    std::string why;
    // a NUL byte ends a text where the company keeps it: the field would be cut there, so the
    // record is refused instead
    if (spec.kind != FieldKind::Skip)
      if (const auto at = v.text.find('\0'); at != std::string::npos) {
        errors.push_back(spec.name + " holds a NUL character (byte 0) after " + "\"" + v.text.substr(0, at) + "\"" +
                         "; a field cannot keep it. Remove it from the file.");
        return;
      }
    switch (spec.kind) {
      case FieldKind::Skip:
        break;
      case FieldKind::Text: {
        std::string_view clipped = v.text;
        while (!clipped.empty() && clipped.back() == ' ') clipped.remove_suffix(1);
        std::size_t n = rt::charCount(clipped);
        if (spec.maxLength > 0 && n > std::size_t(spec.maxLength))
          errors.push_back(spec.name + " is " + std::to_string(n) + " characters long; it holds " +
                           std::to_string(spec.maxLength) + " at most.");
        break;
      }
      case FieldKind::Id:
        if (auto id = readId(v.text, spec.formatted, why))
          v.number = rt::Decimal(*id);
        else
          errors.push_back(spec.name + ": " + why + ".");
        break;
      case FieldKind::Number:
        if (auto n = readNumber(v.text, spec.digits, spec.places, spec.formatted, why))
          v.number = *n;
        else
          errors.push_back(spec.name + ": " + why + ".");
        break;
      case FieldKind::Date:
        if (auto d = readDate(v.text, options_.dateFormat, why))
          v.date = *d;
        else
          errors.push_back(spec.name + ": " + why + ".");
        break;
    }
  }

  void hand(Row&& row) {
    ++result_.rows;
    onRow_(std::move(row));
  }

  const std::vector<RecordLayout>& layouts_;
  const ReadOptions& options_;
  const std::function<void(Row&&)>& onRow_;
  ReadResult result_;
  csv_parser parser_{};
  bool parserLive_ = false;
  std::vector<std::string> fields_;
  uint32_t recordLine_ = 0;
  std::string recordStart_;   // the first line of the record being read
};

template <class EachLine>
void splitLines(std::string_view bytes, EachLine&& each) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t nl = bytes.find('\n', start);
    if (nl == std::string_view::npos) {
      each(bytes.substr(start));
      return;
    }
    each(bytes.substr(start, nl - start));
    start = nl + 1;
  }
}

bool chooseCodePage(TextEncoding encoding, bool validUtf8) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return false;
    case TextEncoding::CodePage:
      return true;
    case TextEncoding::Utf8OrCodePage:
      return !validUtf8;
  }
  return false;
}

// The file opened through the program's one check of what it reads (never one of the company's own
// files); null when refused or unreadable.
FILE* openChecked(const std::string& path) {
  std::string problem;
  const int fd = rt::openToRead(path, problem);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

// Reads a file in blocks and hands over its lines; memory stays at one block plus one line.
// `afterBlock` is told the bytes handed over so far (the lines of the block, and the part of a line
// it carries on, included).
template <class EachLine, class AfterBlock>
bool streamLines(const std::string& path, EachLine&& each, AfterBlock&& afterBlock) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(openChecked(path), &std::fclose);
  if (!f) return false;
  std::string carry;
  std::vector<char> block(1 << 16);
  uint64_t done = 0;
  for (;;) {
    if (done) afterBlock(done);
    std::size_t got = std::fread(block.data(), 1, block.size(), f.get());
    if (got == 0) break;
    done += got;
    std::string_view chunk(block.data(), got);
    std::size_t start = 0;
    for (;;) {
      std::size_t nl = chunk.find('\n', start);
      if (nl == std::string_view::npos) {
        carry.append(chunk.substr(start));
        break;
      }
      if (carry.empty()) {
        each(chunk.substr(start, nl - start));
      } else {
        carry.append(chunk.substr(start, nl - start));
        each(std::string_view(carry));
        carry.clear();
      }
      start = nl + 1;
    }
  }
  if (!carry.empty()) each(std::string_view(carry));
  return !std::ferror(f.get());
}
template <class EachLine>
bool streamLines(const std::string& path, EachLine&& each) {
  return streamLines(path, std::forward<EachLine>(each), [](uint64_t) {});
}

// A file saved as UTF-16 begins with its byte-order mark: none of its lines would read.
bool utf16(std::string_view start) {
  return start.size() >= 2 && ((start[0] == '\xFF' && start[1] == '\xFE') || (start[0] == '\xFE' && start[1] == '\xFF'));
}
ReadResult utf16File(const std::string& name) {
  ReadResult r;
  r.errors.push_back({0, "The file " + name + " is UTF-16 (Unicode) text; save it as UTF-8 or in the company's code page "
                                              "(Windows-1252) and import it again."});
  return r;
}

}  // namespace

ReadResult readText(std::string_view bytes, const std::vector<RecordLayout>& layouts,
                    const ReadOptions& options, const std::function<void(Row&&)>& onRow) {
  if (utf16(bytes)) return utf16File("read");
  bool valid = true;
  if (options.encoding == TextEncoding::Utf8OrCodePage)
    splitLines(bytes, [&](std::string_view l) { valid = valid && isValidUtf8(l); });
  Reader reader(layouts, options, onRow, chooseCodePage(options.encoding, valid));
  splitLines(bytes, [&](std::string_view l) { reader.line(l); });
  return reader.finish();
}

ReadResult readFile(const std::string& path, const std::vector<RecordLayout>& layouts,
                    const ReadOptions& options, const std::function<void(Row&&)>& onRow) {
  if (const std::string why = rt::readSourceProblem(path); !why.empty()) {
    ReadResult r;
    r.errors.push_back({0, why});
    return r;
  }
  {
    char start[2] = {0, 0};
    std::unique_ptr<FILE, int (*)(FILE*)> f(openChecked(path), &std::fclose);
    if (f && std::fread(start, 1, 2, f.get()) == 2 && utf16(std::string_view(start, 2))) return utf16File(path);
  }
  bool valid = true;
  if (options.encoding == TextEncoding::Utf8OrCodePage) {
    if (!streamLines(path, [&](std::string_view l) { valid = valid && isValidUtf8(l); })) {
      ReadResult r;
      r.errors.push_back({0, "The file " + path + " cannot be read; check its name and that it exists."});
      return r;
    }
  }
  Reader reader(layouts, options, onRow, chooseCodePage(options.encoding, valid));
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  auto told = [&](uint64_t done) {
    if (options.progress && !ec) options.progress(std::min(done, size), size);
  };
  if (!streamLines(path, [&](std::string_view l) { reader.line(l); }, told)) {
    reader.fileError(0, "The file " + path + " cannot be read; check its name and that it exists.");
  }
  ReadResult r = reader.finish();
  if (!ec && options.progress) options.progress(size, size);
  return r;
}

}  // namespace twkap::import_export
