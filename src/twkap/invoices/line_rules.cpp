/*
 * Completes, checks and saves the lines of an invoice, and reconciles purchase-order lines against
 * it. The first functions serve single fields: they complete what was typed, or refuse it with a
 * message and mostly clear the field. checkLineForSave then settles the whole line without writing
 * it, and saveLine writes it together with its serial record in one unit of work. For an order
 * line, reconcileFigures computes the amounts, reconcileQuestions and serialsComplete check them,
 * and saveReconciledLine writes the line. Refusals come back as false or as the field to return
 * to, with the reason told through Prompts.
 */
#include "twkap/invoices/line_rules.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <vector>
#include <optional>

#include "db/file.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/line_lookups.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::invoices {

namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }

// The record of `file` whose key the primer fills in; nothing when it is not there.
template <class R, class F>
std::optional<R> find(const char* file, const db::Key& key, F prime) {
  // The buffer is cleared before the primer runs, so the parts of the key it does not set are
  // blank or zero. The record is returned by value and outlives the file opened here.
  Local<R> r(file);
  r.acc.Open();
  r.buf.clear();
  prime(r.buf);
  if (!ok(r.acc.TryFetch(key))) return std::nullopt;
  return r.buf.rec();
}

std::optional<JCHeaderRecord> job(const std::string& id) {
  return find<JCHeaderRecord>("JCHeader", JCHeaderRecord::KeyJobID, [&](JCHeaderRecord& b) { b.JobID = id; });
}
// Looks the code up by job and EntryMask, not by the record id that jobCostRecordId builds. The
// range is fixed on the first two parts of the key, and its first row is the answer.
std::optional<JCCostRecord> budgetLine(const std::string& jobId, const std::string& code) {
  Local<JCCostRecord> r("JCCost");
  r.acc.Open();
  r.buf.clear();
  r.buf.JobID = jobId;
  r.buf.EntryMask = code;
  r.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
  if (!ok(r.acc.TryNext())) return std::nullopt;
  return r.buf.rec();
}
// Nothing when the settings cannot be read; the callers then leave out the checks that depend on
// them.
std::optional<SystemsRecord> company() {
  SystemsRecord s;
  if (!readCompanySettings(s)) return std::nullopt;
  return s;
}
std::string money(const rt::Decimal& v, const char* picture) { return rt::clip(rt::left(rt::format(v, picture))); }

}  // namespace

// ---- completion ---------------------------------------------------------------------------------

std::string completeCostCode(const std::string& typed, int codeLen, bool subcontractor) {
  // A complete code is codeLen characters plus a type letter. With codeLen 6, "021001" becomes
  // "021001M", or "021001S" for a subcontractor. Blank input stays blank, and a code longer than
  // codeLen + 1 comes back as typed.
  std::string code = clip(typed);
  const int n = static_cast<int>(code.size());
  if (code.empty()) return code;
  if (n == codeLen) return code + (subcontractor ? "S" : "M");
  if (n == codeLen + 1) {
    // The last character stands in the type's place, so some keys there are turned into its
    // letter: with codeLen 6, "0210013" becomes "021001S". A letter already typed is kept as it
    // is.
    switch (code.back()) {
      case '1': code.back() = 'L'; break;
      case '2': code.back() = 'M'; break;
      case '3': code.back() = 'S'; break;
      case '.': code.back() = 'E'; break;
      case '6': code.back() = 'G'; break;
      case '9': code.back() = 'B'; break;
      default: break;
    }
    return code;
  }
  // A short code is filled with zeros on the right, then given its type: with codeLen 6, "0210"
  // becomes "021000M".
  if (n < codeLen) return code + std::string(codeLen - n, '0') + "M";
  return code;
}

// Completion where no subcontractor is known, so a code of full length ends in M.
std::string completeCostCodeOnEnter(const std::string& typed, int codeLen) {
  const std::string code = clip(typed);
  return static_cast<int>(code.size()) == codeLen ? code + "M" : completeCostCode(code, codeLen, false);
}

// The zeros go on the right, not the left: with jobLen 6, "12" becomes "120000". A blank id stays
// blank, and one already long enough is not cut.
std::string zeroFillJob(const std::string& jobId, int jobLen) {
  std::string j = clip(jobId);
  if (!j.empty() && static_cast<int>(j.size()) < jobLen) j += std::string(jobLen - j.size(), '0');
  return j;
}

// An id on file wins and comes back alone, without its name. Otherwise the whole job file is read
// for names that contain the text, in upper or lower case, and the hits come back as "id - name"
// lines, which jobOfLine takes apart again. Blank input matches nothing.
std::vector<std::string> jobsMatching(const std::string& typed) {
  const std::string t = rt::upper(clip(typed));
  if (t.empty()) return {};
  if (job(clip(typed))) return {clip(typed)};
  Local<JCHeaderRecord> j("JCHeader");
  j.acc.Open();
  j.acc.Set(JCHeaderRecord::KeyJobID);
  std::vector<std::string> out;
  while (ok(j.acc.TryNext())) {
    if (rt::upper(j.buf.JobName.str()).find(t) != std::string::npos) out.push_back(j.buf.JobID.str() + " - " + j.buf.JobName.str());
  }
  return out;
}

// Gets the job id back out of a list line: "  1001 - Main Street" gives "1001". It cuts at the
// first " - ", so a bare id passes through too, and then holds the result to jobLen characters.
std::string jobOfLine(const std::string& line, int jobLen) {
  std::string s = line;
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  const size_t dash = s.find(" - ");
  if (dash != std::string::npos) s.resize(dash);
  return clip(s.substr(0, static_cast<size_t>(jobLen)));
}

