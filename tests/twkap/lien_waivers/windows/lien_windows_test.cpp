// The lien-waiver windows reached from the host's menu over a real check run's waivers: the
// statutory releases printed to PDF, the layouts' pages, the waiver form and deleting.
#include <algorithm>
#include <map>
#include <set>
#include <regex>
#include <tuple>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>

#include "../fixture.h"
#include "command.h"
#include "designed_forms.h"
#include "file_held_elsewhere.h"
#include "designer/form.h"
#include "report/layout.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/lien_waivers/designed_release.h"
#include "twkap/lien_waivers/windows/lien_windows.h"
#include "twkap/lien_waivers/windows/release_forms.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

using namespace lien_test;
namespace lien = twkap::lien;
namespace fs = std::filesystem;

class LienWindows : public LienWaivers {
 protected:
  void SetUp() override {
    LienWaivers::SetUp();
    vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
    selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
    ASSERT_TRUE(checkRun().posted);
    CompanyName = "Granite Builders Inc";
    DataPath = dir_.string();
    IniPath = dir_.string();   // the windows' remembered settings are this test's own
    GlobalReportLimit = 0;      // no waiver asked for by a caller: the hub lists every one
    ReportFilter = "";
    TagQue.free();
    GLO.PrintPreview = 1;
  }
  // A waiver of an earlier check run (check 7702 to vendor 1), as the hub's earlier runs' tab lists it.
  void earlierRunWaiver(uint32_t id, const char* job, int64_t cents) {
    APLienRecord w;
    w.RecordID = id;
    w.VendorID = 1;
    w.JobID = job;
    w.CurrentRun = 0;
    w.CheckNumber = "7702";
    w.Amount = rt::Decimal::fromScaled(cents, 2);
    put("APLien", w);
  }
  // One release run's preview written to a PDF.
  void pdfFrom(ui::Driver& d, const std::string& file) {
    d.onOpen("Generating Report", [](ui::Screen&) {});
    d.answer(std::string("Generate PDF File"));
    d.answerFile(file);
    d.onOpen("Please Wait...", [](ui::Screen&) {});
    d.answer(std::string("&No"));
  }
  std::string pdf(const char* name) { return (dir_ / name).string(); }
  // The jobs of the rows the print list shows, and of those of them tagged.
  static std::pair<std::vector<std::string>, std::vector<std::string>> printListed(ui::Screen& s) {
    std::pair<std::vector<std::string>, std::vector<std::string>> shown;
    for (const auto& r : s.browse("?List").rows()) {
      const std::string job = r.cells.at(3).text.substr(0, 2);
      shown.first.push_back(job);
      if (r.cells.at(0).icon == 2) shown.second.push_back(job);
    }
    return shown;
  }
  // Where the value printed beside a label starts on the release's first page (points from the
  // left); -1 when the label or its value is not there.
  static double valueX(const std::vector<twk_test::PdfWord>& words, const std::string& label) {
    const auto at = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == label; });
    if (at == words.end()) return -1;
    double x = -1;
    for (const auto& w : words)
      if (w.page == at->page && std::abs(w.y0 - at->y0) < 2 && w.x0 > at->x1 && (x < 0 || w.x0 < x)) x = w.x0;
    return x;
  }
  // The pixels of the first page in the shade of layout B's heading bars, drawn without smoothing.
  int shadedPixels(const std::string& file) {
    const std::string out = (dir_ / "shade").string();
    twk_test::commandOutput("pdftoppm -f 1 -l 1 -r 40 -gray -aa no -aaVector no -singlefile '" + file + "' '" + out + "'");
    std::ifstream in(out + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, top = 0;
    in >> magic >> w >> h >> top;
    in.get();
    int n = 0;
    for (int i = 0; i < w * h && in; ++i) {
      const int v = in.get();
      n += v >= 220 && v <= 240;
    }
    return n;
  }
  // What tells the two layouts apart on the printed page: layout B rules the values in one column
  // beside the labels and sets the headings on shaded bars; layout A runs each value on after its
  // label and shades nothing.
  void expectLayout(const std::string& file, lien::Layout layout) {
    const auto words = twk_test::pdfWords(file);
    const double claimant = valueX(words, "Claimant:"), owner = valueX(words, "Owner:");
    ASSERT_GT(claimant, 0) << twk_test::pdfText(file);
    ASSERT_GT(owner, 0) << twk_test::pdfText(file);
    const int shaded = shadedPixels(file);
    if (layout == lien::Layout::B) {
      EXPECT_NEAR(claimant, owner, 1.0) << "layout B: the values in one column";
      EXPECT_GT(shaded, 200) << "layout B: the headings on shaded bars";
    } else {
      EXPECT_GT(claimant - owner, 20.0) << "layout A: each value after its own label";
      EXPECT_EQ(shaded, 0) << "layout A shades nothing";
    }
  }
  // What else tells the layouts apart on a release's printed page, read from its drawing: layout B
  // sets each heading on a shaded bar, with no border, that covers the heading's line and rules
  // every value; layout A shades nothing, rules only the blank fields left to fill in by hand, and
  // prints each label in its full ten points. On both a label ends clear of its value, and a field
  // of one line follows the field before it a line down, with no blank line between.
  static void expectDrawing(const report::Page& page, const lien::StatutoryForm& form, const lien::ReleaseValues& v,
                            lien::Layout layout) {
    const bool b = layout == lien::Layout::B;
    auto textAt = [&](const std::string& text) -> const report::Record* {
      for (const auto& r : page.records)
        if (r.kind == report::RecordKind::Text && r.text == text) return &r;
      return nullptr;
    };
    for (const auto& item : form.items)
      if (item.kind == lien::FormItem::Heading) {
        const report::Record* h = textAt(item.text);
        ASSERT_NE(h, nullptr) << item.text;
        bool onBar = false;
        for (const auto& r : page.records)
          onBar = onBar || (r.kind == report::RecordKind::Box && r.fill == 0xE6E6E6 && r.lineWidth == 0 && r.x <= h->x && r.y <= h->y &&
                            r.y + r.h >= h->y + h->h);
        EXPECT_EQ(onBar, b) << item.text << ": the heading's shaded bar";
      }
    if (!b) {
      for (const auto& r : page.records) EXPECT_NE(r.kind, report::RecordKind::Box) << "layout A draws no box";
    }
    const report::Record* previous = nullptr;
    for (const auto& item : form.items) {
      if (item.kind != lien::FormItem::Field) {
        previous = nullptr;
        continue;
      }
      const auto [labelText, filled] = lien::fieldText(item, v);
      // the value as its lines print it: words one space apart
      std::string value;
      for (char ch : filled)
        if (ch != ' ' || (!value.empty() && value.back() != ' ')) value += ch;
      while (!value.empty() && value.back() == ' ') value.pop_back();
      const report::Record* label = textAt(labelText);
      ASSERT_NE(label, nullptr) << labelText;
      const report::FontSpec& font = page.fonts.at(label->font);
      if (!b) {
        EXPECT_EQ(font.centiPoints, 1000u) << labelText << ": the label in its full size";
      }
      const double labelEnd = label->x + report::textWidth(report::Font{font.name, font.centiPoints / 100.0, true}, labelText);
      // the value's first line beside the label, and the rule under that line
      const report::Record* shown = nullptr;
      const report::Record* ruled = nullptr;
      for (const auto& r : page.records) {
        if (!value.empty() && !shown && r.kind == report::RecordKind::Text && r.x > label->x && r.y <= label->y && label->y - r.y < 60 &&
            value.rfind(r.text, 0) == 0 && !r.text.empty())
          shown = &r;
        if (r.kind == report::RecordKind::Line && r.y > label->y && r.y <= label->y + label->h) ruled = &r;
      }
      if (!value.empty()) {
        ASSERT_NE(shown, nullptr) << labelText << " " << value;
        EXPECT_GE(shown->x - labelEnd, 79.0) << labelText << ": the label ends clear of its value";
      }
      if (value.empty() || b) {
        ASSERT_NE(ruled, nullptr) << labelText << ": its value ruled";
        EXPECT_GE(ruled->x - labelEnd, 79.0) << labelText << ": the label ends clear of the rule";
        EXPECT_EQ(ruled->x + ruled->w, 1250 + 6000) << labelText << ": ruled to the page area's right edge";
        if (shown) {
          EXPECT_EQ(ruled->x, shown->x) << labelText << ": ruled from where the value starts";
        }
      } else {
        EXPECT_EQ(ruled, nullptr) << labelText << ": layout A rules no value it prints";
      }
      if (previous) {
        EXPECT_LT(label->y - previous->y, 2 * label->h) << labelText << ": a line below the field before it";
        EXPECT_GT(label->y - previous->y, label->h) << labelText;
      }
      // only a field whose value takes one line sets the next one a line down
      const bool oneLine = value.empty() || (shown && shown->text == value);
      previous = oneLine ? label : nullptr;
    }
  }
  // With `refused` the store refuses to add the settings record; answers the probe it replaced.
  static db::WriteProbe refuseSettingsInsert(bool refused) {
    return db::setWriteProbe(!refused ? db::WriteProbe{} : [](const std::string& file, const char* op) {
      return !(file == "APLimits" && std::string_view(op) == "Insert");
    });
  }
  // How many of the messages shown tell that the settings record could not be added.
  static long insertFailures(const std::vector<std::string>& shown) {
    return std::count_if(shown.begin(), shown.end(), [](const std::string& t) { return t.find("Inserting APLimits") != std::string::npos; });
  }
  // The company's layouts set in "Lien Waiver Settings", reached from the Reports menu.
  static void settings(const std::function<void(ui::Screen&)>& fill) {
    std::optional<ExportedProcedure> entry;
    for (const auto& p : exportedProcedures())
      if (p.group == "&Reports" && p.caption == "Lien Waiver &Settings") entry = p;
    ASSERT_TRUE(entry);
    ui::Driver d;
    d.onOpen("Lien Waiver Settings", [&](ui::Screen& s) {
      for (const auto& p : s.problems()) ADD_FAILURE() << p;
      fill(s);
    });
    entry->run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(d.pendingHandlers(), 0);
  }
};

