// The payables cycle whole, on a company made by the demo generator. Through the windows: the
// vendor's bank details in EFT Settings, posting from the batch list, payment selection (by check,
// by EFT and in part through the pending payment form), the check run printed and posted in "Check
// Printing", and the check register printed to PDF. Through the routines the entry forms and void
// lists call: purchase orders saved and received, trade invoices billing them, a subcontract
// invoice with retention on a change order, a retention payment invoice, a check void and an invoice
// void. After every step the company's tables are checked in SQL, apart from the module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "command.h"
#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "server_clerk.h"
#include "sql_check.h"
#include "rt/picture.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/posting/ach_file.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/windows/exports.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/checks/windows/ledger_group_print.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "rt/calls.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace cycle_test {
namespace {

using namespace twkap;
namespace inv = twkap::invoices;
namespace pay = twkap::payments;


rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

struct Answers : Prompts {
  std::vector<std::string> said;
  int ask(const std::string& text, const std::string& title, const std::string&, int defaultButton) override {
    said.push_back(title + ": " + text);
    return defaultButton;
  }
  void tell(const std::string& text, const std::string& title) override { said.push_back(title + ": " + text); }
  uint32_t coPayee(uint32_t, uint32_t suggested) override { return suggested; }
  std::string all() const {
    std::string t;
    for (const auto& s : said) t += s + "\n";
    return t;
  }
};

class WholeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    // a folder (and on a server, a schema) of its own for each case
    folder_ = std::filesystem::temp_directory_path() /
              ("twk-cycle-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    company_ = std::make_unique<host::Company>(folder_.string());
    company_->addUser("ADM", "cycle-pass-2026", "Ada", "Admin");
    host::DemoSize size;
    size.vendors = 6;
    size.invoicesPerVendor = 2;
    size.jobs = 2;
    size.batches = 1;
    size.batchInvoices = 0;
    host::generateDemoCompany(*company_, size);
    if (asClerk_) {
      // the owner's program sets the company up at its start; then ADM works on a clerk's login
      if (!company_->database().isServer() || twk_test::clerkServer().empty()) GTEST_SKIP() << "a clerk's login is a server's";
      ASSERT_EQ(company_->database().SetUpServerRoles(), db::Level::Benign) << db::driverErrorText();
      const std::string schema = company_->database().serverRoles().schema;
      company_.reset();
      company_ = std::make_unique<host::Company>(folder_.string(), twk_test::clerkServer(), schema);
      ASSERT_FALSE(company_->database().serverRoles().ownerLogin);
      ASSERT_EQ(company_->login("ADM", "cycle-pass-2026"), host::LoginResult::Accepted);
    }
    company_->setGlobals("ADM", folder_.string());
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown_.push_back(m.title + ": " + m.text);
      return m.defaultButton;
    });
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    IniPath = folder_.string();
    sql_ = std::make_unique<Sql>(company_->databasePath());
  }
  void TearDown() override {
    for (auto& f : drv_.failures()) ADD_FAILURE() << f;
    rt::setPresenter(previous_);
    sql_.reset();
    company_.reset();
    std::filesystem::remove_all(folder_);
  }

  // ---- the invariants, in SQL on the company's tables -------------------------------------------
  void invariants(const std::string& after) {
    SCOPED_TRACE("after " + after);
    Sql& q = *sql_;
    // every journal balances
    for (const auto& r : q.rows("SELECT \"JournalNo\", SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) "
                                "FROM \"GLTrans\" GROUP BY \"JournalNo\" HAVING SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) <> 0"))
      ADD_FAILURE() << "journal " << r[0] << " is out of balance by " << r[1];
    // the payables control accounts equal the open invoices (retention is held in retention payable)
    const std::string payables =
        "SELECT \"APAccount\" FROM \"APInv\" WHERE \"APAccount\" <> '' UNION SELECT \"APAccount\" FROM \"Systems\" WHERE \"APAccount\" <> '' "
        "UNION SELECT \"APAccount\" FROM \"APVendor\" WHERE \"APAccount\" <> ''";
    const long long control = q.number("SELECT SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END) FROM \"GLTrans\" "
                                       "WHERE \"Account\" IN (" + payables + ")");
    const long long open = q.number(kOpenPayablesSql);
    EXPECT_EQ(control, open) << "the payables accounts against the open invoices";
    // retention payable holds what the invoices still retain
    const long long retained = q.number("SELECT SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END) FROM \"GLTrans\" "
                                        "WHERE \"Account\" = (SELECT \"RetentionPayableAccount\" FROM \"Systems\")");
    EXPECT_EQ(retained, q.number("SELECT SUM(\"Retention\" - \"RetentionBillingsApplied\") FROM \"APInv\""));
    // each vendor's balance equals its open invoices
    for (const auto& r : q.rows("SELECT v.\"VendorID\", v.\"CurrentBalance\", COALESCE((SELECT SUM(i.\"ApprovedAmount\" - i.\"Payments\" - "
                                "i.\"RetentionBillingsApplied\" - i.\"DiscountTaken\") FROM \"APInv\" i WHERE i.\"VendorID\" = v.\"VendorID\"), 0) "
                                "FROM \"APVendor\" v"))
      EXPECT_EQ(std::stoll(r[1]), std::stoll(r[2])) << "vendor " << r[0];
    // the pending totals equal the unposted payment rows (and the releases waiting in batches)
    for (const auto& r : q.rows(
             "SELECT i.\"InvoiceID\", i.\"PendingPayments\", COALESCE(p.a, 0), i.\"DiscountToBePosted\", COALESCE(p.d, 0), "
             "i.\"RetentionToBePosted\", COALESCE(p.r, 0) + COALESCE(b.r, 0) FROM \"APInv\" i "
             "LEFT JOIN (SELECT \"InvoiceID\", SUM(\"AmountPaid\") a, SUM(\"DiscountTaken\") d, SUM(\"RetentionPaid\") r FROM \"APInvPmt\" "
             "WHERE \"Posted\" <> 1 GROUP BY \"InvoiceID\") p ON p.\"InvoiceID\" = i.\"InvoiceID\" "
             "LEFT JOIN (SELECT \"RecInvID\", SUM(\"AmtRec\") r FROM \"APDetB\" GROUP BY \"RecInvID\") b ON b.\"RecInvID\" = i.\"InvoiceID\"")) {
      EXPECT_EQ(r[1], r[2]) << "pending payments of invoice " << r[0];
      EXPECT_EQ(r[3], r[4]) << "discount to be posted of invoice " << r[0];
      EXPECT_EQ(r[5], r[6]) << "retention to be posted of invoice " << r[0];
    }
    // no payment both pending and paid
    for (const auto& r : q.rows("SELECT p.\"RecordID\" FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                                "WHERE p.\"Posted\" <> 1 AND i.\"PayStatusFlag\" = 'P'"))
      ADD_FAILURE() << "payment " << r[0] << " is pending on a paid invoice";
    // every check number used once per account: one bank credit, one vendor
    for (const auto& r : q.rows("SELECT \"Account\", \"CheckNo\" FROM \"GLTrans\" WHERE \"SourceCode\" = 'A/P' AND \"CheckNo\" NOT IN ('', 'Card') "
                                "AND \"DebitCredit\" = 'C' AND \"Account\" IN (SELECT \"Account\" FROM \"GLBank\") "
                                "GROUP BY \"Account\", \"CheckNo\" HAVING COUNT(*) > 1"))
      ADD_FAILURE() << "check " << r[1] << " of account " << r[0] << " is credited twice";
    for (const auto& r : q.rows("SELECT p.\"CheckingAccount\", p.\"CheckNo\" FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                                "WHERE p.\"Posted\" = 1 AND p.\"CheckNo\" NOT IN ('', 'Card') GROUP BY p.\"CheckingAccount\", p.\"CheckNo\" "
                                "HAVING COUNT(DISTINCT i.\"VendorID\") > 1"))
      ADD_FAILURE() << "check " << r[1] << " of account " << r[0] << " pays two vendors";
    // committed cost and quantity on order equal a rebuild from the open PO lines
    for (const auto& r : q.rows(
             "SELECT c.\"JobID\", c.\"EntryMask\", c.\"CommittedCost\", COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\") FROM \"PODetail\" d "
             "JOIN \"POMaster\" m ON m.\"POID\" = d.\"POID\" WHERE d.\"JobID\" = c.\"JobID\" AND d.\"CostCode\" = c.\"EntryMask\" AND "
             "d.\"DetailType\" = 'Job' AND d.\"TextFlag\" = 0 AND d.\"Reconciliation\" < 2), 0) FROM \"JCCost\" c"))
      EXPECT_EQ(r[2], r[3]) << "committed cost of " << r[0] << " " << r[1];
    std::map<std::string, __int128> onOrder;
    for (const auto& r : q.rows("SELECT d.\"ItemID\", d.\"QtyOrdered\", d.\"QtyInvoiced\", d.\"QtyRcvdNotInvoiced\", d.\"INVQuantity\" FROM \"PODetail\" d "
                                "JOIN \"POMaster\" m ON m.\"POID\" = d.\"POID\" WHERE d.\"DetailType\" = 'Inventory' AND d.\"TextFlag\" = 0 AND "
                                "d.\"Reconciliation\" < 2")) {
      const __int128 ordered = std::stoll(r[1]), openQty = std::max<long long>(0, std::stoll(r[1]) - std::stoll(r[2]) - std::stoll(r[3]));
      EXPECT_GE(std::stoll(r[3]), 0) << "received-not-invoiced of " << r[0];
      if (ordered == 0 || openQty == 0) continue;
      const __int128 num = __int128(std::stoll(r[4])) * openQty;   // four places kept: round half away from zero
      onOrder[r[0]] += (num * 2 + ordered) / (2 * ordered);
    }
    for (const auto& r : q.rows("SELECT \"ItemID\", \"QtyOnOrder\" FROM \"INMaster\""))
      EXPECT_EQ(std::stoll(r[1]), (long long)onOrder[r[0]]) << "on order of " << r[0];
  }

  std::string said() {
    std::string t;
    for (const auto& m : shown_) t += "\n" + m;
    for (const auto& m : drv_.shown()) t += "\n" + m;
    return t;
  }

  // ---- steps ------------------------------------------------------------------------------------
  uint32_t poNumber_ = 0;
  uint32_t order(uint32_t vendor, std::vector<PODetailRecord> lines) {
    POMasterRecord h;
    h.PONumber = "CY" + std::to_string(++poNumber_);
    h.VendorID = vendor;
    h.IssueDate = rt::today();
    rt::Decimal total;
    for (const auto& l : lines) total += l.TotalAmount.value();
    h.POAmount = total;
    h.PreTaxAmount = total;
    EXPECT_TRUE(po::savePO(h, lines, true, 0).ok);
    return h.POID;
  }
  // The batch the case enters its invoices in, added as the batch form adds one (the demo's own
  // batches hold invoices of their own, ready to post).
  std::string batch_;
  void newBatch() {
    APBatchRecord b;
    inv::primeBatch(b, false);
    b.Description = "Whole cycle";
    b.BatchID = 0;   // numbered as it is stored
    ASSERT_TRUE(inv::saveBatch(answers_, b, true, false)) << answers_.all();
    batch_ = inv::batchNo(b.BatchID);
  }
  // A trade invoice of a PO entered in the case's batch, billing `qty` for `total` of line `at`.
  void billPO(uint32_t poid, uint32_t vendor, size_t at, const char* qty, const char* total, const std::string& number) {
    inv::TradeEntry e;
    e.inv.BatchNo = batch_;
    e.inv.VendorID = vendor;
    e.inv.Type = "T";
    e.inv.InvoiceNo = number;
    e.inv.InvoiceDate = rt::today();
    e.inv.PayStatusFlag = "O";
    e.po = inv::loadPOLink(*inv::findPO(poid), 0);
    auto& l = e.po->lines.at(at);
    l.QtyThisInvoice = dec(qty);
    l.PreTaxThisInvoice = dec(total);
    l.TotalThisInvoice = dec(total);
    ASSERT_TRUE(inv::storeTradeEntry(answers_, e)) << answers_.all();
  }
  // The case's batch posted from the batch list ("&Post Tagged Batches" on the highlighted batch).
  PostingResult postBatch() {
    TagQue.free();
    drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      const auto rows = s.rows("?BROWSE:1");
      const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row[1] == batch_; });
      EXPECT_NE(at, rows.end()) << "batch " << batch_ << " is listed";
      if (at != rows.end()) s.select("?BROWSE:1", int(at - rows.begin()) + 1);
      drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
      s.press("?POST");
      s.close();
    });
    BrowseAPBatch();
    return lastPosting();
  }
  static APInvRecord posted(const std::string& number) {
    API.clear();
    Access_APInv.SetFile();
    while (Access_APInv.TryNext() == db::Level::Benign)
      if (API.InvoiceNo.str() == number) return API.rec();
    return {};
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The bank file is well formed: 94-character records in the order 1, 5, 6…, 8, 9, blocked to ten
  // with 9s, its batch and file controls counting, hashing and totalling its entries.
  static void wellFormedAch(const std::string& text, const std::string& routing, const std::string& account, long long amount) {
    std::vector<std::string> recs;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) recs.push_back(l);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.size() % 10, 0u) << "blocked to ten records";
    for (const auto& r : recs) EXPECT_EQ(r.size(), 94u) << r;
    EXPECT_EQ(recs.front()[0], '1');
    size_t at = 1;
    long long fileHash = 0, fileCredits = 0, fileEntries = 0, batches = 0;
    bool paid = false;
    while (at < recs.size() && recs[at][0] == '5') {
      ++batches;
      ++at;
      long long hash = 0, credits = 0, entries = 0;
      for (; at < recs.size() && recs[at][0] == '6'; ++at) {
        const std::string& e = recs[at];
        hash += std::stoll(e.substr(3, 8));
        credits += std::stoll(e.substr(29, 10));
        ++entries;
        if (e.substr(3, 9) == routing && e.substr(12, 17).rfind(account, 0) == 0 && std::stoll(e.substr(29, 10)) == amount) paid = true;
      }
      ASSERT_LT(at, recs.size());
      const std::string& c = recs[at++];
      ASSERT_EQ(c[0], '8');
      EXPECT_EQ(std::stoll(c.substr(4, 6)), entries);
      EXPECT_EQ(std::stoll(c.substr(10, 10)), hash % 10000000000LL);
      EXPECT_EQ(std::stoll(c.substr(32, 12)), credits);
      fileHash += hash;
      fileCredits += credits;
      fileEntries += entries;
    }
    ASSERT_LT(at, recs.size());
    const std::string& f = recs[at++];
    ASSERT_EQ(f[0], '9');
    EXPECT_EQ(std::stoll(f.substr(1, 6)), batches);
    EXPECT_EQ(std::stoll(f.substr(7, 6)), (long long)recs.size() / 10);
    EXPECT_EQ(std::stoll(f.substr(13, 8)), fileEntries);
    EXPECT_EQ(std::stoll(f.substr(21, 10)), fileHash % 10000000000LL);
    EXPECT_EQ(std::stoll(f.substr(43, 12)), fileCredits);
    for (; at < recs.size(); ++at) EXPECT_EQ(recs[at], std::string(94, '9'));
    EXPECT_TRUE(paid) << "the account entered in the vendor form is paid " << amount;
  }

  void fromPurchaseOrderToVoidedCheck();

  bool asClerk_ = false;   // the company worked in on a clerk's login of the server
  std::filesystem::path folder_;
  std::unique_ptr<host::Company> company_;
  std::unique_ptr<Sql> sql_;
  rt::Presenter previous_;
  std::vector<std::string> shown_;
  Answers answers_;
  ui::Driver drv_;
};

