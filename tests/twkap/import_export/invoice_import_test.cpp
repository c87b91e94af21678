// Invoice import and export on a company whose invoices are entered through trade entry: the round
// trip of a batch through the export and the built-in source, the table of malformed files, and
// imported invoices posting as entered ones do.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "company_setup.h"
#include "invoice_import_fixture.h"
#include "planted_targets.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"

namespace import_test {

using namespace cycle_test;
using namespace twkap::import_export;

TEST_F(InvoiceImport, LayoutStringsReadBackAsWritten) {
  struct Case {
    const char* layout;
    std::size_t header, detail;
  } cases[] = {{"###", 0, 0}, {"V00#00###", 2, 0}, {"V06#10D08###Q00", 3, 1}, {"V00#00###Q0", 2, 0},
               {"*00I00###*00", 2, 1}, {"E05e05###", 2, 0}};
  for (const Case& c : cases) {
    LayoutParts p = walkLayout(c.layout);
    EXPECT_EQ(p.header.size(), c.header) << c.layout;
    EXPECT_EQ(p.detail.size(), c.detail) << c.layout;
  }
  LayoutParts e = walkLayout("E05e05###");
  EXPECT_EQ(headerFieldName(e.header[0].code), "Discount Expires");
  EXPECT_EQ(headerFieldName(e.header[1].code), "Equipment ID");
  EXPECT_EQ(e.header[0].width, 5);
  // names and codes both ways, for every name offered
  for (int type : {0, 1, 2})
    for (bool generic : {false, true}) {
      for (const std::string& n : headerNamesOffered(type, generic)) EXPECT_EQ(headerFieldName(headerFieldCode(n)), n);
      for (const std::string& n : detailNamesOffered(type, generic)) EXPECT_EQ(detailFieldName(detailFieldCode(n)), n);
    }
  // what the forms cannot corrupt: widths over 99, names without a code
  EXPECT_EQ(writeLayout({{'V', 150}, {headerFieldCode("Not Used"), 4}}, {{'U', 7}}), "V99004###U07");
  EXPECT_EQ(writeLayout({}, {}), "###");
  // the built-in layouts are the export's H and D lines
  EXPECT_EQ(walkLayout(builtInLayout(false)).header.size(), 19u);
  EXPECT_EQ(walkLayout(builtInLayout(false)).detail.size(), 10u);
  EXPECT_EQ(walkLayout(builtInLayout(true)).header.size(), 16u);
  EXPECT_EQ(walkLayout(builtInLayout(true)).detail.size(), 6u);
}

// The export writes month and day as two characters each, a blank for a leading zero.
TEST(InvoiceExport, DatesAreMonthDayYearWithBlanksForLeadingZeros) {
  struct Case { rt::Date date; const char* text; };
  for (const Case& c : {Case{rt::date(3, 5, 2024), " 3/ 5/2024"}, Case{rt::date(12, 25, 2024), "12/25/2024"},
                        Case{rt::date(10, 1, 2024), "10/ 1/2024"}, Case{rt::date(9, 30, 2031), " 9/30/2031"}, Case{0, ""}})
    EXPECT_EQ(exportDate(c.date), c.text) << c.text;
}

TEST_F(InvoiceImport, BuiltInSourceIsMadeOnceInEitherMode) {
  std::string problem;
  ASSERT_TRUE(ensureBuiltInSource(problem)) << problem;
  twk_test::setCompanyModes(false, false);   // the company keeps no jobs
  ASSERT_TRUE(ensureBuiltInSource(problem)) << problem;
  auto sources = invoiceSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].title, kBuiltInSourceName);
  EXPECT_EQ(sources[0].layout, builtInLayout(true)) << "the layout of the export the company writes now";
  EXPECT_TRUE(isBuiltInSource("*Invoices from Tarnwick"));
  twk_test::setCompanyModes(false, true);
  ASSERT_TRUE(ensureBuiltInSource(problem)) << problem;
  sources = invoiceSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].layout, builtInLayout(false));
}

// Without job cost the built-in source is named after the product, cut to the name's 40 characters;
// it is found again by that stored name, made once, with the export's layout and its settings.
TEST_F(InvoiceImport, TheBuiltInSourceOfALongProductNameIsMadeOnce) {
  GNAME = "Northwest Contractors Payables Suite";   // "*Invoices from " and this pass 40 characters
  twk_test::setCompanyModes(false, false);
  std::string problem;
  ASSERT_TRUE(ensureBuiltInSource(problem)) << problem;
  ASSERT_TRUE(ensureBuiltInSource(problem)) << problem;
  const auto rows = twk_test::Records::all<JCLimitsRecord>("JCLimits");
  ASSERT_EQ(rows.size(), 1u);
  const JCLimitsRecord& r = rows[0];
  EXPECT_EQ(rt::clip(r.ReportTitle.str()), "*Invoices from Northwest Contractors Pay");
  EXPECT_TRUE(isBuiltInSource(r.ReportTitle.str()));
  EXPECT_EQ(rt::clip(r.Report.str()), "AP Invoice Import");
  EXPECT_EQ(rt::clip(r.FieldLayout.str()), builtInLayout(true));
  EXPECT_EQ(r.Skip, 1);
  EXPECT_EQ(rt::clip(r.PrintOrder.str()), "C");
  EXPECT_EQ(rt::clip(r.JobTo.str()), "MM/DD/YYYY");
  EXPECT_EQ(rt::clip(r.UserID.str()), rt::clip(UserID.str()));
  EXPECT_EQ(r.ModifyDate, rt::today());
  EXPECT_EQ(r.TypeE + r.TypeB + r.TypeL, 0);
  EXPECT_EQ(rt::clip(r.NameFrom.str()) + rt::clip(r.NameTo.str()), "");
}