TEST_F(LienWindows, ReleasesOfTheRunPrintFromTheReportsMenu) {
  std::optional<ExportedProcedure> entry;
  for (const auto& p : exportedProcedures())
    if (p.group == "&Reports" && p.caption == "&Lien Waivers") entry = p;
  ASSERT_TRUE(entry);
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?List").size(), 2u) << "the run's two waivers, one per job";
    EXPECT_EQ(s.text("?ShowTags"), "Show All");
    EXPECT_TRUE(s.hidden("?Delete") && s.hidden("?Create")) << "earlier runs' commands, on their own tab only";
    s.choose("?RunSheet", 2);
    EXPECT_FALSE(s.hidden("?Delete") || s.hidden("?Create"));
    s.choose("?RunSheet", 1);
    s.press("?TagAll");
    s.check("?ConditionalProgress", true);
    s.check("?UnconditionalFinal", true);
    pdfFrom(d, pdf("progress.pdf"));
    pdfFrom(d, pdf("final.pdf"));
    s.press("?Print");
    // Print's pop-up menu: straight to the printer, no preview, for this print only
    s.check("?UnconditionalFinal", false);
    d.answerMenu(2);   // "Print Report Directly to Default Printer"
    d.onOpen("Printing Report", [](ui::Screen&) {});
    d.answerPrinter("PDF:" + pdf("printed.pdf"));
    s.click("?Print", 2, 2, ui::MouseRight);
    EXPECT_EQ(GLO.PrintPreview, 1) << "the next print previews again";
    s.close();
  });
  entry->run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_NE(twk_test::pdfText(pdf("printed.pdf")).find("CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"), std::string::npos);
  const std::string progress = twk_test::pdfText(pdf("progress.pdf"));
  for (const char* want :
       {"CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", "NOTICE: THIS DOCUMENT WAIVES THE CLAIMANT'S LIEN",
        "Identifying Information", "Name of Claimant:", "Vendor 1", "Name of Customer:", "Granite Builders Inc",
        "Owner:", "Pine Valley Holdings", "Through Date:", "Maker of Check:", "Amount of Check: $",
        "Check Payable to:", "Exceptions", "Claimant's Signature:", "Date of Signature:"})
    EXPECT_NE(progress.find(want), std::string::npos) << want << "\n" << progress;
  // one check paid both jobs: each job's release states the check's whole amount, not the job's share
  size_t checks = 0;
  for (size_t at = progress.find("500.00"); at != std::string::npos; at = progress.find("500.00", at + 1)) ++checks;
  EXPECT_EQ(checks, 2u) << progress;
  EXPECT_EQ(progress.find("400.00"), std::string::npos) << progress;
  EXPECT_EQ(progress.find("stop notice"), std::string::npos);
  EXPECT_EQ(progress.find("3262"), std::string::npos);
  expectLayout(pdf("progress.pdf"), lien::Layout::A);
  const std::string fin = twk_test::pdfText(pdf("final.pdf"));
  for (const char* want : {"UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", "NOTICE TO CLAIMANT:",
                           "paid in full.", "Disputed claims for extras in the amount of: $"})
    EXPECT_NE(fin.find(want), std::string::npos) << want << "\n" << fin;
}

// Each box of the type row, in the hub and on the waiver's form, ticked alone prints its own type's
// release and no other; the earlier runs' tab prints its own waivers.
TEST_F(LienWindows, EachTypeTickedAloneInTheHubPrintsItsOwnRelease) {
  earlierRunWaiver(950, "J1", 432100);
  struct Case {
    const char* box;
    const char* title;
  };
  const Case cases[] = {{"?ConditionalProgress", "CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"},
                        {"?UnconditionalProgress", "UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"},
                        {"?ConditionalFinal", "CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT"},
                        {"?UnconditionalFinal", "UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT"}};
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.press("?TagAll");
    for (const Case& c : cases) {
      s.check(c.box, true);
      pdfFrom(d, pdf((std::string(c.box + 1) + ".pdf").c_str()));
      s.press("?Print");
      s.check(c.box, false);
    }
    s.choose("?RunSheet", 2);
    s.press("?TagAll");
    s.check("?ConditionalFinal", true);
    pdfFrom(d, pdf("earlier.pdf"));
    s.press("?Print");
    s.check("?ConditionalFinal", false);
    s.choose("?RunSheet", 1);
    // the waiver's own form, from the tracking tab
    s.choose("?Sheet", 2);
    s.select("?TrackList", 1);
    d.onNext([&](ui::Screen& f) {
      for (const Case& c : cases) {
        f.check(c.box, true);
        pdfFrom(d, pdf((std::string("form-") + (c.box + 1) + ".pdf").c_str()));
        f.press("?Print");
        f.check(c.box, false);
      }
      f.press("?OK");
    });
    s.press("?TrackChange");
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const std::regex title("(UNCONDITIONAL|CONDITIONAL) WAIVER AND RELEASE ON (PROGRESS|FINAL) PAYMENT");
  for (const char* where : {"", "form-"})
    for (const Case& c : cases) {
      const std::string text = twk_test::pdfText(pdf((std::string(where) + (c.box + 1) + ".pdf").c_str()));
      std::set<std::string> titles;
      for (auto m = std::sregex_iterator(text.begin(), text.end(), title); m != std::sregex_iterator(); ++m) titles.insert(m->str());
      EXPECT_EQ(titles, std::set<std::string>{c.title}) << where << c.box;
    }
  const std::string earlierText = twk_test::pdfText(pdf("earlier.pdf"));
  EXPECT_NE(earlierText.find("4,321.00"), std::string::npos) << "the earlier run's waiver\n" << earlierText;
}

// Each type on each layout: the statute's title first, the notice in type as large as the largest
// on the form, every label and the waiver's values whole on one page.
TEST_F(LienWindows, EachFormsTextAndFieldsOnBothLayouts) {
  const auto id = all<APLienRecord>("APLien").front().RecordID;
  std::string why;
  auto v = lien::releaseValues(id, 1, why);
  ASSERT_TRUE(v) << why;
  // a waiver that fits its page keeps the body's full size
  for (auto type : lien::kReleaseOrder)
    for (auto layout : {lien::Layout::A, lien::Layout::B})
      for (const auto& t : lien::releasePage(type, layout, *v))
        if (!t.bold) {
          EXPECT_EQ(t.size, 10) << t.text;
        }
  v->payee += " AND Northern Mountain Aggregate and Ready-Mix Supply";
  // amounts of seven figures print whole
  v->amountCents = 123456789;
  v->checkAmountCents = 987654321;
  v->disputedCents = 100000000;
  const std::map<std::string, std::string> money = {
      {"{amount}", "1,234,567.89"}, {"{checkAmount}", "9,876,543.21"}, {"{disputed}", "1,000,000.00"}};
  for (auto type : lien::kReleaseOrder)
    for (auto layout : {lien::Layout::A, lien::Layout::B}) {
      const auto page = lien::releasePage(type, layout, *v);
      const auto& form = lien::statutoryForm(type);
      ASSERT_FALSE(page.empty());
      SCOPED_TRACE(lien::releaseTypeName(type) + (layout == lien::Layout::A ? " A" : " B"));
      double largest = 0, notice = 0;
      int lowest = 0;
      std::string all;
      for (const auto& t : page) {
        largest = std::max(largest, t.size);
        lowest = std::max(lowest, t.y);
        if (t.text.rfind("NOTICE", 0) == 0) notice = t.size;
        all += t.text + " ";
      }
      EXPECT_EQ(page.front().text, form.items.front().text) << "the title comes first";
      // each line of words within the page's six inches, in the type it is placed in
      for (const auto& t : page)
        if (t.text.find(' ') != std::string::npos) {
          EXPECT_LE(t.x + report::textWidth(report::Font{"Times New Roman", t.size, t.bold}, t.text), 6000.5) << t.text;
        }
      // the title, the notice, the headings and the labels in bold; the paragraphs and the values not
      for (const auto& item : form.items) {
        const auto at = std::find_if(page.begin(), page.end(), [&](const auto& t) {
          return !t.text.empty() && (item.kind == lien::FormItem::Field ? t.text == item.text : item.text.rfind(t.text, 0) == 0);
        });
        ASSERT_NE(at, page.end()) << item.text;
        EXPECT_EQ(at->bold, item.kind != lien::FormItem::Text) << item.text;
      }
      for (const auto& t : page)
        if (t.text == v->claimant) {
          EXPECT_FALSE(t.bold);
        }
      EXPECT_GE(notice, largest) << "the notice is in type as large as any on the form";
      EXPECT_LT(lowest, 9400) << "one page";
      for (const auto& item : form.items)
        if (item.kind == lien::FormItem::Field) {
          EXPECT_NE(all.find(item.text), std::string::npos) << item.text;
          if (money.count(item.value)) {
            EXPECT_NE(all.find(money.at(item.value)), std::string::npos) << item.value << ": " << all;
          }
        }
      EXPECT_NE(all.find(v->claimant), std::string::npos);
      EXPECT_NE(all.find("Pine Valley Holdings"), std::string::npos);
      // layout B alone sets every value in the column ruled beside the labels
      std::set<int> valueColumn;
      for (const char* label : {"Name of Claimant:", "Owner:"}) {
        const auto at = std::find_if(page.begin(), page.end(), [&](const auto& t) { return t.text == label; });
        ASSERT_NE(at, page.end()) << label;
        int x = -1;
        for (const auto& t : page)
          if (t.y == at->y && t.x > at->x && (x < 0 || t.x < x)) x = t.x;
        valueColumn.insert(x);
      }
      if (layout == lien::Layout::B) {
        EXPECT_EQ(valueColumn.size(), 1u) << "the values in one column";
      } else {
        EXPECT_EQ(valueColumn.size(), 2u) << "each value after its own label";
      }
      if (type == lien::ReleaseType::ConditionalProgress || type == lien::ReleaseType::ConditionalFinal) {
        EXPECT_NE(all.find("Northern Mountain Aggregate and Ready-Mix Supply"), std::string::npos) << "never cut";
      }
    }
}

// Layout B sets the title inside its ruled box: the title 60 lower than on layout A, and what follows
// it the box's 120 lower.
TEST_F(LienWindows, LayoutBSetsTheTitleInsideItsBox) {
  const auto id = all<APLienRecord>("APLien").front().RecordID;
  std::string why;
  const auto v = lien::releaseValues(id, 1, why);
  ASSERT_TRUE(v) << why;
  for (auto type : lien::kReleaseOrder) {
    SCOPED_TRACE(lien::releaseTypeName(type));
    const auto& form = lien::statutoryForm(type);
    ASSERT_GE(form.items.size(), 2u);
    const std::string next = form.items[1].text;
    auto yOf = [&](lien::Layout layout, bool title) {
      for (const auto& t : lien::releasePage(type, layout, *v))
        if (!t.text.empty() && (title ? t.text == form.items.front().text : next.rfind(t.text, 0) == 0)) return t.y;
      return -1;
    };
    ASSERT_GE(yOf(lien::Layout::A, true), 0);
    ASSERT_GE(yOf(lien::Layout::A, false), 0);
    EXPECT_EQ(yOf(lien::Layout::B, true) - yOf(lien::Layout::A, true), 60);
    EXPECT_EQ(yOf(lien::Layout::B, false) - yOf(lien::Layout::A, false), 120);
  }
}

// A tagged waiver no longer on file is not printed, and the user is told which; the others print.
TEST_F(LienWindows, AWaiverThatCannotPrintIsNamedAfterTheRun) {
  const auto id = all<APLienRecord>("APLien").front().RecordID;
  // a tagged waiver of an earlier run is left out of this run's print without being named
  earlierRunWaiver(950, "J1", 432100);
  TagQue.free();
  twkap::tagId(TagQue, 950);
  twkap::tagId(TagQue, id);
  twkap::tagId(TagQue, 999999);
  DecimalVariable = 1;
  const std::string file = pdf("named.pdf");
  ui::Driver d;
  pdfFrom(d, file);
  d.answer(1);
  twkap::PrintConditionalA();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_NE(twk_test::pdfText(file).find("CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"), std::string::npos);
  bool told = false;
  for (const auto& s : d.shown())
    told = told || (s.find("These lien waivers were not printed:|Lien waiver 999999 is no longer on file.") != std::string::npos);
  EXPECT_TRUE(told) << ::testing::PrintToString(d.shown());
  EXPECT_EQ(twk_test::pdfText(file).find("4,321.00"), std::string::npos) << "the earlier run's waiver";
  // only waivers that cannot print: the user is told which, and nothing prints
  TagQue.free();
  twkap::tagId(TagQue, 999999);
  ui::Driver alone;
  alone.onOpen("Generating Report", [](ui::Screen&) {});
  alone.answer(1);   // nothing to print
  alone.answer(1);   // the waiver named
  twkap::PrintConditionalA();
  for (const auto& f : alone.failures()) ADD_FAILURE() << f;
  told = false;
  for (const auto& s : alone.shown())
    told = told || (s.find("These lien waivers were not printed:|Lien waiver 999999 is no longer on file.") != std::string::npos);
  EXPECT_TRUE(told) << ::testing::PrintToString(alone.shown());
  ASSERT_FALSE(alone.shown().empty());
  EXPECT_EQ(alone.shown().front().rfind("message|Nothing to Print...|", 0), 0u) << alone.shown().front();
  // the caller's run 0 prints the earlier runs' waivers, one release each in the order of the tags
  earlierRunWaiver(951, "J2", 123400);
  TagQue.free();
  twkap::tagId(TagQue, 951);
  twkap::tagId(TagQue, 950);
  DecimalVariable = 0;
  const std::string both = pdf("earlier.pdf");
  ui::Driver runZero;
  pdfFrom(runZero, both);
  twkap::PrintConditionalA();
  for (const auto& f : runZero.failures()) ADD_FAILURE() << f;
  std::vector<uint32_t> tagged;
  for (const TagQueRecord& t : TagQue) tagged.push_back(t.ID);
  const std::string text = twk_test::pdfText(both);
  const size_t j1 = text.find("4,321.00"), j2 = text.find("1,234.00");
  ASSERT_NE(j1, std::string::npos) << text;
  ASSERT_NE(j2, std::string::npos) << text;
  EXPECT_EQ(j1 < j2, (tagged == std::vector<uint32_t>{950, 951})) << text;
}

