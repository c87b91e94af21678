/*
 * Keeps cost codes, jobs, budget lines and change orders, and holds the budget figures in step.
 * Change order amounts reach a stored budget line through moveChangeOrders, which adds a signed
 * amount and works out the current budget again with currentBudgetOf; saving or deleting a line,
 * deleting an order and changing its status all go that way. The budget line therefore has to
 * exist first. Saves and removals pass writeRecord or removeRecord a step that checks the stored
 * rows and, where other rows must follow, a second that moves or deletes them, using what the
 * first found.
 */
#include "twkap/setup/job_setup.h"

#include <cctype>
#include <memory>
#include <optional>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/setup/employee_setup.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::setup {

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
bool same(const std::string& a, const std::string& b) { return rt::upper(rt::clip(a)) == rt::upper(rt::clip(b)); }
bool ok(db::Level l) { return l == db::Level::Benign; }
const rt::Decimal kHundred(100);

std::string poNamed(uint32_t poid) {
  POMasterRecord po;
  const bool found = readRecord("POMaster", POMasterRecord::KeyPOID, [&](auto& b) { b.POID = poid; }, po);
  return "purchase order " + (found ? clip(po.PONumber.str()) : std::to_string(poid));
}
std::string invoiceNamed(const APInvRecord& i) {
  // An empty name means the vendor is not to be had, and the brackets are then left out: "invoice
  // 881 of vendor 12" instead of "invoice 881 of vendor 12 ()".
  const std::string name = vendorName(i.VendorID);
  return "invoice " + clip(i.InvoiceNo.str()) + " of vendor " + std::to_string(i.VendorID) + (name.empty() ? "" : " (" + name + ")");
}
std::string invoiceOfLine(const char* invoices, uint32_t id) {
  APInvRecord i;
  if (!readRecord(invoices, APInvRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = id; }, i)) return "invoice id " + std::to_string(id);
  return invoiceNamed(i);
}

// A line of an invoice (posted or in a batch) or of a purchase order that `pick` accepts, named.
std::string lineUse(const std::function<bool(const APDetailRecord&)>& onInvoice, const std::function<bool(const PODetailRecord&)>& onPO) {
  // Each line file is paired with the invoice file it belongs to, so that the invoice id on a line
  // found in APDetB is looked up in APInvB and not among the invoices in APInv.
  for (const auto& [invoices, lines] : {std::pair{"APInvB", "APDetB"}, std::pair{"APInv", "APDetail"}})
    if (auto l = firstWhere<APDetailRecord>(lines, onInvoice)) return "a line of " + invoiceOfLine(invoices, l->InvoiceID) + " names it";
  if (auto l = firstWhere<PODetailRecord>("PODetail", onPO)) return "a line of " + poNamed(l->POID) + " names it";
  return "";
}

// The job's budget line of the code as it is on file, read into `l` (its own buffer) for a write.
bool readBudgetLine(Local<JCCostRecord>& l, const std::string& job, const std::string& code) {
  l.acc.Open();
  // The buffer is cleared first so that nothing but the record id is set when the row is fetched.
  // The caller may then change the row in `l` and update it, as moveChangeOrders does.
  l.buf.clear();
  l.buf.RecordID = invoices::jobCostRecordId(job, code, CostCodeLen);
  return ok(l.acc.TryFetch(JCCostRecord::KeyRecordID));
}

