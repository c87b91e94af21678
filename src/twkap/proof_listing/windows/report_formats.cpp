// The saved formats of the proof listing, the sales-tax and the GST/PST reports: one list window and
// one form for the three families.  The form edits its format and the picked lists in memory; they
// reach the file together at OK or Save and Print, through the format writer that keeps the lock.
#include <algorithm>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/shared/windows/format_lookups.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/windows/saved_format_form.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

using namespace proof;

bool canada() { return canadianTaxes(); }

// The order matters: int(fam) indexes both kLooks and the list looks in browse(), so a family
// added or moved here must take the same place in those two tables.
enum class Family { Proof, Tax, Gst };

// Gives the name under which primeFormat and fixFormat find the family's rules. It has to stay in
// step with familyOf, which picks the saved-format descriptor for the same value; in both,
// anything but Proof and Tax falls through to Gst.
const char* familyName(Family f) { return f == Family::Proof ? kProofFamily : f == Family::Tax ? kTaxFamily : kGstFamily; }

// Runs the family's report on a stored format, then turns the preview back on when it was off.
void printFormat(Family fam, const APLimitsRecord& f) {
  // The reports take no argument, so the id has to be in ReportFilter before the call. From f
  // itself only the id and, for a proof listing, SeparateByJob are used here.
  ReportFilter = std::to_string(f.LimitID);
  // SeparateByJob carries the form's "Use Legacy Report Format" check, so a set flag leads to
  // PrintAPProofOld.
  if (fam == Family::Proof) f.SeparateByJob ? PrintAPProofOld() : PrintAPProof();
  else if (fam == Family::Tax) PrintAPTaxReport();
  else PrintGSTPST();
  // Done after the report has run, so a switched-off preview holds for that one run. A value other
  // than 0 is left as it is.
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

const saved_formats::Family& familyOf(Family f) { return f == Family::Proof ? kProofListFormats : f == Family::Tax ? kTaxFormats : kGstFormats; }

// ---- the form ---------------------------------------------------------------------------------------

const FormatFormLook kLooks[] = {
    {"Update the Proof Listing Limits", "UpdateAPProofLimits", "APL", "Adding a Proof Listing  (New)", "Changing a Proof Listing", nullptr,
     "Report Format"},
    {"Update the Tax Report Limits", "UpdateAPTaxReportLimits", "APL", "Adding a Tax Report   (New)", "Changing a Tax Report", nullptr,
     "Report Format"},
    {"Update the GST / PST Limits", "UpdateGSTPSTLimits", "APL", "Adding a GST / PST Report  (New)", "Changing a GST / PST Report", nullptr,
     "Report Format"}};

// One form serves three families by building different controls over the same record. Several
// fields change meaning with the family: RefFrom and RefTo are reference numbers in a proof but
// customers in GST/PST, and NonJob is a check box in a proof but a choice of three in the
// sales-tax form. A stored format can therefore be read only together with its family.
class FormatForm : public SavedFormatForm<APLimitsRecord> {
 public:
  // The base is built before fam_ is set, so its arguments use the parameter fam. APL, the shared
  // APLimits buffer, is handed over as the record to work on, which is why browse() loads APL
  // before it constructs the form.
  FormatForm(Family fam, int req) : SavedFormatForm(kLooks[int(fam)], familyOf(fam), APL, req), fam_(fam) {
    auto& f = rec_;
    const bool proof = fam_ == Family::Proof;
    win.sheet("?Sheet");
    win.tab("?Tab:Select", "Selection");
    win.row();
    // A proof listing has no date range; its place is taken by the reference numbers and invoice
    // type built further down.
    if (!proof) {
      win.group("?DateGroup", "Dates");
      win.check("?APL:SelectedDates", fam_ == Family::Tax ? "Select Invoice Paid Dates" : "Selected Dates", ui::use(f.SelectedDates, "@n1"));
      dateRows(ui::use(f.DateFrom, "@d01b"), ui::use(f.DateTo, "@d01b"), f.DateFrom, f.DateTo);
      checked("SelectedDates", f.SelectedDates, {"?DateFromRow", "?DateToRow"});
      win.end();
    }
    range({"Vendor", "Vendors", "SelectedVendors", &f.SelectedVendors, "VendorFrom", "VendorTo", ui::use(f.VendorFrom, "@n_6b"),
           ui::use(f.VendorTo, "@n_6b"), &format_form::vendors(), "Vendor List", "Edit Vendor List", proof ? "APVendorUD" : nullptr,
           nullptr, proof});
    rangeEnd();
    // GST/PST stores its customer range in SelectedRef, RefFrom and RefTo, while the other two
    // families get a job range here. That leaves the job fields without a control on the GST/PST
    // form.
    if (fam_ == Family::Gst)
      range({"Customer", "Customers", "SelectedRef", &f.SelectedRef, "RefFrom", "RefTo", ui::use(f.RefFrom, "@n_6b"),
             ui::use(f.RefTo, "@n_6b"), &format_form::customers(), "Customer List", "Edit Customer List", nullptr, nullptr, false});
    else
      range({"Job", proof ? "Job" : "Jobs", "SelectedJobs", &f.SelectedJobs, "JobFrom", "JobTo", text(f.JobFrom), text(f.JobTo),
             &format_form::jobs(), "Job List", "Edit Job List", proof ? "JCHeaderUD" : nullptr, nullptr, proof, nullptr, false, proof});
    rangeEnd();
    win.end();
    if (proof) {
      win.row();
      win.group("?RefGroup", "Reference Numbers");
      win.check("?APL:SelectedRef", "Select References:", ui::use(f.SelectedRef, "@n1"));
      win.row("?RefFromRow", "From");
      win.entry("?APL:RefFrom", "", ui::use(f.RefFrom, "@n_11b"));
      win.end();
      win.row("?RefToRow", "To");
      win.entry("?APL:RefTo", "", ui::use(f.RefTo, "@n_11b"));
      win.end();
      checked("SelectedRef", f.SelectedRef, {"?RefFromRow", "?RefToRow"});
      toTakesFrom("?APL:RefTo", "?APL:RefFrom");
      win.end();
      choice("?APL:InvoiceType", "Invoice Type", text(f.InvoiceType), {{"?Type:T", "Trade", "T"}, {"?Type:S", "Subcontract", "S"}, {"?Type:B", "Both", "B"}},
             "?TypeGroup");
      win.end();
    }
    // The chosen state or province is kept in LabelFormat. The drop list is created without items
    // here; opened() fills it from stateChoices.
    if (fam_ == Family::Tax) {
      win.row();
      win.group("?StateGroup", canada() ? "Provinces" : "States");
      win.dropList("?APL:LabelFormat", canada() ? "Provinces to include" : "States to include", text(f.LabelFormat));
      win.end();
      choice("?APL:NonJob", "Job or Non Job", ui::use(f.NonJob, "@n1"),
             {{"?NonJob:0", "All Invoices", "0"}, {"?NonJob:1", "Job Invoices Only", "1"}, {"?NonJob:2", "Non-Job Invoices Only", "2"}},
             "?NonJobGroup");
      win.end();
    }
    win.end();
    win.tab("?Tab:Format", "Report Format");
    win.row();
    if (proof) {
      // Print order codes are letters whose case differs by family: a proof stores "E" or "V", the
      // sales-tax report "d" or "v". Code that compares them must keep the case.
      choice("?APL:PrintOrder", "Print Order", text(f.PrintOrder), {{"?Order:E", "Entry Order", "E"}, {"?Order:V", "Vendor Order", "V"}},
             "?OrderGroup");
      // Two labels differ from their field names: PayStatusUnposted holds "Show Simplified Detail
      // Descriptions", and SeparateByJob holds the legacy layout choice that printFormat tests.
      flags("?OptionsGroup", "Format Options",
            {{"NonJob", "Print Non Job Invoices", &f.NonJob},
             {"Overpayments", "Check for Sub Overpayments", &f.Overpayments},
             {"DuplicateNumber", "Check for Duplicate Invoice Numbers", &f.DuplicateNumber},
             {"DuplicateAmount", "Check for Duplicate Invoice Amounts", &f.DuplicateAmount},
             {"PayStatusUnposted", "Show Simplified Detail Descriptions", &f.PayStatusUnposted},
             {"SeparateByJob", "Use Legacy Report Format", &f.SeparateByJob}});
    }
    if (fam_ == Family::Tax) {
      choice("?APL:PrintOrder", "Print Order", text(f.PrintOrder), {{"?Order:d", "Invoice Date", "d"}, {"?Order:v", "Vendor Name", "v"}},
             "?OrderGroup");
      // The code for no restriction is "A" here but "B" in the proof's invoice type, so the two
      // sets are not interchangeable even though both live in InvoiceType.
      choice("?APL:InvoiceType", "Invoice Types", text(f.InvoiceType),
             {{"?Type:A", "All Invoice Types", "A"}, {"?Type:T", "Trade Invoices Only", "T"}, {"?Type:S", "Subcontract Invoices Only", "S"}},
             "?TypesGroup");
      choice("?APL:ReportFormat", "Report Format", text(f.ReportFormat), {{"?Format:S", "Summary", "S"}, {"?Format:D", "Detail", "D"}},
             "?FormatGroup");
    }
    orientation();
    if (!proof) {
      win.group("?BarsGroup", "Options");
      bars();
      win.end();
    }
    // These three close the row, the tab and the sheet, in that order; finish() comes after them,
    // when the whole window is laid out.
    win.end();
    win.end();
    win.end();
    finish();
  }

 private:
  void prime(APLimitsRecord& f) override { primeFormat(f, familyName(fam_)); }
  void fix(APLimitsRecord& f) override { fixFormat(f, familyName(fam_)); }
  // "Load Defaults" leaves the picked lists of a sales-tax or GST/PST format; a proof format's go with it.
  bool defaultsKeepLists() const override { return fam_ != Family::Proof; }
  // The list names controls of both the proof and the sales-tax form, so each is looked up with
  // find() before it is hidden. GST/PST is left out because it shows customers where the others
  // show jobs.
  void opened() override {
    if (fam_ == Family::Tax) win["?APL:LabelFormat"].items(stateChoices(canada()));
    if (GENERIC && fam_ != Family::Gst) {
      for (const char* c : {"?JobGroup", "?TypeGroup", "?TypesGroup", "?APL:NonJob", "?APL:Overpayments", "?NonJobGroup"})
        if (win.find(c)) win[c].hide();
    }
  }
  void apply() override {
    applyRanges();
    win.displayAll();
  }
  void print(const APLimitsRecord& f) override { printFormat(fam_, f); }

  Family fam_;
};

// ---- the lists --------------------------------------------------------------------------------------

void browse(Family fam) {
  // Built once and indexed by family. The proof and GST/PST entries go through a small function so
  // that copies and favourites can be switched off after the other values are set; the sales-tax
  // entry keeps the defaults.
  static const SavedFormatListLook looks[] = {
      [] {
        SavedFormatListLook l{"Invoice Proof Listing", "BrowseAPProofLimits", "APL", kProofListFormats, 94, 44, 56};
        l.copies = l.favourites = false;
        return l;
      }(),
      SavedFormatListLook{"Sales Tax Report by State", "BrowseAPTaxReportLimits", "APL", kTaxFormats, 115, 44, 61},
      [] {
        SavedFormatListLook l{"GST / PST Reporting", "BrowseGSTPSTLimits", "APL", kGstFormats, 94, 44, 56};
        l.copies = l.favourites = false;
        return l;
      }()};
  // A copy, because the table is constant and shared by later calls, while the province title
  // depends on the tax mode at the time of the call.
  SavedFormatListLook look = looks[int(fam)];
  if (fam == Family::Tax && canada()) look.title = "Tax Report by Province";
  SavedFormatList<APLimitsRecord> list(
      look,
      [fam](int request, APLimitsRecord& f) {
        // The form edits the global APL, so the row is copied in before the form is built and
        // copied back after it has run. The copy back happens whatever the response; the list gets
        // the response to judge by.
        APL = f;
        FormatForm form(fam, request);
        form.Run();
        f = APL.rec();
        return form.response;
      },
      [fam](const APLimitsRecord& f) { printFormat(fam, f); });
  // Cleared before the window runs, so a request left by the caller is not still standing for
  // whatever is opened from the list.
  GlobalRequest = 0;
  GlobalResponse = uint8_t(list.Run());
}
void update(Family fam) {
  // The form must take GlobalRequest in its constructor before the next line clears it; swapped,
  // every request would arrive as 0.
  FormatForm form(fam, GlobalRequest);
  GlobalRequest = 0;
  GlobalResponse = uint8_t(form.Run());
}

}  // namespace

void BrowseAPProofLimits() { browse(Family::Proof); }
void BrowseAPTaxReportLimits() { browse(Family::Tax); }
void BrowseGSTPSTLimits() { browse(Family::Gst); }
void UpdateAPProofLimits() { update(Family::Proof); }
void UpdateAPTaxReportLimits() { update(Family::Tax); }
void UpdateGSTPSTLimits() { update(Family::Gst); }

TWKAP_EXPORT("&Reports", 350, "Invoice &Proof Listing", BrowseAPProofLimits);
TWKAP_EXPORT("&Reports", 360, "&Sales Tax Report", BrowseAPTaxReportLimits);
TWKAP_EXPORT("&Reports", 370, "&GST / PST Report", BrowseGSTPSTLimits);
// Only the sales-tax list is registered for favourites, matching the looks in browse(), where the
// other two families switch them off.
TWKAP_FAVOURITE_LIST(kTaxFormats, BrowseAPTaxReportLimits);

}  // namespace twkap