// The eight releases other modules print by name: each its own type's form on its own layout.
TEST_F(LienWindows, EachReleaseByNamePrintsItsTypeOnItsLayout) {
  APLienRecord j1;
  for (const auto& w : all<APLienRecord>("APLien"))
    if (rt::clip(w.JobID.str()) == "J1") j1 = w;
  ASSERT_NE(j1.RecordID, 0u);
  struct Case {
    const char* caption;
    const char* job;   // the procedure's name
    const char* title;
    lien::Layout layout;
  } cases[] = {
      {"Conditional Final Release (A)", "PrintConditionalFinalA", "CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", lien::Layout::A},
      {"Conditional Final Release (B)", "PrintConditionalFinalB", "CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", lien::Layout::B},
      {"Conditional Progress Release (A)", "PrintConditionalA", "CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", lien::Layout::A},
      {"Conditional Progress Release (B)", "PrintConditionalB", "CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", lien::Layout::B},
      {"Unconditional Final Release (A)", "PrintUnconditionalFinalA", "UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", lien::Layout::A},
      {"Unconditional Final Release (B)", "PrintUnconditionalFinalB", "UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", lien::Layout::B},
      {"Unconditional Progress Release (A)", "PrintUnconditionalA", "UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", lien::Layout::A},
      {"Unconditional Progress Release (B)", "PrintUnconditionalB", "UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT", lien::Layout::B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::optional<ExportedProcedure> entry;
    for (const auto& p : exportedProcedures())
      if (p.caption == c.caption) entry = p;
    ASSERT_TRUE(entry);
    TagQue.free();
    twkap::tagId(TagQue, j1.RecordID);
    DecimalVariable = 1;
    const std::string file = pdf((std::string(c.job) + ".pdf").c_str());
    ui::Driver d;
    pdfFrom(d, file);
    std::vector<report::Page> pages;
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      for (const auto& f : files) pages.push_back(report::readPage(f));
    });
    // the preview's buttons, answered as the driver answers them
    std::vector<std::string> buttons;
    report::setPreviewHook([&](report::PreviewControl& p) {
      buttons = p.buttonCaptions();
      ui::Driver::Answer a;
      p.press(d.take("message", a, "Preview") && !a.text.empty() ? a.text : std::string("Close"));
    });
    // a release that prints warns of nothing
    std::vector<std::string> warned;
    const rt::Presenter was = rt::setPresenter([&](const rt::Message& m) {
      warned.push_back(m.title + "|" + m.text);
      return was ? was(m) : rt::Button::Ok;
    });
    entry->run();
    rt::setPresenter(was);
    report::setPreviewHook(nullptr);
    report::setPageObserver(nullptr);
    EXPECT_EQ(warned, std::vector<std::string>{});
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Generate PDF File"), buttons.end());
    EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "Export This Report"), buttons.end()) << "a release has nothing to export";
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    const std::string text = twk_test::pdfText(file);
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_NE(first.find(c.title), std::string::npos) << text;
    EXPECT_EQ(first.find("UNCONDITIONAL") != std::string::npos, std::string(c.title).rfind("UNCONDITIONAL", 0) == 0) << first;
    expectLayout(file, c.layout);
    std::string why;
    const auto v = lien::releaseValues(j1.RecordID, 1, why);
    ASSERT_TRUE(v) << why;
    ASSERT_FALSE(pages.empty());
    for (auto type : lien::kReleaseOrder)
      if (lien::statutoryForm(type).items.front().text == c.title) expectDrawing(pages.front(), lien::statutoryForm(type), *v, c.layout);
  }
}

// The tracking tab opens the waiver's form; the date sent moves its status, and the form prints its
// releases on the layout the settings give (here B) without writing anything.
TEST_F(LienWindows, TrackingFormSavesDatesAndPrintsLayoutB) {
  settings([](ui::Screen& s) {
    EXPECT_EQ(s.text("?Layout:2"), "Layout A") << "a new company's settings";
    for (const char* file : {"?File:1", "?File:2", "?File:3", "?File:4"})
      EXPECT_TRUE(s.disabled(file)) << file << ": only a designed form names a file";
    s.choose("?Layout:2", "Layout B");
    s.press("?OK");
  });
  EXPECT_EQ(lien::readSettings(false).codes, (std::array<uint8_t, 4>{1, 2, 1, 1}));
  // a second vendor's waiver, numbered after vendor 1's two: its number is no vendor's id of its own
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 2}, {{5000, "J3"}});
  ASSERT_TRUE(checkRun().posted);
  // vendor 1's J2 waiver came back signed: the list shows it only when received waivers are asked for
  for (const auto& w : all<APLienRecord>("APLien"))
    if (w.VendorID == 1 && rt::clip(w.JobID.str()) == "J2") {
      twkap::ReadStamp read;
      std::optional<APLienRecord> signedBack = lien::fetchWaiver(w.RecordID, &read);
      ASSERT_TRUE(signedBack);
      signedBack->DateSigned = rt::date(3, 30, 2026);
      std::string problem;
      ASSERT_TRUE(lien::saveWaiver(*signedBack, UserID.str(), problem, read)) << problem;
    }
  // waivers of an earlier check run: the form prints the waiver it shows, whatever its run
  update<APLienRecord>("APLien", [](APLienRecord&) { return true; }, [](APLienRecord& w) { w.CurrentRun = 0; });
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.choose("?Sheet", 2);
    ASSERT_EQ(s.rows("?TrackList").size(), 2u);
    // each row's amount is its own waiver's: J1's 400.00, J3's 50.00
    for (int row : {1, 2}) {
      const std::string amount = s.cell("?TrackList", row, 7);
      EXPECT_EQ(amount.substr(std::min(amount.find_first_not_of(' '), amount.size())),
                s.cell("?TrackList", row, 3) == "J1" ? "400.00" : "50.00");
    }
    s.select("?TrackList", 1);
    d.onNext([&](ui::Screen& f) {
      f.type("?APLW:DateSent", "04/01/2026");
      f.type("?APLW:CheckNumber", "7781");
      f.type("?APLW:CheckDate", "03/27/26");
      f.type("?APLW:Comments", "Mailed with the April check");
      f.check("?ConditionalProgress", true);
      pdfFrom(d, pdf("b.pdf"));
      f.press("?Print");
      f.press("?OK");
    });
    s.press("?TrackChange");
    EXPECT_EQ(s.cell("?TrackList", 1, 5), "Waiver sent");
    // the tracking list sent to a text file: the waiver's vendor by name and the date it was sent
    d.answer(3);   // "&Text File"
    d.answerFile(pdf("tracking.txt"));
    s.press("?SendTo");
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  int sent = 0;
  for (const auto& w : all<APLienRecord>("APLien")) sent += w.DateSent == rt::date(4, 1, 2026);
  EXPECT_EQ(sent, 1);
  std::ifstream listed(pdf("tracking.txt"));
  const std::string lines((std::istreambuf_iterator<char>(listed)), std::istreambuf_iterator<char>());
  // each waiver listed by its own vendor's id and name beside its job and the job's name; what else the form edits is the waiver's
  for (const auto& w : all<APLienRecord>("APLien")) {
    std::string vendorName;
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == w.VendorID) vendorName = rt::clip(v.VendorName.str());
    ASSERT_FALSE(vendorName.empty());
    const std::string job = rt::clip(w.JobID.str());
    const size_t at = lines.find(std::to_string(w.VendorID) + "\t" + vendorName + "\t" + job + "\tJob " + job + "\t");
    EXPECT_EQ(at != std::string::npos, w.DateSigned == 0) << lines;
    if (at != std::string::npos) {
      const std::string line = lines.substr(at, lines.find('\n', at) - at);
      const std::string amount = rt::Picture("@n-21.2").format(w.Amount.value());
      EXPECT_NE(line.find("\t" + amount.substr(amount.find_first_not_of(' ')) + "\t"), std::string::npos) << line;
    }
    if (w.DateSent == rt::date(4, 1, 2026)) {
      EXPECT_NE(lines.find("\t04/01/26\t"), std::string::npos) << lines;
      EXPECT_EQ(rt::clip(w.CheckNumber.str()), "7781");
      EXPECT_EQ(w.CheckDate, rt::date(3, 27, 2026));
      EXPECT_EQ(rt::clip(w.Comments.str()), "Mailed with the April check");
    }
  }
  const std::string text = twk_test::pdfText(pdf("b.pdf"));
  EXPECT_NE(text.find("CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"), std::string::npos) << text;
  expectLayout(pdf("b.pdf"), lien::Layout::B);
}

