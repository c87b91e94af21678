#include "twkap/check_layouts/windows/layout_frame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "db/dictionary.h"
#include "report/micr.h"
#include "report/output.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/frame/report_run.h"
#include "twkap/checks/check_formats.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/company_settings.h"

namespace twkap::check_layouts {

namespace {

// The characters a picture shows: "s50" 50, "n$-21.2" 21, "d01" 8, "d02" 10.
int pictureChars(const std::string& p) {
  if (p.empty()) return 20;
  const char k = char(std::tolower(static_cast<unsigned char>(p[0])));
  if (k == 'd') return p.find('2') != std::string::npos ? 10 : 8;
  size_t i = 1;
  while (i < p.size() && !std::isdigit(static_cast<unsigned char>(p[i]))) ++i;
  const int n = std::atoi(p.c_str() + std::min(i, p.size()));
  return n > 0 ? n : 20;
}

// The source of a control from its name: "?APCP:Gross3:2" -> "APCP:Gross3".
std::string sourceOf(const std::string& name) {
  std::string s = name.size() > 1 && name[0] == '?' ? name.substr(1) : name;
  // "APCP:", "MOD:" and "LOC:" belong to the name; any further ":" part marks a second control
  const bool prefixed = s.compare(0, 5, "APCP:") == 0 || s.compare(0, 4, "MOD:") == 0 || s.compare(0, 4, "LOC:") == 0;
  const size_t first = s.find(':');
  const size_t cut = first == std::string::npos ? first : prefixed ? s.find(':', first + 1) : first;
  if (cut != std::string::npos) s.erase(cut);
  return s;
}

// The print record's fields by name, from the data dictionary.
const db::FieldDef* printField(const std::string& name) {
  static std::map<std::string, const db::FieldDef*> fields;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& f : db::dictionary().get("APCPrint").fields) fields[rt::upper(f.name)] = &f;
  });
  auto it = fields.find(rt::upper(name));
  return it == fields.end() ? nullptr : it->second;
}

std::string recordValue(const APCPrintRecord& r, const std::string& name) {
  const db::FieldDef* f = printField(name);
  if (!f) return {};
  const char* p = reinterpret_cast<const char*>(&r) + f->offset;
  switch (f->kind) {
    case db::Kind::String: return f->getText ? std::string(f->getText(p)) : std::string();
    case db::Kind::Decimal: return f->getDec ? rt::Decimal::fromScaled(f->getDec(p), f->places).toString() : "0";
    case db::Kind::Date:
    case db::Kind::Long: return std::to_string(*reinterpret_cast<const int32_t*>(p));
    case db::Kind::ULong: return std::to_string(*reinterpret_cast<const uint32_t*>(p));
    case db::Kind::Byte: return std::to_string(int(*reinterpret_cast<const uint8_t*>(p)));
    default: return {};
  }
}

std::string stubValue(const checks::StubColumns& s, const std::string& name) {
  auto column = [&](const char* prefix, const std::array<rt::Decimal, checks::kStubSlots>& a) -> std::string {
    const size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0) return {};
    const int i = std::atoi(name.c_str() + n);
    return i >= 1 && i <= checks::kStubSlots ? a[size_t(i - 1)].toString() : std::string();
  };
  if (name == "MOD:TOTALNOTPAID") return s.TOTALNOTPAID.toString();
  if (name == "MOD:TOTALDISCRET") return s.TOTALDISCRET.toString();
  if (name == "MOD:TOTALDISCBKCHG") return s.TOTALDISCBKCHG.toString();
  for (auto [prefix, col] : {std::pair{"MOD:NOTPAID", &s.NOTPAID}, {"MOD:DISCRET", &s.DISCRET}, {"MOD:DISCBKCHG", &s.DISCBKCHG}}) {
    std::string v = column(prefix, *col);
    if (!v.empty()) return v;
  }
  return {};
}

bool inBands(const std::vector<std::string>& bands, const std::string& name) {
  return std::find(bands.begin(), bands.end(), name) != bands.end();
}

}  // namespace

static std::function<void(const std::vector<std::string>&)>& pageObserver() {
  static std::function<void(const std::vector<std::string>&)> o;
  return o;
}

void setPageObserver(std::function<void(const std::vector<std::string>& pages)> observer) { pageObserver() = std::move(observer); }

