// A company where each subsystem's data is made by that subsystem's own routine: invoices entered
// through trade or subcontract entry and posted, payments selected by payment selection, checks
// printed and posted by a check run, bank records saved through the vendor rules, purchase orders
// saved and received through the PO rules.
#pragma once

#include <fstream>
#include <sstream>

#include "../checks/fixture.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/posting/ach_file.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"

namespace cycle_test {

using namespace checks_test;
namespace inv = twkap::invoices;

// Answers for entry, selection and posting alike.
struct Answers : Script, inv::Prompts {
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return Script::ask(text, title, buttons, defaultButton);
  }
  void tell(const std::string& text, const std::string& title) override { Script::tell(text, title); }
};

inline rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

class Cycle : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) {
                             u.ChangeVendors = 1;
                             u.PaySelection = 1;
                             u.VoidChecks = 1;
                             u.VoidInvoices = 1;
                           });
    DataPath = dir_.string();
    AppDataFolder = (dir_ / "user").string();
    CompanyName = "Quarry Road Builders";
    batch(1);
  }

 public:
  // A new invoice of batch 1 as an entry form starts it.
  static inv::TradeEntry newEntry(uint32_t vendor, const std::string& number, const char* type = "T") {
    inv::TradeEntry e;
    e.inv.BatchNo = "1";
    e.inv.VendorID = vendor;
    e.inv.Type = type;
    e.inv.InvoiceNo = number;
    e.inv.InvoiceDate = kToday;
    e.inv.PayStatusFlag = "O";
    return e;
  }
  // A trade invoice entered in batch 1 through trade entry; answers its batch id.
  uint32_t enter(uint32_t vendor, const std::vector<long long>& lineCents, long long retention = 0, long long discount = 0) {
    inv::TradeEntry e = newEntry(vendor, "T-" + std::to_string(++entered_));
    e.inv.Discount = cents(discount);
    e.inv.DiscountExpires = discount ? kToday + 10 : 0;
    for (long long c : lineCents) {
      APDetBRecord l;
      l.DetailType = "G/L Account";
      l.ControlAccount = "5100";
      l.Amount = cents(c);
      l.TotalAmount = cents(c);
      l.Quantity = 1;
      e.lines.push_back(l);
    }
    inv::totalsFromLines(e);
    e.inv.Retention = cents(retention);
    EXPECT_TRUE(inv::storeTradeEntry(answers, e)) << told();
    return e.inv.InvoiceID;
  }
  // A subcontract invoice of job J1, cost code 100M entered through subcontract entry and posted;
  // answers its posted id.
  uint32_t subcontract(uint32_t vendor, long long approved, long long retention, long long discount = 0) {
    inv::TradeEntry e = newEntry(vendor, "S-" + std::to_string(++entered_), "S");
    e.inv.JobID = "J1";
    e.inv.CostCode = "100M";
    e.inv.ApprovedAmount = cents(approved);
    e.inv.PreTaxAmount = cents(approved);
    e.inv.Retention = cents(retention);
    e.inv.Discount = cents(discount);
    e.inv.DiscountExpires = discount ? kToday + 10 : 0;
    const SystemsRecord sys = all<SystemsRecord>("Systems").front();
    EXPECT_TRUE(inv::storeSubcontractEntry(answers, e, sys, std::nullopt)) << told();
    PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return postedNo(e.inv.InvoiceNo.str()).InvoiceID;
  }
  // Posts batch 1 (invoice batches, post type 9); answers the posting.
  PostingResult postBatch() {
    TagQue.free();
    tag(1);
    PostingResult r = post(PostInvoiceBatches);
    TagQue.free();
    return r;
  }
  // The posted invoice of that number.
  static APInvRecord postedNo(const std::string& number) {
    for (const auto& i : all<APInvRecord>("APInv"))
      if (i.InvoiceNo.str() == number) return i;
    return {};
  }
  uint32_t enterAndPost(uint32_t vendor, const std::vector<long long>& lineCents, long long retention = 0, long long discount = 0) {
    enter(vendor, lineCents, retention, discount);
    const std::string number = "T-" + std::to_string(entered_);
    PostingResult r = postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return postedNo(number).InvoiceID;
  }
  // Selected for payment by payment selection.
  pay::Selected select(uint32_t invoiceId, uint8_t kind = pay::CheckRun) {
    pay::PayValues v;
    v.kind = kind;
    answers.answers = {1};
    return pay::selectInvoice(answers, invoiceId, v);
  }
  // A check run over everything selected: grouped, printed (checks, then vouchers) and posted.
  RunCompletion checkRun(std::string* printProblem = nullptr) {
    CheckRunState& run = prepared();
    run.FirstCheck = std::max<int64_t>(1001, nextCheckNumber());
    for (const char* pass : {"Checks", "Vouchers"}) {
      run.PrintPass = pass;
      BuildResult b = CREATEAPCPRINT(run, BuildMode::CheckRun);
      if (!b.ok) {
        if (printProblem) *printProblem = b.problem;
        return {};
      }
    }
    return completeCheckRun(run, run.PayQueue, false);
  }
  // The vendor's bank record saved through the vendor rules (EFT Settings); with neither number
  // the bank name is cleared too, so the record is removed (a half record is refused).
  void bankRecord(uint32_t vendor, const char* routing, const char* account, const char* type = "C") {
    PRDDepRecord r;
    r.VendorID = int32_t(vendor);
    if (*routing || *account) r.BankName = "Second Bank";
    r.Routing = routing;
    r.Account = account;
    r.Type = type;
    EftRead read;
    for (const auto& d : all<PRDDepRecord>("PRDDep"))
      if (d.VendorID == int32_t(vendor)) {
        db::Buffer<PRDDepRecord> b("PRDDep");
        db::Access<PRDDepRecord> a(b);
        b.VendorID = int32_t(vendor);
        EXPECT_EQ(a.Fetch(PRDDepRecord::KeyVendorID), db::Level::Benign);
        read = {b.rowId(), b.revision()};
      }
    EXPECT_EQ(saveVendorEft(r, false, "ANN", 0, read), EftSave::Saved);
  }
  std::string told() const {
    std::string t;
    for (const auto& s : answers.told) t += s + "\n";
    for (const auto& m : shown) t += m.title + ": " + m.text + "\n";
    return t;
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The ledger invariants must hold after every step.
  static void balanced(const char* after) {
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << "after " << after << ": " << p;
  }

  Answers answers;

 private:
  int entered_ = 0;
};

}  // namespace cycle_test