// Every date of the waiver form and of "Delete Lien Waivers" has its calendar button: the button,
// and F2 in the entry, open "Select a Date"; a date picked replaces the entry's, none picked leaves
// it.  The form says so when no type is ticked for printing; viewed, its dates and amount are read
// only and "Print" is off; a waiver without a job shows "None".
TEST_F(LienWindows, EveryDateTakesItsCalendarButtonAndF2) {
  struct Date { const char* entry; const char* button; };
  const auto shown = [](int32_t d) { return rt::clip(rt::format(static_cast<long long>(d), "@d01b")); };
  const int32_t may4 = rt::date(5, 4, 2026);
  // each date: its button picks one day, F2 the next, and F2 with nothing picked keeps that one
  const auto pick = [&](ui::Driver& d, ui::Screen& s, const std::vector<Date>& dates) {
    int32_t day = may4;
    for (const Date& c : dates) {
      d.answerDate(day);
      s.press(c.button);
      EXPECT_EQ(s.text(c.entry), shown(day)) << c.button;
      s.control(c.entry).focus();
      d.answerDate(day + 1);
      s.key(c.entry, ui::F2Key);
      EXPECT_EQ(s.text(c.entry), shown(day + 1)) << "F2 in " << c.entry;
      d.answerDate(0);
      s.key(c.entry, ui::F2Key);
      EXPECT_EQ(s.text(c.entry), shown(day + 1)) << "no date picked in " << c.entry;
      day += 10;
    }
  };
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.choose("?Sheet", 2);
    s.select("?TrackList", 1);
    d.onNext([&](ui::Screen& f) {
      pick(d, f, {{"?APLW:CutoffDate", "?CalendarCutoff"}, {"?APLW:DateSent", "?CalendarSent"}, {"?APLW:DateSigned", "?CalendarSigned"}});
      d.answer(1);
      f.press("?Print");
      f.press("?OK");
    });
    s.press("?TrackChange");
    s.choose("?Sheet", 1);
    s.choose("?RunSheet", 2);
    d.onOpen("Delete Lien Waivers", [&](ui::Screen& w) {
      w.check("?SelectDates", true);
      pick(d, w, {{"?DateFrom", "?CalendarFrom"}, {"?DateTo", "?CalendarTo"}});
      w.press("?Close");
    });
    s.press("?Delete");
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  int calendars = 0;
  bool noType = false;
  for (const auto& s : d.shown()) {
    calendars += s.rfind("calendar|Select a Date", 0) == 0;
    noType = noType || s == "message|No Selection Made|Please select which Lien Waiver type(s) to print.";
  }
  EXPECT_EQ(calendars, 15);
  EXPECT_TRUE(noType) << ::testing::PrintToString(d.shown());
  APLienRecord saved;
  for (const auto& w : all<APLienRecord>("APLien"))
    if (w.DateSent) saved = w;
  EXPECT_EQ(std::tuple(saved.CutoffDate, saved.DateSent, saved.DateSigned), std::tuple(may4 + 1, may4 + 11, may4 + 21));

  // viewed: nothing to change, nothing to print
  APLW.rec() = saved;
  ui::Driver v;
  v.onNext([&](ui::Screen& f) {
    for (const char* c : {"?APLW:Amount", "?APLW:CutoffDate", "?APLW:DateSent", "?APLW:DateSigned"})
      EXPECT_TRUE(f.control(c).isReadOnly() || f.disabled(c)) << c;
    for (const char* c : {"?CalendarCutoff", "?CalendarSent", "?CalendarSigned", "?Print"}) EXPECT_TRUE(f.disabled(c)) << c;
    EXPECT_EQ(f.text("?JobString"), "(J1) Job J1");
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ViewRecord;
  UpdateAPLien();
  for (const auto& f : v.failures()) ADD_FAILURE() << f;
  // a waiver without a job
  APLW.rec() = APLienRecord{};
  ui::Driver n;
  n.onNext([&](ui::Screen& f) {
    EXPECT_EQ(f.text("?JobString"), "None");
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdateAPLien();
  for (const auto& f : n.failures()) ADD_FAILURE() << f;
}

// The waiver form's OK: a waiver added or changed there is on file and the form closes; a user who
// no longer has the right when OK is pressed, or a store that refuses the new waiver, is said, the
// form stays open and nothing is written.
TEST_F(LienWindows, TheWaiverFormWritesOnlyForAUserWithTheRight) {
  struct Case {
    const char* what;
    int request;
    const char* user;      // the user pressing OK; nullptr: the fixture's
    const char* refusal;   // the message that keeps the form open; nullptr: written
    bool formSays = false;       // the refusal is the form's own message box (else the rights' notice)
    bool storeRefuses = false;   // the store refuses the insert (as a full disk would)
  };
  const Case cases[] = {
      {"added", ui::InsertRecord, nullptr, nullptr},
      {"changed", ui::ChangeRecord, nullptr, nullptr},
      {"added by a user without the right", ui::InsertRecord, "NOP", "not allowed"},
      {"changed by a user without the right", ui::ChangeRecord, "NOP", "You are not allowed to change lien waivers.", true},
      {"added while the store refuses it", ui::InsertRecord, nullptr, "Inserting APLien", true, true},
  };
  const uint32_t j1 = [&] {
    for (const auto& w : all<APLienRecord>("APLien"))
      if (rt::clip(w.JobID.str()) == "J1") return w.RecordID;
    return 0u;
  }();
  ASSERT_NE(j1, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = all<APLienRecord>("APLien");
    if (c.request == ui::InsertRecord) {
      APLW.rec() = APLienRecord{};
      APLW.VendorID = 1;
      APLW.JobID = "J3";
    } else {
      twkap::ReadStamp read;
      const std::optional<APLienRecord> w = lien::fetchWaiver(j1, &read);
      ASSERT_TRUE(w);
      APLW = *w;
      APLW.setRow(read.row, read.rev);
    }
    ui::Driver d;
    d.onNext([&](ui::Screen& f) {
      f.type("?APLW:Amount", "777.77");
      if (c.formSays) d.answer(1);
      const std::string signedOn = UserID.str();
      if (c.user) UserID = c.user;
      f.press("?OK");
      UserID = signedOn;
      EXPECT_EQ(f.open(), c.refusal != nullptr);
      if (!f.open()) return;
      d.answer(std::string("&Yes"));   // cancel without saving what was typed
      f.press("?Cancel");
    });
    // the rights' refusals reach the user through the runtime's presenter, recorded here
    std::vector<std::string> told;
    const rt::Presenter was = rt::setPresenter([&](const rt::Message& m) {
      told.push_back(m.title + "|" + m.text);
      return was ? was(m) : rt::Button::Ok;
    });
    const db::WriteProbe probe = db::setWriteProbe(!c.storeRefuses ? db::WriteProbe{} : [](const std::string& file, const char* op) {
      return !(file == "APLien" && std::string_view(op) == "Insert");
    });
    ui::GlobalRequest = uint8_t(c.request);
    UpdateAPLien();
    db::setWriteProbe(probe);
    rt::setPresenter(was);
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    if (c.refusal) {
      for (const auto& s : d.shown()) told.push_back(s);
      EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string& s) { return s.find(c.refusal) != std::string::npos; }))
          << ::testing::PrintToString(told);
    }
    const auto after = all<APLienRecord>("APLien");
    int amounts = 0;
    for (const auto& w : after) amounts += w.Amount.value() == rt::Decimal::fromScaled(77777, 2);
    if (c.refusal) {
      EXPECT_EQ(after.size(), before.size());
      EXPECT_EQ(amounts, 0) << "nothing written";
    } else {
      EXPECT_EQ(after.size(), before.size() + (c.request == ui::InsertRecord ? 1 : 0));
      EXPECT_EQ(amounts, 1);
    }
    update<APLienRecord>("APLien", [](APLienRecord&) { return true; }, [](APLienRecord& w) {
      if (w.Amount.value() == rt::Decimal::fromScaled(77777, 2)) w.Amount = rt::Decimal(1);
    });
  }
}

// A designed form is chosen with its file in the company's form folder: without a file, or with a
// file that is not there, OK is refused and nothing is saved. A form removed after it was chosen
// says so when its type prints, and the other types still print.
TEST_F(LienWindows, TheSettingsNameEachTypesDesignedFormFile) {
  designer::Form f;
  f.reportType = lien::kReleaseFormReport;
  f.name = "Company release";
  f.bands.push_back(twk_test::fieldBand("Release", 1400, {"PayeeName", "APLW:CheckNumber"}, 7000, 220, false));
  twk_test::saveCompanyForm(f, DataPath.str(), "Release.twkform");
  std::vector<std::string> told;
  settings([&](ui::Screen& s) {
    s.choose("?Layout:2", "Designed form");
    EXPECT_FALSE(s.disabled("?File:2"));
    s.choose("?Layout:4", "Not printed");
    for (const char* file : {"", "Missing.twkform"}) {
      s.type("?File:2", file);
      ui::Driver::current()->answer(1);
      s.press("?OK");
    }
    for (const auto& m : ui::Driver::current()->shown()) told.push_back(m);
    EXPECT_EQ(lien::readSettings(false).codes, (std::array<uint8_t, 4>{1, 1, 1, 1})) << "nothing saved";
    ui::Driver::current()->answerFile((fs::path(DataPath.str()) / "Forms" / "Release.twkform").string());
    s.press("?PickFile:2");
    EXPECT_EQ(s.text("?File:2"), "Release.twkform") << "the name inside the form folder";
    s.press("?OK");
  });
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find("Conditional Progress: name the designed form's file"), std::string::npos) << told[0];
  EXPECT_NE(told[1].find("Missing.twkform"), std::string::npos) << told[1];
  EXPECT_NE(told[1].find("It is the lien release form file of the Conditional Progress release."), std::string::npos) << told[1];
  const lien::Settings saved = lien::readSettings(false);
  EXPECT_EQ(saved.codes, (std::array<uint8_t, 4>{1, 3, 1, 0}));
  EXPECT_EQ(saved.files[1], "Release.twkform");
  EXPECT_EQ(saved.files[3], "") << "a file only for a designed form";

  fs::remove(fs::path(DataPath.str()) / "Forms" / "Release.twkform");
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.press("?TagAll");
    s.check("?ConditionalProgress", true);
    s.check("?UnconditionalFinal", true);
    s.check("?UnconditionalProgress", true);
    d.answer(1);   // the designed form is gone
    pdfFrom(d, pdf("final.pdf"));
    s.press("?Print");
    s.close();
  });
  LimitLienWaivers();
  for (const auto& fl : d.failures()) ADD_FAILURE() << fl;
  const auto& shown = d.shown();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const std::string& t) { return t.find("Sheetsmith filename: Release.twkform does not exist.") != std::string::npos; }));
  const std::string text = twk_test::pdfText(pdf("final.pdf"));
  EXPECT_NE(text.find("UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT"), std::string::npos) << text;
  EXPECT_EQ(text.find("PROGRESS PAYMENT"), std::string::npos) << "unconditional progress is not printed";
}

// Stored settings open as they were kept: each type's layout, the file of a designed form (its row
// open, the others closed). A cancelled file dialog names no file; a file chosen outside the form
// folder is kept by its name in the form folder; OK keeps every type's layout, the first too.
TEST_F(LienWindows, TheSettingsWindowShowsAndKeepsEveryTypesLayout) {
  designer::Form f;
  f.reportType = lien::kReleaseFormReport;
  f.name = "Company release";
  f.bands.push_back(twk_test::fieldBand("Release", 1400, {"PayeeName", "APLW:CheckNumber"}, 7000, 220, false));
  twk_test::saveCompanyForm(f, DataPath.str(), "Release.twkform");
  lien::Settings stored = lien::readSettings(true);
  stored.codes = {3, 1, 1, 1};
  stored.files = {"Release.twkform", "", "", ""};
  ASSERT_EQ(lien::saveSettings(stored, UserID.str(), DataPath.str()), "");
  const fs::path elsewhere = fs::path(DataPath.str()) / "Elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(fs::path(DataPath.str()) / "Forms" / "Release.twkform", elsewhere / "Release.twkform");
  settings([&](ui::Screen& s) {
    EXPECT_EQ(s.text("?Layout:1"), "Designed form");
    EXPECT_FALSE(s.disabled("?File:1"));
    EXPECT_EQ(s.text("?File:1"), "Release.twkform");
    for (const char* closed : {"?File:2", "?File:3", "?File:4"}) EXPECT_TRUE(s.disabled(closed)) << closed;
    s.choose("?Layout:2", "Designed form");
    ui::Driver::current()->answerFile("");
    s.press("?PickFile:2");   // cancelled
    EXPECT_EQ(s.text("?File:2"), "");
    s.choose("?Layout:2", "Layout A");
    EXPECT_TRUE(s.disabled("?File:2"));
    s.choose("?Layout:3", "Designed form");
    ui::Driver::current()->answerFile((elsewhere / "Release.twkform").string());
    s.press("?PickFile:3");
    EXPECT_EQ(s.text("?Layout:3"), "Designed form");
    EXPECT_EQ(s.text("?File:3"), "Release.twkform");
    s.choose("?Layout:4", "Layout B");
    s.press("?OK");
  });
  const lien::Settings saved = lien::readSettings(false);
  EXPECT_EQ(saved.codes, (std::array<uint8_t, 4>{3, 1, 3, 2}));
  EXPECT_EQ(saved.files, (std::array<std::string, 4>{"Release.twkform", "", "Release.twkform", ""}));
}

