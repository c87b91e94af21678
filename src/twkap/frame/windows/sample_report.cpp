/*
 * Prints the vendors in name order with a total line, and keeps a tab-separated copy of the same
 * rows for export. The run opens the view, has OpenReport build the layout and the report, then
 * reads records into vendor_, from which PrintRecord fills the detail band. EndReport adds the
 * total and ends the report, after which the pages can be fetched. Layout and printing code share
 * only the control names, so a name changed in ListingLayout must change in the methods that set
 * it.
 */
#include "twkap/frame/windows/sample_report.h"

#include <algorithm>
#include <memory>

#include "db/file.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"

namespace twkap {
namespace {

constexpr const char* kTitle = "Vendor Listing";

// Positions and widths share one scale with a full width of 8000. Each heading starts where its
// detail column starts, so a column must be moved in both bands.
report::Layout ListingLayout() {
  using report::Align;
  report::Layout l;
  l.title = kTitle;
  report::Font big{"Arial", 14, true};
  report::Font head{"Arial", 8, true};
  report::Font body{"Arial", 8};

  auto& h = l.header;
  h.height = 1150;
  h.add(report::textControl("?CompanyName", CompanyName.str(), 0, 0, 8000, 250, {"Arial", 10, true},
                            Align::Center));
  h.add(report::textControl("?ReportTitle", kTitle, 0, 260, 8000, 300, big, Align::Center));
  h.add(report::textControl("?ReportDate", rt::format(static_cast<long long>(rt::today()), "@d2"),
                            0, 600, 2000, 200, body));
  h.add(report::boxControl("?ShadeBox", 0, 850, 8000, 250, 0xE0E0E0, 0));
  h.add(report::textControl("?HeadID", "Vendor", 50, 880, 700, 200, head, Align::Right));
  h.add(report::textControl("?HeadName", "Name", 900, 880, 3000, 200, head));
  h.add(report::textControl("?HeadCity", "City, State", 4000, 880, 2000, 200, head));
  h.add(report::textControl("?HeadPhone", "Phone", 6000, 880, 1400, 200, head));
  h.add(report::textControl("?HeadActive", "Active", 7400, 880, 550, 200, head));

  // The texts are empty here because PrintRecord sets them by name for each vendor.
  auto& d = l.addDetail("detail", 220);
  d.add(report::fieldControl("?APV:VendorID", "@n7", 50, 10, 700, 200, body, Align::Right));
  d.add(report::textControl("?APV:VendorName", "", 900, 10, 3000, 200, body));
  d.add(report::textControl("?CityState", "", 4000, 10, 2000, 200, body));
  d.add(report::textControl("?APV:Phone", "", 6000, 10, 1400, 200, body));
  d.add(report::textControl("?Active", "", 7400, 10, 550, 200, body));

  // A detail band of its own, printed once by EndReport, so the total follows the last vendor row.
  auto& t = l.addDetail("total", 400);
  t.add(report::lineControl("?TotalLine", 0, 50, 8000, 0));
  t.add(report::textControl("?TotalText", "", 900, 120, 4000, 220, head));

  // The height of 500 is only the start; OpenReport adds to it for each format line.
  AddStandardFooter(l, body, 500);
  return l;
}

class VendorListing : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "SampleVendorListing"; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  // A negative record count is raised to 0.
  long RecordsToProcess() override { return std::max(0L, file_.Records()); }
  long PrimaryRecordCount() override { return std::max(0L, file_.Records()); }
  // Setting the file to this key is what puts the listing in vendor name order.
  bool OpenView() override { return file_.Set(vendor_.KeyVendorName) == db::Level::Benign; }
  ReadResult NextRecord(long&) override {
    const db::Level r = file_.TryNext();
    if (r == db::Level::Benign) return ReadResult::Record;
    // Running out of records also comes back as a failed read, so the error code separates the
    // normal end from a real error. It is read right after TryNext, before another file call could
    // change it.
    return db::errorCode() == db::RecordNotAvailable ? ReadResult::End : ReadResult::Error;
  }
  void OpenReport() override {
    report::Layout layout = ListingLayout();
    // The saved format's description at the foot of every page.
    limits_ = SavedFormatFooter();
    int extra = 0;
    for (size_t i = 0; i < limits_.size(); ++i) {
      // Blank rows take no space: with only rows 1 and 3 filled, the texts stand at 280 and 460
      // and the footer grows from 500 to 860. The names keep the row numbers, here ?LIMIT1 and
      // ?LIMIT3.
      if (limits_[i].empty()) continue;
      layout.footer.add(report::textControl("?LIMIT" + std::to_string(i + 1), limits_[i], 0,
                                            280 + extra, 8000, 180, {"Arial", 7}));
      extra += 180;
    }
    layout.footer.height += extra;
    const UserReportFont font = CurrentUserReportFont();
    // This must follow the last added control and come before the layout is moved into the report.
    // The format lines are of size 7, so they take the user's font name but not the user's size.
    ApplyReportLook(layout, {{"?ReportTitle", "?CompanyName"}, {"?ShadeBox"},
                             {"?FooterMessage", "?PageOfPages", "?FooterLine"}},
                    &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
    // Assigning the list anew drops earlier rows, so the export starts with company, title, a
    // blank line and the column heads.
    lines_ = {CompanyName.str(), kTitle, "", "Vendor\tName\tCity\tState\tPhone\tActive"};
  }
  void PrintRecord() override {
    auto& d = report_->band("detail");
    const std::string city = vendor_.City.str(), state = vendor_.State.str();
    const std::string active = vendor_.Active ? "Yes" : "No";
    d.set("?APV:VendorID", std::to_string(vendor_.VendorID));
    d.set("?APV:VendorName", vendor_.VendorName.str());
    // The comma appears only when both parts are there: "Reno" and "NV" give "Reno, NV", while one
    // alone is shown as it is.
    d.set("?CityState", city.empty() || state.empty() ? city + state : city + ", " + state);
    d.set("?APV:Phone", vendor_.Phone.str());
    d.set("?Active", active);
    // The band prints the values it holds now, so the fields above must all be set first.
    report_->print("detail");
    ++count_;
    // City and state stay separate columns here, matching the heads set in OpenReport, though the
    // page joins them.
    lines_.push_back(std::to_string(vendor_.VendorID) + "\t" + vendor_.VendorName.str() + "\t" +
                     city + "\t" + state + "\t" + vendor_.Phone.str() + "\t" + active);
  }
  void EndReport() override {
    // Without a report, as when OpenReport has not run, there is nothing to total or end.
    if (!report_) return;
    const std::string total = "Total vendors: " + std::to_string(count_);
    report_->band("total").set("?TotalText", total);
    // The total has to be printed before end() closes the report.
    report_->print("total");
    report_->end();
    lines_.push_back("");
    lines_.push_back(total);
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  void Close() override { file_.Close(); }
  bool PrintsPageOfPages() const override { return true; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override {
    return DataFolderFile(std::string(kTitle) + ".pdf");
  }
  std::vector<std::string> FooterLimits() const override {
    return FooterLimitLines(limits_);
  }
  // The report's own lines, then the run's parameters.
  void Export(const std::vector<std::string>& tail) override {
    // The tail goes after the rows and the total, so EndReport must have run for the total to be
    // in the export.
    ExportAfter(lines_, tail);
  }

 private:
  // The buffer is declared before the file access because file_ is built on it and members are
  // initialised in this order.
  db::Buffer<APVendorRecord> vendor_{"APVendor"};
  db::Access<APVendorRecord> file_{vendor_};
  std::unique_ptr<report::Report> report_;
  std::vector<std::string> limits_, lines_;
  long count_ = 0;
};

}  // namespace

void SampleVendorListing() {
  // A new object for each call starts with a zero count and no report, so nothing carries over in
  // it from an earlier run.
  VendorListing listing;
  RunReport(listing);
}

TWKAP_EXPORT("&Reports", 900, "&Vendor Listing (sample)", SampleVendorListing);

}  // namespace twkap
