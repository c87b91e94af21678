// A small company of jobs, budget lines, items and purchase orders in a temporary database, with
// every message answered by its default button and recorded.
#pragma once

#include <gtest/gtest.h>

#include "company_builder.h"
#include "company_setup.h"
#include "records.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace po_test {

using namespace twkap;
using rt::Decimal;

inline Decimal dec(const char* s) { return *Decimal::parse(s); }

// A check of the company's running figures by the database path, one text per figure that
// differs; set by sql_figures.h in the programs that read the tables in SQL, empty elsewhere.
inline std::function<std::vector<std::string>(const std::string&)>& figureCheck() {
  static std::function<std::vector<std::string>(const std::string&)> check;
  return check;
}

// The vendor, saved through the vendor rules by the fixture's user ADM (allowed to change vendors)
// when it is not on file: an order names a vendor on file.
inline bool savedVendor(uint32_t id) {
  for (const auto& v : twk_test::Records::all<APVendorRecord>("APVendor"))
    if (v.VendorID == id) return true;
  bool user = false;
  for (const auto& u : twk_test::Records::all<UserFileRecord>("UserFile")) user = user || u.UserID.str() == "ADM";
  if (!user) {
    UserFileRecord u;
    u.UserID = "ADM";
    twk_test::Records::put("UserFile", u);
  }
  twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                                            [](UserFileRecord& u) { u.ChangeVendors = 1; });
  twk_test::CompanyBuilder built;
  return built.saveVendor(id, [](APVendorRecord&) {});
}