// Each release type printed on a designed form keeps its own form's file.
TEST_F(LienWindows, EachTypesDesignedFormKeepsItsOwnFile) {
  designer::Form f;
  f.reportType = lien::kReleaseFormReport;
  f.name = "Company release";
  f.bands.push_back(twk_test::fieldBand("Release", 1400, {"APLW:CheckNumber"}, 7000, 220, false));
  const std::array<std::string, 4> files{"CF.twkform", "CP.twkform", "UF.twkform", "UP.twkform"};
  for (const auto& n : files) twk_test::saveCompanyForm(f, DataPath.str(), n);
  lien::Settings s = lien::readSettings(true);
  s.codes = {3, 3, 3, 3};
  s.files = files;
  EXPECT_EQ(lien::saveSettings(s, UserID.str(), DataPath.str()), "");
  const lien::Settings saved = lien::readSettings(false);
  EXPECT_EQ(saved.codes, s.codes);
  EXPECT_EQ(saved.files, files);

  // refused, and nothing written: a layout no window offers, a user without the right, settings
  // read before another save, settings removed at another station since they were read, the company
  // file held at another station past the save's wait (let go just as the save would write); then a
  // save over the settings as read, and the first save once none are on file
  enum Held { NotHeld, LetGoAsItWrites };
  struct Case {
    const char* name;
    bool readBefore;  // the settings as read before the save above
    const char* user;  // the window's user when null
    std::array<uint8_t, 4> codes;
    const char* told;  // part of the refusal; blank when saved
    bool removedSinceRead = false;  // the settings record removed at another station after this read
    Held held = NotHeld;            // another station (a process of its own) holding the company file
  } cases[] = {
      {"a layout no window offers", false, nullptr, {1, 4, 1, 1}, "Conditional Progress: the layout is A, B, a designed form or none."},
      {"a user without the right", false, "NOP", {1, 1, 1, 1}, "not allowed"},
      {"settings saved since they were read", true, nullptr, {1, 1, 1, 1}, "The settings were not saved"},
      {"the file let go by the other station as the save writes", false, nullptr, {2, 2, 2, 2}, "Saving the Lien Waivers settings",
       false, LetGoAsItWrites},
      {"the settings as read", false, nullptr, {2, 1, 0, 3}, ""},
      {"settings removed since they were read", false, nullptr, {2, 2, 2, 2}, "The settings were not saved", true},
      {"none on file since: the first save makes them", false, nullptr, {2, 1, 0, 3}, ""},
  };
  // another station's removal of the settings record
  auto removeSettings = [] {
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    a.Open();
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (rt::clip(b.Report.str()) == lien::kSettingsFamily) {
        ASSERT_EQ(a.TryDelete(), db::Level::Benign);
        return;
      }
    ADD_FAILURE() << "no settings record to remove";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lien::Settings changed = c.readBefore ? s : lien::readSettings(false);
    if (c.removedSinceRead) removeSettings();
    const lien::Settings before = lien::readSettings(false);
    changed.codes = c.codes;
    changed.files = files;   // the files the window shows
    if (c.held != NotHeld && !twk_test::FileHeldElsewhere::possible()) continue;
    std::optional<twk_test::FileHeldElsewhere> other;
    if (c.held != NotHeld) {
      other.emplace(path());
      ASSERT_TRUE(other->held());
    }
    db::WriteProbe was = db::setWriteProbe(twk_test::letGoAsItWrites(other, c.held == LetGoAsItWrites));
    const std::string told = lien::saveSettings(changed, c.user ? std::string(c.user) : UserID.str(), DataPath.str());
    db::setWriteProbe(was);
    other.reset();
    const lien::Settings after = lien::readSettings(false);
    if (*c.told) {
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
      EXPECT_EQ(after.found, before.found);
      EXPECT_EQ(after.codes, before.codes);
      EXPECT_EQ(after.files, before.files);
    } else {
      EXPECT_EQ(told, "");
      EXPECT_EQ(after.codes, c.codes);
      EXPECT_EQ(after.files, (std::array<std::string, 4>{"", "", "", "UP.twkform"})) << "a file only for a designed form";
    }
  }
}

// A designed release prints the vendor waivers of the run its list shows, and a customer's waiver
// whatever its run; with no run named, every waiver asked for.
TEST_F(LienWindows, ADesignedReleaseTakesTheWaiversOfTheShowingRun) {
  auto waiver = [&](uint32_t id, uint32_t vendor, uint8_t run, uint32_t customer = 0) {
    APLienRecord w;
    w.RecordID = id;
    w.VendorID = vendor;
    w.CustomerID = customer;
    w.CurrentRun = run;
    put("APLien", w);
  };
  waiver(901, 1, 1);
  waiver(902, 1, 0);
  waiver(903, 0, 0, 5);
  auto rows = [](int run) {
    std::set<uint32_t> ids;
    for (const auto& r : lien::releaseFormRows({901, 902, 903}, run)) ids.insert(r.waiverId);
    return ids;
  };
  EXPECT_EQ(rows(1), (std::set<uint32_t>{901, 903}));
  EXPECT_EQ(rows(0), (std::set<uint32_t>{902, 903}));
  EXPECT_EQ(rows(-1), (std::set<uint32_t>{901, 902, 903}));
}

// Amount, cutoff date and disputed amount are edited in the list and written at once; a text that
// is not a date is refused.  The tracking tab shows an edited amount at once (a zero one blank).
TEST_F(LienWindows, AmountsAndDatesEditedInTheList) {
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.edit("?List", 1, 5, "1,234,567.89");
    s.edit("?List", 1, 7, "-20.00");
    s.edit("?List", 1, 6, "05/01/2026");
    d.answer(1);
    EXPECT_THROW(s.edit("?List", 2, 6, "not a date"), std::runtime_error) << "a date that is none is refused";
    // the list shows the edited waiver's figures on its own row and the other waiver's on its row
    const auto shown = [&](int row, int column) {
      const std::string t = s.cell("?List", row, column);
      return t.substr(std::min(t.find_first_not_of(' '), t.size()));
    };
    EXPECT_EQ(shown(1, 5), "1,234,567.89") << "seven figures whole";
    EXPECT_EQ(shown(1, 6), "05/01/26");
    EXPECT_EQ(shown(1, 7), "-20.00");
    EXPECT_EQ(shown(2, 4).substr(0, 2), "J2");
    EXPECT_EQ(shown(2, 5), "100.00");
    EXPECT_EQ(shown(2, 7), "");
    // "Change Date / Amounts" opens the highlighted row's amount: a zero typed there
    s.select("?List", 2);
    s.press("?Change");
    s.typeCell("?List", "0");
    s.key("?List", ui::EnterKey);
    s.key("?List", ui::EscKey);
    EXPECT_EQ(shown(2, 5), "0.00");
    // the tracking tab lists the same waivers: it shows the edits at once, a zero amount blank, and
    // sends them on as it shows them
    s.choose("?Sheet", 2);
    std::map<std::string, std::string> tracked;
    for (const auto& r : s.rows("?TrackList")) tracked[r.at(2)] = r.at(6).substr(std::min(r.at(6).find_first_not_of(' '), r.at(6).size()));
    EXPECT_EQ(tracked, (std::map<std::string, std::string>{{"J1", "1,234,567.89"}, {"J2", ""}}));
    d.answer(3);   // "&Text File"
    d.answerFile(pdf("tracking.txt"));
    s.press("?SendTo");
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  std::ifstream sent(pdf("tracking.txt"));
  std::map<std::string, std::string> sentAmounts;   // job: amount
  std::string headers;
  std::getline(sent, headers);
  EXPECT_NE(headers.find("\tJob ID\t"), std::string::npos) << headers;
  for (std::string line; std::getline(sent, line);) {
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (cells.size() >= 7) sentAmounts[cells[2]] = cells[6];
  }
  EXPECT_EQ(sentAmounts, (std::map<std::string, std::string>{{"J1", "1,234,567.89"}, {"J2", ""}}));
  std::vector<APLienRecord> ws = all<APLienRecord>("APLien");
  std::sort(ws.begin(), ws.end(), [](const auto& a, const auto& b) { return a.VendorID < b.VendorID || (a.VendorID == b.VendorID && a.JobID.str() < b.JobID.str()); });
  int edited = 0;
  for (const auto& w : ws)
    if (money(w.Amount.value()) == 123456789) {
      ++edited;
      EXPECT_EQ(money(w.Disputed.value()), -2000);
      EXPECT_EQ(w.CutoffDate, rt::date(5, 1, 2026));
    }
  EXPECT_EQ(edited, 1);
  for (const auto& w : ws)
    if (rt::clip(w.JobID.str()) == "J2") {
      EXPECT_EQ(money(w.Amount.value()), 0) << "the zero typed after Change Date / Amounts";
    }
  const auto& shown = d.shown();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) { return t.find("cutoff date") != std::string::npos; }))
      << ::testing::PrintToString(shown);
}

// A waiver another user deleted while the tracking list still showed it: Change on its row, from the
// button or a double-click, says the waiver is gone, opens no form, writes nothing and the row leaves
// the list.
TEST_F(LienWindows, ChangingAWaiverDeletedMeanwhileSaysItIsGone) {
  struct Case {
    const char* what;
    bool doubleClick;
  };
  const Case cases[] = {{"the Change button", false}, {"a double-click on the row", true}};
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.choose("?Sheet", 2);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const auto rows = s.rows("?TrackList");
      ASSERT_FALSE(rows.empty());
      const std::string job = rows[0].at(2);
      uint32_t id = 0;
      for (const auto& w : all<APLienRecord>("APLien"))
        if (rt::clip(w.JobID.str()) == job) id = w.RecordID;
      ASSERT_NE(id, 0u) << job;
      ASSERT_EQ(lien::deleteTagged({id}, "ANN").deleted, 1);   // at another station
      const auto before = all<APLienRecord>("APLien");
      const size_t told = d.shown().size();
      d.answer(1);
      if (c.doubleClick)
        s.doubleClick("?TrackList", 1);
      else {
        s.select("?TrackList", 1);
        s.press("?TrackChange");
      }
      EXPECT_EQ(std::vector<std::string>(d.shown().begin() + std::ptrdiff_t(told), d.shown().end()),
                std::vector<std::string>{"message|Lien Waiver|The lien waiver is no longer on file; another user may have deleted it."});
      const auto after = all<APLienRecord>("APLien");
      ASSERT_EQ(after.size(), before.size()) << "nothing written";
      for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(std::tuple(after[k].RecordID, rt::clip(after[k].JobID.str()), money(after[k].Amount.value())),
                  std::tuple(before[k].RecordID, rt::clip(before[k].JobID.str()), money(before[k].Amount.value())));
      const auto left = s.rows("?TrackList");
      EXPECT_EQ(left.size(), rows.size() - 1);
      for (const auto& r : left) EXPECT_NE(r.at(2), job) << "the row of the waiver gone";
    }
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const std::vector<std::string> opened = d.opened();
  EXPECT_EQ(opened, std::vector<std::string>{"Print Lien Waiver Forms"}) << "no waiver form opened";
}

