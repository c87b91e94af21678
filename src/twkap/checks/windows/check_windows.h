// The check run's windows that other subsystems open.
#pragma once

namespace twkap::checks {

// "Check Printing": the check run (payment selection and the vendor form open it; the host's
// "&Checks" menu lists it).
void CheckOptions();

}  // namespace twkap::checks
