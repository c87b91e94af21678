/*
 * Checks the right-click edit menu of entry fields and the opening of documents in their
 * associated program. EditMenuText builds the menu string from selection and clipboard,
 * EditContextMenu decides whether to show it and turns the choice into a result, and
 * ApplyEditChoice works out the new text, clipboard and caret. The document tests write real files
 * to a private folder and replace the opener and the notice with recorders, so no program is
 * started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "twkap/frame/edit_menu.h"
#include "twkap/frame/report_strings.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

// A tilde marks an item as disabled. Copy and Cut need a selection (selEnd above 0), and Paste
// needs a clipboard that is more than blanks, so "  " gives ~&Paste. With no item usable and no
// extra ones the text is empty; one extra item brings the whole menu back, below a separator.
TEST(EditContextMenu, MenuByStateOfSelectionAndClipboard) {
  EditControlState s;
  s.text = "Ace Supply";
  struct Case {
    int selEnd;
    const char *clip, *extra, *menu;
  };
  const Case cases[] = {
      {3, "x", "", "&Copy|Cu&t|&Paste"},
      {3, "  ", "", "&Copy|Cu&t|~&Paste"},
      {0, "x", "", "~&Copy|~Cu&t|&Paste"},
      {0, "", "", ""},
      {0, "", "Open &Map", "~&Copy|~Cu&t|~&Paste|-|Open &Map"},
      {3, "x", "One|Two", "&Copy|Cu&t|&Paste|-|One|Two"},
  };
  for (const auto& c : cases) {
    s.selEnd = c.selEnd;
    EXPECT_EQ(EditMenuText(s, c.clip, c.extra), c.menu) << c.selEnd << c.clip << c.extra;
  }
}

TEST(EditContextMenu, WhichControlsAndWhereTheMouseIs) {
  int shown = 0;
  // Counts its calls and answers 0, the value for a menu closed without a choice.
  auto popup = [&](const std::string&) { return ++shown, 0; };
  EditControlState s;
  s.kind = EditControlKind::Other;  // a check box or a list
  EXPECT_EQ(EditContextMenu(s, "x", "", popup).result, 0);
  s.kind = EditControlKind::Entry;
  s.mouseInside = false;
  EXPECT_EQ(EditContextMenu(s, "x", "", popup).result, -1);
  s.mouseInside = true;
  s.focused = false;
  EXPECT_EQ(EditContextMenu(s, "x", "", popup).result, -1);
  EXPECT_EQ(shown, 0);
  s.focused = true;
  EXPECT_EQ(EditContextMenu(s, "x", "", popup).result, -1);  // menu closed without a choice
  EXPECT_EQ(shown, 1);
  // Copy, Cut and Paste are choices 1 to 3 and the separator takes no number, so 5 is B and the
  // result is 5 - 3 = 2, its place among the window's own items.
  EXPECT_EQ(EditContextMenu(s, "x", "A|B", [](const std::string&) { return 5; }).result, 2);
  // nothing selected, nothing to paste and nothing of the window's own: no menu at all
  EXPECT_EQ(EditContextMenu(s, "", "", popup).result, -1);
  EXPECT_EQ(shown, 1);
}

// Positions start at 1 and include both ends: 5 to 10 of "Ace Supply" is "Supply". A selEnd of 0
// is a bare caret, and a paste goes in before selStart: "Ace-  " at 1 loses its trailing blanks
// and leaves the caret at 1 + 4 = 5. Cutting 5 to 11 of "Ace Supply Co" takes the following blank
// out of the text too, but the clipboard gets "Supply" without it.
TEST(EditContextMenu, CopyCutPaste) {
  struct Case {
    const char* text;
    int selStart, selEnd;
    // An upper-case field converts what is pasted, accented letters included: " crème" goes in as
    // " CRÈME".
    bool upper;
    const char* clip;
    int choice;
    const char *newText, *newClip;
    // Compared only when the text changed, so the 0 in the copy rows plays no part.
    int newStart;
  };
  const Case cases[] = {
      {"Ace Supply", 5, 10, false, "", 1, "Ace Supply", "Supply", 0},
      {"Ace Supply Co", 5, 10, false, "", 1, "Ace Supply Co", "Supply", 0},   // from the middle
      {"Ace", 2, 2, false, "", 1, "Ace", "c", 0},                              // one character
      {"Ace Supply Co", 5, 11, false, "", 2, "Ace Co", "Supply", 5},
      {"Ace Supply", 1, 4, false, "", 2, "Supply", "Ace", 1},
      {"Ace Supply", 1, 10, false, "", 2, "", "Ace Supply", 1},
      {"Ace Supply", 5, 10, false, "", 2, "Ace", "Supply", 5},
      {"Supply", 1, 0, false, "Ace-  ", 3, "Ace-Supply", "", 5},  // clipboard clipped
      {"Ace", 4, 0, false, " Supply", 3, "Ace Supply", "", 11},
      {"Ace Supply", 5, 10, false, "Tools", 3, "Ace Tools", "", 10},
      {"ACE", 4, 0, true, " tools", 3, "ACE TOOLS", "", 10},
      // positions count characters: an accented letter is one
      {"Café Noir", 6, 9, false, "", 1, "Café Noir", "Noir", 0},
      {"Café Noir", 6, 9, false, "", 2, "Café", "Noir", 6},
      {"Café Noir", 1, 5, false, "", 2, "Noir", "Café", 1},
      {"Café Noir", 5, 0, false, " Crème", 3, "Café Crème Noir", "", 11},
      {"CAFÉ", 5, 0, true, " crème", 3, "CAFÉ CRÈME", "", 11},
  };
  for (const auto& c : cases) {
    EditControlState s;
    s.text = c.text;
    s.selStart = c.selStart;
    s.selEnd = c.selEnd;
    s.upper = c.upper;
    EditMenuOutcome o = ApplyEditChoice(s, c.clip, c.choice);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.clipboardChanged, c.choice != 3) << "copy and cut fill the clipboard, paste leaves it";
    EXPECT_EQ(o.textChanged, c.choice != 1) << "cut and paste change the text, copy leaves it";
    if (o.textChanged) {
      EXPECT_EQ(o.text, c.newText) << c.text << " " << c.choice;
      EXPECT_EQ(o.selStart, c.newStart) << c.text << " " << c.choice;
    } else {
      EXPECT_EQ(std::string(c.text), c.newText);
    }
    if (o.clipboardChanged) {
      EXPECT_EQ(o.clipboard, c.newClip) << c.text << " " << c.choice;
    }
  }
}

class OpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PrivateTempFolder()) / "open";
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Make(const std::string& name, const std::string& body, bool exec = false) {
    const fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // permissions change or it is opened.
    std::ofstream(p) << body;
    if (exec) fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
    return p.string();
  }
  OpenResult Open(const std::string& path) {
    return OpenWithAssociatedProgram(
        path, [&](const std::string& p) { return opened.push_back(p), opener; },
        [&](const std::string& t) { notices.push_back(t); });
  }
  fs::path dir;
  bool opener = true;
  std::vector<std::string> opened, notices;
};

TEST_F(OpenDocumentTest, OpensDocumentsAndImagesOnly) {
  // One body under six extensions is accepted, so the content need not match the kind, and
  // Scan.JPG shows that letter case does not matter.
  for (const char* name : {"invoice.pdf", "Scan.JPG", "terms.docx", "rates.xlsx", "photo.png", "notes.txt"}) {
    const std::string p = Make(name, "%PDF-1.7");
    EXPECT_EQ(Open(p + "   "), OpenResult::Opened) << name;
    EXPECT_EQ(opened.back(), p);
  }
  EXPECT_TRUE(notices.empty()) << "a document opened says nothing";
  // Three things get a file refused below: a last extension not on the list (report.pdf.lnk), a
  // body starting with "#!" (notes.txt, opened a moment ago with other content) and the execute
  // permission (scan.pdf). The count kept here shows at the end that the opener was not called for
  // them.
  const std::size_t openedBefore = opened.size();
  // programs, scripts and every kind not on the list of documents and images
  for (auto [name, body, exec] : {std::tuple{"setup.exe", "MZ..", false},
                                  std::tuple{"run.BAT", "echo", false},
                                  std::tuple{"notes.txt", "#!/bin/sh\nrm -rf ~", false},
                                  std::tuple{"scan.pdf", "data", true},
                                  std::tuple{"tool", "data", true},
                                  std::tuple{"report.pdf.lnk", "x", false},
                                  std::tuple{"macro.docm", "x", false},
                                  std::tuple{"page.html", "<script>", false},
                                  std::tuple{"drawing.svg", "<svg>", false},
                                  std::tuple{"setup.msix", "x", false},
                                  std::tuple{"installer.appx", "x", false},
                                  std::tuple{"Makefile", "all:", false}}) {
    const std::string p = Make(name, body, exec);
    EXPECT_EQ(Open(p), OpenResult::Refused) << name;
    EXPECT_EQ(notices.back(), "Only documents and images are opened from here\r\n" + p);
  }
  const fs::path folder = dir / "scans.pdf";   // a folder named like a document
  fs::create_directories(folder);
  EXPECT_EQ(Open(folder.string()), OpenResult::Refused);
  EXPECT_EQ(opened.size(), openedBefore);
}

// The program's own opener and notice serve a call that brings none; with none anywhere the
// document is said to have no program, and nothing fails.
TEST_F(OpenDocumentTest, TheProgramsOpenerServesACallWithoutItsOwn) {
  const std::string p = Make("invoice.pdf", "%PDF-1.7");
  const std::string odd = Make("drawing.tif", "data");
  // The opener records a path before comparing it, so the declined drawing counts too and opened
  // reaches 2.
  SetDocumentOpener([&](const std::string& f) { return opened.push_back(f), f == p; },
                    [&](const std::string& t) { notices.push_back(t); });
  EXPECT_EQ(OpenWithAssociatedProgram(p), OpenResult::Opened);
  EXPECT_EQ(opened, std::vector<std::string>{p});
  EXPECT_EQ(OpenWithAssociatedProgram(odd), OpenResult::NoProgram);
  EXPECT_EQ(notices, std::vector<std::string>{"No program associated with this file\r\n" + odd});
  // Both functions hold references to this test's locals and must be cleared before it ends. The
  // call that follows adds neither a path nor a notice.
  SetDocumentOpener({}, {});
  EXPECT_EQ(OpenWithAssociatedProgram(p), OpenResult::NoProgram);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(OpenDocumentTest, ExplainsFailures) {
  // Here the folder exists and only the file is missing; further down the folder is missing as
  // well, which gives a different result.
  EXPECT_EQ(Open((dir / "missing.pdf").string()), OpenResult::FileNotFound);
  EXPECT_EQ(notices.back(), "File not found\r\n" + (dir / "missing.pdf").string());
  EXPECT_EQ(Open((dir / "nofolder/x.pdf").string()), OpenResult::PathNotFound);
  opener = false;
  const std::string odd = Make("drawing.tif", "data");
  EXPECT_EQ(Open(odd), OpenResult::NoProgram);
  EXPECT_EQ(notices.back(), "No program associated with this file\r\n" + odd);
}

}  // namespace
}  // namespace twkap