std::string pic(const std::string& p) { return p.empty() || p[0] == '@' ? p : "@" + p; }

report::Control field(const std::string& source, const std::string& picture, int x, int y, const report::Font& font, int width,
                      report::Align align) {
  const int w = width ? width : std::max(200, int(pictureChars(picture) * font.size * 7.6));
  return report::fieldControl("?" + source, pic(picture), x, y, w, int(font.size * 17), font, align);
}

report::Control amount(const std::string& source, const std::string& picture, int x, int y, const report::Font& font) {
  return field(source, picture, x, y, font, 0, report::Align::Right);
}

report::Control label(const std::string& text, int x, int y, const report::Font& font, int width, report::Align align) {
  const int w = width ? width : std::max(200, int(text.size() * font.size * 7));
  return report::textControl("?String:" + text + ":" + std::to_string(x) + "," + std::to_string(y), text, x, y, w,
                             int(font.size * 17), font, align);
}

report::Paper checkPaper(int width, int height, int left, int top, int detailWidth) {
  report::Paper p;
  p.width = width;
  p.height = height;
  p.left = left;
  p.right = width - left - detailWidth;
  p.top = top;
  p.bottom = -top;
  return p;
}

report::Control rule(int x, int y, int width) {
  return report::lineControl("?Line:" + std::to_string(x) + "," + std::to_string(y), x, y, width, 0);
}

// ---- the contract summary of a subcontract stub -------------------------------------------------------

void captionsEndingAt(report::Band& b, const char* const* texts, const int* xs, const int* ys, int count, int end,
                      const report::Font& f) {
  constexpr int kGap = 40;  // kept free before the amounts, and after a text running up to the captions
  int from = end;
  for (int i = 0; i < count; ++i) from = std::min(from, xs[i]);
  // one size for the whole column: the largest at which every caption fits its room
  report::Font font = f;
  for (int i = 0; i < count; ++i) font.size = std::min(font.size, report::fittedSize(f, texts[i], end - 2 * kGap - from));
  for (int i = 0; i < count; ++i) {
    report::Control c = label(texts[i], from, ys[i], font, std::max(1, end - kGap - from), report::Align::Right);
    c.name = "?String:" + std::string(texts[i]) + ":" + std::to_string(xs[i]) + "," + std::to_string(ys[i]);
    b.add(std::move(c));
  }
}

void summaryBlock(report::Band& b, const Summary& s, const char* const* leftText, const char* const* rightText, const int* rightLabelX,
             const int* leftLabelX, const report::Font& f) {
  b.add(label(leftText[3], s.captionX, s.y, f));
  b.add(field("APCP:CostCodeDescription", "s40", s.costCode.x, s.y, f, 2917));
  b.add(label(leftText[4], s.job.x, s.y, f));
  b.add(field("APCP:JobString", "s30", s.jobString.x, s.y, f, 2031));
  if (s.notice1.x >= 0) {  // (a stub without insurance notices gives -1)
    b.add(field("APCP:Expiration1", "s60", s.notice1.x, s.notice1.y, f));
    b.add(field("APCP:Expiration2", "s60", s.notice2.x, s.notice2.y, f));
  }
  // Captions at one x take one size: the font's, or the largest at which each fits before its amount.
  auto oneSize = [&](const char* const* texts, int count, int x, int valueX) {
    report::Font font = f;
    for (int i = 0; i < count; ++i) font.size = std::min(font.size, report::fittedSize(f, texts[i], valueX - 80 - x));
    return font;
  };
  const char* leftSrc[] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  if (leftLabelX) captionsEndingAt(b, leftText, leftLabelX, s.leftYs, 3, s.leftValueX, f);
  const report::Font leftFont = oneSize(leftText, 3, s.leftLabelX, s.leftValueX);
  for (int i = 0; i < 3; ++i) {
    if (!leftLabelX) b.add(label(leftText[i], s.leftLabelX, s.leftYs[i], leftFont, std::max(1, s.leftValueX - 40 - s.leftLabelX)));
    b.add(amount(leftSrc[i], "n$-21.2", s.leftValueX, s.leftYs[i], f));
  }
  b.add(rule(s.leftRule.x, s.leftRule.y, s.leftRuleW));
  const char* rightSrc[] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary", "APCP:BackchargeSummary",
                            "APCP:TotalSummary"};
  if (rightLabelX) captionsEndingAt(b, rightText, rightLabelX, s.rightYs, 5, s.rightValueX, f);
  const report::Font rightFont = oneSize(rightText, 5, s.rightLabelX, s.rightValueX);
  for (int i = 0; i < 5; ++i) {
    if (!rightLabelX) b.add(label(rightText[i], s.rightLabelX, s.rightYs[i], rightFont, std::max(1, s.rightValueX - 40 - s.rightLabelX)));
    b.add(amount(rightSrc[i], "n$-21.2", s.rightValueX, s.rightYs[i], f));
  }
  b.add(rule(s.rightRule.x, s.rightRule.y, s.rightRuleW));
  if (s.remainder.x < 0) return;  // a stub without the remainder
  b.add(field("APCP:Remainder", "s9", s.remainder.x, s.remainder.y, f));
  b.add(amount("APCP:RemainderAmount", "n$-21.2", s.remainderAmount.x, s.remainderAmount.y, f));
}


