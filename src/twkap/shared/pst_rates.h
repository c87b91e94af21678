// The provincial sales tax rates of the company, kept in the `PSTRate` file so that the company can
// change a rate without a new program. A company whose file is empty gets the standard rates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"

namespace twkap {

struct PSTRate {
  std::string province;  // AB, BC, MB, NB, NL, NT, NS, NU, ON, PE, QC, SK, YT
  rt::Decimal percent;
};

// The thirteen provinces and territories with the standard rates.
const std::vector<PSTRate>& standardPSTRates();

// Writes the standard rates into an empty `PSTRate` file; false after a file error.
bool ensurePSTRates();

// The percent of a province from the company's file (written with the standard rates first when
// it is empty); nullopt for a province the file does not hold.
std::optional<rt::Decimal> pstPercent(const std::string& province);

// True for one of the thirteen province codes.
bool isPSTProvince(const std::string& code);

}  // namespace twkap
