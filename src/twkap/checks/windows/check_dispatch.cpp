#include "twkap/checks/windows/check_dispatch.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "pdf/document.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/ini.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_formats.h"
#include "twkap/checks/check_run.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::checks {

namespace {

std::string stripZeros(const std::string& n) {
  size_t i = n.find_first_not_of('0');
  return i == std::string::npos ? std::string() : n.substr(i);
}

std::string ensureFolder(CheckRunState& run) {
  std::error_code ec;
  if (run.RunFolder.empty() || !std::filesystem::is_directory(run.RunFolder, ec)) run.RunFolder = runFolder();
  return run.RunFolder;
}

// Prints one pass: builds the records, runs the layout, and cuts its PDF into one file per record.
DispatchResult printPass(CheckRunState& run, BuildMode mode, uint32_t id, Output output) {
  DispatchResult r;
  // The installation chooses which of the two custom layouts prints "Custom"; no run changes it.
  const bool alternativeCustom =
      !IniPath.str().empty() &&
      rt::getIni(rt::iniPath("\\Tarnwick.ini", IniPath.str()).string(), "Kelvro Tarnwick", "AlternativeCustomCheck", "0") == "1";
  auto row = checkFormatRow(run.CheckFormat, alternativeCustom);
  if (!row) {
    const std::string account = rt::clip(run.CheckingAccount);
    r.problem = std::string("Check format selection is invalid|") +
                (rt::clip(run.CheckFormat).empty() ? "No check format is chosen"
                                                   : "The check format \"" + rt::clip(run.CheckFormat) + "\" is not one this program prints") +
                " for " + (account.empty() ? std::string("the company") : "checking account " + account) +
                ".|Choose the check format in Setup \u2192 Checking Accounts.";
    return r;
  }
  const SystemsRecord sys = readCompanySettings();
  if (row->userDesigned) {
    // The form file follows the check form's own rule: a name in the company's form folder, or a
    // full path inside it, that exists.
    const std::string account = rt::clip(run.CheckingAccount);
    const auto form = check_layouts::existingCheckFormFile(DataPath.str(), run.CheckFormFile,
                                                           account.empty() ? "the company" : "checking account " + account);
    if (!form.problem.empty()) {
      r.problem = form.problem;
      return r;
    }
    run.TradeStubLines = sys.UserStubLines;
  } else {
    run.TradeStubLines = uint8_t(row->tradeStubLines);
  }
  run.SubStubLines = uint8_t(row->subStubLines);
  BuildResult b = CREATEAPCPRINT(run, mode, id);
  if (!b.ok) {
    r.problem = b.problem;
    return r;
  }
  if (run.PrintRecords.empty()) {
    r.completed = true;
    return r;
  }
  const std::string folder = ensureFolder(run);
  if (folder.empty()) {
    r.problem = "The folder for the check files could not be made.";
    return r;
  }
  const bool vouchers = run.PrintPass == "Vouchers";
  const std::string passPdf = folder + (vouchers ? "/Vouchers.pdf" : "/Checks.pdf");
  std::error_code ec;
  std::filesystem::remove(passPdf, ec);   // never cut a file an earlier pass left
  // A run's numbers are on file before its pages go out: should the run end here (its process
  // killed at the printer or a paper prompt), they are spoiled, never printed again.
  if (mode == BuildMode::CheckRun && !run.Preview)
    if (const std::string problem = reserveRunNumbers(run); !problem.empty()) {
      r.problem = "The numbers of the checks could not be recorded before printing; nothing was printed.|" + problem;
      return r;
    }
  PDFFileName = passPdf;
  CheckLayoutResult printed = runCheckLayout(row->layout, {run, output, passPdf, rt::clip(sys.CheckPrinter.str())});
  if (printed.cancelled) {
    r.cancelled = true;
    return r;
  }
  if (!printed.problem.empty()) {
    r.problem = printed.problem;
    return r;
  }
  // The pages went out: whatever fails from here, their numbers are on paper.
  const int records = int(run.PrintRecords.size());
  r.records = records;
  r.reachedOutput = printed.reachedOutput;
  r.notPrinted = printed.notPrinted;
  r.onPaper = !printed.notPrinted;
  int pages = 0;
  try {
    pages = pdf::Document::open(passPdf).pageCount();
  } catch (const std::exception&) {
    pages = 0;
  }
  if (pages != records) {
    r.problem = "The check layout " + row->layout + " wrote " + std::to_string(pages) + " page(s) for " + std::to_string(records) +
                " check(s); the checks of this pass cannot be matched to their pages.";
    return r;
  }
  // Page k belongs to record k.
  std::vector<pdf::PageRange> ranges;
  std::vector<std::string> files;
  std::map<std::string, size_t> fileIndex;
  for (int k = 1; k <= records; ++k) {
    const auto& rec = run.PrintRecords[size_t(k - 1)];
    const std::string number = stripZeros(rec.CheckNumber.str());
    if (!safeFileNumber(number)) {
      r.problem = "The check number " + rec.CheckNumber.str() + " cannot name a file.";
      return r;
    }
    const std::string file = folder + (vouchers ? "/Voucher #" : "/Check #") + number + ".pdf";
    auto it = fileIndex.find(file);
    if (it == fileIndex.end()) {
      fileIndex.emplace(file, ranges.size());
      ranges.push_back({k, k});
      files.push_back(file);
    } else {
      ranges[it->second] = {k, k};   // a later copy of the same check writes the file again
    }
    run.CheckPdfQueue.push_back({file, number, uint32_t(k), run.PrintPass});
  }
  try {
    for (const auto& f : files) std::filesystem::remove(f, ec);
    pdf::split(passPdf, ranges, files);
  } catch (const std::exception& e) {
    r.problem = std::string("The check PDF could not be cut into one file per check: ") + e.what();
    return r;
  }
  r.completed = true;
  return r;
}

}  // namespace