// Builds the cost file's fixed-width id. Job "1001" and code "021001M" with codeLen 6 give "1001"
// and six blanks, "021001" and four blanks, then "M". The widths must stay as they are, or
// readBudgetLine no longer finds the record.
std::string jobCostRecordId(const std::string& jobId, const std::string& costCode, int codeLen) {
  auto pad = [](std::string s, size_t n) { s.resize(n, ' '); return s; };
  const std::string code = clip(costCode);
  // Held to the code's own length, because substr throws when it starts past the end; a code
  // shorter than codeLen simply gets no type letters.
  const size_t len = std::min(code.size(), static_cast<size_t>(codeLen));
  return pad(jobId.substr(0, 10), 10) + pad(code.substr(0, len), 10) + code.substr(len, 4);
}

// ---- quantity, unit cost and amount -------------------------------------------------------------

void quantityOrCostAccepted(LineMoney& m) {
  // The amount follows only when both factors are there: 3 at 12.50 gives 37.50. With one of them
  // zero, an amount typed by hand stays.
  if (!m.quantity.isZero() && !m.unitCost.isZero()) m.amount = (m.unitCost * m.quantity).rounded(2);
}

void amountAccepted(LineMoney& m) {
  // The typed amount rules here, and the missing factor is worked out from it. A zero amount
  // changes nothing, and with both factors zero there is nothing to derive. The nonzero tests also
  // keep the divisions from dividing by zero.
  if (m.amount.isZero()) return;
  if (!m.quantity.isZero() && m.unitCost.isZero()) {
    m.unitCost = m.amount / m.quantity;
  } else if (m.quantity.isZero() && !m.unitCost.isZero()) {
    // Quantities are kept to four places: an amount of 100.00 at 8.00 gives 12.5.
    m.quantity = (m.amount / m.unitCost).rounded(4);
  } else if (!m.quantity.isZero() && !m.unitCost.isZero() && (m.quantity * m.unitCost).rounded(2) != m.amount) {
    // With both factors given, the quantity holds and the unit cost gives way. The rounded
    // comparison above spares a cost that already yields the amount: 3 at 33.3333 is 99.9999,
    // which rounds to 100.00, so the cost stays. For 120.00 it would become 40.
    m.unitCost = m.amount / m.quantity;
  }
}

// ---- checks when a field is left ----------------------------------------------------------------

bool jobAccepted(Prompts& prompts, std::string& jobId, JobUse use) {
  // A closed job is refused outright, while an inactive one is left to the user. Either refusal
  // clears the caller's job id.
  const bool forInvoice = use == JobUse::Invoice;
  const auto j = job(clip(jobId));
  // An id that is not on file passes here; checkLineForSave refuses it when the line is saved.
  if (!j) return true;
  if (j->Closed == 1) {
    prompts.beep();
    prompts.tell("Job " + clip(jobId) + " is closed to new transactions," + (forInvoice ? "|" : " ") + "please select a different Job ID.",
                 "Job is Closed");
    jobId.clear();
    return false;
  }
  if (j->Active == 0) {
    prompts.beep();
    const std::string question = forInvoice ? " has been marked 'Inactive', are|you sure you want to assign this invoice to this job?"
                                 : use == JobUse::Backcharge
                                     ? " has been marked 'Inactive', are you sure you want to assign this backcharge to this job"
                                 : use == JobUse::RetentionInvoice
                                     ? " has been marked 'Inactive', are you sure you want to assign this invoice to this job"
                                     : " has been marked 'Inactive', are you sure you want to assign this line item to this job";
    // Button 1 is Yes; another answer counts as a refusal.
    if (prompts.ask("Job " + clip(jobId) + question, "Assign to Inactive Job?", "&Yes|&No", forInvoice ? 2 : 1) != 1) {
      jobId.clear();
      return false;
    }
  }
  return true;
}

bool equipmentAccepted(Prompts& prompts, std::string& equipment) {
  // A blank id or one not on file passes, as in jobAccepted. Only equipment on file and marked
  // inactive brings up the question, and a No clears the id.
  if (clip(equipment).empty()) return true;
  const auto e = find<EQHeaderRecord>("EQHeader", EQHeaderRecord::KeyEquipmentID, [&](EQHeaderRecord& b) { b.EquipmentID = equipment; });
  if (!e || e->Active != 0) return true;
  prompts.beep();
  if (prompts.ask("Equipment " + clip(equipment) +
                      " has been marked 'Inactive', are you sure you want to assign this line item to this piece of equipment",
                  "Assign to Inactive Equipment?", "&Yes|&No", 1) == 1)
    return true;
  equipment.clear();
  return false;
}

// Tells and refuses nothing. It stays silent when the invoice has no vendor, the code is not
// budgeted, or the budget line names no vendor or the same one. A budget vendor missing from the
// vendor file is still reported by number, with an empty name.
void vendorPreferenceReminder(Prompts& prompts, const std::string& jobId, const std::string& costCode, uint32_t invoiceVendor) {
  if (!invoiceVendor) return;
  const auto b = budgetLine(jobId, costCode);
  if (!b || !b->VendorNo || b->VendorNo == invoiceVendor) return;
  const auto v = find<APVendorRecord>("APVendor", APVendorRecord::KeyVendorID, [&](APVendorRecord& r) { r.VendorID = b->VendorNo; });
  prompts.tell("Cost Code " + clip(costCode) + " on this job has been associated with|vendor " + std::to_string(b->VendorNo) +
                   " (" + (v ? v->VendorName.str() : std::string()) + ").",
               "Vendor Preference Reminder");
}

// Only an inactive code is refused and cleared. The vendor and contract messages are warnings and
// leave the code accepted, and so is a code without a budget line, which checkLineForSave turns
// away later.
bool costCodeAccepted(Prompts& prompts, const std::string& jobId, std::string& costCode, uint32_t invoiceVendor) {
  const auto b = budgetLine(jobId, costCode);
  if (b && b->Inactive) {
    prompts.tell("Cost Code " + clip(costCode) + " - " + b->Description.str() + "|has been marked inactive.",
                 "Cannot Select Inactive Cost Code");
    costCode.clear();
    return false;
  }
  vendorPreferenceReminder(prompts, jobId, costCode, invoiceVendor);
  // The warning needs a subcontract line with a contract date and no signed form received, and the
  // company must have asked for it. The settings are read last, when the rest already holds.
  if (b && b->CostType.str() == "S" && b->ContractDate && !b->ContractReceived) {
    const auto sys = company();
    if (sys && sys->WarnUnsignedContracts == 1)
      prompts.tell("The signed contract form for this subcontract|has not been received from the subcontractor",
                   "Unsigned Contract Warning");
  }
  return true;
}

