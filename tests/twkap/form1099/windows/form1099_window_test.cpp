// "1099 Printing Options" from the Reports menu over vendors paid by a real check run: the
// recalculation, tagging, the electronic filing file, the 1099-NEC forms to PDF, the history form's
// change note and the vendor form's 1099 preview with its hand allocation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "../../checks/fixture.h"
#include "payer_company.h"
#include "command.h"
#include "help_pages.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/form1099/page_file.h"
#include "twkap/form1099/windows/form1099_windows.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "suite/kits.h"
#include "ui/help.h"

namespace {

using namespace checks_test;
using namespace twkap;
namespace f1099 = twkap::form1099;

class Windows1099 : public form1099_test::PayerCompany {
 protected:
  // the vendor's amount paid in a year, added through the 1099 history form's save
  void paidInYear(uint32_t vendorId, int16_t year, const char* amount) {
    db::Buffer<APHistRecord> hist("APHist");
    db::Buffer<APVendorRecord> vendor("APVendor");
    hist.VendorID = vendorId;
    hist.Year = year;
    hist.Amount = *rt::Decimal::parse(amount);
    ASSERT_TRUE(placeVendor(vendor, vendorId));
    ASSERT_EQ(f1099::saveHistoryForm(hist, vendor, true, "", "ANN"), "");
  }
  // The vendor and its 2026 history read into the buffers the previews open on.
  static bool readVendorYear(uint32_t vendorId) {
    APV.clear();
    APV.VendorID = vendorId;
    APH.clear();
    APH.VendorID = vendorId;
    APH.Year = 2026;
    return db::Access<APVendorRecord>(APV).Fetch(APVendorRecord::KeyVendorID) == db::Level::Benign &&
           db::Access<APHistRecord>(APH).Fetch(APHistRecord::KeyVendorYear) == db::Level::Benign;
  }
  void SetUp() override {
    SetUpPayer();
    if (HasFatalFailure()) return;
    selected({.vendor = 1}, {{150000}});
    selected({.vendor = 2}, {{250000}});
    ASSERT_TRUE(checkRun().posted);
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    TagQue.free();
  }
  void TearDown() override {
    TagQue.free();
    CheckCompany::TearDown();
  }
  // "Electronic" of the options window: the filing file of the tagged vendors made into `name` in the
  // test's folder, and the window closed.
  void fileElectronically(ui::Driver& d, ui::Screen& s, const std::string& name) {
    d.onOpen("Electronic 1099", [&d, name, this](ui::Screen& e) {
      e.type("?TransmitterCode", "AB12C");
      e.type("?MOD:TargetFilename", name);
      e.type("?MOD:TargetFolder", dir_.string());
      d.onOpen("Generating 1099", [](ui::Screen&) {});
      d.answer(1);
      e.press("?Generate");
      e.press("?Cancel");
    });
    s.press("?Electronic");
  }
  static ExportedProcedure menuEntry() {
    for (const auto& p : exportedProcedures())
      if (p.group == "&Reports" && p.caption == "&1099 Forms") return p;
    ADD_FAILURE() << "1099 Forms is not on the Reports menu";
    return {};
  }
  bool showed(ui::Driver& d, const std::string& title) {
    for (const auto& m : d.shown())
      if (m.find("|" + title + "|") != std::string::npos) return true;
    return false;
  }
  // "Print" of the options window with every vendor tagged, paid and unpaid alike, and the final
  // return ticked: the 1099-NEC and the 1099-MISC forms, then their 1096 forms, each to a PDF file;
  // answers the three files.
  std::vector<std::string> formSet(const std::function<void(ui::Screen&)>& more = {}) {
    std::vector<std::string> pdfs;
    ui::Driver d;
    auto toPdf = [&](const char* name, bool loadMessage) {
      pdfs.push_back((dir_ / name).string());
      d.onOpen("Generating Report", [](ui::Screen&) {});
      if (loadMessage) d.answer(1);
      d.answer(std::string("Generate PDF File"));
      d.answerFile(pdfs.back());
      d.onOpen("Please Wait...", [](ui::Screen&) {});
      d.answer(std::string("&No"));
    };
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      s.press("?TagAll");
      s.choose("?Sheet", 2);
      s.check("?APL:PayStatusOpen", true);
      s.check("?APL:PayStatusReady", true);
      s.check("?APL:PayStatusPaid", true);
      s.check("?APL:DuplicateNumber", true);
      if (more) more(s);
      toPdf("nec.pdf", true);
      toPdf("misc.pdf", true);
      d.answer(1);   // load two 1096 forms
      toPdf("1096.pdf", false);
      s.press("?Print");
      EXPECT_TRUE(showed(d, "Load 1099-NEC Forms"));
      EXPECT_TRUE(showed(d, "Load 1099-Misc Forms"));
      EXPECT_TRUE(said(d, "The program will now print 1099-Misc forms for 1 vendor.|At two vendors per page, this will require 1 form."));
      EXPECT_TRUE(showed(d, "Load 1096 Forms"));
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    return pdfs;
  }
  // a message whose text ends with `text`
  bool said(ui::Driver& d, const std::string& text) {
    for (const auto& m : d.shown())
      if (m.size() >= text.size() && m.compare(m.size() - text.size(), text.size(), text) == 0) return true;
    return false;
  }
};

TEST_F(Windows1099, RecalculateTagFileAndPrintFromTheReportsMenu) {
  // hand entries that the recalculation must keep, and a wrong amount it must mend
  update<APHistRecord>("APHist", [](APHistRecord& h) { return h.VendorID == 1; }, [](APHistRecord& h) {
    h.Amount = rt::Decimal(1);
    h.Box4 = rt::Decimal(25);
  });
  const std::string file = (dir_ / "irs2026.txt").string();
  const std::string pdf = (dir_ / "nec.pdf").string();
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    for (const auto& problem : s.problems()) ADD_FAILURE() << "1099 Printing Options: " << problem;
    EXPECT_EQ(s.text("?MOD:Year"), "2026");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u) << "vendors 1 and 2 have 1099 types and 2026 rows";
    // Cancel to the question changes nothing
    d.answer(std::string("&Cancel"));
    s.press("?Recalc");
    EXPECT_FALSE(showed(d, "Process Complete"));
    EXPECT_EQ(s.rows("?Browse:1").at(0).at(4), "1.00") << "the amount as it was";
    // a user without the right to change vendors is refused, and told so, not told it is done
    const std::string user = UserID.str();
    UserID = "NOP";
    d.answer(std::string("&Proceed"));
    d.answer(1);
    s.press("?Recalc");
    UserID = user;
    EXPECT_TRUE(showed(d, "Recalculate Balances"));
    EXPECT_FALSE(showed(d, "Process Complete"));
    EXPECT_EQ(s.rows("?Browse:1").at(0).at(4), "1.00") << "the amount as it was";
    d.answer(std::string("&Proceed"));
    d.answer(1);
    s.press("?Recalc");
    EXPECT_TRUE(showed(d, "Process Complete"));
    auto rows = s.rows("?Browse:1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "Vendor 1");
    EXPECT_EQ(rows[0][3], "XX-XXX6789") << "the tax id is not shown in full";
    EXPECT_EQ(rows[0][4], "1,500.00");
    EXPECT_EQ(rows[0][5], "NEC");
    EXPECT_EQ(rows[1][4], "2,500.00");

    // printing wants tags
    d.answer(1);
    s.press("?Print");
    EXPECT_TRUE(showed(d, "No Vendors Tagged"));
    s.press("?TagAll");
    EXPECT_EQ(TagQue.records(), 2u);

    // the electronic file; a 1096 email typed without its contact name proposes the user, with the
    // user's own email
    s.type("?APL:LienUPFilename", "payables@quarry.example");
    std::string userEmail;
    for (const auto& u : all<UserFileRecord>("UserFile"))
      if (rt::clip(u.UserID.str()) == "ANN") userEmail = rt::clip(u.Email.str());
    d.onOpen("Electronic 1099", [&](ui::Screen& e) {
      for (const auto& problem : e.problems()) ADD_FAILURE() << "Electronic 1099: " << problem;
      EXPECT_EQ(e.text("?ContactName"), "Ann Baker");
      EXPECT_EQ(e.text("?ContactEmail"), userEmail);
      EXPECT_TRUE(e.hidden("?FileMade")) << "no file made yet";
      // the window says whose name it proposes, which is not the 1096's contact
      EXPECT_NE(e.text("?ContactFrom").find("the user signed on"), std::string::npos);
      EXPECT_EQ(e.text("?MOD:TargetFilename"), "irstax2026.txt");
      e.type("?TaxYear", "2025");
      EXPECT_EQ(e.text("?MOD:TargetFilename"), "irstax2025.txt") << "a new year proposes its file name";
      // Enter moves on to the next entry
      e.key("?TransmitterCode", ui::EnterKey);
      EXPECT_NE(e.manager().win.focused(), &e.control("?TransmitterCode"));
      // each run shows how far it is in "Generating 1099" ("% Complete"), which closes by itself
      auto generating = [&] { d.onOpen("Generating 1099", [](ui::Screen& g) { EXPECT_NE(g.text("?PercentText").find("% Complete"), std::string::npos); }); };
      generating();
      d.answer(1);
      e.press("?Generate");
      EXPECT_TRUE(showed(d, "Magnetic Media Reporting")) << "no code: refused with the reason";
      EXPECT_FALSE(std::filesystem::exists(dir_ / "irstax2025.txt"));
      // the folder chosen with the lookup button is the folder the file goes to
      d.answerFile((dir_ / "chosen").string());
      e.press("?LookupFolder");
      EXPECT_EQ(e.text("?MOD:TargetFolder"), (dir_ / "chosen").string());
      e.type("?TransmitterCode", "ab12c");
      e.type("?MOD:TargetFilename", "../irs.txt");
      generating();
      d.answer(1);
      e.press("?Generate");
      e.type("?MOD:TargetFilename", "irs2026.txt");
      e.type("?MOD:TargetFolder", dir_.string());
      generating();
      d.answer(1);
      e.press("?Generate");
      EXPECT_EQ(e.text("?TransmitterCode"), "AB12C");
      EXPECT_EQ(e.text("?TaxYear"), "2026") << "the file reports the options window's year";
      EXPECT_FALSE(e.hidden("?FileMade")) << "the window says the file is made";
      // the written file is handed over for reading, and the completion message says so
      EXPECT_EQ(d.openedDocuments(), std::vector<std::string>{file});
      const std::string done = d.shown().back();
      EXPECT_NE(done.find("|Magnetic Media Reporting|"), std::string::npos) << done;
      EXPECT_NE(done.find("The file is handed to the desktop's program for text files"), std::string::npos) << done;
      e.press("?Cancel");
    });
    s.press("?Electronic");
    // a user with a middle initial: the initial and its full stop between the names
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) { u.MiddleInitial = "Q"; });
    d.onOpen("Electronic 1099", [&](ui::Screen& e) {
      EXPECT_EQ(e.text("?ContactName"), "Ann Q. Baker");
      e.press("?Cancel");
    });
    s.press("?Electronic");
    // the longest name a user has is cut to the 40 characters the file's contact takes, a long email
    // to its 50
    const auto named = [this](const char* first, const char* last, const std::string& email) {
      update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; }, [&](UserFileRecord& u) {
        u.FirstName = first;
        u.LastName = last;
        u.Email = email;
      });
    };
    const std::string longEmail = "annabelle.marguerite.baker-fitzwilliamson@quarry.example";
    named("Annabelle Marguerite", "Baker Fitzwilliamson", longEmail);
    d.onOpen("Electronic 1099", [&](ui::Screen& e) {
      EXPECT_EQ(e.text("?ContactName"), "Annabelle Marguerite Q. Baker Fitzwillia");
      EXPECT_EQ(e.text("?ContactEmail"), longEmail.substr(0, 50));
      e.press("?Cancel");
    });
    s.press("?Electronic");
    named("Ann", "Baker", "ann@quarry.example");

    // the 1099-NEC forms on blank paper, to a PDF: vendor 1 alone tagged and no form type ticked,
    // Print ticks the form it needs, its 1099-NEC, and no other
    s.press("?UntagAll");
    s.select("?Browse:1", 1);
    s.press("?Tag");
    ASSERT_EQ(TagQue.records(), 1u);
    s.choose("?APL:Overpayments", 2);
    d.onOpen("Generating Report", [](ui::Screen&) {});
    d.answer(1);   // load blank paper
    d.answer(std::string("Generate PDF File"));
    d.answerFile(pdf);
    d.onOpen("Please Wait...", [](ui::Screen&) {});
    d.answer(std::string("&No"));
    s.press("?Print");
    EXPECT_FALSE(showed(d, "No Form Type Selected"));
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  // "4-up" is said with what a sheet holds: two vendors, each with Copy B and Copy 2
  bool load = false;
  for (const auto& m : d.shown())
    if (m.find("|Load Blank Paper|") != std::string::npos) {
      load = true;
      EXPECT_NE(m.find("will now print 4-up 1099-NEC forms for 1 vendor."), std::string::npos) << m;
      EXPECT_NE(m.find("Each vendor gets half a page: Copy B and Copy 2 side by side, two vendors a page"), std::string::npos) << m;
    }
  EXPECT_TRUE(load);

  auto h = all<APHistRecord>("APHist");
  for (const auto& r : h)
    if (r.VendorID == 1 && r.Year == 2026) {
      EXPECT_EQ(r.Amount.value(), rt::Decimal(1500));
      EXPECT_EQ(r.Box4.value(), rt::Decimal(25)) << "withholding entered by hand survives";
    }

  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  ASSERT_EQ(t.size(), 750u * 8) << "T, A B C (MISC), A B C (NEC), F";
  EXPECT_EQ(t.substr(27, 1), " ") << "a file of returns, not a test file";
  EXPECT_EQ(rt::clip(t.substr(303, 40)), "ANN BAKER") << "the contact the window proposed";
  EXPECT_EQ(rt::clip(t.substr(358, 50)), "ann@quarry.example") << "the contact's email";
  EXPECT_EQ(t.substr(750 + 25, 2), "A ");
  EXPECT_EQ(t.substr(750 + 27, 1), "C") << "box 10 of the 2020-on MISC is the attorney code";
  EXPECT_EQ(t.substr(3000 + 27, 2), "14") << "NEC declares the withholding it carries";

  const std::string printed = twk_test::pdfText(pdf);
  for (const char* want : {"Copy B For Recipient", "1099-NEC", "Vendor 1", "1,500.00", "25.00", "Quarry Road Builders"})
    EXPECT_NE(printed.find(want), std::string::npos) << want;
  EXPECT_EQ(printed.find("Vendor 2"), std::string::npos) << "the MISC vendor gets no NEC form";
  EXPECT_EQ(f1099::MOD().NecCount, 1);
  EXPECT_EQ(f1099::MOD().NecTotal, rt::Decimal(1500));

  APLimitsRecord o;
  ASSERT_EQ(f1099::fetchOptions(o), "");
  EXPECT_EQ(o.PayStatusOpen, 1) << "Close keeps the options: the 1099-NEC Print ticked";
  EXPECT_EQ(o.PayStatusReady, 0) << "no 1099-MISC ticked for the one NEC vendor";
  EXPECT_EQ(o.PayStatusAsOf, 0);
  EXPECT_EQ(o.Overpayments, 1);
}

