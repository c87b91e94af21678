// The user-designed check form: printed from a run's print records on the company's form, one page
// per check, and its designer reached from the module's menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

#include "command.h"
#include "db/file.h"
#include "designer/editor.h"
#include "designer/form.h"
#include "pdf/document.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_fields.h"
#include "twkap/check_layouts/windows/layout_frame.h"
#include "twkap/check_layouts/windows/user_form.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace {

namespace fs = std::filesystem;
using namespace twkap;
using namespace twkap::check_layouts;

const char* kForm = R"FORM(twkform 1
type "PrintAPCheckFM"
name "Company check"
paper width=8500 height=11000 orientation=portrait left=250 top=250 right=250 bottom=250
font face="Arial" size=10

band detail "Check" height=3500
  text x=0 y=0 w=3000 h=200 value="PAY TO THE ORDER OF"
  field x=0 y=300 w=4000 h=200 value="APCP:VendorPrintName"
  field x=5000 y=300 w=2000 h=200 value="APCP:TotalNetAmount" picture="@n$-15.2" align=right
  expression x=0 y=600 w=6000 h=200 value="'No. ' & CLIP(APCP:CheckNumber) & ' ' & UPPER(APV:City)"
  field x=0 y=900 w=4000 h=200 value="CompanyName"
end
)FORM";

// The pages printed since the last clear, as drawing records.
struct Seen {
  std::vector<report::Page> pages;
  Seen() {
    setPageObserver([this](const std::vector<std::string>& files) {
      for (const auto& f : files) pages.push_back(report::readPage(f));
    });
  }
  ~Seen() { setPageObserver({}); }
};

class UserCheckForm : public ::testing::Test {
 protected:
  void SetUp() override {
    declareDictionary();
    dir_ = fs::temp_directory_path() / ("twk-userform-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "Forms");
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    DataPath = dir_.string();
    IniPath = dir_.string();
    setCheckSetupRight([](const std::string& user) { return user != "CLK"; });
    UserID = "ADM";
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m.text);
      return m.defaultButton;
    });
    Local<SystemsRecord> sys("Systems");
    ASSERT_EQ(sys.acc.Insert(), db::Level::Benign);
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = 7;
    v.buf.VendorName = "ACME SUPPLY";
    v.buf.City = "Springfield";
    ASSERT_EQ(v.acc.Insert(), db::Level::Benign);
    run.CompanyName = "TARNWICK BUILDERS";
    run.CheckFormFile = "Check.twkform";
    for (int i = 1; i <= 3; ++i) {
      APCPrintRecord r;
      r.CheckNumber = "00100" + std::to_string(i);
      r.VendorNumber = i == 2 ? 7 : 99;  // vendor 99 is not on file: its fields print blank
      r.VendorPrintName = "Payee " + std::to_string(i);
      r.TotalNetAmount = rt::Decimal(i * 100);
      run.PrintRecords.push_back(r);
    }
  }
  void TearDown() override {
    setCheckSetupRight(nullptr);
    rt::setPresenter(previous_);
    db::Database::setCurrent(nullptr);
    db_.Close();
    fs::remove_all(dir_);
  }
  void writeForm(const std::string& text, const std::string& name = "Check.twkform") {
    std::ofstream(dir_ / "Forms" / name) << text;
  }
  checks::CheckLayoutResult print(const std::string& pdf) {
    return checks::runCheckLayout("PrintAPCheckFM", {run, checks::Output::PdfOnly, pdf});
  }

  fs::path dir_;
  db::Database db_;
  rt::Presenter previous_;
  std::vector<std::string> shown;
  checks::CheckRunState run;
};

