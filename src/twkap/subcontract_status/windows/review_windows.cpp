// The windows of subcontract review and repair: "Subcontract Status Review" and the review of one
// subcontract line, and the "Subcontract Invoice Utility".  The repair goes through the rules
// (status_rules.h), which list what it removes, keep a backup of it and check the user's right.
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/subcontract_status/windows/window_text.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace ss = subcontract_status;
using ::twkap::Cents;
using ss::shownAmount;
using vendor_ui::shown;

std::string clip(const std::string& s) { return rt::clip(s); }

// ---- the review form --------------------------------------------------------------------------------

class ReviewForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ReviewForm(int req) : ModuleWindow("Update the JCCost File", "UpdateAPSubRev") {
    request = req;
    line_ = JCC.rec();
    r_ = ss::reviewOf(line_);
    win.sheet("?Sheet");
    win.tab("?Tab:General", "General Information");
    win.group("?JobGroup", "Job and Subcontractor");
    shownRow("Job ID", r_.job, r_.jobName);
    shownRow("Cost Code", rt::format(std::string_view(r_.costCode), "@s9"), r_.costDescription);
    shownRow("Subcontractor", r_.vendor ? std::to_string(r_.vendor) : "", r_.vendorName);
    win.end();
    win.row();
    win.group("?BillingGroup", "Billing Summary");
    win.row("?HeadRow", " ");
    for (const char* h : {"Not Paid", "Scheduled", "Paid", "Total"})
      win.string(std::string("?Head:") + h, shown([h] { return std::string(h); })).width(kCell).right();
    win.end();
    grid("Gross Billings", {r_.gtUnpaid(), r_.gtScheduled(), r_.gtPaid(), r_.gtTotal()});
    grid("Retention", {r_.unpaidRetention, r_.scheduledRetention, r_.paidRetention, r_.totalRetention}, "@n-15.2");
    grid("Backcharges", {r_.backcharges, 0, 0, r_.backcharges}, "@n-15.2", true);
    rule("?BillingRule", 4);
    grid("Net Billings", {r_.unpaidNet, r_.scheduledNet, r_.paidNet, r_.totalNet});
    win.row("?RetBillingsApart", " ");   // the retention billings stand apart from the sums above
    win.end();
    grid("Ret. Billings", {r_.unpaidRet, r_.scheduledRet, r_.paidRet, r_.totalRet});
    win.end();
    win.group("?RetentionGroup", "Retention");
    amountField("Withheld", r_.withheldRet);
    amountField("Billed", r_.billedRet);
    amountField("Remaining", r_.remainingRet);
    win.end();
    win.end();
    win.row();
    win.group("?ContractGroup", "Contract");
    amountField("Original Contract", r_.original, "@n14.2");
    amountField("Change Orders", r_.changeOrders, "@n-15.2");
    rule("?ContractRule", 1);
    amountField("Current Contract", r_.current, "@n14.2");
    amountField("Pending COs", r_.pendingChangeOrders, "@n-15.2");
    win.end();
    win.group("?TotalsGroup", "Totals");
    amountField("Gross Amount Billed", r_.grossBilled);
    amountField("Remaining to be Billed", r_.grossRemaining());
    win.end();
    win.end();
    win.button("?ViewSub", "View Subcontract Information");
    win.end();
    win.tab("?Tab:Invoices", "Invoice Detail");
    win.list("?InvoiceList");
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { close(request == ui::ChangeRecord ? ui::RequestCompleted : ui::RequestCancelled); });
    onAccepted("?ViewSub", [this] { viewSubcontract(); });
    rows_ = r_.invoices;
    src_.numericField("LDQRecord", [](const ss::ReviewRow& r) { return double(r.record); })
        .order("LDQRecord")
        .identity([](const ss::ReviewRow& r) { return int64_t(r.record); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?InvoiceList"], src_);
    brw_->column("", "Record #", shown([this] { return std::to_string(cur_.record); }), 45, ui::Align::Right);
    brw_->column("", "Invoice #", shown([this] { return cur_.invoice; }), 80);
    brw_->column("", "Date", shown([this] { return clip(rt::format(static_cast<long long>(cur_.date), "@d01b")); }), 45);
    const auto col = [this](const char* h, Cents ss::ReviewRow::*m) {
      brw_->column("", h, shown([this, m] { return clip(shownAmount(cur_.*m, "@n-21.2")); }), 60, ui::Align::Right);
    };
    col("Gross Amount", &ss::ReviewRow::gross);
    col("Retention", &ss::ReviewRow::retention);
    col("Backcharge", &ss::ReviewRow::backcharge);
    col("Net Amount", &ss::ReviewRow::net);
    col("Payments", &ss::ReviewRow::payments);
    col("Ret Reconciled", &ss::ReviewRow::retentionReconciled);
    brw_->onPage([](std::vector<ui::Row>& rows) { ShadeRows(rows); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord || request == ui::DeleteRecord) {
      ui::message("This form does not allow records to be added or deleted.", "Update Not Allowed", ui::Icon::Exclamation);
      return ui::Level::Fatal;
    }
    const ui::Level l = ModuleWindow::Init();
    win.title(request == ui::ChangeRecord ? "Subcontract Review" : "View Record");
    return l;
  }

  const ss::Review& review() const { return r_; }

 private:
  static constexpr int kCell = 52;   // the grid's columns, in dialog units
  void shownRow(const char* caption, const std::string& id, const std::string& name) {
    win.row("", caption);
    win.string(std::string("?Id:") + caption, shown([id] { return id; }));
    win.string(std::string("?Name:") + caption, shown([name] { return name; }));
    win.end();
  }
  void grid(const char* caption, std::vector<Cents> v, const char* picture = "@n-14.2", bool onlyEnds = false) {
    win.row("", caption);
    const char* cols[] = {"NotPaid", "Scheduled", "Paid", "Total"};
    for (int i = 0; i < 4; ++i) {
      const Cents c = v[size_t(i)];
      const bool blank = onlyEnds && (i == 1 || i == 2);
      win.string(std::string("?") + caption + ":" + cols[i], shown([c, picture, blank] { return blank ? std::string() : shownAmount(c, picture); }))
          .width(kCell)
          .right();
    }
    win.end();
  }
  void amountField(const char* caption, Cents c, const char* picture = "@n-14.2") {
    win.row("", caption);
    win.string(std::string("?") + caption, shown([c, picture] { return shownAmount(c, picture); })).width(kCell).right();
    win.end();
  }
  // A rule under each of the `columns` amounts above it, before the line that sums them.
  void rule(const std::string& eq, int columns) {
    win.row("", " ");
    for (int i = 1; i <= columns; ++i) win.line(eq + ":" + std::to_string(i)).width(kCell);
    win.end();
  }
  // The job-cost side's window of the subcontract: here the contract's budget line itself.
  void viewSubcontract() {
    JobField = line_.JobID.str();
    ui::message("Job: " + r_.job + " " + r_.jobName + "|Cost Code: " + r_.costCode + " " + r_.costDescription + "|Subcontractor: " +
                    r_.vendorName + "|Original Contract: " + clip(shownAmount(r_.original)) + "|Change Orders: " +
                    clip(shownAmount(r_.changeOrders)) + "|Current Contract: " + clip(shownAmount(r_.current)) +
                    "|Cost To Date: " + clip(shownAmount(cents(line_.CostToDate.value()))),
                "View Subcontract Information", ui::Icon::Information);
  }

  JCCostRecord line_;
  ss::Review r_;
  std::vector<ss::ReviewRow> rows_;
  ss::ReviewRow cur_;
  ui::VectorSource<ss::ReviewRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- the review list ---------------------------------------------------------------------------------

struct ReviewLine {
  uint32_t n = 0;
  JCCostRecord cost;
  std::string vendorName;
};

class ReviewList : public ModuleWindow<ui::WindowManager> {
 public:
  ReviewList() : ModuleWindow("Subcontract Status Review", "BrowseAPSubRev") {
    request = GlobalRequest;
    GlobalRequest = 0;
    GlobalResponse = 0;
    manager_ = ss::reviewManager(UserID.str());
    filter_ = 1;
    win.entry("?SubLocator", "Locate", ui::use(locator_, "@s20")).upper();
    win.check("?LOC:FilterByManager", "Show jobs managed by " + manager_.name + " only", ui::use(filter_, "@n1"));
    win.list("?Browse:1");
    win.buttons();
    win.button("?Change", "&Review");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    src_.field("JCC:JobID", [](const ReviewLine& l) { return l.cost.JobID.str(); })
        .field("JCC:EntryMask", [](const ReviewLine& l) { return l.cost.EntryMask.str(); })
        .field("APV:VendorName", [](const ReviewLine& l) { return l.vendorName; })
        .numericField("JCC:CurrentBudget", [](const ReviewLine& l) { return l.cost.CurrentBudget.value().toDouble(); })
        .numericField("JCC:CostToDate", [](const ReviewLine& l) { return l.cost.CostToDate.value().toDouble(); })
        .numericField("N", [](const ReviewLine& l) { return double(l.n); })
        .order("UPPER(JCC:JobID),UPPER(JCC:EntryMask),N")
        .identity([](const ReviewLine& l) { return int64_t(l.n); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("JCC:JobID", "Job", shown([this] { return cur_.cost.JobID.str(); }), 50);
    brw_->column("JCC:EntryMask", "Cost Code", shown([this] { return rt::format(std::string_view(cur_.cost.EntryMask.str()), "@s9"); }), 50);
    brw_->column("APV:VendorName", "Subcontractor Name", shown([this] { return cur_.vendorName; }), 150);
    brw_->column("JCC:CurrentBudget", "Current Contract",
                 shown([this] { return clip(shownAmount(cents(cur_.cost.CurrentBudget.value()), "@n14.2")); }), 70, ui::Align::Right);
    brw_->column("JCC:CostToDate", "Cost To Date",
                 shown([this] { return clip(shownAmount(cents(cur_.cost.CostToDate.value()), "@n-14.2")); }), 70, ui::Align::Right);
    brw_->locator(&win["?SubLocator"]);
    brw_->onPage([](std::vector<ui::Row>& rows) { ShadeRows(rows); });
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Change", [this] { review(); });
    onAccepted("?LOC:FilterByManager", [this] {
      fill();
      brw_->resetFromStart();
    });
    fill();
  }

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    win["?LOC:FilterByManager"].hide(manager_.code.empty());
    win["?LOC:FilterByManager"].disable(!manager_.mayUntick);
    return l;
  }

 protected:
  ui::Level TakeEvent() override {
    if (event() == ui::Event::Accepted && field("?Browse:1")) {
      review();
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeEvent();
  }

 private:
  // The subcontract lines (cost type S), of the manager's jobs while the box is ticked.
  void fill() {
    rows_.clear();
    uint32_t n = 0;
    for (auto& s : ss::subcontractLines(manager_, filter_ != 0)) {
      ReviewLine l;
      l.n = ++n;
      l.cost = std::move(s.cost);
      l.vendorName = std::move(s.vendorName);
      rows_.push_back(std::move(l));
    }
    src_.reset();
  }
  void review() {
    if (request == ui::ViewRecord || brw_->selected() <= 0 || !brw_->fetchSelected()) return;
    JCC = cur_.cost;
    ReviewForm form(ui::ChangeRecord);
    form.Run();
    brw_->reset();
  }

  ss::ReviewManager manager_;
  uint8_t filter_ = 1;
  std::string locator_;
  std::vector<ReviewLine> rows_;
  ReviewLine cur_;
  ui::VectorSource<ReviewLine> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- the repair utility --------------------------------------------------------------------------------

class RepairWindow : public ModuleWindow<ui::WindowManager> {
 public:
  RepairWindow() : ModuleWindow("Subcontract Invoice Utility", "FixAPDetail") {
    stray_ = ss::strayLines();
    // the explanation in three lines that fit the window, none to scroll
    win.prompt("?Intro1", "This procedure will repair the Accounts Payable Invoice file and remove");
    win.prompt("?Intro2", "Accounts Payable Detail records which have been incorrectly created for");
    win.prompt("?Intro3", "Subcontract type invoices.");
    win.string("?Found", shown([this] {
      return std::to_string(stray_.size()) + " detail records would be removed (listed below); a backup of them is kept.";
    }));
    win.list("?Stray");
    win.buttons();
    win.button("?Proceed", "Proceed");
    win.button("?Undo", "Undo a Repair...");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    src_.numericField("N", [](const ss::StrayLine& s) { return double(s.detailId); })
        .order("N")
        .identity([](const ss::StrayLine& s) { return int64_t(s.detailId); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Stray"], src_);
    brw_->column("", "Invoice #", shown([this] { return cur_.invoiceNo; }), 70);
    brw_->column("", "Job", shown([this] { return cur_.job; }), 45);
    brw_->column("", "Cost Code", shown([this] { return cur_.costCode; }), 50);
    brw_->column("", "Type", shown([this] { return cur_.detailType; }), 45);
    brw_->column("", "Amount", shown([this] { return clip(shownAmount(cur_.amount)); }), 60, ui::Align::Right);
    brw_->column("", "Description", shown([this] { return cur_.description; }), 120);
    cancelButton("?Close", ui::RequestCancelled);
    onAccepted("?Proceed", [this] { proceed(); });
    onAccepted("?Undo", [this] { undo(); });
  }

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    const bool may = ss::mayRepair(UserID.str());
    win["?Proceed"].disable(!may);
    win["?Undo"].disable(!may);
    return l;
  }

 private:
  // The question comes before the unit of work; the repair itself asks nothing.
  void proceed() {
    // with nothing listed the run only says so
    if (!stray_.empty() &&
        ui::message("Remove the " + std::to_string(stray_.size()) +
                        " detail records listed?|A backup of them is written first; Undo a Repair puts them back.",
                    "Subcontract Invoice Utility", ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    const ss::RepairResult r = ss::repairStrayLines(clip(DataPath.str()));
    if (!r.ok) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message(r.message, "Process Canceled", ui::Icon::Exclamation);
      return;
    }
    ui::message(r.message + (r.backup.empty() ? "" : "|The removed records are kept in " + r.backup), "Subcontract Invoice Utility",
                ui::Icon::Information);
    close(ui::RequestCompleted);
  }
  void undo() {
    std::string path = clip(DataPath.str());
    if (!ui::fileDialog("Backup of a Repair", path, "Repair Backups|FixAPDetail-*.bak|All Files|*.*")) return;
    const ss::RepairResult r = ss::undoRepair(path);
    ui::message(r.message, "Subcontract Invoice Utility", r.ok ? ui::Icon::Information : ui::Icon::Exclamation);
    stray_ = ss::strayLines();
    src_.reset();
    brw_->resetFromStart();
    win.displayAll();
  }

  std::vector<ss::StrayLine> stray_;
  ss::StrayLine cur_;
  ui::VectorSource<ss::StrayLine> src_{stray_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void BrowseAPSubRev() {
  ReviewList list;
  GlobalResponse = uint8_t(list.Run());
}

void UpdateAPSubRev() {
  const int req = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  ReviewForm form(req);
  const int r = form.Run();
  GlobalResponse = uint8_t(r == ui::RequestCompleted ? 1 : 2);
}

void FixAPDetail() {
  RepairWindow w;
  GlobalResponse = uint8_t(w.Run());
}

TWKAP_EXPORT("&Reports", 390, "Subcontract &Review", BrowseAPSubRev);
TWKAP_EXPORT("&Setup", 80, "Subcontract Invoice &Utility", FixAPDetail);
TWKAP_EXPORT("", 0, "Subcontract Review", UpdateAPSubRev);

}  // namespace twkap
