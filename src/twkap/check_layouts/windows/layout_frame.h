// The frame every check layout shares: controls placed in thousandths of an inch and filled from
// the print record by name, one page per print record, the print-check-number and currency
// settings, preview or printer, and the one PDF of the pass.
#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "report/layout.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/check_layouts/layout_rules.h"
#include "twkap/checks/windows/check_layouts.h"

namespace twkap::check_layouts {

// ---- controls -----------------------------------------------------------------------------------

// Pictures as the layouts write them ("n$-21.2B", "d01", "s50") in the runtime's form.
std::string pic(const std::string& layoutPicture);

// A field named by its source: "APCP:Gross3", "MOD:NOTPAID3", "CheckDate", "CompanyName",
// "COLINE1" ... (a trailing ":2" names a second control of the same source in one band).  Its width
// is the picture's when none is given.
report::Control field(const std::string& source, const std::string& picture, int x, int y, const report::Font& font,
                      int width = 0, report::Align align = report::Align::Left);
report::Control amount(const std::string& source, const std::string& picture, int x, int y, const report::Font& font);
report::Control label(const std::string& text, int x, int y, const report::Font& font, int width = 0,
                      report::Align align = report::Align::Left);
report::Control rule(int x, int y, int width);

inline report::Font courier() { return {"Courier New", 10}; }
inline report::Font narrow(double size, bool bold = false) { return {"Arial Narrow", size, bold}; }
inline report::Font arial(double size, bool bold = false) { return {"Arial", size, bold}; }

struct Place {
  int x, y;
};

// A check stock's paper: the detail area `detailWidth` wide from `left`, and as high as the page from
// `top` down (the stub and face of a check always share their page).
report::Paper checkPaper(int width, int height, int left, int top, int detailWidth);
// The payment summary of a subcontract stub: labels left of their values.
struct Summary {
  int y, captionX;  // the "Payment Summary for:" line
  Place costCode, job, jobString;
  Place notice1, notice2;
  int leftLabelX, leftValueX, leftYs[3];
  Place leftRule;
  int leftRuleW;
  int rightLabelX, rightValueX, rightYs[5];
  Place rightRule;
  int rightRuleW;
  Place remainder, remainderAmount;
};

// Prints the summary: leftText holds the three contract labels, the summary line's caption and
// "Job:"; rightText the five payment labels.  Label x positions may be given one by one: such
// labels end together where their amounts begin (captionsEndingAt).
void summaryBlock(report::Band& b, const Summary& s, const char* const* leftText, const char* const* rightText,
                  const int* rightLabelX, const int* leftLabelX, const report::Font& f);
// Captions placed one under the other at x positions that differ by their texts' lengths (the
// stock's captions end together where their amounts begin): each is right-aligned to end `gap`
// before `end`, from the leftmost of the positions, all in one size: the font's, or the largest at
// which every caption of the column fits.
void captionsEndingAt(report::Band& b, const char* const* texts, const int* xs, const int* ys, int count, int end,
                      const report::Font& f);

// Sets every field of a band from the record, its stub columns and the run.
void fillBand(report::Band& band, const APCPrintRecord& r, const checks::StubColumns& stub, const checks::CheckRunState& run,
              const std::string& payTo = {});

// Hides the controls of a source in the named bands ("APCP:CheckNumber" on "CHECKARIAL" ...).
void hide(report::Layout& l, const std::vector<std::string>& bands, const std::string& source);
// Gives the controls of a source in the named bands a picture.
void setPicture(report::Layout& l, const std::vector<std::string>& bands, const std::string& source, const std::string& picture);

// ---- the run ------------------------------------------------------------------------------------

// The company settings a layout reads (the Systems record).
struct CompanySettings {
  bool printCheckNumber = true;
  bool currency = false;
  int laserPrintHeight = 0;
  std::string checkPrinter;
};
CompanySettings companySettings();

// twkmisc EDITCURRENCY: the picture that shows an amount of the base picture in the company's
// currency format (the company's currency is the dollar: the base picture itself).
std::string EDITCURRENCY(const std::string& basePicture);

// One pass of a layout: `prepare` makes the one-time control changes, `printRecord` prints the
// bands of record n (from 0; the frame has started a new page for it).  `procedure` names the run
// (error context, the print job).
struct LayoutRun {
  std::string procedure;
  report::Layout layout;
  std::function<void(report::Layout&, const CompanySettings&)> prepare;
  std::function<void(report::Report&, const APCPrintRecord&, size_t n, size_t count)> printRecord;
  // A pass that prints something else than the print records (the continuation sheet) prints
  // here instead.
  std::function<void(report::Report&)> printPass;
  // The title of the pass PDF (the procedure's name when empty).
  std::string documentTitle;
  // The face band a record prints (empty: none), so that the frame can refuse the pass before the
  // first page when a check's amount in words or MICR line does not fit its face.
  std::function<std::string(const APCPrintRecord&)> faceBand;
};
checks::CheckLayoutResult runLayout(const checks::CheckLayoutCall& call, LayoutRun run);

// ---- what every face and stub shares --------------------------------------------------------------

// The x of the right edge of MICR character position 1 on the laser stocks: 5/16 in (312.5 mils,
// taken as 313) from the check's right edge (the paper's), in band coordinates (the detail area
// starts 250 from the left); a six-digit check number then begins at 1.437 in, where the stock's
// MICR field begins.
constexpr int kMicrPosition1Right = 8500 - 250 - 313;

// The amount in words on one line of `width`, or on two (the second `width2` wide) broken between
// words; nothing when it fits neither way (a check is never printed with its words cut).
std::optional<std::pair<std::string, std::string>> wordLines(const std::string& words, const report::Font& font, int width,
                                                             int width2);
// The fixed parts of a layout every pass shares, made once the layout's own changes are done:
//  - an amount in words gets a second line below its first where nothing else stands (at least
//    1 in of room), and holds the whole text of the print record;
//  - every money field's picture holds the largest amount of a money field (21 characters: a
//    narrower picture would print it as "#"), and every field takes the room of its column on its
//    line (report::fitColumns): a text wider than its column prints in a smaller font, never cut.
void shapeColumns(report::Layout& l);
// Why a record cannot be printed on its face band: its words do not fit, or its MICR line has a
// field too long for its positions; empty when it can. A preview's records carry no MICR line
// (`preview`): only their words are checked.
std::string faceProblem(const report::Band& face, const APCPrintRecord& r, bool preview = false);

// Prints a band after filling it from the record (a band with no fields prints as it is).
void printBand(report::Report& rep, const std::string& band, const APCPrintRecord& r, const checks::CheckRunState& run,
               const std::string& payTo = {});

// Ends the report; with `output`, previews or prints its pages as the call asks; then writes every
// page into the pass PDF (titled `documentTitle`, else the procedure's name).
checks::CheckLayoutResult outputPages(const checks::CheckLayoutCall& call, report::Report& rep, const std::string& procedure,
                                      bool output = true, const std::string& documentTitle = {});
// The mark across every page of a preview of checks.
inline constexpr const char* kPreviewMark = "VOID \u2014 PREVIEW";
// Marks the pages of a preview of checks: "VOID — PREVIEW" across each, and no MICR characters.
void markPreview(const std::vector<std::string>& pages);
// The previewer of a pass. A preview of checks (run.Preview) cannot be printed and offers its voided
// pages by e-mail or as a PDF file; real checks print from it through the print dialog (a printer,
// or "Print to File (PDF)") or go to a PDF file, and are never mailed.
// `shown` receives the previewer's options (its buttons). `askPdf`, when given, asks for the PDF's
// file while the preview still shows, as every report's "Generate PDF File" does (false: the preview
// stays).
report::PreviewResult previewPass(const std::vector<std::string>& pages, const checks::CheckLayoutCall& call,
                                  const std::string& procedure, report::PreviewOptions* shown = nullptr,
                                  const std::string& documentTitle = {}, std::function<bool()> askPdf = {});
inline constexpr const char* kEmailButton = "Email Report (pdf)";
inline constexpr const char* kPdfButton = "Generate PDF File";
// The printer of a pass: the one the check run names, else the company's check printer.
std::string printerOf(const checks::CheckLayoutCall& call);

// Called with the page files of every pass before they are removed (tests read the drawing records
// of the pages: exact places, MICR characters).  An empty function removes the observer.
void setPageObserver(std::function<void(const std::vector<std::string>& pages)> observer);

}  // namespace twkap::check_layouts
