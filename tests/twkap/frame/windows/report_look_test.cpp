/*
 * Checks how report colours, user fonts and the saved-format footer are worked out, using a small
 * three-band layout built afresh for each case. The colour cases travel through the global
 * Report...Color variables, which ApplyReportLook reads along with lists of control names, while
 * the font cases are passed in as an argument. APL and the colour variables outlive a test, so the
 * tests that set them reset them at the end.
 */
#include <gtest/gtest.h>

#include "report/layout.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/shared/files.h"

namespace twkap {
namespace {

TEST(ReportLook, SuiteColoursBecomeRgb) {
  // The low byte is red on the way in and the high byte is red on the way out, so the outer bytes
  // swap and the middle stays: 0x336699 becomes 0x996633.
  EXPECT_EQ(ReportRgb(0x0000FF), 0xFF0000u);  // red
  EXPECT_EQ(ReportRgb(0xFF0000), 0x0000FFu);  // blue
  EXPECT_EQ(ReportRgb(0x336699), 0x996633u);
  EXPECT_EQ(ReportRgb(-1), report::kNoColor);
}

// The order of the detail controls matters: UserFontRules reads index 0 as the size 8 control and
// index 1 as the size 9 one.
report::Layout Sample() {
  report::Layout l;
  l.header.add(report::textControl("?Title", "Vendor Listing", 0, 0, 100, 10, {"Arial", 14}));
  l.header.add(report::boxControl("?Shade", 0, 0, 100, 10, 0xE0E0E0));
  auto& d = l.addDetail("detail", 10);
  d.add(report::textControl("?Name", "", 0, 0, 100, 10, {"Arial", 8}));
  d.add(report::textControl("?Note", "", 0, 0, 100, 10, {"Arial", 9}));
  l.footer.add(report::textControl("?Page", "", 0, 0, 100, 10, {"Arial", 8}));
  return l;
}

struct LookCase {
  int32_t title, shading, footer;
  uint32_t titleRgb, fill;
  bool shadeHidden;
  uint32_t footerRgb;
};

TEST(ReportLook, ColoursGoToTheirControls) {
  const LookCase cases[] = {
      {0x0000FF, 0x00FFFF, 0x008000, 0xFF0000, 0xFFFF00, false, 0x008000},
      {-1, -1, -1, 0x000000, 0xE0E0E0, true, 0x000000},  // design kept, box hidden
  };
  for (const auto& c : cases) {
    // The colours must be set before ApplyReportLook runs. The footer's 0x008000 reads the same
    // with its outer bytes swapped.
    ReportTitleColor = c.title, ReportShadingColor = c.shading, ReportFooterColor = c.footer;
    report::Layout l = Sample();
    ApplyReportLook(l, {{"?Title"}, {"?Shade"}, {"?Page"}});
    EXPECT_EQ(l.header.control("?Title").font.color, c.titleRgb);
    EXPECT_EQ(l.header.control("?Shade").fill, c.fill);
    EXPECT_EQ(l.header.control("?Shade").hidden, c.shadeHidden);
    EXPECT_EQ(l.footer.control("?Page").font.color, c.footerRgb);
    // ?Name is in none of the three lists, so it keeps colour 0.
    EXPECT_EQ(l.band("detail").control("?Name").font.color, 0u);
  }
  ReportTitleColor = ReportShadingColor = ReportFooterColor = 0;
}

TEST(ReportLook, UserFontRules) {
  struct Case {
    const char* name;
    int size;
    const char* wantName;
    double wantSize8, wantSize9;
  } cases[] = {
      {"", 0, "Arial", 8, 9},
      {"Arial Narrow", 8, "Arial", 8, 9},            // the suite's defaults change nothing
      {"Verdana", 0, "Verdana", 8, 9},
      {"", 10, "Arial", 10, 9},                      // only size-8 controls take the size
      {"Tahoma", 7, "Tahoma", 7, 9},
  };
  for (const auto& c : cases) {
    report::Layout l = Sample();
    const UserReportFont font{c.name, c.size};
    // The empty lists name no controls to colour, leaving the font as the one thing under test.
    ApplyReportLook(l, {}, &font);
    const auto& detail = l.band("detail");
    EXPECT_EQ(detail.controls[0].font.name, c.wantName) << c.name;
    EXPECT_EQ(detail.controls[0].font.size, c.wantSize8) << c.size;
    EXPECT_EQ(detail.controls[1].font.size, c.wantSize9);
    EXPECT_EQ(l.header.control("?Title").font.size, 14);
  }
}

TEST(ReportLook, SavedFormatFooterDescribesTheFormat) {
  APL.clear();
  // A cleared APL still gives twelve lines, all empty, so the line count does not depend on what
  // was selected.
  EXPECT_EQ(SavedFormatFooter(), std::vector<std::string>(12));
  APL.ReportTitle = "Open items";
  APL.SelectedVendors = 1;
  APL.VendorFrom = 10;
  APL.VendorTo = 20;
  APL.SelectedJobs = 1;
  APL.JobFrom = "100";
  APL.JobTo = "200";
  APL.PayStatusOpen = 1;
  APL.PayStatusPaid = 1;
  const auto lines = SavedFormatFooter();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Format: Open items");
  EXPECT_EQ(lines[1], "Vendors from 10 to 20");
  EXPECT_EQ(lines[2], "Jobs from 100 to 200");
  EXPECT_EQ(lines[3], "Pay status: Open, Paid");
  EXPECT_EQ(lines[4], "");
  APL.clear();
}

}  // namespace
}  // namespace twkap
