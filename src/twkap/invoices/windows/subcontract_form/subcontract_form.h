// "Subcontract Invoice Entry" as a frame and its concerns: the form (controls, events, wizard, the
// save) is declared here; the job and its contract figures, the vendor and invoice header, the
// backcharge and the payment are each handled in a file of their own.
#pragma once

#include "twkap/shared/job_ids.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include <algorithm>
#include <memory>
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form/invoice_frame.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/keys.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::subcontract_form {


using namespace invoices;
using vendor_ui::shown;
using vendor_ui::text;

inline bool isZero(const rt::Decimal& d) { return d == rt::Decimal(); }

// The module's recently used vendors, by name: the entries of the subcontractor drop list.
struct RecentVendor {
  std::string name;
  uint32_t id = 0;
};
inline std::vector<RecentVendor>& recentVendors() {
  thread_local std::vector<RecentVendor> q;
  return q;
}
inline void rememberVendor(uint32_t id, const std::string& name) {
  auto& q = recentVendors();
  auto it = std::find_if(q.begin(), q.end(), [&](const RecentVendor& r) { return r.id == id; });
  if (it == q.end()) q.push_back({name, id});
  else it->name = name;
  std::stable_sort(q.begin(), q.end(), [](const RecentVendor& a, const RecentVendor& b) { return a.name < b.name; });
}

class SubcontractForm;
// The form's own parts (in parts.cpp): the two header groups, the tabs and the totals.
std::unique_ptr<FramePart> makeContractPart(SubcontractForm& f);
std::unique_ptr<FramePart> makeHeaderPart(SubcontractForm& f);
std::unique_ptr<FramePart> makeBillingPart(SubcontractForm& f);
std::unique_ptr<FramePart> makeBackchargePart(SubcontractForm& f);
std::unique_ptr<FramePart> makeDiscountPart(SubcontractForm& f);
std::unique_ptr<FramePart> makeInsurancePart(SubcontractForm& f);
std::unique_ptr<FramePart> makeTotalsPart(SubcontractForm& f);

class SubcontractForm : public InvoiceFrame {
 public:
  explicit SubcontractForm(int req);

  ui::Level Init() override;

  ui::Level TakeWindowEvent() override;
  // A field gets the focus: the defaults it proposes.
  ui::Level TakeSelected() override;
  // The captions of the tabs that hold something are bold.
  void Reset(bool force) override;

  ui::Level Kill() override;

 // ---- what the parts share (the parts lay out and wire the controls; the form does the work) ----
  static constexpr int kBillingTab = 1, kBackchargeTab = 2, kAttachmentsTab = 5, kLastStep = 4;
  static constexpr int kKeypad9 = 105, kKeypad6 = 102;   // the keyboard's codes of keypad 9 and 6
  void reloadInsurance();
  // ---- the controls' actions -----------------------------------------------------------------------
  void connect();

  // ---- a new invoice -------------------------------------------------------------------------------
  void prime();
  void describe();
  // The rows of the base contract are hidden while a change order is billed.
  void showChangeOrderRows();
  void loadFigures();
  void recalc();
  void showDiscount();

  // ---- job, cost code, change order ----------------------------------------------------------------
  // A job from the job list; false when the list was cancelled.
  bool lookupJob(std::string& job);
  // Closed jobs are refused, inactive ones asked about ("assign this invoice", "this backcharge").
  bool jobAllowed(const std::string& job, const char* what);
  void jobTyped(bool lookup);
  void costCodeTyped(bool lookup);
  void keepContractNamed();
  // The change order in the invoice: its number and description, and the cost code it belongs to.
  void takeChangeOrder();
  void changeOrderTyped();
  void lookupChangeOrder();
  void viewSubcontract();

  // ---- the subcontractor ---------------------------------------------------------------------------
  void loadVendorChoices();
  // The vendor the budget line names: its defaults, warnings and notes.
  void takeVendor(const APVendorRecord& v);
  // Insurance about to expire is told; expired or non-compliant insurance may put a surcharge on the
  // invoice (the rate starts again from 0 until the invoice has been saved).
  void warnInsurance(const APVendorRecord& v);
  void vendorTyped(bool lookup);
  void vendorChosen();

  // ---- backcharges -------------------------------------------------------------------------------------
  void showBackchargeFields();
  void backchargeAccount(bool lookup);
  void backchargeJob(bool lookup);
  void backchargeCostCode(bool lookup);

  // ---- header fields ---------------------------------------------------------------------------------
  std::string checkingFilter() const;
  template <std::size_t N>
  void accountTyped(rt::String<N>& field, const char* eq, const std::string& filter, bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    const std::string account = rt::clip(field.str());
    auto name = ledgerAccountName(account);
    if (lookup || (!account.empty() && !name)) {
      GLM.clear();
      GLM.Account = account;
      ReportFilter = filter;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) return select(eq);
      field = GLM.Account;
      name = ledgerAccountName(rt::clip(GLM.Account.str()));
    }
    if (std::string(eq) == "?APIB:CheckingAccount") accountDesc_ = name.value_or("");
    Reset(true);
    win.displayAll();
  }
  void invoiceNumberTyped();
  void clearInvoiceNumber();
  void invoiceDateChanged();
  bool instantCheckRight() const { return userMayPrintInstantChecks(UserID.str()); }
  void showPayFields();
  // The payment fields a pay type brings: the batch's (or company's) checking account, or a card
  // account and "Card"; an open invoice clears them.
  void applyPayDefaults();
  void payTypeChanged();
  // The checks before an instant check.
  void printCheck();

  // ---- wizard ------------------------------------------------------------------------------------------
  void setWizardMode();
  // A viewed invoice is shown, not changed: its lists still browse.
  void lockForView();
  void showWizardStep();
  void toStep(int step, const char* field);

  // ---- OK ----------------------------------------------------------------------------------------------
  void ok();
  // Every control accepted again, the checks of OK, then the invoice stored; false when refused.
  // `askInvoiceNumber` false: Print Check asked about a missing invoice number already.
  bool save(bool askInvoiceNumber = true);

  SubcontractBilling b_;
  BackchargeTarget bc_;
  std::optional<BudgetLineAssignment> assign_;
  WindowPrompts prompts_;
  std::string enteredVendor_, localVendorName_, payType_, jobName_, costCodeDesc_, changeOrderDesc_, accountDesc_;
  bool saveConfirmed_ = false;
  std::unique_ptr<VendorInsurance> insurance_;
};

}  // namespace twkap::subcontract_form