// Adds `delta` to the change orders (and so the current budget) of the job's budget line of the code,
// and `units` to its change order units (and so its current units).
std::string moveChangeOrders(const std::string& job, const std::string& code, const rt::Decimal& delta, const rt::Decimal& units) {
  // With nothing to move the budget line is not read at all, so a change order line with neither
  // amount nor units cannot fail here for want of a budget line.
  if (delta.isZero() && units.isZero()) return "";
  Local<JCCostRecord> l("JCCost");
  if (!readBudgetLine(l, job, code))
    return "Job " + clip(job) + " has no budget line of cost code " + clip(code) + ": add it on the job's Budget Lines first.";
  // The deltas are added to the row just read, not to figures held by a form. With an original
  // budget of 1,000 and change orders of 200, a delta of -50 leaves change orders of 150 and a
  // current budget of 1,150.
  l.buf.ChangeOrders = l.buf.ChangeOrders.value() + delta;
  // This has to follow the new ChangeOrders value, because currentBudgetOf reads it from the same
  // row.
  l.buf.CurrentBudget = currentBudgetOf(l.buf.rec());
  l.buf.ChangeOrderUnits = l.buf.ChangeOrderUnits.value() + units;
  l.buf.CurrentUnitBudget = l.buf.OriginalUnitBudget.value() + l.buf.ChangeOrderUnits.value();
  if (!ok(l.acc.TryUpdate())) return writeFailure("budget line " + clip(code) + " of job " + clip(job), false);
  return "";
}

}  // namespace

// ---- cost codes ---------------------------------------------------------------------------------------

std::string costTypeName(const std::string& letter) {
  // An unknown or empty letter gives "", which costCodeProblem uses as its test for a valid cost
  // type. A letter added here is accepted there too, though the wording of that message lists the
  // letters separately.
  const std::string t = rt::upper(clip(letter));
  if (t == "L") return "Labor";
  if (t == "M") return "Material";
  if (t == "S") return "Subcontract";
  if (t == "E") return "Equipment";
  if (t == "G") return "General";
  if (t == "B") return "Burden";
  return "";
}

std::string costTypeOf(const std::string& code) {
  const std::string c = clip(code);
  // Whatever follows the digits is the type. A code no longer than CostCodeLen has none and gives
  // "", and the length test also keeps substr within the string.
  return c.size() > CostCodeLen ? c.substr(CostCodeLen) : "";
}

std::string costCodeProblem(const JCCodeRecord& c) {
  const std::string code = typedId(c.CostCode.str());
  const std::string form = std::to_string(int(CostCodeLen)) + " digits and a cost-type letter (L labor, M material, "
                           "S subcontract, E equipment, G general, B burden), such as " +
                           std::string(CostCodeLen - 1, '0') + "1M";
  if (code.empty()) return "Please enter the cost code: " + form + ".";
  bool digits = code.size() == std::size_t(CostCodeLen) + 1;
  // The length was tested first, so the index stays inside the code, and the loop ends at the
  // first character that is not a digit. The cast is needed because isdigit is undefined for
  // negative char values.
  for (std::size_t i = 0; digits && i < CostCodeLen; ++i) digits = std::isdigit(static_cast<unsigned char>(code[i])) != 0;
  if (!digits || costTypeName(code.substr(CostCodeLen)).empty())
    return "The cost code \"" + code + "\" is not " + form + ".";
  if (clip(c.Description.str()).empty()) return "Please enter the description of cost code " + code + ".";
  return "";
}

std::string saveCostCode(db::Buffer<JCCodeRecord>& b, bool adding) {
  b.CostCode = typedId(b.CostCode.str());
  if (std::string p = costCodeProblem(b.rec()); !p.empty()) return p;
  return writeRecord(b, adding, "cost code " + clip(b.CostCode.str()));
}

std::string costCodeUse(const std::string& code) {
  const std::string c = clip(code);
  // CostCode on a budget line may hold only part of the code, while EntryMask holds it whole, so a
  // match on either counts as a use.
  if (auto l = firstWhere<JCCostRecord>("JCCost", [&](const JCCostRecord& r) { return same(r.CostCode.str(), c) || same(r.EntryMask.str(), c); }))
    return "job " + clip(l->JobID.str()) + " has a budget line of it";
  if (auto i = firstWhere<INMasterRecord>("INMaster", [&](const INMasterRecord& r) { return same(r.DefaultCostCode.str(), c); }))
    return "inventory item " + clip(i->ItemID.str()) + " takes it as its default cost code";
  return "";
}

