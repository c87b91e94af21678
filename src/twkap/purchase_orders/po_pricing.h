// Item pricing of PO lines and the budget test of job lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"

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
  std::string name, unit;
  rt::Decimal price, minimum;
};
std::vector<PriorityVendor> higherPriorityVendors(const std::string& item, uint32_t vendor);

// The budget test of a job line: committed elsewhere (the budget line's committed cost less what
// this line holds as stored), cost to date and this line together above the current budget.
struct BudgetTest {
  bool found = false, over = false;
  std::string job, costCode;
  rt::Decimal budget, costToDate, committed, line, total;
};
BudgetTest budgetTest(const PODetailRecord& line, const rt::Decimal& storedCommitment);

// Keeps the vendor's price record of an item in step with a price typed on a line: a new record
// (priority 1, the line's unit) or the stored record's new price.  False after a message.
bool storeVendorPrice(const std::string& item, uint32_t vendor, const std::string& unit, const rt::Decimal& price);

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
// A job as PO entry sees it.
struct JobState {
  bool found = false, closed = false, active = false;
};
JobState jobState(const std::string& job);

// Another PO already holding `number` (0: none).
uint32_t poWithNumber(const std::string& number, uint32_t except);
bool warnDuplicatePONumbers();

// The fourth address line: "City, ST  Zip" (the city and comma only when there is a city).
std::string cityStateZip(const std::string& city, const std::string& state, const std::string& zip);

}  // namespace twkap::po
