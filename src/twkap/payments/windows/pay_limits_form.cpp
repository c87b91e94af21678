// "Payment Selection Limits": the one saved format that narrows the payment selection list, and
// the editor of its picked vendor and job lists.
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace pay = payments;
using namespace payment_ui;
using vendor_ui::greenBar;
using vendor_ui::shown;

bool jobKnown(const std::string& job) { return rt::clip(job).empty() || jobOnFile(job); }
std::string pickJob(const std::string& current) {
  JCH.clear();
  JCH.JobID = current;
  ui::GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  return ui::GlobalResponse == ui::RequestCompleted ? rt::clip(JCH.JobID.str()) : std::string();
}
// ---- the picked list ----------------------------------------------------------------------------

class PickedListForm : public ModuleWindow<ui::WindowManager> {
 public:
  PickedListForm(uint32_t limitId, std::string type)
      : ModuleWindow(type == "JobID" ? "Edit Job List" : "Edit Vendor List", "UpdateLimList"), limitId_(limitId), type_(std::move(type)) {
    win.list("?List");
    win.row();
    win.button("?Insert", "&Insert");
    win.button("?Delete", "&Delete");
    win.end();
    win.buttons();
    win.button("?Close", "Close");
    win.end();
    src_.field("value", [this](const LimListRecord& r) { return text(r); }).order("value");
    src_.identity([](const LimListRecord& r) { return int64_t(r.RecordID); });
    list_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    list_->column("", type_ == "JobID" ? "Job" : "Vendor", shown([this] { return text(buf_); }), 160);
    list_->onPage(greenBar);
    onAccepted("?Insert", [this] { add(); });
    onAccepted("?Delete", [this] {
      if (list_->fetchSelected()) pay::removePicked(buf_.RecordID);
      fill();
    });
    cancelButton("?Close", ui::RequestCompleted);
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    fill();
    return l;
  }

 private:
  std::string text(const LimListRecord& r) const {
    if (type_ == "JobID") return rt::clip(r.StringValue.str());
    return std::to_string(r.NumericValue) + " " + vendorName(r.NumericValue);
  }
  void fill() {
    rows_ = pay::pickedList(limitId_, type_);
    src_.reset();
    list_->resetFromStart();
  }
  void add() {
    std::string error;
    if (type_ == "JobID") {
      const std::string job = pickJob("");
      if (!job.empty() && !pay::addPicked(limitId_, type_, 0, job, &error)) ui::message(error, "Edit Job List", ui::Icon::Exclamation);
    } else {
      const uint32_t v = pickVendor(0);
      if (v && !pay::addPicked(limitId_, type_, v, "", &error)) ui::message(error, "Edit Vendor List", ui::Icon::Exclamation);
    }
    fill();
  }
  uint32_t limitId_;
  std::string type_;
  std::vector<LimListRecord> rows_;
  LimListRecord buf_;
  ui::VectorSource<LimListRecord> src_{rows_, buf_};
  std::unique_ptr<ui::Browse> list_;
};

// ---- Payment Selection Limits --------------------------------------------------------------------

class LimitsForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit LimitsForm(bool view) : ModuleWindow(view ? "View Record" : "Payment Selection Limits", "UpdateAPPaymentLimits"), view_(view) {
    APLimitsRecord& l = rec_;
    win.row();
    win.group("?VendorsGroup", "Vendors");
    win.option("?APL:SelectedVendors", "", ui::use(vendors_, "@s1"));
    win.radio("?APL:SelectedVendors:All", "All", "0");
    win.radio("?APL:SelectedVendors:Range", "Range", "1");
    win.radio("?APL:SelectedVendors:List", "List", "2");
    win.end();
    win.row();
    win.entry("?APL:VendorFrom", "From", ui::use(l.VendorFrom, "@n_6b"));
    win.button("?LookupVendorFrom", "...").width(16);
    win.entry("?APL:VendorTo", "To", ui::use(l.VendorTo, "@n_6b"));
    win.button("?LookupVendorTo", "...").width(16);
    win.end();
    win.button("?EditVendorList", "Edit Vendor List");
    win.check("?APL:Overpayments", "EFT Vendors Only", ui::use(l.Overpayments, "@n1"));
    win.end();
    win.group("?JobsGroup", "Jobs");
    win.option("?APL:SelectedJobs", "", ui::use(jobs_, "@s1"));
    win.radio("?APL:SelectedJobs:All", "All", "0");
    win.radio("?APL:SelectedJobs:Range", "Range", "1");
    win.radio("?APL:SelectedJobs:List", "List", "2");
    win.end();
    win.row();
    win.entry("?APL:JobFrom", "From", vendor_ui::text(l.JobFrom));
    win.button("?LookupJobFrom", "...").width(16);
    win.entry("?APL:JobTo", "To", vendor_ui::text(l.JobTo));
    win.button("?LookupJobTo", "...").width(16);
    win.end();
    win.button("?EditJobList", "Edit Job List");
    win.end();
    win.end();
    win.row();
    win.group("?DatesGroup", "Dates");
    win.row("", "Invoice Dates");
    win.entry("?APL:DateFrom", "From", ui::use(l.DateFrom, "@d2b")).width(48);
    win.button("?CalendarDateFrom", "...").width(16);
    win.entry("?APL:DateTo", "To", ui::use(l.DateTo, "@d2b")).width(48);
    win.button("?CalendarDateTo", "...").width(16);
    win.end();
    win.row("", "Due Dates");
    win.entry("?APL:DueDate", "From", ui::use(l.DueDate, "@d2b")).width(48);
    win.button("?CalendarDueDate", "...").width(16);
    win.entry("?APL:DiscountDate", "To", ui::use(l.DiscountDate, "@d2b")).width(48);
    win.button("?CalendarDiscountDate", "...").width(16);
    win.end();
    win.row("", "Discount Dates");
    win.entry("?APL:RefFrom", "From", ui::use(refFrom_, "@d2b")).width(48);
    win.button("?CalendarRefFrom", "...").width(16);
    win.entry("?APL:RefTo", "To", ui::use(refTo_, "@d2b")).width(48);
    win.button("?CalendarRefTo", "...").width(16);
    win.end();
    win.end();
    win.group("?JobNonJobGroup", "Job or Overhead");
    win.option("?APL:JobNonJob", "", vendor_ui::text(l.JobNonJob));
    win.radio("?APL:JobNonJob:J", "Job Invoices Only", "J");
    win.radio("?APL:JobNonJob:N", "Non-Job Invoices Only", "N");
    win.radio("?APL:JobNonJob:B", "Both", "B");
    win.end();
    win.end();
    win.group("?InvoiceTypeGroup", "Invoice Type");
    win.option("?APL:InvoiceType", "", vendor_ui::text(l.InvoiceType));
    win.radio("?APL:InvoiceType:T", "Trade Only", "T");
    win.radio("?APL:InvoiceType:S", "Subcontract Only", "S");
    win.radio("?APL:InvoiceType:B", "Both", "B");
    win.end();
    win.end();
    win.end();
    win.group("?MiscGroup", "Miscellaneous");
    win.prompt("?IncludeOnly", "Include only invoices");
    win.check("?APL:DuplicateNumber", "with available discount", ui::use(l.DuplicateNumber, "@n1"));
    win.check("?APL:RetentionInAging", "where retention is all that is remaining to be paid", ui::use(l.RetentionInAging, "@n1"));
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();

