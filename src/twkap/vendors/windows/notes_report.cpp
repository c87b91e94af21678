// "Vendor Notes": the notes of one vendor printed through the report frame (preview, print, PDF,
// e-mail, export).  The vendor form's "Print" names the vendor in JobField and ReportFilter; the
// invoice forms print their invoice's notes through the same report under their own heading.
#include <algorithm>
#include <memory>

#include "db/file.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"

namespace twkap {
namespace {

// The title also names the default PDF file ("Vendor Notes.pdf"), so keep out characters a file
// name cannot hold.
constexpr const char* kVendorTitle = "Vendor Notes";
constexpr const char* kPOTitle = "Purchase Order Notes";
// Counted in characters, while ?NoteLine has a fixed width of 7000: a change to the body font or
// to that column calls for a new figure here.
constexpr std::size_t kLineWidth = 110;   // characters of a printed note line

std::string dateText(int32_t d) { return d ? rt::format(static_cast<long long>(d), "@d2") : ""; }

// Builds the page header, three detail bands and the footer. Band and control names are keys:
// PrintRecord fills the controls by name and OpenReport applies the look by name, so rename them
// there too.
report::Layout NotesLayout(const std::string& title, const std::string& heading) {
  using report::Align;
  report::Layout l;
  l.title = title;
  const report::Font big{"Arial", 14, true}, head{"Arial", 8, true}, body{"Arial", 8};

  auto& h = l.header;
  h.height = 1150;
  h.add(report::textControl("?CompanyName", CompanyName.str(), 0, 0, 8000, 250, {"Arial", 10, true},
                            Align::Center));
  h.add(report::textControl("?ReportTitle", title, 0, 260, 8000, 300, big, Align::Center));
  h.add(report::textControl("?Vendor", heading, 0, 580, 8000, 220, head, Align::Center));
  h.add(report::textControl("?ReportDate", dateText(rt::today()), 0, 600, 2000, 200, body));
  h.add(report::boxControl("?ShadeBox", 0, 850, 8000, 250, 0xE0E0E0, 0));
  h.add(report::textControl("?HeadDate", "Date", 50, 880, 900, 200, head));
  h.add(report::textControl("?HeadSubject", "Subject", 1000, 880, 3000, 200, head));
  h.add(report::textControl("?HeadUser", "User", 7000, 880, 900, 200, head));

  // The x positions 50, 1000 and 7000 repeat those of the header's Date, Subject and User, so move
  // both together. The texts stay empty until PrintRecord sets them.
  auto& n = l.addDetail("note", 260);
  n.add(report::textControl("?NOTE:Date", "", 50, 40, 900, 200, head));
  n.add(report::textControl("?NOTE:Heading", "", 1000, 40, 5900, 200, head));
  n.add(report::textControl("?NOTE:UserID", "", 7000, 40, 900, 200, body));

  auto& t = l.addDetail("line", 180);
  t.add(report::textControl("?NoteLine", "", 1000, 0, 7000, 180, body));

  auto& g = l.addDetail("gap", 120);
  g.add(report::lineControl("?NoteEnd", 1000, 60, 7000, 0, 5, 0xC0C0C0));

  AddStandardFooter(l, body, 300);
  return l;
}

// OpenView starts the notes over, NextRecord tells whether one is left, and PrintRecord prints it
// and moves on. While printing, the class also gathers lines_, the tab-separated rows for the
// export.
class NotesReport : public StandardReportHost {
 public:
  NotesReport(std::string title, std::string heading, std::vector<NotesRecord> notes)
      : title_(std::move(title)), heading_(std::move(heading)), given_(std::move(notes)) {}

