/*
 * Turns a form into its line-based text and back, and loads and saves that text as a file inside
 * the form folder. Reading goes one way: each line is split into tokens, wrapped in a LineReader
 * that hands out typed settings and remembers which were asked for, and stored in the Form; a
 * setting nobody asked for is an error. Writing shares the item words with the reader and leaves
 * out many settings whose absence reads back as the same value. Saving from the designer compares
 * the file on disk with the text last read, so another station's work is not overwritten
 * unnoticed. Failures found here are thrown as FormError.
 */
#include "designer/form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "rt/file_write.h"

namespace designer {

namespace fs = std::filesystem;

// A line of 0 means the error has no place in a file: what() is then the bare reason, without the
// "Line ..., column ..." prefix.
FormError::FormError(int l, int c, const std::string& why)
    : std::runtime_error(l > 0 ? "Line " + std::to_string(l) + ", column " + std::to_string(c) + ": " + why : why),
      line(l), column(c), reason(why) {}

// Answers nullptr when no band has the name. The pointer leads into `bands`, so adding or removing
// bands can make it dangle.
Band* Form::band(const std::string& n) {
  for (Band& b : bands)
    if (b.name == n) return &b;
  return nullptr;
}
// Casting const away is sound here because the other overload only reads the form.
const Band* Form::band(const std::string& n) const { return const_cast<Form*>(this)->band(n); }

namespace {

constexpr int kLimit = 100000;  // mils: a hundred inches is more than any paper

// These words are the file format for both directions: writeForm prints them and itemKind compares
// against them.
const char* kindWord(ItemKind k) {
  switch (k) {
    case ItemKind::Text: return "text";
    case ItemKind::Field: return "field";
    case ItemKind::Expression: return "expression";
    case ItemKind::Line: return "line";
    case ItemKind::Box: return "box";
    case ItemKind::Picture: return "picture";
  }
  return "text";
}
const char* bandWord(BandKind k) {
  switch (k) {
    case BandKind::Header: return "header";
    case BandKind::Footer: return "footer";
    case BandKind::GroupHeader: return "group-header";
    case BandKind::GroupFooter: return "group-footer";
    case BandKind::Detail: break;
  }
  return "detail";
}
const char* totalWord(Total t) { return t == Total::Sum ? "sum" : t == Total::Count ? "count" : "none"; }

// The lowest version that holds everything of the form.
int versionNeeded(const Form& f) {
  // The first newer feature found settles it: one group band, one band with `previous` or one
  // total makes the file version 2.
  for (const Band& b : f.bands) {
    if (b.group() || b.previous) return 2;
    for (const Item& it : b.items)
      if (it.total != Total::None) return 2;
  }
  return 1;
}
const char* alignWord(Align a) { return a == Align::Center ? "center" : a == Align::Right ? "right" : "left"; }

// The reader works line by line, so a line break inside a text would cut it in two; line breaks
// and tabs become spaces and do not come back. A quote is doubled: 6" pipe is written as "6""
// pipe".
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += "\"\"";
    else if (c == '\n' || c == '\r' || c == '\t') out += ' ';
    else out += c;
  }
  return out + "\"";
}

