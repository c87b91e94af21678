// The report host of a report run from one saved format of APLimits: the report frame reads every
// saved format (the thermometer going by the bytes read) and the report is produced in the step
// that meets the format whose id is in ReportFilter.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "report/preview.h"
#include "report/report.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace twkap::analysis {

// The host over any limits file: the file, the bytes of one record (the thermometer's pace) and,
// for a file that holds records of other uses, the family whose formats it prints.
template <class R>
class SavedFormatReportOf : public StandardReportHost {
 public:
  SavedFormatReportOf(const char* file, long recordBytes, const char* family = nullptr)
      : target_(uint32_t(std::strtoul(rt::clip(ReportFilter.str()).c_str(), nullptr, 10))),
        fileName_(file), recordBytes_(recordBytes), family_(family), buf_(file) {}
  std::string PrimaryFileName() const override { return fileName_; }
  long RecordsToProcess() override { return std::max(0L, file_.Records()) * recordBytes_; }
  bool MeasuresBySize() const override { return true; }
  long PrimaryRecordCount() override { return std::max(0L, file_.Records()); }
  bool OpenView() override { return file_.SetFile() == db::Level::Benign; }
  ReadResult NextRecord(long& size) override {
    size = recordBytes_;
    if (file_.TryNext() == db::Level::Benign) return ReadResult::Record;
    return db::errorCode() == db::RecordNotAvailable ? ReadResult::End : ReadResult::Error;
  }
  void OpenReport() override {}
  void PrintRecord() override {
    if (target_ == 0 || buf_.LimitID != target_ || (family_ && rt::clip(buf_.Report.str()) != family_)) return;
    found_ = true;
    try {
      Produce(buf_.rec());
    } catch (const report::PreviewStopped&) {
      // the user stopped the report from its preview: the run ends (PreviewStopped says so)
    }
  }
  // The report is produced in one record's step: its preview shows the pages as they are made.
  bool PreviewsAsMade() const override { return true; }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  void Close() override { file_.Close(); }
  int Copies() const override { return report_ ? report_->copies() : 1; }

 protected:
  // Produces the whole report from the chosen format.
  virtual void Produce(const R& format) = 0;

  uint32_t target_;
  bool found_ = false;   // the chosen format was read
  std::unique_ptr<report::Report> report_;

 private:
  std::string fileName_;
  long recordBytes_;
  const char* family_;
  db::Buffer<R> buf_;
  db::Access<R> file_{buf_};
};

class SavedFormatReport : public SavedFormatReportOf<APLimitsRecord> {
 public:
  static constexpr long kFormatBytes = 1319;   // one APLimits record
  SavedFormatReport() : SavedFormatReportOf("APLimits", kFormatBytes) {}
};

}  // namespace twkap::analysis