// A payee abroad: the country typed on the vendor's form, beside its address, makes the vendor's
// B record in the filing file a foreign one, its place ending with the country.
TEST_F(Windows1099, TheCountryOnTheVendorsFormMakesAForeignPayeeInTheFilingFile) {
  IniPath = dir_.string();   // the form keeps its settings beside the company
  {
    ui::Driver d;
    APV.VendorID = 1;
    ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    GlobalRequest = ui::ChangeRecord;
    d.onOpen("Changing a Vendor", [](ui::Screen& f) {
      f.type("?APV:Country", "Canada");
      f.press("?OK");
    });
    UpdateAPVendor();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
  const std::string file = (dir_ / "abroad.txt").string();
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    fileElectronically(d, s, "abroad.txt");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  std::ifstream in(file, std::ios::binary);
  const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(t.size() % 750, 0u);
  int payees = 0;
  for (size_t at = 0; at < t.size(); at += 750) {
    const std::string r = t.substr(at, 750);
    if (r[0] != 'B') continue;
    ++payees;
    const std::string place = r.substr(447, 51);
    if (r.substr(287, 8) == "VENDOR 1") {
      EXPECT_EQ(r.substr(286, 1), "1") << "the foreign country indicator";
      EXPECT_NE(place.find(" CANADA"), std::string::npos) << place;
    } else {
      EXPECT_EQ(r.substr(286, 1), " ") << "a payee at home";
      EXPECT_EQ(place.find("CANADA"), std::string::npos) << place;
    }
  }
  EXPECT_EQ(payees, 2);
}

// Space tags a run of rows however long the list: on the last row in sight it tags the row and
// scrolls the list one row down, so that the next Space tags the next vendor, not the same one again;
// the file then reports the run.
TEST_F(Windows1099, SpaceTagsARunOfRowsPastTheRowsInSight) {
  for (uint32_t id = 11; id <= 40; ++id) {
    char name[16];
    std::snprintf(name, sizeof name, "Payee %02u", id - 10);
    ASSERT_TRUE(saveVendor(id, [&](APVendorRecord& v) {
      twk_test::payeeOf1099(v, 3, 1, "12-3456789");
      v.VendorName = name;
    }));
    paidInYear(id, 2026, "700.00");
  }
  const std::string file = (dir_ / "run.txt").string();
  std::string last, next;
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    const int inSight = int(s.rows("?Browse:1").size());
    ASSERT_LT(inSight, 32) << "more rows than the list shows";
    s.select("?Browse:1", inSight);
    last = s.cell("?Browse:1", inSight, 3);
    s.key("?Browse:1", ui::SpaceKey);
    next = s.cell("?Browse:1", s.browse("?Browse:1").selected(), 3);
    EXPECT_NE(next, last) << "the highlight is on the next vendor";
    s.key("?Browse:1", ui::SpaceKey);
    fileElectronically(d, s, "run.txt");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  std::ifstream in(file, std::ios::binary);
  const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> payees;
  for (size_t at = 0; at + 750 <= t.size(); at += 750)
    if (t[at] == 'B') payees.insert(rt::clip(t.substr(at + 287, 40)));
  EXPECT_EQ(payees, (std::set<std::string>{rt::upper(last), rt::upper(next)}));
}

// The form set: the 1099-NEC and the 2020 1099-MISC on pre-printed forms, then one 1096 for each.
TEST_F(Windows1099, FormSetPrintsEachTypeThenItsTransmittal) {
  update<APHistRecord>("APHist", [](APHistRecord& h) { return h.VendorID == 2; }, [](APHistRecord& h) { h.Box7 = rt::Decimal(1); });
  // where the 1096 prints: the height moves the whole form, the nudge its type marks alone
  const auto& page = f1099::pageFile("1096");
  const auto& band = *page.band("DetailBand");
  // a word of the first 1096 of the PDF where the field, moved `spaces` space lines down and by
  // `nudge` thousandths of an inch, prints it
  const auto near = [&](const std::string& pdf, int spaces, const char* field, int nudge) {
    const int down = spaces * page.band("Space")->height;
    const auto words = twk_test::pdfWords(pdf);
    const auto* i = band.item(field);
    return std::any_of(words.begin(), words.end(), [&](const twk_test::PdfWord& w) {
      return w.page == 1 && std::abs(w.x0 - (i->x + nudge) * 0.072) < 1 && std::abs(w.y0 - (i->y + down) * 0.072) < 1.5;
    });
  };
  // the company's first run, its options as the program makes them: the height "Normal", two space
  // lines down
  const std::vector<std::string> first = formSet();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(near(first[2], 2, "SYS:FedTaxID", 0)) << "a new company's 1096 two space lines down";
  const std::vector<std::string> pdfs = formSet([](ui::Screen& s) {
    s.choose("?APL:NameTo", "Lower");   // the 1096 three space lines down
    s.type("?APL:RefFrom", "-2");       // its type marks two tenths of an inch to the left
  });
  ASSERT_EQ(pdfs.size(), 3u);
  const std::string nec = twk_test::pdfText(pdfs[0]), misc = twk_test::pdfText(pdfs[1]), t1096 = twk_test::pdfText(pdfs[2]);
  EXPECT_TRUE(near(pdfs[2], 3, "SYS:FedTaxID", 0)) << "the payer's id three space lines down";
  EXPECT_TRUE(near(pdfs[2], 3, "MiscPrinted", -200) || near(pdfs[2], 3, "NecPrinted", -200)) << "the type mark nudged";
  EXPECT_TRUE(near(pdfs[2], 3, "FinalReturn", 0)) << "the final return's mark stays";
  EXPECT_NE(nec.find("Vendor 1"), std::string::npos);
  EXPECT_NE(nec.find("12-3456789"), std::string::npos) << "the IRS copy carries the whole id unless masking is asked";
  EXPECT_NE(misc.find("Vendor 2"), std::string::npos);
  EXPECT_NE(misc.find("2,500.00"), std::string::npos) << "box 10, the attorney's proceeds";
  EXPECT_EQ(misc.find("Vendor 1"), std::string::npos);
  EXPECT_EQ(f1099::MOD().Form1096Set, "MN");
  for (const char* want : {"Quarry Road Builders", "1,500.00", "2,500.00", "98-7654321"})
    EXPECT_NE(t1096.find(want), std::string::npos) << want;
  // at the height every company starts with, "Normal", the 1096 prints two space lines down
  const std::vector<std::string> normal = formSet([](ui::Screen& s) { s.choose("?APL:NameTo", "Normal"); });
  ASSERT_EQ(normal.size(), 3u);
  EXPECT_TRUE(near(normal[2], 2, "SYS:FedTaxID", 0)) << "the payer's id two space lines down";
  // options that hold no 1096 height (as a record kept by an earlier version may) show and print "Normal"
  {
    APLimitsRecord o;
    int64_t row = 0, revision = 0;
    ASSERT_EQ(f1099::fetchOptions(o, &row, &revision), "");
    o.NameTo = "";
    ReadStamp read{row, revision};
    ASSERT_EQ(f1099::saveOptions(o, read, f1099::companyMinimum(), f1099::companyMinimum()), "");
  }
  const std::vector<std::string> unset = formSet([](ui::Screen& s) { EXPECT_EQ(s.text("?APL:NameTo"), "Normal"); });
  ASSERT_EQ(unset.size(), 3u);
  EXPECT_TRUE(near(unset[2], 2, "SYS:FedTaxID", 0)) << "no height kept: two space lines down";
  // "Mask Vendor Id" ticked (and the instructions not): the recipient's id masked on the form
  const std::vector<std::string> masked = formSet([](ui::Screen& s) {
    s.check("?APL:PayStatusUnposted", true);
    s.check("?APL:SelectedRef", false);
  });
  ASSERT_EQ(masked.size(), 3u);
  const std::string maskedNec = twk_test::pdfText(masked[0]);
  EXPECT_NE(maskedNec.find("XX-XXX6789"), std::string::npos) << maskedNec;
  EXPECT_EQ(maskedNec.find("12-3456789"), std::string::npos) << maskedNec;
}

// Box 4 of each 1096 is the federal income tax withheld on the forms of its type, typed on the
// vendors' previews (the 1099-NEC's box 4, the 1099-MISC's allocated by hand), and is no part of the
// total amount reported; the final return is marked when the options ask for it.
TEST_F(Windows1099, The1096CarriesTheWithholdingOfItsFormsApartFromTheTotal) {
  struct Typed {
    uint32_t vendor;
    void (*preview)();
    const char* title;
    std::vector<std::pair<const char*, const char*>> boxes;
  } typed[] = {
      {1, &Preview1099Nec, "Previewing 1099-NEC", {{"?APH:Box4", "150.00"}}},
      {2, &Preview1099Misc, "Previewing 1099-MISC", {{"?APH:Box10", "2000.00"}, {"?APH:Box4", "500.00"}}},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.title);
    ASSERT_TRUE(readVendorYear(t.vendor));
    ui::Driver d;
    d.onOpen(t.title, [&](ui::Screen& p) {
      if (t.vendor == 2) p.press("?ByHand");
      for (const auto& [box, amount] : t.boxes) p.type(box, amount);
      p.press("?OK");
    });
    GlobalRequest = ui::ChangeRecord;
    t.preview();
    EXPECT_EQ(GlobalResponse, ui::RequestCompleted);
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
  // the allocation by hand is the vendor's choice, kept when the vendor form that opened the
  // preview is saved
  ASSERT_EQ(APV.Print1099Box, f1099::kHandAllocated);
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) { v.Print1099Box = f1099::kHandAllocated; }));
  const std::vector<std::string> pdfs = formSet();
  ASSERT_EQ(pdfs.size(), 3u);
  EXPECT_EQ(f1099::MOD().NecWithheld, rt::Decimal::fromScaled(15000, 2));
  EXPECT_EQ(f1099::MOD().MiscWithheld, rt::Decimal::fromScaled(50000, 2));

  // where the form places them, in points: box 4 from 4,937 to 5,833 thousandths, the total from
  // 6,240 to 7,136, the final return's box at 6,479 near the top
  const auto words = twk_test::pdfWords(pdfs[2]);
  const auto at = [&](int page, const std::string& text, double from, double to) -> const twk_test::PdfWord* {
    for (const auto& w : words)
      if (w.page == page && w.text == text && w.x0 >= from * 0.072 - 1 && w.x1 <= to * 0.072 + 1) return &w;
    return nullptr;
  };
  struct Form {
    int page;
    const char *withheld, *total, *wrongTotal;
  } forms[] = {{1, "150.00", "1,500.00", "1,650.00"}, {2, "500.00", "2,000.00", "2,500.00"}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.page);
    const twk_test::PdfWord* box4 = at(f.page, f.withheld, 4937, 5833);
    const twk_test::PdfWord* total = at(f.page, f.total, 6240, 7136);
    ASSERT_NE(box4, nullptr) << "box 4";
    ASSERT_NE(total, nullptr) << "the total amount reported";
    EXPECT_LT(std::abs(box4->y1 - total->y1), 1.0) << "one line of the form";
    EXPECT_EQ(at(f.page, f.wrongTotal, 0, 8500), nullptr) << "the withholding stays out of the total";
    EXPECT_EQ(at(f.page, "0.00", 4937, 5833), nullptr) << "no fixed 0.00";
    const twk_test::PdfWord* final = at(f.page, "X", 6479, 6679);
    ASSERT_NE(final, nullptr) << "the final return";
    EXPECT_LT(final->y1, box4->y0) << "the final return's box is above the figures";
  }
  EXPECT_TRUE(twk_test::overprintedWords(words).empty());
}