std::string removeCostCode(db::Buffer<JCCodeRecord>& b) {
  const std::string c = clip(b.CostCode.str());
  return removeRecord(b, "cost code " + c, [c] {
    const std::string use = costCodeUse(c);
    return use.empty() ? "" : "Cost code " + c + " cannot be deleted: " + use + ".";
  });
}

// ---- jobs -------------------------------------------------------------------------------------------------

std::string jobProblem(const JCHeaderRecord& j) {
  const std::string id = typedId(j.JobID.str());
  if (std::string p = idProblem(id, "job number", JobIDLen); !p.empty()) return p;
  if (clip(j.JobName.str()).empty()) return "Please enter the name of job " + id + ".";
  // A customer number of zero means the job has no customer, and nothing is looked up.
  if (j.CustomerID) {
    ARCustRecord c;
    if (!readRecord("ARCust", ARCustRecord::KeyCustomerID, [&](auto& b) { b.CustomerID = j.CustomerID; }, c))
      return "Customer " + std::to_string(j.CustomerID) + " of job " + id + " is not on file (Setup, Customers).";
  }
  if (j.APTaxRate.value() < rt::Decimal() || j.APTaxRate.value() > kHundred) return "A sales tax rate is from 0 to 100 percent.";
  if (j.OriginalContract.value() < rt::Decimal() || j.CurrentContract.value() < rt::Decimal()) return "A contract amount cannot be below zero.";
  return "";
}

std::string saveJob(db::Buffer<JCHeaderRecord>& b, bool adding) {
  b.JobID = typedId(b.JobID.str());
  if (adding && !b.CreationDate) b.CreationDate = rt::today();
  // A current contract of zero is taken as not filled in: an original contract of 80,000 gives a
  // current one of 80,000. Zero can therefore be stored only when the original is zero as well.
  if (b.CurrentContract.isZero()) b.CurrentContract = b.OriginalContract.value();
  if (std::string p = jobProblem(b.rec()); !p.empty()) return p;
  const std::string j = clip(b.JobID.str());
  // the manager lists are the job's manager rows', whatever the form held when it was opened
  return writeRecord(b, adding, "job " + j, [&b, j]() -> std::string {
    const ManagerLists l = managerLists(j);
    if (!managerListsFit(l)) return "Job " + j + " has more managers than its manager lists hold; delete one of its managers first.";
    b.PMList = l.projectManagers;
    b.SuperList = l.superintendents;
    return "";
  });
}

std::string jobUse(const std::string& job) {
  const std::string j = clip(job);
  // A blank job would match each row whose job field is empty, so it is answered before any
  // search.
  if (j.empty()) return "";
  for (const char* invoices : {"APInvB", "APInv"})
    if (auto i = firstInRange<APInvRecord>(invoices, APInvRecord::KeyJobID, 1, [&](auto& b) { b.JobID = j; })) return invoiceNamed(*i) + " is for it";
  // a purchase order names its job as its default job and as the job it ships to (its own job
  // field stays empty)
  if (auto p = firstWhere<POMasterRecord>("POMaster", [&](const POMasterRecord& r) { return same(r.DefaultJob.str(), j); }))
    return "purchase order " + clip(p->PONumber.str()) + " is for it";
  if (auto p = firstWhere<POMasterRecord>("POMaster", [&](const POMasterRecord& r) { return same(r.ShipToJob.str(), j); }))
    return "purchase order " + clip(p->PONumber.str()) + " ships to it";
  if (std::string use = lineUse([&](const APDetailRecord& r) { return same(r.JobID.str(), j); },
                                [&](const PODetailRecord& r) { return same(r.JobID.str(), j); });
      !use.empty())
    return use;
  // Budget lines and change orders have to be deleted by the user first. Manager rows are not
  // asked about here, since removeJob deletes them along with the job.
  if (firstInRange<JCCostRecord>("JCCost", JCCostRecord::KeyJobID, 1, [&](auto& b) { b.JobID = j; }))
    return "it has budget lines (delete them on the job's Budget Lines first)";
  if (firstInRange<JCCOHRecord>("JCCOH", JCCOHRecord::KeyJobID, 1, [&](auto& b) { b.JobID = j; }))
    return "it has change orders (delete them on the job's Change Orders first)";
  if (auto w = firstWhere<APLienRecord>("APLien", [&](const APLienRecord& r) { return same(r.JobID.str(), j); }))
    return "a lien waiver of vendor " + std::to_string(w->VendorID) + " is for it";
  return "";
}

