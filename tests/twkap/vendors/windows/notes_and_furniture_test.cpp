// The vendor's notes printed, the attachment preview's fit, the EFT settings' cancel question and
// the keys and mouse aids of the vendor form.
#include <cstdio>
#include <cstdlib>

#include "command.h"
#include "form_fixture.h"
#include "suite/windows/window_kits.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;
namespace fs = std::filesystem;

namespace {

// Calls the text-wrapping and picture-fitting rules directly, picks notes to print from a stored
// company, and drives the rest through the vendor form with a scripted driver. Handlers and
// answers are queued on the driver before the key or button that uses them, and its shown() list
// keeps growing, so questions can be counted afterwards. Printing takes its input from globals
// such as JobField, ReportFilter and TagQue2 and reports through GlobalResponse, so the tests set
// them before a call and clear some of them later. Notes built here carry day numbers as dates,
// and the larger number is the newer note.
NotesRecord note(uint32_t id, uint32_t vendor, int32_t date, const char* heading, const char* text) {
  NotesRecord n;
  n.RecordID = id;
  n.VendorID = vendor;
  n.Date = date;
  n.Heading = heading;
  n.Note = text;
  n.UserID = "ABC";
  return n;
}

// ---- rules ---------------------------------------------------------------------------------------

TEST(NotePrinting, TextIsWrappedAtBreaksAndBetweenWords) {
  struct Case {
    // The text holds "|" or a newline as a forced break. At width 9, "one two" fits with 7
    // characters, but "three four" needs 10 and is split. Empty text gives no lines at all, while
    // the empty piece in "a||b" keeps its blank line.
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"first|second", 40, {"first", "second"}},
      {"first\nsecond   ", 40, {"first", "second"}},
      {"a||b", 40, {"a", "", "b"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},   // a word longer than a line is cut
      {"word  next", 4, {"word", "next"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapNoteText(c.text, c.width), c.lines) << c.text;
}

TEST(AttachmentPreview, PicturesFitTheBoxKeepingTheirShape) {
  // Left 10, top 20, 100 wide and 80 high. A 400 by 100 picture is scaled by 100/400 to 100 by 25,
  // and its top is 20 + (80 - 25) / 2 = 47.5, cut to 47. A smaller picture is not enlarged.
  const PreviewBox box{10, 20, 100, 80};
  struct Case {
    int w, h;
    PreviewBox fit;
    const char* why;
  } cases[] = {
      {50, 40, {35, 40, 50, 40}, "smaller than the box: own size, centred"},
      {100, 80, {10, 20, 100, 80}, "exactly the box"},
      {40, 160, {50, 20, 20, 80}, "tall and narrow: limited by the height, centred across"},
      {400, 100, {10, 47, 100, 25}, "wide: limited by the width, centred down"},
      {300, 300, {20, 20, 80, 80}, "large square: the height limits it"},
      {0, 50, {10, 20, 0, 0}, "no size: nothing to fit"},
  };
  for (const auto& c : cases) {
    const PreviewBox f = fitAttachmentPreview(c.w, c.h, box);
    // Compared as vectors, so a failure prints all four numbers of both boxes.
    EXPECT_EQ((std::vector<int>{f.x, f.y, f.w, f.h}), (std::vector<int>{c.fit.x, c.fit.y, c.fit.w, c.fit.h}))
        << c.why;
  }
  // A box 100 units taller lets the same picture be shown up to 100 units taller.
  const PreviewBox taller{10, 20, 1000, 180};
  // At 1000 wide the height is the limit for a 400 by 400 picture, so the result follows the box:
  // 180 here and 80 in the next check.
  EXPECT_EQ(fitAttachmentPreview(400, 400, taller).h, 180);
  EXPECT_EQ(fitAttachmentPreview(400, 400, PreviewBox{10, 20, 1000, 80}).h, 80);
}

// Adds nothing to the company fixture; it gives these tests a suite name of their own.
class NotesStore : public vendors_test::Company {};

TEST_F(NotesStore, TaggedNotesOrAllOfTheVendorNewestFirst) {
  put("Notes", note(1, 7, 80000, "Old", "x"));
  put("Notes", note(2, 7, 80100, "New", "y"));
  put("Notes", note(3, 8, 80200, "Other vendor", "z"));
  // The tags are held in a global queue, so it is emptied for the first check to start with none
  // tagged.
  TagQue2.free();
  auto headings = [](const std::vector<NotesRecord>& v) {
    std::vector<std::string> h;
    for (const auto& n : v) h.push_back(n.Heading.str());
    return h;
  };
  EXPECT_EQ(headings(notesToPrint(7)), (std::vector<std::string>{"New", "Old"})) << "none tagged: all";
  toggleNoteTag(1);
  EXPECT_EQ(headings(notesToPrint(7)), (std::vector<std::string>{"Old"}));
  toggleNoteTag(3);   // another vendor's tag does not narrow this vendor's notes
  // The second toggle takes the tag off note 1 again. Only note 3 of vendor 8 is still tagged, and
  // vendor 7 gets both of its notes.
  toggleNoteTag(1);
  EXPECT_EQ(headings(notesToPrint(7)), (std::vector<std::string>{"New", "Old"}));
  EXPECT_TRUE(notesToPrint(99).empty());
  TagQue2.free();
}

// ---- windows -------------------------------------------------------------------------------------

class VendorFormAids : public vendors_test::FormWindow {
 protected:
  void SetUp() override {
    FormWindow::SetUp();
    CompanyName = "Harbour Builders Ltd";
    // The report has to go to the preview, because pdfFromPreview answers the preview's buttons.
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    put("APVendor", vendor(1, "Acme Supply", 1, "1 Main St"));
  }
  // The report's pages written to a PDF through the preview's button.
  void pdfFromPreview(const fs::path& pdf) {
    // Nothing is printed here: the answers are only queued, in the order the windows ask for them,
    // so this must be called before the print is started.
    d.onOpen("Generating Report", [](ui::Screen&) {});
    d.answer(std::string("Generate PDF File"));
    d.answerFile(pdf.string());
    d.onOpen("Please Wait...", [](ui::Screen&) {});
    d.answer(std::string("&No"));  // "View PDF?"
  }
};

TEST_F(VendorFormAids, PrintShowsTheTaggedNotesAndLeavesTheFiltersAsTheyWere) {
  put("Notes", note(1, 1, 80000, "Insurance", "Certificate renewed for another year."));
  put("Notes", note(2, 1, 80100, "Pricing", "Asked for the|new price list"));
  put("Notes", note(3, 2, 80200, "Elsewhere", "another vendor"));
  // LIMITPRINTNOTES takes its vendor from ReportFilter and JobField. Both get known values here so
  // that the checks after printing can tell whether the button left them as they were.
  ReportFilter = "Invoice Entry";
  JobField = "";
  const fs::path pdf = dir_ / "notes.pdf";
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 10);
    s.select("?List:4", 1).press("?DasTag");   // the list in key order: the older note first
    ASSERT_TRUE(noteTagged(1));
    pdfFromPreview(pdf);
    s.press("?PrintNotes");
    const std::string text = twk_test::pdfText(pdf.string());
    for (const char* want : {"Harbour Builders Ltd", "Vendor Notes", "Acme Supply", "Page 1 of 1",
                             "Insurance", "Certificate renewed for another year."})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Note 2 is this vendor's but untagged, and note 3 belongs to vendor 2, so the two checks
    // cover the two reasons a note is left out.
    EXPECT_EQ(text.find("Pricing"), std::string::npos) << "only the tagged note\n" << text;
    EXPECT_EQ(text.find("Elsewhere"), std::string::npos);
    EXPECT_EQ(ReportFilter.str(), "Invoice Entry") << "the form still knows where it was opened from";
    EXPECT_EQ(JobField.str(), "");
    s.press("?Cancel");
  });
  ReportFilter = "";
}

