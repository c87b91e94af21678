// Envelopes: a #10 envelope with the company's return address and the addressee's address,
// shown in the preview (from where it prints) or written to a PDF.
#pragma once
#include <string>
#include <vector>

namespace suite {

struct EnvelopeAddress {
  std::vector<std::string> lines;   // name first; blank lines are left out
};

// The envelope as one page file (9.5 by 4.125 inches, landscape).
std::string envelopePage(const EnvelopeAddress& from, const EnvelopeAddress& to);

// The envelope window: previews the envelope (printing from the preview); with pdfPath set, writes
// the PDF instead.  Answers true when the envelope was printed or written.
bool BROWSEENVELOPE(const EnvelopeAddress& from, const EnvelopeAddress& to, const std::string& pdfPath = "");

}  // namespace suite
