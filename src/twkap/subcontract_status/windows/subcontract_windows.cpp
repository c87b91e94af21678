// The windows of the subcontract formats: "Subcontract Report" (the saved formats) and the form of
// one format.  Their writes go through the rules (status_rules.h): the format writer that keeps the
// owner's lock.  The review and the repair utility are in review_windows.cpp.
#include <algorithm>
#include <optional>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/saved_format_form.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/vendors/windows/pick_window.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace ss = subcontract_status;
using ::twkap::Cents;

// Prints a stored format through the dispatcher, then turns the preview back on when it was off.
void printFormat(const APLimitsRecord& f) {
  // The dispatcher takes no argument, so the format reaches it through globals: the whole record
  // in APL and its LimitID, as text, in ReportFilter. Both must be set before the call, and APL
  // holds this format afterwards.
  APL = f;
  ReportFilter = std::to_string(f.LimitID);
  PRINTAPSUBSTATSERVER();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

using subcontract_status::JobMatch;
// The job whose search text (id and name) holds the typed text: the one job that does, or the one
// the user picks among several (blank when none is picked); nothing when no job matches.  A few
// matches are offered in a pop-up, more in a list.
std::optional<std::string> jobByName(const std::string& typed) {
  constexpr size_t kPopupLines = 40;   // more than this would run off the screen
  const std::vector<JobMatch> found = subcontract_status::jobsMatching(typed);
  // No match and no choice are different answers: nullopt here means that nothing matched, while a
  // blank string further down means that jobs matched and the user took none. The byName handler
  // of jobs_ depends on the difference.
  if (found.empty()) return std::nullopt;
  if (found.size() == 1) return found[0].id;
  if (found.size() > kPopupLines) {
    PickWindow<JobMatch> list("Select a Job", "SELECTJOBBYNAME", found, {{"Job", [](const JobMatch& m) { return m.line; }, 240}});
    // The list answers with an index counted from 0, negative when nothing was picked, unlike the
    // pop-up below, which counts from 1.
    const int n = list.choose();
    return n >= 0 ? found[size_t(n)].id : std::string();
  }
  std::string menu;
  for (auto m : found) {
    // The bar separates the lines of the menu, so a bar inside a job's text would split it in two
    // and shift the numbers of the lines after it. The loop works on a copy, so found keeps the
    // original text.
    std::replace(m.line.begin(), m.line.end(), '|', '/');
    menu += (menu.empty() ? "" : "|") + m.line;
  }
  // Menu lines are numbered from 1 in the order of found, so an answer of 3 takes found[2]. An
  // answer outside 1 to found.size() counts as no choice.
  const int n = ui::popup(menu);
  return n >= 1 && n <= int(found.size()) ? found[size_t(n - 1)].id : std::string();
}

// ---- the format form ------------------------------------------------------------------------------

constexpr FormatFormLook kLook{"Subcontract Report", "UpdateAPSubLimits", "APL", "Inserting a Subcontract Report  (New)",
                               "Changing a Subcontract Report", "", "Subcontract Report"};

// The form of one format. Most controls edit rec_ directly, but the pagination, report format,
// group code and the two managers go through string members: toForm() fills them from the record,
// and fromForm() or managerChosen() writes them back. apply() recalculates whatever depends on
// other options and has to run after a change to any of them.
class FormatForm : public SavedFormatForm<APLimitsRecord> {
 public:
  explicit FormatForm(int req) : SavedFormatForm(kLook, ss::kFormats, APL, req) {
    win.sheet("?Sheet");
    win.tab("?Tab:Select", "Selection");
    win.row();
    range({"Job", "Job", "SelectedJobs", &rec_.SelectedJobs, "JobFrom", "JobTo", text(rec_.JobFrom), text(rec_.JobTo), &jobs_, "Job List",
           "Edit Job List", "JCHeaderUD"});
    // The format record reuses fields whose names say something else: here PayStatusUnposted holds
    // the inactive jobs flag, and further down SelectedRef holds inactive vendors, FPTo the
    // tolerance, NameTo the pagination and LabelFormat the group code. Go by the caption, not by
    // the field name.
    win.check("?APL:PayStatusUnposted", "Include Inactive Jobs", ui::use(rec_.PayStatusUnposted, "@n1"));
    rangeEnd();
    range({"Vendor", "Subcontractors / Vendors", "SelectedVendors", &rec_.SelectedVendors, "VendorFrom", "VendorTo",
           ui::use(rec_.VendorFrom, "@n_6b"), ui::use(rec_.VendorTo, "@n_6b"), &format_form::vendors(), "Vendor List", "Edit List",
           "APVendorUD"});
    win.check("?APL:SelectedRef", "Include Inactive Vendors", ui::use(rec_.SelectedRef, "@n1"));
    rangeEnd();
    win.end();
    win.row();
    range({"Cost", "Cost Codes", "SelectedCostCodes", &rec_.SelectedCostCodes, "CostCodeFrom", "CostCodeTo", text(rec_.CostCodeFrom),
           text(rec_.CostCodeTo), &format_form::costCodes(), nullptr, nullptr, nullptr, "Select Cost Codes:", false});
    win.entry("?APL:LabelFormat", "Group Code", ui::use(group_, "@s3")).upper();
    rangeEnd();
    win.group("?ManagerGroup", "Manager");
    win.dropList("?PM", "Project Manager", ui::use(pmName_, "@s30"));
    win.dropList("?Super", "Superintendent", ui::use(superName_, "@s30"));
    win.end();
    win.end();
    win.end();
    win.tab("?Tab:Options", "Options");
    win.row();
    win.group("?PaginationGroup", "Pagination");
    choice("?APL:NameTo", "", ui::use(pagination_, "@s1"),
           {{"?Page:J", "Separate page for each new Job", "J"}, {"?Page:S", "Separate page for each new Subcontractor/Vendor", "S"}});
    choice("?APL:PrintOrder", "Sort:", text(rec_.PrintOrder), {{"?Sort:N", "Job ID", "N"}, {"?Sort:A", "Job Name", "A"}});
    win.end();
    win.group("?MiscGroup", "Miscellaneous");
    win.check("?APL:NonJob", "Print Jobs with uncompleted contracts only", ui::use(rec_.NonJob, "@n1"));
    win.entry("?APL:FPTo", "Tolerance", ui::use(rec_.FPTo, "@n11.2"));
    win.check("?APL:Overpayments", "Include Accrual Calculation", ui::use(rec_.Overpayments, "@n1"));
    win.check("?APL:DuplicateNumber", "Field Reports are Current", ui::use(rec_.DuplicateNumber, "@n1"));
    win.end();
    win.end();
    win.row();
    choice("?APL:DuplicateAmount", "Report Contents", ui::use(rec_.DuplicateAmount, "@n1"),
           {{"?Contents:0", "Subcontracts", "0"}, {"?Contents:1", "Materials", "1"}});
    choice("?APL:ReportFormat", "Report Format", ui::use(format_, "@s1"),
           {{"?Format:D", "Detail", "D"}, {"?Format:S", "Summary", "S"}, {"?Format:T", "Totals Only", "T"}});
    orientation();
    win.end();
    win.end();
    win.end();
    finish();
    // These are the options that decide what else on the form is enabled, forced or reworded, so
    // both the accepted and the new selection events run apply().
    for (const char* c : {"?APL:SelectedJobs", "?APL:SelectedVendors", "?APL:SelectedCostCodes", "?APL:NonJob", "?APL:Overpayments",
                          "?APL:NameTo"}) {
      onAccepted(c, [this] { apply(); });
      onNewSelection(c, [this] { apply(); });
    }
    // The managers have their own handler because choosing one only changes the ids in the record;
    // no other control depends on them.
    onNewSelection("?PM", [this] { managerChosen(); });
    onNewSelection("?Super", [this] { managerChosen(); });
    onAccepted("?PM", [this] { managerChosen(); });
    onAccepted("?Super", [this] { managerChosen(); });
  }

 protected:
  // A radio of the job or vendor option that takes the focus chooses its own value.
  ui::Level TakeSelected() override {
    const std::string& f = field();
    // Pairs the name prefix of each radio group with the record field it sets, so one loop serves
    // both groups.
    const struct { const char* prefix; uint8_t* sel; } opts[] = {{"?Jobs:", &rec_.SelectedJobs}, {"?Vendors:", &rec_.SelectedVendors}};
    if (!readOnly_)
      for (const auto& o : opts)
        if (f.rfind(o.prefix, 0) == 0) {
          // The rest of the control name gives the stored value: "?Jobs:All" stores 0,
          // "?Jobs:Range" stores 1 and any other ending stores 2, the picked list.
          const std::string which = f.substr(std::string(o.prefix).size());
          *o.sel = which == "All" ? 0 : which == "Range" ? 1 : 2;
          apply();
        }
    if (f.rfind("?Page:", 0) == 0) {
      // The letter after the six characters of "?Page:" is the value, so "?Page:S" gives "S". It
      // is ignored while Overpayments is 1, because apply() then holds the pagination at "J".
      if (!readOnly_ && rec_.Overpayments != 1) pagination_ = f.substr(6, 1);
      apply();
    }
    return SavedFormatForm::TakeSelected();
  }

 private:
  void prime(APLimitsRecord& f) override { ss::primeFormat(f); }
  // PrintOrder is blanked after the priming, so the blank wins over any sort order that
  // primeFormat() may have set.
  void defaults(APLimitsRecord& f) override {
    ss::primeFormat(f);
    f.PrintOrder = "";
  }
  void fix(APLimitsRecord& f) override { ss::openRules(f); }
  // Each code is cut to the width of its control, and a blank one gets a default: "D" for the
  // report format and "J" for the pagination. fillManagers() comes last and sets the two manager
  // names from RefFrom and RefTo.
  void toForm() override {
    pagination_ = clip(rec_.NameTo.str()).substr(0, 1);
    format_ = clip(rec_.ReportFormat.str()).substr(0, 1);
    if (format_.empty()) format_ = "D";
    group_ = clip(rec_.LabelFormat.str()).substr(0, 3);
    if (pagination_.empty()) pagination_ = "J";
    fillManagers();
  }
  // The managers are not written here, because managerChosen() has already put their ids into
  // RefFrom and RefTo.
  void fromForm() override {
    rec_.NameTo = pagination_;
    rec_.ReportFormat = format_;
    rec_.LabelFormat = group_;
  }
  bool store(APLimitsRecord& f, const saved_formats::PickedLists& lists, const std::optional<saved_formats::ReadAt>& at,
             std::string& error) override {
    return ss::saveFormat(f, &lists, error, at);
  }
  void print(const APLimitsRecord& f) override { printFormat(f); }

  // Rebuilds both drop lists and shows the stored filter. "All" stands first with id 0, which is
  // the value for no restriction. The record is only read here.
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
      // The missing employee has to be added before the names go to the controls and before
      // nameOf() runs. Otherwise nameOf() would answer "All", and the next managerChosen() would
      // store 0 and lose the filter.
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
  // Turns the two names on the form back into ids through the same lists that filled the controls.
  // "All" gives 0, and so does a name that is not in the list. Both fields are written whichever
  // control changed.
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
  void apply() override {
    // The accrual calculation works with a page per job only, so it forces "J"; without it the
    // field reports flag is cleared, not just disabled, so no stale value stays in the record.
    // This precedes bySub below, so the captions follow the forced value.
    if (rec_.Overpayments == 1) pagination_ = "J";
    else rec_.DuplicateNumber = 0;
    applyRanges();
    // The tolerance can be edited only while the uncompleted contracts option is on.
    win["?APL:FPTo"].disable(rec_.NonJob != 1);
    win["?PaginationGroup"].disable(rec_.Overpayments == 1);
    win["?APL:DuplicateNumber"].disable(rec_.Overpayments != 1);
    const bool bySub = pagination_ == "S";
    win["?APL:NonJob"].text(bySub ? "Print Subcontractors with uncompleted contracts only" : "Print Jobs with uncompleted contracts only");
    win["?Sort:N"].text(bySub ? "Vendor ID" : "Job ID");
    win["?Sort:A"].text(bySub ? "Vendor Name" : "Job Name");
    win.displayAll();
  }

  // A typed job not on file is found by its id and name; several are offered to pick from.
  format_form::Kind jobs_ = [] {
    // Built before the constructor body runs, which hands the address of jobs_ to range(). Being a
    // member, it lives as long as the form.
    format_form::Kind k = format_form::jobs();
    k.byName = [](const std::string& typed) {
      const std::optional<std::string> found = jobByName(typed);
      // Three answers: a blank string when no job matched, "\x02" when jobs matched but none was
      // picked, otherwise the job id. The marker keeps a declined choice apart from a failed
      // search.
      return !found ? std::string() : found->empty() ? std::string("\x02") : *found;
    };
    return k;
  }();
  std::string pagination_, format_, group_, pmName_, superName_;
  // Name and id of each row in the two drop lists, in the order shown.
  std::vector<std::pair<std::string, uint32_t>> pms_, supers_;
};

}  // namespace

void BrowseAPSubLimits() {
  static const SavedFormatListLook look{"Subcontract Report", "BrowseAPSubLimits", "APL", ss::kFormats, 134, 44, 61, 20, nullptr};
  // The list prints through the same printFormat() as the form, so both set the globals in the
  // same way.
  RunSavedFormatList<APLimitsRecord, FormatForm>(look, APL, [](const APLimitsRecord& f) { printFormat(f); });
}

void UpdateAPSubLimits() { RunFormatForm<FormatForm>(); }

TWKAP_EXPORT("&Reports", 380, "S&ubcontract Status Report", BrowseAPSubLimits);
TWKAP_EXPORT("", 0, "Subcontract Report Format", UpdateAPSubLimits);
TWKAP_FAVOURITE_LIST(ss::kFormats, BrowseAPSubLimits);

}  // namespace twkap
