// The check register's lines, selections, export lines and footer, and its saved formats.
#include "db/store.h"   // the engine, to give the company the indexes of an earlier build
#include "fixture.h"
#include "server_clerk.h"

namespace register_test {
namespace {

namespace cr = check_register;
using Line = cr::RegisterLine;

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line)
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  return out;
}

TEST_F(RegisterCompany, ChecksPrintInNumberOrderEachWithItsInvoices) {
  postedCheck("1000", 1, {5000});
  postedCheck("99", 2, {1000, 2000, 3000});
  postedCheck("100", 3, {700}, 1, "T", "C", "1000", 0, 1);   // made out jointly to Acme Gravel
  const auto reg = cr::BuildRegister(format());
  ASSERT_EQ(reg.lines.size(), 6u);
  EXPECT_EQ(reg.lines[0].kind, Line::Check);
  EXPECT_EQ(reg.lines[0].checkNo, "99");
  EXPECT_EQ(reg.lines[0].description, "(2) Birch Supply");
  EXPECT_EQ(reg.lines[0].checkAmount, money(6000));
  EXPECT_EQ(reg.lines[1].kind, Line::Further);
  EXPECT_EQ(reg.lines[2].kind, Line::Further);
  EXPECT_EQ(reg.lines[3].checkNo, "100");
  EXPECT_EQ(reg.lines[3].description, "(3) Cobalt Framing AND Acme Gravel");
  EXPECT_EQ(reg.lines[4].checkNo, "1000");
  EXPECT_EQ(reg.lines[5].kind, Line::Totals);
  // The check amount counts once per check; the invoices' net amounts add up to it.
  EXPECT_EQ(reg.totalCheck, money(6000 + 700 + 5000));
  rt::Decimal net;
  for (const auto& l : reg.lines)
    if (l.kind != Line::Totals) net += l.net;
  EXPECT_EQ(net, reg.totalCheck);
}

TEST_F(RegisterCompany, TradeAndSubcontractAmounts) {
  postedCheck("10", 1, {98000}, 1, "T", "C", "1000", 2000);   // the trade payment took a discount
  // A subcontract of 1,400.00 withholding 500.00; hand check 11 pays its 900.00 and 100.00 of the
  // retention; then a retention payment invoice releases 200.00 more of it.
  const uint32_t sub = subcontract(3, 140000, 50000);
  booksAgree("the subcontract posted");
  paidByHandCheck(sub, 90000, "11", kCheckDate, 0, 10000);
  booksAgree("check 11 posted");
  auto checkLines = [&] {
    const auto reg = cr::BuildRegister(format());
    EXPECT_EQ(reg.lines.size(), 3u);   // each check's line, then the totals
    return reg;
  };
  const auto before = checkLines();
  postRetentionRelease(sub, 20000);
  booksAgree("the release posted");
  const APInvRecord held = postedId(sub);
  EXPECT_EQ(held.Retention.value(), money(50000));
  EXPECT_EQ(held.RetentionBillingsApplied.value(), money(30000));   // paid on the check and released
  const auto reg = checkLines();
  ASSERT_EQ(reg.lines.size(), 3u);
  const Line& trade = reg.lines[0];
  EXPECT_EQ(trade.trade, money(100000));
  EXPECT_EQ(trade.discount, money(2000));
  EXPECT_EQ(trade.net, money(98000));
  const Line& sub11 = reg.lines[1];
  EXPECT_EQ(sub11.checkNo, "11");
  // the retention the subcontract still held when check 11 was posted: withheld, less what the check
  // paid of it; the release posted after it does not change the check's line
  EXPECT_EQ(sub11.retention, money(40000));
  EXPECT_EQ(sub11.gross, money(140000));
  EXPECT_EQ(sub11.net, money(100000));
  EXPECT_TRUE(sub11.trade.isZero());
  EXPECT_EQ(reg.totalGross, money(140000));
  EXPECT_EQ(reg.totalRetention, money(40000));
  // the register reads the same whenever it is printed
  ASSERT_EQ(before.lines.size(), reg.lines.size());
  for (size_t k = 0; k < reg.lines.size(); ++k) {
    EXPECT_EQ(before.lines[k].gross, reg.lines[k].gross) << k;
    EXPECT_EQ(before.lines[k].retention, reg.lines[k].retention) << k;
    EXPECT_EQ(before.lines[k].net, reg.lines[k].net) << k;
  }
  EXPECT_EQ(before.totalRetention, reg.totalRetention);
}

