// The vendor list and pick list over the record store, and the suite services their buttons use:
// list output, envelopes, e-mail and the map.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "command.h"
#include "fixture.h"
#include "rt/ini.h"
#include "suite/vendor_services/windows/desktop.h"
#include "suite/vendor_services/windows/email.h"
#include "suite/vendor_services/windows/envelope.h"
#include "suite/vendor_services/windows/send_to.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;

namespace {

// Reads a written text file back line by line. getline drops only the LF, so each line must still
// end in CR; that is checked and then stripped, letting callers compare plain text.
std::vector<std::string> fileLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) {
    EXPECT_TRUE(!l.empty() && l.back() == '\r') << "lines end in CR LF";
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// Fixture with eight stored vendors and a private settings folder. A test queues its window
// handler on `d` first and then calls the browse procedure, because the handler has to be waiting
// when the window opens.
class VendorListStore : public vendors_test::Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    // The request variable exists under two namespaces and both are cleared, so a select request
    // left by an earlier test cannot change how the next list opens.
    twkap::GlobalRequest = twkap::GlobalResponse = 0;
    // The process id keeps test runs going on at the same time out of each other's settings and
    // output files.
    folder_ = std::filesystem::temp_directory_path() / ("twk-vlist-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    IniPath = folder_.string();
    std::filesystem::remove(ini());
    UserFileRecord u;
    u.UserID = "ABC";
    u.ChangeVendors = 1;
    put("UserFile", u);
    UserID = "ABC";
    SystemsRecord sys;
    sys.CompanyName = "Tarnwick Builders";
    sys.Address1 = "40 Quarry Lane";
    sys.City = "Ashford";
    sys.State = "VT";
    sys.Zip = "05001";
    put("Systems", sys);
    const char* names[] = {"zenith Tools", "Acme Supply", "baker Bros", "Cobalt Concrete", "Baltic Lumber",
                           "acme supply", "Delta Electric", "Elm Glass"};
    // Numbers run in neither name order nor storing order, so a list that merely kept the stored
    // order would fail both sort checks.
    uint32_t ids[] = {8, 3, 5, 1, 7, 2, 6, 4};
    for (int i = 0; i < 8; ++i) {
      // Every third vendor is inactive: i = 2 and i = 5, which are numbers 5 and 2. That leaves
      // six active.
      auto v = vendor(ids[i], names[i], i % 3 == 2 ? 0 : 1, "1 Main St");
      v.City = "Ashford";
      v.Contact = "Pat O'Neil";
      v.Email = "pat@example.com";
      put("APVendor", v);
    }
    // The lookup opens on whatever vendor the buffer holds, so both buffers start blank and a test
    // sets its own when it needs one.
    APV.clear();
    APVA.clear();
  }
  void TearDown() override {
    // A test's opener may capture a vector local to its body, which is gone by now; dropping the
    // opener first keeps later code from calling into it.
    suite::setUrlOpener({});
    // The driver collects its own failures; without this loop they would not fail the test.
    for (auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(d.pendingHandlers(), 0) << "a window of the test never opened";
    Company::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::string ini() const { return rt::iniPath("Tarnwick.ini", folder_).string(); }
  // Gives one column of every listed row, top to bottom. `col` counts from 0, whereas `cell`
  // counts rows and columns from 1: the name is column 2 here and 3 there.
  static std::vector<std::string> column(ui::Screen& s, size_t col) {
    std::vector<std::string> out;
    for (const auto& r : s.rows("?Browse:1")) out.push_back(r[col]);
    return out;
  }
  std::filesystem::path folder_;
  ui::Driver d;
};

using Names = std::vector<std::string>;

TEST_F(VendorListStore, OrdersByNameAndNumberAndTheLocatorJumps) {
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    EXPECT_EQ(column(s, 2), (Names{"acme supply", "Acme Supply", "baker Bros", "Baltic Lumber", "Cobalt Concrete",
                                   "Delta Electric", "Elm Glass", "zenith Tools"}))
        << "names without regard to case, twins by number (acme supply is 2, Acme Supply 3)";
    // Three letters are needed, since baker Bros also begins with "ba" and sorts before Baltic
    // Lumber.
    s.keys("?Browse:1", "bal");
    ui::Browse& b = s.browse("?Browse:1");
    ASSERT_TRUE(b.fetchSelected());
    EXPECT_EQ(s.cell("?Browse:1", b.selected(), 3), "Baltic Lumber");
    b.setOrder(2);
    EXPECT_EQ(column(s, 1), (Names{"1", "2", "3", "4", "5", "6", "7", "8"}));
    s.close();
  });
  BrowseAPVendor();
}

