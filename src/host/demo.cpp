#include "demo.h"

#include <array>
#include <random>
#include <stdexcept>
#include <string>

#include "company.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/jc_files.h"
#include "twkap/vendors/vendor_logic.h"

namespace host {

namespace {

using namespace twkap;

constexpr std::array kFirst{"Acme",     "Summit",  "Granite", "Riverside", "Pioneer", "Keystone",
                            "Evergreen", "Harbor",  "Redwood", "Ironside",  "Beacon",  "Cedar",
                            "Frontier", "Liberty", "Meridian", "Northgate", "Oakridge", "Prairie"};
constexpr std::array kTrade{"Supply",   "Concrete", "Steel",   "Electric", "Plumbing", "Lumber",
                            "Roofing",  "Drywall",  "Paving",  "Glass",    "Masonry",  "Excavating",
                            "Painting", "Mechanical", "Rentals", "Fasteners"};
constexpr std::array kCity{"Springfield", "Riverton", "Lakeview", "Fairview", "Georgetown", "Salem"};
constexpr std::array kState{"OR", "WA", "CA", "ID", "NV", "MT"};

void check(db::Level level, const char* what) {
  if (level != db::Level::Benign)
    throw std::runtime_error(std::string("Demo data could not be written: ") + what + " (" + db::errorText() + ")");
}

// Commits every `batch` records so that large companies are written in bounded transactions.
class Batcher {
 public:
  explicit Batcher(db::Database& d) : db_(d) { begin(); }
  ~Batcher() {
    if (db_.inTransaction()) db_.Rollback();
  }
  void tick() {
    if (++n_ % 5000 == 0) {
      check(db_.Commit(), "commit");
      begin();
    }
  }
  void finish() { check(db_.Commit(), "commit"); }

 private:
  void begin() { check(db_.Begin(10), "begin"); }
  db::Database& db_;
  long n_ = 0;
};

}  // namespace

void generateDemoCompany(Company& company, const DemoSize& size) {
  std::mt19937 rng(size.seed);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
  auto money = [&](long lowCents, long highCents) {
    return rt::Decimal::fromScaled(lowCents + static_cast<long>(rng() % (highCents - lowCents + 1)), 2);
  };

  company.setName("Demo Construction Co.");
  Batcher batch(company.database());

  // Chart of accounts and two checking accounts.
  const std::array<std::pair<const char*, const char*>, 8> accounts{{
      {"1010", "Operating Checking"}, {"1020", "Payroll Checking"},  {"2000", "Accounts Payable"},
      {"2010", "Subcontract Payable"}, {"5000", "Job Materials"},    {"5100", "Subcontract Costs"},
      {"6100", "Office Supplies"},     {"6200", "Equipment Repairs"}}};
  for (const auto& [account, description] : accounts) {
    GLM.clear();
    GLM.Account = account;
    GLM.Description = description;
    if (std::string(account).rfind("10", 0) == 0) GLM.NextCheckNumber = rt::Decimal(10001);
    check(Access_GLMaster.Insert(), "account");
    batch.tick();
  }
  for (const char* account : {"1010", "1020"}) {
    GLBK.clear();
    GLBK.Account = account;
    check(Access_GLBank.Insert(), "bank account");
    batch.tick();
  }

  for (int j = 1; j <= size.jobs; ++j) {
    JCH.clear();
    JCH.JobID = "J" + std::to_string(1000 + j);
    JCH.JobName = std::string(pick(kFirst)) + " " + pick(kCity) + " Building";
    JCH.Active = 1;
    JCH.Type = "C";
    JCH.OriginalContract = money(50'000'00, 2'500'000'00);
    JCH.CurrentContract = JCH.OriginalContract.value();
    check(Access_JCHeader.Insert(), "job");
    batch.tick();
  }

  const rt::Date today = rt::today();
  uint32_t invoiceId = 0;
  for (int v = 1; v <= size.vendors; ++v) {
    APV.clear();
    APV.VendorID = static_cast<uint32_t>(v);
    APV.VendorName = std::string(pick(kFirst)) + " " + pick(kTrade) + (v > 200 ? " " + std::to_string(v) : "");
    APV.Address = std::to_string(100 + rng() % 9000) + " Main Street";
    const int place = static_cast<int>(rng() % kCity.size());
    APV.City = kCity[place];
    APV.State = kState[place];
    APV.Zip = std::to_string(97000 + rng() % 900);
    APV.Phone = "(555) " + std::to_string(200 + rng() % 700) + "-" + std::to_string(1000 + rng() % 9000);
    APV.Type = (v % 5 == 0) ? "S" : "V";
    APV.Active = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "D";
    APV.DueDays = rt::Decimal(30);
    check(Access_APVendor.Insert(), "vendor");
    batch.tick();

    for (int i = 0; i < size.invoicesPerVendor; ++i) {
      API.clear();
      API.InvoiceID = ++invoiceId;
      API.VendorID = APV.VendorID;
      API.Type = APV.Type.str() == "S" ? "S" : "T";
      API.InvoiceNo = "INV-" + std::to_string(invoiceId);
      API.InvoiceDate = today - static_cast<rt::Date>(rng() % 120);
      API.DueDate = API.InvoiceDate + 30;
      API.EnterDate = API.InvoiceDate;
      API.ApprovedAmount = money(50'00, 25'000'00);
      API.PreTaxAmount = API.ApprovedAmount.value();
      const bool paid = rng() % 3 == 0;
      API.PayStatusFlag = paid ? "P" : "O";
      if (paid) {
        API.Payments = API.ApprovedAmount.value();
        API.PaidDate = API.DueDate;
      }
      API.Posted = 1;
      API.Description = "Materials and services";
      check(Access_APInv.Insert(), "invoice");
      batch.tick();
    }
    // The vendor list shows each vendor's balance from the start, as a recalculation would leave it.
    const auto balance = vendorOpenAmount(APV.VendorID);
    if (!balance) throw std::runtime_error("Demo data could not be written: vendor balance");
    APV.CurrentBalance = *balance;
    check(Access_APVendor.Update(), "vendor balance");
  }
  batch.finish();
}

}  // namespace host