// ---- words on two lines, money columns, the MICR line ---------------------------------------------

namespace {

constexpr int kSecondLineRoom = 1000;  // the least room that makes a second line of words
constexpr int kColumnGap = 40;         // mils kept free between a column and the text before it

bool isWords(const report::Control& c) { return c.kind == report::Kind::Field && sourceOf(c.name) == "APCP:AmountInWords"; }
bool isStubDescription(const report::Control& c) {
  return c.kind == report::Kind::Field && sourceOf(c.name).rfind("APCP:Description", 0) == 0;
}
bool isSecondLine(const report::Control& c) { return c.name.size() > 2 && c.name.compare(c.name.size() - 2, 2, ":2") == 0; }
bool isMicr(const report::Control& c) {
  return c.kind == report::Kind::Micr || c.font.name == "MICR" || c.font.name == "micr";
}
int lineHeight(const report::Control& c) { return c.height > 0 ? c.height : int(c.font.size * 17); }
// The rows a control takes on its band.
std::pair<int, int> rowsOf(const report::Control& c) {
  switch (c.kind) {
    case report::Kind::Line: return {std::min(c.y, c.y + c.height), std::max(c.y, c.y + c.height) + std::max(1, c.lineWidth)};
    case report::Kind::Box:
    case report::Kind::Image:
    case report::Kind::Check: return {c.y, c.y + c.height};
    case report::Kind::Micr: return {c.y, c.y + report::micr::kHeight};
    default: return {c.y, c.y + lineHeight(c)};
  }
}
// The columns a control takes on its band.
std::pair<int, int> columnsOf(const report::Control& c) {
  if (c.kind == report::Kind::Line) return {std::min(c.x, c.x + c.width), std::max(c.x, c.x + c.width) + 1};
  return {c.x, c.x + std::max(c.width, 1)};
}
// The room of the words on their line (`line` 0) or on the line below it (1): up to the first
// control standing on that line's rows to the right of where the words begin (on their own line,
// the first box or rule: a text beside them is measured as it prints).
int lineRoom(const report::Band& b, const report::Control& words, int line) {
  const int top = words.y + line * lineHeight(words), bottom = top + lineHeight(words);
  int room = words.width;
  for (const auto& c : b.controls) {
    if (c.hidden || &c == &words || isWords(c)) continue;
    if (line == 0 && c.kind != report::Kind::Box && c.kind != report::Kind::Line) continue;
    const auto [r0, r1] = rowsOf(c);
    if (r1 <= top || r0 >= bottom) continue;
    const auto [c0, c1] = columnsOf(c);
    if (c1 <= words.x || c0 >= words.x + room) continue;
    room = c0 <= words.x ? 0 : std::min(room, c0 - words.x - kColumnGap);
  }
  return room;
}

void addSecondLines(report::Band& b) {
  std::vector<report::Control> added;
  for (auto& c : b.controls) {
    if (c.hidden || !isWords(c) || isSecondLine(c)) continue;
    c.picture = pic("s200");  // the whole text the print record holds; the lines are made below
    bool has = false;
    for (const auto& d : b.controls) has = has || (isWords(d) && isSecondLine(d) && !d.hidden);
    if (has) continue;
    // the first line stops before a box or text standing on its rows (the date and amount boxes
    // of a blank-stock face): longer words go on to the second line
    if (const int own = lineRoom(b, c, 0); own > 0 && own < c.width) c.width = own;
    const int room = lineRoom(b, c, 1);
    if (room < kSecondLineRoom) continue;
    report::Control second = c;
    second.name = c.name + ":2";
    second.y = c.y + lineHeight(c);
    second.width = room;
    added.push_back(second);
  }
  for (auto& a : added) b.add(std::move(a));
}

}  // namespace

