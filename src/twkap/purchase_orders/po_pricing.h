// Item pricing of PO lines and the budget test of job lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::po {

// What a line of an item takes from the item file and from the vendor's price record.
struct ItemPricing {
  bool item = false;          // the item is in the item file
  bool vendorPrice = false;   // the vendor has a price record for it
  std::string description, unit, catalog, costCode;
  rt::Decimal price;          // per purchase unit
  rt::Decimal minimum;        // the vendor's minimum order
  int priority = 0;
  uint8_t taxable = 0;
};
ItemPricing itemPricing(const std::string& item, uint32_t vendor);

// Stocking units in `qty` of `unit` of the item: the unit's conversion, one for one in the stocking
// unit, for an item without conversions, or for a non-stock item.
rt::Decimal stockingUnits(const std::string& item, const std::string& unit, const rt::Decimal& qty);

// The vendors of an item ranked before `vendor` (lower priority numbers), best first.
struct PriorityVendor {
  int priority = 0;
  uint32_t vendor = 0;
  std::string name, unit, catalog;
  rt::Decimal price, minimum;
};
std::vector<PriorityVendor> higherPriorityVendors(const std::string& item, uint32_t vendor);
// Every vendor's price record of the item, by priority (the line form's priority vendors).
std::vector<PriorityVendor> priorityVendors(const std::string& item);
// "$12.5 per EA": a vendor's price written as a plain number, per its unit.
std::string itemPriceString(const rt::Decimal& price, const std::string& unit);

// The items a vendor has price records for, in item order (the vendor-only item lookup).
struct VendorItem {
  std::string item, description, catalog, unit;
  rt::Decimal price;
};
std::vector<VendorItem> vendorItems(uint32_t vendor);

// The units an item is ordered in: its stock unit first, then its conversions with the factor
// written "(12)".
struct ItemUnit {
  std::string unit, conversion;
};
std::vector<ItemUnit> itemUnits(const std::string& item);
// The vendor's price of the item in that unit: the first of its price records in the unit.
bool vendorUnitPrice(const std::string& item, uint32_t vendor, const std::string& unit, rt::Decimal& price);

// The important notes of a job (remind types 4 and 9) and of an item (remind types 1 and 9), each
// as heading "|" text broken at the first blank at or after every 50 characters.
std::vector<std::string> importantJobNotes(const std::string& job);
std::vector<std::string> importantItemNotes(const std::string& item);

// The budget test of a job line: committed elsewhere (the budget line's committed cost less what
// this line holds as stored, when it is stored on that same budget line), cost to date and this
// line together above the current budget.  `storedJob` and `storedCostCode` name the budget line
// the stored line holds `storedCommitment` on; a line moved to another budget line counts that
// budget line's whole committed cost.
struct BudgetTest {
  bool found = false, over = false;
  std::string job, costCode;
  rt::Decimal budget, costToDate, committed, line, total;
};
BudgetTest budgetTest(const PODetailRecord& line, const rt::Decimal& storedCommitment, const std::string& storedJob,
                      const std::string& storedCostCode);

// Keeps the vendor's price record of an item in step with a price typed on a line: a new record
// (priority 1, the line's unit) or the stored record's new price.  False after a message.
bool storeVendorPrice(const std::string& item, uint32_t vendor, const std::string& unit, const rt::Decimal& price);
// A vendor's price record of an item as the price form leaves it: a new one is numbered and
// inserted, a stored one written back.  False after a message.
bool storePriceRecord(INVendorRecord& rec, bool isNew);
// The stored price record of the item and vendor; false when there is none.
bool priceRecord(const std::string& item, uint32_t vendor, INVendorRecord& out);

// Repricing a PO's item lines from a vendor's price records: the lines the vendor supplies take its
// catalog number, purchase unit and price (amount, stocking quantity and committed price follow).
// Answers how many lines the vendor supplies (0: nothing to ask about); with `apply` they change.
int repriceLines(std::vector<PODetailRecord>& lines, uint32_t vendor, bool apply);

