/*
 * Answers the questions purchase-order code has about items, vendor prices, jobs, cost codes,
 * addresses and notes, and makes a few small updates such as storing a vendor's price. The typical
 * lookup opens its own record buffer, clears it, fills the key fields and fetches, and returns
 * plain values, so callers hold no file position. A record that is not there comes back as an
 * empty or default result. Larger steps rest on the small ones: repricing uses the item pricing
 * and unit conversion, and the line check uses the job and cost code lookups.
 */
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/shared/on_file.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "rt/text.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/shared/company_settings.h"

namespace twkap::po {

namespace {
// Only Benign counts as success. Any other level is handled as "no record", so the lookups do not
// tell their callers why a fetch gave nothing.
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
}  // namespace

// Works in two layers: the item's own record gives the defaults, then the vendor's price record
// replaces price and unit and adds catalog number, minimum and priority. The item and vendorPrice
// flags are set separately, so a caller can tell a vendor's price from the item's cost.
// Description, cost code and the taxable mark come from the item alone.
ItemPricing itemPricing(const std::string& item, uint32_t vendor) {
  ItemPricing p;
  Local<INMasterRecord> inm("INMaster");
  inm.acc.Open();
  inm.buf.clear();
  inm.buf.ItemID = item;
  if (ok(inm.acc.TryFetch(inm.buf.KeyItemID))) {
    p.item = true;
    p.description = clip(inm.buf.Description.str());
    p.unit = clip(inm.buf.UnitName.str());
    p.costCode = clip(inm.buf.DefaultCostCode.str());
    p.price = inm.buf.Cost;
    p.taxable = inm.buf.Taxable ? 1 : 0;
  }
  Local<INVendorRecord> inv("INVendor");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.ItemID = item;
  inv.buf.VendorID = vendor;
  // Vendor 0 means no vendor: the test comes first and spares the fetch, leaving the item's own
  // values.
  if (vendor && ok(inv.acc.TryFetch(inv.buf.KeyItemVendor))) {
    p.vendorPrice = true;
    p.price = rt::Decimal(inv.buf.Price).rounded(5);
    // A price record with a blank unit keeps the unit already taken from the item.
    if (!clip(inv.buf.UnitName.str()).empty()) p.unit = clip(inv.buf.UnitName.str());
    p.catalog = clip(inv.buf.VendorCatalogID.str());
    p.minimum = inv.buf.MinimumOrder;
    p.priority = inv.buf.Priority;
  }
  return p;
}

// Converts a quantity in the given unit to the item's stocking unit. The quantity comes back
// unchanged when the item is unknown, the unit is blank or already the stocking unit, or there is
// no conversion; a caller cannot tell these cases from a factor of 1.
rt::Decimal stockingUnits(const std::string& item, const std::string& unit, const rt::Decimal& qty) {
  Local<INMasterRecord> inm("INMaster");
  inm.acc.Open();
  inm.buf.clear();
  inm.buf.ItemID = item;
  if (!ok(inm.acc.TryFetch(inm.buf.KeyItemID)) || clip(unit).empty() || rt::foldKey(clip(unit)) == rt::foldKey(clip(inm.buf.UnitName.str())))
    return qty;
  Local<INCnvrtRecord> inc("INCnvrt");
  inc.acc.Open();
  inc.buf.clear();
  inc.buf.ItemID = item;
  inc.buf.UnitName = unit;
  // A factor of 0 is treated as no conversion, since multiplying by it would wipe out the
  // quantity.
  if (!ok(inc.acc.TryFetch(inc.buf.KeyItemUnit)) || inc.buf.Conversion == 0) return qty;
  // With a factor of 12, a quantity of 3 becomes 36. The factor is taken to six places and the
  // result to four: 2.5 at 0.333333 is 0.8333325, returned as 0.8333.
  return (qty * rt::Decimal::fromDouble(inc.buf.Conversion, 6)).rounded(4);
}

// A lower number ranks higher. With vendors at 1, 2 and 2, asking for one of the vendors at 2
// returns only the one at 1, since equal priority does not count as higher. The list is sorted, so
// if the vendor has several records for the item its best one is compared.
std::vector<PriorityVendor> higherPriorityVendors(const std::string& item, uint32_t vendor) {
  const auto all = priorityVendors(item);
  const auto mine = std::find_if(all.begin(), all.end(), [&](const PriorityVendor& v) { return v.vendor == vendor; });
  std::vector<PriorityVendor> out;
  if (mine == all.end()) return out;   // the vendor does not supply the item: nothing ranks above it
  for (const auto& v : all)
    if (v.vendor != vendor && v.priority < mine->priority) out.push_back(v);
  return out;
}

// Tests a line against the budget of its job and cost code. The stored arguments describe the line
// as last saved, whose amount is already part of the file's committed cost. For a text line, a
// line not charged to a job, or an unknown cost code, found stays false and the figures mean
// nothing.
BudgetTest budgetTest(const PODetailRecord& line, const rt::Decimal& storedCommitment, const std::string& storedJob,
                      const std::string& storedCostCode) {
  BudgetTest t;
  if (line.TextFlag || clip(line.DetailType.str()) != "Job") return t;
  Local<JCCostRecord> jcc("JCCost");
  jcc.acc.Open();
  jcc.buf.clear();
  jcc.buf.JobID = line.JobID.str();
  jcc.buf.EntryMask = line.CostCode.str();
  if (!ok(jcc.acc.TryFetch(jcc.buf.KeyJobCodeType))) return t;
  t.found = true;
  t.job = clip(jcc.buf.JobID.str());
  t.costCode = clip(jcc.buf.EntryMask.str());
  t.budget = jcc.buf.CurrentBudget;
  t.costToDate = jcc.buf.CostToDate;
  // The saved commitment is taken out only when the line still points at the same job and cost
  // code. With 1000 committed, 200 of it from this line, and the line now at 300, the sum is 800 +
  // 300, not 1300. A line moved to another budget line has nothing to take out there.
  const bool sameBudgetLine = clip(storedJob) == clip(line.JobID.str()) && clip(storedCostCode) == clip(line.CostCode.str());
  t.committed = rt::Decimal(jcc.buf.CommittedCost) - (sameBudgetLine ? storedCommitment : rt::Decimal());
  t.line = poLineOpenAmount(line);
  t.total = t.costToDate + t.committed + t.line;
  // Reaching the budget exactly is not over it.
  t.over = t.total > t.budget;
  return t;
}

// Changes the price of an existing record and nothing else; the unit argument is used only when a
// new record is made, which also starts at priority 1. A new record relies on priceRecord leaving
// r untouched when it finds nothing.
bool storeVendorPrice(const std::string& item, uint32_t vendor, const std::string& unit, const rt::Decimal& price) {
  INVendorRecord r;
  const bool stored = priceRecord(item, vendor, r);
  if (!stored) {
    r.ItemID = item;
    r.VendorID = vendor;
    r.UnitName = unit;
    r.Priority = 1;
  }
  r.Price = price;
  return storePriceRecord(r, !stored);
}

// Saves a price record as a change or as a new one. Each failing step tells the user and returns
// false, so callers need not report it again.
bool storePriceRecord(INVendorRecord& rec, bool isNew) {
  Local<INVendorRecord> inv("INVendor");
  inv.acc.Open();
  if (!isNew) {
    inv.buf.clear();
    inv.buf.RecordID = rec.RecordID;
    // The record is fetched by its id first, so that the update applies to that record;
    // rec.RecordID must therefore come from an earlier read.
    if (!ok(inv.acc.TryFetch(inv.buf.KeyRecordID))) {
      notify(errorTail(" Getting INVendor"));
      return false;
    }
    // Replaces all the fields, not just the price, so rec has to be a complete record such as
    // priceRecord returns. The cast limits the assignment to the record part of the buffer.
    static_cast<INVendorRecord&>(inv.buf) = rec;
    if (!ok(inv.acc.TryUpdate())) {
      notify(errorTail(" Saving INVendor"));
      return false;
    }
    return true;
  }
  inv.buf.clear();
  if (!ok(inv.acc.TryPrimeAutoInc())) {
    notify(errorTail(" Autoincrementing INVendor"));
    return false;
  }
  // The new id is set aside because the copy on the next line overwrites the whole record,
  // RecordID included; it is put back before the insert.
  const uint32_t id = inv.buf.RecordID;
  static_cast<INVendorRecord&>(inv.buf) = rec;
  inv.buf.RecordID = id;
  if (!ok(inv.acc.TryInsert())) {
    notify(errorTail(" Inserting INVendor"));
    return false;
  }
  // The caller's record receives its id only once the insert has succeeded.
  rec.RecordID = id;
  return true;
}

// When nothing is found, out keeps what it held.
bool priceRecord(const std::string& item, uint32_t vendor, INVendorRecord& out) {
  Local<INVendorRecord> inv("INVendor");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.ItemID = item;
  inv.buf.VendorID = vendor;
  if (!ok(inv.acc.TryFetch(inv.buf.KeyItemVendor))) return false;
  out = inv.buf;
  return true;
}

// Gives the lines the vendor's prices. With apply false it changes nothing and only counts, so the
// same call can first tell how many lines would be affected. Lines without an item, and items the
// vendor has no price for, are neither counted nor changed.
int repriceLines(std::vector<PODetailRecord>& lines, uint32_t vendor, bool apply) {
  int supplied = 0;
  for (auto& l : lines) {
    if (l.TextFlag || clip(l.ItemID.str()).empty()) continue;
    const auto p = itemPricing(clip(l.ItemID.str()), vendor);
    if (!p.vendorPrice) continue;
    ++supplied;
    if (!apply) continue;
    l.VendorCatalogID = p.catalog;
    l.UnitName = p.unit;
    l.UnitPrice = p.price.toDouble();
    // Worked from the decimal price, not from the double just stored in UnitPrice, and rounded to
    // cents: 3 at 1.23456 is 3.70368, stored as 3.70. The total and the commitment are then set to
    // this same amount.
    l.PreTaxAmount = (rt::Decimal(l.QtyOrdered) * p.price).rounded(2);
    l.TotalAmount = l.PreTaxAmount;
    l.CommittedPrice = l.TotalAmount;
    // The unit may just have changed, so the quantity in stocking units and the conversion id must
    // be worked out again. QtyOrdered itself stays as it was.
    if (clip(l.DetailType.str()) == "Inventory") {
      l.INVQuantity = stockingUnits(clip(l.ItemID.str()), p.unit, l.QtyOrdered);
      l.ConversionID = unitConversionOf(clip(l.ItemID.str()), p.unit);
    }
  }
  return supplied;
}

// Finds the address for a ship-to type and its id. The id is text for all types and is turned into
// a number for vendors and customers; for the company it is not used. An unknown type, like an
// unknown id, returns with found false and blank fields.
ShipTo shipToOf(const std::string& type, const std::string& id) {
  ShipTo s;
  // Works for job, vendor and customer records alike because they use the same address field
  // names. The company record names its first line Address1 and is copied by hand below.
  auto take = [&](auto& b) {
    s.found = true;
    s.address1 = clip(b.Address.str());
    s.address2 = clip(b.Address2.str());
    s.city = clip(b.City.str());
    s.state = clip(b.State.str());
    s.zip = clip(b.Zip.str());
  };
  if (type == "Job") {
    Local<JCHeaderRecord> j("JCHeader");
    j.acc.Open();
    j.buf.clear();
    j.buf.JobID = id;
    if (ok(j.acc.TryFetch(j.buf.KeyJobID))) {
      take(j.buf);
      s.name = clip(j.buf.JobName.str());
      s.contact = clip(j.buf.CustomerContact.str()).substr(0, 20);
    }
  } else if (type == "Vendor") {
    Local<APVendorRecord> v("APVendor");
    v.acc.Open();
    v.buf.clear();
    v.buf.VendorID = uint32_t(std::strtoul(id.c_str(), nullptr, 10));
    // Text that does not start with a number converts to 0, which is refused here without a fetch.
    if (v.buf.VendorID && ok(v.acc.TryFetch(v.buf.KeyVendorID))) {
      take(v.buf);
      s.name = clip(v.buf.VendorName.str());
      s.contact = clip(v.buf.Contact.str());
    }
  } else if (type == "Customer") {
    Local<ARCustRecord> c("ARCust");
    c.acc.Open();
    c.buf.clear();
    c.buf.CustomerID = uint32_t(std::strtoul(id.c_str(), nullptr, 10));
    if (c.buf.CustomerID && ok(c.acc.TryFetch(c.buf.KeyCustomerID))) {
      take(c.buf);
      s.name = clip(c.buf.CustomerName.str());
      s.contact = clip(c.buf.Contact.str());
    }
  } else if (type == "Company") {
    SystemsRecord y;
    if (readCompanySettings(y)) {
      s.found = true;
      // the company's lines as the PO takes them: 40 characters, the city 20
      s.name = rt::cutChars(clip(y.CompanyName.str()), 40);
      s.address1 = rt::cutChars(clip(y.Address1.str()), 40);
      s.address2 = rt::cutChars(clip(y.Address2.str()), 40);
      s.city = rt::cutChars(clip(y.City.str()), 20);
      s.state = clip(y.State.str());
      s.zip = clip(y.Zip.str());
    }
  }
  return s;
}

// A blank job returns before any fetch. Closed is true only for the value 1, while active is true
// for anything but 0; both are separate from found, so a closed job is still found and the caller
// decides what to do with it.
JobState jobState(const std::string& job) {
  JobState s;
  Local<JCHeaderRecord> j("JCHeader");
  j.acc.Open();
  j.buf.clear();
  j.buf.JobID = job;
  if (clip(job).empty() || !ok(j.acc.TryFetch(j.buf.KeyJobID))) return s;
  s.found = true;
  s.closed = j.buf.Closed == 1;
  s.active = j.buf.Active != 0;
  s.apTaxRate = j.buf.APTaxRate;
  return s;
}

// Reads the ship-to file from start to end and keeps the customer's records, so the time taken
// grows with the whole file, not with the customer. Customer 0 returns at once.
std::vector<ShipTo> customerShipTos(uint32_t customer) {
  std::vector<ShipTo> out;
  if (!customer) return out;
  Local<ARShipToRecord> a("ARShipTo");
  a.acc.Open();
  a.acc.SetFile();
  while (ok(a.acc.TryNext())) {
    if (a.buf.CustomerID != int32_t(customer)) continue;
    ShipTo s;
    s.found = true;
    s.name = clip(a.buf.Name.str());
    s.address1 = clip(a.buf.Address1.str());
    s.address2 = clip(a.buf.Address2.str());
    s.city = clip(a.buf.City.str());
    s.state = clip(a.buf.State.str());
    s.zip = clip(a.buf.Zip.str());
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> purchasingAgents() { return dropListValues(kPurchasingAgentList); }

// Both names are folded before they are compared, so two spellings that fold to the same key are
// the same agent.
bool isPurchasingAgent(const std::string& name) {
  const std::string want = rt::foldKey(clip(name));
  for (const auto& a : purchasingAgents())
    if (rt::foldKey(a) == want) return true;
  return false;
}

// Can be called on each save: a blank name or one already on the list changes nothing, so no
// duplicate entries arise.
void ensurePurchasingAgent(const std::string& name, const std::string& userId, int32_t today) {
  if (clip(name).empty() || isPurchasingAgent(name)) return;
  addDropListValue(kPurchasingAgentList, clip(name), userId, today, " Inserting DropList");
}

std::string purchasingAgentOf(const std::string& userId) {
  Local<UserFileRecord> u("UserFile");
  u.acc.Open();
  u.buf.clear();
  u.buf.UserID = userId;
  if (clip(userId).empty() || !ok(u.acc.TryFetch(u.buf.KeyUserID))) return {};
  // Cut to 20 characters, so a long full name comes back shortened.
  return rt::cutChars(clip(u.buf.FirstName.str()) + " " + clip(u.buf.LastName.str()), 20);
}

namespace {
// Reads the notes whose first key field matches the one filled in key, and keeps those that wanted
// accepts. Each result is the heading, a bar and the wrapped text. The caller must fill the field
// that leads keyNo, or the range covers the wrong notes.
std::vector<std::string> notesOfOwner(const NotesRecord& key, const db::Key& keyNo, const std::function<bool(const NotesRecord&)>& wanted) {
  std::vector<std::string> out;
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf = key;
  n.acc.SetRange(keyNo, 1);
  while (ok(n.acc.TryNext()))
    if (wanted(n.buf)) out.push_back(clip(n.buf.Heading.str()) + "|" + invoices::wrapNoteText(n.buf.Note.str()));
  return out;
}
}  // namespace

std::vector<std::string> importantJobNotes(const std::string& job) {
  // Without this, a blank job would select the notes that have no job at all.
  if (clip(job).empty()) return {};
  NotesRecord k;
  k.JobID = job;
  return notesOfOwner(k, NotesRecord::KeyJobID, [](const NotesRecord& n) { return n.RemindType == 4 || n.RemindType == 9; });
}

std::vector<std::string> importantItemNotes(const std::string& item) {
  if (clip(item).empty()) return {};
  NotesRecord k;
  // Cut to 20 characters for the lookup, so the range is set on the shortened item id.
  k.EntityID = rt::cutChars(clip(item), 20);
  return notesOfOwner(k, NotesRecord::KeyEntityID, [](const NotesRecord& n) {
    // An entity id does not say which file its owner is in, so the file name is tested too;
    // otherwise notes of another kind of record with the same id would be shown for the item.
    return clip(n.FileName.str()) == "INMaster" && (n.RemindType == 1 || n.RemindType == 9);
  });
}

// Lists the item's vendor price records, one entry per record, best priority first. Items with no
// price records give an empty list. higherPriorityVendors depends on this order.
std::vector<PriorityVendor> priorityVendors(const std::string& item) {
  std::vector<PriorityVendor> out;
  if (clip(item).empty()) return out;
  Local<INVendorRecord> inv("INVendor");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.ItemID = item;
  inv.acc.SetRange(inv.buf.KeyItemID, 1);
  Local<APVendorRecord> apv("APVendor");
  apv.acc.Open();
  while (ok(inv.acc.TryNext())) {
    PriorityVendor v;
    v.priority = inv.buf.Priority;
    v.vendor = inv.buf.VendorID;
    v.unit = clip(inv.buf.UnitName.str());
    v.catalog = clip(inv.buf.VendorCatalogID.str());
    v.price = rt::Decimal(inv.buf.Price).rounded(5);
    v.minimum = inv.buf.MinimumOrder;
    apv.buf.clear();
    apv.buf.VendorID = v.vendor;
    // A price record whose vendor is not on file stays in the list with a blank name.
    if (ok(apv.acc.TryFetch(apv.buf.KeyVendorID))) v.name = clip(apv.buf.VendorName.str());
    out.push_back(v);
  }
  // The sort is stable, so vendors of equal priority stay in the order in which they were read.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.priority < b.priority; });
  return out;
}

std::string itemPriceString(const rt::Decimal& price, const std::string& unit) {
  return "$" + price.normalized().toPlainString() + " per " + clip(unit);
}

// The counterpart of priorityVendors: the items one vendor supplies, sorted by item id. An item
// missing from INMaster is still listed, without a description.
std::vector<VendorItem> vendorItems(uint32_t vendor) {
  std::vector<VendorItem> out;
  if (!vendor) return out;
  Local<INVendorRecord> inv("INVendor");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.VendorID = vendor;
  inv.acc.SetRange(inv.buf.KeyVendorID, 1);
  Local<INMasterRecord> inm("INMaster");
  inm.acc.Open();
  while (ok(inv.acc.TryNext())) {
    VendorItem v;
    v.item = clip(inv.buf.ItemID.str());
    v.catalog = clip(inv.buf.VendorCatalogID.str());
    v.unit = clip(inv.buf.UnitName.str());
    v.price = rt::Decimal(inv.buf.Price).rounded(5);
    inm.buf.clear();
    inm.buf.ItemID = v.item;
    if (ok(inm.acc.TryFetch(inm.buf.KeyItemID))) v.description = clip(inm.buf.Description.str());
    out.push_back(v);
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.item < b.item; });
  return out;
}

// The first entry is the item's stocking unit, with no factor text; the converted units follow
// with theirs in brackets, such as "(12)". An unknown item gives an empty list, even if
// conversions exist for it.
std::vector<ItemUnit> itemUnits(const std::string& item) {
  std::vector<ItemUnit> out;
  Local<INMasterRecord> inm("INMaster");
  inm.acc.Open();
  inm.buf.clear();
  inm.buf.ItemID = item;
  if (clip(item).empty() || !ok(inm.acc.TryFetch(inm.buf.KeyItemID))) return out;
  out.push_back({clip(inm.buf.UnitName.str()), ""});
  Local<INCnvrtRecord> inc("INCnvrt");
  inc.acc.Open();
  inc.buf.clear();
  inc.buf.ItemID = item;
  inc.acc.SetRange(inc.buf.KeyItemUnit, 1);
  while (ok(inc.acc.TryNext()))
    out.push_back({clip(inc.buf.UnitName.str()), "(" + rt::Decimal::fromDouble(inc.buf.Conversion, 6).normalized().toPlainString() + ")"});
  return out;
}

// Looks through the vendor's records for the item until one has the wanted unit, since the key
// covers item and vendor but not the unit. Price is changed only when the result is true.
bool vendorUnitPrice(const std::string& item, uint32_t vendor, const std::string& unit, rt::Decimal& price) {
  Local<INVendorRecord> inv("INVendor");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.ItemID = item;
  inv.buf.VendorID = vendor;
  inv.acc.SetRange(inv.buf.KeyItemVendor, 2);
  while (vendor && ok(inv.acc.TryNext()))
    if (rt::foldKey(clip(inv.buf.UnitName.str())) == rt::foldKey(clip(unit))) {
      price = rt::Decimal(inv.buf.Price).rounded(5);
      return true;
    }
  return false;
}

// Returns the id of another order with this number, or 0. The caller passes its own order's id as
// except, so that an order is not reported as its own duplicate; the loop goes on past it because
// further orders may share the number.
uint32_t poWithNumber(const std::string& number, uint32_t except) {
  Local<POMasterRecord> p("POMasterAlias");
  p.acc.Open();
  p.buf.clear();
  p.buf.PONumber = number;
  p.acc.SetRange(p.buf.KeyPONumber, 1);
  while (!clip(number).empty() && ok(p.acc.TryNext()))
    if (p.buf.POID != except) return p.buf.POID;
  return 0;
}

bool warnDuplicatePONumbers() {
  return readCompanySettings().WarnDuplicatePONumbers == 1;
}

// "Austin", "TX" and "78701" give "Austin, TX  78701"; with no city the comma goes too, leaving
// "TX  78701". The result is held to 40 characters.
std::string cityStateZip(const std::string& city, const std::string& state, const std::string& zip) {
  std::string t = clip(city).empty() ? clip(state) : clip(city) + ", " + clip(state);
  return rt::cutChars(t + "  " + clip(zip), 40);
}

std::string completePOCostCode(const std::string& typed, int codeLen) {
  const std::string code = clip(typed);
  // digits short of the company's length are filled with zeros and a material type, as an invoice
  // line fills them
  if (int(code.size()) < codeLen) return invoices::completeCostCode(code, codeLen, false);
  // Reached by codes that already have the company's length or more: with codeLen 6, a
  // four-character code is completed above and a six-character one here.
  return invoices::completeCostCodeOnEnter(code, codeLen);
}

// An inactive cost code is still found, with its inactive flag set, so callers that care must test
// both. A blank job or cost code returns found false without a fetch.
CostCodeState costCodeState(const std::string& job, const std::string& costCode) {
  CostCodeState s;
  Local<JCCostRecord> jcc("JCCost");
  jcc.acc.Open();
  jcc.buf.clear();
  jcc.buf.JobID = job;
  jcc.buf.EntryMask = costCode;
  if (clip(job).empty() || clip(costCode).empty() || !ok(jcc.acc.TryFetch(jcc.buf.KeyJobCodeType))) return s;
  s.found = true;
  s.inactive = jcc.buf.Inactive != 0;
  s.entryMask = clip(jcc.buf.EntryMask.str());
  s.description = clip(jcc.buf.Description.str());
  s.costType = clip(jcc.buf.CostType.str());
  s.vendor = jcc.buf.VendorNo;
  return s;
}

// The record is fetched whole and only VendorNo is changed, so the other fields are written back
// as read. An unknown cost code returns false without a message; a failed save has told the user
// already.
bool assignSubcontractor(const std::string& job, const std::string& costCode, uint32_t vendor) {
  Local<JCCostRecord> jcc("JCCost");
  jcc.acc.Open();
  jcc.buf.clear();
  jcc.buf.JobID = job;
  jcc.buf.EntryMask = costCode;
  if (!ok(jcc.acc.TryFetch(jcc.buf.KeyJobCodeType))) return false;
  jcc.buf.VendorNo = vendor;
  if (!ok(jcc.acc.TryUpdate())) {
    notify(errorTail(" Saving JCCost"));
    return false;
  }
  return true;
}

// Returns the first thing wrong with a line as a control name, a message and a title; an empty
// result means the line passes. The tests run in order, the common fields before those of the
// distribution type, so later ones can rely on a type being there. Text lines are not tested.
LineRefusal checkPOLine(const PODetailRecord& l) {
  if (l.TextFlag) return {};
  const std::string type = clip(l.DetailType.str());
  if (clip(l.Description.str()).empty()) return {"?POD:Description", "", ""};
  if (l.UnitPrice == 0) return {"=", "", ""};
  if (type.empty()) return {"?Type", "", ""};
  if (type == "G/L Account") {
    if (!accountOnFile(l.Account.str())) return {"?POD:Account", "", ""};
  } else if (type == "Job") {
    // The job is tested before its cost code, because the cost code lookup needs the job: with an
    // unknown job it would fail as well and name the wrong field.
    if (!jobState(clip(l.JobID.str())).found) return {"?POD:JobID", "", ""};
    if (!costCodeState(l.JobID.str(), l.CostCode.str()).found) return {"?POD:CostCode", "", ""};
  } else if (type == "Equipment") {
    if (clip(l.EquipmentID.str()).empty()) return {"?POD:EquipmentID", "", ""};
    if (clip(l.CostCategory.str()).empty()) return {"?POD:CostCategory", "", ""};
  } else if (type == "Inventory") {
    if (clip(l.ItemID.str()).empty()) return {"?POD:ItemID", "", ""};
    Local<INMasterRecord> inm("INMaster");
    inm.acc.Open();
    inm.buf.clear();
    inm.buf.ItemID = l.ItemID.str();
    // This case and the next bring their own message and title; the others return only the
    // control, with both texts empty.
    if (!ok(inm.acc.TryFetch(inm.buf.KeyItemID))) return {"?POD:ItemID", "Please select a valid Item ID.", "Invalid Item"};
    if (inm.buf.NoQuantityTracking)
      return {"?Type", "This item has been exempted from quantity tracking, |and therefore cannot be applied to inventory.", "Exempt Item"};
  }
  return {};
}

// Replaces each mark in the table by its plain character wherever it occurs. Each replacement is
// one character long, so the search goes on at the position after it, and none contains a mark, so
// the loop ends.
std::string plainLineText(std::string text) {
  static const std::pair<long, const char*> marks[] = {{0x93, "\""}, {0x94, "\""}, {0x95, "*"}, {0x96, "-"}, {0x97, "-"}};
  for (const auto& [code, plain] : marks) {
    const std::string mark = rt::chr(code);
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) text.replace(at, mark.size(), plain);
  }
  return text;
}

// With 10 ordered: 0 or -2 invoiced gives 0, 4 gives 1, and 10 or 12 gives 2. Invoicing more than
// was ordered is thus not told apart from an exact match.
uint8_t lineReconciliation(const PODetailRecord& l) {
  const rt::Decimal invoiced(l.QtyInvoiced), ordered(l.QtyOrdered);
  if (invoiced.isZero() || invoiced.sign() < 0) return 0;
  return invoiced < ordered ? 1 : 2;
}

// Finds the one or two names that explain where a line is charged: job and cost code, account, or
// equipment and its category. An account fills only the first. A blank id or one not on file
// leaves its text empty, and so does a type not handled here.
DistributionTexts distributionTexts(const PODetailRecord& l) {
  DistributionTexts d;
  const std::string type = clip(l.DetailType.str());
  if (type == "Job") {
    Local<JCHeaderRecord> j("JCHeader");
    j.acc.Open();
    j.buf.clear();
    j.buf.JobID = l.JobID.str();
    if (!clip(l.JobID.str()).empty() && ok(j.acc.TryFetch(j.buf.KeyJobID))) d.first = clip(j.buf.JobName.str());
    d.second = costCodeState(l.JobID.str(), l.CostCode.str()).description;
  } else if (type == "G/L Account") {
    Local<GLMasterRecord> g("GLMaster");
    g.acc.Open();
    g.buf.clear();
    g.buf.Account = l.Account.str();
    if (!clip(l.Account.str()).empty() && ok(g.acc.TryFetch(g.buf.KeyAccount))) d.first = clip(g.buf.Description.str());
  } else if (type == "Equipment") {
    Local<EQHeaderRecord> e("EQHeader");
    e.acc.Open();
    e.buf.clear();
    e.buf.EquipmentID = l.EquipmentID.str();
    if (!clip(l.EquipmentID.str()).empty() && ok(e.acc.TryFetch(e.buf.KeyEquipmentID))) d.first = clip(e.buf.Description.str());
    Local<EQCodeRecord> c("EQCode");
    c.acc.Open();
    c.buf.clear();
    c.buf.CategoryID = l.CostCategory.str();
    if (!clip(l.CostCategory.str()).empty() && ok(c.acc.TryFetch(c.buf.KeyCategoryID))) d.second = clip(c.buf.Description.str());
  }
  return d;
}

std::string locationDescription(const std::string& location) {
  Local<INLocRecord> l("INLoc");
  l.acc.Open();
  l.buf.clear();
  l.buf.LocationID = location;
  // The blank test stands before the fetch, so an empty location never reaches the file.
  // binDescription works in the same way.
  return !clip(location).empty() && ok(l.acc.TryFetch(l.buf.KeyLocationID)) ? rt::cutChars(clip(l.buf.Description.str()), 40) : std::string();
}

std::string binDescription(const std::string& bin) {
  Local<INBinRecord> b("INBin");
  b.acc.Open();
  b.buf.clear();
  b.buf.BinID = bin;
  return !clip(bin).empty() && ok(b.acc.TryFetch(b.buf.KeyBinID)) ? rt::cutChars(clip(b.buf.Description.str()), 40) : std::string();
}

// Goes from the change order's detail to its header by COID. The number and description come from
// the header and the cost code from the detail, so found is set only when both have been read.
ChangeOrderOf changeOrderOf(uint32_t detailId) {
  ChangeOrderOf c;
  if (!detailId) return c;
  Local<JCCODRecord> d("JCCOD");
  d.acc.Open();
  d.buf.clear();
  d.buf.CODID = detailId;
  if (!ok(d.acc.TryFetch(d.buf.KeyCODID))) return c;
  Local<JCCOHRecord> h("JCCOH");
  h.acc.Open();
  h.buf.clear();
  h.buf.COID = d.buf.COID;
  if (!ok(h.acc.TryFetch(h.buf.KeyCOID))) return c;
  c.found = true;
  c.number = clip(h.buf.ChangeOrder.str());
  c.description = clip(h.buf.Description.str());
  c.costCode = clip(d.buf.CostCode.str());
  return c;
}

// Builds one text with bars between its lines. The second address line, phone, fax and contact are
// added only when filled, so a blank one leaves no label behind. Vendor 0 or an unknown vendor
// gives an empty text, and the whole is held to 512 characters.
std::string vendorDetailsText(uint32_t vendor) {
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.clear();
  v.buf.VendorID = vendor;
  if (!vendor || !ok(v.acc.TryFetch(v.buf.KeyVendorID))) return {};
  const APVendorRecord& b = v.buf;
  std::string t = b.VendorName.str() + "|" + b.Address.str() + "|";
  if (!clip(b.Address2.str()).empty()) t += b.Address2.str() + "|";
  t += clip(b.City.str()) + ", " + b.State.str() + "  " + b.Zip.str() + "||";
  if (!clip(b.Phone.str()).empty()) t += "Phone: " + b.Phone.str() + "|";
  if (!clip(b.Fax.str()).empty()) t += "Fax:      " + b.Fax.str();
  if (!clip(b.Contact.str()).empty()) t += "||Contact: " + b.Contact.str();
  return rt::cutChars(t, 512);
}

}  // namespace twkap::po