void fillBand(report::Band& band, const APCPrintRecord& r, const checks::StubColumns& stub, const checks::CheckRunState& run,
              const std::string& payTo) {
  for (auto& c : band.controls) {
    if (c.kind != report::Kind::Field && c.kind != report::Kind::Micr) continue;
    const std::string s = sourceOf(c.name);
    std::string v;
    if (s.compare(0, 5, "APCP:") == 0) v = recordValue(r, s.substr(5));
    else if (s.compare(0, 4, "MOD:") == 0) v = stubValue(stub, s);
    else if (s == "CheckDate") v = std::to_string(run.CheckDate);
    else if (s == "CompanyName") v = run.CompanyName;
    else if (s == "COLINE1") v = run.COLINE1;
    else if (s == "COLINE2") v = run.COLINE2;
    else if (s == "COLINE3") v = run.COLINE3;
    else if (s == "COLINE4") v = run.COLINE4;
    else if (s == "LOC:9209PAYTOSTRING") v = payTo;
    else continue;
    c.text = v;
  }
  // The words on their lines, the MICR line on its character positions.
  report::Control* second = nullptr;
  for (auto& c : band.controls)
    if (isWords(c) && isSecondLine(c) && !c.hidden) second = &c;
  for (auto& c : band.controls) {
    if (c.hidden) continue;
    if (isWords(c) && !isSecondLine(c)) {
      const auto lines = wordLines(c.text, c.font, c.width, second ? second->width : 0);
      // (a record whose words fit neither way never reaches here: the pass is refused first)
      if (lines) {
        c.text = lines->first;
        if (second) second->text = lines->second;
      }
    } else if (isMicr(c) && sourceOf(c.name) == "APCP:MICRLine") {
      const auto line = report::micr::layoutCodeLine(c.text);
      c.text = line.characters;
      c.x = report::micr::cellLeft(kMicrPosition1Right, line.leftPosition);
    }
  }
}

std::optional<std::pair<std::string, std::string>> wordLines(const std::string& words, const report::Font& font, int width, int width2) {
  const std::string text = rt::clip(words);
  if (report::textWidth(font, text) <= width) return std::pair{text, std::string()};
  if (width2 <= 0) return std::nullopt;
  // the longest first line that fits, broken at a blank
  for (size_t cut = text.rfind(' '); cut != std::string::npos && cut > 0; cut = text.rfind(' ', cut - 1)) {
    std::string first = rt::clip(text.substr(0, cut));
    if (report::textWidth(font, first) > width) continue;
    size_t from = text.find_first_not_of(' ', cut);
    std::string second = from == std::string::npos ? std::string() : text.substr(from);
    if (report::textWidth(font, second) <= width2) return std::pair{first, second};
    return std::nullopt;  // a shorter first line only makes the second longer
  }
  return std::nullopt;
}

namespace {
// "@n$-12.2B" -> "@n$-21.2B": the width of a money picture raised to hold the largest amount a money
// field holds (13 digits, their separators, the cents and the sign: 21 characters).
std::string widestMoneyPicture(const std::string& picture) {
  constexpr int kWidest = 21;
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 'n' && picture[1] != 'N')) return picture;
  size_t digits = picture.find_first_of("0123456789", 2);
  if (digits == std::string::npos) return picture;
  size_t dot = picture.find('.', digits);
  if (dot == std::string::npos) return picture;
  const int width = std::atoi(picture.substr(digits, dot - digits).c_str());
  if (width >= kWidest || picture[digits] == '0') return picture;  // (a zero-filled picture keeps its width)
  return picture.substr(0, digits) + std::to_string(kWidest) + picture.substr(dot);
}
}  // namespace