// The mask keeps the result to six digits, which with the closing zero fit the buffer. It would
// also turn kNoFill into 000000, black, so the caller must test for kNoFill first.
std::string hex(uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", unsigned(c & 0xFFFFFF));
  return buf;
}

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// 10.5 never becomes "10,5". It writes no closing zero; r.ptr marks the end.
std::string number(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Face and size are written even when they equal the inherited ones. Styles that are off and
// colour 0 can be left out because LineReader::font reads them as off and 0, not as inherited.
void writeFont(std::string& out, const Font& f) {
  out += " face=" + quoted(f.face) + " size=" + number(f.size);
  if (f.bold) out += " bold=1";
  if (f.italic) out += " italic=1";
  if (f.underline) out += " underline=1";
  if (f.color) out += " color=" + hex(f.color);
}

// One line split into its words: a leading word, then key=value pairs or bare values.
struct Token {
  std::string key, value;  // key empty for a bare value
  int column = 0;          // of the token's start (1-based)
  // Where the value begins, for errors about the value: for x=5 starting at column 3, `column` is
  // 3 and `valueColumn` is 5. For a bare value both are the same.
  int valueColumn = 0;
};

// Splits at white space outside quotes. The line: band detail "Body" height=500 gives three bare
// values and one pair with key "height" and value "500".
std::vector<Token> tokenize(const std::string& line, int lineNo) {
  std::vector<Token> out;
  size_t i = 0;
  // Reads one value from position i and leaves i just behind it. An unquoted value ends at white
  // space or "="; a quoted one may hold both, and is reported at its opening quote when it is not
  // closed.
  auto readValue = [&](std::string& into) {
    if (i < line.size() && line[i] == '"') {
      const size_t start = i++;
      for (;;) {
        if (i >= line.size()) throw FormError(lineNo, int(start) + 1, "A quoted text is not closed.");
        if (line[i] == '"') {
          // A pair of quotes must be tested before a single one, or the first of the pair would
          // end the text.
          if (i + 1 < line.size() && line[i + 1] == '"') { into += '"'; i += 2; continue; }
          ++i;
          break;
        }
        into += line[i++];
      }
      return;
    }
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '=') into += line[i++];
  };
  while (i < line.size()) {
    // isspace is undefined for negative values, which a plain char can have for bytes above 127,
    // hence the cast.
    if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
    Token t;
    t.column = int(i) + 1;
    t.valueColumn = t.column;
    std::string first;
    // Noted before readValue moves i. A quoted word is not taken as a key, even when "=" follows
    // it.
    const bool wasQuoted = line[i] == '"';
    readValue(first);
    if (!wasQuoted && i < line.size() && line[i] == '=') {
      ++i;
      t.key = first;
      t.valueColumn = int(i) + 1;
      // An empty value has to be written as "" after the equals sign; nothing at all, or a space,
      // is an error.
      if (i >= line.size() || std::isspace(static_cast<unsigned char>(line[i])))
        throw FormError(lineNo, t.column, "\"" + first + "=\" has no value.");
      readValue(t.value);
    } else {
      t.value = first;
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Gives typed access to one line's settings. Token 0 is the line's leading word and is left out of
// both `keys` and the checks. The caller asks for every setting the line may have and then calls
// finish, which refuses the rest.
struct LineReader {
  int lineNo;
  std::vector<Token> tokens;
  std::map<std::string, size_t> keys;  // key -> token index
  std::vector<bool> used;

  // `used` is sized from the member `tokens`, already filled from t, so `tokens` must stay
  // declared before `used`.
  LineReader(int n, std::vector<Token> t) : lineNo(n), tokens(std::move(t)), used(tokens.size(), false) {
    for (size_t i = 1; i < tokens.size(); ++i)
      if (!tokens[i].key.empty()) {
        // Refused at once, since otherwise the later of two values would silently win.
        if (keys.count(tokens[i].key))
          throw FormError(lineNo, tokens[i].column, "\"" + tokens[i].key + "\" is given twice.");
        keys[tokens[i].key] = i;
      }
  }
  [[noreturn]] void fail(size_t token, const std::string& why) const {
    throw FormError(lineNo, token < tokens.size() ? tokens[token].valueColumn : 1, why);
  }
  // Looking a key up also marks it as understood for finish. The pointer stays good as long as the
  // LineReader lives, because `tokens` does not change after construction.
  const Token* get(const std::string& key) {
    auto it = keys.find(key);
    if (it == keys.end()) return nullptr;
    used[it->second] = true;
    return &tokens[it->second];
  }
  // t must come from get and must not be null.
  size_t index(const Token* t) const { return size_t(t - tokens.data()); }
  // A missing key gives `def` without a range check; lo and hi themselves are allowed.
  int integer(const std::string& key, int def, int lo, int hi) {
    const Token* t = get(key);
    if (!t) return def;
    int v = 0;
    auto r = std::from_chars(t->value.data(), t->value.data() + t->value.size(), v);
    // from_chars stops at the first character it cannot use, so the end is checked too: "12a" and
    // "12.5" are refused, not read as 12. A number too large for an int sets r.ec.
    if (r.ec != std::errc() || r.ptr != t->value.data() + t->value.size())
      fail(index(t), "\"" + key + "\" must be a whole number, not \"" + t->value + "\".");
    if (v < lo || v > hi)
      fail(index(t), "\"" + key + "\" must lie between " + std::to_string(lo) + " and " + std::to_string(hi) + ".");
    return v;
  }
  double real(const std::string& key, double def, double lo, double hi) {
    const Token* t = get(key);
    if (!t) return def;
    double v = 0;
    auto r = std::from_chars(t->value.data(), t->value.data() + t->value.size(), v);
    if (r.ec != std::errc() || r.ptr != t->value.data() + t->value.size() || v < lo || v > hi)
      fail(index(t), "\"" + key + "\" must be a number between " + number(lo) + " and " + number(hi) + ".");
    return v;
  }
  // A missing flag is false, not inherited; font relies on this.
  bool flag(const std::string& key) {
    const Token* t = get(key);
    if (!t) return false;
    if (t->value != "0" && t->value != "1") fail(index(t), "\"" + key + "\" must be 0 or 1.");
    return t->value == "1";
  }
  std::string text(const std::string& key, const std::string& def = "") {
    const Token* t = get(key);
    return t ? t->value : def;
  }
  // "none" is a separate word because six digits reach only FFFFFF and can never give kNoFill
  // (FF000000).
  uint32_t color(const std::string& key, uint32_t def, bool noneAllowed = false) {
    const Token* t = get(key);
    if (!t) return def;
    if (noneAllowed && t->value == "none") return kNoFill;
    uint32_t v = 0;
    auto r = std::from_chars(t->value.data(), t->value.data() + t->value.size(), v, 16);
    // The length is checked as well, since from_chars would also accept a short value such as
    // "FF".
    if (t->value.size() != 6 || r.ec != std::errc() || r.ptr != t->value.data() + t->value.size())
      fail(index(t), "\"" + key + "\" must be a colour of six hexadecimal digits (RRGGBB)" +
                         std::string(noneAllowed ? " or none." : "."));
    return v;
  }
  // Without any font key the answer is none, and the item or band goes on following the font above
  // it. With at least one key, face and size come from `base` when missing, but styles and colour
  // start afresh: over a bold Arial 12, italic=1 alone gives Arial 12 italic, not bold, in black.
  std::optional<Font> font(const Font& base) {
    if (!keys.count("face") && !keys.count("size") && !keys.count("bold") && !keys.count("italic") &&
        !keys.count("underline") && !keys.count("color"))
      return std::nullopt;
    Font f = base;
    f.face = text("face", base.face);
    // The bases passed in are the default font or fonts that went through this check, so an empty
    // face can only come from this line's own "face" key and get finds it.
    if (f.face.empty()) fail(index(get("face")), "A font needs a face.");
    f.size = real("size", base.size, 1, 144);
    f.bold = flag("bold");
    f.italic = flag("italic");
    f.underline = flag("underline");
    f.color = color("color", 0);
    return f;
  }
  // Every key=value of the line was understood; a bare word after the first counts as unknown.
  void finish(size_t bare) {
    // Must run after the settings were read, as it goes by `used`. `bare` is the first token index
    // at which a bare value is no longer allowed: a band line passes 3, leaving room for its kind
    // and name at 1 and 2.
    for (size_t i = 1; i < tokens.size(); ++i) {
      if (tokens[i].key.empty()) {
        if (i < bare) continue;
        throw FormError(lineNo, tokens[i].column, "\"" + tokens[i].value + "\" is not understood here.");
      }
      if (!used[i]) throw FormError(lineNo, tokens[i].column, "\"" + tokens[i].key + "\" is not a setting of this line.");
    }
  }
};

// Comparing with kindWord keeps reader and writer on the same words. A new kind must be added to
// this list too, or its lines can be written but not read.
std::optional<ItemKind> itemKind(const std::string& w) {
  for (ItemKind k : {ItemKind::Text, ItemKind::Field, ItemKind::Expression, ItemKind::Line, ItemKind::Box,
                     ItemKind::Picture})
    if (w == kindWord(k)) return k;
  return std::nullopt;
}

}  // namespace

std::string writeForm(const Form& f) {
  std::string out = "twkform " + std::to_string(versionNeeded(f)) + "\n";
  out += "type " + quoted(f.reportType) + "\n";
  out += "name " + quoted(f.name) + "\n";
  const Paper& p = f.paper;
  out += "paper width=" + std::to_string(p.width) + " height=" + std::to_string(p.height) +
         " orientation=" + (p.landscape ? "landscape" : "portrait") + " left=" + std::to_string(p.left) +
         " top=" + std::to_string(p.top) + " right=" + std::to_string(p.right) + " bottom=" +
         std::to_string(p.bottom) + "\n";
  out += "font";
  writeFont(out, f.font);
  out += "\n";
  if (!f.order.empty()) out += "order " + quoted(f.order) + "\n";
  if (!f.filter.empty()) out += "filter " + quoted(f.filter) + "\n";
  for (const Band& b : f.bands) {
    out += "\nband " + std::string(bandWord(b.kind)) + " " + quoted(b.name) + " height=" + std::to_string(b.height);
    // The reader knows `on` for group bands only. An empty one is left out and reads back as
    // empty, meaning the whole report.
    if (b.group() && !b.on.empty()) out += " on=" + quoted(b.on);
    if (b.previous) out += " previous=1";
    if (b.font) writeFont(out, *b.font);
    out += "\n";
    for (const Item& it : b.items) {
      // Position and size are written in full: the reader takes a missing w or h as 0, not as the
      // 1000 and 200 a new Item starts with.
      out += "  " + std::string(kindWord(it.kind)) + " x=" + std::to_string(it.x) + " y=" + std::to_string(it.y) +
             " w=" + std::to_string(it.width) + " h=" + std::to_string(it.height);
      switch (it.kind) {
        case ItemKind::Text:
        case ItemKind::Field:
        case ItemKind::Expression:
          out += " value=" + quoted(it.value);
          if (!it.picture.empty()) out += " picture=" + quoted(it.picture);
          if (it.align != Align::Left) out += " align=" + std::string(alignWord(it.align));
          if (it.kind != ItemKind::Text && it.total != Total::None) out += " total=" + std::string(totalWord(it.total));
          if (it.font) writeFont(out, *it.font);
          break;
        case ItemKind::Picture:
          out += " value=" + quoted(it.value);
          break;
        case ItemKind::Line:
        case ItemKind::Box:
          // `width` is the thickness of the stroke, while `w` above is the item's extent.
          out += " width=" + std::to_string(it.lineWidth);
          if (it.lineColor) out += " color=" + hex(it.lineColor);
          // The test is against kNoFill and not 0, because 0 is a black fill and must be written.
          if (it.kind == ItemKind::Box && it.fill != kNoFill) out += " fill=" + hex(it.fill);
          break;
      }
      out += "\n";
    }
    out += "end\n";
  }
  return out;
}

// Reads in three states: until the version line is seen nothing else is accepted; after it come
// settings and band lines; while `band` is set, a line is an item or "end". The first error ends
// the reading by exception, so no half-read form is returned.
ParsedForm parseFormWithOrigins(const std::string& text) {
  ParsedForm pf;
  Form& f = pf.form;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool versionSeen = false;
  // The open band, or null between bands. It points into f.bands, which grows only while no band
  // is open, so it cannot dangle.
  Band* band = nullptr;
  // The names of the bands read so far and the header and footer found, so that each new band is
  // checked against them at once, however many came before it.
  std::unordered_set<std::string> bandNames;
  constexpr size_t kNone = size_t(-1);
  // Kept as indexes because f.bands may move its elements when it grows.
  size_t headerAt = kNone, footerAt = kNone;
  while (std::getline(in, line)) {
    ++lineNo;
    // Files with CRLF line ends leave a CR here. Blank and comment lines are skipped only after
    // counting, so line numbers agree with an editor's.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Token> toks = tokenize(line, lineNo);
    if (toks.empty()) continue;   // a line of other white space only (a lone CR, VT or FF)
    const std::string word = toks[0].key.empty() ? toks[0].value : toks[0].key;
    // `toks` is moved from here on, so later code goes through r.tokens; `word` was copied before.
    LineReader r(lineNo, std::move(toks));
    // Fetches the bare value at position i, refusing the line when it is missing or a key=value
    // pair stands there.
    auto bare = [&](size_t i, const std::string& what) -> const Token& {
      if (r.tokens.size() <= i || !r.tokens[i].key.empty())
        throw FormError(lineNo, r.tokens[0].column, "\"" + word + "\" needs " + what + ".");
      return r.tokens[i];
    };
    if (!versionSeen) {
      if (word != "twkform" || r.tokens.size() != 2)
        throw FormError(lineNo, r.tokens[0].column, "This is not a form file (it does not begin with \"twkform\").");
      int v = 0;
      const std::string& vs = r.tokens[1].value;
      auto res = std::from_chars(vs.data(), vs.data() + vs.size(), v);
      if (res.ec != std::errc() || res.ptr != vs.data() + vs.size() || v < 1)
        throw FormError(lineNo, r.tokens[1].column, "The form file's version \"" + vs + "\" is not a number.");
      if (v > kFormVersion)
        throw FormError(lineNo, r.tokens[1].column,
                        "The form file is of version " + std::to_string(v) + "; this program reads versions up to " +
                            std::to_string(kFormVersion) + ".");
      versionSeen = true;
      continue;
    }
    // A "band" line inside an open band lands here too and is refused as an unknown item, so bands
    // cannot nest.
    if (band) {
      if (word == "end") {
        r.finish(1);
        band = nullptr;
        continue;
      }
      auto kind = itemKind(word);
      if (!kind) throw FormError(lineNo, r.tokens[0].column, "\"" + word + "\" is not a kind of item.");
      Item it;
      it.kind = *kind;
      it.x = r.integer("x", 0, -kLimit, kLimit);
      it.y = r.integer("y", 0, -kLimit, kLimit);
      // A line may run left or up, so its extent can be negative: x=500 w=-200 ends at 300. Other
      // items need 0 or more.
      const bool isLine = *kind == ItemKind::Line;
      it.width = r.integer("w", 0, isLine ? -kLimit : 0, kLimit);
      it.height = r.integer("h", 0, isLine ? -kLimit : 0, kLimit);
      switch (*kind) {
        case ItemKind::Text:
        case ItemKind::Field:
        case ItemKind::Expression: {
          const Token* v = r.get("value");
          if (!v && *kind != ItemKind::Text)
            throw FormError(lineNo, r.tokens[0].column, "A " + word + " needs a value=.");
          it.value = v ? v->value : "";
          it.picture = r.text("picture");
          // A missing key reads as "left", which is accepted; when the last branch is reached the
          // key was given, so get cannot return null there. The same holds for "total" below.
          const std::string a = r.text("align", "left");
          if (a == "left") it.align = Align::Left;
          else if (a == "center") it.align = Align::Center;
          else if (a == "right") it.align = Align::Right;
          else r.fail(r.index(r.get("align")), "\"align\" must be left, center or right.");
          // The base only fills in a missing face or size, and is the form's font as read so far:
          // a "font" line further down does not change items already read.
          it.font = r.font(band->font ? *band->font : f.font);
          // On a text item `total` is not asked for, so finish refuses it as an unknown setting.
          if (*kind != ItemKind::Text) {
            const std::string t = r.text("total", "none");
            if (t == "sum") it.total = Total::Sum;
            else if (t == "count") it.total = Total::Count;
            else if (t != "none") r.fail(r.index(r.get("total")), "\"total\" must be none, sum or count.");
            if (it.total != Total::None && band->kind != BandKind::GroupFooter)
              r.fail(r.index(r.get("total")), "A total prints only in a group footer.");
          }
          break;
        }
        case ItemKind::Picture: {
          const Token* v = r.get("value");
          if (!v || v->value.empty()) throw FormError(lineNo, r.tokens[0].column, "A picture needs a value= (its file).");
          it.value = v->value;
          break;
        }
        case ItemKind::Line:
        case ItemKind::Box:
          it.lineWidth = r.integer("width", 10, 0, 1000);
          it.lineColor = r.color("color", 0);
          // Only a box asks for `fill`, so a line that has one is refused by finish.
          if (*kind == ItemKind::Box) it.fill = r.color("fill", kNoFill, true);
          break;
      }
      r.finish(1);
      band->items.push_back(std::move(it));
      // pf.items got its list when the band was opened, so pf.items[b][i] is the origin of
      // f.bands[b].items[i]. Both must be appended together.
      pf.items.back().push_back(Origin{lineNo, r.tokens[0].column});
      continue;
    }
    if (word == "type") {
      f.reportType = bare(1, "the name of its report").value;
      r.finish(2);
    } else if (word == "name") {
      f.name = bare(1, "a name").value;
      r.finish(2);
    } else if (word == "paper") {
      Paper& p = f.paper;
      // A missing paper setting takes the default given here, whatever an earlier paper line said.
      p.width = r.integer("width", 8500, 1000, kLimit);
      p.height = r.integer("height", 11000, 1000, kLimit);
      const std::string o = r.text("orientation", "portrait");
      if (o != "portrait" && o != "landscape")
        r.fail(r.index(r.get("orientation")), "\"orientation\" must be portrait or landscape.");
      p.landscape = o == "landscape";
      p.left = r.integer("left", 250, 0, kLimit);
      p.top = r.integer("top", 250, 0, kLimit);
      p.right = r.integer("right", 250, 0, kLimit);
      p.bottom = r.integer("bottom", 250, 0, kLimit);
      r.finish(1);
    } else if (word == "font") {
      // The base is a fresh Font, not f.font, so a second font line starts from the defaults. A
      // line without font keys changes nothing.
      auto fo = r.font(Font{});
      if (fo) f.font = *fo;
      r.finish(1);
    } else if (word == "order") {
      f.order = bare(1, "its fields").value;
      // One past the token's start is the first character inside the quotes: for order "Name" the
      // token is at column 7 and the origin at 8.
      pf.order = Origin{lineNo, r.tokens[1].column + 1};
      r.finish(2);
    } else if (word == "filter") {
      f.filter = bare(1, "an expression").value;
      pf.filter = Origin{lineNo, r.tokens[1].column + 1};
      r.finish(2);
    } else if (word == "band") {
      Band b;
      const Token& k = bare(1, "a kind (header, detail, footer, group-header or group-footer)");
      if (k.value == "header") b.kind = BandKind::Header;
      else if (k.value == "detail") b.kind = BandKind::Detail;
      else if (k.value == "footer") b.kind = BandKind::Footer;
      else if (k.value == "group-header") b.kind = BandKind::GroupHeader;
      else if (k.value == "group-footer") b.kind = BandKind::GroupFooter;
      else
        throw FormError(lineNo, k.column,
                        "\"" + k.value + "\" is not a kind of band (header, detail, footer, group-header or group-footer).");
      const Token& n = bare(2, "a name");
      b.name = n.value;
      if (b.name.empty() || b.name == "header" || b.name == "footer" || b.name == "form")
        throw FormError(lineNo, n.column, "A band needs a name of its own (not \"header\", \"footer\" or \"form\").");
      if (bandNames.count(b.name)) throw FormError(lineNo, n.column, "There is already a band named \"" + b.name + "\".");
      // Picks the earlier band's place by kind; detail and group bands get kNone and may occur any
      // number of times.
      if (const size_t o = b.kind == BandKind::Header ? headerAt : b.kind == BandKind::Footer ? footerAt : kNone; o != kNone)
        throw FormError(lineNo, k.column, "A form has one " + k.value + " band; \"" + f.bands[o].name + "\" is one already.");
      b.height = r.integer("height", 1000, 0, kLimit);
      // `on` and `previous` are asked for only where they mean something, so finish refuses them
      // on other kinds of band.
      if (b.group()) b.on = r.text("on");
      if (b.kind == BandKind::Detail) b.previous = r.flag("previous");
      b.font = r.font(f.font);
      r.finish(3);
      bandNames.insert(b.name);
      f.bands.push_back(std::move(b));
      pf.items.emplace_back();
      // Taken after push_back, which may have moved the bands. The empty list added to pf.items
      // just before keeps its indexes in step with f.bands.
      band = &f.bands.back();
      if (band->kind == BandKind::Header) headerAt = f.bands.size() - 1;
      if (band->kind == BandKind::Footer) footerAt = f.bands.size() - 1;
    } else {
      throw FormError(lineNo, r.tokens[0].column, "\"" + word + "\" is not a setting of a form.");
    }
  }
  // Also reached when the file holds nothing but blank lines and comments.
  if (!versionSeen) throw FormError(0, 0, "This is not a form file (it is empty).");
  if (band) throw FormError(lineNo, 1, "The band \"" + band->name + "\" has no \"end\".");
  return pf;
}

Form parseForm(const std::string& text) { return parseFormWithOrigins(text).form; }

// Works on the name alone and does not look at the disk; links among the folders are checked by
// saveFormInFolder. "checks/ap" in "/forms" gives "/forms/checks/ap".
std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (name.empty()) throw FormError(0, 0, "No file name is given.");
  const fs::path p(name);
  // Joining an absolute path with "/" would drop the folder altogether. A backslash is an ordinary
  // character on POSIX, so "..\x" would be a single part that the loop below does not recognise.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory() || name.find('\\') != std::string::npos)
    throw FormError(0, 0, "The file \"" + name + "\" is not inside the form folder.");
  // Whole parts are compared: "a..b" is allowed, while "a/../b" is refused although it would stay
  // inside.
  for (const auto& part : p)
    if (part == "..") throw FormError(0, 0, "The file \"" + name + "\" is not inside the form folder.");
  return (fs::path(folder) / p).string();
}

ParsedForm loadFormWithOrigins(const std::string& path) {
  std::string text, problem;   // never one of the company's own files
  if (!rt::readWholeFile(path, text, problem))
    throw FormError(0, 0, "The form file \"" + path + "\" cannot be opened: " + problem);
  return parseFormWithOrigins(text);
}

Form loadForm(const std::string& path) { return loadFormWithOrigins(path).form; }

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why = "") {
  throw FormError(0, 0, "The form file \"" + path + "\" cannot be written" + (why.empty() ? "." : ": " + why));
}

}  // namespace

