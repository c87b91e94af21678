// What the invoice import refuses and what it writes: a number stored before (in a batch, also the
// one imported into, or posted in another letter case) refuses its row, also when two workstations
// import one file at once; a record the reader leaves out takes its lines along; an imported
// subcontract invoice posts to the account subcontract entry posts it to.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstring>
#include <iterator>
#include <map>

#include "db/store.h"
#include "invoice_import_fixture.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/posting_control.h"
#include "twkap/vendors/vendor_logic.h"

namespace import_test {

namespace {

// One record per row, one invoice per vendor: M-1 of two rows (100.00 and 50.00) and M-2 of one.
InvoiceSource mergedRows(const std::string& path) {
  InvoiceSource s;
  s.title = "Portal";
  s.fileType = 2;
  s.onePerRow = false;
  s.layout = writeLayout({{'V', 0}, {'#', 0}, {'D', 0}, {'Q', 0}, {'u', 0}, {'G', 0}, {'N', 0}}, {});
  s.headerFile = path;
  return s;
}
const char* kMergedRows = "1,M-1,6/4/2026,1,100,5100,\"first\"\r\n1,M-1,6/4/2026,1,50,5100,\"second\"\r\n"
                          "2,M-2,6/4/2026,3,10,6000,\"third\"\r\n";

// Each account's net of the journal rows posted so far, in cents (debits positive).
std::map<std::string, long long> netByAccount() {
  std::map<std::string, long long> byAccount;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    byAccount[g.Account.str()] += (long long)g.Amount.raw() * (g.DebitCredit == "D" ? 1 : -1);
  return byAccount;
}

}  // namespace

// A file imported a second time (a retry after a failure, or by mistake) lands nowhere: every row
// whose number the batch already holds is refused, though "One Invoice per Vendor" would merge it.
TEST_F(InvoiceImport, AFileImportedAgainIsRefusedRowByRow) {
  const InvoiceSource s = mergedRows(file("merge.csv", kMergedRows));
  Preview first = previewInvoices(s, 1);
  ASSERT_EQ(errorsOf(first), "");
  ImportOutcome o = importInvoices(answers, first, false);
  ASSERT_TRUE(o.written) << o.problem;
  ASSERT_EQ(o.invoices, 2);

  Preview again = previewInvoices(s, 1);
  EXPECT_EQ(errorsOf(again), "1 refused: Invoice No: M-1 of vendor 1 is already in batch 1.\n"
                             "2 refused: Invoice No: M-1 of vendor 1 is already in batch 1.\n"
                             "3 refused: Invoice No: M-2 of vendor 2 is already in batch 1.\n");
  EXPECT_FALSE(importInvoices(answers, again, true).written);
  // the preview taken before the first import is refused by the unit that writes
  ImportOutcome late = importInvoices(answers, first, false);
  EXPECT_FALSE(late.written);
  EXPECT_NE(late.problem.find("is already in batch 1 (stored by another user since the preview)"), std::string::npos)
      << late.problem;
  std::map<std::string, std::pair<rt::Decimal, std::size_t>> byNumber;
  for (const auto& i : batchInvoices(1)) byNumber[i.InvoiceNo.str()] = {i.ApprovedAmount.value(), linesOf(i.InvoiceID).size()};
  EXPECT_EQ(byNumber.size(), 2u);
  EXPECT_EQ(byNumber["M-1"], std::make_pair(dec("150.00"), std::size_t(2)));
  EXPECT_EQ(byNumber["M-2"], std::make_pair(dec("30.00"), std::size_t(1)));
  balanced("the file imported twice");
}

// What was stored since the preview is looked for again by the unit that writes, for every vendor of
// the file: a number of one of them stored in a batch or posted refuses the import; the same number
// of a vendor the file does not name refuses nothing.
TEST_F(InvoiceImport, NumbersStoredSinceThePreviewAreLookedForAgainWhenWriting) {
  struct Case {
    const char* name;
    uint32_t vendor;   // of the invoice stored since the preview
    const char* number;
    bool posted;
    const char* problem;   // "" when the file is written
  } cases[] = {
      {"the second vendor's number in a batch", 2, "B-0", false, "Invoice No: B-0 of vendor 2 is already in batch 2 (stored"},
      {"a number posted in small letters", 1, "a-1", true, "Invoice No: A-1 of vendor 1 is already posted as a-1 (stored"},
      {"another vendor's number in a batch", 3, "A-2", false, ""},
      {"another vendor's number posted", 3, "B-3", true, ""},
      {"the first vendor's second number in a batch", 1, "C-4", false, "Invoice No: C-4 of vendor 1 is already in batch 2 (stored"},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(k);
    const std::string rows = "1,A-" + n + ",6/4/2026,1,100,5100,\"first\"\r\n2,B-" + n + ",6/4/2026,3,10,6000,\"second\"\r\n" +
                             "1,C-" + n + ",6/4/2026,2,10,6000,\"third\"\r\n";
    Preview p = previewInvoices(mergedRows(file("since.csv", rows)), 1);
    ASSERT_EQ(errorsOf(p), "");
    enterIn(2);
    auto e = entryOf(c.vendor, {line(4000)});
    e.inv.InvoiceNo = c.number;
    entered(e);
    if (c.posted) {
      ASSERT_TRUE(postBatch().posted) << told();
    }
    const std::size_t before = batchInvoices(1).size();
    const ImportOutcome o = importInvoices(answers, p, false);
    if (*c.problem) {
      EXPECT_FALSE(o.written);
      EXPECT_NE(o.problem.find(c.problem), std::string::npos) << o.problem;
      EXPECT_EQ(batchInvoices(1).size(), before);
    } else {
      EXPECT_TRUE(o.written) << o.problem;
      EXPECT_EQ(batchInvoices(1).size(), before + 3);
    }
  }
}

// A vendor deleted at another station after the preview: the import writes nothing and names the
// vendor, rather than writing an invoice of no vendor.
TEST_F(InvoiceImport, AVendorDeletedSinceThePreviewImportsNothing) {
  Preview p = previewInvoices(mergedRows(file("merge.csv", kMergedRows)), 1);
  ASSERT_EQ(errorsOf(p), "");
  ASSERT_TRUE(twkap::deleteVendor(2, "ANN", 0));
  const ImportOutcome o = importInvoices(answers, p, false);
  EXPECT_FALSE(o.written);
  EXPECT_NE(o.problem.find("Vendor 2 is no longer on file; nothing was imported."), std::string::npos) << o.problem;
  EXPECT_TRUE(batchInvoices(1).empty());
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
}

// Another station holding the company's data past the import's wait: the import writes nothing and
// says the batch files are in use, though the other station lets go while the import goes on; once
// it has let go the same preview lands whole.
TEST_F(InvoiceImport, TheBatchFilesHeldByAnotherStationImportNothing) {
  if (db::Database::current()->isServer()) GTEST_SKIP() << "a company file held by another station's connection";
  Preview p = previewInvoices(mergedRows(file("merge.csv", kMergedRows)), 1);
  ASSERT_EQ(errorsOf(p), "");
  // an earlier file imported into the batch: every file an import reads and writes is made
  Preview earlier = previewInvoices(mergedRows(file("earlier.csv", "1,E-1,6/3/2026,1,20,5100,\"earlier\"\r\n")), 1);
  ASSERT_EQ(errorsOf(earlier), "");
  ASSERT_TRUE(importInvoices(answers, earlier, false).written);
  const auto invoicesBefore = all<APInvBRecord>("APInvB").size(), linesBefore = all<APDetBRecord>("APDetB").size();
  // the other station's connection, through the store's own library
  const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
  const auto trace = reinterpret_cast<decltype(&sqlite3_trace_v2)>(::dlsym(RTLD_DEFAULT, "sqlite3_trace_v2"));
  const auto busyTimeout = reinterpret_cast<decltype(&sqlite3_busy_timeout)>(::dlsym(RTLD_DEFAULT, "sqlite3_busy_timeout"));
  ASSERT_TRUE(open && exec && close && trace && busyTimeout);
  sqlite3* const here = db::Database::current()->impl().h;
  ASSERT_NE(here, nullptr);
  struct Other {
    sqlite3* h = nullptr;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_busy_timeout) busyTimeout;
    sqlite3* here;
    bool begun = false, holding = false;
  } other{nullptr, exec, busyTimeout, here};
  ASSERT_EQ(open(path().c_str(), &other.h), SQLITE_OK);
  ASSERT_EQ(exec(other.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  other.holding = true;
  // Seen from the import's connection: its unit begins while the other holds the data, and finds it
  // held past its wait (cut short here); the other lets go at the import's next statement.
  const auto seen = [](unsigned, void* context, void*, void* sql) -> int {
    auto& o = *static_cast<Other*>(context);
    if (!o.begun && std::strncmp(static_cast<const char*>(sql), "BEGIN IMMEDIATE", 15) == 0) {
      o.begun = true;
      o.busyTimeout(o.here, 0);
    } else if (o.begun && o.holding) {
      o.exec(o.h, "ROLLBACK", nullptr, nullptr, nullptr);
      o.holding = false;
    }
    return 0;
  };
  ASSERT_EQ(trace(here, SQLITE_TRACE_STMT, seen, &other), SQLITE_OK);
  const ImportOutcome o = importInvoices(answers, p, false);
  trace(here, 0, nullptr, nullptr);
  if (other.holding) exec(other.h, "ROLLBACK", nullptr, nullptr, nullptr);
  close(other.h);
  EXPECT_TRUE(other.begun);
  EXPECT_FALSE(o.written);
  EXPECT_EQ(o.invoices, 0);
  EXPECT_NE(o.problem.find("The batch files are in use by another task"), std::string::npos) << o.problem;
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), invoicesBefore);
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), linesBefore);

  const ImportOutcome again = importInvoices(answers, p, false);
  ASSERT_TRUE(again.written) << again.problem;
  EXPECT_EQ(batchInvoices(1).size(), 3u);
  balanced("the import after the other station let go");
}