// The tag commands of the print list given one after another as a user gives them: each leaves the
// list showing the waivers and the tags it says; the tags stay when the run tab changes and when the
// list is read again.
TEST_F(LienWindows, TheTagCommandsTagAndShowTheWaiversTheySay) {
  APLienRecord earlier;
  earlier.RecordID = 950;
  earlier.VendorID = 1;
  earlier.JobID = "J3";
  earlier.CurrentRun = 0;
  earlier.CheckNumber = "7702";
  put("APLien", earlier);
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    struct Step {
      const char* what;
      std::function<void()> act;
      const char* caption;                       // of "shoW tags"
      std::vector<std::string> listed, tagged;   // the jobs of the rows shown, and of those tagged
    };
    const auto press = [&s](const char* button) { return [&s, button] { s.press(button); }; };
    const auto tab = [&s](int run) { return [&s, run] { s.choose("?RunSheet", run); }; };
    const Step steps[] = {
        {"Tag on the highlighted first row", [&] { s.select("?List", 1); s.press("?Tag"); }, "Show All", {"J1", "J2"}, {"J1"}},
        {"shoW tags: the tagged", press("?ShowTags"), "Showing Tagged", {"J1"}, {"J1"}},
        {"shoW tags: the untagged", press("?ShowTags"), "Showing UnTagged", {"J2"}, {}},
        {"shoW tags: all", press("?ShowTags"), "Show All", {"J1", "J2"}, {"J1"}},
        {"Rev tags", press("?RevTags"), "Show All", {"J1", "J2"}, {"J2"}},
        {"the earlier runs' tab", tab(2), "Show All", {"J3"}, {}},
        {"Create Lien Waivers left without a waiver: the list read again keeps the tags",
         [&] {
           d.onOpen("Create a Lien Waiver from a Previous Payment", [](ui::Screen& l) { l.close(); });
           s.press("?Create");
           s.choose("?RunSheet", 1);
         },
         "Show All", {"J1", "J2"}, {"J2"}},
        {"tag All on the earlier runs' tab: its own waivers", [&] { s.choose("?RunSheet", 2); s.press("?TagAll"); }, "Show All", {"J3"}, {"J3"}},
        {"back on the most recent run: none of its waivers tagged", tab(1), "Show All", {"J1", "J2"}, {}},
        {"tag All", press("?TagAll"), "Show All", {"J1", "J2"}, {"J1", "J2"}},
        {"Untag all", press("?UntagAll"), "Show All", {"J1", "J2"}, {}},
        {"the space bar on the highlighted first row", [&] { s.select("?List", 1); s.key("?List", ui::SpaceKey); }, "Show All", {"J1", "J2"}, {"J1"}},
        {"a click on the second row's tag cell", [&] { s.click("?List", 3, 14); }, "Show All", {"J1", "J2"}, {"J1", "J2"}},
        {"a click on the second row's job cell only highlights it", [&] { s.click("?List", 120, 14); }, "Show All", {"J1", "J2"}, {"J1", "J2"}},
        {"Tag on the highlighted tagged row untags it", press("?Tag"), "Show All", {"J1", "J2"}, {"J1"}},
        {"Untag all again", press("?UntagAll"), "Show All", {"J1", "J2"}, {}},
        {"Tag with no row listed tags nothing", [&] { s.press("?ShowTags"); s.press("?Tag"); }, "Showing Tagged", {}, {}},
        {"all shown again: none tagged", [&] { s.press("?ShowTags"); s.press("?ShowTags"); }, "Show All", {"J1", "J2"}, {}},
        {"none on the earlier runs' tab either", tab(2), "Show All", {"J3"}, {}},
    };
    for (const Step& step : steps) {
      step.act();
      EXPECT_EQ(s.text("?ShowTags"), step.caption) << step.what;
      EXPECT_EQ(printListed(s), std::pair(step.listed, step.tagged)) << step.what;
    }
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
}

// A caller naming one waiver (GlobalReportLimit): the list holds that waiver alone, on the tab of its
// run, tagged; with none named each tab lists its run's waivers and none is tagged.
TEST_F(LienWindows, TheWaiverACallerNamesIsListedAloneAndTagged) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 2}, {{5000, "J3"}});
  ASSERT_TRUE(checkRun().posted);   // J1 and J2 now of an earlier run, J3 of the most recent
  const auto idOf = [&](const std::string& job) {
    for (const auto& w : all<APLienRecord>("APLien"))
      if (rt::clip(w.JobID.str()) == job) return w.RecordID;
    return 0u;
  };
  struct Case {
    const char* what;
    const char* job;   // the waiver named; nullptr: none
    bool earlierTab;   // the earlier runs' tab shows
    std::vector<std::string> listed, tagged;
  };
  const Case cases[] = {
      {"a waiver of the most recent run", "J3", false, {"J3"}, {"J3"}},
      {"a waiver of an earlier run", "J1", true, {"J1"}, {"J1"}},
      {"none named", nullptr, false, {"J3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlobalReportLimit = c.job ? int32_t(idOf(c.job)) : 0;
    ui::Driver d;
    d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
      EXPECT_EQ(s.hidden("?Delete"), !c.earlierTab) << "the tab of the waiver's run";
      EXPECT_EQ(printListed(s), std::pair(c.listed, c.tagged));
      if (!c.job) {
        s.choose("?RunSheet", 2);
        EXPECT_EQ(printListed(s), std::pair(std::vector<std::string>{"J1", "J2"}, std::vector<std::string>{})) << "the earlier runs";
      }
      s.close();
    });
    LimitLienWaivers();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
  GlobalReportLimit = 0;
}

// The tracking list with every show box ticked: each waiver's status in its colours (sent and not
// back in red, back signed in green, not sent in the list's own), the signed ones last; a click on
// "Lien Status" puts the waiver sent last first.  With no box ticked nothing is listed or sent.
TEST_F(LienWindows, EachTrackedWaiverShowsItsStatusInItsColours) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 2}, {{5000, "J3"}});
  ASSERT_TRUE(checkRun().posted);
  // J1 sent on April 1st, J2 sent on March 1st and back signed, J3 not sent
  const std::map<std::string, std::pair<int32_t, int32_t>> dates = {{"J1", {rt::date(4, 1, 2026), 0}},
                                                                   {"J2", {rt::date(3, 1, 2026), rt::date(3, 30, 2026)}}};
  for (const auto& w : all<APLienRecord>("APLien"))
    if (dates.count(rt::clip(w.JobID.str()))) {
      twkap::ReadStamp read;
      std::optional<APLienRecord> edited = lien::fetchWaiver(w.RecordID, &read);
      ASSERT_TRUE(edited);
      std::tie(edited->DateSent, edited->DateSigned) = dates.at(rt::clip(w.JobID.str()));
      std::string problem;
      ASSERT_TRUE(lien::saveWaiver(*edited, UserID.str(), problem, read)) << problem;
    }
  struct Case {
    const char* job;
    const char* status;
    int32_t fg, selFg;
  };
  const Case cases[] = {{"J1", "Waiver sent", 255, 14804223},
                        {"J2", "Signed waiver received", 32768, 65280},
                        {"J3", "Not yet sent", ui::NoColor, ui::NoColor}};
  const auto jobs = [](ui::Screen& s) {
    std::vector<std::string> listed;
    for (const auto& r : s.rows("?TrackList")) listed.push_back(r.at(2));
    return listed;
  };
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.choose("?Sheet", 2);
    s.check("?ShowReceived", true);
    EXPECT_EQ(jobs(s), (std::vector<std::string>{"J1", "J3", "J2"})) << "by status: the signed waiver last";
    const auto& rows = s.browse("?TrackList").rows();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.job);
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const ui::Row& r) { return r.cells.at(2).text == c.job; });
      ASSERT_NE(row, rows.end());
      EXPECT_EQ(row->cells.at(4).text, c.status);
      for (const ui::Cell& cell : row->cells) EXPECT_EQ(std::pair(cell.fg, cell.selFg), std::pair(c.fg, c.selFg));
    }
    s.header("?TrackList", 5);
    EXPECT_EQ(jobs(s), (std::vector<std::string>{"J1", "J2", "J3"})) << "the waiver sent last first";
    EXPECT_FALSE(s.disabled("?SendTo"));
    for (const char* box : {"?ShowNotYetSent", "?ShowNotYetReceived", "?ShowReceived"}) s.check(box, false);
    EXPECT_TRUE(jobs(s).empty());
    EXPECT_TRUE(s.disabled("?SendTo")) << "nothing to send";
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
}

// The settings record the window makes when the company has none: made on opening, layout A for each
// type; when the store refuses it, the failure is said on opening and again on printing, the window
// still opens and the releases print on layout A.
TEST_F(LienWindows, TheSettingsAreMadeOnOpeningOrTheFailureIsSaid) {
  struct Case {
    const char* what;
    bool refused;   // the store refuses the settings record
  };
  const Case cases[] = {{"refused by the store", true}, {"made on opening", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(lien::readSettings(false).found);
    const db::WriteProbe probe = refuseSettingsInsert(c.refused);
    const std::string file = pdf((std::string(c.refused ? "refused" : "made") + ".pdf").c_str());
    ui::Driver d;
    if (c.refused) d.answer(1);
    d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
      const lien::Settings opened = lien::readSettings(false);
      EXPECT_EQ(opened.found, !c.refused);
      EXPECT_EQ(opened.codes, (std::array<uint8_t, 4>{1, 1, 1, 1}));
      s.press("?TagAll");
      s.check("?ConditionalProgress", true);
      if (c.refused) d.answer(1);
      pdfFrom(d, file);
      s.press("?Print");
      s.close();
    });
    LimitLienWaivers();
    db::setWriteProbe(probe);
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    const auto& shown = d.shown();
    EXPECT_EQ(insertFailures(shown), c.refused ? 2 : 0) << ::testing::PrintToString(shown);
    EXPECT_NE(twk_test::pdfText(file).find("CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"), std::string::npos);
    EXPECT_EQ(lien::readSettings(false).found, !c.refused);
  }
}

// The settings window makes the settings as it opens too, or says why it could not (and then opens
// on layout A for every type).
TEST_F(LienWindows, TheSettingsWindowMakesTheSettingsAsItOpensOrSaysWhy) {
  struct Case {
    const char* what;
    bool refused;   // the store refuses the settings record
  };
  for (const Case& c : {Case{"refused by the store", true}, Case{"made on opening", false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(lien::readSettings(false).found);
    const db::WriteProbe probe = refuseSettingsInsert(c.refused);
    ui::Driver d;
    if (c.refused) d.answer(1);
    d.onOpen("Lien Waiver Settings", [&](ui::Screen& s) {
      EXPECT_EQ(lien::readSettings(false).found, !c.refused);
      EXPECT_EQ(s.text("?Layout:1"), "Layout A");
      s.press("?Cancel");
    });
    LienWaiverSettings();
    db::setWriteProbe(probe);
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    const auto& shown = d.shown();
    EXPECT_EQ(insertFailures(shown), c.refused ? 1 : 0) << ::testing::PrintToString(shown);
  }
}

// The vendor id typed in the locator highlights the first waiver the list shows from that vendor
// on (the lowest vendor id at or above it), and "Tag" then tags that waiver; a vendor above all
// leaves the highlight where it was.
TEST_F(LienWindows, TheVendorTypedInTheLocatorIsTheOneTagged) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  for (const auto& [id, run, job] : {std::tuple{960u, uint8_t(1), "J3"}, std::tuple{961u, uint8_t(0), "J1"}}) {
    APLienRecord w;   // vendor 2's waivers: J3 of the most recent run, J1 of an earlier one
    w.RecordID = id;
    w.VendorID = 2;
    w.JobID = job;
    w.CurrentRun = run;
    put("APLien", w);
  }
  struct Case {
    const char* typed;
    const char* tagged;   // the job of the waiver tagged after it
  };
  const Case cases[] = {{"2", "J3"}, {"1", "J1"}, {"0", "J1"}, {"2", "J3"}, {"3", "J3"}};
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    ASSERT_EQ(printListed(s).first, (std::vector<std::string>{"J1", "J2", "J3"}));
    for (const Case& c : cases) {
      s.type("?VendorLocator", c.typed);
      s.press("?Tag");
      EXPECT_EQ(printListed(s).second, std::vector<std::string>{c.tagged}) << c.typed;
      s.press("?UntagAll");
    }
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
}

// A user without the lien-waiver right: neither the hub nor the releases of one waiver opens, and
// the refusal is said.
TEST_F(LienWindows, NeitherWindowOpensForAUserWithoutTheRight) {
  struct Case {
    const char* what;
    void (*open)();
  };
  const Case cases[] = {{"Print Lien Waiver Forms", LimitLienWaivers}, {"Lien Releases of One Waiver", LienReleasesOfOneWaiver}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> told;
    const rt::Presenter was = rt::setPresenter([&](const rt::Message& m) {
      told.push_back(m.title + "|" + m.text);
      return was ? was(m) : rt::Button::Ok;
    });
    ui::Driver d;
    const std::string signedOn = UserID.str();
    UserID = "NOP";
    c.open();
    UserID = signedOn;
    rt::setPresenter(was);
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    for (const auto& s : d.shown()) told.push_back(s);
    EXPECT_TRUE(d.opened().empty()) << ::testing::PrintToString(d.opened());
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& t) { return t.find("Insufficient Access Level") != std::string::npos; }))
        << ::testing::PrintToString(told);
  }
}

