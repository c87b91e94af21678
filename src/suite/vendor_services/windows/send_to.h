// The suite's list-output service: a list's rows to the printer (through the preview), a PDF file,
// a tab-delimited file or the clipboard.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

struct SendToColumn {
  std::string header;
  int width = 0;            // dialog units; 0 = shared out evenly
  bool rightAligned = false;
};

enum SendToTarget : int { SendToAsk = 0, SendToPrinter = 1, SendToPdf = 2, SendToFile = 3, SendToClipboard = 4 };

// The parameter block.  Colours are packed with red in the low byte, then green, then blue.
struct SendToWindowParametersType {
  int Version = 3;
  std::vector<SendToColumn> Columns;           // the list's columns, in order
  std::vector<std::vector<std::string>> Q;     // the list's rows: one text per column
  std::string Header;                          // title of the output
  int ForceNoGreenBar = 0;
  std::string SortOrder;
  int SendToWhat = SendToAsk;
  int FileFormat = 0;                          // 0 = tab-delimited text
  std::string FileName;                        // PDF or text file; empty = asked for
  uint8_t TotalBold = 0, SubtotalBold = 0;
  int TotalWeight = 700, TotalPoints = 12, SubtotalWeight = 400, SubtotalPoints = 10;
  int32_t TotalColor = 0x800000, TotalBackground = 0xF0F0F0;
  int32_t SubtotalColor = 0x800000, SubtotalBackground = 0xC0FFFF;
  int TotalLines = 1, SubtotalLines = 1;
  std::vector<std::string> Totals;             // the totals line, one text per column; empty = none
};

// The rows as tab-delimited lines, the column headers first and the totals line (if any) last.
// Tabs and line breaks inside a text become blanks, so that every row stays one line of the right
// number of fields; a text is written without the blanks a picture pads it with.
std::vector<std::string> sendToLines(const SendToWindowParametersType& p);

// The rows laid out on landscape letter pages (page files in the report layer's private folder),
// the title and column headers on every page, "Page n of m" at the foot; the totals line follows
// the last row in the total style (weight, size, colour on its background).
std::vector<std::string> sendToPages(const SendToWindowParametersType& p);

// Asks where the rows go (unless SendToWhat says it) and sends them.  Answers the target used, or
// 0 when the user cancelled or the output failed (the reason has been shown).
int SENDTO_WINDOW(SendToWindowParametersType& p);

}  // namespace suite
