// A small company of jobs, budget lines, items and purchase orders in a temporary database, with
// every message answered by its default button and recorded.
#pragma once

#include <gtest/gtest.h>

#include "records.h"
#include "sql_check.h"

#include <unistd.h>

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
    // whatever the test did, the running figures agree with the open lines, read in SQL
    if (!HasFatalFailure())
      for (const auto& d : sqlDisagreements()) ADD_FAILURE() << d;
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
      if (!state.count(l.POID) || state[l.POID] == 2 || l.Reconciliation == 2 || l.TextFlag) continue;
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
  // The running figures read in SQL on the company's tables, apart from the module's routines, each
  // against the sum of what the open lines hold: a budget line's committed cost (and its change-order
  // share) is the total less the amount invoiced of the open job lines on its job and cost code, a
  // change-order detail's the same of the lines tied to it, and an item's quantity on order the
  // stocking units of its open lines' quantity neither received nor invoiced.  One text per figure
  // that differs.
  std::vector<std::string> sqlDisagreements() const {
    // the files the check reads exist, as in a company made by the program
    (void)all<POMasterRecord>("POMaster");
    (void)all<PODetailRecord>("PODetail");
    cycle_test::Sql q(path());
    static constexpr const char* kOpen =
        " FROM \"PODetail\" d JOIN \"POMaster\" h ON h.\"POID\" = d.\"POID\""
        " WHERE h.\"Reconciled\" < 2 AND d.\"Reconciliation\" < 2 AND d.\"TextFlag\" = 0";
    static constexpr const char* kJobLines =
        " AND RTRIM(d.\"DetailType\") = 'Job' AND RTRIM(d.\"JobID\") = RTRIM(c.\"JobID\") AND RTRIM(d.\"CostCode\") = RTRIM(c.\"EntryMask\")";
    std::vector<std::string> out;
    auto compare = [&](const std::string& what, const std::string& sql) {
      for (const auto& r : q.rows(sql))
        if (r[1] != r[2]) out.push_back(what + " " + r[0] + ": stored " + r[1] + ", open lines " + r[2]);
    };
    compare("committed cost of", std::string("SELECT c.\"JobID\" || '/' || c.\"EntryMask\", c.\"CommittedCost\", CAST(COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\")") +
                                     kOpen + kJobLines + "), 0) AS BIGINT) FROM \"JCCost\" c");
    compare("change-order share of", std::string("SELECT c.\"JobID\" || '/' || c.\"EntryMask\", c.\"COCommittedCost\", CAST(COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\")") +
                                         kOpen + kJobLines + " AND d.\"ChangeOrderDetailID\" <> 0), 0) AS BIGINT) FROM \"JCCost\" c");
    compare("committed cost of change-order detail", std::string("SELECT o.\"CODID\", o.\"CommittedCost\", CAST(COALESCE((SELECT SUM(d.\"TotalAmount\" - d.\"AmountInvoiced\")") +
                                                         kOpen + " AND RTRIM(d.\"DetailType\") = 'Job' AND d.\"ChangeOrderDetailID\" = o.\"CODID\"), 0) AS BIGINT) FROM \"JCCOD\" o");
    // stocking units in ten-thousandths: INVQuantity x (ordered - invoiced - received) / ordered, rounded
    compare("quantity on order of", std::string("SELECT i.\"ItemID\", i.\"QtyOnOrder\", CAST(COALESCE((SELECT SUM(ROUND(1.0 * d.\"INVQuantity\" * ") +
                                        "(CASE WHEN d.\"QtyOrdered\" - d.\"QtyInvoiced\" - d.\"QtyRcvdNotInvoiced\" > 0 THEN d.\"QtyOrdered\" - d.\"QtyInvoiced\" - d.\"QtyRcvdNotInvoiced\" ELSE 0 END)"
                                        " / d.\"QtyOrdered\"))" +
                                        kOpen + " AND RTRIM(d.\"DetailType\") = 'Inventory' AND d.\"QtyOrdered\" <> 0 AND RTRIM(d.\"ItemID\") = RTRIM(i.\"ItemID\")), 0) AS BIGINT) FROM \"INMaster\" i");
    return out;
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

}  // namespace po_test