// A user's source never takes the built-in source's name (either of them): it would be locked as the
// built-in one and could never be deleted. The message names the name; the built-in source itself
// saves under its own.
TEST_F(InvoiceImport, AUsersSourceNeverTakesTheBuiltInSourcesName) {
  std::string problem;
  ASSERT_TRUE(ensureBuiltInSource(problem)) << problem;
  std::vector<std::string> told;
  const rt::Presenter was = rt::setPresenter([&](const rt::Message& m) {
    told.push_back(m.text);
    return m.defaultButton;
  });
  const auto stored = [](uint32_t id) {
    for (const auto& s : invoiceSources())
      if (s.limitId == id) return s.title;
    return std::string("(none)");
  };
  JCLimitsRecord own;
  own.Report = kInvoiceFamily;
  own.ReportTitle = "Lumber yard";
  ASSERT_TRUE(saveInvoiceSource(own, true, 0, 0));
  uint32_t builtIn = 0;
  for (const auto& s : invoiceSources())
    if (isBuiltInSource(s.title)) builtIn = s.limitId;
  const struct {
    const char* what;
    uint32_t source;   // 0: a new source
    std::string title;
    bool saved;
  } cases[] = {
      {"a new source of the built-in name", 0, kBuiltInSourceName, false},
      {"a new source of the built-in name without job cost", 0, builtInGenericName(), false},
      {"a source renamed to the built-in name", own.LimitID, kBuiltInSourceName, false},
      {"a source renamed to the built-in name without job cost", own.LimitID, builtInGenericName(), false},
      {"a source renamed to a name of its own", own.LimitID, "Lumber yard north", true},
      {"the built-in source under its own name", builtIn, kBuiltInSourceName, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    JCLimitsRecord r;
    r.Report = kInvoiceFamily;
    int64_t row = 0, revision = 0;
    if (c.source) {
      Local<JCLimitsRecord> l("JCLimits");
      l.buf.LimitID = c.source;
      ASSERT_EQ(l.acc.TryFetch(JCLimitsRecord::KeyLimitID), db::Level::Benign);
      r = l.buf.rec();
      row = l.buf.rowId();
      revision = l.buf.revision();
    }
    const std::string was = c.source ? stored(c.source) : "";
    r.ReportTitle = c.title;
    EXPECT_EQ(saveInvoiceSource(r, c.source == 0, row, revision), c.saved);
    if (c.saved) {
      EXPECT_EQ(stored(c.source), c.title);
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("\"" + c.title + "\" is the name of the built-in import source", 0), 0u) << told[0];
    for (const auto& each : invoiceSources()) {
      EXPECT_TRUE(!isBuiltInSource(each.title) || each.limitId == builtIn) << "a user's source under the built-in name";
    }
    if (c.source) {
      EXPECT_EQ(stored(c.source), was);
    }
  }
  rt::setPresenter(was);
}

// Exported, deleted and imported again through the built-in source, every invoice comes back field
// for field: quotes, commas, line breaks, long texts, every line type (a job line without an account
// too), tax and a card payment.
TEST_F(InvoiceImport, ExportedBatchImportsBackFieldForField) {
  const std::string longLine(100, 'L');
  APDetBRecord noAccount = jobLine("40.00");   // a job line entered without an account
  noAccount.ControlAccount = "";
  {
    auto e = entryOf(1, {line(12345), jobLine("250.50"), equipmentLine("99.99"), noAccount});
    e.inv.Description = "Say \"when\", then stop";
    e.inv.PurchaseOrderID = "PO-7";
    e.inv.JobID = "J1";   // the invoice's own job and cost code, apart from its lines'
    e.inv.CostCode = "100M";
    e.inv.DueDate = rt::date(7, 15, 2026);
    e.inv.Discount = dec("5.25");
    e.inv.DiscountExpires = rt::date(6, 25, 2026);
    e.lines[0].Description = "two\nlines, and \"quotes\"";
    e.lines[1].Description = longLine;
    e.lines[0].Quantity = dec("2.5");
    e.lines[0].UnitCost = *rt::Decimal::parse("49.382");
    entered(e, "10.00");
  }
  {
    auto e = entryOf(2, {line(5000)});
    e.inv.Description = std::string(50, 'D');
    e.inv.PrePaid = 2;
    e.inv.CheckNo = "Card";
    e.inv.CheckingAccount = "2300";
    e.inv.PaidDate = rt::date(6, 10, 2026);
    entered(e);
  }
  {
    auto e = entryOf(3, {});   // an invoice without lines
    entered(e);
  }
  enterIn(2);   // an invoice of another batch stays out of this batch's file
  entered(entryOf(1, {line(7700)}));
  enterIn(1);
  const auto before = batchInvoices(1);
  ASSERT_EQ(before.size(), 3u);
  std::map<std::string, std::vector<APDetBRecord>> beforeLines;
  for (const auto& i : before) beforeLines[i.InvoiceNo.str()] = linesOf(i.InvoiceID);

  const std::string path = (dir_ / "export.csv").string();
  ExportOutcome ex = exportInvoices(1, path);
  ASSERT_TRUE(ex.written) << ex.problem;
  EXPECT_EQ(ex.invoices, 3);
  EXPECT_EQ(ex.lines, 5);
  for (const auto& i : before) {
    answers.answers = {1};
    ASSERT_TRUE(invoices::deleteInvoice(answers, 1, i.InvoiceID)) << answers.text();
  }
  ASSERT_TRUE(batchInvoices(1).empty());

  Preview p = previewInvoices(builtIn(path), 1);
  ASSERT_EQ(errorsOf(p), "");
  ASSERT_EQ(p.goodHeaders(), 3u);
  ImportOutcome in = importInvoices(answers, p, false);
  ASSERT_TRUE(in.written) << in.problem << answers.text();
  EXPECT_EQ(in.payments, 1);

  const auto after = batchInvoices(1);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& b : before) {
    SCOPED_TRACE(b.InvoiceNo.str());
    auto a = std::find_if(after.begin(), after.end(), [&](const APInvBRecord& x) { return x.InvoiceNo.str() == b.InvoiceNo.str(); });
    ASSERT_NE(a, after.end());
    EXPECT_EQ(a->VendorID, b.VendorID);
    EXPECT_EQ(a->Type.str(), b.Type.str());
    EXPECT_EQ(a->InvoiceDate, b.InvoiceDate);
    EXPECT_EQ(a->DueDate, b.DueDate);
    EXPECT_EQ(a->Description.str(), b.Description.str());
    EXPECT_EQ(a->JobID.str(), b.JobID.str());
    EXPECT_EQ(a->CostCode.str(), b.CostCode.str());
    EXPECT_EQ(a->Quantity.value(), b.Quantity.value());
    EXPECT_EQ(a->Tax.value(), b.Tax.value());
    EXPECT_EQ(a->Discount.value(), b.Discount.value());
    EXPECT_EQ(a->DiscountExpires, b.DiscountExpires);
    EXPECT_EQ(a->Retention.value(), b.Retention.value());
    EXPECT_EQ(a->PurchaseOrderID.str(), b.PurchaseOrderID.str());
    EXPECT_EQ(a->ApprovedAmount.value(), b.ApprovedAmount.value());
    EXPECT_EQ(a->PreTaxAmount.value(), b.PreTaxAmount.value());
    EXPECT_EQ(a->PrePaid, b.PrePaid);
    EXPECT_EQ(a->CheckNo.str(), b.CheckNo.str());
    EXPECT_EQ(a->CheckingAccount.str(), b.CheckingAccount.str());
    EXPECT_EQ(a->PaidDate, b.PaidDate);
    EXPECT_EQ(a->Payments.value(), b.Payments.value());
    EXPECT_EQ(a->PayStatusFlag.str(), b.PayStatusFlag.str());
    EXPECT_EQ(a->APAccount.str(), b.APAccount.str());
    const auto al = linesOf(a->InvoiceID);
    const auto& bl = beforeLines[b.InvoiceNo.str()];
    ASSERT_EQ(al.size(), bl.size());
    for (std::size_t k = 0; k < al.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(al[k].DetailType.str(), bl[k].DetailType.str());
      EXPECT_EQ(al[k].Quantity.value(), bl[k].Quantity.value());
      EXPECT_EQ(al[k].UnitCost.value(), bl[k].UnitCost.value());
      EXPECT_EQ(al[k].Amount.value(), bl[k].Amount.value());
      EXPECT_EQ(al[k].TaxAmount.value(), bl[k].TaxAmount.value());
      EXPECT_EQ(al[k].TotalAmount.value(), bl[k].TotalAmount.value());
      EXPECT_EQ(al[k].JobID.str(), bl[k].JobID.str());
      EXPECT_EQ(al[k].CostCode.str(), bl[k].CostCode.str());
      EXPECT_EQ(al[k].EquipmentID.str(), bl[k].EquipmentID.str());
      EXPECT_EQ(al[k].CostCategory.str(), bl[k].CostCategory.str());
      EXPECT_EQ(al[k].ControlAccount.str(), bl[k].ControlAccount.str());
      EXPECT_EQ(al[k].Description.str(), bl[k].Description.str());
      EXPECT_EQ(al[k].AccountDisplay.str(), bl[k].AccountDisplay.str());
      EXPECT_EQ(al[k].Payments.value(), bl[k].Payments.value());
    }
  }
  // the card payment came back with its payment rows
  const auto paid = std::find_if(after.begin(), after.end(), [](const APInvBRecord& x) { return x.PrePaid == 2; });
  ASSERT_NE(paid, after.end());
  int payments = 0;
  for (const auto& pm : all<APInvPmBRecord>("APInvPmB"))
    if (pm.InvoiceID == paid->InvoiceID) {
      ++payments;
      EXPECT_EQ(pm.CheckingAccount.str(), "2300");
      EXPECT_EQ(pm.AmountPaid.value(), dec("50.00"));
    }
  EXPECT_EQ(payments, 1);
  // written again, the file is the same
  const std::string again = (dir_ / "again.csv").string();
  ASSERT_TRUE(exportInvoices(1, again).written);
  EXPECT_EQ(fileText(again), fileText(path));
}