std::string removeJob(db::Buffer<JCHeaderRecord>& b) {
  const std::string j = clip(b.JobID.str());
  return removeRecord(b, "job " + j, [j] {
    const std::string use = jobUse(j);
    return use.empty() ? "" : "Job " + j + " cannot be deleted: " + use + ".";
  }, [j] { return removeJobManagers(j); });
}

// ---- budget lines ------------------------------------------------------------------------------------------

std::string budgetLineCode(const JCCostRecord& l) {
  // The entry mask wins when filled, because CostCode may have been cut to its field. A line with
  // no mask yet, such as one just typed, falls back to CostCode.
  return typedId(clip(l.EntryMask.str()).empty() ? l.CostCode.str() : l.EntryMask.str());
}

bool contractLine(const JCCostRecord& l) {
  // Both conditions are needed: a type S line with no contract typed still runs on its original
  // budget.
  return costTypeOf(budgetLineCode(l)) == "S" && !l.OriginalContract.isZero();
}

// A subcontract line with its contract typed is billed against the contract: its current budget
// is the contract and the change orders added to it (the invoices read the current budget as the
// current contract, and the change orders as what it less the contract is). Any other line's
// current budget is its original budget and its change orders.
rt::Decimal currentBudgetOf(const JCCostRecord& l) {
  // With an original budget of 45,000, a contract of 50,000 and change orders of 2,500, a
  // subcontract line comes to 52,500. With the contract left at zero, the same line comes to
  // 47,500.
  return (contractLine(l) ? l.OriginalContract.value() : l.OriginalBudget.value()) + l.ChangeOrders.value();
}

std::string budgetLineProblem(const JCCostRecord& l) {
  const std::string job = clip(l.JobID.str()), code = budgetLineCode(l);
  if (!jobOnFile(job)) return "Job " + job + " is not on file (Setup, Jobs).";
  if (code.empty()) return "Please enter the cost code of the budget line.";
  if (!costCodeOnFile(code)) return "Cost code " + code + " is not in the company's cost codes (Setup, Cost Codes).";
  if (clip(l.Description.str()).empty()) return "Please enter the description of budget line " + code + ".";
  if (l.OriginalBudget.value() < rt::Decimal()) return "A budget cannot be below zero.";
  const bool subcontract = costTypeOf(code) == "S";
  // Any one of the four fields being filled is enough to refuse the line. Without this, changing
  // the type typed on a new line could leave a vendor or a retention rate on a labor line.
  if (!subcontract && (l.VendorNo || !l.OriginalContract.isZero() || !l.RetentionRate.isZero() || l.ContractDate))
    return "Only a subcontract cost code (type S) names a subcontractor, a contract and its retention.";
  if (l.VendorNo && !vendorOnFile(l.VendorNo)) return "Vendor " + std::to_string(l.VendorNo) + " is not on file.";
  if (l.RetentionRate.value() < rt::Decimal() || l.RetentionRate.value() > kHundred) return "A retention rate is from 0 to 100 percent.";
  if (l.OriginalContract.value() < rt::Decimal()) return "A contract amount cannot be below zero.";
  return "";
}

