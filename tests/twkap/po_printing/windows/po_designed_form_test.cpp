// The company's designed PO form: the run's own print records only (another user's never, whatever
// the form's filter), the fields it offers and withholds, a form of another report type refused,
// and the designer only for an administrator.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "command.h"
#include "designed_forms.h"
#include "designer/form.h"
#include "fixture.h"
#include "pdf/document.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_form_fields.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace po_print_test {
namespace {

namespace fs = std::filesystem;

class DesignedForm : public PrintCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PrintCompany::SetUp();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    PreserveWindowLocations = 0;
    setSystems([](SystemsRecord& s) {
      s.POFormat = "Sheetsmith";
      s.POFormFile = "PurchaseOrder.twkform";
      s.CompanyName = "Quarry Road Builders";
    });
  }
  void TearDown() override {
    twkap::check_layouts::setCheckSetupRight(nullptr);
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PrintCompany::TearDown();
  }
  // A form of the given report type listing each row's PO number, vendor and line, with a filter.
  void saveForm(const std::string& type, const std::string& filter = "",
                const std::vector<const char*>& names = {"POP:PONumber", "APV:VendorName", "POD:Description", "CompanyName"},
                const char* file = "PurchaseOrder.twkform") {
    designer::Form f;
    f.reportType = type;
    f.name = "Company PO";
    f.filter = filter;
    f.bands.push_back(twk_test::fieldBand("Line", 220, {names.begin(), names.end()}, 1900, 2000));
    twk_test::saveCompanyForm(f, DataPath.str(), file);
  }
  std::string printToPdf(uint32_t poid, const std::string& name) {
    const std::string pdf = DataPath.str() + "/" + name;
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    twkap::PrintSavedPO(poid);
    return twk_test::pdfText(pdf);
  }
  ui::Driver drv;
};