// The ship-to address of a job, vendor, customer or the company ("Job", "Vendor", "Customer",
// "Company"); `found` false when the record is missing.
struct ShipTo {
  bool found = false;
  std::string name, address1, address2, city, state, zip, contact;
};
ShipTo shipToOf(const std::string& type, const std::string& id);
// The ship-to addresses a customer keeps besides its own (the "Alternate" addresses).
std::vector<ShipTo> customerShipTos(uint32_t customer);
// A job as PO entry sees it.
struct JobState {
  bool found = false, closed = false, active = false;
  rt::Decimal apTaxRate;   // the job's purchase tax rate in percent; 0: none
};
JobState jobState(const std::string& job);

// A cost code as typed on a PO line: exactly `codeLen` characters take the letter M; one more whose
// last character is a keypad digit takes that digit's cost-type letter (1 L, 2 M, 3 S, '.' E, 6 G,
// 9 B); anything else stays as typed.
std::string completePOCostCode(const std::string& typed, int codeLen);
// A job's budget line as PO entry sees it.
struct CostCodeState {
  bool found = false, inactive = false;
  std::string entryMask, description, costType;
  uint32_t vendor = 0;   // the subcontractor the budget line is tied to; 0: none
};
CostCodeState costCodeState(const std::string& job, const std::string& costCode);
// Ties the budget line to the vendor as its subcontractor.  False after a message.
bool assignSubcontractor(const std::string& job, const std::string& costCode, uint32_t vendor);

// What the line form shows beside a line's distribution: the job's name, the account's or the
// equipment's description; the cost code's or the cost category's description; blank for what is
// not on file.
struct DistributionTexts {
  std::string first, second;
};
DistributionTexts distributionTexts(const PODetailRecord& line);
using twkap::accountOnFile;
// The descriptions of an inventory location and of a bin ("" when not on file).
std::string locationDescription(const std::string& location);
std::string binDescription(const std::string& bin);
using twkap::equipmentOnFile;
using twkap::costCategoryOnFile;   // one of the equipment's cost categories (`EQCost`)
// A change-order detail's change order: its number and description ("" when not on file).
struct ChangeOrderOf {
  bool found = false;
  std::string number, description, costCode;
};
ChangeOrderOf changeOrderOf(uint32_t detailId);

// The checks of a PO line's OK, in order: the control to go back to ("" when the line may be
// taken; "=" to stay where the cursor is), with a message for the two that explain themselves.
struct LineRefusal {
  std::string field, text, title;
};
LineRefusal checkPOLine(const PODetailRecord& line);
// The text of a text line as it is stored: curly double quotes become plain ones, bullets "*" and
// en and em dashes "-".
std::string plainLineText(std::string text);
// 0 nothing invoiced, 1 part of the ordered quantity invoiced, 2 all of it.
uint8_t lineReconciliation(const PODetailRecord& line);

// Another PO already holding `number` (0: none).
uint32_t poWithNumber(const std::string& number, uint32_t except);
bool warnDuplicatePONumbers();

// The purchasing agents offered on POs ("POM Purchasing Agent" drop list), and the agent added to
// the list when it is not on it yet.
inline constexpr const char* kPurchasingAgentList = "POM Purchasing Agent";
std::vector<std::string> purchasingAgents();
void ensurePurchasingAgent(const std::string& name, const std::string& userId, int32_t today);
bool isPurchasingAgent(const std::string& name);   // on the list, whatever the case
// The user's name as a new PO's purchasing agent ("First Last", 20 characters); "" without a user
// record.
std::string purchasingAgentOf(const std::string& userId);

// The vendor's details as "More" shows them: name, address lines, city line, then phone, fax and
// contact where the vendor has them ("|" breaks a line); "" when the vendor is not on file.
std::string vendorDetailsText(uint32_t vendor);

// The fourth address line: "City, ST  Zip" (the city and comma only when there is a city).
std::string cityStateZip(const std::string& city, const std::string& state, const std::string& zip);

}  // namespace twkap::po