TEST_F(UserCheckForm, PrintsOnePagePerPrintRecordInRecordOrder) {
  writeForm(kForm);
  const std::string pdf = (dir_ / "Checks.pdf").string();
  const checks::CheckLayoutResult r = print(pdf);
  ASSERT_TRUE(r.completed()) << r.problem;
  EXPECT_EQ(r.pages, 3);
  EXPECT_EQ(pdf::Document::open(pdf).pageCount(), 3);
  for (int page = 1; page <= 3; ++page) {
    const std::string text = twk_test::commandOutput("pdftotext -q -f " + std::to_string(page) + " -l " +
                                                     std::to_string(page) + " '" + pdf + "' -");
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text.find("Payee " + std::to_string(page)), std::string::npos) << text;
    EXPECT_NE(text.find("$" + std::to_string(page) + "00.00"), std::string::npos) << text;
    EXPECT_NE(text.find("TARNWICK BUILDERS"), std::string::npos) << text;
    EXPECT_EQ(text.find("SPRINGFIELD") != std::string::npos, page == 2) << text;  // the vendor joined by number
  }
}

TEST_F(UserCheckForm, AFormThatCannotBeUsedPrintsNothing) {
  const std::string pdf = (dir_ / "Checks.pdf").string();
  struct Case {
    std::string file, text, says;
  };
  const std::vector<Case> cases = {
      {"Check.twkform", "", "Sheetsmith filename: Check.twkform does not exist."},
      {"../outside.twkform", kForm, "not inside the company's form folder"},
      {"/etc/Check.twkform", kForm, "not inside the company's form folder"},
      {"", kForm, "No check form file is set for the company"},
      {"Check.twkform", "twkform 9\n", "version 9"},
      {"Check.twkform", std::string(kForm).replace(std::string(kForm).find("'No. '"), 6, "'No. ' &&"), "Line 11"},
      {"Check.twkform", std::string(kForm).replace(std::string(kForm).find("band detail"), 11, "band header"),
       "The form has no detail band, so it prints no checks."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.text.substr(0, 40));
    fs::remove(dir_ / "Forms" / "Check.twkform");
    if (!c.text.empty()) writeForm(c.text);
    std::ofstream(pdf) << "left from an earlier pass";
    run.CheckFormFile = c.file;
    const checks::CheckLayoutResult r = print(pdf);
    EXPECT_FALSE(r.completed());
    EXPECT_EQ(r.pages, 0);
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
    EXPECT_FALSE(fs::exists(pdf)) << "a stale pass PDF would be cut into checks";
  }
  // A form drawn for another report is refused as every designed report refuses one: told, nothing
  // printed, no second word from the run.
  writeForm(std::string(kForm).replace(std::string(kForm).find("PrintAPCheckFM"), 14, "PrintPOForm"));
  std::ofstream(pdf) << "left from an earlier pass";
  run.CheckFormFile = "Check.twkform";
  shown.clear();
  const checks::CheckLayoutResult r = print(pdf);
  EXPECT_FALSE(r.completed());
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(r.pages, 0);
  EXPECT_FALSE(fs::exists(pdf));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Check.twkform File contain report of type \"PrintPOForm\". Required report type: \"PrintAPCheckFM\"!");
}

TEST_F(UserCheckForm, APreviewedPassRunsThroughTheProgressWindowAndCancelWritesNoPdf) {
  writeForm(kForm);
  const std::string pdf = (dir_ / "Checks.pdf").string();
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "previewed");
    fs::remove(pdf);
    ui::Driver driver;
    bool progress = false;
    int previewed = 0;
    report::setPreviewHook([&](report::PreviewControl& p) {
      previewed = p.pageCount();
      p.press("Close");
    });
    if (cancel) driver.answer(std::string("&Yes"));  // "Are you sure you want to CANCEL this Report?"
    driver.onOpen("Generating Report", [&](ui::Screen& s) {
      progress = true;
      if (cancel) s.press("?PROGRESS:CANCEL");
    });
    const checks::CheckLayoutResult r = checks::runCheckLayout("PrintAPCheckFM", {run, checks::Output::Preview, pdf});
    report::setPreviewHook({});
    for (const auto& f : driver.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(progress);
    EXPECT_EQ(r.cancelled, cancel);
    if (cancel) {
      EXPECT_EQ(r.pages, 0);
      EXPECT_EQ(previewed, 0);
      EXPECT_FALSE(fs::exists(pdf));
      ASSERT_FALSE(driver.shown().empty());
      EXPECT_EQ(driver.shown()[0], "message|Question|Are you sure you want to CANCEL this Report?");
    } else {
      ASSERT_TRUE(r.completed()) << r.problem;
      EXPECT_EQ(previewed, 3);
      EXPECT_EQ(pdf::Document::open(pdf).pageCount(), 3);  // closed without printing: the pass PDF all the same
    }
  }
}

