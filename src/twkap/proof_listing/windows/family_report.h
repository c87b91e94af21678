// What the proof listing and the two tax reports share as report procedures: the walk of the saved
// formats to the one in ReportFilter, the run's date and look, the footer limits and the export.
#pragma once

#include <string>
#include <vector>

#include "report/report.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/analysis/windows/saved_format_report.h"
#include "twkap/shared/invoice_amounts.h"

namespace twkap::proof {

inline report::Font narrow(double size = 8, bool bold = false) { return {"Arial Narrow", size, bold}; }
// An amount for a field control, and an amount or date as the export writes them.
inline std::string money(Cents c) { return analysis::money(c); }
inline std::string exported(Cents c) { return analysis::exported(c); }
std::string exportedDate(int32_t d);   // "@d01b"
// The page header every report of the family shares: shading, company, title, date and time.
void familyHeader(report::Layout& l, const std::string& title, int height);

class FamilyReport : public analysis::SavedFormatReport {
 public:
  FamilyReport(std::string title, std::string pdfName, std::string countedFile)
      : title_(std::move(title)), pdf_(std::move(pdfName)), counted_(std::move(countedFile)) {}
  bool Landscape() const override { return landscape_; }
  std::string DefaultPdfName() const override;
  std::vector<std::string> FooterLimits() const override { return FooterLimitLines(limits_); }
  void Export(const std::vector<std::string>& tail) override { ExportAfter(lines_, tail); }
  // Nothing printed: the reason counted over the report's own file, under "Nothing to Print...", or
  // that the chosen format is gone.
  long PrimaryRecordCount() override;
  void Notify(const std::string& title, const std::string& text, const std::string& button) override;

 protected:
  // Dates the layout, turns it when the format asks, applies the report colours and the user's font.
  void makeReport(report::Layout layout, const APLimitsRecord& f);
  // The footer lines of the saved format (BUILDAPLIMITFOOTER), rows 1 to 12.
  void footerFromFormat(const APLimitsRecord& f);

  std::string title_, pdf_, counted_;
  std::vector<std::string> limits_, lines_;
  bool landscape_ = false;
};

}  // namespace twkap::proof