// Lets an account be typed without its punctuation. The exact number is tried by key first;
// failing that, the whole ledger is compared on letters and digits alone, so "100020" finds
// "1000-20". With no match the typed text comes back, trimmed and in upper case.
std::string EDITACCOUNTNUM(const std::string& typed) {
  const std::string a = rt::upper(clip(typed));
  if (a.empty()) return a;
  Local<GLMasterRecord> g("GLMaster");
  g.acc.Open();
  g.buf.clear();
  g.buf.Account = a;
  if (ok(g.acc.TryFetch(GLMasterRecord::KeyAccount))) return a;
  auto bare = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (std::isalnum(static_cast<unsigned char>(c))) out += char(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = bare(a);
  std::string found;
  g.acc.Set(GLMasterRecord::KeyAccount);
  while (ok(g.acc.TryNext())) {
    if (bare(g.buf.Account.str()) != wanted) continue;
    if (!found.empty()) return a;   // two accounts read so: left as typed
    found = clip(g.buf.Account.str());
  }
  return found.empty() ? a : found;
}

// Two strengths of check: a control account is warned about but accepted, and the current earnings
// account is refused and cleared. Without company settings there is nothing to compare with, so
// the account passes.
bool accountAccepted(Prompts& prompts, std::string& account) {
  const std::string a = clip(account);
  const auto sys = company();
  if (a.empty() || !sys) return true;
  struct Control { std::string account; const char* name; const char* ledger; };
  const Control controls[] = {
      {sys->APControlAccount.str(), "Accounts Payable", "Accounts Payable Ledger"},
      {sys->SubcontractsPayableAccount.str(), "Subcontracts Payable", "Accounts Payable Ledger"},
      {sys->RetentionPayableAccount.str(), "Retention Payable", "Accounts Payable Ledger"},
      {sys->ARControlAccount.str(), "Accounts Receivable", "Accounts Receivable Ledger"},
      {sys->RetentionReceivableAccount.str(), "Retention Receivable", "Accounts Receivable Ledger"},
      {sys->WIPLaborAccount.str(), "Labor Costs on Open Jobs", "Job Cost Ledger"},
      {sys->WIPMaterialAccount.str(), "Material Costs on Open Jobs", "Job Cost Ledger"},
      {sys->WIPSubcontractAccount.str(), "Subcontract Costs on Open Jobs", "Job Cost Ledger"},
      {sys->WIPEquipmentAccount.str(), "Equipment Costs on Open Jobs", "Job Cost Ledger"},
      {sys->WIPGeneralAccount.str(), "General Costs on Open Jobs", "Job Cost Ledger"},
      {sys->WIPBurdenAccount.str(), "Burden Costs on Open Jobs", "Job Cost Ledger"},
      {sys->WIPIncomeAccount.str(), "Job Income on Open Jobs", "Job Cost Ledger"},
  };
  for (const auto& c : controls) {
    // Unset control accounts are blank and skipped. The loop ends at the first match, so an
    // account set up for two purposes brings one warning, the one higher in the table.
    if (c.account.empty() || c.account != a) continue;
    prompts.beep();
    prompts.tell(std::string("You have entered an account number which|is currently set up as a Control Account|for ") + c.name +
                     ".||If you post directly to this account, by-|passing the " + c.ledger +
                     ", |you run the risk of losing the balance |between the General Ledger and the |" + c.ledger + "!",
                 "Control Account Entered");
    break;
  }
  if (!sys->CurrentEarningsAccount.str().empty() && sys->CurrentEarningsAccount.str() == a) {
    prompts.beep();
    prompts.tell("You have entered the account number which is |currently set up as the Current Earnings account.  |"
                 "This account CANNOT be posted to directly.",
                 "Current Earnings Account Entered");
    account.clear();
    return false;
  }
  return true;
}

// Answers with the id of the change order's detail (CODID), not of its header, and 0 after a
// message when there is none. The job's headers are walked for the number, and the details of a
// matching header for the cost code.
uint32_t changeOrderFor(Prompts& prompts, const std::string& jobId, const std::string& costCode, const std::string& number) {
  Local<JCCOHRecord> h("JCCOH");
  Local<JCCODRecord> d("JCCOD");
  h.acc.Open();
  d.acc.Open();
  h.buf.clear();
  h.buf.JobID = jobId;
  h.acc.SetRange(JCCOHRecord::KeyJobID, 1);
  uint32_t found = 0;
  while (ok(h.acc.TryNext())) {
    if (h.buf.ChangeOrder.str() != clip(number)) continue;
    d.buf.clear();
    d.buf.COID = h.buf.COID;
    d.acc.SetRange(JCCODRecord::KeyCOID, 1);
    while (ok(d.acc.TryNext()))
      if (d.buf.CostCode.str() == clip(costCode)) {
        found = d.buf.CODID;
        break;
      }
  }
  if (!found) prompts.tell("No change orders were found for cost code " + clip(costCode) + ".", "Not Found");
  return found;
}

bool serialQuantityAccepted(Prompts& prompts, rt::Decimal& quantity) {
  // One unit in or out is the rule for a serialized item. Any other quantity is set to 1 in the
  // caller's value and still answers false, so the caller must stop and take the corrected figure.
  if (quantity == rt::Decimal(1) || quantity == rt::Decimal(-1)) return true;
  prompts.beep();
  prompts.tell("Quantity must be '1' for Serialized Inventory.", "Invalid Quantity");
  quantity = rt::Decimal(1);
  return false;
}

// Breaks a note into lines for a message, in which "|" ends a line. The first blank at or after
// column 50 becomes the bar, so words stay whole and a line may run longer. With a blank at column
// 53 the bar goes there, and the search resumes at column 103.
std::string noteLines(const std::string& text) {
  std::string t = clip(text);
  size_t pos = 50;
  while (t.size() >= pos) {
    if (t[pos - 1] == ' ') {
      t[pos - 1] = '|';
      pos += 50;
    } else {
      ++pos;
    }
  }
  return t;
}

// Shows the notes of a job, a cost code or an item one message at a time. Job notes are found by
// job id, the others by an entity id together with the name of the file they belong to. The
// reminder types that count differ by kind.
void showImportantNotes(Prompts& prompts, NoteKind kind, const std::string& jobId, const std::string& codeOrItem) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  std::string file, entity, title;
  std::vector<int> types;
  if (kind == NoteKind::Job) {
    n.buf.JobID = jobId;
    n.acc.SetRange(NotesRecord::KeyJobID, 1);
    title = "Important Job Note";
    types = {1, 9};
  } else {
    file = kind == NoteKind::CostCode ? "JCCost" : "INMaster";
    // The entity id must be put together just as the notes hold it: job and code run together
    // without padding, "1001" and "021001M" giving "1001021001M", or the item id cut to 20
    // characters.
    entity = kind == NoteKind::CostCode ? clip(jobId) + clip(codeOrItem) : clip(codeOrItem).substr(0, 20);
    n.buf.EntityID = entity;
    n.acc.SetRange(NotesRecord::KeyEntityID, 1);
    title = kind == NoteKind::CostCode ? "Important Cost Code Note" : "Important Item Note";
    types = kind == NoteKind::CostCode ? std::vector<int>{1, 4} : std::vector<int>{2, 9};
  }
  // A blank key would range over notes that belong to no job or entity, so nothing is shown for
  // it.
  if (clip(kind == NoteKind::Job ? jobId : entity).empty()) return;
  bool beeped = false;
  while (ok(n.acc.TryNext())) {
    // Records of different files can share an entity id, so the file name has to match as well.
    // Job notes are keyed by the job and need no such test.
    if (kind != NoteKind::Job && n.buf.FileName.str() != file) continue;
    if (std::find(types.begin(), types.end(), int(n.buf.RemindType)) == types.end()) continue;
    // Item notes sound one beep, before the first that is shown, however many follow.
    if (kind == NoteKind::Item && !beeped) {
      prompts.beep();
      beeped = true;
    }
    prompts.tell(n.buf.Heading.str() + "|" + noteLines(n.buf.Note.str()), title);
  }
}