void saveForm(const Form& form, const std::string& path) {
  // The form is written through the program's one file-writing routine: into a new file made
  // exclusively beside the old one (a name planted there beforehand is never opened), then renamed
  // over it. A link standing at the form's own name is not replaced or written through.
  try {
    // The text is complete before any writing starts. A refusal is passed on as FormError, the
    // type callers of this module expect.
    rt::writeWholeFile(path, writeForm(form), rt::kCompanyFile);
  } catch (const rt::WriteRefused& e) {
    cannotWrite(path, e.what());
  }
}

// Tries to read first and asks whether the file exists only after a failure, so a file that
// vanishes in between counts as absent, not as an error.
FormFileRead readFormFile(const std::string& path) {
  FormFileRead r;
  r.path = path;
  std::string problem;
  if (rt::readWholeFile(path, r.text, problem)) {
    r.existed = true;
    return r;
  }
  // none there (also one removed while it was being read): no file, not a fault
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is missing is reported as
  // unreadable and not taken for an absent file. The text is cleared so that `existed` false goes
  // with an empty one.
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) {
    r.text.clear();
    return r;
  }
  throw FormError(0, 0, "The form file \"" + path + "\" cannot be opened: " + problem);
}

namespace {

std::string notSaved(const std::string& name, const std::string& what, const std::string& todo) {
  return "The form file \"" + name + "\" " + what + "; nothing was saved.  What you designed is still in the designer: " + todo;
}
std::string changedSince(const std::string& name) {
  return notSaved(name, "was saved at another station after it was opened here",
                  "save it under another name, or open the file again to see it as it is now.");
}
std::string madeSince(const std::string& name, bool sameName) {
  return notSaved(name,
                  sameName ? "was made at another station after this form was begun here"
                           : "is already in the form folder and was not opened here",
                  "save it under another name, or open that file to see it.");
}

}  // namespace

