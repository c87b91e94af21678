// What the PO form, its line form and its dialogs share: money shown, vendor names, the dates with
// their calendar buttons, lookups and important notes.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {

std::string money(const rt::Decimal& d, const char* pic) {
  const std::string t = rt::Picture(pic).format(d);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

const std::vector<DateSpin<POMasterRecord>>& poDates() {
  static const std::vector<DateSpin<POMasterRecord>> d = {
      {"?POM:IssueDate", "Issue Date", "?IssueCalendar", &POMasterRecord::IssueDate, nullptr},
      {"?POM:DeliverAfterDate", "Accept Date", "?AcceptCalendar", &POMasterRecord::DeliverAfterDate, &SystemsRecord::POShowAcceptDate},
      {"?POM:DeliveryDate", "Delivery Date", "?DeliveryCalendar", &POMasterRecord::DeliveryDate, &SystemsRecord::POShowDeliveryDate},
      {"?POM:DeadlineDate", "Deadline Date", "?DeadlineCalendar", &POMasterRecord::DeadlineDate, &SystemsRecord::POShowDeadlineDate}};
  return d;
}
const std::vector<DateSpin<PODetailRecord>>& lineDates() {
  static const std::vector<DateSpin<PODetailRecord>> d = {
      {"?POD:DeliverAfterDate", "Accept Date", "?AcceptCalendar", &PODetailRecord::DeliverAfterDate, &SystemsRecord::POShowAcceptDate},
      {"?POD:DeliveryDate", "Delivery Date", "?DeliveryCalendar", &PODetailRecord::DeliveryDate, &SystemsRecord::POShowDeliveryDate},
      {"?POD:DeadlineDate", "Deadline Date", "?DeadlineCalendar", &PODetailRecord::DeadlineDate, &SystemsRecord::POShowDeadlineDate}};
  return d;
}

bool chooseFrom(void (*list)()) {
  GlobalRequest = ui::SelectRecord;
  list();
  const bool chosen = GlobalResponse == ui::RequestCompleted;
  GlobalRequest = GlobalResponse = 0;
  return chosen;
}

void showNotes(const std::vector<std::string>& notes, const char* title, bool beepEach) {
  for (const auto& n : notes) {
    if (beepEach) WarningBeep();
    ui::pictureMessage(n, title, "~bell.ico");
  }
}

std::vector<po::PriorityVendor>& PriorityQ() {
  static std::vector<po::PriorityVendor> q;
  return q;
}

bool jobTakesTransactions(const std::string& job, const po::JobState& j) {
  if (j.closed) {
    WarningBeep();
    ui::message("Job " + job + " is closed to new transactions, please select a different Job ID.", "Job is Closed", ui::Icon::Exclamation);
    return false;
  }
  if (j.active) return true;
  WarningBeep();
  return ui::message("Job " + job + " has been marked 'Inactive', are you sure you want to assign this invoice to this job",
                     "Assign to Inactive Job?", ui::Icon::Question, "&Yes|&No", 1) == 1;
}

}  // namespace twkap::po_form
