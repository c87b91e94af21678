// Several stations on one company file. Each station is its own process (this test program started
// again, running the case StationChild.DISABLED_Run) with its own HOME and settings folder, and
// starts as the program starts: the company opened and checked by the host (Company, its start check), the login,
// the user's settings, the session joined. It then works through the module's own routines on the
// test's commands (a line on its input, answered on a pipe of its own). What the stations wrote is
// read back by fresh readers (a connection of the test, the sqlite3 program) while they run and after.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "company.h"
#include "company_builder.h"
#include "db/server_company.h"
#include "demo.h"
#include "options.h"
#include "records.h"
#include "report/mail.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "server_clerk.h"
#include "station_company.h"
#include "station_process.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/posting/process_owner.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/presence.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "offscreen.h"
#include "ui/driver.h"
#include "ui/services.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kPassword = "station-password-1";

// ---- the station -------------------------------------------------------------------------------

using twk_test::stationReply;

// A new vendor saved as the vendor form saves one: under the number the form proposes (the company's
// free numbers read as the form reads them), once. A number another station took meanwhile is the
// save's to replace with the next free one.
std::string saveNewVendor(const std::string& name, uint32_t number) {
  db::Buffer<twkap::APVendorRecord> form("APVendor");
  db::Access<twkap::APVendorRecord> access(form);
  twkap::VendorSave how;
  how.userId = rt::clip(twkap::UserID.str());
  how.request = 1;
  const twkap::SystemsRecord company = twkap::readCompanySettings();
  twkap::APVendorRecord fresh;
  twkap::primeNewVendor(fresh, company);
  if (number == 0) {
    twkap::VendorNumberList numbers;
    numbers.build();
    number = numbers.proposal(company.KeepNextVendorID != 0);
  }
  fresh.VendorID = number;
  fresh.VendorName = name;
  fresh.Active = 1;
  form = fresh;
  form.forgetRow();
  how.proposed = number;
  const twkap::SaveResult r = twkap::saveVendor(how, access);
  if (r.outcome != twkap::SaveOutcome::Saved) return "fail vendor " + name + ": " + rt::clip(db::errorText());
  return "ok " + std::to_string(form.VendorID);
}
std::string addVendor(const std::string& name) { return saveNewVendor(name, 0); }

// The vendor's user adds a phone number ("Shop") on its form's list and a year of amounts paid
// (2020): "ok", or what went wrong.
std::string phoneAndPaidYear(uint32_t vendor) {
  const rt::Presenter quiet = rt::setPresenter(nullptr);
  ui::installMessagePresenter();
  std::string out = "ok";
  {
    ui::Driver d;
    d.onOpen("Adding a Phone Number", [](ui::Screen& s) { s.type("?PHO:Type", "Shop").type("?PHO:Number", "5550009999").press("?OK"); });
    twkap::PHO.clear();
    twkap::PHO.VendorID = vendor;
    twkap::GlobalRequest = twkap::InsertRecord;
    twkap::UPDATEPHONE();
    if (twkap::GlobalResponse != twkap::RequestCompleted) out = "fail phone";
    twkap::GlobalRequest = twkap::GlobalResponse = 0;
    twkap::APHistRecord year;
    if (!twkap::addPaidYear(vendor, 2020, year)) out = "fail year";
    for (const std::string& f : d.failures()) out += " !! " + f;
  }
  rt::setPresenter(quiet);
  return out;
}

std::string addOrder(uint32_t vendor, const std::string& number) {
  twkap::POMasterRecord h;
  h.PONumber = number;
  h.VendorID = vendor;
  h.IssueDate = rt::today();
  std::vector<twkap::PODetailRecord> lines{twk_test::CompanyBuilder::jobLine("2", "150.00")};
  h.POAmount = twk_test::CompanyBuilder::quantityOf("150.00");
  h.PreTaxAmount = h.POAmount.value();
  return twkap::po::savePO(h, lines, true, 0).ok ? "ok" : "fail order " + number + ": " + rt::clip(db::errorText());
}

// Station A's user adds a vendor on the vendor form while another station saves one under the number
// A's form proposed: the form tells the test its number and waits for the word to go on, then its
// user types the name, asks for a remit-to address as the default (which redraws the form's lists),
// adds a phone number, deletes the highlighted phone number, recalculates and
// deletes the amounts paid, sets up EFT, adds a contact and an expiration, and presses OK,
// answering every message with its first button. Answers what the phone list showed before the
// save, what was shown and what went wrong, one line.
std::string newVendorOnTheForm(const std::string& name) {
  const rt::Presenter quiet = rt::setPresenter(nullptr);
  ui::installMessagePresenter();   // the form's messages go to the driver, as they would to the user
  std::string out, listed;
  {
    ui::Driver d;
    d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
      std::string shown = rt::clip(s.text("?VendorPickList"));
      shown.erase(0, shown.find_first_not_of(' '));
      stationReply("proposed " + shown);
      std::string goOn;
      std::getline(std::cin, goOn);
      s.type("?APV:VendorName", name);
      // the Remit To option redraws every list of the form
      s.choose("?CurrentTab", twkap::kRemitToTab).press("?RemitOption:Radio2");
      s.choose("?CurrentTab", twkap::kGeneralTab);
      for (const auto& row : s.rows("?List:2"))
        for (const std::string& cell : row) listed += " " + rt::clip(cell);
      s.press("?Insert:2");   // a phone number
      s.press("?Delete:2");
      s.choose("?CurrentTab", twkap::kMiscellaneousTab).press("?Recalc").press("?Delete:7");
      s.press("?EFT");
      s.choose("?CurrentTab", twkap::kGeneralTab).press("?Insert:2").press("?Insert");
      s.choose("?CurrentTab", twkap::kExpirationsTab).press("?Insert:3");
      s.press("?OK");
    });
    d.onOpen("EFT Settings", [](ui::Screen& s) {
      s.type("?PRDD:BankName", "Alpha Bank").type("?PRDD:Routing", "011000015").type("?PRDD:Account", "99887766").press("?OK");
    });
    d.onOpen("Adding a Phone Number", [](ui::Screen& s) { s.type("?PHO:Type", "Office").type("?PHO:Number", "5551230001").press("?OK"); });
    d.onOpen("Adding a Contact", [](ui::Screen& s) { s.type("?CON:FirstName", "Ada").type("?CON:LastName", "Alpha").press("?OK"); });
    d.onOpen("Adding an Expiration", [](ui::Screen& s) {
      s.type("?EXP:Document", "General liability").type("?EXP:PolicyNumber", "GL-1").press("?OK");
    });
    for (int i = 0; i < 12; ++i) d.answer(1);
    twkap::GlobalRequest = twkap::InsertRecord;
    twkap::UpdateAPVendor();
    twkap::GlobalRequest = twkap::GlobalResponse = 0;
    out = "done phones{" + listed + "}";
    for (const std::string& m : d.shown()) out += " [" + m + "]";
    for (const std::string& f : d.failures()) out += " !! " + f;
    if (d.pendingHandlers() != 0) out += " !! a window of the user's never opened";
  }
  for (char& c : out)
    if (c == '\n') c = ' ';
  rt::setPresenter(quiet);
  return out;
}