std::string saveBudgetLine(db::Buffer<JCCostRecord>& b, bool adding) {
  b.JobID = typedId(b.JobID.str());
  b.EntryMask = budgetLineCode(b.rec());
  if (std::string p = budgetLineProblem(b.rec()); !p.empty()) return p;
  const std::string job = clip(b.JobID.str()), code = clip(b.EntryMask.str());
  const std::string id = invoices::jobCostRecordId(job, code, CostCodeLen);
  // The id is compared as stored and again without padding, so that a difference in trailing
  // blanks does not pass for a change of job or code.
  if (!adding && b.RecordID.str() != id && clip(b.RecordID.str()) != clip(id))
    return "The job and cost code of a budget line do not change: delete the line and add another.";
  b.RecordID = id;
  b.CostCode = code;   // as much of it as the field holds: the entry mask keeps it whole
  b.CostType = costTypeOf(code);
  // The current figures are worked out at each save, so values typed into them are overwritten.
  // EntryMask has to be set by now, because currentBudgetOf finds the cost type through it.
  // Original units of 100 with change order units of 20 give 120.
  b.CurrentBudget = currentBudgetOf(b.rec());
  b.CurrentUnitBudget = b.OriginalUnitBudget.value() + b.ChangeOrderUnits.value();
  return writeRecord(b, adding, "budget line " + code + " of job " + job);
}

std::string budgetLineUse(const std::string& job, const std::string& code) {
  const std::string j = clip(job), c = clip(code);
  for (const char* invoices : {"APInvB", "APInv"})
    if (auto i = firstInRange<APInvRecord>(invoices, APInvRecord::KeyJobCostCode, 2, [&](auto& b) { b.JobID = j; b.CostCode = c; }))
      return invoiceNamed(*i) + " is for it";
  // Job and code must match on the same line, since the same cost code is used by many jobs.
  auto here = [&](const std::string& lj, const std::string& lc) { return same(lj, j) && same(lc, c); };
  if (std::string use = lineUse([&](const APDetailRecord& r) { return here(r.JobID.str(), r.CostCode.str()); },
                                [&](const PODetailRecord& r) { return here(r.JobID.str(), r.CostCode.str()); });
      !use.empty())
    return use;
  // Any change order line counts, even one on a pending order that has not been added yet, because
  // approving that order later needs this budget line.
  if (firstInRange<JCCODRecord>("JCCOD", JCCODRecord::KeyJobCostCode, 2, [&](auto& b) { b.JobID = j; b.CostCode = c; }))
    return "a change order of the job adds to it";
  Local<JCCostRecord> l("JCCost");
  // The totals are read from the file again, not taken from the caller, so costs posted since a
  // form was opened are seen. This catches amounts on the line when no invoice or order line was
  // found.
  if (readBudgetLine(l, j, c) && (!l.buf.CostToDate.isZero() || !l.buf.CommittedCost.isZero()))
    return "costs are posted or committed to it";
  return "";
}

std::string removeBudgetLine(db::Buffer<JCCostRecord>& b) {
  const std::string j = clip(b.JobID.str()), c = budgetLineCode(b.rec());
  return removeRecord(b, "budget line " + c + " of job " + j, [j, c] {
    const std::string use = budgetLineUse(j, c);
    return use.empty() ? "" : "Budget line " + c + " of job " + j + " cannot be deleted: " + use + ".";
  });
}

// ---- change orders --------------------------------------------------------------------------------------

std::string changeOrderStatus(const JCCOHRecord& h) {
  const std::string s = clip(h.Status.str());
  return s.empty() ? "Approved" : s;
}

// Pending is the one listed status that leaves the budget alone. Blank counts as approved, in line
// with changeOrderStatus.
bool addsToBudget(const std::string& status) { return same(status, "Approved") || same(status, "Internal") || clip(status).empty(); }

