// The print records of a PO run: modes, numbering, selection, the user's own records, the form's
// content and the e-mail recipients.
#include <sys/wait.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>

#include "db/store.h"
#include "fixture.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/vendors/vendor_logic.h"

namespace po_print_test {
namespace {

using PrintRecords = PrintCompany;

std::vector<std::string> numbers() {
  std::vector<std::string> out;
  for (const auto& h : twk_test::Records::all<POMasterRecord>("POMaster")) out.push_back(rt::clip(h.PONumber.str()));
  return out;
}

TEST_F(PrintRecords, TheModeComesFromTheValueLeftByTheCaller) {
  struct Case {
    const char* value;
    pp::Mode mode;
  } cases[] = {{"999999999", pp::Mode::Sample}, {"0.99", pp::Mode::Blank}, {"0", pp::Mode::Batch},
               {"-3", pp::Mode::Batch},         {"17", pp::Mode::One},    {"1.5", pp::Mode::One}};
  for (const auto& c : cases) EXPECT_EQ(pp::modeOf(dec(c.value)), c.mode) << c.value;
}

TEST_F(PrintRecords, OnePOIsPrintedWithItsOwnNumberAndAMissingOneIsSaid) {
  const uint32_t a = order(7, {line("2", 10.0)});
  order(8, {line("3", 10.0)});
  const std::string before = rt::clip(stored(a).PONumber.str());
  pp::state().assignPONumber = "A";   // left by an earlier batch: a single PO is never renumbered
  pp::state().poNumber = 5000;
  EXPECT_EQ(build(Decimal(a)), 1);
  const auto recs = pp::userRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].POID, a);
  EXPECT_EQ(rt::clip(recs[0].PONumber.str()), before);
  EXPECT_EQ(rt::clip(stored(a).PONumber.str()), before);
  EXPECT_EQ(rt::clip(recs[0].VendorLine1.str()), "12 Mill Lane");
  EXPECT_EQ(rt::clip(recs[0].VendorLine2.str()), "Dover, DE 19901");
  EXPECT_EQ(pp::state().eSubject, "Purchase Order #" + before + " from Quarry Road Builders");
  EXPECT_EQ(pp::state().emailVendorID, 7u);

  shown.clear();
  EXPECT_EQ(build(Decimal(987654)), 0);
  EXPECT_TRUE(pp::userRecords().empty()) << "no record of the earlier run stays, none is made";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Purchase Order Not Found");
  // a header left with id 0 (an interrupted entry) is no PO: asked for by id 0, it is not found
  POMasterRecord stray;
  stray.POID = 0;
  stray.PONumber = "STRAY";
  put("POMaster", stray);
  shown.clear();
  EXPECT_EQ(build(dec("0.5")), 0);
  EXPECT_TRUE(pp::userRecords().empty());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Purchase Order Not Found");
}

