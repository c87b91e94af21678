// A small vendor listing used by the report tests and the benchmark.
#pragma once

#include "report/report.h"

#include <string>
#include <vector>

namespace sample {

// Builds vendor data and a page layout, then drives a report over them. rows() makes the data,
// listing() names the bands and controls, and run() fills those controls by the same names, so a
// renamed band or control has to change in both places. Amounts stay in whole cents from Row
// through the running sum and become text in money() just before they are set.
struct Row {
  std::string group, id, name;
  long cents;
};

// Splits the rows into up to three runs of nearly equal length: with n = 4 the index i * 3 / n
// gives 0, 0, 1, 2. It never decreases, so equal groups stay adjacent, as the totals in run()
// need. With n = 0 the loop and its division are skipped.
inline std::vector<Row> rows(int n) {
  static const char* groups[] = {"Concrete", "Electrical", "Lumber"};
  std::vector<Row> out;
  for (int i = 0; i < n; ++i)
    out.push_back({groups[i * 3 / n], std::to_string(1000 + i), "Vendor number " + std::to_string(i + 1),
                   (i + 1) * 12345L});
  return out;
}

inline std::string money(long cents) {
  std::string digits = std::to_string(cents / 100);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the count of digits left is a multiple of three, but not before the
    // first digit: 1234567 cents has the whole part 12345 and gives 12,345.67.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  std::string c = std::to_string(cents % 100);
  return out + "." + (c.size() < 2 ? "0" : "") + c;
}

inline report::Layout listing(bool landscape = false) {
  using namespace report;
  Layout l;
  l.title = "Vendor Listing";
  l.paper.landscape = landscape;
  // Read only after landscape is set, since the shade, the rule and the right-hand controls are
  // placed from it.
  const int width = l.paper.pageWidth() - l.paper.left - l.paper.right;
  l.header.height = 900;
  l.header.add({.name = "?Shade", .kind = Kind::Box, .x = 0, .y = 0, .width = width, .height = 400,
                .fill = 0xE0E0E0, .lineWidth = 0});
  l.header.add({.name = "?Title", .text = "Vendor Listing", .font = {.name = "Arial", .size = 14, .bold = true},
                .x = 100, .y = 80, .width = 4000, .height = 250});
  l.header.add({.name = "?Company", .text = "Harbor Construction", .font = {.size = 10}, .align = Align::Right,
                .x = width - 3100, .y = 100, .width = 3000, .height = 200});
  // The caption offsets 0, 800 and 5000 match the x of the detail fields below, which keeps
  // headings over their columns.
  for (auto [caption, x] : {std::pair{"ID", 0}, {"Vendor Name", 800}, {"Amount", 5000}})
    l.header.add({.name = std::string("?H") + caption, .text = caption, .font = {.name = "Arial Narrow", .size = 9, .bold = true},
                  .x = x, .y = 550, .width = 1500, .height = 180});
  l.header.add({.name = "?Rule", .kind = Kind::Line, .x = 0, .y = 800, .width = width, .height = 0, .lineWidth = 10});
  l.footer.height = 300;
  l.footer.add({.name = "?PageOf", .text = "Page {page} of {pages}", .font = {.size = 8}, .align = Align::Right,
                .pageText = PageText::Numbered, .x = width - 2000, .y = 100, .width = 2000, .height = 150});
  l.footer.add({.name = "?Limit1", .text = "All vendors", .font = {.size = 8, .italic = true, .color = 0x000080},
                .x = 0, .y = 100, .width = 3000, .height = 150});
  auto& detail = l.addDetail("detail", 180);
  detail.add({.name = "?ID", .kind = Kind::Field, .picture = "@n6", .x = 0, .y = 0, .width = 700, .height = 170});
  detail.add({.name = "?Name", .kind = Kind::Field, .x = 800, .y = 0, .width = 4000, .height = 170});
  detail.add({.name = "?Amount", .kind = Kind::Field, .align = Align::Right, .x = 5000, .y = 0, .width = 1400,
              .height = 170});
  auto& total = l.addDetail("total", 300);
  total.add({.name = "?Line", .kind = Kind::Line, .x = 5000, .y = 20, .width = 1400, .height = 0, .lineWidth = 7});
  total.add({.name = "?Label", .text = "Total", .font = {.bold = true}, .x = 800, .y = 60, .width = 4000, .height = 170});
  total.add({.name = "?Sum", .kind = Kind::Field, .font = {.bold = true}, .align = Align::Right, .x = 5000, .y = 60,
             .width = 1400, .height = 170});
  auto& micr = l.addDetail("micr", 400);
  micr.add({.name = "?Micr", .kind = Kind::Micr, .text = "A123456789A 0001234567C 1001", .x = 500, .y = 150,
            .width = 4000, .height = 117});
  micr.add({.name = "?Paid", .kind = Kind::Check, .checked = true, .x = 0, .y = 150, .width = 120, .height = 120});
  return l;
}

// Prints the listing: a detail band per row, a total band after each group, a MICR line at the end.
inline void run(report::Report& r, const std::vector<Row>& data) {
  long sum = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    auto& d = r.band("detail");
    d.set("?ID", data[i].id);
    d.set("?Name", data[i].name);
    d.set("?Amount", money(data[i].cents));
    r.print("detail");
    sum += data[i].cents;
    // The last-row test comes first, so data[i + 1] is never read past the end. Only neighbours
    // are compared, so a group that came back later would get a second total.
    if (i + 1 == data.size() || data[i + 1].group != data[i].group) {
      auto& t = r.band("total");
      t.set("?Label", "Total " + data[i].group);
      t.set("?Sum", money(sum));
      r.print("total");
      sum = 0;
    }
  }
  r.print("micr");
  r.end();
}

}  // namespace sample