// ---- the line's save ----------------------------------------------------------------------------

uint8_t canadianTaxCode(bool gst, bool pst) { return gst && pst ? 1 : gst ? 2 : pst ? 3 : 0; }
// Undoes canadianTaxCode: 1 ticks both boxes, 2 only gst, 3 only pst, and 0 neither. The two
// functions must change together.
void canadianTaxBoxes(uint8_t code, bool& gst, bool& pst) {
  gst = code == 1 || code == 2;
  pst = code == 1 || code == 3;
}

// An item that is not on file counts as not serialized.
bool itemSerialized(const std::string& itemId) {
  INMasterRecord i;
  return readItem(itemId, i) && i.Serialized;
}

// Blanks what belongs to the other detail types, so a line switched from Job to Inventory does not
// carry its old job along. The control account is left alone for every type. Both checkLineForSave
// and saveLine call this, so a line saved without the check is trimmed too.
void keepDetailTypeFields(APDetBRecord& line) {
  const std::string type = line.DetailType.str();
  if (type != "Job") {
    line.JobID = "";
    line.CostCode = "";
    line.ChangeOrder = "";
    line.ChangeOrderID = 0;
  }
  if (type != "Equipment") {
    line.EquipmentID = "";
    line.CostCategory = "";
    line.Meter = rt::Decimal();
  }
  if (type != "Inventory") {
    line.ItemID = "";
    line.LocationID = "";
    line.BinID = "";
    line.SerialID = 0;
    line.SerialNo = "";
    line.ConversionID = 0;
    line.INVQuantity = rt::Decimal();
  }
}