TEST_F(VendorFormAids, PrintWithoutTagsShowsEveryNote) {
  put("Notes", note(1, 1, 80000, "Insurance", "Certificate renewed."));
  put("Notes", note(2, 1, 80100, "Pricing", "Asked for the|new price list"));
  const fs::path pdf = dir_ / "all.pdf";
  pdfFromPreview(pdf);
  // Calls the report without the form: JobField says whose notes are wanted and ReportFilter holds
  // the number as text.
  JobField = "Vendor";
  ReportFilter = "1";
  LIMITPRINTNOTES();
  ReportFilter = "";
  const std::string text = twk_test::pdfText(pdf.string());
  EXPECT_LT(text.find("Pricing"), text.find("Insurance")) << "newest first\n" << text;
  EXPECT_NE(text.find("new price list"), std::string::npos) << "a line break starts a new line";
}

TEST_F(VendorFormAids, NotesOfNoVendorAreNotPrinted) {
  // Text that only begins with a number must be refused as a whole, not read as vendor 1. No
  // preview answers are queued, since no report should open.
  for (const char* filter : {"", "0", "1 OR 1=1", "-3"}) {
    JobField = "Vendor";
    ReportFilter = filter;
    // Cleared on each pass so that a cancel left from the filter before cannot satisfy the check.
    GlobalResponse = 0;
    LIMITPRINTNOTES();
    EXPECT_EQ(GlobalResponse, RequestCancelled) << filter;
  }
  JobField = "Job";
  ReportFilter = "1";
  LIMITPRINTNOTES();
  EXPECT_EQ(GlobalResponse, RequestCancelled) << "only vendors' notes are printed here";
  ReportFilter = "";
  JobField = "";
}