// A company made before the invoice lines were keyed by the invoice whose retention they release:
// opening it, as the program's start does (every file opened), makes the key, on the server by the
// owner's login, and its register reads as before; a clerk's login then prints the same. Check 11
// pays 900.00 of a subcontract and 100.00 of its 500.00 retention, a release of 200.00 follows, and
// check 12 pays 50.00 more of the retention: 400.00 was held after check 11 (the release and check
// 12 came later), 150.00 after check 12.
TEST_F(RegisterCompany, AnEarlierCompanyGetsTheReleaseKeyWhenOpened) {
  const uint32_t sub = subcontract(3, 140000, 50000);
  paidByHandCheck(sub, 90000, "11", kCheckDate, 0, 10000);
  postRetentionRelease(sub, 20000);
  paidByHandCheck(sub, 0, "12", kCheckDate, 0, 5000);
  booksAgree("the checks and the release posted");
  auto retentions = [&] {
    std::vector<std::pair<std::string, long long>> out;
    const auto reg = cr::BuildRegister(format());
    for (const auto& l : reg.lines) out.emplace_back(l.checkNo, cents(l.retention));
    return out;
  };
  const std::vector<std::pair<std::string, long long>> expected = {{"11", 40000}, {"12", 15000}, {"", 55000}};
  EXPECT_EQ(retentions(), expected);
  // the indexes of the invoice lines by the invoice released, as the engine lists them
  auto releaseKeys = [&] {
    std::vector<std::string> names;
    auto q = db_.impl().engine->prepare(
        db_.isServer() ? "SELECT indexname FROM pg_indexes WHERE schemaname=current_schema() AND tablename='APDetail'"
                       : "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='APDetail'",
        "APDetail");
    if (!q) return names;
    while (q->step() == db::kRow)
      if (std::string name(q->getText(0)); name.find("KeyRecInvID") != std::string::npos) names.push_back(name);
    return names;
  };
  const std::vector<std::string> made = releaseKeys();
  ASSERT_EQ(made.size(), 1u) << "the key of the release lines";
  // the company as the earlier build left it
  ASSERT_EQ(db_.impl().exec("DROP INDEX \"" + made[0] + "\""), 0) << db::errorText();
  ASSERT_TRUE(releaseKeys().empty());
  db_.Close();
  ASSERT_EQ(db_.Open(path()), db::Level::Benign) << db::errorText();
  db::Database::setCurrent(&db_);
  ASSERT_EQ(db_.CreateAll(), db::Level::Benign) << db::errorText();
  EXPECT_EQ(releaseKeys(), made);
  EXPECT_EQ(retentions(), expected);
  if (!db_.isServer()) return;
  ASSERT_TRUE(twk_test::workAsClerk(db_));
  EXPECT_EQ(retentions(), expected);
}

// A check's line printed before its invoice's retention is paid by a later check reads the same
// after: gross 19,500.00, retention 2,000.00, net 17,500.00 both times; the retention check has a
// line of its own.
TEST_F(RegisterCompany, ACheckLineIsTheSameAfterItsRetentionIsPaid) {
  const uint32_t sub = subcontract(3, 1950000, 200000);
  paidByHandCheck(sub, 1750000, "1002", kCheckDate);
  booksAgree("check 1002 posted");
  auto line1002 = [&] {
    for (const auto& l : cr::BuildRegister(format()).lines)
      if (l.checkNo == "1002" && l.kind == Line::Check) return l;
    ADD_FAILURE() << "check 1002 not on the register";
    return Line{};
  };
  const Line first = line1002();
  EXPECT_EQ(first.gross, money(1950000));
  EXPECT_EQ(first.retention, money(200000));
  EXPECT_EQ(first.net, money(1750000));
  paidByHandCheck(sub, 0, "1003", kCheckDate, 0, 200000);
  booksAgree("the retention check posted");
  const Line again = line1002();
  EXPECT_EQ(again.gross, first.gross);
  EXPECT_EQ(again.retention, first.retention);
  EXPECT_EQ(again.net, first.net);
}