// Tagged waivers are deleted from the hub in one step; the count names only real deletions.
TEST_F(LienWindows, DeleteTaggedFromTheHub) {
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.press("?TagAll");
    s.choose("?RunSheet", 2);
    d.onOpen("Delete Lien Waivers", [&](ui::Screen& w) {
      w.check("?DeleteTagged", true);
      EXPECT_TRUE(w.disabled("?Selections"));
      d.answer(std::string("&Yes"));
      d.answer(1);
      w.press("?Proceed");
    });
    s.press("?Delete");
    s.choose("?RunSheet", 1);
    EXPECT_TRUE(s.rows("?List").empty());
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_TRUE(all<APLienRecord>("APLien").empty());
  const auto& shown = d.shown();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const std::string& t) { return t.find("The program has deleted 2 Lien Waivers.") != std::string::npos; }))
      << ::testing::PrintToString(shown);
  EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                           [](const std::string& t) { return t.find("already been deleted") != std::string::npos; }))
      << "none was missing";

  // a tagged waiver another user deleted meanwhile is not counted, and is said
  for (uint32_t id : {301u, 302u}) {
    APLienRecord w;
    w.RecordID = id;
    w.VendorID = 1;
    w.JobID = "J1";
    w.CurrentRun = 0;
    put("APLien", w);
  }
  ui::Driver again;
  again.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.choose("?RunSheet", 2);
    s.press("?TagAll");
    ASSERT_EQ(lien::deleteTagged({302u}, "ANN").deleted, 1);   // at another station
    again.onOpen("Delete Lien Waivers", [&](ui::Screen& w) {
      w.check("?DeleteTagged", true);
      again.answer(std::string("&Yes"));
      again.answer(1);
      w.press("?Proceed");
    });
    s.press("?Delete");
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : again.failures()) ADD_FAILURE() << f;
  EXPECT_TRUE(all<APLienRecord>("APLien").empty());
  const auto& told = again.shown();
  EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& t) {
    return t.find("The program has deleted 1 Lien Waivers.|1 tagged waiver(s) had already been deleted by another user.") !=
           std::string::npos;
  })) << ::testing::PrintToString(told);
}

// "Delete Lien Waivers" reached by its own procedure: the waivers tagged in the tag queue go, and
// their tags with them.
TEST_F(LienWindows, DeleteByItsProcedureTakesTheTaggedWaivers) {
  const auto before = all<APLienRecord>("APLien");
  ASSERT_EQ(before.size(), 2u);
  TagQue.free();
  tagId(TagQue, before[0].RecordID);
  ui::Driver d;
  d.onOpen("Delete Lien Waivers", [&](ui::Screen& w) {
    w.check("?DeleteTagged", true);
    d.answer(std::string("&Yes"));
    d.answer(1);
    w.press("?Proceed");
  });
  LimitLienDelete();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const auto after = all<APLienRecord>("APLien");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].RecordID, before[1].RecordID);
  EXPECT_EQ(TagQue.records(), 0u);
}

// The delete window's ranges as typed there: No to "Confirm Delete" deletes nothing; "Select Dates:"
// limits by check date, or by cutoff date when "Limit by Cutoff Date" is chosen, both ends included.
// Tagged mode with nothing tagged, and a user without the right, delete nothing and leave the window
// open, its refusal said.  "Select Vendors:" and "Select Jobs:" each limit by their own range, the
// vendors typed or chosen on the lookup (a vendor typed that is not on file opens it).
TEST_F(LienWindows, DeleteARangeFromTheHub) {
  JobIDLen = 2;
  struct Case {
    const char* what;
    bool yes, dates, cutoff;
    std::set<int> deleted;   // of the four earlier waivers below, by their place 0 to 3
    bool tagged = false;          // "Delete Tagged Lien Waiver Records" with nothing tagged
    const char* user = nullptr;   // another user than the fixture's
    const char* refusal = nullptr;   // the message that stops the work; the window stays open
    const char* vendor = nullptr;    // "Select Vendors:" from and to this vendor
    const char* job = nullptr;       // "Select Jobs:" from and to this job
    const char* lookedUp = nullptr;  // the vendor chosen on the lookup (the buttons, or a vendor typed not on file)
    const char* vendorTo = nullptr;  // "To" when it is not `vendor`
    const char* jobTo = nullptr;     // "To" when it is not `job`
    const char* jobLookedUp = nullptr;   // "Select Jobs:" from and to this job, chosen on the lookup buttons
  };
  const Case cases[] = {
      {"No to the question", false, false, false, {}},
      {"every earlier waiver", true, false, false, {0, 1, 2, 3}},
      {"check dates 10/08 to 10/10", true, true, false, {0, 1}},
      {"cutoff dates 10/08 to 10/10", true, true, true, {2}},
      {"nothing tagged", true, false, false, {}, true, nullptr, "No Lien Waiver Records have been tagged."},
      {"a user without the right", true, false, false, {}, false, "NOP", "You are not allowed to delete lien waivers."},
      {"vendor 2 alone", true, false, false, {1, 3}, false, nullptr, nullptr, "2"},
      {"job J2 alone", true, false, false, {2, 3}, false, nullptr, nullptr, nullptr, "J2"},
      {"vendor 2 chosen on the lookup buttons", true, false, false, {1, 3}, false, nullptr, nullptr, nullptr, nullptr, "Vendor 2"},
      {"vendor 99 typed, not on file: vendor 2 chosen on the lookup it opens", true, false, false, {1, 3}, false, nullptr, nullptr,
       "99", nullptr, "Vendor 2"},
      {"vendors from a blank entry, taken as it is, to 2", true, false, false, {0, 1, 2, 3}, false, nullptr, nullptr, "0", nullptr,
       nullptr, "2"},
      {"jobs from a blank entry, taken as it is, to J1", true, false, false, {0, 1}, false, nullptr, nullptr, nullptr, "", nullptr,
       nullptr, "J1"},
      {"job J2 chosen on the lookup buttons", true, false, false, {2, 3}, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr, "J2"},
  };
  // each earlier waiver's (check date, cutoff date), October 2026, its vendor and its job
  const std::pair<int, int> days[] = {{8, 20}, {10, 1}, {15, 9}, {20, 30}};
  const uint32_t vendors[] = {1, 2, 1, 2};
  const char* jobs[] = {"J1", "J1", "J2", "J2"};
  uint32_t next = 100;
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    s.choose("?RunSheet", 2);
    for (const Case& c : cases) {
      std::vector<uint32_t> ids;
      for (const auto& [check, cutoff] : days) {
        APLienRecord w;
        w.RecordID = ++next;
        w.VendorID = vendors[ids.size()];
        w.JobID = jobs[ids.size()];
        w.CurrentRun = 0;
        w.CheckDate = rt::date(10, check, 2026);
        w.CutoffDate = rt::date(10, cutoff, 2026);
        put("APLien", w);
        ids.push_back(w.RecordID);
      }
      d.onOpen("Delete Lien Waivers", [&](ui::Screen& w) {
        if (c.dates) {
          w.check("?SelectDates", true);
          w.press(c.cutoff ? "?DateType:U" : "?DateType:C");
          w.type("?DateFrom", "10/08/2026");
          w.type("?DateTo", "10/10/2026");
        }
        // the vendor lookup, as a lookup button or a vendor not on file opens it: `lookedUp` chosen
        const auto lookup = [&] {
          d.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) {
            const auto rows = l.rows("?Browse:1");
            for (size_t r = 0; r < rows.size(); ++r)
              if (std::find(rows[r].begin(), rows[r].end(), c.lookedUp) != rows[r].end()) l.select("?Browse:1", int(r + 1));
            l.press("?Select");
          });
        };
        if (c.vendor) {
          w.check("?SelectVendors", true);
          for (const auto& [entry, typed] : {std::pair{"?VendorFrom", c.vendor}, std::pair{"?VendorTo", c.vendorTo ? c.vendorTo : c.vendor}}) {
            if (c.lookedUp) lookup();
            w.type(entry, typed);
          }
        } else if (c.lookedUp) {
          w.check("?SelectVendors", true);
          for (const char* button : {"?LookupVendorFrom", "?LookupVendorTo"}) {
            lookup();
            w.press(button);
          }
        }
        if (c.lookedUp) {
          EXPECT_EQ(w.text("?VendorFrom"), "2");
        }
        if (c.job) {
          w.check("?SelectJobs", true);
          w.type("?JobFrom", c.job);
          w.type("?JobTo", c.jobTo ? c.jobTo : c.job);
        } else if (c.jobLookedUp) {
          w.check("?SelectJobs", true);
          for (const char* button : {"?LookupJobFrom", "?LookupJobTo"}) {
            d.onOpen("Select a Job", [&](ui::Screen& l) {
              const auto rows = l.rows("?Browse:1");
              for (size_t r = 0; r < rows.size(); ++r)
                if (!rows[r].empty() && rows[r][0] == c.jobLookedUp) l.select("?Browse:1", int(r + 1));
              l.press("?Select");
            });
            w.press(button);
          }
          EXPECT_EQ(w.text("?JobTo"), c.jobLookedUp);
        }
        if (c.tagged) w.check("?DeleteTagged", true);
        d.answer(std::string(c.yes ? "&Yes" : "&No"));
        if (c.yes) d.answer(1);
        const std::string before = UserID.str();
        if (c.user) UserID = c.user;
        w.press("?Proceed");
        UserID = before;
        if (!c.yes || c.refusal) w.press("?Close");
      });
      const size_t shownBefore = d.shown().size();
      s.press("?Delete");
      if (c.refusal) {
        bool said = false, completed = false;
        for (size_t k = shownBefore; k < d.shown().size(); ++k) {
          said = said || d.shown()[k].find(c.refusal) != std::string::npos;
          completed = completed || d.shown()[k].find("The program has deleted") != std::string::npos;
        }
        EXPECT_TRUE(said) << c.what;
        EXPECT_FALSE(completed) << c.what;
      }
      std::set<uint32_t> left;
      for (const auto& w : all<APLienRecord>("APLien")) left.insert(w.RecordID);
      std::set<int> deleted;
      for (int k = 0; k < 4; ++k)
        if (!left.count(ids[size_t(k)])) deleted.insert(k);
      EXPECT_EQ(deleted, c.deleted) << c.what;
    }
    s.close();
  });
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(waivers().size(), 2u) << "the most recent run's waivers stay";
}

}  // namespace

