// The saved formats of the vendor lists: the list "Vendor Listings", the form of one format with
// its picked vendors and user-defined tests (written with the format at OK or Save and Print, so
// Cancel leaves everything as it was), the filter builder and the dispatcher PRINTAPVENDORSERVER.
#include <algorithm>
#include <cstdlib>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/windows/format_lookups.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/vendor_lists/vendor_list_rules.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/windows/exports.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace vl = vendor_lists;
using namespace format_lookups;
using vendor_ui::text;

constexpr const char* kListTitle = "Vendor Listings";
constexpr const char* kLabelMenu =
    "5160 Mailing Labels (30 a sheet)|5161 Mailing Labels (20 a sheet)|5366 File Folder Labels|5385 Rotary Cards";
constexpr const char* kLabelCodes[] = {"5160", "5161", "5366", "5385"};

std::string clip(const std::string& s) { return rt::clip(s); }

// Prints a stored format: its filter, its id in DecimalVariable, the job vendor list, then the
// dispatcher; the preview is turned back on when it was off for this print.
void printFormat(uint32_t id) {
  APLimitsRecord f;
  if (!vl::fetchFormat(id, f)) return;
  APL = f;
  BuildVendorListFilter();
  DecimalVariable = rt::Decimal((long long)id);
  vl::rebuildJobVendorList(f);
  PRINTAPVENDORSERVER();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

class VendorListForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit VendorListForm(int req) : ModuleWindow("Update the APLimits File", "UpdateAPVendorListLimits") {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, "APL", text(f.ReportTitle), text(f.UserID), ui::use(f.Locked, "@n1"));
    win.end();
    win.row();
    win.group("?VendorGroup", "Vendor Selection");
    AllRangeList(win, "?APL:SelectedVendors", "", ui::use(f.SelectedVendors, "@n1"), "?Vendors");
    win.button("?EditVendorList", "Edit Vendor List");
    win.check("?APL:Overpayments", "Skip Inactive", ui::use(f.Overpayments, "@n1"));
    win.check("?APL:DuplicateNumber", "Print Only \"Mailing List\" Vendors", ui::use(f.DuplicateNumber, "@n1"));
    win.button("?VendorUD", "User Defined", "User defined tests of the vendors");
    win.group("?NameGroup", "Vendor Names");
    RangeRow(win, "?NameFromRow", "From", "?APL:NameFrom", text(f.NameFrom), "?LookupNameFrom", "Select a vendor");
    RangeRow(win, "?NameToRow", "To", "?APL:NameTo", text(f.NameTo), "?LookupNameTo", "Select a vendor");
    win.end();
    win.group("?NumberGroup", "Vendors");
    RangeRow(win, "?VendorFromRow", "From", "?APL:VendorFrom", ui::use(f.VendorFrom, "@n_5b"), "?LookupVendorFrom", "Select a vendor");
    RangeRow(win, "?VendorToRow", "To", "?APL:VendorTo", ui::use(f.VendorTo, "@n_5b"), "?LookupVendorTo", "Select a vendor");
    win.end();
    win.end();
    win.group("?InsuranceGroup", "Insurance");
    insuranceRow("WC", "Workers Comp", f.PayStatusOpen, f.PayStatusUnposted, f.RefFrom, f.DuplicateAmount);
    insuranceRow("GL", "General Liability", f.PayStatusReady, f.PayStatusAsOf, f.RefTo, f.SelectedCostCodes);
    insuranceRow("EX", "Excess Liability", f.PayStatusPaid, f.SeparateByJob, f.FPFrom, f.SelectedDates);
    insuranceRow("AU", "Auto", f.VendorsWithNoInvoices, f.RetentionInAging, f.FPTo, f.RetentionInApprovedAmount);
    win.end();
    win.end();
    win.row();
    win.group("?TypeGroup", "Vendor Type");
    win.option("?APL:InvoiceType", "", text(f.InvoiceType));
    win.radio("?Type:V", "Vendors", "V");
    win.radio("?Type:S", "Subcontractors", "S");
    win.radio("?Type:B", "Both", "B");
    win.end();
    win.end();
    win.group("?OrderGroup", "Print Order");
    win.option("?APL:PrintOrder", "", text(f.PrintOrder));
    win.radio("?Order:I", "Vendor Number", "I");
    win.radio("?Order:N", "Vendor Name", "N");
    win.end();
    win.end();
    win.group("?FormatGroup", "Report Format");
    win.option("?APL:ReportFormat", "", text(f.ReportFormat));
    win.radio("?Format:Na", "Name && Number", "Na");
    win.radio("?Format:Ad", "Address Listing", "Ad");
    win.row();
    win.radio("?Format:De", "Detail (", "De");
    win.check("?APL:SelectedInvoices", "Include User-Defined Fields)", ui::use(f.SelectedInvoices, "@n1"));
    win.end();
    win.radio("?Format:Ma", "Mailing Labels", "Ma");
    win.radio("?Format:Ph", "Phone Number", "Ph");
    win.end();
    win.button("?LabelFormat", "Label Format (Click to Select)");
    win.end();
    win.group("?OrientationGroup", "Orientation");
    win.option("?APL:Orientation", "", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.end();
    win.group("?JobGroup", "Job");
    win.check("?APL:SelectedJobs", "One Job Only", ui::use(f.SelectedJobs, "@n1"));
    RangeRow(win, "?JobRow", "Job", "?APL:JobFrom", text(f.JobFrom), "?LookupJob", "Select a job").upper();
    win.end();
    win.end();
    win.end();   // all data controls

    win.buttons();
    win.button("?LoadDefaults", "Load Defaults");
    win.button("?OK", "&OK");
    win.button("?SaveAndPrint", "Save and &Print").icon("print.ico");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();

    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaults(); });
    onAccepted("?LookupVendorFrom", [this] { lookupVendor(rec_.VendorFrom); });
    onAccepted("?LookupVendorTo", [this] { lookupVendor(rec_.VendorTo); });
    onAccepted("?APL:VendorFrom", [this] { vendorAccepted(rec_.VendorFrom, "?APL:VendorFrom"); });
    onAccepted("?APL:VendorTo", [this] { vendorAccepted(rec_.VendorTo, "?APL:VendorTo"); });
    onAccepted("?LookupNameFrom", [this] { lookupName(rec_.NameFrom); });
    onAccepted("?LookupNameTo", [this] { lookupName(rec_.NameTo); });
    onAccepted("?APL:NameFrom", [this] { nameAccepted(rec_.NameFrom, "?APL:NameFrom"); });
    onAccepted("?APL:NameTo", [this] { nameAccepted(rec_.NameTo, "?APL:NameTo"); });
    onAccepted("?LookupJob", [this] { lookupJob(); });
    onAccepted("?APL:JobFrom", [this] { jobAccepted(); });
    onKey("?APL:JobFrom", ui::F2Key, [this] { lookupJob(); });
    onKey("?APL:VendorFrom", ui::F2Key, [this] { lookupVendor(rec_.VendorFrom); });
    onKey("?APL:VendorTo", ui::F2Key, [this] { lookupVendor(rec_.VendorTo); });
    onAccepted("?EditVendorList", [this] { EditPickedVendors("Vendor List", lists_.vendors); });
    onAccepted("?VendorUD", [this] {
      editList("User Defined Vendor Tests",
               "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)",
               ListKind::Tests, lists_.tests);
    });
    onAccepted("?LabelFormat", [this] { pickLabel(); });
    for (const char* c : {"?APL:SelectedVendors", "?APL:PrintOrder", "?APL:ReportFormat", "?APL:SelectedJobs", "?WC:Next",
                          "?GL:Next", "?EX:Next", "?AU:Next"})
      onAccepted(c, [this] { enableControls(); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = APLimitsRecord();
      vl::primeFormat(rec_);
      win.title("Inserting a Vendor Listing  (New)");
    } else {
      rec_ = APL.rec();
      lists_ = vl::readFormatLists(rec_.LimitID);
      const std::string suffix = "  (" + clip(rec_.ReportTitle.str()) + ")";
      win.title(request == ui::ViewRecord     ? std::string("View Record")
                : request == ui::DeleteRecord ? "Update the APLimits File" + suffix
                                              : "Changing a Vendor Listing" + suffix);
    }
    vl::fixFormat(rec_);
    win["?APL:UserID"].items(OwnerChoices(rec_.UserID.str()));
    for (const char* g : {"?TypeGroup", "?JobGroup"}) win[g].hide(GENERIC != 0);
    const ui::Level l = ModuleWindow::Init();
    enableControls();
    // at open the stock can be chosen whatever the format; choosing a format then applies the rule
    win["?LabelFormat"].enable();
    readOnly_ = request == ui::ViewRecord || (request != ui::InsertRecord && vl::lockedAgainstMe(rec_));
    if (readOnly_) {
      win["?AllGroup"].disable();
      win["?LoadDefaults"].disable();
    }
    return l;
  }

 private:
  ui::Level TakeEvent() override {
    // "To" takes "From" when it gets the focus empty
    if (event() == ui::Event::Selected && field("?APL:NameTo") && clip(rec_.NameTo.str()).empty()) {
      rec_.NameTo = rec_.NameFrom.str();
      if (rec_.VendorTo == 0) rec_.VendorTo = rec_.VendorFrom;
      win.displayAll();
    }
    if (event() == ui::Event::Selected && field("?APL:VendorTo") && rec_.VendorTo == 0) {
      rec_.VendorTo = rec_.VendorFrom;
      win.displayAll();
    }
    return ModuleWindow::TakeEvent();
  }
  template <class Days>
  void insuranceRow(const std::string& k, const char* caption, uint8_t& expired, uint8_t& next, Days& days, uint8_t& non) {
    win.row("?" + k + ":Row", caption);
    win.check("?" + k + ":Expired", "Expired", ui::use(expired, "@n1"));
    win.check("?" + k + ":Next", "Expires Next:", ui::use(next, "@n1"));
    win.entry("?" + k + ":Days", "", ui::use(days, "@n-6b"));
    win.prompt("?" + k + ":DaysText", "Days");
    win.check("?" + k + ":NonCompliant", "Non-Compliant", ui::use(non, "@n1"));
    win.end();
  }

  void enableControls() {
    auto& f = rec_;
    const bool range = f.SelectedVendors == 1, list = f.SelectedVendors == 2;
    const bool byName = clip(f.PrintOrder.str()) == "N";
    win["?EditVendorList"].hide(!list);
    win["?NameGroup"].hide(!range || !byName);
    win["?NumberGroup"].hide(!range || byName);
    const std::string format = clip(f.ReportFormat.str());
    win["?LabelFormat"].disable(format != "Ma");
    win["?OrientationGroup"].disable(format != "De");
    win["?APL:SelectedInvoices"].disable(format != "De");
    const uint8_t next[4] = {f.PayStatusUnposted, f.PayStatusAsOf, f.SeparateByJob, f.RetentionInAging};
    const char* keys[4] = {"WC", "GL", "EX", "AU"};
    for (int i = 0; i < 4; ++i) {
      win[std::string("?") + keys[i] + ":Days"].disable(!next[i]);
      win[std::string("?") + keys[i] + ":DaysText"].disable(!next[i]);
    }
    win["?JobRow"].disable(!f.SelectedJobs);
    const std::string code = clip(f.LabelFormat.str());
    win["?LabelFormat"].text(code.empty() ? "Label Format (Click to Select)" : "Select Label Format (" + code + ")");
    win.displayAll();
  }

  void lookupVendor(uint32_t& v) {
    if (const uint32_t id = pickVendor()) v = id;
    win.displayAll();
  }
  void vendorAccepted(uint32_t& v, const char* entry) {
    if (acceptingAll()) return;
    const auto c = checkTypedVendor(v);
    v = c.value;
    if (c.refocus) select(entry);
    win.displayAll();
  }
  void lookupName(rt::String<50>& name) {
    if (const uint32_t id = pickVendor()) name = vendorName(id);
    win.displayAll();
  }
  // A typed name is kept when a vendor has it; otherwise the vendor list opens to choose one.
  void nameAccepted(rt::String<50>& name, const char* entry) {
    if (acceptingAll() || clip(name.str()).empty()) return;
    if (vendorNameOnFile(name.str())) return;
    if (const uint32_t id = pickVendor()) name = vendorName(id);
    else select(entry);
    win.displayAll();
  }
  void lookupJob() {
    const std::string chosen = pickJob();
    if (!chosen.empty()) rec_.JobFrom = chosen;
    win.displayAll();
  }
  void jobAccepted() {
    if (acceptingAll()) return;
    const auto c = checkTypedJob(clip(rec_.JobFrom.str()));
    rec_.JobFrom = c.value;
    if (c.refocus) select("?APL:JobFrom");
    win.displayAll();
  }
  void pickLabel() {
    const int chosen = ui::popup(kLabelMenu);
    if (chosen >= 1 && chosen <= 4) rec_.LabelFormat = kLabelCodes[chosen - 1];
    enableControls();
  }
  void loadDefaults() {
    if (!AskLoadDefaults()) return;
    vl::loadDefaults(rec_);
    lists_ = {};   // emptied with the format when it is saved; Cancel keeps the stored lists
    enableControls();
  }
  bool write() {
    std::string error;
    if (!vl::saveFormat(rec_, &lists_, error)) {
      ui::message(error, kListTitle, ui::Icon::Exclamation);
      return false;
    }
    APL = rec_;
    furniture().RememberSaved();
    return true;
  }
  void ok() {
    if (request == ui::ViewRecord || readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    if (request == ui::DeleteRecord) {
      if (DeleteOnConfirm([&](std::string& e) { return vl::deleteFormat(rec_.LimitID, e); })) close(ui::RequestCompleted);
      return;
    }
    if (!acceptAll()) return;
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  void saveAndPrint() {
    if (!readOnly_ && !acceptAll()) return;
    if (!readOnly_ && !write()) return;
    if (rec_.LimitID == 0) return;   // a new format not written: nothing to print
    printFormat(rec_.LimitID);
    vl::fetchFormat(rec_.LimitID, rec_);
    win.displayAll();
  }

  APLimitsRecord rec_;
  vl::FormatLists lists_;
  bool readOnly_ = false;
};

}  // namespace