// Checks the name, then the folders, then the file's present state, and only then writes. `read`
// is both the state to compare with and, after success, the new state for the next save.
std::string saveFormInFolder(const Form& form, const std::string& folder, const std::string& name, FormFileRead* read) {
  const std::string path = pathInFolder(folder, name);
  // Every folder between the form folder and the file must be a real folder in it: a link among
  // them would lead the file out of the form folder. Missing ones are made.
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path at(folder);
  const fs::path parent = fs::path(name).parent_path();
  for (const auto& part : parent) {
    if (part.empty() || part == ".") continue;
    at /= part;
    struct stat st {};
    // lstat describes a link itself, so a link to a folder does not pass the S_ISDIR test below as
    // stat would let it.
    if (::lstat(at.c_str(), &st) != 0) {
      // Another station may make the folder between lstat and mkdir, so EEXIST is no error; the
      // second lstat then finds out what really stands there.
      if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) cannotWrite(path, std::strerror(errno));
      if (::lstat(at.c_str(), &st) != 0) cannotWrite(path, std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode))
      throw FormError(0, 0, "The file \"" + name + "\" is not inside the form folder (\"" + at.string() + "\" is a link).");
  }
  // Without `read` there is nothing to compare with, and an existing file is replaced without
  // these checks.
  if (!read) {
    saveForm(form, path);
    return path;
  }
  // Written over the file only as it was read here: a file saved at another station since is
  // refused, and so is one standing at a name this designer never opened (a new form's, or a name
  // typed in place of the one opened). A file removed since is made anew: nobody's save is lost.
  const bool opened = fs::path(read->path).lexically_normal() == fs::path(path).lexically_normal();
  const FormFileRead now = readFormFile(path);
  if (now.existed && !(opened && read->existed)) throw FormError(0, 0, madeSince(name, opened));
  // The whole text is compared, not a time stamp, so a file saved again with the same content does
  // not stop the save.
  if (now.existed && now.text != read->text) throw FormError(0, 0, changedSince(name));
  const bool replace = now.existed;   // else made only where none stands when it is put in place
  const std::string text = writeForm(form);
  try {
    rt::FileWrite w(path, rt::kCompanyFile | (replace ? 0u : unsigned(rt::kNewFile)));
    w.write(text);
    // made whole on disk before the last look, so that the look and the rename follow each other
    // closely (commit's own flush then has nothing left to do)
    if (::fsync(w.fd()) != 0) cannotWrite(path, std::strerror(errno));
    if (replace) {
      // Catches a save made while the new file was being written. If the file has been removed
      // meanwhile, the save goes on and makes it anew.
      const FormFileRead last = readFormFile(path);
      if (last.existed && last.text != read->text) throw FormError(0, 0, changedSince(name));
    }
    // What remains: a save at another station renamed into place between that last look and this
    // rename (a few system calls) is replaced unseen; a file made there in that time is not, the
    // rename of a new file never replacing one.
    w.commit();
  } catch (const rt::WriteRefused& e) {
    std::error_code ec2;
    // When a new file is refused and a regular file now stands at the name, another station made
    // it in the meantime, and the message says so; other failures give the plain reason.
    if (!replace && fs::is_regular_file(fs::symlink_status(path, ec2))) throw FormError(0, 0, madeSince(name, opened));
    cannotWrite(path, e.what());
  }
  *read = {path, true, text};
  return path;
}

}  // namespace designer
