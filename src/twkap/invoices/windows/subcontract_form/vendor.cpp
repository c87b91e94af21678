// Subcontract invoice entry: the vendor, the invoice number and date.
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
#include "twkap/invoices/windows/subcontract_form/subcontract_form.h"

namespace twkap::subcontract_form {

// ---- the subcontractor ---------------------------------------------------------------------------
void SubcontractForm::loadVendorChoices() {
  std::vector<std::string> names;
  for (const auto& r : recentVendors()) names.push_back(r.name);
  win["?LocalVendorName"].items(names);
}

// The vendor the budget line names: its defaults, warnings and notes.
void SubcontractForm::takeVendor(const APVendorRecord& v) {
  APInvBRecord& i = e_.inv;
  const bool payChanged = takeSubcontractor(i, b_, v, sys_, request == ui::InsertRecord);
  enteredVendor_ = std::to_string(v.VendorID);
  localVendorName_ = rt::clip(v.VendorName.str());
  rememberVendor(v.VendorID, localVendorName_);
  loadVendorChoices();
  warnInsurance(v);
  payType_ = std::to_string(i.PrePaid);
  if (payChanged) payTypeChanged();
  showVendorNotes(e_.inv.VendorID);
  reloadInsurance();
}

// Insurance about to expire is told; expired or non-compliant insurance may put a surcharge on the
// invoice (the rate starts again from 0 until the invoice has been saved).
void SubcontractForm::warnInsurance(const APVendorRecord& v) {
  const auto documents = vendorDocuments(v.VendorID);
  for (const auto& t : subcontractInsuranceExpiring(v, documents, rt::today())) {
    if (GLO.AudibleBeeps) ui::beep();
    ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
  }
  if (!saveConfirmed_) b_.totals.insuranceRate = rt::Decimal();
  b_.totals.insuranceRate += insuranceSurchargeRate(prompts_, v, documents, rt::today());
  recalc();
}

void SubcontractForm::vendorTyped(bool lookup) {
  if (request == ui::ViewRecord) return;
  APInvBRecord& i = e_.inv;
  const uint32_t before = i.VendorID;
  const std::string typed = rt::clip(enteredVendor_);
  uint32_t id = typed.empty() ? 0 : uint32_t(std::strtoul(typed.c_str(), nullptr, 10));
  APVendorRecord v;
  if (!acceptingAll() && (lookup || (id && !readVendor(id, v)))) {
    APV.clear();
    APV.VendorID = id;
    ReportFilter = "Invoice Entry";
    ui::GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (ui::GlobalResponse != ui::RequestCompleted) {
      enteredVendor_ = before ? std::to_string(before) : "";
      win.displayAll();
      return select("?APIB:VendorID");
    }
    id = APV.VendorID;
  }
  if (!id) {
    i.VendorID = 0;
    localVendorName_.clear();
    win.displayAll();
    return;
  }
  // the budget line's own subcontractor: another one is assigned only when the user says so
  if (const auto line = budgetLine(i.JobID.str(), i.CostCode.str())) {
    const bool agreed = assign_ && assign_->vendorId == id && assign_->job == rt::clip(i.JobID.str()) &&
                        assign_->costCode == rt::clip(i.CostCode.str());
    if (line->VendorNo && line->VendorNo != id && !agreed) {
      if (ui::message(reassignVendorText(id, line->VendorNo), "", ui::Icon::None, "&Yes|&No", 2) != 1) {
        id = line->VendorNo;
        assign_.reset();
      } else {
        assign_ = BudgetLineAssignment{rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()), id};
      }
    } else if (!line->VendorNo) {
      assign_ = BudgetLineAssignment{rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()), id};
    }
  }
  // the vendor as taken here is the one the invoice is saved for (OK takes nothing again)
  if (!(acceptingAll() ? readVendor(id, v) : readNamedVendor(id, v, e_.read))) return;
  i.VendorID = id;
  enteredVendor_ = std::to_string(id);
  localVendorName_ = rt::clip(v.VendorName.str());
  if (acceptingAll()) {   // OK only asks about the budget line's subcontractor: what was typed stays
    win.displayAll();
    return;
  }
  rememberVendor(id, localVendorName_);
  loadVendorChoices();
  i.SPAccount = subcontractsPayable(v, sys_);
  if (id == before) {
    win.displayAll();
    return;
  }
  warnInsurance(v);
  showVendorNotes(e_.inv.VendorID);
  if (isZero(b_.totals.discountRate)) b_.totals.discountRate = v.DiscountRate.value();
  setSubcontractDiscountExpiry(i, v);
  reloadInsurance();
  Reset(true);
  win.displayAll();
}

void SubcontractForm::vendorChosen() {
  if (acceptingAll() || request == ui::ViewRecord) return;
  for (const auto& r : recentVendors())
    if (r.name == localVendorName_) {
      enteredVendor_ = std::to_string(r.id);
      return vendorTyped(false);
    }
}

void SubcontractForm::invoiceNumberTyped() {
  if (acceptingAll() || request == ui::ViewRecord || !readCompanySettings().CheckDuplicateInvoices) return;
  const std::string no = rt::clip(e_.inv.InvoiceNo.str());
  if (no.empty()) return;
  auto d = duplicateInvoiceNumber(e_.inv.VendorID, no, e_.inv.InvoiceID);
  if (!d) return;
  if (GLO.AudibleBeeps) ui::beep();
  if (d->posted) {
    const int a = ui::message("Invoice Number " + no + " from Vendor " + std::to_string(d->invoice.VendorID) + "|" +
                                  "has already been entered.  The invoice was dated " +
                                  rt::clip(rt::left(rt::format(d->invoice.InvoiceDate, "@d01b"))) +
                                  ".||Would you like to change the invoice number?",
                              "Duplicate Invoice Warning", ui::Icon::Exclamation, "&Yes|&No|&View");
    if (a == 1) return clearInvoiceNumber();
    if (a == 3) {
      API = d->invoice;
      DecimalVariable = int(d->invoice.InvoiceID);
      OVVIEWAPINV();
    }
    // kept after No or View: the same number in a batch is asked about too
    d = duplicateInvoiceNumber(e_.inv.VendorID, no, e_.inv.InvoiceID, false);
    if (!d) return;
    if (GLO.AudibleBeeps) ui::beep();
  }
  if (ui::message("Invoice Number " + no + " from Vendor " + std::to_string(e_.inv.VendorID) +
                      " has already been entered in an existing unposted batch.||Re-enter the invoice number?",
                  "Duplicate Invoice Warning", ui::Icon::Exclamation, "&Yes|&No") == 1)
    clearInvoiceNumber();
}

void SubcontractForm::clearInvoiceNumber() {
  e_.inv.InvoiceNo = "";
  win.displayAll();
  select("?APIB:InvoiceNo");
}

void SubcontractForm::invoiceDateChanged() {
  if (acceptingAll() || request == ui::ViewRecord) return;
  APInvBRecord& i = e_.inv;
  if (APVendorRecord v; readVendor(i.VendorID, v)) {
    i.DueDate = 0;
    setDueDate(i, v);
    setSubcontractDiscountExpiry(i, v);
  }
  InvoiceMOD().LastInvoiceDate = i.InvoiceDate;
  win.displayAll();
}

}  // namespace twkap::subcontract_form