    onAccepted("?APL:SelectedVendors", [this] { enableVendors(); });
    onAccepted("?APL:SelectedJobs", [this] { enableJobs(); });
    onAccepted("?APL:VendorFrom", [this] { vendorAccepted("?APL:VendorFrom", rec_.VendorFrom); });
    onAccepted("?APL:VendorTo", [this] {
      win["?APL:VendorTo"].update();
      if (rec_.VendorTo == 0) rec_.VendorTo = rec_.VendorFrom;
      vendorAccepted("?APL:VendorTo", rec_.VendorTo);
    });
    onAccepted("?LookupVendorFrom", [this] { lookupVendor(rec_.VendorFrom); });
    onAccepted("?LookupVendorTo", [this] { lookupVendor(rec_.VendorTo); });
    onAccepted("?APL:JobFrom", [this] { jobAccepted("?APL:JobFrom", rec_.JobFrom); });
    onAccepted("?APL:JobTo", [this] {
      win["?APL:JobTo"].update();
      if (rt::clip(rec_.JobTo.str()).empty()) rec_.JobTo = rec_.JobFrom.str();
      jobAccepted("?APL:JobTo", rec_.JobTo);
    });
    onAccepted("?LookupJobFrom", [this] { lookupJob(rec_.JobFrom); });
    onAccepted("?LookupJobTo", [this] { lookupJob(rec_.JobTo); });
    onAccepted("?EditVendorList", [this] { editList("VendorID"); });
    onAccepted("?EditJobList", [this] { editList("JobID"); });
    onAccepted("?OK", [this] { ok(); });
    cancelButton("?Cancel", ui::RequestCancelled);
    for (const auto& [date, value] : dates()) {
      const std::string entry = date;
      onAccepted("?Calendar" + entry.substr(5), [this, entry, value] {
        if (view_) return;
        win[entry].update();
        if (const int32_t d = ui::calendar(*value ? *value : rt::today(), "Select a Date")) *value = d;
        win.displayAll();
      });
    }
    // F2 in a vendor or job entry presses its lookup button
    for (const char* eq : {"VendorFrom", "VendorTo", "JobFrom", "JobTo"}) {
      const std::string name = eq;
      onKey("?APL:" + name, ui::F2Key, [this, name] { press("?Lookup" + name); });
    }
  }

  ui::Level Init() override {
    for (const char* eq : {"VendorFrom", "VendorTo", "JobFrom", "JobTo"}) win[std::string("?APL:") + eq].alert(ui::F2Key);
    for (const auto& d : dates()) furniture().SetCalendarButton(d.first, "?Calendar" + d.first.substr(5));
    std::string error;
    if (!pay::ensurePayLimits(rec_, &created_, &error, &read_)) ui::message(error, "", ui::Icon::Exclamation);
    vendors_ = std::to_string(rec_.SelectedVendors);
    jobs_ = std::to_string(rec_.SelectedJobs);
    refFrom_ = int32_t((long long)rec_.RefFrom.value().scaledTo(0));
    refTo_ = int32_t((long long)rec_.RefTo.value().scaledTo(0));
    const ui::Level l = ModuleWindow::Init();
    for (const char* g : {"?JobsGroup", "?JobNonJobGroup", "?InvoiceTypeGroup", "?MiscGroup"}) win[g].hide(GENERIC != 0);
    enableVendors();
    enableJobs();
    if (view_) {
      for (const char* g : {"?VendorsGroup", "?DatesGroup", "?JobsGroup", "?JobNonJobGroup", "?InvoiceTypeGroup", "?MiscGroup"})
        win[g].disable();
    }
    win.displayAll();
    return l;
  }

  // Entering an empty "To" takes the "From": a one-vendor or one-job range.
  ui::Level TakeSelected() override {
    if (!view_ && field("?APL:VendorTo") && rec_.VendorTo == 0) {
      rec_.VendorTo = rec_.VendorFrom;
      win["?APL:VendorTo"].display();
    } else if (!view_ && field("?APL:JobTo") && rt::clip(rec_.JobTo.str()).empty()) {
      rec_.JobTo = rec_.JobFrom.str();
      win["?APL:JobTo"].display();
    }
    return ModuleWindow::TakeSelected();
  }

 private:
  // The six date entries and the values they edit.
  std::vector<std::pair<std::string, int32_t*>> dates() {
    return {{"?APL:DateFrom", &rec_.DateFrom},   {"?APL:DateTo", &rec_.DateTo}, {"?APL:DueDate", &rec_.DueDate},
            {"?APL:DiscountDate", &rec_.DiscountDate}, {"?APL:RefFrom", &refFrom_}, {"?APL:RefTo", &refTo_}};
  }
  void enableVendors() {
    const bool range = vendors_ == "1", list = vendors_ == "2";
    for (const char* eq : {"?APL:VendorFrom", "?APL:VendorTo", "?LookupVendorFrom", "?LookupVendorTo"}) win[eq].disable(!range);
    win["?EditVendorList"].disable(!list);
    win.displayAll();
  }
  void enableJobs() {
    const bool range = jobs_ == "1", list = jobs_ == "2";
    for (const char* eq : {"?APL:JobFrom", "?APL:JobTo", "?LookupJobFrom", "?LookupJobTo"}) win[eq].disable(!range);
    win["?EditJobList"].disable(!list);
    win.displayAll();
  }
  bool vendorAccepted(const char* eq, uint32_t& v) {
    win[eq].update();
    if (v && vendorName(v).empty()) {
      const uint32_t picked = pickVendor(v);
      if (!picked) {
        win[eq].focus();
        return false;
      }
      v = picked;
    }
    win.displayAll();
    return true;
  }
  void lookupVendor(uint32_t& v) {
    if (const uint32_t picked = pickVendor(v)) v = picked;
    win.displayAll();
  }
  bool jobAccepted(const char* eq, rt::String<10>& job) {
    win[eq].update();
    if (!rt::clip(job.str()).empty()) {
      // part of a job's name: the one job that holds it, or a choice among those that do
      const std::string named = invoices::chooseJob(job.str(), false);
      const std::string found = named.empty() ? std::string() : jobKnown(named) ? named : pickJob(named);
      if (found.empty()) {
        win[eq].focus();
        return false;
      }
      job = found;
    }
    win.displayAll();
    return true;
  }
  void lookupJob(rt::String<10>& job) {
    const std::string picked = pickJob(job.str());
    if (!picked.empty()) job = picked;
    win.displayAll();
  }
  // The picked-list editor of this record, as the suite calls it; ReportFilter and DecimalVariable
  // come back as they were.
  void editList(const std::string& type) {
    const std::string filter = ReportFilter.str().substr(0, 255);
    const rt::Decimal number = DecimalVariable.value();
    JobField = "APLimits";
    ReportFilter = type;
    DecimalVariable = rt::Decimal(int64_t(rec_.LimitID));
    UpdateLimList();
    ReportFilter = filter;
    DecimalVariable = number;
  }
  void ok() {
    if (view_) {
      close(ui::RequestCompleted);
      return;
    }
    for (const char* eq : {"?APL:VendorFrom", "?APL:VendorTo", "?APL:DateFrom", "?APL:DateTo", "?APL:DueDate", "?APL:DiscountDate",
                           "?APL:RefFrom", "?APL:RefTo", "?APL:JobFrom", "?APL:JobTo"})
      win[eq].update();
    if (vendors_ == "1" && rec_.VendorTo == 0) rec_.VendorTo = rec_.VendorFrom;
    if (jobs_ == "1" && rt::clip(rec_.JobTo.str()).empty()) rec_.JobTo = rec_.JobFrom.str();
    if (vendors_ == "1" && (!vendorAccepted("?APL:VendorFrom", rec_.VendorFrom) || !vendorAccepted("?APL:VendorTo", rec_.VendorTo))) return;
    if (jobs_ == "1" && (!jobAccepted("?APL:JobFrom", rec_.JobFrom) || !jobAccepted("?APL:JobTo", rec_.JobTo))) return;
    rec_.SelectedVendors = uint8_t(vendors_[0] - '0');
    rec_.SelectedJobs = uint8_t(jobs_[0] - '0');
    rec_.RefFrom = rt::Decimal(refFrom_);
    rec_.RefTo = rt::Decimal(refTo_);
    std::string error;
    if (!pay::savePayLimits(rec_, &error, read_)) {
      ui::message(error, "", ui::Icon::Exclamation);
      return;
    }
    furniture().RememberSaved();   // the history key brings back what was saved here
    close(ui::RequestCompleted);
  }

  bool view_;
  bool created_ = false;
  APLimitsRecord rec_;
  ReadStamp read_;   // the limits' row as this window read it
  std::string vendors_ = "0", jobs_ = "0";
  int32_t refFrom_ = 0, refTo_ = 0;
};

}  // namespace

void UpdateAPPaymentLimits() {
  const int request = ui::GlobalRequest;
  ui::GlobalRequest = 0;
  LimitsForm f(request == ui::ViewRecord);
  ui::GlobalResponse = f.Run();
}

void UpdateLimList() {
  PickedListForm f(uint32_t((long long)DecimalVariable.value().scaledTo(0)), rt::clip(ReportFilter.str()));
  f.Run();
}

}  // namespace twkap
