// The distribution of "Invoice Line Item Detail": the job, cost code and change order of a job line,
// the account of a G/L line, the equipment and cost category of an equipment line, each checked on
// file with its list opened when it is not, and the names shown beside them.
#include "rt/text.h"
#include "twkap/invoices/line_lookups.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/invoices/windows/line_form/line_form.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/keys.h"

namespace twkap {

namespace invoices {
// Turns what was typed into a job id: a single match is taken at once, several are offered in a
// popup, and with no match the typed text itself goes on.
std::string chooseJob(const std::string& typed, bool zeroFill) {
  const auto lines = jobsMatching(typed);
  std::string chosen = rt::clip(typed);
  if (lines.size() == 1) {
    chosen = jobOfLine(lines[0], JobIDLen);
  } else if (lines.size() > 1) {
    std::string menu;
    for (const auto& l : lines) {
      std::string item;
      for (char c : l) {
        // A '|' separates the popup's entries, so one inside a job's text would split that entry
        // and shift the numbers of those after it. It and the other three characters become blanks
        // and '&' is doubled: "A|B & C" goes in as "A B && C".
        if (c == '|' || c == '~' || c == '{' || c == '}') c = ' ';
        if (c == '&') item += '&';
        item += c;
      }
      menu += (menu.empty() ? "" : "|") + item;
    }
    // The popup's answer counts from 1 and the menu has one entry per matching line, in the same
    // order: answer 2 takes lines[1]. Zero or less means no choice and gives an empty id.
    const int n = ui::popup(menu);
    chosen = n > 0 ? jobOfLine(lines[size_t(n - 1)], JobIDLen) : std::string();
  }
  // A short id is filled with zeros only when that names a job on file; otherwise it stays as typed
  // and the job list opens on it.
  return zeroFill ? completeJobId(chosen) : chosen;
}

// Gives back a job id, or an empty string when nothing was typed or nothing was chosen. Callers
// take empty as "no job" and need not tell the two cases apart.
std::string jobOnFileOrPicked(const std::string& typed) {
  if (rt::clip(typed).empty()) return {};
  const std::string job = chooseJob(typed);
  // An empty id here comes from a popup closed without a choice. It is returned at once, so that
  // the job list does not open on top of a choice the user has just declined.
  if (job.empty() || jobOnFile(job)) return job;
  JCH.clear();
  JCH.JobID = job;
  GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  // The response is read before both globals are zeroed below; the other way round every pick
  // would look cancelled.
  const bool picked = GlobalResponse == ui::RequestCompleted;
  GlobalRequest = GlobalResponse = 0;
  return picked ? rt::clip(JCH.JobID.str()) : std::string();
}
}  // namespace invoices

namespace line_form {

// Called from the constructor. The handlers test acceptingAll() before they open a list, because
// OK runs the entries' handlers again through acceptAll() and must not stop on lookups.
void LineForm::wireDistribution() {
  onAccepted("?APDB:JobID", [this] { jobAccepted(); });
  onAccepted("?APDB:CostCode", [this] { costCodeAccepted(); });
  onAccepted("?APDB:ChangeOrder", [this] { changeOrderAccepted(); });
  onAccepted("?LookupChangeOrder", [this] { lookupChangeOrder(); });
  onAccepted("?APDB:ControlAccount", [this] {
    // The account is put into its edited form first, since the tests on file below compare that
    // form.
    if (!acceptingAll()) line_.ControlAccount = inv::EDITACCOUNTNUM(line_.ControlAccount.str());
    // a job's id typed where the account goes makes the line a job line of that job (the account
    // list would only offer to add a ledger account of that number)
    if (const std::string typed = rt::clip(line_.ControlAccount.str());
        !acceptingAll() && !GENERIC && !typed.empty() && !twkap::accountOnFile(typed) && twkap::jobOnFile(typed)) {
      // The typed id is already copied, so the account can be blanked. The type changes before
      // keepDetailTypeFields() runs, which goes by the type, and the job is set after it so that
      // the clearing cannot touch it.
      line_.ControlAccount = "";
      line_.DetailType = "Job";
      inv::keepDetailTypeFields(line_);
      line_.JobID = typed;
      layout();
      win.displayAll();
      win["?APDB:JobID"].remark(typed + " is a job: the line is charged to it.");
      jobAccepted();
      describeAll();
      return select("?APDB:CostCode");
    }
    // an account not on file opens the chart of accounts; no choice sends the focus back
    if (!acceptingAll() && !rt::clip(line_.ControlAccount.str()).empty() && !twkap::accountOnFile(line_.ControlAccount.str())) {
      // The list gets the typed account through GLM and hands back the chosen one in the same
      // record. The choice then goes on to accountAccepted() below, just as a typed account does.
      GLM.clear();
      GLM.Account = line_.ControlAccount;
      GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (GlobalResponse != ui::RequestCompleted) {
        describeAll();
        return select("?APDB:ControlAccount");
      }
      line_.ControlAccount = GLM.Account;
    }
    // The check works on a copy; when it refuses the account, the copy as the check left it goes
    // back into the line and the focus returns to the entry.
    std::string a = line_.ControlAccount.str();
    if (!inv::accountAccepted(prompts_, a)) {
      line_.ControlAccount = a;
      win["?APDB:ControlAccount"].display();
      select("?APDB:ControlAccount");
    }
    describeAll();
  });
  onAccepted("?APDB:EquipmentID", [this] {
    std::string e = line_.EquipmentID.str();
    EquipField = e;
    // Returns before equipmentAccepted() because lookupEquipment() runs that check itself on the
    // equipment chosen.
    if (!acceptingAll() && !rt::clip(e).empty() && !twkap::equipmentOnFile(e)) return lookupEquipment();
    if (!inv::equipmentAccepted(prompts_, e)) {
      line_.EquipmentID = e;
      win["?APDB:EquipmentID"].display();
      select("?APDB:EquipmentID");
    }
    describeAll();
  });
  onAccepted("?APDB:CostCategory", [this] {
    EquipField = line_.EquipmentID;
    // The category is looked up together with the equipment, so a category on file for one piece
    // of equipment still opens the list for another that lacks it.
    if (!acceptingAll() && !rt::clip(line_.CostCategory.str()).empty() &&
        !twkap::costCategoryOnFile(line_.EquipmentID.str(), line_.CostCategory.str()))
      return lookupCostCategory();
    describeAll();
  });
  onAccepted("?LookupItem", [this] { lookupFirst(); });
  // One button serves the second row, whose entry depends on the kind of line, so the type decides
  // which list opens. A G/L line has no such row and falls through to the return.
  onAccepted("?LookupLocation", [this] {
    if (line_.DetailType.str() == "Equipment") return lookupCostCategory();
    if (line_.DetailType.str() == "Job") return lookupCostCode();
    if (line_.DetailType.str() != "Inventory") return;
    std::string loc = line_.LocationID.str();
    if (inv::lookupInventoryLocation(loc)) {
      line_.LocationID = loc;
      win["?APDB:LocationID"].display();
      describeAll();
    }
  });
}

// Refreshes the names beside the entries, but also writes to the line: the unit name comes from
// the budget line or the equipment cost record, and a missing change order number from its id.
// Call it after the ids are in line_, since it reads them from there.
void LineForm::describeAll() {
  const std::string t = line_.DetailType.str();
  // Blanked first, so that an id without a record shows no name instead of the previous one.
  dist1_ = dist2_ = dist3_ = dist4_ = "";
  meterShown_ = false;
  if (t == "Job") {
    dist1_ = twkap::jobName(line_.JobID.str());
    if (JCCostRecord c; !line_.CostCode.str().empty() && inv::readBudgetLine(line_.JobID.str(), line_.CostCode.str(), c)) {
      dist2_ = c.Description.str();
      line_.UnitName = c.UnitName;
    }
    if (JCCOHRecord h; line_.ChangeOrderID && inv::readChangeOrderOf(line_.ChangeOrderID, h)) {
      dist4_ = h.Description.str();
      // Fills the number only when it is blank. lookupCostCode() relies on this: it stores the
      // change order's id, blanks the number and lets this line supply it.
      if (line_.ChangeOrder.str().empty()) line_.ChangeOrder = h.ChangeOrder;
    }
  } else if (t == "G/L Account") {
    dist1_ = twkap::accountName(line_.ControlAccount.str());
  } else if (t == "Equipment") {
    dist1_ = inv::equipmentName(line_.EquipmentID.str());
    dist2_ = inv::categoryName(line_.CostCategory.str());
    if (EQCostRecord c; inv::readEquipmentCost(line_.EquipmentID.str(), line_.CostCategory.str(), c)) {
      line_.UnitName = c.UnitName;
      // The meter entry appears only for cost records of type "M" or "B"; without a record it
      // stays hidden.
      meterShown_ = c.TypeCode.str() == "M" || c.TypeCode.str() == "B";
    }
    win["?APDB:Meter"].hide(!meterShown_);
    win["?Row4"].hide(!meterShown_);
  } else if (t == "Inventory") {
    dist1_ = inv::itemName(line_.ItemID.str());
    dist2_ = inv::locationName(line_.LocationID.str());
    dist3_ = inv::binName(line_.LocationID.str(), line_.BinID.str());
  }
  win.displayAll();
}

// Settles the typed job, then refreshes what depends on it. It does nothing during acceptAll(), so
// the save works with the job already settled here.
void LineForm::jobAccepted() {
  if (acceptingAll()) return;
  std::string job = inv::jobOnFileOrPicked(line_.JobID.str());
  line_.JobID = job;
  // A job left blank and a list closed without a choice both end here: the entry is shown blank
  // and keeps the focus.
  if (job.empty()) {
    win.displayAll();
    select("?APDB:JobID");
    return;
  }
  if (!inv::jobAccepted(prompts_, job)) {
    line_.JobID = job;
    select("?APDB:JobID");
  } else {
    // The records behind the job are kept only once it is accepted, because saveLine() is later
    // given named_.
    keepNamed();
    inv::showImportantNotes(prompts_, inv::NoteKind::Job, line_.JobID.str());
  }
  JobField = line_.JobID;
  ReportFilter = "UpdateAPDetail";
  describeAll();
}
void LineForm::costCodeAccepted() {
  // True when the invoice's vendor is of type "S"; a vendor that cannot be read counts as not. The
  // flag goes to completeCostCode(), so the same short code may be completed differently for such
  // a vendor.
  const bool sub = [&] {
    APVendorRecord v;
    return twkap::readVendor(APIB.VendorID, v) && v.Type.str() == "S";
  }();
  std::string code = acceptingAll() ? line_.CostCode.str()
                                    : completeCostCodeOnFile(line_.JobID.str(), line_.CostCode.str(), [sub](const std::string& t) {
                                        return inv::completeCostCode(t, CostCodeLen, sub);
                                      });
  line_.CostCode = code;
  // a code the job has not budgeted opens the job's cost codes
  if (!acceptingAll() && !rt::clip(code).empty() && !costCodeOnFile()) return lookupCostCode();
  if (!inv::costCodeAccepted(prompts_, line_.JobID.str(), code, APIB.VendorID)) {
    line_.CostCode = code;
    win["?APDB:CostCode"].display();
    select("?APDB:CostCode");
    return;
  }
  if (!acceptingAll()) keepNamed();
  describeAll();
  if (!acceptingAll()) inv::showImportantNotes(prompts_, inv::NoteKind::CostCode, line_.JobID.str(), line_.CostCode.str());
  // After Enter the focus goes to the change order if it is still blank, otherwise to the
  // quantity. describeAll() has to run first, as it may fill the number from the id.
  if (costCodeEnter_ && !acceptingAll()) select(line_.ChangeOrder.str().empty() ? "?APDB:ChangeOrder" : "?APDB:Quantity");
  costCodeEnter_ = false;
}
// Keeps the change order's number and its id in step: a blank number clears the id, and a number
// that yields no id is blanked.
void LineForm::changeOrderAccepted() {
  if (acceptingAll()) return;
  if (line_.ChangeOrder.str().empty()) {
    line_.ChangeOrderID = 0;
    describeAll();
    return;
  }
  if (line_.JobID.str().empty()) {
    prompts_.tell("Please select a job before entering a change order.", "No Job Selected");
    return;
  }
  // changeOrderFor() needs a cost code as well as the job. Without one the list opens instead,
  // which can supply both.
  if (rt::clip(line_.CostCode.str()).empty()) return press("?LookupChangeOrder");
  line_.ChangeOrderID = inv::changeOrderFor(prompts_, line_.JobID.str(), line_.CostCode.str(), line_.ChangeOrder.str());
  if (!line_.ChangeOrderID) line_.ChangeOrder = "";
  describeAll();
}
// The job's change orders: the one chosen gives the line its change order and cost code.
void LineForm::lookupChangeOrder() {
  if (request == ui::ViewRecord) return;
  if (rt::clip(line_.JobID.str()).empty()) {
    prompts_.tell("Please select a job before entering a change order.", "No Job Selected");
    return;
  }
  // The globals work in both directions here. Test takes in the current id and brings back the
  // chosen one, JobField takes in the job and brings back the change order's number, and
  // ReportFilter brings back the cost code.
  Test = int32_t(line_.ChangeOrderID);
  JobField = line_.JobID;
  AccountField = "";
  LOOKUPCHANGEORDER();
  // Zero means no change order was chosen; the line is left as it was.
  if (Test == 0) return select("?APDB:ChangeOrder");
  line_.ChangeOrderID = uint32_t(Test);
  line_.ChangeOrder = JobField.str();
  // Only the first 14 characters of ReportFilter are taken as the code, and a blank result keeps
  // the line's own cost code.
  const std::string code = rt::clip(ReportFilter.str()).substr(0, 14);
  if (!code.empty()) line_.CostCode = code;
  inv::vendorPreferenceReminder(prompts_, line_.JobID.str(), line_.CostCode.str(), APIB.VendorID);
  describeAll();
  select("?APDB:ChangeOrder");
}
void LineForm::lookupFirst() {
  const std::string t = line_.DetailType.str();
  if (t == "Job" || t == "G/L Account") {
    GlobalRequest = ui::SelectRecord;
    if (t == "Job") BROWSEJCHEADER();
    else BROWSEGLMASTER();
    if (GlobalResponse != ui::RequestCompleted) return;
    if (t == "Job") line_.JobID = JCH.JobID;
    else line_.ControlAccount = GLM.Account;
    win.displayAll();
    // Pressing the entry sends the picked id through the same handler as a typed one, so it gets
    // the same checks and notes. The line must hold the id by then.
    press(firstField());
    return;
  }
  if (t == "Equipment") return lookupEquipment();
  if (t != "Inventory") return;
  std::string item = line_.ItemID.str();
  if (inv::lookupInventoryItem(APIB.VendorID, item)) {
    line_.ItemID = item;
    win["?APDB:ItemID"].display();
    itemAccepted();
  }
}

// The line's job and budget line as the form took them: the ones the line is saved with.
void LineForm::keepNamed() {
  // Init() calls this for the line as opened, and the job and cost code handlers again after each
  // accepted change, so named_ follows what the form shows.
  NamedRecords named;
  named.job(line_.JobID.str(), line_.CostCode.str());
  readNamed(named, named_);
}
// Tests for a budget line of this job and code; the record read is dropped.
bool LineForm::costCodeOnFile() const {
  JCCostRecord c;
  return inv::readBudgetLine(line_.JobID.str(), line_.CostCode.str(), c);
}
void LineForm::lookupEquipment() {
  if (request == ui::ViewRecord) return;
  EQH.clear();
  EQH.EquipmentID = line_.EquipmentID;
  GlobalRequest = ui::SelectRecord;
  BROWSEEQHEADER();
  if (GlobalResponse != ui::RequestCompleted) return select("?APDB:EquipmentID");
  std::string e = EQH.EquipmentID.str();
  // The check comes before the id is stored because it may alter it; its result then decides
  // whether the focus moves on to the category or stays on the equipment.
  const bool taken = inv::equipmentAccepted(prompts_, e);
  line_.EquipmentID = e;
  EquipField = e;
  describeAll();
  select(taken ? "?APDB:CostCategory" : "?APDB:EquipmentID");
}
void LineForm::lookupCostCategory() {
  if (request == ui::ViewRecord) return;
  EquipField = line_.EquipmentID;
  EQC.clear();
  EQC.EquipmentID = line_.EquipmentID;
  EQC.CostCategory = line_.CostCategory;
  GlobalRequest = ui::SelectRecord;
  BROWSEEQCOST();
  if (GlobalResponse != ui::RequestCompleted) return select("?APDB:CostCategory");
  line_.CostCategory = EQC.CostCategory;
  // Must come before the select() below: it sets meterShown_, which decides whether the meter
  // reading or the quantity is next.
  describeAll();
  select(meterShown_ ? "?APDB:Meter" : "?APDB:Quantity");
}
void LineForm::lookupCostCode() {
  if (request == ui::ViewRecord) return;
  JobField = line_.JobID;
  // the batch may leave labor codes out of the list
  ReportFilter = APB.FilterCostCodes == 1 ? "UpdateAPDetailFiltered" : "UpdateAPDetail";
  // Zeroed so that a value above zero after the list can only be a change order chosen there, not
  // an id left over from lookupChangeOrder().
  Test = 0;
  GlobalRequest = ui::SelectRecord;
  BROWSEJCCOST();
  if (GlobalResponse != ui::RequestCompleted) return select("?APDB:CostCode");
  line_.CostCode = rt::clip(JCC.EntryMask.str());
  // a change order chosen in the list comes with the code
  line_.ChangeOrderID = Test > 0 ? uint32_t(Test) : 0;
  // Left blank on purpose: pressing the cost code below runs describeAll(), which fills the number
  // from the id.
  line_.ChangeOrder = "";
  win["?APDB:CostCode"].display();
  press("?APDB:CostCode");
  select("?APDB:Quantity");
}

}  // namespace line_form
}  // namespace twkap
