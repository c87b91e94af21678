// The saved formats of the vendor lists: the list "Vendor Listings", the form of one format with
// its picked vendors and user-defined tests (written with the format at OK or Save and Print, so
// Cancel leaves everything as it was), the filter builder and the dispatcher PRINTAPVENDORSERVER.
#include <algorithm>
#include <cstdlib>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/windows/format_lookups.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/saved_format_form.h"
#include "twkap/vendor_lists/vendor_list_rules.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace vl = vendor_lists;
using namespace format_lookups;

constexpr const char* kListTitle = "Vendor Listings";
// The popup answers with the position of the choice counted from 1, and pickLabel() looks that
// position up in kLabelCodes, so both lists must keep the same order. Choice 2, the 5161 labels,
// takes kLabelCodes[1], which is "5161".
constexpr const char* kLabelMenu =
    "5160 Mailing Labels (30 a sheet)|5161 Mailing Labels (20 a sheet)|5366 File Folder Labels|5385 Rotary Cards";
// PRINTAPVENDORSERVER compares the stored code with these same four texts, so a further stock
// needs an entry here and in the menu, the upper bound in pickLabel() raised, and a branch in the
// dispatcher.
constexpr const char* kLabelCodes[] = {"5160", "5161", "5366", "5385"};

std::string clip(const std::string& s) { return rt::clip(s); }