TEST_F(UserCheckForm, AFormThatFailsOnALaterCheckShowsNoWindowAndPrintsNothing) {
  // The width works out on the first two checks and is far too large on the third.
  std::string failing = kForm;
  failing.replace(failing.find("field x=0 y=900"), 0,
                  "expression x=0 y=1200 w=4000 h=200 value=\"LEFT('x', 524288 * (APCP:TotalNetAmount - 200))\"\n  ");
  writeForm(failing);
  const std::string pdf = (dir_ / "Checks.pdf").string();
  for (const checks::Output output : {checks::Output::Preview, checks::Output::Printer}) {
    SCOPED_TRACE(int(output));
    std::ofstream(pdf) << "left from an earlier pass";
    ui::Driver driver;
    bool window = false;
    bool previewed = false;
    driver.onOpen("Generating Report", [&](ui::Screen& s) { window = true; s.close(); });
    driver.onOpen("Printing Report", [&](ui::Screen& s) { window = true; s.close(); });
    report::setPreviewHook([&](report::PreviewControl& p) {
      previewed = true;
      p.press("Close");
    });
    const checks::CheckLayoutResult r = checks::runCheckLayout("PrintAPCheckFM", {run, output, pdf});
    report::setPreviewHook({});
    EXPECT_FALSE(r.completed());
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.pages, 0);
    EXPECT_NE(r.problem.find("cannot be worked out"), std::string::npos) << r.problem;
    EXPECT_FALSE(window);
    EXPECT_FALSE(previewed);
    EXPECT_FALSE(fs::exists(pdf));
  }
}

TEST_F(UserCheckForm, ACheckThatNeedsTwoPagesIsRefused) {
  std::string tall = kForm;
  tall.replace(tall.find("height=3500"), 11, "height=6000");
  writeForm(tall + "band detail \"Stub\" height=6000\nend\n");
  // the run's three checks, and one check alone: two pages for one check are refused as well
  const size_t counts[] = {3, 1};
  for (const size_t n : counts) {
    SCOPED_TRACE(n);
    run.PrintRecords.resize(n);
    const std::string pdf = (dir_ / "Checks.pdf").string();
    const checks::CheckLayoutResult r = print(pdf);
    EXPECT_FALSE(r.completed());
    EXPECT_NE(r.problem.find("more than one page"), std::string::npos) << r.problem;
    EXPECT_FALSE(fs::exists(pdf));
  }
}

TEST_F(UserCheckForm, DesignedFromTheMenuSavedAndPrinted) {
  std::function<void()> fromMenu;
  for (const ExportedProcedure& p : exportedProcedures())
    if (p.name == "DesignAPCheckForm" && p.group == "&Checks") fromMenu = p.run;
  ASSERT_TRUE(fromMenu);
  ui::Driver d;
  d.onOpen("Check Form Designer", [&](ui::Screen& s) {
    // a second request while the designer is open does nothing
    DesignAPCheckForm();
    EXPECT_EQ(ui::WindowManager::openWindows().size(), 1u);
    auto& ed = static_cast<designer::Editor&>(s.manager());
    const auto rows = s.rows("?Fields");
    EXPECT_EQ(rows.size(), 460u);
    int payee = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][2] == "APCP:VendorPrintName") payee = int(i) + 1;
    ASSERT_GT(payee, 0);
    s.press("?AddText");
    s.type("?Value", "PAY TO");
    s.select("?Fields", payee).press("?AddField");
    s.key("?Canvas", ui::DownKey).key("?Canvas", ui::RightKey);
    EXPECT_EQ(ed.form().bands[0].items[1].x, designer::kGrid);
    // the test print shows one page of a check of this thread's run
    d.answer("Close");
    s.press("?Preview");
    bool previewed = false;
    for (const std::string& m : d.shown()) previewed = previewed || m.find("Preview|1 pages") != std::string::npos;
    EXPECT_TRUE(previewed);
    s.press("?Save");
    s.save("check_designer.png");
    s.close();
  });
  fromMenu();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  ASSERT_TRUE(fs::exists(dir_ / "Forms" / "Check.twkform"));
  // the company's first saved check form became its check form file, which the check run reads
  Local<SystemsRecord> sys("Systems");
  sys.acc.SetFile();
  ASSERT_EQ(sys.acc.TryNext(), db::Level::Benign);
  EXPECT_EQ(sys.buf.CheckFormFile.str(), "Check.twkform");
  EXPECT_EQ(companyCheckForm(), "Check.twkform");
  run.CheckFormFile = sys.buf.CheckFormFile.str();
  const std::string pdf = (dir_ / "Checks.pdf").string();
  Seen seen;
  const checks::CheckLayoutResult r = print(pdf);
  ASSERT_TRUE(r.completed()) << r.problem;
  EXPECT_EQ(r.pages, 3);
  // a new form is drawn on letter paper: each check prints on a page of 8.5 by 11 inches
  ASSERT_EQ(seen.pages.size(), 3u);
  for (const report::Page& page : seen.pages) {
    EXPECT_EQ(page.width, 8500);
    EXPECT_EQ(page.height, 11000);
  }
  const std::string text = twk_test::pdfText(pdf);
  if (!text.empty()) {
    EXPECT_NE(text.find("PAY TO"), std::string::npos);
    EXPECT_NE(text.find("Payee 3"), std::string::npos);
  }
}

