// Small pieces the payment windows share: amounts and dates as the lists show them, names of
// vendors and accounts, and the vendor, account and batch lookups.
#pragma once

#include <cstdint>
#include <string>

#include "rt/decimal.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/on_file.h"

namespace twkap::payment_ui {

std::string money(long long cents, const char* picture = "@n-15.2");
// An amount as a list cell shows it: without the blanks its picture pads it with on the left, so
// that the right-aligned cell draws the figure whole in a column as wide as the figure.
std::string moneyCell(long long cents, const char* picture = "@n-15.2");
using twkap::cents;
std::string date(int32_t d);

// "" when the vendor or account is not on file.
using twkap::vendorName;
using twkap::accountName;

// The vendor list opened to pick one, on `current`; 0 when nothing was picked.
uint32_t pickVendor(uint32_t current);
// The chart of accounts opened to pick one ("Checking Accounts", "CreditCardsOnly" or "" in
// ReportFilter, kept around the call); "" when nothing was picked.
std::string pickAccount(const std::string& current, const std::string& filter);

}  // namespace twkap::payment_ui
