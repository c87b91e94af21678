// "Purchase Order Listing": the list of the saved "PO Listing" formats and the form of one format.
// The picked lists are edited in the form and written with the format at OK (or Save and Print), so
// Cancel leaves everything as it was; the owner's lock is kept by the rules that write.
#include <algorithm>
#include <memory>
#include <sstream>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/windows/format_lookups.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

namespace {

namespace pp = po_print;
using vendor_ui::shown;
using vendor_ui::text;

constexpr const char* kListTitle = "Purchase Order Listing";
constexpr const char* kFormTitle = "Purchase Order Listing Limits";

std::string clip(const std::string& s) { return rt::clip(s); }

// Prints a saved format, then turns the preview back on when it was off.
void printFormat(uint32_t id) {
  ReportFilter = std::to_string(id);
  PrintPOListing();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

uint32_t pickVendor() {
  GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  return GlobalResponse == ui::RequestCompleted ? APV.VendorID : 0;
}
std::string pickJob() {
  GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  return GlobalResponse == ui::RequestCompleted ? clip(JCH.JobID.str()) : std::string();
}
std::string pickCostCode() {
  GlobalRequest = ui::SelectRecord;
  BROWSEJCCODE();
  return GlobalResponse == ui::RequestCompleted ? clip(JCD.CostCode.str()).substr(0, 10) : std::string();
}
std::string pickPO() {
  GlobalRequest = ui::SelectRecord;
  BrowsePOMaster();
  return GlobalResponse == ui::RequestCompleted ? clip(POM.PONumber.str()) : std::string();
}
std::string pickEquipment() {
  GlobalRequest = ui::SelectRecord;
  BROWSEEQHEADER();
  return GlobalResponse == ui::RequestCompleted ? clip(EQH.EquipmentID.str()) : std::string();
}

// ---- the picked-list editor -------------------------------------------------------------------------

// One list of the format, a value a line, with a button that adds one from its lookup.
class PickedList : public ModuleWindow<ui::WindowManager> {
 public:
  enum Kind { POs, Vendors, Jobs, CostCodes };
  PickedList(const std::string& title, const std::string& prompt, Kind kind, const std::vector<std::string>& values)
      : ModuleWindow(title, "UpdateLimList"), kind_(kind) {
    for (const auto& v : values) text_ += (text_.empty() ? "" : "\n") + v;
    win.text("?Values", prompt, ui::use(text_, "@s4000"));
    win.buttons();
    if (kind_ != CostCodes) win.button("?AddValue", "&Add from List...");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      if (acceptAll() && valid()) close(ui::RequestCompleted);
    });
    if (kind_ != CostCodes)
      onAccepted("?AddValue", [this] {
        std::string v;
        if (kind_ == Vendors) {
          if (const uint32_t id = pickVendor()) v = std::to_string(id);
        } else if (kind_ == Jobs) {
          v = pickJob();
        } else {
          v = pickPO();
        }
        if (v.empty()) return;
        text_ += (text_.empty() ? "" : "\n") + v;
        win["?Values"].text(text_);
      });
  }
  std::vector<std::string> values() const {
    std::vector<std::string> out;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);)
      if (!clip(line).empty() && std::find(out.begin(), out.end(), clip(line)) == out.end()) out.push_back(clip(line));
    return out;
  }

 private:
  // Every value must name a record on file; the first that does not is named and nothing is taken.
  bool valid() {
    for (const auto& v : values()) {
      bool ok = true;
      std::string what;
      if (kind_ == Vendors) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(v.c_str(), &end, 10);
        ok = end && !*end && vendorOnFile(uint32_t(id));
        what = "is not the number of a vendor on file.";
      } else if (kind_ == Jobs) {
        ok = jobOnFile(rt::upper(v));
        what = "is not a job on file.";
      } else if (kind_ == POs) {
        ok = po::poIdOfNumber(v) != 0;
        what = "is not the number of a purchase order on file.";
      }
      if (!ok) {
        ui::message("\"" + v + "\" " + what, win.title(), ui::Icon::Exclamation);
        select("?Values");
        return false;
      }
    }
    return true;
  }

  Kind kind_;
  std::string text_;
};

// ---- the form -------------------------------------------------------------------------------------

class POListingForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit POListingForm(int req) : ModuleWindow(kFormTitle, "UpdatePOListLimits") {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, "POL", text(f.ReportTitle), text(f.UserID), ui::use(f.Locked, "@n1"));
    win.end();
    win.row();
    // first column: purchase orders and vendors
    win.group("?Column1", "");
    choice("?POGroup", "Purchase Orders", f.SelectedPONumbers, "?POFromRow", "?POL:POFrom", text(f.POFrom), "?POToRow",
           "?POL:POTo", text(f.POTo), "?EditPOList", "Edit Puchase Order List", "");
    choice("?VendorGroup", "Vendors", f.SelectedVendors, "?VendorFromRow", "?POL:VendorFrom", ui::use(f.VendorFrom, "@n_6b"),
           "?VendorToRow", "?POL:VendorTo", ui::use(f.VendorTo, "@n_6b"), "?EditVendorList", "Edit Vendor List", "");
    win.end();
    // second column: jobs and cost codes
    win.group("?Column2", "");
    choice("?JobGroup", "Jobs", f.SelectedJobs, "?JobFromRow", "?POL:JobFrom", text(f.JobFrom), "?JobToRow", "?POL:JobTo",
           text(f.JobTo), "?EditJobList", "Edit Job List", "upper");
    win.check("?InactiveJobs", "Inlcude Inactive Jobs", ui::use(inactive_, "@n1"));
    win.check("?ClosedJobs", "Include Closed Jobs", ui::use(closed_, "@n1"));
    choice("?CostCodeGroup", "Cost Codes", f.SelectedCostCodes, "?CostCodeFromRow", "?POL:CostCodeFrom", text(f.CostCodeFrom),
           "?CostCodeToRow", "?POL:CostCodeTo", text(f.CostCodeTo), "?EditCostCodeList", "Edit Cost Code List", "");
    win.end();
    // third column: reconciliation, line limits, include
    win.group("?Column3", "");
    win.group("?StatusGroup", "Reconciled Status");
    win.check("?POL:Unreconciled", "Unreconciled", ui::use(f.Unreconciled, "@n1"));
    win.check("?POL:PartiallyReconciled", "Partially Reconciled", ui::use(f.PartiallyReconciled, "@n1"));
    win.check("?POL:FullyReconciled", "Fully Reconciled", ui::use(f.FullyReconciled, "@n1"));
    win.end();
    win.check("?POL:RefFrom", "Include Reconciliation Detail", ui::use(f.RefFrom, "@n1"));
    win.check("?POL:ColorCoding", "Show Overreconciled as Negative Open Amount", ui::use(f.ColorCoding, "@n1"));
    win.group("?LineLimitsGroup", "Line Limits");
    win.option("?POL:SortDetail", "", text(f.SortDetail));
    win.radio("?SortDetail:W", "Whole POs Only", "W");
    win.radio("?SortDetail:L", "Lines Within Limits", "L");
    win.end();
    win.end();
    win.group("?IncludeGroup", "Include");
    win.option("?POL:SelectedRef", "", ui::use(f.SelectedRef, "@n1"));
    win.radio("?Include:1", "Jobs Only", "1");
    win.radio("?Include:2", "Non-Jobs Only", "2");
    win.radio("?Include:3", "Both", "3");
    win.end();
    win.end();
    win.end();
    // fourth column: sequence, format, orientation
    win.group("?Column4", "");
    win.group("?SequenceGroup", "Print Sequence");
    win.option("?POL:Sequence", "", text(f.Sequence));
    win.radio("?Sequence:P", "by PO Number", "P");
    win.radio("?Sequence:R", "by Reference Number", "R");
    win.radio("?Sequence:J", "by Job then Vendor", "J");
    win.radio("?Sequence:j", "by Job then PO Number", "j");
    win.end();
    win.end();
    win.group("?FormatGroup", "Report Format");
    win.option("?POL:SelectedCat", "", ui::use(f.SelectedCat, "@n1"));
    win.radio("?Format:0", "Detailed", "0");
    win.radio("?Format:1", "Omit Line Items", "1");
    win.radio("?Format:2", "Summary", "2");
    win.end();
    win.end();
    win.check("?POL:RefTo", "New Page for each Job", ui::use(f.RefTo, "@n1"));
    win.group("?OrientationGroup", "Orientation");
    win.option("?POL:Orientation", "", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.end();
    win.end();
    // fifth column: dates and equipment
    win.group("?Column5", "");
    win.group("?DateGroup", "Dates");
    win.dropList("?DateChoice", "", ui::use(dateChoice_, "@s25"));
    win.row("?DateFromRow", "From");
    win.entry("?POL:DateFrom", "", ui::use(f.DateFrom, "@d1b"));
    win.button("?CalendarFrom", "...", "Select a Date");
    win.end();
    win.row("?DateToRow", "To");
    win.entry("?POL:DateTo", "", ui::use(f.DateTo, "@d1b"));
    win.button("?CalendarTo", "...", "Select a Date");
    win.end();
    win.end();
    win.check("?POL:SelectedEquipment", "Select Equipment", ui::use(f.SelectedEquipment, "@n1"));
    win.group("?EquipmentGroup", "Equipment");
    win.row("?EQFromRow", "From");
    win.entry("?POL:EQFrom", "", text(f.EQFrom)).upper();
    win.button("?LookupEQFrom", "...", "Select equipment");
    win.end();
    win.row("?EQToRow", "To");
    win.entry("?POL:EQTo", "", text(f.EQTo)).upper();
    win.button("?LookupEQTo", "...", "Select equipment");
    win.end();
    win.end();
    win.end();
    win.end();   // columns
    win.end();   // all limit controls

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
    onAccepted("?LookupPOL:POFrom", [this] { lookupPO(rec_.POFrom); });
    onAccepted("?LookupPOL:POTo", [this] { lookupPO(rec_.POTo); });
    onAccepted("?POL:POFrom", [this] { poAccepted(rec_.POFrom, "?POL:POFrom"); });
    onAccepted("?POL:POTo", [this] { poAccepted(rec_.POTo, "?POL:POTo"); });
    onAccepted("?LookupPOL:VendorFrom", [this] { lookupVendor(rec_.VendorFrom); });
    onAccepted("?LookupPOL:VendorTo", [this] { lookupVendor(rec_.VendorTo); });
    onAccepted("?POL:VendorFrom", [this] { vendorAccepted(rec_.VendorFrom, "?POL:VendorFrom"); });
    onAccepted("?POL:VendorTo", [this] { vendorAccepted(rec_.VendorTo, "?POL:VendorTo"); });
    onAccepted("?LookupPOL:JobFrom", [this] { lookupJob(rec_.JobFrom); });
    onAccepted("?LookupPOL:JobTo", [this] { lookupJob(rec_.JobTo); });
    onAccepted("?POL:JobFrom", [this] { jobAccepted(rec_.JobFrom, "?POL:JobFrom"); });
    onAccepted("?POL:JobTo", [this] { jobAccepted(rec_.JobTo, "?POL:JobTo"); });
    onAccepted("?LookupPOL:CostCodeFrom", [this] { lookupCostCode(rec_.CostCodeFrom); });
    onAccepted("?LookupPOL:CostCodeTo", [this] { lookupCostCode(rec_.CostCodeTo); });
    onAccepted("?POL:CostCodeFrom", [this] { costCodeAccepted(rec_.CostCodeFrom, "?POL:CostCodeFrom"); });
    onAccepted("?POL:CostCodeTo", [this] { costCodeAccepted(rec_.CostCodeTo, "?POL:CostCodeTo"); });
    onKey("?POL:CostCodeFrom", ui::F2Key, [this] { lookupCostCode(rec_.CostCodeFrom); });
    onKey("?POL:CostCodeTo", ui::F2Key, [this] { lookupCostCode(rec_.CostCodeTo); });
    onAccepted("?LookupEQFrom", [this] { lookupEquipment(rec_.EQFrom); });
    onAccepted("?LookupEQTo", [this] { lookupEquipment(rec_.EQTo); });
    onAccepted("?POL:EQFrom", [this] { equipmentAccepted(rec_.EQFrom, "?POL:EQFrom"); });
    onAccepted("?POL:EQTo", [this] { equipmentAccepted(rec_.EQTo, "?POL:EQTo"); });
    onAccepted("?CalendarFrom", [this] { pickDate(rec_.DateFrom); });
    onAccepted("?CalendarTo", [this] { pickDate(rec_.DateTo); });
    onAccepted("?EditPOList", [this] { editPOs(); });
    onAccepted("?EditVendorList", [this] { editList("Purchase Order Vendor List", "Vendor IDs, one a line", PickedList::Vendors, lists_.vendors); });
    onAccepted("?EditJobList", [this] { editList("Purchase Order Job List", "Job IDs, one a line", PickedList::Jobs, lists_.jobs); });
    onAccepted("?EditCostCodeList", [this] {
      editList("Purchase Order Cost Code List", "Cost codes, one a line", PickedList::CostCodes, lists_.costCodes);
    });
    for (const char* c : {"?POL:SelectedPONumbers", "?POL:SelectedVendors", "?POL:SelectedJobs", "?POL:SelectedCostCodes",
                          "?POL:SelectedEquipment", "?DateChoice", "?POL:SelectedRef"})
      onAccepted(c, [this] { enableControls(); });
    // All, Range or List of each group enables its range entries or its list button at once
    for (const ChoiceNames& c : choiceNames_)
      onAccepted(c.choice, [this] {
        win.updateAll();
        enableControls();
      });
    onKey("?POL:POFrom", ui::F2Key, [this] { lookupPO(rec_.POFrom); });
    onKey("?POL:POTo", ui::F2Key, [this] { lookupPO(rec_.POTo); });
    onKey("?POL:VendorFrom", ui::F2Key, [this] { lookupVendor(rec_.VendorFrom); });
    onKey("?POL:VendorTo", ui::F2Key, [this] { lookupVendor(rec_.VendorTo); });
    onKey("?POL:JobFrom", ui::F2Key, [this] { lookupJob(rec_.JobFrom); });
    onKey("?POL:JobTo", ui::F2Key, [this] { lookupJob(rec_.JobTo); });
    onKey("?POL:EQFrom", ui::F2Key, [this] { lookupEquipment(rec_.EQFrom); });
    onKey("?POL:EQTo", ui::F2Key, [this] { lookupEquipment(rec_.EQTo); });
    onKey("?POL:DateFrom", ui::F2Key, [this] { pickDate(rec_.DateFrom); });
    onKey("?POL:DateTo", ui::F2Key, [this] { pickDate(rec_.DateTo); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = POLimitsRecord();
      pp::primeListingFormat(rec_);
      win.title("Adding a Purchase Order Listing  (New)");
    } else {
      rec_ = POL.rec();
      lists_ = pp::readListingLists(rec_.LimitID);
      const std::string title = "  (" + clip(rec_.ReportTitle.str()) + ")";
      win.title(request == ui::ViewRecord     ? "View Record"
                : request == ui::DeleteRecord ? title
                                              : "Changing a Purchase Order Listing" + title);
    }
    pp::fixListingFormat(rec_);
    dateChoice_ = pp::dateChoiceOf(rec_);
    inactive_ = clip(rec_.CatFrom.str()).empty() ? 0 : 1;
    closed_ = clip(rec_.CatTo.str()).empty() ? 0 : 1;
    std::vector<std::string> users = userIds();
    if (std::find(users.begin(), users.end(), clip(rec_.UserID.str())) == users.end()) users.push_back(clip(rec_.UserID.str()));
    win["?POL:UserID"].items(users);
    win["?DateChoice"].items({std::begin(pp::kDateChoices), std::end(pp::kDateChoices)});
    if (GENERIC) {
      for (const char* c : {"?JobGroup", "?CostCodeGroup", "?EquipmentGroup", "?POL:SelectedEquipment", "?IncludeGroup",
                            "?Sequence:J", "?Sequence:j", "?POL:RefTo", "?InactiveJobs", "?ClosedJobs"})
        win[c].hide();
    }
    const ui::Level l = ModuleWindow::Init();
    readOnly_ = request == ui::ViewRecord || (request != ui::InsertRecord && pp::listingLockedAgainstMe(rec_));
    enableControls();
    if (readOnly_) {
      win["?AllGroup"].disable();
      win["?LoadDefaults"].disable();
    }
    return l;
  }

 private:
  // An All / Range / List group with its range rows (each with a lookup button) and list button.
  template <class From, class To>
  void choice(const char* group, const char* caption, uint8_t& selected, const char* fromRow, const char* fromName, From from,
              const char* toRow, const char* toName, To to, const char* listButton, const char* listCaption, const char* mode) {
    win.group(group, caption);
    win.option(std::string(group) + ":Choice", "", ui::use(selected, "@n1"));
    win.radio(std::string(group) + ":All", "All", "0");
    win.radio(std::string(group) + ":Range", "Range", "1");
    win.radio(std::string(group) + ":List", "List", "2");
    win.end();
    win.row(fromRow, "From");
    const bool lookups = std::string(mode) != "plain";
    auto& e1 = win.entry(fromName, "", from);
    if (lookups) win.button(std::string("?Lookup") + (fromName + 1), "...", "Select from the list");
    win.end();
    win.row(toRow, "To");
    auto& e2 = win.entry(toName, "", to);
    if (lookups) win.button(std::string("?Lookup") + (toName + 1), "...", "Select from the list");
    win.end();
    if (std::string(mode) != "") {
      e1.upper();
      e2.upper();
    }
    win.button(listButton, listCaption);
    win.end();
    choiceNames_.push_back({std::string(group) + ":Choice", fromRow, toRow, listButton, &selected});
  }

  void enableControls() {
    auto& f = rec_;
    if (f.SelectedRef == 2) {
      f.SelectedJobs = 0;
      f.SelectedCostCodes = 0;
    }
    for (const auto& c : choiceNames_) {
      win[c.from].disable(*c.selected != 1);
      win[c.to].disable(*c.selected != 1);
      win[c.list].disable(*c.selected != 2);
    }
    win["?JobGroup"].disable(f.SelectedRef == 2);
    win["?CostCodeGroup"].disable(f.SelectedRef == 2);
    win["?EquipmentGroup"].disable(f.SelectedEquipment != 1);
    const bool dates = dateChoice_ != pp::kDateChoices[0];
    for (const char* c : {"?DateFromRow", "?DateToRow"}) win[c].disable(!dates);
    win.displayAll();
  }

  template <class T>
  void editList(const std::string& title, const std::string& prompt, PickedList::Kind kind, std::vector<T>& values) {
    std::vector<std::string> now;
    for (const auto& v : values) {
      if constexpr (std::is_same_v<T, uint32_t>) now.push_back(std::to_string(v));
      else now.push_back(v);
    }
    PickedList w(title, prompt, kind, now);
    if (w.Run() != ui::RequestCompleted) return;
    values.clear();
    for (const auto& v : w.values()) {
      if constexpr (std::is_same_v<T, uint32_t>) values.push_back(uint32_t(std::strtoul(v.c_str(), nullptr, 10)));
      else values.push_back(rt::upper(v));
    }
  }
  // The PO list is kept by the POs' internal ids and edited by their numbers.
  void editPOs() {
    std::vector<std::string> now;
    for (uint32_t id : lists_.pos)
      if (const std::string n = po::poNumberOf(id); !n.empty()) now.push_back(n);
    PickedList w("Purchase Order List", "PO numbers, one a line", PickedList::POs, now);
    if (w.Run() != ui::RequestCompleted) return;
    lists_.pos.clear();
    for (const auto& v : w.values())
      if (const uint32_t id = po::poIdOfNumber(v)) lists_.pos.push_back(id);
  }

  void lookupPO(rt::String<20>& field) {
    if (const std::string n = pickPO(); !n.empty()) field = n;
    win.displayAll();
  }
  void poAccepted(rt::String<20>& field, const char* entry) {
    const std::string typed = clip(field.str());
    if (acceptingAll() || typed.empty() || po::poIdOfNumber(typed)) return;
    if (const std::string n = pickPO(); !n.empty()) field = n;
    else select(entry);
    win.displayAll();
  }
  void lookupVendor(uint32_t& v) {
    if (const uint32_t id = pickVendor()) v = id;
    win.displayAll();
  }
  void vendorAccepted(uint32_t& v, const char* entry) {
    if (acceptingAll() || v == 0 || vendorOnFile(v)) return;
    if (const uint32_t id = pickVendor()) v = id;
    else select(entry);
    win.displayAll();
  }
  void lookupJob(rt::String<10>& j) {
    if (const std::string chosen = pickJob(); !chosen.empty()) j = chosen;
    win.displayAll();
  }
  // A part of a job's name: one job is taken at once, several are offered in a pop-up to choose
  // from; a job still not found opens the job lookup.  A cancelled choice leaves the entry as typed.
  void jobAccepted(rt::String<10>& j, const char* entry) {
    if (acceptingAll()) return;
    const format_lookups::Checked<std::string> c = format_lookups::checkTypedJob(rt::upper(clip(j.str())));
    j = rt::upper(clip(c.value));
    if (c.refocus) select(entry);
    win.displayAll();
  }
  void lookupCostCode(rt::String<10>& c) {
    if (const std::string chosen = pickCostCode(); !chosen.empty()) c = chosen;
    win.displayAll();
  }
  // A cost code that is not on file opens the cost code lookup.
  void costCodeAccepted(rt::String<10>& c, const char* entry) {
    const std::string typed = clip(c.str());
    if (acceptingAll() || typed.empty() || costCodeOnFile(typed)) return;
    const std::string chosen = pickCostCode();
    if (!chosen.empty()) c = chosen;
    else select(entry);
    win.displayAll();
  }
  void lookupEquipment(rt::String<10>& e) {
    if (const std::string chosen = pickEquipment(); !chosen.empty()) e = chosen;
    win.displayAll();
  }
  void equipmentAccepted(rt::String<10>& e, const char* entry) {
    const std::string typed = clip(e.str());
    if (acceptingAll() || typed.empty() || equipmentOnFile(typed)) return;
    if (const std::string chosen = pickEquipment(); !chosen.empty()) e = chosen;
    else select(entry);
    win.displayAll();
  }
  void pickDate(int32_t& d) {
    if (const int chosen = ui::calendar(d, "Select a Date")) d = chosen;
    win.displayAll();
  }

  void loadDefaults() {
    if (ui::message("Are you sure you want to replace the displayed|limits with default limits?", "Confirm Loading Default Limits",
                    ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    pp::loadListingDefaults(rec_);   // the picked lists stay
    inactive_ = closed_ = 0;
    enableControls();
  }

  // The window's own values go back into the record.
  void take() {
    rec_.ModifyDate = rt::today();
    pp::setDateChoice(rec_, dateChoice_);
    rec_.CatFrom = inactive_ ? "1" : "";
    rec_.CatTo = closed_ ? "1" : "";
  }
  bool write() {
    take();
    std::string error;
    if (!pp::saveListingFormat(rec_, &lists_, error)) {
      ui::message(error, kFormTitle, ui::Icon::Exclamation);
      return false;
    }
    POL = rec_;
    return true;
  }
  void ok() {
    if (request == ui::ViewRecord || readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    if (request == ui::DeleteRecord) {
      if (DeleteOnConfirm([&](std::string& e) { return pp::deleteListingFormat(rec_.LimitID, e); })) close(ui::RequestCompleted);
      return;
    }
    if (!acceptAll()) return;
    if (write()) close(ui::RequestCompleted);
  }
  void saveAndPrint() {
    if (!readOnly_ && (!acceptAll() || !write())) return;
    if (rec_.LimitID == 0) return;
    printFormat(rec_.LimitID);
    if (const auto f = saved_formats::readFormat<POLimitsRecord>(pp::kListingLimitFile, rec_.LimitID)) {
      rec_ = *f;
      POL = *f;
    }
    dateChoice_ = pp::dateChoiceOf(rec_);
    win.displayAll();
  }

  struct ChoiceNames {
    std::string choice, from, to, list;
    uint8_t* selected;
  };
  POLimitsRecord rec_;
  pp::ListingLists lists_;
  std::string dateChoice_;
  uint8_t inactive_ = 0, closed_ = 0;
  bool readOnly_ = false;
  std::vector<ChoiceNames> choiceNames_;
};

// ---- the list -------------------------------------------------------------------------------------

class POListingList : public ModuleWindow<ui::WindowManager> {
 public:
  POListingList() : ModuleWindow(kListTitle, "BrowsePOListLimits") {
    request = GlobalRequest;
    only_ = uint32_t(GlobalReportLimit);
    win.entry("?LOC:Locator", "Locate", ui::use(locator_, "@s20"));
    win.list("?Browse:1");
    win.buttons();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?Favorite", "", "Add to Favorite Reports").icon("favorite.ico");
    win.button("?Copy", "", "Duplicate Highlighted Report").icon("copy.ico");
    win.button("?Print", "&Print").icon("print.ico");
    win.button("?Close", "Close");
    win.button("?Help", "&Help");
    win.end();
    buf_.Report = pp::kListingFamily;
    src_.order({"POL:Report", "UPPER(POL:ReportTitle)"});
    src_.locator([this](const std::string& t) {
      buf_.clear();
      buf_.Report = pp::kListingFamily;
      buf_.ReportTitle = t;
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("POL:ReportTitle", "Report Title", shown([this] { return buf_.ReportTitle.str(); }), 160);
    brw_->column("POL:UserID", "User ID", shown([this] { return buf_.UserID.str(); }), 44);
    brw_->column("POL:ModifyDate", "Modify Date",
                 shown([this] { return rt::clip(rt::format(static_cast<long long>(buf_.ModifyDate), "@d1b")); }), 61);
    brw_->locator(&win["?LOC:Locator"]);
    brw_->range([this] { return clip(buf_.Report.str()) == pp::kListingFamily; });
    brw_->filter([this] { return only_ == 0 || buf_.LimitID == only_; });
    brw_->onPage(vendor_ui::greenBar);
    cancelButton("?Close", ui::RequestCompleted);
    onAccepted("?Insert", [this] { update(ui::InsertRecord); });
    onAccepted("?Change", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { update(ui::DeleteRecord); });
    onAccepted("?Copy", [this] { copy(); });
    onAccepted("?Favorite", [this] { favourite(); });
    onAccepted("?Print", [this] { print(); });
    onKey("", ui::InsertKey, [this] { press("?Insert"); });
    onKey("", ui::AltKey | 'I', [this] { press("?Insert"); });
    onKey("?Print", ui::MouseRight, [this] { PrintMenu([this] { print(); }); });
  }

  ui::Level Init() override {
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | 'I');
    win["?Print"].alert(ui::MouseRight);
    if (only_)
      for (const char* b : {"?Insert", "?Delete", "?Favorite"}) win[b].hide();
    return ModuleWindow::Init();
  }

 private:
  bool current() { return brw_->selected() > 0 && brw_->fetchSelected(); }
  void update(int req) {
    if (req != ui::InsertRecord && !current()) return;
    if (req == ui::DeleteRecord && pp::listingLockedAgainstMe(buf_.rec())) {
      ui::beep();
      ui::message(pp::listingLockedText(buf_.rec()), "Report Cannot Be Deleted", ui::Icon::Exclamation);
      return;
    }
    POL = buf_.rec();
    const uint32_t was = req == ui::InsertRecord ? 0 : buf_.LimitID;
    POListingForm form(req);
    form.Run();
    brw_->resetFromStart();
    if (req == ui::DeleteRecord) return;
    // the format added is highlighted; a format changed, or left alone, stays highlighted
    const uint32_t id = req == ui::InsertRecord && form.response == ui::RequestCompleted ? POL.LimitID : was;
    if (!id) return;
    buf_.clear();
    buf_.LimitID = id;
    if (acc_.TryFetch(POLimitsRecord::KeyLimitID) == db::Level::Benign) brw_->reposition();
  }
  void copy() {
    if (!current()) return;
    std::string error;
    const uint32_t id = pp::copyListingFormat(buf_.LimitID, error);
    if (!id) {
      ui::message(error, "Duplicate Highlighted Report", ui::Icon::Exclamation);
      return;
    }
    brw_->resetFromStart();
    if (const auto f = saved_formats::readFormat<POLimitsRecord>(pp::kListingLimitFile, id)) {
      buf_ = *f;
      POL = *f;
      brw_->reposition();
    }
  }
  void favourite() {
    if (!current()) return;
    std::string error;
    switch (pp::addListingFavourite(buf_.rec(), error)) {
      case pp::Favourite::AlreadyThere:
        if (GLO.AudibleBeeps) ui::beep();
        ui::message("This report has already been added to your Favorite Report list.", "Report Already Added",
                    ui::Icon::Exclamation);
        break;
      case pp::Favourite::Added:
        ui::message("This report has now been added to your Favorite Report list", "Report Added", ui::Icon::None);
        break;
      case pp::Favourite::Failed:
        ui::message(error, "Add to Favorite Reports", ui::Icon::Exclamation);
        break;
    }
  }
  void print() {
    if (!current()) {
      ui::message("This report cannot be printed without first creating |a 'Report Format' with the desired report limits.|"
                  "Press the Insert button to create a report format.",
                  "No Report Format Selected", ui::Icon::Exclamation);
      return;
    }
    printFormat(buf_.LimitID);
  }

  uint32_t only_ = 0;
  std::string locator_;
  db::Buffer<POLimitsRecord> buf_{"POLimits"};
  db::Access<POLimitsRecord> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void BrowsePOListLimits() {
  POListingList list;
  GlobalResponse = uint8_t(list.Run());
}

void UpdatePOListLimits() {
  POListingForm form(GlobalRequest);
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Purchase Orders", 45, "Purchase Order &Listing", BrowsePOListLimits);

}  // namespace twkap