// No tagged vendor reaches the minimum: the forms print nothing and the run says nothing (there is
// no limit to blame and the vendor file is not empty).
TEST_F(Windows1099, NoVendorReachingTheMinimumPrintsNothingAndSaysNothing) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MinimumAmount1099 = rt::Decimal(900'000); });
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    s.choose("?Sheet", 2);
    s.check("?APL:PayStatusOpen", true);
    s.check("?APL:PayStatusReady", true);
    s.check("?APL:DuplicateNumber", true);
    d.onOpen("Generating Report", [](ui::Screen&) {});   // the 1099-NEC
    d.onOpen("Generating Report", [](ui::Screen&) {});   // the 1099-MISC
    s.press("?Print");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  for (const auto& m : d.shown()) EXPECT_EQ(m.rfind("message|", 0), std::string::npos) << m;
  EXPECT_EQ(f1099::MOD().NecCount, 0);
  EXPECT_EQ(f1099::MOD().MiscCount, 0);
}

// The 1099-INT on blank paper: one self-mailer page a vendor with its instructions, then its 1096.
TEST_F(Windows1099, InterestFormsPrintAsSelfMailers) {
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) {
    v.Print1099 = 2;
    v.Print1099Box = 1;
    v.Address2 = "Suite 200";
  }));
  std::vector<std::string> pdfs;
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    s.choose("?APL:Overpayments", 2);
    s.choose("?Sheet", 2);
    s.check("?APL:PayStatusAsOf", true);
    s.check("?APL:PayStatusPaid", true);
    for (const char* name : {"int.pdf", "1096.pdf"}) {
      pdfs.push_back((dir_ / name).string());
      d.onOpen("Generating Report", [](ui::Screen&) {});
      d.answer(1);   // the load message
      d.answer(std::string("Generate PDF File"));
      d.answerFile(pdfs.back());
      d.onOpen("Please Wait...", [](ui::Screen&) {});
      d.answer(std::string("&No"));
    }
    s.press("?Print");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const std::string t = twk_test::pdfText(pdfs[0]);
  for (const char* want : {"1099-INT", "Interest Income", "Vendor 1", "1,500.00", "Instructions for Recipient"})
    EXPECT_NE(t.find(want), std::string::npos) << want;
  // the self-mailer goes out in a window envelope: the second street line stands between the
  // street and the city line
  std::map<std::string, double> tops;
  for (const auto& w : twk_test::pdfWords(pdfs[0]))
    if (w.page == 1 && (w.text == "Oak" || w.text == "Suite" || w.text == "Fresno,") && !tops.count(w.text)) tops[w.text] = w.y0;
  for (const char* word : {"Oak", "Suite", "Fresno,"}) ASSERT_TRUE(tops.count(word)) << word << "\n" << t;
  EXPECT_LT(tops["Oak"], tops["Suite"]);
  EXPECT_LT(tops["Suite"], tops["Fresno,"]);
  EXPECT_TRUE(said(d, "The program will now print 1099-Int Copy B forms for 1 vendor.|Please load the printer with blank paper for this operation"));
  EXPECT_EQ(f1099::MOD().Form1096Set, "I");
  EXPECT_EQ(f1099::MOD().IntCount, 1);
  EXPECT_NE(twk_test::pdfText(pdfs[1]).find("1,500.00"), std::string::npos);

  // every type ticked, an interest vendor and a nonemployee one tagged, no miscellaneous one: two
  // transmittals, one of each type printed
  ASSERT_TRUE(saveVendor(2, settings(3, 1, "123-45-6789")));
  std::vector<std::string> second;
  ui::Driver d2;
  d2.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    s.choose("?APL:Overpayments", 2);
    s.choose("?Sheet", 2);
    for (const char* box : {"?APL:PayStatusOpen", "?APL:PayStatusReady", "?APL:PayStatusAsOf", "?APL:PayStatusPaid"}) s.check(box, true);
    for (const char* name : {"nec2.pdf", "int2.pdf", "1096-2.pdf"}) {
      second.push_back((dir_ / name).string());
      d2.onOpen("Generating Report", [](ui::Screen&) {});
      if (second.size() == 2) d2.onOpen("Generating Report", [](ui::Screen&) {});   // the 1099-MISC run, which finds no form
      d2.answer(1);   // the load message
      d2.answer(std::string("Generate PDF File"));
      d2.answerFile(second.back());
      d2.onOpen("Please Wait...", [](ui::Screen&) {});
      d2.answer(std::string("&No"));
    }
    s.press("?Print");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d2.failures()) ADD_FAILURE() << f;
  EXPECT_TRUE(said(d2, "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments |and one for "
                       "total Interest payments.|Please load the printer with two 1096 forms."));
  EXPECT_EQ(f1099::MOD().Form1096Set, "IN");
  EXPECT_EQ(f1099::MOD().MiscCount, 0);
  const std::string transmittals = twk_test::pdfText(second[2]);
  for (const char* total : {"1,500.00", "2,500.00"}) EXPECT_NE(transmittals.find(total), std::string::npos) << total << "\n" << transmittals;
}

TEST_F(Windows1099, HistoryFormWritesTheVendorAndItsChangeNote) {
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.select("?Browse:1", 2);
    d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
      for (const auto& problem : f.problems()) ADD_FAILURE() << "history form: " << problem;
      EXPECT_TRUE(f.disabled("?APH:VendorID"));
      EXPECT_FALSE(f.hidden("?APV:Print1099Box")) << "a MISC vendor chooses its box";
      f.type("?APH:Amount", "2750.00");
      f.type("?APV:FederalID", "98-1112223");
      f.choose("?APV:Print1099", 4);
      EXPECT_TRUE(f.hidden("?APV:Print1099Box")) << "NEC has one box";
      f.press("?OK");
    });
    s.press("?Change");
    EXPECT_EQ(s.cell("?Browse:1", 2, 5), "2,750.00");
    EXPECT_EQ(s.cell("?Browse:1", 2, 6), "NEC");
    // a second row for the same vendor and year is refused
    d.onOpen("Adding a Vendor Record", [&](ui::Screen& f) {
      EXPECT_FALSE(f.hidden("?APV:Print1099Box")) << "a new row opens with its box entry shown";
      f.type("?APH:VendorID", "2");
      f.type("?APH:Amount", "10.00");
      d.answer(1);
      f.press("?OK");
      EXPECT_TRUE(showed(d, "Form APHist"));
      f.press("?Cancel");
    });
    s.press("?Insert");
    // a row added for another year writes no change note
    d.onOpen("Adding a Vendor Record", [&](ui::Screen& f) {
      f.type("?APH:VendorID", "1");
      f.type("?APH:Year", "2025");
      f.type("?APH:Amount", "10.00");
      f.press("?OK");
    });
    s.press("?Insert");
    // Alt+I adds as the Add button does
    d.onOpen("Adding a Vendor Record", [&](ui::Screen& f) { f.press("?Cancel"); });
    s.key("?Browse:1", ui::AltKey | ui::letterKey('I'));
    s.close();
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  std::string note;
  for (const auto& n : all<NotesRecord>("Notes"))
    if (n.VendorID == 2 && n.Note.str().find("Amount paid") != std::string::npos) note = n.Note.str();
  EXPECT_NE(note.find("The following 4 changes were made to this Vendor record:"), std::string::npos) << note;
  EXPECT_NE(note.find("> Amount paid in 2026 was changed from 2,500.00 to 2,750.00."), std::string::npos) << note;
  EXPECT_NE(note.find("> Federal ID was changed from '123-45-6789' to '98-1112223'."), std::string::npos) << note;
  EXPECT_NE(note.find("> 1099 Type switched to 1099-NEC"), std::string::npos) << note;
  EXPECT_NE(note.find("> 1099 Box changed from 10 to 1"), std::string::npos) << note;
  for (const auto& n : all<NotesRecord>("Notes")) {
    EXPECT_FALSE(n.VendorID == 1 && n.Note.str().find("Amount paid") != std::string::npos) << "no note for a row added: " << n.Note.str();
  }
  bool added = false;
  for (const auto& h : all<APHistRecord>("APHist")) added |= h.VendorID == 1 && h.Year == 2025 && h.Amount.value() == rt::Decimal(10);
  EXPECT_TRUE(added);
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 2) {
      EXPECT_EQ(rt::clip(v.FederalID.str()), "98-1112223") << "the federal id typed on the form is the vendor's";
      EXPECT_EQ(v.Print1099, 3);
      EXPECT_EQ(v.Print1099Box, 1);
    }
  int rows = 0;
  for (const auto& h : all<APHistRecord>("APHist")) rows += h.VendorID == 2 && h.Year == 2026;
  EXPECT_EQ(rows, 1);
}

