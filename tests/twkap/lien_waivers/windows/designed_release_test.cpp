// The user-designed lien release over a real check run's waivers: a release type set to a designed
// form prints the run's waivers on it through the form's filter, with the payee, the amount in
// words and the owner; a missing form or one drawn for another report prints nothing and says so;
// the designer opens for an administrator only.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "../fixture.h"
#include "command.h"
#include "designed_forms.h"
#include "designer/form.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/lien_waivers/designed_release.h"
#include "twkap/lien_waivers/windows/lien_windows.h"
#include "twkap/lien_waivers/windows/release_forms.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "smtp_responder.h"

namespace {

using namespace lien_test;
namespace lien = twkap::lien;
namespace fs = std::filesystem;

class DesignedRelease : public LienWaivers {
 protected:
  // customer 77, who pays on the designed release "Release.twkform" printing the payer's name and city
  void customerAndItsForm() {
    ARCustRecord c;
    c.CustomerID = 77;
    c.CustomerName = "Harbor View Partners";
    c.City = "Monterey";
    put("ARCust", c);
    designer::Form f;
    f.reportType = lien::kReleaseFormReport;
    f.name = "Customer release";
    f.bands.push_back(twk_test::fieldBand("Release", 1400, {"CompanyName", "CompanyCity", "APLW:JobID"}, 7000, 220, false));
    twk_test::saveCompanyForm(f, DataPath.str(), "Release.twkform");
  }
  void SetUp() override {
    LienWaivers::SetUp();
    vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
    selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
    ASSERT_TRUE(checkRun().posted);
    CompanyName = "Granite Builders Inc";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    // the conditional progress release on the designed form "Release.twkform"
    APLimitsRecord s;
    s.Report = lien::kSettingsFamily;
    s.PayStatusPaid = s.PayStatusAsOf = s.PayStatusReady = 1;
    s.PayStatusOpen = 3;
    s.LienCPFilename = "Release.twkform";
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    ASSERT_EQ(a.PrimeAutoInc(), db::Level::Benign);
    const uint32_t id = b.LimitID;
    b = s;
    b.LimitID = id;
    ASSERT_EQ(a.TryInsert(), db::Level::Benign);
    for (const auto& w : all<APLienRecord>("APLien")) request_.ids.push_back(w.RecordID);
    request_.runFilter = 1;
  }
  void TearDown() override {
    twkap::check_layouts::setCheckSetupRight(nullptr);
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    LienWaivers::TearDown();
  }
  void saveForm(const std::string& type, const std::string& filter) {
    designer::Form f;
    f.reportType = type;
    f.name = "Company release";
    f.filter = filter;
    f.bands.push_back(twk_test::fieldBand(
        "Release", 1400, {"PayeeName", "APLW:CheckNumber", "AmountInWords", "JCH:OwnerName", "CompanyName", "APLW:JobID"}, 7000, 220,
        false));
    twk_test::saveCompanyForm(f, DataPath.str(), "Release.twkform");
  }
  void print() { lien::printReleases({false, true, false, false}, lien::readSettings(false), request_); }
  // The releases printed through the preview's "Generate PDF File": the PDF's text.
  std::string printedPdf(const std::string& name) {
    const std::string pdf = (dir_ / name).string();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.answer(std::string("&No"));
    print();
    return twk_test::pdfText(pdf);
  }
  bool said(const std::string& what) const {
    for (const auto& m : drv.shown())
      if (m.find(what) != std::string::npos) return true;
    return false;
  }
  lien::ReleaseRequest request_;
  ui::Driver drv;
};

TEST_F(DesignedRelease, TheRunsWaiversPrintOnTheFormThroughItsFilter) {
  saveForm(lien::kReleaseFormReport, "APLW:JobID = 'J1'");
  // a release that prints warns of nothing
  std::vector<std::string> warned;
  const rt::Presenter was = rt::setPresenter([&](const rt::Message& m) {
    warned.push_back(m.title + "|" + m.text);
    return was ? was(m) : rt::Button::Ok;
  });
  const std::string text = printedPdf("release.pdf");
  rt::setPresenter(was);
  EXPECT_EQ(warned, std::vector<std::string>{});
  for (const char* want : {"Vendor 1", "Four Hundred", "Pine Valley Holdings", "Granite Builders Inc", "J1"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("One Hundred"), std::string::npos) << "the filter leaves the J2 waiver out\n" << text;
  EXPECT_NE(text.find("Four Hundred and No/100 Dollars"), std::string::npos) << text;
  // the company's currency flag set: the words end with the cents, no " Dollars"
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.UseCurrencyToken = 1; });
  const std::string token = printedPdf("token.pdf");
  EXPECT_NE(token.find("Four Hundred and No/100\n"), std::string::npos) << token;
  EXPECT_EQ(token.find("Dollars"), std::string::npos) << token;
}