VendorListHandOver& VendorListLimits() {
  static VendorListHandOver h;
  return h;
}

void BuildVendorListFilter() {
  APLimitsRecord f = APL.rec();
  if (vl::fetchFormat(f.LimitID, f)) APL = f;
  ReportFilter = vl::vendorFilterExpression(f);
}

void PRINTAPVENDORSERVER() {
  const APLimitsRecord f = APL.rec();
  const vl::FormatLists lists = vl::readFormatLists(f.LimitID);
  VendorListHandOver& h = VendorListLimits();
  h.lines = vl::describe(f, lists, vl::vendorFieldCaptions());
  h.userTests = lists.tests.empty() ? 0 : 1;
  const std::string code = clip(f.ReportFormat.str());
  const std::string label = clip(f.LabelFormat.str()).substr(0, 4);
  if (code == "De") PrintAPVDetail();
  else if (code == "Na") PrintAPVName();
  else if (code == "Ph") PrintAPVPhone();
  else if (code == "Ad") PrintAPVAddress();
  else if (code == "Ma" && label == "5160") Avery5160();
  else if (code == "Ma" && label == "5161") Avery5161();
  else if (code == "Ma" && label == "5366") Avery5366();
  else if (code == "Ma" && label == "5385") Avery5385();
}

void BrowseAPVendorListLimits() {
  static const SavedFormatListLook look = [] {
    SavedFormatListLook l{kListTitle, "BrowseAPVendorListLimits", "APL", vl::kVendorListFormats, 113 * 2, 44, 61};
    l.listTip = "List of Vendors";
    l.printTip = "Generate Report";
    return l;
  }();
  RunSavedFormatList<APLimitsRecord, VendorListForm>(look, APL, [](const APLimitsRecord& f) { printFormat(f.LimitID); });
}

void UpdateAPVendorListLimits() {
  VendorListForm form(GlobalRequest);
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Reports", 500, "&Vendor Lists and Labels", BrowseAPVendorListLimits);

}  // namespace twkap
