// The window of the check set-up of the checking accounts (menu Setup, "Checking Accounts"): shows
// and edits what check_setup.h reads and saves.
#pragma once

#include "twkap/checks/check_setup.h"

namespace twkap::checks {

// The window (menu Setup, "Checking Accounts").
void CheckingAccountSetup();

}  // namespace twkap::checks
