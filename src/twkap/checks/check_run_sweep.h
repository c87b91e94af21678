// What a check run killed part way leaves, finished or removed at the next start: a bank file
// written but not yet given its final name ("ACH-....txt.part"), taken to its name when the posting
// log names that file (the run was posted) and removed otherwise; and the copies of printed checks
// stored in the attachment folder for a run that was never posted (no attachment record names them).
#pragma once

#include <string>
#include <vector>

namespace twkap::checks {

// Sweeps the company's leftovers, unless another station's posting or check run is under way (its
// files are not leftovers then). Stored check copies younger than `storedAgeSeconds` are left: a
// run elsewhere may be storing them. Returns one sentence per thing done, for the user.
std::vector<std::string> sweepCheckRunLeftovers(long storedAgeSeconds = 3600);

}  // namespace twkap::checks
