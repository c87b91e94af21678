// Feeds arbitrary bytes to the import file reader as a file chosen in an import source would reach
// it. The first byte picks the format, the encoding and the heading-line flag. Whatever the bytes,
// the reader must end normally, give every row one value per field of its layout, number the rows
// in file order within the lines read, and a comma-delimited record written back field by field
// must read again as the same texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "twkap/import_export/file_reading.h"

using namespace twkap::import_export;

namespace {

std::vector<RecordLayout> layouts() {
  RecordLayout h{"H", {{"Record Type", FieldKind::Text, 1, 1},
                       {"Vendor ID", FieldKind::Id, 6},
                       {"Invoice Number", FieldKind::Text, 10, 30},
                       {"Invoice Date", FieldKind::Date, 10},
                       {"Total Amount", FieldKind::Number, 12, 0, 15, 2}}};
  RecordLayout d{"D", {{"Record Type", FieldKind::Text, 1, 1},
                       {"Quantity", FieldKind::Number, 8, 0, 15, 4},
                       {"Description", FieldKind::Text, 20, 100}}};
  return {h, d};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<RecordLayout> ls = layouts();
  ReadOptions o;
  const uint8_t pick = data[0];
  o.format = pick % 3 == 0 ? FileFormat::Comma : pick % 3 == 1 ? FileFormat::Tab : FileFormat::Fixed;
  o.encoding = (pick / 3) % 3 == 0 ? TextEncoding::Utf8OrCodePage
                                   : (pick / 3) % 3 == 1 ? TextEncoding::Utf8 : TextEncoding::CodePage;
  o.skipHeadingLine = (pick & 0x80) != 0;
  o.dateFormat = *dateFormatFromText(dateFormatTexts()[(pick / 9) % 12]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<Row> rows;
  ReadResult r = readText(bytes, ls, o, [&](Row&& row) { rows.push_back(std::move(row)); });
  uint32_t last = 0;
  for (const Row& row : rows) {
    if (row.layout < 0 || std::size_t(row.layout) >= ls.size()) __builtin_trap();
    if (row.values.size() != ls[std::size_t(row.layout)].fields.size()) __builtin_trap();
    if (row.line < last || row.line == 0 || row.line > r.lines) __builtin_trap();
    last = row.line;
  }
  if (o.format == FileFormat::Comma) {
    // Written back, each record reads as the same texts.
    std::string again = "\r\n";  // a blank first line: a text may begin with a byte-order mark
    for (const Row& row : rows) {
      for (std::size_t i = 0; i < row.values.size(); ++i)
        again += (i ? "," : "") + delimitedField(row.values[i].text);
      again += "\r\n";
    }
    ReadOptions o2 = o;
    o2.skipHeadingLine = false;
    o2.encoding = TextEncoding::Utf8;
    std::size_t k = 0;
    readText(again, ls, o2, [&](Row&& row) {
      if (k >= rows.size() || row.layout != rows[k].layout) __builtin_trap();
      for (std::size_t i = 0; i < row.values.size(); ++i)
        if (row.values[i].text != rows[k].values[i].text) __builtin_trap();
      ++k;
    });
    if (k != rows.size()) __builtin_trap();
  }
  return 0;
}
