// The demo company a newcomer opens: made whole by the program's own routines (as the program makes
// it, with its check images), consistent by every ledger check, and holding something for every
// subsystem to show. The company is made once for the program's cases, which only read it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "demo_fixture.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/checks/check_formats.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/terms_dates.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace {

using namespace twkap;
using demo_test::all;
using demo_test::DemoCompany;


TEST_F(DemoCompany, IsMadeInAFewSecondsAndItsLedgerChecksFindNothing) {
  std::cerr << "demo company made in " << seconds() << " s" << std::endl;
  EXPECT_LT(seconds(), 60.0) << "the demo is made while the newcomer waits";
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  // The cash account's balance is what its ledger entries say.
  long long cash = 0;
  for (const auto& t : all<GLTransRecord>("GLTrans"))
    if (rt::clip(t.Account.str()) == "1010") cash += (t.DebitCredit.str() == "D" ? 1 : -1) * cents(t.Amount.value());
  const auto balances = all<GLBalRecord>("GLBal");
  ASSERT_FALSE(balances.empty());
  for (const auto& b : balances) EXPECT_EQ(cents(b.Balance.value()), cash) << "period " << b.FiscalPeriod.value().toPlainString();
}

TEST_F(DemoCompany, CommittedCostsAreWhatTheirRebuildMakes) {
  std::map<std::string, std::pair<long long, long long>> before;
  for (const auto& c : all<JCCostRecord>("JCCost"))
    before[c.RecordID.str()] = {cents(c.CommittedCost.value()), cents(c.COCommittedCost.value())};
  std::map<std::string, std::string> onOrder;
  for (const auto& i : all<INMasterRecord>("INMaster")) onOrder[i.ItemID.str()] = i.QtyOnOrder.value().toPlainString();
  long long committed = 0;
  for (const auto& [id, c] : before) committed += c.first;
  EXPECT_GT(committed, 0) << "open purchase orders commit part of the budgets";
  po::rebuildCommitted();
  for (const auto& c : all<JCCostRecord>("JCCost"))
    EXPECT_EQ(before[c.RecordID.str()], std::make_pair(cents(c.CommittedCost.value()), cents(c.COCommittedCost.value())))
        << c.RecordID.str();
  for (const auto& i : all<INMasterRecord>("INMaster")) EXPECT_EQ(onOrder[i.ItemID.str()], i.QtyOnOrder.value().toPlainString()) << i.ItemID.str();
}

// Voids, reprints, the register and the lien waivers act on real checks: every paid invoice was paid
// by a posted payment with its check number and account, each printed check kept its copy and its
// image, and the subcontractors' checks made their lien waivers.
TEST_F(DemoCompany, EveryPaidInvoiceWasPaidByAPostedCheckRun) {
  std::map<uint32_t, std::vector<APInvPmtRecord>> payments;
  for (const auto& p : all<APInvPmtRecord>("APInvPmt")) payments[p.InvoiceID].push_back(p);
  int paid = 0;
  std::set<std::string> checks;
  for (const auto& i : all<APInvRecord>("APInv")) {
    if (i.PayStatusFlag.str() != "P") continue;
    ++paid;
    ASSERT_FALSE(payments[i.InvoiceID].empty()) << i.InvoiceNo.str();
    for (const auto& p : payments[i.InvoiceID]) {
      EXPECT_EQ(p.Posted, 1) << i.InvoiceNo.str();
      EXPECT_FALSE(rt::clip(p.CheckNo.str()).empty()) << i.InvoiceNo.str();
      EXPECT_EQ(rt::clip(p.CheckingAccount.str()), "1010") << i.InvoiceNo.str();
      EXPECT_LE(p.PaidDate, rt::today()) << i.InvoiceNo.str() << " is paid by a check already written";
      checks.insert(rt::clip(p.CheckNo.str()));
    }
  }
  EXPECT_GE(paid, 12);   // the subcontracts with retention still held stay open
  EXPECT_TRUE(std::any_of(checks.begin(), checks.end(), [](const std::string& c) { return c.rfind("EFT", 0) == 0; }))
      << "some vendors are paid by EFT";
  EXPECT_GE(all<APCHistRecord>("APCHist").size(), checks.size()) << "every check printed keeps its copy";
  // Each check's image is stored with its ledger entry, in the company's own folder (named relative
  // to it, so the demo's folder may be moved or copied).
  std::set<uint32_t> ledgerRows;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (checks.count(rt::clip(g.CheckNo.str()))) ledgerRows.insert(g.RecordID);
  int images = 0;
  for (const auto& img : all<ImagesRecord>("Images")) {
    if (rt::clip(img.Type.str()) != "GLTrans" || !ledgerRows.count(img.NumericID)) continue;
    ++images;
    if (!db::Database::current()->isServer()) {
      EXPECT_TRUE(std::filesystem::path(img.FileName.str()).is_relative()) << img.FileName.str();
    }
    EXPECT_EQ(twkap::companyFilePath(img.FileName.str()).rfind(folder() + "/", 0), 0u) << img.FileName.str();
    EXPECT_TRUE(std::filesystem::exists(twkap::companyFilePath(img.FileName.str()))) << img.FileName.str();
  }
  EXPECT_EQ(images, int(checks.size()));
  EXPECT_FALSE(all<APLienRecord>("APLien").empty()) << "the subcontractors' checks made lien waivers";
}