// Answers with the first field that needs attention, or None when the line may be saved. A blank
// field sends the user back without a message, an invalid one with it. The line itself changes on
// the way: foreign fields are cleared, and the conversion, tax code and display text are filled
// in. Nothing is written to file.
LineField checkLineForSave(Prompts& prompts, APDetBRecord& line, const LineContext& ctx) {
  keepDetailTypeFields(line);
  const std::string type = line.DetailType.str();
  // the unit conversion a line in another unit than the item's takes, kept with the line
  if (type == "Inventory") line.ConversionID = unitConversionOf(line.ItemID.str(), line.UnitName.str());
  if (type == "G/L Account") {
    if (line.ControlAccount.str().empty()) return LineField::Account;
    if (!find<GLMasterRecord>("GLMaster", GLMasterRecord::KeyAccount, [&](GLMasterRecord& b) { b.Account = line.ControlAccount; })) {
      prompts.tell("Account " + line.ControlAccount.str() + " is not a valid |General Ledger account number.", "Invalid Account");
      return LineField::Account;
    }
  } else if (type == "Equipment") {
    if (line.EquipmentID.str().empty()) return LineField::Equipment;
    if (!find<EQHeaderRecord>("EQHeader", EQHeaderRecord::KeyEquipmentID, [&](EQHeaderRecord& b) { b.EquipmentID = line.EquipmentID; })) {
      prompts.tell("Equipment " + line.EquipmentID.str() + " is not a valid Equipment ID.", "Invalid Equipment ID");
      return LineField::Equipment;
    }
    if (line.CostCategory.str().empty()) return LineField::CostCategory;
    if (!find<EQCostRecord>("EQCost", EQCostRecord::KeyCostCategory, [&](EQCostRecord& b) {
          b.EquipmentID = line.EquipmentID;
          b.CostCategory = line.CostCategory;
        })) {
      prompts.tell("Cost Category " + line.CostCategory.str() + " is not set up|on Equipment " + line.EquipmentID.str() + ".",
                   "Invalid Cost Category");
      return LineField::CostCategory;
    }
  } else if (type == "Inventory") {
    if (line.ItemID.str().empty()) return LineField::Item;
    if (INMasterRecord i; !readItem(line.ItemID.str(), i)) {
      prompts.tell("Item " + line.ItemID.str() + " is not a valid Item ID.", "Invalid Item ID");
      return LineField::Item;
    }
    if (line.LocationID.str().empty()) return LineField::Location;
    if (line.BinID.str().empty()) return LineField::Area;
    rt::Decimal q = line.Quantity;
    // Either a serial record on the line or the item's own flag brings in the rule of one unit. On
    // refusal the corrected quantity goes back into the line.
    if ((line.SerialID || itemSerialized(line.ItemID.str())) && !serialQuantityAccepted(prompts, q)) {
      line.Quantity = q;
      return LineField::Quantity;
    }
  } else if (type == "Job") {
    if (line.JobID.str().empty()) return LineField::Job;
    if (!job(line.JobID.str())) {
      prompts.tell("Job " + line.JobID.str() + " is not a valid job.", "Invalid Job ID");
      return LineField::Job;
    }
    if (line.CostCode.str().empty()) return LineField::CostCode;
    const auto b = budgetLine(line.JobID.str(), line.CostCode.str());
    if (!b) {
      prompts.tell("Cost Code " + line.CostCode.str() + " is not budgeted|on Job " + line.JobID.str() + ".", "Invalid Cost Code");
      return LineField::CostCode;
    }
    if (ctx.warnOverBudget) {
      const rt::Decimal amount = line.Amount;
      // A change order with a budget of its own is judged by that budget, and a line without a
      // change order by the cost code's. A line whose change order has a zero budget, or whose
      // detail is not found, brings no question.
      const auto cod = line.ChangeOrderID
                           ? find<JCCODRecord>("JCCOD", JCCODRecord::KeyCODID, [&](JCCODRecord& r) { r.CODID = line.ChangeOrderID; })
                           : std::nullopt;
      if (cod && !cod->Budget.isZero()) {
        // Reaching the budget exactly is allowed: with 10,000 budgeted and 9,500 spent, 500 passes
        // and 600 asks. A Yes lets the line go on to the remaining checks.
        if (rt::Decimal(cod->CostToDate) + amount > rt::Decimal(cod->Budget) &&
            prompts.ask("Applying this cost of " + money(amount, "n$-15.2b") + " to change order " + line.ChangeOrder.str() +
                            "|on cost code " + line.CostCode.str() + " on job " + line.JobID.str() +
                            " will cause the change |order to go over budget.|The change order budget is " +
                            money(cod->Budget, "n$-15.2") + ".|The current cost to date is " + money(cod->CostToDate, "n$-15.2") +
                            ".|Do you wish to continue to save this line item?",
                        "Confirm Over-Budget", "&Yes|&No", 1) != 1)
          return LineField::Amount;
      } else if (!line.ChangeOrderID && !b->CurrentBudget.isZero() &&
                 rt::Decimal(b->CostToDate) + amount > rt::Decimal(b->CurrentBudget) &&
                 prompts.ask("Applying this cost of " + money(amount, "n$-15.2b") + " to cost code " + line.CostCode.str() +
                                 " on|job " + line.JobID.str() + " will cause the cost code to go over budget.|The current budget is " +
                                 money(b->CurrentBudget, "n$-15.2") + ".|The current cost to date is " +
                                 money(b->CostToDate, "n$-15.2") + ".|Do you wish to continue to save this line item?",
                             "Confirm Over-Budget", "&Yes|&No", 1) != 1) {
        return LineField::Amount;
      }
    }
  }
  // The number is taken from the context, where the form passes what was typed; the line's own
  // SerialID does not satisfy this test.
  if (type == "Inventory" && itemSerialized(line.ItemID.str()) && clip(ctx.serialNo).empty()) {
    prompts.beep();
    prompts.tell("You must supply a serial number for serialized inventory", "No Serial Number");
    return LineField::Serial;
  }
  // For a Canadian company the field holds which of the two taxes apply, 0 to 3, not a plain yes
  // or no.
  if (ctx.canada) line.Taxable = canadianTaxCode(ctx.gst, ctx.pst);
  // Built last, when the fields it describes have passed their checks.
  line.AccountDisplay = accountDisplay(line, ctx.serialNo);
  return LineField::None;
}

// Composes the one-line description of where a line is charged. Names are looked up afresh, and
// one not on file is left empty. A detail type not handled here keeps the text it already has.
std::string accountDisplay(const APDetBRecord& line, const std::string& serialNo) {
  const std::string type = line.DetailType.str();
  // Job and equipment names are cut to ten characters: "Main Street Office" shows as "Main Stree".
  auto shortName = [](std::string s) { return s.size() > 10 ? s.substr(0, 10) : s; };
  if (type == "G/L Account") {
    return "Account   " + line.ControlAccount.str() + "   " + accountName(line.ControlAccount.str());
  }
  if (type == "Job") {
    const auto j = job(line.JobID.str());
    const auto b = budgetLine(line.JobID.str(), line.CostCode.str());
    return "Job   " + line.JobID.str() + "   " + shortName(j ? j->JobName.str() : std::string()) + "     " + line.CostCode.str() +
           "   " + (b ? b->Description.str() : std::string());
  }
  if (type == "Equipment") {
    return "Equipment   " + line.EquipmentID.str() + "   " + shortName(equipmentName(line.EquipmentID.str())) + "     " +
           line.CostCategory.str() + "   " + categoryName(line.CostCategory.str());
  }
  if (type == "Inventory") {
    INMasterRecord i;
    const bool onFile = readItem(line.ItemID.str(), i);
    std::string s = "Inventory   " + line.ItemID.str() + "   " + (onFile ? i.Description.str() : std::string());
    // A number just typed goes before the registered one, since the line may not have its SerialID
    // yet.
    if (onFile && i.Serialized) s += "     SN: " + (clip(serialNo).empty() ? serialNumberOf(line.SerialID) : clip(serialNo));
    return s;
  }
  return line.AccountDisplay.str();
}