TEST_F(DesignedRelease, AMissingFormOrAnotherReportsFormPrintsNothing) {
  drv.answer(1);
  print();
  EXPECT_TRUE(said("Sheetsmith filename: Release.twkform does not exist."));
  saveForm("PrintAPAgingFM", "");
  drv.answer(1);
  print();
  EXPECT_TRUE(said("File contain report of type \"PrintAPAgingFM\". Required report type: \"PrintAPLienReleaseFM\"!"));
  EXPECT_TRUE(said("message|Different report type|")) << "the message names its problem";
  saveForm(lien::kReleaseFormReport, "APLW:JobID = 'J9'");
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  print();
  EXPECT_TRUE(said("Company release||No records found!"));
}

// The amount paid to date of a waiver: what the vendor was paid before on the waiver's job and
// cost code, leaving out what this waiver's check paid and what other vendors were paid there.
TEST_F(DesignedRelease, AmountPaidToDateLeavesOutTheWaiversOwnCheck) {
  vendor(2, [](APVendorRecord& v) { v.PrintLienWaiver = 0; });
  const uint32_t before = posted({.vendor = 1, .job = "J1"}, {{3000, "J1"}});
  selectByHandCheck(before, "H-31", kToday);
  const uint32_t other = posted({.vendor = 2, .job = "J1"}, {{7000, "J1"}});
  selectByHandCheck(other, "H-32", kToday);
  postHandPayments(kToday);
  selected({.vendor = 1, .job = "J1"}, {{2000, "J1"}});
  ASSERT_TRUE(checkRun().posted);
  APLienRecord waiver;
  for (const auto& w : all<APLienRecord>("APLien"))
    if (w.CurrentRun == 1 && w.VendorID == 1 && rt::clip(w.JobID.str()) == "J1") waiver = w;
  ASSERT_NE(waiver.RecordID, 0u);
  // from the invoices: vendor 1's payments on J1 by any other check
  long long expected = 0;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.Posted == 1 && i.VendorID == 1 && rt::clip(i.JobID.str()) == "J1" && rt::clip(i.CheckNo.str()) != rt::clip(waiver.CheckNumber.str()))
      expected += money(rt::Decimal(i.Payments));
  EXPECT_EQ(expected, 3000);
  EXPECT_EQ(lien::amountPaidToDate(waiver), expected);
  APLienRecord customer;
  customer.CustomerID = 5;
  customer.JobID = "J1";
  EXPECT_EQ(lien::amountPaidToDate(customer), 0) << "a customer waiver";
  // a vendor's waiver without a job: nothing paid to date, whatever the vendor's invoices without a job hold
  const uint32_t unjobbed = posted({.vendor = 1}, {{1500}});
  selectByHandCheck(unjobbed, "H-33", kToday);
  postHandPayments(kToday);
  APLienRecord noJob = waiver;
  noJob.JobID = "";
  noJob.CostCode = "";
  EXPECT_EQ(lien::amountPaidToDate(noJob), 0);
  std::set<std::string> names;
  for (const auto& f : lien::releaseFormFields()) names.insert(f.name);
  for (const char* offered : {"APLW:CoPayee", "JCH:BankName", "JCH:OwnerContact", "ARC:Zip", "APV:FederalID", "APV:UD10", "AmountPaidToDate"})
    EXPECT_TRUE(names.count(offered)) << offered;
  EXPECT_EQ(names.size(), 106u);
  lien::ReleaseFormData data;   // every offered name is bound to a field its file declares
}