TEST_F(PrintRecords, ABatchNumbersFromTheCounterAndSavesItWithTheNumbers) {
  const uint32_t a = order(7, {line("1", 5.0)}), b = order(7, {line("1", 6.0)}), c = order(8, {line("1", 7.0)});
  pp::PrintState& st = pp::state();
  st.printCondition = "All";
  st.assignPONumber = "A";
  st.setPrintedFlag = true;
  st.poNumber = 2001;
  EXPECT_EQ(build(Decimal(0)), 3);
  EXPECT_EQ(rt::clip(stored(a).PONumber.str()), "2001");
  EXPECT_EQ(rt::clip(stored(b).PONumber.str()), "2002");
  EXPECT_EQ(rt::clip(stored(c).PONumber.str()), "2003");
  EXPECT_EQ(pp::generateRecord().RefFrom, 2004u);
  EXPECT_EQ(st.pdfFileName.substr(st.pdfFileName.rfind('/') + 1), "Purchase Orders.pdf");
  // nothing is flagged before the output is done
  for (uint32_t id : {a, b, c}) EXPECT_NE(rt::clip(stored(id).PrintFlag.str()), "1");
  pp::flagPrinted();
  for (uint32_t id : {a, b, c}) EXPECT_EQ(rt::clip(stored(id).PrintFlag.str()), "1");
  // unprinted only: a second batch finds none, and leaves the counter where it was
  st.printCondition = "U";
  EXPECT_EQ(build(Decimal(0)), 0);
  EXPECT_EQ(pp::generateRecord().RefFrom, 2004u);
  // printed only, without numbering: all three, numbers kept, and the counter where it was though
  // another start was typed
  st.printCondition = "P";
  st.assignPONumber = "N";
  st.poNumber = 7777;
  EXPECT_EQ(build(Decimal(0)), 3);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"2001", "2002", "2003"}));
  EXPECT_EQ(pp::generateRecord().RefFrom, 2004u) << "a batch that numbers nothing leaves the counter";
  // numbering only the POs without a number: these all have one and keep it
  st.assignPONumber = "B";
  EXPECT_EQ(build(Decimal(0)), 3);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"2001", "2002", "2003"}));
  // a PO of the batch deleted at another station before the output is done: the others are
  // flagged all the same
  const uint32_t gone = order(8, {line("1", 8.0)}), kept = order(8, {line("1", 9.0)});
  st.printCondition = "U";
  st.assignPONumber = "N";
  // a header left with id 0 (an interrupted entry) is no PO: a batch never prints it
  POMasterRecord stray;
  stray.POID = 0;
  stray.PONumber = "STRAY";
  put("POMaster", stray);
  EXPECT_EQ(build(Decimal(0)), 2);
  for (const auto& r : pp::userRecords()) EXPECT_NE(r.POID, 0u);
  ASSERT_TRUE(twkap::po::deletePO(gone)) << (shown.empty() ? std::string() : shown.back());
  pp::flagPrinted();
  EXPECT_EQ(rt::clip(stored(kept).PrintFlag.str()), "1");
  // the store refusing one PO's flag: the unit of work takes back every flag of the batch and says why
  if (!db::Database::current()->isServer()) {
    const uint32_t first = order(8, {line("1", 10.0)}), second = order(8, {line("1", 11.0)});
    ASSERT_EQ(build(Decimal(0)), 2);
    ASSERT_EQ(st.toFlag.size(), 2u);
    // a trigger made in the company file through the store's own library
    const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
    const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
    const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
    ASSERT_TRUE(open && exec && close);
    sqlite3* h = nullptr;
    ASSERT_EQ(open(path().c_str(), &h), SQLITE_OK);
    const std::string refuse = "CREATE TRIGGER refuse BEFORE UPDATE ON \"POMaster\" WHEN OLD.\"POID\" = " +
                               std::to_string(st.toFlag.front()) + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(exec(h, refuse.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    shown.clear();
    pp::flagPrinted();
    for (uint32_t id : {first, second}) EXPECT_NE(rt::clip(stored(id).PrintFlag.str()), "1") << id;
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("Saving POMaster"), std::string::npos) << shown.back();
    EXPECT_EQ(exec(h, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    close(h);
  }
}

// Two batches numbered one after the other from the counter each station's printing limits showed
// (the same, read before either printed): the second steps over the numbers the first gave, and the
// counter ends past every number given. A number beyond what the counter holds is refused.
TEST_F(PrintRecords, ABatchStepsOverNumbersOnFileAndTakesTheCounterAsStored) {
  const uint32_t a = order(7, {line("1", 5.0)}), b = order(7, {line("1", 6.0)});
  const uint32_t c = order(8, {line("1", 7.0)}), d = order(8, {line("1", 8.0)});
  pp::PrintState& st = pp::state();
  st.assignPONumber = "A";
  st.setPrintedFlag = true;
  // c and d printed before: the "printed only" batch takes them, the "unprinted" one a and b
  st.toFlag = {c, d};
  pp::flagPrinted();
  // 9002 is already another PO's number
  const uint32_t other = order(8, {line("1", 9.0)});
  {
    POMasterRecord h = stored(other);
    h.PONumber = "9002";
    auto lines = twk_test::CompanyBuilder::orderLines(other);
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  // the first station types 9001 as the start: a, b and the other PO (unprinted)
  st.printCondition = "U";
  st.poNumberRead = pp::generateRecord().RefFrom;
  st.poNumber = 9001;
  ASSERT_EQ(build(Decimal(0)), 3);
  // the second was shown 9001 too, before the first printed, and kept it: c and d (printed)
  st.printCondition = "P";
  st.poNumber = st.poNumberRead = 9001;
  ASSERT_EQ(build(Decimal(0)), 2);
  std::set<std::string> seen;
  for (const auto& n : numbers()) EXPECT_TRUE(seen.insert(n).second) << n << " given twice";
  EXPECT_EQ(rt::clip(stored(a).PONumber.str()), "9001");
  EXPECT_EQ(rt::clip(stored(b).PONumber.str()), "9003") << "9002 is on file";
  EXPECT_EQ(rt::clip(stored(c).PONumber.str()), "9005") << "the counter as the first batch left it";
  EXPECT_EQ(pp::generateRecord().RefFrom, 9007u);
  // too large: refused, nothing numbered
  const auto before = numbers();
  st.printCondition = "All";
  st.poNumber = 4294967295u;
  st.poNumberRead = 0;
  EXPECT_EQ(build(Decimal(0)), 0);
  EXPECT_EQ(numbers(), before);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "PO Number Too Large");
}

// Two stations print their batches at once, each numbering from the counter its printing limits
// showed (the same): no number is given twice, and every PO printed carries a number no other has.
TEST_F(PrintRecords, TwoProcessesNumberingBatchesAtOnceNeverGiveOneNumberTwice) {
  std::vector<uint32_t> unprinted, printed;
  for (int i = 0; i < 4; ++i) unprinted.push_back(order(7, {line("1", 5.0 + i)}));
  for (int i = 0; i < 4; ++i) printed.push_back(order(8, {line("1", 9.0 + i)}));
  pp::state().setPrintedFlag = true;
  pp::state().toFlag = printed;
  pp::flagPrinted();
  const uint32_t counter = pp::generateRecord().RefFrom;
  const std::filesystem::path folder = std::filesystem::path(DataPath.str());
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  auto station = [&](const char* user, const char* condition) -> int {
    db::Database own;
    if (own.Open(path()) != db::Level::Benign) return 10;
    db::Database* const before = db::Database::current();
    db::Database::setCurrent(&own);
    UserID = user;
    pp::PrintState& st = pp::state();
    st.printCondition = condition;
    st.assignPONumber = "A";
    st.poNumber = st.poNumberRead = counter;   // shown by the printing limits, kept
    char byte;
    if (::read(go[0], &byte, 1) != 1) return 11;
    DecimalVariable = Decimal(0);
    const int built = pp::CREATEPOPRINT();
    std::ofstream out(folder / (std::string(user) + ".txt"));
    for (const auto& r : pp::userRecords()) out << rt::clip(r.PONumber.str()) << "\n";
    db::Database::setCurrent(before);
    UserID = "ADM";
    return built == 4 ? 0 : 12;
  };
  const pid_t bob = ::fork();
  if (bob == 0) ::_exit(station("BOB", "P"));
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  const int here = station("ADM", "U");
  int status = 0;
  ::waitpid(bob, &status, 0);
  ::close(go[0]);
  ::close(go[1]);
  EXPECT_EQ(here, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::set<std::string> given;
  for (const char* user : {"ADM", "BOB"}) {
    std::ifstream in(folder / (std::string(user) + ".txt"));
    for (std::string n; std::getline(in, n);) EXPECT_TRUE(given.insert(n).second) << n << " printed twice";
  }
  EXPECT_EQ(given.size(), 8u);
  std::set<std::string> stored;
  for (const auto& n : numbers()) EXPECT_TRUE(stored.insert(n).second) << n << " on two POs";
  EXPECT_EQ(pp::generateRecord().RefFrom, std::max(counter, 1u) + 8) << "the counter past every number given";
}

TEST_F(PrintRecords, TheRangeComparesNumbersAsText) {
  const uint32_t a = order(7, {line("1", 5.0)}), b = order(7, {line("1", 5.0)}), c = order(7, {line("1", 5.0)}),
                 d = order(7, {line("1", 5.0)});
  auto renumber = [](uint32_t id, const char* n) {
    POMasterRecord h = stored(id);
    auto lines = po::linesOf(id);
    h.PONumber = n;
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  };
  renumber(a, "99");
  renumber(b, "1000");
  renumber(c, "150");
  renumber(d, "05");
  POLimitsRecord r = pp::resetGenerateRange();
  r.SelectedPONumbers = 1;
  r.POFrom = "100";
  r.POTo = "200";
  ASSERT_TRUE(pp::saveGenerateRange(r));
  pp::state().printCondition = "All";
  pp::state().assignPONumber = "N";
  EXPECT_EQ(build(Decimal(0)), 2);
  std::vector<uint32_t> got;
  for (const auto& p : pp::userRecords()) got.push_back(p.POID);
  EXPECT_EQ(got, (std::vector<uint32_t>{b, c})) << "1000 and 150 lie between 100 and 200 as text, 99 and 05 do not";
  const std::string& pdf = pp::state().pdfFileName;
  EXPECT_EQ(pdf.substr(pdf.rfind('/') + 1), "Purchase Orders.pdf") << "two POs print to the batch's file";
  // the range's lower end: 1000 lies below 101 as text
  r.POFrom = "101";
  ASSERT_TRUE(pp::saveGenerateRange(r));
  EXPECT_EQ(build(Decimal(0)), 1);
  got.clear();
  for (const auto& p : pp::userRecords()) got.push_back(p.POID);
  EXPECT_EQ(got, (std::vector<uint32_t>{c}));
}

// Two stations, each a process of its own with its own home: station A types the range 2601-2602
// of five POs and prints; meanwhile station B opens "Generate Purchase Orders" (which clears its
// range) and types a range of its own. A's batch numbers the two POs of its range and no other.
TEST_F(PrintRecords, AStationsRangeIsItsOwn) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(order(7, {line("1", 5.0 + i)}));
    POMasterRecord h = stored(ids.back());
    auto lines = po::linesOf(ids.back());
    h.PONumber = std::to_string(2601 + i);
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  POLimitsRecord mine = pp::resetGenerateRange();
  mine.SelectedPONumbers = 1;
  mine.POFrom = "2601";
  mine.POTo = "2602";
  ASSERT_TRUE(pp::saveGenerateRange(mine));
  pp::PrintState& st = pp::state();
  st.printCondition = "All";
  st.assignPONumber = "A";
  st.poNumber = st.poNumberRead = mine.RefFrom;

  const std::filesystem::path home = std::filesystem::path(DataPath.str()) / "station-b";
  std::filesystem::create_directories(home);
  const std::string file = path();
  const pid_t other = ::fork();
  if (other == 0) {
    ::setenv("HOME", home.c_str(), 1);
    IniPath = home.string();
    AppDataFolder = home.string();
    db::Database own;
    if (own.Open(file) != db::Level::Benign) ::_exit(10);
    db::Database::setCurrent(&own);
    UserID = "BOB";
    POLimitsRecord theirs = pp::resetGenerateRange();   // the window opening
    theirs.SelectedPONumbers = 1;
    theirs.POFrom = "2604";
    theirs.POTo = "2605";
    const bool saved = pp::saveGenerateRange(theirs);
    own.Close();
    ::_exit(saved ? 0 : 11);
  }
  ASSERT_GT(other, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_EQ(build(Decimal(0)), 2);
  std::vector<uint32_t> got;
  for (const auto& p : pp::userRecords()) got.push_back(p.POID);
  EXPECT_EQ(got, (std::vector<uint32_t>{ids[0], ids[1]})) << "the POs of this station's range";
  for (int i = 2; i < 5; ++i)
    EXPECT_EQ(rt::clip(stored(ids[i]).PONumber.str()), std::to_string(2601 + i)) << "a PO outside the range keeps its number";
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(rt::clip(stored(ids[i]).PONumber.str()), std::to_string(2601 + i)) << "a PO of the range is numbered anew";
}

TEST_F(PrintRecords, OnlyOneGenerateRecordStays) {
  for (int i = 0; i < 2; ++i) {
    POLimitsRecord r;
    r.LimitID = 50 + i;
    r.Report = "Generate POs";
    r.RefFrom = 300 + i;
    put("POLimits", r);
  }
  EXPECT_EQ(pp::generateRecord().RefFrom, 300u);
  EXPECT_EQ(all<POLimitsRecord>("POLimits").size(), 1u);
  // every run keeps the first one only, whatever it prints
  const uint32_t a = order(7, {line("1", 5.0)});
  const struct {
    const char* what;
    Decimal mode;
  } runs[] = {{"one PO", Decimal(a)}, {"a blank form", dec("0.99")}, {"the sample", Decimal(999999999)}};
  uint32_t extra = 60;
  for (const auto& r : runs) {
    POLimitsRecord again;
    again.LimitID = ++extra;
    again.Report = "Generate POs";
    again.RefFrom = 400;
    put("POLimits", again);
    EXPECT_EQ(build(r.mode), 1) << r.what;
    const auto left = all<POLimitsRecord>("POLimits");
    ASSERT_EQ(left.size(), 1u) << r.what;
    EXPECT_EQ(left[0].RefFrom, 300u) << r.what;
  }
}

TEST_F(PrintRecords, BlankAndSampleFormsTouchNoPOLines) {
  const size_t lines = all<PODetailRecord>("PODetail").size();
  pp::state().blankChoice = 0;
  pp::state().blankNumber = "1000";
  EXPECT_EQ(build(dec("0.99")), 1);
  EXPECT_EQ(pp::userRecords()[0].POID, pp::kBlankPOID);
  EXPECT_EQ(rt::clip(pp::userRecords()[0].PONumber.str()), "1000");
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, 1001u) << "the number used is taken from the counter";
  // a company that does not number its POs itself: the form prints the next number, the counter stays
  setSystems([](SystemsRecord& s) { s.AutoNumberPOs = 0; });
  EXPECT_EQ(build(dec("0.99")), 1);
  EXPECT_EQ(rt::clip(pp::userRecords()[0].PONumber.str()), "1001");
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, 1001u) << "no PO numbering of the company's to advance";
  setSystems([](SystemsRecord& s) { s.AutoNumberPOs = 1; });
  EXPECT_EQ(pp::state().emailVendorID, 0u) << "a blank form is no vendor's: its e-mail offers no vendor's addresses";
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(build(Decimal(999999999)), 1);
    const auto recs = pp::userRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].POID, pp::kSamplePOID);
    // the sample is issued today, to be delivered after twenty days and by thirty-five at the latest
    EXPECT_EQ(recs[0].IssueDate, rt::today());
    EXPECT_EQ(recs[0].DeliverAfterDate, rt::today() + 20);
    EXPECT_EQ(recs[0].DeliveryDate, rt::today() + 20);
    EXPECT_EQ(recs[0].DeadlineDate, rt::today() + 35);
    EXPECT_EQ(recs[0].Taxable, 1);
    // the first vendor's address, for a form that prints the record's vendor lines
    EXPECT_EQ(recs[0].VendorID, 7u);
    EXPECT_EQ(rt::clip(recs[0].VendorLine1.str()), "12 Mill Lane");
    EXPECT_EQ(rt::clip(recs[0].VendorLine3.str()), "Dover, DE  19901");
    EXPECT_EQ(pp::linesFor(recs[0]).size(), 6u);
  }
  EXPECT_EQ(all<PODetailRecord>("PODetail").size(), lines) << "the sample's lines stay out of the company's PO lines";
}

