// "Check Printing" (CheckOptions): the checks of a run are chosen, printed, reprinted and handed
// to posting. While the window is open its user holds the company's posting lock, so no other
// station groups, prints or posts checks of the company at the same time.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/checks/check_build.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/posting_advice.h"
#include "twkap/checks/windows/check_dialogs.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/checks/run_lookups.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/posting/ach_file.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_services.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/shared/windows/fiscal_period_list.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "suite/posting_services.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/lien_waivers/windows/lien_windows.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/on_file.h"

namespace twkap::checks {

namespace {

using vendor_ui::greenBar;
using vendor_ui::shown;

std::string amountText(const rt::Decimal& d) { return rt::Picture("@n-15.2").format(d); }
std::string dateText(int32_t d) { return rt::Picture("@d2b").format(static_cast<long long>(d)); }
// An amount in a message in the suite's currency editor's form: "$1,250.00", and "-$44,150.00" below
// zero (the sign before the dollar sign), without the picture's blanks; wider than the editor's own
// picture, so that a run of a billion is named in full.
std::string currencyText(const rt::Decimal& d) {
  const bool below = d < rt::Decimal();
  const std::string t = rt::clip(rt::left(rt::Picture("@n$-21.2").format(below ? rt::Decimal() - d : d)));
  return below ? "-" + t : t;
}

class Messages : public PostingPrompts {
 public:
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
  }
  void tell(const std::string& text, const std::string& title) override { ui::message(text, title, ui::Icon::Information); }
  void beep() override { ui::beep(); }
};

struct Period {
  uint16_t number = 0;
  std::string description, label, status;
  int32_t start = 0, end = 0;
};
std::optional<Period> period(uint16_t n) {
  GLFiscalRecord f;
  if (!readPeriod(n, f)) return std::nullopt;
  return Period{n, rt::clip(f.Description.str()), rt::clip(f.Label.str()), f.Status.str(), f.StartDate, f.EndDate};
}

std::string includeJobInfoFile() { return rt::iniPath("\\Tarnwick.ini", IniPath.str()).string(); }

class CheckPrinting : public ModuleWindow<ui::WindowManager> {
 public:
  explicit CheckPrinting(PostingProtocol& lock) : ModuleWindow("Check Printing", "CheckOptions"), run_(CheckRun()), lock_(lock) {
    win.row();
    win.entry("?OFFSETDATE", "Post to the following date && fiscal period:", ui::use(offsetDate_, "@d2"));
    win.spin("?POSTINGFP", "", ui::use(postingFP_, "@n3"), 0, 999).width(30);
    win.button("?CALLLOOKUP:2", "...", "Select a fiscal period").width(14);
    win.string("?POSTINGFPDESC", shown([this] {
                 auto p = period(postingFP_);
                 if (!p) return std::string();
                 return p->description + (p->status == "L" ? " (LOCKED)" : p->status == "C" ? " (CLOSED)" : "");
               }));
    win.end();
    win.row();
    win.check("?SEPARATECHECKSBYJOB", "Print Separate Checks by Job", ui::use(byJob_, "@n1"));
    win.check("?SEPARATECHECKSBYSUB", "Print Subcontract Summary on Check Stub", ui::use(bySub_, "@n1"));
    win.check("?INCLUDEJOBINFO", "Print Job Number and Name for Job Invoices", ui::use(includeJobInfo_, "@n1"));
    win.end();
    win.row();
    win.entry("?ACCOUNTFIELD", "Checking Account", ui::use(account_, "@s12")).width(50);
    win.button("?CALLLOOKUP", "...", "Select a checking account").width(14);
    win.entry("?CHECKDATE", "Check Date", ui::use(checkDate_, "@d2")).width(50);
    win.button("?POPCALENDAR:2", "...", "Select a Date").width(14);
    win.entry("?FIRSTCHECK", "Number of First Check", ui::use(firstCheck_, "@n_15")).width(55);
    win.entry("?VOUCHERNUMBER", "Number of First Voucher", ui::use(voucherNumber_, "@n_11")).width(45);
    win.dropList("?PRINTHEIGHT", "Laser Print Height", ui::use(printHeight_, "@s7"))
        .items({"Highest", "Higher", "Normal", "Lower", "Lowest"});
    win.prompt("?ACCOUNTBALANCEPROMPT", "Current Balance");
    win.string("?ACCOUNTBALANCE", shown([this] { return amountText(balance_); }));
    win.end();
    win.row();
    win.check("?SELECTVENDOR", "Print for Selected Vendors", ui::use(selectVendor_, "@n1"));
    win.option("?LOC:VENDORSORT", "Sort by", ui::use(vendorSort_, "@n1"));
    win.radio("?LOC:VENDORSORT:1", "Vendor Name", "1");
    win.radio("?LOC:VENDORSORT:2", "Vendor ID", "2");
    win.end();
    win.end();
    win.row();
    win.group("?GROUP1", "Checks That Can Be Printed This Session");
    win.list("?LIST1");
    win.row();
    win.prompt("?TOTALPROMPT", "Total Amount for All Checks:");
    win.string("?TOTALCHECKAMOUNTS", shown([this] { return amountText(total(available_)); }));
    win.end();
    win.end();
    win.group("?USERGROUP", "User-Selected Checks");
    moveButtons(win);
    win.prompt("?LIST2PROMPT", "Vendors to Pay This Run");
    win.list("?LIST2");
    win.string("?TOTALCHECKAMOUNTS2", shown([this] { return amountText(total(run_.PayQueue)); }));
    win.end();
    win.end();
    win.row();
    win.string("?TOTALCHECKS", shown([this] { return "Checks to be Printed: " + std::to_string(counts().first); }));
    win.string("?HIGHESTNUMBER", shown([this] { return "Highest Check Number Needed: " + std::to_string(highestNumber()); }));
    win.string("?TOTALEFT", shown([this] { return "EFT Payments: " + std::to_string(counts().second); }));
    win.check("?INCLUDEEFTINCOUNT", "Include EFT in Count", ui::use(includeEft_, "@n1"));
    win.end();
    win.prompt("?HANDPROMPT", "Hand Payments that Will Be Processed During Check Run");
    win.list("?HANDCHECKLIST");
    win.buttons();
    win.button("?TRAINING", "Play training video");
    win.button("?OKBUTTON", "&Print Checks");
    win.button("?PREVIEW", "Preview");
    win.button("?ALIGNMENT", "Print &Alignment Check");
    win.button("?BACKUP", "Backup Data Files");
    win.button("?CANCELBUTTON", "&Cancel");
    win.button("?HELP", "&Help");
    win.end();

    // Without job cost the job column of the available checks has no heading.
    list1_ = makeList("?LIST1", buf1_, src1_, GENERIC ? "" : "Job ID");
    list2_ = makeList("?LIST2", buf2_, src2_, "Job ID");
    // A double-click or a drag moves a check to the other list.
    win["?LIST1"].alert(ui::MouseLeft2);
    win["?LIST2"].alert(ui::MouseLeft2);
    list1_->dragId("FromList1").dropIds({"FromList2"});
    list2_->dragId("FromList2").dropIds({"FromList1"});
    hands_ = std::make_unique<ui::Browse>(*this, win["?HANDCHECKLIST"], handSrc_);
    hands_->column("", "Vendor", shown([this] { return std::to_string(handBuf_.vendorId); }), 30, ui::Align::Right);
    hands_->column("", "Name", shown([this] { return handBuf_.vendorName; }), 100);
    hands_->column("", "Paid By", shown([this] {
                     const auto& n = handBuf_.checkNo;
                     return std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }) ? "Ck #" + n : n;
                   }),
                   60);
    // The amount without the picture's leading blanks, which would push its digits out of the column.
    hands_->column("", "Amount", shown([this] { return rt::clip(rt::left(amountText(handBuf_.amount))); }), 75, ui::Align::Right);
    hands_->column("", "Date", shown([this] { return dateText(handBuf_.paidDate); }), 55);
    hands_->column("", "Account", shown([this] { return handBuf_.account; }), 40);
    hands_->onPage(greenBar);

