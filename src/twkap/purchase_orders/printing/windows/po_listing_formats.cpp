// "Purchase Order Listing": the list of the saved "PO Listing" formats and the form of one format.
// The picked lists are edited in the form and written with the format at OK (or Save and Print), so
// Cancel leaves everything as it was; the owner's lock is kept by the rules that write.
#include <algorithm>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/windows/format_lookups.h"
#include "twkap/shared/windows/saved_format_form.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace pp = po_print;

constexpr const char* kListTitle = "Purchase Order Listing";
constexpr const char* kFormTitle = "Purchase Order Listing Limits";

std::string clip(const std::string& s) { return rt::clip(s); }

// Prints a saved format, then turns the preview back on when it was off.
void printFormat(uint32_t id) {
  // The report takes no argument and finds its format through this global, so the id has to be in
  // place before PrintPOListing is called.
  ReportFilter = std::to_string(id);
  PrintPOListing();
  // GLO outlives this call, so the value left here also holds for the next print. A setting other
  // than 0 is kept as it is.
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

// The browse takes its mode and returns its outcome through globals: SelectRecord must be set
// before the call, and POM is read only after RequestCompleted. Otherwise the result is an empty
// string, not the number of whatever record POM still holds.
std::string pickPO() {
  GlobalRequest = ui::SelectRecord;
  BrowsePOMaster();
  return GlobalResponse == ui::RequestCompleted ? clip(POM.PONumber.str()) : std::string();
}

// ---- the form -------------------------------------------------------------------------------------

constexpr FormatFormLook kLook{kFormTitle, "UpdatePOListLimits", "POL", "Adding a Purchase Order Listing  (New)",
                               "Changing a Purchase Order Listing", "", kFormTitle};

// The purchase orders a format picks: kept by their internal ids, typed and shown by their numbers.
const format_form::Kind& purchaseOrders() {
  // Built on the first call and kept for the rest of the run, so the address the form passes to
  // range stays valid.
  static const format_form::Kind k{"PONumber", true, "PO numbers, one a line", pickPO,
                                   [](const std::string& v) {
                                     // An empty text accepts the number. The refusal has no
                                     // subject, so it reads as the rest of a sentence about the
                                     // number.
                                     return po::poIdOfNumber(v) ? "" : "is not the number of a purchase order on file.";
                                   },
                                   nullptr, [](uint32_t id) { return po::poNumberOf(id); },
                                   [](const std::string& n) { return po::poIdOfNumber(n); }, "Select a purchase order"};
  return k;
}

// Edits one POLimits record. Most controls are bound straight to fields of rec_; the date choice
// and the two job check boxes are not, so toForm works them out from the record and fromForm
// writes them back. A new control of that sort needs both halves.
class POListingForm : public SavedFormatForm<POLimitsRecord> {
 public:
  explicit POListingForm(int req) : SavedFormatForm(kLook, pp::kListingFormats, POL, req) {
    // An alias, not a copy: the controls below keep references into rec_ and change it as the user
    // types.
    auto& f = rec_;
    win.row();
    // first column: purchase orders and vendors
    win.group("?Column1", "");
    range({"PO", "Purchase Orders", "SelectedPONumbers", &f.SelectedPONumbers, "POFrom", "POTo", text(f.POFrom), text(f.POTo),
           &purchaseOrders(), "Purchase Order List", "Edit Puchase Order List", nullptr, nullptr, false});
    rangeEnd();
    range({"Vendor", "Vendors", "SelectedVendors", &f.SelectedVendors, "VendorFrom", "VendorTo", ui::use(f.VendorFrom, "@n_6b"),
           ui::use(f.VendorTo, "@n_6b"), &format_form::vendors(), "Purchase Order Vendor List", "Edit Vendor List", nullptr, nullptr,
           false});
    rangeEnd();
    win.end();
    // second column: jobs and cost codes
    win.group("?Column2", "");
    range({"Job", "Jobs", "SelectedJobs", &f.SelectedJobs, "JobFrom", "JobTo", text(f.JobFrom), text(f.JobTo), &format_form::jobs(),
           "Purchase Order Job List", "Edit Job List", nullptr, nullptr, false});
    rangeEnd();
    // This box and the next are bound to members of the form because the record keeps them as text
    // in CatFrom and CatTo.
    win.check("?InactiveJobs", "Inlcude Inactive Jobs", ui::use(inactive_, "@n1"));
    win.check("?ClosedJobs", "Include Closed Jobs", ui::use(closed_, "@n1"));
    range({"CostCode", "Cost Codes", "SelectedCostCodes", &f.SelectedCostCodes, "CostCodeFrom", "CostCodeTo", text(f.CostCodeFrom),
           text(f.CostCodeTo), &format_form::costCodes(), "Purchase Order Cost Code List", "Edit Cost Code List", nullptr, nullptr,
           false});
    rangeEnd();
    win.end();
    // third column: reconciliation, line limits, include
    win.group("?Column3", "");
    win.group("?StatusGroup", "Reconciled Status");
    win.check("?POL:Unreconciled", "Unreconciled", ui::use(f.Unreconciled, "@n1"));
    win.check("?POL:PartiallyReconciled", "Partially Reconciled", ui::use(f.PartiallyReconciled, "@n1"));
    win.check("?POL:FullyReconciled", "Fully Reconciled", ui::use(f.FullyReconciled, "@n1"));
    win.end();
    // RefFrom is used here as a yes/no flag, and the report tests it for 1. RefTo and ColorCoding
    // below are flags in the same way.
    win.check("?POL:RefFrom", "Include Reconciliation Detail", ui::use(f.RefFrom, "@n1"));
    win.check("?POL:ColorCoding", "Show Overreconciled as Negative Open Amount", ui::use(f.ColorCoding, "@n1"));
    choice("?POL:SortDetail", "Line Limits", text(f.SortDetail),
           {{"?SortDetail:W", "Whole POs Only", "W"}, {"?SortDetail:L", "Lines Within Limits", "L"}}, "?LineLimitsGroup");
    choice("?POL:SelectedRef", "Include", ui::use(f.SelectedRef, "@n1"),
           {{"?Include:1", "Jobs Only", "1"}, {"?Include:2", "Non-Jobs Only", "2"}, {"?Include:3", "Both", "3"}}, "?IncludeGroup");
    win.end();
    // fourth column: sequence, format, orientation
    win.group("?Column4", "");
    // The case of the letter matters: J sorts by vendor within the job and j by PO number, so the
    // value must never be folded to one case.
    choice("?POL:Sequence", "Print Sequence", text(f.Sequence),
           {{"?Sequence:P", "by PO Number", "P"}, {"?Sequence:R", "by Reference Number", "R"}, {"?Sequence:J", "by Job then Vendor", "J"},
            {"?Sequence:j", "by Job then PO Number", "j"}},
           "?SequenceGroup");
    choice("?POL:SelectedCat", "Report Format", ui::use(f.SelectedCat, "@n1"),
           {{"?Format:0", "Detailed", "0"}, {"?Format:1", "Omit Line Items", "1"}, {"?Format:2", "Summary", "2"}}, "?FormatGroup");
    // The report acts on this only when the sequence is J or j; with P or R the box has no effect.
    win.check("?POL:RefTo", "New Page for each Job", ui::use(f.RefTo, "@n1"));
    orientation();
    win.end();
    // fifth column: dates and equipment
    win.group("?Column5", "");
    win.group("?DateGroup", "Dates");
    win.dropList("?DateChoice", "", ui::use(dateChoice_, "@s25"));
    dateRows(ui::use(f.DateFrom, "@d1b"), ui::use(f.DateTo, "@d1b"), f.DateFrom, f.DateTo);
    win.end();
    range({"Equipment", "Equipment", "SelectedEquipment", &f.SelectedEquipment, "EQFrom", "EQTo", text(f.EQFrom), text(f.EQTo),
           &format_form::equipment(), nullptr, nullptr, nullptr, "Select Equipment", false});
    rangeEnd();
    win.end();
    // Closes the row opened at the top of the constructor; each group inside it has already had
    // its own end.
    win.end();   // columns
    finish();
    // Choosing another date option must switch the two date rows on or off at once, which apply
    // does.
    onAccepted("?DateChoice", [this] { apply(); });
  }

 private:
  void prime(POLimitsRecord& f) override { pp::primeListingFormat(f); }
  bool defaultsKeepLists() const override { return true; }
  void fix(POLimitsRecord& f) override { pp::fixListingFormat(f); }
  void opened() override {
    win["?DateChoice"].items({std::begin(pp::kDateChoices), std::end(pp::kDateChoices)});
    // Hiding leaves the values in the record alone. Only the two job sequences are hidden, so
    // printing by PO number or by reference number can still be chosen.
    if (GENERIC) {
      for (const char* c : {"?JobGroup", "?CostCodeGroup", "?EquipmentGroup", "?IncludeGroup", "?Sequence:J", "?Sequence:j", "?POL:RefTo",
                            "?InactiveJobs", "?ClosedJobs"})
        win[c].hide();
    }
  }
  void toForm() override {
    dateChoice_ = pp::dateChoiceOf(rec_);
    // Any text that is not blank counts as ticked, not just the "1" that fromForm writes.
    inactive_ = clip(rec_.CatFrom.str()).empty() ? 0 : 1;
    closed_ = clip(rec_.CatTo.str()).empty() ? 0 : 1;
  }
  void fromForm() override {
    rec_.ModifyDate = rt::today();
    // The counterpart of dateChoiceOf in toForm: the choice itself is not a bound field, so it
    // reaches the record only through this call.
    pp::setDateChoice(rec_, dateChoice_);
    rec_.CatFrom = inactive_ ? "1" : "";
    rec_.CatTo = closed_ ? "1" : "";
  }
  void apply() override {
    auto& f = rec_;
    // Value 2 is "Non-Jobs Only". The job and cost code picks are switched off before applyRanges,
    // so the ranges are set from the cleared flags, and both groups are then disabled.
    if (f.SelectedRef == 2) {
      f.SelectedJobs = 0;
      f.SelectedCostCodes = 0;
    }
    applyRanges();
    win["?JobGroup"].disable(f.SelectedRef == 2);
    win["?CostCodeGroup"].disable(f.SelectedRef == 2);
    // The first entry of kDateChoices is the one that leaves both date rows disabled; any other
    // entry opens them.
    const bool dates = dateChoice_ != pp::kDateChoices[0];
    for (const char* c : {"?DateFromRow", "?DateToRow"}) win[c].disable(!dates);
    win.displayAll();
  }
  void print(const POLimitsRecord& f) override { printFormat(f.LimitID); }

  std::string dateChoice_;
  uint8_t inactive_ = 0, closed_ = 0;
};

}  // namespace

void BrowsePOListLimits() {
  // Static, so the look is built once and remains valid for as long as the list may refer to it.
  static const SavedFormatListLook look{kListTitle, "BrowsePOListLimits", "POL", pp::kListingFormats, 160, 44, 61};
  RunSavedFormatList<POLimitsRecord, POListingForm>(look, POL, [](const POLimitsRecord& f) { printFormat(f.LimitID); });
}

void UpdatePOListLimits() { RunFormatForm<POListingForm>(); }

TWKAP_EXPORT("&Purchase Orders", 45, "Purchase Order &Listing", BrowsePOListLimits);
TWKAP_FAVOURITE_LIST(pp::kListingFormats, BrowsePOListLimits);

}  // namespace twkap
