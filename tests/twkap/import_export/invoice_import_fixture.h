// The company the invoice import tests run on (invoices entered through trade entry, a job, a card
// account, equipment) and a second workstation in a process of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "../cycle/fixture.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"

namespace import_test {

using namespace cycle_test;
using namespace twkap::import_export;

class InvoiceImport : public Cycle {
 protected:
  void SetUp() override {
    Cycle::SetUp();
    JCHeaderRecord j;
    j.JobID = "J1";
    j.JobName = "Quarry Road Bridge";
    j.Active = 1;
    put("JCHeader", j);
    GLMasterRecord card;
    card.Account = "2300";
    card.Description = "Company card";
    card.Type = "V";
    put("GLMaster", card);
    EQHeaderRecord eq;
    eq.EquipmentID = "EQ1";
    eq.Description = "Loader";
    eq.Active = 1;
    put("EQHeader", eq);
    EQCostRecord ec;
    ec.RecordID = "EQ1FUEL";
    ec.EquipmentID = "EQ1";
    ec.CostCategory = "FUEL";
    ec.Account = "6000";
    put("EQCost", ec);
    EQCodeRecord code;
    code.CategoryID = "FUEL";
    code.Description = "Fuel";
    put("EQCode", code);
    GENERIC = 0;
    GNAME = "Tarnwick";
  }

  std::string file(const std::string& name, const std::string& text) {
    const std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static InvoiceSource builtIn(const std::string& path) {
    InvoiceSource s;
    s.title = kBuiltInSourceName;
    s.fileType = 1;
    s.layout = builtInLayout(false);
    s.headerFile = path;
    return s;
  }
  // A subcontract invoice "SUB-<tag>" of 500.00 on J1 and a trade invoice "TR-<tag>" of 70.00, from a
  // file of the built-in layout, imported into batch 1; answers the payables account of each invoice
  // of the batch by its number.
  std::map<std::string, std::string> importSubcontractAndTrade(const std::string& tag) {
    Preview p = previewInvoices(
        builtIn(file(tag + ".csv", "H,1,\"SUB-" + tag + "\",6/1/2026,,S,\"billing 9\",\"J1\",\"100M\",0,0,0,,0,\"\",500,,\"\",\"\"\r\n"
                                   "D,1,500,500,\"J1\",\"100M\",\"\",\"\",\"\",\"work\"\r\n"
                                   "H,1,\"TR-" + tag + "\",6/1/2026,,T,\"supplies\",\"\",\"\",0,0,0,,0,\"\",70,,\"\",\"\"\r\n"
                                   "D,1,70,70,\"\",\"\",\"\",\"\",\"5100\",\"x\"\r\n")),
        1);
    EXPECT_EQ(errorsOf(p), "");
    const ImportOutcome o = importInvoices(answers, p, false);
    EXPECT_TRUE(o.written) << o.problem;
    std::map<std::string, std::string> accounts;
    for (const auto& i : batchInvoices(1)) accounts[i.InvoiceNo.str()] = rt::clip(i.APAccount.str());
    return accounts;
  }
  static std::vector<APInvBRecord> batchInvoices(uint16_t batch) {
    std::vector<APInvBRecord> out;
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.BatchNo.str() == std::to_string(batch)) out.push_back(i);
    return out;
  }
  static std::vector<APDetBRecord> linesOf(uint32_t invoiceId) {
    std::vector<APDetBRecord> out;
    for (const auto& l : all<APDetBRecord>("APDetB"))
      if (l.InvoiceID == invoiceId) out.push_back(l);
    return out;
  }
  static std::string errorsOf(const Preview& p) {
    std::string s;
    for (const auto& e : p.errors) s += std::to_string(e.line) + (e.refused ? " refused: " : " warning: ") + e.text + "\n";
    return s;
  }
  static APDetBRecord jobLine(const char* amount) {
    APDetBRecord l = line(0, "J1");
    l.CostCode = "100M";
    l.Amount = dec(amount);
    l.TotalAmount = dec(amount);
    return l;
  }
  static APDetBRecord equipmentLine(const char* amount) {
    APDetBRecord l = line(0);
    l.DetailType = "Equipment";
    l.EquipmentID = "EQ1";
    l.CostCategory = "FUEL";
    l.ControlAccount = "6000";
    l.Amount = dec(amount);
    l.TotalAmount = dec(amount);
    return l;
  }
  // Entered as the trade invoice form enters it: lines checked by the line rules, tax spread.
  uint32_t entered(invoices::TradeEntry e, const char* tax = "0") {
    for (APDetBRecord& l : e.lines) {
      l.Taxable = 1;
      EXPECT_EQ(invoices::checkLineForSave(answers, l, {}), invoices::LineField::None) << answers.text();
    }
    e.inv.Tax = dec(tax);
    if (!e.inv.Tax.isZero()) invoices::spreadOverLines(e, invoices::Spread::Tax);
    invoices::totalsFromLines(e);
    return store(e);
  }
};

// Another workstation in a process of its own, with its own connection to the company: `work` runs
// there and its answer is the process's exit code; what it was told goes to a file named after it.
class ImportProcesses : public InvoiceImport {
 protected:
  pid_t workstation(const char* user, const std::function<int(std::string& said)>& work) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int code = 3;
    std::string said;
    {
      db::Database own;
      if (own.Open(path()) == db::Level::Benign) {
        db::Database::setCurrent(&own);
        UserID = user;
        code = work(said);
        db::Database::setCurrent(nullptr);
      }
    }
    std::ofstream((dir_ / (std::string("said-") + user)).string()) << said;
    ::_exit(code);
  }
  std::string said(const char* user) const { return fileText((dir_ / (std::string("said-") + user)).string()); }
  static int exitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static void signal(int fd) {
    const char c = 'g';
    ASSERT_EQ(::write(fd, &c, 1), 1);
  }
  static bool waitFor(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1;
  }
  // A one-record file of three invoices, one per row.
  InvoiceSource threeInvoices() {
    InvoiceSource s;
    s.title = "Portal";
    s.fileType = 2;
    s.onePerRow = true;
    s.layout = writeLayout({{'V', 0}, {'#', 0}, {'D', 0}, {'Q', 0}, {'u', 0}, {'G', 0}, {'N', 0}}, {});
    s.headerFile = file("three.csv",
                        "1,P-1,6/4/2026,3,12.5,5100,\"first\"\r\n"
                        "2,P-2,6/4/2026,1,10,6000,\"second, with a comma\"\r\n"
                        "3,P-3,6/5/2026,2,7.25,5100,\"third\"\r\n");
    return s;
  }
  // Every batch line has its invoice, and every invoice of the file is the sum of its lines.
  static void wholeInvoices(const char* after) {
    std::set<uint32_t> ids;
    for (const auto& i : all<APInvBRecord>("APInvB")) {
      ids.insert(i.InvoiceID);
      rt::Decimal sum;
      for (const auto& l : linesOf(i.InvoiceID)) sum += l.TotalAmount.value();
      EXPECT_EQ(sum, i.ApprovedAmount.value()) << after << ": invoice " << i.InvoiceNo.str();
    }
    for (const auto& l : all<APDetBRecord>("APDetB")) EXPECT_TRUE(ids.count(l.InvoiceID)) << after << ": orphan line";
    balanced(after);
  }
  static int countOf(const std::string& number) {
    int n = 0;
    for (const auto& i : all<APInvBRecord>("APInvB")) n += i.InvoiceNo.str() == number;
    return n;
  }
};

}  // namespace import_test