class Company : public ::testing::Test, public twk_test::Records {
 protected:
  void SetUp() override {
    twkap::declareDictionary();
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-po-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open(path()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m.title.empty() ? m.text : m.title);
      return m.defaultButton;
    });
    DataPath = dir_.string();
    UserID = "ADM";
    CostCodeLen = 6;
    SystemsRecord s;
    s.AutoNumberPOs = 1;
    s.NextPONumber = 1000;
    put("Systems", s);
    twkap::applyCompanyModes();
    for (const char* job : {"1001", "1002"})
      for (const char* code : {"010100L", "020200M"}) {
        JCCostRecord c;
        c.JobID = job;
        c.EntryMask = code;
        c.RecordID = std::string(job) + "|" + code;
        put("JCCost", c);
      }
    JCCODRecord co;
    co.CODID = 1;
    co.JobID = "1001";
    co.CostCode = "010100L";
    put("JCCOD", co);
    for (const char* item : {"BOLT", "PIPE"}) {
      INMasterRecord i;
      i.ItemID = item;
      i.DefaultLocation = "MAIN";
      i.DefaultBin = "A1";
      i.UnitName = "EA";
      i.Description = std::string(item) == "PIPE" ? "Steel pipe" : "Anchor bolts";
      i.Serialized = std::string(item) == "PIPE" ? 1 : 0;
      put("INMaster", i);
    }
  }
  void TearDown() override {
    // whatever the test did, the running figures agree with the open lines (the check a test
    // program adds with sql_figures.h)
    if (!HasFatalFailure() && figureCheck())
      for (const auto& d : figureCheck()(path())) ADD_FAILURE() << d;
    rt::setPresenter(previous_);
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }

 public:
  std::string path() const { return (dir_ / "company.db").string(); }
  // The company's settings, changed in place.
  static void setSystems(const std::function<void(SystemsRecord&)>& fn) {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.Open();
    a.SetFile();
    a.TryNext();
    fn(b);
    a.Update();
    twkap::applyCompanyModes();   // the modes follow the stored settings, as when the set-up is saved
  }


  static PODetailRecord jobLine(const char* job, const char* code, const char* qty, double price, uint32_t co = 0) {
    PODetailRecord l;
    l.DetailType = "Job";
    l.JobID = job;
    l.CostCode = code;
    l.QtyOrdered = dec(qty);
    l.UnitPrice = price;
    l.TotalAmount = (dec(qty) * Decimal::fromDouble(price, 4)).rounded(2);
    l.ChangeOrderDetailID = co;
    return l;
  }
  static PODetailRecord itemLine(const char* item, const char* qty, const char* stocking, double price) {
    PODetailRecord l;
    l.DetailType = "Inventory";
    l.ItemID = item;
    l.UnitName = "BOX";
    l.QtyOrdered = dec(qty);
    l.INVQuantity = dec(stocking);
    l.UnitPrice = price;
    l.TotalAmount = (dec(qty) * Decimal::fromDouble(price, 4)).rounded(2);
    return l;
  }
  static POMasterRecord header(uint32_t vendor = 7) {
    POMasterRecord h;
    h.VendorID = vendor;
    h.PONumber = std::to_string(po::proposedPONumber());
    return h;
  }
  // A new PO saved with its lines; its id.
  uint32_t newPO(std::vector<PODetailRecord> lines) {
    POMasterRecord h = header();
    savedVendor(h.VendorID);
    Decimal total;
    for (auto& l : lines) total += Decimal(l.TotalAmount);
    h.POAmount = total;
    EXPECT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
    return h.POID;
  }

  // The running figures as stored, and as the open lines say they should be.
  struct Figures {
    std::map<std::string, Decimal> committed, coCommitted, onOrder;
    bool operator==(const Figures&) const = default;
  };
  static std::string show(const Figures& f) {
    std::string s;
    for (auto* m : {&f.committed, &f.coCommitted, &f.onOrder}) {
      for (auto& [k, v] : *m) s += k + "=" + v.toString() + " ";
      s += "| ";
    }
    return s;
  }
  static Figures stored() {
    Figures f;
    for (auto& c : all<JCCostRecord>("JCCost")) {
      f.committed[c.JobID.str() + "/" + c.EntryMask.str()] = Decimal(c.CommittedCost);
      f.coCommitted[c.JobID.str() + "/" + c.EntryMask.str()] = Decimal(c.COCommittedCost);
    }
    for (auto& c : all<JCCODRecord>("JCCOD")) f.coCommitted["CO" + std::to_string(c.CODID)] = Decimal(c.CommittedCost);
    for (auto& i : all<INMasterRecord>("INMaster")) f.onOrder[i.ItemID.str()] = Decimal(i.QtyOnOrder);
    return f;
  }
  // Worked out here from the lines alone: open job lines commit their total less what was invoiced,
  // open inventory lines hold on order the stocking units neither received nor invoiced.
  static Figures expected() {
    Figures f = stored();
    for (auto* m : {&f.committed, &f.coCommitted, &f.onOrder})
      for (auto& [k, v] : *m) v = Decimal();
    std::map<uint32_t, int> state;
    for (auto& h : all<POMasterRecord>("POMaster")) state[h.POID] = h.Reconciled;
    for (auto& l : all<PODetailRecord>("PODetail")) {
      if (!state.count(l.POID) || l.Reconciliation == 2 || l.TextFlag) continue;
      if (l.DetailType.str() == "Job") {
        const std::string k = l.JobID.str() + "/" + l.CostCode.str();
        if (!f.committed.count(k)) continue;
        const Decimal open = Decimal(l.TotalAmount) - Decimal(l.AmountInvoiced);
        f.committed[k] += open;
        if (l.ChangeOrderDetailID) {
          f.coCommitted[k] += open;
          f.coCommitted["CO" + std::to_string(l.ChangeOrderDetailID)] += open;
        }
      } else if (l.DetailType.str() == "Inventory" && !Decimal(l.QtyOrdered).isZero()) {
        Decimal rest = Decimal(l.QtyOrdered) - Decimal(l.QtyInvoiced) - Decimal(l.QtyRcvdNotInvoiced);
        if (rest.sign() < 0) rest = Decimal();
        f.onOrder[l.ItemID.str()] += (Decimal(l.INVQuantity) * rest / Decimal(l.QtyOrdered)).rounded(4);
      }
    }
    return f;
  }
  static Decimal onHand(const char* item) {
    for (auto& i : all<INMasterRecord>("INMaster"))
      if (i.ItemID.str() == item) return Decimal(i.QtyOnHand);
    return Decimal(-999);
  }
  static Decimal binStock(const char* item, const char* loc, const char* bin) {
    Decimal s;
    for (auto& i : all<INItemRecord>("INItem"))
      if (i.ItemID.str() == item && i.LocationID.str() == loc && i.BinID.str() == bin) s += Decimal(i.QtyOnHand);
    return s;
  }

  std::vector<std::string> shown;

 private:
  std::filesystem::path dir_;
  db::Database db_;
  rt::Presenter previous_;
};