// The designer's test print shows the first check of this thread's run, as the run prints it, and
// prints it from the preview when asked; a form drawn for another report is test-printed all the
// same (only the check run refuses it), and a form named by its full path inside the form folder
// opens as its name there.
TEST_F(UserCheckForm, TheTestPrintShowsTheRunsFirstCheckAndPrintsItWhenAsked) {
  struct Case {
    const char* name;
    std::string form;
    std::string file;   // as the designer is given it
  } cases[] = {
      {"the company's form", kForm, "Check.twkform"},
      {"a form drawn for another report",
       std::string(kForm).replace(std::string(kForm).find("PrintAPCheckFM"), 14, "PrintPOForm"), "Check.twkform"},
      {"the form by its full path", kForm, (dir_ / "Forms" / "Check.twkform").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeForm(c.form);
    checks::CheckRun().PrintRecords = run.PrintRecords;
    checks::CheckRun().CompanyName = run.CompanyName;
    std::vector<std::string> texts;
    const std::string pdf = (dir_ / "TestPrint.pdf").string();
    fs::remove(pdf);
    report::setPreviewHook([&](report::PreviewControl& p) {
      texts = p.pageTexts();
      p.choosePrinter("PDF:" + pdf, 1);
      p.press("Print");
    });
    ui::Driver d;
    d.onOpen("Check Form Designer", [&](ui::Screen& s) {
      s.press("?Preview");
      s.close();
    });
    designCheckForm(c.file);
    report::setPreviewHook({});
    checks::CheckRun().PrintRecords.clear();
    checks::CheckRun().CompanyName.clear();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    std::string page;
    for (const std::string& t : texts) page += t + "\n";
    EXPECT_NE(page.find("Payee 1"), std::string::npos) << page;
    EXPECT_NE(page.find("$100.00"), std::string::npos) << page;
    EXPECT_EQ(page.find("Payee 3"), std::string::npos) << page;
    // printed from the preview when asked
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(pdf::Document::open(pdf).pageCount(), 1);
  }
}

// A saved form opened with the designer shows its band in the band list at once, and the MICR line
// placed from the field list prints in the MICR characters, wide enough for the whole line.
// A saved form becomes the company's check form file only where none is set yet (one set meanwhile at
// another station stays), and only for a user who may change the check setup, whatever window asks.
TEST_F(UserCheckForm, TheFirstSavedFormBecomesTheCompanysForAUserWithTheRight) {
  struct Case {
    const char* name;
    const char* user;
    const char* stored;   // the company's check form file before
    const char* saved;    // the form's name in the form folder
    bool adopted;
    const char* after;    // as the check run reads it
  } cases[] = {
      {"none set", "ADM", "", "New.twkform", true, "New.twkform"},
      {"a user without the right", "CLK", "", "New.twkform", false, ""},
      {"one set meanwhile stays", "ADM", "  Old.twkform", "New.twkform", true, "Old.twkform"},
      {"no name", "ADM", "", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Local<SystemsRecord> sys("Systems");
      sys.acc.SetFile();
      ASSERT_EQ(sys.acc.TryNext(), db::Level::Benign);
      sys.buf.CheckFormFile = c.stored;
      ASSERT_EQ(sys.acc.TryUpdate(), db::Level::Benign);
    }
    UserID = c.user;
    EXPECT_EQ(adoptCompanyCheckFormFile(c.saved), c.adopted);
    UserID = "ADM";
    std::string read;
    ASSERT_TRUE(readCompanyCheckFormFile(read));
    EXPECT_EQ(read, c.after);
  }
}

TEST_F(UserCheckForm, ReopenedFormShowsItsBandAndTheMicrLineTakesItsCharacters) {
  writeForm(std::string(kForm) + "band detail \"Stub\" height=3000\nend\n");
  ui::Driver d;
  d.onOpen("Check Form Designer", [&](ui::Screen& s) {
    auto& ed = static_cast<designer::Editor&>(s.manager());
    EXPECT_EQ(s.control("?Band").items(), (std::vector<std::string>{"Check", "Stub"}));
    EXPECT_EQ(s.control("?Band").choice(), 1);
    EXPECT_EQ(rt::clip(s.text("?Band")), "Check");
    const auto rows = s.rows("?Fields");
    int micr = 0, amount = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i][2] == "APCP:MICRLine") micr = int(i) + 1;
      if (rows[i][2] == "APCP:TotalNetAmount") amount = int(i) + 1;
    }
    ASSERT_GT(micr, 0);
    ASSERT_GT(amount, 0);
    s.select("?Fields", micr).press("?AddField");
    const designer::Item& line = ed.form().bands[0].items.back();
    EXPECT_EQ(line.value, "APCP:MICRLine");
    ASSERT_TRUE(line.font.has_value());
    EXPECT_EQ(line.font->face, "MICR");
    EXPECT_EQ(rt::clip(s.text("?Face")), "MICR");
    EXPECT_GE(line.width, 56 * 125) << "every position of the line up to the check number's symbol";
    // any other field takes the band's font
    s.select("?Fields", amount).press("?AddField");
    EXPECT_FALSE(ed.form().bands[0].items.back().font.has_value());
    EXPECT_EQ(rt::clip(s.text("?Face")), "Arial");
    s.press("?Save");
    s.close();
  });
  DesignAPCheckForm();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const designer::Form saved = designer::loadForm((dir_ / "Forms" / "Check.twkform").string());
  const designer::Item& line = saved.bands[0].items[saved.bands[0].items.size() - 2];
  ASSERT_TRUE(line.font.has_value());
  EXPECT_EQ(line.font->face, "MICR");
  // printed, the line is drawn in the MICR characters
  run.PrintRecords.resize(1);
  run.PrintRecords[0].MICRLine = "C001001C A123456780A 9876543C";
  const std::string pdf = (dir_ / "Checks.pdf").string();
  const checks::CheckLayoutResult r = print(pdf);
  ASSERT_TRUE(r.completed()) << r.problem;
  const std::string text = twk_test::pdfText(pdf);
  if (!text.empty()) {
    EXPECT_EQ(text.find("A123456780A"), std::string::npos) << "the MICR line is drawn, never written in Arial";
  }
}

