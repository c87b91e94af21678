// What the aging report formats print alike: the page header and footer, the vendor's insurance
// block, the aging analysis block with its export lines, the selected-for-payment line, the
// landscape turn, and the run's start (due-date preset, limits footer, report look).
#pragma once

#include <string>
#include <vector>

#include "report/line_spool.h"
#include "report/report.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/windows/saved_format_report.h"

namespace twkap::analysis {

inline constexpr int kAgingWidth = 7500;
inline constexpr int kAgingLine = 160;

report::Font agingFont(double size = 8, bool bold = false);
std::string money(Cents c);
// An amount as the export writes it: "@n-18.2" without its blanks.
std::string exported(Cents c);
std::string exportedDate(int32_t d);

// The page header every aging format shares: company, title, run date and time, the job line.
// `height` leaves room for a format's own column captions.
void agingHeader(report::Layout& l, const std::string& title, int height);
// The aging analysis block: a heading, the captions, the open (and paid) rows and the totals at
// the right.
void agingBlock(report::Layout& l, const std::string& name, bool paid);
// The insurance header, detail and footer bands.
void insuranceBands(report::Layout& l);
// A band with a caption and one amount at the right (selected for payment).
void amountLineBand(report::Layout& l, const std::string& name, const std::string& caption);
// The page footer: the twelve limit lines, the page number and the footer message.
void agingFooter(report::Layout& l, const std::vector<std::string>& limits);
// Landscape: the page turns and every position across (and every width above 10) grows by 1.3.
void turnLandscape(report::Layout& l);

// The report host of an aging format: the run's start, the shared bands' printing and the export.
class AgingFormatReport : public SavedFormatReport {
 public:
  explicit AgingFormatReport(std::string title) : title_(std::move(title)) {}
  // Nothing printed is told against the posted invoices the limits left out.
  long PrimaryRecordCount() override;
  bool Landscape() const override { return landscape_; }
  // Nothing printed because the format is gone: said so, not blamed on the limits.
  void Notify(const std::string& title, const std::string& text, const std::string& button) override;
  std::string DefaultPdfName() const override;
  std::vector<std::string> FooterLimits() const override;
  void Export(const std::vector<std::string>& tail) override;

 protected:
  // Takes the format as its form offers it in the company's mode, applies and saves the due-date
  // preset, then builds the limits footer (with "Active Vendors Only" when `activeOnly`) and answers
  // the format's picked lists.
  PickedLists start(APLimitsRecord& f, bool activeOnly);
  // The selection of the format for this run (managed jobs, user-defined tests of the format).
  SelectionContext context(const PickedLists& picked) const;
  // Dates the layout, turns it when the format asks, applies the report look and makes the report.
  void makeReport(report::Layout layout, const APLimitsRecord& f, bool shadeBox);

  void exportHeader(const std::string& jobTitle);
  void insurance(uint32_t vendorId);
  void agingTotals(const char* band, const std::string& label, const AgingGroup& g, bool paid);
  // kind 0 vendor, 1 job, 2 report
  void exportAging(const std::string& label, const AgingGroup& g, bool paid, int kind);
  // Prints an amount band; its export line is the prefix and the amount, then an empty line.
  void amountLine(const char* band, const std::string& exportPrefix, Cents amount, bool bar);
  void progressTo(size_t done, size_t total);

  // Readability bars: a band is shaded when it is one of the first three of every six.
  void shade(report::Band& b);
  void plain(report::Band& b);

  std::string title_;
  std::vector<std::string> limits_;
  report::LineSpool lines_;                   // the export's lines, spooled past a few megabytes
  std::vector<std::string> headerCaptions_;   // the export's column caption lines
  bool landscape_ = false, bars_ = false;
  uint32_t barFill_ = 0;
  int counter_ = 0;
  int32_t today_ = 0;
};

}  // namespace twkap::analysis
