// Trade invoice entry: the vendor, the invoice number, description, date and job of the header.
#include <map>
#include <memory>
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"

namespace twkap::trade_invoice_form {

// ---- the vendor
void TradeInvoiceForm::vendorTyped() {
  if (acceptingAll()) return;
  const VendorMatch m = resolveVendor(enteredVendor_);
  if (m.matches > 1) {
    // several active vendors' names start so: the first is taken, and the name list offers them all
    const auto named = activeVendorsNamed(enteredVendor_, kMostMatches);
    e_.inv.VendorID = m.vendorId;
    enteredVendor_ = std::to_string(m.vendorId);
    takeVendorDefaults(false);
    fillVendorList(named, VendorList::Matches);
    select("?LOCALVENDORNAME");
    return;
  }
  e_.inv.VendorID = m.vendorId;
  APVendorRecord v;
  if (!readVendor(m.vendorId, v)) {
    ui::message("No vendor was found for \"" + rt::clip(enteredVendor_) + "\".", "Vendor Not Found", ui::Icon::Exclamation);
    e_.inv.VendorID = 0;
    shownVendor_ = VendorShown();
    showVendorName();
    select("?ENTEREDVENDOR");
    win.displayAll();
    return;
  }
  enteredVendor_ = std::to_string(v.VendorID);
  takeVendorDefaults(true);
}

void TradeInvoiceForm::fillVendorList(const std::vector<VendorName>& names, VendorList kind) {
  std::vector<std::string> shownNames, ids;
  shownNames.reserve(names.size());
  ids.reserve(names.size());
  int at = 0;
  for (const auto& n : names) {
    shownNames.push_back(n.name);
    ids.push_back(std::to_string(n.id));
    if (n.id == e_.inv.VendorID && !at) at = int(ids.size());
  }
  ui::Control& list = win["?LOCALVENDORNAME"];
  list.items(shownNames, ids);
  for (size_t k = 0; k < names.size(); ++k)
    if (!names[k].active) list.itemColor(int(k + 1), kInactiveColor);   // inactive vendors in green
  vendorList_ = kind;
  pickedVendor_ = at ? ids[size_t(at - 1)] : std::string();
  list.choose(at);
}

// The list shows the invoice's vendor (the whole list is read only when it is dropped down).
void TradeInvoiceForm::showVendorName() {
  if (vendorList_ == VendorList::All) {
    pickedVendor_ = std::to_string(e_.inv.VendorID);
    win["?LOCALVENDORNAME"].display();
    return;
  }
  std::vector<VendorName> one;
  if (e_.inv.VendorID && e_.inv.VendorID != kNoSuchVendor && !shownVendor_.name.empty())
    one.push_back({shownVendor_.name, e_.inv.VendorID, true});
  fillVendorList(one, VendorList::Current);
}

void TradeInvoiceForm::vendorPicked() {
  if (acceptingAll() || request == ui::ViewRecord) return;
  const uint32_t id = uint32_t(std::strtoul(pickedVendor_.c_str(), nullptr, 10));
  if (!id) return;
  const bool again = id == e_.inv.VendorID && vendorList_ != VendorList::Matches;
  e_.inv.VendorID = id;
  enteredVendor_ = std::to_string(id);
  if (vendorList_ == VendorList::Matches) vendorList_ = VendorList::Current;
  if (!again) takeVendorDefaults(true);
}

void TradeInvoiceForm::lookupVendor() {
  if (request == ui::ViewRecord) return;
  GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  const int answer = GlobalResponse;
  // the vendor list's active and inactive options are those of the name list too
  const std::string flags = rt::clip(rt::getIni(rt::iniPath("Tarnwick.ini", IniPath.str()).string(), "Kelvro Tarnwick", "APVendors"));
  auto& mod = InvoiceMOD();
  const uint8_t active = flags.empty() || flags[0] == '1', inactive = flags.empty() || (flags.size() > 1 && flags[1] == '1');
  if (active != mod.ListActiveVendors || inactive != mod.ListInactiveVendors) {
    mod.ListActiveVendors = active;
    mod.ListInactiveVendors = inactive;
    if (vendorList_ == VendorList::All) vendorList_ = VendorList::Current;
  }
  if (answer != ui::RequestCompleted) return;
  e_.inv.VendorID = APV.VendorID;
  enteredVendor_ = std::to_string(APV.VendorID);
  takeVendorDefaults(true);
}

// The vendor's defaults; asked about a vendor who prefers subcontract invoices.
void TradeInvoiceForm::takeVendorDefaults(bool interactive) {
  APVendorRecord v;
  if (!readVendor(e_.inv.VendorID, v)) return;
  if (v.DefaultInvoiceType == 2 && interactive &&
      ui::message("The preferred invoice type for this vendor is a Subcontract Invoice. |Are you sure you want to enter a "
                  "Trade Invoice for this vendor?", "Preferred Invoice Type Warning", ui::Icon::Question, "&Yes|&No", 2) != 1) {
    enteredVendor_.clear();
    shownVendor_ = VendorShown();
    e_.inv.VendorID = 0;
    showVendorName();
    select("?ENTEREDVENDOR");
    win.displayAll();
    return;
  }
  if (!v.Active && e_.inv.POID == 0 && interactive)
    ui::message(rt::clip(v.VendorName.str()) + " has been marked inactive!", "Inactive Vendor Selected", ui::Icon::Information);
  vendorLines(v, false, shownVendor_);
  showVendorName();
  const uint8_t pay = e_.inv.PrePaid;
  applyVendorDefaults(e_, v, sys_, shownVendor_);
  discountRate_ = shownVendor_.discountRate;
  retentionRate_ = shownVendor_.retentionRate;
  payType_ = std::to_string(e_.inv.PrePaid);
  if (pay != e_.inv.PrePaid) showPayFields();
  if (shownVendor_.recalc) refresh();
  if (interactive) {
    warnInsurance(v);
    showVendorNotes(e_.inv.VendorID);
  }
  arrangeTaxFields();
  win.displayAll();
}

void TradeInvoiceForm::warnInsurance(const APVendorRecord& v) {
  const auto documents = vendorDocuments(v.VendorID);
  for (const auto& t : insuranceExpiring(v, documents, rt::today())) {
    if (GLO.AudibleBeeps) ui::beep();
    ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
  }
  for (const auto& t : insuranceExpired(v, documents, rt::today())) {
    if (GLO.AudibleBeeps) ui::beep();
    ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
  }
}

void TradeInvoiceForm::moreInfo() {
  if (!readVendor(e_.inv.VendorID, APV)) return;
  ViewVendorInfo();
}

// A changed description goes to the lines that still carry the one it replaces.
void TradeInvoiceForm::descriptionChanged() {
  if (acceptingAll()) return;
  const std::string now = e_.inv.Description.str();
  if (now == savedDescription_) return;
  bool any = false;
  for (auto& l : e_.lines)
    if (l.Description.str() == savedDescription_) l.Description = now, any = true;
  savedDescription_ = now;
  if (any) refresh();
}

// ---- the vendor's invoice number, warned when the vendor has it already
void TradeInvoiceForm::invoiceNumberTyped() {
  if (acceptingAll() || request == ui::ViewRecord || !readSystems().CheckDuplicateInvoices) return;
  const auto d = duplicateInvoiceNumber(e_.inv.VendorID, e_.inv.InvoiceNo.str(), e_.inv.InvoiceID);
  if (!d) return;
  if (GLO.AudibleBeeps) ui::beep();
  const int a = ui::message(duplicateInvoiceText(*d), "Duplicate Invoice Warning", ui::Icon::Exclamation,
                            d->posted ? "&Yes|&No|&View" : "&Yes|&No");
  if (a == 1) return select("?APIB:JobID");
  if (a == 3) {
    API = d->invoice;
    DecimalVariable = int(d->invoice.InvoiceID);
    OVVIEWAPINV();
  }
  select("?APIB:InvoiceNo");
}

// ---- job and accounts: a value not on file opens its lookup
void TradeInvoiceForm::jobTyped(bool lookup) {
  if (acceptingAll() || request == ui::ViewRecord) return;
  std::string job = rt::clip(e_.inv.JobID.str());
  if (!lookup && job.empty()) {
    jobName_.clear();
    win.displayAll();
    return;
  }
  if (!lookup) {
    // a job number, or part of a job's name: the one job that matches, or the one picked
    job = chooseJob(job);
    if (job.empty()) {
      select("?APIB:JobID");
      return;
    }
    e_.inv.JobID = job;
  }
  jobName_ = jobName(job);
  if (lookup || !jobOnFile(job)) {
    JCH.clear();
    JCH.JobID = job;
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEJCHEADER();
    if (ui::GlobalResponse != ui::RequestCompleted) {
      if (!jobOnFile(e_.inv.JobID.str())) e_.inv.JobID = std::string(), jobName_.clear();   // nothing not on file is kept
      select("?APIB:JobID");
      win.displayAll();
      return;
    }
    e_.inv.JobID = JCH.JobID;
    jobName_ = rt::clip(JCH.JobName.str());
  }
  // closed and inactive jobs are refused; the job's important notes pop up
  std::string checked = e_.inv.JobID.str();
  WindowPrompts prompts;
  if (!jobAccepted(prompts, checked, JobUse::Invoice)) {
    e_.inv.JobID = checked;
    jobName_.clear();
    win.displayAll();
    select("?APIB:JobID");
    return;
  }
  invoices::showImportantNotes(prompts, NoteKind::Job, checked);
  win.displayAll();
}

void TradeInvoiceForm::invoiceDateChanged() {
  if (acceptingAll()) return;
  if (e_.inv.InvoiceDate <= 0) e_.inv.InvoiceDate = rt::today();
  APVendorRecord v;
  if (readVendor(e_.inv.VendorID, v)) {
    setDueDate(e_.inv, v);
    setDiscountExpiry(e_.inv, v);
  }
  win.displayAll();
}

}  // namespace twkap::trade_invoice_form
