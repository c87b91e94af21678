// Posting advice of a check run: while the check printing window is open the company's other
// users are told that checks are being posted (NetUser notice flags and the company's
// "Posting Alert"), and with advice 2 the run waits for their clearance.
#pragma once

#include <functional>
#include <string>

namespace twkap::checks {

// On opening, by AdvisePosting: 0 nothing, 1 a notice to the others, 2 a notice and their
// clearance.  False when the clearance was refused: the window closes at once.  `problem` tells
// a failed write (" Saving NetUser"); the advice goes on.
bool adviseOthers(const std::function<void(const std::string&)>& problem);
// A run starts (print, not preview): "Posting Alert" goes back to "0", and the own posting status
// becomes 2 when advice is on.
void adviseRunStarted(const std::function<void(const std::string&)>& problem);
// On closing: the own posting status and the others' replies go back to 0 and the company's
// "Posting Alert" to "0" (only when advice is on).
void endAdvice(const std::function<void(const std::string&)>& problem);

}  // namespace twkap::checks