// The batch list's "Post Tagged Batches" on one batch, through the posting protocol as the list runs
// it: "posted", or what the user was told.
std::string postFromTheList(uint16_t batch) {
  struct Steps : twkap::invoices::PostingSteps {
    twk_test::BuilderAnswers told;
    twkap::PostingProtocol protocol{twkap::PostOperation::InvoiceBatches, told};
    bool begin() override { return protocol.begin(); }
    void backup() override { protocol.backup(); }
    bool handOff() override { return protocol.handOff(); }
    void end() override { protocol.end(); }
  } steps;
  twkap::TagQue.free();
  twkap::invoices::toggleBatchTag(steps.told, batch);   // tagged as the list tags it
  const bool posted = twkap::invoices::postTaggedBatches(steps.told, steps, batch);
  std::string out = posted ? "posted" : "refused";
  for (const std::string& t : steps.told.told) out += " [" + t + "]";
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

// A batch taken, tagged or deleted as the batch list does it, "Batch In Use" answered Cancel: what
// the user was asked, and whether the work went on.
std::string batchWork(const std::string& what, uint16_t batch) {
  twk_test::BuilderAnswers answers;
  answers.answers = {1, 1, 1};   // Cancel; No
  bool done = false;
  if (what == "take") {
    twkap::APBatchRecord b;
    done = twkap::invoices::loadBatch(batch, b) && twkap::invoices::inUseCheck(answers, b) &&
           twkap::invoices::markInUse(answers, batch, rt::clip(twkap::UserID.str()));
  } else if (what == "tag") {
    done = twkap::invoices::toggleBatchTag(answers, batch);
  } else if (what == "delbatch") {
    twkap::invoices::deleteBatch(answers, batch, &done);
  }
  return std::string(done ? "done" : "not done") + (answers.saw("Batch In Use") ? " asked" : "");
}

// The posted invoices numbered PREFIX-... selected for the next check run, as Payment Selection
// selects them: by EFT where the vendor's bank account is ready for transfers, else by check.
std::string selectForTheRun(twk_test::CompanyBuilder& b, const std::string& prefix) {
  namespace pay = twkap::payments;
  std::string out = "ok";
  for (const auto& inv : twk_test::Records::all<twkap::APInvRecord>("APInv"))
    if (rt::clip(inv.InvoiceNo.str()).rfind(prefix + "-", 0) == 0) {
      const uint8_t kind = pay::vendorEft(inv.VendorID) == pay::EftAccount::Ready ? pay::Eft : pay::CheckRun;
      if (!b.select(inv.InvoiceID, kind).done) return "fail select " + rt::clip(inv.InvoiceNo.str());
      out += kind == pay::Eft ? " eft" : " check";
    }
  return out;
}

// The user of the check printing window prints the run: check stock loaded, each pass printed to
// the PDF file the print dialog is given, the EFT vouchers on check stock. At "Switch to Plain
// Paper!" the station says "paper" with what the window showed as its first number and waits for
// the test's word there (the test may end the station instead); then the run goes on and is posted.
// `told`: the user is told something first, before the window shows (and answers it with its first
// button); `look`: the user only looks at the window and cancels it. Answers what the window showed
// and what went wrong, one line.
std::string checkWindow(bool told, bool look) {
  const std::string folder = std::getenv("HOME");
  const rt::Presenter quiet = rt::setPresenter(nullptr);
  ui::installMessagePresenter();
  std::string out, first;
  {
    ui::Driver d;
    d.onOpen("Check Printing", [&](ui::Screen& s) {
      first = rt::clip(s.text("?FIRSTCHECK"));
      if (look) {
        s.press("?CANCELBUTTON");
        return;
      }
      d.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      d.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& p) { p.press("?CONTINUE"); });
      for (int pass = 0; pass < 2; ++pass) d.onOpen("Generating Report", [](ui::Screen&) {});   // goes on by itself
      d.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) {
        std::string printed;
        for (const auto& e : twkap::checks::CheckRun().PayQueue) printed += " " + twkap::checks::checkText(e);
        stationReply("paper " + first + printed);
        std::string goOn;
        std::getline(std::cin, goOn);
        p.press("?CONTINUE");
      });
      // each pass to its file (from the previewer when the user's settings show checks first)
      for (const char* pass : {"checks", "vouchers"}) {
        if (twkap::PreviewChecks) d.answer(std::string("Print"));
        d.answerPrintToFile(folder + "/" + pass + ".pdf");
      }
      if (twkap::readCompanySettings().ConfirmPrinting == 1) d.answer(1);   // "Did all checks print properly?" Yes
      d.answer(1);                                                          // posted
      d.answer(2);                                                          // no lien waivers now
      s.press("?OKBUTTON");
    });
    if (told) d.answer(1);
    twkap::checks::CheckOptions();
    out = "done first " + first;
    for (const std::string& m : d.shown()) out += " [" + m + "]";
    for (const std::string& f : d.failures()) out += " !! " + f;
  }
  for (char& c : out)
    if (c == '\n') c = ' ';
  rt::setPresenter(quiet);
  return out;
}