TEST_F(DesignedRelease, TheDesignerOpensOnlyForAnAdministrator) {
  bool onMenu = false;
  for (const auto& p : twkap::exportedProcedures()) onMenu = onMenu || (p.group == "&Reports" && p.name == "DesignAPLienReleaseForm");
  EXPECT_TRUE(onMenu);
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "BOB"; });
  drv.answer(1);
  twkap::DesignAPLienReleaseForm();
  EXPECT_TRUE(said("Only an administrator may change the lien release forms."));
  UserID = "BOB";
  drv.onOpen("Lien Release Form Designer", [](ui::Screen& s) { s.close(); });
  twkap::DesignAPLienReleaseForm();
  // asked by name to design: the designer opens, and the next call prints unless asked again
  twkap::FRB::ReportSearchPath = "";
  twkap::FRB::ReportFileName = "Release.twkform";
  twkap::FRB::ReportEditAction = 1;
  drv.onOpen("Lien Release Form Designer", [](ui::Screen& s) { s.close(); });
  twkap::PrintAPLienReleaseFM();
  EXPECT_EQ(twkap::FRB::ReportEditAction, 0);
}

// The preview's own buttons: "Email Waiver (pdf)" sends the waiver through the mail settings to the
// vendor's contact at the vendor's address, the attachment named by plain characters only.
TEST_F(DesignedRelease, EmailWaiverGoesToTheVendorsContactUnderASafeName) {
  vendor(1, [](APVendorRecord& v) {
    v.VendorName = "Acme / \"Rock\" Supply";
    v.Email = "liens@acme.example";
    v.Contact = "Dana Ruiz";
  });
  saveForm(lien::kReleaseFormReport, "APLW:JobID = 'J1'");
  twk_test::SmtpResponder smtp;
  const fs::path config = dir_ / "config";
  fs::create_directories(config / "twkap");
  std::ofstream(config / "twkap" / "mail.conf") << "server=127.0.0.1\nport=" << smtp.port() << "\ntls=none\nfrom=ap@example.com\n";
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  MM.ToAddress = MM.ToName = MM.Subject = "";
  smtp.Serve();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Email Waiver (pdf)"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.onOpen("Email Report", [](ui::Screen& s) {
    EXPECT_EQ(s.text("?ToAddress"), "liens@acme.example");
    EXPECT_EQ(s.text("?ToName"), "Dana Ruiz");
    EXPECT_EQ(s.text("?Subject"), "Lien Waiver - Acme / \"Rock\" Supply");
    s.press("?OK");
  });
  print();
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  const std::string msg = smtp.Message();
  EXPECT_NE(msg.find("liens@acme.example"), std::string::npos) << msg.substr(0, 2000);
  const size_t name = msg.find("filename=\"");
  ASSERT_NE(name, std::string::npos) << msg.substr(0, 2000);
  const std::string file = msg.substr(name + 10, msg.find('"', name + 10) - name - 10);
  EXPECT_EQ(file.rfind("Lien Waiver Acme _ _Rock_ Supply Check ", 0), 0u) << file;
  EXPECT_EQ(file.find_first_of("/\\\""), std::string::npos) << file;
  EXPECT_NE(msg.find("JVBERi0"), std::string::npos) << "the PDF itself";
  EXPECT_TRUE(rt::clip(MM.Subject.str()).empty()) << "the waiver's subject is not left for the next report";
  // a recipient and a subject the caller left in the mail settings stand
  MM.ToAddress = "office@granite.example";
  MM.ToName = "Granite Office";
  MM.Subject = "Waiver for the owner";
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Email Waiver (pdf)"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.onOpen("Email Report", [](ui::Screen& s) {
    EXPECT_EQ(s.text("?ToAddress"), "office@granite.example");
    EXPECT_EQ(s.text("?ToName"), "Granite Office");
    EXPECT_EQ(s.text("?Subject"), "Waiver for the owner");
    s.press("?Cancel");
  });
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  print();
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

