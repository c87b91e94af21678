#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "twkap/frame/edit_menu.h"
#include "twkap/frame/report_strings.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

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
  EXPECT_EQ(EditContextMenu(s, "x", "A|B", [](const std::string&) { return 5; }).result, 2);
}

TEST(EditContextMenu, CopyCutPaste) {
  struct Case {
    const char* text;
    int selStart, selEnd;
    bool upper;
    const char* clip;
    int choice;
    const char *newText, *newClip;
    int newStart;
  };
  const Case cases[] = {
      {"Ace Supply", 5, 10, false, "", 1, "Ace Supply", "Supply", 0},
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

TEST_F(OpenDocumentTest, OpensDocumentsAndNeverRunsPrograms) {
  const std::string pdf = Make("invoice.pdf", "%PDF-1.7");
  EXPECT_EQ(Open(pdf + "   "), OpenResult::Opened);
  EXPECT_EQ(opened, std::vector<std::string>{pdf});
  for (auto [name, body, exec] : {std::tuple{"setup.exe", "MZ..", false},
                                  std::tuple{"run.BAT", "echo", false},
                                  std::tuple{"notes.txt", "#!/bin/sh\nrm -rf ~", false},
                                  std::tuple{"tool", "data", true},
                                  std::tuple{"report.pdf.lnk", "x", false}}) {
    const std::string p = Make(name, body, exec);
    EXPECT_EQ(Open(p), OpenResult::Refused) << name;
    EXPECT_EQ(notices.back(), "Programs and scripts are not opened from here\r\n" + p);
  }
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(OpenDocumentTest, ExplainsFailures) {
  EXPECT_EQ(Open((dir / "missing.pdf").string()), OpenResult::FileNotFound);
  EXPECT_EQ(notices.back(), "File not found\r\n" + (dir / "missing.pdf").string());
  EXPECT_EQ(Open((dir / "nofolder/x.pdf").string()), OpenResult::PathNotFound);
  opener = false;
  const std::string odd = Make("drawing.xyz", "data");
  EXPECT_EQ(Open(odd), OpenResult::NoProgram);
  EXPECT_EQ(notices.back(), "No program associated with this file\r\n" + odd);
}

}  // namespace
}  // namespace twkap
