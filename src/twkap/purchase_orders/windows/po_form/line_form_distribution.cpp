// The purchase order's line form: the distribution of a line (job, cost code, change order, account,
// equipment and cost category), typed or chosen from their lists.
#include <functional>
#include <string>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_form/line_form.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::po_form {

// A number stands only together with the ID of its detail. An empty box sets the ID to 0, a number
// needs a job before it can be searched, and the search runs on job, cost code and number
// together.
void LineForm::changeOrderTaken() {
  win["?POD:ChangeOrder"].update();
  const std::string number = clip(rec_.ChangeOrder.str());
  if (number.empty()) {
    rec_.ChangeOrderDetailID = 0;
    describe();
    return;
  }
  if (clip(rec_.JobID.str()).empty()) {
    ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
    return;
  }
  // Without a cost code the typed number cannot be matched to a detail, so the lookup button is
  // pressed instead; a choice made in lookupChangeOrder fills in the cost code as well.
  if (clip(rec_.CostCode.str()).empty()) {
    press("?LookupChangeOrder");
    return;
  }
  invoices::WindowPrompts prompts;
  rec_.ChangeOrderDetailID = invoices::changeOrderFor(prompts, clip(rec_.JobID.str()), clip(rec_.CostCode.str()), number);
  // An ID of 0 means no detail was linked, so the number is emptied too and the line never keeps a
  // number without its detail.
  if (!rec_.ChangeOrderDetailID) rec_.ChangeOrder = std::string();
  describe();
}

void LineForm::lookupChangeOrder() {
  if (req_ == ui::ViewRecord || viewOnly_) return;
  if (clip(rec_.JobID.str()).empty()) {
    ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
    return;
  }
  // The list is spoken to through shared globals. Test goes in as the current detail ID and
  // JobField as the job; after a choice Test holds the chosen ID, JobField the change order number
  // and ReportFilter the cost code.
  Test = int32_t(rec_.ChangeOrderDetailID);
  JobField = rec_.JobID.str();
  LOOKUPCHANGEORDER();
  if (Test) {
    rec_.ChangeOrderDetailID = uint32_t(Test);
    rec_.ChangeOrder = JobField.str();
    rec_.CostCode = ReportFilter.str();
    // Test is emptied once used, because linkChangeOrder takes any nonzero value left in it as the
    // line's new tie.
    Test = 0;
  }
  describe();
  select("?POD:ChangeOrder");
}

void LineForm::lookupText() {
  if (req_ == ui::ViewRecord || viewOnly_) return;
  // ReportFilter is shared with other windows, so its value is kept and put back whether or not a
  // text is chosen.
  const std::string filter = ReportFilter.str();
  ReportFilter = stock_texts::kPOLineKind;
  const bool chosen = chooseFrom(BROWSETEXT);
  ReportFilter = filter;
  if (chosen) {
    rec_.Text = NOTE.Note.str();
    win["?POD:Text"].display();
  }
  select("?POD:Text");
}

// A value on file returns true at once, with neither callback run. Otherwise `at` must fill the
// record before the list opens, and `take` reads that same record afterwards. On cancel the typed
// value stays in the line and the cursor returns to its entry.
bool LineForm::onFileOrChosen(const char* eq, bool onFile, void (*list)(), const std::function<void()>& at, const std::function<void()>& take) {
  if (onFile) return true;
  at();
  if (!chooseFrom(list)) {
    select(eq);
    return false;
  }
  take();
  win[eq].display();
  return true;
}

void LineForm::accountTaken() {
  win["?POD:Account"].update();
  // The number is checked against the file as EDITACCOUNTNUM returns it, not as typed, so the box
  // is shown again before the check.
  rec_.Account = invoices::EDITACCOUNTNUM(rec_.Account.str());
  win["?POD:Account"].display();
  const std::string a = clip(rec_.Account.str());
  // An empty account is accepted without a list, since the test stops at its first half. The names
  // are refreshed for an empty, found or chosen account, but not after a cancelled list.
  if (a.empty() || onFileOrChosen("?POD:Account", po::accountOnFile(a), BROWSEGLMASTER, [&] { GLM.clear(), GLM.Account = a; },
                                  [&] { rec_.Account = GLM.Account.str(); }))
    describe();
}