// A tax the file gives on an invoice of no lines has no line to lie on: it goes, as entry resets it,
// and the part of the invoice that may not be discounted goes with it (the tax is all it holds).
TEST_F(InvoiceImport, ATaxOverNoLinesGoesWithItsPartNotDiscounted) {
  Preview p = previewInvoices(builtIn(file("p.csv", "H,1,\"Z\",6/1/2026,,T,\"\",\"\",\"\",0,5,0,,0,\"\",0,,\"\",\"\"\r\n")), 1);
  ASSERT_EQ(errorsOf(p), "");
  const ImportOutcome o = importInvoices(answers, p, false);
  ASSERT_TRUE(o.written) << o.problem;
  const auto invoices = batchInvoices(1);
  ASSERT_EQ(invoices.size(), 1u);
  const APInvBRecord& i = invoices[0];
  EXPECT_EQ(i.Tax.value(), rt::Decimal());
  EXPECT_EQ(i.NonDiscountable.value(), i.Tax.value()) << "the part not discounted is the invoice's tax";
  EXPECT_EQ(i.ApprovedAmount.value(), i.PreTaxAmount.value() + i.Tax.value());
}

// The number of a posted invoice is refused whatever its letter case, as entry finds it, and the
// message reads whole with or without the product's name.
TEST_F(InvoiceImport, APostedNumberInAnotherLetterCaseIsRefused) {
  auto e = entryOf(2, {line(5000)});
  e.inv.InvoiceNo = "KER-8812";
  entered(e);
  auto lower = entryOf(2, {line(7000)});   // a number posted in small letters
  lower.inv.InvoiceNo = "ker-9901";
  entered(lower);
  ASSERT_TRUE(postBatch().posted) << told();
  struct Case {
    const char* number;
    const char* product;
    const char* expected;
  } cases[] = {
      {"ker-8812", "Tarnwick", "1 refused: Invoice No: ker-8812 already exists in Tarnwick (posted as KER-8812).\n"},
      {"KER-8812", "Tarnwick", "1 refused: Invoice No: KER-8812 already exists in Tarnwick.\n"},
      {"Ker-8812", "", "1 refused: Invoice No: Ker-8812 of vendor 2 is already posted (posted as KER-8812).\n"},
      {"KER-9901", "Tarnwick", "1 refused: Invoice No: KER-9901 already exists in Tarnwick (posted as ker-9901).\n"},
      {"Ker-9901", "", "1 refused: Invoice No: Ker-9901 of vendor 2 is already posted (posted as ker-9901).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    GNAME = c.product;
    const std::string row = std::string("2,") + c.number + ",6/4/2026,1,50,5100,\"again\"\r\n";
    Preview p = previewInvoices(mergedRows(file("posted.csv", row)), 1);
    EXPECT_EQ(errorsOf(p), c.expected);
    EXPECT_FALSE(importInvoices(answers, p, true).written);
  }
  EXPECT_TRUE(batchInvoices(1).empty());
}

// Two workstations import the same "One Invoice per Vendor" file: both preview it before either
// imports (nothing is in the batch yet), Ann imports, then Bob. Bob's rows are refused by the unit
// that writes; they are not merged into Ann's invoices.
TEST_F(ImportProcesses, ASecondWorkstationImportingAMergedFileIsRefused) {
  int ready[2], goAnn[2], goBob[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(goAnn), 0);
  ASSERT_EQ(::pipe(goBob), 0);
  const InvoiceSource source = mergedRows(file("merge.csv", kMergedRows));
  auto importer = [&](int go) {
    return [&, go](std::string& told) {
      const Preview p = previewInvoices(source, 1);
      if (!errorsOf(p).empty()) {
        told = errorsOf(p);
        return 5;
      }
      signal(ready[1]);
      if (!waitFor(go)) return 4;
      twk_test::BuilderAnswers quiet;
      const ImportOutcome o = importInvoices(quiet, p, false);
      told = o.problem;
      return o.written ? 0 : 1;
    };
  };
  const pid_t ann = workstation("ANN", importer(goAnn[0]));
  const pid_t bob = workstation("BOB", importer(goBob[0]));
  ASSERT_TRUE(waitFor(ready[0]) && waitFor(ready[0])) << "both previewed";
  signal(goAnn[1]);
  const int a = exitCode(ann);
  signal(goBob[1]);
  const int b = exitCode(bob);
  for (int fd : {ready[0], ready[1], goAnn[0], goAnn[1], goBob[0], goBob[1]}) ::close(fd);

  EXPECT_EQ(a, 0) << said("ANN");
  EXPECT_EQ(b, 1) << said("BOB");
  EXPECT_NE(said("BOB").find("Invoice No: M-1 of vendor 1 is already in batch 1 (stored by another user since the preview); "
                             "nothing was imported. Preview the file again."),
            std::string::npos)
      << said("BOB");
  EXPECT_EQ(countOf("M-1"), 1);
  EXPECT_EQ(countOf("M-2"), 1);
  for (const auto& i : batchInvoices(1))
    EXPECT_EQ(i.ApprovedAmount.value(), i.InvoiceNo.str() == "M-1" ? dec("150.00") : dec("30.00")) << i.InvoiceNo.str();
  wholeInvoices("a merged file imported by two workstations");
}

// A record the reader cannot read is left out with what belongs to it: a header its lines (they
// never go to the invoice before it), a line its invoice. With the good rows imported, A-1 is
// written as the file gives it, 100.00 with its one line; a line read but refused is left out alone,
// and a total the lines do not make is told, the invoice written at its lines' total.
TEST_F(InvoiceImport, ARecordLeftOutTakesItsLinesAlong) {
  const std::string a1 = "H,1,\"A-1\",6/1/2026,,T,\"first\",\"\",\"\",0,0,0,,0,\"\",100,,\"\",\"\"\r\n"
                         "D,1,100,100,\"\",\"\",\"\",\"\",\"5100\",\"a\"\r\n";
  const std::string lineOfA2 = "D,1,100,100,\"\",\"\",\"\",\"\",\"5100\",\"b\"\r\n";
  const std::string a3 = "H,1,\"A-3\",6/1/2026,,T,\"third\",\"\",\"\",0,0,0,,0,\"\",40,,\"\",\"\"\r\n"
                         "D,1,40,40,\"\",\"\",\"\",\"\",\"5100\",\"c\"\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;   // the findings
    bool a1Written;
  } cases[] = {
      {"a quote followed by text",
       a1 + "H,1,\"A-2\"x,6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",100,,\"\",\"\"\r\n" + lineOfA2 + a3,
       "3 refused: Line 3: a double quote stands inside a field that is not in quotes, or text follows a closing quote; "
       "double the quotes inside a quoted field.\n4 refused: Line of the invoice on line 3, which could not be read.\n",
       true},
      {"a byte outside the code page",
       a1 + "H,1,\"A-2\x81\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",100,,\"\",\"\"\r\n" + lineOfA2 + a3,
       "3 refused: Line 3 holds a byte that is no character of the company's code page (Windows-1252).\n"
       "4 refused: Line of the invoice on line 3, which could not be read.\n",
       true},
      {"an unknown record type",
       a1 + "X,1,\"A-2\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",100,,\"\",\"\"\r\n" + lineOfA2 + a3,
       "3 refused: Line 3: the record type \"X\" is not H or D.\n"
       "4 refused: Line of the invoice on line 3, which could not be read.\n",
       true},
      {"a header refused for its vendor, read whole",
       a1 + "H,99,\"A-2\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",100,,\"\",\"\"\r\n" + lineOfA2 + a3,
       "3 refused: Vendor ID: 99 is not on file; add the vendor or correct the file.\n"
       "4 refused: Line of the refused invoice on line 3.\n",
       true},
      {"a total A-1's line does not make, only a warning",
       "H,1,\"A-1\",6/1/2026,,T,\"first\",\"\",\"\",0,0,0,,0,\"\",120,,\"\",\"\"\r\nD,1,100,100,\"\",\"\",\"\",\"\",\"5100\",\"a\"\r\n" + a3,
       "1 warning: Totals don't match on InvoiceID: 1 (lines 100 and tax 0)\n", true},
      {"a line of A-1 refused for its account, left out alone",
       a1 + "D,1,100,100,\"\",\"\",\"\",\"\",\"9999\",\"b\"\r\n" + a3,
       "3 refused: Bad Account#: 9999 is not in the chart of accounts.\n", true},
      {"a line of A-1 left out",
       a1 + "D,1,100,100,\"\",\"\",\"\",\"\",\"5100\",\"b\"x\r\n" + a3,
       "1 refused: Invoice ID 1 is refused: its line on line 3 could not be read.\n"
       "3 refused: Line 3: a double quote stands inside a field that is not in quotes, or text follows a closing quote; "
       "double the quotes inside a quoted field.\n",
       false},
  };
  uint16_t batch = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterIn(++batch);   // a batch of its own for each file
    // numbers of their own in each batch: "A-1" becomes "A2-1" in batch 2
    const std::string prefix = "A" + std::to_string(batch) + "-";
    std::string text = c.text;
    for (std::size_t at = 0; (at = text.find("\"A-", at)) != std::string::npos; at += prefix.size())
      text.replace(at + 1, 2, prefix);
    Preview p = previewInvoices(builtIn(file("left-out.csv", text)), batch);
    EXPECT_EQ(errorsOf(p), c.expected);
    ImportOutcome o = importInvoices(answers, p, true);
    ASSERT_TRUE(o.written) << o.problem;
    std::map<std::string, rt::Decimal> written;
    for (const auto& i : batchInvoices(batch)) {
      rt::Decimal lines;
      for (const auto& l : linesOf(i.InvoiceID)) lines += l.TotalAmount.value();
      EXPECT_EQ(lines, i.ApprovedAmount.value()) << i.InvoiceNo.str();
      written[i.InvoiceNo.str()] = i.ApprovedAmount.value();
    }
    std::map<std::string, rt::Decimal> expected{{prefix + "3", dec("40.00")}};
    if (c.a1Written) expected[prefix + "1"] = dec("100.00");
    EXPECT_EQ(written, expected);
  }
}

