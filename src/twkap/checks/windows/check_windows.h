// The check run's windows that other subsystems open.
#pragma once

namespace twkap::checks {

// "Check Printing": the check run (payment selection and the vendor form open it; the host's
// "&Checks" menu lists it).
void CheckOptions();
// "Make Bank File Again": the ACH file of a posted check run written again ("&Checks" menu).
void APRemakeBankFile();

}  // namespace twkap::checks
