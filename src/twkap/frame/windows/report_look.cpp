/*
 * Applies the suite's report colours and the user's font to a layout, and builds the text lines
 * that describe a saved report format. ApplyReportLook finds controls by name, so they must be in
 * the layout before it runs. The format description passes through the shared queue RptLimitQ:
 * SavedFormatFooter empties and seeds it, BUILDAPLIMITFOOTER fills it from the APL buffer, and the
 * rows are then copied out. REPORTEXPORT reads RXQueue, which must be filled before the call.
 */
#include "twkap/frame/windows/report_look.h"

#include <algorithm>

#include "db/file.h"
#include "report/layout.h"
#include "rt/picture.h"
#include "suite/windows/report_kit.h"
#include "twkap/frame/report_strings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap {

// Swaps the lowest and third bytes and keeps the middle one: 255 (pure red) becomes 0xFF0000. The
// top byte is dropped.
uint32_t ReportRgb(int32_t c) {
  if (c < 0) return report::kNoColor;
  const uint32_t u = uint32_t(c);
  return ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

UserReportFont CurrentUserReportFont() {
  UserFileRecord user;
  if (!readUser(UserID.str(), user)) return {};
  return {user.ReportFont.str(), int(user.ReportFontSize)};
}

namespace {

bool Named(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Lines and boxes take the colour on their stroke, other kinds on their text. A negative colour
// returns early, so the design's colour stays.
void Colour(report::Control& c, int32_t suiteColor) {
  if (suiteColor < 0) return;
  const uint32_t rgb = ReportRgb(suiteColor);
  if (c.kind == report::Kind::Line || c.kind == report::Kind::Box)
    c.lineColor = rgb;
  else
    c.font.color = rgb;
}

}  // namespace

void ApplyReportLook(report::Layout& layout, const ReportLookNames& names, const UserReportFont* font) {
  const bool newName = font && !font->name.empty() && font->name != "Arial Narrow";
  const bool newSize = font && font->size != 0 && font->size != 8;
  auto apply = [&](report::Band& band) {
    for (auto& c : band.controls) {
      if (Named(names.titles, c.name)) Colour(c, ReportTitleColor);
      if (Named(names.footer, c.name)) Colour(c, ReportFooterColor);
      if (Named(names.shading, c.name)) {
        // Only -1 hides the shading; another negative value goes through ReportRgb and sets the
        // fill to kNoColor.
        if (ReportShadingColor == -1)
          c.hidden = true;
        else
          c.fill = ReportRgb(ReportShadingColor);
      }
      if (newName) c.font.name = font->name;
      // The test is on the control's own designed size: with a user size of 6, text of size 8
      // becomes 6 while a title of 14 or a line of 7 keeps its size.
      if (newSize && c.font.size == 8) c.font.size = font->size;
    }
  };
  apply(layout.header);
  apply(layout.footer);
  apply(layout.form);
  for (auto& d : layout.details) apply(d);
}

// ---- the saved format's footer ----

namespace {

void AddLimit(const std::string& line) {
  RptLimitQRecord r;
  r.Line = line;
  RptLimitQ.add(r);
}

std::string DateText(int32_t d) { return d ? rt::format(static_cast<long long>(d), "@d2") : "(none)"; }

}  // namespace

void BUILDAPLIMITFOOTER() {
  // The caller's row naming the format file is replaced by the description.
  RptLimitQRecord first;
  // Row 1 goes only when it is exactly the marker, so other rows already queued stay ahead of the
  // description.
  if (RptLimitQ.get(1, first) == 0 && first.Line.str() == "APLimits") RptLimitQ.remove(1);
  const APLimitsRecord& f = APL;
  if (!f.ReportTitle.str().empty()) AddLimit("Format: " + f.ReportTitle.str());
  if (f.SelectedVendors == 1)
    AddLimit("Vendors from " + std::to_string(f.VendorFrom) + " to " + std::to_string(f.VendorTo));
  // Names have no switch of their own as the other ranges do; one filled bound is enough to print
  // the line.
  if (!f.NameFrom.str().empty() || !f.NameTo.str().empty())
    AddLimit("Vendor names from " + f.NameFrom.str() + " to " + f.NameTo.str());
  if (f.SelectedJobs == 1) AddLimit("Jobs from " + f.JobFrom.str() + " to " + f.JobTo.str());
  if (f.SelectedCostCodes == 1)
    AddLimit("Cost codes from " + f.CostCodeFrom.str() + " to " + f.CostCodeTo.str());
  if (f.SelectedDates == 1)
    AddLimit("Dates from " + DateText(f.DateFrom) + " to " + DateText(f.DateTo));
  if (f.SelectedFP == 1)
    AddLimit("Fiscal periods from " + rt::format(f.FPFrom.value(), "@n5") + " to " +
             rt::format(f.FPTo.value(), "@n5"));
  std::string status;
  // Joins the chosen statuses in this fixed order: Open and Paid give "Pay status: Open, Paid".
  // With none chosen no line is added.
  for (auto [on, name] : {std::pair{f.PayStatusOpen, "Open"}, {f.PayStatusReady, "Ready"},
                          {f.PayStatusPaid, "Paid"}, {f.PayStatusUnposted, "Unposted"}})
    if (on) status += (status.empty() ? "" : ", ") + std::string(name);
  if (!status.empty()) AddLimit("Pay status: " + status);
}

std::vector<std::string> SavedFormatFooter() {
  RptLimitQ.free();
  AddLimit("APLimits");
  BUILDAPLIMITFOOTER();
  // The result has 12 entries whatever the queue holds. Queue rows count from 1, so row 1 lands in
  // lines[0], and rows after the twelfth are left out.
  std::vector<std::string> lines(12);
  for (size_t i = 0; i < lines.size(); ++i) {
    RptLimitQRecord r;
    if (RptLimitQ.get(i + 1, r) == 0) lines[i] = r.Line.str();
  }
  return lines;
}

void REPORTEXPORT(const std::string& fileName) {
  std::vector<std::string> lines;
  for (size_t i = 1; i <= RXQueue.records(); ++i) {
    RXQueueRecord r;
    if (RXQueue.get(i, r) == 0) lines.push_back(r.Line.str());
  }
  const auto& ds = DisplayStrings();
  suite::REPORTEXPORT(lines, fileName, ds.AsciiOutTitle, ds.AsciiOutMasks);
}

void AddStandardFooter(report::Layout& layout, const report::Font& font, int height) {
  auto& f = layout.footer;
  f.height = height;
  f.add(report::lineControl("?FooterLine", 0, 0, 8000, 0));
  f.add(report::textControl("?FooterMessage", ReportFooterMessage.str(), 0, 50, 5500, 200, font));
  auto& page = f.add(report::textControl("?PageOfPages", "Page {page} of {pages}", 5500, 50, 2500, 200, font,
                                         report::Align::Right));
  page.pageText = report::PageText::Numbered;
}

}  // namespace twkap