// Each check's line holds the retention its own invoice held when the check was posted. A
// subcontract of Cobalt Framing (1,400.00, 500.00 held) is paid 450.00 by check 11 and 450.00 by
// check 13, then 200.00 of its retention is released and check 12 pays 50.00 of it: 500.00 was
// held after checks 11 and 13, 250.00 after check 12. Acme Gravel's subcontract (1,000.00, 300.00
// held), paid by check 14, then released 100.00 and paid 100.00 of its retention by check 15,
// changes none of Cobalt's lines: 300.00 held after check 14, 100.00 after check 15.
TEST_F(RegisterCompany, EachCheckHoldsWhatItsOwnInvoiceHeldWhenItWasPosted) {
  const uint32_t cobalt = subcontract(3, 140000, 50000);
  const uint32_t acme = subcontract(1, 100000, 30000);
  paidByHandCheck(cobalt, 45000, "11", kCheckDate);
  paidByHandCheck(cobalt, 45000, "13", kCheckDate);
  paidByHandCheck(acme, 70000, "14", kCheckDate);
  postRetentionRelease(cobalt, 20000);
  paidByHandCheck(cobalt, 0, "12", kCheckDate, 0, 5000);
  postRetentionRelease(acme, 10000);
  paidByHandCheck(acme, 0, "15", kCheckDate, 0, 10000);
  booksAgree("the checks and the releases posted");
  std::vector<std::pair<std::string, long long>> retentions;
  for (const auto& l : cr::BuildRegister(format()).lines) retentions.emplace_back(l.checkNo, cents(l.retention));
  const std::vector<std::pair<std::string, long long>> expected = {
      {"11", 50000}, {"12", 25000}, {"13", 50000}, {"14", 30000}, {"15", 10000}, {"", 165000}};
  EXPECT_EQ(retentions, expected);
}