// Checks the job records, settles the serial number, then inserts or updates the line, in that
// order. It does not repeat the field checks, so checkLineForSave should have passed first. On
// success the line carries its DetailID and, for a serialized item, its SerialID.
bool saveLine(Prompts& prompts, APDetBRecord& line, bool insert, const std::string& serialNo, const AsRead* named) {
  keepDetailTypeFields(line);
  Local<APDetBRecord> d("APDetB");
  Local<INSerialRecord> s("INSerial");
  d.acc.Open();
  s.acc.Open();
  // Line and serial record share one unit of work. The early returns below leave it without a
  // commit.
  WorkUnit work({d.acc, s.acc});
  if (!work.ok()) {
    prompts.tell(errorTail(" Saving APDetB"), "");
    return false;
  }
  // its job and budget line: on file, and the ones its form took (a number given again since names another)
  NamedRecords names;
  names.job(line.JobID.str(), line.CostCode.str());
  // Asked inside the unit of work and before anything is written. Without `named` there is nothing
  // from the form to compare with, and an empty AsRead is passed.
  if (const std::string why = namedRecordsRefusal(names, named ? *named : AsRead{}); !why.empty()) {
    prompts.tell(why + "|The line was not saved.", "Line Not Saved");
    return false;
  }
  if (line.DetailType.str() == "Inventory" && itemSerialized(line.ItemID.str())) {
    // An id of 0 means the number was not registered, and the line is not saved without it. The
    // display text is then rebuilt to carry the number.
    const uint32_t id = registerSerial(prompts, serialNo);
    if (!id) return false;
    line.SerialID = id;
    line.AccountDisplay = accountDisplay(line, serialNo);
  }
  if (insert) {
    d.buf.clear();
    // A line that already has a number is inserted under it; the next number is drawn only for a
    // zero DetailID.
    if (!line.DetailID && !ok(d.acc.TryPrimeAutoInc())) {
      prompts.tell("Error Incrementing APDetB", "");
      return false;
    }
    // The drawn number sits in the buffer, and copying the line over it would wipe it out, so it
    // is held here and put back after the copy.
    const uint32_t id = line.DetailID ? line.DetailID : d.buf.DetailID;
    d.buf = line;
    d.buf.DetailID = id;
    if (!ok(d.acc.TryInsert())) {
      prompts.tell(errorTail(" Inserting APDetB"), "");
      return false;
    }
  } else {
    d.buf.clear();
    d.buf.DetailID = line.DetailID;
    // The record has to be fetched before it can be updated. That also catches a line deleted
    // meanwhile. The caller's line then replaces the whole buffer, so it must be complete and not
    // just hold the changed fields.
    if (!ok(d.acc.TryFetch(APDetBRecord::KeyDetailID))) {
      prompts.tell(errorTail(" Saving APDetB"), "");
      return false;
    }
    d.buf = line;
    if (!ok(d.acc.TryUpdate())) {
      prompts.tell(errorTail(" Saving APDetB"), "");
      return false;
    }
  }
  line.DetailID = d.buf.DetailID;
  if (!work.commit()) {
    prompts.tell(errorTail(" Saving APDetB"), "");
    return false;
  }
  return true;
}

bool deleteLine(Prompts& prompts, uint32_t detailId) {
  Local<APDetBRecord> d("APDetB");
  d.acc.Open();
  WorkUnit work({d.acc});
  d.buf.DetailID = detailId;
  // The steps run left to right and stop at the first failure, so the commit is reached only after
  // the delete went through. A line that is no longer there is reported as an error too.
  if (!work.ok() || !ok(d.acc.TryFetch(APDetBRecord::KeyDetailID)) || !ok(d.acc.TryDelete()) || !work.commit()) {
    prompts.tell(rt::clip(db::errorText()) + " Deleting APDetB", "");
    return false;
  }
  return true;
}

// ---- purchase-order line reconciliation ---------------------------------------------------------