// A filter written "=expression" is worked out first and its text read as the filter over the
// form's names; text that makes no filter selects nothing after saying why, and nothing of it
// reaches the company's files.
TEST_F(DesignedRelease, AnEqualsFilterMakesTheFilterOrSelectsNothing) {
  saveForm(lien::kReleaseFormReport, "='APLW:JobID = ' & '''J1'''");
  const std::string text = printedPdf("made.pdf");
  EXPECT_NE(text.find("Four Hundred"), std::string::npos) << text;
  EXPECT_EQ(text.find("One Hundred"), std::string::npos) << "the made filter leaves the J2 waiver out\n" << text;

  saveForm(lien::kReleaseFormReport, "='APLW:JobID = ''J1'' OR ' & 'DELETE FROM APLien'");
  const size_t waivers = all<APLienRecord>("APLien").size();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  drv.answer(1);
  print();
  EXPECT_TRUE(said(":|APLW:JobID = 'J1' OR DELETE FROM APLien")) << (drv.shown().empty() ? "" : drv.shown().front());
  EXPECT_TRUE(said("Company release||No records found!"));
  EXPECT_EQ(all<APLienRecord>("APLien").size(), waivers);
}

// Another module prints a designed release by name: the waivers it marked, on the form it names,
// whatever run they belong to; a waiver's cost line (its job and cost code) fills the JCC: fields.
TEST_F(DesignedRelease, ACallerByNamePrintsTheMarkedWaiversOnTheFormItNames) {
  JCCostRecord line;
  line.RecordID = "J1-300M";
  line.JobID = "J1";
  line.EntryMask = line.CostCode = "300M";
  line.Description = "Framing labor";
  put("JCCost", line);   // the job's budget line as the job-cost side keeps it
  APLienRecord typed;
  typed.VendorID = 1;
  typed.JobID = "J1";
  typed.CostCode = "300M";
  typed.CheckNumber = "9001";
  typed.Amount = *rt::Decimal::parse("250.00");
  std::string problem;
  ASSERT_TRUE(lien::addWaiver(typed, "ANN", problem)) << problem;
  // the caller's hand-over: the waivers to print marked, every other waiver cleared
  update<APLienRecord>("APLien", [](APLienRecord&) { return true; },
                       [&](APLienRecord& w) { w.Print = w.RecordID == typed.RecordID ? 1 : 0; });
  designer::Form f;
  f.reportType = lien::kReleaseFormReport;
  f.name = "Marked release";
  f.filter = "APLW:Print = 1";
  f.bands.push_back(twk_test::fieldBand("Release", 1400, {"APLW:CheckNumber", "JCC:Description", "AmountInWords"}, 7000, 220, false));
  twk_test::saveCompanyForm(f, DataPath.str(), "Marked.twkform");
  twkap::FRB::ReportSearchPath = twkap::check_layouts::checkFormFolder(DataPath.str());   // without its separator
  twkap::FRB::ReportFileName = "Marked.twkform";
  twkap::FRB::ReportEditAction = 0;
  // a caller that asks for no action (as each thread starts) prints rather than designs
  uint8_t asStarted = 99;
  std::thread([&] { asStarted = twkap::FRB::ReportEditAction; }).join();
  EXPECT_EQ(asStarted, 0);
  const std::string pdf = (dir_ / "marked.pdf").string();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Generate PDF File"));
  drv.answerFile(pdf);
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.answer(std::string("&No"));
  bool ran = false;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group.empty() && p.name == "PrintAPLienReleaseFM") {
      p.run();
      ran = true;
    }
  ASSERT_TRUE(ran) << "offered to other modules by name";
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"9001", "Framing labor", "Two Hundred Fifty"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("Four Hundred"), std::string::npos) << "only the marked waiver\n" << text;
}

