// The shared reader of import files: quoting, formats, encodings, conversions and the errors that
// name their line and field.
#include "twkap/import_export/file_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "rt/datetime.h"
#include "rt/file_write.h"

using namespace twkap::import_export;

namespace {

std::vector<RecordLayout> invoiceLayouts() {
  RecordLayout h{"H",
                 {{"Record Type (H)", FieldKind::Text, 1, 1},
                  {"Vendor ID", FieldKind::Id, 6},
                  {"Invoice Number", FieldKind::Text, 10, 30},
                  {"Invoice Date", FieldKind::Date, 10},
                  {"Total Amount", FieldKind::Number, 12, 0, 15, 2}}};
  RecordLayout d{"D",
                 {{"Record Type (D)", FieldKind::Text, 1, 1},
                  {"Quantity", FieldKind::Number, 8, 0, 15, 4},
                  {"Description", FieldKind::Text, 20, 100}}};
  return {h, d};
}

struct Read {
  std::vector<Row> rows;
  ReadResult result;
};

Read read(std::string_view text, ReadOptions o = {}, std::vector<RecordLayout> layouts = invoiceLayouts()) {
  Read r;
  r.result = readText(text, layouts, o, [&](Row&& row) { r.rows.push_back(std::move(row)); });
  return r;
}

std::string allErrors(const Read& r) {
  std::string s;
  for (const FileError& e : r.result.errors) s += std::to_string(e.line) + ": " + e.message + "\n";
  for (const Row& row : r.rows)
    for (const std::string& e : row.errors) s += std::to_string(row.line) + ": " + e + "\n";
  return s;
}

}  // namespace

TEST(FileReading, CommaQuotingFollowsTheUsualRules) {
  const std::string text =
      "H,12,\"A, B \"\"C\"\"\",3/5/2024,\"1,234.50\"\r\n"
      "D,2.5,\"two\r\nlines\"\r\n"
      "\r\n"
      "d,1,\"\"\r\n";
  Read r = read(text);
  ASSERT_EQ(allErrors(r), "");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0].line, 1u);
  EXPECT_EQ(r.rows[0].values[2].text, "A, B \"C\"");
  EXPECT_EQ(r.rows[0].values[1].number, rt::Decimal(12));
  EXPECT_EQ(r.rows[0].values[3].date, rt::date(3, 5, 2024));
  EXPECT_EQ(r.rows[0].values[4].number, *rt::Decimal::parse("1234.50"));
  EXPECT_EQ(r.rows[1].layout, 1);
  EXPECT_EQ(r.rows[1].values[2].text, "two\nlines");
  EXPECT_EQ(r.rows[1].values[1].number, *rt::Decimal::parse("2.5"));
  EXPECT_EQ(r.rows[2].line, 5u);  // the record after a two-line record and a blank line
  EXPECT_EQ(r.rows[2].values[2].text, "");
}

TEST(FileReading, TabAndFixedPosition) {
  ReadOptions tab;
  tab.format = FileFormat::Tab;
  Read t = read("H\t7\t\"INV 1\"\t12/25/2024\t10\n", tab);
  ASSERT_EQ(allErrors(t), "");
  EXPECT_EQ(t.rows[0].values[2].text, "INV 1");

  ReadOptions fixed;
  fixed.format = FileFormat::Fixed;
  fixed.dateFormat = *dateFormatFromText("MMDDYYYY");
  std::vector<RecordLayout> one{{"", {{"Vendor ID", FieldKind::Id, 6},
                                      {"Invoice Number", FieldKind::Text, 10, 30},
                                      {"Invoice Date", FieldKind::Date, 8}}}};
  Read f = read("000042INV-77    12252024\n000043\n", fixed, one);
  ASSERT_EQ(allErrors(f), "");
  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[0].values[1].text, "INV-77    ");
  EXPECT_EQ(f.rows[0].values[2].date, rt::date(12, 25, 2024));
  EXPECT_EQ(f.rows[1].values[1].text, "");  // a line that ends early reads blank fields
  EXPECT_EQ(f.rows[1].values[2].date, 0);
}