// The same cycle on a server company its owner made, worked in by its administrator on a clerk's
// login (a member of the clerks' group, no owner's or superuser's right).
class WholeCycleOnAClerksLogin : public WholeCycle {
 protected:
  WholeCycleOnAClerksLogin() { asClerk_ = true; }
};

TEST_F(WholeCycle, FromPurchaseOrderToVoidedCheck) { fromPurchaseOrderToVoidedCheck(); }
TEST_F(WholeCycleOnAClerksLogin, FromPurchaseOrderToVoidedCheck) { fromPurchaseOrderToVoidedCheck(); }

void WholeCycle::fromPurchaseOrderToVoidedCheck() {
  invariants("the demo company");
  const int32_t today = rt::today();
  // The company's bank settings for electronic payments (kept by the general ledger's set-up).
  SYS.clear();
  Access_Systems.SetFile();
  ASSERT_EQ(Access_Systems.TryNext(), db::Level::Benign);
  SYS.ACHCompanyID = "1234567890";
  SYS.CheckFormat = "9020";
  SYS.AttachmentFolder = (folder_ / "attachments").string();
  ASSERT_EQ(Access_Systems.TryUpdate(), db::Level::Benign);
  GLBK.clear();
  GLBK.Account = "1010";
  ASSERT_EQ(Access_GLBank.TryFetch(GLBankRecord::KeyAccount), db::Level::Benign);
  GLBK.ABARouting = "021000021";
  GLBK.BankLine1 = "First Demo Bank";
  GLBK.BankAccount = "70012345";
  ASSERT_EQ(Access_GLBank.TryUpdate(), db::Level::Benign);

  // The vendor paid by EFT: a demo vendor with no bank account yet and an open invoice that nothing
  // is selected of (the demo's ready-to-pay list is paid by the same run), and nothing that asks
  // at selection (insurance, a co-payee, a disputed amount, a hold).
  const auto eftOpen = sql_->rows(
      "SELECT i.\"VendorID\", i.\"InvoiceID\" FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = i.\"VendorID\" "
      "WHERE i.\"PayStatusFlag\" = 'O' AND i.\"Type\" = 'T' AND i.\"PendingPayments\" = 0 AND i.\"HoldPayment\" = 0 AND "
      "i.\"NotApproved\" = 0 AND v.\"VendorID\" <> 1 AND v.\"LiabFile\" = 0 AND v.\"WCompFile\" = 0 AND v.\"CoPayeeRequired\" = 0 AND "
      "v.\"VendorID\" NOT IN (SELECT \"VendorID\" FROM \"PRDDep\") ORDER BY i.\"InvoiceID\"");
  ASSERT_FALSE(eftOpen.empty()) << "the demo has a vendor to pay by EFT";
  const uint32_t eftVendor = uint32_t(std::stoul(eftOpen[0][0])), eftInvoice = uint32_t(std::stoul(eftOpen[0][1]));
  newBatch();

  // 1. The EFT vendor's bank details, entered in the vendor form's EFT Settings.
  APV.clear();
  APV.VendorID = eftVendor;
  ASSERT_EQ(Access_APVendor.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  drv_.onOpen("EFT Settings", [](ui::Screen& s) {
    s.type("?PRDD:BankName", "Valley Credit Union");
    s.type("?PRDD:Routing", "011000015");
    s.type("?PRDD:Account", "4455667788");
    s.check("?PreNote", false);
    s.press("?OK");
  });
  ui::GlobalRequest = ui::InsertRecord;
  UpdatePRDDepVendor();
  invariants("the EFT settings");

  // 2. A purchase order of vendor 1: 10 bags of cement and 10 units of labour on job J1001;
  //    4 bags received, then billed; the labour billed above its total.
  const uint32_t poid = order(1, {[] {
                                     PODetailRecord l;
                                     l.DetailType = "Inventory";
                                     l.ItemID = "CEM-94";
                                     l.Account = "5000";
                                     l.QtyOrdered = dec("10");
                                     l.INVQuantity = dec("10");
                                     l.UnitPrice = 12;
                                     l.PreTaxAmount = dec("120");
                                     l.TotalAmount = dec("120");
                                     return l;
                                   }(),
                                   [] {
                                     PODetailRecord l;
                                     l.DetailType = "Job";
                                     l.JobID = "J1001";
                                     l.CostCode = "01000L";
                                     l.QtyOrdered = dec("10");
                                     l.UnitPrice = 100;
                                     l.PreTaxAmount = dec("1000");
                                     l.TotalAmount = dec("1000");
                                     return l;
                                   }()});
  invariants("the purchase order");
  const auto lines = po::linesOf(poid);
  ASSERT_TRUE(po::receiveLine(lines[0].DetailID, dec("4"), "", "", {}));
  invariants("the receipt");
  billPO(poid, 1, 0, "4", "48", "PO-CEM");
  billPO(poid, 1, 1, "10", "1100", "PO-LAB");
  invariants("the PO invoices entered");

  // 3. A subcontract invoice of vendor 4 on the change order of its electrical subcontract on the
  //    demo's gym addition (J1003, 16000S), 10% retained. The change order has no invoice yet.
  const auto changeOrder = sql_->rows("SELECT \"COID\", \"ChangeOrder\" FROM \"JCCOH\" WHERE \"JobID\" = 'J1003'");
  ASSERT_EQ(changeOrder.size(), 1u) << "the demo's change order of J1003";
  const uint32_t coid = uint32_t(std::stoul(changeOrder[0][0]));
  {
    inv::TradeEntry e;
    e.inv.BatchNo = batch_;
    e.inv.VendorID = 4;
    e.inv.InvoiceNo = "SUB-1";
    e.inv.InvoiceDate = today;
    e.inv.PayStatusFlag = "O";
    e.inv.JobID = "J1003";
    e.inv.CostCode = "16000S";
    e.inv.ChangeOrder = changeOrder[0][1];
    e.inv.ChangeOrderID = coid;
    e.inv.ApprovedAmount = dec("2000");
    e.inv.PreTaxAmount = dec("2000");
    e.inv.Retention = dec("200");
    SYS.clear();
    Access_Systems.SetFile();
    ASSERT_EQ(Access_Systems.TryNext(), db::Level::Benign);
    ASSERT_TRUE(inv::storeSubcontractEntry(answers_, e, SYS.rec(), std::nullopt)) << answers_.all();
  }
  invariants("the subcontract invoice entered");

  // 4. Posted.
  PostingResult first = postBatch();
  ASSERT_TRUE(first.posted) << first.problem;
  invariants("posting the invoices");
  EXPECT_EQ(po::linesOf(poid)[0].QtyRcvdNotInvoiced.value(), dec("0"));
  ASSERT_TRUE(po::receiveLine(lines[0].DetailID, dec("6"), "", "", {})) << "the other 6 bags are no over-receipt";
  invariants("receiving the rest");

  // 5. A retention payment invoice releasing half of what the subcontract invoice retained; posted.
  {
    const APInvRecord sub = posted("SUB-1");
    ASSERT_NE(sub.InvoiceID, 0u);
    inv::Contract c{"J1003", "16000S", coid, 4};
    auto release = inv::buildReleaseLines(c, {});
    ASSERT_EQ(release.size(), 1u);
    inv::spreadRelease(release, dec("100"), 1);
    APInvBRecord r;
    {   // numbered as the retention invoice form numbers a new invoice
      db::Buffer<APInvBRecord> n("APInvB");
      db::Access<APInvBRecord> a(n);
      ASSERT_EQ(a.TryPrimeAutoInc(), db::Level::Benign);
      r.InvoiceID = n.InvoiceID;
    }
    r.BatchNo = batch_;
    r.VendorID = 4;
    r.Type = "R";
    r.InvoiceNo = "RET-1";
    r.InvoiceDate = today;
    r.PayStatusFlag = "O";
    r.JobID = "J1003";
    r.CostCode = "16000S";
    r.ChangeOrderID = coid;
    r.ApprovedAmount = dec("100");
    ASSERT_TRUE(inv::saveRetentionInvoice(answers_, r, true, {}, release)) << answers_.all();
  }
  invariants("the retention payment invoice entered");
  PostingResult second = postBatch();
  ASSERT_TRUE(second.posted) << second.problem << said();
  invariants("posting the retention payment invoice");

  // 6. Payment selection in its window: the trade PO invoice by check, the EFT vendor's open invoice
  //    by EFT, and the labour invoice in part (300.00 of it).
  const uint32_t cement = posted("PO-CEM").InvoiceID, labour = posted("PO-LAB").InvoiceID;
  API.clear();
  API.InvoiceID = eftInvoice;
  ASSERT_EQ(Access_APInv.TryFetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
  const long long eftAmount = cents(invoiceRemaining(API.rec()));
  auto rowOf = [](ui::Screen& s, uint32_t id) {
    const auto rows = s.rows("?List");
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][2] == std::to_string(id)) return int(r) + 1;
    return 0;
  };
  drv_.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, cement));
    s.press("?Select");
    s.select("?List", rowOf(s, eftInvoice));
    drv_.answer(1);   // "Select Highlighted or All?": the highlighted invoice
    s.press("?EFT");
    s.select("?List", rowOf(s, labour));
    drv_.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
      drv_.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        p.check("?PayInFull", false);
        p.type("?APIP:AmountPaid", "300.00");
        p.press("?OK");
      });
      f.press("?Insert");
      f.press("?OK");
    });
    s.press("?Partial");
    s.close();
  });
  APPaySelect();
  invariants("payment selection");
  ASSERT_EQ(pay::pendingPayments(cement).size(), 1u) << answers_.all();
  ASSERT_EQ(pay::pendingPayments(eftInvoice).size(), 1u);
  ASSERT_EQ(pay::pendingPayments(labour).size(), 1u);
  EXPECT_EQ(cents(pay::pendingPayments(labour)[0].AmountPaid.value()), 30000);

  // 6b. Before the run: the check of a ledger check group of the checking account (Setup, Ledger
  //     Check Groups) printed, a blank PO form printed with the company's next PO number, and a
  //     purchase order saved after it. No number either gave is given again.
  std::string groupCheck, blankPO;
  {
    setup::setSetupRight([](const std::string&) { return true; });
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.CheckingAccount = "1010";
    g.CheckNo = setup::offeredGroupCheckNumber("1010");
    g.CheckDate = today;
    g.PayeeName = "Astoria Water District";
    ASSERT_EQ(setup::saveLedgerGroup(g, true), "");
    db::Buffer<GLTransBRecord> l("GLTransB");
    l.GroupID = g.RecordID;
    l.TransDate = today;
    l.Description = "Water service";
    l.Amount = dec("1350.50");
    ASSERT_EQ(setup::saveLedgerLine(l, true), "");
    setup::setSetupRight(nullptr);
    groupCheck = rt::clip(g.CheckNo.str());
    ASSERT_EQ(checks::printLedgerGroupCheck(g.RecordID, "1010", checks::Output::PdfOnly, {}), "");
    po_print::state().blankChoice = 0;
    po_print::state().blankNumber.clear();
    DecimalVariable = *rt::Decimal::parse("0.99");
    ASSERT_EQ(po_print::CREATEPOPRINT(), 1);
    blankPO = po_print::state().blankNumber;
    ASSERT_FALSE(blankPO.empty());
    order(2, {[] {
            PODetailRecord l;
            l.DetailType = "Job";
            l.JobID = "J1001";
            l.CostCode = "01000L";
            l.QtyOrdered = dec("1");
            l.UnitPrice = 50;
            l.PreTaxAmount = dec("50");
            l.TotalAmount = dec("50");
            return l;
          }()});
  }
  invariants("the group check and the blank PO form");

  // 7. The check run printed and posted in "Check Printing" (the demo's checking account covers
  //    it: no overdraft warning).
  drv_.onOpen("Check Printing", [&](ui::Screen& s) {
    drv_.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv_.onOpen("Generating Report", [](ui::Screen&) {});   // the checks
    drv_.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) { v.press("?CONTINUE"); });
    drv_.onOpen("Generating Report", [](ui::Screen&) {});   // the EFT voucher
    drv_.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv_.answer(1);   // the checks were only previewed: "shown but not sent to a printer or a file"
    drv_.answer(1);   // "Did all checks print properly?" Yes: the user's word
    drv_.answer(1);   // the checks previewed / all printed properly
    drv_.answer(1);
    drv_.answer(1);   // posted, with its bank file
    s.press("?OKBUTTON");
  });
  checks::CheckOptions();
  invariants("the check run");
  const PostingResult run = lastPosting();
  ASSERT_TRUE(run.posted) << run.problem << said();
  ASSERT_FALSE(run.achFile.empty()) << said();
  EXPECT_EQ(std::filesystem::path(run.achFile).parent_path(), folder_ / "Bank Files");
  wellFormedAch(fileText(run.achFile), "011000015", "4455667788", eftAmount);
  // Every check number of the account is one check's: the run's, the group's, every earlier one's;
  // every PO number, a blank form's included, one PO's.
  {
    const auto twice = sql_->rows(
        "SELECT n, COUNT(*) FROM (SELECT DISTINCT \"CheckNo\" AS n, 'payment' AS kind FROM \"APInvPmt\" WHERE \"CheckingAccount\" = '1010' "
        "AND \"CheckNo\" <> '' AND \"Posted\" = 1 UNION ALL SELECT \"CheckNo\", 'group' FROM \"GLTransGroup\" WHERE \"CheckingAccount\" = '1010') "
        "AS numbers GROUP BY n HAVING COUNT(*) > 1");
    for (const auto& r : twice) ADD_FAILURE() << "check number " << r[0] << " of account 1010 given " << r[1] << " times";
    EXPECT_TRUE(sql_->rows("SELECT 1 FROM \"APInvPmt\" WHERE \"CheckNo\" = '" + groupCheck + "' AND \"CheckingAccount\" = '1010'").empty())
        << "the run took the group's check number " << groupCheck;
    const auto poTwice = sql_->rows(
        "SELECT n, COUNT(*) FROM (SELECT \"PONumber\" AS n FROM \"POMaster\" WHERE \"PONumber\" <> '' UNION ALL "
        "SELECT \"PONumber\" FROM \"POPrint\" WHERE \"UserID\" = '#BF') AS numbers GROUP BY n HAVING COUNT(*) > 1");
    for (const auto& r : poTwice) ADD_FAILURE() << "PO number " << r[0] << " given " << r[1] << " times";
    EXPECT_FALSE(sql_->rows("SELECT 1 FROM \"POPrint\" WHERE \"UserID\" = '#BF' AND \"PONumber\" = '" + blankPO + "'").empty());
  }
  // Lost after the posting: made again from the posted run in "Make Bank File Again".
  {
    const std::string before = fileText(run.achFile);
    std::filesystem::remove(run.achFile);
    drv_.onOpen("Make Bank File Again", [&](ui::Screen& w) {
      EXPECT_EQ(w.text("?Journal"), std::to_string(run.journalNo)) << "the last run with a bank file is proposed";
      drv_.answer(1);   // "Bank File Made Before": yes, that one is lost
      drv_.answer(1);   // where the file is
      w.press("?OK");
    });
    // opened by its plain name from the host's Checks menu
    bool opened = false;
    for (const auto& p : exportedProcedures())
      if (p.group == "&Checks" && p.name == "APRemakeBankFile") {
        p.run();
        opened = true;
      }
    ASSERT_TRUE(opened) << "Make Bank File Again is on the Checks menu by its plain name";
    std::string again;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "Bank Files")) again = e.path().string();
    ASSERT_FALSE(again.empty());
    wellFormedAch(fileText(again), "011000015", "4455667788", eftAmount);
    EXPECT_NE(said().find(again), std::string::npos) << "the message names the file";
    EXPECT_NE(said().find("Bank File Made Before|A bank file of journal " + std::to_string(run.journalNo) + " was made before"),
              std::string::npos);
    EXPECT_NE(said().find(run.achFile + "|        (made by "), std::string::npos) << "who made the lost file";
    const std::string station = twkap::bankFileStation(), machine = station.substr(0, station.find('~'));
    EXPECT_NE(said().find("on workstation " + machine + "; no longer in the folder)"), std::string::npos)
        << "made here and gone";
  }

  // 8. The check register lists every check of the run with its amount.
  {
    std::map<std::string, long long> paid;
    for (const auto& r : sql_->rows("SELECT \"CheckNo\", SUM(\"AmountPaid\" + \"RetentionPaid\") FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND "
                                    "\"PostedJournalNo\" = " + std::to_string(run.journalNo) + " AND \"CheckingAccount\" = '1010' GROUP BY \"CheckNo\""))
      paid[r[0]] = std::stoll(r[1]);
    // the run pays the demo's ready-to-pay list too
    const auto checkOf = [&](uint32_t invoice) {
      const auto r = sql_->rows("SELECT \"CheckNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"InvoiceID\" = " + std::to_string(invoice) +
                                " AND \"PostedJournalNo\" = " + std::to_string(run.journalNo));
      return r.size() == 1 ? r[0][0] : std::string();
    };
    EXPECT_FALSE(checkOf(cement).empty());
    EXPECT_EQ(checkOf(cement), checkOf(labour)) << "vendor 1's two invoices share a check";
    EXPECT_EQ(checkOf(eftInvoice).rfind("EFT", 0), 0u) << "the EFT vendor is paid by EFT";
    GLLimitsRecord f;
    f.AccountFrom = "1010";
    std::map<std::string, long long> listed;
    for (const auto& l : check_register::BuildRegister(f).lines)
      if (l.kind == check_register::RegisterLine::Check || l.kind == check_register::RegisterLine::NoDetail)
        if (paid.count(l.checkNo)) listed[l.checkNo] += cents(l.checkAmount);
    EXPECT_EQ(listed, paid);
    // and printed from its saved format to PDF, each check of the run on it with its amount
    GLLimitsRecord saved;
    check_register::PrimeFormat(saved);
    saved.ReportTitle = "This run";
    std::string error;
    ASSERT_TRUE(check_register::SaveFormat(saved, error)) << error;
    const std::string pdf = (folder_ / "register.pdf").string();
    GLO.PrintPreview = 1;   // previewed, then written to PDF from the preview
    GLO.PreviewZoom = 2;
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(pdf);
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    drv_.answer(std::string("&No"));
    ReportFilter = std::to_string(saved.LimitID);
    PrintAPCkRegister();
    const std::string text = twk_test::pdfText(pdf);
    for (const auto& [number, amount] : paid) {
      EXPECT_NE(text.find(number), std::string::npos) << "check " << number << " in\n" << text;
      std::string shown = rt::format(rt::Decimal::fromScaled(amount, 2), "@n15.2");
      shown.erase(0, shown.find_first_not_of(' '));
      EXPECT_NE(text.find(shown), std::string::npos) << "amount " << shown << " in\n" << text;
    }
  }

  // 9. Vendor 1's check (cement and part of the labour) voided, the invoices open again; then the
  //    labour invoice voided.
  {
    const std::string check = sql_->rows("SELECT \"CheckNo\" FROM \"APInvPmt\" WHERE \"InvoiceID\" = " + std::to_string(cement) +
                                         " AND \"Posted\" = 1")[0][0];
    bool queued = false;
    for (const auto& c : pay::voidableChecks(1))
      if (c.checkNumber == check) {
        std::string why;
        ASSERT_TRUE(pay::queueCheckVoid(c, &why)) << why;
        queued = true;
      }
    ASSERT_TRUE(queued) << "check " << check << " can be voided";
  }
  PostingResult voids = pay::postCheckVoids(answers_, 0);
  ASSERT_TRUE(voids.posted) << voids.problem;
  invariants("the check voids");
  PostingResult voidedInvoice = pay::voidInvoices(answers_, {labour}, "billed in error", 0);
  ASSERT_TRUE(voidedInvoice.posted) << voidedInvoice.problem;
  invariants("the invoice void");
}