// The books an invoice of the company is posted in, written once: the payables and job accounts,
// this year open in the ledger, the fixture's user ADM allowed to post and to change vendors.
inline void postingBooks() {
  for (const auto& g : Company::all<GLMasterRecord>("GLMaster"))
    if (g.Account.str() == "2000") return;
  Company::setSystems([](SystemsRecord& s) {
    s.APAccount = "2000";
    s.DefaultJobAccount = "5000";
    s.NextJournalNo = 100;
  });
  std::vector<std::string> accounts;
  for (const auto& g : Company::all<GLMasterRecord>("GLMaster")) accounts.push_back(g.Account.str());
  for (const char* a : {"2000", "5000", "5100"})
    if (std::find(accounts.begin(), accounts.end(), a) == accounts.end()) {
      GLMasterRecord g;
      g.Account = a;
      g.Description = std::string("Account ") + a;
      Company::put("GLMaster", g);
    }
  twk_test::openFiscalYear(1, rt::year(rt::today()));
  bool user = false;
  for (const auto& u : Company::all<UserFileRecord>("UserFile")) user = user || u.UserID.str() == "ADM";
  if (!user) {
    UserFileRecord u;
    u.UserID = "ADM";
    Company::put("UserFile", u);
  }
  Company::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                                  [](UserFileRecord& u) { u.PostAPInvoices = u.ChangeVendors = 1; });
}

// An invoice billing `qty` of the order's line (by its place in the order) at the line's price,
// entered against the order through trade entry and posted, as the user bills an order (`post`
// false: left in its batch, reconciling the order until it is posted).
inline void invoice(uint32_t poid, std::size_t index, const char* qty, bool post = true) {
  postingBooks();
  const auto lines = po::linesOf(poid);
  ASSERT_LT(index, lines.size());
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(poid, h));
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(savedVendor(h.VendorID)) << "the order's vendor is saved before its order";
  built.enterIn(twk_test::CompanyBuilder::kBatch);   // the batch of the earlier invoices, if any
  static int billed = 0;
  auto e = built.newEntry(h.VendorID, "PO-BILL-" + std::to_string(++billed));
  e.po = invoices::loadPOLink(*invoices::findPO(poid), 0);
  auto l = std::find_if(e.po->lines.begin(), e.po->lines.end(),
                        [&](const PODetailRecord& d) { return d.DetailID == lines[index].DetailID; });
  ASSERT_NE(l, e.po->lines.end());
  const Decimal amount = (dec(qty) * Decimal::fromDouble(l->UnitPrice, 4)).rounded(2);
  l->QtyThisInvoice = dec(qty);
  l->PriceThisInvoice = l->UnitPrice;
  l->PreTaxThisInvoice = amount;
  l->TotalThisInvoice = amount;
  // an order's inventory line names no account: the user gives the invoice's line one
  if (rt::clip(l->Account.str()).empty()) l->Account = "5100";
  built.store(e);
  if (!post) return;
  const PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  twk_test::CompanyBuilder::booksAgree("the invoice of the order");
}

}  // namespace po_test
