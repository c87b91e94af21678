/*
 * Prints one journal's ledger lines as a landscape report with a closing total, and keeps the same
 * content as tab-separated text for export. PrintPostingRegister builds a Register and hands it to
 * RunReport, which drives it through the overridden methods. Rows come from RegisterRows, which
 * also adds up the totals; PrintRecord writes each row both to the report's detail band and to
 * lines_, and EndReport closes both with the same figures.
 */
#include "twkap/posting/windows/posting_register.h"

#include <algorithm>
#include <memory>

#include "db/file.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/posting/posting_register_rows.h"
#include "twkap/shared/files.h"

namespace twkap {
namespace {

constexpr const char* kTitle = "Posting Register";

// Heading, detail and total controls share left edges and widths, so a column moved in one band
// must be moved in the others. The control names are the keys by which OpenReport styles the
// layout and PrintRecord and EndReport fill it; renaming one here means renaming it there.
report::Layout RegisterLayout(const std::string& subtitle) {
  using report::Align;
  report::Layout l;
  l.title = kTitle;
  l.paper.landscape = true;
  report::Font big{"Arial", 14, true};
  report::Font head{"Arial", 8, true};
  report::Font body{"Arial", 8};
  auto& h = l.header;
  h.height = 1150;
  h.add(report::textControl("?CompanyName", CompanyName.str(), 0, 0, 10500, 250, {"Arial", 10, true}, Align::Center));
  h.add(report::textControl("?ReportTitle", kTitle, 0, 260, 10500, 300, big, Align::Center));
  h.add(report::textControl("?Journal", subtitle, 0, 600, 10500, 200, body, Align::Center));
  h.add(report::boxControl("?ShadeBox", 0, 850, 10500, 250, 0xE0E0E0, 0));
  h.add(report::textControl("?HeadDate", "Date", 50, 880, 800, 200, head));
  h.add(report::textControl("?HeadAccount", "Account", 900, 880, 1000, 200, head));
  h.add(report::textControl("?HeadSource", "Src", 1950, 880, 400, 200, head));
  h.add(report::textControl("?HeadCheck", "Check", 2400, 880, 1100, 200, head));
  h.add(report::textControl("?HeadVendor", "Vendor", 3550, 880, 700, 200, head, Align::Right));
  h.add(report::textControl("?HeadDescription", "Description", 4400, 880, 3600, 200, head));
  h.add(report::textControl("?HeadDebit", "Debit", 8050, 880, 1150, 200, head, Align::Right));
  h.add(report::textControl("?HeadCredit", "Credit", 9250, 880, 1200, 200, head, Align::Right));
  auto& d = l.addDetail("detail", 220);
  d.add(report::textControl("?Date", "", 50, 10, 800, 200, body));
  d.add(report::textControl("?GLT:Account", "", 900, 10, 1000, 200, body));
  d.add(report::textControl("?GLT:SourceCode", "", 1950, 10, 400, 200, body));
  d.add(report::textControl("?GLT:CheckNo", "", 2400, 10, 1100, 200, body));
  d.add(report::textControl("?GLT:VendorID", "", 3550, 10, 700, 200, body, Align::Right));
  d.add(report::textControl("?GLT:Description", "", 4400, 10, 3600, 200, body));
  d.add(report::textControl("?Debit", "", 8050, 10, 1150, 200, body, Align::Right));
  d.add(report::textControl("?Credit", "", 9250, 10, 1200, 200, body, Align::Right));
  auto& t = l.addDetail("total", 400);
  t.add(report::lineControl("?TotalLine", 0, 50, 10500, 0));
  t.add(report::textControl("?TotalText", "", 900, 120, 6000, 220, head));
  t.add(report::textControl("?TotalDebit", "", 8050, 120, 1150, 220, head, Align::Right));
  t.add(report::textControl("?TotalCredit", "", 9250, 120, 1200, 220, head, Align::Right));
  AddStandardFooter(l, body, 500);
  return l;
}

// The amount arrives in whole cents and is scaled by two places: 123456 becomes 1234.56 before the
// picture is applied.
std::string amount(long long cents) { return rt::format(rt::Decimal::fromScaled(cents, 2), "@n-15.2"); }

class Register : public StandardReportHost {
 public:
  // Constructing rows_ already reads the company settings (for journal 0) and the posting log, so
  // the company's data must be open by then.
  explicit Register(int32_t journal) : rows_(journal) {}
  std::string ProcedureName() const override { return "PrintPostingRegister"; }
  std::string PrimaryFileName() const override { return "GLTrans"; }
  // RegisterRows keeps its count, so asking here and in PrimaryRecordCount walks the journal only
  // once.
  long RecordsToProcess() override { return std::max(0L, rows_.count()); }
  long PrimaryRecordCount() override { return std::max(0L, rows_.count()); }
  bool OpenView() override { return rows_.open(); }
  ReadResult NextRecord(long&) override {
    switch (rows_.next()) {
      case RegisterRows::Read::Row: return ReadResult::Record;
      case RegisterRows::Read::End: return ReadResult::End;
      // A failed read is passed on as an error, so that a cut-short journal is not taken for a
      // complete one.
      default: return ReadResult::Error;
    }
  }
  bool Landscape() const override { return true; }
  void OpenReport() override {
    // Uses the number RegisterRows settled on, so a request for journal 0 shows the real journal;
    // the log text is added only when one was found.
    std::string subtitle = "Journal " + std::to_string(rows_.journal()) + (rows_.logText().empty() ? "" : "   " + rows_.logText());
    report::Layout layout = RegisterLayout(subtitle);
    const UserReportFont font = CurrentUserReportFont();
    // The look has to be applied before the layout is moved into the report below, after which
    // this local copy is no longer usable.
    ApplyReportLook(layout, {{"?ReportTitle", "?CompanyName"}, {"?ShadeBox"}, {"?FooterMessage", "?PageOfPages", "?FooterLine"}},
                    &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
    // Starts the export afresh with three title lines and the eight column names; PrintRecord's
    // fields follow this order.
    lines_ = {CompanyName.str(), kTitle, subtitle, "Date\tAccount\tSource\tCheck\tVendor\tDescription\tDebit\tCredit"};
  }
  void PrintRecord() override {
    const GLTransRecord& g = rows_.row();
    auto& d = report_->band("detail");
    std::string date = rt::format(static_cast<long long>(g.TransDate), "@d2");
    long long c = (long long)g.Amount.raw();
    // Whatever is not marked "D" goes to the credit column, the same test RegisterRows::next()
    // uses for its totals, so the printed columns add up to the total line.
    std::string debit = g.DebitCredit == "D" ? amount(c) : "", credit = g.DebitCredit == "D" ? "" : amount(c);
    d.set("?Date", date);
    d.set("?GLT:Account", g.Account.str());
    d.set("?GLT:SourceCode", g.SourceCode.str());
    d.set("?GLT:CheckNo", g.CheckNo.str());
    // Vendor 0 means the line has no vendor and prints as blank, here and in the export.
    d.set("?GLT:VendorID", g.VendorID ? std::to_string(g.VendorID) : "");
    d.set("?GLT:Description", g.Description.str());
    d.set("?Debit", debit);
    d.set("?Credit", credit);
    report_->print("detail");
    lines_.push_back(date + "\t" + g.Account.str() + "\t" + g.SourceCode.str() + "\t" + g.CheckNo.str() + "\t" +
                     (g.VendorID ? std::to_string(g.VendorID) : "") + "\t" + g.Description.str() + "\t" + debit + "\t" + credit);
  }
  void EndReport() override {
    // There is no report to close when OpenReport has not run.
    if (!report_) return;
    std::string text = "Total of journal " + std::to_string(rows_.journal()) + ": " + std::to_string(rows_.lines()) + " lines";
    auto& t = report_->band("total");
    t.set("?TotalText", text);
    // These totals cover the rows read so far through next(), so this band must be filled after
    // the last row.
    t.set("?TotalDebit", amount(rows_.debits()));
    t.set("?TotalCredit", amount(rows_.credits()));
    report_->print("total");
    report_->end();
    lines_.push_back("");
    // The text sits in the first column; the six tabs after it put the debit total in the seventh
    // column and the credit total in the eighth, under their headings.
    lines_.push_back(text + "\t\t\t\t\t\t" + amount(rows_.debits()) + "\t" + amount(rows_.credits()));
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  void Close() override { rows_.close(); }
  bool PrintsPageOfPages() const override { return true; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override {
    return DataFolderFile(std::string(kTitle) + ".pdf");
  }
  void Export(const std::vector<std::string>& tail) override {
    ExportAfter(lines_, tail);
  }

 private:
  RegisterRows rows_;
  // Null until OpenReport, which is why EndReport, Pages and Copies test it first.
  std::unique_ptr<report::Report> report_;
  std::vector<std::string> lines_;
};

}  // namespace

void PrintPostingRegister(int32_t journalNo) {
  Register r(journalNo);
  RunReport(r);
}

// Journal 0 stands for the company's last posting; this form without arguments is the one exported
// below.
void PostingRegister() { PrintPostingRegister(0); }

TWKAP_EXPORT("&Reports", 800, "&Posting Register", PostingRegister);

}  // namespace twkap