// The export writes through the one file-writing routine: a planted link, a device, the company's
// database or its backup is refused with the reason and left as it was.
TEST_F(InvoiceImport, TheExportRefusesLinksDevicesAndTheCompanysFiles) {
  auto e = entryOf(1, {line(1000)});
  entered(e);
  twk_test::PlantedTargets planted(dir_ / "planted");
  for (const auto& t : planted.targets()) {
    const ExportOutcome o = exportInvoices(1, t.path);
    EXPECT_FALSE(o.written) << t.what;
    EXPECT_NE(o.problem, "") << t.what;
    EXPECT_EQ(planted.changed(), "") << t.what;
  }
  EXPECT_TRUE(exportInvoices(1, (dir_ / "kept.csv").string()).written);
}

// Every malformed file is refused row by row with its line number and reason; nothing of it is
// written unless the good rows are chosen, and then only they.
// The preview tells how far it has read and checked: the percent grows with the bytes of the
// header file, then of the detail file, and ends at 100.
TEST_F(InvoiceImport, ThePreviewTellsHowFarItHasReadBothFiles) {
  std::string head, detail;
  for (int i = 1; i <= 3000; ++i) {
    head += std::to_string(i) + ",1,\"P-" + std::to_string(i) + "\",6/1/2026,\"paint and brushes for the north wing\"\r\n";
    detail += std::to_string(i) + ",12.50,5100,\"paint\"\r\n";
  }
  InvoiceSource s;
  s.title = "Two files";
  s.fileType = 0;
  s.layout = "I00V00#00D00N00###I00A00G00D00";
  s.headerFile = file("head.csv", head);
  s.detailFile = file("detail.csv", detail);
  std::vector<int> told;
  const Preview p = previewInvoices(s, 1, [&](int percent) { told.push_back(percent); });
  EXPECT_EQ(p.headers.size(), 3000u) << errorsOf(p).substr(0, 500);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(std::adjacent_find(told.begin(), told.end(), [](int a, int b) { return b <= a; }), told.end()) << "only growing";
  EXPECT_EQ(told.back(), 100);
  // the header file's end is told before the detail file is read, and reading it took more than one step
  const int headerShare = int(head.size() * 100 / (head.size() + detail.size()));
  EXPECT_NE(std::find(told.begin(), told.end(), headerShare), told.end());
  EXPECT_LT(told.front(), headerShare);
  // without a listener the same preview is made
  EXPECT_EQ(previewInvoices(s, 1).headers.size(), 3000u);
}

