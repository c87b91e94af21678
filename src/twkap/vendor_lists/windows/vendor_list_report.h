// The run every vendor report shares: the saved formats read behind the progress window, the
// report produced in the step that meets the format whose id is in DecimalVariable, then preview,
// print, PDF, e-mail and (for the lists that have one) export.  The label layouts are here too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "report/layout.h"
#include "report/report.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/vendor_lists/vendor_list_rules.h"

namespace twkap {

class VendorReport : public StandardReportHost {
 public:
  static constexpr long kFormatBytes = 1319;   // one APLimits record

  VendorReport(std::string procedure, std::string pdfName, bool exports);
  std::string ProcedureName() const override { return procedure_; }
  std::string PrimaryFileName() const override { return "APLimits"; }
  long RecordsToProcess() override;
  bool MeasuresBySize() const override { return true; }
  long PrimaryRecordCount() override;   // the vendor file's count: what the limits excluded
  bool OpenView() override;
  ReadResult NextRecord(long& size) override;
  void OpenReport() override {}
  void PrintRecord() override;
  void EndReport() override;
  std::vector<std::string> Pages() override;
  void Close() override;
  int Copies() const override;
  std::string DefaultPdfName() const override;
  std::vector<std::string> FooterLimits() const override;
  bool OffersExport() const override { return exports_; }
  // After a vendor file that could not be read, its own message stands for "Nothing to Print".
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    if (!readFailed_) StandardReportHost::Notify(title, text, button);
  }
  void Export(const std::vector<std::string>& tail) override { ExportAfter(lines_, tail); }

 protected:
  virtual void Produce(const APLimitsRecord& format) = 0;
  // The vendors the format selects (the one selection of every list and label stock); none, after
  // saying so, when the vendor file cannot be read to its end (a list short of vendors is not printed).
  std::vector<APVendorRecord> selected(const APLimitsRecord& f, vendor_lists::SelectionRules rules = {});

  std::unique_ptr<report::Report> report_;
  std::vector<std::string> lines_;   // export lines

 private:
  std::string procedure_, pdfName_;
  bool exports_;
  bool readFailed_ = false;
  uint32_t target_;
  db::Buffer<APLimitsRecord> buf_{"APLimits"};
  db::Access<APLimitsRecord> file_{buf_};
};

// A list's page: margins, header (company, title, run date and time, shading box) and the footer
// with the page number, LIMIT1 to LIMIT12 and the footer message.
report::Layout VendorListLayout(const std::string& title, int headerHeight);
// The report colours and the user's font on a list's layout.
void ApplyVendorListLook(report::Layout& layout);

// The layout of a label stock: one band "label" per label, placed by the stock's sheet, margins and pitch.
report::Layout VendorLabelLayout(const vendor_lists::LabelStock& stock);
// Prints one vendor's label (name turned around, city line, the rotary card's phone lines ...).
void PrintVendorLabel(report::Report& report, const vendor_lists::LabelStock& stock, const APVendorRecord& vendor);

}  // namespace twkap