// The releases of one waiver, asked for by another module with a customer as the payer: a type on
// a designed form prints that customer's name and address and the company's phone as the payer.
TEST_F(DesignedRelease, TheOneWaiverPrinterNamesTheCustomerItIsGivenAsThePayer) {
  customerAndItsForm();
  uint32_t j1 = 0;
  for (const auto& w : all<APLienRecord>("APLien"))
    if (rt::clip(w.JobID.str()) == "J1") j1 = w.RecordID;
  const std::string pdf = (dir_ / "customer.pdf").string();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Generate PDF File"));
  drv.answerFile(pdf);
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.answer(std::string("&No"));
  GlobalReportLimit = int32_t(j1);
  ReportFilter = "0100";   // the conditional progress release, on the designed form
  DecimalVariable = 77;
  twkap::PrintLienWaiversCust();
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_NE(text.find("Harbor View Partners"), std::string::npos) << text;
  EXPECT_NE(text.find("Monterey"), std::string::npos) << text;
  EXPECT_EQ(text.find("Granite Builders Inc"), std::string::npos) << "the customer pays, not the company\n" << text;
  EXPECT_EQ(DecimalVariable.value().scaledTo(0), 1) << "the run filter is left for the caller";
  // the caller's globals put back, as a caller does, so later windows of this process are not limited
  GlobalReportLimit = 0;
  ReportFilter = "";
  DecimalVariable = rt::Decimal(0);
}

// "Lien Releases of One Waiver" on the Reports menu asks for the releases of one waiver as another
// module does: it offers only the waivers such a request prints (the most recent run's), says so
// when no type is ticked, prints the highlighted waiver's types with the customer typed as the payer
// of the designed form (a number not on file opens the customer list), and puts the values it
// handed over back as they were.
TEST_F(DesignedRelease, TheReleasesOfOneWaiverFromTheMenuNameTheCustomerTyped) {
  customerAndItsForm();
  // a later run pays J3: the J1 and J2 waivers are of an earlier run now
  selected({.vendor = 1}, {{5000, "J3"}});
  ASSERT_TRUE(checkRun().posted);
  std::optional<twkap::ExportedProcedure> entry;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Reports" && p.name == "LienReleasesOfOneWaiver") entry = p;
  ASSERT_TRUE(entry);
  const std::string pdf = (dir_ / "menu.pdf").string();
  drv.onOpen("Lien Releases of One Waiver", [&](ui::Screen& s) {
    for (const auto& p : s.problems()) ADD_FAILURE() << p;
    std::set<std::string> jobs;
    for (const auto& row : s.rows("?List")) jobs.insert(rt::clip(row.at(2)).substr(0, 2));
    EXPECT_EQ(jobs, std::set<std::string>{"J3"}) << "the earlier run's waivers are not offered";
    for (const auto& row : s.rows("?List"))
      for (const auto& w : all<APLienRecord>("APLien"))
        if (w.CurrentRun == 1 && rt::clip(w.JobID.str()) == rt::clip(row.at(2)).substr(0, 2)) {
          EXPECT_EQ(rt::clip(row.at(3)), rt::clip(w.CheckNumber.str())) << "the waiver's own check";
          EXPECT_FALSE(rt::clip(row.at(3)).empty());
        }
    s.select("?List", 1);
    drv.answer(1);
    s.press("?Print");   // no type ticked
    s.check("?ConditionalProgress", true);
    drv.onOpen("Select a Customer", [](ui::Screen& l) { l.close(); });
    s.type("?Customer", "78");   // not on file: the customer list opens
    EXPECT_EQ(s.text("?CustomerName"), "Customer Not Found");
    drv.answer(1);
    s.press("?Print");   // a customer not on file prints nothing
    s.type("?Customer", "77");
    EXPECT_EQ(s.text("?CustomerName"), "Harbor View Partners");
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.answer(std::string("&No"));
    s.press("?Print");
    s.press("?Close");
  });
  GlobalReportLimit = 0;
  ReportFilter = "";
  DecimalVariable = rt::Decimal(0);
  entry->run();
  bool noType = false;
  for (const auto& m : drv.shown()) noType = noType || m == "message|No Selection Made|Please select which Lien Waiver type(s) to print.";
  EXPECT_TRUE(noType) << ::testing::PrintToString(drv.shown());
  bool notOnFile = false;
  for (const auto& m : drv.shown()) notOnFile = notOnFile || m.find("Customer 78 is not on file.") != std::string::npos;
  EXPECT_TRUE(notOnFile) << ::testing::PrintToString(drv.shown());
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_NE(text.find("Harbor View Partners"), std::string::npos) << "the customer typed pays\n" << text;
  EXPECT_NE(text.find("Monterey"), std::string::npos) << text;
  EXPECT_NE(text.find("J3"), std::string::npos) << text;
  EXPECT_EQ(text.find("J1"), std::string::npos) << "only the waiver highlighted\n" << text;
  EXPECT_EQ(text.find("Granite Builders Inc"), std::string::npos) << text;
  EXPECT_EQ(GlobalReportLimit, 0) << "the window's request leaves the caller's values";
  EXPECT_EQ(rt::clip(ReportFilter.str()), "");
  EXPECT_EQ(DecimalVariable.value().scaledTo(0), 0);
}