// A retention release voided after a check leaves the check's line as it was printed. A subcontract
// of Cobalt Framing (1,400.00, 500.00 held) is paid 450.00 by check 11, 200.00 of its retention is
// released, check 12 pays 450.00 (and, in the first case, 100.00 of the retention), and the release
// is then voided (it was entered in error). With the retention paid, 500.00 was held after check 11
// and 200.00 after check 12, before the void and after it; with none paid, 300.00 after check 12,
// though the void leaves the subcontract as if nothing of its retention had been paid or released.
TEST_F(RegisterCompany, AReleaseVoidedAfterACheckLeavesTheChecksLine) {
  struct Case {
    const char* name;
    uint32_t vendor;             // the subcontractor (a release is spread over its contracts)
    std::string first, second;   // the numbers of the two checks (the cases share the company)
    long long retentionPaid;     // by the second check
    long long appliedAfterVoid;
    std::vector<long long> expected;   // the retention of each check's line, then the total
  };
  const std::vector<Case> cases = {
      {"the second check paid retention", 3, "11", "12", 10000, 10000, {50000, 20000, 70000}},
      {"the second check paid none of it", 1, "21", "22", 0, 0, {50000, 30000, 80000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t sub = subcontract(c.vendor, 140000, 50000);
    paidByHandCheck(sub, 45000, c.first, kCheckDate);
    const uint32_t release = postRetentionRelease(sub, 20000);
    paidByHandCheck(sub, 45000, c.second, kCheckDate, 0, c.retentionPaid);
    auto retentions = [&] {
      GLLimitsRecord f = format();
      f.SelectedChecks = 1;   // this case's checks
      f.CheckFrom = c.first;
      f.CheckTo = c.second;
      std::vector<std::pair<std::string, long long>> out;
      for (const auto& l : cr::BuildRegister(f).lines) out.emplace_back(l.checkNo, cents(l.retention));
      return out;
    };
    const std::vector<std::pair<std::string, long long>> expected = {
        {c.first, c.expected[0]}, {c.second, c.expected[1]}, {"", c.expected[2]}};
    EXPECT_EQ(retentions(), expected);
    const PostingResult voided = payments::voidInvoices(script, {release}, "entered in error", 0);
    ASSERT_TRUE(voided.posted) << voided.problem;
    booksAgree("the release voided");
    // the release given back to the subcontract
    EXPECT_EQ(postedId(sub).RetentionBillingsApplied.value(), money(c.appliedAfterVoid));
    EXPECT_EQ(retentions(), expected);
  }
}

// A voided check stays in the register as it was written, and its void follows it with the amount
// taken back: the register's total is what the checking account paid out.
TEST_F(RegisterCompany, AVoidedCheckIsFollowedByItsVoidAndLeavesTheTotal) {
  postedCheck("20", 1, {5000});
  postedCheck("21", 2, {1000, 2000});
  postedCheck("22", 3, {700});
  postedCheck("23", 1, {900});
  for (const auto& c : payments::voidableChecks(0)) {
    if (c.checkNumber != "21" && c.checkNumber != "23") continue;
    std::string why;
    ASSERT_TRUE(payments::queueCheckVoid(c, &why)) << why;
  }
  ASSERT_TRUE(payments::postCheckVoids(script, 0).posted);
  booksAgree("the voids posted");
  const auto reg = cr::BuildRegister(format());
  std::vector<std::pair<std::string, long long>> checks;
  for (const auto& l : reg.lines)
    if (l.kind == Line::Check) checks.emplace_back(l.checkNo, cents(l.checkAmount));
  // the void takes back each payment of the check with a cash row of its own
  const std::vector<std::pair<std::string, long long>> expected = {{"20", 5000}, {"21", 3000}, {"21", -1000}, {"21", -2000},
                                                                   {"22", 700},  {"23", 900},  {"23", -900}};
  EXPECT_EQ(checks, expected);
  EXPECT_EQ(reg.totalCheck, money(5700));
  rt::Decimal net;
  for (const auto& l : reg.lines)
    if (l.kind != Line::Totals) net += l.net;
  EXPECT_EQ(net, reg.totalCheck) << "each void's invoices take back what the check paid them";
  // the ledger's rows of the checking account: what it paid out
  long long cash = 0;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.Account.str() == "1000") cash += g.DebitCredit.str() == "C" ? cents(g.Amount) : -cents(g.Amount);
  EXPECT_EQ(cash, 5700);
}

TEST_F(RegisterCompany, ALedgerCheckWithoutPaymentsAndAReversal) {
  postedCheck("500", 1, {});  // no invoices: only the cash transaction
  postedCheck("501", 77, {}, 1, "T", "D");  // a reversing debit, vendor unknown
  postedCheck("502", 0, {});  // no vendor: the row's own description
  const auto reg = cr::BuildRegister(format());
  ASSERT_EQ(reg.lines.size(), 4u);
  EXPECT_EQ(reg.lines[0].kind, Line::NoDetail);
  EXPECT_EQ(reg.lines[0].description, "(1) Acme Gravel");
  EXPECT_EQ(reg.lines[1].description, "(77) Invalid Vendor ID in GLTrans.");
  EXPECT_EQ(reg.lines[2].description, "Check 502");
  EXPECT_EQ(reg.totalCheck, money(0));
  EXPECT_EQ(fields(cr::ExportLine(reg.lines[0], false))[8], "No transaction detail available");
}

// The format takes any account on file. On the discounts account a check's row (the discount it
// took, under its number) links no payment: it is a check without detail, and its amount counts in
// the total of the check amounts as the checking account's do.
TEST_F(RegisterCompany, AnotherAccountsRowOfACheckHasNoDetailAndCountsInTheTotal) {
  postedCheck("30", 1, {98000}, 1, "T", "C", "1000", 2000);
  const std::string discounts = rt::clip(all<SystemsRecord>("Systems").at(0).DiscountsTakenAccount.str());
  ASSERT_FALSE(discounts.empty());
  GLLimitsRecord f = format();
  f.AccountFrom = discounts;
  const auto reg = cr::BuildRegister(f);
  ASSERT_EQ(reg.lines.size(), 2u);
  EXPECT_EQ(reg.lines[0].kind, Line::NoDetail);
  EXPECT_EQ(reg.lines[0].checkNo, "30");
  EXPECT_EQ(reg.lines[0].checkAmount, money(2000));
  EXPECT_EQ(reg.totalCheck, money(2000));
  EXPECT_EQ(fields(cr::ExportLine(reg.lines.back(), false)).back(), "20.00");
}

TEST_F(RegisterCompany, Selections) {
  for (const char* n : {"150", "1500", "A150", "B1"}) postedCheck(n, 1, {100});
  postedCheck("160", 2, {100}, 4);
  postedCheck("170", 1, {100}, 1, "T", "C", "1010");  // another account
  {
    // a check of the general ledger on the same account (the ledger's own journal entry, written as
    // that module writes it): not a payables check
    uint32_t last = 0;
    for (const auto& g : all<GLTransRecord>("GLTrans")) last = std::max(last, g.RecordID);
    GLTransRecord g;
    g.RecordID = last + 1;
    g.Account = "1000";
    g.FiscalPeriod = rt::Decimal(1);
    g.SourceCode = "G/L";
    g.TransDate = kCheckDate;
    g.CheckNo = "155";
    g.DebitCredit = "C";
    g.Amount = money(4000);
    g.VendorID = 1;
    g.JournalNo = 41;
    g.Description = "Rent";
    put("GLTrans", g);
  }
  GLLimitsRecord f = format();
  auto numbers = [&] {
    std::string s;
    for (const auto& l : cr::BuildRegister(f).lines)
      if (l.kind == Line::Check) s += l.checkNo + " ";
    return s;
  };
  EXPECT_EQ(numbers(), "B1 150 160 1500 A150 ");  // "B1" orders as "00B1"
  for (const auto& l : cr::BuildRegister(f).lines) EXPECT_NE(l.checkNo, "155") << "a check of the general ledger";
  f.SelectedChecks = 1;
  f.CheckFrom = "100";
  f.CheckTo = "200";
  EXPECT_EQ(numbers(), "150 160 ");
  f.CheckFrom = "150";   // both ends of a range are in it
  f.CheckTo = "160";
  EXPECT_EQ(numbers(), "150 160 ");
  f.CheckFrom = "A100";
  f.CheckTo = "A200";
  EXPECT_EQ(numbers(), "A150 ");
  f.CheckFrom = f.CheckTo = "A150";   // both ends of a range of texts too
  EXPECT_EQ(numbers(), "A150 ");
  f.CheckFrom = "100";   // a number to a text: compared as texts
  f.CheckTo = "A200";
  EXPECT_EQ(numbers(), "150 160 1500 A150 ");
  f.SelectedChecks = 0;
  f.SelectedDates = 1;
  f.DateFrom = f.DateTo = kCheckDate;
  EXPECT_EQ(numbers(), "B1 150 1500 A150 ");
  f.DateFrom = f.DateTo = kPeriod4Date;
  EXPECT_EQ(numbers(), "160 ");
  f.SelectedDates = 0;
  f.SelectedFP = 1;
  f.FPFrom = rt::Decimal(1);
  f.FPTo = rt::Decimal(3);
  EXPECT_EQ(numbers(), "B1 150 1500 A150 ");
  f.FPFrom = rt::Decimal(4);   // both ends of a range of periods are in it, none before it
  f.FPTo = rt::Decimal(4);
  EXPECT_EQ(numbers(), "160 ");
  f.SelectedFP = 0;   // the periods it keeps select nothing then
  f.SelectedRef = 1;
  f.RefFrom = 2;
  f.RefTo = 3;
  EXPECT_EQ(numbers(), "160 ");
  f.RefFrom = 1;   // both ends of a vendor range are in it
  f.RefTo = 2;
  EXPECT_EQ(numbers(), "B1 150 160 1500 A150 ");
  f.RefFrom = f.RefTo = 2;
  EXPECT_EQ(numbers(), "160 ");
  f.SelectedRef = 2;
  std::string error;
  ASSERT_TRUE(cr::SetPickedVendors(f.LimitID, {2}, error)) << error;
  EXPECT_EQ(numbers(), "160 ");
  f.SelectedRef = 0;
  ASSERT_TRUE(cr::SetUserTests(f.LimitID, {"1=PAV*"}, error)) << error;
  EXPECT_EQ(numbers(), "B1 150 1500 A150 ");
  f.AccountFrom = "1010";
  EXPECT_EQ(numbers(), "170 ");
}

TEST_F(RegisterCompany, ExportLinesWithAndWithoutJobCost) {
  postedCheck("10", 1, {1000, 2000});
  postedCheck("11", 1, {});   // a check without payments
  const auto reg = cr::BuildRegister(format());
  ASSERT_EQ(reg.lines.size(), 4u);
  ASSERT_EQ(reg.lines[1].kind, Line::Further);
  ASSERT_EQ(reg.lines[2].kind, Line::NoDetail);
  // Where each amount of the further invoice and of the check without detail goes, with job cost
  // (gross and retention) and without: "" an empty field, "-" a field not checked here.
  struct Case {
    bool generic;
    size_t line;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {false, 1, {"", "", "", "-", "-", "20.00", "0.00", "0.00", "0.00", "20.00", ""}},
      {true, 1, {"", "", "", "-", "-", "20.00", "0.00", "20.00", ""}},
      {false, 2, {"11", "06/01/26", "(1) Acme Gravel", "", "", "0.00", "", "", "No transaction detail available", "", "0.00"}},
      {true, 2, {"11", "06/01/26", "(1) Acme Gravel", "", "", "0.00", "No transaction detail available", "", "0.00"}},
  };
  for (const Case& c : cases) {
    const auto got = fields(cr::ExportLine(reg.lines[c.line], c.generic));
    ASSERT_EQ(got.size(), c.want.size()) << "line " << c.line << " generic " << c.generic;
    for (size_t i = 0; i < got.size(); ++i)
      if (c.want[i] != "-") {
        EXPECT_EQ(got[i], c.want[i]) << "line " << c.line << " generic " << c.generic << " field " << i;
      }
  }
  for (bool generic : {false, true}) {
    const size_t columns = generic ? 9 : 11;
    for (const auto& l : reg.lines) EXPECT_EQ(fields(cr::ExportLine(l, generic)).size(), columns) << l.kind << generic;
    EXPECT_EQ(fields(cr::ExportHeading("Quarry", generic)[4]).size(), columns);
  }
  const auto first = fields(cr::ExportLine(reg.lines[0], false));
  EXPECT_EQ(first[0], "10");
  EXPECT_EQ(first[1], "06/01/26");
  EXPECT_EQ(first[5], "10.00");
  EXPECT_EQ(first[10], "30.00");
  const auto totals = fields(cr::ExportLine(reg.lines.back(), true));
  EXPECT_EQ(totals[5], "30.00");
  EXPECT_EQ(totals[7], "");
  EXPECT_EQ(totals[8], "30.00");
}

TEST_F(RegisterCompany, AFormatWithoutChecksStillHasItsTotals) {
  const auto reg = cr::BuildRegister(format());
  ASSERT_EQ(reg.lines.size(), 1u);
  EXPECT_EQ(reg.lines[0].kind, Line::Totals);
}

TEST_F(RegisterCompany, VendorFooterLine) {
  GLLimitsRecord f = format();
  f.SelectedRef = 2;
  std::string error;
  ASSERT_TRUE(cr::SetPickedVendors(f.LimitID, {1, 2, 30}, error));
  EXPECT_EQ(cr::VendorFooterLine(f), "Vendors: 1 2 30");
  std::vector<uint32_t> many;
  for (uint32_t v = 100000; v < 100030; ++v) many.push_back(v);
  ASSERT_TRUE(cr::SetPickedVendors(f.LimitID, many, error));
  // ids of six digits: thirteen make 99 characters, shown whole; fourteen are cut before the first
  // blank at or after the 90th character (the one before the thirteenth id), ending in "..."
  for (size_t n : {13u, 14u}) {
    std::string whole = "Vendors:";
    for (uint32_t v = 100000; v < 100000 + n; ++v) whole += " " + std::to_string(v);
    ASSERT_TRUE(cr::SetPickedVendors(f.LimitID, std::vector<uint32_t>(many.begin(), many.begin() + long(n)), error));
    EXPECT_EQ(cr::VendorFooterLine(f), n == 13 ? whole : whole.substr(0, 92) + "...") << n << " vendors";
  }
  ASSERT_TRUE(cr::SetPickedVendors(f.LimitID, many, error));
  const std::string line = cr::VendorFooterLine(f);
  EXPECT_LE(line.size(), 103u);
  ASSERT_GE(line.size(), 3u);
  EXPECT_EQ(line.substr(line.size() - 3), "...");
  EXPECT_NE(line[line.size() - 4], ' ');
  EXPECT_EQ(line.substr(0, line.size() - 3).find_last_of(' ') + 7, line.size() - 3);  // a whole id before "..."
  f.SelectedRef = 1;
  f.RefFrom = 5;
  f.RefTo = 9;
  EXPECT_EQ(cr::VendorFooterLine(f), "Vendors from 5 to 9");
  f.SelectedRef = 0;   // every vendor: no line, whatever the format keeps picked
  EXPECT_EQ(cr::VendorFooterLine(f), "");
}

TEST_F(RegisterCompany, SavedFormatsCopyLockFavouritesAndDefaults) {
  GLLimitsRecord f = format();
  EXPECT_EQ(f.AccountFrom.str(), "1000");
  EXPECT_EQ(f.BarColor, cr::kDefaultBarColor);
  EXPECT_EQ(f.Orientation.str(), "P");
  std::string error;
  ASSERT_TRUE(cr::SetPickedVendors(f.LimitID, {1, 2}, error));
  const uint32_t copy = cr::CopyFormat(f, error);
  ASSERT_NE(copy, 0u) << error;
  EXPECT_EQ(cr::PickedVendors(copy), (std::vector<uint32_t>{1, 2}));
  ASSERT_TRUE(cr::SetPickedVendors(copy, {3}, error));
  EXPECT_EQ(cr::PickedVendors(f.LimitID), (std::vector<uint32_t>{1, 2}));
  GLLimitsRecord c;
  {
    db::Buffer<GLLimitsRecord> b("GLLimits");
    db::Access<GLLimitsRecord> a(b);
    b.LimitID = copy;
    ASSERT_EQ(a.Fetch(GLLimitsRecord::KeyLimitID), db::Level::Benign);
    c = b.rec();
  }
  EXPECT_EQ(c.ReportTitle.str(), "Copy of June checks");
  // A copy of another user's locked format with a title of 40 characters is the copier's, unlocked,
  // dated today, its title cut to 40.
  {
    GLLimitsRecord bobs = format();
    bobs.ReportTitle = "Quarterly register of the operating bank";   // 40 characters
    bobs.Locked = 1;
    bobs.UserID = "BOB";
    bobs.ModifyDate = rt::date(1, 2, 2020);
    const std::string me = UserID.str();
    ASSERT_NE(me, "BOB");
    UserID = "BOB";
    ASSERT_TRUE(cr::SaveFormat(bobs, error)) << error;
    UserID = me;
    const uint32_t mine = cr::CopyFormat(bobs, error);
    ASSERT_NE(mine, 0u) << error;
    db::Buffer<GLLimitsRecord> b("GLLimits");
    db::Access<GLLimitsRecord> a(b);
    b.LimitID = mine;
    ASSERT_EQ(a.Fetch(GLLimitsRecord::KeyLimitID), db::Level::Benign);
    EXPECT_EQ(b.ReportTitle.str(), "Copy of Quarterly register of the operat");
    EXPECT_EQ(b.UserID.str(), me);
    EXPECT_EQ(b.Locked, 0);
    EXPECT_EQ(b.ModifyDate, rt::today());
  }
  // Another user's lock.
  f.Locked = 1;
  f.UserID = "BOB";
  EXPECT_FALSE(cr::MayChange(f));
  UserID = "BOB";
  EXPECT_TRUE(cr::MayChange(f));
  // Favourites: once only.
  EXPECT_EQ(cr::AddFavourite(f, error), cr::Favourite::Added);
  EXPECT_EQ(cr::AddFavourite(f, error), cr::Favourite::AlreadyThere);
  // Deleting the copy takes its vendor rows with it.
  ASSERT_TRUE(cr::DeleteFormat(c, error)) << error;
  EXPECT_TRUE(cr::PickedVendors(copy).empty());
  EXPECT_EQ(cr::PickedVendors(f.LimitID).size(), 2u);
  // Load Defaults keeps the id and the title.
  f.SelectedChecks = 1;
  f.AccountFrom = "2000";
  cr::LoadDefaults(f);
  EXPECT_EQ(f.ReportTitle.str(), "June checks");
  EXPECT_NE(f.LimitID, 0u);
  EXPECT_EQ(f.SelectedChecks, 0);
  EXPECT_EQ(f.AccountFrom.str(), "1000");
  EXPECT_EQ(f.UserID.str(), "BOB");
}

}  // namespace
}  // namespace register_test