int32_t acceptDate(const JCCODRecord& line, const JCCOHRecord& order) {
  // The first date that is filled wins: the line's accept date, then its approved date, then the
  // order's own date. The result is zero when all three are empty.
  if (line.AcceptDate) return line.AcceptDate;
  if (line.ApprovedDate) return line.ApprovedDate;
  return order.CODate;
}

namespace {

// The change order's status as stored (none when it is not on file), read inside the caller's unit.
std::optional<std::string> storedStatus(uint32_t coid) {
  JCCOHRecord h;
  // A new change order has the number zero, so it gives no status without a read, and callers keep
  // the default they started with.
  if (!coid || !readRecord("JCCOH", JCCOHRecord::KeyCOID, [&](auto& r) { r.COID = coid; }, h)) return std::nullopt;
  return changeOrderStatus(h);
}

// Moves every line of the change order onto (sign 1) or off (sign -1) its budget line.
std::string moveLines(uint32_t coid, int sign) {
  // A problem ends the loop with the earlier lines already moved, so this has to run in a unit of
  // work that is undone as a whole when a message comes back.
  for (const JCCODRecord& l : readRange<JCCODRecord>("JCCOD", JCCODRecord::KeyCOID, 1, [&](auto& r) { r.COID = coid; })) {
    const rt::Decimal budget = l.Budget.value(), units = l.Units.value();
    if (std::string p = moveChangeOrders(l.JobID.str(), l.CostCode.str(), sign > 0 ? budget : rt::Decimal() - budget,
                                         sign > 0 ? units : rt::Decimal() - units);
        !p.empty())
      return p;
  }
  return "";
}

}  // namespace

std::string saveChangeOrder(db::Buffer<JCCOHRecord>& b, bool adding) {
  b.JobID = typedId(b.JobID.str());
  b.ChangeOrder = typedId(b.ChangeOrder.str());
  const std::string job = clip(b.JobID.str()), number = clip(b.ChangeOrder.str());
  if (!jobOnFile(job)) return "Job " + job + " is not on file (Setup, Jobs).";
  if (std::string p = idProblem(number, "change order number", 10); !p.empty()) return p;
  if (clip(b.Description.str()).empty()) return "Please enter the description of change order " + number + ".";
  std::string status;
  // The loop stores the spelling from the list, so "approved" is saved as "Approved", and a blank
  // status becomes "Approved". A status that matches nothing leaves the string empty and is
  // refused below.
  for (const char* s : kChangeOrderStatuses)
    if (same(b.Status.str(), s) || (clip(b.Status.str()).empty() && std::string(s) == "Approved")) status = s;
  if (status.empty())
    return "The status \"" + clip(b.Status.str()) + "\" of change order " + number + " is not Approved, Internal or Pending.";
  b.Status = status;
  const uint32_t own = adding ? 0 : b.COID;
  const bool adds = addsToBudget(status);
  // The check step writes this flag and the later step reads it. A shared pointer lets the two
  // lambdas, which are copied into writeRecord's arguments, work on one value.
  auto added = std::make_shared<bool>(adds);   // what its lines added as stored
  return writeRecord(
      b, adding, "change order " + number + " of job " + job,
      [job, number, own, added]() -> std::string {
        // The key holds only the job here, so the job's change orders are walked and their numbers
        // compared. The order's own row is left out by its number, which is zero while adding.
        if (firstInRange<JCCOHRecord>("JCCOH", JCCOHRecord::KeyJobID, 1, [&](auto& h) { h.JobID = job; },
                                      [&](const JCCOHRecord& r) { return r.COID != own && same(r.ChangeOrder.str(), number); }))
          return "Job " + job + " has a change order " + number + " already.";
        if (const auto was = storedStatus(own)) *added = addsToBudget(*was);
        return "";
      },
      [own, adds, added]() -> std::string {
        // Lines move only when the order starts or stops adding. Pending to Approved puts them on,
        // Approved to Pending takes them off, and Approved to Internal changes nothing. A new
        // order has no lines to move.
        if (!own || adds == *added) return "";
        return moveLines(own, adds ? 1 : -1);
      });
}