void LineForm::equipmentTaken() {
  win["?POD:EquipmentID"].update();
  const std::string e = clip(rec_.EquipmentID.str());
  if (e.empty() || onFileOrChosen("?POD:EquipmentID", po::equipmentOnFile(e), BROWSEEQHEADER, [&] { EQH.clear(), EQH.EquipmentID = e; },
                                  [&] { rec_.EquipmentID = EQH.EquipmentID.str(); }))
    describe();
}

void LineForm::costCategoryTaken() {
  win["?POD:CostCategory"].update();
  EquipField = rec_.EquipmentID.str();
  const std::string c = clip(rec_.CostCategory.str());
  // The category is checked together with the line's equipment, so one that is on file for another
  // piece of equipment still opens the list.
  if (c.empty() || onFileOrChosen("?POD:CostCategory", po::costCategoryOnFile(rec_.EquipmentID.str(), c), BROWSEEQCOST,
                                  [&] { EQC.clear(), EQC.EquipmentID = rec_.EquipmentID.str(), EQC.CostCategory = c; },
                                  [&] { rec_.CostCategory = EQC.CostCategory.str(); }))
    describe();
}

bool LineForm::lookupFrom(const char* eq, void (*list)(), const std::function<void()>& at, const std::function<void()>& take) {
  if (req_ == ui::ViewRecord || viewOnly_) return false;
  // What is typed but not yet taken must reach the line first, since `at` places the list from the
  // line's fields. False means either a view-only form or a cancelled list, and callers then do
  // nothing more.
  readBack();
  at();
  if (!chooseFrom(list)) {
    select(eq);
    return false;
  }
  take();
  return true;
}

void LineForm::lookupJob() {
  // the job chosen goes through the checks of a typed job
  if (lookupFrom("?POD:JobID", BROWSEJCHEADER, [&] { JCH.clear(), JCH.JobID = rec_.JobID.str(); }, [&] { rec_.JobID = JCH.JobID.str(); })) {
    // jobTaken starts by reading the box into the line, so the choice has to be on screen first or
    // the old text would replace it.
    win["?POD:JobID"].display();
    jobTaken();
  }
}

void LineForm::lookupAccount() {
  if (lookupFrom("?POD:Account", BROWSEGLMASTER, [&] { GLM.clear(), GLM.Account = rec_.Account.str(); }, [&] { rec_.Account = GLM.Account.str(); })) describe();
}

void LineForm::lookupEquipment() {
  if (lookupFrom("?POD:EquipmentID", BROWSEEQHEADER, [&] { EQH.clear(), EQH.EquipmentID = rec_.EquipmentID.str(); }, [&] { rec_.EquipmentID = EQH.EquipmentID.str(); }))
    describe();
}

void LineForm::lookupCostCategory() {
  EquipField = rec_.EquipmentID.str();
  if (lookupFrom("?POD:CostCategory", BROWSEEQCOST, [&] { EQC.clear(), EQC.EquipmentID = rec_.EquipmentID.str(), EQC.CostCategory = rec_.CostCategory.str(); },
                 [&] { rec_.CostCategory = EQC.CostCategory.str(); }))
    describe();
}

void LineForm::lookupCostCode() {
  JobField = rec_.JobID.str();
  if (!lookupFrom("?POD:CostCode", BROWSEJCCOST, [&] { JCC.clear(), JCC.EntryMask = rec_.CostCode.str(); }, [&] { rec_.CostCode = JCC.EntryMask.str(); })) return;
  win["?POD:CostCode"].display();
  // A listed code needs no completion or budget search, so it goes straight to the checks; `true`
  // also leaves the change order tie as it is.
  costCodeChecks(true);
}

// The item's default replaces a cost code already on the line. When the job has not budgeted it,
// the user is told and the line's code is kept.
void LineForm::proposeCostCode() {
  const std::string job = clip(rec_.JobID.str()), item = clip(rec_.ItemID.str());
  if (type_ != "Job" || job.empty() || item.empty()) return;
  const std::string code = po::itemPricing(item, 0).costCode;
  if (code.empty()) return;
  if (!po::costCodeState(job, code).found) {
    ui::message("The default cost code for Item " + item + " is " + code + ".|This cost code has not been budgeted on Job " + job + ".",
                "Cost Code Not Found", ui::Icon::Information);
    return;
  }
  rec_.CostCode = code;
  // Displayed before costCodeTaken, which reads the box back and then runs every check of a typed
  // code.
  win["?POD:CostCode"].display();
  costCodeTaken();
}