// A row opened to look at: OK writes neither the row nor the vendor, whatever was clicked on it.
TEST_F(Windows1099, HistoryFormOpenedToLookAtWritesNothing) {
  APH.VendorID = 2;
  APH.Year = 2026;
  ASSERT_EQ(db::Access<APHistRecord>(APH).Fetch(APHistRecord::KeyVendorYear), db::Level::Benign);
  ui::Driver d;
  d.onOpen("Viewing a Vendor Record", [&](ui::Screen& f) {
    f.choose("?APV:Print1099", 3);   // 1099-INT
    f.press("?OK");
  });
  GlobalRequest = ui::ViewRecord;
  UpdateAPHist();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, ui::RequestCancelled);
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 2) {
      EXPECT_EQ(v.Print1099, 1);
      EXPECT_EQ(v.Print1099Box, 10);
    }
  for (const auto& n : all<NotesRecord>("Notes")) {
    EXPECT_FALSE(n.VendorID == 2 && n.Note.str().find("1099-INT") != std::string::npos) << n.Note.str();
  }

  // a request to delete the row is refused before any form opens
  ui::Driver del;
  del.answer(1);
  del.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
    ADD_FAILURE() << "a form opened for a delete";
    f.choose("?APV:Print1099", 3);   // 1099-INT
    f.press("?OK");
  });
  GlobalRequest = ui::DeleteRecord;
  UpdateAPHist();
  for (const auto& f : del.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, ui::RequestCancelled);
  bool refused = false;
  for (const auto& m : del.shown()) refused |= m.find("A 1099 history row is not deleted here.") != std::string::npos;
  EXPECT_TRUE(refused);
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 2) {
      EXPECT_EQ(v.Print1099, 1);
    }
  int rows = 0;
  for (const auto& h : all<APHistRecord>("APHist")) rows += h.VendorID == 2 && h.Year == 2026;
  EXPECT_EQ(rows, 1);
}

// The vendor of a new 1099 row, from the vendor lookup as the lookup button or a vendor not on file
// opens it: the vendor chosen there is the row's; the lookup closed without a choice keeps the vendor
// typed, whatever it highlighted.
TEST_F(Windows1099, TheHistoryFormsVendorIsTheOneChosenInTheLookup) {
  struct Case {
    const char* what;
    const char* typed;   // into the vendor entry first ("" nothing)
    bool button;         // the lookup button pressed (else the lookup opens for a vendor not on file)
    bool chosen;         // "Vendor 2" chosen in the lookup (else highlighted, and the lookup closed)
    uint32_t vendor;     // the row's vendor
    int year;
  } cases[] = {
      {"the lookup button, Vendor 2 chosen", "", true, true, 2, 2025},
      {"the lookup button, closed", "1", true, false, 1, 2024},
      {"a vendor not on file, Vendor 2 chosen", "77", false, true, 2, 2023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      d.onOpen("Adding a Vendor Record", [&](ui::Screen& f) {
        d.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) {
          const auto rows = l.rows("?Browse:1");
          for (size_t r = 0; r < rows.size(); ++r)
            if (std::find(rows[r].begin(), rows[r].end(), "Vendor 2") != rows[r].end()) l.select("?Browse:1", int(r + 1));
          if (c.chosen) l.press("?Select");
          else l.close();
        });
        if (*c.typed) f.type("?APH:VendorID", c.typed);
        if (c.button) f.press("?LookupVendor");
        EXPECT_EQ(f.text("?APH:VendorID"), std::to_string(c.vendor));
        EXPECT_EQ(f.text("?APV:VendorName"), "Vendor " + std::to_string(c.vendor));
        f.type("?APH:Year", std::to_string(c.year));
        f.type("?APH:Amount", "10.00");
        f.press("?OK");
      });
      s.press("?Insert");
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    std::vector<uint32_t> vendors;
    for (const auto& h : all<APHistRecord>("APHist"))
      if (h.Year == c.year) vendors.push_back(h.VendorID);
    EXPECT_EQ(vendors, std::vector<uint32_t>{c.vendor});
  }
}

// Adding or changing a vendor's 1099 row wants the right to change vendors: without it every way to
// the history form (Add, Change, the Insert key, Alt+I) says so and opens no form, and nothing is
// written.
TEST_F(Windows1099, AddAndChangeWantTheRightToChangeVendors) {
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.ChangeVendors = 0; });
  const auto before = all<APHistRecord>("APHist");
  struct Case {
    const char* what;
    std::function<void(ui::Screen&)> act;
  } cases[] = {
      {"Add", [](ui::Screen& s) { s.press("?Insert"); }},
      {"Change", [](ui::Screen& s) { s.press("?Change"); }},
      {"the Insert key", [](ui::Screen& s) { s.key("?Browse:1", ui::InsertKey); }},
      {"Alt+I", [](ui::Screen& s) { s.key("?Browse:1", ui::AltKey | ui::letterKey('I')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Driver d;
    bool formOpened = false;
    for (const char* form : {"Adding a Vendor Record", "Changing a Vendor Record"})
      d.onOpen(form, [&](ui::Screen& f) {
        formOpened = true;
        f.press("?Cancel");
      });
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      s.select("?Browse:1", 2);
      d.answer(1);
      c.act(s);
      EXPECT_TRUE(showed(d, "Access Denied"));
      EXPECT_TRUE(said(d, "This user is not allowed to make changes|to Vendor records."));
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_FALSE(formOpened) << "the history form opened for a user who may not change vendors";
  }
  const auto after = all<APHistRecord>("APHist");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].Amount.value(), before[i].Amount.value());
}

// The change note follows the company's option: never, always, or asked on every OK, where only Yes
// makes one.
TEST_F(Windows1099, TheChangeNoteFollowsTheCompanysOptionAndTheAnswer) {
  struct Case {
    const char* what;
    uint8_t option;
    const char* answer;   // to "Add Note?" ("" when not asked; "Enter": its default button, as Enter presses it)
    const char *amount, *shown;
    bool noted;
  } cases[] = {
      {"never", 0, "", "2600.00", "2,600.00", false},
      {"always", 1, "", "2700.00", "2,700.00", true},
      {"asked, Yes", 2, "&Yes", "2800.00", "2,800.00", true},
      {"asked, No", 2, "&No", "2900.00", "2,900.00", false},
      {"asked, Enter: Yes", 2, "Enter", "3000.00", "3,000.00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.VendorChangeNotes = c.option; });
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      s.select("?Browse:1", 2);
      d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
        f.type("?APH:Amount", c.amount);
        if (std::string(c.answer) == "Enter") d.answerEnter();
        else if (*c.answer) d.answer(std::string(c.answer));
        f.press("?OK");
      });
      s.press("?Change");
      s.close();
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(showed(d, "Add Note?"), *c.answer != 0);
    const std::string to = std::string(" to ") + c.shown + ".";
    bool noted = false;
    for (const auto& n : all<NotesRecord>("Notes")) noted |= n.VendorID == 2 && n.Note.str().find(to) != std::string::npos;
    EXPECT_EQ(noted, c.noted) << to;
  }
}

TEST_F(Windows1099, MiscPreviewAllocatesByHandOnlyWhenTheBoxesAddUp) {
  ASSERT_TRUE(readVendorYear(2));
  ui::Driver d;
  d.onOpen("Previewing 1099-MISC", [&](ui::Screen& p) {
    for (const auto& problem : p.problems()) ADD_FAILURE() << "preview: " << problem;
    EXPECT_EQ(p.text("?APH:Box10"), "2,500.00") << "box 10 holds the whole amount";
    EXPECT_EQ(p.text("?APH:Box1"), "0.00");
    EXPECT_TRUE(p.disabled("?APH:Box1")) << "boxes are typed only when allocating by hand";
    p.choose("?BoxList", "1");
    EXPECT_EQ(p.text("?APH:Box1"), "2,500.00");
    EXPECT_EQ(p.text("?APH:Box10"), "0.00");
    p.press("?ByHand");
    EXPECT_FALSE(p.disabled("?APH:Box1"));
    p.type("?APH:Box1", "2000.00");
    p.type("?APH:Box3", "500.01");
    d.answer(1);
    p.press("?OK");
    EXPECT_TRUE(showed(d, "Figure Mismatch"));
    EXPECT_TRUE(said(d, "Please make sure the total of all the boxes is equal|to the amount at the top of the window."));
    p.type("?APH:Box3", "500.00");
    // the two state lines: tax withheld, the state and its payer's number, the state income
    p.type("?APH:Box16a", "75.00");
    p.type("?APH:Box17a", "CA/123-4567");
    p.type("?APH:Box18a", "2000.00");
    p.type("?APH:Box16b", "5.00");
    p.type("?APH:Box17b", "NV/88");
    p.type("?APH:Box18b", "500.00");
    p.press("?OK");
  });
  GlobalRequest = ui::ChangeRecord;
  Preview1099Misc();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(APV.Print1099Box, f1099::kHandAllocated) << "the vendor form saves the hand allocation";
  for (const auto& h : all<APHistRecord>("APHist"))
    if (h.VendorID == 2 && h.Year == 2026) {
      EXPECT_EQ(h.Box1.value(), rt::Decimal(2000));
      EXPECT_EQ(h.Box3.value(), rt::Decimal(500));
      EXPECT_TRUE(h.Box10.isZero());
      EXPECT_EQ(h.Box16a.value(), rt::Decimal(75));
      EXPECT_EQ(rt::clip(h.Box17a.str()), "CA/123-4567");
      EXPECT_EQ(h.Box18a.value(), rt::Decimal(2000));
      EXPECT_EQ(h.Box16b.value(), rt::Decimal(5));
      EXPECT_EQ(rt::clip(h.Box17b.str()), "NV/88");
      EXPECT_EQ(h.Box18b.value(), rt::Decimal(500));
    }
}