TEST_F(InvoiceImport, MalformedFilesAreListedAndNothingIsWritten) {
  openBatch(2);
  entered(entryOf(1, {line(1000)}));   // T-1 of vendor 1 in batch 2 (the builder numbers its entries)
  const std::string good = "H,1,\"OK-1\",6/1/2026,,T,\"fine\",\"\",\"\",0,0,0,,0,\"\",10,,\"\",\"\"\r\nD,1,10,10,\"\",\"\",\"\",\"\",\"5100\",\"x\"\r\n";
  // an invoice of one line of 100.00, its tax, discount, discount date and retention as given
  const auto hundred = [](const std::string& taxDiscountRetention) {
    return "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0," + taxDiscountRetention +
           ",\"\",,,\"\",\"\"\r\nD,1,100,100,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n";
  };
  // an invoice prepaid on 6/1/2026 by check of checking account 1000, its number as given
  const auto prepaidBy = [](const std::string& check) {
    return "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,6/1/2026,\"" + check + "\",\"1000\"\r\n";
  };
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    uint32_t line;
    const char* problem = "Some rows of the file were refused; nothing was imported.";   // the import's answer
  } cases[] = {
      {"wrong column count", "H,1,\"A\",6/1/2026,,T\r\n", "The record holds 6 fields", 1},
      {"bad date", "H,1,\"A\",2/30/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",10,,\"\",\"\"\r\n", "Invoice Date: \"2/30/2026\"", 1},
      {"bad amount", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",1O,,\"\",\"\"\r\n", "Total Amount: \"1O\" is not a number", 1},
      {"unknown vendor", "H,77,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,,\"\",\"\"\r\n", "Vendor ID: 77 is not on file", 1},
      {"unknown job", "H,1,\"A\",6/1/2026,,T,\"\",\"J9\",\"\",0,0,0,,0,\"\",0,,\"\",\"\"\r\n", "Job: J9", 1},
      {"unknown cost code", "H,1,\"A\",6/1/2026,,S,\"\",\"J1\",\"999M\",0,0,0,,0,\"\",0,,\"\",\"\"\r\n", "Cost Code: 999M", 1},
      {"unknown account", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"\",\"\",\"\",\"\",\"9999\",\"\"\r\n",
       "Bad Account#: 9999", 2},
      {"unknown equipment", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"\",\"\",\"EQ9\",\"FUEL\",\"\",\"\"\r\n",
       "Bad Equipment Code: EQ9 is not on file.", 2},
      {"a line's unknown job", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"J9\",\"100M\",\"\",\"\",\"5100\",\"\"\r\n", "Job: J9 is not on file.", 2},
      {"a line's cost code not budgeted on its job", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"J1\",\"999M\",\"\",\"\",\"5100\",\"\"\r\n", "Bad Cost Code: 999M (not budgeted on job J1).", 2},
      {"a job line's unknown account", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"J1\",\"100M\",\"\",\"\",\"9999\",\"\"\r\n", "Bad Account#: 9999 is not in the chart of accounts.", 2},
      {"a line without an account", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"\",\"\",\"\",\"\",\"\",\"\"\r\n", "Bad Account#: the line has no account.", 2},
      {"line before any invoice", "D,1,5,5,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n", "Detail with no Invoice: 0", 1},
      {"duplicate in the file", good + good, "is on line 1 of the file too", 3},
      {"duplicate in a batch", "H,1,\"T-1\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,,\"\",\"\"\r\n", "is already in batch 2", 1},
      {"unclosed quote", "H,1,\"A,6/1/2026\r\n", "never closed", 1},
      {"card without account", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,6/1/2026,\"CARD\",\"\"\r\n",
       "Card payment without a card account", 1},
      {"an unknown checking account", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,6/1/2026,\"5512\",\"9999\"\r\n",
       "Bad Checking Account#: 9999", 1},
      {"a card account that is no card's", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,6/1/2026,\"CARD\",\"5100\"\r\n",
       "Card account 5100 is not a credit card account of the chart of accounts.", 1},
      {"check without account", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,6/1/2026,\"5512\",\"\"\r\n",
       "Check payment without a checking account", 1},
      {"not the code page", "H,1,\"A\x81\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,,\"\",\"\"\r\n", "no character of the company's code page", 1},
      {"a NUL byte in a text", std::string("H,1,\"NUL\0BYTE\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",0,,\"\",\"\"\r\n", 58),
       "Invoice Number holds a NUL character (byte 0) after \"NUL\"", 1},
      {"a NUL byte in a line's text", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\n" +
                                        std::string("D,1,5,5,\"\",\"\",\"\",\"\",\"5100\",\"x\0y\"\r\n", 34),
       "holds a NUL character (byte 0) after \"x\"", 2},
      {"empty file", "", "The file holds no records.", 0, "The file could not be read; nothing was imported."},
      {"total without lines", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",12,,\"\",\"\"\r\n", "has no lines for its total", 1},
      // the figures every invoice form refuses: a discount or a retention beyond what the invoice bills
      {"a discount above the invoice", hundred("0,500,,0"), "Discount Amount: The discount of 500.00 is more than", 1},
      {"a discount above the amount before tax", hundred("5,102,,0"), "Discount Amount: The discount of 102.00 is more than", 1},
      {"a negative discount", hundred("0,-5,,0"), "Discount Amount: The discount of -5.00 is more than", 1},
      {"a negative retention", hundred("0,0,,-5"), "Retention Amount: The retention of -5.00 is more than", 1},
      // a value is taken as it is written, or refused
      {"a blank inside a total", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",2 5.00,,\"\",\"\"\r\n",
       "Total Amount: \"2 5.00\" is not a number", 1},
      {"a blank inside a line's amount",
       "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",,,\"\",\"\"\r\nD,1,1250,1 250.00,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n",
       "Amount: \"1 250.00\" is not a number", 2},
      {"no total and no lines", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",,,\"\",\"\"\r\n", "has no lines and its Total Amount is blank", 1},
      {"an unknown invoice type", "H,1,\"A\",6/1/2026,,X,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n",
       "Invoice Type: X is not T (trade) or S (subcontract)", 1},
      // totals wider than an invoice holds
      {"two lines past the widest invoice",
       "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",,,\"\",\"\"\r\n"
       "D,1,9000000000000,9000000000000.00,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\nD,1,9000000000000,9000000000000.00,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n",
       "its lines (18,000,000,000,000.00) and Tax Amount (0.00) come to more than an invoice holds", 1},
      {"two lines past the widest invoice, a tax taking them back under it",
       "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,-9000000000000,0,,0,\"\",,,\"\",\"\"\r\n"
       "D,1,9000000000000,9000000000000.00,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\nD,1,9000000000000,9000000000000.00,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n",
       "its lines (18,000,000,000,000.00) and Tax Amount (-9,000,000,000,000.00) come to more than an invoice holds", 1},
      {"quantity times unit cost past the widest amount",
       "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",,,\"\",\"\"\r\nD,99999999999,99999999999,,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n",
       "Amount: Quantity 99999999999 times Unit Cost 99999999999 is more than an amount holds", 2},
      {"tax past the widest invoice", hundred("9999999999999.99,0,,0"), "and Tax Amount (9,999,999,999,999.99) come to more than", 1},
      {"a discount of the widest figure", hundred("0,9999999999999.99,,0"),
       "Discount Amount: The discount of 9,999,999,999,999.99 is more than the invoice's discountable amount (100.00)", 1},
      // a prepaid check's number as the invoice window reads it, or refused by the window's words
      {"a prepaid check number with an exponent", prepaidBy("1e4"), "Check number \"1e4\" is not one number: type it in digits only.", 1},
      {"a prepaid check number with a minus behind", prepaidBy("10246-"), "Check number \"10246-\" is not one number", 1},
      {"a prepaid check number with a blank inside", prepaidBy("10 246"), "Check number \"10 246\" is not one number", 1},
      {"a prepaid check number in fullwidth digits", prepaidBy("\uFF11\uFF10\uFF12\uFF14\uFF16"),
       "Check number \"\uFF11\uFF10\uFF12\uFF14\uFF16\" is not one number", 1},
  };
  const auto invoicesBefore = all<APInvBRecord>("APInvB").size();
  const auto linesBefore = all<APDetBRecord>("APDetB").size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preview p = previewInvoices(builtIn(file("bad.csv", c.text)), 1);
    const std::string errors = errorsOf(p);
    EXPECT_NE(errors.find(std::to_string(c.line) + " refused: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    ImportOutcome o = importInvoices(answers, p, false);
    EXPECT_FALSE(o.written);
    EXPECT_EQ(o.problem, c.problem);
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), invoicesBefore);
    EXPECT_EQ(all<APDetBRecord>("APDetB").size(), linesBefore);
  }
  // a retention of all the invoice bills, its tax with it, is no reason to refuse it
  Preview whole = previewInvoices(builtIn(file("whole.csv", hundred("5,0,,105"))), 1);
  EXPECT_EQ(errorsOf(whole), "");
  // a blank invoice type is a trade invoice, not an unknown type
  Preview untyped = previewInvoices(
      builtIn(file("untyped.csv", "H,1,\"A\",6/1/2026,,,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n")), 1);
  EXPECT_EQ(errorsOf(untyped), "");
  // a row refused for several reasons lists every one of them
  Preview many = previewInvoices(builtIn(file("many.csv", "H,77,\"A\",2/30/2026,,T,\"\",\"J9\",\"\",0,0,0,,0,\"\",1O,,\"\",\"Z\"\r\n")), 1);
  EXPECT_GE(many.errors.size(), 4u) << errorsOf(many);
  // the good rows imported on request, the refused ones and their lines left out
  Preview mixed = previewInvoices(
      builtIn(file("mixed.csv", good + "H,77,\"B\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\nD,1,5,5,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n")), 1);
  ASSERT_TRUE(mixed.anyRefused());
  EXPECT_FALSE(importInvoices(answers, mixed, false).written);
  ImportOutcome o = importInvoices(answers, mixed, true);
  ASSERT_TRUE(o.written) << o.problem;
  EXPECT_EQ(o.invoices, 1);
  EXPECT_EQ(o.lines, 1);
  for (const auto& l : all<APDetBRecord>("APDetB")) {
    bool hasInvoice = false;
    for (const auto& i : all<APInvBRecord>("APInvB")) hasInvoice = hasInvoice || i.InvoiceID == l.InvoiceID;
    EXPECT_TRUE(hasInvoice) << "line " << l.DetailID << " without its invoice";
  }
  // a two-file source whose detail file is missing imports nothing
  InvoiceSource two;
  two.fileType = 0;
  two.layout = "I00V00#00D00A00###I00A00G00";
  two.headerFile = file("h.csv", "1,1,\"Z-1\",6/1/2026,10\r\n");
  two.detailFile = (dir_ / "missing.csv").string();
  Preview missing = previewInvoices(two, 1);
  EXPECT_TRUE(missing.blocked);
  EXPECT_NE(errorsOf(missing).find("does not exist"), std::string::npos);
  EXPECT_FALSE(importInvoices(answers, missing, true).written);
  // two invoices of one id in a two-file source: the second is refused, and the lines go to the first
  two.headerFile = file("h.csv", "7,1,\"Z-7\",6/1/2026,10\r\n7,1,\"Z-8\",6/1/2026,10\r\n");
  two.detailFile = file("d.csv", "7,10,5100\r\n");
  Preview twice = previewInvoices(two, 1);
  EXPECT_EQ(errorsOf(twice), "2 refused: Duplicate Invoice ID: 7\n");
  ASSERT_TRUE(importInvoices(answers, twice, true).written);
  std::map<std::string, rt::Decimal> byNumber;
  for (const auto& i : all<APInvBRecord>("APInvB")) byNumber[rt::clip(i.InvoiceNo.str())] = i.ApprovedAmount.value();
  EXPECT_EQ(byNumber["Z-7"], dec("10.00"));
  EXPECT_FALSE(byNumber.count("Z-8")) << "the second invoice of id 7";
  // a job line without an account is refused when the company names no default job account
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.DefaultJobAccount = ""; });
  Preview noJobAccount = previewInvoices(
      builtIn(file("nojob.csv", "H,1,\"A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\n"
                                "D,1,5,5,\"J1\",\"100M\",\"\",\"\",\"\",\"\"\r\n")),
      1);
  EXPECT_NE(errorsOf(noJobAccount)
                .find("2 refused: Bad Account#: the job line has no account and the company names no default job account."),
            std::string::npos)
      << errorsOf(noJobAccount);
}