// Something for every window to show: each kind of record a newcomer meets.
TEST_F(DemoCompany, HoldsEveryKindOfRecord) {
  const rt::Date today = rt::today();
  const auto vendors = all<APVendorRecord>("APVendor");
  const auto posted = all<APInvRecord>("APInv");
  const auto orders = all<POMasterRecord>("POMaster");
  const auto orderLines = all<PODetailRecord>("PODetail");
  const auto batchInvoices = all<APInvBRecord>("APInvB");
  auto anyVendor = [&](auto test) { return std::any_of(vendors.begin(), vendors.end(), test); };
  auto anyInvoice = [&](auto test) { return std::any_of(posted.begin(), posted.end(), test); };
  auto anyOrder = [&](auto test) { return std::any_of(orders.begin(), orders.end(), test); };
  auto received = [&](const POMasterRecord& o, bool all) {
    int lines = 0, full = 0, some = 0;
    for (const auto& l : orderLines) {
      if (l.POID != o.POID) continue;
      ++lines;
      const rt::Decimal got = l.QtyRcvdNotInvoiced.value() + l.QtyInvoiced.value();
      if (got >= l.QtyOrdered.value()) ++full;
      if (got > rt::Decimal()) ++some;
    }
    return all ? lines > 0 && full == lines : some > 0 && full < lines;
  };
  // By what its lines say was billed by posted invoices.
  auto invoiced = [&](const POMasterRecord& o, bool all) {
    int lines = 0, full = 0, some = 0;
    for (const auto& l : orderLines) {
      if (l.POID != o.POID) continue;
      ++lines;
      if (l.QtyInvoiced.value() >= l.QtyOrdered.value()) ++full;
      if (l.QtyInvoiced.value() > rt::Decimal()) ++some;
    }
    return all ? lines > 0 && full == lines : some > 0 && full < lines;
  };
  const SystemsRecord sys = all<SystemsRecord>("Systems").front();
  struct Case {
    const char* what;
    bool there;
  } cases[] = {
      {"the company's name, address and phone", !rt::clip(sys.CompanyName.str()).empty() && !rt::clip(sys.Address1.str()).empty() &&
                                                    !rt::clip(sys.City.str()).empty() && !rt::clip(sys.Phone.str()).empty()},
      {"the company's ACH ids", !rt::clip(sys.ACHCompanyID.str()).empty() && !rt::clip(sys.ACHOriginRouting.str()).empty()},
      {"job ids of five characters", JobIDLen == 5 && CostCodeLen == 5},
      {"a vendor paid by EFT with its bank record", anyVendor([](const APVendorRecord& v) {
         for (const auto& d : all<PRDDepRecord>("PRDDep"))
           if (uint32_t(d.VendorID) == v.VendorID && !rt::clip(d.Routing.str()).empty()) return true;
         return false;
       })},
      {"a 1099 vendor", anyVendor([](const APVendorRecord& v) { return v.Print1099 == 1; })},
      {"a vendor with a co-payee", anyVendor([](const APVendorRecord& v) { return v.CoPayeeRequired == 1 && v.CoPayeeVendorID; })},
      {"insurance expiring within a month",
       anyVendor([&](const APVendorRecord& v) { return v.LiabExpire > today && v.LiabExpire <= today + 30; })},
      {"insurance expired", anyVendor([&](const APVendorRecord& v) { return v.LiabExpire && v.LiabExpire < today; })},
      {"a vendor with no activity", anyVendor([&](const APVendorRecord& v) {
         return std::none_of(posted.begin(), posted.end(), [&](const APInvRecord& i) { return i.VendorID == v.VendorID; });
       })},
      {"open invoices due in the coming weeks",
       anyInvoice([&](const APInvRecord& i) { return i.PayStatusFlag.str() == "O" && i.DueDate > today && i.DueDate <= today + 30; })},
      {"an invoice on hold", anyInvoice([](const APInvRecord& i) { return i.HoldPayment == 1; })},
      {"a disputed invoice", anyInvoice([](const APInvRecord& i) { return !i.NotApproved.value().isZero(); })},
      {"an invoice selected for the next check run", anyInvoice([](const APInvRecord& i) { return !i.PendingPayments.value().isZero(); })},
      {"a subcontract invoice holding retention", anyInvoice([](const APInvRecord& i) { return i.Type.str() == "S" && !twkap::invoices::outstandingRetention(i).isZero(); })},
      {"retention released", anyInvoice([](const APInvRecord& i) { return !i.RetentionBillingsApplied.value().isZero(); })},
      {"a subcontract billed on a change order", anyInvoice([](const APInvRecord& i) { return i.Type.str() == "S" && i.ChangeOrderID; })},
      {"an open purchase order", anyOrder([&](const POMasterRecord& o) { return !received(o, false) && !received(o, true); })},
      {"a purchase order partly received", anyOrder([&](const POMasterRecord& o) { return received(o, false) && !invoiced(o, false); })},
      {"a purchase order received and not billed",
       anyOrder([&](const POMasterRecord& o) { return received(o, true) && !invoiced(o, false) && !invoiced(o, true); })},
      {"a purchase order partly invoiced", anyOrder([&](const POMasterRecord& o) { return invoiced(o, false); })},
      {"a purchase order fully invoiced", anyOrder([&](const POMasterRecord& o) { return invoiced(o, true); })},
      {"packing slips", !all<PORecRecord>("PORec").empty()},
      {"items bought in another unit", !all<INCnvrtRecord>("INCnvrt").empty()},
      {"a batch ready to post", !batchInvoices.empty()},
      {"a repeating batch", !all<APBatchRecord>("APBatch").empty() && [] {
         for (const auto& b : all<APBatchRecord>("APBatch"))
           if (b.Repeating) return true;
         return false;
       }()},
      {"a subcontract invoice in a batch", std::any_of(batchInvoices.begin(), batchInvoices.end(), [](const APInvBRecord& i) { return i.Type.str() == "S"; })},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.there) << c.what;

  // Every checking account prints: a check format the program knows, the bank's block, a balance.
  for (const auto& b : all<GLBankRecord>("GLBank")) {
    EXPECT_TRUE(checks::checkFormatRow(b.CheckFormat.str()).has_value()) << b.Account.str();
    EXPECT_FALSE(rt::clip(b.BankLine1.str()).empty()) << b.Account.str();
    EXPECT_FALSE(rt::clip(b.ABARouting.str()).empty()) << b.Account.str();
  }
  long long pending = 0;
  for (const auto& i : posted) pending += cents(i.PendingPayments.value());
  const auto balances = all<GLBalRecord>("GLBal");
  ASSERT_FALSE(balances.empty());
  EXPECT_GT(cents(balances.back().Balance.value()), pending) << "the next check run overdraws nothing";
}