// A vendor whose one box is chosen reports the year's amount in that box alone, wherever the amount
// shows: the preview, the printed form and its 1096 total, the filing file. Vendor 2's row keeps
// 2,000.00 and 500.00 in boxes 1 and 3 from an allocation by hand before its box went back to 10;
// vendor 1, an interest payee, reports in box 9.
TEST_F(Windows1099, TheChosenBoxAloneReportsTheYearsAmount) {
  ASSERT_TRUE(readVendorYear(2));
  ui::Driver hand;
  hand.onOpen("Previewing 1099-MISC", [&](ui::Screen& p) {
    p.press("?ByHand");
    p.type("?APH:Box10", "0.00");
    p.type("?APH:Box1", "2000.00");
    p.type("?APH:Box3", "500.00");
    p.press("?OK");
  });
  GlobalRequest = ui::ChangeRecord;
  Preview1099Misc();
  for (const auto& f : hand.failures()) ADD_FAILURE() << f;
  ASSERT_EQ(APV.Print1099Box, f1099::kHandAllocated);
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) { v.Print1099Box = 10; }));
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) { v.Print1099 = 2; v.Print1099Box = 9; }));
  {   // the options window's list shows each vendor's form and box
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      const auto rows = s.rows("?Browse:1");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0][5] + " " + rows[0][6], "INT 9");
      EXPECT_EQ(rows[1][5] + " " + rows[1][6], "MISC 10");
      s.close();
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }

  struct Case {
    uint32_t vendor;
    f1099::Form form;
    void (*preview)();
    const char* title;
    int box;               // the chosen box
    const char* amount;    // the year's amount as shown
    long long cents;
    std::vector<int> zero;   // boxes shown and reported as 0
  };
  const Case cases[] = {
      {2, f1099::Form::Misc, &Preview1099Misc, "Previewing 1099-MISC", 10, "2,500.00", 250000, {1, 3, 4}},
      {1, f1099::Form::Int, &Preview1099Int, "Previewing 1099-INT", 9, "1,500.00", 150000, {1, 4}},
  };
  APLimitsRecord options;
  ASSERT_EQ(f1099::fetchOptions(options), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(readVendorYear(c.vendor));
    ui::Driver d;
    d.onOpen(c.title, [&](ui::Screen& p) {
      EXPECT_EQ(p.text("?APH:Box" + std::to_string(c.box)), c.amount);
      for (int b : c.zero) EXPECT_EQ(p.text("?APH:Box" + std::to_string(b)), "0.00") << "box " << b;
      // to look at: nothing on it can be changed, the state boxes neither
      for (const auto& ctl : p.manager().win.controls()) {
        if (ctl->kind() == ui::Kind::Entry || ctl->kind() == ui::Kind::Text) {
          EXPECT_TRUE(ctl->isReadOnly()) << ctl->equate();
        }
        if (ctl->kind() == ui::Kind::Radio || ctl->kind() == ui::Kind::Check || ctl->kind() == ui::Kind::DropList) {
          EXPECT_TRUE(ctl->disabled()) << ctl->equate();
        }
      }
      p.press("?OK");
    });
    const auto vendorBefore = APV.rec();
    GlobalRequest = ui::ViewRecord;
    c.preview();
    EXPECT_EQ(APV.Print1099Box, vendorBefore.Print1099Box) << "OK on a form looked at takes nothing";
    EXPECT_EQ(GlobalResponse, ui::RequestCancelled);
    for (const auto& f : d.failures()) ADD_FAILURE() << f;

    const auto form = f1099::printedForm(c.form, c.vendor, 2026, options);
    ASSERT_TRUE(form);
    for (int b = 1; b <= 14; ++b)
      EXPECT_EQ(form->boxes.box[size_t(b)], b == c.box ? rt::Decimal::fromScaled(c.cents, 2) : rt::Decimal()) << "box " << b;
    EXPECT_EQ(form->total, rt::Decimal::fromScaled(c.cents, 2)) << "what the 1096 adds";
  }

  f1099::FilingRequest r;
  r.taxYear = 2026;
  r.controlCode = "12ab3";
  r.contactName = "Ann Baker";
  r.folder = dir_.string();
  r.fileName = "irs.txt";
  r.vendors = {1, 2};
  const auto filed = f1099::fileElectronically(r, rt::date(1, 20, 2027));
  ASSERT_TRUE(filed.written) << filed.problem;
  std::ifstream in(filed.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(text.size(), 750u * 8);
  const std::string slots = "123456789ABCDEFGHJ";
  const std::map<int, std::pair<char, long long>> bRecords = {{2, {'C', 250000}}, {5, {'9', 150000}}};   // MISC, then INT
  for (const auto& [record, amount] : bRecords) {
    const std::string b = text.substr(size_t(record) * 750, 750);
    ASSERT_EQ(b[0], 'B');
    for (size_t s = 0; s < slots.size(); ++s) {
      const long long want = slots[s] == amount.first ? amount.second : 0;
      EXPECT_EQ(std::stoll(b.substr(54 + s * 12, 12)), want) << "record " << record << " amount code " << slots[s];
    }
  }
}

// A printed form's recipient: its own name, or its business name with "dba" and its own name under
// it and the street and second address line joined on the next line; the state line joins the state
// and the payer's state number; the forms follow the vendor numbers or the names as the options ask.
TEST_F(Windows1099, TheRecipientLinesStateLineAndOrderOfPrintedForms) {
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) {
    v.VendorName = "Zephyr Steel";
    v.DBAName = "Zephyr Welding";
    v.Address2 = "Unit 9";
    v.Print1099 = 1;
    v.Print1099Box = 1;
  }));
  struct Case {
    const char* what;
    bool dba;
    const char *state, *stateId;
    const char *name, *recipientOne, *recipientTwo, *stateLine;
  } cases[] = {
      {"its own name", false, "CA", "123-4567", "Zephyr Steel", "1 Oak Rd", "Unit 9", "CA/123-4567"},
      {"a business name", true, "CA", "", "Zephyr Welding", "dba Zephyr Steel", "1 Oak Rd Unit 9", "CA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(saveVendor(1, [&](APVendorRecord& v) { v.DBA = c.dba ? 1 : 0; }));
    APLimitsRecord options;
    ASSERT_EQ(f1099::fetchOptions(options), "");
    options.ReportFormat = c.state;
    options.NameFrom = c.stateId;
    const auto form = f1099::printedForm(f1099::Form::Misc, 1, 2026, options);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, c.name);
    EXPECT_EQ(form->recipientOne, c.recipientOne);
    EXPECT_EQ(form->recipientTwo, c.recipientTwo);
    EXPECT_EQ(form->stateLine, c.stateLine);
  }
  const auto ids = [](const std::vector<f1099::Queued>& q) {
    std::vector<uint32_t> out;
    for (const auto& e : q) out.push_back(e.vendorId);
    return out;
  };
  EXPECT_EQ(ids(f1099::formQueue(f1099::Form::Misc, 2026, {2, 1}, "N")), (std::vector<uint32_t>{1, 2})) << "by number";
  EXPECT_EQ(ids(f1099::formQueue(f1099::Form::Misc, 2026, {2, 1}, "A")), (std::vector<uint32_t>{2, 1})) << "by name";
  // the options window lists the year's rows of the vendors with a 1099 type by name: not vendor 1's
  // row of another year, nor a row of vendor 3, who prints no 1099
  paidInYear(1, 2025, "700.00");
  paidInYear(3, 2026, "900.00");
  {
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      const auto rows = s.rows("?Browse:1");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0][1], "2");
      EXPECT_EQ(rows[0][4], "2,500.00");
      EXPECT_EQ(rows[1][1], "1");
      EXPECT_EQ(rows[1][4], "1,500.00");
      s.close();
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }

  // the payer's block: the street lines the company has, then its city line
  struct Payer {
    const char *a1, *a2;
    std::array<const char*, 3> lines;   // "city" stands for the city line
  } payers[] = {
      {"500 Main St", "Suite 2", {"500 Main St", "Suite 2", "city"}},
      {"500 Main St", "", {"500 Main St", "city", ""}},
      {"", "Suite 2", {"Suite 2", "city", ""}},
      {"", "", {"city", "", ""}},
  };
  for (const Payer& p : payers) {
    SCOPED_TRACE(std::string(p.a1) + "|" + p.a2);
    update<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [&](SystemsRecord& sys) {
      sys.Address1 = p.a1;
      sys.Address2 = p.a2;
      sys.City = "Sacramento";
      sys.State = "CA";
      sys.Zip = "95814";
    });
    APLimitsRecord options;
    ASSERT_EQ(f1099::fetchOptions(options), "");
    const auto form = f1099::printedForm(f1099::Form::Misc, 1, 2026, options);
    ASSERT_TRUE(form);
    const std::array<std::string, 3> shown{form->payerOne, form->payerTwo, form->payerThree};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shown[i], std::string(p.lines[i]) == "city" ? "Sacramento, CA 95814" : p.lines[i]) << i;
  }
}