// A line whose amount the file leaves out takes its quantity times its unit cost, rounded to the
// cent (half a cent up), never cut off.
TEST_F(InvoiceImport, ALineWithoutItsAmountIsQuantityTimesUnitCostRoundedToTheCent) {
  struct Case {
    const char* quantity;
    const char* unitCost;
    const char* total;
    long long cents;
  } cases[] = {{"3", "0.335", "1.01", 101}, {"2", "0.3333", "0.67", 67}, {"1.5", "2.01", "3.02", 302}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " at " + c.unitCost);
    const std::string number = "Q-" + std::to_string(++n);
    const std::string text = "H,1,\"" + number + "\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\"," + c.total + ",,\"\",\"\"\r\n" +
                             "D," + c.quantity + "," + c.unitCost + ",,\"\",\"\",\"\",\"\",\"5100\",\"\"\r\n";
    Preview p = previewInvoices(builtIn(file("q.csv", text)), 1);
    ASSERT_FALSE(p.anyRefused()) << errorsOf(p);
    const ImportOutcome o = importInvoices(answers, p, false);
    ASSERT_TRUE(o.written) << o.problem;
    uint32_t id = 0;
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (rt::clip(i.InvoiceNo.str()) == number) id = i.InvoiceID;
    ASSERT_NE(id, 0u);
    long long lines = 0;
    for (const auto& l : all<APDetBRecord>("APDetB"))
      if (l.InvoiceID == id) lines += cents(l.Amount.value());
    EXPECT_EQ(lines, c.cents);
  }
}

