// The small dialogs of a check run: paper swap, EFT voucher paper and the reprint of spoiled checks.
#pragma once

#include <cstdint>
#include <vector>

#include "twkap/checks/check_run_state.h"

namespace ui {
class Window;
}

namespace twkap::checks {

// The four buttons between two lists of checks: ">", ">>", "<", "<<" (?ADD, ?ADDALL, ?DELETE,
// ?DELETEALL) in a panel of their own.
void moveButtons(ui::Window& win);

// "Swap Paper": run.PaperMode 'C' (check stock) or 'P' (plain paper); false when the user
// cancelled the check run (never after the alignment sample, which offers no cancel).
bool SwapPaperWindow(CheckRunState& run);

// "Electronic Funds Transfer Vouchers": the voucher paper, number and company-address choice;
// false when the window was closed without Continue.
bool EFTPaperWindow(CheckRunState& run);

// What the reprint dialog decided.
enum class ReprintChoice { ReprintNow, ContinueWithoutReprinting, UndoCheckRun };
// "Reprint Checks": `printed` holds the checks just printed (PayQueue); on ReprintNow `good` gets
// the checks that printed properly and run.PayQueue the checks to print again (numbered anew from
// run.FirstCheck, the next blank form); on ContinueWithoutReprinting run.PayQueue holds every
// printed check again.
ReprintChoice APCheckReprintWindow(CheckRunState& run, std::vector<PayEntry>& good);

}  // namespace twkap::checks
