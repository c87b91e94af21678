/*
 * Checks and writes pieces of equipment, cost categories, and the rows that link a piece to a
 * category and a ledger account. A save puts the typed ids through typedId in the caller's buffer,
 * tests the fields in order and returns the first problem as a message, or hands the buffer to
 * writeRecord. A removal gives removeRecord a check that looks for rows still naming the record;
 * removing equipment adds a second step that deletes its link rows. An empty string means that no
 * problem was found.
 */
#include "twkap/setup/equipment_setup.h"

#include "rt/text.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::setup {

namespace {
std::string clip(const std::string& s) { return rt::clip(s); }
bool same(const std::string& a, const std::string& b) { return rt::upper(rt::clip(a)) == rt::upper(rt::clip(b)); }
bool ok(db::Level l) { return l == db::Level::Benign; }
// Ten is both the longest id idProblem is asked to accept and the width equipmentCostRecordId
// fills the equipment id to. The two uses have to change together, and with another width the
// rebuilt ids would no longer match the rows already stored.
constexpr std::size_t kIdLength = 10;

// A line of an invoice (posted or in a batch) or of a purchase order that `pick` accepts, named.
std::string lineNaming(const std::function<bool(const std::string&, const std::string&)>& pick) {
  for (const char* lines : {"APDetB", "APDetail"})
    if (firstWhere<APDetailRecord>(lines, [&](const APDetailRecord& r) { return pick(r.EquipmentID.str(), r.CostCategory.str()); }))
      return std::string("a line of an invoice ") + (lines == std::string("APDetB") ? "in a batch" : "on file") + " is charged to it";
  if (auto l = firstWhere<PODetailRecord>("PODetail", [&](const PODetailRecord& r) { return pick(r.EquipmentID.str(), r.CostCategory.str()); })) {
    POMasterRecord po;
    // When the purchase order's own row cannot be read, the message falls back to the number the
    // line carries, so the line still blocks the deletion.
    const bool found = readRecord("POMaster", POMasterRecord::KeyPOID, [&](auto& b) { b.POID = l->POID; }, po);
    return "a line of purchase order " + (found ? clip(po.PONumber.str()) : std::to_string(l->POID)) + " is charged to it";
  }
  return "";
}
}  // namespace

std::string saveEquipment(db::Buffer<EQHeaderRecord>& b, bool adding) {
  b.EquipmentID = typedId(b.EquipmentID.str());
  const std::string id = clip(b.EquipmentID.str());
  if (std::string p = idProblem(id, "equipment id", kIdLength); !p.empty()) return p;
  if (clip(b.Description.str()).empty()) return "Please enter the description of equipment " + id + ".";
  return writeRecord(b, adding, "equipment " + id);
}

std::string equipmentUse(const std::string& equipment) {
  const std::string e = clip(equipment);
  return lineNaming([&](const std::string& le, const std::string&) { return same(le, e); });
}

std::string removeEquipment(db::Buffer<EQHeaderRecord>& b) {
  const std::string e = clip(b.EquipmentID.str());
  return removeRecord(
      b, "equipment " + e,
      [e] {
        const std::string use = equipmentUse(e);
        return use.empty() ? "" : "Equipment " + e + " cannot be deleted: " + use + ".";
      },
      [e]() -> std::string {
        Local<EQCostRecord> c("EQCost");
        c.acc.Open();
        // The equipment id has to be in the buffer before SetRange, which limits the walk to the
        // rows sharing that first key part.
        c.buf.EquipmentID = e;
        c.acc.SetRange(EQCostRecord::KeyCostCategory, 1);
        while (ok(c.acc.TryNext()))
          if (!ok(c.acc.TryDelete())) return writeFailure("cost category of equipment " + e, false);
        // The loop stops on any level but Benign, so the end of the range and a read error look
        // alike there. endedCleanly tells them apart, and an error becomes the message instead of
        // passing for a finished deletion.
        return endedCleanly() ? "" : errorTail(" Deleting the equipment's categories");
      });
}

std::string saveCostCategory(db::Buffer<EQCodeRecord>& b, bool adding) {
  b.CategoryID = typedId(b.CategoryID.str());
  const std::string id = clip(b.CategoryID.str());
  if (std::string p = idProblem(id, "cost category", kIdLength); !p.empty()) return p;
  if (clip(b.Description.str()).empty()) return "Please enter the description of cost category " + id + ".";
  return writeRecord(b, adding, "cost category " + id);
}

std::string costCategoryUse(const std::string& category) {
  const std::string c = clip(category);
  if (auto e = firstWhere<EQCostRecord>("EQCost", [&](const EQCostRecord& r) { return same(r.CostCategory.str(), c); }))
    return "equipment " + clip(e->EquipmentID.str()) + " takes costs in it";
  return lineNaming([&](const std::string&, const std::string& lc) { return same(lc, c); });
}

std::string removeCostCategory(db::Buffer<EQCodeRecord>& b) {
  const std::string c = clip(b.CategoryID.str());
  return removeRecord(b, "cost category " + c, [c] {
    const std::string use = costCategoryUse(c);
    return use.empty() ? "" : "Cost category " + c + " cannot be deleted: " + use + ".";
  });
}

std::string equipmentCostRecordId(const std::string& equipment, const std::string& category) {
  std::string id = clip(equipment);
  // The fill keeps the category at a fixed position: "TRK1" and "FUEL" give "TRK1", six spaces,
  // then "FUEL". A longer equipment id would be cut to ten characters here.
  id.resize(kIdLength, ' ');
  return id + clip(category);
}

std::string saveEquipmentCost(db::Buffer<EQCostRecord>& b, bool adding) {
  b.CostCategory = typedId(b.CostCategory.str());
  b.Account = typedId(b.Account.str());
  const std::string e = clip(b.EquipmentID.str()), c = clip(b.CostCategory.str());
  if (!equipmentOnFile(e)) return "Save the equipment first.";
  if (c.empty()) return "Please enter the cost category.";
  if (!categoryOnFile(c)) return "Cost category " + c + " is not in the company's cost categories (Setup, Equipment, Cost Categories).";
  if (clip(b.Account.str()).empty()) return "Please enter the ledger account costs of category " + c + " are charged to.";
  if (std::string p = accountOnFileProblem(b.Account.str(), "cost category " + c); !p.empty()) return p;
  const std::string id = equipmentCostRecordId(e, c);
  // The record id is built from the category, so changing FUEL to TIRES on a stored row gives a
  // different id and is refused. Both sides are clipped so that trailing padding does not count as
  // a change.
  if (!adding && clip(b.RecordID.str()) != clip(id)) return "The category of an equipment's cost does not change: delete it and add another.";
  b.RecordID = id;
  return writeRecord(b, adding, "cost category " + c + " of equipment " + e);
}

std::string removeEquipmentCost(db::Buffer<EQCostRecord>& b) {
  const std::string e = clip(b.EquipmentID.str()), c = clip(b.CostCategory.str());
  return removeRecord(b, "cost category " + c + " of equipment " + e, [e, c] {
    // Both ids have to match on the same line: one that charges TRK1 in TIRES does not stop FUEL
    // from being removed from TRK1.
    const std::string use = lineNaming([&](const std::string& le, const std::string& lc) { return same(le, e) && same(lc, c); });
    return use.empty() ? "" : "Cost category " + c + " of equipment " + e + " cannot be deleted: " + use + ".";
  });
}

}  // namespace twkap::setup