// The sample is the first vendor's, for a form that prints the record's vendor lines, and ships to
// the first job, its address in the record's ship-to lines; a company with no vendor or no job on
// file leaves those lines blank.
TEST_F(PrintRecords, TheSampleIsTheFirstVendorsAndShipsToTheFirstJob) {
  {
    db::Buffer<JCHeaderRecord> b("JCHeader");
    db::Access<JCHeaderRecord> a(b);
    b.JobID = "1001";
    ASSERT_EQ(a.TryFetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
    b.Address = "7 Gravel Pit Lane";
    b.City = "Smyrna";
    b.State = "DE";
    b.Zip = "19977";
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  const struct {
    const char* what;
    bool vendors, jobs;   // on file
    uint32_t vendor;
    std::array<const char*, 3> vendorLines;
    const char* job;
    std::array<const char*, 4> shipTo;   // the name, then the three lines
  } cases[] = {
      {"the first vendor and job", true, true, 7, {"12 Mill Lane", "", "Dover, DE  19901"}, "1001",
       {"Job 1001", "7 Gravel Pit Lane", "", "Smyrna, DE  19977"}},
      {"no job on file", true, false, 7, {"12 Mill Lane", "", "Dover, DE  19901"}, "", {"", "", "", ""}},
      {"no vendor or job on file", false, false, 0, {"", "", ""}, "", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    if (!c.jobs) {
      db::Buffer<JCHeaderRecord> b("JCHeader");
      db::Access<JCHeaderRecord> a(b);
      a.SetFile();
      while (a.TryNext() == db::Level::Benign) ASSERT_EQ(a.TryDelete(), db::Level::Benign) << c.what;
    }
    if (!c.vendors) {
      for (uint32_t id : {7u, 8u}) ASSERT_TRUE(twkap::deleteVendor(id, "ADM", 0)) << c.what << ": vendor " << id;
    }
    ASSERT_EQ(build(Decimal(999999999)), 1) << c.what;
    const auto recs = pp::userRecords();
    ASSERT_EQ(recs.size(), 1u) << c.what;
    const POPrintRecord& p = recs[0];
    EXPECT_EQ(p.VendorID, c.vendor) << c.what;
    EXPECT_EQ(rt::clip(p.VendorLine1.str()), c.vendorLines[0]) << c.what;
    EXPECT_EQ(rt::clip(p.VendorLine2.str()), c.vendorLines[1]) << c.what;
    EXPECT_EQ(rt::clip(p.VendorLine3.str()), c.vendorLines[2]) << c.what;
    EXPECT_EQ(rt::clip(p.DefaultJob.str()), c.job) << c.what;
    EXPECT_EQ(rt::clip(p.ShipToName.str()), c.shipTo[0]) << c.what;
    EXPECT_EQ(rt::clip(p.ShipToLine1.str()), c.shipTo[1]) << c.what;
    EXPECT_EQ(rt::clip(p.ShipToLine2.str()), c.shipTo[2]) << c.what;
    EXPECT_EQ(rt::clip(p.ShipToLine3.str()), c.shipTo[3]) << c.what;
  }
}

// SQL run on the company file through the program's own connection (an SQLite company only), with
// the store's own library.
bool onCompany(const std::string& sql) {
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  sqlite3* h = db::Database::current()->impl().h;
  return exec && h && exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A run of numbers on file: the batch steps over each of them, not only the first. At the largest
// number the counter holds, a number on file leaves none to give: the batch is refused, nothing numbered.
// The company's data held by another station past the wait, or the store refusing a PO's number, its
// print record, the counter's save or the whole batch as it is saved at its end: nothing is numbered
// or printed, and the user is told once what failed.
TEST_F(PrintRecords, ABatchStepsOverARunOfNumbersOnFile) {
  enum class Refusal { None, Held, ANumber, APrintRecord, CountersSave, TheEnd };
  const struct {
    const char* what;
    std::vector<const char*> onFile;
    uint32_t start;
    const char* given;   // "" when the batch is refused
    uint32_t counter;    // the counter after the batch (0: as it was)
    Refusal refusal = Refusal::None;
    std::vector<const char*> told = {"PO Number Too Large"};   // what a refused batch says, message by message
  } cases[] = {
      {"5001 and 5002 on file", {"5001", "5002"}, 5001, "5003", 5004},
      {"the largest number on file", {"4294967295"}, 4294967295u, "", 0},
      {"the company's data held by another station", {}, 6001, "", 0, Refusal::Held, {"Purchase Orders Not Printed"}},
      {"the PO's number refused", {}, 6001, "", 0, Refusal::ANumber, {"Saving POMaster"}},
      {"the print record refused", {}, 6001, "", 0, Refusal::APrintRecord, {"Inserting POPrint"}},
      {"the counter's save refused", {}, 6001, "", 0, Refusal::CountersSave, {"Saving POLimits"}},
      {"the batch refused as it is saved", {}, 6001, "", 0, Refusal::TheEnd, {"Transaction Error", "Saving POMaster"}},
  };
  pp::PrintState& st = pp::state();
  st.setPrintedFlag = true;
  for (const auto& c : cases) {
    if (c.refusal != Refusal::None && db::Database::current()->isServer()) continue;
    for (const char* number : c.onFile) {
      const uint32_t poid = order(7, {line("1", 5.0)});
      POMasterRecord h = stored(poid);
      h.PONumber = number;
      auto lines = twk_test::CompanyBuilder::orderLines(poid);
      ASSERT_TRUE(po::savePO(h, lines, false, 0).ok) << c.what;
      st.toFlag = {poid};
      pp::flagPrinted();
    }
    const uint32_t fresh = order(8, {line("1", 7.0)});
    const std::string before = rt::clip(stored(fresh).PONumber.str());
    const uint32_t counterBefore = pp::generateRecord().RefFrom;
    st.printCondition = "U";   // the fresh PO only
    st.assignPONumber = "A";
    st.poNumberRead = counterBefore;
    st.poNumber = c.start;
    // a PO's number, its print record or the counter's save refused by a trigger; the whole refused
    // at its commit by a check the store defers to the end of the unit
    const char* const refused = c.refusal == Refusal::ANumber         ? "UPDATE ON \"POMaster\""
                                : c.refusal == Refusal::APrintRecord   ? "INSERT ON \"POPrint\""
                                : c.refusal == Refusal::CountersSave   ? "UPDATE ON \"POLimits\""
                                                                       : nullptr;
    if (refused) {
      ASSERT_TRUE(onCompany(std::string("CREATE TRIGGER refuse BEFORE ") + refused + " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else if (c.refusal == Refusal::TheEnd) {
      ASSERT_TRUE(onCompany("CREATE TABLE refuse_parent(id INTEGER PRIMARY KEY);"
                            "CREATE TABLE refuse_child(parent INTEGER REFERENCES refuse_parent(id) DEFERRABLE INITIALLY DEFERRED);"
                            "CREATE TRIGGER refuse AFTER UPDATE ON \"POLimits\" BEGIN INSERT INTO refuse_child VALUES (1); END;"
                            "PRAGMA foreign_keys=ON"));
    }
    // Another station takes the company's data as the batch's unit of work begins (the first read of
    // the POs is the batch's selection, the next "BEGIN" its unit) and holds it past the unit's wait,
    // cut short here; it lets go at the run's next statement.
    struct Other {
      decltype(&sqlite3_exec) exec;
      decltype(&sqlite3_busy_timeout) busyTimeout;
      sqlite3* here;
      sqlite3* h = nullptr;
      bool selected = false, held = false, begun = false;
    } other{reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec")),
            reinterpret_cast<decltype(&sqlite3_busy_timeout)>(::dlsym(RTLD_DEFAULT, "sqlite3_busy_timeout")),
            db::Database::current()->impl().h};
    const auto trace = reinterpret_cast<decltype(&sqlite3_trace_v2)>(::dlsym(RTLD_DEFAULT, "sqlite3_trace_v2"));
    if (c.refusal == Refusal::Held) {
      const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
      ASSERT_TRUE(open && other.exec && other.busyTimeout && other.here && trace);
      ASSERT_EQ(open(path().c_str(), &other.h), SQLITE_OK);
      const auto seen = [](unsigned, void* context, void*, void* sql) -> int {
        auto& o = *static_cast<Other*>(context);
        const std::string text = static_cast<const char*>(sql);
        if (o.held) {
          o.exec(o.h, "ROLLBACK", nullptr, nullptr, nullptr);
          o.held = false;
        } else if (!o.selected) {
          o.selected = text.find("FROM \"POMaster\"") != std::string::npos;
        } else if (!o.begun && text.rfind("BEGIN IMMEDIATE", 0) == 0) {
          o.begun = o.held = o.exec(o.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
          o.busyTimeout(o.here, 0);
        }
        return 0;
      };
      ASSERT_EQ(trace(other.here, SQLITE_TRACE_STMT, seen, &other), SQLITE_OK);
    }
    shown.clear();
    if (c.refusal != Refusal::None) {
      EXPECT_EQ(build(Decimal(0)), 0) << c.what;
      if (c.refusal == Refusal::Held) {
        trace(other.here, 0, nullptr, nullptr);
        if (other.held) other.exec(other.h, "ROLLBACK", nullptr, nullptr, nullptr);
        const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
        close(other.h);
        EXPECT_TRUE(other.begun) << c.what;
      }
      ASSERT_TRUE(onCompany("PRAGMA foreign_keys=OFF;DROP TRIGGER IF EXISTS refuse;DROP TABLE IF EXISTS refuse_child;"
                            "DROP TABLE IF EXISTS refuse_parent"));
      EXPECT_EQ(st.records, 0) << c.what << ": nothing printed";
      EXPECT_TRUE(st.told) << c.what << ": the user was told why, the window has nothing to add";
      EXPECT_TRUE(st.toFlag.empty()) << c.what << ": nothing to flag";
      EXPECT_TRUE(pp::userRecords().empty()) << c.what << ": no print record stored";
      EXPECT_EQ(rt::clip(stored(fresh).PONumber.str()), before) << c.what << ": nothing numbered";
      EXPECT_EQ(pp::generateRecord().RefFrom, counterBefore) << c.what;
      // told once, of the save that failed
      ASSERT_EQ(shown.size(), c.told.size()) << c.what << (shown.empty() ? std::string() : ": " + shown.back());
      for (size_t k = 0; k < shown.size(); ++k) EXPECT_NE(shown[k].find(c.told[k]), std::string::npos) << c.what << ": " << shown[k];
    } else if (*c.given) {
      ASSERT_EQ(build(Decimal(0)), 1) << c.what;
      EXPECT_EQ(rt::clip(stored(fresh).PONumber.str()), c.given) << c.what;
      EXPECT_EQ(pp::generateRecord().RefFrom, c.counter) << c.what;
      // a batch of one PO is saved under that PO's own name
      EXPECT_EQ(st.pdfFileName.substr(st.pdfFileName.rfind('/') + 1),
                std::string("Purchase Order ") + c.given + " from Quarry Road Builders.pdf") << c.what;
    } else {
      EXPECT_EQ(build(Decimal(0)), 0) << c.what;
      EXPECT_EQ(rt::clip(stored(fresh).PONumber.str()), before) << c.what << ": nothing numbered";
      EXPECT_EQ(pp::generateRecord().RefFrom, counterBefore) << c.what;
      ASSERT_FALSE(shown.empty()) << c.what;
      EXPECT_EQ(shown.back(), c.told.front()) << c.what;
    }
    std::set<std::string> seen;
    for (const auto& n : numbers()) EXPECT_TRUE(seen.insert(n).second) << c.what << ": " << n << " given twice";
    // printed: the next case's batch takes its own fresh PO only
    st.toFlag = {fresh};
    pp::flagPrinted();
  }
}

// A number printed on a blank form is given to no PO afterwards: not by a batch, not by a new PO's
// automatic number, not by the next blank form; the blank-form dialog offers the number it then
// prints. A number typed for a blank form may not be another PO's, and may be the form's own PO
// entered afterwards.
TEST_F(PrintRecords, ANumberPrintedOnABlankFormIsNeverGivenAgain) {
  // a PO waiting for its number
  const uint32_t waiting = order(7, {line("1", 5.0)});
  {
    POMasterRecord h = stored(waiting);
    h.PONumber = "";
    auto lines = twk_test::CompanyBuilder::orderLines(waiting);
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.Open();
    a.SetFile();
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    b.NextPONumber = 2605;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  pp::PrintState& st = pp::state();
  // the blank form takes the company's next number
  EXPECT_EQ(po::proposedPONumber(), 2605u);
  st.blankChoice = 0;
  st.blankNumber.clear();
  ASSERT_EQ(build(dec("0.99")), 1);
  EXPECT_EQ(rt::clip(pp::userRecords()[0].PONumber.str()), "2605");
  // a batch that starts where the printing limits' counter stood is given the next one
  st.printCondition = "U";
  st.assignPONumber = "B";
  st.poNumberRead = pp::generateRecord().RefFrom;
  st.poNumber = 2605;
  ASSERT_EQ(build(Decimal(0)), 1);
  EXPECT_EQ(rt::clip(stored(waiting).PONumber.str()), "2606") << "2605 is on a blank form";
  // the next blank form is offered, and prints, the number after every number given
  const uint32_t offered = po::proposedPONumber();
  EXPECT_EQ(offered, 2607u);
  st.blankChoice = 0;
  st.blankNumber.clear();
  ASSERT_EQ(build(dec("0.99")), 1);
  EXPECT_EQ(rt::clip(pp::userRecords()[0].PONumber.str()), std::to_string(offered)) << "the number offered is the number printed";
  // a new PO under automatic numbering steps over both forms
  POMasterRecord h = Company::header(8);
  h.PONumber = std::to_string(po::proposedPONumber());
  auto lines = std::vector<PODetailRecord>{line("1", 9.0)};
  ASSERT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
  EXPECT_EQ(rt::clip(stored(h.POID).PONumber.str()), "2608");
  // a number typed for a blank form that a PO has is refused; the form's own PO is entered by hand
  shown.clear();
  st.blankChoice = 1;
  st.blankNumber = "2606";
  EXPECT_EQ(build(dec("0.99")), 0);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Duplicate PO Number");
  POMasterRecord byHand = Company::header(7);
  byHand.PONumber = "2605";
  auto handLines = std::vector<PODetailRecord>{line("1", 4.0)};
  EXPECT_TRUE(po::savePO(byHand, handLines, true, 0).ok) << "the blank form's PO, filled in by hand, is entered with its number";
  // a form printed again with its own typed number: the number is kept once
  for (int i = 0; i < 2; ++i) {
    st.blankChoice = 1;
    st.blankNumber = "2700";
    ASSERT_EQ(build(dec("0.99")), 1);
  }
  std::vector<std::string> kept;
  for (const auto& r : all<POPrintRecord>("POPrint"))
    if (rt::clip(r.UserID.str()) == po::kBlankFormRegister) kept.push_back(rt::clip(r.PONumber.str()));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"2605", "2607", "2700"}));
  // no number printed twice
  std::set<std::string> seen;
  for (const auto& n : numbers()) EXPECT_TRUE(seen.insert(n).second) << n << " given twice";
}

TEST_F(PrintRecords, AnotherUsersRecordsAreNeverTouchedOrRead) {
  const uint32_t mine = order(7, {line("1", 5.0)}), theirs = order(8, {line("1", 9.0)});
  UserID = "BOB";
  EXPECT_EQ(build(Decimal(theirs)), 1);
  UserID = "ADM";
  EXPECT_EQ(build(Decimal(mine)), 1);
  const auto recs = pp::userRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].POID, mine);
  UserID = "BOB";
  ASSERT_EQ(pp::userRecords().size(), 1u);
  EXPECT_EQ(pp::userRecords()[0].POID, theirs);
  UserID = "ADM";
}

// Two stations print at once, each its own PO, many times over: each only ever reads its own.
TEST_F(PrintRecords, TwoProcessesPrintingAtOnceNeverGetEachOthersPOs) {
  const uint32_t mine = order(7, {line("1", 5.0)}), theirs = order(8, {line("1", 9.0)});
  auto station = [&](const char* user, uint32_t poid) -> int {
    db::Database own;
    if (own.Open(path()) != db::Level::Benign) return 10;
    db::Database* const before = db::Database::current();
    db::Database::setCurrent(&own);
    UserID = user;
    int result = 0;
    for (int i = 0; i < 40 && result == 0; ++i) {
      DecimalVariable = Decimal(poid);
      const auto built = pp::CREATEPOPRINT();
      const auto recs = pp::userRecords();
      if (built != 1) result = 11;
      else if (recs.size() != 1 || recs[0].POID != poid) result = 12;
      else if (pp::linesFor(recs[0]).size() != 1) result = 13;
    }
    db::Database::setCurrent(before);
    UserID = "ADM";
    return result;
  };
  const pid_t bob = ::fork();
  if (bob == 0) ::_exit(station("BOB", theirs));
  const int here = station("ADM", mine);
  int status = 0;
  ::waitpid(bob, &status, 0);
  EXPECT_EQ(here, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two stations print blank forms with the next number at once, many times over: no number is
// printed twice, none is skipped, and the counter ends past the last one printed.
TEST_F(PrintRecords, TwoProcessesPrintingBlankFormsAtOnceNeverPrintTheSameNumber) {
  constexpr int kEach = 20;
  const uint32_t start = all<SystemsRecord>("Systems")[0].NextPONumber;
  const std::filesystem::path folder = std::filesystem::path(DataPath.str());
  auto station = [&](const char* user) -> int {
    db::Database own;
    if (own.Open(path()) != db::Level::Benign) return 10;
    db::Database* const before = db::Database::current();
    db::Database::setCurrent(&own);
    UserID = user;
    std::ofstream out(folder / (std::string(user) + ".txt"));
    int result = 0;
    for (int i = 0; i < kEach && result == 0; ++i) {
      pp::state().blankChoice = 0;
      pp::state().blankNumber.clear();
      DecimalVariable = *Decimal::parse("0.99");
      const auto built = pp::CREATEPOPRINT();
      const auto recs = pp::userRecords();
      if (built != 1 || recs.size() != 1) result = 11;
      else out << rt::clip(recs[0].PONumber.str()) << "\n";
    }
    db::Database::setCurrent(before);
    UserID = "ADM";
    return result;
  };
  const pid_t bob = ::fork();
  if (bob == 0) ::_exit(station("BOB"));
  const int here = station("ADM");
  int status = 0;
  ::waitpid(bob, &status, 0);
  EXPECT_EQ(here, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::set<std::string> printed, expected;
  for (const char* user : {"ADM", "BOB"}) {
    std::ifstream in(folder / (std::string(user) + ".txt"));
    for (std::string n; std::getline(in, n);) EXPECT_TRUE(printed.insert(n).second) << n << " printed twice";
  }
  for (uint32_t n = start; n < start + 2 * kEach; ++n) expected.insert(std::to_string(n));
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, start + 2 * kEach);
}

TEST_F(PrintRecords, TheFormShowsPlacesNamesAndTotalsThatAddUp) {
  struct Case {
    const char* what;
    std::vector<PODetailRecord> lines;
    double rate;
    const char* freight;
    bool canada;
    const char* province;
    const char* pricePicture;
    std::vector<std::string> labels;
    const char* quantityPicture = "@n-15.2b";
  };
  const Case cases[] = {
      {"whole prices, no tax", {line("2", 10.0, 0)}, 0, "0", false, "", "@n-15.2b", {"", "", ""}},
      {"12.5 and 3.125", {line("2", 12.5), line("8", 3.125, 0)}, 7.5, "0", false, "", "@n-15.3b",
       {"Subtotal:", "Tax (7.500%):", ""}},
      {"six places", {line("1", 1.123456)}, 0, "12.00", false, "", "@n-15.5b", {"Subtotal:", "", "Freight:"}},
      {"tax and freight", {line("4", 250.0), line("1", 200.0, 0), textLine("Deliver to the north gate.")}, 7.5, "35.00",
       false, "", "@n-15.2b", {"Subtotal:", "Tax (7.500%):", "Freight:"}},
      {"GST and PST", {line("4", 250.0)}, 0, "0", true, "ON", "@n-15.2b", {"Subtotal:", "GST:", "PST (ON):"}},
      {"GST alone", {line("4", 250.0, 2)}, 0, "0", true, "ON", "@n-15.2b", {"Subtotal:", "GST:", ""}},
      {"PST alone", {line("4", 250.0, 3)}, 0, "0", true, "ON", "@n-15.2b", {"Subtotal:", "", "PST (ON):"}},
      {"in Canada, nothing taxed", {line("4", 250.0, 0)}, 0, "0", true, "ON", "@n-15.2b", {"", "", ""}},
      {"four places, a quantity of three", {line("2.125", 1.2345, 0)}, 0, "0", false, "", "@n-15.4b", {"", "", ""}, "@n-15.3b"},
  };
  for (const auto& c : cases) {
    const uint32_t id = order(7, c.lines, c.rate, c.freight, c.canada, c.province);
    ASSERT_EQ(build(Decimal(id)), 1) << c.what;
    const POPrintRecord p = pp::userRecords()[0];
    const pp::FormContent f = pp::formContent(p, pp::linesFor(p), c.canada, "GST", false);
    EXPECT_EQ(f.unitPricePicture, c.pricePicture) << c.what;
    EXPECT_EQ(f.quantityPicture, c.quantityPicture) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.totalLabels[i], c.labels[size_t(i)]) << c.what << " line " << i;
    EXPECT_EQ(f.vendorName, "John Smith") << c.what;
    EXPECT_EQ(f.vendorLines[0], "12 Mill Lane") << c.what;
    EXPECT_EQ(f.vendorLines[1], "Dover, DE 19901") << c.what;
    EXPECT_EQ(f.jobName, "Job 1001");
    // the lines in the order they were entered, each text line under the line it follows
    const std::vector<PODetailRecord> printed = pp::linesFor(p);
    ASSERT_EQ(printed.size(), c.lines.size()) << c.what;
    for (size_t k = 0; k < printed.size(); ++k) {
      EXPECT_EQ(printed[k].SequenceNo, k + 1) << c.what;
      EXPECT_EQ(printed[k].Description.str() + printed[k].Text.str(), c.lines[k].Description.str() + c.lines[k].Text.str()) << c.what;
    }
    // the printed lines add up to the PO's total, which is the PO form's
    const POMasterRecord h = stored(id);
    const bool anyLine = !f.totalLabels[0].empty();
    const Decimal sum = anyLine ? f.totalAmounts[0] + f.totalAmounts[1] + f.totalAmounts[2] : Decimal(h.PreTaxAmount);
    EXPECT_EQ(sum, Decimal(h.POAmount)) << c.what;
    EXPECT_EQ(f.total, Decimal(h.POAmount)) << c.what;
  }
}

TEST_F(PrintRecords, ThePDFNameCarriesNoPathOfItsOwn) {
  EXPECT_EQ(pp::safeName("../../etc/x:y*?"), "______etc_x_y__");
  const std::string n = pp::poPdfName("A/../B", "Quarry \\ Road");
  EXPECT_EQ(n.substr(n.rfind('/') + 1), "Purchase Order A____B from Quarry _ Road.pdf");
  EXPECT_EQ(n.find(".."), std::string::npos);
}

TEST_F(PrintRecords, RecipientsAreTheVendorsAddressThenItsContacts) {
  ASSERT_TRUE(saveVendor(7, [](APVendorRecord& v) { v.Contact = "Ann Buyer"; }));
  auto contact = [this](uint32_t id, const char* first, const char* last, const char* email) {
    ContactRecord c;
    c.RecordID = id;
    c.VendorID = 7;
    c.FirstName = first;
    c.LastName = last;
    c.Email = email;
    put("Contact", c);
  };
  contact(101, "Bo", "Dean", "bo@smith-supply.example.com");
  contact(102, "No", "Mail", "");
  contact(103, "Cy", "Ray", "a-very-long-address-of-fifty-five-characters@smith.example");
  const auto r = pp::recipientsFor(7);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].tagged);
  EXPECT_FALSE(r[1].tagged);
  EXPECT_EQ(r[0].name, "Ann Buyer");
  EXPECT_EQ(r[1].name, "Bo Dean");
  EXPECT_EQ(r[2].address, "a-very-long-address-of-fifty-five-characters@smith.example") << "never cut";
  const auto none = pp::recipientsFor(8);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].name, pp::kPlaceholderRecipient);
  EXPECT_TRUE(none[0].address.empty());
}

}  // namespace
}  // namespace po_print_test