void shapeColumns(report::Layout& l) {
  for (auto& b : l.details) {
    for (auto& c : b.controls)
      if (c.kind == report::Kind::Field) c.picture = widestMoneyPicture(c.picture);
    addSecondLines(b);
    // a stub line's description takes the room of its cell, up to where the amount beside it is
    // printed (the report measures it as it prints), not merely to where the amount's box begins
    report::fitColumns(b, [](const report::Control& c) { return isWords(c) || isStubDescription(c); });
    // a stub line's description prints whole (the print record's 60 characters), in a smaller font
    // where it is wider than its cell
    for (auto& c : b.controls)
      if (isStubDescription(c)) {
        if (c.picture.rfind("@s", 0) == 0 || c.picture.rfind("@S", 0) == 0) c.picture = "@s60";
        if (c.width > 0 && c.fitWidth == 0) c.fitWidth = c.width;
      }
  }
}

std::string faceProblem(const report::Band& face, const APCPrintRecord& r, bool preview) {
  const std::string number = rt::clip(r.CheckNumber.str());
  for (const auto& c : face.controls) {
    if (c.hidden) continue;
    if (isWords(c) && !isSecondLine(c)) {
      int width2 = 0;
      for (const auto& d : face.controls)
        if (!d.hidden && isWords(d) && isSecondLine(d)) width2 = d.width;
      const std::string words = rt::clip(r.AmountInWords.str());
      if (!wordLines(words, c.font, c.width, width2))
        return "Check " + number + " is not printed: its amount in words does not fit on the check face of this stock" +
               std::string(width2 > 0 ? ", not even on two lines" : "") + " (\"" + words +
               "\"). Print it on a check stock with a wider amount line, or pay the amount in smaller checks.";
    }
    if (!preview && isMicr(c) && sourceOf(c.name) == "APCP:MICRLine") {
      const auto line = report::micr::layoutCodeLine(r.MICRLine.str());
      if (line.problem.empty()) continue;
      std::string mend;
      switch (line.field) {
        case report::micr::CodeLine::Field::CheckNumber:
          mend = "Start the run at a check number of at most " + std::to_string(report::micr::kAuxDigits) +
                 " digits in Check Printing, or print on preprinted check stock.";
          break;
        case report::micr::CodeLine::Field::Routing:
        case report::micr::CodeLine::Field::OnUs:
          mend = "Enter the nine-digit routing number and the bank account number of the checking account in its check set-up "
                 "(Setup, Check Set-up).";
          break;
        default: break;
      }
      return "Check " + number + " is not printed: " + line.problem + ". " + mend;
    }
  }
  return {};
}

void hide(report::Layout& l, const std::vector<std::string>& bands, const std::string& source) {
  for (auto& d : l.details)
    if (inBands(bands, d.name))
      for (auto& c : d.controls)
        if (sourceOf(c.name) == source) c.hidden = true;
}

void setPicture(report::Layout& l, const std::vector<std::string>& bands, const std::string& source, const std::string& picture) {
  for (auto& d : l.details)
    if (inBands(bands, d.name))
      for (auto& c : d.controls)
        if (c.kind == report::Kind::Field && sourceOf(c.name) == source) c.picture = pic(picture);
}

// Each copy of a check is a print record of its own (the builder makes them, numbered and
// collated as the company asks), so every page prints once.
constexpr int kCopiesPerPage = 1;

CompanySettings companySettings() {
  CompanySettings s;
  SystemsRecord sys;
  if (!readCompanySettings(sys)) return s;
  s.printCheckNumber = sys.PrintCheckNumber != 0;
  s.currency = sys.UseCurrencyToken != 0;
  s.laserPrintHeight = sys.LaserPrintHeight;
  s.checkPrinter = rt::clip(sys.CheckPrinter.str());
  return s;
}

std::string EDITCURRENCY(const std::string& basePicture) { return basePicture; }

void printBand(report::Report& rep, const std::string& band, const APCPrintRecord& r, const checks::CheckRunState& run,
               const std::string& payTo) {
  auto& b = rep.band(band);
  fillBand(b, r, checks::SETMODULEVARIABLES(r), run, payTo);
  rep.print(band);
}

std::string printerOf(const checks::CheckLayoutCall& call) {
  return call.printer.empty() ? companySettings().checkPrinter : call.printer;
}

