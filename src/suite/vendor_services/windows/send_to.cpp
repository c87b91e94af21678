/*
 * Turns a list's rows into either tab-delimited lines or laid-out page files, and passes them to
 * the chosen output. Printer and PDF use the pages; text file and clipboard use the lines.
 * SENDTO_WINDOW settles the target first, then runs the output inside one try block, so a failure
 * in building or in writing ends in the same message. The parameter block is only read, except
 * that the path of a written file is stored back in it.
 */
#include "suite/vendor_services/windows/send_to.h"

#include <algorithm>
#include <exception>

#include "report/output.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "rt/tempfiles.h"
#include "rt/text.h"
#include "ui/services.h"

namespace suite {

namespace {

// Tabs separate fields and line breaks separate rows, so either one inside a cell would shift the
// columns or split the row.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// Thousandths of an inch, a landscape letter page. Rows run from kTop down to kFoot, and the page
// number stands below kFoot.
constexpr int32_t kWidth = 11000, kHeight = 8500, kMargin = 400, kRowHeight = 170;
constexpr int32_t kTop = 1150, kFoot = kHeight - 450;

void text(report::PageWriter& w, uint16_t font, int32_t x, int32_t y, int32_t width, const std::string& s,
          uint8_t align = 0, uint32_t color = 0) {
  report::Record r;
  r.kind = report::RecordKind::Text;
  r.x = x, r.y = y, r.w = width, r.h = kRowHeight;
  r.font = font;
  r.align = align;
  r.color = color;
  r.text = s;
  w.add(r);
}

// A colour of the parameters (red in the low byte) as a page colour (red in the high byte).
uint32_t rgbOf(int32_t packed) {
  // Red and blue change places and green stays: the default TotalColor 0x800000 becomes 0x000080,
  // a dark blue.
  const auto c = uint32_t(packed);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

std::vector<std::string> sendToLines(const SendToWindowParametersType& p) {
  std::vector<std::string> lines;
  lines.reserve(p.Q.size() + 1);
  auto join = [](const std::vector<std::string>& cells) {
    std::string l;
    // rt::left comes first so that the padding in front of a right-aligned text ends up behind it,
    // where clip removes it.
    for (size_t i = 0; i < cells.size(); ++i) l += (i ? "\t" : "") + oneLine(rt::clip(rt::left(cells[i])));
    return l;
  };
  std::vector<std::string> headers;
  for (const auto& c : p.Columns) headers.push_back(c.header);
  lines.push_back(join(headers));
  for (const auto& row : p.Q) lines.push_back(join(row));
  if (!p.Totals.empty()) lines.push_back(join(p.Totals));
  return lines;
}

std::vector<std::string> sendToPages(const SendToWindowParametersType& p) {
  const int32_t usable = kWidth - 2 * kMargin;
  int total = 0;
  // A column without a width counts as 50 units here and must do so again below, or the shares
  // would not add up to the page.
  for (const auto& c : p.Columns) total += c.width > 0 ? c.width : 50;
  std::vector<int32_t> x, w;
  int32_t at = kMargin;
  for (const auto& c : p.Columns) {
    // The product is taken in 64 bits, and rounding down keeps the columns within the margins.
    // Widths of 100 and 0 give a total of 150, so the 10200 usable are shared as 6800 and 3400.
    int32_t width = total ? int32_t(int64_t(usable) * (c.width > 0 ? c.width : 50) / total) : usable;
    x.push_back(at);
    // The 40 left off is the gap between neighbouring columns.
    w.push_back(width - 40);
    at += width;
  }
  // (8050 - 1150) / 170 gives 40 rows a page.
  const size_t perPage = size_t((kFoot - kTop) / kRowHeight);
  const size_t lineCount = p.Q.size() + (p.Totals.empty() ? 0 : 1);
  // Rounded up, and at least one, so an empty list still prints its title and headers. The totals
  // line counts as a row: 40 rows with totals need 2 pages.
  const size_t pageCount = std::max<size_t>(1, (lineCount + perPage - 1) / perPage);
  // about 55 mils a character at 8 points: longer texts are cut to their column
  auto fit = [](const std::string& s, int32_t width) { return rt::cutChars(rt::clip(s), size_t(std::max(1, width / 55))); };

  std::vector<std::string> pages;
  for (size_t n = 0; n < pageCount; ++n) {
    report::PageWriter pw(kWidth, kHeight, int32_t(n + 1));
    // Each page is a file of its own with its own writer, so the fonts are registered again for
    // every page.
    uint16_t title = pw.font({"Arial", 1200, 1});
    uint16_t head = pw.font({"Arial", 850, 1});
    uint16_t body = pw.font({"Arial", 800, 0});
    text(pw, title, kMargin, 450, usable, p.Header, 1);
    for (size_t c = 0; c < p.Columns.size(); ++c)
      text(pw, head, x[c], kTop - 250, w[c], fit(p.Columns[c].header, w[c]), p.Columns[c].rightAligned ? 2 : 0);
    report::Record rule;
    rule.kind = report::RecordKind::Line;
    rule.x = kMargin, rule.y = kTop - 40, rule.w = usable, rule.h = 0, rule.lineWidth = 10;
    pw.add(rule);
    for (size_t i = 0; i < perPage && n * perPage + i < p.Q.size(); ++i) {
      const auto& row = p.Q[n * perPage + i];
      const int32_t y = kTop + int32_t(i) * kRowHeight;
      // i counts within the page, so each page with rows starts with a shaded one. The bar is
      // added ahead of the texts that stand on it.
      if (!p.ForceNoGreenBar && i % 2 == 0) {
        report::Record bar;
        bar.kind = report::RecordKind::Box;
        bar.x = kMargin, bar.y = y - 15, bar.w = usable, bar.h = kRowHeight, bar.fill = 0xE4F4E4;
        pw.add(bar);
      }
      // A row may have fewer or more cells than there are columns: missing ones stay empty and
      // surplus ones are not printed.
      for (size_t c = 0; c < p.Columns.size() && c < row.size(); ++c)
        text(pw, body, x[c], y, w[c], fit(row[c], w[c]), p.Columns[c].rightAligned ? 2 : 0);
    }
    if (!p.Totals.empty() && n + 1 == pageCount) {
      // The subtraction cannot go below zero, because the totals line was counted in lineCount.
      // With 40 rows the totals stand alone on page 2, at 40 - 1 * 40 = 0 rows below kTop.
      const int32_t y = kTop + int32_t(p.Q.size() - n * perPage) * kRowHeight;
      report::Record band;
      band.kind = report::RecordKind::Box;
      band.x = kMargin, band.y = y - 15, band.w = usable, band.h = kRowHeight, band.fill = rgbOf(p.TotalBackground);
      pw.add(band);
      // the list's 10-point rows print at 8 points: the total's size is scaled alike
      const uint16_t total = pw.font({"Arial", uint32_t(std::clamp(p.TotalPoints, 6, 12) * 80),
                                      uint8_t(p.TotalWeight >= 600 || p.TotalBold ? 1 : 0)});
      // At the default 12 points the font above is 960 against the rows' 800; the clamp to 6
      // through 12 keeps it low enough for the row height.
      for (size_t c = 0; c < p.Columns.size() && c < p.Totals.size(); ++c)
        text(pw, total, x[c], y, w[c], fit(rt::left(p.Totals[c]), w[c]), p.Columns[c].rightAligned ? 2 : 0,
             rgbOf(p.TotalColor));
    }
    text(pw, body, kMargin, kFoot + 150, usable,
         "Page " + std::to_string(n + 1) + " of " + std::to_string(pageCount), 1);
    std::string path = rt::makeTempFile("twkpage", "sendto");
    pw.save(path, false);
    pages.push_back(path);
  }
  return pages;
}

int SENDTO_WINDOW(SendToWindowParametersType& p) {
  int target = p.SendToWhat;
  if (target == SendToAsk) {
    // The answer is used directly as the target, so the buttons must stay in the order of
    // SendToTarget. Cancel is the fifth, past SendToClipboard, and gives 0.
    target = ui::message("Where should the list's contents go?", "Send List Contents To...", ui::Icon::Question,
                         "&Printer|P&DF File|&Text File|&Clipboard|Cancel", 1);
    if (target < SendToPrinter || target > SendToClipboard) return 0;
  }
  try {
    switch (target) {
      case SendToPrinter: {
        auto pages = sendToPages(p);
        report::PreviewOptions o;
        o.title = p.Header;
        report::PreviewResult r = report::preview(pages, o);
        if (!r.print) return 0;
        report::printPreviewed(pages, r, p.Header);
        return target;
      }
      case SendToPdf:
      case SendToFile: {
        // Works on a copy, so a cancelled dialog or a failed write leaves FileName as it was.
        std::string path = p.FileName;
        if (path.empty() && !ui::fileDialog(target == SendToPdf ? "Save the List as PDF" : "Save the List as Text",
                                            path, target == SendToPdf ? "PDF Files|*.pdf" : "Text Files|*.txt;*.tab",
                                            ui::FileSave))
          return 0;
        if (target == SendToPdf) {
          report::PdfOptions o;
          o.title = p.Header;
          report::writePdf(sendToPages(p), path, o);
        } else {
          report::writeExport(sendToLines(p), path);
        }
        // Stored only after the write has succeeded. A later call with the same block then writes
        // to this path without asking.
        p.FileName = path;
        return target;
      }
      case SendToClipboard: {
        std::string all;
        for (const auto& l : sendToLines(p)) all += l + "\n";
        ui::setClipboard(all);
        return target;
      }
      // Reached when the caller sets SendToWhat to a value outside the enum.
      default:
        return 0;
    }
  } catch (const report::PrintCancelled&) {
    return 0;  // the print dialog was cancelled
  } catch (const std::exception& e) {
    ui::message(std::string("The list could not be sent.|") + e.what(), "Send List Contents To...",
                ui::Icon::Exclamation);
    return 0;
  }
}

}  // namespace suite