ReconcileField reconcileQuestions(Prompts& prompts, const PODetailRecord& line) {
  // Asks about figures that do not agree, in a fixed order: location, quantities, then price. A
  // Yes moves on to the next question, and the first No ends with the field to correct. The line
  // is not changed.
  if (line.DetailType.str() == "Inventory" && (line.LocationID.str().empty() || line.BinID.str().empty()))
    return ReconcileField::Location;
  const rt::Decimal billed = line.QtyThisInvoice, received = line.QtyRcvdNotInvoiced;
  const rt::Decimal ordered = line.QtyOrdered, invoiced = line.QtyInvoiced;
  auto q = [](const rt::Decimal& v) { return v.normalized().toPlainString(); };
  auto yes = [&](const std::string& text, const char* title, bool beep = true) {
    if (beep) prompts.beep();
    return prompts.ask(text, title, "&Yes|&No", 1) == 1;
  };
  const std::string sure = "||Are you sure you wish to continue?";
  // Compared only when something was received and not yet invoiced. With 8 received, billing 10
  // asks about overbilling, billing 6 about underbilling, and billing 8 asks nothing.
  if (received > rt::Decimal()) {
    if (billed > received) {
      if (!yes("The invoiced quantity (" + q(billed) + ") is more than|the number of units received on packing slips |(" + q(received) +
                   ").  This may indicate an overvbilling." + sure,
               "Possible Overbilling!"))
        return ReconcileField::Quantity;
    } else if (received > billed) {
      if (!yes("The number of units received on packing slips |(" + q(received) + ") is more than the invoiced quantity |(" + q(billed) +
                   ").  This may indicate that you have |not been fully billed." + sure,
               "Possible Underbilling!"))
        return ReconcileField::Quantity;
    }
  }
  // A separate test against the order itself, so it can follow a Yes above. With 10 ordered and 7
  // invoiced, 3 are left, and billing 4 brings the question.
  if (billed > ordered - invoiced &&
      !yes("The invoiced quantity (" + q(billed) + ") is more than the number of |unreconciled units on this line item.  This may indicate |an overbilling." + sure,
           "Possible Overbilling!"))
    return ReconcileField::Quantity;
  const rt::Decimal preTax = line.PreTaxThisInvoice;
  // An amount billed without a quantity has no unit price to compare, so it is held against the
  // line's total and the price questions are skipped.
  if (preTax > rt::Decimal() && billed.isZero()) {
    if (preTax > rt::Decimal(line.TotalAmount) &&
        !yes("The invoiced amount is greater than the purchase |order amount. This may indicate an overvbilling." + sure, "Possible Overbilling!"))
      return ReconcileField::PreTax;
    return ReconcileField::None;
  }
  if (line.PriceThisInvoice > line.UnitPrice) {
    if (!yes("The invoiced price per unit is greater than the |order price. This may indicate an overvbilling." + sure, "Possible Overbilling!"))
      return ReconcileField::Price;
  } else if (line.PriceThisInvoice < line.UnitPrice) {
    // Billing the rest of the line's quantity closes the line whatever its price: what the order
    // held beyond this invoice is then no longer open (nor committed to the line's job), and the
    // user is told how much before agreeing.
    const rt::Decimal left = poLineOpenAmount(line) - preTax;
    // With 10 ordered, 4 invoiced and 6 billed, the quantity is used up. If 600.00 was still open
    // and this invoice bills 570.00, the user is told that 30.00 will no longer be open.
    const bool closes = ordered > rt::Decimal() && billed + invoiced >= ordered && left > rt::Decimal();
    if (closes) {
      auto money = [](const rt::Decimal& v) { return rt::clip(rt::left(rt::format(v, "@n-15.2"))); };
      const std::string job = rt::clip(line.JobID.str()), code = rt::clip(line.CostCode.str());
      const std::string where = line.DetailType.str() == "Job" && !job.empty()
                                    ? " and no longer committed to job " + job + (code.empty() ? "" : ", cost code " + code)
                                    : "";
      // A No here leads back to the quantity, where the user can bill less and keep the line open;
      // the plain price question below leads back to the price.
      if (!yes("The invoiced price per unit (" + money(rt::Decimal::fromDouble(line.PriceThisInvoice, 6)) +
                   ") is less than|the order price (" + money(rt::Decimal::fromDouble(line.UnitPrice, 6)) +
                   ").  This invoice bills the rest of the line's quantity, so the line closes:|" + money(left) +
                   " of the order will no longer be open" + where +
                   ".||Is this correct?  Answer No to bill part of the quantity and keep the rest of the line open.",
               "Unit Price Mismatch", false))
        return ReconcileField::Quantity;
    } else if (!yes("The invoiced price per unit is less than|the order price. Is this correct?", "Unit Price Mismatch", false)) {
      return ReconcileField::Price;
    }
  }
  return ReconcileField::None;
}

// Turns a quantity in the line's unit into the item's stock unit: 5 boxes at a factor of 12 give
// 60. An unknown item, a line already in the stock unit or a unit without a conversion leaves the
// quantity as it is.
rt::Decimal convertedQuantity(const std::string& itemId, const std::string& lineUnit, const rt::Decimal& quantity) {
  INMasterRecord item;
  if (!readItem(itemId, item) || clip(lineUnit) == item.StockUnit.str()) return quantity;
  const auto c = find<INCnvrtRecord>("INCnvrt", INCnvrtRecord::KeyItemUnit, [&](INCnvrtRecord& b) {
    b.ItemID = itemId;
    b.UnitName = lineUnit;
  });
  if (!c) return quantity;
  return (quantity * rt::Decimal::fromDouble(c->Factor, 6)).rounded(4);
}

std::string conversionNote(const rt::Decimal& converted, const rt::Decimal& quantity) {
  // Equal quantities need no note, and the caller gets an empty text.
  if (converted == quantity) return {};
  return "Due to a conversion factor for this vendor, a quantity of " + converted.normalized().toPlainString() +
         " will be added to inventory.";
}

// Adds to the line's invoiced quantity what other invoices still in APInvB have reconciled. With 4
// invoiced, 2 reconciled on another such invoice and 3 on this one, the answer is 6: the invoice
// given is left out.
rt::Decimal invoicedToDate(const PODetailRecord& line, uint32_t invoiceId) {
  rt::Decimal total = line.QtyInvoiced;
  Local<PORecRecord> rec("PORec");
  Local<APInvBRecord> inv("APInvB");
  rec.acc.Open();
  inv.acc.Open();
  rec.buf.clear();
  rec.buf.DetailID = line.DetailID;
  rec.acc.SetRange(PORecRecord::KeyDetailID, 1);
  while (ok(rec.acc.TryNext())) {
    if (rec.buf.InvoiceID == invoiceId) continue;
    inv.buf.clear();
    inv.buf.InvoiceID = rec.buf.InvoiceID;
    // A reconciliation whose invoice is not found in APInvB adds nothing.
    if (ok(inv.acc.TryFetch(APInvBRecord::KeyInvoiceID))) total += rt::Decimal(rec.buf.QtyReconciled);
  }
  return total;
}

// Three cases by number of units. Above one, the count of serial rows must match exactly; at one,
// the single number is needed and its id goes into the line; below one, no serial number applies
// and the id is cleared.
bool serialsComplete(Prompts& prompts, PODetailRecord& line, const rt::Decimal& units, size_t rows, const std::string& serialNo,
                     bool registerNow) {
  const std::string n = units.normalized().toPlainString();
  if (units > rt::Decimal(1)) {
    const rt::Decimal have(static_cast<unsigned long long>(rows));
    if (have == units) return true;
    prompts.beep();
    if (have > units)
      prompts.tell("You must supply only one serial number for each |of the " + n + " units received.", "Too Many Serial Numbers");
    else
      prompts.tell("You must supply one serial number for each |of the " + n + " units received.", "Not Enough Serial Numbers");
    return false;
  }
  if (units == rt::Decimal(1)) {
    if (clip(serialNo).empty()) {
      prompts.beep();
      prompts.tell("You must supply a serial number for serialized inventory.", "No Serial Number");
      return false;
    }
    if (!registerNow) {
      // Looks the number up without writing it, for a caller that registers it later with its own
      // save.
      line.SerialID = findSerial(serialNo);
      return true;
    }
    const uint32_t id = registerSerial(prompts, serialNo);
    if (!id) return false;
    line.SerialID = id;
    return true;
  }
  line.SerialID = 0;
  return true;
}

