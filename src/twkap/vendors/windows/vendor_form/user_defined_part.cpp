// The vendor form's User Defined tab: fifteen fields under labels the user may edit.
#include "rt/text.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::shown;
using vendor_ui::text;

// Pairs each of the vendor's user-defined fields with a label that is either shown as text or
// opened for editing. The labels live in the form's prompts, which the form saves after the vendor
// when they have changed; the check box only switches between the two views.
class UserDefinedPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    win.check("?EditUserDefined", "Edit Prompts", ui::use(editPrompts_, "@n1"));
    for (int n = 1; n <= 15; ++n) {
      const std::string s = std::to_string(n);
      win.row();
      win.entry("?USD:U" + s, "", text(promptField(form.prompts_, n))).hide();
      // Computed when drawn, since the form loads the prompts only after Build; n is captured by
      // value because the loop variable is gone by then.
      win.string("?USD:U" + s + ":2",
                 shown([this, n] {
                   // a field whose prompt the company has not named yet goes by its number
                   const std::string named = rt::cutChars(promptField(form.prompts_, n).str(), 20);
                   return named.find_first_not_of(' ') == std::string::npos ? "User Defined " + std::to_string(n) + ":" : named;
                 }));
      win.entry("?APV:UD" + s, "", text(userDefinedField(form.vendor(), n)));
      win.end();
    }
  }

  void Wire() override {
    // A pass that accepts all controls must not move the focus to this tab.
    onAccepted("?EditUserDefined", [this] { if (!acceptingAll()) promptMode(); });
  }

 private:
  void promptMode() {
    for (int n = 1; n <= 15; ++n) {
      const std::string s = std::to_string(n);
      // The entry and the text are switched in opposite ways, so one of the two is shown for each
      // field.
      win["?USD:U" + s].hide(!editPrompts_);
      win["?USD:U" + s + ":2"].hide(editPrompts_ != 0);
    }
    Reset(false);
    select(editPrompts_ ? "?USD:U1" : "?APV:UD1");
  }

  uint8_t editPrompts_ = 0;
};

}  // namespace

std::unique_ptr<VendorFormPart> makeUserDefinedPart(VendorForm& f) { return std::make_unique<UserDefinedPart>(f); }

}  // namespace twkap::vendor_form