// A subcontract invoice imported posts its payable to subcontracts payable, as the same invoice
// entered through subcontract entry does; a trade invoice keeps the trade payables account.
TEST_F(InvoiceImport, AnImportedSubcontractInvoicePostsWhereAnEnteredOneDoes) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                        [](SystemsRecord& s) { s.SubcontractsPayableAccount = "2050"; });
  GLMasterRecord sp;
  sp.Account = "2050";
  sp.Description = "Subcontracts payable";
  put("GLMaster", sp);
  // the invoice as the subcontract form enters it: the subcontractor taken, then stored
  twkap::invoices::TradeEntry e = newEntry(1, "S-ENTERED", "S");
  e.inv.JobID = "J1";
  e.inv.CostCode = "100M";
  e.inv.ApprovedAmount = dec("500.00");
  e.inv.PreTaxAmount = dec("500.00");
  twkap::invoices::SubcontractBilling billing;
  const SystemsRecord sys = twkap::readCompanySettings();
  APVendorRecord subcontractor;
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 1) subcontractor = v;
  twkap::invoices::takeSubcontractor(e.inv, billing, subcontractor, sys, true);
  ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, sys, std::nullopt)) << told();
  ASSERT_TRUE(postBatch().posted) << told();
  const std::string enteredAccount = postedNo("S-ENTERED").APAccount.str();
  ASSERT_EQ(enteredAccount, "2050");
  const auto before = netByAccount();

  std::map<std::string, std::string> accounts = importSubcontractAndTrade("9");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(accounts["SUB-9"], enteredAccount);
  EXPECT_EQ(accounts["TR-9"], "2000");
  ASSERT_TRUE(postBatch().posted) << told();
  auto after = netByAccount();
  EXPECT_EQ(after["2050"] - before.at("2050"), -50000) << "the subcontract's payable";
  EXPECT_EQ(after["2000"] - (before.count("2000") ? before.at("2000") : 0), -7000) << "the trade invoice's payable";
  balanced("the imported subcontract posted");
}