void loadCompanyBlock(CheckRunState& run) {
  const SystemsRecord sys = readCompanySettings();
  setCompanyBlock(run, sys.CompanyName.str(), sys.Address1.str(), sys.Address2.str(), sys.City.str(), sys.State.str(),
                  sys.Zip.str(), sys.Phone.str());
}

DispatchResult PRINTAPCHECKS(CheckRunState& run, BuildMode mode, uint32_t id, Output output, const DispatchDialogs& dialogs) {
  DispatchResult total;
  loadCompanyBlock(run);
  // A check run keeps the files of every print of the run (the checks that printed properly before
  // a reprint are stored with the others); a single check starts afresh.
  if (mode != BuildMode::CheckRun) run.CheckPdfQueue.clear();
  if (mode != BuildMode::CheckRun) chooseCheckFormat(run, run.CheckingAccount);
  run.VoucherMode.clear();
  // Only a check run prints vouchers: a single check is one pass whatever PayQueue holds.
  const bool twoPasses = mode == BuildMode::CheckRun &&
                         std::any_of(run.PayQueue.begin(), run.PayQueue.end(), [](const PayEntry& e) { return e.eft == 3; });
  for (int pass = 1; pass <= (twoPasses ? 2 : 1); ++pass) {
    run.PrintPass = !twoPasses ? "All" : pass == 1 ? "Checks" : "Vouchers";
    if (pass == 2) {
      run.VoucherPaper = "Check";
      if (dialogs.voucherPaper && !dialogs.voucherPaper(run)) {
        total.cancelled = true;
        return total;
      }
    }
    DispatchResult r = printPass(run, mode, id, output);
    total.records += r.records;
    total.reachedOutput = total.reachedOutput && r.reachedOutput;
    total.notPrinted = total.notPrinted || r.notPrinted;
    total.onPaper = total.onPaper || r.onPaper;
    if (!r.completed) {
      // a pass that failed after an earlier one printed leaves that one's checks on paper
      r.records = total.records;
      r.onPaper = total.onPaper;
      return r;
    }
  }
  total.completed = true;
  return total;
}

