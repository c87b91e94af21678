/*
 * Lays out lien releases and runs them through the report frame, and sends each requested type to
 * the layout the settings choose. printReleases walks the types and calls printRelease for layouts
 * A and B, or fills the FRB variables and calls printDesignedRelease. printRelease drives a
 * ReleaseRun: NextRecord loads one waiver's values, PrintRecord lays them out on the band and
 * prints it, and waivers that gave a reason for failing are listed afterwards. The exported
 * procedures reach the same path, but take their waivers from TagQue and their run filter from
 * DecimalVariable, so both must be filled before the call.
 */
#include "twkap/lien_waivers/windows/release_forms.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap::lien {
namespace {

// The page area of the releases: 1.25 in from the left, 1.104 in from the top, 6 in wide.
constexpr int kLeft = 1250, kTop = 1104, kWidth = 6000, kBandHeight = 9400;
const char* kFace = "Times New Roman";

// The result serves as both the layout's title and the run's ProcedureName, and it matches the
// name of the exported procedure for the same type and layout.
const char* procedureName(ReleaseType t, Layout l) {
  const bool a = l == Layout::A;
  switch (t) {
    case ReleaseType::ConditionalFinal: return a ? "PrintConditionalFinalA" : "PrintConditionalFinalB";
    case ReleaseType::ConditionalProgress: return a ? "PrintConditionalA" : "PrintConditionalB";
    case ReleaseType::UnconditionalFinal: return a ? "PrintUnconditionalFinalA" : "PrintUnconditionalFinalB";
    case ReleaseType::UnconditionalProgress: return a ? "PrintUnconditionalA" : "PrintUnconditionalB";
  }
  // Reached only by a value outside the enum; each named type has returned above.
  return "";
}

// Turns a point size into a line pitch in mils, with 22 percent added for leading. For 10 point:
// 10 * 1000 / 72 * 1.22 is 169.4, which rounds to 169; 12 point gives 203.
int lineHeight(const report::Font& f) { return int(f.size * 1000 / 72 * 1.22 + 0.5); }

// The lines a text takes in a width: words kept whole, a word wider than the width on a line of
// its own (the report draws it smaller rather than cut).
std::vector<std::string> wrap(const std::string& text, const report::Font& font, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  // The test is <= so that an empty text still makes one pass; the last word sets i to size + 1,
  // which ends the loop.
  while (i <= text.size()) {
    size_t sp = text.find(' ', i);
    if (sp == std::string::npos) sp = text.size();
    const std::string word = text.substr(i, sp - i);
    i = sp + 1;
    // Adjoining spaces give empty words. Skipping them folds a run of spaces into the single one
    // added below.
    if (word.empty()) continue;
    const std::string tried = line.empty() ? word : line + " " + word;
    // The first word of a line is taken without measuring, so an overlong word cannot push out an
    // empty line ahead of itself.
    if (!line.empty() && report::textWidth(font, tried) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = tried;
    }
  }
  // An empty text still answers one empty line, so callers move down by at least one line height.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Lays one release out on a band: the statutory items in their order, the waiver's values in the
// fields, blank fields as lines to fill in by hand. Layout A runs each label and its value on one
// line; layout B sets the labels in a column with the values ruled beside them and the headings
// on shaded bars. `scale` shrinks the body type when a long text would not fit the page.
int layOut(report::Band& band, ReleaseType type, Layout layout, const ReleaseValues& v, double scale) {
  // layOutFitted calls this repeatedly on one band, and the band is used again for the next
  // waiver, so what an earlier pass placed must go first.
  band.controls.clear();
  const StatutoryForm& form = statutoryForm(type);
  const report::Font body{kFace, 10 * scale};
  const report::Font bold{kFace, 10 * scale, true};
  const report::Font heading{kFace, 11 * scale, true};
  // The title and the notice share the largest type of the form: the notice is never smaller.
  const report::Font title{kFace, 12, true};
  const report::Font notice{kFace, 12, true};
  // y is the running position from the band's top, and n numbers the texts, rules and boxes
  // together so that no two controls share a name.
  int y = 0, n = 0;
  // Places one line at the current y and leaves y alone; the callers advance it. That lets a
  // field's label and the first line of its value share a line.
  auto put = [&](const std::string& text, int x, int width, const report::Font& f, report::Align align = report::Align::Left) {
    auto c = report::textControl("?T" + std::to_string(++n), text, x, y, width, lineHeight(f), f, align);
    c.fitWidth = width;
    band.add(std::move(c));
  };
  auto paragraph = [&](const std::string& text, int x, int width, const report::Font& f, report::Align align = report::Align::Left) {
    for (const auto& line : wrap(text, f, width)) {
      put(line, x, width, f, align);
      y += lineHeight(f);
    }
  };
  auto rule = [&](int x, int width) { band.add(report::lineControl("?L" + std::to_string(++n), x, y, width, 0, 8)); };
  const bool b = layout == Layout::B;
  // Layout B only: labels take the first 2600 mils, less a gap of 80, and values the remaining
  // 3400.
  const int labelWidth = 2600;
  for (const FormItem& item : form.items) {
    switch (item.kind) {
      case FormItem::Title:
        if (b) {
          // The box is sized for one title line with 60 mils above and below: 203 + 120 = 323
          // high. The two steps of y by 60 match that padding.
          band.add(report::boxControl("?B" + std::to_string(++n), 0, y, kWidth, lineHeight(title) + 120, report::kNoColor, 15));
          y += 60;
        }
        paragraph(item.text, 0, kWidth, title, report::Align::Center);
        if (b) y += 60;
        y += 120;
        break;
      case FormItem::Notice:
        paragraph(item.text, 0, kWidth, notice);
        y += 140;
        break;
      case FormItem::Heading:
        y += 60;
        // The bar starts 20 mils above the text and is 20 taller than its line, so it ends level
        // with the bottom of the first heading line.
        if (b) band.add(report::boxControl("?B" + std::to_string(++n), 0, y - 20, kWidth, lineHeight(heading) + 20, 0xE6E6E6, 0));
        paragraph(item.text, b ? 60 : 0, kWidth, heading);
        y += 60;
        break;
      case FormItem::Text:
        paragraph(item.text, 0, kWidth, body);
        y += 60;
        break;
      case FormItem::Field: {
        const auto [label, value] = fieldText(item, v);
        // In layout A the value starts 80 mils after the measured end of its own label, so the
        // start differs from field to field; in B it is fixed.
        int x = b ? labelWidth : int(report::textWidth(bold, label)) + 80;
        if (b) {
          put(label, 0, labelWidth - 80, bold);
        } else {
          put(label, 0, x, bold);
        }
        // a value wider than the rest of the line goes on under itself, never cut
        const int room = kWidth - x;
        const int top = y;
        if (value.empty()) {
          // y moves down before the rule is drawn, so the blank to fill in lies at the foot of the
          // label's line rather than through its top.
          y += lineHeight(body);
          rule(x, room);
        } else {
          for (const auto& line : wrap(value, body, room)) {
            put(line, x, room, body);
            y += lineHeight(body);
            // Each wrapped line gets its own rule beneath it, because y has already moved past the
            // text just placed.
            if (b) rule(x, room);
          }
        }
        if (y == top) y += lineHeight(body);
        y += b ? 90 : 60;
        break;
      }
    }
  }
  // The height used, including the gap after the last item; layOutFitted compares it with the band
  // height.
  return y;
}

// Lays the release out, shrinking the body type in steps until it fits its page.
void layOutFitted(report::Band& band, ReleaseType type, Layout layout, const ReleaseValues& v) {
  // Each step takes 5 percent off: body type goes from 10 to 9.5 point and its line from 169 to
  // 161 mils. The title and notice stay at 12 point. If no step fits, the band keeps the last and
  // smallest attempt, as layOut has already filled it.
  for (double scale = 1.0; scale > 0.6; scale -= 0.05)
    if (layOut(band, type, layout, v, scale) <= kBandHeight) return;
}

// Margins are worked back from a page of 8500 by 11000 mils: right 8500 - 1250 - 6000 = 1250,
// bottom 11000 - 1104 - 9400 = 496. The band is exactly as high as the space between the margins,
// which gives each release a page of its own.
report::Layout releaseLayout(ReleaseType type, Layout layout) {
  report::Layout l;
  l.title = procedureName(type, layout);
  l.paper.left = kLeft;
  l.paper.right = 8500 - kLeft - kWidth;
  l.paper.top = kTop;
  l.paper.bottom = 11000 - kTop - kBandHeight;
  l.addDetail("release", kBandHeight);
  return l;
}

// The report frame's view of one release run. It keeps its own copy of the request, and current_
// carries a waiver's values from NextRecord to PrintRecord, so a record must have been read
// successfully before one is printed.
class ReleaseRun : public StandardReportHost {
 public:
  ReleaseRun(ReleaseType type, Layout layout, const ReleaseRequest& r) : type_(type), layout_(layout), request_(r) {}
  std::string ProcedureName() const override { return procedureName(type_, layout_); }
  std::string PrimaryFileName() const override { return "APLien"; }
  // Counts the waivers asked for, including those NextRecord will pass over, so fewer pages than
  // this may come out.
  long RecordsToProcess() override { return long(request_.ids.size()); }
  long PrimaryRecordCount() override { return waiverCount(); }
  bool OpenView() override {
    next_ = 0;
    return true;
  }
  ReadResult NextRecord(long&) override {
    // Goes on past waivers without values until one can be printed. One that gives a reason is
    // kept for the closing message; one that gives none is left out silently.
    while (next_ < request_.ids.size()) {
      std::string why;
      current_ = releaseValues(request_.ids[next_++], request_.runFilter, why);
      if (current_) return ReadResult::Record;
      if (!why.empty()) skipped_.push_back(why);
    }
    return ReadResult::End;
  }
  bool OffersExport() const override { return false; }
  void OpenReport() override { report_ = std::make_unique<report::Report>(releaseLayout(type_, layout_)); }
  void PrintRecord() override {
    // Laid out afresh for each waiver, since the length of its values decides both the wrapping
    // and the type size.
    layOutFitted(report_->band("release"), type_, layout_, *current_);
    report_->print("release");
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  // The frame gets an empty list, not a null access, if it asks before OpenReport has made the
  // report.
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override { return DataFolderFile("Lien Release.pdf"); }
  void Export(const std::vector<std::string>&) override {}
  const std::vector<std::string>& skipped() const { return skipped_; }

 private:
  ReleaseType type_;
  Layout layout_;
  ReleaseRequest request_;
  size_t next_ = 0;
  std::optional<ReleaseValues> current_;
  std::vector<std::string> skipped_;
  std::unique_ptr<report::Report> report_;
};

}  // namespace

// Uses the same layout and fitting as the printed run, so positions and sizes agree with it. Rules
// and boxes are left out; only text controls are returned.
std::vector<PlacedText> releasePage(ReleaseType type, Layout layout, const ReleaseValues& v) {
  report::Layout l = releaseLayout(type, layout);
  report::Band& band = l.band("release");
  layOutFitted(band, type, layout, v);
  std::vector<PlacedText> out;
  for (const auto& c : band.controls)
    if (c.kind == report::Kind::Text) out.push_back({c.text, c.x, c.y, c.font.size, c.font.bold});
  return out;
}

int printRelease(ReleaseType type, Layout layout, const ReleaseRequest& request) {
  try {
    // Asked for here only to see whether it throws. A failure then becomes a message and result 2
    // before the run starts, instead of an exception in the middle of printing.
    statutoryForm(type);
  } catch (const std::exception& e) {
    ui::message(std::string(e.what()) + "|The release was not printed.", "Lien Release", ui::Icon::Exclamation);
    return 2;
  }
  ReleaseRun run(type, layout, request);
  const int result = RunReport(run);
  // Shown whatever the run's result, so waivers skipped before a cancel are named too.
  if (!run.skipped().empty()) {
    std::string text = "These lien waivers were not printed:";
    for (const auto& s : run.skipped()) text += "|" + s;
    ui::message(text + "|Mend them in Print Lien Waiver Forms, then print them again.", "Lien Release",
                ui::Icon::Exclamation);
  }
  return result;
}

void printReleases(const std::array<bool, 4>& wanted, const Settings& settings, const ReleaseRequest& request) {
  for (ReleaseType t : kReleaseOrder) {
    // The enum's value indexes wanted, codes and files alike, while kReleaseOrder alone decides
    // the printing order. Changing the enum's values would pair types with the wrong settings.
    const int i = int(t);
    if (!wanted[i]) continue;
    // Results are not looked at, so cancelling one type does not stop the next. A code other than
    // 1, 2 or 3 prints nothing.
    switch (settings.codes[i]) {
      case 1: printRelease(t, Layout::A, request); break;
      case 2: printRelease(t, Layout::B, request); break;
      case 3: {
        // the designed forms' hand-over names the type's own form: its folder and its name
        const std::string file = rt::clip(settings.files[i]);
        // The folder keeps its trailing slash: "forms/final" splits into "forms/" and "final". A
        // bare name sets an empty folder, which also clears one left by an earlier type.
        const size_t cut = file.find_last_of("/\\");
        FRB::ReportSearchPath = cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
        FRB::ReportFileName = cut == std::string::npos ? file : file.substr(cut + 1);
        FRB::ReportEditAction = 0;
        printDesignedRelease(file, request);
        break;
      }
      default: break;
    }
  }
  // Done after the loop, so a caller's 0 holds for all the types of this call and not just the
  // first.
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

}  // namespace twkap::lien

namespace twkap {
namespace FRB {
// One set per thread: the values must be set on the same thread that goes on to print or design.
thread_local std::string ReportSearchPath;
thread_local std::string ReportFileName;
thread_local uint8_t ReportEditAction = 0;
}  // namespace FRB

namespace {
// Copies the tagged IDs in queue order and takes the run filter as a whole number. payerCustomer
// keeps its default of 0, and the run's result is dropped.
void printTagged(lien::ReleaseType t, lien::Layout l) {
  lien::ReleaseRequest r;
  for (const TagQueRecord& tag : TagQue) r.ids.push_back(tag.ID);
  r.runFilter = int(DecimalVariable.value().scaledTo(0));
  lien::printRelease(t, l, r);
}
}  // namespace

// In these names a plain Conditional or Unconditional means the progress release; the final ones
// say Final.
void PrintConditionalA() { printTagged(lien::ReleaseType::ConditionalProgress, lien::Layout::A); }
void PrintConditionalB() { printTagged(lien::ReleaseType::ConditionalProgress, lien::Layout::B); }
void PrintConditionalFinalA() { printTagged(lien::ReleaseType::ConditionalFinal, lien::Layout::A); }
void PrintConditionalFinalB() { printTagged(lien::ReleaseType::ConditionalFinal, lien::Layout::B); }
void PrintUnconditionalA() { printTagged(lien::ReleaseType::UnconditionalProgress, lien::Layout::A); }
void PrintUnconditionalB() { printTagged(lien::ReleaseType::UnconditionalProgress, lien::Layout::B); }
void PrintUnconditionalFinalA() { printTagged(lien::ReleaseType::UnconditionalFinal, lien::Layout::A); }
void PrintUnconditionalFinalB() { printTagged(lien::ReleaseType::UnconditionalFinal, lien::Layout::B); }

// Other modules print a release type on a layout of their choice, by name.
TWKAP_EXPORT("", 0, "Conditional Progress Release (A)", PrintConditionalA);
TWKAP_EXPORT("", 0, "Conditional Progress Release (B)", PrintConditionalB);
TWKAP_EXPORT("", 0, "Conditional Final Release (A)", PrintConditionalFinalA);
TWKAP_EXPORT("", 0, "Conditional Final Release (B)", PrintConditionalFinalB);
TWKAP_EXPORT("", 0, "Unconditional Progress Release (A)", PrintUnconditionalA);
TWKAP_EXPORT("", 0, "Unconditional Progress Release (B)", PrintUnconditionalB);
TWKAP_EXPORT("", 0, "Unconditional Final Release (A)", PrintUnconditionalFinalA);
TWKAP_EXPORT("", 0, "Unconditional Final Release (B)", PrintUnconditionalFinalB);
}  // namespace twkap