// An invoice of a vendor that names its own payables accounts is imported to them, not to the
// company's: a trade invoice to its payables account, a subcontract invoice to its subcontracts
// payable account; with the vendor naming none and the company's subcontracts payable account blank,
// a subcontract invoice goes to the company's other subcontracts payable account.
TEST_F(InvoiceImport, AnImportedInvoiceTakesItsVendorsPayablesAccounts) {
  for (const char* a : {"2010", "2060", "2070"}) {
    GLMasterRecord own;
    own.Account = a;
    own.Description = "Payables of one vendor";
    put("GLMaster", own);
  }
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) {
    v.APAccount = "2010";
    v.SPAccount = "2060";
  }));
  std::map<std::string, std::string> accounts = importSubcontractAndTrade("OWN");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(accounts["TR-OWN"], "2010");
  EXPECT_EQ(accounts["SUB-OWN"], "2060");
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) { v.SPAccount = ""; }));
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.SubcontractsPayableAccount = "";
    s.SPAccount = "2070";
  });
  Preview p = previewInvoices(builtIn(file("company.csv", "H,1,\"SUB-CO\",6/1/2026,,S,\"billing 10\",\"J1\",\"100M\",0,0,0,,0,\"\",500,,\"\",\"\"\r\n"
                                                  "D,1,500,500,\"J1\",\"100M\",\"\",\"\",\"\",\"work\"\r\n")),
                      1);
  ASSERT_EQ(errorsOf(p), "");
  const ImportOutcome o = importInvoices(answers, p, false);
  ASSERT_TRUE(o.written) << o.problem;
  for (const auto& i : batchInvoices(1)) accounts[i.InvoiceNo.str()] = rt::clip(i.APAccount.str());
  EXPECT_EQ(accounts["SUB-CO"], "2070");
}

}  // namespace import_test