    onAccepted("?SEPARATECHECKSBYJOB", [this] { optionChanged("?SEPARATECHECKSBYJOB"); });
    onAccepted("?SEPARATECHECKSBYSUB", [this] { optionChanged("?SEPARATECHECKSBYSUB"); });
    onAccepted("?INCLUDEJOBINFO", [this] { win["?INCLUDEJOBINFO"].update(); });
    onAccepted("?ACCOUNTFIELD", [this] {
      win["?ACCOUNTFIELD"].update();
      loadAccount(true);
    });
    onAccepted("?PRINTHEIGHT", [this] { win["?PRINTHEIGHT"].update(); });
    onAccepted("?FIRSTCHECK", [this] { firstCheckChanged(); });
    onAccepted("?SELECTVENDOR", [this] {
      win["?SELECTVENDOR"].update();
      if (!selectVendor_) moveAll(run_.PayQueue, available_);
      showUserGroup();
    });
    onAccepted("?INCLUDEEFTINCOUNT", [this] {
      win["?INCLUDEEFTINCOUNT"].update();
      win.displayAll();
    });
    onAccepted("?LOC:VENDORSORT", [this] {
      win["?LOC:VENDORSORT"].update();
      handsByVendor_ = true;
      refresh();
    });
    onAccepted("?POSTINGFP", [this] {
      win["?POSTINGFP"].update();
      win.displayAll();
    });
    onNewSelection("?POSTINGFP", [this] {
      win["?POSTINGFP"].update();
      win.displayAll();
    });
    onAccepted("?CALLLOOKUP:2", [this] { lookupPeriod(); });
    onAccepted("?CALLLOOKUP", [this] { lookupAccount(); });
    win["?POSTINGFP"].alert(ui::F2Key);
    win["?ACCOUNTFIELD"].alert(ui::F2Key);
    onAccepted("?TRAINING", [] { playTraining("APChecks"); });
    onAccepted("?POPCALENDAR:2", [this] {
      if (const int d = ui::calendar(checkDate_, "Select a Date")) checkDate_ = d;
      win.displayAll();
    });
    onAccepted("?ADD", [this] { moveOne(*list1_, buf1_, available_, run_.PayQueue); });
    onAccepted("?DELETE", [this] { moveOne(*list2_, buf2_, run_.PayQueue, available_); });
    onAccepted("?ADDALL", [this] { moveAll(available_, run_.PayQueue); });
    onAccepted("?DELETEALL", [this] { moveAll(run_.PayQueue, available_); });
    onAccepted("?OKBUTTON", [this] { printChecks(false); });
    onAccepted("?PREVIEW", [this] { printChecks(true); });
    onAccepted("?ALIGNMENT", [this] { alignment(); });
    onAccepted("?BACKUP", [] { backUpOnDemand(); });
    cancelButton("?CANCELBUTTON", ui::RequestCancelled);
  }

  ui::Level Init() override {
    ui::Level l = ModuleWindow::Init();
    const SystemsRecord sys = readCompanySettings();
    run_.resetQueues();
    run_.RunFolder.clear();
    offsetDate_ = checkDate_ = rt::today();
    currentFP_ = uint16_t(cents(sys.CurrentFP) / 100);
    // without a current period: the period of the check date, else the first on file, so that the
    // number shown and its description are one period's
    postingFP_ = currentFP_ ? currentFP_ : uint16_t(periodOfDate(offsetDate_));
    if (!postingFP_) postingFP_ = uint16_t(fiscalPeriodBounds().first);
    account_ = rt::clip(sys.DefaultCheckingAccount.str());
    bySub_ = sys.SubSummaryDefault != 0;   // the company's default for the subcontract summary
    byJob_ = false;
    selectVendor_ = false;
    // The job options belong to job cost; without it the stub's job text keeps its last setting.
    for (const char* eq : {"?SEPARATECHECKSBYJOB", "?SEPARATECHECKSBYSUB", "?INCLUDEJOBINFO"}) win[eq].hide(GENERIC != 0);
    if (!GENERIC) includeJobInfo_ = rt::getIni(includeJobInfoFile(), "Kelvro Tarnwick", "IncludeJobInfoOnCheckStubs", "1") != "0";
    seeBalance_ = maySeeBalance();
    for (const char* eq : {"?ACCOUNTBALANCE", "?ACCOUNTBALANCEPROMPT"}) win[eq].hide(!seeBalance_);
    tellStoppedRun();
    loadAccount();
    regroup();
    showUserGroup();
    win["?POSTINGFP"].range(fiscalPeriodBounds().first, 999);
    // Posting advice: a refused clearance closes the window at once.
    if (!adviseOthers([](const std::string& t) { ui::message(t, "Check Printing", ui::Icon::Exclamation); })) post(ui::Event::CloseWindow);
    return l;
  }

  ui::Level TakeEvent() override {
    if (event() == ui::Event::AlertKey && keyCode() == ui::F2Key) {
      if (field("?POSTINGFP")) lookupPeriod();
      if (field("?ACCOUNTFIELD")) lookupAccount();
      return ui::Level::Notify;
    }
    if (event() == ui::Event::AlertKey && keyCode() == ui::MouseLeft2) {
      if (field("?LIST1")) moveOne(*list1_, buf1_, available_, run_.PayQueue);
      if (field("?LIST2")) moveOne(*list2_, buf2_, run_.PayQueue, available_);
      return ui::Level::Notify;
    }
    if (event() == ui::Event::Dropped) {
      if (field("?LIST2") && dropped() == "FromList1" && list1_->selectRow(list1_->dragRow()))
        moveOne(*list1_, buf1_, available_, run_.PayQueue);
      if (field("?LIST1") && dropped() == "FromList2" && list2_->selectRow(list2_->dragRow()))
        moveOne(*list2_, buf2_, run_.PayQueue, available_);
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeEvent();
  }

  ui::Level Kill() override {
    releaseMarks();
    storePrintHeight();
    // kept only where it is shown: a company without job cost leaves the user's choice alone
    if (!GENERIC) rt::putIni(includeJobInfoFile(), "Kelvro Tarnwick", "IncludeJobInfoOnCheckStubs", includeJobInfo_ ? "1" : "0");
    endAdvice([](const std::string& t) { ui::message(t, "Check Printing", ui::Icon::Exclamation); });
    lock_.end();
    return ModuleWindow::Kill();
  }

 private:
  std::unique_ptr<ui::Browse> makeList(const char* eq, PayEntry& buf, ui::VectorSource<PayEntry>& src, const char* jobHeading) {
    auto b = std::make_unique<ui::Browse>(*this, win[eq], src);
    b->column("", "Vendor", shown([&buf] { return std::to_string(buf.vendorId); }), 30, ui::Align::Right);
    b->column("", "Name", shown([&buf] { return buf.vendorName; }), 100);
    b->column("", jobHeading, shown([&buf] { return buf.jobId; }), 35);
    b->column("", "Co-Payee", shown([&buf] { return buf.coPayeeName; }), 60);
    b->column("", "EFT", shown([] { return std::string(); }), 20);
    b->column("", "Amount", shown([&buf] { return amountText(buf.amount); }), 50, ui::Align::Right);
    // The check or EFT picture of each row.
    b->icons({"~Checkoff.ico", "~eft.ico"});
    b->onRow([&buf](ui::Row& row) { row.cells[4].icon = buf.eft ? 2 : 1; });
    b->onPage(greenBar);
    return b;
  }
  static rt::Decimal total(const std::vector<PayEntry>& q) {
    long long c = 0;
    for (const auto& e : q) c += cents(e.amount);
    return rt::Decimal::fromScaled(c, 2);
  }
  const std::vector<PayEntry>& inUse() const { return selectVendor_ ? run_.PayQueue : available_; }
  std::pair<int, int> counts() const {
    int checks = 0, eft = 0;
    for (const auto& e : inUse()) (e.eft ? eft : checks)++;
    return {checks, eft};
  }
  int64_t highestNumber() const {
    auto [checks, eft] = counts();
    int64_t n = checks + (includeEft_ ? eft : 0);
    return n ? firstCheck_ + n - 1 : firstCheck_;
  }
  void sortLists() {
    auto byName = [this](const PayEntry& a, const PayEntry& b) {
      if (a.eft != b.eft) return a.eft < b.eft;
      if (vendorSort_ == 2) {
        if (a.vendorId != b.vendorId) return a.vendorId < b.vendorId;
      } else if (rt::upper(a.vendorName) != rt::upper(b.vendorName)) {
        return rt::upper(a.vendorName) < rt::upper(b.vendorName);
      }
      if (a.jobId != b.jobId) return a.jobId < b.jobId;
      return a.coPayee < b.coPayee;
    };
    std::stable_sort(available_.begin(), available_.end(), byName);
    std::stable_sort(run_.PayQueue.begin(), run_.PayQueue.end(), byName);
    // the hand payments by their check numbers as loaded, by the vendor order once "Sort by" is chosen
    std::stable_sort(handRows_.begin(), handRows_.end(), [this](const HandPayment& a, const HandPayment& b) {
      if (!handsByVendor_) return a.checkNo < b.checkNo;
      if (vendorSort_ == 2) return a.vendorId < b.vendorId;
      return rt::upper(a.vendorName) < rt::upper(b.vendorName);
    });
  }
  void refresh() {
    sortLists();
    src1_.reset();
    src2_.reset();
    list1_->resetFromStart();
    list2_->resetFromStart();
    handSrc_.reset();
    hands_->resetFromStart();
    const bool anyHands = !handRows_.empty();
    win["?HANDCHECKLIST"].hide(!anyHands);
    win["?HANDPROMPT"].hide(!anyHands);
    const bool none = available_.empty() && run_.PayQueue.empty();
    win["?OKBUTTON"].text(none ? "&Post Hand Payments" : anyHands ? "&Print Checks / Post Hand Payments" : "&Print Checks");
    for (const char* eq : {"?SEPARATECHECKSBYJOB", "?SEPARATECHECKSBYSUB", "?ACCOUNTFIELD", "?CHECKDATE", "?FIRSTCHECK", "?VOUCHERNUMBER",
                           "?SELECTVENDOR"})
      win[eq].disable(none);
    win["?SEPARATECHECKSBYSUB"].disable(none || run_.CheckFormat == "Custom");
    win.displayAll();
  }
  void showUserGroup() {
    win["?USERGROUP"].hide(!selectVendor_);
    refresh();
  }
  void regroup() {
    win.busy(true);
    Grouping g = groupPaymentsIntoChecks({byJob_, bySub_, vendorSort_});
    win.busy(false);
    for (const auto& p : g.problems) ui::message(p, "Check Printing", ui::Icon::Exclamation);
    available_ = std::move(g.available);
    negative_ = std::move(g.negative);
    run_.PayQueue.clear();
    handRows_ = handPayments();
    handsByVendor_ = false;
    refresh();
  }
  void optionChanged(const char* eq) {
    win[eq].update();
    regroup();
  }
  // The current user's right to see the checking account's balance.
  static bool maySeeBalance() { return maySeeCheckingBalance(UserID.str()); }
  // The account's balance in the latest fiscal period; an account without a balance record there
  // shows 0.00.
  void loadBalance() {
    balance_ = seeBalance_ ? latestAccountBalance(account_) : rt::Decimal();
  }
  void lookupPeriod() {
    if (const int chosen = BROWSEGLFISCAL()) postingFP_ = uint16_t(chosen);
    win.displayAll();
  }
  void lookupAccount() {
    GLM.clear();
    GLM.Account = account_;
    // The whole chart of accounts; the caller's filter comes back afterwards.
    const std::string callers = ReportFilter.str();
    ReportFilter = "";
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    ReportFilter = callers;
    if (ui::GlobalResponse == ui::RequestCompleted) {
      account_ = rt::clip(GLM.Account.str());
      loadAccount();
    }
    win.displayAll();
  }
  // "Overdraft Warning": the checks of the run against the balance shown; false stops the run.
  bool overdraftAccepted() {
    if (!seeBalance_) return true;
    const rt::Decimal runTotal = total(selectVendor_ ? run_.PayQueue : available_);
    if (cents(runTotal) <= cents(balance_)) return true;
    return ui::message("You have selected to print checks totaling " + currencyText(runTotal) +
                           ";|however, your account balance is only " + currencyText(balance_) +
                           ".|Do you wish to continue with the check run?",
                       "Overdraft Warning", ui::Icon::Question, "&Yes|&No", 1) == 1;
  }
  void loadAccount(bool lookup = false) {
    if (lookup && !account_.empty() && !accountOnFile(account_)) {
      // An account not on file opens the account list, placed on what was typed; a cancelled choice
      // keeps the focus here.
      placeAccount(GLM, account_);
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        win["?ACCOUNTFIELD"].focus();
        return;
      }
      account_ = rt::clip(GLM.Account.str());
    }
    // an account that fits the account field
    if (!account_.empty() && decltype(GLMasterRecord::Account)(account_).str() == account_) {
      // the account's next numbers, stepping over those a payment of the account already carries
      firstCheck_ = nextFreeCheckNumber(account_);
      voucherNumber_ = nextFreeVoucherNumber(account_);
    }
    loadBalance();
    chooseCheckFormat(run_, account_);
    showPrintHeight();
    refresh();
  }
  // "Laser Print Height" belongs to the laser stocks.
  static bool laserFormat(const std::string& f) {
    const std::string four = f.substr(0, 4);
    return four == "9039" || four == "9085" || four == "9099" || four == "9209" || four == "Magn";
  }
  static const std::vector<std::string>& heights() {
    static const std::vector<std::string> words = {"Normal", "Higher", "Lower", "Highest", "Lowest"};   // by stored code
    return words;
  }
  void showPrintHeight() {
    const bool laser = laserFormat(run_.CheckFormat);
    win["?PRINTHEIGHT"].hide(!laser);
    if (laser) {
      const uint8_t code = readCompanySettings().LaserPrintHeight;
      if (code < heights().size()) printHeight_ = heights()[code];
      printHeightRead_ = code;
    }
  }
  // The height is stored when a run starts and when the window closes, only when the user changed
  // it; false when it was refused (the run does not start).
  bool storePrintHeight() {
    if (!laserFormat(run_.CheckFormat)) return true;
    auto it = std::find(heights().begin(), heights().end(), printHeight_);
    if (it == heights().end()) return true;
    const uint8_t code = uint8_t(it - heights().begin());
    if (const std::string problem = storeLaserPrintHeight(code, printHeightRead_); !problem.empty()) {
      ui::message(problem, "Check Printing", ui::Icon::Exclamation);
      return false;
    }
    printHeightRead_ = code;
    return true;
  }
  void firstCheckChanged() {
    win["?FIRSTCHECK"].update();
    if (checkNumberPosted(account_, firstCheck_)) {
      if (ui::message("Check Number " + std::to_string(firstCheck_) + " for account " + account_ +
                          " has already been posted.  Are you sure you want to use this check number?",
                      "Duplicate Check Number Warning", ui::Icon::Exclamation, "&Yes|&No", 2) != 1) {
        firstCheck_ = 0;
        win["?FIRSTCHECK"].focus();
      }
    }
    win.displayAll();
  }
  void moveOne(ui::Browse& list, PayEntry& buf, std::vector<PayEntry>& from, std::vector<PayEntry>& to) {
    if (selectVendor_ && list.fetchSelected() && moveCheck(from, to, buf)) refresh();
  }
  void moveAll(std::vector<PayEntry>& from, std::vector<PayEntry>& to) {
    moveChecks(from, to);
    refresh();
  }
  // The payments of checks still listed go back to mark 0.
  void releaseMarks() {
    std::vector<PayEntry> listed = available_;
    listed.insert(listed.end(), run_.PayQueue.begin(), run_.PayQueue.end());
    if (!releaseChecks(listed)) ui::message(db::errorText() + " Saving APInvPmt", "Check Printing", ui::Icon::Exclamation);
    available_.clear();
    run_.PayQueue.clear();
  }
  void updateAll() {
    for (const char* eq : {"?OFFSETDATE", "?POSTINGFP", "?ACCOUNTFIELD", "?CHECKDATE", "?FIRSTCHECK", "?VOUCHERNUMBER"}) win[eq].update();
  }
  bool stop(const std::string& text, const std::string& title, const char* focus = nullptr) {
    ui::message(text, title, ui::Icon::Exclamation);
    if (focus) win[focus].focus();
    return false;
  }
  bool validate(bool preview) {
    const bool checks = selectVendor_ ? !run_.PayQueue.empty() : !available_.empty();
    if (!checks && handRows_.empty())
      return stop("No vendors have been selected for check printing.", "No Vendors Selected");
    if (!postingFP_) {
      win["?POSTINGFP"].focus();
      return false;
    }
    const std::string missing = rt::clip(readCompanySettings().MissingAccountsAccount.str());
    if (!missing.empty()) {
      if (!accountOnFile(missing)) {
        ui::message("The ''Missing Accounts'' account specified in your accounting setup screen is not a valid General Ledger "
                    "account.  This check run cannot proceed until the situation is remedied.");
        return false;
      }
    }
    // What the checks need is known before they print: a first number above zero, a routing number
    // that passes its check digit, and for transfers the company's ACH originator.
    const auto [paperCount, eftCount] = counts();
    if (checks && paperCount && firstCheck_ <= 0)
      return stop("The Number of First Check must be a check number above zero.", "Invalid Check Number", "?FIRSTCHECK");
    if (checks) {
      const std::string routing = rt::clip(readBankDetails(account_).routing);
      if (!routing.empty() && !validBankRouting(routing, canadianTaxes()))
        return stop((canadianTaxes() ? "The routing number " + routing + " of checking account " + account_ +
                                           " is not a Canadian bank's institution and transit (0IIITTTTT)."
                                     : "The ABA Routing Number " + routing + " of checking account " + account_ +
                                           " fails its check digit.") +
                        "|Correct it through Setup, Checking Accounts before printing checks.",
                    "Invalid Routing Number", "?ACCOUNTFIELD");
    }
    if (eftCount) {
      if (!bankSetUpForEft(account_)) {
        // The bank's details are kept in Setup, "Checking Accounts" (the check setup of the account).
        ui::message("Account " + account_ + " has not been set up for|Electronic Funds Transfer (EFT).|Complete the EFT setup through "
                    "Setup, Checking|Accounts (Bank Line 1, ABA Routing Number and|Bank Account Number) before proceeding.",
                    "Incomplete Checking Account Setup", ui::Icon::Information);
        return false;
      }
      // the bank file's own rule for the account it is sent from, asked before anything prints
      if (const std::string refused = achTransfersRefusal(account_); !refused.empty())
        return stop(refused, "EFT Payments Cannot Be Sent", "?ACCOUNTFIELD");
    }
    // The bank file names the company as its originator: without its ACH company id none can be made
    // (the origin's routing number and name default to the bank's and the company's).
    if (eftCount && rt::clip(readCompanySettings().ACHCompanyID.str()).empty())
      return stop("The company's ACH originator is not set up: its ACH Company ID is blank, so no bank file can be made for the "
                  "EFT payments.|Set the ACH Company ID (with the origin's routing number and name) through Company, Company "
                  "Settings, Banking tab, before printing.",
                  "Incomplete ACH Setup");
    // a transfer the bank file cannot hold (or a vendor without bank details) stops the run before
    // anything is asked of the paper
    if (eftCount)
      if (const std::string why = transfersProblem(inUse(), account_); !why.empty())
        return stop(why + "|Nothing is printed until this is put right.", "Check Printing");
    // The run's numbers must all be free: a number a payment of the account already carries would
    // only be refused when the run is posted, after its forms were printed.
    if (checks && firstCheck_ > 0)
      for (int64_t n = firstCheck_; n <= highestNumber(); ++n) {
        std::string holder = numberTakenBy(account_, std::to_string(n));
        if (holder.empty()) holder = numberTakenBy(account_, "EFT" + std::to_string(n));
        if (!holder.empty())
          return stop("Check number " + std::to_string(n) + " of account " + account_ + " is already used by " + holder +
                          ".|Enter a Number of First Check from which this run's numbers are free.",
                      "Check Number Already Used", "?FIRSTCHECK");
      }
    auto p = period(postingFP_);
    if (!p) return stop("The selected fiscal period is invalid.  Please Select Another", "Invalid Fiscal Period", "?POSTINGFP");
    // A preview posts nothing, but the run it shows must be one that could be posted.
    if (p->status != "O")
      return stop("The selected fiscal period is not open to new transactions.  Please Select Another", "Fiscal Period Closed",
                  "?POSTINGFP");
    if (preview) return true;
    // What the run's payments would post without a ledger account is said before anything prints.
    {
      PostingRequest request;
      request.type = PostCheckRun;
      request.checkingAccount = account_;
      for (const auto& c : selectVendor_ ? run_.PayQueue : available_)
        request.tagged.insert(request.tagged.end(), c.paymentIds.begin(), c.paymentIds.end());
      for (const auto& h : handRows_) request.tagged.push_back(h.paymentId);
      Messages prompts;
      if (!entriesWithoutAccountsAccepted(prompts, entriesWithoutAccountsOf(request), true)) return false;
    }
    // a company with no current period yet is asked too: the period chosen may become its first
    if (postingFP_ > currentFP_) {
      ui::beep();
      if (ui::message("  A future Fiscal Period (" + std::to_string(postingFP_) + " - " + p->label + ") was selected.|  Would you "
                      "like to set the Current Fiscal Period to|  this new Fiscal Period?",
                      "Future Fiscal Period", ui::Icon::Question, "&Yes|&No", 1) == 1) {
        if (const std::string problem = setCurrentFiscalPeriod(postingFP_, p->label); !problem.empty())
          ui::message(problem, "Check Printing", ui::Icon::Exclamation);
        else
          currentFP_ = postingFP_;
      }
    }
    if (checks && (checkDate_ < p->start || checkDate_ > p->end)) {
      if (ui::message("The selected check date does not fall within the |selected fiscal period.  Are you sure you wish to|proceed?",
                      "Date - Fiscal Period Mismatch", ui::Icon::Question, "&Yes|&No", 2) != 1)
        return false;
    } else {
      for (const auto& h : handRows_)
        if (h.paidDate < p->start || h.paidDate > p->end) {
          if (ui::message("The payment date of one or more hand payments|does not fall within the selected fiscal period.|Are you "
                          "sure you wish to proceed?",
                          "Date - Fiscal Period Mismatch", ui::Icon::Question, "&Yes|&No", 2) != 1)
            return false;
          break;
        }
    }
    return true;
  }
  void tellNegative() {
    if (negative_.empty()) return;
    std::string text = "Some invoices which were selected for payment will not be paid during this check run.  This is because the total "
                       "amount of the check would turn out to be less than zero.  Below is a list of the vendors that will be skipped.|";
    for (const auto& n : negative_) text += "|          " + rt::clip(n.vendor) + " - " + currencyText(n.amount);
    if (text.size() > 500) text.resize(500);
    ui::message(text, "Negative Payments Found", ui::Icon::Information);
  }
  // A run not posted after its checks reached paper: their numbers are spent, kept as spoiled so
  // that the next run starts past them; then back to the lists.
  void spoilOrCancel(std::vector<PayEntry>& good, bool onPaper) {
    std::vector<PayEntry> spent = good;
    spent.insert(spent.end(), run_.PayQueue.begin(), run_.PayQueue.end());
    std::erase_if(spent, [](const PayEntry& e) { return e.checkNo.empty(); });
    if (onPaper && !spent.empty()) {
      sortByCheckNumber(spent);
      std::string numbers;
      for (const auto& e : spent) numbers += (numbers.empty() ? "" : ", ") + checkText(e);
      if (const std::string problem = keepSpoiledChecks(run_, spent); !problem.empty())
        ui::message("The printed checks " + numbers + " could not be recorded as spoiled: " + problem +
                        "|Start the next run past these numbers.",
                    "Check Printing", ui::Icon::Exclamation);
      else
        ui::message("Nothing was posted. The checks printed in this run (" + numbers +
                        ") are recorded as spoiled: destroy them; the next run starts past their numbers.",
                    "Spoiled Checks", ui::Icon::Information);
    } else if (const std::string problem = withdrawRunNumbers(run_); !problem.empty()) {
      // nothing reached paper: the numbers recorded before printing are free again
      ui::message("The check numbers recorded for this run could not be released: " + problem +
                      "|They stay recorded as spoiled checks.",
                  "Check Printing", ui::Icon::Exclamation);
    }
    cancelRun();
  }
  // The checks of a run that ended at another time (its process killed after its checks reached
  // paper) are spoiled: the user hears which, once, when the next run opens.
  void tellStoppedRun() {
    const StoppedRunChecks left = keepStoppedRunChecks();
    if (!left.problem.empty()) {
      ui::message("The checks of a check run that stopped before it was posted could not be recorded as spoiled: " + left.problem,
                  "Check Printing", ui::Icon::Exclamation);
      return;
    }
    if (left.numbers.empty()) return;
    std::string numbers;
    for (const auto& n : left.numbers) numbers += (numbers.empty() ? "" : ", ") + n;
    ui::message("A check run stopped after its checks were printed, before it was posted or cancelled. Nothing of it was "
                "posted. Its checks (" + numbers + ") are recorded as spoiled: destroy them; this run starts past their numbers.",
                "Spoiled Checks", ui::Icon::Information);
  }
  // Back to the lists as the file holds them; the run's files go.
  void cancelRun() {
    deleteRunFiles(run_);
    run_.forgetRecords();
    run_.ContinuationQueue.clear();
    run_.ContinuationPageQueue.clear();
    regroup();
    loadAccount();
  }
  Output output(bool preview) const { return preview || PreviewChecks ? Output::Preview : Output::Printer; }
  bool told(const DispatchResult& r) {
    if (r.completed) return true;
    if (!r.problem.empty()) ui::message(r.problem, "Check Printing", ui::Icon::Exclamation);
    return false;
  }
  // A run that did not print says why; its checks stay pending and listed for the next try. One
  // whose checks reached paper before it failed says only why: they are spoiled next.
  bool toldRun(const DispatchResult& r, bool spent) {
    if (r.completed) return true;
    if (!r.problem.empty())
      ui::message(spent ? r.problem : r.problem + "||Nothing was recorded or posted: the checks are still waiting to be printed.",
                  "Check Printing", ui::Icon::Exclamation);
    return false;
  }

  void printChecks(bool preview) {
    updateAll();
    // A run that could not be posted is never printed.
    if (!preview && !lock_.checkRight()) return;
    if (!validate(preview)) return;
    tellNegative();
    if (!storePrintHeight()) return;
    SelectedFiscalPeriod = postingFP_;
    if (auto p = period(postingFP_)) SelectedFPLabel = p->label;
    if (!preview && !overdraftAccepted()) return;
    if (!preview) {
      adviseRunStarted([](const std::string& t) { ui::message(t, "Check Printing", ui::Icon::Exclamation); });
      // A company whose ledgers disagree prints no checks.
      CloseAll = 0;
      suite::twkmisc::DATAINTEGRITYPROGRESS();
      if (CloseAll == 9) {
        CloseAll = 0;
        return;
      }
    }
    run_.CheckingAccount = account_;
    run_.CheckDate = checkDate_;
    run_.FirstCheck = firstCheck_;
    run_.VoucherNumber = voucherNumber_;
    run_.IncludeJobInfo = includeJobInfo_;
    run_.SeparateChecksBySub = bySub_;
    run_.SeparateChecksByJob = byJob_;
    run_.CheckOrder = vendorSort_ == 1 ? "A" : "N";
    // A preview is drawn on plain paper, voided, and cannot be printed: it asks for no check stock.
    struct PreviewScope {
      CheckRunState& run;
      ~PreviewScope() { run.Preview = false; }
    } previewScope{run_};
    run_.Preview = preview;
    run_.forgetRecords();
    run_.ContinuationQueue.clear();
    run_.ContinuationPageQueue.clear();
    deleteRunFiles(run_);
    std::vector<PayEntry> good;
    // The list behind the paper prompts keeps showing the run's checks until they are posted.
    if (!selectVendor_) run_.PayQueue = available_;
    // Checks left out of a selected run keep their marks until the window closes.
    bool onPaper = false;   // some check reached a printer or a file: its number is spent
    if (!run_.PayQueue.empty()) {
      run_.AlignmentCheck = false;
      run_.PaperMode = 'C';
      // A run of transfers only prints no checks: its vouchers' paper is asked for by their own dialog.
      const bool paperChecks = std::any_of(run_.PayQueue.begin(), run_.PayQueue.end(), [](const PayEntry& e) { return e.eft != 3; });
      if (!preview && paperChecks && !SwapPaperWindow(run_)) return cancelRun();
      for (;;) {
        DispatchResult r = PRINTAPCHECKS(run_, BuildMode::CheckRun, 0, output(preview), standardDialogs());
        // a pass that failed after its pages, or an earlier pass's, went out leaves those checks spent
        const bool spent = onPaper || (!preview && r.onPaper);
        if (!toldRun(r, spent)) return spoilOrCancel(good, spent);
        win.displayAll();
        if (preview) break;
        std::vector<PayEntry> justPrinted = run_.PayQueue;
        if (!r.notPrinted) onPaper = true;
        // Checks only shown in the previewer reached no printer: the user says what became of them.
        if (r.notPrinted)
          ui::message("The checks were shown but not sent to a printer or a file.", "Check Printing", ui::Icon::Exclamation);
        else if (readCompanySettings().ConfirmPrinting != 1)
          break;
        if (ui::message("Did all checks print properly?", "Check Printing", ui::Icon::Question, "&Yes|&No", r.notPrinted ? 2 : 1) == 1) {
          onPaper = true;
          break;
        }
        ReprintChoice c = APCheckReprintWindow(run_, good);
        if (c == ReprintChoice::UndoCheckRun) {
          run_.PayQueue = justPrinted;
          return spoilOrCancel(good, onPaper);
        }
        if (c == ReprintChoice::ContinueWithoutReprinting) {
          onPaper = true;
          break;
        }
        // Checks that print again take their numbers anew; their continuation lines are queued
        // again under the new numbers, the good checks keep theirs.
        dropContinuation(run_, run_.PayQueue);
      }
      run_.PaperMode = 'P';
      const bool checkStock = paperChecks || run_.VoucherPaper == "Check";
      if (!preview && checkStock && !SwapPaperWindow(run_)) return spoilOrCancel(good, onPaper);
      if (!run_.ContinuationQueue.empty()) printContinuationSheet(preview);
    }
    if (preview) {
      // A preview shows the checks; it records and posts nothing.
      ui::message("The checks were previewed; nothing was printed, recorded or posted.", "Preview", ui::Icon::Information);
      return cancelRun();
    }
    std::vector<PayEntry> printed = good;
    printed.insert(printed.end(), run_.PayQueue.begin(), run_.PayQueue.end());
    lock_.backup();
    win.busy(true);
    RunCompletion done = completeCheckRun(run_, printed, false);
    win.busy(false);
    if (!done.posted) {
      ui::message(done.problem, "Posting Not Done", ui::Icon::Exclamation);
      run_.PayQueue = printed;
      good.clear();
      return spoilOrCancel(good, true);
    }
    run_.PayQueue.clear();
    if (!selectVendor_) available_.clear();   // posted; a selected run's others wait for the window to close
    // The files named to the user stay, in a folder no later run removes.
    if (done.afterProblems.empty()) deleteRunFiles(run_);
    else keepRunFiles(run_, done.journalNo, done.afterProblems);
    for (const auto& p : done.afterProblems) ui::message(p, "Storing Check Images ...", ui::Icon::Exclamation);
    ui::message((printed.empty() ? "The hand payments were posted in journal " + std::to_string(done.journalNo) + "."
                                 : std::to_string(printed.size()) + " check(s) posted in journal " + std::to_string(done.journalNo) + ".") +
                    (done.achFile.empty() ? std::string() : "|The bank file of the electronic payments is " + done.achFile + ".") +
                    "|" + postedText(PostCheckRun, lastPosting()),
                "Check Printing", ui::Icon::Information);
    if (done.lienWaiverVendors &&
        ui::message("Do you wish to print lien waivers at this time?", "Print Lien Waivers", ui::Icon::Question, "&Yes|&No", 1) == 1)
    {
      GlobalReportLimit = 0;
      LimitLienWaivers();
    }
    // Checks left out of a selected run go back to pending when the window closes.
    close(ui::RequestCompleted);
  }

  // The stub continuation sheet of the run's checks. One that did not reach a printer or a file (only
  // shown, cancelled or failed) is said before the run goes on, and may be printed again.
  void printContinuationSheet(bool preview) {
    for (;;) {
      const DispatchResult r = printContinuation(run_, output(preview));
      if (preview || (r.completed && !r.notPrinted)) return;
      const std::string what = !r.problem.empty() ? "The stub continuation sheet was not printed: " + r.problem
                               : r.cancelled     ? std::string("The stub continuation sheet was cancelled.")
                                                 : std::string("The stub continuation sheet was shown but not sent to a printer or a file.");
      if (ui::message(what + "|Its lines are not on the checks' stubs.||Print the continuation sheet again?", "Stub Continuation",
                      ui::Icon::Question, "&Yes|&No", 1) != 1)
        return;
    }
  }

  void alignment() {
    updateAll();
    if (!storePrintHeight()) return;
    run_.CheckingAccount = account_;
    run_.CheckDate = checkDate_;
    told(PRINTALIGNMENTAPCHECK(run_, output(false), standardDialogs()));
    if (ui::message("Do you wish to increase the Next Available Check Number by 1?", "Increase Check Number?", ui::Icon::Question,
                    "&Yes|&No", 2) == 1)
      // the sample took the form of the first check: the run starts on the next number no other
      // check of the account holds (a ledger group's check, a hand check, a posted check)
      firstCheck_ = account_.empty() ? firstCheck_ + 1 : firstFreeNumber(account_, firstCheck_ + 1);
    win.displayAll();
  }

  CheckRunState& run_;
  PostingProtocol& lock_;
  std::vector<PayEntry> available_;
  std::vector<NegativeCheck> negative_;
  std::vector<HandPayment> handRows_;
  PayEntry buf1_, buf2_;
  HandPayment handBuf_;
  ui::VectorSource<PayEntry> src1_{available_, buf1_}, src2_{run_.PayQueue, buf2_};
  ui::VectorSource<HandPayment> handSrc_{handRows_, handBuf_};
  std::unique_ptr<ui::Browse> list1_, list2_, hands_;
  int32_t offsetDate_ = 0, checkDate_ = 0;
  uint16_t postingFP_ = 0, currentFP_ = 0;
  bool byJob_ = false, bySub_ = false, includeJobInfo_ = true, selectVendor_ = false, includeEft_ = false;
  int vendorSort_ = 1;
  std::string account_, printHeight_ = "Normal";
  uint8_t printHeightRead_ = 0;   // the height's code on file when the window showed it
  int64_t firstCheck_ = 0, voucherNumber_ = 0;
  bool seeBalance_ = false;
  bool handsByVendor_ = false;   // the hand payments follow "Sort by" once it is chosen
  rt::Decimal balance_;
};

}  // namespace

void CheckOptions() {
  // One check run per program: a second window would share (and reset) the run's state.
  static std::atomic<bool> open{false};
  if (open.exchange(true)) {
    ui::message("The check printing window is already open.", "Check Printing", ui::Icon::Information);
    return;
  }
  struct Closed {
    std::atomic<bool>& flag;
    ~Closed() { flag = false; }
  } closed{open};
  // The company's posting lock for as long as the window is open: no other station groups,
  // prints or posts while this run is prepared.
  Messages prompts;
  PostingProtocol lock(PostOperation::CheckRun, prompts);
  if (!lock.begin()) return;
  CheckPrinting w(lock);
  w.Run();
  lock.end();
}

}  // namespace twkap::checks

// Exported by its own name, as other modules and scenarios call it.
using twkap::checks::CheckOptions;
TWKAP_EXPORT("&Checks", 10, "&Print Checks", CheckOptions);