// The customer row of "Lien Releases of One Waiver": a customer picked on the lookup is the one
// taken and named; one the lookup is left without stays as typed and is said not on file; a blank
// entry names no one. A customer's own waiver, made in the waiver form, is listed under its
// customer's number.
TEST_F(DesignedRelease, TheOneWaiverWindowNamesTheCustomerEnteredOrPicked) {
  customerAndItsForm();
  APLienRecord typed;
  typed.CustomerID = 77;
  typed.JobID = "J1";
  typed.Amount = rt::Decimal::fromScaled(900, 2);
  std::string problem;
  ASSERT_TRUE(lien::addWaiver(typed, UserID.str(), problem)) << problem;
  struct Case {
    const char* what;
    const char* typed;
    bool pickOnLookup;
    const char* entry;
    const char* name;
  };
  const Case cases[] = {
      {"picked on the lookup", "78", true, "77", "Harbor View Partners"},
      {"the lookup left", "78", false, "78", "Customer Not Found"},
      {"typed on file", "77", false, "77", "Harbor View Partners"},
      {"blank", "", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool opened = false;
    drv.onOpen("Lien Releases of One Waiver", [&](ui::Screen& s) {
      opened = true;
      std::vector<std::string> names;
      for (const auto& row : s.rows("?List")) names.push_back(rt::clip(row.at(1)));
      EXPECT_NE(std::find(names.begin(), names.end(), "Customer 77"), names.end()) << ::testing::PrintToString(names);
      s.type("?Customer", "77");
      if (std::string(c.typed) == "78") {   // not on file: the customer lookup opens
        drv.onOpen("Select a Customer", [&](ui::Screen& l) {
          if (c.pickOnLookup) {
            l.select("?Browse:1", 1).press("?Select");
          } else {
            l.close();
          }
        });
      }
      s.type("?Customer", c.typed);
      EXPECT_EQ(rt::clip(s.text("?Customer")), c.entry);
      EXPECT_EQ(s.text("?CustomerName"), c.name);
      s.press("?Close");
    });
    twkap::LienReleasesOfOneWaiver();
    EXPECT_TRUE(opened);
  }
}

}  // namespace