void LineForm::jobTaken() {
  win["?POD:JobID"].update();
  if (!clip(rec_.JobID.str()).empty()) rec_.JobID = invoices::chooseJob(rec_.JobID.str(), false);
  const std::string typed = clip(rec_.JobID.str());
  if (!typed.empty() && !onFileOrChosen("?POD:JobID", po::jobState(typed).found, BROWSEJCHEADER, [&] { JCH.clear(), JCH.JobID = typed; },
                                        [&] { rec_.JobID = JCH.JobID.str(); }))
    return;
  // Read again, because the list may have replaced the typed job.
  const std::string job = clip(rec_.JobID.str());
  const auto j = po::jobState(job);
  if (!j.found) return;
  if (jobTakesTransactions(job, j)) {
    proposeCostCode();
    showNotes(po::importantJobNotes(job), "Important Job Note");
    describe();
    return;
  }
  rec_.JobID = std::string();
  describe();
  select("?POD:JobID");
}

void LineForm::costCodeTaken() {
  win["?POD:CostCode"].update();
  const std::string job = clip(rec_.JobID.str());
  rec_.CostCode = completeCostCodeOnFile(job, rec_.CostCode.str(),
                                         [](const std::string& t) { return po::completePOCostCode(t, CostCodeLen); });
  win["?POD:CostCode"].display();
  // An emptied cost code is valid, but it still has to end the change order tie.
  if (clip(rec_.CostCode.str()).empty()) {
    linkChangeOrder();
    return;
  }
  if (!po::costCodeState(job, rec_.CostCode.str()).found) {
    JobField = job;
    JCC.clear();
    JCC.EntryMask = rec_.CostCode.str();
    const bool chosen = chooseFrom(BROWSEJCCOST);
    // A cancelled list leaves before costCodeChecks, so the typed code stays in its box and the
    // change order tie is not touched.
    if (!chosen) {
      select("?POD:CostCode");
      return;
    }
    rec_.CostCode = JCC.EntryMask.str();
    win["?POD:CostCode"].display();
  }
  costCodeChecks(false);
}

void LineForm::costCodeChecks(bool fromList) {
  const std::string job = clip(rec_.JobID.str());
  const auto c = po::costCodeState(job, rec_.CostCode.str());
  if (!c.found) return;
  if (c.inactive) {
    ui::message("Cost Code " + c.entryMask + " - " + c.description + "|has been marked inactive.", "Cannot Select Inactive Cost Code", ui::Icon::Hand);
    // nor the change order that names it
    rec_.ChangeOrderDetailID = 0;
    rec_.ChangeOrder = std::string();
    // This path returns without describe(), so the change order's description is emptied by hand
    // along with its ID and number.
    changeOrderText_.clear();
    rec_.CostCode = std::string();
    win.displayAll();
    select("?POD:CostCode");
    return;
  }
  if (!fromList) linkChangeOrder();
  invoices::WindowPrompts prompts;
  // With PO vendor 345, a budget line held by vendor 120 brings the reminder and one held by 345
  // brings nothing. One with no vendor brings the question, but only for cost type S. Yes, the
  // first button, assigns the vendor right here, not when the line is OK'd.
  if (c.vendor && c.vendor != vendor_) {
    invoices::vendorPreferenceReminder(prompts, job, c.entryMask, vendor_);
  } else if (c.costType == "S" && !c.vendor && vendor_ &&
             ui::message(std::string(fromList ? "A subcontractor has not yet been assigned to Cost |Code " : "A subcontractor has not yet been assigned to Cost Code|") +
                             c.entryMask + " on this job. Would you like to assign|Vendor " +
                             std::to_string(vendor_) + " (" + vendorName(vendor_) + ")?",
                         "Assign Subcontractor to Cost Code?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
    po::assignSubcontractor(job, c.entryMask, vendor_);
  }
  describe();
}

// Test is used up by the call: with 57 in it the line is tied to detail 57 and Test becomes 0, so
// the next cost code typed sets the tie to 0.
void LineForm::linkChangeOrder() {
  rec_.ChangeOrderDetailID = Test ? uint32_t(Test) : 0;
  Test = 0;
  rec_.ChangeOrder = std::string();
  describe();
}

}  // namespace twkap::po_form