TEST_F(DesignedForm, PrintsOnlyTheRunsOwnRecordsWhateverTheFilter) {
  const uint32_t mine = order(7, {line("2", 10.0), line("1", 4.0)});
  const uint32_t theirs = order(8, {line("5", 1.0)});
  const std::string theirNumber = rt::clip(stored(theirs).PONumber.str());
  // Bob prints his PO and leaves his print records in the shared file
  UserID = "BOB";
  ASSERT_EQ(build(Decimal(theirs)), 1);
  UserID = "ADM";
  saveForm(pp::kPOFormReport);   // no filter: every row of the view
  const std::string text = printToPdf(mine, "mine.pdf");
  EXPECT_NE(text.find(rt::clip(stored(mine).PONumber.str())), std::string::npos) << text;
  EXPECT_NE(text.find("Smith; John"), std::string::npos) << text;
  EXPECT_NE(text.find("Quarry Road Builders"), std::string::npos) << text;
  const pdf::Document made = pdf::Document::open(DataPath.str() + "/mine.pdf");
  EXPECT_EQ(made.info().title, "Purchase Order");
  EXPECT_EQ(made.info().creator, "Kelvro Tarnwick");
  EXPECT_EQ(text.find("Other Vendor"), std::string::npos) << "Bob's PO is never on Adm's form\n" << text;
  EXPECT_EQ(text.find(" " + theirNumber + " "), std::string::npos) << text;
  // one row per line
  size_t lines = 0;
  for (size_t at = text.find("Anchor bolts"); at != std::string::npos; at = text.find("Anchor bolts", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u);
  size_t vendorRows = 0;
  for (size_t at = text.find("Smith; John"); at != std::string::npos; at = text.find("Smith; John", at + 1)) ++vendorRows;
  EXPECT_EQ(vendorRows, 2u) << "no row of its own for a PO with lines\n" << text;
  // a PO without lines still prints: one row
  const uint32_t bare = order(7, {});
  const std::string bareText = printToPdf(bare, "bare.pdf");
  EXPECT_NE(bareText.find(rt::clip(stored(bare).PONumber.str())), std::string::npos) << bareText;
  size_t rows = 0;
  for (size_t at = bareText.find("Smith; John"); at != std::string::npos; at = bareText.find("Smith; John", at + 1)) ++rows;
  EXPECT_EQ(rows, 1u) << bareText;
  // the company's block: its name and its first line
  setSystems([](SystemsRecord& s) { s.Address1 = "40 Quarry Road"; });
  saveForm(pp::kPOFormReport, "", {"CompanyName", "CompanyLine1"});
  const std::string companyText = printToPdf(bare, "company.pdf");
  EXPECT_NE(companyText.find("40 Quarry Road"), std::string::npos) << companyText;

  // a filter naming Bob's user still reads only Adm's own records: nothing prints
  saveForm(pp::kPOFormReport, "POP:UserID = 'BOB'");
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  twkap::PrintSavedPO(mine);
}

// The values the form gives beside the PO's own records: the PO's amounts before and after tax with
// their captions, the user printing, and the PO's default job (not the job it ships to).
TEST_F(DesignedForm, TheFormsOwnValuesAndThePOsDefaultJobPrint) {
  const uint32_t mine = order(7, {line("3", 12.5)}, 6.0);   // 37.5 before tax, 2.25 of tax
  POMasterRecord h = stored(mine);
  auto lines = po::linesOf(mine);
  h.ShipToType = "Job";
  h.ShipToJob = "1002";
  ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  setSystems([](SystemsRecord& sys) {
    sys.Address1 = "40 Quarry Road";
    sys.Address2 = "Suite 5";
    sys.City = "Dover";
    sys.State = "DE";
    sys.Zip = "19901";
  });
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {{"PreTaxAmount", "37.5"},          {"TaxAmount", "2.25"},      {"PreTaxAmountLabel", "Subtotal"},
               {"TaxAmountLabel", "Sales Tax"},   {"UserID", "ADM"},          {"JCH:JobName", "Job 1001"},
               {"CompanyLine2", "Suite 5"},       {"CompanyLine3", "Dover, DE"}};
  int printed = 0;
  for (const auto& c : cases) {
    saveForm(pp::kPOFormReport, "", {c.field});
    const std::string text = printToPdf(mine, "own" + std::to_string(++printed) + ".pdf");
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.field << "\n" << text;
    EXPECT_EQ(text.find("Job 1002"), std::string::npos) << c.field << "\n" << text;
  }
}

// The sample PO ("Print a Dummy PO") on the designed form ships to the first job: its name and its
// address, each ship-to line of the record where the form places it.
TEST_F(DesignedForm, TheSamplePOShipsToTheFirstJobsAddress) {
  {
    db::Buffer<JCHeaderRecord> b("JCHeader");
    db::Access<JCHeaderRecord> a(b);
    b.JobID = "1001";
    ASSERT_EQ(a.TryFetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
    b.Address = "7 Gravel Pit Lane";
    b.Address2 = "Gate B";
    b.City = "Smyrna";
    b.State = "DE";
    b.Zip = "19977";
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {{"POP:ShipToName", "Job 1001"},
               {"POP:ShipToLine1", "7 Gravel Pit Lane"},
               {"POP:ShipToLine2", "Gate B"},
               {"POP:ShipToLine3", "Smyrna, DE 19977"}};   // as the PDF's text reads it
  int printed = 0;
  for (const auto& c : cases) {
    saveForm(pp::kPOFormReport, "", {c.field});
    const std::string pdf = DataPath.str() + "/sample" + std::to_string(++printed) + ".pdf";
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    DecimalVariable = Decimal(999999999);
    twkap::PRINTPURCHASEORDERSERVER();
    const std::string text = twk_test::pdfText(pdf);
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.field << "\n" << text;
  }
}

// A batch printed on the designed form whose preview is closed without printing leaves its POs
// unprinted, so that the next batch of unprinted POs still finds them.
// A batch on the company's own form is flagged as printed once written to a PDF file, as on the
// standard form; its preview closed, or its mail not sent, it stays unprinted.
TEST_F(DesignedForm, ABatchWhosePreviewIsClosedStaysUnprinted) {
  saveForm(pp::kPOFormReport);
  const struct {
    const char* what;
    bool written, mailed = false;
  } cases[] = {{"the preview closed", false}, {"written to a PDF file", true}, {"mailed, nothing sent", false, true}};
  for (const auto& c : cases) {
    const uint32_t a = order(7, {line("1", 5.0)});
    const std::string pdf = (std::filesystem::path(DataPath.str()) / "Designed.pdf").string();
    std::filesystem::remove(pdf);
    drv.onOpen("Purchase Order Printing Limits", [](ui::Screen& s) { s.press("?OK"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    if (c.mailed) {
      drv.answer(std::string("Email PO (pdf)"));
      drv.onOpen("Please Wait...", [](ui::Screen&) {});
      drv.answer(1);   // "The report was not sent.": no mail server entered
    } else if (c.written) {
      drv.answer(std::string("Generate PDF File"));
      drv.answerFile(pdf);
      drv.answer(std::string("&No"));   // "View PDF?"
      drv.onOpen("Please Wait...", [](ui::Screen&) {});
    } else {
      drv.answer(std::string("Close"));
    }
    twkap::LimitPrintPOs();
    EXPECT_EQ(std::filesystem::exists(pdf), c.written) << c.what;
    EXPECT_EQ(rt::clip(stored(a).PrintFlag.str()) == "1", c.written) << c.what;
  }
}

TEST_F(DesignedForm, AFormOfAnotherTypeIsRefusedAndNothingPrints) {
  const uint32_t mine = order(7, {line("2", 10.0)});
  saveForm("PrintPOListFM");
  drv.answer(1);
  twkap::PrintSavedPO(mine);
  bool said = false;
  for (const auto& s : drv.shown())
    said = said || (s.find("|Different report type|") != std::string::npos &&
                    s.find("PurchaseOrder.twkform File contain report of type \"PrintPOListFM\". Required report type: "
                           "\"PrintPurchaseOrder\"!") != std::string::npos);
  EXPECT_TRUE(said) << (drv.shown().empty() ? "" : drv.shown().back());
}

// The company's form file missing: the message names the purchase order form's file, and nothing prints.
TEST_F(DesignedForm, AMissingFormFileIsNamedAsThePurchaseOrderForm) {
  const uint32_t mine = order(7, {line("2", 10.0)});
  drv.answer(1);
  twkap::PrintSavedPO(mine);
  bool said = false;
  for (const auto& s : drv.shown())
    said = said || s.find("Sheetsmith filename: PurchaseOrder.twkform does not exist.|It is the purchase order form file of the "
                          "company.") != std::string::npos;
  EXPECT_TRUE(said) << (drv.shown().empty() ? "" : drv.shown().back());
}

// A form whose filter lets no row through, on the PO form and on the listing: the form's name and
// "No records found!" are all that is said, no preview opens and nothing is flagged as printed.
TEST_F(DesignedForm, AFilterThatAdmitsNothingSaysNoRecordsFoundAndPrintsNothing) {
  const uint32_t mine = order(7, {line("2", 10.0)});
  struct Case {
    const char* what;
    const char* type;
    const char* file;
    const char* filter;
    std::function<void()> print;
  };
  const std::vector<Case> cases = {
      {"PO form", pp::kPOFormReport, "PurchaseOrder.twkform", "POP:PONumber = 'ZZZ'", [&] { twkap::PrintSavedPO(mine); }},
      {"PO listing", pp::kPOListFormReport, pp::kDefaultPOListForm, "POM:PONumber = 'ZZZ'", [] { twkap::PrintPOListFM(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saveForm(c.type, c.filter, {"POP:PONumber", "APV:VendorName", "POD:Description", "CompanyName"}, c.file);
    if (std::string(c.type) == pp::kPOListFormReport)
      saveForm(c.type, c.filter, {"POM:PONumber", "APV:VendorName", "POD:Description", "CompanyName"}, c.file);
    const size_t before = drv.shown().size();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    c.print();
    std::vector<std::string> said(drv.shown().begin() + long(before), drv.shown().end());
    ASSERT_EQ(said.size(), 1u) << (said.empty() ? "" : said.back());
    EXPECT_NE(said[0].find("|Report|Company PO||No records found!"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("excluded"), std::string::npos) << said[0];
    EXPECT_NE(rt::clip(stored(mine).PrintFlag.str()), "1") << "nothing was printed";
  }
}

TEST_F(DesignedForm, OffersThePOFieldsButNotTaxIdsOrBankAndLoanFields) {
  std::set<std::string> names;
  for (const auto& f : pp::poFormFields()) names.insert(f.name);
  for (const char* offered : {"POP:PONumber", "POP:ShipToLine3", "APV:UD10", "JCH:JobName", "JCH:CertZip", "POD:Text",
                              "CompanyLine4", "UserID", "TaxAmountLabel"})
    EXPECT_TRUE(names.count(offered)) << offered;
  for (const char* kept : {"JCH:BankName", "JCH:BankAddress", "JCH:BankAddress2", "JCH:BankCity", "JCH:BankState",
                           "JCH:BankZip", "JCH:BankPhone", "JCH:BankContact", "JCH:LoanNo", "JCH:LoanDate",
                           "JCH:LoanDueDate", "JCH:LoanAmount", "JCH:TaxID", "JCH:InterestRate", "APV:FederalID"})
    EXPECT_FALSE(names.count(kept)) << kept;
  struct Case {
    const char* name;
    const char* caption;
  } captions[] = {{"POP:PONumber", "PON umber"},      {"POP:POAmount", "POA mount"},   {"JCH:AIAState", "AIAS tate"},
                  {"JCH:WCState", "WCS tate"},        {"JCH:FBPaidToPlan", "FBP aid To Plan"},
                  {"JCH:APTaxRate", "APT ax Rate"},   {"JCH:CustomerID2", "Customer ID 2"}, {"JCH:UD11", "UD 11"},
                  {"APV:UD3", "User Defined Field 3"}, {"JCH:Closed", "Job is Closed"}};
  for (const auto& c : captions) EXPECT_EQ(pp::poFormCaption(c.name), c.caption) << c.name;
  // the picture each field prints with: by its type, or its own
  std::map<std::string, std::string> pictureOf;
  for (const auto& f : pp::poFormFields()) pictureOf[f.name] = f.picture;
  const std::pair<const char*, const char*> pictures[] = {
      {"POP:PONumber", "@s15"},          {"POP:Taxable", "@n3"},           {"POP:IssueDate", "@d1"},
      {"POP:POAmount", "@n-21.2"},       {"POD:QtyOrdered", "@n-20.4"},    {"POP:POID", "@n13"},
      {"POP:VendorID", "@n_6"},          {"APV:VendorID", "@n6_"},         {"POP:SortVendorID", "@n6"},
      {"POD:UnitPrice", "@n10.2"},       {"POP:TaxRate", "@n10.2"},        {"JCH:Billed", "@n14.2"},
      {"JCH:BeginConstDate", "@d17"},    {"JCH:CreationDate", "@d1b"},     {"JCH:SquareFootage2", "@n12.2"},
      {"JCH:PeakEmploymentCount", "@n3"}, {"JCH:BurdenMarkup", "@n-11.4"}, {"JCH:DefaultAIARetainage", "@n4~%~"},
      {"JCH:APTaxRate", "@n-9.4"},       {"JCH:AIAReadabilityBarColor", "@n-14"}, {"JCH:CertifiedRemarks", "@s120"},
      {"POD:Text", "@s255"},             {"JCH:LotDescription", "@s255"},  {"PreTaxAmount", "@n-12.2b"},
      {"TaxAmountLabel", "@s15"},        {"CompanyLine2", "@s50"},         {"UserID", "@s3"}};
  for (const auto& [name, picture] : pictures) EXPECT_EQ(pictureOf[name], picture) << name;
}

TEST_F(DesignedForm, TheDesignerOpensOnlyForAnAdministrator) {
  bool onMenu = false;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Purchase Orders" && p.name == "DesignPurchaseOrderForm") onMenu = true;
  EXPECT_TRUE(onMenu);
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "BOB"; });
  drv.answer(1);
  twkap::DesignPurchaseOrderForm();
  bool denied = false;
  for (const auto& s : drv.shown()) denied = denied || s.find("Only an administrator may change how purchase orders") != std::string::npos;
  EXPECT_TRUE(denied);
  UserID = "BOB";
  drv.onOpen("Purchase Order Form Designer", [](ui::Screen& s) { s.close(); });
  twkap::DesignPurchaseOrderForm();
}

TEST_F(DesignedForm, TheDesignedListingListsEveryPOThroughItsFilter) {
  order(7, {line("2", 10.0)});
  PODetailRecord elsewhere = line("3", 4.0);   // a line of another job than the PO's own
  elsewhere.JobID = "1002";
  const uint32_t other = order(8, {line("1", 4.0), elsewhere});
  const uint32_t bare = order(8, {});   // no lines: listed on one row
  std::set<std::string> names;
  for (const auto& f : pp::poListFields()) names.insert(f.name);
  for (const char* offered : {"POM:PONumber", "POD:Text", "JCH:LotDescription", "APV:Aging120", "CompanyName"})
    EXPECT_TRUE(names.count(offered)) << offered;
  for (const char* kept : {"APV:FederalID", "APV:PaidThisYear", "JCH:LoanNo", "JCH:TaxID", "POD:SequenceNo", "JCH:CertZip"})
    EXPECT_FALSE(names.count(kept)) << kept;
  // the listing's own pictures, and those it shares with the form
  std::map<std::string, std::string> pictureOf;
  for (const auto& f : pp::poListFields()) pictureOf[f.name] = f.picture;
  const std::pair<const char*, const char*> pictures[] = {
      {"POM:VendorID", "@n_6"},     {"POM:ShipToCustomer", "@n_6"}, {"POM:TaxRate", "@n10.2"},  {"APV:DefaultTax", "@n10.3"},
      {"APV:DueDays", "@n2"},       {"APV:DiscountDays", "@n2"},    {"APV:DiscountRate", "@n5.2"}, {"APV:LiabSurcharge", "@n5.2"},
      {"APV:RetentionRate", "@n6.2"}, {"APV:WCompExpire", "@d1"},   {"APV:Print1099", "@s1"},   {"APV:VendorID", "@n6_"},
      {"CompanyName", "@s50"},      {"POD:UnitPrice", "@n10.2"},    {"JCH:Billed", "@n14.2"},   {"POM:PONumber", "@s15"},
      {"POM:POAmount", "@n-21.2"},  {"POM:IssueDate", "@d1"},       {"JCH:LotDescription", "@s255"}};
  for (const auto& [name, picture] : pictures) EXPECT_EQ(pictureOf[name], picture) << name;
  const std::vector<const char*> fields = {"POM:PONumber", "APV:VendorName", "POD:Description", "JCH:JobName", "CompanyName"};
  saveForm(pp::kPOListFormReport, "POM:VendorID = 8", fields, pp::kDefaultPOListForm);
  const std::string pdf = DataPath.str() + "/list.pdf";
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Generate PDF File"));
  drv.answerFile(pdf);
  drv.answer(std::string("&No"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  twkap::PrintPOListFM();
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_EQ(pdf::Document::open(pdf).info().title, "Purchase Order Listing");
  EXPECT_EQ(pdf::Document::open(pdf).info().creator, "Kelvro Tarnwick");
  EXPECT_NE(text.find(rt::clip(stored(other).PONumber.str())), std::string::npos) << text;
  EXPECT_EQ(text.find("Smith; John"), std::string::npos) << "the filter leaves vendor 7 out\n" << text;
  size_t rows = 0;
  for (size_t at = text.find("Other Vendor"); at != std::string::npos; at = text.find("Other Vendor", at + 1)) ++rows;
  EXPECT_NE(text.find(rt::clip(stored(bare).PONumber.str())), std::string::npos) << text;
  EXPECT_EQ(rows, 3u) << "one row per line, one for the PO without lines";
  EXPECT_NE(text.find("Job 1001   Qua"), std::string::npos) << "the company's name, as far as its column holds\n" << text;
  // the job printed is the PO's own, on every row, whatever job a line names
  size_t ownJob = 0;
  for (size_t at = text.find("Job 1001"); at != std::string::npos; at = text.find("Job 1001", at + 1)) ++ownJob;
  EXPECT_EQ(ownJob, 3u) << text;
  EXPECT_EQ(text.find("Job 1002"), std::string::npos) << text;
  // the PO form's layout is refused by the listing
  saveForm(pp::kPOFormReport, "", fields, pp::kDefaultPOListForm);
  drv.answer(1);
  twkap::PrintPOListFM();
  bool said = false;
  for (const auto& m : drv.shown())
    said = said || (m.find("|Different report type|") != std::string::npos &&
                    m.find(std::string(pp::kDefaultPOListForm) + " File contain report of type \"PrintPurchaseOrder\". "
                           "Required report type: \"PrintPOListFM\"!") != std::string::npos);
  EXPECT_TRUE(said) << (drv.shown().empty() ? "" : drv.shown().back());
}

}  // namespace
}  // namespace po_print_test