namespace import_test {

// An invoice dated so near the calendar's end that the vendor's terms give a due date (or a discount
// date) past it is named with its line at the preview, and nothing is written; so is any date of the
// calendar's last year the file gives (invoice, due, card-paid, discount), which no fiscal period,
// payment or aging could follow: a batch holding one could never be posted.
TEST_F(InvoiceImport, ADueDatePastTheCalendarIsNamedAtThePreview) {
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) {
    v.DueType = "N";
    v.DueDays = rt::Decimal(30);
    v.DiscountType = "N";
    v.DiscountDays = rt::Decimal(10);
    v.DiscountRate = dec("2");
  })) << told();
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) {
    v.DueType = "N";
    v.DueDays = rt::Decimal(0);
    v.FederalID = "12-3456789";
    v.DiscountType = "N";
    v.DiscountDays = rt::Decimal(10);
    v.DiscountRate = dec("2");
  })) << told();
  struct Case {
    const char* name;
    std::string row;
    std::string expected;
  } cases[] = {
      {"due date past the end", "H,1,\"END-1\",12/31/9999,,T,\"\",\"\",\"\",0,0,0,,0,\"\",10,,\"\",\"\"\r\n",
       "1 refused: Invoice Date: 12/31/9999 gives a due date past the calendar's last day (12/31/9999) by the vendor's "
       "terms; correct the date or give the due date in the file.\n"},
      {"discount date past the end", "H,2,\"END-2\",12/25/9999,,T,\"\",\"\",\"\",0,0,0,,0,\"\",10,,\"\",\"\"\r\n",
       "1 refused: Invoice Date: 12/25/9999 gives a discount date past the calendar's last day (12/31/9999) by the "
       "vendor's terms; correct the date in the file.\n"},
      {"the due date given", "H,1,\"END-3\",12/31/9999,12/31/9999,T,\"\",\"\",\"\",0,0,1,12/31/9999,0,\"\",10,,\"\",\"\"\r\n",
       "1 refused: Invoice Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow "
       "it; correct the date in the file.\n"},
      {"a due date at the end", "H,1,\"END-4\",6/1/2026,12/31/9999,T,\"\",\"\",\"\",0,0,0,,0,\"\",10,,\"\",\"\"\r\n",
       "1 refused: Due Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow it; "
       "correct the date in the file.\n"},
      {"a card paid at the end", "H,1,\"END-5\",6/1/2026,,T,\"\",\"\",\"\",0,0,0,,0,\"\",10,12/31/9999,\"Card\",\"\"\r\n",
       "1 refused: Paid Date: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can follow it; "
       "correct the date in the file.\n"},
      {"a discount's last day at the end", "H,1,\"END-6\",6/1/2026,7/1/2026,T,\"\",\"\",\"\",0,0,1,12/31/9999,0,\"\",10,,\"\",\"\"\r\n",
       "1 refused: Discount Expires: 12/31/9999 is in the calendar's last year, where no fiscal period, payment or aging can "
       "follow it; correct the date in the file.\n"},
      {"the dates of the company's years", "H,1,\"END-7\",6/1/2026,12/31/2027,T,\"\",\"\",\"\",0,0,1,7/1/2026,0,\"\",10,,\"\",\"\"\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.row + "D,1,10,10,\"\",\"\",\"\",\"\",\"5100\",\"x\"\r\n";
    Preview p = previewInvoices(builtIn(file("end.csv", text)), 1);
    const std::string errors = errorsOf(p);
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.expected) << "the header's finding first";
    const auto before = batchInvoices(1).size();
    ImportOutcome o = importInvoices(answers, p, false);
    EXPECT_EQ(o.written, c.expected.empty()) << o.problem;
    EXPECT_EQ(batchInvoices(1).size(), before + (c.expected.empty() ? 1 : 0));
  }
}

