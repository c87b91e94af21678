// The vendor form's Terms tab: due and discount terms.
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::decimal;
using vendor_ui::text;

class TermsPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    auto& a = APV;
    win.entry("?APV:DueTerms", "Due Terms", text(a.DueTerms));
    win.entry("?APV:DueDays", "Due Days", decimal(a.DueDays, "@n3"));
    win.entry("?APV:DueType", "Due Type", text(a.DueType)).upper();
    win.entry("?APV:FloatDays", "Float Days", ui::use(a.FloatDays, "@n3"));
    win.entry("?APV:DueCutoff", "Cutoff Date", ui::use(a.DueCutoff, "@n2"));
    win.entry("?APV:DiscountTerms", "Discount Terms", text(a.DiscountTerms));
    win.entry("?APV:DiscountDays", "Discount Days", decimal(a.DiscountDays, "@n3"));
    win.entry("?APV:DiscountType", "Discount Type", text(a.DiscountType)).upper();
    win.entry("?APV:DiscountRate", "Discount Rate", decimal(a.DiscountRate, "@n6.2"));
    win.entry("?APV:DiscountCutoff", "Cutoff Date", ui::use(a.DiscountCutoff, "@n2"));
  }

  void Wire() override {
    onAccepted("?APV:DueType", [this] { cutoffs(); });
    onAccepted("?APV:DiscountType", [this] { cutoffs(); });
  }

  void Derive() override { cutoffs(); }

 private:
  // The cutoff days are asked only for terms by day of the month.
  void cutoffs() {
    win["?APV:DueCutoff"].hide(APV.DueType.str() != "D");
    win["?APV:DiscountCutoff"].hide(APV.DiscountType.str() != "D");
  }
};

}  // namespace

std::unique_ptr<VendorFormPart> makeTermsPart(VendorForm& f) { return std::make_unique<TermsPart>(f); }

}  // namespace twkap::vendor_form