TEST(FileReading, DateFormats) {
  struct Case {
    const char* format;
    const char* text;
    long month, day, year;  // 0 = refused
  } cases[] = {
      {"MM/DD/YYYY", "2/5/2024", 2, 5, 2024},     {"DD/MM/YYYY", "2/5/2024", 5, 2, 2024},
      {"MM/DD/YYYY", " 3/ 5/2024", 3, 5, 2024},   {"MMDDYYYY", "12252024", 12, 25, 2024},
      {"DD-MM-YY", "31-12-24", 12, 31, 2024},     {"DDMMYY", "010299", 2, 1, 1999},
      {"MM/DD/YYYY", "2/30/2024", 0, 0, 0},       {"MM/DD/YYYY", "13/1/2024", 0, 0, 0},
      {"MM/DD/YYYY", "0/1/2024", 0, 0, 0},        {"MM-DD-YYYY", "2/5/2024", 0, 0, 0},
      {"MM/DD/YYYY", "Feb 5 2024", 0, 0, 0},      {"MMDDYY", "1225", 0, 0, 0},
      {"MM/DD/YYYY", "2/29/2023", 0, 0, 0},       {"MM/DD/YYYY", "2/29/2024", 2, 29, 2024},
      {"MM/DD/YYYY", "\t3/5/2024\t", 3, 5, 2024},   // tabs around a date are blanks too
      {"MMDDYY", "12 25 24", 12, 25, 2024},       // blanks inside a date without separators are passed over
      {"MMDDYY", "12252", 0, 0, 0},               // five digits are neither six nor eight
      {"MM/DD/YYYY", "2/5a/2024", 0, 0, 0},       {"MM/DD/YYYY", "2/5/20245", 0, 0, 0},
      {"MM/DD/YYYY", "002/5/2024", 0, 0, 0},      {"MM/DD/YYYY", "2/005/2024", 0, 0, 0},
      {"MM/DD/YYYY", "2/5/024", 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string why;
    auto d = readDate(c.text, *dateFormatFromText(c.format), why);
    if (c.month == 0) {
      EXPECT_FALSE(d) << c.format << " " << c.text;
      EXPECT_NE(why, "") << c.text;
    } else {
      ASSERT_TRUE(d) << c.format << " " << c.text << ": " << why;
      EXPECT_EQ(*d, rt::date(c.month, c.day, c.year)) << c.text;
    }
  }
  std::string why;
  EXPECT_EQ(readDate("   ", *dateFormatFromText("MM/DD/YYYY"), why), 0);
  EXPECT_EQ(dateFormatTexts().size(), 12u);
  for (const std::string& t : dateFormatTexts()) EXPECT_EQ(dateFormatFromText(t)->text(), t);
}

TEST(FileReading, NumbersKeepEveryPlaceOrAreRefused) {
  struct Case {
    const char* text;
    int digits, places;
    const char* value;  // nullptr = refused
  } cases[] = {
      {"1,234.56", 15, 2, "1234.56"},  {"$ 12.50", 15, 2, "12.5"},  {"(12.50)", 15, 2, "-12.5"},
      {"12.50-", 15, 2, "-12.5"},      {"-0.5", 15, 2, "-0.5"},    {".25", 15, 4, "0.25"},
      {"12.345", 15, 2, nullptr},      {"12.3450", 15, 4, "12.345"}, {"1.000,50", 15, 2, nullptr},
      {"1,00", 15, 2, nullptr},        {"abc", 15, 2, nullptr},    {"", 15, 2, "0"},
      // a comma after the decimal point is no thousands comma: "12.5,0" is not 12.50
      {"12.5,0", 15, 2, nullptr},      {"0.5,000", 15, 4, nullptr}, {"1,234.5,6", 15, 2, nullptr},
      {"1e5", 15, 2, nullptr},         {"9999999999999.99", 15, 2, "9999999999999.99"},
      {"\t12.50 \t", 15, 2, "12.5"},   // tabs around a number are blanks too
      // the currency signs a number may wear; another sign of the same first byte is no currency
      {"\xE2\x82\xAC" "12.50", 15, 2, "12.5"}, {"\xC2\xA3" "1,250.00", 15, 2, "1250"}, {"\xC2\xA5" "300", 15, 2, "300"},
      {"12\xE2\x80\xA6", 15, 2, nullptr},   {"()", 15, 2, "0"},   // empty parentheses: nothing, as a blank
      {"12\xC3\xA3", 15, 2, nullptr},   // a letter whose second byte is the pound sign's
      {"1,234,567.89", 15, 2, "1234567.89"}, {"1,23,456", 15, 2, nullptr},   // thousands commas in groups of three
      {"1,23.45", 15, 2, nullptr},     {"1,999.50", 15, 2, "1999.5"},
      {"10000000000000", 15, 2, nullptr}, {"0.123456789012345", 31, 15, "0.123456789012345"},
  };
  for (const Case& c : cases) {
    std::string why;
    auto v = readNumber(c.text, c.digits, c.places, true, why);
    if (!c.value) {
      EXPECT_FALSE(v) << c.text;
    } else {
      ASSERT_TRUE(v) << c.text << ": " << why;
      EXPECT_EQ(*v, *rt::Decimal::parse(c.value)) << c.text;
    }
  }
  std::string why;
  EXPECT_EQ(readId("4294967295", true, why), 4294967295u);
  EXPECT_FALSE(readId("4294967296", true, why));
  EXPECT_FALSE(readId("1.5", true, why));
  EXPECT_FALSE(readId("-3", true, why));
  // a blank id and an id of zeros read as 0; eleven digits are too many, whatever they start with;
  // a dressed-up id the number rules refuse is refused with their reason
  EXPECT_EQ(readId("", true, why), 0u);
  EXPECT_EQ(readId("  ", true, why), 0u);
  EXPECT_EQ(readId("000", true, why), 0u);
  EXPECT_EQ(readId("0", false, why), 0u);
  EXPECT_EQ(readId("0042", false, why), 42u);
  EXPECT_FALSE(readId("12345678901", true, why));
  EXPECT_NE(why.find("is too large for an id"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(readId("1,00", true, why));
  EXPECT_NE(why.find("\"1,00\" is not a number"), std::string::npos) << why;
}

TEST(FileReading, MalformedFilesNameLineAndField) {
  struct Case {
    const char* name;
    std::string text;
    TextEncoding encoding;
    const char* expected;  // a part of the listed errors
  } cases[] = {
      {"too many fields", "H,1,A,1/1/2024,5,extra\n", TextEncoding::Utf8OrCodePage,
       "1: The record holds 6 fields; its layout reads 5."},
      {"too few fields", "H,1,A\n", TextEncoding::Utf8OrCodePage, "1: The record holds 3 fields"},
      {"bad date", "H,1,A,2/30/2024,5\n", TextEncoding::Utf8OrCodePage,
       "1: Invoice Date: \"2/30/2024\" is not a day of the calendar"},
      {"bad amount", "H,1,A,1/1/2024,5x\n", TextEncoding::Utf8OrCodePage,
       "1: Total Amount: \"5x\" is not a number."},
      {"a long bad amount named by its first 40 characters", "H,1,A,1/1/2024," + std::string(45, 'x') + "\n",
       TextEncoding::Utf8OrCodePage, "1: Total Amount: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number."},
      {"long text", "H,1," + std::string(31, 'N') + ",1/1/2024,5\n", TextEncoding::Utf8OrCodePage,
       "1: Invoice Number is 31 characters long; it holds 30 at most."},
      {"unclosed quote", "H,1,A,1/1/2024,5\nD,1,\"never closed\nH,2,B,1/1/2024,5\n",
       TextEncoding::Utf8OrCodePage, "2: Line 2: a field opens a double quote that is never closed."},
      {"stray quote", "H,1,A \"x\",1/1/2024,5\n", TextEncoding::Utf8OrCodePage,
       "1: Line 1: a double quote stands inside a field"},
      {"unknown record type", "X,1\n", TextEncoding::Utf8OrCodePage,
       "1: Line 1: the record type \"X\" is not H or D."},
      {"empty file", "", TextEncoding::Utf8OrCodePage, "0: The file holds no records."},
      {"blank lines only", "\r\n  \r\n", TextEncoding::Utf8OrCodePage, "0: The file holds no records."},
      {"not UTF-8", "H,1,Caf\xE9,1/1/2024,5\n", TextEncoding::Utf8, "1: Line 1 is not UTF-8 text"},
      {"not the code page", "H,1,A\x81,1/1/2024,5\n", TextEncoding::CodePage,
       "1: Line 1 holds a byte that is no character"},
  };
  for (const Case& c : cases) {
    ReadOptions o;
    o.encoding = c.encoding;
    Read r = read(c.text, o);
    EXPECT_NE(allErrors(r).find(c.expected), std::string::npos) << c.name << ":\n" << allErrors(r);
  }
  // Every reason of a row is listed, not only the last.
  Read r = read("H,x,A,2/30/2024,5x\n");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].errors.size(), 3u);
  // Blanks after a text are not counted against its length.
  EXPECT_EQ(allErrors(read("H,1," + std::string(30, 'N') + "   ,1/1/2024,5\n")), "");
  // A text of no limit holds any length.
  EXPECT_EQ(allErrors(read(std::string(300, 'M') + "\n", {}, {{"", {{"Memo", FieldKind::Text}}}})), "");
}

// Which lines become rows: blank lines between records are passed over in every format, a blank line
// inside a quoted field is kept in it, and the last line is read without its line feed. A line that is
// no text in the middle of a quoted field leaves out the record begun on an earlier line, named by
// that line and its record type.
TEST(FileReading, WhichLinesBecomeRows) {
  ReadOptions comma, tab, fixed, utf8;
  tab.format = FileFormat::Tab;
  utf8.encoding = TextEncoding::Utf8;
  fixed.format = FileFormat::Fixed;
  const std::vector<RecordLayout> one{{"", {{"Vendor ID", FieldKind::Id, 6}, {"Invoice Number", FieldKind::Text, 10, 30}}}};
  struct Case {
    const char* name;
    std::string text;
    ReadOptions options;
    std::vector<RecordLayout> layouts;
    const char* rows;     // each row: its line, then its fields' texts, "|" between
    const char* dropped;  // each record left out: its line and layout
  } cases[] = {
      {"fixed, a blank line between records", "000042INV-77\n   \n000043INV-78\n", fixed, one,
       "1:000042,INV-77|3:000043,INV-78|", ""},
      {"comma, a blank line inside quotes", "D,1,\"two\n\nlines\"\nD,2,x\n", comma, invoiceLayouts(),
       "1:D,1,two\n\nlines|4:D,2,x|", ""},
      {"comma, a carriage return alone inside quotes", "D,1,\"two\rlines\"\r\n", comma, invoiceLayouts(), "1:D,1,two\nlines|", ""},
      {"comma, the last line without its end", "D,1,a\r\nD,2,b", comma, invoiceLayouts(), "1:D,1,a|2:D,2,b|", ""},
      {"tab, blank lines around", "\nD\t1\ta\n \n", tab, invoiceLayouts(), "2:D,1,a|", ""},
      {"a line no text inside quotes", "H,1,A,1/1/2024,5\nD,1,\"two\nCaf\xE9\"\nD,2,x\n", utf8, invoiceLayouts(),
       "1:H,1,A,1/1/2024,5|4:D,2,x|", "2:1|"},
      {"a quote never closed after a record type alone", "H,1,A,1/1/2024,5\n\"D\n", comma, invoiceLayouts(),
       "1:H,1,A,1/1/2024,5|", "2:1|"},
      {"a header whose quote is never closed", "H,1,\"A\n", comma, invoiceLayouts(), "", "1:0|"},
      {"a record type with more text", "DX,\"open\n", comma, invoiceLayouts(), "", "1:-1|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dropped;
    ReadOptions o = c.options;
    o.dropped = [&](uint32_t line, int layout) { dropped += std::to_string(line) + ":" + std::to_string(layout) + "|"; };
    Read r = read(c.text, o, c.layouts);
    std::string rows;
    for (const Row& row : r.rows) {
      rows += std::to_string(row.line) + ":";
      for (std::size_t i = 0; i < row.values.size(); ++i) rows += (i ? "," : "") + row.values[i].text;
      rows += "|";
    }
    EXPECT_EQ(rows, c.rows) << allErrors(r);
    EXPECT_EQ(dropped, c.dropped);
  }
}

// A NUL byte would cut a text where the company keeps it: the record holding it is refused, naming
// its line and field, in every format and encoding; the records around it read as ever.
TEST(FileReading, ANulByteRefusesItsRecord) {
  ReadOptions tab, fixed, codePage;
  tab.format = FileFormat::Tab;
  fixed.format = FileFormat::Fixed;
  codePage.encoding = TextEncoding::CodePage;
  const std::vector<RecordLayout> one{{"", {{"Vendor ID", FieldKind::Id, 6}, {"Invoice Number", FieldKind::Text, 10, 30}}}};
  const std::string nul("NUL\0BYTE", 8);
  struct Case {
    const char* name;
    std::string text;
    ReadOptions options;
    std::vector<RecordLayout> layouts;
  } cases[] = {
      {"comma", "H,1,A,1/1/2024,5\nH,1," + nul + ",1/1/2024,5\nH,1,C,1/1/2024,5\n", {}, invoiceLayouts()},
      {"comma, quoted", "H,1,A,1/1/2024,5\nH,1,\"" + nul + "\",1/1/2024,5\nH,1,C,1/1/2024,5\n", {}, invoiceLayouts()},
      {"code page", "H,1,A,1/1/2024,5\nH,1," + nul + ",1/1/2024,5\nH,1,C,1/1/2024,5\n", codePage, invoiceLayouts()},
      {"tab", "H\t1\tA\t1/1/2024\t5\nH\t1\t" + nul + "\t1/1/2024\t5\nH\t1\tC\t1/1/2024\t5\n", tab, invoiceLayouts()},
      {"fixed", "000001A         \n000001" + nul + "  \n000001C         \n", fixed, one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = read(c.text, c.options, c.layouts);
    ASSERT_EQ(r.rows.size(), 3u) << allErrors(r);
    EXPECT_TRUE(r.rows[0].ok());
    EXPECT_TRUE(r.rows[2].ok());
    EXPECT_EQ(allErrors(r), "2: Invoice Number holds a NUL character (byte 0) after \"NUL\"; a field cannot keep it. Remove it from the file.\n");
  }
  // A NUL in an amount is named once, as a NUL, not as a number too; one in a field the layout
  // passes over is no fault.
  EXPECT_EQ(allErrors(read("H,1,A,1/1/2024,5" + std::string(1, '\0') + "\n")),
            "1: Total Amount holds a NUL character (byte 0) after \"5\"; a field cannot keep it. Remove it from the file.\n");
  const std::vector<RecordLayout> skipping{{"", {{"Vendor ID", FieldKind::Id, 6}, {"Unused", FieldKind::Skip, 4}}}};
  Read skipped = read("1," + nul + "\n", {}, skipping);
  ASSERT_EQ(skipped.rows.size(), 1u);
  EXPECT_EQ(allErrors(skipped), "");
}

TEST(FileReading, EncodingsAndFiles) {
  // A file that is not UTF-8 is read in the code page; UTF-8 as it is, byte-order mark dropped.
  Read cp = read("H,1,Caf\xE9 \x80,1/1/2024,5\n");
  ASSERT_EQ(allErrors(cp), "");
  EXPECT_TRUE(cp.result.codePage);
  EXPECT_EQ(cp.rows[0].values[2].text, "Caf\xC3\xA9 \xE2\x82\xAC");
  Read u = read("\xEF\xBB\xBFH,1,Caf\xC3\xA9,1/1/2024,5\n");
  ASSERT_EQ(allErrors(u), "");
  EXPECT_FALSE(u.result.codePage);
  EXPECT_EQ(u.rows[0].values[0].text, "H");

  // Heading line: line 1 skipped, the next reported as line 2.
  ReadOptions heading;
  heading.skipHeadingLine = true;
  Read h = read("H,1,A,1/1/2024,5\nH,2,B,1/1/2024,5\n", heading);
  ASSERT_EQ(h.rows.size(), 1u);
  EXPECT_EQ(h.rows[0].line, 2u);

  // A real file, read in blocks, larger than one block.
  auto path = std::filesystem::temp_directory_path() / ("twk_reader_" + std::to_string(::getpid()) + ".csv");
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= 5000; ++i) out << "H," << i << ",\"INV " << i << "\",1/2/2024,12.34\r\n";
  }
  std::size_t rows = 0;
  uint32_t lastLine = 0;
  // the bytes read are told after each block, and the whole file once read
  ReadOptions told;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  told.progress = [&](uint64_t done, uint64_t size) { progress.emplace_back(done, size); };
  const uint64_t size = std::filesystem::file_size(path);
  ReadResult r = readFile(path.string(), invoiceLayouts(), told, [&](Row&& row) {
    ++rows;
    lastLine = row.line;
    EXPECT_TRUE(row.ok());
  });
  std::filesystem::remove(path);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(rows, 5000u);
  EXPECT_EQ(lastLine, 5000u);
  ASSERT_GT(size, 2u * 65536u);
  ASSERT_LT(size, 3u * 65536u);
  const std::vector<std::pair<uint64_t, uint64_t>> blocks{{65536, size}, {2 * 65536, size}, {size, size}, {size, size}};
  EXPECT_EQ(progress, blocks);
  // A file read from disk is read as a text is: valid UTF-8 as it is, any other in the code page;
  // a last line without its line feed is read too.
  struct Disk {
    const char* name;
    std::string bytes;
    bool codePage;
    std::string number;   // the second row's invoice number
  } disks[] = {
      {"UTF-8", "H,1,A,1/1/2024,5\r\nH,2,Caf\xC3\xA9,1/1/2024,5", false, "Caf\xC3\xA9"},
      {"code page", "H,1,A,1/1/2024,5\r\nH,2,Caf\xE9 \x80,1/1/2024,5\r\n", true, "Caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const Disk& c : disks) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::vector<Row> got;
    ReadResult d = readFile(path.string(), invoiceLayouts(), {}, [&](Row&& row) { got.push_back(std::move(row)); });
    std::filesystem::remove(path);
    EXPECT_TRUE(d.errors.empty());
    EXPECT_EQ(d.codePage, c.codePage);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].line, 2u);
    EXPECT_TRUE(got[1].ok());
    EXPECT_EQ(got[1].values[2].text, c.number);
  }
  // A file saved as UTF-16 (either byte order) is named as such, not read as quoting faults.
  for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
    Read text = read(mark + std::string("H\0,\0001\0\r\0\n\0", 12));
    ASSERT_EQ(text.result.errors.size(), 1u);
    EXPECT_NE(text.result.errors[0].message.find("is UTF-16 (Unicode) text; save it as UTF-8"), std::string::npos);
    EXPECT_TRUE(text.rows.empty());
    {
      std::ofstream out(path, std::ios::binary);
      out << mark << std::string("H\0,\0001\0\r\0\n\0", 12);
    }
    std::size_t wide = 0;
    ReadResult u16 = readFile(path.string(), invoiceLayouts(), {}, [&](Row&&) { ++wide; });
    std::filesystem::remove(path);
    ASSERT_EQ(u16.errors.size(), 1u);
    EXPECT_EQ(u16.errors[0].line, 0u);
    EXPECT_NE(u16.errors[0].message.find("is UTF-16 (Unicode) text; save it as UTF-8"), std::string::npos) << u16.errors[0].message;
    EXPECT_EQ(wide, 0u);
  }
  ReadResult missing = readFile("/nonexistent/x.csv", invoiceLayouts(), {}, [](Row&&) {});
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].message.find("cannot be read"), std::string::npos);
}