// Each preview is drawn with its form's captions: the heading, the numbers' and the city line's
// captions, and the boxes of the paper form it does not fill; nothing is cut. The boxes the year's
// amount may be put in are those of the form and year (the 1099-NEC, whose box 1 takes it all,
// offers neither a box, nor the amount, nor an allocation by hand); box 7 of the 1099-INT takes the
// country's name; the state boxes carry their form's numbers (the 1099-INT has none).
TEST_F(Windows1099, PreviewsCarryTheCaptionsOfTheirForm) {
  ASSERT_TRUE(readVendorYear(2));
  struct Case {
    const char* title;
    void (*open)();
    const char* heading;
    const char* tin;
    const char* city;
    std::vector<const char*> bare;
    const char* amountBox;   // vendor 2's year's amount (its box 10) shows there
    int year;
    bool boxThree;   // the form of the year has an entry for box 3
    std::vector<std::string> offered;   // the box list's boxes; none: no list, amount or allocation
    const char* box7;                   // the control of box 7, if any
    std::vector<std::string> state;     // the captions of the state boxes, if any
    const char* help;                   // the place of its help topic
  };
  const std::vector<std::string> necState = {"5 State tax withheld", "6 State/Payer's state no.", "7 State income"};
  const std::vector<std::string> miscState = {"16 State tax withheld", "17 State/Payer's state no.", "18 State income"};
  const std::vector<std::string> miscBoxes = {"1", "2", "3", "4", "5", "6", "8", "9", "10", "12", "14"};
  const std::vector<std::string> miscBoxesTo2024 = {"1", "2", "3", "4", "5", "6", "8", "9", "10", "12", "13", "14"};
  const Case cases[] = {
      // from 2025 the 1099-NEC's box 3 takes excess golden parachute payments
      {"Previewing 1099-NEC", &Preview1099Nec, "Nonemployee Compensation", "RECIPIENT'S TIN",
       "City or town, state or province, country, and ZIP|or foreign postal code", {"2"}, "?APH:Box1", 2026, true, {}, nullptr, necState, "html/AP_1099_Forms.htm#preview_1099_nec"},
      {"Previewing 1099-NEC", &Preview1099Nec, "Nonemployee Compensation", "RECIPIENT'S TIN",
       "City or town, state or province, country, and ZIP|or foreign postal code", {"2"}, "?APH:Box1", 2025, true, {}, nullptr, necState, "html/AP_1099_Forms.htm#preview_1099_nec"},
      // before, its boxes 2 and 3 are the paper form's alone
      {"Previewing 1099-NEC", &Preview1099Nec, "Nonemployee Compensation", "RECIPIENT'S TIN",
       "City or town, state or province, country, and ZIP|or foreign postal code", {"2", "3"}, "?APH:Box1", 2024, false, {}, nullptr, necState, "html/AP_1099_Forms.htm#preview_1099_nec"},
      {"Previewing 1099-INT", &Preview1099Int, "Interest Income", "RECIPIENT'S|identification number", "City, state and ZIP code",
       {"Payer's RTN (optional)", "12 Tax-exempt bond CUSIP no.", "13 State", "14 State identification no."}, "?APH:Box10", 2026, true,
       {"1", "2", "3", "4", "5", "6", "8", "9", "10", "11"}, "?APH:Box7String", {}, "html/AP_Vendors.htm#ap_terms_and_misc_tab_preview_1099_form_button"},
      {"Previewing 1099-MISC", &Preview1099Misc, "Miscellaneous Income", "RECIPIENT'S|identification number", "City, state and ZIP code",
       {"11"}, "?APH:Box10", 2026, true, miscBoxes, "?APH:Box7", miscState, "html/AP_Vendors.htm#ap_terms_and_misc_tab_preview_1099_form_button"},
      // from 2025 the 1099-MISC's box 13 is on the 1099-NEC
      {"Previewing 1099-MISC", &Preview1099Misc, "Miscellaneous Income", "RECIPIENT'S|identification number", "City, state and ZIP code",
       {"11"}, "?APH:Box10", 2025, true, miscBoxes, "?APH:Box7", miscState, "html/AP_Vendors.htm#ap_terms_and_misc_tab_preview_1099_form_button"},
      {"Previewing 1099-MISC", &Preview1099Misc, "Miscellaneous Income", "RECIPIENT'S|identification number", "City, state and ZIP code",
       {"11"}, "?APH:Box10", 2024, true, miscBoxesTo2024, "?APH:Box7", miscState, "html/AP_Vendors.htm#ap_terms_and_misc_tab_preview_1099_form_button"},
  };
  twk_test::HelpPagesShown help;
  HelpName = dir_.string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ui::Driver d;
    d.onOpen(c.title, [&](ui::Screen& p) {
      for (const auto& problem : p.problems()) ADD_FAILURE() << "preview: " << problem;
      EXPECT_EQ(p.text("?Heading"), c.heading);
      EXPECT_EQ(p.text("?RecipientTinCaption"), c.tin);
      EXPECT_EQ(p.text("?CityCaption"), c.city);
      EXPECT_EQ(p.text("?AccountCaption"), "Account number (see instructions)");
      EXPECT_EQ(p.text("?FormName"), "Form  " + std::string(c.title).substr(11));
      for (size_t i = 0; i < c.bare.size(); ++i) EXPECT_EQ(p.text("?Bare" + std::to_string(i + 1)), c.bare[i]);
      EXPECT_EQ(p.manager().win.find("?Bare" + std::to_string(c.bare.size() + 1)), nullptr) << "no other box of the paper form";
      // the 1099-NEC reports the whole amount in its box 1 whatever box the vendor keeps
      EXPECT_EQ(p.text(c.amountBox), "2,500.00") << c.amountBox;
      EXPECT_EQ(p.manager().win.find("?APH:Box3") != nullptr, c.boxThree);
      auto& win = p.manager().win;
      for (const char* chosen : {"?BoxList", "?APH:Amount", "?LOC:CustomAllocation", "?ByHand"})
        EXPECT_EQ(win.find(chosen) != nullptr, !c.offered.empty()) << chosen;
      if (const auto* list = win.find("?BoxList")) {
        EXPECT_EQ(list->items(), c.offered);
      }
      for (const char* seven : {"?APH:Box7", "?APH:Box7String"})
        EXPECT_EQ(win.find(seven) != nullptr, c.box7 && std::string(c.box7) == seven) << seven;
      const char* const stateBoxes[] = {"?APH:Box16a", "?APH:Box17a", "?APH:Box18a"};
      for (size_t i = 0; i < 3; ++i) {
        const auto* box = win.find(stateBoxes[i]);
        EXPECT_EQ(box != nullptr, !c.state.empty()) << stateBoxes[i];
        if (box && !c.state.empty()) {
          EXPECT_EQ(box->promptText(), c.state[i]);
        }
      }
      p.press("?Help");
      EXPECT_NE(help.last().find(c.help), std::string::npos) << help.last();
      p.press("?Cancel");
    });
    APH.Year = int16_t(c.year);
    GlobalRequest = ui::ViewRecord;
    c.open();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
}

// Each preview names the payer and the vendor it was opened for, as the printed form does: the
// company's block and federal id, the vendor's taxpayer id, its name (its business name over "dba"
// and its own name), its street lines, its city line and its account number. Opened to look at, OK
// closes it and checks nothing, not even boxes allocated by hand that no longer add up.
TEST_F(Windows1099, EachPreviewNamesThePayerAndItsOwnVendor) {
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) {
    v.VendorName = "Baker; Ann";
    v.DBA = 1;
    v.DBAName = "Baker Masonry";
    v.Address2 = "Unit 4";
    v.City = "Modesto";
    v.CustomerAccount = "QRB-22";
    v.Print1099Box = f1099::kHandAllocated;
  }));
  // 500.00 short of the 2,500.00 paid
  update<APHistRecord>("APHist", [](const APHistRecord& h) { return h.VendorID == 2 && h.Year == 2026; }, [](APHistRecord& h) {
    h.Box10 = rt::Decimal();
    h.Box1 = rt::Decimal(2000);
  });
  struct Case {
    uint32_t vendor;
    void (*open)();
    const char* title;
    const char *tin, *name, *street, *city, *account;
  } cases[] = {
      {1, &Preview1099Nec, "Previewing 1099-NEC", "12-3456789", "Vendor 1|", "1 Oak Rd|", "Fresno, CA  93650", ""},
      {2, &Preview1099Misc, "Previewing 1099-MISC", "123-45-6789", "Baker Masonry|dba Ann Baker", "1 Oak Rd|Unit 4", "Modesto, CA  93650",
       "QRB-22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(readVendorYear(c.vendor));
    ui::Driver d;
    d.onOpen(c.title, [&](ui::Screen& p) {
      EXPECT_EQ(p.text("?Payer"), "Quarry Road Builders|500 Main St||Sacramento, CA  95814|916-555-0100");
      EXPECT_EQ(p.text("?PayerTin"), "98-7654321");
      EXPECT_EQ(p.text("?RecipientTin"), c.tin);
      EXPECT_EQ(p.text("?RecipientName"), c.name);
      EXPECT_EQ(p.text("?RecipientStreet"), c.street);
      EXPECT_EQ(p.text("?RecipientCity"), c.city);
      EXPECT_EQ(p.text("?Account"), c.account);
      EXPECT_EQ(p.text("?APH:Year"), "2026");
      p.press("?OK");
    });
    GlobalRequest = ui::ViewRecord;
    c.open();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(d.shown().empty()) << "OK on a form looked at says nothing: " << ::testing::PrintToString(d.shown());
    EXPECT_EQ(GlobalResponse, ui::RequestCancelled);
  }
}

// A preview changes a 1099 only for a user who may change vendors: another's OK says so under the
// form's name, saves nothing and leaves the preview open until cancelled. A preview is never opened
// to add or delete a 1099.
TEST_F(Windows1099, APreviewSavesOnlyWhatItsUserMayChange) {
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.ChangeVendors = 0; });
  const auto before = all<APHistRecord>("APHist");
  ASSERT_TRUE(readVendorYear(2));
  {
    ui::Driver d;
    d.onOpen("Previewing 1099-MISC", [&](ui::Screen& p) {
      p.choose("?BoxList", "1");
      d.answer(1);
      p.press("?OK");
      EXPECT_TRUE(p.open()) << "the preview stays open";
      p.press("?Cancel");
    });
    GlobalRequest = ui::ChangeRecord;
    Preview1099Misc();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(showed(d, "Form 1099-MISC"));
    EXPECT_TRUE(said(d, "This user is not allowed to make changes|to Vendor records."));
    EXPECT_EQ(GlobalResponse, ui::RequestCancelled);
  }
  for (const int request : {int(ui::InsertRecord), int(ui::DeleteRecord)}) {
    SCOPED_TRACE(request);
    ui::Driver d;
    d.answer(1);
    GlobalRequest = request;
    Preview1099Misc();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(said(d, "This form can only show or change a 1099; it cannot add or delete one."));
    EXPECT_TRUE(d.opened().empty()) << "no preview opens";
    EXPECT_EQ(GlobalResponse, ui::RequestCancelled);
  }
  const auto after = all<APHistRecord>("APHist");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Box1.value(), before[i].Box1.value()) << "box 1 of row " << i;
    EXPECT_EQ(after[i].Box10.value(), before[i].Box10.value()) << "box 10 of row " << i;
  }
}