// The first column shows the attachment picture for a vendor with attachments and the empty box
// for one without.
TEST_F(VendorListStore, TheFirstColumnTellsAttachmentsFromNone) {
  // Only vendor 4 gets an attachment, so the loop below sees both pictures in one pass.
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 4; },
                         [](APVendorRecord& v) { v.Attachments = 1; });
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    const auto rows = s.rows("?Browse:1");
    // The drawn text and the browse's own rows are matched by position below, so unequal counts
    // must stop the test before any indexing.
    ASSERT_EQ(rows.size(), b.rows().size());
    for (size_t r = 0; r < rows.size(); ++r)
      EXPECT_EQ(b.iconShown(b.rows()[r].cells[0].icon), rows[r][1] == "4" ? "~attach.ico" : "~checkoff.ico") << rows[r][2];
    s.close();
  });
  BrowseAPVendor();
}

// The setting holds two digits, active first and inactive second. "10" lists the six active
// vendors, "01" the two inactive and "0" none, while a blank setting shows all eight, as "11"
// would. Clearing Show Active zeroes the first digit and leaves the other: blank becomes "01" and
// "10" becomes "00".
TEST_F(VendorListStore, ActiveInactiveChoiceIsKeptInTheSettings) {
  struct Case {
    const char* stored;
    size_t rows;
    const char* after;   // after clearing "Show Active"
  };
  // vendors 5 (baker Bros) and 2 (acme supply) are inactive
  for (const Case& c : {Case{"", 8, "01"}, Case{"10", 6, "00"}, Case{"01", 2, "01"}, Case{"0", 0, "00"}}) {
    SCOPED_TRACE(c.stored);
    rt::putIni(ini(), "Kelvro Tarnwick", "APVendors", c.stored);
    d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
      EXPECT_EQ(s.rows("?Browse:1").size(), c.rows);
      // With no rows there is nothing to send, so the button must be disabled in the "0" case
      // alone.
      EXPECT_EQ(s.disabled("?SendTo"), c.rows == 0);
      s.check("?ShowActive", false);
      s.close();
    });
    BrowseAPVendor();
    EXPECT_EQ(rt::getIni(ini(), "Kelvro Tarnwick", "APVendors"), c.after);
  }
}

TEST_F(VendorListStore, LookupAndPickListAnswerInTheirOwnBuffers) {
  APV.VendorID = 7;
  // This name differs from the stored one for vendor 7 (Baltic Lumber), so any reload of this
  // buffer by the pick list would show up in the check further down.
  APV.VendorName = "kept";
  twkap::GlobalRequest = SelectRecord;
  d.onOpen("Select a Vendor", [](ui::Screen& s) {
    s.keys("?Browse:1", "B");
    ui::Browse& b = s.browse("?Browse:1");
    // The pick list has its name in cell 2, not 3 as on the vendor list.
    EXPECT_EQ(s.cell("?Browse:1", b.selected(), 2), "baker Bros") << "inactive vendors are listed too";
    s.press("?Select:2");
  });
  BrowseAPVendorAlias();
  EXPECT_EQ(twkap::GlobalResponse, RequestCompleted);
  EXPECT_EQ(APVA.VendorID, 5u);
  EXPECT_EQ(APVA.Contact.str(), "Pat O'Neil") << "the whole record";
  EXPECT_EQ(APV.VendorName.str(), "kept");

  // closed without a choice: in select mode the answer is cancelled and the alias keeps its vendor;
  // opened only to look, Close answers completed
  for (int mode : {int(SelectRecord), 0}) {
    twkap::GlobalRequest = mode;
    d.onOpen("Select a Vendor", [](ui::Screen& s) { s.press("?Close"); });
    BrowseAPVendorAlias();
    EXPECT_EQ(twkap::GlobalResponse, mode == SelectRecord ? RequestCancelled : RequestCompleted) << "mode " << mode;
    EXPECT_EQ(APVA.VendorID, 5u) << "mode " << mode;
  }

  // the lookup opens on the vendor in the buffer
  twkap::GlobalRequest = SelectRecord;
  // The buffer still holds number 7 from the top of the test, since the pick list answered in the
  // alias only.
  d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    EXPECT_EQ(s.cell("?Browse:1", b.selected(), 3), "Baltic Lumber");
    s.press("?Select");
  });
  BrowseAPVendor();
  EXPECT_EQ(twkap::GlobalResponse, RequestCompleted);
  EXPECT_EQ(APV.VendorID, 7u);
}