void reconcileFigures(PODetailRecord& line, double taxRate) {
  // Pre-tax and tax are rounded to cents before they are added, so the three figures agree as
  // shown: 10 at 2.55 is 25.50, tax at 6 percent is 1.53, and the total 27.03.
  const rt::Decimal preTax = (rt::Decimal(line.QtyThisInvoice) * rt::Decimal::fromDouble(line.PriceThisInvoice, 5)).rounded(2);
  line.PreTaxThisInvoice = preTax;
  if (line.Taxable) line.TaxThisInvoice = (preTax * rt::Decimal::fromDouble(taxRate, 6) / rt::Decimal(100)).rounded(2);
  line.TotalThisInvoice = preTax + rt::Decimal(line.TaxThisInvoice);
}

// ---- the order line's serial rows, written at once ---------------------------------------------

bool deleteLineSerial(Prompts& prompts, uint32_t recordId) {
  Local<PODetSerRecord> s("PODetSer");
  s.acc.Open();
  WorkUnit work({s.acc});
  s.buf.RecordID = recordId;
  // The row is fetched by its id before the delete, and a failure at one of the steps leaves the
  // unit uncommitted.
  if (!work.ok() || !ok(s.acc.TryFetch(PODetSerRecord::KeyRecordID)) || !ok(s.acc.TryDelete()) || !work.commit()) {
    prompts.tell(errorTail(" Deleting PODetSer"), "");
    return false;
  }
  return true;
}

// Deletes the serial rows of an order line as one unit: if one row fails, the function leaves
// without a commit. A line without rows is no error.
bool dropLineSerials(Prompts& prompts, uint32_t detailId, std::optional<PODetSerRecord>* first) {
  Local<PODetSerRecord> s("PODetSer");
  s.acc.Open();
  WorkUnit work({s.acc});
  if (!work.ok()) {
    prompts.tell(errorTail(" Deleting PODetSer"), "");
    return false;
  }
  // The rows are gathered before the first delete, because fetching and deleting through the same
  // file would disturb the walk over the range.
  std::vector<PODetSerRecord> rows;
  s.buf.clear();
  s.buf.DetailID = detailId;
  s.acc.SetRange(PODetSerRecord::KeyDetailID, 1);
  while (ok(s.acc.TryNext())) rows.push_back(s.buf.rec());
  // Hands the first row back before it is deleted, or an empty value when there was none.
  if (first) *first = rows.empty() ? std::nullopt : std::optional<PODetSerRecord>(rows.front());
  for (const PODetSerRecord& r : rows) {
    s.buf.RecordID = r.RecordID;
    if (!ok(s.acc.TryFetch(PODetSerRecord::KeyRecordID)) || !ok(s.acc.TryDelete())) {
      prompts.tell(errorTail(" Deleting PODetSer"), "");
      return false;
    }
  }
  if (!work.commit()) {
    prompts.tell(errorTail(" Deleting PODetSer"), "");
    return false;
  }
  return true;
}

// A zero recordId adds a new row to the order line. Otherwise the row of that id gets the new
// number, and its DetailID stays as it was.
bool writeLineSerial(Prompts& prompts, uint32_t detailId, uint32_t recordId, const std::string& number) {
  Local<PODetSerRecord> s("PODetSer");
  s.acc.Open();
  WorkUnit work({s.acc});
  if (!work.ok()) {
    prompts.tell(errorTail(" Saving PODetSer"), "");
    return false;
  }
  if (!recordId) {
    s.buf.clear();
    // The new row's id is drawn into the cleared buffer first, and the other fields are filled in
    // around it.
    if (!ok(s.acc.TryPrimeAutoInc())) {
      prompts.tell(errorTail(" Autoincrementing PODetSer"), "");
      return false;
    }
    s.buf.DetailID = detailId;
    s.buf.SerialNo = number;
    if (!ok(s.acc.TryInsert())) {
      prompts.tell(errorTail(" Inserting PODetSer"), "");
      return false;
    }
  } else {
    s.buf.RecordID = recordId;
    if (!ok(s.acc.TryFetch(PODetSerRecord::KeyRecordID))) return false;
    s.buf.SerialNo = number;
    if (!ok(s.acc.TryUpdate())) {
      prompts.tell(errorTail(" Saving PODetSer"), "");
      return false;
    }
  }
  if (!work.commit()) {
    prompts.tell(errorTail(" Saving PODetSer"), "");
    return false;
  }
  return true;
}

// `read` works both ways: it comes in as the stamp of the line when the window read it and, after
// a successful save, goes out as the stamp of the line as written.
bool saveReconciledLine(Prompts& prompts, const PODetailRecord& line, ReadStamp& read) {
  Local<PODetailRecord> d("PODetail");
  d.acc.Open();
  WorkUnit work({d.acc});
  if (!work.ok()) {
    prompts.tell(errorTail(" Saving PODetail"), "");
    return false;
  }
  // over the order line as the window read it: another station's change or delete since is refused
  if (!ok(writeAsRead(d, line, read))) {
    prompts.tell(writeRefusal(d.buf, " Saving") +
                     (changedElsewhere() ? "|The reconciliation was not saved; what you typed is still in the window.  Cancel it "
                                           "and reconcile the line again to see the other station's change."
                                         : ""),
                 "");
    return false;
  }
  if (!work.commit()) {
    prompts.tell(errorTail(" Saving PODetail"), "");
    return false;
  }
  // Renewed only after the commit. Without this, a second save from the same window would be
  // compared with the old stamp and take its own first save for another station's change.
  read = stampOf(d.buf);
  return true;
}

}  // namespace twkap::invoices