  std::string ProcedureName() const override { return "LIMITPRINTNOTES"; }
  std::string PrimaryFileName() const override { return "Notes"; }
  long RecordsToProcess() override { return long(notes_.size()); }
  long PrimaryRecordCount() override { return long(notes_.size()); }
  // Starts again from the first note with a fresh copy of given_, so the same object can run the
  // report more than once.
  bool OpenView() override {
    notes_ = given_;
    next_ = 0;
    return true;
  }
  // Does not move next_; PrintRecord does that and indexes notes_ without a check, so PrintRecord
  // may follow Record but not End.
  ReadResult NextRecord(long&) override { return next_ < notes_.size() ? ReadResult::Record : ReadResult::End; }
  // Both report_ and lines_ are replaced, so a repeated run carries over no pages or export rows.
  // The look has to be applied before the layout is moved into the report.
  void OpenReport() override {
    report::Layout layout = NotesLayout(title_, heading_);
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout, {{"?ReportTitle", "?CompanyName"}, {"?ShadeBox"},
                             {"?FooterMessage", "?PageOfPages", "?FooterLine"}},
                    &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
    lines_ = {CompanyName.str(), title_, heading_, "", "Date\tSubject\tUser\tNote"};
  }
  void PrintRecord() override {
    const NotesRecord& n = notes_[next_++];
    auto& head = report_->band("note");
    head.set("?NOTE:Date", dateText(n.Date));
    head.set("?NOTE:Heading", n.Heading.str());
    head.set("?NOTE:UserID", n.UserID.str());
    report_->print("note");
    for (const std::string& line : wrapNoteText(n.Note.str(), kLineWidth)) {
      report_->band("line").set("?NoteLine", line);
      report_->print("line");
    }
    report_->print("gap");
    // Tabs part the columns of the export and a line feed would start a new row, so both become
    // spaces: "a\tb\nc" goes out as "a b c".
    std::string flat = n.Note.str();
    std::replace(flat.begin(), flat.end(), '\t', ' ');
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    lines_.push_back(dateText(n.Date) + "\t" + n.Heading.str() + "\t" + n.UserID.str() + "\t" + flat);
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  bool PrintsPageOfPages() const override { return true; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override {
    return DataFolderFile(title_ + ".pdf");
  }
  // lines_ is filled by OpenReport and PrintRecord, so the report must have been printed first.
  void Export(const std::vector<std::string>& tail) override {
    ExportAfter(lines_, tail);
  }

 private:
  std::string title_, heading_;
  std::vector<NotesRecord> given_, notes_;
  std::size_t next_ = 0;
  std::unique_ptr<report::Report> report_;
  std::vector<std::string> lines_;
};

// Gives the number followed by the vendor's name, or just "Vendor 12" when vendor 12 cannot be
// read.
std::string vendorLine(uint32_t vendorId) {
  APVendorRecord v;
  const bool found = readVendor(vendorId, v);
  return "Vendor " + std::to_string(vendorId) + (found ? "  " + v.VendorName.str() : std::string());
}

}  // namespace

void printNotes(const std::string& title, const std::string& heading, std::vector<NotesRecord> notes) {
  NotesReport report(title, heading, std::move(notes));
  RunReport(report);
}

void LIMITPRINTNOTES() {
  // The notes of a vendor ("Vendor") or of a purchase order ("PO"), named by its number.
  const std::string id = rt::clip(ReportFilter.str());
  uint32_t vendorId = 0;
  // With at most nine digits the largest number is 999999999, which fits uint32_t and cannot make
  // std::stoul fail. Empty text or "12A" leaves vendorId at 0, which is refused below just as a
  // typed "0" is.
  const bool digits = !id.empty() && id.size() <= 9 && std::all_of(id.begin(), id.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (digits) vendorId = uint32_t(std::stoul(id));
  const std::string owner = rt::clip(JobField.str());
  if ((owner != "Vendor" && owner != "PO") || vendorId == 0) {
    GlobalResponse = 2;
    return;
  }
  // In this branch vendorId holds the number of the purchase order's record, while the heading
  // shows its PONumber.
  if (owner == "PO") {
    POMasterRecord h;
    po::readPO(vendorId, h);
    printNotes(kPOTitle, "Purchase Order " + rt::clip(h.PONumber.str()), taggedOrAll(po::notesOf(vendorId)));
    return;
  }
  printNotes(kVendorTitle, vendorLine(vendorId), notesToPrint(vendorId));
}

}  // namespace twkap
