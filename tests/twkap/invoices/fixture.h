// A small company of invoice batches in a temporary database, and prompts answered from a script.
#pragma once

#include <gtest/gtest.h>

#include "records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "company_setup.h"

namespace invoices_test {

using namespace twkap;

inline rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

// A job added by an administrator as the job form adds it: its id kept as typed, which may be
// shorter than the company's job ids.
inline void addJobAsTyped(const std::string& id, const std::string& name) {
  db::Buffer<JCHeaderRecord> j("JCHeader");
  j.JobID = id;
  j.JobName = name;
  j.Active = 1;
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  const std::string added = twkap::setup::saveJob(j, true);
  twkap::setup::setSetupRight(nullptr);
  ASSERT_EQ(added, "");
}

// What a rule asked, and the answers it gets (the default button when none is left).
struct Script : invoices::Prompts {
  std::deque<int> answers;
  std::vector<std::string> titles, texts, buttons;
  int ask(const std::string& text, const std::string& title, const std::string& offered, int def) override {
    titles.push_back(title);
    texts.push_back(text);
    buttons.push_back(offered);
    if (answers.empty()) return def;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void tell(const std::string& text, const std::string& title) override {
    titles.push_back(title);
    texts.push_back(text);
  }
  bool saw(const std::string& title) const { return std::find(titles.begin(), titles.end(), title) != titles.end(); }
};

class Company : public ::testing::Test, public twk_test::Records {
 protected:
  void SetUp() override {
    twkap::declareDictionary();
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-invoices-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open(path()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m.title);
      return m.defaultButton;
    });
    DataPath = dir_.string();
    CompanyID = "1";
    UserID = "ADM";
    GLO.LogUserActivity = 0;
    GENERIC = 0;
    JobIDLen = CostCodeLen = 10;   // as a company without job cost set-up reads them; a test may shorten them
    TagQue.free();
    UserFileRecord u;
    u.UserID = "ADM";
    u.PostAPInvoices = 1;
    u.PaySelection = u.VoidChecks = u.LienWaivers = u.VoidInvoices = 1;
    put("UserFile", u);
  }
  void TearDown() override {
    invoices::leaveCompany();
    others_.clear();
    TagQue.free();
    rt::setPresenter(previous_);
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }

 public:
  std::string path() const { return (dir_ / "company.db").string(); }
  const std::filesystem::path& dir() const { return dir_; }

  static APBatchRecord batch(uint16_t id, const char* description, uint32_t sort = 0, const char* owner = "ADM",
                             uint8_t secure = 0) {
    APBatchRecord b;
    b.BatchID = id;
    b.SortID = sort ? sort : id;
    b.Description = description;
    b.UserID = owner;
    b.Secure = secure;
    return b;
  }
  static APInvBRecord invoice(uint32_t id, uint16_t batchId, int32_t date = 0, uint32_t vendor = 1) {
    APInvBRecord i;
    i.InvoiceID = id;
    i.BatchNo = std::to_string(batchId);
    i.VendorID = vendor;
    i.Type = "T";
    i.PayStatusFlag = "O";
    i.InvoiceNo = "N" + std::to_string(id);
    i.InvoiceDate = date;
    return i;
  }
  static APDetBRecord line(uint32_t detail, uint32_t invoiceId) {
    APDetBRecord l;
    l.DetailID = detail;
    l.InvoiceID = invoiceId;
    l.DetailType = "Job";
    return l;
  }
  static APBatchRecord storedBatch(uint16_t id) {
    APBatchRecord b;
    invoices::loadBatch(id, b);
    return b;
  }
  static APInvBRecord storedInvoice(uint32_t id) {
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.InvoiceID == id) return i;
    return {};
  }
  // Another user at work in the company: a NetUser row and the user's mark of presence held on a
  // connection of its own (as another workstation's process holds it).
  void present(const std::string& user) {
    NetUserRecord n;
    n.UserID = user;
    n.CompanyID = "1";
    put("NetUser", n);
    auto other = std::make_unique<db::Database>();
    ASSERT_EQ(other->Open(path()), db::Level::Benign);
    ASSERT_EQ(other->HoldPresence("1-" + user), db::Level::Benign);
    others_.push_back(std::move(other));
  }
  // A user whose process ended without leaving: the row is there, nobody holds the lock.
  void leftBehind(const std::string& user) {
    NetUserRecord n;
    n.UserID = user;
    n.CompanyID = "1";
    put("NetUser", n);
  }
  static int32_t d(long m, long day, long y) { return rt::date(m, day, y); }

  // Job ids of three characters and cost codes of two, as the job-cost tests' companies use.
  static void shortJobIds() {
    CostCodeLen = 2;
    JobIDLen = 3;
  }
  // A job, active unless told otherwise (a closed job as the job-cost module closes it).
  static void job(const char* id, const char* name, bool active = true, bool closed = false) {
    JCHeaderRecord j;
    j.JobID = id;
    j.JobName = name;
    j.Active = active ? 1 : 0;
    j.Closed = closed ? 1 : 0;
    put("JCHeader", j);
  }
  // A budget line of a job, keyed as the cost file keys it (job and code each padded to ten).
  static JCCostRecord costLine(const std::string& jobId, const std::string& code, const std::string& type,
                               const char* description) {
    JCCostRecord c;
    c.RecordID = pad(jobId) + pad(code) + type;
    c.JobID = jobId;
    c.EntryMask = code + type;
    c.CostType = type;
    c.Description = description;
    return c;
  }
  // A change order of a job, stored; and its line on a cost code, returned for the caller to
  // give its figures and store.
  static JCCODRecord changeOrder(uint32_t coid, const char* jobId, const char* number, uint32_t codId,
                                 const char* costCode, const char* description = "") {
    return twk_test::changeOrder(coid, jobId, number, codId, costCode, description);
  }
  // An active vendor paid net 30 days.
  static APVendorRecord activeVendor(uint32_t id, const char* name) {
    APVendorRecord v;
    v.VendorID = id;
    v.VendorName = name;
    v.Active = 1;
    v.DueType = "N";
    v.DueDays = 30;
    return v;
  }
  static void account(const char* number, const std::string& description) {
    GLMasterRecord g;
    g.Account = number;
    g.Description = description;
    put("GLMaster", g);
  }

 private:
  static std::string pad(const std::string& s) { return s + std::string(s.size() < 10 ? 10 - s.size() : 0, ' '); }

 protected:
  Script script;
  std::vector<std::string> shown;

 private:
  std::filesystem::path dir_;
  db::Database db_;
  rt::Presenter previous_;
  std::vector<std::unique_ptr<db::Database>> others_;   // the connections of the other users present
};

}  // namespace invoices_test