// What the file leaves out of an invoice the vendor's terms give it, as entry does: a discount from
// the vendor's rate on the amount before tax, with the discount's last day, and a due date with the
// vendor's terms; what the file gives is kept, the invoice's own job too. A vendor without a rate
// gives neither a discount nor its last day; a paid invoice has no due date and no terms, and a card
// payment's number is "Card" however the file writes it. Every invoice is entered the day of the
// import.
TEST_F(InvoiceImport, TheVendorsTermsGiveWhatTheFileLeavesOut) {
  ASSERT_TRUE(saveVendor(1, [](APVendorRecord& v) {
    v.DueType = "N";
    v.DueDays = rt::Decimal(30);
    v.DueTerms = "Net 30";
    v.DiscountType = "N";
    v.DiscountDays = rt::Decimal(10);
    v.DiscountRate = dec("2");
  })) << told();
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) {
    v.DueType = "N";
    v.DueDays = rt::Decimal(30);
    v.DueTerms = "Net 30";
    v.FederalID = "12-3456789";
    v.DiscountType = "N";
    v.DiscountDays = rt::Decimal(10);
    v.DiscountRate = dec("0");
  })) << told();
  struct Case {
    const char* name;
    const char* vendor;
    const char* dueDate;
    const char* job;   // the invoice's job and cost code, its line on account 5100
    const char* discount;
    const char* discountExpires;
    const char* paid;   // paid date, check number and account
    rt::Date expectedDue;
    const char* expectedTerms;
    const char* expectedDiscount;
    rt::Date expectedExpires;
    const char* expectedJob;
    const char* expectedCheck;
    bool oneRecord = false;   // a file of one record per row: the row is the invoice and its line
  } cases[] = {
      {"the rate on the amount before tax", "1", "7/15/2026", "\"\",\"\"", "0", "", ",\"\",\"\"", rt::date(7, 15, 2026), "Net 30", "2.00",
       rt::date(6, 11, 2026), "", ""},
      {"the file's discount and its last day kept", "1", "7/15/2026", "\"\",\"\"", "5.00", "6/20/2026", ",\"\",\"\"",
       rt::date(7, 15, 2026), "Net 30", "5.00", rt::date(6, 20, 2026), "", ""},
      {"no due date: the vendor's terms", "1", "", "\"\",\"\"", "5.00", "6/20/2026", ",\"\",\"\"", rt::date(7, 1, 2026), "Net 30",
       "5.00", rt::date(6, 20, 2026), "", ""},
      {"a vendor without a rate", "2", "", "\"\",\"\"", "0", "", ",\"\",\"\"", rt::date(7, 1, 2026), "Net 30", "0.00", 0, "", ""},
      {"the invoice's job apart from its line's account", "2", "", "\"J1\",\"100M\"", "0", "", ",\"\",\"\"", rt::date(7, 1, 2026),
       "Net 30", "0.00", 0, "J1", ""},
      {"paid by card, the number in capitals", "2", "", "\"\",\"\"", "0", "", "6/2/2026,\"CARD\",\"2300\"", 0, "", "0.00", 0, "",
       "Card"},
      {"one record per row: the rate on the amount before tax", "1", "7/15/2026", "", "0", "", "", rt::date(7, 15, 2026),
       "Net 30", "2.00", rt::date(6, 11, 2026), "", "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "DISC-" + std::to_string(++n);
    const std::string text = std::string("H,") + c.vendor + ",\"" + number + "\",6/1/2026," + c.dueDate + ",T,\"\"," + c.job + ",0,8," +
                             c.discount + "," + c.discountExpires + ",0,\"\",108," + c.paid + "\r\n" +
                             "D,1,100,100,\"\",\"\",\"\",\"\",\"5100\",\"x\"\r\n";
    InvoiceSource source = builtIn(file("terms.csv", text));
    if (c.oneRecord) {
      source.fileType = 2;
      source.onePerRow = true;
      source.layout = writeLayout({{'V', 0}, {'#', 0}, {'D', 0}, {'U', 0}, {'X', 0}, {'S', 0}, {'E', 0}, {'A', 0}, {'G', 0}, {'N', 0}}, {});
      source.headerFile = file("terms.csv", std::string(c.vendor) + "," + number + ",6/1/2026," + c.dueDate + ",8," + c.discount + "," +
                                                c.discountExpires + ",108,5100,\"x\"\r\n");
    }
    Preview p = previewInvoices(source, 1);
    EXPECT_EQ(errorsOf(p), "");
    ImportOutcome o = importInvoices(answers, p, false);
    ASSERT_TRUE(o.written) << o.problem;
    APInvBRecord inv;
    for (const auto& i : batchInvoices(1))
      if (rt::clip(i.InvoiceNo.str()) == number) inv = i;
    ASSERT_EQ(rt::clip(inv.InvoiceNo.str()), number);
    EXPECT_EQ(inv.DueDate, c.expectedDue);
    EXPECT_EQ(rt::clip(inv.Terms.str()), c.expectedTerms);
    EXPECT_EQ(inv.Discount.value(), dec(c.expectedDiscount));
    EXPECT_EQ(inv.DiscountExpires, c.expectedExpires);
    EXPECT_EQ(rt::clip(inv.JobID.str()), c.expectedJob);
    EXPECT_EQ(rt::clip(inv.CheckNo.str()), c.expectedCheck);
    EXPECT_EQ(inv.EnterDate, rt::today());
  }
}