// Prints a stored format: its filter, its id in DecimalVariable, the job vendor list, then the
// dispatcher; the preview is turned back on when it was off for this print.
void printFormat(uint32_t id) {
  // The format is read again by its id, so what prints is the stored record; when it can't be
  // fetched, nothing is printed and the globals stay as they were.
  APLimitsRecord f;
  if (!vl::fetchFormat(id, f)) return;
  // APL has to be filled first: the filter builder and the dispatcher take no argument and both
  // start from the record in it.
  APL = f;
  BuildVendorListFilter();
  DecimalVariable = rt::Decimal((long long)id);
  vl::rebuildJobVendorList(f);
  PRINTAPVENDORSERVER();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

constexpr FormatFormLook kLook{"Update the APLimits File", "UpdateAPVendorListLimits", "APL", "Inserting a Vendor Listing  (New)",
                               "Changing a Vendor Listing", "Update the APLimits File", kListTitle};

// The form of one saved format. Its controls are bound straight to the fields of rec_, and apply()
// then derives from rec_ what is shown and enabled. Many APLimits columns carry another meaning
// here than their name says: Overpayments holds "Skip Inactive" and DuplicateNumber holds the
// mailing list choice, so go by the caption beside the binding before using a column elsewhere.
class VendorListForm : public SavedFormatForm<APLimitsRecord> {
 public:
  explicit VendorListForm(int req) : SavedFormatForm(kLook, vl::kVendorListFormats, APL, req) {
    auto& f = rec_;
    // Rows and groups nest, and each win.end() closes the innermost one still open. This row holds
    // the vendor and insurance groups side by side; the second row holds the type, order, format
    // and job choices.
    win.row();
    win.group("?VendorGroup", "Vendor Selection");
    AllRangeList(win, "?APL:SelectedVendors", "", ui::use(f.SelectedVendors, "@n1"), "?Vendors");
    win.button("?EditVendorList", "Edit Vendor List");
    win.check("?APL:Overpayments", "Skip Inactive", ui::use(f.Overpayments, "@n1"));
    win.check("?APL:DuplicateNumber", "Print Only \"Mailing List\" Vendors", ui::use(f.DuplicateNumber, "@n1"));
    win.button("?VendorUD", "User Defined", "User defined tests of the vendors");
    range({"Name", "Vendor Names", nullptr, nullptr, "NameFrom", "NameTo", text(f.NameFrom), text(f.NameTo),
           &names_});
    rangeEnd();
    range({"Number", "Vendors", nullptr, nullptr, "VendorFrom", "VendorTo", ui::use(f.VendorFrom, "@n_5b"),
           ui::use(f.VendorTo, "@n_5b"), &format_form::vendors()});
    rangeEnd();
    win.end();
    win.group("?InsuranceGroup", "Insurance");
    // The arguments are the columns for expired, expires next, number of days and non-compliant,
    // in that order. Workers Comp thus keeps its days in RefFrom and its "Expires Next" tick in
    // PayStatusUnposted; apply() names the four tick columns again and must agree with these rows.
    insuranceRow("WC", "Workers Comp", f.PayStatusOpen, f.PayStatusUnposted, f.RefFrom, f.DuplicateAmount);
    insuranceRow("GL", "General Liability", f.PayStatusReady, f.PayStatusAsOf, f.RefTo, f.SelectedCostCodes);
    insuranceRow("EX", "Excess Liability", f.PayStatusPaid, f.SeparateByJob, f.FPFrom, f.SelectedDates);
    insuranceRow("AU", "Auto", f.VendorsWithNoInvoices, f.RetentionInAging, f.FPTo, f.RetentionInApprovedAmount);
    win.end();
    win.end();
    win.row();
    choice("?APL:InvoiceType", "Vendor Type", text(f.InvoiceType),
           {{"?Type:V", "Vendors", "V"}, {"?Type:S", "Subcontractors", "S"}, {"?Type:B", "Both", "B"}}, "?TypeGroup");
    choice("?APL:PrintOrder", "Print Order", text(f.PrintOrder), {{"?Order:I", "Vendor Number", "I"}, {"?Order:N", "Vendor Name", "N"}},
           "?OrderGroup");
    win.group("?FormatGroup", "Report Format");
    // The two-letter values of these radios are what apply() and PRINTAPVENDORSERVER compare with,
    // so a changed code must change in all three places.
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
    orientation();
    win.group("?JobGroup", "Job");
    win.check("?APL:SelectedJobs", "One Job Only", ui::use(f.SelectedJobs, "@n1"));
    win.row("?JobRow", "Job");
    win.entry("?APL:JobFrom", "", text(f.JobFrom)).upper();
    win.button("?LookupJob", "...", "Select a job");
    win.end();
    checked("SelectedJobs", f.SelectedJobs, {"?JobRow"});
    win.end();
    win.end();
    finish();
    onAccepted("?EditVendorList", [this] { format_form::editPicked("Vendor List", format_form::vendors(), lists_); });
    onAccepted("?VendorUD", [this] { format_form::editPicked("User Defined Vendor Tests", tests_, lists_); });
    onAccepted("?LookupJob", [this] { lookupJob(); });
    onAccepted("?APL:JobFrom", [this] { jobAccepted(); });
    onKey("?APL:JobFrom", ui::F2Key, [this] { lookupJob(); });
    onAccepted("?LabelFormat", [this] { pickLabel(); });
    onAccepted("?APL:SelectedVendors", [this] { apply(); });
    for (const char* c : {"?APL:ReportFormat", "?WC:Next", "?GL:Next", "?EX:Next", "?AU:Next"}) onAccepted(c, [this] { apply(); });
  }

 private:
  void prime(APLimitsRecord& f) override { vl::primeFormat(f); }
  void fix(APLimitsRecord& f) override { vl::fixFormat(f); }
  void opened() override {
    // Hiding only removes the groups from view; the vendor type and job values in the record stay
    // as they are.
    for (const char* g : {"?TypeGroup", "?JobGroup"}) win[g].hide(GENERIC != 0);
  }
  ui::Level Init() override {
    // The base class goes first, so that nothing it does to the button while opening can undo the
    // enabling below.
    const ui::Level l = SavedFormatForm::Init();
    // at open the stock can be chosen whatever the format; choosing a format then applies the rule
    if (!readOnly_) win["?LabelFormat"].enable();
    return l;
  }
  // Days is a template parameter so that the rows can bind day columns of different types. The
  // control names are built from k: "WC" gives "?WC:Next" and "?WC:Days", which the constructor
  // and apply() look up by name.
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

  void apply() override {
    auto& f = rec_;
    // SelectedVendors is 1 for a range and 2 for a picked list. With 1 and print order "N" only
    // the name range shows; with 1 and another order only the number range; with 2 both ranges are
    // hidden and the edit button appears.
    const bool range = f.SelectedVendors == 1, list = f.SelectedVendors == 2;
    const bool byName = clip(f.PrintOrder.str()) == "N";
    win["?EditVendorList"].hide(!list);
    win["?NameGroup"].hide(!range || !byName);
    win["?NumberGroup"].hide(!range || byName);
    const std::string format = clip(f.ReportFormat.str());
    win["?LabelFormat"].disable(format != "Ma");
    win["?OrientationGroup"].disable(format != "De");
    win["?APL:SelectedInvoices"].disable(format != "De");
    // The columns stand in the same order as the keys below, since one index serves both; a zero
    // tick disables that row's days.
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

  void lookupJob() {
    const std::string chosen = format_form::jobs().pick();
    // Leaving the list without a choice keeps the job already entered.
    if (!chosen.empty()) rec_.JobFrom = chosen;
    win.displayAll();
  }
  void jobAccepted() {
    // While the whole form is being accepted the check is skipped, so it can't pull the focus back
    // to this entry.
    if (acceptingAll()) return;
    const auto c = format_form::checkTyped(format_form::jobs(), clip(rec_.JobFrom.str()));
    // The checked value replaces the typed one even when the entry is selected again for
    // correction.
    rec_.JobFrom = c.value;
    if (c.refocus) select("?APL:JobFrom");
    win.displayAll();
  }
  void pickLabel() {
    const int chosen = ui::popup(kLabelMenu);
    if (chosen >= 1 && chosen <= 4) rec_.LabelFormat = kLabelCodes[chosen - 1];
    // apply() puts the chosen code in the button's caption, and also disables the button again
    // when the format isn't "Ma".
    apply();
  }
  // Only the id is used, so the format must already be stored when this runs.
  void print(const APLimitsRecord& f) override { printFormat(f.LimitID); }

  // A vendor's name: kept when a vendor has it; otherwise the vendor list opens to choose one.
  format_form::Kind names_{"", false, "",
                           [] { const uint32_t id = pickVendor(); return id ? vendorName(id) : std::string(); },
                           [](const std::string& n) { return vendorNameOnFile(n) ? "" : "is not the name of a vendor on file."; }};
  format_form::Kind tests_ = format_form::tests("APVendorUD");
};

}  // namespace

VendorListHandOver& VendorListLimits() {
  // One object lives for the whole run, and callers get a reference to it, so each print
  // overwrites the lines and flag of the one before.
  static VendorListHandOver h;
  return h;
}

void BuildVendorListFilter() {
  APLimitsRecord f = APL.rec();
  // The stored record wins over what APL held; when none is found, APL stays and the filter comes
  // from the local copy.
  if (vl::fetchFormat(f.LimitID, f)) APL = f;
  ReportFilter = vl::vendorFilterExpression(f);
}

void PRINTAPVENDORSERVER() {
  const APLimitsRecord f = APL.rec();
  const vl::FormatLists lists = vl::readFormatLists(f.LimitID);
  VendorListHandOver& h = VendorListLimits();
  // The hand-over is filled before a report is called, so the report can find the description
  // lines and the flag for its own format there.
  h.lines = vl::describe(f, lists, vl::vendorFieldCaptions());
  // This is a flag, not a count: three tests still give 1.
  h.userTests = lists.tests.empty() ? 0 : 1;
  const std::string code = clip(f.ReportFormat.str());
  // Only the first four characters choose the label report, and they matter only with format "Ma".
  // A combination that matches no branch prints nothing.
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
  // The look is built on the first call and reused after that.
  static const SavedFormatListLook look = [] {
    SavedFormatListLook l{kListTitle, "BrowseAPVendorListLimits", "APL", vl::kVendorListFormats, 113 * 2, 44, 61};
    l.listTip = "List of Vendors";
    l.printTip = "Generate Report";
    l.addTip = "Add a Vendor";
    l.changeTip = "Change Highlighted Vendor";
    l.deleteTip = "Delete Highlighted Vendor";
    return l;
  }();
  // Printing from the list goes through printFormat() by id, the same path as printing from the
  // form.
  RunSavedFormatList<APLimitsRecord, VendorListForm>(look, APL, [](const APLimitsRecord& f) { printFormat(f.LimitID); });
}

void UpdateAPVendorListLimits() { RunFormatForm<VendorListForm>(); }

TWKAP_EXPORT("&Reports", 500, "&Vendor Lists and Labels", BrowseAPVendorListLimits);
TWKAP_FAVOURITE_LIST(vl::kVendorListFormats, BrowseAPVendorListLimits);

}  // namespace twkap
