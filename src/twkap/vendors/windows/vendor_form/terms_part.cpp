// The vendor form's Terms tab: due and discount terms.
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::decimal;
using vendor_ui::text;

// Edits the due and discount terms straight in the form's vendor record. Both groups are built by
// the same two helpers, one for the type choice and one for the cutoff day. Whenever a type is
// accepted or a record is loaded, the cutoff controls are shown or hidden again to match.
class TermsPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    // A reference to the form's own buffer, which outlives the controls bound to it; the tab
    // therefore has no values to copy back before a save.
    auto& a = form.vendor();
    win.group("?DueTermsGroup", "Due Terms");
    win.entry("?APV:DueTerms", "Description", text(a.DueTerms));
    typeChoice("?APV:DueType", "Due Type", a.DueType, "?DueType");
    win.entry("?APV:DueDays", "Due Days", decimal(a.DueDays, "@n3"));
    win.entry("?APV:FloatDays", "Float Days", ui::use(a.FloatDays, "@n3"));
    cutoff("?APV:DueCutoff", a.DueCutoff);
    win.end();
    win.group("?DiscountTermsGroup", "Discount Terms");
    win.entry("?APV:DiscountTerms", "Description", text(a.DiscountTerms));
    typeChoice("?APV:DiscountType", "Discount Type", a.DiscountType, "?DiscountType");
    win.entry("?APV:DiscountDays", "Discount Days", decimal(a.DiscountDays, "@n3"));
    win.entry("?APV:DiscountRate", "Discount Rate", decimal(a.DiscountRate, "@n6.2"));
    cutoff("?APV:DiscountCutoff", a.DiscountCutoff);
    win.end();
  }

  void Wire() override {
    onAccepted("?APV:DueType", [this] { cutoffs(); });
    onAccepted("?APV:DiscountType", [this] { cutoffs(); });
  }

  // Loading a record accepts no control, so the cutoffs must be brought in line with its types
  // here.
  void Derive() override { cutoffs(); }

 private:
  // 'D' counts to a day of the month, 'N' a number of days from the invoice date.
  template <class Field>
  void typeChoice(const std::string& eq, const char* caption, Field& f, const std::string& radios) {
    win.option(eq, caption, text(f));
    win.radio(radios + ":Day", "Day of Month", "D");
    win.radio(radios + ":Number", "Number of Days from Invoice Date", "N");
    win.end();
  }
  // The cutoff day with its two prompts, asked only for terms by day of the month.
  template <class Field>
  void cutoff(const std::string& eq, Field& f) {
    // The names built from eq here must stay the same as in showCutoff, for example
    // "?APV:DueCutoffPrompt" for the row.
    win.row(eq + "Prompt", "Cutoff Date");
    win.entry(eq, "", ui::use(f, "@n2"));
    win.prompt(eq + "Prompt:2",
               "Invoices with an invoice date higher than this day will receive a due date in the following month.");
    win.end();
  }
  void showCutoff(const std::string& eq, bool shown) {
    // Only hides the controls; a cutoff day already entered stays in the record when the type
    // changes to 'N'.
    for (const std::string& c : {eq, eq + "Prompt", eq + "Prompt:2"}) win[c].hide(!shown);
  }
  void cutoffs() {
    // Any type but "D", a blank one included, hides the cutoff.
    showCutoff("?APV:DueCutoff", form.vendor().DueType.str() == "D");
    showCutoff("?APV:DiscountCutoff", form.vendor().DiscountType.str() == "D");
  }
};

}  // namespace

std::unique_ptr<VendorFormPart> makeTermsPart(VendorForm& f) { return std::make_unique<TermsPart>(f); }

}  // namespace twkap::vendor_form