// The options window's other buttons: the three alignment samples (the 1099-MISC one on the layout of
// the years up to 2019 whatever the year), the print button's right-click menu, and Send To with
// the list's title; and the company's currency token on the 1099 minimum.
TEST_F(Windows1099, AlignmentSamplesRightClickPrintAndSendTo) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.UseCurrencyToken = 1; });
  std::map<std::string, std::string> pdfs;
  const auto sent = dir_ / "amounts.txt";
  const auto sentPdf = dir_ / "amounts.pdf";
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?MinimumAmount1099"), "$600.00");
    s.choose("?APL:Overpayments", 2);   // blank paper: the samples carry the form's captions
    s.choose("?Sheet", 2);
    for (const char* form : {"NEC", "MISC", "INT"}) {
      pdfs[form] = (dir_ / (std::string(form) + ".pdf")).string();
      d.onOpen("Generating Report", [](ui::Screen&) {});
      d.answer(std::string("Generate PDF File"));
      d.answerFile(pdfs[form]);
      d.onOpen("Please Wait...", [](ui::Screen&) {});
      d.answer(std::string("&No"));
      s.press(std::string("?Align") + form);
    }
    EXPECT_EQ(f1099::MOD().AlignmentPrint, 0) << "a sample leaves the next run a real one";

    // right-click on Print: "Cancel" prints nothing; "Print Report Directly" asks for tags first
    // and leaves the preview on for the next run
    s.choose("?Sheet", 1);
    d.answerMenu(3);
    s.click("?Print", 2, 2, ui::MouseRight);
    d.answerMenu(2);
    d.answer(1);
    s.click("?Print", 2, 2, ui::MouseRight);
    EXPECT_TRUE(showed(d, "No Vendors Tagged"));
    EXPECT_EQ(GLO.PrintPreview, 1) << "printing directly holds for one run, even one that stopped";

    // Send To, from the button and from the list's pop-up menu
    d.answer(3);   // "&Text File"
    d.answerFile(sent.string());
    s.press("?SENDTO");
    d.answer(2);   // "P&DF File"
    d.answerFile(sentPdf.string());
    s.press("?SENDTO");
    d.answerMenu(1);
    d.answer(5);   // "Cancel"
    s.click("?Browse:1", 20, 12, ui::MouseRight);

    // the options saved at another station since this window read them: what the window holds is
    // not saved, and neither Print nor a sample prints on options it could not save
    {
      APLimitsRecord o;
      int64_t row = 0, revision = 0;
      ASSERT_EQ(f1099::fetchOptions(o, &row, &revision), "");
      ReadStamp read{row, revision};
      o.LienCPFilename = "Other Station";
      o.PayStatusOpen = 1;
      ASSERT_EQ(f1099::saveOptions(o, read, f1099::companyMinimum(), f1099::companyMinimum()), "");
    }
    const auto refusedLast = [&] { return !d.shown().empty() && d.shown().back().find("options were not saved") != std::string::npos; };
    s.press("?TagAll");
    d.answer(1);
    s.press("?Print");
    EXPECT_TRUE(refusedLast()) << d.shown().back();
    // (no form was ticked here: Print ticked the forms of the vendors tagged, the NEC and the MISC,
    // whose print heights it opened)
    EXPECT_FALSE(s.disabled("?APL:LabelFormat"));
    EXPECT_FALSE(s.disabled("?APL:JobFrom"));
    EXPECT_TRUE(s.disabled("?APL:JobTo"));
    d.answer(1);
    s.press("?AlignINT");
    EXPECT_TRUE(refusedLast()) << d.shown().back();
    s.close();
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  int popups = 0;
  for (const auto& m : d.shown()) popups += m.rfind("popup|", 0) == 0;
  EXPECT_GE(popups, 3);
  bool sendToOffered = false;
  for (const auto& m : d.shown()) sendToOffered |= m == "popup|-|SendTo";
  EXPECT_TRUE(sendToOffered);
  const std::string nec = twk_test::pdfText(pdfs["NEC"]), misc = twk_test::pdfText(pdfs["MISC"]), interest = twk_test::pdfText(pdfs["INT"]);
  for (const auto* t : {&nec, &misc, &interest}) EXPECT_NE(t->find("99-9999999"), std::string::npos) << "the sample payer id\n" << *t;
  EXPECT_NE(nec.find("1099-NEC"), std::string::npos);
  EXPECT_NE(misc.find("Gross proceeds to an attorney"), std::string::npos) << "the earlier MISC layout\n" << misc;
  EXPECT_NE(misc.find("99,999.99"), std::string::npos) << "its boxes: TheEarlierMiscLayoutFillsItsOwnBoxes\n" << misc;
  EXPECT_NE(interest.find("Interest Income"), std::string::npos);
  // the 1099-INT's box 7 is text: its sample names the foreign country; no other form has the box
  EXPECT_NE(interest.find("Foreign Country"), std::string::npos) << interest;
  for (const auto* t : {&nec, &misc}) EXPECT_EQ(t->find("Foreign Country"), std::string::npos) << *t;
  EXPECT_EQ(nec.find("Vendor 1"), std::string::npos) << "a sample names no vendor";
  std::ifstream in(sent);
  const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(lines.find("Vendor ID\tName\tFederal ID\tAmount\t1099 Type\tBox"), std::string::npos) << lines;
  EXPECT_NE(lines.find("Vendor 2"), std::string::npos) << lines;
  // the list sent to a PDF file: its page is headed with the list's tax year
  const std::string page = twk_test::pdfText(sentPdf.string());
  for (const char* want : {"1099 Amounts for Tax Year 2026", "Vendor 2", "2,500.00"})
    EXPECT_NE(page.find(want), std::string::npos) << want << "\n" << page;
}

// The 1099 minimum is the company's: the options write it only when the user changed it, and never
// over a minimum saved at another station since the window read it.
TEST_F(Windows1099, TheMinimumIsWrittenOnlyWhenChangedAndNeverOverAnotherStations) {
  struct Case {
    const char* name;
    const char* read;   // the minimum as the window read it
    const char* typed;  // as the user left it
    const char* since;  // as another station saved it meanwhile
    bool saved;
    const char* after;
  } cases[] = {
      {"changed here", "600.00", "650.00", "600.00", true, "650.00"},
      {"changed at another station only", "600.00", "600.00", "700.00", true, "700.00"},
      {"changed at both, differently", "600.00", "650.00", "700.00", false, "700.00"},
      {"changed at both, alike", "600.00", "700.00", "700.00", true, "700.00"},
  };
  const auto setMinimum = [this](const char* m) {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                          [m](SystemsRecord& s) { s.MinimumAmount1099 = *rt::Decimal::parse(m); });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setMinimum(c.read);
    APLimitsRecord o;
    int64_t row = 0, revision = 0;
    ASSERT_EQ(f1099::fetchOptions(o, &row, &revision), "");
    setMinimum(c.since);
    ReadStamp read{row, revision};
    const std::string told = f1099::saveOptions(o, read, *rt::Decimal::parse(c.typed), *rt::Decimal::parse(c.read));
    EXPECT_EQ(told.empty(), c.saved) << told;
    EXPECT_EQ(f1099::companyMinimum().toString(), rt::Decimal::parse(c.after)->toString());
  }
  // the same through the window's Close: a save made closes the window; a refused one keeps it open
  // with what was typed and says why
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", Close");
    setMinimum(c.read);
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      setMinimum(c.since);
      s.type("?MinimumAmount1099", c.typed);
      if (!c.saved) d.answer(1);
      s.press("?Close");
      EXPECT_EQ(s.open(), !c.saved);
      if (s.open()) {
        EXPECT_NE(s.text("?MinimumAmount1099").find(c.typed), std::string::npos) << s.text("?MinimumAmount1099");
        s.close();
      }
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(said(d, "were not saved; what you typed is still in the window.  Leave it with Esc and open it again to see the options as they are now."), !c.saved);
    EXPECT_EQ(f1099::companyMinimum().toString(), rt::Decimal::parse(c.after)->toString());
  }
}

// Pre-printed stock: the first form of a page follows 3 to 7 spacer lines (print height Highest to
// Lowest), the second 2 lines after the first form's 8, and the space between forms makes every
// form 20 thousandths of an inch taller a step.  The alignment sample puts two forms on a page.
TEST_F(Windows1099, PreprintedFormsSitWhereTheHeightAndTheSpaceBetweenPutThem) {
  struct Case {
    const char* form;
    const char* page;
    const char* height;
    int spacers;
    int space;
  } cases[] = {// heights and spaces other than a new company's ("Normal", 0): each is seen to reach its own form
               {"NEC", "1099nec", "Higher", 4, 2}, {"MISC", "1099misc", "Lowest", 7, 3}, {"INT", "1099int", "Highest", 3, -5}};
  const std::map<std::string, std::vector<const char*>> controls = {{"NEC", {"?APL:PayStatusOpen", "?APL:LabelFormat", "?APL:FPFrom"}},
                                                                    {"MISC", {"?APL:PayStatusReady", "?APL:JobFrom", "?APL:BarColor"}},
                                                                    {"INT", {"?APL:PayStatusAsOf", "?APL:JobTo", "?APL:RefTo"}}};
  std::map<std::string, std::string> pdfs;
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.choose("?Sheet", 2);
    s.choose("?APL:Overpayments", 1);   // pre-printed forms
    for (const Case& c : cases) {
      const auto& ctl = controls.at(c.form);   // the form's box, its print height, its space between forms
      s.check(ctl[0], true);
      s.choose(ctl[1], c.height);
      s.type(ctl[2], std::to_string(c.space));
      pdfs[c.form] = (dir_ / (std::string("pre-") + c.form + ".pdf")).string();
      d.onOpen("Generating Report", [](ui::Screen&) {});
      d.answer(std::string("Generate PDF File"));
      d.answerFile(pdfs[c.form]);
      d.onOpen("Please Wait...", [](ui::Screen&) {});
      d.answer(std::string("&No"));
      s.press(std::string("?Align") + c.form);
    }
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const double name = f1099::pageFile(c.page).band("DetailBand")->item("SYS:CompanyName")->y;
    const double band = 4560 + c.space * 20, line = 94;
    const double expected[] = {(c.spacers * line + name) * 0.072, (c.spacers * line + band + 8 * line + 2 * line + name) * 0.072};
    // the payer's name line of each form on the page ("Company Name" of the sample)
    const auto words = twk_test::pdfWords(pdfs[c.form]);
    std::vector<double> tops;
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i].page == 1 && words[i].text == "Company" && words[i + 1].text == "Name" && std::abs(words[i].y0 - words[i + 1].y0) < 1)
        tops.push_back(words[i].y0);
    ASSERT_EQ(tops.size(), 2u) << twk_test::pdfText(pdfs[c.form]);
    for (int f = 0; f < 2; ++f) EXPECT_NEAR(tops[size_t(f)], expected[f], 1.5) << "form " << f + 1;
  }
}

// Three 1099-NEC vendors on pre-printed stock, print height "Normal": page 1 holds the first two
// forms, the second after the first form's 8 spacer lines and 2 of its own; page 2 starts over, its
// one form where the first form of page 1 stands.  The recipient's name closes up onto the empty
// business-name line below it, and the street onto an empty second street line: the first vendor has
// a business name and one street line, the second no business name and two street lines.
TEST_F(Windows1099, AThirdPreprintedFormStartsTheNextPageAsTheFirstStartedItsPage) {
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) {
    v.VendorName = "Able Steel";
    v.DBA = 1;
    v.DBAName = "Able Welding";
    v.Address2 = "";
  }));
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) {
    v.VendorName = "Bravo Supply";
    v.DBA = 0;
    v.Address2 = "Unit 9";
  }));
  ASSERT_TRUE(saveVendor(2, settings(3, 1, "123-45-6789")));
  ASSERT_TRUE(saveVendor(3, settings(3, 1, "55-5555555")));
  paidInYear(3, 2026, "900.00");
  if (HasFatalFailure()) return;
  APLimitsRecord o;
  int64_t row = 0, revision = 0;
  ASSERT_EQ(f1099::fetchOptions(o, &row, &revision), "");
  o.PayStatusOpen = 1;   // the 1099-NEC alone, without its 1096
  o.PayStatusReady = o.PayStatusAsOf = o.PayStatusPaid = 0;
  o.Overpayments = 0;
  o.LabelFormat = "Normal";
  o.FPFrom = 0;
  ReadStamp read{row, revision};
  ASSERT_EQ(f1099::saveOptions(o, read, f1099::companyMinimum(), f1099::companyMinimum()), "");
  ReportFilter = std::to_string(o.LimitID);
  f1099::MOD().Year = 2026;
  f1099::MOD().AlignmentPrint = 0;
  TagQue.free();
  for (uint32_t id : {1u, 2u, 3u}) tagId(TagQue, id);
  const std::string pdf = (dir_ / "three.pdf").string();
  ui::Driver d;
  d.answer(1);   // load the forms
  d.onOpen("Generating Report", [](ui::Screen&) {});
  d.answer(std::string("Generate PDF File"));
  d.answerFile(pdf);
  d.onOpen("Please Wait...", [](ui::Screen&) {});
  d.answer(std::string("&No"));
  PRINT1099LASERVER();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_TRUE(said(d, "The program will now print 1099-NEC forms for 3 vendors.|At two vendors per page, this will require 2 forms."));
  // the payer's name line of each form, by page
  const std::string payer = rt::clip(readCompanySettings().CompanyName.str());
  const std::string first = payer.substr(0, payer.find(' '));
  ASSERT_FALSE(first.empty());
  const auto words = twk_test::pdfWords(pdf);
  std::map<int, std::vector<double>> tops;
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i].text == first && std::abs(words[i].x0 - 865 * 0.072) < 2) tops[words[i].page].push_back(words[i].y0);
  const double name = f1099::pageFile("1099nec").band("DetailBand")->item("SYS:CompanyName")->y, line = 94;
  const double formOne = (5 * line + name) * 0.072, formTwo = (5 * line + 4560 + 8 * line + 2 * line + name) * 0.072;
  ASSERT_EQ(tops[1].size(), 2u) << twk_test::pdfText(pdf);
  ASSERT_EQ(tops[2].size(), 1u) << twk_test::pdfText(pdf);
  EXPECT_NEAR(tops[1][0], formOne, 1.5);
  EXPECT_NEAR(tops[1][1], formTwo, 1.5);
  EXPECT_NEAR(tops[2][0], formOne, 1.5) << "the third form starts page 2 as the first started page 1";
  // the recipient's lines on page 1: a word's top, and where the band puts a field of each form
  const auto& band = *f1099::pageFile("1099nec").band("DetailBand");
  const double top[] = {5 * line, 5 * line + 4560 + 8 * line + 2 * line};
  const auto at = [&](int form, const char* field) { return (top[form] + band.item(field)->y) * 0.072; };
  const auto wordTops = [&](const std::string& text) {
    std::vector<double> out;
    for (const auto& w : words)
      if (w.page == 1 && w.text == text) out.push_back(w.y0);
    return out;
  };
  struct Line {
    const char* word;
    int form;
    const char* field;
  } lines[] = {{"Welding", 0, "APV:VendorName"}, {"dba", 0, "VendorDBA"}, {"Bravo", 1, "VendorDBA"}, {"Unit", 1, "APV:Address2"}};
  for (const Line& l : lines) {
    const auto found = wordTops(l.word);
    ASSERT_EQ(found.size(), 1u) << l.word << "\n" << twk_test::pdfText(pdf);
    EXPECT_NEAR(found[0], at(l.form, l.field), 1.5) << l.word;
  }
  const auto streets = wordTops("Oak");
  ASSERT_EQ(streets.size(), 2u) << twk_test::pdfText(pdf);
  EXPECT_NEAR(streets[0], at(0, "APV:Address2"), 1.5) << "a street alone closes up onto the second line's place";
  EXPECT_NEAR(streets[1], at(1, "APV:Address"), 1.5) << "a street with a second line keeps its own place";
}