// An import never reads one of the company's own files, nor an open database's (a descriptor of its
// own on it, closed, would drop the program's locks on the company): refused with why, no row read.
TEST(FileReading, TheCompanysOwnFilesAreNeverRead) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("twk_reader_company_" + std::to_string(::getpid()));
  fs::create_directories(root / "company");
  for (const fs::path& p : {root / "company" / "company.db", root / "company" / "company.db-wal", root / "open.db"})
    std::ofstream(p, std::ios::binary) << "H,1,\"INV 1\",1/2/2024,12.34\r\n";
  rt::guardCompanyFolder((root / "company").string());
  rt::guardOpenDatabase((root / "open.db").string());
  for (const fs::path& p : {root / "company" / "company.db", root / "company" / "company.db-wal", root / "open.db"}) {
    std::size_t rows = 0;
    ReadResult r = readFile(p.string(), invoiceLayouts(), {}, [&](Row&&) { ++rows; });
    ASSERT_EQ(r.errors.size(), 1u) << p;
    EXPECT_NE(r.errors[0].message.find("is one of the company's own files"), std::string::npos) << r.errors[0].message;
    EXPECT_EQ(rows, 0u) << p;
  }
  rt::forgetOpenDatabase((root / "open.db").string());
  rt::clearCompanyGuards();
  std::size_t rows = 0;
  EXPECT_TRUE(readFile((root / "open.db").string(), invoiceLayouts(), {}, [&](Row&&) { ++rows; }).errors.empty());
  EXPECT_EQ(rows, 1u) << "a plain file again once no database has it open";
  fs::remove_all(root);
}

TEST(FileReading, WrittenFieldsReadBack) {
  const std::vector<std::string> texts = {"", "plain", "a, b", "say \"hi\"", "two\nlines", "  lead",
                                          std::string(100, 'x')};
  std::vector<RecordLayout> one{{"", {{"Description", FieldKind::Text, 0, 100}}}};
  std::string file;
  for (const std::string& t : texts) file += delimitedField(t) + "\r\n";
  Read r = read(file, {}, one);
  ASSERT_EQ(allErrors(r), "");
  ASSERT_EQ(r.rows.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(r.rows[i].values[0].text, texts[i]);
}