// Imported invoices are the invoices trade entry makes of the same figures, and they post into
// balanced books: a two-file trade invoice with its tax, a paid one with its payment, one-record rows
// merged by vendor.
TEST_F(InvoiceImport, ImportedInvoicesEqualEnteredOnesAndPostBalanced) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                        [](SystemsRecord& s) { s.DefaultCheckingAccount = "1000"; });
  InvoiceSource two;
  two.title = "Portal";
  two.fileType = 0;
  two.format = 'T';
  two.headerHeading = true;
  two.layout = writeLayout({{'I', 0}, {'V', 0}, {'#', 0}, {'D', 0}, {'T', 0}, {'X', 0}, {'A', 0}, {'p', 0}, {'k', 0}},
                           {{'I', 0}, {'A', 0}, {'G', 0}, {'J', 0}, {'C', 0}, {'D', 0}});
  two.headerFile = file("h.txt", "id\tvendor\tno\tdate\ttype\ttax\ttotal\tpaid\tcheck\n"
                                 "7\t1\tPORTAL-1\t6/2/2026\tT\t10.00\t110.00\t\t\n"
                                 "8\t2\tPORTAL-2\t6/3/2026\tT\t0\t40.00\t6/3/2026\t5512\n");
  two.detailFile = file("d.txt", "7\t33.33\t5100\t\t\tfirst\n7\t66.67\t\tJ1\t100M\tsecond\n8\t40.00\t5100\t\t\tpaid\n");
  Preview p = previewInvoices(two, 1);
  ASSERT_EQ(errorsOf(p), "");
  ImportOutcome o = importInvoices(answers, p, false);
  ASSERT_TRUE(o.written) << o.problem;
  EXPECT_EQ(o.invoices, 2);

  // the same invoice through trade entry
  auto e = entryOf(1, {line(3333), jobLine("66.67")});
  e.inv.InvoiceNo = "ENTERED-1";
  e.inv.InvoiceDate = rt::date(6, 2, 2026);
  e.lines[0].Description = "first";
  e.lines[1].Description = "second";
  const uint32_t enteredId = entered(e, "10.00");
  APInvBRecord imported, byHand;
  for (const auto& i : all<APInvBRecord>("APInvB")) {
    if (i.InvoiceNo.str() == "PORTAL-1") imported = i;
    if (i.InvoiceID == enteredId) byHand = i;
  }
  EXPECT_EQ(imported.ApprovedAmount.value(), dec("110.00"));   // the tax kept in the total
  EXPECT_EQ(imported.ApprovedAmount.value(), byHand.ApprovedAmount.value());
  EXPECT_EQ(imported.PreTaxAmount.value(), byHand.PreTaxAmount.value());
  EXPECT_EQ(imported.Tax.value(), byHand.Tax.value());
  EXPECT_EQ(imported.DueDate, byHand.DueDate);
  EXPECT_EQ(imported.APAccount.str(), byHand.APAccount.str());
  EXPECT_EQ(imported.PayStatusFlag.str(), byHand.PayStatusFlag.str());
  EXPECT_EQ(imported.JobID.str(), byHand.JobID.str());
  const auto il = linesOf(imported.InvoiceID), hl = linesOf(byHand.InvoiceID);
  ASSERT_EQ(il.size(), hl.size());
  for (std::size_t k = 0; k < il.size(); ++k) {
    EXPECT_EQ(il[k].TaxAmount.value(), hl[k].TaxAmount.value());
    EXPECT_EQ(il[k].TotalAmount.value(), hl[k].TotalAmount.value());
    EXPECT_EQ(il[k].AccountDisplay.str(), hl[k].AccountDisplay.str());
    EXPECT_EQ(il[k].DetailType.str(), hl[k].DetailType.str());
  }

  // one record per row, one invoice per vendor: rows of the same invoice become one invoice
  InvoiceSource one;
  one.fileType = 2;
  one.onePerRow = false;
  one.layout = writeLayout({{'V', 0}, {'#', 0}, {'D', 0}, {'Q', 0}, {'u', 0}, {'G', 0}, {'N', 0}, {'X', 0}}, {});
  one.headerFile = file("one.csv", "3,R-1,6/4/2026,3,12.5,5100,\"first\",1.50\r\n3,R-1,6/4/2026,1,10,6000,\"second\",0\r\n");
  Preview rows = previewInvoices(one, 1);
  ASSERT_EQ(errorsOf(rows), "");
  ASSERT_TRUE(importInvoices(answers, rows, false).written);
  int merged = 0;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "R-1") {
      ++merged;
      EXPECT_EQ(i.ApprovedAmount.value(), dec("47.50"));
      EXPECT_EQ(i.Tax.value(), dec("1.50")) << "the tax within the first row's 37.50";
      EXPECT_EQ(linesOf(i.InvoiceID).size(), 2u);
      rt::Decimal before;
      for (const auto& l : linesOf(i.InvoiceID)) before += l.Amount.value();
      EXPECT_EQ(before, dec("46.00")) << "the lines before tax";
    }
  EXPECT_EQ(merged, 1);
  // a merged row adds its quantity, discount and retention, and fills the date, the discount's
  // expiry, the description and the purchase order the invoice left open; a later row changes none
  // of them
  one.layout = writeLayout({{'V', 0}, {'#', 0}, {'D', 0}, {'Q', 0}, {'u', 0}, {'G', 0}, {'N', 0}, {'S', 0}, {'E', 0}, {'P', 0}, {'R', 0}}, {});
  one.headerFile = file("two.csv", "3,R-2,,2,10,5100,,1.00,,,2.00\r\n3,R-2,6/5/2026,3,10,6000,\"second\",0.50,6/30/2026,PO-7,1.00\r\n"
                                   "3,R-2,6/6/2026,1,5,6000,\"third\",0,7/31/2026,PO-8,0\r\n");
  rows = previewInvoices(one, 1);
  ASSERT_EQ(errorsOf(rows), "");
  ASSERT_TRUE(importInvoices(answers, rows, false).written);
  merged = 0;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "R-2") {
      ++merged;
      EXPECT_EQ(i.InvoiceDate, rt::date(6, 5, 2026)) << "the first row's date was today's";
      EXPECT_EQ(i.Quantity.value(), dec("6"));
      EXPECT_EQ(i.Discount.value(), dec("1.50"));
      EXPECT_EQ(i.Retention.value(), dec("3.00"));
      EXPECT_EQ(i.DiscountExpires, rt::date(6, 30, 2026));
      EXPECT_EQ(rt::clip(i.Description.str()), "second");
      EXPECT_EQ(rt::clip(i.PurchaseOrderID.str()), "PO-7");
      EXPECT_EQ(i.ApprovedAmount.value(), dec("55.00"));
    }
  EXPECT_EQ(merged, 1);

  // a row paid by check without a paid date is paid on its invoice date, from the row's own
  // checking account before the batch's; its payment row the same; a row paid by check without an
  // account is paid from the batch's checking account before the company's; a row paid by card
  // without an account is paid from the batch's credit card account
  {
    APBatchRecord b;
    twkap::invoices::primeBatch(b, false);
    b.BatchID = 5;
    b.Description = "Batch 5";
    b.CheckingAccount = "1000";
    b.CreditCardAccount = "2300";
    Recorder saving;
    ASSERT_TRUE(twkap::invoices::saveBatch(saving, b, true, true));
  }
  InvoiceSource paid = two;
  paid.layout = writeLayout({{'I', 0}, {'V', 0}, {'#', 0}, {'D', 0}, {'T', 0}, {'X', 0}, {'A', 0}, {'p', 0}, {'k', 0}, {'a', 0}},
                            {{'I', 0}, {'A', 0}, {'G', 0}, {'J', 0}, {'C', 0}, {'D', 0}});
  paid.headerFile = file("hp.txt", "id\tvendor\tno\tdate\ttype\ttax\ttotal\tpaid\tcheck\taccount\n"
                                   "9\t2\tPORTAL-3\t6/4/2026\tT\t0\t25.00\t\t5513\t1010\n"
                                   "10\t2\tPORTAL-4\t6/4/2026\tT\t0\t15.00\t\tCard\t\n"
                                   "11\t2\tPORTAL-5\t6/4/2026\tT\t0\t12.00\t\t5514\t\n");
  paid.detailFile = file("dp.txt", "9\t25.00\t5100\t\t\tpaid by check\n10\t15.00\t5100\t\t\tpaid by card\n"
                                   "11\t12.00\t5100\t\t\tpaid by check from the batch's account\n");
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                        [](SystemsRecord& s) { s.DefaultCheckingAccount = "1010"; });   // apart from the batch's
  Preview byCheck = previewInvoices(paid, 5);
  ASSERT_EQ(errorsOf(byCheck), "");
  ASSERT_TRUE(importInvoices(answers, byCheck, false).written);
  bool paidRow = false;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "PORTAL-3") {
      EXPECT_EQ(i.PaidDate, rt::date(6, 4, 2026)) << "the invoice date";
      EXPECT_EQ(rt::clip(i.CheckingAccount.str()), "1010") << "the row's account";
      for (const auto& pm : all<APInvPmBRecord>("APInvPmB"))
        if (pm.InvoiceID == i.InvoiceID) {
          paidRow = true;
          EXPECT_EQ(pm.PaidDate, rt::date(6, 4, 2026));
          EXPECT_EQ(rt::clip(pm.CheckingAccount.str()), "1010");
          EXPECT_EQ(rt::clip(pm.CheckNo.str()), "5513");
        }
    }
  EXPECT_TRUE(paidRow);
  bool cardRow = false;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "PORTAL-4") {
      EXPECT_EQ(i.PrePaid, 2);
      EXPECT_EQ(rt::clip(i.CheckingAccount.str()), "2300") << "the batch's card account";
      for (const auto& pm : all<APInvPmBRecord>("APInvPmB"))
        if (pm.InvoiceID == i.InvoiceID) {
          cardRow = true;
          EXPECT_EQ(rt::clip(pm.CheckingAccount.str()), "2300");
        }
    }
  EXPECT_TRUE(cardRow);
  bool batchAccountRow = false;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "PORTAL-5") {
      EXPECT_EQ(rt::clip(i.CheckingAccount.str()), "1000") << "the batch's checking account, not the company's";
      for (const auto& pm : all<APInvPmBRecord>("APInvPmB"))
        if (pm.InvoiceID == i.InvoiceID) {
          batchAccountRow = true;
          EXPECT_EQ(rt::clip(pm.CheckingAccount.str()), "1000");
        }
    }
  EXPECT_TRUE(batchAccountRow);

  // the paid invoice carries its payment
  bool paymentFound = false;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "PORTAL-2")
      for (const auto& pm : all<APInvPmBRecord>("APInvPmB"))
        paymentFound = paymentFound || (pm.InvoiceID == i.InvoiceID && pm.CheckNo.str() == "5512");
  EXPECT_TRUE(paymentFound);

  twkap::PostingResult posted = postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem << told();
  balanced("posting the imported batch");
}