std::string saveChangeOrderLine(db::Buffer<JCCODRecord>& b, bool adding) {
  JCCOHRecord order;
  if (!readRecord("JCCOH", JCCOHRecord::KeyCOID, [&](auto& h) { h.COID = b.COID; }, order)) return "Save the change order first.";
  // The job is taken from the order on file and not from the form, so a line cannot end up on the
  // budget of another job.
  b.JobID = order.JobID.str();
  b.CostCode = typedId(b.CostCode.str());
  const std::string job = clip(b.JobID.str()), code = clip(b.CostCode.str());
  if (code.empty()) return "Please enter the cost code the change order adds to.";
  const uint32_t own = adding ? 0 : b.CODID, coid = b.COID;
  const rt::Decimal budget = b.Budget.value(), units = b.Units.value();
  // The check step fills this and the step after it reads it, both by reference, so both have to
  // run before this method returns.
  struct Was {
    std::string code;
    rt::Decimal budget, units;
    bool adds = true;   // the change order's lines add to their budget lines
  } was;
  return writeRecord(
      b, adding, "line " + code + " of change order " + clip(order.ChangeOrder.str()),
      [job, code, own, coid, &was]() -> std::string {
        Local<JCCostRecord> l("JCCost");
        // The budget line is required even when the order is pending or the amounts are zero, so
        // that a later approval finds somewhere to put them.
        if (!readBudgetLine(l, job, code))
          return "Job " + job + " has no budget line of cost code " + code + ": add it on the job's Budget Lines first.";
        const auto status = storedStatus(coid);
        if (!status) return "Save the change order first.";
        was.adds = addsToBudget(*status);
        // what the line added before, as stored, is taken back from its budget line
        JCCODRecord stored;
        if (own && readRecord("JCCOD", JCCODRecord::KeyCODID, [&](auto& r) { r.CODID = own; }, stored)) {
          was.code = clip(stored.CostCode.str());
          was.budget = stored.Budget.value();
          was.units = stored.Units.value();
          // what is posted or committed to the line stays on its cost code: its budget moves with it
          if (!same(was.code, code)) {
            // The field names differ but both hold the number of the change order's line: it is
            // ChangeOrderID on an invoice line and ChangeOrderDetailID on a purchase order line.
            std::string use = lineUse([&](const APDetailRecord& r) { return r.ChangeOrderID == own; },
                                      [&](const PODetailRecord& r) { return r.ChangeOrderDetailID == own; });
            if (use.empty() && !stored.CostToDate.isZero()) use = "costs are posted to it";
            if (use.empty() && !stored.CommittedCost.isZero()) use = "costs are committed to it";
            if (!use.empty())
              return "The change order's line " + was.code + " cannot be moved to cost code " + code + ": " + use +
                     "; what is on it stays on " + was.code + ". Keep the line on " + was.code + " (lower its budget there) and add a line of cost code " +
                     code + " to the change order on the job's Change Orders.";
          }
        }
        return "";
      },
      [job, code, budget, units, &was]() -> std::string {
        // A line of a pending order has added nothing, so there is nothing to take back or to add.
        if (!was.adds) return "";
        // The old amount goes off before the new one goes on. Raising a line from 500 to 700 on
        // the same code moves its budget by -500 and then +700, a net 200; moving it to another
        // code takes 500 off the old one and puts 700 on the new. A new line has no old code and
        // skips the first part.
        if (!was.code.empty())
          if (std::string p = moveChangeOrders(job, was.code, rt::Decimal() - was.budget, rt::Decimal() - was.units); !p.empty())
            return p;
        return moveChangeOrders(job, code, budget, units);
      });
}

