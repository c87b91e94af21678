/*
 * Gives the reports of the saved-format families their common page heading, their footer, their
 * finished layout and their message when there is nothing to print. A report builds its layout
 * with familyHeader, has the limit lines in `limits_`, for instance through footerFromFormat, and
 * then hands the layout to makeReport, which leaves the result in `report_`.
 */
#include "twkap/proof_listing/windows/family_report.h"

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/report_run.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"

namespace twkap::proof {

std::string exportedDate(int32_t d) { return d ? rt::clip(rt::format(static_cast<long long>(d), "@d01")) : std::string(); }

std::string FamilyReport::DefaultPdfName() const { return DataFolderFile(pdf_); }

long FamilyReport::PrimaryRecordCount() { return counted_ == "APInvB" ? batchInvoiceCount() : postedInvoiceCount(); }

void FamilyReport::Notify(const std::string& title, const std::string& text, const std::string& button) {
  // The message is recognised by its text: only when it equals the reason for the current record
  // count does the title change, or the lost format get named. Other messages pass through
  // unchanged.
  const bool reason = text == NothingToPrintReason(PrimaryRecordCount());
  if (reason && !found_) {
    StandardReportHost::Notify("Nothing to Print...", "The report format " + std::to_string(target_) + " is no longer on file.",
                               button);
    return;
  }
  StandardReportHost::Notify(reason ? "Nothing to Print..." : title, text, button);
}

void familyHeader(report::Layout& l, const std::string& title, int height) {
  l.title = title;
  l.paper.left = l.paper.right = 375;
  l.paper.top = 500;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = height;
  h.add(report::boxControl("?ShadeBox", 0, 0, 7750, 600, 0xE0E0E0, 0));
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 100, 20, 5500, 300, narrow(16)));
  h.add(report::textControl("?ReportTitle", title, 100, 310, 5500, 280, narrow(14)));
  h.add(report::fieldControl("?RunDate", "@d01", 6700, 20, 950, 167, narrow(9), report::Align::Right));
  h.add(report::fieldControl("?RunTime", "@t3", 6700, 187, 950, 167, narrow(9), report::Align::Right));
  // The rule sits 15 units above the bottom of the band, so it follows the height given.
  h.add(report::lineControl("?Line:Heading", 0, height - 15, 7750, 0));
}

void FamilyReport::footerFromFormat(const APLimitsRecord& f) {
  APL = f;
  limits_ = SavedFormatFooter();
}

void FamilyReport::makeReport(report::Layout layout, const APLimitsRecord& f) {
  // The raw day and clock numbers go in as text, for the controls' pictures to format. Both
  // controls must exist, as familyHeader makes them.
  layout.header.control("?RunDate").text = std::to_string(rt::today());
  layout.header.control("?RunTime").text = std::to_string(rt::clock());
  analysis::agingFooter(layout, limits_);
  landscape_ = rt::clip(f.Orientation.str()) == "L";
  if (landscape_) analysis::turnLandscape(layout);
  std::vector<std::string> footer = {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage"};
  for (int i = 1; i <= 12; ++i) footer.push_back("?LIMIT" + std::to_string(i));
  const UserReportFont font = CurrentUserReportFont();
  ApplyReportLook(layout, {{"?CompanyName", "?ReportTitle"}, {"?ShadeBox"}, footer}, &font);
  // Columns are fitted after the page has been turned and the font applied, since both come before
  // it here; the layout is then moved away.
  for (auto& band : layout.details) report::fitColumns(band);
  report_ = std::make_unique<report::Report>(std::move(layout));
}

}  // namespace twkap::proof