// The invoices of a file take the next invoice numbers, in the file's order and one after another, as
// entry would have given them; their lines the next line numbers; and the next invoice entered by
// hand the number after the last imported one.
TEST_F(ImportProcesses, ImportedInvoicesTakeTheNextNumbersInTurn) {
  const uint32_t before = entered(entryOf(1, {line(5000)}));
  uint32_t lastLine = 0;
  for (const auto& l : all<APDetBRecord>("APDetB")) lastLine = std::max(lastLine, uint32_t(l.DetailID));
  const Preview p = previewInvoices(threeInvoices(), 1);
  ASSERT_EQ(errorsOf(p), "");
  ASSERT_TRUE(importInvoices(answers, p, false).written);
  std::map<std::string, uint32_t> idOf;
  for (const auto& i : all<APInvBRecord>("APInvB")) idOf[rt::clip(i.InvoiceNo.str())] = i.InvoiceID;
  EXPECT_EQ(idOf["P-1"], before + 1);
  EXPECT_EQ(idOf["P-2"], before + 2);
  EXPECT_EQ(idOf["P-3"], before + 3);
  for (const char* number : {"P-1", "P-2", "P-3"}) {
    const auto lines = linesOf(idOf[number]);
    ASSERT_EQ(lines.size(), 1u) << number;
    EXPECT_EQ(lines[0].DetailID, ++lastLine) << number;
  }
  EXPECT_EQ(entered(entryOf(2, {line(1000)})), before + 4);
}

TEST_F(ImportProcesses, NothingIsImportedIntoABatchWhileAnotherWorkstationPostsIt) {
  // the batch holds an invoice entered by hand, which Bob is posting
  entered(entryOf(1, {line(5000)}));
  const Preview p = previewInvoices(threeInvoices(), 1);
  ASSERT_EQ(errorsOf(p), "");

  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t bob = workstation("BOB", [&](std::string& told) {
    TagQue.free();
    tagId(TagQue, 1);
    twk_test::BuilderAnswers r;
    PostingProtocol posting(PostOperation::InvoiceBatches, r);
    if (!posting.begin()) {
      told = r.text();
      return 2;
    }
    signal(ready[1]);
    if (!waitFor(go[0])) return 4;   // the posting is under way until the parent says so
    const bool posted = posting.handOff();
    told = r.text();
    return posted ? 0 : 1;
  });
  ASSERT_GE(bob, 0);
  ASSERT_TRUE(waitFor(ready[0])) << said("BOB");

  const long before = count<APInvBRecord>("APInvB"), lines = count<APDetBRecord>("APDetB");
  ImportOutcome refused = importInvoices(answers, p, false);
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(refused.problem,
            "Batch 1 may be among the batches being posted. Right now Bob C. is posting A/P Invoices."
            "|Import the file into batch 1 when they are finished; nothing was imported.");
  EXPECT_EQ(count<APInvBRecord>("APInvB"), before);
  EXPECT_EQ(count<APDetBRecord>("APDetB"), lines);

  signal(go[1]);
  EXPECT_EQ(exitCode(bob), 0) << said("BOB");
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  wholeInvoices("Bob's posting");

  // the posting over, the same preview lands whole in the emptied batch
  ImportOutcome landed = importInvoices(answers, p, false);
  ASSERT_TRUE(landed.written) << landed.problem;
  EXPECT_EQ(landed.invoices, 3);
  EXPECT_EQ(batchInvoices(1).size(), 3u);
  wholeInvoices("the import after the posting");
}