// A file of one record per row, rows of one invoice merged: each row's figures are checked as the
// invoice forms check them. A row without a total takes its quantity times its unit cost, and a
// total the row gives stands before them; a row no amount holds, or no figure gives, is refused by
// name; the rows of one invoice may not pass the widest invoice together, counting only the rows
// accepted. The rows accepted are written with the totals they give.
TEST_F(InvoiceImport, TheFiguresOfARowOfOneRecord) {
  InvoiceSource s;
  s.title = "Portal";
  s.fileType = 2;
  s.onePerRow = false;
  s.layout = writeLayout({{'V', 0}, {'#', 0}, {'D', 0}, {'Q', 0}, {'u', 0}, {'X', 0}, {'S', 0}, {'A', 0}, {'G', 0}, {'N', 0}}, {});
  struct Case {
    const char* name;
    std::string rows;   // vendor, number, date, quantity, unit cost, tax, discount, total, account, description
    std::string expected;
    std::map<std::string, rt::Decimal> written;
  } cases[] = {
      {"quantity times unit cost past the widest amount", "1,W-1,6/1/2026,99999999999,99999999999,0,0,,5100,\"x\"\r\n",
       "1 refused: Amount: Quantity 99999999999 times Unit Cost 99999999999 is more than an amount holds (9,999,999,999,999.99); "
       "give the amount or correct the figures.\n",
       {}},
      {"no total and no quantity or unit cost", "1,W-2,6/1/2026,,,0,0,,5100,\"x\"\r\n",
       "1 refused: Total Amount: blank, and no quantity and unit cost give the row's amount: give its total.\n", {}},
      {"the total given before quantity times unit cost", "1,W-3,6/1/2026,3,10,0,40,50,5100,\"x\"\r\n", "", {{"W-3", dec("50.00")}}},
      {"a tax leaving a line wider than an amount", "1,W-4,6/1/2026,,,-9999999999999.99,0,10,5100,\"x\"\r\n",
       "1 refused: Tax Amount: -9,999,999,999,999.99 on a total of 10.00 leaves a line wider than an amount holds "
       "(9,999,999,999,999.99).\n",
       {}},
      {"the rows of one invoice past the widest invoice",
       "1,W-5,6/1/2026,,,0,0,9000000000000,5100,\"x\"\r\n1,W-5,6/1/2026,,,0,0,9000000000000,5100,\"y\"\r\n",
       "2 refused: Total Amount: with the rows of the same invoice before it the invoice comes to 18,000,000,000,000.00, more than "
       "an invoice holds (9,999,999,999,999.99).\n",
       {{"W-5", dec("9000000000000.00")}}},
      {"a refused row does not count in its invoice's total",
       "1,W-6,6/1/2026,,,0,9000000000001,9000000000000,5100,\"x\"\r\n1,W-6,6/1/2026,,,0,0,9000000000000,5100,\"y\"\r\n",
       "1 refused: Discount Amount: The discount of 9,000,000,000,001.00 is more than the invoice's discountable amount "
       "(9,000,000,000,000.00): a discount is a part of what may be discounted, at a rate of 0 to 100 %. Correct the discount "
       "amount or rate.\n",
       {{"W-6", dec("9000000000000.00")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.headerFile = file("rows.csv", c.rows);
    Preview p = previewInvoices(s, 1);
    EXPECT_EQ(errorsOf(p), c.expected);
    const ImportOutcome o = importInvoices(answers, p, true);
    EXPECT_EQ(o.written, !c.written.empty()) << o.problem;
    for (const auto& [number, total] : c.written) {
      int found = 0;
      for (const auto& i : batchInvoices(1))
        if (rt::clip(i.InvoiceNo.str()) == number) {
          ++found;
          EXPECT_EQ(i.ApprovedAmount.value(), total) << number;
        }
      EXPECT_EQ(found, 1) << number;
    }
  }
}

// An imported trade invoice may hold retention under a job's cost code, as a subcontract does: a
// release of that contract reserves part of it (retention to be posted), the reservation stays
// through the invoice's payment selection as it does on a subcontract, and deleting the release
// gives back what it reserved.
TEST_F(InvoiceImport, AReleaseOfAnImportedTradeInvoicesRetentionStaysReservedThroughTheSelection) {
  const std::string text = "H,1,\"RT-1\",6/1/2026,,T,\"\",\"J1\",\"100M\",0,0,0,,10,\"\",100,,\"\",\"\"\r\n"
                           "D,1,100,100,\"J1\",\"100M\",\"\",\"\",\"\",\"x\"\r\n";
  Preview p = previewInvoices(builtIn(file("retained.csv", text)), 1);
  ASSERT_EQ(errorsOf(p), "");
  ImportOutcome o = importInvoices(answers, p, false);
  ASSERT_TRUE(o.written) << o.problem;
  ASSERT_TRUE(postBatch().posted) << told();
  const uint32_t id = postedNo("RT-1").InvoiceID;
  ASSERT_EQ(postedId(id).Type.str(), "T");
  ASSERT_EQ(postedId(id).Retention.value(), dec("10.00"));
  auto reserved = [&] { return postedId(id).RetentionToBePosted.value(); };
  const uint32_t release = enterRetentionRelease(id, 400);
  ASSERT_EQ(reserved(), dec("4.00")) << told();
  EXPECT_EQ(postedId(id).PayStatusFlag.str(), "U");
  ASSERT_TRUE(twkap::payments::deselectInvoice(id));
  EXPECT_EQ(reserved(), dec("4.00")) << "clearing the invoice's selection leaves the release's reservation";
  const twkap::payments::Selected r = selectRetention(id);
  ASSERT_TRUE(r.done) << r.problem;
  long long retentionPaid = 0;
  for (const auto& pay : twkap::payments::pendingPayments(id)) retentionPaid += twkap::cents(pay.RetentionPaid);
  EXPECT_EQ(retentionPaid, 600) << "only the retention the release does not reserve";
  ASSERT_TRUE(twkap::payments::deselectInvoice(id));
  answers.answers = {1};
  ASSERT_TRUE(twkap::invoices::deleteInvoice(answers, 1, release)) << told();
  EXPECT_EQ(reserved(), dec("0")) << "the release deleted gives back what it reserved";
  EXPECT_EQ(postedId(id).PayStatusFlag.str(), "O");
  balanced("the release deleted");
}

}  // namespace import_test