// Disabled in the test program's own run: started only as a station (--gtest_also_run_disabled_tests).
TEST(StationChild, DISABLED_Run) {
  const char* folder = std::getenv("TWK_STATION_FOLDER");
  if (!folder) GTEST_SKIP() << "runs as a station of StationsOnOneCompany only";
  db::routeFileCompaniesToTestServer("");   // a company file, also in the suite's server pass
  rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });   // nobody to ask
  // the start of the program (host main): its settings folder, the company opened and checked, the
  // login, the user's settings, the session joined
  const std::string settings = host::defaultSettingsFolder();   // under this station's own XDG_CONFIG_HOME
  ASSERT_EQ(settings.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << settings;
  fs::create_directories(settings);
  ::chmod(settings.c_str(), 0700);
  // on a server company: the records on the server (the login and schema given), the folder the
  // station's own local data folder
  const char* server = std::getenv("TWK_STATION_SERVER");
  const char* schema = std::getenv("TWK_STATION_SCHEMA");
  const char* user = std::getenv("TWK_STATION_USER");
  const std::string userId = user ? user : "ADM";
  host::Company company(folder, server ? server : "", schema ? schema : "");
  ASSERT_EQ(company.login(userId, kPassword), host::LoginResult::Accepted);
  company.setGlobals(userId, settings);
  twkap::invoices::joinCompany();
  twkap::GlobalDate = 0;
  twkap::SelectedFiscalPeriod = 0;
  twk_test::CompanyBuilder b;
  stationReply("ready");
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream in(line);
    std::string cmd, name;
    in >> cmd;
    if (cmd == "vendor") {
      std::getline(in >> std::ws, name);
      stationReply(addVendor(name));
    } else if (cmd == "vendors" || cmd == "orders") {
      int n = 0;
      uint32_t vendor = 0;
      in >> n >> name >> vendor;
      std::string out = "ok";
      for (int i = 1; i <= n && out == "ok"; ++i) {
        const std::string each = name + "-" + std::to_string(i);
        out = cmd == "vendors" ? addVendor(each) : addOrder(vendor, each);
        if (out.rfind("ok", 0) == 0) out = "ok";
      }
      stationReply(out);
    } else if (cmd == "enter") {   // enter BATCH N PREFIX VENDOR: N invoices of two lines in the batch
      int batch = 0, n = 0;
      uint32_t vendor = 0;
      in >> batch >> n >> name >> vendor;
      b.enterIn(uint16_t(batch));
      std::string out = "ok";
      for (int i = 1; i <= n && out == "ok"; ++i) {
        twkap::invoices::TradeEntry e = b.newEntry(vendor, name + "-" + std::to_string(i));
        e.lines = {twk_test::CompanyBuilder::line(1000 + i), twk_test::CompanyBuilder::line(250)};
        twkap::invoices::totalsFromLines(e);
        if (!twkap::invoices::storeTradeEntry(b.answers, e)) out = "fail invoice " + std::to_string(i) + ": " + b.answers.text();
      }
      stationReply(out);
    } else if (cmd == "post") {   // post BATCH
      int batch = 0;
      in >> batch;
      b.enterIn(uint16_t(batch));
      const twkap::PostingResult r = b.postBatch();
      stationReply(r.posted ? "posted " + std::to_string(r.journalNo) + " " + std::to_string(r.invoices) : "refused " + r.problem);
    } else if (cmd == "checkrun") {   // checkrun PREFIX: the posted invoices numbered PREFIX-... paid by a check run
      in >> name;
      std::string out;
      for (const auto& inv : twk_test::Records::all<twkap::APInvRecord>("APInv"))
        if (rt::clip(inv.InvoiceNo.str()).rfind(name + "-", 0) == 0 && !b.select(inv.InvoiceID).done)
          out = "fail select " + rt::clip(inv.InvoiceNo.str());
      if (out.empty()) {
        // as the check printing window runs it: grouped, printed (checks, then vouchers), posted
        namespace chk = twkap::checks;
        chk::CheckRunState& run = chk::CheckRun();
        run = chk::CheckRunState{};
        const chk::Grouping g = chk::groupPaymentsIntoChecks({});
        run.PayQueue = g.available;
        run.CheckingAccount = "1010";   // the company's checking account
        run.CheckDate = rt::today();
        db::Buffer<twkap::GLMasterRecord> gl("GLMaster");
        db::Access<twkap::GLMasterRecord> glFile(gl);
        gl.Account = "1010";
        if (glFile.TryFetch(twkap::GLMasterRecord::KeyAccount) == db::Level::Benign)
          run.FirstCheck = std::max<int64_t>(1, gl.NextCheckNumber.value().toLongLong());
        run.CheckOrder = "N";
        for (const char* pass : {"Checks", "Vouchers"}) {
          run.PrintPass = pass;
          const chk::BuildResult built = chk::CREATEAPCPRINT(run, chk::BuildMode::CheckRun);
          if (!built.ok && out.empty()) out = "fail print " + built.problem;
        }
        if (!g.problems.empty()) out = "fail grouping " + g.problems.front();
        if (out.empty()) {
          const chk::RunCompletion r = chk::completeCheckRun(run, run.PayQueue, false);
          out = r.posted ? "posted " + std::to_string(r.journalNo) : "refused " + r.problem;
        }
      }
      stationReply(out);
    } else if (cmd == "select") {   // select PREFIX: the posted invoices numbered PREFIX-... selected for payment
      in >> name;
      stationReply(selectForTheRun(b, name));
    } else if (cmd == "checkwindow") {   // checkwindow [told] [look]: the check printing window's run (see checkWindow)
      std::set<std::string> words;
      for (std::string w; in >> w;) words.insert(w);
      stationReply(checkWindow(words.count("told") != 0, words.count("look") != 0));
    } else if (cmd == "payees") {   // payees: two vendors paid by check and one by EFT
      namespace pay = twkap::payments;
      std::vector<uint32_t> byCheck;
      uint32_t byEft = 0;
      for (const auto& v : twk_test::Records::all<twkap::APVendorRecord>("APVendor")) {
        if (!v.Active) continue;
        const pay::EftAccount eft = pay::vendorEft(v.VendorID);
        if (eft == pay::EftAccount::Ready && !byEft) byEft = v.VendorID;
        if (eft == pay::EftAccount::None && byCheck.size() < 2) byCheck.push_back(v.VendorID);
      }
      stationReply(byCheck.size() == 2 && byEft ? std::to_string(byCheck[0]) + " " + std::to_string(byCheck[1]) + " " + std::to_string(byEft)
                                                : "fail no payees");
    } else if (cmd == "pobatch") {   // pobatch PREFIX: those unprinted POs numbered and printed as one batch
      namespace pp = twkap::po_print;
      pp::PrintState& st = pp::state();
      st.printCondition = "U";
      st.assignPONumber = "A";   // every PO of the batch given the next number
      in >> name;                // the batch: the POs numbered PREFIX-...
      st.rangeSelected = 1;
      st.rangeFrom = name + "-";
      st.rangeTo = name + "-~";
      // the printing limits' counter as read, the start typed as the number the PO form offers
      // (the company's next PO number), so that the batch and the PO form give numbers of one range
      st.poNumberRead = pp::generateRecord().RefFrom;
      st.poNumber = std::max(st.poNumberRead, twkap::po::proposedPONumber());
      twkap::DecimalVariable = rt::Decimal(0);
      const int built = pp::CREATEPOPRINT();
      std::string out = "ok " + std::to_string(built);
      for (const auto& r : pp::userRecords()) out += " " + rt::clip(r.PONumber.str());
      stationReply(out);
    } else if (cmd == "newpos") {   // newpos N VENDOR: N new POs each under the number the PO form offers
      int n = 0;
      uint32_t vendor = 0;
      in >> n >> vendor;
      std::string out = "ok";
      for (int i = 0; i < n && out.rfind("ok", 0) == 0; ++i) {
        const uint32_t offered = twkap::po::proposedPONumber();
        twkap::POMasterRecord h;
        h.PONumber = std::to_string(offered);
        h.VendorID = vendor;
        h.IssueDate = rt::today();
        std::vector<twkap::PODetailRecord> lines{twk_test::CompanyBuilder::jobLine("1", "40.00")};
        h.POAmount = twk_test::CompanyBuilder::quantityOf("40.00");
        h.PreTaxAmount = h.POAmount.value();
        if (twkap::po::savePO(h, lines, true, offered).ok) out += " " + rt::clip(h.PONumber.str());
        else out = "fail new PO: " + rt::clip(db::errorText());
      }
      stationReply(out);
    } else if (cmd == "vendorat") {   // vendorat N NAME: a new vendor under the number N its form proposed,
                                      // with a phone number and a year of amounts paid
      uint32_t number = 0;
      in >> number;
      std::getline(in >> std::ws, name);
      std::string saved = saveNewVendor(name, number);
      if (saved.rfind("ok ", 0) == 0) {
        const std::string more = phoneAndPaidYear(uint32_t(std::stoul(saved.substr(3))));
        if (more != "ok") saved += " " + more;
      }
      stationReply(saved);
    } else if (cmd == "vendorform") {   // vendorform NAME: the vendor form's user adds a vendor
      std::getline(in >> std::ws, name);
      stationReply(newVendorOnTheForm(name));
    } else if (cmd == "take" || cmd == "tag" || cmd == "delbatch") {   // CMD BATCH
      int batch = 0;
      in >> batch;
      stationReply(batchWork(cmd, uint16_t(batch)));
    } else if (cmd == "postlist") {   // postlist BATCH
      int batch = 0;
      in >> batch;
      stationReply(postFromTheList(uint16_t(batch)));
    } else if (cmd == "hold") {   // hold: a posting of invoices begun and left under way
      static twk_test::BuilderAnswers told;
      static twkap::PostingProtocol posting(twkap::PostOperation::InvoiceBatches, told);
      stationReply(posting.begin() ? "holding " + twkap::ProcessOwner::self().presenceMark() : "refused " + told.text());
    } else if (cmd == "batchmark") {   // batchmark BATCH: the name of the batch's mark of presence
      int batch = 0;
      in >> batch;
      stationReply(twkap::batchPresenceMark(uint16_t(batch), rt::clip(twkap::CompanyID.str())));
    } else if (cmd == "present") {   // present USER: that user seen at work at another station
      std::string who;
      in >> who;
      stationReply(twkap::invoices::userPresent(who) ? "yes" : "no");
    } else if (cmd == "mailsettings") {   // the user's mail settings as Mail Settings opens them, then saved as its OK saves
      std::string out;
      report::mail::Settings m;
      try {
        m = report::mail::loadSettings(report::mail::defaultSettingsPath());
        out = "read";
      } catch (const report::mail::Error& e) {
        out = std::string("refused ") + e.what();
      }
      m.server = "smtp.station.example";
      m.from = "ap@station.example";
      try {
        report::mail::saveSettings(report::mail::defaultSettingsPath(), m);
        out += ", saved";
      } catch (const report::mail::Error& e) {
        out += std::string(", refused ") + e.what();
      }
      stationReply(out);
    } else if (cmd == "quit") {
      stationReply("bye");
      return;
    } else {
      stationReply("fail unknown command " + cmd);
    }
  }
}