TEST_F(VendorFormAids, EftCancelAsksOnlyWhenSomethingChanged) {
  PRDDepRecord existing;
  existing.VendorID = 1;
  existing.BankName = "First Bank";
  existing.Routing = "111000025";
  existing.Account = "12345";
  existing.Type = "C";
  put("PRDDep", existing);
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.onOpen("EFT Settings", [&](ui::Screen& e) { e.press("?Cancel"); });   // unchanged: no question
    s.press("?EFT");
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      e.type("?PRDD:BankName", "Second Bank");
      d.answer("&No");
      e.press("?Cancel");
      EXPECT_EQ(e.text("?PRDD:BankName"), "Second Bank") << "No keeps the window and the change";
      d.answer("&Yes");
      e.close();   // the close box is a cancel too
    });
    s.press("?EFT");
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      e.type("?PRDD:BankName", "Third Bank");
      e.post(ui::Event::CloseDown);   // the program's close-down: the window closes, nothing asked
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  // The EFT window was opened three times. The second opening asks twice, once for Cancel answered
  // No and once for the close box answered Yes; the unchanged Cancel and the close-down add
  // nothing.
  int asked = 0;
  for (const auto& m : d.shown()) asked += m.find("Do you want to cancel without saving") != std::string::npos;
  EXPECT_EQ(asked, 2);
  auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].BankName, "First Bank");

  // each setting changed alone is a change: Cancel asks, and No keeps the window
  struct Alone {
    const char* what;
    // A plain function pointer, so the edits in the table cannot capture anything and work only on
    // the screen they are given.
    void (*edit)(ui::Screen&);
  };
  const Alone alone[] = {
      {"bank name", [](ui::Screen& e) { e.type("?PRDD:BankName", "Other Bank"); }},
      {"routing number", [](ui::Screen& e) { e.type("?PRDD:Routing", "021000021"); }},
      {"account number", [](ui::Screen& e) { e.type("?PRDD:Account", "98765"); }},
      {"savings in place of checking", [](ui::Screen& e) { e.choose("?PRDD:Type", 2); }},
      {"pre-notification no longer asked for", [](ui::Screen& e) { e.check("?PreNote", false); }},
  };
  for (const Alone& a : alone) {
    SCOPED_TRACE(a.what);
    // The driver's list still holds the questions of the earlier openings, so counting starts from
    // its present size.
    const std::size_t before = d.shown().size();
    change([&](ui::Screen& s) {
      s.choose("?CurrentTab", 2);
      d.onOpen("EFT Settings", [&](ui::Screen& e) {
        a.edit(e);
        // No keeps the window open, which lets Cancel be pressed a second time; Yes then drops the
        // edit, so the next row starts from the same stored account. That makes two questions for
        // each row.
        d.answer("&No");
        e.press("?Cancel");
        d.answer("&Yes");
        e.press("?Cancel");
      });
      s.press("?EFT");
      s.press("?Cancel");
    });
    int asked = 0;
    for (std::size_t i = before; i < d.shown().size(); ++i)
      asked += d.shown()[i].find("Do you want to cancel without saving") != std::string::npos;
    EXPECT_EQ(asked, 2);
  }
  deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].BankName, "First Bank");
  EXPECT_EQ(deps[0].Routing, "111000025");
  EXPECT_EQ(deps[0].Account, "12345");
  EXPECT_EQ(deps[0].Type, "C");
}

