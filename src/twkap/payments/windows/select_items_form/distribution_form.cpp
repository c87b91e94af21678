// "Distributing Payment Detail": one line's share of a pending payment and the line's co-payee,
// handed back to "Update Pending Payments" through CurrentLineShare(), which holds it until its OK.
#include <memory>
#include <vector>

#include "twkap/payments/windows/select_items_form/select_items.h"

namespace twkap {

payments::LineShare& CurrentLineShare() {
  static payments::LineShare line;
  return line;
}

}  // namespace twkap

namespace twkap::select_items {
namespace {

// The form as a frame and its parts: the line with its share, and the line's co-payee.  The frame
// keeps the share and co-payee being edited and the OK button, which hands them back to the
// pending payment form.
class DistributionForm;

class ShareFormPart : public FormPart<DistributionForm> {
 public:
  using FormPart::FormPart;
};

class DistributionForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit DistributionForm(bool view);
  ui::Level Init() override {
    each([](ShareFormPart& p) { p.Open(); });
    const ui::Level l = ModuleWindow::Init();
    each([](ShareFormPart& p) { p.Opened(); });
    return l;
  }

  // ---- what the parts share ----
  // A co-payee typed that is not on file is picked from the vendors; nothing picked keeps the focus.
  bool coPayeeAccepted() {
    win["?APD:CoPayee"].update();
    if (!coPayeeOnFile(win["?APD:CoPayee"], coPayee_)) return false;
    win.displayAll();
    return true;
  }
  bool view_;
  rt::Decimal share_;
  uint32_t coPayee_ = 0;

 private:
  void ok();
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }
  std::vector<std::unique_ptr<ShareFormPart>> parts_;
};

// The line the share goes to, and the share.
class ShareLinePart : public ShareFormPart {
 public:
  using ShareFormPart::ShareFormPart;

  void Build() override {
    win.row("", "Line Item Distributed to");
    win.string("?APD:AccountDisplay", shown([] { return rt::clip(CurrentLineShare().distribution); }));
    win.end();
    win.entry("?APD:PendingPayments", "Amount to be Paid", ui::use(form.share_, "@n-15.2"));
  }

  void Opened() override {
    if (form.view_) win["?APD:PendingPayments"].disable();
  }
};

// The line's co-payee, with its lookup.
class LineCoPayeePart : public ShareFormPart {
 public:
  using ShareFormPart::ShareFormPart;

  void Build() override {
    win.row("", "Co-Payee (if any)");
    win.entry("?APD:CoPayee", "", ui::use(form.coPayee_, "@n_6b"));
    win.button("?CallLookup", "...");
    win.string("?CoPayeeName", shown([this] { return vendorName(form.coPayee_).substr(0, 35); }));
    win.end();
  }

  void Wire() override {
    onAccepted("?APD:CoPayee", [this] { form.coPayeeAccepted(); });
    onAccepted("?CallLookup", [this] {
      if (form.view_) return;
      if (const uint32_t v = pickVendor(form.coPayee_)) form.coPayee_ = v;
      win.displayAll();
    });
    onKey("?APD:CoPayee", ui::F2Key, [this] { press("?CallLookup"); });
  }

  void Open() override { win["?APD:CoPayee"].alert(ui::F2Key); }

  void Opened() override {
    if (form.view_)
      for (const char* eq : {"?APD:CoPayee", "?CallLookup"}) win[eq].disable();
  }
};

DistributionForm::DistributionForm(bool view)
    : ModuleWindow(view ? "View Record" : "Distributing Payment Detail", "UpdatePaymentDistribution"), view_(view) {
  pay::LineShare& l = CurrentLineShare();
  share_ = M(l.share);
  coPayee_ = l.coPayee;
  parts_.push_back(std::make_unique<ShareLinePart>(*this));
  parts_.push_back(std::make_unique<LineCoPayeePart>(*this));
  each([](ShareFormPart& p) { p.Build(); });
  win.buttons();
  win.button("?OK", "OK");
  win.button("?Cancel", "Cancel");
  win.end();
  each([](ShareFormPart& p) { p.Wire(); });
  onAccepted("?OK", [this] { ok(); });
  cancelButton("?Cancel", ui::RequestCancelled);
}

void DistributionForm::ok() {
  if (view_) {
    close(ui::RequestCompleted);
    return;
  }
  if (!win["?APD:PendingPayments"].update()) {
    ui::message(win["?APD:PendingPayments"].refusal(), "Payment Distribution", ui::Icon::Exclamation);
    win["?APD:PendingPayments"].focus();
    return;
  }
  if (!coPayeeAccepted()) return;
  CurrentLineShare().share = cents(share_);
  CurrentLineShare().coPayee = coPayee_;
  furniture().RememberSaved();   // the history key brings these values back in the next line
  close(ui::RequestCompleted);
}

}  // namespace
}  // namespace twkap::select_items

namespace twkap {

using namespace select_items;

void UpdatePaymentDistribution() {
  const int request = ui::GlobalRequest;
  ui::GlobalRequest = 0;
  if (!changesOrShows(request)) return;
  DistributionForm f(request == ui::ViewRecord);
  ui::GlobalResponse = f.Run();
}

}  // namespace twkap