// Only a posting that may write batch files holds an import back: a void (which copies invoices
// back into a batch) refuses it as a posting of batches does, naming who holds the lock; a check
// run under way lets the file land.
TEST_F(ImportProcesses, OnlyAPostingThatWritesBatchesHoldsTheImportBack) {
  struct Case {
    const char* name;
    PostOperation op;
    const char* refusal;   // nullptr: the file lands
  } cases[] = {
      {"a void of invoices", PostOperation::InvoiceVoid,
       "Batch 1 may be among the batches being posted. Right now Bob C. is voiding A/P Invoices."
       "|Import the file into batch 1 when they are finished; nothing was imported."},
      {"a void of checks, under the same lock's name", PostOperation::CheckVoid,
       "Batch 1 may be among the batches being posted. Right now Bob C. is voiding A/P Invoices."
       "|Import the file into batch 1 when they are finished; nothing was imported."},
      {"a check run", PostOperation::CheckRun, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "HELD-" + std::to_string(++n);
    InvoiceSource s = threeInvoices();
    s.headerFile = file("held.csv", "1," + number + ",6/4/2026,3,12.5,5100,\"held\"\r\n");
    const Preview p = previewInvoices(s, 1);
    ASSERT_EQ(errorsOf(p), "");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t bob = workstation("BOB", [&](std::string& told) {
      twk_test::BuilderAnswers r;
      PostingProtocol posting(c.op, r);
      if (!posting.begin()) {
        told = r.text();
        return 2;
      }
      signal(ready[1]);
      if (!waitFor(go[0])) return 4;   // the lock is held until the parent says so
      posting.end();
      return 0;
    });
    ASSERT_GE(bob, 0);
    ASSERT_TRUE(waitFor(ready[0])) << said("BOB");
    const long before = count<APInvBRecord>("APInvB");
    const ImportOutcome o = importInvoices(answers, p, false);
    signal(go[1]);
    EXPECT_EQ(exitCode(bob), 0) << said("BOB");
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    if (c.refusal) {
      EXPECT_FALSE(o.written);
      EXPECT_EQ(o.problem, c.refusal);
      EXPECT_EQ(count<APInvBRecord>("APInvB"), before);
      EXPECT_EQ(countOf(number), 0);
    } else {
      EXPECT_TRUE(o.written) << o.problem;
      EXPECT_EQ(countOf(number), 1);
    }
  }
  wholeInvoices("the imports beside the other postings");
}

TEST_F(ImportProcesses, TwoWorkstationsImportingTheSameFileAtOnceLandItOnce) {
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const InvoiceSource source = threeInvoices();
  // each previews the file (no duplicate anywhere yet), then both import at the same moment
  auto importer = [&](std::string& told) {
    const Preview p = previewInvoices(source, 1);
    if (!errorsOf(p).empty()) {
      told = errorsOf(p);
      return 5;
    }
    signal(ready[1]);
    if (!waitFor(go[0])) return 4;
    twk_test::BuilderAnswers quiet;
    const ImportOutcome o = importInvoices(quiet, p, false);
    told = o.problem;
    return o.written ? 0 : 1;
  };
  const pid_t ann = workstation("ANN", importer);
  const pid_t bob = workstation("BOB", importer);
  ASSERT_TRUE(waitFor(ready[0]) && waitFor(ready[0]));
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  const int a = exitCode(ann), b = exitCode(bob);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

  ASSERT_TRUE((a == 0 && b == 1) || (a == 1 && b == 0)) << a << " " << b << " " << said("ANN") << " | " << said("BOB");
  const std::string refusal = said(a == 1 ? "ANN" : "BOB");
  // the later one finds the numbers the first stored, or (on a loaded machine) the files still held
  EXPECT_TRUE(refusal.find("is already in batch 1 (stored by another user since the preview); nothing was imported. "
                           "Preview the file again.") != std::string::npos ||
              refusal.find("nothing was imported. Try again") != std::string::npos)
      << refusal;
  for (const char* number : {"P-1", "P-2", "P-3"}) EXPECT_EQ(countOf(number), 1) << number;
  EXPECT_EQ(batchInvoices(1).size(), 3u);
  wholeInvoices("two imports at once");
}

// An imported equipment line is charged to its equipment's cost category's account, whatever
// account the file gives it or without one.
TEST_F(InvoiceImport, AnEquipmentLineTakesItsCostCategorysAccount) {
  const std::string text =
      "H,1,\"EQ-A\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",15,,\"\",\"\"\r\n"
      "D,1,5,5,\"\",\"\",\"EQ1\",\"FUEL\",\"5100\",\"the file's account\"\r\n"
      "D,1,10,10,\"\",\"\",\"EQ1\",\"FUEL\",\"\",\"no account\"\r\n";
  Preview p = previewInvoices(builtIn(file("equipment.csv", text)), 1);
  ASSERT_EQ(errorsOf(p), "");
  ASSERT_TRUE(importInvoices(answers, p, false).written) << answers.text();
  const auto imported = batchInvoices(1);
  ASSERT_EQ(imported.size(), 1u);
  const auto lines = linesOf(imported[0].InvoiceID);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    SCOPED_TRACE(l.Description.str());
    EXPECT_EQ(rt::clip(l.EquipmentID.str()), "EQ1");
    EXPECT_EQ(rt::clip(l.ControlAccount.str()), "6000") << "the account of EQ1's FUEL";
  }
  // a cost category that names no account leaves the line the account the file gives
  update<EQCostRecord>("EQCost", [](EQCostRecord&) { return true; }, [](EQCostRecord& c) { c.Account = ""; });
  Preview own = previewInvoices(builtIn(file("equipment2.csv", "H,1,\"EQ-B\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",5,,\"\",\"\"\r\n"
                                                               "D,1,5,5,\"\",\"\",\"EQ1\",\"FUEL\",\"5100\",\"\"\r\n")),
                                1);
  ASSERT_EQ(errorsOf(own), "");
  ASSERT_TRUE(importInvoices(answers, own, false).written) << answers.text();
  std::string accounts;
  for (const auto& i : batchInvoices(1))
    if (rt::clip(i.InvoiceNo.str()) == "EQ-B")
      for (const auto& l : linesOf(i.InvoiceID)) accounts += rt::clip(l.ControlAccount.str());
  EXPECT_EQ(accounts, "5100");
}

}  // namespace import_test
