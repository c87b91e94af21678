/*
 * Lays out an envelope as a single page file holding two address blocks, then writes it to a PDF
 * or shows it in the preview and prints it from there. The page is built first in either case, so
 * both outputs look alike.
 */
#include "suite/vendor_services/windows/envelope.h"

#include <exception>

#include "report/output.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "rt/tempfiles.h"
#include "rt/text.h"
#include "ui/services.h"

namespace suite {

namespace {

// Thousandths of an inch: 9500 is 9.5 inches.
constexpr int32_t kWidth = 9500, kHeight = 4125;

// Blank lines are skipped without moving y, so they leave no gap, and the first line that has text
// gets the first font even when blanks precede it. The width ends 300 short of the right edge: at
// x = 4000 it is 5200.
void block(report::PageWriter& w, const EnvelopeAddress& a, int32_t x, int32_t y, int32_t lineHeight,
           uint16_t font, uint16_t first) {
  bool firstLine = true;
  for (const std::string& line : a.lines) {
    std::string s = rt::clip(line);
    if (s.empty()) continue;
    report::Record r;
    r.kind = report::RecordKind::Text;
    r.x = x, r.y = y, r.w = kWidth - x - 300, r.h = lineHeight;
    r.font = firstLine ? first : font;
    r.text = s;
    w.add(r);
    y += lineHeight;
    firstLine = false;
  }
}

}  // namespace

std::string envelopePage(const EnvelopeAddress& from, const EnvelopeAddress& to) {
  report::PageWriter w(kWidth, kHeight, 1);
  uint16_t small = w.font({"Arial", 900, 0});
  uint16_t smallBold = w.font({"Arial", 900, 1});
  uint16_t big = w.font({"Arial", 1200, 0});
  block(w, from, 350, 350, 160, small, smallBold);
  block(w, to, 4000, 1900, 210, big, big);
  std::string path = rt::makeTempFile("twkpage", "envelope");
  w.save(path, false);
  return path;
}

bool BROWSEENVELOPE(const EnvelopeAddress& from, const EnvelopeAddress& to, const std::string& pdfPath) {
  try {
    std::vector<std::string> pages{envelopePage(from, to)};
    if (!pdfPath.empty()) {
      report::PdfOptions o;
      o.title = "Envelope";
      report::writePdf(pages, pdfPath, o);
      return true;
    }
    report::PreviewOptions o;
    o.title = "Envelope";
    report::PreviewResult r = report::preview(pages, o);
    // Closing the preview without printing counts as not printed, and no message appears.
    if (!r.print) return false;
    report::printPreviewed(pages, r, "Envelope");
    return true;
  } catch (const report::PrintCancelled&) {
    return false;  // the print dialog was cancelled
  } catch (const std::exception& e) {
    ui::message(std::string("The envelope could not be printed.|") + e.what(), "Print Envelope",
                ui::Icon::Exclamation);
    return false;
  }
}

}  // namespace suite