// Gives every offered field of a record a value of its own: a text is "T" and the field's place
// in the list, cut to the field's length; a number or date grows with that place.
void fillOffered(const std::string& group, void* record) {
  const db::FileDef& def = db::dictionary().get(group);
  int k = 0;
  for (const OfferedField& f : checkFormFields()) {
    ++k;
    if (f.group != group) continue;
    const db::FieldDef* fd = fieldOfFile(def, f.name);
    ASSERT_NE(fd, nullptr) << f.name;
    char* p = static_cast<char*>(record) + fd->offset;
    const int small = k % 90 + 1;
    switch (fd->kind) {
      case db::Kind::String: fd->setText(p, ("T" + std::to_string(k)).substr(0, fd->size)); break;
      case db::Kind::Decimal: {
        __int128 scaled = small;
        for (int i = 0; i < fd->places; ++i) scaled *= 10;
        if (fd->places >= 2) {
          __int128 quarter = 25;
          for (int i = 2; i < fd->places; ++i) quarter *= 10;
          scaled += quarter;
        }
        fd->setDec(p, scaled);
        break;
      }
      case db::Kind::Byte: *reinterpret_cast<uint8_t*>(p) = uint8_t(small); break;
      case db::Kind::Short: *reinterpret_cast<int16_t*>(p) = int16_t(small); break;
      case db::Kind::UShort: *reinterpret_cast<uint16_t*>(p) = uint16_t(small); break;
      case db::Kind::Long:
      case db::Kind::ULong: *reinterpret_cast<int32_t*>(p) = small; break;
      case db::Kind::Date: *reinterpret_cast<int32_t*>(p) = 80000 + k; break;
      case db::Kind::Time: *reinterpret_cast<int32_t*>(p) = 360000 + k; break;
      case db::Kind::Real: *reinterpret_cast<double*>(p) = small + 0.5; break;
      case db::Kind::Opaque: break;
    }
  }
}