void markPreview(const std::vector<std::string>& pages) {
  for (const auto& file : pages) {
    report::Page page = report::readPage(file);
    std::erase_if(page.records, [](const report::Record& r) { return r.kind == report::RecordKind::Micr; });
    const report::FontSpec mark{"Arial", 4800, 1};
    auto known = std::find(page.fonts.begin(), page.fonts.end(), mark);
    if (known == page.fonts.end()) known = page.fonts.insert(page.fonts.end(), mark);
    const uint16_t font = uint16_t(known - page.fonts.begin());
    // Across the top, the middle and the foot of the page: whichever part of it is the check's
    // face, the mark crosses it.
    for (int sixth : {1, 3, 5}) {
      report::Record r;
      r.kind = report::RecordKind::Text;
      r.x = 0;
      r.w = page.width;
      r.y = page.height * sixth / 6 - 400;
      r.h = 800;
      r.font = font;
      r.color = 0xC81E1E;
      r.align = 1;
      r.text = kPreviewMark;
      page.records.push_back(r);
    }
    report::savePage(page, file);
  }
}

bool printableFromPreview(const checks::CheckLayoutCall& call) { return !call.run.Preview && DisablePrintFromPreview != 1; }

report::PreviewResult previewPass(const std::vector<std::string>& pages, const checks::CheckLayoutCall& call,
                                  const std::string& procedure, report::PreviewOptions* shown,
                                  const std::string& documentTitle, std::function<bool()> askPdf) {
  report::PreviewOptions local;
  report::PreviewOptions& opts = shown ? *shown : local;
  // Zoom 1 fits the page; 2 is read as 100 (and kept so); other values are the zoom itself.
  if (GLO.PreviewZoom == 2) GLO.PreviewZoom = 100;
  opts = {};
  // titled by what it shows, as a report's preview is: never by the layout's internal name
  const std::string shows = !documentTitle.empty() ? documentTitle
                            : call.run.Preview      ? "Check Preview"
                            : procedure == checks::kContinuationLayout ? "Stub Continuation"
                            : call.run.PrintPass == "Vouchers"          ? "Vouchers"
                                                                       : "Checks";
  opts.title = "Print Preview - " + shows;
  opts.zoom = GLO.PreviewZoom == 1 ? 0 : GLO.PreviewZoom >= 2 ? GLO.PreviewZoom : 100;
  opts.copies = kCopiesPerPage;
  opts.printable = printableFromPreview(call);
  opts.printer = printerOf(call);
  // A preview of checks goes out only as its voided pages: by e-mail or as a PDF file. Real checks
  // print from the previewer, or go to a PDF file, but are never mailed.
  if (call.run.Preview) opts.buttons.push_back({kEmailButton, "eml.ico"});
  opts.buttons.push_back({kPdfButton, "pdf.ico"});
  if (askPdf) {
    const size_t pdfButton = opts.buttons.size() - 1;
    opts.whileShown = [askPdf = std::move(askPdf), pdfButton](size_t button) { return button != pdfButton || askPdf(); };
  }
  return report::preview(pages, opts);
}

bool pressed(const report::PreviewResult& r, const report::PreviewOptions& o, const std::string& caption) {
  for (size_t i = 0; i < o.buttons.size() && i < r.pressed.size(); ++i)
    if (o.buttons[i].caption == caption && r.pressed[i]) return true;
  return false;
}

void printPassPages(const std::vector<std::string>& pages, const checks::CheckLayoutCall& call, const std::string& procedure,
                    const report::PreviewResult* chosen) {
  if (chosen && (!chosen->printer.empty() || !chosen->outputFile.empty())) return report::printPreviewed(pages, *chosen, procedure);
  report::PrintOptions o;
  o.printer = printerOf(call);
  o.copies = chosen ? chosen->copies : kCopiesPerPage;
  o.documentName = procedure;
  report::printPages(pages, o);
}