// Each report's list shows a format once: the starter formats the set-up gave the company are not
// kept beside the demo's own of the same report and title.
TEST_F(DemoCompany, EachSavedFormatIsOnFileOnce) {
  std::map<std::string, int> seen;
  auto count = [&](const char* file, const std::string& report, const std::string& title) {
    ++seen[std::string(file) + " | " + rt::upper(rt::clip(report)) + " | " + rt::upper(rt::clip(title))];
  };
  for (const auto& f : all<APLimitsRecord>("APLimits")) count("APLimits", f.Report.str(), f.ReportTitle.str());
  for (const auto& f : all<POLimitsRecord>("POLimits")) count("POLimits", f.Report.str(), f.ReportTitle.str());
  for (const auto& f : all<GLLimitsRecord>("GLLimits")) count("GLLimits", f.Report.str(), f.ReportTitle.str());
  EXPECT_GT(seen.size(), 10u);
  for (const auto& [named, n] : seen) EXPECT_EQ(n, 1) << named;
  // the demo's own proof listing format, with its checks on, is the one kept
  bool proofChecks = false;
  for (const auto& f : all<APLimitsRecord>("APLimits"))
    if (rt::clip(f.ReportTitle.str()) == "Batches before posting") proofChecks = f.Overpayments == 1 && f.DuplicateNumber == 1;
  EXPECT_TRUE(proofChecks);
}