// The 1099-MISC of the years up to 2019 has its own amount boxes, among them box 7 (nonemployee
// compensation) and box 13 (excess golden parachute payments).  The print run of a year up to 2019
// prints that layout: a vendor who chose box 7 or 13 gets the year's amount there and 0.00 in every
// other box, on the pre-printed form and on both blank-paper copies; its alignment sample fills every
// one of its boxes, for 2019 and for a year after it alike.
TEST_F(Windows1099, TheEarlierMiscLayoutFillsItsOwnBoxes) {
  paidInYear(2, 2019, "1234.56");
  if (HasFatalFailure()) return;
  const auto& page = f1099::pageFile("1099misc");
  struct Case {
    int year;
    bool sample;
    bool blank;
    int box;   // the vendor's box (0: the sample)
  } cases[] = {{2019, false, false, 7}, {2019, false, true, 13}, {2019, true, false, 0}, {2026, true, true, 0}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + (c.sample ? " sample" : " box " + std::to_string(c.box)) + (c.blank ? " blank paper" : " pre-printed"));
    if (!c.sample) {
      ASSERT_TRUE(saveVendor(2, settings(1, uint8_t(c.box), "123-45-6789")));
    }
    APLimitsRecord o;
    int64_t row = 0, revision = 0;
    ASSERT_EQ(f1099::fetchOptions(o, &row, &revision), "");
    o.PayStatusOpen = 0;    // the 1099-MISC alone, without its 1096
    o.PayStatusReady = 1;
    o.PayStatusAsOf = 0;
    o.PayStatusPaid = 0;
    o.PayStatusUnposted = 0;
    o.Overpayments = c.blank ? 1 : 0;
    o.SelectedRef = 0;
    ReadStamp read{row, revision};
    ASSERT_EQ(f1099::saveOptions(o, read, f1099::companyMinimum(), f1099::companyMinimum()), "");
    ReportFilter = std::to_string(o.LimitID);
    f1099::MOD().Year = int16_t(c.year);
    f1099::MOD().AlignmentPrint = c.sample ? 1 : 0;
    TagQue.free();
    tagId(TagQue, 2);
    const std::string pdf = (dir_ / ("earlier-" + std::to_string(++run) + ".pdf")).string();
    ui::Driver d;
    if (!c.sample) d.answer(1);   // load the forms
    d.onOpen("Generating Report", [](ui::Screen&) {});
    d.answer(std::string("Generate PDF File"));
    d.answerFile(pdf);
    d.onOpen("Please Wait...", [](ui::Screen&) {});
    d.answer(std::string("&No"));
    if (c.sample) Print1099MiscLaser();   // as the options window's alignment button
    else PRINT1099LASERVER();
    f1099::MOD().AlignmentPrint = 0;
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    if (!c.sample) {
      EXPECT_TRUE(showed(d, c.blank ? "Load Blank Paper" : "Load 1099-Misc Forms"));
    }

    // each copy's boxes placed from its recipient's id, on the first page
    const auto& band = *page.band(c.blank ? "PreformattedDetail" : "DetailBand");
    const std::string tin = c.sample ? "99-9999999" : "123-45-6789";
    const auto words = twk_test::pdfWords(pdf);
    for (const std::string& copy : c.blank ? std::vector<std::string>{"", ":2"} : std::vector<std::string>{""}) {
      const auto* id = band.item("APV:FederalID" + copy);
      ASSERT_TRUE(id);
      const twk_test::PdfWord* at = nullptr;
      for (const auto& w : words)
        if (w.page == 1 && w.text == tin && std::abs(w.x0 - id->x * 0.072) < 3 && !at) at = &w;
      ASSERT_TRUE(at) << "the recipient's id" << copy << "\n" << twk_test::pdfText(pdf);
      for (int box : {1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 14}) {
        const std::string shows = c.sample ? "99,999.99" : box == c.box ? "1,234.56" : "0.00";
        const auto* field = band.item("APH:Box" + std::to_string(box) + copy);
        ASSERT_TRUE(field);
        const double right = (field->x + field->width) * 0.072, top = at->y0 + (field->y - id->y) * 0.072;
        std::string found;
        for (const auto& w : words)
          if (w.page == 1 && std::abs(w.x1 - right) < 4 && std::abs(w.y0 - top) < 2) found = w.text;
        EXPECT_EQ(found, shows) << "box " << box << copy;
      }
    }
  }
}

// The alignment sample of a layout that serves many years fills the boxes the form has in the year
// it is printed for, and leaves the others empty: the 1099-MISC's box 11 from 2021 and its box 13
// before 2025, the 1099-NEC's box 3 from 2025.
TEST_F(Windows1099, ASampleFillsOnlyTheBoxesOfItsYear) {
  struct Case {
    const char* what;
    void (*report)();
    const char* page;
    int year;
    std::vector<int> filled, blank;
  } cases[] = {
      {"1099-MISC 2026", &Print1099Misc2020, "1099misc2020", 2026, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14}, {13}},
      {"1099-MISC 2020", &Print1099Misc2020, "1099misc2020", 2020, {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14}, {11}},
      {"1099-NEC 2024", &Print1099NEC, "1099nec", 2024, {1, 4}, {3}},
      {"1099-NEC 2025", &Print1099NEC, "1099nec", 2025, {1, 3, 4}, {}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APLimitsRecord o;
    int64_t row = 0, revision = 0;
    ASSERT_EQ(f1099::fetchOptions(o, &row, &revision), "");
    o.Overpayments = 0;   // pre-printed forms
    ReadStamp read{row, revision};
    ASSERT_EQ(f1099::saveOptions(o, read, f1099::companyMinimum(), f1099::companyMinimum()), "");
    ReportFilter = std::to_string(o.LimitID);
    f1099::MOD().Year = int16_t(c.year);
    f1099::MOD().AlignmentPrint = 1;   // as the options window's alignment button
    const std::string pdf = (dir_ / ("sample-" + std::to_string(++run) + ".pdf")).string();
    ui::Driver d;
    d.onOpen("Generating Report", [](ui::Screen&) {});
    d.answer(std::string("Generate PDF File"));
    d.answerFile(pdf);
    d.onOpen("Please Wait...", [](ui::Screen&) {});
    d.answer(std::string("&No"));
    c.report();
    f1099::MOD().AlignmentPrint = 0;
    for (const auto& f : d.failures()) ADD_FAILURE() << f;

    // each box placed from the recipient's id, on the first page
    const auto& band = *f1099::pageFile(c.page).band("DetailBand");
    const auto words = twk_test::pdfWords(pdf);
    const auto* id = band.item("APV:FederalID");
    ASSERT_TRUE(id);
    const twk_test::PdfWord* at = nullptr;
    for (const auto& w : words)
      if (w.page == 1 && w.text == "99-9999999" && std::abs(w.x0 - id->x * 0.072) < 3 && !at) at = &w;
    ASSERT_TRUE(at) << "the recipient's id\n" << twk_test::pdfText(pdf);
    const auto shown = [&](int box) {
      const auto* field = band.item("APH:Box" + std::to_string(box));
      if (!field) return std::string("(no field)");
      const double right = (field->x + field->width) * 0.072, top = at->y0 + (field->y - id->y) * 0.072;
      std::string found;
      for (const auto& w : words)
        if (w.page == 1 && std::abs(w.x1 - right) < 4 && std::abs(w.y0 - top) < 2) found = w.text;
      return found;
    };
    for (int box : c.filled) EXPECT_EQ(shown(box), "99,999.99") << "box " << box;
    for (int box : c.blank) {
      const std::string empty = shown(box);
      EXPECT_TRUE(empty == "" || empty == "0.00") << "box " << box << ": " << empty;
    }
  }
}

// "Recalculate Balances": proposes last year and answers the year and whether to go on; it
// changes no record.
TEST_F(Windows1099, RecalcYtdAnswersTheYearAndWhetherToGoOn) {
  const auto before = all<APHistRecord>("APHist").size();
  ui::Driver d;
  d.onOpen("Recalculate Balances", [&](ui::Screen& s) {
    for (const auto& problem : s.problems()) ADD_FAILURE() << "Recalculate Balances: " << problem;
    EXPECT_EQ(s.text("?RecalcYear"), "2025");
    s.type("?RecalcYear", "2024");
    s.press("?Proceed");
  });
  d.onOpen("Recalculate Balances", [&](ui::Screen& s) { s.press("?Cancel"); });
  bool exported = false;
  for (const auto& p : exportedProcedures())
    if (p.name == "RecalcYTD") {
      exported = true;
      p.run();
      EXPECT_EQ(f1099::MOD().RecalcYear, 2024);
      EXPECT_EQ(f1099::MOD().RecalcProceed, 1);
      p.run();
      EXPECT_EQ(f1099::MOD().RecalcProceed, 0);
    }
  EXPECT_TRUE(exported);
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(all<APHistRecord>("APHist").size(), before);
}

}  // namespace