// A pending payment typed wrong: OK stops with the reason, and Cancel of the invoice's form leaves
// nothing of what was tried.
TEST_F(WholeCycle, ARefusedAmountStopsOKAndCancelKeepsThePaymentSaved) {
  uint32_t id = 0;
  API.clear();
  Access_APInv.SetFile();
  while (Access_APInv.TryNext() == db::Level::Benign)
    if (API.Type.str() == "T" && API.PayStatusFlag.str() == "O" && API.PendingPayments.isZero() && API.HoldPayment == 0 && !id)
      id = API.InvoiceID;   // not one of the demo's ready-to-pay list
  ASSERT_NE(id, 0u);
  drv_.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    const auto rows = s.rows("?List");
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][2] == std::to_string(id)) s.select("?List", int(r) + 1);
    drv_.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
      drv_.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        p.check("?PayInFull", false);
        p.type("?APIP:AmountPaid", "12x");
        drv_.answer(1);
        p.press("?OK");   // refused: the form stays, nothing saved
        EXPECT_TRUE(pay::pendingPayments(id).empty());
        p.type("?APIP:AmountPaid", "10.00");
        p.press("?OK");
      });
      f.press("?Insert");
      EXPECT_EQ(pay::pendingPayments(id).size(), 1u);
      f.press("?Cancel");
    });
    s.press("?Partial");
    s.close();
  });
  APPaySelect();
  // the payment saved on its own form stays, with the invoice's pending total
  const auto kept = pay::pendingPayments(id);
  ASSERT_EQ(kept.size(), 1u) << "Cancel of the invoice took back the payment saved on its own form";
  EXPECT_EQ(kept[0].AmountPaid.value(), rt::Decimal(10));
  invariants("the cancelled form");
}

}  // namespace
}  // namespace cycle_test