std::string removeChangeOrderLine(db::Buffer<JCCODRecord>& b) {
  const uint32_t id = b.CODID, coid = b.COID;
  const std::string job = clip(b.JobID.str()), code = clip(b.CostCode.str());
  const rt::Decimal budget = b.Budget.value(), units = b.Units.value();
  auto adds = std::make_shared<bool>(true);
  return removeRecord(
      b, "line " + code + " of the change order",
      [id, coid, job, code, adds]() -> std::string {
        // If the order cannot be read, the flag stays true and the line's amounts are still taken
        // back.
        if (const auto status = storedStatus(coid)) *adds = addsToBudget(*status);
        const std::string use = lineUse([&](const APDetailRecord& r) { return r.ChangeOrderID == id; },
                                        [&](const PODetailRecord& r) { return r.ChangeOrderDetailID == id; });
        if (!use.empty()) return "The change order's line " + code + " cannot be deleted: " + use + ".";
        JCCODRecord stored;
        if (readRecord("JCCOD", JCCODRecord::KeyCODID, [&](auto& r) { r.CODID = id; }, stored) &&
            (!stored.CostToDate.isZero() || !stored.CommittedCost.isZero()))
          return "The change order's line " + code + " cannot be deleted: costs are posted or committed to it.";
        return "";
      },
      [job, code, budget, units, adds] {
        // The amounts are negated, so a line of 300 lowers its budget line's change orders by 300.
        return *adds ? moveChangeOrders(job, code, rt::Decimal() - budget, rt::Decimal() - units) : std::string();
      });
}

std::string removeChangeOrder(db::Buffer<JCCOHRecord>& b) {
  const uint32_t coid = b.COID;
  const std::string number = clip(b.ChangeOrder.str());
  auto adds = std::make_shared<bool>(true);
  return removeRecord(
      b, "change order " + number,
      [coid, number, adds]() -> std::string {
        if (const auto status = storedStatus(coid)) *adds = addsToBudget(*status);
        // All the lines are checked before any is deleted, so one line in use keeps the whole
        // order and its budget amounts as they are.
        for (const JCCODRecord& l : readRange<JCCODRecord>("JCCOD", JCCODRecord::KeyCOID, 1, [&](auto& r) { r.COID = coid; })) {
          const uint32_t id = l.CODID;
          const std::string use = lineUse([&](const APDetailRecord& r) { return r.ChangeOrderID == id; },
                                          [&](const PODetailRecord& r) { return r.ChangeOrderDetailID == id; });
          if (!use.empty()) return "Change order " + number + " cannot be deleted: " + use + ".";
          if (!l.CostToDate.isZero() || !l.CommittedCost.isZero())
            return "Change order " + number + " cannot be deleted: costs are posted or committed to its line " + clip(l.CostCode.str()) + ".";
        }
        return "";
      },
      [coid, adds]() -> std::string {
        // its lines go with it, each taking back from its budget line what it added
        Local<JCCODRecord> l("JCCOD");
        l.acc.Open();
        l.buf.COID = coid;
        l.acc.SetRange(JCCODRecord::KeyCOID, 1);
        while (ok(l.acc.TryNext())) {
          // The amounts are taken back while the line is still in the buffer, before it is
          // deleted. moveChangeOrders works in a JCCost buffer of its own, so it does not disturb
          // this walk through the order's lines.
          if (*adds)
            if (std::string p = moveChangeOrders(l.buf.JobID.str(), l.buf.CostCode.str(), rt::Decimal() - l.buf.Budget.value(),
                                                 rt::Decimal() - l.buf.Units.value());
                !p.empty())
              return p;
          if (!ok(l.acc.TryDelete())) return writeFailure("line of the change order", false);
        }
        // Any level but Benign ends the walk, so a read error is told from the end of the lines
        // here; otherwise lines could stay behind with their amounts still on the budget.
        return endedCleanly() ? "" : errorTail(" Deleting the change order's lines");
      });
}

}  // namespace twkap::setup