// Every field the form's field list offers prints its own value, in the field's picture, where the
// form puts it: the check's print record and the vendor, job and cost-code line read from the
// company's files by the check, and the company block of the run; the MICR line in the MICR
// characters, every other field as text.
TEST_F(UserCheckForm, EveryOfferedFieldPrintsItsValueInItsPicture) {
  APCPrintRecord check;
  APVendorRecord vendor;
  JCHeaderRecord job;
  JCCostRecord cost;
  fillOffered("APCPrint", &check);
  fillOffered("APVendor", &vendor);
  fillOffered("JCHeader", &job);
  fillOffered("JCCost", &cost);
  cost.RecordID = "C-77";
  check.VendorNumber = vendor.VendorID;
  check.JobID = job.JobID;
  check.JobRecordID = cost.RecordID;
  check.MICRLine = "C001234C A123456780A 9876543C";
  {
    Local<APVendorRecord> v("APVendor");
    v.buf = vendor;
    ASSERT_EQ(v.acc.Insert(), db::Level::Benign);
    Local<JCHeaderRecord> j("JCHeader");
    j.buf = job;
    ASSERT_EQ(j.acc.Insert(), db::Level::Benign);
    Local<JCCostRecord> c("JCCost");
    c.buf = cost;
    ASSERT_EQ(c.acc.Insert(), db::Level::Benign);
  }
  const std::string company[7] = {"Tarnwick Builders", "12 Quarry Road", "Suite 4", "Granite Falls", "MN", "56241", "555-0142"};
  for (int i = 0; i < 7; ++i) *std::array<std::string*, 7>{&run.CompanyName, &run.CompanyAddress1, &run.CompanyAddress2,
                                                          &run.CompanyCity, &run.CompanyState, &run.CompanyZipCode,
                                                          &run.CompanyPhone}[size_t(i)] = company[i];
  run.PrintRecords = {check};

  // What each name reads, from the records as they are on file.
  CheckFormData data;
  data.load(check, run);
  // the company block, each line under its own name
  const char* const companyNames[7] = {"CompanyName",  "CompanyAddress1", "CompanyAddress2", "CompanyCity",
                                       "CompanyState", "CompanyZipCode",  "CompanyPhone"};
  for (int i = 0; i < 7; ++i) {
    const rt::Binding* b = data.bindings().find(companyNames[i]);
    ASSERT_NE(b, nullptr) << companyNames[i];
    EXPECT_EQ(rt::clip(b->read().toText()), company[i]) << companyNames[i];
  }
  // every other name reads its own field of its own record: the check, and the vendor, job and
  // cost-code line the check names
  const std::map<std::string, const void*> records = {
      {"APCPrint", &check}, {"APVendor", &vendor}, {"JCHeader", &job}, {"JCCost", &cost}};
  for (const OfferedField& f : checkFormFields()) {
    const auto rec = records.find(f.group);
    if (rec == records.end()) continue;
    const db::FieldDef* fd = fieldOfFile(db::dictionary().get(f.group), f.name);
    ASSERT_NE(fd, nullptr) << f.name;
    const rt::Binding* b = data.bindings().find(f.name);
    ASSERT_NE(b, nullptr) << f.name;
    EXPECT_EQ(b->read().toText(), readFieldValue(*fd, rec->second).toText()) << f.name;
  }
  // One page holds the print record's fields, another form every other field, three columns of
  // fields as the designer places a field taken from its list (its picture, its own font if any).
  const designer::FieldList& list = checkFormFieldList();
  std::vector<designer::Form> forms(2);
  for (const designer::Field& f : list.fields) {
    designer::Form& form = forms[f.group == "APCPrint" ? 0 : 1];
    if (form.bands.empty()) {
      form.reportType = kCheckFormReport;
      form.name = "Every field";
      form.paper.width = 8500;
      form.paper.height = 11000;
      form.paper.left = form.paper.top = form.paper.right = form.paper.bottom = 250;
      form.font = designer::Font{.face = "Arial", .size = 6};
      form.bands.push_back(designer::Band{designer::BandKind::Detail, "Check", 10400, std::nullopt, {}});
    }
    auto& items = form.bands[0].items;
    const int n = int(items.size());
    designer::Item it;
    it.kind = designer::ItemKind::Field;
    it.value = f.name;
    it.picture = f.picture;
    it.font = f.font;
    it.x = (n % 3) * 2700;
    it.y = (n / 3) * 115;
    it.width = 2600;
    it.height = 110;
    items.push_back(it);
  }
  Seen seen;
  for (const designer::Form& form : forms) {
    SCOPED_TRACE(form.bands[0].items.front().value);
    ASSERT_LE(form.bands[0].items.size(), 3u * 90u);
    writeForm(designer::writeForm(form));
    seen.pages.clear();
    const checks::CheckLayoutResult r = print((dir_ / "Checks.pdf").string());
    ASSERT_TRUE(r.completed()) << r.problem;
    ASSERT_EQ(seen.pages.size(), 1u);
    const report::Page& page = seen.pages[0];
    for (const designer::Item& it : form.bands[0].items) {
      const rt::Binding* b = data.bindings().find(it.value);
      ASSERT_NE(b, nullptr) << it.value;
      const std::string expected = rt::formatPicture(b->read().toText(), it.picture);
      EXPECT_NE(rt::clip(expected), "") << it.value << " reads blank in " << it.picture;
      const report::Record* drawn = nullptr;
      for (const report::Record& rec : page.records)
        if ((rec.kind == report::RecordKind::Text || rec.kind == report::RecordKind::Micr) && rec.x == 250 + it.x &&
            std::abs(rec.y - (250 + it.y)) < 40)
          drawn = &rec;
      ASSERT_NE(drawn, nullptr) << it.value << " printed nothing";
      EXPECT_EQ(drawn->text, expected) << it.value;
      EXPECT_EQ(drawn->kind == report::RecordKind::Micr, it.value == "APCP:MICRLine") << it.value;
    }
  }
}

TEST_F(UserCheckForm, OnlyAUserWithTheRightOpensTheDesigner) {
  ui::Driver d;
  bool opened = false;
  d.onOpen("Check Form Designer", [&](ui::Screen& s) {
    opened = true;
    s.close();
  });
  for (const char* user : {"CLK", "ADM"}) {
    SCOPED_TRACE(user);
    UserID = user;
    const size_t before = d.shown().size();
    opened = false;
    if (std::string(user) == "CLK") d.answer(1);
    DesignAPCheckForm();
    const bool denied = d.shown().size() > before && d.shown().back().find(kCheckSetupDenied) != std::string::npos;
    EXPECT_EQ(opened, std::string(user) == "ADM");
    EXPECT_EQ(denied, std::string(user) == "CLK");
  }
  setCheckSetupRight(nullptr);  // without a host nobody designs
  opened = false;
  d.answer(1);
  DesignAPCheckForm();
  EXPECT_FALSE(opened);
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
}

}  // namespace