TEST_F(VendorListStore, AddLeavesAVendorNumberedZeroAlone) {
  put("APVendor", vendor(0, "Half Added"));
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    // The form opens from inside the list's handler, so its own handler must be queued before
    // Insert is pressed.
    d.onOpen("Adding a Vendor", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert:2");
    s.close();
  });
  BrowseAPVendor();
  EXPECT_EQ(storedVendor(0).VendorName.str(), "Half Added") << "nothing is deleted without a word";
  EXPECT_EQ(storedVendor(8).VendorName.str(), "zenith Tools");
}

TEST_F(VendorListStore, SendToWritesTextPdfAndClipboard) {
  const std::string text = (folder_ / "vendors.txt").string(), pdf = (folder_ / "vendors.pdf").string();
  rt::putIni(ini(), "Kelvro Tarnwick", "APVendors", "10");
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    // Answers are queued before the press that uses them: first the menu choice, then the file
    // name for the save prompt.
    d.answer("&Text File").answerFile(text);
    s.press("?SendTo");
    d.answer("P&DF File").answerFile(pdf);
    s.press("?SendTo");
    d.answer("&Clipboard");
    s.press("?SendTo");
    s.close();
  });
  BrowseAPVendor();
  auto lines = fileLines(text);
  ASSERT_EQ(lines.size(), 7u) << "the headers and the six active vendors";
  EXPECT_EQ(lines[0], "ID\tVendor Name\tAddress\tExternal ID\tBalance\tPhone\tContact\tEmail");
  // Vendor 2, the lower-case twin, is inactive, so number 3 comes first. External ID, balance and
  // phone are blank but keep their tabs, which holds contact and e-mail under their headers.
  EXPECT_EQ(lines[1], "3\tAcme Supply\t1 Main St\t\t\t\tPat O'Neil\tpat@example.com");
  // Clipboard lines end in a bare LF, unlike the file's CR LF.
  EXPECT_EQ(ui::clipboard().substr(0, lines[0].size() + 1), lines[0] + "\n");
  std::string shown = twk_test::pdfText(pdf);
  EXPECT_NE(shown.find("Accounts Payable Vendors"), std::string::npos);
  EXPECT_NE(shown.find("Cobalt Concrete"), std::string::npos);
  EXPECT_EQ(shown.find("baker Bros"), std::string::npos) << "inactive vendors were not shown";
}

// A tab inside a field would read as an extra column and a line feed as an extra row, so each
// becomes a space. 120 rows plus the header make 121 lines, enough to spill onto a second page.
TEST(SendTo, TextFieldsStayOneLineAndPagesAreNumbered) {
  suite::SendToWindowParametersType p;
  p.Header = "Vendors";
  p.Columns = {{"ID", 30, true}, {"Name", 100, false}};
  for (int i = 0; i < 120; ++i) p.Q.push_back({std::to_string(i), "Name\twith tab\nand line " + std::to_string(i)});
  auto lines = suite::sendToLines(p);
  ASSERT_EQ(lines.size(), 121u);
  EXPECT_EQ(lines[1], "0\tName with tab and line 0");
  auto pages = suite::sendToPages(p);
  ASSERT_GE(pages.size(), 2u);
  const std::string pdf = std::filesystem::temp_directory_path() / ("twk-sendto-" + std::to_string(::getpid()) + ".pdf");
  // No driver stands by here to answer a file prompt, so the name goes in with the parameters.
  p.FileName = pdf;
  p.SendToWhat = suite::SendToPdf;
  EXPECT_EQ(suite::SENDTO_WINDOW(p), suite::SendToPdf);
  std::string shown = twk_test::pdfText(pdf);
  EXPECT_NE(shown.find("Page 1 of " + std::to_string(pages.size())), std::string::npos);
  EXPECT_NE(shown.find("and line 119"), std::string::npos);
  std::filesystem::remove(pdf);
}

TEST_F(VendorListStore, EnvelopeCarriesBothAddresses) {
  const std::string pdf = (folder_ / "envelope.pdf").string();
  ASSERT_TRUE(suite::BROWSEENVELOPE({{"Tarnwick Builders", "40 Quarry Lane", "", "Ashford, VT 05001"}},
                                    {{"Cobalt Concrete", "1 Main St", "Ashford"}}, pdf));
  std::string shown = twk_test::pdfText(pdf);
  for (const char* s : {"Tarnwick Builders", "40 Quarry Lane", "Ashford, VT 05001", "Cobalt Concrete", "1 Main St"})
    EXPECT_NE(shown.find(s), std::string::npos) << s;

  // from the list: the preview of the highlighted vendor; closing leaves the filter blank
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    // Row 5 by name is Cobalt Concrete, vendor 1, which is the number expected in the filter.
    s.select("?Browse:1", 5);
    d.answer("Close");
    s.press("?PrintEnvelope");
    EXPECT_EQ(ReportFilter.str(), "APVendor  1");
    s.close();
  });
  BrowseAPVendor();
  EXPECT_EQ(ReportFilter.str(), "");
  bool previewed = false;
  for (const auto& m : d.shown()) previewed = previewed || m == "message|Preview|1 pages";
  EXPECT_TRUE(previewed);
}

