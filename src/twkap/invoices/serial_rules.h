// Serial numbers of serialized inventory: found and registered by their key, never by a scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/po_files.h"

namespace twkap::invoices {

// The id of the INSerial record of a serial number (trailing blanks ignored); 0 when none.
uint32_t findSerial(const std::string& serialNo);
// The id of the serial number's INSerial record, registering it when it is new. Answers 0 and tells
// the file error ("Error AutoIncrementing INSerial", "Error Inserting INSerial") when it cannot.
// A record another station inserted meanwhile is found again, not duplicated.
uint32_t registerSerial(Prompts& prompts, const std::string& serialNo);
// The serial number of an INSerial record; blank when the record is not there.
std::string serialNumberOf(uint32_t serialId);

// A serial number in stock for an item: the purchase record that brought it.
struct StockSerial {
  std::string serialNo;
  uint32_t purchaseId = 0;
};
// The in-stock serial numbers of an item (its INPurch records with a serial and nothing used), once
// each, sorted by serial number. Only the item's own purchase records are read.
std::vector<StockSerial> stockSerials(const std::string& itemId);

// The serial rows of an order line (PODetSer under its detail id), in the order of their key.
std::vector<PODetSerRecord> lineSerialRows(uint32_t detailId);

}  // namespace twkap::invoices
