// The check printing dispatcher (PRINTAPCHECKS): chooses the layout of the check stock, builds the
// print records of each pass, runs the layout, and cuts the pass PDF into one file per check; the
// continuation sheet and its split; the alignment check and the instant check of an invoice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "twkap/checks/check_build.h"
#include "twkap/checks/check_setup.h"
#include "twkap/checks/windows/check_layouts.h"

namespace twkap::checks {

// What the dispatcher asks of the user between the passes and around the alignment sample; the
// windows give the real dialogs, the tests their own answers.
struct DispatchDialogs {
  // EFTPaperWindow before the vouchers pass: false when the user cancels the vouchers.
  std::function<bool(CheckRunState&)> voucherPaper;
  // SwapPaperWindow with run.PaperMode / run.AlignmentCheck: false when the user cancels the run.
  std::function<bool(CheckRunState&)> swapPaper;
};
// The windows' dialogs (check_dialogs.cpp).
DispatchDialogs standardDialogs();

struct DispatchResult {
  bool completed = false;       // every pass printed and every check has its PDF
  bool cancelled = false;       // the user cancelled a pass: nothing counts as printed
  std::string problem;          // why nothing (more) was printed, told to the user by the caller
  int records = 0;              // print records printed over the passes
  bool reachedOutput = true;    // false when a pass was only previewed: nothing reached paper or a file
  bool notPrinted = false;      // a pass was only shown, never sent to a printer or a file
  bool onPaper = false;         // a pass's pages went to a printer or a file: their numbers are spent,
                                // even when a later step or pass failed
};

// Fills the company block of the run from the company settings.
void loadCompanyBlock(CheckRunState& run);

// PRINTAPCHECKS. Mode CheckRun prints PayQueue (two passes when it holds EFT payments); Alignment
// the sample; Instant the hand check of batch invoice `id`. The format is chosen from the
// account for the single checks; the check run's window chooses it before.
DispatchResult PRINTAPCHECKS(CheckRunState& run, BuildMode mode, uint32_t id, Output output,
                             const DispatchDialogs& dialogs);

// The continuation sheet of run.ContinuationQueue and the split of its pages onto the check PDFs.
DispatchResult printContinuation(CheckRunState& run, Output output);

// PRINTALIGNMENTAPCHECK: the sample between the two paper prompts.
DispatchResult PRINTALIGNMENTAPCHECK(CheckRunState& run, Output output, const DispatchDialogs& dialogs);

// The instant check of a batch invoice, printed `copies` times through the checking account's
// layout; its kept copies go to APCHist. Answers the problem ("" when printed).
std::string printInstantCheck(uint32_t invoiceId, const std::string& account, int copies, Output output);
// The same for the invoice and its lines as its form holds them (a new invoice is not stored yet).
std::string printInstantCheck(const APInvRecord& invoice, const std::vector<APDetailRecord>& lines, const std::string& account,
                              int copies, Output output);

}  // namespace twkap::checks
