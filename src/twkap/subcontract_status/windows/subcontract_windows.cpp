// The windows of the subcontract formats: "Subcontract Report" (the saved formats) and the form of
// one format.  Their writes go through the rules (status_rules.h): the format writer that keeps the
// owner's lock.  The review and the repair utility are in review_windows.cpp.
#include <algorithm>
#include <memory>
#include <optional>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/vendors/windows/pick_window.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace ss = subcontract_status;
using ::twkap::Cents;
using vendor_ui::shown;
using vendor_ui::text;

std::string clip(const std::string& s) { return rt::clip(s); }

// Prints a stored format through the dispatcher, then turns the preview back on when it was off.
void printFormat(const APLimitsRecord& f) {
  APL = f;
  ReportFilter = std::to_string(f.LimitID);
  PRINTAPSUBSTATSERVER();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

std::string pickJob() {
  GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  return GlobalResponse == ui::RequestCompleted ? clip(JCH.JobID.str()) : std::string();
}
uint32_t pickVendor() {
  GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  return GlobalResponse == ui::RequestCompleted ? APV.VendorID : 0;
}

// The company's cost codes, to pick one (the module's cost code lookup).
std::string pickCostCode() {
  GlobalRequest = ui::SelectRecord;
  BROWSEJCCODE();
  return GlobalResponse == ui::RequestCompleted ? clip(JCD.CostCode.str()).substr(0, 10) : std::string();
}

using subcontract_status::JobMatch;
// The job whose search text (id and name) holds the typed text: the one job that does, or the one
// the user picks among several (blank when none is picked); nothing when no job matches.  A few
// matches are offered in a pop-up, more in a list.
std::optional<std::string> jobByName(const std::string& typed) {
  constexpr size_t kPopupLines = 40;   // more than this would run off the screen
  const std::vector<JobMatch> found = subcontract_status::jobsMatching(typed);
  if (found.empty()) return std::nullopt;
  if (found.size() == 1) return found[0].id;
  if (found.size() > kPopupLines) {
    PickWindow<JobMatch> list("Select a Job", "SELECTJOBBYNAME", found, {{"Job", [](const JobMatch& m) { return m.line; }, 240}});
    const int n = list.choose();
    return n >= 0 ? found[size_t(n)].id : std::string();
  }
  std::string menu;
  for (auto m : found) {
    std::replace(m.line.begin(), m.line.end(), '|', '/');
    menu += (menu.empty() ? "" : "|") + m.line;
  }
  const int n = ui::popup(menu);
  return n >= 1 && n <= int(found.size()) ? found[size_t(n - 1)].id : std::string();
}

constexpr const char* kTestPrompt = "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)";
std::string testRefused(const std::string& t) {
  const size_t eq = t.find('=');
  const int n = eq == std::string::npos ? 0 : std::atoi(t.substr(0, eq).c_str());
  return n >= 1 && n <= 15 ? "" : "is not a test: write the user field's number (1 to 15), \"=\" and the text.";
}

// ---- the format form ------------------------------------------------------------------------------

class FormatForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit FormatForm(int req) : ModuleWindow("Subcontract Report", "UpdateAPSubLimits") {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, "APL", text(f.ReportTitle), text(f.UserID), ui::use(f.Locked, "@n1"));
    win.end();
    win.sheet("?Sheet");
    win.tab("?Tab:Select", "Selection");
    win.row();
    win.group("?JobGroup", "Job");
    AllRangeList(win, "?APL:SelectedJobs", "", ui::use(f.SelectedJobs, "@n1"), "?Jobs");
    RangeRow(win, "?JobFromRow", "From", "?APL:JobFrom", text(f.JobFrom), "?LookupJobFrom", "Select a job").upper();
    RangeRow(win, "?JobToRow", "To", "?APL:JobTo", text(f.JobTo), "?LookupJobTo", "Select a job").upper();
    win.row();
    win.button("?JobUD", "User Defined", "User defined job tests");
    win.button("?EditJobList", "Edit Job List");
    win.end();
    win.check("?APL:PayStatusUnposted", "Include Inactive Jobs", ui::use(f.PayStatusUnposted, "@n1"));
    win.end();
    win.group("?VendorGroup", "Subcontractors / Vendors");
    AllRangeList(win, "?APL:SelectedVendors", "", ui::use(f.SelectedVendors, "@n1"), "?Vendors");
    RangeRow(win, "?VendorFromRow", "From", "?APL:VendorFrom", ui::use(f.VendorFrom, "@n_6b"), "?LookupVendorFrom", "Select a vendor");
    RangeRow(win, "?VendorToRow", "To", "?APL:VendorTo", ui::use(f.VendorTo, "@n_6b"), "?LookupVendorTo", "Select a vendor");
    win.row();
    win.button("?VendorUD", "User Defined", "User defined vendor tests");
    win.button("?EditVendorList", "Edit List");
    win.end();
    win.check("?APL:SelectedRef", "Include Inactive Vendors", ui::use(f.SelectedRef, "@n1"));
    win.end();
    win.end();
    win.row();
    win.group("?CostGroup", "Cost Codes");
    win.check("?APL:SelectedCostCodes", "Select Cost Codes:", ui::use(f.SelectedCostCodes, "@n1"));
    RangeRow(win, "?CostFromRow", "From", "?APL:CostCodeFrom", text(f.CostCodeFrom), "?LookupCostFrom", "Select a cost code");
    RangeRow(win, "?CostToRow", "To", "?APL:CostCodeTo", text(f.CostCodeTo), "?LookupCostTo", "Select a cost code");
    win.entry("?APL:LabelFormat", "Group Code", ui::use(group_, "@s3")).upper();
    win.end();
    win.group("?ManagerGroup", "Manager");
    win.dropList("?PM", "Project Manager", ui::use(pmName_, "@s30"));
    win.dropList("?Super", "Superintendent", ui::use(superName_, "@s30"));
    win.end();
    win.end();
    win.end();
    win.tab("?Tab:Options", "Options");
    win.row();
    win.group("?PaginationGroup", "Pagination");
    win.option("?APL:NameTo", "", ui::use(pagination_, "@s1"));
    win.radio("?Page:J", "Separate page for each new Job", "J");
    win.radio("?Page:S", "Separate page for each new Subcontractor/Vendor", "S");
    win.end();
    win.option("?APL:PrintOrder", "Sort:", text(f.PrintOrder));
    win.radio("?Sort:N", "Job ID", "N");
    win.radio("?Sort:A", "Job Name", "A");
    win.end();
    win.end();
    win.group("?MiscGroup", "Miscellaneous");
    win.check("?APL:NonJob", "Print Jobs with uncompleted contracts only", ui::use(f.NonJob, "@n1"));
    win.entry("?APL:FPTo", "Tolerance", ui::use(f.FPTo, "@n11.2"));
    win.check("?APL:Overpayments", "Include Accrual Calculation", ui::use(f.Overpayments, "@n1"));
    win.check("?APL:DuplicateNumber", "Field Reports are Current", ui::use(f.DuplicateNumber, "@n1"));
    win.end();
    win.end();
    win.row();
    win.option("?APL:DuplicateAmount", "Report Contents", ui::use(f.DuplicateAmount, "@n1"));
    win.radio("?Contents:0", "Subcontracts", "0");
    win.radio("?Contents:1", "Materials", "1");
    win.end();
    win.option("?APL:ReportFormat", "Report Format", ui::use(format_, "@s1"));
    win.radio("?Format:D", "Detail", "D");
    win.radio("?Format:S", "Summary", "S");
    win.radio("?Format:T", "Totals Only", "T");
    win.end();
    win.option("?APL:Orientation", "Orientation", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.end();
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?LoadDefaults", "Load Defaults");
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.button("?SaveAndPrint", "Save and &Print").icon("print.ico");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaults(); });
    for (const char* c : {"?APL:SelectedJobs", "?APL:SelectedVendors", "?APL:SelectedCostCodes", "?APL:NonJob", "?APL:Overpayments",
                          "?APL:NameTo"}) {
      onAccepted(c, [this] { apply(); });
      onNewSelection(c, [this] { apply(); });
    }
    onAccepted("?APL:JobFrom", [this] { jobAccepted(rec_.JobFrom, "?APL:JobFrom"); });
    onAccepted("?APL:JobTo", [this] { jobAccepted(rec_.JobTo, "?APL:JobTo"); });
    onAccepted("?LookupJobFrom", [this] { lookupJob(rec_.JobFrom); });
    onAccepted("?LookupJobTo", [this] { lookupJob(rec_.JobTo); });
    onAccepted("?APL:VendorFrom", [this] { vendorAccepted(rec_.VendorFrom, "?APL:VendorFrom"); });
    onAccepted("?APL:VendorTo", [this] { vendorAccepted(rec_.VendorTo, "?APL:VendorTo"); });
    onAccepted("?LookupVendorFrom", [this] { lookupVendor(rec_.VendorFrom); });
    onAccepted("?LookupVendorTo", [this] { lookupVendor(rec_.VendorTo); });
    onAccepted("?APL:CostCodeFrom", [this] { costAccepted(rec_.CostCodeFrom, "?APL:CostCodeFrom"); });
    onAccepted("?APL:CostCodeTo", [this] { costAccepted(rec_.CostCodeTo, "?APL:CostCodeTo"); });
    onAccepted("?LookupCostFrom", [this] { lookupCost(rec_.CostCodeFrom); });
    onAccepted("?LookupCostTo", [this] { lookupCost(rec_.CostCodeTo); });
    for (auto [entry, button] : {std::pair{"?APL:JobFrom", "?LookupJobFrom"}, {"?APL:JobTo", "?LookupJobTo"},
                                 {"?APL:VendorFrom", "?LookupVendorFrom"}, {"?APL:VendorTo", "?LookupVendorTo"},
                                 {"?APL:CostCodeFrom", "?LookupCostFrom"}, {"?APL:CostCodeTo", "?LookupCostTo"}}) {
      const std::string b = button;
      onKey(entry, ui::F2Key, [this, b] { press(b); });
    }
    onAccepted("?EditJobList", [this] {
      std::vector<std::string> jobs = lists_.texts("JobID");
      if (EditPickedValues("Job List", "Job IDs, one a line", jobs, pickJob,
                           [](const std::string& j) { return jobOnFile(rt::upper(j)) ? "" : "is not a job on file."; })) {
        for (auto& j : jobs) j = rt::upper(j);
        lists_.setTexts("JobID", jobs);
      }
    });
    onAccepted("?EditVendorList", [this] {
      std::vector<uint32_t> v = lists_.numbers("VendorID");
      if (EditPickedVendors("Vendor List", v)) lists_.setNumbers("VendorID", v);
    });
    onAccepted("?JobUD", [this] { editTests("User Defined Job Tests", "JCHeaderUD"); });
    onAccepted("?VendorUD", [this] { editTests("User Defined Vendor Tests", "APVendorUD"); });
    onNewSelection("?PM", [this] { managerChosen(); });
    onNewSelection("?Super", [this] { managerChosen(); });
    onAccepted("?PM", [this] { managerChosen(); });
    onAccepted("?Super", [this] { managerChosen(); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      ss::primeFormat(rec_);
      win.title("Inserting a Subcontract Report  (New)");
    } else {
      rec_ = APL.rec();
      lists_ = saved_formats::readPicked(ss::kFormats, rec_.LimitID);
      const std::string t = "  (" + clip(rec_.ReportTitle.str()) + ")";
      win.title(request == ui::ViewRecord    ? "View Record"
                : request == ui::DeleteRecord ? t
                                              : "Changing a Subcontract Report" + t);
    }
    ss::openRules(rec_);
    pagination_ = clip(rec_.NameTo.str()).substr(0, 1);
    format_ = clip(rec_.ReportFormat.str()).substr(0, 1);
    if (format_.empty()) format_ = "D";
    group_ = clip(rec_.LabelFormat.str()).substr(0, 3);
    win["?APL:UserID"].items(OwnerChoices(rec_.UserID.str()));
    fillManagers();
    const ui::Level l = ModuleWindow::Init();
    apply();
    readOnly_ = request == ui::ViewRecord ||
                (request != ui::InsertRecord && saved_formats::lockedAgainstMe(ss::kFormats, rec_.Locked, rec_.UserID.str()));
    if (readOnly_) {
      win["?AllGroup"].disable();
      win["?LoadDefaults"].disable();
    }
    if (request == ui::DeleteRecord) post(ui::Event::Accepted, "?OK");
    return l;
  }

 protected:
  // A radio of the job or vendor option that takes the focus chooses its own value.
  ui::Level TakeSelected() override {
    const std::string& f = field();
    const struct { const char* prefix; uint8_t* sel; } opts[] = {{"?Jobs:", &rec_.SelectedJobs}, {"?Vendors:", &rec_.SelectedVendors}};
    if (!readOnly_)
      for (const auto& o : opts)
        if (f.rfind(o.prefix, 0) == 0) {
          const std::string which = f.substr(std::string(o.prefix).size());
          *o.sel = which == "All" ? 0 : which == "Range" ? 1 : 2;
          apply();
        }
    if (f.rfind("?Page:", 0) == 0) {
      if (!readOnly_ && rec_.Overpayments != 1) pagination_ = f.substr(6, 1);
      apply();
    }
    // "To" takes the value of "From" when it is entered while blank
    if (f == "?APL:JobTo" && clip(rec_.JobTo.str()).empty()) rec_.JobTo = rec_.JobFrom.str(), win.displayAll();
    if (f == "?APL:CostCodeTo" && clip(rec_.CostCodeTo.str()).empty()) rec_.CostCodeTo = rec_.CostCodeFrom.str(), win.displayAll();
    if (f == "?APL:VendorTo" && rec_.VendorTo == 0) rec_.VendorTo = rec_.VendorFrom, win.displayAll();
    return ModuleWindow::TakeSelected();
  }

 private:
  void fillManagers() {
    pms_ = {{"All", 0}};
    supers_ = {{"All", 0}};
    const auto managers = subcontract_status::managersOnFile();
    pms_.insert(pms_.end(), managers.projectManagers.begin(), managers.projectManagers.end());
    supers_.insert(supers_.end(), managers.superintendents.begin(), managers.superintendents.end());
    const auto names = [](const std::vector<std::pair<std::string, uint32_t>>& v) {
      std::vector<std::string> out;
      for (const auto& [n, id] : v) out.push_back(n);
      return out;
    };
    // a filter naming an employee no longer flagged stays until another row is chosen
    const auto keep = [](std::vector<std::pair<std::string, uint32_t>>& v, uint32_t id) {
      if (id && std::none_of(v.begin(), v.end(), [&](const auto& p) { return p.second == id; }))
        v.push_back({ss::employeeName(id).substr(0, 30), id});
    };
    keep(pms_, uint32_t(rec_.RefFrom.value().toLongLong()));
    keep(supers_, uint32_t(rec_.RefTo.value().toLongLong()));
    win["?PM"].items(names(pms_));
    win["?Super"].items(names(supers_));
    const auto nameOf = [](const std::vector<std::pair<std::string, uint32_t>>& v, uint32_t id) {
      for (const auto& [n, i] : v)
        if (i == id) return n;
      return std::string("All");
    };
    pmName_ = nameOf(pms_, uint32_t(rec_.RefFrom.value().toLongLong()));
    superName_ = nameOf(supers_, uint32_t(rec_.RefTo.value().toLongLong()));
  }
  void managerChosen() {
    const auto idOf = [](const std::vector<std::pair<std::string, uint32_t>>& v, const std::string& n) {
      for (const auto& [name, id] : v)
        if (name == clip(n)) return id;
      return uint32_t(0);
    };
    rec_.RefFrom = rt::Decimal(idOf(pms_, pmName_));
    rec_.RefTo = rt::Decimal(idOf(supers_, superName_));
  }
  // The show/hide and enable rules of the options, and the texts that follow the pagination.
  void apply() {
    if (rec_.Overpayments == 1) pagination_ = "J";
    else rec_.DuplicateNumber = 0;
    const auto ranges = [&](uint8_t sel, const char* from, const char* to, const char* list) {
      win[from].hide(sel != 1);
      win[to].hide(sel != 1);
      win[list].hide(sel != 2);
    };
    ranges(rec_.SelectedJobs, "?JobFromRow", "?JobToRow", "?EditJobList");
    ranges(rec_.SelectedVendors, "?VendorFromRow", "?VendorToRow", "?EditVendorList");
    for (const char* c : {"?CostFromRow", "?CostToRow"}) win[c].disable(rec_.SelectedCostCodes != 1);
    win["?APL:FPTo"].disable(rec_.NonJob != 1);
    win["?PaginationGroup"].disable(rec_.Overpayments == 1);
    win["?APL:DuplicateNumber"].disable(rec_.Overpayments != 1);
    const bool bySub = pagination_ == "S";
    win["?APL:NonJob"].text(bySub ? "Print Subcontractors with uncompleted contracts only" : "Print Jobs with uncompleted contracts only");
    win["?Sort:N"].text(bySub ? "Vendor ID" : "Job ID");
    win["?Sort:A"].text(bySub ? "Vendor Name" : "Job Name");
    win.displayAll();
  }
  void editTests(const char* title, const char* kind) {
    std::vector<std::string> t = lists_.texts(kind);
    if (EditPickedValues(title, kTestPrompt, t, nullptr, testRefused)) lists_.setTexts(kind, t);
  }
  void lookupJob(rt::String<10>& v) {
    const std::string j = pickJob();
    if (!j.empty()) v = j;
    win.displayAll();
  }
  // A job typed: found by its name when it is not an id, else looked up in the job list.
  void jobAccepted(rt::String<10>& v, const char* field) {
    if (acceptingAll()) return;
    std::string j = rt::upper(clip(v.str()));
    if (!j.empty() && !jobOnFile(j)) {
      const std::optional<std::string> byName = jobByName(j);
      if (byName && byName->empty()) {   // several jobs, none picked: the entry is left blank
        v = "";
        win.displayAll();
        select(field);
        return;
      }
      if (byName) j = *byName;
      else {
        j = pickJob();
        if (j.empty()) {
          select(field);
          return;
        }
      }
    }
    v = j;
    win.displayAll();
  }
  void lookupVendor(uint32_t& v) {
    if (const uint32_t id = pickVendor()) v = id;
    win.displayAll();
  }
  void vendorAccepted(uint32_t& v, const char* field) {
    if (acceptingAll() || v == 0 || vendorOnFile(v)) return;
    const uint32_t id = pickVendor();
    if (!id) {
      select(field);
      return;
    }
    v = id;
    win.displayAll();
  }
  void lookupCost(rt::String<10>& v) {
    const std::string c = pickCostCode();
    if (!c.empty()) v = c;
    win.displayAll();
  }
  // A cost code not on file opens the cost code list, also at OK.
  void costAccepted(rt::String<10>& v, const char* field) {
    const std::string c = clip(v.str());
    if (c.empty() || costCodeOnFile(c)) return;
    const std::string chosen = pickCostCode();
    if (!chosen.empty()) v = chosen;
    else select(field);
    win.displayAll();
  }
  void loadDefaults() {
    if (!AskLoadDefaults()) return;
    saved_formats::loadDefaults(rec_, [](APLimitsRecord& f) {
      const uint32_t id = f.LimitID;
      const std::string title = f.ReportTitle.str();
      ss::primeFormat(f);
      f.LimitID = id;
      f.ReportTitle = title;
      f.PrintOrder = "";
    });
    lists_ = saved_formats::PickedLists();
    pagination_ = "J";
    format_ = "D";
    group_.clear();
    fillManagers();
    apply();
  }
  bool write() {
    if (!acceptAll()) return false;
    rec_.NameTo = pagination_;
    rec_.ReportFormat = format_;
    rec_.LabelFormat = group_;
    std::string error;
    if (!ss::saveFormat(rec_, &lists_, error)) {
      ui::message(error + "|The format was not saved.", "Subcontract Report", ui::Icon::Hand);
      return false;
    }
    APL = rec_;
    return true;
  }
  void ok() {
    if (request == ui::DeleteRecord) {
      if (DeleteOnConfirm([this](std::string& error) { return ss::deleteFormat(rec_.LimitID, error); })) close(ui::RequestCompleted);
      else close(ui::RequestCancelled);
      return;
    }
    if (readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  // Save and Print: a format locked by another user prints as stored, unchanged.
  void saveAndPrint() {
    if (!readOnly_ && !write()) return;
    if (!rec_.LimitID) return;
    const APLimitsRecord stored = saved_formats::readFormat<APLimitsRecord>("APLimits", rec_.LimitID).value_or(rec_);
    printFormat(stored);
    if (!readOnly_) rec_ = stored;
    win.displayAll();
  }

  APLimitsRecord rec_;
  saved_formats::PickedLists lists_;   // written with the format at OK or Save and Print
  std::string pagination_, format_, group_, pmName_, superName_;
  std::vector<std::pair<std::string, uint32_t>> pms_, supers_;
  bool readOnly_ = false;
};

}  // namespace

void BrowseAPSubLimits() {
  static const SavedFormatListLook look{"Subcontract Report", "BrowseAPSubLimits", "APL", ss::kFormats, 134, 44, 61, 20, nullptr};
  RunSavedFormatList<APLimitsRecord, FormatForm>(look, APL, [](const APLimitsRecord& f) { printFormat(f); });
}

void UpdateAPSubLimits() {
  FormatForm form(GlobalRequest);
  GlobalRequest = 0;
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Reports", 380, "S&ubcontract Status Report", BrowseAPSubLimits);
TWKAP_EXPORT("", 0, "Subcontract Report Format", UpdateAPSubLimits);

}  // namespace twkap