namespace {

// The releases of one waiver for another module: only that waiver, the asked types in the fixed
// order (Conditional Final, Conditional Progress, Unconditional Final, Unconditional Progress), on
// layout A when the company keeps no settings record (and said so), never another waiver's values.
TEST_F(LienWindows, TheReleasesOfOneWaiverPrintTheAskedTypesInTheFixedOrder) {
  APLienRecord j1;
  for (const auto& w : all<APLienRecord>("APLien"))
    if (rt::clip(w.JobID.str()) == "J1") j1 = w;
  ASSERT_NE(j1.RecordID, 0u);
  ui::Driver d;
  d.answer(1);   // "The Lien Waivers settings are not on file ..."
  pdfFrom(d, pdf("one-1.pdf"));
  pdfFrom(d, pdf("one-2.pdf"));
  pdfFrom(d, pdf("one-3.pdf"));
  GlobalReportLimit = int32_t(j1.RecordID);
  ReportFilter = "1011";   // not the conditional progress release
  PrintLienWaiversCust();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(d.pendingHandlers(), 0);
  bool said = false;
  for (const auto& s : d.shown()) said = said || s.find("settings are not on file") != std::string::npos;
  EXPECT_TRUE(said);
  const char* titles[] = {"CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT", "UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT",
                          "UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"};
  for (int i = 0; i < 3; ++i) {
    const std::string text = twk_test::pdfText(pdf(("one-" + std::to_string(i + 1) + ".pdf").c_str()));
    EXPECT_NE(text.find(titles[i]), std::string::npos) << i << "\n" << text;
    EXPECT_EQ(text.find("100.00"), std::string::npos) << "the J2 waiver's amount is never on J1's releases\n" << text;
  }
  // the conditional release states the check (which paid J2 too), the unconditional one this job's payment
  EXPECT_NE(twk_test::pdfText(pdf("one-1.pdf")).find("500.00"), std::string::npos);
  EXPECT_NE(twk_test::pdfText(pdf("one-3.pdf")).find("400.00"), std::string::npos);
  // it leaves the waiver as the one tagged, of the current run, for the caller
  ASSERT_EQ(TagQue.records(), 1u);
  EXPECT_EQ(TagQue.begin()->ID, j1.RecordID);
  EXPECT_EQ(DecimalVariable.value().toLongLong(), 1);
}

}  // namespace

namespace {

// The hub's header sorts (Job by its id, both ways), the tracking list's pop-up "SendTo", and the
// delete window's job entries: a job found by its name, several offered to choose from (the list
// left without a choice keeps what was typed; a text in no job's id or name is padded to a job id and
// opens the job lookup).
TEST_F(LienWindows, HeaderSortsTheSendToItemAndTheDeleteWindowsJobEntries) {
  JobIDLen = 2;
  ui::Driver d;
  d.onOpen("Print Lien Waiver Forms", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 2u);
    s.header("?List", 4);
    EXPECT_EQ(s.cell("?List", 1, 4).substr(0, 2), "J1");
    s.header("?List", 4);
    EXPECT_EQ(s.cell("?List", 1, 4).substr(0, 2), "J2") << "a second click turns the order round";
    s.choose("?Sheet", 2);
    d.answerMenu(0);
    s.key("?TrackList", ui::MouseRight);
    s.choose("?Sheet", 1);
    s.choose("?RunSheet", 2);
    d.onOpen("Delete Lien Waivers", [&](ui::Screen& w) {
      w.check("?SelectJobs", true);
      w.type("?JobFrom", "job j2");
      EXPECT_EQ(w.text("?JobFrom"), "J2") << "one job's name holds the text";
      d.answerMenu(3);
      w.type("?JobTo", "job");
      EXPECT_EQ(w.text("?JobTo"), "J3") << "several: the one chosen from the list";
      d.answerMenu(1);
      w.type("?JobFrom", "job");
      EXPECT_EQ(w.text("?JobFrom"), "J1") << "the first of the list";
      d.answerMenu(0);
      w.type("?JobTo", "job");
      EXPECT_EQ(w.text("?JobTo"), "JOB") << "the list left without a choice: the text stays, and no lookup opens";
      d.onOpen("Select a Job", [](ui::Screen& l) { l.close(); });
      w.type("?JobFrom", "q");
      EXPECT_EQ(w.text("?JobFrom"), "Q0") << "neither a job nor in a name: padded, and the job lookup opened on it";
      const std::vector<std::string> opened = d.opened();
      EXPECT_EQ(std::count(opened.begin(), opened.end(), "Select a Job"), 1) << ::testing::PrintToString(opened);
      w.press("?Close");
    });
    s.press("?Delete");
    s.close();
  });
  GlobalReportLimit = 0;
  LimitLienWaivers();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  bool sendTo = false, picked = false;
  for (const auto& s : d.shown()) {
    sendTo = sendTo || s == "popup|SendTo";
    picked = picked || s.find("J1 - Job J1|J2 - Job J2|J3 - Job J3") != std::string::npos;
  }
  EXPECT_TRUE(sendTo);
  EXPECT_TRUE(picked);
  EXPECT_EQ(lien::paddedJobId("1", 5), "10000");
  EXPECT_EQ(lien::paddedJobId("", 5), "");
}

}  // namespace

namespace {

// "Create a Lien Waiver from a Previous Payment": a header click sorts by its column, a second
// click turns it round, Shift+click goes back to the latest payments first.
TEST_F(LienWindows, PreviousPaymentsSortByTheClickedHeader) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 0; });
  selected({.vendor = 2}, {{5000, "J3"}, {7000, "J2"}});
  ASSERT_TRUE(checkRun().posted);
  ui::Driver d;
  d.onOpen("Create a Lien Waiver from a Previous Payment", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 2u);
    s.header("?List", 6);
    EXPECT_EQ(s.cell("?List", 1, 6), "J2");
    s.header("?List", 6);
    EXPECT_EQ(s.cell("?List", 1, 6), "J3");
    s.header("?List", 5);
    EXPECT_EQ(s.cell("?List", 1, 6), "J3") << "the smaller amount first";
    s.header("?List", 1, ui::ShiftKey);
    EXPECT_EQ(s.rows("?List").size(), 2u);
    s.close();
  });
  LookupAPLien();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
}

// "Select" on the window of previous payments: the highlighted payment becomes a waiver of an
// earlier run (its vendor, check, job and amount) and the window closes; a user without the right
// is told so and nothing is made; with nothing listed, Select makes nothing and says nothing.
TEST_F(LienWindows, ThePaymentSelectedBecomesAWaiver) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 0; });
  selected({.vendor = 2}, {{5000, "J3"}});
  ASSERT_TRUE(checkRun().posted);
  struct Case {
    const char* what;
    const char* user;      // the user pressing Select; nullptr: the fixture's
    size_t listed;         // the payments offered
    bool made;             // a waiver made and the window closed
    const char* refusal;   // the message that keeps the window open
  };
  const Case cases[] = {
      {"a user without the right", "NOP", 1, false, "You are not allowed to create lien waivers."},
      {"the highlighted payment", nullptr, 1, true, nullptr},
      {"nothing listed: the payment has its waiver", nullptr, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = all<APLienRecord>("APLien");
    ui::Driver d;
    d.onOpen("Create a Lien Waiver from a Previous Payment", [&](ui::Screen& s) {
      ASSERT_EQ(s.rows("?List").size(), c.listed);
      if (c.listed) s.select("?List", 1);
      if (c.refusal) d.answer(1);
      const std::string signedOn = UserID.str();
      if (c.user) UserID = c.user;
      const size_t told = d.shown().size();
      s.press("?Select");
      UserID = signedOn;
      EXPECT_EQ(s.open(), !c.made);
      if (c.refusal)
        EXPECT_TRUE(d.shown().size() > told && d.shown().back().find(c.refusal) != std::string::npos)
            << ::testing::PrintToString(d.shown());
      else
        EXPECT_EQ(d.shown().size(), told) << ::testing::PrintToString(d.shown());
      if (s.open()) s.close();
    });
    LookupAPLien();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    const auto after = all<APLienRecord>("APLien");
    ASSERT_EQ(after.size(), before.size() + (c.made ? 1 : 0));
    if (c.made) {
      const APLienRecord& w = after.back();
      EXPECT_EQ(w.VendorID, 2u);
      EXPECT_EQ(rt::clip(w.CheckNumber.str()), checkOf(2));
      EXPECT_EQ(rt::clip(w.JobID.str()), "J3");
      EXPECT_EQ(money(w.Amount.value()), 5000);
      EXPECT_EQ(w.CurrentRun, 0);
    }
  }
}

// "Payments issued since" moved later and back again: the list reads only the payments of the
// days it did not hold, so a payment on the date it last started from is listed once, as the
// payments on file are.
TEST_F(LienWindows, PreviousPaymentsAreListedOnceWhenTheDateMovesBack) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 0; });
  const int32_t earlier = kToday - 20, later = kToday - 5;
  for (const auto& [date, check, job] : {std::tuple{earlier, "H-20", "J3"}, std::tuple{later, "H-5", "J2"}}) {
    const uint32_t id = posted({.vendor = 2, .job = job}, {{6000, job}});
    selectByHandCheck(id, check, date);
    postHandPayments(date);
  }
  // the payments the list offers from a date, from the records: a job named, paid on or after the
  // date, its check without a waiver
  auto expected = [](int32_t since) {
    std::set<std::pair<uint32_t, std::string>> waived;
    for (const auto& w : all<APLienRecord>("APLien")) waived.insert({w.VendorID, rt::clip(w.CheckNumber.str())});
    std::map<uint32_t, uint32_t> vendorOf;
    for (const auto& i : all<APInvRecord>("APInv")) vendorOf[i.InvoiceID] = i.VendorID;
    std::multiset<std::string> rows;
    for (const auto& p : all<APInvPmtRecord>("APInvPmt")) {
      const std::string check = rt::clip(p.CheckNo.str());
      if (rt::clip(p.JobID.str()).empty() || p.PaidDate < since || waived.count({vendorOf[p.InvoiceID], check})) continue;
      rows.insert(check + " " + rt::clip(p.JobID.str()));
    }
    return rows;
  };
  auto listed = [](ui::Screen& s) {
    std::multiset<std::string> rows;
    for (const auto& r : s.rows("?List")) rows.insert(r.at(2) + " " + r.at(5));   // check and job
    return rows;
  };
  const auto typed = [](int32_t d) { return rt::clip(rt::format(static_cast<long long>(d), "@d01b")); };
  ASSERT_EQ(expected(later).size(), 1u);
  ASSERT_EQ(expected(earlier).size(), 2u);
  ui::Driver d;
  d.onOpen("Create a Lien Waiver from a Previous Payment", [&](ui::Screen& s) {
    EXPECT_EQ(listed(s), expected(kToday - 360));
    s.type("?LOC:CutoffDate", typed(later));
    EXPECT_EQ(listed(s), expected(later)) << "moved later";
    s.type("?LOC:CutoffDate", typed(earlier));
    EXPECT_EQ(listed(s), expected(earlier)) << "moved back: the payment on " << typed(later) << " once";
    s.type("?LOC:CutoffDate", typed(later));
    s.type("?LOC:CutoffDate", typed(later - 1));
    EXPECT_EQ(listed(s), expected(later - 1)) << "moved back a day";
    // a date picked on the entry's calendar reads the list as a date typed does
    d.answerDate(earlier);
    s.press("?Calendar");
    EXPECT_EQ(s.text("?LOC:CutoffDate"), typed(earlier));
    EXPECT_EQ(listed(s), expected(earlier)) << "picked on the calendar";
    s.close();
  });
  LookupAPLien();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
}

}  // namespace