TEST_F(VendorFormAids, EnterMovesOnFromTheClassificationList) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.control("?APV:Category").focus();
    s.dropDown("?APV:Category");
    // The form can act on Enter here only if the key is alerted on the list, so this is checked
    // before the key is sent.
    EXPECT_TRUE(s.control("?APV:Category").alerted(ui::EnterKey));
    s.key("?APV:Category", ui::EnterKey);
    EXPECT_EQ(s.control("?APV:FederalID").window().focused(), &s.control("?APV:FederalID"));
    s.press("?Cancel");
  });
}

TEST_F(VendorFormAids, CalculatorKeyReplacesTheEntryWithItsResult) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.control("?APV:CreditLimit").focus();
    // The calculator's answer is queued before its key is pressed. The result comes back as a
    // number without its trailing zero, so "1250.50" is returned as "1250.5".
    d.answerCalculator("1250.50");
    s.key("?APV:CreditLimit", suite::GCalc.HotKey);
    EXPECT_EQ(suite::GCALCReturnField, "1250.5");
    d.answerCalculator("");   // cancelled: the value stays
    s.key("?APV:CreditLimit", suite::GCalc.HotKey);
    s.control("?APV:CurrentBalance").focus();   // read-only: no calculator
    s.key("?APV:CurrentBalance", suite::GCalc.HotKey);
    s.press("?OK");
  });
  // Compared as decimals, so trailing zeros do not matter. The stored limit also shows that the
  // cancelled calculator left the entry alone.
  EXPECT_TRUE(storedVendor(1).CreditLimit.value() == *rt::Decimal::parse("1250.50"));
}

TEST_F(VendorFormAids, RightClickOpensTheEditMenu) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.type("?APV:FederalID", "12-3456789");
    EXPECT_TRUE(s.control("?APV:FederalID").alerted(ui::MouseRight));
    // An end of 0 selects through to the end of the text, as the combo check below shows with 11
    // for "Lumber Yard".
    s.control("?APV:FederalID").focus().select(1, 0);
    d.answerMenu(1);   // Copy
    s.click("?APV:FederalID", 4, 4, ui::MouseRight);
    EXPECT_EQ(ui::clipboard(), "12-3456789");
    bool menu = false;
    // A disabled item has "~" before it, so this text is found only when Cut is offered as
    // enabled.
    for (const auto& m : d.shown()) menu = menu || m.find("&Copy|Cu&t") != std::string::npos;
    EXPECT_TRUE(menu);

    // The classification is a drop combo: its typed text is cut and pasted the same way.
    s.control("?APV:Category").text("Lumber Yard");
    s.control("?APV:Category").focus().select(1, 0);
    EXPECT_EQ(s.control("?APV:Category").selEnd(), 11) << "the combo reports its selection";
    d.answerMenu(2);   // Cut
    s.click("?APV:Category", 4, 4, ui::MouseRight);
    EXPECT_EQ(ui::clipboard(), "Lumber Yard");
    EXPECT_EQ(s.text("?APV:Category"), "");
    d.answerMenu(3);   // Paste
    s.click("?APV:Category", 4, 4, ui::MouseRight);
    EXPECT_EQ(s.text("?APV:Category"), "Lumber Yard");
    // The last menu was opened on the emptied combo: Copy and Cut are disabled, and Paste is
    // enabled because the clipboard holds the cut text.
    EXPECT_EQ(d.shown().back(), "popup|~&Copy|~Cu&t|&Paste") << "nothing selected after the cut";
    d.answer("&Yes");  // the typed number is thrown away
    s.press("?Cancel");
  });
}

}  // namespace