DispatchResult printContinuation(CheckRunState& run, Output output) {
  DispatchResult r;
  run.ContinuationPageQueue.clear();
  if (run.ContinuationQueue.empty()) {
    r.completed = true;
    return r;
  }
  const std::string folder = ensureFolder(run);
  const std::string sheet = folder + "/Continuation.pdf";
  std::error_code ec;
  std::filesystem::remove(sheet, ec);
  CheckLayoutResult printed = runCheckLayout(kContinuationLayout, {run, output, sheet, rt::clip(readCompanySettings().CheckPrinter.str())});
  if (printed.cancelled) {
    r.cancelled = true;
    return r;
  }
  if (!printed.problem.empty()) {
    r.problem = printed.problem;
    return r;
  }
  r.reachedOutput = printed.reachedOutput;
  r.notPrinted = printed.notPrinted;
  // A sheet only shown reached no paper: the checks' PDFs keep what was printed (the sheet, printed
  // again, adds its pages then, once).
  if (printed.notPrinted) {
    std::filesystem::remove(sheet, ec);
    r.completed = true;
    return r;
  }
  // Each check's continuation pages go to the end of that check's own PDF.
  try {
    pdf::Document doc = pdf::Document::open(sheet);
    const int pages = doc.pageCount();
    auto& q = run.ContinuationPageQueue;
    for (size_t k = 0; k < q.size(); ++k) {
      const int first = q[k].pageNo, last = k + 1 < q.size() ? q[k + 1].pageNo - 1 : pages;
      if (first < 1 || first > last || last > pages) continue;
      const bool voucher = q[k].type == "Voucher";
      const std::string number = stripZeros(q[k].checkNo);
      const std::string file = folder + (voucher ? "/Voucher #" : "/Check #") + number + ".pdf";
      if (!safeFileNumber(number) || !std::filesystem::exists(file, ec)) continue;
      pdf::Document check = pdf::Document::open(file);
      check.insertPages(doc, {first, last});
      // a check: its owner's alone; the run's own file, made moments ago, is completed without a question
      rt::FileWrite out(file, rt::kOwnerOnly | rt::kReplaceAsked);
      check.write(out.staging());
      out.commit();
    }
  } catch (const std::exception& e) {
    r.problem = std::string("The continuation pages could not be added to the check PDFs: ") + e.what();
    return r;
  }
  std::filesystem::remove(sheet, ec);
  r.completed = true;
  return r;
}

DispatchResult PRINTALIGNMENTAPCHECK(CheckRunState& run, Output output, const DispatchDialogs& dialogs) {
  DispatchResult r;
  run.PaperMode = 'C';
  run.AlignmentCheck = true;
  if (dialogs.swapPaper && !dialogs.swapPaper(run)) {
    run.AlignmentCheck = false;
    r.cancelled = true;
    return r;
  }
  r = PRINTAPCHECKS(run, BuildMode::Alignment, 0, output, dialogs);
  if (r.completed) keepHistory(run);
  run.forgetRecords();
  run.PaperMode = 'P';
  if (dialogs.swapPaper) dialogs.swapPaper(run);
  run.AlignmentCheck = false;
  deleteRunFiles(run);
  return r;
}

namespace {
std::string instantCheck(CheckRunState& run, uint32_t invoiceId, const std::string& account, int copies, Output output) {
  run.CheckingAccount = account;
  run.CheckDate = rt::today();
  for (int c = 0; c < std::max(copies, 1); ++c) {
    DispatchResult r = PRINTAPCHECKS(run, BuildMode::Instant, invoiceId, output, {});
    if (!r.completed) {
      deleteRunFiles(run);
      return r.cancelled ? "The instant check was cancelled." : r.problem;
    }
  }
  std::string problem = keepHistory(run) ? "" : "The kept copy of the instant check could not be written.";
  deleteRunFiles(run);
  return problem;
}
}  // namespace

// A run state of its own: an instant check never disturbs an open check run of this thread.
std::string printInstantCheck(uint32_t invoiceId, const std::string& account, int copies, Output output) {
  CheckRunState run;
  return instantCheck(run, invoiceId, account, copies, output);
}

std::string printInstantCheck(const APInvRecord& invoice, const std::vector<APDetailRecord>& lines, const std::string& account,
                              int copies, Output output) {
  CheckRunState run;
  run.InstantInvoice = {invoice};
  run.InstantLines = lines;
  return instantCheck(run, invoice.InvoiceID, account, copies, output);
}

}  // namespace twkap::checks