TEST(EmailRequest, RecipientOfTheRequestText) {
  struct Case {
    const char* request;
    const char* address;
    const char* name;
  };
  for (const Case& c : {Case{"Email to Pat O'Neil <pat@example.com>", "pat@example.com", "Pat O'Neil"},
                        Case{"Email to pat@example.com", "pat@example.com", ""},
                        Case{"Email to A <b> <c@d.e>", "c@d.e", "A <b>"}, Case{"APVendor  1", "", ""}}) {
    auto r = suite::parseEmailRequest(c.request);
    EXPECT_EQ(r.address, c.address) << c.request;
    EXPECT_EQ(r.name, c.name) << c.request;
  }
}

TEST_F(VendorListStore, InternalMailIsStoredForTheUser) {
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    d.answer("&Internal");
    d.onOpen("Send an Email Message", [](ui::Screen& m) {
      EXPECT_EQ(m.text("?To"), "pat@example.com");
      // Typing replaces the vendor's address with a user ID in lower case; the message is then
      // found under "XYZ".
      m.type("?To", "xyz").type("?Subject", "Lien waivers").type("?Body", "Please call Acme.");
      m.press("?Send");
    });
    s.press("?SendEmail");
    s.close();
  });
  BrowseAPVendor();
  auto mail = suite::internalMail("XYZ");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].FromUser.str(), "ABC");
  EXPECT_EQ(mail[0].Subject.str(), "Lien waivers");
  EXPECT_EQ(mail[0].Body.str(), "Please call Acme.");
  EXPECT_TRUE(suite::internalMail("ABC").empty());
}

TEST_F(VendorListStore, OutsideMailGoesToTheDesktopMailProgram) {
  std::vector<std::string> opened;
  suite::setUrlOpener([&](const std::string& u) { opened.push_back(u); return true; });
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    d.answer("&MS Outlook");
    s.press("?SendEmail");
    s.close();
  });
  BrowseAPVendor();
  // The @ is percent-encoded too, as %40.
  EXPECT_EQ(opened, (Names{"mailto:pat%40example.com"}));
}

TEST(Map, AddressIsEncodedIntoOneQuery) {
  // Letters, digits and - _ . ~ stay as they are. A space becomes %20 and a real plus %2B, so the
  // two cannot be confused.
  EXPECT_EQ(suite::percentEncode("a-b_c.d~e f&g=h#i?j/k+l%"), "a-b_c.d~e%20f%26g%3Dh%23i%3Fj%2Fk%2Bl%25");
  // Encoding works byte by byte: é is two bytes in UTF-8 and gives two escapes.
  EXPECT_EQ(suite::percentEncode("Café"), "Caf%C3%A9");
  // Blank parts are left out together with their comma, and state and ZIP are joined by a space.
  // When every part is blank, as in the last case, there is no URL at all.
  EXPECT_EQ(suite::mapUrl("12 Oak & Ash St", "", "Ashford", "VT", "05001"),
            "https://www.openstreetmap.org/search?query=12%20Oak%20%26%20Ash%20St%2C%20Ashford%2C%20VT%2005001");
  EXPECT_EQ(suite::mapUrl("", " ", "", "", ""), "");

  std::vector<std::string> opened;
  suite::setUrlOpener([&](const std::string& u) { opened.push_back(u); return true; });
  EXPECT_TRUE(suite::OPENMAP("1 Main St", "Suite #4", "Ashford", "VT", "05001"));
  // Other schemes, and a raw space or quote, are refused before the opener is called, which is why
  // only the map's URL is recorded.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a.b/x y", "https://a.b/\"x"})
    EXPECT_FALSE(suite::openUrl(bad)) << bad;
  // Cleared by hand because this test has no fixture; it also lets the next call reach the desktop
  // route.
  suite::setUrlOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://www.openstreetmap.org/search?query=1%20Main%20St%2C%20Suite%20%234%2C%20Ashford%2C%20VT%2005001");

  // without an opener of its own, the URL goes to the desktop (the test driver records it)
  ui::Driver d;
  EXPECT_TRUE(suite::openUrl("https://example.com/?q=%3Cb%3E"));
  EXPECT_EQ(d.openedUrls(), std::vector<std::string>{"https://example.com/?q=%3Cb%3E"});
}

}  // namespace