// ---- the test's side ---------------------------------------------------------------------------

using Station = twk_test::StationProcess;
constexpr const char* kStationCase = "StationChild.DISABLED_Run";

using twk_test::fileValue;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

class StationsOnOneCompany : public ::testing::Test {
 public:
  // The demo company as a first start makes it, made once and copied for each case.
  static void SetUpTestSuite() {
    db::routeFileCompaniesToTestServer("");   // these are the file's stations, also in the server pass
    made_ = (fs::current_path() / "made").string();
    twk_test::makeFileCompany(made_, kPassword);
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(made_ + "/company.db"));
    folder_ = (fs::current_path() / ("company-" + std::to_string(++cases_))).string();
    fs::remove_all(folder_);
    fs::copy(made_, folder_, fs::copy_options::recursive);
  }
  virtual ~StationsOnOneCompany() = default;
  // Station B works as CLK, the others as ADM.
  // `hostName`: on a machine of that name rather than this one.
  virtual std::unique_ptr<Station> start(const char* name, const std::string& hostName = "") {
    return std::make_unique<Station>(kStationCase, folder_, home(name), std::vector<std::string>{"TWK_STATION_USER=" + userOf(name)}, hostName);
  }
  virtual std::string home(const char* name) const {
    return (fs::current_path() / ("home-" + std::to_string(cases_) + "-" + name)).string();
  }
  virtual bool onServer() const { return false; }
  // Waits until no process holds the mark of presence (a station killed a moment ago): on a company
  // file the system dropped its lock with the process; a server ends its sessions a moment later.
  virtual void waitUntilNobodyHolds(const std::string& /*mark*/) const {}
  // The user a station logs in as.
  static std::string userOf(const char* station) { return std::string(station) == "b" ? "CLK" : "ADM"; }
  // One answer of a fresh reader of the company's tables (names quoted: the same words on either engine).
  virtual std::string value(const std::string& sql) const { return fileValue(db(), sql); }
  // The stations' answers to postings sent at once: each that posted counted, with its journal (and,
  // `invoices` 0 or more, that many invoices posted); each that did not says so in words.
  static void tallyPostings(std::initializer_list<std::string> answers, int& posted, std::set<std::string>& journals,
                            int invoices = -1) {
    for (const std::string& r : answers) {
      if (r.rfind("posted ", 0) == 0) {
        ++posted;
        std::istringstream f(r.substr(7));
        std::string journal;
        int count = 0;
        f >> journal >> count;
        journals.insert(journal);
        if (invoices >= 0) {
          EXPECT_EQ(count, invoices) << r;
        }
      } else {
        EXPECT_NE(r.find("nothing was posted"), std::string::npos) << r;
        EXPECT_EQ(r.find("File System Error"), std::string::npos) << r;
        EXPECT_EQ(r.find("Duplicate"), std::string::npos) << r;
      }
    }
  }
  // The vendor the stations' invoices and orders are for: the company's first.
  uint32_t firstVendor() const { return uint32_t(std::atoi(value("SELECT min(\"VendorID\") FROM \"APVendor\"").c_str())); }
  std::string db() const { return folder_ + "/company.db"; }
  // Someone looks at the file and goes (the sqlite3 program in a terminal), as happens while
  // stations work.
  void aReaderComesAndGoes() const {
    const std::string seen = twk_test::commandOutput("sqlite3 '" + db() + "' 'SELECT count(*) FROM APVendor'", true);
    EXPECT_GT(std::atoi(seen.c_str()), 0) << seen;
  }
  int vendorsNamed(const std::string& name) const {
    return std::atoi(value("SELECT count(*) FROM \"APVendor\" WHERE \"VendorName\"=" + quoted(name)).c_str());
  }
  int count(const std::string& sql) const { return std::atoi(value(sql).c_str()); }

  // What a station holds on the company's files: its lock on the database (the engine's shared lock
  // in /proc/locks), and no descriptor of a log or database file deleted under it.
  void holdsItsLocks(const Station& s, const std::string& when) const {
    // on the database, and on the log's shared memory while there is one
    for (const std::string& file : {db(), db() + "-shm"}) {
      struct stat st {};
      if (file != db() && ::stat(file.c_str(), &st) != 0) continue;
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      std::ifstream locks("/proc/locks");
      bool held = false;
      const std::string inode = ":" + std::to_string(st.st_ino) + " ";
      for (std::string line; std::getline(locks, line);) {
        std::istringstream f(line);
        std::string n, kind, mode, rw, pid, where;
        f >> n >> kind >> mode >> rw >> pid >> where;
        if (kind == "->") continue;   // a waiter
        if (pid == std::to_string(s.pid()) && (where + " ").find(inode) != std::string::npos) held = true;
      }
      EXPECT_TRUE(held) << when << ": station " << s.pid() << " holds no lock on " << file;
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(s.pid()) + "/fd", ec)) {
      const std::string target = fs::read_symlink(e.path(), ec).string();
      EXPECT_FALSE(target.find("company.db") != std::string::npos && target.find("(deleted)") != std::string::npos)
          << when << ": station " << s.pid() << " writes into " << target;
    }
  }
  // The file is whole and the books agree (each journal balances, the payables accounts and every
  // vendor's balance equal what the posted invoices owe): read with every station ended.
  virtual void fileAndBooksSound(const std::string& after) {
    EXPECT_EQ(fileValue(db(), "PRAGMA integrity_check"), "ok") << after;
    host::Company company(folder_);
    for (const auto& p : twkap::ledgerProblems()) ADD_FAILURE() << "after " << after << ": " << p;
    db::Database::setCurrent(nullptr);
  }


  // ---- the sequences, on a company file and on a server company ----

  void aStationOpeningAndClosingLeavesTheOthersLocksAndLog() {
    auto a = start("a");
    if (!onServer()) holdsItsLocks(*a, "A started");
    {
      auto b = start("b");
      // each sees the other at work (on a server: told by the server, not by a file of its own folder)
      EXPECT_EQ(b->ask("present " + userOf("a")), "yes") << "B does not see A's user at work";
      EXPECT_EQ(a->ask("present " + userOf("b")), "yes") << "A does not see B's user at work";
      EXPECT_EQ(b->ask("vendor Bravo Supply").rfind("ok", 0), 0u);
      b->quit();
    }
    if (!onServer()) {
      // B's user row stays behind a station that closed: its mark, gone with the process, decides
      EXPECT_EQ(a->ask("present " + userOf("b")), "no") << "A sees B's user at work after B closed";
      holdsItsLocks(*a, "B opened, saved and closed");
      EXPECT_TRUE(fs::exists(db() + "-wal")) << "the log was deleted while A has the company open";
    }
    EXPECT_EQ(a->ask("vendor Alpha Supply").rfind("ok", 0), 0u);
    EXPECT_EQ(vendorsNamed("Alpha Supply"), 1) << "A's save after B closed is not seen by a fresh reader";
    {
      auto c = start("c");
      EXPECT_EQ(c->ask("vendor Charlie Supply").rfind("ok", 0), 0u);
      c->quit();
    }
    EXPECT_EQ(a->ask("vendor Alpha Second").rfind("ok", 0), 0u);
    a->quit();
    for (const char* name : {"Bravo Supply", "Alpha Supply", "Charlie Supply", "Alpha Second"})
      EXPECT_EQ(vendorsNamed(name), 1) << name;
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT \"VendorID\" FROM \"APVendor\" GROUP BY \"VendorID\" HAVING count(*)>1) d"), 0);
    fileAndBooksSound("A, B and C saving");
  }

  void twoPostingsAtOnce() {
    const uint32_t vendor = firstVendor();
    ASSERT_GT(vendor, 0u);
    const int journalsBefore = count("SELECT count(DISTINCT \"JournalNo\") FROM \"GLTrans\"");
    auto a = start("a");
    if (!onServer()) aReaderComesAndGoes();
    auto b = start("b");
    ASSERT_EQ(a->ask("enter 71 120 A " + std::to_string(vendor)), "ok");
    ASSERT_EQ(b->ask("enter 72 120 B " + std::to_string(vendor)), "ok");
    a->send("post 71");
    b->send("post 72");
    const std::string ra = a->answer(), rb = b->answer();
    int posted = 0;
    std::set<std::string> journals;
    tallyPostings({ra, rb}, posted, journals, 120);
    EXPECT_EQ(posted, 2) << ra << " / " << rb;
    EXPECT_EQ(journals.size(), size_t(posted)) << "two postings share a journal: " << ra << " / " << rb;
    // the same batch posted from both at once: posted once; the other station is told, in words
    ASSERT_EQ(a->ask("enter 73 80 C " + std::to_string(vendor)), "ok");
    a->send("post 73");
    b->send("post 73");
    const std::string sa = a->answer(), sb = b->answer();
    EXPECT_EQ(int(sa.rfind("posted ", 0) == 0 && sa.substr(sa.rfind(' ') + 1) == "80") +
                  int(sb.rfind("posted ", 0) == 0 && sb.substr(sb.rfind(' ') + 1) == "80"),
              1)
        << sa << " / " << sb;
    for (const std::string& r : {sa, sb}) EXPECT_EQ(r.find("File System Error"), std::string::npos) << r;
    EXPECT_EQ(count("SELECT count(*) FROM \"APInv\" WHERE \"InvoiceNo\" LIKE 'C-%'"), 80);
    a->quit();
    b->quit();
    EXPECT_EQ(count("SELECT count(*) FROM \"APInv\" WHERE \"InvoiceNo\" LIKE 'A-%' OR \"InvoiceNo\" LIKE 'B-%'"), 240);
    EXPECT_EQ(count("SELECT count(DISTINCT \"JournalNo\") FROM \"GLTrans\""), journalsBefore + posted + 1);
    fileAndBooksSound("two postings at once");
  }

  void twoStationsAddingVendorsAndOrdersAtOnce() {
    const uint32_t vendor = firstVendor();
    const int vendorsBefore = count("SELECT count(*) FROM \"APVendor\""), ordersBefore = count("SELECT count(*) FROM \"POMaster\"");
    auto a = start("a");
    if (!onServer()) aReaderComesAndGoes();
    auto b = start("b");
    a->send("vendors 15 Alpha");
    b->send("vendors 15 Bravo");
    EXPECT_EQ(a->answer(), "ok");
    EXPECT_EQ(b->answer(), "ok");
    a->send("orders 15 PA " + std::to_string(vendor));
    b->send("orders 15 PB " + std::to_string(vendor));
    EXPECT_EQ(a->answer(), "ok");
    EXPECT_EQ(b->answer(), "ok");
    a->quit();
    b->quit();
    EXPECT_EQ(count("SELECT count(*) FROM \"APVendor\""), vendorsBefore + 30);
    EXPECT_EQ(count("SELECT count(*) FROM \"POMaster\""), ordersBefore + 30);
    for (int i = 1; i <= 15; ++i)
      for (const char* p : {"PA-", "PB-"})
        EXPECT_EQ(count("SELECT count(*) FROM \"POMaster\" WHERE \"PONumber\"='" + std::string(p) + std::to_string(i) + "'"), 1) << p << i;
    EXPECT_EQ(count("SELECT count(*) FROM \"PODetail\" WHERE \"POID\" NOT IN (SELECT \"POID\" FROM \"POMaster\")"), 0);
    fileAndBooksSound("vendors and orders added at once");
  }

  // One station pays posted invoices by a check run (grouped, printed and posted through the check
  // run's own routine) while the other posts a batch: both post, each in a journal of its own, or
  // one is told plainly that nothing was posted; the books agree.
  void aPostingDuringACheckRun() {
    const uint32_t vendor = firstVendor();
    ASSERT_GT(vendor, 0u);
    auto a = start("a");
    auto b = start("b");
    ASSERT_EQ(a->ask("enter 81 40 K " + std::to_string(vendor)), "ok");
    ASSERT_EQ(a->ask("post 81").rfind("posted ", 0), 0u);
    ASSERT_EQ(b->ask("enter 82 120 L " + std::to_string(vendor)), "ok");
    const int journalsBefore = count("SELECT count(DISTINCT \"JournalNo\") FROM \"GLTrans\"");
    a->send("checkrun K");
    b->send("post 82");
    const std::string ra = a->answer(), rb = b->answer();
    int posted = 0;
    std::set<std::string> journals;
    tallyPostings({ra, rb}, posted, journals);
    EXPECT_GE(posted, 1) << ra << " / " << rb;
    EXPECT_EQ(journals.size(), size_t(posted)) << "the check run and the posting share a journal: " << ra << " / " << rb;
    a->quit();
    b->quit();
    EXPECT_EQ(count("SELECT count(DISTINCT \"JournalNo\") FROM \"GLTrans\""), journalsBefore + posted);
    if (rb.rfind("posted ", 0) == 0) {
      EXPECT_EQ(count("SELECT count(*) FROM \"APInv\" WHERE \"InvoiceNo\" LIKE 'L-%'"), 120);
    }
    fileAndBooksSound("a posting during a check run");
  }

  // One station numbers a batch of printed POs (the PO printing's own routine, every PO of the
  // batch given the next number) while the other saves new POs under the numbers the PO form offers: no number is
  // given twice, the batch's numbers stay on its POs, and neither the PO counter nor the journal
  // counter is ever set back.
  void aPOBatchAndAPOSaveAtOnce() {
    const uint32_t vendor = firstVendor();
    ASSERT_GT(vendor, 0u);
    auto a = start("a");
    auto b = start("b");
    ASSERT_EQ(a->ask("orders 12 PW " + std::to_string(vendor)), "ok");
    const long long poCounter = std::atoll(value("SELECT max(\"NextPONumber\") FROM \"Systems\"").c_str()),
                    journalCounter = std::atoll(value("SELECT max(\"NextJournalNo\") FROM \"Systems\"").c_str());
    // the PO form's saves begin first: the batch starts on a number they may have given meanwhile
    b->send("newpos 12 " + std::to_string(vendor));
    a->send("pobatch PW");
    const std::string ra = a->answer(), rb = b->answer();
    a->quit();
    b->quit();
    ASSERT_EQ(ra.rfind("ok ", 0), 0u) << ra;
    ASSERT_EQ(rb.rfind("ok", 0), 0u) << rb;
    std::istringstream batch(ra.substr(3)), saved(rb.substr(2));
    int built = 0;
    batch >> built;
    EXPECT_EQ(built, 12) << ra;
    EXPECT_EQ(count("SELECT count(*) FROM \"POMaster\" WHERE \"PONumber\" LIKE 'PW-%'"), 0) << "a PO of the batch kept its old number";
    std::set<std::string> given;
    for (std::istringstream* f : {&batch, &saved})
      for (std::string n; *f >> n;) {
        EXPECT_TRUE(given.insert(n).second) << n << " given twice: " << ra << " / " << rb;
        EXPECT_EQ(count("SELECT count(*) FROM \"POMaster\" WHERE \"PONumber\"=" + (quoted)(n)), 1) << n << " is not on exactly one PO";
      }
    EXPECT_EQ(given.size(), size_t(built + 12));
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT \"PONumber\" FROM \"POMaster\" GROUP BY \"PONumber\" HAVING count(*)>1) d"), 0);
    const long long poAfter = std::atoll(value("SELECT max(\"NextPONumber\") FROM \"Systems\"").c_str()),
                    journalAfter = std::atoll(value("SELECT max(\"NextJournalNo\") FROM \"Systems\"").c_str());
    EXPECT_GE(poAfter, poCounter) << "the PO counter was set back";
    EXPECT_GE(journalAfter, journalCounter) << "the journal counter was set back";
    fileAndBooksSound("a PO batch and a PO save at once");
  }

  // Station A's user adds a vendor on the vendor form; between the form's proposal and its user's
  // typing, station B saves "Bravo Race" under the number A's form proposed, with a phone number and
  // a year of amounts paid. Nothing A's user does before the save (adding a phone number, deleting
  // the highlighted one, recalculating or deleting the amounts paid) touches B's vendor, whose
  // records A's form never shows; what A's user adds (the EFT bank account, a contact, an
  // expiration, a phone number after the save) lands on A's vendor, saved under the next free
  // number, and the form says so.
  void aNewVendorWhoseNumberAnotherStationTakes() {
    auto a = start("a");
    auto b = start("b");
    a->send("vendorform Alpha Race");
    const std::string proposed = a->answer();
    ASSERT_EQ(proposed.rfind("proposed ", 0), 0u) << proposed;
    const std::string n = proposed.substr(9);
    ASSERT_EQ(b->ask("vendorat " + n + " Bravo Race"), "ok " + n);
    a->send("go on");
    const std::string seen = a->answer();
    a->quit();
    b->quit();
    EXPECT_EQ(value("SELECT \"VendorID\" FROM \"APVendor\" WHERE \"VendorName\"='Bravo Race'"), n);
    const std::string alpha = value("SELECT \"VendorID\" FROM \"APVendor\" WHERE \"VendorName\"='Alpha Race'");
    EXPECT_NE(alpha, n);
    // B's own records, each by what only B wrote
    const std::string bravoPhone = "\"Phone\" WHERE \"VendorID\"=" + n + " AND \"Type\"='Shop'";
    const std::string bravoYear = "\"APHist\" WHERE \"VendorID\"=" + n + " AND \"Year\"=2020";
    for (const std::string& kept : {bravoPhone, bravoYear})
      EXPECT_EQ(count("SELECT count(*) FROM " + kept), 1) << kept << ": B's record was changed from A's form; A saw " << seen;
    EXPECT_EQ(seen.find("Shop"), std::string::npos) << "A's form showed B's phone numbers: " << seen;
    for (const char* file : {"Phone", "Contact", "Expire", "PRDDep"}) {
      const std::string notBravos = std::string(file) == "Phone" ? " AND \"Type\"<>'Shop'" : "";
      EXPECT_EQ(count("SELECT count(*) FROM \"" + std::string(file) + "\" WHERE \"VendorID\"=" + n + notBravos), 0)
          << file << ": A's user's record written on B's vendor " << n << "; A saw " << seen;
      EXPECT_EQ(count("SELECT count(*) FROM \"" + std::string(file) + "\" WHERE \"VendorID\"=" + (alpha.empty() ? "0" : alpha)), 1)
          << file << ": A's user's record is not on A's vendor " << alpha << "; A saw " << seen;
    }
    EXPECT_EQ(count("SELECT count(*) FROM \"APVendor\" WHERE \"VendorID\"=" + n + " AND \"VendorName\"='Bravo Race'"), 1) << seen;
    EXPECT_NE(seen.find("The automatically assigned Vendor ID will be changed |from " + n + " to " + alpha + "."), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("!!"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Duplicate Key"), std::string::npos) << seen;
    fileAndBooksSound("a new vendor whose number another station took");
  }

  // One user at two workstations: the batch the first took for its invoice form is "Batch In Use" at
  // the second (Cancel: nothing taken, tagged or deleted). Once the first one's program ended, the
  // second takes the batch without a question.
  void oneUserAtTwoWorkstations() {
    const std::string vendor = std::to_string(firstVendor());
    auto a = start("a");
    auto c = start("c");   // the same user as A
    ASSERT_EQ(userOf("a"), userOf("c"));
    ASSERT_EQ(a->ask("enter 93 2 W " + vendor), "ok");
    ASSERT_EQ(a->ask("take 93"), "done");
    for (const char* work : {"take", "tag", "delbatch"})
      EXPECT_EQ(c->ask(std::string(work) + " 93"), "not done asked") << work << " at the same user's other workstation";
    EXPECT_EQ(count("SELECT count(*) FROM \"APInvB\" WHERE \"BatchNo\"='93'"), 2);
    EXPECT_EQ(a->ask("take 93"), "done") << "the workstation that took the batch is asked about its own mark";
    const std::string mark = c->ask("batchmark 93");
    a->kill();
    waitUntilNobodyHolds(mark);
    EXPECT_EQ(c->ask("take 93"), "done") << "the mark of a workstation whose program ended still counts";
    c->quit();
  }

  // A posting under way at a machine of another name holds the others back; killed there, it holds
  // nobody back any more: the next posting here goes ahead.
  void aPostingKilledOnAnotherMachine() {
    if (std::system("/usr/bin/unshare --uts /bin/true 2>/dev/null") != 0) GTEST_SKIP() << "no name space of its own for a host name";
    const std::string vendor = std::to_string(firstVendor());
    auto a = start("a");
    ASSERT_EQ(a->ask("enter 94 3 P " + vendor), "ok");
    {
      auto far = start("b", "far-machine");
      const std::string holding = far->ask("hold");
      ASSERT_EQ(holding.rfind("holding ", 0), 0u) << holding;
      const std::string held = a->ask("postlist 94");
      EXPECT_NE(held.find("Right now"), std::string::npos) << "a posting under way on another machine held nobody back: " << held;
      far->kill();
      waitUntilNobodyHolds(holding.substr(8));
    }
    const std::string after = a->ask("postlist 94");
    EXPECT_EQ(after.rfind("posted", 0), 0u) << "a posting killed on another machine still holds the others back: " << after;
    EXPECT_EQ(count("SELECT count(*) FROM \"APInv\" WHERE \"InvoiceNo\" LIKE 'P-%'"), 3);
    a->quit();
    fileAndBooksSound("a posting killed on another machine");
  }

  // A check run's checks reached paper and its station was killed at "Switch to Plain Paper!". While
  // it lived, another station's run was held back and left its numbers alone; once it is gone, the
  // next run tells its checks as spoiled, prints from past their numbers and posts: no check number
  // reaches paper twice, none of the killed run's numbers is on a payment, and the books agree.
  void aCheckRunKilledAtThePaperPrompt() {
    auto a = start("a");
    std::istringstream payees(a->ask("payees"));
    std::string one, two, eft;
    payees >> one >> two >> eft;
    ASSERT_FALSE(eft.empty()) << one;
    for (const std::string& v : {one, two, eft}) ASSERT_EQ(a->ask("enter 96 1 KR" + v + " " + v), "ok");
    ASSERT_EQ(a->ask("post 96").rfind("posted ", 0), 0u);
    for (const std::string& v : {one, two, eft}) ASSERT_EQ(a->ask("select KR" + v), "ok " + std::string(v == eft ? "eft" : "check"));
    const std::string nextBefore = value("SELECT \"NextCheckNumber\" FROM \"GLMaster\" WHERE \"Account\"='1010'");
    a->send("checkwindow");
    const std::string paper = a->answer();
    ASSERT_EQ(paper.rfind("paper ", 0), 0u) << paper;
    std::istringstream shown(paper.substr(6));
    std::string first;
    std::vector<std::string> printed;
    shown >> first;
    for (std::string n; shown >> n;) printed.push_back(n);
    ASSERT_GE(printed.size(), 3u) << paper;
    EXPECT_EQ(std::atoll(first.c_str()), std::atoll(nextBefore.c_str())) << paper;
    int64_t highest = 0;
    for (const std::string& n : printed) highest = std::max<int64_t>(highest, std::atoll(n.c_str() + (n.rfind("EFT", 0) == 0 ? 3 : 0)));
    {
      // another station's run while A's lives: held back, A's numbers left as A's run holds them
      auto b = start("b");
      const std::string held = b->ask("checkwindow told");
      EXPECT_NE(held.find("Please Wait ...|Right now"), std::string::npos) << held;
      EXPECT_EQ(held.find("Spoiled"), std::string::npos) << "the numbers of a run under way were taken as spoiled: " << held;
      b->quit();
    }
    a->kill();
    auto b = start("b");
    // B's user opens Check Printing and is told of A's checks
    const std::string told = b->ask("checkwindow told look");
    ASSERT_EQ(told.rfind("done first ", 0), 0u) << told;
    EXPECT_GT(std::atoll(told.c_str() + 11), highest) << "the next run starts on numbers the killed run printed: " << paper << " / " << told;
    std::string numbers;
    for (const std::string& n : printed) numbers += (numbers.empty() ? "" : ", ") + n;
    EXPECT_NE(told.find("Spoiled Checks|A check run stopped after its checks were printed, before it was posted or cancelled. Nothing of "
                        "it was posted. Its checks (" + numbers + ") are recorded as spoiled"),
              std::string::npos)
        << told;
    // and prints the run
    b->send("checkwindow");
    const std::string next = b->answer();
    ASSERT_EQ(next.rfind("paper ", 0), 0u) << next;
    EXPECT_GT(std::atoll(next.c_str() + 6), highest) << "the next run prints numbers the killed run printed: " << paper << " / " << next;
    b->send("go on");
    const std::string posted = b->answer();
    b->quit();
    EXPECT_NE(posted.find("check(s) posted in journal"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("Spoiled"), std::string::npos) << "told twice: " << posted;
    EXPECT_EQ(posted.find("!!"), std::string::npos) << posted;
    for (const std::string& n : printed) {
      EXPECT_EQ(count("SELECT count(*) FROM \"APCHist\" WHERE \"CheckNumber\"=" + quoted(n)), 1) << n << " is not kept as spoiled";
      EXPECT_EQ(count("SELECT count(*) FROM \"APInvPmt\" WHERE \"CheckNo\"=" + quoted(n)), 0) << n << " was posted again";
    }
    EXPECT_EQ(count("SELECT count(*) FROM \"APCHist\" WHERE \"Spare3\"<>''"), 0) << "a run's mark is left on its kept checks";
    EXPECT_EQ(count("SELECT count(*) FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\"=p.\"InvoiceID\" WHERE "
                    "i.\"InvoiceNo\" LIKE 'KR%' AND p.\"Posted\"=1"),
              3);
    EXPECT_GT(std::atoll(value("SELECT \"NextCheckNumber\" FROM \"GLMaster\" WHERE \"Account\"='1010'").c_str()), highest + 1);
    fileAndBooksSound("a check run killed at the paper prompt");
  }

  std::string folder_;
  static inline std::string made_;
  static inline int cases_ = 0;
};

// The same stations on a company of the database server (TWK_TEST_SERVER): each its own process
// with its own home and its own local data folder, station A on the owner's login, B on a clerk's
// (TWK_TEST_CLERK), C on the other clerk's (TWK_TEST_CLERK2). The company is made once by its owner's
// program; what the stations wrote is read through a connection of the owner's own.
class StationsOnOneServerCompany : public StationsOnOneCompany {
 public:
  static std::string server() { return twk_test::testServer(); }
  static void SetUpTestSuite() {
    if (!twk_test::noServerStations().empty()) return;
    schema_ = "stations_" + std::to_string(::getpid());
    twk_test::makeServerCompany((fs::current_path() / "server-owner").string(), schema_, kPassword);
  }
  static void TearDownTestSuite() {
    if (!schema_.empty()) twk_test::dropServerCompany(schema_);
  }

 protected:
  void SetUp() override {
    if (const std::string why = twk_test::noServerStations(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(schema_.empty());
    folder_ = (fs::current_path() / ("server-" + std::to_string(++cases_))).string();
    fs::remove_all(folder_);
  }
  std::unique_ptr<Station> start(const char* name, const std::string& hostName = "") override {
    const std::string n = name, home = this->home(name);
    return std::make_unique<Station>(kStationCase, home + "/data", home,
                                     std::vector<std::string>{"TWK_STATION_USER=" + userOf(name), "TWK_STATION_SERVER=" + twk_test::stationLogin(n),
                                                              "TWK_STATION_SCHEMA=" + schema_},
                                     hostName);
  }
  std::string home(const char* name) const override { return folder_ + "/home-" + name; }
  bool onServer() const override { return true; }
  // The mark's lock taken alone (the server's wait), then let go.
  void waitUntilNobodyHolds(const std::string& mark) const override {
    PGconn* pg = PQconnectdb(server().c_str());
    ASSERT_EQ(PQstatus(pg), CONNECTION_OK);
    PQclear(PQexec(pg, "SET lock_timeout = '300s'"));
    const std::string key = "presence " + mark;
    const char* values[] = {schema_.c_str(), key.c_str()};
    for (const char* sql : {"SELECT pg_advisory_lock(hashtext($1), hashtext($2))", "SELECT pg_advisory_unlock(hashtext($1), hashtext($2))"}) {
      PGresult* r = PQexecParams(pg, sql, 2, nullptr, values, nullptr, nullptr, 0);
      EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
      PQclear(r);
    }
    PQfinish(pg);
  }
  std::string value(const std::string& sql) const override { return twk_test::serverValue(schema_, sql); }
  // The books agree, read by a program of the owner's started afterwards.
  void fileAndBooksSound(const std::string& after) override {
    host::Company company(folder_ + "/checker", server(), schema_);
    for (const auto& p : twkap::ledgerProblems()) ADD_FAILURE() << "after " << after << ": " << p;
    db::Database::setCurrent(nullptr);
  }
  static inline std::string schema_;
};

TEST_F(StationsOnOneServerCompany, AStationOpeningAndClosingLeavesTheOthersSessionAndSaves) {
  aStationOpeningAndClosingLeavesTheOthersLocksAndLog();
}
TEST_F(StationsOnOneServerCompany, TwoPostingsAtOnce) { twoPostingsAtOnce(); }
TEST_F(StationsOnOneServerCompany, TwoStationsAddingVendorsAndOrdersAtOnce) { twoStationsAddingVendorsAndOrdersAtOnce(); }
TEST_F(StationsOnOneServerCompany, APostingDuringACheckRun) { aPostingDuringACheckRun(); }
TEST_F(StationsOnOneServerCompany, APOBatchAndAPOSaveAtOnce) { aPOBatchAndAPOSaveAtOnce(); }
TEST_F(StationsOnOneServerCompany, ANewVendorWhoseNumberAnotherStationTakes) { aNewVendorWhoseNumberAnotherStationTakes(); }
TEST_F(StationsOnOneServerCompany, OneUserAtTwoWorkstations) { oneUserAtTwoWorkstations(); }
TEST_F(StationsOnOneServerCompany, APostingKilledOnAnotherMachine) { aPostingKilledOnAnotherMachine(); }
TEST_F(StationsOnOneServerCompany, ACheckRunKilledAtThePaperPrompt) { aCheckRunKilledAtThePaperPrompt(); }

// The key sequence: a station that opens and closes the company while another has it open leaves
// the other's locks and log as they were; what the other saves afterwards is seen by every reader.
TEST_F(StationsOnOneCompany, AStationOpeningAndClosingLeavesTheOthersLocksAndLog) { aStationOpeningAndClosingLeavesTheOthersLocksAndLog(); }

// The sqlite3 program reading the file while a station has it open (a look in a terminal, a backup).
TEST_F(StationsOnOneCompany, AReaderInATerminalLeavesTheStationsLog) {
  auto a = start("a");
  const std::string seen = twk_test::commandOutput("sqlite3 '" + db() + "' 'SELECT count(*) FROM APVendor'", true);
  EXPECT_GT(std::atoi(seen.c_str()), 0) << seen;
  holdsItsLocks(*a, "sqlite3 read the file");
  EXPECT_EQ(a->ask("vendor Alpha Supply").rfind("ok", 0), 0u);
  EXPECT_EQ(vendorsNamed("Alpha Supply"), 1) << "A's save after the terminal's read is lost to readers";
  auto c = start("c");
  EXPECT_EQ(c->ask("vendor Charlie Supply").rfind("ok", 0), 0u);
  c->quit();
  a->quit();
  EXPECT_EQ(vendorsNamed("Alpha Supply"), 1);
  EXPECT_EQ(vendorsNamed("Charlie Supply"), 1);
  fileAndBooksSound("sqlite3 reading while A saved");
}

// A station killed right after its save, with another one having opened and closed meanwhile.
TEST_F(StationsOnOneCompany, AKilledStationKeepsWhatItSaved) {
  auto a = start("a");
  {
    auto b = start("b");
    b->quit();
  }
  EXPECT_EQ(a->ask("vendor Alpha Supply").rfind("ok", 0), 0u);
  a->kill();
  EXPECT_EQ(vendorsNamed("Alpha Supply"), 1) << "the killed station's save is lost";
  auto c = start("c");
  EXPECT_EQ(c->ask("vendor Charlie Supply").rfind("ok", 0), 0u);
  c->quit();
  EXPECT_EQ(vendorsNamed("Alpha Supply"), 1);
  fileAndBooksSound("A killed after its save");
}

// Two stations posting a batch each at the same moment: both post (the later waits for the
// earlier's write lock), in journals of their own, or the later says plainly that nothing was posted.
TEST_F(StationsOnOneCompany, TwoPostingsAtOnce) { twoPostingsAtOnce(); }

TEST_F(StationsOnOneCompany, APostingDuringACheckRun) { aPostingDuringACheckRun(); }
TEST_F(StationsOnOneCompany, APOBatchAndAPOSaveAtOnce) { aPOBatchAndAPOSaveAtOnce(); }

TEST_F(StationsOnOneCompany, ANewVendorWhoseNumberAnotherStationTakes) { aNewVendorWhoseNumberAnotherStationTakes(); }
TEST_F(StationsOnOneCompany, OneUserAtTwoWorkstations) { oneUserAtTwoWorkstations(); }
TEST_F(StationsOnOneCompany, APostingKilledOnAnotherMachine) { aPostingKilledOnAnotherMachine(); }
TEST_F(StationsOnOneCompany, ACheckRunKilledAtThePaperPrompt) { aCheckRunKilledAtThePaperPrompt(); }

// A station's settings files (TKSetup.ini, read by a check run; mail.conf, read and saved by Mail
// Settings), the company's posting alerts (NetNotify.ini, written by every posting) and a batch's
// mark of presence that are links to the company's database and its shared memory (or another name
// of the database) are not opened: the station keeps its
// locks, and what it saves after another station came and went is kept.
TEST_F(StationsOnOneCompany, SettingsFilesLinkedToTheCompanysFilesAreNotOpened) {
  const std::string settings = home("a") + "/config/twkap";
  fs::create_directories(settings);
  fs::create_symlink(db(), settings + "/TKSetup.ini");
  fs::create_symlink(db(), settings + "/mail.conf");
  fs::remove(folder_ + "/NetNotify.ini");   // the alerts the company has kept so far
  fs::create_symlink(db() + "-shm", folder_ + "/NetNotify.ini");
  const std::string vendor = std::to_string(firstVendor());
  auto a = start("a");
  const std::string mail = a->ask("mailsettings");
  EXPECT_EQ(mail.rfind("refused ", 0), 0u) << mail;
  EXPECT_NE(mail.find(", refused "), std::string::npos) << "the settings were written through the link: " << mail;
  holdsItsLocks(*a, "A opened Mail Settings (mail.conf read)");
  // the mark of a batch A takes, in the company's own folder, another name (a hard link) of the
  // database
  std::string mark = a->ask("batchmark 96");
  mark.erase(std::remove_if(mark.begin(), mark.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)) && ch != '-'; }),
             mark.end());
  const std::string markFile = folder_ + "/.sessions/" + mark + ".lock";
  fs::create_directories(folder_ + "/.sessions");
  fs::create_hard_link(db(), markFile);
  ASSERT_EQ(a->ask("enter 96 1 M " + vendor), "ok");
  ASSERT_EQ(a->ask("take 96"), "done");
  EXPECT_EQ(a->ask("tag 96"), "done");
  EXPECT_EQ(a->ask("tag 96"), "done");   // the tag taken off lets the batch's mark go
  holdsItsLocks(*a, "A took a batch and let it go (its mark another name of the database)");
  ASSERT_EQ(a->ask("enter 95 2 S " + vendor), "ok");
  EXPECT_EQ(a->ask("post 95").rfind("posted ", 0), 0u);
  holdsItsLocks(*a, "A posted (NetNotify.ini rewritten)");
  EXPECT_EQ(a->ask("checkrun S").rfind("posted ", 0), 0u);
  holdsItsLocks(*a, "A ran checks (TKSetup.ini read)");
  {
    auto b = start("b");
    b->quit();
  }
  EXPECT_TRUE(fs::exists(db() + "-wal")) << "the log was deleted while A has the company open";
  EXPECT_EQ(a->ask("vendor Alpha Linked").rfind("ok", 0), 0u);
  a->quit();
  EXPECT_EQ(vendorsNamed("Alpha Linked"), 1);
  EXPECT_TRUE(fs::is_symlink(settings + "/TKSetup.ini") && fs::is_symlink(settings + "/mail.conf") &&
              fs::is_symlink(folder_ + "/NetNotify.ini"));
  EXPECT_TRUE(fs::equivalent(markFile, db())) << "the batch's mark was made anew";
  fileAndBooksSound("settings files linked to the company's files");
}

// Two stations adding vendors and purchase orders at the same moment lose none of them.
TEST_F(StationsOnOneCompany, TwoStationsAddingVendorsAndOrdersAtOnce) { twoStationsAddingVendorsAndOrdersAtOnce(); }

// A backup is never put in place under a station that has the company open: its files would be
// renamed aside while it writes into them. Once the station has closed, the restore goes ahead.
TEST_F(StationsOnOneCompany, ARestoreWaitsUntilNoStationHasTheCompanyOpen) {
  fs::create_directories(folder_ + "/backups");
  const std::string backup = folder_ + "/backups/company-20261201-080000.db";
  auto a = start("a");
  const std::string made = twk_test::commandOutput("sqlite3 '" + db() + "' \".backup '" + backup + "'\"", true);
  ASSERT_TRUE(fs::exists(backup)) << made;
  ASSERT_EQ(a->ask("vendor Alpha Supply").rfind("ok", 0), 0u);
  try {
    host::restoreCompany(folder_, backup);
    ADD_FAILURE() << "a backup was put in place under a station that has the company open";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Another station has the company open"), std::string::npos) << e.what();
  }
  for (const auto& e : fs::directory_iterator(folder_))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path() << " was put aside";
  holdsItsLocks(*a, "a restore was refused");
  EXPECT_EQ(a->ask("vendor Alpha Second").rfind("ok", 0), 0u);
  a->quit();
  EXPECT_EQ(vendorsNamed("Alpha Second"), 1);
  host::restoreCompany(folder_, backup);   // nobody in the company now
  EXPECT_EQ(vendorsNamed("Alpha Supply"), 0) << "the backup, made before A's save, is in place";
  fileAndBooksSound("a restore once the station closed");
}

}  // namespace