checks::CheckLayoutResult outputPages(const checks::CheckLayoutCall& call, report::Report& rep, const std::string& procedure,
                                      bool output, const std::string& documentTitle) {
  checks::CheckLayoutResult result;
  rep.end();
  const std::vector<std::string> pages = rep.pages();
  if (call.run.Preview) markPreview(pages);
  if (pageObserver()) pageObserver()(pages);
  if (output) {
    try {
      if (call.output == checks::Output::Preview && !pages.empty()) {
        const report::PreviewResult chosen = previewPass(pages, call, procedure, nullptr, documentTitle);
        result.reachedOutput = chosen.print && printableFromPreview(call);
        if (result.reachedOutput) printPassPages(pages, call, procedure, &chosen);
        else result.notPrinted = true;
      } else if (call.output == checks::Output::Printer && !pages.empty()) {
        printPassPages(pages, call, procedure, nullptr);
      }
    } catch (const report::PrintCancelled&) {
      result.cancelled = true;
    } catch (const std::exception& e) {
      result.problem = std::string("The checks could not be printed: ") + e.what();
    }
  }
  if (pages.empty()) {
    result.problem = call.output == checks::Output::Preview ? "Nothing to Preview." : "Nothing to Print.";
    return result;
  }
  PdfMe = 1;
  try {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(call.pdfFile).parent_path(), ec);
    report::writePdf(pages, call.pdfFile, {documentTitle.empty() ? procedure : documentTitle, "", "", 1000, 0, 0});
    result.pages = int(pages.size());
  } catch (const std::exception& e) {
    if (result.problem.empty()) result.problem = std::string("The check PDF could not be written: ") + e.what();
  }
  return result;
}

namespace {

void printPass(const checks::CheckLayoutCall& call, report::Report& rep, const LayoutRun& run) {
  if (run.printPass) {
    run.printPass(rep);
    return;
  }
  const auto& records = call.run.PrintRecords;
  for (size_t n = 0; n < records.size(); ++n) {
    rep.pageBreak();  // each record on a page of its own
    run.printRecord(rep, records[n], n, records.size());
  }
}

// A pass previewed or printed runs as every report runs: its progress window (the whole pass prints
// in the first timer cycle, the company's one settings record being the view), Cancel with the
// offer to preview what was made so far, then preview or printer.  The pass PDF is written as the
// report ends, with every page made; the previewer's buttons only set their switches.
class LayoutReportHost : public StandardReportHost {
 public:
  LayoutReportHost(const checks::CheckLayoutCall& call, report::Report& rep, const LayoutRun& run)
      : call_(call), rep_(rep), run_(run) {}
  std::string ProcedureName() const override { return run_.procedure; }
  std::string PrimaryFileName() const override { return "Systems"; }
  long RecordsToProcess() override { return std::max(1L, sys_.acc.Records()); }
  long PrimaryRecordCount() override { return std::max(0L, sys_.acc.Records()); }
  bool OpenView() override { return sys_.acc.SetFile() == db::Level::Benign; }
  ReadResult NextRecord(long&) override {
    if (sys_.acc.TryNext() == db::Level::Benign) return ReadResult::Record;
    return db::errorCode() == db::RecordNotAvailable ? ReadResult::End : ReadResult::Error;
  }
  void OpenReport() override {}
  void PrintRecord() override { printPass(call_, rep_, run_); }
  void EndReport() override {
    result_ = outputPages(call_, rep_, run_.procedure, false, run_.documentTitle);
  }
  // A pass whose PDF could not be written is neither shown nor printed: its checks could not be
  // matched to their files, and the run takes them as never printed.
  std::vector<std::string> Pages() override { return result_.problem.empty() ? rep_.pages() : std::vector<std::string>{}; }
  int Copies() const override { return kCopiesPerPage; }
  // A preview of checks goes out as a PDF file or by e-mail under this name.
  std::string DefaultPdfName() const override {
    return DataFolderFile(call_.run.Preview ? "Check Preview.pdf"
                          : run_.procedure == std::string(checks::kContinuationLayout) ? "Continuation.pdf"
                          : call_.run.PrintPass == "Vouchers"                          ? "Vouchers.pdf"
                                                                                       : "Checks.pdf");
  }
  bool OffersExport() const override { return false; }
  bool Preview(const std::vector<std::string>& pages, int, bool& emailMe, bool& pdfMe, bool& exportMe) override {
    report::PreviewOptions shown;
    chosen_ = previewPass(pages, call_, run_.procedure, &shown, run_.documentTitle, askPdfWhileShown);
    emailMe = pressed(chosen_, shown, kEmailButton);
    pdfMe = pressed(chosen_, shown, kPdfButton);
    exportMe = false;
    // a preview closed without printing, saving or mailing it: nothing reached paper or a file
    // (a PDF counts once it is written: its file dialog may still be cancelled)
    keptOrPrinted_ = (chosen_.print && printableFromPreview(call_)) || emailMe;
    shownOnly_ = !(chosen_.print && printableFromPreview(call_));
    return !shownOnly_;
  }
  // A PDF written from the previewer is the pass sent to a file, as printing it is.
  bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) override {
    const bool written = StandardReportHost::WritePdf(pages, fileName, view);
    pdfWritten_ = pdfWritten_ || written;
    return written;
  }
  bool Print(const std::vector<std::string>& pages, int) override {
    try {
      printPassPages(pages, call_, run_.procedure, previewed_() ? &chosen_ : nullptr);
      return true;
    } catch (const report::PrintCancelled&) {
      notPrinted_ = true;
    } catch (const std::exception& e) {
      printProblem_ = std::string("The checks could not be printed: ") + e.what();
    }
    return false;
  }
  // "Nothing to Preview." and the like reach the user through the check run.
  void Notify(const std::string&, const std::string&, const std::string&) override {}
  checks::CheckLayoutResult result(int answer) const {
    checks::CheckLayoutResult r = result_;
    r.reachedOutput = !previewed_() || keptOrPrinted_ || pdfWritten_;
    // shown, and neither printed nor written to a file
    r.notPrinted = shownOnly_ && !pdfWritten_;
    if (!printProblem_.empty()) r.problem = printProblem_;
    else if (notPrinted_ && r.problem.empty()) r.cancelled = true;  // the print dialog was cancelled
    if (r.pages == 0 && answer == ReportRun::Cancelled && r.problem.empty()) r.cancelled = true;
    else if (r.pages == 0 && r.problem.empty() && !r.cancelled)
      r.problem = call_.output == checks::Output::Preview ? "Nothing to Preview." : "Nothing to Print.";
    return r;
  }