// Voiding one of the demo's checks needs no set-up: its payment and ledger agree, the void posts,
// the invoice is open again and the ledgers still agree. (A demo company of its own: it is changed.)
class VoidedCheck : public DemoCompany {};
TEST_F(VoidedCheck, APostedCheckIsVoidedWithoutSetUp) {
  struct Quiet : Prompts {
    std::vector<std::string> told;
    int ask(const std::string&, const std::string&, const std::string&, int defaultButton) override { return defaultButton; }
    void tell(const std::string& text, const std::string& title) override { told.push_back(title + ": " + text); }
  } prompts;
  uint32_t invoiceId = 0;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (rt::clip(i.InvoiceNo.str()) == "EOS-55120") invoiceId = i.InvoiceID;
  ASSERT_NE(invoiceId, 0u);
  std::optional<payments::CheckVoid> check;
  for (const auto& c : payments::voidableChecks(7))
    for (const auto& h : payments::checkDetail(c).history)
      if (h.invoiceId == invoiceId) check = c;
  ASSERT_TRUE(check.has_value()) << "the check that paid EOS-55120";
  EXPECT_TRUE(payments::checkDetail(*check).agrees());
  check->method = "R";   // the payment only: the invoice is owed again
  check->reason = "Wrong vendor address";
  std::string why;
  ASSERT_TRUE(payments::queueCheckVoid(*check, &why)) << why;
  std::vector<std::string> shown;
  const rt::Presenter before = rt::setPresenter([&](const rt::Message& m) {
    shown.push_back(m.title + "|" + m.text);
    return m.defaultButton;
  });
  const PostingResult r = payments::postCheckVoids(prompts, 0);
  rt::setPresenter(before);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind("Posting Complete|Posted 2 check void(s) in journal ", 0), 0u)
      << shown.back() << ": the demo's queued void and this one, and what they posted";
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  for (const auto& i : all<APInvRecord>("APInv")) {
    if (i.InvoiceID != invoiceId) continue;
    EXPECT_EQ(i.PayStatusFlag.str(), "O") << "the invoice is to be paid again";
  }
}

// A vendor's terms say what they do: "Net n" is due n days after the invoice, "nth of Next Month" on
// that day of the next month.
TEST_F(DemoCompany, TermsSayWhatTheyDo) {
  for (const auto& v : all<APVendorRecord>("APVendor")) {
    const std::string terms = rt::clip(v.DueTerms.str());
    const int days = int(v.DueDays.value().toLongLong());
    const auto due = termsDate(rt::date(3, 10, 2026), {v.DueType.str().empty() ? 'N' : v.DueType.str()[0], days, v.DueCutoff});
    ASSERT_TRUE(due.has_value()) << terms;
    if (terms.find("Next Month") != std::string::npos) {
      EXPECT_EQ(*due, rt::date(4, days, 2026)) << v.VendorName.str() << ": " << terms;
      EXPECT_EQ(terms.rfind(std::to_string(days), 0), 0u) << terms;
    } else {
      EXPECT_NE(terms.find("Net " + std::to_string(days)), std::string::npos) << v.VendorName.str() << ": " << terms;
      EXPECT_EQ(*due, rt::date(3, 10, 2026) + days) << v.VendorName.str() << ": " << terms;
    }
  }
}

}  // namespace

namespace {

// A trade invoice added on the demo asks whether it has a purchase order, as on a new company, and the
// demo's settings pass the checks of Company Settings, so that OK saves them as they are.
TEST_F(DemoCompany, AsksThePOQuestionAndItsSettingsAreAcceptedAsTheyAre) {
  const auto settings = all<SystemsRecord>("Systems");
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(rt::clip(settings[0].POQuestion.str()), "") << "asked";
  EXPECT_EQ(host::companySetupProblem(company().setup()), "");
}

}  // namespace