 private:
  const checks::CheckLayoutCall& call_;
  report::Report& rep_;
  const LayoutRun& run_;
  bool previewed_() const { return call_.output == checks::Output::Preview; }
  Local<SystemsRecord> sys_{"Systems"};
  checks::CheckLayoutResult result_;
  report::PreviewResult chosen_;
  std::string printProblem_;
  bool notPrinted_ = false;
  bool keptOrPrinted_ = false;
  bool shownOnly_ = false;   // previewed and closed without Print
  bool pdfWritten_ = false;  // the previewer's PDF button wrote the pass to a file
};

}  // namespace

checks::CheckLayoutResult runLayout(const checks::CheckLayoutCall& call, LayoutRun run) {
  PDFFileName = call.pdfFile;
  const CompanySettings company = companySettings();
  if (run.prepare) run.prepare(run.layout, company);
  shapeColumns(run.layout);
  // A check whose words or MICR line does not fit its face is refused before anything prints.
  if (run.faceBand)
    for (const auto& r : call.run.PrintRecords) {
      const std::string face = run.faceBand(r);
      if (face.empty()) continue;
      const std::string problem = faceProblem(run.layout.band(face), r, call.run.Preview);
      if (!problem.empty()) {
        checks::CheckLayoutResult refused;
        refused.problem = problem;
        GlobalResponse = 1;
        return refused;
      }
    }
  run.layout.title = run.procedure;
  report::Report rep(std::move(run.layout));
  checks::CheckLayoutResult result;
  if (call.output == checks::Output::PdfOnly) {
    rt::errors().SetProcedureName(run.procedure);
    printPass(call, rep, run);
    result = outputPages(call, rep, run.procedure, true, run.documentTitle);
    rt::errors().SetProcedureName();
  } else {
    LayoutReportHost host(call, rep, run);
    const uint8_t preview = GLO.PrintPreview;
    GLO.PrintPreview = call.output == checks::Output::Preview ? 1 : 0;
    const int answer = RunReport(host);
    GLO.PrintPreview = preview;
    PDFFileName = call.pdfFile;  // the frame named the preview's own PDF meanwhile
    result = host.result(answer);
  }
  GlobalResponse = 1;
  return result;
}

}  // namespace twkap::check_layouts
